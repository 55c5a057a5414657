#ifndef QV_TEST_QVGUI_HUD_FAKES_H
#define QV_TEST_QVGUI_HUD_FAKES_H
/*
 * Recording fakes of what the in-match overlays, the kill feed and the
 * toasts read (the bridge rows, rankings, menu sounds, prompts, the social
 * store and the achievement service), put in through the linker's wrapping
 * (qvgui_hud_test.cpp defines them), and the fixture that resets them.
 */
#include <string>
#include <vector>

#include "achievements.h"
#include "game/mplayer.h"
#include "qvgui_fixture.h"
#include "qvgui_hud_internal.h"
#include "qvgui_widgets.h"
#include "qvmain.h"

namespace hudfake {

struct Prompt {
	s32 action;
	f32 cx, y;
	std::string verb;
	f32 progress;
};

struct Slot {
	f32 cx, cy;
	u32 flags;
	std::string label;
	s32 mode;
};

struct State {
	s32 running, paused, teams;
	s32 scoreLimit, teamScoreLimit, timeLimit, stageTime60;
	s32 radar;
	f32 radarRect[4];
	std::vector<ranking> teamRanks, playerRanks;
	mpchrconfig chrs[4];
	s32 countdownActive, countdownSecs, cancelledActive;
	std::string cancelledName;
	s32 cancelledClears, lobbyCancels;
	std::vector<qvguiSubtitleEntry> subtitles;
	s32 cutsceneShould, cutscenePlayer;
	s32 radialOpen, radialEdit, radialCramped, radialPlayers, radialSlotNum;
	f32 radialAlpha;
	Slot slots[9];
	std::vector<s32> sounds;
	std::vector<Prompt> prompts;
	u32 notifMask;
	std::vector<qvsocial_friend> friends;
	std::vector<u32> blocked;
	std::vector<const char *> newlyUnlocked;
	std::vector<achievement_def_t> achievements;
	const char *propLabel;
	s32 propHoldMs, propPressStyle;
};
extern State g;
void reset(void);

class HudTest : public guitest::GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		reset();
		qvguiHudReset();
		qvguiKillfeedClear();
		qvguiToastInit();
		qvguiAchievementToastClear();
	}
	void TearDown() override
	{
		qvguiToastShutdown();
		qvguiAchievementToastClear();
		qvguiKillfeedClear();
		GuiTest::TearDown();
	}
	/* A player row with that name and score. */
	ranking playerRow(s32 i, const char *name, s32 score)
	{
		snprintf(g.chrs[i].name, sizeof(g.chrs[i].name), "%s", name);
		ranking r = {};
		r.mpchr = &g.chrs[i];
		r.score = score;
		return r;
	}
	ImGuiWindow *drawn(const char *name)
	{
		ImGuiWindow *w = ImGui::FindWindowByName(name);
		return w && w->Active ? w : nullptr;
	}
};

} // namespace hudfake

#endif
