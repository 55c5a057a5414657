#ifndef QV_LIB_RDP_H
#define QV_LIB_RDP_H
/*
 * The graphics task that carries each frame's display list to the
 * scheduler, in the console scheduler's records. Two task records take
 * turns: one is filled while the other may still be in use. Main thread only.
 */
#include "oslib.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The console's task record (type 1 graphics, 2 audio). */
typedef struct OSTask_t {
	u32 type;
	u32 flags;
	u64 *ucode_boot;
	u32 ucode_boot_size;
	u64 *ucode;
	u32 ucode_size;
	u64 *ucode_data;
	u32 ucode_data_size;
	u64 *dram_stack;
	u32 dram_stack_size;
	u64 *output_buff;
	u64 *output_buff_size;
	u64 *data_ptr;
	u32 data_size;
	u64 *yield_data_ptr;
	u32 yield_data_size;
} OSTask_t;

typedef union OSTask {
	OSTask_t t;
	s64 force_structure_alignment;
} OSTask;

/* A task as the scheduler takes it. */
typedef struct OSScTask {
	struct OSScTask *next;
	u32 state;
	u32 flags;
	void *framebuffer;
	OSTask list;
	OSMesgQueue *msgQ;
	OSMesg msg;
} OSScTask;

#define M_GFXTASK 1
#define OS_TASK_DP_WAIT 2
#define RDP_YIELD_DATA_SIZE 0xb00
#define RDP_OUTPUT_BUFFER_SIZE 0x10000

typedef struct rdptask {
	OSScTask sctask;
	u16 *framebuffer; /* the frame buffer this frame is drawn into */
	u32 unk5c;
} rdptask;

extern rdptask g_RdpTaskA;
extern rdptask g_RdpTaskB;
extern rdptask *g_RdpCurTask;
extern u64 *g_RdpOutBufferStart;
extern u64 *g_RdpOutBufferEnd;

/* 64 KiB output buffer from pool 6 (start-up). */
void rdpInit(void);
/* Fills the current task with the display list and submits it, then switches tasks. */
void rdpCreateTask(void *gdlstart, void *gdlend, u32 arg2, uintptr_t msg);

#ifdef __cplusplus
}
#endif

#endif
