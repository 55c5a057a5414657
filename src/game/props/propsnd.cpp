/*
 * Prop sounds: the world's positional sound effects on 40 channels.
 *
 * A channel holds one sound attached to a prop (it follows the prop), to a
 * fixed position with its rooms, or heard everywhere (non-positional).
 * Channels 0-7 are reserved for the AI script commands, which address them
 * by number; 8-39 are the pool every other caller draws from. Number 10 in
 * psPlayFromProp, psMuteChannel and psIsChannelFree names the group of pool
 * channels started through it (PSFLAG_CHANNEL10), not channel 10.
 *
 * Life of a channel: free -> starting (inside psCreate) -> live (its sound
 * plays, or it is persistent) -> not live (the sound ended or the channel
 * was stopped) -> reaped by a later tick -> free. A persistent channel goes
 * dormant (its sound stopped) while its volume is 0 and starts again from
 * the beginning when it becomes audible; it ends only when stopped. A
 * reserved channel can hold a recorded sound number (type 11) that
 * psModify starts later.
 *
 * Each tick moves the channel's volume, pan and pitch toward their targets
 * (the volume from the nearest player's distance, the pan from the
 * listener's view) and hands only what changed to the sound player. The
 * sound player writes the handle when a sound starts and clears it when it
 * ends; a non-MP3 channel is reaped only after that.
 *
 * Order of the random draws matters to peers and replays: the only one here
 * is psGetRandomSparkSound's.
 *
 * Index:
 *   [SECTION] channels and reset
 *   [SECTION] volume and pan
 *   [SECTION] the channel tick
 *   [SECTION] starting sounds
 *   [SECTION] reserved channels
 *   [SECTION] stopping and queries
 *   [SECTION] setters, subtitles and MP3 length
 */
#include "game/propsnd.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "asset_source_debug.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "assetcatalog.h"
#include "bootsvc.h"
#include "fs.h"
#include "game/file.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/roomlight.h"
#include "game/gamefile_svc.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "romextract.h"
#include "system.h"
#include "../world/effects_local.h"

// Null until psReset gets its memory, and null again after a reset that fails. The functions that
// use the table test for this and then do nothing or return a neutral value.
pschannel *g_PsChannels;
// Goes up by one for each start that gets past psCreate's early exits. psStopOneShootChannel
// compares these numbers to find the oldest sound.
u32 g_AudioPrevUuid;

namespace {

constexpr f32 kDefaultDist1 = 400;
constexpr f32 kDefaultDist2 = 2500;
constexpr f32 kDefaultDist3 = 3000;
constexpr s32 kFullVolume = 0x7fff;
/* More sounds playing than this refuse pool starts (but type 16). */
constexpr s32 kBusyLimit = 12;

bool s_WarnedNoChannels;

bool s_isFree(const pschannel *c)
{
	return (c->flags & PSFLAG_FREE) != 0;
}

/* The config row of a bit-15 sound number; null with a log line when the mapping table lacks it. */
const audiohaldomapping *s_mappingRow(s16 soundnum)
{
	// The cast to u16 comes first so that a negative s16 isn't sign-extended: 0x8005 gives row 5.
	const s32 index = (u16)soundnum & 0x7fff;
	if (!g_AudioHaldoMappings || index >= g_NumAudioHaldoMappings) {
		sysLogPrintf(LOG_WARNING, "PROP: sound 0x%04x names mapping row %d of %d; not started", (u16)soundnum, index,
			g_AudioHaldoMappings ? g_NumAudioHaldoMappings : 0);
		return nullptr;
	}
	return &g_AudioHaldoMappings[index];
}

/* -1 stands for no sound number and carries no config. */
bool s_hasConfig(s16 soundnum)
{
	// As a u16, -1 is 0xffff, which has bit 15 set, so it must be ruled out by name.
	return soundnum != -1 && ((u16)soundnum & 0x8000);
}

// The silent counterpart of s_mappingRow, for volume and pan work. psCreate replaces a bit-15
// number by the row's own number, so later ticks get null here and use the distances copied into
// the channel.
const audioconfig *s_config(s16 soundnum)
{
	if (!s_hasConfig(soundnum)) {
		return nullptr;
	}
	const s32 index = (u16)soundnum & 0x7fff;
	if (!g_AudioHaldoMappings || index >= g_NumAudioHaldoMappings) {
		return nullptr;
	}
	const u16 cfg = g_AudioHaldoMappings[index].audioconfig_index;
	return cfg < SND_NUM_CONFIGS ? &g_AudioConfigs[cfg] : nullptr;
}

/* Sounds heard everywhere: no position and no room path. */
bool s_heardEverywhere(s16 soundnum)
{
	return ((u16)soundnum & 0x6000) != 0;
}

// Null also for PS_CHANNEL_GROUP10, which lets callers try the reserved channels first and then
// fall through to the group.
pschannel *s_reserved(s32 channelnum)
{
	if (!g_PsChannels || channelnum < 0 || channelnum >= PS_NUM_RESERVED) {
		return nullptr;
	}
	return &g_PsChannels[channelnum];
}

} // namespace

// [SECTION] channels and reset

void psReset(void)
{
	g_PsChannels = (pschannel *)mempAlloc(sizeof(pschannel) * PS_NUM_CHANNELS, MEMPOOL_STAGE);
	if (!g_PsChannels) {
		if (!s_WarnedNoChannels) {
			sysLogPrintf(LOG_WARNING, "PROP: no memory for the %d sound channels; prop sounds are off",
				PS_NUM_CHANNELS);
			s_WarnedNoChannels = true;
		}
		return;
	}
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		pschannel *c = &g_PsChannels[i];
		memset(c, 0, sizeof(*c));
		c->flags = PSFLAG_FREE;
		c->audiohandle = nullptr;
		// A distance of -1 makes s_pan answer 64, the centre, until a real distance has been
		// worked out.
		c->distance = -1;
		c->channelnum = (s16)i;
		c->rooms[0] = -1;
	}
}

// [SECTION] volume and pan

s32 psCalculateVolumeFromDistance(f32 dist, f32 dist1, f32 dist2, f32 dist3, s32 fullvol)
{
	// Written as a negated test so that a NaN distance is silent too.
	if (!(dist < dist3)) {
		return 0;
	}
	// The caps come after the range test. With dist3 at 8000 and dist at 6500, the last formula
	// uses 6000 and goes negative, which the floor below turns into 0.
	dist1 = dist1 > 5501 ? 5501 : dist1;
	dist2 = dist2 > 5801 ? 5801 : dist2;
	dist3 = dist3 > 6000 ? 6000 : dist3;

	s32 vol;
	if (dist < dist1) {
		vol = fullvol;
	} else if (dist < dist2) {
		// Falls along a square root from fullvol to 1000. With 400, 2500 and full volume 32767, a
		// distance of 925 is a quarter of the way, the root is 0.5, and about 16884 is left.
		vol = fullvol - effectTrunc(sqrtf((dist - dist1) / (dist2 - dist1)) * (fullvol - 1000));
	} else {
		// The tail falls in a straight line from 1000 to 0: with 2500 and 3000, a distance of 2750
		// gives 500. It doesn't depend on fullvol.
		vol = effectTrunc((dist3 - dist) * 1000 / (dist3 - dist2));
	}
	if (vol > 0x7fff) {
		vol = 0x7fff;
	}
	// Cuts off the faint end of the tail: at 2990 of 3000 the line above gives 20, which becomes
	// 0.
	if (vol < 40) {
		vol = 0;
	}
	return vol;
}

/* The volume heard by the nearest player; the distance found goes to outdist. */
static s32 psCalculateVol(const coord *pos, const RoomNum *rooms, s16 soundnum, f32 dist1, f32 dist2, f32 dist3,
	s32 fullvol, f32 *outdist)
{
	// Starts just beyond dist3, so a sound without a config is silent when no player brings the
	// distance down.
	f32 dist = dist3 + 10;
	if (const audioconfig *cfg = s_config(soundnum)) {
		dist1 = cfg->dist1;
		dist2 = cfg->dist2;
		dist3 = cfg->dist3;
		// Starting at exactly dist3 is still silent, since psCalculateVolumeFromDistance needs a
		// distance strictly below it.
		if (cfg->dist3 < dist) {
			dist = cfg->dist3;
		}
	}
	// Only the first room counts. The tick passes null rooms for PSFLAG_NOROOMS, which ends up as
	// -1 here.
	const s32 room = rooms ? rooms[0] : -1;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		player *p = g_Vars.players[i];
		if (p) {
			const s32 camroom = s_heardEverywhere(soundnum) ? -1 : p->cam_room;
			func0f0056f4(camroom, &p->cam_pos, room, pos, 0, &dist, 0);
		}
	}
	if (outdist) {
		*outdist = dist;
	}
	return psCalculateVolumeFromDistance(dist, dist1, dist2, dist3, fullvol);
}

/* The game's angle as a whole number of degrees; far-out values (a broken camera) count as straight ahead. */
static s32 s_truncDegrees(f32 deg)
{
	// NaN fails this comparison too, so it never reaches the cast, which would be undefined for
	// it.
	return fabsf(deg) < 1e6f ? (s32)deg : 0;
}

/* pan and the angle and spread behind it, for the channel's read-nothing fields. */
static s32 s_pan(const coord *pos, f32 dist1, f32 dist2, f32 dist3, f32 dist, s32 spreadflag, s16 *outdeg,
	s16 *outspread)
{
	// 64 is the centre. The early returns leave outdeg and outspread untouched, so the channel
	// keeps its earlier values.
	if (!pos || !(dist > 0)) {
		return 64;
	}
	if (dist1 < 0) {
		dist1 = kDefaultDist1;
	}
	if (dist2 < 0) {
		dist2 = kDefaultDist2;
	}
	if (dist3 < 0) {
		dist3 = kDefaultDist3;
	}
	if (dist >= dist3) {
		return 64;
	}
	dist1 = dist1 > 5501 ? 5501 : dist1;
	dist2 = dist2 > 5801 ? 5801 : dist2;

	bool hasspread = false;
	f32 spread = 0;
	// With the spread flag a sound is centred inside dist1 and moves out to its true side as the
	// distance nears dist2. From dist2 on, hasspread stays false and the plain angle is used.
	if (spreadflag) {
		if (dist < dist1) {
			return 64;
		}
		if (dist < dist2) {
			spread = (dist - dist1) / (dist2 - dist1);
			spread = spread < 0 ? 0 : spread > 1 ? 1 : spread;
			hasspread = true;
		}
	}
	// The pan follows a single listener's view, so with more than one player each sound is
	// centred.
	if (playerGetCount() > 1) {
		return 64;
	}
	player *p = g_Vars.players[0] ? g_Vars.players[0] : g_Vars.currentplayer;
	if (!p) {
		return 64;
	}

	// The bearing from camera to sound is added to the view angle and the sum negated. The result
	// can lie outside -180 to 180; the fold further down brings it back.
	const f32 a = -(atan2f(pos->x - p->cam_pos.x, pos->z - p->cam_pos.z) * 180.0f / (f32)M_PI + p->vv_theta);
	s32 deg;
	if (hasspread) {
		const f32 rad = a * (f32)M_PI / 180.0f;
		// Only the sideways part is scaled, which pulls the angle toward straight ahead or
		// straight behind. At 45 degrees and spread 0.5, side is 0.354 and fwd 0.707, giving about
		// 26.6 degrees.
		const f32 side = sinf(rad) * spread;
		const f32 fwd = cosf(rad);
		// The absolute values give an angle from 0 to 90 degrees; the branches below put it back
		// in its quadrant by the signs of side and fwd.
		f32 b = atan2f(fabsf(side), fabsf(fwd));
		if (side >= 0 && fwd >= 0) {
			// b as it is
		} else if (side >= 0) {
			b = (f32)M_PI - b;
		} else if (fwd >= 0) {
			b = -b;
		} else {
			b = -((f32)M_PI - b);
		}
		deg = s_truncDegrees(b * 57.29578f);
	} else {
		deg = s_truncDegrees(a);
	}
	// Folds any angle into -180 to 179: 190 becomes -170 and -270 becomes 90. The added 360 is
	// needed because % keeps the sign of a negative number.
	deg = ((deg + 180) % 360 + 360) % 360 - 180;

	s32 m;
	const s32 sign = deg < 0 ? -1 : 1;
	// This mode keeps front and rear apart. The front 44 degrees on either side are doubled, so 44
	// becomes 88, and the rest is squeezed into 90 to 180, so 90 becomes 120.
	if (g_SoundMode == 3) {
		if (deg >= -44 && deg <= 44) {
			m = deg * 2;
		} else {
			m = sign * (180 - (s32)((180 - abs(deg)) * 0.6666667f));
		}
	} else {
		// Here the rear is mirrored onto the front: 120 degrees becomes 60, so m stays within -90
		// to 90.
		m = deg >= -90 && deg <= 90 ? deg : sign * (180 - abs(deg));
	}
	if (outdeg) {
		*outdeg = (s16)m;
	}
	if (outspread) {
		*outspread = (s16)(hasspread ? spread * 100 : 0);
	}
	// Front values run from 1 at -90 through 64 at 0 to 127 at 90.
	if (m >= -90 && m <= 90) {
		return (s32)(m * 0.7f + 64);
	}
	// Reached only in sound mode 3. Adding 128 marks a sound behind the listener: 120 gives 234,
	// -120 gives 150, and straight behind gives 192.
	return 128 + (s32)((180 - abs(m)) * (f32)(m < 0 ? -1 : 1) * 0.7f + 64);
}

s32 psCalculatePan(const coord *pos, f32 dist1, f32 dist2, f32 dist3, f32 dist, s32 spread)
{
	return s_pan(pos, dist1, dist2, dist3, dist, spread, nullptr, nullptr);
}

void psGetTheoreticalVolPan(coord *pos, RoomNum *rooms, s16 soundnum, s32 *vol, s32 *pan)
{
	f32 dist1 = kDefaultDist1, dist2 = kDefaultDist2, dist3 = kDefaultDist3;
	s32 spread = 0;
	if (const audioconfig *cfg = s_config(soundnum)) {
		dist1 = cfg->dist1;
		dist2 = cfg->dist2;
		dist3 = cfg->dist3;
		spread = cfg->flags & 0x01;
	}
	// psCalculateVol fills this in and the pan needs it, so the volume has to be worked out first.
	f32 dist = -1;
	*vol = psCalculateVol(pos, rooms, soundnum, dist1, dist2, dist3, kFullVolume, &dist);
	*pan = psCalculatePan(pos, dist1, dist2, dist3, dist, spread);
}

// For a sound the caller holds by its own handle, outside the channel table. Volume and pan are
// applied at once with no smoothing, and a config's distances replace the ones passed in.
void psApplyVolPan(struct sndstate **handle, coord *pos, f32 dist1, f32 dist2, f32 dist3, RoomNum *rooms, s16 soundnum,
	s32 fullvol, f32 *outdist)
{
	s32 spread = 0;
	if (const audioconfig *cfg = s_config(soundnum)) {
		dist1 = cfg->dist1;
		dist2 = cfg->dist2;
		dist3 = cfg->dist3;
		spread = cfg->flags & 0x01;
	}
	f32 dist = -1;
	const s32 vol = psCalculateVol(pos, rooms, soundnum, dist1, dist2, dist3, fullvol, &dist);
	const s32 pan = psCalculatePan(pos, dist1, dist2, dist3, dist, spread);
	if (outdist) {
		*outdist = dist;
	}
	sndAdjust(handle, sndIsMp3(soundnum), vol, pan, soundnum, 1.0f, 1, -1, 1);
}

// [SECTION] the channel tick

/* What a channel gives back when it ends: the character's count and its subtitles. A channel stopped by
 * psStopChannel gave them back already. */
static void s_release(pschannel *c)
{
	if (c->flags2 & PSFLAG2_STOPPED) {
		return;
	}
	if (c->flags & PSFLAG_CHRSOUNDCOUNT) {
		propDecrementSoundCount(c->prop);
	}
	if ((c->flags & PSFLAG_MP3) && (c->flags & PSFLAG_SUBTITLED)) {
		hudmsgsHideByChannel(c->channelnum);
	}
}

static void s_free(pschannel *c)
{
	// Overwrites the whole word, not just one bit. psIsChannelFree relies on that when it looks
	// for PSFLAG_CHANNEL10 without testing for a free channel.
	c->flags = PSFLAG_FREE;
	c->flags2 = 0;
}

static bool s_isLive(const pschannel *c)
{
	if ((c->flags2 & PSFLAG2_STOPPED) || c->type == PSTYPE_RECORDED) {
		return false;
	}
	// A starting channel has no handle yet and a dormant persistent one has no playing sound, so
	// their flags must keep them alive. sndIsPlayingMp3 takes no channel: it tells only that some
	// MP3 plays.
	return (c->audiohandle && sndGetState(c->audiohandle)) || (c->flags & (PSFLAG_PERSISTENT | PSFLAG_STARTING))
		|| ((c->flags & PSFLAG_MP3) && sndIsPlayingMp3());
}

static void s_reap(pschannel *c)
{
	// A recorded number counts as not live, yet it must stay until psModify starts it, so it is
	// never freed here.
	if (c->type == PSTYPE_RECORDED) {
		return;
	}
	if (c->flags & PSFLAG_MP3) {
		if (!sndIsPlayingMp3()) {
			s_release(c);
		}
		// A channel that gets here while an MP3 still plays was stopped earlier and has nothing
		// left to give back.
		s_free(c);
	} else if (!c->audiohandle) {
		// The sound player was given the address of audiohandle. Freeing the channel while the
		// handle is set would let a late clear wipe the handle of the next sound placed here.
		s_release(c);
		s_free(c);
	}
}

static void psTickChannel(pschannel *c)
{
	if (!s_isLive(c)) {
		s_reap(c);
		return;
	}

	const bool starting = (c->flags & PSFLAG_STARTING) != 0;
	coord *pos = nullptr;
	RoomNum *rooms = nullptr;
	// Read afresh every tick, so the sound follows a moving prop. A fixed position in posptr
	// replaces the prop's position, but the rooms still come from the prop.
	if (c->prop) {
		pos = &c->prop->pos;
		rooms = c->prop->rooms;
	} else if (c->rooms[0] != -1) {
		rooms = c->rooms;
	}
	if (c->posptr) {
		pos = c->posptr;
	}

	if (g_Vars.langfilteron && (c->flags2 & PSFLAG2_FILTERED)) {
		c->targetvol = 0;
	} else if (c->flags2 & PSFLAG2_NONPOSITIONAL) {
		// A non-positional sound gets its volume on the starting tick; later ticks end here and
		// leave it as it is.
		if (!starting) {
			return;
		}
		c->targetvol = c->vol10;
	} else if (pos && rooms) {
		// Worked out anew each tick with vol10 as the full volume, which is how a change made by
		// psSetVolume takes effect.
		c->targetvol = (s16)psCalculateVol(pos, (c->flags & PSFLAG_NOROOMS) ? nullptr : rooms, c->soundnum26, c->dist1,
			c->dist2, c->dist3, c->vol10, &c->distance);
	}
	if (!(c->flags & PSFLAG_FIXEDPAN) && !(c->flags2 & PSFLAG2_NONPOSITIONAL)) {
		c->targetpan = (s16)s_pan(pos, c->dist1, c->dist2, c->dist3, c->distance, c->flags & PSFLAG_DISTANCESPREAD,
			&c->degrees, &c->unk16);
	}

	c->targetfx = 0;
	c->fxbus = 1;

	bool haspitch = false;
	f32 pitch = -1;
	if (c->audiohandle && c->targetpitch > 0) {
		haspitch = true;
		pitch = c->targetpitch;
		// Each tick covers a share of the gap still left. With pitchchangespeed 120 and
		// lvupdate240 at 4, a gap of 1.0 closes by about 0.033.
		if (c->currentpitch >= 0 && c->pitchchangespeed > 0) {
			pitch = c->currentpitch
				+ g_Vars.lvupdate240 * (c->targetpitch - c->currentpitch) / (f32)c->pitchchangespeed;
		}
	}

	s32 vol;
	// -1 marks a channel that hasn't been ticked: it takes its target at once instead of fading
	// in.
	if (c->currentvol == -1) {
		vol = c->targetvol;
	} else if (c->volchangetimer60 >= 0) {
		vol = c->currentvol;
		if (c->volchangetimer60 > g_Vars.lvupdate60) {
			// Dividing by the time left makes the fade even. From 600 to 0 with 60 on the timer
			// and 2 per tick, it goes to 580, then 580 * 2 / 58 gives 20 again and 560.
			vol += (c->targetvol - vol) * g_Vars.lvupdate60 / c->volchangetimer60;
		}
		// Once this is below zero the fade is over, and later ticks use one of the branches below.
		c->volchangetimer60 -= g_Vars.lvupdate60;
	} else if (c->volchangespeed != 0 && c->currentvol != c->targetvol) {
		vol = c->currentvol;
		const s32 d = c->targetvol - vol;
		// The share of the gap to cover this tick: speed 300 with lvupdate60 at 2 gives 0.1, so a
		// gap of 1000 moves by 100. The cap at 1 prevents overshoot after a long frame.
		f32 f = g_Vars.lvupdate60 * c->volchangespeed / 6000.0f;
		f = f > 1 ? 1 : f;
		const s32 step = (s32)(f * d);
		if (abs(d) > 1 && abs(step) > 1) {
			vol += step;
		}
	} else {
		vol = c->targetvol;
	}

	// A multiplayer pause mutes only channels flagged for it, unless there is a single player,
	// when it mutes like a normal pause.
	bool pausedmute = lvIsPaused()
		|| (mpIsPaused() && ((c->flags2 & PSFLAG2_MUTEONMPPAUSE) || playerGetCount() == 1));
	if (pausedmute) {
		vol = 0;
	}
	const bool handvol = pausedmute || vol != c->currentvol;
	// The muted value is stored as well, so a pause sends a persistent channel dormant below, and
	// its sound begins again from the start afterwards.
	c->currentvol = (s16)vol;

	s32 pan = -1;
	if (c->targetpan != c->currentpan) {
		if (starting) {
			c->currentpan = c->targetpan;
		} else {
			// Limits the pan to 512 units a second: with lvupdate240 at 4 the step is 8, so a move
			// from 64 to 100 first reaches 72. A starting sound jumps straight to its place.
			const s32 maxstep = g_Vars.lvupdate240 * 512 / 240;
			const s32 d = c->targetpan - c->currentpan;
			c->currentpan = (s16)(c->currentpan + (d > maxstep ? maxstep : d < -maxstep ? -maxstep : d));
		}
		pan = c->currentpan;
		c->flags |= PSFLAG_PANCHANGED;
	}

	s32 fx = -1;
	if (c->targetfx != c->currentfx) {
		c->currentfx = c->targetfx;
		fx = c->currentfx;
	}

	if (haspitch && fabsf(pitch - c->currentpitch) > 0.01f) {
		c->currentpitch = pitch;
	} else {
		haspitch = false;
	}

	if (c->flags & PSFLAG_PERSISTENT) {
		if (c->currentvol <= 0) {
			if (!(c->flags & PSFLAG_DORMANT)) {
				if (c->audiohandle && sndGetState(c->audiohandle)) {
					audioStop(c->audiohandle);
				}
				c->flags |= PSFLAG_DORMANT;
			}
			// Without this a persistent sound created out of earshot would be started below
			// although its volume is 0.
			c->flags &= ~PSFLAG_STARTING;
		} else if (c->flags & PSFLAG_DORMANT) {
			c->flags &= ~PSFLAG_DORMANT;
			// Waking goes through the same start path as a new sound, because going dormant
			// stopped the old one.
			c->flags |= PSFLAG_STARTING;
		}
	}

	if (!(c->flags & PSFLAG_DORMANT)) {
		// The adjusted volume goes only to the sound player. currentvol keeps the plain value, so
		// the adjustment doesn't build up from tick to tick.
		const s32 adjvol = sndApplyTinyVoiceVolumeForProp(c->prop, c->soundnum26, c->type, vol);
		if (c->flags & PSFLAG_STARTING) {
			const f32 startpitch = sndApplyTinyVoicePitchForProp(c->prop, c->soundnum26, c->type,
				c->targetpitch > 0 ? c->targetpitch : -1.0f);
			if (c->flags & PSFLAG_MP3) {
				sndStartMp3(c->soundnum26, adjvol, c->currentpan, c->flags2 & PSFLAG2_MP3RESPONSE);
			} else if (adjvol != 0) {
				snd00010718(&c->audiohandle, 0, adjvol, c->currentpan, c->soundnum26, startpitch, c->fxbus,
					c->currentfx, 1);
			}
			c->flags &= ~PSFLAG_STARTING;
		} else {
			const f32 adjpitch = haspitch ? sndApplyTinyVoicePitchForProp(c->prop, c->soundnum26, c->type, pitch) : -1.0f;
			sndAdjust(&c->audiohandle, (c->flags & PSFLAG_MP3) ? 1 : 0, handvol ? adjvol : -1, pan, c->soundnum26,
				adjpitch, c->fxbus, fx, (c->flags & PSFLAG_PANCHANGED) ? 1 : 0);
		}
	}

	c->flags &= ~(PSFLAG_STARTING | PSFLAG_PANCHANGED);
}

void psTick(void)
{
	if (!g_PsChannels) {
		return;
	}
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		if (!s_isFree(&g_PsChannels[i])) {
			psTickChannel(&g_PsChannels[i]);
		}
	}
}

// [SECTION] starting sounds

s32 psCreate(pschannel *channel, prop *prop, s32 soundnumarg, s32 padnum, s32 vol, u32 flags, u32 flags2, s32 type,
	coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
{
	if (!g_PsChannels) {
		return -1;
	}
	s16 soundnum = (s16)soundnumarg;

	// Done before a channel is chosen. The stopped channel isn't free until it is reaped, so this
	// call can't reuse its slot.
	if (type == PSTYPE_ONESHOOT) {
		psStopOneShootChannel(prop);
	}
	if (!channel) {
		// Applies only to pool starts: a channel passed in by the caller skips it. With 13 sounds
		// playing a pool start is refused, with 12 it isn't.
		if (type != PSTYPE_UNLIMITED && g_SndNumPlaying > kBusyLimit) {
			return -1;
		}
		for (s32 i = PS_NUM_RESERVED; i < PS_NUM_CHANNELS; i++) {
			if (s_isFree(&g_PsChannels[i])) {
				channel = &g_PsChannels[i];
				channel->channelnum = (s16)i;
				break;
			}
		}
	}

	// Declared out here because pos may point into it until the position is copied into the
	// channel further down.
	pad padrec;
	if (padnum >= 0) {
		padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &padrec);
		// A pad takes the place of the caller's position, rooms and prop.
		pos = &padrec.pos;
		room = padrec.room;
		rooms = nullptr;
		prop = nullptr;
	}
	if (!channel) {
		return -1;
	}

	const audiohaldomapping *row = nullptr;
	// Looked up before any field is written, so a number without a row leaves the given channel as
	// it was.
	if (s_hasConfig(soundnum)) {
		row = s_mappingRow(soundnum);
		if (!row) {
			return -1;
		}
	}

	g_AudioPrevUuid++;

	pschannel *c = channel;
	c->flags = (u16)(flags & ~PSFLAG_FREE); /* a channel in use never reads as free */
	c->flags2 = (u16)flags2;
	c->audiohandle = nullptr;
	c->currentvol = -1;
	c->currentpan = -1;
	c->currentfx = -1;
	// A vol of -1 means none was given; it is replaced further down for non-positional sounds, and
	// by the tick for positional ones.
	c->targetvol = (s16)vol;
	c->targetpan = 64;
	c->targetfx = 0;
	c->vol10 = kFullVolume;
	c->fxbus = 1;
	c->targetpitch = pitch > 0 ? pitch : -1;
	c->currentpitch = c->targetpitch;
	c->pitchchangespeed = -1;
	c->volchangetimer60 = -1;
	c->padnum = (s16)padnum;
	c->prop = prop;
	c->type = (s16)type;
	c->vol12 = (s16)vol;
	c->unk40 = -1;
	c->dist1 = dist1 > 0 ? dist1 : kDefaultDist1;
	c->dist2 = dist2 > 0 ? dist2 : kDefaultDist2;
	c->dist3 = dist3 > 0 ? dist3 : kDefaultDist3;
	c->volchangespeed = 0;
	c->uuid = g_AudioPrevUuid;

	if (row) {
		// From here on bit 15 is gone, so whatever the ticks need from the config must be copied
		// into the channel now.
		soundnum = (s16)(row->soundnum & 0x7fff);
		const audioconfig *cfg = row->audioconfig_index < SND_NUM_CONFIGS ? &g_AudioConfigs[row->audioconfig_index]
																		  : nullptr;
		if (cfg) {
			c->dist1 = cfg->dist1;
			c->dist2 = cfg->dist2;
			c->dist3 = cfg->dist3;
			c->volchangespeed = (s16)cfg->volchangespeed;
			// 100 percent is skipped to keep the exact 0x7fff, since 100 * 327 is only 32700. 50
			// gives 16350, and 101 would give 33027 and is capped.
			if (cfg->volpercentage != 100) {
				const s64 v = (s64)cfg->volpercentage * 327;
				c->vol10 = (s16)(v < 0 ? 0 : v > 0x7fff ? 0x7fff : v);
			}
			if (cfg->pitch > 0) {
				c->targetpitch = cfg->pitch;
			}
			if (cfg->pan != -1) {
				c->targetpan = (s16)cfg->pan;
				c->flags |= PSFLAG_FIXEDPAN;
			}
			if (cfg->flags & 0x01) {
				c->flags |= PSFLAG_DISTANCESPREAD;
			}
			if (cfg->flags & 0x04) {
				c->flags2 |= PSFLAG2_MP3RESPONSE;
			}
			if (cfg->flags & 0x08) {
				c->flags |= PSFLAG_NOROOMS;
				if (vol == -1) {
					c->targetvol = c->vol10;
				}
			}
			if (cfg->flags & 0x10) {
				c->flags2 |= PSFLAG2_FILTERED;
			}
			if (cfg->flags & 0x20) {
				c->flags2 |= PSFLAG2_NONPOSITIONAL;
			}
			if (cfg->flags & 0x40) {
				c->flags2 |= PSFLAG2_CONFIG40;
			}
			c->flags |= PSFLAG_CONFIGURED;
		}
	}
	// A sound whose volume changes gradually becomes persistent, so it stays on its channel until
	// something stops it.
	if (c->volchangespeed != 0) {
		c->flags |= PSFLAG_PERSISTENT;
	}

	c->soundnum26 = soundnum;
	// The low 11 bits alone: 0x8a3 becomes 0xa3. They serve for the filter test and as the MP3's
	// file number in psGetDuration60.
	c->soundnum2c = (s16)(soundnum & 0x7ff);
	if (sndIsFiltered(c->soundnum2c)) {
		c->flags2 |= PSFLAG2_FILTERED;
	}
	if (s_heardEverywhere(soundnum)) {
		c->flags2 |= PSFLAG2_NONPOSITIONAL;
	}

	if (pos) {
		// Copied, so the caller's coord needn't outlive the call.
		c->pos = *pos;
		c->posptr = &c->pos;
	} else {
		c->posptr = nullptr;
	}
	if (rooms) {
		s32 i = 0;
		// Stops at 7 rooms to keep a place for the closing -1; further rooms are dropped.
		for (; i < 7 && rooms[i] != -1; i++) {
			c->rooms[i] = rooms[i];
		}
		c->rooms[i] = -1;
	} else if (room != -1) {
		c->rooms[0] = (RoomNum)room;
		c->rooms[1] = -1;
	} else {
		c->rooms[0] = -1;
	}

	if (!pos && !prop) {
		c->flags2 |= PSFLAG2_NONPOSITIONAL;
	}
	if ((c->flags2 & PSFLAG2_NONPOSITIONAL) && c->targetvol == -1) {
		c->targetvol = c->vol10;
	}

	// Must be set before the tick below: with no handle yet, s_isLive would otherwise take the new
	// channel for an ended one and have it reaped.
	c->flags |= PSFLAG_STARTING;
	if (sndIsMp3(soundnum)) {
		c->flags |= PSFLAG_MP3;
	}

	psTickChannel(c);

	// The tick above has set volume and pan from the position once. Marking the channel
	// non-positional now makes later ticks leave them alone.
	if (c->flags & PSFLAG_POSITIONONCE) {
		c->flags &= ~PSFLAG_POSITIONONCE;
		c->flags2 |= PSFLAG2_NONPOSITIONAL;
	}
	c->flags &= ~PSFLAG_STARTING;
	sysLogPrintf(LOG_VERBOSE, "PROPSND: sound 0x%04x (plays 0x%04x) on channel %d", (u16)soundnumarg, (u16)soundnum,
		c->channelnum);
	// The number comes back even when the sound was too quiet to be started.
	return c->channelnum;
}

s32 psCreateIfNotDupe(prop *prop, s16 soundnum, s32 type)
{
	if (!g_PsChannels || !prop) {
		return -1;
	}
	// A sound nobody can hear takes no channel, so a caller that wants it must ask again later.
	if (psCalculateVol(&prop->pos, prop->rooms, soundnum, kDefaultDist1, kDefaultDist2, kDefaultDist3, kFullVolume,
			nullptr) == 0) {
		return -1;
	}
	for (s32 i = PS_NUM_RESERVED; i < PS_NUM_CHANNELS; i++) {
		const pschannel *c = &g_PsChannels[i];
		// A channel of this prop and type that has ended but isn't reaped yet still counts as a
		// duplicate.
		if (!s_isFree(c) && c->prop == prop && c->type == type) {
			return -1;
		}
	}
	// Started as persistent, so it goes on until it is stopped, for example through psStopSound.
	return psCreate(nullptr, prop, soundnum, -1, -1, PSFLAG_PERSISTENT, 0, type, nullptr, -1, nullptr, -1, -1, -1, -1);
}

// [SECTION] reserved channels

s32 psPlayFromProp(s32 channelnum, s16 soundnum, s32 volflag, prop *prop, s16 type, u16 flags)
{
	if (!g_PsChannels) {
		return -1;
	}
	if (type == PSTYPE_RECORDED) {
		pschannel *c = s_reserved(channelnum);
		if (!c) {
			return -1;
		}
		// Only the number is stored; nothing is heard until psModify finds the recorded type and
		// calls psCreate.
		c->soundnum26 = soundnum;
		c->type = PSTYPE_RECORDED;
		c->flags &= ~PSFLAG_FREE;
		c->channelnum = (s16)channelnum;
		return channelnum;
	}
	if (pschannel *c = s_reserved(channelnum)) {
		if (!s_isFree(c)) {
			// Silences the old sound and gives back its count and subtitles before psCreate
			// overwrites the fields that name them.
			psStopChannel(channelnum);
		}
		c->channelnum = (s16)channelnum;
		psCreate(c, prop, soundnum, -1, volflag ? 0 : -1, flags, 0, type, nullptr, -1, nullptr, -1, -1, -1, -1);
		return channelnum;
	}
	if (channelnum == PS_CHANNEL_GROUP10) {
		flags |= PSFLAG_CHANNEL10;
	}
	return psCreate(nullptr, prop, soundnum, -1, volflag ? 0 : -1, flags, 0, type, nullptr, -1, nullptr, -1, -1, -1, -1);
}

void psModify(s32 channelnum, s32 vol, s16 padnum, prop *prop, s32 fadetime60, s32 dist2, s32 dist3, u16 flags)
{
	pschannel *c = s_reserved(channelnum);
	if (!c) {
		return;
	}
	if (c->type == PSTYPE_RECORDED && !s_isFree(c)) {
		// Passing type 0 ends the recorded state, so the channel ticks like any other from here.
		// The volume, pad and fade time passed to psModify aren't used on this path.
		psCreate(c, prop, c->soundnum26, -1, -1, flags, 0, 0, nullptr, -1, nullptr, -1, kDefaultDist1, (f32)dist2,
			(f32)dist3);
		return;
	}
	if (s_isFree(c)) {
		return; /* nothing plays there to change */
	}
	if (vol >= 0 && !(c->flags & PSFLAG_DORMANT)) {
		c->targetvol = (s16)vol;
	}
	// A fade of 5 or less sets no timer; the change goes to the sound player at once through the
	// tick at the end.
	if (fadetime60 > 5) {
		c->volchangetimer60 = fadetime60;
	}
	if (padnum != -1) {
		c->padnum = padnum;
	}
	if (prop) {
		c->prop = prop;
	}
	// Can make a channel persistent but never ends that; the other bits in flags are ignored here.
	c->flags |= flags & PSFLAG_PERSISTENT;
	// A configured sound keeps the distances and the volume speed of its config.
	if (!(c->flags & PSFLAG_CONFIGURED)) {
		c->dist1 = kDefaultDist1;
		c->dist2 = (f32)dist2;
		c->dist3 = (f32)dist3;
		c->volchangespeed = 0;
	}
	if (fadetime60 <= 5) {
		psTickChannel(c);
	}
}

// [SECTION] stopping and queries

void psStopChannel(s32 channelnum)
{
	if (!g_PsChannels || channelnum < 0 || channelnum >= PS_NUM_CHANNELS) {
		return;
	}
	pschannel *c = &g_PsChannels[channelnum];
	if (s_isFree(c)) {
		return;
	}
	// Only the first stop gives these back. The flag set below makes s_release skip them when the
	// channel is reaped.
	if (!(c->flags2 & PSFLAG2_STOPPED)) {
		if (c->flags & PSFLAG_SUBTITLED) {
			hudmsgsHideByChannel(channelnum);
		}
		if (c->flags & PSFLAG_CHRSOUNDCOUNT) {
			propDecrementSoundCount(c->prop);
		}
	}
	c->flags2 |= PSFLAG2_STOPPED;
	if (c->flags & PSFLAG_MP3) {
		sndStopMp3(c->soundnum26);
	} else if (c->audiohandle && sndGetState(c->audiohandle)) {
		audioStop(c->audiohandle);
	}
}

void psStopSound(prop *prop, s32 type, u16 flags)
{
	if (!g_PsChannels) {
		return;
	}
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		const pschannel *c = &g_PsChannels[i];
		// A null prop matches the channels that have no prop, and flags of 0 accept any flags.
		if (!s_isFree(c) && c->prop == prop && (type == PSTYPE_ANY || c->type == type)
			&& (flags == 0 || c->flags == 0 || (c->flags & flags))) {
			psStopChannel(i);
		}
	}
}

void psStopOneShootChannel(prop *prop)
{
	if (!g_PsChannels) {
		return;
	}
	s32 count = 0;
	s32 oldest = -1;
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		const pschannel *c = &g_PsChannels[i];
		// Stopped channels are left out, as they linger until reaped and would otherwise be
		// counted again.
		if (!s_isFree(c) && !(c->flags2 & PSFLAG2_STOPPED) && c->prop == prop && c->type == PSTYPE_ONESHOOT) {
			count++;
			if (oldest < 0 || c->uuid < g_PsChannels[oldest].uuid) {
				oldest = i;
			}
		}
	}
	// Stops one sound, so with the one about to start a prop normally has two at most.
	if (count >= 2) {
		psStopChannel(oldest);
	}
}

void psMuteChannel(s32 channelnum)
{
	if (!g_PsChannels) {
		return;
	}
	if (s_reserved(channelnum)) {
		// Ends the sound for good; it isn't merely silenced.
		psStopChannel(channelnum);
	} else if (channelnum == PS_CHANNEL_GROUP10) {
		for (s32 i = PS_NUM_RESERVED; i < PS_NUM_CHANNELS; i++) {
			if (!s_isFree(&g_PsChannels[i]) && (g_PsChannels[i].flags & PSFLAG_CHANNEL10)) {
				psStopChannel(i);
			}
		}
	}
}

s32 psIsChannelFree(s32 channelnum)
{
	if (!g_PsChannels) {
		return 1;
	}
	if (const pschannel *c = s_reserved(channelnum)) {
		// A sound that has ended still reads as busy until a tick has reaped its channel.
		return s_isFree(c) ? 1 : 0;
	}
	if (channelnum == PS_CHANNEL_GROUP10) {
		for (s32 i = PS_NUM_RESERVED; i < PS_NUM_CHANNELS; i++) {
			if (g_PsChannels[i].flags & PSFLAG_CHANNEL10) {
				return 0;
			}
		}
	}
	return 1;
}

s32 psGetVolume(s32 channelnum)
{
	const pschannel *c = s_reserved(channelnum);
	return c ? c->currentvol : 0;
}

s32 psPropHasSoundWithContext(prop *prop, s32 type)
{
	if (!g_PsChannels) {
		return 0;
	}
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		const pschannel *c = &g_PsChannels[i];
		if (!s_isFree(c) && c->prop == prop && (type == PSTYPE_ANY || c->type == type)) {
			return 1;
		}
	}
	return 0;
}

void psStop(void)
{
	if (g_SndDisabled || !g_PsChannels) {
		return;
	}
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		pschannel *c = &g_PsChannels[i];
		if (c->flags & PSFLAG_MP3) {
			sndStopMp3(c->soundnum26);
			// Without these flags the channel no longer counts as live, and a later tick reaps it
			// once its handle is clear.
			c->flags &= ~(PSFLAG_MP3 | PSFLAG_PERSISTENT);
		} else if (c->audiohandle && sndGetState(c->audiohandle)) {
			audioStop(c->audiohandle);
			c->flags &= ~PSFLAG_PERSISTENT;
		}
	}
}

s32 psGetRandomSparkSound(void)
{
	// One draw per call, picking one of six consecutive numbers from SFX_80B0 on.
	return SFX_80B0 + (s32)(rngRandom() % 6);
}

// [SECTION] setters, subtitles and MP3 length

void psSetPitch(prop *prop, f32 targetpitch, s32 time60)
{
	if (!g_PsChannels) {
		return;
	}
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		pschannel *c = &g_PsChannels[i];
		if (!s_isFree(c) && c->prop == prop) {
			c->targetpitch = targetpitch;
			// Turns 60ths of a second into the 240ths the tick counts in: 30 becomes 120. With -1
			// the new pitch is reached in one step.
			c->pitchchangespeed = time60 > 0 ? time60 * 4 : -1;
			psTickChannel(c);
		}
	}
}

void psSetVolume(prop *prop, s32 percentage)
{
	if (!g_PsChannels) {
		return;
	}
	percentage = percentage > 100 ? 100 : percentage;
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		pschannel *c = &g_PsChannels[i];
		if (!s_isFree(c) && c->prop == prop) {
			// 50 percent gives 16383. This replaces vol10, including a level that came from the
			// sound's config.
			const s64 v = (s64)percentage * 0x7fff / 100;
			c->vol10 = (s16)(v < -0x8000 ? -0x8000 : v);
			psTickChannel(c);
		}
	}
}

s32 psGetSubtitleOpacity(s32 channelnum)
{
	if (channelnum == -1) {
		return 1;
	}
	if (!g_PsChannels || channelnum < 0 || channelnum >= PS_NUM_CHANNELS) {
		return 0;
	}
	const pschannel *c = &g_PsChannels[channelnum];
	if (s_isFree(c)) {
		return 0;
	}
	const s32 v = c->currentvol;
	// 200 or quieter hides the subtitle. Above that the opacity climbs evenly: 8100 gives 127, and
	// 16000 or more gives the full 255.
	if (v != -1 && v <= 200) {
		return 0;
	}
	// A channel not ticked yet (-1) is taken as fully heard: the formula would give a negative opacity.
	const s32 opacity = v == -1 ? 255 : (v - 200) * 255 / 15800;
	return opacity > 255 ? 255 : opacity < 0 ? 0 : opacity;
}

s32 psMp3DurationGetSourceOrFallbackSize(s32 filenum)
{
	// The sources are tried in order: the catalog's file, the extracted file, then the size in the
	// ROM. A size of 0 or less counts as missing and moves on to the next.
	const CatalogResolveResult res = catalogResolveFile(filenum);
	if (res.path && res.path[0]) {
		const s32 size = fsFileSize(res.path);
		if (size > 0) {
			return size;
		}
	}
	if (assetSourceDebugIsEnabledFor(ASSET_AUDIO)) {
		const char *id = res.catalog_id >= 0 ? catalogEntryIdAt(res.catalog_id) : nullptr;
		sysFatalError("ASSET.SOURCE_ONLY: MP3 file %d has no readable typed public audio source%s%s for duration; "
					  "refusing loose extracted file or ROM/static file-size fallback.",
			filenum, id ? " for " : "", id ? id : "");
	}
	char rel[1025];
	if (romExtractRelPathForFilenum(filenum, rel, sizeof(rel)) > 0 && rel[0]) {
		const s32 size = fsFileSize(rel);
		if (size > 0) {
			return size;
		}
	}
	return fileGetRomSize(filenum);
}

s32 psGetDuration60(s32 channelnum)
{
	if (!g_PsChannels || channelnum < 0 || channelnum >= PS_NUM_CHANNELS) {
		return -1;
	}
	const pschannel *c = &g_PsChannels[channelnum];
	if (s_isFree(c) || !(c->flags & PSFLAG_MP3)) {
		return -1;
	}
	const s64 size = psMp3DurationGetSourceOrFallbackSize(c->soundnum2c);
	if (size <= 0) {
		return -1;
	}
	// Counts 3072 bytes as one second, so 30720 bytes give 600, or ten seconds. In 32 bits the
	// product would overflow from about 35.8 million bytes on.
	const s64 duration = size * 60 / 3072;
	return duration > 0x7fffffff ? 0x7fffffff : (s32)duration;
}
