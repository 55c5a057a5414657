// The window protocol: settings, log, status texts, the dev-release switch,
// the Update and Close buttons, and the layout. The window runs headless;
// workers are played by the test where one is needed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <ctype.h>
#include <string>
#include <thread>

#include "updater.h"
#include "updater_pubkey.h"
#include "updater_test_util.h"
#include "updater_window.h"

namespace {

using updtest::get;
using updtest::put;

class UpdaterGui : public ::testing::Test {
protected:
	std::string in;

	void open(const std::string &name, const std::string &settings = "", const std::string &qvIni = "")
	{
		in = qvtest::absPath("gui_" + name);
		updtest::freshDir(in);
		if (!settings.empty()) {
			ASSERT_TRUE(put(in + "/qv-updater.ini", settings));
		}
		if (!qvIni.empty()) {
			ASSERT_TRUE(put(in + "/qv.ini", qvIni));
		}
		updtest::startApp(in);
		updaterGuiForceBackend(1);
		ASSERT_EQ(0, updaterGuiOpen());
		updwinClearMessages(); // no automatic check: nothing here goes to the network
	}

	// The test environment points every program's release check at a closed port; this window's texts are
	// those of a build without test settings.
	void SetUp() override { unsetenv("QV_UPDATER_TEST_SETTINGS"); }
	void TearDown() override { updaterGuiClose(); }

	// What a finished check hands the window.
	void checkDone(std::vector<std::pair<std::string, bool>> releases)
	{
		for (size_t i = 0; i < releases.size(); i++) {
			release_t &r = g_App.scratchReleases[i];
			memset(&r, 0, sizeof(r));
			snprintf(r.tag, sizeof(r.tag), "%s", releases[i].first.c_str());
			versionParseTagStr(r.tag, &r.version);
			r.isPrerelease = releases[i].second;
			snprintf(r.body, sizeof(r.body), "notes of %s", r.tag);
		}
		g_App.scratchCount = (s32)releases.size();
		updaterWndProc(UPD_WM_APP + 1, releases.size(), 0);
	}

	std::string status() { return updwinGetText(UPD_ID_STATUS); }
};

TEST_F(UpdaterGui, OwnSettingsFileWinsOverTheGameConfiguration)
{
	open("prec", "showDevReleases=0\n", "[Video]\nShowDevReleases=0\n[Updates]\nShowDevReleases=1\n");
	EXPECT_EQ(0, g_App.showDevReleases);
	updaterGuiClose();
	open("qvini", "", "[Video]\nShowDevReleases=0\n[Updates]\nShowDevReleases=1\nShowDevReleases=0\n");
	EXPECT_EQ(1, g_App.showDevReleases); // the first line of the section counts
	EXPECT_EQ(1, updwinIsChecked(UPD_ID_SHOW_DEV));
	updaterGuiClose();
	open("last", "showDevReleases=1\r\nshowDevReleases=7\nshowDevReleases=0\n");
	EXPECT_EQ(0, g_App.showDevReleases); // the last line wins
}

TEST_F(UpdaterGui, LogLinesCarryLocalTimeAndNoControlCharacters)
{
	open("log");
	updaterLog("hello %s", "a\x1b[31mb\nc");
	std::string log = get(in + "/logs/updater/qv-updater.log");
	// "[YYYY-MM-DD hh:mm:ss.mmm] " before every message.
	const std::string shape = "[0000-00-00 00:00:00.000] ";
	ASSERT_GT(log.size(), shape.size());
	for (size_t i = 0; i < shape.size(); i++) {
		EXPECT_EQ(shape[i] == '0' ? 1 : 0, isdigit((unsigned char)log[i]) ? 1 : 0) << log;
		if (shape[i] != '0') {
			EXPECT_EQ(shape[i], log[i]) << log;
		}
	}
	EXPECT_EQ(shape.size(), log.find("Updater start exe='")) << log;
	EXPECT_NE(std::string::npos, log.find("/gui_log/updater' install='")) << log;
	EXPECT_NE(std::string::npos, log.find("] hello a?[31mb?c\n")) << log;
}

TEST_F(UpdaterGui, StatusAfterACheckComparesTheNewestListedRelease)
{
	open("status");
	EXPECT_EQ("Checking for updates...", status());
	EXPECT_FALSE(updwinIsEnabled(UPD_ID_UPDATE));
	checkDone({ { "v0.2.0", false }, { "v0.1.102", false }, { "v0.1.9", false } });
	EXPECT_EQ("Update available: v0.2.0 (you have v0.1.102).", status());
	ASSERT_EQ(3, updwinListCount());
	EXPECT_STREQ("0.1.9", updwinListRow(2)->version);
	EXPECT_STREQ("v0.2.0", updwinListRow(0)->title); // no name: the tag
	EXPECT_STREQ("Stable", updwinListRow(0)->type);
	EXPECT_EQ(0, updwinListSelected());
	EXPECT_STREQ("notes of v0.2.0", updwinGetText(UPD_ID_NOTES));
	updwinClickRow(2);
	updtest::pumpUntil([] { return !updwinHasMessages(); });
	EXPECT_EQ(2, g_App.selectedIndex);
	EXPECT_STREQ("notes of v0.1.9", updwinGetText(UPD_ID_NOTES));
	EXPECT_TRUE(updwinIsEnabled(UPD_ID_UPDATE));
	EXPECT_TRUE(updwinIsEnabled(UPD_ID_CHECK));

	checkDone({ { "v0.1.102", false } });
	EXPECT_EQ("You are up to date.", status());
	checkDone({ { "v0.1.101", false } });
	EXPECT_EQ("You are up to date.", status());
	checkDone({});
	EXPECT_EQ("No stable releases found.", status());
	EXPECT_FALSE(updwinIsEnabled(UPD_ID_UPDATE));
	g_App.showDevReleases = 1;
	checkDone({ { "v9.0.0", true } });
	EXPECT_EQ("Update available: v9.0.0 (you have v0.1.102).", status());
	EXPECT_STREQ("Dev", updwinListRow(0)->type);
	checkDone({});
	EXPECT_EQ("No stable or dev releases found.", status());
}

TEST_F(UpdaterGui, ProgressShowsPermilleAndMegabytes)
{
	open("progress");
	updaterWndProc(UPD_WM_APP + 3, 0, 0);
	EXPECT_TRUE(updwinIsVisible(UPD_ID_PROGRESS));
	EXPECT_EQ("Downloading...", status());
	struct Case {
		s64 done, total;
		const char *text;
		s32 pos;
	} cases[] = {
		{ 3 * 1048576 / 2, 0, "Downloading...  1.5 MB", 0 },
		{ 999, 1000, "Downloading...  0.0 / 0.0 MB  (99%)", 999 },
		{ 1048576, 2097152, "Downloading...  1.0 / 2.0 MB  (50%)", 500 },
		{ 2097152, 2097152, "Downloading...  2.0 / 2.0 MB  (100%)", 1000 },
	};
	for (const Case &c : cases) {
		g_App.bytesDone = c.done;
		g_App.bytesTotal = c.total;
		updaterWndProc(UPD_WM_APP + 4, 0, 0);
		EXPECT_EQ(c.text, status());
		EXPECT_EQ(c.pos, updwinProgressGetPos());
	}
}

TEST_F(UpdaterGui, DevSwitchRefiltersWithoutARequestAndIsIgnoredWhileBusy)
{
	open("devswitch", "releaseOwner=someone\nshowDevReleases=0\ncaBundle=\n");
	checkDone({ { "v0.3.0", true }, { "v0.2.0", false } });
	ASSERT_EQ(1, updwinListCount());
	updwinClick(UPD_ID_SHOW_DEV);
	ASSERT_TRUE(updtest::pumpUntil([] { return !updwinHasMessages(); }));
	EXPECT_EQ(2, updwinListCount());
	EXPECT_EQ(1, g_App.showDevReleases);
	EXPECT_EQ("showDevReleases=1\nreleaseOwner=someone\ncaBundle=\n", get(in + "/qv-updater.ini"));
	EXPECT_TRUE(updtest::idle()); // no check was started

	g_App.workerBusy = 1;
	updwinClick(UPD_ID_SHOW_DEV);
	ASSERT_TRUE(updtest::pumpUntil([] { return !updwinHasMessages(); }));
	EXPECT_EQ(1, g_App.showDevReleases);
	EXPECT_EQ(1, updwinIsChecked(UPD_ID_SHOW_DEV));
	EXPECT_EQ(2, updwinListCount());
	EXPECT_EQ("showDevReleases=1\nreleaseOwner=someone\ncaBundle=\n", get(in + "/qv-updater.ini"));
	g_App.workerBusy = 0;
}

TEST_F(UpdaterGui, UpdateAsksForASelectionAndConfirmation)
{
	open("confirm");
	updaterWndProc(UPD_WM_COMMAND, UPD_ID_UPDATE, 0);
	ASSERT_EQ(1, updwinBoxCount());
	EXPECT_STREQ("Select a release from the list first.", updwinBoxText(0));
	EXPECT_STREQ(UPD_CAPTION, updwinBoxCaption(0));

	checkDone({ { "v0.2.0", false }, { "v0.3.0-rc1", true } });
	updwinClickRow(0);
	updtest::pumpUntil([] { return !updwinHasMessages(); });
	updwinHeadlessQueueAnswer(UPDWIN_IDCANCEL);
	updwinClick(UPD_ID_UPDATE);
	updtest::pumpUntil([] { return !updwinHasMessages(); });
	ASSERT_EQ(2, updwinBoxCount());
	EXPECT_STREQ("Confirm update", updwinBoxCaption(1));
	EXPECT_STREQ("Download and install v0.2.0 (Stable) now?\n\nFiles in mods/, data/, extracted/, saves/, qv.ini, and "
				 "root ROM files (*.z64/*.v64/*.tovan) are preserved.\nAll other files in this folder are replaced.",
		updwinBoxText(1));
	EXPECT_TRUE(updtest::idle());
	EXPECT_TRUE(updwinIsEnabled(UPD_ID_UPDATE));
	EXPECT_TRUE(updwinIsEnabled(UPD_ID_CHECK));
}

// One write to the install folder must not take over every future update.
TEST_F(UpdaterGui, InstallFolderSettingsCannotRedirectUpdates)
{
	unsetenv("QV_UPDATER_TEST_SETTINGS");
	open("redirect", "showDevReleases=1\nreleaseApiUrl=https://elsewhere.example\nreleaseDownloadUrl=https://"
		"elsewhere.example\nreleaseOwner=x\nreleaseRepo=y\ncaBundle=/etc/hostname\nreleasePublicKey="
		+ std::string(64, '1') + "\n");
	EXPECT_EQ(1, g_App.showDevReleases);
	upd_feed_config builtIn;
	updaterFeedDefaults(&builtIn);
	EXPECT_STREQ(builtIn.apiUrl, g_App.feed.apiUrl);
	EXPECT_STREQ(builtIn.downloadUrl, g_App.feed.downloadUrl);
	EXPECT_STREQ(builtIn.owner, g_App.feed.owner);
	EXPECT_STREQ(builtIn.repo, g_App.feed.repo);
	EXPECT_TRUE(g_App.caBundle.empty());
	EXPECT_EQ(0, memcmp(UPDATER_PUBKEY, g_App.releasePubKey, 32));
	EXPECT_TRUE(g_App.overrideNote.empty());
	setStatus("plain");
	EXPECT_EQ("plain", status());
	std::string log = get(in + "/logs/updater/qv-updater.log");
	for (const char *key : { "releaseApiUrl", "releaseDownloadUrl", "releaseOwner", "releaseRepo", "caBundle",
			 "releasePublicKey" }) {
		EXPECT_NE(std::string::npos, log.find(std::string("] Ignored ") + key + " in qv-updater.ini")) << key;
	}
}

TEST_F(UpdaterGui, OlderReleasesCarryTheDowngradeLine)
{
	open("downgrade");
	checkDone({ { "v0.2.0", false }, { "v0.1.0", false }, { "v0.1.102", false } });
	EXPECT_EQ("Update available: v0.2.0 (you have v0.1.102).", status());
	const char *older = "\n\nThis is older than the installed v0.1.102.";
	for (s32 row : { 0, 1, 2 }) {
		updwinClickRow(row);
		updtest::pumpUntil([] { return !updwinHasMessages(); });
		updwinHeadlessQueueAnswer(UPDWIN_IDCANCEL); // the default answer is unchanged: nothing starts
		updwinClick(UPD_ID_UPDATE);
		updtest::pumpUntil([] { return !updwinHasMessages(); });
		std::string text = updwinBoxText(updwinBoxCount() - 1);
		EXPECT_EQ(row == 1, text.find(older) != std::string::npos) << text;
		EXPECT_TRUE(updtest::idle());
	}
	EXPECT_STREQ("Download and install v0.1.0 (Stable) now?\n\nThis is older than the installed v0.1.102.\n\nFiles in "
				 "mods/, data/, extracted/, saves/, qv.ini, and root ROM files (*.z64/*.v64/*.tovan) are preserved.\n"
				 "All other files in this folder are replaced.", updwinBoxText(1));
}

TEST_F(UpdaterGui, StartAfterAnInterruptedUpdateCleansUpAndNamesIt)
{
	in = qvtest::absPath("gui_interrupted");
	updtest::freshDir(in);
	for (const char *f : { "qv.update.zip.part", "qv_update_staging/QorvaneVell", "lib/x.so.tmp123.4",
			 "saves/profile.json.tmp55.0", "notes.tmpl", "a.tmp1.2.txt" }) {
		ASSERT_TRUE(put(in + "/" + f, "x"));
	}
	ASSERT_TRUE(put(in + "/" UPD_INSTALLING_MARKER, "v0.1.0"));
	updtest::startApp(in);
	updaterGuiForceBackend(1);
	ASSERT_EQ(0, updaterGuiOpen());
	updwinClearMessages();
	for (const char *gone : { "qv.update.zip.part", "qv_update_staging", "lib/x.so.tmp123.4" }) {
		EXPECT_FALSE(updtest::exists(in + "/" + gone)) << gone;
	}
	for (const char *kept : { "saves/profile.json.tmp55.0", "notes.tmpl", "a.tmp1.2.txt", UPD_INSTALLING_MARKER }) {
		EXPECT_TRUE(updtest::exists(in + "/" + kept)) << kept;
	}
	checkDone({ { "v0.2.0", false }, { "v0.1.0", false } });
	EXPECT_EQ("The last install (v0.1.0) is incomplete. Press Update to install it again.", status());
	EXPECT_EQ(1, g_App.selectedIndex);
	EXPECT_EQ(1, updwinListSelected());
}

std::atomic<int> s_FakeWorkerRelease;

void fakeCheckWorker(void *)
{
	while (!s_FakeWorkerRelease.load()) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	setError("Network error: stopped");
	updwinPostMessage(UPD_WM_APP + 2, 0, 0);
	g_App.workerBusy.exchange(0);
}

TEST_F(UpdaterGui, ClosingWaitsForTheWorkerAndAsksFirst)
{
	open("close");
	s_FakeWorkerRelease = 0;
	g_App.workerBusy = 1;
	updaterStartWorker(fakeCheckWorker, NULL);

	updwinRequestClose(); // answered No by the headless box
	EXPECT_TRUE(updaterGuiPump(10));
	ASSERT_EQ(1, updwinBoxCount());
	EXPECT_STREQ("An update is in progress. Cancel and quit?", updwinBoxText(0));
	EXPECT_FALSE(g_App.closing);
	EXPECT_EQ(0, g_App.cancelFlag.load());

	updwinHeadlessQueueAnswer(UPDWIN_IDYES);
	updwinClick(UPD_ID_CLOSE);
	for (int i = 0; i < 5; i++) {
		EXPECT_TRUE(updaterGuiPump(10)) << "the window stays while the worker runs";
	}
	EXPECT_EQ(1, g_App.cancelFlag.load());
	s_FakeWorkerRelease = 1;
	EXPECT_FALSE(updtest::pumpUntil([] { return false; }, 5)); // ends once the worker has reported
	EXPECT_FALSE(g_App.hWorker.joinable());
	EXPECT_EQ(2, updwinBoxCount()); // no failure box while quitting
}

TEST_F(UpdaterGui, ClosingWhileIdleEndsAtOnce)
{
	open("closeidle");
	updwinClick(UPD_ID_CLOSE);
	EXPECT_FALSE(updaterGuiPump(10));
	EXPECT_EQ(0, updwinBoxCount());
}

TEST(UpdaterLayout, ControlsFollowTheClientArea)
{
	updwin_rect r;
	ASSERT_TRUE(updwinLayout(720, 620, UPD_ID_LIST, &r));
	EXPECT_EQ(12, r.x);
	EXPECT_EQ(134, r.y);
	EXPECT_EQ(696, r.w);
	EXPECT_EQ(160, r.h);
	ASSERT_TRUE(updwinLayout(720, 620, UPD_ID_NOTES, &r));
	EXPECT_EQ(188, r.h);
	ASSERT_TRUE(updwinLayout(720, 620, UPD_ID_UPDATE, &r));
	EXPECT_EQ(480, r.x);
	EXPECT_EQ(576, r.y);
	ASSERT_TRUE(updwinLayout(1000, 900, UPD_ID_NOTES, &r));
	EXPECT_EQ(976, r.w);
	EXPECT_EQ(468, r.h);
	ASSERT_TRUE(updwinLayout(1000, 900, UPD_ID_CLOSE, &r));
	EXPECT_EQ(878, r.x);
	EXPECT_EQ(856, r.y);
	ASSERT_TRUE(updwinLayout(100, 400, UPD_ID_NOTES, &r));
	EXPECT_EQ(60, r.h);
	EXPECT_FALSE(updwinLayout(24, 620, UPD_ID_LIST, &r));
	EXPECT_EQ(472, updwinTitleColumnWidth(720));
	EXPECT_EQ(752, updwinTitleColumnWidth(1000));
}

} // namespace
