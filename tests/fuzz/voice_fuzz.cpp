// Feeds arbitrary datagrams to the voice receive path. The first byte
// chooses: with its low bit clear the rest goes in as it is (a known
// friend's handle written into the sender field when bit 1 is set, so
// inputs reach the binding and signature checks); with it set the rest
// becomes the kind, sequence number and payload of a frame that friend
// signed, so the Opus decoder and the eight-entry peer table take arbitrary
// packets from up to nine talkers. Nothing outside the datagram is read and
// the table stays in bounds. Audio goes to SDL's dummy driver.
#include <stdint.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ed25519.h"
#include "identity.h"
#include "peer_fuzz_home.h"
#include "social.h"
#include "voice.h"

namespace {

struct Friend {
	u8 priv[32], pub[32];
	u32 handle;
};

Friend s_Friends[9];
u32 s_Clock = 1000;

u32 s_msClock(void)
{
	return s_Clock;
}

void s_setup(void)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	peerfuzz::start("voice");
	for (int i = 0; i < 9; i++) {
		Friend &f = s_Friends[i];
		f.handle = peerfuzz::befriendWithKey(("TALKER" + std::to_string(i)).c_str(), f.priv, f.pub);
	}
	g_VoiceMsClock = s_msClock;
	g_VoiceBindPort = 0;
	voiceInit();
}

std::vector<u8> s_signed(const Friend &f, const uint8_t *data, size_t size)
{
	const u8 kind = size > 1 ? data[1] % 4 : 0;
	const u16 seq = size > 3 ? (u16)(data[2] | data[3] << 8) : 0;
	const size_t len = size > 4 ? (size - 4 > VOICE_MAX_PAYLOAD ? VOICE_MAX_PAYLOAD : size - 4) : 0;
	std::vector<u8> fr(VOICE_FRAME_OVERHEAD + len, 0);
	memcpy(fr.data(), "QVVOC", 5);
	fr[5] = VOICE_FRAME_VERSION;
	fr[6] = kind;
	for (int i = 0; i < 4; i++) {
		fr[8 + i] = (u8)(f.handle >> (8 * i));
	}
	fr[16] = (u8)seq;
	fr[17] = (u8)(seq >> 8);
	fr[18] = (u8)len;
	fr[19] = (u8)(len >> 8);
	if (len) {
		memcpy(&fr[20], data + 4, len);
	}
	memcpy(&fr[20 + len], f.pub, 32);
	std::vector<u8> msg(fr.begin(), fr.begin() + (long)(52 + len));
	msg.insert(msg.end(), g_VoiceDomainTag, g_VoiceDomainTag + VOICE_TAG_SIZE);
	ed25519Sign(f.priv, msg.data(), msg.size(), &fr[52 + len]);
	return fr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (s_setup(), true);
	(void)ready;
	if (!size) {
		return 0;
	}
	const Friend &f = s_Friends[(data[0] >> 2) % 9];
	std::vector<u8> d;
	if (data[0] & 1) {
		d = s_signed(f, data, size);
	} else {
		d.assign(data + 1, data + size);
		if (d.size() >= 12 && (data[0] & 2)) {
			for (int i = 0; i < 4; i++) {
				d[8 + i] = (u8)(f.handle >> (8 * i));
			}
		}
	}
	s_Clock += 7;
	voiceReceiveDatagram(d.data(), (u32)d.size(), 0x0100007fu, 27108);
	s32 used = 0;
	for (s32 i = 0; i < VOICE_MAX_PEERS; i++) {
		const voice_peer_t *p = voicePeerAt(i);
		used += p && p->handle;
		for (s32 j = 0; j < i; j++) {
			if (p->handle && voicePeerAt(j)->handle == p->handle) {
				__builtin_trap(); // one entry per talker
			}
		}
	}
	if (used > VOICE_MAX_PEERS || voicePeerAt(VOICE_MAX_PEERS)) {
		__builtin_trap();
	}
	return 0;
}
