// Arbitrary datagrams to both sides of the hole punch: the client's
// intercept (which only ever takes acknowledgements) and the server's
// request handler with its acknowledgement table, on a real loopback host.
// Neither reads past the datagram; the answers go to the discard port.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "net_internal.h"

namespace {

ENetHost *s_Host;
u32 s_Now;

u32 fuzzClock(void)
{
	return s_Now;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (!s_Host) {
		enet_initialize();
		ENetAddress a;
		a.host = htonl(INADDR_LOOPBACK);
		a.port = 0;
		s_Host = enet_host_create(&a, 1, NET_NUM_CHANNELS, 0, 0);
		g_NetMsClock = fuzzClock;
		if (!s_Host) {
			return 0;
		}
	}
	/* An exact copy, so the sanitizer sees any read past the end. */
	std::vector<uint8_t> copy(data, data + size);
	s_Host->receivedData = copy.data();
	s_Host->receivedDataLength = copy.size();
	netHolePunchClientIntercept(s_Host, nullptr);
	ENetAddress from;
	from.host = htonl(INADDR_LOOPBACK);
	from.port = 9;
	netServerHandlePunchReq(s_Host, &from, copy.data(), (u32)copy.size());
	s_Now += size ? data[0] : 1;
	netHolePunchServerTick(s_Host);
	return 0;
}
