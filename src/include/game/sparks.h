#ifndef QV_GAME_SPARKS_H
#define QV_GAME_SPARKS_H
/*
 * Sparks: bursts of short-lived particles of a spark type (0 to 26 built
 * in, 27 to 42 custom tinted types).
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SPARKS_MAX 100
#define SPARKGROUPS_MAX 10
#define SPARKTYPE_NUM_BUILTIN 27
#define SPARKTYPE_NUM_CUSTOM 16
/* The first custom type number: custom row n is type 27 + n. */
#define SPARKTYPE_CUSTOM_FIRST 27

/* One look of a burst. The field names are the shared ones of the game's data. */
typedef struct sparktype {
	u16 unk00; /* spread of the initial velocity components */
	s16 unk02; /* base speed */
	u16 unk04; /* streak length */
	u16 unk06; /* streak half width */
	u16 unk08; /* length added per unit of age */
	u16 unk0a; /* half width added per unit of age */
	f32 weight;
	u16 maxage; /* lifetime of the group and of each particle, in 60ths */
	u16 unk12;  /* age at which the fade-out starts */
	u16 numsparks;
	u32 unk18; /* 0x1: random particle lifetimes below maxage */
	u32 unk1c; /* 0xRRGGBBAA of the streak's far corners */
	u32 unk20; /* 0xRRGGBBAA at the particle */
	f32 decel;
} sparktype;

typedef struct spark {
	coord pos; /* relative to the group */
	coord speed;
	s32 ttl;
} spark;

typedef struct sparkgroup {
	s32 type;
	s32 numsparks;
	s32 age; /* 0: free */
	s32 startindex;
	s32 room;
	prop *prop;
	coord pos;
} sparkgroup;

extern spark g_Sparks[SPARKS_MAX];
extern sparkgroup g_SparkGroups[SPARKGROUPS_MAX];
extern s32 g_NextSparkIndex;
extern s32 g_NextSparkGroupIndex;
extern s32 g_SparksAreActive;
extern sparktype g_SparkTypes[SPARKTYPE_NUM_BUILTIN];

void sparksReset(void);
void sparksTick(void);
Gfx *sparksRender(Gfx *gdl);
/* Starts a burst in room at pos; dir and normal may be null. */
void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum);

/* The row of a type number: built in, registered custom, else row 0. */
sparktype *sparkTypeFor(s32 typenum);
s32 sparkTypenumLive(s32 typenum);
/* The type number of an equal registered row, else of a new copy; -1 for null, a full registry or a row
 * that cannot be drawn (maxage below 1, a float that is not finite). numsparks is capped at 100. */
s32 sparksRegisterCustomType(const sparktype *row);
s32 sparksRegisterCustomTintedType(u32 color1, u32 color2);
void sparksResetCustomTypes(void);
s32 sparksCustomTypeCount(void);
s32 sparksTypeColors(s32 typenum, u32 *color1, u32 *color2);
s32 sparksTypeClonesRowExceptColors(s32 typenum, s32 basetypenum);
s32 sparkRowsEqual(const sparktype *a, const sparktype *b);

// [SECTION] services of other subsystems (weak stand-ins until they land)

/* The body's blood: RGB into colour when not null, the three spark colour words into sparkcolours when not null. */
void chrGetBloodColour(s16 bodynum, u8 *colour, u32 *sparkcolours);

#ifdef __cplusplus
}
#endif

#endif
