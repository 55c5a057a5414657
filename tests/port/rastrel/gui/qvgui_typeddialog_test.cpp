// The typed dialogs on the headless GUI context, opened through the real
// menu engine and driven by the mouse (at the rectangles the dialog reports
// for its widgets) and by keys: every item type asking its handler with
// zeroed data, sliders held to their range, a dropdown re-choice that calls
// nothing, the lone "OK" of a dialog of labels, the danger look, the text
// entry's 64-byte buffer, the end-match modal's first frames, the
// file-manager placeholder and the suppressed dialogs. Handlers are the
// test's own recorders.
#include "qvgui_fixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/menurender.h"
#include "menupool.h"
#include "qvgui_style.h"
#include "qvgui_typeddialog.h"
#include "system.h"

using namespace guitest;

static std::vector<s32> s_Sounds;
extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}

namespace {

/* One handler call: its operation and whether the data it got was all zero apart from the operation's inputs. */
struct Call {
	const menuitem *item;
	s32 op;
	bool zeroed;
	uintptr_t first;
	std::string text; /* op 6 of a text entry: the text handed over */
};
std::vector<Call> s_Calls;

/* What the recorders answer. */
s32 s_Checked, s_Slider = 100, s_Selected = 1, s_Count = 3;
bool s_Disabled, s_FillAll;

bool s_zeroAfter(const handlerdata *d, size_t from)
{
	const u8 *b = reinterpret_cast<const u8 *>(d);
	for (size_t i = from; i < sizeof(*d); i++) {
		if (b[i]) {
			return false;
		}
	}
	return true;
}

MenuItemHandlerResult s_record(s32 op, struct menuitem *item, union handlerdata *data)
{
	Call c{ item, op, false, data->dropdown.value, "" };
	switch (op) {
	case MENUOP_GETOPTIONTEXT: c.zeroed = s_zeroAfter(data, sizeof(uintptr_t)); break;
	case MENUOP_GETSLIDERLABEL: c.zeroed = data->slider.label != nullptr && s_zeroAfter(data, 16); break;
	case MENUOP_GETTEXT: {
		c.zeroed = s_zeroAfter(data, sizeof(uintptr_t));
		const char *buf = data->keyboard.string;
		for (int i = 0; i < 64 && buf; i++) {
			c.zeroed &= buf[i] == 0;
		}
		break;
	}
	case MENUOP_SET:
		c.zeroed = s_zeroAfter(data, sizeof(uintptr_t));
		if (item->type == MENUITEMTYPE_KEYBOARD && data->keyboard.string) {
			c.text = data->keyboard.string;
		}
		break;
	default: c.zeroed = s_zeroAfter(data, 0); break;
	}
	s_Calls.push_back(c);
	switch (op) {
	case MENUOP_GETOPTIONCOUNT: data->dropdown.value = (uintptr_t)s_Count; break;
	case MENUOP_GETSELECTEDINDEX: data->dropdown.value = (uintptr_t)s_Selected; break;
	case MENUOP_GETOPTIONTEXT: {
		static char text[16];
		snprintf(text, sizeof(text), "choice %d", (int)data->dropdown.value);
		return (MenuItemHandlerResult)text;
	}
	case MENUOP_GET: return (MenuItemHandlerResult)s_Checked;
	case MENUOP_GETSLIDER: data->slider.value = (u32)s_Slider; break;
	case MENUOP_GETSLIDERLABEL: snprintf(data->slider.label, 32, "%u units", data->slider.value); break;
	case MENUOP_CHECKDISABLED: return s_Disabled ? 1 : 0;
	case MENUOP_GETTEXT:
		if (s_FillAll) {
			memset(data->keyboard.string, 'x', 64);
		} else {
			strcpy(data->keyboard.string, "Agent");
		}
		break;
	default: break;
	}
	return 0;
}

#define LIT MENUITEMFLAG_LITERAL_TEXT
menuitem s_AllItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "A label\n", 0, nullptr),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Volume", 0, s_record),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Switch", 0, s_record),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "List", 0, s_record),
	menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, 0, 0, s_record),
	menuitem(MENUITEMTYPE_MARQUEE, 0, LIT, "A note", 0, nullptr),
	menuitem(MENUITEMTYPE_RANKING, 0, LIT, "Ranking", 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Accept", 0, s_record),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Short range", 20, s_record),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};
menudialogdef s_AllDef = { MENUDIALOGTYPE_DEFAULT, "Every Item", s_AllItems, nullptr, MENUDIALOGFLAG_LITERALTITLE,
	nullptr };

/* The sliders and the list alone: in the full dialog the text field's focus scrolls them out of the small window. */
menuitem s_WidgetItems[] = {
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Volume", 0, s_record),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Short range", 20, s_record),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "List", 0, s_record),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};
menudialogdef s_WidgetDef = { MENUDIALOGTYPE_DEFAULT, "Widgets", s_WidgetItems, nullptr, MENUDIALOGFLAG_LITERALTITLE,
	nullptr };

menuitem s_DangerItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "Careful.\n", 0, nullptr),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};

menuitem s_LabelItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "Only words here.\n", 0, nullptr),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};
menudialogdef s_LabelsDef = { MENUDIALOGTYPE_DEFAULT, "Notice", s_LabelItems, nullptr, MENUDIALOGFLAG_LITERALTITLE,
	nullptr };
menudialogdef s_DangerDef = { MENUDIALOGTYPE_DANGER, 0, s_DangerItems, nullptr, 0, nullptr };
menudialogdef s_BaseDef = { MENUDIALOGTYPE_DEFAULT, "Base", s_LabelItems, nullptr, MENUDIALOGFLAG_LITERALTITLE,
	nullptr };

/* The selectables' console flags: one closing its dialog before its handler, one opening another dialog. */
menuitem s_FlagItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT | MENUITEMFLAG_SELECT_OPENS_DIALOG, "Open", 0, &s_LabelsDef),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT | MENUITEMFLAG_SELECT_CLOSES_DIALOG, "Close", 0, s_record),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};
menudialogdef s_FlagsDef = { MENUDIALOGTYPE_DEFAULT, "Flags", s_FlagItems, nullptr, MENUDIALOGFLAG_LITERALTITLE,
	nullptr };

/* Every widget the dialog drew in the last frame: its rectangle's centre, by item and option. */
std::map<std::pair<const menuitem *, s32>, ImVec2> s_Rects;
std::map<std::pair<const menuitem *, s32>, ImVec4> s_Bounds;
std::vector<std::pair<const menuitem *, s32>> s_PalettesSeen;

void s_observer(const menuitem *item, s32 option, f32 x0, f32 y0, f32 x1, f32 y1)
{
	s_Rects[{ item, option }] = ImVec2((x0 + x1) / 2, (y0 + y1) / 2);
	s_Bounds[{ item, option }] = ImVec4(x0, y0, x1, y1);
	s_PalettesSeen.push_back({ item, qvguiGetPalette() });
}

} // namespace

/* The end-match dialog: one selectable whose handler is the console engine's end-match action. */
static s32 s_EndMatchCalls;
static MenuItemHandlerResult s_endMatch(s32 op, struct menuitem *, union handlerdata *)
{
	s_EndMatchCalls += op == MENUOP_SET;
	return 0;
}
static menuitem s_EndGameItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "End the match?", 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT | MENUITEMFLAG_SELECT_OPENS_DIALOG, "Opens", 0, &s_LabelsDef),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "End", 0, s_endMatch),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};
/* Installed in the match's end-game table (its address is what the modal binds) for each test, then restored. */
static const struct menudialogdef s_EndGameDef = { MENUDIALOGTYPE_DANGER, "End Game", s_EndGameItems, nullptr,
	MENUDIALOGFLAG_LITERALTITLE, nullptr };
extern "C" struct menudialogdef g_MpEndGameMenuDialog;
/* The file manager's own copy list, drawn as the placeholder. */
extern "C" struct menudialogdef g_FilemgrCopyMenuDialog;
extern "C" struct menudialogdef g_PakNotOriginalMenuDialog;
extern "C" struct menudialogdef g_FilemgrSaveErrorMenuDialog;

namespace {

class TypedDialog : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		qvguiMenuWarningResetRegistrationForTests();
		qvguiMenuWarningRegister();
		qvguiTypedDialogSetItemObserver(s_observer);
		menuStageReset();
		menupoolReleaseAll();
		s_Sounds.clear();
		s_Calls.clear();
		s_Rects.clear();
		s_Checked = 0;
		s_Slider = 100;
		s_Selected = 1;
		s_Count = 3;
		s_Disabled = s_FillAll = false;
		s_EndMatchCalls = 0;
		m_SavedEndGame = g_MpEndGameMenuDialog;
		g_MpEndGameMenuDialog = s_EndGameDef;
	}
	void TearDown() override
	{
		qvguiTypedDialogSetItemObserver(nullptr);
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		g_MpEndGameMenuDialog = m_SavedEndGame;
		menupoolReleaseAll();
		menuStageClear();
		GuiTest::TearDown();
	}
	void tick(void)
	{
		s_Rects.clear();
		s_PalettesSeen.clear();
		if (g_MenuData.count > 0 || g_Menus[0].curdialog) {
			static Gfx s_List[4096];
			menuRender(s_List);
		}
		frame();
	}
	void tapKey(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	void push(struct menudialogdef *def, s32 ticks = 2)
	{
		if (g_Menus[0].curdialog) {
			menuPushDialog(def);
		} else {
			menuPushRootDialog(def, MENUROOT_MAINMENU);
		}
		s_Calls.clear(); // the menu engine's own calls and sounds on opening
		s_Sounds.clear();
		for (s32 i = 0; i < ticks; i++) {
			tick();
		}
	}
	ImVec2 at(const menuitem *item, s32 option = -1)
	{
		auto it = s_Rects.find({ item, option });
		EXPECT_NE(it, s_Rects.end()) << "the widget was not drawn";
		return it == s_Rects.end() ? ImVec2(-100, -100) : it->second;
	}
	void moveTo(ImVec2 p)
	{
		ImGui::GetIO().AddMousePosEvent(p.x, p.y);
		tick();
	}
	void click(ImVec2 p)
	{
		moveTo(p);
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		tick();
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		tick();
	}
	std::vector<Call> calls(s32 op, const menuitem *item = nullptr) const
	{
		std::vector<Call> out;
		for (const Call &c : s_Calls) {
			if (c.op == op && (!item || c.item == item)) {
				out.push_back(c);
			}
		}
		return out;
	}
	/* The palettes active while the widgets of items were drawn in the last frame. */
	std::vector<s32> palettesOf(const menuitem *items) const
	{
		// The list's own items and its end (a lone OK is observed as the end item), no further: another list may lie
		// right behind it.
		const menuitem *end = items;
		while (end->type != MENUITEMTYPE_END) {
			end++;
		}
		std::vector<s32> out;
		for (const auto &p : s_PalettesSeen) {
			if (p.first >= items && p.first <= end) {
				out.push_back(p.second);
			}
		}
		return out;
	}
	bool played(s32 id) const
	{
		return std::find(s_Sounds.begin(), s_Sounds.end(), id) != s_Sounds.end();
	}
	const menudialogdef *current(void) const
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	/* An active window of the frame whose name starts with prefix. */
	bool windowShown(const char *prefix) const
	{
		for (ImGuiWindow *w : GImGui->Windows) {
			// A window is named by its title before its id ("Title###typed_dialog_...").
			const char *id = strstr(w->Name, "###");
			const char *from = id && strncmp(prefix, "##", 2) == 0 ? id + 1 : w->Name;
			if (w->Active && strncmp(from, prefix, strlen(prefix)) == 0) {
				return true;
			}
		}
		return false;
	}
	struct menudialogdef m_SavedEndGame = {};
};

menuitem *item(s32 i)
{
	return &s_AllItems[i];
}

} // namespace

TEST(TypedDialogTexts, TitlesAndLabelsResolveTheirReferencesOrFallBack)
{
	static menudialogdef literal = { 1, "Literal", nullptr, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr };
	static menudialogdef literalUnflagged = { 1, "Literal", nullptr, nullptr, 0, nullptr };
	static menudialogdef none = { 1, 0, nullptr, nullptr, 0, nullptr };
	static menudialogdef beyond = { 1, 23040, nullptr, nullptr, 0, nullptr };
	static menudialogdef empty = { 1, "", nullptr, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr };
	const struct {
		menudialogdef *def;
		const char *title;
	} titles[] = { { &literal, "Literal" }, { &literalUnflagged, "Literal" }, { &none, "Warning" }, { &beyond, "Warning" },
		{ &empty, "Warning" }, { nullptr, "Warning" } };
	for (const auto &c : titles) {
		EXPECT_STREQ(c.title, getDialogTitle(c.def, "Warning"));
	}
	EXPECT_STREQ("", getDialogTitle(nullptr, nullptr));

	static menuitem lit(MENUITEMTYPE_LABEL, 0, LIT, "Words", 0, nullptr);
	static menuitem unflagged(MENUITEMTYPE_LABEL, 0, 0, "Words", 0, nullptr);
	static menuitem big(MENUITEMTYPE_LABEL, 0, 0, 23040, 0, nullptr);
	const MenuItemTextProvider made = [](struct menuitem *it) -> char * {
		static char buf[16];
		snprintf(buf, sizeof(buf), "made %d", it->param);
		return buf;
	};
	const MenuItemTextProvider nothing = [](struct menuitem *) -> char * { return nullptr; };
	static menuitem fn(MENUITEMTYPE_LABEL, 7, 0, made, 0, nullptr);
	static menuitem nullFn(MENUITEMTYPE_LABEL, 0, 0, nothing, 0, nullptr);
	const struct {
		menuitem *item;
		const char *label;
	} labels[] = { { &lit, "Words" }, { &unflagged, "Words" }, { &big, "" }, { &fn, "made 7" }, { &nullFn, "" },
		{ nullptr, "" } };
	for (const auto &c : labels) {
		EXPECT_STREQ(c.label, getItemLabel(c.item));
	}
}

TEST_F(TypedDialog, RegistersOnceWithItsLogLine)
{
	const u32 since = sysLogEntryGetSequence();
	qvguiMenuWarningResetRegistrationForTests();
	qvguiMenuWarningRegister();
	qvguiMenuWarningRegister();
	EXPECT_EQ(1, logCount("qvgui_menu_warning: Registered DEFAULT + DANGER + SUCCESS fallbacks + S193 Batch 1 + S195 "
						  "Batches 4/8/11 explicit dialogs",
					 since));
	EXPECT_EQ(1, logCount("qvgui_hotswap: Registered type 0 fallback 'Default Dialog (type 0)'", since));
	EXPECT_EQ(1, logCount("'MP End Game (modal confirm)'", since));
}

TEST_F(TypedDialog, EveryItemTypeAsksItsHandlerWithZeroedData)
{
	push(&s_AllDef);
	ASSERT_EQ(&s_AllDef, current());
	EXPECT_TRUE(windowShown("##typed_dialog_"));
	// Every query of the table, each with nothing in the data but its own inputs.
	for (s32 op : { MENUOP_GETOPTIONCOUNT, MENUOP_GETOPTIONTEXT, MENUOP_GETSELECTEDINDEX, MENUOP_GET, MENUOP_GETSLIDER,
			 MENUOP_GETSLIDERLABEL, MENUOP_CHECKDISABLED, MENUOP_GETTEXT }) {
		const std::vector<Call> cs = calls(op);
		ASSERT_FALSE(cs.empty()) << "operation " << op;
		for (const Call &c : cs) {
			EXPECT_TRUE(c.zeroed) << "operation " << op;
		}
	}
	EXPECT_EQ(1u, calls(MENUOP_GETTEXT).size()) << "the text entry is filled once per definition";
	EXPECT_TRUE(calls(MENUOP_SET).empty()) << "drawing sets nothing";
	for (const Call &c : calls(MENUOP_GETOPTIONTEXT)) {
		EXPECT_EQ(1u, c.first) << "a closed list asks for its shown option only";
	}
	// Each item kind drew its widget; the unknown kind and the note draw text only.
	for (s32 i : { 1, 2, 4, 5, 8, 9 }) {
		EXPECT_NE(s_Rects.end(), s_Rects.find({ item(i), -1 })) << "item " << i;
	}
	EXPECT_EQ(s_Rects.end(), s_Rects.find({ &s_AllItems[10], -1 })) << "no lone OK beside a selectable";

	// Each set: a click on the switch (1), the selectable, and Enter in the text field.
	click(at(item(2)));
	ASSERT_EQ(1u, calls(MENUOP_SET, item(2)).size());
	EXPECT_EQ(1u, calls(MENUOP_SET, item(2))[0].first);
	EXPECT_TRUE(played(8));
	s_Checked = 1;
	click(at(item(2)));
	ASSERT_EQ(2u, calls(MENUOP_SET, item(2)).size());
	EXPECT_EQ(0u, calls(MENUOP_SET, item(2))[1].first) << "unchecking sets 0";
	EXPECT_TRUE(played(9));
	click(at(item(8)));
	ASSERT_EQ(1u, calls(MENUOP_SET, item(8)).size());
	EXPECT_TRUE(calls(MENUOP_SET, item(8))[0].zeroed);
	EXPECT_TRUE(played(3));
	for (const Call &c : calls(MENUOP_SET)) {
		EXPECT_TRUE(c.zeroed);
	}
}

TEST_F(TypedDialog, SlidersDeliverOnlyValuesInsideTheirRange)
{
	push(&s_WidgetDef);
	auto item = [](s32 i) { return &s_WidgetItems[i]; };
	const struct {
		s32 index;
		f32 dx;
		u32 value;
	} drags[] = { { 0, 4000.0f, 255 }, { 0, -4000.0f, 0 }, { 1, 4000.0f, 20 }, { 1, -4000.0f, 0 } };
	for (const auto &d : drags) {
		s_Calls.clear();
		s_Slider = d.value == 0 ? 5 : 0;
		tick();
		const ImVec2 p = at(item(d.index));
		moveTo(p);
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		tick();
		moveTo(ImVec2(p.x + d.dx, p.y));
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		tick();
		const std::vector<Call> sets = calls(MENUOP_SET, item(d.index));
		ASSERT_FALSE(sets.empty()) << "item " << d.index << " dx " << d.dx;
		for (const Call &c : sets) {
			EXPECT_LE(c.first, (uintptr_t)(d.index == 1 ? 20 : 255));
		}
		EXPECT_EQ(d.value, (u32)sets.back().first) << "item " << d.index << " dx " << d.dx;
		EXPECT_TRUE(played(10));
	}
	// A handler's value beyond the range is shown at the end and the label is asked for that value.
	s_Calls.clear();
	s_Slider = 999;
	tick();
	const std::vector<Call> labels = calls(MENUOP_GETSLIDERLABEL, item(0));
	ASSERT_FALSE(labels.empty());
	EXPECT_EQ(255u, (u32)labels.back().first);
}

TEST_F(TypedDialog, ChoosingAnotherOptionSetsItAndReChoosingCallsNothing)
{
	push(&s_WidgetDef);
	auto item = [](s32 i) { return &s_WidgetItems[i == 4 ? 2 : i]; };
	// The open list is placed in its second frame: its options are clicked after that.
	auto openList = [&]() {
		click(at(item(4)));
		tick();
		tick();
	};
	openList();
	ASSERT_NE(s_Rects.end(), s_Rects.find({ item(4), 2 })) << "the list is open";
	EXPECT_NE(s_Rects.end(), s_Rects.find({ item(4), 0 })) << "an open list shows every option";
	const ImVec2 same = at(item(4), 1);
	click(same);
	EXPECT_TRUE(calls(MENUOP_SET, item(4)).empty()) << "the chosen option chosen again";
	EXPECT_FALSE(played(10));

	openList();
	click(at(item(4), 2));
	ASSERT_EQ(1u, calls(MENUOP_SET, item(4)).size());
	EXPECT_EQ(2u, calls(MENUOP_SET, item(4))[0].first);
	EXPECT_TRUE(played(10));

	// A selected index past the count shows the last option; a handler giving no text shows "Option n".
	s_Calls.clear();
	s_Selected = 9;
	tick();
	ASSERT_FALSE(calls(MENUOP_GETOPTIONTEXT).empty());
	EXPECT_EQ(2u, calls(MENUOP_GETOPTIONTEXT).back().first);
}

TEST_F(TypedDialog, DisabledSwitchTakesNoClick)
{
	s_Disabled = true;
	push(&s_AllDef);
	click(at(item(2)));
	EXPECT_TRUE(calls(MENUOP_SET, item(2)).empty());
}

TEST_F(TypedDialog, TextEntryGetsA64ByteBufferAndHandsBackAtMost17Characters)
{
	s_FillAll = true; // writes 64 bytes: inside the buffer, as ASan checks
	push(&s_AllDef);
	ASSERT_EQ(1u, calls(MENUOP_GETTEXT).size());
	EXPECT_TRUE(calls(MENUOP_GETTEXT)[0].zeroed);
	tapKey(SDL_SCANCODE_RETURN);
	ASSERT_EQ(1u, calls(MENUOP_SET, item(5)).size()) << "Enter in the focused field";
	EXPECT_EQ(std::string(17, 'x'), calls(MENUOP_SET, item(5))[0].text);
	EXPECT_TRUE(played(3));
	EXPECT_EQ(2u, calls(MENUOP_GETTEXT).size()) << "after Enter the field is filled again";
	tick();
	EXPECT_EQ(2u, calls(MENUOP_GETTEXT).size());
}

TEST_F(TypedDialog, ADialogOfLabelsGetsALoneOkThatConfirms)
{
	push(&s_BaseDef);
	push(&s_LabelsDef);
	ASSERT_EQ(&s_LabelsDef, current());
	const u32 since = sysLogEntryGetSequence();
	click(at(&s_LabelItems[1]));
	EXPECT_EQ(&s_BaseDef, current()) << "popped to the dialog below";
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=confirm", since));
	EXPECT_TRUE(played(3));

	push(&s_LabelsDef);
	const u32 before = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(&s_BaseDef, current());
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=cancel", before));
	EXPECT_TRUE(played(13));
}

TEST_F(TypedDialog, SelectablesKeepTheirConsoleFlags)
{
	push(&s_BaseDef);
	push(&s_FlagsDef);
	click(at(&s_FlagItems[0]));
	EXPECT_EQ(&s_LabelsDef, current()) << "an opening item pushes its dialog and calls no handler";
	menuPopDialog();
	tick();
	ASSERT_EQ(&s_FlagsDef, current());
	click(at(&s_FlagItems[1]));
	EXPECT_EQ(&s_BaseDef, current()) << "a closing item pops its dialog";
	EXPECT_EQ(1u, calls(MENUOP_SET, &s_FlagItems[1]).size()) << "and then runs its handler";
}

// A menu slot that takes another dialog from one frame to the next (a root
// replaced under the same menu) is drawn under the new dialog's title, which
// is what finds its items by window.
TEST_F(TypedDialog, ASlotGivenAnotherDialogIsNamedByTheNewTitle)
{
	push(&s_BaseDef);
	ASSERT_TRUE(windowShown("Base"));
	g_Menus[0].curdialog->definition = &s_FlagsDef;
	tick();
	EXPECT_TRUE(windowShown("Flags"));
	EXPECT_FALSE(windowShown("Base"));
}

TEST_F(TypedDialog, DangerLookDrawsRedWithTheErrorSoundAndWarningTitle)
{
	const s32 before = qvguiGetPalette();
	push(&s_BaseDef);
	s_Sounds.clear();
	push(&s_DangerDef, 1);
	EXPECT_TRUE(played(4)) << "the danger look's opening sound";
	ASSERT_FALSE(palettesOf(s_DangerItems).empty());
	for (s32 p : palettesOf(s_DangerItems)) {
		EXPECT_EQ(2, p) << "drawn in the red palette";
	}
	EXPECT_EQ(before, qvguiGetPalette()) << "the palette is put back";
	EXPECT_STREQ("Warning", getDialogTitle(&s_DangerDef, "Warning"));
	tick();
	EXPECT_EQ(1, std::count(s_Sounds.begin(), s_Sounds.end(), 4)) << "once, when it appears";
	menuPopDialog();
	tick();

	// The default look is blue and silent on opening; the success look green.
	s_Sounds.clear();
	push(&s_LabelsDef, 1);
	ASSERT_FALSE(palettesOf(s_LabelItems).empty());
	for (s32 p : palettesOf(s_LabelItems)) {
		EXPECT_EQ(1, p);
	}
	EXPECT_FALSE(played(4));
	EXPECT_FALSE(played(14));
	menuPopDialog();
	tick(); // a new instance in the same slot is a new window only after a frame without it
	static menudialogdef success = { MENUDIALOGTYPE_SUCCESS, 0, s_DangerItems, nullptr, 0, nullptr };
	push(&success, 1);
	ASSERT_FALSE(palettesOf(s_DangerItems).empty());
	for (s32 p : palettesOf(s_DangerItems)) {
		EXPECT_EQ(3, p);
	}
	EXPECT_TRUE(played(14));
}

TEST_F(TypedDialog, EndMatchModalIgnoresAcceptForTwoFramesThenRunsTheFirstSelectableHandler)
{
	for (s32 pressAt : { 1, 2, 3 }) {
		SCOPED_TRACE(pressAt);
		push(&s_BaseDef);
		s_EndMatchCalls = 0;
		s_Sounds.clear();
		push(&g_MpEndGameMenuDialog, 1); // the frame it opens
		EXPECT_TRUE(played(4));
		for (s32 i = 1; i < pressAt; i++) {
			tick();
		}
		const u32 since = sysLogEntryGetSequence();
		amtest::key(SDL_SCANCODE_RETURN, true);
		tick();
		amtest::key(SDL_SCANCODE_RETURN, false);
		if (pressAt <= 2) {
			EXPECT_EQ(0, s_EndMatchCalls);
			EXPECT_EQ(&g_MpEndGameMenuDialog, current());
		} else {
			EXPECT_EQ(1, s_EndMatchCalls) << "the first selectable with a handler, not the one opening a dialog";
			EXPECT_EQ(&s_BaseDef, current());
			EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=confirm", since));
		}
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		tick();
		tick();
	}
}

TEST_F(TypedDialog, EndMatchModalCancelsAndForgetsItsDialog)
{
	push(&s_BaseDef);
	push(&g_MpEndGameMenuDialog, 4);
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(&s_BaseDef, current());
	EXPECT_EQ(0, s_EndMatchCalls);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=cancel", since));
	EXPECT_TRUE(played(13));
	// Opened again, it counts its frames from the new opening.
	s_Sounds.clear();
	push(&g_MpEndGameMenuDialog, 1);
	EXPECT_TRUE(played(4));
	amtest::key(SDL_SCANCODE_RETURN, true);
	tick();
	amtest::key(SDL_SCANCODE_RETURN, false);
	EXPECT_EQ(0, s_EndMatchCalls);
}

TEST_F(TypedDialog, FileManagerPlaceholderConfirmsAndCancels)
{
	push(&s_BaseDef);
	s_Sounds.clear();
	push(&g_FilemgrCopyMenuDialog);
	EXPECT_TRUE(windowShown("##filemgr_pc_"));
	EXPECT_TRUE(played(1));
	u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(&s_BaseDef, current());
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=cancel", since));
	push(&g_FilemgrCopyMenuDialog, 3);
	since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_RETURN); // the focused OK
	EXPECT_EQ(&s_BaseDef, current());
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=warning_modal edge=confirm", since));
}

TEST_F(TypedDialog, SuppressedDialogsDrawNothing)
{
	for (menudialogdef *def : { &g_PakNotOriginalMenuDialog, &g_FilemgrSaveErrorMenuDialog }) {
		push(def);
		EXPECT_EQ(def, current()) << "still open in the menu engine";
		EXPECT_FALSE(windowShown("##typed_dialog_"));
		EXPECT_FALSE(windowShown("##filemgr_pc_"));
		EXPECT_TRUE(s_Rects.empty());
		tapKey(SDL_SCANCODE_ESCAPE);
		EXPECT_EQ(def, current()) << "nothing drawn takes the cancel";
		menuPopDialog();
		tick();
	}
}

TEST_F(TypedDialog, AnOpenDialogWithoutADefinitionIsNotDrawn)
{
	menudialog dialog = {};
	EXPECT_EQ(0, qvguiTypedDialogRenderDefault(&dialog, &g_Menus[0], 640, 480));
	EXPECT_EQ(0, qvguiTypedDialogRenderDanger(nullptr, &g_Menus[0], 640, 480));
}
