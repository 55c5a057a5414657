/*
 * Gives the game one C interface for time, message queues, video, audio, controllers, paks, EEPROM
 * and cartridge access. Most device calls take an OSMesgQueue that the caller has set up over its
 * own message array, and controller input is split into a start call and a get call. Pak work
 * begins with an OSPfs record tied to one channel; the file calls then take that record alone, and
 * name a file by the number that a find or allocate call stores through its pointer.
 */
#ifndef QV_OSLIB_H
#define QV_OSLIB_H
/*
 * The console operating system's library as the game calls it: its names,
 * argument orders and records. On the desktop none of these calls touches
 * hardware, blocks or starts a thread (port/src/sys/oscalls.cpp).
 *
 * bzero, bcopy (source first) and bcmp are the C library's, which has the
 * same names and argument orders; bcopy accepts overlapping regions.
 */
#include <strings.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s32 OSPri;
typedef s32 OSId;
typedef u64 OSTime;
typedef u32 OSIntMask;
typedef u32 OSEvent;
typedef void *OSMesg;

#define OS_STATE_DESTROYED 0
#define OS_STATE_STOPPED   1
#define OS_STATE_RUNNING   4

#define OS_TV_NTSC 1

/* A 1/240 s sub-frame is 195,312.5 counts, not a whole number, so integer conversion to 240ths has
   to carry its remainder or time drifts. */
#define OS_CLOCK_RATE_PER_MS 46875 /* counts per millisecond: 781,250 counts are 1/60 s */

#define MAXCONTROLLERS 4
#define CONT_NO_RESPONSE_ERROR 8

#define EEPROM_TYPE_16K    2
#define EEPROM_BLOCK_SIZE  8
#define EEPROM_IMAGE_SIZE  2048

#define PFS_ERR_NOPACK    1
#define PFS_ERR_DEVICE    11

typedef struct OSThread {
	struct OSThread *next;
	OSPri priority;
	struct OSThread **queue;
	struct OSThread *tlnext;
	u16 state;
	u16 flags;
	OSId id;
	s32 fp;
	void *context;
} OSThread;

/* Ring buffer over storage the caller owns, which must outlive the queue. With msgCount 4, first 3
   and validCount 2, the waiting messages are in slots 3 and 0. */
typedef struct OSMesgQueue {
	OSThread *mtqueue;
	OSThread *fullqueue;
	s32 validCount;
	s32 first;
	s32 msgCount;
	OSMesg *msg;
} OSMesgQueue;

/* The buttons take 32 bits here, so copying them into a u16 drops the upper half. */
typedef struct OSContPad {
	u32 button;
	s8 stick_x;
	s8 stick_y;
	u8 errnum;
	s8 rstick_x; /* the second analogue stick */
	s8 rstick_y;
} OSContPad;

typedef struct OSContStatus {
	u16 type;
	u8 status;
	u8 errnum;
} OSContStatus;

typedef struct OSPfs {
	s32 status;
	OSMesgQueue *queue;
	s32 channel;
	u8 id[32];
	u8 label[32];
	s32 version;
	s32 dir_size;
	s32 inode_table;
	s32 minode_table;
	s32 dir_table;
	s32 inode_start_page;
	u8 banks;
	u8 activebank;
} OSPfs;

/* Both names are fixed-size fields that may fill their arrays with no terminating zero, so they
   must not be handled as C strings. */
typedef struct OSPfsState {
	u32 file_size;
	u32 game_code;
	u16 company_code;
	char ext_name[4];
	char game_name[16];
} OSPfsState;

typedef struct OSIoMesgHdr {
	u16 type;
	u8 pri;
	u8 status;
	OSMesgQueue *retQueue;
} OSIoMesgHdr;

/* The device address and size are pointer-sized because cartridge data is reached through host
   pointers; a u32 would cut a 64-bit address short. */
typedef struct OSIoMesg {
	OSIoMesgHdr hdr;
	void *dramAddr;
	uintptr_t devAddr;
	uintptr_t size;
	void *piHandle;
} OSIoMesg;

extern s32 osTvType;
extern u32 osMemSize;
extern s32 osResetType;

/* Time. */
OSTime osGetTime(void);
/* At 46,875 counts per millisecond, 32 bits wrap after about 91.6 seconds. Unsigned subtraction of
   two readings still gives the right interval if it is shorter than that. */
u32 osGetCount(void);

/* Threads and message queues: records only, nothing runs or is delivered. */
void osCreateThread(OSThread *thread, OSId id, void (*entry)(void *), void *arg, void *sp, OSPri priority);
void osDestroyThread(OSThread *thread);
void osStartThread(OSThread *thread);
void osStopThread(OSThread *thread);
void osYieldThread(void);
OSPri osGetThreadPri(OSThread *thread);
void osSetThreadPri(OSThread *thread, OSPri priority);
void osCreateMesgQueue(OSMesgQueue *queue, OSMesg *msg, s32 count);
void osSetEventMesg(OSEvent event, OSMesgQueue *queue, OSMesg msg);
s32 osSendMesg(OSMesgQueue *queue, OSMesg msg, s32 flag);
/* Returns at once whatever the flag asks, so the caller must check the result before using *msg. */
s32 osRecvMesg(OSMesgQueue *queue, OSMesg *msg, s32 flag);

/* Video interface. */
void osCreateViManager(OSPri priority);
void osViSetMode(void *mode);
void osViSetEvent(OSMesgQueue *queue, OSMesg msg, u32 retraceCount);
void osViBlack(u8 active);
void osViSetSpecialFeatures(u32 features);
void osViSwapBuffer(void *framebuffer);
void osViSetXScale(f32 value);
void osViSetYScale(f32 value);

/* Audio interface. */
s32 osAiSetFrequency(u32 frequency);
u32 osAiGetLength(void);
s32 osAiSetNextBuffer(void *buffer, u32 size);

/* Controllers. */
s32 osContInit(OSMesgQueue *queue, u8 *bitpattern, OSContStatus *status);
s32 osContStartQuery(OSMesgQueue *queue);
void osContGetQuery(OSContStatus *status);
s32 osContStartReadData(OSMesgQueue *queue);
void osContGetReadData(OSContPad *pads);

/* Rumble and controller paks. */
s32 osMotorProbe(OSMesgQueue *queue, OSPfs *pfs, s32 channel);
s32 __osMotorAccess(OSPfs *pfs, s32 command);
s32 osPfsIsPlug(OSMesgQueue *queue, u8 *pattern);
s32 osPfsInitPak(OSMesgQueue *queue, OSPfs *pfs, s32 channel, s32 *arg);
s32 osPfsChecker(OSPfs *pfs);
s32 osPfsFreeBlocks(OSPfs *pfs, s32 *bytesFree);
s32 osPfsNumFiles(OSPfs *pfs, s32 *maxFiles, s32 *filesUsed);
s32 osPfsAllocateFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName, s32 length, s32 *fileNo);
s32 osPfsFindFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName, s32 *fileNo);
s32 osPfsDeleteFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName);
s32 osPfsReSizeFile(OSPfs *pfs, u16 companyCode, u32 gameCode, u8 *gameName, u8 *extName, s32 length);
s32 osPfsFileState(OSPfs *pfs, s32 fileNo, OSPfsState *state);
/* The flag picks the direction: data is the destination of a read and the source of a write. */
s32 osPfsReadWriteFile(OSPfs *pfs, s32 fileNo, u8 flag, s32 offset, s32 nbytes, u8 *data);
s32 osTvpakInit(OSMesgQueue *queue, OSPfs *pfs, s32 channel);
s32 osTvpakPower(OSPfs *pfs, s32 on);
s32 osTvpakReadWrite(OSPfs *pfs, u16 flag, u16 address, u8 *buffer, u16 size);
s32 osTvpakReadId(OSPfs *pfs, void *id);

/* EEPROM: a 2048-byte image mirrored to "$S/eeprom.bin". */
s32 osEepromProbe(OSMesgQueue *queue);
/* The address counts 8-byte blocks, which is how a u8 spans the whole image: block 255 starts at
   byte 2040. */
s32 osEepromLongRead(OSMesgQueue *queue, u8 address, u8 *buffer, s32 nbytes);
s32 osEepromLongWrite(OSMesgQueue *queue, u8 address, u8 *buffer, s32 nbytes);

/* Cartridge, memory and caches. */
s32 osPiStartDma(OSIoMesg *message, s32 priority, s32 direction, uintptr_t devAddr, void *vAddr, uintptr_t nbytes,
	OSMesgQueue *queue);
s32 osPiReadIo(uintptr_t devAddr, u32 *data);
uintptr_t osVirtualToPhysical(void *address);
u32 osGetMemSize(void);
void osWritebackDCacheAll(void);
void osWritebackDCache(void *address, s32 length);
void osInvalDCache(void *address, s32 length);
OSIntMask osGetIntMask(void);
OSIntMask osSetIntMask(OSIntMask mask);

#ifdef __cplusplus
}
#endif

#endif
