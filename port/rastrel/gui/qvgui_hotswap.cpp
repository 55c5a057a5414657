/*
 * The hot-swap registry. The menu engine still decides which console
 * dialogs are open; each frame its menu render asks qvguiHotswapCheck for
 * every dialog it would draw, and the registry queues the GUI function
 * bound to that dialog's definition (compared by identity), or the fallback
 * of the definition's type (0..7). The GUI pass of the same frame
 * (qvguiRender, after the game's menu render) draws the queue in order and
 * empties it, so a dialog checked in a frame is drawn in that frame, at
 * most once (the last check wins). At most 8 dialogs are drawn per frame;
 * a ninth is reported as drawn but skipped, with one warning per run.
 *
 * Entries are never removed, only replaced in place by a repeated
 * registration. A null render function declares a definition as taken by
 * no GUI function, without trying its type's fallback.
 */
#include "qvgui_hotswap.h"

#include "game/menu.h"
#include "lib/vars.h"
#include "screenmanifest.h"
#include "system.h"

struct HotswapEntry {
	menudialogdef *dialogdef;
	QvguiMenuRenderFn renderFn;
	const char *name;
};

struct TypeFallback {
	QvguiMenuRenderFn renderFn;
	const char *name;
};

struct QueuedRender {
	HotswapEntry *entry;
	menudialog *dialog;
	struct menu *menu;
};

static HotswapEntry s_Entries[QVGUI_HOTSWAP_MAX_ENTRIES];
static s32 s_EntryCount;
static TypeFallback s_TypeFallbacks[QVGUI_HOTSWAP_MAX_TYPES];
static HotswapEntry s_FallbackRing[QVGUI_HOTSWAP_MAX_TYPES];
static s32 s_FallbackNext;
static QueuedRender s_Queue[QVGUI_HOTSWAP_MAX_QUEUE];
static s32 s_QueueCount;
static bool s_HotswapMenuWasActive;
static bool s_OverflowWarned;

static const char *s_name(const char *name)
{
	return name ? name : "?";
}

void qvguiHotswapInit(void)
{
	s_EntryCount = 0;
	s_FallbackNext = 0;
	s_QueueCount = 0;
	s_HotswapMenuWasActive = false;
	for (HotswapEntry &e : s_Entries) {
		e = {};
	}
	for (TypeFallback &f : s_TypeFallbacks) {
		f = {};
	}
	for (QueuedRender &q : s_Queue) {
		q = {};
	}
	sysLogPrintf(LOG_NOTE, "qvgui_hotswap: Initialized (F8 to toggle)");
}

void qvguiHotswapShutdown(void)
{
	screenManifestShutdown();
	s_EntryCount = 0;
	s_QueueCount = 0;
}

s32 qvguiHotswapRegister(struct menudialogdef *def, QvguiMenuRenderFn renderFn, const char *name)
{
	if (!def) {
		return -1;
	}
	for (s32 i = 0; i < s_EntryCount; i++) {
		if (s_Entries[i].dialogdef == def) {
			s_Entries[i].renderFn = renderFn;
			s_Entries[i].name = name;
			sysLogPrintf(LOG_NOTE, "qvgui_hotswap: Updated '%s'", s_name(name));
			return i;
		}
	}
	if (s_EntryCount >= QVGUI_HOTSWAP_MAX_ENTRIES) {
		sysLogPrintf(LOG_WARNING, "qvgui_hotswap: Registry full, can't add '%s'", s_name(name));
		return -1;
	}
	s_Entries[s_EntryCount] = { def, renderFn, name };
	s_EntryCount++;
	sysLogPrintf(LOG_NOTE, "qvgui_hotswap: Registered '%s' (%d/%d)", s_name(name), s_EntryCount,
		QVGUI_HOTSWAP_MAX_ENTRIES);
	return s_EntryCount - 1;
}

s32 qvguiHotswapRegisterType(u8 type, QvguiMenuRenderFn renderFn, const char *name)
{
	if (type >= QVGUI_HOTSWAP_MAX_TYPES || !renderFn) {
		return -1;
	}
	s_TypeFallbacks[type] = { renderFn, name };
	sysLogPrintf(LOG_NOTE, "qvgui_hotswap: Registered type %d fallback '%s'", type, s_name(name));
	return 0;
}

static HotswapEntry *s_lookup(menudialogdef *def)
{
	for (s32 i = 0; i < s_EntryCount; i++) {
		if (s_Entries[i].dialogdef == def) {
			return &s_Entries[i];
		}
	}
	return nullptr;
}

static void s_warnOverflow(const char *name)
{
	if (!s_OverflowWarned) {
		s_OverflowWarned = true;
		sysLogPrintf(LOG_WARNING, "qvgui_hotswap: more than %d GUI dialogs in one frame; '%s' is not drawn this frame",
			QVGUI_HOTSWAP_MAX_QUEUE, s_name(name));
	}
}

static QueuedRender *s_queued(menudialogdef *def, const HotswapEntry *entry)
{
	for (s32 i = 0; i < s_QueueCount; i++) {
		if (entry ? s_Queue[i].entry == entry : s_Queue[i].entry->dialogdef == def) {
			return &s_Queue[i];
		}
	}
	return nullptr;
}

s32 qvguiHotswapCheck(struct menudialogdef *def, struct menudialog *dialog, struct menu *menu)
{
	if (!def) {
		return 0;
	}
	HotswapEntry *entry = s_lookup(def);
	if (entry && !entry->renderFn) {
		return 0;
	}
	const TypeFallback *fb = nullptr;
	if (!entry) {
		if (def->type >= QVGUI_HOTSWAP_MAX_TYPES || !s_TypeFallbacks[def->type].renderFn) {
			return 0;
		}
		fb = &s_TypeFallbacks[def->type];
	}
	// A definition drawn through its type's fallback is found in the queue
	// by the definition: it keeps its one queue item (and ring slot).
	if (QueuedRender *q = s_queued(def, entry)) {
		q->dialog = dialog;
		q->menu = menu;
		return 1;
	}
	if (s_QueueCount >= QVGUI_HOTSWAP_MAX_QUEUE) {
		// Reported as drawn; no ring slot is taken, so no queued fallback
		// item is overwritten.
		s_warnOverflow(fb ? fb->name : entry->name);
		return 1;
	}
	if (fb) {
		entry = &s_FallbackRing[s_FallbackNext];
		s_FallbackNext = (s_FallbackNext + 1) % QVGUI_HOTSWAP_MAX_TYPES;
		*entry = { def, fb->renderFn, fb->name };
	}
	s_Queue[s_QueueCount++] = { entry, dialog, menu };
	return 1;
}

s32 qvguiHotswapIsDialogSwapped(struct menudialogdef *def)
{
	(void)def;
	return 1;
}

void qvguiHotswapRenderQueued(s32 width, s32 height)
{
	s_HotswapMenuWasActive = s_QueueCount > 0;
	for (s32 i = 0; i < s_QueueCount; i++) {
		s_Queue[i].entry->renderFn(s_Queue[i].dialog, s_Queue[i].menu, width, height);
	}
	if (g_Vars.lvframe60 > 1) {
		const void *visible[QVGUI_HOTSWAP_MAX_QUEUE];
		s32 count = 0;
		for (s32 i = 0; i < s_QueueCount; i++) {
			if (s_Queue[i].entry->dialogdef) {
				visible[count++] = s_Queue[i].entry->dialogdef;
			}
		}
		screenManifestTick(visible, count);
	}
	s_QueueCount = 0;
}

s32 qvguiHotswapHasQueued(void)
{
	return s_QueueCount > 0 ? 1 : 0;
}

s32 qvguiHotswapWasActive(void)
{
	return s_HotswapMenuWasActive ? 1 : 0;
}

void qvguiHotswapToggle(void)
{
	sysLogPrintf(LOG_NOTE, "qvgui_hotswap: ImGui menus are permanent (legacy rendering removed)");
}
