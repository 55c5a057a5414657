// Mod distribution through the built program: a dedicated server whose base
// folder's mods hold a folder mod with a weapon component, the scripted
// leader on raw ENet and real clients on 127.0.0.1, each client on a base of
// its own (its own mods folder) beside the server's.
//  - A client without the mod finds the weapon missing in the advertised
//    catalog, receives it, verifies and unpacks it into its mods folder,
//    registers it and rescans; the installed folder equals the server's
//    minus what an archive leaves out (dot-names, links, the file above the
//    50 MiB cap). A second raw peer asks for the same component and keeps
//    the stream, which the python reference checks against its own pack of
//    the server's folder.
//  - At the leader's start with the weapon, a client holding an older
//    version of the mod answers NEED_ASSETS, gets the server's copy for this
//    run only (under ".temp"), answers READY and plays; its own copy stays as
//    it was and nothing of the run's copy is left after it exits.
//  - A client killed while it plays on such a copy finds it at its next
//    start, logs the recovery and discards it.
// The server and the clients run on the fixed step with a seed; every wait
// is on a log line (or a raw peer's message) with a hang timeout.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "distrib_tree.h"
#include "net_room_run.h"
#include "program_run.h"

namespace {

using netproc::Proc;
using netrun::RoomRun;

const char *const kModId = "distmod";
const char *const kWeaponId = "mod:distgun";
const char *const kWeaponDir = "distgun";
const std::vector<std::string> kStep = {"--debug-fixed-step", "--debug-seed", "7"};

std::string here()
{
	char cwd[4096];
	EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	return cwd;
}

std::string sh(const std::string &cmd, int *rc = nullptr)
{
	return programrun::output(cmd, rc);
}

std::string q(const std::string &s)
{
	std::string out = "'";
	for (char c : s) {
		out += c == '\'' ? std::string("'\\''") : std::string(1, c);
	}
	return out + "'";
}

std::string qvca()
{
	const char *src = getenv("QV_SOURCE_DIR");
	return "/usr/bin/python3 " + q(std::string(src ? src : ".") + "/tests/fixtures/qvca.py");
}

/* "sha256  ./path" of every file under dir, sorted by path: sha256sum's own listing. Without dots, names beginning
 * with '.' are left out at every level (what an archive leaves out, and the installer's own folder marker). */
std::string listing(const std::string &dir, bool dots = false)
{
	return sh("cd " + q(dir) + " && find . -type f " + (dots ? "" : "! -path '*/.*' ")
		+ "-print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum");
}

/* Names in dir not beginning with '.' (none when dir is missing). */
std::vector<std::string> visibleEntries(const std::string &dir)
{
	std::vector<std::string> out;
	if (DIR *d = opendir(dir.c_str())) {
		while (dirent *e = readdir(d)) {
			if (e->d_name[0] != '.') {
				out.push_back(e->d_name);
			}
		}
		closedir(d);
	}
	return out;
}

/* The rest of the line after needle's first (or last) occurrence; "" when absent. */
std::string after(const std::string &text, const std::string &needle, bool last = false)
{
	const size_t at = last ? text.rfind(needle) : text.find(needle);
	if (at == std::string::npos) {
		return "";
	}
	const size_t from = at + needle.size();
	return text.substr(from, text.find('\n', from) - from);
}

/* A base of a client's own beside the server's: the prepared base's ROM image and data hard-linked (its runs write
 * files by renaming over them, which never reaches the shared copy), and a mods folder of its own in which folder
 * mods stay folders (the one-time migration counts as done). Returns the folder the client plays from. */
std::string ownBase(const std::string &shared, const std::string &name)
{
	const std::string base = here() + "/" + name;
	EXPECT_EQ(0, system(("rm -rf " + q(base) + " && mkdir -p " + q(base + "/mods") + " " + q(base + "/player")
		+ " && cd " + q(shared) + " && for f in *; do case \"$f\" in mods|launch_*|extract|netbase.lock) ;; *) cp -al "
		"\"$f\" " + q(base) + "/ ;; esac; done").c_str()));
	distribtree::writeText(base + "/mods/.qvmod-migration-done", "done\n");
	distribtree::writeText(base + "/player/qv.ini", "[Net.Upnp]\nMulticastIf=127.0.0.1\n");
	return base + "/player";
}

/* The shared base with the server's mod in its mods folder, enabled in the server's save folder (written before
 * the RoomRun starts the server there). Returns the server's weapon folder. */
std::string serverMods(int port, distribtree::WeaponFiles *files = nullptr)
{
	const std::string sdir = netrun::prepareStage("launch_server_" + std::to_string(port));
	const std::string mods = sdir + "/../mods";
	EXPECT_TRUE(distribtree::makeDirs(mods));
	distribtree::writeText(mods + "/.qvmod-migration-done", "done\n");
	distribtree::writeText(sdir + "/mods-enabled.json", std::string("[\"") + kModId + "\"]\n");
	char real[4096];
	EXPECT_NE(realpath(mods.c_str(), real), nullptr);
	return distribtree::writeWeaponMod(real, kModId, kWeaponDir, kWeaponId, "2.0.0", 160, files);
}

std::vector<std::string> clientArgs(const std::string &dir, int port, bool connect = true)
{
	std::vector<std::string> a = {"--basedir", dir + "/..", "--savedir", dir, "--no-update-check"};
	if (connect) {
		a.insert(a.end(), {"--connect-host", "127.0.0.1:" + std::to_string(port)});
	}
	a.insert(a.end(), kStep.begin(), kStep.end());
	return a;
}

/* A game client on its own base joins the run's server (after the leader). */
Proc &joinClient(RoomRun &r, const std::string &dir, const std::string &name)
{
	r.clients.push_back(std::make_unique<Proc>(netrun::tn(name), netproc::binary("QorvaneVell"),
		clientArgs(dir, r.port), dir));
	return *r.clients.back();
}

/* Services the leader and the second peer until done() holds or the hang timeout passes. */
bool pumpUntil(RoomRun &r, const std::function<bool()> &done, int seconds)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < end) {
		for (netraw::RawPeer *p : {r.peer.get(), r.second.get()}) {
			if (p) {
				p->pump();
			}
		}
		if (done()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return false;
}

/* The received packets of a raw peer as the python reference reads them (u8 channel, u32 length, bytes). */
void writeCapture(const netraw::RawPeer &p, const std::string &path)
{
	std::string out;
	for (const netraw::RawEvent &e : p.events) {
		if (e.type != ENET_EVENT_TYPE_RECEIVE) {
			continue;
		}
		const u32 n = (u32)e.bytes.size();
		out += (char)e.chan;
		for (int k = 0; k < 4; k++) {
			out += (char)(n >> (8 * k));
		}
		out.append((const char *)e.bytes.data(), n);
	}
	distribtree::writeText(path, out);
}

bool received(const netraw::RawPeer &p, u8 id, const std::string &catalogId)
{
	for (const netraw::RawEvent &e : p.events) {
		if (e.type == ENET_EVENT_TYPE_RECEIVE && e.bytes.size() > 3 + catalogId.size() && e.bytes[0] == id
			&& std::string((const char *)e.bytes.data() + 3, catalogId.size()) == catalogId) {
			return true;
		}
	}
	return false;
}

void expectNoFaults(const Proc &p)
{
	const std::string t = p.text();
	for (const char *bad : {"ERROR: AddressSanitizer", "runtime error:", "FATAL"}) {
		EXPECT_EQ(std::string::npos, t.find(bad)) << bad << "\n" << t;
	}
}

// The server streams the weapon to a client that lacks it; the client installs, registers and rescans, and holds
// the server's files byte for byte.
TEST(NetDistribProgram, ClientWithoutTheModReceivesVerifiesAndRegistersTheWeapon)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		const int port = netrun::freePort(22300, 20);
		distribtree::WeaponFiles files;
		const std::string served = serverMods(port, &files);
		RoomRun r(port, kStep);
		r.numClients = 0;
		ASSERT_NO_FATAL_FAILURE(r.join());
		const std::string adir = ownBase(r.sdir + "/..", "client_a");
		Proc &a = joinClient(r, adir, "a");

		// A second raw peer asks for the same component and keeps what arrives.
		r.second = netraw::RawPeer::client((u16)port, 51);
		ASSERT_TRUE(pumpUntil(r, [&] { return r.second->connected(); }, 20));
		r.second->send(netrun::py("struct.pack('<BH5sIH1sB16s', 2, 5, b'grab\\0', 0, 1, b'\\0', 1, bytes(16))"));
		ASSERT_TRUE(pumpUntil(r, [&] { return r.second->find(ENET_EVENT_TYPE_RECEIVE, 112) != nullptr; }, 60))
			<< r.server->text();
		const std::string capture = here() + "/grab.capture";
		writeCapture(*r.second, capture);
		EXPECT_NE(std::string::npos, sh(qvca() + " catalog " + q(capture)).find(std::string("[\"") + kWeaponId
			+ "\", \"" + kModId + "\"]")) << "the weapon is advertised with its mod as the category";
		r.second->send(netrun::py("binascii.unhexlify('" + sh(qvca() + " diff 0 " + q(kWeaponId)) + "')"));
		ASSERT_TRUE(pumpUntil(r, [&] { return received(*r.second, 115, kWeaponId); }, 120)) << r.server->text();

		const std::string id = std::string("'") + kWeaponId + "'";
		ASSERT_TRUE(r.clientWait(0, "DISTRIB: all transfers complete (1 received)", 180)) << a.text();
		const std::string log = a.text();
		EXPECT_TRUE(programrun::inOrder(log, {"DISTRIB: missing component " + id,
			"DISTRIB: SHA-256 verified for " + id, "DISTRIB: hot-registered " + id + " (type=",
			"DISTRIB: refreshed mod registry after installing " + id, "DISTRIB: all transfers complete (1 received)"}));
		EXPECT_EQ(1u, a.count("DISTRIB: missing component ")) << "only the mod's weapon is advertised\n" << log;
		EXPECT_EQ(0u, a.count("DISTRIB: SHA-256 mismatch")) << log;
		EXPECT_TRUE(programrun::inOrder(r.server->text(), {std::string("DISTRIB: sending ") + id,
			"DISTRIB: skipping oversized file ", "huge.bin"})) << r.server->text();

		// The client's folder: the server's files minus the dot-names, the links and the oversized file.
		const std::string installed = after(log, "DISTRIB: extracted 5/5 files to ");
		ASSERT_FALSE(installed.empty()) << log;
		char mods[4096];
		ASSERT_NE(realpath((adir + "/../mods").c_str(), mods), nullptr);
		char inst[4096];
		ASSERT_NE(realpath(installed.c_str(), inst), nullptr) << installed;
		// mods/<category>/<id>, permanent; the id becomes a file name through the one id-to-file-name rule.
		const std::string folderName = std::string(inst).substr(std::string(inst).rfind('/') + 1);
		EXPECT_EQ(std::string(mods) + "/" + kModId + "/" + folderName, std::string(inst));
		EXPECT_TRUE(folderName == kWeaponId || folderName == "mod_distgun") << folderName;
		int rc = -1;
		const std::string diff = sh("diff -r -x '.*' -x linked.txt -x partslink -x huge.bin " + q(served) + " "
			+ q(installed) + " 2>&1", &rc);
		EXPECT_EQ(0, rc) << diff;
		EXPECT_EQ("", diff);
		for (const std::string &f : files.skipped) {
			struct stat st;
			EXPECT_NE(0, lstat((installed + "/" + f).c_str(), &st)) << f << " is not sent";
		}
		const std::string want = sh(qvca() + " listing " + q(served));
		EXPECT_EQ(want, listing(installed));
		ASSERT_EQ((size_t)std::count(want.begin(), want.end(), '\n'), files.packed.size()) << want;
		for (const std::string &f : files.packed) {
			EXPECT_NE(std::string::npos, want.find("  ./" + f + "\n")) << f;
		}

		// The stream itself: BEGIN, 16 KiB chunks on channel 2 and END, whose inflated archive is the reference's
		// pack of the server folder, and whose digest is the one the BEGIN announced (the one the client verified).
		writeCapture(*r.second, capture);
		const std::string verdict = sh(qvca() + " verify " + q(capture) + " " + q(served) + " " + q(kWeaponId));
		EXPECT_NE(std::string::npos, verdict.find("\nOK\n")) << verdict;
		EXPECT_EQ(std::string::npos, verdict.find("PROBLEM")) << verdict;
		EXPECT_NE(std::string::npos, verdict.find("ZLIB same")) << "the server compresses at zlib's default level\n"
			<< verdict;
		const std::string digest = after(verdict, "DIGEST ");
		EXPECT_EQ(64u, digest.size()) << verdict;
		const std::string pack = sh(qvca() + " pack " + q(served));
		EXPECT_NE(std::string::npos, pack.find("\"sha256\": \"" + digest + "\"")) << pack;
		// What the server logged of both streams matches the reference's sizes.
		const std::string raw = after(pack, "\"raw_bytes\": ");
		const std::string packed = after(pack, "\"compressed_bytes\": ");
		const std::string chunks = after(pack, "\"chunks\": ");
		EXPECT_LE(1u, r.server->count(std::string("DISTRIB: archive for ") + id + ": 5 files, "
			+ raw.substr(0, raw.find(',')) + " bytes raw")) << r.server->text();
		EXPECT_LE(1u, r.server->count(std::string("DISTRIB: ") + id + " compressed " + raw.substr(0, raw.find(','))
			+ "\xe2\x86\x92" + packed.substr(0, packed.find(',')) + " bytes, " + chunks.substr(0, chunks.find(','))
			+ " chunks")) << r.server->text();
		expectNoFaults(a);
		r.finish();
		expectNoFaults(*r.server);
	}
	enet_deinitialize();
}

/* A client holding version 1.0.0 of the mod, enabled, on a base of its own. */
struct OlderClient {
	std::string dir;  // its base
	std::string own;  // its own copy of the mod
	std::string temp; // where a run's copies go
};

OlderClient olderClient(RoomRun &r, const std::string &name)
{
	const std::string dir = ownBase(r.sdir + "/..", name);
	char mods[4096];
	EXPECT_NE(realpath((dir + "/../mods").c_str(), mods), nullptr);
	distribtree::writeWeaponMod(mods, kModId, kWeaponDir, kWeaponId, "1.0.0", 7);
	distribtree::writeText(dir + "/mods-enabled.json", std::string("[\"") + kModId + "\"]\n");
	return {dir, dir + "/../mods/" + kModId, dir + "/../mods/.temp"};
}

/* The leader's start with the weapon; the client answers NEED_ASSETS, gets the server's mod under ".temp",
 * re-checks and answers READY, and its stage starts. */
void startNeedingTheServersCopy(RoomRun &r, Proc &b)
{
	ASSERT_TRUE(r.clientWait(0, "DISTRIB: local catalog satisfies server requirements", 120)) << b.text();
	r.numClients = 1;
	// The leader plays with the server's version of the mod enabled, so its manifest names the mod with the SHA-256
	// of the server's "mod.json".
	const std::string sum = sh("sha256sum " + q(r.sdir + "/../mods/" + kModId + "/mod.json"));
	ASSERT_GE(sum.size(), 64u) << sum;
	r.modComponents = {{kModId, sum.substr(0, 64)}};
	ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 0, kWeaponId));
	const std::string mod = std::string("'") + kModId + "'";
	ASSERT_TRUE(r.clientWait(0, "MANIFEST: check passed — ", 180)) << b.text();
	EXPECT_TRUE(programrun::inOrder(b.text(), {"sending NEED_ASSETS", "DISTRIB: SHA-256 verified for " + mod,
		"DISTRIB: all transfers complete (1 received)", "MANIFEST: check passed — "}));
	EXPECT_EQ(0u, b.count("DISTRIB: refreshed mod registry")) << "a run's copy is not rescanned\n" << b.text();
	EXPECT_TRUE(r.serverWait("NET: ready gate: client 1 NEED_ASSETS (1 missing), queuing transfer", 10))
		<< r.server->text();
	EXPECT_TRUE(r.serverWait("NET: ready gate: client 1 READY", 60)) << r.server->text();
	EXPECT_TRUE(r.serverWait("NET: === STAGE START ===", 120)) << r.server->text();
	EXPECT_TRUE(r.clientWait(0, "NET: sending CLC_STAGE_READY", 120)) << b.text();
}

// NEED_ASSETS at the start: the run's copy goes under ".temp" and the client plays; its own mod is untouched and
// the run's copy is gone after it exits.
TEST(NetDistribProgram, OlderModAtTheStartGetsTheServersCopyForThisRunOnly)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		const int port = netrun::freePort(22340, 20);
		const std::string served = serverMods(port);
		RoomRun r(port, kStep);
		r.numClients = 0;
		ASSERT_NO_FATAL_FAILURE(r.join());
		const auto [bdir, own, temp] = olderClient(r, "client_b");
		const std::string before = listing(own, true);
		ASSERT_NE(std::string::npos, before.find("./weapons/distgun/weapon.ini")) << before;
		Proc &b = joinClient(r, bdir, "b");
		ASSERT_NO_FATAL_FAILURE(startNeedingTheServersCopy(r, b));

		const std::string installed = after(b.text(), "DISTRIB: extracted ");
		EXPECT_NE(std::string::npos, installed.find("/mods/.temp/")) << installed;
		EXPECT_FALSE(visibleEntries(temp).empty()) << "the run's copy is kept while it plays";
		// The run's copy is the server's mod folder as an archive takes it.
		const std::string copy = installed.substr(installed.find(" to ") + 4);
		EXPECT_EQ(sh(qvca() + " listing " + q(served + "/../..")), listing(copy)) << copy;
		EXPECT_EQ(before, listing(own, true)) << "the client's own copy is not touched";

		expectNoFaults(b);
		r.finish();
		EXPECT_EQ(before, listing(own, true));
		EXPECT_TRUE(visibleEntries(temp).empty()) << listing(temp, true);
		EXPECT_NE(0, access((temp + "/.crash_state").c_str(), F_OK)) << "a normal exit marks the run clean";
		EXPECT_EQ(0u, b.count("DISTRIB: crash recovery needed")) << b.text();
		expectNoFaults(*r.server);
	}
	enet_deinitialize();
}

// A client killed while it plays on a run's copy: its next start finds the copy and the crash marker the install
// wrote, logs the recovery and discards the copy; its own mod stays as it was.
TEST(NetDistribProgram, ClientKilledDuringARunOnATempCopyRecoversAtItsNextStart)
{
	setenv("QV_HEADLESS", "1", 1);
	enet_initialize();
	{
		const int port = netrun::freePort(22380, 20);
		serverMods(port);
		RoomRun r(port, kStep);
		r.numClients = 0;
		ASSERT_NO_FATAL_FAILURE(r.join());
		const auto [bdir, own, temp] = olderClient(r, "client_b");
		const std::string before = listing(own, true);
		Proc &b = joinClient(r, bdir, "b");
		ASSERT_NO_FATAL_FAILURE(startNeedingTheServersCopy(r, b));

		ASSERT_FALSE(visibleEntries(temp).empty());
		const std::string state = programrun::readFile(temp + "/.crash_state");
		EXPECT_TRUE(programrun::inOrder(state, {"[crash_recovery]\n", "crash_count=1\n", "suspect="})) << state;
		b.end(SIGKILL);
		EXPECT_FALSE(visibleEntries(temp).empty()) << "a killed client cleans nothing up";

		Proc again(netrun::tn("b_again"), netproc::binary("QorvaneVell"), clientArgs(bdir, port, false), bdir);
		/* The scan of the mods folder comes after the discard has finished. */
		ASSERT_TRUE(again.waitFor("assetcatalog_scanner: scan complete", 120)) << again.text();
		EXPECT_TRUE(programrun::inOrder(again.text(), {"DISTRIB: crash recovery needed (count=1, suspect='",
			"DISTRIB: crash recovery: discarding temp mods"}));
		EXPECT_TRUE(visibleEntries(temp).empty()) << listing(temp, true);
		EXPECT_EQ(before, listing(own, true));
		expectNoFaults(again);
		again.end(SIGTERM, 20);
		r.finish();
	}
	enet_deinitialize();
}

} // namespace
