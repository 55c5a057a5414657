/*
 * The NAT diagnostics window: one full-screen page of everything the
 * connection layers know -- the local identity, the STUN and UPnP
 * discoveries, the LAN announcer, every peer pair of the tier ladder and the
 * group session -- opened from the social panel's Settings tab and drawn by
 * the social shell every frame after the panel. While open it is one of the
 * shell's blocking windows, so the menu's cancel action is its own.
 *
 * Also the connections section's view of the group session's member slots.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] sections
 *   [SECTION] window
 *   [SECTION] group slots
 */
#include "qvgui_friends_internal.h"

#include <stdio.h>
#include <string.h>

#include "groupsession.h"
#include "net.h"
#include "p2p.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "social.h"
#include "stun.h"
#include "system.h"

// [SECTION] state

extern "C" {
/* The discoveries live in the network library; GUI programs without it show
 * them idle (stunGetStatus and netUpnpGetStatus have fallbacks of their own). */
const char *stunGetExternalIP(void) __attribute__((weak));
// A weak function that nothing defines has a null address, so s_localSection tests each of these
// three names before calling it; a direct call would jump to address zero.
u16 stunGetExternalPort(void) __attribute__((weak));
s32 stunGetNatType(void) __attribute__((weak));
}

static bool s_Open;
// Set by each open and used up by the next drawn frame, so focus is requested once per open and
// not on every frame.
static bool s_FocusPending;

extern "C" {

// Opening again while already open logs nothing but still asks for focus, which brings the window
// back to the front.
void qvguiNatDiagnosticsOpen(void)
{
	if (!s_Open) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: NAT diagnostics OPEN");
	}
	s_Open = true;
	s_FocusPending = true;
}

// Closing a closed window changes nothing and logs nothing. The pending focus request is dropped
// too, so it cannot outlive the open that made it.
void qvguiNatDiagnosticsClose(void)
{
	if (s_Open) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: NAT diagnostics CLOSE");
	}
	s_Open = false;
	s_FocusPending = false;
}

s32 qvguiNatDiagnosticsIsOpen(void)
{
	return s_Open ? 1 : 0;
}

} // extern "C"

// [SECTION] sections

static void s_section(const char *title, bool first)
{
	if (!first) {
		ImGui::Spacing();
		ImGui::Separator();
	}
	friendsText(qvguiImU32TintInfo(255), title);
}

// Prints the highest byte first, so 0x01020304 comes out as 1, 2, 3, 4 with dots between. The
// longest result is 15 characters plus the terminator, which fits the 20-byte buffers the callers
// pass.
static void s_ipText(u32 ip, char *out, size_t size)
{
	snprintf(out, size, "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}

// Names the raw numbers from netUpnpGetStatus. s_localSection tests the same value 2 before it
// shows the external address, so both places must change together.
static const char *s_upnpStatusText(s32 st)
{
	switch (st) {
	case 0: return "idle";
	case 1: return "working";
	case 2: return "success";
	case 3: return "failed";
	default: return "?";
	}
}

static void s_localSection(void)
{
	// One buffer serves all rows, as each is drawn before the next is formatted. TextUnformatted
	// takes the text literally, so a percent sign in an agent name is not read as a format.
	char line[256];
	s_section("Local", true);
	ImGui::Indent(10.0f);
	const char *code = socialMyConnectCode();
	const char *agent = socialMyAgentName();
	snprintf(line, sizeof(line), "Handle:        0x%08x", socialMyHandle());
	ImGui::TextUnformatted(line);
	// Passing null to %s is undefined, so a missing code or name is printed as an empty string.
	snprintf(line, sizeof(line), "Connect code:  %s", code ? code : "");
	ImGui::TextUnformatted(line);
	snprintf(line, sizeof(line), "Agent:         %s", agent ? agent : "");
	ImGui::TextUnformatted(line);

	ImGui::TextUnformatted("STUN reflexive (T2):");
	ImGui::Indent(10.0f);
	const s32 stun = stunGetStatus();
	// Any status other than these three reads as idle.
	const char *stunText = stun == STUN_STATUS_DONE ? "success" : stun == STUN_STATUS_RUNNING ? "working"
		: stun == STUN_STATUS_FAILED ? "failed" : "idle";
	snprintf(line, sizeof(line), "Status:    %s", stunText);
	ImGui::TextUnformatted(line);
	if (stun == STUN_STATUS_DONE) {
		// Without the network library the address stays null and the port 0; a null or empty
		// address is shown as a question mark.
		const char *ext = stunGetExternalIP ? stunGetExternalIP() : nullptr;
		const u32 extPort = stunGetExternalPort ? stunGetExternalPort() : 0;
		snprintf(line, sizeof(line), "Endpoint:  %s:%u", ext && ext[0] ? ext : "?", extPort);
		ImGui::TextUnformatted(line);
		const s32 nat = stunGetNatType ? stunGetNatType() : STUN_NAT_UNKNOWN;
		snprintf(line, sizeof(line), "NAT type:  %s", nat == STUN_NAT_CONE ? "cone (hole punch viable)"
			: nat == STUN_NAT_SYMMETRIC ? "symmetric (hole punch will fail)" : "unknown");
		ImGui::TextUnformatted(line);
	}
	u32 cip = 0;
	u16 cport = 0;
	// The status test comes first, so the cache is not even asked while a discovery is running.
	// After a finished discovery both the Endpoint and the Cached row can appear.
	if (stun != STUN_STATUS_RUNNING && p2pStunCachedReflexive(&cip, &cport)) {
		char ip[20];
		s_ipText(cip, ip, sizeof(ip));
		snprintf(line, sizeof(line), "Cached:    %s:%u", ip, (u32)cport);
		ImGui::TextUnformatted(line);
	}
	ImGui::Unindent(10.0f);

	ImGui::TextUnformatted("UPnP / NAT-PMP (T3):");
	ImGui::Indent(10.0f);
	const s32 upnp = netUpnpGetStatus();
	snprintf(line, sizeof(line), "Status:    %s", s_upnpStatusText(upnp));
	ImGui::TextUnformatted(line);
	if (upnp == 2) {
		const char *ext = netUpnpGetExternalIP();
		snprintf(line, sizeof(line), "External:  %s", ext ? ext : "");
		ImGui::TextUnformatted(line);
	}
	ImGui::Unindent(10.0f);

	ImGui::TextUnformatted("LAN announcer (T0):");
	ImGui::Indent(10.0f);
	snprintf(line, sizeof(line), "Running:   %s", p2pLanIsRunning() ? "yes" : "no");
	ImGui::TextUnformatted(line);
	ImGui::Unindent(10.0f);
	ImGui::Unindent(10.0f);
}

static const char *s_pairStateText(s32 st)
{
	switch (st) {
	case P2P_PAIR_OPEN: return "OPEN";
	case P2P_PAIR_FAILED: return "FAILED";
	case P2P_PAIR_WORKING: return "WORKING";
	default: return "IDLE";
	}
}

static void s_pairsSection(void)
{
	s_section("Active p2p pairs", false);
	const s32 n = p2pPairCount();
	if (n <= 0) {
		friendsDisabled("(none)");
		return;
	}
	const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingStretchProp;
	// EndTable may be called only when BeginTable returned true, so this early return must skip
	// it.
	if (!ImGui::BeginTable("##qv2_pairs", 6, flags)) {
		return;
	}
	static const char *const kCols[6] = { "pair", "peer", "state", "tier", "ms in tier", "endpoint / error" };
	for (const char *c : kCols) {
		ImGui::TableSetupColumn(c);
	}
	ImGui::TableHeadersRow();
	char cell[128];
	for (s32 i = 0; i < n; i++) {
		p2p_pair_diag_t d;
		// A pair that yields no diagnostics is skipped before TableNextRow, so it leaves no blank
		// row behind.
		if (!p2pPairDiag(p2pPairIdAt(i), &d)) {
			continue;
		}
		ImGui::TableNextRow();
		ImGui::TableSetColumnIndex(0);
		snprintf(cell, sizeof(cell), "%u", d.pair_id);
		ImGui::TextUnformatted(cell);
		ImGui::TableSetColumnIndex(1);
		snprintf(cell, sizeof(cell), "0x%08x", d.peer_handle);
		ImGui::TextUnformatted(cell);
		ImGui::TableSetColumnIndex(2);
		ImGui::TextUnformatted(s_pairStateText(d.state));
		ImGui::TableSetColumnIndex(3);
		ImGui::TextUnformatted(p2pTierName(d.current_tier));
		ImGui::TableSetColumnIndex(4);
		snprintf(cell, sizeof(cell), "%u", d.ms_in_current_tier);
		ImGui::TextUnformatted(cell);
		ImGui::TableSetColumnIndex(5);
		if (d.state == P2P_PAIR_OPEN && d.endpoint.ipv4) {
			char ip[20];
			s_ipText(d.endpoint.ipv4, ip, sizeof(ip));
			snprintf(cell, sizeof(cell), "%s:%u", ip, (u32)d.endpoint.port);
			ImGui::TextUnformatted(cell);
		} else if (d.state == P2P_PAIR_FAILED) {
			// Forces a terminator before the text is drawn, in case the message fills the whole
			// array. d is a local variable, so the write stays in this function.
			d.last_error[sizeof(d.last_error) - 1] = '\0';
			ImGui::TextUnformatted(d.last_error);
		} else {
			friendsDisabled("(in flight)");
		}
	}
	ImGui::EndTable();
}

static void s_groupSection(void)
{
	s_section("Group session", false);
	const group_session_t *g = groupSessionGet();
	if (!g || !g->in_session) {
		friendsDisabled("(no group session active)");
		return;
	}
	char line[160];
	ImGui::Indent(10.0f);
	ImGui::TextUnformatted("In session:        yes");
	snprintf(line, sizeof(line), "Authority handle:  0x%08x", g->authority_handle);
	ImGui::TextUnformatted(line);
	snprintf(line, sizeof(line), "Local authority:   %s", g->is_local_authority ? "yes" : "no");
	ImGui::TextUnformatted(line);
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		const group_peer_t &m = g->peers[i];
		// A zero handle marks an empty slot. Occupied slots may follow it, so the loop goes on
		// instead of stopping here.
		if (!m.handle) {
			continue;
		}
		snprintf(line, sizeof(line), "peer 0x%08x  %s  kbps=%u", m.handle, groupPeerStateName(m.state), m.last_kbps);
		ImGui::TextUnformatted(line);
		if (m.state == GROUP_PEER_FAILED) {
			ImGui::SameLine();
			snprintf(line, sizeof(line), "(%s)", groupFailReasonText(m.fail));
			friendsText(qvguiImU32TintDanger(255), line);
		}
	}
	ImGui::Unindent(10.0f);
}

static void s_matrixSection(void)
{
	s_section("Verification matrix", false);
	friendsWrapped("When testing on a real network, walk this list:\n"
		"  T0 LAN broadcast      -- two clients on the same subnet\n"
		"  T1 Direct UDP         -- public IP both ways\n"
		"  T2 STUN punch         -- one full-cone NAT\n"
		"  T3 UPnP / NAT-PMP     -- consumer router with UPnP enabled\n"
		"  T4 ICE pair test      -- mixed candidates / asymmetric NAT\n"
		"  T5 TURN relay         -- symmetric NAT or corporate firewall\n"
		"Each row's per-tier ms / outcome surfaces above.");
}

// [SECTION] window

extern "C" void qvguiNatDiagnosticsRender(s32 winW, s32 winH)
{
	if (!s_Open) {
		return;
	}
	ImGui::SetNextWindowPos(ImVec2(60.0f, 60.0f), ImGuiCond_Always);
	// Leaves a 60 pixel margin on each side: a 1280x720 window gives 1160x600. The floor of 1
	// matters because ImGui takes a size of 0 as a request to auto-fit that axis.
	const f32 w = (f32)winW - 120.0f, h = (f32)winH - 120.0f;
	ImGui::SetNextWindowSize(ImVec2(w > 1.0f ? w : 1.0f, h > 1.0f ? h : 1.0f), ImGuiCond_Always);
	if (s_FocusPending) {
		// Must come before Begin, since it applies to the next window begun.
		ImGui::SetNextWindowFocus();
		s_FocusPending = false;
	}
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.04f, 0.06f, 0.12f, 0.97f));
	bool close = false;
	if (ImGui::Begin("##qv2_nat_diagnostics", nullptr,
			ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
		friendsText(qvguiImU32TitleGlow(255), "NAT DIAGNOSTICS");
		ImGui::Separator();
		// The negative height makes the child stop 50 pixels above the bottom, which keeps the
		// separator and Close button in view while the sections scroll.
		if (ImGui::BeginChild("##qv2_natdiag_body", ImVec2(0.0f, -50.0f))) {
			s_localSection();
			s_pairsSection();
			s_groupSection();
			s_matrixSection();
		}
		// ImGui requires EndChild and End whatever BeginChild and Begin returned, so both stand
		// outside their if blocks.
		ImGui::EndChild();
		ImGui::Separator();
		close = ImGui::Button("Close");
	}
	ImGui::End();
	ImGui::PopStyleColor();
	// Tested after End and PopStyleColor so the ImGui stacks are balanced first. The cancel action
	// works even when Begin returned false and the button was not drawn.
	if (close || qvguiMenuCancelPressed()) {
		qvguiNatDiagnosticsClose();
		qvguiPlaySound(FRIENDS_SOUND_BACK);
		// Runs last, when qvguiNatDiagnosticsIsOpen already returns 0.
		friendsShellSync();
	}
}

// [SECTION] group slots

extern "C" s32 qvguiFriendsGroupSlot(s32 idx, FriendsGroupSlot *out)
{
	// A bad index or null pointer returns 0 and leaves the output untouched; a missing group
	// session also returns 0, but with the output zeroed.
	if (!out || idx < 0 || idx >= GROUP_MAX_PEERS) {
		return 0;
	}
	// Zeroing first makes all text fields empty strings, so the paths below fill in just what
	// applies.
	memset(out, 0, sizeof(*out));
	const group_session_t *g = groupSessionGet();
	if (!g) {
		return 0;
	}
	const group_peer_t &m = g->peers[idx];
	out->handle = m.handle;
	out->state = (s32)m.state;
	out->fail = (s32)m.fail;
	// An empty slot still counts as a successful read: the result is 1 and the caller tells it
	// apart by the zero handle.
	if (!m.handle) {
		return 1;
	}
	p2p_pair_diag_t d;
	// The tier label stays empty when the member has no pair id or the pair lookup fails.
	if (m.pair_id && p2pPairDiag(m.pair_id, &d)) {
		snprintf(out->tierLabel, sizeof(out->tierLabel), "%s", p2pTierUxLabel(d.current_tier));
	}
	snprintf(out->reasonText, sizeof(out->reasonText), "%s", groupFailReasonText(m.fail));
	if (m.fail == GROUP_FAIL_VERSION_MISMATCH) {
		groupSessionFormatVersionMismatch(&m, out->mismatchText, (s32)sizeof(out->mismatchText));
	}
	return 1;
}
