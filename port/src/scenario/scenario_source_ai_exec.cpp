/*
 * Executors that several AI graph gates share: sending a character to a
 * pad, the cover search, the safety score of the if_safety2_less_than
 * condition, rooms on screen, suspicious items in sight, quips and the
 * teleport sound. Each checks its references first (a rule of the gate
 * protocol: a reference reported missing is never acted on) and then acts
 * through the game's own operations.
 */
#include "scenario_source_ai_internal.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/objectivesvc.h"
#include "game/player.h"
#include "game/prop.h"
#include "bootsvc.h"
#include "lib/audiomgr.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "oslib.h"
#include "scenario_source_ai_svc.h"

namespace {

constexpr s32 PROPTYPE_EXPLOSION_DEBRIS = 7; // any prop of this type is suspicious
constexpr u32 OBJHIDDEN_SUSPICIOUS = 0x100000;
constexpr s32 ROOM_PROPS_MAX = 256;
constexpr s32 PSTYPE_SPEECH = 9;
constexpr u16 PSFLAG_SPEECH = 8;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

void s_set(s32 *out, s32 value)
{
	if (out) {
		*out = value;
	}
}

} // namespace

extern "C" {

s32 s_aiGraphExecuteGoToPad(chrdata *chr, s32 pad, u32 goposflags, const char *action, const char *backend,
		s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	if (!chr) {
		return s_aiGraphRuntimeFailure(action, "missing chr");
	}
	if (!s_aiGraphSourcePresent(S().pads_path)) {
		return s_aiGraphRuntimeFailure(action, "missing pads.json source");
	}
	s32 padCount = 0;
	if (!s_aiGraphRequireRuntimePad(action, pad, &padCount)) {
		return 1;
	}
	s32 count = 0, chrnum = -1;
	if (!aigraph::requireChrPointer(action, chr, &count, &chrnum)) {
		return 0;
	}
	chrGoToPad(chr, pad, goposflags);
	QV_AI_NOTE_ONCE(logged, "SCENARIO.GRAPH: AI action %s chr_rows=%d source_chr=%d pad=%d found=1 pad_rows=%d source=%s %s",
			action, count, chrnum, pad, padCount, S().pads_path, backend ? backend : "");
	return 1;
}

s32 s_aiGraphExecuteFindCoverByCriteria(chrdata *chr, u16 criteria, s32 refdist, const char *action, s32 node_count,
		const char *backend, s32 *logged, s32 *out_assigned)
{
	s_set(out_assigned, 0);
	if (!S().level_graph_active) {
		return 0;
	}
	if (node_count != 1) {
		return s_aiGraphRuntimeFailure(action, "missing scenario.ai.action cover-search node");
	}
	if (!chr || !chr->prop) {
		s_aiGraphRuntimeFailure(action, "missing chr/prop");
		return node_count;
	}
	if (!s_aiGraphSourcePresent(S().covers_path)) {
		s_aiGraphRuntimeFailure(action, "missing navigation/covers.json source");
		return node_count;
	}
	s32 count = 0, chrnum = -1, covers = 0;
	if (!aigraph::requireChrPointer(action, chr, &count, &chrnum)
			|| !s_aiGraphRequireRuntimeCoverTable(action, &covers)) {
		return node_count;
	}
	const s32 cover = chrAssignCoverByCriteria(chr, criteria, refdist);
	const s32 valid = s_aiGraphValidateRuntimeCoverIndex(action, cover, covers);
	// The handler branches on the flag; the note shows the cover the search assigned (-1: none).
	s_set(out_assigned, valid && cover != -1);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr_rows=%d source_chr=%d criteria=0x%04x refdist=%d assigned=%d cover_rows=%d "
			"source=%s %s",
			action, count, chrnum, (u32)criteria, refdist, cover, covers, S().covers_path, backend ? backend : "");
	return node_count;
}

s32 s_aiGraphSafety2Score(chrdata *chr, s32 *out_nearby, s32 *out_count, s32 *out_source_chr, s32 *out_tested,
		s32 *out_score)
{
	s_set(out_count, 0);
	s_set(out_source_chr, -1);
	s_set(out_tested, 0);
	s_set(out_score, 0);
	s_set(out_nearby, 0);
	if (!chr || !out_nearby) {
		return 1;
	}
	const char *action = "if_safety2_less_than";
	s32 count = 0, chrnum = -1;
	if (!s_aiGraphRequireRuntimeCharacterPointer(action, chr, &count, &chrnum)) {
		return 0;
	}
	s32 score = chrGetNumArghs(chr) <= 0 ? 6 : 4;
	const s32 weapon = bgunGetWeaponNum(0);
	if ((weapon >= 2 && weapon <= 9) || weapon == 27) {
		// the weakest guns leave it
	} else if ((weapon >= 10 && weapon <= 19) || weapon == 21) {
		score -= 1;
	} else if (weapon == 20 || (weapon >= 22 && weapon <= 25)) {
		score -= 2;
	} else {
		score += 1;
	}
	s32 nearby = 0, tested = 0;
	// A table the stage has not rebuilt holds no end mark: the walk stops at the table's end (a list outside it,
	// a test's own, at a table's length).
	const s16 *ids = teamGetChrIds(chr->team);
	const s16 *table = (const s16 *)g_TeamList;
	const s16 *end = ids && table && ids >= table && ids < table + TEAMLIST_ENTRIES ? table + TEAMLIST_ENTRIES
			: ids ? ids + TEAMLIST_ENTRIES : nullptr;
	for (const s16 *id = ids; ids && id < end && *id != -2; id++) {
		chrdata *mate = chrFindByLiteralId(*id);
		if (!mate) {
			continue;
		}
		if (!s_aiGraphRequireRuntimeCharacterPointer(action, mate, nullptr, nullptr)) {
			return 0;
		}
		tested++;
		if (mate->model && !chrIsDead(mate) && mate->actiontype != ACT_DEAD && mate->alertness > 100
				&& mate->squadron == chr->squadron && mate != chr && chrGetDistanceToChr(chr, mate->chrnum) < 3500) {
			nearby++;
		}
	}
	if (nearby == 0) {
		score -= 2;
	} else if (nearby == 1) {
		score -= 1;
	}
	if (nearby > 0 && score <= 2) {
		score = 3;
	}
	*out_nearby = nearby;
	s_set(out_count, count);
	s_set(out_source_chr, chrnum);
	s_set(out_tested, tested);
	s_set(out_score, score);
	return 1;
}

s32 s_aiGraphChrInOnScreenRoom(chrdata *chr)
{
	if (!chr || !chr->prop) {
		return 0;
	}
	const RoomNum *rooms = chr->prop->rooms;
	for (s32 i = 0; i < 8 && rooms[i] != -1; i++) {
		if (bgRoomIsOnscreen(rooms[i])) {
			return 1;
		}
	}
	return 0;
}

s32 s_aiGraphChrSeesSuspiciousItem(chrdata *chr)
{
	if (!chr || !chr->prop || !g_Vars.props) {
		return 0;
	}
	s16 propnums[ROOM_PROPS_MAX];
	propnums[0] = -1;
	roomGetProps(chr->prop->rooms, propnums, ROOM_PROPS_MAX);
	for (s32 i = 0; i < ROOM_PROPS_MAX && propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];
		bool suspicious = false;
		if (p->type == PROPTYPE_EXPLOSION_DEBRIS) {
			suspicious = true;
		} else if (p->type == PROPTYPE_WEAPON && p->obj) {
			suspicious = (p->obj->hidden & OBJHIDDEN_SUSPICIOUS) != 0;
		} else if (p->type == PROPTYPE_OBJ && p->obj) {
			suspicious = (p->obj->hidden & OBJHIDDEN_SUSPICIOUS) != 0 || !objIsHealthy(p->obj);
		}
		if (suspicious && chrHasLosToProp(chr, p)) {
			return 1;
		}
	}
	return 0;
}

void s_aiGraphPlayQuipSound(chrdata *chr, s32 audio_id)
{
	if (!chr || !chr->prop) {
		return;
	}
	if ((audio_id == 1015 || audio_id == 817 || audio_id == 929)
			&& abs(chrGetDistanceLostToTargetInLastSecond(chr)) <= 50) {
		return; // "stand still" lines only while the target moves
	}
	psStopSound(chr->prop, PSTYPE_SPEECH, 0xffff);
	psCreate(nullptr, chr->prop, (s16)audio_id, -1, -1, PSFLAG_SPEECH, 0, PSTYPE_SPEECH, nullptr, -1.0f, nullptr, -1,
			-1.0f, -1.0f, -1.0f);
}

void s_aiGraphPlayTeleportSound(s32 soundnum)
{
	// The console raised the caller above the audio manager while it started the sound; the shims keep the form.
	const OSPri previous = osGetThreadPri(nullptr);
	osSetThreadPri(nullptr, osGetThreadPri(&g_AudioManager.thread) + 1);
	sndstate *state = sndStart(var80095200, (s16)soundnum, nullptr, -1, -1, -1.0f, -1, -1);
	osSetThreadPri(nullptr, previous);
	if (state) {
		const f32 pitch = 0.4f;
		s32 bits;
		memcpy(&bits, &pitch, sizeof(bits));
		audioPostEvent(state, AL_SNDP_PITCH_EVT, bits);
	}
}

} // extern "C"
