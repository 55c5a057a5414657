/*
 * The console-OS call shim: every console library call the game makes, on
 * the desktop. Nothing here touches hardware, blocks or starts a thread:
 *
 * - Time: osGetTime is the console clock (46.875 MHz) derived from the
 *   microsecond timer (in a fixed-step run, the frames stepped); osGetCount
 *   its low 32 bits, so differences of two counts are taken in unsigned
 *   32-bit arithmetic and survive the wrap.
 * - Threads and message queues only fill their records; what the console
 *   ran in threads the frame scheduler calls directly.
 * - Controllers, rumble, audio and the one video call go to the input
 *   devices, the audio output and the video facade.
 * - The save EEPROM is a 2048-byte image in memory, read from its file once
 *   per run at the first transfer and rewritten whole on every write, always
 *   through a temporary file renamed over the old one, so a crash mid-save
 *   leaves the previous image readable. A write whose file could not be
 *   saved returns -1 and its bytes are undone in memory, so memory always
 *   equals the file. A transfer reaching past the image is refused.
 * - Paks the port does not offer (memory pak, handheld adapter) give fixed
 *   answers.
 *
 * All calls run on the main thread and take no lock.
 */
#include "oscalls.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "fs.h"
#include "input.h"
#include "oscalls_services.h"
#include "platform.h"
#include "repeatrun.h"
#include "system.h"
#include "video.h"

extern "C" s32 g_NetDedicated;

s32 osTvType = OS_TV_NTSC;
u32 osMemSize = 16777216;
s32 osResetType = 0;

u8 eeprom[EEPROM_IMAGE_SIZE];
char eepromPath[1025];
s32 eepromLoaded = 0;

static OSTime (*s_TimeSource)(void) = nullptr;
static s32 s_EepromSaveFailShown = 0;

// [SECTION] Time

void osSetTimeSource(OSTime (*source)(void))
{
	s_TimeSource = source;
}

OSTime osGetTime(void)
{
	if (s_TimeSource) {
		return s_TimeSource();
	}
	// A fixed-step run's console clock moves by whole frames only.
	if (repeatRunIsFixedStep()) {
		return (OSTime)repeatRunCounts();
	}
	return (sysGetMicroseconds() * (u64)OS_CLOCK_RATE_PER_MS) / 1000u;
}

u32 osGetCount(void)
{
	return (u32)osGetTime();
}

// [SECTION] Threads and message queues

void osCreateThread(OSThread *thread, OSId id, void (*entry)(void *), void *arg, void *sp, OSPri priority)
{
	thread->id = id;
	thread->state = OS_STATE_STOPPED;
}

void osDestroyThread(OSThread *thread)
{
	thread->id = 0;
	thread->state = OS_STATE_DESTROYED;
}

void osStartThread(OSThread *thread)
{
	thread->state = OS_STATE_RUNNING;
}

void osStopThread(OSThread *thread)
{
	thread->state = OS_STATE_STOPPED;
}

void osYieldThread(void)
{
}

OSPri osGetThreadPri(OSThread *thread)
{
	return 0;
}

void osSetThreadPri(OSThread *thread, OSPri priority)
{
}

void osCreateMesgQueue(OSMesgQueue *queue, OSMesg *msg, s32 count)
{
	queue->validCount = 0;
	queue->first = 0;
	queue->msgCount = count;
	queue->msg = msg;
}

void osSetEventMesg(OSEvent event, OSMesgQueue *queue, OSMesg msg)
{
}

s32 osSendMesg(OSMesgQueue *queue, OSMesg msg, s32 flag)
{
	return 0;
}

s32 osRecvMesg(OSMesgQueue *queue, OSMesg *msg, s32 flag)
{
	return 0;
}

// [SECTION] Video interface

void osCreateViManager(OSPri priority)
{
}

void osViSetMode(void *mode)
{
}

void osViSetEvent(OSMesgQueue *queue, OSMesg msg, u32 retraceCount)
{
}

void osViBlack(u8 active)
{
	if (active) {
		videoClearScreen();
	}
}

void osViSetSpecialFeatures(u32 features)
{
}

void osViSwapBuffer(void *framebuffer)
{
}

void osViSetXScale(f32 value)
{
}

void osViSetYScale(f32 value)
{
}

// [SECTION] Audio interface

s32 osAiSetFrequency(u32 frequency)
{
	return (s32)frequency;
}

u32 osAiGetLength(void)
{
	return (u32)audioGetBytesBuffered();
}

s32 osAiSetNextBuffer(void *buffer, u32 size)
{
	audioSetNextBuffer((s16 *)buffer, size);
	return 0;
}

// [SECTION] Controllers

void osContGetQuery(OSContStatus *status)
{
	for (s32 ch = 0; ch < MAXCONTROLLERS; ch++) {
		if (inputControllerConnected(ch)) {
			status[ch].type = 1;
			status[ch].status = 1;
			status[ch].errnum = 0;
		} else {
			status[ch].type = 0;
			status[ch].status = 0;
			status[ch].errnum = CONT_NO_RESPONSE_ERROR;
		}
	}
}

s32 osContInit(OSMesgQueue *queue, u8 *bitpattern, OSContStatus *status)
{
	if (bitpattern) {
		*bitpattern = (u8)(inputControllerMask() & 0xFF);
	}
	if (status) {
		osContGetQuery(status);
	}
	return 0;
}

s32 osContStartQuery(OSMesgQueue *queue)
{
	return 0;
}

s32 osContStartReadData(OSMesgQueue *queue)
{
	return 0;
}

void osContGetReadData(OSContPad *pads)
{
	for (s32 ch = 0; ch < MAXCONTROLLERS; ch++) {
		OSContPad *pad = &pads[ch];
		pad->button = 0;
		pad->stick_x = 0;
		pad->stick_y = 0;
		pad->rstick_x = 0;
		pad->rstick_y = 0;
		pad->errnum = inputReadController(ch, pad) < 0 ? CONT_NO_RESPONSE_ERROR : 0;
	}
}

// [SECTION] Rumble and controller paks

s32 osMotorProbe(OSMesgQueue *queue, OSPfs *pfs, s32 channel)
{
	if (!pfs || !inputRumbleSupported(channel)) {
		return 1;
	}
	pfs->queue = queue;
	pfs->channel = channel;
	pfs->activebank = 255;
	pfs->status = 8;
	return 0;
}

s32 __osMotorAccess(OSPfs *pfs, s32 command)
{
	if (!pfs || pfs->channel < 0 || pfs->channel > 3) {
		return 1;
	}
	inputRumble(pfs->channel, command == 1 ? 1.0f : 0.0f, 5.0f);
	return 0;
}

s32 osPfsIsPlug(OSMesgQueue *queue, u8 *pattern)
{
	if (pattern) {
		*pattern = 0;
		for (s32 ch = 0; ch < MAXCONTROLLERS; ch++) {
			if (inputRumbleSupported(ch)) {
				*pattern |= (u8)(1 << ch);
			}
		}
	}
	return 0;
}

s32 osPfsInitPak(OSMesgQueue *queue, OSPfs *pfs, s32 channel, s32 *arg)
{
	return inputRumbleSupported(channel) ? PFS_ERR_DEVICE : PFS_ERR_NOPACK;
}

s32 osPfsChecker(OSPfs *pfs)
{
	return 1;
}

s32 osPfsFreeBlocks(OSPfs *pfs, s32 *bytesFree)
{
	return 1;
}

s32 osPfsNumFiles(OSPfs *pfs, s32 *maxFiles, s32 *filesUsed)
{
	return 1;
}

s32 osPfsAllocateFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName, s32 length, s32 *fileNo)
{
	return 1;
}

s32 osPfsFindFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName, s32 *fileNo)
{
	return 1;
}

s32 osPfsDeleteFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName)
{
	return 1;
}

s32 osPfsReSizeFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName, s32 length)
{
	return 1;
}

s32 osPfsFileState(OSPfs *pfs, s32 fileNo, OSPfsState *state)
{
	return 1;
}

s32 osPfsReadWriteFile(OSPfs *pfs, s32 fileNo, u8 flag, s32 offset, s32 nbytes, u8 *data)
{
	return 1;
}

s32 osTvpakInit(OSMesgQueue *queue, OSPfs *pfs, s32 channel)
{
	return 1;
}

s32 osTvpakPower(OSPfs *pfs, s32 on)
{
	return 1;
}

s32 osTvpakReadWrite(OSPfs *pfs, u16 flag, u16 address, u8 *buffer, u16 size)
{
	return 1;
}

s32 osTvpakReadId(OSPfs *pfs, void *id)
{
	return 1;
}

// [SECTION] EEPROM

void osEepromSetPath(void)
{
	const char *opt = sysArgGetString("--eeprom-file");
	if (!opt || !opt[0]) {
		snprintf(eepromPath, sizeof(eepromPath), "%s", g_NetDedicated ? "$S/eeprom-server.bin" : "$S/eeprom.bin");
	} else if (opt[0] == '$' || fsPathIsAbsolute(opt) || fsPathIsCwdRelative(opt)) {
		snprintf(eepromPath, sizeof(eepromPath), "%s", opt);
	} else {
		snprintf(eepromPath, sizeof(eepromPath), "$S/%s", opt);
	}
	eepromPath[1023] = '\0';
}

void osEeepromLoad(const char *path)
{
	if (eepromLoaded) {
		return;
	}
	eepromLoaded = 1;

	char full[1025];
	fsFullPath(path, full, sizeof(full));
	FILE *f = fsFileOpenRead(path);
	if (!f) {
		sysLogPrintf(LOG_NOTE, "could not read EEPROM from `%s`: %s", full, strerror(errno));
		return;
	}
	size_t got = fread(eeprom, 1, sizeof(eeprom), f);
	fsFileFree(f);
	if (got < sizeof(eeprom)) {
		sysLogPrintf(LOG_WARNING, "EEPROM: short read from `%s`", full);
	}
}

s32 osEeepromSave(const char *path)
{
	char full[1025];
	fsFullPath(path, full, sizeof(full));
	if (platWriteFileAtomic(full, eeprom, sizeof(eeprom)) == 0) {
		return 0;
	}
	// The caller hears of the failure; the player is told once.
	s32 level = LOG_ERROR;
	if (!s_EepromSaveFailShown) {
		s_EepromSaveFailShown = 1;
		level |= LOGFLAG_SHOWMSG;
	}
	sysLogPrintf(level, "could not save EEPROM to `%s`: %s", full, strerror(errno));
	return -1;
}

static bool s_eepromRange(u8 address, s32 nbytes, const char *what)
{
	s32 offset = address * EEPROM_BLOCK_SIZE;
	if (nbytes < 0 || nbytes > EEPROM_IMAGE_SIZE - offset) {
		sysLogPrintf(LOG_ERROR, "EEPROM: refusing %s of %d bytes at block %u: past the %d-byte image", what, nbytes,
			address, EEPROM_IMAGE_SIZE);
		return false;
	}
	return true;
}

static void s_eepromPrepare(void)
{
	if (!eepromPath[0]) {
		osEepromSetPath();
	}
	osEeepromLoad(eepromPath);
}

s32 osEepromProbe(OSMesgQueue *queue)
{
	return EEPROM_TYPE_16K;
}

s32 osEepromLongRead(OSMesgQueue *queue, u8 address, u8 *buffer, s32 nbytes)
{
	if (!s_eepromRange(address, nbytes, "a read")) {
		return -1;
	}
	s_eepromPrepare();
	if (nbytes > 0) {
		memcpy(buffer, eeprom + address * EEPROM_BLOCK_SIZE, (size_t)nbytes);
	}
	return 0;
}

static s32 s_EepromHeld = 0;
static s32 s_EepromHeldDirty = 0;

s32 osEepromHoldSaves(s32 hold)
{
	if (hold) {
		s_EepromHeld = 1;
		return 0;
	}
	s_EepromHeld = 0;
	if (!s_EepromHeldDirty) {
		return 0;
	}
	s_EepromHeldDirty = 0;
	return osEeepromSave(eepromPath);
}

s32 osEepromLongWrite(OSMesgQueue *queue, u8 address, u8 *buffer, s32 nbytes)
{
	if (!s_eepromRange(address, nbytes, "a write")) {
		return -1;
	}
	s_eepromPrepare();
	u8 *at = eeprom + address * EEPROM_BLOCK_SIZE;
	if (s_EepromHeld) {
		if (nbytes > 0) {
			memcpy(at, buffer, (size_t)nbytes);
		}
		s_EepromHeldDirty = 1;
		return 0;
	}
	u8 before[EEPROM_IMAGE_SIZE];
	if (nbytes > 0) {
		memcpy(before, at, (size_t)nbytes);
		memcpy(at, buffer, (size_t)nbytes);
	}
	if (osEeepromSave(eepromPath) != 0) {
		// The transfer failed: memory keeps what the file holds, so no later
		// write can carry these bytes to disk as if they had been saved.
		if (nbytes > 0) {
			memcpy(at, before, (size_t)nbytes);
		}
		return -1;
	}
	return 0;
}

// [SECTION] Cartridge, memory and caches

s32 osPiStartDma(OSIoMesg *message, s32 priority, s32 direction, uintptr_t devAddr, void *vAddr, uintptr_t nbytes,
	OSMesgQueue *queue)
{
	if (nbytes) {
		memcpy(vAddr, (const void *)devAddr, nbytes);
	}
	return 0;
}

s32 osPiReadIo(uintptr_t devAddr, u32 *data)
{
	return 0;
}

uintptr_t osVirtualToPhysical(void *address)
{
	return (uintptr_t)address;
}

u32 osGetMemSize(void)
{
	return osMemSize;
}

void osWritebackDCacheAll(void)
{
}

void osWritebackDCache(void *address, s32 length)
{
}

void osInvalDCache(void *address, s32 length)
{
}

OSIntMask osGetIntMask(void)
{
	return 0;
}

OSIntMask osSetIntMask(OSIntMask mask)
{
	return 0;
}
