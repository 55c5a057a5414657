// The console network dialogs' handlers over the real session and waterfall:
// "Connect" with a code and with a dotted address, the "Connecting..."
// dialog through the client's states, cancel and lobby, the server browser's
// lines and choices, "Start Mission" while authenticating, and the pause
// controls. The menu engine's dialog stack and the cancel action are the
// test's (the link wraps them).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actionmap.h"
#include "bootsvc.h"
#include "config.h"
#include "connectcode.h"
#include "game/menu.h"
#include "gamesettings.h"
#include "launchsvc.h"
#include "log_fixture.h"
#include "net_fixture.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netmenus.h"
#include "netpunch.h"

extern "C" {
// The last element is the top dialog. Tests assign the whole vector to set a starting point, then
// read its size and back element to see what a handler opened or closed.
static std::vector<menudialogdef *> s_Stack;
static bool s_Cancel;

// Only the pointer is recorded and no dialog handler runs, so a test that needs a dialog's open
// step has to call that handler itself.
void __wrap_menuPushDialog(struct menudialogdef *def)
{
	s_Stack.push_back(def);
}
void __wrap_menuPopDialog(void)
{
	// A pop on an empty stack is ignored, because pop_back on an empty vector is undefined
	// behaviour.
	if (!s_Stack.empty()) {
		s_Stack.pop_back();
	}
}
menudialog *__wrap_menuIsDialogOpen(struct menudialogdef *def)
{
	// Every open dialog gets the address of this one blank object, so the result is only
	// meaningful as null or non-null.
	static menudialog s_Open;
	return std::find(s_Stack.begin(), s_Stack.end(), def) != s_Stack.end() ? &s_Open : nullptr;
}
s32 __wrap_actionPressed(s32 player, s32 action)
{
	// The action reads as held, not as a single press: it stays on for player 0 until s_Cancel is
	// cleared.
	return player == 0 && action == ACTION_CANCEL_USE && s_Cancel;
}
}

namespace {

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the pointer and deletes it.
const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new netfixture::LoopbackNet);

/* The item the handler is called for; its param is the browser entry. */
menuitem itemAt(u8 param, u8 type = MENUITEMTYPE_SELECTABLE)
{
	return menuitem(type, param, 0, 0, 0, nullptr);
}

uintptr_t call(MenuItemHandler h, s32 op, menuitem *item = nullptr, uintptr_t value = 0)
{
	handlerdata d = {};
	// The value goes in through the dropdown member for the checkbox handlers too. The data is
	// local to this call, so a handler that answers by writing into it, such as a slider's, must
	// be called directly.
	d.dropdown.value = value;
	menuitem fallback = itemAt(0);
	return h(op, item ? item : &fallback, &d);
}

std::string codeFor(u8 a, u8 b, u8 c, u8 d, u16 port)
{
	char buf[128];
	EXPECT_GT(connectCodeEncodeWithPort((u32)a | ((u32)b << 8) | ((u32)c << 16) | ((u32)d << 24), port, buf, sizeof(buf)),
		0);
	return buf;
}

class NetMenus : public testing::Test {
protected:
	// Puts the test offline on the Multiplayer dialog with an empty address. It also runs by hand
	// inside a loop below, so it must stay safe to repeat.
	void SetUp() override
	{
		s_Stack = {&g_NetMenuDialog};
		s_Cancel = false;
		g_NetJoinAddr[0] = '\0';
		g_NetNumRecentServers = 0;
	}
	void TearDown() override
	{
		// The check lets this run again after a session has already ended, as happens when a test
		// calls TearDown itself.
		if (g_NetMode != NETMODE_NONE) {
			netDisconnect();
		}
		g_NetNumRecentServers = 0;
		s_Stack.clear();
	}
	// Fills the text only and leaves g_NetJoinAddrPtr alone. Input longer than the field is cut to
	// fit.
	void type(const std::string &code) { snprintf(g_NetJoinAddr, NET_ADDR_MAX, "%s", code.c_str()); }
	std::string label()
	{
		menuitem l = itemAt(0, MENUITEMTYPE_LABEL);
		return menutextJoinAddress(&l);
	}
};

} // namespace

TEST_F(NetMenus, ConnectWithADottedAddressOnlyWarns)
{
	EXPECT_EQ(call(menuhandlerJoinStart, MENUOP_CHECKDISABLED), 1u) << "disabled while empty";
	type("127.0.0.1:27100");
	// The disabled check accepts any non-empty text; the address is refused only when the item is
	// chosen.
	EXPECT_EQ(call(menuhandlerJoinStart, MENUOP_CHECKDISABLED), 0u);
	LogMark mark;
	call(menuhandlerJoinStart, MENUOP_SET);
	EXPECT_EQ(mark.count("NET: invalid connect code: '127.0.0.1:27100'"), 1u);
	EXPECT_EQ(s_Stack.size(), 1u) << "opens nothing";
	EXPECT_EQ(g_NetMode, (s32)NETMODE_NONE);
}

TEST_F(NetMenus, ConnectingFollowsTheClientIntoTheLobbyOrBackOnCancel)
{
	struct Case {
		const char *name;
		bool cancel;
		u32 reach; // the client state the tick sees
		// Connect leaves two dialogs on the stack. Cancel pops one (1 left), reaching the lobby
		// closes both (0 left), and authenticating keeps both (2 left).
		size_t stackAfter;
		const char *line;
	} cases[] = {
		{"cancel", true, CLSTATE_CONNECTING, 1, "NET: disconnected"},
		{"lobby reached", false, CLSTATE_LOBBY, 0, "NET: client reached lobby, closing join dialogs"},
		{"still authenticating", false, CLSTATE_AUTH, 2, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// GoogleTest calls SetUp once per test, not once per case, so each case resets the state
		// itself and ends with its own TearDown.
		SetUp();
		// Port 0 lets the system pick a free port. Nothing ever replies from this socket, so the
		// client's progress comes from the states written below.
		const s32 silent = platUdpOpen(htonl(INADDR_LOOPBACK), 0);
		const u16 port = platUdpLocalPort(silent);
		type(codeFor(127, 0, 0, 1, port));
		EXPECT_EQ(label(), g_NetJoinAddr + std::string("_\n")) << "a typing cursor while offline";
		LogMark mark;
		call(menuhandlerJoinStart, MENUOP_SET);
		// Fatal on failure, since the following lines read the top dialog and dereference the
		// local client.
		ASSERT_EQ(s_Stack.size(), 2u);
		EXPECT_EQ(s_Stack.back(), &g_NetJoiningDialog);
		EXPECT_EQ(mark.count(("NET: starting connection waterfall to 127.0.0.1:" + std::to_string(port)).c_str()), 1u);
		EXPECT_EQ(label(), "Connecting to " + std::string(g_NetJoinAddr) + "...\n");
		g_NetLocalClient->state = CLSTATE_AUTH;
		EXPECT_EQ(label(), "Authenticating with " + std::string(g_NetJoinAddr) + "...\n");
		// Replaces the authenticating state set for the label check, so the tick sees the state
		// this case is about.
		g_NetLocalClient->state = c.reach;
		s_Cancel = c.cancel;
		call(menuhandlerJoining, MENUOP_ITEMTICK);
		EXPECT_EQ(s_Stack.size(), c.stackAfter);
		if (c.line) {
			EXPECT_EQ(mark.count(c.line), 1u);
		}
		if (c.cancel) {
			EXPECT_EQ(g_NetMode, (s32)NETMODE_NONE);
			EXPECT_EQ(s_Stack.back(), &g_NetMenuDialog) << "back to Multiplayer";
		}
		if (c.reach == CLSTATE_LOBBY) {
			EXPECT_EQ(label(), "Connected to server\n");
			g_NetLocalClient->state = CLSTATE_GAME;
			EXPECT_EQ(label(), "Connected to server\n") << "later states keep the text";
		}
		// The lobby and authenticating cases still have a session here; it is ended before the
		// socket it points at is closed.
		TearDown();
		platUdpClose(silent);
	}
	// A session that ends while joining closes the dialog.
	s_Stack = {&g_NetMenuDialog, &g_NetJoiningDialog};
	LogMark mark;
	// The last case left no session and s_Cancel false, so the missing session alone closes the
	// dialog. Only the joining dialog goes: two entries become one.
	call(menuhandlerJoining, MENUOP_ITEMTICK);
	EXPECT_EQ(mark.count("NET: disconnected while joining, closing dialog"), 1u);
	EXPECT_EQ(s_Stack.size(), 1u);
}

TEST_F(NetMenus, BrowserLinesAndChoices)
{
	struct Row {
		const char *addr;
		s32 online;
		// For an online server, flags 0 gives "[Lobby]" and 1 gives "[In Game]"; an offline one
		// shows "[Offline]".
		u8 flags, clients, max;
	} rows[] = {
		{"127.0.0.1", 1, 0, 2, 8},
		{"10.0.0.5:27101", 1, 1, 5, 32},
		{"not-an-address", 0, 0, 0, 0},
	};
	EXPECT_EQ(call(menuhandlerRecentRefresh, MENUOP_CHECKHIDDEN), 1u) << "hidden while the list is empty";
	g_NetNumRecentServers = 3;
	for (s32 i = 0; i < 3; i++) {
		netrecentserver &rs = g_NetRecentServers[i];
		rs = {};
		snprintf(rs.addr, sizeof(rs.addr), "%s", rows[i].addr);
		rs.online = rows[i].online;
		rs.flags = rows[i].flags;
		rs.numclients = rows[i].clients;
		rs.maxclients = rows[i].max;
	}
	EXPECT_EQ(call(menuhandlerRecentRefresh, MENUOP_CHECKHIDDEN), 0u);
	handlerdata d = {};
	// Opening the dialog builds the status texts, so the entries must be filled in before this
	// call and the texts read after it.
	menuhandlerRecentServersDialog(MENUOP_DIALOGOPEN, &g_NetRecentServersMenuDialog, &d);
	// The first row has no port, yet its line must carry the code for port 27100. The second keeps
	// its own port, 27101.
	const std::string local = codeFor(127, 0, 0, 1, 27100), lan = codeFor(10, 0, 0, 5, 27101);
	EXPECT_EQ(g_NetRecentServerStatusText[0], local + "  [Lobby] 2/8\n");
	EXPECT_EQ(g_NetRecentServerStatusText[1], lan + "  [In Game] 5/32\n");
	EXPECT_STREQ(g_NetRecentServerStatusText[2], "Server  [Offline] 0/0\n");
	EXPECT_STREQ(g_NetRecentServerStatusText[3], "");
	for (u8 i = 0; i < 8; i++) {
		menuitem entry = itemAt(i);
		// With three servers, entries 0 to 2 are shown and 3 to 7 are hidden.
		EXPECT_EQ(call(menuhandlerRecentServer, MENUOP_CHECKHIDDEN, &entry), i >= 3 ? 1u : 0u) << (int)i;
	}
	menuitem second = itemAt(1), third = itemAt(2);
	call(menuhandlerRecentServer, MENUOP_SET, &second);
	EXPECT_EQ(g_NetJoinAddr, lan);
	// The cursor must land at the end of the copied code, so that further typing continues from
	// there.
	EXPECT_EQ(g_NetJoinAddrPtr, (s32)lan.size());
	// Chosen after the second entry so that the field holds text beforehand, which shows that it
	// is really emptied.
	call(menuhandlerRecentServer, MENUOP_SET, &third);
	EXPECT_STREQ(g_NetJoinAddr, "") << "an address that does not convert empties the field";
	EXPECT_EQ(g_NetJoinAddrPtr, 0);
}

TEST_F(NetMenus, StartMissionIsDisabledForAClientStillAuthenticating)
{
	EXPECT_EQ(call(menuhandlerCoopConfigStart, MENUOP_CHECKDISABLED), 0u) << "enabled with no session";
	const s32 silent = platUdpOpen(htonl(INADDR_LOOPBACK), 0);
	const std::string addr = "127.0.0.1:" + std::to_string(platUdpLocalPort(silent));
	// Fatal on failure, because the loop writes through g_NetLocalClient.
	ASSERT_EQ(netStartClientWithHolePunch(addr.c_str()), 0);
	for (u32 st : {CLSTATE_CONNECTING, CLSTATE_AUTH}) {
		g_NetLocalClient->state = st;
		EXPECT_EQ(call(menuhandlerCoopConfigStart, MENUOP_CHECKDISABLED), 1u) << st;
		LogMark mark;
		s_Stack = {&g_NetCoopHostMenuDialog};
		// The handler is driven directly, past the disabled check, to show that choosing the item
		// in these states neither requests a start nor changes the stack.
		call(menuhandlerCoopConfigStart, MENUOP_SET);
		EXPECT_EQ(mark.count("requesting co-op start"), 0u);
		EXPECT_EQ(s_Stack.size(), 1u);
	}
	g_NetLocalClient->state = CLSTATE_LOBBY;
	EXPECT_EQ(call(menuhandlerCoopConfigStart, MENUOP_CHECKDISABLED), 0u);
	platUdpClose(silent);
}

TEST_F(NetMenus, DifficultyKeepsTheHighBitAndPauseControlsMapTheirBits)
{
	// Set before the difficulty changes so that a handler overwriting it would be noticed.
	g_MissionConfig.qvmode = 1;
	call(menuhandlerNetCoopDifficulty, MENUOP_SET, nullptr, 2);
	EXPECT_EQ(g_MissionConfig.difficulty, 2);
	EXPECT_EQ(g_MissionConfig.qvmode, 1);
	// Valid indexes are 0 to 2, so 3 leaves the earlier choice of 2 in place.
	call(menuhandlerNetCoopDifficulty, MENUOP_SET, nullptr, 3);
	EXPECT_EQ(g_NetCoopDiffIndex, 2) << "an index past the names is ignored";
	EXPECT_STREQ((const char *)call(menuhandlerNetCoopDifficulty, MENUOP_GETOPTIONTEXT, nullptr, 1), "Special Agent");
	EXPECT_STREQ((const char *)call(menuhandlerNetCoopDifficulty, MENUOP_GETOPTIONTEXT, nullptr, 3), "???");

	// A reference, so each check below reads the live option bits after the handler has changed
	// them.
	u16 &opts = g_PlayerConfigsArray[0].options;
	opts = 0;
	call(menuhandlerNetReversePitch, MENUOP_SET, nullptr, 0); // unticked: pitch not reversed
	// Bit 0 has the opposite sense to the checkbox: unticked sets it and ticked clears it.
	// Starting from 0 makes the first change visible.
	EXPECT_EQ(opts & 1, 1);
	EXPECT_EQ(call(menuhandlerNetReversePitch, MENUOP_GET), 0u);
	call(menuhandlerNetReversePitch, MENUOP_SET, nullptr, 1);
	EXPECT_EQ(opts & 1, 0);
	EXPECT_EQ(call(menuhandlerNetReversePitch, MENUOP_GET), 1u);
	call(menuhandlerNetLookAhead, MENUOP_SET, nullptr, 1);
	// Bit 1 follows the checkbox directly, so ticked sets it.
	EXPECT_EQ(opts & 2, 2);
	EXPECT_EQ(call(menuhandlerNetLookAhead, MENUOP_GET), 1u);

	handlerdata d = {};
	d.slider.value = 250;
	menuitem slider = itemAt(0, MENUITEMTYPE_SLIDER);
	menuhandlerNetMouseSpeedX(MENUOP_SET, &slider, &d);
	// The slider counts hundredths: 250 is stored as 2.5.
	EXPECT_FLOAT_EQ(g_PlayerExtCfg[0].mouseaimspeedx, 2.5f);
	// Cleared first, so the 250 read back can only come from the handler converting the stored
	// 2.5.
	d.slider.value = 0;
	menuhandlerNetMouseSpeedX(MENUOP_GETSLIDER, &slider, &d);
	EXPECT_EQ(d.slider.value, 250u);
}
