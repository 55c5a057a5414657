/*
 * AI graph gates of spawning and equipment: a character spawned at a pad or
 * beside another, a weapon and a hat for the running character, a monitor's
 * image, an object's animation and a door opened at once.
 *
 * All of them follow the handled contract: nonzero means the gate has
 * consumed the command or taken its branch. A refused check consumes the
 * command (or takes the false branch) without acting.
 *
 * The difference from the legacy paths: set_obj_image acts only on a
 * checked monitor (object type 10 or 11), where the legacy path looks any
 * tagged object up. A spawned character is entered in the table of
 * characters spawned by gates, so that later references to it pass; a full
 * table is reported after the character was made and the branch is still
 * taken.
 *
 * Index: [SECTION] helpers, spawns, weapons, hats, monitors, object
 * animations, doors.
 */
#include "scenario_source_ai.h"

#include <stdio.h>

#include "game/chr.h"
#include "game/cheats.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "lib/ailist.h"
#include "lib/anim.h"
#include "lib/model.h"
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
anim *modelmgrInstantiateAnim(void) __attribute__((weak));
f32 bgGetStageTranslationThing(void) __attribute__((weak));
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
constexpr s32 SPAWN_AT_PAD_LEN = 13;
constexpr s32 SPAWN_AT_CHR_LEN = 12;
constexpr s32 OBJECT_ANIMATION_LEN = 8;
constexpr s32 TAG_MYSPECIAL = 255;
constexpr u16 FRAME_FIRST = 0xffff;
constexpr u16 FRAME_NEARLAST = 0xfffe;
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

/* A required pads.json source; its absence is reported. */
bool s_padsPresent(const char *kind)
{
	if (s_aiGraphSourcePresent(S().pads_path)) {
		return true;
	}
	s_aiGraphRuntimeFailure(kind, "missing pads.json source");
	return false;
}

/* The body and head ids of a spawn, both resolved (and both may report) before either is tested. */
bool s_spawnIds(const char *kind, s32 body, s32 head, const char **body_id, const char **head_id)
{
	*body_id = s_aiGraphResolveBodyCatalogId(kind, body, "spawn");
	*head_id = s_aiGraphResolveHeadCatalogId(kind, head, "spawn");
	return *body_id && *head_id;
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

// [SECTION] spawns

s32 scenarioSourceAiGraphExecuteSpawnChrAtPad(chrdata *chr, s32 body, s32 head, s32 pad, u16 ailistid,
		u32 spawnflags, s32 label)
{
	const char *kind = "spawn_chr_at_pad";
	scenario_source_graph_state &s = S();
	if (!s_spawnNode(kind, s.level_ai_spawn_chr_at_pad_node_count)) {
		return 0;
	}
	s32 pad_rows = 0;
	const char *body_id = nullptr, *head_id = nullptr;
	if (!s_padsPresent(kind) || !s_aiGraphRequireRuntimePad(kind, pad, &pad_rows)
			|| !s_spawnIds(kind, body, head, &body_id, &head_id)) {
		s_aiGraphConsume(SPAWN_AT_PAD_LEN);
		return 1;
	}
	prop *spawned = chrSpawnAtPad(chr, body, head, pad, ailistFindById(ailistid), spawnflags);
	if (spawned) {
		// A full table is reported; the character is made all the same, so the branch is still taken.
		s_aiGraphRegisterSourceSpawnedChr(kind, spawned);
	}
	const s32 pass = spawned != nullptr;
	s_aiGraphApplyBranch(pass, label, SPAWN_AT_PAD_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_spawn_chr_at_pad_logged,
			"SCENARIO.GRAPH: AI action spawn_chr_at_pad body_id=%s head_id=%s pad=%d found=1 pad_rows=%d ailist=%u "
			"pass=%d source=%s pads=%s %s+pads.json",
			body_id, head_id, pad, pad_rows, (u32)ailistid, pass, s.ai_lists_path, s.pads_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSpawnChrAtChr(chrdata *chr, s32 body, s32 head, s32 chrnum, u16 ailistid,
		u32 spawnflags, s32 label)
{
	const char *kind = "spawn_chr_at_chr";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_spawn_chr_at_chr_logged;
	if (!s_spawnNode(kind, s.level_ai_spawn_chr_at_chr_node_count)) {
		return 0;
	}
	const char *body_id = nullptr, *head_id = nullptr;
	s32 rows = 0;
	chrdata *target = nullptr;
	if (!s_spawnIds(kind, body, head, &body_id, &head_id)
			|| !aigraph::resolveChrRef(kind, chr, chrnum, false, !*logged, &rows, &target)) {
		s_aiGraphConsume(SPAWN_AT_CHR_LEN);
		return 1;
	}
	prop *spawned = nullptr;
	if (target && target->prop) {
		spawned = chrSpawnAtChr(chr, body, head, (u32)chrnum, ailistFindById(ailistid), spawnflags);
		if (spawned) {
			s_aiGraphRegisterSourceSpawnedChr(kind, spawned);
		}
	}
	const s32 pass = spawned != nullptr;
	s_aiGraphApplyBranch(pass, label, SPAWN_AT_CHR_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action spawn_chr_at_chr body_id=%s head_id=%s chr=%d chr_rows=%d target_chr=%d "
			"ailist=%u pass=%d source=%s %s",
			body_id, head_id, chrnum, rows, target ? target->chrnum : -1, (u32)ailistid, pass, s.ai_lists_path,
			BACKEND);
	return 1;
}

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

// [SECTION] object animations

s32 scenarioSourceAiGraphExecuteObjectDoAnimation(s32 anim_id, s32 tag_id, s32 speed_divisor, s32 startframe)
{
	const char *kind = "object_do_animation";
	scenario_source_graph_state &s = S();
	if (!s_spawnNode(kind, s.level_ai_object_do_animation_node_count)) {
		return 0;
	}
	const char *source = nullptr;
	u32 clip = 0;
	const char *id = nullptr;
	if (!s_objectsPresent(kind)
			|| !(id = s_aiGraphResolveAnimationCatalogId(kind, anim_id, "object", &source, &clip))) {
		s_aiGraphConsume(OBJECT_ANIMATION_LEN);
		return 1;
	}
	// Tag 255 names the running character's special object; without one nothing happens.
	s32 tag = tag_id, chr_rows = 0, source_chr = -1;
	if (tag_id == TAG_MYSPECIAL) {
		chrdata *chr = g_Vars.chrdata;
		if (!chr) {
			tag = -1;
		} else if (!s_aiGraphRequireRuntimeCharacterStatePointer(kind, chr, &chr_rows, &source_chr)) {
			s_aiGraphConsume(OBJECT_ANIMATION_LEN);
			return 1;
		} else {
			tag = chr->myspecial;
		}
	}
	s32 object_rows = 0;
	if (tag >= 0 && !s_aiGraphRequireRuntimeObjectTag(kind, tag, &object_rows)) {
		s_aiGraphConsume(OBJECT_ANIMATION_LEN);
		return 1;
	}
	const u16 code = (u16)startframe;
	f32 start = (f32)code;
	if (code == FRAME_FIRST) {
		start = 0.0f;
	} else if (code == FRAME_NEARLAST) {
		const s32 frames = animGetNumFrames((s16)anim_id) - 2;
		start = frames > 0 ? (f32)frames : 0.0f;
	}
	s32 applied = 0;
	defaultobj *obj = tag >= 0 ? s_placedObject(tag) : nullptr;
	if (model *m = obj ? obj->model : nullptr) {
		if (!m->anim && modelmgrInstantiateAnim) {
			m->anim = modelmgrInstantiateAnim();
		}
		if (m->anim) {
			// A divisor of 0 plays at full speed, as 1 does, rather than dividing by zero.
			const f32 speed = 1.0f / (f32)(speed_divisor ? speed_divisor : 1);
			if (playerCurrentCutsceneInProgress() && code != FRAME_NEARLAST) {
				start += (f32)g_CutsceneFrameOverrun240 * speed * 0.25f;
			}
			animInit(m->anim);
			modelSetAnimation(m, (s16)anim_id, 0, start, speed, 0.0f);
			const f32 translation = bgGetStageTranslationThing ? bgGetStageTranslationThing() : 1.0f;
			modelSetAnimScale(m, translation * m->scale * 100.0f);
			applied = 1;
		}
	}
	s_aiGraphConsume(OBJECT_ANIMATION_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_object_do_animation_logged,
			"SCENARIO.GRAPH: AI action object_do_animation anim_id=%s anim_source=%s clip_bytes=%u tag=%d "
			"resolved_tag=%d object_rows=%d chr_rows=%d source_chr=%d speed_divisor=%d startframe=%u applied=%d "
			"source=%s objects=%s %s+objects.json",
			id, source ? source : "none", clip, tag_id, tag, object_rows, chr_rows, source_chr, speed_divisor,
			(u32)code, applied, s.ai_lists_path, s.objects_path, BACKEND);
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
