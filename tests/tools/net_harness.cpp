/*
 * Test harness for the network library: runs it at 60 Hz with the real
 * options, as a server ("--dedicated --port P --bind 127.0.0.1
 * --maxclients N") or a client ("--connect ADDR"), plays a short action
 * script and prints its log on standard output.
 *
 *   --name NAME          the client's player name
 *   --script "a;b;..."   steps, each done once the one before is done:
 *       auth             wait until the server accepted us (client)
 *       wait:MS          wait MS milliseconds
 *       chat:TEXT        send a chat line (client: "NAME: TEXT")
 *       chatloop:R:S     send R numbered lines a second for S seconds
 *                        ("NAME#seq"), then log "HARNESS: chatloop done"
 *       disconnect       leave the session
 *       quit             exit with status 0
 *   Every 600 frames a server logs the 99th percentile of the processor
 *   time spent in netStartFrame plus netEndFrame ("HARNESS: p99 frame ...
 *   us"), and of the wall time, which includes the frame's one wait of at
 *   most 1 ms for traffic.
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net.h"
#include "system.h"

static u64 threadCpuUs(void)
{
	struct timespec ts;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return (u64)ts.tv_sec * 1000000u + (u64)ts.tv_nsec / 1000u;
}

static std::vector<std::string> splitSteps(const char *script)
{
	std::vector<std::string> out;
	std::string cur;
	for (const char *p = script ? script : ""; *p; p++) {
		if (*p == ';') {
			out.push_back(cur);
			cur.clear();
		} else {
			cur += *p;
		}
	}
	if (!cur.empty()) {
		out.push_back(cur);
	}
	return out;
}

int main(int argc, char **argv)
{
	setvbuf(stdout, nullptr, _IOLBF, 0);
	sysInitArgs(argc, argv);
	netInit();
	if (!g_NetInit) {
		return 2;
	}
	const char *name = sysArgGetString("--name");
	if (g_NetHostLatch) {
		if (netStartServer(g_NetServerPort, g_NetMaxClients) != 0) {
			return 3;
		}
	} else if (g_NetJoinLatch) {
		if (netStartClient(g_NetLastJoinAddr) != 0) {
			return 3;
		}
		snprintf(g_NetLocalClient->settings.name, sizeof(g_NetLocalClient->settings.name), "%s", name ? name : "");
	} else {
		fprintf(stderr, "usage: qv_net_harness (--dedicated --port P | --connect ADDR) [--script ...]\n");
		return 1;
	}
	const std::vector<std::string> steps = splitSteps(sysArgGetString("--script"));
	size_t step = 0;
	auto stepStart = std::chrono::steady_clock::now();
	u32 loopSeq = 0;
	std::vector<u32> frameUs, wallUs;
	frameUs.reserve(600);
	wallUs.reserve(600);
	const auto period = std::chrono::microseconds(16667);
	auto next = std::chrono::steady_clock::now();
	for (;;) {
		const auto t0 = std::chrono::steady_clock::now();
		const u64 c0 = threadCpuUs();
		netStartFrame();
		const u64 c1 = threadCpuUs();
		const auto ta = std::chrono::steady_clock::now();
		if (step < steps.size()) {
			const std::string &s = steps[step];
			const auto now = std::chrono::steady_clock::now();
			const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - stepStart).count();
			bool done = false;
			if (s == "auth") {
				done = g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_LOBBY && g_NetMode != NETMODE_NONE;
			} else if (s.rfind("wait:", 0) == 0) {
				done = ms >= atoll(s.c_str() + 5);
			} else if (s.rfind("chat:", 0) == 0) {
				netChat(nullptr, s.c_str() + 5);
				done = true;
			} else if (s.rfind("chatloop:", 0) == 0) {
				const int rate = atoi(s.c_str() + 9);
				const char *colon = strchr(s.c_str() + 9, ':');
				const int secs = colon ? atoi(colon + 1) : 0;
				const u32 due = (u32)(ms * rate / 1000);
				while (loopSeq < due && loopSeq < (u32)(rate * secs)) {
					char text[64];
					snprintf(text, sizeof(text), "%s#%u", name ? name : "?", loopSeq++);
					netChatPrintf(nullptr, "%s", text);
				}
				if (loopSeq >= (u32)(rate * secs)) {
					sysLogPrintf(LOG_NOTE, "HARNESS: chatloop done (%u lines)", loopSeq);
					done = true;
				}
			} else if (s == "disconnect") {
				netDisconnect();
				done = true;
			} else if (s == "quit") {
				return 0;
			} else {
				fprintf(stderr, "unknown step '%s'\n", s.c_str());
				return 1;
			}
			if (done) {
				step++;
				stepStart = now;
			}
		}
		const auto t1 = std::chrono::steady_clock::now();
		const u64 c2 = threadCpuUs();
		netEndFrame();
		const u64 c3 = threadCpuUs();
		const auto t2 = std::chrono::steady_clock::now();
		if (g_NetMode == NETMODE_SERVER) {
			frameUs.push_back((u32)((c1 - c0) + (c3 - c2)));
			wallUs.push_back((u32)std::chrono::duration_cast<std::chrono::microseconds>((t2 - t1) + (ta - t0)).count());
			if (frameUs.size() == 600) {
				std::sort(frameUs.begin(), frameUs.end());
				std::sort(wallUs.begin(), wallUs.end());
				sysLogPrintf(LOG_NOTE, "HARNESS: p99 frame %u us over %zu frames (clients %d), wall %u us",
					frameUs[frameUs.size() * 99 / 100], frameUs.size(), g_NetNumClients, wallUs[wallUs.size() * 99 / 100]);
				frameUs.clear();
				wallUs.clear();
			}
		}
		next += period;
		const auto now = std::chrono::steady_clock::now();
		if (next < now) {
			next = now;
		}
		std::this_thread::sleep_until(next);
	}
}
