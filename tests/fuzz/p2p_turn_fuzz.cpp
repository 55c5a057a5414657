// Feeds arbitrary datagrams to the relay tier's receive path, beside a
// pair waiting on the relay tier for the allocate's acknowledgement from
// 127.0.0.2: bit 3 of the first byte writes that attempt's nonce. Only an
// acknowledgement of at least 24 bytes from the relay may open the pair,
// and then relayed, at the relay's address.
#include "p2p_fuzz_setup.h"

static u32 s_Pair;
static u32 s_Nonce;

static void s_freshPair(void)
{
	if (s_Pair) {
		p2pPairCancel(s_Pair);
	}
	// No hint: every tier before the relay fails at once once LAN has passed.
	s_Pair = p2pPairBegin(p2pfuzz::kFriend, 0, 0);
	p2pfuzz::nowMs() += P2P_TIER_TIMEOUT_MS;
	p2pTick();
	s_Nonce = (s_Pair << 8) ^ p2pfuzz::nowMs();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (p2pfuzz::setup("p2p_turn"), p2pTurnRegisterCandidate(0x0DDu, p2pfuzz::kHint, 27104, 100), true);
	(void)ready;
	if (p2pPairGetState(s_Pair) != P2P_PAIR_WORKING) {
		s_freshPair();
	}
	std::vector<u8> d = p2pfuzz::shaped(data, size, "QVTRN");
	if (d.size() >= 20 && (data[0] & 8)) {
		for (int i = 0; i < 4; i++) {
			d[16 + i] = (u8)(s_Nonce >> (8 * i));
		}
	}
	const u32 from = p2pfuzz::source(data, size);
	p2pTurnReceiveDatagram(d.data(), (u32)d.size(), from, 27104);
	if (p2pPairGetState(s_Pair) == P2P_PAIR_OPEN) {
		p2p_endpoint_t ep;
		const u8 relay[4] = {0x7F, 0, 0, 2};
		if (!p2pPairGetEndpoint(s_Pair, &ep) || memcmp(&from, relay, 4) != 0 || d.size() < 24 || d[6] != 1
			|| ep.flags != P2P_EP_RELAYED || ep.relay_ipv4 != p2pfuzz::kHint || ep.ipv4 || ep.port) {
			__builtin_trap();
		}
		s_freshPair();
	}
	p2pfuzz::checkLadder();
	return 0;
}
