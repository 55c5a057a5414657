// The holo-training and device training screens on the headless GUI context,
// opened through the real menu engine and driven by keys and clicks: the
// lists (empty message, keyboard step, activation into the details), the
// details' begin and cancel routines and the model box's "No model", the
// shared turning angle, the result screens' headline and tip and Continue on
// the Accept key, and the shared label row. The training code's lists,
// texts and session routines are the test's own recording forms.
#include "qvgui_fixture.h"

#include <map>
#include <string>
#include <vector>

#include "game/menurender.h"
#include "game/training_devices.h"
#include "game/training_menus.h"
#include "gbi.h"
#include "menupool.h"
#include "assetcatalog.h"
#include "qvgui_charpreview.h"
#include "qvgui_menu_training_internal.h"
#include "system.h"

using namespace guitest;

// Menu sound ids in call order, written by __wrap_menuPlaySound and emptied in SetUp; the tests
// count single ids in it with countOf.
static std::vector<s32> s_Sounds;
// Texts handed to either wrapped ImGui text call, kept exactly as drawn. They pile up over frames
// until something clears them, so a check about one frame goes through drawOnce first.
static std::vector<std::string> s_Texts;
static s32 s_HtBegin, s_HtEnd, s_DtBegin, s_DtEnd;
// The holo programmes: the size is the unlocked count and the position is both slot and index. An
// empty string stands for a programme without a name.
static std::vector<std::string> s_HtNames;
// Device names by device index. Device n has weapon number n + 1, which __wrap_bgunGetName turns
// back into a position here.
static std::vector<std::string> s_Devices;
// The firing range: one rating per slot, the difficulty set, the handlers called.
static std::vector<u8> s_Ratings;
// The slot and difficulty are state that the getters hand back to the screens; the other four
// count calls, the handlers' ones only for MENUOP_SET.
static s32 s_FrSlot, s_FrDifficulty, s_FrLoads, s_FrOk, s_FrAbort, s_FrContinue;
// When false, both time-limit text routines return null, and the information screen is expected to
// leave the row out.
static bool s_FrHasTimeLimit;
// The bios: character names, other texts and hangar names as language ids 1000 + n.
static s32 s_NumChr, s_NumMisc, s_NumLoc, s_NumHangar;
// SetUp gives the first field of each entry a language id: 1000 + n for characters, 1100 + n for
// other texts, 1200 + n for hangar entries. The remaining fields stay 0.
static chrbio s_ChrBios[8];
static miscbio s_MiscBios[8];
static hangarbio s_HangarBios[8];

extern "C" {
void __real_menuPlaySound(s32 menusound);
// The linker's wrap option sends calls to menuPlaySound here. The real routine is not called, so a
// sound leaves nothing but its id.
void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}

static std::map<s32, std::string> s_Lang;
// An id without an entry gives a shared empty string, never null. A found text is returned as a
// pointer into the map's own string, so it holds only until that entry is changed or s_Lang is
// cleared.
char *__wrap_langGet(s32 id)
{
	static char empty[1];
	auto it = s_Lang.find(id);
	return it != s_Lang.end() ? it->second.data() : empty;
}

void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
// Wrapping works on symbol names, so ImGui::TextUnformatted has to be spelled in its mangled form;
// the extern "C" block keeps the compiler from mangling it a second time.
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	// With an end pointer the text need not be terminated, so its length comes from the two
	// pointers; strlen is for a null end only.
	s_Texts.emplace_back(text, end ? (size_t)(end - text) : strlen(text));
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
// The mangled name is that of the ImDrawList::AddText member without a font argument. As a plain
// function it takes the object as an explicit first parameter, which matches how the platform's
// ABI passes "this".
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	s_Texts.emplace_back(b, e ? (size_t)(e - b) : strlen(b));
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

// The training code as the screens see it.
menudialogdef g_HtListMenuDialog = {};
// These definitions stay zeroed. The tests tell dialogs apart by address: it is what gets pushed
// and what current() is compared with.
menudialogdef g_HtDetailsMenuDialog = {};
menudialogdef g_HtCompletedMenuDialog = {};
menudialogdef g_HtFailedMenuDialog = {};
menudialogdef g_DtListMenuDialog = {};
menudialogdef g_DtDetailsMenuDialog = {};
menudialogdef g_DtCompletedMenuDialog = {};
menudialogdef g_DtFailedMenuDialog = {};
// The device list takes its starting cursor from this slot and writes the activated row back to
// it.
u8 g_DtSlot;
// Plays the part for the holo list that g_DtSlot plays for the device list: starting row on
// opening, chosen row on activation.
u8 var80088bb4;
trainingdata g_DtData;
trainingdata g_HtData;

s32 htGetNumUnlocked(void)
{
	return (s32)s_HtNames.size();
}
s32 htGetIndexBySlot(s32 slot)
{
	return slot;
}
char *htGetName(s32 index)
{
	// Indexes outside the list give null. data() is used because the signature wants a writable
	// char pointer.
	return index >= 0 && index < (s32)s_HtNames.size() ? s_HtNames[index].data() : nullptr;
}
void htBegin(void)
{
	s_HtBegin++;
}
void htEnd(void)
{
	s_HtEnd++;
}
void dtBegin(void)
{
	s_DtBegin++;
}
void dtEnd(void)
{
	s_DtEnd++;
}
// Tip 1 belongs to a failure and tip 2 to a completion, for holo and device training alike. The
// time ends in a line feed so that the result test can see it stripped.
static char s_Tip1[] = "tip after a failure", s_Tip2[] = "tip after a completion", s_Time[] = "12.50s\n";
char *htGetTip1(void)
{
	return s_Tip1;
}
char *htGetTip2(void)
{
	return s_Tip2;
}
char *dtGetTip1(void)
{
	return s_Tip1;
}
char *dtGetTip2(void)
{
	return s_Tip2;
}
char *htMenuTextTimeTakenValue(struct menuitem *)
{
	return s_Time;
}
char *dtMenuTextTimeTakenValue(struct menuitem *)
{
	return s_Time;
}
s32 dtGetNumAvailable(void)
{
	return (s32)s_Devices.size();
}
s32 dtGetIndexBySlot(s32 slot)
{
	return slot;
}
// Weapon numbers start at 1 here: device 0 becomes weapon 1, and __wrap_bgunGetName(1) reads
// s_Devices[0].
s32 dtGetWeaponByDeviceIndex(s32 index)
{
	return index + 1;
}
menudialogdef g_FrWeaponListMenuDialog = {};
menudialogdef g_FrDifficultyMenuDialog = {};
menudialogdef g_FrTrainingInfoPreGameMenuDialog = {};
menudialogdef g_FrTrainingInfoInGameMenuDialog = {};
menudialogdef g_FrCompletedMenuDialog = {};
menudialogdef g_FrFailedMenuDialog = {};
menudialogdef g_BioListMenuDialog = {};
menudialogdef g_BioProfileMenuDialog = {};
menudialogdef g_BioTextMenuDialog = {};
menudialogdef g_HangarListMenuDialog = {};
menudialogdef g_HangarLocationDetailsMenuDialog = {};
menudialogdef g_HangarVehicleDetailsMenuDialog = {};
menudialogdef g_HangarVehicleHolographMenuDialog = {};
menudialogdef g_NowSafeMenuDialog = {};
// Counts through both kinds of bios: profiles come first and the other texts follow, so with three
// profiles slot 3 is the first other text.
u8 g_ChrBioSlot;
u8 g_HangarBioSlot;

s32 frGetNumWeaponsAvailable(void)
{
	return (s32)s_Ratings.size();
}
// Range weapons are numbered from 100 to keep them apart from the device weapons, which start at
// 1. Slot 1 is weapon 101, and frGetWeaponIndexByWeapon takes that back to rating index 1.
s32 frGetWeaponBySlot(s32 slot)
{
	return 100 + slot;
}
s32 frGetWeaponIndexByWeapon(s32 weapon)
{
	return weapon - 100;
}
s32 ciGetFiringRangeScore(s32 index)
{
	// An index without a rating counts as 0, the same as a weapon never completed.
	return index >= 0 && index < (s32)s_Ratings.size() ? s_Ratings[index] : 0;
}
s32 frGetSlot(void)
{
	return s_FrSlot;
}
void frSetSlot(s32 slot)
{
	s_FrSlot = slot;
}
s32 frGetDifficulty(void)
{
	return s_FrDifficulty;
}
void frSetDifficulty(s32 d)
{
	// Keeps the stored value within 0 to 2: 3 is stored as 2 and -1 as 0. A -1 can therefore get
	// into s_FrDifficulty only by direct assignment, and the gate test uses it to see whether the
	// setter ran.
	s_FrDifficulty = d < 0 ? 0 : d > 2 ? 2 : d;
}
s32 frLoadData(void)
{
	// Returns the running count, so the first load already gives 1 and not 0.
	return ++s_FrLoads;
}
MenuItemHandlerResult frDetailsOkMenuHandler(s32 op, struct menuitem *, union handlerdata *)
{
	// The comparison adds 1 for a set operation and 0 for others, so calls that merely query the
	// item do not disturb the count.
	s_FrOk += op == MENUOP_SET;
	return 0;
}
MenuItemHandlerResult frAbortMenuHandler(s32 op, struct menuitem *, union handlerdata *)
{
	s_FrAbort += op == MENUOP_SET;
	return 0;
}
MenuItemHandlerResult menuhandlerFrFailedContinue(s32 op, struct menuitem *, union handlerdata *)
{
	s_FrContinue += op == MENUOP_SET;
	return 0;
}
static char s_TimeLimitLabel[] = "Time Limit:", s_TimeLimitValue[] = "30s", s_Score[] = "1500\n";
// A null label is the signal for "no limit"; the value routine follows the same flag, so the two
// are present or absent together.
char *frMenuTextTimeLimitLabel(struct menuitem *)
{
	return s_FrHasTimeLimit ? s_TimeLimitLabel : nullptr;
}
char *frMenuTextTimeLimitValue(struct menuitem *)
{
	return s_FrHasTimeLimit ? s_TimeLimitValue : nullptr;
}
static char s_DiffName[] = "Bronze";
char *frMenuTextDifficultyName(struct menuitem *)
{
	return s_DiffName;
}
char *frMenuTextScoreValue(struct menuitem *)
{
	return s_Score;
}

s32 ciGetNumUnlockedChrBios(void)
{
	return s_NumChr;
}
s32 ciGetChrBioBodynumBySlot(s32 slot)
{
	return slot;
}
// The parameter is unsigned, so a negative slot passed on would turn into a huge number and give
// null like other values from 8 up.
struct chrbio *ciGetChrBioByBodynum(u32 bodynum)
{
	return bodynum < 8 ? &s_ChrBios[bodynum] : nullptr;
}
s32 ciGetNumUnlockedMiscBios(void)
{
	return s_NumMisc;
}
s32 ciGetMiscBioIndexBySlot(s32 slot)
{
	return slot;
}
struct miscbio *ciGetMiscBio(s32 index)
{
	return index >= 0 && index < 8 ? &s_MiscBios[index] : nullptr;
}
// The total over locations and vehicles, not the vehicles alone: with s_NumLoc 1 and s_NumHangar 2
// there is one of each.
s32 ciGetNumUnlockedHangarBios(void)
{
	return s_NumHangar;
}
s32 ciGetNumUnlockedLocationBios(void)
{
	return s_NumLoc;
}
s32 ciGetHangarBioIndexBySlot(s32 slot)
{
	// Slots below the location count keep their number; later ones are vehicles, whose indexes
	// start at 14. With one location, slot 0 is index 0 and slot 1 is 14 + (1 - 1) = 14.
	return slot < s_NumLoc ? slot : 14 + (slot - s_NumLoc);
}
struct hangarbio *ciGetHangarBio(s32 index)
{
	// Folds the vehicle indexes into the eight-entry table from position 4: index 14 becomes 4,
	// whose name id is 1204, and index 17 becomes 7. Index 18 would be 8 and gives null.
	const s32 i = index < 14 ? index : index - 14 + 4;
	return i >= 0 && i < 8 ? &s_HangarBios[i] : nullptr;
}

// One name serves all weapons from 100 up. Below that the number is a device's, and anything
// outside 1 to the device count gives null.
char *__wrap_bgunGetName(s32 weaponnum)
{
	static char range[] = "Range Gun";
	if (weaponnum >= 100) {
		return range;
	}
	return weaponnum >= 1 && weaponnum <= (s32)s_Devices.size() ? s_Devices[weaponnum - 1].data() : nullptr;
}
}

namespace {

// Compares whole strings, so a text with a leftover line feed or a longer text that contains t
// does not count as a match.
bool drew(const std::string &t)
{
	for (const std::string &s : s_Texts) {
		if (s == t) {
			return true;
		}
	}
	return false;
}

// Runs the real menu engine over the recording routines above. Their state is global, so SetUp has
// to put all of it back for each test; a test then fills the lists it needs before it pushes a
// dialog.
class TrainingScreens : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The reset comes before the registration because a repeated registration does not run
		// again, as the first test below checks.
		qvguiTrainingResetForTests();
		qvguiMenuTrainingRegister();
		menuStageReset();
		menupoolReleaseAll();
		s_Sounds.clear();
		s_Texts.clear();
		s_HtBegin = s_HtEnd = s_DtBegin = s_DtEnd = 0;
		s_HtNames.clear();
		s_Devices.clear();
		g_DtSlot = 0;
		var80088bb4 = 0;
		g_DtData = {};
		g_HtData = {};
		s_Ratings.clear();
		s_FrSlot = s_FrDifficulty = s_FrLoads = s_FrOk = s_FrAbort = s_FrContinue = 0;
		s_FrHasTimeLimit = false;
		s_NumChr = s_NumMisc = s_NumLoc = s_NumHangar = 0;
		g_ChrBioSlot = g_HangarBioSlot = 0;
		s_Lang.clear();
		for (u32 i = 0; i < 8; i++) {
			s_ChrBios[i] = { 1000 + i, 0, 0, 0 };
			s_MiscBios[i] = { 1100 + i, 0 };
			s_HangarBios[i] = { 1200 + i, 0 };
			// Hangar names get no text here; langGet answers them with an empty string until a
			// test enters one.
			s_Lang[1000 + i] = "Profile " + std::to_string(i);
			s_Lang[1100 + i] = "Text " + std::to_string(i);
		}
	}
	void TearDown() override
	{
		// Closes the dialogs first, before the base fixture undoes what it set up ahead of them.
		menuStageClose();
		GuiTest::TearDown();
	}
	void tick(void)
	{
		menuFrames(1);
	}
	// Holds the key for one frame and releases it for another. The release frame matters: without
	// it a second tap of the same key would not be seen as a new press.
	void tapKey(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	// Opens def as the root of the main menu. Two frames follow so that the screen has been drawn
	// and has recorded its items before a test clicks or reads state.
	void push(struct menudialogdef *def)
	{
		menuPushRootDialog(def, MENUROOT_MAINMENU);
		tick();
		tick();
	}
	/* Opens the dialog over the current one, as an edge's push does. */
	void pushOver(struct menudialogdef *def)
	{
		// The dialog below stays on the stack, so a test that expects a button to pop needs a list
		// pushed first to land on.
		menuPushDialog(def);
		tick();
		tick();
	}
	/* The texts of one frame. */
	void drawOnce(void)
	{
		// Cleared before the frame, so that drew() afterwards speaks of that frame alone and also
		// proves a text absent.
		s_Texts.clear();
		tick();
	}
	// Null when no dialog is open, which is how the tests recognise a closed menu.
	const menudialogdef *current(void) const
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
};

TEST_F(TrainingScreens, RegistersTheDialogsItHasScreensFor)
{
	const u32 since = sysLogEntryGetSequence();
	// SetUp has registered already; after this reset the first call below registers again, and the
	// second one has to stay silent for the log count to be 1.
	qvguiTrainingResetForTests();
	qvguiMenuTrainingRegister();
	qvguiMenuTrainingRegister();
	EXPECT_EQ(1, logCount("qvgui_menu_training: registered (22 dialogs, Batch 10 complete)", since));
	const struct {
		menudialogdef *def;
		const char *window;
	} bound[] = { { &g_HtListMenuDialog, "##ht_list" }, { &g_HtDetailsMenuDialog, "##ht_details" },
		{ &g_HtCompletedMenuDialog, "##ht_done" }, { &g_HtFailedMenuDialog, "##ht_fail" },
		{ &g_DtListMenuDialog, "##dt_list" }, { &g_DtDetailsMenuDialog, "##dt_details" },
		{ &g_DtCompletedMenuDialog, "##dt_done" }, { &g_DtFailedMenuDialog, "##dt_fail" },
		{ &g_FrWeaponListMenuDialog, "##fr_weapon_list" }, { &g_FrDifficultyMenuDialog, "##fr_diff" },
		{ &g_FrTrainingInfoPreGameMenuDialog, "##fr_info_pg" }, { &g_FrTrainingInfoInGameMenuDialog, "##fr_info_ig" },
		{ &g_FrCompletedMenuDialog, "##fr_done" }, { &g_FrFailedMenuDialog, "##fr_fail" },
		{ &g_BioListMenuDialog, "##bio_list" }, { &g_BioProfileMenuDialog, "##bio_profile" },
		{ &g_BioTextMenuDialog, "##bio_text" }, { &g_HangarListMenuDialog, "##hgr_list" },
		{ &g_HangarLocationDetailsMenuDialog, "##hgr_loc_det" }, { &g_HangarVehicleDetailsMenuDialog, "##hgr_veh_det" },
		{ &g_HangarVehicleHolographMenuDialog, "##hgr_holo" }, { &g_NowSafeMenuDialog, "##nowsafe" } };
	for (const auto &b : bound) {
		push(b.def);
		ImGuiWindow *w = ImGui::FindWindowByName(b.window);
		ASSERT_NE(nullptr, w) << b.window;
		// ImGui keeps windows it has seen before, so finding one by name is not enough. Its last
		// active frame must be the current one to show that this push drew it.
		EXPECT_EQ(ImGui::GetFrameCount(), w->LastFrameActive + 0) << b.window;
		menuStageClose();
		menuStageReset();
	}
}

// s_HtNames is left empty. Back on a root dialog leaves no dialog at all, and the whole visit
// plays sound 13 once.
TEST_F(TrainingScreens, HoloListWithoutProgrammesShowsOnlyTheMessageAndBack)
{
	push(&g_HtListMenuDialog);
	drawOnce();
	EXPECT_TRUE(drew("No holo-training programmes unlocked."));
	QvguiRecItem it;
	EXPECT_TRUE(qvguiItemRecFind("##ht_list", "Back", &it));
	EXPECT_TRUE(menuClick("##ht_list", "Back"));
	EXPECT_EQ(nullptr, current());
	EXPECT_EQ(1, countOf(s_Sounds, 13));
}

TEST_F(TrainingScreens, HoloListSeedsFromTheGameAndOpensTheDetails)
{
	// The empty name and the trailing line feed are two special cases for the row label: the first
	// is listed as "---", the second without its line feed.
	s_HtNames = { "Programme A", "", "Programme C\n" };
	var80088bb4 = 2;
	push(&g_HtListMenuDialog);
	drawOnce();
	QvguiTrainingState st;
	qvguiTrainingGetState(&st);
	EXPECT_EQ(2, st.htSelectedSlot);
	// The seeding is finished after the first frames, so later frames do not pull the selection
	// back to the game's slot.
	EXPECT_EQ(0, st.htNeedsInit);
	QvguiRecItem it;
	EXPECT_TRUE(qvguiItemRecFind("##ht_list", "---", &it)) << "an unnamed programme";
	EXPECT_TRUE(qvguiItemRecFind("##ht_list", "Programme C", &it)) << "stripped of its line feed";
	ASSERT_TRUE(menuClick("##ht_list", "Programme A"));
	EXPECT_EQ(0, var80088bb4);
	EXPECT_EQ(&g_HtDetailsMenuDialog, current());
	EXPECT_GE(countOf(s_Sounds, 3), 1);
}

TEST_F(TrainingScreens, DeviceListStepsWithinItsRowsAndActivates)
{
	s_Devices = { "Gadget One", "Gadget Two", "Gadget Three" };
	g_DtSlot = 7; // out of range: the cursor starts at 0
	push(&g_DtListMenuDialog);
	QvguiTrainingState st;
	qvguiTrainingGetState(&st);
	EXPECT_EQ(0, st.dtCursor);
	const struct {
		SDL_Scancode key;
		s32 cursor, steps;
	} moves[] = { { SDL_SCANCODE_UP, 0, 0 }, { SDL_SCANCODE_DOWN, 1, 1 }, { SDL_SCANCODE_DOWN, 2, 2 },
		{ SDL_SCANCODE_DOWN, 2, 2 }, { SDL_SCANCODE_UP, 1, 3 } };
	for (const auto &m : moves) {
		tapKey(m.key);
		qvguiTrainingGetState(&st);
		EXPECT_EQ(m.cursor, st.dtCursor);
		EXPECT_EQ(m.steps, countOf(s_Sounds, 10)) << "sound 10 only when it moved";
	}
	ASSERT_TRUE(menuClick("##dt_list", "Gadget Three"));
	EXPECT_EQ(2, g_DtSlot);
	EXPECT_EQ(&g_DtDetailsMenuDialog, current());
}

TEST_F(TrainingScreens, DetailsBeginAndCancelRunTheSessionRoutines)
{
	s_Devices = { "Gadget One" };
	const struct {
		bool running;
		const char *first, *second;
	} cases[] = { { false, "Ok", "Cancel" }, { true, "Resume", "Abort" } };
	for (const auto &c : cases) {
		// Whether a session runs changes only the two labels; the routines behind the buttons are
		// expected to be the same in both rounds.
		g_DtData.intraining = c.running ? 1 : 0;
		s_DtBegin = s_DtEnd = 0;
		push(&g_DtListMenuDialog);
		// The details go over the list, because cancelling must have a dialog to return to.
		pushOver(&g_DtDetailsMenuDialog);
		drawOnce();
		EXPECT_TRUE(drew("No model")) << "a device without catalog id or file number";
		EXPECT_TRUE(drew("Gadget One")) << "the preview's label";
		ASSERT_TRUE(menuClick("##dt_details", c.second));
		EXPECT_EQ(1, s_DtEnd) << c.second;
		EXPECT_EQ(0, s_DtBegin);
		EXPECT_EQ(&g_DtListMenuDialog, current()) << "cancel pops to the list";
		// Opened a second time because the cancel above has popped it. Beginning then empties the
		// menu, so the next round can push its list without closing the stage.
		pushOver(&g_DtDetailsMenuDialog);
		ASSERT_TRUE(menuClick("##dt_details", c.first));
		EXPECT_EQ(1, s_DtBegin) << c.first;
		EXPECT_EQ(nullptr, current()) << "beginning closes the whole menu";
	}
}

TEST_F(TrainingScreens, AcceptKeyCarriesAListRowIntoASession)
{
	const struct {
		menudialogdef *list, *details;
		// A pointer to the counter lets one loop check both kinds of training, each against its
		// own begin routine.
		s32 *begins;
	} cases[] = { { &g_DtListMenuDialog, &g_DtDetailsMenuDialog, &s_DtBegin },
		{ &g_HtListMenuDialog, &g_HtDetailsMenuDialog, &s_HtBegin } };
	s_Devices = { "Gadget One", "Gadget Two" };
	s_HtNames = { "Programme A", "Programme B" };
	for (const auto &c : cases) {
		push(c.list);
		tapKey(SDL_SCANCODE_UP); // on the first row already: no move
		tapKey(SDL_SCANCODE_DOWN);
		// The Down before moved the cursor to row 1, so this key stores slot 1 and opens the
		// details; the next Return presses the button that has the focus there.
		tapKey(SDL_SCANCODE_RETURN);
		EXPECT_EQ(c.details, current()) << "Accept activates the highlighted row";
		tapKey(SDL_SCANCODE_RETURN);
		EXPECT_EQ(1, *c.begins) << "Accept presses the focused first button";
		EXPECT_EQ(nullptr, current());
	}
	EXPECT_EQ(1, g_DtSlot);
	EXPECT_EQ(1, var80088bb4);
}

// g_HtData is zeroed, so no session is running, yet Escape still calls htEnd, just as the Cancel
// button does, and pops one dialog.
TEST_F(TrainingScreens, CancelKeyOnDetailsEndsEvenWithoutASession)
{
	s_HtNames = { "Programme A" };
	push(&g_HtListMenuDialog);
	pushOver(&g_HtDetailsMenuDialog);
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, s_HtEnd);
	EXPECT_EQ(0, s_HtBegin);
	EXPECT_EQ(&g_HtListMenuDialog, current());
}

TEST_F(TrainingScreens, PreviewAngleTurnsAtThreeTenthsPerSecondAcrossScreens)
{
	s_Devices = { "Gadget One" };
	s_HtNames = { "Programme A" };
	push(&g_DtDetailsMenuDialog);
	QvguiTrainingState a, b;
	qvguiTrainingGetState(&a);
	f32 elapsed = 0.0f;
	for (s32 i = 0; i < 10; i++) {
		// Moves the test clock on by 100 for each of the ten frames. The time that counts is
		// summed from ImGui's own DeltaTime, so the check does not depend on how the clock is
		// turned into seconds.
		amtest::g_Now += 100;
		tick();
		elapsed += ImGui::GetIO().DeltaTime;
	}
	menuPopDialog();
	push(&g_HtDetailsMenuDialog);
	qvguiTrainingGetState(&b);
	EXPECT_GT(b.idleAngle, a.idleAngle);
	// Only a lower bound: the frames run by push turn the model as well. One elapsed second asks
	// for at least 0.3 more, and the small allowance covers rounding.
	EXPECT_GE(b.idleAngle, a.idleAngle + 0.3f * elapsed - 1e-4f) << "the angle carries over to the holo details";
	// The angle stays below one full turn, 2 pi.
	EXPECT_LT(b.idleAngle, 6.2831853f);
}

TEST_F(TrainingScreens, ResultsShowHeadlineTipAndContinueOnAccept)
{
	const struct {
		menudialogdef *def;
		const char *headline, *tip;
	} cases[] = { { &g_HtCompletedMenuDialog, "Completed!", "tip after a completion" },
		{ &g_HtFailedMenuDialog, "Failed!", "tip after a failure" },
		{ &g_DtCompletedMenuDialog, "Completed!", "tip after a completion" },
		{ &g_DtFailedMenuDialog, "Failed!", "tip after a failure" } };
	for (const auto &c : cases) {
		// Gives Continue a dialog to return to; the same holo list serves for the device results
		// too.
		push(&g_HtListMenuDialog);
		pushOver(c.def);
		drawOnce();
		EXPECT_TRUE(drew(c.headline)) << c.headline;
		EXPECT_TRUE(drew(c.tip)) << c.tip;
		EXPECT_TRUE(drew("Time Taken:"));
		EXPECT_TRUE(drew("12.50s")) << "the value stripped of its line feed";
		tapKey(SDL_SCANCODE_RETURN);
		EXPECT_EQ(&g_HtListMenuDialog, current()) << "Continue pops";
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(TrainingScreens, PreviewRequestsByFileNumberOrIdOrNothing)
{
	const struct {
		const char *id;
		s32 filenum;
		u32 requestedFilenum;
		// An id takes precedence over the file number. The last row has both, the id does not
		// resolve, and the request still does not fall back to file 42. A null or empty id with
		// file number 0 requests nothing.
		const char *log;
	} cases[] = { { nullptr, 0, 0, nullptr }, { "", 0, 0, nullptr }, { nullptr, 42, 42, nullptr },
		{ "base:no_such_weapon", 42, 0, "request non-character resolve failed type=1 id='base:no_such_weapon'" } };
	for (const auto &c : cases) {
		// Drops the request of the row before, whose file number the probe could otherwise still
		// report.
		qvguiCharPreviewResetForTests();
		const u32 since = sysLogEntryGetSequence();
		requestSourcePreview(QVGUI_PREVIEW_WEAPON, ASSET_WEAPON, c.id, c.filenum);
		EXPECT_EQ(c.requestedFilenum, qvguiCharPreviewProbe().filenum) << c.filenum;
		if (c.log) {
			EXPECT_EQ(1, logCount(c.log, since)) << "an id that does not resolve is asked for by id";
		}
	}
}

TEST_F(TrainingScreens, LabelRowsAreCutAndStripped)
{
	const std::string longText(300, 'x');
	const struct {
		const char *label, *value;
		// A row needs both parts: a null label or a null value draws nothing. Of the 300
		// characters 127 are left, what a 128-byte buffer holds beside its terminator.
		std::vector<std::string> drawn;
	} cases[] = { { "Age:", "31\r\n", { "Age:", "31" } }, { "Age:", nullptr, {} }, { nullptr, "31", {} },
		{ "Long:", longText.c_str(), { "Long:", std::string(127, 'x') } } };
	// Static because the registration below keeps referring to it and is not undone at the end of
	// the test.
	static menudialogdef rowsDialog = {};
	// The render routine is passed without captures, so the test hands it its input and takes back
	// the texts through these statics.
	static const char *label, *value;
	static std::vector<std::string> drawn;
	qvguiHotswapRegister(&rowsDialog,
		[](struct menudialog *, struct menu *, s32, s32) -> s32 {
			ImGui::Begin("##label_rows");
			// Cleared after Begin and copied before End, so the comparison covers only what
			// renderLabelRow draws.
			s_Texts.clear();
			renderLabelRow(label, value);
			drawn = s_Texts;
			ImGui::End();
			return 1;
		},
		"Label rows");
	push(&rowsDialog);
	for (const auto &c : cases) {
		label = c.label;
		value = c.value;
		tick();
		EXPECT_EQ(c.drawn, drawn) << (c.label ? c.label : "(null)");
	}
}

// [SECTION] firing range

TEST_F(TrainingScreens, RatingGatesDecideWhereAWeaponOpens)
{
	// rating -> the dialog Accept opens, the difficulty set, whether silver and gold are open there.
	const struct {
		u8 rating;
		menudialogdef *opens;
		s32 difficulty;
		// Rating 0 skips the difficulty choice and goes to the information with difficulty 0.
		// Ratings 1 and 2 open the choice with that value set, and 3 gives 2, the highest there
		// is.
		bool silver, gold;
	} gates[] = { { 0, &g_FrTrainingInfoPreGameMenuDialog, 0, false, false },
		{ 1, &g_FrDifficultyMenuDialog, 1, true, false }, { 2, &g_FrDifficultyMenuDialog, 2, true, true },
		{ 3, &g_FrDifficultyMenuDialog, 2, true, true } };
	for (const auto &g : gates) {
		// The rating under test sits in slot 1 behind an unrated weapon, so a list that ignored
		// the game's slot would act on the wrong one.
		s_Ratings = { 0, g.rating };
		s_FrSlot = 1;
		// Starts at the top so that a change to 0 or 1 shows.
		s_FrDifficulty = 2;
		s_Sounds.clear();
		qvguiFrResetForTests();
		push(&g_FrWeaponListMenuDialog);
		EXPECT_EQ(1, qvguiFrWeaponCursorForTests()) << "seeded from the game's slot";
		tapKey(SDL_SCANCODE_RETURN);
		EXPECT_EQ(g.opens, current()) << (int)g.rating;
		EXPECT_EQ(g.difficulty, s_FrDifficulty) << (int)g.rating;
		EXPECT_GE(s_FrLoads, 1) << "the range's data is loaded before the choice";
		EXPECT_EQ(1, countOf(s_Sounds, 3)) << "one choice for one Accept";
		// If the key had pushed two dialogs, one pop would leave the other on top instead of the
		// list.
		menuPopDialog();
		EXPECT_EQ(&g_FrWeaponListMenuDialog, current()) << "the choice pushed one dialog";
		menuStageClose();
		menuStageReset();

		push(&g_FrDifficultyMenuDialog);
		drawOnce();
		EXPECT_EQ(!g.silver, drew("(complete Bronze first)")) << (int)g.rating;
		EXPECT_EQ(!g.gold, drew("(complete Silver first)")) << (int)g.rating;
		// A marker the setter cannot produce: still -1 after the click means that no difficulty
		// was set.
		s_FrDifficulty = -1;
		// The row must be there to click even while it is closed; only its effect is missing.
		ASSERT_TRUE(menuClick("##fr_diff", "Silver"));
		EXPECT_EQ(g.silver ? &g_FrTrainingInfoPreGameMenuDialog : &g_FrDifficultyMenuDialog, current())
			<< "a closed difficulty does nothing";
		EXPECT_EQ(g.silver ? 1 : -1, s_FrDifficulty);
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(TrainingScreens, WeaponListDrawsNamesAndBackLeaves)
{
	s_Ratings = { 0, 3 };
	push(&g_FrWeaponListMenuDialog);
	drawOnce();
	EXPECT_TRUE(drew("Range Gun"));
	ASSERT_TRUE(menuClick("##fr_weapon_list", "Back"));
	EXPECT_EQ(nullptr, current());
}

TEST_F(TrainingScreens, InformationRowsAndButtonsBeforeAndDuringTheSession)
{
	const struct {
		menudialogdef *def;
		const char *window, *cancel;
		bool timeLimit;
	} cases[] = { { &g_FrTrainingInfoPreGameMenuDialog, "##fr_info_pg", "Cancel", false },
		{ &g_FrTrainingInfoInGameMenuDialog, "##fr_info_ig", "Abort", true } };
	for (const auto &c : cases) {
		// Set before the push, since the screen asks for the time-limit texts while it draws.
		s_FrHasTimeLimit = c.timeLimit;
		s_FrAbort = s_FrOk = 0;
		push(&g_FrWeaponListMenuDialog);
		pushOver(c.def);
		drawOnce();
		EXPECT_TRUE(drew("Difficulty:")) << c.window;
		EXPECT_EQ(c.timeLimit, drew("Time Limit:")) << "no time-limit row without a limit";
		ASSERT_TRUE(menuClick(c.window, c.cancel));
		EXPECT_EQ(1, s_FrAbort);
		EXPECT_EQ(&g_FrWeaponListMenuDialog, current());
		// The cancel has popped the dialog, so the other button needs it opened again.
		pushOver(c.def);
		ASSERT_TRUE(menuClick(c.window, c.timeLimit ? "Resume" : "Ok"));
		EXPECT_EQ(1, s_FrOk);
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(TrainingScreens, RangeResultContinuesOnAcceptAndOnTheButton)
{
	push(&g_FrFailedMenuDialog);
	drawOnce();
	EXPECT_TRUE(drew("Failed!"));
	EXPECT_TRUE(drew("1500")) << "the score stripped of its line feed";
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_GE(s_FrContinue, 1);
	// The recording handler itself closes nothing, so the stage is emptied by hand before the next
	// result is pushed.
	menuStageClose();
	menuStageReset();
	s_FrContinue = 0;
	push(&g_FrCompletedMenuDialog);
	ASSERT_TRUE(menuClick("##fr_done", "Continue"));
	EXPECT_EQ(1, s_FrContinue);
}

// [SECTION] information and hangar

TEST(TrainingHangarTitle, CutsAtTheFirstBar)
{
	const struct {
		const char *full, *fallback, *title;
	} cases[] = { { "Hangar Bay|Sub heading", "Hangar", "Hangar Bay" }, { "No bar\n", "Hangar", "No bar" },
		{ "A|B|C", "Hangar", "A" }, { "", "Hangar", "Hangar" }, { nullptr, "Holograph", "Holograph" },
		{ "|Only sub", "Hangar", "" } };
	for (const auto &c : cases) {
		char out[128];
		qvguiHangarTitle(c.full, c.fallback, out, sizeof(out));
		EXPECT_STREQ(c.title, out) << (c.full ? c.full : "(null)");
	}
}

TEST_F(TrainingScreens, InformationListNumbersOtherTextsAfterTheProfiles)
{
	s_NumChr = 3;
	push(&g_BioListMenuDialog);
	drawOnce();
	EXPECT_TRUE(drew("Character Profiles"));
	EXPECT_FALSE(drew("Other Information")) << "no heading without other texts";
	menuStageClose();
	menuStageReset();

	s_NumMisc = 2;
	push(&g_BioListMenuDialog);
	drawOnce();
	EXPECT_TRUE(drew("Other Information"));
	// With three profiles the entries 0 to 2 are profiles, so "Text 0", the misc bio at index 0,
	// is stored as slot 3.
	ASSERT_TRUE(menuClick("##bio_list", "Text 0"));
	EXPECT_EQ(3, g_ChrBioSlot) << "the first other text is entry 3";
	EXPECT_EQ(&g_BioTextMenuDialog, current());
	drawOnce();
	EXPECT_TRUE(drew("(no data)"));
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(&g_BioListMenuDialog, current());
	ASSERT_TRUE(menuClick("##bio_list", "Profile 1"));
	EXPECT_EQ(1, g_ChrBioSlot);
	EXPECT_EQ(&g_BioProfileMenuDialog, current());
	drawOnce();
	EXPECT_TRUE(drew("Profile 1")) << "the profile's name";
}

TEST_F(TrainingScreens, EmptyListsShowOnlyTheirText)
{
	const struct {
		menudialogdef *def;
		const char *window, *empty;
	} cases[] = { { &g_BioListMenuDialog, "##bio_list", "No bios unlocked yet." },
		{ &g_HangarListMenuDialog, "##hgr_list", "No hangar entries unlocked yet." } };
	for (const auto &c : cases) {
		push(c.def);
		drawOnce();
		EXPECT_TRUE(drew(c.empty));
		QvguiRecItem it;
		// Unlike the empty holo list, these two offer no Back row beside their message.
		EXPECT_FALSE(qvguiItemRecFind(c.window, "Back", &it)) << c.window;
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(TrainingScreens, HangarDetailsTitleAndHolographButton)
{
	s_NumLoc = 1;
	// Two in total with one location leaves one vehicle: slot 1 gives index 14, table entry 4 and
	// name id 1204, hence the second text above.
	s_NumHangar = 2;
	s_Lang[1200] = "Dock Area|The lower level";
	s_Lang[1204] = "Skimmer|Fast craft";
	const struct {
		const char *row, *window, *title;
		menudialogdef *opens;
		// The list row carries the whole name including the bar, while the details show the part
		// before it. Only the vehicle's details have the Holograph button.
		bool holograph;
	} cases[] = { { "Dock Area|The lower level", "##hgr_loc_det", "Dock Area", &g_HangarLocationDetailsMenuDialog, false },
		{ "Skimmer|Fast craft", "##hgr_veh_det", "Skimmer", &g_HangarVehicleDetailsMenuDialog, true } };
	for (const auto &c : cases) {
		push(&g_HangarListMenuDialog);
		drawOnce();
		EXPECT_TRUE(drew("Locations"));
		EXPECT_TRUE(drew("Vehicles"));
		ASSERT_TRUE(menuClick("##hgr_list", c.row));
		EXPECT_EQ(c.opens, current());
		drawOnce();
		EXPECT_TRUE(drew(c.title)) << "the title up to the bar";
		QvguiRecItem it;
		EXPECT_EQ(c.holograph, qvguiItemRecFind(c.window, "Holograph", &it)) << c.window;
		if (c.holograph) {
			ASSERT_TRUE(menuClick(c.window, "Holograph"));
			EXPECT_EQ(&g_HangarVehicleHolographMenuDialog, current());
			// Escape takes off the holograph alone and leaves the vehicle's details open.
			tapKey(SDL_SCANCODE_ESCAPE);
			EXPECT_EQ(c.opens, current());
		}
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(TrainingScreens, NowSafeShowsItsLineAndCancelCloses)
{
	push(&g_NowSafeMenuDialog);
	drawOnce();
	EXPECT_TRUE(drew("It is now safe to turn off your computer."));
	ASSERT_TRUE(menuClick("##nowsafe", "Cancel"));
	EXPECT_EQ(nullptr, current());
	EXPECT_EQ(1, countOf(s_Sounds, 13));
}

} // namespace
