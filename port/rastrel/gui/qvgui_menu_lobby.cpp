/*
 * The social lobby screen: the full-screen window shown while connected to
 * a server but in no match room. It lists the connected players and the
 * server's rooms, creates a room or joins one that waits in its lobby
 * state, shows the server's connect code when this process is the server,
 * and disconnects after a confirmation. The server's room assignment sets
 * the GUI's "in room" flag, and the lobby layer draws the room screen from
 * then on.
 *
 * Names come from peers (players, rooms, bodies of mods): each is cut to
 * its field and drawn unformatted. A dedicated server sees the lists and
 * Disconnect only, never Create or Join.
 *
 * Index:
 *   [SECTION] state and helpers
 *   [SECTION] graph operations
 *   [SECTION] parts
 *   [SECTION] entry point
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "connectcode.h"
#include "game/mplayer.h"
#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "net.h"
#include "netbuf.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_lobby.h"
#include "qvgui_menu_room_internal.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_OPEN 1
#define SOUND_SELECT 3
#define LOBBY_CODE_MAX 128

static const char kDisconnectPopup[] = "Disconnect from Server?##lobby_disconnect";

// [SECTION] state and helpers

static bool s_CodeGenerated;
static char s_ConnectCode[LOBBY_CODE_MAX];
/* The port the code was made for: a server restarted on another port gets a new code. */
static u16 s_CodePort;
static s32 s_LobbyDisconnectOpenFrame = -1;

static void s_text(const ImVec4 &col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}


static void s_disabledText(const char *text)
{
	s_text(ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], text);
}

static bool s_isDedicated(void)
{
	return netGetMode() == NETMODE_SERVER && g_NetDedicated;
}

static ImVec4 s_titleGlow(void)
{
	return ImGui::ColorConvertU32ToFloat4(qvguiImU32TitleGlow(255));
}

static ImVec4 s_roomStateColour(u8 state)
{
	switch (state) {
	case ROOM_STATE_LOBBY: return ImVec4(0.3f, 1.0f, 0.3f, 1.0f);
	case ROOM_STATE_LOADING: return ImVec4(1.0f, 0.8f, 0.2f, 1.0f);
	case ROOM_STATE_MATCH: return s_titleGlow();
	case ROOM_STATE_POSTGAME: return ImVec4(0.8f, 0.5f, 1.0f, 1.0f);
	default: return ImVec4(0.4f, 0.4f, 0.4f, 0.6f);
	}
}

/* The multiplayer body number of a lobby player's body id; 0 when it names none. */
static s32 s_bodyNumber(s32 index)
{
	const char *id = lobbyGetPlayerBodyId(index);
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	return e && e->type == ASSET_BODY && e->mp_index >= 0 ? e->mp_index : 0;
}

/* Sends the message in g_NetMsgRel to the server. A listen host is its own server, and its own record has no peer
 * that a send would reach: the server's reader takes the message with the host's record as sender, as the room's
 * settings push does. */
static void s_sendReliable(u32 (*serverReader)(netbuf *, netclient *))
{
	if (netGetMode() == NETMODE_SERVER && !g_NetDedicated && g_NetLocalClient) {
		netbuf in;
		memset(&in, 0, sizeof(in));
		netbufStartReadData(&in, g_NetMsgRel.data, g_NetMsgRel.wp);
		in.rp = 1;
		serverReader(&in, g_NetLocalClient);
		netbufStartWrite(&g_NetMsgRel);
		return;
	}
	netSend(g_NetLocalClient, &g_NetMsgRel, 1, NETCHAN_STATE);
}

// [SECTION] graph operations

static s32 lobbyGraphCreateRoom(void *userdata)
{
	(void)userdata;
	sysLogPrintf(LOG_NOTE, "LOBBY: sending CLC_ROOM_CREATE to server");
	netbufStartWrite(&g_NetMsgRel);
	netmsgClcRoomCreateWrite(&g_NetMsgRel, "", ROOM_ACCESS_OPEN, "", 0);
	s_sendReliable(netmsgClcRoomCreateRead);
	return 0;
}

static s32 lobbyGraphDisconnect(void *userdata)
{
	(void)userdata;
	return netDisconnect();
}

// [SECTION] parts

static void s_title(f32 x, f32 y, f32 w, f32 s)
{
	const f32 barH = 39.0f * s;
	qvguiDrawTextGlow(x + 8.0f, y + 2.0f, w - 16.0f, barH - 4.0f);
	const char *title = "Social Lobby";
	const ImVec2 ts = ImGui::CalcTextSize(title);
	ImGui::GetWindowDrawList()->AddText(ImVec2(x + (w - ts.x) * 0.5f, y + (barH - ts.y) * 0.5f),
		qvguiPalImU32(QVPAL_DIALOG_TITLEFG, 255), title);
	qvguiSetCursorBelowTitle(barH);
}

static void s_status(void)
{
	s_text(s_titleGlow(), "Connected to dedicated server");
	ImGui::SameLine();
	char line[64];
	snprintf(line, sizeof(line), "  Players: %d / %d", lobbyGetPlayerCount(), netGetMaxClients());
	s_text(ImVec4(0.9f, 0.9f, 0.5f, 1.0f), line);
}

static void s_connectCode(void)
{
	if (netGetMode() != NETMODE_SERVER) {
		return;
	}
	const u32 cfgPort = netGetServerPort();
	const u16 port = cfgPort >= 1 && cfgPort <= 65535 ? (u16)cfgPort : (u16)CONNECTCODE_DEFAULT_PORT;
	if (s_CodeGenerated && port != s_CodePort) {
		s_CodeGenerated = false;
		s_ConnectCode[0] = '\0';
	}
	if (!s_CodeGenerated) {
		// Until the public address is known (and valid) the code stays empty and is asked again next frame.
		const u32 addr = qvguiLobbyPackIPv4(netGetPublicIP());
		if (addr && connectCodeEncodeWithPort(addr, port, s_ConnectCode, sizeof(s_ConnectCode)) >= 0) {
			s_CodeGenerated = true;
			s_CodePort = port;
			sysLogPrintf(LOG_NOTE, "LOBBY: connect code: %s", s_ConnectCode);
		} else {
			s_ConnectCode[0] = '\0';
		}
	}
	if (!s_ConnectCode[0]) {
		return;
	}
	char line[LOBBY_CODE_MAX + 8];
	snprintf(line, sizeof(line), "Code: %s", s_ConnectCode);
	s_text(ImVec4(1.0f, 0.85f, 0.3f, 1.0f), line);
	ImGui::SameLine();
	if (ImGui::SmallButton("Copy##lobby_code")) {
		ImGui::SetClipboardText(s_ConnectCode);
		sysLogPrintf(LOG_NOTE, "LOBBY: connect code copied to clipboard");
	}
}

static void s_playerLine(s32 index, const lobbyplayer_view &p)
{
	char name[sizeof(p.name) + 8];
	snprintf(name, sizeof(name), "%.*s%s", (int)sizeof(p.name) - 1, p.name, p.isLocal ? " (you)" : "");
	if (p.isLocal) {
		s_text(ImVec4(0.5f, 1.0f, 0.5f, 1.0f), name);
	} else {
		ImGui::TextUnformatted(name);
	}
	const s32 body = s_bodyNumber(index);
	if (body < mpGetNumBodies()) {
		const char *bodyName = mpGetBodyName(body);
		char tag[80];
		snprintf(tag, sizeof(tag), " [%.63s]", bodyName && bodyName[0] ? bodyName : "?");
		ImGui::SameLine(0.0f, 0.0f);
		s_text(ImVec4(0.5f, 0.5f, 0.6f, 0.8f), tag);
	}
	const char *state = nullptr;
	ImVec4 col(1.0f, 0.8f, 0.2f, 0.8f);
	switch (p.state) {
	case 1: state = "connecting..."; break;
	case 2: state = "authenticating..."; break;
	case 3: state = "In Lobby"; col = ImVec4(0.3f, 1.0f, 0.3f, 0.8f); break;
	case 4: state = "In Match"; col = s_titleGlow(); break;
	default: break;
	}
	if (state) {
		char line[32];
		snprintf(line, sizeof(line), "  %s", state);
		ImGui::SameLine(0.0f, 0.0f);
		s_text(col, line);
	}
}

static void s_playersChild(f32 w, f32 h)
{
	if (ImGui::BeginChild("##social_players", ImVec2(w, h), ImGuiChildFlags_Border)) {
		s_text(s_titleGlow(), "Connected Players");
		ImGui::Separator();
		const s32 n = lobbyGetPlayerCount();
		s32 shown = 0;
		for (s32 i = 0; i < n && i < NET_MAX_CLIENTS; i++) {
			lobbyplayer_view p = {};
			if (!lobbyGetPlayerInfo(i, &p)) {
				continue;
			}
			ImGui::PushID(i);
			s_playerLine(i, p);
			ImGui::PopID();
			shown++;
		}
		if (shown == 0) {
			s_disabledText("Waiting for players...");
		}
	}
	ImGui::EndChild();
}

static void s_join(u8 roomId)
{
	qvguiPlaySound(SOUND_SELECT);
	sysLogPrintf(LOG_NOTE, "LOBBY: sending CLC_ROOM_JOIN for room %u", (u32)roomId);
	netbufStartWrite(&g_NetMsgRel);
	netmsgClcRoomJoinWrite(&g_NetMsgRel, roomId, "");
	s_sendReliable(netmsgClcRoomJoinRead);
}

static void s_roomsChild(f32 w, f32 h, f32 s)
{
	if (ImGui::BeginChild("##social_rooms", ImVec2(w, h), ImGuiChildFlags_Border)) {
		s_text(s_titleGlow(), "Active Rooms");
		ImGui::Separator();
		const bool dedicated = s_isDedicated();
		const s32 n = g_RoomCacheCount < 0 ? 0 : g_RoomCacheCount > ROOM_MAX ? ROOM_MAX : g_RoomCacheCount;
		s32 shown = 0;
		for (s32 i = 0; i < n; i++) {
			const room_cache_entry_t &e = g_RoomCache[i];
			// An empty lounge is no room a player would pick.
			if (e.id == 0 && e.client_count == 0) {
				continue;
			}
			shown++;
			ImGui::PushID(i);
			char name[ROOM_NAME_MAX];
			snprintf(name, sizeof(name), "%.*s", ROOM_NAME_MAX - 1, e.name[0] ? e.name : "Unnamed Room");
			s_text(ImVec4(0.9f, 0.9f, 1.0f, 1.0f), name);
			ImGui::SameLine();
			char state[24];
			snprintf(state, sizeof(state), "[%s]", roomStateName(e.state));
			s_text(s_roomStateColour(e.state), state);
			ImGui::SameLine(0.0f, 0.0f);
			char count[32];
			snprintf(count, sizeof(count), "  %d player%s", (s32)e.client_count, e.client_count == 1 ? "" : "s");
			s_text(ImVec4(0.5f, 0.5f, 0.6f, 0.8f), count);
			if (!dedicated && e.state == ROOM_STATE_LOBBY) {
				const f32 bw = 84.0f * s;
				ImGui::SameLine(ImMax(w - 2.0f * ImGui::GetStyle().WindowPadding.x - 4.0f - bw, 0.0f));
				char label[24];
				snprintf(label, sizeof(label), "Join##r%d", (s32)e.id);
				if (ImGui::Button(label, ImVec2(bw, 0.0f))) {
					s_join(e.id);
				}
			}
			ImGui::PopID();
		}
		if (shown == 0) {
			s_disabledText("No active rooms.");
			if (!dedicated) {
				s_disabledText("Create a room to get started.");
			}
		}
	}
	ImGui::EndChild();
}

/* True when the disconnect was confirmed (the window is then already ended). */
static bool s_actions(void)
{
	const bool dedicated = s_isDedicated();
	bool create = false;
	bool disconnect = false;
	if (qvguiBeginActionBar("##lobby_ab")) {
		const f32 aw = ImGui::GetContentRegionAvail().x;
		if (dedicated) {
			disconnect = qvguiActionBarButton("Disconnect", 1, aw) != 0;
		} else {
			create = qvguiActionBarButton("+ Create Room", 0, aw * 0.5f) != 0;
			ImGui::SameLine();
			disconnect = qvguiActionBarButton("Disconnect", 1, ImGui::GetContentRegionAvail().x) != 0;
		}
	}
	qvguiEndActionBar();
	if (create) {
		menuGraphFireNetworkOp(MENU_TYPE_SOCIAL_LOBBY, "create_room", lobbyGraphCreateRoom, nullptr);
	}
	if ((disconnect || qvguiMenuCancelPressed()) && !ImGui::IsPopupOpen(kDisconnectPopup)) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social lobby DISCONNECT confirm OPEN via button/ESC");
		ImGui::OpenPopup(kDisconnectPopup);
		s_LobbyDisconnectOpenFrame = ImGui::GetFrameCount();
		qvguiPlaySound(SOUND_OPEN);
	}
	if (qvguiRenderConfirmModal(kDisconnectPopup, "Disconnect from Server?",
			"Disconnect from the server and return to the main menu?", "Disconnect",
			&s_LobbyDisconnectOpenFrame) == 1) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social lobby DISCONNECT confirmed");
		ImGui::End();
		menuGraphFireNetworkOp(MENU_TYPE_SOCIAL_LOBBY, "disconnect", lobbyGraphDisconnect, nullptr);
		return true;
	}
	return false;
}

// [SECTION] entry point

void qvguiLobbyScreenRender(s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	lobbyUpdate();
	f32 x = 0, y = 0, w = 0, h = 0;
	if (!roomScreenWindowBegin("##social_lobby", &x, &y, &w, &h)) {
		menupoolRelease(MENU_TYPE_SOCIAL_LOBBY);
		return;
	}
	menupoolAcquire(MENU_TYPE_SOCIAL_LOBBY, nullptr, &g_CtxImGuiMenu);
	if (ImGui::IsWindowAppearing()) {
		ImGui::SetWindowFocus();
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social lobby OPEN");
	}
	const f32 s = qvguiScaleFactor();
	ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h),
		qvguiPalImU32(QVPAL_DIALOG_BODYBG, 255));
	qvguiDrawQvDialog(x, y, w, h, nullptr, 1);
	s_title(x, y, w, s);
	s_status();
	s_connectCode();

	ImGui::Separator();
	const f32 bodyH = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
	const f32 childW = ImMax((w - 24.0f * s) / 2.0f, 1.0f);
	const f32 childH = ImMax(bodyH - 60.0f * s, 1.0f);
	s_playersChild(childW, childH);
	ImGui::SameLine(0.0f, 8.0f * s);
	s_roomsChild(childW, childH, s);

	ImGui::Separator();
	s_text(ImVec4(0.3f, 0.4f, 0.5f, 0.6f), "Server Chat  (coming soon)");
	if (s_actions()) {
		return;
	}
	ImGui::End();
}
