// The message catalogue and both dispatchers, fed packets directly (no
// transport): no-ops, unknown ids, rejected states, the server's trace
// lines, and the connection messages' writers against python's struct.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/gamefile.h"
#include "identity.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "romdata.h"
#include "strutil.h"
#include "net_test_util.h"

namespace {

/* A session with no transport: sends go nowhere, readers run for real. */
struct Session {
	// The mode picks the local record. A client gets NET_LOCAL_RECORD in CLSTATE_AUTH, a listening
	// server gets slot 0 in CLSTATE_LOBBY and counts it as one client, and a dedicated server gets
	// no local record and a count of 0. Cases that need another state overwrite it afterwards.
	explicit Session(s32 mode, s32 dedicated = 0)
	{
		g_NetDedicated = dedicated;
		netClientResetAll();
		/* The local player's name comes from the identity, else the loaded agent: neither here (an earlier case in
		 * the process may have read an identity), so the writers send the name a case gives the local record. */
		identityResetForTest();
		memset(g_GameFile.name, 0, sizeof(g_GameFile.name));
		g_NetMode = mode;
		if (mode == NETMODE_CLIENT) {
			g_NetLocalClient = &g_NetClients[NET_LOCAL_RECORD];
			g_NetLocalClient->state = CLSTATE_AUTH;
		} else {
			g_NetLocalClient = dedicated ? nullptr : &g_NetClients[0];
			if (g_NetLocalClient) {
				g_NetLocalClient->state = CLSTATE_LOBBY;
			}
			g_NetNumClients = dedicated ? 0 : 1;
		}
	}
	// The state lives in globals, so it is put back here. The local pointer is nulled because it
	// points into the records just reset.
	~Session()
	{
		g_NetMode = NETMODE_NONE;
		g_NetDedicated = 0;
		netClientResetAll();
		g_NetLocalClient = nullptr;
	}
	// The bytes move into a member, so the buffer handed to the dispatcher stays alive until the
	// next feed or the end of the session.
	void feed(netclient *cl, std::vector<u8> bytes)
	{
		packet = std::move(bytes);
		netDispatchPacket(cl, packet.data(), (u32)packet.size());
	}
	std::vector<u8> packet;
};

// Builds a string as it goes on the wire: a 16-bit length, low byte first, then the characters.
// The length counts the terminating NUL, which is sent too, so "hey" becomes 04 00 'h' 'e' 'y' 00.
std::vector<u8> str(const char *s)
{
	const u16 len = (u16)(strlen(s) + 1);
	std::vector<u8> v = {(u8)len, (u8)(len >> 8)};
	v.insert(v.end(), s, s + len);
	return v;
}

// Joins the pieces in order, so a case can mix literal bytes with str() and put several messages
// in one packet.
std::vector<u8> cat(std::initializer_list<std::vector<u8>> parts)
{
	std::vector<u8> out;
	for (const auto &p : parts) {
		out.insert(out.end(), p.begin(), p.end());
	}
	return out;
}

TEST(NetMsgCatalogue, HoldsSeventyFiveIdsWithTheirChannels)
{
	EXPECT_EQ(netmsgSvcCount(), 53);
	EXPECT_EQ(netmsgClcCount(), 22);
	s32 svc = 0, clc = 0;
	// A lookup finds an id once however often it is listed, so a duplicate would leave the two
	// sums short of 53 + 22.
	for (s32 id = 0; id < 256; id++) {
		svc += netmsgSvcInfo((u8)id) != nullptr;
		clc += netmsgClcInfo((u8)id) != nullptr;
	}
	EXPECT_EQ(svc + clc, 75) << "no id is listed twice";
	// svcDir chooses the lookup, since both directions use the same numbers: SVC_AUTH and CLC_AUTH
	// are both 2.
	struct Row {
		bool svcDir;
		u8 id;
		s8 chan;
		u8 rel;
		u8 acc;
	};
	// A sample from both directions. In these rows the channel is -1 exactly where the message is
	// never sent or has no writer.
	const Row rows[] = {
		{true, SVC_AUTH, 1, NETREL_RELIABLE, NETACC_AUTH_ELSE_REJECT},
		{true, SVC_CHAT, 1, NETREL_RELIABLE, NETACC_ALWAYS},
		{true, SVC_STAGE_START, 0, NETREL_RELIABLE, NETACC_LOBBY_UP_ELSE_REJECT},
		{true, SVC_PLAYER_MOVE, 0, NETREL_EITHER, NETACC_IN_GAME},
		{true, SVC_PROP_SYNC, -1, NETREL_NEVER_SENT, NETACC_DISCARD},
		{true, SVC_CHR_MOVE, 0, NETREL_UNRELIABLE, NETACC_IN_GAME},
		{true, SVC_DISTRIB_CHUNK, 2, NETREL_RELIABLE, NETACC_ALWAYS},
		{true, SVC_ROOM_PLAYLIST, 1, NETREL_RELIABLE, NETACC_ALWAYS},
		{false, CLC_AUTH, 1, NETREL_RELIABLE, NETACC_AUTH_ELSE_REJECT},
		{false, CLC_MOVE, 0, NETREL_EITHER, NETACC_GAME},
		{false, CLC_COOP_READY, -1, NETREL_NEVER_SENT, NETACC_LOBBY_ELSE_REJECT},
		{false, CLC_STAGE_READY, 0, NETREL_RELIABLE, NETACC_DEDICATED_GAME},
		{false, CLC_ADMIN, -1, NETREL_NO_WRITER, NETACC_SERVER_MODE},
		{false, CLC_LOBBY_RESYNC, 0, NETREL_RELIABLE, NETACC_AT_LEAST_LOBBY},
	};
	for (const Row &r : rows) {
		const netmsginfo *i = r.svcDir ? netmsgSvcInfo(r.id) : netmsgClcInfo(r.id);
		// Fatal, because the lines below dereference the entry.
		ASSERT_NE(i, nullptr) << (int)r.id;
		EXPECT_EQ(i->chan, r.chan) << i->name;
		EXPECT_EQ(i->reliability, r.rel) << i->name;
		EXPECT_EQ(i->accepted, r.acc) << i->name;
	}
	for (u8 unassigned : {0, 12, 13, 25, 255}) {
		EXPECT_EQ(netmsgClcInfo(unassigned), nullptr) << (int)unassigned;
	}
	// An id free in one direction can be taken in the other: 4 is unassigned here, while CLC_MOVE
	// is 0x04.
	for (u8 unassigned : {0, 4, 9, 33, 101, 122}) {
		EXPECT_EQ(netmsgSvcInfo(unassigned), nullptr) << (int)unassigned;
	}
}

TEST(NetMsgDispatch, ClientCases)
{
	struct Case {
		const char *what;
		u32 localState;
		std::vector<u8> packet;
		std::vector<const char *> logged;    /* lines that must appear */
		std::vector<const char *> notLogged; /* lines that must not */
	};
	// A refused message ends its packet, but the messages before it have already taken effect:
	// "before" is logged and then id 250 is reported as 0xfa. The SVC_AUTH row has a full body (id
	// 3, maximum 8, tick 1, 16 cookie bytes), so the state is what refuses it. The cut chat string
	// announces 9 bytes and brings one.
	const Case cases[] = {
		{"no-ops then a chat line", CLSTATE_LOBBY, cat({{SVC_NOP, SVC_NOP, SVC_CHAT}, str("hello there")}),
			{"hello there"}, {"malformed or unknown"}},
		{"unassigned first id", CLSTATE_LOBBY, cat({{9, SVC_CHAT}, str("after")}),
			{"NET: malformed or unknown message 0x09 from server"}, {"after"}},
		{"chat then id 250", CLSTATE_LOBBY, cat({{SVC_CHAT}, str("before"), {250}}),
			{"before", "NET: malformed or unknown message 0xfa from server"}, {}},
		{"SVC_AUTH in the lobby", CLSTATE_LOBBY,
			cat({{SVC_AUTH, 3, 8, 1, 0, 0, 0}, std::vector<u8>(16, 7), {SVC_CHAT}, str("dropped")}),
			{"NET: SVC_AUTH from server but we're not in AUTH state",
				"NET: malformed or unknown message 0x02 from server"},
			{"dropped"}},
		{"cut chat string", CLSTATE_LOBBY, {SVC_CHAT, 9, 0, 'a'},
			{"NET: malformed or unknown message 0x03 from server"}, {}},
		{"admin text in place", CLSTATE_LOBBY, cat({{SVC_ADMIN, 4}, str("denied")}), {"NET: SVC_ADMIN [4]: denied"},
			{"malformed"}},
		{"cut state frame", CLSTATE_GAME, {SVC_STATE_FRAME, 1, 2, 3},
			{"NET: malformed or unknown message 0x6b from server"}, {"is not handled by this build"}},
		{"cut prop move", CLSTATE_GAME, {SVC_PROP_MOVE, 1, 2, 3},
			{"NET: malformed or unknown message 0x30 from server"}, {"is not handled by this build"}},
		{"cut player move", CLSTATE_GAME, {SVC_PLAYER_MOVE, 1, 2, 3},
			{"NET: malformed or unknown message 0x20 from server"}, {"is not handled by this build"}},
		{"cut stage start", CLSTATE_LOBBY, {SVC_STAGE_START, 1, 2, 3},
			{"NET: malformed SVC_STAGE from server", "NET: malformed or unknown message 0x10 from server"}, {}},
	};
	for (const Case &c : cases) {
		Session s(NETMODE_CLIENT);
		// The session starts a client in CLSTATE_AUTH; the row's state has to be in place before
		// the packet is read.
		g_NetLocalClient->state = c.localState;
		LogMark mark;
		s.feed(g_NetLocalClient, c.packet);
		for (const char *l : c.logged) {
			EXPECT_EQ(mark.count(l), 1u) << c.what << ": " << l;
		}
		for (const char *l : c.notLogged) {
			EXPECT_EQ(mark.count(l), 0u) << c.what << ": " << l;
		}
	}
}

// The answer to a join turns the temporary local record into the numbered one: the pointer, the
// name and the state move to slot 5, and the temporary record becomes free again under its own id.
TEST(NetMsgDispatch, SvcAuthMovesTheLocalRecordToItsSlot)
{
	Session s(NETMODE_CLIENT);
	strcpy(g_NetLocalClient->settings.name, "ann");
	// Our id 5, a maximum of 12 clients, then the tick with its low byte first: 10 20 00 00 reads
	// as 0x2010. The loop below appends the 16 cookie bytes.
	std::vector<u8> auth = {SVC_AUTH, 5, 12, 0x10, 0x20, 0, 0};
	for (u8 i = 0; i < 16; i++) {
		auth.push_back((u8)(i + 1));
	}
	LogMark mark;
	s.feed(&g_NetClients[NET_LOCAL_RECORD], auth);
	EXPECT_EQ(mark.count("NET: SVC_AUTH from server, our ID is 5"), 1u);
	EXPECT_EQ(g_NetLocalClient, &g_NetClients[5]);
	EXPECT_EQ(g_NetLocalClient->id, 5u);
	EXPECT_EQ(g_NetLocalClient->state, (u32)CLSTATE_LOBBY);
	EXPECT_STREQ(g_NetLocalClient->settings.name, "ann");
	// The record holds a pointer into its own send buffer. A plain copy would leave slot 5 writing
	// into the temporary record's out_data, so the move has to aim the pointer again.
	EXPECT_EQ(g_NetLocalClient->out.data, g_NetLocalClient->out_data);
	EXPECT_EQ(g_NetClients[NET_LOCAL_RECORD].state, (u32)CLSTATE_DISCONNECTED);
	EXPECT_EQ(g_NetClients[NET_LOCAL_RECORD].id, (u32)NET_LOCAL_RECORD);
	EXPECT_EQ(g_NetMaxClients, 12);
	EXPECT_EQ(g_NetTick, 0x2010u);

	struct Bad {
		u8 id, maxclients;
	};
	for (const Bad b : {Bad{32, 8}, Bad{0, 0}, Bad{0, 33}}) {
		// This session resets the globals the outer one set up, and its destructor leaves
		// g_NetLocalClient null. Checks that rely on the outer session belong above the loop.
		Session t(NETMODE_CLIENT);
		std::vector<u8> p = {SVC_AUTH, b.id, b.maxclients, 0, 0, 0, 0};
		// Fills the packet to its full 23 bytes, so the refusal comes from the id or the maximum
		// and not from a short body.
		p.resize(p.size() + 16, 0);
		LogMark m2;
		t.feed(g_NetLocalClient, p);
		EXPECT_EQ(m2.count("NET: malformed SVC_AUTH from server"), 1u) << (int)b.id << "/" << (int)b.maxclients;
		EXPECT_EQ(g_NetLocalClient, &g_NetClients[NET_LOCAL_RECORD]);
	}
}

// Thirteen no-ops arrive in packets of 7 and 6. Ten trace lines mean the count goes by message and
// carries over between packets: all 7 of the first, then 3 of the second.
TEST(NetMsgDispatch, ServerTracesExactlyTheFirstTenMessagesOfTheProcess)
{
	// This style starts the test binary anew for the child. A plain fork would inherit the
	// messages that earlier cases had already counted.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	/* A fresh process: the count is per process life. */
	EXPECT_EXIT(
		{
			Session s(NETMODE_SERVER, 1);
			netclient *cl = &g_NetClients[0];
			cl->state = CLSTATE_LOBBY;
			LogMark mark;
			s.feed(cl, std::vector<u8>(7, CLC_NOP));
			s.feed(cl, std::vector<u8>(6, CLC_NOP));
			const size_t n = mark.count("MATCH-TRACE: server dispatch msgtype=0x01 from client 0");
			fprintf(stderr, "traced %zu\n", n);
			_exit(n == 10 ? 0 : 1);
		},
		testing::ExitedWithCode(0), "traced 10");
}

TEST(NetMsgDispatch, ServerRefusesUnknownAndLaterPieceMessagesKeepingTheClient)
{
	Session s(NETMODE_SERVER, 1);
	netclient *cl = &g_NetClients[2];
	cl->state = CLSTATE_LOBBY;
	LogMark mark;
	// The unknown id comes first, so the chat behind it must not be read.
	s.feed(cl, cat({{12, CLC_CHAT}, str("x: never")}));
	EXPECT_EQ(mark.count("NET: malformed or unknown message 0x0c from client 2"), 1u);
	EXPECT_EQ(mark.count("x: never"), 0u);
	// CLC_MOVE is a listed id, yet these three body bytes from a client in the lobby end in the
	// same log line as an unknown one.
	s.feed(cl, {CLC_MOVE, 1, 2, 3});
	EXPECT_EQ(mark.count("NET: malformed or unknown message 0x04 from client 2"), 1u);
	EXPECT_EQ(cl->state, (u32)CLSTATE_LOBBY) << "a refused packet keeps the connection and its state";
}

TEST(NetMsgChat, SixLinesInOneSecondLoseTheSixthAndTwoSecondsLaterOneIsAcceptedAgain)
{
	// Static, because a lambda without captures is needed to convert to the plain function pointer
	// g_NetMsClock.
	static u32 s_Now;
	u32 (*saved)(void) = g_NetMsClock;
	g_NetMsClock = [] { return s_Now; };
	Session s(NETMODE_SERVER, 1);
	netclient *cl = &g_NetClients[1];
	cl->state = CLSTATE_LOBBY;
	LogMark mark;
	s_Now = 100000;
	// The clock reads 100000, 100150 and so on up to 100750 for the sixth line, so all six fall
	// inside one second.
	for (s32 i = 0; i < 6; i++) {
		s.feed(cl, cat({{CLC_CHAT}, str(("p: line " + std::to_string(i)).c_str())}));
		s_Now += 150;
	}
	for (s32 i = 0; i < 5; i++) {
		EXPECT_EQ(mark.count(("p: line " + std::to_string(i)).c_str()), 1u) << i;
	}
	EXPECT_EQ(mark.count("p: line 5"), 0u);
	EXPECT_EQ(mark.count("NET: chat rate limit hit for client 1 — message dropped"), 1u);
	// Two seconds after the first line, which is 1250 ms after the dropped one.
	s_Now = 100000 + 2000;
	s.feed(cl, cat({{CLC_CHAT}, str("p: later")}));
	EXPECT_EQ(mark.count("p: later"), 1u);
	// One character over the limit; the length on the wire is 257 with the NUL.
	const std::string longLine(256, 'z');
	s.feed(cl, cat({{CLC_CHAT}, str(longLine.c_str())}));
	EXPECT_EQ(mark.count("NET: chat message too long from client 1 — dropped"), 1u);
	const std::string maxLine(255, 'y');
	// Moves the clock well past the earlier lines, so the rate limit cannot be what decides the
	// longest allowed line.
	s_Now += 5000;
	s.feed(cl, cat({{CLC_CHAT}, str(maxLine.c_str())}));
	EXPECT_EQ(mark.count(maxLine.c_str()), 1u) << "255 characters are allowed";
	// The escape byte and the newline are removed while the printable rest of the sequence stays,
	// which gives "evil[2Jline".
	s.feed(cl, cat({{CLC_CHAT}, str("evil\x1b[2Jline\n")}));
	EXPECT_EQ(mark.count("evil[2Jline"), 1u) << "control characters never reach the log";
	// The clock hook is global and the session does not restore it. The checks above are all
	// non-fatal, so this line is reached even when one fails.
	g_NetMsClock = saved;
}

TEST(NetMsgTeam, TeamRule)
{
	// A null warning means the change must pass without a log line.
	struct Case {
		const char *what;
		u32 state;
		u8 current;
		u32 options;
		u8 wire;
		u8 expect;
		const char *warning;
	};
	// The second and third rows differ only in the options: bit 0x2 makes it a team match, where 1
	// -> 3 is allowed. A refused team keeps the current one, except that an unset 0xFF cannot be
	// kept and becomes 0.
	const Case cases[] = {
		{"lobby takes any team", CLSTATE_LOBBY, 1, 0, 3, 3, nullptr},
		{"non-team match keeps its team", CLSTATE_GAME, 1, 0, 3, 1, "attempted team switch in non-team match 1 -> 3; keeping 1"},
		{"team match switches", CLSTATE_GAME, 1, 0x2, 3, 3, nullptr},
		{"same team in game", CLSTATE_GAME, 1, 0, 1, 1, nullptr},
		{"out of range", CLSTATE_LOBBY, 2, 0, 8, 2, "sent invalid team 8; keeping 2"},
		{"unset current team falls back to 0", CLSTATE_GAME, 0xFF, 0, 4, 0, "keeping 0"},
	};
	for (const Case &c : cases) {
		Session s(NETMODE_SERVER, 1);
		netclient *cl = &g_NetClients[3];
		cl->state = c.state;
		cl->settings.team = c.current;
		g_MpSetup.options = c.options;
		LogMark mark;
		EXPECT_EQ(netmsgSanitizeClientTeam(cl, c.wire), c.expect) << c.what;
		if (c.warning) {
			EXPECT_EQ(mark.count(c.warning), 1u) << c.what;
		} else {
			EXPECT_EQ(mark.count("CLC_SETTINGS client"), 0u) << c.what;
		}
	}
	// The session's own code does not touch g_MpSetup, so the last row's options are cleared here.
	g_MpSetup.options = 0;
}

TEST(NetMsgSettings, MalformedSettingsKickAndValidOnesAreStored)
{
	Session s(NETMODE_SERVER, 1);
	netclient *cl = &g_NetClients[4];
	cl->state = CLSTATE_LOBBY;
	strcpy(cl->settings.name, "old");
	LogMark mark;
	// Options 0x1234 with the low byte first, two 16-bit zeros, then team 2. The two floats and
	// the name follow.
	std::vector<u8> p = {CLC_SETTINGS, 0x34, 0x12, 0, 0, 0, 0, 2};
	const f32 fovy = 70.0f, zoom = 1.5f;
	// The floats go in as the host's raw bytes, which is the wire order on a little-endian
	// machine.
	p.insert(p.end(), (const u8 *)&fovy, (const u8 *)&fovy + 4);
	p.insert(p.end(), (const u8 *)&zoom, (const u8 *)&zoom + 4);
	p = cat({p, str("a-very-long-name-indeed")});
	s.feed(cl, p);
	// Of the 23 characters sent, the first 14 are kept; a long name is cut, not refused.
	EXPECT_STREQ(cl->settings.name, "a-very-long-na");
	EXPECT_EQ(cl->settings.options, 0x1234);
	EXPECT_EQ(cl->settings.team, 2);
	EXPECT_EQ(cl->settings.fovy, 70.0f);
	EXPECT_EQ(cl->settings.fovzoommult, 1.5f);
	s.feed(cl, {CLC_SETTINGS, 1, 2, 3});
	EXPECT_EQ(mark.count("NET: malformed CLC_SETTINGS from client 4"), 1u);
}

TEST(NetMsgWriters, BytesEqualPythonStruct)
{
	Session s(NETMODE_CLIENT);
	netclient *cl = g_NetLocalClient;
	strcpy(cl->settings.name, "Zed");
	cl->settings.options = 0x0102;
	cl->settings.team = 3;
	cl->settings.fovy = 60.0f;
	cl->settings.fovzoommult = 1.25f;
	u8 cookie[16];
	for (u8 i = 0; i < 16; i++) {
		cookie[i] = (u8)(0xA0 + i);
	}
	// The auth writer takes no cookie argument; it sends the one stored here.
	netmsgClcAuthStoreCookie(cookie);
	u8 mem[600];
	netbuf b = {mem, sizeof(mem), 0, 0, 0};

	// Each message starts the buffer over, so the bytes up to wp are that message alone.
	netbufStartWrite(&b);
	ASSERT_EQ(netmsgClcAuthWrite(&b), 0u);
	const std::string rom = g_RomName;
	EXPECT_EQ(nettest::hex(mem, b.wp),
		nettest::python("struct.pack('<BH', 2, 4) + b'Zed\\0' + struct.pack('<I', binascii.crc32(b'" + rom
			+ "')) + struct.pack('<H', 1) + b'\\0' + struct.pack('<B', 1) + bytes(range(0xA0, 0xB0))"));
	// A CRC of zero would make the field compared above look the same as one never filled in.
	EXPECT_EQ(utilCrc32(g_RomName) != 0, true);

	netbufStartWrite(&b);
	ASSERT_EQ(netmsgClcSettingsWrite(&b), 0u);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BHHHBffH', 5, 0x0102, 0, 0, 3, 60.0, 1.25, 4) + b'Zed\\0'"));

	netbufStartWrite(&b);
	ASSERT_EQ(netmsgClcChatWrite(&b, "Zed: hi"), 0u);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BH', 3, 8) + b'Zed: hi\\0'"));

	netbufStartWrite(&b);
	ASSERT_EQ(netmsgSvcChatWrite(&b, "hey"), 0u);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BH', 3, 4) + b'hey\\0'"));

	// The id on the wire comes from the record passed in (7), while the maximum and the tick come
	// from the globals.
	netclient *srv = &g_NetClients[7];
	memcpy(srv->auth_cookie, cookie, 16);
	g_NetMaxClients = 20;
	g_NetTick = 0x01020304;
	netbufStartWrite(&b);
	ASSERT_EQ(netmsgSvcAuthWrite(&b, srv), 0u);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BBBI', 2, 7, 20, 0x01020304) + bytes(range(0xA0, 0xB0))"));

	// Four bytes cannot hold even the id, the length and "Zed", so the writer must overflow.
	u8 tiny[4];
	netbuf t = {tiny, sizeof(tiny), 0, 0, 0};
	EXPECT_NE(netmsgClcAuthWrite(&t), 0u) << "a writer returns the buffer's flag";
	// The stored cookie is not part of the session and would otherwise stay for later cases.
	netmsgClcAuthClearCookie();
}

} // namespace
