#ifndef QV_TESTS_NET_LOAD_H
#define QV_TESTS_NET_LOAD_H
/*
 * The chat load: one dedicated harness server and n harness clients on
 * loopback; once everyone has joined, every client sends two numbered
 * lines a second for the given time. The result says whether every client
 * got every line exactly once and in order per sender, who dropped out, and
 * the server's 99th-percentile network time per frame for each window of
 * 600 frames under full load. Used by the harness test (short) and the load
 * benchmark (60 s).
 */
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net_proc.h"

namespace netload {

struct Result {
	bool joined = false;
	bool finished = false;
	std::vector<std::string> problems;
	size_t disconnects = 0;
	std::vector<int> p99Us;     /* processor time per frame */
	std::vector<int> p99WallUs; /* wall time, with the frame's 1 ms wait for traffic */
};

inline Result run(const std::string &prefix, int port, int nclients, int seconds)
{
	using netproc::Proc;
	Result r;
	const std::string harness = netproc::binary("qv_net_harness");
	Proc server(prefix + "_server", harness,
		{"--dedicated", "--port", std::to_string(port), "--bind", "127.0.0.1", "--maxclients",
			std::to_string(nclients)});
	if (!server.waitFor("NET: created server on port", 20)) {
		r.problems.push_back("server did not start");
		return r;
	}
	std::vector<std::unique_ptr<Proc>> clients;
	for (int i = 0; i < nclients; i++) {
		const std::string name = "c" + std::to_string(i);
		/* Everyone waits until all have joined, then talks. */
		clients.push_back(std::make_unique<Proc>(prefix + "_" + name, harness,
			std::vector<std::string>{"--connect", "127.0.0.1:" + std::to_string(port), "--name", name, "--script",
				"auth;wait:6000;chatloop:2:" + std::to_string(seconds) + ";wait:4000"}));
	}
	r.joined = server.waitFor(") joined", 60, (size_t)nclients);
	if (!r.joined) {
		r.problems.push_back("not every client joined");
		return r;
	}
	r.finished = true;
	for (auto &c : clients) {
		if (!c->waitFor("HARNESS: chatloop done", seconds + 60)) {
			r.finished = false;
			r.problems.push_back(c->out + ": chat loop did not finish");
		}
	}
	std::this_thread::sleep_for(std::chrono::seconds(3));
	const int lines = 2 * seconds;
	for (auto &c : clients) {
		std::map<std::string, int> next;
		std::istringstream in(c->text());
		std::string line;
		int received = 0;
		while (std::getline(in, line)) {
			/* "CHAT: c<sender>#<seq>" */
			const size_t tag = line.find("CHAT: c");
			const size_t hash = line.find('#');
			if (tag == std::string::npos || hash == std::string::npos || hash < tag) {
				continue;
			}
			const std::string sender = line.substr(tag + 6, hash - tag - 6);
			const int seq = atoi(line.c_str() + hash + 1);
			if (seq != next[sender]) {
				r.problems.push_back(c->out + ": out of order or repeated: " + line);
			}
			next[sender] = seq + 1;
			received++;
		}
		if (received != nclients * lines) {
			r.problems.push_back(c->out + ": received " + std::to_string(received) + " lines of "
				+ std::to_string(nclients * lines));
		}
		r.disconnects += c->count("NET: disconnected");
	}
	r.disconnects += server.count("disconnect event");
	if (server.count("chat rate limit hit")) {
		r.problems.push_back("the server dropped lines for their rate");
	}
	std::istringstream in(server.text());
	std::string line;
	while (std::getline(in, line)) {
		const size_t at = line.find("HARNESS: p99 frame ");
		if (at == std::string::npos || line.find("(clients " + std::to_string(nclients) + ")") == std::string::npos) {
			continue;
		}
		r.p99Us.push_back(atoi(line.c_str() + at + 19));
		const size_t wall = line.find("wall ");
		r.p99WallUs.push_back(wall == std::string::npos ? 0 : atoi(line.c_str() + wall + 5));
	}
	return r;
}

} // namespace netload

#endif
