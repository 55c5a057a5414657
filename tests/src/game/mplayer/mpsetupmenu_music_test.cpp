// The soundtrack dialogs' handlers over the match's real track list and
// playlist: one tune (a track or random, the selected row), several tunes
// (a start-button confirmation changes no tick box; enable all and disable
// all), the boss file flagged on every change and the faster menu music
// while the tune list is open. Bank texts come from the langGet wrap of
// mpsetupmenu_limits_test.cpp ("T<id>\n").
#include <gtest/gtest.h>

#include <string>

#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/music.h"
#include "lib/vars.h"

namespace {

struct MpSetupMenuMusic : ::testing::Test {
	void SetUp() override
	{
		mpSetUsingMultipleTunes(0);
		g_Vars.modifiedfiles = 0;
	}
	void TearDown() override { mpSetUsingMultipleTunes(0); }
	static uintptr_t list(s32 op, uintptr_t value = 0, s32 aux = 0)
	{
		menuitem item(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpSelectTuneListHandler);
		handlerdata d = {};
		d.list.value = value;
		d.list.aux = aux;
		const uintptr_t r = mpSelectTuneListHandler(op, &item, &d);
		return op == MENUOP_GETOPTIONCOUNT || op == MENUOP_GETSELECTEDINDEX ? d.list.value : r;
	}
};

} // namespace

TEST_F(MpSetupMenuMusic, OneTuneChoosesATrackOrRandomAndSelectsIt)
{
	const s32 n = mpGetNumUnlockedTracks();
	ASSERT_GT(n, 1) << "the base tracks";
	EXPECT_EQ((uintptr_t)(n + 1), list(MENUOP_GETOPTIONCOUNT));
	EXPECT_EQ("T22694\n", std::string((const char *)list(MENUOP_GETOPTIONTEXT, n)));
	list(MENUOP_SET, 1);
	EXPECT_EQ(1, mpGetCurrentTrackSlotNum());
	EXPECT_EQ(1u, list(MENUOP_GETSELECTEDINDEX));
	EXPECT_EQ(std::string(mpGetTrackName(1)), std::string(mpMenuTextCurrentTrack(nullptr)));
	EXPECT_EQ(0x02u, g_Vars.modifiedfiles & 0x02u);
	list(MENUOP_SET, n);
	EXPECT_LT(mpGetCurrentTrackSlotNum(), 0);
	EXPECT_EQ((uintptr_t)n, list(MENUOP_GETSELECTEDINDEX));
	EXPECT_EQ("T20547\n", std::string(mpMenuTextCurrentTrack(nullptr)));
	EXPECT_EQ("T20548\n", std::string(mpMenuTextSelectTuneOrTunes(nullptr)));
}

TEST_F(MpSetupMenuMusic, SeveralTunesTickTracksAndTheStartButtonLeavesThem)
{
	const s32 n = mpGetNumUnlockedTracks();
	ASSERT_GT(n, 1);
	menuitem box(MENUITEMTYPE_CHECKBOX, 0, 0, menuref(), menuref(), menuhandlerMpMultipleTunes);
	handlerdata on = {};
	on.checkbox.value = 1;
	menuhandlerMpMultipleTunes(MENUOP_SET, &box, &on);
	EXPECT_EQ(1u, menuhandlerMpMultipleTunes(MENUOP_GET, &box, &on));
	EXPECT_EQ(0x02u, g_Vars.modifiedfiles & 0x02u);
	EXPECT_EQ("T20546\n", std::string(mpMenuTextCurrentTrack(nullptr)));
	EXPECT_EQ("T20549\n", std::string(mpMenuTextSelectTuneOrTunes(nullptr)));
	EXPECT_EQ((uintptr_t)(n + 3), list(MENUOP_GETOPTIONCOUNT));
	EXPECT_EQ((uintptr_t)-1, list(MENUOP_GETSELECTEDINDEX));

	list(MENUOP_SET, (uintptr_t)(n + 1)); // disable all
	for (s32 i = 0; i < n; i++) {
		EXPECT_EQ(0u, list(MENUOP_GETOPTIONCHECKED, (uintptr_t)i)) << i;
	}
	list(MENUOP_SET, 0);
	EXPECT_EQ(1u, list(MENUOP_GETOPTIONCHECKED, 0));
	list(MENUOP_SET, 0, 1); // confirmed with start
	EXPECT_EQ(1u, list(MENUOP_GETOPTIONCHECKED, 0));
	list(MENUOP_SET, (uintptr_t)n); // enable all
	for (s32 i = 0; i < n; i++) {
		EXPECT_EQ(1u, list(MENUOP_GETOPTIONCHECKED, (uintptr_t)i)) << i;
	}
}

TEST_F(MpSetupMenuMusic, TheTuneListSpeedsTheMenuMusicWhileOpen)
{
	menudialogMpSelectTune(MENUOP_DIALOGOPEN, &g_MpSelectTunesMenuDialog, nullptr);
	EXPECT_EQ(80, g_MusicInterval240);
	menudialogMpSelectTune(MENUOP_DIALOGCLOSE, &g_MpSelectTunesMenuDialog, nullptr);
	EXPECT_EQ(15, g_MusicInterval240);
}
