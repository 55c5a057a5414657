// The room and lobby screens of the built program on the network: a
// dedicated server and windowed game clients under the test's Xvfb, driven
// by smoke scripts that click the screens' items by their labels. The lobby
// opens on each client, a room is created and joined, and left through its
// confirmation; and a listen host on a port of its own shows the connect
// code of its STUN address.
//
// Each client's script runs on its own clock, so the test starts a client
// only once the state its first click needs exists on the server (B after
// A's room), and an item event waits for its item to be drawn.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "https_fixture.h"
#include "port/src/net/net_proc.h"
#include "port/src/net/net_room_run.h"
#include "port/src/net/stun_fixture.h"
#include "program_run.h"

using netproc::Proc;

namespace {

const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\nDisplayFPS=0\n";

/* A frame-keyed script of clicks, in order. Without the fixed step the
 * network's round trips take wall time, so frames only order the events; an
 * item event then waits two seconds for its item. */
class Script {
public:
	Script &at(int frame)
	{
		m_At = frame;
		return *this;
	}
	Script &item(const char *window, const char *label, int step = 30)
	{
		return add("\"type\":\"item\",\"window\":\"" + std::string(window) + "\",\"label\":\"" + label + "\"", step);
	}
	/* Holds the script until the test writes `file` beside it (another program's step is done); what follows keeps
	 * its distance from there. */
	Script &meet(const char *file, int step = 30)
	{
		return add("\"type\":\"wait_file\",\"file\":\"" + std::string(file) + "\"", step);
	}
	Script &key(const char *name, int step = 6)
	{
		return add("\"type\":\"key\",\"key\":\"" + std::string(name) + "\"", step);
	}
	Script &keys(const char *name, int times, int step = 4)
	{
		for (int i = 0; i < times; i++) {
			key(name, step);
		}
		return *this;
	}
	Script &text(const char *what, int step = 12)
	{
		return add("\"type\":\"text\",\"text\":\"" + std::string(what) + "\"", step);
	}
	std::string json() const
	{
		std::string s = "{\"scenario_name\":\"room net\",\"verbose\":1,\"timeout_seconds\":400,\"input_sequence\":[";
		for (size_t i = 0; i < m_Events.size(); i++) {
			s += (i ? "," : "") + m_Events[i];
		}
		return s + "]}";
	}

private:
	Script &add(const std::string &fields, int step)
	{
		m_Events.push_back("{\"at_frame\":" + std::to_string(m_At) + "," + fields + "}");
		m_At += step;
		return *this;
	}
	int m_At = 0;
	std::vector<std::string> m_Events;
};

/* A game client in a window on the test's X display, in a folder of its own on the fixture stage's base, running a
 * script. */
std::unique_ptr<Proc> windowedClient(const std::string &name, const std::string &dir, const Script &script,
	std::vector<std::string> extra)
{
	return netrun::windowedProc(name, dir, script.json(), kSettings, std::move(extra));
}

/* Waits for a line, returning early (with what the log holds) once the process has ended. */
bool waitLine(const Proc &p, const std::string &needle, int seconds, size_t times = 1)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < end) {
		if (p.count(needle) >= times) {
			return true;
		}
		if (!p.running()) {
			return p.count(needle) >= times;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return false;
}

/* Where in the log a line first stands (npos when it does not). */
size_t where(const Proc &p, const std::string &needle)
{
	return p.text().find(needle);
}

struct Server {
	int port;
	std::unique_ptr<Proc> proc;
	explicit Server(int p) : port(p)
	{
		const std::string dir = netrun::prepareStage("server_" + std::to_string(p));
		proc = std::make_unique<Proc>(netrun::tn("server"), netproc::binary("QorvaneVell"),
			netrun::args(dir, { "--dedicated", "--listen-bind", std::to_string(p) }), dir);
	}
	std::vector<std::string> connect() const { return { "--connect-host", "127.0.0.1:" + std::to_string(port) }; }
};

void expectClean(const Proc &p)
{
	EXPECT_EQ(p.count("ERROR: AddressSanitizer"), 0u) << p.text();
	EXPECT_EQ(p.count("runtime error:"), 0u) << p.text();
}

} // namespace

/* A creates a room from its lobby and the server makes it; B's lobby lists it and B's Join puts B in the same room. */
TEST(RoomNetProgram, TwoClientsMeetInARoomCreatedFromTheLobby)
{
	Server server(netrun::freePort(22400, 40));
	ASSERT_TRUE(waitLine(*server.proc, "NET: created server on port " + std::to_string(server.port), 120))
		<< server.proc->text();

	// Each click comes as soon as its item is drawn: the training stage a client waits on opens the agent
	// selection over the lobby and the room 31 stage frames in, and from then on that takes the clicks.
	Script a;
	a.at(1).item("##social_lobby", "+ Create Room");
	const std::string adir = netrun::prepareStage("a_" + std::to_string(server.port));
	std::unique_ptr<Proc> pa = windowedClient("a", adir, a, server.connect());
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: social lobby OPEN", 120)) << pa->text();
	ASSERT_TRUE(waitLine(*pa, "LOBBY: sending CLC_ROOM_CREATE to server", 60)) << pa->text();
	ASSERT_TRUE(waitLine(*server.proc, "NET: CLC_ROOM_CREATE from client ", 30)) << server.proc->text();
	EXPECT_NE(where(*server.proc, "\xe2\x80\x94 created room "), std::string::npos) << server.proc->text();
	ASSERT_TRUE(waitLine(*pa, "NET: SVC_ROOM_ASSIGN: assigned to room ", 30)) << pa->text();
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: room OPEN (solo=0)", 30)) << pa->text();
	EXPECT_TRUE(programrun::inOrder(pa->text(),
		{ "MENU_IMGUI: social lobby OPEN", "MENU.GRAPH.FIRE source=social_lobby edge=create_room",
			"LOBBY: sending CLC_ROOM_CREATE to server", "MENU.GRAPH.RESULT source=social_lobby edge=create_room rc=0 ok=1",
			"NET: SVC_ROOM_ASSIGN: assigned to room ", "MENU_IMGUI: room OPEN (solo=0)" }))
		<< pa->text();

	// B starts once the room exists, so its lobby lists it from the first room list on.
	Script b;
	b.at(1).item("##social_lobby", "Join");
	const std::string bdir = netrun::prepareStage("b_" + std::to_string(server.port));
	std::unique_ptr<Proc> pb = windowedClient("b", bdir, b, server.connect());
	ASSERT_TRUE(waitLine(*pb, "MENU_IMGUI: social lobby OPEN", 120)) << pb->text();
	ASSERT_TRUE(waitLine(*pb, "LOBBY: sending CLC_ROOM_JOIN for room ", 60)) << pb->text();
	ASSERT_TRUE(waitLine(*pb, "NET: SVC_ROOM_ASSIGN: assigned to room ", 30)) << pb->text();
	ASSERT_TRUE(waitLine(*pb, "MENU_IMGUI: room OPEN (solo=0)", 30)) << pb->text();
	ASSERT_TRUE(waitLine(*server.proc, "NET: CLC_ROOM_JOIN from client ", 30)) << server.proc->text();
	// Both in the one room A was given, and B joined the room A created.
	const std::string at = pa->text();
	const size_t i = at.find("NET: SVC_ROOM_ASSIGN: assigned to room ");
	const std::string line = at.substr(i, at.find('\n', i) - i);
	EXPECT_NE(pb->text().find(line), std::string::npos) << line;
	const std::string room = line.substr(strlen("NET: SVC_ROOM_ASSIGN: assigned to room "));
	EXPECT_NE(where(*pb, "LOBBY: sending CLC_ROOM_JOIN for room " + room + "\n"), std::string::npos) << pb->text();
	EXPECT_NE(where(*server.proc, "\xe2\x80\x94 joined room " + room + " "), std::string::npos) << server.proc->text();

	for (Proc *p : { pa.get(), pb.get(), server.proc.get() }) {
		expectClean(*p);
	}
	pb->end(SIGTERM, 20);
	pa->end(SIGTERM, 20);
	server.proc->end(SIGTERM, 20);
}

/* A's settings reach B, and A's Start Match takes both through the server's ready gate into the match on the fixture
 * stage, the stage of the arena base:arena_defection (0x30). A client learns of the others only at the stage start,
 * so A's screen never shows B arrive: the test tells A's script when B is in. */
TEST(RoomNetProgram, TheLeadersSettingsReachThePeerAndItsStartPlaysBothThroughTheReadyGate)
{
	Server server(netrun::freePort(22480, 40));
	ASSERT_TRUE(waitLine(*server.proc, "NET: created server on port " + std::to_string(server.port), 120))
		<< server.proc->text();

	Script a;
	a.at(1).item("##social_lobby", "+ Create Room");
	a.meet("b_in_room");
	// As in the solo room: the time slider's click gives the keyboard its place, two rows up the arena combo opens
	// on the selected arena, and 26 rows down is base:arena_defection; back on the slider, Return makes it a number
	// field and 6 minutes (kept as 5) replaces what the click left there.
	a.item("##room_interior", "Time (min)", 6).key("Up").key("Up").key("Return", 12);
	a.keys("Down", 26).key("Return", 12);
	a.key("Down").key("Down").key("Return", 12).text("6").key("Return", 60);
	a.item("##room_interior", "Start Match");
	const std::string adir = netrun::prepareStage("a_" + std::to_string(server.port));
	std::unique_ptr<Proc> pa = windowedClient("a", adir, a, server.connect());
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: room OPEN (solo=0)", 180)) << pa->text();

	Script b;
	b.at(1).item("##social_lobby", "Join");
	const std::string bdir = netrun::prepareStage("b_" + std::to_string(server.port));
	std::unique_ptr<Proc> pb = windowedClient("b", bdir, b, server.connect());
	ASSERT_TRUE(waitLine(*pb, "MENU_IMGUI: room OPEN (solo=0)", 180)) << pb->text();
	ASSERT_TRUE(waitLine(*server.proc, "NET: CLC_ROOM_JOIN from client ", 30)) << server.proc->text();
	std::ofstream(adir + "/b_in_room") << "in";

	// The arena and the limit A chose reach B.
	ASSERT_TRUE(waitLine(*pa, "ROOM: arena selected \"", 120)) << pa->text();
	EXPECT_NE(where(*pa, "id='base:arena_defection'"), std::string::npos) << pa->text();
	ASSERT_TRUE(waitLine(*pb, "NET: SVC_ROOM_SETTINGS: numBots=0 tl=5 ", 60)) << pb->text();
	{
		const std::string t = pb->text();
		const size_t at = t.find("NET: SVC_ROOM_SETTINGS: numBots=0 tl=5 ");
		EXPECT_NE(t.substr(at, t.find('\n', at) - at).find("stage='base:arena_defection'"), std::string::npos) << t;
	}

	// A's start: the server holds both clients at the ready gate, each sends its stage-ready, and the match plays.
	ASSERT_TRUE(waitLine(*server.proc, "NET: ready gate active \xe2\x80\x94 2 clients CLSTATE_PREPARING", 120))
		<< server.proc->text();
	for (Proc *p : { pa.get(), pb.get() }) {
		EXPECT_TRUE(waitLine(*p, "NET: sending CLC_STAGE_READY", 120)) << p->text();
	}
	EXPECT_TRUE(waitLine(*server.proc, "NET: === STAGE START ===", 60)) << server.proc->text();
	EXPECT_TRUE(waitLine(*server.proc, "PARTICIPANTS: 2 active (2 players, 0 bots)", 5)) << server.proc->text();
	for (Proc *p : { pa.get(), pb.get() }) {
		EXPECT_TRUE(waitLine(*p, "resolved to stagenum=0x30", 60)) << p->text();
	}
	EXPECT_TRUE(programrun::inOrder(pa->text(),
		{ "SMOKE: file 'b_in_room' came at frame ", "ROOM: arena selected \"",
			"SMOKE: item 'Start Match' in '##room_interior' clicked", "NET: sending CLC_STAGE_READY" }))
		<< pa->text();

	for (Proc *p : { pa.get(), pb.get(), server.proc.get() }) {
		expectClean(*p);
	}
	pb->end(SIGTERM, 20);
	pa->end(SIGTERM, 20);
	server.proc->end(SIGTERM, 20);
}

/* Leave Room in the room asks first and returns A to the lobby. */
TEST(RoomNetProgram, LeaveRoomAsksFirstAndReturnsToTheLobby)
{
	Server server(netrun::freePort(22500, 40));
	ASSERT_TRUE(waitLine(*server.proc, "NET: created server on port " + std::to_string(server.port), 120))
		<< server.proc->text();
	// The confirmation takes clicks from its third frame on: its button comes well after it opened.
	Script a;
	a.at(1).item("##social_lobby", "+ Create Room").at(40).item("##room_interior", "Leave Room");
	a.at(80).item("Leave Room?", "Leave Room");
	const std::string adir = netrun::prepareStage("a_" + std::to_string(server.port));
	std::unique_ptr<Proc> pa = windowedClient("a", adir, a, server.connect());
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: room OPEN (solo=0)", 180)) << pa->text();
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: room CLOSE confirmed via Leave Room (solo=0)", 60)) << pa->text();
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: social lobby OPEN", 30, 2)) << pa->text();
	EXPECT_TRUE(waitLine(*pa, "NET: SVC_ROOM_ASSIGN: returned to lounge", 30)) << pa->text();
	EXPECT_TRUE(programrun::inOrder(pa->text(),
		{ "LOBBY: sending CLC_ROOM_CREATE to server", "NET: SVC_ROOM_ASSIGN: assigned to room ",
			"MENU_IMGUI: room OPEN (solo=0)", "SMOKE: item 'Leave Room' in 'Leave Room?' clicked",
			"MENU_IMGUI: room CLOSE confirmed via Leave Room (solo=0)",
			"MENU.GRAPH.RESULT source=room edge=leave_room rc=0 ok=1", "MENU_IMGUI: social lobby OPEN" }))
		<< pa->text();
	expectClean(*pa);
	expectClean(*server.proc);
	pa->end(SIGTERM, 20);
	server.proc->end(SIGTERM, 20);
}

/* Disconnect in the lobby asks first, ends the connection and returns to the front end. */
TEST(RoomNetProgram, DisconnectAsksFirstAndReturnsToTheFrontEnd)
{
	Server server(netrun::freePort(22560, 20));
	ASSERT_TRUE(waitLine(*server.proc, "NET: created server on port " + std::to_string(server.port), 120))
		<< server.proc->text();
	Script a;
	// Before the training stage's agent selection opens over the lobby, and the confirmation's button well after
	// it opened.
	a.at(1).item("##social_lobby", "Disconnect").at(40).item("Disconnect from Server?", "Disconnect");
	const std::string adir = netrun::prepareStage("a_" + std::to_string(server.port));
	std::unique_ptr<Proc> pa = windowedClient("a", adir, a, server.connect());
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: social lobby OPEN", 120)) << pa->text();
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: social lobby DISCONNECT confirm OPEN via button/ESC", 60)) << pa->text();
	ASSERT_TRUE(waitLine(*pa, "MENU_IMGUI: social lobby DISCONNECT confirmed", 30)) << pa->text();
	// Without a start-up main menu the front end comes back as at start: the title sequence runs again and ends in
	// the training stage's menus.
	EXPECT_TRUE(waitLine(*pa, "INTRO: titleInitCheckControllers()", 60)) << pa->text();
	EXPECT_TRUE(programrun::inOrder(pa->text(),
		{ "MENU_IMGUI: social lobby OPEN", "MENU_IMGUI: social lobby DISCONNECT confirm OPEN via button/ESC",
			"SMOKE: item 'Disconnect' in 'Disconnect from Server?' clicked", "MENU_IMGUI: social lobby DISCONNECT confirmed",
			"MENU.GRAPH.FIRE source=social_lobby edge=disconnect", "TRANSITION.STAGE.PREP reason='netDisconnect'",
			"MENUPOOL: released social_lobby", "MENU.GRAPH.RESULT source=social_lobby edge=disconnect rc=0 ok=1",
			"INTRO: titleInitCheckControllers()" }))
		<< pa->text();
	EXPECT_EQ(pa->count("MENU_IMGUI: social lobby OPEN"), 1u);
	EXPECT_TRUE(waitLine(*server.proc, "NET: disconnect event from client ", 30)) << server.proc->text();
	expectClean(*pa);
	pa->end(SIGTERM, 20);
	server.proc->end(SIGTERM, 20);
}

namespace {

/* A listen host in a window with two loopback STUN responders on the given options; returns its log once its lobby
 * has logged the connect code (empty when it never did). */
std::string listenHostCode(const std::string &name, const std::vector<std::string> &options, const std::string &p,
	std::string *code)
{
	stunfx::Responder one, two;
	EXPECT_TRUE(one.start("127.0.164.1", "ok"));
	EXPECT_TRUE(two.start("127.0.164.2", "ok"));
	const std::string dir = netrun::prepareStage(name + "_" + p);
	// A later line of a key replaces the fixture's empty list.
	std::ofstream(dir + "/qv.ini", std::ios::app) << "[Net.Stun]\nServers=\"" << one.entry() << "," << two.entry()
												  << "\"\n";
	Script s;
	std::unique_ptr<Proc> host = windowedClient(name, dir, s, options);
	EXPECT_TRUE(waitLine(*host, "NET: created server on port " + p, 120)) << host->text();
	EXPECT_TRUE(waitLine(*host, "MENU_IMGUI: social lobby OPEN", 60)) << host->text();
	EXPECT_TRUE(waitLine(*host, "LOBBY: connect code: ", 60)) << host->text();
	const std::string text = host->text();
	code->clear();
	const size_t at = text.find("LOBBY: connect code: ");
	if (at != std::string::npos) {
		const size_t from = at + strlen("LOBBY: connect code: ");
		*code = text.substr(from, text.find('\n', from) - from);
	}
	EXPECT_EQ(host->count("LOBBY: connect code: "), 1u);
	expectClean(*host);
	host->end(SIGTERM, 20);
	return text;
}

/* What the independent decoder reads in a code: "a.b.c.d:port". Four groups decode to the default port, so a decoded
 * port of the host's own means the code has the six. */
std::string decode(const std::string &code)
{
	const std::string src = qvtest::sourceDir();
	return programrun::output("python3 '" + src + "/tests/fixtures/connectcode_ref.py' '" + src
		+ "/port/src/net/connectcode.cpp' '" + code + "' | tr -d '\\n'");
}

} // namespace

/* A listen host on a port other than the default (also its configured port) learns its address from two loopback
 * STUN responders and shows it in its lobby as a six-group code that an independent decoder reads back as that
 * address and port. */
TEST(RoomNetProgram, ListenHostOnItsOwnPortShowsItsStunAddressAsASixGroupCode)
{
	const int port = netrun::freePort(22600, 40);
	ASSERT_NE(port, 27100);
	const std::string p = std::to_string(port);
	std::string code;
	const std::string log = listenHostCode("host", { "--port", p, "--listen-bind", p, "--bind", "127.0.1.1" }, p, &code);
	ASSERT_FALSE(code.empty()) << log;
	EXPECT_EQ(decode(code), "127.0.1.1:" + p) << code;
}

/* The same with the port given to --listen-bind alone, which binds its port without changing the configured
 * one (27100): the code carries the bound port. */
TEST(RoomNetProgram, ListenBindAloneGivesTheCodeItsPort)
{
	const int port = netrun::freePort(22680, 20);
	const std::string p = std::to_string(port);
	std::string code;
	const std::string log = listenHostCode("bindonly", { "--listen-bind", p, "--bind", "127.0.1.1" }, p, &code);
	ASSERT_FALSE(code.empty()) << log;
	EXPECT_EQ(decode(code), "127.0.1.1:" + p) << code;
}

/* A listen host is its own server: its lobby's Create Room makes the room on the spot and opens it, and Leave Room
 * brings the lobby back. */
TEST(RoomNetProgram, AListenHostCreatesItsOwnRoomAndLeavesIt)
{
	const int port = netrun::freePort(22720, 20);
	const std::string p = std::to_string(port);
	const std::string dir = netrun::prepareStage("ownroom_" + p);
	Script s;
	s.at(1).item("##social_lobby", "+ Create Room").at(40).item("##room_interior", "Leave Room");
	s.at(80).item("Leave Room?", "Leave Room");
	std::unique_ptr<Proc> host = windowedClient("host", dir, s, { "--listen-bind", p });
	ASSERT_TRUE(waitLine(*host, "NET: created server on port " + p, 120)) << host->text();
	ASSERT_TRUE(waitLine(*host, "MENU_IMGUI: room OPEN (solo=0)", 120)) << host->text();
	ASSERT_TRUE(waitLine(*host, "NET: listen host left room \xe2\x80\x94 lounge (local path)", 60)) << host->text();
	EXPECT_TRUE(waitLine(*host, "MENU_IMGUI: social lobby OPEN", 30, 2)) << host->text();
	EXPECT_TRUE(programrun::inOrder(host->text(),
		{ "MENU_IMGUI: social lobby OPEN", "LOBBY: sending CLC_ROOM_CREATE to server",
			"NET: CLC_ROOM_CREATE from client 0 \xe2\x80\x94 created room ", "NET: SVC_ROOM_ASSIGN: assigned to room ",
			"MENU_IMGUI: room OPEN (solo=0)", "MENU_IMGUI: room CLOSE confirmed via Leave Room (solo=0)",
			"NET: listen host left room" }))
		<< host->text();
	expectClean(*host);
	host->end(SIGTERM, 20);
}
