/*
 * The graphics task: once per frame the main tick hands the finished
 * display list to the scheduler in one of two task records, which take
 * turns. On the console the task went to the graphics coprocessor; here the
 * scheduler passes the list to the renderer.
 */
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/rdp.h"
#include "system.h"

#define RDP_UCODE_SIZE 4096
#define RDP_UCODE_DATA_SIZE 2048
#define RDP_DRAM_STACK_SIZE 1024

static u64 g_RdpDramStack[RDP_DRAM_STACK_SIZE / sizeof(u64)];
static u64 g_RdpYieldData[RDP_YIELD_DATA_SIZE / sizeof(u64)];

static rdptask s_rdpTaskPreset(void)
{
	rdptask t = {};
	t.sctask.list.t.type = M_GFXTASK;
	t.sctask.list.t.flags = OS_TASK_DP_WAIT;
	t.sctask.list.t.ucode_size = RDP_UCODE_SIZE;
	t.sctask.list.t.ucode_data_size = RDP_UCODE_DATA_SIZE;
	t.sctask.list.t.dram_stack = g_RdpDramStack;
	t.sctask.list.t.dram_stack_size = RDP_DRAM_STACK_SIZE;
	return t;
}

rdptask g_RdpTaskA = s_rdpTaskPreset();
rdptask g_RdpTaskB = s_rdpTaskPreset();
rdptask *g_RdpCurTask = &g_RdpTaskA;
u64 *g_RdpOutBufferStart;
u64 *g_RdpOutBufferEnd;

extern "C" void rdpInit(void)
{
	u8 *buffer = (u8 *)mempAlloc(RDP_OUTPUT_BUFFER_SIZE, MEMPOOL_PERMANENT);
	if (!buffer) {
		sysLogPrintf(LOG_ERROR, "RDP: no room for the %d-byte output buffer", RDP_OUTPUT_BUFFER_SIZE);
		g_RdpOutBufferStart = nullptr;
		g_RdpOutBufferEnd = nullptr;
		return;
	}
	g_RdpOutBufferStart = (u64 *)buffer;
	g_RdpOutBufferEnd = (u64 *)(buffer + RDP_OUTPUT_BUFFER_SIZE);
}

extern "C" void rdpCreateTask(void *gdlstart, void *gdlend, u32 arg2, uintptr_t msg)
{
	OSScTask *sctask = &g_RdpCurTask->sctask;
	OSTask_t *task = &sctask->list.t;

	task->output_buff = g_RdpOutBufferStart;
	task->output_buff_size = g_RdpOutBufferEnd;
	task->data_ptr = (u64 *)gdlstart;
	task->data_size = (u32)((u8 *)gdlend - (u8 *)gdlstart);
	task->yield_data_ptr = g_RdpYieldData;
	task->yield_data_size = RDP_YIELD_DATA_SIZE;

	sctask->next = nullptr;
	sctask->flags = 0x63;
	sctask->msgQ = &g_MainMesgQueue;
	sctask->msg = (OSMesg)msg;
	sctask->framebuffer = g_RdpCurTask->framebuffer;

	osWritebackDCacheAll();
	schedSubmitTask(&g_Sched, sctask);

	g_RdpCurTask = g_RdpCurTask == &g_RdpTaskA ? &g_RdpTaskB : &g_RdpTaskA;
}
