// The replay theater in the built programs: C watches A's running match
// live (spectate_fixture.h), records it from its social panel's Replays
// tab into "m.qvth" for ten seconds and plays it back. python3 decodes the
// file: during playback C's verbose trace of the played participants
// equals the file record for record, and every recorded snapshot is one
// C took live, in the order it took them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "spectate_fixture.h"

namespace {

/* One snapshot as C traced it or the file holds it: "player pos kills" per participant. */
using Snapshot = std::vector<std::string>;

/* C's traced snapshots of one source ("live" or "theater"), in the order taken. */
std::vector<Snapshot> traced(const std::string &log, const std::string &source)
{
	std::vector<Snapshot> out;
	long lastTick = -1;
	for (size_t at = log.find("NET.TRACE: tick="); at != std::string::npos; at = log.find("NET.TRACE: tick=", at + 1)) {
		const std::string line = log.substr(at, log.find('\n', at) - at);
		if (line.find(" source=" + source) == std::string::npos) {
			continue;
		}
		unsigned tick, player;
		char pos[96];
		int kills;
		if (sscanf(line.c_str(), "NET.TRACE: tick=%u player=%u pos=%95s health=%*s kills=%d", &tick, &player, pos,
				&kills) != 4) {
			continue;
		}
		if ((long)tick != lastTick) {
			out.emplace_back();
			lastTick = tick;
		}
		out.back().push_back(std::to_string(player) + " " + pos + " " + std::to_string(kills));
	}
	return out;
}

/* The file's state frames as python3 reads them, formatted as the trace prints them; "BAD" lines when the file
 * does not hold together. */
std::vector<Snapshot> recorded(const std::string &path, unsigned *headerFrames)
{
	const std::string script = std::string(QV_PYTHON3) + " -c '"
		"import struct,sys\n"
		"d=open(sys.argv[1],\"rb\").read()\n"
		"m,v,st,fr,fo,rs=struct.unpack_from(\"<4sIQIIQ\",d,0)\n"
		"print(\"H\",m.decode(),v,fr,fo,rs)\n"
		"o=32\n"
		"while o<len(d):\n"
		" k,l=struct.unpack_from(\"<BI\",d,o); o+=5; b=d[o:o+l]; o+=l\n"
		" if k==2: print(\"E\",l); continue\n"
		" if k!=0 or len(b)!=l: print(\"BAD\"); break\n"
		" h,i,n=struct.unpack_from(\"<IIB\",b,0)\n"
		" if l!=9+64*n: print(\"BAD\"); break\n"
		" print(\"S\",i,n)\n"
		" for j in range(n):\n"
		"  f=struct.unpack_from(\"<BBBBhh3fffI32s\",b,9+64*j)\n"
		"  print(\"P %d %.2f,%.2f,%.2f %d\" % (j,f[6],f[7],f[8],f[4]))\n"
		"' " + spectatefix::q(path);
	const std::string text = programrun::output(script);
	std::vector<Snapshot> out;
	bool ended = false;
	unsigned index = 0;
	size_t at = 0;
	while (at < text.size()) {
		const size_t nl = text.find('\n', at);
		const std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
		at = nl == std::string::npos ? text.size() : nl + 1;
		unsigned v = 0, fr = 0, fo = 0, i = 0, n = 0;
		if (sscanf(line.c_str(), "H QVTH %u %u %u", &v, &fr, &fo) == 3) {
			EXPECT_EQ(1u, v);
			EXPECT_EQ(10u, fo);
			*headerFrames = fr;
		} else if (line.rfind("S ", 0) == 0 && sscanf(line.c_str(), "S %u %u", &i, &n) == 2) {
			EXPECT_EQ(index++, i) << "frame indexes count from 0";
			EXPECT_FALSE(ended) << "nothing after the end record";
			out.emplace_back();
		} else if (line.rfind("P ", 0) == 0 && !out.empty()) {
			out.back().push_back(line.substr(2));
		} else if (line == "E 0") {
			ended = true;
		} else {
			ADD_FAILURE() << "unexpected line: " << line;
		}
	}
	EXPECT_TRUE(ended) << "the end record closes a finished recording";
	return out;
}

TEST(TheaterProgram, ALiveMatchRecordedFromTheReplaysTabPlaysBackAsRecorded)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		spectatefix::Watch w(netrun::freePort(23500, 40));
		ASSERT_NO_FATAL_FAILURE(w.play());
		using spectatefix::click;
		ASSERT_NO_FATAL_FAILURE(w.watch({{3000, spectatefix::tap("ACTION_SOCIAL_TOGGLE")},
			{3500, spectatefix::waitFile("a_seen")}, {4000, click("##qv2_friends_sidebar", "Spectate")},
			{4500, spectatefix::waitFile("watching")}, {5000, click("##qv2_friends_sidebar", "Open Social menu")},
			{6000, click("##qv2_social_menu", "Replays")}, {7000, click("##qv2_social_menu", "filename")},
			{7500, "\"type\":\"text\",\"text\":\"m.qvth\""}, {8500, click("##qv2_social_menu", "Start recording")},
			{18500, click("##qv2_social_menu", "Stop recording")}, {19500, click("##qv2_social_menu", "Refresh")},
			{20500, click("##qv2_social_menu", "Play")}}));
		const size_t kC = spectatefix::Watch::kC;
		ASSERT_TRUE(spectatefix::fileGains(w.agentC.historyOf(w.agentA), "Ash came online", 60)) << w.c().text();
		std::ofstream(w.r.clientDir(kC) + "/a_seen") << "";
		ASSERT_TRUE(w.r.clientWait(kC, "SPECTATOR: late-join snapshot accepted", 180)) << w.c().text();
		std::ofstream(w.r.clientDir(kC) + "/watching") << "";
		const std::string file = w.agentC.xdg() + "/qorvanevell/replays/m.qvth";
		ASSERT_TRUE(w.r.clientWait(kC, "THEATER: recording started -> " + file, 60)) << w.c().text();
		ASSERT_TRUE(w.r.clientWait(kC, "THEATER: recording stopped " + file + " (frames=", 60)) << w.c().text();
		ASSERT_TRUE(w.r.clientWait(kC, "THEATER: replay opened " + file, 60)) << w.c().text();
		ASSERT_TRUE(w.r.clientWait(kC, "THEATER: replay end-of-file " + file, 60)) << w.c().text();
		const std::string c = w.c().text();

		unsigned headerFrames = 0;
		const std::vector<Snapshot> frames = recorded(file, &headerFrames);
		EXPECT_EQ(frames.size(), headerFrames);
		// Ten seconds at ten a second: the server's frames come at most each 100 ms.
		EXPECT_GE(frames.size(), 50u);
		EXPECT_LE(frames.size(), 101u);
		for (const Snapshot &f : frames) {
			EXPECT_EQ(2u, f.size()) << "A and B";
		}
		EXPECT_EQ(frames, traced(c, "theater")) << c;
		// A subsequence of what C took live: each recorded snapshot is a live one, in order.
		const std::vector<Snapshot> live = traced(c, "live");
		size_t next = 0;
		for (const Snapshot &f : frames) {
			while (next < live.size() && live[next] != f) {
				next++;
			}
			ASSERT_LT(next, live.size()) << "a recorded snapshot C never took live";
			next++;
		}
		EXPECT_TRUE(programrun::inOrder(c, {"THEATER: recording started -> ", "THEATER: recording stopped ",
			"SPECTATOR: begin theater playback", "THEATER: replay opened ", "THEATER: replay end-of-file ",
			"SPECTATOR: stop (source=2)"})) << c;
		w.r.finish();
	}
	enet_deinitialize();
}

} // namespace
