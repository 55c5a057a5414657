#ifndef QV_SWARM_GPU_H
#define QV_SWARM_GPU_H
/*
 * The GPU swarm simulation (port/rastrel/swarm_gpu.cpp): up to 4,096 swarm
 * characters steered towards the player by an OpenGL 4.3 compute shader,
 * with a floating-point state texture mirroring the results for the test
 * drivers' state dump and the network. Without compute support every call
 * does nothing or answers 0, and the swarm test steers on the CPU. Main
 * thread only (it owns the GL context).
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct coord;
struct chrdata;

#define SWARM_GPU_MAX 4096
#define SWARM_GPU_STATE_ROWS 5
/* Floats in one row of the state texture (4,096 RGBA32F texels). */
#define SWARM_GPU_ROW_FLOATS (SWARM_GPU_MAX * 4)

/* 1 when compute is usable; the first call probes and the answer is kept. */
s32 swarmGpuAvailable(void);
/* One step for the first count entries of chrs (entries may be null);
 * method 2 also runs the AI. Counts above 4,096 are cut to 4,096. */
void swarmGpuStepAndApply(struct coord *player_pos, struct chrdata **chrs, s32 count, s32 method,
	s32 player_propnum);
/* Drops pending readbacks so no stale result reaches a new character. */
void swarmGpuInvalidateReadback(void);
void swarmGpuInvalidateFloorCache(void);
/* Copies rows row_start.. of the state texture written last (4,096 RGBA32F
 * texels a row) into out_buf (out_capacity floats); returns the texels
 * copied, 0 when unavailable or out of range. */
s32 swarmGpuReadbackTextureRows(s32 row_start, s32 row_count, f32 *out_buf, s32 out_capacity);
/* A client's received swarm state: five consecutive runs of count RGBA32F
 * texels for columns chunk_start.., from a buffer of buf_bytes bytes. A
 * short buffer or a non-finite value is refused with a warning. */
void swarmGpuApplyRemoteState(const f32 *raw_rgba32f_buf, s32 count, s32 chunk_start, size_t buf_bytes);

#ifdef __cplusplus
}
#endif

#endif
