// Rich presence against real AF_UNIX listening sockets in a runtime folder
// of the test's own, on a clock of the test's own: one discordTick a test
// second. Frames are read back from the accepted connection (everything a
// tick sends is in the socket when it returns) and their payloads parsed by
// nlohmann-json; with the python3 peer (python_discord_peer.h) in its place,
// its json.loads reads every frame, and a peer that closes is reconnected.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bootsvc.h"
#include "discord.h"
#include "framesvc.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "net_proc.h"
#include "python_discord_peer.h"
#include "qvmain.h"

using nlohmann::json;

// What the network library, the editor and the engine's state record give
// the program; this test links none of them, so they are the test's own.
extern "C" {
u8 g_NetGameMode;
g_vars g_Vars;
static s32 s_ForgeActive;
s32 forgeSessionIsActive(void)
{
	return s_ForgeActive;
}
}

namespace {

u64 s_Now;
u64 testClock(void)
{
	return s_Now;
}

struct Frame {
	u32 op = 0;
	std::string payload;
};

/* A listening socket named `name` in `dir`, and the connections it accepted. */
struct Listener {
	int fd = -1;
	std::string path;
	std::vector<int> conns;

	Listener(const std::string &dir, const std::string &name)
	{
		path = dir + "/" + name;
		fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
		struct sockaddr_un sa = {};
		sa.sun_family = AF_UNIX;
		snprintf(sa.sun_path, sizeof(sa.sun_path), "%s", path.c_str());
		EXPECT_EQ(0, bind(fd, (struct sockaddr *)&sa, sizeof(sa))) << path;
		EXPECT_EQ(0, listen(fd, 4));
	}
	~Listener()
	{
		for (int c : conns) {
			close(c);
		}
		close(fd);
		unlink(path.c_str());
	}
	/* Takes the connections waiting; gives how many there were. */
	int acceptWaiting()
	{
		int n = 0;
		for (;;) {
			const int c = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
			if (c < 0) {
				return n;
			}
			conns.push_back(c);
			n++;
		}
	}
	/* The whole frames waiting on connection i (a cut one at the end fails the test). */
	std::vector<Frame> frames(size_t i = 0, bool *eof = nullptr)
	{
		std::string bytes;
		char buf[4096];
		if (eof) {
			*eof = false;
		}
		for (;;) {
			const ssize_t n = recv(conns.at(i), buf, sizeof(buf), MSG_DONTWAIT);
			if (n > 0) {
				bytes.append(buf, (size_t)n);
				continue;
			}
			if (n == 0 && eof) {
				*eof = true;
			}
			break;
		}
		std::vector<Frame> out;
		size_t at = 0;
		while (bytes.size() - at >= 8) {
			Frame f;
			u32 len = 0;
			for (int b = 0; b < 4; b++) {
				f.op |= (u32)(u8)bytes[at + b] << (8 * b);
				len |= (u32)(u8)bytes[at + 4 + b] << (8 * b);
			}
			if (bytes.size() - at - 8 < len) {
				break;
			}
			f.payload = bytes.substr(at + 8, len);
			out.push_back(f);
			at += 8 + len;
		}
		EXPECT_EQ(bytes.size(), at) << "a cut frame at the end";
		return out;
	}
};

json activityOf(const Frame &f)
{
	EXPECT_EQ(1u, f.op);
	const json j = json::parse(f.payload);
	EXPECT_EQ("SET_ACTIVITY", j.at("cmd"));
	return j.at("args").at("activity");
}

/* The socket descriptors this process has open. */
std::set<int> openSockets()
{
	std::set<int> out;
	DIR *d = opendir("/proc/self/fd");
	while (struct dirent *e = d ? readdir(d) : nullptr) {
		char link[256] = {};
		const std::string p = std::string("/proc/self/fd/") + e->d_name;
		if (readlink(p.c_str(), link, sizeof(link) - 1) > 0 && strncmp(link, "socket:", 7) == 0) {
			out.insert(atoi(e->d_name));
		}
	}
	if (d) {
		closedir(d);
	}
	return out;
}

class Discord : public ::testing::Test {
protected:
	std::string dir;

	void SetUp() override
	{
		char tmpl[] = "/tmp/qvdisc.XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(tmpl));
		dir = tmpl;
		setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
		discordResetForTests();
		g_DiscordClock = testClock;
		s_Now = 1000;
		g_StageNum = 0x5a;
		memset(&g_MissionConfig, 0, sizeof(g_MissionConfig));
		memset(&g_MpSetup, 0, sizeof(g_MpSetup));
		g_NetMode = 0;
		g_NetDedicated = 0;
		g_NetGameMode = 0;
		g_Vars.normmplayerisrunning = 0;
		s_ForgeActive = 0;
		mpParticipantPoolInit(40);
	}
	void TearDown() override
	{
		discordResetForTests();
		g_NetMode = 0;
		g_NetDedicated = 0;
		mpClearAllParticipants();
		system(("rm -rf '" + dir + "'").c_str());
	}
	/* One frame a test second, `seconds` times. */
	void ticks(int seconds)
	{
		for (int i = 0; i < seconds; i++) {
			s_Now++;
			discordTick();
		}
	}
	static void players(int humans, int bots)
	{
		mpClearAllParticipants();
		for (int i = 0; i < humans; i++) {
			mpAddParticipantAt(i, PARTICIPANT_LOCAL, 0, 0, i);
		}
		for (int i = 0; i < bots; i++) {
			mpAddParticipantAt(8 + i, PARTICIPANT_BOT, 0, 0, 0);
		}
	}
};

TEST_F(Discord, HandshakeThenTheMainMenuInTheFormWithoutState)
{
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	std::vector<Frame> f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(0u, f[0].op);
	EXPECT_EQ("{\"v\":1,\"client_id\":\"0\"}", f[0].payload);

	discordTick();
	f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(1u, f[0].op);
	const std::string pid = std::to_string(getpid());
	EXPECT_EQ("{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":" + pid
			+ ",\"activity\":{\"details\":\"In Main Menu\",\"timestamps\":{\"start\":1000},\"assets\":{\"large_image\":"
			  "\"qv2_logo\",\"large_text\":\"Qorvane Vell 2 PC Port\"}}},\"nonce\":\"1\"}",
		f[0].payload);

	// The form with a small image carries the state too; the nonce counts sends.
	g_StageNum = 0x30;
	snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "base:defection");
	g_MissionConfig.stagenum = 0x30;
	g_MissionConfig.difficulty = 1;
	ticks(1);
	f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ("{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":" + pid
			+ ",\"activity\":{\"details\":\"Defection\",\"state\":\"Special Agent\",\"timestamps\":{\"start\":1001},"
			  "\"assets\":{\"large_image\":\"qv2_logo\",\"large_text\":\"Qorvane Vell 2 PC Port\",\"small_image\":"
			  "\"icon_solo\",\"small_text\":\"Solo Mission\"}}},\"nonce\":\"2\"}",
		f[0].payload);
}

TEST_F(Discord, TheActivityFollowsTheSituation)
{
	struct Case {
		const char *what;
		s32 stage, missionStage, dedicated, forge, netMode, gameMode, match, humans, bots, scenario, difficulty;
		const char *missionId, *setupId;
		const char *details, *state, *icon, *iconText; // state null: the form without state
	};
	const Case cases[] = {
		{ "dedicated, whatever else holds", 0x30, 0x30, 1, 1, 1, 1, 1, 2, 0, 0, 0, "base:defection", "", "Running Dedicated Server",
			nullptr, nullptr, nullptr },
		{ "editor session on a stage", 0x26, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, "base:ci_training", "", "Editing in The Grid",
			"Ci Training", "icon_forge", "The Grid" },
		{ "editor session on a title stage", 91, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, "base:ci_training", "", "In Main Menu",
			nullptr, nullptr, nullptr },
		{ "co-op on the network", 0x30, 0x30, 0, 0, 2, 1, 0, 2, 0, 0, 0, "base:defection", "", "Co-op: Defection", "2P",
			"icon_coop", "Co-op" },
		{ "counter-op on the network", 0x30, 0x30, 0, 0, 1, 2, 0, 2, 0, 0, 0, "base:defection", "", "Counter-Op: Defection",
			"2P", "icon_counterop", "Counter-Op" },
		{ "local combat match without simulants", 0x1f, 0, 0, 0, 0, 0, 1, 1, 0, 3, 0, "", "base:arena_airbase",
			"Combat Simulator: Arena Airbase", "Dev i Viv [1P]", "icon_combat", "Combat Simulator" },
		{ "networked combat with simulants, unnamed scenario", 0x1f, 0, 0, 0, 1, 7, 0, 2, 3, 9, 0, "",
			"base:arena_airbase", "Combat Simulator: Arena Airbase", "Combat [2P + 3 Bots]", "icon_combat",
			"Combat Simulator" },
		{ "combat whose setup names no stage", 0x1f, 0, 0, 0, 0, 0, 1, 1, 0, 5, 0, "base:felicity", "",
			"Combat Simulator: Felicity", "Capture the Case [1P]", "icon_combat", "Combat Simulator" },
		{ "solo", 0x30, 0x30, 0, 0, 0, 0, 0, 1, 0, 0, 2, "base:defection", "", "Defection", "Velnar Agent", "icon_solo",
			"Solo Mission" },
		{ "solo, difficulty past the names", 0x30, 0x30, 0, 0, 0, 0, 0, 1, 0, 0, 5, "base:defection", "", "Defection",
			"Agent", "icon_solo", "Solo Mission" },
		{ "the training stage as the mission", 0x26, 0x26, 0, 0, 0, 0, 0, 1, 0, 0, 3, "base:ci_training", "", "Ci Training",
			"Vantis Agent", "icon_solo", "Solo Mission" },
		{ "the menu stage after a mission", 0x26, 0x30, 0, 0, 0, 0, 0, 1, 0, 0, 1, "base:defection", "", "In Main Menu",
			nullptr, nullptr, nullptr },
		{ "the menu stage with a session", 0x26, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, "", "", "In Lobby", "Browsing",
			"icon_combat", "Multiplayer" },
		{ "title range with a session and players", 92, 0, 0, 0, 1, 0, 0, 3, 0, 0, 0, "", "", "In Lobby",
			"Waiting for Players [3/8]", "icon_combat", "Multiplayer" },
		{ "title stage with a session, nobody in", 90, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, "", "", "In Lobby", "Browsing",
			"icon_combat", "Multiplayer" },
		{ "the title", 0x5a, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "In Main Menu", nullptr, nullptr, nullptr },
	};
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	peer.frames();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		g_StageNum = c.stage;
		g_MissionConfig.stagenum = (u8)c.missionStage;
		g_MissionConfig.difficulty = (u8)c.difficulty;
		g_MissionConfig.qvmode = 1; // the bit above the difficulty never counts
		snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", c.missionId);
		snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%s", c.setupId);
		g_MpSetup.scenario = (u8)c.scenario;
		g_NetDedicated = c.dedicated;
		s_ForgeActive = c.forge;
		g_NetMode = c.netMode;
		g_NetGameMode = (u8)c.gameMode;
		g_Vars.normmplayerisrunning = (u32)c.match;
		players(c.humans, c.bots);
		// Each case's text differs from the one before: it goes out on this frame.
		ticks(1);
		const std::vector<Frame> f = peer.frames();
		ASSERT_EQ(1u, f.size());
		const json a = activityOf(f[0]);
		EXPECT_EQ(c.details, a.at("details"));
		EXPECT_EQ((s64)s_Now, a.at("timestamps").at("start"));
		if (!c.state) {
			EXPECT_FALSE(a.contains("state"));
			EXPECT_EQ(json({ { "large_image", "qv2_logo" }, { "large_text", "Qorvane Vell 2 PC Port" } }), a.at("assets"));
		} else {
			EXPECT_EQ(c.state, a.at("state"));
			EXPECT_EQ(c.icon, a.at("assets").at("small_image"));
			EXPECT_EQ(c.iconText, a.at("assets").at("small_text"));
		}
	}
}

TEST_F(Discord, StageIdsReadAsNames)
{
	// The mission's id holds 63 bytes: a name without a prefix keeps them all.
	const std::string longId = std::string(80, 'x');
	const struct {
		std::string id, name;
	} cases[] = {
		{ "base:arena_airbase", "Arena Airbase" },
		{ "mod:x__y", "X  Y" },
		{ "a:b:c_d", "B:c D" }, // only the first ':' ends the prefix
		{ "no_prefix_here", "No Prefix Here" },
		{ "base:9lives_ok", "9lives Ok" },
		{ longId, "X" + std::string(62, 'x') }, // 63 characters
		{ "", "" },
	};
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	peer.frames();
	g_StageNum = 0x30;
	g_MissionConfig.stagenum = 0x30;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.id);
		snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", c.id.c_str());
		// An unchanged text would wait 15 s: each case goes out 15 s after the last.
		ticks(15);
		const std::vector<Frame> f = peer.frames();
		ASSERT_EQ(1u, f.size());
		EXPECT_EQ(c.name, activityOf(f[0]).at("details"));
	}
}

TEST_F(Discord, QuotesBackslashesAndControlCharactersArriveEscaped)
{
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	peer.frames();
	g_StageNum = 0x30;
	g_MissionConfig.stagenum = 0x30;
	const struct {
		std::string id, details, rawPart;
	} cases[] = {
		{ "base:say_\"hi\"", "Say \"hi\"", "Say \\\"hi\\\"" },
		{ "base:back\\slash", "Back\\slash", "Back\\\\slash" },
		{ "base:bell\x01_tab\t_nl\n", "Bell\x01 Tab\t Nl\n", "Bell\\u0001 Tab\\t Nl\\n" },
		// 63 quotes escape to 126 bytes: all kept.
		{ std::string(70, '"'), std::string(63, '"'), "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.details);
		snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", c.id.c_str());
		ticks(1);
		const std::vector<Frame> f = peer.frames();
		ASSERT_EQ(1u, f.size());
		EXPECT_EQ(c.details, activityOf(f[0]).at("details"));
		EXPECT_NE(std::string::npos, f[0].payload.find(c.rawPart)) << f[0].payload;
	}
	// Past 127 bytes of escaped text the rest goes, never half an escape: a
	// co-op title of 7 letters and 63 quotes keeps its first 60 quotes.
	g_NetMode = 2;
	g_NetGameMode = 1;
	ticks(1);
	const std::vector<Frame> f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ("Co-op: " + std::string(60, '"'), activityOf(f[0]).at("details"));
}

/* The python peer's record, once it holds `count` lines (the peer writes each as it happens). */
std::vector<json> recordRows(const std::string &record, size_t count)
{
	std::vector<json> rows;
	for (int tries = 0; tries < 3000 && rows.size() < count; tries++) {
		rows.clear();
		std::ifstream in(record);
		std::string l;
		while (std::getline(in, l)) {
			rows.push_back(json::parse(l));
		}
		if (rows.size() < count) {
			usleep(10000);
		}
	}
	return rows;
}

// python3's json.loads reads every frame the python peer got: the escapes,
// a name cut inside a two-byte character and bytes that are no UTF-8.
TEST_F(Discord, PythonReadsEveryFrameAsJson)
{
	const std::string record = dir + "/frames.jsonl";
	std::ofstream(dir + "/peer.py") << kPythonDiscordPeer;
	netproc::Proc py("peer", QV_PYTHON3, { dir + "/peer.py", dir + "/discord-ipc-0", record, "answer" }, dir);
	ASSERT_TRUE(py.waitFor("listening", 60)) << py.text();
	discordInit();
	g_StageNum = 0x30;
	g_MissionConfig.stagenum = 0x30;
	std::string eAcute;
	for (int i = 0; i < 40; i++) {
		eAcute += "\xc3\xa9";
	}
	// The last id has no prefix, so its name is all 63 bytes the mission's id holds.
	const std::vector<std::string> all = { "base:say_\"hi\"\\", "base:ctl\x01\x1f\x7f", "base:bad\xff\xfe_bytes",
		eAcute };
	for (const std::string &id : all) {
		snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", id.c_str());
		ticks(1);
	}
	// The five frames (handshake and four activities) reach the peer; its
	// answers in between are drained.
	const std::vector<json> rows = recordRows(record, 5);
	discordShutdown();
	ASSERT_EQ(5u, rows.size());
	for (const json &r : rows) {
		EXPECT_TRUE(r.at("ok").get<bool>()) << r.dump();
	}
	EXPECT_EQ("Say \"hi\"\\", rows[1]["json"]["args"]["activity"]["details"]);
	EXPECT_EQ("Ctl\x01\x1f\x7f", rows[2]["json"]["args"]["activity"]["details"]);
	EXPECT_EQ("Bad?? Bytes", rows[3]["json"]["args"]["activity"]["details"]);
	// 63 bytes of the name: 31 whole characters and a lead byte, read as '?'.
	EXPECT_EQ(eAcute.substr(0, 62) + "?", rows[4]["json"]["args"]["activity"]["details"]);
	// Answers from the peer leave the connection working: it is one connection throughout.
	EXPECT_EQ(1, rows[4]["conn"].get<int>());
	py.end(SIGTERM, 10);
}

// The python peer closes the connection after the activity: the close shows
// at the next send 15 s later, and the connection comes back 30 s after that.
TEST_F(Discord, APythonPeerThatClosesGetsANewConnection30SecondsAfterTheCloseShows)
{
	const std::string record = dir + "/frames.jsonl";
	std::ofstream(dir + "/peer.py") << kPythonDiscordPeer;
	netproc::Proc py("peer", QV_PYTHON3, { dir + "/peer.py", dir + "/discord-ipc-0", record, "close-after:2" }, dir);
	ASSERT_TRUE(py.waitFor("listening", 60)) << py.text();
	discordInit();
	discordTick();
	std::vector<json> rows = recordRows(record, 3);
	ASSERT_EQ(3u, rows.size());
	EXPECT_TRUE(rows[2].value("closed", false)) << rows[2].dump();
	ticks(15);
	ticks(29);
	EXPECT_EQ(1u, discordConnectScansForTests());
	ticks(1);
	EXPECT_EQ(2u, discordConnectScansForTests());
	ticks(1);
	rows = recordRows(record, 5);
	py.end(SIGTERM, 10);
	ASSERT_GE(rows.size(), 5u); // and the peer closes this one too
	EXPECT_EQ(2, rows[3]["conn"]);
	EXPECT_EQ("{\"v\":1,\"client_id\":\"0\"}", rows[3]["raw"]);
	EXPECT_EQ(1045, rows[4]["json"]["args"]["activity"]["timestamps"]["start"]);
}

TEST_F(Discord, AnUnchangedTextGoesAgainEvery15SecondsAndAChangeAtOnce)
{
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	peer.frames();
	discordTick();
	std::vector<Frame> f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(1000, activityOf(f[0]).at("timestamps").at("start"));
	ticks(14);
	EXPECT_EQ(0u, peer.frames().size()) << "nothing before 15 s";
	ticks(1);
	f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ("In Main Menu", activityOf(f[0]).at("details"));
	EXPECT_EQ(1000, activityOf(f[0]).at("timestamps").at("start"));
	EXPECT_EQ("2", json::parse(f[0].payload).at("nonce"));

	ticks(2);
	g_NetMode = 2; // into the lobby: the next frame says so, with a new start
	ticks(1);
	f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ("In Lobby", activityOf(f[0]).at("details"));
	EXPECT_EQ(1018, activityOf(f[0]).at("timestamps").at("start"));
	ticks(14);
	EXPECT_EQ(0u, peer.frames().size());
	ticks(1);
	f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(1018, activityOf(f[0]).at("timestamps").at("start"));
	// A change of state alone counts as a change.
	players(2, 0);
	ticks(1);
	f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ("Waiting for Players [2/8]", activityOf(f[0]).at("state"));
	EXPECT_EQ(1034, activityOf(f[0]).at("timestamps").at("start"));
}

TEST_F(Discord, WithoutAListenerTheNamesAreTriedAtStartAndEvery30Seconds)
{
	discordInit();
	EXPECT_EQ(1u, discordConnectScansForTests());
	ticks(29);
	EXPECT_EQ(1u, discordConnectScansForTests()) << "never per frame";
	ticks(1);
	EXPECT_EQ(2u, discordConnectScansForTests());
	ticks(60);
	EXPECT_EQ(4u, discordConnectScansForTests());

	// A listener that appears between attempts (on the last name, in the
	// next folder of the list) is reached at the next one, not before.
	const std::string tmp = dir + "/tmpdir";
	ASSERT_EQ(0, system(("mkdir -p '" + tmp + "'").c_str()));
	setenv("TMPDIR", tmp.c_str(), 1);
	Listener peer(tmp, "discord-ipc-9");
	ticks(29);
	EXPECT_EQ(0, peer.acceptWaiting());
	EXPECT_EQ(4u, discordConnectScansForTests());
	ticks(1);
	unsetenv("TMPDIR");
	EXPECT_EQ(5u, discordConnectScansForTests());
	ASSERT_EQ(1, peer.acceptWaiting());
	std::vector<Frame> f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(0u, f[0].op);
	ticks(1);
	f = peer.frames();
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ("In Main Menu", activityOf(f[0]).at("details"));
	ticks(100);
	EXPECT_EQ(5u, discordConnectScansForTests()) << "connected: no more attempts";
}

TEST_F(Discord, TheFirstNameThatAcceptsWinsAndAStaleOneIsPassedOver)
{
	// Name 0 is a socket file nobody listens on any more; name 1 listens.
	{
		Listener stale(dir, "discord-ipc-0");
		close(stale.fd);
		stale.fd = -1;
		stale.path += ".kept";
	}
	Listener peer(dir, "discord-ipc-1");
	discordInit();
	EXPECT_EQ(1, peer.acceptWaiting());
	ASSERT_EQ(1u, peer.frames().size());
}

TEST_F(Discord, AListenerThatClosesIsReconnected30SecondsLater)
{
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	discordTick();
	ASSERT_EQ(2u, peer.frames().size());
	ticks(5);
	close(peer.conns[0]);
	peer.conns[0] = open("/dev/null", O_RDONLY); // keeps the destructor's close harmless
	// The close shows at the next send (15 s after the last); the retry waits 30 s from there.
	ticks(10);
	EXPECT_EQ(1u, discordConnectScansForTests());
	ticks(29);
	EXPECT_EQ(0, peer.acceptWaiting());
	EXPECT_EQ(1u, discordConnectScansForTests());
	ticks(1);
	EXPECT_EQ(2u, discordConnectScansForTests());
	ASSERT_EQ(1, peer.acceptWaiting());
	std::vector<Frame> f = peer.frames(1);
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ("{\"v\":1,\"client_id\":\"0\"}", f[0].payload);
	// The text was last sent long ago: it goes on the next frame, its start the new connection's.
	ticks(1);
	f = peer.frames(1);
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(1045, activityOf(f[0]).at("timestamps").at("start"));
}

TEST_F(Discord, RepliesAreDrainedAtMost8KiBASend)
{
	const std::set<int> before = openSockets();
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	// Our end of the connection: the socket that is neither the listener nor the accepted one.
	std::set<int> ours = openSockets();
	for (int fd : before) {
		ours.erase(fd);
	}
	ours.erase(peer.fd);
	ours.erase(peer.conns[0]);
	ASSERT_EQ(1u, ours.size());
	const int mine = *ours.begin();
	ASSERT_EQ(1u, peer.frames().size());
	const std::string reply(20000, 'r');
	ASSERT_EQ((ssize_t)reply.size(), send(peer.conns[0], reply.data(), reply.size(), 0));
	const int expect[] = { 20000 - 8192, 20000 - 2 * 8192, 0 };
	for (int left : expect) {
		ticks(15);
		int waiting = -1;
		ASSERT_EQ(0, ioctl(mine, FIONREAD, &waiting));
		EXPECT_EQ(left, waiting);
		EXPECT_EQ(1u, peer.frames().size()) << "the send goes on after the drain";
	}
}

TEST_F(Discord, AFullSocketClosesTheConnectionAndTheNextStartsWithAHandshake)
{
	Listener peer(dir, "discord-ipc-0");
	discordInit();
	ASSERT_EQ(1, peer.acceptWaiting());
	// The peer reads nothing: texts that change every frame fill the socket
	// until a write is refused, which closes our end; 30 s later the next
	// connection comes.
	g_NetMode = 2;
	int sent = 0;
	for (; sent < 100000 && discordConnectScansForTests() == 1; sent++) {
		players(sent % 2 ? 1 : 2, 0);
		ticks(1);
	}
	ASSERT_EQ(2u, discordConnectScansForTests());
	// Everything before the close is whole frames, then the end of the
	// stream: a refused write sends nothing, and nothing follows a refused
	// one (a cut frame would fail frames()).
	bool eof = false;
	std::vector<Frame> f = peer.frames(0, &eof);
	EXPECT_TRUE(eof);
	ASSERT_GE(f.size(), 2u);
	EXPECT_EQ(0u, f[0].op);
	for (size_t i = 1; i < f.size(); i++) {
		EXPECT_NO_THROW(activityOf(f[i]));
	}
	ASSERT_EQ(1, peer.acceptWaiting());
	f = peer.frames(1);
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(0u, f[0].op);
}

} // namespace
