/*
 * Arbitrary datagrams to the STUN response reader, under the transaction id
 * the input's first 12 bytes name (so matching ids are reached too), and to
 * the check that takes STUN answers off the server's socket.
 */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "stun.h"
#include "stun_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
	u8 txid[STUN_TXID_SIZE] = {0};
	memcpy(txid, data, size < sizeof(txid) ? size : sizeof(txid));
	/* An exact-size copy, so reading past the datagram is caught. */
	std::vector<u8> msg(data, data + size);
	(void)stunOfferDatagram(0x0100007fu, 3478, msg.data(), (u32)msg.size());
	u32 addr = 0;
	u16 port = 0;
	if (stunParseResponse(msg.data(), (u32)msg.size(), txid, &addr, &port) && (addr == 0 || port == 0)) {
		abort();
	}
	/* The same bytes with the header made valid for this id. */
	if (size >= STUN_HEADER_SIZE) {
		msg[0] = 0x01;
		msg[1] = 0x01;
		msg[4] = 0x21;
		msg[5] = 0x12;
		msg[6] = 0xA4;
		msg[7] = 0x42;
		memcpy(&msg[8], txid, STUN_TXID_SIZE);
		(void)stunParseResponse(msg.data(), (u32)msg.size(), txid, &addr, &port);
	}
	return 0;
}
