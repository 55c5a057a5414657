// The built program brings the social services online when an agent is
// loaded: the hub's order in the log, presence and chat on their sockets,
// a friend's stored history read at start, and "--no-net" skipping it all.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

/* A run folder with the agent BOB, one friend (handle 0x01020304, its code
 * as the store wrote it is not needed: the reader takes the handle) and
 * that friend's two-entry history. */
std::string prepare(const std::string &dir)
{
	const std::string xdg = cwd() + "/" + dir + "/xdg";
	const std::string social = xdg + "/qorvanevell/social";
	EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + social + "/chat'").c_str()));
	setenv("XDG_DATA_HOME", xdg.c_str(), 1);
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	writeText(dir + "/save/agent_BOB.json", "{\n  \"version\": 2,\n  \"name\": \"BOB\",\n  \"totaltime\": 1,\n"
		"  \"besttimes\": [\n" + rows + "  ],\n  \"weaponsfound\": [1]\n}\n");
	writeText(social + "/friends.json",
		"{\"version\": 1, \"friends\": [{\"code\": \"x\", \"agent\": \"Rook\", \"handle\": 16909060}]}\n");
	writeText(social + "/chat/01020304.json", "{\"version\": 1, \"messages\": [{\"id\": 1, \"dir\": 1, \"ts\": 5, "
		"\"text\": \"hi\"}, {\"id\": 0, \"dir\": 2, \"ts\": 6, \"text\": \"Rook came online\"}]}\n");
	return xdg;
}

} // namespace

TEST(PresenceProgram, LoadingAnAgentBringsTheSocialServicesOnline)
{
	const std::string dir = "prs_prog";
	prepare(dir);
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-update-check --launch-load-agent BOB",
		"PRESENCE: agent loaded"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {
		"SOCIAL: rebind agent='BOB'",
		"SOCIAL.HUB: bring online -- agent loaded, opening sockets",
		"PRESENCE: socket bound on UDP ",
		"PRESENCE: initialised state=bootstrap scheduled=1 (awaiting agent load)",
		"CHAT: socket bound on UDP ",
		"CHAT: ready histories=1",
		"SOCIAL.HUB: online -- presence/voice/p2p/groupSession/chat live",
		"PRESENCE: agent loaded -- state=online, social hub activity enabled",
	}));
}

TEST(PresenceProgram, NoNetSkipsTheHub)
{
	const std::string dir = "prs_prog_nonet";
	prepare(dir);
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-net --no-update-check --launch-load-agent BOB",
		"PRESENCE: agent loaded"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, out.find("SOCIAL.HUB: --no-net set; socialHubBringOnline() skipped")) << out;
	EXPECT_EQ(std::string::npos, out.find("PRESENCE: socket bound")) << out;
	EXPECT_EQ(std::string::npos, out.find("CHAT: ready")) << out;
}
