/*
 * The level graph of a stage: activation, trigger volumes, the level tick.
 *
 * Before a stage's setup is compiled from its scenario package, the level
 * graph ("level.graph.json") proves it can run the stage: one node of every
 * kind the game executes from a graph, the scenario's identity, the member
 * of every source table, the generated navigation binding and as many
 * trigger volume rows as trigger volume nodes. All of it lands in the active
 * graph state at once, or not at all: any failure leaves the state reset.
 *
 * Index:
 *   [SECTION] census
 *   [SECTION] activation
 *   [SECTION] trigger volumes
 *   [SECTION] level tick and runtime failures
 */
#include "scenario_source_level.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string_view>
#include <unordered_map>

#include "asset_source_debug.h"
#include "system.h"

namespace {

// Stands in for a null or empty id in log text, so a "%s" is not handed a null pointer when a
// failure is reported before any scenario is bound.
const char *s_idOrQuestion(const char *id)
{
	return id && id[0] ? id : "?";
}

// Same fallback as s_idOrQuestion, for paths: a null or empty source path shows up in a message as
// "(missing)" instead of as empty quotes.
const char *s_orMissing(const char *path)
{
	return path && path[0] ? path : "(missing)";
}

} // namespace

// [SECTION] census

namespace {

// Matched byte for byte, with exactly one space after the colon. A graph written as "kind":"x" or
// with two spaces counts as having no node of that kind, and activation then refuses it if the
// kind is one that must occur once.
const char s_CensusPrefix[] = "\"kind\": \"";

// Maps a kind's text to its position in the table from scenarioSourceNodeKinds. The keys are views
// of the table's own strings, not copies, so those strings must outlive the index, and the table
// must keep the same order on later calls. If two entries share the same text, emplace keeps the
// first, and the second one's count stays at zero.
struct CensusIndex {
	std::unordered_map<std::string_view, s32> byKind;
	CensusIndex()
	{
		s32 n = 0;
		const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
		for (s32 i = 0; i < n; i++) {
			byKind.emplace(kinds[i].kind, i);
		}
	}
};

} // namespace

// Fills the per-kind node counters of the given state from the raw graph text without building a
// JSON tree. Any text of the form "kind": "…" is counted wherever it stands in the document,
// nested or not. Nothing but the counters is written, which lets activation count into a scratch
// state first.
void s_levelGraphCensus(const char *text, scenario_source_graph_state *state)
{
	// Built on the first call and reused afterwards. Its positions are also used to index lastEnd,
	// so each one must be below SCENARIO_SOURCE_NODE_KIND_COUNT.
	static const CensusIndex index;
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	// The counters are cleared before the null check, so a null text yields all zeros instead of
	// leaving counts from an earlier census.
	for (s32 i = 0; i < n; i++) {
		*scenarioSourceNodeCount(state, &kinds[i]) = 0;
	}
	if (!text) {
		return;
	}
	// One pass over every "kind": "…" text instead of one search per kind. A kind's census text can overlap its
	// own previous match only in the shared quote; that match is not counted, as a search that skips past each
	// match would not count it.
	const char *lastEnd[SCENARIO_SOURCE_NODE_KIND_COUNT] = {};
	const size_t prefixLen = sizeof(s_CensusPrefix) - 1;
	// The search resumes one character after the previous match rather than after its value, so a
	// match that begins at the closing quote of the previous value is still seen and can be judged
	// separately for each kind.
	for (const char *p = strstr(text, s_CensusPrefix); p; p = strstr(p + 1, s_CensusPrefix)) {
		const char *value = p + prefixLen;
		const char *close = strchr(value, '"');
		// A value with no closing quote means no further quote exists in the text, so no later
		// match is possible and the scan ends.
		if (!close) {
			break;
		}
		const auto it = index.byKind.find(std::string_view(value, (size_t)(close - value)));
		// Kinds that are not in the table are passed over without an error. For the overlap, take
		// "kind": "pads"kind": "pads" with its first quote at offset 0: the value starts at 9, its
		// closing quote is at 13 and lastEnd becomes 14. The second match starts at 13, which is
		// below 14, so it is skipped. With a different kind in second place it would count,
		// because lastEnd is kept per kind.
		if (it == index.byKind.end() || (lastEnd[it->second] && p < lastEnd[it->second])) {
			continue;
		}
		lastEnd[it->second] = close + 1;
		(*scenarioSourceNodeCount(state, &kinds[it->second]))++;
	}
}

// [SECTION] activation

namespace {

// Ties a key in the graph text to the state member that receives its resolved path. Activation
// writes through the byte offset with SCENARIO_SOURCE_PATH_MAX as the size, so each member named
// here must be a char array of at least that length; the compiler cannot check this.
struct TableBinding {
	const char *key;
	size_t offset;
};

// Walked in order by activation, which stops at the first entry that cannot be bound, so the order
// decides which table is reported when several are bad. Every table listed is mandatory.
const TableBinding s_TableBindings[] = {
	{ "portals", offsetof(scenario_source_graph_state, portals_path) },
	{ "pads", offsetof(scenario_source_graph_state, pads_path) },
	{ "spawns", offsetof(scenario_source_graph_state, spawns_path) },
	{ "objects", offsetof(scenario_source_graph_state, objects_path) },
	{ "setup_fields", offsetof(scenario_source_graph_state, setup_fields_path) },
	{ "ai_lists", offsetof(scenario_source_graph_state, ai_lists_path) },
	{ "volumes", offsetof(scenario_source_graph_state, volumes_path) },
	{ "objectives", offsetof(scenario_source_graph_state, objectives_path) },
	{ "waypoints", offsetof(scenario_source_graph_state, waypoints_path) },
	{ "waygroups", offsetof(scenario_source_graph_state, waygroups_path) },
	{ "covers", offsetof(scenario_source_graph_state, covers_path) },
	{ "paths", offsetof(scenario_source_graph_state, paths_path) },
};

/* The AI summary lines: each family prints the counts of the next AI kinds in census order, one per key. */
struct AiFamily {
	// Printed in the note and, for "pad actions", also compared as text by s_writeAiFamilyNotes,
	// so a renamed label can change which notes appear.
	const char *label;
	// Must equal the number of words in keys. The counts are handed out by position, so a value
	// that is too small or too large shifts the counts printed for all later families, not just
	// this one.
	s32 keyCount;
	// Names separated by single spaces, used only as printed labels. They are not looked up in the
	// kind table: the n-th word over all families gets the count of the n-th AI kind.
	const char *keys;
	const char *backend;
};

// The order of families, and of the words within them, has to follow the order of the AI kinds in
// the table from scenarioSourceNodeKinds. When an AI kind is inserted there, its word belongs at
// the same place here with keyCount raised by one; otherwise the notes print counts beside the
// wrong names.
const AiFamily s_AiFamilies[] = {
	{ "basic/lifecycle actions", 5, "stop kneel surrender fade_out remove_chr", "graph.ai.action.character_lifecycle+ai/ailists.json" },
	{ "combat actions", 17, "sidestep jump_out run_sideways attack_walk attack_run attack_roll attack_stand attack_kneel attack_lie if_attack_locked if_attacking modify face_entity apply_gset_damage chr_damage_chr consider_grenade_throw drop_item", "graph.ai.action.combat+ai/ailists.json" },
	{ "target movement actions", 8, "run_from_target jog_to_target_prop walk_to_target_prop run_to_target_prop go_to_cover_prop jog_to_chr walk_to_chr run_to_chr", "graph.ai.action.target_movement+ai/ailists.json" },
	{ "perception/alarm actions", 14, "hear_alarm patrolling alarm_active gas_active hears_target saw_injury saw_death los_target los_attack_target target_nearly_in_sight nearly_in_targets_sight set_pad_route saw_target_recently heard_target_recently", "graph.ai.condition.perception_alarm+ai/ailists.json" },
	{ "spatial perception conditions", 15, "los_chr never_screen on_screen chr_room_screen room_screen target_aiming near_miss suspicious_item check_fov fov_left out_fov_left target_fov target_out_fov dist_lt dist_gt", "graph.ai.condition.spatial_perception+ai/ailists.json" },
	{ "distance perception conditions", 7, "chr_pad_lt chr_pad_gt dist_chr_lt dist_chr_gt any_chr_near target_pad_lt target_pad_gt", "graph.ai.condition.distance_perception+ai/ailists.json" },
	{ "room/object/weapon conditions", 8, "chr_room target_room chr_object weapon_thrown weapon_on_object chr_weapon gun_unclaimed object_healthy", "graph.ai.condition.room_object_weapon+ai/ailists.json" },
	{ "object interaction actions", 8, "activated interact destroy drop_object drop_items drop_weapon give_object move_to_pad", "graph.ai.action.object_interaction+ai/ailists.json+objects.json+pads.json" },
	{ "animation actions", 4, "chr_do_animation surprise_one_hand surprise_look_around surprise_surrender", "graph.ai.action.animation+ai/ailists.json" },
	{ "random control", 3, "random less_than greater_than", "graph.ai.control.random+ai/ailists.json" },
	{ "debug/no-op actions", 2, "print noop", "graph.ai.action.debug_noop+ai/ailists.json" },
	{ "list-control actions", 8, "set_list set_return_list set_shot_list return_list set_punch_dodge_list set_shooting_at_me_list set_dark_room_list set_player_dead_list", "graph.ai.action.list_control+ai/ailists.json" },
	{ "pad actions", 2, "walk_to_pad run_to_pad", "graph.ai.action.pad+pads.json" },
	{ "pad movement actions", 2, "jog_to_pad go_to_pad_preset", "graph.ai.action.pad+pads.json" },
	{ "path actions", 2, "set_path start_patrol", "graph.ai.action.path+navigation/paths.json" },
	{ "pad-preset actions", 3, "set_pad_preset chr_set_pad_preset chr_copy_pad_preset", "graph.ai.action.pad_preset+pads.json" },
	{ "chr-preset actions", 2, "set_chr_preset set_chr_target", "graph.ai.action.chr_preset+ai/ailists.json" },
	{ "morale/alertness actions", 9, "set_morale add_morale chr_add_morale subtract_morale set_alertness add_alertness chr_add_alertness subtract_alertness increase_squadron_alertness", "graph.ai.action.state+ai/ailists.json" },
	{ "character conditions", 15, "if_num_arghs_less_than if_num_arghs_greater_than if_num_close_arghs_less_than if_num_close_arghs_greater_than if_chr_health_greater_than if_chr_health_less_than if_chr_shield_less_than if_chr_shield_greater_than if_injured if_shield_damaged if_morale_less_than if_morale_less_than_random if_alertness if_chr_alertness_less_than if_alertness_less_than_random", "graph.ai.condition.character_state+ai/ailists.json" },
	{ "lifecycle/perception conditions", 6, "if_idle if_stopped if_chr_dead if_chr_death_animation_finished if_chr_knocked_out if_can_see_target", "graph.ai.condition.lifecycle+ai/ailists.json" },
	{ "tuning actions", 12, "set_hear_distance set_view_distance set_grenade_probability set_chr_num set_max_damage add_health set_shield set_reaction_speed set_recovery_speed set_accuracy set_dodge_rating set_unarmed_dodge_rating", "graph.ai.action.tuning+ai/ailists.json" },
	{ "action/order actions", 6, "set_action set_team_orders retreat set_squadron chr_set_listening try_attack_amount", "graph.ai.action.orders+ai/ailists.json" },
	{ "intent/status conditions", 20, "not_talking orders has_orders squadron_action chr_listening not_listening injured_target action ammo_less chr_target preset_team human zozevo prop_sight remove_prop prop_height set_target preset_target preset_near_self preset_near_pad", "graph.ai.condition.intent_status+ai/ailists.json" },
	{ "cover actions", 9, "find_cover find_cover_within_dist find_cover_outside_dist go_to_cover check_cover_out_of_sight orbit_target face_cover danger_cover release_cover", "graph.ai.action.cover+navigation/covers.json" },
	{ "vehicle/investigation actions", 7, "danger_object heli_armed hoverbot_next_step shuffle_investigation set_investigation_pad heli_arm heli_unarm", "graph.ai.action.vehicle_investigation+ai/ailists.json+objects.json+pads.json" },
	{ "safety/detection conditions", 8, "safety2 player_cmp_ar34 detect_same_floor detect_enemy safety target_slow target_closer target_away", "graph.ai.condition.safety_detection+ai/ailists.json" },
	{ "misc branch conditions", 7, "squadron_dead if_true squadron_count natural_anim y sound_timer target_y_diff", "graph.ai.condition.misc_branch+ai/ailists.json" },
	{ "misc effect actions", 13, "chr_explosions tinted_glass rocket blur punch eyespy zozevo_pounce obj_pad_distance avoid title_init title_exit sparks dr_zudedo_images", "graph.ai.action.misc_effect+ai/ailists.json" },
	{ "quip/setup shuffle actions", 4, "say_quip ci_staff_quip ruins_pillars pelagic_switches", "graph.ai.action.quip_shuffle+ai/ailists.json+objects.json" },
	{ "team maintenance actions", 3, "set_chr_preset_to_unalerted_teammate rebuild_teams rebuild_squadrons", "graph.ai.action.team+ai/ailists.json" },
	{ "alarm actions", 3, "try_start_alarm activate_alarm deactivate_alarm", "graph.ai.action.alarm+ai/ailists.json" },
	{ "flag actions", 9, "set_flag unset_flag if_has_flag chr_set_flag chr_unset_flag if_chr_has_flag set_stage_flag unset_stage_flag if_stage_flag_eq", "graph.ai.action.flags+ai/ailists.json" },
	{ "chr/object flag actions", 12, "set_chrflag unset_chrflag if_has_chrflag chr_set_chrflag chr_unset_chrflag if_chr_has_chrflag chr_set_hidden_flag chr_unset_hidden_flag if_chr_has_hidden_flag set_obj_flag unset_obj_flag if_obj_has_flag", "graph.ai.action.chr_object_flags+ai/ailists.json" },
	{ "door actions", 7, "open_door close_door if_door_state if_object_is_door lock_door unlock_door if_door_locked", "graph.ai.action.door+objects.json" },
	{ "lift actions", 5, "if_lift_stationary lift_go_to_stop if_lift_at_stop activate_lift if_using_lift", "graph.ai.action.lift+objects.json+pads.json" },
	{ "weather actions", 2, "configure_rain configure_snow", "graph.ai.action.weather+ai/ailists.json+scenario.ini" },
	{ "sky actions", 2, "switch_to_alt_sky set_wind_speed", "graph.ai.action.sky+ai/ailists.json" },
	{ "lighting actions", 1, "set_lights", "graph.ai.action.lighting+ai/ailists.json+pads.json" },
	{ "room-flag actions", 1, "set_room_flag", "graph.ai.action.room_flags+ai/ailists.json+scene.glb" },
	{ "cutscene visibility actions", 1, "show_cutscene_chrs", "graph.ai.action.cutscene_visibility+ai/ailists.json" },
	{ "environment actions", 1, "configure_environment", "graph.ai.action.environment+ai/ailists.json+scenario.ini+scene.glb" },
	{ "target-distance conditions", 2, "if_distance_to_target2_less_than if_distance_to_target2_greater_than", "graph.ai.condition.target_distance+ai/ailists.json" },
	{ "audio actions", 14, "speak play_sound assign_sound mute if_channel_free set_volume set_volume_by_distance set_playing repeat_object sound_entity repeat_pad if_volume_less_than play_sound_from_prop play_temporary_primary_track", "graph.ai.action.audio+ai/ailists.json" },
	{ "music track actions", 8, "play_x_track stop_x_track play_track_isolated play_default_tracks play_cutscene_track stop_cutscene_track play_temporary_track stop_ambient_track", "graph.ai.action.music_track+ai/ailists.json" },
	{ "player weapon-state actions", 8, "chr_draw_weapon chr_draw_weapon_in_cutscene set_player_force_speed chr_set_invincible if_player_is_invincible if_chr_has_no_gun chr_delete_weapon if_trigger_shot_list", "graph.ai.action.player_weapon_state+ai/ailists.json" },
	{ "player cutscene/warp actions", 16, "end_level end_cutscene warp_mir_to_pad set_camera_animation if_in_cutscene if_cutscene_button_pressed reorient_for_cutscene_stop warp_mir_to_tag revoke_control grant_control player_fade_in players_fade_out if_colour_fade_complete prepare_warp_orbit begin_warp_latch if_warp_latch_complete", "graph.ai.action.player_cutscene+ai/ailists.json+pads.json+objects.json" },
	{ "setup/spawn/equipment actions", 7, "spawn_chr_at_pad spawn_chr_at_chr try_equip_weapon try_equip_hat set_obj_image object_do_animation set_door_open", "graph.ai.action.setup_spawn+ai/ailists.json+pads.json+objects.json" },
	{ "entity lifecycle/motion actions", 11, "duplicate_chr enable_chr disable_chr enable_obj disable_obj chr_move_to_pad chr_set_team damage_chr_by_amount do_preset_animation if_player_chr_portal_distance_less_than if_chr_reposition_valid", "graph.ai.action.entity_lifecycle+ai/ailists.json+pads.json+objects.json" },
	{ "gun interaction actions", 3, "do_gun_command if_distance_to_gun_less_than recover_gun", "graph.ai.action.gun_interaction+ai/ailists.json+objects.json+scene.glb" },
	{ "character property actions", 1, "chr_copy_properties", "graph.ai.action.character_property+ai/ailists.json" },
	{ "player navigation actions", 2, "player_auto_walk if_player_auto_walk_finished", "graph.ai.action.player_navigation+ai/ailists.json+pads.json" },
	{ "object-room conditions", 1, "if_obj_in_room", "graph.ai.condition.object_room+ai/ailists.json+objects.json+pads.json+scene.glb" },
	{ "perception conditions", 2, "if_player_looking_at_object if_target_is_player", "graph.ai.condition.perception+ai/ailists.json+objects.json+scene.glb" },
	{ "character/inventory actions", 5, "chr_kill remove_weapon_from_inventory clear_inventory release_object chr_grab_object", "graph.ai.action.character_inventory+ai/ailists.json+objects.json" },
	{ "player-state actions", 4, "toggle_p1p2 chr_set_p1p2 chr_set_cloaked set_autogun_target_team", "graph.ai.action.player_state+ai/ailists.json+objects.json" },
	{ "mission/global actions", 13, "if_objective_complete if_objective_failed if_all_objectives_complete if_difficulty_less_than if_difficulty_greater_than if_stage_timer_less_than if_stage_timer_greater_than if_stage_id_less_than if_stage_id_greater_than if_num_players_less_than if_kill_count_greater_than if_num_knocked_out_chrs kill_varek", "graph.ai.action.mission_global+ai/ailists.json+mission.graph.json" },
	{ "quadrant pad-preset actions", 2, "waypoint_quadrant target_quadrant", "graph.ai.action.quadrant_preset+ai/ailists.json+pads.json+navigation.generate" },
	{ "state/device conditions", 3, "if_pouncebits_eq if_training_pc_holographed if_player_using_device", "graph.ai.condition.state_device+ai/ailists.json" },
	{ "teleport/cutscene weapon actions", 3, "chr_begin_or_end_teleport if_chr_teleport_full_white chr_set_cutscene_weapon", "graph.ai.action.teleport_cutscene_weapon+ai/ailists.json" },
	{ "cutscene presentation actions", 6, "fade_screen if_fade_complete set_chr_hudpiece_visible set_passive_mode chr_set_firing_in_cutscene set_portal_flag", "graph.ai.action.cutscene_presentation+ai/ailists.json+scene.glb" },
	{ "music/mode conditions", 2, "if_music_event_queue_is_empty if_coop_mode", "graph.ai.condition.music_mode+ai/ailists.json" },
	{ "pad/reference actions", 2, "if_chr_same_floor_distance_to_pad_less_than remove_references_to_chr", "graph.ai.action.pad_reference+ai/ailists.json+pads.json" },
	{ "model-part actions", 2, "chr_toggle_model_part obj_set_model_part_visible", "graph.ai.action.model_part+ai/ailists.json+objects.json" },
	{ "object-health actions", 2, "if_obj_health_less_than set_obj_health", "graph.ai.action.object_health+ai/ailists.json+objects.json" },
	{ "special-death actions", 1, "set_chr_special_death_animation", "graph.ai.action.special_death+ai/ailists.json" },
	{ "room-search actions", 1, "set_room_to_search", "graph.ai.action.room_search+ai/ailists.json+scene.glb" },
	{ "savefile flag actions", 4, "set_savefile_flag unset_savefile_flag if_savefile_flag_set if_savefile_flag_unset", "graph.ai.action.savefile_flags+ai/ailists.json" },
	{ "timer/countdown actions", 16, "restart_timer reset_timer pause_timer resume_timer if_timer_stopped if_timer_greater_than_random if_timer_less_than if_timer_greater_than show_countdown_timer hide_countdown_timer set_countdown_timer stop_countdown_timer start_countdown_timer if_countdown_timer_stopped if_countdown_timer_less_than if_countdown_timer_greater_than", "graph.ai.action.timer+ai/ailists.json" },
	{ "HUD message actions", 3, "show_hudmsg show_hudmsg_middle show_hudmsg_top_middle", "graph.ai.action.hud+ai/ailists.json" },
	{ "vehicle motion actions", 3, "hovercar_begin_path set_vehicle_speed set_rotor_speed", "graph.ai.action.vehicle+navigation/paths.json" },
};

/* Appends to a line buffer, cut at its end. */
struct Line {
	// Left uninitialised, so it must not be read before the first add has written a terminator.
	char text[4096];
	size_t len = 0;
	// The format is argument 2 and the variadic part starts at 3 because the implicit object
	// pointer counts as argument 1 for the printf attribute.
	void add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
	{
		// Only the terminator still fits, so further text is dropped. Without this early return a
		// full line would go on calling vsnprintf with a one-byte buffer.
		if (len + 1 >= sizeof(text)) {
			return;
		}
		va_list ap;
		va_start(ap, fmt);
		const int n = vsnprintf(text + len, sizeof(text) - len, fmt, ap);
		va_end(ap);
		if (n > 0) {
			// vsnprintf returns the length the text would have had, not what it wrote, so len has
			// to be clamped. With len 4090 and a 20-character addition the sum is 4110, beyond the
			// 4096-byte buffer; len becomes 4095, the index of the terminator, and later calls
			// return at once.
			len = len + (size_t)n < sizeof(text) ? len + (size_t)n : sizeof(text) - 1;
		}
	}
};

// Runs two cursors side by side: one over the words of the families, one over the AI kinds in the
// kind table. Neither checks the other, so the output is right only while both lists have the same
// order and length.
void s_writeAiFamilyNotes(const scenario_source_graph_state *s)
{
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	s32 next = 0; // the next AI kind, in census order
	for (const AiFamily &family : s_AiFamilies) {
		// The path source note is printed just before the "pad actions" family and hangs on that
		// label's exact text; renaming or removing the family silently drops the note.
		if (strcmp(family.label, "pad actions") == 0) {
			sysLogPrintf(LOG_NOTE,
					"SCENARIO.GRAPH: path source '%s' nodes=%d backend=graph.navigation.paths+navigation/paths.json",
					s->paths_path, s->level_path_node_count);
		}
		Line line;
		line.add("SCENARIO.GRAPH: AI %s '%s'", family.label, s->level_graph_path);
		const char *key = family.keys;
		for (s32 k = 0; k < family.keyCount; k++) {
			// Only kinds with flag_member set count as AI kinds. The others may be mixed in
			// between them without disturbing the pairing.
			while (next < n && !kinds[next].flag_member) {
				next++;
			}
			// Cuts off the next word. For "print noop" the length is 5 and the cursor moves by 6,
			// over the space, to "noop"; there the length is 4 and the next character is the
			// terminator, so it moves by 4 and stops on the terminator instead of running past it.
			const size_t keyLen = strcspn(key, " ");
			// Once the AI kinds run out, the remaining words print 0 rather than reading past the
			// table. The cast only satisfies scenarioSourceNodeCount, which takes a mutable state;
			// the counter is just read here.
			const s32 count = next < n ? *scenarioSourceNodeCount((scenario_source_graph_state *)s, &kinds[next]) : 0;
			line.add(" %.*s=%d", (int)keyLen, key, count);
			key += keyLen + (key[keyLen] ? 1 : 0);
			next++;
		}
		line.add(" backend=%s", family.backend);
		sysLogPrintf(LOG_NOTE, "%s", line.text);
	}
}

// Reads paths, counts and settings straight from the state, so it has to run after activation has
// filled in all of them, including the node counts copied from the census.
void s_writeActivationNotes(const scenario_source_graph_state *s, const catalog_stage_result_t *stage)
{
	sysLogPrintf(LOG_NOTE, "SCENARIO.GRAPH: activated level graph '%s' path=%s bytes=%u stage='%s'", s->scenario_id,
			s->level_graph_path, s->level_graph_size, s_stageIdText(stage));
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.GRAPH: table refs '%s' portals=%s pads=%s spawns=%s setup=%s ai=%s objects=%s volumes=%s "
			"objectives=%s waypoints=%s waygroups=%s covers=%s paths=%s",
			s->scenario_id, s->portals_path, s->pads_path, s->spawns_path, s->setup_fields_path, s->ai_lists_path,
			s->objects_path, s->volumes_path, s->objectives_path, s->waypoints_path, s->waygroups_path, s->covers_path,
			s->paths_path);
	// The kind can be empty here, because activation does not insist on it; the note then says
	// "(unknown)".
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.GRAPH: global settings source '%s' nodes=%d scenario='%s' kind='%s' "
			"backend=graph.global.settings+level.graph.nodes",
			s->level_graph_path, s->level_global_settings_node_count, s->level_global_settings_scenario,
			s->level_global_settings_kind[0] ? s->level_global_settings_kind : "(unknown)");
	sysLogPrintf(LOG_NOTE, "SCENARIO.GRAPH: volume source '%s' volumes=%d backend=graph.trigger.volumes+volumes.json",
			s->volumes_path, s->level_volume_count);
	sysLogPrintf(LOG_NOTE, "SCENARIO.GRAPH: pad source '%s' nodes=%d backend=graph.pads+pads.json", s->pads_path,
			s->level_pad_node_count);
	const scenario_nav_source_counts *c = &s->nav_source_counts;
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.GRAPH: navigation generate source '%s' cache=%s nodes=%d source_counts=pads:%d,volumes:%d,"
			"waypoints:%d,waygroups:%d,covers:%d,paths:%d source_hashes=sha256 "
			"capabilities=walk,jump,drop,wall,ceiling "
			"backend=graph.navigation.generate+navigation.ini+generated-navmesh.json",
			s->navigation_ini_path, s->navmesh_cache_path, s->level_navigation_generate_node_count, c->pads,
			c->volumes, c->waypoints, c->waygroups, c->covers, c->paths);
	sysLogPrintf(LOG_NOTE,
			"SCENARIO.GRAPH: trigger volume nodes '%s' nodes=%d rows=%d "
			"backend=graph.trigger.volumes+level.graph.nodes+volumes.json",
			s->level_graph_path, s->level_volume_node_count, s->level_volume_count);
	sysLogPrintf(LOG_NOTE, "SCENARIO.GRAPH: AI list source '%s' nodes=%d backend=graph.ai.lists+ai/ailists.json",
			s->ai_lists_path, s->level_ai_list_node_count);
	s_writeAiFamilyNotes(s);
}

/* Ends a failed activation: the graph text goes, the state is reset when the failure came after the bindings
 * began to fill it. */
s32 s_activationFails(char *text, s32 reset)
{
	free(text);
	if (reset) {
		s_resetActiveScenarioGraphs();
	}
	return 0;
}

} // namespace

// Works in two steps: the key's string value is read from the graph text, then s_graphMemberPath
// turns it into a path for this scenario in out. Each step has its own reason text, so the report
// tells an absent key from a value that cannot be resolved. Returns 1 on success and 0 after
// reporting.
s32 s_bindLevelGraphTablePath(const asset_entry *scenario, const char *graph_text, const char *graph_path,
		const char *key, char *out, size_t out_n)
{
	// Cleared before anything can fail, so a missing key leaves an empty path and not the one from
	// an earlier call.
	if (out && out_n) {
		out[0] = '\0';
	}
	char value[160];
	char reason[160];
	if (!s_jsonStringValueForKey(graph_text, key, value, sizeof(value))) {
		snprintf(reason, sizeof(reason), "missing level graph table '%s'", key ? key : "");
	} else if (!s_graphMemberPath(scenario, value, out, out_n)) {
		snprintf(reason, sizeof(reason), "invalid level graph table '%s'", key);
	} else {
		return 1;
	}
	s_graphFailure(ASSET_SCENARIO, scenario ? scenario->id : nullptr, graph_path, reason);
	return 0;
}

// Control runs from the cheap checks to the costly ones: find the scenario, load and validate its
// graph, count the nodes, check identity, bind tables, bind navigation, load volume rows, and only
// then mark the graph active. Returns 1 when the level graph is active and 0 otherwise. Any
// previously active graph is dropped at the start, even if the new stage turns out to have none.
s32 scenarioSourceActivateGraphsForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	s_resetActiveScenarioGraphs();
	const asset_entry *scenario = s_findScenarioForStage(stage, prefer_mp);
	if (!scenario || !scenario->id[0]) {
		// A stage without a scenario is reported only when source debugging is on for scenarios;
		// otherwise the function quietly returns 0.
		if (assetSourceDebugIsEnabledFor(ASSET_SCENARIO)) {
			s_graphFailure(ASSET_SCENARIO, s_stageIdText(stage), nullptr, "no scenario catalog entry");
		}
		return 0;
	}
	const char *id = scenario->id;
	char graphPath[SCENARIO_SOURCE_PATH_MAX];
	// A graph file named in the catalog entry takes precedence; the default member name is used
	// only when that field is empty.
	if (scenario->ext.scenario.level_graph_file[0]) {
		s_copyString(graphPath, sizeof(graphPath), scenario->ext.scenario.level_graph_file);
	} else {
		s_scenarioMemberPath(scenario, "level.graph.json", graphPath, sizeof(graphPath));
	}
	if (!graphPath[0]) {
		s_graphFailure(ASSET_SCENARIO, id, nullptr, "missing level.graph.json binding");
		return 0;
	}
	u32 size = 0;
	char *text = s_loadGraphText(graphPath, &size);
	if (!text) {
		s_graphFailure(ASSET_SCENARIO, id, graphPath, "load failed");
		return 0;
	}
	if (!s_validateGraphText(ASSET_SCENARIO, id, graphPath, text, "qv2.level.graph.v1", id)) {
		return s_activationFails(text, 0);
	}
	// Counted into a scratch state, so the active state does not receive node counts from a graph
	// that later fails a check.
	scenario_source_graph_state census = {};
	s_levelGraphCensus(text, &census);
	s32 kindCount = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&kindCount);
	// Every kind in groups 1 to SCENARIO_SOURCE_GROUP_COUNT must occur exactly once: 0 and 2 both
	// fail. Going group by group, not straight down the table, makes the lowest failing group the
	// one reported. If a kind of group 3 is absent and one of group 1 is doubled, the reason is
	// that of group 1 wherever the two stand in the table. Kinds with a group outside the range
	// are not checked here.
	for (s32 group = 1; group <= SCENARIO_SOURCE_GROUP_COUNT; group++) {
		for (s32 i = 0; i < kindCount; i++) {
			if (kinds[i].group == group && *scenarioSourceNodeCount(&census, &kinds[i]) != 1) {
				s_graphFailure(ASSET_SCENARIO, id, graphPath, scenarioSourceGroupReason(group));
				return s_activationFails(text, 0);
			}
		}
	}
	// The graph has to name the same scenario as the catalog entry, which keeps a graph copied
	// from another package from being activated. The comparison is case-sensitive.
	if (!s_jsonStringValueForKey(text, "scenario", s->level_global_settings_scenario,
				sizeof(s->level_global_settings_scenario))
			|| strcmp(s->level_global_settings_scenario, id) != 0) {
		s_graphFailure(ASSET_SCENARIO, id, graphPath, "global settings source scenario mismatch");
		return s_activationFails(text, 0);
	}
	// The result is deliberately not tested: a graph without this value can still become active,
	// but scenarioSourceLevelGraphRecordTick will then report a failure, since it requires a
	// non-empty kind.
	s_jsonStringValueForKey(text, "kind", s->level_global_settings_kind, sizeof(s->level_global_settings_kind));
	s_copyString(s->scenario_id, sizeof(s->scenario_id), id);
	s_copyString(s->level_graph_path, sizeof(s->level_graph_path), graphPath);
	// From here on a failure asks s_activationFails for a reset, because some paths may already be
	// in the state.
	for (const TableBinding &b : s_TableBindings) {
		if (!s_bindLevelGraphTablePath(scenario, text, graphPath, b.key, (char *)s + b.offset,
					SCENARIO_SOURCE_PATH_MAX)) {
			return s_activationFails(text, 1);
		}
	}
	// Must follow the table loop: it is passed the portal, pad, spawn, volume, waypoint, waygroup,
	// cover and path sources that the loop has just stored.
	if (!s_bindNavigationGenerateSource(scenario, text, graphPath, s->navigation_ini_path,
				sizeof(s->navigation_ini_path), s->navmesh_cache_path, sizeof(s->navmesh_cache_path), s->portals_path,
				s->pads_path, s->spawns_path, s->volumes_path, s->waypoints_path, s->waygroups_path, s->covers_path,
				s->paths_path, &s->nav_source_counts, &s->nav_source_hashes)) {
		return s_activationFails(text, 1);
	}
	// Held locally until the count check has passed. Until then the active state does not know
	// these rows.
	scenario_source_volume_row *rows = nullptr;
	s32 rowCount = 0;
	if (!s_loadLevelVolumeSourceRows(s->volumes_path, &rows, &rowCount)) {
		s_graphFailure(ASSET_SCENARIO, id, s->volumes_path, "missing executable level volume source rows");
		return s_activationFails(text, 1);
	}
	// Compares the trigger volume nodes in the graph with the rows in the volume table. Only the
	// numbers are compared, so three nodes and three rows pass whatever ids they carry. The rows
	// are freed by hand because the state does not own them yet. An empty table gives a null
	// pointer, which free accepts.
	if (rowCount != census.level_volume_node_count) {
		free(rows);
		s_graphFailure(ASSET_SCENARIO, id, graphPath, "trigger volume node count differs from volumes.json rows");
		return s_activationFails(text, 1);
	}
	s->level_graph_size = size;
	// Ownership of the rows passes to the active state here, so they must not be freed locally
	// below this line.
	s->level_volumes = rows;
	s->level_volume_count = rowCount;
	for (s32 i = 0; i < kindCount; i++) {
		*scenarioSourceNodeCount(s, &kinds[i]) = *scenarioSourceNodeCount(&census, &kinds[i]);
	}
	// Set after the paths, rows and counts are in place, since
	// scenarioSourceLevelGraphCheckPadRoom and scenarioSourceLevelGraphRecordTick take this flag
	// as leave to read them.
	s->level_graph_active = 1;
	s_writeActivationNotes(s, stage);
	free(text);
	// The mission graph is tried only when multiplayer is not preferred, and after the level graph
	// is active. Its outcome does not alter the return value: the level graph stays active either
	// way.
	if (!prefer_mp) {
		s_activateMissionGraphForScenario(scenario);
	}
	return 1;
}

// [SECTION] trigger volumes

s32 s_parseLevelVolumeRows(const char *text, scenario_source_volume_row **out_rows, s32 *out_count)
{
	*out_rows = nullptr;
	*out_count = 0;
	if (!text) {
		return 0;
	}
	const char *end = text + strlen(text);
	if (!scnsrc::s_schemaIs(text, end, "qv2.scenario.volumes.v1") || !scnsrc::s_rowsArrayStarts(text, end)) {
		return 0;
	}
	scenario_source_volume_row *rows = nullptr;
	s32 count = 0;
	s32 capacity = 0;
	// Some room is requested before the walk, so an array may exist even if no row follows; the
	// cleanup below the walk takes care of that case.
	s32 ok = scnsrc::s_growArray(&rows, &capacity, 0, 32);
	if (ok) {
		scnsrc::s_walkRows(
				text, end,
				[&](const char *start, const char *stop) {
					scenario_source_volume_row row = {};
					// Zero would be a usable pad or room number, so both start at -1 to mean "not
					// set".
					row.padnum = -1;
					row.room = -1;
					char pad[64];
					char room[64];
					// The && chain stops at the first field that is missing or unreadable, so pad
					// and room are parsed further down only when both buffers have been filled.
					// Any shape other than "aabb" rejects the row.
					ok = s_jsonReadStringValue(start, stop, "volume_id", row.id, sizeof(row.id))
							&& s_jsonReadStringValue(start, stop, "pad_ref", pad, sizeof(pad))
							&& s_jsonReadStringValue(start, stop, "kind", row.kind, sizeof(row.kind))
							&& s_jsonReadStringValue(start, stop, "room_ref", room, sizeof(room))
							&& s_jsonReadStringValue(start, stop, "shape", row.shape, sizeof(row.shape))
							&& strcmp(row.shape, "aabb") == 0;
					if (ok) {
						row.padnum = s_parseIndexedRef(pad);
						row.room = s_parseRoomRef(room);
						// A negative pad rejects the row, but a negative room does not; such a row
						// is loaded and is refused later, when
						// scenarioSourceLevelGraphCheckPadRoom tries to use it.
						ok = row.padnum >= 0 && s_jsonReadFloatArray3Value(start, stop, "min", row.min)
								&& s_jsonReadFloatArray3Value(start, stop, "max", row.max);
					}
					for (s32 axis = 0; ok && axis < 3; axis++) {
						// Equal bounds are allowed, so a flat box passes: min 0,5,0 with max
						// 10,5,3 is accepted. With a max of 10,4,3 axis 1 fails, since 5 is above
						// 4, and ok ends the loop. A NaN bound fails as well, because the
						// comparison is then false.
						ok = row.min[axis] <= row.max[axis];
					}
					// Space is secured before the write, as rows may move when the array grows. A
					// failed growth clears ok, and the rows gathered so far are freed after the
					// walk.
					if (ok && (ok = scnsrc::s_growArray(&rows, &capacity, count, 32))) {
						rows[count++] = row;
					}
					// Tells the walker whether to go on. Each row overwrites ok, so a failure
					// would be lost if another row were parsed after it.
					return ok;
				},
				[&](s32) { ok = 0; });
	}
	// Covers two cases: a failure, where partial rows must not leak, and a valid empty table,
	// where the array reserved up front is dropped so that no rows means a null pointer.
	if (!ok || count == 0) {
		free(rows);
		rows = nullptr;
	}
	if (!ok) {
		return 0;
	}
	*out_rows = rows;
	*out_count = count;
	return 1;
}

// Sets the outputs to empty first, so callers see null and 0 for a missing path or a failed load
// too. On success the array belongs to the caller.
s32 s_loadLevelVolumeSourceRows(const char *path, scenario_source_volume_row **out_rows, s32 *out_count)
{
	*out_rows = nullptr;
	*out_count = 0;
	if (!path || !path[0]) {
		return 0;
	}
	char *text = s_loadGraphText(path, nullptr);
	if (!text) {
		return 0;
	}
	const s32 ok = s_parseLevelVolumeRows(text, out_rows, out_count);
	// Freeing the text before returning is fine because each row holds its own copies of the
	// strings and no pointers into the text.
	free(text);
	return ok;
}

// Linear search in table order; if two rows name the same pad, the first one wins. The pointer
// leads into the active state's array, so it must not be kept across a reset or a new activation.
// Null means either that no rows are loaded or that none matches.
scenario_source_volume_row *s_findLevelVolumeForPad(s32 pad)
{
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	if (!s->level_volumes || pad < 0) {
		return nullptr;
	}
	for (s32 i = 0; i < s->level_volume_count; i++) {
		if (s->level_volumes[i].padnum == pad) {
			return &s->level_volumes[i];
		}
	}
	return nullptr;
}

// Shared exit for trigger checks that the graph cannot answer. With source debugging on for
// scenarios the mismatch is raised as a fatal error; otherwise it is a warning. The result is 0,
// which callers return directly as "not evaluated".
s32 s_levelGraphVolumeRuntimeFailure(s32 pad, s32 room, const char *reason)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	reason = reason && reason[0] ? reason : "graph mismatch";
	if (assetSourceDebugIsEnabledFor(ASSET_SCENARIO)) {
		sysFatalError("ASSET.SOURCE_ONLY: level graph '%s' cannot bind trigger volume pad=%d room=%d from public "
					  "source '%s' (%s); refusing legacy-only trigger evaluation.",
				s_idOrQuestion(s->scenario_id), pad, room, s_orMissing(s->volumes_path), reason);
	}
	// Checks can repeat often, so only the first failure is logged while the flag in the state is
	// set. Later failures stay silent even if they concern another pad.
	if (!s->level_volume_missing_logged) {
		sysLogPrintf(LOG_WARNING, "SCENARIO.GRAPH: cannot bind trigger volume pad=%d room=%d for '%s' (%s)", pad, room,
				s_idOrQuestion(s->scenario_id), reason);
		s->level_volume_missing_logged = 1;
	}
	return 0;
}

// Two answers come back separately: the return value says whether the graph could decide,
// out_matches says what it decided. If the row for pad 12 has room 7, asking with room 7 gives
// return 1 and match 1, with room 8 return 1 and match 0. A pad without a row gives return 0 and
// match 0. Only the room number is compared; the min and max of the box play no part.
s32 scenarioSourceLevelGraphCheckPadRoom(s32 pad, s32 room, const char *reason, s32 *out_matches)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	// Cleared before any early return, so a caller that ignores the return value reads "no match"
	// and not stale data.
	if (out_matches) {
		*out_matches = 0;
	}
	// With no active graph, or with a negative pad or room, the answer is 0 without a warning:
	// these count as cases outside the graph, not as faults in its data.
	if (!s->level_graph_active || room < 0 || pad < 0) {
		return 0;
	}
	const scenario_source_volume_row *row = s_findLevelVolumeForPad(pad);
	if (!row) {
		return s_levelGraphVolumeRuntimeFailure(pad, room, "runtime pad was not present in volumes.json");
	}
	// The loader lets rows with a negative room through. As the requested room is at least 0 here,
	// such a row could not match, and without this test it would pass for a valid "no match"
	// instead of a failure.
	if (row->room < 0 || strcmp(row->shape, "aabb") != 0) {
		return s_levelGraphVolumeRuntimeFailure(pad, room, "volume row is not executable trigger source");
	}
	const s32 matched = room == row->room ? 1 : 0;
	if (out_matches) {
		*out_matches = matched;
	}
	if (!s->level_volume_eval_logged) {
		sysLogPrintf(LOG_NOTE,
				"SCENARIO.GRAPH: trigger volume evaluated from graph source '%s' pad=%d room=%d source_room=%d "
				"matched=%d reason=%s backend=graph.trigger.volumes+objective.status",
				s->volumes_path, pad, room, row->room, matched, reason && reason[0] ? reason : "runtime");
		s->level_volume_eval_logged = 1;
	}
	return 1;
}

// [SECTION] level tick and runtime failures

s32 s_scenarioGraphRuntimeFailure(const char *action, const char *reason)
{
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	reason = reason && reason[0] ? reason : "graph mismatch";
	action = action && action[0] ? action : "execute";
	if (assetSourceDebugIsEnabledFor(ASSET_SCENARIO)) {
		sysFatalError("ASSET.SOURCE_ONLY: level graph '%s' cannot %s from public source '%s' (%s); refusing "
					  "legacy-only level behavior.",
				s_idOrQuestion(s->scenario_id), action, s_orMissing(s->level_graph_path), reason);
	}
	sysLogPrintf(LOG_WARNING, "SCENARIO.GRAPH: cannot %s for '%s' from source '%s' (%s)", action,
			s_idOrQuestion(s->scenario_id), s_orMissing(s->level_graph_path), reason);
	return 0;
}

// Checks again, on each tick, that the active graph still carries the identity it was activated
// with. Returns 1 when the tick may go on and 0 when the graph is unfit; no other value occurs.
s32 scenarioSourceLevelGraphRecordTick(const char *reason)
{
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	// No active graph is not an error: the tick is allowed, so stages without a scenario keep
	// running.
	if (!s->level_graph_active) {
		return 1;
	}
	const char *failure = nullptr;
	const s32 n = s->level_global_settings_node_count;
	if (!s->level_graph_path[0]) {
		// The tests form a chain in which the first hit supplies the reason. An empty path is
		// tested first because the failure message names that path.
		failure = "missing level graph source path";
	} else if (n != 1 || !s->level_global_settings_scenario[0] || !s->level_global_settings_kind[0]) {
		// Two faults share this branch. If the count is 1, the node exists but its scenario or
		// kind text is empty; any other count, such as 0 or 2, means there is no single settings
		// node to run from.
		failure = n == 1 ? "missing global settings runtime identity" : "missing executable global settings source node";
	} else if (strcmp(s->level_global_settings_scenario, s->scenario_id) != 0) {
		failure = "global settings source scenario mismatch";
	}
	if (failure) {
		return s_scenarioGraphRuntimeFailure("level tick", failure);
	}
	// Logged for the first good tick only, to keep a call made on every tick from flooding the
	// log. The checks above still run each time.
	if (!s->level_graph_tick_logged) {
		sysLogPrintf(LOG_NOTE,
				"SCENARIO.GRAPH: level tick from graph source '%s' scenario='%s' kind='%s' reason=%s "
				"backend=graph.global.settings+level.tick",
				s->level_graph_path, s->level_global_settings_scenario, s->level_global_settings_kind,
				reason && reason[0] ? reason : "runtime");
		s->level_graph_tick_logged = 1;
	}
	// Equals 1 here, since any other count was turned into a failure above.
	return n;
}
