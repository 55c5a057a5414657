// The built program with save files in its save folder: the load-agent
// launch option reads an agent file; the statistics file is loaded at
// start-up, unlocks achievements silently and is written back at exit.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the program starts. Binary mode keeps the bytes as given.
void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

// Builds a full agent file with 21 best time rows. The last row gets no comma, as JSON demands;
// only the version varies between callers.
std::string agentFile(int version)
{
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	return "{\n  \"version\": " + std::to_string(version) + ",\n  \"name\": \"BOB\",\n  \"totaltime\": 4321,\n"
		"  \"besttimes\": [\n" + rows + "  ],\n  \"weaponsfound\": [1, 2, 3, 4, 5, 6]\n}\n";
}

/* Runs the program until the launch option was consumed; everything it printed. */
std::string runWithAgentFile(const std::string &dir, const std::string &agentText, const std::string &statsText = "")
{
	// The folder is wiped first, so no save or output of an earlier run can satisfy a check.
	EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	writeText(dir + "/save/agent_BOB.json", agentText);
	// Without statistics text no file is made, and the program starts with none.
	if (!statsText.empty()) {
		writeText(dir + "/save/playerstats.json", statsText);
	}
	const int rc = programrun::run(dir, "--savedir ./save --no-net --launch-load-agent BOB",
		"launch-load-agent consumed");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	return out;
}

// A plain substring search, so a caller can stop before the part of a line that varies, such as a
// path.
bool logged(const std::string &out, const std::string &line)
{
	return out.find(line) != std::string::npos;
}

} // namespace

TEST(SaveFileProgram, LaunchLoadAgentReadsTheAgentFile)
{
	// The layout matters as well as the values: this text is compared byte for byte with what the
	// program writes at exit, so indentation, key order and line ends must match its writer.
	std::string stats = "{\n";
	const char *keys[] = {"kills.total", "shots.headshot", "deaths.total", "a", "b", "c", "d", "e", "f", "g"};
	for (int i = 0; i < 10; i++) {
		stats += "  \"" + std::string(keys[i]) + "\": " + std::to_string(i == 0 ? 100 : i) + (i < 9 ? ",\n" : "\n");
	}
	stats += "}\n";
	const std::string out = runWithAgentFile("sf_prog_ok", agentFile(2), stats);
	EXPECT_TRUE(logged(out, "SAVE: initialized — save dir: ")) << out;
	EXPECT_TRUE(logged(out, "SAVE: agent 'BOB' loaded from ")) << out;
	EXPECT_TRUE(logged(out, "BOOT: --launch-load-agent consumed: name='BOB' result=OK")) << out;
	EXPECT_TRUE(logged(out, "STATS: loaded 10 stats from ")) << out;
	EXPECT_TRUE(logged(out, "ACHIEVEMENTS: initialized — 2/16 unlocked")) << out;
	// Written back at exit unchanged, and still read by python's json.
	EXPECT_TRUE(logged(out, "STATS: saved 10 stats to ")) << out;
	// Checked after the program has ended, since the write happens at exit.
	EXPECT_EQ(stats, programrun::readFile("sf_prog_ok/save/playerstats.json"));
	const std::string check = std::string(QV_PYTHON3) +
		" -c 'import json; d = json.load(open(\"sf_prog_ok/save/playerstats.json\")); assert d[\"kills.total\"] == 100'";
	// A parse error or a failed assert makes python exit with a non-zero status.
	EXPECT_EQ(0, system(check.c_str()));
}

TEST(SaveFileProgram, BadAgentFilesFailTheLaunchLoad)
{
	// Each case is one run of the program. The cut text ends inside the best times: 73 bytes of
	// head and three rows of 15 make 118, so 120 stops two blanks into the fourth row.
	struct Case {
		const char *dir;
		std::string text;
		const char *line;
		const char *result;
	} cases[] = {
		{"sf_prog_empty", "", "SAVE: failed to load agent 'BOB' from ", "result=FAILED"},
		{"sf_prog_cut", agentFile(2).substr(0, 120), "SAVE: failed to load agent 'BOB' from ", "result=FAILED"},
		{"sf_prog_v3", agentFile(3), "file version 3 is NEWER than current SAVE_VERSION 2", "result=FAILED"},
		{"sf_prog_v1", agentFile(1), "is v1 (current v2) — loading with forward-compat fallthrough", "result=OK"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.dir);
		const std::string out = runWithAgentFile(c.dir, c.text);
		EXPECT_TRUE(logged(out, c.line)) << out;
		// Bad files must still reach the "consumed" line, with FAILED as the result. Version 1 is
		// older than the current one and loads.
		EXPECT_TRUE(logged(out, std::string("BOOT: --launch-load-agent consumed: name='BOB' ") + c.result)) << out;
	}
}
