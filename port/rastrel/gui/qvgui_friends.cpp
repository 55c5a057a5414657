/*
 * The social shell: the immediate-mode surfaces through which the player
 * uses the social services. A status pill in the top-right corner, the
 * friends sidebar on the right edge, the full-screen social panel
 * (qvgui_friends_panel.cpp), the chat panel and the two mod modals
 * (qvgui_friends_chat.cpp), the add-friend and profile modals here.
 *
 * The shell holds view state only; every button calls a service (presence,
 * the social store, chat, file transfer, share, listening room, voice).
 * Record pointers of the store die on any add or remove, so a card that
 * adds or removes reports it and the caller stops walking the list.
 *
 * Menu input: while any surface or modal is up, the shell holds the menu
 * pool's MENU_TYPE_SOCIAL_SHELL entry with the GUI's input context. The
 * pool is synced after every change of state and once a frame. When the
 * entry was active at the last sync, the shell still wants it and the pool
 * reports it inactive, another screen took the pool: the whole shell
 * closes, first thing in the frame.
 *
 * Frame order (qvguiFriendsRender): forced close, status pill, the social
 * toggle, the cancel action (chat, then panel, then sidebar, never while a
 * blocking modal is up: modals take it themselves), push-to-talk, the
 * sidebar, the panel, then NAT diagnostics, chat, profile, convert,
 * received mod and last add-friend.
 *
 * Names, codes and messages come from peers: they are always drawn with
 * TextUnformatted (or formatted into a buffer first), never as a format.
 * Sizes are design pixels at 1080 lines times the UI scale.
 *
 * Index:
 *   [SECTION] state and labels
 *   [SECTION] menu pool
 *   [SECTION] status indicator
 *   [SECTION] friend card
 *   [SECTION] connections and invitations
 *   [SECTION] sidebar
 *   [SECTION] add-friend modal
 *   [SECTION] profile modal
 *   [SECTION] frame
 *   [SECTION] entry points
 */
#include "qvgui_friends_internal.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "filetransfer.h"
#include "inputctx.h"
#include "listenroom.h"
#include "menupool.h"
#include "presence.h"
#include "qvgui_bridge.h"
#include "qvgui_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "share.h"
#include "system.h"
#include "voice.h"

// [SECTION] state and labels

FriendsShell g_FriendsShell = { false, false, false, 0, 0, 0, -1, false, {}, {}, {} };
// Optional replacement for the shell's clock; null means qvguiNowMs. A replacement must share the
// time base of last_pong_ms, because the two are compared to tell a peer's age.
u32 (*g_FriendsMsClock)(void) = nullptr;

// True from the first frame the sidebar is drawn until a frame finds it closed. It lets the
// sidebar take focus once per opening; taking it each frame would pull focus away from the other
// windows.
static bool s_SidebarShown;

u32 friendsNowMs(void)
{
	return g_FriendsMsClock ? g_FriendsMsClock() : qvguiNowMs();
}

// Returns a literal for any input, with "?" for unknown states, so callers can format the result
// without a null test.
const char *qvguiFriendsStateLabel(s32 state)
{
	switch (state) {
	case PRESENCE_OFFLINE: return "Offline";
	case PRESENCE_BOOTSTRAP: return "Connecting";
	case PRESENCE_ONLINE_IDLE: return "Online";
	case PRESENCE_IN_MATCH: return "In Match";
	case PRESENCE_IN_MISSION: return "In Mission";
	case PRESENCE_SPECTATING: return "Spectating";
	case PRESENCE_APPEAR_OFFLINE: return "Appear Offline";
	default: return "?";
	}
}

const char *qvguiFriendsVisibilityLabel(s32 visibility)
{
	switch (visibility) {
	case SOCIAL_VIS_PUBLIC: return "Public";
	case SOCIAL_VIS_FRIENDS_ONLY: return "Friends Only";
	case SOCIAL_VIS_APPEAR_OFFLINE: return "Appear Offline";
	default: return "?";
	}
}

ImU32 friendsStateDot(s32 state)
{
	switch (state) {
	case PRESENCE_OFFLINE: return IM_COL32(80, 80, 80, 255);
	case PRESENCE_BOOTSTRAP: return IM_COL32(180, 160, 80, 255);
	case PRESENCE_ONLINE_IDLE: return qvguiImU32TintSuccess(255);
	case PRESENCE_IN_MATCH:
	case PRESENCE_IN_MISSION: return qvguiImU32TintInfo(255);
	case PRESENCE_SPECTATING: return qvguiImU32TitleGlow(255);
	// Appear Offline and unknown states share this lighter grey, which keeps them apart from the
	// darker grey of Offline.
	default: return IM_COL32(120, 120, 120, 255);
	}
}

// The fallback covers both an unknown handle and a friend with an empty name. The result may point
// into the store's record, so use it before anything adds or removes a friend.
const char *friendsAgentName(u32 handle, const char *fallback)
{
	const social_friend_t *f = socialFriendByHandle(handle);
	return f && f->agent_name[0] ? f->agent_name : fallback;
}

// Formats an age in whole units, rounded down. A gap of 59999 ms gives "59s ago", 60000 gives "1m
// ago", 3599999 gives "59m ago" and 3600000 gives "1h ago".
void qvguiFriendsFormatLastSeen(u32 lastPongMs, u32 nowMs, char *out, s32 outSize)
{
	if (!out || outSize <= 0) {
		return;
	}
	// Zero stands for no pong at all and has to be tested first; otherwise a clock at 5000 would
	// report "5s ago".
	if (lastPongMs == 0) {
		snprintf(out, (size_t)outSize, "never");
		return;
	}
	// Also keeps the unsigned subtraction below from wrapping to a huge age when the pong is
	// stamped later than nowMs.
	if (lastPongMs >= nowMs) {
		snprintf(out, (size_t)outSize, "now");
		return;
	}
	const u32 d = nowMs - lastPongMs;
	if (d <= 59999u) {
		snprintf(out, (size_t)outSize, "%us ago", d / 1000u);
	} else if (d > 3599999u) {
		snprintf(out, (size_t)outSize, "%uh ago", d / 3600000u);
	} else {
		snprintf(out, (size_t)outSize, "%um ago", d / 60000u);
	}
}

static ImU32 s_glow(void)
{
	return qvguiImU32TitleGlow(255);
}

static s32 s_pendingModCount(void)
{
	return fileTransferPendingModEnableCount();
}

// [SECTION] menu pool

static bool s_needsMenuInput(void)
{
	// The conversion, the received mods and NAT diagnostics keep their state outside
	// g_FriendsShell, so this answer can change without any shell call. That is why a sync once a
	// frame is needed besides those at each open and close.
	const FriendsShell &s = g_FriendsShell;
	return s.sidebarOpen || s.socialOpen || s.chatFriendHandle != 0 || s.profileFriendHandle != 0 || s.addFriendOpen ||
		friendsConvertPending() || s_pendingModCount() > 0 || qvguiNatDiagnosticsIsOpen();
}

// The sidebar, the panel and the chat are left out on purpose: the frame's cancel action closes
// those, and it stands back only while one of these modals is up.
bool friendsShellBlockingModalOpen(void)
{
	const FriendsShell &s = g_FriendsShell;
	return s.addFriendOpen || s.profileFriendHandle != 0 || friendsConvertPending() || s_pendingModCount() > 0 ||
		qvguiNatDiagnosticsIsOpen();
}

void friendsShellSync(void)
{
	if (s_needsMenuInput()) {
		menupoolAcquire(MENU_TYPE_SOCIAL_SHELL, nullptr, &g_CtxImGuiMenu);
		// Reads the result back instead of assuming the acquire won. If the entry did not become
		// active, the flag stays false and s_adoptForceClose does not mistake that for a takeover.
		g_FriendsShell.poolWasActive = menupoolIsActive(MENU_TYPE_SOCIAL_SHELL) != 0;
	} else {
		menupoolRelease(MENU_TYPE_SOCIAL_SHELL);
		// Cleared along with the release, so the shell's own closing is not read as another screen
		// taking the pool.
		g_FriendsShell.poolWasActive = false;
	}
}

// Wipes the typed code, nickname and status as well as the flag, so the next opening starts with a
// blank form.
static void s_clearAddFriend(void)
{
	FriendsShell &s = g_FriendsShell;
	s.addFriendOpen = false;
	s.addCode[0] = '\0';
	s.addNick[0] = '\0';
	s.addStatus[0] = '\0';
}

// Changes state only and leaves the pool alone; callers settle poolWasActive themselves. The
// remembered active tab and received mods awaiting an answer are not touched. A pending tab of -1
// means no tab is requested.
static void s_clearLocalState(void)
{
	FriendsShell &s = g_FriendsShell;
	s.sidebarOpen = false;
	s.socialOpen = false;
	s_clearAddFriend();
	s.chatFriendHandle = 0;
	s.profileFriendHandle = 0;
	s.socialPendingTab = -1;
	friendsChatClearState();
	qvguiNatDiagnosticsClose();
}

static void s_adoptForceClose(void)
{
	// Must run before the frame's friendsShellSync. A sync would ask for the pool again and
	// overwrite poolWasActive, and the takeover could no longer be seen.
	if (g_FriendsShell.poolWasActive && s_needsMenuInput() && !menupoolIsActive(MENU_TYPE_SOCIAL_SHELL)) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social shell closed -- another screen took the menu pool");
		s_clearLocalState();
		g_FriendsShell.poolWasActive = false;
	}
}

// [SECTION] status indicator

static bool s_indicatorHidden(void)
{
	if (!socialIsReady() || !presenceIsAgentLoaded()) {
		return true;
	}
	// While a match runs, the pill is hidden until the pause value reaches 2, so it does not cover
	// normal play.
	return qvguiPauseGetNormMplayerIsRunning() && qvguiPauseGetPaused() < 2;
}

void qvguiFriendsStatusIndicatorRender(s32 winW, s32 winH)
{
	(void)winH;
	if (s_indicatorHidden()) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const char *agent = socialMyAgentName();
	const char *code = socialMyConnectCode();
	const char *input = actionmapInputClassLabel(actionmapGetLastInputClass());
	// Each pointer is replaced by "" when null, since passing null to %s is undefined. Overlong
	// text is cut to the buffer.
	char text[256];
	if (socialVisibilityGet() == SOCIAL_VIS_APPEAR_OFFLINE) {
		snprintf(text, sizeof(text), "%s | Appear Offline | %s | %s", agent ? agent : "", input ? input : "",
			code ? code : "");
	} else {
		snprintf(text, sizeof(text), "%s | %s | %s | %s", agent ? agent : "",
			qvguiFriendsStateLabel(presenceGetLocalState()), input ? input : "", code ? code : "");
	}
	const ImVec2 ts = ImGui::CalcTextSize(text);
	// The 40 units are 30 on the left, where the dot sits, and 10 on the right. At scale 1, 200
	// pixels of text in a 1920 window give a pill from x = 1668 to 1908.
	const f32 w = ts.x + 40.0f * s;
	const f32 h = ts.y + 10.0f * s;
	const ImVec2 p0((f32)winW - 12.0f * s - w, 12.0f * s);
	const ImVec2 p1(p0.x + w, p0.y + h);
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	dl->AddRectFilled(p0, p1, IM_COL32(8, 12, 24, 220), 6.0f * s);
	dl->AddRect(p0, p1, qvguiImU32TitleGlow(180), 6.0f * s, 0, 1.0f);
	dl->AddCircleFilled(ImVec2(p0.x + 15.0f * s, p0.y + h * 0.5f), 5.0f * s, friendsStateDot(presenceGetLocalState()));
	dl->AddText(ImVec2(p0.x + 30.0f * s, p0.y + (h - ts.y) * 0.5f), IM_COL32(220, 230, 240, 255), text);
	// The pill is raw drawing with no ImGui item behind it, so the click is tested by hand. The
	// false turns off clipping to the current window, which would otherwise limit the hit area.
	if (ImGui::IsMouseClicked(0) && ImGui::IsMouseHoveringRect(p0, p1, false)) {
		qvguiFriendsSidebarToggle();
	}
}

// [SECTION] friend card

bool friendsCardRender(const social_friend_t *f, s32 idx)
{
	const f32 s = qvguiScaleFactor();
	const presence_peer_t *peer = presencePeerByHandle(f->handle);
	// A friend without a presence record counts as offline. Since peer may be null, the code below
	// tests it before reading its fields.
	const s32 state = peer ? (s32)peer->state : PRESENCE_OFFLINE;
	const bool hasBlurb = peer && peer->status_blurb[0];
	// Copies: the store's record dies on Block or Remove.
	const u32 handle = f->handle;
	char code[sizeof(f->connect_code)];
	char agent[sizeof(f->agent_name)];
	snprintf(code, sizeof(code), "%s", f->connect_code);
	snprintf(agent, sizeof(agent), "%s", f->agent_name);
	const bool muted = f->muted != 0;

	// The button grid is decided by the card's inner width; the card grows when the font needs more than its height.
	const f32 sp = ImGui::GetStyle().ItemSpacing.x;
	// Measured before the child opens, so the child's padding is taken off both sides. With 330
	// available and padding and spacing of 8, inner is 314 and a third of a row is about 99.
	const f32 inner = ImGui::GetContentRegionAvail().x - 2.0f * ImGui::GetStyle().WindowPadding.x;
	f32 bw = (inner - 2.0f * sp) / 3.0f;
	const bool fullRows = bw < 72.0f * s;
	const bool canSpectate = state == PRESENCE_IN_MATCH || state == PRESENCE_IN_MISSION;
	// Seven buttons need (7 + 2) / 3 = 3 rows and six need 2. This count has to follow the buttons
	// drawn below, or the fixed card height will not fit them.
	const s32 buttons = canSpectate ? 7 : 6;
	// Name and status take two lines, and a connected peer adds the input line. Keep it in step
	// with the text drawn in the card.
	const s32 lines = 2 + (peer && state != PRESENCE_OFFLINE ? 1 : 0);
	const f32 cardH = friendsCardHeight(hasBlurb ? 182.0f : 164.0f, lines, fullRows ? buttons : (buttons + 2) / 3);

	// A card scrolled out of view only holds its place: 128 of them would otherwise cost a child window each.
	if (!ImGui::IsRectVisible(ImVec2(ImGui::GetContentRegionAvail().x, cardH))) {
		ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, cardH));
		return false;
	}
	bool changed = false;
	// Two IDs are pushed, so two PopID calls must follow. The index keeps widgets apart even if
	// two entries had the same handle.
	ImGui::PushID((s32)handle);
	ImGui::PushID(idx);
	if (ImGui::BeginChild("##qv2_friend_card", ImVec2(0.0f, cardH), ImGuiChildFlags_Border)) {
		const ImVec2 c = ImGui::GetCursorScreenPos();
		ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(c.x + 7.0f * s, c.y + 11.0f * s), 4.0f * s,
			friendsStateDot(state));
		ImGui::Indent(18.0f * s);
		char display[160];
		socialFormatDisplay(f, display, sizeof(display));
		ImGui::TextUnformatted(display);
		if (hasBlurb) {
			friendsDisabled(peer->status_blurb);
		} else if (state != PRESENCE_OFFLINE) {
			friendsDisabled(qvguiFriendsStateLabel(state));
		} else {
			char seen[32], line[48];
			// Without a peer record the time passed is 0, which reads as "seen never".
			qvguiFriendsFormatLastSeen(peer ? peer->last_pong_ms : 0, friendsNowMs(), seen, sizeof(seen));
			snprintf(line, sizeof(line), "seen %s", seen);
			friendsDisabled(line);
		}
		if (peer && state != PRESENCE_OFFLINE) {
			char line[64];
			const char *label = actionmapInputClassLabel(peer->input_class);
			snprintf(line, sizeof(line), "Input: %s", label ? label : "?");
			friendsDisabled(line);
		}
		ImGui::Unindent(18.0f * s);

		if (fullRows) {
			// In the one-per-row layout, the width is taken again inside the child, where the real
			// content width is known.
			bw = ImGui::GetContentRegionAvail().x;
		}
		s32 col = 0;
		// Counts the buttons actually drawn and stays on the line except at the start of each
		// group of three. Leaving out Spectate therefore leaves no gap, and the later buttons move
		// up one place.
		auto button = [&](const char *label) {
			if (!fullRows && col % 3 != 0) {
				ImGui::SameLine(0.0f, sp);
			}
			col++;
			return ImGui::Button(label, ImVec2(bw, 0.0f));
		};
		if (button("Invite")) {
			presenceSendInvite(handle, 1);
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
		}
		if (canSpectate) {
			if (button("Spectate")) {
				spectatorBeginLive(handle);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
			}
		}
		if (button("Message")) {
			qvguiFriendsChatOpen(handle);
		}
		if (button("Profile")) {
			qvguiFriendsProfileOpen(handle);
		}
		if (button(muted ? "Unmute" : "Mute")) {
			socialFriendSetMuted(code, muted ? 0 : 1);
			qvguiPlaySound(FRIENDS_SOUND_VALUE);
		}
		if (button("Block")) {
			socialBlockAdd(code, agent);
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
			changed = true;
		}
		// Testing changed first means that after Block the Remove button is neither drawn nor run
		// in this frame, so one pass makes a single change to the list.
		if (!changed && button("Remove")) {
			socialFriendRemove(code);
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
			changed = true;
		}
	}
	// Stands outside the if because EndChild is required even when BeginChild returns false. The
	// PopID calls must run on that path too.
	ImGui::EndChild();
	ImGui::PopID();
	ImGui::PopID();
	return changed;
}

// [SECTION] connections and invitations

static void s_connectionsSection(void)
{
	// All four slots are read first, so the heading can be skipped when there is nothing to show
	// and the rows come from one snapshot.
	FriendsGroupSlot slots[4];
	bool any = false;
	for (s32 i = 0; i < 4; i++) {
		memset(&slots[i], 0, sizeof(slots[i]));
		// A failed query may leave part of the slot filled in; handle 0 marks it as empty for both
		// loops.
		if (!qvguiFriendsGroupSlot(i, &slots[i])) {
			slots[i].handle = 0;
		}
		// Only states 1 to 4 draw a row below, so other states must not bring up a heading with
		// nothing under it.
		any = any || (slots[i].handle != 0 && slots[i].state >= 1 && slots[i].state <= 4);
	}
	if (!any) {
		return;
	}
	ImGui::NewLine();
	friendsText(s_glow(), "Connections");
	ImGui::Separator();
	for (s32 i = 0; i < 4; i++) {
		const FriendsGroupSlot &g = slots[i];
		if (!g.handle) {
			continue;
		}
		const char *name = friendsAgentName(g.handle, "friend");
		char line[320];
		switch (g.state) {
		case 1:
			snprintf(line, sizeof(line), "%s -- invite sent, waiting...", name);
			friendsDisabled(line);
			break;
		case 2:
			if (g.tierLabel[0]) {
				snprintf(line, sizeof(line), "%s -- %s", name, g.tierLabel);
			} else {
				snprintf(line, sizeof(line), "%s -- connecting...", name);
			}
			ImGui::TextUnformatted(line);
			break;
		case 3:
			snprintf(line, sizeof(line), "%s -- connected", name);
			friendsText(qvguiImU32TintSuccess(255), line);
			break;
		case 4:
			if (g.fail == 1) {
				// The precision limits the read to 159 characters of the mismatch text, which fits
				// well inside line.
				snprintf(line, sizeof(line), "%.159s", g.mismatchText);
			} else if (g.fail == 2) {
				snprintf(line, sizeof(line), "Connection failed. Your network blocks the traffic this game uses. "
					"Contact your network admin or try a different network.");
			} else {
				snprintf(line, sizeof(line), "%s -- %s", name, g.reasonText);
			}
			friendsWrappedColour(qvguiImU32TintDanger(255), line);
			ImGui::PushID(i);
			if (ImGui::Button("Dismiss", ImVec2(-FLT_MIN, 0.0f))) {
				groupSessionDropPeer(g.handle);
				qvguiPlaySound(FRIENDS_SOUND_BACK);
				// The ID is popped before leaving early to keep ImGui's stack balanced. The
				// remaining rows wait for the next frame, which reads fresh slots.
				ImGui::PopID();
				return;
			}
			ImGui::PopID();
			break;
		default: break;
		}
	}
}

static void s_invitationsSection(void)
{
	const s32 n = presenceInviteCount();
	if (n <= 0) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	ImGui::NewLine();
	friendsText(s_glow(), "Invitations");
	ImGui::Separator();
	for (s32 i = 0; i < n; i++) {
		const presence_invite_t *inv = presenceInviteAt(i);
		if (!inv) {
			continue;
		}
		// The extra byte guarantees a terminator even when the name fills its whole field in the
		// invitation.
		char carried[sizeof(inv->from_agent) + 1];
		memcpy(carried, inv->from_agent, sizeof(inv->from_agent));
		carried[sizeof(inv->from_agent)] = '\0';
		// The name held in the friend store wins. The name carried by the invitation serves
		// senders without a stored name, and "Unknown" covers an empty one.
		const char *name = friendsAgentName(inv->from_handle, carried[0] ? carried : "Unknown");
		// Any kind other than 1 or 2 reads as a listening room.
		const char *what = inv->kind == 1 ? "match" : inv->kind == 2 ? "group" : "listening room";
		char line[128];
		snprintf(line, sizeof(line), "%s invited you to %s", name, what);
		bool acted = false;
		ImGui::PushID(i);
		if (ImGui::BeginChild("##qv2_invite", ImVec2(0.0f, friendsCardHeight(82.0f, 2, 1)), ImGuiChildFlags_Border)) {
			friendsWrapped(line);
			const f32 sp = ImGui::GetStyle().ItemSpacing.x;
			f32 bw = (ImGui::GetContentRegionAvail().x - sp) / 2.0f;
			if (bw < 90.0f * s) {
				bw = 90.0f * s;
			}
			if (ImGui::Button("Accept", ImVec2(bw, 0.0f))) {
				presenceInviteAccept(i);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
				acted = true;
			}
			ImGui::SameLine(0.0f, sp);
			// Skipped once Accept has acted, so the same index is not declined right after it was
			// accepted.
			if (!acted && ImGui::Button("Decline", ImVec2(bw, 0.0f))) {
				presenceInviteDecline(i);
				qvguiPlaySound(FRIENDS_SOUND_BACK);
				acted = true;
			}
		}
		ImGui::EndChild();
		ImGui::PopID();
		// Answering may renumber the invitations, so i and n are not trusted any further. The
		// child and the ID are already closed here, and the rest is drawn next frame.
		if (acted) {
			return;
		}
	}
}

// [SECTION] sidebar

static void s_sidebarRender(s32 winW, s32 winH)
{
	const f32 s = qvguiScaleFactor();
	// The offset is the 360 width plus a 12 margin. At scale 1 in a 1920 window the sidebar spans
	// x = 1548 to 1908, in line with the pill's right edge and below it.
	ImGui::SetNextWindowPos(ImVec2((f32)winW - 372.0f * s, 60.0f * s), ImGuiCond_Always);
	ImGui::SetNextWindowSize(ImVec2(360.0f * s, 0.7f * (f32)winH), ImGuiCond_Always);
	ImGui::SetNextWindowBgAlpha(0.94f);
	if (!s_SidebarShown) {
		ImGui::SetNextWindowFocus();
		s_SidebarShown = true;
	}
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.04f, 0.06f, 0.12f, 0.94f));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
	if (ImGui::Begin("##qv2_friends_sidebar", nullptr, flags)) {
		const s32 n = socialFriendCount();
		s32 online = 0;
		// Counted ahead of the cards because the heading shows the total. The card loop asks for
		// the count again, since a card can alter the store.
		for (s32 i = 0; i < n; i++) {
			const social_friend_t *f = socialFriendAt(i);
			online += f && presencePeerIsOnline(f->handle) ? 1 : 0;
		}
		friendsText(s_glow(), "Friends");
		ImGui::SameLine();
		char count[48];
		snprintf(count, sizeof(count), "(%d / %d online)", online, n);
		friendsDisabled(count);
		ImGui::Separator();

		const f32 bodyH = ImGui::GetContentRegionAvail().y - 110.0f * s;
		// The body leaves 110 units for the separator and the buttons. The floor of 1 matters on
		// short windows, because ImGui reads a height of zero or less as filling or measuring from
		// the remaining space.
		if (ImGui::BeginChild("##qv2_sidebar_body", ImVec2(0.0f, bodyH > 1.0f ? bodyH : 1.0f))) {
			if (n == 0) {
				friendsDisabled("No friends added yet.");
				friendsDisabled("Use \"Add by code\" to add a friend.");
			}
			for (s32 i = 0; i < socialFriendCount(); i++) {
				const social_friend_t *f = socialFriendAt(i);
				if (f && friendsCardRender(f, i)) {
					break;
				}
			}
			// Still drawn after a card stopped the loop: both sections look names up by handle and
			// keep no friend pointer from the list.
			s_connectionsSection();
			s_invitationsSection();
		}
		ImGui::EndChild();

		ImGui::Separator();
		if (ImGui::Button("Add by code")) {
			qvguiFriendsAddFriendOpen();
		}
		ImGui::SameLine();
		if (ImGui::Button("Open Social menu")) {
			qvguiFriendsSocialOpen();
		}
		ImGui::SameLine();
		if (ImGui::Button("Close")) {
			qvguiFriendsSidebarClose();
			qvguiPlaySound(FRIENDS_SOUND_BACK);
		}
	}
	ImGui::End();
	ImGui::PopStyleColor();
}

// [SECTION] add-friend modal

static void s_addFriendClose(void)
{
	// Call this only between BeginPopupModal and EndPopup, as CloseCurrentPopup acts on the popup
	// being drawn. The state is cleared before the sync so that the pool sees the modal as gone.
	// EndPopup is left to the caller.
	s_clearAddFriend();
	friendsShellSync();
	ImGui::CloseCurrentPopup();
}

static void s_addFriendModal(void)
{
	FriendsShell &st = g_FriendsShell;
	// The shell's flag decides whether the modal exists, and the ImGui popup follows it. Opening
	// therefore needs no popup call from outside, just the flag.
	if (!st.addFriendOpen) {
		return;
	}
	const char *id = "Add Friend";
	if (!ImGui::IsPopupOpen(id)) {
		ImGui::OpenPopup(id);
	}
	if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	ImGui::TextUnformatted("Enter a friend's connect code (4 words)");
	ImGui::SetNextItemWidth(420.0f * s);
	ImGui::InputText("Code", st.addCode, sizeof(st.addCode));
	ImGui::SameLine();
	if (ImGui::Button("Paste", ImVec2(110.0f * s, 0.0f))) {
		const char *clip = ImGui::GetClipboardText();
		// The clipboard may hold no text, which ImGui reports as null. Longer text is cut to the
		// field's size.
		snprintf(st.addCode, sizeof(st.addCode), "%s", clip ? clip : "");
	}
	ImGui::TextUnformatted("Optional nickname (local only)");
	ImGui::SetNextItemWidth(420.0f * s);
	ImGui::InputText("Nickname", st.addNick, sizeof(st.addNick));
	if (st.addStatus[0]) {
		friendsText(qvguiRgbaToImU32(qvguiGetTextWarning(), 255), st.addStatus);
	}
	if (ImGui::Button("Add", ImVec2(140.0f * s, 0.0f))) {
		// A negative result leaves the modal open with the typed code in place, so it can be
		// corrected and tried again.
		if (socialFriendAdd(st.addCode, "") < 0) {
			snprintf(st.addStatus, sizeof(st.addStatus), "Could not add: invalid code or list is full.");
			qvguiPlaySound(FRIENDS_SOUND_BACK);
		} else {
			if (st.addNick[0]) {
				// Set after the add, because the nickname is attached by code to an entry that
				// must already exist.
				socialFriendSetNickname(st.addCode, st.addNick);
			}
			u32 handle = 0;
			// Zero is the success value here. A decoded handle of 0 is rejected too, since the
			// shell uses 0 for no friend.
			if (socialDecodeHandle(st.addCode, &handle) == 0 && handle) {
				presencePendingInviteAdd(handle);
			}
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
			// The form is blank from here on, so the function ends the popup itself and returns;
			// Cancel must not be handled in the same frame.
			s_addFriendClose();
			ImGui::EndPopup();
			return;
		}
	}
	ImGui::SameLine();
	// The button comes first so that it is drawn even when the cancel action was pressed.
	if (ImGui::Button("Cancel", ImVec2(140.0f * s, 0.0f)) || qvguiMenuCancelPressed()) {
		qvguiPlaySound(FRIENDS_SOUND_BACK);
		s_addFriendClose();
	}
	ImGui::EndPopup();
}

// [SECTION] profile modal

// The statistics the open profile last drew, so the log says once when a
// friend's broadcast first shows (or changes) them, not every frame.
static share_profile_t s_ProfileShown;

// Same rule as s_addFriendClose: call it inside the open popup, and the caller still ends it.
static void s_profileClose(void)
{
	g_FriendsShell.profileFriendHandle = 0;
	friendsShellSync();
	ImGui::CloseCurrentPopup();
}

static void s_profileModal(void)
{
	FriendsShell &st = g_FriendsShell;
	if (!st.profileFriendHandle) {
		return;
	}
	// Looked up again each frame from the handle, because the record may have gone since the
	// profile opened. If so, the profile closes itself.
	const social_friend_t *f = socialFriendByHandle(st.profileFriendHandle);
	if (!f) {
		st.profileFriendHandle = 0;
		friendsShellSync();
		return;
	}
	const char *id = "Player Profile";
	if (!ImGui::IsPopupOpen(id)) {
		ImGui::OpenPopup(id);
		// Cleared at each opening, so viewing the same friend again writes the statistics to the
		// log once more.
		memset(&s_ProfileShown, 0, sizeof(s_ProfileShown));
	}
	if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const u32 handle = f->handle;
	char line[256];
	friendsText(s_glow(), f->agent_name[0] ? f->agent_name : "?");
	if (f->nickname[0]) {
		snprintf(line, sizeof(line), "\"%s\"", f->nickname);
		ImGui::TextUnformatted(line);
	}
	snprintf(line, sizeof(line), "Connect code: %s", f->connect_code);
	friendsDisabled(line);
	ImGui::Separator();

	const presence_peer_t *peer = presencePeerByHandle(handle);
	snprintf(line, sizeof(line), "State:    %s", peer ? qvguiFriendsStateLabel(peer->state) : "Offline");
	ImGui::TextUnformatted(line);
	if (peer && peer->status_blurb[0]) {
		snprintf(line, sizeof(line), "Activity: %s", peer->status_blurb);
		ImGui::TextUnformatted(line);
	}
	if (peer && peer->last_pong_ms) {
		char seen[32];
		qvguiFriendsFormatLastSeen(peer->last_pong_ms, friendsNowMs(), seen, sizeof(seen));
		snprintf(line, sizeof(line), "Last seen: %s", seen);
		ImGui::TextUnformatted(line);
	}

	const ImU32 info = qvguiImU32TintInfo(255);
	friendsText(info, "Character preview");
	ImGui::Indent(12.0f * s);
	friendsDisabled("(3D head + body render -- pulls Priority Q render box via charpreview when the wiring commit "
		"lands.)");
	ImGui::Unindent(12.0f * s);

	friendsText(info, "Stats");
	ImGui::Indent(12.0f * s);
	if (const share_profile_t *p = shareProfileFor(handle)) {
		// After the clear, owner_handle is 0, which no open profile has, so the first profile
		// received is logged even when its counts are all zero.
		if (s_ProfileShown.owner_handle != handle || s_ProfileShown.kills != p->kills || s_ProfileShown.deaths != p->deaths
				|| s_ProfileShown.missions_completed != p->missions_completed) {
			s_ProfileShown = *p;
			sysLogPrintf(LOG_NOTE, "MENU_IMGUI: profile of 0x%08x shows stats kills=%u deaths=%u missions=%u", handle,
				p->kills, p->deaths, p->missions_completed);
		}
		snprintf(line, sizeof(line), "Kills:    %u", p->kills);
		ImGui::TextUnformatted(line);
		snprintf(line, sizeof(line), "Deaths:   %u", p->deaths);
		ImGui::TextUnformatted(line);
		snprintf(line, sizeof(line), "Missions: %u", p->missions_completed);
		ImGui::TextUnformatted(line);
	} else {
		friendsDisabled("(Friend has not broadcast stats yet -- arrives within ~60s of contact.)");
	}
	ImGui::Unindent(12.0f * s);

	friendsText(info, "Public mods");
	ImGui::Indent(12.0f * s);
	s32 shown = 0;
	// The list mixes the mods of several owners, so entries are filtered by handle. The list index
	// is the widget ID, which stays unique among the rows shown.
	for (s32 i = 0; i < shareAggregateModCount(); i++) {
		const share_mod_entry_t *e = shareAggregateModAt(i);
		if (!e || e->owner_handle != handle) {
			continue;
		}
		shown++;
		ImGui::PushID(i);
		if (ImGui::BeginChild("##qv2_profile_mod", ImVec2(420.0f * s, friendsCardHeight(82.0f, 2, 1)),
				ImGuiChildFlags_Border)) {
			snprintf(line, sizeof(line), "%s v%s", e->display_name[0] ? e->display_name : e->mod_id, e->version);
			ImGui::TextUnformatted(line);
			// Whole kilobytes, rounded down: 1535 bytes show as 1 KB, and anything below 1024 as 0
			// KB.
			snprintf(line, sizeof(line), "%s  -  %u KB", e->mod_id, e->size_bytes / 1024u);
			friendsDisabled(line);
			if (ImGui::Button("Request download", ImVec2(-FLT_MIN, 0.0f))) {
				shareSendModRequest(handle, e->mod_id);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
			}
		}
		ImGui::EndChild();
		ImGui::PopID();
	}
	if (shown == 0) {
		friendsDisabled("(No public mods received yet.)");
	}
	ImGui::Unindent(12.0f * s);

	ImGui::Separator();
	if (ImGui::Button("Invite to play", ImVec2(180.0f * s, 0.0f))) {
		// Kind 1 is the value the invitations section words as "match".
		presenceSendInvite(handle, 1);
		qvguiPlaySound(FRIENDS_SOUND_SELECT);
	}
	ImGui::SameLine();
	if (ImGui::Button("Subscribe to listening room", ImVec2(220.0f * s, 0.0f))) {
		listeningRoomSubscribe(handle);
		qvguiPlaySound(FRIENDS_SOUND_SELECT);
	}
	ImGui::SameLine();
	if (ImGui::Button("Close", ImVec2(120.0f * s, 0.0f)) || qvguiMenuCancelPressed()) {
		qvguiPlaySound(FRIENDS_SOUND_BACK);
		s_profileClose();
	}
	ImGui::EndPopup();
}

// [SECTION] frame

void qvguiFriendsRender(s32 winW, s32 winH)
{
	FriendsShell &st = g_FriendsShell;
	// First in the frame, while poolWasActive still holds the result of the last sync.
	s_adoptForceClose();
	qvguiFriendsStatusIndicatorRender(winW, winH);

	if (actionPressed(0, ACTION_SOCIAL_TOGGLE)) {
		// Flips the flag directly, without a sync of its own, because the sync just below covers
		// it. That sync also picks up changes made outside the shell, such as a newly received
		// mod.
		st.sidebarOpen = !st.sidebarOpen;
		qvguiPlaySound(st.sidebarOpen ? FRIENDS_SOUND_OPEN : FRIENDS_SOUND_BACK);
	}
	friendsShellSync();

	if (!friendsShellBlockingModalOpen() && qvguiMenuCancelPressed()) {
		// One press closes one surface. With the chat and the panel both open, the first press
		// closes the chat and the next one the panel.
		if (st.chatFriendHandle) {
			qvguiFriendsChatClose();
			qvguiPlaySound(FRIENDS_SOUND_BACK);
		} else if (st.socialOpen) {
			qvguiFriendsSocialClose();
			qvguiPlaySound(FRIENDS_SOUND_BACK);
		} else if (st.sidebarOpen) {
			qvguiFriendsSidebarClose();
			qvguiPlaySound(FRIENDS_SOUND_BACK);
		}
		friendsShellSync();
	}

	// Typing (a "v" in the chat line) is not talking; a merely focused shell window does not hold the key.
	if (!ImGui::GetIO().WantTextInput && voiceEnabled() && voiceGetCaptureMode() == VOICE_CAPTURE_PUSH_TO_TALK) {
		if (actionPressed(0, ACTION_VOICE_PTT)) {
			voicePttBegin();
		} else if (actionReleased(0, ACTION_VOICE_PTT)) {
			voicePttEnd();
		}
	}

	if (st.sidebarOpen) {
		s_sidebarRender(winW, winH);
	} else {
		// Reset while closed, so the next opening takes focus again.
		s_SidebarShown = false;
	}
	if (st.socialOpen) {
		friendsSocialPanelRender(winW, winH);
	}

	qvguiNatDiagnosticsRender(winW, winH);
	friendsChatPanelRender(winW, winH);
	s_profileModal();
	friendsConvertModalRender();
	friendsReceivedModModalRender();
	s_addFriendModal();
}

// [SECTION] entry points

s32 qvguiFriendsAnySurfaceIsOpen(void)
{
	// Covers more than the panels: a pending conversion, a received mod or NAT diagnostics also
	// count as open.
	return s_needsMenuInput() ? 1 : 0;
}

void qvguiFriendsSidebarOpen(void)
{
	g_FriendsShell.sidebarOpen = true;
	// Synced at once rather than at the next frame, so the shell asks for menu input as soon as
	// the sidebar opens.
	friendsShellSync();
}

void qvguiFriendsSidebarClose(void)
{
	g_FriendsShell.sidebarOpen = false;
	friendsShellSync();
}

void qvguiFriendsSidebarToggle(void)
{
	g_FriendsShell.sidebarOpen = !g_FriendsShell.sidebarOpen;
	friendsShellSync();
}

s32 qvguiFriendsSidebarIsOpen(void)
{
	return g_FriendsShell.sidebarOpen ? 1 : 0;
}

// The tab is left as a request in socialPendingTab, so a panel that is already open can be sent to
// another tab too. The sidebar gives way to the panel. The log line marks only a real change from
// closed to open.
static void s_socialOpenOn(s32 tab)
{
	FriendsShell &st = g_FriendsShell;
	const bool was = st.socialOpen;
	st.socialOpen = true;
	st.socialPendingTab = tab;
	st.sidebarOpen = false;
	friendsShellSync();
	if (!was) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social panel OPEN tab=%d", tab);
	}
}

void qvguiFriendsSocialOpen(void)
{
	s_socialOpenOn(0);
}

void qvguiFriendsSocialOpenPublicMods(void)
{
	// The 4 is a tab index handed on as the pending tab, so it has to follow the panel's tab
	// order.
	s_socialOpenOn(4);
}

void qvguiFriendsSocialClose(void)
{
	// Closing an already closed panel is allowed and leaves no line in the log.
	if (g_FriendsShell.socialOpen) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social panel CLOSE");
	}
	g_FriendsShell.socialOpen = false;
	friendsShellSync();
}

s32 qvguiFriendsSocialIsOpen(void)
{
	return g_FriendsShell.socialOpen ? 1 : 0;
}

s32 qvguiFriendsSocialActiveTab(void)
{
	return g_FriendsShell.socialActiveTab;
}

void qvguiFriendsAddFriendOpen(void)
{
	// The form is not cleared here; s_clearAddFriend does that on closing, so a new opening finds
	// it blank.
	g_FriendsShell.addFriendOpen = true;
	qvguiPlaySound(FRIENDS_SOUND_OPEN);
	friendsShellSync();
}

void qvguiFriendsProfileOpen(u32 friendHandle)
{
	// An unknown handle is ignored without a sound, since the modal would close itself on its
	// first frame. The handle is stored, not the record pointer, so later changes to the store
	// cannot leave it dangling.
	if (!socialFriendByHandle(friendHandle)) {
		return;
	}
	g_FriendsShell.profileFriendHandle = friendHandle;
	qvguiPlaySound(FRIENDS_SOUND_OPEN);
	friendsShellSync();
}

void qvguiFriendsResetForTest(void)
{
	s_clearLocalState();
	friendsPanelClearState();
	g_FriendsShell.socialActiveTab = 0;
	s_SidebarShown = false;
	// Releases directly instead of through friendsShellSync, because a received mod still awaiting
	// an answer would make the sync acquire the entry again. The replacement clock, if set, stays
	// in place.
	menupoolRelease(MENU_TYPE_SOCIAL_SHELL);
	g_FriendsShell.poolWasActive = false;
}
