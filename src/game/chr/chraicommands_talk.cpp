/*
 * The AI commands of the character's timer and the stage's countdown, the
 * duplicate of a character, HUD messages, speech with subtitles and sounds,
 * and the quips and conversation state characters speak through.
 *
 * Each asks its graph gate first; a gate that handled the command has
 * moved the offset (the one effect gate, of setting a listener, leaves the
 * step to the handler). The countdown, the HUD queue, the prop sounds, the
 * weapons and the chopper live in libraries above the characters'; in a
 * program without one the command does nothing of that part and still
 * steps on.
 */
#include <cstdlib>

#include "chrai_local.h"
#include "game/alarm.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chraiquips.h"
#include "game/hover.h"
#include "game/hudmsg.h"
#include "game/lang.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/setup.h"
#include "game/weaponobj.h"
#include "launchsvc.h"
#include "lib/ailist.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"
#include "system.h"

extern "C" {
// A weak function that no linked library defines has a null address, so the code below tests the
// name before it calls. A new call written without that test would jump to address zero in a
// program that lacks the library.
void countdownTimerSetVisible(u32 reason, s32 visible) __attribute__((weak));
void countdownTimerSetValue60(f32 value) __attribute__((weak));
void countdownTimerSetRunning(s32 running) __attribute__((weak));
s32 countdownTimerIsRunning(void) __attribute__((weak));
f32 countdownTimerGetValue60(void) __attribute__((weak));
void chopperRestartTimer(defaultobj *obj) __attribute__((weak));
f32 chopperGetTimer(chopperobj *chopper) __attribute__((weak));
void hudmsgCreate(const char *text, s32 type) __attribute__((weak));
void hudmsgCreateWithColour(const char *text, s32 type, u8 colournum) __attribute__((weak));
void hudmsgRemoveAll(void) __attribute__((weak));
void hudmsgCreateAsSubtitle(const char *srctext, s32 type, u8 colourindex, s32 audiochannelnum) __attribute__((weak));
s32 psPlayFromProp(s32 channelnum, s16 soundnum, s32 volflag, struct prop *prop, s16 type, u16 flags)
	__attribute__((weak));
void psStopSound(struct prop *prop, s32 type, u16 flags) __attribute__((weak));
void psMuteChannel(s32 channelnum) __attribute__((weak));
s32 sndIsFiltered(s32 audio_id) __attribute__((weak));
s32 psCreate(struct audiochannel *channel, struct prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2,
	s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3) __attribute__((weak));
char *langGet(s32 textid) __attribute__((weak));
struct prop *chrGiveWeapon(struct chrdata *chr, s32 model, s32 weaponnum, u32 flags) __attribute__((weak));
void propweaponSetDual(weaponobj *weapon1, weaponobj *weapon2) __attribute__((weak));
struct prop *hatCreateForChr(struct chrdata *chr, s32 modelnum, u32 flags) __attribute__((weak));
}

namespace {

// The bit in the character's hidden word that says its timer is running. Pausing and resuming
// change this bit alone, and the count itself is kept apart in timer60.
constexpr u32 TIMER_ON = CHRH_TIMERON;
constexpr u8 SPEAKER_NO_STOP = 242; /* aiSpeak's chr byte that plays as a plain sound and stops no speech */
// Speech and quips are stopped and started under this one type on the speaker's prop, so a new
// line replaces the one still being spoken. Both sides must go on using the same number.
constexpr s32 SPEECH_TYPE = 9;
constexpr s16 HEAD_DOROZ_SOLDIER = 41;

// Null when the running list belongs to something other than a character, such as a vehicle, so
// handlers test it before they read a field.
chrdata *s_self()
{
	return g_Vars.chrdata;
}

/* A text that is never null: an unresolved one is empty. */
const char *s_text(s32 textid)
{
	const char *text = langGet ? langGet(textid) : nullptr;
	return text ? text : "";
}

/* The player whose body the character is, else the current player. */
s32 s_playerNumOf(chrdata *chr)
{
	if (chr && chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		const s32 n = playermgrGetPlayerNumByProp(chr->prop);
		// A prop that no player owns gives a negative number. It falls through to the current
		// player, as a null character or an ordinary one does.
		if (n >= 0) {
			return n;
		}
	}
	return g_Vars.currentplayernum;
}

/* Makes a player current for the rest of the command and puts the old one back at the end. */
class CurrentPlayer {
public:
	CurrentPlayer() : m_Saved(g_Vars.currentplayernum) {}
	// Runs on each way out of the enclosing block, so a handler can return early without leaving
	// another player current.
	~CurrentPlayer()
	{
		if (g_Vars.currentplayernum != m_Saved) {
			setCurrentPlayerNum(m_Saved);
		}
	}
	void set(s32 n)
	{
		// A number outside 0 to 7, an empty slot or the player already current changes nothing, so
		// set(-1) after a failed lookup leaves the current player in place.
		if (n >= 0 && n < 8 && g_Vars.players[n] && n != g_Vars.currentplayernum) {
			setCurrentPlayerNum(n);
		}
	}

private:
	s32 m_Saved;
};

/* The running chopper (a hovercar keeps no timer). */
chopperobj *s_chopper()
{
	// The hovercar pointer can hold either kind of vehicle, so the type is checked before the
	// object is handed on as a chopper.
	chopperobj *c = g_Vars.hovercar;
	return c && c->base.type == OBJTYPE_CHOPPER ? c : nullptr;
}

// Runs a test whose label is the command's last byte. The length therefore both finds the label
// and gives the step: with length 3 the label is byte 2. A nonzero answer from the gate means the
// offset has already moved, so branching again would skip a command. Without a character the test
// is not called and the label is not taken.
s32 s_labelTest(s32 (*gate)(struct chrdata *, s32), bool (*test)(chrdata *), u32 length)
{
	const u8 label = chraiByte(length - 1);
	if (!gate(s_self(), label)) {
		chraiBranch(s_self() && test(s_self()), label, length);
	}
	return 0;
}

/* The timer tests: the character's timer, else the chopper's; a list with neither only steps on. */
s32 s_timerTest(s32 (*gate)(struct chrdata *, struct chopperobj *, f32, s32), bool less)
{
	// The four bytes read from 2 take in the label at byte 5 as well, and the shift drops it,
	// leaving a 24-bit time in sixtieths. Bytes 00 02 58 05 give 0x258, which is 600, so the limit
	// is 10.0 and the label is 5.
	const s32 time60 = (s32)(chraiLong(2) >> 8);
	const u8 label = chraiByte(5);
	const f32 limit = time60 / 60.0f;
	if (gate(s_self(), g_Vars.hovercar, limit, label)) {
		return 0;
	}
	f32 timer;
	if (s_self()) {
		timer = chrGetTimer(s_self());
	} else if (s_chopper() && chopperGetTimer) {
		timer = chopperGetTimer(s_chopper());
	} else {
		chraiNext(6);
		return 0;
	}
	// Both comparisons are strict, so a timer that stands exactly at the limit satisfies neither
	// command.
	chraiBranch(less ? limit > timer : limit < timer, label, 6);
	return 0;
}

// The operand is in whole seconds and the gate receives it so, while the countdown library counts
// in sixtieths; 30 is compared as 1800. Without the library the value is 0, so the less-than test
// holds for any operand above 0 and the greater-than test does not hold at all.
s32 s_countdownTest(s32 (*gate)(f32, s32), bool less)
{
	const u16 seconds = chraiWord(2);
	const u8 label = chraiByte(4);
	if (!gate(seconds, label)) {
		const f32 value = countdownTimerGetValue60 ? countdownTimerGetValue60() : 0.0f;
		const f32 limit = seconds * 60.0f;
		chraiBranch(less ? value < limit : value > limit, label, 5);
	}
	return 0;
}

// Serves both message commands. The coloured form carries one more byte, the colour at 5, which is
// why it steps 6 and the plain form 5. The colour byte is read only for that form, since in the
// plain one it would belong to the next command.
s32 s_hudmsg(s32 type, bool colour)
{
	const u8 chrnum = chraiByte(2);
	const u16 textid = chraiWord(3);
	const u8 col = colour ? chraiByte(5) : 0;
	const s32 handled = colour ? scenarioSourceAiGraphExecuteShowHudmsgTopMiddle(s_self(), chrnum, textid, col)
							   : scenarioSourceAiGraphExecuteShowHudmsg(s_self(), chrnum, textid);
	if (handled) {
		return 0;
	}
	CurrentPlayer current;
	// The message is made while the addressed character's player is current. If that character is
	// no player, or is not found, the player already current receives it.
	current.set(s_playerNumOf(chrFindById(s_self(), chrnum)));
	const char *text = s_text(textid);
	if (colour && hudmsgCreateWithColour) {
		hudmsgCreateWithColour(text, type, col);
	} else if (!colour && hudmsgCreate) {
		hudmsgCreate(text, type);
	}
	chraiNext(colour ? 6 : 5);
	return 0;
}

// Shared by the play and assign commands, which differ only in gate, volume flag and type. The
// operands are cast to signed, so a channel byte of 255 goes on as -1. No prop is given, so the
// sound is not tied to the character.
s32 s_playSound(s32 (*gate)(struct chrdata *, s32, s32), s32 volflag, s16 type)
{
	const s16 sound = (s16)chraiWord(2);
	const s8 channel = (s8)chraiByte(4);
	if (!gate(s_self(), sound, channel)) {
		if (psPlayFromProp) {
			psPlayFromProp(channel, sound, volflag, nullptr, type, 0);
		}
		chraiNext(5);
	}
	return 0;
}

/* How far another character stands: the two props' distance (the character in hand, not looked up again by id). */
f32 s_distanceTo(chrdata *self, chrdata *other)
{
	// A missing prop gives 0, which the quip's search for squad mates counts as near.
	return self->prop && other->prop ? propGetDistanceToProp(self->prop, other->prop) : 0;
}

// The range is checked before the array is indexed, so a failed lookup's -1 simply answers false.
bool s_isPlayerDead(s32 n)
{
	return n >= 0 && n < 8 && g_Vars.players[n] && g_Vars.players[n]->isdead;
}

} // namespace

extern "C" {

// [SECTION] timers

s32 aiRestartTimer(void)
{
	if (!scenarioSourceAiGraphExecuteRestartTimer(s_self(), g_Vars.hovercar)) {
		// The character's timer comes before the chopper's, in the same order as in s_timerTest,
		// so a list restarts the very timer it later tests.
		if (s_self()) {
			chrRestartTimer(s_self());
		} else if (s_chopper() && chopperRestartTimer) {
			chopperRestartTimer(&s_chopper()->base);
		}
		chraiNext(2);
	}
	return 0;
}

// Sets the count to zero and leaves the running bit alone, so a paused timer stays paused at zero.
s32 aiResetTimer(void)
{
	if (!scenarioSourceAiGraphExecuteResetTimer(s_self())) {
		if (s_self()) {
			s_self()->timer60 = 0;
		}
		chraiNext(2);
	}
	return 0;
}

// Only the running bit is cleared. timer60 keeps its count, so aiResumeTimer goes on from there
// and not from zero.
s32 aiPauseTimer(void)
{
	if (!scenarioSourceAiGraphExecutePauseTimer(s_self())) {
		if (s_self()) {
			s_self()->hidden &= ~TIMER_ON;
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiResumeTimer(void)
{
	if (!scenarioSourceAiGraphExecuteResumeTimer(s_self())) {
		if (s_self()) {
			s_self()->hidden |= TIMER_ON;
		}
		chraiNext(2);
	}
	return 0;
}

// Without a character the label is not taken, so not branching does not prove that a timer is
// running.
s32 aiIfTimerStopped(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfTimerStopped,
			[](chrdata *chr) { return (chr->hidden & TIMER_ON) == 0; }, 3);
}

// Compares with the number stored in the character's random field. Nothing is rolled here, so
// repeated tests measure against the same number until something else changes the field.
s32 aiIfTimerGreaterThanRandom(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfTimerGreaterThanRandom,
			[](chrdata *chr) { return chrGetTimer(chr) > chr->random; }, 3);
}

s32 aiIfTimerLessThan(void)
{
	return s_timerTest(scenarioSourceAiGraphExecuteIfTimerLessThan, true);
}

s32 aiIfTimerGreaterThan(void)
{
	return s_timerTest(scenarioSourceAiGraphExecuteIfTimerGreaterThan, false);
}

s32 aiShowCountdownTimer(void)
{
	if (!scenarioSourceAiGraphExecuteShowCountdownTimer()) {
		if (countdownTimerSetVisible) {
			countdownTimerSetVisible(1, 1);
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiHideCountdownTimer(void)
{
	if (!scenarioSourceAiGraphExecuteHideCountdownTimer()) {
		if (countdownTimerSetVisible) {
			// Passes the same reason, 1, as the show command, so that hiding takes back what
			// showing asked for.
			countdownTimerSetVisible(1, 0);
		}
		chraiNext(2);
	}
	return 0;
}

// Sets the value only; starting the countdown and making it visible are separate commands. The
// operand is in seconds and the library takes sixtieths, so 90 is stored as 5400.
s32 aiSetCountdownTimerValue(void)
{
	const u16 seconds = chraiWord(2);
	if (!scenarioSourceAiGraphExecuteSetCountdownTimerValue(seconds)) {
		if (countdownTimerSetValue60) {
			countdownTimerSetValue60(seconds * 60.0f);
		}
		chraiNext(4);
	}
	return 0;
}

// Changes only whether the countdown runs. Its value and its visibility are left to the other
// commands.
s32 aiStopCountdownTimer(void)
{
	if (!scenarioSourceAiGraphExecuteStopCountdownTimer()) {
		if (countdownTimerSetRunning) {
			countdownTimerSetRunning(0);
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiStartCountdownTimer(void)
{
	if (!scenarioSourceAiGraphExecuteStartCountdownTimer()) {
		if (countdownTimerSetRunning) {
			countdownTimerSetRunning(1);
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiIfCountdownTimerStopped(void)
{
	const u8 label = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteIfCountdownTimerStopped(label)) {
		// In a program without the countdown library the countdown counts as stopped, so the label
		// is taken.
		chraiBranch(!(countdownTimerIsRunning && countdownTimerIsRunning()), label, 3);
	}
	return 0;
}

s32 aiIfCountdownTimerLessThan(void)
{
	return s_countdownTest(scenarioSourceAiGraphExecuteIfCountdownTimerLessThan, true);
}

s32 aiIfCountdownTimerGreaterThan(void)
{
	return s_countdownTest(scenarioSourceAiGraphExecuteIfCountdownTimerGreaterThan, false);
}

// [SECTION] duplicates

/* A new clone of src takes the next free number and the source's weapons (the pair made a pair again), hat, flags,
 * team, squadron and voice; the AI command and its graph gate both make their clones so. */
void chrFitClone(chrdata *src, chrdata *clone, u32 spawnflags)
{
	const s32 newnum = chrsGetNextUnusedChrnum();
	chrSetChrnum(clone, (s16)newnum);
	// The source remembers only its latest clone: a second duplication overwrites this number.
	src->chrdup = (s16)newnum;

	/* Weapons: one of each held, the pair made a pair again. */
	prop *srcweapons[2] = {src->weapons_held[0], src->weapons_held[1]};
	prop *given[2] = {nullptr, nullptr};
	for (s32 hand = 0; hand < 2; hand++) {
		prop *w = srcweapons[hand];
		if (w && w->weapon && chrGiveWeapon) {
			// The second hand is told apart by the flag in the last argument. The result may be
			// null, so everything below checks given before it reads a weapon.
			given[hand] = chrGiveWeapon(clone, w->weapon->base.modelnum, w->weapon->gunsettings.weaponnum,
					hand ? 0x10000000 : 0);
		}
	}
	bool paired = false;
	// Two held weapons are not necessarily a pair. They are linked on the clone only if each of
	// the source's weapons names the other as its dual and both copies were really made; otherwise
	// the clone holds them as two single weapons.
	if (srcweapons[0] && srcweapons[1] && given[0] && given[1] && srcweapons[0]->weapon && srcweapons[1]->weapon
			&& given[0]->weapon && given[1]->weapon && srcweapons[0]->weapon->dualweapon == srcweapons[1]->weapon
			&& srcweapons[1]->weapon->dualweapon == srcweapons[0]->weapon && propweaponSetDual) {
		propweaponSetDual(given[1]->weapon, given[0]->weapon);
		paired = true;
	}
	bool hatted = false;
	// The third slot of weapons_held carries the hat, and it is read through obj where the hands
	// are read through weapon.
	if (prop *hat = src->weapons_held[2]; hat && hat->obj && hatCreateForChr) {
		hatted = hatCreateForChr(clone, hat->obj->modelnum, 0) != nullptr;
	}
	/* A run's story: which clone and what it carries. */
	sysLogPrintf(LOG_VERBOSE, "CHRAI: chrnum=%d duplicated as chrnum=%d weapons=%d,%d paired=%d hat=%d", src->chrnum,
			newnum, given[0] && given[0]->weapon ? given[0]->weapon->gunsettings.weaponnum : -1,
			given[1] && given[1]->weapon ? given[1]->weapon->gunsettings.weaponnum : -1, paired ? 1 : 0,
			hatted ? 1 : 0);

	clone->flags = src->flags;
	clone->flags2 = src->flags2;
	clone->padpreset1 = src->padpreset1;
	if (!g_Vars.normmplayerisrunning && g_MissionConfig.iscoop && g_Vars.numaibuddies > 0) {
		clone->flags |= 0x00010000;
	}
	if (spawnflags & 0x00001000) {
		clone->chrflags &= 0x00000400;
	}
	clone->team = src->team;
	clone->squadron = src->squadron;
	clone->voicebox = src->voicebox;
	// The rebuilds come after team and squadron are set. Run earlier, they would still sort the
	// clone by its former values.
	rebuildTeams();
	rebuildSquadrons();
}

s32 aiDuplicateChr(void)
{
	// The operands are read before the gate is asked, because a gate that handles the command
	// moves the offset from which they are read.
	const u8 chrnum = chraiByte(2);
	const u16 listid = chraiWord(3);
	const u32 spawnflags = chraiLong(5);
	const u8 label = chraiByte(9);
	u8 *ailist = ailistFindById(listid);
	chrdata *src = chrFindById(s_self(), chrnum);
	if (scenarioSourceAiGraphExecuteDuplicateChr(s_self(), chrnum, listid, spawnflags, label)) {
		return 0;
	}
	// Only a character with this chrflags bit may be duplicated. A missing or unmarked source
	// steps past the ten bytes without taking the label.
	if (!src || !(src->chrflags & 0x00000002)) {
		chraiNext(10);
		return 0;
	}
	prop *cloneprop = chrSpawnAtChr(s_self(), src->bodynum, -1, (u32)src->chrnum, ailist, spawnflags);
	chrdata *clone = cloneprop ? cloneprop->chr : nullptr;
	// The spawn can fail and give no prop. The label is then not taken, so a list that arrives
	// there from this handler can count on a clone, whose number is in the source's chrdup.
	if (!clone) {
		chraiNext(10);
		return 0;
	}
	chrFitClone(src, clone, spawnflags);
	g_Vars.aioffset = chraiGoToLabelInRun(g_Vars.aioffset, label);
	return 0;
}

// [SECTION] HUD messages and sounds

s32 aiShowHudmsg(void)
{
	return s_hudmsg(0, false);
}

s32 aiShowHudmsgTopMiddle(void)
{
	return s_hudmsg(6, true);
}

s32 aiShowHudmsgMiddle(void)
{
	const u8 mode = chraiByte(2), colour = chraiByte(3);
	const u16 textid = chraiWord(4);
	if (!scenarioSourceAiGraphExecuteShowHudmsgMiddle(s_self(), mode, colour, textid)) {
		// Mode 0 shows the text as message type 7 and mode 1 as type 8. Any higher mode removes
		// all messages and ignores the text and colour operands.
		if (mode <= 1) {
			if (hudmsgCreateWithColour) {
				hudmsgCreateWithColour(s_text(textid), mode == 0 ? 7 : 8, colour);
			}
		} else if (hudmsgRemoveAll) {
			hudmsgRemoveAll();
		}
		chraiNext(6);
	}
	return 0;
}

s32 aiSpeak(void)
{
	const u8 chrnum = chraiByte(2);
	const s16 textid = (s16)chraiWord(3);
	const s16 sound = (s16)chraiWord(5);
	const s8 channel = (s8)chraiByte(7);
	const u8 colour = chraiByte(8);
	chrdata *chr = chrFindById(s_self(), chrnum);
	// The text id is signed, so a word of 0x8000 or more means no text. The sound still plays
	// then, but no earlier speech is stopped and no subtitle is made.
	const char *text = textid >= 0 ? s_text(textid) : nullptr;
	if (scenarioSourceAiGraphExecuteSpeak(s_self(), chrnum, textid, sound, channel, colour)) {
		return 0;
	}
	/* A vehicle's list has no speaker's prop to play from. */
	if (s_self()) {
		CurrentPlayer current;
		current.set(s_playerNumOf(chr));
		prop *speaker = s_self()->prop;
		// The stop must come before the play: both use the same prop and type, so stopping
		// afterwards would silence the new line.
		if (text && chrnum != SPEAKER_NO_STOP && psStopSound) {
			psStopSound(speaker, SPEECH_TYPE, 0xffff);
		}
		const s32 audiochannel = psPlayFromProp
				? psPlayFromProp(channel, sound, 0, speaker, chrnum == SPEAKER_NO_STOP ? 0 : SPEECH_TYPE, 0x200)
				: -1;
		// The subtitle is tied to the channel the sound was given, or to -1 in a program that
		// cannot play it. A filtered sound gets no subtitle.
		if (text && !(sndIsFiltered && sndIsFiltered(sound)) && hudmsgCreateAsSubtitle) {
			hudmsgCreateAsSubtitle(text, 6, colour, audiochannel);
		}
	}
	chraiNext(9);
	return 0;
}

s32 aiPlaySound(void)
{
	return s_playSound(scenarioSourceAiGraphExecutePlaySound, 0, 0);
}

s32 aiAssignSound(void)
{
	return s_playSound(scenarioSourceAiGraphExecuteAssignSound, -1, 11);
}

s32 aiAudioMuteChannel(void)
{
	const s8 channel = (s8)chraiByte(2);
	if (!scenarioSourceAiGraphExecuteAudioMuteChannel(s_self(), channel)) {
		if (psMuteChannel) {
			psMuteChannel(channel);
		}
		chraiNext(3);
	}
	return 0;
}

// [SECTION] quips

s32 aiSayQuip(void)
{
	// A quip passes several stages: its bank and row are chosen, the reset form is served, ranges
	// are checked, then the gap since the last quip, the chance and the squad mates nearby may
	// each hold it back, and only then is a line picked and played. The stages that hold it back
	// step ten bytes and leave the timer alone.
	const u8 chrnum = chraiByte(2), row = chraiByte(3), probability = chraiByte(4), gap = chraiByte(5);
	const u8 nearbymode = chraiByte(6), quipflags = chraiByte(7), textindex = chraiByte(8), colour = chraiByte(9);
	chrdata *addressed = chrFindById(s_self(), chrnum);
	if (scenarioSourceAiGraphExecuteSayQuip(s_self(), chrnum, row, probability, gap, nearbymode, quipflags,
				textindex, colour)) {
		return 0;
	}
	chrdata *self = s_self();
	if (!self) {
		chraiNext(10);
		return 0;
	}

	/* The bank, and the row within it. */
	s16(*bank)[4];
	s32 rows;
	// bankrow may be replaced below to suit the bank. row keeps the operand as written, which the
	// reset test and the log need.
	s32 bankrow = row;
	if (self->race == RACE_ZOZEVO) {
		bank = g_ZozevoQuipBank;
		rows = 6;
		if (bankrow > 5) {
			bankrow = 0;
		}
	} else if (self->headnum == HEAD_DOROZ_SOLDIER) {
		bank = g_DorozQuipBank;
		rows = 3;
		// This bank has three rows. A row beyond them is replaced by row 0 or 1 at random, so row
		// 7 is not refused here.
		if (bankrow > 2) {
			bankrow = rngRandom() & 1;
		}
	} else if (quipflags) {
		bank = g_SpecialQuipBank;
		rows = 46;
	} else {
		// The voice picks a block of rows in the guard bank, so it is limited to 3 before it is
		// multiplied. The limit is written back to the character and lasts beyond this command.
		if (self->voicebox > 3) {
			self->voicebox = 3;
		}
		bank = g_GuardQuipBank + self->voicebox * QUIPBANK_GUARD_ROWS_PER_VOICE;
		rows = QUIPBANK_GUARD_ROWS_PER_VOICE;
	}
	// Row, probability and mode all zero is the reset form: it clears the time since the last quip
	// and says nothing.
	if (row == 0 && probability == 0 && nearbymode == 0) {
		self->soundtimer = 0;
		chraiNext(10);
		return 0;
	}
	// Only the special and guard banks can fail here, as the other two had their row brought into
	// range above.
	if (bankrow >= rows) {
		return chraiRefuseCommand("quip row outside its bank");
	}
	// Index 0 is allowed and means no text; 1 to 10 become rows 0 to 9 of the text table.
	if (textindex > 10) {
		return chraiRefuseCommand("quip text row outside 1-10");
	}

	s16 *teamids = teamGetChrIds(self->team);
	u8 chance = probability;
	// A chance of 0 can never pass the roll below, so these four heads stay silent in every bank
	// but the special one.
	if (bank != g_SpecialQuipBank
			&& (self->headnum == 5 || self->headnum == 15 || self->headnum == 40 || self->headnum == 58)) {
		chance = 0;
	}

	CurrentPlayer current;
	if (addressed && addressed->prop && addressed->prop->type == PROPTYPE_PLAYER) {
		s32 n = playermgrGetPlayerNumByProp(addressed->prop);
		// When the addressed player is dead in a cooperative game, the text goes to the partner
		// instead.
		if (g_Vars.coopplayernum >= 0 && s_isPlayerDead(n)) {
			n = n == g_Vars.varekplayernum ? g_Vars.coopplayernum : g_Vars.varekplayernum;
		}
		current.set(n);
	}

	// soundgap is in seconds and soundtimer in sixtieths: a gap of 5 needs more than 300. A gap of
	// 0 means no wait.
	const bool quiet = self->soundgap == 0 || self->soundgap * 60 < self->soundtimer;
	// The roll is 0 to 255, so a chance of 128 speaks half the time and 255 still fails once in
	// 256. No random number is drawn while the gap is still running.
	if (!quiet || (rngRandom() & 0xff) >= chance) {
		chraiNext(10);
		return 0;
	}

	bool talking = false;
	bool nearby = false;
	/* Once the answer is known (someone talking; or, where nobody can count as talking, someone near) the rest of
	 * the walk cannot change it. */
	const bool cantalk = nearbymode != 0 && nearbymode != 255;
	for (s16 *id = teamids; id && *id != -2 && !talking && !(nearby && !cantalk); id++) {
		chrdata *mate = chrFindByLiteralId(*id);
		// Only a living, alerted mate of the same squadron counts. The character itself is in its
		// own team's list and has to be left out.
		if (!mate || !mate->model || chrIsDead(mate) || mate->actiontype == ACT_DEAD
				|| mate->squadron != self->squadron || mate->alertness < 100 || mate == self) {
			continue;
		}
		if (s_distanceTo(self, mate) < 7000.0f) {
			nearby = true;
			// soundtimer restarts at zero when a character quips, so a value under 60 means the
			// mate spoke within the last second.
			if (mate->soundtimer < 60 && cantalk) {
				talking = true;
			}
		}
	}
	// Modes 0 and 255 speak only when no mate is near. Any other mode needs a mate near, and none
	// of those near may have just spoken.
	if (talking || !(((nearbymode == 0 || nearbymode == 255) && !nearby) || (nearbymode != 0 && nearby))) {
		chraiNext(10);
		return 0;
	}

	/* A tude of 3 would name a fourth column; it says the third. */
	const s32 tudecol = (self->tude > 2 ? 2 : self->tude) + 1;
	// The draw is made even when the 0x80 flag lets tude choose the column, so the same count of
	// random numbers is used either way. Lines are in columns 1 to 3.
	const s32 c = (s32)(rngRandom() % 3);
	const s32 firstcol = (quipflags & 0x80) ? tudecol : c + 1;
	s16 line = bank[bankrow][firstcol];
	s32 textcol = firstcol;
	if (!audioWasNotPlayedRecently(line) && self->race != RACE_ZOZEVO) {
		s32 found = 0;
		for (s32 i = 1; i <= 3; i++) {
			if (audioWasNotPlayedRecently(bank[bankrow][i]) && audioWasNotPlayedRecently(g_GuardQuipBank[bankrow][i])) {
				found = i;
				break;
			}
		}
		// With no fresh line the character stays silent, yet the timer and gap restart as if it
		// had spoken, so it does not try again at once.
		if (!found || bank[bankrow][found] == 0) {
			self->soundtimer = 0;
			self->soundgap = gap;
			chrUnsetFlags(self, 0x08000000, 1);
			chraiNext(10);
			return 0;
		}
		line = bank[bankrow][found];
		textcol = found;
	}

	// The number from the bank is marked, not the one played: 846 is heard as 845, but the later
	// search for a fresh line looks up 846.
	audioMarkAsRecentlyPlayed(line);
	const s16 played = line == 846 ? 845 : line;
	self->soundtimer = 0;
	self->soundgap = gap;
	self->propsoundcount++;
	// These three sounds are played only if the distance to the target changed by more than 50,
	// either way, within the last second.
	const bool heldback = played == 1015 || played == 817 || played == 929;
	if (!heldback || std::abs(chrGetDistanceLostToTargetInLastSecond(self)) > 50) {
		if (psStopSound) {
			psStopSound(self->prop, SPEECH_TYPE, 0xffff);
		}
		if (psCreate) {
			psCreate(nullptr, self->prop, played, -1, -1, 8, 0, SPEECH_TYPE, nullptr, -1.0f, nullptr, -1, -1.0f,
					-1.0f, -1.0f);
		}
		sysLogPrintf(LOG_VERBOSE, "CHRAI: chrnum=%d quip row=%d sound=%d", self->chrnum, row, played);
	}
	if (textindex >= 1 && textindex <= 10) {
		// The text is taken from the same column as the spoken line, so textcol must follow every
		// change of line.
		const char *text = s_text(g_QuipTexts[textindex - 1][textcol]);
		if (!(sndIsFiltered && sndIsFiltered(played)) && hudmsgCreateWithColour) {
			hudmsgCreateWithColour(text, 6, colour);
		}
	}
	chraiNext(10);
	return 0;
}

s32 aiSayCiStaffQuip(void)
{
	const u8 kind = chraiByte(2);
	const s8 channel = (s8)chraiByte(3);
	if (scenarioSourceAiGraphExecuteSayCiStaffQuip(s_self(), kind, channel)) {
		return 0;
	}
	chrdata *self = s_self();
	if (self && kind <= 3) {
		// The row count of each kind's table. morale serves as the row, so a staff member with
		// morale 6 has a greeting but is refused for kind 1. A kind above 3 says nothing and steps
		// on.
		static const s32 rows[4] = {10, 6, 10, 10};
		if (self->morale >= rows[kind]) {
			return chraiRefuseCommand("staff member past the line table");
		}
		s16 sound = 0;
		switch (kind) {
		case 0: sound = g_CiGreetingQuips[self->morale][rngRandom() % 3]; break;
		case 1: sound = g_CiMainQuips[self->morale][rngRandom() % 3]; break;
		case 2: sound = g_CiAnnoyedQuips[self->morale][rngRandom() % 3]; break;
		default: sound = g_CiThanksQuips[self->morale]; break;
		}
		if (psPlayFromProp) {
			psPlayFromProp(channel, sound, 0, self->prop, SPEECH_TYPE, 0);
		}
	}
	chraiNext(4);
	return 0;
}

// [SECTION] listening and talking

s32 aiChrSetListening(void)
{
	const u8 chrnum = chraiByte(2), value = chraiByte(3);
	const bool handled = scenarioSourceAiGraphExecuteChrSetListening(s_self(), chrnum, value) != 0;
	// A value is stored only while listening is 0, so the first one stands until it is cleared.
	if (chrdata *chr = handled ? nullptr : chrFindById(s_self(), chrnum); chr && chr->listening == 0) {
		chr->listening = value;
	}
	chraiNext(4);
	return 0;
}

s32 aiIfChrListening(void)
{
	const u8 chrnum = chraiByte(2), value = chraiByte(3), mode = chraiByte(4), label = chraiByte(5);
	if (!scenarioSourceAiGraphExecuteIfChrListening(s_self(), chrnum, value, mode, label)) {
		chrdata *chr = chrFindById(s_self(), chrnum);
		bool holds = false;
		if (chr) {
			// Mode 0 compares the named character's value. Any other mode ignores the value and
			// asks whether the list's own character has convtalk at 0, though the named one must
			// still exist.
			holds = mode == 0 ? chr->listening == value : (s_self() && s_self()->convtalk == 0);
		}
		chraiBranch(holds, label, 6);
	}
	return 0;
}

s32 aiIfTrue(void)
{
	// The label is the sixth byte; the three before it are passed over unread.
	const u8 label = chraiByte(5);
	if (!scenarioSourceAiGraphExecuteIfTrue(s_self(), label)) {
		chraiBranch(true, label, 6);
	}
	return 0;
}

s32 aiIfNotListening(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfNotListening, [](chrdata *chr) { return chr->listening == 0; }, 3);
}

s32 aiIfSoundTimer(void)
{
	const u16 value = chraiWord(2);
	const u8 mode = chraiByte(4), label = chraiByte(5);
	if (!scenarioSourceAiGraphExecuteIfSoundTimer(s_self(), value, mode, label)) {
		bool holds = false;
		if (s_self()) {
			// The value is in soundtimer's own units and is not multiplied by 60. Equality
			// satisfies neither mode, and a mode above 1 never holds.
			holds = (mode == 0 && s_self()->soundtimer > value) || (mode == 1 && s_self()->soundtimer < value);
		}
		chraiBranch(holds, label, 6);
	}
	return 0;
}

s32 aiIfChrNotTalking(void)
{
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteIfChrNotTalking(chrnum, label)) {
		chrdata *chr = chrFindByLiteralId(chrnum);
		// A character that cannot be found does not count as silent, so the label is not taken.
		chraiBranch(chr && chr->propsoundcount == 0, label, 4);
	}
	return 0;
}

/* A speech channel of the character has stopped. */
void propDecrementSoundCount(struct prop *prop)
{
	// Other kinds of prop hold something else where chr is read, so the type is tested before the
	// pointer is used.
	if (!prop || (prop->type != PROPTYPE_CHR && prop->type != PROPTYPE_PLAYER)) {
		return;
	}
	chrdata *chr = prop->chr;
	// A stop that arrives with nothing counted leaves the count at zero, which aiIfChrNotTalking
	// needs to see.
	if (chr && chr->model && chr->propsoundcount > 0) {
		chr->propsoundcount--;
	}
}

} // extern "C"
