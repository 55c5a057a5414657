// The built program copied into an install folder of the test's own, on the
// fixture image, with the release feed on the local HTTPS server (reached
// through the test channel): the release check at start and what
// "--no-update-check" leaves out, the failed checks' log lines, and the
// Update Manager driven by --smoke: the banner's Details, Check Now,
// Download (the archive stalls mid-way so the test sees the unverified
// ".part" alone), "Update Ready" and Restart Now, which starts the program
// again; that start installs the release, whose program writes its
// arguments to a marker file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "updater_fixture.h"

namespace {

using updfx::exists;
using updfx::get;
using updfx::put;

constexpr size_t kStallAt = 8192;

class UpdaterProgram : public ::testing::Test {
public:
	updfx::ReleaseSite site;
	std::string in;   // the install folder: the program and what lies beside it
	std::string work; // the working folder: the output, the save folder, the script

	void SetUp() override
	{
		ASSERT_TRUE(
			site.start(std::string("updprog_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
		in = site.base + "/install";
		work = site.base + "/work";
		const char *bin = getenv("QV_BINARY_DIR");
		ASSERT_NE(nullptr, bin);
		// The program with what is installed beside it, and the fixture image.
		const std::string b = std::string(bin) + "/bin/";
		ASSERT_EQ(0, qvtest::runCommand("mkdir -p '" + in + "' '" + work + "/save' && cp '" + b + "QorvaneVell' '" + in
							 + "/QorvaneVell' && cp -r '" + b + "content' '" + b + "examples' '" + in + "/' && '" + b
							 + "qv_romfixture_tool' '" + in + "/qv.ntsc-final.z64' --hand-model"));
		ASSERT_TRUE(put(work + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\n"));
	}

	void TearDown() override { site.server.stop(); }

	// The installed program started in the working folder (the install
	// folder holds only what an install has) with args; body is a shell
	// snippet run meanwhile ($pid is the program, out.txt its output), after
	// which the program is asked to quit unless it has ended. Returns the
	// whole output.
	std::string run(const std::string &args, const std::string &body)
	{
		const char *asan = getenv("ASAN_OPTIONS");
		const std::string script = "cd '" + work + "' && rm -f out.txt && { env -u SDL_VIDEODRIVER -u QV_HEADLESS "
			"ASAN_OPTIONS='" + (asan ? asan : "") + ":detect_leaks=0' QV_UPDATER_TEST_SETTINGS='" + site.channelPath()
			+ "' '" + in + "/QorvaneVell' --savedir ./save --basedir '" + in + "' " + args + " > out.txt 2>&1 & pid=$!; " + body
			+ " :; kill -TERM $pid 2>/dev/null; " + programrun::stopOrShowThreads() + "wait $pid; }";
		put(site.base + "/run.sh", script);
		system(("bash '" + site.base + "/run.sh'").c_str());
		// Each run's output stays for a failure to be looked at.
		const std::string out = get(work + "/out.txt");
		put(work + "/run" + std::to_string(++m_runs) + ".txt", out);
		return out;
	}

	// A shell snippet: waits (at most a minute) while the program runs and cond (a shell test) fails.
	static std::string await(const std::string &cond) { return programrun::awaitUntil(cond); }
	// A shell snippet: waits as await does until the file at path holds `bytes` bytes (a transfer at its stall).
	static std::string awaitSize(const std::string &path, size_t bytes)
	{
		return await("[ $(stat -c %s '" + path + "' 2>/dev/null || echo 0) -ge " + std::to_string(bytes) + " ]");
	}
	static std::string awaitLine(const std::string &line, int times = 1)
	{
		return await("[ $(grep -c -F '" + line + "' out.txt) -ge " + std::to_string(times) + " ]");
	}

private:
	int m_runs = 0;
};

TEST_F(UpdaterProgram, ChecksTheFeedAtStartUnlessToldNot)
{
	ASSERT_TRUE(site.publish("v0.2.0", { { "QorvaneVell", updfx::markerProgram() } }));
	ASSERT_TRUE(site.writeFeed());
	std::string out = run("", awaitLine("UPDATER: Update available"));
	EXPECT_TRUE(programrun::inOrder(out,
		{ "UPDATER: install dir: " + in, "UPDATER: update path: " + in + "/qv.update.zip",
			"UPDATER: Ed25519 self-test passed", "UPDATER: Initialized \xE2\x80\x94 v0.1.102 (client, show-dev=off)",
			"UPDATER: parsed 1 valid release(s) from API response", "UPDATER: Update available: v0.2.0" }));
	EXPECT_NE(std::string::npos, site.requests().find("/api/repos/own/rep/releases\n"));

	unlink((site.srv + "/requests.log").c_str());
	out = run("--no-update-check", awaitLine("entering tick loop"));
	EXPECT_NE(std::string::npos, out.find("entering tick loop")) << out;
	EXPECT_NE(std::string::npos, out.find("UPDATER: Initialized \xE2\x80\x94 v0.1.102 (client, show-dev=off)"));
	EXPECT_EQ(std::string::npos, out.find("UPDATER: Update available"));
	EXPECT_FALSE(exists(site.srv + "/requests.log"));
}

TEST_F(UpdaterProgram, LogsEveryFailedCheckAtStart)
{
	const std::string feed = site.feedPath();
	struct Case {
		std::string body, status, location, logLine;
	} cases[] = {
		{ "slow down", "403", "", "UPDATER: rate limited (HTTP 403) -- preview: slow down" },
		{ "{\"message\":\"x\"}", "200", "", "UPDATER: non-array response \xE2\x80\x94 preview: {\"message\":\"x\"}" },
		{ "", "200", "", "UPDATER: empty response (HTTP 200, size=0)" },
		{ "[]", "200", "http://127.0.0.1:" + std::to_string(site.server.port()) + "/api/repos/own/rep/releases",
			"UPDATER: Update check failed: network error (Unsupported protocol)" },
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(put(feed, c.body));
		ASSERT_TRUE(put(feed + ".status", c.status));
		unlink((feed + ".location").c_str());
		if (!c.location.empty()) {
			ASSERT_TRUE(put(feed + ".location", c.location));
		}
		const std::string out = run("", awaitLine(c.logLine));
		EXPECT_EQ(1, programrun::count(out, c.logLine)) << c.logLine << "\n" << out;
		EXPECT_EQ(std::string::npos, out.find("UPDATER: Update available")) << c.logLine;
	}
}

TEST_F(UpdaterProgram, TheUpdateManagerDownloadsAndRestartNowInstallsTheRelease)
{
	const std::vector<qvtest::ZipEntry> release = { { "QorvaneVell", updfx::markerProgram() },
		{ "data/readme.txt", "new data" }, { "data/noise.bin", updfx::noise(65536) } };
	updfx::Publish o;
	o.stallAt = kStallAt;
	o.name = "Spring";
	ASSERT_TRUE(site.publish("v0.2.0", release, o));
	ASSERT_TRUE(site.publish("v0.1.9", { { "QorvaneVell", updfx::markerProgram() } }));
	ASSERT_TRUE(site.writeFeed());

	// Each step of the script waits for the test's go file of the step before.
	programrun::FrameKeyScript s{ 60, "" };
	s.waitFile("checked.go");
	s.item("##update_banner", "Details", 36);
	s.item("Update Manager", "Check Now", 36);
	s.waitFile("listed.go");
	s.item("Update Manager", "Download", 36);
	s.waitFile("staged.go");
	s.item("Update Ready", "Restart Now", 36);
	s.wait(600);
	s.exit();
	ASSERT_TRUE(put(work + "/script.json", s.json("update manager", 300)));

	const std::string zipOnServer = site.zipPath("v0.2.0");
	const std::string body = awaitLine("UPDATER: Update available: v0.2.0") + "touch checked.go; "
		+ awaitLine("UPDATER: Update available: v0.2.0", 2) + "touch listed.go; "
		+ awaitSize(in + "/qv.update.zip.part", kStallAt)
		+ "(cd '" + in + "' && ls qv.update.zip*) > during.txt 2>&1; touch '" + zipOnServer + ".stall.go'; "
		+ awaitLine("UPDATER: Downloaded ZIP v0.2.0") + "(cd '" + in + "' && ls qv.update.zip*) > after.txt 2>&1; "
		+ "touch staged.go; " + await("[ -f marker.txt ]") + "wait $pid;";
	const std::string out = run("--main-menu --smoke script.json", body);

	EXPECT_TRUE(programrun::inOrder(out,
		{ "UPDATER: Update available: v0.2.0", "SMOKE: item 'Details' in '##update_banner' clicked",
			"SMOKE: item 'Check Now' in 'Update Manager' clicked", "UPDATER: parsed 2 valid release(s)",
			"UPDATER: Update available: v0.2.0", "SMOKE: item 'Download' in 'Update Manager' clicked",
			"UPDATER: Downloading ZIP for v0.2.0", "UPDATER: SHA-256 verified OK",
			"UPDATER: Ed25519 signature verified OK",
			"UPDATER: Downloaded ZIP v0.2.0 to: " + in + "/qv.update.zip \xE2\x80\x94 restart to apply",
			"SMOKE: item 'Restart Now' in 'Update Ready' clicked", "qvgui: restarting to apply the update",
			"UPDATER: Found pending update ZIP: " + in + "/qv.update.zip",
			"UPDATER: Update applied successfully \xE2\x80\x94 restarting..." }));
	// While the archive was on its way only the unverified name existed; the
	// final name, the sidecars and the version file came after both checks.
	EXPECT_EQ("qv.update.zip.part\n", get(work + "/during.txt"));
	EXPECT_EQ("qv.update.zip\nqv.update.zip.sha256\nqv.update.zip.sig\nqv.update.zip.ver\n", get(work + "/after.txt"));

	// The program Restart Now started installed the release and started it
	// with the same arguments.
	ASSERT_TRUE(exists(work + "/marker.txt")) << out;
	EXPECT_EQ("--savedir\n./save\n--basedir\n" + in + "\n--main-menu\n--smoke\nscript.json\n",
		get(work + "/marker.txt"));
	EXPECT_EQ(updfx::markerProgram(), get(in + "/QorvaneVell"));
	EXPECT_TRUE(exists(in + "/QorvaneVell.old"));
	EXPECT_EQ("new data", get(in + "/data/readme.txt"));
	for (const char *gone : { "qv.update.zip", "qv.update.zip.ver", "qv.update.zip.sha256", "qv.update.zip.sig",
			 "qv.update.zip.part", "qv_update_staging" }) {
		EXPECT_FALSE(exists(in + "/" + gone)) << gone;
	}
}

// Download from the Update Manager of a release whose sidecars or archive are flawed, or whose checksum sidecar is
// written in upper case with a file name after it: the refusal (nothing staged) or the verified archive.
TEST_F(UpdaterProgram, TheUpdateManagerRefusesFlawedReleasesAndTakesAnUpperCaseChecksum)
{
	struct Case {
		const char *tag;
		updfx::Publish o;
		std::string line;
		bool staged = false;
		std::string settled; // the line after which the files stand (the line itself when empty)
	};
	std::vector<Case> cases(3);
	cases[0].tag = "v0.2.1";
	cases[0].o.listSig = false; // its address from the tag answers 404
	cases[0].line = "UPDATER: refusing to install v0.2.1 \xE2\x80\x94 no .sig sidecar available (SEC-6)";
	cases[1].tag = "v0.2.2";
	cases[1].o.archiveMissing = true;
	cases[1].line = "(first bytes: 0x3C 0x21 0x44 0x4F) \xE2\x80\x94 likely a 404 page or wrong asset";
	cases[2].tag = "v0.2.3";
	cases[2].o.upperCaseChecksum = true;
	cases[2].line = "UPDATER: SHA-256 verified OK";
	cases[2].staged = true;
	// The archive and its sidecars are written after the checks' lines: their listing waits for the last line.
	cases[2].settled = "UPDATER: Downloaded ZIP v0.2.3 to: ";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.tag);
		site.releases.clear();
		ASSERT_TRUE(site.publish(c.tag, { { "QorvaneVell", updfx::markerProgram() } }, c.o));
		ASSERT_TRUE(site.writeFeed());
		programrun::FrameKeyScript s{ 60, "" };
		s.waitFile("checked.go");
		s.item("##update_banner", "Details", 36);
		s.item("Update Manager", "Check Now", 36);
		s.waitFile("listed.go");
		s.item("Update Manager", "Download", 36);
		s.waitFile("done.go");
		s.exit();
		ASSERT_TRUE(put(work + "/script.json", s.json("update manager", 300)));
		const std::string available = std::string("UPDATER: Update available: ") + c.tag;
		for (const char *go : { "checked.go", "listed.go", "done.go" }) {
			unlink((work + "/" + go).c_str()); // the last case's, before the script can see them
		}
		const std::string body = awaitLine(available) + "touch checked.go; "
			+ awaitLine(available, 2) + "touch listed.go; " + awaitLine(c.settled.empty() ? c.line : c.settled)
			+ "(cd '" + in + "' && ls qv.update.zip* 2>/dev/null) > after.txt; touch done.go; wait $pid;";
		const std::string out = run("--main-menu --smoke script.json", body);
		EXPECT_TRUE(programrun::inOrder(out, { "SMOKE: item 'Download' in 'Update Manager' clicked",
			std::string("UPDATER: Downloading ZIP for ") + c.tag, c.line }))
			<< out;
		EXPECT_EQ(c.staged ? "qv.update.zip\nqv.update.zip.sha256\nqv.update.zip.sig\nqv.update.zip.ver\n" : "",
			get(work + "/after.txt"));
		for (const char *f : { "qv.update.zip", "qv.update.zip.ver", "qv.update.zip.sha256", "qv.update.zip.sig",
				 "qv.update.zip.part" }) {
			unlink((in + "/" + f).c_str());
		}
	}
}

TEST_F(UpdaterProgram, CancelAndAKilledDownloadLeaveNothingStaged)
{
	updfx::Publish o;
	o.stallAt = kStallAt; // every transfer of the archive stalls
	ASSERT_TRUE(site.publish("v0.2.0", { { "QorvaneVell", updfx::markerProgram() },
										   { "data/noise.bin", updfx::noise(65536) } }, o));
	ASSERT_TRUE(site.writeFeed());
	programrun::FrameKeyScript s{ 60, "" };
	s.waitFile("checked.go");
	s.item("##update_banner", "Details", 36);
	// The switch is saved with the settings at once, and starts a check.
	s.item("Update Manager", "Show Dev Releases", 36);
	s.waitFile("dev.go");
	s.item("Update Manager", "Download", 36);
	s.waitFile("stalled.go");
	s.item("Downloading Update", "Cancel", 36);
	// A cancelled download leaves the updater idle: the list comes back with a new check.
	s.waitFile("cancelled.go");
	s.item("Update Manager", "Check Now", 36);
	s.waitFile("listed.go");
	s.item("Update Manager", "Download", 36);
	s.wait(6000);
	s.exit();
	ASSERT_TRUE(put(work + "/script.json", s.json("update cancel", 300)));

	const std::string part = in + "/qv.update.zip.part";
	const std::string stalled = awaitSize(part, kStallAt);
	const std::string listing = "(cd '" + in + "' && ls qv.update.zip* qv_update_staging)";
	const std::string body = awaitLine("UPDATER: Update available: v0.2.0") + "touch checked.go; "
		+ awaitLine("UPDATER: Update available: v0.2.0", 2) + "cp save/qv.ini dev.ini; touch dev.go; " + stalled
		+ "touch stalled.go; " + awaitLine("UPDATER: Download cancelled") + listing + " > cancelled.txt 2>/dev/null; "
		+ "touch cancelled.go; " + awaitLine("UPDATER: Update available: v0.2.0", 3) + "touch listed.go; "
		+ awaitLine("UPDATER: Downloading ZIP for v0.2.0", 2) + stalled
		+ "kill -KILL $pid; " + listing + " > killed.txt 2>/dev/null;";
	const std::string out = run("--main-menu --smoke script.json", body);
	EXPECT_TRUE(programrun::inOrder(out,
		{ "SMOKE: item 'Show Dev Releases' in 'Update Manager' clicked", "UPDATER: Update available: v0.2.0",
			"SMOKE: item 'Download' in 'Update Manager' clicked", "UPDATER: Downloading ZIP for v0.2.0",
			"SMOKE: item 'Cancel' in 'Downloading Update' clicked", "UPDATER: Download cancelled",
			"SMOKE: item 'Check Now' in 'Update Manager' clicked", "UPDATER: Update available: v0.2.0",
			"SMOKE: item 'Download' in 'Update Manager' clicked", "UPDATER: Downloading ZIP for v0.2.0" }));
	EXPECT_EQ(std::string::npos, out.find("UPDATER: SHA-256 verified OK"));
	EXPECT_NE(std::string::npos, get(work + "/dev.ini").find("\n[Updates]\nShowDevReleases=1\n"))
		<< get(work + "/dev.ini");
	EXPECT_EQ("", get(work + "/cancelled.txt")) << "cancelling removes the partial file";
	EXPECT_EQ("qv.update.zip.part\n", get(work + "/killed.txt")) << "a killed download leaves only its partial file";

	// The next start removes it and has nothing to install.
	const std::string next = run("--no-update-check", awaitLine("entering tick loop"));
	EXPECT_NE(std::string::npos, next.find("entering tick loop")) << next;
	EXPECT_FALSE(exists(part));
	EXPECT_NE(std::string::npos, next.find("UPDATER: No pending update found at " + in + "/qv.update.zip"));
}

} // namespace
