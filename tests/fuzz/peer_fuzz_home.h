#ifndef QV_TESTS_FUZZ_PEER_FUZZ_HOME_H
#define QV_TESTS_FUZZ_PEER_FUZZ_HOME_H
/*
 * What the peer services' fuzz targets start from: a per-user folder of
 * their own under /tmp (removed at exit), the identity and the social store
 * started, and friends added by handle.
 */
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ed25519.h"
#include "identity.h"
#include "social.h"

namespace peerfuzz {

inline std::string &home()
{
	static std::string h;
	return h;
}

inline void removeHome(void)
{
	std::error_code ec;
	std::filesystem::remove_all(home(), ec);
}

/* The folder "/tmp/qv_<tag>_fuzz_XXXXXX" as the per-user folder, then the identity and the store. */
inline void start(const char *tag)
{
	std::string dir = std::string("/tmp/qv_") + tag + "_fuzz_XXXXXX";
	if (mkdtemp(dir.data())) {
		home() = dir;
		setenv("XDG_DATA_HOME", dir.c_str(), 1);
		atexit(removeHome);
	}
	identityInit();
	socialInit();
}

/* A friend of that handle and agent name in the store. */
inline void befriend(u32 handle, const char *agent)
{
	char code[96];
	if (socialEncodeHandle(handle, code, sizeof(code)) == 0) {
		socialFriendAdd(code, agent);
	}
}

/* A friend with a key of its own: the key pair, and its handle bound to the key and agent name. */
inline u32 befriendWithKey(const char *agent, u8 priv[32], u8 pub[32])
{
	ed25519GenerateKeypair(priv, pub);
	const u32 handle = socialDeriveHandleFromPubkeyAgent(pub, agent);
	befriend(handle, agent);
	return handle;
}

} // namespace peerfuzz

#endif
