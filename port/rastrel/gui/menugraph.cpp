/*
 * The menu graph's table and its fire operations. The table is constant;
 * firing keeps no state of its own (the menu engine's stacks and the menu
 * pool hold it). Every refusal changes nothing and logs one warning; an
 * accepted step logs its FIRE line (and a RESULT line for a supplied
 * operation) at the note level, the trigger printed as its action number.
 *
 * Index:
 *   [SECTION] table
 *   [SECTION] look-ups
 *   [SECTION] fire operations
 */
#include "menugraph.h"

#include <string.h>

#include "actionmap.h"
#include "game/menu.h"
#include "menupool.h"
#include "scene.h"
#include "system.h"

// [SECTION] table

static const MenuGraphEdge s_Edges_main_menu[] = {
	{ "solo_play", ACTION_USE, "Play", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MAIN_SOLO_VIEW } },
	{ "social", ACTION_USE, "Social", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_SOCIAL_SHELL } },
	{ "public_mods", ACTION_USE, "Public Mods", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_SOCIAL_SHELL } },
	{ "change_agent", ACTION_USE, "Change Agent", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_AGENT_SELECT } },
	{ "settings", ACTION_USE, "Settings", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MAIN_SETTINGS_VIEW } },
	{ "modding", ACTION_USE, "Mods", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MAIN_MODDING_VIEW } },
	{ "cheats", ACTION_USE, "Cheats", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_CHEATS } },
	{ "stats", ACTION_USE, "Stats", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MAIN_STATS_VIEW } },
	{ "grid", ACTION_USE, "The Grid", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_GRID_SUBMENU } },
	{ "quit", ACTION_USE, "Quit Game", MENU_GRAPH_DEST_PROCESS_EXIT, {} },
	{ "close", ACTION_CANCEL_USE, "Close Main Menu", MENU_GRAPH_DEST_POP_TO_ROOT, {} },
};
// Ids must be unique within one edge array, because menuGraphEdge returns the first match. The
// same id may recur in other menus: "back" appears in many arrays and is told apart by the source
// type.
static const MenuGraphEdge s_Edges_main_solo_view[] = {
	{ "solo_missions", ACTION_USE, "Solo Missions", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_SOLO_MISSION } },
	{ "combat_simulator", ACTION_USE, "Combat Simulator", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_ROOM } },
	{ "network", ACTION_USE, "Multiplayer", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NETWORK } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// The order of edges in an array carries no meaning for firing, since an edge is found by id and
// not by position.
static const MenuGraphEdge s_Edges_main_settings_view[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "extended_options", ACTION_USE, "Extended Options", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
};
static const MenuGraphEdge s_Edges_ci_options[] = {
	{ "close", ACTION_CANCEL_USE, "Close", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "extended_options", ACTION_USE, "Extended Options", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
};
static const MenuGraphEdge s_Edges_main_modding_view[] = {
	{ "open_hub", ACTION_USE, "Open Modding Hub", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MODDING_HUB } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_main_stats_view[] = {
	{ "open_panel", ACTION_USE, "Stats Panel", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_STATS_PANEL } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// "enter" is a scene event, not a push, so it goes through menuGraphFireSceneOp; firing it with
// menuGraphFirePushDialog gives -2 and leaves the menus as they are.
static const MenuGraphEdge s_Edges_grid_submenu[] = {
	{ "enter", ACTION_USE, "Enter The Grid", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_GAMEPLAY_START } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_cinema[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// "start" and "restart" carry the same kind and event. What differs when they fire is the id in
// the log and the operation the caller passes in.
static const MenuGraphEdge s_Edges_solo_mission[] = {
	{ "start", ACTION_USE, "Start Mission", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_GAMEPLAY_START } },
	{ "restart", ACTION_USE, "Restart Mission", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_GAMEPLAY_START } },
	{ "qv_mode_settings", ACTION_USE, "QV Mode Settings", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "accept_mission", ACTION_USE, "Accept Mission", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "coop_options", ACTION_USE, "Co-op Options", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "anti_options", ACTION_USE, "Counter-Op Options", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// "leave_room" is a network operation although its trigger is the cancel action. Firing it runs
// the caller's operation and pops nothing here, so any change of dialog has to come from that
// operation.
static const MenuGraphEdge s_Edges_room[] = {
	{ "start_match", ACTION_USE, "Start Match", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_GAMEPLAY_START } },
	{ "team_setup", ACTION_USE, "Team Setup", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_TEAM_SETUP } },
	{ "select_music", ACTION_USE, "Select Music", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_TUNES } },
	{ "leave_room", ACTION_CANCEL_USE, "Leave Room", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "leave_room" } },
};
static const MenuGraphEdge s_Edges_endscreen_solo[] = {
	{ "continue", ACTION_USE, "Continue", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_GAMEPLAY_START } },
	{ "retry", ACTION_USE, "Retry", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_GAMEPLAY_START } },
	{ "main_menu", ACTION_CANCEL_USE, "Main Menu", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_STAGE_TEARDOWN } },
};
// "disconnect" and "quit" share ACTION_CANCEL_USE. That is no clash for the look-up, which goes by
// id; the trigger is only printed in the log, and the caller decides which id a key press stands
// for.
static const MenuGraphEdge s_Edges_endscreen_mp[] = {
	{ "continue", ACTION_USE, "Continue", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_STAGE_TEARDOWN } },
	{ "disconnect", ACTION_CANCEL_USE, "Disconnect", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "disconnect" } },
	{ "quit", ACTION_CANCEL_USE, "Quit", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_STAGE_TEARDOWN } },
};
static const MenuGraphEdge s_Edges_pause_menu[] = {
	{ "resume", ACTION_CANCEL_USE, "Resume", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "end_mission", ACTION_USE, "End Mission", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_STAGE_TEARDOWN } },
};
static const MenuGraphEdge s_Edges_mp_pause[] = {
	{ "resume", ACTION_CANCEL_USE, "Resume", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "end_game", ACTION_USE, "End Game", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_WARNING_MODAL } },
	{ "control_style", ACTION_USE, "Control Style", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_SOLO_OPTIONS } },
	{ "disconnect", ACTION_USE, "Disconnect", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "disconnect" } },
};
// Inventory and settings are siblings of this dialog: they are reached with menuSwitchToDialog
// instead of a push, and their own "back" edges switch to this menu again in the same way.
static const MenuGraphEdge s_Edges_solo_mission_pause[] = {
	{ "resume", ACTION_CANCEL_USE, "Resume", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "restart", ACTION_USE, "Restart Mission", MENU_GRAPH_DEST_SCENE_EVENT, { .scene_event = SCENE_EVENT_GAMEPLAY_START } },
	{ "inventory", ACTION_USE, "Inventory", MENU_GRAPH_DEST_SWITCH_SIBLING, { .sibling_target = MENU_TYPE_SOLO_INVENTORY } },
	{ "settings", ACTION_USE, "Settings", MENU_GRAPH_DEST_SWITCH_SIBLING, { .sibling_target = MENU_TYPE_SOLO_OPTIONS } },
	{ "abort", ACTION_USE, "Abort Mission", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_WARNING_MODAL } },
};
// "back" here is a sibling switch, so it needs menuGraphFireSwitchSibling with the pause dialog's
// definition; menuGraphFirePop refuses it with -2.
static const MenuGraphEdge s_Edges_solo_inventory[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_SWITCH_SIBLING, { .sibling_target = MENU_TYPE_SOLO_MISSION_PAUSE } },
};
// The two ways out differ: "back" switches to the pause dialog, while "close" pops. A caller has
// to pick the fire operation that matches the id, though both have the same trigger.
static const MenuGraphEdge s_Edges_solo_options[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_SWITCH_SIBLING, { .sibling_target = MENU_TYPE_SOLO_MISSION_PAUSE } },
	{ "close", ACTION_CANCEL_USE, "Close", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "extended_options", ACTION_USE, "Extended Options", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
};
// The network_op text is a label for the log. Nothing here turns "server" or "disconnect" into a
// call; the work is done by the operation handed to menuGraphFireNetworkOp.
static const MenuGraphEdge s_Edges_social_lobby[] = {
	{ "create_room", ACTION_USE, "Create Room", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "server" } },
	{ "disconnect", ACTION_CANCEL_USE, "Disconnect", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "disconnect" } },
};
static const MenuGraphEdge s_Edges_social_shell[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// "joining" and "host_started" change dialogs, whereas "host", "join" and "disconnect" only run an
// operation. A flow that needs both fires two edges, or changes the dialog inside its operation.
static const MenuGraphEdge s_Edges_network[] = {
	{ "host", ACTION_USE, "Host Game", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "server" } },
	{ "join", ACTION_USE, "Join Game", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "client" } },
	{ "disconnect", ACTION_USE, "Disconnect", MENU_GRAPH_DEST_NETWORK_OP, { .network_op = "disconnect" } },
	{ "joining", ACTION_USE, "Joining", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NETWORK_JOINING } },
	{ "host_started", ACTION_USE, "Host Started", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// "load" is the table's one local operation, and menuGraphFireLocalOp is the only fire operation
// that accepts it. It leaves the menu stack alone unless the supplied operation touches it.
static const MenuGraphEdge s_Edges_agent_select[] = {
	{ "load", ACTION_USE, "Load Agent", MENU_GRAPH_DEST_LOCAL_OP, { .local_op = "load_agent" } },
	{ "create", ACTION_USE, "Create Agent", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_AGENT_CREATE } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_agent_create[] = {
	{ "save", ACTION_USE, "Save Agent", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "cancel", ACTION_CANCEL_USE, "Cancel", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// Four of these ids do the same parent pop. Separate ids keep the cause of the close visible in
// the FIRE line, where a shared one would hide it.
static const MenuGraphEdge s_Edges_cheats[] = {
	{ "unlock_all", ACTION_USE, "Unlock Everything", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_WARNING_MODAL } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "close", ACTION_CANCEL_USE, "Close", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "redirect", ACTION_CANCEL_USE, "Redirect", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "warning_close", ACTION_CANCEL_USE, "Close Warning", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_challenges[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_team_setup[] = {
	{ "done", ACTION_USE, "Done", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_player_config[] = {
	{ "close", ACTION_CANCEL_USE, "Close", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_setup[] = {
	{ "more_options", ACTION_USE, "More Options", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_settings[] = {
	{ "done", ACTION_USE, "Done", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_soundtrack[] = {
	{ "select_music", ACTION_USE, "Select Music", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_TUNES } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_tunes[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_teamnames[] = {
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// Several ids lead to the same type, for example six to MENU_TYPE_MP_SETUP. The target check
// compares types only, so it cannot tell the arena dialog from the limits dialog if the menu pool
// gives both that type; the caller must pass the right definition.
static const MenuGraphEdge s_Edges_mp_advanced[] = {
	{ "scenario", ACTION_USE, "Scenario", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETUP } },
	{ "quick_team_scenario", ACTION_USE, "Quick Team Scenario", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETUP } },
	{ "arena", ACTION_USE, "Arena", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETUP } },
	{ "weapons", ACTION_USE, "Weapons", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETUP } },
	{ "quick_team_weapons", ACTION_USE, "Quick Team Weapons", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETUP } },
	{ "limits", ACTION_USE, "Limits", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETUP } },
	{ "handicaps", ACTION_USE, "Player Handicaps", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETTINGS } },
	{ "simulants", ACTION_USE, "Simulants", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_BOT_SETUP } },
	{ "teams", ACTION_USE, "Teams", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_TEAM_SETUP } },
	{ "manage_settings", ACTION_USE, "Manage Settings", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "load_settings", ACTION_USE, "Load Settings", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_PLAYER_CONFIG } },
	{ "start_game", ACTION_USE, "Start Game", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SETUP } },
	{ "load_player", ACTION_USE, "Load Player", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_PLAYER_CONFIG } },
	{ "player_settings", ACTION_USE, "Player Settings", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "drop_out", ACTION_USE, "Drop Out", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_PAUSE } },
	{ "soundtrack", ACTION_USE, "Soundtrack", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_SOUNDTRACK } },
	{ "team_names", ACTION_USE, "Team Names", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_TEAMNAMES } },
	{ "abort_game", ACTION_USE, "Abort Game", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "player_name", ACTION_USE, "Name", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_PLAYER_CONFIG } },
	{ "character", ACTION_USE, "Character", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "control", ACTION_USE, "Control", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_PAUSE } },
	{ "player_options", ACTION_USE, "Player Options", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_PLAYER_CONFIG } },
	{ "statistics", ACTION_USE, "Statistics", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_MP_PLAYER_CONFIG } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_mp_bot_setup[] = {
	{ "character", ACTION_USE, "Character", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_training[] = {
	{ "bio_profile", ACTION_USE, "Bio Profile", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "bio_text", ACTION_USE, "Bio Text", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "hangar_location", ACTION_USE, "Hangar Location", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "hangar_vehicle", ACTION_USE, "Hangar Vehicle", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "hangar_holograph", ACTION_USE, "Hangar Holograph", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_NONE } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "close", ACTION_CANCEL_USE, "Close", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_fr_weapon_list[] = {
	{ "difficulty", ACTION_USE, "Difficulty", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_FR_DIFFICULTY } },
	{ "info", ACTION_USE, "Training Info", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_FR_INFO } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// "start" pushes the info dialog on top of this one, and both edges of that dialog are parent
// pops.
static const MenuGraphEdge s_Edges_fr_difficulty[] = {
	{ "start", ACTION_USE, "Start Firing Range", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_FR_INFO } },
	{ "cancel", ACTION_CANCEL_USE, "Cancel", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_fr_info[] = {
	{ "cancel", ACTION_CANCEL_USE, "Cancel", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "abort", ACTION_CANCEL_USE, "Abort", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_fr_result[] = {
	{ "continue", ACTION_USE, "Continue", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_dt_list[] = {
	{ "details", ACTION_USE, "Details", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_DT_DETAILS } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// "begin" is a plain pop as far as the graph goes. Work that must happen first can be given to
// menuGraphFirePopOp, which keeps the dialog when that work fails.
static const MenuGraphEdge s_Edges_dt_details[] = {
	{ "begin", ACTION_USE, "Begin", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "cancel", ACTION_CANCEL_USE, "Cancel", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_dt_result[] = {
	{ "continue", ACTION_USE, "Continue", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_ht_list[] = {
	{ "details", ACTION_USE, "Details", MENU_GRAPH_DEST_PUSH_MENU, { .push_target = MENU_TYPE_HT_DETAILS } },
	{ "back", ACTION_CANCEL_USE, "Back", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_ht_details[] = {
	{ "begin", ACTION_USE, "Begin", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "cancel", ACTION_CANCEL_USE, "Cancel", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
static const MenuGraphEdge s_Edges_ht_result[] = {
	{ "continue", ACTION_USE, "Continue", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};
// Both answers pop the modal. The action being confirmed is not in the table: the caller supplies
// it, for instance as the operation of menuGraphFirePopOp on "confirm".
static const MenuGraphEdge s_Edges_warning_modal[] = {
	{ "confirm", ACTION_USE, "Confirm", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
	{ "cancel", ACTION_CANCEL_USE, "Cancel", MENU_GRAPH_DEST_POP_TO_PARENT, {} },
};

// Takes the edge count from the array's own type, so adding an edge needs no second edit. The
// argument must be a real array: with a pointer the division would give a wrong count.
#define MG_NODE(type, name, edges) { type, name, edges, (s32)(sizeof(edges) / sizeof(edges[0])) }
// Each menu type appears once, as menuGraphNode stops at the first match. A new edge array has no
// effect until it is listed here; until then its type is reported as missing.
static const MenuGraphNode s_Nodes[] = {
	MG_NODE(MENU_TYPE_MAIN_MENU, "main_menu", s_Edges_main_menu),
	MG_NODE(MENU_TYPE_MAIN_SOLO_VIEW, "main_solo_view", s_Edges_main_solo_view),
	MG_NODE(MENU_TYPE_MAIN_SETTINGS_VIEW, "main_settings_view", s_Edges_main_settings_view),
	MG_NODE(MENU_TYPE_CI_OPTIONS, "ci_options", s_Edges_ci_options),
	MG_NODE(MENU_TYPE_MAIN_MODDING_VIEW, "main_modding_view", s_Edges_main_modding_view),
	MG_NODE(MENU_TYPE_MAIN_STATS_VIEW, "main_stats_view", s_Edges_main_stats_view),
	MG_NODE(MENU_TYPE_GRID_SUBMENU, "grid_submenu", s_Edges_grid_submenu),
	MG_NODE(MENU_TYPE_CINEMA, "cinema", s_Edges_cinema),
	MG_NODE(MENU_TYPE_SOLO_MISSION, "solo_mission", s_Edges_solo_mission),
	MG_NODE(MENU_TYPE_ROOM, "room", s_Edges_room),
	MG_NODE(MENU_TYPE_ENDSCREEN_SOLO, "endscreen_solo", s_Edges_endscreen_solo),
	MG_NODE(MENU_TYPE_ENDSCREEN_MP, "endscreen_mp", s_Edges_endscreen_mp),
	MG_NODE(MENU_TYPE_PAUSE_MENU, "pause_menu", s_Edges_pause_menu),
	MG_NODE(MENU_TYPE_MP_PAUSE, "mp_pause", s_Edges_mp_pause),
	MG_NODE(MENU_TYPE_SOLO_MISSION_PAUSE, "solo_mission_pause", s_Edges_solo_mission_pause),
	MG_NODE(MENU_TYPE_SOLO_INVENTORY, "solo_inventory", s_Edges_solo_inventory),
	MG_NODE(MENU_TYPE_SOLO_OPTIONS, "solo_options", s_Edges_solo_options),
	MG_NODE(MENU_TYPE_SOCIAL_LOBBY, "social_lobby", s_Edges_social_lobby),
	MG_NODE(MENU_TYPE_SOCIAL_SHELL, "social_shell", s_Edges_social_shell),
	MG_NODE(MENU_TYPE_NETWORK, "network", s_Edges_network),
	MG_NODE(MENU_TYPE_AGENT_SELECT, "agent_select", s_Edges_agent_select),
	MG_NODE(MENU_TYPE_AGENT_CREATE, "agent_create", s_Edges_agent_create),
	MG_NODE(MENU_TYPE_CHEATS, "cheats", s_Edges_cheats),
	MG_NODE(MENU_TYPE_CHALLENGES, "challenges", s_Edges_challenges),
	MG_NODE(MENU_TYPE_MP_TEAM_SETUP, "mp_team_setup", s_Edges_mp_team_setup),
	MG_NODE(MENU_TYPE_MP_PLAYER_CONFIG, "mp_player_config", s_Edges_mp_player_config),
	MG_NODE(MENU_TYPE_MP_SETUP, "mp_setup", s_Edges_mp_setup),
	MG_NODE(MENU_TYPE_MP_SETTINGS, "mp_settings", s_Edges_mp_settings),
	MG_NODE(MENU_TYPE_MP_SOUNDTRACK, "mp_soundtrack", s_Edges_mp_soundtrack),
	MG_NODE(MENU_TYPE_MP_TUNES, "mp_tunes", s_Edges_mp_tunes),
	MG_NODE(MENU_TYPE_MP_TEAMNAMES, "mp_teamnames", s_Edges_mp_teamnames),
	MG_NODE(MENU_TYPE_MP_ADVANCED, "mp_advanced", s_Edges_mp_advanced),
	MG_NODE(MENU_TYPE_MP_BOT_SETUP, "mp_bot_setup", s_Edges_mp_bot_setup),
	MG_NODE(MENU_TYPE_TRAINING, "training", s_Edges_training),
	MG_NODE(MENU_TYPE_FR_WEAPON_LIST, "fr_weapon_list", s_Edges_fr_weapon_list),
	MG_NODE(MENU_TYPE_FR_DIFFICULTY, "fr_difficulty", s_Edges_fr_difficulty),
	MG_NODE(MENU_TYPE_FR_INFO, "fr_info", s_Edges_fr_info),
	MG_NODE(MENU_TYPE_FR_RESULT, "fr_result", s_Edges_fr_result),
	MG_NODE(MENU_TYPE_DT_LIST, "dt_list", s_Edges_dt_list),
	MG_NODE(MENU_TYPE_DT_DETAILS, "dt_details", s_Edges_dt_details),
	MG_NODE(MENU_TYPE_DT_RESULT, "dt_result", s_Edges_dt_result),
	MG_NODE(MENU_TYPE_HT_LIST, "ht_list", s_Edges_ht_list),
	MG_NODE(MENU_TYPE_HT_DETAILS, "ht_details", s_Edges_ht_details),
	MG_NODE(MENU_TYPE_HT_RESULT, "ht_result", s_Edges_ht_result),
	MG_NODE(MENU_TYPE_WARNING_MODAL, "warning_modal", s_Edges_warning_modal),
};

// [SECTION] look-ups

s32 menuGraphNodeCount(void)
{
	// Counted from the table, so it follows every added node and is the exclusive upper bound for
	// menuGraphNodeAt.
	return (s32)(sizeof(s_Nodes) / sizeof(s_Nodes[0]));
}

// For walking the whole table, from 0 to menuGraphNodeCount() - 1. The index is a table position
// and not a menu type; use menuGraphNode to find a type.
const MenuGraphNode *menuGraphNodeAt(s32 index)
{
	// The lower bound is tested too because s32 is signed: -1 gives null instead of reading before
	// the table.
	return index >= 0 && index < menuGraphNodeCount() ? &s_Nodes[index] : nullptr;
}

// Linear search by menu type; null when the type has no node. The result points into the constant
// table, so it stays valid for the whole run and must not be freed.
const MenuGraphNode *menuGraphNode(s32 type)
{
	// The loop variable has to be a reference. With a copy, the returned address would be that of
	// a local that dies with the loop.
	for (const MenuGraphNode &n : s_Nodes) {
		if (n.type == type) {
			return &n;
		}
	}
	return nullptr;
}

// Finds an edge by source menu and id. Nothing checks that the source menu is the one now open:
// the caller's word is taken for it.
const MenuGraphEdge *menuGraphEdge(s32 source, const char *id)
{
	// A null id takes the same path as an unknown menu, which keeps it away from strcmp below.
	const MenuGraphNode *n = id ? menuGraphNode(source) : nullptr;
	if (!n) {
		return nullptr;
	}
	for (s32 i = 0; i < n->edge_count; i++) {
		// Ids are compared by content and case, so a caller may pass any string with the same
		// letters and need not share the table's literal.
		if (strcmp(n->edges[i].id, id) == 0) {
			return &n->edges[i];
		}
	}
	return nullptr;
}

// Names for the log. It accepts any number, so a kind outside the enum prints as "unknown".
const char *menuGraphDestKindName(s32 kind)
{
	// The position in the list is the enum value, so the names must stay in the order of
	// MenuGraphDestKind. A kind added before MENU_GRAPH_DEST_COUNT needs its name here as well, or
	// its slot holds a null pointer.
	static const char *const names[MENU_GRAPH_DEST_COUNT] = {
		"none", "push_menu", "pop_to_parent", "pop_to_root", "switch_sibling", "scene_event", "stage_change",
		"network_op", "process_exit", "local_op",
	};
	return kind >= 0 && kind < MENU_GRAPH_DEST_COUNT ? names[kind] : "unknown";
}

// [SECTION] fire operations

static const char *s_src(s32 source)
{
	return menupoolTypeName(source);
}

// Stands in for a null id in the log, since passing null for %s is undefined. Only the
// missing-edge path needs it; once an edge is found its own id is printed.
static const char *s_id(const char *id)
{
	return id ? id : "(null)";
}

// Steps 1 and 2 of every fire: the edge exists, the argument is given and
// the edge is of a kind this operation accepts.
static const MenuGraphEdge *s_accept(s32 source, const char *id, bool haveArg, MenuGraphDestKind k1,
	MenuGraphDestKind k2, s32 *rc)
{
	// The caller's rc is written only on a refusal. On success the edge is returned and rc keeps
	// the 0 the callers start with.
	const MenuGraphEdge *e = menuGraphEdge(source, id);
	// An unknown menu, an unknown or null id and a missing argument all give -1 and the same
	// "dest=missing" text, so the log alone does not tell a bad id from a null dialog or
	// operation.
	if (!e || !haveArg) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s dest=missing ok=0", s_src(source), s_id(id));
		*rc = -1;
		return nullptr;
	}
	// Two kinds are taken so that the pop operations can accept both pops. An operation with a
	// single kind passes it twice, as with MENU_GRAPH_DEST_PUSH_MENU in s_firePush.
	if (e->kind != k1 && e->kind != k2) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s dest=%s ok=0", s_src(source), e->id,
			menuGraphDestKindName(e->kind));
		*rc = -2;
		return nullptr;
	}
	return e;
}

// Logs what a supplied operation returned and hands the value on unchanged. Only 0 counts as
// success. An operation may itself return -1 or -2, and then the RESULT line is what sets it apart
// from a refusal, which logs none.
static s32 s_result(s32 source, const MenuGraphEdge *e, s32 rc)
{
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.RESULT source=%s edge=%s rc=%d ok=%d", s_src(source), e->id, rc, rc == 0 ? 1 : 0);
	return rc;
}

// Callers must have had the edge accepted as one of the two pops: every kind other than
// pop-to-root is treated here as a parent pop.
static void s_pop(const MenuGraphEdge *e)
{
	if (e->kind == MENU_GRAPH_DEST_POP_TO_ROOT) {
		// Leaving for the root gives up all pool entries at once, ahead of the engine call that
		// follows; a parent pop leaves the pool to menuPopDialog.
		menupoolReleaseAll();
		func0f0f8120();
	} else {
		menuPopDialog();
	}
}

// Shared body of the push and the replace. All checks come before the first change to the menu
// stack, so a refused call leaves the current dialog in place even when it was to be replaced.
static s32 s_firePush(s32 source, const char *id, struct menudialogdef *def, bool replace)
{
	s32 rc = 0;
	const MenuGraphEdge *e = s_accept(source, id, def != nullptr, MENU_GRAPH_DEST_PUSH_MENU, MENU_GRAPH_DEST_PUSH_MENU, &rc);
	if (!e) {
		return rc;
	}
	// The type is looked up from the definition itself, so the check tests the dialog really being
	// opened and not what the caller claims it to be.
	const s32 actual = menupoolTypeForDialogdef(def);
	const s32 target = e->payload.push_target;
	// A target of 0 lets the edge open any dialog. Otherwise the types must agree: firing "cheats"
	// from the main menu with a dialog of type MENU_TYPE_NETWORK logs both names and returns -3.
	if (target != 0 && actual != target) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s target=%s actual=%s ok=0", s_src(source), e->id,
			menupoolTypeName(target), menupoolTypeName(actual));
		return -3;
	}
	// Logged before the stack changes, so lines written by the pop or the push come after it. With
	// an open target the actual type is named, which makes the log show where the step led.
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s target=%s %s", s_src(source), e->id,
		e->trigger, menuGraphDestKindName(e->kind), menupoolTypeName(target != 0 ? target : actual),
		replace ? "replace=1 ok=1" : "ok=1");
	// The old dialog goes first. Popping after the push would take away the new dialog instead.
	if (replace) {
		menuPopDialog();
	}
	menuPushDialog(def);
	return 0;
}

// Opens the dialog on top of the current one. Returns 0, -1 (no such edge or null dialog), -2
// (edge of another kind) or -3 (dialog of another type).
s32 menuGraphFirePushDialog(s32 source, const char *id, struct menudialogdef *def)
{
	return s_firePush(source, id, def, false);
}

// Same checks and return codes as menuGraphFirePushDialog, but the current dialog is popped first,
// so a later pop does not come back to it.
s32 menuGraphFireReplaceDialog(s32 source, const char *id, struct menudialogdef *def)
{
	return s_firePush(source, id, def, true);
}

// For a push that the caller does itself inside the operation. No dialog definition is seen here,
// so the target type is only logged and never compared; -3 cannot come from this function's own
// checks.
s32 menuGraphFirePushOp(s32 source, const char *id, MenuGraphOp op, void *userdata)
{
	s32 rc = 0;
	const MenuGraphEdge *e = s_accept(source, id, op != nullptr, MENU_GRAPH_DEST_PUSH_MENU, MENU_GRAPH_DEST_PUSH_MENU, &rc);
	if (!e) {
		return rc;
	}
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s target=%s", s_src(source), e->id,
		e->trigger, menuGraphDestKindName(e->kind), menupoolTypeName(e->payload.push_target));
	// The argument is evaluated before the call, so the operation has finished by the time the
	// RESULT line is written, and its own log lines fall between FIRE and RESULT.
	return s_result(source, e, op(userdata));
}

// Moves to a dialog beside the current one. Besides the usual -1, -2 and -3 it can return -4, as
// the engine itself may turn the switch down.
s32 menuGraphFireSwitchSibling(s32 source, const char *id, struct menudialogdef *def)
{
	s32 rc = 0;
	const MenuGraphEdge *e = s_accept(source, id, def != nullptr, MENU_GRAPH_DEST_SWITCH_SIBLING,
		MENU_GRAPH_DEST_SWITCH_SIBLING, &rc);
	if (!e) {
		return rc;
	}
	const s32 actual = menupoolTypeForDialogdef(def);
	const char *target = menupoolTypeName(e->payload.sibling_target);
	// Unlike a push, there is no open target here: a sibling_target of 0 would match only a dialog
	// whose type is 0.
	if (actual != e->payload.sibling_target) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s target=%s actual=%s ok=0", s_src(source), e->id,
			target, menupoolTypeName(actual));
		return -3;
	}
	// The switch is tried before the note is logged, because a FIRE line with ok=1 must stand for
	// a switch that took place. On failure only the warning appears and the caller gets -4.
	if (!menuSwitchToDialog(def)) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s target=%s dest=%s ok=0", s_src(source), e->id,
			target, menuGraphDestKindName(e->kind));
		return -4;
	}
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s target=%s ok=1", s_src(source), e->id,
		e->trigger, menuGraphDestKindName(e->kind), target);
	return 0;
}

// Closes by either pop kind, and the table decides which: "close" on the main menu goes to the
// root, "back" on the solo view pops one dialog.
s32 menuGraphFirePop(s32 source, const char *id)
{
	s32 rc = 0;
	// There is no dialog or operation to check, so the argument test is passed as true and -1 can
	// only mean a missing edge.
	const MenuGraphEdge *e = s_accept(source, id, true, MENU_GRAPH_DEST_POP_TO_PARENT, MENU_GRAPH_DEST_POP_TO_ROOT, &rc);
	if (!e) {
		return rc;
	}
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s ok=1", s_src(source), e->id, e->trigger,
		menuGraphDestKindName(e->kind));
	// The edge is still good during and after the pop, since it lies in the constant table and not
	// in the dialog being closed.
	s_pop(e);
	return 0;
}

// Runs the operation and closes the menu only if it succeeds, so a failed save or confirm leaves
// the dialog open for another try.
s32 menuGraphFirePopOp(s32 source, const char *id, MenuGraphOp op, void *userdata)
{
	s32 rc = 0;
	const MenuGraphEdge *e = s_accept(source, id, op != nullptr, MENU_GRAPH_DEST_POP_TO_PARENT,
		MENU_GRAPH_DEST_POP_TO_ROOT, &rc);
	if (!e) {
		return rc;
	}
	// This line has no ok field, because the outcome is not known yet; the RESULT line gives it.
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s", s_src(source), e->id, e->trigger,
		menuGraphDestKindName(e->kind));
	rc = s_result(source, e, op(userdata));
	// Any value other than 0 stops the pop. An operation returning 5 on the modal's "confirm" logs
	// rc=5 ok=0, the modal stays and the caller gets 5.
	if (rc != 0) {
		return rc;
	}
	s_pop(e);
	return 0;
}

// The event number from the table is only logged. Raising the scene event is up to the operation,
// which must do what the edge states for the log to be true.
s32 menuGraphFireSceneOp(s32 source, const char *id, MenuGraphOp op, void *userdata)
{
	s32 rc = 0;
	const MenuGraphEdge *e = s_accept(source, id, op != nullptr, MENU_GRAPH_DEST_SCENE_EVENT,
		MENU_GRAPH_DEST_SCENE_EVENT, &rc);
	if (!e) {
		return rc;
	}
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s event=%d", s_src(source), e->id,
		e->trigger, menuGraphDestKindName(e->kind), e->payload.scene_event);
	return s_result(source, e, op(userdata));
}

// Shared body for the two kinds whose payload is a text. The text is logged as a description and
// is not passed to the operation.
static s32 s_fireTextOp(s32 source, const char *id, MenuGraphOp op, void *userdata, MenuGraphDestKind kind)
{
	s32 rc = 0;
	const MenuGraphEdge *e = s_accept(source, id, op != nullptr, kind, kind, &rc);
	if (!e) {
		return rc;
	}
	// The payload member is chosen by kind, which s_accept has just matched against the edge, so
	// the member read is the one the table set.
	const char *text = kind == MENU_GRAPH_DEST_NETWORK_OP ? e->payload.network_op : e->payload.local_op;
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s op=%s", s_src(source), e->id,
		e->trigger, menuGraphDestKindName(e->kind), text ? text : "(null)");
	return s_result(source, e, op(userdata));
}

// Accepts network edges only; the operation's return value comes back unchanged, and the menu
// stack is not touched here.
s32 menuGraphFireNetworkOp(s32 source, const char *id, MenuGraphOp op, void *userdata)
{
	return s_fireTextOp(source, id, op, userdata, MENU_GRAPH_DEST_NETWORK_OP);
}

// The local counterpart of menuGraphFireNetworkOp: a local edge fired through the network
// function, or the reverse, is refused with -2.
s32 menuGraphFireLocalOp(s32 source, const char *id, MenuGraphOp op, void *userdata)
{
	return s_fireTextOp(source, id, op, userdata, MENU_GRAPH_DEST_LOCAL_OP);
}

// For the edge that ends the program, "quit" in the main menu. This function does not exit by
// itself; it relies on the operation to do so or to ask for it.
s32 menuGraphFireProcessOp(s32 source, const char *id, MenuGraphOp op, void *userdata)
{
	s32 rc = 0;
	const MenuGraphEdge *e = s_accept(source, id, op != nullptr, MENU_GRAPH_DEST_PROCESS_EXIT,
		MENU_GRAPH_DEST_PROCESS_EXIT, &rc);
	if (!e) {
		return rc;
	}
	sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s", s_src(source), e->id, e->trigger,
		menuGraphDestKindName(e->kind));
	// If the operation ends the process directly, control never comes back and the FIRE line is
	// the last trace of the step. A RESULT line appears only when the operation returns.
	return s_result(source, e, op(userdata));
}
