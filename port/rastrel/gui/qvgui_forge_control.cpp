/*
 * The editor's "Control" tab: the map's global channels, the logic nodes
 * and the wires between them as tables, then the list of zone objects.
 *
 * Nodes are made by kind and operation; the operation list follows the
 * chosen kind, and the remembered operation is always one of that kind's
 * (the first when the kind changes under it). Only event nodes can be fired
 * by hand: a condition or action has no event of its own to raise. Map
 * texts are drawn unformatted; widget ids come from slots and uids.
 *
 * Index:
 *   [SECTION] names
 *   [SECTION] logic
 *   [SECTION] zones
 */
#include <stdio.h>
#include <string.h>

#include "forgecore.h"
#include "qvgui_forge.h"
#include "qvgui_imgui.h"
#include "qvgui_widgets.h"

// [SECTION] names

const char *flogic_kind_name(s32 kind)
{
	// Indexed by the kind's value, so the order has to follow the enum: event 0, condition 1,
	// action 2. Any other value reads "?".
	static const char *const names[] = {"Event", "Condition", "Action"};
	return kind >= 0 && kind < 3 ? names[kind] : "?";
}

u32 flogic_kind_color(s32 kind)
{
	switch (kind) {
	case FORGE_LOGIC_EVENT:
		return IM_COL32(240, 240, 240, 220);
	case FORGE_LOGIC_CONDITION:
		return IM_COL32(240, 220, 100, 220);
	case FORGE_LOGIC_ACTION:
		return IM_COL32(120, 220, 140, 220);
	default:
		return IM_COL32(180, 180, 180, 220);
	}
}

const char *flogic_op_name(s32 op)
{
	// The position in this list is the operation's value, so a new operation needs its name at the
	// same place as in the enum. The array is sized by FORGE_OP_COUNT: one name too many fails to
	// compile, but one too few leaves a null pointer at the end, which the range test below does
	// not catch.
	static const char *const names[FORGE_OP_COUNT] = {"On Player Enter", "On Player Exit", "On Object Destroyed",
		"On Switch Activated", "On Kill", "On Kill Count", "On Item Pickup", "On Timer", "On Round Start",
		"On Round End", "On Channel", "On Interact", "Has Item", "Kill Count >= N", "All Enemies Dead",
		"Switch State", "Channel State", "Team Score >= N", "Player Count", "Timer Elapsed", "Random", "Open Door",
		"Close Door", "Activate Elevator", "Spawn Object", "Spawn AI", "Destroy Object", "Play Sound", "Show Message",
		"Set Channel", "Teleport Player", "Change Zone", "Set Timer", "Award Score", "End Mission", "Lock Door",
		"Unlock Door", "Enable Object", "Disable Object", "Camera Event", "Spawn Wave", "Trigger Boss Phase",
		"Objective Complete", "Objective Fail"};
	return op >= 0 && op < FORGE_OP_COUNT ? names[op] : "?";
}

const char *fzone_name(s32 type)
{
	static const char *const names[FORGE_ZONE_COUNT] = {"Trigger", "Radiation", "Gravity", "Teleporter", "Kill",
		"Water", "Sound", "No-Weapon", "Fog", "Soft Bound", "Team Spawn", "Hill (KotH)", "Territory"};
	return type >= 0 && type < FORGE_ZONE_COUNT ? names[type] : "?";
}

void flogic_kind_ops(s32 kind, s32 *first, s32 *last)
{
	// Events, conditions and actions are contiguous runs of the operations.
	static const s32 runs[3][2] = {{FORGE_OP_ON_PLAYER_ENTER, FORGE_OP_ON_INTERACT},
		{FORGE_OP_HAS_ITEM, FORGE_OP_RANDOM}, {FORGE_OP_OPEN_DOOR, FORGE_OP_OBJECTIVE_FAIL}};
	// An unknown kind gets the event run, so both outputs are written in every case. The last
	// operation is inclusive: a caller counting the run must add one.
	const s32 k = kind >= 0 && kind < 3 ? kind : 0;
	*first = runs[k][0];
	*last = runs[k][1];
}

// [SECTION] logic

namespace {

// The form's state lives outside the draw functions because ImGui keeps no copy of it: the widgets
// read and write these variables anew each frame.
char new_channel[64];
int add_kind = FORGE_LOGIC_EVENT;
int add_op = FORGE_OP_ON_ROUND_START;
int wire_src = 0;
int wire_dst = 0;

void s_nodeRow(forge_logic_node *nd);
void s_wireRow(s32 i);

const char *s_opItem(void *data, int idx)
{
	// The combo counts from 0 within the chosen kind, and data points to that kind's first
	// operation. With first at 12 ("Has Item"), item 2 is names[14], "All Enemies Dead".
	return flogic_op_name(*(const s32 *)data + idx);
}

// The action column keeps its width; the other cells share the rest.
f32 s_actionWidth(const char *labels)
{
	// The labels of a cell's buttons are passed run together, as "FireX" for "Fire" and "X". Four
	// paddings cover the left and right sides of two buttons, and the spacings cover the gap
	// between them with some to spare. With a padding of 4 and a spacing of 8 this adds 32 pixels
	// to the text.
	const ImGuiStyle &st = ImGui::GetStyle();
	return ImGui::CalcTextSize(labels).x + st.FramePadding.x * 4.0f + st.ItemSpacing.x * 2.0f;
}

void s_channels(void)
{
	// Anchor numbers do not follow the drawing order: channels are 3, nodes 0 and wires 1.
	forgeScrollAnchorMaybe(FORGE_TAB_CONTROL, 3);
	ImGui::SeparatorText("Channels (global booleans)");
	ImGui::InputText("Name", new_channel, sizeof(new_channel));
	ImGui::SameLine();
	// The button comes first in the test because the call also draws it; with the operands swapped
	// it would vanish while the name is empty.
	if (ImGui::Button("Add") && new_channel[0]) {
		forgeChannelCreate(new_channel);
		new_channel[0] = '\0';
	}
	if (ImGui::BeginTable("channels", 3, ImGuiTableFlags_Borders)) {
		ImGui::TableSetupColumn("Name");
		ImGui::TableSetupColumn("State");
		ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, s_actionWidth("X"));
		ImGui::TableHeadersRow();
		for (s32 i = 0; i < FORGE_MAX_CHANNELS; i++) {
			forge_channel *ch = forgeChannelGet(i);
			if (!ch || !ch->in_use) {
				continue;
			}
			// The slot number keeps the repeated "##state" and "X" ids apart between rows.
			ImGui::PushID(i);
			ImGui::TableNextRow();
			ImGui::TableNextColumn();
			ImGui::TextUnformatted(ch->name);
			ImGui::TableNextColumn();
			bool on = ch->state != 0;
			if (ImGui::Checkbox("##state", &on)) {
				forgeChannelSet(ch->name, on ? 1 : 0);
			}
			ImGui::TableNextColumn();
			if (ImGui::SmallButton("X")) {
				// Clearing the flag frees the slot in place. No other channel moves, so the loop
				// can go on with its index.
				ch->in_use = 0;
			}
			ImGui::PopID();
		}
		ImGui::EndTable();
	}
}

void s_nodeCreation(void)
{
	forgeScrollAnchorMaybe(FORGE_TAB_CONTROL, 0);
	ImGui::SeparatorText("Nodes");
	ImGui::RadioButton("Event", &add_kind, FORGE_LOGIC_EVENT);
	ImGui::SameLine();
	ImGui::RadioButton("Condition", &add_kind, FORGE_LOGIC_CONDITION);
	ImGui::SameLine();
	ImGui::RadioButton("Action", &add_kind, FORGE_LOGIC_ACTION);
	s32 first = 0, last = 0;
	flogic_kind_ops(add_kind, &first, &last);
	// Read after the radio buttons, so a kind changed in this frame already counts. Going from "On
	// Round Start" (8) to conditions (12 to 20) puts 8 outside the run: shown becomes 0 and add_op
	// 12, "Has Item". An action of 23 with first at 21 gives shown 2, "Activate Elevator".
	int shown = add_op >= first && add_op <= last ? add_op - first : 0;
	ImGui::Combo("Op", &shown, s_opItem, &first, last - first + 1);
	// Stored every frame, even when the combo was not touched, so that "Add Node" below never
	// pairs a kind with another kind's operation.
	add_op = first + shown;
	if (ImGui::Button("Add Node")) {
		forgeLogicNodeAllocate((forge_logic_kind)add_kind, (forge_logic_op)add_op);
	}
	ImGui::SameLine();
	if (ImGui::Button("Detect Cycles")) {
		s32 warn = 0;
		forgeLogicDetectCycles(&warn);
		if (warn == 0) {
			ImGui::OpenPopup("##GridNoCycles");
		}
	}
	// Stands outside the button's branch because a popup must be submitted in each frame it stays
	// open, not just in the frame of the click. EndPopup belongs only to a BeginPopup that
	// returned true.
	if (ImGui::BeginPopup("##GridNoCycles")) {
		ImGui::TextUnformatted("No cycles detected.");
		ImGui::EndPopup();
	}
}

void s_nodeTable(void)
{
	// When BeginTable returns false, EndTable must not be called, hence the early return.
	if (!ImGui::BeginTable("nodes", 7, ImGuiTableFlags_Borders | ImGuiTableFlags_Resizable)) {
		return;
	}
	ImGui::TableSetupColumn("UID");
	ImGui::TableSetupColumn("Kind");
	ImGui::TableSetupColumn("Op");
	ImGui::TableSetupColumn("Label");
	ImGui::TableSetupColumn("Param A");
	ImGui::TableSetupColumn("Target A");
	ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, s_actionWidth("FireX"));
	ImGui::TableHeadersRow();
	// Only the rows in view are laid out: a full graph has hundreds.
	static s32 rows[FORGE_MAX_LOGIC_NODES];
	// The clipper needs rows without gaps, so the used slots are packed first: slots 0, 3 and 7
	// give three rows, and row 1 is slot 3. The list is refilled on each draw.
	s32 nrows = 0;
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES; i++) {
		const forge_logic_node *nd = forgeLogicNodeGet(i);
		if (nd && nd->in_use) {
			rows[nrows++] = i;
		}
	}
	ImGuiListClipper clip;
	clip.Begin(nrows);
	while (clip.Step()) {
		for (s32 r = clip.DisplayStart; r < clip.DisplayEnd; r++) {
			s_nodeRow(forgeLogicNodeGet(rows[r]));
		}
	}
	ImGui::EndTable();
}

void s_nodeRow(forge_logic_node *nd)
{
	// The uid, not the row number, seeds the ids, so a text field being edited stays with its node
	// when rows above it go away.
	ImGui::PushID((int)nd->uid);
	ImGui::TableNextRow();
	ImGui::TableNextColumn();
	ImGui::Text("%u", nd->uid);
	ImGui::TableNextColumn();
	ImGui::PushStyleColor(ImGuiCol_Text, flogic_kind_color(nd->kind));
	ImGui::TextUnformatted(flogic_kind_name(nd->kind));
	ImGui::PopStyleColor();
	ImGui::TableNextColumn();
	ImGui::TextUnformatted(flogic_op_name(nd->op));
	ImGui::TableNextColumn();
	ImGui::SetNextItemWidth(-1.0f);
	// The fields edit the node's own buffers directly; there is no separate apply step.
	ImGui::InputText("##label", nd->label, sizeof(nd->label));
	ImGui::TableNextColumn();
	ImGui::SetNextItemWidth(-1.0f);
	ImGui::InputText("##pa", nd->param_text_a, sizeof(nd->param_text_a));
	ImGui::TableNextColumn();
	ImGui::SetNextItemWidth(-1.0f);
	ImGui::InputScalar("##ta", ImGuiDataType_U32, &nd->target_uid_a);
	ImGui::TableNextColumn();
	const u32 uid = nd->uid;
	if (nd->kind == FORGE_LOGIC_EVENT) {
		if (ImGui::SmallButton("Fire")) {
			// The event is raised by operation and target. The node's own uid is not passed, so
			// the call does not say which row was clicked.
			forgeLogicFireEvent((forge_logic_op)nd->op, nd->target_uid_a);
		}
		ImGui::SameLine();
	}
	// Nothing after the removal reads nd, which may no longer describe this node.
	if (ImGui::SmallButton("X")) {
		forgeLogicNodeRemove(uid);
	}
	ImGui::PopID();
}

void s_wires(void)
{
	forgeScrollAnchorMaybe(FORGE_TAB_CONTROL, 1);
	ImGui::SeparatorText("Wires");
	ImGui::InputInt("Source UID", &wire_src, 1, 100);
	ImGui::InputInt("Dest UID", &wire_dst, 1, 100);
	if (ImGui::Button("Create Wire")) {
		// A negative uid names no node: the model rejects it as it does any unknown one.
		if (forgeLogicWireCreate((u32)wire_src, (u32)wire_dst, 0, 0) < 0) {
			ImGui::OpenPopup("##GridWireRejected");
		}
	}
	if (ImGui::BeginPopup("##GridWireRejected")) {
		ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.6f, 1.0f), "Wire rejected (invalid UIDs or pool full).");
		ImGui::EndPopup();
	}
	if (!ImGui::BeginTable("wires", 4, ImGuiTableFlags_Borders)) {
		return;
	}
	ImGui::TableSetupColumn("#");
	ImGui::TableSetupColumn("Src");
	ImGui::TableSetupColumn("Dst");
	ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, s_actionWidth("X"));
	ImGui::TableHeadersRow();
	static s32 rows[FORGE_MAX_LOGIC_WIRES];
	s32 nrows = 0;
	for (s32 i = 0; i < FORGE_MAX_LOGIC_WIRES; i++) {
		const forge_logic_wire *w = forgeLogicWireGet(i);
		if (w && w->in_use) {
			rows[nrows++] = i;
		}
	}
	ImGuiListClipper clip;
	clip.Begin(nrows);
	while (clip.Step()) {
		for (s32 r = clip.DisplayStart; r < clip.DisplayEnd; r++) {
			// Wires are handled by slot: the number is shown in the "#" column, seeds the row's
			// ids and is what forgeLogicWireRemove takes.
			s_wireRow(rows[r]);
		}
	}
	ImGui::EndTable();
}

void s_wireRow(s32 i)
{
	const forge_logic_wire *w = forgeLogicWireGet(i);
	ImGui::PushID(i);
	ImGui::TableNextRow();
	ImGui::TableNextColumn();
	ImGui::Text("%d", (int)i);
	ImGui::TableNextColumn();
	ImGui::Text("%u", w->src_node_uid);
	ImGui::TableNextColumn();
	ImGui::Text("%u", w->dst_node_uid);
	ImGui::TableNextColumn();
	if (ImGui::SmallButton("X")) {
		forgeLogicWireRemove(i);
	}
	ImGui::PopID();
}

} // namespace

// Has to run inside an open ImGui window. The creation form comes before the tables, which read
// the slots afresh, so a node added by the button can appear in the same frame.
void forgeDrawLogicTab(void)
{
	s_channels();
	s_nodeCreation();
	s_nodeTable();
	s_wires();
}

void forgeControlSetAddOp(s32 kind, s32 op)
{
	// The pair is stored unchecked, and the getters return it as given until the tab is next
	// drawn. Drawing then replaces an operation outside the kind's run with the first of that run.
	add_kind = kind;
	add_op = op;
}

s32 forgeControlAddKind(void)
{
	return add_kind;
}

s32 forgeControlAddOp(void)
{
	return add_op;
}

void forgeControlResetForTest(void)
{
	// These values repeat the initialisers of the form's variables and must change with them.
	// Channels, nodes and wires are left alone.
	new_channel[0] = '\0';
	add_kind = FORGE_LOGIC_EVENT;
	add_op = FORGE_OP_ON_ROUND_START;
	wire_src = 0;
	wire_dst = 0;
}

// [SECTION] zones

void forgeDrawZonesTab(void)
{
	static const struct {
		const char *label;
		const char *id;
	} kNew[] = {{"New Trigger Zone", "base:zone_trigger"}, {"New Kill Zone", "base:zone_kill"},
		{"New Teleporter", "base:zone_teleporter"}};
	for (size_t i = 0; i < sizeof(kNew) / sizeof(kNew[0]); i++) {
		if (i) {
			ImGui::SameLine();
		}
		if (ImGui::Button(kNew[i].label)) {
			// When no object comes back, the current selection stays as it was.
			if (forge_object *o = forgeObjectAllocate(FORGE_CAT_ZONE, kNew[i].id)) {
				forgeSelectionSelectOnly(o->uid);
			}
		}
	}
	forge_editor_state *ed = forgeGetEditor();
	bool viz = ed->zone_viz_enabled != 0;
	if (ImGui::Checkbox("Show Zone Wireframes (V)", &viz)) {
		ed->zone_viz_enabled = viz ? 1 : 0;
	}
	ImGui::Separator();
	if (!ImGui::BeginTable("zones", 6, ImGuiTableFlags_Borders | ImGuiTableFlags_Resizable)) {
		return;
	}
	ImGui::TableSetupColumn("UID");
	ImGui::TableSetupColumn("Label");
	ImGui::TableSetupColumn("Type");
	ImGui::TableSetupColumn("Shape");
	ImGui::TableSetupColumn("Pos");
	ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, s_actionWidth("SelectX"));
	ImGui::TableHeadersRow();
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		const forge_object *o = forgeObjectGet(i);
		if (!o || !o->in_use || o->category != FORGE_CAT_ZONE) {
			continue;
		}
		// Copied up front so that the buttons at the end of the row work from the uid, and o is
		// not read after a removal.
		const u32 uid = o->uid;
		ImGui::PushID((int)uid);
		ImGui::TableNextRow();
		ImGui::TableNextColumn();
		ImGui::Text("%u", uid);
		ImGui::TableNextColumn();
		if (o->label[0]) {
			// The length is bounded by the array, so a label that fills it without a terminator is
			// still drawn within its bounds.
			ImGui::TextUnformatted(o->label, o->label + strnlen(o->label, sizeof(o->label)));
		} else {
			ImGui::TextUnformatted("(unnamed)");
		}
		ImGui::TableNextColumn();
		ImGui::TextUnformatted(fzone_name(o->props.zone.type));
		ImGui::TableNextColumn();
		// Any shape other than the box reads "Sphere".
		ImGui::TextUnformatted(o->props.zone.shape == FORGE_ZONE_SHAPE_BOX ? "Box" : "Sphere");
		ImGui::TableNextColumn();
		ImGui::Text("%.0f %.0f %.0f", o->pos[0], o->pos[1], o->pos[2]);
		ImGui::TableNextColumn();
		if (ImGui::SmallButton("Select")) {
			forgeSelectionSelectOnly(uid);
		}
		ImGui::SameLine();
		if (ImGui::SmallButton("X")) {
			forgeObjectRemove(uid);
		}
		ImGui::PopID();
	}
	ImGui::EndTable();
}
