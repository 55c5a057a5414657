/*
 * The pak devices' state machine: start-up, the deferred controller check,
 * plug detection, probing, preparing a memory device's note and file
 * system, the per-device state steps with their banners and error dialogs,
 * the stage-boundary calls and rumble requests.
 *
 * Outcomes here are fixed by the platform: the EEPROM (device 4) answers its
 * probe and ends ready at start-up, a controller that can rumble becomes a
 * ready rumble device, any other controller stays idle, and the handheld
 * adapter is never found.
 */
#include "bootsvc.h"
#include "game/bossfile.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "game/menurender.h"
#include "game/pakerror.h"
#include "lib/joy.h"
#include "lib/vars.h"
#include "mpsetups.h"
#include "oscalls.h"
#include "qvmain.h"
#include "pak_local.h"
#include "system.h"

#define PAK_TITLE_STAGE 0x5b
// Banner number handed to menuSetBanner while paks are checked; the calls that take a banner down
// pass -1 instead.
#define PAK_BANNER_CHECKING 7

extern "C" {

// Bit d is set once device d's arrival has been acted on. pakCheckPlugged compares it with the
// fresh poll to find changes, so clearing a bit by hand makes a device that is still present count
// as newly plugged.
u8 g_PaksPlugged;
s32 var80075d14 = 1; /* the state steps may clear the pak banner */

} // extern "C"

namespace {

bool s_isController(s8 device)
{
	return device >= 0 && device < MAXCONTROLLERS;
}

// Reads the menu mask alone, while pakCheckPlugged also accepts paksneededforgame. A memory device
// wanted just by the game is therefore probed and then parked in PAKSTATE_UNWANTED.
bool s_needed(s8 device)
{
	return (g_Vars.paksneededformenu >> device) & 1;
}

void s_clearBanner(void)
{
	if (var80075d14) {
		menuSetBanner(-1, 1);
	}
}

void s_invalidate(s8 device)
{
	filelistInvalidatePak(device);
}

/* Pushes pak-error dialog `kind` for the device when the menus take it now. */
bool s_pushError(s8 device, s32 kind)
{
	if (menuIsReadyForPakError(device, kind)) {
		menuPushPakErrorDialog(device, kind);
		return true;
	}
	return false;
}

/* A new file system for the device: device 4's image is backed up first. */
s32 s_recreate(s8 device)
{
	// The copy has to come first: pakCreateFilesystem writes a terminator at offset 0, which ends
	// the file list before any older file.
	if (device == PAK_EEPROM) {
		pakBackupEepromImage();
	}
	return pakCreateFilesystem(device);
}

s32 s_prepareFailed(pak *p, s8 device)
{
	p->state = PAKSTATE_FAILED;
	s_invalidate(device);
	return 0;
}

} // namespace

// Finds or allocates the game's note, makes a file system in a new note, repairs or recreates it,
// then tops up the initial files. Returns 1 with the device usable, 0 otherwise. pakTickState
// calls it with cyclic polling switched off.
extern "C" s32 mempakPrepare(s8 device)
{
	if (device < 0 || device >= PAK_NUM_DEVICES) {
		return 0;
	}
	pak *p = &g_Paks[device];
	p->type = PAKTYPE_MEMORY;
	p->flags |= PAKFLAG_USAGESTALE;
	pakQueryTotalUsage(device);
	// pakTickState enters with PAKSTATE_PREPARE, so finding the device unplugged here means it
	// went away during the usage query.
	if (p->state == PAKSTATE_UNPLUGGED) {
		return 0;
	}

	bool newnote = false;
	s32 note = 0;
	if (pakFindNote(device, PAK_COMPANY_CODE, PAK_GAME_CODE, g_PakNoteGameName, g_PakNoteExtName, &note) !=
		PAKERR_OK) {
		// The note size depends on free pages: 128 or fewer ask for 7168 bytes, 129 or more for
		// twice that.
		const s32 size = p->pakdata.pagesfree <= 128 ? 7168 : 14336;
		if (!pakHandleResult(pakAllocateNote(device, PAK_COMPANY_CODE, PAK_GAME_CODE, g_PakNoteGameName,
					     g_PakNoteExtName, size, &note),
				device, 1, __LINE__)) {
			return 0;
		}
		newnote = true;
	}
	// pakCreateFilesystem addresses its block write through this index, so it must be set before
	// the file system work below.
	p->qvnoteindex = note;

	pakQueryTotalUsage(device);
	pakQueryQvSize(device);
	p->flags &= (u8)~PAKFLAG_SHOWDATALOST;
	pakEmptyHeaderCache(device);
	// Provisional: each exit below sets the state again, to FAILED on an error and to READY or
	// PREPARED on success.
	p->state = PAKSTATE_READY;

	if (newnote) {
		const s32 serial = pakCreateFilesystem(device);
		if (serial == -1) {
			return s_prepareFailed(p, device);
		}
		p->serial = (u32)serial;
	}

	// Just -1 asks for a new file system; a result of 1 falls through to the checks below. A file
	// system created a moment ago passes easily: its terminator at offset 0 supplies the serial
	// and the repair returns 0.
	if (pakRepairFilesystem(device) == -1) {
		sysLogPrintf(LOG_WARNING, "SAVE: the save file system of pak %d could not be repaired; creating a new one",
			device);
		const s32 serial = s_recreate(device);
		if (serial == -1) {
			return s_prepareFailed(p, device);
		}
		p->serial = (u32)serial;
		// Every file is gone: the player is told, on the EEPROM as on a controller pak.
		p->flags |= PAKFLAG_SHOWDATALOST;
		sysLogPrintf(LOG_WARNING, "SAVE: the saved data of pak %d was lost and a new save file system was made",
			device);
	}

	const s32 maxid = pakFindMaxFileId(device);
	u32 fslen = 0;
	// pakCreateInitialFiles also answers 1 when room runs out, so a crowded pak is accepted with
	// fewer slots than wanted.
	if (maxid >= 0 && pakGetFilesystemLength(device, &fslen) == 0 && pakCreateInitialFiles(device) == 1) {
		p->maxfileid = (u32)maxid;
		// A controller pak goes through PREPARED, whose tick takes down the checking banner. The
		// EEPROM skipped the banner state and can be ready at once.
		p->state = device == PAK_EEPROM ? PAKSTATE_READY : PAKSTATE_PREPARED;
		s_invalidate(device);
		return 1;
	}
	return s_prepareFailed(p, device);
}

extern "C" void pakProbeEeprom(void)
{
	g_PakHasEeprom = osEepromProbe(nullptr) == EEPROM_TYPE_16K;
	if (!g_PakHasEeprom) {
		sysLogPrintf(LOG_WARNING, "SAVE: no EEPROM answered; nothing is saved this run");
		return;
	}
	if (pakArgPresent("-scrub")) {
		sysLogPrintf(LOG_NOTE, "SAVE: -scrub: recreating the EEPROM file system");
		const s32 serial = s_recreate(PAK_EEPROM);
		if (serial != -1) {
			g_Paks[PAK_EEPROM].serial = (u32)serial;
		}
	}
}

// Tries the device as memory first and, on a controller, as a rumble motor second. Returns 1 when
// either answers. A rumble device has no file system, so it becomes ready without the prepare
// states.
extern "C" s32 pakProbe(s8 device)
{
	if (device < 0 || device >= PAK_NUM_DEVICES) {
		return 0;
	}
	pak *p = &g_Paks[device];
	s32 found = 0;
	// Both outcomes must reach the matching enable at the end, so a return added in between would
	// leave cyclic polling off.
	joyDisableCyclicPolling();
	const s32 result = pakInitPak(device);
	if (pakHandleResult(result, device, 1, __LINE__)) {
		// Must precede the nested ticks below: with PAKSTATE_PROBE still set, pakTickState would
		// call pakProbe again and recurse.
		p->state = PAKSTATE_PROBED;
		found = 1;
		if (device == PAK_EEPROM) {
			// Through the preparation to ready within this probe.
			pakExecuteDebugOperations();
			pakExecuteDebugOperations();
			pakExecuteDebugOperations();
		}
	} else if (s_isController(device) && result != PAKERR_NOPAK) {
		const s32 motor = osMotorProbe(&g_PiMesgQueue, &g_Pfses[device], device);
		if (motor == 0) {
			p->type = PAKTYPE_RUMBLE;
			p->state = PAKSTATE_READY;
			p->rumblestate = RUMBLESTATE_PROBED;
			p->plugcount++;
			found = 1;
		}
		// A failing motor probe would try the handheld adapter, which never answers here.
	}
	joyEnableCyclicPolling();
	return found;
}

// Turns changes in presence into state changes. With wanted 0x1f, seen 0x11 and g_PaksPlugged
// 0x01, device 4 alone moves to PROBE and the mask becomes 0x11. An unwanted device keeps its old
// bit, so its change is handled once it is wanted again.
extern "C" void pakCheckPlugged(void)
{
	// The low four bits of pakstocheck are paksTick's countdown; no device changes state here
	// until it has run out.
	if ((g_Vars.tickmode == 6 && g_MenuData.count <= 0) || (g_Vars.pakstocheck & 0xf)) {
		return;
	}
	const u8 wanted = g_Vars.paksneededformenu | g_Vars.paksneededforgame;
	const u8 seen = (u8)joyShiftPfsStates();
	for (s8 d = 0; d < PAK_NUM_DEVICES; d++) {
		const u8 bit = (u8)(1 << d);
		if (!(wanted & bit)) {
			continue;
		}
		if ((seen & bit) && !(g_PaksPlugged & bit)) {
			g_Paks[d].state = PAKSTATE_PROBE;
			g_PaksPlugged |= bit;
		} else if (!(seen & bit) && (g_PaksPlugged & bit)) {
			g_Paks[d].state = PAKSTATE_UNPLUGGED;
			g_PaksPlugged &= (u8)~bit;
			s_invalidate(d);
		}
	}
}

// Advances a device by at most one step per call, apart from the EEPROM's nested ticks in
// pakProbe. A needed controller pak takes five calls: PROBE, PROBED, PREPARE_BANNER, PREPARE,
// PREPARED, then it is READY.
extern "C" void pakTickState(s8 device)
{
	if (device < 0 || device >= PAK_NUM_DEVICES) {
		return;
	}
	pak *p = &g_Paks[device];
	switch (p->state) {
	case PAKSTATE_UNPLUGGED:
		p->state = PAKSTATE_IDLE;
		p->plugcount++;
		p->flags &= (u8)~PAKFLAG_SHOWDATALOST;
		p->type = PAKTYPE_NONE;
		s_clearBanner();
		break;
	case PAKSTATE_PROBE:
		s_clearBanner();
		pakProbe(device);
		break;
	case PAKSTATE_PROBED:
		if (s_needed(device)) {
			p->state = device == PAK_EEPROM ? PAKSTATE_PREPARE : PAKSTATE_PREPARE_BANNER;
		} else {
			p->state = PAKSTATE_UNWANTED;
		}
		break;
	case PAKSTATE_PREPARE_BANNER:
		g_MpPlayerNum = device;
		if (var80075d14) {
			menuSetBanner(PAK_BANNER_CHECKING, 1);
		}
		// The banner goes up one tick ahead of the preparation, whose device work all falls within
		// a single tick.
		p->state = PAKSTATE_PREPARE;
		break;
	case PAKSTATE_PREPARE:
		joyDisableCyclicPolling();
		mempakPrepare(device);
		joyEnableCyclicPolling();
		break;
	case PAKSTATE_PREPARED:
		s_clearBanner();
		p->state = PAKSTATE_READY;
		break;
	case PAKSTATE_UNWANTED:
		if (s_needed(device)) {
			// Goes back to PROBE instead of PREPARE, so the device is identified afresh before its
			// file system is touched.
			p->state = PAKSTATE_PROBE;
		}
		break;
	case PAKSTATE_TVPAK_WAIT:
		if (p->flags & PAKFLAG_ISTVCAMERA) {
			p->state = PAKSTATE_TVPAK_9;
		}
		break;
	case PAKSTATE_TVPAK_9:
		p->tvsubstate = 0;
		p->state = PAKSTATE_TVPAK_10;
		break;
	case PAKSTATE_TVPAK_10:
		p->state = PAKSTATE_TVPAK_24;
		break;
	case PAKSTATE_BUSY:
		p->state = PAKSTATE_READY;
		break;
	case PAKSTATE_ERROR_DEVICE:
	case PAKSTATE_ERROR_CORRUPT:
	case PAKSTATE_ERROR_FULL: {
		s_clearBanner();
		static const s32 kinds[] = {2, 1, 0};
		// The arithmetic needs the three error states to be consecutive and their SHOWN states to
		// follow in the same order. ERROR_DEVICE gives index 0, dialog kind 2 and
		// ERROR_DEVICE_SHOWN. Until the menus accept the dialog the state stays, and the next tick
		// tries again.
		const s32 idx = p->state - PAKSTATE_ERROR_DEVICE;
		if (s_needed(device) && s_pushError(device, kinds[idx])) {
			p->state = PAKSTATE_ERROR_DEVICE_SHOWN + idx;
		}
		break;
	}
	// A failed preparation never reaches PREPARED, so the checking banner is cleared here. The
	// ticks offer no way out; pakCheckPlugged moves the device on when it is unplugged.
	case PAKSTATE_ERROR_FULL_SHOWN:
	case PAKSTATE_FAILED:
		s_clearBanner();
		break;
	case PAKSTATE_TVPAK_24:
		p->state = PAKSTATE_TVPAK_25;
		break;
	case PAKSTATE_TVPAK_25:
		p->state = PAKSTATE_READY;
		break;
	case PAKSTATE_TVPAK_BADGAME:
		if (s_pushError(device, 3)) {
			p->state = PAKSTATE_TVPAK_BADGAME_SHOWN;
		}
		break;
	case PAKSTATE_TVPAK_BADGAME_SHOWN:
		p->state = PAKSTATE_READY;
		break;
	default:
		break;
	}

	// Kept outside the switch because the flag is independent of the state: a recreated file
	// system can be ready already. The flag lasts until the dialog is accepted or the device is
	// unplugged.
	if (p->flags & PAKFLAG_SHOWDATALOST) {
		s_clearBanner();
		if (s_pushError(device, 4)) {
			p->flags &= (u8)~PAKFLAG_SHOWDATALOST;
		}
	}
}

// Forces one device to be detected again by clearing its plugged bit. With `tick` set it also runs
// seven state steps, enough for the five a controller pak needs; without it a detected device is
// left in PROBE for later ticks.
extern "C" void pak0f1169c8(s8 device, s32 tick)
{
	if (device < 0 || device >= PAK_NUM_DEVICES) {
		return;
	}
	const u8 prevneeded = g_Vars.paksneededformenu;
	// Bits 0 to 4 mark all devices as needed, so the steps do not stop in PAKSTATE_UNWANTED; the
	// caller's mask is restored at the end.
	g_Vars.paksneededformenu = 0x1f;
	g_PaksPlugged &= (u8)~(1 << device);
	pakCheckPlugged();
	pakCheckPlugged();
	if (tick) {
		g_JoyPfsPollMasterEnabled = 0;
		for (s32 i = 0; i < 7; i++) {
			pakTickState(device);
		}
		g_JoyPfsPollMasterEnabled = 1;
	}
	g_Vars.paksneededformenu = prevneeded;
}

extern "C" void paksInit(void)
{
	const u8 prevneeded = g_Vars.paksneededformenu;
	// A leftover countdown would make pakCheckPlugged return early, and the EEPROM would not be
	// detected below.
	g_Vars.pakstocheck = 0;
	for (s8 d = 0; d < PAK_NUM_DEVICES; d++) {
		pakSetDefaults(d);
		pakSetFeatures(d, PAKFEATURE_MEMORY | PAKFEATURE_RUMBLE | PAKFEATURE_TVPAK);
	}
	pakProbeEeprom();
	// 0x10 is bit 4, the EEPROM's device bit, the one pakCheckPlugged looks for in the polled
	// states.
	joyRecordPfsState(0x10);
	g_Vars.paksneededformenu = 0x10;
	pak0f1169c8(PAK_EEPROM, 1);

	bossfileLoad();
	gamefileLoadDefaults(&g_GameFile);
	g_GameFileGuid.deviceserial = 0;
	// The saved setups need the pak store for their first copy from the paks.
	mpsetupStartupLoad();

	// Low digit 5 is the countdown; bits 4 to 7 ask paksTick for a full check of controllers 0 to
	// 3.
	g_Vars.pakstocheck = 0xf5;
	g_Vars.paksneededformenu = prevneeded;
}

// Runs the deferred controller check. From 0xf5, five calls count down to 0xf0 with polling off,
// and the sixth polls and checks the controllers.
extern "C" void paksTick(void)
{
	if (g_Vars.pakstocheck == 0) {
		return;
	}
	g_MpPlayerNum = 0;
	menuSetBanner(PAK_BANNER_CHECKING, 1);
	// Keeps the state steps run below from taking down this banner between controllers; it is set
	// back to 1 once the check is done.
	var80075d14 = 0;

	const u32 countdown = g_Vars.pakstocheck & 0xf;
	if (countdown) {
		joySetPfsPollEnabled(0);
		// Values above 9 drop just on every seventh frame, 9 and below on each call. The count is
		// nonzero here, so the subtraction cannot borrow from the device bits.
		if (countdown <= 9 || g_Vars.lvframenum % 7 == 0) {
			g_Vars.pakstocheck--;
		}
		return;
	}

	joyPollPfs(2);
	for (s8 d = 0; d < MAXCONTROLLERS; d++) {
		const u16 stepbit = (u16)(1 << (4 + d));
		const u16 quietbit = (u16)(1 << (8 + d));
		// Bits 4 and up ask for detection with state steps, bits 8 and up for detection alone; the
		// first wins when both are set.
		if (g_Vars.pakstocheck & stepbit) {
			pak0f1169c8(d, 1);
			g_Vars.pakstocheck &= (u16)~stepbit;
		} else if (g_Vars.pakstocheck & quietbit) {
			pak0f1169c8(d, 0);
			g_Vars.pakstocheck &= (u16)~quietbit;
		}
	}
	// Bits of devices past the controllers ask nothing; dropping them ends the check.
	g_Vars.pakstocheck = 0;

	if (!joyIsPfsPollEnabled()) {
		joySetPfsPollEnabled(1);
		joySetDefaultPfsPollInterval();
	}
	menuSetBanner(-1, 1);
	var80075d14 = 1;
}

// Despite its name this is a general tick: it looks for plug changes, then steps each device that
// has features.
extern "C" void pakExecuteDebugOperations(void)
{
	pakCheckPlugged();
	bool busy = false;
	for (s8 d = 0; d < PAK_NUM_DEVICES; d++) {
		if (g_Paks[d].features) {
			pakTickState(d);
		}
		// Relies on the enum order: the states from PROBE to PREPARED are those of a device still
		// being set up, and master polling is not switched on until none is left in them.
		if (g_Paks[d].state >= PAKSTATE_PROBE && g_Paks[d].state <= PAKSTATE_PREPARED) {
			busy = true;
		}
	}
	if (!busy) {
		g_JoyPfsPollMasterEnabled = 1;
	}
}

// Abandons controller set-ups in progress. Clearing the plugged bit as well lets pakCheckPlugged
// start a pak that is still present from PROBE again.
extern "C" void pak0f11c6d0(void)
{
	for (s8 d = 0; d < MAXCONTROLLERS; d++) {
		if (g_Paks[d].state >= PAKSTATE_PROBE && g_Paks[d].state <= PAKSTATE_PREPARED) {
			g_Paks[d].state = PAKSTATE_UNPLUGGED;
			g_PaksPlugged &= (u8)~(1 << d);
			g_MpPlayerNum = d;
			menuSetBanner(-1, 1);
		}
	}
	g_JoyPfsPollMasterEnabled = 1;
}

extern "C" void pak0f116994(void)
{
	// Called as the previous stage stops: the stage about to start is the one asked for.
	const s32 stage = g_MainChangeToStageNum >= 0 ? g_MainChangeToStageNum : g_StageNum;
	if (stage == PAK_TITLE_STAGE) {
		// A countdown of 8, then a full check of all four controllers by paksTick.
		g_Vars.pakstocheck = 0xf8;
	}
}

extern "C" void paksReset(void)
{
}

// [SECTION] rumble

extern "C" void pakRumble(s8 device, f32 numsecs, s32 onduration, s32 offduration)
{
	if (!s_isController(device)) {
		return;
	}
	pak *p = &g_Paks[device];
	if (p->state != PAKSTATE_READY || p->type != PAKTYPE_RUMBLE || p->rumblestate == RUMBLESTATE_STOP_HOLD ||
		p->rumblestate == RUMBLESTATE_HELD) {
		return;
	}
	const f32 frames = numsecs * 60.0f;
	// A request replaces the current one just when it lasts longer: 0.5 seconds is 30 frames and
	// wins over 20 remaining, while 0.25 seconds is 15 and is dropped.
	if (frames > p->rumblettl) {
		p->rumblestate = RUMBLESTATE_START;
		p->rumblettl = frames;
		p->rumblepulsestopat = onduration;
		p->rumblepulselen = (u32)(onduration + offduration);
		p->rumblepulsetimer = 0;
	}
}

extern "C" void paksStop(s32 disablepolling)
{
	for (s8 d = 0; d < PAK_NUM_DEVICES; d++) {
		// Excludes by type instead of asking for PAKTYPE_RUMBLE, so a device of type PAKTYPE_NONE
		// is sent the stop too.
		if (g_Paks[d].type != PAKTYPE_MEMORY && g_Paks[d].type != PAKTYPE_TVPAK) {
			joyStopRumble(d, disablepolling);
		}
	}
}

namespace {

// Stops the motor and sets a state in which pakRumble refuses requests. The controller test comes
// first because a player's missing pad arrives as -1, which must not index g_Paks.
void s_disableRumble(s32 contpad)
{
	if (s_isController((s8)contpad) && g_Paks[contpad].type == PAKTYPE_RUMBLE) {
		g_Paks[contpad].rumblestate = RUMBLESTATE_STOP_HOLD;
		joyStopRumble((s8)contpad, 1);
	}
}

void s_enableRumble(s32 contpad)
{
	// Acts on HELD alone; a pad still in STOP_HOLD is left as it is.
	if (s_isController((s8)contpad) && g_Paks[contpad].type == PAKTYPE_RUMBLE &&
		g_Paks[contpad].rumblestate == RUMBLESTATE_HELD) {
		g_Paks[contpad].rumblestate = RUMBLESTATE_RESET;
	}
}

} // namespace

extern "C" void pakDisableRumbleForPlayer(s8 playernum)
{
	s32 pad1 = -1;
	s32 pad2 = -1;
	joyGetContpadNumsForPlayer(playernum, &pad1, &pad2);
	s_disableRumble(pad1);
	// With one pad for both roles, the second call would repeat the stop.
	if (pad2 != pad1) {
		s_disableRumble(pad2);
	}
}

extern "C" void pakEnableRumbleForPlayer(s8 playernum)
{
	s32 pad1 = -1;
	s32 pad2 = -1;
	joyGetContpadNumsForPlayer(playernum, &pad1, &pad2);
	s_enableRumble(pad1);
	if (pad2 != pad1) {
		s_enableRumble(pad2);
	}
}

extern "C" void pakDisableRumbleForAllPlayers(void)
{
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		s_disableRumble(c);
	}
}

extern "C" void pakEnableRumbleForAllPlayers(void)
{
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		s_enableRumble(c);
	}
}

extern "C" s32 tvpakIsAnyQorvaneVell(void)
{
	return g_ValidTvpRomFound;
}
