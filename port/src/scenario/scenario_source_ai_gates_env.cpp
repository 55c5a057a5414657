/*
 * AI graph gates of doors, lifts and the stage's environment: door modes,
 * states and locks, lift stops and lift use, rain, snow, the alternative
 * sky, the wind, room flags, the environment switch, the cutscene
 * characters and the two target-distance conditions.
 *
 * The door, lift and distance conditions take their branch themselves;
 * every other gate here is an effect the handler consumes whatever the gate
 * answers (0 lets it run its own effect first). Doors, lifts, weather and
 * sky go through their family checks, which report and let the gate go on;
 * the room, cutscene and distance gates check their node inline and skip
 * the command on a refusal. A refused tag type, lift number or lift stop
 * changes nothing. Room writes stay inside the room table: room 0, a
 * negative room or one at or beyond the room count changes nothing.
 *
 * Index: [SECTION] the cutscene characters' walk, doors, lifts, weather and
 * sky, rooms and environment, cutscene characters, target distance.
 */
#include "scenario_source_ai.h"

#include <bitset>
#include <vector>

#include "game/bg.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/env.h"
#include "game/prop.h"
#include "game/roomlight.h"
#include "game/sky.h"
#include "game/weather.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"

/* The door calls, weak as in the characters' library (programs without the props library have no doors), and the
 * sound and music calls of the environment switch, weak since the audio library sits above this one. */
extern "C" {
s32 doorCallLift(struct prop *doorprop, s32 allowclose) __attribute__((weak));
void doorsRequestMode(struct doorobj *door, s32 newmode) __attribute__((weak));
void liftGoToStop(liftobj *lift, s32 stop) __attribute__((weak));
void liftActivate(struct prop *prop, u8 liftnum) __attribute__((weak));
s32 chrIsUsingLift(struct chrdata *chr) __attribute__((weak));
void sndPlayNosedive(s32 seconds) __attribute__((weak));
void sndStopNosedive(void) __attribute__((weak));
void sndPlayUfo(s32 seconds) __attribute__((weak));
void sndStopUfo(void) __attribute__((weak));
void musicTickEvents(void) __attribute__((weak));
}

namespace {

constexpr size_t CUT = 128;
constexpr u16 ROOM_AMBIENT = 0x4000;
constexpr u16 ROOM_8000 = 0x8000;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The inline node check of the room families: 0 inactive (legacy), 1 ready, 2 a reported failure (the command is
 * skipped). */
s32 s_inlineNode(const char *kind, s32 node_count)
{
	if (!S().level_graph_active) {
		return 0;
	}
	if (node_count != 1) {
		s_aiGraphRuntimeFailuref(kind, CUT, "missing scenario.ai.action.%s node", kind);
		return 2;
	}
	if (!s_aiGraphSourcePresent(S().ai_lists_path)) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json source");
		return 2;
	}
	return 1;
}

/* The room of a room command when the table holds it; null otherwise. room_rows is 0 when the table check
 * failed (reported). */
room *s_roomIn(const char *kind, s32 roomnum, s32 *room_rows)
{
	s32 available = 0;
	s_aiGraphResolveRuntimeSceneRoom(kind, roomnum, room_rows, &available);
	return *room_rows > 0 && available ? &g_Rooms[roomnum] : nullptr;
}

/* The tagged door when the tag check of type 1 passes, the rows in *rows; refused (reported) otherwise. */
bool s_doorTag(const char *kind, s32 tag_id, s32 *rows)
{
	return s_aiGraphRequireRuntimeObjectTagType(kind, tag_id, OBJTYPE_DOOR, rows) != 0;
}

/* The tagged door object, live when it has a prop of the door type. */
doorobj *s_liveDoor(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	return obj && obj->type == OBJTYPE_DOOR && obj->prop && obj->prop->type == PROPTYPE_DOOR ? (doorobj *)obj
																							 : nullptr;
}

/* The tagged lift object, live when it has a prop. */
liftobj *s_liveLift(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	return obj && obj->type == OBJTYPE_LIFT && obj->prop ? (liftobj *)obj : nullptr;
}

/* Standing: bit 28 of its flags, or a distance of exactly 0 (NaN counts as moving). */
bool s_liftStanding(const liftobj *lift)
{
	return (lift->base.flags & 0x10000000u) || lift->dist == 0.0f;
}

/* The lift gates' checks after the node: the tag of type 48, then for a live lift its stop pads (motion: the stop,
 * levelcur and levelaim; else levelcur's), otherwise the pad table. false when one refused (reported). */
struct LiftCheck {
	liftobj *lift = nullptr;
	s32 rows = 0, pad = -1, padRows = 0;
};

bool s_liftChecks(const char *kind, s32 tag_id, s32 stop, bool motion, LiftCheck *c)
{
	if (!s_aiGraphRequireRuntimeObjectTagType(kind, tag_id, OBJTYPE_LIFT, &c->rows)) {
		return false;
	}
	c->lift = s_liveLift(tag_id);
	if (!c->lift) {
		return s_aiGraphRequireRuntimePadTable(kind, &c->padRows) != 0 && c->padRows > 0;
	}
	return motion ? s_aiGraphRequireLiftMotionPads(kind, c->lift, stop, &c->pad, &c->padRows) != 0
				  : s_aiGraphRequireLiftStopPad(kind, c->lift, c->lift->levelcur, &c->pad, &c->padRows) != 0;
}

#define LIFT_BACKEND "source=%s objects=%s pads=%s backend=graph.ai.action.lift+objects.json+pads.json"

#define DOOR_BACKEND "source=%s objects=%s backend=graph.ai.action.door+objects.json"

void s_setBit(room *r, u16 bit, s32 on)
{
	r->flags = (u16)((r->flags & ~bit) | (on ? bit : 0));
}

// [SECTION] the cutscene characters' walk

constexpr u32 HIDDEN_FOR_CUTSCENE = 0x400, KEEP_IN_CUTSCENE = 0x800000;

/* What one walk over the slots did: the characters it changed, each with the one bit its change did not know in
 * the pointer's low bit (show clears a set hidden2 bit and an unknown 0x400, hide sets a clear 0x400 and an unknown
 * hidden2 bit), and those the passing rules left for the full check, in the order the walk met them. */
static_assert(alignof(chrdata) >= 2, "the changed characters keep a bit in the pointer's low bit");

struct CutsceneWalk {
	uintptr_t *changed;
	chrdata **left;
	s32 count = 0;
	s32 leftCount = 0;
};

/* One walk, up or down the slots, for show or hide: a selected character that passes the character check's
 * passing rules (aigraph::chrPointerPasses, with the row count and the source numbers asked once by the caller:
 * sourceBytes is all zero when the rows are not positive) is changed as the walk meets it. The rules read neither
 * field the change writes. */
template <bool Show, bool Up>
__attribute__((noinline)) void s_cutsceneWalk(CutsceneWalk &w, chrdata *table, s32 slots, const u8 *sourceBytes)
{
	uintptr_t *out = w.changed;
	if (slots <= 0) {
		w.count = 0;
		return;
	}
	const ptrdiff_t step = Up ? 1 : -1;
	chrdata *chr = Up ? table : table + slots - 1;
	chrdata *const end = Up ? table + slots : table - 1;
	for (; chr != end; chr += step) {
		const s16 chrnum = chr->chrnum;
		prop *p = chr->prop;
		if (chrnum < 0 || !p) {
			continue;
		}
		const u32 flags = chr->chrflags;
		const u16 hidden = chr->hidden2;
		if (Show ? !(hidden & 1) : (flags & (HIDDEN_FOR_CUTSCENE | KEEP_IN_CUTSCENE)) != 0) {
			continue;
		}
		const u8 type = p->type;
		if (__builtin_expect(type == PROPTYPE_CHR ? !sourceBytes[chrnum] : type != PROPTYPE_PLAYER, 0)
				&& !s_aiGraphRuntimeChrIsSourceSpawned(chr)) {
			w.left[w.leftCount++] = chr;
			continue;
		}
		if (Show) {
			*out++ = (uintptr_t)chr | ((flags & HIDDEN_FOR_CUTSCENE) ? 1 : 0);
			chr->hidden2 = (u16)(hidden & ~1);
			chr->chrflags = flags & ~HIDDEN_FOR_CUTSCENE;
		} else {
			*out++ = (uintptr_t)chr | (hidden & 1);
			chr->hidden2 = (u16)(hidden | 1);
			chr->chrflags = flags | HIDDEN_FOR_CUTSCENE;
		}
	}
	w.count = (s32)(out - w.changed);
}

chrdata *s_changedChr(uintptr_t entry)
{
	return (chrdata *)(entry & ~(uintptr_t)1);
}

/* Puts back what a walk changed. */
void s_cutsceneUndo(const CutsceneWalk &w, bool show)
{
	for (s32 k = 0; k < w.count; k++) {
		chrdata *chr = s_changedChr(w.changed[k]);
		const u32 kept = (u32)(w.changed[k] & 1);
		if (show) {
			chr->hidden2 |= 1;
			chr->chrflags |= kept ? HIDDEN_FOR_CUTSCENE : 0;
		} else {
			chr->hidden2 = (u16)((chr->hidden2 & ~1) | kept);
			chr->chrflags &= ~HIDDEN_FOR_CUTSCENE;
		}
	}
}

/* The change itself, on a character selected and checked. */
void s_cutsceneApply(chrdata *chr, bool show)
{
	if (show) {
		chr->hidden2 &= ~1;
		chr->chrflags &= ~HIDDEN_FOR_CUTSCENE;
	} else {
		chr->hidden2 |= 1;
		chr->chrflags |= HIDDEN_FOR_CUTSCENE;
	}
}

} // namespace

extern "C" {

// [SECTION] doors

s32 scenarioSourceAiGraphExecuteOpenDoor(s32 tag_id)
{
	const char *kind = "open_door";
	if (!s_aiGraphRequireDoorNode(kind, S().level_ai_open_door_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_doorTag(kind, tag_id, &rows)) {
		return 1;
	}
	doorobj *door = s_liveDoor(tag_id);
	if (door && !(doorCallLift && doorCallLift(door->base.prop, 0)) && doorsRequestMode) {
		doorsRequestMode(door, 1);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_open_door_logged,
			"SCENARIO.GRAPH: AI action open_door tag=%d object_rows=%d applied=%d " DOOR_BACKEND, tag_id, rows,
			door ? 1 : 0, S().ai_lists_path, S().objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteCloseDoor(s32 tag_id)
{
	const char *kind = "close_door";
	if (!s_aiGraphRequireDoorNode(kind, S().level_ai_close_door_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_doorTag(kind, tag_id, &rows)) {
		return 1;
	}
	doorobj *door = s_liveDoor(tag_id);
	if (door && doorsRequestMode) {
		doorsRequestMode(door, 2);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_close_door_logged,
			"SCENARIO.GRAPH: AI action close_door tag=%d object_rows=%d applied=%d " DOOR_BACKEND, tag_id, rows,
			door ? 1 : 0, S().ai_lists_path, S().objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfDoorState(s32 tag_id, u32 states, s32 label)
{
	const char *kind = "if_door_state";
	if (!s_aiGraphRequireDoorNode(kind, S().level_ai_if_door_state_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_doorTag(kind, tag_id, &rows)) {
		s_aiGraphApplyBranch(0, label, 5);
		return 1;
	}
	defaultobj *obj = objFindByTagId(tag_id);
	u32 state = 0;
	if (obj && obj->type == OBJTYPE_DOOR && obj->prop) {
		const doorobj *door = (const doorobj *)obj;
		switch (door->mode) {
		case 0: state = door->frac <= 0.0f ? 0x01 : 0x02; break;
		case 1:
		case 3: state = 0x08; break;
		case 2: state = 0x04; break;
		default: break;
		}
	}
	const s32 result = (state & states) != 0;
	s_aiGraphApplyBranch(result, label, 5);
	QV_AI_NOTE_ONCE(&S().ai_action_if_door_state_logged,
			"SCENARIO.GRAPH: AI action if_door_state tag=%d object_rows=%d states=0x%02x result=%d " DOOR_BACKEND,
			tag_id, rows, states, result, S().ai_lists_path, S().objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfObjectIsDoor(s32 tag_id, s32 label)
{
	const char *kind = "if_object_is_door";
	if (!s_aiGraphRequireDoorNode(kind, S().level_ai_if_object_is_door_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &rows)) {
		s_aiGraphApplyBranch(0, label, 4);
		return 1;
	}
	defaultobj *obj = objFindByTagId(tag_id);
	const s32 result = obj && obj->prop && obj->type == OBJTYPE_DOOR && (obj->hidden & 0x200);
	s_aiGraphApplyBranch(result, label, 4);
	QV_AI_NOTE_ONCE(&S().ai_action_if_object_is_door_logged,
			"SCENARIO.GRAPH: AI action if_object_is_door tag=%d object_rows=%d result=%d " DOOR_BACKEND, tag_id, rows,
			result, S().ai_lists_path, S().objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteLockDoor(s32 tag_id, u32 bits)
{
	const char *kind = "lock_door";
	if (!s_aiGraphRequireDoorNode(kind, S().level_ai_lock_door_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_doorTag(kind, tag_id, &rows)) {
		return 1;
	}
	doorobj *door = s_liveDoor(tag_id);
	if (door) {
		door->keyflags |= bits & 0xffu;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_lock_door_logged,
			"SCENARIO.GRAPH: AI action lock_door tag=%d object_rows=%d bits=0x%02x applied=%d " DOOR_BACKEND, tag_id,
			rows, bits & 0xffu, door ? 1 : 0, S().ai_lists_path, S().objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteUnlockDoor(s32 tag_id, u32 bits)
{
	const char *kind = "unlock_door";
	if (!s_aiGraphRequireDoorNode(kind, S().level_ai_unlock_door_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_doorTag(kind, tag_id, &rows)) {
		return 1;
	}
	doorobj *door = s_liveDoor(tag_id);
	if (door) {
		door->keyflags &= ~(bits & 0xffu);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_unlock_door_logged,
			"SCENARIO.GRAPH: AI action unlock_door tag=%d object_rows=%d bits=0x%02x applied=%d " DOOR_BACKEND, tag_id,
			rows, bits & 0xffu, door ? 1 : 0, S().ai_lists_path, S().objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfDoorLocked(s32 tag_id, u32 bits, s32 label)
{
	const char *kind = "if_door_locked";
	if (!s_aiGraphRequireDoorNode(kind, S().level_ai_if_door_locked_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_doorTag(kind, tag_id, &rows)) {
		s_aiGraphApplyBranch(0, label, 5);
		return 1;
	}
	const doorobj *door = s_liveDoor(tag_id);
	const s32 result = door && (door->keyflags & bits) == bits;
	s_aiGraphApplyBranch(result, label, 5);
	QV_AI_NOTE_ONCE(&S().ai_action_if_door_locked_logged,
			"SCENARIO.GRAPH: AI action if_door_locked tag=%d object_rows=%d bits=0x%02x result=%d " DOOR_BACKEND,
			tag_id, rows, bits, result, S().ai_lists_path, S().objects_path);
	return 1;
}

// [SECTION] lifts

s32 scenarioSourceAiGraphExecuteIfLiftStationary(s32 tag_id, s32 label)
{
	const char *kind = "if_lift_stationary";
	if (!s_aiGraphRequireLiftNode(kind, S().level_ai_if_lift_stationary_node_count)) {
		return 0;
	}
	LiftCheck c;
	if (!s_liftChecks(kind, tag_id, 0, false, &c)) {
		s_aiGraphApplyBranch(0, label, 4);
		return 1;
	}
	const s32 result = c.lift && s_liftStanding(c.lift);
	s_aiGraphApplyBranch(result, label, 4);
	QV_AI_NOTE_ONCE(&S().ai_action_if_lift_stationary_logged,
			"SCENARIO.GRAPH: AI action if_lift_stationary tag=%d object_rows=%d pad=%d found=%d pad_rows=%d result=%d "
			LIFT_BACKEND,
			tag_id, c.rows, c.pad, c.lift ? 1 : 0, c.padRows, result, S().ai_lists_path, S().objects_path,
			S().pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteLiftGoToStop(s32 tag_id, s32 stopnum)
{
	const char *kind = "lift_go_to_stop";
	if (!s_aiGraphRequireLiftNode(kind, S().level_ai_lift_go_to_stop_node_count)) {
		return 0;
	}
	LiftCheck c;
	if (!s_liftChecks(kind, tag_id, stopnum, true, &c)) {
		return 1; // a refused stop moves nothing
	}
	if (c.lift && liftGoToStop) {
		liftGoToStop(c.lift, stopnum);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_lift_go_to_stop_logged,
			"SCENARIO.GRAPH: AI action lift_go_to_stop tag=%d object_rows=%d stop=%d pad=%d found=%d pad_rows=%d "
			"applied=%d " LIFT_BACKEND,
			tag_id, c.rows, stopnum, c.pad, c.lift ? 1 : 0, c.padRows, c.lift ? 1 : 0, S().ai_lists_path,
			S().objects_path, S().pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfLiftAtStop(s32 tag_id, s32 stopnum, s32 label)
{
	const char *kind = "if_lift_at_stop";
	if (!s_aiGraphRequireLiftNode(kind, S().level_ai_if_lift_at_stop_node_count)) {
		return 0;
	}
	LiftCheck c;
	if (!s_liftChecks(kind, tag_id, stopnum, true, &c)) {
		s_aiGraphApplyBranch(0, label, 5);
		return 1;
	}
	const s32 result = c.lift && c.lift->levelcur == stopnum && c.lift->dist == 0.0f;
	s_aiGraphApplyBranch(result, label, 5);
	QV_AI_NOTE_ONCE(&S().ai_action_if_lift_at_stop_logged,
			"SCENARIO.GRAPH: AI action if_lift_at_stop tag=%d object_rows=%d stop=%d pad=%d found=%d pad_rows=%d "
			"result=%d " LIFT_BACKEND,
			tag_id, c.rows, stopnum, c.pad, c.lift ? 1 : 0, c.padRows, result, S().ai_lists_path, S().objects_path,
			S().pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteActivateLift(s32 liftnum, s32 tag_id)
{
	const char *kind = "activate_lift";
	if (!s_aiGraphRequireLiftNode(kind, S().level_ai_activate_lift_node_count)) {
		return 0;
	}
	s32 pad = -1, padRows = 0, rows = 0;
	if (!s_aiGraphRequireRuntimeLiftNumber(kind, liftnum, &pad, &padRows)
			|| !s_aiGraphRequireRuntimeObjectTagType(kind, tag_id, OBJTYPE_LIFT, &rows)) {
		return 1; // a lift number no pad carries, or a tag of another type, changes nothing
	}
	defaultobj *obj = objFindByTagId(tag_id);
	const s32 applied = obj && obj->prop ? 1 : 0;
	if (applied && liftActivate) {
		liftActivate(obj->prop, (u8)liftnum);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_activate_lift_logged,
			"SCENARIO.GRAPH: AI action activate_lift liftnum=%d pad=%d found=1 pad_rows=%d tag=%d object_rows=%d "
			"applied=%d " LIFT_BACKEND,
			liftnum, pad, padRows, tag_id, rows, applied, S().ai_lists_path, S().objects_path, S().pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfUsingLift(chrdata *chr, s32 label)
{
	const char *kind = "if_using_lift";
	if (!s_aiGraphRequireLiftNode(kind, S().level_ai_if_using_lift_node_count)) {
		return 0;
	}
	s32 padRows = 0, count = 0, chrnum = -1;
	if (!s_aiGraphRequireRuntimePadTable(kind, &padRows) || padRows <= 0
			|| !s_aiGraphRequireOptionalLiveRuntimeCharacterPointer(kind, chr, &count, &chrnum)) {
		s_aiGraphApplyBranch(0, label, 3);
		return 1;
	}
	const s32 result = chr && chr->prop && chrIsUsingLift && chrIsUsingLift(chr);
	s_aiGraphApplyBranch(result, label, 3);
	QV_AI_NOTE_ONCE(&S().ai_action_if_using_lift_logged,
			"SCENARIO.GRAPH: AI action if_using_lift pad_rows=%d chr_rows=%d source_chr=%d result=%d " LIFT_BACKEND,
			padRows, count, chrnum, result, S().ai_lists_path, S().objects_path, S().pads_path);
	return 1;
}

// [SECTION] weather and sky

s32 scenarioSourceAiGraphExecuteConfigureRain(u32 intensity)
{
	if (!s_aiGraphRequireWeatherNode("configure_rain", S().level_ai_configure_rain_node_count)) {
		return 0;
	}
	weatherConfigureRain(intensity);
	QV_AI_NOTE_ONCE(&S().ai_action_configure_rain_logged,
			"SCENARIO.GRAPH: AI action configure_rain intensity=%u source=%s scenario=%s "
			"backend=graph.ai.action.weather+ai/ailists.json+scenario.ini",
			intensity, S().ai_lists_path, S().level_global_settings_scenario);
	return 1;
}

s32 scenarioSourceAiGraphExecuteConfigureSnow(u32 intensity)
{
	if (!s_aiGraphRequireWeatherNode("configure_snow", S().level_ai_configure_snow_node_count)) {
		return 0;
	}
	weatherConfigureSnow(intensity);
	QV_AI_NOTE_ONCE(&S().ai_action_configure_snow_logged,
			"SCENARIO.GRAPH: AI action configure_snow intensity=%u source=%s scenario=%s "
			"backend=graph.ai.action.weather+ai/ailists.json+scenario.ini",
			intensity, S().ai_lists_path, S().level_global_settings_scenario);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSwitchToAltSky(void)
{
	if (!s_aiGraphRequireSkyNode("switch_to_alt_sky", S().level_ai_switch_to_alt_sky_node_count)) {
		return 0;
	}
	envApplyTransitionFrac(1.0f);
	QV_AI_NOTE_ONCE(&S().ai_action_switch_to_alt_sky_logged,
			"SCENARIO.GRAPH: AI action switch_to_alt_sky source=%s backend=graph.ai.action.sky+ai/ailists.json",
			S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetWindSpeed(s32 speed)
{
	if (!s_aiGraphRequireSkyNode("set_wind_speed", S().level_ai_set_wind_speed_node_count)) {
		return 0;
	}
	g_SkyWindSpeed = speed * 0.1f;
	QV_AI_NOTE_ONCE(&S().ai_action_set_wind_speed_logged,
			"SCENARIO.GRAPH: AI action set_wind_speed speed=%d value=%.3f source=%s "
			"backend=graph.ai.action.sky+ai/ailists.json",
			speed, (double)g_SkyWindSpeed, S().ai_lists_path);
	return 1;
}

// [SECTION] rooms and environment

s32 scenarioSourceAiGraphExecuteSetRoomFlag(s32 roomnum, s32 flag)
{
	const char *kind = "set_room_flag";
	const s32 b = s_inlineNode(kind, S().level_ai_set_room_flag_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	s32 rows = 0;
	room *r = s_roomIn(kind, roomnum, &rows);
	if (rows <= 0) {
		return 1;
	}
	if (r) {
		r->flags |= (u16)flag;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_room_flag_logged,
			"SCENARIO.GRAPH: AI action set_room_flag room=%d room_rows=%d flag=0x%04x source=%s scene=scene.glb "
			"backend=graph.ai.action.room_flags+ai/ailists.json+scene.glb",
			roomnum, rows, (u32)flag & 0xffffu, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteConfigureEnvironment(s32 roomnum, s32 command, s32 value)
{
	const char *kind = "configure_environment";
	const s32 b = s_inlineNode(kind, S().level_ai_configure_environment_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	s32 rows = 0;
	room *r = nullptr;
	const bool roomCommand = (command >= 5 && command <= 8) || command == 12;
	if (roomCommand) {
		r = s_roomIn(kind, roomnum, &rows);
		if (rows <= 0) {
			return 1;
		}
	} else if (command == 9) {
		s_aiGraphRequireRuntimeSceneRooms(kind, &rows);
		if (rows <= 0) {
			return 1;
		}
	}
	switch (command) {
	case 5:
		if (r) {
			s_setBit(r, ROOM_AMBIENT, value);
		}
		break;
	case 6:
		if (r) {
			s_setBit(r, ROOM_8000, value);
		}
		break;
	case 7:
		if (r) {
			r->unk4e_04 = (u8)(value & 15);
		}
		break;
	case 8:
		if (r) {
			r->unk4d = (u8)value;
		}
		break;
	case 9:
		for (s32 i = 1; i < g_Vars.roomcount; i++) {
			s_setBit(&g_Rooms[i], ROOM_AMBIENT, value);
		}
		break;
	case 10:
		if (sndPlayNosedive) {
			sndPlayNosedive(value);
		}
		break;
	case 11:
		if (musicTickEvents) {
			musicTickEvents();
		}
		break;
	case 12:
		if (r) {
			roomSetLightsFaulty(roomnum, value);
		}
		break;
	case 13:
		if (sndStopNosedive) {
			sndStopNosedive();
		}
		break;
	case 14:
		if (sndPlayUfo) {
			sndPlayUfo(value);
		}
		break;
	case 15:
		if (sndStopUfo) {
			sndStopUfo();
		}
		break;
	default: // 0 to 4 and 16 on have no effect
		break;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_configure_environment_logged,
			"SCENARIO.GRAPH: AI action configure_environment room=%d room_rows=%d command=0x%02x value=%d source=%s "
			"backend=graph.ai.action.environment+ai/ailists.json+scenario.ini+scene.glb",
			roomnum, rows, (u32)command, value, S().ai_lists_path);
	return 1;
}

// [SECTION] cutscene characters

s32 scenarioSourceAiGraphExecuteShowCutsceneChrs(s32 show)
{
	const char *kind = "show_cutscene_chrs";
	const s32 b = s_inlineNode(kind, S().level_ai_show_cutscene_chrs_node_count);
	if (b != 1) {
		return b ? 1 : 0;
	}
	s32 rows = 0;
	s_aiGraphCountRuntimeSetupChrRowsFromSource(kind, &rows);
	const s32 slots = g_ChrSlots ? chrsGetNumSlots() : 0;
	// The character check's passing rules with what does not depend on the character asked once for the walk: the
	// row count and the source numbers.
	static const std::vector<u8> noChrnums(32768, 0);
	const bool rowsPositive = aigraph::chrRowsPositive();
	aigraph::sourceContainsChrnum(0);
	const std::vector<u8> &sourceBytes = aigraph::stageCache().sourceChrnumBytes;
	const u8 *const chrnums = (rowsPositive && sourceBytes.size() == noChrnums.size() ? sourceBytes : noChrnums).data();
	// Every character the command would change is checked before any changes, from the highest slot down: a
	// refusal leaves them all as they were. The walk changes each selected character that passes the passing rules
	// as it meets it and leaves the others for the full check, which reports; before that runs, every change is put
	// back, so its reports and a refusal see no character changed, as when all are checked first. So only the
	// passing rules run out of the slots' order, and they have no effects. The walk goes up and down the slots by
	// turns, so that each starts on the lines the last one left in the cache. The records are kept between
	// commands (the AI runs on one thread).
	static std::vector<uintptr_t> changedChrs;
	static std::vector<chrdata *> leftChrs;
	static bool upward = false;
	if (changedChrs.size() < (size_t)slots) {
		changedChrs.resize((size_t)slots);
		leftChrs.resize((size_t)slots);
	}
	CutsceneWalk w;
	w.changed = changedChrs.data();
	w.left = leftChrs.data();
	chrdata *const table = g_ChrSlots;
	const bool up = upward;
	upward = !upward;
	if (show) {
		up ? s_cutsceneWalk<true, true>(w, table, slots, chrnums)
		   : s_cutsceneWalk<true, false>(w, table, slots, chrnums);
	} else {
		up ? s_cutsceneWalk<false, true>(w, table, slots, chrnums)
		   : s_cutsceneWalk<false, false>(w, table, slots, chrnums);
	}
	s32 count = w.count;
	if (w.leftCount) {
		s_cutsceneUndo(w, show != 0);
		// The walk down met the characters it left highest first, the walk up lowest first.
		for (s32 k = 0; k < w.leftCount; k++) {
			if (!s_aiGraphRequireRuntimeCharacterPointer(kind, w.left[up ? w.leftCount - 1 - k : k], nullptr,
						nullptr)) {
				return 1;
			}
		}
		for (s32 k = 0; k < w.count; k++) {
			s_cutsceneApply(s_changedChr(w.changed[k]), show != 0);
		}
		for (s32 k = 0; k < w.leftCount; k++) {
			s_cutsceneApply(w.left[k], show != 0);
		}
		count += w.leftCount;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_show_cutscene_chrs_logged,
			"SCENARIO.GRAPH: AI action show_cutscene_chrs show=%d chr_rows=%d checked_chrs=%d applied=%d source=%s "
			"backend=graph.ai.action.cutscene_visibility+ai/ailists.json",
			show ? 1 : 0, rows, count, count ? 1 : 0, S().ai_lists_path);
	return 1;
}

// [SECTION] target distance

s32 scenarioSourceAiGraphExecuteIfDistanceToTarget2(chrdata *chr, f32 distance, s32 greater_than, s32 label)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const char *kind = greater_than ? "if_distance_to_target2_greater_than" : "if_distance_to_target2_less_than";
	const s32 nodes = greater_than ? S().level_ai_if_distance_to_target2_greater_than_node_count
								   : S().level_ai_if_distance_to_target2_less_than_node_count;
	if (nodes != 1) {
		s_aiGraphRuntimeFailuref(kind, CUT, "missing scenario.ai.condition.%s node", kind);
		s_aiGraphApplyBranch(0, label, 5);
		return 1;
	}
	if (!s_aiGraphSourcePresent(S().ai_lists_path)) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json source");
		s_aiGraphApplyBranch(0, label, 5);
		return 1;
	}
	s32 rows = 0, chrnum = -1;
	// Without a character there is no distance to read; a character the sources do not back is reported and
	// measured.
	if (!s_aiGraphRequireRuntimeCharacterPointer(kind, chr, &rows, &chrnum) || !chr || !chr->prop) {
		s_aiGraphApplyBranch(0, label, 5);
		return 1;
	}
	const f32 actual = chrGetDistanceToTarget2(chr);
	const s32 taken = greater_than ? actual > distance : actual < distance;
	s_aiGraphApplyBranch(taken, label, 5);
	QV_AI_NOTE_ONCE(&S().ai_action_if_distance_to_target2_logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d actual=%.2f threshold=%.2f label=%d source=%s "
			"backend=graph.ai.condition.target_distance+ai/ailists.json",
			kind, rows, chrnum, (double)actual, (double)distance, label, S().ai_lists_path);
	return 1;
}

} // extern "C"
