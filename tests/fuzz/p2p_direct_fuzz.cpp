// Feeds arbitrary datagrams to the direct tier's receive path, beside a
// pair waiting on the direct tier for its acknowledgement: bit 3 of the
// first byte writes that attempt's nonce, so acknowledgements reach the
// nonce and source checks. Only an acknowledgement from the probed address
// may open the pair.
#include "p2p_fuzz_setup.h"

static u32 s_Pair;
static u32 s_Nonce;

/* A pair on the direct tier, its probe sent (to 127.0.0.2, where nothing listens). */
static void s_freshPair(void)
{
	if (s_Pair) {
		p2pPairCancel(s_Pair);
	}
	s_Pair = p2pPairBegin(p2pfuzz::kFriend, p2pfuzz::kHint, 27105);
	p2pfuzz::nowMs() += P2P_TIER_TIMEOUT_MS;
	p2pTick();
	s_Nonce = (s_Pair << 16) ^ p2pfuzz::nowMs();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (p2pfuzz::setup("p2p_direct"), true);
	(void)ready;
	p2p_pair_diag_t diag;
	if (!p2pPairDiag(s_Pair, &diag) || diag.state != P2P_PAIR_WORKING || diag.current_tier != P2P_TIER_DIRECT) {
		s_freshPair();
	}
	std::vector<u8> d = p2pfuzz::shaped(data, size, "QVDIR");
	if (d.size() >= 16 && (data[0] & 8)) {
		for (int i = 0; i < 4; i++) {
			d[12 + i] = (u8)(s_Nonce >> (8 * i));
		}
	}
	const u32 from = p2pfuzz::source(data, size);
	p2pDirectReceiveDatagram(d.data(), (u32)d.size(), from, 27102);
	if (p2pPairGetState(s_Pair) == P2P_PAIR_OPEN) {
		const u8 hint[4] = {0x7F, 0, 0, 2};
		if (memcmp(&from, hint, 4) != 0 || d.size() != 16 || d[6] != 1) {
			__builtin_trap();
		}
		s_freshPair();
	}
	p2pfuzz::checkLadder();
	return 0;
}
