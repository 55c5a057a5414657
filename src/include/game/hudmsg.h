/*
 * HUD messages: short texts on a player's view (pick-ups, objectives, AI
 * messages, training help, subtitles), kept in one queue per stage. See
 * src/game/weapons/hudmsg.cpp for the states a message passes through.
 */
#ifndef QV_GAME_HUDMSG_H
#define QV_GAME_HUDMSG_H

#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct fontchar;
struct font;

/* The text sits inside the record itself, so a message holds at most 399 characters and the
   closing zero. */
#define HUDMSG_TEXT_SIZE 400
#define HUDMSG_NUM_TYPES 12
#define HUDMSG_NUM_COLOURS 11

/* Because free is 0, a zero-filled record counts as unused. */
#define HUDMSGSTATE_FREE 0
#define HUDMSGSTATE_QUEUED 1
#define HUDMSGSTATE_ABOUTTOOPEN 2
#define HUDMSGSTATE_OPENING 3
#define HUDMSGSTATE_SHOWING 4
#define HUDMSGSTATE_CLOSING 5

/* Single bits joined with OR: ONLYIFALIVE with ALLOWDUPES is 0x01 | 0x08 = 0x09. A new flag needs
   a bit of its own, the next being 0x20. */
#define HUDMSGFLAG_ONLYIFALIVE 0x01
#define HUDMSGFLAG_HIDE 0x02
#define HUDMSGFLAG_DURATION 0x04
#define HUDMSGFLAG_ALLOWDUPES 0x08
#define HUDMSGFLAG_DELAY 0x10

#define HUDMSGTYPE_INGAMESUBTITLE 6
#define HUDMSGTYPE_UNTILREMOVED 7
/* The last row of g_HudmsgTypes: with 12 types the valid numbers are 0 to 11, so a further type
   needs HUDMSG_NUM_TYPES raised and a row added. */
#define HUDMSGTYPE_CUTSCENESUBTITLE 11

struct hudmessage {
	u8 state;
	u8 boxed;
	u8 allowfadein;
	u8 flash;
	u8 opacity;
	u16 timer;
	struct fontchar *font1;
	struct font *font2;
	u32 textcolour;
	u32 glowcolour;
	/* Unsigned 16-bit, so a negative place can't be kept: -1 would read back as 65535. */
	u16 x;
	u16 y;
	u16 width;
	u16 height;
	char text[HUDMSG_TEXT_SIZE];
	s32 channelnum;
	u32 type;
	s32 id;
	s32 showduration;
	s32 playernum;
	u32 flags;
	u8 alignh;
	u8 alignv;
	u32 xmarginextra;
	/* Unsigned, though hudmsgCreateFromArgs takes s32 margins: -4 is held as 4294967292 and is -4
	   again once converted back to s32. */
	u32 xmargin;
	u32 ymargin;
	u32 hash;
};

struct hudmsgtype {
	u8 unk00; /* boxed */
	u8 unk01; /* fade-in */
	u8 unk02; /* flash */
	/* Address of a font pointer, one level more than hudmessage.font1 holds: reading through it
	   gives the font that the pointer names at that moment. */
	struct fontchar **unk04;
	struct font **unk08;
	u32 colour;
	u32 unk10; /* glow colour */
	u8 alignh;
	u8 alignv;
	s16 unk16; /* x margin */
	s16 unk18; /* y margin */
	s32 duration;
};

extern struct hudmessage *g_HudMessages;
extern s32 g_NumHudMessages;
extern s32 g_NextHudMessageId;
extern u8 g_HudmsgsActive;
extern struct hudmsgtype g_HudmsgTypes[HUDMSG_NUM_TYPES];
extern u32 g_HudmsgColours[HUDMSG_NUM_COLOURS];
extern s32 g_HudPaddingX;
extern s32 g_HudPaddingY;

void hudmsgCreate(const char *text, s32 type);
void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags);
void hudmsgCreateWithColour(const char *text, s32 type, u8 colournum);
void hudmsgCreateWithDuration(const char *text, s32 type, struct hudmsgtype *config, s32 duration60);
void hudmsgCreateAsSubtitle(const char *srctext, s32 type, u8 colourindex, s32 audiochannelnum);
/* alignh and xmargin come before alignv and ymargin; all four are integers, so swapped arguments
   still compile. */
void hudmsgCreateFromArgs(const char *text, s32 type, s32 boxed, s32 allowfadein, s32 flash,
	struct fontchar **chars, struct font **font, u32 textcolour, u32 glowcolour, u8 alignh, s32 xmargin,
	u8 alignv, s32 ymargin, s32 arg, u32 flags);

void hudmsgsReset(void);
void hudmsgsTick(void);
/* Takes the display list's write position and returns the new one; the caller must go on from the
   returned pointer, or its next commands overwrite these. */
Gfx *hudmsgsRender(Gfx *gdl);
void hudmsgRemoveAll(void);
void hudmsgsStop(void);
void hudmsgsRemoveForDeadPlayer(s32 playernum);
void hudmsgsHideByChannel(s32 channelnum);
void hudmsgsSetOff(u32 reason);
void hudmsgsSetOn(u32 reason);
s32 hudmsgGetNext(s32 refid);

void hudmsgCalculatePosition(struct hudmessage *msg);
/* Returns nothing, so the place it works out can reach the caller only through msg. */
s32 hudmsg0f0ddb1c(s32 *xmarginextra, s32 xmargin);
Gfx *hudmsgRenderBox(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, f32 bgopacity, u32 bordercolour, f32 fillopacity);
s32 hudmsgIsZoomRangeVisible(void);
Gfx *hudmsgRenderMissionTimer(Gfx *gdl, u32 alpha);
Gfx *hudmsgRenderZoomRange(Gfx *gdl, u32 alpha);

/* The stage's countdown timer over the read-outs (props' countdown). */
Gfx *countdownTimerRender(Gfx *gdl);
s32 countdownTimerIsVisible(void);

#ifdef __cplusplus
}
#endif

#endif
