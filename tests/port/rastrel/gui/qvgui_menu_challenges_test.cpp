// The combat-simulator challenges screen on the headless GUI, opened through
// the real menu engine and hot-swap registry over the console challenge
// dialogs and the real challenge table: the registration over the generic
// dialogs, the auto-focused highlight as the player's completions move it,
// the completion marks by player count, the empty list, Up and Down, Accept
// Challenge starting the highlighted slot, and Back re-seeding the next
// visit.
#include "qvgui_fixture.h"

#include <map>
#include <string>
#include <vector>

#include "game/challenge.h"
#include "game/mplayer.h"
#include "menupool.h"
#include "qvgui_internal.h"
#include "qvgui_menu_challenges.h"
#include "system.h"

using namespace guitest;

extern "C" {
extern struct menudialogdef g_MpChallengesMenuDialog;
extern struct menudialogdef g_MpChallengeListOrDetailsMenuDialog;
extern struct menudialogdef g_MpCompletedChallengesMenuDialog;
}

namespace {

// A piece of text together with the colour in force when it was drawn, so a test can tell a
// finished mark from an unfinished one.
struct Drawn {
	std::string text;
	ImVec4 col;
};

// These four stand for held inputs, not single presses: the wrapped pollers report them on every
// frame until the test clears them. The number of frames run while one is set is therefore part of
// the test.
bool s_Cancel = false;
bool s_Accept = false;
bool s_Down = false;
bool s_Up = false;
std::vector<s32> s_Sounds;
std::vector<Drawn> s_Texts;
std::vector<std::pair<std::string, bool>> s_Selectables;
std::vector<s32> s_Started;
std::map<s32, std::string> s_Names;

// A null end means the text runs to its terminator, as in ImGui's own calls. A null start is
// recorded as "(null)" instead of reaching std::string.
std::string s_str(const char *b, const char *e)
{
	return b ? (e ? std::string(b, e) : std::string(b)) : std::string("(null)");
}

// SetUp gives slot i the name id 3000 + i, which the text lookup below turns into a one-based
// name: slot 4 has id 3004 and reads "Challenge 5".
constexpr u16 kFirstName = 3000;

} // namespace

extern "C" {

s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

s32 __wrap_qvguiMenuAcceptPressed(void)
{
	return s_Accept ? 1 : 0;
}

s32 __wrap_qvguiMenuDownRepeat(void)
{
	return s_Down ? 1 : 0;
}

s32 __wrap_qvguiMenuUpRepeat(void)
{
	return s_Up ? 1 : 0;
}

void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

char *__wrap_langGet(s32 textid)
{
	// The map keeps each string in place as other ids are added, so a pointer returned earlier
	// stays valid. Ids outside the challenge range read as empty text.
	std::string &s = s_Names[textid];
	if (s.empty()) {
		s = textid >= kFirstName && textid < kFirstName + NUM_CHALLENGES
			? "Challenge " + std::to_string(textid - kFirstName + 1)
			: "";
	}
	return (char *)s.c_str();
}

s32 __wrap_matchStartFromChallenge(s32 slot)
{
	// Only the slot is noted and no match begins, so the test stays on the screen and can check
	// which challenge was asked for.
	s_Started.push_back(slot);
	return 0;
}

// The names are already mangled, so they need C linkage to match the symbols the linker redirects.
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	// The style colour has to be read at the time of the call, since the caller may pop it
	// straight afterwards.
	s_Texts.push_back({ s_str(text, end), ImGui::GetStyleColorVec4(ImGuiCol_Text) });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

// A member function seen through its mangled name: the object arrives as an ordinary first
// parameter.
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	// Packing rounds each channel to 8 bits: 0.1 becomes 26 and comes back as 26/255, about 0.102.
	// Text recorded here therefore never equals kGreen, which is compared exactly.
	s_Texts.push_back({ s_str(b, e), ImGui::ColorConvertU32ToFloat4(col) });
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

bool __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size);
bool __wrap__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size)
{
	// The whole label is kept, including the "##" part that ImGui does not display, because
	// selectedRow() recognises challenge rows by it.
	s_Selectables.emplace_back(s_str(label, nullptr), selected);
	return __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(label, selected, flags, size);
}

} // extern "C"

namespace {

const ImVec4 kGreen(0.1f, 0.9f, 0.1f, 1.0f);
const char *const kMark = "\xE2\x97\x8F";

// Exact comparison works for colours taken from the style, which stores the floats unchanged.
bool sameColour(const ImVec4 &a, const ImVec4 &b)
{
	return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// A test sets the table with setAvailable(), adds completions, calls open() and then drawFrame(),
// and only then queries what was drawn.
class Challenges : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The highlight outlives a closed stage, so without this reset a test would start on the
		// row an earlier one left.
		qvguiMenuChallengesResetForTests();
		qvguiMenuChallengesRegister();
		menuStageReset();
		menupoolReleaseAll();
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		for (s32 i = 0; i < NUM_CHALLENGES; i++) {
			g_MpChallenges[i].name = (u16)(kFirstName + i);
		}
		setAvailable(0);
		s_Cancel = s_Accept = s_Down = s_Up = false;
		s_Sounds.clear();
		s_Started.clear();
	}
	void TearDown() override
	{
		// The dialog is closed before the participant pool is freed and the challenge table is
		// emptied.
		menuStageClose();
		mpParticipantPoolFree();
		setAvailable(0);
		GuiTest::TearDown();
	}
	/* The first n challenges open to anyone, none completed. */
	static void setAvailable(s32 n)
	{
		for (s32 i = 0; i < NUM_CHALLENGES; i++) {
			g_MpChallenges[i].availability = i < n ? 1 : 0;
			// This wipes the completions of every challenge, so completions must be set after
			// calling setAvailable().
			memset(g_MpChallenges[i].completions, 0, sizeof(g_MpChallenges[i].completions));
		}
	}
	void open(menudialogdef *def = &g_MpChallengesMenuDialog)
	{
		menuPushRootDialog(def, MENUROOT_MPSETUP);
		menuFrames(3);
	}
	void drawFrame(void)
	{
		// The wrappers only append, and open() runs several frames. Clearing first leaves the
		// records of a single frame, which the mark count and order depend on.
		s_Texts.clear();
		s_Selectables.clear();
		menuFrames();
	}
	/* The label of the row drawn selected, "" for none. */
	static std::string selectedRow(void)
	{
		for (const auto &s : s_Selectables) {
			if (s.second && s.first.find("##chal") != std::string::npos) {
				return s.first;
			}
		}
		return "";
	}
	static bool drew(const std::string &text)
	{
		for (const Drawn &d : s_Texts) {
			if (d.text == text) {
				return true;
			}
		}
		return false;
	}
	/* The colours of the marks drawn, in order (four per row). */
	static std::vector<bool> greenMarks(void)
	{
		std::vector<bool> out;
		for (const Drawn &d : s_Texts) {
			if (d.text == kMark) {
				out.push_back(sameColour(d.col, kGreen));
			}
		}
		return out;
	}
	static bool labelGreen(const char *text)
	{
		// The first text that matches decides. False also covers a label that was not drawn at
		// all.
		for (const Drawn &d : s_Texts) {
			if (d.text == text) {
				return sameColour(d.col, kGreen);
			}
		}
		return false;
	}
};

TEST_F(Challenges, RegisterAllBindsTheThreeDialogsOverTheGenericOnes)
{
	qvguiMenuChallengesResetForTests();
	qvguiHotswapInit();
	const u32 since = sysLogEntryGetSequence();
	qvguiMenusRegisterAll();
	qvguiMenuChallengesRegister();
	// One line comes from registering all menus and one from the direct call.
	EXPECT_EQ(logCount("qvgui_menu_challenges: registered (list/details + completed + Batch 12 root)", since), 2)
		<< "logged on every call";
	setAvailable(6);
	for (menudialogdef *def :
		{ &g_MpChallengesMenuDialog, &g_MpChallengeListOrDetailsMenuDialog, &g_MpCompletedChallengesMenuDialog }) {
		open(def);
		drawFrame();
		EXPECT_NE(ImGui::FindWindowByName("##challenges"), nullptr);
		EXPECT_TRUE(drew("Challenges"));
		EXPECT_TRUE(drew("Combat Challenges"));
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(Challenges, OpensOnTheChallengeAfterThePlayersHighestCompletion)
{
	struct Case {
		const char *what;
		s32 available;
		std::vector<std::pair<s32, s32>> completed; // challenge index, player count
		s32 slot;
	};
	// The start is the slot after the highest completion, or slot 4 when nothing is completed, and
	// slot 0 if that slot is not open. Completions at indexes 2 and 9 give slot 10; one at index 4
	// with five open gives slot 5, which is closed, so 0.
	const Case cases[] = {
		{ "none completed, eight open: the fifth", 8, {}, 4 },
		{ "none completed, five open: the fifth", 5, {}, 4 },
		{ "none completed, fewer than five open: the first", 3, {}, 0 },
		{ "the seventh finished in 2P: the eighth", 10, { { 6, 2 } }, 7 },
		{ "the highest finished counts, whatever the count", 12, { { 2, 1 }, { 9, 4 } }, 10 },
		{ "the next one not open: the first", 5, { { 4, 3 } }, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		qvguiMenuChallengesResetForTests();
		setAvailable(c.available);
		for (const auto &p : c.completed) {
			challengeSetCompletedByPlayerWithNumPlayers(0, p.first, p.second, 1);
		}
		open();
		drawFrame();
		EXPECT_EQ(qvguiChallengesSelectedSlot(), c.slot);
		char label[96];
		// The name is padded to 28 characters and followed by the zero-based slot, so "Challenge
		// 8" ends in "##chal7".
		snprintf(label, sizeof(label), "%-28s##chal%d", ("Challenge " + std::to_string(c.slot + 1)).c_str(), c.slot);
		EXPECT_EQ(selectedRow(), label);
		EXPECT_TRUE(drew("Challenge " + std::to_string(c.slot + 1))) << "the detail panel names it";
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(Challenges, MarksShowTheCountsThePlayerFinishedEachChallengeWith)
{
	setAvailable(5);
	challengeSetCompletedByPlayerWithNumPlayers(0, 1, 2, 1); // the second, only in 2P
	challengeSetCompletedByPlayerWithNumPlayers(1, 2, 3, 1); // another player's completion shows nowhere
	open();
	drawFrame();
	const std::vector<bool> marks = greenMarks();
	ASSERT_EQ(marks.size(), 20u);
	for (size_t i = 0; i < marks.size(); i++) {
		// Marks run row by row, four to a row: row 1, two players is 1 * 4 + 1 = 5.
		EXPECT_EQ(marks[i], i == 4 + 1) << "mark " << i;
	}

	// The detail panel of the 2P-only challenge: only "2P" is green.
	s_Up = true;
	// Each frame with Up held moves one row, so three frames go from slot 4 to slot 1 and play
	// sound 10 three times.
	for (s32 i = 0; i < 3; i++) {
		menuFrames();
	}
	s_Up = false;
	ASSERT_EQ(qvguiChallengesSelectedSlot(), 1) << "Up from the fifth, three times";
	drawFrame();
	EXPECT_TRUE(drew("Completion:"));
	EXPECT_FALSE(labelGreen("1P"));
	EXPECT_TRUE(labelGreen("2P"));
	EXPECT_FALSE(labelGreen("3P"));
	EXPECT_FALSE(labelGreen("4P"));
	EXPECT_EQ(countOf(s_Sounds, 10), 3);

	// Down stops at the last row, Up at the first.
	s_Down = true;
	// Three of the six frames reach slot 4 from slot 1; the rest push against the end of the list.
	// The Up loop below likewise needs four and has two to spare.
	for (s32 i = 0; i < 6; i++) {
		menuFrames();
	}
	s_Down = false;
	EXPECT_EQ(qvguiChallengesSelectedSlot(), 4);
	s_Up = true;
	for (s32 i = 0; i < 6; i++) {
		menuFrames();
	}
	s_Up = false;
	EXPECT_EQ(qvguiChallengesSelectedSlot(), 0);
}

TEST_F(Challenges, AcceptStartsTheHighlightedChallengeAndOnlyAChallenge)
{
	struct Case {
		const char *what;
		s32 available;
		s32 started; // -1: nothing starts
	};
	const Case cases[] = {
		{ "six open: the fifth starts", 6, 4 },
		{ "two open: the first starts", 2, 0 },
		{ "none open: the button is disabled", 0, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		qvguiMenuChallengesResetForTests();
		setAvailable(c.available);
		s_Started.clear();
		open();
		drawFrame();
		EXPECT_EQ(drew("No challenges available."), c.available == 0);
		EXPECT_EQ(drew("Completion:"), c.available > 0) << "no completion line without a challenge";
		// Taken after the screen has opened, so the count covers just the frame with Accept held.
		const u32 since = sysLogEntryGetSequence();
		s_Accept = true;
		// Accept is held for a single frame, so exactly one start is expected.
		menuFrames();
		s_Accept = false;
		if (c.started < 0) {
			EXPECT_TRUE(s_Started.empty());
			EXPECT_EQ(logCount("CHALLENGES: accepting slot", since), 0);
		} else {
			EXPECT_EQ(s_Started, std::vector<s32>{ c.started });
			char line[64];
			snprintf(line, sizeof(line), "CHALLENGES: accepting slot %d", c.started);
			EXPECT_EQ(logCount(line, since), 1);
		}
		menuStageClose();
		menuStageReset();
	}
}

TEST_F(Challenges, BackLeavesAndTheNextVisitStartsOnTheAutoFocusAgain)
{
	setAvailable(8);
	open();
	drawFrame();
	s_Down = true;
	menuFrames();
	s_Down = false;
	// Eight open challenges put the auto-focus on slot 4, and one frame of Down moves it to 5, a
	// row that a fresh start would not pick.
	ASSERT_EQ(qvguiChallengesSelectedSlot(), 5);

	// Closing and reopening without leaving keeps the highlight.
	menuStageClose();
	menuStageReset();
	open();
	drawFrame();
	EXPECT_EQ(qvguiChallengesSelectedSlot(), 5);

	s_Sounds.clear();
	s_Cancel = true;
	menuFrames();
	s_Cancel = false;
	EXPECT_EQ(countOf(s_Sounds, 13), 1);
	EXPECT_EQ(g_Menus[0].curdialog, nullptr) << "the challenges node's back edge pops the dialog";

	open();
	drawFrame();
	// Slot 4 and not 5: leaving through Back dropped the moved highlight, which closing the stage
	// had kept.
	EXPECT_EQ(qvguiChallengesSelectedSlot(), 4);
}

} // namespace
