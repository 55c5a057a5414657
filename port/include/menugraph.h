#ifndef QV_MENUGRAPH_H
#define QV_MENUGRAPH_H
/*
 * The menu graph: every navigation step between menus as a constant table.
 * For each menu type the named edges that leave it, the action that
 * triggers each, its label and the kind of destination. Screens fire a
 * named edge of their own type instead of pushing or popping dialogs; a
 * fire looks the edge up, refuses it when missing (-1), of the wrong kind
 * (-2), aimed at a dialog of another type (-3) or refused by the menu
 * engine (-4), logs one "MENU.GRAPH.FIRE" line and performs the step.
 * Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialogdef;

typedef enum MenuGraphDestKind {
	MENU_GRAPH_DEST_NONE = 0,
	MENU_GRAPH_DEST_PUSH_MENU,
	MENU_GRAPH_DEST_POP_TO_PARENT,
	MENU_GRAPH_DEST_POP_TO_ROOT,
	MENU_GRAPH_DEST_SWITCH_SIBLING,
	MENU_GRAPH_DEST_SCENE_EVENT,
	MENU_GRAPH_DEST_STAGE_CHANGE,
	MENU_GRAPH_DEST_NETWORK_OP,
	MENU_GRAPH_DEST_PROCESS_EXIT,
	MENU_GRAPH_DEST_LOCAL_OP,
	MENU_GRAPH_DEST_COUNT,
} MenuGraphDestKind;

/* Read according to the edge's kind. */
typedef union MenuGraphPayload {
	s32 push_target;    /* a menu type; 0 for any */
	s32 sibling_target; /* a menu type */
	s32 scene_event;    /* a SceneEvent */
	s32 stagenum;
	const char *network_op;
	const char *local_op;
} MenuGraphPayload;

typedef struct MenuGraphEdge {
	const char *id;
	s32 trigger; /* the InputAction that fires it in the screens */
	const char *label;
	MenuGraphDestKind kind;
	MenuGraphPayload payload;
} MenuGraphEdge;

typedef struct MenuGraphNode {
	s32 type;
	const char *name;
	const MenuGraphEdge *edges;
	s32 edge_count;
} MenuGraphNode;

/* An operation a screen supplies: 0 is success. */
typedef s32 (*MenuGraphOp)(void *userdata);

s32 menuGraphNodeCount(void);
/* The node at an index (0..count-1), or null. */
const MenuGraphNode *menuGraphNodeAt(s32 index);
const MenuGraphNode *menuGraphNode(s32 type);
const MenuGraphEdge *menuGraphEdge(s32 source, const char *id);
const char *menuGraphDestKindName(s32 kind);

s32 menuGraphFirePushDialog(s32 source, const char *id, struct menudialogdef *def);
s32 menuGraphFireReplaceDialog(s32 source, const char *id, struct menudialogdef *def);
s32 menuGraphFirePushOp(s32 source, const char *id, MenuGraphOp op, void *userdata);
s32 menuGraphFireSwitchSibling(s32 source, const char *id, struct menudialogdef *def);
s32 menuGraphFirePop(s32 source, const char *id);
s32 menuGraphFirePopOp(s32 source, const char *id, MenuGraphOp op, void *userdata);
s32 menuGraphFireSceneOp(s32 source, const char *id, MenuGraphOp op, void *userdata);
s32 menuGraphFireNetworkOp(s32 source, const char *id, MenuGraphOp op, void *userdata);
s32 menuGraphFireProcessOp(s32 source, const char *id, MenuGraphOp op, void *userdata);
s32 menuGraphFireLocalOp(s32 source, const char *id, MenuGraphOp op, void *userdata);

#ifdef __cplusplus
}
#endif

#endif
