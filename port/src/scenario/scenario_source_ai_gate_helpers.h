#ifndef QV_SCENARIO_SOURCE_AI_GATE_HELPERS_H
#define QV_SCENARIO_SOURCE_AI_GATE_HELPERS_H
/*
 * Small helpers several AI graph gate files share: the inline node check
 * with its sources, the player slot of a player character, the player
 * checks of a command aimed at a player, running work as another player,
 * the opening checks of the running-character families, the end of a
 * member list and the squad member check. Each keeps the texts
 * and rules its gates had.
 *
 * For the gates' C++ files only, after scenario_source_ai_internal.h.
 */
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "game/player.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"

namespace aigraph {

/* An inline node check: 0 inactive (legacy), 1 ready, -1 a reported failure (the gate consumes or branches false).
 * The sources are tested in the order given, each with its own reason. */
inline s32 inlineNode(const char *kind, const char *node_format, s32 node_count,
		std::initializer_list<std::pair<const char *, const char *>> sources)
{
	if (!s_ActiveScenarioGraphs.level_graph_active) {
		return 0;
	}
	if (node_count != 1) {
		s_aiGraphRuntimeFailuref(kind, 128, node_format, kind);
		return -1;
	}
	for (const auto &src : sources) {
		if (!s_aiGraphSourcePresent(src.first)) {
			s_aiGraphRuntimeFailure(kind, src.second);
			return -1;
		}
	}
	return 1;
}

/* The player slot whose prop is the character's, -1 for none; every slot is looked at, a gap before it too. */
inline s32 playerSlotOf(const chrdata *chr)
{
	if (!isPlayerProp(chr)) {
		return -1;
	}
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->prop == chr->prop) {
			return i;
		}
	}
	return -1;
}

/* The player number of the character's prop as the player manager counts it; -1 for a character that is no player. */
inline s32 playerNumOf(const chrdata *chr)
{
	return isPlayerProp(chr) ? playermgrGetPlayerNumByProp(chr->prop) : -1;
}

/* The player checks of a command aimed at chrnum: false when the reference was refused (already reported). A
 * character that is no player, or a player whose slot holds no player (reported), passes with *num -1; a player
 * passes with its number and *checked 1. */
inline bool playerTarget(const char *kind, chrdata *basechr, s32 chrnum, s32 *rows, s32 *target, s32 *num,
		s32 *checked)
{
	chrdata *playerChr = nullptr;
	*num = -1;
	*checked = 0;
	if (!s_aiGraphResolvePlayerChr(kind, basechr, chrnum, rows, target, &playerChr)) {
		return false;
	}
	if (!playerChr) {
		return true;
	}
	const s32 n = playerNumOf(playerChr);
	player *p = nullptr;
	if (!s_aiGraphRequireRuntimePlayerSlot(kind, n, &p)) {
		return false;
	}
	if (p) {
		*num = n;
		*checked = 1;
	}
	return true;
}

/* Runs work as player num and makes the previously current player current again; gives what work gives. */
template <typename F>
auto asPlayer(s32 num, F work)
{
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(num);
	if constexpr (std::is_void_v<decltype(work())>) {
		work();
		setCurrentPlayerNum(prev);
	} else {
		auto result = work();
		setCurrentPlayerNum(prev);
		return result;
	}
}

/* The character condition family's node check: 0 lets the legacy test run; a count other than one is reported and
 * the gate goes on. */
inline s32 conditionNode(const char *kind, s32 node_count)
{
	return aiListsNode(node_count, [&] { return s_aiGraphRequireCharacterConditionNode(kind, node_count); });
}

/* The running-character condition family's opening check: ok 0 hands the command to the legacy path. */
struct Actor {
	s32 ok = 0;
	s32 count = 0;
	s32 chrnum = -1;
	bool live = false; // a running character with a prop
};

/* s_aiGraphRequireCharacterConditionActor. Once the note is written (the count and number go into it alone) its
 * passing path is asked inline: the node, the character source and the running character's provenance; anything
 * else takes the full check, which reports. */
inline Actor conditionActor(const char *kind, s32 node_count, chrdata *chr, const s32 *logged)
{
	Actor a;
	a.live = chr && chr->prop;
	if (*logged) {
		const scenario_source_graph_state &s = s_ActiveScenarioGraphs;
		if (!s.level_graph_active) {
			return a;
		}
		if (node_count == 1 && s_aiGraphSourcePresent(s.ai_lists_path) && s_aiGraphRuntimeSetupCharacterSourceIsActive()
				&& (!a.live || chrPointerPasses(chr))) {
			a.ok = 1;
			return a;
		}
	}
	a.ok = s_aiGraphRequireCharacterConditionActor(kind, node_count, chr, &a.count, &a.chrnum);
	if (!a.live) {
		a.chrnum = -1;
	}
	return a;
}

/* The active-character family's check: 0 inactive (legacy), 1 go on, -1 a reported refusal. */
struct Active {
	s32 r = 0;
	s32 count = 0;
	s32 chrnum = -1;
	bool live = false; // the effects need a running character with a prop
};

/* s_aiGraphRequireActiveCharacterAction. Once the note (logged, when given) is written, the count and number it
 * alone shows are not needed, and a running character with a prop passes inline: with the graph active and its AI
 * lists present the state check passes any character (its last rule). Anything else takes the full check, which
 * reports. */
inline Active activeChr(const char *kind, s32 node_count, chrdata *chr, const s32 *logged = nullptr)
{
	Active a;
	a.live = chr && chr->prop;
	const scenario_source_graph_state &s = s_ActiveScenarioGraphs;
	if (!s.level_graph_active) {
		// No graph: the full check answers 0 with no count and no number, as these defaults do, and reports
		// nothing; every list command of a stage without one asks this.
		return a;
	}
	if (logged && *logged && a.live) {
		if (node_count == 1 && s_aiGraphSourcePresent(s.ai_lists_path)) {
			a.r = 1;
			return a;
		}
	}
	a.r = s_aiGraphRequireActiveCharacterAction(kind, node_count, chr, &a.count, &a.chrnum);
	return a;
}

/* The end of a team or squadron member list: the end of the table (entries long) the list lies in, else outside
 * entries past its start (a list of the caller's own); null for no list. */
inline const s16 *listEnd(const s16 *ids, const u8 *table, s32 entries, s32 outside)
{
	const s16 *base = (const s16 *)table;
	if (ids && base && ids >= base && ids < base + entries) {
		return base + entries;
	}
	return ids ? ids + outside : nullptr;
}

/* A squad member or team-mate passes the character check. The rules are asked cheapest first (a squad is mostly
 * setup characters); what fails them takes the full check, which reports. */
inline bool memberPasses(const char *kind, chrdata *member)
{
	if (member->prop && chrPointerPasses(member)) {
		return true;
	}
	return s_aiGraphRequireRuntimeCharacterPointer(kind, member, nullptr, nullptr) != 0;
}

} // namespace aigraph

#endif
