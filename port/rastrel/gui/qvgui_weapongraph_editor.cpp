/*
 * The weapon-graph node editor's frame: palette, canvas and inspector in
 * one row, over the host's model and tables.
 *
 * The editor never writes the graph JSON. Edits local to one node or one
 * context flag are made in the model in place and reported through
 * model_changed; structural edits come back as one request per frame, the
 * last request of a frame winning, for the host to apply. The canvas is our
 * own node-graph layer (qvgui_nodegraph.h); its node ids are the nodes'
 * editor ids, its link ids the edges', and a pin id is editor id * 16 + pin
 * kind. ImGui ids come from editor ids and indexes, never from node texts,
 * which are drawn unformatted.
 *
 * [SECTION] state and helpers
 * [SECTION] palette
 * [SECTION] canvas
 * [SECTION] inspector
 * [SECTION] entry points
 */
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "imgui.h"
#include "qvgui_nodegraph.h"
#include "qvgui_weapongraph_editor.h"
#include "qvgui_weapongraph_json.h"
#include "system.h"

// [SECTION] state and helpers

namespace {

using json = nlohmann::json;

QvngContext *s_WeaponGraphEditor = nullptr;
// The three context ids remember what a right-click hit, because a popup stays open over many
// frames while the canvas reports the click just once. They hold canvas ids rather than indexes,
// and the menus look them up again each frame, so a target that has since gone gives an empty
// menu.
u32 s_ContextNodeId = 0;
u32 s_ContextLinkId = 0;
u32 s_ContextPinId = 0;
// Set when a link is dropped on empty canvas; s_renderCanvas reads it on the next frame and
// s_renderCanvasContextMenus clears it when it opens the menu.
bool s_OpenAddMenuFromPin = false;
// Index into the model's nodes, or -1 when nothing is copied. No node data is stored, so a paste
// duplicates the node as it is at paste time.
s32 s_CopiedNode = -1;

// ImGui finds a popup by its string, so OpenPopup and BeginPopup have to be given the same
// constant.
const char *const kNodeMenu = "Weapon Graph Node Context Menu";
const char *const kLinkMenu = "Weapon Graph Link Context Menu";
const char *const kPinMenu = "Weapon Graph Pin Context Menu";
const char *const kCanvasMenu = "Weapon Graph Canvas Context Menu";

// State for one render call, built on the stack by qvguiWeaponGraphNodeEditorRender and passed to
// each panel. The pointers are borrowed from the caller, and r has already been cleared when the
// panels see it.
struct Frame {
	const QvWeaponGraphEditorDesc *desc;
	QvWeaponGraphEditModel *m;
	QvWeaponGraphEditorResult *r;
	f32 scale;
	// Lets the entry point return true for a frame that only produced a message, such as framing
	// the view, with no model edit and no request.
	bool wrote_status;
};

ImU32 s_u32(QvGameplayGraphColor c)
{
	return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImVec4 s_v4(QvGameplayGraphColor c)
{
	return ImVec4(c.r, c.g, c.b, c.a);
}

// Text is copied through "%s", so percent signs in it are harmless, and it is cut to the size of
// the status field. A later call in the same frame replaces the message.
void s_status(Frame &f, bool ok, const char *text)
{
	snprintf(f.r->status, sizeof(f.r->status), "%s", text);
	f.r->status_ok = ok;
	f.wrote_status = true;
}

// Only records the request; the model's arrays are left alone, so node and edge indexes taken
// earlier in the frame remain valid for the panels drawn after it. With the drawing order palette,
// canvas, inspector, an inspector button overrides a canvas action from the same frame.
void s_request(Frame &f, s32 action, s32 a, s32 b)
{
	f.r->action = action;
	f.r->a = a;
	f.r->b = b;
}

// Maps a pin kind, the low four bits of a pin id, to the shared graph type used both for colours
// and for the compatibility test. Both exec kinds give one type, so direction has to come from
// s_pinDir.
QvGameplayGraphPinType s_pinType(s32 kind)
{
	switch (kind) {
	case QV_WEAPON_GRAPH_PIN_EXEC_IN:
	case QV_WEAPON_GRAPH_PIN_EXEC_OUT: return QVGAMEPLAY_GRAPH_PIN_EXEC;
	case QV_WEAPON_GRAPH_PIN_NUMBER: return QVGAMEPLAY_GRAPH_PIN_NUMBER;
	case QV_WEAPON_GRAPH_PIN_CONTEXT_DOT: return QVGAMEPLAY_GRAPH_PIN_CONTEXT_REF;
	default: return QVGAMEPLAY_GRAPH_PIN_CATALOG_ID;
	}
}

QvGameplayGraphPinDirection s_pinDir(s32 kind)
{
	return kind == QV_WEAPON_GRAPH_PIN_EXEC_OUT ? QVGAMEPLAY_GRAPH_PIN_OUTPUT : QVGAMEPLAY_GRAPH_PIN_INPUT;
}

// Turns a canvas id back into a model index by linear search. Ids of zero or below are never
// matched, so 0 can stand for "no item", and callers must handle -1.
s32 s_nodeForEditorId(const QvWeaponGraphEditModel *m, s32 editorId)
{
	for (s32 i = 0; editorId > 0 && i < m->node_count; i++) {
		if (m->nodes[i].editor_id == editorId) {
			return i;
		}
	}
	return -1;
}

s32 s_edgeForEditorId(const QvWeaponGraphEditModel *m, s32 editorId)
{
	for (s32 i = 0; editorId > 0 && i < m->edge_count; i++) {
		if (m->edges[i].editor_id == editorId) {
			return i;
		}
	}
	return -1;
}

// An empty subgraph counts as "primary", so display, filtering and the Mode combo agree on nodes
// that never had a scope written.
const char *s_scopeOf(const QvWeaponGraphNodeEdit &n)
{
	return n.subgraph[0] ? n.subgraph : "primary";
}

bool s_hasFilter(const Frame &f)
{
	return f.desc->scope_filter && f.desc->scope_filter[0];
}

// Doubles as the bounds check for node indexes: -1 or a stale index is simply not visible. With
// the filter "secondary", nodes scoped "secondary" and "shared" pass, while a node with an empty
// scope counts as "primary" and is hidden.
bool s_nodeVisible(const Frame &f, s32 i)
{
	if (i < 0 || i >= f.m->node_count) {
		return false;
	}
	if (!s_hasFilter(f)) {
		return true;
	}
	const char *scope = s_scopeOf(f.m->nodes[i]);
	return strcmp(scope, f.desc->scope_filter) == 0 || strcmp(scope, "shared") == 0;
}

// Both ends must be visible, which also proves both indexes are in range. s_renderCanvas relies on
// that when it indexes nodes by edge.from and edge.to.
bool s_edgeVisible(const Frame &f, s32 e)
{
	const QvWeaponGraphEdgeEdit &edge = f.m->edges[e];
	return s_nodeVisible(f, edge.from) && s_nodeVisible(f, edge.to);
}

// Exact, case-sensitive match; null table entries are skipped. Returns -1 for an empty name or one
// that is not in the host's table.
s32 s_scopeIndexForName(const Frame &f, const char *name)
{
	if (!name || !name[0]) {
		return -1;
	}
	for (s32 i = 0; f.desc->scopes && i < f.desc->scope_count; i++) {
		if (f.desc->scopes[i] && strcmp(f.desc->scopes[i], name) == 0) {
			return i;
		}
	}
	return -1;
}

// Scope for a new node: the tab's filter first, then the Mode pick if it names a valid entry, then
// "primary". The result is never null.
const char *s_currentAddScopeName(const Frame &f)
{
	if (s_hasFilter(f)) {
		return f.desc->scope_filter;
	}
	const s32 pick = f.m->scope_pick;
	if (f.desc->scopes && pick >= 0 && pick < f.desc->scope_count && f.desc->scopes[pick]) {
		return f.desc->scopes[pick];
	}
	return "primary";
}

const char *s_nodeLabel(const QvWeaponGraphEditModel *m, s32 i)
{
	if (i < 0 || i >= m->node_count) {
		return "(none)";
	}
	return m->nodes[i].id[0] ? m->nodes[i].id : m->nodes[i].kind;
}

// Case-insensitive substring test. An empty needle matches everything, even null text, so a blank
// search box lists all modules. For "Fire Burst" and "bur", the inner loop fails at offsets 0 to 4
// and reaches k == 3 at offset 5.
bool s_contains(const char *text, const char *needle)
{
	if (!needle || !needle[0]) {
		return true;
	}
	if (!text) {
		return false;
	}
	const size_t n = strlen(needle);
	for (const char *p = text; *p; p++) {
		size_t k = 0;
		// The p[k] test stops at the end of the text, and the unsigned char casts matter because
		// tolower is undefined for negative values other than EOF.
		while (k < n && p[k] && tolower((unsigned char)p[k]) == tolower((unsigned char)needle[k])) {
			k++;
		}
		if (k == n) {
			return true;
		}
	}
	return false;
}

bool s_moduleMatches(const QvWeaponGraphModuleDef &mod, const char *filter)
{
	return s_contains(mod.label, filter) || s_contains(mod.kind, filter);
}

// Shared by the palette button and the canvas menu. The scope travels twice, as an index in b and
// as a name in the result; b is -1 when the name is not in the scope table, and the name is still
// filled in.
void s_requestAddModule(Frame &f, s32 moduleIndex)
{
	const char *scope = s_currentAddScopeName(f);
	s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_MODULE, moduleIndex, s_scopeIndexForName(f, scope));
	f.r->module_index = moduleIndex;
	snprintf(f.r->scope, sizeof(f.r->scope), "%s", scope);
	s_status(f, true, "Add node requested");
}

// Direction counts: with an edge 2 to 5 present, 2 to 5 is a duplicate but 5 to 2 is not.
bool s_edgeExists(const QvWeaponGraphEditModel *m, s32 from, s32 to)
{
	for (s32 i = 0; i < m->edge_count; i++) {
		if (m->edges[i].from == from && m->edges[i].to == to) {
			return true;
		}
	}
	return false;
}

// Has to run before any panel, since canvas ids, pin ids and ImGui ids are all built from editor
// ids. It also drops selections past the end of arrays that the host has shortened.
void s_ensureEditorIds(QvWeaponGraphEditModel *m)
{
	if (m->selected_node >= m->node_count) {
		m->selected_node = -1;
	}
	if (m->selected_edge >= m->edge_count) {
		m->selected_edge = -1;
	}
	if (m->next_editor_id < 1) {
		m->next_editor_id = 1;
	}
	// Nodes and edges draw from one counter. Starting at 1 with two new nodes and one new edge,
	// they get 1, 2 and 3, and the counter is left at 4. Existing positive ids are kept, so the
	// canvas goes on recognising its items.
	for (s32 i = 0; i < m->node_count; i++) {
		if (m->nodes[i].editor_id <= 0) {
			m->nodes[i].editor_id = m->next_editor_id++;
		}
	}
	for (s32 i = 0; i < m->edge_count; i++) {
		if (m->edges[i].editor_id <= 0) {
			m->edges[i].editor_id = m->next_editor_id++;
		}
	}
}

// [SECTION] palette

void s_renderPalette(Frame &f, ImVec2 size)
{
	QvWeaponGraphEditModel *m = f.m;
	ImGui::BeginChild("##weapon_graph_palette", size, true);
	ImGui::TextUnformatted("Palette");
	ImGui::SetNextItemWidth(-1.0f);
	ImGui::InputText("##weapon_graph_palette_search", m->add_filter, sizeof(m->add_filter));
	ImGui::Separator();
	for (s32 i = 0; f.desc->modules && i < f.desc->module_count; i++) {
		const QvWeaponGraphModuleDef &mod = f.desc->modules[i];
		if (!s_moduleMatches(mod, m->add_filter)) {
			continue;
		}
		// Scoping by table index keeps two modules with the same label from sharing an ImGui id.
		ImGui::PushID(i);
		ImGui::PushStyleColor(ImGuiCol_Text, s_v4(qvguiGameplayGraphCategoryColor(mod.kind)));
		if (ImGui::Selectable(mod.label ? mod.label : "", m->module_pick == i)) {
			m->module_pick = i;
		}
		// Popped before the tooltip is drawn, so the category colour stays on the row.
		// IsItemHovered still refers to the Selectable, as no item was submitted in between.
		ImGui::PopStyleColor();
		if (ImGui::IsItemHovered() && mod.kind) {
			ImGui::SetTooltip("%s", mod.kind);
		}
		ImGui::PopID();
	}
	ImGui::Separator();
	if (s_hasFilter(f)) {
		const s32 idx = s_scopeIndexForName(f, f.desc->scope_filter);
		// Keeps the pick in step with the tab, so the Mode combo starts from this scope if the
		// filter is later removed.
		if (idx >= 0) {
			m->scope_pick = idx;
		}
		ImGui::Text("Mode: %s", f.desc->scope_filter);
		if (ImGui::IsItemHovered()) {
			ImGui::SetTooltip("This tab adds nodes to the %s graph.", f.desc->scope_filter);
		}
	} else {
		const char *preview = s_currentAddScopeName(f);
		if (ImGui::BeginCombo("Mode", preview)) {
			for (s32 i = 0; f.desc->scopes && i < f.desc->scope_count; i++) {
				ImGui::PushID(i);
				if (ImGui::Selectable(f.desc->scopes[i] ? f.desc->scopes[i] : "", m->scope_pick == i)) {
					m->scope_pick = i;
				}
				ImGui::PopID();
			}
			ImGui::EndCombo();
		}
	}
	if (ImGui::Button("Add Node", ImVec2(-1.0f, 0.0f))) {
		s_requestAddModule(f, m->module_pick);
	}
	ImGui::EndChild();
}

// [SECTION] canvas

void s_renderNode(Frame &f, s32 i)
{
	const QvWeaponGraphNodeEdit &n = f.m->nodes[i];
	const QvGameplayGraphColor col = qvguiGameplayGraphCategoryColor(n.kind);
	const QvGameplayGraphColor bg = {col.r * 0.16f, col.g * 0.16f, col.b * 0.16f, 0.94f};
	const ImU32 disabled = ImGui::GetColorU32(ImGuiCol_TextDisabled);
	const ImU32 execIn = s_u32(qvguiGameplayGraphPinColor(s_pinType(QV_WEAPON_GRAPH_PIN_EXEC_IN)));
	const ImU32 execOut = s_u32(qvguiGameplayGraphPinColor(s_pinType(QV_WEAPON_GRAPH_PIN_EXEC_OUT)));
	const u32 eid = (u32)n.editor_id;
	char scope[32];
	snprintf(scope, sizeof(scope), "[%s]", s_scopeOf(n));
	qvngBeginNode(eid, s_u32(bg), s_u32(col));
	qvngNodeText(s_nodeLabel(f.m, i), ImGui::GetColorU32(ImGuiCol_Text));
	qvngNodeSameLine();
	qvngNodeText(scope, disabled);
	qvngNodeText(n.kind, s_u32(col));
	qvngNodeRowWidth(228.0f);
	qvngNodeColumn(26.0f);
	// Packs owner and kind into one number: editor id 5 uses 80 to 95, where >> 4 gives back 5 and
	// & 15 the kind. This needs pin kinds below 16 and editor ids below 2^28 to fit a u32.
	qvngNodePin(eid * 16 + QV_WEAPON_GRAPH_PIN_EXEC_IN, false, execIn,
		"Exec input: drag from another node's output to connect");
	qvngNodeSameLine();
	qvngNodeText("exec", execIn);
	qvngNodeSameLine();
	qvngNodeColumn(38.0f);
	qvngNodeText("exec", execOut);
	qvngNodeSameLine();
	qvngNodeColumn(18.0f);
	qvngNodePin(eid * 16 + QV_WEAPON_GRAPH_PIN_EXEC_OUT, true, execOut,
		"Exec output: drag to another node's input to connect");
	// A text search rather than a parse, so the marker is still drawn while params holds
	// half-typed JSON.
	if (strstr(n.params, "context_refs")) {
		qvngNodeText("context refs", disabled);
		qvngNodeSameLine();
		qvngNodeDot(8.0f, s_u32(qvguiGameplayGraphPinColor(s_pinType(QV_WEAPON_GRAPH_PIN_CONTEXT_DOT))));
	}
	qvngEndNode();
}

// Runs inside the canvas's create block while a link is being dragged. It judges the pin pair,
// shows the first reason for refusal, and sends a request only once the canvas accepts the item;
// the edge itself is left to the host.
void s_handleNewLink(Frame &f)
{
	QvWeaponGraphEditModel *m = f.m;
	const ImU32 reject = IM_COL32(255, 71, 56, 255);
	u32 a = 0, b = 0;
	if (qvngQueryNewLink(&a, &b)) {
		// Makes the drag direction irrelevant. Dragging from the input of node 7 to the output of
		// node 3 arrives as a = 7, b = 3 and is swapped, so from is 3 and to is 7.
		if ((a & 15) == QV_WEAPON_GRAPH_PIN_EXEC_IN && (b & 15) == QV_WEAPON_GRAPH_PIN_EXEC_OUT) {
			const u32 t = a;
			a = b;
			b = t;
		}
		const s32 from = s_nodeForEditorId(m, (s32)(a >> 4));
		const s32 to = s_nodeForEditorId(m, (s32)(b >> 4));
		const s32 ka = (s32)(a & 15), kb = (s32)(b & 15);
		const char *fail = nullptr;
		// Lookup failures are tested first, so the later checks work on real indexes. Two outputs
		// or two inputs are not changed usefully by the swap and fail here on ka or kb.
		if (from < 0 || to < 0 || ka != QV_WEAPON_GRAPH_PIN_EXEC_OUT || kb != QV_WEAPON_GRAPH_PIN_EXEC_IN ||
				!qvguiGameplayGraphPinsCompatible(s_pinType(ka), s_pinDir(ka), s_pinType(kb), s_pinDir(kb))) {
			fail = "Links must connect exec output to exec input";
		} else if (!s_nodeVisible(f, from) || !s_nodeVisible(f, to)) {
			fail = "Links must stay inside the visible graph tab";
		} else if (from == to) {
			fail = "A node cannot link to itself";
		} else if (s_edgeExists(m, from, to)) {
			fail = "That graph link already exists";
		}
		if (fail) {
			s_status(f, false, fail);
			qvngRejectNewItem(reject, 2.0f);
		} else if (qvngAcceptNewItem(IM_COL32(117, 235, 128, 255), 2.0f)) {
			s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_EDGE, from, to);
			s_status(f, true, "Graph link added");
		}
	}
	u32 pin = 0;
	if (qvngQueryNewNode(&pin)) {
		s_ContextPinId = pin;
		// The menu is only asked for if the pin's owner still exists in the model.
		if (s_nodeForEditorId(m, (s32)(pin >> 4)) >= 0) {
			s_OpenAddMenuFromPin = true;
		}
		qvngRejectNewItem(IM_COL32(235, 184, 61, 255), 2.0f);
		s_status(f, true, "Choose a compatible node from the add-node menu");
	}
}

// pendingAddMenu: a drop on empty canvas in an earlier frame asked for the add-node menu.
void s_renderCanvasContextMenus(Frame &f, bool pendingAddMenu)
{
	QvWeaponGraphEditModel *m = f.m;
	u32 id = 0;
	if (qvngShowNodeContextMenu(&id)) {
		s_ContextNodeId = id;
		ImGui::OpenPopup(kNodeMenu);
	} else if (qvngShowLinkContextMenu(&id)) {
		s_ContextLinkId = id;
		ImGui::OpenPopup(kLinkMenu);
	} else if (qvngShowPinContextMenu(&id)) {
		s_ContextPinId = id;
		ImGui::OpenPopup(kPinMenu);
	} else if (qvngShowBackgroundContextMenu()) {
		ImGui::OpenPopup(kCanvasMenu);
	}
	// Comes after the right-click tests, so if both happen in one frame the add-node menu replaces
	// the popup opened above at the same level.
	if (pendingAddMenu) {
		s_OpenAddMenuFromPin = false;
		ImGui::OpenPopup(kCanvasMenu);
	}
	// The popups are begun in the same function, at the same ImGui id level, as the OpenPopup
	// calls; moving one under another PushID would change its id and the menu would not appear.
	if (ImGui::BeginPopup(kNodeMenu)) {
		const s32 node = s_nodeForEditorId(m, (s32)s_ContextNodeId);
		if (node >= 0) {
			if (ImGui::MenuItem("Set Primary Export")) {
				s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_SET_PRIMARY, node, -1);
			}
			if (ImGui::MenuItem("Set Secondary Export")) {
				s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_SET_SECONDARY, node, -1);
			}
			if (ImGui::MenuItem("Duplicate Node")) {
				s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_DUPLICATE_NODE, node, -1);
			}
			if (ImGui::MenuItem("Delete Node")) {
				s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_NODE, node, -1);
			}
		}
		ImGui::EndPopup();
	}
	if (ImGui::BeginPopup(kLinkMenu)) {
		const s32 edge = s_edgeForEditorId(m, (s32)s_ContextLinkId);
		if (edge >= 0 && ImGui::MenuItem("Delete Link")) {
			s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_EDGE, edge, -1);
		}
		ImGui::EndPopup();
	}
	if (ImGui::BeginPopup(kPinMenu)) {
		const s32 node = s_nodeForEditorId(m, (s32)(s_ContextPinId >> 4));
		if (node >= 0 && ImGui::MenuItem("Break Pin Links")) {
			s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_BREAK_PIN, node, (s32)(s_ContextPinId & 15));
		}
		ImGui::EndPopup();
	}
	if (ImGui::BeginPopup(kCanvasMenu)) {
		ImGui::TextUnformatted("Add Node");
		ImGui::SetNextItemWidth(220.0f * f.scale);
		// Edits the same filter buffer as the palette's search box, so text typed in one narrows
		// the other too.
		ImGui::InputText("Search", m->add_filter, sizeof(m->add_filter));
		ImGui::Separator();
		for (s32 i = 0; f.desc->modules && i < f.desc->module_count; i++) {
			const QvWeaponGraphModuleDef &mod = f.desc->modules[i];
			if (!s_moduleMatches(mod, m->add_filter)) {
				continue;
			}
			ImGui::PushID(i);
			if (ImGui::MenuItem(mod.label ? mod.label : "")) {
				s_requestAddModule(f, i);
			}
			ImGui::PopID();
		}
		ImGui::EndPopup();
	}
}

// Feeds the model to the canvas, collects the user's actions as requests, then copies selection
// and positions back into the model. It runs before the inspector, which therefore shows a new
// selection in the same frame.
void s_renderCanvas(Frame &f, ImVec2 size)
{
	QvWeaponGraphEditModel *m = f.m;
	ImGui::BeginChild("##weapon_graph_canvas_region", size, true,
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	qvngSetCurrent(s_WeaponGraphEditor);
	qvngSetColors(ImGui::ColorConvertFloat4ToU32(ImVec4(0.03f, 0.035f, 0.04f, 1.0f)),
		ImGui::ColorConvertFloat4ToU32(ImVec4(0.32f, 0.46f, 0.48f, 0.18f)));
	// Positions are pushed to the canvas once. After that the canvas holds them and the loop at
	// the end copies them back; pushing them every frame would fight with dragging. Clearing the
	// flag makes the model's positions apply again.
	if (!m->canvas_layout_seeded) {
		for (s32 i = 0; i < m->node_count; i++) {
			if (m->nodes[i].pos_valid) {
				qvngSetNodePosition((u32)m->nodes[i].editor_id, ImVec2(m->nodes[i].pos_x, m->nodes[i].pos_y));
			}
		}
		m->canvas_layout_seeded = true;
	}
	// A drop on empty canvas this frame opens the menu on the next one.
	const bool pendingAddMenu = s_OpenAddMenuFromPin;
	qvngBegin("Weapon Behavior Graph Canvas", ImVec2(0.0f, 0.0f));
	for (s32 i = 0; i < m->node_count; i++) {
		if (s_nodeVisible(f, i)) {
			s_renderNode(f, i);
		}
	}
	const ImU32 linkCol = s_u32(qvguiGameplayGraphLinkColor(QVGAMEPLAY_GRAPH_PIN_EXEC, QVGAMEPLAY_GRAPH_PIN_EXEC));
	for (s32 e = 0; e < m->edge_count; e++) {
		if (!s_edgeVisible(f, e)) {
			continue;
		}
		const QvWeaponGraphEdgeEdit &edge = m->edges[e];
		// These pin ids must be composed exactly as in s_renderNode, or the link would name pins
		// that no node has.
		qvngLink((u32)edge.editor_id, (u32)m->nodes[edge.from].editor_id * 16 + QV_WEAPON_GRAPH_PIN_EXEC_OUT,
			(u32)m->nodes[edge.to].editor_id * 16 + QV_WEAPON_GRAPH_PIN_EXEC_IN, linkCol, 4.0f);
	}
	if (qvngBeginCreate(IM_COL32(179, 217, 255, 255), 2.0f)) {
		s_handleNewLink(f);
	}
	// Called whether or not the matching begin returned true, unlike ImGui's BeginPopup and
	// EndPopup; qvngEndDelete follows the same pattern.
	qvngEndCreate();
	if (qvngBeginDelete()) {
		u32 id = 0;
		if (qvngQueryDeletedLink(&id)) {
			const s32 edge = s_edgeForEditorId(m, (s32)id);
			if (edge >= 0 && qvngAcceptDeletedItem()) {
				s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_EDGE, edge, -1);
				s_status(f, true, "Graph link removed");
			}
		}
		// Handled after links, so when a link and a node are both accepted for deletion in one
		// frame, the node request is the one that remains.
		if (qvngQueryDeletedNode(&id)) {
			const s32 node = s_nodeForEditorId(m, (s32)id);
			if (node >= 0 && qvngAcceptDeletedItem()) {
				s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_NODE, node, -1);
				s_status(f, true, "Graph node removed");
			}
		}
	}
	qvngEndDelete();
	s_renderCanvasContextMenus(f, pendingAddMenu);
	const u32 hoveredPin = qvngGetHoveredPin();
	qvngEnd();

	u32 sel = 0;
	// If the canvas reports no selected node, the model's selection is left as it was. A selected
	// node that the current tab hides becomes -1, because s_nodeVisible rejects it.
	if (qvngGetSelectedNode(&sel)) {
		const s32 node = s_nodeForEditorId(m, (s32)sel);
		m->selected_node = s_nodeVisible(f, node) ? node : -1;
	}
	if (qvngGetSelectedLink(&sel)) {
		m->selected_edge = s_edgeForEditorId(m, (s32)sel);
	}

	ImGuiIO &io = ImGui::GetIO();
	if (io.KeyAlt && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && hoveredPin) {
		const s32 node = s_nodeForEditorId(m, (s32)(hoveredPin >> 4));
		if (node >= 0) {
			s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_BREAK_PIN, node, (s32)(hoveredPin & 15));
			s_status(f, true, "Pin links removed");
		}
	}
	// Not while a text field takes the keys: typing there must not frame, copy or paste nodes.
	if (!io.WantTextInput) {
		// The false argument turns off key repeat, so holding Ctrl+V asks for one duplicate
		// instead of one per repeat.
		if (ImGui::IsKeyPressed(ImGuiKey_F, false) && !io.KeyCtrl) {
			qvngNavigateToContent(0.2f);
			s_status(f, true, "Framed graph nodes");
		}
		if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_C, false)) {
			// Copying with nothing selected stores -1, which empties the clipboard and disables
			// paste.
			s_CopiedNode = m->selected_node;
			if (s_CopiedNode >= 0) {
				s_status(f, true, "Copied graph node");
			}
		}
		if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_V, false) && s_CopiedNode >= 0 &&
				s_CopiedNode < m->node_count) {
			s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_DUPLICATE_NODE, s_CopiedNode, -1);
			s_status(f, true, "Duplicated graph node");
		}
	}

	for (s32 i = 0; i < m->node_count; i++) {
		if (!s_nodeVisible(f, i)) {
			continue;
		}
		ImVec2 pos;
		QvWeaponGraphNodeEdit &n = m->nodes[i];
		// Exact float comparison is intended: an unmoved node reads back the stored value and does
		// not mark the model changed. A node without a valid position takes the one the canvas
		// gave it, which does count as a change.
		if (qvngGetNodePosition((u32)n.editor_id, &pos) && (!n.pos_valid || pos.x != n.pos_x || pos.y != n.pos_y)) {
			n.pos_x = pos.x;
			n.pos_y = pos.y;
			n.pos_valid = true;
			f.r->model_changed = true;
		}
	}
	ImGui::EndChild();
}

// [SECTION] inspector

void s_renderNodeParamControls(Frame &f, QvWeaponGraphNodeEdit &n)
{
	const char *text = n.params[0] ? n.params : "{}";
	json v;
	if (!qvguiWeaponGraphJsonParse(text, strlen(text), &v) || !v.is_object()) {
		ImGui::TextDisabled("Parameter JSON is invalid; use Advanced JSON.");
		return;
	}
	ImGui::TextUnformatted("Node Parameters");
	bool changed = false, any = false;
	s32 row = 0;
	// The row counter advances in the loop header, so it also counts the skipped context_refs key
	// and each key's ImGui id follows its place in the object.
	for (auto it = v.begin(); it != v.end(); ++it, ++row) {
		const std::string &key = it.key();
		if (key == "context_refs") {
			continue;
		}
		any = true;
		ImGui::PushID(row);
		if (it->is_boolean()) {
			bool b = it->get<bool>();
			if (ImGui::Checkbox(key.c_str(), &b)) {
				*it = b;
				changed = true;
			}
		} else if (it->is_number()) {
			// The value is stored only on an edit, and then as a double: an integer 5 changed to 6
			// becomes a floating-point 6.0, while untouched numbers keep their type.
			f32 x = it->get<f32>();
			ImGui::SetNextItemWidth(-1.0f);
			if (ImGui::InputFloat(key.c_str(), &x, 0.0f, 0.0f, "%.3f")) {
				*it = (double)x;
				changed = true;
			}
		} else if (it->is_string()) {
			// Shows at most 191 bytes plus the terminator. A longer string appears cut, but stays
			// whole in the JSON unless this field is edited.
			char buf[192];
			snprintf(buf, sizeof(buf), "%s", it->get_ref<const std::string &>().c_str());
			ImGui::SetNextItemWidth(-1.0f);
			if (ImGui::InputText(key.c_str(), buf, sizeof(buf))) {
				*it = std::string(buf);
				changed = true;
			}
		} else {
			ImGui::TextDisabled("%s: edit in Advanced JSON", key.c_str());
		}
		ImGui::PopID();
	}
	if (!any) {
		ImGui::TextDisabled("No simple parameters on this node.");
	}
	if (changed) {
		const std::string out = qvguiWeaponGraphJsonDump(v);
		// Strictly less, to leave room for the terminator that the size() + 1 copy includes. If
		// the text does not fit, the old params stay and the edit is dropped.
		if (out.size() < sizeof(n.params)) {
			memcpy(n.params, out.c_str(), out.size() + 1);
			f.r->model_changed = true;
			s_status(f, true, "Node parameter updated");
		} else {
			s_status(f, false, "Node params are too large after edit");
		}
	}
}

// Keeps the remembered target while it is still a visible node other than sel, otherwise takes the
// first one that is. With sel 0 and edge_to 0, the search moves on to node 1 if the tab shows it.
void s_renderInspectorConnectControls(Frame &f, s32 sel)
{
	QvWeaponGraphEditModel *m = f.m;
	s32 target = -1;
	if (m->edge_to >= 0 && m->edge_to < m->node_count && m->edge_to != sel && s_nodeVisible(f, m->edge_to)) {
		target = m->edge_to;
	} else {
		for (s32 i = 0; i < m->node_count; i++) {
			if (i != sel && s_nodeVisible(f, i)) {
				target = i;
				break;
			}
		}
	}
	m->edge_from = sel;
	m->edge_to = target;
	ImGui::Separator();
	ImGui::TextUnformatted("Outgoing Link");
	if (target < 0) {
		ImGui::TextDisabled("No compatible node in this graph tab.");
		return;
	}
	ImGui::SetNextItemWidth(-1.0f);
	if (ImGui::BeginCombo("Connect To", s_nodeLabel(m, target))) {
		for (s32 i = 0; i < m->node_count; i++) {
			if (i == sel || !s_nodeVisible(f, i)) {
				continue;
			}
			ImGui::PushID(i);
			if (ImGui::Selectable(s_nodeLabel(m, i), i == target)) {
				m->edge_to = i;
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	if (ImGui::Button("Connect Selected", ImVec2(-1.0f, 0.0f))) {
		// Reads the model rather than target, so a choice made in the combo this frame is the one
		// used. Duplicates are refused here just as for a dragged link.
		const s32 to = m->edge_to;
		if (to < 0 || to >= m->node_count || to == sel || !s_nodeVisible(f, to)) {
			s_status(f, false, "Choose a node to connect to");
		} else if (s_edgeExists(m, sel, to)) {
			s_status(f, false, "That graph link already exists");
		} else {
			s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_ADD_EDGE, sel, to);
			s_status(f, true, "Graph link added");
		}
	}
}

void s_renderAttachedLinks(Frame &f, s32 sel)
{
	QvWeaponGraphEditModel *m = f.m;
	ImGui::Separator();
	ImGui::TextUnformatted("Current Links");
	bool any = false;
	for (s32 e = 0; e < m->edge_count; e++) {
		const QvWeaponGraphEdgeEdit &edge = m->edges[e];
		if (!s_edgeVisible(f, e) || (edge.from != sel && edge.to != sel)) {
			continue;
		}
		any = true;
		// Labels the row from the selected node's side and picks the other end's name: for edge 2
		// to 5 with 5 selected, it reads "In from" and names node 2.
		const bool out = edge.from == sel;
		ImGui::TextDisabled("%s %s", out ? "Out to" : "In from", s_nodeLabel(m, out ? edge.to : edge.from));
		ImGui::SameLine();
		ImGui::PushID(e);
		if (ImGui::SmallButton("Remove Link")) {
			s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_EDGE, e, -1);
			s_status(f, true, "Graph link removed");
		}
		ImGui::PopID();
	}
	if (!any) {
		ImGui::TextDisabled("This node has no links in the visible graph.");
	}
}

void s_renderInspector(Frame &f, ImVec2 size)
{
	QvWeaponGraphEditModel *m = f.m;
	const f32 s = f.scale;
	ImGui::BeginChild("##weapon_graph_inspector", size, true);
	ImGui::TextUnformatted("Inspector");
	ImGui::Separator();
	if (ImGui::CollapsingHeader("Shared Context", ImGuiTreeNodeFlags_DefaultOpen)) {
		// The extra limit bounds the index into context_enabled. The per-node list further down
		// needs no such limit, since it looks contexts up by name in params.
		for (s32 i = 0; f.desc->contexts && i < f.desc->context_count && i < QV_WEAPON_GRAPH_MAX_CONTEXTS; i++) {
			const QvWeaponGraphContextDef &d = f.desc->contexts[i];
			ImGui::PushID(i);
			if (ImGui::Checkbox(d.label ? d.label : "", &m->context_enabled[i])) {
				f.r->model_changed = true;
				s_status(f, true, "Shared context updated");
			}
			if (ImGui::IsItemHovered()) {
				ImGui::SetTooltip("%s / %s", d.scope ? d.scope : "", d.type ? d.type : "");
			}
			ImGui::PopID();
		}
	}
	ImGui::Separator();
	const s32 sel = m->selected_node;
	// Covers no selection, a stale index and a node hidden by the tab. EndChild is still needed
	// before returning, because ImGui requires it for every BeginChild.
	if (!s_nodeVisible(f, sel)) {
		ImGui::TextDisabled("Select a node to edit params.");
		ImGui::EndChild();
		return;
	}
	QvWeaponGraphNodeEdit &n = m->nodes[sel];
	// Gives each node its own widget ids, so a text field being edited does not carry its active
	// state over to another node when the selection changes.
	ImGui::PushID(n.editor_id);
	ImGui::TextUnformatted(n.kind);
	if (ImGui::InputText("Node ID", n.id, sizeof(n.id))) {
		f.r->model_changed = true;
	}
	if (ImGui::BeginCombo("Mode", s_scopeOf(n))) {
		for (s32 i = 0; f.desc->scopes && i < f.desc->scope_count; i++) {
			const char *scope = f.desc->scopes[i] ? f.desc->scopes[i] : "";
			ImGui::PushID(i);
			if (ImGui::Selectable(scope, strcmp(scope, s_scopeOf(n)) == 0)) {
				// Writes the scope name into the node. Under a filter, moving the node to another
				// tab's scope hides it from the next frame on, and the inspector then falls back
				// to its "Select a node" text.
				snprintf(n.subgraph, sizeof(n.subgraph), "%s", scope);
				f.r->model_changed = true;
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	s_renderNodeParamControls(f, n);
	ImGui::Separator();
	ImGui::TextUnformatted("Advanced JSON");
	// Each keystroke goes into params even while the JSON is incomplete; until it parses again,
	// the parameter controls above show their notice instead of widgets.
	if (ImGui::InputTextMultiline("Params", n.params, sizeof(n.params), ImVec2(-1.0f, 112.0f * s),
			ImGuiInputTextFlags_AllowTabInput)) {
		f.r->model_changed = true;
	}
	if (ImGui::CollapsingHeader("Node Context Refs")) {
		for (s32 i = 0; f.desc->contexts && i < f.desc->context_count; i++) {
			const QvWeaponGraphContextDef &d = f.desc->contexts[i];
			// The box has no state of its own: it is read from params each frame, so after a
			// failed rewrite it shows whatever params holds.
			bool on = qvguiWeaponGraphParamsHasContext(n.params, d.name);
			ImGui::PushID(i);
			if (ImGui::Checkbox(d.label ? d.label : "", &on)) {
				if (qvguiWeaponGraphParamsSetContext(n.params, sizeof(n.params), d.name, on)) {
					f.r->model_changed = true;
					s_status(f, true, "Node context refs updated");
				} else {
					s_status(f, false, "Could not rewrite node params JSON");
				}
			}
			ImGui::PopID();
		}
	}
	if (ImGui::Button("Set Primary", ImVec2(104.0f * s, 0.0f))) {
		s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_SET_PRIMARY, sel, -1);
	}
	ImGui::SameLine();
	if (ImGui::Button("Set Secondary", ImVec2(116.0f * s, 0.0f))) {
		s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_SET_SECONDARY, sel, -1);
	}
	if (ImGui::Button("Duplicate Node", ImVec2(130.0f * s, 0.0f))) {
		s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_DUPLICATE_NODE, sel, -1);
	}
	ImGui::SameLine();
	if (ImGui::Button("Delete Node", ImVec2(108.0f * s, 0.0f))) {
		s_request(f, QV_WEAPON_GRAPH_EDITOR_ACTION_REMOVE_NODE, sel, -1);
	}
	s_renderInspectorConnectControls(f, sel);
	s_renderAttachedLinks(f, sel);
	ImGui::Separator();
	// An export index outside the node array, such as -1, is shown as "(none)".
	ImGui::TextDisabled("Primary: %s", s_nodeLabel(m, m->primary_export));
	ImGui::TextDisabled("Secondary: %s", s_nodeLabel(m, m->secondary_export));
	ImGui::PopID();
	ImGui::EndChild();
}

} // namespace

// [SECTION] entry points

extern "C" void qvguiWeaponGraphNodeEditorInit(void)
{
	if (!s_WeaponGraphEditor) {
		s_WeaponGraphEditor = qvngCreateContext();
		sysLogPrintf(LOG_NOTE, "QVGUI.WEAPONGRAPH: node editor canvas created");
	}
}

extern "C" void qvguiWeaponGraphNodeEditorShutdown(void)
{
	if (s_WeaponGraphEditor) {
		// The canvas layer's current pointer is cleared before the context is destroyed, so it is
		// not left pointing at freed state. Nulling our own pointer lets a later Init start
		// afresh.
		if (qvngGetCurrent() == s_WeaponGraphEditor) {
			qvngSetCurrent(nullptr);
		}
		qvngDestroyContext(s_WeaponGraphEditor);
		s_WeaponGraphEditor = nullptr;
		sysLogPrintf(LOG_NOTE, "QVGUI.WEAPONGRAPH: node editor canvas destroyed");
	}
}

extern "C" s32 qvguiWeaponGraphNodeEditorIsUp(void)
{
	return s_WeaponGraphEditor != nullptr;
}

// Clears the menu and clipboard state only; the canvas context and what it holds are kept.
extern "C" void qvguiWeaponGraphNodeEditorResetForTest(void)
{
	s_ContextNodeId = s_ContextLinkId = s_ContextPinId = 0;
	s_OpenAddMenuFromPin = false;
	s_CopiedNode = -1;
}

// Draws one frame and returns true if the host has something to handle: a model edit, a request or
// a message. Null arguments, or a missing model, return false with the result untouched.
extern "C" bool qvguiWeaponGraphNodeEditorRender(const QvWeaponGraphEditorDesc *desc,
	QvWeaponGraphEditorResult *result)
{
	if (!desc || !desc->model || !result) {
		return false;
	}
	// Each call wipes the previous frame's result, so the host has to act on a request before
	// rendering again.
	memset(result, 0, sizeof(*result));
	result->status_ok = true;
	qvguiWeaponGraphNodeEditorInit();
	Frame f{desc, desc->model, result, desc->scale > 0.0f ? desc->scale : 1.0f, false};
	s_ensureEditorIds(f.m);
	const f32 s = f.scale;
	if (desc->scope_label && desc->scope_label[0]) {
		ImGui::TextDisabled("Editing %s", desc->scope_label);
	}
	const ImVec2 avail = ImGui::GetContentRegionAvail();
	// At scale 1 with 1200 by 700 available, the row is 670 high and the canvas gets 1200 - 176 -
	// 254 - 16 = 754. At a width of 600 that would be 154, so the 260 minimum applies and the row
	// runs past the region.
	const f32 rowH = fmaxf(280.0f * s, avail.y - 30.0f * s);
	const f32 paletteW = 176.0f * s, inspectorW = 254.0f * s;
	const f32 canvasW = fmaxf(260.0f * s, avail.x - paletteW - inspectorW - 16.0f * s);
	s_renderPalette(f, ImVec2(paletteW, rowH));
	ImGui::SameLine();
	s_renderCanvas(f, ImVec2(canvasW, rowH));
	ImGui::SameLine();
	s_renderInspector(f, ImVec2(inspectorW, rowH));
	ImGui::Separator();
	s32 visible = 0;
	for (s32 e = 0; e < f.m->edge_count; e++) {
		visible += s_edgeVisible(f, e);
	}
	ImGui::TextDisabled("Canvas: drag nodes, drag exec pins to link, right-click canvas/node/link/pin, Alt-click pin "
		"to break, Delete removes selection, F frames visible nodes. Visible links: %d/%d.",
		visible, f.m->edge_count);
	if (f.m->selected_node >= 0 && f.m->selected_node < f.m->node_count) {
		ImGui::SameLine();
		ImGui::TextDisabled("Selected: %s", s_nodeLabel(f.m, f.m->selected_node));
	}
	return result->model_changed || result->action != QV_WEAPON_GRAPH_EDITOR_ACTION_NONE || f.wrote_status;
}

// Can be called outside a render: it borrows the canvas context and then restores whichever was
// current. Without a canvas, or when the lookup fails, it returns false and leaves x and y
// unwritten.
extern "C" bool qvguiWeaponGraphNodeEditorPinScreenPos(s32 editor_id, s32 pin_kind, f32 *x, f32 *y)
{
	QvngContext *saved = qvngGetCurrent();
	qvngSetCurrent(s_WeaponGraphEditor);
	ImVec2 p;
	const bool ok = s_WeaponGraphEditor && qvngPinScreenPos((u32)editor_id * 16 + (u32)pin_kind, &p);
	qvngSetCurrent(saved);
	if (ok) {
		*x = p.x;
		*y = p.y;
	}
	return ok;
}

// Uses the same borrow and restore as the pin lookup. For a node spanning 100 to 328 across with
// its top at 50, it gives x = 214 and y = 62.
extern "C" bool qvguiWeaponGraphNodeEditorNodeScreenPos(s32 editor_id, f32 *x, f32 *y)
{
	QvngContext *saved = qvngGetCurrent();
	qvngSetCurrent(s_WeaponGraphEditor);
	ImVec2 lo, hi;
	const bool ok = s_WeaponGraphEditor && qvngNodeScreenRect((u32)editor_id, &lo, &hi);
	qvngSetCurrent(saved);
	if (ok) {
		// The node's title row: away from its pins.
		*x = (lo.x + hi.x) * 0.5f;
		*y = lo.y + 12.0f;
	}
	return ok;
}
