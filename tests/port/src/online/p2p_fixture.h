#ifndef QV_TESTS_ONLINE_P2P_FIXTURE_H
#define QV_TESTS_ONLINE_P2P_FIXTURE_H
/*
 * What the ladder's and the tiers' tests share: the peer services' home
 * with an identity and a social store (peer_fixture.h), the ladder on a
 * clock of the test's own, loopback addresses of this process's own (so
 * tests running side by side never share an address and port), and the
 * python3 peer of tests/fixtures/p2p_peer.py as a child process whose
 * output lines the test waits on.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include "config.h"
#include "p2p.h"
#include "peer_fixture.h"

namespace p2pfix {

inline u32 &nowMs()
{
	static u32 v = 50000;
	return v;
}
inline u32 clock(void)
{
	return nowMs();
}

/* 127.a.b.c, host order, unique to this process; k (0..3) picks one of four. */
inline u32 ownAddr(u32 k)
{
	const u32 base = (u32)getpid() & 0x3FFFFFu;
	return 0x7F000000u | (1u + ((base >> 14) & 0x7Fu)) << 16 | ((base >> 6) & 0xFFu) << 8 | ((base & 0x3Fu) << 2 | (k & 3u));
}

inline std::string dotted(u32 host)
{
	char buf[32];
	snprintf(buf, sizeof(buf), "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF);
	return buf;
}

/* The python3 peer: started with its arguments, its lines read as they come. */
struct PyPeer {
	pid_t pid = -1;
	int in = -1, out = -1;
	std::string pending;

	explicit PyPeer(const std::vector<std::string> &args)
	{
		int toChild[2], fromChild[2];
		if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
			ADD_FAILURE() << "pipe";
			return;
		}
		pid = fork();
		if (pid == 0) {
			dup2(toChild[0], 0);
			dup2(fromChild[1], 1);
			close(toChild[1]);
			close(fromChild[0]);
			std::vector<char *> argv;
			std::string py = QV_PYTHON3, script = QV_P2P_PEER;
			argv.push_back(py.data());
			argv.push_back(script.data());
			std::vector<std::string> copy = args;
			for (std::string &a : copy) {
				argv.push_back(a.data());
			}
			argv.push_back(nullptr);
			execv(py.c_str(), argv.data());
			_exit(127);
		}
		close(toChild[0]);
		close(fromChild[1]);
		in = toChild[1];
		out = fromChild[0];
	}

	~PyPeer()
	{
		if (in >= 0) {
			close(in); // the peer ends when its input closes
		}
		if (pid > 0) {
			int st = 0;
			waitpid(pid, &st, 0);
		}
		if (out >= 0) {
			close(out);
		}
	}

	/* The next line that contains text; "" when the peer ended first. */
	std::string waitFor(const std::string &text)
	{
		for (;;) {
			size_t nl;
			while ((nl = pending.find('\n')) != std::string::npos) {
				std::string line = pending.substr(0, nl);
				pending.erase(0, nl + 1);
				if (line.find(text) != std::string::npos) {
					return line;
				}
			}
			char buf[512];
			const ssize_t n = read(out, buf, sizeof(buf));
			if (n <= 0) {
				return "";
			}
			pending.append(buf, (size_t)n);
		}
	}
};

/* The home, the ladder up on the test's clock, every tier socket on this
 * process's first address, announces off. */
class P2p : public peerfix::Online {
protected:
	p2p_tier_ops_t savedOps[P2P_TIER_COUNT];

	void SetUp() override
	{
		Online::SetUp();
		memcpy(savedOps, g_P2pTierOps, sizeof(savedOps));
		p2pResetForTest();
		nowMs() = 50000;
		g_P2pMsClock = clock;
		g_P2pBindIpv4 = ownAddr(0);
		g_P2pLanPort = 0;
		configSetFromString("Net.P2P.LanAnnounceAddr", "");
		p2pInit();
	}

	void TearDown() override
	{
		p2pResetForTest();
		memcpy(g_P2pTierOps, savedOps, sizeof(savedOps));
		g_P2pMsClock = nullptr;
		g_P2pBindIpv4 = 0;
		g_P2pLanPort = P2P_LAN_PORT;
		g_P2pDirectPort = P2P_DIRECT_PORT;
		g_P2pIcePort = P2P_ICE_PORT;
		g_P2pTurnPort = P2P_TURN_PORT;
		configSetFromString("Net.P2P.LanAnnounceAddr", "255.255.255.255");
		Online::TearDown();
	}

	static void advance(u32 ms) { nowMs() += ms; }

	static p2p_pair_diag_t diag(u32 id)
	{
		p2p_pair_diag_t d;
		memset(&d, 0, sizeof(d));
		EXPECT_EQ(1, p2pPairDiag(id, &d));
		return d;
	}

	/* A QVLAN frame as a friend sends it (listen address host order). */
	static std::vector<u8> announce(u32 handle, u8 flags = 0, u16 proto = 51, u32 listen = 0, u16 port = 27101)
	{
		std::vector<u8> f(32, 0);
		memcpy(f.data(), "QVLAN", 5);
		f[5] = 1;
		f[6] = flags;
		peerfix::wr32(&f[8], handle);
		peerfix::wr32(&f[12], listen);
		peerfix::wr16(&f[16], port);
		peerfix::wr16(&f[18], proto);
		return f;
	}
};

} // namespace p2pfix

#endif
