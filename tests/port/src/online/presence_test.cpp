// Presence: the receive path's order of checks (size and version, sender,
// target, signature, then the per-sender allowances on verified frames),
// endpoints that move only on a pong answering our own nonce, the came-online
// toast and history line, invitations, and the tick's pings and ageing, on a
// clock of the test's own with real keys and real sockets on loopback.
#include "peer_fixture.h"

#include "config.h"
#include "groupsession.h"
#include "p2p.h"

#include <map>

using namespace peerfix;

namespace {

// Owned copies of the arguments of one toast call. The strings are copied because the caller's
// buffers need not outlive the call.
struct Toast {
	u32 handle, category;
	std::string title, body;
};
// Shared by the whole binary and filled by the stub below. SetUp empties it, and tests that count
// toasts per step clear it again themselves.
std::vector<Toast> g_Toasts;

std::vector<Toast> toastsOf(u32 category)
{
	std::vector<Toast> out;
	for (const Toast &t : g_Toasts) {
		if (t.category == category) {
			out.push_back(t);
		}
	}
	return out;
}

} // namespace

// The GUI's toast queue is not in the core; presence finds this one.
extern "C" s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body)
{
	// A null title or body becomes an empty string, since building a std::string from a null
	// pointer is undefined.
	g_Toasts.push_back({ friendHandle, category, title ? title : "", body ? body : "" });
	return 1;
}

// The network session's "--bind" address is not in the core; the services
// read this one.
extern "C" {
char g_NetBindAddr[257];
}

namespace {

class Presence : public Online {
protected:
	// The agent is left unloaded here, so a test starts in the bootstrap state until it calls
	// loadAgent(). The port assertion stops a test early if no socket could be opened.
	void SetUp() override
	{
		Online::SetUp();
		g_Toasts.clear();
		chatInit();
		presenceInit();
		ASSERT_NE(0, presenceLocalPort());
	}

	// Loading the agent changes our own handle, so a handle read with socialMyHandle() before this
	// call is the bootstrap one. It also lets the tick send pings.
	void loadAgent()
	{
		socialRebindToActiveAgent("Me");
		presenceMarkAgentLoaded();
	}
};

TEST_F(Presence, DropsMalformedFramesSilently)
{
	Peer rook("Rook");
	rook.befriend();
	LogMark mark;
	std::vector<u8> f = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle());
	// One byte short and one byte long: the size has to match exactly, not just reach a minimum.
	std::vector<u8> shortF(f.begin(), f.end() - 1), longF = f;
	longF.push_back(0);
	std::vector<u8> v2 = f;
	// Byte 5 is the version, right after the five magic bytes. Changing it or the magic also
	// spoils the signature, which covers the start of the frame.
	v2[5] = 2;
	std::vector<u8> magic = f;
	magic[0] = 'X';
	for (const auto *bad : { &shortF, &longF, &v2, &magic }) {
		rook.toPresence(*bad);
	}
	EXPECT_EQ(nullptr, presencePeerByHandle(rook.handle));
	// Rook is a friend, so a frame that got as far as the signature check would be logged. Silence
	// shows that the size, magic and version checks come first.
	EXPECT_EQ(0u, mark.count("PRESENCE: drop"));
	EXPECT_TRUE(rook.received().empty()) << "no pong for a malformed ping";
}

TEST_F(Presence, PingIsAnsweredWithSignedPongEchoingNonce)
{
	Peer rook("Rook");
	rook.befriend();
	// The trailing arguments are the invitation kind, 0 here, and the nonce the pong has to carry
	// back.
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_IN_MATCH, socialMyHandle(), 0, 0xabcdef01u));
	const auto got = rook.received();
	ASSERT_EQ(1u, got.size());
	const std::vector<u8> &p = got[0];
	ASSERT_EQ((size_t)PRESENCE_FRAME_SIZE, p.size());
	EXPECT_EQ(0, memcmp(p.data(), "QVPRS", 5));
	EXPECT_EQ(PRESENCE_KIND_PONG, p[6]);
	EXPECT_EQ(PRESENCE_BOOTSTRAP, p[7]) << "before an agent is loaded";
	// Sender and target are swapped compared with the ping: our handle at offset 8, Rook's at 12.
	// The protocol version follows at 16, the nonce at 20, the public key at 88 and the signature
	// at 120.
	EXPECT_EQ(socialMyHandle(), rd32(&p[8]));
	EXPECT_EQ(rook.handle, rd32(&p[12]));
	EXPECT_EQ(51, rd16(&p[16]));
	EXPECT_EQ(0xabcdef01u, rd32(&p[20]));
	EXPECT_EQ(0, memcmp(&p[88], identityGetPubkey(), 32));
	// The signature covers the signed part of the frame followed by the domain tag. The tag keeps
	// a signature made for another purpose from passing as a presence frame, so both sides must
	// append the same bytes.
	std::vector<u8> msg(p.begin(), p.begin() + PRESENCE_SIGNED_SIZE);
	msg.insert(msg.end(), g_PresenceDomainTag, g_PresenceDomainTag + PRESENCE_TAG_SIZE);
	EXPECT_EQ(1, ed25519Verify(&p[120], msg.data(), msg.size(), identityGetPubkey()));

	const presence_peer_t *peer = presencePeerByHandle(rook.handle);
	ASSERT_NE(nullptr, peer);
	EXPECT_EQ(PRESENCE_IN_MATCH, peer->state);
	EXPECT_EQ(51, peer->proto_version);
	EXPECT_EQ(1, presencePeerIsOnline(rook.handle));
	// A ping is no proof of where the friend is: its source is only a probe.
	EXPECT_EQ(0, socialFriendGetEndpoint(rook.handle, nullptr, nullptr));
	EXPECT_EQ(0u, peer->cached_ipv4);
	// Stored addresses are in host order, so loopback reads 0x7f000001 here, while the socket
	// calls take the htonl() form.
	EXPECT_EQ(0x7f000001u, peer->probe_ipv4);
	EXPECT_EQ(rook.port, peer->probe_port);
}

// Pings and pongs share one 5 s allowance, invitations and their responses another, and a bye has
// its own. A refused frame does not restart the wait: the ping at 5000 is measured from the pong
// at 0, not from the refused ping at 2500, and the invitation at 7000 from the one at 2000.
TEST_F(Presence, AllowancesArePerSenderAndKindClass)
{
	Peer rook("Rook");
	rook.befriend();
	const u32 me = socialMyHandle();
	// t is the time since the first frame; 'in' says whether the frame is taken.
	const struct {
		u32 t;
		u8 kind;
		bool in;
		const char *why;
	} steps[] = {
		{ 0, PRESENCE_KIND_PONG, true, "first pong" },
		{ 2000, PRESENCE_KIND_INVITE, true, "an invitation 2 s after a pong" },
		{ 2500, PRESENCE_KIND_PING, false, "a ping within 5 s of the pong" },
		{ 3000, PRESENCE_KIND_INVITE_RESPONSE, false, "a response within 5 s of the invitation" },
		{ 3000, PRESENCE_KIND_BYE, true, "a bye has its own class" },
		{ 5000, PRESENCE_KIND_PING, true, "5 s after the pong" },
		{ 7000, PRESENCE_KIND_INVITE, true, "5 s after the invitation" },
	};
	const u32 start = clockMs();
	for (const auto &s : steps) {
		// Set from the start rather than added up, so the times in the table are absolute offsets.
		clockMs() = start + s.t;
		LogMark mark;
		rook.toPresence(rook.presence(s.kind, PRESENCE_ONLINE_IDLE, me, 1));
		const presence_peer_t *peer = presencePeerByHandle(rook.handle);
		// A taken frame stamps last_pong_ms with the current time, whichever kind it is, except
		// that a bye resets it to 0. The last frame taken before a refused one came at an earlier
		// time, so an equal stamp can only come from the frame just sent.
		const bool taken = s.kind == PRESENCE_KIND_BYE ? (peer && peer->last_pong_ms == 0)
			: (peer && peer->last_pong_ms == clockMs());
		EXPECT_EQ(s.in, taken) << s.why;
		// The line announcing an invitation is the one permitted log entry. Subtracting it leaves
		// 0 both for taken frames and for those over their allowance.
		EXPECT_EQ(0u, mark.count("PRESENCE:") - mark.count("PRESENCE: invite from")) << s.why << ": silent";
	}
	EXPECT_EQ(1, presenceInviteCount()) << "the second invitation refreshed the first";
}

TEST_F(Presence, BindingAndSignatureFailuresAreLogged)
{
	Peer rook("Rook"), mallory("Mallory");
	rook.befriend();
	const u32 me = socialMyHandle();
	char line[160];

	LogMark mark;
	std::vector<u8> bad = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me);
	// Byte 130 lies inside the signature, which starts at 120, so the handle and key stay intact
	// and only the signature check can fail.
	bad[130] ^= 0x01;
	rook.toPresence(bad);
	snprintf(line, sizeof(line), "PRESENCE: drop -- bad signature from handle 0x%08x", rook.handle);
	EXPECT_EQ(1u, mark.count(line));

	// Rook's handle with Mallory's key: the handle does not bind it.
	std::vector<u8> forged = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me);
	// The signature is now wrong for this key as well, yet the binding failure is the one expected
	// in the log. It is also logged in the same instant as the previous warning, so the limit on
	// one kind of warning must not hide another.
	memcpy(&forged[88], mallory.pub, 32);
	rook.toPresence(forged);
	snprintf(line, sizeof(line), "PRESENCE: drop -- handle 0x%08x does not bind sender pubkey", rook.handle);
	EXPECT_EQ(1u, mark.count(line));

	// Neither counted against Rook: his genuine ping right after is taken and answered.
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me));
	ASSERT_NE(nullptr, presencePeerByHandle(rook.handle));
	EXPECT_EQ(1u, rook.received().size());
	const social_friend_t *f = socialFriendByHandle(rook.handle);
	ASSERT_NE(nullptr, f);
	EXPECT_EQ(1, f->has_pubkey) << "bound on first verified contact";
	EXPECT_EQ(0, memcmp(f->pubkey, rook.pub, 32));
}

// The first bad frame is logged and the next 19 are only counted. The 21st arrives 62 s after the
// first (20 steps of 100 ms, then 60 s), so it writes a new warning together with the count of 19.
TEST_F(Presence, AFloodOfBadFramesWritesOneWarningAMinuteWithACountOfTheRest)
{
	Peer rook("Rook");
	rook.befriend();
	const u32 me = socialMyHandle();
	char line[160];
	snprintf(line, sizeof(line), "PRESENCE: drop -- bad signature from handle 0x%08x", rook.handle);
	LogMark mark;
	for (int i = 0; i < 20; i++) {
		std::vector<u8> bad = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me);
		bad[130] ^= 0x01;
		rook.toPresence(bad);
		advance(100);
	}
	EXPECT_EQ(1u, mark.count(line));
	// No tick runs in this test, so the summary has to come from the receive path when the next
	// bad frame arrives after the minute is over.
	advance(60000);
	std::vector<u8> bad = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me);
	bad[130] ^= 0x01;
	rook.toPresence(bad);
	EXPECT_EQ(2u, mark.count(line));
	snprintf(line, sizeof(line), "PRESENCE: 19 more such drops from handle 0x%08x in the last minute", rook.handle);
	EXPECT_EQ(1u, mark.count(line));
}

TEST_F(Presence, KeyOtherThanTheBoundOneIsRefused)
{
	Peer rook("Rook"), other("Other");
	rook.befriend();
	// The stored record already holds another key for Rook's handle (bound
	// by an earlier identity of Rook's, say).
	std::string hexKey;
	char two[3];
	// Two hex digits per byte; the third char of the buffer holds the terminator that snprintf
	// writes.
	for (int i = 0; i < 32; i++) {
		snprintf(two, sizeof(two), "%02x", other.pub[i]);
		hexKey += two;
	}
	const std::string text = "{\"friends\": [{\"code\": \"" + codeOf(rook.handle) + "\", \"agent\": \"Rook\", \"handle\": "
		+ std::to_string(rook.handle) + ", \"pubkey\": \"" + hexKey + "\"}]}";
	ASSERT_EQ(1, socialFriendsApplyText(text.data(), text.size()));
	LogMark mark;
	// This frame is valid in itself, with Rook's real key and signature. Only the key stored for
	// his handle disagrees, and that must win: no peer entry, no pong and no silent rebinding to
	// the new key.
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle()));
	char line[200];
	snprintf(line, sizeof(line),
		"PRESENCE: drop -- handle 0x%08x pubkey changed from cached (possible identity rotation, ignoring until user "
		"re-adds)",
		rook.handle);
	EXPECT_EQ(1u, mark.count(line));
	EXPECT_EQ(nullptr, presencePeerByHandle(rook.handle));
	EXPECT_TRUE(rook.received().empty());
}

TEST_F(Presence, StrangerIsDroppedBeforeItsSignatureUnlessInvited)
{
	Peer stranger("Stranger");
	const u32 me = socialMyHandle();
	LogMark mark;
	std::vector<u8> bad = stranger.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me);
	// The broken signature acts as a probe. If it were verified, a warning would be logged, so
	// silence shows that the sender check runs before the costly signature check.
	bad[130] ^= 0x01;
	stranger.toPresence(bad);
	EXPECT_EQ(0u, mark.count("PRESENCE: drop")) << "no signature work for a stranger";
	EXPECT_EQ(nullptr, presencePeerByHandle(stranger.handle));

	// A pending invitation lets a handle that is not a friend through the sender check. It gives
	// the stranger a peer entry, but no came-online toast and no stored endpoint.
	ASSERT_EQ(0, presencePendingInviteAdd(stranger.handle));
	stranger.toPresence(stranger.presence(PRESENCE_KIND_INVITE_RESPONSE, PRESENCE_ONLINE_IDLE, me, 1));
	const presence_peer_t *peer = presencePeerByHandle(stranger.handle);
	ASSERT_NE(nullptr, peer);
	EXPECT_EQ(PRESENCE_ONLINE_IDLE, peer->state);
	EXPECT_TRUE(g_Toasts.empty());
	EXPECT_EQ(0, socialFriendGetEndpoint(stranger.handle, nullptr, nullptr));

	// The pending slot lasts 180 s.
	loadAgent();
	clockMs() += 180001;
	presenceTick();
	// 186001 ms have now passed since the accepted response, far more than the 5 s allowance, so
	// only the expired slot can explain a refusal. The frame says in-match, so taking it would
	// visibly change the offline state.
	clockMs() += 6000;
	stranger.toPresence(stranger.presence(PRESENCE_KIND_INVITE_RESPONSE, PRESENCE_IN_MATCH, me, 1));
	EXPECT_EQ(PRESENCE_OFFLINE, presencePeerByHandle(stranger.handle)->state) << "aged out, and no longer taken";
}

TEST_F(Presence, BootstrapHandleBindsWhateverNameTheFrameCarries)
{
	Peer boot("New");
	// This handle is derived from the key alone, so the name in a frame cannot contradict it. It
	// has to be set before befriending and before building the frame, because both use it.
	boot.handle = socialDeriveHandleFromPubkey(boot.pub);
	ASSERT_EQ(1, socialFriendAdd(codeOf(boot.handle).c_str(), "Old"));
	LogMark mark;
	boot.toPresence(boot.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle()));
	EXPECT_EQ(0u, mark.count("PRESENCE: drop"));
	ASSERT_NE(nullptr, presencePeerByHandle(boot.handle));
	EXPECT_STREQ("New", socialFriendByHandle(boot.handle)->agent_name) << "the frame's name is stored";
	EXPECT_NE(0u, socialFriendByHandle(boot.handle)->last_seen_unix);
}

TEST_F(Presence, FrameMustTargetUs)
{
	Peer rook("Rook");
	rook.befriend();
	// Derived from our key alone, this is the handle we had before an agent was loaded. Friends
	// who stored it must still be able to reach us.
	const u32 boot = socialDeriveHandleFromPubkey(identityGetPubkey());
	loadAgent();
	ASSERT_NE(boot, socialMyHandle());
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, 0x12345678u));
	EXPECT_EQ(nullptr, presencePeerByHandle(rook.handle));
	// Sent at the same clock time as the misaddressed ping. It is taken, so a frame meant for
	// someone else does not use up the sender's allowance.
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, boot));
	EXPECT_NE(nullptr, presencePeerByHandle(rook.handle)) << "the bootstrap form of our handle";
}

TEST_F(Presence, EndpointMovesOnlyOnPongEchoingOurNonce)
{
	Peer rook("Rook"), elsewhere("Rook");
	rook.befriend();
	loadAgent();
	const u32 me = socialMyHandle();
	presenceTick(); // schedules Rook; no address yet, so no ping
	EXPECT_TRUE(rook.received().empty());

	// Rook pings us first: we answer and ping back at that address 5 s on.
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me, 0, 7));
	ASSERT_EQ(1u, rook.received().size());
	advance(5000);
	presenceTick();
	EXPECT_TRUE(rook.received().empty()) << "not before 5 s";
	// The ping back goes out only after more than 5 s: nothing at 5000 ms, one ping at 5001. It
	// goes to the address Rook's ping came from, the only one known for him.
	advance(1);
	presenceTick();
	const auto pings = rook.received();
	ASSERT_EQ(1u, pings.size());
	ASSERT_EQ(PRESENCE_KIND_PING, pings[0][6]);
	const u32 nonce = rd32(&pings[0][20]);

	// A pong with another nonce, or from another address, moves nothing.
	rook.toPresence(rook.presence(PRESENCE_KIND_PONG, PRESENCE_ONLINE_IDLE, me, 0, nonce ^ 1));
	EXPECT_EQ(0, socialFriendGetEndpoint(rook.handle, nullptr, nullptr));
	advance(5000);
	const std::vector<u8> pong = rook.presence(PRESENCE_KIND_PONG, PRESENCE_ONLINE_IDLE, me, 0, nonce);
	presenceReceiveDatagram(pong.data(), (u32)pong.size(), htonl(0x7f000002u), rook.port);
	EXPECT_EQ(0, socialFriendGetEndpoint(rook.handle, nullptr, nullptr));

	// The pong answering our ping, from where we sent it: now the friend has an endpoint.
	advance(5000);
	rook.toPresence(pong);
	u32 ip = 0;
	u16 port = 0;
	ASSERT_EQ(1, socialFriendGetEndpoint(rook.handle, &ip, &port));
	EXPECT_EQ(0x7f000001u, ip);
	EXPECT_EQ(rook.port, port);
	EXPECT_EQ(0x7f000001u, presencePeerByHandle(rook.handle)->cached_ipv4);

	// The same pong replayed from another port 5 s later: the nonce is used up.
	advance(5000);
	presenceReceiveDatagram(pong.data(), (u32)pong.size(), loopback(), elsewhere.port);
	ASSERT_EQ(1, socialFriendGetEndpoint(rook.handle, &ip, &port));
	EXPECT_EQ(rook.port, port);
	// A later ping from the other port is answered there, but redirects nothing.
	elsewhere.handle = rook.handle;
	memcpy(elsewhere.pub, rook.pub, 32);
	memcpy(elsewhere.priv, rook.priv, 32);
	advance(5000);
	elsewhere.toPresence(elsewhere.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me, 0, 9));
	EXPECT_EQ(1u, elsewhere.received().size());
	ASSERT_EQ(1, socialFriendGetEndpoint(rook.handle, &ip, &port));
	EXPECT_EQ(rook.port, port);
}

TEST_F(Presence, FriendWhoMovedIsFoundAgainOnceItsEndpointExpires)
{
	Peer rook("Rook"), moved("Rook");
	memcpy(moved.priv, rook.priv, 32);
	memcpy(moved.pub, rook.pub, 32);
	moved.handle = rook.handle;
	rook.befriend();
	loadAgent();
	const u32 me = socialMyHandle();
	// The last argument is the lifetime in seconds: 300 here, so moving the clock by 301000 ms
	// further down outlasts it.
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 300));
	presenceTick();
	auto pings = rook.received();
	ASSERT_EQ(1u, pings.size());
	// Answering with the nonce of our ping confirms this address and sets the cached one. Without
	// that, there would be no old address to compete with the new one later.
	rook.toPresence(rook.presence(PRESENCE_KIND_PONG, PRESENCE_ONLINE_IDLE, me, 0, rd32(&pings[0][20])));
	ASSERT_EQ(rook.port, presencePeerByHandle(rook.handle)->cached_port);

	// Rook now speaks from another port; the stored endpoint runs out.
	advance(301000);
	moved.toPresence(moved.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, me, 0, 3));
	ASSERT_EQ(1u, moved.received().size()) << "answered where it came from";
	advance(5001);
	presenceTick();
	EXPECT_EQ(1u, rook.received().size()) << "the old address is still tried";
	// The tick now pings both the confirmed old address and the unproven new one. The answer must
	// use the nonce that arrived at the new port, since a pong counts only from the address its
	// ping went to.
	pings = moved.received();
	ASSERT_EQ(1u, pings.size()) << "and the new one";
	moved.toPresence(moved.presence(PRESENCE_KIND_PONG, PRESENCE_ONLINE_IDLE, me, 0, rd32(&pings[0][20])));
	u16 port = 0;
	ASSERT_EQ(1, socialFriendGetEndpoint(rook.handle, nullptr, &port));
	EXPECT_EQ(moved.port, port);
}

TEST_F(Presence, ComingOnlineRaisesToastAndHistoryLine)
{
	Peer rook("Rook");
	rook.befriend();
	const u32 me = socialMyHandle();
	const struct {
		u8 state;
		bool toast;
		const char *why;
	} steps[] = {
		{ PRESENCE_APPEAR_OFFLINE, false, "appears offline" },
		{ PRESENCE_ONLINE_IDLE, true, "from appear-offline to online" },
		{ PRESENCE_IN_MATCH, false, "from online to in-match" },
		{ PRESENCE_ONLINE_IDLE, false, "from in-match to online" },
	};
	for (const auto &s : steps) {
		// Cleared so that the size below counts this step's toasts alone.
		g_Toasts.clear();
		rook.toPresence(rook.presence(PRESENCE_KIND_PING, s.state, me));
		ASSERT_EQ(s.toast ? 1u : 0u, g_Toasts.size()) << s.why;
		if (s.toast) {
			EXPECT_EQ(rook.handle, g_Toasts[0].handle);
			EXPECT_EQ(1u, g_Toasts[0].category);
			EXPECT_EQ("Rook came online", g_Toasts[0].title);
			EXPECT_EQ("online", g_Toasts[0].body);
		}
		// Long enough for the next ping to be taken, yet far below the 60 s after which a silent
		// peer goes offline. Such ageing would turn the later steps into new arrivals.
		advance(5000);
	}
	// Four frames with one change from not online to online leave a single line. Appearing offline
	// counts as not online, and moving between online states is no arrival.
	ASSERT_EQ(1, chatHistoryCount(rook.handle));
	EXPECT_EQ(CHAT_DIR_SYS, chatHistoryAt(rook.handle, 0)->direction);
	EXPECT_STREQ("Rook came online", chatHistoryAt(rook.handle, 0)->text);

	// A bye takes the friend offline; the next frame is a new arrival.
	g_Toasts.clear();
	// No wait is needed before this frame, because a bye does not share the allowance of pings.
	rook.toPresence(rook.presence(PRESENCE_KIND_BYE, PRESENCE_ONLINE_IDLE, me));
	EXPECT_EQ(0, presencePeerIsOnline(rook.handle));
	advance(5000);
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_SPECTATING, me));
	ASSERT_EQ(1u, g_Toasts.size());
	EXPECT_EQ("spectating", g_Toasts[0].body);
}

TEST_F(Presence, InvitationsQueueRefreshAndAge)
{
	Peer rook("Rook");
	rook.befriend();
	const u32 me = socialMyHandle();
	loadAgent();
	rook.toPresence(rook.presence(PRESENCE_KIND_INVITE, PRESENCE_ONLINE_IDLE, me, 2));
	ASSERT_EQ(1, presenceInviteCount());
	// Filtered by category, because Rook's first frame also raises a came-online toast in category
	// 1.
	ASSERT_EQ(1u, toastsOf(2).size());
	EXPECT_EQ(rook.handle, toastsOf(2)[0].handle);
	EXPECT_EQ("Rook invited you", toastsOf(2)[0].title);
	EXPECT_EQ("Tap the sidebar to Accept or Decline (to a group)", toastsOf(2)[0].body);
	const u32 first = presenceInviteAt(0)->received_ms;

	advance(5000);
	rook.toPresence(rook.presence(PRESENCE_KIND_INVITE, PRESENCE_ONLINE_IDLE, me, 2));
	EXPECT_EQ(1, presenceInviteCount());
	EXPECT_EQ(1u, toastsOf(2).size()) << "a repeat raises no second toast";
	// The repeat renews the arrival time, so the 180 s lifetime starts over from the latest
	// invitation.
	EXPECT_EQ(first + 5000, presenceInviteAt(0)->received_ms);

	// Sixteen more friends' invitations push the oldest out.
	std::vector<std::unique_ptr<Peer>> others;
	// Seventeen senders for sixteen places: Rook's entry goes and P0 to P15 fill indexes 0 to 15.
	// The clock can stand still because the allowance is per sender. The peers are held by
	// pointer, so the growing vector never moves one that owns a socket.
	for (int i = 0; i < 16; i++) {
		others.emplace_back(new Peer(("P" + std::to_string(i)).c_str()));
		others.back()->befriend();
		others.back()->toPresence(others.back()->presence(PRESENCE_KIND_INVITE, PRESENCE_ONLINE_IDLE, me, 1));
	}
	ASSERT_EQ(PRESENCE_MAX_INVITES, presenceInviteCount());
	EXPECT_EQ(others[0]->handle, presenceInviteAt(0)->from_handle);
	EXPECT_STREQ("P15", presenceInviteAt(15)->from_agent);

	// Declining answers at the confirmed address only: none here, so nothing is sent.
	EXPECT_EQ(0, presenceInviteDecline(0));
	EXPECT_EQ(15, presenceInviteCount());
	// Declining P0 shifted the others down, so valid indexes now end at 14 and the old last one is
	// refused. Accepting 14 takes P15 and leaves P1 to P14.
	EXPECT_EQ(-1, presenceInviteAccept(15));
	EXPECT_EQ(0, presenceInviteAccept(14));
	EXPECT_EQ(14, presenceInviteCount());

	// 180 s after arrival the rest are gone.
	advance(179999 - 1);
	presenceTick();
	EXPECT_EQ(14, presenceInviteCount());
	advance(2);
	presenceTick();
	EXPECT_EQ(0, presenceInviteCount());
}

TEST_F(Presence, OnlyAMatchOrAGroupInvitationAcceptedStartsAGroupMember)
{
	configSetFromString("Net.P2P.LanAnnounceAddr", "");
	p2pInit();
	groupSessionInit();
	loadAgent();
	const u32 me = socialMyHandle();
	const struct {
		u8 kind;
		bool joins;
	} rows[] = { { 1, true }, { 2, true }, { 3, false } };
	for (const auto &r : rows) {
		SCOPED_TRACE(r.kind);
		// A name per row gives a handle per row, so a member left by an earlier row cannot be
		// mistaken for this one.
		Peer rook(("Rook" + std::to_string(r.kind)).c_str());
		rook.befriend();
		rook.toPresence(rook.presence(PRESENCE_KIND_INVITE, PRESENCE_ONLINE_IDLE, me, r.kind));
		ASSERT_EQ(1, presenceInviteCount());
		// Accepting succeeds for kind 3 too and removes it from the queue. Only joining the group
		// depends on the kind, which is why membership is checked separately.
		EXPECT_EQ(0, presenceInviteAccept(0));
		bool member = false;
		for (const group_peer_t &m : groupSessionGet()->peers) {
			member = member || m.handle == rook.handle;
		}
		EXPECT_EQ(r.joins, member);
	}
	// Taken down in the reverse order of the setup: the group session first, then the peer-to-peer
	// layer started before it.
	groupSessionShutdown();
	p2pShutdown();
}

TEST_F(Presence, InviteNeedsAFriendWithAnAddressAndAFrameOnTheWire)
{
	Peer rook("Rook");
	rook.befriend();
	loadAgent();
	// Handle 0, an unknown handle and a friend without an address fail alike with -1.
	EXPECT_EQ(-1, presenceSendInvite(0, 1));
	EXPECT_EQ(-1, presenceSendInvite(0x1234u, 1));
	EXPECT_EQ(-1, presenceSendInvite(rook.handle, 1)) << "no address yet";
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 300));
	LogMark mark;
	EXPECT_EQ(0, presenceSendInvite(rook.handle, 1));
	const auto got = rook.received();
	ASSERT_EQ(1u, got.size());
	EXPECT_EQ(PRESENCE_KIND_INVITE, got[0][6]);
	// Byte 18 of the frame carries the invitation kind, the same number the log line reports.
	EXPECT_EQ(1, got[0][18]);
	char line[160];
	snprintf(line, sizeof(line), "PRESENCE: invite sent handle=0x%08x kind=1 via 127.0.0.1:%u", rook.handle, rook.port);
	EXPECT_EQ(1u, mark.count(line));
}

TEST_F(Presence, AFriendsFramesRewriteTheFilesOnlyForANewNameAndTheTickSavesLastSeen)
{
	Peer rook("Rook");
	rook.befriend();
	loadAgent();
	presenceTick();
	const std::string friends = home + "/social/friends.json";
	const std::string seen = "d[\"friends\"][0][\"lastSeen\"]";
	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle()));
	// What the file holds after the first frame is the baseline that the following frames must
	// leave untouched.
	const std::string first = py(friends, seen);
	// Every frame carries the same name: the next ones change the time in memory only.
	for (int i = 0; i < 3; i++) {
		// 6 s is past the 5 s allowance, so these pings are really taken. Refused ones would leave
		// the file unchanged too and prove nothing.
		advance(6000);
		rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle()));
	}
	EXPECT_EQ(first, py(friends, seen));
	EXPECT_EQ(clockUnix(), socialFriendByHandle(rook.handle)->last_seen_unix);
	// The tick's periodic save brings it to disk.
	advance(12000);
	presenceTick();
	// The last ping came 12 s before this tick, so the saved value is the time of that ping and
	// not the time of saving. The newline belongs to the helper's printed output.
	EXPECT_EQ(std::to_string(clockUnix() - 12) + "\n", py(friends, seen));
}

TEST_F(Presence, TickPingsEveryThirtySecondsAndAgesPeers)
{
	Peer rook("Rook");
	rook.befriend();
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 100000));
	presenceTick();
	EXPECT_TRUE(rook.received().empty()) << "no pings before an agent is loaded";
	loadAgent();
	presenceTick();
	EXPECT_EQ(1u, rook.received().size());
	// The interval includes its end: nothing at 29999 ms, a ping at 30000.
	advance(29999);
	presenceTick();
	EXPECT_TRUE(rook.received().empty());
	advance(1);
	presenceTick();
	EXPECT_EQ(1u, rook.received().size());

	rook.toPresence(rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle()));
	rook.received();
	EXPECT_EQ(1, presencePeerIsOnline(rook.handle));
	// A peer may be silent for exactly 60 s and is offline one millisecond later. Our own pings in
	// between do not keep it online; only frames from the friend do.
	advance(60000);
	presenceTick();
	EXPECT_EQ(PRESENCE_ONLINE_IDLE, presencePeerByHandle(rook.handle)->state);
	advance(1);
	presenceTick();
	EXPECT_EQ(PRESENCE_OFFLINE, presencePeerByHandle(rook.handle)->state);
	EXPECT_EQ(0, presencePeerIsOnline(rook.handle));
}

TEST_F(Presence, AppearOfflineSendsNoPingsButAnswers)
{
	Peer rook("Rook");
	rook.befriend();
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 100000));
	socialVisibilitySet(SOCIAL_VIS_APPEAR_OFFLINE);
	loadAgent();
	EXPECT_EQ(PRESENCE_APPEAR_OFFLINE, presenceGetLocalState());
	// The chosen visibility masks this state: the local state still reads appear-offline, and
	// neither pings nor pongs reveal the match.
	presenceSetLocalState(PRESENCE_IN_MATCH);
	presenceTick();
	EXPECT_EQ(PRESENCE_APPEAR_OFFLINE, presenceGetLocalState());
	EXPECT_TRUE(rook.received().empty());

	// Over the real socket: the tick drains Rook's ping and answers it.
	const std::vector<u8> ping = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle(), 0, 42);
	ASSERT_EQ((s32)ping.size(), platUdpSendTo(rook.sock, loopback(), presenceLocalPort(), ping.data(), (u32)ping.size()));
	ASSERT_EQ(0, platUdpWaitReadable(rook.sock, 50)) << "nothing before the tick";
	presenceTick();
	const auto got = rook.received();
	ASSERT_EQ(1u, got.size());
	EXPECT_EQ(PRESENCE_KIND_PONG, got[0][6]);
	EXPECT_EQ(PRESENCE_APPEAR_OFFLINE, got[0][7]);
	EXPECT_EQ(42u, rd32(&got[0][20]));
}

TEST_F(Presence, ShutdownSaysByeToConfirmedPeers)
{
	Peer rook("Rook");
	rook.befriend();
	loadAgent();
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 100000));
	presenceTick();
	const auto pings = rook.received();
	ASSERT_EQ(1u, pings.size());
	// The pong confirms Rook's address with our nonce, and this makes him a peer to say goodbye
	// to.
	rook.toPresence(rook.presence(PRESENCE_KIND_PONG, PRESENCE_ONLINE_IDLE, socialMyHandle(), 0, rd32(&pings[0][20])));
	presenceShutdown();
	const auto got = rook.received();
	ASSERT_EQ(1u, got.size());
	EXPECT_EQ(PRESENCE_KIND_BYE, got[0][6]);
	EXPECT_EQ(0u, rd32(&got[0][20]));
	EXPECT_EQ(PRESENCE_OFFLINE, presenceGetLocalState());
	// A port of 0 shows that the service no longer has an open socket.
	EXPECT_EQ(0, presenceLocalPort());
}

TEST_F(Presence, SocketsBindTheBindAddress)
{
	Peer rook("Rook");
	rook.befriend();
	snprintf(g_NetBindAddr, sizeof(g_NetBindAddr), "127.0.0.1");
	// SetUp already opened the sockets, so presence is started again to bind with the address just
	// set. The global is cleared right afterwards, or later tests in this binary would bind to it
	// too.
	presenceInit();
	g_NetBindAddr[0] = '\0';
	const std::vector<u8> ping = rook.presence(PRESENCE_KIND_PING, PRESENCE_ONLINE_IDLE, socialMyHandle(), 0, 5);
	// 127.0.0.2 reaches this machine, but not a socket bound to 127.0.0.1.
	ASSERT_EQ((s32)ping.size(), platUdpSendTo(rook.sock, htonl(0x7f000002u), presenceLocalPort(), ping.data(), (u32)ping.size()));
	presenceTick();
	EXPECT_TRUE(rook.received().empty());
	EXPECT_EQ(nullptr, presencePeerByHandle(rook.handle));
	// The very same bytes through the bound address are answered. This shows that the earlier
	// silence came from the destination address and not from the frame.
	ASSERT_EQ((s32)ping.size(), platUdpSendTo(rook.sock, loopback(), presenceLocalPort(), ping.data(), (u32)ping.size()));
	ASSERT_EQ(0, platUdpWaitReadable(rook.sock, 50));
	presenceTick();
	EXPECT_EQ(1u, rook.received().size());
}

TEST(PresenceNames, StateNames)
{
	// The position in this array is the numeric state value, so a reordered enum fails here.
	// Values just outside either end must give "?" rather than read past the table.
	const char *want[] = { "offline", "bootstrap", "online", "in-match", "in-mission", "spectating", "appear-offline" };
	for (int i = 0; i < 7; i++) {
		EXPECT_STREQ(want[i], presenceStateName(i));
	}
	EXPECT_STREQ("?", presenceStateName(7));
	EXPECT_STREQ("?", presenceStateName(-1));
}

TEST(PeerSockets, ServicesOfTwoGamesOnOneMachineGetTwoPorts)
{
	u16 a = 0, b = 0;
	// Port 0 lets the system pick a free one, returned in a. The second call then asks for exactly
	// that port while it is still held.
	const s32 first = platUdpOpenService(htonl(INADDR_LOOPBACK), 0, PLAT_UDP_FALLBACK_PORT, &a);
	ASSERT_GE(first, 0);
	const s32 second = platUdpOpenService(htonl(INADDR_LOOPBACK), a, PLAT_UDP_FALLBACK_PORT, &b);
	ASSERT_GE(second, 0);
	EXPECT_NE(a, b) << "the taken port falls back to a free one";
	EXPECT_EQ(-2, platUdpOpenService(htonl(INADDR_LOOPBACK), a, 0, &b)) << "without the fallback the bind fails";
	// With address reuse both would share the port, and one would hear nothing.
	const s32 r1 = platUdpOpenService(htonl(INADDR_LOOPBACK), 0, PLAT_UDP_REUSE_ADDR, &a);
	ASSERT_GE(r1, 0);
	const s32 r2 = platUdpOpenService(htonl(INADDR_LOOPBACK), a, PLAT_UDP_REUSE_ADDR, &b);
	EXPECT_GE(r2, 0);
	EXPECT_EQ(a, b);
	for (s32 s : { first, second, r1, r2 }) {
		platUdpClose(s);
	}
}

TEST(PeerSockets, DrainStopsAtItsCap)
{
	u16 port = 0;
	const s32 rx = platUdpOpenService(htonl(INADDR_LOOPBACK), 0, 0, &port);
	const s32 tx = platUdpOpen(htonl(INADDR_LOOPBACK), 0);
	ASSERT_GE(rx, 0);
	for (int i = 0; i < 5; i++) {
		const u8 d[3] = { (u8)i, 1, 2 };
		ASSERT_EQ(3, platUdpSendTo(tx, htonl(INADDR_LOOPBACK), port, d, 3));
	}
	ASSERT_EQ(1, platUdpWaitReadable(rx, 1000));
	std::vector<int> seen;
	// A lambda without captures converts to a plain function pointer, so the vector has to travel
	// through the user argument.
	auto fn = [](void *user, const u8 *data, u32 len, u32, u16) {
		EXPECT_EQ(3u, len);
		static_cast<std::vector<int> *>(user)->push_back(data[0]);
	};
	u8 buf[16];
	// The cap counts datagrams. The first call takes three and leaves two in the socket's queue
	// for the next, and an empty queue gives 0 without blocking. The recorded first bytes show
	// that none was lost or repeated at the cap.
	EXPECT_EQ(3, platUdpDrain(rx, buf, sizeof(buf), 3, fn, &seen));
	EXPECT_EQ(2, platUdpDrain(rx, buf, sizeof(buf), 100, fn, &seen));
	EXPECT_EQ(0, platUdpDrain(rx, buf, sizeof(buf), 100, fn, &seen));
	EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3, 4 }), seen);
	platUdpClose(rx);
	platUdpClose(tx);
}

} // namespace
