/*
 * The solo pause dialogs: the pause status (the mission's briefing text and
 * objectives for the current difficulty), which the end screens' objectives
 * pages share.
 */
#include <stdio.h>

#include "game/lang.h"
#include "game/lv.h"
#include "game/objectives.h"
#include "game/solomission.h"
#include "solomission_local.h"

MenuDialogHandlerResult soloMenuDialogPauseStatus(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation != MENUOP_DIALOGOPEN) {
		return 0;
	}
	// A command of type 1 is the general text; the first one of this difficulty's type wins.
	const s32 difficulty = lvGetDifficulty();
	const u32 want = difficulty <= 0 ? 3 : difficulty == 1 ? 2 : 1;
	g_Briefing.briefingtextnum = 22570;
	for (briefingobj *b = g_BriefingObjs; b; b = b->next) {
		if (b->type == 1) {
			g_Briefing.briefingtextnum = (u16)b->text;
		} else if (b->type == want) {
			g_Briefing.briefingtextnum = (u16)b->text;
			break;
		}
	}
	for (s32 i = 0; i < 6; i++) {
		g_Briefing.objectivenames[i] = 0;
		g_Briefing.objectivedifficulties[i] = 0;
	}
	const s32 count = objectiveGetCount();
	for (s32 i = 0; i < 6 && i < count && i < 10; i++) {
		if (g_Objectives[i]) {
			g_Briefing.objectivenames[i] = (u16)g_Objectives[i]->text;
			g_Briefing.objectivedifficulties[i] = (u16)objectiveGetDifficultyBits(i);
		}
	}
	return 0;
}

char *soloMenuTitlePauseStatus(struct menudialogdef *dialogdef)
{
	const menu *m = &g_Menus[g_MpPlayerNum];
	if (m->curdialog && m->curdialog->definition == dialogdef) {
		snprintf(g_StringPointer, sizeof(g_StringPointer), "%s: %s\n", soloStageName3(g_MissionConfig.stageindex),
			soloText(22188));
		return g_StringPointer;
	}
	return langGet(22188);
}
