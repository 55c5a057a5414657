#ifndef QV_TESTS_FUZZ_P2P_FUZZ_SETUP_H
#define QV_TESTS_FUZZ_P2P_FUZZ_SETUP_H
/*
 * What the peer-pair tiers' fuzz targets share: a home with an identity, a
 * store with one friend and one blocked handle, the ladder up on a clock
 * that stands still (so nonces are known), every tier socket on 127.0.0.1
 * and announces off. Inputs come from 127.x.y.z only: a tier answers a
 * probe at its source, and an answer must not leave the machine.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "config.h"
#include "p2p.h"
#include "peer_fuzz_home.h"

namespace p2pfuzz {

inline u32 &nowMs()
{
	static u32 v = 100000;
	return v;
}
inline u32 clock(void)
{
	return nowMs();
}

constexpr u32 kFriend = 0x01020304u;
constexpr u32 kBlocked = 0x0B0B0B0Bu;
/* The hint of the fuzzed pair: the address its acknowledgements come from. */
constexpr u32 kHint = 0x7F000002u;

inline void setup(const char *tag)
{
	peerfuzz::start(tag);
	peerfuzz::befriend(kFriend, "Rook");
	char code[96];
	if (socialEncodeHandle(kBlocked, code, sizeof(code)) == 0) {
		socialBlockAdd(code, "Spam");
	}
	g_P2pMsClock = clock;
	g_P2pBindIpv4 = 0x7F000001u;
	g_P2pLanPort = 0;
	configSetFromString("Net.P2P.LanAnnounceAddr", "");
	p2pInit();
}

/* A source on loopback picked by the input's last byte (network byte order). */
inline u32 source(const uint8_t *data, size_t size)
{
	const u32 host = size ? 0x7F000000u | data[size - 1] : 0x7F000001u;
	const u8 b[4] = {(u8)(host >> 24), (u8)(host >> 16), (u8)(host >> 8), (u8)host};
	u32 net;
	memcpy(&net, b, 4);
	return net;
}

/* The input's first byte picks what it overwrites so that inputs reach
 * past the size, magic and version checks: bit 0 writes the magic and
 * version, bit 1 a known handle (friend, blocked) at offset 8. */
inline std::vector<u8> shaped(const uint8_t *data, size_t size, const char *magic, size_t handleAt = 8)
{
	std::vector<u8> d(data, data + size);
	if (size >= 6 && (data[0] & 1)) {
		memcpy(d.data(), magic, 5);
		d[5] = 1;
	}
	if (size >= handleAt + 4 && (data[0] & 2)) {
		const u32 h = (data[0] & 4) ? kBlocked : kFriend;
		for (int i = 0; i < 4; i++) {
			d[handleAt + i] = (u8)(h >> (8 * i));
		}
	}
	return d;
}

/* Every pair is still in its table and its state one of the four. */
inline void checkLadder(void)
{
	if (p2pPairCount() < 0 || p2pPairCount() > P2P_MAX_PAIRS) {
		__builtin_trap();
	}
	for (s32 i = 0; i < p2pPairCount(); i++) {
		const p2p_pair_state_t st = p2pPairGetState(p2pPairIdAt(i));
		if (st < P2P_PAIR_IDLE || st > P2P_PAIR_FAILED) {
			__builtin_trap();
		}
	}
}

} // namespace p2pfuzz

#endif
