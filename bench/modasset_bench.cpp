/*
 * Mod asset compiler speed: the collision build of a 500,000-triangle OBJ
 * beside a bare std::from_chars pass over the same numbers (goal 3x), and
 * the readable compile of a 200,000-triangle GLB beside SHA-256 over the
 * same bytes, on a cache hit (goal 1.2x) and on a miss (goal 6x). Each
 * iteration times the reference and the operation, so both see the same
 * machine load.
 */
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <charconv>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "fs.h"
#include "lib/mesh.h"
#include "modasset_compiler.h"
#include "sha256.h"
#include "system.h"

namespace {

double s_since(std::chrono::steady_clock::time_point t0)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/* A rippled grid of side x side quads, two triangles each, in rooms by row band. */
std::string s_objText(int side)
{
	std::string t;
	// Only an estimate to spare regrowth (15,000,000 bytes for side 500); a longer text would
	// still fit, as the string grows.
	t.reserve((size_t)side * side * 60);
	char line[96];
	for (int z = 0; z <= side; z++) {
		// At side 500 this is true for z = 0, 64 and so on up to 448, which names room_1 to
		// room_8, each line standing before the vertices of its band.
		if (z % 64 == 0) {
			t += "g room_" + std::to_string(z / 64 + 1) + "\n";
		}
		for (int x = 0; x <= side; x++) {
			snprintf(line, sizeof(line), "v %.3f %.4f %.3f\n", x * 10.0, sin(x * 0.1) * cos(z * 0.1) * 40.0, z * 10.0);
			t += line;
		}
	}
	const int row = side + 1;
	for (int z = 0; z < side; z++) {
		for (int x = 0; x < side; x++) {
			// OBJ counts vertices from 1, hence the + 1. A row has side + 1 vertices, so at side
			// 500 the quad at z = 1, x = 0 has a = 502, and the vertex one row on is 1003.
			const int a = z * row + x + 1;
			snprintf(line, sizeof(line), "f %d %d %d\nf %d %d %d\n", a, a + row, a + row + 1, a, a + row + 1, a + 1);
			t += line;
		}
	}
	return t;
}

/* The reference: every number of the text read with std::from_chars and summed. */
double s_fromCharsPass(const std::string &t)
{
	const char *p = t.data(), *end = p + t.size();
	double sum = 0;
	while (p < end) {
		const char c = *p;
		// std::from_chars skips no leading space, so it is called only where a number can start.
		// Digits inside group names are read as well.
		if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
			float v;
			const auto r = std::from_chars(p, end, v);
			sum += v;
			// When nothing parses, r.ptr stays at p; moving on by one byte keeps the loop from
			// standing still.
			p = r.ptr > p ? r.ptr : p + 1;
		} else {
			p++;
		}
	}
	return sum;
}

void s_le32(std::string &s, u32 v)
{
	for (int i = 0; i < 4; i++) {
		s += (char)(v >> (8 * i));
	}
}

/* An indexed GLB of side x side quads (u32 indices, u8 room tags). */
std::string s_glb(int side)
{
	// For side 317 this gives 318 * 318 = 101,124 vertices and 602,934 indices, three to a
	// triangle.
	const int row = side + 1;
	const u32 nv = (u32)(row * row), ni = (u32)side * side * 6;
	std::string bin;
	for (int z = 0; z <= side; z++) {
		for (int x = 0; x <= side; x++) {
			const f32 v[3] = { x * 10.0f, (f32)(sin(x * 0.1) * 40.0), z * 10.0f };
			bin.append((const char *)v, 12);
		}
	}
	for (int z = 0; z < side; z++) {
		for (int x = 0; x < side; x++) {
			const u32 a = (u32)(z * row + x);
			for (u32 i : { a, a + row, a + row + 1, a, a + row + 1, a + 1 }) {
				s_le32(bin, i);
			}
		}
	}
	// Taken before the tags are appended, so it is where their view begins: 12 bytes per vertex
	// plus 4 per index, 3,625,224 for side 317.
	const u32 roomOffset = (u32)bin.size();
	for (u32 i = 0; i < nv; i++) {
		// Splits the vertices into rooms 1 to 8. The + 1 in the divisor keeps the last ones out of
		// a ninth: for 101,124 vertices it is 12,641, and 101,123 / 12,641 is 7, so tag 8;
		// dividing by 12,640 would give 9.
		bin += (char)(1 + i / (nv / 8 + 1));
	}
	// The one-byte tags can leave the chunk off a 4-byte boundary. The room view keeps its length
	// of nv, while the buffer's length includes the padding.
	while (bin.size() % 4) {
		bin += '\0';
	}
	char json[1024];
	// The arguments must keep the order of the %u marks. The second nv * 12 is the offset of the
	// index view, since the indices follow the 12-byte positions directly.
	snprintf(json, sizeof(json),
		R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0,"_QV_ROOM":2},"indices":1}]}],)"
		R"("accessors":[{"bufferView":0,"componentType":5126,"count":%u,"type":"VEC3"},)"
		R"({"bufferView":1,"componentType":5125,"count":%u,"type":"SCALAR"},)"
		R"({"bufferView":2,"componentType":5121,"count":%u,"type":"SCALAR"}],)"
		R"("bufferViews":[{"buffer":0,"byteLength":%u},{"buffer":0,"byteOffset":%u,"byteLength":%u},)"
		R"({"buffer":0,"byteOffset":%u,"byteLength":%u}],"buffers":[{"byteLength":%u}]})",
		nv, ni, nv, nv * 12, nv * 12, ni * 4, roomOffset, nv, (u32)bin.size());
	std::string text = json;
	while (text.size() % 4) {
		text += ' ';
	}
	std::string glb = "glTF";
	s_le32(glb, 2);
	s_le32(glb, (u32)(12 + 8 + text.size() + 8 + bin.size()));
	s_le32(glb, (u32)text.size());
	s_le32(glb, 0x4E4F534A);
	glb += text;
	s_le32(glb, (u32)bin.size());
	s_le32(glb, 0x004E4942);
	glb += bin;
	return glb;
}

void BM_ColmeshFromObj500k(benchmark::State &state)
{
	static const std::string text = s_objText(500); // 500 x 500 quads: 500,000 triangles
	double reference = 0, total = 0;
	s32 tris = 0;
	for (auto _ : state) {
		auto t0 = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(s_fromCharsPass(text));
		reference += s_since(t0);
		colmesh mesh;
		// Zeroed so that meshFree below never meets unset fields, even if the build gives up
		// early. The result is tested only after meshFree, so a failed build takes the same
		// cleanup path.
		memset(&mesh, 0, sizeof(mesh));
		t0 = std::chrono::steady_clock::now();
		const s32 r = modAssetCompilerBuildColmeshFromBytes("grid.obj", text.data(), text.size(), &mesh);
		total += s_since(t0);
		tris = mesh.numtris;
		meshFree(&mesh);
		if (r != 1) {
			state.SkipWithError("collision build failed");
			return;
		}
	}
	const double n = (double)state.iterations();
	state.counters["tris"] = tris;
	state.counters["from_chars_ms"] = reference / n * 1e3;
	state.counters["build_ms"] = total / n * 1e3;
	state.counters["ratio"] = total / reference;
	state.counters["goal_ratio_max"] = 3.0;
	benchrow::fromCounters(state, "colmesh from 500k-triangle OBJ", "collision mesh from a 500k-triangle OBJ", "build_ms", "ms", "std::from_chars pass", "from_chars_ms", 3.0);
}

// argv points into the strings of args, so args must not change after the constructor, and a
// copied fixture would point into the original. s_fixture therefore hands out a reference to a
// single object.
struct CompileFixture {
	std::string glb;
	std::string dir;
	std::vector<std::string> args;
	std::vector<char *> argv;
	asset_entry entry;
	CompileFixture()
	{
		dir = benchtemp::dir("modasset_bench");
		std::filesystem::create_directories(dir + "/save");
		args = { "qv_modasset_bench", "--basedir", dir, "--savedir", dir + "/save" };
		for (std::string &s : args) {
			argv.push_back(s.data());
		}
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		// The bytes stay in memory as well as going to level.glb, so that the hash reference
		// covers exactly what the compiler is given without reading a file.
		glb = s_glb(317); // 317 x 317 quads: 200,978 triangles
		FILE *f = fopen((dir + "/level.glb").c_str(), "wb");
		fwrite(glb.data(), 1, glb.size(), f);
		fclose(f);
		memset(&entry, 0, sizeof(entry));
		snprintf(entry.id, sizeof(entry.id), "bench:level");
		snprintf(entry.category, sizeof(entry.category), "bench");
	}
};

CompileFixture &s_fixture()
{
	// Built on the first call, so argument and file system setup run once for both compile
	// benchmarks; the collision benchmark never triggers it.
	static CompileFixture f;
	return f;
}

void s_compile(benchmark::State &state, bool miss, double goal)
{
	CompileFixture &f = s_fixture();
	double reference = 0, total = 0;
	modasset_compiled_result r;
	for (auto _ : state) {
		if (miss) {
			// Without this removal the first iteration would fill the cache and later ones would
			// hit it. The pause keeps the deletion out of the library's time; the counters use
			// their own clocks, which start afterwards.
			state.PauseTiming();
			const std::string cmd = "rm -rf '" + f.dir + "/save/mod-cache' '" + f.dir + "/mod-cache'";
			(void)!system(cmd.c_str());
			state.ResumeTiming();
		}
		u8 digest[32];
		auto t0 = std::chrono::steady_clock::now();
		sha256Hash(f.glb.data(), f.glb.size(), digest);
		benchmark::DoNotOptimize(digest);
		reference += s_since(t0);
		t0 = std::chrono::steady_clock::now();
		const s32 ok = modAssetCompilerCompileReadable(&f.entry, "scenario", "level.glb", &r);
		total += s_since(t0);
		// The comparison with miss rejects the wrong kind of run both ways: "cache_hit" when a
		// miss is wanted (true == true), and anything else when a hit is wanted (false == false).
		if (ok != 1 || (strcmp(r.validation, "cache_hit") == 0) == miss || r.descriptor_path[1] != 'S') {
			state.SkipWithError("compile failed or missed the cache");
			return;
		}
	}
	const double n = (double)state.iterations();
	state.counters["bytes"] = (double)f.glb.size();
	state.counters["sha256_ms"] = reference / n * 1e3;
	state.counters["compile_ms"] = total / n * 1e3;
	state.counters["ratio"] = total / reference;
	state.counters["goal_ratio_max"] = goal;
	benchrow::fromCounters(state, miss ? "compile 200k GLB, miss" : "compile 200k GLB, hit", miss ? "readable compile of a 200k-triangle GLB, cache miss" : "readable compile of a 200k-triangle GLB, cache hit", "compile_ms", "ms", "SHA-256 of the file", "sha256_ms", goal);
}

void BM_ReadableCompileGlb200kHit(benchmark::State &state)
{
	modasset_compiled_result r;
	// The result is not looked at here; if this compile fails, the check in the first timed
	// iteration ends the run.
	modAssetCompilerCompileReadable(&s_fixture().entry, "scenario", "level.glb", &r); // fills the cache
	s_compile(state, false, 1.2);
}

void BM_ReadableCompileGlb200kMiss(benchmark::State &state)
{
	s_compile(state, true, 6.0);
}

} // namespace

BENCHMARK(BM_ColmeshFromObj500k)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadableCompileGlb200kHit)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadableCompileGlb200kMiss)->Unit(benchmark::kMillisecond)->MinTime(2.0);
