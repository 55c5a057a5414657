/*
 * The menu pool. One slot per menu type (1..52) says whether that kind of
 * menu is live, which dialog definition took it, and which input context
 * the slot pushed and owns (null: it owns none, the context is "shared").
 * A second acquire of a live type is refused, never queued; releasing a
 * slot schedules the removal of the context it owns. A slot's generation
 * grows by one on every fresh acquire, so logs tell instances apart.
 *
 * Console dialog definitions are mapped to types once (menupoolInit, from
 * the input-context layer's init), by identity. An unregistered definition
 * that pushes a context is remembered (one at a time) so its context can
 * still be popped when it closes.
 *
 * The types "social_lobby", "room", "pause_menu" and "social_shell" are
 * GUI screens outside the console menu stack: the menu engine's watchdog
 * never counts them as leaks when its stacks are empty.
 */
#include "menupool.h"

#include <stddef.h>

#include "game/menu.h"
#include "inputctx.h"
#include "system.h"

// Type 0, "none", lies outside the range, so slot 0 is never acquired and MENU_TYPE_NONE can stand
// for "not registered".
#define MENUPOOL_FIRST_TYPE 1
#define MENUPOOL_LAST_TYPE (MENU_TYPE_COUNT - 1)

// The same list is expanded again in menupoolInit to build the registration table, so a dialog
// added to the list gets both its declaration and its mapping.
#define MENUPOOL_DIALOG(def, type) extern "C" struct menudialogdef def;
#include "menupool_dialogs.def"
#undef MENUPOOL_DIALOG

// The generation survives a release; the other three fields are cleared by it.
struct MenupoolSlot {
	s32 active;
	menudialogdef *def;
	InputContext *ctx;
	u32 generation;
};

struct MenupoolReg {
	menudialogdef *def;
	s32 type;
};

// Indexed by type, so the order must follow the MENU_TYPE values. A name left out at the end would
// compile and leave a null entry.
static const char *const s_TypeNames[MENU_TYPE_COUNT] = {
	"none", "main_menu", "main_solo_view", "main_settings_view", "main_modding_view", "main_online_view",
	"main_stats_view", "ci_options", "solo_mission", "solo_mission_pause", "solo_inventory", "solo_options",
	"endscreen_solo", "endscreen_mp", "cheats", "mp_setup", "mp_settings", "mp_soundtrack", "mp_tunes",
	"mp_teamnames", "mp_advanced", "mp_pause", "mp_player_config", "mp_bot_setup", "mp_team_setup",
	"control_diagram", "training", "fr_weapon_list", "fr_difficulty", "fr_info", "fr_result", "dt_list",
	"dt_details", "dt_result", "ht_list", "ht_details", "ht_result", "agent_select", "agent_create", "network",
	"network_joining", "social_lobby", "challenges", "warning_modal", "room", "cinema", "pause_menu",
	"modding_hub", "theme_editor", "stats_panel", "debug_overlay", "grid_submenu", "social_shell",
};

static MenupoolSlot s_Slots[MENU_TYPE_COUNT];
static MenupoolReg s_Registry[MENUPOOL_REGISTRY_MAX];
static s32 s_RegistryCount;
static bool s_Initialized;
static menudialogdef *s_UnregDef;
static InputContext *s_UnregCtx;

static bool s_validType(s32 type)
{
	return type >= MENUPOOL_FIRST_TYPE && type <= MENUPOOL_LAST_TYPE;
}

const char *menupoolTypeName(s32 type)
{
	return type >= 0 && type < MENU_TYPE_COUNT ? s_TypeNames[type] : "?";
}

static const char *s_ctxName(const InputContext *ctx)
{
	return ctx->name ? ctx->name : "?";
}

// Accepts null, so callers can pass a slot's context without checking whether it has one.
static bool s_live(const InputContext *ctx)
{
	return ctx && inputCtxIsActive(ctx);
}

static bool s_legacyOptional(s32 type)
{
	return type == MENU_TYPE_SOCIAL_LOBBY || type == MENU_TYPE_ROOM || type == MENU_TYPE_PAUSE_MENU ||
		type == MENU_TYPE_SOCIAL_SHELL;
}

// Returns 1 when the definition is mapped, whether new or known already, and 0 for a null
// definition, a type out of range or a full registry. The last type given wins. Acquire and
// release each look the type up anew, so a mapping must not change while its slot is held.
s32 menupoolRegisterDialogdef(struct menudialogdef *def, s32 type)
{
	if (!def || !s_validType(type)) {
		return 0;
	}
	for (s32 i = 0; i < s_RegistryCount; i++) {
		if (s_Registry[i].def == def) {
			if (s_Registry[i].type != type) {
				sysLogPrintf(LOG_WARNING, "MENUPOOL: dialogdef %p re-registered, %s \xE2\x86\x92 %s", (void *)def,
					menupoolTypeName(s_Registry[i].type), menupoolTypeName(type));
				s_Registry[i].type = type;
			}
			return 1;
		}
	}
	if (s_RegistryCount >= MENUPOOL_REGISTRY_MAX) {
		sysLogPrintf(LOG_ERROR, "MENUPOOL: registry full (cap=%d), cannot register %s", MENUPOOL_REGISTRY_MAX,
			menupoolTypeName(type));
		return 0;
	}
	s_Registry[s_RegistryCount++] = { def, type };
	return 1;
}

void menupoolInit(void)
{
	// A repeated call must change nothing, because clearing the slots would lose the contexts that
	// live menus own.
	if (s_Initialized) {
		return;
	}
	s_Initialized = true;
	for (MenupoolSlot &s : s_Slots) {
		s = {};
	}
	s_RegistryCount = 0;
	s_UnregDef = nullptr;
	s_UnregCtx = nullptr;
	static const MenupoolReg table[] = {
#define MENUPOOL_DIALOG(def, type) { &def, type },
#include "menupool_dialogs.def"
#undef MENUPOOL_DIALOG
	};
	for (const MenupoolReg &r : table) {
		menupoolRegisterDialogdef(r.def, r.type);
	}
	sysLogPrintf(LOG_NOTE, "MENUPOOL: initialised (%d dialogdef registrations, %d types)", s_RegistryCount,
		(s32)MENU_TYPE_COUNT);
}

// Compares addresses, not contents. Null and unknown definitions both give MENU_TYPE_NONE, which
// sends the dialog functions down their unregistered path.
s32 menupoolTypeForDialogdef(struct menudialogdef *def)
{
	if (def) {
		for (s32 i = 0; i < s_RegistryCount; i++) {
			if (s_Registry[i].def == def) {
				return s_Registry[i].type;
			}
		}
	}
	return MENU_TYPE_NONE;
}

// Returns 1 for a fresh acquire, 0 when the type is already live and -1 for a type out of range.
// On 0 the slot keeps its first definition and generation, though it may still gain a context.
s32 menupoolAcquire(s32 type, struct menudialogdef *def, struct InputContext *ctx)
{
	if (!s_validType(type)) {
		return -1;
	}
	MenupoolSlot &s = s_Slots[type];
	const char *name = menupoolTypeName(type);
	if (s.active) {
		// A menu opened without a context of its own may be given one later. The slot then owns
		// it, so the release removes it as usual. A slot that already owns a context is never
		// given a second.
		if (ctx && !s.ctx && !s_live(ctx)) {
			inputCtxPush(ctx);
			s.ctx = ctx;
			sysLogPrintf(LOG_NOTE, "MENUPOOL: attached ctx to active %s gen=%u ctx=%s", name, s.generation,
				s_ctxName(ctx));
		}
		if (ctx && !s_live(ctx)) {
			sysLogPrintf(LOG_WARNING, "MENUPOOL: drift -- already-active %s requested ctx '%s' but ctx is not live on stack",
				name, s_ctxName(ctx));
		}
		return 0;
	}
	s.active = 1;
	s.def = def;
	s.ctx = nullptr;
	s.generation++;
	// A context that is already live was pushed by someone else. The slot leaves its own pointer
	// null, so closing this menu does not remove the context from under its other user.
	if (ctx && !s_live(ctx)) {
		inputCtxPush(ctx);
		s.ctx = ctx;
	}
	sysLogPrintf(LOG_NOTE, "MENUPOOL: acquired %s gen=%u def=%p ctx=%s(%s)", name, s.generation, (void *)def,
		ctx ? s_ctxName(ctx) : "none", s.ctx ? "owned" : "shared");
	// The push returns nothing that is looked at here, so the stack is asked again whether the
	// context arrived.
	if (ctx && !s_live(ctx)) {
		sysLogPrintf(LOG_WARNING, "MENUPOOL: drift -- fresh-acquire %s pushed ctx '%s' but ctx is not live on stack", name,
			s_ctxName(ctx));
	}
	return 1;
}

// Returns 1 when a live slot was freed, 0 when it was free already and -1 for a type out of range.
s32 menupoolRelease(s32 type)
{
	if (!s_validType(type)) {
		return -1;
	}
	MenupoolSlot &s = s_Slots[type];
	if (!s.active) {
		return 0;
	}
	// Kept in a local because the slot is emptied before the pop is requested, and the log line
	// still needs the name.
	InputContext *ctx = s.ctx;
	s.active = 0;
	s.def = nullptr;
	s.ctx = nullptr;
	if (s_live(ctx)) {
		inputCtxPopDeferred(ctx);
	}
	sysLogPrintf(LOG_NOTE, "MENUPOOL: released %s gen=%u ctx=%s", menupoolTypeName(type), s.generation,
		ctx ? s_ctxName(ctx) : "none");
	return 1;
}

s32 menupoolIsActive(s32 type)
{
	return s_validType(type) && s_Slots[type].active ? 1 : 0;
}

// An unregistered definition, null included, always gets 1: with no slot there is nothing to
// refuse a second opening.
s32 menupoolAcquireDialog(struct menudialogdef *def, struct InputContext *ctx)
{
	const s32 type = menupoolTypeForDialogdef(def);
	if (type != MENU_TYPE_NONE) {
		return menupoolAcquire(type, def, ctx);
	}
	// Only a context pushed here is remembered; one that was already live stays with its owner
	// when the dialog closes.
	if (ctx && !s_live(ctx)) {
		inputCtxPush(ctx);
		s_UnregDef = def;
		s_UnregCtx = ctx;
		sysLogPrintf(LOG_WARNING,
			"MENUPOOL: unregistered dialogdef %p pushed ctx '%s' without pool dedup \xE2\x80\x94 add to menupoolInit to "
			"avoid ctx leak",
			(void *)def, s_ctxName(ctx));
	}
	return 1;
}

// For an unregistered definition the result is 0 even when its context was popped.
s32 menupoolReleaseDialog(struct menudialogdef *def)
{
	const s32 type = menupoolTypeForDialogdef(def);
	if (type != MENU_TYPE_NONE) {
		return menupoolRelease(type);
	}
	if (def && def == s_UnregDef && s_UnregCtx) {
		InputContext *ctx = s_UnregCtx;
		s_UnregDef = nullptr;
		s_UnregCtx = nullptr;
		if (s_live(ctx)) {
			inputCtxPopDeferred(ctx);
			sysLogPrintf(LOG_NOTE, "MENUPOOL: popped unregistered ctx '%s' on release (def=%p)", s_ctxName(ctx),
				(void *)def);
		}
	}
	return 0;
}

// An unregistered dialog reports 0 even while the context pushed for it is live.
s32 menupoolIsDialogActive(struct menudialogdef *def)
{
	const s32 type = menupoolTypeForDialogdef(def);
	return type != MENU_TYPE_NONE ? menupoolIsActive(type) : 0;
}

struct menudialogdef *menupoolDialogDef(struct menudialog *dialog)
{
	return dialog ? dialog->definition : nullptr;
}

s32 menupoolCountActive(void)
{
	s32 n = 0;
	for (s32 t = MENUPOOL_FIRST_TYPE; t <= MENUPOOL_LAST_TYPE; t++) {
		n += s_Slots[t].active ? 1 : 0;
	}
	return n;
}

// Slots are freed in type order, not in the order they were opened.
void menupoolReleaseAll(void)
{
	s32 released = 0;
	for (s32 t = MENUPOOL_FIRST_TYPE; t <= MENUPOOL_LAST_TYPE; t++) {
		if (s_Slots[t].active && menupoolRelease(t) == 1) {
			released++;
		}
	}
	// Testing either pointer also catches a context pushed for a null definition, which
	// menupoolReleaseDialog would not match. This pop is not counted in the total logged below.
	if (s_UnregDef || s_UnregCtx) {
		InputContext *ctx = s_UnregCtx;
		s_UnregDef = nullptr;
		s_UnregCtx = nullptr;
		if (s_live(ctx)) {
			inputCtxPopDeferred(ctx);
			sysLogPrintf(LOG_NOTE, "MENUPOOL: bulk release also popped unregistered ctx '%s'", s_ctxName(ctx));
		}
	}
	if (released > 0) {
		sysLogPrintf(LOG_NOTE, "MENUPOOL: released %d slot(s) (bulk)", released);
	}
}

// Shared by the count, release and dump functions, so all three agree on what a leak is.
static bool s_isLeak(s32 type)
{
	return s_Slots[type].active && !s_legacyOptional(type);
}

// Does not look at the menu engine's stacks itself. The count means leaks only if the caller knows
// those stacks are empty; otherwise it includes menus that are rightly open.
s32 menupoolCountLegacyStackLeaks(void)
{
	s32 n = 0;
	for (s32 t = MENUPOOL_FIRST_TYPE; t <= MENUPOOL_LAST_TYPE; t++) {
		n += s_isLeak(t) ? 1 : 0;
	}
	return n;
}

// Leaves the four GUI screens and the remembered unregistered context alone, unlike
// menupoolReleaseAll.
s32 menupoolReleaseLegacyStackLeaks(void)
{
	s32 n = 0;
	for (s32 t = MENUPOOL_FIRST_TYPE; t <= MENUPOOL_LAST_TYPE; t++) {
		if (s_isLeak(t) && menupoolRelease(t) == 1) {
			n++;
		}
	}
	if (n > 0) {
		sysLogPrintf(LOG_NOTE, "MENUPOOL: released %d legacy-stack leak slot(s)", n);
	}
	return n;
}

// A slot does not record a context it merely shares, so sharing one and having none look the same
// here.
static const char *s_ownedCtxName(const MenupoolSlot &s)
{
	return s.ctx ? s_ctxName(s.ctx) : "shared/none";
}

void menupoolDumpLegacyStackLeaks(void)
{
	s32 n = 0;
	for (s32 t = MENUPOOL_FIRST_TYPE; t <= MENUPOOL_LAST_TYPE; t++) {
		if (s_isLeak(t)) {
			const MenupoolSlot &s = s_Slots[t];
			sysLogPrintf(LOG_WARNING, "MENUPOOL legacy-stack leak: [%s] gen=%u def=%p ctx=%s", menupoolTypeName(t),
				s.generation, (void *)s.def, s_ownedCtxName(s));
			n++;
		}
	}
	if (n == 0) {
		sysLogPrintf(LOG_NOTE, "MENUPOOL legacy-stack leak: (none)");
	}
}

// Returns the number of entries written, not the number live. With types 5, 9 and 41 live and a
// capacity of 2, it writes 5 and 9 and returns 2; menupoolCountActive gives the full 3.
s32 menupoolDebugCopyActive(MenupoolDebugEntry *out, s32 capacity)
{
	if (!out || capacity <= 0) {
		return 0;
	}
	s32 n = 0;
	for (s32 t = MENUPOOL_FIRST_TYPE; t <= MENUPOOL_LAST_TYPE && n < capacity; t++) {
		const MenupoolSlot &s = s_Slots[t];
		if (s.active) {
			out[n++] = { t, menupoolTypeName(t), s.generation, s.def, s_ownedCtxName(s) };
		}
	}
	return n;
}
