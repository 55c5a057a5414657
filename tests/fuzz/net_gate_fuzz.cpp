// Arbitrary datagrams to the server's connection gate, over a host whose
// peers the first eight bytes set up (state, address, port, connect id),
// then a sweep at a time the first byte picks. The gate reads nothing
// past the datagram and never refuses a datagram of a known peer.
//
// Run without a corpus, the target seeds itself with a CONNECT datagram
// (and one with the sent-time flag off) from an address that holds peers.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_seeds.h"
#include "net_internal.h"

namespace {

ENetHost *s_Host;

std::vector<uint8_t> connectDatagram(bool sentTime)
{
	std::vector<uint8_t> d = {0, 0, 0, 0, 0, 0, 0, 0}; // every peer free
	const uint16_t word = (uint16_t)ENET_PROTOCOL_MAXIMUM_PEER_ID | (sentTime ? 0x8000 : 0);
	d.push_back(word >> 8);
	d.push_back(word & 0xFF);
	if (sentTime) {
		d.insert(d.end(), {0, 0});
	}
	ENetProtocolConnect c{};
	c.header.command = (uint8_t)ENET_PROTOCOL_COMMAND_CONNECT | (uint8_t)ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
	c.header.channelID = 0xFF;
	c.channelCount = htonl(3);
	c.connectID = 7;
	const uint8_t *p = (const uint8_t *)&c;
	d.insert(d.end(), p, p + sizeof(c));
	return d;
}

void s_seeds(void)
{
	fuzzseeds::writeSeed("connect", connectDatagram(true));
	std::vector<uint8_t> held = connectDatagram(false);
	for (int i = 0; i < 8; i++) {
		held[i] = (uint8_t)(0x12 + i); // half-open peers of the sender's address
	}
	fuzzseeds::writeSeed("connect_beside_half_open", held);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	enet_initialize();
	ENetAddress a;
	enet_address_set_host_ip(&a, "127.0.0.1");
	a.port = 0;
	s_Host = enet_host_create(&a, 8, 3, 0, 0);
	if (!s_Host) {
		abort();
	}
	netGateStart(s_Host, 4, nullptr);
	return fuzzseeds::initialize(argc, argv, "net_gate", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 8) {
		return 0;
	}
	ENetAddress from;
	enet_address_set_host_ip(&from, "127.0.0.1");
	from.port = 40000;
	// Each byte: bits 0-3 the state (0-9), bit 4 the sender's address, bit 5 its port, bits 6-7 the connect id.
	for (size_t i = 0; i < s_Host->peerCount; i++) {
		ENetPeer *p = &s_Host->peers[i];
		p->state = (ENetPeerState)((data[i] & 15) % 10 == ENET_PEER_STATE_CONNECTED ? 0 : (data[i] & 15) % 10);
		p->address.host = (data[i] & 16) ? from.host : htonl(0x0A000001u + (u32)i);
		p->address.port = (data[i] & 32) ? from.port : (u16)(50000 + i);
		p->connectID = data[i] >> 6;
	}
	std::vector<u8> datagram(data + 8, data + size);
	s_Host->receivedData = datagram.data();
	s_Host->receivedDataLength = datagram.size();
	s_Host->receivedAddress = from;
	ENetEvent ev{};
	const int rc = s_Host->intercept(s_Host, &ev);
	if (rc != 0 && rc != 1) {
		abort();
	}
	netGateSweep(s_Host, (u32)data[0] * 1000u);
	netGateSweep(s_Host, (u32)data[0] * 1000u + NET_GATE_HANDSHAKE_MS);
	for (size_t i = 0; i < s_Host->peerCount; i++) {
		s_Host->peers[i].state = ENET_PEER_STATE_DISCONNECTED;
	}
	s_Host->receivedData = nullptr;
	s_Host->receivedDataLength = 0;
	return 0;
}
