#ifndef QV_GAME_LOADERPOOLTYPES_H
#define QV_GAME_LOADERPOOLTYPES_H
/*
 * Head, body and arena records as the typed archives describe them; the
 * character and arena code read them from the runtime pools.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;

typedef struct head_data {
	s16 headnum;
	char catalog_id[64];
	u8 ismale;
	u8 unk00_01;
	u8 type;
	u16 height;
	u16 filenum;
	f32 scale;
	f32 animscale;
	struct modeldef *modeldef; /* filled by the character code */
} head_data;

typedef struct body_data {
	s16 bodynum;
	char catalog_id[64];
	u8 ismale;
	u8 unk00_01;
	u8 canvaryheight;
	u8 type;
	u16 height;
	u16 filenum;
	f32 scale;
	f32 animscale;
	u16 handfilenum;
	struct modeldef *modeldef; /* filled by the character code */
} body_data;

typedef struct arena_data {
	s16 arena_index;
	char catalog_id[64];
	char slug[32];
	char category[32];
	s16 stagenum;
	u8 requirefeature;
	s32 name_langid;
	u8 load_mode;
} arena_data;

#ifdef __cplusplus
}
#endif

#endif
