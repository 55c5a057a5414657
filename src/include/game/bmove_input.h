#ifndef QV_GAME_BMOVE_INPUT_H
#define QV_GAME_BMOVE_INPUT_H
/*
 * The input stage of a player's movement frame: bmoveProcessInput turns the
 * controller, keyboard and mouse of the current player into the frame's pad
 * button masks and one `movedata` record (first half), then activates, zooms,
 * hands the record to the move mode, turns and pitches the view and places
 * the crosshair (second half). A network client's player on the host (and a
 * player in control mode 9) is driven by bmoveProcessRemoteInput from the
 * client's two latest movement samples instead.
 *
 * Also here: the debug test-fire queue, the auto-aim state the prop code's
 * auto-aim tick fills in, and the pitch and turn speed controls.
 */
#include "types.h"
#include "game/bmove.h"

#ifdef __cplusplus
extern "C" {
#endif

struct netplayermove;
struct netbuf;
struct netclient;

/* Pad button bits: the console controller's vocabulary, used as the frame's
 * internal button masks. */
#define PADBTN_A        0x8000
#define PADBTN_B        0x4000
#define PADBTN_Z        0x2000
#define PADBTN_START    0x1000
#define PADBTN_DUP      0x0800
#define PADBTN_DDOWN    0x0400
#define PADBTN_DLEFT    0x0200
#define PADBTN_DRIGHT   0x0100
#define PADBTN_RELOAD   0x0040
#define PADBTN_L        0x0020
#define PADBTN_R        0x0010
#define PADBTN_CUP      0x0008
#define PADBTN_CDOWN    0x0004
#define PADBTN_CLEFT    0x0002
#define PADBTN_CRIGHT   0x0001
#define PADBTN_JUMP     0x40000000
#define PADBTN_SQUAT    0x20000000

/* Control modes (optionsGetControlMode): 0-3 one controller, 4-7 two
 * controllers, 8 mouse and keyboard, 9 driven by the network. */
#define CONTROLMODE_PC      8
#define CONTROLMODE_NETWORK 9

/* Bits of a client's movement command that the host reads (beside the
 * UCMD_ bits of bmove.h). */
#define UCMD_HALFCROUCH     0x00000010
#define UCMD_SQUAT          0x00000020
#define UCMD_DUALWIELD      0x00000100
#define UCMD_SECONDARY      0x00000400
#define UCMD_JUMP           0x00000800
#define UCMD_NOLERP         0x40000000

#define BMOVE_TESTFIRE_QUEUE 16

/* Module state of the input stage, by controller number. */
extern s32 g_VarekCrouchJumpActive[8];

// [SECTION] the input frame

void bmoveProcessRemoteInput(s32 allowc1buttons);
void bmoveResetMoveData(movedata *data);
void bmoveScheduleTestFire(s32 delay_ticks_60hz);
s32 bmoveTestFireDueThisFrame(void);
s32 bmoveGetPressedWeaponSlotIndex(s32 playeridx);
s32 bmoveSelectInventoryWeaponIndex(s32 invindex);
s32 bmoveHandleDirectWeaponSelect(s32 playeridx);
void bgunProcessInputAltButton(movedata *data, s8 contpad, s32 i);
void bgunProcessQuickDetonate(movedata *data, u32 held, u32 thisframe, u32 buttons1, u32 buttons2);

// [SECTION] view turning, zoom and aim

f32 bmoveGetSpeedVertaLimit(f32 value);
f32 bmoveGetSpeedThetaControlLimit(f32 value);
void bmoveUpdateSpeedVerta(f32 value);
void bmoveUpdateSpeedThetaControl(f32 value);
f32 bmoveCalculateLookahead(void);
void bmoveSetAutoAimY(s32 enabled);
void bmoveSetAutoAimX(s32 enabled);
s32 bmoveIsAutoAimYEnabled(void);
s32 bmoveIsAutoAimXEnabled(void);
s32 bmoveIsAutoAimYEnabledForCurrentWeapon(void);
s32 bmoveIsAutoAimXEnabledForCurrentWeapon(void);
void bmoveUpdateAutoAimYProp(struct prop *prop, f32 value);
void bmoveUpdateAutoAimXProp(struct prop *prop, f32 value);
void bmoveSetAutoMoveCentreEnabled(s32 enabled);
s32 bmoveIsInSightAimMode(void);
s32 bmoveIsAutoMoveCentreEnabled(void);
void bmoveSetControlDef(u32 controldef);

// [SECTION] services of later subsystems the input stage calls
// Weapons, inventory, HUD and props (least forms in bmove_input_standins.cpp).

s32 weaponHasAimFlag(s32 weaponnum, u32 flag);
s32 weaponHasFlag(s32 weaponnum, u32 flag);
s32 propGetActionUseHoldThresholdMs(void);
void amOpen(void);
void amClose(void);
/* The current active menu's selected slot. */
void amSetSelectedSlot(s32 slotnum);
s32 bgunConsiderToggleGunFunction(s32 usedowntime, s32 trigpressed, s32 fromactivemenu, s32 ispc);
void bgun0f0a8c50(void);
s32 invGetCount(void);
s32 invGetWeaponNumByIndex(s32 index);
void invSetCurrentIndex(s32 index);
s32 invHasDoubleWeaponIncAllGuns(s32 weapon1, s32 weapon2);
/* The player carries the weapon (as a gun or device) in its inventory. */
s32 invHasSingleWeaponIncAllGuns(s32 weaponnum);
s32 currentPlayerGetDeviceState(s32 weaponnum);
void currentPlayerSetDeviceActive(s32 weaponnum, s32 active);
void bgunEquipWeapon(s32 weaponnum);
void bgunEquipWeapon2(s32 handnum, s32 weaponnum);
void bgunTickGameplay(s32 triggeron);
s32 bgunIsFiring(s32 handnum);
f32 bgunGetNoiseRadius(s32 handnum);
void bgunSetSightVisible(u32 bits, s32 visible);
void currentPlayerZoomOut(f32 fovpersec);
void currentPlayerZoomIn(f32 fovpersec);
f32 currentPlayerGetGunZoomFov(void);
void bgunCycleBack(void);
void bgunCycleForward(void);
void bgunSetAimType(u32 aimtype);
void bgunSwivel(f32 x, f32 y, f32 crossdamp, f32 aimdamp);
void bgunSwivelWithDamp(f32 x, f32 y, f32 crossdamp);
void bgunSwivelWithoutDamp(f32 x, f32 y);
struct weaponfunc *currentPlayerGetWeaponFunction(u32 hand);
void playerActivateRemoteMineDetonator(s32 playernum, s32 weaponnum);
void mpPushPauseDialog(void);
void playerPause(s32 root);
void bgrabUpdateSpeedTheta(void);
/* Queues the player statistics of a client's player for that client. */
/* The network library's (a weak reference: not every program has it). */
u32 netmsgSvcPlayerStatsWrite(struct netbuf *dst, struct netclient *cl) __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
