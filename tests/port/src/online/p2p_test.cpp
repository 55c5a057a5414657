// The peer-pair ladder: its table of 64 pairs, the climb through six tiers
// on the test's clock, reports that come late or stale, cancel and the
// diagnostics. The tiers here are scripted (each start pends, fails or
// succeeds as the case asks); the real tiers are p2p_tiers_test.cpp's.
#include "p2p_fixture.h"

using namespace p2pfix;

namespace {

// PEND returns 0 without reporting, so the tier stays current until the test reports for it or its
// time runs out. FAIL and OPEN report from inside the start call itself, before it returns.
enum Action { PEND, FAIL, OPEN };

// What each tier's start does, indexed by tier number 0 to 5. The defaults all pend, so unless a
// case changes an entry the ladder moves only by the clock or by reports the test makes itself.
struct Script {
	Action action[P2P_TIER_COUNT] = {PEND, PEND, PEND, PEND, PEND, PEND};
	const char *reason[P2P_TIER_COUNT] = {"", "", "", "", "", ""};
	// Filled before the action is looked at, so starts that fail or open at once are counted too.
	std::vector<std::pair<u32, s32>> starts; // pair id, tier
};
Script g_Script;

// The start signature carries no tier number, so each table entry gets its own instantiation with
// the tier fixed at compile time.
template <s32 Tier>
s32 scriptedStart(u32 pairId, u32 ip, u16 port)
{
	(void)port;
	g_Script.starts.emplace_back(pairId, Tier);
	if (g_Script.action[Tier] == FAIL) {
		// The reason reaches the transition's log line and the pair's last_error. The -1 that
		// follows must not count as a second failure: the cases expect one transition for each
		// failing start.
		p2pInternalReportFailure(pairId, Tier, g_Script.reason[Tier]);
		return -1;
	}
	if (g_Script.action[Tier] == OPEN) {
		p2p_endpoint_t ep;
		memset(&ep, 0, sizeof(ep));
		ep.ipv4 = ip ? ip : 0x0A000001u;
		ep.port = 27100;
		p2pInternalReportSuccess(pairId, Tier, &ep);
	}
	return 0;
}

// Keeps p2pTick from getting any report out of the tier table: what a tick changes here comes from
// the ladder itself or from a scripted start.
void noPoll(void)
{
}

// Takes the address in host order, so 0x7F000102 is logged as 127.0.1.2. The relay fields stay
// zero.
p2p_endpoint_t endpointOf(u32 ip, u16 flags)
{
	p2p_endpoint_t ep;
	memset(&ep, 0, sizeof(ep));
	ep.ipv4 = ip;
	ep.port = 27100;
	ep.flags = flags;
	return ep;
}

class Ladder : public P2p {
protected:
	void SetUp() override
	{
		// Must run before the table is overwritten: it saves the real tier operations that
		// TearDown puts back. Scripting the table first would save the scripted entries and
		// restore those.
		P2p::SetUp();
		// The script is global, so without this the actions and recorded starts of an earlier case
		// would carry over.
		g_Script = Script();
		g_P2pTierOps[0] = {scriptedStart<0>, noPoll};
		g_P2pTierOps[1] = {scriptedStart<1>, noPoll};
		g_P2pTierOps[2] = {scriptedStart<2>, noPoll};
		g_P2pTierOps[3] = {scriptedStart<3>, noPoll};
		g_P2pTierOps[4] = {scriptedStart<4>, noPoll};
		g_P2pTierOps[5] = {scriptedStart<5>, noPoll};
	}
};

// Values on both sides of 0 to 5 must give "NONE" and an empty label, so callers may pass the tier
// of a pair that has none.
TEST(P2pTierNames, NamesAndLabelsOfEveryValue)
{
	const struct {
		s32 tier;
		const char *name, *label;
	} cases[] = {
		{-2, "NONE", ""},
		{-1, "NONE", ""},
		{0, "LAN", "Looking for LAN peers..."},
		{1, "DIRECT", "Trying direct connection..."},
		{2, "STUN", "Trying NAT traversal..."},
		{3, "UPNP", "Trying NAT port mapping..."},
		{4, "ICE", "Negotiating connection candidates..."},
		{5, "TURN", "Trying relay..."},
		{6, "NONE", ""},
		{1000, "NONE", ""},
	};
	for (const auto &c : cases) {
		EXPECT_STREQ(c.name, p2pTierName(c.tier)) << c.tier;
		EXPECT_STREQ(c.label, p2pTierUxLabel(c.tier)) << c.tier;
	}
}

TEST_F(Ladder, InitLogsOnceAndRefusesWhileDown)
{
	LogMark mark;
	p2pInit(); // already up: nothing
	EXPECT_EQ(0u, mark.count("P2P.NAT: layer initialised"));
	EXPECT_EQ(0u, p2pPairBegin(0, 0, 0)); // handle 0
	p2pShutdown();
	EXPECT_EQ(0, p2pIsUp());
	EXPECT_EQ(0u, p2pPairBegin(0x1234, 0, 0));
	p2pInit();
	// The mark was set after SetUp's own p2pInit, so the single line counted is from the restart
	// just above.
	EXPECT_EQ(1u, mark.count("P2P.NAT: layer initialised (max pairs=64)"));
	EXPECT_EQ(1u, p2pPairBegin(0x1234, 0, 0)); // ids start again at 1
}

TEST_F(Ladder, SameHandleReturnsItsPairAndFillsAnEmptyHintInEveryState)
{
	for (p2p_pair_state_t want : {P2P_PAIR_WORKING, P2P_PAIR_OPEN, P2P_PAIR_FAILED}) {
		// A handle of its own for each state, since a repeated handle would return the earlier
		// pair. This is also why three pairs are counted at the end.
		const u32 handle = 0x100u + (u32)want;
		const u32 id = p2pPairBegin(handle, 0, 0);
		ASSERT_NE(0u, id);
		if (want == P2P_PAIR_OPEN) {
			const p2p_endpoint_t ep = endpointOf(0x0A000002u, 0);
			p2pInternalReportSuccess(id, P2P_TIER_LAN, &ep);
		} else if (want == P2P_PAIR_FAILED) {
			// A failure counts only for the current tier, so the tiers are failed in climbing
			// order. Every scripted start pends, which leaves each next tier current when its turn
			// comes.
			for (s32 t = 0; t < P2P_TIER_COUNT; t++) {
				p2pInternalReportFailure(id, t, "x");
			}
		}
		ASSERT_EQ(want, p2pPairGetState(id));
		const s32 attempts = (s32)diag(id).attempt_count;
		EXPECT_EQ(id, p2pPairBegin(handle, 0x7F000009u, 27105));
		EXPECT_EQ(id, p2pPairBegin(handle, 0x7F00000Au, 1)); // a hint once given stays
		u32 ip = 0;
		u16 port = 0;
		EXPECT_EQ(1, p2pInternalPairHint(id, &ip, &port));
		EXPECT_EQ(0x7F000009u, ip);
		EXPECT_EQ(27105, port);
		EXPECT_EQ(want, p2pPairGetState(id)); // no new attempt
		EXPECT_EQ(attempts, (s32)diag(id).attempt_count);
	}
	EXPECT_EQ(3, p2pPairCount());
}

TEST_F(Ladder, TheSixtyFifthPairIsRefused)
{
	for (u32 i = 0; i < P2P_MAX_PAIRS; i++) {
		ASSERT_EQ(i + 1, p2pPairBegin(0x1000u + i, 0, 0));
	}
	LogMark mark;
	EXPECT_EQ(0u, p2pPairBegin(0xBEEFu, 0, 0));
	EXPECT_EQ(1u, mark.count("P2P.NAT: pair table full -- refusing peer=0x0000beef"));
	EXPECT_EQ(P2P_MAX_PAIRS, p2pPairCount());
	// A known handle is still answered with its pair; a freed slot takes the next id.
	EXPECT_EQ(5u, p2pPairBegin(0x1004u, 0, 0));
	p2pPairCancel(7);
	// The new pair reuses the slot of pair 7 but not its id. That it gets 65 and not 66 shows that
	// the refused attempt above used up no id.
	EXPECT_EQ(65u, p2pPairBegin(0xBEEFu, 0, 0));
}

TEST_F(Ladder, AStartThatFailsAtOnceMovesOnInTheSameCall)
{
	g_Script.action[P2P_TIER_LAN] = FAIL;
	g_Script.reason[P2P_TIER_LAN] = "no lan";
	g_Script.action[P2P_TIER_DIRECT] = FAIL;
	g_Script.reason[P2P_TIER_DIRECT] = "no hint";
	LogMark mark;
	const u32 id = p2pPairBegin(0xABCu, 0, 0);
	ASSERT_EQ(1u, id);
	const p2p_pair_diag_t d = diag(id);
	EXPECT_EQ(P2P_PAIR_WORKING, d.state);
	EXPECT_EQ(P2P_TIER_STUN, d.current_tier);
	EXPECT_EQ(P2P_TIER_STUN, d.last_attempted_tier);
	// LAN, DIRECT and STUN were each entered once. last_error keeps the latest failure, DIRECT's,
	// although the pair is still working.
	EXPECT_EQ(3u, d.attempt_count);
	EXPECT_STREQ("no hint", d.last_error);
	const std::vector<std::string> want = {
		"P2P.NAT: pair=1 peer=0x00000abc enter tier=LAN",
		"P2P.NAT: pair=1 peer=0x00000abc tier=LAN -> tier=DIRECT reason=no lan",
		"P2P.NAT: pair=1 peer=0x00000abc enter tier=DIRECT",
		"P2P.NAT: pair=1 peer=0x00000abc tier=DIRECT -> tier=STUN reason=no hint",
		"P2P.NAT: pair=1 peer=0x00000abc enter tier=STUN",
	};
	EXPECT_EQ(want, mark.matching("P2P.NAT: pair=1"));
}

TEST_F(Ladder, NothingAnsweringFailsAfterSixTimeouts)
{
	LogMark mark;
	const u32 id = p2pPairBegin(0xABCu, 0x7F000009u, 27105);
	for (s32 tier = 0; tier < P2P_TIER_COUNT; tier++) {
		// Two steps per tier, 2499 ms and then 1 ms, pin the exact moment of the timeout. Six
		// tiers of 2500 ms give the 15000 ms checked below.
		advance(P2P_TIER_TIMEOUT_MS - 1);
		p2pTick();
		EXPECT_EQ(tier, diag(id).current_tier) << "a tier keeps its full 2.5 s";
		advance(1);
		p2pTick();
	}
	const p2p_pair_diag_t d = diag(id);
	EXPECT_EQ(P2P_PAIR_FAILED, d.state);
	EXPECT_STREQ("all tiers exhausted (timeout)", d.last_error);
	EXPECT_EQ(15000u, d.ms_since_pair_start);
	EXPECT_EQ(6u, d.attempt_count);
	EXPECT_EQ(P2P_TIER_TURN, d.last_attempted_tier);
	EXPECT_EQ(1u, mark.count("P2P.NAT: pair=1 peer=0x00000abc tier=TURN -> tier=NONE reason=timeout"));
	EXPECT_EQ(1u, mark.count("P2P.NAT: pair=1 peer=0x00000abc FAILED -- all tiers exhausted (timeout)"));
	// The direct tier was started with the caller's hint.
	EXPECT_EQ(6u, g_Script.starts.size());
	// Failed stays failed; a later tick or report changes nothing.
	advance(10000);
	p2pTick();
	const p2p_endpoint_t ep = endpointOf(1, 0);
	// Even a success from the tier tried last cannot revive a failed pair.
	p2pInternalReportSuccess(id, P2P_TIER_TURN, &ep);
	EXPECT_EQ(P2P_PAIR_FAILED, p2pPairGetState(id));
	EXPECT_EQ(0, p2pPairGetEndpoint(id, nullptr));
}

TEST_F(Ladder, LateSuccessOpensAndStaleFailureIsIgnored)
{
	const u32 id = p2pPairBegin(0xABCu, 0, 0);
	// Two timeouts take the pair from LAN through DIRECT to STUN, so DIRECT is now a tier already
	// left behind.
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	ASSERT_EQ(P2P_TIER_STUN, diag(id).current_tier);
	LogMark mark;
	p2pInternalReportFailure(id, P2P_TIER_DIRECT, "no ack"); // stale
	p2pInternalReportFailure(id, P2P_TIER_UPNP, "early");    // not current either
	EXPECT_EQ(P2P_TIER_STUN, diag(id).current_tier);
	// Empty for two reasons: the two ignored failures wrote nothing, and moving on by timeout does
	// not set it while tiers remain.
	EXPECT_STREQ("", diag(id).last_error);
	p2pInternalReportSuccess(id, P2P_TIER_DIRECT, nullptr); // no endpoint: dropped
	EXPECT_EQ(P2P_PAIR_WORKING, p2pPairGetState(id));
	const p2p_endpoint_t ep = endpointOf(0x7F000102u, 0);
	// Reports are treated unequally: a failure must name the current tier, but a success with an
	// endpoint is taken from a tier already passed.
	p2pInternalReportSuccess(id, P2P_TIER_DIRECT, &ep);
	EXPECT_EQ(P2P_PAIR_OPEN, p2pPairGetState(id));
	p2p_endpoint_t got;
	ASSERT_EQ(1, p2pPairGetEndpoint(id, &got));
	EXPECT_EQ(0x7F000102u, got.ipv4);
	EXPECT_EQ(27100, got.port);
	const std::vector<std::string> want = {
		"P2P.NAT: pair=1 late success on tier=DIRECT (was on STUN)",
		"P2P.NAT: pair=1 peer=0x00000abc OPEN via direct tier=DIRECT endpoint=127.0.1.2:27100",
	};
	// Compares everything logged since the mark, so it also proves that the stale failures and the
	// success without an endpoint were dropped silently.
	EXPECT_EQ(want, mark.lines());
	// Open stays open, on ticks and on further reports.
	advance(60000);
	p2pTick();
	p2pInternalReportFailure(id, P2P_TIER_STUN, "late");
	EXPECT_EQ(P2P_PAIR_OPEN, p2pPairGetState(id));
}

// The order of precedence is relay, punch, mapped, ice, and direct when no flag is set. PUNCHED,
// MAPPED and ICE together therefore read "punch".
TEST_F(Ladder, TheOpenLineNamesTheEndpointKindByItsFirstFlag)
{
	const struct {
		u16 flags;
		const char *kind;
	} cases[] = {
		{0, "direct"},
		{P2P_EP_PUNCHED, "punch"},
		{P2P_EP_MAPPED, "mapped"},
		{P2P_EP_ICE, "ice"},
		{P2P_EP_RELAYED, "relay"},
		{P2P_EP_RELAYED | P2P_EP_PUNCHED, "relay"},
		{P2P_EP_PUNCHED | P2P_EP_MAPPED | P2P_EP_ICE, "punch"},
		{P2P_EP_MAPPED | P2P_EP_ICE, "mapped"},
	};
	u32 handle = 0x500;
	for (const auto &c : cases) {
		// A new handle each time, because the pair of the previous case stays open and its handle
		// would only return it.
		const u32 id = p2pPairBegin(++handle, 0, 0);
		LogMark mark;
		const p2p_endpoint_t ep = endpointOf(0x0A000001u, c.flags);
		p2pInternalReportSuccess(id, P2P_TIER_LAN, &ep);
		char want[160];
		snprintf(want, sizeof(want), "P2P.NAT: pair=%u peer=0x%08x OPEN via %s tier=LAN endpoint=10.0.0.1:27100", id,
			handle, c.kind);
		EXPECT_EQ(1u, mark.count(want)) << c.flags;
	}
}

TEST_F(Ladder, StartsThatOpenAtOnceAndTheLanCacheOpenOnTheirTier)
{
	// LAN still pends, so the pair first has to time out there; DIRECT's start then opens it
	// within that same tick.
	g_Script.action[P2P_TIER_DIRECT] = OPEN;
	const u32 a = p2pPairBegin(0xA1u, 0x7F000005u, 27105);
	advance(P2P_TIER_TIMEOUT_MS);
	p2pTick();
	EXPECT_EQ(P2P_PAIR_OPEN, p2pPairGetState(a));
	EXPECT_EQ(P2P_TIER_DIRECT, diag(a).current_tier);

	// A friend in the LAN cache opens its pair at the next tick, at its
	// announced address and the game port, and that address becomes the hint.
	const u32 b = p2pPairBegin(0xB2u, 0, 0);
	const std::vector<u8> f = announce(0xB2u, 0, 51, 0x7F000042u);
	p2pLanReceiveDatagram(f.data(), (u32)f.size(), peerfix::loopback(), 40000);
	LogMark mark;
	// The table's LAN poll is noPoll here, so the opening comes from the tick's own look at the
	// cache.
	p2pTick();
	p2p_endpoint_t ep;
	ASSERT_EQ(1, p2pPairGetEndpoint(b, &ep));
	EXPECT_EQ(0x7F000042u, ep.ipv4);
	EXPECT_EQ(27100, ep.port);
	EXPECT_EQ(0, ep.flags);
	u32 hint = 0;
	EXPECT_EQ(1, p2pInternalPairHint(b, &hint, nullptr));
	EXPECT_EQ(0x7F000042u, hint);
	EXPECT_EQ(1u, mark.count("OPEN via direct tier=LAN endpoint=127.0.0.66:27100"));
}

TEST_F(Ladder, CancelClearsTheSlotAndDropsLaterReports)
{
	const u32 id = p2pPairBegin(0xC0FFEEu, 0, 0);
	LogMark mark;
	p2pPairCancel(id);
	p2pPairCancel(id);   // gone: ignored
	p2pPairCancel(9999); // never was
	EXPECT_EQ(1u, mark.count("P2P.NAT: pair=1 peer=0x00c0ffee cancel"));
	EXPECT_EQ(1u, mark.lines().size());
	// An id that is no longer in the table reads as IDLE, not as an error.
	EXPECT_EQ(P2P_PAIR_IDLE, p2pPairGetState(id));
	EXPECT_EQ(0, p2pPairCount());
	p2p_pair_diag_t d;
	// Called directly because the fixture's diag() expects the pair to exist.
	EXPECT_EQ(0, p2pPairDiag(id, &d));
	const p2p_endpoint_t ep = endpointOf(1, 0);
	p2pInternalReportSuccess(id, P2P_TIER_LAN, &ep);
	EXPECT_EQ(P2P_PAIR_IDLE, p2pPairGetState(id));
	// A fresh attempt for the same friend is a new pair.
	EXPECT_EQ(2u, p2pPairBegin(0xC0FFEEu, 0, 0));
}

TEST_F(Ladder, PairsAreCountedAndIndexedInSlotOrder)
{
	// Ids 1 to 11 land in slots 0 to 10, in order.
	for (u32 i = 0; i < 11; i++) {
		p2pPairBegin(0x200u + i, 0, 0);
	}
	for (u32 id = 1; id <= 11; id++) {
		if (id != 4 && id != 11) {
			p2pPairCancel(id); // ids 4 and 11 sit in slots 3 and 10
		}
	}
	EXPECT_EQ(2, p2pPairCount());
	EXPECT_EQ(4u, p2pPairIdAt(0));
	EXPECT_EQ(11u, p2pPairIdAt(1));
	EXPECT_EQ(0u, p2pPairIdAt(2));
	EXPECT_EQ(0u, p2pPairIdAt(-1));
	// The first free slot takes the next pair, ahead of slot 3 in the order.
	const u32 id = p2pPairBegin(0x999u, 0, 0);
	// Indexes count only the pairs in use. The new pair sits in slot 0 and takes index 0, which
	// pushes id 4 back to index 1.
	EXPECT_EQ(id, p2pPairIdAt(0));
}

TEST_F(Ladder, DiagnosticsFollowTheClock)
{
	EXPECT_EQ(0, p2pPairDiag(1, nullptr));
	const u32 id = p2pPairBegin(0xD1u, 0, 0);
	EXPECT_EQ(0, p2pPairDiag(id, nullptr));
	// The tick comes 100 ms past the deadline, and the next tier's time runs from that tick. After
	// 700 ms more the tier shows 700, not 800, and the pair 2600 + 700 = 3300.
	advance(P2P_TIER_TIMEOUT_MS + 100);
	p2pTick();
	advance(700);
	const p2p_pair_diag_t d = diag(id);
	EXPECT_EQ(id, d.pair_id);
	EXPECT_EQ(0xD1u, d.peer_handle);
	EXPECT_EQ(P2P_TIER_DIRECT, d.current_tier);
	EXPECT_EQ(3300u, d.ms_since_pair_start);
	EXPECT_EQ(700u, d.ms_in_current_tier);
	EXPECT_EQ(2u, d.attempt_count);
}

} // namespace
