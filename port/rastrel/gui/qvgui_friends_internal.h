#ifndef QV_QVGUI_FRIENDS_INTERNAL_H
#define QV_QVGUI_FRIENDS_INTERNAL_H
/*
 * Shared by the files of the social shell (qvgui_friends*.cpp): the shell's
 * view state, its menu-pool sync, the friend card the sidebar and the panel
 * both draw, the text helpers, and the views over the peer links, group
 * sessions, spectating and replays.
 */
#include "qvgui_friends.h"
#include "qvgui_imgui.h"
#include "qvgui_widgets.h"
#include "social.h"
#include "types.h"

#define FRIENDS_SOUND_NAV 0
#define FRIENDS_SOUND_OPEN 1
#define FRIENDS_SOUND_SELECT 3
#define FRIENDS_SOUND_VALUE 10
#define FRIENDS_SOUND_BACK 13

// [SECTION] shell state (qvgui_friends.cpp)
struct FriendsShell {
	bool sidebarOpen;
	bool socialOpen;
	bool addFriendOpen;
	u32 chatFriendHandle;
	u32 profileFriendHandle;
	s32 socialActiveTab;
	s32 socialPendingTab;
	bool poolWasActive;
	char addCode[128];
	char addNick[64];
	char addStatus[128];
};
extern FriendsShell g_FriendsShell;

/* Acquires or releases the shell's menu-pool entry as the state asks. */
void friendsShellSync(void);
/* Add friend, profile, convert, received mod or NAT diagnostics is up. */
bool friendsShellBlockingModalOpen(void);
/* One friend card; true when the friend list changed under it (stop iterating). */
bool friendsCardRender(const social_friend_t *f, s32 idx);
u32 friendsNowMs(void);

// [SECTION] chat panel and mod modals (qvgui_friends_chat.cpp)
/* The convert-to-mod modal is pending (its source path is set). */
bool friendsConvertPending(void);
void friendsChatClearState(void);
void friendsChatPanelRender(s32 winW, s32 winH);
void friendsConvertModalRender(void);
void friendsReceivedModModalRender(void);

// [SECTION] social panel (qvgui_friends_panel.cpp)
void friendsSocialPanelRender(s32 winW, s32 winH);
void friendsPanelClearState(void);

// [SECTION] text helpers
inline void friendsText(ImU32 col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}
inline void friendsDisabled(const char *text)
{
	friendsText(ImGui::GetColorU32(ImGuiCol_TextDisabled), text);
}
/* Wrapped, never formatted (names and messages come from peers). */
inline void friendsWrapped(const char *text)
{
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(text);
	ImGui::PopTextWrapPos();
}
inline void friendsWrappedColour(ImU32 col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	friendsWrapped(text);
	ImGui::PopStyleColor();
}
/* A bordered card's height: the design height times the scale, or more when
 * its lines and button rows need it at the font in use. */
inline f32 friendsCardHeight(f32 designH, s32 textLines, s32 buttonRows)
{
	const ImGuiStyle &st = ImGui::GetStyle();
	const f32 need = (f32)textLines * ImGui::GetTextLineHeightWithSpacing() +
		(f32)buttonRows * ImGui::GetFrameHeightWithSpacing() + 2.0f * st.WindowPadding.y;
	const f32 h = designH * qvguiScaleFactor();
	return h > need ? h : need;
}
ImU32 friendsStateDot(s32 state);
/* The friend's stored agent name, else fallback. */
const char *friendsAgentName(u32 handle, const char *fallback);

// [SECTION] views over the peer links, group sessions, spectating and replays
extern "C" {
/* One of the group session's four member slots as the connections section shows it. */
struct FriendsGroupSlot {
	u32 handle;
	s32 state;        /* 0 unknown, 1 invited, 2 resolving, 3 connected, 4 failed */
	s32 fail;         /* 1 version mismatch, 2 network blocked, else reasonText */
	char tierLabel[96]; /* the pair's current tier label, empty without diagnostics */
	char reasonText[64];
	char mismatchText[160];
};
/* 1 with slot idx (0 to 3) filled. */
s32 qvguiFriendsGroupSlot(s32 idx, FriendsGroupSlot *out);
/* One replay of the theater's list (after theaterRefreshList): 1 when filled (qvgui_friends_replays.cpp). */
s32 qvguiFriendsReplayEntry(s32 idx, char *name, s32 nameSize, u32 *frames, u32 *bytes);

s32 spectatorBeginLive(u32 hostHandle);
s32 theaterStartRecording(const char *name);
void theaterStopRecording(void);
s32 theaterIsRecording(void);
s32 theaterIsReplaying(void);
s32 theaterStartReplay(const char *name);
void theaterStopReplay(void);
s32 theaterRefreshList(void);
s32 p2pPairCount(void);
void qvguiNatDiagnosticsOpen(void);
void qvguiNatDiagnosticsClose(void);
s32 qvguiNatDiagnosticsIsOpen(void);
void qvguiNatDiagnosticsRender(s32 winW, s32 winH);
}

#endif
