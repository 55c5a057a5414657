// The listening room: hosting and its track list, following a friend's
// room, the list a listener takes from its host's announcements over the
// share service (real keys, frames through the share receive path), and
// the mute while a match runs.
#include "listenroom.h"
#include "peer_fixture.h"
#include "share.h"

using namespace peerfix;

namespace {

class ListenRoom : public Online {
protected:
	void SetUp() override
	{
		Online::SetUp();
		shareResetForTest();
		g_ShareMsClock = msClock;
		g_ShareBindPort = 0;
		listeningRoomInit();
	}
	void TearDown() override
	{
		listeningRoomInit();
		shareResetForTest();
		Online::TearDown();
	}

	static std::vector<std::string> ids()
	{
		std::vector<std::string> out;
		for (s32 i = 0; i < listeningRoomTrackCount(); i++) {
			out.push_back(listeningRoomTrackAt(i)->track_id);
		}
		return out;
	}

	static void hostWith(std::initializer_list<const char *> tracks)
	{
		ASSERT_EQ(0, listeningRoomHostBegin());
		for (const char *t : tracks) {
			ASSERT_EQ(0, listeningRoomHostAddTrack(t, ""));
		}
	}

	/* A track-list announcement signed by the peer. */
	static std::vector<u8> manifest(const Peer &p, const std::vector<std::pair<std::string, std::string>> &tracks,
		int playing, int count = -1)
	{
		std::vector<u8> pay{ (u8)(count < 0 ? tracks.size() : (size_t)count) };
		for (size_t i = 0; i < tracks.size(); i++) {
			pay.push_back((u8)tracks[i].first.size());
			pay.insert(pay.end(), tracks[i].first.begin(), tracks[i].first.end());
			pay.push_back((u8)tracks[i].second.size());
			pay.insert(pay.end(), tracks[i].second.begin(), tracks[i].second.end());
			const u32 dur = 1000 * (u32)(i + 1);
			for (int k = 0; k < 4; k++) {
				pay.push_back((u8)(dur >> (8 * k)));
			}
			pay.push_back((int)i == playing ? 1 : 0);
		}
		std::vector<u8> f(SHARE_HEADER_SIZE, 0);
		memcpy(f.data(), "QVSHR", 5);
		f[5] = SHARE_FRAME_VERSION;
		f[6] = SHARE_KIND_LISTEN_ROOM;
		wr32(&f[8], p.handle);
		wr32(&f[12], socialMyHandle());
		wr16(&f[20], (u16)pay.size());
		f.insert(f.end(), pay.begin(), pay.end());
		f.insert(f.end(), p.pub, p.pub + 32);
		f.resize(f.size() + 64);
		p.sign(f, SHARE_HEADER_SIZE + pay.size() + 32, g_ShareDomainTag, SHARE_TAG_SIZE, f.size() - 64);
		return f;
	}

	static void toShare(const Peer &p, const std::vector<u8> &f)
	{
		advance(5000); // past the sender's allowance for the kind
		shareReceiveDatagram(f.data(), (u32)f.size(), loopback(), p.port);
	}
};

TEST_F(ListenRoom, HostKeepsUpToThirtyTwoDistinctTracks)
{
	EXPECT_EQ(-1, listeningRoomHostAddTrack("a", "A")); // not hosting
	LogMark log;
	ASSERT_EQ(0, listeningRoomHostBegin());
	EXPECT_EQ(1u, log.count("LISTEN: host begin"));
	EXPECT_EQ(0, listeningRoomHostBegin()); // already hosting: nothing
	EXPECT_EQ(1u, log.count("LISTEN: host begin"));
	EXPECT_EQ(LR_STATE_HOST, listeningRoomState());
	EXPECT_EQ(0u, listeningRoomHostHandle());

	EXPECT_EQ(-1, listeningRoomHostAddTrack("", "Empty"));
	EXPECT_EQ(-1, listeningRoomHostAddTrack(nullptr, "Null"));
	ASSERT_EQ(0, listeningRoomHostAddTrack("t0", ""));
	EXPECT_STREQ("t0", listeningRoomTrackAt(0)->display_name); // the id when no name
	EXPECT_EQ(1u, listeningRoomTrackAt(0)->has_local_copy);
	EXPECT_EQ(0u, listeningRoomTrackAt(0)->duration_ms);
	EXPECT_EQ(1u, log.count("LISTEN: host added track \"t0\""));
	EXPECT_EQ(-1, listeningRoomHostAddTrack("t0", "Again"));
	for (int i = 1; i < 32; i++) {
		ASSERT_EQ(0, listeningRoomHostAddTrack(("t" + std::to_string(i)).c_str(), "T")) << i;
	}
	EXPECT_EQ(-1, listeningRoomHostAddTrack("t32", "The 33rd"));
	EXPECT_EQ(32, listeningRoomTrackCount());
	EXPECT_EQ(nullptr, listeningRoomTrackAt(32));
	EXPECT_EQ(nullptr, listeningRoomTrackAt(-1));

	// Control bytes of a name do not reach the log.
	listeningRoomLeave();
	hostWith({});
	ASSERT_EQ(0, listeningRoomHostAddTrack("x", "bad\nname"));
	EXPECT_EQ(1u, log.count("LISTEN: host added track \"bad?name\""));
	EXPECT_STREQ("bad\nname", listeningRoomTrackAt(0)->display_name);
}

TEST_F(ListenRoom, PlayAdvancesAndWraps)
{
	EXPECT_EQ(-1, listeningRoomHostPlayTrack(0)); // not hosting
	hostWith({});
	EXPECT_EQ(-1, listeningRoomHostPlayTrack(-1)); // no tracks
	hostWith({ "a", "b", "c" });
	struct Step {
		s32 idx;
		s32 result;
		s32 current;
	} steps[] = {
		{ -1, 0, 0 }, // none current: the first
		{ -1, 0, 1 },
		{ 2, 0, 2 },
		{ -1, 0, 0 }, // the last current: back to the first
		{ 3, -1, 0 }, // at the count: refused, unchanged
		{ 1, 0, 1 },
	};
	for (const Step &s : steps) {
		EXPECT_EQ(s.result, listeningRoomHostPlayTrack(s.idx)) << s.idx;
		EXPECT_EQ(s.current, listeningRoomCurrentIdx()) << s.idx;
	}
	LogMark log;
	ASSERT_EQ(0, listeningRoomHostPlayTrack(2));
	EXPECT_EQ(1u, log.count("LISTEN: host play idx=2 \"c\""));
}

TEST_F(ListenRoom, RemovingATrackMovesTheCurrentIndexAsSpecified)
{
	struct Case {
		const char *what;
		s32 current;
		const char *remove;
		s32 result;
		s32 after;
		std::vector<std::string> left;
	} cases[] = {
		{ "the playing track in the middle stops", 1, "b", 0, -1, { "a", "c", "d" } },
		{ "the playing last track: the new last plays", 3, "d", 0, 2, { "a", "b", "c" } },
		{ "a track before the playing one", 2, "a", 0, 2, { "b", "c", "d" } },
		{ "a track after the playing one", 1, "d", 0, 1, { "a", "b", "c" } },
		{ "nothing playing", -1, "a", 0, -1, { "b", "c", "d" } },
		{ "an unknown id", 1, "zz", -1, 1, { "a", "b", "c", "d" } },
	};
	for (const Case &c : cases) {
		listeningRoomLeave();
		hostWith({ "a", "b", "c", "d" });
		if (c.current >= 0) {
			ASSERT_EQ(0, listeningRoomHostPlayTrack(c.current));
		}
		EXPECT_EQ(c.result, listeningRoomHostRemoveTrack(c.remove)) << c.what;
		EXPECT_EQ(c.after, listeningRoomCurrentIdx()) << c.what;
		EXPECT_EQ(c.left, ids()) << c.what;
	}
	// Removing the only track, playing, leaves nothing current.
	listeningRoomLeave();
	hostWith({ "solo" });
	listeningRoomHostPlayTrack(0);
	EXPECT_EQ(0, listeningRoomHostRemoveTrack("solo"));
	EXPECT_EQ(-1, listeningRoomCurrentIdx());
	EXPECT_EQ(0, listeningRoomTrackCount());
	listeningRoomLeave();
	EXPECT_EQ(-1, listeningRoomHostRemoveTrack("solo")); // not hosting
}

TEST_F(ListenRoom, SubscribesOnlyToFriendsAndNotWhileHosting)
{
	Peer rook("Rook"), stranger("Stranger");
	rook.befriend();
	EXPECT_EQ(-1, listeningRoomSubscribe(0));
	EXPECT_EQ(-1, listeningRoomSubscribe(socialMyHandle()));
	EXPECT_EQ(-1, listeningRoomSubscribe(stranger.handle));
	EXPECT_EQ(LR_STATE_OFF, listeningRoomState());
	hostWith({ "a" });
	EXPECT_EQ(-1, listeningRoomSubscribe(rook.handle));
	EXPECT_EQ(LR_STATE_HOST, listeningRoomState());
	EXPECT_EQ(1, listeningRoomTrackCount());

	LogMark log;
	listeningRoomLeave();
	char line[64];
	snprintf(line, sizeof(line), "LISTEN: leave (was state=%d)", LR_STATE_HOST);
	EXPECT_EQ(1u, log.count(line));
	listeningRoomLeave(); // off: nothing
	EXPECT_EQ(1u, log.count("LISTEN: leave"));
	ASSERT_EQ(0, listeningRoomSubscribe(rook.handle));
	snprintf(line, sizeof(line), "LISTEN: listener subscribe host=0x%08x", rook.handle);
	EXPECT_EQ(1u, log.count(line));
	EXPECT_EQ(LR_STATE_LISTENER, listeningRoomState());
	EXPECT_EQ(rook.handle, listeningRoomHostHandle());
	EXPECT_EQ(-1, listeningRoomHostAddTrack("a", "A")); // adding while listening

	// A listener who starts hosting leaves first and starts empty.
	ASSERT_EQ(0, listeningRoomHostBegin());
	snprintf(line, sizeof(line), "LISTEN: leave (was state=%d)", LR_STATE_LISTENER);
	EXPECT_EQ(1u, log.count(line));
	EXPECT_EQ(0u, listeningRoomHostHandle());
	EXPECT_EQ(0, listeningRoomTrackCount());
}

TEST_F(ListenRoom, ListenerTakesItsListFromTheFollowedHostsAnnouncements)
{
	Peer rook("Rook"), wren("Wren");
	rook.befriend();
	wren.befriend();
	ASSERT_EQ(0, listeningRoomSubscribe(rook.handle));
	EXPECT_EQ(0, listeningRoomTrackCount()); // waiting for the host
	EXPECT_EQ(-1, listeningRoomPromoteCurrentTrack());

	LogMark log;
	toShare(rook, manifest(rook, { { "music.a", "Song A" }, { "music.b", "" }, { "music.c", "Song C" } }, 1));
	char line[96];
	snprintf(line, sizeof(line), "SHARE: lr manifest from 0x%08x tracks=3", rook.handle);
	EXPECT_EQ(1u, log.count(line));
	EXPECT_EQ((std::vector<std::string>{ "music.a", "music.b", "music.c" }), ids());
	EXPECT_EQ(1, listeningRoomCurrentIdx());
	EXPECT_STREQ("music.b", listeningRoomTrackAt(1)->display_name); // the id for an empty name
	EXPECT_EQ(2000u, listeningRoomTrackAt(1)->duration_ms);
	// Nothing of this installation holds the tracks (no catalog entries), so
	// there is nothing to promote; a listener has no host operations.
	EXPECT_EQ(0u, listeningRoomTrackAt(0)->has_local_copy);
	EXPECT_EQ(-1, listeningRoomPromoteCurrentTrack());
	EXPECT_EQ(-1, listeningRoomHostPlayTrack(0));
	EXPECT_EQ(1, listeningRoomShouldPlay());

	// Another friend's room does not change ours.
	toShare(wren, manifest(wren, { { "other", "Other" } }, 0));
	EXPECT_EQ(3, listeningRoomTrackCount());

	// The next announcement replaces the list; a count above the tracks that
	// follow reads what is there, and no playing flag means none current.
	toShare(rook, manifest(rook, { { "music.d", "D" } }, -1, 9));
	EXPECT_EQ(std::vector<std::string>{ "music.d" }, ids());
	EXPECT_EQ(-1, listeningRoomCurrentIdx());
	EXPECT_EQ(0, listeningRoomShouldPlay());

	// After leaving, announcements fill nothing.
	listeningRoomLeave();
	toShare(rook, manifest(rook, { { "music.e", "E" } }, 0));
	EXPECT_EQ(0, listeningRoomTrackCount());
	EXPECT_EQ(LR_STATE_OFF, listeningRoomState());

	// A host's own list is never replaced by an announcement.
	hostWith({ "mine" });
	toShare(rook, manifest(rook, { { "music.f", "F" } }, 0));
	EXPECT_EQ(std::vector<std::string>{ "mine" }, ids());
}

TEST_F(ListenRoom, ReadsAnnouncedTracksOnlyWhileTheyFit)
{
	Peer rook("Rook");
	rook.befriend();
	ASSERT_EQ(0, listeningRoomSubscribe(rook.handle));
	std::vector<u8> f = manifest(rook, { { "a", "A" }, { "b", "B" } }, 1);
	// Cut the second track's playing flag off and sign again.
	const u16 len = rd16(&f[20]);
	std::vector<u8> pay(f.begin() + SHARE_HEADER_SIZE, f.begin() + SHARE_HEADER_SIZE + len - 1);
	std::vector<u8> g(f.begin(), f.begin() + SHARE_HEADER_SIZE);
	wr16(&g[20], (u16)pay.size());
	g.insert(g.end(), pay.begin(), pay.end());
	g.insert(g.end(), rook.pub, rook.pub + 32);
	g.resize(g.size() + 64);
	rook.sign(g, SHARE_HEADER_SIZE + pay.size() + 32, g_ShareDomainTag, SHARE_TAG_SIZE, g.size() - 64);
	toShare(rook, g);
	EXPECT_EQ(std::vector<std::string>{ "a" }, ids());
	EXPECT_EQ(-1, listeningRoomCurrentIdx());

	// More than 32 announced: 32 kept.
	std::vector<std::pair<std::string, std::string>> many;
	for (int i = 0; i < 40; i++) {
		many.push_back({ "t" + std::to_string(i), "" });
	}
	toShare(rook, manifest(rook, many, 35));
	EXPECT_EQ(32, listeningRoomTrackCount());
	EXPECT_EQ(-1, listeningRoomCurrentIdx()); // the playing one was not kept
}

TEST_F(ListenRoom, AMatchMutesTheRoomWithoutLeavingIt)
{
	LogMark log;
	// Off: the flag changes silently and nothing reports muted.
	listeningRoomOnMatchStart();
	EXPECT_EQ(LR_STATE_OFF, listeningRoomState());
	listeningRoomOnMatchEnd();
	EXPECT_EQ(0u, log.count("LISTEN: match"));

	hostWith({ "a", "b" });
	ASSERT_EQ(0, listeningRoomHostPlayTrack(0));
	EXPECT_EQ(1, listeningRoomShouldPlay());
	listeningRoomOnMatchStart();
	listeningRoomOnMatchStart(); // no change: no second line
	EXPECT_EQ(LR_STATE_MUTED_BY_MATCH, listeningRoomState());
	EXPECT_EQ(0, listeningRoomShouldPlay());
	EXPECT_EQ(1, listeningRoomIsHosting());
	EXPECT_EQ(1u, log.count("LISTEN: match started -- listening-room track suppressed"));
	// The host still edits its list while muted.
	EXPECT_EQ(0, listeningRoomHostAddTrack("c", "C"));
	listeningRoomOnMatchEnd();
	listeningRoomOnMatchEnd();
	EXPECT_EQ(LR_STATE_HOST, listeningRoomState());
	EXPECT_EQ(1, listeningRoomShouldPlay());
	EXPECT_EQ(1u, log.count("LISTEN: match ended -- listening-room track resumed"));

	// A listener is muted the same way; leaving while muted is off.
	Peer rook("Rook");
	rook.befriend();
	listeningRoomLeave();
	ASSERT_EQ(0, listeningRoomSubscribe(rook.handle));
	listeningRoomOnMatchStart();
	EXPECT_EQ(LR_STATE_MUTED_BY_MATCH, listeningRoomState());
	listeningRoomLeave();
	EXPECT_EQ(LR_STATE_OFF, listeningRoomState());
	listeningRoomOnMatchEnd();
}

TEST_F(ListenRoom, InitClearsEverything)
{
	hostWith({ "a" });
	listeningRoomHostPlayTrack(0);
	listeningRoomOnMatchStart();
	listeningRoomInit();
	EXPECT_EQ(LR_STATE_OFF, listeningRoomState());
	EXPECT_EQ(0, listeningRoomTrackCount());
	EXPECT_EQ(-1, listeningRoomCurrentIdx());
	hostWith({ "a" });
	listeningRoomHostPlayTrack(0);
	EXPECT_EQ(1, listeningRoomShouldPlay()); // not suppressed after init
}

} // namespace
