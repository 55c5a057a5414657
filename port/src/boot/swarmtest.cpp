/*
 * The swarm stress test's modes, its size ladder, where its bots are placed
 * around the player and how big they are, the leap gate and the fallback
 * seek's step. The bots' visibility mode is read
 * by the characters' line-of-sight test for every swarm bot.
 */
#include "swarmtest.h"
#include "swarmtest_internal.h"

#include <math.h>
#include <stdio.h>

#include "game/chr.h"
#include "system.h"

namespace {

swarm_team_mode_t s_TeamMode = SWARM_TEAMS_SIMS_VS_PLAYERS;
swarm_vis_mode_t s_VisMode = SWARM_VIS_ALWAYS_SEE;
swarm_spawn_strategy_t s_SpawnStrategy = SWARM_SPAWN_RING;

constexpr f32 kTwoPi = 6.28318530717958647692f;
constexpr s32 kLeapsPerFrame = 24;
constexpr f32 kSeekStep = 5.0f;

// The leap gate's frame and the leaps granted in it.
s32 s_Frame = -1;
s32 s_Used = 0;

} // namespace

const s32 SWARM_TEST_CYCLE[SWARM_LADDER_STEPS] = {
	4, 8, 16, 32, 48, 64, 128, 256, 512, 768, 1024, 1280, 1536, 1792, 2048, 2304, 2560, 2816, 3072, 3328, 3584, 3840,
	4096,
};

s32 swarmLadderStep(s32 idx, s32 dir)
{
	return ((idx + dir) % SWARM_LADDER_STEPS + SWARM_LADDER_STEPS) % SWARM_LADDER_STEPS;
}

void swarmLadderLine(char *out, size_t size)
{
	if (!out || size == 0) {
		return;
	}
	s32 n = snprintf(out, size, "TESTSCEN.SWARM.LADDER: STEPS=%d entries=[", SWARM_LADDER_STEPS);
	for (s32 i = 0; i < SWARM_LADDER_STEPS && n >= 0 && (size_t)n < size; i++) {
		n += snprintf(out + n, size - (size_t)n, i ? ",%d" : "%d", SWARM_TEST_CYCLE[i]);
	}
	if (n >= 0 && (size_t)n < size) {
		snprintf(out + n, size - (size_t)n, "]");
	}
}

coord swarmRingPosition(s32 i, s32 count, const coord &player)
{
	const s32 ring = i / SWARM_RING_SIZE;
	const f32 radius = 600.0f + 200.0f * (f32)ring;
	// Full rings hold 24; the last one spreads what is left evenly.
	s32 inRing = SWARM_RING_SIZE;
	if ((ring + 1) * SWARM_RING_SIZE > count) {
		inRing = count - SWARM_RING_SIZE * ring;
		if (inRing <= 0) {
			inRing = SWARM_RING_SIZE;
		}
	}
	const f32 angle = (f32)(i % SWARM_RING_SIZE) / (f32)inRing * kTwoPi;
	coord out;
	out.x = player.x + cosf(angle) * radius;
	out.y = player.y;
	out.z = player.z + sinf(angle) * radius;
	return out;
}

coord swarmJitterPosition(s32 slot, s32 lvframe60, s32 attempt, const coord &player)
{
	// The hash wraps at 32 bits, unsigned.
	const u32 h = (u32)slot * 2654435761u + (u32)lvframe60 * 374761393u + (u32)attempt * 668265263u;
	const f32 angle = (f32)(h & 1023u) * kTwoPi / 1024.0f;
	const f32 radius = (f32)((h >> 10) & 127u) + 30.0f;
	coord out;
	out.x = player.x + cosf(angle) * radius;
	out.y = player.y;
	out.z = player.z + sinf(angle) * radius;
	return out;
}

SwarmBotSize swarmBotSizeFromDraw(u32 draw)
{
	// Squared, so small bots are the more frequent: 0.35 <= s < 0.65.
	const f32 x = (f32)((f64)draw / 4294967296.0);
	SwarmBotSize size;
	size.scale = x * x * 0.3f + 0.35f;
	size.radius = (f32)(s32)(30.0f * size.scale);
	if (size.radius < 4.0f) {
		size.radius = 4.0f;
	}
	size.height = (f32)(s32)(185.0f * size.scale);
	if (size.height < 24.0f) {
		size.height = 24.0f;
	}
	return size;
}

s32 swarmSkjumpStartAllowed(s32 slot, s32 lvframe60, s32 count)
{
	// Bigger swarms try less often each, so leaps spread over the frames.
	const s32 span = count <= 16 ? 4 : count <= 128 ? 8 : 16;
	if (lvframe60 != s_Frame) {
		s_Frame = lvframe60;
		s_Used = 0;
	}
	if ((slot + lvframe60) % span != 0 || s_Used >= kLeapsPerFrame) {
		return 0;
	}
	s_Used++;
	return 1;
}

f32 swarmSurfaceHorizUp(const f32 up[3])
{
	return fabsf(up[0]) + fabsf(up[2]);
}

s32 swarmSeekStep(const coord &pos, const coord &player, coord *out, f32 *headingDeg)
{
	const f32 dx = player.x - pos.x;
	const f32 dz = player.z - pos.z;
	const f32 d2 = dx * dx + dz * dz;
	if (d2 < 1.0f) {
		return 0;
	}
	const f32 dist = sqrtf(d2);
	const f32 step = dist < kSeekStep ? dist : kSeekStep;
	out->x = pos.x + dx / dist * step;
	out->y = pos.y;
	out->z = pos.z + dz / dist * step;
	f32 heading = atan2f(dx, dz) * (360.0f / kTwoPi);
	if (heading < 0.0f) {
		heading += 360.0f;
	}
	*headingDeg = heading;
	return 1;
}

const char *swarmVisModeName(swarm_vis_mode_t mode)
{
	switch (mode) {
	case SWARM_VIS_NORMAL:
		return "NORMAL";
	case SWARM_VIS_ALWAYS_SEE:
		return "ALWAYS_SEE";
	case SWARM_VIS_INVISIBLE:
		return "INVISIBLE";
	}
	return "?";
}

void swarmTestCycleVisMode(void)
{
	s_VisMode = (swarm_vis_mode_t)(((s32)s_VisMode + 1) % 3);
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: visibility mode -> %s", swarmVisModeName(s_VisMode));
}

void swarmTestResetModesForTest(void)
{
	s_TeamMode = SWARM_TEAMS_SIMS_VS_PLAYERS;
	s_VisMode = SWARM_VIS_ALWAYS_SEE;
	s_SpawnStrategy = SWARM_SPAWN_RING;
	s_Frame = -1;
	s_Used = 0;
}

extern "C" {

s32 swarmTestIsSwarmChr(struct chrdata *chr)
{
	return chr && (chr->hidden & SWARM_CHR_HIDDEN_MARK) ? 1 : 0;
}

void swarmTestSetTeamMode(s32 mode)
{
	if (mode == SWARM_TEAMS_SIMS_VS_PLAYERS || mode == SWARM_TEAMS_TWO_TEAMS_PLUS_PLAYER) {
		s_TeamMode = (swarm_team_mode_t)mode;
	}
}

void swarmTestSetSpawnStrategy(s32 strategy)
{
	if (strategy == SWARM_SPAWN_RING || strategy == SWARM_SPAWN_VOLUME) {
		s_SpawnStrategy = (swarm_spawn_strategy_t)strategy;
	}
}

swarm_team_mode_t swarmTestGetTeamMode(void)
{
	return s_TeamMode;
}

swarm_spawn_strategy_t swarmTestGetSpawnStrategy(void)
{
	return s_SpawnStrategy;
}

u32 swarmTestGetVisMode(void)
{
	return (u32)s_VisMode;
}

} // extern "C"
