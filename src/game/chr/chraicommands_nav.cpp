/*
 * The AI commands of walking, patrolling, spawning and placing: setting a
 * patrol path and starting the patrol, the tries of going to the target or
 * to a character at a speed, spawning a character at a pad or beside a
 * character, moving a character to a pad or beside another, and the test
 * for riding a lift.
 *
 * Each asks its graph gate first (set_path and start_patrol are effect
 * gates: the handler advances whatever the gate did) and otherwise runs
 * the operation of chraction_gopos.cpp, chraction_patrol.cpp or
 * chr_place.cpp, branching to its label when the operation reports that
 * it started or made something.
 */
#include <math.h>

#include "chrai_local.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/pad.h"
#include "lib/ailist.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace {

chrdata *s_self()
{
	return g_Vars.chrdata;
}

/* 0 walk, 1 jog, 2 run; the gate of that speed's command. */
s32 s_tryGoToTarget(u32 speed)
{
	static s32 (*const gates[])(chrdata *, s32) = { scenarioSourceAiGraphExecuteTryWalkToTargetProp,
		scenarioSourceAiGraphExecuteTryJogToTargetProp, scenarioSourceAiGraphExecuteTryRunToTargetProp };
	const u8 label = chraiByte(2);
	if (!gates[speed](s_self(), label)) {
		chraiBranch(s_self() && chrGoToTarget(s_self(), speed), label, 3);
	}
	return 0;
}

s32 s_tryGoToChr(u32 speed)
{
	static s32 (*const gates[])(chrdata *, s32, s32) = { scenarioSourceAiGraphExecuteTryWalkToChr,
		scenarioSourceAiGraphExecuteTryJogToChr, scenarioSourceAiGraphExecuteTryRunToChr };
	const u8 chrnum = chraiByte(2), label = chraiByte(3);
	if (!gates[speed](s_self(), chrnum, label)) {
		chraiBranch(s_self() && chrGoToChr(s_self(), chrnum, speed), label, 4);
	}
	return 0;
}

} // namespace

extern "C" {

s32 aiSetPath(void)
{
	const s8 pathid = (s8)chraiByte(2);
	if (!scenarioSourceAiGraphExecuteSetPath(s_self(), chraiByte(2)) && s_self()) {
		chrSetPath(s_self(), pathid);
	}
	chraiNext(3);
	return 0;
}

s32 aiStartPatrol(void)
{
	if (!scenarioSourceAiGraphExecuteStartPatrol(s_self()) && s_self()) {
		chrTryStartPatrol(s_self());
	}
	chraiNext(2);
	return 0;
}

s32 aiTryJogToTargetProp(void) { return s_tryGoToTarget(1); }
s32 aiTryWalkToTargetProp(void) { return s_tryGoToTarget(0); }
s32 aiTryRunToTargetProp(void) { return s_tryGoToTarget(2); }
s32 aiTryJogToChr(void) { return s_tryGoToChr(1); }
s32 aiTryWalkToChr(void) { return s_tryGoToChr(0); }
s32 aiTryRunToChr(void) { return s_tryGoToChr(2); }

s32 aiSpawnChrAtPad(void)
{
	const u8 body = chraiByte(2);
	const s8 head = (s8)chraiByte(3);
	const u16 padid = chraiWord(4);
	const u16 listid = chraiWord(6);
	const u32 spawnflags = chraiLong(8);
	const u8 label = chraiByte(12);
	if (!scenarioSourceAiGraphExecuteSpawnChrAtPad(s_self(), body, head, padid, listid, spawnflags, label)) {
		chraiBranch(chrSpawnAtPad(s_self(), body, head, padid, ailistFindById(listid), spawnflags) != nullptr, label,
				13);
	}
	return 0;
}

s32 aiSpawnChrAtChr(void)
{
	const u8 body = chraiByte(2);
	const s8 head = (s8)chraiByte(3);
	const u8 chrnum = chraiByte(4);
	const u16 listid = chraiWord(5);
	const u32 spawnflags = chraiLong(7);
	const u8 label = chraiByte(11);
	if (!scenarioSourceAiGraphExecuteSpawnChrAtChr(s_self(), body, head, chrnum, listid, spawnflags, label)) {
		chraiBranch(chrSpawnAtChr(s_self(), body, head, chrnum, ailistFindById(listid), spawnflags) != nullptr, label,
				12);
	}
	return 0;
}

/* Mode 88 sends the character beside the character named by byte 4, facing as that one faces; any other mode to the
 * pad, facing its look direction, the mode being the move's force. */
s32 aiChrMoveToPad(void)
{
	const u8 chrnum = chraiByte(2), mode = chraiByte(5), label = chraiByte(6);
	const u16 padid = chraiWord(3);
	if (scenarioSourceAiGraphExecuteChrMoveToPad(s_self(), chrnum, padid, mode, label)) {
		return 0;
	}
	chrdata *chr = chrFindById(s_self(), chrnum);
	bool moved = false;
	if (chr && chr->prop) {
		if (mode == 88) {
			chrdata *dst = chrFindById(s_self(), chraiByte(4));
			if (dst && dst->prop) {
				coord pos = dst->prop->pos;
				RoomNum rooms[8];
				roomsCopySafe(dst->prop->rooms, rooms, 8);
				moved = chrMoveToPos(chr, &pos, rooms, chrGetInverseTheta(dst), 0) != 0;
			}
		} else {
			const s32 padnum = chrResolvePadId(chr, padid);
			pad p;
			padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_ROOM, &p);
			// A pad the stage does not hold unpacks to no room: there is nowhere to move to.
			if (padnum >= 0 && p.room >= 0) {
				RoomNum rooms[2] = {(RoomNum)p.room, -1};
				moved = chrMoveToPos(chr, &p.pos, rooms, atan2f(p.look.x, p.look.z), mode) != 0;
			}
		}
	}
	chraiBranch(moved, label, 7);
	return 0;
}

s32 aiIfUsingLift(void)
{
	const u8 label = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteIfUsingLift(s_self(), label)) {
		chraiBranch(s_self() && chrIsUsingLift(s_self()), label, 3);
	}
	return 0;
}

} // extern "C"
