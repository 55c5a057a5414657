// Key names, binding strings, the ActionMap.* configuration, profiles and tuning.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actionmap_fixture.h"
#include "fs.h"
#include "platform.h"

using namespace amtest;

namespace {

// Checks how key names and binding text become key lists in the input contexts, and how those
// lists are written to disk and read back. Text enters through parseBindStr, through configuration
// strings applied by actionmapLoadBinds, or through a profile file; keyNames then reads the result
// from a context. Round-trip tests save, restart, save again and compare the bytes. useSaveDir()
// has to run before a test uses a "$S" path. Bindings and log are global, so log checks count only
// the entries after a mark.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

void writeFile(const std::string &path, const std::string &text)
{
	// The temporary stream closes at the end of the statement, so the text is on disk before the
	// caller loads it.
	std::ofstream(path, std::ios::binary) << text;
}

using Names = std::vector<std::string>;

class ActionmapBinds : public ActionmapTest {
protected:
	/* A fresh process: registry, action map, the file read, the bindings applied. */
	void restart(const char *ini)
	{
		// The order matters: the registry is cleared, the action map set up, the file read, and
		// the bindings applied last because they come from the strings just read. A null ini
		// leaves the defaults in place. A failed ASSERT_EQ returns from this function only; the
		// calling test goes on.
		configResetForTests();
		actionmapInit();
		if (ini) {
			ASSERT_EQ(configLoad(ini), 1);
		}
		actionmapLoadBinds();
	}
	/* The save directory "$S" of this test: its own folder under the working directory. */
	std::string useSaveDir(const char *name)
	{
		char cwd[PATH_MAX];
		// EXPECT, not ASSERT: a fatal assertion needs a function returning void, and this one
		// returns the path.
		EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		m_SaveDir = std::string(cwd) + "/" + name;
		platMkdir(m_SaveDir.c_str());
		// The last argument points into m_SaveDir's own buffer. Both are members so that the
		// pointer outlives this call; changing m_SaveDir later would leave it dangling.
		m_Argv = {(char *)"QorvaneVell", (char *)"--savedir", (char *)m_SaveDir.c_str()};
		sysInitArgs((s32)m_Argv.size(), m_Argv.data());
		fsInit();
		return m_SaveDir;
	}
	std::string m_SaveDir;
	std::vector<char *> m_Argv;
};

TEST_F(ActionmapBinds, KeyNamesRoundTripForEveryNamedKey)
{
	s32 named = 0;
	for (u32 vk = 0; vk < VK_TOTAL_COUNT; vk++) {
		std::string name = actionmapGetVkName(vk);
		if (name.rfind("UNKNOWN", 0) == 0) {
			EXPECT_EQ(name, "UNKNOWN" + std::to_string(vk));
			continue;
		}
		named++;
		EXPECT_EQ(actionmapGetVkByName(name.c_str()), (s32)vk) << name;
	}
	// JOY1_A is 519 and JOY2_A is 551, so a pad block holds 32 keys. Four blocks give 128, and the
	// 121 other named keys bring the total to 249.
	EXPECT_EQ(named, 121 + 4 * 32);

	struct Case {
		const char *name;
		s32 vk;
	} cases[] = {
		{"A", 4}, {"0", 39}, {"RETURN", 40}, {"HASH", 50}, {"F12", 69}, {"KP_PERIOD", 99}, {"KP_EQUALS", 103},
		{"LEFT_CTRL", 224}, {"RIGHT_GUI", 231}, {"CTRL+TAB", 300}, {"ALT+ENTER", 308}, {"MOUSE_LEFT", 512},
		{"MOUSE_WHEEL_DN", 518}, {"JOY1_A", 519}, {"JOY1_LSTICK_LEFT", 541}, {"JOY2_A", 551}, {"JOY4_RTRIGGER", 646},
		{"UNKNOWN98", 98}, {"UNKNOWN0", 0}, {"UNKNOWN646", 646},
	};
	// The numeric form resolves even for a key with a proper name: UNKNOWN98 gives 98, which is
	// KP_0. 646 is the last key of the fourth pad block.
	for (const Case &c : cases) {
		EXPECT_EQ(actionmapGetVkByName(c.name), c.vk) << c.name;
	}
	// A code past the last key still gets a printable name, but that name does not resolve back to
	// a key.
	EXPECT_STREQ(actionmapGetVkName(700), "UNKNOWN700");
	EXPECT_STREQ(actionmapGetVkName(583 + 20), "JOY3_TOUCHPAD");
}

TEST_F(ActionmapBinds, UnknownNamesGiveMinusOneAndOnlyPlainNamesWarn)
{
	struct Case {
		const char *name;
		s32 warnings;
	} cases[] = {
		{"JOY1_NOPE", 0},          // pad names are matched silently
		{"JOY1_", 0},
		{"UNKNOWN700", 0},
		{"UNKNOWN4294967298", 0},   // does not wrap around to a small key
		{"JOY5_A", 1},
		{"UNKNOWN", 1},
		{"UNKNOWNX", 1},
		{"w", 1},                   // names are exact
		{"SPACE ", 1},
	};
	// UNKNOWN4294967298 is 2^32 + 2, which 32-bit arithmetic would cut down to key 2.
	for (const Case &c : cases) {
		u32 mark = sysLogEntryGetSequence();
		EXPECT_EQ(actionmapGetVkByName(c.name), -1) << c.name;
		EXPECT_EQ(logCount("actionmap: unknown key name", mark), c.warnings) << c.name;
	}
	EXPECT_EQ(actionmapGetVkByName(NULL), -1);
	EXPECT_EQ(actionmapGetVkByName(""), -1);
}

TEST_F(ActionmapBinds, ContextAndActionNamesAreExact)
{
	// The two lookups report failure differently: contexts give nullptr, actions give ACTION_COUNT
	// and not -1, so callers must compare against that.
	EXPECT_EQ(actionmapFindContextByName("pause_menu"), &g_ImcPauseMenu);
	EXPECT_EQ(actionmapFindContextByName("Menu"), nullptr);
	EXPECT_EQ(actionmapFindContextByName(""), nullptr);
	EXPECT_EQ(actionmapFindContextByName(NULL), nullptr);
	EXPECT_EQ(actionmapFindActionByName("TestScenCycleNext"), ACTION_TESTSCEN_CYCLE_COUNT);
	EXPECT_EQ(actionmapFindActionByName("TestScenVisToggle"), ACTION_TESTSCEN_VIS_TOGGLE);
	EXPECT_EQ(actionmapFindActionByName("jump"), ACTION_COUNT);
	EXPECT_EQ(actionmapFindActionByName(""), ACTION_COUNT);
	EXPECT_EQ(actionmapFindActionByName(NULL), ACTION_COUNT);
}

TEST_F(ActionmapBinds, BindStringItemsAreTrimmedValidatedAndSkippedWhenUnknown)
{
	struct Case {
		const char *text;
		Names keys;
		s32 warnings;
	} cases[] = {
		{"  W , ,JOY1_A ,\tMOUSE_LEFT ", {"W", "JOY1_A", "MOUSE_LEFT"}, 0},
		{"W,JOY1_FOO", {"W"}, 1},           // a bad pad name from a file is still reported
		{"BOGUS,S", {"S"}, 1},
		{"UNKNOWN700,UNKNOWN98", {"KP_0"}, 1},
		{"UNKNOWN0", {}, 0},                // key 0 is "no key"
		{"JOY2_B", {"JOY2_B"}, 0},          // another player's key is bound as named
		{"E\x01X", {}, 1},
		{",,,", {}, 0},
	};
	for (const Case &c : cases) {
		u32 mark = sysLogEntryGetSequence();
		parseBindStr(&g_ImcGameplay, 0, ACTION_JUMP, c.text);
		EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), c.keys) << c.text;
		EXPECT_EQ(logCount("actionmap: unknown key name", mark), c.warnings) << c.text;
		if (c.warnings) {
			// No control character reaches the log.
			const LogEntry *e = sysLogEntryGet(sysLogRingGetCount() - 1);
			for (const char *p = e->text; *p; p++) {
				// The cast keeps bytes above 127 from turning negative and failing the check where
				// char is signed.
				EXPECT_GE((unsigned char)*p, 32);
			}
		}
		// Parsing for player 0 replaces only that player's keys. JOY2_B belongs to player 1 and
		// would otherwise carry over into the next case, which expects an empty list.
		actionmapRemovePlayerKeys(&g_ImcGameplay.mappings[ACTION_JUMP], 1);
	}
	// A string longer than its 127 characters is cut, never overrun.
	std::string longText(400, 'W');
	// With no comma in it, the cut text is one long item that matches no key name, so Jump ends up
	// empty.
	parseBindStr(&g_ImcGameplay, 0, ACTION_JUMP, longText.c_str());
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), Names{});
	// The null calls have no expectation of their own; returning without a crash is the check.
	parseBindStr(NULL, 0, ACTION_JUMP, "W");
	parseBindStr(&g_ImcGameplay, 0, ACTION_JUMP, NULL);
}

TEST_F(ActionmapBinds, ConfiguredJumpReplacesPlayerZerosKeysOnly)
{
	// This only stores the text; the bindings change when actionmapLoadBinds applies it. Both
	// default keys, SPACE and JOY1_A, then give way to E.
	configSetFromString("ActionMap.P0.Jump", "E");
	actionmapLoadBinds();
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), Names{"E"});
	key(SDL_SCANCODE_E, true);
	EXPECT_TRUE(actionPressed(0, ACTION_JUMP)); // slot 0 tie with ForgeAscend: the lower action wins
	key(SDL_SCANCODE_E, false);
	endFrame();
	key(SDL_SCANCODE_SPACE, true);
	EXPECT_FALSE(actionHeld(0, ACTION_JUMP));
	key(SDL_SCANCODE_SPACE, false);

	// JOY2 keys bound to Jump stay when player 0's string is applied.
	actionmapBind(&g_ImcGameplay, 1, ACTION_JUMP, -1, vkPad(1, VK_PAD_A));
	configSetFromString("ActionMap.P0.Jump", "SPACE");
	actionmapLoadBinds();
	// E is removed, the kept JOY2_A moves to the front and SPACE is added behind it.
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), (Names{"JOY2_A", "SPACE"}));

	// Use is configured in gameplay only: the menus keep their keys.
	configSetFromString("ActionMap.P0.Use", "G");
	actionmapLoadBinds();
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_USE), Names{"G"});
	EXPECT_EQ(keyNames(g_ImcMenu, ACTION_USE), (Names{"RETURN", "SPACE", "KP_ENTER", "JOY1_A"}));
	EXPECT_EQ(keyNames(g_ImcTextInput, ACTION_USE), (Names{"RETURN", "JOY1_A"}));
}

TEST_F(ActionmapBinds, StaleStickMovementIsStrippedOnceAndSavedWithout)
{
	u32 mark = sysLogEntryGetSequence();
	actionmapLoadBinds();
	// The default movement keys include the stick, as in W,JOY1_LSTICK_UP for MoveForward, so the
	// first load strips four. The search text stops before the action so that it matches all four
	// lines.
	EXPECT_EQ(logCount("ACTIONMAP: stripped stale LSTICK movement bind from qv.ini (player 0, action ", mark), 4);
	EXPECT_EQ(logCount("ACTIONMAP: binds loaded from qv.ini into 12 IMCs", mark), 1);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_MOVE_FORWARD), Names{"W"});
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_MOVE_RIGHT), Names{"D"});
	EXPECT_STREQ(actionmapBindStr(0, ACTION_MOVE_LEFT), "A");
	// The vehicle keeps its stick steering: only gameplay movement is stripped.
	EXPECT_EQ(keyNames(g_ImcVehicle, ACTION_VEHICLE_STEER_LEFT), (Names{"A", "JOY1_LSTICK_LEFT"}));

	// Two steps in this order: the live keys go into the configuration strings, then configSave
	// writes those strings to the file.
	actionmapSaveBinds();
	ASSERT_EQ(configSave("am_stale.ini"), 1);
	mark = sysLogEntryGetSequence();
	restart("am_stale.ini");
	EXPECT_EQ(logCount("stripped stale LSTICK", mark), 0);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_MOVE_FORWARD), Names{"W"});
}

TEST_F(ActionmapBinds, EmptySavedStringMeansDefaultsOnTheNextStart)
{
	// An empty list is saved as "Jump=", and the next start reads that as not configured. Clearing
	// an action in the configuration therefore lasts only until the restart.
	actionmapRemovePlayerKeys(&g_ImcGameplay.mappings[ACTION_JUMP], 0);
	actionmapSaveBinds();
	EXPECT_STREQ(actionmapBindStr(0, ACTION_JUMP), "");
	ASSERT_EQ(configSave("am_empty.ini"), 1);
	// The stick is still listed here because this test has not called actionmapLoadBinds before
	// saving.
	EXPECT_NE(readFile("am_empty.ini").find("[ActionMap.P0]\nMoveForward=W,JOY1_LSTICK_UP\n"), std::string::npos);
	EXPECT_NE(readFile("am_empty.ini").find("\nJump=\n"), std::string::npos);
	restart("am_empty.ini");
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), (Names{"SPACE", "JOY1_A"}));
}

TEST_F(ActionmapBinds, ConfigurationRoundTripsByteForByte)
{
	writeFile("am_rt_in.ini",
		"[ActionMap.P0]\n"
		"Jump=E\n"
		"Use = F , JOY1_X, MOUSE_X1\n"
		"Weapon1=\n"
		"FirePrimary=MOUSE_LEFT,BOGUS,JOY1_RTRIGGER\n"
		"[ActionMap.P1]\n"
		"Jump=JOY2_A\n"
		"Crouch=JOY2_B,JOY2_LSTICK\n"
		"[ActionMap]\n"
		"SensMoveUi=7.3\n"
		"StickDeadzone=0.9\n"
		"SwapSticks=1\n"
		"UseHoldThresholdMs=20\n"
		"HoldMsOverrides=24:450, 33 : 600,200:10,5:3000\n");
	restart("am_rt_in.ini");
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_USE), (Names{"F", "JOY1_X", "MOUSE_X1"}));
	// Player 1's string adds to the mapping beside player 0's default keys, since each string
	// replaces the keys of its own player only.
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_CROUCH), (Names{"LEFT_CTRL", "JOY1_B", "JOY2_B", "JOY2_LSTICK"}));
	EXPECT_EQ(actionmapGetActionHoldMsOverride(ACTION_USE), 450);
	EXPECT_EQ(actionmapGetActionHoldMsOverride(ACTION_WEAPON_NEXT), 600);
	// 3000 ms is above the 2000 limit, so the pair 5:3000 is dropped when read. The setter would
	// clamp it instead.
	EXPECT_EQ(actionmapGetActionHoldMsOverride(5), -1);
	// Out-of-step and out-of-range values are corrected on load: 7.3 snaps to 7.5, a dead zone of
	// 0.9 becomes 0.5, and a threshold of 20 becomes 50.
	EXPECT_FLOAT_EQ(actionmapGetSensMoveUi(), 7.5f);
	EXPECT_FLOAT_EQ(actionmapGetStickDeadzoneMove(), 0.5f);
	EXPECT_EQ(actionmapGetUseHoldThresholdMs(), 50);
	actionmapSaveBinds();
	ASSERT_EQ(configSave("am_rt_1.ini"), 1);
	std::string first = readFile("am_rt_1.ini");
	EXPECT_NE(first.find("\nJump=E\n"), std::string::npos);
	EXPECT_NE(first.find("\nUse=F,JOY1_X,MOUSE_X1\n"), std::string::npos);
	EXPECT_NE(first.find("\nFirePrimary=MOUSE_LEFT,JOY1_RTRIGGER\n"), std::string::npos);
	EXPECT_NE(first.find("\nHoldMsOverrides=24:450,33:600\n"), std::string::npos);
	EXPECT_NE(first.find("[ActionMap.P1]\nMoveForward=\n"), std::string::npos);

	restart("am_rt_1.ini");
	actionmapSaveBinds();
	ASSERT_EQ(configSave("am_rt_2.ini"), 1);
	// Compared with the first save and not with the input text, because loading has already
	// dropped the spaces, BOGUS and the unusable hold pairs.
	EXPECT_EQ(readFile("am_rt_2.ini"), first);
}

TEST_F(ActionmapBinds, HoldOverridesParseWriteAndClamp)
{
	struct Case {
		const char *text;
		const char *written;
	} cases[] = {
		{"24:450, 33 : 600,200:10,5:3000", "24:450,33:600"},
		{"", ""},
		{"120:0,0:2000,-1:5,121:5,7:-3", "0:2000,120:0"},   // reading accepts 0 ms
		{"x:1,2:y,3,4:,:5,6:7", "6:7"},
		{"99999999999:100,1:99999999999", ""},
	};
	// Each text goes into the table and back out. A bad pair is skipped without losing its
	// neighbours, parsing clears earlier overrides, and the output is sorted by action:
	// 120:0,0:2000 is written as 0:2000,120:0.
	for (const Case &c : cases) {
		actionmapSetHoldOverridesIniStr(c.text);
		actionmapParseHoldOverridesFromIniStr();
		actionmapSerializeHoldOverridesToIniStr();
		EXPECT_STREQ(actionmapGetHoldOverridesIniStr(), c.written) << c.text;
	}

	// Every action overridden: the text stops before the 512 bytes run out.
	for (s32 a = 0; a < ACTION_COUNT; a++) {
		// The values 1000 to 1120 stay within the limit, so none is clamped. All 121 pairs would
		// need 978 characters, which forces the writer to stop early, and it must stop after a
		// whole pair.
		actionmapSetActionHoldMsOverride(a, 1000 + a);
	}
	actionmapSerializeHoldOverridesToIniStr();
	std::string all = actionmapGetHoldOverridesIniStr();
	EXPECT_LT(all.size(), 512u);
	EXPECT_EQ(all.rfind("0:1000,1:1001,", 0), 0u);
	EXPECT_NE(all.back(), ',');

	actionmapSetHoldOverridesIniStr("");
	actionmapParseHoldOverridesFromIniStr();
	// The setter reads a negative value as "no override", raises 10 to 50, lowers 9000 to 2000 and
	// ignores an action out of range.
	actionmapSetActionHoldMsOverride(ACTION_USE, -7);
	actionmapSetActionHoldMsOverride(ACTION_RELOAD, 10);
	actionmapSetActionHoldMsOverride(ACTION_JUMP, 9000);
	actionmapSetActionHoldMsOverride(ACTION_COUNT, 100);
	EXPECT_EQ(actionmapGetActionHoldMsOverride(ACTION_USE), -1);
	EXPECT_EQ(actionmapGetActionHoldMsOverride(ACTION_RELOAD), 50);
	EXPECT_EQ(actionmapGetActionHoldMsOverride(ACTION_JUMP), 2000);
	EXPECT_EQ(actionmapGetActionHoldMsOverride(ACTION_COUNT), -1);
	// Without an override, Use falls back to the use-hold threshold, while Sprint has no hold time
	// and gives 0.
	EXPECT_EQ(actionmapGetEffectiveHoldMs(ACTION_USE), 300);
	EXPECT_EQ(actionmapGetEffectiveHoldMs(ACTION_RELOAD), 50);
	EXPECT_EQ(actionmapGetEffectiveHoldMs(ACTION_SPRINT), 0);
	EXPECT_EQ(actionmapGetEffectiveHoldMs(-1), 0);
	actionmapSetActionHoldMsOverride(ACTION_RELOAD, -1);
	EXPECT_EQ(actionmapGetEffectiveHoldMs(ACTION_RELOAD), 0);

	actionmapSetUseHoldThresholdMs(10);
	EXPECT_EQ(actionmapGetUseHoldThresholdMs(), 50);
	actionmapSetUseHoldThresholdMs(5000);
	// The threshold was clamped from 5000 to 2000, and Use follows it because its override was
	// removed above.
	EXPECT_EQ(actionmapGetEffectiveHoldMs(ACTION_USE), 2000);
	actionmapSetInteractHoldExtraTerminalMs(-5);
	EXPECT_EQ(actionmapGetInteractHoldExtraTerminalMs(), 0);
	actionmapSetInteractHoldExtraTerminalMs(2500);
	EXPECT_EQ(actionmapGetInteractHoldExtraTerminalMs(), 2000);
}

TEST_F(ActionmapBinds, StickSensitivityScaleSnapsAndConverts)
{
	struct Snap {
		f32 in, out;
	} snaps[] = {{4.26f, 4.5f}, {4.24f, 4.0f}, {4.25f, 4.5f}, {0.0f, 1.0f}, {12.0f, 10.0f}, {NAN, 1.0f}};
	// Values snap to half steps between 1 and 10, and a tie goes up: 4.25 gives 4.5. NAN ends at
	// the lower bound, so it cannot reach the later arithmetic.
	for (const Snap &s : snaps) {
		EXPECT_FLOAT_EQ(actionmapSnapSensUi(s.in), s.out) << s.in;
	}
	EXPECT_NEAR(actionmapSensUiToMult(1.0f), 0.1f, 1e-6);
	// The scale is linear from 1 = 0.1 to 10 = 3.0, so 4 gives 0.1 + 3/9 * 2.9 = 1.0666667.
	EXPECT_NEAR(actionmapSensUiToMult(4.0f), 1.0666667f, 1e-6);
	EXPECT_NEAR(actionmapSensUiToMult(10.0f), 3.0f, 1e-5);
	EXPECT_FLOAT_EQ(actionmapMultToSensUi(1.0666667f), 4.0f);
	EXPECT_FLOAT_EQ(actionmapMultToSensUi(0.0f), 1.0f);
	EXPECT_FLOAT_EQ(actionmapMultToSensUi(5.0f), 10.0f);

	// Returns the multiplier, not the user value: 10.2 becomes 10 on the scale, which is 3.0.
	EXPECT_NEAR(actionmapSetSensMoveUi(10.2f), 3.0f, 1e-5);
	EXPECT_FLOAT_EQ(actionmapGetSensMoveUi(), 10.0f);
	EXPECT_NEAR(actionmapGetStickSensitivityMove(), 3.0f, 1e-5);
	EXPECT_NEAR(actionmapSetSensAimUi(1.1f), 0.1f, 1e-6);
	// Unlike the move and aim setters, this one returns the snapped user value.
	EXPECT_FLOAT_EQ(actionmapSetSensAdsUi(3.9f), 4.0f);
	// The zoom factor falls in a straight line from 0.93 at 1 to 0.87 at 10, so 4 gives 0.93 - 3/9
	// * 0.06 = 0.91.
	EXPECT_NEAR(actionmapGetPcAdsZoomFovMul(), 0.91f, 1e-6);
	actionmapSetSensAdsUi(1.0f);
	EXPECT_NEAR(actionmapGetPcAdsZoomFovMul(), 0.93f, 1e-6);
	actionmapSetSensAdsUi(10.0f);
	EXPECT_NEAR(actionmapGetPcAdsZoomFovMul(), 0.87f, 1e-6);

	// The multiplier setters store the multiplier and the matching user value.
	EXPECT_FLOAT_EQ(actionmapSetStickSensitivity(9.0f), 10.0f);
	EXPECT_FLOAT_EQ(actionmapGetStickSensitivityAim(), 3.0f);
	EXPECT_FLOAT_EQ(actionmapGetStickSensitivity(), 3.0f);
	EXPECT_FLOAT_EQ(actionmapSetStickSensitivityAim(1.0666667f), 4.0f);
	EXPECT_FLOAT_EQ(actionmapGetSensAimUi(), 4.0f);

	actionmapSetStickDeadzone(0.7f);
	EXPECT_FLOAT_EQ(actionmapGetStickDeadzoneAim(), 0.5f);
	EXPECT_FLOAT_EQ(actionmapGetStickDeadzone(), 0.5f);
	actionmapSetStickDeadzoneMove(-1.0f);
	EXPECT_FLOAT_EQ(actionmapGetStickDeadzoneMove(), 0.0f);

	actionmapSetStickInvertY(5);
	EXPECT_EQ(actionmapGetStickInvertY(), 1);
	// Both names reach one setting seen from opposite sides: move stick not on the left means
	// sticks swapped.
	actionmapSetMoveStickPhysicalLeft(0);
	EXPECT_EQ(actionmapGetSwapSticks(), 1);
	EXPECT_EQ(actionmapGetMoveStickPhysicalLeft(), 0);
	actionmapSetSwapSticks(0);
	EXPECT_EQ(actionmapGetMoveStickPhysicalLeft(), 1);
}

TEST_F(ActionmapBinds, ProfileSaveLoadReproducesEveryContextByteForByte)
{
	useSaveDir("am_profiles_rt");
	// Strips the stick from the movement keys first, which is why the profile below starts with
	// MoveForward=W alone.
	actionmapLoadBinds();
	actionmapBind(&g_ImcMenu, 0, ACTION_MENU_DELETE, -1, VK_BACKSPACE);
	actionmapRemovePlayerKeys(&g_ImcObserver.mappings[ACTION_OBSERVER_STOP], 0);
	parseBindStr(&g_ImcForge, 0, ACTION_FORGE_TAB_NEXT, "CTRL+TAB,JOY1_BUTTON_15");
	actionmapBind(&g_ImcGameplay, 1, ACTION_JUMP, -1, vkPad(1, VK_PAD_A)); // player 1 is not stored
	ASSERT_EQ(actionmapSaveProfileFile("$S/input-profiles/profile1.ini"), 1);
	std::string path = m_SaveDir + "/input-profiles/profile1.ini";
	std::string saved = readFile(path);
	// rfind with position 0 tests for a prefix, so the header and the first binding must open the
	// file.
	EXPECT_EQ(saved.rfind("# Qorvane Vell 2 input profile\n# Format: context.P0.ActionName=VK,VK\n"
		"gameplay.P0.MoveForward=W\n", 0), 0u);
	EXPECT_NE(saved.find("\nmenu.P0.MenuDelete=DELETE,BACKSPACE\n"), std::string::npos);
	EXPECT_NE(saved.find("\nobserver.P0.ObserverStop=\n"), std::string::npos);
	EXPECT_NE(saved.find("\nforge.P0.ForgeTabNext=CTRL+TAB,JOY1_BUTTON_15\n"), std::string::npos);
	EXPECT_NE(saved.find("\ngameplay.P0.Jump=SPACE,JOY1_A\n"), std::string::npos);
	EXPECT_EQ(saved.find("MenuSkipUp"), std::string::npos); // actions without a profile name
	EXPECT_EQ(saved.find("mission."), std::string::npos);   // nothing mapped there
	// Sections follow the fixed context order.
	EXPECT_LT(saved.find("\ncutscene."), saved.find("\ncombat_sim."));
	EXPECT_LT(saved.find("\ndebug_overlay."), saved.find("\ntext_input."));

	// Another start: the profile brings every binding back, and saving again gives the same bytes.
	restart(NULL);
	ASSERT_EQ(actionmapLoadProfileFile("$S/input-profiles/profile1.ini"), 1);
	EXPECT_EQ(keyNames(g_ImcMenu, ACTION_MENU_DELETE), (Names{"DELETE", "BACKSPACE"}));
	// A profile keeps a cleared action cleared. The same empty text in the configuration would
	// bring the defaults back.
	EXPECT_EQ(keyNames(g_ImcObserver, ACTION_OBSERVER_STOP), Names{});
	ASSERT_EQ(actionmapSaveProfileFile("$S/input-profiles/profile2.ini"), 1);
	EXPECT_EQ(readFile(m_SaveDir + "/input-profiles/profile2.ini"), saved);
	// The configuration strings follow the loaded profile.
	EXPECT_STREQ(actionmapBindStr(0, ACTION_MOVE_FORWARD), "W");
}

TEST_F(ActionmapBinds, ProfileLinesThatDoNotFitAreIgnored)
{
	useSaveDir("am_profiles_lines");
	actionmapBind(&g_ImcMenu, 0, ACTION_MENU_SKIPUP, -1, VK_BACKSPACE); // no profile name: back to defaults
	// The 600 keys make this line too long to be accepted. It must be skipped whole, so that its
	// tail is not read as a line and the next line still counts.
	std::string longLine = "gameplay.P0.Reload=" + std::string(600, 'W') + "\n";
	writeFile(m_SaveDir + "/edited.ini",
		"# hand edited\r\n"
		"   \t\r\n"
		"gameplay.P1.Jump=E\n"
		"menu.P0.Use=RETURN\r\n"
		"  gameplay.P0.Crouch=C\n"
		"gameplay.P0.Sprint =V\n"
		"nosuch.P0.Jump=E\n"
		"gameplay.P0.NoSuchAction=E\n"
		"gameplay.P0.MenuUp=E\n"   // gameplay does not map MenuUp
		"gameplay.P0\n"
		"gameplay=E\n"
		+ longLine +
		"text_input.P0.CheatEnter=KP_ENTER,BOGUS");
	// The load succeeds although many lines are rejected; a bad line costs only its own binding.
	ASSERT_EQ(actionmapLoadProfileFile("$S/edited.ini"), 1);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), (Names{"SPACE", "JOY1_A"}));
	EXPECT_EQ(keyNames(g_ImcMenu, ACTION_USE), Names{"RETURN"});
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_CROUCH), Names{"C"});
	// Spaces before a line are skipped, as Crouch shows, but a space before the equals sign
	// becomes part of the name. "Sprint " matches nothing and the default stays.
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_SPRINT), (Names{"LEFT_SHIFT", "JOY1_LSTICK"}));
	EXPECT_FALSE(g_ImcGameplay.has_mapping[ACTION_MENU_UP]);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_RELOAD), Names{"R"});
	// The last line has no line break and must still be read; BOGUS is dropped from it.
	EXPECT_EQ(keyNames(g_ImcTextInput, ACTION_CHEAT_ENTER), Names{"KP_ENTER"});
	// BACKSPACE was bound before the load and is gone, so loading starts from the defaults and not
	// from the current keys.
	EXPECT_EQ(keyNames(g_ImcMenu, ACTION_MENU_SKIPUP), (Names{"HOME", "JOY1_LTRIGGER"}));
}

TEST_F(ActionmapBinds, ProfileFailuresChangeNothing)
{
	useSaveDir("am_profiles_fail");
	// E differs from the default keys, so a load that reset the bindings before failing would be
	// noticed.
	parseBindStr(&g_ImcGameplay, 0, ACTION_JUMP, "E");
	u32 mark = sysLogEntryGetSequence();
	EXPECT_EQ(actionmapLoadProfileFile("$S/input-profiles/missing.ini"), 0);
	EXPECT_EQ(logCount("ACTIONMAP: failed to load profile '$S/input-profiles/missing.ini'", mark), 1);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), Names{"E"});
	EXPECT_EQ(actionmapLoadProfileFile(""), 0);
	EXPECT_EQ(actionmapLoadProfileFile(NULL), 0);
	EXPECT_EQ(actionmapSaveProfileFile(""), 0);
	EXPECT_EQ(actionmapSaveProfileFile(NULL), 0);

	// A file far larger than any profile is refused before it is read whole.
	std::string huge(2u << 20, '#');
	writeFile(m_SaveDir + "/huge.ini", huge);
	EXPECT_EQ(actionmapLoadProfileFile("$S/huge.ini"), 0);
	EXPECT_EQ(keyNames(g_ImcGameplay, ACTION_JUMP), Names{"E"});

	// A save that cannot be written reports failure and leaves the old file whole.
	mark = sysLogEntryGetSequence();
	EXPECT_EQ(actionmapSaveProfileFile("$S/no/such/folder/p.ini"), 0);
	EXPECT_EQ(logCount("ACTIONMAP: failed to save profile '$S/no/such/folder/p.ini'", mark), 1);
	ASSERT_EQ(actionmapSaveProfileFile("$S/input-profiles/keep.ini"), 1);
	std::string before = readFile(m_SaveDir + "/input-profiles/keep.ini");
	// A directory in the target's place makes the save fail at a path whose parent folder exists.
	platMkdir((m_SaveDir + "/input-profiles/dir.ini").c_str());
	EXPECT_EQ(actionmapSaveProfileFile("$S/input-profiles/dir.ini"), 0);
	EXPECT_EQ(readFile(m_SaveDir + "/input-profiles/keep.ini"), before);
}

} // namespace
