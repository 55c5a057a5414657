/*
 * AI graph gates of a player's teleport: starting or ending it, and the
 * test for the moment its screen is full white; and a character's weapons
 * for a cutscene.
 *
 * All three follow the handled contract: nonzero means the gate has
 * consumed the command or taken its branch. A refused check consumes the
 * command (or takes the false branch) without acting. A teleport's work is
 * done as the character's player, and the previously current player is made
 * current again afterwards.
 *
 * The differences from the legacy paths: a character that is no player is
 * refused (its player slot fails the check), where the legacy path acts on
 * the current player. The cutscene weapon hands a weapon or model the
 * catalog does not name back to the legacy path, and gives no weapon number
 * without a model of its own (0 and 1) the player manager's default model.
 *
 * Index: [SECTION] helpers, teleports, the cutscene weapon.
 */
#include "scenario_source_ai.h"

#include "game/player.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The held weapons belong to the props library, above this one; a program without it has no weapons to change. */
extern "C" {
struct prop *weaponCreateForChr(struct chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags, struct weaponobj *obj,
		struct modeldef *modeldef) __attribute__((weak));
void weaponDeleteFromChr(struct chrdata *chr, s32 hand) __attribute__((weak));
}

namespace {

using aigraph::asPlayer;
using aigraph::inlineNode;
using aigraph::playerSlotOf;

// [SECTION] helpers

constexpr s32 TELEPORT_LEN = 5;
constexpr s32 WHITE_LEN = 4;
constexpr s32 SOUND_START = 1075;
constexpr s32 SOUND_COMPLETE = 32853;
constexpr const char *R_AI = "missing ai/ailists.json source";
constexpr s32 CUTSCENE_WEAPON_LEN = 5;
constexpr s32 NO_WEAPON = 255;
constexpr u32 LEFT_HANDED = 0x10000000; // the second weapon goes to the left hand

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The character's player slot and player once the slot check passes; false after a reported refusal. */
bool s_teleportPlayer(const char *kind, chrdata *chr, s32 *out_num, player **out_player)
{
	*out_num = chr ? playerSlotOf(chr) : -1;
	*out_player = nullptr;
	return s_aiGraphRequireRuntimePlayerSlot(kind, *out_num, out_player) && *out_player;
}

} // namespace

extern "C" {

// [SECTION] teleports

s32 scenarioSourceAiGraphExecuteChrBeginOrEndTeleport(chrdata *basechr, s32 chrnum, s32 pad_id)
{
	const char *kind = "chr_begin_or_end_teleport";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_action_chr_begin_or_end_teleport_logged;
	const s32 node = inlineNode(kind, "missing scenario.ai.action.%s node",
			s.level_ai_chr_begin_or_end_teleport_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, padRows = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		s_aiGraphConsume(TELEPORT_LEN);
		return 1;
	}
	const char *sound = "none";
	if (pad_id != 0) {
		if (!s_aiGraphSourcePresent(s.pads_path)) {
			s_aiGraphRuntimeFailure(kind, "missing pads.json source");
			s_aiGraphConsume(TELEPORT_LEN);
			return 1;
		}
		if (!s_aiGraphRequireRuntimePad(kind, pad_id, &padRows)
				|| !(sound = s_aiGraphResolveAudioCatalogId(kind, SOUND_START, "teleport start"))) {
			s_aiGraphConsume(TELEPORT_LEN);
			return 1;
		}
	}
	s32 num = -1;
	player *p = nullptr;
	if (!s_teleportPlayer(kind, chr, &num, &p)) {
		s_aiGraphConsume(TELEPORT_LEN);
		return 1;
	}
	asPlayer(num, [&] {
		player *cur = g_Vars.currentplayer;
		if (pad_id != 0) {
			cur->teleporttime = 0;
			cur->teleportstate = 1;
			cur->teleportpad = (u16)pad_id;
			cur->teleportcamerapad = 0;
			s_aiGraphPlayTeleportSound(SOUND_START);
		} else {
			cur->teleportstate = 4;
			cur->teleporttime = 0;
		}
	});
	s_aiGraphConsume(TELEPORT_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action chr_begin_or_end_teleport chr=%d chr_rows=%d target_chr=%d player=%d "
			"player_checked=1 pad=%d found=%d pad_rows=%d sound_id=%s source=%s pads=%s "
			"backend=graph.ai.action.teleport_cutscene_weapon+ai/ailists.json+pads.json+audio",
			chrnum, rows, chr ? chr->chrnum : -1, num, pad_id, pad_id != 0 ? 1 : 0, padRows, sound,
			s.ai_lists_path, s.pads_path[0] ? s.pads_path : "(not-required)");
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfChrTeleportFullWhite(chrdata *basechr, s32 chrnum, s32 label)
{
	const char *kind = "if_chr_teleport_full_white";
	scenario_source_graph_state &s = S();
	s32 *logged = &s.ai_condition_if_chr_teleport_full_white_logged;
	const s32 node = inlineNode(kind, "missing scenario.ai.condition.%s node",
			s.level_ai_if_chr_teleport_full_white_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, num = -1;
	chrdata *chr = nullptr;
	player *p = nullptr;
	if (node < 0 || !aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)
			|| !s_teleportPlayer(kind, chr, &num, &p)) {
		aigraph::applyBranch(0, label, WHITE_LEN);
		return 1;
	}
	const char *sound = "none";
	if (p->teleportstate > 2
			&& !(sound = s_aiGraphResolveAudioCatalogId(kind, SOUND_COMPLETE, "teleport complete"))) {
		aigraph::applyBranch(0, label, WHITE_LEN);
		return 1;
	}
	const s32 branch = asPlayer(num, [&] {
		player *cur = g_Vars.currentplayer;
		if (cur->teleportstate <= 2) {
			return 0;
		}
		s_aiGraphPlayTeleportSound(SOUND_COMPLETE);
		cur->teleportstate = 3;
		return 1;
	});
	aigraph::applyBranch(branch, label, WHITE_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_teleport_full_white chr=%d chr_rows=%d target_chr=%d player=%d "
			"player_checked=1 label=%d branch=%d sound_id=%s source=%s "
			"backend=graph.ai.action.teleport_cutscene_weapon+ai/ailists.json+audio",
			chrnum, rows, chr->chrnum, num, label, branch, sound, s.ai_lists_path);
	return 1;
}

// [SECTION] the cutscene weapon

s32 scenarioSourceAiGraphExecuteChrSetCutsceneWeapon(chrdata *basechr, s32 chrnum, s32 weaponnum, s32 fallback_weaponnum)
{
	const char *kind = "chr_set_cutscene_weapon";
	scenario_source_graph_state &s = S();
	const s32 node = inlineNode(kind, "missing scenario.ai.action.%s node",
			s.level_ai_chr_set_cutscene_weapon_node_count, { { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		s_aiGraphConsume(CUTSCENE_WEAPON_LEN);
		return 1;
	}
	const s32 model = s_aiGraphWeaponModelNumOrNone(weaponnum);
	const s32 fallbackModel = s_aiGraphWeaponModelNumOrNone(fallback_weaponnum);
	const char *weaponId = s_aiGraphResolveWeaponCatalogId(kind, weaponnum, "weapon");
	const char *modelId = weaponId ? s_aiGraphResolveWeaponModelCatalogId(kind, weaponnum, model, "weapon") : nullptr;
	const char *fallbackId = modelId ? s_aiGraphResolveWeaponCatalogId(kind, fallback_weaponnum, "fallback_weapon")
									 : nullptr;
	const char *fallbackModelId = fallbackId
			? s_aiGraphResolveWeaponModelCatalogId(kind, fallback_weaponnum, fallbackModel, "fallback_weapon")
			: nullptr;
	if (!fallbackModelId) {
		// Reported; the legacy path places what the catalog does not name.
		return 0;
	}
	s32 applied = 0;
	auto remove = [&] {
		if (weaponDeleteFromChr) {
			weaponDeleteFromChr(chr, 1);
			weaponDeleteFromChr(chr, 0);
			applied = 1;
		}
	};
	auto create = [&](s32 modelnum, s32 weapon, u32 flags) {
		if (modelnum >= 0 && weaponCreateForChr) {
			weaponCreateForChr(chr, modelnum, weapon, flags, nullptr, nullptr);
			applied = 1;
		}
	};
	if (!chr) {
	} else if (weaponnum == NO_WEAPON && fallback_weaponnum == NO_WEAPON) {
		// The pistols stay for the camera; anything bigger is put away.
		prop *held = chr->weapons_held[0];
		const s32 heldnum = held && held->weapon ? held->weapon->gunsettings.weaponnum : -1;
		if (held && !(heldnum >= 2 && heldnum <= 10)) {
			remove();
		}
	} else if (weaponnum == NO_WEAPON) {
		if (!chr->weapons_held[0] && !chr->weapons_held[1]) {
			create(fallbackModel, fallback_weaponnum, 0);
		}
	} else {
		remove();
		create(model, weaponnum, 0);
		create(fallbackModel, fallback_weaponnum, LEFT_HANDED);
	}
	s_aiGraphConsume(CUTSCENE_WEAPON_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_chr_set_cutscene_weapon_logged,
			"SCENARIO.GRAPH: AI action chr_set_cutscene_weapon chr=%d chr_rows=%d target_chr=%d weapon_id=%s "
			"model_id=%s fallback_weapon_id=%s fallback_model_id=%s applied=%d source=%s "
			"backend=graph.ai.action.teleport_cutscene_weapon+ai/ailists.json",
			chrnum, rows, chr ? chr->chrnum : -1, weaponId, modelId, fallbackId, fallbackModelId, applied,
			s.ai_lists_path);
	return 1;
}

} // extern "C"
