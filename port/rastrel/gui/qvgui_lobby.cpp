/*
 * The lobby layer: from the network mode, the dedicated server's info and
 * log windows, the listen host's info window, the room or social lobby
 * screen, the mod download prompt and bars, the preparation status, the
 * in-game player sidebar and the network kill feed; and the flags of the
 * match room and the local room screen. Texts that come from peers, mods
 * or the log (names, ids, log lines) are copied with their bounds and drawn
 * unformatted.
 *
 * Sections: helpers, flags, dispatcher, server and host windows,
 * distribution overlays, network kill feed.
 */
#include "qvgui_lobby.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "framesvc.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_style.h"
#include "system.h"

// Chooses between the room screen and the social lobby in qvguiLobbyRender; leaving the network
// clears it.
static bool s_InRoom;
// The network mode seen by the previous qvguiLobbyRender, kept to notice the change from a live
// mode to 0.
static s32 s_LastMode;
// Read by the dispatcher only while the network mode is 0. A network session does not clear it, so
// the local room is drawn again afterwards unless qvguiSoloRoomClose ran meanwhile.
static bool s_SoloRoomActive;
static bool s_PromptShown;
// Set by each of the prompt's three buttons, and kept until the transfer state is idle or done.
static bool s_PromptDone;

// [SECTION] helpers

static constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
	ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
	ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

static ImU32 s_warning(void)
{
	return qvguiRgbaToImU32(qvguiGetTextWarning(), -1);
}

static void s_text(ImU32 col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	// Unformatted, so a percent sign in a player name or log line is drawn as it is.
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

/* Formats with the overlay's own constant format; peer texts only ever arrive as arguments. */
static void s_textf(ImU32 col, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void s_textf(ImU32 col, const char *fmt, ...)
{
	// Longer results are cut at 511 characters.
	char buf[512];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	s_text(col, buf);
}

/* The current window's text at px pixels. */
static void s_fontPx(f32 px)
{
	const f32 base = ImGui::GetCurrentContext()->FontBaseSize;
	// Without a base size there is nothing to scale from, and dividing by it would give an
	// infinite scale. With a base of 20, asking for 14 px sets 0.7.
	if (base > 0.0f) {
		ImGui::SetWindowFontScale(px / base);
	}
}

/* Distribution and kill-feed sizes: b × n, rounded down to a whole pixel. */
static f32 s_bpx(s32 winH, f32 n)
{
	// Sizes are given for a height of 720: at 1080, 14 becomes 21. Below 360 the factor stays at
	// 0.5, so 14 never shrinks under 7.
	f32 b = (f32)winH / 720.0f;
	if (b < 0.5f) {
		b = 0.5f;
	}
	return floorf(b * n);
}

u32 qvguiLobbyPackIPv4(const char *text)
{
	if (!text) {
		return 0;
	}
	u32 addr = 0;
	const char *p = text;
	for (s32 part = 0; part < 4; part++) {
		if (part > 0) {
			if (*p != '.') {
				return 0;
			}
			p++;
		}
		u32 v = 0;
		s32 digits = 0;
		// Reads one digit more than is allowed, so that "1234" is refused by the count below; the
		// limit also keeps v at 9999 or less, far from overflow. Leading zeros are plain decimal:
		// "010" is 10.
		while (*p >= '0' && *p <= '9' && digits < 4) {
			v = v * 10 + (u32)(*p - '0');
			p++;
			digits++;
		}
		if (digits == 0 || digits > 3 || v > 255) {
			return 0;
		}
		addr |= v << (8 * part);
	}
	// An HTTP answer may end its line; anything else after the fourth number is not an address.
	while (*p == '\r' || *p == '\n' || *p == ' ' || *p == '\t') {
		p++;
	}
	return *p == '\0' ? addr : 0;
}

// 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB". A buffer too small gets a
// shortened but terminated text.
void qvguiLobbyFormatBytes(u32 bytes, char *buf, s32 size)
{
	if (!buf || size <= 0) {
		return;
	}
	if (bytes < 1024u) {
		snprintf(buf, (size_t)size, "%u B", bytes);
	} else if (bytes <= 1048575u) {
		snprintf(buf, (size_t)size, "%.1f KB", (f64)bytes / 1024.0);
	} else {
		snprintf(buf, (size_t)size, "%.1f MB", (f64)bytes / 1048576.0);
	}
}

/* The connect code of the public address, or empty while it is not known. */
static void s_connectCode(char *code, s32 size)
{
	code[0] = '\0';
	const char *ip = netGetPublicIP();
	if (!ip || !ip[0]) {
		return;
	}
	// A negative result empties the buffer again, as callers take a non-empty first character to
	// mean a usable code.
	if (connectCodeEncode(qvguiLobbyPackIPv4(ip), code, size) < 0) {
		code[0] = '\0';
	}
}

/* The code in the success tint with its Copy button; a clipboard that refuses the text changes nothing. */
static bool s_codeLine(const char *buttonLabel)
{
	char code[128];
	s_connectCode(code, sizeof(code));
	// Nothing is drawn without a code; the false result lets the caller show the port in its
	// place.
	if (!code[0]) {
		return false;
	}
	s_text(qvguiImU32TintSuccess(-1), code);
	ImGui::SameLine();
	if (ImGui::SmallButton(buttonLabel)) {
		ImGui::SetClipboardText(code);
	}
	return true;
}

// [SECTION] flags

void qvguiSetInRoom(s32 inRoom)
{
	s_InRoom = inRoom != 0;
}

s32 qvguiIsInRoom(void)
{
	return s_InRoom ? 1 : 0;
}

// A fresh start: the room screen is reset before it is put into solo mode. qvguiSoloRoomReturn
// does the same without the reset, so the screen keeps what it had.
void qvguiSoloRoomOpen(void)
{
	s_SoloRoomActive = true;
	qvguiRoomScreenReset();
	qvguiRoomScreenSetSolo(1);
}

void qvguiSoloRoomReturn(void)
{
	s_SoloRoomActive = true;
	qvguiRoomScreenSetSolo(1);
}

void qvguiSoloRoomClose(void)
{
	s_SoloRoomActive = false;
	qvguiRoomScreenSetSolo(0);
}

s32 qvguiSoloRoomIsActive(void)
{
	return s_SoloRoomActive ? 1 : 0;
}

// [SECTION] dispatcher

void qvguiLobbyRender(s32 winW, s32 winH)
{
	const s32 mode = netGetMode();
	// The reset runs on the step from a live mode to 0 only: for modes 1, 1, 0, 0 it happens at
	// the first 0, which also stores 0 so that the next frame takes the first branch.
	if (s_LastMode == 0) {
		s_LastMode = mode;
	} else if (mode == 0) {
		// The network was left: once, the room and the countdown go with it.
		s_InRoom = false;
		qvguiCountdownReset();
		s_LastMode = 0;
	} else {
		s_LastMode = mode;
	}

	if (mode == 0) {
		if (s_SoloRoomActive) {
			qvguiRoomScreenRender(winW, winH);
		}
		return;
	}
	// Tested before the local client's lobby check: a dedicated server gets its own windows plus
	// the social lobby, never the room screen or the distribution overlays.
	if (mode == 1 && g_NetDedicated) {
		renderDedicatedServerOverlay(winW, winH, netLobbyGetClientCount());
		qvguiLobbyScreenRender(winW, winH);
		return;
	}
	// From here on it is a listen host or a client. The host window is added for mode 1 only,
	// while the distribution overlays go over both kinds of screen.
	if (netLocalClientInLobby()) {
		if (mode == 1) {
			renderListenHostOverlay(winW, winH, netLobbyGetClientCount());
		}
		if (s_InRoom) {
			qvguiRoomScreenRender(winW, winH);
		} else {
			qvguiLobbyScreenRender(winW, winH);
		}
		qvguiDistribOverlayRender(winW, winH);
		qvguiHostDistribOverlayRender(winW, winH);
		return;
	}
	if (netLobbyGetClientCount() <= 0) {
		return;
	}
	// The sidebar gives way while a normal multiplayer match runs; the network kill feed is drawn
	// in either case.
	if (!qvguiPauseGetNormMplayerIsRunning()) {
		renderInGameSidebar(winW, winH);
	}
	qvguiKillFeedRender(winW, winH);
}

/* The GUI pass's lobby and server overlays. */
extern "C" void qvguiLobbyServerOverlaysRender(s32 winW, s32 winH)
{
	qvguiLobbyRender(winW, winH);
}

// [SECTION] server and host windows

static ImU32 s_logColour(const char *line)
{
	// Only a prefix at the very start of the line counts, and case matters.
	if (strncmp(line, "ERROR:", 6) == 0) {
		return qvguiImU32TintDanger(-1);
	}
	if (strncmp(line, "WARNING:", 8) == 0) {
		return s_warning();
	}
	if (strncmp(line, "CHAT:", 5) == 0) {
		return qvguiImU32TintSuccess(-1);
	}
	return ImGui::GetColorU32(ImVec4(0.7f, 0.7f, 0.8f, 0.9f));
}

static void s_serverLog(s32 winW, s32 winH, f32 a)
{
	// Top and height are chosen so that the box ends 10 units above the bottom edge: at a height
	// of 480 it runs from 302 to 470.
	ImGui::SetNextWindowPos(ImVec2(10.0f * a, 0.65f * (f32)winH - 10.0f * a));
	ImGui::SetNextWindowSize(ImVec2((f32)winW / 2.0f, 0.35f * (f32)winH));
	ImGui::SetNextWindowBgAlpha(0.75f);
	if (ImGui::Begin("##server_log", nullptr, kFixedWindow)) {
		s_text(qvguiImU32TintInfo(-1), "Server Log");
		ImGui::Separator();
		if (ImGui::BeginChild("##log_scroll")) {
			// Taken before the lines are laid out: the log sticks to its end only if the view was
			// already within 20 px of it, so someone who scrolled up to read is not pulled down.
			const bool follow = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 20.0f;
			const s32 count = sysLogRingGetCount();
			// Only the lines in view are laid out: the ring holds up to 2,048.
			ImGuiListClipper clipper;
			clipper.Begin(count);
			while (clipper.Step()) {
				for (s32 i = clipper.DisplayStart; i < clipper.DisplayEnd; i++) {
					const char *line = sysLogRingGetLine(i);
					s_text(s_logColour(line), line);
				}
			}
			clipper.End();
			// Has to come after the clipper's End, which moves the cursor past the whole list;
			// only then does "here" mean the last line.
			if (follow) {
				ImGui::SetScrollHereY(1.0f);
			}
		}
		// EndChild and End are called whatever their Begin calls returned, as the library
		// requires.
		ImGui::EndChild();
	}
	ImGui::End();
}

void renderDedicatedServerOverlay(s32 winW, s32 winH, s32 clientCount)
{
	// The server, host and sidebar windows are laid out in units of 1/480 of the window height,
	// unlike the distribution overlays, which use s_bpx.
	const f32 a = (f32)winH / 480.0f;
	ImGui::SetNextWindowPos(ImVec2(10.0f * a, 10.0f * a));
	ImGui::SetNextWindowSize(ImVec2(260.0f * a, 80.0f * a));
	ImGui::SetNextWindowBgAlpha(0.85f);
	if (ImGui::Begin("##dedicated_server_info", nullptr, kFixedWindow)) {
		s_text(s_warning(), "DEDICATED SERVER");
		ImGui::Separator();
		if (!s_codeLine("Copy")) {
			s_textf(ImGui::GetColorU32(ImGuiCol_Text), "Port: %u (UPnP inactive)", (u32)netGetServerPort());
		}
		s_textf(ImGui::GetColorU32(ImGuiCol_Text), "Players: %d / %d", clientCount, netGetMaxClients());
	}
	ImGui::End();
	s_serverLog(winW, winH, a);
}

void renderListenHostOverlay(s32 winW, s32 winH, s32 clientCount)
{
	(void)winW;
	const f32 a = (f32)winH / 480.0f;
	ImGui::SetNextWindowPos(ImVec2(10.0f * a, 10.0f * a));
	ImGui::SetNextWindowSize(ImVec2(280.0f * a, 72.0f * a));
	ImGui::SetNextWindowBgAlpha(0.85f);
	if (ImGui::Begin("##listen_host_info", nullptr, kFixedWindow)) {
		s_text(qvguiImU32TintInfo(-1), "HOSTING (THIS PC)");
		ImGui::Separator();
		if (!s_codeLine("Copy##listenhost")) {
			s_textf(ImGui::GetColorU32(ImGuiCol_Text), "Port %u (discovering WAN\xE2\x80\xA6)", (u32)netGetServerPort());
		}
		s_textf(ImGui::GetColorU32(ImGuiCol_Text), "Players: %d / %d", clientCount, netGetMaxClients());
	}
	ImGui::End();
}

void renderInGameSidebar(s32 winW, s32 winH)
{
	const s32 players = lobbyGetPlayerCount();
	if (players <= 0) {
		return;
	}
	const f32 a = (f32)winH / 480.0f;
	// 28 units a player plus 30 for the heading: three players need 114. The limit is 192 units,
	// so from six players (198) on the list scrolls instead of growing.
	f32 h = ((f32)players * 28.0f + 30.0f) * a;
	if (h > 0.4f * (f32)winH) {
		h = 0.4f * (f32)winH;
	}
	ImGui::SetNextWindowPos(ImVec2((f32)winW - 210.0f * a, 10.0f * a));
	ImGui::SetNextWindowSize(ImVec2(200.0f * a, h));
	ImGui::SetNextWindowBgAlpha(0.65f);
	if (ImGui::Begin("##ingame_players", nullptr, kFixedWindow)) {
		s_textf(qvguiImU32TintInfo(-1), "Connected: %d", players);
		ImGui::Separator();
		for (s32 i = 0; i < players; i++) {
			// Cleared for each player, so nothing from the previous row can carry over.
			lobbyplayer_view v = {};
			if (!lobbyGetPlayerInfo(i, &v) || !v.active) {
				continue;
			}
			ImU32 dot;
			switch (v.state) {
			case 1:
			case 2: dot = s_warning(); break;
			case 3: dot = qvguiImU32TintSuccess(-1); break;
			case 4: dot = qvguiImU32TintInfo(-1); break;
			default: dot = IM_COL32(128, 128, 128, 255); break;
			}
			const ImVec2 c = ImGui::GetCursorScreenPos();
			// The draw list takes no layout space, so the cursor is moved past the dot by hand. At
			// a = 1 the dot covers 2 to 8 px and the name starts at 12.
			ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(c.x + 3.0f * a + 2.0f, c.y + 8.0f * a), 3.0f * a, dot, 12);
			ImGui::SetCursorScreenPos(ImVec2(c.x + 6.0f * a + 6.0f, c.y));
			char name[sizeof(v.name)];
			// The precision stops the read inside the array even if the name fills it without a
			// terminator. The same form is used for the component ids and kill-feed texts.
			snprintf(name, sizeof(name), "%.*s", (int)sizeof(v.name) - 1, v.name);
			// Leader is tested first, so a local player who leads gets the leader's colour.
			const ImU32 col = v.isLeader ? s_warning()
				: v.isLocal                ? qvguiImU32TintSuccess(-1)
										   : ImGui::GetColorU32(ImGuiCol_Text);
			s_text(col, name);
		}
	}
	ImGui::End();
}

// [SECTION] distribution overlays

static constexpr ImGuiWindowFlags kBarWindow = kFixedWindow | ImGuiWindowFlags_NoInputs;

/* A full-width bar along the bottom edge. */
static bool s_beginBottomBar(const char *name, s32 winW, s32 winH, f32 h, f32 alpha)
{
	// Returns Begin's result; the caller owes an End in both cases, as the early exit in
	// s_distribReceiving shows.
	ImGui::SetNextWindowPos(ImVec2(0.0f, (f32)winH - h));
	ImGui::SetNextWindowSize(ImVec2((f32)winW, h));
	ImGui::SetNextWindowBgAlpha(alpha);
	return ImGui::Begin(name, nullptr, kBarWindow);
}

static void s_distribPrompt(const distrib_client_status_t &st, s32 winW, s32 winH)
{
	const f32 w = s_bpx(winH, 420.0f);
	const f32 h = s_bpx(winH, 140.0f);
	s_PromptShown = true;
	ImGui::SetNextWindowPos(ImVec2(((f32)winW - w) / 2.0f, ((f32)winH - h) / 2.0f));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	ImGui::SetNextWindowBgAlpha(0.92f);
	// The prompt's buttons take the mouse: a prompt nobody can answer would hide the comparing bar for good.
	if (ImGui::Begin("##distrib_prompt", nullptr, kFixedWindow)) {
		s_fontPx(s_bpx(winH, 14.0f));
		s_text(qvguiImU32TintInfo(-1), "  SERVER MOD COMPONENTS");
		ImGui::Separator();
		s_textf(ImGui::GetColorU32(ImGuiCol_Text), "  This server requires %d mod component%s not installed locally.",
			st.missing_count, st.missing_count == 1 ? "" : "s");
		const f32 bh = s_bpx(winH, 22.0f);
		const f32 bw = s_bpx(winH, 120.0f);
		const f32 gap = s_bpx(winH, 6.0f);
		if (ImGui::Button("Download", ImVec2(bw, bh))) {
			// The two download buttons differ only in this flag: 0 here, 1 for "This Session".
			// "Skip" makes no call to the client, it just ends the prompt, after which the
			// comparing bar takes its place.
			netDistribClientSetTemporary(0);
			s_PromptDone = true;
		}
		ImGui::SameLine(0.0f, gap);
		if (ImGui::Button("This Session", ImVec2(bw, bh))) {
			netDistribClientSetTemporary(1);
			s_PromptDone = true;
		}
		ImGui::SameLine(0.0f, gap);
		if (ImGui::Button("Skip", ImVec2(floorf(bw * 0.6f), bh))) {
			s_PromptDone = true;
		}
	}
	ImGui::End();
}

static void s_distribReceiving(const distrib_client_status_t &st, s32 winW, s32 winH)
{
	if (!s_beginBottomBar("##distrib_recv", winW, winH, s_bpx(winH, 50.0f), 0.8f)) {
		ImGui::End();
		return;
	}
	s_fontPx(s_bpx(winH, 13.0f));
	const f32 margin = s_bpx(winH, 8.0f);
	char id[sizeof(st.current_id)];
	snprintf(id, sizeof(id), "%.*s", (int)sizeof(st.current_id) - 1, st.current_id);
	ImGui::SetCursorPos(ImVec2(margin, s_bpx(winH, 4.0f)));
	s_textf(qvguiImU32TitleGlow(-1), "  Downloading: %s", id);
	char count[32];
	// Counts the component in progress: with none of three received yet it reads "[1/3]".
	snprintf(count, sizeof(count), "[%d/%d]", st.received_count + 1, st.missing_count);
	// Right-aligned by measuring the text, so the font size has to be set before this point.
	ImGui::SameLine((f32)winW - margin - ImGui::CalcTextSize(count).x);
	s_text(ImGui::GetColorU32(ImGuiCol_Text), count);

	// A total of 0 means an empty bar rather than a division by zero, and more bytes than
	// announced still stop at a full bar. The division is in f64 because large byte counts do not
	// fit f32 exactly.
	f32 frac = st.current_bytes_total ? (f32)((f64)st.current_bytes_received / (f64)st.current_bytes_total) : 0.0f;
	if (frac > 1.0f) {
		frac = 1.0f;
	}
	char got[32], total[32], label[72];
	qvguiLobbyFormatBytes(st.current_bytes_received, got, sizeof(got));
	qvguiLobbyFormatBytes(st.current_bytes_total, total, sizeof(total));
	snprintf(label, sizeof(label), "%s / %s", got, total);
	ImGui::SetCursorPos(ImVec2(margin, s_bpx(winH, 22.0f)));
	ImGui::PushStyleColor(ImGuiCol_PlotHistogram, qvguiImU32TintInfo(-1));
	ImGui::ProgressBar(frac, ImVec2((f32)winW - 2.0f * margin, s_bpx(winH, 16.0f)), label);
	ImGui::PopStyleColor();
	ImGui::End();
}

void qvguiDistribOverlayRender(s32 winW, s32 winH)
{
	distrib_client_status_t st = {};
	netDistribClientGetStatus(&st);
	switch (st.state) {
	case DISTRIB_CLIENT_FAILED: {
		const f32 h = s_bpx(winH, 36.0f);
		if (s_beginBottomBar("##distrib_err", winW, winH, h, 0.75f)) {
			s_fontPx(s_bpx(winH, 13.0f));
			// The line height follows the font scale, so centring only works after s_fontPx.
			ImGui::SetCursorPosY((h - ImGui::GetTextLineHeight()) / 2.0f);
			s_text(qvguiImU32TintDanger(-1), "  Mod download failed. You may be missing required components.");
		}
		ImGui::End();
		break;
	}
	case DISTRIB_CLIENT_COMPARING:
		// Asks once: after an answer the same state shows the comparing bar instead.
		if (st.missing_count > 0 && !s_PromptDone) {
			s_distribPrompt(st, winW, winH);
			break;
		}
		if (s_beginBottomBar("##distrib_diffing", winW, winH, s_bpx(winH, 30.0f), 0.75f)) {
			s_fontPx(s_bpx(winH, 13.0f));
			s_text(qvguiImU32TintInfo(-1), "  Comparing mod catalog with server...");
		}
		ImGui::End();
		break;
	case DISTRIB_CLIENT_RECEIVING: s_distribReceiving(st, winW, winH); break;
	case DISTRIB_CLIENT_IDLE:
	case DISTRIB_CLIENT_DONE:
	default:
		// Idle or done forgets the answer, so the next comparison asks again. Failed and receiving
		// keep it, so going from those straight back to comparing does not prompt a second time.
		s_PromptShown = false;
		s_PromptDone = false;
		break;
	}
}

void qvguiHostDistribOverlayRender(s32 winW, s32 winH)
{
	const s32 clients = netLobbyGetClientCount();
	s32 preparing = 0;
	for (s32 i = 0; i < clients; i++) {
		// Each comparison adds 1 or 0. The window appears as soon as one client is preparing, and
		// then lists all of them.
		preparing += netLobbyGetClientState(i) == CLSTATE_PREPARING;
	}
	if (preparing == 0) {
		return;
	}
	const f32 w = s_bpx(winH, 280.0f);
	ImGui::SetNextWindowPos(ImVec2((f32)winW - w - s_bpx(winH, 8.0f), 0.3f * (f32)winH));
	// Sized by all clients, not just the preparing ones, since each gets a row: three make 30 + 84
	// = 114 units.
	ImGui::SetNextWindowSize(ImVec2(w, s_bpx(winH, 30.0f + 28.0f * (f32)clients)));
	ImGui::SetNextWindowBgAlpha(0.8f);
	if (ImGui::Begin("##host_distrib", nullptr, kBarWindow)) {
		s_fontPx(s_bpx(winH, 12.0f));
		s_text(qvguiImU32TintInfo(-1), "  Player Status");
		ImGui::Separator();
		// Transfer queues are the server's: a client has no figures and reads every preparing player as checking.
		const bool host = netGetMode() == 1;
		const ImU32 disabled = ImGui::GetColorU32(ImGuiCol_TextDisabled);
		for (s32 i = 0; i < clients; i++) {
			const char *n = netLobbyGetClientName(i);
			char name[32];
			snprintf(name, sizeof(name), "%.31s", n && n[0] ? n : "Player");
			const s32 state = netLobbyGetClientState(i);
			if (state == 6) {
				s_textf(qvguiImU32TintSuccess(-1), "  [READY] %s", name);
			} else if (state == CLSTATE_PREPARING) {
				// Starts zeroed, so without the host's figures the queue reads as 0 and the row
				// falls to the checking branch.
				distrib_server_client_status_t q = {};
				if (host) {
					netDistribServerGetClientStatus(i, &q);
				}
				if (q.queue_remaining > 0) {
					s_textf(s_warning(), "  [DL %d left] %s", q.queue_remaining, name);
					if (q.current_id[0]) {
						char id[sizeof(q.current_id)];
						snprintf(id, sizeof(id), "%.*s", (int)sizeof(q.current_id) - 1, q.current_id);
						ImGui::SameLine();
						s_textf(disabled, "(%s)", id);
					}
				} else {
					const u32 warn = s_warning();
					// Swaps only the alpha for 200 and leaves the colour channels alone, which
					// sets checking apart from a running download in the same tint.
					s_textf((warn & ~IM_COL32_A_MASK) | ((u32)200 << IM_COL32_A_SHIFT), "  [CHECKING] %s", name);
				}
			} else {
				s_textf(disabled, "  %s", name);
			}
		}
	}
	ImGui::End();
}

// [SECTION] network kill feed

void qvguiKillFeedRender(s32 winW, s32 winH)
{
	killfeed_entry entries[NET_KILLFEED_MAX];
	const s32 n = netDistribClientGetKillFeed(entries, NET_KILLFEED_MAX);
	if (n <= 0) {
		return;
	}
	// At most the first five entries are shown, in the order the call delivered them.
	const s32 lines = n < 5 ? n : 5;
	const f32 font = s_bpx(winH, 14.0f);
	const f32 gap = s_bpx(winH, 4.0f);
	const f32 margin = s_bpx(winH, 6.0f);
	const f32 w = s_bpx(winH, 280.0f);
	const f32 edge = s_bpx(winH, 8.0f);
	ImGui::SetNextWindowPos(ImVec2((f32)winW - edge - w, edge));
	// Must match the row placement below: at a height of 720, five lines take 2 * 6 + 5 * (14 + 4)
	// = 102 px.
	ImGui::SetNextWindowSize(ImVec2(w, 2.0f * margin + (f32)lines * (font + gap)));
	ImGui::SetNextWindowBgAlpha(0.55f);
	if (ImGui::Begin("##net_killfeed", nullptr, kBarWindow)) {
		s_fontPx(font);
		for (s32 i = 0; i < lines; i++) {
			const killfeed_entry &e = entries[i];
			char attacker[sizeof(e.attacker)], victim[sizeof(e.victim)], weapon[sizeof(e.weapon)];
			snprintf(attacker, sizeof(attacker), "%.*s", (int)sizeof(e.attacker) - 1, e.attacker);
			snprintf(victim, sizeof(victim), "%.*s", (int)sizeof(e.victim) - 1, e.victim);
			snprintf(weapon, sizeof(weapon), "%.*s", (int)sizeof(e.weapon) - 1, e.weapon);
			ImU32 col = IM_COL32(255, 255, 255, 255);
			if (e.flags & 1) {
				col = ImGui::GetColorU32(ImVec4(1.0f, 0.95f, 0.3f, 1.0f));
			}
			// Tested after bit 1 and overrides its colour: an entry with both bits is orange but
			// still carries the "[HS]" mark.
			if (e.flags & 2) {
				col = ImGui::GetColorU32(ImVec4(1.0f, 0.65f, 0.2f, 1.0f));
			}
			// Each row is placed by its index, so the spacing is font + gap whatever item spacing
			// the style has.
			ImGui::SetCursorPos(ImVec2(ImGui::GetStyle().WindowPadding.x, margin + (f32)i * (font + gap)));
			s_textf(col, "%s%s%s (%s)", attacker, (e.flags & 1) ? " [HS] " : " > ", victim, weapon);
		}
	}
	ImGui::End();
}
