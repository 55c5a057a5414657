// Rich presence in the built program, with the python3 stand-in for the chat
// program listening on "discord-ipc-0" in the runtime folder the test gives
// the program (XDG_RUNTIME_DIR), recording every frame.
//
// The main menu on the fixed step: the handshake, "In Main Menu", the same
// text again with the same start once 900 frames (15 s of the stepped
// clock) have passed, then, after a frame-keyed --smoke script has started
// solo stage 0 from the menu, the mission's text with a later start. A
// dedicated server sends its text in the form without state.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net_proc.h"
#include "program_run.h"
#include "python_discord_peer.h"
#include "solo_stage_run.h"

using nlohmann::json;

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=960\n"
							  "DefaultHeight=720\n";

/* The peer in a fresh runtime folder of its own (short: socket paths hold
 * 107 bytes), which the programs started after it are given. */
struct Peer {
	std::string runtime;
	std::string record;
	std::unique_ptr<netproc::Proc> proc;

	explicit Peer(const std::string &dir, const std::string &mode = "answer")
	{
		char tmpl[] = "/tmp/qvdiscp.XXXXXX";
		EXPECT_NE(nullptr, mkdtemp(tmpl));
		runtime = tmpl;
		record = runtime + "/frames.jsonl";
		std::ofstream(dir + "/peer.py") << kPythonDiscordPeer;
		char cwd[4096];
		EXPECT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		proc = std::make_unique<netproc::Proc>("peer", QV_PYTHON3,
			std::vector<std::string>{ std::string(cwd) + "/" + dir + "/peer.py", runtime + "/discord-ipc-0", record,
				mode },
			dir);
		EXPECT_TRUE(proc->waitFor("listening", 60)) << proc->text();
		setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	}
	~Peer()
	{
		proc->end(SIGTERM, 10);
		unsetenv("XDG_RUNTIME_DIR");
		system(("rm -rf '" + runtime + "'").c_str());
	}
	std::vector<json> rows() const
	{
		std::vector<json> out;
		std::ifstream in(record);
		std::string line;
		while (std::getline(in, line)) {
			out.push_back(json::parse(line));
		}
		return out;
	}
	/* Waits (up to `seconds`, for a program that never sends it) until a frame's payload holds `text`. */
	bool waitForText(const std::string &text, int seconds) const
	{
		for (int i = 0; i < seconds * 20; i++) {
			if (programrun::readFile(record).find(text) != std::string::npos) {
				return true;
			}
			usleep(50000);
		}
		return false;
	}
};

/* The frames of the first connection, each parsed by python3's json. */
std::vector<json> framesOf(const std::vector<json> &rows)
{
	std::vector<json> out;
	for (const json &r : rows) {
		if (r.value("conn", 0) == 1 && r.contains("op")) {
			EXPECT_TRUE(r.at("ok").get<bool>()) << r.dump();
			out.push_back(r);
		}
	}
	return out;
}

TEST(DiscordProgram, MainMenuTextResentAfter900FramesThenTheMissionsText)
{
	const std::string dir = "discord_menu";
	solostage::prepare(dir, kSettings, [](int i) { return i == 0 ? "[125, 0, 0]" : "[0, 0, 0]"; });
	if (HasFatalFailure()) {
		return;
	}
	Peer peer(dir);

	// The menu stands for 1,000 frames, past the 15 s re-send, before the
	// keys start solo stage 0 at Special Agent.
	programrun::FrameKeyScript s{ 1000 };
	solostage::startStageZeroAtSpecialAgent(s);
	s.wait(180).exit();
	std::ofstream(dir + "/solo.json", std::ios::binary) << s.json("discord solo", 150);
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke solo.json", "SMOKE: result=", ":", 180);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, { "REPEAT: fixed step on", "MENU_IMGUI: main menu OPEN",
											 "LOAD: lv entering stage load sequence for stagenum=0x30",
											 "SMOKE: result=scripted_exit" }));
	EXPECT_EQ(0, programrun::count(log, "STANDIN: discord")) << log;

	const std::vector<json> f = framesOf(peer.rows());
	ASSERT_GE(f.size(), 4u) << peer.rows().size();
	EXPECT_EQ(0, f[0]["op"]);
	EXPECT_EQ("{\"v\":1,\"client_id\":\"0\"}", f[0]["raw"]);
	std::vector<json> acts;
	for (size_t i = 1; i < f.size(); i++) {
		EXPECT_EQ(1, f[i]["op"]);
		EXPECT_EQ("SET_ACTIVITY", f[i]["json"]["cmd"]);
		EXPECT_EQ(std::to_string(i), f[i]["json"]["nonce"]) << "the nonce counts sends from 1";
		acts.push_back(f[i]["json"]["args"]["activity"]);
	}
	ASSERT_GE(acts.size(), 3u);
	const json &menu = acts[0];
	EXPECT_EQ("In Main Menu", menu["details"]);
	EXPECT_FALSE(menu.contains("state"));
	EXPECT_FALSE(menu["assets"].contains("small_image"));
	const s64 start = menu["timestamps"]["start"];
	// The 15 s re-send: the same text, the same start.
	EXPECT_EQ(menu, acts[1]);
	// The mission's text, with the start of its own.
	const json &mission = acts[2];
	EXPECT_EQ("Defection", mission["details"]);
	EXPECT_EQ("Special Agent", mission["state"]);
	EXPECT_EQ("icon_solo", mission["assets"]["small_image"]);
	EXPECT_EQ("Solo Mission", mission["assets"]["small_text"]);
	const s64 later = mission["timestamps"]["start"];
	// Start Mission's tap is frame 1,294 and the stage stands within the
	// second: 21 s of the stepped clock after the first frame's, on any
	// machine (the calendar clock would give whatever the run took).
	EXPECT_EQ(21, later - start);
	for (size_t i = 3; i < acts.size(); i++) {
		EXPECT_EQ(mission, acts[i]) << "nothing else changes in the stage";
	}
}

// A chat program that closes after the first activity: the program notices at its next send (15 s later) and
// connects again 30 s after that, with a handshake of its own, on the stepped clock.
TEST(DiscordProgram, APeerThatClosesIsConnectedAgain30SecondsAfterTheCloseShows)
{
	const std::string dir = "discord_reconnect";
	solostage::prepare(dir, kSettings, [](int) { return "[0, 0, 0]"; });
	if (HasFatalFailure()) {
		return;
	}
	Peer peer(dir, "close-after:2");
	programrun::FrameKeyScript s{ 3000 };
	s.exit();
	std::ofstream(dir + "/menu.json", std::ios::binary) << s.json("discord reconnect", 240);
	const int rc = programrun::run(dir, "--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke menu.json",
		"SMOKE: result=", ":", 240);
	EXPECT_EQ(0, rc) << programrun::readFile(dir + "/out.txt");

	std::vector<s64> starts; // the first activity's start on each connection
	std::vector<int> handshakes;
	for (const json &r : peer.rows()) {
		const size_t conn = r.value("conn", 0);
		if (!r.contains("op") || conn == 0) {
			continue;
		}
		if (handshakes.size() < conn) {
			handshakes.resize(conn, 0);
			starts.resize(conn, -1);
		}
		if (r["op"] == 0) {
			handshakes[conn - 1]++;
		} else if (starts[conn - 1] < 0) {
			starts[conn - 1] = r["json"]["args"]["activity"]["timestamps"]["start"];
		}
	}
	ASSERT_GE(starts.size(), 2u) << "no second connection";
	EXPECT_EQ((std::vector<int>{ 1, 1 }), std::vector<int>(handshakes.begin(), handshakes.begin() + 2));
	// The close is seen at the re-send 15 s after the first activity; the new connection comes 30 s after that.
	EXPECT_EQ(45, starts[1] - starts[0]);
}

TEST(DiscordProgram, ADedicatedServerSendsItsTextWithoutState)
{
	const std::string dir = "discord_dedicated";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	const std::string rom = dir + "/qv.ntsc-final.z64";
	ASSERT_EQ(0, system(("'" + netproc::binary("qv_romfixture_tool") + "' '" + rom + "' --hand-model > /dev/null").c_str()));
	// Gateway discovery stays on the loopback interface; no STUN server or address service.
	std::ofstream(dir + "/save/qv.ini") << "[Net]\nPublicIpUrl=\"\"\n[Net.Stun]\nServers=\"\"\n"
										   "[Net.Upnp]\nMulticastIf=127.0.0.1\n";
	Peer peer(dir);
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string base = std::string(cwd) + "/" + dir;
	setenv("QV_HEADLESS", "1", 1);
	netproc::Proc server("server", netproc::binary("QorvaneVell"),
		{ "--basedir", base, "--savedir", base + "/save", "--no-update-check", "--dedicated", "--listen-bind", "21471" },
		dir);
	ASSERT_TRUE(server.waitFor("NET: created server on port 21471", 120)) << server.text();
	EXPECT_TRUE(peer.waitForText("Running Dedicated Server", 60)) << server.text();
	server.end(SIGTERM, 30);

	const std::vector<json> f = framesOf(peer.rows());
	ASSERT_GE(f.size(), 2u);
	EXPECT_EQ("{\"v\":1,\"client_id\":\"0\"}", f[0]["raw"]);
	const json a = f[1]["json"]["args"]["activity"];
	EXPECT_EQ("Running Dedicated Server", a["details"]);
	EXPECT_FALSE(a.contains("state"));
	EXPECT_EQ(json({ { "large_image", "qv2_logo" }, { "large_text", "Qorvane Vell 2 PC Port" } }), a["assets"]);
}

} // namespace
