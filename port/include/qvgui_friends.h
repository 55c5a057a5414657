#ifndef QV_QVGUI_FRIENDS_H
#define QV_QVGUI_FRIENDS_H
/*
 * The social shell (port/rastrel/gui/qvgui_friends*.cpp): the status
 * indicator, the friends sidebar with its friend cards, invitations and
 * connections, the add-friend and profile modals, the chat panel with its
 * attachments, the convert-to-mod and received-mod modals, and the social
 * panel with six tabs. The GUI frame draws it all through
 * qvguiFriendsRender; the main and pause menus open the panel. It holds
 * only view state: every action calls the social services. Inside the GUI
 * frame, main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Draws the whole shell for this frame (window size in pixels). */
void qvguiFriendsRender(s32 winW, s32 winH);
void qvguiFriendsStatusIndicatorRender(s32 winW, s32 winH);
/* 1 while the shell needs menu input (any surface or modal is up). */
s32 qvguiFriendsAnySurfaceIsOpen(void);

void qvguiFriendsSidebarOpen(void);
void qvguiFriendsSidebarClose(void);
void qvguiFriendsSidebarToggle(void);
s32 qvguiFriendsSidebarIsOpen(void);

/* The social panel on the Friends tab, or on the Public mods tab. */
void qvguiFriendsSocialOpen(void);
void qvguiFriendsSocialOpenPublicMods(void);
void qvguiFriendsSocialClose(void);
s32 qvguiFriendsSocialIsOpen(void);
/* The tab drawn last, 0 Friends to 5 Settings. */
s32 qvguiFriendsSocialActiveTab(void);

void qvguiFriendsChatOpen(u32 friendHandle);
void qvguiFriendsChatClose(void);
s32 qvguiFriendsChatIsOpen(void);
u32 qvguiFriendsChatTargetHandle(void);

/* Opens the add-friend modal, or the profile modal of a friend. */
void qvguiFriendsAddFriendOpen(void);
void qvguiFriendsProfileOpen(u32 friendHandle);

/* The last-seen text of a peer's last_pong_ms at tick nowMs. */
void qvguiFriendsFormatLastSeen(u32 lastPongMs, u32 nowMs, char *out, s32 outSize);
/* The label of a presence state and of a visibility. */
const char *qvguiFriendsStateLabel(s32 state);
const char *qvguiFriendsVisibilityLabel(s32 visibility);

/* The milliseconds tick of the last-seen texts and the replay list's
 * refresh (the GUI's clock unless a test sets one). */
extern u32 (*g_FriendsMsClock)(void);
/* Tests: every surface closed and every field emptied. */
void qvguiFriendsResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
