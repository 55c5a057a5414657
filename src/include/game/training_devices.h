#ifndef QV_GAME_TRAINING_DEVICES_H
#define QV_GAME_TRAINING_DEVICES_H
/*
 * Device and holo training of the training stage (src/game/menus/training_devices.cpp): one of ten gadgets in
 * room 30, one of seven simulated fights in rooms 22-25. The stage's own scripts play the exercise; these
 * functions start and stop a session, hand it its number through stage flags, count its time, read the result
 * back from stage flags, save the game file after a success and open the result dialogs. The device and holo
 * dialogs (list, details, results), their handlers and text providers live in training_devices_menus.cpp.
 */
#include <cstddef>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct defaultobj;
struct menudialogdef;

/* One record per mode (g_DtData, g_HtData). Other subsystems read bit 0 (a session runs) and bit 4 (the holograph
 * objective was met) of the first byte without this header, so the layout is fixed. */
typedef struct trainingdata {
	u8 intraining : 1;
	u8 failed : 1;
	u8 completed : 1;
	u8 finished : 1;    /* a result waits for its dialog */
	u8 holographedpc : 1; /* device training: the holograph objective was met */
	u8 : 3;
	s8 timeleft;        /* frames until the result dialog opens */
	s32 timetaken;      /* frames of 1/60 s */
	struct defaultobj *obj; /* device training: the ECM mine thrown during the session */
} trainingdata;

#define DT_NUM_DEVICES 10
#define HT_NUM_SESSIONS 7

/* Stage flags shared with the training stage's scripts. */
#define TRAININGFLAG_RUNNING   0x00000001
#define TRAININGFLAG_DT_ENDED  0x00000004
#define TRAININGFLAG_DT_DONE   0x00000008
#define TRAININGFLAG_DT_FAILED 0x00000010
#define TRAININGFLAG_HT_ENDED  0x00000020
#define TRAININGFLAG_HT_DONE   0x00000040
#define TRAININGFLAG_HT_FAILED 0x00000080
#define TRAININGFLAG_RESULTSEEN 0x08000000

extern trainingdata g_DtData;
extern trainingdata g_HtData;
extern u8 g_DtSlot;      /* selected entry of the device list */
extern u8 var80088bb4;   /* selected entry of the holo list */
extern u8 var80088adc;   /* the device state was cleared once */
extern u8 var80088bb8;   /* the holo state was cleared once */

/* The device and holo dialogs under MENUROOT_TRAINING. */
extern struct menudialogdef g_DtListMenuDialog;
extern struct menudialogdef g_DtDetailsMenuDialog;
extern struct menudialogdef g_DtCompletedMenuDialog;
extern struct menudialogdef g_DtFailedMenuDialog;
extern struct menudialogdef g_HtListMenuDialog;
extern struct menudialogdef g_HtDetailsMenuDialog;
extern struct menudialogdef g_HtCompletedMenuDialog;
extern struct menudialogdef g_HtFailedMenuDialog;

// [SECTION] device training

struct trainingdata *dtGetData(void);
s32 dtIsAvailable(s32 deviceindex);
s32 dtGetNumAvailable(void);
s32 dtGetIndexBySlot(s32 wantindex);
s32 dtGetWeaponByDeviceIndex(s32 deviceindex);
u32 ciGetStageFlagByDeviceIndex(s32 deviceindex);
char *dtGetDescription(void);
char *dtGetTip1(void);
char *dtGetTip2(void);
void dtBegin(void);
void dtEnd(void);
void dtTick(void);
void dtPushEndscreen(void);
void dtRestorePlayer(void);
void func0f1a1ac0(void);
/* The objectives' report of a met holograph objective on the training stage. */
void trainingSetHolographDone(void);
/* Forgets the device record when the training stage loads: a session or a thrown mine of an earlier visit
 * belongs to a stage that no longer exists. */
void dtReset(void);

// [SECTION] holo training

struct trainingdata *getHoloTrainingData(void);
s32 htIsUnlocked(s32 value);
s32 htGetNumUnlocked(void);
s32 htGetIndexBySlot(s32 slot);
char *htGetName(s32 index);
u32 func0f1a25c0(s32 index);
char *htGetDescription(void);
char *htGetTip1(void);
char *htGetTip2(void);
void htBegin(void);
void htEnd(void);
void htTick(void);
void htPushEndscreen(void);
void func0f1a2198(void);
/* The holo record's counterpart of dtReset. */
void htReset(void);

#ifdef __cplusplus
}
#endif

#endif
