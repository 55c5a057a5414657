// The social shell between two released programs, each on its own address
// (127.0.3.1 and 127.0.3.2, "--bind"), per-user folder, save folder, agent
// and X display, friends through files that name each other's key and
// endpoint, and in a network namespace of their own when one can be made.
// A's sidebar "Message" opens the chat panel, whose line lands in B's
// history; its "Send file" of 3 MiB lands in B's inbox under A's agent
// name (a space and an apostrophe in it), whole, with a sidecar and an
// attachment entry; B's "Open file location" on that entry runs the
// xdg-open first on PATH (a recording stub) once, with the folder as one
// argument; and B's "Add by code" takes a python3 friend by the code the
// social store derives from its handle, and B answers that friend's ping.
// The two scripts run on the fixed step and meet each other's steps
// through files the test writes once it has seen the step land on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "filetransfer.h"
#include "net_proc.h"
#include "netns_fixture.h"
#include "program_run.h"
#include "python_friend.h"
#include "social.h"

namespace {

// A's agent: the receiver's inbox folder is named after it. The save file
// keeps only letters, digits, '_' and '-' of a name, a space as '_'.
const char kAgentA[] = "O'Neil Bo";
const char kAgentFileA[] = "ONeil_Bo";
const char kAgentB[] = "BOB";
// The chat line, with the characters a history writer must escape or keep.
const char kLine[] = "hi B, it's \"A\" here";
const char kLineJson[] = R"(hi B, it's \"A\" here)";
const char kPySeed[] = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
const char kFarTtl[] = "4102444800"; /* an endpoint valid for the whole run */
constexpr unsigned long kPayloadBytes = 3ul << 20;

std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

std::string sourceDir()
{
	const char *s = getenv("QV_SOURCE_DIR");
	return s ? s : ".";
}

/* text as one shell word. */
std::string q(const std::string &text)
{
	std::string out = "'";
	for (char c : text) {
		out += c == '\'' ? std::string("'\\''") : std::string(1, c);
	}
	return out + "'";
}

void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

std::string hex8(unsigned long v)
{
	char buf[16];
	snprintf(buf, sizeof(buf), "%08lx", v);
	return buf;
}

/* Polls until pred() holds or the bound has passed. */
template <typename Pred>
bool within(int seconds, Pred pred)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < end) {
		if (pred()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return pred();
}

bool fileGains(const std::string &path, const std::string &what, int seconds)
{
	return within(seconds, [&] { return programrun::readFile(path).find(what) != std::string::npos; });
}

/* The wait status of a process that ends by itself within the bound (it is killed after). */
int exitStatus(netproc::Proc &p, int seconds)
{
	within(seconds, [&] { return !p.running(); });
	return p.end(SIGKILL);
}

struct Player {
	std::string name, ip, dir, xdg, pub;
	unsigned long handle = 0;
	std::string display;
	std::unique_ptr<netproc::Proc> xvfb, game;

	std::string social() const { return xdg + "/qorvanevell/social"; }
	std::string historyOf(const Player &other) const { return social() + "/chat/" + hex8(other.handle) + ".json"; }
	unsigned long ipHost() const
	{
		unsigned a, b, c, d;
		return sscanf(ip.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4 ? (unsigned long)a << 24 | b << 16 | c << 8 | d
										: 0;
	}
};

/* A player's folders, identity file (its key and the handle bound to the agent read back), agent file and
 * settings: windowed, and nothing leaving the machine. */
void preparePlayer(Player &p, const std::string &base, const std::string &name, const char *fileName,
	const std::string &ip, const std::string &folder)
{
	p.name = name;
	p.ip = ip;
	p.dir = base + "/" + folder;
	p.xdg = p.dir + "/xdg";
	ASSERT_EQ(0, system(("mkdir -p " + q(p.dir + "/save") + " " + q(p.social() + "/chat") + " && chmod 700 "
		+ q(p.social())).c_str()));
	const std::string id = p.xdg + "/qorvanevell/qv-identity.dat";
	const std::string py = std::string(QV_PYTHON3) + " " + q(sourceDir() + "/tests/fixtures/identity_file.py");
	ASSERT_EQ(0, system((py + " write " + q(id)).c_str()));
	const std::string fields = programrun::output(py + " read " + q(id) + " " + q(name) + " | " + QV_PYTHON3
		+ " -c 'import json,sys; d=json.load(sys.stdin); print(d[\"handle\"], d[\"pub\"])'");
	char pub[65] = {};
	ASSERT_EQ(2, sscanf(fields.c_str(), "%lu %64s", &p.handle, pub)) << fields;
	p.pub = pub;
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	writeText(p.dir + "/save/agent_" + fileName + ".json", "{\n  \"version\": 2,\n  \"name\": \"" + name
		+ "\",\n  \"totaltime\": 1,\n  \"besttimes\": [\n" + rows + "  ],\n  \"weaponsfound\": [1]\n}\n");
	writeText(p.dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\n[Net]\nPublicIpUrl=\"\"\n"
		"[Net.Stun]\nServers=\"\"\n[Net.Upnp]\nMulticastIf=127.0.0.1\n");
}

/* p's friends file: the other player as the social store writes a friend. */
void befriend(const Player &p, const Player &other)
{
	writeText(p.social() + "/friends.json", "{\n  \"version\": 1,\n  \"friends\": [{\"code\": \"" + hex8(other.handle)
		+ "-code\", \"agent\": \"" + other.name + "\", \"nick\": \"\", \"handle\": " + std::to_string(other.handle)
		+ ", \"muted\": false, \"lastSeen\": 0, \"pubkey\": \"" + other.pub + "\", \"endpoint\": {\"ipv4\": "
		+ std::to_string(other.ipHost()) + ", \"port\": 27105, \"ttl\": " + kFarTtl + "}}]\n}\n");
}

/* An X server of the player's own; -displayfd picks a free display, so parallel starts never race for one. */
void startDisplay(Player &p, const NetNs &ns)
{
	std::vector<std::string> args = ns.prefix();
	const std::vector<std::string> x = { "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
		"tcp" };
	args.insert(args.end(), x.begin(), x.end());
	p.xvfb = std::make_unique<netproc::Proc>("xvfb", ns.launcher(), args, p.dir);
	// Its display number is a line of digits alone among whatever else it says.
	ASSERT_TRUE(within(30, [&] {
		const std::string t = p.xvfb->text();
		for (size_t at = 0; at < t.size();) {
			const size_t end = t.find('\n', at);
			if (end == std::string::npos) {
				break;
			}
			const std::string line = t.substr(at, end - at);
			if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
				p.display = ":" + line;
				return true;
			}
			at = end + 1;
		}
		return false;
	})) << p.xvfb->text();
}

/* The program in a window on the player's display, running the smoke script beside it, with the recording
 * xdg-open first on PATH. The GL driver keeps allocations until exit (not ours): no leak check. */
void startGame(Player &p, const std::string &base, const NetNs &ns, const std::string &script)
{
	writeText(p.dir + "/script.json", script);
	const char *asan = getenv("ASAN_OPTIONS");
	const char *path = getenv("PATH");
	std::vector<std::string> args = ns.prefix();
	if (!ns.path.empty()) {
		args.push_back("/usr/bin/env");
	}
	const std::vector<std::string> run = { "-u", "QV_HEADLESS", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + p.display,
		"XDG_DATA_HOME=" + p.xdg, "PATH=" + base + "/stub:" + (path ? path : "/usr/bin:/bin"),
		std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", programrun::program(), "--basedir", base,
		"--savedir", p.dir + "/save", "--no-update-check", "--no-sound", "--bind", p.ip, "--main-menu",
		"--launch-load-agent", p.name, "--smoke", p.dir + "/script.json" };
	args.insert(args.end(), run.begin(), run.end());
	p.game = std::make_unique<netproc::Proc>("game", ns.launcher(), args, p.dir);
}

/* The process's own word that its peer services are on its address and its agent is loaded. */
void awaitOnline(const Player &p)
{
	ASSERT_TRUE(p.game->waitFor("PRESENCE: agent loaded -- state=online", 120)) << p.game->text();
	const std::string out = p.game->text();
	EXPECT_NE(std::string::npos, out.find("NET: will bind to " + p.ip)) << out;
	EXPECT_NE(std::string::npos, out.find("PRESENCE: socket bound on UDP 27105")) << out;
	EXPECT_NE(std::string::npos, out.find("CHAT: socket bound on UDP 27106")) << out;
	EXPECT_NE(std::string::npos, out.find("FT: socket bound on UDP 27107")) << out;
}

/* The script events FrameKeyScript has no call for: an action-map tap and a wait for the test's file. */
void action(programrun::FrameKeyScript &s, const char *name, int step)
{
	s.events += std::string(s.events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(s.at)
		+ ",\"type\":\"action\",\"name\":\"" + name + "\"}";
	s.at += step;
}

void waitFile(programrun::FrameKeyScript &s, const char *file, int step = 12)
{
	s.events += std::string(s.events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(s.at)
		+ ",\"type\":\"wait_file\",\"file\":\"" + file + "\"}";
	s.at += step;
}

/* A python3 expression's output on the JSON file at path (bound to `d`). */
std::string jsonQuery(const std::string &path, const std::string &expr)
{
	return programrun::output(std::string(QV_PYTHON3) + " -c " + q("import json, sys; d = json.load(open(sys.argv[1]));"
		" print(" + expr + ")") + " " + q(path));
}

std::string sha256Of(const std::string &path)
{
	return programrun::output("sha256sum " + q(path) + " | cut -c1-64");
}

// The main menu takes input from about frame 60 under the fixed step.
constexpr int kStart = 60;

TEST(FriendsPairProgram, AMessageAndAFileFromTheSidebarReachTheFriendWhoOpensItsFolderAndAddsAPythonFriendByCode)
{
	const std::string base = cwd() + "/fpp";
	ASSERT_EQ(0, system(("rm -rf " + q(base) + " && mkdir -p " + q(base + "/stub")).c_str()));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system((q(std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool") + " " + q(base
		+ "/qv.ntsc-final.z64") + " --hand-model >/dev/null").c_str()));
	Player a, b;
	preparePlayer(a, base, kAgentA, kAgentFileA, "127.0.3.1", "A");
	preparePlayer(b, base, kAgentB, kAgentB, "127.0.3.2", "B");
	if (HasFatalFailure()) {
		return;
	}
	befriend(a, b);
	befriend(b, a);

	// The file A sends, and the opener B's "Open file location" finds first on PATH: it writes its argument
	// count and then each argument on a line of its own.
	const std::string payload = a.dir + "/payload.bin";
	ASSERT_EQ(0, system((std::string(QV_PYTHON3) + " -c " + q("import random, sys; random.seed(7); "
		"open(sys.argv[1], 'wb').write(random.randbytes(" + std::to_string(kPayloadBytes) + "))") + " " + q(payload))
		.c_str()));
	const std::string opened = base + "/xdg-open.txt";
	writeText(base + "/stub/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> " + q(opened) + "\n");
	ASSERT_EQ(0, chmod((base + "/stub/xdg-open").c_str(), 0755));

	// The python3 friend: its handle follows from its key seed, and its code is the one the social store
	// derives from that handle, so B's script can type it.
	const std::string pyScript = base + "/py_friend.py";
	writeText(pyScript, kPythonFriend);
	const std::string pyArgs = std::to_string(b.handle) + " 27105 27106";
	const std::string keyLine = programrun::output(std::string(QV_PYTHON3) + " " + q(pyScript) + " " + pyArgs
		+ " key 127.0.3.3 127.0.3.2 " + kPySeed);
	unsigned long pyHandle = 0;
	ASSERT_EQ(1, sscanf(keyLine.c_str(), "%lu", &pyHandle)) << keyLine;
	char pyCode[64] = {};
	ASSERT_EQ(0, socialEncodeHandle((u32)pyHandle, pyCode, sizeof(pyCode)));

	// A: the sidebar, the friend card's "Message", a line typed and sent; once it is in B's history, the
	// payload's path typed and "Send file"; once B has it, the end.
	programrun::FrameKeyScript sa{ kStart, "" };
	waitFile(sa, "go", 1);
	action(sa, "ACTION_SOCIAL_TOGGLE", 24);
	sa.item("##qv2_friends_sidebar", "Message", 30);
	sa.item("##qv2_chat_panel", "qv2_chat_compose", 12).text(kLineJson, 12);
	sa.item("##qv2_chat_panel", "Send", 24);
	waitFile(sa, "line_landed");
	sa.item("##qv2_chat_panel", "qv2_chat_attach", 12).text(payload.c_str(), 12);
	sa.item("##qv2_chat_panel", "Send file", 24);
	waitFile(sa, "file_landed", 12);
	sa.exit();
	// B: the sidebar and A's chat; once the file is there, its folder opened; then "Add by code" with the python
	// friend's code; once the friend has had its answer, the end.
	programrun::FrameKeyScript sb{ kStart, "" };
	waitFile(sb, "go", 1);
	action(sb, "ACTION_SOCIAL_TOGGLE", 24);
	sb.item("##qv2_friends_sidebar", "Message", 30);
	waitFile(sb, "file_landed", 1);
	sb.item("##qv2_chat_panel", "Open file location", 24);
	waitFile(sb, "folder_opened", 1);
	sb.item("##qv2_friends_sidebar", "Add by code", 24);
	sb.item("Add Friend", "Code", 12).text(pyCode, 12);
	sb.item("Add Friend", "Add", 24);
	waitFile(sb, "ping_answered", 12);
	sb.exit();

	// In turn: the first start extracts the image into the shared base, which a second one must not race.
	const NetNs ns(base);
	startDisplay(a, ns);
	startDisplay(b, ns);
	if (HasFatalFailure()) {
		return;
	}
	startGame(a, base, ns, sa.json("friends pair A", 300));
	awaitOnline(a);
	startGame(b, base, ns, sb.json("friends pair B", 300));
	awaitOnline(b);
	if (HasFatalFailure()) {
		return;
	}
	writeText(a.dir + "/go", "");
	writeText(b.dir + "/go", "");

	// 1. The line in B's history, read back by python3's json.
	const std::string history = b.historyOf(a);
	ASSERT_TRUE(fileGains(history, "it's", 60)) << programrun::readFile(history) << a.game->text();
	EXPECT_EQ("1 " + std::string(kLine) + "\n",
		jsonQuery(history, "'\\n'.join('%d %s' % (m['dir'], m['text']) for m in d['messages'] if m['dir'] == 1)"))
		<< programrun::readFile(history);
	writeText(a.dir + "/line_landed", "");

	// 2. The file in B's inbox under A's agent, whole; its sidecar; its attachment entry in the history.
	const std::string folder = b.social() + "/inbox/files/" + kAgentA;
	const std::string received = folder + "/payload.bin";
	ASSERT_TRUE(fileGains(history, "\"att\"", 120)) << programrun::readFile(history) << a.game->text()
		<< b.game->text();
	EXPECT_EQ(sha256Of(payload), sha256Of(received));
	EXPECT_EQ(64u + 1u, sha256Of(received).size());
	EXPECT_EQ(std::string(kAgentA) + " payload.bin " + std::to_string(kPayloadBytes) + " file " + std::to_string(a.handle)
		+ " " + sha256Of(payload),
		jsonQuery(received + ".meta.json", "d['sender_agent'], d['original_name'], d['size_bytes'], d['kind'], "
			"d['sender_handle'], d['sha256']"))
		<< programrun::readFile(received + ".meta.json");
	EXPECT_EQ(std::to_string(FT_ATTACHMENT_KIND_FILE) + " payload.bin " + std::to_string(kPayloadBytes) + " " + received
		+ "\n",
		jsonQuery(history, "*[(m['att']['kind'], m['att']['name'], m['att']['size'], m['att']['path']) "
			"for m in d['messages'] if 'att' in m][0]"))
		<< programrun::readFile(history);
	EXPECT_NE(0, access((received + ".part").c_str(), F_OK)) << "no part file is left";
	writeText(a.dir + "/file_landed", "");
	writeText(b.dir + "/file_landed", "");

	// 3. The opener ran once, with the folder (a space and an apostrophe in it) as its one argument.
	EXPECT_TRUE(within(30, [&] { return programrun::readFile(opened) == "1\n" + folder + "\n"; }))
		<< programrun::readFile(opened) << b.game->text();
	writeText(b.dir + "/folder_opened", "");

	// 4. The python friend in B's friends file by its code, then its ping answered (from an address of its own).
	const std::string friends = b.social() + "/friends.json";
	ASSERT_TRUE(fileGains(friends, "\"handle\": " + std::to_string(pyHandle), 60)) << programrun::readFile(friends)
		<< b.game->text();
	std::vector<std::string> pyRun = ns.prefix();
	const std::vector<std::string> ping = { QV_PYTHON3, pyScript, std::to_string(b.handle), "27105", "27106",
		"ping-once", "127.0.3.3", b.ip, kPySeed };
	pyRun.insert(pyRun.end(), ping.begin(), ping.end());
	netproc::Proc friendProc("py_friend", ns.launcher(), pyRun, base);
	const int pyStatus = exitStatus(friendProc, 30);
	EXPECT_TRUE(WIFEXITED(pyStatus) && WEXITSTATUS(pyStatus) == 0) << friendProc.text();
	EXPECT_EQ(keyLine + "pong\n", friendProc.text());
	writeText(b.dir + "/ping_answered", "");
	// Its key was bound on first use, and the store has its agent from the ping.
	const std::string pyHex = hex8(pyHandle);
	EXPECT_TRUE(b.game->waitFor("SOCIAL: TOFU bind pubkey for handle=0x" + pyHex, 10)) << b.game->text();
	EXPECT_TRUE(b.game->waitFor("SOCIAL: friend added handle=0x" + pyHex, 1)) << b.game->text();

	// Both scripts end on their own; nothing else went wrong on the way.
	const int statusB = exitStatus(*b.game, 60);
	const int statusA = exitStatus(*a.game, 60);
	EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << a.game->text();
	EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << b.game->text();
	const std::string outA = a.game->text();
	const std::string outB = b.game->text();
	EXPECT_TRUE(programrun::inOrder(outA, { "MENUPOOL: acquired social_shell",
		"SMOKE: item 'Message' in '##qv2_friends_sidebar' clicked",
		"CHAT: out -> 0x" + hex8(b.handle) + " (" + std::to_string(sizeof(kLine) - 1) + " bytes, 1 frames)",
		"FT: send -> 0x" + hex8(b.handle) + " kind=file size=" + std::to_string(kPayloadBytes) + " chunks=3072",
		"FT: send complete -> 0x" + hex8(b.handle), "SMOKE: result=scripted_exit" }));
	EXPECT_TRUE(programrun::inOrder(outB, { "CHAT: in <- 0x" + hex8(a.handle),
		"FT: complete <- 0x" + hex8(a.handle) + " kind=file size=" + std::to_string(kPayloadBytes) + " path=" + received,
		"SMOKE: item 'Open file location' in '##qv2_chat_panel' clicked",
		"SMOKE: item 'Add' in 'Add Friend' clicked", "SMOKE: result=scripted_exit" }));
	EXPECT_EQ("1\n" + folder + "\n", programrun::readFile(opened)) << "the opener ran once";
	for (const std::string *out : { &outA, &outB }) {
		EXPECT_EQ(std::string::npos, out->find("ERROR: AddressSanitizer")) << *out;
		EXPECT_EQ(std::string::npos, out->find("WARNING: FT: ")) << *out;
		EXPECT_EQ(std::string::npos, out->find("WARNING: CHAT: ")) << *out;
	}
	a.xvfb->end(SIGTERM, 10);
	b.xvfb->end(SIGTERM, 10);
}

} // namespace
