#ifndef QV_GAME_CREDITS_H
#define QV_GAME_CREDITS_H
/*
 * The end credits, run as the credits stage (0x5c): slides of credit text
 * over two cross-fading background layers and a particle field, then black
 * and the closing shot with its scrolling model. The stage loop calls
 * creditsReset at the stage's reset and creditsDraw every rendered frame;
 * the title asks for the alternative-title variant with
 * creditsRequestAltTitle before the stage starts.
 */
#include "types.h"
#include "gbi.h"
#include "game/menu.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CREDITS_STAGE 0x5c
#define CREDITS_NUM_PARTICLES 500
#define CREDITS_NUM_CREDITS 99
#define CREDITS_DATA_LEN 17664
#define CREDITS_MODEL_AREA_LEN 153600
#define CREDITS_MODEL_FILENUM 1200
#define CREDITS_STYLE_END 20

/* Byte 0 of a credit: the next one joins its slide; retain (bit 0 of the
 * value: kept past the slide's end, bit 1: shown from the slide's start);
 * the duration's index (4, 8, 12 or 16 seconds). */
#define CREDIT_MORE(c) ((c)->flags & 1)
#define CREDIT_RETAIN(c) (((c)->flags >> 1) & 3)
#define CREDIT_DURATIONINDEX(c) (((c)->flags >> 3) & 3)

struct credit {
	u8 flags;
	u8 style;
	u16 text1;
	u16 text2;
};

struct particle {
	f32 x;
	f32 y;
	f32 z;
	f32 rotation;
	u8 movetype;
	u8 confignum;
	u8 spare; /* drawn at every spawn, never read */
	u8 size;
	u8 colourindex;
};

struct creditsbglayer {
	s32 type; /* -1: an empty pending slot */
	f32 rotspeed;
	f32 panspeed;
	s32 confignum;
};

struct creditsdata {
	struct menumodel menumodel;
	struct particle particles[CREDITS_NUM_PARTICLES];
	/* 0 and 1 visible; 2 and 3 the pending replacements of 0 and 1. */
	struct creditsbglayer bglayers[4];
	/* Per visible slot: 0 steady, 1 fading into its pending layer, 2 into itself. */
	s8 bgtransitions[2];
	s8 particlecolourindex1; /* row faded to, -1 while no fade runs */
	s8 particlecolourindex2; /* current row */
	f32 particlecolourweight;
	u8 particlemovetype;
	u8 particleconfignum1;
	u8 particleconfignum2;
	u8 particlemaxsize;
	u8 particleminsize;
	u32 coreteammap[17];
	s32 creditnum;
	u8 numthisslide;
	f32 slideage;
	f32 slidelifetime;
	/* Per text line: bits 0-1 horizontal anchor, 2-3 vertical anchor, bit 4 stretch. */
	u8 lineanims[8];
	u8 slidesenabled;
	u32 blacktimer60;
};

extern struct creditsdata *g_CreditsData;
extern const struct credit g_Credits[CREDITS_NUM_CREDITS];
extern s32 g_CreditsCurFrame;
extern s32 g_CreditsCurFrame2;
extern s32 g_CreditsPrevFrame;
extern f32 g_CreditsParticleRotationFrac;
extern s32 g_CreditsScrollStarted;
extern s32 g_CreditsAltTitleRequested;
extern s32 g_CreditsUsingAltTitle;
extern s32 g_CreditsScrollTimer240;

void creditsReset(void);
Gfx *creditsDraw(Gfx *gdl);
void creditsRequestAltTitle(void);

void creditsTick(void);
void creditsTickSlide(void);
Gfx *creditsDrawSlide(Gfx *gdl);
void creditsResetSlides(void);
/* The credit of the slide's row, or null when the slide has no such row. */
const struct credit *creditGetByRow(s32 row);
Gfx *creditsDrawBackgroundText(Gfx *gdl, s32 x, s32 y, const char *text, struct fontchar *chars,
	struct font *font, f32 opacity, f32 speed, f32 spread);
Gfx *creditsDrawForegroundText(Gfx *gdl, s32 x, s32 y, const char *text, struct fontchar *chars,
	struct font *font, f32 t, s32 hanchor, s32 vanchor, s32 stretchtype);
void credits0f13ae04(Mtxf *mtx);

// [SECTION] background layers and particles

void creditsCreatePendingBgLayers(u32 mask);
void creditsCopyBackgroundLayer(s32 srcindex, s32 dstindex, s32 move);
void creditsResetBackground(void);
Gfx *creditsDrawBackground(Gfx *gdl);
Gfx *creditsDrawBackgroundLayer(Gfx *gdl, s32 type, s32 layernum, f32 position, s32 alpha, s32 slot);
void creditsInitBgVertices(Vtx *vertices, s32 z);
void creditsMap9BgVertices(Vtx *vertices, s32 type, s32 layernum);
void creditsChooseBgColours(u32 *colours, s32 layernum, s32 alpha, s32 slot);
f32 creditsRandInRange(f32 range);
void creditsResetParticles(void);
void creditsTickParticles(void);
void creditsGetParticlePos(f32 *pos, const struct particle *particle, s32 particlenum);
Gfx *creditsDrawParticles(Gfx *gdl);
Gfx *creditsFillFramebuffer(Gfx *gdl, u32 colour);

/* A layer type: texture scales, the depth it comes towards, its texture of
 * the general texture table and the radius of its pan. */
struct creditsbgtype {
	f32 scales;
	f32 scalet;
	f32 depthoffset;
	s32 texturenum;
	f32 panradius;
	f32 pan2; /* the second pan term: 0 in every row */
};

/* A colour configuration: its cycling speed, which of the three colours each
 * grid vertex takes, and the three sets it cycles through. */
struct creditsbgconfig {
	f32 speed;
	u8 grid[9];
	u32 sets[3][3]; /* 0xRRGGBB */
};

extern const struct creditsbgtype g_CreditsBgTypes[12];
extern const struct creditsbgconfig g_CreditsBgConfigs[6];
extern const u32 g_CreditColourPalette[4][4];

#ifdef __cplusplus
}
#endif

#endif
