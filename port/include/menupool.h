#ifndef QV_MENUPOOL_H
#define QV_MENUPOOL_H
/*
 * The menu pool: at most one live instance of each kind of menu
 * (`menu_type_t`), and the input context a menu pushed is popped again when
 * it goes away. Console dialog definitions map to a type once at start
 * (menupoolInit, from the input-context layer's init); GUI-only screens
 * acquire their type directly. The console menu engine acquires a
 * definition before it pushes a dialog and releases it when it closes one;
 * its watchdog releases slots that outlived every dialog. Main thread only.
 *
 * Types and names are s32 here as the menu engine declares them
 * (game/menusvc.h): a value outside 1..52 names no slot.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialogdef;
struct menudialog;
struct InputContext;

typedef enum menu_type_t {
	MENU_TYPE_NONE = 0,
	MENU_TYPE_MAIN_MENU,
	MENU_TYPE_MAIN_SOLO_VIEW,
	MENU_TYPE_MAIN_SETTINGS_VIEW,
	MENU_TYPE_MAIN_MODDING_VIEW,
	MENU_TYPE_MAIN_ONLINE_VIEW,
	MENU_TYPE_MAIN_STATS_VIEW,
	MENU_TYPE_CI_OPTIONS,
	MENU_TYPE_SOLO_MISSION,
	MENU_TYPE_SOLO_MISSION_PAUSE,
	MENU_TYPE_SOLO_INVENTORY, // 10
	MENU_TYPE_SOLO_OPTIONS,
	MENU_TYPE_ENDSCREEN_SOLO,
	MENU_TYPE_ENDSCREEN_MP,
	MENU_TYPE_CHEATS,
	MENU_TYPE_MP_SETUP,
	MENU_TYPE_MP_SETTINGS,
	MENU_TYPE_MP_SOUNDTRACK,
	MENU_TYPE_MP_TUNES,
	MENU_TYPE_MP_TEAMNAMES,
	MENU_TYPE_MP_ADVANCED, // 20
	MENU_TYPE_MP_PAUSE,
	MENU_TYPE_MP_PLAYER_CONFIG,
	MENU_TYPE_MP_BOT_SETUP,
	MENU_TYPE_MP_TEAM_SETUP,
	MENU_TYPE_CONTROL_DIAGRAM,
	MENU_TYPE_TRAINING,
	MENU_TYPE_FR_WEAPON_LIST,
	MENU_TYPE_FR_DIFFICULTY,
	MENU_TYPE_FR_INFO,
	MENU_TYPE_FR_RESULT, // 30
	MENU_TYPE_DT_LIST,
	MENU_TYPE_DT_DETAILS,
	MENU_TYPE_DT_RESULT,
	MENU_TYPE_HT_LIST,
	MENU_TYPE_HT_DETAILS,
	MENU_TYPE_HT_RESULT,
	MENU_TYPE_AGENT_SELECT,
	MENU_TYPE_AGENT_CREATE,
	MENU_TYPE_NETWORK,
	MENU_TYPE_NETWORK_JOINING, // 40
	MENU_TYPE_SOCIAL_LOBBY,
	MENU_TYPE_CHALLENGES,
	MENU_TYPE_WARNING_MODAL,
	MENU_TYPE_ROOM,
	MENU_TYPE_CINEMA,
	MENU_TYPE_PAUSE_MENU,
	MENU_TYPE_MODDING_HUB,
	MENU_TYPE_THEME_EDITOR,
	MENU_TYPE_STATS_PANEL,
	MENU_TYPE_DEBUG_OVERLAY, // 50
	MENU_TYPE_GRID_SUBMENU,
	MENU_TYPE_SOCIAL_SHELL,
	MENU_TYPE_COUNT,
} menu_type_t;

#define MENUPOOL_REGISTRY_MAX 96

/* The diagnostics copy of an active slot. */
typedef struct MenupoolDebugEntry {
	s32 type;
	const char *type_name;
	u32 generation;
	const struct menudialogdef *def_ptr;
	const char *owned_ctx_name;
} MenupoolDebugEntry;

/* Once (later calls do nothing): clears the pool and makes the 90 registrations. */
void menupoolInit(void);
/* 1 registered (or already), 0 refused. */
s32 menupoolRegisterDialogdef(struct menudialogdef *def, s32 type);
/* MENU_TYPE_NONE for an unregistered or null definition. */
s32 menupoolTypeForDialogdef(struct menudialogdef *def);
/* "none" for 0, "?" outside 0..52. */
const char *menupoolTypeName(s32 type);
/* 1 freshly acquired, 0 already active, -1 invalid type. */
s32 menupoolAcquire(s32 type, struct menudialogdef *def, struct InputContext *ctx);
/* 1 released, 0 not active, -1 invalid type. */
s32 menupoolRelease(s32 type);
s32 menupoolIsActive(s32 type);
/* The same by definition; an unregistered definition always succeeds (1). */
s32 menupoolAcquireDialog(struct menudialogdef *def, struct InputContext *ctx);
s32 menupoolReleaseDialog(struct menudialogdef *def);
s32 menupoolIsDialogActive(struct menudialogdef *def);
struct menudialogdef *menupoolDialogDef(struct menudialog *dialog);
s32 menupoolCountActive(void);
void menupoolReleaseAll(void);
s32 menupoolCountLegacyStackLeaks(void);
s32 menupoolReleaseLegacyStackLeaks(void);
void menupoolDumpLegacyStackLeaks(void);
/* Active slots in type order; 0 for a null array or a capacity of 0 or less. */
s32 menupoolDebugCopyActive(MenupoolDebugEntry *out, s32 capacity);

#ifdef __cplusplus
}
#endif

#endif
