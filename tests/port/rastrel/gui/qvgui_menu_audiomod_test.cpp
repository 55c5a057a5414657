// The hub's Audio Mods tool on the headless GUI over the real catalog, mod
// manager and mod music player, in a base folder of its own with the mod
// manager's mods folder inside: the slug, duration and name tables; an MP3
// (made by sox and lame) imported from the page into "mods/theme" with an
// "audio.ini" python3's configparser reads, registered and enabled; the
// export of that track onto itself leaving it intact; import failures; the
// preview's Play, Stop and finish; base-game rows; a pack of three ticked
// tracks whose second cannot be copied, the pack and import found again by a
// fresh start of the mod manager, and End in the track list inside the hub at
// whole and fractional interface scales.
#include "modmgr_fixture.h"

#include <functional>

#include "assetcatalog.h"
#include "audio.h"
#include "fs.h"
#include "modmgr.h"
#include "qvgui_audiomod.h"
#include "system.h"
#include "video.h"

using namespace modmgrtest;

namespace {

// The result is system()'s raw status, not the exit code, so callers compare it with 0 alone: 0
// means that the shell ran and the command succeeded.
int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

/* The names in a folder, one a line, sorted (hidden ones too). */
std::string listing(const std::string &dir)
{
	// "-A" leaves out "." and "..", and LC_ALL=C sorts by byte value, so the result doesn't depend
	// on the machine's locale. A shell that cannot be started gives an empty string, which no
	// expected listing equals.
	std::string out;
	FILE *p = popen(("LC_ALL=C ls -A '" + dir + "'").c_str(), "r");
	if (!p) {
		return out;
	}
	char buf[256];
	// fgets keeps the line break, so a name longer than the buffer arrives in pieces that join up
	// again.
	while (fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	pclose(p);
	return out;
}

std::string status(void)
{
	return audioModStatus(nullptr);
}

bool statusOk(void)
{
	// Starts false, so a call that left the flag alone would read as a failure.
	bool ok = false;
	audioModStatus(&ok);
	return ok;
}

TEST(AudioModNames, SlugsDurationsAndNamesFromPaths)
{
	// Letters become lower case, each space a '-', and digits, '_' and '-' stay; other characters
	// are dropped, the two bytes of an accented letter included, so "\xC3\xA9t\xC3\xA9 Mix" leaves
	// "t-mix". A name with nothing left becomes "audio-mod". The last row has 78 letters and is
	// cut to the 63 that fit the 64-byte buffer with its terminator.
	struct { const char *name, *slug; } slugs[] = {
		{ "My Song!", "my-song" }, { "!!!", "audio-mod" }, { " Intro ", "-intro-" }, { "", "audio-mod" },
		{ "Theme", "theme" }, { "A_b-C 9", "a_b-c-9" }, { "\xC3\xA9t\xC3\xA9 Mix", "t-mix" },
		{ "../../etc", "etc" },
		{ "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
			"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk" },
	};
	for (const auto &c : slugs) {
		char out[64];
		sanitizeDirName(c.name, out, sizeof(out));
		EXPECT_STREQ(c.slug, out) << c.name;
	}
	// Parts of a second are cut, not rounded: 59999 ms is "0:59". 125000 ms is 125 s, so "2:05".
	// Minutes do not roll over into hours, and zero or less counts as unknown.
	struct { s32 ms; const char *text; } durations[] = {
		{ 125000, "2:05" }, { 0, "--:--" }, { -1, "--:--" }, { 999, "0:00" }, { 59999, "0:59" }, { 3600000, "60:00" },
	};
	for (const auto &c : durations) {
		char out[16];
		audioModFormatDuration(c.ms, out, sizeof(out));
		EXPECT_STREQ(c.text, out) << c.ms;
	}
	// The name is what follows the last '/' or '\\', without its last extension. A dot that starts
	// the name is no extension, and a path ending in a slash has no name.
	struct { const char *path, *name; } names[] = {
		{ "/music/theme.mp3", "theme" }, { "a.b.c", "a.b" }, { "C:\\Music\\theme.mp3", "theme" },
		{ "noext", "noext" }, { "/x/.hidden", ".hidden" }, { "dir/", "" },
	};
	for (const auto &c : names) {
		char out[64];
		audioModNameFromPath(c.path, out, sizeof(out));
		EXPECT_STREQ(c.name, out) << c.path;
	}
}

// Each test gets its own base folder and a catalog filled from it. The tests drive the page
// through press() and typeInto(), or call the tool's functions directly and then refresh the
// page's list.
class AudioModTool : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		m_Base = freshDir("audiomod_tool");
		ASSERT_EQ(0, sh("mkdir -p '" + m_Base + "/save' '" + m_Base + "/mods' '" + m_Base + "/src'"));
		writeFile(m_Base + "/mods/.qvmod-migration-done", "done\n");
		// One second of a tone, as an MP3 and a WAV.
		ASSERT_EQ(0, sh("cd '" + m_Base + "/src' && sox -n -r 44100 -c 2 -b 16 outro.wav synth 1 sine 440 vol 0.5 && "
						"lame --quiet outro.wav theme.mp3"))
			<< "sox and lame are installed by scripts/setup.sh";
		// Static, so that the strings and the pointer array outlive SetUp for whatever holds on to
		// them. Each test assigns the strings anew and takes data() again, since an assignment may
		// move a string's buffer.
		static std::string args[5];
		args[0] = "qv_gui_audiomod_test";
		args[1] = "--basedir";
		args[2] = m_Base;
		args[3] = "--savedir";
		args[4] = m_Base + "/save";
		static char *argv[6];
		for (int i = 0; i < 5; i++) {
			argv[i] = args[i].data();
		}
		// The list ends in a null like main's argv; the count of 5 leaves it out.
		argv[5] = nullptr;
		sysInitArgs(5, argv);
		fsInit();
		assetCatalogInit();
		modmgrScanDirectory();
		ASSERT_NE(modmgrGetModsDir(), nullptr);
		// Tests count sounds from here, so those of the setup must not be among them.
		g_Sounds.clear();
		qvguiAudioModRefresh();
	}
	void TearDown() override
	{
		// A failed ASSERT leaves the test body at once, possibly with a preview still playing, and
		// TearDown runs all the same.
		if (modMusicIsPlaying()) {
			modMusicStop();
		}
		modmgrShutdown();
		assetCatalogClear();
		ScreenTest::TearDown();
	}
	// True means that the click was delivered, not that the button acted: a press on a disabled
	// button returns true as well, so tests look at the sounds, the status or the player for the
	// effect.
	bool press(const char *label) { return click(m_Page, "Host", label); }
	bool typeInto(const char *label, const char *text) { return type(m_Page, "Host", label, text); }
	// The code stands between the shell's single quotes, so it must hold none itself; its strings
	// use double quotes. A Python assert that fails ends with a non-zero status and prints the
	// value after the comma.
	int python(const std::string &code, const std::string &arg)
	{
		return sh("python3 -c '" + code + "' '" + arg + "'");
	}
	/* A music entry as a mod or the base game registers one. */
	void music(const char *id, const char *name, const std::string &path, s32 durationMs, bool bundled)
	{
		asset_entry *e = assetCatalogRegisterAudio(id, 0, name, 1, durationMs, path.c_str());
		// In a helper, ASSERT returns from the helper alone; the test goes on with the failure
		// recorded.
		ASSERT_NE(e, nullptr);
		e->bundled = bundled;
		e->enabled = 1;
	}
	std::string m_Base;
	std::function<void()> m_Page = [] { qvguiAudioModRender(kW, kH, 1.0f); };
};

TEST_F(AudioModTool, ImportFromThePageWritesTheModRegistersAndEnablesIt)
{
	frame(m_Page);
	EXPECT_TRUE(drawn("Audio Mods \xE2\x80\x94 create, export, and import audio"));
	// Log counts start at this sequence number, so earlier lines don't count.
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(typeInto("aud_imppath", "src/theme.mp3"));
	ASSERT_TRUE(typeInto("aud_impname", "Theme"));
	ASSERT_TRUE(press("Import"));
	EXPECT_EQ("Imported 'Theme' as theme:audio", status());
	EXPECT_TRUE(statusOk());
	// The status survives the list's refresh, and the form is cleared.
	EXPECT_TRUE(drawn("Imported 'Theme' as theme:audio"));
	EXPECT_EQ(1, guitest::countOf(g_Sounds, 14));
	EXPECT_EQ(0, guitest::countOf(g_Sounds, 4));
	EXPECT_EQ(1, guitest::logCount("AUDIOMOD: auto-enabled mod 'theme' so it survives restart", since));
	EXPECT_EQ(1, guitest::logCount("AUDIOMOD: imported '", since));
	const std::string mod = m_Base + "/mods/theme";
	EXPECT_EQ(0, sh("cmp -s '" + m_Base + "/src/theme.mp3' '" + mod + "/theme.mp3'"));
	// The import writes a duration of 0, meaning unknown, which the page later shows as "--:--".
	EXPECT_EQ(0, python("import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); a=c[\"audio\"]; "
						"assert (a[\"type\"],a[\"name\"],a[\"category\"],a[\"duration_ms\"],a[\"file_path\"])=="
						"(\"audio\",\"Theme\",\"1\",\"0\",\"theme.mp3\"), dict(a)",
				  mod + "/audio.ini"));
	// No temporary file is left beside the copy.
	EXPECT_EQ("audio.ini\ntheme.mp3\n", listing(mod));
	const asset_entry *e = assetCatalogResolve("theme:audio");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(1, e->ext.audio.category);
	EXPECT_EQ(0, e->bundled);
	EXPECT_EQ(1, e->enabled);
	EXPECT_EQ(mod, std::string(e->dirpath));
	// The descriptor holds the bare file name; the catalog entry holds it joined to the mod's
	// folder.
	EXPECT_EQ(mod + "/theme.mp3", std::string(e->ext.audio.file_path));
	modinfo *m = modmgrFindMod("theme");
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(1, m->enabled);
	EXPECT_EQ(0, python("import json,sys; assert \"theme\" in json.load(open(sys.argv[1]))", m_Base + "/save/mods-enabled.json"));
	// The list holds the new track; the form is empty again.
	EXPECT_TRUE(has("Host", "Theme"));
	// The count stays at the 1 from the first import: a second import would have made it 2, and a
	// refused one would have added an error sound instead.
	ASSERT_TRUE(press("Import"));
	EXPECT_EQ(1, guitest::countOf(g_Sounds, 14)) << "the Import button is disabled with an empty form";
}

TEST_F(AudioModTool, ExportingATrackOntoItselfLeavesItIntactAndFailuresSayWhy)
{
	ASSERT_TRUE(importAudioFile((m_Base + "/src/theme.mp3").c_str(), "Theme", 1));
	qvguiAudioModRefresh();
	frame(m_Page);
	ASSERT_TRUE(press("Theme"));
	EXPECT_TRUE(drawn("Selected: Theme"));
	EXPECT_TRUE(drawn("  (--:--)"));
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(press("Export as Mod"));
	// The export takes the track's name, "Theme", to the slug "theme" and so to the folder the
	// track already lies in: source and target are one file. Opening the target for writing before
	// reading the source would empty it, hence the byte comparison below.
	EXPECT_EQ("Imported 'Theme' as theme:audio", status());
	EXPECT_EQ(1, guitest::logCount("AUDIOMOD: copyFile '", since));
	EXPECT_EQ(0, sh("cmp -s '" + m_Base + "/src/theme.mp3' '" + m_Base + "/mods/theme/theme.mp3'"));

	// The message names the last part of the path. "src/" has nothing after its slash and is
	// refused before any copy, while "src" yields a name but is a folder, so it fails at the copy.
	struct Case {
		std::string path;
		const char *name;
		const char *status;
	} cases[] = {
		{ "", "Theme", "Import failed: file path and name are required" },
		{ "src/theme.mp3", "", "Import failed: file path and name are required" },
		{ "src/", "Dir", "Import failed: invalid file path" },
		{ "src/missing.mp3", "Missing", "Import failed: could not copy missing.mp3" },
		{ "src", "Folder", "Import failed: could not copy src" },
	};
	for (const Case &c : cases) {
		EXPECT_FALSE(importAudioFile(c.path.c_str(), c.name, 1)) << c.path;
		EXPECT_EQ(c.status, status()) << c.path;
		EXPECT_FALSE(statusOk());
	}
	EXPECT_EQ(nullptr, assetCatalogResolve("missing:audio"));
	// A failed import from the page plays the error sound.
	frame(m_Page);
	ASSERT_TRUE(typeInto("aud_imppath", "src/missing.mp3"));
	ASSERT_TRUE(typeInto("aud_impname", "Missing"));
	// Cleared after the typing, so that only the press on Import is counted.
	g_Sounds.clear();
	ASSERT_TRUE(press("Import"));
	EXPECT_EQ(1, guitest::countOf(g_Sounds, 4));
	EXPECT_TRUE(drawn("Import failed: could not copy missing.mp3"));
}

TEST_F(AudioModTool, PreviewPlaysStopsAndNoticesTheEndAndBaseRowsCannotBeExported)
{
	ASSERT_TRUE(importAudioFile((m_Base + "/src/theme.mp3").c_str(), "Theme", 1));
	// The two bundled entries differ in their file: the first has none, so it can be neither
	// played nor exported; the second has one and can be played, but being bundled still cannot be
	// exported.
	music("base:rom_theme", "Rom Theme", "", 125000, true);
	music("base:disk_theme", "Disk Theme", m_Base + "/src/outro.wav", 0, true);
	qvguiAudioModRefresh();
	frame(m_Page);
	ASSERT_TRUE(press("Theme"));
	ASSERT_TRUE(press("Play"));
	EXPECT_EQ(1, modMusicIsPlaying());
	EXPECT_EQ("Playing: Theme", status());
	ASSERT_TRUE(press("Stop"));
	EXPECT_EQ(0, modMusicIsPlaying());
	EXPECT_EQ("Stopped", status());
	ASSERT_TRUE(press("Play"));
	// Stopping the player behind the page's back leaves the page believing in its preview; the
	// next frame sees the silent player and reports the end, where its own Stop button would have
	// said "Stopped".
	modMusicStop(); // the track's end, as the player reports it
	frame(m_Page);
	EXPECT_EQ("Track finished", status());
	EXPECT_TRUE(statusOk());

	ASSERT_TRUE(press("Rom Theme"));
	EXPECT_TRUE(drawn("  (2:05)"));
	EXPECT_TRUE(drawn("(ROM music \xE2\x80\x94 not exportable)"));
	EXPECT_FALSE(has("Host", "Export as Mod"));
	ASSERT_TRUE(press("Play"));
	EXPECT_EQ(0, modMusicIsPlaying()) << "the Play of a ROM track is disabled";

	ASSERT_TRUE(press("Disk Theme"));
	EXPECT_TRUE(has("Host", "Play"));
	EXPECT_FALSE(has("Host", "Export as Mod"));
	// Choosing another row stops a preview started here.
	ASSERT_TRUE(press("Play"));
	EXPECT_EQ(1, modMusicIsPlaying());
	ASSERT_TRUE(press("Theme"));
	EXPECT_EQ(0, modMusicIsPlaying());
}

TEST_F(AudioModTool, APackOfThreeTicksWithOneMissingWritesTwoTracksThatAFreshStartRegisters)
{
	ASSERT_TRUE(importAudioFile((m_Base + "/src/theme.mp3").c_str(), "Theme", 1));
	// This file is never made, so its copy fails. The next entry has no name, so the pack has to
	// fall back on the file name "outro.wav".
	music("user:lost", "Lost", m_Base + "/src/lost.mp3", 0, false);
	music("user:outro", "", m_Base + "/src/outro.wav", 61000, false);
	music("base:rom_theme", "Rom Theme", "", 0, true);
	qvguiAudioModRefresh();
	frame(m_Page);
	ASSERT_TRUE(press("Open Pack Creator"));
	// The base-game track is not offered: three eligible tracks.
	EXPECT_TRUE(drawn("0 / 3 selected"));
	ASSERT_TRUE(press("All"));
	EXPECT_TRUE(drawn("3 / 3 selected"));
	ASSERT_TRUE(typeInto("pk_name", "My \"Pack\""));
	const u32 since = sysLogEntryGetSequence();
	g_Sounds.clear();
	ASSERT_TRUE(press("Create Pack"));
	EXPECT_EQ("Created pack 'My \"Pack\"' with 2 tracks in mods/my-pack/", status());
	EXPECT_EQ(1, guitest::countOf(g_Sounds, 14));
	EXPECT_EQ(1, guitest::logCount("AUDIOMOD: pack: failed to copy '", since));
	EXPECT_EQ(1, guitest::logCount("AUDIOMOD: auto-enabled mod 'my-pack' so it survives restart", since));
	EXPECT_FALSE(has("Host", "Create Pack")) << "the creator collapses";

	const std::string pack = m_Base + "/mods/my-pack";
	// Tracks are numbered by successful copies, not by ticks: Theme is track0, Lost fails and uses
	// up no number, and outro.wav becomes track1. The quotes in the typed name must come back
	// unharmed through the JSON.
	EXPECT_EQ(0, python("import json,sys; m=json.load(open(sys.argv[1])); "
						"assert (m[\"name\"],m[\"id\"],m[\"display_name\"],m[\"version\"],m[\"category\"])=="
						"(\"my-pack\",\"my-pack\",\"My \\\"Pack\\\"\",\"1.0.0\",\"music\"), m; "
						"c=m[\"components\"]; assert [(x[\"type\"],x[\"catalog_id\"],x[\"name\"],x[\"category\"],"
						"x[\"file_path\"]) for x in c]==[(\"audio\",\"my-pack:track0\",\"Theme\",1,\"tracks/theme.mp3\"),"
						"(\"audio\",\"my-pack:track1\",\"outro.wav\",1,\"tracks/outro.wav\")], c",
				  pack + "/mod.json"));
	// The pack holds its tracks in two layouts: under "tracks", as "mod.json" names them, and in a
	// folder for each track beside a "music.ini".
	EXPECT_EQ(0, sh("cmp -s '" + m_Base + "/src/theme.mp3' '" + pack + "/tracks/theme.mp3'"));
	EXPECT_EQ(0, sh("cmp -s '" + m_Base + "/src/outro.wav' '" + pack + "/audio/music/my-pack_track1/outro.wav'"));
	EXPECT_EQ(0, python("import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); a=c[\"audio\"]; "
						"assert (a[\"catalog_id\"],a[\"name\"],a[\"category\"],a[\"file_path\"])=="
						"(\"my-pack:track0\",\"Theme\",\"1\",\"theme.mp3\"), dict(a)",
				  pack + "/audio/music/my-pack_track0/music.ini"));
	const asset_entry *t1 = assetCatalogResolve("my-pack:track1");
	ASSERT_NE(t1, nullptr);
	EXPECT_EQ(61000, t1->ext.audio.duration_ms);
	EXPECT_EQ(0, t1->bundled);

	// A fresh start: the import's "audio.ini" and the enabled pack's folders register both again.
	modmgrShutdown();
	// With the catalog emptied, whatever resolves below was registered from the files on disk.
	assetCatalogClear();
	assetCatalogInit();
	modmgrInit();
	for (const char *id : { "theme:audio", "my-pack:track0", "my-pack:track1" }) {
		const asset_entry *e = assetCatalogResolve(id);
		ASSERT_NE(e, nullptr) << id;
		EXPECT_EQ(1, e->ext.audio.category) << id;
		EXPECT_EQ(0, e->bundled) << id;
	}
	EXPECT_EQ(nullptr, assetCatalogResolve("my-pack:track2"));
	qvguiAudioModRefresh();
	bool listed = false;
	for (s32 i = 0; i < audioModEntryCount(); i++) {
		listed = listed || std::string(audioModEntryId(i)) == "my-pack:track1";
	}
	EXPECT_TRUE(listed);
}

TEST_F(AudioModTool, ANameWithLineBreaksCannotAddLinesToTheDescriptor)
{
	// Written as typed, the name would end at its first break, and the rest would read as a
	// section and a category of 0. With the breaks removed it all stays within the name, and the
	// category remains the 1 passed here. In the slug the brackets and '=' go too, and the two
	// spaces around '=' leave "--".
	ASSERT_TRUE(importAudioFile((m_Base + "/src/outro.wav").c_str(), "Evil\n[audio]\ncategory = 0", 1));
	char slug[64];
	sanitizeDirName("Evil\n[audio]\ncategory = 0", slug, sizeof(slug));
	EXPECT_STREQ("evilaudiocategory--0", slug);
	EXPECT_EQ(0, python("import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); a=c[\"audio\"]; "
						"assert (a[\"name\"],a[\"category\"])==(\"Evil[audio]category = 0\",\"1\"), dict(a)",
				  m_Base + "/mods/evilaudiocategory--0/audio.ini"));
}

// In the hub at whole and fractional interface scales: End takes the track list to its last row, shown whole.
TEST_F(AudioModTool, EndScrollsTheTrackListToItsWholeLastRow)
{
	// Enough rows to overflow the list at each scale, which the ScrollMax check below confirms.
	// The two-digit numbers make order by name and order by number the same.
	for (int i = 0; i < 24; i++) {
		char id[32], name[32];
		snprintf(id, sizeof(id), "base:t%02d", i);
		snprintf(name, sizeof(name), "Track %02d", i);
		music(id, name, "", 1000, true);
	}
	const f32 savedMult = videoGetUiScaleMult();
	inputCtxPush(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	auto trackList = [] {
		ImGuiWindow *list = nullptr;
		for (ImGuiWindow *w : GImGui->Windows) {
			// ImGui puts the parent's name before a child window's and adds an id after it, so the
			// name is searched for its middle part. Windows no longer drawn stay in the array,
			// hence the check of Active.
			if (w->Active && strstr(w->Name, "/##audiomod_tracklist")) {
				list = w;
			}
		}
		return list;
	};
	// Interface scales 0.5, 0.65 and 0.889 (a 960-line window) on the headless 480 lines.
	for (const f32 mult : { 1.0f, 1.3f, 1.778f }) {
		SCOPED_TRACE(mult);
		videoSetUiScaleMult(mult);
		qvguiModdingHubShowTool(4);
		guitest::menuFrames(2);
		ASSERT_NE(trackList(), nullptr);
		// ImGui keeps a window's scroll between rounds, and the round before ended at the bottom;
		// "Track 00" has to be in view to be clicked. The new scroll applies from the next frame
		// on.
		ImGui::SetScrollY(trackList(), 0.0f);
		guitest::menuFrames(6);
		// The click puts the keyboard focus on a row, so that End acts within this list.
		ASSERT_TRUE(guitest::menuClick("##modhub", "Track 00"));
		ImGui::GetIO().AddKeyEvent(ImGuiKey_End, true);
		// The key stays down for a frame of its own before its release.
		guitest::menuFrames(1);
		ImGui::GetIO().AddKeyEvent(ImGuiKey_End, false);
		guitest::menuFrames(4);
		const ImGuiWindow *list = trackList();
		ASSERT_NE(list, nullptr);
		QvguiRecItem last;
		ASSERT_TRUE(qvguiItemRecFind("##modhub", "Track 23", &last));
		EXPECT_EQ(GImGui->NavId, last.id) << "the focus is on the last row";
		EXPECT_GT(list->ScrollMax.y, 0.0f);
		// Together with the positive maximum above, this shows that the list really moved, and to
		// its very end.
		EXPECT_EQ(list->ScrollMax.y, list->Scroll.y);
		EXPECT_GE(last.y0, list->InnerRect.Min.y);
		EXPECT_LE(last.y1, list->InnerRect.Max.y) << "the last row is shown whole";
		// Closed here so that the next round opens the tool afresh at its own scale.
		qvguiModdingHubHide();
		guitest::menuFrames(1);
	}
	videoSetUiScaleMult(savedMult);
	inputCtxPopDeferred(&g_CtxImGuiMenu);
	inputCtxEndFrame();
}

TEST_F(AudioModTool, PackFailuresNeedANameAndAnEligibleTick)
{
	EXPECT_FALSE(createSoundtrackPack("", "1.0.0"));
	EXPECT_EQ("Pack creation failed: name is required", status());
	// The name passes now, but nothing is ticked. The slug would be "empty", and the last check
	// shows that the refusal came before any folder was made.
	EXPECT_FALSE(createSoundtrackPack("Empty", "1.0.0"));
	EXPECT_EQ("Pack creation failed: select at least one mod music track", status());
	EXPECT_FALSE(statusOk());
	EXPECT_NE(0, sh("test -e '" + m_Base + "/mods/empty'"));
}

} // namespace
