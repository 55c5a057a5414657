// The multiplayer menu on the headless GUI context over the real menu
// engine and network session: the Play view's "Multiplayer" opens it; the
// host form's port clamp, 31 remote players starting 32 clients, hosting
// while joined disconnecting first, a pasted code with a line end joining,
// a dotted address refused, and Back.
#include "qvgui_fixture.h"

#include <arpa/inet.h>

#include <string>

#include "bootsvc.h"
#include "config.h"
#include "connectcode.h"
#include "log_fixture.h"
#include "game/menurender.h"
#include "menugraph.h"
#include "menupool.h"
#include "net.h"
#include "net_fixture.h"
#include "net_platform.h"
#include "netmenus.h"
#include "netpunch.h"
#include "qvgui_mainmenu.h"
#include "qvgui_menu_network.h"
#include "system.h"

using namespace guitest;

extern "C" {
// The linker's symbol wrapping routes the engine's calls to menuPlaySound here, so clicks in these
// tests make no sound.
void __wrap_menuPlaySound(s32 menusound)
{
	(void)menusound;
}
}

namespace {

// Registered during static initialisation, before the tests run, so the loopback network is set up
// ahead of the first fixture. Google Test owns the object and deletes it; the constant only gives
// the registration call somewhere to stand.
const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new netfixture::LoopbackNet);

class MultiplayerMenu : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// Registration outlives a GUI context, so each screen is reset before it is registered
		// again for the new one.
		qvguiMenuMainMenuResetRegistrationForTests();
		qvguiMenuMainMenuRegister();
		qvguiMenuNetworkResetForTests();
		qvguiMenuNetworkRegister();
		menuStageReset();
		g_PlayersWithControl[0] = 0;
		menupoolReleaseAll();
		memset(&g_PlayerConfigsArray[0].base, 0, sizeof(g_PlayerConfigsArray[0].base));
		// Both addresses start empty, so the join field has nothing to show unless a test sets the
		// last address before open().
		g_NetJoinAddr[0] = '\0';
		g_NetLastJoinAddr[0] = '\0';
		g_NetServerPort = NET_DEFAULT_PORT;
		g_NetDedicated = 0;
	}
	void TearDown() override
	{
		// A test may end while still hosting or joined. The session is dropped here, before the
		// menus and the GUI context go away.
		if (g_NetMode != NETMODE_NONE) {
			netDisconnect();
		}
		menuStageClose();
		GuiTest::TearDown();
	}
	void click(const MultiplayerMenuRect &r, s32 button = ImGuiMouseButton_Left)
	{
		// A fatal assertion leaves only this helper, not the calling test: a control without width
		// is never clicked, but the test's later lines still run.
		ASSERT_LT(r.x0, r.x1) << "the control was drawn";
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f);
		// Move, press and release each get a frame of their own, so ImGui sees the control hovered
		// before the button goes down and held before it comes up.
		menuFrames();
		io.AddMouseButtonEvent(button, true);
		menuFrames();
		io.AddMouseButtonEvent(button, false);
		menuFrames(2);
	}
	/* Drags from the middle of r to past its right end. */
	void dragRight(const MultiplayerMenuRect &r)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f);
		menuFrames();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
		menuFrames();
		// A held slider follows the mouse beyond its own rectangle and stops at its maximum, so
		// overshooting by 200 pixels selects the top value whatever the width.
		io.AddMousePosEvent(r.x1 + 200.0f, (r.y0 + r.y1) / 2.0f);
		menuFrames();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
		menuFrames(2);
	}
	/* Replaces the text of the field at r with text and presses Return. */
	void retype(const MultiplayerMenuRect &r, const char *text)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(r.x0 + 8.0f, (r.y0 + r.y1) / 2.0f);
		menuFrames();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
		menuFrames();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
		menuFrames();
		// Ctrl+A selects the old text, so the typed characters replace it. Ctrl has to be up again
		// before the typing, since ImGui drops characters entered while it is held.
		io.AddKeyEvent(ImGuiMod_Ctrl, true);
		io.AddKeyEvent(ImGuiKey_A, true);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_A, false);
		io.AddKeyEvent(ImGuiMod_Ctrl, false);
		menuFrames();
		io.AddInputCharactersUTF8(text);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_Enter, true);
		menuFrames();
		io.AddKeyEvent(ImGuiKey_Enter, false);
		menuFrames(2);
	}
	/* Scrolls the menu's body until the control the getter names shows
	 * above the action bar. */
	template <typename F> void reveal(F rect)
	{
		ImGuiIO &io = ImGui::GetIO();
		// The getter is called anew on each pass because scrolling moves the control. The wheel
		// acts on the window under the mouse, hence the position just above the action bar. After
		// 20 notches the loop gives up and the assertion below reports it.
		for (s32 i = 0; i < 20 && rect().y1 > view().back.y0 - 4.0f; i++) {
			io.AddMousePosEvent(view().port.x0, view().back.y0 - 20.0f);
			io.AddMouseWheelEvent(0.0f, -1.0f);
			menuFrames(2);
		}
		ASSERT_LE(rect().y1, view().back.y0) << "the control shows";
	}
	/* Play, then Multiplayer, as a player reaches it. */
	void open()
	{
		qvguiMainMenuOpenAtView(1, nullptr);
		menuFrames(3);
		QvguiRecItem it;
		ASSERT_TRUE(qvguiItemRecFind("##main_menu", "Multiplayer", &it)) << "the Play view offers it";
		// Taken before the click, so the counts below cover this opening alone and not earlier log
		// lines.
		const u32 since = sysLogEntryGetSequence();
		click({it.x0, it.y0, it.x1, it.y1});
		menuFrames(2);
		ASSERT_EQ(current(), &g_NetMenuDialog);
		ASSERT_EQ(1, logCount("MENU_IMGUI: network/join menu OPEN", since));
		ASSERT_EQ(1, logCount("MENU.GRAPH.FIRE source=main_solo_view edge=network", since));
	}
	const menudialogdef *current(void) const
	{
		// Null when no dialog is open, so a check that the current dialog is not the network menu
		// also passes on an empty menu stack.
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	const MultiplayerMenuView &view(void) const { return *qvguiMenuNetworkLastView(); }
};

std::string codeFor(u8 a, u8 b, u8 c, u8 d, u16 port)
{
	char buf[128];
	EXPECT_GT(connectCodeEncodeWithPort((u32)a | ((u32)b << 8) | ((u32)c << 16) | ((u32)d << 24), port, buf, sizeof(buf)),
		0);
	return buf;
}

/* A free UDP port on loopback (the socket is closed again). */
u16 freePort()
{
	// Port 0 lets the system choose an unused port; its number has to be read before the socket
	// closes.
	const s32 s = platUdpOpen(htonl(INADDR_LOOPBACK), 0);
	const u16 p = platUdpLocalPort(s);
	platUdpClose(s);
	return p;
}

} // namespace

TEST_F(MultiplayerMenu, PortFieldClampsToTheValidRange)
{
	open();
	EXPECT_EQ(view().hostPort, NET_DEFAULT_PORT);
	struct {
		const char *typed;
		s32 port;
	} cases[] = {{"0", 1}, {"70000", 65535}, {"27105", 27105}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed);
		retype(view().port, c.typed);
		EXPECT_EQ(view().hostPort, c.port);
	}
}

TEST_F(MultiplayerMenu, ThirtyOneRemotesStartAServerForThirtyTwoWhileAJoinIsDroppedFirst)
{
	open();
	// Joined to a server that does not answer: the host click leaves it first.
	const s32 silent = platUdpOpen(htonl(INADDR_LOOPBACK), 0);
	// The socket holds its port but nothing reads from it, so the join stays pending until the
	// host click.
	const std::string target = "127.0.0.1:" + std::to_string(platUdpLocalPort(silent));
	ASSERT_EQ(netStartClientWithHolePunch(target.c_str()), 0);
	menuFrames(2);
	dragRight(view().maxRemotes);
	EXPECT_EQ(view().hostMaxRemotes, 31);
	const u16 port = freePort();
	retype(view().port, std::to_string(port).c_str());
	ASSERT_EQ(view().hostPort, port);
	const u32 since = sysLogEntryGetSequence();
	LogMark mark;
	click(view().host);
	EXPECT_EQ(g_NetMode, (s32)NETMODE_SERVER);
	// 31 remote players plus the host's own place make 32 clients.
	EXPECT_EQ(g_NetMaxClients, 32);
	EXPECT_EQ(g_NetServerPort, (u32)port) << "stored as the configured port";
	EXPECT_EQ(1, logCount(("MENU_IMGUI: listen host started port=" + std::to_string(port) + " maxclients=32").c_str(),
					 since));
	// The disconnect's fire comes before the host's, in the same click.
	std::vector<std::string> fires;
	for (const std::string &l : mark.matching("MENU.GRAPH.FIRE source=network edge=")) {
		// Cuts out the word between "edge=" (5 characters) and the next space. Comparing whole
		// words in order keeps "host" apart from "host_started".
		fires.push_back(l.substr(l.find("edge=") + 5, l.find(' ', l.find("edge=")) - l.find("edge=") - 5));
	}
	EXPECT_EQ(fires, (std::vector<std::string>{"disconnect", "host", "host_started"}));
	EXPECT_NE(current(), &g_NetMenuDialog) << "host_started pops the menu";
	platUdpClose(silent);
}

TEST_F(MultiplayerMenu, HostErrorsShowInTheForm)
{
	open();
	// Bound on every interface and kept open past the click, so the server cannot bind the same
	// port.
	const s32 taken = platUdpOpen(htonl(INADDR_ANY), 0);
	retype(view().port, std::to_string(platUdpLocalPort(taken)).c_str());
	click(view().host);
	EXPECT_STREQ(view().hostErr, "Could not listen on that port (in use or denied).");
	EXPECT_EQ(current(), &g_NetMenuDialog);
	platUdpClose(taken);
}

TEST_F(MultiplayerMenu, PastedCodeWithALineEndJoinsAndADottedAddressDoesNot)
{
	open();
	const s32 silent = platUdpOpen(htonl(INADDR_LOOPBACK), 0);
	const u16 port = platUdpLocalPort(silent);
	const std::string code = codeFor(127, 0, 0, 1, port);
	// The space and line end must be trimmed on paste: the field and the log line are both
	// compared with the bare code.
	ImGui::SetClipboardText((code + " \r\n").c_str());
	reveal([&] { return view().address; });
	u32 since = sysLogEntryGetSequence();
	click(view().address, ImGuiMouseButton_Right);
	EXPECT_STREQ(g_NetJoinAddr, code.c_str());
	EXPECT_EQ(1, logCount(("MENU_IMGUI: network menu PASTE code=\"" + code + "\"").c_str(), since));
	click(view().connect);
	EXPECT_EQ(1, logCount("MENU_IMGUI: network menu CONNECT pressed", since));
	EXPECT_EQ(1, logCount(("NET: starting connection waterfall to 127.0.0.1:" + std::to_string(port)).c_str(), since));
	EXPECT_EQ(current(), &g_NetJoiningDialog);
	EXPECT_STREQ(g_NetJoinAddr, code.c_str()) << "the field keeps the code";
	// Ends the first attempt and returns to the network menu, so that NETMODE_NONE below shows the
	// refused address started no connection.
	netDisconnect();
	menuPopDialog();
	menuFrames(2);
	ASSERT_EQ(current(), &g_NetMenuDialog);

	ImGui::SetClipboardText("127.0.0.1:27100\n");
	click(view().address, ImGuiMouseButton_Right);
	since = sysLogEntryGetSequence();
	click(view().connect);
	EXPECT_EQ(1, logCount("MENU_IMGUI: invalid connect code", since));
	EXPECT_EQ(g_NetMode, (s32)NETMODE_NONE);
	EXPECT_EQ(current(), &g_NetMenuDialog);
	platUdpClose(silent);
}

TEST_F(MultiplayerMenu, OpeningFillsAnEmptyFieldFromTheLastJoinAndBackLeaves)
{
	// Must be set before open(), which fills the empty field. The dotted address appears there as
	// its connect code, not as typed here.
	snprintf(g_NetLastJoinAddr, NET_ADDR_MAX, "10.0.0.5:27101");
	open();
	EXPECT_STREQ(view().joinAddress, codeFor(10, 0, 0, 5, 27101).c_str());
	const u32 since = sysLogEntryGetSequence();
	click(view().back);
	EXPECT_EQ(1, logCount("MENU_IMGUI: network/join menu CLOSE via Back/ESC", since));
	EXPECT_NE(current(), &g_NetMenuDialog);
}
