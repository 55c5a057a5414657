// Mod distribution over real ENet on loopback, in one process: a server host
// and client hosts, each serviced once a frame (a frame is one service of
// every host, the distribution's frame end, and a flush) at a real 120 Hz,
// as the program's frames come: the server builds each archive on a worker
// while its frames go on.
//  1. A 32 MiB component of random bytes from the request (the server
//     queues it, the client expects it) to its registration on the client,
//     as MiB/s, against the same run's baseline: the same pack, zlib at the
//     default level, SHA-256, inflation and unpacking done in a row, plus a
//     copy of the compressed bytes over a loopback TCP connection. The limit
//     is 6 times the baseline's time.
//  2. The server's frame time (its host's service, the distribution's frame
//     end and the flush) while it streams a 50 MiB component to two clients,
//     as the 99th percentile of the frames from the request to the last END,
//     against a quarter of a 60 Hz frame (4.17 ms).
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "assetcatalog.h"
#include "bench_row.h"
#include "distrib_tree.h"
#include "net_internal.h"
#include "netdistrib_internal.h"
#include "qvgui_lobby.h"
#include "sha256.h"
#include "system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u64 kMiB = 1024 * 1024;
/* How long a run may take before it counts as stuck. */
constexpr auto kRunLimit = std::chrono::seconds(600);
constexpr auto kFrame = std::chrono::microseconds(8333);

std::string s_ClientMods;

const char *benchModsDir(void)
{
	return s_ClientMods.c_str();
}

std::string cwd()
{
	char b[4096];
	return getcwd(b, sizeof(b)) ? b : ".";
}

/* The server's record of one connected client host. */
struct Link {
	ENetHost *client = nullptr;
	ENetPeer *serverPeer = nullptr;
	netclient *cl = nullptr;
	s32 ends = 0;   /* SVC_DISTRIB_END received */
	s32 failed = 0; /* of which reported failure */
};

/* A server host and n client hosts connected to it; client i is g_NetClients[i] on the server. */
struct Loopback {
	ENetHost *server = nullptr;
	std::vector<Link> links;

	bool open(u16 port, size_t n)
	{
		ENetAddress a;
		enet_address_set_host_ip(&a, "127.0.0.1");
		a.port = port;
		server = enet_host_create(&a, 8, 3, 0, 0);
		if (!server) {
			return false;
		}
		links.resize(n);
		/* One at a time, so the server's peer of each connect is that client's. */
		for (Link &l : links) {
			l.client = enet_host_create(nullptr, 1, 3, 0, 0);
			enet_host_connect(l.client, &a, 3, 0);
			bool up = false;
			for (int i = 0; i < 20000 && !(up && l.serverPeer); i++) {
				ENetEvent ev;
				while (enet_host_service(server, &ev, 0) > 0) {
					if (ev.type == ENET_EVENT_TYPE_CONNECT) {
						l.serverPeer = ev.peer;
					}
				}
				while (enet_host_service(l.client, &ev, 0) > 0) {
					up = up || ev.type == ENET_EVENT_TYPE_CONNECT;
				}
				std::this_thread::sleep_for(std::chrono::microseconds(100));
			}
			if (!up || !l.serverPeer) {
				return false;
			}
		}
		for (size_t i = 0; i < n; i++) {
			netclient *cl = &g_NetClients[i];
			cl->peer = links[i].serverPeer;
			cl->id = (u32)i;
			cl->state = CLSTATE_LOBBY;
			snprintf(cl->settings.name, sizeof(cl->settings.name), "bench%zu", i);
			links[i].cl = cl;
		}
		return true;
	}
	void close()
	{
		for (Link &l : links) {
			enet_host_destroy(l.client);
		}
		links.clear();
		if (server) {
			enet_host_destroy(server);
			server = nullptr;
		}
		for (s32 i = 0; i < NET_NUM_RECORDS; i++) {
			g_NetClients[i].peer = nullptr;
			g_NetClients[i].state = CLSTATE_DISCONNECTED;
		}
	}
	/* One frame of the server: its host's service, the distribution's frame end, the flush. */
	void serverFrame()
	{
		g_NetMode = NETMODE_SERVER;
		g_NetHost = server;
		g_NetTick++;
		ENetEvent ev;
		while (enet_host_service(server, &ev, 0) > 0) {
			if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
				enet_packet_destroy(ev.packet);
			}
		}
		netDistribServerTick();
		enet_host_flush(server);
		g_NetHost = nullptr;
	}
	/* One frame of client i: received distribution messages go to the client's readers when handled, else they
	 * are only counted. */
	void clientFrame(Link &l, bool handled)
	{
		ENetEvent ev;
		while (enet_host_service(l.client, &ev, 0) > 0) {
			if (ev.type != ENET_EVENT_TYPE_RECEIVE) {
				continue;
			}
			const u8 id = ev.packet->dataLength ? ev.packet->data[0] : 0;
			if (id == 115) {
				l.ends++;
				l.failed += ev.packet->data[ev.packet->dataLength - 1] != 1;
			}
			if (handled && (id == 113 || id == 114 || id == 115)) {
				g_NetMode = NETMODE_CLIENT;
				netbuf b;
				netbufStartReadData(&b, ev.packet->data, (u32)ev.packet->dataLength);
				netbufReadU8(&b);
				if (id == 113) {
					netmsgSvcDistribBeginRead(&b);
				} else if (id == 114) {
					netmsgSvcDistribChunkRead(&b);
				} else {
					netmsgSvcDistribEndRead(&b);
				}
				netbufReset(&b);
				netDistribClientTick();
			}
			enet_packet_destroy(ev.packet);
		}
		enet_host_flush(l.client);
	}
};

/* The server's catalog entry of a component folder. */
void serve(const char *id, const std::string &folder)
{
	asset_entry *e = assetCatalogRegister(id, ASSET_PROP);
	snprintf(e->category, sizeof(e->category), "%s", "props");
	snprintf(e->dirpath, sizeof(e->dirpath), "%s", folder.c_str());
	e->enabled = 1;
	e->bundled = 0;
}

// [SECTION] the baseline: the same work in a row

void put16(std::string &s, u32 v)
{
	s += (char)(v & 0xff);
	s += (char)(v >> 8);
}

void put32(std::string &s, u32 v)
{
	for (int k = 0; k < 4; k++) {
		s += (char)(v >> (8 * k));
	}
}

std::string readAll(const std::string &path)
{
	std::string out;
	FILE *f = fopen(path.c_str(), "rb");
	if (!f) {
		return out;
	}
	char buf[1 << 16];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
		out.append(buf, n);
	}
	fclose(f);
	return out;
}

/* The component folder's files (the writer's layout: an INI and data/partNN.bin) as one archive. */
std::string packPlain(const std::string &folder, const std::vector<std::string> &rel)
{
	std::string a = "QVCA";
	put16(a, (u32)rel.size());
	for (const std::string &r : rel) {
		const std::string data = readAll(folder + "/" + r);
		put16(a, (u32)r.size() + 1);
		a.append(r.c_str(), r.size() + 1);
		put32(a, (u32)data.size());
		a += data;
	}
	return a;
}

void unpackPlain(const std::string &archive, const std::string &folder)
{
	const u8 *p = (const u8 *)archive.data();
	const u32 count = p[4] | (u32)p[5] << 8;
	size_t pos = 6;
	for (u32 i = 0; i < count; i++) {
		const u32 n = p[pos] | (u32)p[pos + 1] << 8;
		const std::string name((const char *)p + pos + 2);
		const u32 d = p[pos + 2 + n] | (u32)p[pos + 3 + n] << 8 | (u32)p[pos + 4 + n] << 16 | (u32)p[pos + 5 + n] << 24;
		distribtree::writeFile(folder + "/" + name, p + pos + 6 + n, d);
		pos += 6 + n + d;
	}
}

/* The compressed bytes through a loopback TCP connection; the bytes that arrived. */
size_t tcpCopy(const std::vector<u8> &bytes)
{
	const int ls = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in a = {};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(a);
	if (bind(ls, (sockaddr *)&a, sizeof(a)) != 0 || listen(ls, 1) != 0 || getsockname(ls, (sockaddr *)&a, &len) != 0) {
		close(ls);
		return 0;
	}
	std::thread sender([&] {
		const int s = socket(AF_INET, SOCK_STREAM, 0);
		if (connect(s, (sockaddr *)&a, sizeof(a)) == 0) {
			size_t off = 0;
			while (off < bytes.size()) {
				const ssize_t n = send(s, bytes.data() + off, bytes.size() - off, 0);
				if (n <= 0) {
					break;
				}
				off += (size_t)n;
			}
		}
		close(s);
	});
	const int c = accept(ls, nullptr, nullptr);
	std::vector<u8> in(bytes.size());
	size_t got = 0;
	while (c >= 0 && got < in.size()) {
		const ssize_t n = recv(c, in.data() + got, in.size() - got, 0);
		if (n <= 0) {
			break;
		}
		got += (size_t)n;
	}
	sender.join();
	if (c >= 0) {
		close(c);
	}
	close(ls);
	return got;
}

/* Seconds of the baseline over one component folder. */
double baselineSeconds(const std::string &folder, const std::vector<std::string> &rel, const std::string &out)
{
	const auto t0 = Clock::now();
	const std::string archive = packPlain(folder, rel);
	uLongf zlen = compressBound((uLong)archive.size());
	std::vector<u8> z(zlen);
	compress2(z.data(), &zlen, (const Bytef *)archive.data(), (uLong)archive.size(), Z_DEFAULT_COMPRESSION);
	z.resize(zlen);
	u8 digest[32];
	sha256Hash(z.data(), z.size(), digest);
	const size_t copied = tcpCopy(z);
	std::string inflated(archive.size(), '\0');
	uLongf ilen = (uLongf)inflated.size();
	uncompress((Bytef *)inflated.data(), &ilen, z.data(), (uLong)z.size());
	unpackPlain(inflated, out);
	const double s = std::chrono::duration<double>(Clock::now() - t0).count();
	benchmark::DoNotOptimize(digest);
	return copied == z.size() && ilen == archive.size() ? s : -1.0;
}

std::vector<std::string> componentFiles(u64 bytes, u64 fileCap)
{
	std::vector<std::string> rel = {"prop.ini"};
	u64 left = bytes;
	for (int i = 0; left > 0; i++) {
		char name[32];
		snprintf(name, sizeof(name), "data/part%02d.bin", i);
		rel.push_back(name);
		left -= left < fileCap ? left : fileCap;
	}
	std::sort(rel.begin(), rel.end());
	return rel;
}

void setUp(void)
{
	sysLogSetVerbose(0);
	static bool s_done = false;
	if (!s_done) {
		s_done = true;
		enet_initialize();
		assetCatalogInit();
		g_NetDedicated = 1;
		netClientResetAll();
		s_ClientMods = cwd() + "/client_mods";
		distribtree::makeDirs(s_ClientMods);
		g_DistribModsDir = benchModsDir;
	}
	netDistribInit();
}

// [SECTION] 1: request to registration

void BM_Component32MiBRequestToRegistration(benchmark::State &state)
{
	setUp();
	const u64 bytes = 32 * kMiB;
	const std::string folder = cwd() + "/served/noise32";
	distribtree::writeRandomComponent(folder, "bench:noise32", bytes, 8 * kMiB, 32);
	const std::vector<std::string> rel = componentFiles(bytes, 8 * kMiB);
	Loopback net;
	if (!net.open(24610, 1)) {
		state.SkipWithError("loopback ENet did not connect");
		return;
	}
	const char ids[1][64] = {"bench:noise32"};
	double total = 0, base = 0;
	s64 frames = 0, n = 0;
	for (auto _ : state) {
		state.PauseTiming();
		system(("rm -rf '" + s_ClientMods + "/.temp' '" + cwd() + "/baseline'").c_str());
		serve(ids[0], folder);
		netDistribInit();
		const double b = baselineSeconds(folder, rel, cwd() + "/baseline");
		if (b < 0) {
			state.SkipWithError("the baseline's copy or inflation came out short");
			break;
		}
		base += b;
		state.ResumeTiming();

		const auto t0 = Clock::now();
		g_NetMode = NETMODE_CLIENT;
		netDistribClientExpectManifestIds(ids, 1);
		g_NetMode = NETMODE_SERVER;
		netDistribServerHandleDiff(net.links[0].cl, ids, 1, 1);
		distrib_client_status_t st = {};
		int f = 0;
		for (; Clock::now() - t0 < kRunLimit; f++) {
			const auto frameStart = Clock::now();
			net.serverFrame();
			net.clientFrame(net.links[0], true);
			std::this_thread::sleep_until(frameStart + kFrame);
			netDistribClientGetStatus(&st);
			if (st.received_count >= 1 || st.state == DISTRIB_STATE_FAILED || net.links[0].failed) {
				break;
			}
		}
		total += std::chrono::duration<double>(Clock::now() - t0).count();
		frames += f + 1;
		n++;
		if (st.received_count < 1) {
			state.SkipWithError(st.state == DISTRIB_STATE_FAILED ? "the transfer failed" : "no registration in time");
			break;
		}
	}
	net.close();
	if (n == 0) {
		return;
	}
	const double mibs = (double)bytes / kMiB / (total / (double)n);
	const double baseMibs = (double)bytes / kMiB / (base / (double)n);
	state.counters["MiB_per_s"] = mibs;
	state.counters["baseline_MiB_per_s"] = baseMibs;
	state.counters["ratio"] = (total / (double)n) / (base / (double)n);
	state.counters["frames"] = (double)frames / (double)n;
	state.SetLabel("limit: 6x the same run's pack+zlib+SHA-256+inflate+unpack+TCP copy");
	benchrow::row("distrib 32 MiB", "32 MiB component, request to registration, 120 Hz loopback frames (time)",
		total / (double)n * 1e3, "ms", "pack, zlib, SHA-256, inflate, unpack, TCP copy", base / (double)n * 1e3, 6.0);
	printf("distribution: %.1f MiB/s, baseline %.1f MiB/s, ratio %.2f (limit 6), %.0f frames at 120 Hz\n", mibs,
		baseMibs, (total / (double)n) / (base / (double)n), (double)frames / (double)n);
}
BENCHMARK(BM_Component32MiBRequestToRegistration)->Iterations(3)->Unit(benchmark::kMillisecond);

// [SECTION] 2: the server's frames while it streams

void BM_ServerFrameWhileStreaming50MiBToTwoClients(benchmark::State &state)
{
	setUp();
	// 50 MiB of files; the archive's names and lengths stay below its 50 MiB cap.
	const u64 bytes = 50 * kMiB - 4096;
	const std::string folder = cwd() + "/served/noise50";
	distribtree::writeRandomComponent(folder, "bench:noise50", bytes, 16 * kMiB, 50);
	Loopback net;
	if (!net.open(24620, 2)) {
		state.SkipWithError("loopback ENet did not connect");
		return;
	}
	const char ids[1][64] = {"bench:noise50"};
	std::vector<double> us;
	for (auto _ : state) {
		state.PauseTiming();
		serve(ids[0], folder);
		netDistribInit();
		for (Link &l : net.links) {
			l.ends = 0;
			l.failed = 0;
		}
		state.ResumeTiming();
		g_NetMode = NETMODE_SERVER;
		for (Link &l : net.links) {
			netDistribServerHandleDiff(l.cl, ids, 1, 0);
		}
		const auto start = Clock::now();
		bool done = false;
		while (!done && Clock::now() - start < kRunLimit) {
			const auto t0 = Clock::now();
			net.serverFrame();
			us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
			for (Link &l : net.links) {
				net.clientFrame(l, false);
			}
			done = net.links[0].ends >= 1 && net.links[1].ends >= 1;
			std::this_thread::sleep_until(t0 + kFrame);
		}
		if (!done || net.links[0].failed || net.links[1].failed) {
			state.SkipWithError(!done ? "the streams did not end in time" : "a stream ended in failure");
			break;
		}
	}
	net.close();
	if (us.empty()) {
		return;
	}
	std::sort(us.begin(), us.end());
	const double p99 = us[std::min(us.size() - 1, (size_t)(0.99 * (double)us.size()))];
	const double limit = 16667.0 / 4;
	state.counters["p99_us"] = p99;
	state.counters["max_us"] = us.back();
	state.counters["limit_us"] = limit;
	state.counters["ratio"] = p99 / limit;
	state.counters["frames"] = (double)us.size();
	state.SetLabel("limit: a quarter of a 60 Hz frame");
	benchrow::row("distrib server frame", "server frame p99 while streaming 50 MiB to two clients", p99, "us",
		"a quarter of a 60 Hz frame", limit, 1.0);
	printf("server frame while streaming: p99 %.0f us, max %.0f us, limit %.0f us, ratio %.3f over %zu frames\n", p99,
		us.back(), limit, p99 / limit, us.size());
}
BENCHMARK(BM_ServerFrameWhileStreaming50MiBToTwoClients)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
