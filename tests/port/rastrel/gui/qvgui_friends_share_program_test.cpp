// What friends share, between two released programs with windows, each on
// its own address, base folder (so its own mods folder), save folder and
// X display, friends through files, and in a network namespace of their
// own when one can be made. A has one installed mod (a python3 zipfile
// archive, enabled) and statistics on disk; on the social panel's
// Public mods tab it flags the mod public, and on the Listening room tab
// it hosts a room with a track playing. B opens A's profile from the
// Friends tab and subscribes to A's room there. A's first minute
// broadcast after the flag brings B the mod (B's tab lists it), A's
// statistics (B's open profile shows them) and A's track list (B's tab
// lists it); B's "Request download" has A send the archive, which B
// installs and enables. Nothing waits on a clock of the test's own: the
// programs' minute broadcast is awaited through their log lines.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "friends_pair_fixture.h"

namespace {

using namespace friendspair;

const char kAgentA[] = "ANNA";
const char kAgentB[] = "BOB";
const char kModId[] = "dunes-pack";
const char kModName[] = "Dunes Pack";
const char kModVersion[] = "1.2";
const char kTrackId[] = "qv-track-1";
const char kTrackName[] = "Night Drive";
// A's lifetime statistics (playerstats.json), distinct so none can stand in for another.
constexpr unsigned kKills = 17, kDeaths = 4, kMissions = 3;
// The share broadcast comes a minute after a program is online; its waits end on the line, this bounds them.
constexpr int kMinuteBound = 150;

/* A mod archive made by python3's zipfile: its manifest and a data file. */
void writeMod(const std::string &path)
{
	const std::string py = std::string(QV_PYTHON3) + " -c " + q("import json, sys, zipfile\n"
		"z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
		"z.writestr('mod.json', json.dumps({'id': sys.argv[2], 'name': sys.argv[3], 'version': sys.argv[4]}))\n"
		"z.writestr('data/readme.txt', 'dunes ' * 4000)\n"
		"z.close()\n") + " " + q(path) + " " + q(kModId) + " " + q(kModName) + " " + q(kModVersion);
	ASSERT_EQ(0, system(py.c_str()));
}

/* How many times `what` is in text. */
size_t count(const std::string &text, const std::string &what)
{
	size_t n = 0;
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
		n++;
	}
	return n;
}

TEST(FriendsShareProgram, AFriendsPublicModStatisticsAndRoomReachTheOtherWhoDownloadsAndEnablesTheMod)
{
	const std::string base = prepareBase("fsp");
	ASSERT_FALSE(base.empty());
	Player a, b;
	preparePlayer(a, base, kAgentA, kAgentA, "127.0.3.1", "A");
	preparePlayer(b, base, kAgentB, kAgentB, "127.0.3.2", "B");
	if (HasFatalFailure()) {
		return;
	}
	befriend(a, b);
	befriend(b, a);
	// Each its own base and so its own mods folder: a shared one would give B the mod before it asked.
	a.basedir = a.dir + "/game";
	b.basedir = b.dir + "/game";
	ASSERT_TRUE(writeImage(a.basedir) && writeImage(b.basedir));
	for (const Player *p : { &a, &b }) {
		ASSERT_EQ(0, system(("mkdir -p " + q(p->basedir + "/mods")).c_str()));
		writeText(p->basedir + "/mods/.qvmod-migration-done", "done\n");
	}
	const std::string archive = a.basedir + "/mods/" + kModId + ".qvmod";
	writeMod(archive);
	ASSERT_FALSE(HasFatalFailure());
	writeText(a.save() + "/mods-enabled.json", "[\n  \"" + std::string(kModId) + "\"\n]\n");
	writeText(a.save() + "/playerstats.json", "{\n  \"kills.total\": " + std::to_string(kKills)
		+ ",\n  \"deaths.total\": " + std::to_string(kDeaths) + ",\n  \"missions.completed\": " + std::to_string(kMissions)
		+ ",\n  \"kills.weapon.pistol\": 9\n}\n");

	// A: the Public mods tab (the main menu's edge), the one installed mod flagged public; the Listening room
	// tab, a room hosted with a track added and playing; then it waits for the end.
	programrun::FrameKeyScript sa{ kStart, "" };
	waitFile(sa, "go", 1);
	sa.item("##main_menu", "Public Mods", 36);
	sa.item("##qv2_social_menu", "Add selected mod", 24);
	sa.item("##qv2_social_menu", "Listening room", 24);
	sa.item("##qv2_social_menu", "Host a room", 24);
	sa.item("##qv2_social_menu", "track id", 12).text(kTrackId, 12);
	sa.item("##qv2_social_menu", "name", 12).text(kTrackName, 12);
	sa.item("##qv2_social_menu", "Add", 24);
	sa.item("##qv2_social_menu", "Play", 24);
	waitFile(sa, "done", 12);
	sa.exit();
	// B: the Friends tab, A's profile, its room subscribed; once the profile shows A's statistics, closed; the
	// Public mods tab and, once A's mod is listed, "Request download"; once it is enabled, the Listening room tab
	// and, once A's tracks are there, the current one's button (it draws only under a listed current track).
	programrun::FrameKeyScript sb{ kStart, "" };
	waitFile(sb, "go", 1);
	sb.item("##main_menu", "Social", 36);
	sb.item("##qv2_social_menu", "Profile", 30);
	sb.item("Player Profile", "Subscribe to listening room", 24);
	waitFile(sb, "stats_seen", 1);
	sb.item("Player Profile", "Close", 24);
	sb.item("##qv2_social_menu", "Public mods", 24);
	waitFile(sb, "manifest_seen", 1);
	sb.item("##qv2_social_menu", "Request download", 24);
	waitFile(sb, "mod_enabled", 1);
	sb.item("##qv2_social_menu", "Listening room", 24);
	waitFile(sb, "tracks_seen", 1);
	sb.item("##qv2_social_menu", "Save current track permanently", 24);
	waitFile(sb, "done", 12);
	sb.exit();

	const NetNs ns(base);
	startDisplay(a, ns);
	startDisplay(b, ns);
	if (HasFatalFailure()) {
		return;
	}
	startGame(a, base, ns, sa.json("friends share A", 500));
	awaitOnline(a);
	startGame(b, base, ns, sb.json("friends share B", 500));
	awaitOnline(b);
	if (HasFatalFailure()) {
		return;
	}
	for (const Player *p : { &a, &b }) {
		EXPECT_TRUE(p->game->waitFor("SHARE: socket bound on UDP 27109", 10)) << p->game->text();
	}
	EXPECT_TRUE(a.game->waitFor("modmgr: discovered mod", 1)) << a.game->text();
	a.touch("go");
	b.touch("go");
	const std::string hexA = hex8(a.handle), hexB = hex8(b.handle);

	// 1. A's flag: the public list file names the installed mod with the mod manager's record of it.
	const std::string publicList = a.social() + "/mod-public.json";
	ASSERT_TRUE(fileGains(publicList, kModId, 60)) << programrun::readFile(publicList) << a.game->text();
	EXPECT_EQ(std::string(kModId) + " " + kModName + " " + kModVersion + " True\n",
		jsonQuery(publicList, "d['mods'][0]['id'], d['mods'][0]['name'], d['mods'][0]['version'], "
			"len(d['mods']) == 1 and d['mods'][0]['size'] > 0"))
		<< programrun::readFile(publicList);
	EXPECT_TRUE(a.game->waitFor("LISTEN: host play idx=0 \"" + std::string(kTrackName) + "\"", 60)) << a.game->text();
	EXPECT_TRUE(b.game->waitFor("LISTEN: listener subscribe host=0x" + hexA, 60)) << b.game->text();

	// 2. A's next minute broadcast lists the mod on B. B was online before A flagged it, so it is the first
	// broadcast after the flag that brings it: at most one interval of A's own clock later.
	const std::string manifest = "SHARE: mods manifest from 0x" + hexA + " (now 1 aggregate)";
	ASSERT_TRUE(b.game->waitFor(manifest, kMinuteBound)) << b.game->text() << a.game->text();
	EXPECT_GE(1u, count(a.game->text(), "SHARE: public mods manifest broadcast (1/1 mods)")) << a.game->text();

	// 3. The same broadcast carries A's statistics, and B's open profile of A draws them.
	const std::string stats = "MENU_IMGUI: profile of 0x" + hexA + " shows stats kills=" + std::to_string(kKills)
		+ " deaths=" + std::to_string(kDeaths) + " missions=" + std::to_string(kMissions);
	EXPECT_TRUE(b.game->waitFor(stats, kMinuteBound)) << b.game->text();
	b.touch("stats_seen");
	b.touch("manifest_seen");

	// 4. "Request download": A offers the archive, B installs it and enables it as asked for, on disk too.
	const std::string enabledLine = "FT: enabled received mod '" + std::string(kModId) + "' (friend request-download)";
	ASSERT_TRUE(b.game->waitFor(enabledLine, 120)) << b.game->text() << a.game->text();
	const std::string enabled = b.save() + "/mods-enabled.json";
	EXPECT_TRUE(within(10, [&] { return jsonQuery(enabled, "'" + std::string(kModId) + "' in d") == "True\n"; }))
		<< programrun::readFile(enabled);
	const std::string installed = b.basedir + "/mods/installed/" + kModId + ".qvmod";
	EXPECT_EQ(sha256Of(archive), sha256Of(installed));
	EXPECT_EQ(64u + 1u, sha256Of(installed).size());
	b.touch("mod_enabled");

	// 5. B follows A's room: A's announced track list is on B's tab with its current track.
	EXPECT_TRUE(b.game->waitFor("LISTEN: host 0x" + hexA + " shared 1 tracks", kMinuteBound)) << b.game->text();
	b.touch("tracks_seen");
	EXPECT_TRUE(b.game->waitFor("SMOKE: item 'Save current track permanently' in '##qv2_social_menu' clicked", 30))
		<< b.game->text();
	a.touch("done");
	b.touch("done");

	expectCleanEnd(b);
	expectCleanEnd(a);
	const std::string outA = a.game->text();
	const std::string outB = b.game->text();
	// Kept beside the run for a reader of a later failure.
	writeText(a.dir + "/out.txt", outA);
	writeText(b.dir + "/out.txt", outB);
	EXPECT_TRUE(programrun::inOrder(outA, { "MENU_IMGUI: social panel OPEN tab=4",
		"SMOKE: item 'Add selected mod' in '##qv2_social_menu' clicked",
		"SHARE: public mods manifest broadcast (1/1 mods)", "SHARE: mod offer -> 0x" + hexB + " archive=" + archive,
		"FT: send complete -> 0x" + hexB, "SMOKE: result=scripted_exit" }));
	EXPECT_TRUE(programrun::inOrder(outA, { "LISTEN: host begin",
		"LISTEN: host added track \"" + std::string(kTrackName) + "\"", "LISTEN: host play idx=0",
		"SHARE: listening-room manifest broadcast (1 tracks)" }));
	EXPECT_TRUE(programrun::inOrder(outB, { "MENU_IMGUI: social panel OPEN tab=0",
		"SMOKE: item 'Subscribe to listening room' in 'Player Profile' clicked", manifest, stats,
		"SMOKE: item 'Request download' in '##qv2_social_menu' clicked",
		"SHARE: mod request -> 0x" + hexA + " mod_id=\"" + kModId + "\"", enabledLine,
		"SMOKE: item 'Save current track permanently' in '##qv2_social_menu' clicked", "SMOKE: result=scripted_exit" }));
	EXPECT_TRUE(programrun::inOrder(outB, { "SHARE: lr manifest from 0x" + hexA + " tracks=1",
		"LISTEN: host 0x" + hexA + " shared 1 tracks" }));
	for (const std::string *out : { &outA, &outB }) {
		EXPECT_EQ(std::string::npos, out->find("WARNING: SHARE: ")) << *out;
		EXPECT_EQ(std::string::npos, out->find("WARNING: FT: ")) << *out;
	}
	a.xvfb->end(SIGTERM, 10);
	b.xvfb->end(SIGTERM, 10);
}

} // namespace
