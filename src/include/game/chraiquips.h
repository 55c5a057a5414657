#ifndef QV_GAME_CHRAIQUIPS_H
#define QV_GAME_CHRAIQUIPS_H
/*
 * The quip banks the speech commands choose from, the subtitles that go
 * with them, the training-staff lines and the ring of the five quips said
 * last. A bank row is four values: the row's own number and three
 * alternative sound numbers. The rows the game's data gives are built in;
 * the others hold placeholder lines until a package installs its own.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	QUIPBANK_GUARD,   /* 4 voices x 41 rows */
	QUIPBANK_SPECIAL, /* 46 rows */
	QUIPBANK_ZOZEVO,  /* 7 rows */
	QUIPBANK_DOROZ,   /* 4 rows */
	QUIPBANK_COUNT
};

#define QUIPBANK_GUARD_ROWS_PER_VOICE 41

extern s16 g_GuardQuipBank[164][4];
extern s16 g_SpecialQuipBank[46][4];
extern s16 g_ZozevoQuipBank[7][4];
extern s16 g_DorozQuipBank[4][4];
extern s16 g_QuipTexts[10][4];
extern s16 g_CiGreetingQuips[10][3];
extern s16 g_CiMainQuips[6][3];
extern s16 g_CiAnnoyedQuips[10][3];
extern s16 g_CiThanksQuips[10];

extern s32 g_RecentQuipsPlayed[5];
extern u8 g_RecentQuipsIndex;

/* Copies count rows into a bank from row first on; 0 (nothing written) when they would not fit. */
s32 quipBankInstall(s32 bank, s32 first, const s16 (*rows)[4], s32 count);
/* The rows of a bank and their number (null for an unknown bank). */
s16 (*quipBankRows(s32 bank, s32 *count))[4];

void audioMarkAsRecentlyPlayed(s16 audioid);
s32 audioWasNotPlayedRecently(s16 audioid);

#ifdef __cplusplus
}
#endif

#endif
