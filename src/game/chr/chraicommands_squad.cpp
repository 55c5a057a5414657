/*
 * The AI commands by which guards act as a squad. Those built so far find
 * cover by criteria and send the running character to it; the cover search
 * and the movement are chr_cover.cpp's.
 *
 * find_cover's gate hands back a yes or no and the handler branches on it;
 * go_to_cover's is an effect gate: the handler moves past the command
 * whatever the gate answers.
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/chrspecial.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

extern "C" {

s32 aiFindCover(void)
{
	const u16 criteria = chraiWord(2);
	const u8 label = chraiByte(4);
	chrdata *chr = g_Vars.chrdata;
	s32 assigned = 0;
	if (scenarioSourceAiGraphExecuteFindCover(chr, criteria, &assigned)) {
		chraiBranch(assigned != 0, label, 5);
		return 0;
	}
	chraiBranch(chr && chr->prop && chrAssignCoverByCriteria(chr, criteria, 0) != -1, label, 5);
	return 0;
}

s32 aiGoToCover(void)
{
	const u8 speed = chraiByte(2);
	chrdata *chr = g_Vars.chrdata;
	if (!scenarioSourceAiGraphExecuteGoToCover(chr, speed) && chr) {
		chrGoToCover(chr, speed);
	}
	chraiNext(3);
	return 0;
}

} // extern "C"
