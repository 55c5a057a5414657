// Feeds arbitrary datagrams to the candidate tier's receive path, beside a
// candidate set of three peer candidates (127.0.0.2 to 127.0.0.4): bit 3
// of the first byte writes a nonce of the set (that of the candidate at
// the input's source, which the last byte picks, when it is one), so
// acknowledgements reach the index and source checks. Only an
// acknowledgement from the candidate its nonce names may open the pair.
#include "p2p_fuzz_setup.h"

static u32 s_Pair;

static void s_freshPair(void)
{
	if (s_Pair) {
		p2pPairCancel(s_Pair);
		// The old set ends at its own deadline.
		p2pfuzz::nowMs() += P2P_TIER_TIMEOUT_MS + 1;
		p2pTick();
	}
	s_Pair = p2pPairBegin(p2pfuzz::kFriend, p2pfuzz::kHint, 27105);
	for (u32 i = 0; i < 3; i++) {
		p2pIceAddPeerCandidate(s_Pair, 0x7F000002u + i, 27103);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (p2pfuzz::setup("p2p_ice"), true);
	(void)ready;
	if (p2pPairGetState(s_Pair) != P2P_PAIR_WORKING) {
		s_freshPair();
	}
	std::vector<u8> d = p2pfuzz::shaped(data, size, "QVICE");
	if (d.size() >= 16 && (data[0] & 8)) {
		// The set's nonce base is (pair << 4) ^ the clock at its creation.
		const u32 nonce = ((s_Pair << 4) ^ p2pfuzz::nowMs()) + (size ? (u32)(data[size - 1] - 2) % 4 : 0);
		for (int i = 0; i < 4; i++) {
			d[12 + i] = (u8)(nonce >> (8 * i));
		}
	}
	const u32 from = p2pfuzz::source(data, size);
	p2pIceReceiveDatagram(d.data(), (u32)d.size(), from, 27103);
	if (p2pPairGetState(s_Pair) == P2P_PAIR_OPEN) {
		p2p_endpoint_t ep;
		const u8 *f = (const u8 *)&from;
		const u32 fromHost = (u32)f[0] << 24 | (u32)f[1] << 16 | (u32)f[2] << 8 | f[3];
		if (!p2pPairGetEndpoint(s_Pair, &ep) || ep.ipv4 != fromHost || ep.flags != P2P_EP_ICE || d.size() != 16
			|| d[6] != 1) {
			__builtin_trap();
		}
		s_freshPair();
	}
	p2pfuzz::checkLadder();
	return 0;
}
