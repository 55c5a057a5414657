// Harness processes on loopback: a dedicated server and clients of the
// network library, each a process of its own started on this test's port
// block, watched through their log output and ended by pid.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net_load.h"
#include "net_proc.h"

namespace {

using netproc::Proc;

/* Output files carry the test's name. */
std::string tn(const std::string &name)
{
	return std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
}

std::string harnessPath()
{
	return netproc::binary("qv_net_harness");
}

/* A tenth of a 120 Hz frame. Sanitizer builds run several times slower,
 * and the whole suite runs beside this test, so there the bound only
 * catches gross regressions (a loaded run has reached 4.4 times); the load
 * benchmark holds the real one on the optimised build
 * (bench/net_load_bench.cpp). */
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFrameLimitUs = 10 * 833;
#else
constexpr int kFrameLimitUs = 833;
#endif

std::vector<std::string> serverArgs(int port, int maxclients)
{
	return {"--dedicated", "--port", std::to_string(port), "--bind", "127.0.0.1", "--maxclients",
		std::to_string(maxclients)};
}

std::vector<std::string> clientArgs(int port, const std::string &name, const std::string &script)
{
	return {"--connect", "127.0.0.1:" + std::to_string(port), "--name", name, "--script", script};
}

TEST(NetHarness, ThreeJoinChatReachesAllFourthFindsTheServerFull)
{
	const int port = 21201;
	Proc server(tn("server"), harnessPath(), serverArgs(port, 3));
	ASSERT_TRUE(server.waitFor("NET: created server on port 21201", 20)) << server.text();
	std::vector<std::unique_ptr<Proc>> clients;
	for (const char *name : {"ann", "bob", "cid"}) {
		const std::string script = std::string("auth") + (name[0] == 'a' ? ";wait:1500;chat:hello all" : "");
		clients.push_back(std::make_unique<Proc>(tn(name), harnessPath(), clientArgs(port, name, script)));
	}
	for (size_t i = 0; i < clients.size(); i++) {
		EXPECT_TRUE(clients[i]->waitFor("NET: SVC_AUTH from server, our ID is ", 30)) << clients[i]->text();
	}
	for (const char *line : {"NET: ann (", "NET: bob (", "NET: cid ("}) {
		EXPECT_TRUE(server.waitFor(line, 10)) << line;
	}
	EXPECT_EQ(server.count(") joined"), 3u);
	for (auto &c : clients) {
		EXPECT_TRUE(c->waitFor("ann: hello all", 20)) << c->out << "\n" << c->text();
		EXPECT_EQ(c->count("ann: hello all"), 1u);
	}
	Proc fourth(tn("dan"), harnessPath(), clientArgs(port, "dan", "auth"));
	EXPECT_TRUE(fourth.waitFor("NET: disconnected from server: Server is full (6)", 30)) << fourth.text();
	EXPECT_EQ(server.count(") joined"), 3u);
}

TEST(NetHarness, KilledClientIsNoticedAndKilledServerTimesOutItsClients)
{
	const int port = 21202;
	Proc server(tn("server"), harnessPath(), serverArgs(port, 4));
	ASSERT_TRUE(server.waitFor("NET: created server on port", 20));
	Proc doomed(tn("doomed"), harnessPath(), clientArgs(port, "doomed", "auth"));
	Proc stays(tn("stays"), harnessPath(), clientArgs(port, "stays", "auth"));
	ASSERT_TRUE(doomed.waitFor("our ID is", 30));
	ASSERT_TRUE(stays.waitFor("our ID is", 30));
	ASSERT_TRUE(server.waitFor("NET: doomed (", 10));
	const std::string t = server.text();
	const size_t at = t.find("NET: doomed (");
	const std::string slot = t.substr(at + 13, t.find(')', at) - at - 13);
	doomed.end(SIGKILL);
	EXPECT_TRUE(server.waitFor("NET: disconnect event from client " + slot, 60)) << server.text();
	EXPECT_TRUE(server.waitFor("NET: client " + slot + " (doomed) disconnected", 5));
	server.end(SIGKILL);
	EXPECT_TRUE(stays.waitFor("NET: disconnected from server: Connection timed out (5)", 60)) << stays.text();
}

/* Every client sends two numbered lines a second; every client must see
 * every line once, in order per sender, and nobody may drop out. The
 * server's work in netStartFrame and netEndFrame (its processor time: the
 * frame's one 1 ms wait for traffic is idle) stays under a tenth of a
 * 120 Hz frame. CI runs it for QV_NET_LOAD_SECONDS (10 by default); the
 * load benchmark runs the full 60 s on the optimised build. */
TEST(NetHarness, ThirtyTwoClientsChatUnderLoad)
{
	const char *env = getenv("QV_NET_LOAD_SECONDS");
	const int seconds = env ? std::max(1, atoi(env)) : 10;
	const netload::Result r = netload::run(tn("load"), 21203, 32, seconds);
	EXPECT_TRUE(r.joined);
	EXPECT_TRUE(r.finished);
	for (const std::string &p : r.problems) {
		ADD_FAILURE() << p;
	}
	EXPECT_EQ(r.disconnects, 0u);
	ASSERT_FALSE(r.p99Us.empty());
	for (int us : r.p99Us) {
		EXPECT_LT(us, kFrameLimitUs) << "p99 network time per frame (a tenth of a 120 Hz frame is 833 us)";
	}
}

} // namespace
