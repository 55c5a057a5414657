#ifndef QV_GAME_STAGETABLE_H
#define QV_GAME_STAGETABLE_H
/*
 * The stage table: one row per loadable stage (its number, the file ids of
 * its background, tiles, pads, setup and multiplayer setup files, and the
 * per-stage tuning values of the world and lighting code). It starts as the
 * 87 built-in rows, grows when the catalog or mods mint stage numbers and
 * goes back to the built-in rows when every mod is unloaded.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct stagetableentry {
	s16 id;
	u8 light_type;
	u8 light_alpha;
	u8 light_width;
	u8 light_height;
	u16 unk06;
	u16 bgfileid;
	u16 tilefileid;
	u16 padsfileid;
	u16 setupfileid;
	u16 mpsetupfileid;
	f32 unk14;
	f32 unk18;
	f32 unk1c;
	u16 unk20;
	u8 unk22;
	s8 unk23;
	u32 unk24;
	u32 unk28;
	s16 unk2c;
	s16 eraserpropdist;
	s16 unk30;
	f32 unk34;
	s16 alarm;
	u16 extragunmem;
} stagetableentry;

#define STAGETABLE_NUM_BASE 87
#define STAGE_CITRAINING_NUM 0x26

extern stagetableentry *g_Stages;
extern s32 g_NumStages;
/* The stage the title sequence hands over to. */
extern s32 g_TitleNextStage;
extern s32 var800624e0;

void stageTableInit(void);
s32 stageTableAppend(const stagetableentry *entry);
void stageTableReset(void);
stagetableentry *stageGetEntry(s32 index);
stagetableentry *stageGetCurrent(void);
s32 stageGetIndex(s32 stagenum);
s32 soloStageGetIndex(s32 stagenum);
s32 stageSanitizeLoadStagenum(s32 stagenum);
void titleSetNextStage(s32 stagenum);
void func0f01b148(s32 value);

#ifdef __cplusplus
}
#endif

#endif
