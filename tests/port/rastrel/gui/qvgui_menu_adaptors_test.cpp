// The console-dialog adaptors against a recording handler: the operation
// each sends, where its input goes, the zero fill of item and data around
// it, the answer it reads back, a handler writing far past the console
// union, the slider label's terminator; then on the headless GUI the
// standard screen's first-frame back, its hidden window, and the handler
// dropdown's preview and hidden row.
#include "qvgui_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "menugraph.h"
#include "menupool.h"
#include "qvgui_menu_adaptors.h"
#include "system.h"

using namespace guitest;

// Checks the menu adaptors in two ways: table-driven calls against handlers that record or corrupt
// what they receive, and a small screen drawn frame by frame on the headless GUI. The __wrap_
// functions stand in for calls the GUI makes, so a test can hold the cancel input down and
// afterwards read which sounds, pops and combo previews were requested. All of this state sits in
// globals, as do the switches that steer the dropdown handler. The AdaptorScreen fixture puts them
// back before each screen test, while the plain tests clear what they use themselves.
static bool s_Cancel = false;
static std::vector<s32> s_Sounds;
static std::vector<std::pair<s32, std::string>> s_Pops;
static std::vector<std::string> s_ComboPreviews;

// Reports a level, not a press: once a test sets the flag, every frame sees cancel until the flag
// is cleared.
extern "C" s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

extern "C" void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

// Only records the request and pops nothing, so the dialog stays on the menu stack and a test can
// count how often the screen asked to close.
extern "C" s32 __wrap_menuGraphFirePop(s32 source, const char *id)
{
	// A null id is stored as an empty string because building a std::string from a null pointer is
	// undefined.
	s_Pops.emplace_back(source, id ? id : "");
	return 0;
}

// This is the mangled name of ImGui::BeginCombo(const char *, const char *, int). It is declared
// extern "C" so that the compiler does not mangle it again; a change to that signature would
// change the symbol and the wrapper would no longer match it.
extern "C" bool __real__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags);
extern "C" bool __wrap__ZN5ImGui10BeginComboEPKcS1_i(const char *label, const char *preview, int flags)
{
	// Null is kept apart from an empty preview, so a test that expects "" fails if the row passes
	// a null pointer.
	s_ComboPreviews.push_back(preview ? preview : "(null)");
	return __real__ZN5ImGui10BeginComboEPKcS1_i(label, preview, flags);
}

namespace {

// [SECTION] recording handler

struct Call {
	// One handler call, with item and data copied by value because the pointers are only sure to
	// be valid while the handler runs.
	s32 op;
	menuitem item;
	u8 data[sizeof(QvguiAdaptData)];
};

std::vector<Call> s_Calls;
/* What the handler does after recording; returns its result. */
std::function<MenuItemHandlerResult(s32, handlerdata *)> s_Answer;

// Records first and answers second, so the stored data shows what the adaptor sent and not what
// the answer wrote over it.
MenuItemHandlerResult recHandler(s32 op, menuitem *item, handlerdata *data)
{
	Call c;
	c.op = op;
	c.item = *item;
	// Reads the whole padded record: the sanitizer refuses anything smaller.
	memcpy(c.data, data, sizeof(c.data));
	s_Calls.push_back(c);
	// Calling an empty std::function throws, hence the test; without an answer the handler returns
	// 0.
	return s_Answer ? s_Answer(op, data) : 0;
}

/* Fills everything a handler can reach, as a careless handler would. */
MenuItemHandlerResult scribbler(s32, menuitem *item, handlerdata *data)
{
	// Nonzero marks in the item: an adaptor that reused a record without clearing it would carry
	// them into the next call, where type and flags are expected to be 0.
	item->type = 0xEE;
	item->flags = 0xEEEEEEEE;
	memset(data, 0xAB, sizeof(QvguiAdaptData));
	return 0;
}

// Shared by the adaptor table, which compares these by address, and by ddHandler, whose index
// limit of 3 must match the length of this array.
const char *const kTexts[] = { "Zero", "One", "Two" };

// One row of the table: the adaptor call, the operation and parameters the handler must see, the
// input expected in the data record, and the answer with the result it must become.
struct AdaptCase {
	const char *name;
	/* Runs the adaptor over fn; its result widened (0 for none). */
	std::function<uintptr_t(MenuItemHandler fn)> call;
	s32 op;
	u8 param;
	intptr_t param3;
	/* The input the data record must hold; everything else must be zero. */
	std::function<void(handlerdata &)> input;
	// Runs after the call has been recorded, either writing into the data record or returning a
	// value, depending on where the adaptor looks for its result.
	std::function<MenuItemHandlerResult(s32, handlerdata *)> answer;
	uintptr_t expected;
};

// Widens a text pointer so that it fits the common result type. The comparison is then by address:
// the adaptor must hand back the handler's own pointer, not a copy.
uintptr_t text(const char *t)
{
	return (uintptr_t)t;
}

TEST(MenuAdaptors, EachAdaptorSendsItsOperationOverZeroedRecordsAndReadsItsAnswer)
{
	// For operations without input: the whole data record must arrive as zeros. Setting a checkbox
	// to off uses it too, since off is the value 0.
	auto none = [](handlerdata &) {};
	auto noAnswer = [](s32, handlerdata *) -> MenuItemHandlerResult { return 0; };
	// Each expected operation is written as a number, so the table does not follow a changed
	// constant. Where an answer is not already 0 or 1 the row shows whether it is normalised: a
	// hidden answer of 7 becomes 1, cb_Get turns 2 into 1, and checkbox_Get passes the 2 through.
	const AdaptCase cases[] = {
		{ "list count", [](MenuItemHandler f) { return (uintptr_t)list_GetOptionCount(f, 7); }, 1, 7, 0, none,
			[](s32, handlerdata *d) -> MenuItemHandlerResult { d->list.value = 5; return 0; }, 5 },
		{ "list text", [](MenuItemHandler f) { return text(list_GetOptionText(f, 2, 1)); }, 3, 2, 0,
			[](handlerdata &d) { d.list.value = 1; },
			[](s32, handlerdata *) -> MenuItemHandlerResult { return (MenuItemHandlerResult)kTexts[1]; }, text(kTexts[1]) },
		{ "list selected", [](MenuItemHandler f) { return (uintptr_t)list_GetSelectedIndex(f, 0); }, 7, 0, 0, none,
			[](s32, handlerdata *d) -> MenuItemHandlerResult { d->list.value = 3; return 0; }, 3 },
		{ "list set", [](MenuItemHandler f) { list_Set(f, 1, 6); return (uintptr_t)0; }, 6, 1, 0,
			[](handlerdata &d) { d.list.value = 6; }, noAnswer, 0 },
		{ "list set click passes the result", [](MenuItemHandler f) { return (uintptr_t)list_SetClick(f, 1, 2); }, 6, 1,
			0, [](handlerdata &d) { d.list.value = 2; },
			[](s32, handlerdata *) -> MenuItemHandlerResult { return 0x55; }, 0x55 },
		{ "list group count", [](MenuItemHandler f) { return (uintptr_t)list_GetOptGroupCount(f, 4); }, 2, 4, 0, none,
			[](s32, handlerdata *d) -> MenuItemHandlerResult { d->list.value = 2; return 0; }, 2 },
		{ "list group text", [](MenuItemHandler f) { return text(list_GetOptGroupText(f, 0, 2)); }, 4, 0, 0,
			[](handlerdata &d) { d.list.value = 2; },
			[](s32, handlerdata *) -> MenuItemHandlerResult { return (MenuItemHandlerResult)kTexts[2]; }, text(kTexts[2]) },
		{ "list group start", [](MenuItemHandler f) { return (uintptr_t)list_GetGroupStartIndex(f, 0, 2); }, 5, 0, 0,
			[](handlerdata &d) { d.list.value = 2; },
			[](s32, handlerdata *d) -> MenuItemHandlerResult { d->list.groupstartindex = 9; return 0; }, 9 },
		{ "list item focus", [](MenuItemHandler f) { list_ListItemFocus(f, 3, 5); return (uintptr_t)0; }, 16, 3, 0,
			[](handlerdata &d) { d.list.value = 5; }, noAnswer, 0 },
		{ "dropdown count with param3", [](MenuItemHandler f) { return (uintptr_t)dd_GetOptionCount(f, 2, 0x40); }, 1,
			2, 0x40, none, [](s32, handlerdata *d) -> MenuItemHandlerResult { d->dropdown.value = 4; return 0; }, 4 },
		{ "dropdown text with param3", [](MenuItemHandler f) { return text(dd_GetOptionText(f, 2, (intptr_t)0x40, 0)); },
			3, 2, 0x40, none,
			[](s32, handlerdata *) -> MenuItemHandlerResult { return (MenuItemHandlerResult)kTexts[0]; }, text(kTexts[0]) },
		{ "dropdown text without param3", [](MenuItemHandler f) { return text(dd_GetOptionText(f, 2, 2)); }, 3, 2, 0,
			[](handlerdata &d) { d.dropdown.value = 2; },
			[](s32, handlerdata *) -> MenuItemHandlerResult { return 0; }, 0 },
		{ "dropdown selected", [](MenuItemHandler f) { return (uintptr_t)dd_GetSelectedIndex(f, 2); }, 7, 2, 0, none,
			[](s32, handlerdata *d) -> MenuItemHandlerResult { d->dropdown.value = 1; return 0; }, 1 },
		{ "dropdown set", [](MenuItemHandler f) { dd_Set(f, 2, (intptr_t)0x40, 3); return (uintptr_t)0; }, 6, 2, 0x40,
			[](handlerdata &d) { d.dropdown.value = 3; }, noAnswer, 0 },
		{ "dropdown hidden", [](MenuItemHandler f) { return (uintptr_t)dd_IsHidden(f, 2, 0x40); }, 24, 2, 0x40, none,
			[](s32, handlerdata *) -> MenuItemHandlerResult { return 7; }, 1 },
		{ "checkbox get is normalised", [](MenuItemHandler f) { return (uintptr_t)cb_Get(f, 0, 0x1000); }, 8, 0, 0x1000,
			none, [](s32, handlerdata *) -> MenuItemHandlerResult { return 2; }, 1 },
		{ "checkbox raw get", [](MenuItemHandler f) { return (uintptr_t)checkbox_Get(f, 0, 0x1000); }, 8, 0, 0x1000,
			none, [](s32, handlerdata *) -> MenuItemHandlerResult { return 2; }, 2 },
		{ "checkbox set on", [](MenuItemHandler f) { cb_Set(f, 0, 0x1000, true); return (uintptr_t)0; }, 6, 0, 0x1000,
			[](handlerdata &d) { d.checkbox.value = 1; }, noAnswer, 0 },
		{ "checkbox set off", [](MenuItemHandler f) { checkbox_Set(f, 0, 0x1000, false); return (uintptr_t)0; }, 6, 0,
			0x1000, none, noAnswer, 0 },
		{ "checkbox disabled", [](MenuItemHandler f) { return (uintptr_t)cb_IsDisabled(f, 1, 0x8); }, 12, 1, 0x8, none,
			[](s32, handlerdata *) -> MenuItemHandlerResult { return 1; }, 1 },
		{ "checkbox hidden ignored", [](MenuItemHandler f) { return (uintptr_t)cb_IsHidden(f, 1, 0x8); }, 24, 1, 0x8,
			none, noAnswer, 0 },
		{ "slider get", [](MenuItemHandler f) { return (uintptr_t)sl_Get(f, 1, 100); }, 9, 1, 100, none,
			[](s32, handlerdata *d) -> MenuItemHandlerResult { d->slider.value = 42; return 0; }, 42 },
		{ "slider set", [](MenuItemHandler f) { sl_Set(f, 1, 100, 33); return (uintptr_t)0; }, 6, 1, 100,
			[](handlerdata &d) { d.slider.value = 33; }, noAnswer, 0 },
		{ "carousel selected", [](MenuItemHandler f) { return (uintptr_t)car_GetSelectedIndex(f, 0); }, 7, 0, 0, none,
			[](s32, handlerdata *d) -> MenuItemHandlerResult { d->carousel.value = 4; return 0; }, 4 },
		{ "carousel set", [](MenuItemHandler f) { car_Set(f, 0, 3); return (uintptr_t)0; }, 6, 0, 0,
			[](handlerdata &d) { d.carousel.value = 3; }, noAnswer, 0 },
		{ "plain set", [](MenuItemHandler f) { plain_Set(f, 5); return (uintptr_t)0; }, 6, 5, 0, none, noAnswer, 0 },
		{ "plain disabled", [](MenuItemHandler f) { return (uintptr_t)plain_IsDisabled(f, 5); }, 12, 5, 0, none,
			[](s32, handlerdata *) -> MenuItemHandlerResult { return 1; }, 1 },
		{ "plain hidden", [](MenuItemHandler f) { return (uintptr_t)plain_IsHiddenWithParam(f, 5); }, 24, 5, 0, none,
			[](s32, handlerdata *) -> MenuItemHandlerResult { return 1; }, 1 },
	};
	for (const AdaptCase &c : cases) {
		SCOPED_TRACE(c.name);
		// A careless call first, so the recorded one proves its own records are zeroed.
		c.call(scribbler);
		// Drops the call recorded for the previous row; scribbler itself records nothing.
		s_Calls.clear();
		s_Answer = c.answer;
		EXPECT_EQ(c.call(recHandler), c.expected);
		// Must stop the test on failure, because the next line indexes the vector. It also proves
		// that the adaptor calls its handler exactly once.
		ASSERT_EQ(s_Calls.size(), 1u);
		const Call &r = s_Calls[0];
		EXPECT_EQ(r.op, c.op);
		EXPECT_EQ(r.item.param, c.param);
		EXPECT_EQ(r.item.param3.num(), c.param3);
		EXPECT_EQ(r.item.type, 0);
		EXPECT_EQ(r.item.flags, 0u);
		EXPECT_EQ(r.item.param2.num(), 0);
		// The expected record is built from zeros plus the row's input and compared over its full
		// size. For "list set" only list.value differs from zero, holding 6, so a stray byte
		// anywhere else in the record fails the row.
		QvguiAdaptData want;
		memset(&want, 0, sizeof(want));
		c.input(want.hd);
		EXPECT_EQ(memcmp(r.data, want._pad, sizeof(want)), 0);
	}
	// The answer is global and would outlive this test; the slider label test also uses recHandler
	// and relies on there being none.
	s_Answer = nullptr;
}

TEST(MenuAdaptors, HandlerWritingPastTheConsoleUnionStaysInsideTheRecord)
{
	// The larger size in the loop below fills the record to its last byte, so the test depends on
	// this size.
	static_assert(sizeof(QvguiAdaptData) == 256, "the record is 256 bytes");
	for (const size_t n : { (size_t)200, sizeof(QvguiAdaptData) }) {
		SCOPED_TRACE(n);
		// A lambda that captures cannot become a plain function pointer. A static local can be
		// used without capture, which is how the size reaches the handler.
		static size_t s_N;
		s_N = n;
		auto wide = [](s32, menuitem *, handlerdata *d) -> MenuItemHandlerResult {
			// Each byte becomes 0x01, so a 32-bit field reads as 0x01010101 wherever it lies in
			// the written range; a positive value also avoids sign trouble in the comparisons.
			memset(d, 0x01, s_N);
			return 0;
		};
		EXPECT_EQ(list_GetOptionCount(wide, 0), 0x01010101);
		EXPECT_EQ(dd_GetSelectedIndex(wide, 0, 1), 0x01010101);
		EXPECT_EQ(sl_Get(wide, 0, 1), 0x01010101u);
		EXPECT_EQ(list_GetGroupStartIndex(wide, 0, 0), 0x01010101);
	}
}

TEST(MenuAdaptors, HandlerIgnoringAnOperationReadsAsZeroAndNullTextsAsEmpty)
{
	// Neither writes nor returns anything useful, so whatever the adaptors report comes from their
	// own zeroed record.
	auto deaf = [](s32, menuitem *, handlerdata *) -> MenuItemHandlerResult { return 0; };
	EXPECT_EQ(list_GetOptionCount(deaf, 0), 0);
	EXPECT_EQ(dd_GetSelectedIndex(deaf, 0, 0), 0);
	EXPECT_FALSE(cb_Get(deaf, 0, 0));
	EXPECT_EQ(list_GetOptionText(deaf, 0, 0), nullptr);
	// A null handler counts as zero options and is not called.
	EXPECT_EQ(list_GetOptionCount(nullptr, 0), 0);

	// A menu-text function gets a zeroed item carrying the param; null reads as empty.
	static u8 s_SeenParam;
	// Returns the text only when the item's type is 0. A record left uncleared would therefore
	// show up as an empty string instead of "Agent".
	auto echo = [](menuitem *item) -> char * {
		s_SeenParam = item->param;
		return item->type == 0 ? (char *)"Agent" : nullptr;
	};
	EXPECT_STREQ(pc_GetDynTextWithParam(echo, 6), "Agent");
	EXPECT_EQ(s_SeenParam, 6);
	EXPECT_STREQ(pc_GetDynTextWithParam([](menuitem *) -> char * { return nullptr; }, 0), "");
	EXPECT_STREQ(pc_GetDynTextWithParam(nullptr, 0), "");

	// Eight bytes hold seven characters and the terminator, so the text is cut after "Humans", its
	// trailing space included.
	char buf[8];
	EXPECT_STREQ(qvguiAdaptCopyText("Humans vs. Simulants", buf, sizeof(buf)), "Humans ");
	EXPECT_STREQ(qvguiAdaptCopyText(nullptr, buf, sizeof(buf)), "");
}

TEST(MenuAdaptors, SliderLabelBufferAlwaysEndsInATerminator)
{
	struct LabelCase {
		const char *name;
		MenuItemHandler fn;
		const char *expected;
	};
	const LabelCase cases[] = {
		{ "handler writes nothing",
			[](s32, menuitem *, handlerdata *) -> MenuItemHandlerResult { return 0; }, "" },
		{ "handler writes a label",
			[](s32 op, menuitem *, handlerdata *d) -> MenuItemHandlerResult {
				// Writes only for the label operation, so the expected "7%" also proves that the
				// right operation was sent along with the value 7.
				if (op == MENUOP_GETSLIDERLABEL) {
					snprintf(d->slider.label, 8, "%u%%", d->slider.value);
				}
				return 0;
			},
			"7%" },
		{ "handler fills the buffer without a terminator",
			[](s32, menuitem *, handlerdata *d) -> MenuItemHandlerResult {
				// Fills all eight bytes. Seven remain in the expected text because the last one
				// has to be turned into a terminator after the handler returns.
				memset(d->slider.label, 'x', 8);
				return 0;
			},
			"xxxxxxx" },
	};
	for (const LabelCase &c : cases) {
		SCOPED_TRACE(c.name);
		char buf[8];
		// Filled with a visible character so that the case whose handler writes nothing proves the
		// adaptor empties the buffer itself.
		memset(buf, 'Z', sizeof(buf));
		sl_GetLabel(c.fn, 1, 100, 7, buf, sizeof(buf));
		EXPECT_EQ(buf[sizeof(buf) - 1], '\0');
		EXPECT_STREQ(buf, c.expected);
	}
	// The label pointer is the caller's buffer and the value goes beside it.
	s_Calls.clear();
	char buf[16];
	sl_GetLabel(recHandler, 1, 100, 9, buf, sizeof(buf));
	ASSERT_EQ(s_Calls.size(), 1u);
	QvguiAdaptData got;
	// The recorded bytes are copied back into a typed record to read the value and the label
	// pointer; buf is still in scope, so the address can be compared.
	memcpy(&got, s_Calls[0].data, sizeof(got));
	EXPECT_EQ(s_Calls[0].op, MENUOP_GETSLIDERLABEL);
	EXPECT_EQ(got.hd.slider.value, 9u);
	EXPECT_EQ(got.hd.slider.label, buf);
}

// [SECTION] screens on the headless GUI

menuitem s_TestItems[] = { menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr) };
// The address of this definition is the key for the pool registration, the render callback, the
// push and the active check. Its item list holds only the end marker, as everything visible comes
// from testBody.
menudialogdef s_TestDef = { MENUDIALOGTYPE_DEFAULT, "Adaptor Test", s_TestItems, nullptr, 0, nullptr };

/* The dropdown handler the screen's body draws over. */
s32 s_DdCount = 3;
s32 s_DdSelected = 0;
bool s_DdNullText = false;
bool s_DdHidden = false;
std::vector<s32> s_DdSets;

// Reads the switches anew on each call, so a test can change count, selection or visibility
// between frames without reopening the screen.
MenuItemHandlerResult ddHandler(s32 op, menuitem *, handlerdata *d)
{
	switch (op) {
	case MENUOP_GETOPTIONCOUNT: d->dropdown.value = (uintptr_t)s_DdCount; break;
	// The cast through intptr_t sign-extends, so a selection of -1 becomes all ones and its low 32
	// bits still read as -1.
	case MENUOP_GETSELECTEDINDEX: d->dropdown.value = (uintptr_t)(intptr_t)s_DdSelected; break;
	case MENUOP_GETOPTIONTEXT:
		// The limit is the length of kTexts, not s_DdCount, so an index the row should not ask for
		// gives no text instead of a read past the array.
		return s_DdNullText || d->dropdown.value >= 3 ? 0 : (MenuItemHandlerResult)kTexts[d->dropdown.value];
	// Records the choice but leaves s_DdSelected alone, so the row goes on showing the old
	// selection.
	case MENUOP_SET: s_DdSets.push_back((s32)d->dropdown.value); break;
	case MENUOP_CHECKHIDDEN: return s_DdHidden ? 1 : 0;
	}
	return 0;
}

// ROW_NONE leaves the row out of the body altogether, which gives the layout a hidden row is
// measured against.
enum RowMode { ROW_NONE, ROW_HANDLER };
RowMode s_RowMode = ROW_HANDLER;
// Counts runs of testBody: open() waits for the first one, and an unchanged count shows that the
// body was skipped.
s32 s_BodyFrames = 0;

// Puts the dropdown between two buttons, so the position of "Below" shows how much height the row
// took.
void testBody(void *)
{
	s_BodyFrames++;
	ImGui::Button("Above");
	if (s_RowMode == ROW_HANDLER) {
		// ImGui displays only the part before "##", which is why the tests look this row up as
		// "Mode".
		renderHandlerDropdownRow("Mode##adapt_dd", ddHandler, 0, 0);
	}
	ImGui::Button("Below");
}

s32 renderTestScreen(struct menudialog *dialog, struct menu *, s32, s32)
{
	// The first name is the window that window() and find() look up, and the last two values are
	// the source and id the tests expect in a recorded pop.
	const QvguiStdScreen screen = { "##adapt_test", "Adaptor Test", 0.5f, 0.6f, "##adapt_test_body", "##adapt_test_ab",
		MENU_TYPE_MP_SETUP, "back" };
	return mp_RenderStandardScreen(dialog, screen, testBody, nullptr);
}

class AdaptorScreen : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		menuStageReset();
		menupoolReleaseAll();
		menupoolRegisterDialogdef(&s_TestDef, MENU_TYPE_MP_SETUP);
		// Registered for every test, after the base SetUp, so that pushing s_TestDef leads to
		// renderTestScreen.
		qvguiHotswapRegister(&s_TestDef, renderTestScreen, "Adaptor Test");
		s_Cancel = false;
		s_Sounds.clear();
		s_Pops.clear();
		s_ComboPreviews.clear();
		s_DdCount = 3;
		s_DdSelected = 0;
		s_DdNullText = false;
		s_DdHidden = false;
		s_DdSets.clear();
		s_RowMode = ROW_HANDLER;
		s_BodyFrames = 0;
	}
	void TearDown() override
	{
		menuStageClose();
		GuiTest::TearDown();
	}
	static ImGuiWindow *window(void)
	{
		return ImGui::FindWindowByName("##adapt_test");
	}
	/* Pushes the dialog and runs frames until the screen's window has been shown once. */
	void open(void)
	{
		// A recorded pop also ends the wait, as does the sixth round. Nothing is asserted here, so
		// a screen that failed to appear is caught by the caller's own checks.
		menuPushRootDialog(&s_TestDef, MENUROOT_MPSETUP);
		for (s32 i = 0; i < 6 && s_BodyFrames == 0 && s_Pops.empty(); i++) {
			menuFrames();
		}
	}
	static bool find(const char *label, QvguiRecItem *out)
	{
		return qvguiItemRecFind("##adapt_test", label, out) != 0;
	}
	void click(const QvguiRecItem &it)
	{
		menuClickItem(it);
	}
	bool played(s32 id) const
	{
		return countOf(s_Sounds, id) > 0;
	}
};

TEST_F(AdaptorScreen, BackHeldWhileOpeningIsIgnoredOnTheFirstFrameAndClosesOnTheNext)
{
	// Set before the push and never released, so the same held input meets the first frame and the
	// one after it.
	s_Cancel = true;
	menuPushRootDialog(&s_TestDef, MENUROOT_MPSETUP);
	// Stops at the first frame in which the window exists, since running on would let the second
	// frame close it; the frame limit keeps a missing window from looping forever.
	while (!window() && guiFrames() < 20) {
		menuFrames();
	}
	ASSERT_NE(window(), nullptr);
	EXPECT_TRUE(s_Pops.empty()) << "the opening frame's back closed the screen";
	EXPECT_TRUE(played(1));
	EXPECT_TRUE(menupoolIsDialogActive(&s_TestDef));
	// Cancel is still held, and now it counts: exactly one pop, carrying the source and id from
	// the screen description.
	menuFrames();
	ASSERT_EQ(s_Pops.size(), 1u);
	EXPECT_EQ(s_Pops[0].first, MENU_TYPE_MP_SETUP);
	EXPECT_EQ(s_Pops[0].second, "back");
	EXPECT_TRUE(played(13));
}

TEST_F(AdaptorScreen, BackButtonClosesThroughTheScreensEdge)
{
	open();
	QvguiRecItem back;
	ASSERT_TRUE(find("Back", &back));
	// s_Cancel is false here, so the pop can only come from the button.
	click(back);
	ASSERT_EQ(s_Pops.size(), 1u);
	EXPECT_EQ(s_Pops[0].second, "back");
	EXPECT_TRUE(played(13));
}

TEST_F(AdaptorScreen, WindowTheGuiDoesNotShowReleasesItsSlotAndDrawsNothing)
{
	open();
	ASSERT_TRUE(menupoolIsDialogActive(&s_TestDef));
	const s32 drawn = s_BodyFrames;
	// As ImGui hides a window clipped away entirely: Begin reports it not visible for one frame.
	window()->HiddenFramesCanSkipItems = 2;
	// ImGui lowers the hidden counter in Begin before it uses it, so a value of 2 leaves 1 and the
	// window is skipped this time; a value of 1 would already have run out.
	menuFrames();
	EXPECT_FALSE(menupoolIsDialogActive(&s_TestDef));
	EXPECT_EQ(s_BodyFrames, drawn);
	QvguiRecItem it;
	EXPECT_FALSE(find("Above", &it));
}

TEST_F(AdaptorScreen, DropdownPreviewIsEmptyUnlessTheSelectionNamesAnOption)
{
	struct PreviewCase {
		s32 count, selected;
		bool nullText;
		const char *preview;
	};
	// With three options the valid selections are 0 to 2, so 3 is the first one past the end. The
	// last row has a valid selection whose text is null.
	const PreviewCase cases[] = {
		{ 3, 1, false, "One" },
		{ 3, 7, false, "" },
		{ 3, 3, false, "" },
		{ 3, -1, false, "" },
		{ 0, 0, false, "" },
		{ 3, 1, true, "" },
	};
	open();
	for (const PreviewCase &c : cases) {
		SCOPED_TRACE(testing::Message() << c.count << " options, selected " << c.selected);
		s_DdCount = c.count;
		s_DdSelected = c.selected;
		s_DdNullText = c.nullText;
		// Cleared so that the check below cannot pass on a preview left by the previous case.
		s_ComboPreviews.clear();
		menuFrames();
		ASSERT_FALSE(s_ComboPreviews.empty());
		EXPECT_EQ(s_ComboPreviews.back(), c.preview);
	}
}

TEST_F(AdaptorScreen, DropdownWithSelectionOutOfRangeStillLetsTheUserChoose)
{
	s_DdSelected = 9;
	open();
	QvguiRecItem combo;
	ASSERT_TRUE(find("Mode", &combo));
	click(combo);
	QvguiRecItem two;
	// ImGui names the popup window of a first-level combo "##Combo_00"; the options are drawn
	// there and not in the screen's own window.
	ASSERT_TRUE(qvguiItemRecFind("##Combo_00", "Two", &two));
	// Drops the sounds made while opening the list, so only the choice itself can satisfy the last
	// check.
	s_Sounds.clear();
	click(two);
	ASSERT_EQ(s_DdSets.size(), 1u);
	EXPECT_EQ(s_DdSets[0], 2);
	EXPECT_TRUE(played(3));
}

TEST_F(AdaptorScreen, HiddenDropdownRowLeavesNoGap)
{
	open();
	QvguiRecItem shown, hidden, absent, it;
	ASSERT_TRUE(find("Below", &shown));
	ASSERT_TRUE(find("Mode", &it));
	s_DdHidden = true;
	menuFrames();
	ASSERT_TRUE(find("Below", &hidden));
	EXPECT_FALSE(find("Mode", &it));
	// Leaves the row out completely to obtain the reference position of "Below".
	s_RowMode = ROW_NONE;
	menuFrames();
	ASSERT_TRUE(find("Below", &absent));
	EXPECT_EQ(hidden.y0, absent.y0);
	// Shows that the row takes up height when visible; without this the equality above would also
	// hold for a row that never moved anything.
	EXPECT_GT(shown.y0, hidden.y0);
}

} // namespace
