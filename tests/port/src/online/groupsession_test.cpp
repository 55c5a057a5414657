// The group session over the real social store, presence and peer-pair
// ladder on the test's clock: the two invitation paths, the four-member
// table, refusals, failures with their texts, the protocol-mismatch
// explanation, the hand-over of an opened pair to the connection waterfall
// (recorded here: the waterfall lives in the network library) and the
// authority election.
#include "peer_fixture.h"

#include "config.h"
#include "framesvc.h"
#include "groupsession.h"
#include "net.h"
#include "p2p.h"

using namespace peerfix;

// The network session's "--bind" address is not in the core; the services
// read this one.
extern "C" {
// C linkage makes this definition the one the C services link against. It has static storage, so
// it starts zero-filled, and the tests here leave it that way.
char g_NetBindAddr[257];
}

namespace {

// One entry per hand-over, in call order, so the size counts how many connections the session
// tried to start and each element shows the exact address text it passed.
std::vector<std::string> g_Waterfall;

} // namespace

// Stands in for the network library's function of the same name at link time. Its return value of
// 0 is what the session logs as "rc=0" in the hand-over line checked below.
extern "C" s32 netStartClientWithHolePunch(const char *addrtext)
{
	// A null address is recorded as an empty string, because building a std::string from a null
	// pointer is undefined behaviour. The call still counts as a hand-over.
	g_Waterfall.push_back(addrtext ? addrtext : "");
	return 0;
}

namespace {

// Brings up a real social identity, presence, pair ladder and group session for each test, the
// session last because it works on the ladder's pairs. No thread drives anything: a test moves
// time with advance() and calls groupSessionTick() itself, so a pair's new state reaches its
// member only when the test asks for it.
class Group : public Online {
protected:
	void SetUp() override
	{
		Online::SetUp();
		// The record is a global that outlives the fixture object, so without this a test would
		// count the hand-overs of the one before it.
		g_Waterfall.clear();
		g_NetMode = NETMODE_NONE;
		// The ladder's clock is switched before p2pInit(), so it runs on test time from the start
		// and no tier times out because the machine is slow.
		g_P2pMsClock = msClock;
		socialRebindToActiveAgent("Me");
		presenceInit();
		// Nothing broadcast from a test onto the machine's network.
		configSetFromString("Net.P2P.LanAnnounceAddr", "");
		p2pInit();
		groupSessionInit();
	}

	// Undoes SetUp from the top down. The session goes first because its members hold pair ids
	// that it cancels in the ladder. The clock pointer is cleared only after the ladder is down,
	// and the base fixture is torn down last.
	void TearDown() override
	{
		groupSessionShutdown();
		p2pShutdown();
		g_P2pMsClock = nullptr;
		g_NetMode = NETMODE_NONE;
		Online::TearDown();
	}

	// Returns a pointer into the live session table, not a copy, so a test can keep it and see the
	// state change after a later call. Null means no slot has that handle. Do not look up 0: an
	// empty slot carries handle 0 and could match.
	static const group_peer_t *member(u32 handle)
	{
		for (const group_peer_t &m : groupSessionGet()->peers) {
			if (m.handle == handle) {
				return &m;
			}
		}
		return nullptr;
	}

	// Presence learns the friend's protocol version from a signed ping.
	static void announceProto(Peer &p, u16 proto)
	{
		// The protocol version is patched at offset 16: a 5-byte tag, three single bytes and two
		// 4-byte handles come before it (5 + 3 + 8 = 16), the layout the python3 friend of the
		// program test packs too.
		std::vector<u8> f = p.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle());
		wr16(&f[16], proto);
		// The patched bytes are covered by the signature, so the frame has to be signed again
		// after the write; the old signature would no longer match. A failed ASSERT in this helper
		// leaves only the helper, not the calling test.
		p.sign(f, PRESENCE_SIGNED_SIZE, g_PresenceDomainTag, PRESENCE_TAG_SIZE, 120);
		p.toPresence(f);
		ASSERT_NE(nullptr, presencePeerByHandle(p.handle));
		ASSERT_EQ(proto, presencePeerByHandle(p.handle)->proto_version);
	}

	// The pair's current tier reports success with an endpoint.
	static void openPair(u32 pairId, u32 ip, u16 port)
	{
		// The current tier is read from the pair instead of being assumed, so the report suits
		// whichever tier the ladder has reached. The pair is open as soon as the report returns,
		// but the member stays RESOLVING until the next groupSessionTick().
		p2p_pair_diag_t d;
		ASSERT_EQ(1, p2pPairDiag(pairId, &d));
		p2p_endpoint_t ep = {};
		ep.ipv4 = ip;
		ep.port = port;
		p2pInternalReportSuccess(pairId, d.current_tier, &ep);
		ASSERT_EQ(P2P_PAIR_OPEN, p2pPairGetState(pairId));
	}

	// Every tier in turn reports failure until the pair has none left.
	static void failPair(u32 pairId)
	{
		// Each failure moves the pair on, so the tier is read afresh every round. The bound of
		// P2P_TIER_COUNT rounds means a ladder that never gives up fails the check after the loop
		// instead of hanging the test.
		for (int i = 0; i < P2P_TIER_COUNT && p2pPairGetState(pairId) == P2P_PAIR_WORKING; i++) {
			p2p_pair_diag_t d;
			ASSERT_EQ(1, p2pPairDiag(pairId, &d));
			p2pInternalReportFailure(pairId, d.current_tier, "no answer");
		}
		ASSERT_EQ(P2P_PAIR_FAILED, p2pPairGetState(pairId));
	}
};

// One number is fed to both functions, though their ranges differ: 4 is the last state and 5 the
// last failure reason, so row 5 expects "?" from one and "internal" from the other. Rows 6 and -1
// lie just outside both ranges.
TEST(GroupTexts, StateAndFailureNamesCoverEveryValueAndNothingElse)
{
	const struct {
		s32 v;
		const char *state, *fail;
	} rows[] = {
		{ 0, "UNKNOWN", "none" },
		{ 1, "INVITED", "version mismatch" },
		{ 2, "RESOLVING", "network blocked" },
		{ 3, "CONNECTED", "peer offline" },
		{ 4, "FAILED", "invite rejected" },
		{ 5, "?", "internal" },
		{ 6, "?", "?" },
		{ -1, "?", "?" },
	};
	for (const auto &r : rows) {
		EXPECT_STREQ(r.state, groupPeerStateName(r.v)) << r.v;
		EXPECT_STREQ(r.fail, groupFailReasonText(r.v)) << r.v;
	}
}

// Our own protocol is 51 in all rows. A friend on 50 is marked "(old)", one on 52 gives "(you're
// old)", and an equal 51 leaves the brackets empty. An empty agent name is replaced by "friend".
TEST(GroupTexts, VersionMismatchExplainsWhoIsOld)
{
	const struct {
		u16 proto;
		const char *agent, *want;
	} rows[] = {
		{ 50, "Rook", "Invite failed. Version info (you: 0.0.0 [proto v51], Rook: proto v50 (old))" },
		{ 51, "Rook", "Invite failed. Version info (you: 0.0.0 [proto v51], Rook: proto v51 ())" },
		{ 52, "", "Invite failed. Version info (you: 0.0.0 [proto v51], friend: proto v52 (you're old))" },
	};
	for (const auto &r : rows) {
		group_peer_t m = {};
		m.their_proto = r.proto;
		snprintf(m.their_agent, sizeof(m.their_agent), "%s", r.agent);
		char buf[200];
		groupSessionFormatVersionMismatch(&m, buf, sizeof(buf));
		EXPECT_STREQ(r.want, buf);
	}
	// Filled beforehand so that a buffer that was emptied can be told from one that was never
	// touched.
	char buf[8] = "keep";
	groupSessionFormatVersionMismatch(nullptr, buf, sizeof(buf));
	EXPECT_STREQ("", buf) << "no member empties the buffer";
	strcpy(buf, "keep");
	group_peer_t m = {};
	groupSessionFormatVersionMismatch(&m, buf, 0);
	EXPECT_STREQ("keep", buf) << "a zero size writes nothing";
	// The full text is far longer than the buffer, so 8 bytes hold 7 characters and the
	// terminator.
	groupSessionFormatVersionMismatch(&m, buf, sizeof(buf));
	EXPECT_EQ(7u, strlen(buf)) << "a short buffer is cut, not overrun";
}

// A plain TEST, because the Group fixture would already have initialised the session. The calls
// without a result only have to return, and groupSessionGet() must give a readable, empty session
// even while it is down.
TEST(GroupLifecycle, EntryPointsRefuseBeforeInit)
{
	EXPECT_EQ(-1, groupSessionRecordSentInvite(0x1234));
	EXPECT_EQ(-1, groupSessionAcceptInvite(0x1234));
	groupSessionOnInviteResponse(0x1234, 1);
	groupSessionDropPeer(0x1234);
	groupSessionTick();
	EXPECT_EQ(0, groupSessionGet()->in_session);
	EXPECT_EQ(0u, groupSessionGet()->peers[0].handle);
}

TEST_F(Group, InitLogsOnceAndTheLocalPlayerIsTheAuthority)
{
	LogMark mark;
	// SetUp has already initialised the session, so this call must do nothing. Only the one after
	// the shutdown may log.
	groupSessionInit();
	EXPECT_EQ(0u, mark.count("GROUP.SESSION: initialised")) << "already up";
	groupSessionShutdown();
	groupSessionInit();
	EXPECT_EQ(1u, mark.count("GROUP.SESSION: initialised (max peers=4)"));
	// 255 is the index for "no member leads, the local player does"; it cannot clash with a slot,
	// since four members use 0 to 3.
	EXPECT_EQ(255, groupSessionGet()->authority_idx);
	EXPECT_EQ(1, groupSessionIsLocalAuthority());
	EXPECT_EQ(socialMyHandle(), groupSessionAuthorityHandle());
}

TEST_F(Group, AFifthMemberIsRefusedAndOnlyTheInvitePathSaysSo)
{
	// Handles 0x101 to 0x104 fill the four slots. They belong to no friend, which shows that
	// recording an invitation does not require friendship.
	for (u32 h = 1; h <= 4; h++) {
		ASSERT_EQ(0, groupSessionRecordSentInvite(0x100 + h));
	}
	LogMark mark;
	EXPECT_EQ(-1, groupSessionRecordSentInvite(0x105));
	EXPECT_EQ(1u, mark.count("GROUP.SESSION: peer table full -- cannot track invite to 0x00000105"));
	LogMark quiet;
	EXPECT_EQ(-1, groupSessionAcceptInvite(0x106));
	EXPECT_EQ(0u, quiet.count("GROUP.SESSION:"));
	// The handle is looked up among the members before a free slot is sought, so 0x102 succeeds
	// although the table is full.
	EXPECT_EQ(0, groupSessionRecordSentInvite(0x102)) << "a member already present needs no new slot";
	EXPECT_EQ(nullptr, member(0x105));
	EXPECT_EQ(nullptr, member(0x106));
}

TEST_F(Group, ZeroAndBlockedHandlesAreRefusedSilently)
{
	Peer rook("Rook");
	rook.befriend();
	// Blocking is what causes the refusal here: unknown handles are accepted in the test above,
	// and this one is even a friend.
	ASSERT_EQ(1, socialBlockAdd(codeOf(rook.handle).c_str(), "Rook"));
	LogMark mark;
	EXPECT_EQ(-1, groupSessionRecordSentInvite(0));
	EXPECT_EQ(-1, groupSessionAcceptInvite(0));
	EXPECT_EQ(-1, groupSessionRecordSentInvite(rook.handle));
	EXPECT_EQ(-1, groupSessionAcceptInvite(rook.handle));
	EXPECT_EQ(0u, mark.count("GROUP.SESSION:"));
	EXPECT_EQ(0, groupSessionGet()->in_session);
	EXPECT_EQ(0, p2pPairCount());
}

TEST_F(Group, OurInvitationAcceptedResolvesOpensAndHandsTheEndpointToTheWaterfall)
{
	Peer rook("Rook");
	rook.befriend();
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000009u, 27105, 600));
	LogMark mark;
	ASSERT_EQ(0, groupSessionRecordSentInvite(rook.handle));
	EXPECT_EQ(1, groupSessionGet()->in_session);
	EXPECT_EQ(GROUP_PEER_INVITED, member(rook.handle)->state);
	EXPECT_EQ(0, p2pPairCount()) << "no pair before the friend answers";

	groupSessionOnInviteResponse(0xdead, 1);
	EXPECT_EQ(0, p2pPairCount()) << "an answer from a stranger is ignored";
	groupSessionOnInviteResponse(rook.handle, 1);
	// The pointer stays valid across the ticks below, so the later checks on it read the member's
	// updated slot.
	const group_peer_t *m = member(rook.handle);
	ASSERT_EQ(GROUP_PEER_RESOLVING, m->state);
	ASSERT_NE(0u, m->pair_id);
	p2p_pair_diag_t d;
	ASSERT_EQ(1, p2pPairDiag(m->pair_id, &d));
	EXPECT_EQ(rook.handle, d.peer_handle);

	// Moves the clock off the moment RESOLVING began. Otherwise the check on entered_state_ms
	// could pass with a stamp left over from the earlier state.
	advance(100);
	openPair(m->pair_id, 0x7f000009u, 27100);
	groupSessionTick();
	EXPECT_EQ(GROUP_PEER_CONNECTED, m->state);
	EXPECT_EQ(0x7f000009u, m->ipv4);
	EXPECT_EQ(27100, m->port);
	EXPECT_EQ(clockMs(), m->entered_state_ms);
	ASSERT_EQ(1u, g_Waterfall.size());
	EXPECT_EQ("127.0.0.9:27100", g_Waterfall[0]);
	char h[16];
	snprintf(h, sizeof(h), "0x%08x", rook.handle);
	EXPECT_EQ(1u, mark.count((std::string("GROUP.SESSION: peer ") + h + " UNKNOWN -> INVITED").c_str()));
	EXPECT_EQ(1u, mark.count((std::string("GROUP.SESSION: peer ") + h + " INVITED -> RESOLVING").c_str()));
	EXPECT_EQ(1u, mark.count((std::string("GROUP.SESSION: peer ") + h + " RESOLVING -> CONNECTED").c_str()));
	EXPECT_EQ(1u, mark.count((std::string("GROUP.SESSION: handing peer ") + h +
		" to netStartClientWithHolePunch(127.0.0.9:27100) rc=0").c_str()));
	groupSessionTick();
	EXPECT_EQ(1u, g_Waterfall.size()) << "a connected member is handed over once";
	EXPECT_EQ(1, p2pPairCount()) << "the open pair stays until the member is dropped";

	groupSessionDropPeer(rook.handle);
	EXPECT_EQ(0, p2pPairCount());
	EXPECT_EQ(0, groupSessionGet()->in_session);
}

TEST_F(Group, AcceptingUsesTheBestKnownAddressAsTheHint)
{
	Peer rook("Rook"), vale("Vale");
	rook.befriend();
	vale.befriend();
	// Rook: a stored endpoint; Vale: an expired one and nothing else.
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000005u, 27105, 600));
	ASSERT_EQ(1, socialFriendUpdateEndpoint(vale.handle, 0x7f000006u, 27105, 1));
	// The last argument of the endpoint calls is a lifetime in seconds, while the clock counts
	// milliseconds. After 5000 ms Rook's 600 seconds still run and Vale's 1 second is over.
	advance(5000);
	ASSERT_EQ(0, groupSessionAcceptInvite(rook.handle));
	ASSERT_EQ(0, groupSessionAcceptInvite(vale.handle));
	ASSERT_EQ(GROUP_PEER_RESOLVING, member(rook.handle)->state) << "accepting skips INVITED";
	EXPECT_NE(member(rook.handle)->pair_id, member(vale.handle)->pair_id);
	// Non-zero start values prove that the call writes its outputs. By the second call ip holds
	// Rook's address, so reading 0 then shows that a missing hint clears it.
	u32 ip = 1;
	u16 port = 1;
	EXPECT_EQ(1, p2pInternalPairHint(member(rook.handle)->pair_id, &ip, &port));
	EXPECT_EQ(0x7f000005u, ip);
	EXPECT_EQ(27105, port);
	EXPECT_EQ(0, p2pInternalPairHint(member(vale.handle)->pair_id, &ip, &port)) << "an expired endpoint is no hint";
	EXPECT_EQ(0u, ip);
}

TEST_F(Group, AcceptingAFriendOnProtocol50FailsAtOnceWithTheExplanation)
{
	Peer rook("Rook");
	rook.befriend();
	announceProto(rook, 50);
	LogMark mark;
	// Unlike a zero or blocked handle, this refusal returns -1 but leaves a member in the table,
	// FAILED, with the protocol and agent name that the explanation text is built from.
	EXPECT_EQ(-1, groupSessionAcceptInvite(rook.handle));
	const group_peer_t *m = member(rook.handle);
	ASSERT_NE(nullptr, m);
	EXPECT_EQ(GROUP_PEER_FAILED, m->state);
	EXPECT_EQ(GROUP_FAIL_VERSION_MISMATCH, m->fail);
	EXPECT_EQ(50, m->their_proto);
	EXPECT_STREQ("Rook", m->their_agent);
	EXPECT_EQ(0u, m->pair_id);
	EXPECT_EQ(0, p2pPairCount()) << "no pair for a friend who cannot play with us";
	EXPECT_EQ(1u, mark.count("FAILED reason=version mismatch"));
	char buf[160];
	groupSessionFormatVersionMismatch(m, buf, sizeof(buf));
	EXPECT_STREQ("Invite failed. Version info (you: 0.0.0 [proto v51], Rook: proto v50 (old))", buf);
}

TEST_F(Group, FailuresAndTheirReasons)
{
	// Each row: how the member gets into trouble, and the reason it ends with.
	enum How { Refused, RefusedWhileResolving, PairFailsKnown51, PairFailsUnknown, PairFailsOn52, TableFull };
	const struct {
		How how;
		group_fail_reason_t want;
		const char *why;
	} rows[] = {
		{ Refused, GROUP_FAIL_REJECTED, "the friend declined" },
		{ RefusedWhileResolving, GROUP_FAIL_REJECTED, "a refusal wins whatever the state" },
		{ PairFailsKnown51, GROUP_FAIL_NETWORK_BLOCKED, "same protocol, no tier reached the friend" },
		{ PairFailsUnknown, GROUP_FAIL_NETWORK_BLOCKED, "presence knows nothing of the friend" },
		{ PairFailsOn52, GROUP_FAIL_VERSION_MISMATCH, "the friend runs a newer protocol" },
		{ TableFull, GROUP_FAIL_INTERNAL, "the ladder refuses the pair" },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.why);
		// All rows share one fixture, so each restarts the session and the ladder, in the same
		// order as SetUp and TearDown. Members and pairs of the previous row would otherwise still
		// occupy their tables.
		groupSessionShutdown();
		p2pShutdown();
		p2pInit();
		groupSessionInit();
		Peer rook("Rook");
		rook.befriend();
		if (r.how == PairFailsKnown51) {
			announceProto(rook, 51);
		} else if (r.how == PairFailsOn52) {
			announceProto(rook, 52);
		} else if (r.how == TableFull) {
			// Takes every pair the ladder can hold, so the next p2pPairBegin() has to refuse.
			// Recording the invitation below still succeeds, because a pair is requested only when
			// the friend accepts.
			for (u32 h = 1; h <= P2P_MAX_PAIRS; h++) {
				ASSERT_NE(0u, p2pPairBegin(0x5000 + h, 0, 0));
			}
		}
		ASSERT_EQ(0, groupSessionRecordSentInvite(rook.handle));
		LogMark mark;
		if (r.how == Refused) {
			groupSessionOnInviteResponse(rook.handle, 0);
		} else {
			groupSessionOnInviteResponse(rook.handle, 1);
			const group_peer_t *m = member(rook.handle);
			if (r.how == RefusedWhileResolving) {
				ASSERT_EQ(GROUP_PEER_RESOLVING, m->state);
				groupSessionOnInviteResponse(rook.handle, 0);
			} else if (r.how != TableFull) {
				// This holds for the friend on protocol 52 as well: when our own invitation is
				// accepted, a known mismatch does not stop the pair from starting. It only decides
				// the reason once the tiers have run out, whereas accepting a friend on 50 fails
				// at once.
				ASSERT_EQ(GROUP_PEER_RESOLVING, m->state);
				// Saved before the tick, which sets the member's pair_id to 0; the cancelled pair
				// could not be queried afterwards without it.
				const u32 pair = m->pair_id;
				failPair(pair);
				groupSessionTick();
				EXPECT_EQ(0u, m->pair_id);
				EXPECT_EQ(P2P_PAIR_IDLE, p2pPairGetState(pair)) << "a failed pair is cancelled";
			}
		}
		const group_peer_t *m = member(rook.handle);
		ASSERT_NE(nullptr, m);
		EXPECT_EQ(GROUP_PEER_FAILED, m->state);
		EXPECT_EQ(r.want, m->fail);
		EXPECT_EQ(1u, mark.count((std::string("FAILED reason=") + groupFailReasonText(r.want)).c_str()));
		if (r.how == PairFailsOn52) {
			EXPECT_EQ(52, m->their_proto);
		}
		EXPECT_TRUE(g_Waterfall.empty());
	}
}

TEST_F(Group, AFailedMemberIgnoresALateAcceptanceAndReturnsToInvitedOnANewInvitation)
{
	Peer rook("Rook");
	rook.befriend();
	ASSERT_EQ(0, groupSessionRecordSentInvite(rook.handle));
	groupSessionOnInviteResponse(rook.handle, 0);
	ASSERT_EQ(GROUP_PEER_FAILED, member(rook.handle)->state);
	// FAILED is left only through a new invitation, so an acceptance that arrives after the
	// refusal starts no pair.
	groupSessionOnInviteResponse(rook.handle, 1);
	EXPECT_EQ(GROUP_PEER_FAILED, member(rook.handle)->state);
	EXPECT_EQ(0, p2pPairCount());
	ASSERT_EQ(0, groupSessionRecordSentInvite(rook.handle));
	EXPECT_EQ(GROUP_PEER_INVITED, member(rook.handle)->state);
	EXPECT_EQ(GROUP_FAIL_NONE, member(rook.handle)->fail);
	groupSessionOnInviteResponse(rook.handle, 1);
	EXPECT_EQ(GROUP_PEER_RESOLVING, member(rook.handle)->state);
	// Inviting a member who is already resolving reports success but does not send it back to
	// INVITED, which would disturb the pair in progress.
	ASSERT_EQ(0, groupSessionRecordSentInvite(rook.handle));
	EXPECT_EQ(GROUP_PEER_RESOLVING, member(rook.handle)->state) << "a member in another state keeps it";
}

TEST_F(Group, APairOpeningBesideARunningConnectionStartsNoSecondOne)
{
	Peer rook("Rook"), vale("Vale");
	rook.befriend();
	vale.befriend();
	for (int mode : { NETMODE_CLIENT, NETMODE_SERVER }) {
		SCOPED_TRACE(mode);
		g_NetMode = mode;
		// Each mode gets its own friend, because the first is already CONNECTED when the second
		// round starts and would have no transition left to show.
		Peer &p = mode == NETMODE_CLIENT ? rook : vale;
		ASSERT_EQ(0, groupSessionAcceptInvite(p.handle));
		openPair(member(p.handle)->pair_id, 0x7f000003u, 27100);
		LogMark mark;
		groupSessionTick();
		EXPECT_EQ(GROUP_PEER_CONNECTED, member(p.handle)->state);
		EXPECT_TRUE(g_Waterfall.empty());
		EXPECT_EQ(0u, mark.count("handing peer"));
	}
}

TEST_F(Group, TheAuthorityIsTheConnectedMemberReportingMostBandwidth)
{
	Peer a("Ash"), b("Birch"), c("Cedar");
	for (Peer *p : { &a, &b, &c }) {
		p->befriend();
		// All three begin as RESOLVING. Cedar's pair is never opened, so it stays out of the
		// election however much bandwidth it reports.
		ASSERT_EQ(0, groupSessionAcceptInvite(p->handle));
	}
	g_NetMode = NETMODE_CLIENT; // already joined: the opens only mark members connected
	openPair(member(a.handle)->pair_id, 0x7f000011u, 27100);
	openPair(member(b.handle)->pair_id, 0x7f000012u, 27100);
	groupSessionTick();
	const group_session_t *g = groupSessionGet();
	EXPECT_EQ(255, g->authority_idx) << "nothing reported: the local player";
	EXPECT_EQ(1, g->is_local_authority);

	const u32 me = socialMyHandle();
	// Each step: a report, then who leads (0 for the local player).
	const struct {
		u32 handle, kbps, leader;
		const char *why;
	} steps[] = {
		{ c.handle, 9000, me, "a member still resolving does not count" },
		{ a.handle, 500, a.handle, "more than the local player's 0" },
		{ b.handle, 500, a.handle, "a tie keeps the earlier candidate" },
		{ b.handle, 800, b.handle, "strictly more wins" },
		{ b.handle, 0, a.handle, "a report of 0 gives it back" },
		{ a.handle, 0, me, "none left above 0" },
	};
	// The rows build on each other, and each report takes effect without a tick. With Ash at 500,
	// Birch's 500 changes nothing and 800 takes the lead; Birch's 0 hands it back to Ash. When Ash
	// drops to 0 too, the local player leads, although Cedar's 9000 is still on record.
	for (const auto &s : steps) {
		SCOPED_TRACE(s.why);
		groupSessionUpdateKbps(s.handle, s.kbps);
		EXPECT_EQ(s.leader, groupSessionAuthorityHandle());
		EXPECT_EQ(s.leader == me ? 1 : 0, groupSessionIsLocalAuthority());
		if (s.leader != me) {
			// authority_idx is a position in the peers table, so it must point at the same member
			// that groupSessionAuthorityHandle() names.
			EXPECT_EQ(s.leader, g->peers[g->authority_idx].handle);
		} else {
			EXPECT_EQ(255, g->authority_idx);
		}
	}
	LogMark mark;
	// Ash stood at 0 after the last step, so 700 is a change and triggers an election that is
	// logged once. Repeating the same figure must not.
	groupSessionUpdateKbps(a.handle, 700);
	char line[96];
	snprintf(line, sizeof(line), "GROUP.SESSION: authority elected handle=0x%08x kbps=700 local=0", a.handle);
	EXPECT_EQ(1u, mark.count(line));
	groupSessionUpdateKbps(a.handle, 700);
	EXPECT_EQ(1u, mark.count("authority elected")) << "an unchanged report elects nobody";
	groupSessionDropPeer(a.handle);
	EXPECT_EQ(1, groupSessionIsLocalAuthority()) << "dropping the authority re-elects";
}

TEST_F(Group, ShutdownCancelsEveryPairAndClearsTheSession)
{
	Peer a("Ash"), b("Birch");
	a.befriend();
	b.befriend();
	ASSERT_EQ(0, groupSessionAcceptInvite(a.handle));
	ASSERT_EQ(0, groupSessionAcceptInvite(b.handle));
	ASSERT_EQ(2, p2pPairCount());
	// TearDown calls this a second time after the test, so shutting down a session that is already
	// down has to be harmless.
	groupSessionShutdown();
	EXPECT_EQ(0, p2pPairCount());
	EXPECT_EQ(0, groupSessionGet()->in_session);
	EXPECT_EQ(0u, groupSessionGet()->peers[0].handle);
	EXPECT_EQ(-1, groupSessionRecordSentInvite(a.handle)) << "down again until the next init";
}

} // namespace
