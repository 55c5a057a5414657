/*
 * The social panel: the shell's full-screen window with six tabs (Friends,
 * Block list, Replays, Listening room, Public mods, Settings). The open
 * call chooses a tab once through the shell's pending tab; afterwards the
 * player's choice (mouse, or the menu's tab actions unless a blocking modal
 * is up) stands until the panel opens again.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] friends and blocks
 *   [SECTION] replays
 *   [SECTION] listening room
 *   [SECTION] public mods
 *   [SECTION] settings
 *   [SECTION] window
 */
#include "qvgui_friends_internal.h"

#include <stdio.h>
#include <string.h>

#include "listenroom.h"
#include "modmgr.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "share.h"
#include "voice.h"

// The GUI library also links into test programs without the mod manager: there the installed list is empty.
#pragma weak modmgrGetCount
#pragma weak modmgrGetModValid
#pragma weak modmgrGetModId
#pragma weak modmgrGetModName
#pragma weak modmgrGetModVersion
#pragma weak modmgrGetModSizeBytes

// [SECTION] state

static char s_TheaterRecordNameBuf[64];
// Together with the next two fields this caches the replay list's size, so theaterRefreshList runs
// on demand or after a delay instead of in each frame.
static u32 s_TheaterListLastRefreshMs;
static bool s_TheaterListRefreshed;
static s32 s_TheaterListCount;
static char s_LrAddIdBuf[64];
static char s_LrAddNameBuf[64];
// Index into the mod manager's installed list, or -1 for no selection. It is checked again in each
// frame before use, since the list can change between frames.
static s32 s_AddPublicModIndex = -1;
// Frame number of the last draw. Frame counts start at 0, so -10 never equals "the frame before"
// and the first draw takes the focus.
static s32 s_PanelLastFrame = -10;

// The order is binding: the index is the value of socialActiveTab and socialPendingTab, it selects
// the body in the switch of friendsSocialPanelRender, and the wrap-around there counts on six
// entries.
static const char *const kTabs[6] = { "Friends", "Block list", "Replays", "Listening room", "Public mods", "Settings" };

void friendsPanelClearState(void)
{
	s_TheaterRecordNameBuf[0] = '\0';
	s_TheaterListLastRefreshMs = 0;
	s_TheaterListRefreshed = false;
	s_TheaterListCount = 0;
	s_LrAddIdBuf[0] = '\0';
	s_LrAddNameBuf[0] = '\0';
	s_AddPublicModIndex = -1;
	s_PanelLastFrame = -10;
}

static ImU32 s_glow(void)
{
	return qvguiImU32TitleGlow(255);
}

// Begins a bordered child and returns whether its contents should be drawn. The caller must call
// EndChild in both cases.
static bool s_card(const char *id, f32 h, s32 lines, s32 buttonRows)
{
	return ImGui::BeginChild(id, ImVec2(0.0f, friendsCardHeight(h, lines, buttonRows)), ImGuiChildFlags_Border);
}

// Width for two buttons side by side with one item gap between them. With 308 available and a gap
// of 8 each gets 150; with 150 available the result would be 71, so at scale 1 the minimum of 90
// applies.
static f32 s_halfWidth(void)
{
	const f32 sp = ImGui::GetStyle().ItemSpacing.x;
	const f32 w = (ImGui::GetContentRegionAvail().x - sp) / 2.0f;
	const f32 min = 90.0f * qvguiScaleFactor();
	return w < min ? min : w;
}

// [SECTION] friends and blocks

static void s_friendsTab(void)
{
	if (socialFriendCount() == 0) {
		friendsDisabled("No friends yet. Use \"Add by code\".");
		return;
	}
	for (s32 i = 0; i < socialFriendCount(); i++) {
		const social_friend_t *f = socialFriendAt(i);
		if (!f) {
			continue;
		}
		// A true result means the list changed while the card was drawn, so f and the index may no
		// longer match; the rest is drawn in the next frame.
		if (friendsCardRender(f, i)) {
			break;
		}
		ImGui::Separator();
	}
}

static void s_blocksTab(void)
{
	if (socialBlockCount() == 0) {
		ImGui::TextUnformatted("No one is blocked.");
		return;
	}
	// The count is read again on each pass, and the loop ends right after a removal, so no index
	// refers to the shortened list.
	for (s32 i = 0; i < socialBlockCount(); i++) {
		const social_block_t *b = socialBlockAt(i);
		if (!b) {
			continue;
		}
		bool removed = false;
		ImGui::PushID(i);
		if (s_card("##qv2_block", 78.0f, 2, 1)) {
			ImGui::TextUnformatted(b->agent_name[0] ? b->agent_name : "?");
			friendsDisabled(b->connect_code);
			if (ImGui::Button("Unblock", ImVec2(-FLT_MIN, 0.0f))) {
				// b points into the block list that socialBlockRemove is about to change, so the
				// code is copied first and the call does not read from the entry it removes.
				char code[sizeof(b->connect_code)];
				snprintf(code, sizeof(code), "%s", b->connect_code);
				socialBlockRemove(code);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
				// Only noted here: EndChild and PopID must still run before the loop may be left.
				removed = true;
			}
		}
		ImGui::EndChild();
		ImGui::PopID();
		if (removed) {
			break;
		}
	}
}

// [SECTION] replays

static void s_refreshReplays(void)
{
	s_TheaterListCount = theaterRefreshList();
	s_TheaterListLastRefreshMs = friendsNowMs();
	s_TheaterListRefreshed = true;
}

static void s_replaysTab(void)
{
	const f32 s = qvguiScaleFactor();
	friendsText(s_glow(), "Recorder");
	ImGui::Separator();
	if (theaterIsRecording()) {
		friendsText(qvguiImU32TintDanger(255), "Recording in progress.");
		if (ImGui::Button("Stop recording")) {
			theaterStopRecording();
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
		}
	} else {
		ImGui::SetNextItemWidth(280.0f * s);
		ImGui::InputTextWithHint("filename", "my_match.qvth", s_TheaterRecordNameBuf, sizeof(s_TheaterRecordNameBuf));
		ImGui::SameLine();
		if (ImGui::Button("Start recording")) {
			// An empty name field records under "untitled.qvth".
			theaterStartRecording(s_TheaterRecordNameBuf[0] ? s_TheaterRecordNameBuf : "untitled.qvth");
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
		}
	}
	ImGui::NewLine();
	friendsText(s_glow(), "Saved replays");
	ImGui::Separator();
	const bool clicked = ImGui::Button("Refresh");
	// Refreshes on a click, on the first draw after a clear, and when the list is more than 5000
	// ms old. The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to
	// 0x00000100 it is 512 ms.
	if (clicked || !s_TheaterListRefreshed || friendsNowMs() - s_TheaterListLastRefreshMs > 5000u) {
		s_refreshReplays();
	}
	s32 shown = 0;
	// At most 32 replays are listed, however many were counted.
	const s32 n = s_TheaterListCount < 32 ? s_TheaterListCount : 32;
	for (s32 i = 0; i < n; i++) {
		char name[96];
		u32 frames = 0, bytes = 0;
		name[0] = '\0';
		// The first entry that cannot be read, or has no name, ends the list. name is emptied
		// beforehand so that an untouched buffer counts as nameless.
		if (!qvguiFriendsReplayEntry(i, name, sizeof(name), &frames, &bytes) || !name[0]) {
			break;
		}
		shown++;
		ImGui::PushID(i);
		if (s_card("##qv2_replay", 78.0f, 1, 1)) {
			char line[160];
			// Whole kilobytes, rounded down: 1535 bytes show as 1 KB.
			snprintf(line, sizeof(line), "%s -- %u frames, %u KB", name, frames, bytes / 1024u);
			ImGui::TextUnformatted(line);
			// The test is for replaying as such, not for this entry: during a replay each card
			// offers Stop, and any of them ends the running one.
			if (theaterIsReplaying()) {
				if (ImGui::Button("Stop", ImVec2(-FLT_MIN, 0.0f))) {
					theaterStopReplay();
				}
			} else if (ImGui::Button("Play", ImVec2(-FLT_MIN, 0.0f))) {
				theaterStartReplay(name);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
			}
		}
		ImGui::EndChild();
		ImGui::PopID();
	}
	// Tests the cards really drawn, not the cached count, so the hint also appears when the first
	// entry could not be read.
	if (shown == 0) {
		ImGui::TextUnformatted("No replays yet. Start recording to create one.");
	}
}

// [SECTION] listening room

static void s_listenHosting(void)
{
	const f32 s = qvguiScaleFactor();
	friendsText(s_glow(), "You are hosting");
	ImGui::Separator();
	// Read once before the loop, so a click on Play moves the ">" mark in the next frame at the
	// earliest.
	const s32 cur = listeningRoomCurrentIdx();
	for (s32 i = 0; i < listeningRoomTrackCount(); i++) {
		const lr_track_t *t = listeningRoomTrackAt(i);
		if (!t) {
			continue;
		}
		bool removed = false;
		ImGui::PushID(i);
		if (s_card("##qv2_lr_track", 82.0f, 1, 1)) {
			char line[96];
			if (i == cur) {
				snprintf(line, sizeof(line), "> %s", t->display_name);
				friendsText(qvguiImU32TintInfo(255), line);
			} else {
				snprintf(line, sizeof(line), "  %s", t->display_name);
				ImGui::TextUnformatted(line);
			}
			const f32 bw = s_halfWidth();
			if (ImGui::Button("Play", ImVec2(bw, 0.0f))) {
				listeningRoomHostPlayTrack(i);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
			}
			ImGui::SameLine();
			if (ImGui::Button("Remove", ImVec2(bw, 0.0f))) {
				// The track is about to be removed from the list t points into, so its id is
				// copied before the call.
				char id[sizeof(t->track_id)];
				snprintf(id, sizeof(id), "%s", t->track_id);
				listeningRoomHostRemoveTrack(id);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
				removed = true;
			}
		}
		ImGui::EndChild();
		ImGui::PopID();
		if (removed) {
			break;
		}
	}
	ImGui::TextUnformatted("Add track");
	ImGui::SetNextItemWidth(220.0f * s);
	ImGui::InputTextWithHint("track id", "mod-music id", s_LrAddIdBuf, sizeof(s_LrAddIdBuf));
	ImGui::SameLine();
	ImGui::SetNextItemWidth(180.0f * s);
	ImGui::InputTextWithHint("name", "display name", s_LrAddNameBuf, sizeof(s_LrAddNameBuf));
	ImGui::SameLine();
	// Only the id is required; the display name may be left empty. The part after "##" is not
	// shown and just gives the button its own ID.
	if (ImGui::Button("Add##lradd") && s_LrAddIdBuf[0]) {
		// Both fields are kept when the track is refused, so the player can correct them.
		if (listeningRoomHostAddTrack(s_LrAddIdBuf, s_LrAddNameBuf) == 0) {
			s_LrAddIdBuf[0] = '\0';
			s_LrAddNameBuf[0] = '\0';
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
		}
	}
	if (ImGui::Button("Stop hosting")) {
		listeningRoomLeave();
		qvguiPlaySound(FRIENDS_SOUND_BACK);
	}
}

static void s_listenListening(void)
{
	char line[160];
	snprintf(line, sizeof(line), "Listening to %s", friendsAgentName(listeningRoomHostHandle(), "host"));
	friendsText(s_glow(), line);
	ImGui::Separator();
	const s32 n = listeningRoomTrackCount();
	const s32 cur = listeningRoomCurrentIdx();
	if (n <= 0) {
		ImGui::TextUnformatted("Waiting for the host to share their playlist...");
	}
	for (s32 i = 0; i < n; i++) {
		const lr_track_t *t = listeningRoomTrackAt(i);
		if (!t) {
			continue;
		}
		// A track that is already on disk gets no note. Of the missing ones, the current track is
		// marked as downloading and the others as queued.
		const char *tail = t->has_local_copy ? "" : i == cur ? " (downloading...)" : " (queued)";
		if (i == cur) {
			snprintf(line, sizeof(line), "> %s%s", t->display_name, tail);
			friendsText(qvguiImU32TintInfo(255), line);
		} else {
			snprintf(line, sizeof(line), "  %s%s", t->display_name, tail);
			ImGui::TextUnformatted(line);
		}
	}
	// Saving needs a current track inside the list: with 3 tracks the button shows for indices 0
	// to 2, but not for -1 or 3.
	if (cur >= 0 && cur < n && ImGui::Button("Save current track permanently")) {
		listeningRoomPromoteCurrentTrack();
		qvguiPlaySound(FRIENDS_SOUND_SELECT);
	}
	if (ImGui::Button("Leave room")) {
		listeningRoomLeave();
		qvguiPlaySound(FRIENDS_SOUND_BACK);
	}
}

static void s_listenTab(void)
{
	// Host and listener get their own views. While a match mutes the room there is only a notice
	// and no controls, and any other state counts as being in no room.
	switch (listeningRoomState()) {
	case LR_STATE_HOST: s_listenHosting(); break;
	case LR_STATE_LISTENER: s_listenListening(); break;
	case LR_STATE_MUTED_BY_MATCH:
		ImGui::TextUnformatted("Match track active -- listening-room track will resume after the match ends.");
		break;
	default:
		ImGui::TextUnformatted("Not in a listening room.");
		if (ImGui::Button("Host a room")) {
			listeningRoomHostBegin();
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
		}
		ImGui::SameLine();
		ImGui::TextUnformatted("Subscribe to a friend's room from their profile.");
		break;
	}
}

// [SECTION] public mods

static bool s_modValid(s32 i)
{
	// The mod manager's functions are weak symbols, so each has a null address when it is not
	// linked and must be tested before the call. Without it no mod is valid.
	return modmgrGetModValid && modmgrGetModValid(i) != 0;
}

static const char *s_modLabel(s32 i)
{
	// Falls back from the name to the id and then to a fixed text, so the combo list never gets an
	// empty label.
	const char *name = modmgrGetModName ? modmgrGetModName(i) : nullptr;
	if (name && name[0]) {
		return name;
	}
	const char *id = modmgrGetModId ? modmgrGetModId(i) : nullptr;
	return id && id[0] ? id : "Unnamed mod";
}

static void s_publicModsTab(void)
{
	const f32 s = qvguiScaleFactor();
	friendsText(s_glow(), "My public mods");
	ImGui::Separator();
	friendsWrapped("Mods listed here are visible on your profile and broadcast to friends every minute. Trust pipeline: "
		"sha256 + friend graph + manual install (Q11). The toggle lives in the social layer (mod-public.json) so the "
		"mod loader stays untouched.");
	if (shareModPublicCount() == 0) {
		ImGui::TextUnformatted("None registered. Select an installed mod below to flag it public.");
	}
	for (s32 i = 0; i < shareModPublicCount(); i++) {
		const char *id = shareModPublicIdAt(i);
		const char *name = shareModPublicNameAt(i);
		if (!id) {
			continue;
		}
		bool removed = false;
		ImGui::PushID(i);
		if (s_card("##qv2_pubmod", 86.0f, 2, 1)) {
			ImGui::TextUnformatted(name && name[0] ? name : id);
			friendsDisabled(id);
			if (ImGui::Button("Remove public flag", ImVec2(-FLT_MIN, 0.0f))) {
				// The id comes from the list that shareModPublicRemove changes, so the call gets a
				// copy. The loop then stops, as in the block list.
				char copy[64];
				snprintf(copy, sizeof(copy), "%s", id);
				shareModPublicRemove(copy);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
				removed = true;
			}
		}
		ImGui::EndChild();
		ImGui::PopID();
		if (removed) {
			break;
		}
	}

	// Without the mod manager the count is 0, which skips the loops below and forces the selection
	// to -1.
	const s32 count = modmgrGetCount ? modmgrGetCount() : 0;
	// Drops a selection that went past the end or became invalid; the next step then picks the
	// first valid mod. With 3 mods, a remembered index of 3 is reset and becomes 0 if mod 0 is
	// valid.
	if (s_AddPublicModIndex >= count || (s_AddPublicModIndex >= 0 && !s_modValid(s_AddPublicModIndex))) {
		s_AddPublicModIndex = -1;
	}
	if (s_AddPublicModIndex < 0) {
		for (s32 i = 0; i < count; i++) {
			if (s_modValid(i)) {
				s_AddPublicModIndex = i;
				break;
			}
		}
	}
	const char *preview = "No valid installed mods";
	if (s_AddPublicModIndex >= 0) {
		const char *name = modmgrGetModName ? modmgrGetModName(s_AddPublicModIndex) : nullptr;
		preview = name && name[0] ? name : "Unnamed mod";
	}
	ImGui::SetNextItemWidth(360.0f * s);
	if (ImGui::BeginCombo("Installed mod", preview)) {
		for (s32 i = 0; i < count; i++) {
			if (!s_modValid(i)) {
				continue;
			}
			// Two mods may have the same label, so the index keeps their rows apart.
			ImGui::PushID(i);
			if (ImGui::Selectable(s_modLabel(i), i == s_AddPublicModIndex)) {
				s_AddPublicModIndex = i;
				qvguiPlaySound(FRIENDS_SOUND_VALUE);
			}
			const char *id = modmgrGetModId ? modmgrGetModId(i) : nullptr;
			if (id && ImGui::IsItemHovered()) {
				ImGui::BeginTooltip();
				ImGui::TextUnformatted(id);
				ImGui::EndTooltip();
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	ImGui::SameLine();
	// With nothing selected the button still draws, but a click has no effect.
	if (ImGui::Button("Add selected mod##pubmodadd") && s_AddPublicModIndex >= 0) {
		const s32 m = s_AddPublicModIndex;
		shareModPublicAdd(modmgrGetModId(m), modmgrGetModName ? modmgrGetModName(m) : "",
			modmgrGetModVersion ? modmgrGetModVersion(m) : "", modmgrGetModSizeBytes ? modmgrGetModSizeBytes(m) : 0);
		qvguiPlaySound(FRIENDS_SOUND_SELECT);
	}

	ImGui::Separator();
	friendsText(s_glow(), "Public mods from peers in this session");
	ImGui::Separator();
	if (shareAggregateModCount() == 0) {
		friendsWrapped("Empty -- friends broadcast their public mods every minute. Wait or refresh by re-entering the "
			"tab.");
	}
	for (s32 i = 0; i < shareAggregateModCount(); i++) {
		const share_mod_entry_t *e = shareAggregateModAt(i);
		if (!e) {
			continue;
		}
		ImGui::PushID(i);
		if (s_card("##qv2_peermod", 82.0f, 2, 1)) {
			char line[200];
			snprintf(line, sizeof(line), "%s v%s", e->display_name[0] ? e->display_name : e->mod_id,
				e->version[0] ? e->version : "?");
			ImGui::TextUnformatted(line);
			snprintf(line, sizeof(line), "by %s  -  %s  -  %u KB", friendsAgentName(e->owner_handle, "friend"), e->mod_id,
				e->size_bytes / 1024u);
			friendsDisabled(line);
			if (ImGui::Button("Request download", ImVec2(-FLT_MIN, 0.0f))) {
				// The request goes to the peer who listed the mod. Nothing is taken out of the
				// list here, so unlike the loops above this one runs on after a click.
				shareSendModRequest(e->owner_handle, e->mod_id);
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
			}
		}
		ImGui::EndChild();
		ImGui::PopID();
	}
}

// [SECTION] settings

static void s_settingsTab(void)
{
	const f32 s = qvguiScaleFactor();
	char line[160];
	const char *code = socialMyConnectCode();
	ImGui::TextUnformatted("My connect code");
	ImGui::Indent(12.0f * s);
	friendsText(s_glow(), code ? code : "");
	if (ImGui::Button("Copy to clipboard", ImVec2(220.0f * s, 0.0f))) {
		ImGui::SetClipboardText(code ? code : "");
		qvguiPlaySound(FRIENDS_SOUND_SELECT);
	}
	ImGui::SameLine();
	ImGui::TextUnformatted("Share this with a friend so they can add you.");
	ImGui::Unindent(12.0f * s);

	ImGui::TextUnformatted("Visibility");
	// Read once for the whole tab, so the radio buttons and the diagnostics line show a new choice
	// from the next frame on.
	const s32 vis = socialVisibilityGet();
	// The positions are the visibility values themselves: the index goes straight to
	// socialVisibilitySet.
	static const char *const kVis[3] = { "Public", "Friends Only", "Appear Offline" };
	for (s32 v = 0; v < 3; v++) {
		if (v) {
			ImGui::SameLine();
		}
		// RadioButton reports any click; the second test keeps a click on the active choice from
		// setting it again and playing the sound.
		if (ImGui::RadioButton(kVis[v], vis == v) && vis != v) {
			socialVisibilitySet(v);
			qvguiPlaySound(FRIENDS_SOUND_VALUE);
		}
	}

	ImGui::TextUnformatted("Notifications");
	const u32 mask = socialNotifMaskGet();
	bool social = (mask & SOCIAL_NOTIF_SOCIAL) != 0;
	bool invites = (mask & SOCIAL_NOTIF_INVITES) != 0;
	if (ImGui::Checkbox("Social / achievements", &social)) {
		// Sets or clears just this checkbox's bit and leaves all others in the mask as they were.
		socialNotifMaskSet(social ? (mask | SOCIAL_NOTIF_SOCIAL) : (mask & ~SOCIAL_NOTIF_SOCIAL));
		qvguiPlaySound(FRIENDS_SOUND_VALUE);
	}
	if (ImGui::Checkbox("Invitations / messages", &invites)) {
		// The mask is read again because the checkbox above may have changed it in this same
		// frame; using the earlier value would undo that change.
		const u32 now = socialNotifMaskGet();
		socialNotifMaskSet(invites ? (now | SOCIAL_NOTIF_INVITES) : (now & ~SOCIAL_NOTIF_INVITES));
		qvguiPlaySound(FRIENDS_SOUND_VALUE);
	}

	ImGui::TextUnformatted("Voice");
	ImGui::Indent(12.0f * s);
	bool voice = voiceEnabled() != 0;
	if (ImGui::Checkbox("Enable voice chat", &voice)) {
		voiceSetEnabled(voice ? 1 : 0);
		qvguiPlaySound(FRIENDS_SOUND_VALUE);
	}
	// Asks the voice module again instead of using the local flag, so the capture choices follow
	// what it really accepted, in the same frame as the click.
	if (voiceEnabled()) {
		const s32 mode = voiceGetCaptureMode();
		if (ImGui::RadioButton("Push-to-talk (default)", mode == VOICE_CAPTURE_PUSH_TO_TALK)) {
			voiceSetCaptureMode(VOICE_CAPTURE_PUSH_TO_TALK);
		}
		ImGui::SameLine();
		if (ImGui::RadioButton("Voice-activated", mode == VOICE_CAPTURE_VOICE_ACTIVE)) {
			voiceSetCaptureMode(VOICE_CAPTURE_VOICE_ACTIVE);
		}
		ImGui::PushTextWrapPos(0.0f);
		friendsDisabled("Default off; opt-in. PTT key = V (hold to talk). Codec = Opus (low-latency, BSD-licensed). "
			"Per-friend mute applies to voice the same way it applies to chat / toasts.");
		ImGui::PopTextWrapPos();
	}
	ImGui::Unindent(12.0f * s);

	ImGui::TextUnformatted("Diagnostics");
	snprintf(line, sizeof(line), "My handle: 0x%08x", socialMyHandle());
	friendsDisabled(line);
	snprintf(line, sizeof(line), "My code:   %s", code ? code : "");
	friendsDisabled(line);
	snprintf(line, sizeof(line), "Visibility: %s", qvguiFriendsVisibilityLabel(vis));
	friendsDisabled(line);
	snprintf(line, sizeof(line), "Pairs:     %d", p2pPairCount());
	friendsDisabled(line);
	if (ImGui::Button("Open NAT diagnostics")) {
		qvguiNatDiagnosticsOpen();
		qvguiPlaySound(FRIENDS_SOUND_OPEN);
		friendsShellSync();
	}
}

// [SECTION] window

void friendsSocialPanelRender(s32 winW, s32 winH)
{
	FriendsShell &st = g_FriendsShell;
	const f32 s = qvguiScaleFactor();
	// A margin of 32 scaled units on each side, hence 64 off the width and height: at scale 1 a
	// 1280 by 720 window gives a 1216 by 656 panel.
	ImGui::SetNextWindowPos(ImVec2(32.0f * s, 32.0f * s), ImGuiCond_Always);
	ImGui::SetNextWindowSize(ImVec2((f32)winW - 64.0f * s, (f32)winH - 64.0f * s), ImGuiCond_Always);
	// Focus when first shown: it was not drawn in the frame before.
	const s32 frame = ImGui::GetFrameCount();
	// If the panel was last drawn in frame 41 and this is frame 43, it was hidden in between and
	// takes the focus. In consecutive frames it leaves the focus alone, so other windows can be
	// used over it.
	if (s_PanelLastFrame != frame - 1) {
		ImGui::SetNextWindowFocus();
	}
	s_PanelLastFrame = frame;
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.04f, 0.06f, 0.12f, 0.97f));
	if (ImGui::Begin("##qv2_social_menu", nullptr,
			ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
		friendsText(s_glow(), "SOCIAL");
		char line[160];
		const char *code = socialMyConnectCode();
		snprintf(line, sizeof(line), "Connect code: %s", code ? code : "");
		friendsDisabled(line);
		ImGui::Separator();

		// While a blocking modal is up, the tab actions must not switch tabs behind it.
		if (!friendsShellBlockingModalOpen()) {
			if (qvguiMenuTabPrevPressed()) {
				// Adding 5 modulo 6 steps back by one without going negative: tab 0 goes to 5, tab
				// 3 goes to 2.
				st.socialActiveTab = (st.socialActiveTab + 5) % 6;
				// The tab bar keeps its own selection, so the new index also has to go in as the
				// pending tab; the loop below passes it on with the SetSelected flag.
				st.socialPendingTab = st.socialActiveTab;
				qvguiPlaySound(FRIENDS_SOUND_NAV);
			} else if (qvguiMenuTabNextPressed()) {
				st.socialActiveTab = (st.socialActiveTab + 1) % 6;
				st.socialPendingTab = st.socialActiveTab;
				qvguiPlaySound(FRIENDS_SOUND_NAV);
			}
		}
		if (ImGui::BeginTabBar("##qv2_social_tabs")) {
			for (s32 t = 0; t < 6; t++) {
				const ImGuiTabItemFlags flags = st.socialPendingTab == t ? ImGuiTabItemFlags_SetSelected : 0;
				if (!ImGui::BeginTabItem(kTabs[t], nullptr, flags)) {
					continue;
				}
				// BeginTabItem returns true only for the tab being shown, so this also records a
				// choice made with the mouse, and the next tab action steps from there.
				st.socialActiveTab = t;
				// Settings draws straight into the panel window. The other tabs get a scrolling
				// child that leaves 60 scaled units for the button row at the bottom, with the
				// same floor of 1 as the chat history.
				if (t == 5) {
					s_settingsTab();
				} else {
					const f32 h = ImGui::GetContentRegionAvail().y - 60.0f * s;
					if (ImGui::BeginChild("##qv2_social_tab_body", ImVec2(0.0f, h > 1.0f ? h : 1.0f))) {
						switch (t) {
						case 0: s_friendsTab(); break;
						case 1: s_blocksTab(); break;
						case 2: s_replaysTab(); break;
						case 3: s_listenTab(); break;
						default: s_publicModsTab(); break;
						}
					}
					ImGui::EndChild();
				}
				ImGui::EndTabItem();
			}
			ImGui::EndTabBar();
		}
		// The pending tab is used up after one pass. If it stayed set, SetSelected would be
		// applied in each frame and override the player's clicks.
		st.socialPendingTab = -1;

		ImGui::Separator();
		if (ImGui::Button("Add by code")) {
			qvguiFriendsAddFriendOpen();
		}
		ImGui::SameLine();
		if (ImGui::Button("Close")) {
			qvguiFriendsSocialClose();
			qvguiPlaySound(FRIENDS_SOUND_BACK);
		}
	}
	// End and PopStyleColor stand outside the if because they must balance Begin and
	// PushStyleColor even when nothing was drawn; EndTabBar and EndTabItem, in contrast, may run
	// only after their Begin calls returned true.
	ImGui::End();
	ImGui::PopStyleColor();
}
