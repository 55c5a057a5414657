// Feeds arbitrary datagrams to the LAN announce receive path: the cache
// stays within its 64 entries, a lookup of any handle in an input stays in
// bounds, and nothing but a well-formed announce of protocol 51 from
// someone else is ever cached.
#include "p2p_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (p2pfuzz::setup("p2p_lan"), true);
	(void)ready;
	std::vector<u8> d = p2pfuzz::shaped(data, size, "QVLAN");
	const u32 handle = d.size() >= 12 ? (u32)d[8] | (u32)d[9] << 8 | (u32)d[10] << 16 | (u32)d[11] << 24 : 0;
	const s32 before = p2pLanLookup(handle, nullptr, nullptr);
	p2pLanReceiveDatagram(d.data(), (u32)d.size(), p2pfuzz::source(data, size), 27101);
	const s32 after = p2pLanLookup(handle, nullptr, nullptr);
	if (after && !before) {
		const bool wellFormed = d.size() == 32 && memcmp(d.data(), "QVLAN", 5) == 0 && d[5] == 1 && !(d[6] & 3)
			&& d[18] == 51 && d[19] == 0 && handle && handle != socialMyHandle() && handle != p2pfuzz::kBlocked;
		if (!wellFormed) {
			__builtin_trap();
		}
	}
	// The clock moves now and then, so entries also age out.
	if (size && data[0] & 8) {
		p2pfuzz::nowMs() += 5000;
	}
	p2pLanTick();
	return 0;
}
