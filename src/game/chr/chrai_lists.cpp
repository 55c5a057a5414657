/*
 * The lists the AI interpreter may run, each with its validated length.
 *
 * Lists come from stage packages, mods and the built-in table, so none is
 * trusted: before its first run each is walked from offset 0 by the command
 * lengths inside the bytes it came with (chraiCheckList). A list that passes
 * is registered under its address with its length; the interpreter looks
 * the length up by address and bounds every read by it. A list that fails
 * is replaced by the idle list (a label, a yield and a jump back), with one
 * warning naming its id, the failing offset and the reason.
 *
 * The built-in global lists (ids 0 to 45) are the project's own placeholder
 * behaviours, copied from nothing: list 0 prints a text and then idles, the
 * rest only idle. chraiInstallGlobalLists puts another table in their place.
 */
#include <string.h>

#include <algorithm>
#include <unordered_map>

#include "game/ailist_bytecode.h"
#include "game/chrai.h"
#include "lib/libsvc.h"
#include "system.h"

namespace {

struct Registration {
	u32 length;
	bool global;
};

std::unordered_map<const u8 *, Registration> &s_registry()
{
	static std::unordered_map<const u8 *, Registration> registry;
	return registry;
}

bool s_GlobalsChecked = false;

// Label 0, yield, go to the first label 0, end: yields every tick and never ends its run.
#define AI_IDLE_BYTES 0x00, 0x02, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x04
u8 s_IdleList[] = {AI_IDLE_BYTES};

// Placeholder global lists (the project's own, see the top of the file). Each has its own bytes so that a list's
// address names its id.
u8 s_GlobalList0[] = {0x00, 0xb5, 'i', 'd', 'l', 'e', 0x00, AI_IDLE_BYTES};
#define AI_IDLE_LIST(n) u8 s_GlobalList##n[] = {AI_IDLE_BYTES};
AI_IDLE_LIST(1) AI_IDLE_LIST(2) AI_IDLE_LIST(3) AI_IDLE_LIST(4) AI_IDLE_LIST(5) AI_IDLE_LIST(6) AI_IDLE_LIST(7)
AI_IDLE_LIST(8) AI_IDLE_LIST(9) AI_IDLE_LIST(10) AI_IDLE_LIST(11) AI_IDLE_LIST(12) AI_IDLE_LIST(13) AI_IDLE_LIST(14)
AI_IDLE_LIST(15) AI_IDLE_LIST(16) AI_IDLE_LIST(17) AI_IDLE_LIST(18) AI_IDLE_LIST(19) AI_IDLE_LIST(20) AI_IDLE_LIST(21)
AI_IDLE_LIST(22) AI_IDLE_LIST(23) AI_IDLE_LIST(24) AI_IDLE_LIST(25) AI_IDLE_LIST(26) AI_IDLE_LIST(27) AI_IDLE_LIST(28)
AI_IDLE_LIST(29) AI_IDLE_LIST(30) AI_IDLE_LIST(31) AI_IDLE_LIST(32) AI_IDLE_LIST(33) AI_IDLE_LIST(34) AI_IDLE_LIST(35)
AI_IDLE_LIST(36) AI_IDLE_LIST(37) AI_IDLE_LIST(38) AI_IDLE_LIST(39) AI_IDLE_LIST(40) AI_IDLE_LIST(41) AI_IDLE_LIST(42)
AI_IDLE_LIST(43) AI_IDLE_LIST(44) AI_IDLE_LIST(45)
#undef AI_IDLE_LIST

u8 *const s_BuiltinLists[AI_NUM_GLOBAL_LISTS] = {s_GlobalList0, s_GlobalList1, s_GlobalList2, s_GlobalList3,
	s_GlobalList4, s_GlobalList5, s_GlobalList6, s_GlobalList7, s_GlobalList8, s_GlobalList9, s_GlobalList10,
	s_GlobalList11, s_GlobalList12, s_GlobalList13, s_GlobalList14, s_GlobalList15, s_GlobalList16, s_GlobalList17,
	s_GlobalList18, s_GlobalList19, s_GlobalList20, s_GlobalList21, s_GlobalList22, s_GlobalList23, s_GlobalList24,
	s_GlobalList25, s_GlobalList26, s_GlobalList27, s_GlobalList28, s_GlobalList29, s_GlobalList30, s_GlobalList31,
	s_GlobalList32, s_GlobalList33, s_GlobalList34, s_GlobalList35, s_GlobalList36, s_GlobalList37, s_GlobalList38,
	s_GlobalList39, s_GlobalList40, s_GlobalList41, s_GlobalList42, s_GlobalList43, s_GlobalList44, s_GlobalList45};
const u32 s_BuiltinSizes[AI_NUM_GLOBAL_LISTS] = {sizeof(s_GlobalList0), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList),
	sizeof(s_IdleList), sizeof(s_IdleList), sizeof(s_IdleList)};
// The sizes the installed global rows were given (the built-in ones until a table is installed).
u32 s_GlobalSizes[AI_NUM_GLOBAL_LISTS + 1];
bool s_GlobalSizesSet = false;

u8 *s_register(u8 *list, u32 available, s32 id, bool global)
{
	if (!list) {
		return nullptr;
	}
	g_ChraiListsGeneration++;
	auto &registry = s_registry();
	if (list == s_IdleList) {
		return list;
	}
	u32 length = 0, bad = 0;
	const s32 reason = chraiCheckList(list, available, &length, &bad);
	if (reason != AILIST_OK) {
		sysLogPrintf(LOG_WARNING, "CHRAI: AI list %d refused at offset %u: %s -- it idles", id, bad,
				chraiCheckReason(reason));
		return s_IdleList;
	}
	registry[list] = {length, global};
	return list;
}

void s_forget(bool global)
{
	g_ChraiListsGeneration++;
	auto &registry = s_registry();
	for (auto it = registry.begin(); it != registry.end();) {
		it = it->second.global == global ? registry.erase(it) : std::next(it);
	}
}

} // namespace

extern "C" {

ailist g_GlobalAilists[AI_NUM_GLOBAL_LISTS + 1] = {{s_GlobalList0, 0}, {s_GlobalList1, 1}, {s_GlobalList2, 2},
	{s_GlobalList3, 3}, {s_GlobalList4, 4}, {s_GlobalList5, 5}, {s_GlobalList6, 6}, {s_GlobalList7, 7},
	{s_GlobalList8, 8}, {s_GlobalList9, 9}, {s_GlobalList10, 10}, {s_GlobalList11, 11}, {s_GlobalList12, 12},
	{s_GlobalList13, 13}, {s_GlobalList14, 14}, {s_GlobalList15, 15}, {s_GlobalList16, 16}, {s_GlobalList17, 17},
	{s_GlobalList18, 18}, {s_GlobalList19, 19}, {s_GlobalList20, 20}, {s_GlobalList21, 21}, {s_GlobalList22, 22},
	{s_GlobalList23, 23}, {s_GlobalList24, 24}, {s_GlobalList25, 25}, {s_GlobalList26, 26}, {s_GlobalList27, 27},
	{s_GlobalList28, 28}, {s_GlobalList29, 29}, {s_GlobalList30, 30}, {s_GlobalList31, 31}, {s_GlobalList32, 32},
	{s_GlobalList33, 33}, {s_GlobalList34, 34}, {s_GlobalList35, 35}, {s_GlobalList36, 36}, {s_GlobalList37, 37},
	{s_GlobalList38, 38}, {s_GlobalList39, 39}, {s_GlobalList40, 40}, {s_GlobalList41, 41}, {s_GlobalList42, 42},
	{s_GlobalList43, 43}, {s_GlobalList44, 44}, {s_GlobalList45, 45}, {nullptr, 0}};
s32 g_NumGlobalAilists = AI_NUM_GLOBAL_LISTS;
s32 g_NumLvAilists;
u32 g_ChraiListsGeneration;

u8 *chraiGetIdleList(void)
{
	return s_IdleList;
}

void chraiInitGlobalLists(void)
{
	if (s_GlobalsChecked) {
		return;
	}
	s_GlobalsChecked = true;
	if (!s_GlobalSizesSet) {
		memcpy(s_GlobalSizes, s_BuiltinSizes, sizeof(s_BuiltinSizes));
		s_GlobalSizesSet = true;
	}
	g_ChraiListsGeneration++;
	s_registry()[s_IdleList] = {sizeof(s_IdleList), true};
	for (s32 i = 0; i < AI_NUM_GLOBAL_LISTS && g_GlobalAilists[i].list; i++) {
		g_GlobalAilists[i].list = s_register(g_GlobalAilists[i].list, s_GlobalSizes[i], g_GlobalAilists[i].id, true);
	}
}

void chraiInstallGlobalLists(const ailist *rows, const u32 *sizes, s32 count)
{
	ailist builtin[AI_NUM_GLOBAL_LISTS];
	if (!rows || !sizes || count < 0) {
		for (s32 i = 0; i < AI_NUM_GLOBAL_LISTS; i++) {
			builtin[i] = {s_BuiltinLists[i], i};
		}
		rows = builtin;
		sizes = s_BuiltinSizes;
		count = AI_NUM_GLOBAL_LISTS;
	}
	count = std::max(0, std::min(count, (s32)AI_NUM_GLOBAL_LISTS));
	s_forget(true);
	s32 order[AI_NUM_GLOBAL_LISTS];
	for (s32 i = 0; i < count; i++) {
		order[i] = i;
	}
	std::sort(order, order + count, [rows](s32 a, s32 b) { return rows[a].id < rows[b].id; });
	for (s32 i = 0; i < count; i++) {
		g_GlobalAilists[i] = rows[order[i]];
		s_GlobalSizes[i] = sizes[order[i]];
	}
	g_GlobalAilists[count] = {nullptr, 0};
	g_NumGlobalAilists = count;
	s_GlobalSizesSet = true;
	s_GlobalsChecked = false;
	chraiInitGlobalLists();
}

u8 *chraiRegisterList(u8 *list, u32 available, s32 id)
{
	chraiInitGlobalLists();
	return s_register(list, available, id, false);
}

void chraiForgetStageLists(void)
{
	s_forget(false);
}

void chraiRegisterStageLists(ailist *rows, s32 count, const u8 *blockend)
{
	chraiInitGlobalLists();
	chraiForgetStageLists();
	for (s32 i = 0; rows && i < count; i++) {
		u8 *list = rows[i].list;
		if (!list) {
			continue;
		}
		const u32 available = list < blockend ? (u32)std::min<uintptr_t>((uintptr_t)(blockend - list), 0xffffffffu) : 0;
		rows[i].list = s_register(list, available, rows[i].id, false);
	}
}

u32 chraiGetValidatedLength(const u8 *list)
{
	if (!list) {
		return 0;
	}
	if (!s_GlobalsChecked) {
		chraiInitGlobalLists();
	}
	const auto &registry = s_registry();
	const auto it = registry.find(list);
	return it == registry.end() ? 0 : it->second.length;
}

s32 chraiGetListIdByList(const u8 *list, s32 *isglobal)
{
	if (isglobal) {
		*isglobal = 0;
	}
	if (!list) {
		return -1;
	}
	for (s32 i = 0; g_StageSetup.ailists && i < g_NumLvAilists && g_StageSetup.ailists[i].list; i++) {
		if (g_StageSetup.ailists[i].list == list) {
			return g_StageSetup.ailists[i].id;
		}
	}
	for (s32 i = 0; i < AI_NUM_GLOBAL_LISTS && g_GlobalAilists[i].list; i++) {
		if (g_GlobalAilists[i].list == list) {
			if (isglobal) {
				*isglobal = 1;
			}
			return g_GlobalAilists[i].id;
		}
	}
	return -1;
}

} // extern "C"
