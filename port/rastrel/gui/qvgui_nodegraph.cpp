/*
 * The node-graph canvas: our own, drawn with Dear ImGui draw lists.
 *
 * Coordinates. Nodes live in canvas units; the screen position of a canvas
 * point c is origin + (c + pan) * zoom, origin being the canvas's top-left
 * corner. Nodes are laid out in canvas units and drawn scaled, text with
 * the font size times the zoom.
 *
 * Order within a frame. qvngBegin draws the background and grid and judges
 * the mouse against the geometry of the previous frame (what the user
 * saw): presses start node drags, link drags or selection; right clicks
 * without a drag name a context menu; Delete queues the selection. The
 * caller then draws its nodes (each laid out at qvngEndNode) and links, and
 * asks the create, delete and menu queries. Links go to a channel below
 * the nodes. Nothing is kept on disk.
 *
 * [SECTION] state
 * [SECTION] geometry
 * [SECTION] canvas
 * [SECTION] nodes
 * [SECTION] links
 * [SECTION] queries
 */
#include "qvgui_nodegraph.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "imgui_internal.h"

// [SECTION] state

namespace {

// One element of the node being built. For a PIN, text holds the tooltip. The push functions fill
// this struct by position, so the order of the fields matters to them.
struct NodeItem {
	enum Type { TEXT, PIN, DOT } type;
	std::string text;
	ImU32 color;
	u32 pin;
	bool output;
	f32 size;
	// Least width of the item in canvas units; 0 leaves it at its own width.
	f32 column;
	bool same_line;
};

// Kept from frame to frame, so a node that is not drawn for a while keeps its position. Size, by
// contrast, is set anew at each qvngEndNode.
struct Node {
	u32 id;
	ImVec2 pos;
	ImVec2 size;
	// The context's frame number at the last qvngEndNode; this is how the other code tells nodes
	// on show from remembered ones.
	s32 drawn_frame;
	// Stacking rank for the hit test: the higher number wins where nodes overlap.
	s32 order;
};

// Rebuilt each frame as nodes are drawn. min and max bound the hit area, and pivot is where a link
// attaches.
struct Pin {
	u32 id;
	u32 node;
	bool output;
	ImVec2 min, max; // canvas units
	ImVec2 pivot;
	std::string tooltip;
};

// The end points are copies of the pivots, so the next frame can test the curve without looking up
// its pins.
struct Link {
	u32 id;
	u32 start, end;
	ImVec2 p0, p3; // canvas units
};

enum MenuKind { MENU_NONE, MENU_NODE, MENU_LINK, MENU_PIN, MENU_BACKGROUND };

} // namespace

// Everything one canvas remembers between frames, plus the scratch state of the node being built.
// An id of 0 means none throughout, so nodes, pins and links need nonzero ids.
struct QvngContext {
	ImU32 background = IM_COL32(20, 20, 24, 255);
	ImU32 grid = IM_COL32(80, 80, 90, 60);
	ImVec2 pan = ImVec2(0, 0);
	f32 zoom = 1.0f;
	ImVec2 origin = ImVec2(0, 0);
	ImVec2 size = ImVec2(0, 0);
	bool began = false;
	s32 frame = 0;
	std::vector<Node> nodes;
	// pins collects this frame's pins; prev_pins holds the last frame's, which is what the mouse
	// is judged on.
	std::vector<Pin> pins, prev_pins;
	std::vector<Link> links, prev_links;
	u32 selected_node = 0, selected_link = 0;
	u32 hovered_pin = 0, hovered_node = 0, hovered_link = 0;
	// Drags.
	u32 drag_node = 0;
	u32 drag_pin = 0;
	// True only in the frame in which a link drag is released; drop_target is then the pin under
	// the mouse, or 0.
	bool drop = false;
	u32 drop_target = 0;
	bool right_armed = false;
	f32 right_travel = 0.0f;
	// This frame's events.
	MenuKind menu = MENU_NONE;
	u32 menu_id = 0;
	std::vector<u32> delete_nodes, delete_links;
	s32 delete_kind = 0; // 1 link, 2 node: what the last query handed out
	u32 delete_current = 0;
	// Link creation of this frame.
	bool creating = false;
	ImU32 create_color = 0;
	f32 create_thickness = 1.0f;
	bool create_queried = false;
	// Node being built.
	bool in_node = false;
	u32 node_id = 0;
	ImU32 node_bg = 0, node_border = 0;
	std::vector<NodeItem> items;
	bool next_same_line = false;
	f32 next_column = 0.0f;
	// One entry for each row, in row order; 0 stands for a row without a set width.
	std::vector<f32> row_widths;
	f32 pending_row_width = 0.0f;
	s32 draw_order = 0;
	// Navigation.
	bool nav = false;
	f32 nav_t = 0.0f, nav_duration = 0.0f;
	ImVec2 nav_from_pan, nav_to_pan;
	f32 nav_from_zoom = 1.0f, nav_to_zoom = 1.0f;
	ImDrawListSplitter splitter;
	ImDrawList *dl = nullptr;
};

namespace {

// Not owned here: the caller creates, selects and destroys contexts.
QvngContext *s_Current = nullptr;

constexpr f32 kNodePad = 8.0f;
constexpr f32 kItemSpacing = 6.0f;
constexpr f32 kRowSpacing = 4.0f;
constexpr f32 kPinSize = 18.0f;
constexpr f32 kZoomMin = 0.3f;
constexpr f32 kZoomMax = 2.5f;
constexpr f32 kGridStep = 32.0f;
// In screen pixels, so links are equally easy to hit at any zoom.
constexpr f32 kLinkHitDistance = 6.0f;

// [SECTION] geometry

ImVec2 s_toScreen(const QvngContext *c, ImVec2 p)
{
	// With origin.x = 100, pan.x = 10 and zoom = 2, canvas x = 20 lands at 100 + 30 * 2 = 160.
	return ImVec2(c->origin.x + (p.x + c->pan.x) * c->zoom, c->origin.y + (p.y + c->pan.y) * c->zoom);
}

ImVec2 s_toCanvas(const QvngContext *c, ImVec2 s)
{
	// The exact inverse of s_toScreen: screen x = 160 from that example gives 60 / 2 - 10 = 20.
	return ImVec2((s.x - c->origin.x) / c->zoom - c->pan.x, (s.y - c->origin.y) / c->zoom - c->pan.y);
}

// The pointer leads into the vector and is good only until a node is added.
Node *s_findNode(QvngContext *c, u32 id)
{
	for (Node &n : c->nodes) {
		if (n.id == id) {
			return &n;
		}
	}
	return nullptr;
}

const Pin *s_findPin(const std::vector<Pin> &pins, u32 id)
{
	for (const Pin &p : pins) {
		if (p.id == id) {
			return &p;
		}
	}
	return nullptr;
}

// The curve between two pivots leaves an output rightwards and enters an input from the left.
void s_bezier(ImVec2 p0, ImVec2 p3, ImVec2 *p1, ImVec2 *p2)
{
	// The handles reach at least 40, so that pins almost above one another still get a visible
	// bow: a horizontal gap of 10 gives 40, a gap of 200 gives 100.
	const f32 reach = fmaxf(40.0f, fabsf(p3.x - p0.x) * 0.5f);
	*p1 = ImVec2(p0.x + reach, p0.y);
	*p2 = ImVec2(p3.x - reach, p3.y);
}

// Approximates the curve by 24 straight pieces and returns the least distance to them, in the
// units of the points passed in.
f32 s_distanceToBezier(ImVec2 q, ImVec2 p0, ImVec2 p3)
{
	ImVec2 p1, p2;
	s_bezier(p0, p3, &p1, &p2);
	f32 best = 1e30f;
	ImVec2 prev = p0;
	for (s32 i = 1; i <= 24; i++) {
		const ImVec2 cur = ImBezierCubicCalc(p0, p1, p2, p3, (f32)i / 24.0f);
		const ImVec2 closest = ImLineClosestPoint(prev, cur, q);
		const f32 dx = closest.x - q.x, dy = closest.y - q.y;
		best = fminf(best, sqrtf(dx * dx + dy * dy));
		prev = cur;
	}
	return best;
}

// What lies under the mouse, judged on the previous frame's pins, nodes and links.
void s_hitTest(QvngContext *c, ImVec2 mouse, bool inside)
{
	// At most one kind of thing wins: pins before nodes, nodes before links, matching what is
	// drawn on top.
	c->hovered_pin = c->hovered_node = c->hovered_link = 0;
	if (!inside) {
		return;
	}
	const ImVec2 m = s_toCanvas(c, mouse);
	for (const Pin &p : c->prev_pins) {
		if (m.x >= p.min.x - 2 && m.x <= p.max.x + 2 && m.y >= p.min.y - 2 && m.y <= p.max.y + 2) {
			c->hovered_pin = p.id;
			// A pin reports its node as well, which lets an Alt press on a pin act on the node.
			c->hovered_node = p.node;
			return;
		}
	}
	const Node *top = nullptr;
	for (const Node &n : c->nodes) {
		// qvngBegin has already advanced the frame number, so the nodes the user last saw carry
		// frame - 1.
		if (n.drawn_frame != c->frame - 1) {
			continue;
		}
		if (m.x >= n.pos.x && m.x <= n.pos.x + n.size.x && m.y >= n.pos.y && m.y <= n.pos.y + n.size.y &&
				(!top || n.order > top->order)) {
			top = &n;
		}
	}
	if (top) {
		c->hovered_node = top->id;
		return;
	}
	for (const Link &l : c->prev_links) {
		// The distance comes out in canvas units; times the zoom it is in pixels, like the limit.
		if (s_distanceToBezier(m, l.p0, l.p3) * c->zoom <= kLinkHitDistance) {
			c->hovered_link = l.id;
			return;
		}
	}
}

void s_zoomAbout(QvngContext *c, ImVec2 mouse, f32 zoom)
{
	zoom = ImClamp(zoom, kZoomMin, kZoomMax);
	// The canvas point under the mouse is taken before and after the change, and the pan takes up
	// the difference. Going from zoom 1 to 2 with the mouse 100 pixels from the origin and no pan,
	// the point moves from 100 to 50; a pan of -50 brings 100 back under the mouse.
	const ImVec2 before = s_toCanvas(c, mouse);
	c->zoom = zoom;
	const ImVec2 after = s_toCanvas(c, mouse);
	c->pan.x += after.x - before.x;
	c->pan.y += after.y - before.y;
}

void s_stepNavigation(QvngContext *c)
{
	if (!c->nav) {
		return;
	}
	c->nav_t += ImGui::GetIO().DeltaTime;
	// A duration of zero or less counts as finished, which also avoids the division.
	f32 t = c->nav_duration > 0.0f ? c->nav_t / c->nav_duration : 1.0f;
	if (t >= 1.0f) {
		t = 1.0f;
		c->nav = false;
	}
	// Eases in and out: a quarter of the time gives about 0.156 of the way, half the time gives
	// half.
	const f32 e = t * t * (3.0f - 2.0f * t);
	c->zoom = c->nav_from_zoom + (c->nav_to_zoom - c->nav_from_zoom) * e;
	c->pan = ImVec2(c->nav_from_pan.x + (c->nav_to_pan.x - c->nav_from_pan.x) * e,
		c->nav_from_pan.y + (c->nav_to_pan.y - c->nav_from_pan.y) * e);
}

void s_drawGrid(QvngContext *c)
{
	ImDrawList *dl = c->dl;
	const ImVec2 max(c->origin.x + c->size.x, c->origin.y + c->size.y);
	dl->AddRectFilled(c->origin, max, c->background);
	const f32 step = kGridStep * c->zoom;
	if (step < 6.0f) {
		return;
	}
	const f32 ox = fmodf(c->pan.x * c->zoom, step);
	const f32 oy = fmodf(c->pan.y * c->zoom, step);
	// fmodf keeps the sign of the pan, so a negative remainder is moved up by one step. A pan of
	// -10 at zoom 1 puts the first line at 22.
	for (f32 x = ox < 0 ? ox + step : ox; x < c->size.x; x += step) {
		dl->AddLine(ImVec2(c->origin.x + x, c->origin.y), ImVec2(c->origin.x + x, max.y), c->grid);
	}
	for (f32 y = oy < 0 ? oy + step : oy; y < c->size.y; y += step) {
		dl->AddLine(ImVec2(c->origin.x, c->origin.y + y), ImVec2(max.x, c->origin.y + y), c->grid);
	}
}

void s_handleMouse(QvngContext *c, bool hovered, bool focused)
{
	ImGuiIO &io = ImGui::GetIO();
	if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
		// With Alt held a pin does not start a link; the press falls through to the node the hit
		// test named along with it.
		if (c->hovered_pin && !io.KeyAlt) {
			c->drag_pin = c->hovered_pin;
		} else if (c->hovered_node) {
			c->selected_node = c->hovered_node;
			c->selected_link = 0;
			c->drag_node = c->hovered_node;
			if (Node *n = s_findNode(c, c->hovered_node)) {
				n->order = ++c->draw_order; // brought to the front
			}
		} else if (c->hovered_link) {
			c->selected_link = c->hovered_link;
			c->selected_node = 0;
		} else if (!c->hovered_pin) {
			c->selected_node = c->selected_link = 0;
		}
	}
	// Does not ask for hovered, so a drag goes on when the mouse leaves the canvas.
	if (c->drag_node) {
		if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
			if (Node *n = s_findNode(c, c->drag_node)) {
				// Mouse movement is in pixels and positions are in canvas units: 10 pixels at zoom
				// 2 move the node by 5.
				n->pos.x += io.MouseDelta.x / c->zoom;
				n->pos.y += io.MouseDelta.y / c->zoom;
			}
		} else {
			c->drag_node = 0;
		}
	}
	if (c->drag_pin && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
		// drag_pin is kept for now, because the create queries later in this frame still need it;
		// qvngEnd clears it.
		c->drop = true;
		// Releasing over the pin the drag came from counts as having no target.
		c->drop_target = c->hovered_pin != c->drag_pin ? c->hovered_pin : 0;
	}
	if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
		c->right_armed = true;
		c->right_travel = 0.0f;
	}
	if (c->right_armed) {
		if (ImGui::IsMouseDown(ImGuiMouseButton_Right)) {
			// The canvas pans from the first movement on; the distance travelled is summed
			// alongside, to tell a click from a drag at release.
			c->pan.x += io.MouseDelta.x / c->zoom;
			c->pan.y += io.MouseDelta.y / c->zoom;
			c->right_travel += fabsf(io.MouseDelta.x) + fabsf(io.MouseDelta.y);
		} else {
			c->right_armed = false;
			// Less than four pixels in all still counts as a click and opens a menu. The order
			// pin, node, link matters, since a hovered pin also sets hovered_node.
			if (c->right_travel < 4.0f && hovered) {
				if (c->hovered_pin) {
					c->menu = MENU_PIN;
					c->menu_id = c->hovered_pin;
				} else if (c->hovered_node) {
					c->menu = MENU_NODE;
					c->menu_id = c->hovered_node;
				} else if (c->hovered_link) {
					c->menu = MENU_LINK;
					c->menu_id = c->hovered_link;
				} else {
					c->menu = MENU_BACKGROUND;
				}
			}
		}
	}
	if (hovered && ImGui::IsMouseDown(ImGuiMouseButton_Middle)) {
		c->pan.x += io.MouseDelta.x / c->zoom;
		c->pan.y += io.MouseDelta.y / c->zoom;
	}
	if (hovered && io.MouseWheel != 0.0f) {
		// One wheel notch is a factor of 1.15, two are about 1.32.
		s_zoomAbout(c, io.MousePos, c->zoom * powf(1.15f, io.MouseWheel));
		// A running navigation would overwrite zoom and pan in the next frame, so the wheel
		// cancels it.
		c->nav = false;
	}
	// WantTextInput keeps a Delete typed into a text field from reaching the graph. The ids are
	// only queued; removing anything is up to the caller.
	if (focused && !io.WantTextInput && ImGui::IsKeyPressed(ImGuiKey_Delete, false)) {
		if (c->selected_link) {
			c->delete_links.push_back(c->selected_link);
		}
		if (c->selected_node) {
			c->delete_nodes.push_back(c->selected_node);
		}
	}
}

} // namespace

QvngContext *qvngCreateContext(void)
{
	// The caller owns the result and releases it with qvngDestroyContext.
	return new QvngContext();
}

void qvngDestroyContext(QvngContext *ctx)
{
	// Keeps s_Current from pointing at a deleted context.
	if (s_Current == ctx) {
		s_Current = nullptr;
	}
	delete ctx;
}

void qvngSetCurrent(QvngContext *ctx)
{
	s_Current = ctx;
}

QvngContext *qvngGetCurrent(void)
{
	return s_Current;
}

void qvngSetColors(ImU32 background, ImU32 grid)
{
	if (s_Current) {
		s_Current->background = background;
		s_Current->grid = grid;
	}
}

// [SECTION] canvas

void qvngBegin(const char *id, ImVec2 size)
{
	QvngContext *c = s_Current;
	// A context must be current, and each begin needs its qvngEnd before the next one.
	IM_ASSERT(c && !c->began);
	c->began = true;
	c->frame++;
	// Swapping hands the last frame's pins over without copying; the older set, now in pins, is
	// then cleared. Links are treated the same way.
	c->prev_pins.swap(c->pins);
	c->pins.clear();
	c->prev_links.swap(c->links);
	c->links.clear();
	// Menus, deletions and drops are events of a single frame: what the caller did not ask for in
	// the last frame is dropped here.
	c->menu = MENU_NONE;
	c->menu_id = 0;
	c->delete_nodes.clear();
	c->delete_links.clear();
	c->delete_kind = 0;
	c->creating = false;
	c->create_queried = false;
	c->drop = false;
	c->drop_target = 0;

	// The window flags leave wheel and drags to the canvas; otherwise they would scroll or move
	// the window.
	ImGui::BeginChild(id, size, false,
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoMove);
	c->origin = ImGui::GetCursorScreenPos();
	c->size = ImGui::GetContentRegionAvail();
	// ImGui does not accept an invisible button of size zero, so a collapsed canvas keeps one
	// pixel.
	if (c->size.x < 1.0f) {
		c->size.x = 1.0f;
	}
	if (c->size.y < 1.0f) {
		c->size.y = 1.0f;
	}
	ImGui::InvisibleButton("##qvng_canvas", c->size,
		ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
	const bool hovered = ImGui::IsItemHovered();
	if (hovered) {
		// Claims the wheel for the canvas, so that a window around it does not scroll while the
		// user zooms.
		ImGui::SetItemKeyOwner(ImGuiKey_MouseWheelY);
	}
	const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
	ImGui::SetCursorScreenPos(c->origin);

	c->dl = ImGui::GetWindowDrawList();
	// Channel 0 takes background and grid, 1 the links, 2 the nodes and the link being dragged.
	// Nodes can thus be drawn before the links and still end up above them once qvngEnd merges the
	// channels.
	c->splitter.Split(c->dl, 3);
	c->splitter.SetCurrentChannel(c->dl, 0);
	// Runs before the hit test, so that the mouse is converted with this frame's pan and zoom.
	s_stepNavigation(c);
	const ImVec2 mouse = ImGui::GetIO().MousePos;
	// During a drag the item may no longer report hovering, yet the pin under the mouse is needed
	// as a target.
	const bool inside = hovered || c->drag_pin || c->drag_node;
	s_hitTest(c, mouse, inside && mouse.x >= c->origin.x && mouse.y >= c->origin.y &&
		mouse.x < c->origin.x + c->size.x && mouse.y < c->origin.y + c->size.y);
	s_handleMouse(c, hovered, focused);
	// Comes after the mouse handling, so the grid is drawn with the pan and zoom the nodes will
	// use.
	s_drawGrid(c);
}

void qvngEnd(void)
{
	QvngContext *c = s_Current;
	IM_ASSERT(c && c->began);
	c->splitter.Merge(c->dl);
	if (c->hovered_pin && !c->drag_pin) {
		// Looked up in prev_pins because that is where the hit test found the id.
		const Pin *p = s_findPin(c->prev_pins, c->hovered_pin);
		if (p && !p->tooltip.empty()) {
			ImGui::SetTooltip("%s", p->tooltip.c_str());
		}
	}
	// The drag ends here whether or not the caller took up the new link.
	if (c->drop) {
		c->drag_pin = 0;
	}
	// Nodes that are not drawn this frame are neither selected nor dragged.
	if (c->selected_node) {
		const Node *n = s_findNode(c, c->selected_node);
		if (!n || n->drawn_frame != c->frame) {
			c->selected_node = 0;
		}
	}
	if (c->selected_link) {
		bool found = false;
		// A link that was not drawn this frame, for instance because one of its pins was missing,
		// loses its selection.
		for (const Link &l : c->links) {
			found = found || l.id == c->selected_link;
		}
		if (!found) {
			c->selected_link = 0;
		}
	}
	ImGui::EndChild();
	c->began = false;
}

// [SECTION] nodes

void qvngBeginNode(u32 id, ImU32 background, ImU32 border)
{
	QvngContext *c = s_Current;
	// Nodes do not nest: each must be closed by qvngEndNode before the next begins.
	IM_ASSERT(c && c->began && !c->in_node);
	c->in_node = true;
	c->node_id = id;
	c->node_bg = background;
	c->node_border = border;
	c->items.clear();
	c->row_widths.clear();
	c->pending_row_width = 0.0f;
	c->next_same_line = false;
	c->next_column = 0.0f;
}

static void s_pushItem(NodeItem item)
{
	QvngContext *c = s_Current;
	// The first item of a node starts a row even after a same-line request.
	item.same_line = c->next_same_line && !c->items.empty();
	item.column = c->next_column;
	if (!item.same_line) {
		// Each new row pushes exactly one width, so row_widths lines up with the row numbers
		// counted in qvngEndNode. A width set before a same-line item waits for the next row.
		c->row_widths.push_back(c->pending_row_width);
		c->pending_row_width = 0.0f;
	}
	// Both requests apply to one item only.
	c->next_same_line = false;
	c->next_column = 0.0f;
	c->items.push_back(item);
}

void qvngNodeText(const char *text, ImU32 color)
{
	s_pushItem(NodeItem{NodeItem::TEXT, text ? text : "", color, 0, false, 0.0f, 0.0f, false});
}

void qvngNodeSameLine(void)
{
	s_Current->next_same_line = true;
}

void qvngNodeColumn(f32 width)
{
	s_Current->next_column = width;
}

void qvngNodeRowWidth(f32 width)
{
	// Applies to the row the next item starts.
	s_Current->pending_row_width = width;
}

void qvngNodePin(u32 pin_id, bool output, ImU32 fill, const char *tooltip)
{
	s_pushItem(NodeItem{NodeItem::PIN, tooltip ? tooltip : "", fill, pin_id, output, kPinSize, 0.0f, false});
}

void qvngNodeDot(f32 size, ImU32 color)
{
	s_pushItem(NodeItem{NodeItem::DOT, "", color, 0, false, size, 0.0f, false});
}

void qvngEndNode(void)
{
	QvngContext *c = s_Current;
	IM_ASSERT(c && c->in_node);
	c->in_node = false;
	Node *node = s_findNode(c, c->node_id);
	if (!node) {
		// A node seen for the first time starts at the canvas origin, unless qvngSetNodePosition
		// has already created it.
		c->nodes.push_back(Node{c->node_id, ImVec2(0, 0), ImVec2(0, 0), 0, ++c->draw_order});
		// Taken after push_back, which may have moved the whole vector.
		node = &c->nodes.back();
	}
	const f32 fontSize = ImGui::GetFontSize();
	ImFont *font = ImGui::GetFont();

	// Layout in canvas units: rows of items, each item its own width or its column's.
	struct Placed {
		ImVec2 pos, size;
	};
	std::vector<Placed> placed(c->items.size());
	std::vector<f32> rowHeights;
	std::vector<s32> rowOf(c->items.size());
	f32 x = 0.0f, width = 0.0f;
	s32 row = -1;
	for (size_t i = 0; i < c->items.size(); i++) {
		const NodeItem &it = c->items[i];
		ImVec2 sz;
		if (it.type == NodeItem::TEXT) {
			// Measured at the unscaled font size. The zoom comes in only when drawing, so the
			// layout and the stored node size do not change with it.
			sz = it.text.empty() ? ImVec2(0, 0) : font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, it.text.c_str());
		} else {
			sz = ImVec2(it.size, it.size);
		}
		if (!it.same_line || row < 0) {
			row++;
			rowHeights.push_back(0.0f);
			x = 0.0f;
		} else if (x > 0.0f) {
			x += kItemSpacing;
		}
		// The column is a minimum: a text 40 wide in a column of 100 puts the next item at 106,
		// spacing included, while a wider text pushes it further.
		const f32 w = fmaxf(sz.x, it.column);
		placed[i].pos = ImVec2(x, 0.0f);
		placed[i].size = ImVec2(w, sz.y);
		rowOf[i] = row;
		x += w;
		rowHeights[row] = fmaxf(rowHeights[row], sz.y);
		width = fmaxf(width, x);
	}
	// Rows with a set width are as wide as asked, their last item at the right edge.
	const size_t rows = rowHeights.size();
	std::vector<f32> rowWidth(rows, 0.0f);
	for (size_t r = 0; r < rows && r < c->row_widths.size(); r++) {
		rowWidth[r] = c->row_widths[r];
		width = fmaxf(width, rowWidth[r]);
	}
	for (size_t r = 0; r < rows; r++) {
		if (rowWidth[r] <= 0.0f) {
			continue;
		}
		s32 last = -1;
		for (size_t i = 0; i < c->items.size(); i++) {
			if (rowOf[i] == (s32)r) {
				last = (s32)i;
			}
		}
		if (last >= 0) {
			// In a row set to 200 wide, a closing pin of 18 goes to x = 182. A row with one item
			// has that item moved to the right as well.
			placed[last].pos.x = rowWidth[r] - placed[last].size.x;
		}
	}
	std::vector<f32> rowY(rows, 0.0f);
	f32 y = 0.0f;
	for (size_t r = 0; r < rows; r++) {
		rowY[r] = y;
		// Spacing goes between rows only, not after the last.
		y += rowHeights[r] + (r + 1 < rows ? kRowSpacing : 0.0f);
	}
	node->size = ImVec2(width + 2 * kNodePad, y + 2 * kNodePad);
	// Marks the node as shown: this frame's selection check and navigation and the next frame's
	// hit test all go by it.
	node->drawn_frame = c->frame;

	c->splitter.SetCurrentChannel(c->dl, 2);
	ImDrawList *dl = c->dl;
	const f32 z = c->zoom;
	const ImVec2 nmin = s_toScreen(c, node->pos);
	const ImVec2 nmax = s_toScreen(c, ImVec2(node->pos.x + node->size.x, node->pos.y + node->size.y));
	dl->AddRectFilled(nmin, nmax, c->node_bg, 6.0f * z);
	const bool selected = c->selected_node == node->id;
	dl->AddRect(nmin, nmax, selected ? IM_COL32(255, 210, 90, 255) : c->node_border, 6.0f * z, 0,
		(selected ? 3.0f : 1.5f) * z);
	for (size_t i = 0; i < c->items.size(); i++) {
		const NodeItem &it = c->items[i];
		const f32 rh = rowHeights[rowOf[i]];
		// Items are centred within the height of their row: a text 13 high beside a pin of 18 sits
		// 2.5 lower than the row's top.
		const ImVec2 local(node->pos.x + kNodePad + placed[i].pos.x,
			node->pos.y + kNodePad + rowY[rowOf[i]] + (rh - placed[i].size.y) * 0.5f);
		const ImVec2 s = s_toScreen(c, local);
		if (it.type == NodeItem::TEXT) {
			if (!it.text.empty()) {
				dl->AddText(font, fontSize * z, s, it.color, it.text.c_str());
			}
		} else if (it.type == NodeItem::DOT) {
			dl->AddRectFilled(s, ImVec2(s.x + it.size * z, s.y + it.size * z), it.color, it.size * 0.5f * z);
		} else {
			const ImVec2 centre(s.x + it.size * 0.5f * z, s.y + it.size * 0.5f * z);
			dl->AddCircleFilled(centre, 6.0f * z, it.color);
			dl->AddCircle(centre, 8.0f * z, IM_COL32(15, 18, 20, 255), 0, 2.0f * z);
			Pin p;
			p.id = it.pin;
			p.node = node->id;
			p.output = it.output;
			// Stored in canvas units and not in pixels, so the box still fits when pan or zoom
			// changes before the next hit test.
			p.min = local;
			p.max = ImVec2(local.x + it.size, local.y + it.size);
			// Links attach at the pin's outer edge: the right side of an output, the left side of
			// an input.
			p.pivot = ImVec2(it.output ? p.max.x : p.min.x, local.y + it.size * 0.5f);
			p.tooltip = it.text;
			c->pins.push_back(p);
		}
	}
	c->splitter.SetCurrentChannel(c->dl, 0);
}

// [SECTION] links

static void s_drawCurve(QvngContext *c, ImVec2 a, ImVec2 b, ImU32 color, f32 thickness)
{
	ImVec2 p1, p2;
	s_bezier(a, b, &p1, &p2);
	c->dl->AddBezierCubic(a, p1, p2, b, color, thickness * c->zoom);
}

void qvngLink(u32 id, u32 start_pin, u32 end_pin, ImU32 color, f32 thickness)
{
	QvngContext *c = s_Current;
	// Searches this frame's pins, so both nodes must have been finished before their link is
	// submitted. If a pin is missing, nothing is drawn or recorded.
	const Pin *a = s_findPin(c->pins, start_pin);
	const Pin *b = s_findPin(c->pins, end_pin);
	if (!a || !b) {
		return;
	}
	c->links.push_back(Link{id, start_pin, end_pin, a->pivot, b->pivot});
	c->splitter.SetCurrentChannel(c->dl, 1);
	const bool selected = c->selected_link == id;
	s_drawCurve(c, s_toScreen(c, a->pivot), s_toScreen(c, b->pivot),
		selected ? IM_COL32(255, 210, 90, 255) : color, selected ? thickness + 2.0f : thickness);
	c->splitter.SetCurrentChannel(c->dl, 0);
}

// [SECTION] queries

bool qvngBeginCreate(ImU32 color, f32 thickness)
{
	QvngContext *c = s_Current;
	// True in each frame of a link drag, including the one in which it is released.
	c->creating = c->drag_pin != 0;
	c->create_color = color;
	c->create_thickness = thickness;
	return c->creating;
}

bool qvngQueryNewLink(u32 *start_pin, u32 *end_pin)
{
	QvngContext *c = s_Current;
	if (!c->creating) {
		return false;
	}
	// Answers while the drag merely hovers over a pin too, so the caller can judge the pair and
	// colour the preview before the release. start_pin is always the pin the drag began at, be it
	// an output or an input.
	const u32 target = c->drop ? c->drop_target : (c->hovered_pin != c->drag_pin ? c->hovered_pin : 0);
	if (!target) {
		return false;
	}
	*start_pin = c->drag_pin;
	*end_pin = target;
	c->create_queried = true;
	return true;
}

bool qvngQueryNewNode(u32 *pin)
{
	QvngContext *c = s_Current;
	// True only in the frame of a release that found no target pin.
	if (!c->creating || !c->drop || c->drop_target) {
		return false;
	}
	*pin = c->drag_pin;
	c->create_queried = true;
	return true;
}

bool qvngAcceptNewItem(ImU32 color, f32 thickness)
{
	QvngContext *c = s_Current;
	c->create_color = color;
	c->create_thickness = thickness;
	// The colours are taken over on each call, but the answer is true only at the release and
	// after a query has returned an item. The caller makes its link or node on true.
	return c->creating && c->create_queried && c->drop;
}

void qvngRejectNewItem(ImU32 color, f32 thickness)
{
	QvngContext *c = s_Current;
	c->create_color = color;
	c->create_thickness = thickness;
}

void qvngEndCreate(void)
{
	QvngContext *c = s_Current;
	// No preview in the release frame, as the drag is over by then.
	if (!c->creating || c->drop) {
		return;
	}
	const Pin *a = s_findPin(c->pins, c->drag_pin);
	if (!a) {
		return;
	}
	ImVec2 from = s_toScreen(c, a->pivot);
	ImVec2 to = ImGui::GetIO().MousePos;
	// Over another pin the curve snaps to that pin's pivot and leaves the mouse position.
	if (const Pin *b = s_findPin(c->pins, c->hovered_pin); b && b != a) {
		to = s_toScreen(c, b->pivot);
	}
	// The curve leaves its first point to the right, as from an output. When the drag began at an
	// input, the ends are swapped so that it bends like a finished link.
	if (!a->output) {
		ImSwap(from, to);
	}
	c->splitter.SetCurrentChannel(c->dl, 2);
	s_drawCurve(c, from, to, c->create_color, c->create_thickness);
	c->splitter.SetCurrentChannel(c->dl, 0);
}

bool qvngBeginDelete(void)
{
	QvngContext *c = s_Current;
	return !c->delete_nodes.empty() || !c->delete_links.empty();
}

bool qvngQueryDeletedLink(u32 *id)
{
	QvngContext *c = s_Current;
	if (c->delete_links.empty()) {
		return false;
	}
	*id = c->delete_current = c->delete_links.front();
	// Each query hands out one id and removes it, so the caller can loop until the answer is
	// false.
	c->delete_links.erase(c->delete_links.begin());
	c->delete_kind = 1;
	return true;
}

bool qvngQueryDeletedNode(u32 *id)
{
	QvngContext *c = s_Current;
	if (c->delete_nodes.empty()) {
		return false;
	}
	*id = c->delete_current = c->delete_nodes.front();
	c->delete_nodes.erase(c->delete_nodes.begin());
	c->delete_kind = 2;
	return true;
}

bool qvngAcceptDeletedItem(void)
{
	QvngContext *c = s_Current;
	// Drops the selection when it names the accepted item. The caller has to delete the item from
	// its own data.
	if (c->delete_kind == 1 && c->selected_link == c->delete_current) {
		c->selected_link = 0;
	} else if (c->delete_kind == 2 && c->selected_node == c->delete_current) {
		c->selected_node = 0;
	}
	const bool ok = c->delete_kind != 0;
	// One accept for each query: a second call without a new query returns false.
	c->delete_kind = 0;
	return ok;
}

void qvngEndDelete(void)
{
	// Ids the caller did not query are dropped and not offered again.
	s_Current->delete_nodes.clear();
	s_Current->delete_links.clear();
	s_Current->delete_kind = 0;
}

static bool s_menu(MenuKind kind, u32 *id)
{
	QvngContext *c = s_Current;
	if (c->menu != kind) {
		return false;
	}
	// The background menu has no id and passes null.
	if (id) {
		*id = c->menu_id;
	}
	return true;
}

bool qvngShowNodeContextMenu(u32 *id)
{
	return s_menu(MENU_NODE, id);
}

bool qvngShowLinkContextMenu(u32 *id)
{
	return s_menu(MENU_LINK, id);
}

bool qvngShowPinContextMenu(u32 *id)
{
	return s_menu(MENU_PIN, id);
}

bool qvngShowBackgroundContextMenu(void)
{
	return s_menu(MENU_BACKGROUND, nullptr);
}

bool qvngGetSelectedNode(u32 *id)
{
	if (!s_Current || !s_Current->selected_node) {
		return false;
	}
	*id = s_Current->selected_node;
	return true;
}

bool qvngGetSelectedLink(u32 *id)
{
	if (!s_Current || !s_Current->selected_link) {
		return false;
	}
	*id = s_Current->selected_link;
	return true;
}

void qvngClearSelection(void)
{
	if (s_Current) {
		s_Current->selected_node = s_Current->selected_link = 0;
	}
}

u32 qvngGetHoveredPin(void)
{
	return s_Current ? s_Current->hovered_pin : 0;
}

void qvngSetNodePosition(u32 id, ImVec2 pos)
{
	QvngContext *c = s_Current;
	if (!c) {
		return;
	}
	Node *n = s_findNode(c, id);
	if (!n) {
		// An unknown id is created here, so positions can be set before a node is first drawn. Its
		// size stays zero until then.
		c->nodes.push_back(Node{id, pos, ImVec2(0, 0), 0, ++c->draw_order});
		return;
	}
	n->pos = pos;
}

bool qvngGetNodePosition(u32 id, ImVec2 *pos)
{
	if (!s_Current) {
		return false;
	}
	const Node *n = s_findNode(s_Current, id);
	if (!n) {
		return false;
	}
	*pos = n->pos;
	return true;
}

// Frames the nodes drawn in the current frame, so it has an effect only once they have been drawn.
// A duration of zero or less jumps at once.
void qvngNavigateToContent(f32 duration)
{
	QvngContext *c = s_Current;
	if (!c) {
		return;
	}
	bool any = false;
	ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
	for (const Node &n : c->nodes) {
		if (n.drawn_frame != c->frame) {
			continue;
		}
		any = true;
		lo = ImMin(lo, n.pos);
		hi = ImMax(hi, ImVec2(n.pos.x + n.size.x, n.pos.y + n.size.y));
	}
	if (!any) {
		return;
	}
	const f32 margin = 24.0f;
	// The margin on both sides also keeps the divisors below positive.
	const f32 bw = hi.x - lo.x + 2 * margin, bh = hi.y - lo.y + 2 * margin;
	// The tighter axis decides. Small graphs are not enlarged past 1, and very large ones stop at
	// the least zoom and may not fit whole.
	const f32 zoom = ImClamp(fminf(c->size.x / bw, c->size.y / bh), kZoomMin, 1.0f);
	const ImVec2 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
	c->nav_from_pan = c->pan;
	c->nav_from_zoom = c->zoom;
	c->nav_to_zoom = zoom;
	// Solves (centre + pan) * zoom = size / 2 for the pan. With a width of 800, a zoom of 0.5 and
	// a centre at 300 the pan is 500, and (300 + 500) * 0.5 is 400, the middle.
	c->nav_to_pan = ImVec2(c->size.x / (2 * zoom) - centre.x, c->size.y / (2 * zoom) - centre.y);
	c->nav_t = 0.0f;
	c->nav_duration = duration;
	c->nav = true;
	if (duration <= 0.0f) {
		s_stepNavigation(c);
	}
}

bool qvngPinScreenPos(u32 pin_id, ImVec2 *pos)
{
	if (!s_Current) {
		return false;
	}
	// Finds pins drawn since the last qvngBegin only. The result is the middle of the pin's box,
	// not the pivot at its edge.
	const Pin *p = s_findPin(s_Current->pins, pin_id);
	if (!p) {
		return false;
	}
	*pos = s_toScreen(s_Current, ImVec2((p->min.x + p->max.x) * 0.5f, (p->min.y + p->max.y) * 0.5f));
	return true;
}

bool qvngNodeScreenRect(u32 id, ImVec2 *min, ImVec2 *max)
{
	if (!s_Current) {
		return false;
	}
	const Node *n = s_findNode(s_Current, id);
	// A node remembered from an earlier frame has no place on the screen now, so it is refused.
	if (!n || n->drawn_frame != s_Current->frame) {
		return false;
	}
	*min = s_toScreen(s_Current, n->pos);
	*max = s_toScreen(s_Current, ImVec2(n->pos.x + n->size.x, n->pos.y + n->size.y));
	return true;
}

f32 qvngGetZoom(void)
{
	// Without a current context the neutral view is reported: zoom 1 here, a pan of zero below.
	return s_Current ? s_Current->zoom : 1.0f;
}

ImVec2 qvngGetPan(void)
{
	return s_Current ? s_Current->pan : ImVec2(0, 0);
}
