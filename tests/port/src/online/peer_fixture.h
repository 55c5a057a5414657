#ifndef QV_TESTS_ONLINE_PEER_FIXTURE_H
#define QV_TESTS_ONLINE_PEER_FIXTURE_H
/*
 * What the presence and chat tests share: a fresh per-user folder with a
 * new identity and a ready social store, one clock of the test's own for
 * both services and the store, and friends that are real peers: their own
 * Ed25519 keys, their own UDP socket on loopback, and frames built and
 * signed here as the protocol describes them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chat.h"
#include "ed25519.h"
#include "identity.h"
#include "log_fixture.h"
#include "net_platform.h"
#include "platform.h"
#include "presence.h"
#include "social.h"

namespace peerfix {

inline u32 &clockMs()
{
	static u32 v = 1000;
	return v;
}
inline u64 &clockUnix()
{
	static u64 v = 1700000000;
	return v;
}
inline u32 msClock(void)
{
	return clockMs();
}
inline u64 unixClock(void)
{
	return clockUnix();
}
/* Moves both clocks on. */
inline void advance(u32 ms)
{
	clockMs() += ms;
	clockUnix() += ms / 1000;
}

inline u32 loopback()
{
	return htonl(INADDR_LOOPBACK);
}

inline std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

inline std::string shell(const std::string &cmd)
{
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return out;
	}
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	pclose(p);
	return out;
}

inline std::string textOf(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

inline bool FileExists(const std::string &path)
{
	return platFileSize(path.c_str()) >= 0;
}

inline std::string codeOf(u32 handle)
{
	char buf[96];
	EXPECT_EQ(0, socialEncodeHandle(handle, buf, sizeof(buf)));
	return buf;
}

inline void wr16(u8 *p, u16 v)
{
	p[0] = (u8)v;
	p[1] = (u8)(v >> 8);
}
inline void wr32(u8 *p, u32 v)
{
	for (int i = 0; i < 4; i++) {
		p[i] = (u8)(v >> (8 * i));
	}
}
inline u16 rd16(const u8 *p)
{
	return (u16)(p[0] | p[1] << 8);
}
inline u32 rd32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}
inline u64 rd64(const u8 *p)
{
	return (u64)rd32(p) | (u64)rd32(p + 4) << 32;
}

/* A friend on loopback with keys and a socket of its own. */
struct Peer {
	u8 priv[32], pub[32];
	std::string name;
	u32 handle = 0;
	s32 sock = -1;
	u16 port = 0;

	explicit Peer(const char *agent)
		: name(agent)
	{
		EXPECT_EQ(1, ed25519GenerateKeypair(priv, pub));
		handle = socialDeriveHandleFromPubkeyAgent(pub, agent);
		sock = platUdpOpen(loopback(), 0);
		port = platUdpLocalPort(sock);
	}
	~Peer() { platUdpClose(sock); }
	Peer(const Peer &) = delete;
	Peer &operator=(const Peer &) = delete;

	/* Added as a friend under its agent name. */
	void befriend() { EXPECT_EQ(1, socialFriendAdd(codeOf(handle).c_str(), name.c_str())); }

	std::vector<u8> presence(u8 kind, u8 state, u32 target, u8 arg = 0, u32 nonce = 0) const
	{
		std::vector<u8> f(PRESENCE_FRAME_SIZE, 0);
		memcpy(f.data(), "QVPRS", 5);
		f[5] = PRESENCE_FRAME_VERSION;
		f[6] = kind;
		f[7] = state;
		wr32(&f[8], handle);
		wr32(&f[12], target);
		wr16(&f[16], 51);
		f[18] = arg;
		f[19] = 0;
		wr32(&f[20], nonce);
		memcpy(&f[24], name.c_str(), name.size() < 15 ? name.size() : 15);
		memcpy(&f[88], pub, 32);
		sign(f, PRESENCE_SIGNED_SIZE, g_PresenceDomainTag, PRESENCE_TAG_SIZE, 120);
		return f;
	}

	std::vector<u8> chat(u32 target, u64 msgId, u16 seq, u16 count, const std::string &chunk) const
	{
		std::vector<u8> f(CHAT_FRAME_SIZE, 0);
		memcpy(f.data(), "QVCHT", 5);
		f[5] = CHAT_FRAME_VERSION;
		wr32(&f[8], handle);
		wr32(&f[12], target);
		for (int i = 0; i < 8; i++) {
			f[16 + i] = (u8)(msgId >> (8 * i));
		}
		wr16(&f[24], (u16)chunk.size());
		wr16(&f[26], seq);
		wr16(&f[28], count);
		memcpy(&f[32], chunk.data(), chunk.size() < 192 ? chunk.size() : 192);
		memcpy(&f[224], pub, 32);
		sign(f, CHAT_SIGNED_SIZE, g_ChatDomainTag, CHAT_TAG_SIZE, 256);
		return f;
	}

	void sign(std::vector<u8> &f, size_t body, const u8 *tag, size_t tagLen, size_t sigAt) const
	{
		std::vector<u8> msg(f.begin(), f.begin() + (long)body);
		msg.insert(msg.end(), tag, tag + tagLen);
		EXPECT_EQ(1, ed25519Sign(priv, msg.data(), msg.size(), &f[sigAt]));
	}

	/* Every datagram waiting on the peer's socket. */
	std::vector<std::vector<u8>> received()
	{
		std::vector<std::vector<u8>> out;
		u8 buf[2048];
		u32 a;
		u16 p;
		while (platUdpWaitReadable(sock, 200) == 1) {
			const s32 n = platUdpRecvFrom(sock, buf, sizeof(buf), &a, &p);
			if (n <= 0) {
				break;
			}
			out.emplace_back(buf, buf + n);
		}
		return out;
	}

	/* Hands a frame to a receive path as if it came from this peer's socket. */
	void toPresence(const std::vector<u8> &f) const { presenceReceiveDatagram(f.data(), (u32)f.size(), loopback(), port); }
	void toChat(const std::vector<u8> &f) const { chatReceiveDatagram(f.data(), (u32)f.size(), loopback(), port); }
};

/* A fresh home, identity and store on the test's clocks; both services
 * on free ports. */
class Online : public ::testing::Test {
protected:
	std::string home;

	void SetUp() override
	{
		const std::string xdg = cwd() + "/xdg";
		ASSERT_EQ(0, system(("rm -rf '" + xdg + "' && mkdir -p '" + xdg + "/qorvanevell'").c_str()));
		setenv("XDG_DATA_HOME", xdg.c_str(), 1);
		home = xdg + "/qorvanevell";
		identityResetForTest();
		socialResetForTest();
		presenceResetForTest();
		chatResetForTest();
		identityInit();
		socialInit();
		clockMs() = 1000;
		clockUnix() = 1700000000;
		g_SocialUnixClock = unixClock;
		g_PresenceMsClock = msClock;
		g_ChatMsClock = msClock;
		g_PresenceBindPort = 0;
		g_ChatBindPort = 0;
	}

	void TearDown() override
	{
		presenceResetForTest();
		chatResetForTest();
		socialResetForTest();
		identityResetForTest();
	}

	std::string chatFile(u32 handle)
	{
		char path[600];
		chatHistoryPath(handle, path, sizeof(path));
		return path;
	}

	/* A file as python3's json module reads it, printed back as JSON. */
	std::string py(const std::string &path, const std::string &expr)
	{
		return shell(std::string(QV_PYTHON3) + " -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" + expr
			+ ")' '" + path + "' 2>&1");
	}
};

} // namespace peerfix

#endif
