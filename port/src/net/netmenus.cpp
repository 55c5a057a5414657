/*
 * The network menus in the console menu engine's form: join by connect
 * code ("Multiplayer"), the server browser over the recent servers, the
 * "Connecting..." dialog that follows a join into the lobby, the co-op
 * mission setup and the network controls of the in-match pause menu.
 *
 * g_NetJoinAddr holds what the player types: a connect code, never an
 * address. "Connect" turns it into an address text and starts the
 * connection waterfall. The GUI draws "Multiplayer" with its own screen,
 * which shares the code buffer and g_NetMenuPort; the engine draws the
 * other dialogs. Handlers follow the engine's operation protocol; an
 * operation a handler does not name does nothing and answers 0.
 *
 * Main thread only.
 *
 * Index: [SECTION] state, join, server browser, joining, characters,
 * co-op setup, pause controls, dialogs.
 */
#include "netmenus.h"

#include "net_internal.h"
#include "netpunch.h"
#include "netquery.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "connectcode.h"
#include "framesvc.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "gamesettings.h"
#include "input.h"
#include "launchsvc.h"
#include "system.h"

// [SECTION] state

#define NETMENU_CODE_MAX 256
// This count sizes g_NetRecentServerStatusText and bounds the row handlers, and the RECENT rows in
// s_NetRecentServersItems are written out by hand. Change the two together.
#define NETMENU_RECENT_LINES 8
#define NETMENU_CHAR_OPTIONS 64
#define NETMENU_COOP_STAGES 21
#define NETMENU_CLOSE_TEXT 22229

extern "C" {

// The size is NETMENU_CODE_MAX plus one byte for the terminator.
char g_NetJoinAddr[257];
s32 g_NetJoinAddrPtr;
// Set when the player selects the code item and cleared by Escape. While it is set,
// menuhandlerJoinAddress feeds typed text into the buffer.
s32 g_NetJoinAddrEditing;
// menutextRecentServerEntry hands out pointers into these rows, so a returned text changes when
// its row is rebuilt.
char g_NetRecentServerStatusText[NETMENU_RECENT_LINES][128];
// An index into g_SoloStages, not a stage number. menuhandlerCoopStage keeps it in step with the
// stage fields of g_MissionConfig.
s32 g_NetCoopStageIndex;
s32 g_NetCoopDiffIndex;
s32 g_NetMenuPort = NET_DEFAULT_PORT;
s32 g_NetMenuMaxPlayers = NET_MAX_CLIENTS;
const char *g_DifficultyNames[3] = {"Agent", "Special Agent", "Velnar Agent"};

} // extern "C"

// Shared by all calls of menutextJoinAddress: each call may overwrite the text an earlier one
// returned.
static char s_JoinAddrText[NET_ADDR_MAX];

static mpplayerconfig &netmenuPlayer(void)
{
	return g_PlayerConfigsArray[0];
}

/* A local client that has finished authenticating. */
static bool netmenuClientPastAuth(void)
{
	// The comparison relies on the CLSTATE values rising as a connection advances, so the lobby
	// and the states after it count as well.
	return g_NetMode == NETMODE_CLIENT && g_NetLocalClient && g_NetLocalClient->state > CLSTATE_AUTH;
}

/* Typing into the code buffer: 1 when the player pressed Escape. */
static bool netmenuFeedTyping(void)
{
	// The cursor is taken from the text's length on each call, because other code also fills this
	// buffer. Typing therefore goes on at the end of the text.
	g_NetJoinAddrPtr = (s32)strnlen(g_NetJoinAddr, NETMENU_CODE_MAX);
	return inputTextHandler(g_NetJoinAddr, NETMENU_CODE_MAX + 1, &g_NetJoinAddrPtr, 0) < 0;
}

// [SECTION] join

extern "C" {

char *menutextJoinAddress(struct menuitem *item)
{
	// An item that is no label, such as "Connect Code", shows the bare code in every connection
	// state. Labels go on to the status texts below.
	if (!item || item->type != MENUITEMTYPE_LABEL) {
		snprintf(s_JoinAddrText, sizeof(s_JoinAddrText), "%.254s\n", g_NetJoinAddr);
		return s_JoinAddrText;
	}
	if (g_NetMode == NETMODE_NONE) {
		// The underscore stands for the cursor, since typing appends at the end.
		snprintf(s_JoinAddrText, sizeof(s_JoinAddrText), "%.253s_\n", g_NetJoinAddr);
	} else if (!g_NetLocalClient || g_NetLocalClient->state <= CLSTATE_CONNECTING) {
		snprintf(s_JoinAddrText, sizeof(s_JoinAddrText), "Connecting to %.230s...\n", g_NetJoinAddr);
	} else if (g_NetLocalClient->state == CLSTATE_AUTH) {
		snprintf(s_JoinAddrText, sizeof(s_JoinAddrText), "Authenticating with %.230s...\n", g_NetJoinAddr);
	} else if (g_NetLocalClient->state == CLSTATE_LOBBY) {
		snprintf(s_JoinAddrText, sizeof(s_JoinAddrText), "Connected to server\n");
	}
	// In a state that no branch names, the static buffer still holds the text of an earlier call,
	// and that is what is shown.
	return s_JoinAddrText;
}

MenuItemHandlerResult menuhandlerJoinAddress(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// Selecting the item begins the edit. The last key and character are cleared first, so that
	// the press which selected the item is not read as typing, and the return leaves the first
	// read to a later call.
	if (operation == MENUOP_SET && !g_NetJoinAddrEditing) {
		inputClearLastKey();
		inputClearLastTextChar();
		inputStartTextInput();
		g_NetJoinAddrPtr = (s32)strnlen(g_NetJoinAddr, NETMENU_CODE_MAX);
		g_NetJoinAddrEditing = 1;
		return 0;
	}
	// The operation is not looked at here: while editing, whatever call the engine makes to this
	// handler also reads the keyboard. Escape ends the edit and keeps the text typed so far.
	if (g_NetJoinAddrEditing && netmenuFeedTyping()) {
		inputStopTextInput();
		g_NetJoinAddrEditing = 0;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerJoinStart(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKDISABLED) {
		return g_NetJoinAddr[0] == '\0';
	}
	if (operation != MENUOP_SET || !g_NetJoinAddr[0]) {
		return 0;
	}
	char addr[NET_ADDR_MAX];
	// A code that does not convert ends here, before any connection is started, so the menu stays
	// open with the code for the player to correct.
	if (!netMenuConnectCodeToAddrString(g_NetJoinAddr, addr, sizeof(addr))) {
		char clean[NET_ADDR_MAX];
		// The code is free text from the player or another screen, so it is cleaned before it goes
		// into the log.
		netSanitizeText(clean, sizeof(clean), g_NetJoinAddr);
		sysLogPrintf(LOG_WARNING, "NET: invalid connect code: '%s'", clean);
		return 0;
	}
	// Zero means the attempt has started. The dialog is pushed only then, and menuhandlerJoining
	// takes it down again on success, abort or disconnect.
	if (netStartClientWithHolePunch(addr) == 0) {
		menuPushDialog(&g_NetJoiningDialog);
	}
	return 0;
}

/* Fills an empty code buffer with the code of the last join address. */
MenuItemHandlerResult menuhandlerMultiplayerConnect(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// The order of the tests matters: the conversion writes into the buffer, so it may run only
	// once the buffer is known to be empty. If it fails, the buffer is emptied again, which keeps
	// "Connect" disabled.
	if (operation == MENUOP_SET && !g_NetJoinAddr[0]
		&& !netMenuAddrStringToConnectCode(g_NetLastJoinAddr, g_NetJoinAddr, sizeof(g_NetJoinAddr))) {
		g_NetJoinAddr[0] = '\0';
	}
	return 0;
}

MenuItemHandlerResult menuhandlerEnterJoinAddress(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)operation;
	(void)item;
	(void)data;
	// This handler runs for any operation, so the open dialog is the condition that keeps it from
	// taking keys meant for another menu.
	if (menuIsDialogOpen(&g_NetJoinAddressDialog) && netmenuFeedTyping()) {
		inputStopTextInput();
		menuPopDialog();
	}
	return 0;
}

// [SECTION] server browser

static void netmenuRecentLine(s32 i)
{
	char *line = g_NetRecentServerStatusText[i];
	if (i < 0 || i >= g_NetNumRecentServers || i >= NETMENU_RECENT_LINES) {
		// A row beyond the current list is blanked, so a shorter list leaves no text of an earlier
		// server behind.
		line[0] = '\0';
		return;
	}
	const netrecentserver &rs = g_NetRecentServers[i];
	// Offline wins over the flags. For a server that is online, bit 0 decides: flags 1 or 3 give
	// "In Game", flags 2 gives "Lobby".
	const char *status = !rs.online ? "Offline" : (rs.flags & 1) ? "In Game" : "Lobby";
	char name[NET_ADDR_MAX];
	// The row names a server by its connect code. When there is none, a neutral word takes its
	// place, so the address itself is not displayed.
	if (!netMenuAddrStringToConnectCode(rs.addr, name, sizeof(name))) {
		snprintf(name, sizeof(name), "Server");
	}
	// The longest row fits: 90 characters of name, 12 for the spaces and "[In Game]", at most 21
	// for two 32-bit counts and their slash, the newline and the terminator make 125 of 128 bytes.
	snprintf(line, sizeof(g_NetRecentServerStatusText[0]), "%.90s  [%s] %u/%u\n", name, status, (u32)rs.numclients,
		(u32)rs.maxclients);
}

char *menutextRecentServerEntry(struct menuitem *item)
{
	// A missing item becomes -1, which the range test below turns into an empty text.
	const s32 i = item ? item->param : -1;
	if (i < 0 || i >= NETMENU_RECENT_LINES || i >= g_NetNumRecentServers) {
		return (char *)"";
	}
	// The row is rebuilt when its text is asked for, so it is current even if the dialog has not
	// ticked since the list changed.
	netmenuRecentLine(i);
	return g_NetRecentServerStatusText[i];
}

void recentServersPopulateText(void)
{
	for (s32 i = 0; i < NETMENU_RECENT_LINES; i++) {
		netmenuRecentLine(i);
	}
}

MenuDialogHandlerResult menuhandlerRecentServersDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN || operation == MENUOP_DIALOGTICK) {
		recentServersPopulateText();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerRecentServer(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	// A missing item gets the first index past the rows, so it counts as hidden and selecting it
	// does nothing.
	const s32 i = item ? item->param : NETMENU_RECENT_LINES;
	const bool within = i < g_NetNumRecentServers && i < NETMENU_RECENT_LINES;
	if (operation == MENUOP_CHECKHIDDEN) {
		return !within;
	}
	if (operation == MENUOP_SET && within) {
		// Choosing a server does not connect. It puts the server's code into the join buffer, the
		// row's CLOSES flag closes the browser, and "Connect" then uses the code.
		if (!netMenuAddrStringToConnectCode(g_NetRecentServers[i].addr, g_NetJoinAddr, sizeof(g_NetJoinAddr))) {
			g_NetJoinAddr[0] = '\0';
		}
		g_NetJoinAddrPtr = (s32)strlen(g_NetJoinAddr);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerRecentRefresh(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKHIDDEN) {
		return g_NetNumRecentServers <= 0;
	}
	if (operation == MENUOP_SET) {
		netQueryRecentServers();
	}
	return 0;
}

// [SECTION] joining

MenuItemHandlerResult menuhandlerJoining(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)operation;
	(void)item;
	(void)data;
	// This works as a poll, whatever the operation: each call while the dialog is open checks for
	// abort, then success, then a lost connection. The first two return at once, so one call
	// handles one outcome.
	if (!menuIsDialogOpen(&g_NetJoiningDialog)) {
		return 0;
	}
	if (actionPressed(0, ACTION_CANCEL_USE)) {
		netDisconnect();
		menuPopDialog();
		return 0;
	}
	if (g_NetMode == NETMODE_CLIENT && g_NetLocalClient && g_NetLocalClient->state > CLSTATE_AUTH) {
		sysLogPrintf(LOG_NOTE, "NET: client reached lobby, closing join dialogs");
		// The joining dialog lies on top and goes first. The "Multiplayer" dialog is popped only
		// if it is open, because a join may have been started from elsewhere.
		menuPopDialog();
		if (menuIsDialogOpen(&g_NetMenuDialog)) {
			menuPopDialog();
		}
		return 0;
	}
	// The attempt has ended without reaching the lobby. Only the joining dialog closes, so a menu
	// beneath it is there for another try.
	if (g_NetMode == NETMODE_NONE) {
		sysLogPrintf(LOG_NOTE, "NET: disconnected while joining, closing dialog");
		menuPopDialog();
	}
	return 0;
}

// [SECTION] characters

static const char *netmenuCharacterName(s32 option)
{
	// Option 0 is the default and no body of its own, so the bodies are shifted by one: option 5
	// names body 4.
	if (option == 0) {
		return "Default (Mirel)";
	}
	if (option >= 1 && option <= NUM_MPBODIES && option < NETMENU_CHAR_OPTIONS) {
		return mpGetBodyName(option - 1);
	}
	return "???";
}

static MenuItemHandlerResult netmenuCharacter(s32 operation, union handlerdata *data, bool coop)
{
	mpchrconfig &cfg = netmenuPlayer().base;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = NETMENU_CHAR_OPTIONS;
		break;
	case MENUOP_GETOPTIONTEXT:
		// For this operation the result carries the text's pointer, not a yes or no.
		return (uintptr_t)netmenuCharacterName((s32)data->dropdown.value);
	case MENUOP_GETSELECTEDINDEX:
		// The reverse of the shift: body 4 selects option 5. Body 0 with head 0 shows as the
		// default, whichever option set it.
		data->dropdown.value = cfg.mpbodynum == 0 && cfg.mpheadnum == 0 ? 0 : (uintptr_t)cfg.mpbodynum + 1;
		break;
	case MENUOP_SET: {
		const s32 option = (s32)data->dropdown.value;
		if (option < 0 || option >= NETMENU_CHAR_OPTIONS) {
			break;
		}
		u32 body = 0, head = 0;
		if (option > 0 && option <= NUM_MPBODIES) {
			body = (u32)(option - 1);
			// The head follows from the body. A lookup that yields no positive index falls back to
			// head 0, so a negative result never reaches the u8 field.
			const s32 h = catalogGetBodyDefaultMpHeadIdx((s32)body);
			head = h > 0 ? (u32)h : 0;
		}
		cfg.mpbodynum = (u8)body;
		cfg.mpheadnum = (u8)head;
		sysLogPrintf(LOG_NOTE, coop ? "NET: co-op character set: body=%u head=%u" : "NET: client character set: body=%u head=%u",
			body, head);
		// The co-op setup can also be used without a connection, where there is no server to tell.
		// The join item is hidden until the client is past authentication, so its changes are
		// always announced.
		if (!coop || g_NetMode == NETMODE_CLIENT) {
			netClientSettingsChanged();
		}
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerJoinCharacter(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (operation == MENUOP_CHECKHIDDEN) {
		// The character choice appears once the client is past authentication and a game mode
		// other than 0 is known.
		return !(netmenuClientPastAuth() && g_NetGameMode != 0);
	}
	return netmenuCharacter(operation, data, false);
}

MenuItemHandlerResult menuhandlerCoopCharacter(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return netmenuCharacter(operation, data, true);
}

// [SECTION] co-op setup

MenuItemHandlerResult menuhandlerCoopStage(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = NETMENU_COOP_STAGES;
		break;
	case MENUOP_GETOPTIONTEXT: {
		// The index stays unsigned, so a negative value would arrive as a huge one and fail the
		// single upper test.
		const uintptr_t i = data->dropdown.value;
		const char *name = i < NETMENU_COOP_STAGES ? langGet(g_SoloStages[i].name1) : nullptr;
		return (uintptr_t)(name ? name : "???");
	}
	case MENUOP_SET: {
		const uintptr_t i = data->dropdown.value;
		// The menu's index and both mission fields change together. The start request sends
		// stagenum, while the dropdown reads the index back, so setting one alone would show one
		// mission and start another.
		if (i < NETMENU_COOP_STAGES) {
			g_NetCoopStageIndex = (s32)i;
			g_MissionConfig.stagenum = (u8)g_SoloStages[i].stagenum;
			g_MissionConfig.stageindex = (u8)i;
		}
		break;
	}
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)g_NetCoopStageIndex;
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerNetCoopDifficulty(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = 3;
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)(data->dropdown.value < 3 ? g_DifficultyNames[data->dropdown.value] : "???");
	case MENUOP_SET:
		// The same range as the names: 0 to 2. Any other value leaves both the index and the
		// mission's difficulty as they were.
		if (data->dropdown.value <= 2) {
			g_NetCoopDiffIndex = (s32)data->dropdown.value;
			g_MissionConfig.difficulty = (u8)(g_NetCoopDiffIndex & 0x7F);
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)g_NetCoopDiffIndex;
		break;
	default:
		break;
	}
	return 0;
}

static MenuItemHandlerResult netmenuFlag(s32 operation, union handlerdata *data, u8 *flag)
{
	// Any nonzero checkbox value is stored as 1, so the flag holds just 0 or 1 after a set.
	if (operation == MENUOP_SET) {
		*flag = data->checkbox.value ? 1 : 0;
	} else if (operation == MENUOP_GET) {
		return *flag ? 1 : 0;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerNetCoopFriendlyFire(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return netmenuFlag(operation, data, &g_NetCoopFriendlyFire);
}

MenuItemHandlerResult menuhandlerNetCoopRadar(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return netmenuFlag(operation, data, &g_NetCoopRadar);
}

MenuItemHandlerResult menuhandlerCoopConfigStart(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKDISABLED) {
		return g_NetMode == NETMODE_CLIENT && !netmenuClientPastAuth();
	}
	// The start is a request to the server, so without an authenticated client connection
	// selecting the item does nothing.
	if (operation != MENUOP_SET || !netmenuClientPastAuth()) {
		return 0;
	}
	// Mode 2 is kept and every other value is sent as 1, including 0 when no mode has been set.
	const u8 mode = g_NetGameMode == 2 ? 2 : 1;
	sysLogPrintf(LOG_NOTE, "NET: lobby leader requesting co-op start (stage=%d stagenum=0x%02x diff=%d mode=%d)",
		g_NetCoopStageIndex, g_MissionConfig.stagenum, g_NetCoopDiffIndex, mode);
	u8 bytes[64];
	netbuf buf = {bytes, sizeof(bytes), 0, 0, 0};
	netmsgClcLobbyStartWrite(&buf, mode, g_MissionConfig.stagenum, (u8)g_NetCoopDiffIndex, 0xFF, 0, 0, 60, 0, 0, 0, 0,
		0xFF);
	netSend(g_NetLocalClient, &buf, 1, NETCHAN_CONTROL);
	// The menu closes as soon as the request is handed over; it does not wait for the server's
	// answer.
	menuPopDialog();
	return 0;
}

MenuItemHandlerResult menuhandlerCoopConfigBack(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		menuPopDialog();
	}
	return 0;
}

// [SECTION] pause controls

static void netmenuControlsChanged(void)
{
	// The options are copied into the client's settings before the change is announced, or the
	// announcement would go out with the old ones. With no local client the player's configuration
	// alone changes.
	if (g_NetLocalClient) {
		g_NetLocalClient->settings.options = netmenuPlayer().options;
		netClientSettingsChanged();
	}
}

MenuItemHandlerResult menuhandlerNetReversePitch(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	u16 &opts = netmenuPlayer().options;
	if (operation == MENUOP_SET) {
		// Bit 0 is stored the other way round from the checkbox: ticking it clears the bit.
		// Options 3 become 2, and the get below then answers 1.
		opts = data->checkbox.value ? (u16)(opts & ~1u) : (u16)(opts | 1u);
		netmenuControlsChanged();
	} else if (operation == MENUOP_GET) {
		return !(opts & 1u);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerNetLookAhead(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	u16 &opts = netmenuPlayer().options;
	if (operation == MENUOP_SET) {
		// Bit 1 follows the checkbox directly: ticking it turns options 1 into 3.
		opts = data->checkbox.value ? (u16)(opts | 2u) : (u16)(opts & ~2u);
		netmenuControlsChanged();
	} else if (operation == MENUOP_GET) {
		return (opts & 2u) ? 1 : 0;
	}
	return 0;
}

static MenuItemHandlerResult netmenuMouseSpeed(s32 operation, union handlerdata *data, f32 *speed)
{
	// The slider counts hundredths: 250 stores a speed of 2.5, and the dialog's maximum of 1000
	// stores 10.
	if (operation == MENUOP_SET) {
		*speed = (f32)data->slider.value / 100.0f;
	} else if (operation == MENUOP_GETSLIDER) {
		const f32 v = *speed * 100.0f;
		// A negative speed shows as 0, because converting a negative float to an unsigned integer
		// is undefined. The fraction is cut off, not rounded.
		data->slider.value = v > 0.0f ? (u32)v : 0;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerNetMouseSpeedX(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	// The speed goes straight into the first player's local settings. Unlike the two checkboxes,
	// it is not announced to the server.
	return netmenuMouseSpeed(operation, data, &g_PlayerExtCfg[0].mouseaimspeedx);
}

MenuItemHandlerResult menuhandlerNetMouseSpeedY(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return netmenuMouseSpeed(operation, data, &g_PlayerExtCfg[0].mouseaimspeedy);
}

} // extern "C"

// [SECTION] dialogs

#define LIT MENUITEMFLAG_LITERAL_TEXT
#define CLOSES MENUITEMFLAG_SELECT_CLOSES_DIALOG
// With this flag the item's last argument is the dialog to open, not a handler.
#define OPENS MENUITEMFLAG_SELECT_OPENS_DIALOG
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)
// There is no LIT flag here, as the text is given by number and not as a string.
#define CLOSING menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, NETMENU_CLOSE_TEXT, 0, nullptr)
// The dialogs receive their item lists without a length, so each list must finish with this entry.
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)
// The row number travels in the item's param, where both the text function and the handler read
// it.
#define RECENT(i) menuitem(MENUITEMTYPE_SELECTABLE, i, CLOSES, menutextRecentServerEntry, 0, menuhandlerRecentServer)

static menuitem s_NetMenuItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Connect Code:   \n", menutextJoinAddress, menuhandlerJoinAddress),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Connect\n", 0, menuhandlerJoinStart),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT | OPENS, "Server Browser\n", 0, &g_NetRecentServersMenuDialog),
	SEPARATOR,
	CLOSING,
	END,
};

static menuitem s_NetRecentServersItems[] = {
	RECENT(0),
	RECENT(1),
	RECENT(2),
	RECENT(3),
	RECENT(4),
	RECENT(5),
	RECENT(6),
	RECENT(7),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Refresh\n", 0, menuhandlerRecentRefresh),
	CLOSING,
	END,
};

// The "ESC to abort" row is more than a hint: its handler does the polling that closes this
// dialog. Without the row, neither success nor a disconnect would take the dialog down.
static menuitem s_NetJoiningItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menutextJoinAddress, 0, nullptr),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "Character", 0, menuhandlerJoinCharacter),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "ESC to abort\n", 0, menuhandlerJoining),
	END,
};

static menuitem s_NetJoinAddressItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menutextJoinAddress, 0, nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "ESC to return\n", 0, menuhandlerEnterJoinAddress),
	END,
};

static menuitem s_NetCoopHostItems[] = {
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "Mission", 0, menuhandlerCoopStage),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "Difficulty", 0, menuhandlerNetCoopDifficulty),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "Character", 0, menuhandlerCoopCharacter),
	SEPARATOR,
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Friendly Fire\n", 0, menuhandlerNetCoopFriendlyFire),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Radar\n", 0, menuhandlerNetCoopRadar),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Start Mission\n", 0, menuhandlerCoopConfigStart),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Back\n", 0, menuhandlerCoopConfigBack),
	END,
};

// The 1000 on the sliders is their upper end in hundredths, so changing the scale in
// netmenuMouseSpeed means changing it here too.
static menuitem s_NetPauseControlsItems[] = {
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Reverse Pitch\n", 0, menuhandlerNetReversePitch),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Look Ahead\n", 0, menuhandlerNetLookAhead),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Mouse Speed X", 1000, menuhandlerNetMouseSpeedX),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Mouse Speed Y", 1000, menuhandlerNetMouseSpeedY),
	SEPARATOR,
	CLOSING,
	END,
};

#define TITLED MENUDIALOGFLAG_LITERALTITLE

extern "C" {

menudialogdef g_NetMenuDialog = {MENUDIALOGTYPE_DEFAULT, "Multiplayer", s_NetMenuItems, nullptr, TITLED, nullptr};
// This dialog has a handler of its own because its rows must follow the server list while it is
// open.
menudialogdef g_NetRecentServersMenuDialog = {MENUDIALOGTYPE_DEFAULT, "Server Browser", s_NetRecentServersItems,
	menuhandlerRecentServersDialog, TITLED, nullptr};
menudialogdef g_NetJoiningDialog = {MENUDIALOGTYPE_DEFAULT, "Connecting...", s_NetJoiningItems, nullptr, TITLED,
	nullptr};
menudialogdef g_NetJoinAddressDialog = {MENUDIALOGTYPE_DEFAULT, "Enter Address", s_NetJoinAddressItems, nullptr, TITLED,
	nullptr};
menudialogdef g_NetCoopHostMenuDialog = {MENUDIALOGTYPE_DEFAULT, "Co-op Mission Setup", s_NetCoopHostItems, nullptr,
	TITLED, nullptr};
menudialogdef g_NetPauseControlsMenuDialog = {MENUDIALOGTYPE_DEFAULT, "Controls", s_NetPauseControlsItems, nullptr,
	TITLED, nullptr};

} // extern "C"
