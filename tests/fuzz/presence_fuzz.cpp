// Feeds arbitrary datagrams to the presence and chat receive paths. The
// first byte's low bit writes a known friend's handle and the local handle
// into the sender and target fields, so inputs reach the binding and
// signature checks and not only the stranger check; nothing outside the
// datagram is read and the tables stay in bounds.
#include <stdint.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chat.h"
#include "identity.h"
#include "peer_fuzz_home.h"
#include "presence.h"
#include "social.h"

static u32 s_Friend;

static void s_setup(void)
{
	peerfuzz::start("presence");
	s_Friend = 0x01020304u;
	peerfuzz::befriend(s_Friend, "Rook");
	g_PresenceBindPort = 0;
	g_ChatBindPort = 0;
	presenceInit();
	chatInit();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (s_setup(), true);
	(void)ready;
	std::vector<u8> d(data, data + size);
	if (size >= 16 && (data[0] & 1)) {
		for (int i = 0; i < 4; i++) {
			d[8 + i] = (u8)(s_Friend >> (8 * i));
			d[12 + i] = (u8)(socialMyHandle() >> (8 * i));
		}
	}
	if (size >= 6) {
		memcpy(d.data(), (data[0] & 2) ? "QVCHT" : "QVPRS", 5);
	}
	const u32 addr = size >= 2 ? (u32)data[size - 1] << 24 | 0x7f : 0x0100007fu;
	presenceReceiveDatagram(d.data(), (u32)d.size(), addr, 27105);
	chatReceiveDatagram(d.data(), (u32)d.size(), addr, 27106);
	if (presenceInviteCount() < 0 || presenceInviteCount() > PRESENCE_MAX_INVITES
			|| chatHistoryCount(s_Friend) > CHAT_HISTORY_MAX) {
		__builtin_trap();
	}
	return 0;
}
