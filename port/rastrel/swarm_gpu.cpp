/*
 * The GPU swarm simulation: the swarm test's characters (up to 4,096) moved
 * by an OpenGL 4.3 compute shader each step.
 *
 * Order of a step: the host packs one 96-byte record per character slot
 * (position from the character's prop, surface up vector from a per-slot
 * floor cache that is sampled again only when the character moved 60 units
 * or 9 steps passed), uploads them with the step's parameters, dispatches
 * one invocation per slot (64 per work group) and reads the results back.
 * The shader steers every character towards the player with four flocking
 * rules (seek, separation, alignment, cohesion) projected onto the plane of
 * the surface it stands on, optionally decides a simple AI action, and
 * writes five texels per character into one of two state textures, the
 * mirror the test drivers' state dump and the network read.
 *
 * Readback: with fences the results are copied into a two-slot ring on the
 * GPU and read one step late, when the fence of the other slot has
 * signalled, so the host never waits for the GPU; without them the record
 * buffer is read at once. Slots are positional: a slot's results are
 * applied only to a character whose number is the one recorded at the
 * dispatch, and the swarm test invalidates the ring and the floor cache
 * whenever it changes its character list.
 *
 * The shader reads its neighbours from a copy of the uploaded records that
 * no invocation writes, so every character sees the positions of this step
 * whatever order the work groups run in.
 *
 * All entry points are loaded through the project's GL loader. Every GL
 * binding a step or texture access changes that the renderer tracks (the
 * program in use, the bound 2D texture, the pixel-store settings) is
 * restored afterwards.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] shader
 *   [SECTION] probe
 *   [SECTION] GPU objects
 *   [SECTION] step
 *   [SECTION] invalidation
 *   [SECTION] state texture
 *   [SECTION] on the GL context
 *   [SECTION] test hooks
 */
#include "swarm_gpu.h"
#include "swarm_gpu_internal.h"
#include "swarm_gpu_svc.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "bootsvc.h"
#include "framesvc.h"
#include "gfx_opengl.h"
#include "game/chr.h"
#include "game/prop.h"
#include "gfx_sdl2_gl.h"
#include "lib/collision.h"
#include "system.h"

#define SWARM_TAG "BENCHMARK.SWARM.GPU: "
#define SWARM_GROUP_SIZE 64
#define SWARM_RING_SLOTS 2
#define SWARM_BUFFER_BYTES (SWARM_GPU_MAX * (s32)sizeof(boid_record))
#define SWARM_MAX_SPEED 5.0f
#define SWARM_FIRE_RANGE 500.0f
#define SWARM_FLOOR_REUSE_DIST_SQ 3600.0f
#define SWARM_FLOOR_REUSE_STEPS 9
#define SWARM_BLOCKING_WAIT_MAX 256
#define SWARM_WAIT_NS 2000000ull
#define SWARM_LOG_INTERVAL 60
#define SWARM_ACTIONTYPE_NOMOVE 0x23

// [SECTION] state

struct swarm_floor_cache_entry {
	f32 last_x, last_y, last_z;
	f32 sux, suy, suz;
	f32 ground;
	u16 floorcol;
	u8 floortype;
	RoomNum floorroom;
	s32 last_frame;
	s32 valid;
};

namespace {

GfxGlProcLoader s_ProcLoader = gfx_sdl_gl_get_proc_address;

s32 s_Probed;
s32 s_Available;
/* Asynchronous readback and the image mirror are possible (entry points found). */
bool s_AsyncSymbols;
bool s_ImageSymbol;

GLuint s_Program;
GLuint s_BoidSsbo;
GLuint s_BoidInSsbo;
GLuint s_ParamsSsbo;
bool s_BuffersMade;
bool s_RingMade;
/* The texture names could not be made: the mirror stays off for good. */
bool s_StateTexFailed;

GLuint s_ReadbackRingBuf[SWARM_RING_SLOTS];
GLsync s_ReadbackRingFence[SWARM_RING_SLOTS];
s32 s_ReadbackRingCount[SWARM_RING_SLOTS];
s16 s_ReadbackRingChrnum[SWARM_RING_SLOTS][SWARM_GPU_MAX];
s32 s_ReadbackWriteIdx;

boid_record s_BoidScratch[SWARM_GPU_MAX];
s16 s_ScratchChrnum[SWARM_GPU_MAX];

GLuint s_StateTexA;
GLuint s_StateTexB;
s32 s_StateTexArmed;
s32 s_StateTexReadIdx;
/* The host copy of the read texture, for row readback. */
f32 s_StateHost[SWARM_GPU_STATE_ROWS * SWARM_GPU_ROW_FLOATS];

swarm_floor_cache_entry s_FloorCache[SWARM_GPU_MAX];
s32 s_FloorFrameCounter;
s32 s_PerfSampled;
s32 s_PerfReused;
s32 s_VelCounter;
s32 s_AiPhase;
s32 s_LastConsumed;
s32 s_LastApplied;

void s_clearChrnums(s16 *list)
{
	for (s32 i = 0; i < SWARM_GPU_MAX; i++) {
		list[i] = -1;
	}
}

/* Bindings the renderer tracks, kept across a swarm call. */
struct SavedGl {
	GLint program = 0, texture = 0, pack = 4, unpack = 4, packRow = 0, unpackRow = 0;

	SavedGl()
	{
		glGetIntegerv(GL_CURRENT_PROGRAM, &program);
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
		glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
		glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
		glGetIntegerv(GL_PACK_ROW_LENGTH, &packRow);
		glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRow);
	}

	~SavedGl()
	{
		glUseProgram((GLuint)program);
		glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
		glPixelStorei(GL_PACK_ALIGNMENT, pack);
		glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
		glPixelStorei(GL_PACK_ROW_LENGTH, packRow);
		glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRow);
	}
};

} // namespace

// [SECTION] shader

static const char s_ShaderSource[] = R"GLSL(#version 430 core
layout(local_size_x = 64) in;

struct Boid {
	vec4 p;
	vec4 v;
	vec4 su;
	int action_class;
	int fire_request;
	int target_propnum;
	int anim_key;
	vec4 range;
	int jump_request;
	int surface_request;
	int jump_kind;
	int pad_m0;
};

layout(std430, binding = 0) buffer Boids { Boid boids[]; };
layout(std430, binding = 1) readonly buffer Params {
	vec4 player;
	int count;
	float max_speed;
	float dt;
	float pad_t;
	int do_ai;
	float fire_range;
	float attack_range;
	int player_propnum;
	vec4 radii;   // separation, alignment, cohesion
	vec4 weights; // seek, separation, alignment, cohesion
	ivec4 state;  // x: state texture enabled
};
// This step's uploaded records, never written: every invocation reads its
// neighbours' positions and velocities from here.
layout(std430, binding = 3) readonly buffer BoidsIn { Boid boids_in[]; };
layout(rgba32f, binding = 2) writeonly uniform image2D u_state;

vec3 unitOrZero(vec3 v)
{
	float len = length(v);
	return len > 0.0001 ? v / len : vec3(0.0);
}

void main()
{
	int i = int(gl_GlobalInvocationID.x);
	if (i >= count) {
		return;
	}
	Boid b = boids_in[i];
	vec3 pos = b.p.xyz;
	vec3 vel = b.v.xyz;
	vec3 up = b.su.xyz;
	float uplen = length(up);
	up = uplen < 0.001 ? vec3(0.0, 1.0, 0.0) : up / uplen;

	vec3 full = player.xyz - pos;
	float range = length(full);
	vec3 seek = full - up * dot(full, up);
	float d = length(seek);

	if (d > 1.0) {
		vec3 sep = vec3(0.0);
		vec3 alignsum = vec3(0.0);
		vec3 cohsum = vec3(0.0);
		int nalign = 0;
		int ncoh = 0;
		for (int j = 0; j < count; j++) {
			if (j == i) {
				continue;
			}
			vec3 pj = boids_in[j].p.xyz;
			vec3 offset = pos - pj;
			float dist = length(offset);
			if (dist > 0.001 && dist < radii.x) {
				sep += offset / (dist * dist);
			}
			if (dist < radii.y) {
				alignsum += boids_in[j].v.xyz;
				nalign++;
			}
			if (dist < radii.z) {
				cohsum += pj;
				ncoh++;
			}
		}
		vec3 sepdir = unitOrZero(sep);
		vec3 aligndir = nalign > 0 ? unitOrZero(alignsum / float(nalign) - vel) : vec3(0.0);
		vec3 cohdir = ncoh > 0 ? unitOrZero(cohsum / float(ncoh) - pos) : vec3(0.0);
		vec3 seekdir = seek / d;
		vec3 steer = weights.x * seekdir + weights.y * sepdir + weights.z * aligndir + weights.w * cohdir;
		steer -= up * dot(steer, up);
		float steerlen = length(steer);
		steer = steerlen > 0.0001 ? steer / steerlen : seekdir;
		float stepdist = max_speed * dt * 60.0;
		float speed = stepdist > d ? d / (dt * 60.0) : max_speed;
		vel = steer * speed;
		pos += vel * dt * 60.0;
		b.v = vec4(vel, 0.0);
	}
	b.p = vec4(pos, 0.0);

	if (do_ai != 0) {
		b.action_class = 1;
		b.fire_request = 0;
		b.anim_key = 1;
		if (range < fire_range) {
			b.action_class = 2;
			b.fire_request = 1;
			b.anim_key = 2;
		}
		b.jump_request = (range >= 200.0 && range <= 550.0) ? 1 : 0;
		b.surface_request = 1;
		b.target_propnum = player_propnum;
		b.range = vec4(range, 0.0, 0.0, 0.0);
		b.jump_kind = 1;
	}
	boids[i] = b;

	if (state.x != 0) {
		imageStore(u_state, ivec2(i, 0), vec4(b.p.xyz, 0.0));
		imageStore(u_state, ivec2(i, 1), vec4(b.v.xyz, 0.0));
		imageStore(u_state, ivec2(i, 2), vec4(b.su.xyz, 0.0));
		imageStore(u_state, ivec2(i, 3),
			intBitsToFloat(ivec4(b.action_class, b.fire_request, b.target_propnum, b.anim_key)));
		imageStore(u_state, ivec2(i, 4), vec4(b.range.x, 0.0, 0.0, 0.0));
	}
}
)GLSL";

const char *swarmGpuShaderSource(void)
{
	return s_ShaderSource;
}

// [SECTION] probe

static void s_versionFromString(int *major, int *minor)
{
	*major = *minor = 0;
	const GLubyte *text = glGetString ? glGetString(GL_VERSION) : nullptr;
	if (!text) {
		return;
	}
	const char *s = (const char *)text;
	while (*s && (*s < '0' || *s > '9')) {
		s++;
	}
	if (sscanf(s, "%d.%d", major, minor) != 2) {
		*major = *minor = 0;
	}
}

static s32 s_probe(void)
{
	int major = 0, minor = 0;
	if (!gfx_gl_context_version(&major, &minor)) {
		s_versionFromString(&major, &minor);
	}
	if (major < 4 || (major == 4 && minor < 3)) {
		sysLogPrintf(LOG_NOTE,
			SWARM_TAG "GL %d.%d -- compute shaders unavailable; GPU swarm scenario will fall back to CPU seek", major,
			minor);
		return 0;
	}

	gfx_gl_load_group(GFX_GL_COMPUTE, s_ProcLoader);
	// The uploads and readbacks are part of any 4.3 context; without them
	// nothing could reach the shader either.
	if (!glDispatchCompute || !glMemoryBarrier || !glBindBufferBase || !glBufferSubData || !glGetBufferSubData
		|| !glTexSubImage2D || !glGetTexImage) {
		sysLogPrintf(LOG_WARNING,
			SWARM_TAG "GL 4.3 advertised but compute symbol load failed (dispatch=%p barrier=%p bindbase=%p)",
			(void *)glDispatchCompute, (void *)glMemoryBarrier, (void *)glBindBufferBase);
		return 0;
	}
	s_AsyncSymbols = glCopyBufferSubData && glFenceSync && glClientWaitSync && glDeleteSync;
	if (!s_AsyncSymbols) {
		sysLogPrintf(LOG_WARNING,
			SWARM_TAG "async-readback symbols missing (copy=%p fence=%p wait=%p delete=%p); using blocking readback",
			(void *)glCopyBufferSubData, (void *)glFenceSync, (void *)glClientWaitSync, (void *)glDeleteSync);
	}
	s_ImageSymbol = glBindImageTexture != nullptr;
	if (!s_ImageSymbol) {
		sysLogPrintf(LOG_WARNING,
			SWARM_TAG "glBindImageTexture symbol missing -- state-texture mirror disabled (SSBO-only path)");
	}
	sysLogPrintf(LOG_NOTE, SWARM_TAG "compute shaders available (GL %d.%d)", major, minor);
	return 1;
}

static s32 s_availableNow(void)
{
	if (!s_Probed) {
		s_Probed = 1;
		s_Available = s_probe();
	}
	return s_Available;
}

// [SECTION] GPU objects

static bool s_makeProgram(void)
{
	if (s_Program) {
		return true;
	}
	GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
	if (!shader) {
		sysLogPrintf(LOG_WARNING, SWARM_TAG "glCreateShader(GL_COMPUTE_SHADER) returned 0");
		return false;
	}
	const GLchar *src = s_ShaderSource;
	glShaderSource(shader, 1, &src, nullptr);
	glCompileShader(shader);
	char log[1024];
	GLint ok = 0;
	glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
	if (!ok) {
		GLsizei len = 0;
		log[0] = '\0';
		glGetShaderInfoLog(shader, sizeof(log), &len, log);
		sysLogPrintf(LOG_WARNING, SWARM_TAG "compute shader compile failed:\n%s", len > 0 ? log : "(no log)");
		glDeleteShader(shader);
		return false;
	}
	GLuint program = glCreateProgram();
	glAttachShader(program, shader);
	glLinkProgram(program);
	glGetProgramiv(program, GL_LINK_STATUS, &ok);
	glDetachShader(program, shader);
	glDeleteShader(shader);
	if (!ok) {
		GLsizei len = 0;
		log[0] = '\0';
		glGetProgramInfoLog(program, sizeof(log), &len, log);
		sysLogPrintf(LOG_WARNING, SWARM_TAG "compute program link failed:\n%s", len > 0 ? log : "(no log)");
		glDeleteProgram(program);
		return false;
	}
	s_Program = program;
	return true;
}

static GLuint s_makeBuffer(GLsizeiptr bytes)
{
	GLuint name = 0;
	glGenBuffers(1, &name);
	glBindBuffer(GL_SHADER_STORAGE_BUFFER, name);
	glBufferData(GL_SHADER_STORAGE_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
	return name;
}

static GLuint s_makeStateTexture(void)
{
	GLuint name = 0;
	glGenTextures(1, &name);
	if (!name) {
		return 0;
	}
	glBindTexture(GL_TEXTURE_2D, name);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, SWARM_GPU_MAX, SWARM_GPU_STATE_ROWS, 0, GL_RGBA, GL_FLOAT, nullptr);
	return name;
}

/* Makes whatever is not made yet; false when the program is missing. Call
 * with the renderer's bindings saved. */
static bool s_ensureObjects(void)
{
	if (!swarmGpuAvailable() || !s_makeProgram()) {
		return false;
	}
	if (!s_BuffersMade) {
		s_BoidSsbo = s_makeBuffer(SWARM_BUFFER_BYTES);
		s_BoidInSsbo = s_makeBuffer(SWARM_BUFFER_BYTES);
		s_ParamsSsbo = s_makeBuffer(sizeof(swarm_params));
		s_BuffersMade = true;
	}
	if (s_AsyncSymbols && !s_RingMade) {
		for (s32 i = 0; i < SWARM_RING_SLOTS; i++) {
			s_ReadbackRingBuf[i] = s_makeBuffer(SWARM_BUFFER_BYTES);
			s_ReadbackRingFence[i] = nullptr;
			s_ReadbackRingCount[i] = 0;
			s_clearChrnums(s_ReadbackRingChrnum[i]);
		}
		s_RingMade = true;
	}
	if (s_ImageSymbol && !s_StateTexArmed && !s_StateTexFailed) {
		const GLuint a = s_makeStateTexture();
		const GLuint b = s_makeStateTexture();
		if (!a || !b) {
			sysLogPrintf(LOG_WARNING,
				SWARM_TAG "glGenTextures returned 0 (tex[0]=%u tex[1]=%u) -- state-texture mirror disabled", a, b);
			if (a) {
				glDeleteTextures(1, &a);
			}
			if (b) {
				glDeleteTextures(1, &b);
			}
			s_StateTexFailed = true;
		} else {
			s_StateTexA = a;
			s_StateTexB = b;
			s_StateTexReadIdx = 0;
			s_StateTexArmed = 1;
			sysLogPrintf(LOG_NOTE, SWARM_TAG "state-texture mirror armed (2 x RGBA32F %dx5 = %d KB)", SWARM_GPU_MAX,
				SWARM_GPU_MAX * SWARM_GPU_STATE_ROWS * 16 * 2 / 1024);
		}
	}
	return true;
}

// [SECTION] step

/* Fills slot i of the host records from its character and the floor cache. */
static void s_packSlot(s32 i, chrdata *chr)
{
	boid_record *r = &s_BoidScratch[i];
	r->sux = 0.0f;
	r->suy = 1.0f;
	r->suz = 0.0f;
	if (!chr || !chr->prop) {
		return;
	}
	prop *p = chr->prop;
	r->px = p->pos.x;
	r->py = p->pos.y;
	r->pz = p->pos.z;

	swarm_floor_cache_entry *e = &s_FloorCache[i];
	const f32 dx = p->pos.x - e->last_x, dy = p->pos.y - e->last_y, dz = p->pos.z - e->last_z;
	if (e->valid && dx * dx + dy * dy + dz * dz < SWARM_FLOOR_REUSE_DIST_SQ
		&& s_FloorFrameCounter - e->last_frame <= SWARM_FLOOR_REUSE_STEPS) {
		r->sux = e->sux;
		r->suy = e->suy;
		r->suz = e->suz;
		s_PerfReused++;
		return;
	}

	coord up = {{{0.0f, 1.0f, 0.0f}}};
	chrSurfaceLocoSampleFloorNormal(chr, &up);
	u16 floorcol = 0;
	u8 floortype = 0;
	RoomNum floorroom = -1;
	const f32 ground = cdFindGroundInfoAtCyl(&p->pos, chr->radius, p->rooms, &floorcol, &floortype, nullptr,
		&floorroom, nullptr, nullptr);
	e->last_x = p->pos.x;
	e->last_y = p->pos.y;
	e->last_z = p->pos.z;
	e->sux = up.x;
	e->suy = up.y;
	e->suz = up.z;
	e->ground = ground;
	e->floorcol = floorcol;
	e->floortype = floortype;
	e->floorroom = floorroom;
	e->last_frame = s_FloorFrameCounter;
	e->valid = 1;
	r->sux = up.x;
	r->suy = up.y;
	r->suz = up.z;
	s_PerfSampled++;
}

static void s_dispatch(const coord *player_pos, s32 count, s32 method, s32 player_propnum)
{
	const s32 mirror = s_StateTexArmed && s_ImageSymbol;
	swarm_params params = {};
	if (player_pos) {
		params.player_x = player_pos->x;
		params.player_y = player_pos->y;
		params.player_z = player_pos->z;
	}
	params.count = count;
	params.max_speed = SWARM_MAX_SPEED;
	params.dt = 1.0f / 60.0f;
	params.do_ai = method == 2;
	params.fire_range = SWARM_FIRE_RANGE;
	params.attack_range = 1500.0f;
	params.player_propnum = player_propnum;
	params.boid_sep_radius = 90.0f;
	params.boid_align_radius = 200.0f;
	params.boid_coh_radius = 300.0f;
	params.boid_seek_weight = 1.6f;
	params.boid_sep_weight = 1.0f;
	params.boid_align_weight = 0.4f;
	params.boid_coh_weight = 0.3f;
	params.state_tex_enable = mirror;

	const GLsizeiptr bytes = (GLsizeiptr)count * (GLsizeiptr)sizeof(boid_record);
	glBindBuffer(GL_SHADER_STORAGE_BUFFER, s_BoidSsbo);
	glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, bytes, s_BoidScratch);
	glBindBuffer(GL_SHADER_STORAGE_BUFFER, s_BoidInSsbo);
	glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, bytes, s_BoidScratch);
	glBindBuffer(GL_SHADER_STORAGE_BUFFER, s_ParamsSsbo);
	glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof(params), &params);

	glUseProgram(s_Program);
	glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, s_BoidSsbo);
	glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, s_ParamsSsbo);
	glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, s_BoidInSsbo);
	if (mirror) {
		const GLuint write = s_StateTexReadIdx == 1 ? s_StateTexA : s_StateTexB;
		glBindImageTexture(2, write, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
	}
	glDispatchCompute((GLuint)((count + SWARM_GROUP_SIZE - 1) / SWARM_GROUP_SIZE), 1, 1);
	// The copies and reads that follow see the shader's writes only past a
	// barrier for their own kind of access, too.
	glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT
		| GL_TEXTURE_UPDATE_BARRIER_BIT | GL_PIXEL_BUFFER_BARRIER_BIT);
	if (mirror) {
		s_StateTexReadIdx ^= 1;
	}
}

/* Reads back what this step may consume into the host records and list;
 * returns the number of slots consumed. */
static s32 s_readBack(chrdata **chrs, s32 count)
{
	if (!(s_AsyncSymbols && s_RingMade)) {
		glBindBuffer(GL_SHADER_STORAGE_BUFFER, s_BoidSsbo);
		glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, (GLsizeiptr)count * (GLsizeiptr)sizeof(boid_record),
			s_BoidScratch);
		for (s32 i = 0; i < count; i++) {
			s_ScratchChrnum[i] = chrs[i] && chrs[i]->chrnum >= 0 ? chrs[i]->chrnum : -1;
		}
		return count;
	}

	s32 consumed = 0;
	const s32 other = (s_ReadbackWriteIdx + 1) % SWARM_RING_SLOTS;
	if (s_ReadbackRingFence[other]) {
		GLenum status = glClientWaitSync(s_ReadbackRingFence[other], 0, 0);
		if (status != GL_ALREADY_SIGNALED && status != GL_CONDITION_SATISFIED && count <= SWARM_BLOCKING_WAIT_MAX) {
			status = glClientWaitSync(s_ReadbackRingFence[other], GL_SYNC_FLUSH_COMMANDS_BIT, SWARM_WAIT_NS);
		}
		if (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED) {
			consumed = s_ReadbackRingCount[other];
			glBindBuffer(GL_COPY_READ_BUFFER, s_ReadbackRingBuf[other]);
			glGetBufferSubData(GL_COPY_READ_BUFFER, 0, (GLsizeiptr)consumed * (GLsizeiptr)sizeof(boid_record),
				s_BoidScratch);
			memcpy(s_ScratchChrnum, s_ReadbackRingChrnum[other], sizeof(s_ScratchChrnum));
			glDeleteSync(s_ReadbackRingFence[other]);
			s_ReadbackRingFence[other] = nullptr;
			s_ReadbackRingCount[other] = 0;
		}
	}

	const s32 cur = s_ReadbackWriteIdx;
	if (s_ReadbackRingFence[cur]) {
		glDeleteSync(s_ReadbackRingFence[cur]);
	}
	glBindBuffer(GL_COPY_READ_BUFFER, s_BoidSsbo);
	glBindBuffer(GL_COPY_WRITE_BUFFER, s_ReadbackRingBuf[cur]);
	glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
		(GLsizeiptr)count * (GLsizeiptr)sizeof(boid_record));
	s_ReadbackRingFence[cur] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
	s_ReadbackRingCount[cur] = count;
	s_clearChrnums(s_ReadbackRingChrnum[cur]);
	for (s32 i = 0; i < count; i++) {
		s_ReadbackRingChrnum[cur][i] = chrs[i] && chrs[i]->chrnum >= 0 ? chrs[i]->chrnum : -1;
	}
	s_ReadbackWriteIdx = (s_ReadbackWriteIdx + 1) % SWARM_RING_SLOTS;
	return consumed;
}

struct SwarmAiCounts {
	s32 idle, seek, attack, fire, jump, surface, seen;
	f32 rmin, rsum, rmax;
	s32 fireslots[8], nfire;
};

static void s_stepAndApplyNow(coord *player_pos, chrdata **chrs, s32 count, s32 method, s32 player_propnum)
{
	if (!swarmGpuAvailable() || count <= 0 || !chrs) {
		return;
	}
	if (count > SWARM_GPU_MAX) {
		count = SWARM_GPU_MAX;
	}
	SavedGl saved;
	if (!s_ensureObjects()) {
		return;
	}

	// 1. and 2.
	s_FloorFrameCounter++;
	s_PerfSampled = 0;
	s_PerfReused = 0;
	memset(s_BoidScratch, 0, sizeof(boid_record) * (size_t)count);
	for (s32 i = 0; i < count; i++) {
		s_packSlot(i, chrs[i]);
	}

	// 3. and 4.
	s_dispatch(player_pos, count, method, player_propnum);
	const s32 consumed = s_readBack(chrs, count);

	// 5. Results of slots beyond this step's count have no character here.
	const s32 limit = consumed < count ? consumed : count;
	SwarmAiCounts ai = {};
	s32 applied = 0;
	f32 vmax = 0.0f, vsum = 0.0f;
	for (s32 i = 0; i < limit; i++) {
		chrdata *chr = chrs[i];
		if (!chr || !chr->prop || chr->chrnum < 0 || !chr->model || chr->chrnum != s_ScratchChrnum[i]) {
			continue;
		}
		const boid_record *r = &s_BoidScratch[i];
		coord pos = {{{r->px, r->py, r->pz}}};
		const f32 h2 = r->vx * r->vx + r->vz * r->vz;
		const f32 facing = h2 > 0.001f ? atan2f(r->vx, r->vz) * (180.0f / (f32)M_PI) : 0.0f;
		if (chr->actiontype != SWARM_ACTIONTYPE_NOMOVE) {
			const swarm_floor_cache_entry *e = &s_FloorCache[i];
			if (e->valid) {
				chrSetPosWithCachedGround(chr, &pos, chr->prop->rooms, facing, e->ground, e->floorcol, e->floortype,
					e->floorroom);
			} else {
				chrSetPos(chr, &pos, chr->prop->rooms, facing, 1);
			}
		}
		const f32 speed = sqrtf(r->vx * r->vx + r->vy * r->vy + r->vz * r->vz);
		vmax = speed > vmax ? speed : vmax;
		vsum += speed;
		applied++;

		// 6.
		if (method != 2) {
			continue;
		}
		ai.idle += r->action_class == 0;
		ai.seek += r->action_class == 1;
		ai.attack += r->action_class == 2;
		ai.fire += r->fire_request != 0;
		ai.jump += r->jump_request != 0;
		ai.surface += r->surface_request != 0;
		const f32 range = r->range_to_target;
		ai.rmin = ai.seen == 0 || range < ai.rmin ? range : ai.rmin;
		ai.rmax = ai.seen == 0 || range > ai.rmax ? range : ai.rmax;
		ai.rsum += range;
		ai.seen++;
		if (r->fire_request && ai.nfire < 8) {
			ai.fireslots[ai.nfire++] = i;
		}
		if (i == 0) {
			s_AiPhase++;
		}
		if (((i ^ s_AiPhase) & 3) == 0) {
			const f32 vel[3] = {r->vx, r->vy, r->vz};
			swarmTestApplyMovementIntent(chr, i, r->target_propnum, r->jump_request, r->surface_request, range, vel);
			swarmTestApplyAiDecision(chr, i, r->target_propnum, r->action_class, r->fire_request, r->anim_key);
		}
	}
	s_LastConsumed = consumed;
	s_LastApplied = applied;

	// 7.
	const s32 fired = method == 2 ? swarmTestGetAndResetGpuAiFireCount() : 0;
	if (s_FloorFrameCounter % SWARM_LOG_INTERVAL == 0) {
		const s32 total = s_PerfSampled + s_PerfReused;
		sysLogPrintf(LOG_NOTE,
			"BENCHMARK.SWARM.GPU.PERF: count=%d sampled=%d reused=%d hit_pct=%.1f pre_pass_raycasts=%d "
			"chrsetpos_raycasts=%d total_raycasts=%d drift_cm=%.1f max_age_frames=%d",
			count, s_PerfSampled, s_PerfReused, total > 0 ? s_PerfReused * 100.0 / total : 0.0, 2 * s_PerfSampled, 0,
			2 * s_PerfSampled, 60.0, 10);
	}
	if (++s_VelCounter >= SWARM_LOG_INTERVAL) {
		s_VelCounter = 0;
		const f32 avg = applied > 0 ? vsum / applied : 0.0f;
		sysLogPrintf(LOG_NOTE,
			"BENCHMARK.SWARM.GPU.VEL: count=%d active=%d max_unit_per_frame=%.2f avg_unit_per_frame=%.2f "
			"max_cm_per_sec=%.0f avg_cm_per_sec=%.0f max_speed_cap=%.1f",
			count, applied, vmax, avg, vmax * 60.0, avg * 60.0, SWARM_MAX_SPEED);
	}
	if (method == 2 && s_FloorFrameCounter % SWARM_LOG_INTERVAL == 0) {
		sysLogPrintf(LOG_NOTE,
			"BENCHMARK.SWARM.GPU.AI: count=%d idle=%d seek=%d attack=%d fire_req=%d jump_req=%d surface_req=%d "
			"fire_applied_lastframe=%d range_min=%.0f avg=%.0f max=%.0f fire_range=%.0f target_propnum=%d",
			count, ai.idle, ai.seek, ai.attack, ai.fire, ai.jump, ai.surface, fired, ai.seen ? ai.rmin : 0.0f,
			ai.seen ? ai.rsum / ai.seen : 0.0f, ai.seen ? ai.rmax : 0.0f, SWARM_FIRE_RANGE, player_propnum);
		for (s32 k = 0; k < ai.nfire; k++) {
			const s32 i = ai.fireslots[k];
			const boid_record *r = &s_BoidScratch[i];
			sysLogPrintf(LOG_NOTE,
				"BENCHMARK.SWARM.GPU.AI.FIRE: slot=%d chrnum=%d range=%.1f target_propnum=%d anim_key=%d", i,
				chrs[i]->chrnum, r->range_to_target, r->target_propnum, r->anim_key);
		}
	}

	// 8.
	if (g_NetMode == 1 && !g_NetDedicated && netSendGpuSwarmState) {
		netSendGpuSwarmState();
	}
}

SwarmGpuStepCounts swarmGpuLastStepCounts(void)
{
	return {s_PerfSampled, s_PerfReused, s_LastConsumed, s_LastApplied};
}

// [SECTION] invalidation

static void s_invalidateReadbackNow(void)
{
	if (!glDeleteSync) {
		return;
	}
	for (s32 i = 0; i < SWARM_RING_SLOTS; i++) {
		if (s_ReadbackRingFence[i]) {
			glDeleteSync(s_ReadbackRingFence[i]);
			s_ReadbackRingFence[i] = nullptr;
		}
		s_ReadbackRingCount[i] = 0;
		s_clearChrnums(s_ReadbackRingChrnum[i]);
	}
	s_clearChrnums(s_ScratchChrnum);
}

void swarmGpuInvalidateFloorCache(void)
{
	memset(s_FloorCache, 0, sizeof(s_FloorCache));
}

// [SECTION] state texture

static s32 s_readbackTextureRowsNow(s32 row_start, s32 row_count, f32 *out_buf, s32 out_capacity)
{
	if (!out_buf || row_count <= 0 || row_start < 0 || row_count > SWARM_GPU_STATE_ROWS
		|| row_start > SWARM_GPU_STATE_ROWS - row_count || out_capacity < row_count * SWARM_GPU_ROW_FLOATS) {
		return 0;
	}
	if (!swarmGpuAvailable()) {
		return 0;
	}
	SavedGl saved;
	if (!s_ensureObjects() || !s_StateTexArmed) {
		return 0;
	}
	// The texture written last is the one readers see.
	glBindTexture(GL_TEXTURE_2D, s_StateTexReadIdx == 0 ? s_StateTexA : s_StateTexB);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glPixelStorei(GL_PACK_ROW_LENGTH, 0);
	glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, s_StateHost);
	memcpy(out_buf, &s_StateHost[(size_t)row_start * SWARM_GPU_ROW_FLOATS],
		sizeof(f32) * (size_t)row_count * SWARM_GPU_ROW_FLOATS);
	return row_count * SWARM_GPU_MAX;
}

static void s_applyRemoteStateNow(const f32 *raw_rgba32f_buf, s32 count, s32 chunk_start, size_t buf_bytes)
{
	if (!raw_rgba32f_buf || count <= 0 || chunk_start < 0 || count > SWARM_GPU_MAX
		|| chunk_start > SWARM_GPU_MAX - count) {
		return;
	}
	// Any peer can send this: its size and values are checked before they reach the texture.
	const size_t floats = (size_t)SWARM_GPU_STATE_ROWS * (size_t)count * 4;
	if (buf_bytes < floats * sizeof(f32)) {
		sysLogPrintf(LOG_WARNING, SWARM_TAG "remote swarm state refused: %zu bytes for %d characters (need %zu)",
			buf_bytes, count, floats * sizeof(f32));
		return;
	}
	for (size_t i = 0; i < floats; i++) {
		if (!isfinite(raw_rgba32f_buf[i])) {
			sysLogPrintf(LOG_WARNING, SWARM_TAG "remote swarm state refused: non-finite value at float %zu", i);
			return;
		}
	}
	if (!swarmGpuAvailable()) {
		return;
	}
	SavedGl saved;
	if (!s_ensureObjects() || !s_StateTexArmed) {
		return;
	}
	glBindTexture(GL_TEXTURE_2D, s_StateTexReadIdx == 0 ? s_StateTexA : s_StateTexB);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
	for (s32 row = 0; row < SWARM_GPU_STATE_ROWS; row++) {
		glTexSubImage2D(GL_TEXTURE_2D, 0, chunk_start, row, count, 1, GL_RGBA, GL_FLOAT,
			raw_rgba32f_buf + (size_t)row * (size_t)count * 4);
	}
}

// [SECTION] on the GL context
// The swarm calls GL itself: where the renderer draws on its render thread,
// each entry point waits for the frame recorded so far and runs with the
// context.

s32 swarmGpuAvailable(void)
{
	s32 r = 0;
	gfxGlWithContext([&] { r = s_availableNow(); });
	return r;
}

void swarmGpuStepAndApply(coord *player_pos, chrdata **chrs, s32 count, s32 method, s32 player_propnum)
{
	gfxGlWithContext([&] { s_stepAndApplyNow(player_pos, chrs, count, method, player_propnum); });
}

void swarmGpuInvalidateReadback(void)
{
	gfxGlWithContext([] { s_invalidateReadbackNow(); });
}

s32 swarmGpuReadbackTextureRows(s32 row_start, s32 row_count, f32 *out_buf, s32 out_capacity)
{
	s32 r = 0;
	gfxGlWithContext([&] { r = s_readbackTextureRowsNow(row_start, row_count, out_buf, out_capacity); });
	return r;
}

void swarmGpuApplyRemoteState(const f32 *raw_rgba32f_buf, s32 count, s32 chunk_start, size_t buf_bytes)
{
	gfxGlWithContext([&] { s_applyRemoteStateNow(raw_rgba32f_buf, count, chunk_start, buf_bytes); });
}

// [SECTION] test hooks

void swarmGpuSetProcLoader(GfxGlProcLoader load)
{
	s_ProcLoader = load ? load : gfx_sdl_gl_get_proc_address;
}

void swarmGpuResetForTest(void)
{
	s_Probed = s_Available = 0;
	s_AsyncSymbols = s_ImageSymbol = false;
	s_Program = s_BoidSsbo = s_BoidInSsbo = s_ParamsSsbo = 0;
	s_BuffersMade = s_RingMade = s_StateTexFailed = false;
	for (s32 i = 0; i < SWARM_RING_SLOTS; i++) {
		s_ReadbackRingBuf[i] = 0;
		s_ReadbackRingFence[i] = nullptr;
		s_ReadbackRingCount[i] = 0;
		s_clearChrnums(s_ReadbackRingChrnum[i]);
	}
	s_ReadbackWriteIdx = 0;
	s_clearChrnums(s_ScratchChrnum);
	s_StateTexA = s_StateTexB = 0;
	s_StateTexArmed = s_StateTexReadIdx = 0;
	memset(s_FloorCache, 0, sizeof(s_FloorCache));
	s_FloorFrameCounter = s_PerfSampled = s_PerfReused = s_VelCounter = s_AiPhase = 0;
	s_LastConsumed = s_LastApplied = 0;
}
