#ifndef QV_GAME_MENUSVC_H
#define QV_GAME_MENUSVC_H
/*
 * What the menu engine calls of its neighbours: the fonts and the measurer,
 * the player, match, stage and file-manager services (the GUI's dialog
 * pool, the sound player, the main loop and the frame services have their
 * own headers, included here). Subsystems that are not built yet have weak least
 * forms (STANDIN) in src/game/menus/menu_standins.cpp; a real definition anywhere
 * in the program replaces them.
 */
#include "types.h"
/* Services that already have their own headers. */
#include "bootsvc.h"       /* sndStart */
#include "framesvc.h"      /* musicStartMenu, getNumPlayers */
#include "game/gamefile.h" /* g_GameFileGuid */
#include "game/lang.h"     /* langGet */
#include "menupool.h"      /* the GUI's dialog pool */
#include "lib/sndplayer.h" /* audioPostEvent */
#include "lib/visvc.h"     /* optionsGetScreenSplit */
#include "qvmain.h"        /* mainChangeToStage */

#ifdef __cplusplus
extern "C" {
#endif

struct menudialogdef;
struct fontchar;
struct font;
struct fileguid;
struct coord;

// [SECTION] fonts and the measurer

/* Height and width of text in pixels (lineheight 0: the face's default).
 * The height counts one line per newline. */
void textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *chars, struct font *font,
	s32 lineheight);
extern struct fontchar *g_CharsHandelGothicSm;
extern struct font *g_FontHandelGothicSm;
extern struct fontchar *g_CharsHandelGothicMd;
extern struct font *g_FontHandelGothicMd;
extern struct fontchar *g_CharsHandelGothicXs;
extern struct font *g_FontHandelGothicXs;

// [SECTION] player, stage and match

void playerDisplayHealth(void);
s32 optionsGetEffectiveScreenSize(void);
void lvSetPaused(s32 paused);
s32 lvGetDifficulty(void);
s32 mpIsPlayerLockedOut(s32 playernum);
/* The mission's objectives as the layout counts them: name ids and
 * difficulty bits of the (at most 6) briefing objectives (g_Briefing,
 * game/menuitem.h). */
u16 menuBriefingObjectiveName(s32 index);
u16 menuBriefingObjectiveDifficulties(s32 index);
/* Projects a world position to screen x and y through the current camera;
 * 0 when the camera gives no projection. */
s32 menuProjectWorldPoint(struct coord *pos, f32 *screenx, f32 *screeny);

// [SECTION] front end not built yet

struct menumodel;
struct menuitem;
union menuitemdata;
/* The item type's initialiser of an opening dialog (data null when the item
 * has no state); the item types' own (game/menuitem.h). */
void menuitemInit(struct menuitem *item, union menuitemdata *data);
void menuUnsetModel(struct menumodel *menumodel);
void menuSetBackground(s32 bg);
s32 filemgrSaveOrLoad(struct fileguid *guid, s32 fdop, s32 playernum);
/* The file id of multiplayer player configuration playernum (0..3). */
struct fileguid *menuPlayerConfigFileGuid(s32 playernum);
extern struct menudialogdef g_CiMenuViaPcMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeCheatedMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeFailedMenuDialog;

#ifdef __cplusplus
}
#endif

#endif
