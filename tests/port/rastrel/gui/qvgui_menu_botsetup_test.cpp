// The simulant setup screens on the headless GUI, opened through the real
// menu engine and hot-swap registry over the real console simulant handlers
// and a catalog the test fills: head names from their ids, the character
// lists (sorted without case, heads without a multiplayer index left out,
// one unlocked head, a head unlocked while the screen is open, the 128 cap
// with its one warning), a body with its own head, the slot rows, adding
// from a profile, the editor's dialogs with the list under them not drawn,
// no free slot, and back held while a screen opens.
#include "qvgui_fixture.h"

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "catalogmgr.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menupool.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_menu_botsetup.h"
#include "system.h"

using namespace guitest;

static bool s_Cancel = false;
static std::vector<s32> s_Sounds;
static std::vector<std::string> s_ComboPreviews;

extern "C" s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

extern "C" void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

/* Text banks are not loaded here: every text reads "Text <id>", so profile and difficulty names differ. */
extern "C" char *__wrap_langGet(s32 textid)
{
	static std::map<s32, std::string> s_Texts;
	std::string &t = s_Texts[textid];
	if (t.empty()) {
		t = "Text " + std::to_string(textid);
	}
	return t.data();
}

extern "C" bool __real__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags);
extern "C" bool __wrap__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags)
{
	s_ComboPreviews.push_back(std::string(label ? label : "") + "=" + (preview ? preview : "(null)"));
	return __real__ZN5ImGui10BeginComboEPKcS1_i(label, preview, flags);
}

namespace {

const char *const kSimWin = "##bs_simulants";
const char *const kCharWin = "##bs_simchar";

/* Heads in pool order take multiplayer indexes 0, 1, ... when the caches are built. */
struct HeadRow {
	const char *id;
	bool indexed;
};

/* One body: its catalog id, its display name, whether it carries its own head. */
struct BodyRow {
	const char *id;
	const char *name;
	bool complete;
};

void fillCatalog(const std::vector<HeadRow> &heads, const std::vector<BodyRow> &bodies)
{
	assetCatalogInit();
	std::vector<asset_entry *> headEntries;
	s16 num = 160;
	for (const HeadRow &h : heads) {
		headEntries.push_back(assetCatalogRegisterHead(h.id, num++, 0));
	}
	num = 170;
	for (const BodyRow &b : bodies) {
		asset_entry *e = assetCatalogRegisterBody(b.id, num++, 0, -1, 0);
		snprintf(e->ext.body.display_name, sizeof(e->ext.body.display_name), "%s", b.name);
		body_data_t rec = {};
		rec.unk00_01 = b.complete ? 1 : 0;
		catalogManagerRegisterBody(e->id, &rec);
	}
	catalogBuildRuntimeCaches();
	for (size_t i = 0; i < heads.size(); i++) {
		if (!heads[i].indexed) {
			headEntries[i]->mp_index = -1;
		}
	}
}

std::vector<std::string> headNames(void)
{
	std::vector<std::string> v;
	for (s32 i = 0; i < qvguiBotSetupHeadListCount(); i++) {
		v.push_back(qvguiBotSetupHeadListAt(i, nullptr));
	}
	return v;
}

std::vector<std::string> bodyNames(void)
{
	std::vector<std::string> v;
	for (s32 i = 0; i < qvguiBotSetupBodyListCount(); i++) {
		v.push_back(qvguiBotSetupBodyListAt(i, nullptr));
	}
	return v;
}

class BotSetup : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The GUI start registered it in an earlier test's context already.
		qvguiMenuBotSetupResetForTests();
		qvguiMenuBotSetupRegister();
		menuStageReset();
		menupoolReleaseAll();
		mpParticipantPoolInit(MP_MAX_PLAYERS + MP_MAX_SIMULANTS);
		mpClearAllParticipants();
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		s_Cancel = false;
		s_Sounds.clear();
		s_ComboPreviews.clear();
	}
	void TearDown() override
	{
		menuStageClose();
		mpClearAllParticipants();
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		GuiTest::TearDown();
	}
	/* A simulant in slot with its name, active as participant slot + 8. */
	static void addSimulant(s32 slot, const char *name)
	{
		mpAddParticipantAt(MP_MAX_PLAYERS + slot, PARTICIPANT_BOT, 0, 0, 0);
		snprintf(g_BotConfigsArray[slot].base.name, sizeof(g_BotConfigsArray[slot].base.name), "%s\n", name);
	}
	void open(menudialogdef *def, s32 editSlot = 0)
	{
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		// The console handlers edit the simulant the menu names.
		g_Menus[g_MpPlayerNum].scratch.mpsetup.slotindex = editSlot;
		menuFrames(3);
	}
	static bool find(const char *window, const char *label, QvguiRecItem *out)
	{
		return qvguiItemRecFind(window, label, out) != 0;
	}
	static bool drawn(const char *window, const char *label)
	{
		QvguiRecItem it;
		return find(window, label, &it);
	}
	/* Whether clicking the combo opens its list (a disabled one stays shut). */
	bool comboOpens(const char *window, const char *label, const char *option)
	{
		if (!click(window, label)) {
			return false;
		}
		const bool open = drawn("##Combo_00", option);
		if (open) {
			ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
			menuFrames();
			ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
			menuFrames();
		}
		return open;
	}
	bool click(const char *window, const char *label)
	{
		return menuClick(window, label);
	}
	/* The previews of the combo labelled label on the next frame. */
	std::string preview(const char *label)
	{
		s_ComboPreviews.clear();
		menuFrames();
		const std::string key = std::string(label) + "=";
		for (const std::string &p : s_ComboPreviews) {
			if (p.compare(0, key.size(), key) == 0) {
				return p.substr(key.size());
			}
		}
		return "(not drawn)";
	}
	bool played(s32 id) const
	{
		return countOf(s_Sounds, id) > 0;
	}
	static menudialogdef *current(void)
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
};

TEST_F(BotSetup, RegistersItsFiveDialogsOnceUnderEitherName)
{
	qvguiMenuBotSetupResetForTests();
	const u32 since = sysLogEntryGetSequence();
	qvguiMenuSimulantSetupRegister();
	qvguiMenuBotSetupRegister();
	EXPECT_EQ(logCount("MENU_IMGUI: Batch 6 Bot Setup registered (5 dialogs)", since), 1);
	fillCatalog({ { "base:head_a", true } }, { { "base:body_a", "Alpha", false } });
	const struct {
		menudialogdef *def;
		const char *window;
	} screens[] = {
		{ &g_MpSimulantsMenuDialog, kSimWin },
		{ &g_MpAddSimulantMenuDialog, "##bs_addsim" },
		{ &g_MpChangeSimulantMenuDialog, "##bs_chgsim" },
		{ &g_MpEditSimulantMenuDialog, "##bs_editsim" },
		{ &g_MpSimulantCharacterMenuDialog, kCharWin },
	};
	addSimulant(0, "Ace");
	for (const auto &sc : screens) {
		SCOPED_TRACE(sc.window);
		open(sc.def);
		EXPECT_TRUE(drawn(sc.window, "Back"));
		EXPECT_EQ(current(), sc.def);
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(BotSetup, HeadNamesComeFromTheirIds)
{
	fillCatalog({ { "head_vantis_combat", true }, { "base:head_x", true }, { "HEAD_MIXED_case", true },
					{ "head_", true } },
			{});
	const struct {
		s32 index;
		const char *name;
	} cases[] = {
		{ 0, "Vantis Combat" },
		// Only a leading "head_" is dropped; the rest is title-cased word by word.
		{ 1, "Base:head X" },
		{ 2, "Head Mixed Case" },
		{ 3, "" },
		{ 4, "Head 4" },
		{ -1, "Head -1" },
	};
	for (const auto &c : cases) {
		char out[64] = "junk";
		bot_FormatHeadName(c.index, out, sizeof(out));
		EXPECT_STREQ(c.name, out) << c.index;
	}
	char small[6];
	bot_FormatHeadName(0, small, sizeof(small));
	EXPECT_STREQ("Vanti", small);
}

TEST_F(BotSetup, CharacterListsAreSortedWithoutCaseAndLeaveOutUnindexedHeads)
{
	fillCatalog({ { "head_zed", true }, { "head_amber", true }, { "head_hidden", false }, { "head_bob", true } },
			{ { "base:body_c", "mariner", false }, { "base:body_a", "Vantis Combat", false },
					{ "base:body_b", "Ghost Suit", false } });
	addSimulant(0, "Ace");
	g_BotConfigsArray[0].base.mpheadnum = 3;
	g_BotConfigsArray[0].base.mpbodynum = 1;
	open(&g_MpSimulantCharacterMenuDialog);
	EXPECT_EQ(headNames(), (std::vector<std::string>{ "Amber", "Bob", "Zed" }));
	EXPECT_EQ(bodyNames(), (std::vector<std::string>{ "Ghost Suit", "mariner", "Vantis Combat" }));
	EXPECT_EQ(preview("##bs_head_cb"), "Bob");
	EXPECT_EQ(preview("##bs_body_cb"), "Vantis Combat");

	// Choosing a head sets the simulant's head by its multiplayer index.
	s_Sounds.clear();
	ASSERT_TRUE(click(kCharWin, "bs_head_cb"));
	ASSERT_TRUE(click("##Combo_00", "Zed"));
	EXPECT_EQ(g_BotConfigsArray[0].base.mpheadnum, 0);
	EXPECT_TRUE(played(3));
	EXPECT_EQ(preview("##bs_head_cb"), "Zed");
}

TEST_F(BotSetup, OneUnlockedHeadAndHeadsUnlockedWhileOpen)
{
	fillCatalog({ { "head_solo", true } }, { { "base:body_a", "Alpha", false } });
	addSimulant(0, "Ace");
	// A head the list does not hold shows as the list's first.
	g_BotConfigsArray[0].base.mpheadnum = 9;
	open(&g_MpSimulantCharacterMenuDialog);
	EXPECT_EQ(headNames(), (std::vector<std::string>{ "Solo" }));
	EXPECT_EQ(preview("##bs_head_cb"), "Solo");
	EXPECT_TRUE(comboOpens(kCharWin, "bs_head_cb", "Solo"));

	assetCatalogRegisterHead("head_later", 165, 0)->mp_index = 1;
	menuFrames();
	EXPECT_EQ(headNames(), (std::vector<std::string>{ "Later", "Solo" }));
}

TEST_F(BotSetup, ABodyWithItsOwnHeadDisablesTheHeadChoice)
{
	fillCatalog({ { "head_a", true }, { "head_b", true } },
			{ { "base:body_plain", "Plain", false }, { "base:body_suit", "Suit", true } });
	addSimulant(0, "Ace");
	g_BotConfigsArray[0].base.mpheadnum = 1;
	g_BotConfigsArray[0].base.mpbodynum = 0;
	open(&g_MpSimulantCharacterMenuDialog);
	EXPECT_EQ(preview("##bs_head_cb"), "B");

	ASSERT_TRUE(click(kCharWin, "bs_body_cb"));
	ASSERT_TRUE(click("##Combo_00", "Suit"));
	EXPECT_EQ(g_BotConfigsArray[0].base.mpbodynum, 1);
	EXPECT_EQ(preview("##bs_head_cb"), "(integrated)");
	ASSERT_TRUE(drawn(kCharWin, "bs_head_cb"));
	EXPECT_FALSE(comboOpens(kCharWin, "bs_head_cb", "A"));
	EXPECT_EQ(g_BotConfigsArray[0].base.mpbodynum, 1);
}

TEST_F(BotSetup, ListsHoldAtMost128AndTellTheSurplusOnce)
{
	std::vector<std::string> ids;
	for (s32 i = 0; i < 131; i++) {
		char id[32];
		snprintf(id, sizeof(id), "head_h%03d", i);
		ids.push_back(id);
	}
	std::vector<HeadRow> heads;
	for (const std::string &id : ids) {
		heads.push_back({ id.c_str(), true });
	}
	fillCatalog(heads, { { "base:body_a", "Alpha", false } });
	addSimulant(0, "Ace");
	const u32 since = sysLogEntryGetSequence();
	open(&g_MpSimulantCharacterMenuDialog);
	EXPECT_EQ(qvguiBotSetupHeadListCount(), 128);
	// The first 128 the catalog offers, in order.
	EXPECT_EQ(headNames().front(), "H000");
	EXPECT_EQ(headNames().back(), "H127");
	const char *warning = "MENU_IMGUI: simulant character lists hold 128 heads; 3 more unlocked heads are not offered";
	EXPECT_EQ(logCount(warning, since), 1);

	// A rebuild with a larger surplus lists the same and stays quiet.
	assetCatalogRegisterHead("head_extra", 400, 0)->mp_index = 200;
	menuFrames(2);
	EXPECT_EQ(qvguiBotSetupHeadListCount(), 128);
	EXPECT_EQ(logCount("MENU_IMGUI: simulant character lists hold 128", since), 1);
}

TEST_F(BotSetup, SlotRowsNameOnlyActiveSimulants)
{
	addSimulant(0, "Ace");
	addSimulant(2, "Cat");
	// A name left behind by a simulant no longer in the match.
	snprintf(g_BotConfigsArray[1].base.name, sizeof(g_BotConfigsArray[1].base.name), "Ghost\n");
	open(&g_MpSimulantsMenuDialog);
	EXPECT_TRUE(drawn(kSimWin, "1: Ace"));
	EXPECT_TRUE(drawn(kSimWin, "2: (empty)"));
	EXPECT_TRUE(drawn(kSimWin, "3: Cat"));
	EXPECT_TRUE(drawn(kSimWin, "8: (empty)"));
	EXPECT_TRUE(menupoolIsActive(MENU_TYPE_MP_BOT_SETUP));
	EXPECT_FALSE(drawn(kSimWin, "9: (empty)"));

	// A slot with its simulant opens the editor on it.
	s_Sounds.clear();
	ASSERT_TRUE(click(kSimWin, "3: Cat"));
	EXPECT_EQ(current(), &g_MpEditSimulantMenuDialog);
	EXPECT_EQ(g_Menus[0].scratch.mpsetup.slotindex, 2);
	EXPECT_TRUE(played(1));
	EXPECT_TRUE(drawn("##bs_editsim", "Delete Simulant"));

	// Delete removes it and leaves the editor.
	ASSERT_TRUE(click("##bs_editsim", "Delete Simulant"));
	EXPECT_EQ(current(), &g_MpSimulantsMenuDialog);
	EXPECT_FALSE(mpIsParticipantActive(MP_MAX_PLAYERS + 2));
	menuFrames();
	EXPECT_TRUE(drawn(kSimWin, "3: (empty)"));
}

TEST_F(BotSetup, AddingFromAProfileClosesTheAddScreenAndFillsTheSlot)
{
	open(&g_MpSimulantsMenuDialog);
	ASSERT_TRUE(click(kSimWin, "Add Simulant..."));
	ASSERT_EQ(current(), &g_MpAddSimulantMenuDialog);
	const char *profile = list_GetOptionText(mpAddChangeSimulantMenuHandler, 0, 0);
	ASSERT_TRUE(profile && profile[0]);
	const std::string name = profile;
	ASSERT_TRUE(drawn("##bs_addsim", name.c_str()));
	s_Sounds.clear();
	ASSERT_TRUE(click("##bs_addsim", name.c_str()));
	EXPECT_EQ(current(), &g_MpSimulantsMenuDialog);
	EXPECT_TRUE(played(3));
	EXPECT_FALSE(played(13));
	ASSERT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 0));
	char label[64];
	snprintf(label, sizeof(label), "1: %s", mpMenuTextSimulantName(&g_MpSimulantsMenuDialog.items[2]));
	EXPECT_TRUE(drawn(kSimWin, label)) << label;
}

TEST_F(BotSetup, TheEditScreenReachesItsDialogsAndEditsTheSimulant)
{
	fillCatalog({ { "head_a", true } }, { { "base:body_a", "Alpha", false } });
	addSimulant(0, "Ace");
	addSimulant(1, "Bee");
	open(&g_MpSimulantsMenuDialog);
	ASSERT_TRUE(click(kSimWin, "2: Bee"));
	ASSERT_EQ(current(), &g_MpEditSimulantMenuDialog);
	const char *const kEdit = "##bs_editsim";

	// The difficulty is the console handler's: its current option previews, choosing one sets it.
	const std::string second = dd_GetOptionText(mpBotDifficultyMenuHandler, 0, 1);
	g_BotConfigsArray[1].difficulty = 0;
	EXPECT_EQ(preview("##bs_diff_cb"), dd_GetOptionText(mpBotDifficultyMenuHandler, 0, 0));
	s_Sounds.clear();
	ASSERT_TRUE(click(kEdit, "bs_diff_cb"));
	ASSERT_TRUE(click("##Combo_00", second.c_str()));
	EXPECT_EQ(g_BotConfigsArray[1].difficulty, 1);
	EXPECT_EQ(g_BotConfigsArray[0].difficulty, 0) << "another simulant changed";
	EXPECT_TRUE(played(3));

	// Character... goes through the menu graph; its Back returns to the editor.
	s_Sounds.clear();
	ASSERT_TRUE(click(kEdit, "Character..."));
	EXPECT_EQ(current(), &g_MpSimulantCharacterMenuDialog);
	EXPECT_TRUE(played(1));
	ASSERT_TRUE(click(kCharWin, "Back"));
	EXPECT_EQ(current(), &g_MpEditSimulantMenuDialog);

	ASSERT_TRUE(click(kEdit, "Change Type..."));
	EXPECT_EQ(current(), &g_MpChangeSimulantMenuDialog);
	ASSERT_TRUE(click("##bs_chgsim", "Back"));
	EXPECT_EQ(current(), &g_MpEditSimulantMenuDialog);

	// Copy fills the first free slot and leaves the editor.
	ASSERT_TRUE(click(kEdit, "Copy Simulant"));
	EXPECT_EQ(current(), &g_MpSimulantsMenuDialog);
	EXPECT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 2));
	EXPECT_EQ(mpGetActiveBotCount(), 3);
}

TEST_F(BotSetup, NoFreeSlotDisablesAddAndCopy)
{
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		addSimulant(i, "Full");
	}
	open(&g_MpSimulantsMenuDialog);
	s_Sounds.clear();
	ASSERT_TRUE(click(kSimWin, "Add Simulant..."));
	EXPECT_EQ(current(), &g_MpSimulantsMenuDialog);
	EXPECT_FALSE(played(1));
	menuStageClose();
	menuStageReset();
	open(&g_MpEditSimulantMenuDialog, 0);
	ASSERT_TRUE(click("##bs_editsim", "Copy Simulant"));
	EXPECT_EQ(current(), &g_MpEditSimulantMenuDialog);
	EXPECT_EQ(mpGetActiveBotCount(), MP_MAX_SIMULANTS);
	EXPECT_FALSE(played(3));

	// One simulant fewer: Add opens the add screen.
	menuStageClose();
	menuStageReset();
	mpRemoveSimulant(5);
	open(&g_MpSimulantsMenuDialog);
	ASSERT_TRUE(click(kSimWin, "Add Simulant..."));
	EXPECT_EQ(current(), &g_MpAddSimulantMenuDialog);
}

TEST_F(BotSetup, BackHeldWhileOpeningLeavesOnlyOnTheNextFrame)
{
	for (const char *window : { kSimWin, kCharWin }) {
		SCOPED_TRACE(window);
		fillCatalog({ { "head_a", true } }, { { "base:body_a", "Alpha", false } });
		addSimulant(0, "Ace");
		s_Cancel = true;
		s_Sounds.clear();
		menuPushRootDialog(window == kSimWin ? &g_MpSimulantsMenuDialog : &g_MpSimulantCharacterMenuDialog,
				MENUROOT_MPSETUP);
		g_Menus[g_MpPlayerNum].scratch.mpsetup.slotindex = 0;
		s32 frames = 0;
		while (!ImGui::FindWindowByName(window)) {
			menuFrames();
			ASSERT_LT(++frames, 10);
		}
		EXPECT_NE(current(), nullptr) << "the opening frame's back closed the screen";
		menuFrames(2);
		EXPECT_EQ(current(), nullptr);
		EXPECT_TRUE(played(13));
		s_Cancel = false;
		menuStageClose();
		menuStageReset();
	}
}

} // namespace
