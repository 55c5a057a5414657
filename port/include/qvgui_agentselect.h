#ifndef QV_QVGUI_AGENTSELECT_H
#define QV_QVGUI_AGENTSELECT_H
/*
 * The agent select screen: the GUI drawing of the console file-select
 * dialog over the file manager's game-file list (list 0). It loads, copies
 * and deletes agents, offers a new one, and keeps one default agent (the
 * configuration key "Agent.DefaultFileId") that is loaded the first time
 * the screen appears in a run while no agent is loaded. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialog;
struct menu;
struct menudialogdef;
struct filelistfile;

/* What the "load" edge's operation takes: the file, and the screen's
 * definition when its menu-pool slot is to be released first (or null). */
typedef struct AgentSelectLoadData {
	const struct filelistfile *file;
	struct menudialogdef *def;
} AgentSelectLoadData;

void qvguiMenuAgentSelectInitConfig(void);
void qvguiMenuAgentSelectRegister(void);
/* 0 and nothing drawn while the game-file list does not exist, else 1. */
s32 renderAgentSelect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
/* The "load" edge's operation (userdata: AgentSelectLoadData); -1 without a file. */
s32 agentSelectGraphLoad(void *userdata);
void prefsLoadForFile(const struct filelistfile *file);

/* "m:ss" below an hour, "h:mm:ss" below a day, else "Dd hh:mm:ss". */
void formatPlayTime(u32 seconds, char *out, u32 outSize);
/* The 2-bit difficulty's name (values above 3 count as 3). */
const char *agentSelectDifficultyName(u32 difficulty);
/* "New Recruit" for stage 0, else the solo stage's two name parts. */
void agentSelectStageText(u32 stage, char *out, u32 outSize);

// [SECTION] state for tests
s32 agentSelectGetSelectedIdx(void);
/* 0 none, 1 delete, 2 copy. */
s32 agentSelectGetConfirmMode(void);
s32 agentSelectGetDefaultFileId(void);
/* Forgets the registration and every screen state, as at program start. */
void qvguiMenuAgentSelectResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
