// Feeds arbitrary datagrams to the file-transfer receive path. When the
// first byte's low bit is set the input becomes a whole frame from a real
// friend (its handle, the local handle as recipient, its key and a valid
// signature), so INIT, CHUNK, ACK and the rest reach the transfer tables
// and the inbox, not only the checks in front of them; a set second bit
// keeps the input's length as it is. The tables stay in bounds and no
// send ever starts from a received frame.
#include <stdint.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ed25519.h"
#include "filetransfer.h"
#include "identity.h"
#include "peer_fuzz_home.h"
#include "social.h"

static u8 s_Priv[32], s_Pub[32];
static u32 s_Friend;

static void s_setup(void)
{
	peerfuzz::start("filetransfer");
	s_Friend = peerfuzz::befriendWithKey("Rook", s_Priv, s_Pub);
	g_FileTransferBindPort = 0;
	fileTransferInit();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = (s_setup(), true);
	(void)ready;
	std::vector<u8> d(data, data + size);
	if (size >= 1 && (data[0] & 1)) {
		if (!(data[0] & 2)) {
			d.resize(FT_FRAME_SIZE, 0);
		}
		if (d.size() >= FT_FRAME_SIZE) {
			memcpy(d.data(), "QVFTX", 5);
			d[5] = FT_FRAME_VERSION;
			d[6] %= 6;
			const u32 me = socialMyHandle();
			for (int i = 0; i < 4; i++) {
				d[8 + i] = (u8)(s_Friend >> (8 * i));
				d[12 + i] = (u8)(me >> (8 * i));
			}
			memcpy(&d[FT_SIGNED_SIZE], s_Pub, 32);
			std::vector<u8> msg(d.begin(), d.begin() + FT_SIGNED_SIZE);
			msg.insert(msg.end(), g_FileTransferDomainTag, g_FileTransferDomainTag + FT_TAG_SIZE);
			ed25519Sign(s_Priv, msg.data(), msg.size(), &d[FT_SIGNED_SIZE + 32]);
		}
	}
	fileTransferReceiveDatagram(d.data(), (u32)d.size(), 0x0100007fu, 27107);
	if (fileTransferActiveReceiveCount() < 0 || fileTransferActiveReceiveCount() > FT_MAX_RECEIVERS
			|| fileTransferActiveSendCount() != 0
			|| fileTransferPendingModEnableCount() > FT_MAX_PENDING_PROMPTS) {
		__builtin_trap();
	}
	return 0;
}
