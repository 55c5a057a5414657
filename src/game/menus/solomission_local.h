#ifndef QV_GAME_SOLOMISSION_LOCAL_H
#define QV_GAME_SOLOMISSION_LOCAL_H
/* What the solo mission files share, and what they call of neighbours without a header of their own. */
#include "types.h"

/* A language text, "" when the bank has none. */
const char *soloText(s32 textid);
/* The stage number to start: the catalog's for a known stage_id, else the configured stagenum. */
s32 soloResolveStagenum(void);
/* Chooses solo stage row `stageindex` (its number and catalog id). */
void soloSelectRow(s32 stageindex);
/* The overview's and the retry and next-mission offers' open and close: briefing in, bank out. */
s32 soloOverviewDialog(s32 operation);

extern "C" {
/* The menu engine leaves the menus for a stage start. */
void menuStop(void);
/* The GUI's solo room (combat simulator setup). */
void qvguiSoloRoomOpen(void);
}

#endif
