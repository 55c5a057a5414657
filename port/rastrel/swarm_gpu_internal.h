#ifndef QV_SWARM_GPU_INTERNAL_H
#define QV_SWARM_GPU_INTERNAL_H
/*
 * The GPU swarm's records as the compute shader sees them (std430: 4-byte
 * ints and floats, vectors padded to 16 bytes), its shader text, and the
 * hooks its tests, benchmark and fuzz target use to run it on a fake GL.
 */
#include <stddef.h>

#include "gfx_gl_loader.h"
#include "swarm_gpu.h"
#include "types.h"

struct boid_record {
	f32 px, py, pz, _pad_p;
	f32 vx, vy, vz, _pad_v; /* units per 60 Hz frame */
	f32 sux, suy, suz, _pad_u; /* up vector of the surface under the character */
	s32 action_class; /* 0 idle, 1 seek, 2 attack */
	s32 fire_request;
	s32 target_propnum;
	s32 anim_key; /* 1 walk, 2 attack */
	f32 range_to_target, _pad_r[3];
	s32 jump_request;
	s32 surface_request;
	s32 jump_kind;
	s32 _pad_m0;
};
static_assert(sizeof(boid_record) == 96, "boid_record is shared byte for byte with the shader");
static_assert(offsetof(boid_record, action_class) == 48 && offsetof(boid_record, range_to_target) == 64
		&& offsetof(boid_record, jump_request) == 80,
	"boid_record offsets");

struct swarm_params {
	f32 player_x, player_y, player_z, _pad_p;
	s32 count;
	f32 max_speed;
	f32 dt;
	f32 _pad_t;
	s32 do_ai;
	f32 fire_range;
	f32 attack_range;
	s32 player_propnum;
	f32 boid_sep_radius, boid_align_radius, boid_coh_radius, _pad_b0;
	f32 boid_seek_weight, boid_sep_weight, boid_align_weight, boid_coh_weight;
	s32 state_tex_enable, _pad_s[3];
};
static_assert(sizeof(swarm_params) == 96, "swarm_params is shared byte for byte with the shader");

/* The compute shader's text. */
const char *swarmGpuShaderSource(void);
/* Where the probe looks entry points up (the window back-end's lookup by
 * default; a fake GL's for tests). */
void swarmGpuSetProcLoader(GfxGlProcLoader load);
/* Forgets the probe, the GPU objects and every cached state, as at start. */
void swarmGpuResetForTest(void);
/* The step's counts as the 60-step lines report them. */
struct SwarmGpuStepCounts {
	s32 sampled, reused, consumed, applied;
};
SwarmGpuStepCounts swarmGpuLastStepCounts(void);

#endif
