// The NAT diagnostics window and the connections section's view of the
// group session, on the headless GUI over the real social store, presence,
// peer-pair ladder and group session on the test's clock. The STUN status,
// the STUN tier's cached address and the sounds are the test's through the
// linker's wrapping (gui_friends.cmake); the texts drawn are caught the same
// way.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "config.h"
#include "groupsession.h"
#include "menupool.h"
#include "p2p.h"
#include "peer_fixture.h"
#include "presence.h"
#include "qvgui_friends.h"
#include "qvgui_friends_internal.h"
#include "qvgui_lobby_texts.h"
#include "qvgui_style.h"
#include "social.h"
#include "stun.h"

using lobbytest::g_Drawn;

// The network session's "--bind" address is not in the core; the tiers read this one.
extern "C" {
char g_NetBindAddr[257];
}

namespace {

// The wrapped functions below are plain C functions with no fixture to reach, so what they answer
// and record lives in one global. The defaults describe a machine where discovery has not run and
// no address is cached; SetUp assigns a fresh copy so that no test sees another's values or
// sounds.
struct Fakes {
	s32 stunStatus = STUN_STATUS_IDLE;
	u32 cachedIp = 0;
	u16 cachedPort = 0;
	std::vector<s32> sounds;
};
Fakes g_F;

} // namespace

extern "C" {
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
// The linker sends calls of ImGui::TextUnformatted here under its mangled name, and the __real_
// name reaches the original. The record is taken before the text is passed on, because drawing it
// moves the cursor: the position kept is where the text starts, and the colour is the one in force
// at that moment.
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	g_Drawn.push_back({ end ? std::string(text, end) : std::string(text), ImGui::GetColorU32(ImGuiCol_Text),
		ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}
s32 __wrap_stunGetStatus(void) { return g_F.stunStatus; }
const char *__wrap_stunGetExternalIP(void) { return "203.0.113.7"; }
u16 __wrap_stunGetExternalPort(void) { return 40001; }
s32 __wrap_stunGetNatType(void) { return STUN_NAT_CONE; }
// An address of zero stands for nothing cached, whatever the port; either output may be null.
s32 __wrap_p2pStunCachedReflexive(u32 *ip, u16 *port)
{
	if (ip) {
		*ip = g_F.cachedIp;
	}
	if (port) {
		*port = g_F.cachedPort;
	}
	return g_F.cachedIp != 0;
}
void __wrap_qvguiPlaySound(s32 id) { g_F.sounds.push_back(id); }
}

namespace {

constexpr s32 W = 1920;
constexpr s32 H = 1080;
const char *const kWindow = "##qv2_nat_diagnostics";

class NatDiag : public guitest::GuiTest {
protected:
	// The data directory is emptied and exported, and the clocks are replaced, before the first
	// init call, so each module starts from an empty directory and on the test's time. The group
	// session is started after p2p.
	void SetUp() override
	{
		GuiTest::SetUp();
		g_F = Fakes{};
		const std::string xdg = peerfix::cwd() + "/xdg";
		ASSERT_EQ(0, system(("rm -rf '" + xdg + "' && mkdir -p '" + xdg + "/qorvanevell'").c_str()));
		setenv("XDG_DATA_HOME", xdg.c_str(), 1);
		identityResetForTest();
		socialResetForTest();
		presenceResetForTest();
		peerfix::clockMs() = 1000;
		peerfix::clockUnix() = 1700000000;
		g_SocialUnixClock = peerfix::unixClock;
		g_PresenceMsClock = peerfix::msClock;
		g_P2pMsClock = peerfix::msClock;
		g_PresenceBindPort = 0;
		identityInit();
		socialInit();
		socialRebindToActiveAgent("Ace");
		presenceInit();
		presenceMarkAgentLoaded();
		// Nothing broadcast from a test onto the machine's network.
		configSetFromString("Net.P2P.LanAnnounceAddr", "");
		p2pInit();
		groupSessionInit();
		qvguiFriendsResetForTest();
	}
	// The group session goes down before p2p, the reverse of SetUp. The pair ladder's clock is
	// cleared as well, so it does not stay on the test's clock.
	void TearDown() override
	{
		qvguiFriendsResetForTest();
		menupoolReleaseAll();
		groupSessionShutdown();
		p2pShutdown();
		g_P2pMsClock = nullptr;
		presenceResetForTest();
		socialResetForTest();
		identityResetForTest();
		GuiTest::TearDown();
	}

	// One whole frame: the window is drawn first and the input frame ended after it, so a key
	// pressed before the call still counts as newly pressed while the window reads it.
	void render()
	{
		lobbytest::renderFrame(W, H, [] { qvguiFriendsRender(W, H); });
		amtest::endFrame();
		inputCtxEndFrame();
	}
	/* The texts drawn in the window, in order. */
	std::vector<std::string> texts()
	{
		std::vector<std::string> out;
		for (const lobbytest::Drawn &d : lobbytest::drawnIn(kWindow)) {
			out.push_back(d.text);
		}
		return out;
	}
	/* The texts after `from` up to (not including) `to`. */
	std::vector<std::string> between(const std::string &from, const std::string &to)
	{
		const std::vector<std::string> all = texts();
		std::vector<std::string> out;
		bool in = false;
		// The stop is tested before a text is added and the start after, so neither marker is
		// returned. With the texts A, x, B, between A and B gives x. A `to` drawn ahead of `from`
		// is passed over; without `from` the result is empty, and without a later `to` it runs to
		// the last text.
		for (const std::string &t : all) {
			if (t == to && in) {
				break;
			}
			if (in) {
				out.push_back(t);
			}
			in = in || t == from;
		}
		return out;
	}
	// Reports success on the LAN tier by hand, so the pair opens without any traffic. The address
	// holds its first number in the top byte: 0x7f000009 is 127.0.0.9.
	static u32 openPair(u32 handle, u32 ip)
	{
		const u32 id = p2pPairBegin(handle, 0, 0);
		p2p_endpoint_t ep = {};
		ep.ipv4 = ip;
		ep.port = 27100;
		p2pInternalReportSuccess(id, P2P_TIER_LAN, &ep);
		return id;
	}
	// Each reported failure is for the tier the pair is on now, so the ladder climbs one tier at a
	// time until it gives up. The bound on the tier count ends the loop even if the pair stayed
	// WORKING; the ASSERT leaves only this helper, not the test that called it.
	static void failPair(u32 id)
	{
		for (int i = 0; i < P2P_TIER_COUNT && p2pPairGetState(id) == P2P_PAIR_WORKING; i++) {
			p2p_pair_diag_t d;
			ASSERT_EQ(1, p2pPairDiag(id, &d));
			p2pInternalReportFailure(id, d.current_tier, "no answer");
		}
	}
};

TEST_F(NatDiag, OpensTakesTheMenuPoolAndCancelClosesIt)
{
	render();
	EXPECT_FALSE(lobbytest::hasWindow(kWindow));
	qvguiNatDiagnosticsOpen();
	render();
	render();
	EXPECT_EQ(1, qvguiNatDiagnosticsIsOpen());
	EXPECT_TRUE(lobbytest::has("NAT DIAGNOSTICS"));
	EXPECT_NE(0, menupoolIsActive(MENU_TYPE_SOCIAL_SHELL)) << "a blocking window takes menu input";
	ImGuiWindow *w = ImGui::FindWindowByName(kWindow);
	ASSERT_NE(nullptr, w);
	EXPECT_EQ(60.0f, w->Pos.x);
	EXPECT_EQ(60.0f, w->Pos.y);
	// 60 pixels are left free on both sides, so 1920 by 1080 leaves a window of 1800 by 960.
	EXPECT_EQ((float)(W - 120), w->Size.x);
	EXPECT_EQ((float)(H - 120), w->Size.y);
	amtest::key(SDL_SCANCODE_ESCAPE, true);
	render();
	amtest::key(SDL_SCANCODE_ESCAPE, false);
	render();
	EXPECT_EQ(0, qvguiNatDiagnosticsIsOpen());
	render();
	EXPECT_FALSE(lobbytest::hasWindow(kWindow));
	EXPECT_EQ(0, menupoolIsActive(MENU_TYPE_SOCIAL_SHELL));
}

TEST_F(NatDiag, TheStunSectionShowsOnlyItsStatusWhileDiscoveryRuns)
{
	// This is 10.0.0.1. It stays cached through all the rows, so the running row shows that the
	// line is held back during discovery rather than missing for want of an address.
	g_F.cachedIp = 0x0a000001u;
	g_F.cachedPort = 4000;
	const struct {
		s32 status;
		std::vector<std::string> lines;
	} rows[] = {
		{ STUN_STATUS_RUNNING, { "Status:    working" } },
		{ STUN_STATUS_DONE,
			{ "Status:    success", "Endpoint:  203.0.113.7:40001", "NAT type:  cone (hole punch viable)",
				"Cached:    10.0.0.1:4000" } },
		{ STUN_STATUS_FAILED, { "Status:    failed", "Cached:    10.0.0.1:4000" } },
		{ STUN_STATUS_IDLE, { "Status:    idle", "Cached:    10.0.0.1:4000" } },
	};
	qvguiNatDiagnosticsOpen();
	for (const auto &r : rows) {
		SCOPED_TRACE(r.status);
		g_F.stunStatus = r.status;
		render();
		EXPECT_EQ(r.lines, between("STUN reflexive (T2):", "UPnP / NAT-PMP (T3):"));
	}
}

TEST_F(NatDiag, PairsShowTheirEndpointTheirErrorOrThatTheyAreInFlight)
{
	qvguiNatDiagnosticsOpen();
	render();
	EXPECT_EQ(std::vector<std::string>{ "(none)" }, between("Active p2p pairs", "Group session"));
	// One pair in each state. All three begin before the clock moves by 700, which is why every
	// row below shows the same age.
	const u32 open = openPair(0x1111, 0x7f000009u);
	const u32 failed = p2pPairBegin(0x2222, 0, 0);
	failPair(failed);
	const u32 working = p2pPairBegin(0x3333, 0, 0);
	peerfix::advance(700);
	render();
	p2p_pair_diag_t d;
	// The tier and error of the failed pair are read back from the ladder, so the expected row
	// does not depend on which tier it ended on.
	ASSERT_EQ(1, p2pPairDiag(failed, &d));
	const std::vector<std::string> want = { std::to_string(open), "0x00001111", "OPEN", "LAN", "700", "127.0.0.9:27100",
		std::to_string(failed), "0x00002222", "FAILED", p2pTierName(d.current_tier), "700", d.last_error,
		std::to_string(working), "0x00003333", "WORKING", "LAN", "700", "(in flight)" };
	EXPECT_EQ(want, between("Active p2p pairs", "Group session"));
	// The comparison above takes the error text from the ladder itself, so its wording is checked
	// separately.
	EXPECT_NE(std::string::npos, std::string(d.last_error).find("all tiers exhausted"));
}

TEST_F(NatDiag, TheGroupSectionListsMembersWithAFailedOnesReason)
{
	qvguiNatDiagnosticsOpen();
	render();
	EXPECT_EQ(std::vector<std::string>{ "(no group session active)" }, between("Group session", "Verification matrix"));
	// The first recorded invite is enough to start a session, with the local player as its
	// authority. The answer 0 to the second invite is a rejection: that peer stays listed as
	// FAILED, with its reason on the following line.
	ASSERT_EQ(0, groupSessionRecordSentInvite(0xabc));
	ASSERT_EQ(0, groupSessionRecordSentInvite(0xdef));
	groupSessionOnInviteResponse(0xdef, 0);
	render();
	char auth[64];
	snprintf(auth, sizeof(auth), "Authority handle:  0x%08x", socialMyHandle());
	const std::vector<std::string> want = { "In session:        yes", auth, "Local authority:   yes",
		"peer 0x00000abc  INVITED  kbps=0", "peer 0x00000def  FAILED  kbps=0", "(invite rejected)" };
	EXPECT_EQ(want, between("Group session", "Verification matrix"));
	const lobbytest::Drawn *reason = lobbytest::find("(invite rejected)");
	ASSERT_NE(nullptr, reason);
	// The colour was caught as the line was drawn, so this checks the colour set around the text
	// as well as the text itself.
	EXPECT_EQ(qvguiImU32TintDanger(255), reason->col);
}

TEST_F(NatDiag, GroupSlotsCarryTheTierLabelAndTheMismatchText)
{
	peerfix::Peer rook("Rook");
	rook.befriend();
	std::vector<u8> f = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle());
	peerfix::wr16(&f[16], 50);
	// The protocol number was changed to 50 after the message was built, so it is signed again;
	// the earlier signature would not match the new bytes.
	rook.sign(f, PRESENCE_SIGNED_SIZE, g_PresenceDomainTag, PRESENCE_TAG_SIZE, 120);
	rook.toPresence(f);
	// The invite is refused because Rook's last presence gave another protocol, yet the peer keeps
	// slot 0 so the window can say why. Nothing has been heard from 0x4444, so there is no
	// mismatch to find and it goes on to resolving in slot 1.
	ASSERT_EQ(-1, groupSessionAcceptInvite(rook.handle));
	ASSERT_EQ(0, groupSessionAcceptInvite(0x4444));

	FriendsGroupSlot s[GROUP_MAX_PEERS];
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		ASSERT_EQ(1, qvguiFriendsGroupSlot(i, &s[i]));
	}
	// Indexes run from 0 to GROUP_MAX_PEERS - 1, and an unused slot in that range still answers 1,
	// with handle 0. Both refused calls are given s[0], so the checks below would also notice if
	// they wrote to it.
	EXPECT_EQ(0, qvguiFriendsGroupSlot(GROUP_MAX_PEERS, &s[0]));
	EXPECT_EQ(0, qvguiFriendsGroupSlot(-1, &s[0]));
	EXPECT_EQ(rook.handle, s[0].handle);
	EXPECT_EQ(GROUP_PEER_FAILED, s[0].state);
	EXPECT_EQ(GROUP_FAIL_VERSION_MISMATCH, s[0].fail);
	EXPECT_STREQ("version mismatch", s[0].reasonText);
	EXPECT_STREQ("Invite failed. Version info (you: 0.0.0 [proto v51], Rook: proto v50 (old))", s[0].mismatchText);
	EXPECT_STREQ("", s[0].tierLabel) << "no pair";
	EXPECT_EQ(0x4444u, s[1].handle);
	EXPECT_EQ(GROUP_PEER_RESOLVING, s[1].state);
	EXPECT_STREQ("Looking for LAN peers...", s[1].tierLabel);
	EXPECT_EQ(0u, s[2].handle);
	EXPECT_EQ(0u, s[3].handle);
}

} // namespace
