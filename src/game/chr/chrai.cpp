/*
 * The AI list interpreter: runs one owner's list for a tick.
 *
 * An owner is a character or one of the four vehicle objects (truck, heli,
 * hovercar, chopper); it keeps its list and the offset of its next command
 * between ticks. A run copies them into g_Vars (chrdata, truck, heli,
 * hovercar, ailist, aioffset), lets a character's special lists pre-empt
 * (shot, shooting-at-me, dark room: at most one a tick), then calls the
 * handler of each command in turn until one returns nonzero (yield or end).
 * Only the yield command writes the position back into the owner.
 *
 * Lists come from outside, so the run is bounded: the list's validated
 * length (chrai_lists.cpp) bounds every command read, an unregistered list
 * runs nothing, an empty slot or an opcode above 480 is stepped over one
 * byte, and a run of AI_STEP_LIMIT commands without a yield stops as at
 * the end command. Each of these warns once per list (the step limit once
 * per list and offset).
 */
#include "game/chrai.h"

#include <string.h>

#include <set>
#include <utility>

#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/ailist.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "chrai_local.h"
#include "system.h"

namespace {

constexpr u32 CHRCFLAG_SHOTLIST = 0x00200000;
constexpr u32 CHRCFLAG_SHOOTINGATME = 0x08000000;
constexpr s32 STAGE_CRASHSITE = 0x1c;

// The length of the list now running, found again whenever the run switches list or the registrations change.
const u8 *s_RunList = nullptr;
u32 s_RunLen = 0;
u32 s_RunGeneration = 0;

// Label searches answered before, by list, start and label: a branch finds its target once rather than walking
// the list on every run. The bytes of a registered list never change (its checked length is kept the same way),
// so an answer holds until the registrations change, which empties the cache.
struct LabelHit {
	const u8 *list;
	u32 key; // start << 8 | label; a start lies below the list's length, so below 65,536
	u32 to;
};
constexpr u32 kLabelCacheBits = 9;
LabelHit s_LabelCache[1u << kLabelCacheBits];

u32 s_labelSlot(const u8 *list, u32 key)
{
	return (key * 0x9e3779b1u + (u32)((uintptr_t)list >> 4)) >> (32 - kLabelCacheBits);
}

// The command lengths, copied once so the hot loop reads them without a call.
u16 s_Lengths[AI_OPCODE_COUNT];
bool s_LengthsReady = false;

std::set<const u8 *> s_WarnedUnknown;
std::set<const u8 *> s_WarnedBadOpcode;
std::set<const u8 *> s_WarnedOutside;
std::set<std::pair<const u8 *, u32>> s_WarnedStepLimit;

s32 s_listId(const u8 *list)
{
	return chraiGetListIdByList(list, nullptr);
}

void s_warnOnce(std::set<const u8 *> &warned, const u8 *list, const char *what, u32 offset)
{
	if (warned.insert(list).second) {
		sysLogPrintf(LOG_WARNING, "CHRAI: AI list %d at offset %u: %s", s_listId(list), offset, what);
	}
}

bool s_isSnipingAnim(s32 animnum)
{
	return animnum == 617 || animnum == 618 || animnum == 619;
}

void s_switchRun(s32 listid)
{
	g_Vars.ailist = ailistFindById(listid);
	g_Vars.aioffset = 0;
}

/* At most one of the special lists takes over the run this tick, in the order shot, shooting at me, dark room. */
void s_preempt(chrdata *chr)
{
	if (chr->chrflags & CHRCFLAG_SHOTLIST) {
		const s32 animnum = chr->model ? modelGetAnimNum(chr->model) : -1;
		if (chr->aishotlist >= 0 && chr->cshield <= 0 && (chr->damage >= 0 || chr->gunprop)
				&& !s_isSnipingAnim(animnum)) {
			chr->chrflags &= ~CHRCFLAG_SHOTLIST;
			s_switchRun(chr->aishotlist);
		}
		return;
	}
	if (chr->chrflags & CHRCFLAG_SHOOTINGATME) {
		chr->chrflags &= ~CHRCFLAG_SHOOTINGATME;
		// The draw comes only once the conditions before it hold: peers and replays draw the same numbers.
		if (chr->aishootingatmelist >= 0 && ailistFindById(chr->aishootingatmelist) != chr->ailist
				&& (s32)(rngRandom() % 100) < chr->dodgerating && !(chr->flags2 & 0x00000400)
				&& !(chr->flags & 0x00010000) && (chr->actiontype < ACT_DIE || chr->actiontype > ACT_ATTACKROLL)) {
			s_switchRun(chr->aishootingatmelist);
			chr->dodgerating = 0;
		} else {
			u8 doubled = (u8)(chr->dodgerating * 2);
			chr->dodgerating = doubled > chr->maxdodgerating ? chr->maxdodgerating : doubled;
		}
		return;
	}
	if (chr->darkroomthing && !(chr->flags2 & 0x00000400) && ailistFindById(chr->aidarkroomlist) != chr->ailist
			&& g_Vars.stagenum != STAGE_CRASHSITE) {
		chr->darkroomthing = 0;
		if (chr->aidarkroomlist >= 0 && chr->actiontype != ACT_DIE && chr->actiontype != ACT_DEAD
				&& chr->actiontype != ACT_ARGH) {
			chrSetFlags(chr, 0x10000400, 1);
			chr->alertness = 0;
			s_switchRun(chr->aidarkroomlist);
		}
	}
}

void s_initTables()
{
	chraiInitCommands();
	for (u32 op = 0; op < AI_OPCODE_COUNT; op++) {
		s_Lengths[op] = (u16)chraiCommandLengthForOpcode((u16)op);
	}
	s_LengthsReady = true;
}

/* The length of the command at the offset inside a list of runlen bytes; 0 when it does not fit. */
u32 s_commandLengthIn(const u8 *list, u32 runlen, u32 offset, u16 opcode)
{
	if (opcode == AI_OPCODE_PRINT) {
		for (u32 pos = offset + 2; pos < runlen; pos++) {
			if (list[pos] == '\0') {
				return pos - offset + 1;
			}
		}
		return 0;
	}
	const u32 len = opcode < AI_OPCODE_COUNT ? s_Lengths[opcode] : 1;
	return len <= runlen - offset ? len : 0;
}

/* The same inside the running list. */
u32 s_commandLengthInRun(const u8 *list, u32 offset, u16 opcode)
{
	return s_commandLengthIn(list, s_RunLen, offset, opcode);
}

} // namespace

extern "C" {

u32 chraiRunLength(void)
{
	if (__builtin_expect(g_Vars.ailist != s_RunList || s_RunGeneration != g_ChraiListsGeneration, 0)) {
		if (s_RunGeneration != g_ChraiListsGeneration) {
			s_RunGeneration = g_ChraiListsGeneration;
			memset(s_LabelCache, 0, sizeof(s_LabelCache));
		}
		s_RunList = g_Vars.ailist;
		s_RunLen = chraiGetValidatedLength(s_RunList);
	}
	return s_RunLen;
}

namespace {

/* The label search when its answer is not kept yet (or the run's list or the registrations changed): walked,
 * then kept. */
__attribute__((noinline)) u32 s_goToLabelWalked(u32 aioffset, u8 label)
{
	const u8 *list = g_Vars.ailist;
	const u32 len = chraiRunLength();
	if (aioffset + 2 > len) {
		return 0;
	}
	const u32 key = aioffset << 8 | label;
	LabelHit &hit = s_LabelCache[s_labelSlot(list, key)];
	if (hit.list == list && hit.key == key) {
		return hit.to;
	}
	const u32 to = chraiFindLabelInRun(aioffset, label);
	hit = LabelHit{list, key, to};
	return to;
}

} // namespace

u32 chraiGoToLabelInRun(u32 aioffset, u8 label)
{
	// The kept answer, read without a call while the run's list and the registrations are those it was found in.
	const u8 *list = g_Vars.ailist;
	if (list == s_RunList && s_RunGeneration == g_ChraiListsGeneration) {
		if (aioffset + 2 > s_RunLen) {
			return 0;
		}
		const u32 key = aioffset << 8 | label;
		const LabelHit &hit = s_LabelCache[s_labelSlot(list, key)];
		if (hit.list == list && hit.key == key) {
			return hit.to;
		}
	}
	return s_goToLabelWalked(aioffset, label);
}

u32 chraiFindLabelInRun(u32 aioffset, u8 label)
{
	const u8 *list = g_Vars.ailist;
	const u32 len = chraiRunLength();
	if (!s_LengthsReady) {
		s_initTables();
	}
	while (aioffset + 2 <= len) {
		const u16 opcode = (u16)((list[aioffset] << 8) | list[aioffset + 1]);
		if (opcode == AI_OPCODE_LABEL && aioffset + 3 <= len && list[aioffset + 2] == label) {
			return aioffset;
		}
		if (opcode == AI_OPCODE_END) {
			return 0;
		}
		const u32 step = s_commandLengthInRun(list, aioffset, opcode);
		if (!step) {
			return 0;
		}
		aioffset += step;
	}
	return 0;
}

void chraiExecute(void *entity, s32 proptype)
{
	if (!s_LengthsReady) {
		s_initTables();
	}
	g_Vars.chrdata = nullptr;
	g_Vars.truck = nullptr;
	g_Vars.heli = nullptr;
	g_Vars.hovercar = nullptr;
	g_Vars.ailist = nullptr;
	g_Vars.aioffset = 0;
	if (!entity) {
		return;
	}

	if (proptype == PROPTYPE_CHR) {
		chrdata *chr = (chrdata *)entity;
		g_Vars.chrdata = chr;
		g_Vars.ailist = chr->ailist;
		g_Vars.aioffset = chr->aioffset;
	} else if (proptype == PROPTYPE_OBJ) {
		defaultobj *obj = (defaultobj *)entity;
		switch (obj->type) {
		case OBJTYPE_TRUCK:
			g_Vars.truck = (truckobj *)obj;
			g_Vars.ailist = g_Vars.truck->ailist;
			g_Vars.aioffset = g_Vars.truck->aioffset;
			break;
		case OBJTYPE_HELI:
			g_Vars.heli = (heliobj *)obj;
			g_Vars.ailist = g_Vars.heli->ailist;
			g_Vars.aioffset = g_Vars.heli->aioffset;
			break;
		case OBJTYPE_HOVERCAR:
		case OBJTYPE_CHOPPER:
			g_Vars.hovercar = (chopperobj *)obj;
			g_Vars.ailist = g_Vars.hovercar->ailist;
			g_Vars.aioffset = g_Vars.hovercar->aioffset;
			break;
		default:
			return;
		}
	}
	if (!g_Vars.ailist) {
		return;
	}

	if (g_Vars.chrdata) {
		chrAddTargetToBdlist(g_Vars.chrdata);
		s_preempt(g_Vars.chrdata);
	}

	u32 steps = 0;
	const u8 *list = nullptr;
	u32 len = 0, generation = 0;
	while (g_Vars.ailist) {
		// The running list's length, found again only once a command switched list or changed the registrations.
		if (__builtin_expect(g_Vars.ailist != list || g_ChraiListsGeneration != generation, 0)) {
			list = g_Vars.ailist;
			len = chraiRunLength();
			generation = g_ChraiListsGeneration;
		}
		const u32 offset = g_Vars.aioffset;
		if (!len) {
			s_warnOnce(s_WarnedUnknown, list, "list not registered -- not run", offset);
			return;
		}
		if (offset + 2 > len) {
			s_warnOnce(s_WarnedOutside, list, "offset outside the list -- run stopped", offset);
			return;
		}
		if (++steps > AI_STEP_LIMIT) {
			if (s_WarnedStepLimit.insert({list, offset}).second) {
				sysLogPrintf(LOG_WARNING, "CHRAI: AI list %d at offset %u: %d commands without a yield -- run stopped",
						s_listId(list), offset, AI_STEP_LIMIT);
			}
			return;
		}
		const u16 opcode = (u16)((list[offset] << 8) | list[offset + 1]);
		const aicommand handler = opcode < AI_OPCODE_COUNT ? g_CommandPointers[opcode] : nullptr;
		if (!handler) {
			// The resynchronisation: step one byte and read on.
			s_warnOnce(s_WarnedBadOpcode, list, "no command of that opcode -- stepped over one byte", offset);
			g_Vars.aioffset = offset + 1;
			continue;
		}
		if (!s_commandLengthIn(list, len, offset, opcode)) {
			s_warnOnce(s_WarnedOutside, list, "command runs past the list -- run stopped", offset);
			return;
		}
		if (handler()) {
			return;
		}
	}
}

} // extern "C"
