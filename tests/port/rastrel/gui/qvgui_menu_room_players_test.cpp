// The room's player panel on the headless GUI over the real match
// configuration and catalog (the test's own bodies, heads and bot presets):
// the team sort presets, the bot selection (click, Ctrl, Shift with and
// without an anchor), the rows and their order, Add, Fill and Remove under
// the simulant limit, leader-only editing, the page jump over team groups,
// the Bot Settings modal (never a slot that is not a bot, presets clamped to
// the sliders, saving a preset) and the change-character modal. The room
// frame's services, the lobby rows, the preset writer and the menu sounds
// are the test's through the linker's wrapping (gui_room_players.cmake).
#include "qvgui_fixture.h"

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "matchconfig.h"
#include "qvgui_bridge.h"
#include "qvgui_lobby_texts.h"
#include "qvgui_menu_room_internal.h"

using lobbytest::Drawn;

namespace {

// One call of the wrapped preset writer, copied into strings so that a test can compare it after
// the caller's buffers are gone. The writer's last two arguments are not kept.
struct Saved {
	std::string name, baseType, category;
	f32 accuracy, reactionTime, aggression;
};

// State shared by the wrapped functions and the tests. A test sets the inputs (solo, players,
// jump) before it renders; the wraps count or record what the panel asks for. The fixture replaces
// the whole object before and after each test, so counters can be compared with absolute values.
struct Fake {
	bool solo = false;
	std::vector<lobbyplayer_view> players;
	s32 dirty = 0;
	// A one-shot request: the wrapped take function returns it once and leaves 0 behind.
	s32 jump = 0;
	s32 focusedRowCalls = 0;
	bool overrideActive = false;
	s32 captures = 0;
	std::vector<s32> sounds;
	std::vector<Saved> saved;
};
Fake g_F;

} // namespace

extern "C" {
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
// The name is the mangled form of ImGui::TextUnformatted(const char *, const char *), which the
// linker's wrapping matches literally; a change to the parameter types would need another name
// here and in the __real_ declaration.
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	ImGuiWindow *w = ImGui::GetCurrentWindow();
	// Recorded before the real call, because drawing the text advances the cursor and the position
	// would then be that of the next item. The colour is the style's text colour at this moment,
	// so pushed colours are seen.
	lobbytest::g_Drawn.push_back({ end ? std::string(text, end) : std::string(text),
		ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetCursorScreenPos(), w ? w->Name : "", false, -1.0f });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
// ImDrawList::AddText is a member function, so its object arrives as an explicit first parameter
// in this C-style signature. A draw list call carries no window, hence the empty window name, and
// the true flag tells these entries from the ones TextUnformatted records.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	lobbytest::g_Drawn.push_back({ e ? std::string(b, e) : std::string(b), col, pos, "", true, -1.0f });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

// Counts inactive entries too, while the info call below refuses them. With four players of which
// one is inactive, the panel is told 4 but gets only three views.
s32 __wrap_lobbyGetPlayerCount(void) { return (s32)g_F.players.size(); }
s32 __wrap_lobbyGetPlayerInfo(s32 i, lobbyplayer_view *out)
{
	if (i < 0 || i >= (s32)g_F.players.size() || !out || !g_F.players[i].active) {
		return 0;
	}
	*out = g_F.players[i];
	return 1;
}
const char *__wrap_lobbyGetPlayerHeadId(s32) { return ""; }
const char *__wrap_lobbyGetPlayerBodyId(s32) { return ""; }
void __wrap_menuPlaySound(s32 id) { g_F.sounds.push_back(id); }
void __wrap_qvguiCharPreviewRequest(const char *, const char *) {}
s32 __wrap_botVariantSave(const char *name, const char *baseType, f32 accuracy, f32 reactionTime, f32 aggression,
	const char *category, const char *, const char *)
{
	// Recorded first, then registered below under "custom:" plus the name, so a preset saved as
	// "keen" can be found in the catalog as "custom:keen" by the same running panel.
	g_F.saved.push_back({ name, baseType, category, accuracy, reactionTime, aggression });
	assetCatalogRegisterBotVariant((std::string("custom:") + name).c_str(), baseType, accuracy, reactionTime,
		aggression);
	return 1;
}

// The room frame's side (C++ names).
bool __wrap__Z10roomIsSolov(void) { return g_F.solo; }
void __wrap__Z21roomMarkSettingsDirtyv(void) { g_F.dirty++; }
// Reading consumes the jump, so one request set by a test is delivered to one call even when
// several frames are rendered afterwards.
s32 __wrap__Z25roomTakePlayerSectionJumpv(void)
{
	const s32 j = g_F.jump;
	g_F.jump = 0;
	return j;
}
void __wrap__Z28roomRememberFocusedPlayerRowv(void) { g_F.focusedRowCalls++; }
void __wrap__Z25roomRememberFocusedRegion15RoomFocusRegion(RoomFocusRegion) {}
// Reduced to a right click on the last item, which is how the tests open context menus.
bool __wrap__Z36roomContextPopupRequestedForLastItemv(void)
{
	return ImGui::IsItemClicked(ImGuiMouseButton_Right);
}
void __wrap__Z19lobbyPortraitsResetv(void) {}
void __wrap__Z18lobbyPortraitsSynci(s32) {}
void __wrap__Z18lobbyPortraitsTicki(s32) {}
// Texture 0 with full alpha: there is no portrait image, but the caller's alpha is still written
// so that it does not read an unset value.
u32 __wrap__Z20lobbyPortraitTextureiPf(s32, f32 *alpha)
{
	if (alpha) {
		*alpha = 1.0f;
	}
	return 0;
}
bool __wrap__Z22roomCharOverrideActivev(void) { return g_F.overrideActive; }
void __wrap__Z23roomCharOverrideRestorev(void) { g_F.overrideActive = false; }
// Counts each call without looking at overrideActive, so a test that expects one capture also
// proves that the panel called it just once.
void __wrap__Z31roomCharOverrideCaptureIfNeededv(void)
{
	g_F.captures++;
	g_F.overrideActive = true;
}
}

namespace {

constexpr s32 W = 1280;
constexpr s32 H = 1000;

// A lobby row that is active and in state 3, which the panel words as "ready". A test that needs
// another state or an inactive row changes the returned copy.
lobbyplayer_view player(const char *name, u8 team, bool leader = false, bool local = false)
{
	lobbyplayer_view v = {};
	v.active = 1;
	v.isLeader = leader;
	v.isLocal = local;
	v.team = team;
	v.state = 3;
	snprintf(v.name, sizeof(v.name), "%s", name);
	return v;
}

// Two heads and two bodies are enough for the character tests to change from one to the other. The
// 160 and 161 passed with the bodies are the numbers the heads were registered under.
void fillCatalog(void)
{
	assetCatalogInit();
	assetCatalogRegisterHead("base:head_zed", 160, 0);
	assetCatalogRegisterHead("base:head_amber", 161, 0);
	for (asset_entry *e : { assetCatalogRegisterBody("base:body_mariner", 170, 0, 160, 0),
			 assetCatalogRegisterBody("base:body_ghost", 171, 0, 161, 0) }) {
		e->mp_index = -1;
	}
}

class RoomPlayers : public guitest::GuiTest {
protected:
	// The catalog is filled before the match configuration is set up and the first frame is drawn.
	// The sounds are cleared last, so that only those caused by the test's own steps remain.
	void SetUp() override
	{
		GuiTest::SetUp();
		g_F = Fake{};
		fillCatalog();
		matchConfigInit();
		roomPlayersReset();
		render();
		g_F.sounds.clear();
	}
	void TearDown() override
	{
		// A test may stop at a failed assertion while a modifier key is held; clearing the keys
		// ends that before the base class tears down.
		ImGui::GetIO().ClearInputKeys();
		roomPlayersReset();
		g_F = Fake{};
		GuiTest::TearDown();
	}
	// Draws the panel and then its modals inside one window, in one frame, so a popup requested by
	// the panel can appear in the same or the next frame. The leader flag is a parameter of each
	// frame, not a stored state: one frame drawn with the wrong value would show the other role's
	// controls.
	void render(bool leader = true)
	{
		lobbytest::renderFrame(W, H, [leader] {
			ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
			ImGui::SetNextWindowSize(ImVec2((f32)W, (f32)H));
			ImGui::Begin("room", nullptr,
				ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
					| ImGuiWindowFlags_NoSavedSettings);
			renderPlayerPanel(600.0f, 900.0f, leader);
			roomPlayersRenderModals(leader);
			ImGui::End();
		});
	}
	// Position, press and release each get a frame of their own. ImGui needs the item hovered
	// before the button goes down, and a button acts on the release, so merging the frames could
	// lose the click.
	void clickAt(ImVec2 p, s32 button = 0, bool leader = true)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(p.x, p.y);
		render(leader);
		io.AddMouseButtonEvent(button, true);
		render(leader);
		io.AddMouseButtonEvent(button, false);
		render(leader);
		// The recorder's last finished frame then shows what the click changed.
		render(leader);
	}
	/* Clicks the item labelled label in window ("" for popups), as a mouse would. */
	bool click(const char *window, const char *label, s32 button = 0, bool leader = true)
	{
		QvguiRecItem it;
		// The recorder's positions are those of a drawn frame, so a fresh one is drawn before the
		// search, with the same leader flag as the click that follows.
		render(leader);
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		// Aims at the middle of the item's recorded rectangle. A true result means only that the
		// item was found and clicked, not that it reacted: a disabled button gives true as well.
		clickAt(ImVec2((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f), button, leader);
		return true;
	}
	/* Clicks the row of the bot named name, with the given modifier keys held. */
	bool clickBot(const char *name, ImGuiKey mod = ImGuiKey_None, s32 button = 0, bool leader = true)
	{
		// Looks in the text already recorded and draws no frame first, so a test that changes the
		// slots directly has to render before it calls this.
		const Drawn *d = lobbytest::find(std::string("[BOT] ") + name);
		if (!d) {
			return false;
		}
		// The point is copied out before any further frame, since rendering changes g_Drawn and d
		// points into it. The few pixels of offset move it from the text's corner into the row.
		const ImVec2 p(d->pos.x + 4.0f, d->pos.y + 4.0f);
		ImGuiIO &io = ImGui::GetIO();
		// The modifier goes down before the click and stays down through press and release. The
		// extra frame after its release lets ImGui process the key-up, so the next plain click is
		// not taken for a Ctrl or Shift click.
		if (mod != ImGuiKey_None) {
			io.AddKeyEvent(mod, true);
		}
		clickAt(p, button, leader);
		if (mod != ImGuiKey_None) {
			io.AddKeyEvent(mod, false);
			render(leader);
		}
		return true;
	}
	/* The bots named by letters "a".. in slots 1.. (name, difficulty 2). */
	void addBots(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			char name[8];
			snprintf(name, sizeof(name), "%c", 'a' + i);
			// The result is the slot index, at least 1 because slot 0 is the human's. A failed
			// ASSERT in this helper leaves the helper only; the calling test continues and is
			// marked as failed.
			ASSERT_GE(matchConfigAddBot(0, 2, "base:body_mariner", "base:head_zed", name), 1);
		}
		render();
		render();
	}
	// Bot rows and team headings in drawing order, which is what the order tests compare.
	// Comparing rfind at position 0 with 0 is a starts-with test; human names match neither prefix
	// and are left out.
	static std::vector<std::string> rowTexts(void)
	{
		std::vector<std::string> out;
		for (const Drawn &d : lobbytest::g_Drawn) {
			if (d.text.rfind("[BOT] ", 0) == 0 || d.text.rfind("-- Team", 0) == 0) {
				out.push_back(d.text);
			}
		}
		return out;
	}
	/* Opens the combo on the line below the drawn text above (combos carry no label for the recorder). */
	bool openComboBelow(const char *above)
	{
		render();
		const Drawn *d = lobbytest::find(above);
		if (!d) {
			return false;
		}
		const ImGuiStyle &st = ImGui::GetStyle();
		// The combo's vertical middle: down one text line and one item gap from the top of the
		// text, then half a frame height. This holds only while the combo directly follows that
		// text.
		const f32 y = d->pos.y + ImGui::GetTextLineHeight() + st.ItemSpacing.y + ImGui::GetFrameHeight() / 2.0f;
		clickAt(ImVec2(d->pos.x + 30.0f, y));
		return true;
	}
	static bool has(const std::string &text)
	{
		return lobbytest::has(text);
	}
};

/* The config's slots as letters: H human, B bot, - empty. */
void setSlots(const char *types)
{
	g_MatchConfig.numSlots = (u8)strlen(types);
	for (s32 i = 0; types[i]; i++) {
		g_MatchConfig.slots[i].type = types[i] == 'H' ? MATCHSLOT_PLAYER : types[i] == 'B' ? MATCHSLOT_BOT
			: MATCHSLOT_EMPTY;
		// Team 5 stands for a slot the sort has not written, so the custom and the unknown mode
		// must read back as 555.
		g_MatchConfig.slots[i].team = 5;
	}
}

// One digit for each slot below the slot count, empty slots included, so "0120" means slots 0 to 3
// on teams 0, 1, 2 and 0.
std::string teams(void)
{
	std::string out;
	for (s32 i = 0; i < g_MatchConfig.numSlots; i++) {
		out += (char)('0' + g_MatchConfig.slots[i].team);
	}
	return out;
}

// [SECTION] team sort

TEST(RoomTeamSort, PresetsAssignEverySlotBelowTheSlotCount)
{
	// The two, three and four team presets deal by slot index whatever the slot's type: index 4 of
	// "HBHBB" lands on team 4 % 2 = 0. Humans against simulants puts players on team 0 and
	// everything else, an empty slot too, on team 1.
	const struct {
		s32 mode;
		const char *slots, *teams;
	} cases[] = {
		{ TEAMSORT_HUMAN_SIM_PAIRS, "HHHB", "0120" },       // three humans, one bot: the first pair, then alone
		{ TEAMSORT_HUMAN_SIM_PAIRS, "HBHBBH", "001102" },   // the spare bot joins team 0
		{ TEAMSORT_HUMAN_SIM_PAIRS, "BBHH", "0001" },       // humans after every bot find no partner
		{ TEAMSORT_HUMAN_SIM_PAIRS, "HHHHHHHHH", "012345670" }, // the ninth human wraps to team 0
		{ TEAMSORT_HUMAN_SIM_PAIRS, "H-B", "000" },         // an empty slot never keeps the marker
		{ TEAMSORT_TWO_TEAMS, "HBHBB", "01010" },
		{ TEAMSORT_THREE_TEAMS, "HBBBHB", "012012" },
		{ TEAMSORT_FOUR_TEAMS, "HBBBBH", "012301" },
		{ TEAMSORT_HUMANS_VS_SIMS, "HBBH-", "01101" },
		{ TEAMSORT_CUSTOM, "HBB", "555" },
		{ 99, "HBB", "555" }, // an unknown mode changes nothing
	};
	for (const auto &c : cases) {
		memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
		// Set before setSlots, which leaves it alone: for "HHHB" this is slot 4. If the sort ran
		// one slot too far, the 7 would be gone at the end of the loop.
		g_MatchConfig.slots[strlen(c.slots)].team = 7; // past the slot count
		setSlots(c.slots);
		applyTeamSort(c.mode);
		EXPECT_EQ(c.teams, teams()) << "mode " << c.mode << " slots " << c.slots;
		EXPECT_EQ(7, g_MatchConfig.slots[strlen(c.slots)].team);
	}
}

// [SECTION] selection and counts

TEST(RoomBotSelection, IndexesOutsideTheSlotTableAreIgnored)
{
	roomPlayersReset();
	botSelectSet(3);
	EXPECT_EQ(1, botSelectCount());
	EXPECT_EQ(3, botSelectFirst());
	// An index outside the table leaves the selection as it is when toggled, but setting one, as
	// done next with 40, still clears what was selected before.
	botSelectToggle(40);
	botSelectToggle(-1);
	EXPECT_EQ(1, botSelectCount());
	botSelectSet(40);
	EXPECT_EQ(0, botSelectCount());
	EXPECT_EQ(-1, botSelectFirst());
	// Chosen in the order 7, 2, yet the first selected is 2: "first" means the lowest slot index,
	// not the earliest click.
	botSelectToggle(7);
	botSelectToggle(2);
	EXPECT_EQ(2, botSelectCount());
	EXPECT_EQ(2, botSelectFirst());
	botSelectToggle(2);
	EXPECT_EQ(7, botSelectFirst());
	botSelectClear();
	EXPECT_EQ(0, botSelectCount());

	// The counting functions read the global configuration alone, so no frame is needed and the
	// slots can be written directly.
	memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
	setSlots("HH");
	EXPECT_EQ(0, countBots());
	EXPECT_EQ(2, getLeadSimType()) << "no bot: normal simulants";
	setSlots("HBB");
	g_MatchConfig.slots[1].botDifficulty = 4;
	g_MatchConfig.slots[2].botDifficulty = 1;
	EXPECT_EQ(2, countBots());
	EXPECT_EQ(4, getLeadSimType());
}

// [SECTION] rows

TEST_F(RoomPlayers, RowsPutHumansFirstAndGroupByTeamWithHeadings)
{
	g_F.players = { player("Ann", 1, true, true), player("Bob", 0) };
	addBots(3);
	render();
	// The limit is the 32 slots less the humans in the lobby: two players leave 30.
	EXPECT_TRUE(has("Players in Room  (2 Players, 3/30 Bots)"));
	EXPECT_TRUE(has("Ann *")) << "human names are drawn, the leader marked";
	EXPECT_EQ((std::vector<std::string>{ "[BOT] a", "[BOT] b", "[BOT] c" }), rowTexts());

	// Headings and grouping depend on this option; without it the bots stood in slot order.
	// Headings count from one, so the bot b on team 0 belongs under "-- Team 1 --" and moves above
	// a.
	g_MatchConfig.options |= MATCH_OPTION_TEAMS;
	g_MatchConfig.slots[1].team = 1;
	g_MatchConfig.slots[2].team = 0;
	g_MatchConfig.slots[3].team = 2;
	render();
	EXPECT_EQ((std::vector<std::string>{ "-- Team 1 --", "[BOT] b", "-- Team 2 --", "[BOT] a", "-- Team 3 --",
				  "[BOT] c" }),
		rowTexts());
	// Bob (team 1) is drawn above the bot b of his team, Ann (team 2) above a.
	const Drawn *bob = lobbytest::find("Bob");
	const Drawn *ann = lobbytest::find("Ann *");
	ASSERT_TRUE(bob && ann);
	EXPECT_LT(bob->pos.y, lobbytest::find("[BOT] b")->pos.y);
	EXPECT_LT(lobbytest::find("[BOT] b")->pos.y, ann->pos.y);
	EXPECT_LT(ann->pos.y, lobbytest::find("[BOT] a")->pos.y);

	g_F.players.clear();
	render();
	EXPECT_TRUE(has("Waiting for players..."));
	// Solo play has no lobby rows but still counts one player, so the waiting text goes away and
	// the limit becomes 32 - 1 = 31.
	g_F.solo = true;
	render();
	EXPECT_FALSE(has("Waiting for players..."));
	EXPECT_TRUE(has("Players in Room  (1 Player, 3/31 Bots)"));
}

// [SECTION] add, fill and remove

TEST_F(RoomPlayers, FillStopsAtTheLimitOfTheHumansAndRemoveAllKeepsSlotZero)
{
	g_F.players = { player("Ann", 0, true, true), player("Bob", 0), player("Cy", 0) };
	render();
	// The button's label carries the count and the limit, so finding it by its full text also
	// checks both numbers.
	ASSERT_TRUE(click("room", "Add Bot  (0 / 29)"));
	EXPECT_EQ(1, countBots());
	EXPECT_EQ(1, g_F.dirty);

	ASSERT_TRUE(click("room", "Add Bot  (1 / 29)", ImGuiMouseButton_Right));
	ASSERT_TRUE(click("", "Fill Bot Slots"));
	EXPECT_EQ(29, countBots()) << "32 less three humans";
	// Filling adds 28 bots but marks the settings just once more, not once for each bot.
	EXPECT_EQ(2, g_F.dirty);
	render();
	ASSERT_TRUE(click("room", "Add Bot  (29 / 29)"));
	EXPECT_EQ(29, countBots()) << "the button is disabled at the limit";

	// Selects a bot so that the check after the removal has a selection to see cleared.
	botSelectSet(1);
	ASSERT_TRUE(click("room", "Add Bot  (29 / 29)", ImGuiMouseButton_Right));
	ASSERT_TRUE(click("", "Remove All Bots"));
	EXPECT_EQ(0, countBots());
	EXPECT_EQ(1, g_MatchConfig.numSlots);
	EXPECT_EQ(MATCHSLOT_PLAYER, g_MatchConfig.slots[0].type);
	EXPECT_EQ(0, botSelectCount()) << "removal clears the selection";
	ASSERT_FALSE(g_F.sounds.empty());
	EXPECT_EQ(13, g_F.sounds.back());
}

TEST_F(RoomPlayers, NonLeaderCannotAddOrOpenBotSettings)
{
	g_F.players = { player("Ann", 0, true), player("Me", 0, false, true) };
	addBots(1);
	// addBots drew its frames as leader; this one redraws the panel for the other role before
	// anything is clicked.
	render(false);
	ASSERT_TRUE(click("room", "Add Bot  (1 / 30)", 0, false));
	EXPECT_EQ(1, countBots());
	// A double click by a non-leader selects but opens nothing.
	ASSERT_TRUE(clickBot("a", ImGuiKey_None, 0, false));
	ASSERT_TRUE(clickBot("a", ImGuiKey_None, 0, false));
	EXPECT_FALSE(roomBotSettingsRequested());
	EXPECT_FALSE(has("Bot Settings"));
	EXPECT_EQ(0, g_F.dirty);
}

// [SECTION] selection by mouse

TEST_F(RoomPlayers, ClickCtrlAndShiftBuildTheSelection)
{
	g_F.solo = true;
	addBots(5); // a..e in slots 1..5

	// Shift without an anchor: the clicked bot alone.
	ASSERT_TRUE(clickBot("c", ImGuiMod_Shift));
	EXPECT_EQ(1, botSelectCount());
	EXPECT_EQ(3, botSelectFirst());

	// A plain click replaces the selection and sets the anchor that a later Shift click measures
	// from.
	ASSERT_TRUE(clickBot("a"));
	EXPECT_EQ(1, botSelectCount());
	EXPECT_EQ(1, botSelectFirst());
	ASSERT_TRUE(clickBot("d", ImGuiMod_Ctrl));
	EXPECT_EQ(2, botSelectCount());
	// The second Ctrl click on the same bot takes it out again, leaving d in slot 4, but a becomes
	// the anchor all the same.
	ASSERT_TRUE(clickBot("a", ImGuiMod_Ctrl));
	EXPECT_EQ(1, botSelectCount());
	EXPECT_EQ(4, botSelectFirst());
	// A Ctrl click moves the anchor too: anchor a, shift-click c selects a, b and c.
	ASSERT_TRUE(clickBot("c", ImGuiMod_Shift));
	// The range from the anchor replaces the old selection: slots 1 to 3 are selected and d in
	// slot 4 no longer is.
	EXPECT_EQ(3, botSelectCount());
	EXPECT_EQ(1, botSelectFirst());
	// Anchor c: shift-click e selects c, d and e.
	ASSERT_TRUE(clickBot("e", ImGuiMod_Shift));
	EXPECT_EQ(3, botSelectCount());
	EXPECT_EQ(3, botSelectFirst());
	EXPECT_TRUE(has("Players in Room  (1 Player, 5/31 Bots, multi-select)"));

	// The anchor's bot leaves behind the panel's back: shift-click selects the clicked bot alone.
	ASSERT_EQ(0, matchConfigRemoveSlot(5));
	render();
	ASSERT_TRUE(clickBot("b", ImGuiMod_Shift));
	EXPECT_EQ(1, botSelectCount());
	EXPECT_EQ(2, botSelectFirst());
}

TEST_F(RoomPlayers, ContextMenuRemovesOnlyTheSelectedBots)
{
	g_F.solo = true;
	addBots(4);
	ASSERT_TRUE(clickBot("b"));
	ASSERT_TRUE(clickBot("d", ImGuiMod_Ctrl));
	ASSERT_TRUE(clickBot("d", ImGuiKey_None, ImGuiMouseButton_Right));
	EXPECT_EQ(2, botSelectCount()) << "a right click on a selected bot keeps the selection";
	EXPECT_TRUE(has("2 Bots Selected"));
	ASSERT_TRUE(click("", "Remove All"));
	EXPECT_EQ(2, countBots());
	// Removal closes the gaps: with b and d gone, c moves from slot 3 to slot 2, and the later
	// check of the first selected bot expects that 2.
	EXPECT_STREQ("a", g_MatchConfig.slots[1].name);
	EXPECT_STREQ("c", g_MatchConfig.slots[2].name);
	EXPECT_EQ(MATCHSLOT_PLAYER, g_MatchConfig.slots[0].type);

	// A right click on an unselected bot selects it alone.
	ASSERT_TRUE(clickBot("a"));
	ASSERT_TRUE(clickBot("c", ImGuiKey_None, ImGuiMouseButton_Right));
	EXPECT_EQ(1, botSelectCount());
	EXPECT_EQ(2, botSelectFirst());
	EXPECT_TRUE(has("Bot Options"));
}

TEST_F(RoomPlayers, DuplicateAllStopsAtTheLimitAndLogs)
{
	g_F.solo = true;
	// Thirty bots and one human leave a single free slot. Duplicating three bots can then add one
	// and must skip two, the numbers the log line reports.
	for (s32 i = 0; i < 30; i++) {
		// Without a given name the bots are named elsewhere, so the test reads the names back from
		// the drawn rows.
		ASSERT_GE(matchConfigAddBot(1, 3, "base:body_ghost", "base:head_amber", nullptr), 1);
	}
	render();
	render();
	botSelectClear();
	const Drawn *first = nullptr;
	for (const Drawn &d : lobbytest::g_Drawn) {
		if (!first && d.text.rfind("[BOT] ", 0) == 0) {
			first = &d;
		}
	}
	ASSERT_NE(nullptr, first);
	// Drops the six characters of "[BOT] " and keeps a copy, because the click renders new frames
	// and first points into the recorded text.
	const std::string name = first->text.substr(6);
	ASSERT_TRUE(clickBot(name.c_str()));
	// Shift-click the third row: three selected.
	std::vector<std::string> names;
	for (const Drawn &d : lobbytest::g_Drawn) {
		if (d.text.rfind("[BOT] ", 0) == 0) {
			names.push_back(d.text.substr(6));
		}
	}
	ASSERT_GE(names.size(), 3u);
	ASSERT_TRUE(clickBot(names[2].c_str(), ImGuiMod_Shift));
	ASSERT_EQ(3, botSelectCount());
	ASSERT_TRUE(clickBot(names[2].c_str(), ImGuiKey_None, ImGuiMouseButton_Right));
	// Taken just before the click, so that the count considers only log entries written from here
	// on.
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click("", "Duplicate All (3)"));
	EXPECT_EQ(31, countBots());
	EXPECT_EQ(1, guitest::logCount("ROOM: Duplicate All capped at 31 bots (added=1 skipped=2 humans=1)", since));
	// One human and 31 bots fill slots 0 to 31, so the added copy is in slot 31. It must carry the
	// source's type, difficulty and body.
	EXPECT_EQ(1, g_MatchConfig.slots[31].botType);
	EXPECT_EQ(3, g_MatchConfig.slots[31].botDifficulty);
	EXPECT_STREQ("base:body_ghost", g_MatchConfig.slots[31].body_id);
}

// [SECTION] page jumps

TEST_F(RoomPlayers, PageJumpNeedsTwoTeamGroups)
{
	g_F.solo = true;
	g_MatchConfig.options |= MATCH_OPTION_TEAMS;
	addBots(3);
	for (s32 i = 0; i <= 3; i++) {
		g_MatchConfig.slots[i].team = 0;
	}
	render();
	// Setup frames may already have reported a focused row, so counting starts here.
	g_F.focusedRowCalls = 0;
	g_F.jump = 1;
	// Several frames, because moving the focus can take more than the frame in which the jump is
	// taken.
	for (s32 i = 0; i < 4; i++) {
		render();
	}
	EXPECT_EQ(0, g_F.focusedRowCalls) << "one team: the jump goes nowhere";

	// Slots 0 and 1 stay on team 0 while 2 and 3 form a second group. The jump is set again below
	// since the first one was consumed, although it led nowhere.
	g_MatchConfig.slots[2].team = 1;
	g_MatchConfig.slots[3].team = 1;
	g_F.jump = 1;
	for (s32 i = 0; i < 4; i++) {
		render();
	}
	EXPECT_GT(g_F.focusedRowCalls, 0) << "two teams: the next group's first row takes focus";
	EXPECT_EQ(0, botSelectCount()) << "focus alone selects nothing";
	EXPECT_EQ(0, g_F.jump) << "the jump is taken";
}

// [SECTION] bot settings

TEST_F(RoomPlayers, BotSettingsEditsOnlyABotSlot)
{
	g_F.solo = true;
	addBots(2);
	ASSERT_TRUE(clickBot("a"));
	ASSERT_TRUE(clickBot("a"));
	render();
	EXPECT_TRUE(roomBotSettingsRequested());
	EXPECT_TRUE(has("Bot Settings")) << "a double click opens the modal";
	EXPECT_TRUE(has("Character:"));
	EXPECT_EQ(0, g_F.dirty);

	// The slot stops being a bot (a settings update from the server): nothing to edit.
	const matchslot human = g_MatchConfig.slots[0];
	g_MatchConfig.slots[1].type = MATCHSLOT_PLAYER;
	render();
	EXPECT_TRUE(has("No bot selected."));
	EXPECT_FALSE(has("Character:"));
	ASSERT_TRUE(click("Bot Settings", "Close"));
	EXPECT_FALSE(roomBotSettingsRequested());
	EXPECT_EQ(0, memcmp(&human, &g_MatchConfig.slots[0], sizeof(human))) << "slot 0 untouched";
}

TEST_F(RoomPlayers, PresetsLoadIntoTheSliderRangeAndSaveAsCustom)
{
	g_F.solo = true;
	// Two values lie outside the sliders' range of 0 to 1 on purpose: 3.0 must arrive in the saved
	// preset as 1.0 and -1.0 as 0.0, while 0.25 passes unchanged.
	assetCatalogRegisterBotVariant("mod:wild", "HardSim", 3.0f, -1.0f, 0.25f);
	addBots(1);
	ASSERT_TRUE(clickBot("a"));
	ASSERT_TRUE(clickBot("a"));
	render();
	ASSERT_TRUE(click("Bot Settings", "+ Advanced"));
	EXPECT_TRUE(has("Custom Traits"));
	ASSERT_TRUE(openComboBelow("Custom Traits"));
	ASSERT_TRUE(click("", "mod:wild"));
	ASSERT_TRUE(click("Bot Settings", "Save as Preset..."));
	// The click gives the name field the keyboard; characters queued without a focused field would
	// go nowhere.
	ASSERT_TRUE(click("", "Name"));
	ImGuiIO &io = ImGui::GetIO();
	io.AddInputCharactersUTF8("keen");
	render();
	render();
	ASSERT_TRUE(click("", "Save"));
	ASSERT_EQ(1u, g_F.saved.size());
	EXPECT_EQ("keen", g_F.saved[0].name);
	// The base type comes from the loaded preset, so it shows that choosing "mod:wild" took over
	// more than its three numbers.
	EXPECT_EQ("HardSim", g_F.saved[0].baseType);
	EXPECT_EQ("custom", g_F.saved[0].category);
	EXPECT_FLOAT_EQ(1.0f, g_F.saved[0].accuracy) << "a preset beyond the slider's maximum is clamped";
	EXPECT_FLOAT_EQ(0.0f, g_F.saved[0].reactionTime);
	EXPECT_FLOAT_EQ(0.25f, g_F.saved[0].aggression);

	// The saved preset is listed once the view is opened again.
	ASSERT_TRUE(click("Bot Settings", "- Simple -"));
	ASSERT_TRUE(click("Bot Settings", "+ Advanced"));
	ASSERT_TRUE(openComboBelow("Custom Traits"));
	QvguiRecItem it;
	EXPECT_TRUE(qvguiItemRecFind("", "custom:keen", &it));
	EXPECT_EQ(0, g_F.dirty) << "traits never mark the room settings";
}

// [SECTION] change character

TEST_F(RoomPlayers, ChangeCharacterAppliesToPlayerZeroForTheRoom)
{
	g_F.solo = true;
	// Gives player 0 a known character that differs from the one chosen below in both body and
	// head, so each check proves a change.
	mpPlayerConfigSetHeadBody(0, "base:head_zed", "base:body_mariner");
	render();
	ASSERT_TRUE(click("room", "hr", ImGuiMouseButton_Right));
	ASSERT_TRUE(click("", "Change Character (Temporary)"));
	render();
	EXPECT_TRUE(has("Change Character (this match only)"));
	ASSERT_TRUE(click("", "base:body_ghost"));
	ASSERT_TRUE(click("", "base:head_amber"));
	ASSERT_TRUE(click("", "Apply"));
	// Choosing a body, choosing a head and applying them lead to one capture of the player's own
	// character, and to one settings mark below.
	EXPECT_EQ(1, g_F.captures);
	EXPECT_STREQ("base:body_ghost", mpPlayerConfigGetBodyId(0));
	EXPECT_STREQ("base:head_amber", mpPlayerConfigGetHeadId(0));
	EXPECT_EQ(1, g_F.dirty);
	render();
	EXPECT_FALSE(has("Change Character (this match only)"));
}


TEST_F(RoomPlayers, ContextMenuRenamesAndRetypesTheSelectionButACharacterIsNoSettingsChange)
{
	g_F.solo = true;
	g_MatchConfig.options |= MATCH_OPTION_TEAMS;
	addBots(3);
	ASSERT_TRUE(openComboBelow("Team Sort"));
	ASSERT_TRUE(click("", "2 Teams"));
	// The human in slot 0 and the three bots alternate by slot index: teams 0, 1, 0, 1.
	EXPECT_EQ("0101", teams());
	EXPECT_EQ(1, g_F.dirty);

	ASSERT_TRUE(clickBot("a"));
	ASSERT_TRUE(clickBot("c", ImGuiMod_Ctrl));
	ASSERT_TRUE(clickBot("c", ImGuiKey_None, ImGuiMouseButton_Right));
	ASSERT_TRUE(click("", "ctx_name"));
	ImGuiIO &io = ImGui::GetIO();
	io.AddInputCharactersUTF8("Rex");
	render();
	// Typing alone is not the end of the edit; Enter completes it. Press and release are queued in
	// separate frames so that ImGui sees the key go down.
	io.AddKeyEvent(ImGuiKey_Enter, true);
	render();
	io.AddKeyEvent(ImGuiKey_Enter, false);
	render();
	EXPECT_STREQ("Rex", g_MatchConfig.slots[1].name);
	EXPECT_STREQ("b", g_MatchConfig.slots[2].name) << "only the selected bots";
	EXPECT_STREQ("Rex", g_MatchConfig.slots[3].name);
	// Two bots were renamed, but the mark rises by one, from the team sort's 1 to 2.
	EXPECT_EQ(2, g_F.dirty);

	ASSERT_TRUE(click("", "Set Character"));
	ASSERT_TRUE(click("", "base:body_ghost"));
	EXPECT_STREQ("base:body_ghost", g_MatchConfig.slots[1].body_id);
	EXPECT_STREQ("base:body_ghost", g_MatchConfig.slots[3].body_id);
	EXPECT_STREQ("base:body_mariner", g_MatchConfig.slots[2].body_id);
	EXPECT_EQ(2, g_F.dirty) << "a character goes with the next push, not one of its own";
}


TEST_F(RoomPlayers, HumanRowsShowRoleAndConnectionState)
{
	lobbyplayer_view me = player("Mika", 0, false, true);
	lobbyplayer_view lead = player("Leah", 0, true);
	lobbyplayer_view late = player("Louis", 0);
	lobbyplayer_view gone = player("Gus", 0);
	// The state number selects the wording: 4 is drawn as "in game", 3 as "ready" and 2 as
	// "connecting...".
	me.state = 4;
	lead.state = 3;
	late.state = 2;
	gone.active = 0; // no view: no row
	g_F.players = { me, lead, late, gone };
	render();
	const struct {
		const char *text;
		ImU32 col;
	} cases[] = {
		{ "Mika", IM_COL32(180, 255, 180, 255) },
		{ "(you)", IM_COL32(180, 255, 180, 200) },
		{ "in game", 0 },
		{ "Leah *", IM_COL32(255, 220, 80, 255) },
		{ "(leader)", IM_COL32(160, 160, 160, 180) },
		{ "ready", IM_COL32(80, 220, 80, 200) },
		{ "Louis", IM_COL32(220, 220, 240, 255) },
		{ "connecting...", IM_COL32(255, 200, 50, 200) },
	};
	for (const auto &c : cases) {
		const Drawn *d = lobbytest::find(c.text);
		ASSERT_NE(nullptr, d) << c.text;
		// A colour of 0 in the table means that only the text is checked.
		if (c.col) {
			EXPECT_EQ(c.col, d->col) << c.text;
		}
	}
	EXPECT_FALSE(has("Gus"));
	// The inactive row still counts: four lobby entries leave 32 - 4 = 28 bots, although three
	// humans are drawn.
	EXPECT_TRUE(has("Players in Room  (4 Players, 0/28 Bots)")) << "the limit counts the lobby, not the rows";

	// The local leader.
	g_F.players = { player("Mika", 0, true, true) };
	render();
	ASSERT_TRUE(has("Mika *"));
	// A local leader has a colour of its own, neither the green of the local player nor the yellow
	// of another leader checked above.
	EXPECT_EQ(IM_COL32(255, 245, 140, 255), lobbytest::find("Mika *")->col);
	EXPECT_TRUE(has("(you, leader)"));
}

} // namespace
