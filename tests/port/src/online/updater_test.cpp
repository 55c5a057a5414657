// The in-game updater in-process against a local HTTPS server on 127.0.0.1
// with a test certificate authority and a throwaway release key (both made
// by openssl), reached through the test channel: the release list and its
// rules, every check failure, the download with both checks and the files
// it stages, every refusal, and cancelling.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bootsvc.h"
#include "config.h"
#include "log_fixture.h"
#include "updater.h"
#include "updater_fixture.h"

namespace {

using qvtest::ZipEntry;
using updfx::exists;
using updfx::get;
using updfx::put;

// Waits for a result of the updater's worker (the bound only ends a broken run).
bool waitFor(const std::function<bool()> &pred, int seconds = 60)
{
	// The steady clock does not follow changes of the system time, so a clock adjustment during a
	// run can neither cut the wait short nor stretch it.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (!pred()) {
		if (std::chrono::steady_clock::now() > end) {
			// The condition is asked once more after the deadline, so a result that arrived during
			// the last sleep still counts.
			return pred();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

// Each of wants stands in a line of lines, in this order.
::testing::AssertionResult inOrder(const std::vector<std::string> &lines, const std::vector<std::string> &wants)
{
	// One index walks forward through the lines and never goes back, so a text found only before
	// the previous match counts as missing. Other lines may stand in between.
	size_t at = 0;
	for (const std::string &w : wants) {
		while (at < lines.size() && lines[at].find(w) == std::string::npos) {
			at++;
		}
		if (at == lines.size()) {
			// The whole log goes into the failure message, since a missing line and a misplaced
			// one look the same from here.
			std::string all;
			for (const std::string &l : lines) {
				all += l + "\n";
			}
			return ::testing::AssertionFailure() << "missing or out of order: " << w << "\n" << all;
		}
		// Stepping past the matched line keeps two wanted texts from being satisfied by the same
		// line.
		at++;
	}
	return ::testing::AssertionSuccess();
}

// True in each state that is not a running job, including failure and idle, so callers still have
// to look at the status. Waiting on it right after a start call relies on that call having set the
// busy status before it returns; with the old status still in place the wait would end at once.
bool settled()
{
	const updater_status_t s = updaterGetStatus();
	return s != UPDATER_CHECKING && s != UPDATER_DOWNLOADING;
}

// A null release becomes "none", so comparing with an expected version fails with readable text
// instead of dereferencing null.
std::string versionOf(const updater_release_t *r)
{
	return r ? std::to_string(r->version.major) + "." + std::to_string(r->version.minor) + "."
			+ std::to_string(r->version.patch)
			 : "none";
}

// A release whose archive is some 64 KiB (noise does not compress), so a
// transfer can stall part-way.
const std::vector<ZipEntry> &aRelease()
{
	static const std::vector<ZipEntry> entries = { { "QorvaneVell", updfx::markerProgram() },
		{ "data/readme.txt", "new data" }, { "data/noise.bin", updfx::noise(65536) } };
	return entries;
}

// Gives each test its own release site and an install directory holding an "old game" program. A
// test first publishes releases and writes the feed, then calls init() itself, then check(), and
// only then download(), which finds its release in the list the check filled. The updater's state
// is global to the process, so SetUp resets the setting that tests change and TearDown shuts the
// updater down.
class Updater : public ::testing::Test {
public:
	updfx::ReleaseSite site;
	std::string in;

	void SetUp() override
	{
		// The running test's name goes into the site's name, which keeps the tests of this suite
		// apart. A fatal failure here skips the test body, but TearDown still runs.
		ASSERT_TRUE(site.start(std::string("upd_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
		in = site.base + "/install";
		ASSERT_TRUE(put(in + "/QorvaneVell", "old game"));
		// This has to be in place before init(), because it names the channel file that leads the
		// updater to the local server.
		setenv("QV_UPDATER_TEST_SETTINGS", site.channelPath().c_str(), 1);
		// Some tests switch pre-releases on, and the setting would otherwise carry over into the
		// next test in the same process.
		updaterSetShowDevReleases(0);
	}

	void TearDown() override
	{
		// The updater goes first: its shutdown ends a running transfer and waits for it, so no
		// worker is still talking to the server when that stops.
		updaterShutdown();
		unsetenv("QV_UPDATER_TEST_SETTINGS");
		site.server.stop();
	}

	// The argument is the path of the program file, not of the directory; the updater derives the
	// install directory from it.
	void init() { updaterInitAt((in + "/QorvaneVell").c_str()); }

	// A check of the current feed, waited for.
	updater_status_t check()
	{
		updaterCheckAsync();
		EXPECT_TRUE(waitFor(settled));
		return updaterGetStatus();
	}

	// The listed release with this tag.
	const updater_release_t *listed(const std::string &tag)
	{
		// Returns the updater's own entry rather than a copy, or null when the tag was filtered
		// out or never listed.
		for (s32 i = 0; i < updaterGetReleaseCount(); i++) {
			if (tag == updaterGetRelease(i)->tag) {
				return updaterGetRelease(i);
			}
		}
		return nullptr;
	}

	updater_status_t download(const std::string &tag)
	{
		const updater_release_t *r = listed(tag);
		EXPECT_NE(nullptr, r) << tag;
		if (!r) {
			// Idle is neither of the two download results, so a caller expecting success or
			// failure fails as well, and no null release reaches the updater.
			return UPDATER_IDLE;
		}
		updaterDownloadAsync(r);
		EXPECT_TRUE(waitFor(settled));
		return updaterGetStatus();
	}

	std::vector<std::string> staged()
	{
		// The names are tried in a fixed order and the result keeps it, so expected lists must be
		// written in that order too. The partial file is among them, which makes an empty result
		// mean that no leftover of a transfer remains either.
		std::vector<std::string> out;
		for (const char *f : { "qv.update.zip", "qv.update.zip.part", "qv.update.zip.sha256", "qv.update.zip.sig",
				 "qv.update.zip.ver" }) {
			if (exists(in + "/" + f)) {
				out.push_back(f);
			}
		}
		return out;
	}
};

TEST_F(Updater, StartsUpWithItsLinesAndTheKeyRegistered)
{
	// The key is looked up before this test calls init(), so its registration must not depend on
	// that call.
	ASSERT_NE(nullptr, configFind("Updates.ShowDevReleases"));
	EXPECT_EQ(CFG_S32, configFind("Updates.ShowDevReleases")->type);
	// The mark is set before init() so that the startup lines fall into what it counts.
	LogMark mark;
	init();
	EXPECT_EQ(1u, mark.count(("UPDATER: install dir: " + in).c_str()));
	EXPECT_EQ(1u, mark.count(("UPDATER: update path: " + in + "/qv.update.zip").c_str()));
	EXPECT_EQ(1u, mark.count("UPDATER: Ed25519 self-test passed"));
	// The three escaped bytes are an em dash in UTF-8; the log text has to match byte for byte.
	EXPECT_EQ(1u, mark.count("UPDATER: Initialized \xE2\x80\x94 v0.1.102 (client, show-dev=off)"));
	EXPECT_EQ(0u, mark.count("Found staged update"));
	EXPECT_STREQ("0.1.102", updaterGetVersionString());
	EXPECT_EQ(102, updaterGetCurrentVersion().patch);
	EXPECT_EQ(0, updaterIsServer());
	EXPECT_EQ(UPDATER_IDLE, updaterGetStatus());
	EXPECT_EQ(nullptr, updaterGetLatest());
	EXPECT_EQ(nullptr, updaterGetStagedVersion());
	// With an empty list even index 0 is out of range, and a negative index must give null as
	// well.
	EXPECT_EQ(nullptr, updaterGetRelease(0));
	EXPECT_EQ(nullptr, updaterGetRelease(-1));

	// A staged archive with a version file that parses is noted; one without is not.
	updaterShutdown();
	// The files are put in place while the updater is down, because init() is what looks for them.
	// Four bytes are enough for the archive here: the staged version comes from the version file,
	// whose first line is the version and whose second is the tag.
	ASSERT_TRUE(put(in + "/qv.update.zip", "PK\x03\x04"));
	ASSERT_TRUE(put(in + "/qv.update.zip.ver", "0.3.1\nv0.3.1\n"));
	updaterSetShowDevReleases(1);
	LogMark again;
	init();
	EXPECT_EQ(1u, again.count("UPDATER: Found staged update on disk: v0.3.1"));
	EXPECT_EQ(1u, again.count("UPDATER: Initialized \xE2\x80\x94 v0.1.102 (client, show-dev=on)"));
	ASSERT_NE(nullptr, updaterGetStagedVersion());
	EXPECT_EQ(3, updaterGetStagedVersion()->minor);
	updaterShutdown();
	// Only the version file changes and the archive stays, so the null below is due to text that
	// does not parse as a version.
	ASSERT_TRUE(put(in + "/qv.update.zip.ver", "three\n"));
	init();
	EXPECT_EQ(nullptr, updaterGetStagedVersion());
}

TEST_F(Updater, ListsAcceptedReleasesNewestFirstByTheTagRules)
{
	// The feed is deliberately not in version order. The first three tags fail the tag rules, and
	// the draft v5.0.0 stays out under both settings. A suffix does not make a pre-release:
	// v1.2.3-beta counts as 1.2.3 and is listed with the setting off, while v4.0.0 is hidden by
	// the flag in its feed entry.
	site.listOnly("release-1.0", "wrong prefix");
	site.listOnly("x-v2.0.0", "prefix before the v");
	site.listOnly("v1.2", "two numbers");
	site.listOnly("v0.3.0", "first of equals");
	site.listOnly("v4.0.0", "newer pre-release", true);
	site.listOnly("v5.0.0", "draft", false, true);
	site.listOnly("v1.2.3-beta", "suffixed");
	site.listOnly("v0.1.102", "the running one");
	// This parses to 0.3.0 just like the earlier v0.3.0, so the expected order of the two holds
	// only if sorting keeps equal versions in feed order.
	site.listOnly("v0.3.0-hotfix", "second of equals");
	ASSERT_TRUE(site.writeFeed());
	init();

	struct Case {
		s32 showDev;
		std::vector<std::string> names;
		const char *latest;
	} cases[] = {
		{ 0, { "suffixed", "first of equals", "second of equals", "the running one" }, "1.2.3" },
		{ 1, { "newer pre-release", "suffixed", "first of equals", "second of equals", "the running one" }, "4.0.0" },
	};
	// Both passes read the same feed; the setting takes effect with the next check, without a new
	// init().
	for (const Case &c : cases) {
		updaterSetShowDevReleases(c.showDev);
		LogMark mark;
		ASSERT_EQ(UPDATER_CHECK_DONE, check()) << updaterGetError();
		std::vector<std::string> names;
		for (s32 i = 0; i < updaterGetReleaseCount(); i++) {
			names.push_back(updaterGetRelease(i)->name);
		}
		EXPECT_EQ(c.names, names) << c.showDev;
		EXPECT_EQ(c.latest, versionOf(updaterGetLatest())) << c.showDev;
		EXPECT_TRUE(updaterIsUpdateAvailable());
		EXPECT_EQ(1u, mark.count("UPDATER: skipping release tag 'release-1.0' (expected prefix 'v')"));
		EXPECT_EQ(1u, mark.count("UPDATER: skipping release tag 'x-v2.0.0' (expected prefix 'v')"));
		EXPECT_EQ(1u, mark.count("UPDATER: failed to parse version from tag 'v1.2'"));
		// The number logged is that of the releases left after filtering, 4 with the setting off
		// and 5 with it on, not the 9 entries in the feed.
		EXPECT_EQ(1u, mark.count(("UPDATER: parsed " + std::to_string(c.names.size())
									 + " valid release(s) from API response").c_str()));
		EXPECT_EQ(1u, mark.count((std::string("UPDATER: Update available: v") + c.latest).c_str()));
	}
	// A release listing no assets gets the download host's addresses for its tag.
	const updater_release_t *r = listed("v1.2.3-beta");
	ASSERT_NE(nullptr, r);
	const std::string dl = site.server.url("/dl/own/rep/releases/download/v1.2.3-beta/QorvaneVell-v1.2.3-beta.zip");
	EXPECT_EQ(dl, r->assetUrl);
	EXPECT_EQ(dl + ".sha256", std::string(r->hashUrl));
	EXPECT_EQ(dl + ".sig", std::string(r->sigUrl));
	EXPECT_STREQ("Notes", r->body);

	// Nothing newer than the running version: up to date.
	site.releases = {};
	site.listOnly("v0.1.102", "the running one");
	// Numbers are compared as numbers: 9 is less than 102, so this is older. Compared as text,
	// "0.1.9" would come after "0.1.102" and be offered as an update.
	site.listOnly("v0.1.9", "older");
	ASSERT_TRUE(site.writeFeed());
	LogMark mark;
	ASSERT_EQ(UPDATER_CHECK_DONE, check());
	// Older releases stay in the list, so a non-empty list does not imply an update; only the
	// latest release being null tells that.
	EXPECT_EQ(2, updaterGetReleaseCount());
	EXPECT_EQ(nullptr, updaterGetLatest());
	EXPECT_FALSE(updaterIsUpdateAvailable());
	EXPECT_EQ(1u, mark.count("UPDATER: Up to date (v0.1.102)"));
}

TEST_F(Updater, KeepsTheFirstSixtyFourOfSeventyReleasesSortedNewestFirst)
{
	// Versions 1.k.0 in a shuffled feed order (37 is prime to 70).
	std::vector<int> minors;
	// Gives 0, 37, 4, 41, 8 and so on; having no common factor with 70, the step of 37 reaches
	// each minor from 0 to 69 exactly once.
	for (int i = 0; i < 70; i++) {
		minors.push_back(i * 37 % 70);
		site.listOnly("v1." + std::to_string(minors.back()) + ".0", "r" + std::to_string(i));
	}
	ASSERT_TRUE(site.writeFeed());
	init();
	LogMark mark;
	ASSERT_EQ(UPDATER_CHECK_DONE, check());
	ASSERT_EQ(64, updaterGetReleaseCount());
	EXPECT_EQ(1u, mark.count("UPDATER: parsed 64 valid release(s) from API response"));
	// The limit cuts in feed order, before sorting. The six entries dropped have the minors 58,
	// 25, 62, 29, 66 and 33, so 1.66.0 is missing although it is among the newest. Keeping the
	// newest 64 would have dropped 0 to 5 instead.
	std::vector<int> want(minors.begin(), minors.begin() + 64);
	// Sorting through reverse iterators leaves the vector in descending order.
	std::sort(want.rbegin(), want.rend());
	for (s32 i = 0; i < 64; i++) {
		EXPECT_EQ(want[(size_t)i], updaterGetRelease(i)->version.minor) << i;
	}
	// This compares pointers: the latest release is the list's first entry itself, not an equal
	// copy.
	EXPECT_EQ(updaterGetRelease(0), updaterGetLatest());
	EXPECT_EQ(nullptr, updaterGetRelease(64));
}

TEST_F(Updater, ReportsEveryFailedCheckWithItsText)
{
	// A good release comes first so that the check before the loop fills the list; otherwise the
	// empty list after a failure would prove nothing.
	ASSERT_TRUE(site.publish("v0.2.0", aRelease()));
	ASSERT_TRUE(site.writeFeed());
	const std::string feed = site.feedPath();
	const std::string http = "http://127.0.0.1:" + std::to_string(site.server.port()) + "/api/repos/own/rep/releases";
	// Each case is one answer of the server followed by the error text and log line it must cause.
	// The order of the rules shows in the pairs: an empty body is reported as such even with
	// status 403, and only a 403 with a body counts as the rate limit. In the 500 case the line
	// break and the control byte become question marks, so a preview cannot break up the log line.
	struct Case {
		std::string body, status, location, error, logLine;
	} cases[] = {
		{ "", "200", "", "Update check failed: empty response from server", "UPDATER: empty response (HTTP 200, size=0)" },
		{ "rate limited", "403", "", "Update check failed: GitHub API rate limit exceeded -- retry in 1 hour",
			"UPDATER: rate limited (HTTP 403) -- preview: rate limited" },
		{ "", "403", "", "Update check failed: empty response from server", "UPDATER: empty response (HTTP 403, size=0)" },
		{ "{\"message\":\"Not Found\"}", "200", "",
			"Update check failed: GitHub response was not a releases array (malformed JSON or wrong API endpoint)",
			"UPDATER: non-array response \xE2\x80\x94 preview: {\"message\":\"Not Found\"}" },
		{ "oops\nline\x01two", "500", "", "Update check failed: GitHub API returned HTTP 500",
			"UPDATER: API error HTTP 500 -- preview: oops?line?two" },
		{ "[]", "200", http, "Update check failed: network error (Unsupported protocol)",
			"UPDATER: Update check failed: network error (Unsupported protocol)" },
	};
	init();
	ASSERT_EQ(UPDATER_CHECK_DONE, check());
	ASSERT_EQ(1, updaterGetReleaseCount());
	for (const Case &c : cases) {
		ASSERT_TRUE(put(feed, c.body));
		ASSERT_TRUE(put(feed + ".status", c.status));
		// A redirect left over from an earlier case would override the next answer, so it is
		// removed first; the status file is simply overwritten each time.
		unlink((feed + ".location").c_str());
		if (!c.location.empty()) {
			ASSERT_TRUE(put(feed + ".location", c.location));
		}
		LogMark mark;
		EXPECT_EQ(UPDATER_CHECK_FAILED, check()) << c.error;
		EXPECT_EQ(c.error, updaterGetError());
		EXPECT_EQ(1u, mark.count(c.logLine.c_str())) << c.logLine;
		// An answer with a status other than 200 gets one more log line with its address. The
		// expected text stops before the port, which is known only at run time.
		if (c.status != "200" && c.location.empty()) {
			EXPECT_EQ(1u, mark.count(("UPDATER: GitHub API HTTP " + c.status + " (url: https://127.0.0.1:").c_str()))
				<< c.error;
		}
		EXPECT_EQ(0, updaterGetReleaseCount()) << c.error;
		EXPECT_EQ(nullptr, updaterGetLatest()) << c.error;
	}
	EXPECT_EQ(std::string::npos, site.requests().find("http://")) << "the redirect's target was never asked";

	// A feed address that is not HTTPS is never asked.
	unlink((site.srv + "/requests.log").c_str());
	// The channel file is changed while the updater is down, and the new init() picks up the plain
	// HTTP address.
	updaterShutdown();
	ASSERT_TRUE(site.writeChannel("http://127.0.0.1:" + std::to_string(site.server.port()) + "/api"));
	init();
	EXPECT_EQ(UPDATER_CHECK_FAILED, check());
	EXPECT_EQ("Update check failed: network error (Unsupported protocol)", std::string(updaterGetError()));
	// The request log was deleted just before, so its absence means that the server received no
	// request at all.
	EXPECT_FALSE(exists(site.srv + "/requests.log"));
}

TEST_F(Updater, StagesTheArchiveUnderItsNameOnlyOnceBothChecksPassed)
{
	updfx::Publish o;
	o.upperCaseChecksum = true; // "<HEX>  QorvaneVell-v0.2.0.zip\n"
	// The server holds the archive back after 1000 bytes until site.release(), which gives the
	// checks below a transfer that is certain to be still running.
	o.stallAt = 1000;
	o.name = "Spring";
	ASSERT_TRUE(site.publish("v0.2.0", aRelease(), o));
	ASSERT_TRUE(site.writeFeed());
	init();
	ASSERT_EQ(UPDATER_CHECK_DONE, check());
	const updater_release_t *r = listed("v0.2.0");
	ASSERT_NE(nullptr, r);
	const s64 size = (s64)get(site.zipPath("v0.2.0")).size();
	EXPECT_EQ(size, r->assetSize);

	LogMark mark;
	updaterDownloadAsync(r);
	// Waiting for the byte count rather than a time makes sure that the partial file has been
	// started when it is looked for.
	ASSERT_TRUE(waitFor([] { return updaterGetProgress().bytesDownloaded >= 1000; }));
	EXPECT_EQ(UPDATER_DOWNLOADING, updaterGetStatus());
	// The checksum and signature were fetched before the archive, as the request order at the end
	// shows, yet neither is on disk at this point: the final names appear only after verification.
	EXPECT_EQ(std::vector<std::string>{ "qv.update.zip.part" }, staged());
	EXPECT_EQ(size, updaterGetProgress().bytesTotal);
	// Neither a check nor a second download starts while it runs.
	updaterCheckAsync();
	// The release pointer is still in use by the running download. Had the check above started, it
	// could have replaced the list and changed the status.
	updaterDownloadAsync(r);
	EXPECT_EQ(UPDATER_DOWNLOADING, updaterGetStatus());
	EXPECT_EQ(1, updaterGetReleaseCount());

	ASSERT_TRUE(site.release("v0.2.0"));
	ASSERT_TRUE(waitFor(settled));
	ASSERT_EQ(UPDATER_DOWNLOAD_DONE, updaterGetStatus()) << updaterGetError();
	EXPECT_STREQ("", updaterGetError());
	EXPECT_EQ((std::vector<std::string>{ "qv.update.zip", "qv.update.zip.sha256", "qv.update.zip.sig",
				  "qv.update.zip.ver" }),
		staged());
	// The archive and both sidecars are kept byte for byte as served, so the upper-case checksum
	// is accepted but not rewritten.
	EXPECT_EQ(get(site.zipPath("v0.2.0")), get(in + "/qv.update.zip"));
	EXPECT_EQ(get(site.zipPath("v0.2.0") + ".sha256"), get(in + "/qv.update.zip.sha256"));
	EXPECT_EQ(get(site.zipPath("v0.2.0") + ".sig"), get(in + "/qv.update.zip.sig"));
	// This is the form that init() reads back on the next start to report a staged update.
	EXPECT_EQ("0.2.0\nv0.2.0\n", get(in + "/qv.update.zip.ver"));
	const updater_progress_t p = updaterGetProgress();
	EXPECT_EQ(size, p.bytesDownloaded);
	EXPECT_EQ(100.0f, p.percent);
	ASSERT_NE(nullptr, updaterGetStagedVersion());
	EXPECT_EQ(2, updaterGetStagedVersion()->minor);
	EXPECT_TRUE(inOrder(mark.lines(),
		{ "UPDATER: Downloading ZIP for v0.2.0 (" + std::to_string(size) + " bytes)", "UPDATER: SHA-256 verified OK",
			"UPDATER: Ed25519 signature verified OK",
			"UPDATER: Downloaded ZIP v0.2.0 to: " + in + "/qv.update.zip \xE2\x80\x94 restart to apply" }));
	const std::string req = site.requests();
	// The line break ends each search text, so the archive's own request is not confused with
	// those for its sidecars, whose names begin the same way.
	EXPECT_LT(req.find("QorvaneVell-v0.2.0.zip.sha256\n"), req.find("QorvaneVell-v0.2.0.zip.sig\n"));
	EXPECT_LT(req.find("QorvaneVell-v0.2.0.zip.sig\n"), req.find("QorvaneVell-v0.2.0.zip\n"));
}

TEST_F(Updater, RefusesEveryFlawedReleaseAndKeepsNothingOfIt)
{
	const std::string sec5 = "Update rejected: release is missing the .sha256 sidecar required for integrity "
							 "verification. Update the game manually.";
	const std::string sec6 = "Update rejected: release is missing the .sig sidecar required for cryptographic "
							 "signature verification. Update the game manually.";
	const std::string ed = "Ed25519 signature verification failed \xE2\x80\x94 update rejected. The release has not "
						   "been signed by the trusted developer key.";
	// One release with a single flaw, the error and log line it must cause, and whether the
	// archive may be requested at all. Flaws visible in the sidecars or the address have to stop
	// the download before that request; the others can show only once the archive is there.
	struct Case {
		std::string tag;
		updfx::Publish o;
		std::string error, logLine;
		bool archiveAsked;
	};
	std::vector<Case> cases;
	// The options are taken by value, so the shared variable can be cleared and reused, and no
	// flaw leaks into the next case.
	auto add = [&](const std::string &tag, updfx::Publish o, const std::string &error, const std::string &logLine,
				   bool archiveAsked) { cases.push_back({ tag, o, error, logLine, archiveAsked }); };
	updfx::Publish o;
	o.listSig = false; // its address from the tag answers 404
	add("v1.0.1", o, sec6, "UPDATER: refusing to install v1.0.1 \xE2\x80\x94 no .sig sidecar available (SEC-6)", false);
	o = {};
	o.listSha256 = false;
	add("v1.0.2", o, sec5, "UPDATER: refusing to install v1.0.2 \xE2\x80\x94 no .sha256 sidecar available (SEC-5)",
		false);
	o = {};
	// An Ed25519 signature has 64 bytes; one of 63 is treated like a missing sidecar, before the
	// archive is fetched.
	o.signatureLength = 63;
	add("v1.0.3", o, sec6, "no .sig sidecar available (SEC-6)", false);
	o = {};
	// Six hex digits cannot be a SHA-256, which takes 64, so this sidecar counts as missing too.
	o.checksum = "abc123  QorvaneVell.zip\n";
	add("v1.0.4", o, sec5, "no .sha256 sidecar available (SEC-5)", false);
	o = {};
	o.archiveMissing = true;
	add("v1.0.5", o,
		"Downloaded file is not a valid ZIP archive (bad PK signature) \xE2\x80\x94 release asset may be missing "
		"from GitHub. Update the game manually.",
		"(first bytes: 0x3C 0x21 0x44 0x4F) \xE2\x80\x94 likely a 404 page or wrong asset", true);
	o = {};
	// This one has the right form, 64 hex digits, and therefore passes the early test; the
	// mismatch appears only when the downloaded file is hashed.
	o.checksum = std::string(64, 'a') + "\n";
	add("v1.0.6", o, "SHA-256 verification failed \xE2\x80\x94 download may be corrupted",
		"UPDATER: SHA-256 mismatch for " + std::string("@IN@/qv.update.zip.part (expected ") + std::string(64, 'a'),
		true);
	o = {};
	// The checksum matches here, so the signature check alone has to refuse the archive.
	o.otherKey = true;
	add("v1.0.7", o, ed, "UPDATER: Ed25519 verify returned 0 for @IN@/qv.update.zip.part \xE2\x80\x94 rejecting update (SEC-6)",
		true);
	o = {};
	// The signature is made for another tag. Refusing it shows that the tag is part of what is
	// verified, so a signature cannot be carried over to a release with a different version.
	o.signedTag = "v9.9.9";
	add("v1.0.8", o, ed, "rejecting update (SEC-6)", true);
	o = {};
	o.httpArchive = true;
	add("v1.0.9", o, "Download failed: Unsupported protocol", "UPDATER: Download failed: Unsupported protocol", false);
	for (Case &c : cases) {
		ASSERT_TRUE(site.publish(c.tag, aRelease(), c.o)) << c.tag;
	}
	ASSERT_TRUE(site.writeFeed());
	init();
	ASSERT_EQ(UPDATER_CHECK_DONE, check());
	// All the flawed releases are still listed: a check does not look at these flaws, they come
	// out when a download is tried.
	ASSERT_EQ((s32)cases.size(), updaterGetReleaseCount());
	for (Case &c : cases) {
		// The marker stands for the install directory and is four characters long, which is the
		// length replaced below.
		const size_t at = c.logLine.find("@IN@");
		if (at != std::string::npos) {
			c.logLine.replace(at, 4, in);
		}
		LogMark mark;
		EXPECT_EQ(UPDATER_DOWNLOAD_FAILED, download(c.tag)) << c.tag;
		EXPECT_EQ(c.error, updaterGetError()) << c.tag;
		EXPECT_EQ(1u, mark.count(c.logLine.c_str())) << c.tag << ": " << c.logLine;
		// Nothing may remain after each single case, the partial file included, so no case starts
		// with files of the one before.
		EXPECT_EQ(std::vector<std::string>{}, staged()) << c.tag;
		EXPECT_EQ(nullptr, updaterGetStagedVersion()) << c.tag;
		// The request log grows over all cases, but each path contains its tag, which keeps them
		// apart. The second name is the address used when the archive is missing on the server.
		EXPECT_EQ(c.archiveAsked, site.requests().find(c.tag + "/QorvaneVell-" + c.tag + ".zip\n") != std::string::npos
				|| site.requests().find(c.tag + "/missing.zip\n") != std::string::npos)
			<< c.tag;
	}
	// After all the refusals the installed program must be unchanged.
	EXPECT_EQ("old game", get(in + "/QorvaneVell"));
}

TEST_F(Updater, CancellingDuringTheTransferDeletesThePartialFile)
{
	updfx::Publish o;
	// This test never releases the stalled transfer, so cancelling has to work while no more data
	// is arriving.
	o.stallAt = 4096;
	ASSERT_TRUE(site.publish("v0.2.0", aRelease(), o));
	ASSERT_TRUE(site.writeFeed());
	init();
	ASSERT_EQ(UPDATER_CHECK_DONE, check());

	LogMark mark;
	updaterDownloadAsync(listed("v0.2.0"));
	ASSERT_TRUE(waitFor([] { return updaterGetProgress().bytesDownloaded >= 4096; }));
	EXPECT_TRUE(exists(in + "/qv.update.zip.part"));
	updaterDownloadCancel();
	ASSERT_TRUE(waitFor(settled));
	// A cancelled download ends idle rather than failed, though the error text is still set.
	EXPECT_EQ(UPDATER_IDLE, updaterGetStatus());
	EXPECT_STREQ("Download cancelled", updaterGetError());
	EXPECT_EQ(std::vector<std::string>{}, staged());
	EXPECT_EQ(1u, mark.count("UPDATER: Download cancelled"));

	// Shutting down during a transfer cancels it too, and waits for it.
	updaterDownloadAsync(listed("v0.2.0"));
	ASSERT_TRUE(waitFor([] { return updaterGetProgress().bytesDownloaded >= 4096; }));
	updaterShutdown();
	// The status is read without waiting, so it is right only if shutdown returned after the
	// worker had finished and removed its partial file.
	EXPECT_EQ(UPDATER_IDLE, updaterGetStatus());
	EXPECT_EQ(std::vector<std::string>{}, staged());
}

} // namespace
