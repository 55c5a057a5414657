/*
 * The multiplayer menu: the GUI drawing of the console network dialog
 * g_NetMenuDialog. The console engine decides when the dialog is open; this
 * screen draws it every frame and leaves through the menu graph's edges of
 * the network type. Three parts: hosting a listen server on this computer
 * (or stopping it), the browser over the recent servers, and joining by
 * connect code.
 *
 * The code field is g_NetJoinAddr, the buffer the console dialog types into
 * too: it always holds a code. Connect turns the code into an address text
 * of the screen's own and joins that through the connection waterfall.
 * Hosting while joined to a server disconnects first, in the same click.
 *
 * Main thread only; the NAT statuses come from their workers' getters.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] conversions and statuses
 *   [SECTION] graph operations
 *   [SECTION] parts
 *   [SECTION] render
 *   [SECTION] registration
 */
#include "qvgui_menu_network.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "bootsvc.h"
#include "connectcode.h"
#include "framesvc.h"
#include "game/menu.h"
#include "menugraph.h"
#include "menupool.h"
#include "net.h"
#include "netmenus.h"
#include "netpunch.h"
#include "netquery.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "screenmanifest.h"
#include "strutil.h"
#include "stun.h"
#include "system.h"

#define SOUND_SELECT 3
#define SOUND_LIST 10
#define SOUND_CANCEL 13
// Length without the terminator: the paste buffer and the code field both add one for it.
#define CODE_MAX 256

// [SECTION] state

static s32 s_HostPort = NET_DEFAULT_PORT;
// Remote players only. Slot 0 belongs to the host, so s_host adds one: 7 here asks the server for
// 8 clients.
static s32 s_HostMaxRemotes = 7;
// Message of the last failed host attempt. It lives across frames because the click happens once
// while s_hostPart draws the text every frame; a new attempt, a stop or reopening the menu clears
// it.
static char s_HostErr[160];
/* The address the code converts into; g_NetJoinAddr keeps the code. */
static char s_JoinAddress[NET_ADDR_MAX];
static bool s_Registered;
// What the last drawn frame showed. It is not cleared between frames, so the rectangles of
// controls that were not drawn keep their older values: while hosting, the port and host button
// entries are stale, and hosting tells which set applies.
static MultiplayerMenuView s_View;

// Points at the static itself, so the contents change with the next drawn frame; copy what must
// outlast it.
const MultiplayerMenuView *qvguiMenuNetworkLastView(void)
{
	return &s_View;
}

// Clears this screen's own statics only; g_NetJoinAddr keeps its code. With s_Registered false,
// the next register call binds the dialog again.
void qvguiMenuNetworkResetForTests(void)
{
	s_HostPort = NET_DEFAULT_PORT;
	s_HostMaxRemotes = 7;
	s_HostErr[0] = '\0';
	s_JoinAddress[0] = '\0';
	s_Registered = false;
	s_View = {};
}

// Bounds of the item submitted last, so it has to be called right after the control it records,
// before another one is drawn.
static MultiplayerMenuRect s_itemRect(void)
{
	const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
	return {a.x, a.y, b.x, b.y};
}

// [SECTION] conversions and statuses

static const char *s_natStatus(s32 st)
{
	// UPnP and STUN share this table because both getters are read with the same numbers, 0 to 3;
	// another value shows as a question mark.
	switch (st) {
	case 0: return "Idle";
	case 1: return "Working…";
	case 2: return "OK";
	case 3: return "Failed";
	default: return "?";
	}
}

const char *fmtUpnpStatus(s32 st)
{
	return s_natStatus(st);
}

const char *fmtStunStatus(s32 st)
{
	return s_natStatus(st);
}

s32 addrStringToConnectCode(const char *addrStr, char *buf, s32 bufsize)
{
	// The null test comes first, so the converter is not reached without an address, and its
	// result is reduced to 1 or 0.
	return addrStr && netMenuAddrStringToConnectCode(addrStr, buf, bufsize) ? 1 : 0;
}

s32 connectCodeToAddrString(const char *code, char *buf, s32 bufsize)
{
	return code && netMenuConnectCodeToAddrString(code, buf, bufsize) ? 1 : 0;
}

// [SECTION] graph operations

s32 networkGraphStartServer(void *userdata)
{
	// The request is a local of s_host, so it may only be read during the fire call and must not
	// be stored. A null request gives -99, which s_host reports as a plain error number.
	const NetworkHostRequest *r = (const NetworkHostRequest *)userdata;
	return r ? netStartServer((u32)r->port, r->maxclients) : -99;
}

s32 networkGraphStartClient(void *userdata)
{
	return userdata ? netStartClientWithHolePunch((const char *)userdata) : -99;
}

s32 networkGraphDisconnect(void *userdata)
{
	(void)userdata;
	return netDisconnect();
}

// [SECTION] parts

static void s_heading(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TitleGlow(255));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
	ImGui::Separator();
}

static void s_host(void)
{
	s_HostErr[0] = '\0';
	qvguiPlaySound(SOUND_SELECT);
	// Leaving the joined server has to come before the start call, whose -1 is reported as being
	// in a session already.
	if (g_NetMode == NETMODE_CLIENT) {
		menuGraphFireNetworkOp(MENU_TYPE_NETWORK, "disconnect", networkGraphDisconnect, nullptr);
	}
	// Set before the server starts. s_firstFrame reads g_NetServerPort back, so the port field
	// shows this choice when the menu is opened again.
	g_NetServerPort = (u32)s_HostPort;
	g_NetMenuPort = s_HostPort;
	NetworkHostRequest req = {s_HostPort, s_HostMaxRemotes + 1};
	const s32 rc = menuGraphFireNetworkOp(MENU_TYPE_NETWORK, "host", networkGraphStartServer, &req);
	// Only success leaves the menu. Failures keep it open with a message, so the player can change
	// the port and press again.
	if (rc == 0) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: listen host started port=%d maxclients=%d", req.port, req.maxclients);
		menuGraphFirePop(MENU_TYPE_NETWORK, "host_started");
	} else if (rc == -1) {
		snprintf(s_HostErr, sizeof(s_HostErr), "Already in a network session.");
	} else if (rc == -2) {
		snprintf(s_HostErr, sizeof(s_HostErr), "Could not listen on that port (in use or denied).");
	} else {
		snprintf(s_HostErr, sizeof(s_HostErr), "Host failed (error %d).", rc);
	}
}

static void s_hostPart(f32 s)
{
	s_heading("Host game (this PC)");
	// A dedicated server is not a listen host, so it falls through to the hosting form below.
	const bool listenHost = g_NetMode == NETMODE_SERVER && !g_NetDedicated;
	s_View.hosting = listenHost ? 1 : 0;
	if (listenHost) {
		ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TintSuccess(255));
		ImGui::TextUnformatted("You are hosting.");
		ImGui::PopStyleColor();
		ImGui::TextDisabled("UPnP: %s  |  STUN: %s", fmtUpnpStatus(netUpnpGetStatus()), fmtStunStatus(stunGetStatus()));
		if (ImGui::Button("Stop hosting")) {
			qvguiPlaySound(SOUND_SELECT);
			menuGraphFireNetworkOp(MENU_TYPE_NETWORK, "disconnect", networkGraphDisconnect, nullptr);
			s_HostErr[0] = '\0';
		}
		s_View.stop = s_itemRect();
		// The form below is skipped while hosting. After a stop it comes back on a later frame,
		// once g_NetMode is no longer the server mode.
		return;
	}
	ImGui::TextWrapped("Start a listen server: you stay in slot 0; friends join with your connect code (shown in the "
					   "lobby overlay). Default UDP port is stored in qv.ini as Net.Server.Port.");
	ImGui::SetNextItemWidth(140.0f * s);
	ImGui::InputInt("Port##host", &s_HostPort, 1, 100);
	s_View.port = s_itemRect();
	// The input field accepts any typed integer, so the range is forced here, before the button
	// can use it: 0 becomes 1 and 70000 becomes 65535.
	s_HostPort = s_HostPort < 1 ? 1 : s_HostPort > 65535 ? 65535 : s_HostPort;
	ImGui::SliderInt("Max remote players", &s_HostMaxRemotes, 1, 31, "%d");
	s_View.maxRemotes = s_itemRect();
	// A slider's bounds hold for dragging, but a value typed into it with Ctrl+click can pass
	// them; 40 becomes 31, which makes 32 clients with the host.
	s_HostMaxRemotes = s_HostMaxRemotes < 1 ? 1 : s_HostMaxRemotes > 31 ? 31 : s_HostMaxRemotes;
	ImGui::TextDisabled("NAT discovery runs after the server binds (UPnP %s, STUN %s).",
		fmtUpnpStatus(netUpnpGetStatus()), fmtStunStatus(stunGetStatus()));
	if (s_HostErr[0]) {
		ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TintDanger(255));
		ImGui::TextWrapped("%s", s_HostErr);
		ImGui::PopStyleColor();
	}
	const bool pressed = ImGui::Button("Host game / Go online", ImVec2(-1.0f, 0.0f));
	s_View.host = s_itemRect();
	if (g_NetMode == NETMODE_CLIENT) {
		ImGui::TextDisabled("Joining: the Host button disconnects you first, then starts hosting.");
	}
	// Acted on after the whole part is drawn, since hosting can change g_NetMode and pop the menu.
	// An error set here appears on the next frame, because its text was drawn above.
	if (pressed) {
		s_host();
	}
}

static void s_browserPart(f32 s, f32 innerW, f32 bodyH)
{
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TitleGlow(255));
	ImGui::TextUnformatted("Server Browser");
	ImGui::PopStyleColor();
	// Puts the button 60 scaled units before the right edge: at scale 1 and a width of 400 it
	// starts at 340.
	ImGui::SameLine(ImMax(innerW - 60.0f * s, 0.0f));
	if (ImGui::SmallButton("Refresh")) {
		qvguiPlaySound(SOUND_SELECT);
		netQueryRecentServers();
	}
	s_View.refresh = s_itemRect();
	ImGui::Separator();
	// The list takes 55 percent of the body after 100 scaled units are set aside: a body of 500 at
	// scale 1 gives 220. The floor of 1 matters because a child size of zero or less means "fill
	// the remaining space".
	const f32 listH = ImMax((bodyH - 100.0f * s) * 0.55f, 1.0f);
	s_View.serverCount = 0;
	if (ImGui::BeginChild("##server_list", ImVec2(innerW, listH), ImGuiChildFlags_Border)) {
		const s32 n = netRecentServerGetCount();
		s32 shown = 0;
		// The limit of eight is on the index, so an entry that cannot be read still uses up one of
		// the eight, and serverCount cannot pass eight.
		for (s32 i = 0; i < n && i < 8; i++) {
			char addr[NET_ADDR_MAX];
			u8 flags = 0, numClients = 0, maxClients = 0;
			s32 online = 0;
			if (!netRecentServerGetInfo(i, addr, sizeof(addr), &flags, &numClients, &maxClients, &online)) {
				continue;
			}
			shown++;
			// Bit 0 of the flags separates a running match from the lobby and counts only when the
			// server is online.
			const char *status = !online ? "Offline" : (flags & 1) ? "In Game" : "Lobby";
			const ImVec4 colour = !online ? ImVec4(0.5f, 0.5f, 0.5f, 1.0f)
				: (flags & 1)             ? ImVec4(1.0f, 0.6f, 0.2f, 1.0f)
										  : ImVec4(0.3f, 1.0f, 0.3f, 1.0f);
			// The row index goes into the ids, so two saved servers with the same code stay
			// separate controls.
			ImGui::PushID(i);
			char code[NET_ADDR_MAX];
			// An address that has no code keeps its row and status but is plain text, so it cannot
			// be picked.
			if (!addrStringToConnectCode(addr, code, sizeof(code))) {
				ImGui::TextDisabled("%-30s", "Invalid saved address");
			} else {
				char label[NET_ADDR_MAX + 8];
				snprintf(label, sizeof(label), "%-30s", code);
				// The width is that of the text, since zero would stretch the row over the whole
				// line and leave no room for the status beside it. Picking a row only fills the
				// code field; joining still takes Connect.
				if (ImGui::Selectable(label, false, 0, ImVec2(ImGui::CalcTextSize(label).x, 0.0f))) {
					snprintf(g_NetJoinAddr, NET_ADDR_MAX, "%s", code);
					qvguiPlaySound(SOUND_LIST);
				}
			}
			// Indexed by shown rows, not by i, so skipped entries leave no gaps.
			s_View.servers[s_View.serverCount++] = s_itemRect();
			ImGui::SameLine();
			ImGui::TextColored(colour, "[%s]", status);
			ImGui::SameLine();
			ImGui::TextColored(ImVec4(0.6f, 0.6f, 0.7f, 0.9f), "%u/%u", (u32)numClients, (u32)maxClients);
			ImGui::PopID();
		}
		if (!shown) {
			ImGui::TextUnformatted("No servers found.");
			ImGui::TextDisabled("Add a server address below, or check your network.");
		}
	}
	// Called even when BeginChild returned false, as ImGui requires for child windows.
	ImGui::EndChild();
}

/* The clipboard's text with trailing spaces, tabs and line ends removed. */
static void s_paste(void)
{
	const char *clip = ImGui::GetClipboardText();
	char text[CODE_MAX + 1];
	snprintf(text, sizeof(text), "%s", clip ? clip : "");
	size_t n = strlen(text);
	while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r')) {
		text[--n] = '\0';
	}
	snprintf(g_NetJoinAddr, NET_ADDR_MAX, "%s", text);
	// Control characters are stripped from a copy for the log line only; the code field keeps the
	// text as pasted.
	char clean[NET_ADDR_MAX];
	snprintf(clean, sizeof(clean), "%s", g_NetJoinAddr);
	strStripControl(clean);
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: network menu PASTE code=\"%s\"", clean);
	qvguiPlaySound(SOUND_LIST);
}

static void s_connect(void)
{
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: network menu CONNECT pressed");
	qvguiPlaySound(SOUND_SELECT);
	// The result goes into s_JoinAddress, so the field still shows the code afterwards. A code
	// that does not convert ends here with a log line, and the menu stays as it is.
	if (!connectCodeToAddrString(g_NetJoinAddr, s_JoinAddress, sizeof(s_JoinAddress))) {
		sysLogPrintf(LOG_WARNING, "MENU_IMGUI: invalid connect code");
		return;
	}
	// The joining dialog opens only when the start call returned 0; otherwise this menu stays on
	// top and the code can be corrected.
	if (menuGraphFireNetworkOp(MENU_TYPE_NETWORK, "join", networkGraphStartClient, s_JoinAddress) == 0) {
		menuGraphFirePushDialog(MENU_TYPE_NETWORK, "joining", &g_NetJoiningDialog);
	}
}

/* The code field's Return this frame: the menu accept it also is must not press Back. */
static bool s_FieldEnter;

static void s_directPart(f32 s, f32 innerW)
{
	ImGui::Spacing();
	s_heading("Direct Connect");
	ImGui::TextColored(ImVec4(0.6f, 0.6f, 0.7f, 1.0f), "Enter connect code");
	ImGui::SetNextItemWidth(ImMax(innerW - 120.0f * s, 40.0f * s));
	const bool enter =
		ImGui::InputText("##address", g_NetJoinAddr, CODE_MAX + 1, ImGuiInputTextFlags_EnterReturnsTrue);
	s_View.address = s_itemRect();
	// Return also ends editing, so the field may no longer count as active later in the frame;
	// renderMultiplayerMenu uses this flag to treat the frame as typing all the same.
	s_FieldEnter = enter;
	// Focus and right click are read before the Connect button is submitted, because these queries
	// describe the last item.
	const bool fieldFocused = ImGui::IsItemFocused() || ImGui::IsItemActive();
	const bool rightClick = ImGui::IsItemClicked(ImGuiMouseButton_Right);
	ImGui::SameLine();
	const bool empty = g_NetJoinAddr[0] == '\0';
	ImGui::BeginDisabled(empty);
	const bool pressed = ImGui::Button("Connect", ImVec2(100.0f * s, 0.0f));
	ImGui::EndDisabled();
	s_View.connect = s_itemRect();
	if (rightClick || (fieldFocused && actionPressed(0, ACTION_TEXT_PASTE))) {
		if (ImGui::GetActiveID() == ImGui::GetID("##address")) {
			/* The field's own copy of the text would overwrite the paste. */
			ImGui::ClearActiveID();
		}
		s_paste();
	}
	// The text is tested again because Return does not go through the disabled button, and because
	// a paste just above may have changed it.
	if ((enter || pressed) && g_NetJoinAddr[0]) {
		s_connect();
	}
}

// [SECTION] render

/* The agent's name of player 0 without its line end. */
static void s_agentName(char *out, size_t size)
{
	// The precision stops the read at the end of the name array, so a name that fills it without a
	// terminator is not overrun.
	snprintf(out, size, "%.*s", (int)sizeof(g_PlayerConfigsArray[0].base.name), g_PlayerConfigsArray[0].base.name);
	out[strcspn(out, "\n")] = '\0';
}

static void s_firstFrame(void)
{
	ImGui::SetWindowFocus();
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: network/join menu OPEN");
	// A stored port outside 1 to 65535, such as 0, falls back to the default.
	s_HostPort = g_NetServerPort >= 1 && g_NetServerPort <= 65535 ? (s32)g_NetServerPort : NET_DEFAULT_PORT;
	s_HostErr[0] = '\0';
	// The last joined address is offered as a code only when the field is empty, so a code typed
	// earlier survives reopening. If it does not convert, the field is emptied again to drop any
	// partial text.
	if (!g_NetJoinAddr[0] && !addrStringToConnectCode(g_NetLastJoinAddr, g_NetJoinAddr, NET_ADDR_MAX)) {
		g_NetJoinAddr[0] = '\0';
	}
	netQueryRecentServers();
}

s32 renderMultiplayerMenu(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)dialog;
	(void)menu;
	(void)winW;
	(void)winH;
	const f32 s = qvguiScaleFactor();
	f32 x = 0, y = 0, w = 0, h = 0;
	if (!qvguiMenuWindowBegin("##multiplayer_menu", &x, &y, &w, &h)) {
		return 1;
	}
	const bool appearing = ImGui::IsWindowAppearing();
	if (appearing) {
		s_firstFrame();
	}
	// Runs every frame before the rows are drawn, so the browser shows the newest state of the
	// queries sent on opening and by Refresh.
	netPollRecentServers();
	ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), qvguiPalImU32(QVPAL_DIALOG_BODYBG, 255));
	char agent[32], title[64];
	s_agentName(agent, sizeof(agent));
	if (agent[0]) {
		snprintf(title, sizeof(title), "Multiplayer - %s", agent);
	} else {
		snprintf(title, sizeof(title), "Multiplayer");
	}
	qvguiDrawQvDialog(x, y, w, h, title, 1);
	qvguiSetCursorBelowTitle(39.0f * s);

	// Leaves room under the scrolling body for the action bar, so Back stays visible however far
	// the body is scrolled.
	const f32 bodyH = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
	if (ImGui::BeginChild("##mp_body", ImVec2(0.0f, bodyH), ImGuiChildFlags_Border, ImGuiWindowFlags_NavFlattened)) {
		/* Never wider than the body: its scroll bar would cover the Connect button. */
		const f32 innerW =
			ImMax(ImMin(w - 4.0f * ImGui::GetStyle().WindowPadding.x, ImGui::GetContentRegionAvail().x), 1.0f);
		s_hostPart(s);
		s_browserPart(s, innerW, bodyH);
		s_directPart(s, innerW);
	}
	ImGui::EndChild();

	bool back = false;
	// Navigation focus is read before the action bar opens, while the id of Back is computed
	// inside it, because ids depend on the current window.
	const ImGuiID nav = ImGui::GetFocusID();
	const bool typing = ImGui::IsAnyItemActive() || s_FieldEnter;
	if (qvguiBeginActionBar("##mp_net_ab")) {
		/* Back takes the menu accept unless navigation sits on another control. */
		const bool backFocused = !typing && (nav == 0 || nav == ImGui::GetID("Back"));
		back = qvguiActionBarButton("Back", backFocused ? 1 : 0, ImGui::GetContentRegionAvail().x) != 0;
		s_View.back = s_itemRect();
	}
	qvguiEndActionBar();
	// Copied after the three parts ran, so the view includes this frame's clicks, edits and
	// clamping.
	s_View.hostPort = s_HostPort;
	s_View.hostMaxRemotes = s_HostMaxRemotes;
	snprintf(s_View.hostErr, sizeof(s_View.hostErr), "%s", s_HostErr);
	snprintf(s_View.joinAddress, sizeof(s_View.joinAddress), "%s", g_NetJoinAddr);
	/* Escape in the code field only leaves the field. */
	if (back || (!appearing && !typing && qvguiMenuCancelPressed())) {
		// The cancel key is ignored on the opening frame, while the Back button is not.
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: network/join menu CLOSE via Back/ESC");
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_NETWORK, "back");
	}
	// Still needed after a pop: the window begun above has to be closed in the same frame.
	ImGui::End();
	return 1;
}

// [SECTION] registration

static const char *const s_ManifestIds[] = {"base:lang_mpmenu", "base:lang_misc"};
// Runs parallel to s_ManifestIds, entry for entry; a new id needs a type here and a higher count
// in the register call.
static const u8 s_ManifestTypes[] = {SMFST_LANG, SMFST_LANG};

void qvguiMenuNetworkRegister(void)
{
	// Repeated calls bind nothing twice, but the log line below is written on each call.
	if (!s_Registered) {
		s_Registered = true;
		qvguiHotswapRegister(&g_NetMenuDialog, renderMultiplayerMenu, "Multiplayer");
		screenManifestRegister(&g_NetMenuDialog, s_ManifestIds, s_ManifestTypes, 2);
	}
	sysLogPrintf(LOG_NOTE, "qvgui_menu_network: Registered Multiplayer menu");
}
