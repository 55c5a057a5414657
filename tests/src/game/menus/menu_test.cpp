/* Menu records and helpers: text references, colours, oscillators, sounds, tab actions and the handler protocol. */
#include <gtest/gtest.h>

#include <string.h>

#include "actionmap.h"
#include "game/menu.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "menu_fixture.h"

namespace {

// Runs menuFixtureReset() before each test, because the tests write to process-wide objects such
// as g_MenuFakes, g_Menus and the interval fractions. The file's own statics (s_providerArg,
// s_Checked, s_RecordDirty) lie outside its reach, so a test that reads one sets it up itself.
class MenuHelpers : public ::testing::Test {
protected:
	void SetUp() override { menuFixtureReset(); }
};

// The pointer last handed to either provider below. It is void * so that one variable serves both
// record types; the tests compare the address and never read through it.
void *s_providerArg;

// Notes its argument, then returns a static buffer, since the caller gets a bare pointer that has
// to stay valid after the call.
char *itemProvider(menuitem *item)
{
	s_providerArg = item;
	static char text[] = "from item provider";
	return text;
}

char *dialogProvider(menudialogdef *def)
{
	s_providerArg = def;
	static char text[] = "from dialog provider";
	return text;
}

// Takes a menuref through its forms (number, literal string, provider function) and then through
// the two wrappers that read it from an item's param2 or from a dialog's title.
TEST_F(MenuHelpers, TextReferences)
{
	g_MenuFakes.texts[1] = "first";
	g_MenuFakes.texts[23039] = "last";
	// Stored so that the 23040 row can only give null if the number itself is refused. With no
	// entry here, an ordinary missing text would give the same null.
	g_MenuFakes.texts[23040] = "never";
	menuitem item(MENUITEMTYPE_LABEL, 0, 0, 0, 0);

	struct Case {
		menuref ref;
		const char *text;
	};
	const Case cases[] = {
		{0, nullptr},
		{1, "first"},
		{23039, "last"},
		{23040, nullptr},      // a number above the text ids is never called
		{-5, nullptr},
		{2, nullptr},          // an id whose bank has no text
		{"literal", "literal"},
		{itemProvider, "from item provider"},
	};
	for (const Case &tc : cases) {
		s_providerArg = nullptr;
		const char *got = menuResolveText(tc.ref, &item);
		if (tc.text) {
			ASSERT_NE(nullptr, got);
			EXPECT_STREQ(tc.text, got);
		} else {
			EXPECT_EQ(nullptr, got);
		}
	}
	// Called once more after the loop so that the check on the argument does not depend on which
	// row of the table comes last.
	menuResolveText(itemProvider, &item);
	EXPECT_EQ(&item, s_providerArg) << "a provider is called with the item that holds the reference";

	menuitem literal(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, "Plain", 0);
	EXPECT_STREQ("Plain", menuResolveParam2Text(&literal));
	menuitem byid(MENUITEMTYPE_LABEL, 0, 0, 1, 0);
	EXPECT_STREQ("first", menuResolveParam2Text(&byid));
	// Text 1 is "first", so a resolver that fell back to the id lookup would return that here
	// instead of null.
	menuitem numberAsLiteral(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, 1, 0);
	EXPECT_EQ(nullptr, menuResolveParam2Text(&numberAsLiteral)) << "the literal flag never turns a number into text";

	menudialogdef titled{MENUDIALOGTYPE_DEFAULT, dialogProvider, nullptr, nullptr, 0, nullptr};
	EXPECT_STREQ("from dialog provider", menuResolveDialogTitle(&titled));
	EXPECT_EQ(&titled, s_providerArg);
	menudialogdef literalTitle{MENUDIALOGTYPE_DEFAULT, "Title", nullptr, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	EXPECT_STREQ("Title", menuResolveDialogTitle(&literalTitle));
	menudialogdef idTitle{MENUDIALOGTYPE_DEFAULT, 23039, nullptr, nullptr, 0, nullptr};
	EXPECT_STREQ("last", menuResolveDialogTitle(&idTitle));
}

// The rows fit (a * w + b * (255 - w)) / 256 on each byte. The weights add up to 255 but the
// divisor is 256, so even a full weight loses a little: 255 * 255 / 256 gives 0xfe. In the third
// row the alpha is (128 * 128 + 64 * 127) / 256 = 95, or 0x5f.
TEST_F(MenuHelpers, ColourBlend)
{
	struct Case {
		u32 a, b, w, out;
	};
	const Case cases[] = {
		{0xffffffff, 0, 255, 0xfefefefe},
		{0, 0xffffffff, 0, 0xfefefefe},
		{0xff000080, 0x00ff0040, 128, 0x7f7e005f},
		{0x12345678, 0x12345678, 255, 0x11335577},
	};
	for (const Case &tc : cases) {
		EXPECT_EQ(tc.out, colourBlend(tc.a, tc.b, tc.w)) << std::hex << tc.a << " " << tc.b << " " << tc.w;
	}
}

TEST_F(MenuHelpers, Oscillators)
{
	// The points fit a cycle in four quarters: rise, hold at 1, fall, hold at 0. So 0.125 is
	// halfway up the rise, 0.625 halfway down the fall, and 1.125 wraps round to 0.125.
	const f32 pause[][2] = {{0.125f, 0.5f}, {0.3f, 1.0f}, {0.625f, 0.5f}, {0.9f, 0.0f}, {0.0f, 0.0f}, {1.125f, 0.5f}};
	for (const auto &p : pause) {
		EXPECT_NEAR(p[1], menuGetLinearOscPauseFrac(p[0]), 1e-5f) << p[0];
	}

	// A quarter of the cycle. The argument multiplies it: 1 gives a quarter turn, where the sine
	// is 1 and the cosine 0, and 3 gives three quarters, where the sine is -1. The results are
	// scaled from -1..1 to 0..1.
	g_20SecIntervalFrac = 0.25f;
	EXPECT_NEAR(1.0f, menuGetSinOscFrac(1.0f), 1e-3f);
	EXPECT_NEAR(0.5f, menuGetCosOscFrac(1.0f), 1e-3f);
	EXPECT_NEAR(0.0f, menuGetSinOscFrac(3.0f), 1e-3f);
	EXPECT_NEAR(0.75f, menuGetLinearIntervalFrac(3.0f), 1e-5f);
	EXPECT_NEAR(0.25f, menuGetLinearIntervalFrac(1.0f), 1e-5f);

	// 20 s of 240ths and 80 s of 60ths each make one cycle; a pass beyond 1 wraps.
	g_20SecIntervalFrac = 0.99f;
	g_Lv80SecIntervalFrac = 0.5f;
	g_Vars.diffframe240f = 96.0f; // 0.02 of the cycle
	g_Vars.lvupdate60f = 480.0f;  // 0.1
	// Both cycles are 4800 ticks long, so 96 / 4800 takes 0.99 to 1.01, which wraps to 0.01, and
	// 480 / 4800 takes 0.5 to 0.6.
	menuTickTimers();
	EXPECT_NEAR(0.01f, g_20SecIntervalFrac, 1e-5f);
	EXPECT_NEAR(0.6f, g_Lv80SecIntervalFrac, 1e-5f);
}

TEST_F(MenuHelpers, MenuSounds)
{
	// Sound events carry their value as an s32, and a pitch is a float stored by its bit pattern.
	// memcpy gives that pattern without converting the number.
	auto bits = [](f32 f) {
		s32 i;
		memcpy(&i, &f, sizeof(i));
		return i;
	};
	// Both lists are compared whole and in order, so an empty one means that the id must play
	// nothing or send no event.
	struct Case {
		s32 id;
		std::vector<s32> sounds;
		std::vector<std::pair<s32, s32>> events;
	};
	const Case cases[] = {
		{MENUSOUND_SWIPE, {1467}, {}},
		{MENUSOUND_OPENDIALOG, {1468}, {}},
		{MENUSOUND_FOCUS, {1089}, {}},
		{MENUSOUND_SELECT, {1501}, {}},
		{MENUSOUND_ERROR, {0x8040}, {{AL_SNDP_PITCH_EVT, bits(0.4f)}}},
		{MENUSOUND_STAGEEXIT, {0x8098}, {}},
		{6, {}, {}},
		{7, {}, {}},
		{MENUSOUND_TOGGLEON, {1501}, {}},
		{MENUSOUND_TOGGLEOFF, {1086}, {}},
		{MENUSOUND_LISTSCROLL, {1086}, {}},
		{11, {}, {}},
		{MENUSOUND_KEYBOARDCURSOR, {234}, {{AL_SNDP_PITCH_EVT, bits(3.5f)}, {AL_SNDP_VOL_EVT, 0x4000}}},
		{MENUSOUND_CANCEL, {43}, {{AL_SNDP_PITCH_EVT, bits(0.419048f)}}},
		{14, {}, {}},
		{99, {}, {}},
		{-1, {}, {}},
	};
	for (const Case &tc : cases) {
		SCOPED_TRACE(tc.id);
		// Without clearing, an id that plays nothing would still show the sounds of the row before
		// it.
		g_MenuFakes.sounds.clear();
		g_MenuFakes.soundEvents.clear();
		menuPlaySound(tc.id);
		EXPECT_EQ(tc.sounds, g_MenuFakes.sounds);
		EXPECT_EQ(tc.events, g_MenuFakes.soundEvents);
	}
}

TEST_F(MenuHelpers, TabActions)
{
	// An entry is n * 1000 + action, where n is the number passed to the menuAlt functions. Number
	// 0 has no entry and so has to report nothing pressed.
	g_MenuFakes.pressedActions = {1 * 1000 + ACTION_MENU_TAB_NEXT, 2 * 1000 + ACTION_MENU_TAB_PREV};
	EXPECT_EQ(1, menuAlt1Pressed(1));
	EXPECT_EQ(0, menuAlt2Pressed(1));
	EXPECT_EQ(1, menuAltAnyPressed(1));
	EXPECT_EQ(0, menuAlt1Pressed(2));
	EXPECT_EQ(1, menuAlt2Pressed(2));
	EXPECT_EQ(1, menuAltAnyPressed(2));
	EXPECT_EQ(0, menuAltAnyPressed(0));
}

// [SECTION] handler protocol

/* A handler written to the protocol: its answers depend only on the
 * operation, the record's inputs, param and param3 (a null item reads as
 * param 0 and param3 0; a null record as no inputs). It also notes whether
 * the record reached it with anything but its inputs set. */
u8 s_Checked[4];
// protocolHandler only ever sets this to true, so a test has to clear it before the calls it wants
// to judge.
bool s_RecordDirty;

MenuItemHandlerResult protocolHandler(s32 op, menuitem *item, handlerdata *data)
{
	s32 param = item ? item->param : 0;
	s32 max = item ? (s32)item->param3.num() : 0;
	handlerdata zero;
	// memset instead of an initialiser, because the memcmp below also compares padding bytes,
	// which an initialiser need not clear.
	memset(&zero, 0, sizeof(zero));
	switch (op) {
	case MENUOP_GET:
		// The mask keeps the index inside the four entries for any param.
		return s_Checked[param & 3];
	case MENUOP_SET:
		if (data) {
			s_Checked[param & 3] = data->checkbox.value ? 1 : 0;
		}
		return 0;
	case MENUOP_GETSLIDER:
		if (data) {
			// With param 1 and param3 40 this gives 40 / 2 + 1 = 21.
			data->slider.value = (u32)(max / 2 + param);
		}
		return 0;
	case MENUOP_GETOPTIONTEXT: {
		// The returned pointer has to outlive the call. Params of the same parity share a buffer,
		// so a caller must copy the text before the next such call.
		static char text[2][16];
		snprintf(text[param & 1], sizeof(text[0]), "opt%d", data ? (s32)data->list.value : -1);
		return (uintptr_t)text[param & 1];
	}
	case MENUOP_CHECKDISABLED:
	case MENUOP_CHECKHIDDEN:
	case MENUOP_CHECKPREFOCUSED:
		if (data && memcmp(data, &zero, sizeof(zero)) != 0) {
			s_RecordDirty = true;
		}
		return param == 1;
	default:
		// Any other operation: an answer built from everything it may read.
		return (uintptr_t)(op * 1000 + param * 100 + max + (data ? (s32)data->list.value : 0));
	}
}

TEST_F(MenuHelpers, HandlersAnswerTheSameWhicheverWayTheyAreReached)
{
	// The table item carries every field; the GUI's temporary item only param and param3.
	menuitem real(MENUITEMTYPE_CHECKBOX, 1, MENUITEMFLAG_SMALLFONT | MENUITEMFLAG_LITERAL_TEXT, "Music", 40,
		protocolHandler);
	menuitem temp;
	temp.param = real.param;
	temp.param3 = real.param3;
	menuitem realZero(MENUITEMTYPE_CHECKBOX, 0, MENUITEMFLAG_LITERAL_TEXT, "Music", 0, protocolHandler);

	// A null fill stands for a record left all zero.
	struct Case {
		s32 op;
		void (*fill)(handlerdata *);
		bool recordless; // also reached by name with a null record
	};
	// Captures nothing, which is what lets it convert to the plain function pointer in Case.
	auto index = [](handlerdata *d) { d->list.value = 3; };
	const Case cases[] = {
		{MENUOP_GETOPTIONCOUNT, nullptr, true},
		{MENUOP_GETOPTGROUPCOUNT, nullptr, true},
		{MENUOP_GETOPTIONTEXT, index, false},
		{MENUOP_GETOPTGROUPTEXT, index, false},
		{MENUOP_GETGROUPSTARTINDEX, index, false},
		{MENUOP_SET, [](handlerdata *d) { d->checkbox.value = 1; }, false},
		{MENUOP_GETSELECTEDINDEX, nullptr, true},
		{MENUOP_GET, nullptr, true},
		{MENUOP_GETSLIDER, nullptr, false},
		{MENUOP_GETSLIDERLABEL, [](handlerdata *d) { d->slider.value = 7; }, false},
		{MENUOP_ITEMTICK, [](handlerdata *d) { d->carousel.value = 2; }, false},
		{MENUOP_CHECKDISABLED, nullptr, true},
		{MENUOP_FOCUS, nullptr, true},
		{MENUOP_GETOPTIONCHECKED, index, false},
		{MENUOP_CHECKPREFOCUSED, nullptr, true},
		{MENUOP_LISTITEMFOCUS, index, false},
		{MENUOP_GETTEXT, nullptr, false},
		{MENUOP_SETTEXT, nullptr, false},
		{MENUOP_RENDER, nullptr, false},
		{MENUOP_GETLINEHEIGHT, nullptr, false},
		{MENUOP_CHECKOPTIONLOCKED, [](handlerdata *d) { d->carousel.value = 4; }, false},
		{MENUOP_GETCOLOUR, [](handlerdata *d) { d->label.colour1 = 9; }, false},
		{MENUOP_CHECKHIDDEN, nullptr, true},
		{MENUOP_UPDATESELECTION, index, false},
	};
	// Turns one call into a comparable string. The option text is copied at once, before another
	// call can overwrite its static buffer, and the record is read back afterwards so that a value
	// the handler wrote there counts as part of the answer.
	auto answer = [](s32 op, menuitem *item, handlerdata *data) -> std::string {
		MenuItemHandlerResult r = protocolHandler(op, item, data);
		std::string out = op == MENUOP_GETOPTIONTEXT ? std::string((const char *)r) : std::to_string(r);
		if (data) {
			out += "/" + std::to_string(data->slider.value);
		}
		return out;
	};
	for (const Case &tc : cases) {
		SCOPED_TRACE(tc.op);
		// Builds the record afresh for every call, since operations such as MENUOP_GETSLIDER write
		// into it.
		auto record = [&](handlerdata *d) {
			memset(d, 0, sizeof(*d));
			if (tc.fill) {
				tc.fill(d);
			}
			return d;
		};
		handlerdata d1, d2, d3, d4;
		// MENUOP_SET changes s_Checked, so each route has to start from the same cleared state for
		// its answer to be comparable.
		memset(s_Checked, 0, sizeof(s_Checked));
		std::string viaTable = answer(tc.op, &real, record(&d1));
		memset(s_Checked, 0, sizeof(s_Checked));
		std::string viaTemp = answer(tc.op, &temp, record(&d2));
		EXPECT_EQ(viaTable, viaTemp);
		// The null item stands for a table item with param and param3 0.
		memset(s_Checked, 0, sizeof(s_Checked));
		std::string viaZeroItem = answer(tc.op, &realZero, record(&d3));
		memset(s_Checked, 0, sizeof(s_Checked));
		EXPECT_EQ(viaZeroItem, answer(tc.op, nullptr, record(&d4)));
		if (tc.recordless) {
			memset(s_Checked, 0, sizeof(s_Checked));
			EXPECT_EQ(std::to_string(protocolHandler(tc.op, &realZero, nullptr)),
				std::to_string(protocolHandler(tc.op, nullptr, nullptr)));
		}
	}

	// The engine reaches the same handler with zeroed records.
	s_RecordDirty = false;
	static menuitem items[] = {
		{MENUITEMTYPE_CHECKBOX, 1, MENUITEMFLAG_LITERAL_TEXT, "Music", 0, protocolHandler},
		{MENUITEMTYPE_CHECKBOX, 0, MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_NEWCOLUMN, "Sound", 0, protocolHandler},
		{MENUITEMTYPE_END, 0, 0, 0, 0},
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};
	menuPushDialog(&def);
	EXPECT_FALSE(s_RecordDirty);
	// param 1 answers disabled, hidden and pre-focused: the first-item search
	// passes it, and the pre-focus answer takes the focus back.
	EXPECT_EQ(&items[0], g_Menus[0].curdialog->focuseditem);
	// Item 0 also answers hidden, so its row takes no height even though it holds the focus.
	EXPECT_EQ(0, g_Menus[0].rows[0].height);
}

} // namespace
