/*
 * AI graph gates of the characters' and objects' lifecycle: a character
 * cloned with its weapons and hat, characters and objects enabled and
 * disabled, a character moved to a pad or beside another, a team set,
 * damage and healing, the preset animations, and the two tests of the
 * player's portal distance and of whether a character may stand where it
 * is.
 *
 * All of them follow the handled contract: nonzero means the gate has
 * consumed the command or taken its branch. A refused check consumes the
 * command (or takes the false branch) without acting.
 *
 * The difference from the legacy paths: chr_set_team with the
 * counter-operative's id (244) changes nobody while there is no
 * counter-operative, where the legacy path then looks 244 up like any
 * other id. duplicate_chr resolves every catalog id of the source before it
 * spawns, so a missing asset leaves no half-made clone; the clone is not
 * entered in the table of characters spawned by gates.
 *
 * Index: [SECTION] helpers, clones, enabling and disabling, moves, teams,
 * damage, preset animations, conditions.
 */
#include "scenario_source_ai.h"

#include <math.h>
#include <stdio.h>

#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrdamage.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/roomlight.h"
#include "launchsvc.h"
#include "lib/ailist.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"

extern "C" {
/* The libraries above the characters' (the eyespy, the sound paths); a program without them skips the operation,
 * as the legacy handlers do. */
void playerInitEyespy(void) __attribute__((weak));
void func0f0056f4(s32 roomnum1, const coord *pos1, s32 roomnum2, const coord *pos2, s32 arg4, f32 *result, s32 arg6)
		__attribute__((weak));
}

namespace {

// [SECTION] helpers

constexpr s32 DUPLICATE_LEN = 10;
constexpr s32 ENABLE_LEN = 3;
constexpr s32 MOVE_LEN = 7;
constexpr s32 TEAM_LEN = 4;
constexpr s32 DAMAGE_LEN = 5;
constexpr s32 PRESET_LEN = 3;
constexpr s32 CONDITION_LEN = 3;
constexpr u32 CHRCFLAG_CLONEABLE = 0x00000002;
constexpr s32 MODE_BESIDE_CHR = 88;
constexpr f32 EARSHOT = 3000.0f;
constexpr s32 ANIM_FIX_GUN_JAM_EASY = 665;
constexpr s32 ANIM_FIX_GUN_JAM_HARD = 666;
constexpr const char *BACKEND = "backend=graph.ai.action.entity_lifecycle+ai/ailists.json";

/* The animations of the presets 0 to 14 (3 and 255 draw from them). */
constexpr s16 PRESET_ANIMS[15] = { 662, 663, 664, 650, 652, 656, 657, 163, 654, 655, 561, 562, 563, 564, 653 };

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The family's node check: 0 inactive (legacy); after a reported failure the gate goes on. */
bool s_lifecycleNode(const char *kind, const char *form, s32 node_count)
{
	char reason[112];
	snprintf(reason, sizeof(reason), "missing scenario.ai.%s.%s node", form, kind);
	return s_aiEntityLifecycleGraphReady(kind, node_count, reason) != 0;
}

bool s_actionNode(const char *kind, s32 node_count)
{
	return s_lifecycleNode(kind, "action", node_count);
}

/* A required source; its absence is reported with its reason. */
bool s_sourcePresent(const char *kind, const char *path, const char *reason)
{
	if (s_aiGraphSourcePresent(path)) {
		return true;
	}
	s_aiGraphRuntimeFailure(kind, reason);
	return false;
}

bool s_padsPresent(const char *kind)
{
	return s_sourcePresent(kind, S().pads_path, "missing pads.json source");
}

bool s_objectsPresent(const char *kind)
{
	return s_sourcePresent(kind, S().objects_path, "missing objects.json source");
}

/* The tagged object when it has a prop. */
defaultobj *s_placedObject(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	return obj && obj->prop ? obj : nullptr;
}

/* The held weapon of a hand, when it is a weapon. */
weaponobj *s_heldWeapon(chrdata *chr, s32 hand)
{
	prop *p = chr->weapons_held[hand];
	return p && p->weapon ? p->weapon : nullptr;
}

/* The catalog ids of a clone's source: its body, both held weapons and its hat. Every id is resolved (and each may
 * report) before any is tested; "none" stands for a hand or hat with nothing in it. */
struct CloneIds {
	const char *body = "none";
	const char *model[2] = { "none", "none" };
	const char *weapon[2] = { "none", "none" };
	const char *hat = "none";
};

bool s_resolveCloneIds(const char *kind, chrdata *src, CloneIds *ids)
{
	static const char *const model_roles[2] = { "right hand weapon model", "left hand weapon model" };
	static const char *const weapon_roles[2] = { "right hand weapon", "left hand weapon" };
	bool ok = true;
	const char *body = s_aiGraphResolveBodyCatalogId(kind, src->bodynum, "clone");
	ok = ok && body;
	ids->body = body ? body : "none";
	for (s32 hand = 0; hand < 2; hand++) {
		if (weaponobj *w = s_heldWeapon(src, hand)) {
			const char *m = s_aiGraphResolveModelCatalogId(kind, w->base.modelnum, model_roles[hand]);
			const char *id = s_aiGraphResolveWeaponCatalogId(kind, w->gunsettings.weaponnum, weapon_roles[hand]);
			ok = ok && m && id;
			ids->model[hand] = m ? m : "none";
			ids->weapon[hand] = id ? id : "none";
		}
	}
	if (prop *hat = src->weapons_held[2]; hat && hat->obj) {
		const char *m = s_aiGraphResolveModelCatalogId(kind, hat->obj->modelnum, "hat");
		ok = ok && m;
		ids->hat = m ? m : "none";
	}
	return ok;
}

} // namespace

extern "C" {

// [SECTION] clones

s32 scenarioSourceAiGraphExecuteDuplicateChr(chrdata *basechr, s32 chrnum, s32 ailistid, u32 spawnflags, s32 label)
{
	const char *kind = "duplicate_chr";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_duplicate_chr_logged;
	if (!s_actionNode(kind, s.level_ai_duplicate_chr_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *src = nullptr;
	if (!s_padsPresent(kind) || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &src)) {
		s_aiGraphConsume(DUPLICATE_LEN);
		return 1;
	}
	CloneIds ids;
	s32 pad = -1, found = 0, pad_rows = 0, pass = 0;
	const bool cloneable = src && (src->chrflags & CHRCFLAG_CLONEABLE);
	if (cloneable) {
		pad = src->padpreset1;
		const s32 pad_ok = pad < 0 ? s_aiGraphRequireRuntimePadTable(kind, &pad_rows)
									: s_aiGraphRequireRuntimePad(kind, pad, &pad_rows);
		// Every id is proved before anything is spawned.
		const bool ids_ok = pad_ok && s_resolveCloneIds(kind, src, &ids);
		if (!ids_ok) {
			s_aiGraphConsume(DUPLICATE_LEN);
			return 1;
		}
		found = 1;
		prop *cloneprop = chrSpawnAtChr(basechr, src->bodynum, -1, (u32)src->chrnum, ailistFindById(ailistid),
				spawnflags);
		if (chrdata *clone = cloneprop ? cloneprop->chr : nullptr) {
			chrFitClone(src, clone, spawnflags);
			pass = 1;
		}
	}
	s_aiGraphApplyBranch(pass, label, DUPLICATE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action duplicate_chr chr=%d chr_rows=%d source_chr=%d body_id=%s weapon0_model_id=%s "
			"weapon0_id=%s weapon1_model_id=%s weapon1_id=%s hat_model_id=%s ailist=%u pad=%d found=%d pad_rows=%d "
			"pass=%d source=%s pads=%s %s+pads.json",
			chrnum, rows, src ? src->chrnum : -1, ids.body, ids.model[0], ids.weapon[0], ids.model[1], ids.weapon[1],
			ids.hat, (u32)(u16)ailistid, pad, found, pad_rows, pass, s.ai_lists_path, s.pads_path, BACKEND);
	return 1;
}

// [SECTION] enabling and disabling

s32 scenarioSourceAiGraphExecuteEnableChr(chrdata *basechr, s32 chrnum)
{
	const char *kind = "enable_chr";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_enable_chr_logged;
	if (!s_actionNode(kind, s.level_ai_enable_chr_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(ENABLE_LEN);
		return 1;
	}
	s32 applied = 0;
	if (chr && chr->prop && chr->model) {
		propActivate(chr->prop);
		propEnable(chr->prop);
		chr0f0220ac(chr);
		applied = 1;
	}
	s_aiGraphConsume(ENABLE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action enable_chr chr=%d chr_rows=%d target_chr=%d applied=%d source=%s %s", chrnum,
			rows, chr ? chr->chrnum : -1, applied, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteDisableChr(chrdata *basechr, s32 chrnum)
{
	const char *kind = "disable_chr";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_disable_chr_logged;
	if (!s_actionNode(kind, s.level_ai_disable_chr_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, true, !*logged, &rows, &chr)) {
		s_aiGraphConsume(ENABLE_LEN);
		return 1;
	}
	s32 applied = 0;
	if (chr && chr->prop && chr->model) {
		propDeregisterRooms(chr->prop);
		propDelist(chr->prop);
		propDisable(chr->prop);
		applied = 1;
	}
	s_aiGraphConsume(ENABLE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action disable_chr chr=%d chr_rows=%d target_chr=%d applied=%d source=%s %s", chrnum,
			rows, chr ? chr->chrnum : -1, applied, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteEnableObj(s32 tag_id)
{
	const char *kind = "enable_obj";
	scenario_source_graph_state &s = S();
	if (!s_actionNode(kind, s.level_ai_enable_obj_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_objectsPresent(kind) || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &rows)) {
		s_aiGraphConsume(ENABLE_LEN);
		return 1;
	}
	defaultobj *obj = s_placedObject(tag_id);
	const bool eyespy = obj && obj->type == OBJTYPE_WEAPON
			&& ((weaponobj *)obj)->gunsettings.weaponnum == WEAPON_EYESPY;
	s32 checked = 0;
	if (eyespy) {
		if (!s_aiGraphRequireRuntimePlayerPointer(kind, g_Vars.currentplayer, "current")) {
			s_aiGraphConsume(ENABLE_LEN);
			return 1;
		}
		checked = 1;
	}
	s32 applied = 0;
	if (obj && obj->model) {
		propActivate(obj->prop);
		propEnable(obj->prop);
		player *p = g_Vars.currentplayer;
		if (eyespy && p && !p->eyespy && playerInitEyespy) {
			playerInitEyespy();
		}
		applied = 1;
	}
	s_aiGraphConsume(ENABLE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_enable_obj_logged,
			"SCENARIO.GRAPH: AI action enable_obj tag=%d object_rows=%d player_checked=%d applied=%d source=%s "
			"objects=%s %s+objects.json",
			tag_id, rows, checked, applied, s.ai_lists_path, s.objects_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteDisableObj(s32 tag_id)
{
	const char *kind = "disable_obj";
	scenario_source_graph_state &s = S();
	if (!s_actionNode(kind, s.level_ai_disable_obj_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_objectsPresent(kind) || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &rows)) {
		s_aiGraphConsume(ENABLE_LEN);
		return 1;
	}
	s32 applied = 0;
	defaultobj *obj = s_placedObject(tag_id);
	if (obj && obj->model) {
		if (obj->prop->parent) {
			objDetach(obj->prop);
		} else {
			propDeregisterRooms(obj->prop);
			propDelist(obj->prop);
			propDisable(obj->prop);
		}
		applied = 1;
	}
	s_aiGraphConsume(ENABLE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_disable_obj_logged,
			"SCENARIO.GRAPH: AI action disable_obj tag=%d object_rows=%d applied=%d source=%s objects=%s "
			"%s+objects.json",
			tag_id, rows, applied, s.ai_lists_path, s.objects_path, BACKEND);
	return 1;
}

// [SECTION] moves

s32 scenarioSourceAiGraphExecuteChrMoveToPad(chrdata *basechr, s32 chrnum, s32 pad_or_chr, s32 mode, s32 label)
{
	const char *kind = "chr_move_to_pad";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_move_to_pad_logged;
	if (!s_actionNode(kind, s.level_ai_chr_move_to_pad_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!s_padsPresent(kind) || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(MOVE_LEN);
		return 1;
	}
	s32 pass = 0, second_num = -1, second_rows = 0, resolved = -1, pad_rows = 0;
	if (chr && chr->prop) {
		if (mode == MODE_BESIDE_CHR) {
			chrdata *second = nullptr;
			if (aigraph::resolveChrRef(kind, basechr, pad_or_chr & 0xff, false, true, &second_rows, &second)
					&& second && second->prop) {
				second_num = second->chrnum;
				coord pos = second->prop->pos;
				RoomNum rooms[8];
				roomsCopySafe(second->prop->rooms, rooms, 8);
				pass = chrMoveToPos(chr, &pos, rooms, chrGetInverseTheta(second), 0) != 0;
			}
		} else {
			resolved = chrResolvePadId(chr, pad_or_chr);
			if (s_aiGraphRequireRuntimePad(kind, resolved, &pad_rows)) {
				pad p;
				padUnpack(resolved, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_ROOM, &p);
				if (p.room >= 0) {
					RoomNum rooms[2] = { (RoomNum)p.room, -1 };
					pass = chrMoveToPos(chr, &p.pos, rooms, atan2f(p.look.x, p.look.z), mode) != 0;
				}
			}
		}
	}
	s_aiGraphApplyBranch(pass, label, MOVE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_move_to_pad chr=%d chr_rows=%d target_chr=%d operand=%d mode88_chr=%d "
			"mode88_chr_rows=%d resolved_pad=%d mode=%d pass=%d pad_rows=%d source=%s pads=%s %s+pads.json",
			chrnum, rows, chr ? chr->chrnum : -1, pad_or_chr, second_num, second_rows, resolved, mode, pass, pad_rows,
			s.ai_lists_path, s.pads_path, BACKEND);
	return 1;
}

// [SECTION] teams

s32 scenarioSourceAiGraphExecuteChrSetTeam(chrdata *basechr, s32 chrnum, s32 team)
{
	const char *kind = "chr_set_team";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_set_team_logged;
	if (!s_actionNode(kind, s.level_ai_chr_set_team_node_count)) {
		return 0;
	}
	s32 rows = 0, checked = 0, applied = 0;
	chrdata *chr = nullptr;
	if (chrnum == CHRREF_ANTI) {
		// The counter-operative's side: every player but the main one; with no counter-operative, nobody.
		if (!s_aiGraphCountRuntimeSetupChrRowsFromSource(kind, &rows)) {
			s_aiGraphConsume(TEAM_LEN);
			return 1;
		}
		if (g_Vars.antiplayernum >= 0) {
			s32 occupied = 0;
			for (player *p : g_Vars.players) {
				occupied += p != nullptr;
			}
			for (s32 i = 0; i < occupied; i++) {
				player *p = nullptr;
				if (!s_aiGraphRequireRuntimePlayerSlot(kind, i, &p)) {
					s_aiGraphConsume(TEAM_LEN);
					return 1;
				}
				checked++;
				if (p && p != g_Vars.varek && p->prop && p->prop->chr) {
					p->prop->chr->team = (u8)team;
					applied++;
				}
			}
		}
	} else {
		if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
			s_aiGraphConsume(TEAM_LEN);
			return 1;
		}
		if (chr) {
			chr->team = (u8)team;
			applied = 1;
		}
	}
	s_aiGraphConsume(TEAM_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_set_team chr=%d chr_rows=%d target_chr=%d checked_players=%d team=%d "
			"applied=%d source=%s %s",
			chrnum, rows, chr ? chr->chrnum : -1, checked, team, applied, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] damage

s32 scenarioSourceAiGraphExecuteDamageChrByAmount(chrdata *basechr, s32 chrnum, s32 amount, s32 mode)
{
	const char *kind = "damage_chr_by_amount";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_damage_chr_by_amount_logged;
	if (!s_actionNode(kind, s.level_ai_damage_chr_by_amount_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(DAMAGE_LEN);
		return 1;
	}
	s32 applied = 0;
	if (chr && chr->prop) {
		coord zero = {};
		f32 damage = amount * 0.03125f;
		gset knife = { (u8)WEAPON_COMBATKNIFE, 0, 0, 3 };
		// Mode 2 is a knife's cut; any other nonzero mode heals.
		if (mode != 0 && mode != 2) {
			damage = -damage;
		}
		chrDamageByMisc(chr, damage, &zero, mode == 2 ? &knife : nullptr, nullptr);
		applied = 1;
	}
	s_aiGraphConsume(DAMAGE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action damage_chr_by_amount chr=%d chr_rows=%d target_chr=%d amount=%d mode=%d "
			"applied=%d source=%s %s",
			chrnum, rows, chr ? chr->chrnum : -1, amount, mode, applied, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] preset animations

s32 scenarioSourceAiGraphExecuteDoPresetAnimation(chrdata *chr, s32 preset)
{
	const char *kind = "do_preset_animation";
	scenario_source_graph_state &s = S();
	if (!s_actionNode(kind, s.level_ai_do_preset_animation_node_count)) {
		return 0;
	}
	// The animation is chosen with a running character only, so the draws are those of the legacy path.
	s32 anim = -1, merge = 15;
	if (chr && (preset < 15 || preset > 253)) {
		if (preset == 254) {
			const bool onehanded = (chr->weapons_held[1] && weaponIsOneHanded(chr->weapons_held[1]))
					|| (chr->weapons_held[0] && weaponIsOneHanded(chr->weapons_held[0]));
			anim = onehanded ? ANIM_FIX_GUN_JAM_EASY : ANIM_FIX_GUN_JAM_HARD;
			merge = 5;
		} else {
			s32 entry = preset;
			if (preset == 3) {
				entry = 3 + (s32)(rngRandom() & 1);
			} else if (preset == 255) {
				entry = 7 + (s32)(rngRandom() & 7);
			}
			anim = PRESET_ANIMS[entry];
		}
	}
	const char *id = "none", *source = nullptr;
	u32 clip = 0;
	if (anim >= 0 && !(id = s_aiGraphResolveAnimationCatalogId(kind, anim, "preset", &source, &clip))) {
		s_aiGraphConsume(PRESET_LEN);
		return 1;
	}
	s32 applied = 0;
	if (anim >= 0) {
		chrTryStartAnim(chr, anim, 0.0f, -1.0f, 0, merge, 0.5f);
		applied = 1;
	}
	s_aiGraphConsume(PRESET_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_do_preset_animation_logged,
			"SCENARIO.GRAPH: AI action do_preset_animation preset=%d anim_id=%s anim_source=%s clip_bytes=%u "
			"applied=%d source=%s %s",
			preset, id, source ? source : "none", clip, applied, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] conditions

s32 scenarioSourceAiGraphExecuteIfPlayerChrPortalDistanceLessThan(chrdata *chr, s32 label)
{
	const char *kind = "if_player_chr_portal_distance_less_than";
	scenario_source_graph_state &s = S();
	if (!s_lifecycleNode(kind, "condition", s.level_ai_if_player_chr_portal_distance_less_than_node_count)) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireOptionalRuntimeCharacterPointer(kind, chr, &rows, &chrnum)
			|| !s_aiGraphRequireRuntimePlayerPointer(kind, g_Vars.currentplayer, "current")) {
		s_aiGraphApplyBranch(0, label, CONDITION_LEN);
		return 1;
	}
	f32 distance = EARSHOT;
	const prop *mine = chr ? chr->prop : nullptr;
	// Without strictness a missing player is reported and the test goes on, finding nobody to be near.
	const prop *theirs = g_Vars.currentplayer ? g_Vars.currentplayer->prop : nullptr;
	if (mine && theirs && func0f0056f4) {
		func0f0056f4(theirs->rooms[0], &theirs->pos, mine->rooms[0], &mine->pos, 0, &distance, 0);
	}
	const s32 branch = mine && theirs && distance < EARSHOT;
	s_aiGraphApplyBranch(branch, label, CONDITION_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_player_chr_portal_distance_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_player_chr_portal_distance_less_than chr_rows=%d source_chr=%d "
			"player_checked=1 label=%d branch=%d distance=%.2f source=%s %s",
			rows, mine ? chrnum : -1, label, branch, distance, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfChrRepositionValid(chrdata *chr, s32 label)
{
	const char *kind = "if_chr_reposition_valid";
	scenario_source_graph_state &s = S();
	if (!s_lifecycleNode(kind, "condition", s.level_ai_if_chr_reposition_valid_node_count)) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireOptionalRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphApplyBranch(0, label, CONDITION_LEN);
		return 1;
	}
	s32 branch = 0;
	if (chr && chr->prop) {
		coord pos = chr->prop->pos;
		branch = chr0f01f264(chr, &pos, chr->prop->rooms, 0.0f, 0) != 0;
	}
	s_aiGraphApplyBranch(branch, label, CONDITION_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_chr_reposition_valid_logged,
			"SCENARIO.GRAPH: AI condition if_chr_reposition_valid chr_rows=%d source_chr=%d label=%d branch=%d "
			"source=%s %s",
			rows, chr && chr->prop ? chrnum : -1, label, branch, s.ai_lists_path, BACKEND);
	return 1;
}

} // extern "C"
