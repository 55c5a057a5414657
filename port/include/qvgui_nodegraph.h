#ifndef QV_QVGUI_NODEGRAPH_H
#define QV_QVGUI_NODEGRAPH_H
/*
 * A node-graph canvas over Dear ImGui draw lists: nodes at canvas
 * positions, each a column of rows of text, pin sockets and dots; curved
 * links between pin pivots; pan (right or middle drag) and zoom (wheel);
 * selection, node drags and link drags, and per-frame queries for new
 * links, deletions (Delete key) and context menus. It keeps nothing on
 * disk. Between qvngBegin and qvngEnd the caller draws nodes and links and
 * asks the queries; hit tests use the previous frame's geometry, so a
 * mouse press is judged against what the user saw.
 *
 * Ids: nodes, links and pins have nonzero 32-bit ids of the caller's.
 */
#include "imgui.h"
#include "types.h"

struct QvngContext;

QvngContext *qvngCreateContext(void);
void qvngDestroyContext(QvngContext *ctx);
void qvngSetCurrent(QvngContext *ctx);
QvngContext *qvngGetCurrent(void);

void qvngSetColors(ImU32 background, ImU32 grid);
/* Begins the canvas in the current window, filling size (0 = what is left). */
void qvngBegin(const char *id, ImVec2 size);
void qvngEnd(void);

/* A node: rows of items laid out at the node's canvas position. */
void qvngBeginNode(u32 id, ImU32 background, ImU32 border);
void qvngNodeText(const char *text, ImU32 color);
/* The next item goes on the current row; `width` reserves a column (0 = the item's own width). */
void qvngNodeSameLine(void);
void qvngNodeColumn(f32 width);
void qvngNodeRowWidth(f32 width);
/* A pin socket: filled circle inside a ring; the pivot is the socket's left (input) or right (output) middle. */
void qvngNodePin(u32 pin_id, bool output, ImU32 fill, const char *tooltip);
void qvngNodeDot(f32 size, ImU32 color);
void qvngEndNode(void);

void qvngLink(u32 id, u32 start_pin, u32 end_pin, ImU32 color, f32 thickness);

/* Link creation: while a link is dragged from a pin. */
bool qvngBeginCreate(ImU32 color, f32 thickness);
/* The drag hovers (or was dropped on) another pin: start is where the drag began. */
bool qvngQueryNewLink(u32 *start_pin, u32 *end_pin);
/* The drag was dropped on empty canvas. */
bool qvngQueryNewNode(u32 *pin);
/* Draws the drag accepted; true on the frame the link is dropped. */
bool qvngAcceptNewItem(ImU32 color, f32 thickness);
void qvngRejectNewItem(ImU32 color, f32 thickness);
void qvngEndCreate(void);

/* Deletion of the selection (Delete key). */
bool qvngBeginDelete(void);
bool qvngQueryDeletedLink(u32 *id);
bool qvngQueryDeletedNode(u32 *id);
bool qvngAcceptDeletedItem(void);
void qvngEndDelete(void);

/* Right click released without a drag, on the frame it happened. */
bool qvngShowNodeContextMenu(u32 *id);
bool qvngShowLinkContextMenu(u32 *id);
bool qvngShowPinContextMenu(u32 *id);
bool qvngShowBackgroundContextMenu(void);

bool qvngGetSelectedNode(u32 *id);
bool qvngGetSelectedLink(u32 *id);
void qvngClearSelection(void);
/* The pin under the mouse in this frame (0 for none). */
u32 qvngGetHoveredPin(void);

void qvngSetNodePosition(u32 id, ImVec2 pos);
/* The node's canvas position; false for a node the canvas does not know. */
bool qvngGetNodePosition(u32 id, ImVec2 *pos);
/* Pans and zooms so that every node drawn this frame fits, over duration seconds. */
void qvngNavigateToContent(f32 duration);

/* Screen positions from the last laid-out frame (tests and the caller's tooltips). */
bool qvngPinScreenPos(u32 pin_id, ImVec2 *pos);
bool qvngNodeScreenRect(u32 id, ImVec2 *min, ImVec2 *max);
f32 qvngGetZoom(void);
ImVec2 qvngGetPan(void);

#endif
