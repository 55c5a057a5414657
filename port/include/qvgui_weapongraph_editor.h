#ifndef QV_QVGUI_WEAPONGRAPH_EDITOR_H
#define QV_QVGUI_WEAPONGRAPH_EDITOR_H
/*
 * The weapon-graph node editor: the editable graph model a host owns, the
 * loader that fills it from a weapon graph JSON text, the small rewrites of
 * a node's parameter text, and the three-column editor (palette, canvas,
 * inspector) that edits the model in place for local edits and hands back
 * one structural request per frame for the host to apply.
 */
#include "qvgui_nodegraph_pins.h"
#include "types.h"

#define QV_WEAPON_GRAPH_MAX_NODES 48
#define QV_WEAPON_GRAPH_MAX_EDGES 96
#define QV_WEAPON_GRAPH_MAX_CONTEXTS 16
/* The longest graph text the loader takes. */
#define QV_WEAPON_GRAPH_JSON_MAX 8191

typedef struct QvWeaponGraphModuleDef {
	const char *label;
	const char *kind;
	const char *default_params;
} QvWeaponGraphModuleDef;

typedef struct QvWeaponGraphContextDef {
	const char *label;
	const char *name;
	const char *scope;
	const char *source;
	const char *type;
	const char *lifetime;
	bool default_enabled;
} QvWeaponGraphContextDef;

typedef struct QvWeaponGraphNodeEdit {
	s32 editor_id;
	char id[64];
	char kind[64];
	char subgraph[16];
	char params[512];
	f32 pos_x, pos_y;
	bool pos_valid;
} QvWeaponGraphNodeEdit;

typedef struct QvWeaponGraphEdgeEdit {
	s32 editor_id;
	s32 from, to;
} QvWeaponGraphEdgeEdit;

typedef struct QvWeaponGraphEditModel {
	QvWeaponGraphNodeEdit nodes[QV_WEAPON_GRAPH_MAX_NODES];
	s32 node_count;
	QvWeaponGraphEdgeEdit edges[QV_WEAPON_GRAPH_MAX_EDGES];
	s32 edge_count;
	s32 module_pick;
	s32 scope_pick;
	s32 edge_from, edge_to;
	s32 primary_export, secondary_export;
	bool context_enabled[QV_WEAPON_GRAPH_MAX_CONTEXTS];
	s32 selected_node, selected_edge;
	s32 next_editor_id;
	bool canvas_layout_seeded;
	char add_filter[64];
} QvWeaponGraphEditModel;

typedef enum QvWeaponGraphEditorAction {
	QV_WEAPON_GRAPH_EDITOR_ACTION_NONE = 0,
	QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_MODULE = 1,
	QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_EDGE = 2,
	QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_NODE = 3,
	QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_EDGE = 4,
	QV_WEAPON_GRAPH_EDITOR_ACTION_DUPLICATE_NODE = 5,
	QV_WEAPON_GRAPH_EDITOR_ACTION_SET_PRIMARY = 6,
	QV_WEAPON_GRAPH_EDITOR_ACTION_SET_SECONDARY = 7,
	QV_WEAPON_GRAPH_EDITOR_ACTION_BREAK_PIN = 8,
} QvWeaponGraphEditorAction;

typedef struct QvWeaponGraphEditorResult {
	s32 action;
	s32 a, b;
	s32 module_index;
	char scope[16];
	bool model_changed;
	bool status_ok;
	char status[192];
} QvWeaponGraphEditorResult;

typedef struct QvWeaponGraphEditorDesc {
	QvWeaponGraphEditModel *model;
	const QvGameplayGraphEditorAdapter *adapter;
	const QvWeaponGraphModuleDef *modules;
	s32 module_count;
	const QvWeaponGraphContextDef *contexts;
	s32 context_count;
	const char *const *scopes;
	s32 scope_count;
	const char *scope_filter;
	const char *scope_label;
	f32 scale;
} QvWeaponGraphEditorDesc;

/* Pin kinds of a node: a canvas pin id is editor_id * 16 + kind. */
enum {
	QV_WEAPON_GRAPH_PIN_EXEC_IN = 1,
	QV_WEAPON_GRAPH_PIN_EXEC_OUT = 2,
	QV_WEAPON_GRAPH_PIN_NUMBER = 3,
	QV_WEAPON_GRAPH_PIN_CONTEXT_DOT = 4,
};

#ifdef __cplusplus
extern "C" {
#endif

/* The canvas context: made once (later calls do nothing), kept only in memory. */
void qvguiWeaponGraphNodeEditorInit(void);
void qvguiWeaponGraphNodeEditorShutdown(void);
/* 1 while the canvas context exists. */
s32 qvguiWeaponGraphNodeEditorIsUp(void);

void qvguiWeaponGraphModelReset(QvWeaponGraphEditModel *model, const QvWeaponGraphContextDef *contexts,
	s32 context_count);
/* Fills the model from a graph text (NUL-terminated, at most QV_WEAPON_GRAPH_JSON_MAX bytes). */
bool qvguiWeaponGraphModelLoadJson(QvWeaponGraphEditModel *model, const char *json,
	const QvWeaponGraphModuleDef *modules, s32 module_count, const QvWeaponGraphContextDef *contexts,
	s32 context_count, char *err, u32 err_cap);
/* The same over json_size bytes that need no terminator (outside data). */
bool qvguiWeaponGraphModelLoadJsonN(QvWeaponGraphEditModel *model, const char *json, u32 json_size,
	const QvWeaponGraphModuleDef *modules, s32 module_count, const QvWeaponGraphContextDef *contexts,
	s32 context_count, char *err, u32 err_cap);

/* The node's parameter text rewrites. */
bool qvguiWeaponGraphParamsRewrite(char *params, u32 cap, const char *value_json, u32 value_len);
bool qvguiWeaponGraphParamsHasContext(const char *params, const char *name);
bool qvguiWeaponGraphParamsSetContext(char *params, u32 cap, const char *name, bool enabled);
/* Rewrites params (a JSON object text) in the editor's written form; false when it does not parse or fit. */
bool qvguiWeaponGraphParamsNormalize(char *params, u32 cap);

/* Draws the editor into the current window for one frame. */
bool qvguiWeaponGraphNodeEditorRender(const QvWeaponGraphEditorDesc *desc, QvWeaponGraphEditorResult *result);

/* For tests: the screen position of a canvas pin (editor id, kind) or the centre of a node in the last frame. */
bool qvguiWeaponGraphNodeEditorPinScreenPos(s32 editor_id, s32 pin_kind, f32 *x, f32 *y);
bool qvguiWeaponGraphNodeEditorNodeScreenPos(s32 editor_id, f32 *x, f32 *y);
/* Forgets the process-wide menu ids, the pending add menu and the copied node (tests). */
void qvguiWeaponGraphNodeEditorResetForTest(void);

#ifdef __cplusplus
}

#include <string>
/* The editor's JSON writer over a parsed text: "" when the text is no JSON (or nests deeper than 64). */
bool qvguiWeaponGraphJsonRewriteText(const char *text, u32 len, std::string *out);
#endif

#endif
