#ifndef QV_TESTS_GUI_FRIENDS_PAIR_FIXTURE_H
#define QV_TESTS_GUI_FRIENDS_PAIR_FIXTURE_H
/*
 * Two (or more) released programs with windows as friends, for the social
 * GUI's program tests. Each player has its own address ("--bind"),
 * per-user folder (XDG_DATA_HOME), save folder, identity, agent and X
 * display; friends are made through files naming each other's key and
 * endpoint. The programs run fixed-step smoke scripts; a script meets the
 * test's checks through `wait_file` events on files the test writes into
 * the player's folder once it has seen a step land on disk or in the log.
 *
 * Order of use:
 *   base = friendspair::prepareBase("name")     a clean folder with the image
 *   preparePlayer(a, base, agent, fileName, ip, "A"); befriend(a, b); ...
 *   FrameKeyScript s{ kStart, "" }; waitFile(s, "go", 1); action(...); s.item(...)
 *   NetNs ns(base); startDisplay(a, ns); startGame(a, base, ns, s.json(...));
 *   awaitOnline(a); writeText(a.dir + "/go", "");
 *   ... checks, each followed by the file its script waits for ...
 *   exitStatus(*a.game, 60); a.xvfb->end(SIGTERM, 10);
 * Start the programs in turn (startGame, then awaitOnline): the first start
 * extracts the image into the shared base, which a second must not race.
 *
 * Needs QV_PYTHON3, the net and online test folders on the include path,
 * and QV_SOURCE_DIR / QV_BINARY_DIR in the environment (as CTest sets them).
 */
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

#include "net_proc.h"
#include "netns_fixture.h"
#include "program_run.h"

namespace friendspair {

// The main menu takes input from about frame 60 under the fixed step.
constexpr int kStart = 60;
// An endpoint in a friends file valid for the whole run.
inline const char kFarTtl[] = "4102444800";

inline std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

inline std::string sourceDir()
{
	const char *s = getenv("QV_SOURCE_DIR");
	return s ? s : ".";
}

/* text as one shell word. */
inline std::string q(const std::string &text)
{
	std::string out = "'";
	for (char c : text) {
		out += c == '\'' ? std::string("'\\''") : std::string(1, c);
	}
	return out + "'";
}

inline void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

inline std::string hex8(unsigned long v)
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

/* Whether the file at path comes to contain `what` within the bound. */
inline bool fileGains(const std::string &path, const std::string &what, int seconds)
{
	return within(seconds, [&] { return programrun::readFile(path).find(what) != std::string::npos; });
}

/* The wait status of a process that ends by itself within the bound (it is killed after). */
inline int exitStatus(netproc::Proc &p, int seconds)
{
	within(seconds, [&] { return !p.running(); });
	return p.end(SIGKILL);
}

/* A python3 expression's output on the JSON file at path (bound to `d`). */
inline std::string jsonQuery(const std::string &path, const std::string &expr)
{
	return programrun::output(std::string(QV_PYTHON3) + " -c " + q("import json, sys; d = json.load(open(sys.argv[1]));"
		" print(" + expr + ")") + " " + q(path));
}

inline std::string sha256Of(const std::string &path)
{
	return programrun::output("sha256sum " + q(path) + " | cut -c1-64");
}

/* The synthetic image in dir (made if missing); false after a failed assertion. */
inline bool writeImage(const std::string &dir)
{
	const char *bin = getenv("QV_BINARY_DIR");
	const int rc = system(("mkdir -p " + q(dir) + " && " + q(std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool")
		+ " " + q(dir + "/qv.ntsc-final.z64") + " --hand-model >/dev/null").c_str());
	EXPECT_EQ(0, rc);
	return rc == 0;
}

/* A clean folder `name` under the working directory with the synthetic image and an empty "stub" folder
 * (first on the programs' PATH); its path, or "" after a failed assertion. */
inline std::string prepareBase(const std::string &name)
{
	const std::string base = cwd() + "/" + name;
	EXPECT_EQ(0, system(("rm -rf " + q(base) + " && mkdir -p " + q(base + "/stub")).c_str()));
	return writeImage(base) ? base : "";
}

struct Player {
	std::string name, ip, dir, xdg, pub;
	// The program's base folder when it needs one of its own (its mods folder is "<basedir>/mods"; give it the
	// image with writeImage); empty: the shared base startGame is given.
	std::string basedir;
	unsigned long handle = 0;
	std::string display;
	std::unique_ptr<netproc::Proc> xvfb, game;

	std::string save() const { return dir + "/save"; }
	std::string social() const { return xdg + "/qorvanevell/social"; }
	std::string historyOf(const Player &other) const { return social() + "/chat/" + hex8(other.handle) + ".json"; }
	/* A file the player's script waits for (wait_file names it relative to the player's folder). */
	void touch(const std::string &file) const { writeText(dir + "/" + file, ""); }
	unsigned long ipHost() const
	{
		unsigned a, b, c, d;
		return sscanf(ip.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4 ? (unsigned long)a << 24 | b << 16 | c << 8 | d
										: 0;
	}
};

/* A player's folders (base/folder), identity file (its key and the handle bound to the agent read back), agent
 * file "agent_<fileName>.json" and settings: windowed, and nothing leaving the machine. The agent file keeps only
 * letters, digits, '_' and '-' of a name, a space as '_'. Check HasFatalFailure() after. */
inline void preparePlayer(Player &p, const std::string &base, const std::string &name, const char *fileName,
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

/* p's friends file: each of others as the social store writes a friend (its key, and its endpoint on the
 * presence port). */
inline void befriend(const Player &p, const std::vector<const Player *> &others)
{
	std::string rows;
	for (const Player *o : others) {
		rows += std::string(rows.empty() ? "" : ", ") + "{\"code\": \"" + hex8(o->handle) + "-code\", \"agent\": \""
			+ o->name + "\", \"nick\": \"\", \"handle\": " + std::to_string(o->handle)
			+ ", \"muted\": false, \"lastSeen\": 0, \"pubkey\": \"" + o->pub + "\", \"endpoint\": {\"ipv4\": "
			+ std::to_string(o->ipHost()) + ", \"port\": 27105, \"ttl\": " + kFarTtl + "}}";
	}
	writeText(p.social() + "/friends.json", "{\n  \"version\": 1,\n  \"friends\": [" + rows + "]\n}\n");
}

inline void befriend(const Player &p, const Player &other)
{
	befriend(p, std::vector<const Player *>{ &other });
}

/* An X server of the player's own; -displayfd picks a free display, so parallel starts never race for one. It never
 * resets (tests/fixtures/xvfb_exec.sh says why). */
inline void startDisplay(Player &p, const NetNs &ns)
{
	std::vector<std::string> args = ns.prefix();
	const std::vector<std::string> x = { "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
		"tcp", "-noreset" };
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

/* The program in a window on the player's display, running the smoke script beside it (written to
 * <dir>/script.json), on base (or the player's own basedir), with base/stub first on PATH, "--no-sound" and the
 * player's agent loaded at the main menu. `env` adds NAME=value entries to its environment and `extra` arguments
 * after its own (before "--smoke"). The GL driver keeps allocations until exit (not ours): no leak check. */
inline void startGame(Player &p, const std::string &base, const NetNs &ns, const std::string &script,
	const std::vector<std::string> &env = {}, const std::vector<std::string> &extra = {})
{
	writeText(p.dir + "/script.json", script);
	const char *asan = getenv("ASAN_OPTIONS");
	const char *path = getenv("PATH");
	std::vector<std::string> args = ns.prefix();
	if (!ns.path.empty()) {
		args.push_back("/usr/bin/env");
	}
	std::vector<std::string> run = { "-u", "QV_HEADLESS", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + p.display,
		"XDG_DATA_HOME=" + p.xdg, "PATH=" + base + "/stub:" + (path ? path : "/usr/bin:/bin"),
		std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0" };
	run.insert(run.end(), env.begin(), env.end());
	const std::vector<std::string> prog = { programrun::program(), "--basedir", p.basedir.empty() ? base : p.basedir,
		"--savedir", p.save(),
		"--no-update-check", "--no-sound", "--bind", p.ip, "--main-menu", "--launch-load-agent", p.name };
	run.insert(run.end(), prog.begin(), prog.end());
	run.insert(run.end(), extra.begin(), extra.end());
	run.push_back("--smoke");
	run.push_back(p.dir + "/script.json");
	args.insert(args.end(), run.begin(), run.end());
	p.game = std::make_unique<netproc::Proc>("game", ns.launcher(), args, p.dir);
}

/* The process's own word that its peer services are on its address and its agent is loaded. */
inline void awaitOnline(const Player &p)
{
	ASSERT_TRUE(p.game->waitFor("PRESENCE: agent loaded -- state=online", 120)) << p.game->text();
	const std::string out = p.game->text();
	EXPECT_NE(std::string::npos, out.find("NET: will bind to " + p.ip)) << out;
	EXPECT_NE(std::string::npos, out.find("PRESENCE: socket bound on UDP 27105")) << out;
	EXPECT_NE(std::string::npos, out.find("CHAT: socket bound on UDP 27106")) << out;
	EXPECT_NE(std::string::npos, out.find("FT: socket bound on UDP 27107")) << out;
}

/* An action-map tap (an ACTION_* name), and a wait until the file (relative to the player's folder) exists, in the
 * pair scripts' own call form. */
inline void action(programrun::FrameKeyScript &s, const char *name, int step)
{
	s.action(name, 1, step);
}

inline void waitFile(programrun::FrameKeyScript &s, const char *file, int step = 12)
{
	s.waitFile(file, step);
}

/* What every pair run checks at its end: the scripts ended on their own with 0, and no sanitizer report. */
inline void expectCleanEnd(Player &p, int seconds = 60)
{
	const int status = exitStatus(*p.game, seconds);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.game->text();
	EXPECT_EQ(std::string::npos, p.game->text().find("ERROR: AddressSanitizer")) << p.game->text();
}

} // namespace friendspair

#endif
