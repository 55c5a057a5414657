#ifndef QV_TESTS_NET_LOOPBACK_H
#define QV_TESTS_NET_LOOPBACK_H
/*
 * Our server in this process against raw peers on loopback: frames of the
 * server run with the peers' hosts serviced until a condition holds, and the
 * CLC_AUTH a raw peer joins with.
 */
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "net_internal.h"
#include "net_rawpeer.h"
#include "romdata.h"
#include "strutil.h"

namespace netloop {

/* The wall clock only bounds a wait for a condition that never comes. */
inline bool runUntil(std::vector<netraw::RawPeer *> peers, const std::function<bool()> &cond, int ms = 5000)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (std::chrono::steady_clock::now() < end) {
		netStartFrame();
		netEndFrame();
		for (netraw::RawPeer *p : peers) {
			p->pump();
		}
		if (cond()) {
			return true;
		}
	}
	return false;
}

/* A join for the loaded ROM, with no password and an empty cookie. */
inline std::vector<u8> clcAuth(const std::string &name)
{
	std::vector<u8> mem(600);
	netbuf b = {mem.data(), (u32)mem.size(), 0, 0, 0};
	netbufWriteU8(&b, CLC_AUTH);
	netbufWriteStr(&b, name.c_str());
	netbufWriteU32(&b, utilCrc32(g_RomName));
	netbufWriteStr(&b, "");
	netbufWriteU8(&b, 1);
	u8 cookie[16] = {};
	netbufWriteData(&b, cookie, 16);
	mem.resize(b.wp);
	return mem;
}

} // namespace netloop

#endif
