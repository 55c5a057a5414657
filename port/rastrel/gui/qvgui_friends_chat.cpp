/*
 * The social shell's surfaces for one friend's messages and files: the chat
 * panel (history, compose line, file sending, actions on received files),
 * the convert-to-mod modal (a received music file into a music mod) and the
 * received-mod modal (enable or keep disabled a mod that arrived without a
 * request). Drawn by qvguiFriendsRender after the sidebar and the panel.
 *
 * "Open file location" hands the folder to the platform's file browser as
 * one argument of a spawned process, never through a command interpreter,
 * so no character of a received file's path can end or extend it.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] chat panel
 *   [SECTION] convert-to-mod modal
 *   [SECTION] received-mod modal
 *   [SECTION] entry points
 */
#include "qvgui_friends_internal.h"

#include <stdio.h>
#include <string.h>

#include "chat.h"
#include "filetransfer.h"
#include "platform.h"
#include "presence.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "system.h"

// [SECTION] state

static char s_ChatComposeBuf[512];
// Bound to the panel, not to one friend: a successful send and friendsChatClearState empty it,
// while opening a chat with someone else leaves it as it is.
static char s_ChatAttachPath[400];
// False asks the next panel render to place, size and focus the window once; after that the player
// may move or resize it freely.
static bool s_ChatShown;
// Doubles as the convert modal's open flag: a non-empty path means the modal is up, so emptying it
// is what dismisses it for good.
static char s_ConvertSourcePath[400];
static char s_ConvertNameBuf[64];
static char s_ConvertDescBuf[256];
static char s_ConvertCreatorBuf[32];
static char s_ConvertTagsBuf[64];
static char s_ConvertVersionBuf[16];
static char s_ConvertStatus[160];

bool friendsConvertPending(void)
{
	return s_ConvertSourcePath[0] != '\0';
}

// Only the path and the status need clearing, because s_convertFill rewrites each of the five edit
// fields before the modal can show again.
static void s_convertClear(void)
{
	s_ConvertSourcePath[0] = '\0';
	s_ConvertStatus[0] = '\0';
}

// Resets this file's own buffers and flags only; the open chat itself lives in
// g_FriendsShell.chatFriendHandle, which is not touched here.
void friendsChatClearState(void)
{
	s_ChatComposeBuf[0] = '\0';
	s_ChatAttachPath[0] = '\0';
	s_ChatShown = false;
	s_convertClear();
}

static ImU32 s_glow(void)
{
	return qvguiImU32TitleGlow(255);
}

/* The convert modal's fields from a music attachment. */
static void s_convertFill(const chat_message_t *m)
{
	// The strings are copied out of the message, so the modal does not depend on the history entry
	// staying in place. Setting the path also makes friendsConvertPending true, which lets
	// friendsConvertModalRender open the popup.
	snprintf(s_ConvertSourcePath, sizeof(s_ConvertSourcePath), "%s", m->attachment_path);
	s_ConvertStatus[0] = '\0';
	snprintf(s_ConvertNameBuf, sizeof(s_ConvertNameBuf), "%s", m->attachment_name[0] ? m->attachment_name : "Untitled");
	// Cuts at the last dot only: "theme.final.ogg" becomes "theme.final". A name such as ".ogg"
	// ends up empty, and Convert then stays disabled until the player types a name.
	if (char *dot = strrchr(s_ConvertNameBuf, '.')) {
		*dot = '\0';
	}
	s_ConvertDescBuf[0] = '\0';
	// Without an agent name the creator starts empty, which also keeps Convert disabled until it
	// is filled in.
	const char *me = socialMyAgentName();
	snprintf(s_ConvertCreatorBuf, sizeof(s_ConvertCreatorBuf), "%s", me ? me : "");
	snprintf(s_ConvertTagsBuf, sizeof(s_ConvertTagsBuf), "music,user-converted");
	snprintf(s_ConvertVersionBuf, sizeof(s_ConvertVersionBuf), "1.0.0");
	friendsShellSync();
}

/* The folder that holds path ("." for a bare name); a relative one that
 * begins with '-' gets "./" so the browser cannot read it as an option. */
static void s_folderOf(const char *path, char *out, size_t outSize)
{
	// Three cases follow from the last slash: "song.ogg" gives ".", "/song.ogg" gives "/" because
	// cutting before the slash would leave nothing, and "/music/song.ogg" gives "/music". With a
	// leading dash, "-x/song.ogg" gives "./-x".
	const char *slash = strrchr(path, '/');
	const char *lead = path[0] == '-' ? "./" : "";
	if (!slash) {
		snprintf(out, outSize, ".");
	} else if (slash == path) {
		snprintf(out, outSize, "/");
	} else {
		snprintf(out, outSize, "%s%.*s", lead, (int)(slash - path), path);
	}
}

// [SECTION] chat panel

static void s_historyEntry(u32 handle, const chat_message_t *m, s32 idx)
{
	const f32 s = qvguiScaleFactor();
	char line[640];
	// A system message is one tinted line without a speaker. Other messages get a speaker label
	// and their text, except that an attachment with empty text skips both and shows only its file
	// line.
	if (m->direction == CHAT_DIR_SYS) {
		snprintf(line, sizeof(line), "-- %s --", m->text);
		friendsWrappedColour(qvguiImU32TintInfo(255), line);
	} else if (m->text[0] || !m->attachment_kind) {
		if (m->direction == CHAT_DIR_IN) {
			snprintf(line, sizeof(line), "%s:", friendsAgentName(handle, "friend"));
			friendsText(s_glow(), line);
		} else {
			ImGui::TextUnformatted("you:");
		}
		ImGui::SameLine();
		friendsWrapped(m->text);
	}
	if (!m->attachment_kind) {
		return;
	}
	ImGui::Indent(20.0f * s);
	snprintf(line, sizeof(line), "[%s] %s (%llu bytes)", fileTransferKindName((s32)m->attachment_kind),
		m->attachment_name[0] ? m->attachment_name : "(unnamed)", (unsigned long long)m->attachment_size);
	friendsWrapped(line);
	// The buttons need a file on disk, so an attachment without a local path shows just its
	// description.
	if (m->attachment_path[0]) {
		// The button labels repeat for each file in the history; the entry's index in the ID scope
		// keeps their widget IDs apart.
		ImGui::PushID(idx);
		if (ImGui::Button("Open file location", ImVec2(-FLT_MIN, 0.0f))) {
			char folder[sizeof(m->attachment_path)];
			s_folderOf(m->attachment_path, folder, sizeof(folder));
			if (platOpenFolder(folder) != 0) {
				sysLogPrintf(LOG_WARNING, "MENU_IMGUI: could not open the file browser on a received file's folder");
			}
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
		}
		if (ImGui::Button("Copy path", ImVec2(-FLT_MIN, 0.0f))) {
			ImGui::SetClipboardText(m->attachment_path);
			qvguiPlaySound(FRIENDS_SOUND_SELECT);
		}
		// The kind is tested first, so the button is drawn only for music attachments.
		if (m->attachment_kind == FT_KIND_MUSIC && ImGui::Button("Convert to mod...", ImVec2(-FLT_MIN, 0.0f))) {
			s_convertFill(m);
			qvguiPlaySound(FRIENDS_SOUND_OPEN);
		}
		ImGui::PopID();
	}
	ImGui::Unindent(20.0f * s);
}

void friendsChatPanelRender(s32 winW, s32 winH)
{
	(void)winW;
	FriendsShell &st = g_FriendsShell;
	// With no chat open the shown flag is dropped, so the next opening places and focuses the
	// window again.
	if (!st.chatFriendHandle) {
		s_ChatShown = false;
		return;
	}
	const social_friend_t *f = socialFriendByHandle(st.chatFriendHandle);
	// The handle no longer belongs to a friend, for example after a removal while the chat was
	// open. The chat closes itself here instead of drawing with a null friend.
	if (!f) {
		st.chatFriendHandle = 0;
		s_ChatShown = false;
		friendsShellSync();
		return;
	}
	const u32 handle = f->handle;
	const f32 s = qvguiScaleFactor();
	// Runs once per opening, which is why the unconditional placement does not pin the window in
	// later frames. With winH 1000 the panel starts at y 140 and is 720 high, ending at 860.
	if (!s_ChatShown) {
		ImGui::SetNextWindowPos(ImVec2(40.0f * s, 0.14f * (f32)winH), ImGuiCond_Always);
		ImGui::SetNextWindowSize(ImVec2(480.0f * s, 0.72f * (f32)winH), ImGuiCond_Always);
		ImGui::SetNextWindowFocus();
		s_ChatShown = true;
	}
	// The title bar's close button sets this to false; it is acted on only after End, once the
	// window's contents are complete.
	bool open = true;
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.04f, 0.06f, 0.12f, 0.95f));
	if (ImGui::Begin("##qv2_chat_panel", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
		char display[128], line[256];
		socialFormatDisplay(f, display, sizeof(display));
		snprintf(line, sizeof(line), "Chat with %s", display);
		friendsText(s_glow(), line);
		const presence_peer_t *peer = presencePeerByHandle(handle);
		snprintf(line, sizeof(line), "[%s]", peer ? qvguiFriendsStateLabel(peer->state) : "Offline");
		friendsDisabled(line);
		ImGui::Separator();

		// Reserves 84 scaled units below the history for the compose and attachment rows. The
		// floor of 1 matters because a zero or negative child height means "fill the remaining
		// space" to ImGui.
		const f32 histH = ImGui::GetContentRegionAvail().y - 84.0f * s;
		if (ImGui::BeginChild("##qv2_chat_history", ImVec2(0.0f, histH > 1.0f ? histH : 1.0f))) {
			// Measured before the entries are added, so it tells whether the player was at the
			// bottom before this frame's messages. At scale 1 with a maximum scroll of 500,
			// position 470 keeps following new messages, while 450 stays put for reading older
			// ones.
			const bool pinned = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 40.0f * s;
			const s32 n = chatHistoryCount(handle);
			for (s32 i = 0; i < n; i++) {
				if (const chat_message_t *m = chatHistoryAt(handle, i)) {
					s_historyEntry(handle, m, i);
				}
			}
			if (pinned) {
				ImGui::SetScrollHereY(1.0f);
			}
		}
		// EndChild must run whatever BeginChild returned, so it stands outside the if; End follows
		// the same rule below.
		ImGui::EndChild();

		ImGui::Separator();
		const f32 w = ImGui::GetContentRegionAvail().x;
		ImGui::SetNextItemWidth(w - 100.0f * s);
		bool send = ImGui::InputText("##qv2_chat_compose", s_ChatComposeBuf, sizeof(s_ChatComposeBuf),
			ImGuiInputTextFlags_EnterReturnsTrue);
		if (send) {
			// Enter takes the focus away from the field; -1 points back at the widget just
			// submitted, so the player can go on typing.
			ImGui::SetKeyboardFocusHere(-1);
		}
		ImGui::SameLine();
		// The button is the left operand so that it is still drawn in the frame where Enter was
		// pressed; the other order would skip it through short-circuiting.
		send = ImGui::Button("Send", ImVec2(80.0f * s, 0.0f)) || send;
		if (send && s_ChatComposeBuf[0]) {
			// The text is cleared only on success, so a refused message stays in the field for
			// another try.
			if (chatSendText(handle, s_ChatComposeBuf) == 0) {
				s_ChatComposeBuf[0] = '\0';
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
			} else {
				qvguiPlaySound(FRIENDS_SOUND_BACK);
			}
		}

		ImGui::SetNextItemWidth(w - 180.0f * s);
		ImGui::InputTextWithHint("##qv2_chat_attach", "absolute path to attach...", s_ChatAttachPath,
			sizeof(s_ChatAttachPath));
		ImGui::SameLine();
		if (ImGui::Button("Send file", ImVec2(120.0f * s, 0.0f)) && s_ChatAttachPath[0]) {
			if (fileTransferSendFile(handle, s_ChatAttachPath) == 0) {
				s_ChatAttachPath[0] = '\0';
				qvguiPlaySound(FRIENDS_SOUND_SELECT);
			} else {
				qvguiPlaySound(FRIENDS_SOUND_BACK);
			}
		}
		ImGui::SameLine();
		if (ImGui::Button("Paste path", ImVec2(120.0f * s, 0.0f))) {
			// Replaces the whole field, cut to 399 characters; a clipboard without text empties
			// it.
			const char *clip = ImGui::GetClipboardText();
			snprintf(s_ChatAttachPath, sizeof(s_ChatAttachPath), "%s", clip ? clip : "");
		}
		if (peer && peer->state == PRESENCE_OFFLINE) {
			snprintf(line, sizeof(line), "Offline -- message will not be delivered until %s is online again.",
				friendsAgentName(handle, "friend"));
			friendsDisabled(line);
		}
	}
	ImGui::End();
	ImGui::PopStyleColor();
	if (!open) {
		qvguiFriendsChatClose();
		qvguiPlaySound(FRIENDS_SOUND_BACK);
	}
}

// [SECTION] convert-to-mod modal

static void s_convertCancel(void)
{
	// The path must be cleared along with closing the popup, or the next render would find the
	// modal still pending and open it again. Call this only between BeginPopupModal and EndPopup,
	// since CloseCurrentPopup acts on the popup being drawn.
	s_convertClear();
	friendsShellSync();
	ImGui::CloseCurrentPopup();
}

void friendsConvertModalRender(void)
{
	if (friendsConvertPending()) {
		const char *id = "Convert to Mod";
		// OpenPopup is called only while the popup is closed, so a pending conversion opens it
		// once and it then stays up.
		if (!ImGui::IsPopupOpen(id)) {
			ImGui::OpenPopup(id);
		}
		if (ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
			const f32 s = qvguiScaleFactor();
			char line[480];
			snprintf(line, sizeof(line), "Source file: %s", s_ConvertSourcePath);
			ImGui::TextUnformatted(line);
			ImGui::TextUnformatted("Type:        Music mod");
			ImGui::Separator();
			ImGui::SetNextItemWidth(380.0f * s);
			ImGui::InputText("Name", s_ConvertNameBuf, sizeof(s_ConvertNameBuf));
			ImGui::InputTextMultiline("Description", s_ConvertDescBuf, sizeof(s_ConvertDescBuf),
				ImVec2(380.0f * s, 60.0f * s));
			ImGui::SetNextItemWidth(220.0f * s);
			ImGui::InputText("Creator", s_ConvertCreatorBuf, sizeof(s_ConvertCreatorBuf));
			ImGui::SetNextItemWidth(380.0f * s);
			ImGui::InputText("Tags", s_ConvertTagsBuf, sizeof(s_ConvertTagsBuf));
			ImGui::SetNextItemWidth(140.0f * s);
			ImGui::InputText("Version", s_ConvertVersionBuf, sizeof(s_ConvertVersionBuf));
			if (s_ConvertStatus[0]) {
				friendsWrappedColour(qvguiImU32TintInfo(255), s_ConvertStatus);
			}
			// Name and creator are the required fields; description, tags and version may be
			// empty.
			const bool ready = s_ConvertNameBuf[0] && s_ConvertCreatorBuf[0];
			ImGui::BeginDisabled(!ready);
			const bool convert = ImGui::Button("Convert", ImVec2(140.0f * s, 0.0f));
			ImGui::EndDisabled();
			bool done = false;
			if (convert && ready) {
				char outPath[512];
				outPath[0] = '\0';
				// A nonzero result keeps the modal open with its fields intact, so the player can
				// correct them and press Convert again.
				if (fileTransferConvertMusicToMod(s_ConvertSourcePath, s_ConvertNameBuf, s_ConvertDescBuf,
						s_ConvertCreatorBuf, s_ConvertTagsBuf, s_ConvertVersionBuf, outPath, sizeof(outPath)) != 0) {
					snprintf(s_ConvertStatus, sizeof(s_ConvertStatus),
						"Conversion failed (check name + creator are non-empty).");
					qvguiPlaySound(FRIENDS_SOUND_BACK);
				} else {
					qvguiPlaySound(FRIENDS_SOUND_SELECT);
					s_ConvertSourcePath[0] = '\0';
					friendsShellSync();
					ImGui::CloseCurrentPopup();
					done = true;
				}
			}
			ImGui::SameLine();
			// After a successful conversion the Cancel button is not submitted and a cancel press
			// in the same frame is ignored, so the popup is not closed twice.
			if (!done && (ImGui::Button("Cancel", ImVec2(140.0f * s, 0.0f)) || qvguiMenuCancelPressed())) {
				qvguiPlaySound(FRIENDS_SOUND_BACK);
				s_convertCancel();
			}
			ImGui::EndPopup();
		}
	}
	friendsShellSync();
}

// [SECTION] received-mod modal

void friendsReceivedModModalRender(void)
{
	if (fileTransferPendingModEnableCount() <= 0) {
		return;
	}
	char modId[64], modName[128];
	u32 sender = 0;
	modId[0] = modName[0] = '\0';
	// The pending entry is read afresh in each frame; the accept or decline call below is what
	// settles it.
	if (!fileTransferPendingModEnablePeek(modId, sizeof(modId), modName, sizeof(modName), &sender)) {
		return;
	}
	const char *id = "Downloaded Mod";
	if (!ImGui::IsPopupOpen(id)) {
		ImGui::OpenPopup(id);
	}
	if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
		return;
	}
	friendsShellSync();
	const f32 s = qvguiScaleFactor();
	friendsText(s_glow(), modName[0] ? modName : modId);
	friendsDisabled(modId);
	ImGui::Separator();
	// The popup sizes itself to its contents, so the fixed wrap width keeps the long sentences
	// from stretching it.
	ImGui::PushTextWrapPos(460.0f * s);
	// A zero sender and a handle that is not in the friends list both lead to the "not in your
	// friends list" wording.
	const social_friend_t *f = sender ? socialFriendByHandle(sender) : nullptr;
	char line[256];
	if (f) {
		// Only mods the player asked this friend for are enabled at once; name who sent this one.
		snprintf(line, sizeof(line), "This mod was sent by your friend %s without a request from you. It was installed "
			"disabled.", f->agent_name[0] ? f->agent_name : "friend");
		ImGui::TextUnformatted(line);
	} else {
		ImGui::TextUnformatted("This mod was downloaded from a player who is not in your friends list. It was installed "
			"disabled.");
	}
	ImGui::TextUnformatted("Enable it now or keep it disabled in Mod Manager.");
	ImGui::PopTextWrapPos();
	bool closed = false;
	if (ImGui::Button("Enable now", ImVec2(150.0f * s, 0.0f))) {
		fileTransferPendingModEnableAccept();
		qvguiPlaySound(FRIENDS_SOUND_SELECT);
		closed = true;
	}
	ImGui::SameLine();
	// Once Enable now was pressed, closed bars this branch, so one entry cannot be both accepted
	// and declined in a frame.
	if (!closed && (ImGui::Button("Keep disabled", ImVec2(150.0f * s, 0.0f)) || qvguiMenuCancelPressed())) {
		fileTransferPendingModEnableDecline();
		qvguiPlaySound(FRIENDS_SOUND_BACK);
		closed = true;
	}
	// If more mods are waiting, the count is still above zero and the next call opens the popup
	// again for the following one.
	if (closed) {
		friendsShellSync();
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// [SECTION] entry points

void qvguiFriendsChatOpen(u32 friendHandle)
{
	// An unknown handle changes nothing, so a chat that is already open stays open.
	if (!socialFriendByHandle(friendHandle)) {
		return;
	}
	g_FriendsShell.chatFriendHandle = friendHandle;
	// A half-typed line was meant for the previous friend, so it is dropped. Resetting the shown
	// flag makes the panel take its place and focus again even when it was already open for
	// someone else.
	s_ChatComposeBuf[0] = '\0';
	s_ChatShown = false;
	qvguiPlaySound(FRIENDS_SOUND_OPEN);
	friendsShellSync();
}

void qvguiFriendsChatClose(void)
{
	g_FriendsShell.chatFriendHandle = 0;
	s_ChatShown = false;
	friendsShellSync();
}

s32 qvguiFriendsChatIsOpen(void)
{
	return g_FriendsShell.chatFriendHandle != 0 ? 1 : 0;
}

u32 qvguiFriendsChatTargetHandle(void)
{
	return g_FriendsShell.chatFriendHandle;
}
