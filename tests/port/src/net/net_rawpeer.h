#ifndef QV_TESTS_NET_RAWPEER_H
#define QV_TESTS_NET_RAWPEER_H
/*
 * A conformance peer on raw libenet: a second host with one connection to
 * a server of ours (in this process or another), or a raw server our
 * client connects to. Its events are kept for the test to look at.
 */
#include <enet/enet.h>

#include <memory>
#include <vector>

#include "types.h"

namespace netraw {

struct RawEvent {
	ENetEventType type;
	u32 data;
	u8 chan;
	std::vector<u8> bytes;
};

/* A conformance peer: a raw ENet host with one connection to our server,
 * or a raw server our client connects to. */
struct RawPeer {
	ENetHost *host = nullptr;
	ENetPeer *peer = nullptr;
	std::vector<RawEvent> events;

	static std::unique_ptr<RawPeer> client(u16 port, u32 data)
	{
		auto r = std::make_unique<RawPeer>();
		r->host = enet_host_create(nullptr, 1, 3, 0, 0);
		ENetAddress a;
		enet_address_set_host_ip(&a, "127.0.0.1");
		a.port = port;
		r->peer = enet_host_connect(r->host, &a, 3, data);
		return r;
	}
	/* A client whose host is bound to a loopback address of its own (127.0.0.2, ...). */
	static std::unique_ptr<RawPeer> clientFrom(const char *from, u16 port, u32 data)
	{
		auto r = std::make_unique<RawPeer>();
		ENetAddress b;
		enet_address_set_host_ip(&b, from);
		b.port = 0;
		r->host = enet_host_create(&b, 1, 3, 0, 0);
		ENetAddress a;
		enet_address_set_host_ip(&a, "127.0.0.1");
		a.port = port;
		r->peer = enet_host_connect(r->host, &a, 3, data);
		return r;
	}
	static std::unique_ptr<RawPeer> server(u16 port)
	{
		auto r = std::make_unique<RawPeer>();
		ENetAddress a;
		enet_address_set_host_ip(&a, "127.0.0.1");
		a.port = port;
		r->host = enet_host_create(&a, 4, 3, 0, 0);
		return r;
	}
	~RawPeer()
	{
		if (host) {
			enet_host_destroy(host);
		}
	}
	void pump()
	{
		ENetEvent ev;
		while (host && enet_host_service(host, &ev, 0) > 0) {
			RawEvent r{ev.type, ev.data, ev.channelID, {}};
			if (ev.type == ENET_EVENT_TYPE_CONNECT) {
				peer = ev.peer;
			}
			if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
				r.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
				enet_packet_destroy(ev.packet);
			}
			events.push_back(std::move(r));
		}
	}
	void send(const std::vector<u8> &bytes, u8 chan = 1)
	{
		ENetPacket *p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
		enet_peer_send(peer, chan, p);
		enet_host_flush(host);
	}
	const RawEvent *find(ENetEventType type, u8 firstByte = 0) const
	{
		for (const RawEvent &e : events) {
			if (e.type == type && (type != ENET_EVENT_TYPE_RECEIVE || (!e.bytes.empty() && e.bytes[0] == firstByte))) {
				return &e;
			}
		}
		return nullptr;
	}
	bool connected() const { return find(ENET_EVENT_TYPE_CONNECT) != nullptr; }
	const RawEvent *disconnected() const { return find(ENET_EVENT_TYPE_DISCONNECT); }
};

} // namespace netraw

#endif
