/*
 * The GPU swarm on llvmpipe under Xvfb: characters standing on the fixture
 * stage's floor (its five box rooms and their collision mesh), stepped by
 * the compute shader and compared with a numpy reference of one step
 * (tests/fixtures/swarm_ref.py); the one-step-late readback, the slots'
 * character check, the AI fields, the state texture's rows, a client's
 * received state, the invalidations and the 60-step log lines.
 *
 * The swarm test's behaviour hooks are the test's own here (strong
 * definitions over the weak stand-ins) and record what each slot was handed.
 * The surface is the characters' own floor sample: the test lays floor tiles
 * under the stage's rooms, 2 below the characters' feet, and a small tilted
 * tile under each character of the layout whose up is tilted.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/chr.h"
#include "game/chr_surfaceloco.h"
#include "game/prop.h"
#include "gfx_gl_fixture.h"
#include "gfx_gl_loader.h"
#include "lib/mesh.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "tilebuilder.h"
#include "world/stage_world_env.h"
#include "swarm_gpu.h"
#include "swarm_gpu_internal.h"

namespace {

struct Handed {
	s32 target = -99, jump = -1, surface = -1, action = -1, fire = -1, anim = -1;
	f32 range = -1;
	int times = 0;
};
std::map<s32, Handed> s_handed;
s32 s_fired;

} // namespace

extern "C" s32 swarmTestApplyMovementIntent(chrdata *chr, s32 slot, s32 target_propnum, s32 jump_request,
	s32 surface_request, f32 range, const f32 *velocity)
{
	(void)chr;
	(void)velocity;
	Handed &h = s_handed[slot];
	h.target = target_propnum;
	h.jump = jump_request;
	h.surface = surface_request;
	h.range = range;
	return 1;
}

extern "C" s32 swarmTestApplyAiDecision(chrdata *chr, s32 slot, s32 target_propnum, s32 action_class,
	s32 fire_request, s32 anim_key)
{
	(void)chr;
	(void)target_propnum;
	Handed &h = s_handed[slot];
	h.action = action_class;
	h.fire = fire_request;
	h.anim = anim_key;
	h.times++;
	return 1;
}

extern "C" s32 swarmTestGetAndResetGpuAiFireCount(void)
{
	const s32 n = s_fired;
	s_fired = 0;
	return n;
}

namespace {

nlohmann::json swarmRef(int seed, int count)
{
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/swarm_ref.py "
		+ std::to_string(seed) + " " + std::to_string(count);
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char buf[65536];
	size_t n;
	while (p && (n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	if (!p || pclose(p) != 0) {
		ADD_FAILURE() << "swarm_ref.py failed: " << out;
		return nlohmann::json::object();
	}
	return nlohmann::json::parse(out);
}

int s_groups;
PFNGLDISPATCHCOMPUTEPROC s_realDispatch;

void APIENTRY s_countingDispatch(GLuint x, GLuint y, GLuint z)
{
	s_groups += (int)x;
	s_realDispatch(x, y, z);
}

std::vector<f32> readState()
{
	std::vector<f32> out(SWARM_GPU_STATE_ROWS * SWARM_GPU_ROW_FLOATS);
	EXPECT_EQ(swarmGpuReadbackTextureRows(0, 5, out.data(), (s32)out.size()), 20480);
	return out;
}

f32 texel(const std::vector<f32> &state, int row, int column, int k)
{
	return state[(size_t)row * SWARM_GPU_ROW_FLOATS + (size_t)column * 4 + (size_t)k];
}

s32 texelInt(const std::vector<f32> &state, int row, int column, int k)
{
	const f32 f = texel(state, row, column, k);
	s32 v;
	memcpy(&v, &f, 4);
	return v;
}

class SwarmGl : public GfxGl {
protected:
	std::unique_ptr<StageWorldEnv> env;
	std::vector<chrdata> chrs;
	std::vector<prop> props;
	std::vector<chrdata *> list;
	/* The characters' body: a bare position root, which placement moves and nothing else reads. */
	modelrodata rootdata = {};
	modelnode root = {};
	modeldef bodydef = {};
	struct model body = {};
	qvtest::TileBuilder tiles;
	coord player = {{{1700, 40, 100}}};

	void SetUp() override
	{
		GfxGl::SetUp();
		if (IsSkipped()) {
			return;
		}
		swarmGpuResetForTest();
		s_handed.clear();
		env = std::make_unique<StageWorldEnv>();
		root.type = MODELNODETYPE_POSITION;
		root.rodata = &rootdata;
		bodydef.rootnode = &root;
		body.definition = &bodydef;
		body.scale = 1;
		floors({});
		colmesh mesh = {};
		mesh.tris = env->tris.data();
		mesh.numtris = (s32)env->tris.size();
		meshWorldInit();
		meshWorldAddMesh(&mesh, nullptr);
		meshWorldFinalize();
	}

	void TearDown() override
	{
		GfxGl::TearDown();
		if (qvgl_glDispatchCompute == s_countingDispatch) {
			qvgl_glDispatchCompute = s_realDispatch;
		}
		meshWorldShutdown();
		qvtest::TileBuilder::uninstall();
		env.reset();
	}

	/*
	 * Floor tiles for the stage's five rooms (x 1000 wide each, z -500 to 500) at y -2, and for each tilted
	 * position a float tile 1 square, 1 below it, in the plane of its up: the nearest floor under it there.
	 */
	void floors(const std::vector<std::pair<coord, coord>> &tilted)
	{
		tiles = qvtest::TileBuilder();
		tiles.room();
		for (int r = 1; r <= 5; r++) {
			qvtest::GeoList &list = tiles.room();
			for (const auto &[at, up] : tilted) {
				if (1 + (int)(at.x / 1000) != r) {
					continue;
				}
				std::vector<qvtest::V3f> corners;
				for (const auto &[dx, dz] : {std::pair{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}}) {
					corners.push_back({at.x + dx, at.y - 1 - (up.x * dx + up.z * dz) / up.y, at.z + dz});
				}
				list.tileF(0x1, corners);
			}
			qvtest::sceneFlatFloor(list, 1000.0f * r - 500, 0, 500, -2);
		}
		tiles.install();
	}

	/* n characters on the floor at the given positions (numbers 100 + i). */
	void characters(const std::vector<coord> &at)
	{
		const size_t n = at.size();
		chrs.assign(n, chrdata{});
		props.assign(n, prop{});
		list.assign(n, nullptr);
		for (size_t i = 0; i < n; i++) {
			chrs[i].chrnum = (s16)(100 + i);
			chrs[i].prop = &props[i];
			chrs[i].model = &body;
			chrs[i].radius = 20;
			props[i].chr = &chrs[i];
			props[i].pos = at[i];
			props[i].rooms[0] = (RoomNum)(1 + (int)(at[i].x / 1000));
			props[i].rooms[1] = -1;
			list[i] = &chrs[i];
		}
	}

	void step(s32 method = 1)
	{
		swarmGpuStepAndApply(&player, list.data(), (s32)list.size(), method, 7);
		// The GPU has finished before the next step looks at its fence.
		glFinish();
	}

	void countGroups()
	{
		ASSERT_EQ(swarmGpuAvailable(), 1);
		s_realDispatch = qvgl_glDispatchCompute;
		qvgl_glDispatchCompute = s_countingDispatch;
		s_groups = 0;
	}
};

// [SECTION] probe and objects

TEST_F(SwarmGl, TheProbeAnswersOneOnceAndTheMirrorIsArmedOnFirstUse)
{
	LogMark mark;
	EXPECT_EQ(swarmGpuAvailable(), 1);
	EXPECT_EQ(swarmGpuAvailable(), 1);
	EXPECT_EQ(mark.count("BENCHMARK.SWARM.GPU: compute shaders available (GL 4.5)"), 1u);
	EXPECT_EQ(mark.count("symbol"), 0u) << "every entry point found";
	characters({{{{1000, 0, 0}}}});
	step();
	step();
	EXPECT_EQ(mark.count("BENCHMARK.SWARM.GPU: state-texture mirror armed (2 x RGBA32F 4096x5 = 640 KB)"), 1u);
	EXPECT_EQ(mark.count("failed"), 0u);
}

TEST_F(SwarmGl, SixtyFiveCharactersDispatchTwoGroupsAndFiveThousandAreCutTo4096)
{
	countGroups();
	std::vector<coord> at;
	for (int i = 0; i < 65; i++) {
		at.push_back({{{500.0f + 10.0f * i, 0, 0}}});
	}
	characters(at);
	step();
	EXPECT_EQ(s_groups, 2);

	at.clear();
	for (int i = 0; i < 5000; i++) {
		at.push_back({{{100.0f + (float)(i % 80) * 60.0f, 0, -450.0f + (float)(i / 80) * 14.0f}}});
	}
	characters(at);
	s_groups = 0;
	swarmGpuInvalidateReadback();
	swarmGpuInvalidateFloorCache();
	step();
	EXPECT_EQ(s_groups, 64);
	step();
	EXPECT_EQ(swarmGpuLastStepCounts().consumed, 4096);
	EXPECT_EQ(swarmGpuLastStepCounts().applied, 4096);
	EXPECT_EQ(props[4096].pos.x, at[4096].x) << "past the cap nothing moves";
	EXPECT_NE(props[4095].pos.x, at[4095].x);
}

// [SECTION] one step against the reference

TEST_F(SwarmGl, OneStepMatchesTheReferenceOneStepLate)
{
	for (int count : {65, 300}) {
		SCOPED_TRACE(count);
		swarmGpuInvalidateReadback();
		swarmGpuInvalidateFloorCache();
		s_handed.clear();
		const nlohmann::json ref = swarmRef(count, count);
		ASSERT_EQ(ref["chars"].size(), (size_t)count);
		player = {{{ref["player"][0].get<f32>(), ref["player"][1].get<f32>(), ref["player"][2].get<f32>()}}};
		std::vector<coord> at;
		for (const auto &c : ref["chars"]) {
			at.push_back({{{c["pos"][0].get<f32>(), c["pos"][1].get<f32>(), c["pos"][2].get<f32>()}}});
		}
		characters(at);
		// The layout's tilted ups become tiles under those characters; the zero up finds the level floor,
		// as the reference takes it.
		std::vector<std::pair<coord, coord>> tilted;
		std::vector<coord> want;
		for (int i = 0; i < count; i++) {
			const auto &u = ref["chars"][i]["up"];
			const coord up = {{{u[0].get<f32>(), u[1].get<f32>(), u[2].get<f32>()}}};
			const f32 len = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z);
			const bool tilt = len > 0.001f && (up.x != 0 || up.z != 0);
			if (tilt) {
				tilted.push_back({at[i], up});
			}
			want.push_back(tilt ? coord{{{up.x / len, up.y / len, up.z / len}}} : coord{{{0, 1, 0}}});
		}
		ASSERT_GT(tilted.size(), (size_t)count / 10);
		floors(tilted);
		for (int i = 0; i < count; i++) {
			coord n;
			ASSERT_EQ(chrSurfaceLocoSampleFloorNormal(&chrs[i], &n), 1) << i;
			ASSERT_NEAR(n.x, want[i].x, 1e-5) << i;
			ASSERT_NEAR(n.y, want[i].y, 1e-5) << i;
			ASSERT_NEAR(n.z, want[i].z, 1e-5) << i;
		}

		GLint programBefore = -1;
		glGetIntegerv(GL_CURRENT_PROGRAM, &programBefore);
		step(2);
		GLint programAfter = -2;
		glGetIntegerv(GL_CURRENT_PROGRAM, &programAfter);
		EXPECT_EQ(programBefore, programAfter) << "the renderer's program is back in place";
		EXPECT_EQ(swarmGpuLastStepCounts().applied, 0) << "the first asynchronous step applies nothing";
		for (int i = 0; i < count; i++) {
			ASSERT_EQ(props[i].pos.x, at[i].x) << i;
		}
		step(2);
		EXPECT_EQ(swarmGpuLastStepCounts().applied, count);
		const std::vector<f32> state = readState();
		int moved = 0;
		for (int i = 0; i < count; i++) {
			const auto &o = ref["out"][i];
			SCOPED_TRACE(i);
			EXPECT_NEAR(props[i].pos.x, o["p"][0].get<double>(), 1e-3);
			EXPECT_NEAR(props[i].pos.y, o["p"][1].get<double>(), 1e-3);
			EXPECT_NEAR(props[i].pos.z, o["p"][2].get<double>(), 1e-3);
			for (int k = 0; k < 3; k++) {
				EXPECT_NEAR(texel(state, 0, i, k), o["p"][k].get<double>(), 1e-3);
				EXPECT_NEAR(texel(state, 1, i, k), o["v"][k].get<double>(), 1e-3);
			}
			EXPECT_EQ(texelInt(state, 3, i, 0), o["action"].get<int>());
			EXPECT_EQ(texelInt(state, 3, i, 1), o["fire"].get<int>());
			EXPECT_EQ(texelInt(state, 3, i, 2), 7);
			EXPECT_EQ(texelInt(state, 3, i, 3), o["anim"].get<int>());
			EXPECT_NEAR(texel(state, 4, i, 0), o["range"].get<double>(), 1e-3);
			moved += fabs(o["p"][0].get<double>() - at[i].x) > 0.01;
		}
		EXPECT_GT(moved, count / 2);
		// Each slot's hand-over, a quarter a step, carries the jump and surface requests.
		for (const auto &[slot, h] : s_handed) {
			EXPECT_EQ(h.jump, ref["out"][slot]["jump"].get<int>()) << slot << " range " << h.range << " ref " << ref["out"][slot]["range"].get<double>();
			EXPECT_EQ(h.surface, 1);
		}
	}
}

TEST_F(SwarmGl, TheAiAttacksAt300UnitsAndSeeksAt600)
{
	player = {{{1000, 0, 0}}};
	characters({{{{1300, 0, 0}}}, {{{1600, 0, 0}}}, {{{1000, 0, 300}}}, {{{1000, 0, -600}}}});
	for (int s = 0; s < 5; s++) {
		step(2);
	}
	for (int slot : {0, 2}) {
		SCOPED_TRACE(slot);
		ASSERT_GE(s_handed[slot].times, 1);
		EXPECT_EQ(s_handed[slot].action, 2);
		EXPECT_EQ(s_handed[slot].fire, 1);
		EXPECT_EQ(s_handed[slot].anim, 2);
		EXPECT_EQ(s_handed[slot].jump, 1);
		EXPECT_EQ(s_handed[slot].target, 7);
	}
	for (int slot : {1, 3}) {
		SCOPED_TRACE(slot);
		ASSERT_GE(s_handed[slot].times, 1);
		EXPECT_EQ(s_handed[slot].action, 1);
		EXPECT_EQ(s_handed[slot].fire, 0);
		EXPECT_EQ(s_handed[slot].anim, 1);
		EXPECT_EQ(s_handed[slot].jump, 0);
	}
	// Four steps hand every slot over once: a quarter each step.
	for (int slot = 0; slot < 4; slot++) {
		EXPECT_LE(s_handed[slot].times, 2) << slot;
	}
}

TEST_F(SwarmGl, ACharacterWithinOneUnitOfThePlayerOnItsSurfaceStaysPut)
{
	// Half a unit off in the floor plane, and 50 units straight below (nothing left after projection).
	characters({{{{1700.5f, 40, 100.5f}}}, {{{1700, -10, 100}}}, {{{1500, 0, 100}}}});
	step();
	step();
	const std::vector<f32> state = readState();
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(props[i].pos.x, i == 0 ? 1700.5f : 1700.0f);
		EXPECT_EQ(props[i].pos.z, i == 0 ? 100.5f : 100.0f);
		for (int k = 0; k < 3; k++) {
			EXPECT_EQ(texel(state, 1, i, k), 0.0f);
		}
	}
	EXPECT_NEAR(props[2].pos.x, 1505.0f, 1e-3) << "the third walks at full speed";
}

// [SECTION] slots and invalidation

TEST_F(SwarmGl, ASlotWhoseCharacterNumberChangedIsSkipped)
{
	characters({{{{1000, 0, 0}}}, {{{1200, 0, 0}}}});
	step();
	chrs[1].chrnum = 555; // cycled between the dispatch and its readback
	step();
	EXPECT_NE(props[0].pos.x, 1000.0f);
	EXPECT_EQ(props[1].pos.x, 1200.0f);
	EXPECT_EQ(swarmGpuLastStepCounts().applied, 1);
}

TEST_F(SwarmGl, NothingStaleIsAppliedAfterTheInvalidations)
{
	characters({{{{1000, 0, 0}}}, {{{1200, 0, 0}}}});
	step();
	swarmGpuInvalidateReadback();
	swarmGpuInvalidateFloorCache();
	step();
	EXPECT_EQ(swarmGpuLastStepCounts().consumed, 0);
	EXPECT_EQ(props[0].pos.x, 1000.0f);
	EXPECT_EQ(swarmGpuLastStepCounts().sampled, 2) << "the floor is sampled again";
	step();
	EXPECT_EQ(swarmGpuLastStepCounts().applied, 2);
	EXPECT_EQ(swarmGpuLastStepCounts().reused, 2);
}

// [SECTION] state texture

TEST_F(SwarmGl, TextureRowsAreReadOnlyWithinTheFiveRows)
{
	std::vector<f32> buf(81920);
	struct Case {
		s32 start, rows, capacity, want;
	} cases[] = {
		{3, 3, 81920, 0}, {0, 5, 81920, 20480}, {0, 5, 81919, 0}, {4, 1, 16384, 4096}, {-1, 2, 81920, 0},
		{0, 0, 81920, 0}, {2, 3, 49152, 12288},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(swarmGpuReadbackTextureRows(c.start, c.rows, buf.data(), c.capacity), c.want)
			<< c.start << "," << c.rows << "," << c.capacity;
	}
	EXPECT_EQ(swarmGpuReadbackTextureRows(0, 1, nullptr, 81920), 0);
}

TEST_F(SwarmGl, ARemoteStateFillsItsColumnsOfEveryRow)
{
	auto runs = [](int count, float base) {
		std::vector<f32> b((size_t)5 * count * 4);
		for (size_t k = 0; k < b.size(); k++) {
			b[k] = base + (float)k;
		}
		return b;
	};
	const std::vector<f32> b96 = runs(96, 1.0f);
	swarmGpuApplyRemoteState(b96.data(), 96, 4000, b96.size() * 4);
	std::vector<f32> state = readState();
	for (int row = 0; row < 5; row++) {
		for (int c : {0, 95}) {
			for (int k = 0; k < 4; k++) {
				EXPECT_EQ(texel(state, row, 4000 + c, k), b96[((size_t)row * 96 + c) * 4 + k]) << row << "," << c;
			}
		}
	}
	// One column too many, a short buffer or a NaN change nothing.
	const std::vector<f32> b97 = runs(97, 9000.0f);
	std::vector<f32> bad = b96;
	bad[17] = NAN;
	LogMark mark;
	swarmGpuApplyRemoteState(b97.data(), 97, 4000, b97.size() * 4);
	swarmGpuApplyRemoteState(b96.data(), 96, 3000, b96.size() * 4 - 4);
	swarmGpuApplyRemoteState(bad.data(), 96, 3000, bad.size() * 4);
	EXPECT_EQ(mark.count("remote swarm state refused"), 2u);
	const std::vector<f32> after = readState();
	EXPECT_EQ(after, state);
}

// [SECTION] log lines

TEST_F(SwarmGl, TheSixtiethStepLogsThePerfVelocityAndAiLines)
{
	std::vector<coord> at;
	for (int i = 0; i < 12; i++) {
		at.push_back({{{1300.0f + 40.0f * i, 0, (float)(i % 3) * 50.0f}}});
	}
	characters(at);
	s_fired = 3;
	LogMark mark;
	for (int s = 0; s < 59; s++) {
		step(2);
	}
	EXPECT_EQ(mark.count("BENCHMARK.SWARM.GPU.PERF:"), 0u);
	s_fired = 2;
	step(2);
	const auto perf = mark.matching("BENCHMARK.SWARM.GPU.PERF: count=12 ");
	ASSERT_EQ(perf.size(), 1u);
	EXPECT_NE(perf[0].find("chrsetpos_raycasts=0"), std::string::npos) << perf[0];
	EXPECT_NE(perf[0].find("drift_cm=60.0 max_age_frames=10"), std::string::npos) << perf[0];
	const auto vel = mark.matching("BENCHMARK.SWARM.GPU.VEL: count=12 active=12 ");
	ASSERT_EQ(vel.size(), 1u);
	EXPECT_NE(vel[0].find("max_speed_cap=5.0"), std::string::npos) << vel[0];
	const auto ai = mark.matching("BENCHMARK.SWARM.GPU.AI: count=12 ");
	ASSERT_EQ(ai.size(), 1u);
	EXPECT_NE(ai[0].find("fire_applied_lastframe=2 "), std::string::npos) << ai[0];
	EXPECT_NE(ai[0].find("fire_range=500 target_propnum=7"), std::string::npos) << ai[0];
	const size_t fires = mark.count("BENCHMARK.SWARM.GPU.AI.FIRE: slot=");
	EXPECT_GE(fires, 1u);
	EXPECT_LE(fires, 8u);
	EXPECT_EQ(s_fired, 0) << "the count of shots is read and reset every step";
}

} // namespace
