#ifndef QV_QVGUI_SOLOMISSION_H
#define QV_QVGUI_SOLOMISSION_H
/*
 * The solo mission screens: the mission list with its detail panel, the
 * difficulty, overview and briefing screens, and in a mission the pause
 * screen, the inventory list and the abort confirmation. They draw the
 * console dialogs the menu engine has open and answer with mission
 * configuration changes and menu-graph edges. Main thread only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialog;
struct menu;

/* Binds every solo dialog once per process and logs one line. */
void qvguiMenuSoloMissionRegister(void);
/* Every selection index of the solo screens back to its start value. */
void qvguiSoloMissionReset(void);

/* Chooses a stage of the list (0..20; others are ignored) and loads its briefing when it changed. */
void missionSelectStage(s32 index);
/* The stage is open at the lowest difficulty. */
s32 missionIsAccessible(s32 index);
/* "--:--" for 0, "==:==" above 4094, else "%dh:%02dm:%02ds" or "%dm:%02ds". */
void formatBestTime(char *buf, size_t size, s32 seconds);

/* The overview's tag of an objective's difficulty bits: "[A SA VA]" for all three, empty for none. */
void qvguiSoloObjectiveTag(u16 bits, char *out, size_t size);

/* Scene operations of the "start" and "restart" edges; 0. */
s32 soloMissionGraphStart(void *userdata);
s32 soloMissionGraphRestart(void *userdata);

s32 renderMissionSelect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderDifficulty(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderAcceptMission(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderSoloBriefing(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderPrePostBriefing(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderPauseMenu(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderInventory(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderAbortMission(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderCoopMissionDifficulty(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderAntiMissionDifficulty(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderCoopOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderAntiOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
/* The options panel's tab bodies. */
void renderOptionsAudio(void);
void renderOptionsVideo(void);
void renderOptionsControls(void);
/* The first player's field of view; the zoom multiplier follows it only while zoom is on (else 1). */
void qvguiSoloOptionsSetFov(f32 fovy);
/* The frame-rate slider's text: "Off" for 0. */
const char *qvguiSoloOptionsFramerateFormat(s32 fps);

/* The file-wide selection state, for tests and diagnostics. */
typedef struct QvguiSoloMissionState {
	s32 missionSelectIdx, detailDiffIdx, detailFocusIdx, focusGroup, prevBriefingStage;
	s32 diffSelectIdx, acceptSelectIdx, pauseSelectIdx, restartOpenFrame, abortOpenFrame;
	s32 coopAntiDiffSelectIdx, coopAntiOptSelectIdx;
	const struct menudialog *abortOpenedForDialog;
} QvguiSoloMissionState;
void qvguiSoloMissionGetState(QvguiSoloMissionState *out);
/* Lets the next registration bind again (the GUI restarted with an empty registry). */
void qvguiMenuSoloMissionResetRegistrationForTests(void);

#ifdef __cplusplus
}
#endif

#endif
