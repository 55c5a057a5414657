// The GUI bridge's rows over the game's records: player configurations,
// the team tables and saved names, the radar box, the end-screen label and
// actions, the control options, the subtitle filter, the prompt rules, the
// radial menu's pulse, the console menu dump and the training rows. This
// program carries no HUD library, so it owns the HUD message table and the
// radar centre the bridge reads.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "bootsvc.h"
#include "gamesettings.h"
#include "game/activemenu.h"
#include "game/bossfile.h"
#include "game/hudmsg.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "launchsvc.h"
#include "log_fixture.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvgui_bridge.h"

extern "C" {
// These need C linkage, because the bridge refers to them by their unmangled names. They start out
// null or zero, and the fixture below points the table at its own array for the length of one
// test.
struct hudmessage *g_HudMessages = nullptr;
s32 g_NumHudMessages = 0;
s32 g_RadarX = 0;
s32 g_RadarY = 0;
}

namespace {

/* A fresh single-player match state: player 0 current, nothing on screen. */
struct BridgeState : ::testing::Test {
	// googletest builds a new fixture object for each test, so this player and the messages start
	// zeroed whatever an earlier test wrote to them.
	player me{};
	hudmessage msgs[8]{};

	void SetUp() override
	{
		// All the slots are cleared, not just the first, because a second non-null slot changes
		// the subtitle filter and the local player count.
		memset(&g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.players[0] = &me;
		g_Vars.currentplayer = &me;
		g_Vars.currentplayernum = 0;
		g_Vars.tickmode = TICKMODE_NORMAL;
		g_Vars.in_cutscene = 0;
		// Starts at zero so that a bit found here later was set by the call under test.
		g_Vars.modifiedfiles = 0;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.stagenum = 0x1;
		g_MpPlayerNum = 0;
		memset(&g_MpSetup, 0, sizeof(g_MpSetup));
		memset(&g_BossFile.teamnames, 0, sizeof(g_BossFile.teamnames));
		memset(&g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memset(msgs, 0, sizeof(msgs));
		g_HudMessages = msgs;
		g_NumHudMessages = 8;
	}
	void TearDown() override
	{
		// These globals point into the fixture object, which is destroyed after this, so they must
		// not outlive the test.
		g_Vars.players[0] = nullptr;
		g_Vars.currentplayer = nullptr;
		g_HudMessages = nullptr;
		g_NumHudMessages = 0;
	}
	// Fills slot i with a message that passes every rule of the snapshot by default. The reference
	// returned lets a test spoil a single property, such as the state or opacity, so that only one
	// rule can reject the message.
	hudmessage &subtitle(s32 i, const char *text, u32 type = HUDMSGTYPE_INGAMESUBTITLE, s32 pn = 0)
	{
		hudmessage &m = msgs[i];
		m.state = HUDMSGSTATE_SHOWING;
		m.opacity = 200;
		m.type = type;
		m.playernum = pn;
		m.textcolour = 0x11223344;
		snprintf(m.text, sizeof(m.text), "%s", text);
		return m;
	}
};

TEST_F(BridgeState, PlayerConfigNamesAreCutAndOutOfRangePlayersIgnored)
{
	mpPlayerConfigSetName(3, "ABCDEFGHIJKLMNOPQRST");
	// Fourteen of the twenty letters are kept, A to N.
	EXPECT_STREQ(mpPlayerConfigGetName(3), "ABCDEFGHIJKLMN");
	mpPlayerConfigSetName(16, "nobody");
	mpPlayerConfigSetName(-1, "nobody");
	EXPECT_STREQ(mpPlayerConfigGetName(16), "");
	// Scans the whole array, so an index of 16 or -1 that was wrapped or clamped onto a real row
	// would show up here.
	for (const mpplayerconfig &c : g_PlayerConfigsArray) {
		EXPECT_STRNE(c.base.name, "nobody");
	}
	EXPECT_EQ(mpPlayerConfigGetHead(16), 0);
	EXPECT_STREQ(mpPlayerConfigGetBodyId(99), "");
}

TEST_F(BridgeState, TeamTableClampsHighTeamsToTheLastRow)
{
	// Teams 6 and 7 have rows of their own; 8, 9 and 255 must all give the row of team 7, in both
	// the name and the colour.
	struct Case {
		s32 team;
		const char *name;
		u32 colour;
	} cases[] = {
		{0, "Red", 0xFF5555FF}, {6, "Grey", 0x999999FF}, {7, "White", 0xFFFFFFFF},
		{8, "White", 0xFFFFFFFF}, {9, "White", 0xFFFFFFFF}, {255, "White", 0xFFFFFFFF},
	};
	for (const Case &c : cases) {
		EXPECT_STREQ(qvguiHudGetTeamName(c.team), c.name) << c.team;
		EXPECT_EQ(qvguiHudGetTeamColor(c.team), c.colour) << c.team;
	}
}

TEST_F(BridgeState, SavedTeamNamesKeepElevenCharactersAndTheirNewline)
{
	qvguiMpsTeamNameSet(2, "Wolfs");
	// Compares all twelve bytes of the record, not just the text: five letters, the newline and
	// six zeros.
	EXPECT_EQ(memcmp(g_BossFile.teamnames[2], "Wolfs\n\0\0\0\0\0\0", 12), 0);
	EXPECT_EQ(g_Vars.modifiedfiles & 0x2, 0x2u);
	qvguiMpsTeamNameSet(3, "ElevenChars");
	EXPECT_EQ(memcmp(g_BossFile.teamnames[3], "ElevenChars\0", 12), 0) << "no room for the newline";
	qvguiMpsTeamNameSet(4, "FarTooLongForTheRecord");
	// Twenty-two characters are cut to the first eleven, and the twelfth byte stays the
	// terminator.
	EXPECT_EQ(memcmp(g_BossFile.teamnames[4], "FarTooLongF\0", 12), 0);

	char buf[32];
	qvguiMpsTeamNameGet(2, buf, sizeof(buf));
	EXPECT_STREQ(buf, "Wolfs");
	qvguiMpsTeamNameGet(3, buf, sizeof(buf));
	EXPECT_STREQ(buf, "ElevenChars");
	// A size of 4 holds three characters and the terminator.
	qvguiMpsTeamNameGet(3, buf, 4);
	EXPECT_STREQ(buf, "Ele") << "the buffer's size bounds the copy";
	// With a size of zero not even a terminator may be written, so the old text has to survive.
	// The null buffer after it has nothing to compare; returning at all is the check.
	strcpy(buf, "keep");
	qvguiMpsTeamNameGet(3, buf, 0);
	EXPECT_STREQ(buf, "keep");
	qvguiMpsTeamNameGet(3, nullptr, 8);

	/* Team 8 and above reads as team 0; an out-of-range set stores nothing. */
	qvguiMpsTeamNameSet(0, "Zero");
	// EXPECT_EQ on character pointers compares addresses, so the getter must hand out team 0's own
	// record and not a copy. Note that this differs from the HUD table, where high teams go to the
	// last row.
	EXPECT_EQ(qvguiMppGetTeamName(9), g_BossFile.teamnames[0]);
	// The earlier sets left a bit here, so it is cleared first; a rejected set must not mark the
	// file as changed.
	g_Vars.modifiedfiles = 0;
	qvguiMpsTeamNameSet(8, "Nope");
	EXPECT_EQ(g_Vars.modifiedfiles, 0u);
}

TEST_F(BridgeState, RadarRectangleInFractionsOfTheViewOnlyWhileTheRadarShows)
{
	// The outputs start at 1 so that a sum of zero proves the failing call wrote them.
	f32 x = 1, y = 1, w = 1, h = 1;
	EXPECT_EQ(qvguiHudGetRadarRect(&x, &y, &w, &h), 0) << "no match running";
	EXPECT_EQ(x + y + w + h, 0.0f);

	g_Vars.normmplayerisrunning = 1;
	// Bit 0x4 here shows the radar, while the same bit in the match setup's options hides it. The
	// two fields must not be mixed up.
	g_PlayerConfigsArray[0].base.displayoptions = 0x4;
	viSetViewSize(320, 240);
	g_RadarX = 160;
	g_RadarY = 120;
	ASSERT_EQ(qvguiHudGetRadarRect(&x, &y, &w, &h), 1);
	// The rectangle is a 36 by 36 square round the centre (160, 120). Its left edge is 142 / 320 =
	// 0.44375, its top 102 / 240 = 0.425, and its size 36 / 320 = 0.1125 by 36 / 240 = 0.15.
	EXPECT_FLOAT_EQ(x, 0.44375f);
	EXPECT_FLOAT_EQ(y, 0.425f);
	EXPECT_FLOAT_EQ(w, 0.1125f);
	EXPECT_FLOAT_EQ(h, 0.15f);

	// Each row breaks one condition of a radar that otherwise shows. The lambdas capture nothing,
	// so they convert to plain function pointers.
	struct Hide {
		const char *why;
		void (*apply)(player *);
	} hides[] = {
		{"radar off in the setup", [](player *) { g_MpSetup.options |= 0x4; }},
		{"in the multiplayer menu", [](player *p) { p->mpmenuon = 1; }},
		{"dead", [](player *p) { p->isdead = 1; }},
		{"display option off", [](player *) { g_PlayerConfigsArray[0].base.displayoptions = 0; }},
	};
	for (const Hide &c : hides) {
		// Everything a case can touch is put back before the next one; otherwise an earlier reason
		// could go on hiding the radar and the later cases would prove nothing.
		player saved = me;
		const u32 options = g_MpSetup.options;
		c.apply(&me);
		EXPECT_EQ(qvguiHudIsRadarVisible(), 0) << c.why;
		EXPECT_EQ(qvguiHudGetRadarRect(&x, &y, &w, &h), 0) << c.why;
		me = saved;
		g_MpSetup.options = options;
		g_PlayerConfigsArray[0].base.displayoptions = 0x4;
	}
}

TEST_F(BridgeState, NextMissionLabelAndPresenceFollowTheStage)
{
	g_Vars.stagenum = 0x2A;
	g_MissionConfig.stageindex = 20;
	EXPECT_STREQ(qvguiEndscreenNextMissionLabel(), "Credits");
	EXPECT_EQ(qvguiEndscreenHasNextMission(), 1);
	// The label depends on the stage, but the presence depends on the mission index too. Stage
	// 0x09 at index 20 has no next mission, while the same stage at index 15 has one.
	g_Vars.stagenum = 0x09;
	EXPECT_STREQ(qvguiEndscreenNextMissionLabel(), "Next Mission");
	EXPECT_EQ(qvguiEndscreenHasNextMission(), 0);
	g_MissionConfig.stageindex = 15;
	EXPECT_EQ(qvguiEndscreenHasNextMission(), 1);
}

TEST_F(BridgeState, ControlOptionBitOneIsStoredInverted)
{
	g_PlayerConfigsArray[0].options = 0;
	EXPECT_EQ(qvguiCdGetPlayerOption(0x2), 1) << "a clear stored bit reads as on";
	EXPECT_EQ(qvguiCdGetPlayerOption(0x4), 0);
	qvguiCdSetPlayerOption(0x2, 0);
	qvguiCdSetPlayerOption(0x4, 1);
	// Turning option 0x2 off stores a set bit and turning 0x4 on stores a set bit as well, so 0x2
	// | 0x4 = 0x6.
	EXPECT_EQ(g_PlayerConfigsArray[0].options, 0x6);
	EXPECT_EQ(g_Vars.modifiedfiles & 0x1, 0x1u);
	g_MpPlayerNum = 12;
	EXPECT_EQ(qvguiCdGetPlayerOption(0x4), 1) << "a viewer above 7 reads as player 0";

	qvguiCdSetControlMode(5, 8);
	EXPECT_EQ(qvguiCdGetControlMode(5), 8);
	// Player 5's mode reads back under its own number, but its extended flag is found in row 1 of
	// the other table. Mode 8 sets the flag and mode 2, below, clears it.
	EXPECT_EQ(g_PlayerExtCfg[1].extcontrols, 1);
	// A negative player is taken as player 0.
	qvguiCdSetControlMode(-3, 2);
	EXPECT_EQ(qvguiCdGetControlMode(0), 2);
	EXPECT_EQ(g_PlayerExtCfg[0].extcontrols, 0);
}

TEST_F(BridgeState, SubtitleSnapshotKeepsOnlyDrawableSubtitlesOfThisPlayer)
{
	subtitle(0, "   \t ");                         /* blank: skipped, no capacity used */
	subtitle(1, "first").glowcolour = 0x55;
	subtitle(2, "faded").opacity = 0;
	subtitle(3, "queued").state = HUDMSGSTATE_QUEUED;
	subtitle(4, "cutscene", HUDMSGTYPE_CUTSCENESUBTITLE); /* not in the cutscene mode */
	subtitle(5, "pickup", 2);
	// Rejected for its player number alone: with one player present, another valid player's
	// subtitle would be shown.
	subtitle(6, "bad player", HUDMSGTYPE_INGAMESUBTITLE, 8);
	subtitle(7, "second");
	qvguiSubtitleEntry out[2];
	// The junk fill makes the zero checks on is_cutscene and the reserved bytes meaningful, since
	// they can only pass if the snapshot writes those bytes.
	memset(out, 0xAB, sizeof(out));
	ASSERT_EQ(qvguiSubtitlesSnapshot(out, 2), 2);
	EXPECT_STREQ(out[0].text, "first");
	EXPECT_EQ(out[0].glowcolour, 0x55u);
	EXPECT_EQ(out[0].textcolour, 0x11223344u);
	EXPECT_EQ(out[0].opacity, 200);
	EXPECT_EQ(out[0].is_cutscene, 0);
	EXPECT_EQ(out[0].reserved[0] | out[0].reserved[1], 0);
	EXPECT_STREQ(out[1].text, "second");

	// Cutscene mode adds the cutscene type without dropping the in-game one. Entries come in table
	// order, so slots 1 and 4 fill the two places and "second" in slot 7 no longer fits.
	g_Vars.tickmode = TICKMODE_CUTSCENE;
	ASSERT_EQ(qvguiSubtitlesSnapshot(out, 2), 2);
	EXPECT_STREQ(out[1].text, "cutscene");
	EXPECT_EQ(out[1].is_cutscene, 1);

	EXPECT_EQ(qvguiSubtitlesSnapshot(out, 0), 0);
	EXPECT_EQ(qvguiSubtitlesSnapshot(nullptr, 4), 0);
}

TEST_F(BridgeState, OtherPlayersSubtitlesOnlyWithASinglePlayer)
{
	subtitle(0, "theirs", HUDMSGTYPE_INGAMESUBTITLE, 1);
	qvguiSubtitleEntry out[4];
	EXPECT_EQ(qvguiSubtitlesSnapshot(out, 4), 1) << "one player: another player's subtitle shows";
	player other{};
	// Filling a second player slot is what switches the filter on; the message itself is
	// unchanged.
	g_Vars.players[1] = &other;
	EXPECT_EQ(qvguiSubtitlesSnapshot(out, 4), 0) << "split screen: only my own";
	// The second player goes first, so that the zero below comes from the missing table and not
	// from the filter. The message count is still 8, so the null pointer alone must stop the walk.
	g_Vars.players[1] = nullptr;
	g_HudMessages = nullptr;
	EXPECT_EQ(qvguiSubtitlesSnapshot(out, 4), 0) << "no table";
}

TEST_F(BridgeState, PromptRulesForPauseCutscenesAndTheTrainingIntro)
{
	EXPECT_EQ(qvguiCiIntroBlocksInteractPrompt(), 0);
	EXPECT_EQ(qvguiCutsceneSkipPromptShouldRender(), 0);
	g_Vars.tickmode = TICKMODE_CUTSCENE;
	EXPECT_EQ(qvguiCiIntroBlocksInteractPrompt(), 1);
	EXPECT_EQ(qvguiCutsceneSkipPromptShouldRender(), 1);
	me.pausemode = 1;
	EXPECT_EQ(qvguiCutsceneSkipPromptShouldRender(), 0) << "paused: no skip prompt";
	// Pausing hides the skip prompt only; the interact prompt stays blocked for as long as the
	// cutscene mode lasts.
	EXPECT_EQ(qvguiCiIntroBlocksInteractPrompt(), 1);
	me.pausemode = 0;
	g_Vars.tickmode = TICKMODE_NORMAL;

	g_Vars.stagenum = 0x26;
	g_Vars.cutsceneskip60ths = 0;
	g_Vars.lvframenum = 30;
	EXPECT_EQ(qvguiCiIntroBlocksInteractPrompt(), 1) << "first 30 frames of the training stage";
	g_Vars.lvframenum = 31;
	EXPECT_EQ(qvguiCiIntroBlocksInteractPrompt(), 0);
	// A running skip counter blocks the prompt even past frame 30, but only on stage 0x26: on
	// stage 0x1 the same counter has no effect.
	g_Vars.cutsceneskip60ths = 1;
	EXPECT_EQ(qvguiCiIntroBlocksInteractPrompt(), 1);
	g_Vars.stagenum = 0x1;
	EXPECT_EQ(qvguiCiIntroBlocksInteractPrompt(), 0);

	g_Vars.currentplayernum = 9;
	EXPECT_EQ(qvguiCutsceneSkipPromptPlayer(), 0);
}

TEST_F(BridgeState, RadialMenuModesAndSelectionPulse)
{
	me.activemenumode = 0;
	EXPECT_EQ(qvguiActiveMenuIsOpen(), 0);
	me.activemenumode = 2;
	EXPECT_EQ(qvguiActiveMenuIsOpen(), 1);
	EXPECT_EQ(qvguiActiveMenuShouldSkipLegacyWheel(), 1);
	EXPECT_EQ(qvguiActiveMenuRadialIsEditMode(), 1);
	u8 r, g, b, a;
	qvguiActiveMenuRadialGetSelectionPulseRGBA(&r, &g, &b, &a);
	// The four channels are packed into one word so that a single check covers them: 0x4F for red,
	// green and blue, 0x7F for alpha. This edit-mode colour is checked without setting a pulse
	// phase.
	EXPECT_EQ((u32)r << 24 | (u32)g << 16 | (u32)b << 8 | a, 0x4F4F4F7Fu);
	me.activemenumode = 1;
	g_AmMenus[0].selpulse = 0.0f;
	qvguiActiveMenuRadialGetSelectionPulseRGBA(&r, &g, &b, &a);
	EXPECT_EQ(r, 255);
	EXPECT_EQ(g, 127);
	EXPECT_EQ(b, 127);
	EXPECT_EQ(a, 255);
	// The phase is a quarter turn. Green goes from 127 at phase 0 to 254 here, as 127 + 127 *
	// sin(phase) gives.
	g_AmMenus[0].selpulse = 1.5707964f;
	qvguiActiveMenuRadialGetSelectionPulseRGBA(&r, &g, &b, &a);
	EXPECT_EQ(g, 254);
	// An out-of-range slot must return before any of the null outputs is written.
	EXPECT_EQ(qvguiActiveMenuRadialQuerySlot(9, 640, 480, nullptr, nullptr, nullptr, nullptr, 0, nullptr), 0);
	EXPECT_EQ(qvguiActiveMenuRadialGetLocalPlayerCount(), 1);
}

TEST_F(BridgeState, DialogTitlesAndTheMenuDump)
{
	menudialogdef literal{};
	literal.flags = MENUDIALOGFLAG_LITERALTITLE;
	literal.title = "Pick One";
	menudialogdef none{};
	menudialogdef dynamic{};
	// Without the literal flag the title is not taken as text, so this number gives the
	// placeholder.
	dynamic.title = 23040;
	EXPECT_STREQ(qvguiDebugResolveLegacyDialogTitle(nullptr), "?");
	EXPECT_STREQ(qvguiDebugResolveLegacyDialogTitle(&literal), "Pick One");
	EXPECT_STREQ(qvguiDebugResolveLegacyDialogTitle(&none), "");
	EXPECT_STREQ(qvguiDebugResolveLegacyDialogTitle(&dynamic), "<dynamic title>");

	menu &m = g_Menus[0];
	// The fixture does not reset the menus, so the test saves this one and restores it on its last
	// line. The checks between are EXPECTs, because a failing ASSERT would return early and leave
	// pointers to dead locals behind.
	const menu saved = m;
	memset(&m, 0, sizeof(m));
	m.dialogs[0].definition = &literal;
	m.numdialogs = 1;
	m.depth = 1;
	m.curdialog = &m.dialogs[0];
	m.layers[0].numsiblings = 1;
	m.layers[0].siblings[0] = &m.dialogs[0];
	char buf[1024];
	qvguiDebugFormatLegacyMenuInfo(buf, sizeof(buf));
	const std::string text = buf;
	// A position of 0 means the dump starts with this text. The match stops before the dialog's
	// address, which differs between runs.
	EXPECT_EQ(text.find("Player 0: numdialogs=1 depth=1 curdialog="), 0u) << text;
	EXPECT_NE(text.find("Current title: Pick One\nLayer[0]: numsiblings=1 cursibling=0\n  sibling[0]: Pick One\n"),
		std::string::npos)
		<< text;

	/* Lines that do not fit are left out whole; a tiny buffer is not touched. */
	char small[64];
	qvguiDebugFormatLegacyMenuInfo(small, sizeof(small));
	EXPECT_EQ(std::string(small).find("Layer"), std::string::npos) << small;
	// Ending in a newline shows that the last line written is a complete one.
	EXPECT_EQ(small[strlen(small) - 1], '\n');
	char tiny[31] = "untouched";
	qvguiDebugFormatLegacyMenuInfo(tiny, sizeof(tiny));
	EXPECT_STREQ(tiny, "untouched");
	m = saved;
}

TEST_F(BridgeState, SetupAccessorsAndMedals)
{
	qvguiMpSetupSetArena(0x22, "base:arena_defection");
	EXPECT_EQ(qvguiPauseGetStagenum(), 0x22);
	EXPECT_STREQ(qvguiMpSetupGetStageId(), "base:arena_defection");
	// A null id must clear the stored one, not leave the previous arena's id beside the new stage
	// number.
	qvguiMpSetupSetArena(3, nullptr);
	EXPECT_STREQ(qvguiMpSetupGetStageId(), "");
	g_MpSetup.options = 0x2;
	EXPECT_EQ(qvguiHudIsTeamsEnabled(), 1);
	g_PlayerConfigsArray[0].killmastermedals = 4;
	g_PlayerConfigsArray[0].survivormedals = 9;
	// Index 0 reads the killmaster count and index 3 the survivor count; 4 is past the last medal
	// and gives 0.
	EXPECT_EQ(qvguiPcPlayerConfigGetMedalCount(0), 4);
	EXPECT_EQ(qvguiPcPlayerConfigGetMedalCount(3), 9);
	EXPECT_EQ(qvguiPcPlayerConfigGetMedalCount(4), 0);
	g_PlayerConfigsArray[0].title = 3;
	g_PlayerConfigsArray[0].newtitle = 4;
	EXPECT_EQ(qvguiEndscreenTitleChanged(), 1);
	qvguiPauseSetPlayerAborted();
	EXPECT_EQ(me.aborted, 1);
}

} // namespace

namespace {

TEST(BridgeTraining, VehicleBiosHaveTheirModelFileNumbersInOrder)
{
	// Entry i belongs to index 14 + i, so the valid range is 14 to 22. The loop below tries 13 and
	// 23, its nearest neighbours on both sides.
	const s32 expected[] = {200, 215, 213, 212, 151, 566, 1201, 830, 575};
	for (s32 i = 0; i < 9; i++) {
		EXPECT_EQ(qvguiTrHangarVehicleFilenum(14 + i), expected[i]) << 14 + i;
	}
	for (s32 index : {-1, 0, 13, 23, 99}) {
		EXPECT_EQ(qvguiTrHangarVehicleFilenum(index), 0) << index;
	}
}

TEST(BridgeTraining, WithoutTheTrainingPiecesEveryRowIsNeutral)
{
	EXPECT_EQ(qvguiTrFrNumWeaponsAvailable(), 0);
	EXPECT_STREQ(qvguiTrFrWeaponDescription(), "");
	EXPECT_STREQ(qvguiTrBioChrName(0), "");
	EXPECT_EQ(qvguiTrHangarSlotIsLocation(0), 0);
	EXPECT_STREQ(qvguiTrHangarCurrentSubheading(), "");
	EXPECT_EQ(qvguiTrHangarCurrentVehicleCatalogId(), nullptr);
	// Both start non-null, so the nulls afterwards show that the call cleared them.
	const char *head = "x", *body = "y";
	qvguiTrBioGetCurrentChrCatalogIds(&head, &body);
	EXPECT_EQ(head, nullptr);
	EXPECT_EQ(body, nullptr);
	qvguiTrDtSetSlot(-4);
	EXPECT_EQ(qvguiTrDtGetSlot(), 0);
	// A holo session trains without a gadget, whatever its slot.
	for (const s32 slot : {0, 3}) {
		qvguiTrHtSetSlot(slot);
		EXPECT_EQ(qvguiTrHtCurrentWeaponFilenum(), 0) << slot;
		EXPECT_EQ(qvguiTrHtCurrentWeaponCatalogId(), nullptr) << slot;
	}
}

} // namespace

namespace {

TEST_F(BridgeState, EndScreenActionsLogBeforeTheyAct)
{
	g_MissionConfig.stageindex = 20;
	g_Vars.stagenum = 0x09;
	// A mark is taken just before each action, so that its lines are counted apart from those of
	// the actions before it.
	LogMark m;
	qvguiEndscreenNextMission();
	EXPECT_EQ(m.count("GAMELOOP.CAMPAIGN: endscreen NEXT_MISSION ignored at stageindex=20 stage=0x09"), 1u);
	EXPECT_EQ(m.count("TRANSITION.STAGE.PREP"), 0u) << "an ignored next mission does nothing";

	g_Vars.stagenum = 0x2A;
	// Set so that the zero checked below shows the credits action ending the pause.
	g_MpSetup.paused = 1;
	LogMark credits;
	qvguiEndscreenNextMission();
	EXPECT_EQ(credits.count("GAMELOOP.CAMPAIGN: endscreen CREDITS (from final campaign stageindex=20 stage=0x2a)"), 1u);
	EXPECT_EQ(credits.count("TRANSITION.STAGE.PREP reason='endscreen credits' flags=0x02"), 1u);
	EXPECT_EQ(g_MpSetup.paused, 0);

	LogMark retry;
	qvguiEndscreenStartMission();
	EXPECT_EQ(retry.count("GAMELOOP.CAMPAIGN: endscreen RETRY mission (netmode=0 iscoop=0 isanti=0)"), 1u);
	EXPECT_EQ(retry.count("TRANSITION.STAGE.PREP reason='endscreen retry' flags=0x02"), 1u);

	LogMark room;
	qvguiEndscreenExitToRoom();
	const auto lines = room.lines();
	// Guards the access to lines[0]. The action's own line must come first, ahead of its two
	// transition lines, one with flags 0x01 and one with 0x02.
	ASSERT_GE(lines.size(), 3u);
	EXPECT_NE(lines[0].find("GAMELOOP.MP: endscreen EXIT_TO_ROOM (manifest="), std::string::npos) << lines[0];
	EXPECT_EQ(room.count("TRANSITION.STAGE.PREP reason='endscreen exit to room' flags=0x01"), 1u);
	EXPECT_EQ(room.count("TRANSITION.STAGE.PREP reason='endscreen exit to room' flags=0x02"), 1u);
}

} // namespace
