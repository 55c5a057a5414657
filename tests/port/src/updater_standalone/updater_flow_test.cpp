// The whole updater against a local HTTPS server on 127.0.0.1 with a test
// certificate authority and a throwaway release key, both made by the
// openssl tool: the release list, downloads, every refusal, installation,
// closing during a download, and the built program itself.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <string.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "https_fixture.h"
#include "openssl_fixture.h"
#include "release_fixture.h"
#include "updater.h"
#include "updater_test_util.h"
#include "updater_window.h"

namespace {

using qvtest::ZipEntry;
using updtest::exists;
using updtest::get;
using updtest::put;

struct PublishOptions {
	bool listAssets = true;          // false: the feed names no assets (addresses come from the tag)
	std::string checksum;            // sidecar text instead of the right one
	std::string checksumStatus;      // HTTP status of the checksum sidecar
	bool upperCaseChecksum = false;
	std::string signedTag;           // sign digest + this tag instead of the release's
	bool signDigestOnly = false;
	bool otherKey = false;
	size_t signatureLength = 64;
	std::string archive;             // served bytes instead of the ZIP (signed as they are)
	bool noLength = false;
	bool slow = false;
	bool httpAddresses = false;
	bool prerelease = false;
	bool draft = false;
	std::string name;
};

class UpdaterFlow : public ::testing::Test {
public:
	std::string base, srv, in;
	qvtest::TestCa ca;
	qvtest::LocalHttpsServer server;
	qvtest::OpensslEd25519Key key, otherKey;
	std::vector<std::string> releasesJson;

	void SetUp() override
	{
		base = qvtest::absPath(std::string("flow_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		srv = base + "/srv";
		in = base + "/install";
		updtest::freshDir(base);
		ASSERT_TRUE(put(srv + "/index", ""));
		ASSERT_TRUE(put(in + "/QorvaneVell", "old game"));
		ASSERT_TRUE(qvtest::makeTestCa(base, "qv", &ca));
		std::string cert, certKey;
		ASSERT_TRUE(qvtest::makeServerCert(ca, base, "server", &cert, &certKey));
		ASSERT_NE(0, server.start(srv, cert, certKey));
		ASSERT_TRUE(qvtest::opensslMakeEd25519Key(base, "release", &key));
		ASSERT_TRUE(qvtest::opensslMakeEd25519Key(base, "stranger", &otherKey));
		curl_global_init(CURL_GLOBAL_ALL);
		writeSettings();
	}

	void TearDown() override
	{
		updaterGuiClose();
		server.stop();
		curl_global_cleanup();
		unsetenv("QV_UPDATER_TEST_SETTINGS");
	}

	// The install folder's settings keep the switch; the local server, its
	// authority and the release key come through the test channel.
	void writeSettings(const std::string &extra = "", const std::string &api = "")
	{
		ASSERT_TRUE(put(in + "/qv-updater.ini", "showDevReleases=0\n"));
		ASSERT_TRUE(put(base + "/test-channel.ini",
			"releaseApiUrl=" + (api.empty() ? server.url("/api") : api)
				+ "\nreleaseDownloadUrl=" + server.url("/dl") + "/\nreleaseOwner=own\nreleaseRepo=rep\ncaBundle="
				+ ca.cert + "\nreleasePublicKey=" + qvtest::hexBytes(key.pub) + "\n" + extra));
		setenv("QV_UPDATER_TEST_SETTINGS", (base + "/test-channel.ini").c_str(), 1);
	}

	std::string releaseDir(const std::string &tag) { return srv + "/dl/own/rep/releases/download/" + tag; }

	// Publishes a release archive with its sidecars and adds it to the feed.
	void publish(const std::string &tag, const std::vector<ZipEntry> &entries, const PublishOptions &o = {})
	{
		std::string dir = releaseDir(tag), file = "QorvaneVell-" + tag + ".zip", zip = dir + "/" + file;
		ASSERT_TRUE(put(zip, ""));
		if (o.archive.empty()) {
			ASSERT_TRUE(qvtest::makeZip(zip, entries));
		} else {
			ASSERT_TRUE(put(zip, o.archive));
		}
		std::string digest = qvtest::sha256Raw(zip);
		ASSERT_EQ(32u, digest.size());
		std::string hex = qvtest::hexBytes(digest);
		if (o.upperCaseChecksum) {
			for (char &c : hex) {
				c = (char)toupper((unsigned char)c);
			}
		}
		ASSERT_TRUE(put(zip + ".sha256", o.checksum.empty() ? hex + "  " + file + "\n" : o.checksum));
		if (!o.checksumStatus.empty()) {
			ASSERT_TRUE(put(zip + ".sha256.status", o.checksumStatus));
		}
		std::string sig = qvtest::signRelease(o.otherKey ? otherKey : key, digest,
			o.signDigestOnly ? "" : o.signedTag.empty() ? tag : o.signedTag, zip);
		ASSERT_EQ(64u, sig.size());
		sig.resize(o.signatureLength, '\0');
		ASSERT_TRUE(put(zip + ".sig", sig));
		if (o.noLength) {
			ASSERT_TRUE(put(zip + ".nolength", ""));
		}
		if (o.slow) {
			ASSERT_TRUE(put(zip + ".slow", ""));
		}
		std::string url = server.url("/dl/own/rep/releases/download/" + tag + "/" + file);
		if (o.httpAddresses) {
			url.replace(0, 5, "http");
		}
		std::string json = "{\"tag_name\":\"" + tag + "\",\"name\":\"" + o.name + "\",\"body\":\"Notes for " + tag
			+ "\\r\\nsecond line\",\"prerelease\":" + (o.prerelease ? "true" : "false")
			+ ",\"draft\":" + (o.draft ? "true" : "false");
		if (o.listAssets) {
			json += ",\"assets\":[{\"name\":\"" + file + "\",\"size\":" + std::to_string(get(zip).size())
				+ ",\"browser_download_url\":\"" + url + "\"},{\"name\":\"" + file
				+ ".sha256\",\"browser_download_url\":\"" + url + ".sha256\"},{\"name\":\"" + file
				+ ".sig\",\"browser_download_url\":\"" + url + ".sig\"}]";
		}
		releasesJson.push_back(json + "}");
		writeFeed();
	}

	void writeFeed()
	{
		std::string all = "[";
		for (size_t i = 0; i < releasesJson.size(); i++) {
			all += (i ? "," : "") + releasesJson[i];
		}
		ASSERT_TRUE(put(srv + "/api/repos/own/rep/releases", all + "]"));
	}

	// Every status names the test channel's replacements; the rest is the status proper.
	static constexpr const char *kNote = "  [Test settings replace the built-in release feed, certificate authority, "
										 "release key]";
	std::string status()
	{
		std::string text = updwinGetText(UPD_ID_STATUS);
		size_t at = text.rfind(kNote);
		EXPECT_EQ(text.size() - strlen(kNote), at) << text;
		return at == std::string::npos ? text : text.substr(0, at);
	}

	// Starts the window (headless) and waits for the first check.
	void open()
	{
		updtest::startApp(in);
		updaterGuiForceBackend(1);
		ASSERT_EQ(0, updaterGuiOpen());
		ASSERT_TRUE(updtest::pumpUntil([] { return g_App.scratchCount >= 0 && updtest::idle()
			&& updwinIsEnabled(UPD_ID_CHECK); })) << status();
	}

	s32 rowOf(const std::string &title)
	{
		for (s32 i = 0; i < updwinListCount(); i++) {
			if (title == updwinListRow(i)->title) {
				return i;
			}
		}
		return -1;
	}

	// Selects a row, presses Update, confirms, and waits for the outcome.
	std::string update(s32 row)
	{
		updwinClickRow(row);
		updwinHeadlessQueueAnswer(UPDWIN_IDOK);
		updwinClick(UPD_ID_UPDATE);
		updtest::pumpUntil([this] { return updtest::idle() && !updwinIsVisible(UPD_ID_PROGRESS)
			&& status().rfind("Downloading", 0) != 0 && status() != "Checking GitHub..."; });
		return status();
	}
};

TEST_F(UpdaterFlow, ListsDownloadsVerifiesAndInstallsKeepingUserData)
{
	for (const char *f : { "updater", "stale.txt", "gone/x.txt", "Saves/profile.json", "mods/m/mod.json", "game.Z64",
			 "sub/game.z64", "sub/old.txt", "backup.zip", "x.old", "logs/game client/qv-client.log" }) {
		ASSERT_TRUE(put(in + "/" + f, std::string("old ") + f));
	}
	ASSERT_TRUE(put(in + "/qv.ini", "[Updates]\nShowDevReleases=1\n"));
	PublishOptions main;
	main.upperCaseChecksum = true;
	main.noLength = true;
	main.name = "Spring release";
	publish("v0.2.0", { { "QorvaneVell", qvtest::fakeGameProgram() }, { "updater", "new updater" },
						   { "lib/", "" }, { "lib/new.txt", "n" }, { "sub/other.txt", "o" } }, main);
	PublishOptions noAssets;
	noAssets.listAssets = false;
	publish("v0.1.9", { { "QorvaneVell", qvtest::fakeGameProgram() } }, noAssets);
	PublishOptions pre;
	pre.prerelease = true;
	publish("v0.3.0", { { "QorvaneVell", qvtest::fakeGameProgram() } }, pre);
	PublishOptions draft;
	draft.draft = true;
	publish("v9.0.0", { { "QorvaneVell", qvtest::fakeGameProgram() } }, draft);

	open();
	EXPECT_EQ("Update available: v0.2.0 (you have v0.1.102).", status());
	ASSERT_EQ(2, updwinListCount()); // qv-updater.ini's switch wins over qv.ini's
	EXPECT_STREQ("0.2.0", updwinListRow(0)->version);
	EXPECT_STREQ("Spring release", updwinListRow(0)->title);
	EXPECT_STREQ("0.1.9", updwinListRow(1)->version);
	EXPECT_STREQ("Notes for v0.2.0\r\nsecond line", updwinGetText(UPD_ID_NOTES));

	updwinHeadlessQueueAnswer(UPDWIN_IDOK);  // confirm
	updwinHeadlessQueueAnswer(UPDWIN_IDYES); // launch the game afterwards
	updwinClick(UPD_ID_UPDATE);
	ASSERT_TRUE(updtest::pumpUntil([this] { return updtest::idle() && status().rfind("Update installed", 0) == 0; }))
		<< status();
	EXPECT_EQ("Update installed. Launch QorvaneVell to play.", status());
	ASSERT_EQ(2, updwinBoxCount());
	EXPECT_STREQ("Confirm update", updwinBoxCaption(0));
	EXPECT_STREQ("Update complete", updwinBoxCaption(1));
	EXPECT_STREQ("Update installed successfully.\n\nLaunch Qorvane Vell now?\n\nTest settings replace the built-in "
				 "release feed, certificate authority, release key.", updwinBoxText(1));
	EXPECT_FALSE(updwinIsEnabled(UPD_ID_UPDATE));
	EXPECT_TRUE(updwinIsEnabled(UPD_ID_CHECK));

	EXPECT_EQ(qvtest::fakeGameProgram(), get(in + "/QorvaneVell"));
	EXPECT_EQ("new updater", get(in + "/updater"));
	EXPECT_EQ("n", get(in + "/lib/new.txt"));
	EXPECT_EQ("o", get(in + "/sub/other.txt"));
	for (const char *kept : { "Saves/profile.json", "mods/m/mod.json", "game.Z64", "backup.zip", "x.old", "qv.ini",
			 "qv-updater.ini", "logs/game client/qv-client.log", "updater.old" }) {
		EXPECT_TRUE(exists(in + "/" + kept)) << kept;
	}
	for (const char *gone : { "stale.txt", "gone", "sub/game.z64", "sub/old.txt", "qv_update_staging",
			 "qv.update.zip", "qv.update.zip.part" }) {
		EXPECT_FALSE(exists(in + "/" + gone)) << gone;
	}
	// The game was started in the install folder.
	EXPECT_TRUE(updtest::pumpUntil([this] { return exists(in + "/launched.txt"); }, 10));
	std::string requests = get(srv + "/requests.log");
	EXPECT_NE(std::string::npos, requests.find("/api/repos/own/rep/releases\n"));
	EXPECT_NE(std::string::npos, requests.find("/QorvaneVell-v0.2.0.zip.sha256\n"));
	EXPECT_NE(std::string::npos, requests.find("/QorvaneVell-v0.2.0.zip.sig\n"));
	EXPECT_NE(std::string::npos, requests.find("/QorvaneVell-v0.2.0.zip\n"));
}

TEST_F(UpdaterFlow, RefusesEveryFlawedReleaseWithItsMessage)
{
	const std::string gameExe = qvtest::fakeGameProgram();
	const std::vector<ZipEntry> good = { { "QorvaneVell", gameExe } };
	const std::string ed = "Download failed: Ed25519 signature verification failed -- release not signed by trusted "
						   "developer key.";
	struct Case {
		const char *name;
		PublishOptions o;
		std::vector<ZipEntry> entries;
		std::string want;
	};
	std::vector<Case> cases;
	auto add = [&](const char *name, PublishOptions o, std::vector<ZipEntry> entries, std::string want) {
		o.name = name;
		cases.push_back({ name, o, entries, want });
	};
	PublishOptions o;
	o.checksum = qvtest::hexBytes(std::string(32, 'x')) + "  QorvaneVell.zip\n";
	add("bad checksum", o, good, "Download failed: SHA-256 verification failed -- download may be corrupted.");
	o = {};
	o.otherKey = true;
	add("bad signature", o, good, ed);
	o = {};
	o.signedTag = "v1.0.99";
	add("wrong tag", o, good, ed);
	o = {};
	o.signDigestOnly = true;
	add("digest only", o, good, ed);
	o = {};
	o.checksum = "<html><body>404 Not Found</body></html>";
	o.checksumStatus = "404";
	add("error page", o, good, "Download failed: Update rejected: missing .sha256 sidecar (SEC-5). Update manually.");
	o = {};
	o.signatureLength = 63;
	add("short signature", o, good, "Download failed: Update rejected: missing .sig sidecar (SEC-6). Update manually.");
	o = {};
	o.archive = "this is not an archive";
	add("not a zip", o, good, "Download failed: Downloaded file is not a valid ZIP archive.");
	o = {};
	o.httpAddresses = true;
	add("plain http", o, good, "Download failed: Update rejected: not an HTTPS address: http://127.0.0.1:");
	o = {};
	add("small program", o, { { "QorvaneVell", qvtest::fakeGameProgram(1048575) } },
		"Install failed: Extracted QorvaneVell looks truncated.");
	add("zip slip", o, { { "QorvaneVell", gameExe }, { "../../escaped.txt", "x" } },
		"Install failed: ZIP extraction failed (1 of its entries would leave the staging folder or cannot be read).");
	for (size_t i = 0; i < cases.size(); i++) {
		publish("v1.0." + std::to_string(i), cases[i].entries, cases[i].o);
	}

	open();
	ASSERT_EQ((s32)cases.size(), updwinListCount());
	for (const Case &c : cases) {
		s32 boxes = updwinBoxCount();
		std::string result = update(rowOf(c.name));
		EXPECT_EQ(0u, result.find(c.want)) << c.name << ": " << result;
		ASSERT_EQ(boxes + 2, updwinBoxCount()) << c.name;
		EXPECT_STREQ(c.want.rfind("Install", 0) == 0 ? "Install failed" : "Download failed",
			updwinBoxCaption(boxes + 1)) << c.name;
		EXPECT_EQ("old game", get(in + "/QorvaneVell")) << c.name;
		EXPECT_FALSE(exists(in + "/qv.update.zip.part")) << c.name;
		EXPECT_FALSE(exists(in + "/qv_update_staging")) << c.name;
		if (c.want.rfind("Download", 0) == 0) {
			EXPECT_FALSE(exists(in + "/qv.update.zip")) << c.name;
		}
		EXPECT_TRUE(updwinIsEnabled(UPD_ID_UPDATE)) << c.name;
		EXPECT_TRUE(updwinIsEnabled(UPD_ID_CHECK)) << c.name;
	}
	EXPECT_FALSE(exists(base + "/escaped.txt"));
	// A checksum that is an error page stops before the archive is fetched.
	EXPECT_EQ(std::string::npos, get(srv + "/requests.log").find("v1.0.4/QorvaneVell-v1.0.4.zip\n"));
	EXPECT_NE(std::string::npos, get(in + "/logs/updater/qv-updater.log").find("] ERROR: SHA-256 verification failed"));
}

TEST_F(UpdaterFlow, TagsLongerThanSixtyThreeBytesAreSignedByTheirStart)
{
	std::string tag = "v2.0.0-" + std::string(70, 'l');
	publish(tag, { { "QorvaneVell", qvtest::fakeGameProgram() } });
	open();
	ASSERT_EQ(1, updwinListCount());
	EXPECT_EQ("Update installed. Launch QorvaneVell to play.", update(0));
}

TEST_F(UpdaterFlow, CheckFailuresAreReported)
{
	publish("v0.2.0", { { "QorvaneVell", qvtest::fakeGameProgram() } });
	std::string feed = srv + "/api/repos/own/rep/releases";
	std::string body = get(feed);
	struct Case {
		std::string content, status, want;
	} cases[] = {
		{ "rate limited", "403", "GitHub API rate limit exceeded -- retry in about an hour." },
		{ "", "403", "Empty response from GitHub API" },
		{ "oops", "500", "GitHub API returned HTTP 500" },
		{ "{\"message\":\"Not Found\"}", "200", "Malformed JSON response (unexpected top-level token)." },
		{ "[]", "200", "No stable releases found." },
	};
	open();
	EXPECT_EQ("Update available: v0.2.0 (you have v0.1.102).", status());
	for (const Case &c : cases) {
		ASSERT_TRUE(put(feed, c.content));
		ASSERT_TRUE(put(feed + ".status", c.status));
		updwinClick(UPD_ID_CHECK);
		ASSERT_TRUE(updtest::pumpUntil([this] { return updtest::idle() && updwinIsEnabled(UPD_ID_CHECK)
			&& status() != "Checking GitHub..."; }));
		EXPECT_EQ(c.want, status());
		EXPECT_EQ(0, updwinListCount()) << c.want;
	}
}

TEST_F(UpdaterFlow, RefusesFeedsThatAreNotHttpsOrNotTrusted)
{
	publish("v0.2.0", { { "QorvaneVell", qvtest::fakeGameProgram() } });
	writeSettings("", "http://127.0.0.1:" + std::to_string(server.port()) + "/api");
	open();
	EXPECT_EQ("Refusing a release feed that is not HTTPS: http://127.0.0.1:" + std::to_string(server.port())
			+ "/api/repos/own/rep/releases?per_page=100",
		status());
	EXPECT_FALSE(exists(srv + "/requests.log"));
	updaterGuiClose();

	// A server whose certificate the configured authority did not sign.
	qvtest::TestCa other;
	ASSERT_TRUE(qvtest::makeTestCa(base, "other", &other));
	writeSettings("caBundle=" + other.cert + "\n");
	open();
	EXPECT_EQ(0u, status().find("Network error: ")) << status();
	EXPECT_EQ(0, updwinListCount());
}

TEST_F(UpdaterFlow, ClosingDuringADownloadCancelsItAndWaits)
{
	PublishOptions slow;
	slow.slow = true;
	// Noise does not compress: the archive takes seconds at the server's pace.
	std::string noise(3 * 1048576, '\0');
	u32 seed = 12345;
	for (char &c : noise) {
		seed = seed * 1664525u + 1013904223u;
		c = (char)(seed >> 24);
	}
	publish("v0.2.0", { { "QorvaneVell", qvtest::fakeGameProgram() }, { "noise.bin", noise } }, slow);
	open();
	updwinHeadlessQueueAnswer(UPDWIN_IDOK);
	updwinClick(UPD_ID_UPDATE);
	ASSERT_TRUE(updtest::pumpUntil([] { return g_App.bytesDone.load() > 0; }, 30));
	EXPECT_EQ(0u, status().find("Downloading...  ")) << status();
	updwinHeadlessQueueAnswer(UPDWIN_IDYES);
	updwinRequestClose();
	EXPECT_FALSE(updtest::pumpUntil([] { return false; }, 30)); // the window ends...
	EXPECT_FALSE(g_App.hWorker.joinable());                    // ...after the worker
	EXPECT_EQ("Download failed: Download cancelled.", status());
	EXPECT_FALSE(exists(in + "/qv.update.zip"));
	EXPECT_FALSE(exists(in + "/qv.update.zip.part"));
	EXPECT_EQ("old game", get(in + "/QorvaneVell"));
}

// The window in a child process, pressing Update on the row titled title;
// the parent kills it with SIGKILL once stopAt exists.
static void s_killDuring(UpdaterFlow *t, const std::string &title, const std::string &stopAt, const char *copyPauseMs)
{
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		if (copyPauseMs) {
			setenv("QV_UPDATER_TEST_COPY_PAUSE_MS", copyPauseMs, 1);
		}
		updtest::startApp(t->in);
		updaterGuiForceBackend(1);
		updaterGuiOpen();
		updtest::pumpUntil([] { return updtest::idle() && updwinListCount() > 0; }, 30);
		updwinClickRow(t->rowOf(title));
		updwinHeadlessQueueAnswer(UPDWIN_IDOK);
		updwinClick(UPD_ID_UPDATE);
		updtest::pumpUntil([] { return false; }, 60);
		_exit(3); // never reached in time: the parent kills first
	}
	bool seen = false;
	for (int i = 0; i < 6000 && !seen; i++) { // no window in this process: plain polling
		seen = exists(stopAt) && updtest::get(stopAt).size() > 0;
		usleep(10 * 1000);
	}
	if (seen && copyPauseMs) {
		usleep(400 * 1000); // some files are new, most are not
	}
	kill(pid, SIGKILL);
	int status = 0;
	waitpid(pid, &status, 0);
	ASSERT_TRUE(seen) << stopAt;
	ASSERT_TRUE(WIFSIGNALED(status));
}

TEST_F(UpdaterFlow, KilledDownloadsAndInstallsRecoverOnTheNextStart)
{
	std::string noise(3 * 1048576, '\0');
	u32 seed = 777;
	for (char &c : noise) {
		seed = seed * 1664525u + 1013904223u;
		c = (char)(seed >> 24);
	}
	PublishOptions slow;
	slow.slow = true;
	slow.name = "slow";
	publish("v0.2.0", { { "QorvaneVell", qvtest::fakeGameProgram() }, { "noise.bin", noise } }, slow);
	std::vector<ZipEntry> many = { { "QorvaneVell", qvtest::fakeGameProgram() } };
	for (int i = 0; i < 300; i++) {
		many.push_back({ "data2/f" + std::to_string(i) + ".txt", "new " + std::to_string(i) });
	}
	PublishOptions wide;
	wide.name = "wide";
	publish("v0.2.1", many, wide);

	// Killed while downloading: the next start removes the unfinished file.
	s_killDuring(this, "slow", in + "/qv.update.zip.part", nullptr);
	ASSERT_TRUE(exists(in + "/qv.update.zip.part"));
	open();
	EXPECT_FALSE(exists(in + "/qv.update.zip.part"));
	EXPECT_EQ("Update available: v0.2.1 (you have v0.1.102).", status());
	updaterGuiClose();

	// Killed while copying: half the files are new; the next start says so
	// and offers the same release, whose second install completes it.
	s_killDuring(this, "wide", in + "/" UPD_INSTALLING_MARKER, "20");
	ASSERT_TRUE(exists(in + "/qv_update_staging"));
	EXPECT_EQ("v0.2.1", get(in + "/" UPD_INSTALLING_MARKER));
	open();
	EXPECT_FALSE(exists(in + "/qv_update_staging"));
	EXPECT_FALSE(exists(in + "/qv.update.zip.part"));
	EXPECT_EQ("The last install (v0.2.1) is incomplete. Press Update to install it again.", status());
	ASSERT_EQ(rowOf("wide"), g_App.selectedIndex);
	updwinHeadlessQueueAnswer(UPDWIN_IDOK);
	updwinHeadlessQueueAnswer(UPDWIN_IDNO); // do not start the game
	updwinClick(UPD_ID_UPDATE);
	ASSERT_TRUE(updtest::pumpUntil([this] { return updtest::idle() && status().rfind("Update installed", 0) == 0; }))
		<< status();
	for (int i = 0; i < 300; i++) {
		ASSERT_EQ("new " + std::to_string(i), get(in + "/data2/f" + std::to_string(i) + ".txt")) << i;
	}
	EXPECT_FALSE(exists(in + "/" UPD_INSTALLING_MARKER));
	EXPECT_EQ(qvtest::fakeGameProgram(), get(in + "/QorvaneVell"));
	qvtest::runCommand("find '" + in + "' -name '*.tmp*' > '" + base + "/tmps.txt'");
	EXPECT_EQ("", get(base + "/tmps.txt"));
}

TEST_F(UpdaterFlow, TheProgramListsReleasesWithoutADisplay)
{
	publish("v0.2.0", { { "QorvaneVell", qvtest::fakeGameProgram() } });
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_NE(nullptr, bin);
	ASSERT_EQ(0, qvtest::runCommand(std::string("cp '") + bin + "/bin/updater' '" + in + "/updater'"));
	std::string cmd = "cd '" + in + "' && QV_HEADLESS=1 ./updater > out.txt 2>&1";
	ASSERT_EQ(0, system(cmd.c_str())) << get(in + "/out.txt");
	std::string out = get(in + "/out.txt");
	EXPECT_NE(std::string::npos, out.find(std::string("Update available: v0.2.0 (you have v0.1.102).") + kNote
									  + "\n  0.2.0  Stable  v0.2.0\n"))
		<< out;
	std::string log = get(in + "/logs/updater/qv-updater.log");
	EXPECT_NE(std::string::npos, log.find("] Updater start exe='" + in + "/updater' install='" + in + "'\n")) << log;
	EXPECT_NE(std::string::npos, log.find("] Release public key from the test settings\n")) << log;
}

// The built program with the local server named only in its own folder's
// settings: it never asks that server (the test channel points at a closed
// port instead), and its log says what it ignored.
TEST_F(UpdaterFlow, TheProgramIgnoresRedirectsInItsFolder)
{
	publish("v0.2.0", { { "QorvaneVell", qvtest::fakeGameProgram() } });
	ASSERT_TRUE(put(in + "/qv-updater.ini", "showDevReleases=0\nreleaseApiUrl=" + server.url("/api")
		+ "\nreleaseDownloadUrl=" + server.url("/dl") + "\nreleaseOwner=own\nreleaseRepo=rep\ncaBundle=" + ca.cert
		+ "\nreleasePublicKey=" + qvtest::hexBytes(key.pub) + "\n"));
	ASSERT_TRUE(put(base + "/closed.ini", "releaseApiUrl=https://127.0.0.1:1\n"));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_NE(nullptr, bin);
	ASSERT_EQ(0, qvtest::runCommand(std::string("cp '") + bin + "/bin/updater' '" + in + "/updater'"));
	std::string cmd = "cd '" + in + "' && QV_HEADLESS=1 QV_UPDATER_TEST_SETTINGS='" + base
		+ "/closed.ini' ./updater > out.txt 2>&1";
	ASSERT_EQ(0, system(cmd.c_str())) << get(in + "/out.txt");
	std::string out = get(in + "/out.txt");
	EXPECT_EQ(0u, out.find("Network error: ")) << out;
	EXPECT_NE(std::string::npos, out.find("  [Test settings replace the built-in release feed]\n")) << out;
	EXPECT_FALSE(exists(srv + "/requests.log"));
	std::string log = get(in + "/logs/updater/qv-updater.log");
	for (const char *key : { "releaseApiUrl", "caBundle", "releasePublicKey" }) {
		EXPECT_NE(std::string::npos, log.find(std::string("] Ignored ") + key + " in qv-updater.ini")) << log;
	}
}

} // namespace
