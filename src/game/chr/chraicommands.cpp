/*
 * The AI command table and the list control commands.
 *
 * g_CommandPointers holds one handler per opcode 0 to 480: the built ones
 * of chraicommands_list.h, chraiCommandNotBuilt for the other commands of
 * the table (it steps over the command and logs its opcode once), null for
 * the 40 empty slots (the interpreter steps over those without a call).
 *
 * Every handler reads its operands at g_Vars.aioffset of g_Vars.ailist
 * (the interpreter has checked that the whole command lies inside the
 * list), asks its graph gate first and moves the offset. Only the yield
 * and end commands return nonzero. The five flow commands (0000 to 0004)
 * have no gate.
 *
 * Index:
 *   [SECTION] table
 *   [SECTION] flow
 *   [SECTION] lists of the owner
 *   [SECTION] text, no-op and random
 */
#include <bitset>
#include <set>
#include <utility>

#include "chrai_local.h"
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/setup.h"
#include "lib/ailist.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"
#include "standin.h"
#include "system.h"

namespace {

bool s_CommandsReady = false;
std::bitset<AI_OPCODE_COUNT> s_NotBuiltLogged;
std::set<std::pair<const u8 *, u16>> s_RefusedLogged;

u16 s_runningOpcode()
{
	return chraiWord(0);
}

} // namespace

extern "C" {

// [SECTION] table

aicommand g_CommandPointers[AI_OPCODE_COUNT];

void chraiInitCommands(void)
{
	if (s_CommandsReady) {
		return;
	}
	s_CommandsReady = true;
	for (u32 op = 0; op < AI_OPCODE_COUNT; op++) {
		g_CommandPointers[op] = chraiOpcodeIsCommand((u16)op) ? chraiCommandNotBuilt : nullptr;
	}
#define AI_COMMAND(opcode, name) g_CommandPointers[opcode] = name;
#include "chraicommands_list.h"
#undef AI_COMMAND
}

s32 chraiCommandNotBuilt(void)
{
	STANDIN();
	const u16 opcode = s_runningOpcode();
	if (opcode < AI_OPCODE_COUNT && !s_NotBuiltLogged[opcode]) {
		s_NotBuiltLogged[opcode] = true;
		sysLogPrintf(LOG_NOTE, "CHRAI: command 0x%04x is not built yet -- stepped over", opcode);
	}
	g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	return 0;
}

s32 chraiRefuseCommand(const char *why)
{
	const u16 opcode = s_runningOpcode();
	if (s_RefusedLogged.insert({g_Vars.ailist, opcode}).second) {
		sysLogPrintf(LOG_WARNING, "CHRAI: AI list %d, command 0x%04x at offset %u: %s -- stepped over",
				chraiGetListIdByList(g_Vars.ailist, nullptr), opcode, g_Vars.aioffset, why);
	}
	g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	return 0;
}

s32 func0f04e418(void)
{
	return 0;
}

// [SECTION] flow

s32 aiGoToNext(void)
{
	g_Vars.aioffset = chraiGoToLabelInRun(g_Vars.aioffset, chraiByte(2));
	return 0;
}

s32 aiGoToFirst(void)
{
	g_Vars.aioffset = chraiGoToLabelInRun(0, chraiByte(2));
	return 0;
}

s32 aiLabel(void)
{
	chraiNext(3);
	return 0;
}

void chraiStoreOwnerOffset(void)
{
	// Lists are below 65,536 bytes (checked when registered), so the offset fits the owner's 16 bits.
	const u16 offset = (u16)g_Vars.aioffset;
	if (g_Vars.chrdata) {
		g_Vars.chrdata->ailist = g_Vars.ailist;
		g_Vars.chrdata->aioffset = offset;
	} else if (g_Vars.truck) {
		g_Vars.truck->ailist = g_Vars.ailist;
		g_Vars.truck->aioffset = offset;
	} else if (g_Vars.heli) {
		g_Vars.heli->ailist = g_Vars.ailist;
		g_Vars.heli->aioffset = offset;
	} else if (g_Vars.hovercar) {
		g_Vars.hovercar->ailist = g_Vars.ailist;
		g_Vars.hovercar->aioffset = offset;
	}
}

s32 aiYield(void)
{
	chraiNext(2);
	chraiStoreOwnerOffset();
	return 1;
}

s32 aiEndList(void)
{
	return 1;
}

// [SECTION] lists of the owner

s32 aiSetList(void)
{
	const u8 chrbyte = chraiByte(2);
	const s32 listid = chraiWord(3);
	u8 *list = ailistFindById(listid);
	if (scenarioSourceAiGraphExecuteSetList(chrbyte, (u16)listid)) {
		return 0;
	}
	if (chrbyte == CHRREF_SELF) {
		// The run goes on in the new list; the owner takes it only when it yields.
		g_Vars.ailist = list;
		g_Vars.aioffset = 0;
		return 0;
	}
	chrdata *chr = chrFindById(g_Vars.chrdata, chrbyte);
	if (chr) {
		chr->ailist = list;
		chr->aioffset = 0;
		chr->sleep = 0;
	}
	chraiNext(5);
	return 0;
}

s32 aiSetReturnList(void)
{
	const u8 chrbyte = chraiByte(2);
	const s16 listid = (s16)chraiWord(3);
	if (scenarioSourceAiGraphExecuteSetReturnList(chrbyte, (u16)listid)) {
		return 0;
	}
	if (g_Vars.chrdata) {
		chrdata *chr = chrbyte == CHRREF_SELF ? g_Vars.chrdata : chrFindById(g_Vars.chrdata, chrbyte);
		if (chr) {
			chr->aireturnlist = listid;
		}
	} else if (g_Vars.truck) {
		g_Vars.truck->aireturnlist = listid;
	} else if (g_Vars.heli) {
		g_Vars.heli->aireturnlist = listid;
	} else if (g_Vars.hovercar) {
		g_Vars.hovercar->aireturnlist = listid;
	}
	chraiNext(5);
	return 0;
}

/* The special lists of the running character: set-shot, punch-dodge, shooting-at-me, dark-room, player-dead. */
static s32 s_setSpecialList(s32 (*gate)(u16), s16 chrdata::*field)
{
	const s16 listid = (s16)chraiWord(2);
	if (gate((u16)listid)) {
		return 0;
	}
	if (g_Vars.chrdata) {
		g_Vars.chrdata->*field = listid;
	}
	chraiNext(4);
	return 0;
}

s32 aiSetShotList(void)
{
	return s_setSpecialList(scenarioSourceAiGraphExecuteSetShotList, &chrdata::aishotlist);
}

s32 aiSetPunchDodgeList(void)
{
	return s_setSpecialList(scenarioSourceAiGraphExecuteSetPunchDodgeList, &chrdata::aipunchdodgelist);
}

s32 aiSetShootingAtMeList(void)
{
	return s_setSpecialList(scenarioSourceAiGraphExecuteSetShootingAtMeList, &chrdata::aishootingatmelist);
}

s32 aiSetDarkRoomList(void)
{
	return s_setSpecialList(scenarioSourceAiGraphExecuteSetDarkRoomList, &chrdata::aidarkroomlist);
}

s32 aiSetPlayerDeadList(void)
{
	return s_setSpecialList(scenarioSourceAiGraphExecuteSetPlayerDeadList, &chrdata::aiplayerdeadlist);
}

s32 aiReturn(void)
{
	if (scenarioSourceAiGraphExecuteReturnList()) {
		return 0;
	}
	u8 *list = nullptr;
	if (g_Vars.chrdata) {
		list = ailistFindById(g_Vars.chrdata->aireturnlist);
	} else if (g_Vars.truck) {
		list = ailistFindById(g_Vars.truck->aireturnlist);
	} else if (g_Vars.heli) {
		list = ailistFindById(g_Vars.heli->aireturnlist);
	} else if (g_Vars.hovercar) {
		list = ailistFindById(g_Vars.hovercar->aireturnlist);
	}
	g_Vars.ailist = list;
	g_Vars.aioffset = 0;
	return 0;
}

// [SECTION] text, no-op and random

s32 aiPrint(void)
{
	if (scenarioSourceAiGraphExecutePrint()) {
		return 0;
	}
	// The debug print shows nothing; the interpreter has checked the NUL lies inside the list.
	g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	return 0;
}

s32 aiNoOp0091(void)
{
	if (scenarioSourceAiGraphExecuteNoOp("0091", 2)) {
		return 0;
	}
	chraiNext(2);
	return 0;
}

s32 aiRandom(void)
{
	if (scenarioSourceAiGraphExecuteRandom(g_Vars.chrdata)) {
		return 0;
	}
	if (g_Vars.chrdata) {
		g_Vars.chrdata->random = (u8)rngRandom();
	}
	chraiNext(2);
	return 0;
}

/* A character compares the byte of its last aiRandom; a hovercar draws a fresh one. */
static s32 s_ifRandom(bool less)
{
	const u8 value = chraiByte(2);
	const u8 label = chraiByte(3);
	s32 (*gate)(struct chrdata *, struct chopperobj *, s32, s32) =
			less ? scenarioSourceAiGraphExecuteIfRandomLessThan : scenarioSourceAiGraphExecuteIfRandomGreaterThan;
	if (gate(g_Vars.chrdata, g_Vars.hovercar, value, label)) {
		return 0;
	}
	bool holds = false;
	if (g_Vars.chrdata) {
		holds = less ? g_Vars.chrdata->random < value : g_Vars.chrdata->random > value;
	} else if (g_Vars.hovercar) {
		const u8 drawn = (u8)rngRandom();
		holds = less ? drawn < value : drawn > value;
	}
	chraiBranch(holds, label, 4);
	return 0;
}

s32 aiIfRandomLessThan(void)
{
	return s_ifRandom(true);
}

s32 aiIfRandomGreaterThan(void)
{
	return s_ifRandom(false);
}

} // extern "C"
