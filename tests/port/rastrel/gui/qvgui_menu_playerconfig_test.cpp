// The player configuration screens on the headless GUI, opened through the
// real menu engine and hot-swap registry. The load lists' handlers are the
// test's recording stand-ins (two groups of rows), the statistics title the
// test's, and the catalog holds the test's own bodies and heads. Hovering
// the grouped list, loading, the stats title's newline, the body's default
// head by catalog or by multiplayer index, the lone head's arrows, the
// lists' order and cap, and the network resend on leaving.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "catalogmgr.h"
#include "framesvc.h"
#include "game/mpsetupmenu.h"
#include "menupool.h"
#include "net.h"
#include "qvgui_bridge.h"
#include "qvgui_menu_playerconfig.h"
#include "system.h"

using namespace guitest;

// Linker-wrapped functions feed these statics: the cancel key is read from here, while sounds,
// dialog titles, list calls and network resends are written here. The fixture refills the catalog
// and clears the recordings before a test, then the tests drive the screens with a simulated mouse
// through recorded item rectangles and compare what was collected. State outlives a screen, so
// loops over cases clear the recordings they check, and close the stage, reset it and run two
// frames before the next case opens a dialog.
static bool s_Cancel = false;
static std::vector<s32> s_Sounds;
static std::vector<std::string> s_Titles;
static s32 s_NetResends = 0;
static std::string s_StatsTitle;

/* One recording list handler: its rows, group starts and the calls it got. */
struct FakeList {
	// The member order matters: SetUp fills the struct by position, as rows, groups, starts,
	// focused, sets. A null row is allowed and stands for a row whose handler gives no text.
	std::vector<const char *> rows;
	std::vector<const char *> groups;
	std::vector<s32> starts;
	std::vector<s32> focused;
	std::vector<std::pair<s32, s32>> sets; // (param, row)

	MenuItemHandlerResult handle(s32 op, menuitem *item, handlerdata *data)
	{
		// The same field carries the index in and the count out, so it is read before the switch
		// can overwrite it. For the two count operations the incoming value is not used.
		const s32 i = (s32)data->list.value;
		switch (op) {
		case MENUOP_GETOPTIONCOUNT: data->list.value = rows.size(); break;
		case MENUOP_GETOPTGROUPCOUNT: data->list.value = groups.size(); break;
		// An index outside the list gives 0, the same answer as a null text. Texts travel in the
		// return value, while counts and group starts go back through data.
		case MENUOP_GETOPTGROUPTEXT: return i >= 0 && i < (s32)groups.size() ? (uintptr_t)groups[i] : 0;
		case MENUOP_GETGROUPSTARTINDEX: data->list.groupstartindex = i >= 0 && i < (s32)starts.size() ? starts[i] : 0; break;
		case MENUOP_GETOPTIONTEXT: return i >= 0 && i < (s32)rows.size() ? (uintptr_t)rows[i] : 0;
		case MENUOP_LISTITEMFOCUS: focused.push_back(i); break;
		// The param is kept with the row because the settings and preset dialogs share one
		// handler, and the param is what tells them apart.
		case MENUOP_SET: sets.push_back({ item->param, i }); break;
		default: break;
		}
		return 0;
	}
};

static FakeList s_PlayerFiles;
static FakeList s_Setups;

// With the linker's wrap option, calls to the plain name from other object files land here, and
// the __real_ name reaches the wrapped function. A call inside the defining object file would not
// be redirected.
extern "C" s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

extern "C" void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

extern "C" void __real_qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused);
extern "C" void __wrap_qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused)
{
	// A null title is stored as text because building a std::string from a null pointer is
	// undefined. The real dialog is still drawn afterwards, so wrapping it leaves the screen as it
	// was.
	s_Titles.push_back(title ? title : "(null)");
	__real_qvguiDrawQvDialog(x, y, w, h, title, focused);
}

extern "C" void __wrap_netClientSettingsChanged(void)
{
	s_NetResends++;
}

extern "C" MenuItemHandlerResult __wrap_mpLoadPlayerMenuHandler(s32 op, menuitem *item, handlerdata *data)
{
	return s_PlayerFiles.handle(op, item, data);
}

extern "C" MenuItemHandlerResult __wrap_mpLoadSettingsMenuHandler(s32 op, menuitem *item, handlerdata *data)
{
	return s_Setups.handle(op, item, data);
}

extern "C" char *__wrap_mpMenuTitleStatsForPlayerName(struct menudialogdef *)
{
	// The pointer goes into the string's own buffer and is valid until s_StatsTitle is next
	// changed, so a test sets the title before it opens the dialog.
	return (char *)s_StatsTitle.c_str();
}

namespace {

TEST(PlayerConfigNames, HeadNamesDropThePrefixAndCapitaliseWords)
{
	const struct {
		const char *raw, *text;
	} cases[] = {
		{ "head_vantis_combat", "Vantis Combat" },
		{ "head_TRENCH_coat", "Trench Coat" },
		{ "sp_head_3", "Sp Head 3" }, // only a leading "head_" goes
		{ "head_", "" },
		{ "", "" },
		{ nullptr, "" },
	};
	for (const auto &c : cases) {
		// The buffer starts with "junk" so that the empty and null cases prove a terminator was
		// written, not that the buffer was left alone.
		char out[64] = "junk";
		pcFormatHeadName(c.raw, out, sizeof(out));
		EXPECT_STREQ(c.text, out) << (c.raw ? c.raw : "(null)");
	}
	// Six bytes hold five characters and the terminator, so "Vantis Combat" is cut to "Vanti".
	char small[6];
	pcFormatHeadName("head_vantis_combat", small, sizeof(small));
	EXPECT_STREQ("Vanti", small);
}

/* Body numbers 152 and up are the catalog manager's installed slots, so
 * their records (the complete flag) are the test's own. */
asset_entry *addBody(const char *id, s16 bodynum, s16 headnum, const char *display, bool complete = false)
{
	asset_entry *e = assetCatalogRegisterBody(id, bodynum, 0, headnum, 0);
	snprintf(e->ext.body.display_name, sizeof(e->ext.body.display_name), "%s", display);
	// The record is zeroed so that the complete flag is its one set field. It is registered after
	// the catalog entry because it is keyed by that entry's id.
	body_data_t rec = {};
	rec.unk00_01 = complete;
	catalogManagerRegisterBody(e->id, &rec);
	return e;
}

/* Three heads; bodies sorted without case: "alpha Suit", "Mariner", "Zulu Rig", "Ghost". */
void fillCatalog(void)
{
	assetCatalogInit();
	assetCatalogRegisterHead("head_amber", 160, 0);
	assetCatalogRegisterHead("head_zed", 161, 0);
	// Head number 1000 is "no default head" to the body's own lookup but not
	// to its multiplayer row's; registration keeps numbers below 184, so the
	// number is set by hand.
	assetCatalogRegisterHead("head_thousand", 162, 0)->runtime_index = 1000;
	addBody("body_zulu", 170, 161, "Zulu Rig");          // default head by catalog
	addBody("body_alpha", 171, 1000, "alpha Suit");      // by multiplayer index only
	addBody("body_mariner", 172, -1, "Mariner");         // none
	addBody("body_ghost", 173, 160, "Ghost", true);      // integrated head
	// The caches are built last, after the bodies and the hand-set head number, so that they see
	// 1000 for "head_thousand", the number body_alpha names as its default.
	catalogBuildRuntimeCaches();
}

class PlayerConfig : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		fillCatalog();
		// Resetting before registering makes the registration run anew for this test; a second
		// call without the reset is expected to do nothing.
		qvguiMenuPlayerConfigResetForTests();
		qvguiMenuPlayerConfigRegister();
		menuStageReset();
		menupoolReleaseAll();
		s_Cancel = false;
		s_Sounds.clear();
		s_Titles.clear();
		s_NetResends = 0;
		s_StatsTitle = "Stats";
		g_NetMode = NETMODE_NONE;
		// Groups start at rows 0 and 2: alpha and bravo belong to the first, charlie and the row
		// without text to the second, whose title is empty.
		s_PlayerFiles = FakeList{ { "alpha", "bravo", "charlie", nullptr }, { "Controller Pak 1\n", "" }, { 0, 2 }, {}, {} };
		s_Setups = FakeList{ { "Preset A", "My Setup" }, { "Presets\n", "Custom\n" }, { 0, 1 }, {}, {} };
		// Mariner has no default or built-in head and Zed sorts last, which gives the arrow test a
		// free choice of head and a wrap on its first step.
		mpPlayerConfigSetBodyId(0, "body_mariner");
		mpPlayerConfigSetHeadId(0, "head_zed");
	}
	void TearDown() override
	{
		// The session mode is dropped before the stage closes, and the catalog is emptied only
		// after the screen that reads it is gone.
		g_NetMode = NETMODE_NONE;
		menuStageClose();
		assetCatalogInit();
		GuiTest::TearDown();
	}
	void open(menudialogdef *def)
	{
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		menuFrames(3);
		// Sounds made by opening are thrown away, so a later count covers just the test's own
		// actions.
		s_Sounds.clear();
	}
	static bool find(const char *window, const char *label, QvguiRecItem *out)
	{
		return qvguiItemRecFind(window, label, out) != 0;
	}
	void hover(const char *window, const char *label)
	{
		QvguiRecItem it;
		// A failed assertion here leaves hover() but not the calling test, which goes on to its
		// next line.
		ASSERT_TRUE(find(window, label, &it)) << label;
		ImGui::GetIO().AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		menuFrames(3);
	}
	void click(const char *window, const char *label)
	{
		QvguiRecItem it;
		ASSERT_TRUE(find(window, label, &it)) << label;
		menuClickItem(it);
	}
	void back(void)
	{
		// Cancel is held for one frame and released for the next, so the screen sees a single
		// press and the key does not leak into later steps.
		s_Cancel = true;
		menuFrames();
		s_Cancel = false;
		menuFrames();
	}
	static s32 count(const std::vector<s32> &v, s32 x)
	{
		return countOf(v, x);
	}
	static bool onScreen(void)
	{
		return g_Menus[0].curdialog != nullptr;
	}
	static std::string head(void)
	{
		// Returned as a std::string so that comparisons look at the characters, not at pointers.
		return mpPlayerConfigGetHeadId(0);
	}
};

TEST_F(PlayerConfig, EachDialogShowsItsScreenAndRegistersOnce)
{
	// Taken after SetUp has registered the dialogs, so the log count covers the second call alone.
	const u32 since = sysLogEntryGetSequence();
	qvguiMenuPlayerConfigRegister();
	EXPECT_EQ(0, logCount("MENU_IMGUI: Batch 11 Player Config & Stats registered (5 dialogs)", since));
	const struct {
		menudialogdef *def;
		const char *window;
	} cases[] = {
		{ &g_MpCharacterMenuDialog, "##pc_char" },
		{ &g_MpPlayerStatsMenuDialog, "##pc_stats" },
		{ &g_MpLoadSettingsMenuDialog, "##pc_load_settings" },
		{ &g_MpLoadPresetMenuDialog, "##pc_load_preset" },
		{ &g_MpLoadPlayerMenuDialog, "##pc_load_player" },
	};
	for (const auto &c : cases) {
		open(c.def);
		// ImGui keeps a window after it stops being drawn, so finding it by name is not enough;
		// WasActive shows it was in use in recent frames.
		ImGuiWindow *w = ImGui::FindWindowByName(c.window);
		ASSERT_NE(nullptr, w) << c.window;
		EXPECT_TRUE(w->WasActive) << c.window;
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
}

TEST_F(PlayerConfig, HoverMovesTheHighlightAndTellsTheHandlerOncePerRow)
{
	open(&g_MpLoadPlayerMenuDialog);
	QvguiRecItem it;
	EXPECT_TRUE(find("##pc_load_player", "???", &it)) << "a row without text";
	hover("##pc_load_player", "alpha");
	// The pointer stays on the same row for more frames, and the handler must not hear of row 0
	// again.
	hover("##pc_load_player", "alpha");
	EXPECT_EQ((std::vector<s32>{ 0 }), s_PlayerFiles.focused);
	hover("##pc_load_player", "charlie");
	EXPECT_EQ((std::vector<s32>{ 0, 2 }), s_PlayerFiles.focused);
	ASSERT_TRUE(find("##pc_load_player", "charlie", &it));
	EXPECT_NE(0u, it.status & ImGuiItemStatusFlags_HoveredRect);
	// Opening again forgets the highlight: the first hover is news again.
	menuStageClose();
	menuStageReset();
	menuFrames(2);
	open(&g_MpLoadPlayerMenuDialog);
	// The mouse has not moved since the first screen closed. Row 2 is reported once more, and just
	// once, over all the frames of opening and hovering.
	hover("##pc_load_player", "charlie");
	EXPECT_EQ((std::vector<s32>{ 0, 2, 2 }), s_PlayerFiles.focused);
}

TEST_F(PlayerConfig, LoadingAPlayerSetsTheRowAndResendsAsClient)
{
	const struct {
		s32 mode;
		s32 resends;
	} cases[] = { { NETMODE_NONE, 0 }, { NETMODE_CLIENT, 1 }, { NETMODE_SERVER, 1 } };
	// Both network modes resend, the server as well as the client; the list call is the same in
	// all three: param 0 and row 1 for "bravo".
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		g_NetMode = c.mode;
		s_NetResends = 0;
		s_PlayerFiles.sets.clear();
		open(&g_MpLoadPlayerMenuDialog);
		click("##pc_load_player", "bravo");
		EXPECT_EQ((std::vector<std::pair<s32, s32>>{ { 0, 1 } }), s_PlayerFiles.sets);
		EXPECT_EQ(1, count(s_Sounds, 3));
		EXPECT_EQ(c.resends, s_NetResends);
		// The handler pops on a load; its stand-in does not, so the screen stays.
		EXPECT_TRUE(onScreen());
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
}

TEST_F(PlayerConfig, LoadingSettingsOrAPresetClosesWithItsParam)
{
	const struct {
		menudialogdef *def;
		const char *window;
		s32 param;
	} cases[] = { { &g_MpLoadSettingsMenuDialog, "##pc_load_settings", 0 },
		{ &g_MpLoadPresetMenuDialog, "##pc_load_preset", 1 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.window);
		// Cleared first, so the 1 read after opening can come only from the dialog itself.
		qvguiPcMpSetShowPresets(0);
		s_Setups.sets.clear();
		open(c.def);
		EXPECT_EQ(1, qvguiPcMpGetShowPresets());
		click(c.window, "My Setup");
		// The row is counted over the whole list, not within its group: "My Setup" is first in
		// "Custom" but is sent as 1.
		EXPECT_EQ((std::vector<std::pair<s32, s32>>{ { c.param, 1 } }), s_Setups.sets);
		// Confirm, then the close's back sound.
		EXPECT_EQ((std::vector<s32>{ 3, 13 }), s_Sounds);
		EXPECT_FALSE(onScreen());
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
}

TEST_F(PlayerConfig, StatsTitleLosesItsNewlineAndFallsBackWhenEmpty)
{
	const struct {
		const char *given, *shown;
	} cases[] = { { "Stats for Ada\n", "Stats for Ada" }, { "Stats for Bo\r\n\n", "Stats for Bo" }, { "\n", "Statistics" },
		{ "", "Statistics" } };
	for (const auto &c : cases) {
		s_StatsTitle = c.given;
		s_Titles.clear();
		open(&g_MpPlayerStatsMenuDialog);
		ASSERT_FALSE(s_Titles.empty());
		// The whole trailing run of line ends goes, so "\r\n\n" leaves no remainder, and a lone
		// "\n" becomes empty and takes the fallback. The last recorded title is that of the latest
		// frame.
		EXPECT_EQ(c.shown, s_Titles.back());
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
}

TEST_F(PlayerConfig, BodyListsSortWithoutCaseAndHeadsAreFormatted)
{
	open(&g_MpCharacterMenuDialog);
	ASSERT_EQ(4, pcBodyListCount());
	// Byte order would put "alpha Suit" last, since capitals sort before small letters.
	const char *bodies[] = { "alpha Suit", "Ghost", "Mariner", "Zulu Rig" };
	for (s32 i = 0; i < 4; i++) {
		EXPECT_STREQ(bodies[i], pcBodyListDisplay(i)) << i;
	}
	ASSERT_EQ(3, pcHeadListCount());
	const char *heads[] = { "Amber", "Thousand", "Zed" };
	for (s32 i = 0; i < 3; i++) {
		EXPECT_STREQ(heads[i], pcHeadListDisplay(i)) << i;
	}
}

TEST_F(PlayerConfig, ChoosingABodyTakesItsDefaultHeadByCatalogOrMultiplayerIndex)
{
	const struct {
		const char *label;
		const char *body;
		const char *head;
	} cases[] = {
		{ "Zulu Rig", "body_zulu", "head_zed" },
		{ "alpha Suit", "body_alpha", "head_thousand" }, // none by the catalog, one by its index
		{ "Mariner", "body_mariner", "head_amber" },     // neither: the head stays
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		mpPlayerConfigSetBodyId(0, "body_ghost");
		// Amber is neither Zulu's nor alpha's default, so a head taken from the body shows as a
		// change, and for Mariner an untouched head shows as Amber.
		mpPlayerConfigSetHeadId(0, "head_amber");
		open(&g_MpCharacterMenuDialog);
		click("##pc_char", c.label);
		EXPECT_STREQ(c.body, mpPlayerConfigGetBodyId(0));
		EXPECT_EQ(c.head, head());
		EXPECT_EQ(1, count(s_Sounds, 3));
		EXPECT_EQ(0, s_NetResends) << "the network hears on leaving only";
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
}

TEST_F(PlayerConfig, HeadArrowsStepAndWrapUnlessDisabled)
{
	open(&g_MpCharacterMenuDialog);
	// Mariner with Zed (the last head): next wraps to the first.
	click("##pc_char", "pc_char_head_next");
	EXPECT_EQ("head_amber", head());
	click("##pc_char", "pc_char_head_prev");
	EXPECT_EQ("head_zed", head());
	EXPECT_EQ(2, count(s_Sounds, 3));

	// A body with its own head: the arrows do nothing.
	mpPlayerConfigSetBodyId(0, "body_ghost");
	// The body was changed behind the open screen; these frames let it notice and disable the
	// arrows before the click.
	menuFrames(2);
	s_Sounds.clear();
	click("##pc_char", "pc_char_head_next");
	EXPECT_EQ("head_zed", head());
	EXPECT_EQ(0, count(s_Sounds, 3));
}

TEST_F(PlayerConfig, ALoneHeadDisablesTheArrows)
{
	assetCatalogInit();
	assetCatalogRegisterHead("head_solo", 160, 0);
	// The body has no head of its own, so the single entry in the head list is the one reason left
	// for the arrows to be disabled.
	addBody("body_plain", 170, -1, "Plain");
	catalogBuildRuntimeCaches();
	mpPlayerConfigSetBodyId(0, "body_plain");
	mpPlayerConfigSetHeadId(0, "head_solo");
	open(&g_MpCharacterMenuDialog);
	ASSERT_EQ(1, pcHeadListCount());
	click("##pc_char", "pc_char_head_next");
	click("##pc_char", "pc_char_head_prev");
	EXPECT_EQ("head_solo", head());
	EXPECT_EQ(0, count(s_Sounds, 3));
}

TEST_F(PlayerConfig, ListsHoldAtMost128AndLogTheSurplusOnce)
{
	assetCatalogInit();
	for (s32 i = 0; i < 130; i++) {
		char id[32];
		snprintf(id, sizeof(id), "head_h%03d", i);
		assetCatalogRegisterHead(id, (s16)(200 + i), 0);
	}
	addBody("body_plain", 170, -1, "Plain");
	catalogBuildRuntimeCaches();
	const u32 since = sysLogEntryGetSequence();
	open(&g_MpCharacterMenuDialog);
	EXPECT_EQ(128, pcHeadListCount());
	EXPECT_EQ(1, pcBodyListCount());
	// A changed count rebuilds; the surplus is not told again.
	assetCatalogRegisterHead("head_late", 400, 0);
	menuFrames(2);
	// The late head makes 131, yet the list stays at 128. The second log check matches any total,
	// so a new line saying "128 of 131" would fail it.
	EXPECT_EQ(128, pcHeadListCount());
	EXPECT_EQ(1, logCount("MENU_IMGUI: player character lists 128 of 130 unlocked heads", since));
	EXPECT_EQ(1, logCount("MENU_IMGUI: player character lists 128", since));
}

TEST_F(PlayerConfig, LeavingTheCharacterScreenResendsOnlyInASession)
{
	const struct {
		s32 mode;
		bool viaButton;
		s32 resends;
	} cases[] = { { NETMODE_NONE, false, 0 }, { NETMODE_NONE, true, 0 }, { NETMODE_CLIENT, false, 1 },
		{ NETMODE_CLIENT, true, 1 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode * 10 + c.viaButton);
		g_NetMode = c.mode;
		s_NetResends = 0;
		open(&g_MpCharacterMenuDialog);
		// Two edits are made on purpose: body and head both change, yet leaving sends one update,
		// not one per edit.
		click("##pc_char", "Zulu Rig");
		click("##pc_char", "pc_char_head_next");
		EXPECT_EQ(0, s_NetResends);
		if (c.viaButton) {
			click("##pc_char", "Back");
		} else {
			back();
		}
		EXPECT_FALSE(onScreen());
		EXPECT_EQ(c.resends, s_NetResends);
		EXPECT_EQ(1, count(s_Sounds, 13));
		menuStageClose();
		menuStageReset();
		menuFrames(2);
	}
}

} // namespace
