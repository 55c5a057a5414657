#ifndef QV_GAME_TVLISTS_H
#define QV_GAME_TVLISTS_H
/*
 * The screens' command lists (tvscreen_lists.cpp): fixed tables of 32-bit
 * words that TV screens run (tvscreen.cpp interprets them). The stage reset
 * starts the screen templates on g_TvCmdlist00 and var8006aae4.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern u32 g_TvCmdlist00[];
extern u32 g_TvCmdlist14[];
extern u32 var8006aae4[];

/* The list table: every list by index (the index TVCMD_GOTO and TVCMD_RANDGOTO name). */
s32 tvscreenGetNumCmdlists(void);
u32 *tvscreenGetCmdlist(s32 index);
/* The number of words of the list at that index. */
s32 tvscreenGetCmdlistLength(s32 index);
/* The list an image number selects; 0 and every number outside the image table select g_TvCmdlist00. */
u32 *tvscreenGetCmdlistForImage(s32 imagenum);

#ifdef __cplusplus
}
#endif

#endif
