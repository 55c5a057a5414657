// The spectator's state (subsets, focus, cameras, snapshots) and its
// messages: the writers against python's struct, the readers' bounds, the
// server's promotion and paced state frames to a raw ENet peer on
// loopback, and our client asking to watch a raw server and taking its
// frames. Clocks are the tests' own.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "identity.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "net_rawpeer.h"
#include "net_test_util.h"
#include "romdata.h"
#include "social.h"
#include "spectator.h"
#include "strutil.h"
#include "system.h"

namespace {

/* What the spectator handed the theater's recorder (the link wraps it). */
std::vector<std::vector<spectator_participant_s>> s_Recorded;

} // namespace

// The array is copied by value, one inner vector for each call, so a test can read a snapshot
// after the caller's storage has changed. Nothing is forwarded to the real recorder. The list
// keeps growing across tests until one of them clears it.
extern "C" void __wrap_theaterRecordSnapshot(const spectator_participant_s *parts, s32 count)
{
	s_Recorded.emplace_back(parts, parts + count);
}

namespace {

using netraw::RawPeer;

// The spectator's time, installed through g_SpectatorMsClock. It stands still until a test assigns
// it, so the stamp in last_state_ms can be compared exactly.
u32 s_SpecMs = 1000;
u32 specClock(void)
{
	return s_SpecMs;
}
// The network's time, separate from the spectator's. State frame pacing and the acknowledgement's
// token come from it. Its value carries over from one test to the next, so a test that depends on
// it assigns it first.
u32 s_NetMs = 5000;
u32 netClock(void)
{
	return s_NetMs;
}

// googletest calls SetUp once before the first test. The multicast setting is stored before
// netInit. There is no TearDown, so both clock hooks stay installed for the whole run.
struct NetEnv : testing::Environment {
	void SetUp() override
	{
		configSetFromString("Net.Upnp.MulticastIf", "127.0.0.1");
		netInit();
		g_SpectatorMsClock = specClock;
		g_NetMsClock = netClock;
	}
};
// Registered during static initialisation, so it is in place before the tests run without a main
// of our own. googletest takes ownership of the object and deletes it.
const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new NetEnv);

// Starts from an all-zero record, so fields a test does not set (score, deaths, angles) compare as
// 0. The copy leaves out the name's last byte, which stays zero and terminates a name that is too
// long.
spectator_participant_s part(const char *name, u8 team, u8 bot, f32 x = 0, f32 y = 0, f32 z = 0)
{
	spectator_participant_s p = {};
	p.in_use = 1;
	p.team = team;
	p.is_bot = bot;
	p.pos[0] = x;
	p.pos[1] = y;
	p.pos[2] = z;
	strncpy(p.name, name, sizeof(p.name) - 1);
	return p;
}

/* A fresh spectator in theater playback (no network, no handle check). */
struct Theater {
	// Stopping first ends a session an earlier test may have left, and the recorder's list is
	// emptied so that a later check for "nothing recorded" speaks of this session alone.
	Theater()
	{
		spectatorStop();
		s_Recorded.clear();
		spectatorBeginTheater();
	}
	// Runs also when a failed ASSERT leaves the test early, so the next test does not find a
	// session still active.
	~Theater() { spectatorStop(); }
	// Handle 0 stands for no host, as playback has none. An empty vector passes a count of 0,
	// which the spectator must ignore.
	void take(const std::vector<spectator_participant_s> &v)
	{
		spectatorIngestParticipantSnapshot(v.data(), (s32)v.size(), 0);
	}
};

/* A fresh per-user folder, an identity and a ready social store. */
struct Store {
	// The folder is emptied and XDG_DATA_HOME set before the modules are reset and initialised, so
	// the identity and friends of an earlier test are not picked up. Identity comes up before
	// social, and the destructor resets them in the reverse order.
	Store()
	{
		char cwd[4096];
		EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		const std::string xdg = std::string(cwd) + "/xdg";
		EXPECT_EQ(0, system(("rm -rf '" + xdg + "' && mkdir -p '" + xdg + "/qorvanevell'").c_str()));
		setenv("XDG_DATA_HOME", xdg.c_str(), 1);
		identityResetForTest();
		socialResetForTest();
		identityInit();
		socialInit();
	}
	~Store()
	{
		socialResetForTest();
		identityResetForTest();
	}
	/* A friend with a cached presence endpoint. */
	void friendAt(u32 handle, const char *agent, u32 ipv4)
	{
		// The code is made from the handle, so the friend added can be found again by that handle,
		// which the endpoint update needs. A failed ASSERT here leaves this helper only, not the
		// test that called it.
		char code[96];
		ASSERT_EQ(0, socialEncodeHandle(handle, code, sizeof(code)));
		ASSERT_EQ(1, socialFriendAdd(code, agent));
		ASSERT_EQ(1, socialFriendUpdateEndpoint(handle, ipv4, 27105, 3600));
	}
};

// Runs a message writer on a zeroed buffer and returns just the bytes it wrote, as wp is the
// length reached. Writers return 0 on success. The default size is ample: the largest state frame
// is 1 + 9 + 16 * 64 = 1034 bytes.
std::vector<u8> written(const std::function<u32(netbuf *)> &write, u32 size = 2048)
{
	std::vector<u8> mem(size);
	netbuf b = {mem.data(), size, 0, 0, 0};
	EXPECT_EQ(write(&b), 0u);
	mem.resize(b.wp);
	return mem;
}

/* A reader over bytes after their id byte. */
struct Reader {
	// Owns the memory that b points into, so it must not be resized while b is being read.
	std::vector<u8> bytes;
	netbuf b;
	explicit Reader(std::vector<u8> v) : bytes(std::move(v))
	{
		memset(&b, 0, sizeof(b));
		netbufStartReadData(&b, bytes.data(), (u32)bytes.size());
		// The parse functions expect the position after the message id. This has to follow
		// netbufStartReadData, which sets the buffer up.
		b.rp = 1;
	}
};

// [SECTION] subsets, focus and cameras

TEST(SpectatorSubsets, MembershipAndNamesFollowTheTeamTable)
{
	// Team subsets follow the first two, so a team's subset is its number plus 2: team 1 is in
	// subset 3, team 3 in subset 5. Team 4 would give 6 by that sum, which is no subset, so the
	// table expects no member there.
	struct Case {
		spectator_participant_s p;
		s32 subset;
		s32 member;
	};
	spectator_participant_s unused = part("x", 0, 0);
	// Its team is 0, so without the in_use test it would count as a member of the red team and of
	// all participants.
	unused.in_use = 0;
	const Case cases[] = {
		{part("ann", 0, 0), SPECTATOR_SUBSET_PLAYERS, 1},
		{part("sim", 0, 1), SPECTATOR_SUBSET_PLAYERS, 0},
		{part("sim", 0, 1), SPECTATOR_SUBSET_ALL, 1},
		{unused, SPECTATOR_SUBSET_ALL, 0},
		{unused, SPECTATOR_SUBSET_TEAM_RED, 0},
		{part("ann", 0, 0), SPECTATOR_SUBSET_TEAM_RED, 1},
		{part("ann", 1, 0), SPECTATOR_SUBSET_TEAM_RED, 0},
		{part("bob", 1, 1), 3, 1},
		{part("cat", 2, 0), 4, 1},
		{part("dan", 3, 0), 5, 1},
		{part("eve", 4, 0), 5, 0},
		{part("eve", 4, 0), 6, 0},
		{part("eve", 4, 0), -1, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(participantInSubset(&c.p, c.subset), c.member) << c.p.name << " in " << c.subset;
	}
	EXPECT_EQ(participantInSubset(nullptr, SPECTATOR_SUBSET_ALL), 0);
	const char *const names[] = {"Players", "All Participants", "Red Team", "Blue Team", "Green Team", "Yellow Team"};
	// Reads one expected name for each subset, so a new subset needs its name added to the array
	// above or the loop runs past its end.
	for (s32 i = 0; i < SPECTATOR_SUBSET_COUNT; i++) {
		EXPECT_STREQ(spectatorSubsetName(i), names[i]);
	}
	EXPECT_STREQ(spectatorSubsetName(6), "");
	EXPECT_STREQ(spectatorSubsetName(-1), "");
}

// The order is players, all, red, blue, green, yellow, and it wraps at both ends. With two
// simulants on teams 0 and 3, players, blue and green are empty: one step back from players lands
// on yellow, one step ahead from yellow passes players and lands on all, and one step ahead from
// red passes blue and green.
TEST(SpectatorSubsets, CyclingSkipsEmptySubsetsAndFocusesTheFirstMember)
{
	Theater t;
	/* Only simulants, teams 0 and 3. */
	t.take({part("s1", 0, 1), part("s2", 3, 1)});
	EXPECT_EQ(spectatorSubsetSize(SPECTATOR_SUBSET_PLAYERS), 0);
	EXPECT_EQ(spectatorSubsetSize(SPECTATOR_SUBSET_ALL), 2);
	EXPECT_EQ(spectatorSubsetSize(SPECTATOR_SUBSET_TEAM_GOLD), 1);
	spectatorCycleSubset(-1); /* players (empty) back to yellow */
	EXPECT_EQ(spectatorGet()->subset, SPECTATOR_SUBSET_TEAM_GOLD);
	// The focus is a slot in the participant table, not a position within the subset: s2 is
	// yellow's first member but sits in slot 1.
	EXPECT_EQ(spectatorGet()->focus_idx, 1);
	spectatorCycleSubset(1); /* from yellow: players is empty, all participants next */
	EXPECT_EQ(spectatorGet()->subset, SPECTATOR_SUBSET_ALL);
	EXPECT_EQ(spectatorGet()->focus_idx, 0);
	spectatorCycleSubset(1); /* red */
	EXPECT_EQ(spectatorGet()->subset, SPECTATOR_SUBSET_TEAM_RED);
	spectatorCycleSubset(1); /* blue and green are empty */
	EXPECT_EQ(spectatorGet()->subset, SPECTATOR_SUBSET_TEAM_GOLD);
	spectatorCycleSubset(-1);
	EXPECT_EQ(spectatorGet()->subset, SPECTATOR_SUBSET_TEAM_RED);
}

// The search goes by slot number from the focus, in the given direction, round the table. The
// focus need not be a member itself: from the unused slot 3 the next is 5, and from 15 it wraps to
// 2. With no focus (-1), forward finds the first member and backward the last.
TEST(SpectatorSubsets, MemberCyclingWrapsAndStartsFromNoFocus)
{
	struct Case {
		s32 focus, dir, want;
	};
	/* All participants in slots 2, 5 and 9. */
	const Case cases[] = {
		{-1, 1, 2}, {-1, -1, 9}, {2, 1, 5}, {5, 1, 9}, {9, 1, 2}, {2, -1, 9}, {9, -1, 5}, {3, 1, 5}, {15, 1, 2},
	};
	// Each case gets a new session, so the subset and focus left by the one before do not matter.
	for (const Case &c : cases) {
		Theater t;
		// The ten records start zeroed, so the slots not filled below are unused.
		std::vector<spectator_participant_s> v(10);
		v[2] = part("a", 0, 0);
		v[5] = part("b", 1, 1);
		v[9] = part("c", 2, 0);
		t.take(v);
		spectatorCycleSubset(1); /* players -> all */
		ASSERT_EQ(spectatorGet()->subset, SPECTATOR_SUBSET_ALL);
		// spectatorGet returns the spectator's own state, so writing through it places the focus
		// where the calls would not, such as on an empty slot. It must come after
		// spectatorCycleSubset, which picks a focus itself.
		const_cast<spectator_state_s *>(spectatorGet())->focus_idx = c.focus;
		spectatorCycleMember(c.dir);
		EXPECT_EQ(spectatorGet()->focus_idx, c.want) << c.focus << " " << c.dir;
	}
	/* Not spectating: nothing moves. */
	spectatorStop();
	spectatorCycleMember(1);
	spectatorCycleSubset(1);
	// These are the values spectatorStop leaves: no focus, and the first subset. Cycling
	// afterwards must not move them.
	EXPECT_EQ(spectatorGet()->focus_idx, -1);
	EXPECT_EQ(spectatorGet()->subset, 0);
}

TEST(SpectatorCameras, ToggleFreeFlightAndItsPitchClamp)
{
	Theater t;
	spectator_participant_s p = part("ann", 0, 0, 100, 20, -300);
	p.angle_theta = 0.25f;
	p.angle_verta = 0.5f;
	t.take({p});
	// Free flight starts from the focused participant, so the positions checked below depend on
	// this focus.
	ASSERT_NE(spectatorFocused(), nullptr);
	spectatorToggleFirstPerson();
	EXPECT_EQ(spectatorGet()->camera, SPECTATOR_CAM_FIRST_PERSON);
	spectatorBeginFreeFly();
	// Fetched once and read again after later calls: the pointer refers to the live state, not to
	// a copy.
	const spectator_state_s *s = spectatorGet();
	EXPECT_EQ(s->camera, SPECTATOR_CAM_FREE_FLY);
	EXPECT_EQ(s->free_fly_active, 1);
	EXPECT_FLOAT_EQ(s->free_fly_pos[0], 100);
	// The camera starts 60 units above the participant (20 + 60 = 80), while x and z are taken as
	// they are.
	EXPECT_FLOAT_EQ(s->free_fly_pos[1], 80);
	EXPECT_FLOAT_EQ(s->free_fly_pos[2], -300);
	EXPECT_FLOAT_EQ(s->free_fly_angle_theta, 0.25f);
	spectatorToggleFirstPerson();
	EXPECT_EQ(s->camera, SPECTATOR_CAM_FREE_FLY) << "the toggle leaves free flight alone";
	spectatorEndFreeFly();
	EXPECT_EQ(s->camera, SPECTATOR_CAM_THIRD_PERSON) << "not back to first person";
	EXPECT_EQ(s->free_fly_active, 0);

	// The new pitch is start + dpitch * dt, held within 1.5 either way: 1.4 + 0.5 * 1 = 1.9
	// becomes 1.5, and 0 - 4 * 0.5 = -2 becomes -1.5. A time step of zero or less is ignored: the
	// last case would reach -0.8 if it were applied, yet stays at 0.2.
	struct Pitch {
		f32 start, dpitch, dt, want;
	};
	const Pitch pitches[] = {
		{0.0f, 2.0f, 1.0f, 1.5f}, {1.4f, 0.5f, 1.0f, 1.5f}, {0.0f, -4.0f, 0.5f, -1.5f}, {0.2f, 1.0f, 0.5f, 0.7f},
		{0.2f, 1.0f, 0.0f, 0.2f}, {0.2f, 1.0f, -1.0f, 0.2f},
	};
	for (const Pitch &c : pitches) {
		// Called before the start pitch is written, because beginning the flight sets up the
		// camera's position and angles itself.
		spectatorBeginFreeFly();
		auto *m = const_cast<spectator_state_s *>(spectatorGet());
		m->free_fly_angle_verta = c.start;
		spectatorFreeFlyInput(0, 0, 0, 0, c.dpitch, c.dt);
		EXPECT_FLOAT_EQ(m->free_fly_angle_verta, c.want) << c.start << " + " << c.dpitch << " x " << c.dt;
		spectatorEndFreeFly();
	}
}

// The speed is 250 units a second: an input of 1 over 0.1 s moves 25, and over 0.2 s it moves 50.
// Forward is (sin yaw, cos yaw) in x and z, so it is +z at yaw 0 and +x after a quarter turn.
TEST(SpectatorCameras, FreeFlightMovesAlongTheWrappedYaw)
{
	struct Case {
		f32 yaw, dx, dy, dz, dt;
		f32 x, y, z, yawAfter;
	};
	const f32 pi = 3.14159265f;
	const Case cases[] = {
		{0.0f, 0, 0, 1, 0.1f, 0, 0, 25, 0},          /* forward along +z */
		{0.0f, 1, 0, 0, 0.1f, 25, 0, 0, 0},          /* right along +x */
		{0.0f, 0, -1, 0, 0.2f, 0, -50, 0, 0},        /* descend */
		{pi / 2, 0, 0, 1, 0.1f, 25, 0, 0, pi / 2},   /* turned a quarter: forward is +x */
		{2 * pi + pi / 2, 0, 0, 1, 0.1f, 25, 0, 0, 2 * pi + pi / 2}, /* wrapped for the move, kept as stored */
	};
	for (const Case &c : cases) {
		Theater t;
		spectatorBeginFreeFly(); /* no focus: the origin */
		auto *m = const_cast<spectator_state_s *>(spectatorGet());
		m->free_fly_angle_theta = c.yaw;
		spectatorFreeFlyInput(c.dx, c.dy, c.dz, 0, 0, c.dt);
		// The tolerance takes up the rounding in pi and in the sine and cosine, which leaves a
		// tiny remainder on the axis that should not move.
		EXPECT_NEAR(m->free_fly_pos[0], c.x, 0.05f) << c.yaw;
		EXPECT_NEAR(m->free_fly_pos[1], c.y, 0.05f) << c.yaw;
		EXPECT_NEAR(m->free_fly_pos[2], c.z, 0.05f) << c.yaw;
		EXPECT_FLOAT_EQ(m->free_fly_angle_theta, c.yawAfter);
	}
	/* Not flying: the input is ignored. */
	Theater t;
	spectatorFreeFlyInput(1, 1, 1, 1, 1, 1);
	EXPECT_FLOAT_EQ(spectatorGet()->free_fly_pos[0], 0);
}

// [SECTION] snapshots

TEST(SpectatorSnapshots, CountsBeyondSixteenKeepTheFirstAndStaleSlotsClear)
{
	Theater t;
	LogMark mark;
	std::vector<spectator_participant_s> many;
	for (int i = 0; i < 20; i++) {
		many.push_back(part(("p" + std::to_string(i)).c_str(), (u8)(i % 4), 0, (f32)i, 0, 0));
	}
	// Set before the snapshot is taken, since ingesting it stamps last_state_ms from this clock.
	s_SpecMs = 4321;
	t.take(many);
	const spectator_state_s *s = spectatorGet();
	// Slot 15 is the last of the table's sixteen. Records 16 to 19 of the snapshot are dropped,
	// and the rest is taken rather than the whole snapshot refused.
	EXPECT_STREQ(s->participants[15].name, "p15");
	EXPECT_EQ(s->last_state_ms, 4321u);
	EXPECT_EQ(s->late_join_pending, 0);
	EXPECT_EQ(s->focus_idx, 0);
	EXPECT_EQ(mark.count("SPECTATOR: late-join snapshot accepted"), 1u);
	/* Focus on slot 3, then a snapshot of two: slot 3 is gone, the first player is focused. */
	const_cast<spectator_state_s *>(s)->focus_idx = 3;
	// A snapshot replaces the whole table, so slots 2 and up become unused. The subset is still
	// players, and slot 0 now holds a simulant, so the new focus is slot 1.
	t.take({part("a", 0, 1), part("b", 0, 0)});
	EXPECT_EQ(s->participants[2].in_use, 0);
	EXPECT_EQ(s->focus_idx, 1);
	EXPECT_EQ(mark.count("SPECTATOR: late-join snapshot accepted"), 1u) << "once per session";
	/* A focus still in use is kept. */
	const_cast<spectator_state_s *>(s)->focus_idx = 0;
	t.take({part("a", 0, 1), part("b", 0, 0)});
	EXPECT_EQ(s->focus_idx, 0);
	/* Null, empty and negative snapshots change nothing. */
	t.take({});
	spectatorIngestParticipantSnapshot(nullptr, 3, 0);
	spectatorIngestParticipantSnapshot(many.data(), -1, 0);
	EXPECT_STREQ(s->participants[1].name, "b");
	/* Playback is not recorded again. */
	EXPECT_TRUE(s_Recorded.empty());
	/* Not spectating: ignored. */
	spectatorStop();
	spectatorIngestParticipantSnapshot(many.data(), 2, 0);
	// Stopping has cleared the table, and the snapshot sent afterwards must not fill it again.
	EXPECT_EQ(s->participants[0].in_use, 0);
}

TEST(SpectatorSnapshots, TheVerboseTraceListsEachParticipantInUse)
{
	// The trace lines are written only in verbose mode. The flag is shared by the whole program,
	// so its old value is put back at the end.
	const s32 was = g_SysLogVerbose;
	g_SysLogVerbose = 1;
	{
		Theater t;
		LogMark mark;
		std::vector<spectator_participant_s> v(3);
		v[0] = part("a", 0, 0, 1.5f, 2.25f, -3);
		v[2] = part("c", 1, 1, 10, 20, 30);
		v[2].score = 7;
		t.take(v);
		// The tick counts snapshots within a session, from 0, not participants: slots 0 and 2
		// share tick 0 in the first snapshot and tick 1 in this one.
		t.take(v);
		EXPECT_EQ(mark.count("NET.TRACE: tick=0 player=0 pos=1.50,2.25,-3.00 health=0.000 kills=0 source=theater"), 1u);
		// The trace's "kills" is the participant's score, set to 7 above.
		EXPECT_EQ(mark.count("NET.TRACE: tick=0 player=2 pos=10.00,20.00,30.00 health=0.000 kills=7 source=theater"), 1u);
		EXPECT_EQ(mark.count("NET.TRACE: tick=1 player=2 "), 1u);
		EXPECT_EQ(mark.count("player=1 "), 0u) << "an unused slot is not traced";
	}
	g_SysLogVerbose = was;
}

// [SECTION] live sessions

TEST(SpectatorLive, BeginRefusesNoHandleAndAFriendWithoutEndpoint)
{
	Store store;
	LogMark mark;
	// Handle 0 is refused before a session begins, while an unknown handle gets as far as the
	// "begin live" line, with "?" for the name, and then fails for want of an endpoint. Both must
	// leave the spectator inactive.
	EXPECT_EQ(spectatorBeginLive(0), -1);
	EXPECT_EQ(spectatorIsActive(), 0);
	EXPECT_EQ(spectatorBeginLive(0x11223344), -1);
	EXPECT_EQ(mark.count("SPECTATOR: begin live host=0x11223344 agent=\"?\""), 1u);
	EXPECT_EQ(mark.count("SPECTATOR: no cached endpoint for host 0x11223344 -- spectator session aborted"), 1u);
	EXPECT_EQ(spectatorIsActive(), 0);
	EXPECT_EQ(spectatorGet()->focus_idx, -1);
}

// The mode is set by hand, with no connection behind it, which is enough for spectatorBeginLive to
// choose the existing connection over a new one. The server there need not be the friend, so its
// handle is unknown until the first frame brings it; after that, frames with another handle are
// dropped.
TEST(SpectatorLive, AJoinedFriendsFramesOnlyAndAnExistingConnectionAdoptsTheFirst)
{
	Store store;
	store.friendAt(0x0A0A0A0A, "Rook", 0x7F000001);
	/* Over an existing connection: the first frame's handle is adopted. */
	g_NetMode = NETMODE_CLIENT;
	// No Theater is used here, so the list of an earlier test has to be emptied by hand.
	s_Recorded.clear();
	LogMark mark;
	ASSERT_EQ(spectatorBeginLive(0x0A0A0A0A), 0);
	EXPECT_EQ(mark.count("SPECTATOR: begin live host=0x0a0a0a0a agent=\"Rook\""), 1u);
	EXPECT_EQ(mark.count("netStartClientWithHolePunch"), 0u);
	const std::vector<spectator_participant_s> one = {part("a", 0, 0)};
	const std::vector<spectator_participant_s> two = {part("a", 0, 0), part("b", 0, 0)};
	spectatorIngestParticipantSnapshot(one.data(), 1, 0x55555555);
	EXPECT_EQ(spectatorGet()->host_handle, 0x55555555u);
	spectatorIngestParticipantSnapshot(two.data(), 2, 0x66666666);
	EXPECT_EQ(spectatorSubsetSize(SPECTATOR_SUBSET_ALL), 1) << "another server's frame";
	spectatorIngestParticipantSnapshot(two.data(), 2, 0x55555555);
	EXPECT_EQ(spectatorSubsetSize(SPECTATOR_SUBSET_ALL), 2);
	// Three snapshots were offered and two recorded: the one from 0x66666666 is dropped before it
	// reaches the recorder.
	ASSERT_EQ(s_Recorded.size(), 2u) << "each live snapshot taken goes to the recorder";
	EXPECT_EQ(s_Recorded[1].size(), 2u);
	EXPECT_STREQ(s_Recorded[1][1].name, "b");
	spectatorStop();
	EXPECT_EQ(mark.count("SPECTATOR: stop (source=1)"), 1u);
	// Put back by hand, as the mode was set by hand. Left as client, it would make the next test
	// take the path of an existing connection.
	g_NetMode = NETMODE_NONE;
}

TEST(SpectatorLive, WithoutASessionItConnectsToTheFriendsGamePort)
{
	Store store;
	store.friendAt(0x0B0B0B0B, "Wren", 0x7F000001);
	LogMark mark;
	ASSERT_EQ(spectatorBeginLive(0x0B0B0B0B), 0);
	EXPECT_EQ(mark.count("SPECTATOR: netStartClientWithHolePunch(127.0.0.1:27100) rc=0"), 1u);
	EXPECT_EQ(g_NetMode, NETMODE_CLIENT);
	/* The friend hosts: its own handle is the one expected. */
	EXPECT_EQ(spectatorGet()->host_handle, 0x0B0B0B0Bu);
	const std::vector<spectator_participant_s> one = {part("a", 0, 0)};
	spectatorIngestParticipantSnapshot(one.data(), 1, 0x12121212);
	// The flag stays 1 until a snapshot is accepted, so it shows here that the frame was dropped.
	EXPECT_EQ(spectatorGet()->late_join_pending, 1) << "another host's frame";
	spectatorIngestParticipantSnapshot(one.data(), 1, 0x0B0B0B0B);
	EXPECT_EQ(spectatorGet()->late_join_pending, 0);
	spectatorStop();
	// Ending the spectator session keeps the network connection, so it is closed separately.
	netDisconnect();
}

/* Our client against a raw server: the request once authenticated, the
 * answer, frames and a refusal. */
TEST(SpectatorLive, OurClientAsksOnceAuthenticatedTakesFramesAndStopsWhenRefused)
{
	Store store;
	store.friendAt(0x0C0C0C0C, "Kite", 0x7F000001);
	const u16 port = 21610;
	std::vector<std::unique_ptr<RawPeer>> peers;
	peers.push_back(RawPeer::server(port));
	RawPeer &srv = *peers[0];
	ASSERT_EQ(netStartClient(("127.0.0.1:" + std::to_string(port)).c_str()), 0);
	// Asked for before the connection is authenticated. The session waits, and spectatorTick sends
	// the request once SVC_AUTH has arrived.
	ASSERT_EQ(spectatorBeginLive(0x0C0C0C0C), 0);
	LogMark mark;
	// One pass is a client frame, with the spectator's tick between its start and end, followed by
	// the raw server's turn. The five seconds are real time, since the packets travel through real
	// sockets while the tests' clocks stand still. The condition is looked at after each pass, so
	// at least one pass is made.
	auto run = [&](const std::function<bool()> &cond) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (std::chrono::steady_clock::now() < end) {
			netStartFrame();
			spectatorTick();
			netEndFrame();
			srv.pump();
			if (cond()) {
				return true;
			}
		}
		return false;
	};
	ASSERT_TRUE(run([&] { return srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_AUTH) != nullptr; }));
	EXPECT_EQ(srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_SPECTATE_REQUEST), nullptr) << "not before authentication";
	std::vector<u8> svcauth = {SVC_AUTH, 3, 16, 0, 0, 0, 0};
	svcauth.resize(svcauth.size() + 16, 0x5A);
	srv.send(svcauth);
	ASSERT_TRUE(run([&] { return srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_SPECTATE_REQUEST) != nullptr; }));
	const auto *req = srv.find(ENET_EVENT_TYPE_RECEIVE, CLC_SPECTATE_REQUEST);
	EXPECT_EQ(req->chan, NETCHAN_CONTROL);
	const u32 me = socialMyHandle();
	EXPECT_EQ(nettest::hex(req->bytes.data(), (u32)req->bytes.size()),
		nettest::python("struct.pack('<BI', 22, " + std::to_string(me) + ")"));
	char line[96];
	snprintf(line, sizeof(line), "SPECTATOR: sent CLC_SPECTATE_REQUEST (handle=0x%08x)", me);
	EXPECT_EQ(mark.count(line), 1u);
	srv.send(written([](netbuf *b) { return netmsgSvcSpectateAckWrite(b, 1, 0xCAFEF00D); }));
	const spectator_participant_s two[2] = {part("ann", 0, 0, 1, 2, 3), part("sim", 1, 1)};
	srv.send(written([&](netbuf *b) { return netmsgSvcStateFrameWrite(b, 0x77777777, 1, two, 2); }), 0);
	ASSERT_TRUE(run([&] { return mark.count("SPECTATOR: late-join snapshot accepted") == 1; }));
	EXPECT_EQ(mark.count("NET: SVC_SPECTATE_ACK accepted token=0xcafef00d"), 1u);
	EXPECT_EQ(spectatorGet()->host_handle, 0x77777777u) << "adopted on the existing connection";
	EXPECT_FLOAT_EQ(spectatorGet()->participants[0].pos[2], 3);
	// Further frames give the tick the chance to send the request again, so the count below proves
	// that it does not.
	for (int i = 0; i < 5; i++) {
		netStartFrame();
		spectatorTick();
		netEndFrame();
	}
	EXPECT_EQ(mark.count("SPECTATOR: sent CLC_SPECTATE_REQUEST"), 1u) << "asked once";
	// A first byte of 0 is a refusal: it ends the spectator session, and the connection itself
	// stays up.
	srv.send(written([](netbuf *b) { return netmsgSvcSpectateAckWrite(b, 0, 0); }));
	ASSERT_TRUE(run([&] { return mark.count("NET: SVC_SPECTATE_ACK refused") == 1; }));
	EXPECT_EQ(spectatorIsActive(), 0);
	EXPECT_EQ(g_NetMode, NETMODE_CLIENT) << "stopping keeps the connection";
	netDisconnect();
}

// [SECTION] the wire

TEST(SpectatorWire, WritersMatchPythonsLayout)
{
	EXPECT_EQ(nettest::hex(written([](netbuf *b) { return netmsgClcSpectateRequestWrite(b, 0xA1B2C3D4); }).data(), 5),
		nettest::python("struct.pack('<BI', 22, 0xA1B2C3D4)"));
	EXPECT_EQ(nettest::hex(written([](netbuf *b) { return netmsgSvcSpectateAckWrite(b, 1, 0x01020304); }).data(), 6),
		nettest::python("struct.pack('<BBI', 106, 1, 0x01020304)"));
	spectator_participant_s p = part("Ann", 2, 1, 1.5f, -2, 3);
	p.score = -3;
	p.deaths = 9;
	p.angle_theta = 0.5f;
	p.angle_verta = -0.25f;
	p.weapon_runtime_idx = 0x11223344;
	const std::vector<u8> frame = written([&](netbuf *b) { return netmsgSvcStateFrameWrite(b, 0xDEADBEEF, 7, &p, 1); });
	// One id byte, then nine of header (host 4, sequence 4, count 1), then a record of 64: four
	// single bytes, two 16-bit numbers, five floats, the 32-bit weapon value and 32 bytes of name,
	// or 4 + 4 + 20 + 4 + 32.
	ASSERT_EQ(frame.size(), 1u + 9 + 64);
	EXPECT_EQ(nettest::hex(frame.data(), (u32)frame.size()),
		nettest::python("struct.pack('<BIIB4Bhh5fI32s', 107, 0xDEADBEEF, 7, 1, 1, 2, 1, 0, -3, 9, 1.5, -2, 3, 0.5, "
						"-0.25, 0x11223344, b'Ann')"));
	/* Sixteen records fill the largest frame; seventeen are refused. */
	std::vector<spectator_participant_s> many(17, p);
	const std::vector<u8> full =
		written([&](netbuf *b) { return netmsgSvcStateFrameWrite(b, 1, 2, many.data(), 16); });
	EXPECT_EQ(full.size(), 1u + SPECTATOR_FRAME_MAX);
	std::vector<u8> mem(2048);
	netbuf b = {mem.data(), (u32)mem.size(), 0, 0, 0};
	// Seventeen records would need 1098 bytes and the buffer has 2048, so the refusal comes from
	// the count and not from a lack of room.
	EXPECT_NE(netmsgSvcStateFrameWrite(&b, 1, 2, many.data(), 17), 0u);
}

TEST(SpectatorWire, FrameReaderBoundsCountsAndLengthsAndCleansFields)
{
	spectator_participant_s p = part("Ann", 1, 0, 1, 2, 3);
	const std::vector<u8> one = written([&](netbuf *b) { return netmsgSvcStateFrameWrite(b, 5, 6, &p, 1); });
	struct Case {
		const char *what;
		std::vector<u8> bytes;
		bool ok;
		s32 count;
	};
	std::vector<u8> cut = one;
	cut.pop_back();
	// The bytes of all seventeen records are present, so the count is the one reason left to
	// refuse the message.
	std::vector<u8> seventeen = {107, 5, 0, 0, 0, 6, 0, 0, 0, 17};
	seventeen.resize(seventeen.size() + 17 * 64, 0);
	std::vector<u8> none = {107, 5, 0, 0, 0, 6, 0, 0, 0, 0};
	std::vector<u8> headerCut = {107, 5, 0, 0, 0, 6, 0};
	const Case cases[] = {
		{"one record", one, true, 1},
		{"a byte short", cut, false, 0},
		{"count 17", seventeen, false, 0},
		{"no records", none, true, 0},
		{"cut header", headerCut, false, 0},
	};
	for (const Case &c : cases) {
		Reader r(c.bytes);
		spectator_participant_s out[SPECTATOR_MAX_PARTICIPANTS];
		// Filled with non-zero bytes so that the check of slot 15 proves the parser clears the
		// table, also when it fails. The count starts at -1 for the same reason: a failure has to
		// set it to 0.
		memset(out, 0xAB, sizeof(out));
		u32 host = 0, seq = 0;
		s32 count = -1;
		EXPECT_EQ(netmsgSvcStateFrameParse(&r.b, &host, &seq, out, &count) == 0, c.ok) << c.what;
		EXPECT_EQ(count, c.count) << c.what;
		EXPECT_EQ(out[15].in_use, 0) << c.what << ": the table past the count is zero";
		if (c.ok && c.count) {
			EXPECT_EQ(host, 5u);
			EXPECT_EQ(seq, 6u);
			EXPECT_STREQ(out[0].name, "Ann");
			EXPECT_FLOAT_EQ(out[0].pos[1], 2);
		}
	}
	/* A name without its terminator ends at 31 characters; values that are not numbers become 0. */
	std::vector<u8> odd = one;
	// Records start at byte 10, after the id and header. Within a record the position is at 8, the
	// first angle at 20 and the name at 32.
	memset(odd.data() + 10 + 32, 'x', 32);
	const f32 nan = NAN, inf = INFINITY;
	// Copied bytewise because the offset (18) is not aligned for a float.
	memcpy(odd.data() + 10 + 8, &nan, 4);
	memcpy(odd.data() + 10 + 20, &inf, 4);
	Reader r(odd);
	spectator_participant_s out[SPECTATOR_MAX_PARTICIPANTS];
	u32 host, seq;
	s32 count;
	ASSERT_EQ(netmsgSvcStateFrameParse(&r.b, &host, &seq, out, &count), 0u);
	EXPECT_EQ(strlen(out[0].name), 31u);
	EXPECT_EQ(out[0].pos[0], 0.0f);
	EXPECT_EQ(out[0].angle_theta, 0.0f);
	/* The acknowledgement's value is 0 or 1. */
	for (u8 v : {2, 255}) {
		Reader a({106, v, 0, 0, 0, 0});
		EXPECT_NE(netmsgSvcSpectateAckRead(&a.b), 0u) << (int)v;
	}
	// Only one of the token's four bytes is there, so the read runs out although the first value
	// is valid.
	Reader shortAck({106, 1, 0});
	EXPECT_NE(netmsgSvcSpectateAckRead(&shortAck.b), 0u);
}

// [SECTION] the server

std::vector<u8> clcAuth(const std::string &name)
{
	// The size is only room to write in; the message is cut to what was written before it is
	// returned.
	std::vector<u8> mem(600);
	netbuf b = {mem.data(), (u32)mem.size(), 0, 0, 0};
	netbufWriteU8(&b, CLC_AUTH);
	netbufWriteStr(&b, name.c_str());
	// The server runs in this same process, so the checksum is made from the very name it has.
	netbufWriteU32(&b, utilCrc32(g_RomName));
	netbufWriteStr(&b, "");
	netbufWriteU8(&b, 1);
	u8 cookie[16] = {};
	netbufWriteData(&b, cookie, 16);
	mem.resize(b.wp);
	return mem;
}

/* A dedicated server of ours with raw clients joined as slots 0, 1, ... */
struct Served {
	std::vector<std::unique_ptr<RawPeer>> peers;
	explicit Served(u16 port, int n)
	{
		g_NetDedicated = 1;
		// Clears the state frame count and sequence of an earlier test, so that each server counts
		// from 0.
		netSpectateServerReset();
		EXPECT_EQ(netStartServer(port, 8), 0);
		// The clients join one at a time, each waiting for its SVC_AUTH before the next connects.
		// That makes the index in peers equal to the server's client number, which the tests rely
		// on when they use g_NetClients.
		for (int i = 0; i < n; i++) {
			peers.push_back(RawPeer::client(port, NET_PROTOCOL_VER));
			// The condition runs on every pass, so without this flag the login would be sent again
			// and again until the answer came.
			bool sent = false;
			EXPECT_TRUE(run([&] {
				if (peers[i]->connected() && !sent) {
					peers[i]->send(clcAuth("p" + std::to_string(i)));
					sent = true;
				}
				return peers[i]->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH) != nullptr;
			}));
		}
	}
	~Served()
	{
		// The body runs before the members are destroyed, so the server shuts down while the raw
		// peers still exist. The dedicated flag is cleared for tests that act as a client.
		netDisconnect();
		g_NetDedicated = 0;
	}
	// Waits in real time while s_NetMs stands still, so however many passes it takes, no further
	// state frame falls due because of the waiting.
	bool run(const std::function<bool()> &cond)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (std::chrono::steady_clock::now() < end) {
			netStartFrame();
			netEndFrame();
			for (auto &p : peers) {
				p->pump();
			}
			if (cond()) {
				return true;
			}
		}
		return false;
	}
	// Events are kept from the start of the connection, so this is a running total: after a second
	// answer a test must expect 2, not 1.
	size_t received(size_t i, u8 id) const
	{
		size_t n = 0;
		for (const auto &e : peers[i]->events) {
			n += e.type == ENET_EVENT_TYPE_RECEIVE && !e.bytes.empty() && e.bytes[0] == id;
		}
		return n;
	}
	std::vector<std::vector<u8>> all(size_t i, u8 id) const
	{
		std::vector<std::vector<u8>> out;
		for (const auto &e : peers[i]->events) {
			if (e.type == ENET_EVENT_TYPE_RECEIVE && !e.bytes.empty() && e.bytes[0] == id) {
				out.push_back(e.bytes);
			}
		}
		return out;
	}
};

std::vector<u8> request(u32 handle)
{
	return written([&](netbuf *b) { return netmsgClcSpectateRequestWrite(b, handle); });
}

TEST(SpectatorServer, PromotesLobbyClientsAnswersPlayersWithZeroAndAnswersEveryRequest)
{
	Served s(21620, 2);
	/* Client 1 plays in the running match. */
	g_NetClients[1].state = CLSTATE_GAME;
	LogMark mark;
	s_NetMs = 5000;
	s.peers[0]->send(request(0xABCD0001));
	s.peers[1]->send(request(0xABCD0002));
	ASSERT_TRUE(s.run([&] { return s.received(0, SVC_SPECTATE_ACK) == 1 && s.received(1, SVC_SPECTATE_ACK) == 1; }));
	EXPECT_EQ(mark.count("NET: CLC_SPECTATE_REQUEST -> client 0 promoted to spectator (handle=0xabcd0001)"), 1u);
	EXPECT_EQ(mark.count("promoted to spectator (handle=0xabcd0002)"), 0u);
	EXPECT_EQ(g_NetClients[0].flags & SPECTATOR_CLIENT_FLAG, SPECTATOR_CLIENT_FLAG);
	EXPECT_EQ(g_NetClients[1].flags & SPECTATOR_CLIENT_FLAG, 0u);
	const auto ack0 = s.all(0, SVC_SPECTATE_ACK)[0];
	const auto ack1 = s.all(1, SVC_SPECTATE_ACK)[0];
	// The token is the network clock XORed with the client's number, here 5000 ^ 0. A refused
	// client gets 0 for both the answer and the token.
	EXPECT_EQ(nettest::hex(ack0.data(), (u32)ack0.size()), nettest::python("struct.pack('<BBI', 106, 1, 5000 ^ 0)"));
	EXPECT_EQ(nettest::hex(ack1.data(), (u32)ack1.size()), nettest::python("struct.pack('<BBI', 106, 0, 0)"));
	/* A second request is answered again with a new token. */
	s_NetMs = 6000;
	s.peers[0]->send(request(0xABCD0001));
	ASSERT_TRUE(s.run([&] { return s.received(0, SVC_SPECTATE_ACK) == 2; }));
	const auto again = s.all(0, SVC_SPECTATE_ACK)[1];
	EXPECT_EQ(nettest::hex(again.data(), (u32)again.size()), nettest::python("struct.pack('<BBI', 106, 1, 6000)"));
	EXPECT_EQ(mark.count("promoted to spectator (handle=0xabcd0001)"), 2u);
}

TEST(SpectatorServer, FramesGoOnlyToSpectatorsAtMostEveryHundredMilliseconds)
{
	mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
	mpClearAllParticipants();
	/* The clock stands while the clients join and one is promoted: the first
	 * frame of the server takes the time, so no frame goes before the steps. */
	s_NetMs = 10000;
	Served s(21630, 2);
	static mpchrconfig simcfg;
	// The configured name ends in a line break, which must not reach the frame: the record below
	// reads "Sim1".
	strcpy(simcfg.name, "Sim1\n");
	static chrdata chr;
	static prop pr;
	chr.prop = &pr;
	pr.pos.x = 10;
	pr.pos.y = 20;
	pr.pos.z = 30;
	// Slot 0 is a remote player on team 1 belonging to client 1, and slot 8 a bot on team 2. The
	// frame holds no gaps, so they arrive as records 0 and 1.
	mpAddParticipantAt(0, PARTICIPANT_REMOTE, 1, 1, 0);
	mpAddParticipantAt(8, PARTICIPANT_BOT, 2, -1, 255);
	mpGetParticipant(8)->config = &simcfg;
	mpGetParticipant(8)->chr = &chr;
	// With no character here, the player's position has to come from its client record's player,
	// set just below.
	mpGetParticipant(0)->chr = nullptr;
	/* A player stands where its client record's player does. */
	static player pl;
	static prop plprop;
	pl.prop = &plprop;
	plprop.pos.x = 4;
	plprop.pos.y = 5;
	plprop.pos.z = 6;
	g_NetClients[1].player = &pl;
	s.peers[0]->send(request(1));
	ASSERT_TRUE(s.run([&] { return s.received(0, SVC_SPECTATE_ACK) == 1; }));
	ASSERT_EQ(netSpectateFramesSent(), 0u);
	struct Step {
		u32 ms;
		u32 frames; /* written by then */
	};
	// A frame is due 100 ms after the last one, counted from 10000: none at 10099, the first at
	// 10100, none at 10199, the second at 10200. The jump to 10450 brings one frame, not two, so a
	// missed turn is not made up, and the same time again brings none.
	const Step steps[] = {{10050, 0}, {10099, 0}, {10100, 1}, {10150, 1}, {10199, 1}, {10200, 2}, {10450, 3},
		{10450, 3}};
	// Several passes at one clock value show that a due time yields a single frame, however often
	// the server runs.
	auto frames3 = [] {
		for (int i = 0; i < 3; i++) {
			netStartFrame();
			netEndFrame();
		}
	};
	for (const Step &st : steps) {
		s_NetMs = st.ms;
		frames3();
		EXPECT_EQ(netSpectateFramesSent(), st.frames) << st.ms;
	}
	/* The three frames reach the spectator, in order. */
	ASSERT_TRUE(s.run([&] { return s.received(0, SVC_STATE_FRAME) == 3; }));
	const auto frames = s.all(0, SVC_STATE_FRAME);
	EXPECT_EQ(s.received(1, SVC_STATE_FRAME), 0u) << "not a spectator";
	Reader r(frames.back());
	spectator_participant_s out[SPECTATOR_MAX_PARTICIPANTS];
	u32 host = 0, seq = 0;
	s32 count = 0;
	ASSERT_EQ(netmsgSvcStateFrameParse(&r.b, &host, &seq, out, &count), 0u);
	EXPECT_EQ(host, socialMyHandle());
	// Sequence numbers start at 0, so the third frame carries 2.
	EXPECT_EQ(seq, 2u);
	ASSERT_EQ(count, 2);
	EXPECT_STREQ(out[0].name, "p1");
	EXPECT_EQ(out[0].team, 1);
	EXPECT_EQ(out[0].is_bot, 0);
	EXPECT_FLOAT_EQ(out[0].pos[0], 4);
	EXPECT_FLOAT_EQ(out[0].pos[2], 6);
	EXPECT_STREQ(out[1].name, "Sim1");
	EXPECT_EQ(out[1].is_bot, 1);
	EXPECT_EQ(out[1].team, 2);
	EXPECT_FLOAT_EQ(out[1].pos[2], 30);
	EXPECT_EQ(out[2].in_use, 0);
	/* The spectator joins a match: it is sent nothing while it plays. */
	g_NetClients[0].state = CLSTATE_GAME;
	// The last frame went at 10450, so one is long overdue. Being in a match is all that holds it
	// back, as the next step shows by returning the client to the lobby.
	s_NetMs = 11000;
	frames3();
	EXPECT_EQ(netSpectateFramesSent(), 3u);
	g_NetClients[0].state = CLSTATE_LOBBY;
	s_NetMs = 12000;
	frames3();
	EXPECT_EQ(netSpectateFramesSent(), 4u);
	// The client record and the participant slots point at objects of this test, so both are
	// cleared before the server shuts down and other tests run.
	g_NetClients[1].player = nullptr;
	mpClearAllParticipants();
}

TEST(SpectatorServer, ARequestBeforeAuthenticationOrCutIsRefused)
{
	Served s(21640, 1);
	LogMark mark;
	// The client did log in, so its record is set back to the state before authentication. The
	// request is then refused for the state alone, as its bytes are complete.
	g_NetClients[0].state = CLSTATE_AUTH;
	s.peers[0]->send(request(3));
	ASSERT_TRUE(s.run([&] { return mark.count("before it was authenticated; refused") == 1; }));
	EXPECT_EQ(mark.count("NET: malformed or unknown message 0x16 from client 0"), 1u);
	// Back in the lobby, where a whole request would be granted, so the next refusal is down to
	// the length.
	g_NetClients[0].state = CLSTATE_LOBBY;
	// A second mark, because the same line has been logged once already and the first mark would
	// count both.
	LogMark cut;
	// The id and two of the handle's four bytes.
	s.peers[0]->send({CLC_SPECTATE_REQUEST, 1, 2});
	ASSERT_TRUE(s.run([&] { return cut.count("NET: malformed or unknown message 0x16 from client 0") == 1; }));
	EXPECT_EQ(s.received(0, SVC_SPECTATE_ACK), 0u);
	EXPECT_EQ(g_NetClients[0].flags & SPECTATOR_CLIENT_FLAG, 0u);
}

} // namespace
