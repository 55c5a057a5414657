/*
 * AI graph gates of spawning and equipment: a weapon and a hat for the
 * running character, a monitor's image and a door opened at once.
 *
 * All three follow the handled contract: nonzero means the gate has
 * consumed the command or taken its branch. A refused check consumes the
 * command (or takes the false branch) without acting.
 *
 * The difference from the legacy paths: set_obj_image acts only on a
 * checked monitor (object type 10 or 11), where the legacy path looks any
 * tagged object up.
 *
 * Index: [SECTION] helpers, weapons, hats, monitors, doors.
 */
#include "scenario_source_ai.h"

#include <stdio.h>

#include "game/cheats.h"
#include "game/lv.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"

extern "C" {
/* The libraries above the characters' (hats, screens, door tiles and portals, sounds); a program without them skips
 * the operation, as the legacy handlers do. */
struct prop *chrGiveWeapon(struct chrdata *chr, s32 model, s32 weaponnum, u32 flags) __attribute__((weak));
struct prop *hatCreateForChr(struct chrdata *chr, s32 modelnum, u32 flags) __attribute__((weak));
void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum) __attribute__((weak));
void doorUpdateTiles(doorobj *door) __attribute__((weak));
void doorActivatePortal(doorobj *door) __attribute__((weak));
void psStopSound(struct prop *prop, s32 type, u16 flags) __attribute__((weak));
}

namespace {

// [SECTION] helpers

constexpr s32 WEAPON_LEN = 10;
constexpr s32 HAT_LEN = 9;
constexpr s32 CHEAT_NUM_UNLIMITED_AMMO = 20;
constexpr s32 CHEAT_NUM_ROCKETS = 18;
constexpr u32 FLAG_AMMO_LIMITED = 0x10000000;
constexpr u32 FLAG_AMMO_UNLIMITED = 0x20000000;
constexpr s32 MODEL_ROCKETLAUNCHER = 264;
constexpr s32 STAGE_K7_KEPT = 51;
constexpr s32 IMAGE_LEN = 5;
constexpr s32 DOOR_LEN = 3;
constexpr s32 MONITOR_SLOTS = 4;
constexpr const char *BACKEND = "backend=graph.ai.action.setup_spawn+ai/ailists.json";

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The family's node check: 0 inactive (legacy); after a reported failure the gate goes on. */
bool s_spawnNode(const char *kind, s32 node_count)
{
	char reason[96];
	snprintf(reason, sizeof(reason), "missing scenario.ai.action.%s node", kind);
	return s_aiSetupSpawnGraphReady(kind, node_count, reason) != 0;
}

/* A required objects.json source; its absence is reported. */
bool s_objectsPresent(const char *kind)
{
	if (s_aiGraphSourcePresent(S().objects_path)) {
		return true;
	}
	s_aiGraphRuntimeFailure(kind, "missing objects.json source");
	return false;
}

/* The tagged object when it has a prop. */
defaultobj *s_placedObject(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	return obj && obj->prop ? obj : nullptr;
}

/* Whether the rockets cheat turns this weapon into a rocket launcher: 2 to 34 but 29, and the K7 Avenger except on
 * stage 51 at difficulty 2. */
bool s_rocketsReplace(s32 weaponnum)
{
	if (weaponnum == WEAPON_K7AVENGER) {
		return !(g_Vars.stagenum == STAGE_K7_KEPT && lvGetDifficulty() == 2);
	}
	return weaponnum >= 2 && weaponnum <= 34 && weaponnum != 29;
}

} // namespace

extern "C" {

// [SECTION] weapons

s32 scenarioSourceAiGraphExecuteTryEquipWeapon(u32 model, s32 weaponnum, u32 flags, s32 label)
{
	const char *kind = "try_equip_weapon";
	scenario_source_graph_state &s = S();
	if (!s_spawnNode(kind, s.level_ai_try_equip_weapon_node_count)) {
		return 0;
	}
	// Both ids are resolved (and both may report) before either is tested.
	const char *model_id = s_aiGraphResolveModelCatalogId(kind, (s32)model, "weapon model");
	const char *weapon_id = s_aiGraphResolveWeaponCatalogId(kind, weaponnum, "equipped");
	if (!model_id || !weapon_id) {
		s_aiGraphApplyBranch(0, label, WEAPON_LEN);
		return 1;
	}
	chrdata *chr = g_Vars.chrdata;
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireOptionalLiveRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphApplyBranch(0, label, WEAPON_LEN);
		return 1;
	}
	s32 pass = 0;
	if (chr && chr->prop && chr->model) {
		if (cheatIsActive(CHEAT_NUM_UNLIMITED_AMMO)) {
			flags = (flags & ~FLAG_AMMO_LIMITED) | FLAG_AMMO_UNLIMITED;
		} else if (cheatIsActive(CHEAT_NUM_ROCKETS) && s_rocketsReplace(weaponnum)) {
			model = MODEL_ROCKETLAUNCHER;
			weaponnum = WEAPON_ROCKETLAUNCHER;
		}
		pass = chrGiveWeapon && chrGiveWeapon(chr, (s32)model, weaponnum, flags) != nullptr;
	}
	s_aiGraphApplyBranch(pass, label, WEAPON_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_try_equip_weapon_logged,
			"SCENARIO.GRAPH: AI action try_equip_weapon model_id=%s weapon_id=%s chr_rows=%d source_chr=%d "
			"flags=0x%08x pass=%d source=%s %s",
			model_id, weapon_id, rows, chrnum, flags, pass, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] hats

s32 scenarioSourceAiGraphExecuteTryEquipHat(u32 modelnum, u32 flags, s32 label)
{
	const char *kind = "try_equip_hat";
	scenario_source_graph_state &s = S();
	if (!s_spawnNode(kind, s.level_ai_try_equip_hat_node_count)) {
		return 0;
	}
	const char *model_id = s_aiGraphResolveModelCatalogId(kind, (s32)modelnum, "hat");
	if (!model_id) {
		s_aiGraphApplyBranch(0, label, HAT_LEN);
		return 1;
	}
	chrdata *chr = g_Vars.chrdata;
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireOptionalLiveRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphApplyBranch(0, label, HAT_LEN);
		return 1;
	}
	const s32 pass = chr && chr->prop && chr->model && hatCreateForChr
			&& hatCreateForChr(chr, (s32)modelnum, flags) != nullptr;
	s_aiGraphApplyBranch(pass, label, HAT_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_try_equip_hat_logged,
			"SCENARIO.GRAPH: AI action try_equip_hat model_id=%s chr_rows=%d source_chr=%d flags=0x%08x pass=%d "
			"source=%s %s",
			model_id, rows, chrnum, flags, pass, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] monitors

s32 scenarioSourceAiGraphExecuteSetObjImage(s32 tag_id, s32 slot, s32 image)
{
	const char *kind = "set_obj_image";
	scenario_source_graph_state &s = S();
	if (!s_spawnNode(kind, s.level_ai_set_obj_image_node_count)) {
		return 0;
	}
	static const u32 monitors[] = { OBJTYPE_SINGLEMONITOR, OBJTYPE_MULTIMONITOR };
	s32 rows = 0;
	if (!s_objectsPresent(kind) || !s_aiGraphRequireRuntimeObjectTagAnyType(kind, tag_id, monitors, 2, &rows)) {
		s_aiGraphConsume(IMAGE_LEN);
		return 1;
	}
	s32 applied = 0;
	if (defaultobj *obj = s_placedObject(tag_id); obj && tvscreenSetImageByNum) {
		if (obj->type == OBJTYPE_SINGLEMONITOR) {
			tvscreenSetImageByNum(&((singlemonitorobj *)obj)->screen, image);
			applied = 1;
		} else if (obj->type == OBJTYPE_MULTIMONITOR && slot >= 0 && slot < MONITOR_SLOTS) {
			tvscreenSetImageByNum(&((multimonitorobj *)obj)->screens[slot], image);
			applied = 1;
		}
	}
	s_aiGraphConsume(IMAGE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_set_obj_image_logged,
			"SCENARIO.GRAPH: AI action set_obj_image tag=%d object_rows=%d slot=%d image_index=%d applied=%d "
			"source=%s objects=%s %s+objects.json",
			tag_id, rows, slot, image, applied, s.ai_lists_path, s.objects_path, BACKEND);
	return 1;
}

// [SECTION] doors

s32 scenarioSourceAiGraphExecuteSetDoorOpen(s32 tag_id)
{
	const char *kind = "set_door_open";
	scenario_source_graph_state &s = S();
	if (!s_spawnNode(kind, s.level_ai_set_door_open_node_count)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_objectsPresent(kind) || !s_aiGraphRequireRuntimeObjectTagType(kind, tag_id, OBJTYPE_DOOR, &rows)) {
		s_aiGraphConsume(DOOR_LEN);
		return 1;
	}
	s32 applied = 0;
	if (defaultobj *obj = s_placedObject(tag_id)) {
		// Fully open at once, and silently.
		doorobj *door = (doorobj *)obj;
		door->frac = door->maxfrac;
		door->fracspeed = 0.0f;
		door->lastopen60 = g_Vars.lvframe60;
		door->mode = 0;
		if (doorUpdateTiles && doorActivatePortal) {
			doorUpdateTiles(door);
			doorActivatePortal(door);
		}
		if (psStopSound) {
			psStopSound(obj->prop, 1, 0xffff);
		}
		applied = 1;
	}
	s_aiGraphConsume(DOOR_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_set_door_open_logged,
			"SCENARIO.GRAPH: AI action set_door_open tag=%d object_rows=%d applied=%d source=%s objects=%s "
			"%s+objects.json",
			tag_id, rows, applied, s.ai_lists_path, s.objects_path, BACKEND);
	return 1;
}

} // extern "C"
