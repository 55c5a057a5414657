/*
 * AI graph gates of HUD messages and of the vehicles that run lists of
 * their own: a message for the HUD player (plain or top middle), the middle
 * message or clearing every message, a truck's or hover vehicle's path,
 * the vehicles' speed and a helicopter's rotor speed.
 *
 * Each answers nonzero once it has consumed the command; a refused check
 * consumes it without effect. A node count other than one or a missing
 * source is reported and the gate goes on.
 *
 * The differences from the legacy paths: an unresolved text shows nothing,
 * a HUD player without a slot is refused, a vehicle outside the setup rows
 * (or of the wrong type) is left alone, and a path id that names no path
 * or a path without pads changes no vehicle (the legacy path gives the
 * vehicles no path); that last refusal writes no note.
 *
 * Index: [SECTION] helpers, HUD messages, vehicles.
 */
#include "scenario_source_ai.h"

#include <algorithm>

#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

extern "C" {
void hudmsgCreate(const char *text, s32 type) __attribute__((weak));
void hudmsgCreateWithColour(const char *text, s32 type, u8 colournum) __attribute__((weak));
void hudmsgRemoveAll(void) __attribute__((weak));
char *langGet(s32 textid) __attribute__((weak));
chopperobj *chopperFromHovercar(defaultobj *obj) __attribute__((weak));
}

namespace {

using aigraph::asPlayer;

// [SECTION] helpers

constexpr s32 HUDMSG_LEN = 5;
constexpr s32 TOP_MIDDLE_LEN = 6;
constexpr s32 MIDDLE_LEN = 6;
constexpr s32 BEGIN_PATH_LEN = 3;
constexpr s32 SPEED_LEN = 6;
constexpr s32 TYPE_PLAIN = 0;      // hudmsgCreate's type of show_hudmsg
constexpr s32 TYPE_TOP_MIDDLE = 6;
constexpr s32 TYPE_MIDDLE = 7;     // mode 0; mode 1 is type 8
constexpr u8 PATHFLAG_INUSE = 0x04;
constexpr u32 OBJFLAG_CHOPPER_INIT = 0x20000000; // the chopper faces its next pad on the next patrol tick
constexpr const char *HUD_TEXT = "HUD text";

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The text of an id, never null: an unresolved one is empty, as the legacy path shows it. */
const char *s_text(s32 textid)
{
	const char *text = langGet ? langGet(textid) : nullptr;
	return text ? text : "";
}

/* The HUD player and the text's catalog id of show_hudmsg and show_hudmsg_top_middle; false after a refusal. */
struct HudTarget {
	s32 rows = 0;
	s32 targetChr = -1;
	s32 playernum = -1;
	s32 isPlayer = 0;
	const char *textId = nullptr;
};

bool s_hudTarget(const char *kind, chrdata *basechr, s32 chrnum, s32 textid, HudTarget *t)
{
	chrdata *target = nullptr;
	if (!s_aiGraphHudPlayerForChr(kind, basechr, chrnum, &t->rows, &target, &t->playernum, &t->isPlayer)) {
		return false;
	}
	t->targetChr = target ? target->chrnum : -1;
	t->textId = s_aiGraphResolveLangTextCatalogId(kind, textid, HUD_TEXT);
	return t->textId != nullptr;
}

/* The running truck and hover vehicle after their checks: rows and types (-1 for one not running). */
struct Vehicles {
	s32 truckRows = 0;
	s32 hoverRows = 0;
	s32 truckType = -1;
	s32 hoverType = -1;
	s32 rows() const { return std::max(truckRows, hoverRows); }
};

bool s_vehiclesPass(const char *kind, Vehicles *v)
{
	if (g_Vars.truck
			&& !s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &g_Vars.truck->base, OBJTYPE_TRUCK, -1,
					&v->truckRows, &v->truckType)) {
		return false;
	}
	return !g_Vars.hovercar
			|| s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &g_Vars.hovercar->base, OBJTYPE_HOVERCAR,
					OBJTYPE_CHOPPER, &v->hoverRows, &v->hoverType);
}

/* The running hover vehicle as a chopper, or null. */
chopperobj *s_chopperOf(chopperobj *hovercar)
{
	if (chopperFromHovercar) {
		return chopperFromHovercar(&hovercar->base);
	}
	return hovercar->base.type == OBJTYPE_CHOPPER ? hovercar : nullptr;
}

/* A fresh flight on a new path: what the chopper carried from the last one is cleared. */
void s_restartFlight(chopperobj *c)
{
	c->targetvisible = 0;
	c->attackmode = 0;
	c->turnrot60 = 0;
	c->roty = c->rotx = 0;
	c->gunroty = c->gunrotx = 0;
	c->barrelrot = c->barrelrotspeed = 0;
	c->vx = c->vy = c->vz = 0;
	c->power = 0;
	c->otx = c->oty = c->otz = 0;
	c->bob = 0;
	c->bobstrength = 0.05f;
	c->timer60 = 0;
	c->patroltimer60 = 0;
	c->cw = 0;
	c->weaponsarmed = 1;
	c->base.flags |= OBJFLAG_CHOPPER_INIT;
}

} // namespace

extern "C" {

// [SECTION] HUD messages

s32 scenarioSourceAiGraphExecuteShowHudmsg(chrdata *basechr, s32 chrnum, s32 textid)
{
	const char *kind = "show_hudmsg";
	scenario_source_graph_state &s = S();
	if (s_aiGraphRequireHudNode(kind, s.level_ai_show_hudmsg_node_count) == 0) {
		return 0;
	}
	HudTarget t;
	if (!s_hudTarget(kind, basechr, chrnum, textid, &t)) {
		s_aiGraphConsume(HUDMSG_LEN);
		return 1;
	}
	asPlayer(t.playernum, [&] {
		if (hudmsgCreate) {
			hudmsgCreate(s_text(textid), TYPE_PLAIN);
		}
	});
	s_aiGraphConsume(HUDMSG_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_show_hudmsg_logged,
			"SCENARIO.GRAPH: AI action show_hudmsg chr=%d chr_rows=%d target_chr=%d player_checked=%d text_id=%s "
			"player=%d source=%s backend=graph.ai.action.hud+ai/ailists.json+lang",
			chrnum, t.rows, t.targetChr, t.isPlayer, t.textId, t.playernum, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteShowHudmsgTopMiddle(chrdata *basechr, s32 chrnum, s32 textid, s32 colour)
{
	const char *kind = "show_hudmsg_top_middle";
	scenario_source_graph_state &s = S();
	if (s_aiGraphRequireHudNode(kind, s.level_ai_show_hudmsg_top_middle_node_count) == 0) {
		return 0;
	}
	HudTarget t;
	if (!s_hudTarget(kind, basechr, chrnum, textid, &t)) {
		s_aiGraphConsume(TOP_MIDDLE_LEN);
		return 1;
	}
	asPlayer(t.playernum, [&] {
		if (hudmsgCreateWithColour) {
			hudmsgCreateWithColour(s_text(textid), TYPE_TOP_MIDDLE, (u8)colour);
		}
	});
	s_aiGraphConsume(TOP_MIDDLE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_show_hudmsg_top_middle_logged,
			"SCENARIO.GRAPH: AI action show_hudmsg_top_middle chr=%d chr_rows=%d target_chr=%d player_checked=%d "
			"text_id=%s colour=%d player=%d source=%s backend=graph.ai.action.hud+ai/ailists.json+lang",
			chrnum, t.rows, t.targetChr, t.isPlayer, t.textId, colour, t.playernum, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteShowHudmsgMiddle(chrdata *chr, s32 mode, s32 colour, s32 textid)
{
	(void)chr; // the middle message is the current player's, whoever runs the list
	const char *kind = "show_hudmsg_middle";
	scenario_source_graph_state &s = S();
	if (s_aiGraphRequireHudNode(kind, s.level_ai_show_hudmsg_middle_node_count) == 0) {
		return 0;
	}
	const char *textId = "none";
	if (mode == 0 || mode == 1) {
		textId = s_aiGraphResolveLangTextCatalogId(kind, textid, HUD_TEXT);
		if (!textId) {
			s_aiGraphConsume(MIDDLE_LEN);
			return 1;
		}
		if (hudmsgCreateWithColour) {
			hudmsgCreateWithColour(s_text(textid), TYPE_MIDDLE + mode, (u8)colour);
		}
	} else if (hudmsgRemoveAll) {
		hudmsgRemoveAll();
	}
	s_aiGraphConsume(MIDDLE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_show_hudmsg_middle_logged,
			"SCENARIO.GRAPH: AI action show_hudmsg_middle mode=%d colour=%d text_id=%s source=%s "
			"backend=graph.ai.action.hud+ai/ailists.json+lang",
			mode, colour, textId, s.ai_lists_path);
	return 1;
}

// [SECTION] vehicles

s32 scenarioSourceAiGraphExecuteHovercarBeginPath(s32 path_id)
{
	const char *kind = "hovercar_begin_path";
	scenario_source_graph_state &s = S();
	if (s_aiGraphRequireVehicleNode(kind, s.level_ai_hovercar_begin_path_node_count, 1) == 0) {
		return 0;
	}
	s32 pathRows = 0, padRows = 0;
	path *p = s_aiGraphFindRuntimePath(kind, path_id, &pathRows);
	Vehicles v;
	// A path without pads is reported by its check and still refused here: no vehicle is sent along nothing.
	if (!p || !s_aiGraphRequireRuntimePathPads(kind, p, &padRows) || !p->pads || p->len == 0
			|| !s_vehiclesPass(kind, &v)) {
		s_aiGraphConsume(BEGIN_PATH_LEN);
		return 1;
	}
	if (truckobj *truck = g_Vars.truck) {
		truck->path = p;
		truck->nextstep = 0;
	}
	if (chopperobj *hovercar = g_Vars.hovercar) {
		hovercar->path = p;
		hovercar->nextstep = 0;
		p->flags |= PATHFLAG_INUSE;
		if (chopperobj *chopper = s_chopperOf(hovercar)) {
			s_restartFlight(chopper);
		} else {
			((hovercarobj *)hovercar)->status = 0;
		}
	}
	s_aiGraphConsume(BEGIN_PATH_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_hovercar_begin_path_logged,
			"SCENARIO.GRAPH: AI action hovercar_begin_path path=%d found=1 vehicle_rows=%d truck_type=%d "
			"hovercar_type=%d path_rows=%d source=%s objects=%s path_pads=%u pad_rows=%d "
			"backend=graph.ai.action.vehicle+objects.json+navigation/paths.json+pads.json",
			(s32)p->id, v.rows(), v.truckType, v.hoverType, pathRows, s.paths_path, s.objects_path, (u32)p->len,
			padRows);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetVehicleSpeed(s32 speed, s32 time60)
{
	const char *kind = "set_vehicle_speed";
	scenario_source_graph_state &s = S();
	if (s_aiGraphRequireVehicleNode(kind, s.level_ai_set_vehicle_speed_node_count, 0) == 0) {
		return 0;
	}
	Vehicles v;
	if (!s_vehiclesPass(kind, &v)) {
		s_aiGraphConsume(SPEED_LEN);
		return 1;
	}
	// The same single-precision sum as the legacy path, so both leave the same bits.
	const f32 speedaim = speed * 100.0f / 15360.0f;
	const f32 speedtime = (f32)time60;
	if (g_Vars.truck) {
		g_Vars.truck->speedaim = speedaim;
		g_Vars.truck->speedtime60 = speedtime;
	}
	if (g_Vars.hovercar) {
		g_Vars.hovercar->speedaim = speedaim;
		g_Vars.hovercar->speedtime60 = speedtime;
	}
	s_aiGraphConsume(SPEED_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_set_vehicle_speed_logged,
			"SCENARIO.GRAPH: AI action set_vehicle_speed vehicle_rows=%d truck_type=%d hovercar_type=%d "
			"speedaim=%.3f speedtime=%.3f source=%s objects=%s "
			"backend=graph.ai.action.vehicle+ai/ailists.json+objects.json",
			v.rows(), v.truckType, v.hoverType, speedaim, speedtime, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetRotorSpeed(s32 speed, s32 time60)
{
	const char *kind = "set_rotor_speed";
	scenario_source_graph_state &s = S();
	if (s_aiGraphRequireVehicleNode(kind, s.level_ai_set_rotor_speed_node_count, 0) == 0) {
		return 0;
	}
	s32 rows = 0, type = -1;
	heliobj *heli = g_Vars.heli;
	if (heli && !s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &heli->base, OBJTYPE_HELI, -1, &rows, &type)) {
		s_aiGraphConsume(SPEED_LEN);
		return 1;
	}
	// Tenths of a degree per frame, the circle taken as 6.282185, summed as the legacy path sums it.
	const f32 speedaim = speed * 6.282185f / 3600.0f;
	const f32 speedtime = (f32)time60;
	if (heli) {
		heli->rotoryspeedaim = speedaim;
		heli->rotoryspeedtime = speedtime;
	}
	s_aiGraphConsume(SPEED_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_set_rotor_speed_logged,
			"SCENARIO.GRAPH: AI action set_rotor_speed vehicle_rows=%d source_vehicle_type=%d speedaim=%.3f "
			"speedtime=%.3f source=%s objects=%s backend=graph.ai.action.vehicle+ai/ailists.json+objects.json",
			rows, type, speedaim, speedtime, s.ai_lists_path, s.objects_path);
	return 1;
}

} // extern "C"
