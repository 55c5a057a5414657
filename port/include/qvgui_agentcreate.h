#ifndef QV_QVGUI_AGENTCREATE_H
#define QV_QVGUI_AGENTCREATE_H
/*
 * The agent create screen: the GUI drawing of the console enter-name
 * dialog, pushed by the agent select screen. The player names the agent
 * and picks a body and a head among the catalog's unlocked ones; "Create"
 * stores the name in the game file and the look in the menu player's
 * configuration, returns to the agent list and has the file manager save
 * the game file as a new agent (not loaded). Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialog;
struct menu;

void qvguiMenuAgentCreateRegister(void);
/* Draws the screen; always 1. */
s32 renderAgentCreate(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

/* A catalog id as a display name: namespace and type prefix ("head_" or
 * "body_") dropped, words capitalised, "sp_<prefix><digits>" read as
 * "Head <digits>" or "Body <digits>"; at most 63 characters, "" for null. */
void formatCatalogId(const char *id, const char *prefix, char *out, u32 outSize);
/* "Head ???" and "???" for a position outside the lists. */
const char *getHeadDisplayName(s32 pos);
const char *getBodyDisplayName(s32 pos);
/* The list position of that catalog id; 0 when it is empty or not listed. */
s32 findBodyIndexById(const char *id);
s32 findHeadIndexById(const char *id);

// [SECTION] state for tests
/* What the last drawn frame showed, with the screen rectangles of its controls. */
typedef struct AgentCreateRect {
	f32 x0, y0, x1, y1;
} AgentCreateRect;
typedef struct AgentCreateView {
	char bodyBox[64];
	char bodyCount[24];
	char headBox[64];
	char headCount[24];
	s32 headDisabled;
	/* 0 nothing (integrated head), 1 the "Auto-match" button, 2 "(auto-matched to character)". */
	s32 autoMatch;
	s32 createEnabled;
	AgentCreateRect nameField, bodyPrev, bodyNext, headPrev, headNext, autoMatchButton, create, cancel;
} AgentCreateView;
const AgentCreateView *agentCreateLastView(void);
s32 agentCreateGetSelectedBody(void);
s32 agentCreateGetSelectedHead(void);
s32 agentCreateIsHeadOverridden(void);
const char *agentCreateGetName(void);
s32 agentCreateBodyCount(void);
s32 agentCreateHeadCount(void);
/* The catalog id at a list position, "" outside the list. */
const char *agentCreateBodyId(s32 pos);
const char *agentCreateHeadId(s32 pos);
/* Forgets the registration, the lists and every screen state, as at program start. */
void qvguiMenuAgentCreateResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
