// Per-agent preferences: the sidecar read back by python's configparser,
// applied on load, written once per change, and the baseline reset.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "audio.h"
#include "gamesettings.h"
#include "log_fixture.h"
#include "savefile_test_util.h"
#include "platform.h"
#include "prefs.h"
#include "saves/savefile_internal.h"

using savetest::readText;
using savetest::writeText;

namespace {


// Every test gets its own folder and starts from the same settings, so a value seen after a load
// or reset must have come from the call under test.
struct Prefs : ::testing::Test {
	std::string dir;
	void SetUp() override
	{
		dir = savetest::freshDir("pf_");
		saveSetDirForTests(dir.c_str());
		qvguiThemeLoadFromCatalog("base:theme_red");
		audioClearModPlaylist();
		g_HudCenter = 0;
		g_SkipIntro = 0;
		audioSetMasterVolume(1.0f);
		// Runs after the assignments above: the first test expects prefsAgentResetVisuals to bring
		// back these values, HUD mode 0, an empty playlist and base:theme_red.
		prefsAgentInit();
	}
	// Does no cleaning itself, so callers pass the cleaned form: "Amy_B" for the agent "Amy B!".
	std::string sidecar(const char *clean) { return dir + "/prefs_" + clean + ".ini"; }
};

} // namespace

TEST_F(Prefs, SidecarIsReadByConfigparserAppliedOnLoadAndWrittenOncePerChange)
{
	prefsAgentSetActive("Amy B!");
	g_HudCenter = 2;
	g_SkipIntro = 1;
	audioSetMasterVolume(0.25f);
	audioAddModPlaylistEntry("mod:track_a");
	audioAddModPlaylistEntry("mod:track_b");
	qvguiThemeLoadFromCatalog("mod:theme\n[Mods]\nEnabled = evil"); // a value never spans lines
	LogMark mark;
	// Nothing changes between these frames, so the first call writes and the other four must not.
	for (int frame = 0; frame < 5; frame++) {
		prefsAgentSave();
	}
	EXPECT_EQ(1u, mark.count("PREFS.AGENT: saved 'Amy B!' to "));
	const std::string path = sidecar("Amy_B");
	writeText(dir + "/check.py", "import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
		"print(c.sections(), c['Theme']['ActiveId'], c['Audio']['MasterVolume'], c['Audio']['ModPlaylist'], "
		"c['Game']['CenterHUD'], c['Mods']['Enabled'] == '')\n");
	const std::string out = savetest::commandOutput(std::string(QV_PYTHON3) + " '" + dir + "/check.py' '" + path + "'");
	// The line breaks are dropped from the theme id, which leaves one long value. Had they been
	// kept, a second [Mods] header would appear, and configparser rejects duplicate sections by
	// default.
	EXPECT_EQ("['Theme', 'Video', 'Audio', 'Game', 'Updates', 'Mods'] mod:theme[Mods]Enabled = evil 0.250 "
				 "mod:track_a;mod:track_b 2 True\n",
		out);

	// A change writes once more; the load applies everything back.
	g_SkipIntro = 0;
	prefsAgentSave();
	prefsAgentSave();
	EXPECT_EQ(2u, mark.count("PREFS.AGENT: saved 'Amy B!'"));
	// This third save puts SkipIntro back to 1 in the file. It must come before the globals below
	// are spoiled, or the spoiled values would be saved and the load would prove nothing.
	g_SkipIntro = 1;
	prefsAgentSave();
	g_HudCenter = 0;
	audioSetMasterVolume(1.0f);
	audioClearModPlaylist();
	// "Amy B" and "Amy B!" clean to the same sidecar name, so this finds the file saved above, and
	// the active agent becomes the name given here.
	prefsAgentLoad("Amy B");
	EXPECT_EQ(1u, mark.count("PREFS.AGENT: loaded 21 key(s) from "));
	EXPECT_EQ(2, g_HudCenter);
	// The test never sets the two alignment modes: they follow from the HUD mode, 80 and 96 for
	// mode 2.
	EXPECT_EQ(80, g_HudAlignModeL);
	EXPECT_EQ(96, g_HudAlignModeR);
	EXPECT_FLOAT_EQ(0.25f, audioGetMasterVolume());
	ASSERT_EQ(2, audioGetModPlaylistCount());
	EXPECT_STREQ("mod:track_b", audioGetModPlaylistEntry(1));
	EXPECT_STREQ("Amy B", prefsAgentGetActive());

	// The agent selection screen returns to the baseline but keeps the agent.
	prefsAgentResetVisuals();
	EXPECT_EQ(0, g_HudCenter);
	EXPECT_EQ(16, g_HudAlignModeL);
	EXPECT_EQ(0, audioGetModPlaylistCount());
	EXPECT_STREQ("base:theme_red", qvguiThemeGetActiveId());
	EXPECT_STREQ("Amy B", prefsAgentGetActive());
}

TEST_F(Prefs, ReaderEdgeCases)
{
	// Section and key names match in any letter case, as [audio], [GAME] and menumousecontrol
	// show.
	const std::string text = "# comment\n; also\n[Game]\nSkipIntro = 7\n[Video\nCenterHUD=1\n"
		"[audio]\n modplaylist = ; x:one ;; x:two \nModTrackId = x:ignored\nNoEquals\nUnknown = 3\n"
		"[GAME]\nmenumousecontrol = 12abc\r\n";
	audioSetModTrackId("");
	// Six lines hold an equals sign outside the comments, and all six are counted, even Unknown.
	// NoEquals is not.
	EXPECT_EQ(6, prefsAgentApplyText(text.data(), text.size()));
	EXPECT_EQ(7, g_SkipIntro);
	EXPECT_EQ(1, g_HudCenter); // "[Video" changed nothing: still [Game]
	ASSERT_EQ(2, audioGetModPlaylistCount());
	// The value is trimmed as a whole and then split at semicolons. Leading blanks and empty parts
	// go, but the blank before an inner semicolon stays, so only the last entry loses its trailing
	// one.
	EXPECT_STREQ("x:one ", audioGetModPlaylistEntry(0));
	EXPECT_STREQ("x:two", audioGetModPlaylistEntry(1));
	EXPECT_STRNE("x:ignored", audioGetModTrackId());
	// Number reading stops at the first character that is not a digit, so "12abc" gives 12.
	EXPECT_EQ(12, g_MenuMouseControl);

	// The sidecar text never overruns its buffer.
	char small[64];
	const s32 n = prefsAgentBuildText(small, sizeof(small));
	EXPECT_LT(n, 64);
	EXPECT_EQ((size_t)n, strlen(small));
}

TEST_F(Prefs, SidecarNamesAndTheLegacyRename)
{
	LogMark mark;
	prefsAgentLoad("");
	EXPECT_EQ(1u, mark.count("PREFS.AGENT: prefsAgentLoad called with empty name"));
	prefsAgentLoad("../../x");
	EXPECT_EQ(1u, mark.count(("PREFS.AGENT: no sidecar at " + sidecar("x") + " — global qv.ini defaults apply").c_str()));
	// Cleaning leaves nothing of "!!!", and the sidecar then takes the name "default".
	prefsAgentSetActive("!!!");
	prefsAgentSave();
	EXPECT_GE(platFileSize(sidecar("default").c_str()), 0);

	writeText(sidecar("agent_file_3"), "[Game]\nSkipIntro = 3\n");
	prefsAgentMigrateLegacySidecar("agent file 3", "Jo");
	// platFileSize gives -1 for a file that is not there, which shows a move and not a copy.
	EXPECT_EQ(-1, platFileSize(sidecar("agent_file_3").c_str()));
	EXPECT_EQ("[Game]\nSkipIntro = 3\n", readText(sidecar("Jo")));
	EXPECT_EQ(1u, mark.count("PREFS: migrated legacy sidecar '"));
	// An existing sidecar under the new name is kept.
	writeText(sidecar("agent_file_3"), "legacy");
	prefsAgentMigrateLegacySidecar("agent file 3", "Jo");
	EXPECT_EQ("legacy", readText(sidecar("agent_file_3")));
	EXPECT_EQ("[Game]\nSkipIntro = 3\n", readText(sidecar("Jo")));
}
