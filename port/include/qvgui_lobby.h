#ifndef QV_QVGUI_LOBBY_H
#define QV_QVGUI_LOBBY_H
/*
 * The lobby layer of the GUI: one entry point that picks from the network
 * mode what to show (the dedicated server's info and log windows, the
 * listen host's info window, the room or social lobby screens, the mod
 * download prompt and bars, the players' preparation status, the in-game
 * player sidebar, the network kill feed), and the flags of the match room
 * and of the local (solo) room screen. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] distribution service (read by the download and status overlays)

enum {
	DISTRIB_CLIENT_IDLE = 0,
	DISTRIB_CLIENT_COMPARING = 1,
	DISTRIB_CLIENT_RECEIVING = 2,
	DISTRIB_CLIENT_DONE = 3,
	DISTRIB_CLIENT_FAILED = 4,
};

typedef struct distrib_client_status_t {
	s32 state;
	s32 missing_count;
	s32 received_count;
	char current_id[64];
	u32 current_bytes_received;
	u32 current_bytes_total;
	s32 temporary;
	u32 session_bytes_total;
} distrib_client_status_t;

typedef struct distrib_server_client_status_t {
	s32 queue_remaining;
	s32 queue_total;
	char current_id[64];
} distrib_server_client_status_t;

void netDistribClientGetStatus(distrib_client_status_t *out);
void netDistribClientSetTemporary(s32 temporary);
void netDistribServerGetClientStatus(s32 clientIndex, distrib_server_client_status_t *out);

// [SECTION] room and lobby screens (drawn by the screens' own module)

void qvguiLobbyScreenRender(s32 winW, s32 winH);
void qvguiRoomScreenRender(s32 winW, s32 winH);
void qvguiRoomScreenReset(void);
void qvguiRoomScreenSetSolo(s32 solo);

// [SECTION] lobby layer

void qvguiLobbyRender(s32 winW, s32 winH);
void qvguiSetInRoom(s32 inRoom);
s32 qvguiIsInRoom(void);
/* The local room screen: open (reset, solo), return from a local match, close. */
void qvguiSoloRoomOpen(void);
void qvguiSoloRoomReturn(void);
void qvguiSoloRoomClose(void);
s32 qvguiSoloRoomIsActive(void);

void renderDedicatedServerOverlay(s32 winW, s32 winH, s32 clientCount);
void renderListenHostOverlay(s32 winW, s32 winH, s32 clientCount);
void renderInGameSidebar(s32 winW, s32 winH);
void qvguiDistribOverlayRender(s32 winW, s32 winH);
void qvguiHostDistribOverlayRender(s32 winW, s32 winH);
void qvguiKillFeedRender(s32 winW, s32 winH);

/* Dotted IPv4 text as four numbers, the first in the low byte; 0 when it does not parse. */
u32 qvguiLobbyPackIPv4(const char *text);
/* A byte size as the download bar labels it: "%u B", "%.1f KB" or "%.1f MB". */
void qvguiLobbyFormatBytes(u32 bytes, char *buf, s32 size);

#ifdef __cplusplus
}
#endif

#endif
