/*
 * The logic graph: event nodes start a chain, condition nodes gate it,
 * action nodes change the map or the game and pass the chain on. Named
 * on/off channels connect chains to each other and to zones.
 *
 * Firing: an event (or a channel change) follows the outputs of every
 * matching event node; following visits each wire leaving the node in slot
 * order, recursing through true conditions and executed actions. An action
 * runs at most once per frame (executed_this_frame, cleared by the core
 * tick). Maps are outside data, so hostile graphs stay bounded two ways:
 * only the outermost firing resets the depth counter (a nested channel
 * firing keeps counting, so the stack cannot grow with every action node),
 * and one outermost firing follows at most FORGE_LOGIC_FIRING_BUDGET node
 * visits, then logs once and drops the rest. Duplicate wires and cycles
 * stay allowed; the editor window reports cycles with forgeLogicDetectCycles.
 */
#include <string.h>

#include <algorithm>

#include "forge_internal.h"
#include "game/door.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "system.h"

static s32 s_recursion_guard;
static s32 s_fire_nesting;
static s32 s_visits;
static s32 s_budget_warned;
static s32 s_depth_warned;

static ForgeCoreTables &C()
{
	forgeCoreInit();
	return g_forgeCore;
}

/*
 * Actions change objects, channels and objectives but never nodes or wires,
 * so one outermost firing indexes the graph once: the live wires sorted by
 * source uid (slot order kept within one source), each with the slot of the
 * first live node its destination uid names (-1 for none).
 */
struct WireRef {
	u32 src;
	s16 wire;
	s16 dst_slot;
};
static WireRef s_wireIndex[FORGE_MAX_LOGIC_WIRES];
static s32 s_wireIndexCount;

static s32 s_firstSlotOf(u32 uid)
{
	if (uid == 0) {
		return -1;
	}
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES; i++) {
		if (g_forgeCore.nodes[i].in_use && g_forgeCore.nodes[i].uid == uid) {
			return i;
		}
	}
	return -1;
}

static void s_buildWireIndex(void)
{
	struct UidSlot {
		u32 uid;
		s32 slot;
	};
	UidSlot live[FORGE_MAX_LOGIC_NODES];
	s32 nlive = 0;
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES; i++) {
		if (g_forgeCore.nodes[i].in_use) {
			live[nlive++] = {g_forgeCore.nodes[i].uid, i};
		}
	}
	// Stable: of two nodes with one uid the first slot answers, as a scan would.
	std::stable_sort(live, live + nlive, [](const UidSlot &a, const UidSlot &b) { return a.uid < b.uid; });
	s_wireIndexCount = 0;
	for (s32 i = 0; i < FORGE_MAX_LOGIC_WIRES; i++) {
		const forge_logic_wire &w = g_forgeCore.wires[i];
		if (!w.in_use) {
			continue;
		}
		const UidSlot *it = std::lower_bound(live, live + nlive, w.dst_node_uid,
			[](const UidSlot &a, u32 uid) { return a.uid < uid; });
		s16 dst = (it != live + nlive && it->uid == w.dst_node_uid && w.dst_node_uid != 0) ? (s16)it->slot : (s16)-1;
		s_wireIndex[s_wireIndexCount++] = {w.src_node_uid, (s16)i, dst};
	}
	std::stable_sort(s_wireIndex, s_wireIndex + s_wireIndexCount,
		[](const WireRef &a, const WireRef &b) { return a.src < b.src; });
}

/* Starts the bounds of one outermost firing. */
static void s_firingBegin(void)
{
	if (s_fire_nesting++ == 0) {
		s_recursion_guard = 0;
		s_visits = 0;
		s_budget_warned = 0;
		s_depth_warned = 0;
		s_buildWireIndex();
	}
}

static void s_firingEnd(void)
{
	s_fire_nesting--;
}

extern "C" {

void forgeLogicClearAll(void)
{
	s_recursion_guard = s_fire_nesting = s_visits = s_budget_warned = s_depth_warned = 0;
}

// [SECTION] nodes and wires

s32 forgeLogicNodeCount(void)
{
	s32 n = 0;
	for (const forge_logic_node &nd : C().nodes) {
		n += nd.in_use ? 1 : 0;
	}
	return n;
}

forge_logic_node *forgeLogicNodeGet(s32 index)
{
	return index >= 0 && index < FORGE_MAX_LOGIC_NODES ? &C().nodes[index] : nullptr;
}

forge_logic_node *forgeLogicNodeFindByUid(u32 uid)
{
	if (uid == 0) {
		return nullptr;
	}
	for (forge_logic_node &nd : C().nodes) {
		if (nd.in_use && nd.uid == uid) {
			return &nd;
		}
	}
	return nullptr;
}

forge_logic_node *forgeLogicNodeAllocate(forge_logic_kind kind, forge_logic_op op)
{
	for (forge_logic_node &nd : C().nodes) {
		if (!nd.in_use) {
			memset(&nd, 0, sizeof(nd));
			nd.uid = forgeObjectNextUid();
			nd.in_use = 1;
			nd.kind = (u8)kind;
			nd.op = (u8)op;
			return &nd;
		}
	}
	sysLogPrintf(LOG_WARNING, "GRID: logic node pool full (max=%d)", FORGE_MAX_LOGIC_NODES);
	return nullptr;
}

void forgeLogicNodeRemove(u32 uid)
{
	forge_logic_node *nd = forgeLogicNodeFindByUid(uid);
	if (!nd) {
		return;
	}
	nd->in_use = 0;
	for (forge_logic_wire &w : g_forgeCore.wires) {
		if (w.in_use && (w.src_node_uid == uid || w.dst_node_uid == uid)) {
			w.in_use = 0;
		}
	}
}

s32 forgeLogicWireCount(void)
{
	s32 n = 0;
	for (const forge_logic_wire &w : C().wires) {
		n += w.in_use ? 1 : 0;
	}
	return n;
}

forge_logic_wire *forgeLogicWireGet(s32 index)
{
	return index >= 0 && index < FORGE_MAX_LOGIC_WIRES ? &C().wires[index] : nullptr;
}

s32 forgeLogicWireCreate(u32 src_uid, u32 dst_uid, u8 src_port, u8 dst_port)
{
	ForgeCoreTables &c = C();
	if (src_uid == 0 || dst_uid == 0 || src_uid == dst_uid || !forgeLogicNodeFindByUid(src_uid)
			|| !forgeLogicNodeFindByUid(dst_uid)) {
		return -1;
	}
	for (s32 i = 0; i < FORGE_MAX_LOGIC_WIRES; i++) {
		forge_logic_wire &w = c.wires[i];
		if (!w.in_use) {
			w.src_node_uid = src_uid;
			w.dst_node_uid = dst_uid;
			w.src_port = src_port;
			w.dst_port = dst_port;
			w.in_use = 1;
			return i;
		}
	}
	return -1;
}

void forgeLogicWireRemove(s32 index)
{
	if (index >= 0 && index < FORGE_MAX_LOGIC_WIRES) {
		C().wires[index].in_use = 0;
	}
}

// [SECTION] channels

s32 forgeChannelCount(void)
{
	s32 n = 0;
	for (const forge_channel &ch : C().channels) {
		n += ch.in_use ? 1 : 0;
	}
	return n;
}

forge_channel *forgeChannelGet(s32 index)
{
	return index >= 0 && index < FORGE_MAX_CHANNELS ? &C().channels[index] : nullptr;
}

forge_channel *forgeChannelFind(const char *name)
{
	if (!name) {
		return nullptr;
	}
	// A channel keeps 63 characters of its name: a longer name finds the channel it made, instead of making
	// another one every time it is set.
	const size_t n = strnlen(name, sizeof(((forge_channel *)nullptr)->name) - 1);
	for (forge_channel &ch : C().channels) {
		if (ch.in_use && strlen(ch.name) == n && memcmp(ch.name, name, n) == 0) {
			return &ch;
		}
	}
	return nullptr;
}

forge_channel *forgeChannelCreate(const char *name)
{
	if (!name) {
		return nullptr;
	}
	if (forge_channel *ch = forgeChannelFind(name)) {
		return ch;
	}
	for (forge_channel &ch : g_forgeCore.channels) {
		if (!ch.in_use) {
			memset(&ch, 0, sizeof(ch));
			forgeCopyStr(ch.name, name, sizeof(ch.name));
			ch.in_use = 1;
			return &ch;
		}
	}
	return nullptr;
}

void forgeChannelSet(const char *name, u8 state)
{
	forge_channel *ch = forgeChannelCreate(name);
	if (!ch) {
		return;
	}
	if (state != ch->state) {
		// A long name is kept shortened: fire with the stored one so its nodes match.
		char stored[sizeof(ch->name)];
		forgeCopyStr(stored, ch->name, sizeof(stored));
		sysLogPrintf(LOG_NOTE, "GRID.LOGIC: channel '%s' %s", FORGE_LT(stored), state ? "ON" : "OFF");
		forgeLogicFireChannelChange(name, state);
	}
	ch->state = state ? 1 : 0;
}

// [SECTION] firing

void forgeLogicFireEvent(forge_logic_op event_op, u32 related_uid)
{
	ForgeCoreTables &c = C();
	s_firingBegin();
	for (forge_logic_node &nd : c.nodes) {
		if (nd.in_use && nd.kind == FORGE_LOGIC_EVENT && nd.op == (u8)event_op
				&& (nd.target_uid_a == 0 || related_uid == 0 || related_uid == nd.target_uid_a)) {
			forgeLogicFollowOutputs(nd.uid);
		}
	}
	s_firingEnd();
}

void forgeLogicFireChannelChange(const char *name, u8 state)
{
	ForgeCoreTables &c = C();
	if (!name) {
		return;
	}
	s_firingBegin();
	for (forge_logic_node &nd : c.nodes) {
		if (!nd.in_use || nd.kind != FORGE_LOGIC_EVENT || nd.op != FORGE_OP_ON_CHANNEL
				|| strcmp(nd.param_text_a, name) != 0) {
			continue;
		}
		if ((nd.param_int_a == 1 && state != 0) || (nd.param_int_a == 2 && state == 0)
				|| (nd.param_int_a != 1 && nd.param_int_a != 2)) {
			forgeLogicFollowOutputs(nd.uid);
		}
	}
	s_firingEnd();
}

void forgeLogicFollowOutputs(u32 from_uid)
{
	ForgeCoreTables &c = C();
	// A call from outside any firing (the editor window) is an outermost one.
	s32 outer = s_fire_nesting == 0;
	if (outer) {
		s_firingBegin();
	}
	if (s_recursion_guard > FORGE_LOGIC_DEPTH_CAP) {
		if (!s_depth_warned) {
			s_depth_warned = 1;
			sysLogPrintf(LOG_WARNING, "GRID.LOGIC: recursion depth cap hit");
		}
	} else {
		s_recursion_guard++;
		const WireRef *it = std::lower_bound(s_wireIndex, s_wireIndex + s_wireIndexCount, from_uid,
			[](const WireRef &a, u32 uid) { return a.src < uid; });
		for (; it != s_wireIndex + s_wireIndexCount && it->src == from_uid; ++it) {
			if (it->dst_slot < 0) {
				continue;
			}
			forge_logic_node *dst = &c.nodes[it->dst_slot];
			if (s_visits >= FORGE_LOGIC_FIRING_BUDGET) {
				if (!s_budget_warned) {
					s_budget_warned = 1;
					sysLogPrintf(LOG_WARNING, "GRID.LOGIC: firing budget exhausted");
				}
				break;
			}
			s_visits++;
			if (dst->kind == FORGE_LOGIC_CONDITION) {
				if (forgeLogicEvalCondition(dst)) {
					forgeLogicFollowOutputs(dst->uid);
				}
			} else if (dst->kind == FORGE_LOGIC_ACTION) {
				forgeLogicExecuteAction(dst);
			}
		}
		s_recursion_guard--;
	}
	if (outer) {
		s_firingEnd();
	}
}

// [SECTION] conditions and actions

s32 forgeLogicEvalCondition(const forge_logic_node *node)
{
	if (!node) {
		return 0;
	}
	switch (node->op) {
	case FORGE_OP_CHANNEL_STATE: {
		const forge_channel *ch = forgeChannelFind(node->param_text_a);
		return ch && ch->state;
	}
	case FORGE_OP_RANDOM: {
		s32 p = node->param_int_a;
		if (p <= 0) {
			return 0;
		}
		if (p >= 100) {
			return 1;
		}
		return (forgeRand() % 100) < p;
	}
	case FORGE_OP_HAS_ITEM:
	case FORGE_OP_KILL_COUNT_GE:
	case FORGE_OP_ALL_ENEMIES_DEAD:
	case FORGE_OP_SWITCH_STATE:
	case FORGE_OP_TEAM_SCORE_GE:
	case FORGE_OP_PLAYER_COUNT:
	case FORGE_OP_TIMER_ELAPSED:
		return 1;
	default:
		return 0;
	}
}

void forgeLogicExecuteAction(forge_logic_node *node)
{
	if (!node || node->executed_this_frame) {
		return;
	}
	node->executed_this_frame = 1;
	forge_object *t = forgeObjectFindByUid(node->target_uid_a);
	s32 interact = t && t->category == FORGE_CAT_INTERACTABLE;
	switch (node->op) {
	case FORGE_OP_OPEN_DOOR:
		if (interact) {
			if (doorobj *door = forgeRuntimeFindDoorByUid(t->uid)) {
				doorsRequestMode(door, 1);
				sysLogPrintf(LOG_NOTE, "GRID.LOGIC: open door uid=%u '%s'", t->uid, FORGE_LT(t->label));
			} else {
				t->props.door.locked = 0;
				sysLogPrintf(LOG_NOTE, "GRID.LOGIC: open door uid=%u '%s' (no live doorobj, unlocked)", t->uid,
					FORGE_LT(t->label));
			}
		}
		break;
	case FORGE_OP_CLOSE_DOOR:
		if (interact) {
			if (doorobj *door = forgeRuntimeFindDoorByUid(t->uid)) {
				doorsRequestMode(door, 2);
				sysLogPrintf(LOG_NOTE, "GRID.LOGIC: close door uid=%u '%s'", t->uid, FORGE_LT(t->label));
			} else {
				sysLogPrintf(LOG_NOTE, "GRID.LOGIC: close door uid=%u (no live doorobj)", t->uid);
			}
		}
		break;
	case FORGE_OP_SPAWN_OBJECT:
		if (t) {
			forge_object src = *t;
			if (forge_object *o = forgeObjectAllocate((forge_category)src.category, src.catalog_id)) {
				u32 uid = o->uid;
				*o = src;
				o->uid = uid;
				o->in_use = 1;
			}
		}
		break;
	case FORGE_OP_SPAWN_AI:
		forgeRuntimeSpawnBotAt(node->target_uid_a);
		break;
	case FORGE_OP_DESTROY_OBJECT:
		if (t) {
			sysLogPrintf(LOG_NOTE, "GRID.LOGIC: destroy uid=%u '%s'", t->uid, FORGE_LT(t->catalog_id));
			forgeObjectRemove(t->uid);
		}
		break;
	case FORGE_OP_PLAY_SOUND:
		sysLogPrintf(LOG_NOTE, "GRID.LOGIC: play sound '%s' vol=%.2f", FORGE_LT(node->param_text_a), node->param_float_a);
		break;
	case FORGE_OP_SHOW_MESSAGE:
		sysLogPrintf(LOG_NOTE, "GRID.LOGIC: HUD message '%s' (recipient=%d dur=%.1f)", FORGE_LT(node->param_text_a),
			node->param_int_a, node->param_float_a);
		break;
	case FORGE_OP_SET_CHANNEL:
		forgeChannelSet(node->param_text_a, node->param_int_a != 0);
		break;
	case FORGE_OP_TELEPORT_PLAYER:
		if (t && g_Vars.currentplayer && g_Vars.currentplayer->prop) {
			prop *pp = g_Vars.currentplayer->prop;
			pp->pos.x = t->pos[0];
			pp->pos.y = t->pos[1];
			pp->pos.z = t->pos[2];
			sysLogPrintf(LOG_NOTE, "GRID.LOGIC: teleport player to uid=%u (%.0f,%.0f,%.0f)", t->uid, t->pos[0],
				t->pos[1], t->pos[2]);
		}
		break;
	case FORGE_OP_AWARD_SCORE:
		sysLogPrintf(LOG_NOTE, "GRID.LOGIC: award %d to team %d", node->param_int_a, node->param_int_b);
		break;
	case FORGE_OP_END_MISSION:
		sysLogPrintf(LOG_NOTE, "GRID.LOGIC: end mission success=%d msg='%s'", node->param_int_a, FORGE_LT(node->param_text_a));
		break;
	case FORGE_OP_LOCK_DOOR:
	case FORGE_OP_UNLOCK_DOOR:
		// The third property byte: a door's locked, an elevator's loop, a switch's team_lock.
		if (interact) {
			reinterpret_cast<u8 *>(&t->props)[2] = node->op == FORGE_OP_LOCK_DOOR ? 1 : 0;
		}
		break;
	case FORGE_OP_ENABLE_OBJECT:
	case FORGE_OP_DISABLE_OBJECT:
		if (t) {
			s32 on = node->op == FORGE_OP_ENABLE_OBJECT;
			t->enabled = on ? 1 : 0;
			if (prop *p = forgeRuntimeFindPropByUid(t->uid)) {
				if (on) {
					propEnable(p);
				} else {
					propDisable(p);
				}
			}
		}
		break;
	case FORGE_OP_SPAWN_WAVE:
		forgeGametypeTriggerWave(node->param_int_a);
		break;
	case FORGE_OP_TRIGGER_BOSS_PHASE:
		sysLogPrintf(LOG_NOTE, "GRID.LOGIC: trigger boss phase %d", node->param_int_a);
		break;
	case FORGE_OP_OBJECTIVE_COMPLETE:
		forgeObjectiveSetStatus(node->param_int_a, FORGE_OBJ_COMPLETE);
		break;
	case FORGE_OP_OBJECTIVE_FAIL:
		forgeObjectiveSetStatus(node->param_int_a, FORGE_OBJ_FAILED);
		break;
	case FORGE_OP_ACTIVATE_ELEVATOR:
	case FORGE_OP_CHANGE_ZONE:
	case FORGE_OP_SET_TIMER:
	case FORGE_OP_CAMERA_EVENT:
		sysLogPrintf(LOG_NOTE, "GRID.LOGIC: action op=%d (runtime placeholder)", node->op);
		break;
	default:
		break;
	}
	forgeLogicFollowOutputs(node->uid);
}

void forgeLogicResetPerFrameFlags(void)
{
	for (forge_logic_node &nd : C().nodes) {
		if (nd.in_use) {
			nd.executed_this_frame = 0;
		}
	}
}

// [SECTION] cycle check

static s32 s_dfsHasCycle(u32 uid, u8 *on_path, u8 *finished)
{
	s32 i = s_firstSlotOf(uid);
	if (i < 0) {
		return 0;
	}
	if (on_path[i]) {
		return 1;
	}
	if (finished[i]) {
		return 0;
	}
	on_path[i] = 1;
	for (const forge_logic_wire &w : g_forgeCore.wires) {
		if (w.in_use && w.src_node_uid == uid && s_dfsHasCycle(w.dst_node_uid, on_path, finished)) {
			on_path[i] = 0;
			finished[i] = 1;
			return 1;
		}
	}
	on_path[i] = 0;
	finished[i] = 1;
	return 0;
}

void forgeLogicDetectCycles(s32 *out_warn_count)
{
	ForgeCoreTables &c = C();
	u8 on_path[FORGE_MAX_LOGIC_NODES] = {0};
	u8 finished[FORGE_MAX_LOGIC_NODES] = {0};
	s32 count = 0;
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES; i++) {
		if (c.nodes[i].in_use && !finished[i] && s_dfsHasCycle(c.nodes[i].uid, on_path, finished)) {
			sysLogPrintf(LOG_WARNING, "GRID.LOGIC: cycle detected involving node uid=%u", c.nodes[i].uid);
			count++;
		}
	}
	if (out_warn_count) {
		*out_warn_count = count;
	}
}

void forgeLogicTick(void)
{
}

} // extern "C"
