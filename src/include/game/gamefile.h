#ifndef QV_GAME_GAMEFILE_H
#define QV_GAME_GAMEFILE_H
/*
 * The solo game file: one agent's name, play time, last difficulty and
 * stage, sound and control settings, 80 flag bits (options and unlocks),
 * best times, challenge and co-operative completions, firing-range results
 * and weapons found; its defaults, the mapping between its option flags and
 * the live settings, and its bit-packed body on the pak store (file type
 * 0x80, 1,277 bits in the 160-byte body).
 */
#include "types.h"
#include "game/savebuffer.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GAMEFILE_NUM_SOLOSTAGES 21
#define GAMEFILE_NUM_DIFFICULTIES 3
#define GAMEFILE_NUM_CHALLENGES 30
#define GAMEFILE_BODY_BITS 1277

/* Flag numbers (flag n is bit n mod 8 of flags[n / 8]); the option flags come in P1 / P2 pairs. */
#define GAMEFILEFLAG_P1_FORWARDPITCH 0
#define GAMEFILEFLAG_P1_AUTOAIM 1
#define GAMEFILEFLAG_P1_AIMCONTROL 2
#define GAMEFILEFLAG_P1_SIGHTONSCREEN 3
#define GAMEFILEFLAG_P1_LOOKAHEAD 4
#define GAMEFILEFLAG_P1_AMMOONSCREEN 5
#define GAMEFILEFLAG_SCREENSIZE_CINEMA 6
#define GAMEFILEFLAG_SCREENRATIO 7
#define GAMEFILEFLAG_SCREENSIZE_WIDE 8
#define GAMEFILEFLAG_P1_HEADROLL 9
#define GAMEFILEFLAG_P1_SHOWGUNFUNCTION 10
#define GAMEFILEFLAG_INGAMESUBTITLES 11
#define GAMEFILEFLAG_P2_FORWARDPITCH 12
#define GAMEFILEFLAG_P2_AUTOAIM 13
#define GAMEFILEFLAG_P2_AIMCONTROL 14
#define GAMEFILEFLAG_P2_SIGHTONSCREEN 15
#define GAMEFILEFLAG_P2_LOOKAHEAD 16
#define GAMEFILEFLAG_P2_AMMOONSCREEN 17
#define GAMEFILEFLAG_P2_HEADROLL 18
#define GAMEFILEFLAG_P2_SHOWGUNFUNCTION 19
#define GAMEFILEFLAG_CUTSCENESUBTITLES 20
#define GAMEFILEFLAG_P1_ALWAYSSHOWTARGET 21
#define GAMEFILEFLAG_P2_ALWAYSSHOWTARGET 22
#define GAMEFILEFLAG_P1_SHOWZOOMRANGE 23
#define GAMEFILEFLAG_P2_SHOWZOOMRANGE 24
#define GAMEFILEFLAG_SCREENSPLIT 25
#define GAMEFILEFLAG_P1_SHOWMISSIONTIME 26
#define GAMEFILEFLAG_P2_SHOWMISSIONTIME 27
#define GAMEFILEFLAG_COOPRADARON 28
#define GAMEFILEFLAG_COOPFRIENDLYFIRE 29
#define GAMEFILEFLAG_ANTIRADARON 30
#define GAMEFILEFLAG_ANTIPLAYERNUM 31
#define GAMEFILEFLAG_P1_PAINTBALL 32
#define GAMEFILEFLAG_P2_PAINTBALL 33
#define GAMEFILEFLAG_HIRES 34
#define GAMEFILEFLAG_CHEATMENU_CART 35
#define GAMEFILEFLAG_TOURDONE 36
#define GAMEFILEFLAG_DEVICES_FIRST 48
#define GAMEFILEFLAG_DEVICES_LAST 57
#define GAMEFILEFLAG_LANGFILTERON 64
#define GAMEFILEFLAG_FOUNDWEAPON32 65

struct gamefile {
	char name[11];
	u8 thumbnail : 5;
	u8 autodifficulty : 3;
	u8 autostageindex;
	u32 totaltime;
	u8 flags[10];
	u16 unk1e;
	u16 besttimes[GAMEFILE_NUM_SOLOSTAGES][GAMEFILE_NUM_DIFFICULTIES];
	s32 coopcompletions[GAMEFILE_NUM_DIFFICULTIES];
	u8 firingrangescores[9];
	u8 weaponsfound[6];
};

/* Names the game file on the pak store. */
extern fileguid g_GameFileGuid;
extern struct gamefile g_GameFile;
/* The result of the last store access. */
extern s32 g_FilemgrLastPakError;

u8 *gamefileGetFlags(void);
void gamefileSetFlag(u32 flag);
void gamefileUnsetFlag(u32 flag);
u32 gamefileHasFlag(u32 flag);
void gamefilePrintFlags(void);
void gamefileApplyOptions(struct gamefile *file);
void gamefileLoadDefaults(struct gamefile *file);
s32 gamefileLoad(s32 device);
s32 gamefileSave(s32 device, s32 fileid, u16 deviceserial);
/* Name (11 bytes), thumbnail, total time and difficulty from the first 15 bytes of a stored body. */
void gamefileGetOverview(const u8 *data, char *name, u8 *stage, u8 *difficulty, u32 *time);
void gamefileUnlockEverything(void);
u16 gamefileGetBestTime(s32 stage, s32 difficulty);

/* The encoded body of g_GameFile with the live sound and control settings (the store's write step). */
void gamefileEncode(savebuffer *buffer);
/* Decodes a body into g_GameFile and the live settings; reads stay inside the body. */
void gamefileDecode(const u8 *body, u32 bodylen);

#ifdef __cplusplus
}
#endif

#endif
