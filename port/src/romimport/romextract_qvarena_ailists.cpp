/*
 * "ai/ailists.json" of a stage package: one row per AI command of every list
 * in the converted setup's list table, with its opcode, name and raw operand
 * bytes (the byte code stays big-endian), plus one level-graph command node
 * and one link from the AI-lists node per command. The opcode names and the
 * semantic kinds derived from them are the vocabulary the scenario compiler
 * and its AI gates share with this export.
 *
 * Every command's length is read with the file end as its limit (a print's
 * text must find its zero byte inside the file); a length of 0 or 1 (an
 * unnamed slot or an opcode above the table) fails the build.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "game/ailist_bytecode.h"
#include "romextract_qvarena_internal.h"

using namespace qvarena;

namespace {

// Upper bound on table entries read. Reaching it ends the walk without an error, so a longer table
// would be cut short, not refused.
constexpr u32 kMaxLists = 16384;
// Upper bound for one list, not for the whole file. A list that reaches it without an end command
// simply stops there and still counts as a list.
constexpr u32 kMaxCommands = 65536;

/* Names by opcode; null slots are named "command". */
const char *const kOpcodeNames[AI_OPCODE_COUNT] = {
	"go_to_next", "go_to_first", "label", "yield", "end", "set_list", "set_return_list", "set_shot_list",
	"return", "stop", "kneel", "chr_do_animation", "if_idle", "be_surprised_one_hand", "be_surprised_look_around",
	"try_sidestep", "try_jump_out", "try_run_sideways", "try_attack_walk", "try_attack_run", "try_attack_roll",
	"try_attack_stand", "try_attack_kneel", "try_modify_attack", "face_entity", "ai_0019", "chr_damage_chr",
	"consider_grenade_throw", "drop_item", "jog_to_pad", "go_to_pad_preset", "walk_to_pad", "run_to_pad",
	"set_path", "start_patrol", "if_patrolling", "surrender", "fade_out", "remove_chr", "try_start_alarm",
	"activate_alarm", "deactivate_alarm", "try_run_from_target", "try_jog_to_target_prop",
	"try_walk_to_target_prop", "try_run_to_target_prop", "try_go_to_cover_prop", "try_jog_to_chr",
	"try_walk_to_chr", "try_run_to_chr", "if_stopped", "if_chr_dead", "if_chr_death_animation_finished",
	"if_can_see_target", "random", "if_random_less_than", "if_random_greater_than", "if_can_hear_alarm",
	"if_alarm_active", "if_gas_active", "if_hears_target", "if_saw_injury", "if_saw_death", "if_los_to_target",
	"if_target_nearly_in_sight", "if_nearly_in_targets_sight", "set_pad_preset_to_pad_on_route_to_target",
	"if_saw_target_recently", "if_heard_target_recently", "if_los_to_chr", "if_never_been_on_screen",
	"if_on_screen", "if_chr_in_on_screen_room", "if_room_is_on_screen", "if_target_aiming_at_me", "if_near_miss",
	"if_sees_suspicious_item", "if_target_in_fov_left", "if_check_fov_with_target", "if_target_out_of_fov_left",
	"if_target_in_fov", "if_target_out_of_fov", "if_distance_to_target_less_than",
	"if_distance_to_target_greater_than", "if_chr_distance_to_pad_less_than",
	"if_chr_distance_to_pad_greater_than", "if_distance_to_chr_less_than", "if_distance_to_chr_greater_than",
	"ai_0058", "if_distance_from_target_to_pad_less_than", "if_distance_from_target_to_pad_greater_than",
	"if_chr_in_room", "if_target_in_room", "if_chr_has_object", "if_weapon_thrown", "if_weapon_thrown_on_object",
	"if_chr_has_weapon_equipped", "if_gun_unclaimed", "if_object_healthy", "if_chr_activated_object", nullptr,
	"obj_interact", "destroy_object", "ai_0067", "chr_drop_items", "chr_drop_weapon", "give_object_to_chr",
	"object_move_to_pad", "open_door", "close_door", "if_door_state", "if_object_is_door", "lock_door",
	"unlock_door", "if_door_locked", "if_objective_complete", "if_objective_failed", "ai_0075",
	"set_pad_preset_to_target_quadrant", "if_difficulty_less_than", "if_difficulty_greater_than",
	"if_stage_timer_less_than", "if_stage_timer_greater_than", "if_stage_id_less_than",
	"if_stage_id_greater_than", "if_num_arghs_less_than", "if_num_arghs_greater_than",
	"if_num_close_arghs_less_than", "if_num_close_arghs_greater_than", "if_chr_health_greater_than",
	"if_chr_health_less_than", "if_injured", "set_morale", "add_morale", "chr_add_morale", "subtract_morale",
	"if_morale_less_than", "if_morale_less_than_random", "set_alertness", "add_alertness", "chr_add_alertness",
	"subtract_alertness", "if_alertness", "if_chr_alertness_less_than", "if_alertness_less_than_random",
	"noop_0091", "set_hear_distance", "set_view_distance", "set_grenade_probability", "set_chr_num",
	"set_max_damage", "add_health", "set_reaction_speed", "set_recovery_speed", "set_accuracy", "set_flag",
	"unset_flag", "if_has_flag", "chr_set_flag", "chr_unset_flag", "if_chr_has_flag", "set_stage_flag",
	"unset_stage_flag", "if_stage_flag_eq", "set_chrflag", "unset_chrflag", "if_has_chrflag", "chr_set_chrflag",
	"chr_unset_chrflag", "if_chr_has_chrflag", "set_obj_flag", "unset_obj_flag", "if_obj_has_flag",
	"set_obj_flag_2", "unset_obj_flag_2", "if_obj_has_flag_2", "set_chr_preset", "set_chr_target",
	"set_pad_preset", "chr_set_pad_preset", "chr_copy_pad_preset", "print", "restart_timer", "reset_timer",
	"pause_timer", "resume_timer", "if_timer_stopped", "if_timer_greater_than_random", "if_timer_less_than",
	"if_timer_greater_than", "show_countdown_timer", "hide_countdown_timer", "set_countdown_timer_value",
	"stop_countdown_timer", "start_countdown_timer", "if_countdown_timer_stopped", "if_countdown_timer_less_than",
	"if_countdown_timer_greater_than", "spawn_chr_at_pad", "spawn_chr_at_chr", "try_equip_weapon",
	"try_equip_hat", "duplicate_chr", "show_hudmsg", "show_hudmsg_top_middle", "speak", "play_sound",
	"set_object_sound_playing", "play_repeating_sound_from_pad", "set_object_sound_volume",
	"set_object_sound_volume_by_distance", "audio_mute_channel", "if_object_sound_volume_less_than",
	"hovercar_begin_path", "set_vehicle_speed", "set_rotor_speed", "noop_00d8", "noop_00d9", "set_obj_image",
	"noop_00db", "end_level", "end_cutscene", "warp_mir_to_pad", "warp_mir_to_tag", "revoke_control",
	"grant_control", "chr_move_to_pad", "player_fade_in", "players_fade_out", "if_colour_fade_complete", nullptr,
	nullptr, "set_door_open", "chr_delete_weapon", "if_num_players_less_than", "if_chr_ammo_quantity_less_than",
	"chr_draw_weapon", "chr_draw_weapon_in_cutscene", "set_player_force_speed", "if_obj_in_room", "ai_00f0",
	"if_attacking", "switch_to_alt_sky", "chr_set_invincible", "prepare_warp_orbit", "begin_warp_latch",
	"if_warp_latch_complete", "if_all_objectives_complete", "if_player_is_invincible", "play_x_track",
	"stop_x_track", "chr_explosions", "if_kill_count_greater_than", "if_trigger_shot_list", "kill_varek",
	"be_surprised_surrender", "noop_0100", "noop_0101", "set_lights", "if_prop_preset_blocking_sight_to_target",
	"remove_object_at_prop_preset", "if_prop_preset_height_less_than", "set_target",
	"if_presets_target_is_not_my_target", "if_chr_target", "set_chr_preset_to_chr_near_self",
	"set_chr_preset_to_chr_near_pad", "chr_set_team", "if_compare_chr_presets_team", "noop_010d", "set_shield",
	"if_chr_shield_less_than", "if_chr_shield_greater_than", "set_camera_animation", "object_do_animation",
	"if_in_cutscene", "enable_chr", "disable_chr", "enable_obj", "disable_obj", "set_obj_flag_3",
	"unset_obj_flag_3", "if_obj_has_flag_3", "chr_set_hidden_flag", "chr_unset_hidden_flag",
	"if_chr_has_hidden_flag", "if_human", "if_zozevo", "if_safety_2_less_than", "find_cover",
	"find_cover_within_dist", "find_cover_outside_dist", "go_to_cover", "check_cover_out_of_sight",
	"if_player_using_cmp_or_ar_34", "detect_enemy_on_same_floor", "detect_enemy", "if_safety_less_than",
	"if_target_moving_slowly", "if_target_moving_closer", "if_target_moving_away", nullptr, nullptr,
	"release_cover", "say_quip", "increase_squadron_alertness", "set_action", "set_team_orders", "if_orders",
	"if_has_orders", "retreat", "if_chr_in_squadron_doing_action", "if_channel_free", "ai_0139",
	"set_chr_preset_to_unalerted_teammate", "set_squadron", "face_cover", "if_dangerous_object_nearby", "ai_013e",
	"if_heli_weapons_armed", "if_hoverbot_next_step", "shuffle_investigation_terminals",
	"set_pad_preset_to_investigation_terminal", "heli_arm_weapons", "heli_unarm_weapons", "rebuild_teams",
	"rebuild_squadrons", "if_squadron_is_dead", "chr_set_listening", "if_chr_listening", "if_true",
	"if_not_listening", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	"if_num_chrs_in_squadron_greater_than", nullptr, nullptr, nullptr, nullptr, "set_tinted_glass_enabled",
	nullptr, nullptr, nullptr, "play_track_isolated", "play_default_tracks", nullptr, nullptr, nullptr, nullptr,
	nullptr, nullptr, nullptr, nullptr, "if_chr_injured_target", "if_action", "hovercopter_fire_rocket",
	"if_shield_damaged", "if_natural_anim", "if_y", "play_repeating_sound_from_object", "noop_016c",
	"chr_adjust_motion_blur", "damage_chr_by_amount", "if_chr_has_no_gun", "do_gun_command",
	"if_distance_to_gun_less_than", "recover_gun", "chr_copy_properties", "if_cutscene_button_pressed",
	"reorient_for_cutscene_stop", "if_bot_respawning", "player_auto_walk", "if_player_auto_walk_finished",
	"play_sound_from_entity", "if_los_to_attack_target", "if_chr_knocked_out", "assign_sound",
	"play_cutscene_track", "stop_cutscene_track", "play_temporary_track", "stop_ambient_track",
	"if_player_looking_at_object", "punch_or_kick", "if_target_is_player", "try_attack_amount",
	"mp_init_simulants", "if_sound_timer", "set_target_to_eyespy_if_in_sight", "if_lift_stationary",
	"lift_go_to_stop", "if_lift_at_stop", "configure_rain", "chr_toggle_model_part", "activate_lift",
	"mini_zozevo_try_pounce", "if_object_distance_to_pad_less_than", "set_savefile_flag", "unset_savefile_flag",
	"if_savefile_flag_is_set", "if_savefile_flag_is_unset", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
	nullptr, nullptr, nullptr, nullptr, "if_obj_health_less_than", "set_obj_health",
	"set_chr_special_death_animation", "set_room_to_search", "say_ci_staff_quip", "do_preset_animation",
	"show_hudmsg_middle", "if_using_lift", "if_target_y_difference_less_than", "if_chr_not_talking", nullptr,
	nullptr, "if_player_chr_portal_distance_less_than", "if_num_knocked_out_chrs", nullptr, "release_object",
	"clear_inventory", "chr_grab_object", nullptr, "shuffle_ruins_pillars", "set_wind_speed", "toggle_p1p2",
	"if_chr_reposition_valid", "chr_set_p1p2", "configure_snow", "chr_set_cloaked", "set_autogun_target_team",
	"shuffle_pelagic_switches", "try_attack_lie", "noop_01bb", "if_pouncebits_eq", "if_training_pc_holographed",
	"if_player_using_device", "chr_begin_or_end_teleport", "if_chr_teleport_full_white", "set_punch_dodge_list",
	"set_shooting_at_me_list", "set_dark_room_list", "set_player_dead_list", "avoid", "set_dodge_rating",
	"set_unarmed_dodge_rating", "title_init_mode", "try_exit_title", "chr_set_cutscene_weapon", "fade_screen",
	"if_fade_complete", "set_chr_hudpiece_visible", "set_passive_mode", "chr_set_firing_in_cutscene",
	"set_portal_flag", "obj_set_model_part_visible", "chr_emit_sparks", "set_dr_zudedo_images", "set_room_flag",
	"show_cutscene_chrs", "configure_environment", "if_distance_to_target_2_less_than",
	"if_distance_to_target_2_greater_than", "play_sound_from_prop", "play_temporary_primary_track", "chr_kill",
	"remove_weapon_from_inventory", "if_music_event_queue_is_empty", "if_coop_mode",
	"if_chr_same_floor_distance_to_pad_less_than", "remove_references_to_chr",
};

// Pairs an opcode with a semantic kind that its name in kOpcodeNames would not reliably yield.
struct FixedKind {
	u16 opcode;
	const char *kind;
};

// Checked before the name rule in s_aiOpcodeSemanticKind, so an entry here wins over the prefix of
// the name. It also folds variants together: 0x00ad is named "set_obj_flag_2" and 0x0118
// "set_obj_flag_3", yet both get the kind that the name rule gives plain "set_obj_flag" (0x00aa).
// A renamed kind here changes the exported vocabulary even when the opcode names stay the same.
const FixedKind kFixedKinds[] = {
	{ 0x0000, "scenario.ai.control.go_to_next" }, { 0x0001, "scenario.ai.control.go_to_first" },
	{ 0x0002, "scenario.ai.control.label" }, { 0x0003, "scenario.ai.control.yield" },
	{ 0x0004, "scenario.ai.control.end" }, { 0x0008, "scenario.ai.control.return" },
	{ 0x0019, "scenario.ai.action.apply_gset_damage" },
	{ 0x0075, "scenario.ai.condition.if_waypoint_within_quadrant" },
	{ 0x00ad, "scenario.ai.action.set_obj_flag" }, { 0x0118, "scenario.ai.action.set_obj_flag" },
	{ 0x00ae, "scenario.ai.action.unset_obj_flag" }, { 0x0119, "scenario.ai.action.unset_obj_flag" },
	{ 0x00af, "scenario.ai.action.if_obj_has_flag" }, { 0x011a, "scenario.ai.action.if_obj_has_flag" },
	{ 0x00c0, "scenario.ai.action.set_countdown_timer" }, { 0x0139, "scenario.ai.action.orbit_target" },
	{ 0x016c, "scenario.ai.action.noop" }, { 0x0192, "scenario.ai.action.if_savefile_flag_set" },
	{ 0x0193, "scenario.ai.action.if_savefile_flag_unset" },
};

/* The command's length with the file end as the limit; 0 when a print's text has no zero byte before it. */
u32 s_commandLength(const u8 *data, u32 size, u32 at)
{
	// Reads two bytes without a check, so the caller must have at least two left at this offset;
	// the command loop tests that first. The high byte comes first: bytes 00 c9 give 0x00c9.
	const u16 opcode = (u16)(data[at] << 8 | data[at + 1]);
	if (opcode != AI_OPCODE_PRINT) {
		// This length depends on the opcode alone and knows nothing of the file end. The caller
		// therefore has to compare it with the bytes that remain before it touches the operands.
		return chraiCommandLengthForOpcode(opcode);
	}
	// The search starts after the opcode and covers only what is left of the file. With exactly
	// two bytes left the count is 0, nothing is found and the length becomes 0; with fewer, the
	// unsigned subtraction would wrap.
	const u8 *nul = (const u8 *)memchr(data + at + 2, 0, size - at - 2);
	// The length includes both the opcode and the zero byte. For the text "Hi" the zero byte lies
	// 4 bytes after the command start, so the command is 5 bytes long and the next one begins
	// right behind the zero.
	return nul ? (u32)(nul - (data + at)) + 1 : 0;
}

// Resolves the asset numbers inside a few commands to catalog ids. All four outputs are first set
// to the empty string, so a command that names no asset, or is too short for its operands, still
// gives the row writer something to print in every column.
void s_annotations(const u8 *cmd, u32 len, const char **model, const char **weapon, const char **body,
		const char **head)
{
	// Relies on the command having at least two bytes, which the caller ensures by refusing
	// lengths of 0 and 1 before it calls this.
	const u16 opcode = (u16)(cmd[0] << 8 | cmd[1]);
	const u8 *op = cmd + 2;
	*model = *weapon = *body = *head = "";
	// The length tests count the two opcode bytes: reading op[0] and op[1] touches command bytes 2
	// and 3, hence more than 3. Model numbers are two bytes, high byte first, so operands 01 2c
	// mean model 300. Weapon, body and head numbers take one byte each, and the head is read as
	// signed, so a byte of ff is passed on as -1 and not as 255.
	if ((opcode == 0x001c || opcode == 0x00c9) && len > 3) {
		*model = catalogId(catalogModelIdByModelnum(op[0] << 8 | op[1]));
	} else if (opcode == 0x00c8 && len > 4) {
		*model = catalogId(catalogModelIdByModelnum(op[0] << 8 | op[1]));
		*weapon = catalogId(catalogWeaponIdByRuntimeWeaponNum(op[2]));
	} else if (opcode == 0x01dc && len > 2) {
		*weapon = catalogId(catalogWeaponIdByRuntimeWeaponNum(op[0]));
	} else if ((opcode == 0x00c6 || opcode == 0x00c7) && len > 3) {
		*body = catalogId(catalogBodyIdByBodynum(op[0]));
		*head = catalogId(catalogHeadIdByHeadnum((s8)op[1]));
	}
}

} // namespace

extern "C" {

// Does not return null. Null slots and opcodes beyond the table both come back as "command", so
// callers can print or compare the result directly.
const char *s_aiOpcodeName(u16 opcode)
{
	// The bound is tested before the table is indexed, because the opcode comes straight from file
	// bytes and can be as high as 0xffff.
	const char *name = opcode < AI_OPCODE_COUNT ? kOpcodeNames[opcode] : nullptr;
	return name ? name : "command";
}

// Chooses the kind in a fixed order: the exception table first, then the prefix of the name, then
// the plain action form. The result is cut to the buffer size if it does not fit, and stays
// terminated.
void s_aiOpcodeSemanticKind(u16 opcode, const char *name, char *out, size_t n)
{
	// Without a buffer there is nowhere to write even a terminator, so the call does nothing.
	if (!out || n == 0) {
		return;
	}
	// A linear search is enough for a table this short. The first match ends the function, so an
	// opcode listed twice would use its earlier entry.
	for (const FixedKind &k : kFixedKinds) {
		if (k.opcode == opcode) {
			snprintf(out, n, "%s", k.kind);
			return;
		}
	}
	// Gives a null name the same fallback as s_aiOpcodeName, because the strncmp calls below need
	// a real string.
	if (!name) {
		name = "command";
	}
	// The prefix stays in the kind: "if_idle" becomes "scenario.ai.condition.if_idle", and
	// "consider_grenade_throw" also counts as a condition.
	if (strncmp(name, "if_", 3) == 0 || strncmp(name, "consider_", 9) == 0) {
		snprintf(out, n, "scenario.ai.condition.%s", name);
	} else if (strncmp(name, "noop_", 5) == 0) {
		// The number after the prefix is dropped, so "noop_0091" and "noop_00d8" end up with one
		// shared kind.
		snprintf(out, n, "scenario.ai.action.noop");
	} else {
		// Everything else is an action, including a nameless opcode, which yields
		// "scenario.ai.action.command".
		snprintf(out, n, "scenario.ai.action.%s", name);
	}
}

// Writes the bytes after the opcode as two-digit hex strings. A command of 00 1c 01 2c gives
// ["0x01", "0x2c"], and one of only two bytes gives an empty array. For a print, the closing zero
// byte is listed as well, since it is part of the length.
s32 s_appendAiOperandsJsonArray(qvscenario_textbuf_t *buf, const u8 *cmd, u32 len)
{
	if (s_textbufAppend(buf, "[") != 0) {
		return -1;
	}
	for (u32 i = 2; i < len; i++) {
		// The comma goes in front of every byte but the first operand, which sits at index 2, so
		// no trailing comma can appear.
		if (s_textbufAppendf(buf, "%s\"0x%02x\"", i > 2 ? ", " : "", cmd[i]) != 0) {
			return -1;
		}
	}
	return s_textbufAppend(buf, "]");
}

// Walks the list table and, for each command, appends to three buffers in step: a row, a node and
// a link. On -1 the buffers may already hold part of the output, so a caller must discard them.
// The ailists buffer receives a whole JSON document, while nodes and links receive only fragments
// that continue arrays the caller has open.
s32 s_buildAiListsTable(const u8 *setup, u32 size, qvscenario_textbuf_t *ailists, qvscenario_textbuf_t *nodes,
		qvscenario_textbuf_t *links, s32 *out_lists, s32 *out_commands)
{
	// Both counts are cleared before the first check, so every failure and the empty table leave
	// them at 0; they are set only once the whole table has been written.
	if (out_lists) {
		*out_lists = 0;
	}
	if (out_commands) {
		*out_commands = 0;
	}
	// The minimum of 64 bytes makes the 8-byte read at offset 48 below stay inside the file. The
	// opening text is appended last in the condition, so it is reached only when all pointers are
	// there.
	if (!setup || size < 64 || !ailists || !nodes || !links ||
			s_textbufAppend(ailists, "{\n  \"schema\": \"qv2.scenario.ai.lists.v1\",\n  \"rows\": [\n") != 0) {
		return -1;
	}
	// The table position is a 64-bit offset from the start of the file, not an address in memory.
	const u64 table = readAt<u64>(setup + 48);
	// A setup without a list table is valid. It gives a document with an empty rows array, and the
	// nodes and links stay as they were.
	if (table == 0) {
		return s_textbufAppend(ailists, "  ]\n}\n");
	}
	// At least one 16-byte entry must fit. The first test keeps the subtraction from wrapping:
	// with a size of 100, a table at 90 leaves only 10 bytes and is refused.
	if (table > size || size - table < 16) {
		return -1;
	}
	s32 lists = 0, rows = 0;
	// Entries are 16 bytes apart and each must fit as a whole. The walk ends at the first zero
	// list offset, but also, without an error, when the file has no room for another entry.
	for (u32 j = 0; j < kMaxLists && table + 16ull * j <= size && size - (table + 16ull * j) >= 16; j++) {
		const u8 *entry = setup + table + 16ull * j;
		const u64 list = readAt<u64>(entry);
		// A zero offset closes the table; entries after it are not looked at.
		if (list == 0) {
			break;
		}
		// The list must start inside the file. This also makes the cast to 32 bits below lossless
		// and keeps the first size - at from wrapping.
		if (list >= size) {
			return -1;
		}
		// Only the low 16 bits of the word are the id, so 0x00010401 would be exported as 0x0401.
		// Ids are not checked for duplicates; the position in the table is what keeps the node
		// names apart.
		const u32 id = readU32(entry + 8) & 0xFFFF;
		u32 at = (u32)list;
		// Stops when fewer than two bytes are left, since no opcode fits then. A list that runs to
		// the end of the file without an end command is therefore accepted.
		for (u32 c = 0; c < kMaxCommands && size - at >= 2; c++) {
			const u8 *cmd = setup + at;
			const u16 opcode = (u16)(cmd[0] << 8 | cmd[1]);
			const u32 len = s_commandLength(setup, size, at);
			// A length of 0 would keep the walk on the same spot, and one beyond the file end
			// would make the operand output read past the data. Passing this test also guarantees
			// that the next position is at most the file size.
			if (len <= 1 || len > size - at) {
				return -1;
			}
			const char *name = s_aiOpcodeName(opcode);
			char node[64], kind[128];
			// This id ties the three outputs together, so it must be unique: the table index
			// separates the lists and the command index the commands. The padding is only a
			// minimum width, and even the largest indices, 16383 and 65535, fit easily in the 64
			// bytes.
			snprintf(node, sizeof node, "scenario.ai.ailist_%04u.command.%04u", j, c);
			s_aiOpcodeSemanticKind(opcode, name, kind, sizeof kind);
			const char *model, *weapon, *body, *head;
			s_annotations(cmd, len, &model, &weapon, &body, &head);
			// Counted from the start of the list, not of the file: a command at 0x206 in a list
			// that starts at 0x200 has offset 6.
			const u32 offset = at - (u32)list;
			// The separator depends on the row count over all lists, not on the command index,
			// because the first command of a second list also needs a comma before it. The chain
			// of conditions stops at the first append that fails.
			if (s_textbufAppendf(ailists, "%s    { \"ailist_ref\": \"ailist_%04u\", \"list_id\": \"0x%04x\", \"graph_node\": ",
						rows ? ",\n" : "", j, id) != 0 ||
					s_textbufAppendJsonString(ailists, node) != 0 ||
					s_textbufAppendf(ailists, ", \"command_index\": %u, \"offset\": %u, \"opcode\": \"0x%04x\", \"opcode_name\": ",
							c, offset, opcode) != 0 ||
					s_textbufAppendJsonString(ailists, name) != 0 || s_textbufAppend(ailists, ", \"operands\": ") != 0 ||
					s_appendAiOperandsJsonArray(ailists, cmd, len) != 0 ||
					s_textbufAppend(ailists, ", \"model_catalog_id\": ") != 0 || s_textbufAppendJsonString(ailists, model) != 0 ||
					s_textbufAppend(ailists, ", \"weapon_catalog_id\": ") != 0 || s_textbufAppendJsonString(ailists, weapon) != 0 ||
					s_textbufAppend(ailists, ", \"body_catalog_id\": ") != 0 || s_textbufAppendJsonString(ailists, body) != 0 ||
					s_textbufAppend(ailists, ", \"head_catalog_id\": ") != 0 || s_textbufAppendJsonString(ailists, head) != 0 ||
					s_textbufAppend(ailists, " }") != 0) {
				return -1;
			}
			// The leading comma is unconditional, so the caller's node array must already hold an
			// element. The semantic kind is stored only here; the row in the AI list document
			// carries just the opcode name.
			if (s_textbufAppend(nodes, ",\n    { \"id\": ") != 0 || s_textbufAppendJsonString(nodes, node) != 0 ||
					s_textbufAppendf(nodes,
							", \"kind\": \"scenario.ai.command\", \"source\": \"ai/ailists.json\", \"ailist_ref\": "
							"\"ailist_%04u\", \"list_id\": \"0x%04x\", \"command_index\": %u, \"offset\": %u, \"opcode\": "
							"\"0x%04x\", \"opcode_name\": ",
							j, id, c, offset, opcode) != 0 ||
					s_textbufAppendJsonString(nodes, name) != 0 || s_textbufAppend(nodes, ", \"semantic_kind\": ") != 0 ||
					s_textbufAppendJsonString(nodes, kind) != 0 || s_textbufAppend(nodes, " }") != 0) {
				return -1;
			}
			// Also starts with a comma and so needs an earlier link in the array. The link starts
			// at "scenario.ai.lists", a node that this function does not create.
			if (s_textbufAppend(links, ",\n    { \"from\": \"scenario.ai.lists\", \"to\": ") != 0 ||
					s_textbufAppendJsonString(links, node) != 0 || s_textbufAppend(links, " }") != 0) {
				return -1;
			}
			// Counted only after the row, node and link are all in place, so the reported command
			// count matches each of them.
			rows++;
			at += len;
			// Tested after the output, so the end command itself is exported as the last row of
			// its list.
			if (opcode == AI_OPCODE_END) {
				break;
			}
		}
		// A list counts even when it gave no rows, as happens if it starts at the last byte of the
		// file.
		lists++;
	}
	// The rows carry no line break of their own at the end, so the closing text starts with one.
	if (s_textbufAppend(ailists, "\n  ]\n}\n") != 0) {
		return -1;
	}
	if (out_lists) {
		*out_lists = lists;
	}
	if (out_commands) {
		*out_commands = rows;
	}
	return 0;
}

} // extern "C"
