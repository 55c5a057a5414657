#ifndef QV_QVGUI_BINDINGS_H
#define QV_QVGUI_BINDINGS_H
/*
 * The binding editor and control tuning of the Input tab: 112 bindable
 * rows in 18 groups shown by 7 schemes, two keyboard/mouse and two
 * controller keys per row, a conflict count per scheme and column, key
 * capture, and the mouse, stick and hold sections. Every change goes
 * through the action map and is saved at once. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct InputMappingContext;

#define QVGUI_BIND_ROWS 112
#define QVGUI_BIND_GROUPS 18
#define QVGUI_BIND_SCHEMES 7
#define QVGUI_CONFLICT_SLOTS 128

typedef struct BindableAction {
	s32 action;
	const char *name;
	s32 group;
	const char *tooltip;
	struct InputMappingContext *owningImc;
} BindableAction;

typedef struct BindPair {
	u32 key[2];
	s32 slot[2]; /* -1 where none */
} BindPair;

const BindableAction *qvguiBindRow(s32 index);
/* The groups a scheme shows, one bit per group. */
u32 qvguiBindSchemeGroups(s32 scheme);

/* The conflict map: open addressing over 128 entries; a code past 128
 * distinct ones goes uncounted. */
void qvguiConflictClear(void);
void qvguiConflictAdd(u32 key);
s32 qvguiConflictCount(u32 key);
/* Fills the map for a scheme's groups and a column (0 keyboard/mouse, 1 controller). */
void qvguiConflictBuild(u32 groupMask, s32 column);

/* [0] keyboard/mouse keys, [1] controller keys of an action in a context. */
void getBindsByType(const struct InputMappingContext *imc, s32 action, BindPair out[2]);
s32 findFreeTriggerSlot(const struct InputMappingContext *imc, s32 action);
void resetTabDeviceToDefaults(s32 scheme, s32 column);
/* Clears one slot and saves; nothing for an empty key or a bad slot. Returns 1 when cleared. */
s32 qvguiBindClearSlot(struct InputMappingContext *imc, s32 action, s32 slot);

/* Capture: starts for a row's button; handleCaptureInput ends it on a key. */
void qvguiBindStartCapture(struct InputMappingContext *imc, s32 action, const char *name, s32 column, s32 slot,
	s32 otherSlot, s32 isSecond);
void handleCaptureInput(void);
void inputUiCancelCapture(void);
bool qvguiSettingsCaptureActive(void);
void qvguiSettingsCaptureCancel(void);
/* The slot a capture binds to for a button given its slot and the other button's. */
s32 qvguiBindCaptureSlot(const struct InputMappingContext *imc, s32 action, s32 slot, s32 otherSlot);

/* The action map's half-step snap of a 1..10 sensitivity. */
f32 qvguiSensUiSnap(f32 value);
/* The override a switch to Custom seeds (500, or the global Use hold for Use, within 50..2000). */
s32 qvguiHoldOverrideSeed(s32 action);

void renderSettingsBindings(f32 scale);
void renderSettingsTuning(f32 scale);

#ifdef __cplusplus
}
#endif

#endif
