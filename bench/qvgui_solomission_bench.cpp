// The mission list's cost on the headless GUI back-end at 1920 x 1080, as a
// share of a 60 Hz frame (goal: at most 3 %): every stage open with best
// times, the detail panel on a stage with six objectives and a long
// briefing. Beside it a typed dialog of 20 items (labels, switches,
// sliders, lists, buttons) whose handlers answer every query, at the same
// goal. Layout and draw lists are built through the real render functions;
// nothing is sent to a GPU.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "game/briefing.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "qvgui.h"
#include "qvgui_bench_frame.h"
#include "qvgui_imgui.h"
#include "qvgui_solomission.h"
#include "qvgui_theme.h"
#include "qvgui_typeddialog.h"

extern "C" struct menudialogdef g_SelectMissionMenuDialog;
extern "C" briefing g_Briefing;

/* The language texts: a long paragraph for the briefing, short names otherwise. */
extern "C" char *__wrap_langGet(s32 textid)
{
	static char briefing[2048];
	static char name[] = "Objective or stage name";
	if (!briefing[0]) {
		for (size_t i = 0; i + 60 < sizeof(briefing); i += 60) {
			memcpy(briefing + i, "The briefing text runs on for many lines in the panel here. ", 60);
		}
	}
	return textid == 999 ? briefing : name;
}

/* Every stage open at every difficulty. */
extern "C" s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty)
{
	(void)stageindex;
	return difficulty >= 0 && difficulty < 3;
}

namespace {

menudialog s_Dialog;
menu s_Menu;

void frame()
{
	qvguibench::frame([] { renderMissionSelect(&s_Dialog, &s_Menu, 1920, 1080); });
}

void BM_MissionSelectWithDetails(benchmark::State &state)
{
	s_Dialog.definition = &g_SelectMissionMenuDialog;
	s_Menu.curdialog = &s_Dialog;
	for (int s = 0; s < 21; s++) {
		for (int d = 0; d < 3; d++) {
			g_GameFile.besttimes[s][d] = (u16)(100 + s * 10 + d);
		}
	}
	for (int i = 0; i < 6; i++) {
		g_Briefing.objectivenames[i] = (u16)(100 + i);
		g_Briefing.objectivedifficulties[i] = 7;
	}
	g_Briefing.briefingtextnum = 999;
	qvguibench::run(state, "GUI: mission select with details and briefing (goal <= 3 %)", frame);
}

/* A handler answering every query a typed dialog asks: 4 options, a value of 128, a value text. */
MenuItemHandlerResult s_answer(s32 op, struct menuitem *, union handlerdata *data)
{
	static char option[] = "An option";
	switch (op) {
	case MENUOP_GETOPTIONCOUNT: data->dropdown.value = 4; break;
	case MENUOP_GETSELECTEDINDEX: data->dropdown.value = 1; break;
	case MENUOP_GETOPTIONTEXT: return (MenuItemHandlerResult)option;
	case MENUOP_GET: return 1;
	case MENUOP_GETSLIDER: data->slider.value = 128; break;
	case MENUOP_GETSLIDERLABEL: snprintf(data->slider.label, 16, "%d", (int)data->slider.value); break;
	default: break;
	}
	return 0;
}

#define LIT MENUITEMFLAG_LITERAL_TEXT
menuitem s_TypedItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "A paragraph of text above the options of this dialog.\n", 0, nullptr),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Switch one", 0, s_answer),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Switch two", 0, s_answer),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Switch three", 0, s_answer),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Slider one", 0, s_answer),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Slider two", 0, s_answer),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Slider three", 0, s_answer),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "List one", 0, s_answer),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "List two", 0, s_answer),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "List three", 0, s_answer),
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "Another line of text.\n", 0, nullptr),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, "Switch four", 0, s_answer),
	menuitem(MENUITEMTYPE_SLIDER, 0, LIT, "Slider four", 0, s_answer),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, "List four", 0, s_answer),
	menuitem(MENUITEMTYPE_MARQUEE, 0, LIT, "A note under the options.\n", 0, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Apply", 0, s_answer),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Reset", 0, s_answer),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Back", 0, s_answer),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};
menudialogdef s_TypedDef = { MENUDIALOGTYPE_DEFAULT, "Twenty Items", s_TypedItems, nullptr, MENUDIALOGFLAG_LITERALTITLE,
	nullptr };
menudialog s_TypedDialog;
menu s_TypedMenu;

void typedFrame()
{
	qvguibench::frame([] { qvguiTypedDialogRenderDefault(&s_TypedDialog, &s_TypedMenu, 1920, 1080); });
}

void BM_TypedDialogTwentyItems(benchmark::State &state)
{
	s_TypedDialog.definition = &s_TypedDef;
	s_TypedMenu.curdialog = &s_TypedDialog;
	qvguibench::run(state, "GUI: typed dialog of 20 items (goal <= 3 %)", typedFrame);
}

} // namespace

BENCHMARK(BM_MissionSelectWithDetails)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedDialogTwentyItems)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	return qvguibench::runAll(argc, argv);
}
