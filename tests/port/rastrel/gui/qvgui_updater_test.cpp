// The updater's screens on the headless GUI at 1920 x 1080. The updater's
// getters are caught through the linker's wrapping (gui_updater.cmake):
// while a test installs a fake state they answer from it, otherwise the
// program's own (idle, no releases) answer. "Restart Now" hands its program
// to a recording launcher; the quit it asks for is an SDL quit event.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "qvgui_itemrec.h"
#include "qvgui_lobby_texts.h"
#include "qvgui_mainmenu.h"
#include "qvgui_updater.h"
#include "qvgui_widgets.h"
#include "system.h"
#include "updater.h"

using lobbytest::g_Drawn;

namespace {

// While `on` is set, the wrapped functions below answer from these fields, so a test moves the
// screens along by assigning to them between frames. Assigning a fresh FakeUpdater clears the
// fields and gives the calls back to the program's own functions.
struct FakeUpdater {
	bool on = false;
	updater_status_t status = UPDATER_IDLE;
	std::vector<updater_release_t> releases;
	// Index into `releases`, or -1 for no update. The availability answer is derived from it as
	// well, so the two cannot disagree. A test that sets it must keep it inside `releases`,
	// because the getter does not check the upper end.
	s32 latest = -1;
	updater_progress_t progress = { 0, 0, 0.0f };
	bool staged = false;
	qvversion_t stagedVersion = { 0, 0, 0 };
	std::string error;
	s32 dev = 0;
	// Counted whether or not the fake is on, unlike `downloads`, which records requests made while
	// it is on.
	s32 checks = 0;
	std::vector<std::string> downloads;
	s32 cancels = 0;
	s32 matchRunning = 0;
	s32 pauseOpen = 0;
};
FakeUpdater g_U;

struct Launch {
	// Copies of the strings, so a test can compare them after the launcher has returned.
	std::string path;
	std::vector<std::string> argv;
};
std::vector<Launch> g_Launches;
const char *g_LaunchError = nullptr;

// Stands in for the process start. The call is recorded before the error is looked at, so a
// refused launch is counted too. `argv` must end with a null pointer, which is not stored. With
// g_LaunchError set, the text goes into `err`, cut to `errSize`, and the result is -1.
s32 fakeLauncher(const char *path, char *const *argv, char *err, size_t errSize)
{
	Launch l;
	l.path = path;
	for (s32 i = 0; argv[i]; i++) {
		l.argv.push_back(argv[i]);
	}
	g_Launches.push_back(l);
	if (g_LaunchError) {
		snprintf(err, errSize, "%s", g_LaunchError);
		return -1;
	}
	return 0;
}

} // namespace

extern "C" {
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
// The linker sends calls of ImGui::TextUnformatted here and keeps the original under the __real_
// name. Each text is noted with its colour, position and window, then drawn as usual. The position
// has to be read before the real call, which moves the cursor on.
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	// With `end` given the text need not be terminated, so the copy stops there; otherwise it runs
	// to the terminator.
	g_Drawn.push_back({ end ? std::string(text, end) : std::string(text), ImGui::GetColorU32(ImGuiCol_Text),
		ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

updater_status_t __real_updaterGetStatus(void);
s32 __real_updaterGetReleaseCount(void);
const updater_release_t *__real_updaterGetRelease(s32 index);
const updater_release_t *__real_updaterGetLatest(void);
s32 __real_updaterIsUpdateAvailable(void);
updater_progress_t __real_updaterGetProgress(void);
const qvversion_t *__real_updaterGetStagedVersion(void);
const char *__real_updaterGetError(void);
s32 __real_updaterGetShowDevReleases(void);
void __real_updaterSetShowDevReleases(s32 show);
void __real_updaterCheckAsync(void);
void __real_updaterDownloadAsync(const updater_release_t *release);
void __real_updaterDownloadCancel(void);
s32 __real_qvguiPauseGetNormMplayerIsRunning(void);
s32 __real_qvguiPauseMenuIsOpen(void);
s32 __wrap_qvguiPauseMenuIsOpen(void) { return g_U.on ? g_U.pauseOpen : __real_qvguiPauseMenuIsOpen(); }

updater_status_t __wrap_updaterGetStatus(void) { return g_U.on ? g_U.status : __real_updaterGetStatus(); }
s32 __wrap_updaterGetReleaseCount(void) { return g_U.on ? (s32)g_U.releases.size() : __real_updaterGetReleaseCount(); }
const updater_release_t *__wrap_updaterGetRelease(s32 index)
{
	if (!g_U.on) {
		return __real_updaterGetRelease(index);
	}
	// An index outside the list gives null. With the four releases of fakeFeed(), 0 to 3 give an
	// entry and 4 or -1 give null.
	return index >= 0 && index < (s32)g_U.releases.size() ? &g_U.releases[(size_t)index] : nullptr;
}
const updater_release_t *__wrap_updaterGetLatest(void)
{
	if (!g_U.on) {
		return __real_updaterGetLatest();
	}
	return g_U.latest >= 0 ? &g_U.releases[(size_t)g_U.latest] : nullptr;
}
s32 __wrap_updaterIsUpdateAvailable(void) { return g_U.on ? g_U.latest >= 0 : __real_updaterIsUpdateAvailable(); }
updater_progress_t __wrap_updaterGetProgress(void) { return g_U.on ? g_U.progress : __real_updaterGetProgress(); }
const qvversion_t *__wrap_updaterGetStagedVersion(void)
{
	if (!g_U.on) {
		return __real_updaterGetStagedVersion();
	}
	return g_U.staged ? &g_U.stagedVersion : nullptr;
}
const char *__wrap_updaterGetError(void) { return g_U.on ? g_U.error.c_str() : __real_updaterGetError(); }
s32 __wrap_updaterGetShowDevReleases(void) { return g_U.on ? g_U.dev : __real_updaterGetShowDevReleases(); }
void __wrap_updaterSetShowDevReleases(s32 show)
{
	if (g_U.on) {
		g_U.dev = show;
	} else {
		__real_updaterSetShowDevReleases(show);
	}
}
void __wrap_updaterCheckAsync(void)
{
	// Counted before the switch, so the test that runs on the program's own state can count checks
	// too.
	g_U.checks++;
	if (!g_U.on) {
		__real_updaterCheckAsync();
	}
}
void __wrap_updaterDownloadAsync(const updater_release_t *release)
{
	if (!g_U.on) {
		__real_updaterDownloadAsync(release);
		return;
	}
	// Nothing is transferred: the tag is noted and the status moves to downloading. It stays there
	// until the test sets it to done or failed, which makes the outcome and its frame the test's
	// choice.
	g_U.downloads.push_back(release->tag);
	g_U.status = UPDATER_DOWNLOADING;
}
void __wrap_updaterDownloadCancel(void)
{
	// Leaves the faked status as it was, so after a cancel it still reads downloading.
	g_U.cancels++;
	if (!g_U.on) {
		__real_updaterDownloadCancel();
	}
}
s32 __wrap_qvguiPauseGetNormMplayerIsRunning(void)
{
	return g_U.on ? g_U.matchRunning : __real_qvguiPauseGetNormMplayerIsRunning();
}
}

namespace {

constexpr s32 W = 1920;
constexpr s32 H = 1080;

// Builds one feed entry whose tag and notes follow from the version: 0, 2, 0 gives tag "v0.2.0"
// and body "Notes of v0.2.0". Without `url` the archive address stays empty from the zero
// initialisation. The default size is 5 * 1048576 bytes, shown as 5.0 MB.
updater_release_t release(s32 major, s32 minor, s32 patch, bool url = true, s64 size = 5 * 1048576,
		const char *name = "Release", bool pre = false)
{
	updater_release_t r = {};
	r.version = { major, minor, patch };
	snprintf(r.tag, sizeof(r.tag), "v%d.%d.%d", major, minor, patch);
	snprintf(r.name, sizeof(r.name), "%s", name);
	snprintf(r.body, sizeof(r.body), "Notes of %s", r.tag);
	if (url) {
		snprintf(r.assetUrl, sizeof(r.assetUrl), "https://example.invalid/QorvaneVell-%s.zip", r.tag);
	}
	r.assetSize = size;
	r.isPrerelease = pre;
	return r;
}

class UpdaterScreens : public guitest::GuiTest {
protected:
	// Starts each test with the fake off, nothing recorded and the screens reset.
	void SetUp() override
	{
		GuiTest::SetUp();
		g_U = FakeUpdater{};
		g_Launches.clear();
		g_LaunchError = nullptr;
		qvguiUpdateReset();
		qvguiUpdateSetLauncher(fakeLauncher);
		// A quit event left in the queue would make quitPosted() true before the test has clicked
		// anything.
		SDL_FlushEvent(SDL_QUIT);
	}
	// Undoes the set-up before the base class tears down, so neither fake answers nor a queued
	// quit reach a later test.
	void TearDown() override
	{
		qvguiUpdateSetLauncher(nullptr);
		qvguiUpdateReset();
		g_U = FakeUpdater{};
		SDL_FlushEvent(SDL_QUIT);
		GuiTest::TearDown();
	}

	/* The fake feed: the running 0.1.102, a newer 0.2.0, an older 0.1.50, one without an archive URL. */
	void fakeFeed()
	{
		g_U.on = true;
		g_U.status = UPDATER_CHECK_DONE;
		g_U.releases = { release(0, 2, 0, true, 5 * 1048576, "Spring"), release(0, 1, 102),
			release(0, 1, 90, false), release(0, 1, 50) };
		g_U.latest = 0;
	}

	// Draws and ends one frame. `draw` is a plain function pointer, so it cannot carry captured
	// state; what it needs has to be global.
	void render(void (*draw)(void) = qvguiUpdateRender)
	{
		lobbytest::renderFrame(W, H, draw);
		amtest::endFrame();
	}
	void frames(s32 n, void (*draw)(void) = qvguiUpdateRender)
	{
		for (s32 i = 0; i < n; i++) {
			render(draw);
		}
	}
	bool drawn(const std::string &text) { return lobbytest::find(text) != nullptr; }
	// Finds a recorded item by window and label. `out` may be left out when the test cares just
	// about its presence.
	bool item(const char *window, const char *label, QvguiRecItem *out = nullptr)
	{
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, out ? out : &it) != 0;
	}
	/* Clicks a button as a mouse would, a frame after each step. */
	bool click(const char *window, const char *label, void (*draw)(void) = qvguiUpdateRender)
	{
		// The rectangle comes from the recorder, so the button must have been drawn before the
		// click. A missing button gives false and sends no input. True means that the button was
		// found, not that it reacted.
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		// The middle of the button: edges at 100 and 180 put the mouse at 140.
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		render(draw);
		// Press and release go into separate frames because an ImGui button normally fires on the
		// release, over the item that took the press.
		io.AddMouseButtonEvent(0, true);
		render(draw);
		io.AddMouseButtonEvent(0, false);
		render(draw);
		// Moves the mouse off the screen, so the button is not left hovered for the frames that
		// follow.
		io.AddMousePosEvent(-1.0f, -1.0f);
		render(draw);
		return true;
	}
	// SDL_HasEvent looks at the queue without gathering or removing events. Hence the pump first,
	// and hence the flushes in SetUp and TearDown.
	bool quitPosted()
	{
		SDL_PumpEvents();
		return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
	}
};

// Gives the settings view a host window that fills the screen, in the shape render() and click()
// take. Saved window settings are turned off so that stored positions do not affect the layout.
void drawSettingsTab(void)
{
	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2((f32)W, (f32)H));
	ImGui::Begin("SettingsHost", nullptr, ImGuiWindowFlags_NoSavedSettings);
	renderSettingsView(qvguiScaleFactor(), (f32)H - 40.0f);
	ImGui::End();
}

TEST_F(UpdaterScreens, OnTheProgramsGettersTheManagerAndTheTabOfferACheckAndNoReleases)
{
	// The Update Manager: opening it asks for the first check, the list shows no table.
	qvguiUpdateShowPicker();
	EXPECT_EQ(g_U.checks, 1);
	EXPECT_EQ(qvguiUpdateIsActive(), 1);
	frames(3);
	EXPECT_TRUE(item("Update Manager", "Check Now"));
	EXPECT_TRUE(drawn("Not checked yet"));
	EXPECT_TRUE(drawn("Current version: 0.1.102"));
	ImGuiWindow *mgr = ImGui::FindWindowByName("Update Manager");
	ASSERT_NE(mgr, nullptr);
	// Rebuilds the ID that ImGui gives a table named "versions" begun directly in this window: the
	// name hashed with the window's ID as seed. Null means that no such table was created.
	EXPECT_EQ(ImGui::TableFindByID(ImGui::GetIDWithSeed("versions", nullptr, mgr->ID)), nullptr);
	EXPECT_TRUE(click("Update Manager", "Check Now"));
	EXPECT_EQ(g_U.checks, 2);

	// The settings view's Updates tab: one check the first time it is drawn, not again.
	qvguiUpdateReset();
	// Zeroed after the reset, so the tab's own check is counted apart from the two above.
	g_U.checks = 0;
	qvguiSettingsSelectTab(5);
	frames(3, drawSettingsTab);
	EXPECT_EQ(qvguiSettingsGetSubTab(), 5);
	EXPECT_EQ(g_U.checks, 1);
	EXPECT_TRUE(item("SettingsHost", "Check Now"));
	EXPECT_TRUE(drawn("Not checked yet"));
}

TEST_F(UpdaterScreens, RowsOfferTheirActionsFromTheFakeState)
{
	fakeFeed();
	qvguiUpdateShowPicker();
	EXPECT_EQ(g_U.checks, 0) << "a finished check is not repeated";
	frames(3);
	EXPECT_TRUE(drawn("Update available: v0.2.0 (4 versions found)"));
	ImGuiWindow *mgr = ImGui::FindWindowByName("Update Manager");
	ASSERT_NE(mgr, nullptr);
	EXPECT_NE(ImGui::TableFindByID(ImGui::GetIDWithSeed("versions", nullptr, mgr->ID)), nullptr);
	EXPECT_TRUE(item("Update Manager", "Download"));  // newer
	EXPECT_TRUE(item("Update Manager", "Rollback"));  // older
	EXPECT_TRUE(item("Update Manager", "No binary")); // no archive URL
	EXPECT_FALSE(item("Update Manager", "Retry"));
	// Nothing is staged yet, so no row can be switched to.
	EXPECT_FALSE(item("Update Manager", "Switch"));
	// The running release has no action: three action buttons for four rows.
	EXPECT_TRUE(drawn("Spring"));

	// A failed download of the selected row reads Retry and the list ends with the failure.
	ASSERT_TRUE(click("Update Manager", "Download"));
	ASSERT_EQ(g_U.downloads.size(), 1u);
	EXPECT_EQ(g_U.downloads[0], "v0.2.0");
	EXPECT_EQ(qvguiUpdateIsActive(), 1);
	// Bytes, not megabytes: 2 * 1048576 of 5 * 1048576 is drawn as 2.0 / 5.0 MB.
	g_U.progress = { 2 * 1048576, 5 * 1048576, 40.0f };
	render();
	EXPECT_TRUE(drawn("Downloading: 2.0 / 5.0 MB"));
	// While it runs the list says so and offers no check.
	EXPECT_TRUE(drawn("Downloading..."));
	EXPECT_FALSE(item("Update Manager", "Check Now"));
	g_U.status = UPDATER_DOWNLOAD_FAILED;
	g_U.error = "SHA-256 verification failed";
	frames(2);
	EXPECT_TRUE(item("Update Manager", "Retry"));
	EXPECT_TRUE(item("Update Manager", "Rollback"));
	ASSERT_FALSE(g_Drawn.empty());
	EXPECT_TRUE(drawn("Download failed: SHA-256 verification failed"));
	// Narrowed to the one window, since texts of other windows could follow in the full record and
	// hide which line ends the list.
	const std::vector<lobbytest::Drawn> inMgr = lobbytest::drawnIn("Update Manager");
	ASSERT_FALSE(inMgr.empty());
	EXPECT_EQ(inMgr.back().text, "Download failed: SHA-256 verification failed");
	EXPECT_TRUE(drawn("Changelog:"));
	EXPECT_TRUE(drawn("Notes of v0.2.0"));

	// A release staged on disk offers Switch, which opens the restart prompt.
	qvguiUpdateReset();
	g_U.status = UPDATER_CHECK_DONE;
	g_U.staged = true;
	// Matches the fourth release, the one older entry with an archive. Its button changes from
	// Rollback to Switch, which is why no Rollback is left in the list.
	g_U.stagedVersion = { 0, 1, 50 };
	qvguiUpdateShowPicker();
	frames(3);
	EXPECT_TRUE(item("Update Manager", "Switch"));
	EXPECT_FALSE(item("Update Manager", "Rollback"));
	ASSERT_TRUE(click("Update Manager", "Switch"));
	frames(1);
	EXPECT_TRUE(item("Update Ready", "Restart Now"));
	// Not downloaded in this run: the prompt does not claim a verification it did not see.
	EXPECT_FALSE(drawn("Update downloaded and verified. Restart the game to apply."));
}

TEST_F(UpdaterScreens, AReleaseWithoutSizeHasItsButtonDisabled)
{
	fakeFeed();
	// The entry keeps its archive URL, so the row still reads Download; the zero size alone
	// disables it. The lone text looked for below is an em dash in UTF-8.
	g_U.releases[0].assetSize = 0;
	qvguiUpdateShowPicker();
	frames(3);
	QvguiRecItem it;
	ASSERT_TRUE(item("Update Manager", "Download", &it));
	EXPECT_TRUE(drawn("\xE2\x80\x94"));
	// The result is not checked, because the disabled button is still found. What counts is that
	// no download was recorded.
	click("Update Manager", "Download");
	EXPECT_TRUE(g_U.downloads.empty());
}

TEST_F(UpdaterScreens, TheBarHidesDuringAMatchAndStaysGoneOnceDismissed)
{
	fakeFeed();
	frames(2);
	EXPECT_NE(ImGui::FindWindowByName("##update_banner"), nullptr);
	EXPECT_TRUE(drawn("Version 0.2.0 is available"));
	EXPECT_TRUE(item("##update_banner", "Update Now"));

	g_U.matchRunning = 1;
	frames(2);
	EXPECT_FALSE(drawn("Version 0.2.0 is available"));
	EXPECT_FALSE(item("##update_banner", "Dismiss"));

	g_U.matchRunning = 0;
	frames(2);
	EXPECT_TRUE(drawn("Version 0.2.0 is available"));
	ASSERT_TRUE(click("##update_banner", "Dismiss"));
	frames(2);
	EXPECT_FALSE(drawn("Version 0.2.0 is available"));
	// A match starting and ending brings a hidden bar back, as shown above. After Dismiss the same
	// round must not.
	g_U.matchRunning = 1;
	frames(1);
	g_U.matchRunning = 0;
	frames(2);
	EXPECT_FALSE(drawn("Version 0.2.0 is available"));

	// Update Now from the bar downloads the latest release and hides the bar for the run.
	qvguiUpdateReset();
	// The reset also forgets the dismissal, so the bar is there again to be clicked.
	frames(2);
	ASSERT_TRUE(click("##update_banner", "Update Now"));
	ASSERT_EQ(g_U.downloads.size(), 1u);
	EXPECT_EQ(g_U.downloads[0], "v0.2.0");
	frames(1);
	EXPECT_FALSE(drawn("Version 0.2.0 is available"));
	EXPECT_TRUE(item("Downloading Update", "Cancel"));
	ASSERT_TRUE(click("Downloading Update", "Cancel"));
	EXPECT_EQ(g_U.cancels, 1);
	// The faked status still reads downloading here, so a running status does not by itself keep
	// the screens active.
	EXPECT_EQ(qvguiUpdateIsActive(), 0);
}

TEST_F(UpdaterScreens, RestartNowStartsTheProgramWithItsArgumentsAndQuits)
{
	// Writable arrays, because the argument list is made of non-const pointers. The space in the
	// last one shows that an argument arrives as one piece and is not split.
	static char a0[] = "/opt/qv/QorvaneVell", a1[] = "--main-menu", a2[] = "--savedir", a3[] = "/tmp/save dir";
	static char *argv[] = { a0, a1, a2, a3, nullptr };
	const s32 oldArgc = sysGetArgc();
	char **oldArgv = sysGetArgv();
	// The count leaves out the closing null, which has to be there because fakeLauncher() reads up
	// to it.
	sysInitArgs(4, argv);

	fakeFeed();
	qvguiUpdateShowPicker();
	frames(2);
	ASSERT_TRUE(click("Update Manager", "Download"));
	// No button is pressed after this: the finished download opens the restart prompt by itself.
	// As it was requested in this run, the prompt may say that it was verified.
	g_U.status = UPDATER_DOWNLOAD_DONE;
	g_U.staged = true;
	g_U.stagedVersion = { 0, 2, 0 };
	frames(2);
	EXPECT_TRUE(drawn("Update downloaded and verified. Restart the game to apply."));
	EXPECT_TRUE(drawn("Download complete \xE2\x80\x94 restart to apply"));
	EXPECT_TRUE(item("Update Manager", "Switch"));
	EXPECT_FALSE(quitPosted());
	ASSERT_TRUE(click("Update Ready", "Restart Now"));
	ASSERT_EQ(g_Launches.size(), 1u);
	// On Linux this link leads to the running executable, wherever it lies; the first argument
	// keeps the name the program was started with.
	EXPECT_EQ(g_Launches[0].path, "/proc/self/exe");
	EXPECT_EQ(g_Launches[0].argv, (std::vector<std::string>{ a0, a1, a2, a3 }));
	EXPECT_TRUE(quitPosted());

	sysInitArgs(oldArgc, oldArgv);
}

TEST_F(UpdaterScreens, AFailedRestartKeepsTheProgramRunningAndSaysWhy)
{
	fakeFeed();
	g_LaunchError = "Permission denied";
	qvguiUpdateShowPicker();
	frames(2);
	ASSERT_TRUE(click("Update Manager", "Download"));
	g_U.status = UPDATER_DOWNLOAD_DONE;
	frames(2);
	// Taken before the click, so the count below covers the log entries of this restart alone.
	const u32 seq = sysLogEntryGetSequence();
	ASSERT_TRUE(click("Update Ready", "Restart Now"));
	EXPECT_EQ(g_Launches.size(), 1u);
	EXPECT_FALSE(quitPosted());
	EXPECT_TRUE(drawn("Restart failed: Permission denied"));
	EXPECT_EQ(guitest::logCount("could not restart /proc/self/exe: Permission denied", seq), 1);
	// The prompt stays; Later closes it.
	EXPECT_TRUE(item("Update Ready", "Later"));
	ASSERT_TRUE(click("Update Ready", "Later"));
	EXPECT_FALSE(item("Update Ready", "Restart Now"));
}

TEST_F(UpdaterScreens, TheWatermarkShowsOverMenusAndMarksDevReleases)
{
	fakeFeed();
	g_U.releases[0].isPrerelease = 1;
	// Without a latest release there is no bar, so the watermark sits at its lowest place, 4
	// pixels above the bottom edge.
	g_U.latest = -1;
	// No menu drawn: no watermark.
	frames(2);
	EXPECT_FALSE(drawn("v0.1.102"));
	g_U.pauseOpen = 1;
	frames(2);
	EXPECT_TRUE(drawn("v0.1.102"));
	ImGuiWindow *wm = ImGui::FindWindowByName("##version_watermark");
	ASSERT_NE(wm, nullptr);
	EXPECT_NEAR(wm->Pos.x + wm->Size.x, (f32)W, 1.0f);
	EXPECT_NEAR(wm->Pos.y + wm->Size.y, (f32)H - 4.0f, 1.0f);
	g_U.dev = 1;
	frames(2);
	EXPECT_TRUE(drawn("v0.1.102 (dev)"));
	// Over the bar it is raised by the bar's height.
	g_U.latest = 1;
	g_U.releases[1].version = { 0, 3, 0 };
	frames(3);
	EXPECT_TRUE(drawn("Version 0.3.0 is available"));
	// At a scale of 1 the lower edge is expected at 1080 - 4 - 60 = 1016; the bar's share grows
	// with the scale, the 4 pixels do not.
	EXPECT_NEAR(wm->Pos.y + wm->Size.y, (f32)H - 4.0f - 60.0f * qvguiScaleFactor(), 1.0f);
	// The list tells pre-releases from stable ones.
	qvguiUpdateShowPicker();
	frames(2);
	EXPECT_TRUE(drawn("Dev"));
	EXPECT_TRUE(drawn("Stable"));
}

} // namespace
