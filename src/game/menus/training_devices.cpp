/*
 * Device and holo training: two modes of the training stage whose exercises are played by the stage's own AI
 * scripts. A session is a short conversation over stage flags:
 *
 *   begin   sets the running flag (0x1) and the exercise's own flag (device 0x100 << i, holo 0x40000 << i), and
 *           clears the mode's end, success and failure flags;
 *   stage   raises success (device 0x8, holo 0x40) or failure (0x10, 0x80) when the exercise is decided;
 *   tick    sees the flag, ends the session, marks the result and, a success only, saves the agent's game file;
 *           two ticks later the result dialog opens;
 *   end     sets the mode's end flag (0x4, 0x20), clears its failure flag and the exercise's flag, restores the
 *           player.
 *
 * A death ends the session without a result of its own: the end clears the failure flag, so unless the stage has
 * raised success no dialog follows. Both ticks wait until their dialog state was cleared once (the first details
 * dialog of a run of the program), and both records are cleared when the training stage loads, so a session left
 * running on an earlier visit, or its thrown ECM mine, never reaches into the new stage.
 *
 * Index: [SECTION] records, device list, holo list, device session, holo session, ticks.
 */
#include "game/training_devices.h"

#include <cstddef>

#include "game/bgun.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/eyespy.h"
#include "game/gamefile.h"
#include "game/guntypes.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/setup.h"
#include "game/solomission.h"
#include "lib/libsvc.h"
#include "lib/vars.h"

static_assert(offsetof(trainingdata, timeleft) == 1, "other subsystems read the flags byte alone");
static_assert(offsetof(trainingdata, timetaken) == 4);

#define LANG(bank, entry) ((bank) * 512 + (entry))
#define L_MISC(n) LANG(44, n)

/* Ammunition types the sessions empty: the device's own and the ECM mine's. */
#define DT_AMMOTYPE_DEVICE 20
#define DT_AMMOTYPE_ECMMINE 32

/* The navigation segment the holo fights close while they run. */
#define HT_WAYPOINT_A 32
#define HT_WAYPOINT_B 49

extern "C" {

// [SECTION] records

trainingdata g_DtData;
trainingdata g_HtData;
u8 g_DtSlot;
u8 var80088bb4;
u8 var80088adc;
u8 var80088bb8;

struct trainingdata *dtGetData(void)
{
	return &g_DtData;
}

struct trainingdata *getHoloTrainingData(void)
{
	return &g_HtData;
}

}

namespace {

struct dtdevice {
	s32 weaponnum;
	u32 stageflag;
	s32 description;
	s32 tip1;
	s32 tip2;
};

const dtdevice kDevices[DT_NUM_DEVICES] = {
	{WEAPON_DATAUPLINK, 0x100, L_MISC(280), L_MISC(357), L_MISC(367)},
	{WEAPON_ECMMINE, 0x200, L_MISC(279), L_MISC(358), L_MISC(368)},
	{WEAPON_EYESPY, 0x400, L_MISC(271), L_MISC(359), L_MISC(369)},
	{WEAPON_NIGHTVISION, 0x800, L_MISC(272), L_MISC(360), L_MISC(370)},
	{WEAPON_DOORDECODER, 0x1000, L_MISC(273), L_MISC(361), L_MISC(371)},
	{WEAPON_RTRACKER, 0x2000, L_MISC(277), L_MISC(362), L_MISC(372)},
	{WEAPON_IRSCANNER, 0x4000, L_MISC(276), L_MISC(363), L_MISC(373)},
	{WEAPON_XRAYSCANNER, 0x8000, L_MISC(274), L_MISC(364), L_MISC(374)},
	{WEAPON_DISGUISE41, 0x10000, L_MISC(275), L_MISC(365), L_MISC(375)},
	{WEAPON_CLOAKINGDEVICE, 0x20000, L_MISC(278), L_MISC(366), L_MISC(376)},
};

bool s_validDevice(s32 index)
{
	return index >= 0 && index < DT_NUM_DEVICES;
}

bool s_validSession(s32 index)
{
	return index >= 0 && index < HT_NUM_SESSIONS;
}

bool s_hasStageFlag(u32 flag)
{
	return chrHasStageFlag(nullptr, flag) != 0;
}

/* The navigation segment of the holo rooms, when the stage's setup has both waypoints; a setup with fewer has
 * nothing to close. */
bool s_holoSegment(waypoint **a, waypoint **b)
{
	waypoint *wps = g_StageSetup.waypoints;
	if (!wps) {
		return false;
	}
	for (s32 i = 0; i <= HT_WAYPOINT_B; i++) {
		if (wps[i].padnum < 0) {
			return false;
		}
	}
	*a = &wps[HT_WAYPOINT_A];
	*b = &wps[HT_WAYPOINT_B];
	return true;
}

void s_restoreHealth(void)
{
	playerDisplayHealth();
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->varekhealth = 1.0f;
	}
}

void s_setTraining(u32 training)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->training = training;
	}
}

bool s_playerDead(void)
{
	return g_Vars.currentplayer && g_Vars.currentplayer->isdead;
}

void s_clearRecord(trainingdata *data)
{
	data->intraining = 0;
	data->failed = 0;
	data->completed = 0;
	data->finished = 0;
	data->holographedpc = 0;
	data->timeleft = 0;
	data->timetaken = 0;
	data->obj = nullptr;
}

/* The countdown to the result dialog in the record's s8, held at its floor on a long frame. */
void s_countDown(trainingdata *data)
{
	s32 left = data->timeleft - g_Vars.lvupdate60;
	data->timeleft = (s8)(left < -128 ? -128 : left);
}

} // namespace

extern "C" {

// [SECTION] device list

s32 dtIsAvailable(s32 deviceindex)
{
	if (!s_validDevice(deviceindex)) {
		return 0;
	}
	// Device i beyond the first is unlocked by game-file flag 58 - i (49 for the cloak, 57 for the mine).
	return deviceindex == 0 || gamefileHasFlag((u32)(58 - deviceindex)) ? 1 : 0;
}

s32 dtGetNumAvailable(void)
{
	s32 count = 0;
	for (s32 i = 0; i < DT_NUM_DEVICES; i++) {
		count += dtIsAvailable(i);
	}
	return count;
}

s32 dtGetIndexBySlot(s32 wantindex)
{
	s32 slot = 0;
	for (s32 i = 0; i < DT_NUM_DEVICES; i++) {
		if (dtIsAvailable(i)) {
			if (slot == wantindex) {
				return i;
			}
			slot++;
		}
	}
	return 0;
}

s32 dtGetWeaponByDeviceIndex(s32 deviceindex)
{
	return s_validDevice(deviceindex) ? kDevices[deviceindex].weaponnum : WEAPON_UNARMED;
}

u32 ciGetStageFlagByDeviceIndex(s32 deviceindex)
{
	return s_validDevice(deviceindex) ? kDevices[deviceindex].stageflag : 0;
}

char *dtGetDescription(void)
{
	return langGet(kDevices[dtGetIndexBySlot(g_DtSlot)].description);
}

char *dtGetTip1(void)
{
	return langGet(kDevices[dtGetIndexBySlot(g_DtSlot)].tip1);
}

char *dtGetTip2(void)
{
	return langGet(kDevices[dtGetIndexBySlot(g_DtSlot)].tip2);
}

// [SECTION] holo list

s32 htIsUnlocked(s32 value)
{
	return value >= 0 && value < HT_NUM_SESSIONS ? 1 : 0;
}

s32 htGetNumUnlocked(void)
{
	s32 count = 0;
	for (s32 i = 0; i < HT_NUM_SESSIONS; i++) {
		count += htIsUnlocked(i);
	}
	return count;
}

s32 htGetIndexBySlot(s32 slot)
{
	s32 n = 0;
	for (s32 i = 0; i < HT_NUM_SESSIONS; i++) {
		if (htIsUnlocked(i)) {
			if (n == slot) {
				return i;
			}
			n++;
		}
	}
	return 0;
}

char *htGetName(s32 index)
{
	return langGet(L_MISC(410) + (s_validSession(index) ? index : 0));
}

u32 func0f1a25c0(s32 index)
{
	return s_validSession(index) ? 0x40000u << index : 0;
}

char *htGetDescription(void)
{
	return langGet(L_MISC(336) + htGetIndexBySlot(var80088bb4));
}

char *htGetTip1(void)
{
	return langGet(L_MISC(343) + htGetIndexBySlot(var80088bb4));
}

char *htGetTip2(void)
{
	return langGet(L_MISC(350) + htGetIndexBySlot(var80088bb4));
}

// [SECTION] device session

void func0f1a1ac0(void)
{
	if (var80088adc) {
		return;
	}
	var80088adc = 1;
	s_clearRecord(&g_DtData);
	chrUnsetStageFlag(nullptr, TRAININGFLAG_DT_ENDED | TRAININGFLAG_DT_DONE | TRAININGFLAG_DT_FAILED);
}

void dtReset(void)
{
	// Forgotten, never freed: the mine belonged to the stage that was unloaded.
	s_clearRecord(&g_DtData);
}

void dtBegin(void)
{
	g_DtData.intraining = 1;
	g_DtData.timetaken = 0;
	chrUnsetStageFlag(nullptr, TRAININGFLAG_DT_ENDED | TRAININGFLAG_DT_DONE | TRAININGFLAG_DT_FAILED);
	chrSetStageFlag(nullptr, ciGetStageFlagByDeviceIndex(dtGetIndexBySlot(g_DtSlot)));
	s_setTraining(1);
	bgunSetPassiveMode(0);
	chrSetStageFlag(nullptr, TRAININGFLAG_RUNNING);
}

void dtRestorePlayer(void)
{
	bgunSetPassiveMode(1);
	if (g_DtData.obj) {
		objFreePermanently(g_DtData.obj, 1);
		g_DtData.obj = nullptr;
	}
	if (dtGetWeaponByDeviceIndex(dtGetIndexBySlot(g_DtSlot)) == WEAPON_ECMMINE) {
		bgunSetAmmoQuantity(DT_AMMOTYPE_ECMMINE, 0);
	}
	player *p = g_Vars.currentplayer;
	if (p && p->eyespy) {
		eyespy *spy = p->eyespy;
		spy->deployed = 0;
		spy->held = 1;
		spy->active = 0;
		if (spy->prop) {
			if (spy->prop->chr) {
				spy->prop->chr->chrflags |= 0x400;
			}
			psStopSound(spy->prop, PSTYPE_ANY, 0xffff);
		}
		p->devicesactive &= ~4u;
	}
}

void dtEnd(void)
{
	g_DtData.intraining = 0;
	dtRestorePlayer();
	bgunSetAmmoQuantity(DT_AMMOTYPE_DEVICE, 0);
	chrSetStageFlag(nullptr, TRAININGFLAG_DT_ENDED);
	chrUnsetStageFlag(nullptr, TRAININGFLAG_DT_FAILED);
	chrUnsetStageFlag(nullptr, ciGetStageFlagByDeviceIndex(dtGetIndexBySlot(g_DtSlot)));
	s_setTraining(0);
	chrUnsetStageFlag(nullptr, TRAININGFLAG_RUNNING);
	s_restoreHealth();
}

/* A holograph objective met on the training stage: the stage's scripts branch on it
 * (aiIfTrainingPcHolographed). */
void trainingSetHolographDone(void)
{
	g_DtData.holographedpc = 1;
}

void dtPushEndscreen(void)
{
	if (g_DtData.completed) {
		func0f0f85e0(&g_DtCompletedMenuDialog, MENUROOT_TRAINING);
	} else if (g_DtData.failed) {
		func0f0f85e0(&g_DtFailedMenuDialog, MENUROOT_TRAINING);
	}
	g_DtData.timeleft = 0;
	g_DtData.completed = 0;
	g_DtData.failed = 0;
	g_DtData.finished = 0;
	g_DtData.holographedpc = 0;
}

// [SECTION] holo session

void func0f1a2198(void)
{
	if (var80088bb8) {
		return;
	}
	var80088bb8 = 1;
	// The holo record has no holograph bit of its own and never records a mine.
	g_HtData.intraining = 0;
	g_HtData.failed = 0;
	g_HtData.completed = 0;
	g_HtData.finished = 0;
	g_HtData.timeleft = 0;
	g_HtData.timetaken = 0;
	chrUnsetStageFlag(nullptr, TRAININGFLAG_HT_ENDED | TRAININGFLAG_HT_DONE | TRAININGFLAG_HT_FAILED);
}

void htReset(void)
{
	s_clearRecord(&g_HtData);
}

void htBegin(void)
{
	g_HtData.intraining = 1;
	g_HtData.timetaken = 0;
	chrUnsetStageFlag(nullptr, TRAININGFLAG_HT_ENDED | TRAININGFLAG_HT_DONE | TRAININGFLAG_HT_FAILED);
	chrSetStageFlag(nullptr, func0f1a25c0(htGetIndexBySlot(var80088bb4)));
	waypoint *a;
	waypoint *b;
	if (s_holoSegment(&a, &b)) {
		navDisableSegment(a, b);
	}
	s_setTraining(1);
	bgunSetPassiveMode(0);
	chrSetStageFlag(nullptr, TRAININGFLAG_RUNNING);
}

void htEnd(void)
{
	g_HtData.intraining = 0;
	chrSetStageFlag(nullptr, TRAININGFLAG_HT_ENDED);
	chrUnsetStageFlag(nullptr, TRAININGFLAG_HT_FAILED);
	chrUnsetStageFlag(nullptr, func0f1a25c0(htGetIndexBySlot(var80088bb4)));
	waypoint *a;
	waypoint *b;
	if (s_holoSegment(&a, &b)) {
		navEnableSegment(a, b);
	}
	s_setTraining(0);

	// Guns the fight left lying in the holo rooms go with it.
	static const RoomNum rooms[] = {22, 23, 24, 25, -1};
	s16 propnums[256];
	roomGetProps(rooms, propnums, 256);
	for (s32 i = 0; i < 256 && propnums[i] >= 0; i++) {
		prop *pr = &g_Vars.props[propnums[i]];
		if (pr->type == PROPTYPE_WEAPON && pr->obj && pr->obj->type == OBJTYPE_WEAPON) {
			objFreePermanently(pr->obj, 1);
		}
	}

	bgunSetPassiveMode(1);
	chrUnsetStageFlag(nullptr, TRAININGFLAG_RUNNING);
	s_restoreHealth();
}

void htPushEndscreen(void)
{
	if (g_HtData.completed) {
		func0f0f85e0(&g_HtCompletedMenuDialog, MENUROOT_TRAINING);
	} else if (g_HtData.failed) {
		func0f0f85e0(&g_HtFailedMenuDialog, MENUROOT_TRAINING);
	}
	g_HtData.timeleft = 0;
	g_HtData.completed = 0;
	g_HtData.failed = 0;
	g_HtData.finished = 0;
}

}

// [SECTION] ticks

namespace {

struct trainingmode {
	trainingdata *data;
	const u8 *clearedonce;
	u32 doneflag;
	u32 failedflag;
	void (*end)(void);
	void (*pushendscreen)(void);
};

void s_tick(const trainingmode &mode)
{
	if (!*mode.clearedonce) {
		return;
	}
	trainingdata *data = mode.data;
	if (data->intraining) {
		data->timetaken += g_Vars.lvupdate60;
		if (s_playerDead()) {
			mode.end();
		}
		if (s_hasStageFlag(mode.failedflag)) {
			mode.end();
			data->failed = 1;
			data->finished = 1;
			data->timeleft = 1;
		} else if (s_hasStageFlag(mode.doneflag)) {
			mode.end();
			data->completed = 1;
			data->finished = 1;
			data->timeleft = 1;
			endscreenSaveAgent("TRAINING");
		}
	} else if (data->finished) {
		// One tick runs the count down, the next opens the dialog.
		if (data->timeleft > 0) {
			s_countDown(data);
		} else {
			mode.pushendscreen();
		}
	}
}

} // namespace

extern "C" {

void dtTick(void)
{
	s_tick({&g_DtData, &var80088adc, TRAININGFLAG_DT_DONE, TRAININGFLAG_DT_FAILED, dtEnd, dtPushEndscreen});
}

void htTick(void)
{
	s_tick({&g_HtData, &var80088bb8, TRAININGFLAG_HT_DONE, TRAININGFLAG_HT_FAILED, htEnd, htPushEndscreen});
}

}
