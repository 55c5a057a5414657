/*
 * Display-list interpretation speed: commands per second for a stage-sized
 * frame (a few hundred room lists of textured, partly lit and fogged
 * geometry, tens of thousands of triangles) drawn through a back-end that
 * does no GPU work, so the figure is the interpreter's own cost: vertex
 * transforms, lighting, state comparison and batching.
 */
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"

using namespace gbi;

namespace {

// [SECTION] a back-end that draws nothing

struct NullProgram {
	uint8_t num_inputs;
	bool used_textures[2];
};

std::map<std::pair<uint64_t, uint32_t>, std::unique_ptr<NullProgram>> s_programs;
size_t s_trianglesDrawn;

struct ShaderProgram *s_lookup(uint64_t id0, uint32_t id1)
{
	auto it = s_programs.find({id0, id1});
	return it == s_programs.end() ? nullptr : reinterpret_cast<struct ShaderProgram *>(it->second.get());
}

struct ShaderProgram *s_create(uint64_t id0, uint32_t id1)
{
	CCFeatures cc;
	gfx_cc_get_features(id0, id1, &cc);
	auto p = std::make_unique<NullProgram>();
	p->num_inputs = (uint8_t)cc.num_inputs;
	p->used_textures[0] = cc.used_textures[0];
	p->used_textures[1] = cc.used_textures[1];
	NullProgram *raw = p.get();
	s_programs[{id0, id1}] = std::move(p);
	return reinterpret_cast<struct ShaderProgram *>(raw);
}

void s_info(struct ShaderProgram *prg, uint8_t *n, bool used[2])
{
	const NullProgram *p = reinterpret_cast<const NullProgram *>(prg);
	*n = p->num_inputs;
	used[0] = p->used_textures[0];
	used[1] = p->used_textures[1];
}

void s_draw(float *, size_t, size_t tris)
{
	s_trianglesDrawn += tris;
}

GfxRenderingAPI makeNullApi()
{
	GfxRenderingAPI api = gfx_recording_api;
	api.unload_shader = [](struct ShaderProgram *) {};
	api.load_shader = [](struct ShaderProgram *) {};
	api.create_and_load_new_shader = s_create;
	api.lookup_shader = s_lookup;
	api.shader_get_info = s_info;
	api.set_sampler_parameters = [](int, bool, uint32_t, uint32_t) {};
	api.set_depth_mode = [](bool, bool, bool, bool, uint16_t) {};
	api.set_viewport = [](int, int, int, int) {};
	api.set_scissor = [](int, int, int, int) {};
	api.set_use_alpha = [](bool, bool, bool) {};
	api.draw_triangles = s_draw;
	return api;
}

// [SECTION] a stage-sized frame

struct Frame {
	std::vector<DisplayList> rooms;
	DisplayList root;
	std::vector<std::vector<Vtx>> vertices;
	std::vector<Mtx> matrices;
	std::vector<uint16_t> texels;
	Mtx projection;
	Col colors[16];
	Light lights[3];
	Vp vp;
	size_t commands = 0; // commands interpreted per frame
};

void buildFrame(Frame &f, int roomCount)
{
	std::mt19937 rng(1234);
	auto inti = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	const float p[4][4] = {{1.0f / 1024, 0, 0, 0}, {0, 1.0f / 1024, 0, 0}, {0, 0, -1.0f / 2048, 0}, {0, 0, 0, 1}};
	f.projection = mtxFromFloat(p);
	for (int i = 0; i < 16; i++) {
		f.colors[i] = col((uint8_t)inti(0, 255), (uint8_t)inti(0, 255), (uint8_t)inti(0, 255), 255);
	}
	f.lights[0] = light(200, 180, 160, 40, 90, 60);
	f.lights[1] = light(60, 70, 90, -80, -20, 50);
	f.lights[2] = light(40, 40, 50);
	f.vp = viewport(160, 120, 160, 120);
	f.texels.assign(32 * 32 * 8, 0x7bdf);

	const Cycle combiners[][2] = {
		{ccModulateTexel0(), ccModulateTexel0()},
		{ccShade(), ccShade()},
		{{CC_TEXEL0, CC_SHADE, CC_ENV_ALPHA, CC_SHADE, AC_0, AC_0, AC_0, AC_TEXEL0}, ccShade()},
		{ccModulateTexel0(), {CC_COMBINED, CC_0, CC_PRIMITIVE, CC_D_0, AC_COMBINED, AC_0, AC_PRIMITIVE, AC_0}},
	};

	f.rooms.resize(roomCount);
	f.vertices.resize(roomCount * 4);
	f.matrices.resize(roomCount);
	for (int r = 0; r < roomCount; r++) {
		const float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
			{(float)inti(-200, 200), (float)inti(-200, 200), (float)inti(-600, -100), 1}};
		f.matrices[r] = mtxFromFloat(t);
		DisplayList &dl = f.rooms[r];
		const bool lit = r % 4 == 3;
		const int kind = r % 4;
		dl.pipeSync().setCycleType(kind == 3 ? GBI_H_CYC_2CYCLE : GBI_H_CYC_1CYCLE)
			.setRenderMode(GBI_L_Z_COMPARE | GBI_L_Z_UPDATE | (r % 7 == 0 ? blender(3, 0, 0, 1, 0, 0, 0, 1) : 0))
			.combine(combiners[kind][0], combiners[kind][1]).setPrimColor(200, 100, 50, 255)
			.texture(0x8000, 0x8000, 0, 0)
			.setTImg(0, 2, 1, &f.texels[(r % 8) * 32 * 32]).setTile(0, 2, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0).loadSync()
			.loadBlock(7, 0, 0, 32 * 32 - 1, 0).pipeSync().setTile(0, 2, 8, 0, 0, 0, 0, 5, 0, 0, 5, 0)
			.setTileSize(0, 0, 0, 31 << 2, 31 << 2)
			.mtx(&f.matrices[r], GBI_MTX_LOAD | GBI_MTX_PUSH)
			.clearGeometryMode(GBI_G_LIGHTING | GBI_G_FOG | GBI_G_CULL_BOTH)
			.setGeometryMode(GBI_G_ZBUFFER | (lit ? GBI_G_LIGHTING : 0) | (r % 7 == 0 ? GBI_G_FOG : 0)
				| (r % 2 ? GBI_G_CULL_BACK : 0))
			.colors(16, f.colors);
		for (int b = 0; b < 4; b++) {
			std::vector<Vtx> &v = f.vertices[r * 4 + b];
			v.resize(16);
			for (Vtx &x : v) {
				x = vtx((int16_t)inti(-400, 400), (int16_t)inti(-300, 300), (int16_t)inti(-300, 300),
					(uint8_t)inti(0, 15), (int16_t)inti(0, 2047), (int16_t)inti(0, 2047));
			}
			dl.vertices(0, 16, v.data());
			for (int k = 0; k < 7; k++) {
				const uint32_t a = (uint32_t)(k * 2) % 16;
				dl.tri4({{a, a + 1u, a + 2u}, {a + 1u, a + 3u, a + 2u}, {a, a + 2u, (a + 4u) % 16},
					{(a + 5u) % 16, a + 1u, a + 3u}});
			}
		}
		dl.popMtx().endDl();
	}

	f.root.mtx(&f.projection, GBI_MTX_PROJECTION | GBI_MTX_LOAD).viewportAt(&f.vp)
		.setScissor(0, 0, 0, 1280, 960).lightAt(0, &f.lights[0]).lightAt(1, &f.lights[1]).lightAt(2, &f.lights[2])
		.numLights(2).fogFactor(400, 200).setFogColor(40, 50, 60, 255).setEnvColor(128, 128, 128, 96);
	for (int r = 0; r < roomCount; r++) {
		f.root.call(f.rooms[r].data());
	}
	f.root.endDl();

	f.commands = f.root.size();
	for (const DisplayList &dl : f.rooms) {
		f.commands += dl.size();
	}
}

void BM_InterpretStageFrame(benchmark::State &state)
{
	gfxTestResetRenderer();
	static GfxRenderingAPI api = makeNullApi();
	gfx_rapi = &api;
	gfxTestSetDimensions(1920, 1080, 320, 240);

	Frame frame;
	buildFrame(frame, (int)state.range(0));
	s_trianglesDrawn = 0;
	size_t frames = 0;
	for (auto _ : state) {
		gfx_sp_reset();
		gfx_run_dl(frame.root.data());
		gfx_flush();
		frames++;
	}
	state.counters["commands"] =
		benchmark::Counter((double)(frame.commands * frames), benchmark::Counter::kIsRate);
	state.counters["triangles"] = benchmark::Counter((double)s_trianglesDrawn, benchmark::Counter::kIsRate);
	state.counters["cmds/frame"] = (double)frame.commands;
	state.counters["tris/frame"] = frames ? (double)(s_trianglesDrawn / frames) : 0.0;
}

} // namespace

BENCHMARK(BM_InterpretStageFrame)->Arg(150)->Arg(400)->Unit(benchmark::kMillisecond);
