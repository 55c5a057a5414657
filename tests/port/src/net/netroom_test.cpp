// Rooms, the hub, the lobby leader, the room and lobby messages and the
// ready gate, fed packets through the real dispatchers with no transport
// (sends go nowhere), on a fake millisecond clock and the network tick.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "audio.h"
#include "launchsvc.h"
#include "log_fixture.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "net_test_util.h"
#include "netroom.h"

namespace {

// Milliseconds returned by the fake clock. Session sets it back to 100000, and tests then move it
// by hand to step across rate limits and the match time limit; no real time passes.
u32 s_Now = 100000;

/* A server (dedicated unless asked) or a client session without transport,
 * with fresh rooms, gate and lobby. */
struct Session {
	explicit Session(s32 mode, s32 dedicated = 1)
	{
		// The previous clock hook is kept and the destructor puts it back. Where two sessions live
		// in one scope they are destroyed in reverse order, so the later one restores the earlier
		// one's hook before that one restores the original.
		saved = g_NetMsClock;
		g_NetMsClock = [] { return s_Now; };
		s_Now = 100000;
		g_NetDedicated = dedicated;
		netClientResetAll();
		g_NetMode = mode;
		g_NetTick = 1000;
		roomsResetForTest();
		hubShutdown();
		netReadyGateReset();
		netRoomMessagesReset();
		lobbyInit();
		if (mode == NETMODE_SERVER) {
			hubInit();
			// A dedicated server has no client of its own. A listen host occupies slot 0 and
			// starts out in the lobby, so remote clients in the tests use slots from 1 up.
			g_NetLocalClient = dedicated ? nullptr : &g_NetClients[0];
			if (g_NetLocalClient) {
				g_NetLocalClient->state = CLSTATE_LOBBY;
			}
		} else {
			// A client session owns slot 3 rather than 0, and the tests hand server messages to
			// the dispatcher through this pointer.
			g_NetLocalClient = &g_NetClients[3];
			g_NetLocalClient->state = CLSTATE_LOBBY;
		}
	}
	// Also runs when an ASSERT_ returns from the test early, so mode, client slots and clock do
	// not leak into the next test. The asset catalog is not reset here; tests that fill it clear
	// it themselves.
	~Session()
	{
		hubShutdown();
		g_NetMode = NETMODE_NONE;
		g_NetDedicated = 0;
		netClientResetAll();
		g_NetLocalClient = nullptr;
		g_NetMsClock = saved;
	}
	// Occupies a slot as if a peer had connected and reached the given state. It sets just the
	// state and the name, and joins no room.
	netclient *client(s32 id, const char *name, u32 state = CLSTATE_LOBBY)
	{
		netclient *cl = &g_NetClients[id];
		cl->state = state;
		snprintf(cl->settings.name, sizeof(cl->settings.name), "%s", name);
		return cl;
	}
	// Hands one packet to the dispatcher as if cl had sent it. The bytes are moved into the
	// member, so they stay alive after the call, until the next feed replaces them. One packet may
	// hold several messages back to back.
	void feed(netclient *cl, std::vector<u8> bytes)
	{
		packet = std::move(bytes);
		netDispatchPacket(cl, packet.data(), (u32)packet.size());
	}
	std::vector<u8> packet;
	u32 (*saved)(void);
};

using nettest::str;

// Joins message fragments into one packet. The list holds copies of its parts, so a packet can be
// extended with p = cat({p, ...}).
std::vector<u8> cat(std::initializer_list<std::vector<u8>> parts)
{
	std::vector<u8> out;
	for (const auto &p : parts) {
		out.insert(out.end(), p.begin(), p.end());
	}
	return out;
}

// Builds the record that the "create" case of BytesEqualPythonStruct pins: id, name, access,
// password, member limit. On the wire a string is a little-endian u16 length that counts the
// closing NUL, then the bytes, so "Den" has length 4.
std::vector<u8> create(const std::string &name, u8 access, const std::string &pw, u8 max)
{
	return cat({{CLC_ROOM_CREATE}, str(name), {access}, str(pw), {max}});
}

// The password string is present even for an open room; an empty one still takes its length and
// its NUL.
std::vector<u8> join(u8 room, const std::string &pw)
{
	return cat({{CLC_ROOM_JOIN, room}, str(pw)});
}

// The client's update and the server's broadcast share this layout, so the caller picks the id.
// After bots and time limit come the byte 10, the u16 16 (0x10 0x00), the u32 2 (0x02 0 0 0), a
// zero byte, the weapon set and the stage id.
std::vector<u8> settings(u8 id, u8 bots, u8 tl, u8 wpn, const std::string &stage)
{
	return cat({{id, bots, tl, 10, 0x10, 0x00, 0x02, 0, 0, 0, 0, wpn}, str(stage)});
}

TEST(NetRoomTable, LoungeFirstThreeRoomsFitAndEmptiedRoomsClose)
{
	Session s(NETMODE_SERVER);
	// The lounge is opened by hubInit in the Session constructor and takes one of the four room
	// entries, which leaves three for the rooms below.
	ASSERT_EQ(roomGetActiveCount(), 1);
	EXPECT_STREQ(roomGetByIndex(0)->name, "Lounge");
	EXPECT_EQ(roomGetByIndex(0)->state, ROOM_STATE_LOBBY);

	LogMark mark;
	// The last argument is the creator's client id, and the creator counts as a member from the
	// start: with a limit of 2, client 5 fills the room and client 6 is turned away.
	hub_room_t *a = roomCreateConfigured("a", 2, ROOM_ACCESS_OPEN, nullptr, 1);
	hub_room_t *b = roomCreateConfigured("b", 0, ROOM_ACCESS_OPEN, nullptr, 2);
	hub_room_t *c = roomCreateConfigured("c", 40, ROOM_ACCESS_OPEN, nullptr, 3);
	ASSERT_TRUE(a && b && c);
	EXPECT_EQ(roomCreate("d"), nullptr);
	EXPECT_EQ(mark.count("HUB ROOM: no free slots (max 4)"), 1u);
	// A limit of 0 and a limit above 32 both end up as 32.
	EXPECT_EQ(b->max_players, 32);
	EXPECT_EQ(c->max_players, 32);

	EXPECT_EQ(roomJoin(a, 1), 0) << "a member twice";
	EXPECT_EQ(roomJoin(a, 5), 1);
	EXPECT_EQ(roomJoin(a, 6), 0) << "a third member of a two-player room";

	// Client 2 created b and is its sole member, so leaving empties and closes it. Ids follow the
	// order of creation here: lounge 0, a 1, b 2.
	roomLeave(b, 2);
	EXPECT_EQ(roomGetById(2), nullptr);
	EXPECT_EQ(roomCreate("e"), b) << "the closed entry is reused";
	// The lounge is the exception to closing on empty: client 9 is its one member and leaves
	// again, yet the same entry still answers to id 0.
	hub_room_t *lounge = roomGetById(0);
	roomJoin(lounge, 9);
	roomLeave(lounge, 9);
	EXPECT_EQ(roomGetById(0), lounge) << "room 0 stays open when empty";
}

TEST(NetRoomTable, PasswordHashIsSaltedSha256AndEmptyPasswordNeverEnters)
{
	Session s(NETMODE_SERVER);
	u8 hash[32];
	roomHashPassword("hunter2", hash);
	// Python's hashlib computes the expected digest independently, which pins the prefix, its
	// place before the password, and that no closing NUL is hashed.
	EXPECT_EQ(nettest::hex(hash, 32),
		nettest::python("__import__('hashlib').sha256(b'QorvaneVell-room-v1!\\\\n' + b'hunter2').digest()"));

	hub_room_t *pw = roomCreateConfigured("p", 0, ROOM_ACCESS_PASSWORD, "hunter2", 1);
	EXPECT_EQ(roomCheckPassword(pw, "hunter2"), 1);
	EXPECT_EQ(roomCheckPassword(pw, "hunter3"), 0);
	EXPECT_EQ(roomCheckPassword(pw, ""), 0);
	// A password room made with an empty password admits nobody: even the same empty string fails
	// the check.
	hub_room_t *empty = roomCreateConfigured("q", 0, ROOM_ACCESS_PASSWORD, "", 2);
	EXPECT_EQ(roomCheckPassword(empty, ""), 0);
	EXPECT_EQ(roomCheckPassword(empty, "anything"), 0);
	// An open room passes the check without looking at what was stored, so a null password is
	// accepted too.
	hub_room_t *open = roomCreateConfigured("r", 0, ROOM_ACCESS_OPEN, "ignored", 3);
	EXPECT_EQ(roomCheckPassword(open, nullptr), 1);
}

TEST(NetRoomMessages, CreateJoinAndEachRefusal)
{
	Session s(NETMODE_SERVER);
	netclient *a = s.client(1, "ann"), *b = s.client(2, "bob"), *c = s.client(4, "cy");

	// This mark stays open for the whole test, so the last loop can search the lines of every
	// create and join for the password.
	LogMark mark;
	// The limit of 3 is used up exactly by ann, bob and cy, which is what makes dee's join below
	// fail as full.
	s.feed(a, create("Den", ROOM_ACCESS_PASSWORD, "pw", 3));
	ASSERT_EQ(a->room_id, 1);
	EXPECT_EQ(mark.count("NET: CLC_ROOM_CREATE from client 1 — created room 1 \"Den\""), 1u);

	struct Case {
		const char *what;
		netclient *who;
		std::vector<u8> packet;
		const char *logged;
		u8 room_after;
	};
	// The order matters: bob is refused twice while he is in no room (0xFF) and joins last. The
	// row without a log text takes its own branch in the loop.
	const Case cases[] = {
		{"wrong password", b, join(1, "nope"), "NET: CLC_ROOM_JOIN from client 2 — wrong password for room 1", 0xFF},
		{"no such room", b, join(3, ""), "NET: CLC_ROOM_JOIN from client 2 — room 3 not found", 0xFF},
		{"right password", b, join(1, "pw"), "NET: CLC_ROOM_JOIN from client 2 — joined room 1 \"Den\"", 1},
		{"rate-limited", c, join(1, "pw"), nullptr, 0xFF},
	};
	for (const Case &k : cases) {
		// One second clears a client's join limit, so bob's three tries are judged on their
		// content and not on their rate.
		s_Now += 1000;
		LogMark m;
		if (!k.logged) {
			s.feed(k.who, join(1, "pw"));
			// Half a second after a join that was served, the next is refused before it takes
			// effect, so cy stays in room 1 and does not move to the lounge.
			s_Now += 500;
			s.feed(k.who, join(0, ""));
			EXPECT_EQ(m.count("NET: CLC_ROOM_JOIN rate-limited for client 4"), 1u) << k.what;
			EXPECT_EQ(k.who->room_id, 1) << k.what << ": the first join was served";
			continue;
		}
		s.feed(k.who, k.packet);
		EXPECT_EQ(m.count(k.logged), 1u) << k.what;
		EXPECT_EQ(k.who->room_id, k.room_after) << k.what;
	}
	EXPECT_EQ(roomGetById(1)->client_count, 3);
	s_Now += 1000;
	netclient *d = s.client(5, "dee");
	LogMark full;
	// The password is right and this is dee's first join, so the member limit is the one rule left
	// to refuse it.
	s.feed(d, join(1, "pw"));
	EXPECT_EQ(full.count("NET: CLC_ROOM_JOIN from client 5 — room 1 full"), 1u);
	for (const std::string &l : mark.lines()) {
		EXPECT_EQ(l.find("pw"), std::string::npos) << "a password in the log: " << l;
	}
}

TEST(NetRoomMessages, CreateRulesRateInviteAndPreparingRooms)
{
	Session s(NETMODE_SERVER);
	netclient *a = s.client(1, "ann"), *b = s.client(2, "bob");
	LogMark m1;
	s.feed(a, create("One", ROOM_ACCESS_OPEN, "", 0));
	// Ann's second create comes 500 ms after the first and is refused; the third comes 1000 ms
	// after the first and 500 ms after the refused one. That it is served shows a refused try does
	// not restart the wait.
	s_Now += 500;
	s.feed(a, create("Two", ROOM_ACCESS_OPEN, "", 0));
	EXPECT_EQ(m1.count("NET: CLC_ROOM_CREATE rate-limited for client 1"), 1u);
	s_Now += 500;
	s.feed(a, create("Three", ROOM_ACCESS_INVITE, "", 0));
	EXPECT_EQ(m1.count("created room 2 \"Three\""), 0u) << "room 1 closed when ann left it, and is reused";
	EXPECT_EQ(a->room_id, 1);
	EXPECT_STREQ(roomGetById(1)->name, "Three");

	s_Now += 1000;
	LogMark m2;
	// Bob is the one who tries, because ann made the room and is already in it.
	s.feed(b, join(1, ""));
	EXPECT_EQ(m2.count("NET: CLC_ROOM_JOIN from client 2 — invite-only room 1 rejected"), 1u);

	s_Now += 1000;
	LogMark m3;
	// A chat message rides behind the refused create. The create's reader reports an error, so the
	// dispatcher stops there; the 0x10 in its log line is the create message's id, not the chat's.
	s.feed(a, cat({create("Locked", ROOM_ACCESS_PASSWORD, "", 0), {CLC_CHAT}, str("after")}));
	EXPECT_EQ(m3.count("NET: CLC_ROOM_CREATE from client 1 rejected — password room without password"), 1u);
	EXPECT_EQ(m3.count("malformed or unknown message 0x10 from client 1"), 1u) << "the rest of the packet is dropped";
	EXPECT_EQ(a->room_id, 0xFF) << "the old room is given up all the same";
	EXPECT_EQ(roomGetById(1), nullptr);

	s_Now += 1000;
	// 7 is not an access mode, and bob gets no room. The same request with an open room one second
	// later succeeds, so the empty name was not the reason.
	s.feed(b, create("", 7, "", 0));
	EXPECT_EQ(b->room_id, 0xFF);
	s_Now += 1000;
	s.feed(b, create("", ROOM_ACCESS_OPEN, "", 0));
	ASSERT_EQ(b->room_id, 1);
	EXPECT_NE(strchr(roomGetById(1)->name, ' '), nullptr) << "a generated two-word name";
	// The room is open, and ann has been in no room since her refused create, so its having left
	// the lobby state is what turns her away.
	roomTransition(roomGetById(1), ROOM_STATE_PREPARING);
	s_Now += 1000;
	LogMark m4;
	s.feed(a, join(1, ""));
	EXPECT_EQ(m4.count("NET: CLC_ROOM_JOIN from client 1 — room 1 not in lobby state"), 1u);
}

TEST(NetRoomMessages, ClientRoomListKeepsFourAndConsumesTheRest)
{
	Session s(NETMODE_CLIENT);
	// An entry is the room id and a byte, the name, then three bytes. Six are sent, two more than
	// the client's cache holds.
	std::vector<u8> p = {SVC_ROOM_LIST, 6};
	for (u8 i = 0; i < 6; i++) {
		p = cat({p, {i, 0}, str("room" + std::to_string(i)), {1, 8, i}});
	}
	// If the reader stopped after the four entries it keeps, the bytes of entry five would be
	// taken for a message id. The room assignment behind the list is understood only when all six
	// were consumed.
	p = cat({p, {SVC_ROOM_ASSIGN, 2}});
	LogMark m;
	s.feed(g_NetLocalClient, p);
	EXPECT_EQ(m.count("NET: SVC_ROOM_LIST received (6 rooms)"), 1u);
	EXPECT_EQ(g_RoomCacheCount, 4);
	EXPECT_STREQ(g_RoomCache[3].name, "room3");
	EXPECT_EQ(g_LocalRoomId, 2) << "the message after the list was read in step";
	EXPECT_EQ(m.count("malformed"), 0u);
}

TEST(NetRoomMessages, SettingsUpdateIsValidatedFromTheCreatorOnly)
{
	Session s(NETMODE_SERVER);
	assetCatalogInit();
	assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
	// A weapon is registered so that 'test:gun' is a known id of the wrong type; the last case
	// then tests the type and not a missing entry.
	assetCatalogRegister("test:gun", ASSET_WEAPON);
	netclient *a = s.client(1, "ann"), *b = s.client(2, "bob");
	s.feed(a, create("R", 0, "", 0));
	s_Now += 1000;
	s.feed(b, join(1, ""));

	struct Case {
		u8 bots, tl, wpn;
		const char *stage;
		const char *logged;
	};
	// The cases sit on both sides of the limits: time limit 240 passes and 241 fails, 33 bots is
	// one over the maximum, weapon set 14 passes, 15 fails and 255 passes. An empty stage id is
	// accepted.
	const Case cases[] = {
		{4, 240, 255, "test:arena", "NET: CLC_ROOM_SETTINGS_UPDATE from leader 1: numBots=4 stage='test:arena'"},
		{4, 10, 14, "", "from leader 1"},
		{4, 241, 0, "", "rejected — timelimit=241 > 240"},
		{33, 10, 0, "", "rejected — numBots=33 > MAX_BOTS=32"},
		{4, 10, 15, "", "rejected — weaponSetIndex=0x0f out of range"},
		{4, 10, 0, "test:gun", "rejected — stage_id 'test:gun' not a valid arena/map"},
	};
	for (const Case &c : cases) {
		LogMark m;
		s.feed(a, settings(CLC_ROOM_SETTINGS_UPDATE, c.bots, c.tl, c.wpn, c.stage));
		EXPECT_EQ(m.count(c.logged), 1u) << c.logged;
	}
	LogMark m;
	// Bob is in the room and his values are all in range; he is ignored because ann created it.
	s.feed(b, settings(CLC_ROOM_SETTINGS_UPDATE, 1, 1, 0, ""));
	EXPECT_EQ(m.count("NET: CLC_ROOM_SETTINGS_UPDATE from non-leader 2 — ignored"), 1u);
	// The catalog is global and Session does not reset it, so the arena and the weapon would
	// remain for later tests.
	assetCatalogClear();
}

TEST(NetRoomMessages, ReceivedSettingsMirrorBotsUpToTheLimitForHumans)
{
	Session s(NETMODE_CLIENT);
	// Starts from a fresh match configuration, in which one slot is not a bot: 40 requested bots
	// become 31, and with that slot the table is full at 32.
	matchConfigInit();
	s.feed(g_NetLocalClient, settings(SVC_ROOM_SETTINGS, 40, 5, 2, "test:arena"));
	EXPECT_EQ(g_MatchConfig.numSlots, 32);
	EXPECT_EQ(matchConfigCountBots(), 31);
	EXPECT_EQ(g_MatchConfig.timelimit, 5);
	EXPECT_STREQ(g_MatchConfig.stage_id, "test:arena");
	// A smaller count must also remove bots: 2 bots and the one other slot make 3, and slot 10,
	// filled by the first message, is empty again.
	s.feed(g_NetLocalClient, settings(SVC_ROOM_SETTINGS, 2, 5, 2, ""));
	EXPECT_EQ(g_MatchConfig.numSlots, 3);
	EXPECT_EQ(g_MatchConfig.slots[10].type, MATCHSLOT_EMPTY);
	EXPECT_STREQ(g_MatchConfig.stage_id, "test:arena") << "an empty id keeps the stage";
}

TEST(NetRoomMessages, PlaylistIsCutAndAnEmptyOneClears)
{
	{
		Session s(NETMODE_SERVER);
		netclient *a = s.client(1, "ann");
		s.feed(a, create("R", 0, "", 0));
		LogMark m;
		// The overlong playlist is cut and still sent on to the room; it does not cost the leader
		// the update.
		s.feed(a, cat({{CLC_ROOM_PLAYLIST_UPDATE}, str(std::string(1100, 'x'))}));
		EXPECT_EQ(m.count("oversized playlist (1100 bytes) — truncating to 1031"), 1u);
		EXPECT_EQ(m.count("NET: CLC_ROOM_PLAYLIST_UPDATE from leader 1 — rebroadcasting"), 1u);
	}

	Session c(NETMODE_CLIENT);
	audioClearModPlaylist();
	// One track is loaded first, so that the count of 0 at the end shows the empty message cleared
	// it.
	audioAddModPlaylistEntry("test:track");
	LogMark m2;
	c.feed(g_NetLocalClient, cat({{SVC_ROOM_PLAYLIST}, str("")}));
	EXPECT_EQ(m2.count("NET: SVC_ROOM_PLAYLIST: 0 tracks loaded"), 1u);
	EXPECT_EQ(audioGetModPlaylistCount(), 0);
}

TEST(NetLobby, LeaderIsFirstRemoteClientAndHeldByPosition)
{
	Session s(NETMODE_SERVER, 0);
	s.client(2, "ann");
	s.client(5, "bob");
	// Client 7 is still authenticating and has no name. It is listed under a made-up name but is
	// not eligible as leader.
	s.client(7, "", CLSTATE_AUTH);
	LogMark m;
	lobbyUpdate();
	EXPECT_EQ(g_Lobby.numPlayers, 3) << "the listen host's own client is not listed";
	EXPECT_EQ(m.count("LOBBY: immediate leader assigned: slot 0 (client 2, ann)"), 1u);
	EXPECT_STREQ(g_Lobby.players[2].name, "Player 7");
	EXPECT_EQ(lobbyGetLeader(), 0);

	// When ann goes, the list closes up and bob moves from position 1 to 0. Leadership is stored
	// as a position, so he has it without a new election, and nothing is logged.
	netClientReset(&g_NetClients[2]);
	LogMark m2;
	lobbyUpdate();
	EXPECT_EQ(g_Lobby.players[0].clientId, 5);
	EXPECT_EQ(g_Lobby.players[0].isLeader, 1) << "bob moved into the leader's position";
	EXPECT_EQ(m2.count("LOBBY:"), 0u);

	// Now just the authenticating client is listed. The leader position stays 0 although that
	// client is not lobby-ready; 0xFF comes back once the list is empty.
	netClientReset(&g_NetClients[5]);
	lobbyUpdate();
	EXPECT_EQ(g_Lobby.numPlayers, 1);
	EXPECT_EQ(lobbyGetLeader(), 0) << "no lobby-ready client: position 0";
	netClientReset(&g_NetClients[7]);
	lobbyUpdate();
	EXPECT_EQ(lobbyGetLeader(), 0xFF);
}

TEST(NetHub, TimeLimitEndsTheMatchAfterItsMinutesOnly)
{
	// The stored limit is one less than the minutes played: 59 ends the match after 60 minutes, 60
	// * 60000 = 3600000 ms. 60 means no limit, so the same stretch ends nothing.
	for (const u8 tl : {59, 60}) {
		Session s(NETMODE_SERVER);
		g_MpSetup.timelimit = tl;
		s.client(1, "ann", CLSTATE_GAME);
		// The hub follows this flag when it ticks: setting it takes the lounge to MATCH on the
		// next tick, clearing it takes the lounge to POSTGAME and, one tick later, back to LOBBY.
		g_Lobby.inGame = 1;
		hubTick();
		EXPECT_EQ(roomGetById(0)->state, ROOM_STATE_MATCH);
		EXPECT_EQ(hubGetState(), HUB_STATE_ACTIVE);
		LogMark m;
		// Stops one millisecond short of the hour; the single millisecond added next must be what
		// sets off the expiry.
		s_Now += 60u * 60000u - 1;
		hubTick();
		EXPECT_EQ(m.count("HUB: timelimit expired"), 0u) << (int)tl;
		s_Now += 1;
		hubTick();
		EXPECT_EQ(m.count("HUB: timelimit expired (tl=59, elapsed=3600000ms), ending match"), tl == 59 ? 1u : 0u);
		g_Lobby.inGame = 0;
		hubTick();
		EXPECT_EQ(roomGetById(0)->state, ROOM_STATE_POSTGAME);
		hubTick();
		EXPECT_EQ(roomGetById(0)->state, ROOM_STATE_LOBBY);
		EXPECT_EQ(hubGetState(), HUB_STATE_LOUNGE);
	}
}

TEST(NetRoomWriters, BytesEqualPythonStruct)
{
	u8 data[256];
	netbuf b;
	memset(&b, 0, sizeof(b));
	b.data = data;
	b.size = sizeof(data);
	struct Case {
		const char *what;
		void (*write)(netbuf *);
		const char *py;
	};
	// Each row pairs a writer call with a Python expression for the same bytes. The "<" format
	// means little-endian without padding, so a C++ struct's padding or the host's byte order
	// cannot slip in unnoticed. The null password of "create" is written as an empty string,
	// length 1 for its NUL.
	const Case cases[] = {
		{"create", [](netbuf *d) { netmsgClcRoomCreateWrite(d, "Den", 1, nullptr, 4); },
			"struct.pack('<BH4sBH1sB', 16, 4, b'Den\\\\0', 1, 1, b'\\\\0', 4)"},
		{"join", [](netbuf *d) { netmsgClcRoomJoinWrite(d, 2, "pw"); },
			"struct.pack('<BBH3s', 17, 2, 3, b'pw\\\\0')"},
		{"settings", [](netbuf *d) { netmsgSvcRoomSettingsWrite(d, 3, 10, 20, 400, 0x12345678, 4, 255, "a:b"); },
			"struct.pack('<BBBBHIBBH4s', 120, 3, 10, 20, 400, 0x12345678, 4, 255, 4, b'a:b\\\\0')"},
		{"countdown", [](netbuf *d) { netmsgSvcMatchCountdownWrite(d, 1, 2, 3, 4); }, "struct.pack('<5B', 99, 1, 2, 3, 4)"},
		{"cancelled", [](netbuf *d) { netmsgSvcMatchCancelledWrite(d, "ann"); }, "struct.pack('<BH4s', 100, 4, b'ann\\\\0')"},
		{"music", [](netbuf *d) { netmsgSvcMusicAdvanceWrite(d, "t:1", 5000); },
			"struct.pack('<BH4sI', 119, 4, b't:1\\\\0', 5000)"},
		{"toast", [](netbuf *d) { netmsgSvcAchievementToastWrite(d, 0xAABBCCDD, "hi"); },
			"struct.pack('<BIH3s', 105, 0xAABBCCDD, 3, b'hi\\\\0')"},
		{"kill feed", [](netbuf *d) { netmsgSvcLobbyKillFeedWrite(d, "", "bob", "gun", 0); },
			"struct.pack('<BH1sH4sH4sB', 116, 1, b'\\\\0', 4, b'bob\\\\0', 4, b'gun\\\\0', 0)"},
		{"manifest status", [](netbuf *d) {
			 const char ids[1][64] = {"m:x"};
			 netmsgClcManifestStatusWrite(d, 0x01020304, 1, ids, 1);
		 },
			"struct.pack('<BIBHH4s', 14, 0x01020304, 1, 1, 4, b'm:x\\\\0')"},
	};
	/* One python run for every case: each case's hex, comma-separated. */
	std::string ours, expr = "b','.join(binascii.hexlify(x) for x in [";
	for (const Case &c : cases) {
		// The buffer is rewound before each writer, so b.wp is the length of that case alone.
		netbufStartWrite(&b);
		c.write(&b);
		ours += (ours.empty() ? "" : ",") + nettest::hex(data, b.wp);
		expr += std::string(c.py) + ",";
	}
	expr += "])";
	const std::string theirs = nettest::python(expr);
	// The helper returns the hex of what the expression yields, and here that is already a
	// comma-joined list of hex strings. Our list is therefore hex-encoded a second time before the
	// two are compared.
	EXPECT_EQ(nettest::hex((const u8 *)ours.data(), (u32)ours.size()), theirs)
		<< "ours: " << ours << "\nby the hex pairs, cases in order: create, join, settings, countdown, cancelled, "
		   "music, toast, kill feed, manifest status";
}

/* A gate over clients 1 and 2 started from the lounge. */
struct Gate : Session {
	// Mask 0x6 has bits 1 and 2 set, for ann and bob. Stage 0x22 appears as 34 in the launch log,
	// and ROOM_NONE as room 255. The manifest hash must be set before answers arrive, because they
	// are checked against it.
	Gate() : Session(NETMODE_SERVER)
	{
		a = client(1, "ann", CLSTATE_PREPARING);
		b = client(2, "bob", CLSTATE_PREPARING);
		g_ServerManifest.manifest_hash = 0xC0FFEE;
		readyGateArm(0x6, 0x22, 0, 0, ROOM_NONE);
		roomTransition(roomGetById(0), ROOM_STATE_PREPARING);
	}
	// The manifest is a global outside Session's own cleanup, so the invented hash is removed
	// here.
	~Gate() { g_ServerManifest.manifest_hash = 0; }
	// An answer without missing assets: the hash in little-endian order, the status, then a u16
	// count of 0.
	std::vector<u8> status(u32 hash, u8 st)
	{
		return {CLC_MANIFEST_STATUS, (u8)hash, (u8)(hash >> 8), (u8)(hash >> 16), (u8)(hash >> 24), st, 0, 0};
	}
	/* Runs network frames until the tick reaches t. */
	void runTo(u32 t)
	{
		// Advances one tick at a time, as the countdown is stepped by this call and a jump would
		// skip its broadcasts. t is an absolute tick; if it is already reached, nothing runs.
		while (g_NetTick < t) {
			g_NetTick++;
			readyGateTickCountdown();
		}
	}
	netclient *a, *b;
};

TEST(NetReadyGate, ReadyAndDeclinedCountDownThreeSecondsThenLaunch)
{
	Gate g;
	LogMark m;
	g.feed(g.a, g.status(0xC0FFEE, MANIFEST_STATUS_READY));
	EXPECT_EQ(m.count("NET: ready gate: client 1 READY (1/2)"), 1u);
	// One of two has answered, so the gate is active but there is no countdown to cancel, which
	// has its own return code.
	EXPECT_EQ(netReadyGateCancelByServer(), -3) << "no countdown yet";
	// A refusal counts as an answer: 1 ready and 1 declined make the 2 expected, so the countdown
	// starts at once without waiting for the deadline.
	g.feed(g.b, g.status(0xC0FFEE, MANIFEST_STATUS_DECLINED));
	EXPECT_EQ(g.b->state, (u32)CLSTATE_LOBBY);
	EXPECT_EQ(m.count("NET: ready gate — 1/2 ready 1 declined timed_out=0 — starting countdown"), 1u);
	const u32 start = g_NetTick;
	// 180 ticks are the three seconds, at 60 ticks a second. They give four broadcasts, the last
	// with secs=0, and the launch falls inside the same stretch.
	g.runTo(start + 180);
	const auto steps = m.matching("NET: SVC_MATCH_COUNTDOWN 1/2 phase=3 secs=");
	ASSERT_EQ(steps.size(), 4u);
	EXPECT_NE(steps[3].find("secs=0"), std::string::npos);
	EXPECT_EQ(m.count("NET: countdown complete -- launching match (stage 34 room 255 mode 0)"), 1u);
	EXPECT_FALSE(readyGateGet()->active);
	EXPECT_EQ(roomGetById(0)->state, ROOM_STATE_LOADING);
	// The launch moves those who were ready into the game and leaves out anyone who declined.
	EXPECT_EQ(g.a->state, (u32)CLSTATE_GAME);
	EXPECT_EQ(g.b->state, (u32)CLSTATE_LOBBY) << "the decliner stays in the lobby";
}

TEST(NetReadyGate, SilentPeerHoldsTheGateToItsDeadline)
{
	Gate g;
	g.feed(g.a, g.status(0xC0FFEE, MANIFEST_STATUS_READY));
	LogMark m;
	// The gate was armed at tick 1000, the value Session sets, so this is the last tick before its
	// deadline. Bob never answers, and at the deadline he is counted neither as ready nor as
	// declined.
	g.runTo(1000 + READYGATE_WAIT_TICKS - 1);
	EXPECT_FALSE(readyGateGet()->countdown_active);
	g.runTo(1000 + READYGATE_WAIT_TICKS);
	EXPECT_EQ(m.count("NET: ready gate — 1/2 ready 0 declined timed_out=1 — starting countdown"), 1u);
}

TEST(NetReadyGate, CancelLeaveAndBadAnswers)
{
	{
		Gate g;
		g.feed(g.a, g.status(0xC0FFEE, MANIFEST_STATUS_READY));
		g.feed(g.b, g.status(0xC0FFEE, MANIFEST_STATUS_READY));
		ASSERT_TRUE(readyGateGet()->countdown_active);
		LogMark m;
		// Both have answered, so the countdown is running. Either participant may call it off; the
		// cancel names bob and sends ann back to the lobby too, and the lounge with her.
		g.feed(g.b, {CLC_LOBBY_CANCEL});
		EXPECT_EQ(m.count("NET: ready gate aborted by 'bob'"), 1u);
		EXPECT_EQ(g.a->state, (u32)CLSTATE_LOBBY);
		EXPECT_EQ(roomGetById(0)->state, ROOM_STATE_LOBBY);
	}
	{
		Gate g;
		g.feed(g.a, g.status(0xC0FFEE, MANIFEST_STATUS_READY));
		g.feed(g.b, g.status(0xC0FFEE, MANIFEST_STATUS_READY));
		LogMark m;
		// Calls the hook directly instead of disconnecting a client. The loss of one expected
		// client ends the gate for both, even with the countdown under way.
		netReadyGateOnClientLeft(1);
		EXPECT_EQ(m.count("NET: ready gate aborting — client 1 (ann) left the room/disconnected"), 1u);
		EXPECT_FALSE(readyGateGet()->active);
	}
	{
		Gate g;
		LogMark m;
		g.feed(g.a, g.status(0xBAD, MANIFEST_STATUS_READY));
		EXPECT_EQ(m.count("NET: CLC_MANIFEST_STATUS hash mismatch from client 1 (got 0x00000bad expected 0x00c0ffee)"),
			1u);
		// The hash is right here, so the status value 3 is itself what is refused.
		g.feed(g.a, g.status(0xC0FFEE, 3));
		EXPECT_EQ(m.count("NET: malformed CLC_MANIFEST_STATUS status 3 from client 1"), 1u);
		// The count is 0xE8 0x03, or 1000, but what follows is just one length field of 1 with no
		// byte behind it. The reader must fail at the first id and not trust the count.
		g.feed(g.a, {CLC_MANIFEST_STATUS, 0xEE, 0xFF, 0xC0, 0, 1, 0xE8, 0x03, 1, 0});
		EXPECT_EQ(m.count("NET: CLC_MANIFEST_STATUS malformed at missing["), 1u) << "1,000 ids in a short message";
		// None of the three bad answers may have marked ann as ready.
		EXPECT_EQ(readyGateGet()->ready_mask, 0u);
		readyGateAbort(nullptr);
		LogMark m2;
		g.feed(g.a, g.status(0xBAD, MANIFEST_STATUS_READY));
		EXPECT_EQ(m2.count("hash mismatch"), 0u) << "a stale hash is refused only while the gate runs";
	}
}

TEST(NetReadyGate, ClientCountdownAndCancelledStates)
{
	Session s(NETMODE_CLIENT);
	g_NetLocalClient->state = CLSTATE_PREPARING;
	// The four bytes are ready count, total, phase and seconds, so this reads 1/2, phase 3, 2
	// seconds left.
	s.feed(g_NetLocalClient, {SVC_MATCH_COUNTDOWN, 1, 2, 3, 2});
	EXPECT_EQ(g_MatchCountdownState.active, 1);
	EXPECT_EQ(g_MatchCountdownState.countdown_secs, 2);
	LogMark m;
	s.feed(g_NetLocalClient, cat({{SVC_MATCH_CANCELLED}, str("bob")}));
	EXPECT_EQ(m.count("NET: SVC_MATCH_CANCELLED — cancelled by 'bob'"), 1u);
	EXPECT_EQ(g_MatchCountdownState.active, 0);
	EXPECT_STREQ(g_MatchCancelledState.name, "bob");
	EXPECT_EQ(g_NetLocalClient->state, (u32)CLSTATE_LOBBY);
	// Two of the four bytes are missing; the message must be reported as malformed.
	s.feed(g_NetLocalClient, {SVC_MATCH_COUNTDOWN, 1, 2});
	EXPECT_EQ(m.count("NET: malformed SVC_MATCH_COUNTDOWN"), 1u);
}

TEST(NetKillFeed, RingKeepsTheLastSixteenNewestFirst)
{
	Session s(NETMODE_CLIENT);
	netDistribKillFeedReset();
	// 17 kills go into a ring of 16, so v0 is pushed out and v1 becomes the oldest. The last one
	// has an empty attacker, which must survive as an empty string.
	for (s32 i = 0; i < 17; i++) {
		s.feed(g_NetLocalClient,
			cat({{SVC_LOBBY_KILL_FEED}, str(i == 16 ? "" : "ann"), str("v" + std::to_string(i)), str("gun"), {0}}));
	}
	// Larger than the ring, so that the count of 16 comes from the ring and not from the space
	// offered; the call with 2 shows the opposite limit.
	killfeed_entry out[20];
	ASSERT_EQ(netDistribClientGetKillFeed(out, 20), 16);
	EXPECT_STREQ(out[0].victim, "v16");
	EXPECT_STREQ(out[0].attacker, "");
	EXPECT_STREQ(out[15].victim, "v1");
	EXPECT_EQ(netDistribClientGetKillFeed(out, 2), 2);
}

} // namespace

namespace {

// Builds a lobby start message. The defaults are a start the server accepts, so a test changes
// just the field it is about. The field order matches what WriterBytesEqualPythonStruct expects of
// the real writer.
struct Start {
	u8 mode = 0;
	std::string stage = "test:arena";
	// 0xFF names no opposing client; a client id here is looked at by the Counter-Op checks.
	u8 anti = 0xFF;
	u8 numSims = 0;
	// Separates the number of simulant records in the message from the number its header claims,
	// to build a message that ends too soon.
	s32 simsWritten = -1; /* -1: all numSims */
	// A u16 count of 1, then one entry: type 2 (stage), slot byte 255, and the string "test:arena"
	// with length 11, its 10 letters and the NUL.
	std::vector<u8> manifest = {1, 0, 2, 255, 11, 0, 't', 'e', 's', 't', ':', 'a', 'r', 'e', 'n', 'a', 0};
	std::vector<u8> bytes() const
	{
		std::vector<u8> p = cat({{CLC_LOBBY_START, mode}, str(stage), {3, anti, numSims, 0, 1, 0, 0, 0, 0},
			str("base:combat"), {5, 0x90, 0x01, 0}});
		// Six empty weapon ids. The empty string after the loop is the spawn weapon, followed by
		// its mode byte and eight handicaps of 128.
		for (s32 i = 0; i < 6; i++) {
			p = cat({p, str("")});
		}
		p = cat({p, str(""), {1}, std::vector<u8>(8, 128)});
		const s32 n = simsWritten < 0 ? numSims : simsWritten;
		for (s32 i = 0; i < n; i++) {
			p = cat({p, str("sim" + std::to_string(i)), str("base:vantis_combat"), str("base:head_vantis_combat"),
				{2, 1}});
		}
		// The manifest is appended raw, without a check, so a test can shorten or damage it.
		return cat({p, manifest});
	}
};

struct StartSession : Session {
	StartSession() : Session(NETMODE_SERVER)
	{
		assetCatalogInit();
		assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
		matchConfigInit();
	}
	// Runs before the Session destructor, so the catalog is emptied while the session's other
	// globals are still in place.
	~StartSession() { assetCatalogClear(); }
};

TEST(NetLobbyStart, WhoMayStartAndWhichArena)
{
	struct Case {
		const char *what;
		Start start;
		s32 sender;
		const char *logged;
		bool armed;
	};
	Start unknown, empty, ok;
	unknown.stage = "test:nowhere";
	empty.stage = "";
	const Case cases[] = {
		{"non-leader", ok, 2, "NET: CLC_LOBBY_START rejected from client 2 (bob) — not room creator", false},
		{"unknown arena", unknown, 1, "NET: CLC_LOBBY_START arena 'test:nowhere' not in catalog -- rejecting", false},
		{"empty arena", empty, 1, "NET: CLC_LOBBY_START arena '' not in catalog -- rejecting", false},
		{"leader", ok, 1, "NET: ready gate active — 2 clients CLSTATE_PREPARING deadline=2800", true},
	};
	for (const Case &c : cases) {
		StartSession s;
		s.client(1, "ann");
		s.client(2, "bob");
		// The leader is chosen here, not when a client appears. Ann, in the lowest slot, gets the
		// lead, which makes bob the non-leader of the first case.
		lobbyUpdate();
		LogMark m;
		// A chat message follows the start, to tell the outcomes apart: a refused start drops the
		// rest of the packet and logs its own id 0x08, while an accepted one must have been read
		// to its exact end for the chat to parse.
		s.feed(&g_NetClients[c.sender], cat({c.start.bytes(), {CLC_CHAT}, str("tail")}));
		EXPECT_EQ(m.count(c.logged), 1u) << c.what;
		EXPECT_EQ(readyGateGet()->active != 0, c.armed) << c.what;
		if (c.armed) {
			EXPECT_EQ(g_NetClients[2].state, (u32)CLSTATE_PREPARING);
			EXPECT_EQ(g_NetClients[1].state, (u32)CLSTATE_PREPARING) << "the starter answers like everyone";
			EXPECT_EQ(roomGetById(0)->state, ROOM_STATE_PREPARING);
			EXPECT_EQ(g_MpSetup.stagenum, 0x22);
			EXPECT_EQ(m.count("NET: malformed"), 0u) << "the whole record was read";
		} else {
			EXPECT_EQ(m.count("NET: malformed or unknown message 0x08 from client"), 1u) << c.what;
		}
	}
}

TEST(NetLobbyStart, SimulantsAreClampedAndTheRestRead)
{
	StartSession s;
	// Eight humans out of 32 places leave 24 for simulants, so a request for 30 is six too many.
	for (s32 i = 1; i <= 8; i++) {
		s.client(i, ("p" + std::to_string(i)).c_str());
	}
	lobbyUpdate();
	Start st;
	st.numSims = 30;
	LogMark m;
	s.feed(&g_NetClients[1], st.bytes());
	EXPECT_EQ(m.count("NET: CLC_LOBBY_START sims clamped 30 -> 24 (humans=8, cap=32, MAX_BOTS=32)"), 1u);
	EXPECT_EQ(g_Lobby.settings.numSimulants, 24);
	EXPECT_EQ(m.count("NET: bot 23: name='sim23'"), 1u);
	// The manifest comes after all 30 records. Had the reader stopped at the 24 it keeps, it would
	// have parsed simulant 24's record as a manifest.
	EXPECT_EQ(m.count("host manifest missing or corrupt"), 0u) << "the six extra records were read past";

	// A second session is built while the first still exists. Its constructor resets the shared
	// state, so it starts from an empty lobby.
	StartSession t;
	for (s32 i = 1; i <= 8; i++) {
		t.client(i, ("p" + std::to_string(i)).c_str());
	}
	lobbyUpdate();
	Start cut = st;
	// Records 0 to 25 are there: the 24 kept ones and two of the six to be skipped. The skip fails
	// at record 26, and with no manifest behind it there are no other bytes to mistake for one.
	// The whole start is refused.
	cut.simsWritten = 26;
	cut.manifest.clear();
	LogMark m2;
	t.feed(&g_NetClients[1], cut.bytes());
	EXPECT_EQ(m2.count("NET: CLC_LOBBY_START malformed over-cap bot configs after sims clamp 30 -> 24"), 1u);
	EXPECT_FALSE(readyGateGet()->active);
}

TEST(NetLobbyStart, CorruptManifestFallsBackToTheServerBuild)
{
	StartSession s;
	s.client(1, "ann");
	s.client(2, "bob");
	lobbyUpdate();
	Start st;
	// It claims nine entries and ends inside the first. Unlike a cut simulant record, this does
	// not refuse the start, because the server can build the manifest itself.
	st.manifest = {9, 0, 2, 255};
	LogMark m;
	s.feed(&g_NetClients[1], st.bytes());
	EXPECT_EQ(m.count("NET: CLC_LOBBY_START host manifest missing or corrupt — falling back to server-side build"), 1u);
	EXPECT_TRUE(readyGateGet()->active) << "the start goes on";
}

TEST(NetLobbyStart, TheHostManifestsStageIsComparedWithTheArenaAndTheMappingLogged)
{
	struct Case {
		const char *manifestStage;
		const char *mismatch; /* nullptr: none expected */
	};
	// The last id is in no catalog; it maps to 0xff and is reported as a mismatch like a different
	// arena, not as an error of its own.
	const Case cases[] = {
		{"test:arena", nullptr},
		{"test:other", "NET: D.5 stage mismatch: arena ID→0x22, manifest→0x23 ('test:other') — using arena ID"},
		{"test:gone", "NET: D.5 stage mismatch: arena ID→0x22, manifest→0xff ('test:gone') — using arena ID"},
	};
	for (const Case &c : cases) {
		StartSession s;
		assetCatalogRegisterArena("test:other", 0x23, 0, 0);
		s.client(1, "ann");
		s.client(2, "bob");
		lobbyUpdate();
		Start st;
		/* A weapon first: the comparison takes the first stage entry, wherever it stands. */
		st.manifest = cat({{2, 0, 3, 0}, str("base:gun"), {2, 255}, str(c.manifestStage)});
		LogMark m;
		s.feed(&g_NetClients[1], st.bytes());
		EXPECT_EQ(m.count("NET: D.5 stage mismatch"), c.mismatch ? 1u : 0u) << c.manifestStage;
		if (c.mismatch) {
			EXPECT_EQ(m.count(c.mismatch), 1u) << c.manifestStage;
		}
		EXPECT_EQ(g_MpSetup.stagenum, 0x22) << "the arena decides";
		EXPECT_TRUE(readyGateGet()->active) << c.manifestStage;
		/* The listing follows the table the clients are sent, entry by entry. */
		ASSERT_EQ(sessionCatalogLookupEntry(3), nullptr) << c.manifestStage;
		EXPECT_EQ(m.count("NET: session catalog (2 entries):"), 1u);
		// Wire ids start at 1, so the log's index is wire - 1. The expected line is built from the
		// table entry itself, which ties the log to the table and not to fixed text.
		for (u16 wire = 1; wire <= 2; wire++) {
			const session_catalog_entry_t *e = sessionCatalogLookupEntry(wire);
			ASSERT_NE(e, nullptr) << wire;
			char line[160];
			snprintf(line, sizeof(line), "  [%u] wire=%u type=%u hash=0x%08x id=%s", wire - 1u, e->wire_id,
				e->asset_type, e->net_hash, e->catalog_id);
			EXPECT_EQ(m.count(line), 1u) << line;
		}
		// The stage named by the manifest stays in the session catalog as sent, even where the
		// arena id won and the match runs on 0x22.
		EXPECT_STREQ(sessionCatalogLookupEntry(2)->catalog_id, c.manifestStage);
	}
}

TEST(NetLobbyStart, CounterOpAntiClientChecks)
{
	struct Case {
		u8 anti;
		const char *logged;
	};
	// 40 is no client slot; 7 is a real client but still authenticating (state 2); 2 is in the
	// lobby and accepted. The deadline of 2800 is the starting tick 1000 plus 1800 ticks.
	const Case cases[] = {
		{40, "NET: CLC_LOBBY_START rejected — invalid Counter-Op anti client id 40"},
		{7, "NET: CLC_LOBBY_START rejected — anti client 7 not lobby-ready (state=2)"},
		{2, "NET: co-op ready gate active -- 2 clients CLSTATE_PREPARING deadline=2800"},
	};
	for (const Case &c : cases) {
		StartSession s;
		s.client(1, "ann");
		s.client(2, "bob");
		s.client(7, "cy", CLSTATE_AUTH);
		lobbyUpdate();
		Start st;
		st.mode = 2;
		st.anti = c.anti;
		LogMark m;
		s.feed(&g_NetClients[1], st.bytes());
		EXPECT_EQ(m.count(c.logged), 1u) << (int)c.anti;
	}
}

TEST(NetLobbyStart, NeedAssetsAnswerBroadcastsTheFetchingPhase)
{
	StartSession s;
	s.client(1, "ann");
	s.client(2, "bob");
	lobbyUpdate();
	s.feed(&g_NetClients[1], Start().bytes());
	// The start has just built the manifest, so its hash is read back instead of being a fixed
	// number; with any other value the answer would be refused as a mismatch.
	const u32 h = g_ServerManifest.manifest_hash;
	LogMark m;
	s.feed(&g_NetClients[2], cat({{CLC_MANIFEST_STATUS, (u8)h, (u8)(h >> 8), (u8)(h >> 16), (u8)(h >> 24),
										 MANIFEST_STATUS_NEED_ASSETS, 1, 0},
								   str("mod:x")}));
	EXPECT_EQ(m.count("NET: ready gate: client 2 NEED_ASSETS (1 missing), queuing transfer"), 1u);
	// Nobody is ready yet, so it reads 0/2. The 30 seconds are the gate's 1800 ticks at 60 a
	// second.
	EXPECT_EQ(m.count("NET: SVC_MATCH_COUNTDOWN 0/2 phase=1 secs=30"), 1u);
	EXPECT_EQ(m.count("NET: MANIFEST MISSING[0] id=mod:x"), 1u);
}

} // namespace

namespace {

TEST(NetMusicAdvance, OnlyAServerWithATrackBroadcastsAndClientsTakeIt)
{
	{
		Session c(NETMODE_CLIENT);
		LogMark m;
		netMusicBroadcastAdvance("t:one", 0xFF, 5);
		EXPECT_EQ(m.count("SVC_MUSIC_ADVANCE broadcast"), 0u);
		// The track id outlives a session, so it is emptied first; otherwise a leftover could hide
		// what the empty message does.
		audioSetModTrackId("");
		c.feed(g_NetLocalClient, cat({{SVC_MUSIC_ADVANCE}, str(""), {5, 0, 0, 0}}));
		EXPECT_STREQ(audioGetModTrackId(), "") << "an empty id is ignored";
		// 0x88 0x13 0 0 is 5000 in little-endian order.
		c.feed(g_NetLocalClient, cat({{SVC_MUSIC_ADVANCE}, str("t:two"), {0x88, 0x13, 0, 0}}));
		EXPECT_STREQ(audioGetModTrackId(), "t:two");
		EXPECT_EQ(m.count("malformed"), 0u);
	}
	Session s(NETMODE_SERVER);
	LogMark m;
	netMusicBroadcastAdvance("", 0xFF, 5);
	netMusicBroadcastAdvance("t:one", 2, 5000);
	// Two calls were made and one broadcast is logged: the call with the empty track id sends
	// nothing.
	EXPECT_EQ(m.count("SVC_MUSIC_ADVANCE broadcast"), 1u);
	EXPECT_EQ(m.count("NET: SVC_MUSIC_ADVANCE broadcast: 't:one' offset=5000 ms room=2"), 1u);
}

TEST(NetReadyGate, LastMemberLeavingTheMatchRoomAbortsWithRoomClosed)
{
	Session s(NETMODE_SERVER);
	netclient *a = s.client(1, "ann", CLSTATE_PREPARING);
	s.client(2, "bob", CLSTATE_PREPARING);
	s.feed(a, create("R", 0, "", 0));
	/* Only bob is waited for: ann's leaving closes the room, not a wait of hers. */
	readyGateArm(0x4, 0x22, 0, 0, a->room_id);
	LogMark m;
	s_Now += 1000;
	s.feed(a, {CLC_ROOM_LEAVE});
	EXPECT_EQ(m.count("NET: ready gate aborting — room 1 torn down (Room closed)"), 1u);
	EXPECT_EQ(m.count("NET: ready gate aborted by 'Room closed'"), 1u);
	// Bob never joined ann's room, but the gate was waiting for him, so the abort must release him
	// as well.
	EXPECT_EQ(g_NetClients[2].state, (u32)CLSTATE_LOBBY);
}

} // namespace

namespace {

TEST(NetLobbyMessages, LeaderAndLobbyStateReaders)
{
	Session c(NETMODE_CLIENT);
	assetCatalogInit();
	assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
	g_Lobby.numPlayers = 2;
	// The client ids 4 and 9 differ from the list positions 0 and 1 on purpose, so a reader that
	// stored the id as the position would be noticed.
	g_Lobby.players[0] = {1, 4, 0, 0, "", "", 0, "ann"};
	g_Lobby.players[1] = {1, 9, 0, 0, "", "", 0, "bob"};
	c.feed(g_NetLocalClient, {SVC_LOBBY_LEADER, 9});
	EXPECT_EQ(lobbyGetLeader(), 1) << "the leader's client id names its list position";
	c.feed(g_NetLocalClient, {SVC_LOBBY_LEADER, 0xFF});
	EXPECT_EQ(lobbyGetLeader(), 1) << "255 changes nothing";

	struct Case {
		u8 mode, status;
		const char *logged;
	};
	// The accepted state comes first and the refused ones after it. The checks behind the loop
	// still find mode 1 and the match running, so a message with a bad mode or status leaves the
	// earlier state as it was.
	const Case cases[] = {
		{1, 2, "NET: SVC_LOBBY_STATE: mode=1 stage=34 status=2"},
		{3, 0, "NET: SVC_LOBBY_STATE invalid gamemode=3"},
		{0, 3, "NET: SVC_LOBBY_STATE invalid status=3"},
	};
	for (const Case &k : cases) {
		LogMark m;
		c.feed(g_NetLocalClient, cat({{SVC_LOBBY_STATE, k.mode}, str("test:arena"), {k.status}}));
		EXPECT_EQ(m.count(k.logged), 1u) << k.logged;
	}
	EXPECT_EQ(g_Lobby.inGame, 1);
	EXPECT_EQ(g_Lobby.settings.stagenum, 0x22);
	EXPECT_EQ(g_NetGameMode, 1);
	assetCatalogClear();
}

TEST(NetRoomMessages, ListenHostPushesSettingsLocallyAndLeavesWithoutRateLimit)
{
	Session s(NETMODE_SERVER, 0);
	netclient *host = g_NetLocalClient;
	hub_room_t *room = roomCreateConfigured("Home", 0, ROOM_ACCESS_OPEN, nullptr, (u8)host->id);
	// The room was made directly and not through a create message, so the host's own record has to
	// be pointed at it here.
	host->room_id = room->id;
	matchConfigInit();
	matchConfigAddBot(0, 2, nullptr, nullptr, nullptr);
	g_MatchConfig.stage_id[0] = '\0'; /* no catalog here */
	LogMark m;
	// The host has no connection to itself: the update is written to its own out buffer and read
	// back on the spot, which is why the server's log line appears at once.
	netSendRoomSettingsUpdate();
	EXPECT_EQ(m.count("NET: CLC_ROOM_SETTINGS_UPDATE from leader 0: numBots=1 stage=''"), 1u);
	EXPECT_EQ(host->out.wp, 0u) << "the record was read back and the buffer reset";
	netSendLobbyResync();
	EXPECT_EQ(m.count("NET: CLC_LOBBY_RESYNC satisfied locally for listen host"), 1u);
	// The clock has not moved since the session began, so a rate limit on this path would have
	// nothing to let it through. The host was the only member, and the room closes behind it.
	netListenHostRoomLeave();
	EXPECT_EQ(m.count("NET: listen host left room — lounge (local path)"), 1u);
	EXPECT_EQ(host->room_id, 0xFF);
	EXPECT_EQ(roomGetById(1), nullptr);

	// The message depends on the sender's state: while authenticating it is ignored, and in the
	// lobby it is served. Ann has no connection behind her, so the replay is then skipped.
	netclient *a = s.client(1, "ann", CLSTATE_AUTH);
	LogMark m2;
	s.feed(a, {CLC_LOBBY_RESYNC});
	EXPECT_EQ(m2.count("NET: CLC_LOBBY_RESYNC ignored client=1 state=2"), 1u);
	a->state = CLSTATE_LOBBY;
	s.feed(a, {CLC_LOBBY_RESYNC});
	EXPECT_EQ(m2.count("NET: CLC_LOBBY_RESYNC from client=1, replaying room state room=255"), 1u);
	EXPECT_EQ(m2.count("NET: CLC_LOBBY_RESYNC room replay skipped for local/unbound client"), 1u);
}

} // namespace

namespace {

TEST(NetLobbyStart, WriterBytesEqualPythonStruct)
{
	Session s(NETMODE_CLIENT);
	matchConfigInit();
	matchconfig &c = g_MatchConfig;
	snprintf(c.stage_id, sizeof(c.stage_id), "t:a");
	snprintf(c.scenario_id, sizeof(c.scenario_id), "t:m");
	// Empties all weapon slots before filling the first. The bytes must come from this test alone,
	// and both the configuration and g_MpSetup are globals that earlier tests may have written.
	for (auto &w : c.weapon_ids) {
		w[0] = '\0';
	}
	snprintf(c.weapon_ids[0], sizeof(c.weapon_ids[0]), "t:w");
	memset(g_MpSetup.weapons, 0, sizeof(g_MpSetup.weapons));
	c.spawn_weapon_id[0] = '\0';
	c.spawnWeaponMode = 1;
	matchResetHandicaps();
	// Added with 3 and 4, the simulant is written with 4 first and 3 second. It is the one
	// simulant configured, while the writer is told 2, so the second record in the expected bytes
	// is the default "Bot" with the stock body and head.
	const s32 slot = matchConfigAddBot(3, 4, "t:b", "t:h", "Zed");
	ASSERT_GT(slot, 0);
	u8 data[512];
	netbuf b;
	memset(&b, 0, sizeof(b));
	b.data = data;
	b.size = sizeof(data);
	LogMark m;
	// The stage number 0x22 does not appear in the expected bytes: the stage travels as the text
	// id "t:a", in the header and again in the manifest at the end.
	netmsgClcLobbyStartWrite(&b, 0, 0x22, 1, 0xFF, 2, 5, 9, 0x10, 0, 7, 400, 3);
	EXPECT_EQ(m.count("MATCH-START: client sending CLC_LOBBY_START, stage_id='t:a'"), 1u);
	const std::string py =
		"struct.pack('<BBH4sBBBBBIH4sBHB', 8, 0, 4, b't:a\\\\0', 1, 255, 2, 5, 9, 0x10, 4, b't:m\\\\0', 7, 400, 3)"
		" + struct.pack('<H4s', 4, b't:w\\\\0') + struct.pack('<H1s', 1, b'\\\\0') * 6 + struct.pack('<B8B', 1, *[128]*8)"
		" + struct.pack('<H4sH4sH4sBB', 4, b'Zed\\\\0', 4, b't:b\\\\0', 4, b't:h\\\\0', 4, 3)"
		" + struct.pack('<H4sH19sH24sBB', 4, b'Bot\\\\0', 19, b'base:vantis_combat\\\\0', 24,"
		" b'base:head_vantis_combat\\\\0', 2, 5) + struct.pack('<HBBH4s', 1, 2, 255, 4, b't:a\\\\0')";
	EXPECT_EQ(nettest::hex(data, b.wp), nettest::python(py));
	EXPECT_STREQ(g_MpSetup.stage_id, "t:a") << "the host manifest names the configured stage";
}

} // namespace

namespace {

TEST(NetRoomMessages, FourthRoomIsRefusedWithNoFreeSlots)
{
	Session s(NETMODE_SERVER);
	// Four different clients create at the same millisecond, and three succeed, so the rate limit
	// is counted per client. With the lounge that makes four rooms, and client 4 is left without
	// one.
	for (s32 i = 1; i <= 4; i++) {
		s.feed(s.client(i, "c"), create("R" + std::to_string(i), 0, "", 0));
	}
	EXPECT_EQ(roomGetActiveCount(), 4);
	EXPECT_EQ(g_NetClients[4].room_id, 0xFF);
	LogMark m;
	// Client 4 has already tried once; without this second the new request would be refused for
	// its rate and not for the lack of room entries.
	s_Now += 1000;
	s.feed(&g_NetClients[4], create("R5", 0, "", 0));
	EXPECT_EQ(m.count("NET: CLC_ROOM_CREATE failed — no free slots"), 1u);
}

TEST(NetLobbyStart, ListenHostPlaysWithoutBeingWaitedFor)
{
	Session s(NETMODE_SERVER, 0);
	assetCatalogInit();
	assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
	matchConfigInit();
	s.client(1, "ann");
	lobbyUpdate();
	s.feed(&g_NetClients[1], Start().bytes());
	// Bit 1 alone is set: the gate waits for ann, and the host in slot 0 is not expected to
	// answer.
	EXPECT_EQ(readyGateGet()->expected_mask, 0x2u);
	const u32 h = g_ServerManifest.manifest_hash;
	s.feed(&g_NetClients[1], {CLC_MANIFEST_STATUS, (u8)h, (u8)(h >> 8), (u8)(h >> 16), (u8)(h >> 24),
		MANIFEST_STATUS_READY, 0, 0});
	// 200 ticks cover the countdown of 180 with some to spare.
	for (s32 t = 0; t < 200; t++) {
		g_NetTick++;
		readyGateTickCountdown();
	}
	EXPECT_FALSE(readyGateGet()->active);
	// The host was never in the mask, yet the launch takes it into the game along with those who
	// were ready.
	EXPECT_EQ(g_NetClients[0].state, (u32)CLSTATE_GAME);
	EXPECT_EQ(g_NetClients[0].playernum, 0) << "the host first";
	EXPECT_EQ(g_NetClients[1].playernum, 1);
	assetCatalogClear();
}

} // namespace
