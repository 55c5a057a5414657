/*
 * This folder holds ROM import: loading and checking the image and the first start's extraction.
 *
 * "level.graph.json" of a stage package: the table members, the fixed
 * nodes and links of the load, the 420 AI catalog nodes (one per kind of AI
 * command a scenario may hold, whatever this stage's lists hold) with their
 * links from the AI-lists node and the resource nodes, one trigger node and
 * link per pad volume, and the per-command nodes and links of the AI list
 * export. The scenario compiler counts the nodes by kind, and each AI gate
 * looks for the catalog node of its kind: the texts are a contract.
 *
 * A catalog node's key order: id, kind, source, the resource keys, target,
 * pad, operation, opcode or opcodes, speed. The scenario id and kind are
 * JSON-escaped (they come from outside packages).
 */
#include <stdio.h>
#include <string.h>

#include "romextract_qvarena_internal.h"

using namespace qvarena;

namespace {

// Bit set of the tables and files an AI command kind draws on. The same bits drive two outputs:
// s_catalogNode turns them into member keys of the node, and the owners loop in s_buildLevelGraph
// turns them into links. The kCatalog rows hold the masks as plain hex, so a changed value here
// silently changes the meaning of those rows. For example 0x43 in a row reads as R_OBJECTS, R_PADS
// and R_SCENE.
enum : u8 {
	R_OBJECTS = 0x01, R_PADS = 0x02, R_PATHS = 0x04, R_COVERS = 0x08, R_NAVIGATION = 0x10, R_GLOBALS = 0x20,
	// The eight flags fill the u8. A ninth needs a wider type here and in CatalogNode::resources,
	// Resource::bit and the owners table, or the new bit is lost in the narrower fields.
	R_SCENE = 0x40, R_MISSION = 0x80,
};

// One row of the AI catalog, filled by position in kCatalog, so reordering the fields shifts the
// values of the rows. The field order is not the output order: pad stands last here but is written
// before operation, and speed is written after the opcodes. The strings go into the JSON
// unescaped, so they must hold no quote, backslash or control character.
struct CatalogNode {
	// It serves as both id and kind of the node and as the end of its links, so it must be unique
	// in the table. A few kinds are also compared by their exact text, in s_isSound and in the
	// AI-lists link loop, and a rename here has to be carried over there.
	const char *kind; // without "scenario.ai."
	// Only the first opcodeCount entries count; the language sets the rest of the array to zero.
	// The longest row, action.noop, uses all nine places, so a kind with ten opcodes needs a
	// larger array.
	u16 opcodes[9];
	// Must be 1 to 9 and match the values listed before it. It also selects the form of the
	// output: 1 gives a single "opcode" string, a larger count gives an "opcodes" array.
	u8 opcodeCount;
	// Mask of R_ bits. 0x00 means the node has no resource keys and receives no link from a
	// resource node, as with action.stop.
	u8 resources;
	// Targets need not be unique: action.set_list and action.return_list both name
	// interpreter.ailist, and three shuffle commands name setup.tags.
	const char *target; // "ai_state.*" targets are the project's own names; null: no target
	// Null leaves the key out. The rows that set it hold a short verb such as "set", "add",
	// "subtract" or "increase", which tells apart commands that change the same kind of value, for
	// example action.set_morale and action.add_morale.
	const char *operation;
	// Null leaves the key out. The rows that set it use "walk", "jog" or "run", as in
	// action.walk_to_pad, action.jog_to_pad and action.run_to_pad, which differ in their node text
	// only by kind, opcode and this value.
	const char *speed;
	// Names a stored pad preset as the source of the pad, and is null for the other kinds. It is
	// independent of R_PADS: action.go_to_pad_preset has both, while action.chr_copy_pad_preset
	// has a pad text but an empty resource mask, so it gets a "pad" key without a "pads" key.
	const char *pad;
};

// clang-format off
const CatalogNode kCatalog[] = {
	{ "action.set_list", { 0x0005 }, 1, 0x00, "interpreter.ailist", nullptr, nullptr, nullptr },
	{ "action.set_return_list", { 0x0006 }, 1, 0x00, "chr.aireturnlist", nullptr, nullptr, nullptr },
	{ "action.set_shot_list", { 0x0007 }, 1, 0x00, "chr.aishotlist", nullptr, nullptr, nullptr },
	{ "action.return_list", { 0x0008 }, 1, 0x00, "interpreter.ailist", nullptr, nullptr, nullptr },
	{ "action.stop", { 0x0009 }, 1, 0x00, "chr.motion_state", nullptr, nullptr, nullptr },
	{ "action.kneel", { 0x000a }, 1, 0x00, "ai_state.kneel", nullptr, nullptr, nullptr },
	{ "action.surrender", { 0x0024 }, 1, 0x00, "ai_state.surrender", nullptr, nullptr, nullptr },
	{ "action.fade_out", { 0x0025 }, 1, 0x00, "ai_state.fade_out", nullptr, nullptr, nullptr },
	{ "action.remove_chr", { 0x0026 }, 1, 0x00, "ai_state.remove_chr", nullptr, nullptr, nullptr },
	{ "action.try_sidestep", { 0x000f }, 1, 0x00, "ai_state.try_sidestep", nullptr, nullptr, nullptr },
	{ "action.try_jump_out", { 0x0010 }, 1, 0x00, "ai_state.try_jump_out", nullptr, nullptr, nullptr },
	{ "action.try_run_sideways", { 0x0011 }, 1, 0x00, "ai_state.try_run_sideways", nullptr, nullptr, nullptr },
	{ "action.try_attack_walk", { 0x0012 }, 1, 0x00, "chr.attack_state", nullptr, nullptr, nullptr },
	{ "action.try_attack_run", { 0x0013 }, 1, 0x00, "ai_state.try_attack_run", nullptr, nullptr, nullptr },
	{ "action.try_attack_roll", { 0x0014 }, 1, 0x00, "ai_state.try_attack_roll", nullptr, nullptr, nullptr },
	{ "action.try_attack_stand", { 0x0015 }, 1, 0x00, "ai_state.try_attack_stand", nullptr, nullptr, nullptr },
	{ "action.try_attack_kneel", { 0x0016 }, 1, 0x00, "ai_state.try_attack_kneel", nullptr, nullptr, nullptr },
	{ "action.try_attack_lie", { 0x01ba }, 1, 0x00, "ai_state.try_attack_lie", nullptr, nullptr, nullptr },
	{ "condition.if_attack_locked", { 0x00f0 }, 1, 0x00, "ai_state.if_attack_locked", nullptr, nullptr, nullptr },
	{ "condition.if_attacking", { 0x00f1 }, 1, 0x00, "ai_state.if_attacking", nullptr, nullptr, nullptr },
	{ "action.try_modify_attack", { 0x0017 }, 1, 0x00, "ai_state.try_modify_attack", nullptr, nullptr, nullptr },
	{ "action.face_entity", { 0x0018 }, 1, 0x00, "ai_state.face_entity", nullptr, nullptr, nullptr },
	{ "action.apply_gset_damage", { 0x0019 }, 1, 0x00, "ai_state.apply_gset_damage", nullptr, nullptr, nullptr },
	{ "action.chr_damage_chr", { 0x001a }, 1, 0x00, "ai_state.chr_damage_chr", nullptr, nullptr, nullptr },
	{ "condition.consider_grenade_throw", { 0x001b }, 1, 0x00, "ai_state.consider_grenade_throw", nullptr, nullptr, nullptr },
	{ "action.drop_item", { 0x001c }, 1, 0x00, "ai_state.drop_item", nullptr, nullptr, nullptr },
	{ "action.chr_do_animation", { 0x000b }, 1, 0x00, "ai_state.chr_do_animation", nullptr, nullptr, nullptr },
	{ "action.be_surprised_one_hand", { 0x000d }, 1, 0x00, "ai_state.be_surprised_one_hand", nullptr, nullptr, nullptr },
	{ "action.be_surprised_look_around", { 0x000e }, 1, 0x00, "ai_state.be_surprised_look_around", nullptr, nullptr, nullptr },
	{ "action.be_surprised_surrender", { 0x00ff }, 1, 0x00, "ai_state.be_surprised_surrender", nullptr, nullptr, nullptr },
	{ "action.random", { 0x0036 }, 1, 0x00, "ai_state.random", nullptr, nullptr, nullptr },
	{ "condition.if_random_less_than", { 0x0037 }, 1, 0x00, "ai_state.if_random_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_random_greater_than", { 0x0038 }, 1, 0x00, "ai_state.if_random_greater_than", nullptr, nullptr, nullptr },
	{ "action.print", { 0x00b5 }, 1, 0x00, "debug.console", nullptr, nullptr, nullptr },
	{ "action.noop", { 0x0091, 0x00d8, 0x00d9, 0x00db, 0x0100, 0x0101, 0x010d, 0x016c, 0x01bb }, 9, 0x00, "interpreter.offset", nullptr, nullptr, nullptr },
	{ "action.set_punch_dodge_list", { 0x01c1 }, 1, 0x00, "ai_state.set_punch_dodge_list", nullptr, nullptr, nullptr },
	{ "action.set_shooting_at_me_list", { 0x01c2 }, 1, 0x00, "ai_state.set_shooting_at_me_list", nullptr, nullptr, nullptr },
	{ "action.set_dark_room_list", { 0x01c3 }, 1, 0x00, "ai_state.set_dark_room_list", nullptr, nullptr, nullptr },
	{ "action.set_player_dead_list", { 0x01c4 }, 1, 0x00, "ai_state.set_player_dead_list", nullptr, nullptr, nullptr },
	{ "action.jog_to_pad", { 0x001d }, 1, 0x02, nullptr, nullptr, "jog", nullptr },
	{ "action.go_to_pad_preset", { 0x001e }, 1, 0x02, nullptr, nullptr, nullptr, "chr.padpreset1" },
	{ "action.walk_to_pad", { 0x001f }, 1, 0x02, nullptr, nullptr, "walk", nullptr },
	{ "action.run_to_pad", { 0x0020 }, 1, 0x02, nullptr, nullptr, "run", nullptr },
	{ "action.set_path", { 0x0021 }, 1, 0x04, nullptr, nullptr, nullptr, nullptr },
	{ "action.start_patrol", { 0x0022 }, 1, 0x04, nullptr, nullptr, nullptr, nullptr },
	{ "condition.if_patrolling", { 0x0023 }, 1, 0x00, "ai_state.if_patrolling", nullptr, nullptr, nullptr },
	{ "action.try_start_alarm", { 0x0027 }, 1, 0x02, "ai_state.try_start_alarm", nullptr, nullptr, nullptr },
	{ "action.activate_alarm", { 0x0028 }, 1, 0x00, "ai_state.activate_alarm", nullptr, nullptr, nullptr },
	{ "action.deactivate_alarm", { 0x0029 }, 1, 0x00, "ai_state.deactivate_alarm", nullptr, nullptr, nullptr },
	{ "action.try_run_from_target", { 0x002a }, 1, 0x00, "ai_state.try_run_from_target", nullptr, "run", nullptr },
	{ "action.try_jog_to_target_prop", { 0x002b }, 1, 0x00, "ai_state.try_jog_to_target_prop", nullptr, "jog", nullptr },
	{ "action.try_walk_to_target_prop", { 0x002c }, 1, 0x00, "ai_state.try_walk_to_target_prop", nullptr, "walk", nullptr },
	{ "action.try_run_to_target_prop", { 0x002d }, 1, 0x00, "ai_state.try_run_to_target_prop", nullptr, "run", nullptr },
	{ "action.try_go_to_cover_prop", { 0x002e }, 1, 0x00, "ai_state.try_go_to_cover_prop", nullptr, nullptr, nullptr },
	{ "action.try_jog_to_chr", { 0x002f }, 1, 0x00, "ai_state.try_jog_to_chr", nullptr, "jog", nullptr },
	{ "action.try_walk_to_chr", { 0x0030 }, 1, 0x00, "ai_state.try_walk_to_chr", nullptr, "walk", nullptr },
	{ "action.try_run_to_chr", { 0x0031 }, 1, 0x00, "ai_state.try_run_to_chr", nullptr, "run", nullptr },
	{ "condition.if_can_hear_alarm", { 0x0039 }, 1, 0x00, "ai_state.if_can_hear_alarm", nullptr, nullptr, nullptr },
	{ "condition.if_alarm_active", { 0x003a }, 1, 0x00, "ai_state.if_alarm_active", nullptr, nullptr, nullptr },
	{ "condition.if_gas_active", { 0x003b }, 1, 0x00, "ai_state.if_gas_active", nullptr, nullptr, nullptr },
	{ "condition.if_hears_target", { 0x003c }, 1, 0x00, "ai_state.if_hears_target", nullptr, nullptr, nullptr },
	{ "condition.if_saw_injury", { 0x003d }, 1, 0x00, "ai_state.if_saw_injury", nullptr, nullptr, nullptr },
	{ "condition.if_saw_death", { 0x003e }, 1, 0x00, "ai_state.if_saw_death", nullptr, nullptr, nullptr },
	{ "condition.if_los_to_target", { 0x003f }, 1, 0x00, "ai_state.if_los_to_target", nullptr, nullptr, nullptr },
	{ "condition.if_target_nearly_in_sight", { 0x0040 }, 1, 0x00, "ai_state.if_target_nearly_in_sight", nullptr, nullptr, nullptr },
	{ "condition.if_nearly_in_targets_sight", { 0x0041 }, 1, 0x00, "ai_state.if_nearly_in_targets_sight", nullptr, nullptr, nullptr },
	{ "action.set_pad_preset_to_pad_on_route_to_target", { 0x0042 }, 1, 0x06, "ai_state.set_pad_preset_to_pad_on_route_to_target", nullptr, nullptr, nullptr },
	{ "condition.if_saw_target_recently", { 0x0043 }, 1, 0x00, "ai_state.if_saw_target_recently", nullptr, nullptr, nullptr },
	{ "condition.if_heard_target_recently", { 0x0044 }, 1, 0x00, "ai_state.if_heard_target_recently", nullptr, nullptr, nullptr },
	{ "condition.if_los_to_chr", { 0x0045 }, 1, 0x00, "ai_state.if_los_to_chr", nullptr, nullptr, nullptr },
	{ "condition.if_never_been_on_screen", { 0x0046 }, 1, 0x00, "ai_state.if_never_been_on_screen", nullptr, nullptr, nullptr },
	{ "condition.if_on_screen", { 0x0047 }, 1, 0x00, "ai_state.if_on_screen", nullptr, nullptr, nullptr },
	{ "condition.if_chr_in_on_screen_room", { 0x0048 }, 1, 0x00, "ai_state.if_chr_in_on_screen_room", nullptr, nullptr, nullptr },
	{ "condition.if_room_is_on_screen", { 0x0049 }, 1, 0x02, "ai_state.if_room_is_on_screen", nullptr, nullptr, nullptr },
	{ "condition.if_target_aiming_at_me", { 0x004a }, 1, 0x00, "ai_state.if_target_aiming_at_me", nullptr, nullptr, nullptr },
	{ "condition.if_near_miss", { 0x004b }, 1, 0x00, "ai_state.if_near_miss", nullptr, nullptr, nullptr },
	{ "condition.if_sees_suspicious_item", { 0x004c }, 1, 0x01, "ai_state.if_sees_suspicious_item", nullptr, nullptr, nullptr },
	{ "condition.if_target_in_fov_left", { 0x004d }, 1, 0x00, "ai_state.if_target_in_fov_left", nullptr, nullptr, nullptr },
	{ "condition.if_check_fov_with_target", { 0x004e }, 1, 0x00, "ai_state.if_check_fov_with_target", nullptr, nullptr, nullptr },
	{ "condition.if_target_out_of_fov_left", { 0x004f }, 1, 0x00, "ai_state.if_target_out_of_fov_left", nullptr, nullptr, nullptr },
	{ "condition.if_target_in_fov", { 0x0050 }, 1, 0x00, "ai_state.if_target_in_fov", nullptr, nullptr, nullptr },
	{ "condition.if_target_out_of_fov", { 0x0051 }, 1, 0x00, "ai_state.if_target_out_of_fov", nullptr, nullptr, nullptr },
	{ "condition.if_distance_to_target_less_than", { 0x0052 }, 1, 0x00, "ai_state.if_distance_to_target_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_distance_to_target_greater_than", { 0x0053 }, 1, 0x00, "ai_state.if_distance_to_target_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_distance_to_pad_less_than", { 0x0054 }, 1, 0x02, "ai_state.if_chr_distance_to_pad_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_distance_to_pad_greater_than", { 0x0055 }, 1, 0x02, "ai_state.if_chr_distance_to_pad_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_distance_to_chr_less_than", { 0x0056 }, 1, 0x00, "ai_state.if_distance_to_chr_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_distance_to_chr_greater_than", { 0x0057 }, 1, 0x00, "ai_state.if_distance_to_chr_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_any_chr_near_self", { 0x0058 }, 1, 0x00, "ai_state.if_any_chr_near_self", nullptr, nullptr, nullptr },
	{ "condition.if_distance_from_target_to_pad_less_than", { 0x0059 }, 1, 0x02, "ai_state.if_distance_from_target_to_pad_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_distance_from_target_to_pad_greater_than", { 0x005a }, 1, 0x02, "ai_state.if_distance_from_target_to_pad_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_in_room", { 0x005b }, 1, 0x02, "ai_state.if_chr_in_room", nullptr, nullptr, nullptr },
	{ "condition.if_target_in_room", { 0x005c }, 1, 0x02, "ai_state.if_target_in_room", nullptr, nullptr, nullptr },
	{ "condition.if_chr_has_object", { 0x005d }, 1, 0x01, "ai_state.if_chr_has_object", nullptr, nullptr, nullptr },
	{ "condition.if_weapon_thrown", { 0x005e }, 1, 0x00, "ai_state.if_weapon_thrown", nullptr, nullptr, nullptr },
	{ "condition.if_weapon_thrown_on_object", { 0x005f }, 1, 0x01, "ai_state.if_weapon_thrown_on_object", nullptr, nullptr, nullptr },
	{ "condition.if_chr_has_weapon_equipped", { 0x0060 }, 1, 0x00, "ai_state.if_chr_has_weapon_equipped", nullptr, nullptr, nullptr },
	{ "condition.if_gun_unclaimed", { 0x0061 }, 1, 0x01, "ai_state.if_gun_unclaimed", nullptr, nullptr, nullptr },
	{ "condition.if_object_healthy", { 0x0062 }, 1, 0x01, "ai_state.if_object_healthy", nullptr, nullptr, nullptr },
	{ "condition.if_chr_activated_object", { 0x0063 }, 1, 0x01, "ai_state.if_chr_activated_object", nullptr, nullptr, nullptr },
	{ "action.obj_interact", { 0x0065 }, 1, 0x01, "ai_state.obj_interact", nullptr, nullptr, nullptr },
	{ "action.destroy_object", { 0x0066 }, 1, 0x01, "ai_state.destroy_object", nullptr, nullptr, nullptr },
	{ "action.drop_object_from_chr", { 0x0067 }, 1, 0x01, "ai_state.drop_object_from_chr", nullptr, nullptr, nullptr },
	{ "action.chr_drop_items", { 0x0068 }, 1, 0x01, "ai_state.chr_drop_items", nullptr, nullptr, nullptr },
	{ "action.chr_drop_weapon", { 0x0069 }, 1, 0x01, "ai_state.chr_drop_weapon", nullptr, nullptr, nullptr },
	{ "action.give_object_to_chr", { 0x006a }, 1, 0x01, "ai_state.give_object_to_chr", nullptr, nullptr, nullptr },
	{ "action.object_move_to_pad", { 0x006b }, 1, 0x03, "ai_state.object_move_to_pad", nullptr, nullptr, nullptr },
	{ "condition.if_waypoint_within_quadrant", { 0x0075 }, 1, 0x12, "ai_state.if_waypoint_within_quadrant", nullptr, nullptr, nullptr },
	{ "action.set_pad_preset_to_target_quadrant", { 0x0076 }, 1, 0x12, "ai_state.set_pad_preset_to_target_quadrant", nullptr, nullptr, nullptr },
	{ "condition.if_los_to_attack_target", { 0x017a }, 1, 0x00, "ai_state.if_los_to_attack_target", nullptr, nullptr, nullptr },
	{ "action.set_morale", { 0x0084 }, 1, 0x00, "chr.morale", "set", nullptr, nullptr },
	{ "action.add_morale", { 0x0085 }, 1, 0x00, "ai_state.add_morale", "add", nullptr, nullptr },
	{ "action.chr_add_morale", { 0x0086 }, 1, 0x00, "ai_state.chr_add_morale", "add", nullptr, nullptr },
	{ "action.subtract_morale", { 0x0087 }, 1, 0x00, "ai_state.subtract_morale", "subtract", nullptr, nullptr },
	{ "action.set_alertness", { 0x008a }, 1, 0x00, "ai_state.set_alertness", "set", nullptr, nullptr },
	{ "action.add_alertness", { 0x008b }, 1, 0x00, "ai_state.add_alertness", "add", nullptr, nullptr },
	{ "action.chr_add_alertness", { 0x008c }, 1, 0x00, "ai_state.chr_add_alertness", "add", nullptr, nullptr },
	{ "action.subtract_alertness", { 0x008d }, 1, 0x00, "ai_state.subtract_alertness", "subtract", nullptr, nullptr },
	{ "condition.if_num_arghs_less_than", { 0x007d }, 1, 0x00, "ai_state.if_num_arghs_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_num_arghs_greater_than", { 0x007e }, 1, 0x00, "ai_state.if_num_arghs_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_num_close_arghs_less_than", { 0x007f }, 1, 0x00, "ai_state.if_num_close_arghs_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_num_close_arghs_greater_than", { 0x0080 }, 1, 0x00, "ai_state.if_num_close_arghs_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_health_greater_than", { 0x0081 }, 1, 0x00, "ai_state.if_chr_health_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_health_less_than", { 0x0082 }, 1, 0x00, "ai_state.if_chr_health_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_shield_less_than", { 0x010f }, 1, 0x00, "ai_state.if_chr_shield_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_shield_greater_than", { 0x0110 }, 1, 0x00, "ai_state.if_chr_shield_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_injured", { 0x0083 }, 1, 0x00, "ai_state.if_injured", nullptr, nullptr, nullptr },
	{ "condition.if_shield_damaged", { 0x0168 }, 1, 0x00, "ai_state.if_shield_damaged", nullptr, nullptr, nullptr },
	{ "condition.if_morale_less_than", { 0x0088 }, 1, 0x00, "ai_state.if_morale_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_morale_less_than_random", { 0x0089 }, 1, 0x00, "ai_state.if_morale_less_than_random", nullptr, nullptr, nullptr },
	{ "condition.if_alertness", { 0x008e }, 1, 0x00, "ai_state.if_alertness", nullptr, nullptr, nullptr },
	{ "condition.if_chr_alertness_less_than", { 0x008f }, 1, 0x00, "ai_state.if_chr_alertness_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_alertness_less_than_random", { 0x0090 }, 1, 0x00, "ai_state.if_alertness_less_than_random", nullptr, nullptr, nullptr },
	{ "condition.if_idle", { 0x000c }, 1, 0x00, "ai_state.if_idle", nullptr, nullptr, nullptr },
	{ "condition.if_stopped", { 0x0032 }, 1, 0x00, "ai_state.if_stopped", nullptr, nullptr, nullptr },
	{ "condition.if_chr_dead", { 0x0033 }, 1, 0x00, "ai_state.if_chr_dead", nullptr, nullptr, nullptr },
	{ "condition.if_chr_death_animation_finished", { 0x0034 }, 1, 0x00, "ai_state.if_chr_death_animation_finished", nullptr, nullptr, nullptr },
	{ "condition.if_chr_knocked_out", { 0x017b }, 1, 0x00, "ai_state.if_chr_knocked_out", nullptr, nullptr, nullptr },
	{ "condition.if_can_see_target", { 0x0035 }, 1, 0x00, "ai_state.if_can_see_target", nullptr, nullptr, nullptr },
	{ "action.increase_squadron_alertness", { 0x0131 }, 1, 0x00, "ai_state.increase_squadron_alertness", "increase", nullptr, nullptr },
	{ "action.set_hear_distance", { 0x0092 }, 1, 0x00, "ai_state.set_hear_distance", nullptr, nullptr, nullptr },
	{ "action.set_view_distance", { 0x0093 }, 1, 0x00, "ai_state.set_view_distance", nullptr, nullptr, nullptr },
	{ "action.set_grenade_probability", { 0x0094 }, 1, 0x00, "ai_state.set_grenade_probability", nullptr, nullptr, nullptr },
	{ "action.set_chr_num", { 0x0095 }, 1, 0x00, "ai_state.set_chr_num", nullptr, nullptr, nullptr },
	{ "action.set_max_damage", { 0x0096 }, 1, 0x00, "ai_state.set_max_damage", nullptr, nullptr, nullptr },
	{ "action.add_health", { 0x0097 }, 1, 0x00, "ai_state.add_health", "add", nullptr, nullptr },
	{ "action.set_shield", { 0x010e }, 1, 0x00, "ai_state.set_shield", nullptr, nullptr, nullptr },
	{ "action.set_reaction_speed", { 0x0098 }, 1, 0x00, "ai_state.set_reaction_speed", nullptr, nullptr, nullptr },
	{ "action.set_recovery_speed", { 0x0099 }, 1, 0x00, "ai_state.set_recovery_speed", nullptr, nullptr, nullptr },
	{ "action.set_accuracy", { 0x009a }, 1, 0x00, "ai_state.set_accuracy", nullptr, nullptr, nullptr },
	{ "action.set_dodge_rating", { 0x01c6 }, 1, 0x00, "ai_state.set_dodge_rating", nullptr, nullptr, nullptr },
	{ "action.set_unarmed_dodge_rating", { 0x01c7 }, 1, 0x00, "ai_state.set_unarmed_dodge_rating", nullptr, nullptr, nullptr },
	{ "action.set_flag", { 0x009b }, 1, 0x00, "ai_state.set_flag", nullptr, nullptr, nullptr },
	{ "action.unset_flag", { 0x009c }, 1, 0x00, "ai_state.unset_flag", nullptr, nullptr, nullptr },
	{ "action.if_has_flag", { 0x009d }, 1, 0x00, "ai_state.if_has_flag", nullptr, nullptr, nullptr },
	{ "action.chr_set_flag", { 0x009e }, 1, 0x00, "ai_state.chr_set_flag", nullptr, nullptr, nullptr },
	{ "action.chr_unset_flag", { 0x009f }, 1, 0x00, "ai_state.chr_unset_flag", nullptr, nullptr, nullptr },
	{ "action.if_chr_has_flag", { 0x00a0 }, 1, 0x00, "ai_state.if_chr_has_flag", nullptr, nullptr, nullptr },
	{ "action.set_stage_flag", { 0x00a1 }, 1, 0x00, "ai_state.set_stage_flag", nullptr, nullptr, nullptr },
	{ "action.unset_stage_flag", { 0x00a2 }, 1, 0x00, "ai_state.unset_stage_flag", nullptr, nullptr, nullptr },
	{ "action.if_stage_flag_eq", { 0x00a3 }, 1, 0x00, "ai_state.if_stage_flag_eq", nullptr, nullptr, nullptr },
	{ "action.set_chrflag", { 0x00a4 }, 1, 0x00, "ai_state.set_chrflag", nullptr, nullptr, nullptr },
	{ "action.unset_chrflag", { 0x00a5 }, 1, 0x00, "ai_state.unset_chrflag", nullptr, nullptr, nullptr },
	{ "action.if_has_chrflag", { 0x00a6 }, 1, 0x00, "ai_state.if_has_chrflag", nullptr, nullptr, nullptr },
	{ "action.chr_set_chrflag", { 0x00a7 }, 1, 0x00, "ai_state.chr_set_chrflag", nullptr, nullptr, nullptr },
	{ "action.chr_unset_chrflag", { 0x00a8 }, 1, 0x00, "ai_state.chr_unset_chrflag", nullptr, nullptr, nullptr },
	{ "action.if_chr_has_chrflag", { 0x00a9 }, 1, 0x00, "ai_state.if_chr_has_chrflag", nullptr, nullptr, nullptr },
	{ "action.set_obj_flag", { 0x00aa, 0x00ad, 0x0118 }, 3, 0x01, "object.flags", nullptr, nullptr, nullptr },
	{ "action.unset_obj_flag", { 0x00ab, 0x00ae, 0x0119 }, 3, 0x01, "ai_state.unset_obj_flag", nullptr, nullptr, nullptr },
	{ "action.if_obj_has_flag", { 0x00ac, 0x00af, 0x011a }, 3, 0x01, "ai_state.if_obj_has_flag", nullptr, nullptr, nullptr },
	{ "action.open_door", { 0x006c }, 1, 0x01, "ai_state.open_door", nullptr, nullptr, nullptr },
	{ "action.close_door", { 0x006d }, 1, 0x01, "ai_state.close_door", nullptr, nullptr, nullptr },
	{ "action.if_door_state", { 0x006e }, 1, 0x01, "ai_state.if_door_state", nullptr, nullptr, nullptr },
	{ "action.if_object_is_door", { 0x006f }, 1, 0x01, "ai_state.if_object_is_door", nullptr, nullptr, nullptr },
	{ "action.lock_door", { 0x0070 }, 1, 0x01, "ai_state.lock_door", nullptr, nullptr, nullptr },
	{ "action.unlock_door", { 0x0071 }, 1, 0x01, "ai_state.unlock_door", nullptr, nullptr, nullptr },
	{ "action.if_door_locked", { 0x0072 }, 1, 0x01, "ai_state.if_door_locked", nullptr, nullptr, nullptr },
	{ "action.if_lift_stationary", { 0x0188 }, 1, 0x03, "ai_state.if_lift_stationary", nullptr, nullptr, nullptr },
	{ "action.lift_go_to_stop", { 0x0189 }, 1, 0x03, "ai_state.lift_go_to_stop", nullptr, nullptr, nullptr },
	{ "action.if_lift_at_stop", { 0x018a }, 1, 0x03, "ai_state.if_lift_at_stop", nullptr, nullptr, nullptr },
	{ "action.activate_lift", { 0x018d }, 1, 0x03, "ai_state.activate_lift", nullptr, nullptr, nullptr },
	{ "action.if_using_lift", { 0x01a5 }, 1, 0x03, "ai_state.if_using_lift", nullptr, nullptr, nullptr },
	{ "action.configure_rain", { 0x018b }, 1, 0x20, "weather.rain", nullptr, nullptr, nullptr },
	{ "action.configure_snow", { 0x01b6 }, 1, 0x20, "ai_state.configure_snow", nullptr, nullptr, nullptr },
	{ "action.switch_to_alt_sky", { 0x00f2 }, 1, 0x00, "ai_state.switch_to_alt_sky", nullptr, nullptr, nullptr },
	{ "action.set_wind_speed", { 0x01b2 }, 1, 0x00, "ai_state.set_wind_speed", nullptr, nullptr, nullptr },
	{ "action.set_lights", { 0x0102 }, 1, 0x02, "room.lights", nullptr, nullptr, nullptr },
	{ "action.set_room_flag", { 0x01d4 }, 1, 0x40, "ai_state.set_room_flag", nullptr, nullptr, nullptr },
	{ "action.show_cutscene_chrs", { 0x01d5 }, 1, 0x00, "ai_state.show_cutscene_chrs", nullptr, nullptr, nullptr },
	{ "action.configure_environment", { 0x01d6 }, 1, 0x60, "ai_state.configure_environment", nullptr, nullptr, nullptr },
	{ "condition.if_distance_to_target2_less_than", { 0x01d7 }, 1, 0x00, "ai_state.if_distance_to_target2_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_distance_to_target2_greater_than", { 0x01d8 }, 1, 0x00, "ai_state.if_distance_to_target2_greater_than", nullptr, nullptr, nullptr },
	{ "action.speak", { 0x00cd }, 1, 0x00, "ai_state.speak", nullptr, nullptr, nullptr },
	{ "action.play_sound", { 0x00ce }, 1, 0x00, "ai_state.play_sound", nullptr, nullptr, nullptr },
	{ "action.assign_sound", { 0x017c }, 1, 0x00, "ai_state.assign_sound", nullptr, nullptr, nullptr },
	{ "action.audio_mute_channel", { 0x00d3 }, 1, 0x00, "ai_state.audio_mute_channel", nullptr, nullptr, nullptr },
	{ "condition.if_channel_free", { 0x0138 }, 1, 0x00, "ai_state.if_channel_free", nullptr, nullptr, nullptr },
	{ "action.set_object_sound_volume", { 0x00d1 }, 1, 0x00, "ai_state.set_object_sound_volume", nullptr, nullptr, nullptr },
	{ "action.set_object_sound_volume_by_distance", { 0x00d2 }, 1, 0x00, "ai_state.set_object_sound_volume_by_distance", nullptr, nullptr, nullptr },
	{ "action.set_object_sound_playing", { 0x00cf }, 1, 0x01, "ai_state.set_object_sound_playing", nullptr, nullptr, nullptr },
	{ "action.play_repeating_sound_from_object", { 0x016b }, 1, 0x01, "ai_state.play_repeating_sound_from_object", nullptr, nullptr, nullptr },
	{ "action.play_sound_from_entity", { 0x0179 }, 1, 0x01, "ai_state.play_sound_from_entity", nullptr, nullptr, nullptr },
	{ "action.play_repeating_sound_from_pad", { 0x00d0 }, 1, 0x02, "ai_state.play_repeating_sound_from_pad", nullptr, nullptr, nullptr },
	{ "condition.if_object_sound_volume_less_than", { 0x00d4 }, 1, 0x00, "ai_state.if_object_sound_volume_less_than", nullptr, nullptr, nullptr },
	{ "action.play_sound_from_prop", { 0x01d9 }, 1, 0x00, "ai_state.play_sound_from_prop", nullptr, nullptr, nullptr },
	{ "action.play_temporary_primary_track", { 0x01da }, 1, 0x00, "ai_state.play_temporary_primary_track", nullptr, nullptr, nullptr },
	{ "action.play_x_track", { 0x00f9 }, 1, 0x00, "ai_state.play_x_track", nullptr, nullptr, nullptr },
	{ "action.stop_x_track", { 0x00fa }, 1, 0x00, "ai_state.stop_x_track", nullptr, nullptr, nullptr },
	{ "action.play_track_isolated", { 0x015b }, 1, 0x00, "ai_state.play_track_isolated", nullptr, nullptr, nullptr },
	{ "action.play_default_tracks", { 0x015c }, 1, 0x00, "ai_state.play_default_tracks", nullptr, nullptr, nullptr },
	{ "action.play_cutscene_track", { 0x017d }, 1, 0x00, "ai_state.play_cutscene_track", nullptr, nullptr, nullptr },
	{ "action.stop_cutscene_track", { 0x017e }, 1, 0x00, "ai_state.stop_cutscene_track", nullptr, nullptr, nullptr },
	{ "action.play_temporary_track", { 0x017f }, 1, 0x00, "ai_state.play_temporary_track", nullptr, nullptr, nullptr },
	{ "action.stop_ambient_track", { 0x0180 }, 1, 0x00, "ai_state.stop_ambient_track", nullptr, nullptr, nullptr },
	{ "action.chr_draw_weapon", { 0x00ec }, 1, 0x00, "ai_state.chr_draw_weapon", nullptr, nullptr, nullptr },
	{ "action.chr_draw_weapon_in_cutscene", { 0x00ed }, 1, 0x00, "ai_state.chr_draw_weapon_in_cutscene", nullptr, nullptr, nullptr },
	{ "action.set_player_force_speed", { 0x00ee }, 1, 0x00, "ai_state.set_player_force_speed", nullptr, nullptr, nullptr },
	{ "action.chr_set_invincible", { 0x00f3 }, 1, 0x00, "ai_state.chr_set_invincible", nullptr, nullptr, nullptr },
	{ "condition.if_player_is_invincible", { 0x00f8 }, 1, 0x00, "ai_state.if_player_is_invincible", nullptr, nullptr, nullptr },
	{ "condition.if_chr_has_no_gun", { 0x016f }, 1, 0x00, "ai_state.if_chr_has_no_gun", nullptr, nullptr, nullptr },
	{ "action.chr_delete_weapon", { 0x00e9 }, 1, 0x00, "ai_state.chr_delete_weapon", nullptr, nullptr, nullptr },
	{ "condition.if_trigger_shot_list", { 0x00fd }, 1, 0x00, "ai_state.if_trigger_shot_list", nullptr, nullptr, nullptr },
	{ "action.end_level", { 0x00dc }, 1, 0x00, "ai_state.end_level", nullptr, nullptr, nullptr },
	{ "action.end_cutscene", { 0x00dd }, 1, 0x00, "ai_state.end_cutscene", nullptr, nullptr, nullptr },
	{ "action.warp_mir_to_pad", { 0x00de }, 1, 0x02, "ai_state.warp_mir_to_pad", nullptr, nullptr, nullptr },
	{ "action.warp_mir_to_tag", { 0x00df }, 1, 0x01, "ai_state.warp_mir_to_tag", nullptr, nullptr, nullptr },
	{ "action.revoke_control", { 0x00e0 }, 1, 0x00, "ai_state.revoke_control", nullptr, nullptr, nullptr },
	{ "action.grant_control", { 0x00e1 }, 1, 0x00, "ai_state.grant_control", nullptr, nullptr, nullptr },
	{ "action.player_fade_in", { 0x00e3 }, 1, 0x00, "ai_state.player_fade_in", nullptr, nullptr, nullptr },
	{ "action.players_fade_out", { 0x00e4 }, 1, 0x00, "ai_state.players_fade_out", nullptr, nullptr, nullptr },
	{ "condition.if_colour_fade_complete", { 0x00e5 }, 1, 0x00, "ai_state.if_colour_fade_complete", nullptr, nullptr, nullptr },
	{ "action.prepare_warp_orbit", { 0x00f4 }, 1, 0x02, "ai_state.prepare_warp_orbit", nullptr, nullptr, nullptr },
	{ "action.begin_warp_latch", { 0x00f5 }, 1, 0x00, "ai_state.begin_warp_latch", nullptr, nullptr, nullptr },
	{ "condition.if_warp_latch_complete", { 0x00f6 }, 1, 0x00, "ai_state.if_warp_latch_complete", nullptr, nullptr, nullptr },
	{ "action.set_camera_animation", { 0x0111 }, 1, 0x00, "ai_state.set_camera_animation", nullptr, nullptr, nullptr },
	{ "condition.if_in_cutscene", { 0x0113 }, 1, 0x00, "ai_state.if_in_cutscene", nullptr, nullptr, nullptr },
	{ "condition.if_cutscene_button_pressed", { 0x0174 }, 1, 0x00, "ai_state.if_cutscene_button_pressed", nullptr, nullptr, nullptr },
	{ "action.reorient_for_cutscene_stop", { 0x0175 }, 1, 0x00, "ai_state.reorient_for_cutscene_stop", nullptr, nullptr, nullptr },
	{ "action.spawn_chr_at_pad", { 0x00c6 }, 1, 0x02, "ai_state.spawn_chr_at_pad", nullptr, nullptr, nullptr },
	{ "action.spawn_chr_at_chr", { 0x00c7 }, 1, 0x00, "ai_state.spawn_chr_at_chr", nullptr, nullptr, nullptr },
	{ "action.try_equip_weapon", { 0x00c8 }, 1, 0x00, "ai_state.try_equip_weapon", nullptr, nullptr, nullptr },
	{ "action.try_equip_hat", { 0x00c9 }, 1, 0x00, "ai_state.try_equip_hat", nullptr, nullptr, nullptr },
	{ "action.set_obj_image", { 0x00da }, 1, 0x01, "ai_state.set_obj_image", nullptr, nullptr, nullptr },
	{ "action.object_do_animation", { 0x0112 }, 1, 0x01, "ai_state.object_do_animation", nullptr, nullptr, nullptr },
	{ "action.set_door_open", { 0x00e8 }, 1, 0x01, "ai_state.set_door_open", nullptr, nullptr, nullptr },
	{ "action.duplicate_chr", { 0x00ca }, 1, 0x00, "ai_state.duplicate_chr", nullptr, nullptr, nullptr },
	{ "action.enable_chr", { 0x0114 }, 1, 0x00, "ai_state.enable_chr", nullptr, nullptr, nullptr },
	{ "action.disable_chr", { 0x0115 }, 1, 0x00, "ai_state.disable_chr", nullptr, nullptr, nullptr },
	{ "action.enable_obj", { 0x0116 }, 1, 0x01, "ai_state.enable_obj", nullptr, nullptr, nullptr },
	{ "action.disable_obj", { 0x0117 }, 1, 0x01, "ai_state.disable_obj", nullptr, nullptr, nullptr },
	{ "action.chr_move_to_pad", { 0x00e2 }, 1, 0x02, "ai_state.chr_move_to_pad", nullptr, nullptr, nullptr },
	{ "action.chr_set_team", { 0x010b }, 1, 0x00, "ai_state.chr_set_team", nullptr, nullptr, nullptr },
	{ "action.damage_chr_by_amount", { 0x016e }, 1, 0x00, "ai_state.damage_chr_by_amount", nullptr, nullptr, nullptr },
	{ "action.do_preset_animation", { 0x01a3 }, 1, 0x00, "ai_state.do_preset_animation", nullptr, nullptr, nullptr },
	{ "condition.if_player_chr_portal_distance_less_than", { 0x01aa }, 1, 0x40, "ai_state.if_player_chr_portal_distance_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_reposition_valid", { 0x01b4 }, 1, 0x40, "ai_state.if_chr_reposition_valid", nullptr, nullptr, nullptr },
	{ "action.do_gun_command", { 0x0170 }, 1, 0x41, "ai_state.do_gun_command", nullptr, nullptr, nullptr },
	{ "condition.if_distance_to_gun_less_than", { 0x0171 }, 1, 0x41, "ai_state.if_distance_to_gun_less_than", nullptr, nullptr, nullptr },
	{ "action.recover_gun", { 0x0172 }, 1, 0x41, "ai_state.recover_gun", nullptr, nullptr, nullptr },
	{ "action.chr_copy_properties", { 0x0173 }, 1, 0x00, "ai_state.chr_copy_properties", nullptr, nullptr, nullptr },
	{ "action.player_auto_walk", { 0x0177 }, 1, 0x02, "ai_state.player_auto_walk", nullptr, nullptr, nullptr },
	{ "condition.if_player_auto_walk_finished", { 0x0178 }, 1, 0x00, "ai_state.if_player_auto_walk_finished", nullptr, nullptr, nullptr },
	{ "condition.if_obj_in_room", { 0x00ef }, 1, 0x43, "ai_state.if_obj_in_room", nullptr, nullptr, nullptr },
	{ "condition.if_player_looking_at_object", { 0x0181 }, 1, 0x41, "ai_state.if_player_looking_at_object", nullptr, nullptr, nullptr },
	{ "condition.if_target_is_player", { 0x0183 }, 1, 0x00, "ai_state.if_target_is_player", nullptr, nullptr, nullptr },
	{ "action.chr_kill", { 0x01db }, 1, 0x00, "ai_state.chr_kill", nullptr, nullptr, nullptr },
	{ "action.remove_weapon_from_inventory", { 0x01dc }, 1, 0x00, "ai_state.remove_weapon_from_inventory", nullptr, nullptr, nullptr },
	{ "action.clear_inventory", { 0x01ae }, 1, 0x00, "ai_state.clear_inventory", nullptr, nullptr, nullptr },
	{ "action.release_object", { 0x01ad }, 1, 0x00, "ai_state.release_object", nullptr, nullptr, nullptr },
	{ "action.chr_grab_object", { 0x01af }, 1, 0x41, "ai_state.chr_grab_object", nullptr, nullptr, nullptr },
	{ "action.toggle_p1p2", { 0x01b3 }, 1, 0x00, "ai_state.toggle_p1p2", nullptr, nullptr, nullptr },
	{ "action.chr_set_p1p2", { 0x01b5 }, 1, 0x00, "ai_state.chr_set_p1p2", nullptr, nullptr, nullptr },
	{ "action.chr_set_cloaked", { 0x01b7 }, 1, 0x00, "ai_state.chr_set_cloaked", nullptr, nullptr, nullptr },
	{ "action.set_autogun_target_team", { 0x01b8 }, 1, 0x01, "ai_state.set_autogun_target_team", nullptr, nullptr, nullptr },
	{ "condition.if_objective_complete", { 0x0073 }, 1, 0x80, "mission.objective_status", nullptr, nullptr, nullptr },
	{ "condition.if_objective_failed", { 0x0074 }, 1, 0x80, "ai_state.if_objective_failed", nullptr, nullptr, nullptr },
	{ "condition.if_all_objectives_complete", { 0x00f7 }, 1, 0x80, "ai_state.if_all_objectives_complete", nullptr, nullptr, nullptr },
	{ "condition.if_difficulty_less_than", { 0x0077 }, 1, 0x00, "ai_state.if_difficulty_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_difficulty_greater_than", { 0x0078 }, 1, 0x00, "ai_state.if_difficulty_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_stage_timer_less_than", { 0x0079 }, 1, 0x00, "ai_state.if_stage_timer_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_stage_timer_greater_than", { 0x007a }, 1, 0x00, "ai_state.if_stage_timer_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_stage_id_less_than", { 0x007b }, 1, 0x00, "ai_state.if_stage_id_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_stage_id_greater_than", { 0x007c }, 1, 0x00, "ai_state.if_stage_id_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_num_players_less_than", { 0x00ea }, 1, 0x00, "ai_state.if_num_players_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_kill_count_greater_than", { 0x00fc }, 1, 0x00, "ai_state.if_kill_count_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_num_knocked_out_chrs", { 0x01ab }, 1, 0x00, "ai_state.if_num_knocked_out_chrs", nullptr, nullptr, nullptr },
	{ "action.kill_varek", { 0x00fe }, 1, 0x80, "player.varek.dead", nullptr, nullptr, nullptr },
	{ "condition.if_pouncebits_eq", { 0x01bc }, 1, 0x00, "ai_state.if_pouncebits_eq", nullptr, nullptr, nullptr },
	{ "condition.if_training_pc_holographed", { 0x01bd }, 1, 0x00, "ai_state.if_training_pc_holographed", nullptr, nullptr, nullptr },
	{ "condition.if_player_using_device", { 0x01be }, 1, 0x00, "ai_state.if_player_using_device", nullptr, nullptr, nullptr },
	{ "action.chr_begin_or_end_teleport", { 0x01bf }, 1, 0x02, "ai_state.chr_begin_or_end_teleport", nullptr, nullptr, nullptr },
	{ "condition.if_chr_teleport_full_white", { 0x01c0 }, 1, 0x00, "ai_state.if_chr_teleport_full_white", nullptr, nullptr, nullptr },
	{ "action.chr_set_cutscene_weapon", { 0x01ca }, 1, 0x00, "ai_state.chr_set_cutscene_weapon", nullptr, nullptr, nullptr },
	{ "action.fade_screen", { 0x01cb }, 1, 0x00, "ai_state.fade_screen", nullptr, nullptr, nullptr },
	{ "condition.if_fade_complete", { 0x01cc }, 1, 0x00, "ai_state.if_fade_complete", nullptr, nullptr, nullptr },
	{ "action.set_chr_hudpiece_visible", { 0x01cd }, 1, 0x00, "ai_state.set_chr_hudpiece_visible", nullptr, nullptr, nullptr },
	{ "action.set_passive_mode", { 0x01ce }, 1, 0x00, "ai_state.set_passive_mode", nullptr, nullptr, nullptr },
	{ "action.chr_set_firing_in_cutscene", { 0x01cf }, 1, 0x00, "ai_state.chr_set_firing_in_cutscene", nullptr, nullptr, nullptr },
	{ "action.set_portal_flag", { 0x01d0 }, 1, 0x40, "ai_state.set_portal_flag", nullptr, nullptr, nullptr },
	{ "condition.if_music_event_queue_is_empty", { 0x01dd }, 1, 0x00, "ai_state.if_music_event_queue_is_empty", nullptr, nullptr, nullptr },
	{ "condition.if_coop_mode", { 0x01de }, 1, 0x00, "ai_state.if_coop_mode", nullptr, nullptr, nullptr },
	{ "condition.if_chr_same_floor_distance_to_pad_less_than", { 0x01df }, 1, 0x02, "ai_state.if_chr_same_floor_distance_to_pad_less_than", nullptr, nullptr, nullptr },
	{ "action.remove_references_to_chr", { 0x01e0 }, 1, 0x00, "ai_state.remove_references_to_chr", nullptr, nullptr, nullptr },
	{ "action.chr_toggle_model_part", { 0x018c }, 1, 0x01, "ai_state.chr_toggle_model_part", nullptr, nullptr, nullptr },
	{ "action.obj_set_model_part_visible", { 0x01d1 }, 1, 0x01, "ai_state.obj_set_model_part_visible", nullptr, nullptr, nullptr },
	{ "action.if_obj_health_less_than", { 0x019e }, 1, 0x01, "ai_state.if_obj_health_less_than", nullptr, nullptr, nullptr },
	{ "action.set_obj_health", { 0x019f }, 1, 0x01, "ai_state.set_obj_health", nullptr, nullptr, nullptr },
	{ "action.set_chr_special_death_animation", { 0x01a0 }, 1, 0x00, "ai_state.set_chr_special_death_animation", nullptr, nullptr, nullptr },
	{ "action.set_room_to_search", { 0x01a1 }, 1, 0x40, "ai_state.set_room_to_search", nullptr, nullptr, nullptr },
	{ "action.chr_set_hidden_flag", { 0x011b }, 1, 0x00, "ai_state.chr_set_hidden_flag", nullptr, nullptr, nullptr },
	{ "action.chr_unset_hidden_flag", { 0x011c }, 1, 0x00, "ai_state.chr_unset_hidden_flag", nullptr, nullptr, nullptr },
	{ "action.if_chr_has_hidden_flag", { 0x011d }, 1, 0x00, "ai_state.if_chr_has_hidden_flag", nullptr, nullptr, nullptr },
	{ "action.set_savefile_flag", { 0x0190 }, 1, 0x00, "ai_state.set_savefile_flag", nullptr, nullptr, nullptr },
	{ "action.unset_savefile_flag", { 0x0191 }, 1, 0x00, "ai_state.unset_savefile_flag", nullptr, nullptr, nullptr },
	{ "action.if_savefile_flag_set", { 0x0192 }, 1, 0x00, "ai_state.if_savefile_flag_set", nullptr, nullptr, nullptr },
	{ "action.if_savefile_flag_unset", { 0x0193 }, 1, 0x00, "ai_state.if_savefile_flag_unset", nullptr, nullptr, nullptr },
	{ "action.restart_timer", { 0x00b6 }, 1, 0x00, "ai_state.restart_timer", nullptr, nullptr, nullptr },
	{ "action.reset_timer", { 0x00b7 }, 1, 0x00, "ai_state.reset_timer", nullptr, nullptr, nullptr },
	{ "action.pause_timer", { 0x00b8 }, 1, 0x00, "ai_state.pause_timer", nullptr, nullptr, nullptr },
	{ "action.resume_timer", { 0x00b9 }, 1, 0x00, "ai_state.resume_timer", nullptr, nullptr, nullptr },
	{ "action.if_timer_stopped", { 0x00ba }, 1, 0x00, "ai_state.if_timer_stopped", nullptr, nullptr, nullptr },
	{ "action.if_timer_greater_than_random", { 0x00bb }, 1, 0x00, "ai_state.if_timer_greater_than_random", nullptr, nullptr, nullptr },
	{ "action.if_timer_less_than", { 0x00bc }, 1, 0x00, "ai_state.if_timer_less_than", nullptr, nullptr, nullptr },
	{ "action.if_timer_greater_than", { 0x00bd }, 1, 0x00, "ai_state.if_timer_greater_than", nullptr, nullptr, nullptr },
	{ "action.show_countdown_timer", { 0x00be }, 1, 0x00, "ai_state.show_countdown_timer", nullptr, nullptr, nullptr },
	{ "action.hide_countdown_timer", { 0x00bf }, 1, 0x00, "ai_state.hide_countdown_timer", nullptr, nullptr, nullptr },
	{ "action.set_countdown_timer", { 0x00c0 }, 1, 0x00, "ai_state.set_countdown_timer", nullptr, nullptr, nullptr },
	{ "action.stop_countdown_timer", { 0x00c1 }, 1, 0x00, "ai_state.stop_countdown_timer", nullptr, nullptr, nullptr },
	{ "action.start_countdown_timer", { 0x00c2 }, 1, 0x00, "ai_state.start_countdown_timer", nullptr, nullptr, nullptr },
	{ "action.if_countdown_timer_stopped", { 0x00c3 }, 1, 0x00, "ai_state.if_countdown_timer_stopped", nullptr, nullptr, nullptr },
	{ "action.if_countdown_timer_less_than", { 0x00c4 }, 1, 0x00, "ai_state.if_countdown_timer_less_than", nullptr, nullptr, nullptr },
	{ "action.if_countdown_timer_greater_than", { 0x00c5 }, 1, 0x00, "ai_state.if_countdown_timer_greater_than", nullptr, nullptr, nullptr },
	{ "action.set_action", { 0x0132 }, 1, 0x00, "ai_state.set_action", nullptr, nullptr, nullptr },
	{ "action.set_team_orders", { 0x0133 }, 1, 0x00, "ai_state.set_team_orders", nullptr, nullptr, nullptr },
	{ "action.retreat", { 0x0136 }, 1, 0x00, "ai_state.retreat", nullptr, nullptr, nullptr },
	{ "action.find_cover", { 0x0121 }, 1, 0x08, "chr.cover", nullptr, nullptr, nullptr },
	{ "action.find_cover_within_dist", { 0x0122 }, 1, 0x08, "ai_state.find_cover_within_dist", nullptr, nullptr, nullptr },
	{ "action.find_cover_outside_dist", { 0x0123 }, 1, 0x08, "ai_state.find_cover_outside_dist", nullptr, nullptr, nullptr },
	{ "action.go_to_cover", { 0x0124 }, 1, 0x08, "ai_state.go_to_cover", nullptr, nullptr, nullptr },
	{ "action.check_cover_out_of_sight", { 0x0125 }, 1, 0x08, "ai_state.check_cover_out_of_sight", nullptr, nullptr, nullptr },
	{ "action.orbit_target", { 0x0139 }, 1, 0x00, "ai_state.orbit_target", nullptr, nullptr, nullptr },
	{ "action.set_chr_preset_to_unalerted_teammate", { 0x013a }, 1, 0x00, "ai_state.set_chr_preset_to_unalerted_teammate", nullptr, nullptr, nullptr },
	{ "action.set_squadron", { 0x013b }, 1, 0x00, "ai_state.set_squadron", nullptr, nullptr, nullptr },
	{ "action.face_cover", { 0x013c }, 1, 0x08, "ai_state.face_cover", nullptr, nullptr, nullptr },
	{ "action.danger_cover", { 0x013e }, 1, 0x08, "ai_state.danger_cover", nullptr, nullptr, nullptr },
	{ "action.release_cover", { 0x012f }, 1, 0x08, "ai_state.release_cover", nullptr, nullptr, nullptr },
	{ "action.rebuild_teams", { 0x0145 }, 1, 0x00, "ai_state.rebuild_teams", nullptr, nullptr, nullptr },
	{ "action.rebuild_squadrons", { 0x0146 }, 1, 0x00, "ai_state.rebuild_squadrons", nullptr, nullptr, nullptr },
	{ "action.chr_set_listening", { 0x0148 }, 1, 0x00, "ai_state.chr_set_listening", nullptr, nullptr, nullptr },
	{ "condition.if_chr_not_talking", { 0x01a7 }, 1, 0x00, "ai_state.if_chr_not_talking", nullptr, nullptr, nullptr },
	{ "condition.if_orders", { 0x0134 }, 1, 0x00, "ai_state.if_orders", nullptr, nullptr, nullptr },
	{ "condition.if_has_orders", { 0x0135 }, 1, 0x00, "ai_state.if_has_orders", nullptr, nullptr, nullptr },
	{ "condition.if_chr_in_squadron_doing_action", { 0x0137 }, 1, 0x00, "ai_state.if_chr_in_squadron_doing_action", nullptr, nullptr, nullptr },
	{ "condition.if_chr_listening", { 0x0149 }, 1, 0x00, "ai_state.if_chr_listening", nullptr, nullptr, nullptr },
	{ "condition.if_not_listening", { 0x014b }, 1, 0x00, "ai_state.if_not_listening", nullptr, nullptr, nullptr },
	{ "condition.if_chr_injured_target", { 0x0165 }, 1, 0x00, "ai_state.if_chr_injured_target", nullptr, nullptr, nullptr },
	{ "condition.if_action", { 0x0166 }, 1, 0x00, "ai_state.if_action", nullptr, nullptr, nullptr },
	{ "condition.if_chr_ammo_quantity_less_than", { 0x00eb }, 1, 0x00, "ai_state.if_chr_ammo_quantity_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_chr_target", { 0x0108 }, 1, 0x00, "ai_state.if_chr_target", nullptr, nullptr, nullptr },
	{ "condition.if_compare_chr_presets_team", { 0x010c }, 1, 0x00, "ai_state.if_compare_chr_presets_team", nullptr, nullptr, nullptr },
	{ "condition.if_human", { 0x011e }, 1, 0x00, "ai_state.if_human", nullptr, nullptr, nullptr },
	{ "condition.if_zozevo", { 0x011f }, 1, 0x00, "ai_state.if_zozevo", nullptr, nullptr, nullptr },
	{ "condition.if_prop_preset_blocking_sight_to_target", { 0x0103 }, 1, 0x01, "ai_state.if_prop_preset_blocking_sight_to_target", nullptr, nullptr, nullptr },
	{ "action.remove_object_at_prop_preset", { 0x0104 }, 1, 0x01, "ai_state.remove_object_at_prop_preset", nullptr, nullptr, nullptr },
	{ "condition.if_prop_preset_height_less_than", { 0x0105 }, 1, 0x01, "ai_state.if_prop_preset_height_less_than", nullptr, nullptr, nullptr },
	{ "action.set_target", { 0x0106 }, 1, 0x00, "ai_state.set_target", nullptr, nullptr, nullptr },
	{ "condition.if_presets_target_is_not_my_target", { 0x0107 }, 1, 0x00, "ai_state.if_presets_target_is_not_my_target", nullptr, nullptr, nullptr },
	{ "action.set_chr_preset_to_chr_near_self", { 0x0109 }, 1, 0x00, "ai_state.set_chr_preset_to_chr_near_self", nullptr, nullptr, nullptr },
	{ "action.set_chr_preset_to_chr_near_pad", { 0x010a }, 1, 0x02, "ai_state.set_chr_preset_to_chr_near_pad", nullptr, nullptr, nullptr },
	{ "condition.if_dangerous_object_nearby", { 0x013d }, 1, 0x01, "ai_state.if_dangerous_object_nearby", nullptr, nullptr, nullptr },
	{ "condition.if_heli_weapons_armed", { 0x013f }, 1, 0x00, "ai_state.if_heli_weapons_armed", nullptr, nullptr, nullptr },
	{ "condition.if_hoverbot_next_step", { 0x0140 }, 1, 0x00, "ai_state.if_hoverbot_next_step", nullptr, nullptr, nullptr },
	{ "action.shuffle_investigation_terminals", { 0x0141 }, 1, 0x01, "setup.tags", nullptr, nullptr, nullptr },
	{ "action.set_pad_preset_to_investigation_terminal", { 0x0142 }, 1, 0x03, "ai_state.set_pad_preset_to_investigation_terminal", nullptr, nullptr, nullptr },
	{ "action.heli_arm_weapons", { 0x0143 }, 1, 0x00, "ai_state.heli_arm_weapons", nullptr, nullptr, nullptr },
	{ "action.heli_unarm_weapons", { 0x0144 }, 1, 0x00, "ai_state.heli_unarm_weapons", nullptr, nullptr, nullptr },
	{ "condition.if_safety2_less_than", { 0x0120 }, 1, 0x00, "ai_state.if_safety2_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_player_using_cmp_or_ar34", { 0x0126 }, 1, 0x00, "ai_state.if_player_using_cmp_or_ar34", nullptr, nullptr, nullptr },
	{ "condition.detect_enemy_on_same_floor", { 0x0127 }, 1, 0x40, "ai_state.detect_enemy_on_same_floor", nullptr, nullptr, nullptr },
	{ "condition.detect_enemy", { 0x0128 }, 1, 0x40, "ai_state.detect_enemy", nullptr, nullptr, nullptr },
	{ "condition.if_safety_less_than", { 0x0129 }, 1, 0x00, "ai_state.if_safety_less_than", nullptr, nullptr, nullptr },
	{ "condition.if_target_moving_slowly", { 0x012a }, 1, 0x00, "ai_state.if_target_moving_slowly", nullptr, nullptr, nullptr },
	{ "condition.if_target_moving_closer", { 0x012b }, 1, 0x00, "ai_state.if_target_moving_closer", nullptr, nullptr, nullptr },
	{ "condition.if_target_moving_away", { 0x012c }, 1, 0x00, "ai_state.if_target_moving_away", nullptr, nullptr, nullptr },
	{ "condition.if_squadron_is_dead", { 0x0147 }, 1, 0x00, "ai_state.if_squadron_is_dead", nullptr, nullptr, nullptr },
	{ "condition.if_true", { 0x014a }, 1, 0x00, "ai_state.if_true", nullptr, nullptr, nullptr },
	{ "condition.if_num_chrs_in_squadron_greater_than", { 0x0152 }, 1, 0x00, "ai_state.if_num_chrs_in_squadron_greater_than", nullptr, nullptr, nullptr },
	{ "condition.if_natural_anim", { 0x0169 }, 1, 0x00, "ai_state.if_natural_anim", nullptr, nullptr, nullptr },
	{ "condition.if_y", { 0x016a }, 1, 0x00, "ai_state.if_y", nullptr, nullptr, nullptr },
	{ "condition.if_sound_timer", { 0x0186 }, 1, 0x00, "ai_state.if_sound_timer", nullptr, nullptr, nullptr },
	{ "condition.if_target_y_difference_less_than", { 0x01a6 }, 1, 0x00, "ai_state.if_target_y_difference_less_than", nullptr, nullptr, nullptr },
	{ "action.try_attack_amount", { 0x0184 }, 1, 0x00, "ai_state.try_attack_amount", nullptr, nullptr, nullptr },
	{ "action.set_chr_preset", { 0x00b0 }, 1, 0x00, nullptr, nullptr, nullptr, nullptr },
	{ "action.set_chr_target", { 0x00b1 }, 1, 0x00, nullptr, nullptr, nullptr, nullptr },
	{ "action.set_pad_preset", { 0x00b2 }, 1, 0x02, nullptr, nullptr, nullptr, nullptr },
	{ "action.chr_set_pad_preset", { 0x00b3 }, 1, 0x02, nullptr, nullptr, nullptr, nullptr },
	{ "action.chr_copy_pad_preset", { 0x00b4 }, 1, 0x00, nullptr, nullptr, nullptr, "source_chr.padpreset1" },
	{ "action.show_hudmsg", { 0x00cb }, 1, 0x00, "ai_state.show_hudmsg", nullptr, nullptr, nullptr },
	{ "action.show_hudmsg_top_middle", { 0x00cc }, 1, 0x00, "ai_state.show_hudmsg_top_middle", nullptr, nullptr, nullptr },
	{ "action.show_hudmsg_middle", { 0x01a4 }, 1, 0x00, "ai_state.show_hudmsg_middle", nullptr, nullptr, nullptr },
	{ "action.hovercar_begin_path", { 0x00d5 }, 1, 0x04, "ai_state.hovercar_begin_path", nullptr, nullptr, nullptr },
	{ "action.set_vehicle_speed", { 0x00d6 }, 1, 0x00, "ai_state.set_vehicle_speed", nullptr, nullptr, nullptr },
	{ "action.set_rotor_speed", { 0x00d7 }, 1, 0x00, "ai_state.set_rotor_speed", nullptr, nullptr, nullptr },
	{ "action.chr_explosions", { 0x00fb }, 1, 0x00, "ai_state.chr_explosions", nullptr, nullptr, nullptr },
	{ "action.set_tinted_glass_enabled", { 0x0157 }, 1, 0x00, "ai_state.set_tinted_glass_enabled", nullptr, nullptr, nullptr },
	{ "action.hovercopter_fire_rocket", { 0x0167 }, 1, 0x00, "ai_state.hovercopter_fire_rocket", nullptr, nullptr, nullptr },
	{ "action.chr_adjust_motion_blur", { 0x016d }, 1, 0x00, "ai_state.chr_adjust_motion_blur", nullptr, nullptr, nullptr },
	{ "action.punch_or_kick", { 0x0182 }, 1, 0x00, "ai_state.punch_or_kick", nullptr, nullptr, nullptr },
	{ "action.set_target_to_eyespy_if_in_sight", { 0x0187 }, 1, 0x00, "ai_state.set_target_to_eyespy_if_in_sight", nullptr, nullptr, nullptr },
	{ "action.mini_zozevo_try_pounce", { 0x018e }, 1, 0x00, "ai_state.mini_zozevo_try_pounce", nullptr, nullptr, nullptr },
	{ "condition.if_object_distance_to_pad_less_than", { 0x018f }, 1, 0x03, "ai_state.if_object_distance_to_pad_less_than", nullptr, nullptr, nullptr },
	{ "action.avoid", { 0x01c5 }, 1, 0x00, "ai_state.avoid", nullptr, nullptr, nullptr },
	{ "action.title_init_mode", { 0x01c8 }, 1, 0x00, "ai_state.title_init_mode", nullptr, nullptr, nullptr },
	{ "action.try_exit_title", { 0x01c9 }, 1, 0x00, "ai_state.try_exit_title", nullptr, nullptr, nullptr },
	{ "action.chr_emit_sparks", { 0x01d2 }, 1, 0x00, "ai_state.chr_emit_sparks", nullptr, nullptr, nullptr },
	{ "action.set_dr_zudedo_images", { 0x01d3 }, 1, 0x00, "ai_state.set_dr_zudedo_images", nullptr, nullptr, nullptr },
	{ "action.say_quip", { 0x0130 }, 1, 0x00, "ai_state.say_quip", nullptr, nullptr, nullptr },
	{ "action.say_ci_staff_quip", { 0x01a2 }, 1, 0x00, "ai_state.say_ci_staff_quip", nullptr, nullptr, nullptr },
	{ "action.shuffle_ruins_pillars", { 0x01b1 }, 1, 0x01, "setup.tags", nullptr, nullptr, nullptr },
	{ "action.shuffle_pelagic_switches", { 0x01b9 }, 1, 0x01, "setup.tags", nullptr, nullptr, nullptr },
};
// clang-format on

constexpr u32 kCatalogCount = sizeof(kCatalog) / sizeof(kCatalog[0]);
// Stops the build when a row is added or dropped without a decision about the expected node count.
// It checks the number only: a repeated kind, a wrong opcodeCount or a wrong mask would still
// compile, so those have to be checked by hand when a row changes.
static_assert(kCatalogCount == 420, "the level graph holds 420 AI catalog nodes");

// Maps one R_ bit to the key and the package member that a catalog node shows for it. It covers
// the node text only; which node sends the matching link is set by the owners table in
// s_buildLevelGraph, so a new resource usually needs a row in both places.
struct Resource {
	// A single R_ flag, tested against the row's mask with a bitwise and.
	u8 bit;
	// The key becomes the JSON name and the member its value, so R_GLOBALS gives "globals":
	// "scenario.ini". The key need not resemble the file name. Both are written unescaped.
	const char *key, *member;
};

// The order of these rows is the order of the resource keys in the output, whatever the bit values
// are. A mask of 0x60 therefore gives "globals" first and "scene" second. Moving a row changes the
// bytes of the generated file though not its JSON meaning.
const Resource kResources[] = {
	{ R_OBJECTS, "objects", "objects.json" }, { R_PADS, "pads", "pads.json" },
	{ R_PATHS, "paths", "navigation/paths.json" }, { R_COVERS, "covers", "navigation/covers.json" },
	{ R_NAVIGATION, "navigation", "navigation/waypoints.json" }, { R_GLOBALS, "globals", "scenario.ini" },
	{ R_SCENE, "scene", "scene.glb" }, { R_MISSION, "mission", "mission.graph.json" },
};

// Appends one catalog node as a single line and returns 0, or -1 or the failing append's code when
// the buffer refuses text. The node is built piece by piece, so a failure leaves a partial line in
// the buffer and the caller has to give up on the whole text. The end argument is written right
// after the closing brace, which lets the caller decide on comma and line break. For
// action.go_to_pad_preset the keys are id, kind, source, pads, pad and opcode, the last as
// "0x001e".
s32 s_catalogNode(qvscenario_textbuf_t *g, const CatalogNode &n, const char *end)
{
	// The kind is passed twice because id and kind carry the same text. That works as an id since
	// there is one node per kind. The brace stays open here, and each later part starts with its
	// own comma, so optional keys can be skipped without leaving a stray separator.
	if (s_textbufAppendf(g, "    { \"id\": \"scenario.ai.%s\", \"kind\": \"scenario.ai.%s\", \"source\": \"ai/ailists.json\"",
				n.kind, n.kind) != 0) {
		return -1;
	}
	// Walks the table and not the bits of the mask, so the keys come out in table order. With 0x12
	// the pass over R_PADS writes "pads": "pads.json", the pass over R_NAVIGATION writes
	// "navigation": "navigation/waypoints.json", and the other six passes write nothing.
	for (const Resource &r : kResources) {
		if ((n.resources & r.bit) && s_textbufAppendf(g, ", \"%s\": \"%s\"", r.key, r.member) != 0) {
			return -1;
		}
	}
	// Each pair tests the pointer before using it, so a null field is skipped and does not count
	// as a failure. The operands run left to right and stop at the first failed append, which
	// fixes the key order as target, pad, operation. Swapping operands would reorder the output.
	if ((n.target && s_textbufAppendf(g, ", \"target\": \"%s\"", n.target) != 0) ||
			(n.pad && s_textbufAppendf(g, ", \"pad\": \"%s\"", n.pad) != 0) ||
			(n.operation && s_textbufAppendf(g, ", \"operation\": \"%s\"", n.operation) != 0)) {
		return -1;
	}
	// The key name depends on the count: a reader finds either "opcode" with a string or "opcodes"
	// with an array, not both. Four hex digits with leading zeros keep the width the same across
	// the catalog, so 0x0005 is written as "0x0005" and 0x01ba as "0x01ba".
	if (n.opcodeCount == 1) {
		if (s_textbufAppendf(g, ", \"opcode\": \"0x%04x\"", n.opcodes[0]) != 0) {
			return -1;
		}
	} else {
		// The first pass also writes the key and the opening bracket, the later ones only a comma
		// before their value. For action.set_obj_flag with three opcodes the passes add "opcodes":
		// ["0x00aa", then "0x00ad", then "0x0118", and the bracket is closed after the loop. A
		// count of zero would skip the opening bracket but not the closing one, which is why a row
		// must list at least one opcode.
		for (u32 i = 0; i < n.opcodeCount; i++) {
			if (s_textbufAppendf(g, "%s\"0x%04x\"", i ? ", " : ", \"opcodes\": [", n.opcodes[i]) != 0) {
				return -1;
			}
		}
		// Closes the array that the first pass of the loop opened, so it belongs to this branch
		// only; the single opcode form has no bracket.
		if (s_textbufAppend(g, "]") != 0) {
			return -1;
		}
	}
	// Comes after the opcodes, unlike the other optional texts, to keep the fixed key order. For
	// action.try_run_to_chr the line ends with the opcode "0x0031" followed by "speed": "run".
	if (n.speed && s_textbufAppendf(g, ", \"speed\": \"%s\"", n.speed) != 0) {
		return -1;
	}
	// Closes the object opened by the first append and adds the caller's separator. The result of
	// this append is handed back as it is, so callers test for not zero and do not compare with
	// -1.
	return s_textbufAppendf(g, " }%s", end);
}

// Picks out the four sound kinds that carry an object or pad bit in the catalog. Other sound
// commands, such as action.play_sound or action.set_object_sound_volume, have an empty mask and
// get no resource link anyway, so they need no entry. A new sound command with R_OBJECTS or R_PADS
// has to be added here, or it will be linked like a command that works on those tables.
bool s_isSound(const char *kind)
{
	// The comparison uses the short kind as it stands in the catalog, without the "scenario.ai."
	// prefix. A full node id would match none of the four texts and the function would return
	// false.
	return strcmp(kind, "action.set_object_sound_playing") == 0 ||
			strcmp(kind, "action.play_repeating_sound_from_object") == 0 ||
			strcmp(kind, "action.play_sound_from_entity") == 0 || strcmp(kind, "action.play_repeating_sound_from_pad") == 0;
}

} // namespace

// Writes the whole JSON document in one pass from front to back: header and tables, the nodes
// array, the links array, then the counts. It appends to graph and does not clear it, so the
// buffer should be empty on entry. The two command buffers are only read. It returns 0 on success
// and -1 on a missing argument or a failed append; nothing is rolled back, so after -1 the buffer
// may hold the beginning of a document and must not be used as a graph.
extern "C" s32 s_buildLevelGraph(const char *scenario_id, const char *kind, const qvscenario_graph_counts_t *counts,
		const qvscenario_textbuf_t *command_nodes, const qvscenario_textbuf_t *command_links, qvscenario_textbuf_t *graph)
{
	// The kind argument is left out of this test on purpose of the code below, which replaces a
	// null kind by "scenario". The command buffers themselves must be present, but their data
	// pointer may be null, which stands for no command text. Nothing has been written yet when
	// this returns.
	if (!scenario_id || !counts || !command_nodes || !command_links || !graph) {
		return -1;
	}
	const qvscenario_graph_counts_t &c = *counts;
	// A zero or negative count becomes 0 before the cast; without the test a count of -1 would
	// turn into 4294967295 and the trigger loops would run for that many entries. The clamped
	// value is used for the loops, the separators and the numbers in the text, so these agree with
	// one another.
	const u32 pads = c.pads > 0 ? (u32)c.pads : 0;
	// Separator between the part of an array that is written in any case and the run of trigger
	// entries that follows it. It serves both arrays, since nodes and links have one trigger entry
	// per pad. With no pads it is empty, because a comma there would be followed by no trigger
	// entry.
	const char *sep = pads ? "," : "";
	// The chain of conditions is the text order: the operands run left to right, and the first
	// failure skips the rest. The literals around the JSON string calls hold no quotes for the
	// value, so those calls have to supply the quotes as well as the escaping. The text ends
	// inside the open nodes array, and the table paths are relative names of package members
	// written as constants, whether or not the table has entries.
	if (s_textbufAppend(graph, "{\n  \"schema\": \"qv2.level.graph.v1\",\n  \"scenario\": ") != 0 ||
			s_textbufAppendJsonString(graph, scenario_id) != 0 ||
			s_textbufAppend(graph, ",\n  \"source\": \"scene.glb\",\n  \"kind\": ") != 0 ||
			s_textbufAppendJsonString(graph, kind ? kind : "scenario") != 0 ||
			s_textbufAppend(graph,
					",\n  \"tables\": {\n    \"portals\": \"portals.json\",\n    \"pads\": \"pads.json\",\n    \"spawns\": "
					"\"spawns.json\",\n    \"volumes\": \"volumes.json\",\n    \"objects\": \"objects.json\",\n    "
					"\"setup_fields\": \"setup.fields.json\",\n    \"objectives\": \"objectives.json\",\n    \"ai_lists\": "
					"\"ai/ailists.json\",\n    \"waypoints\": \"navigation/waypoints.json\",\n    \"waygroups\": "
					"\"navigation/waygroups.json\",\n    \"covers\": \"navigation/covers.json\",\n    \"paths\": "
					"\"navigation/paths.json\"\n  },\n  \"nodes\": [\n") != 0) {
		return -1;
	}
	// Writes the ten fixed nodes. Their ids are the texts the fixed links and the owners table
	// refer to, so an id changed here must be changed there too. A comma ends each one, the last
	// included, because the catalog follows in any case. The pad count appears in scenario.pads
	// and twice in scenario.global.settings, as pads and as volumes, since there is one volume per
	// pad. The scenario id is escaped again here because this is a second, separate use of the
	// outside text.
	if (s_textbufAppend(graph,
				"    { \"id\": \"scenario.load\", \"kind\": \"event.scenario.load\" },\n"
				"    { \"id\": \"source.scene\", \"kind\": \"scenario.scene.source\", \"file\": \"scene.glb\" },\n"
				"    { \"id\": \"collision.generate\", \"kind\": \"scenario.collision.generate\", \"source\": "
				"\"collision.obj\", \"cache\": \"_meta/generated-collision.json\" },\n") != 0 ||
			s_textbufAppendf(graph,
					"    { \"id\": \"scenario.portals\", \"kind\": \"scenario.portals.source\", \"source\": \"portals.json\", "
					"\"portals\": %u },\n",
					(u32)c.portals) != 0 ||
			s_textbufAppend(graph,
					"    { \"id\": \"navigation.generate\", \"kind\": \"scenario.navigation.generate\", \"source\": "
					"\"navigation.ini\", \"cache\": \"_meta/generated-navmesh.json\" },\n") != 0 ||
			s_textbufAppendf(graph,
					"    { \"id\": \"scenario.pads\", \"kind\": \"scenario.pads.source\", \"source\": \"pads.json\", \"pads\": "
					"%u },\n    { \"id\": \"navigation.paths\", \"kind\": \"scenario.navigation.paths.source\", \"source\": "
					"\"navigation/paths.json\", \"paths\": %u },\n",
					pads, (u32)c.paths) != 0 ||
			s_textbufAppend(graph,
					"    { \"id\": \"setup.tables\", \"kind\": \"scenario.setup.tables\", \"objects\": \"objects.json\", "
					"\"fields\": \"setup.fields.json\", \"objectives\": \"objectives.json\" },\n") != 0 ||
			s_textbufAppendf(graph,
					"    { \"id\": \"scenario.ai.lists\", \"kind\": \"scenario.ai.lists.source\", \"source\": "
					"\"ai/ailists.json\", \"lists\": %u },\n",
					(u32)c.ai_lists) != 0 ||
			s_textbufAppend(graph, "    { \"id\": \"scenario.global.settings\", \"kind\": \"scenario.global.settings.source\", "
								   "\"scenario\": ") != 0 ||
			s_textbufAppendJsonString(graph, scenario_id) != 0 ||
			s_textbufAppendf(graph,
					", \"source\": \"scenario.ini\", \"scene\": \"scene.glb\", \"collision\": \"collision.obj\", "
					"\"navigation\": \"navigation.ini\", \"pads\": %u, \"volumes\": %u },\n",
					pads, pads) != 0) {
		return -1;
	}
	// Writes the rows in table order without looking at the counts or at the command text, so two
	// stages get the same 420 lines here. That keeps the lookup of a kind independent of the
	// commands a stage happens to use.
	for (u32 i = 0; i < kCatalogCount; i++) {
		// Rows 0 to 418 end with a comma and a line break. Row 419 ends with nothing, because what
		// may follow depends on the pad count and is written by the next append.
		if (s_catalogNode(graph, kCatalog[i],
					i + 1 < kCatalogCount ? ",\n" : "") != 0) {
			return -1;
		}
	}
	// Finishes the last catalog line. With three pads it adds a comma and a line break, as trigger
	// nodes follow; with none it adds only the line break, and the array could be closed right
	// here.
	if (s_textbufAppendf(graph, "%s\n", sep) != 0) {
		return -1;
	}
	// One node per pad, numbered from 0 in pad order. With two pads it writes trigger.volume.0000
	// with a comma after it and trigger.volume.0001 without one. With no pads the loop does not
	// run and the separator above was empty, so the array stays well formed.
	for (u32 i = 0; i < pads; i++) {
		// The same index goes into the node id, the volume name and the pad name, which is what
		// ties the three together: index 7 gives trigger.volume.0007, volume_pad_0007 and
		// pad_0007. The width of four is a minimum, so an index of 10000 is written with five
		// digits and is not cut. The link loop further down must use the same format.
		if (s_textbufAppendf(graph,
					"    { \"id\": \"trigger.volume.%04u\", \"kind\": \"scenario.trigger.volume.source\", \"table\": "
					"\"volumes.json\", \"volume\": \"volume_pad_%04u\", \"pad\": \"pad_%04u\" }%s\n",
					i, i, i, i + 1 < pads ? "," : "") != 0) {
			return -1;
		}
	}
	// The prepared command nodes go in as raw text, unescaped and unchecked. No comma stands
	// before them in either case, with or without pads, so a text that is not empty has to begin
	// with its own comma and must not end with one. It is passed to the plain append and not to
	// the formatting one, where a percent sign in the text would be read as a format. Afterwards
	// the nodes array is closed and the links array opened.
	if ((command_nodes->data && s_textbufAppend(graph, command_nodes->data) != 0) ||
			s_textbufAppend(graph, "  ],\n  \"links\": [\n") != 0) {
		return -1;
	}
	// Pairs of from and to, both full node ids from the fixed nodes above. They form a chain from
	// scenario.load over source.scene, collision.generate and navigation.generate to
	// navigation.paths, with side links from scenario.load to pads, AI lists and global settings.
	// The last pair runs the other way: setup.tables points to scenario.load. The pairs are
	// written in this order at the head of the links array.
	static const char *const fixed[][2] = {
		{ "scenario.load", "source.scene" }, { "source.scene", "collision.generate" },
		{ "collision.generate", "navigation.generate" }, { "scenario.load", "scenario.pads" },
		{ "navigation.generate", "navigation.paths" }, { "scenario.load", "scenario.ai.lists" },
		{ "scenario.load", "scenario.global.settings" }, { "setup.tables", "scenario.load" },
	};
	// State shared by the link calls below, across the three loops that use the helper. It makes
	// the comma go in front of an entry and not behind it, because the later loops skip entries
	// and cannot easily tell which one will be the last.
	bool first = true;
	// Appends one link object and returns the result of the append. It captures the buffer and the
	// first flag by reference, so the calls continue one list. The separate prefix saves building
	// a temporary string: the catalog holds short kinds, while the link must end in the full id.
	// From "scenario.ai.lists", prefix "scenario.ai." and kind "action.stop" it writes a link to
	// scenario.ai.action.stop.
	auto link = [&](const char *from, const char *prefix, const char *to) {
		// The entry starts with the separator owed to the one before it and leaves its own end
		// open, without comma or line break. After the last call the text therefore stands right
		// behind a closing brace, which the separator after the loops relies on.
		const s32 rc = s_textbufAppendf(graph, "%s    { \"from\": \"%s\", \"to\": \"%s%s\" }", first ? "" : ",\n", from,
				prefix, to);
		// Must come after the append, which still reads the old value to choose its separator. It
		// is cleared on failure as well; that has no effect, since the callers return at once in
		// that case.
		first = false;
		return rc;
	};
	// This table is never empty, so the links array has at least eight entries before the trigger
	// links, and the comma written ahead of those always has something in front of it.
	for (const auto &f : fixed) {
		// The prefix is empty because the second text of a fixed pair is already a complete id.
		if (link(f[0], "", f[1]) != 0) {
			return -1;
		}
	}
	// Links the AI-lists node to the catalog nodes in table order, leaving out two kinds: 420 rows
	// give 418 links. A row added to the catalog is picked up here without further work.
	for (const CatalogNode &n : kCatalog) {
		// The short circuit matters: for print and noop the link helper is not called at all, so
		// it writes nothing and does not touch the first flag. Both also have an empty resource
		// mask, so the owners loop gives them no link either; their nodes stay in the graph
		// without an incoming link from this function's own loops.
		if (strcmp(n.kind, "action.print") != 0 && strcmp(n.kind, "action.noop") != 0 &&
				link("scenario.ai.lists", "scenario.ai.", n.kind) != 0) {
			return -1;
		}
	}
	// Says which fixed node stands for which resource bits as the start of a link. R_MISSION has
	// no row, so a command such as condition.if_objective_complete shows the "mission" key in its
	// node but gets its link from scenario.ai.lists alone. The row order decides the order of the
	// link groups in the file.
	static const struct {
		// Must be the id of one of the fixed nodes; it is written as the start of the link without
		// a prefix.
		const char *from;
		// May hold more than one bit. navigation.generate stands for both covers and waypoints,
		// and since the test below only asks whether the masks overlap, a kind with either bit or
		// with both gets one link from it and not two.
		u8 resources;
	} owners[] = {
		{ "setup.tables", R_OBJECTS }, { "scenario.pads", R_PADS }, { "source.scene", R_SCENE },
		{ "navigation.generate", R_COVERS | R_NAVIGATION }, { "navigation.paths", R_PATHS },
		{ "scenario.global.settings", R_GLOBALS },
	};
	// Goes over the whole catalog once per owner, so links are grouped by their start node and a
	// kind can appear in several groups. condition.if_obj_in_room with 0x43 is met three times,
	// from setup.tables, scenario.pads and source.scene; condition.if_waypoint_within_quadrant
	// with 0x12 is met from scenario.pads and navigation.generate.
	for (const auto &o : owners) {
		for (const CatalogNode &n : kCatalog) {
			// The sound commands name objects and pads as emitters only: no resource link.
			const bool sound = (o.resources & (R_OBJECTS | R_PADS)) && s_isSound(n.kind);
			// The sound exception applies only while the owner holds objects or pads; a link from
			// another owner would still be written. For action.play_repeating_sound_from_pad with
			// 0x02 the mask overlaps with scenario.pads, but sound is true, so no link follows.
			// Its node still shows the "pads" key and keeps the link from scenario.ai.lists.
			if ((n.resources & o.resources) && !sound && link(o.from, "scenario.ai.", n.kind) != 0) {
				return -1;
			}
		}
	}
	// Ends the line of the last link the helper wrote, which carries no comma of its own. From
	// here on the helper must not be used: its comma in front would clash with the different
	// separator style of the trigger links, which put theirs behind.
	if (s_textbufAppendf(graph, "%s\n", sep) != 0) {
		return -1;
	}
	// The partner of the trigger node loop, with the same count and the same id format, so a node
	// written there has its link here. With two pads the first link gets a comma and the second
	// does not; with none the loop and the separator before it both fall away.
	for (u32 i = 0; i < pads; i++) {
		if (s_textbufAppendf(graph, "    { \"from\": \"scenario.load\", \"to\": \"trigger.volume.%04u\" }%s\n", i,
					i + 1 < pads ? "," : "") != 0) {
			return -1;
		}
	}
	// The command links follow the same rule as the command nodes: raw text that brings its own
	// leading comma, or a null pointer for none. The array and the document are then closed in the
	// same chain. The numbers in counts come from the caller's struct and are not compared with
	// the text, so the caller has to keep ai_commands in step with the command buffers. Pads and
	// volumes again share the clamped count. The casts give the %u conversions the unsigned type
	// they need.
	if ((command_links->data && s_textbufAppend(graph, command_links->data) != 0) ||
			s_textbufAppendf(graph,
					"  ],\n  \"counts\": { \"rooms\": %u, \"triangles\": %u, \"pads\": %u, \"volumes\": %u, \"objects\": %u, "
					"\"objectives\": %u, \"ai_lists\": %u, \"ai_commands\": %u, \"waypoints\": %u, \"waygroups\": %u, "
					"\"covers\": %u, \"paths\": %u }\n}\n",
					(u32)c.rooms, (u32)c.triangles, pads, pads, (u32)c.objects, (u32)c.objectives, (u32)c.ai_lists,
					(u32)c.ai_commands, (u32)c.waypoints, (u32)c.waygroups, (u32)c.covers, (u32)c.paths) != 0) {
		return -1;
	}
	// Reached only when the append calls above have all reported success, so 0 means that the
	// closing brace of the document has been written too.
	return 0;
}
