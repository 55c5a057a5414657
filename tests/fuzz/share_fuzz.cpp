// Feeds arbitrary bytes to the share service's receive path and to its
// public list loader. The first byte chooses: 0-1 the rest goes in as a
// datagram as it is (a known friend's handle written into the sender field
// for 1, so inputs reach the binding and signature checks); 2-5 the rest
// becomes the payload of a frame of kind 1-4 that friend signed, so the
// manifest, statistics and request readers take arbitrary payloads (the
// clock moves past the sender's allowance each time, and the friend is
// followed as a listening-room host); 6-7 the rest is the text of the
// public list file. Nothing outside the input is read and the tables stay
// in bounds.
#include <stdint.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ed25519.h"
#include "identity.h"
#include "listenroom.h"
#include "peer_fuzz_home.h"
#include "share.h"
#include "social.h"

namespace {

u8 s_Priv[32], s_Pub[32];
u32 s_Friend;
u32 s_Clock = 1000;

u32 s_msClock(void)
{
	return s_Clock;
}

void s_setup(void)
{
	peerfuzz::start("share");
	s_Friend = peerfuzz::befriendWithKey("Rook", s_Priv, s_Pub);
	g_ShareMsClock = s_msClock;
	g_ShareBindPort = 0;
	shareInit();
	listeningRoomInit();
}

std::vector<u8> s_signed(u8 kind, const uint8_t *data, size_t size)
{
	const size_t len = size > SHARE_PAYLOAD_MAX ? SHARE_PAYLOAD_MAX : size;
	std::vector<u8> fr(SHARE_FRAME_OVERHEAD + len, 0);
	memcpy(fr.data(), "QVSHR", 5);
	fr[5] = SHARE_FRAME_VERSION;
	fr[6] = kind;
	const u32 me = socialMyHandle();
	for (int i = 0; i < 4; i++) {
		fr[8 + i] = (u8)(s_Friend >> (8 * i));
		fr[12 + i] = (u8)(me >> (8 * i));
	}
	fr[20] = (u8)len;
	fr[21] = (u8)(len >> 8);
	if (len) {
		memcpy(&fr[SHARE_HEADER_SIZE], data, len);
	}
	memcpy(&fr[SHARE_HEADER_SIZE + len], s_Pub, 32);
	std::vector<u8> msg(fr.begin(), fr.begin() + (long)(SHARE_HEADER_SIZE + len + 32));
	msg.insert(msg.end(), g_ShareDomainTag, g_ShareDomainTag + SHARE_TAG_SIZE);
	ed25519Sign(s_Priv, msg.data(), msg.size(), &fr[SHARE_HEADER_SIZE + len + 32]);
	return fr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (s_setup(), true);
	(void)ready;
	if (size < 1) {
		return 0;
	}
	const u8 mode = data[0] % 8;
	data++;
	size--;
	s_Clock += 5001;
	if (mode <= 1) {
		std::vector<u8> d(data, data + size);
		if (mode == 1 && d.size() >= 12) {
			for (int i = 0; i < 4; i++) {
				d[8 + i] = (u8)(s_Friend >> (8 * i));
			}
		}
		shareReceiveDatagram(d.data(), (u32)d.size(), 0x0100007fu, 27109);
	} else if (mode <= 5) {
		if (listeningRoomHostHandle() != s_Friend) {
			listeningRoomSubscribe(s_Friend);
		}
		const std::vector<u8> fr = s_signed((u8)(mode - 1), data, size);
		shareReceiveDatagram(fr.data(), (u32)fr.size(), 0x0100007fu, 27109);
	} else {
		sharePublicListApplyText((const char *)data, (u32)size);
		if (shareModPublicCount() < 0 || shareModPublicCount() > SHARE_MAX_PUBLIC) {
			__builtin_trap();
		}
		for (s32 i = 0; i < shareModPublicCount(); i++) {
			if (!shareModIdIsSafe(shareModPublicIdAt(i)) || strlen(shareModPublicNameAt(i)) > 63) {
				__builtin_trap();
			}
		}
	}
	if (shareAggregateModCount() < 0 || shareAggregateModCount() > SHARE_MAX_AGGREGATE
			|| listeningRoomTrackCount() < 0 || listeningRoomTrackCount() > LR_MAX_TRACKS) {
		__builtin_trap();
	}
	return 0;
}
