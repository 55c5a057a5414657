#ifndef QV_QVGUI_MENU_NETWORK_H
#define QV_QVGUI_MENU_NETWORK_H
/*
 * The multiplayer menu: the GUI drawing of the console network dialog
 * (host a listen server, the server browser, join by connect code),
 * port/rastrel/gui/qvgui_menu_network.cpp.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialog;
struct menu;

/* What networkGraphStartServer starts. */
typedef struct NetworkHostRequest {
	s32 port;
	s32 maxclients;
} NetworkHostRequest;

void qvguiMenuNetworkRegister(void);
s32 renderMultiplayerMenu(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

/* Menu-graph operations: 0 on success, -99 without userdata. */
s32 networkGraphStartServer(void *userdata); /* a NetworkHostRequest */
s32 networkGraphStartClient(void *userdata); /* an address text */
s32 networkGraphDisconnect(void *userdata);

/* "Idle", "Working…", "OK", "Failed", else "?". */
const char *fmtUpnpStatus(s32 st);
const char *fmtStunStatus(s32 st);

/* "a.b.c.d[:port]" to its connect code; 0 (false) when the text is no such address. */
s32 addrStringToConnectCode(const char *addrStr, char *buf, s32 bufsize);
/* A code to "a.b.c.d:port"; 0 when it does not decode to a non-zero address and port. */
s32 connectCodeToAddrString(const char *code, char *buf, s32 bufsize);

/* Where the last frame drew the screen's controls (screen pixels), for tests. */
typedef struct MultiplayerMenuRect {
	f32 x0, y0, x1, y1;
} MultiplayerMenuRect;

typedef struct MultiplayerMenuView {
	MultiplayerMenuRect port, maxRemotes, host, stop, refresh, address, connect, back;
	MultiplayerMenuRect servers[8];
	s32 serverCount;
	s32 hosting;
	s32 hostPort;
	s32 hostMaxRemotes;
	char hostErr[160];
	char joinAddress[257];
} MultiplayerMenuView;

const MultiplayerMenuView *qvguiMenuNetworkLastView(void);
void qvguiMenuNetworkResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
