/*
 * Generated model speed: a model definition built from a 10,922-triangle
 * textured OBJ (texture coordinates, "model.mtl" binding a catalog texture,
 * in a mesh archive as mods ship it) and from the same mesh as GLB, each
 * beside Assimp importing that file (the OBJ with its .mtl beside it) in the
 * same run. Goal 2x each. Each iteration times both, so both see the same
 * machine load.
 */
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "bench_row.h"
#include "bench_temp.h"
#include "fs.h"
#include "modasset_compiler.h"
#include "system.h"

namespace {

// 127 x 43 quads, two triangles each: 10,922 triangles.
const int kW = 127, kH = 43;

double s_since(std::chrono::steady_clock::time_point t0)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Whole numbers from -200 to 200, so the OBJ's integer text and the GLB's floats hold exactly the
// same heights.
double s_height(int x, int z)
{
	return floor(sin(x * 0.2) * cos(z * 0.3) * 200.0);
}

std::string s_obj()
{
	std::string t = "mtllib model.mtl\nusemtl skin\n";
	char line[96];
	for (int z = 0; z <= kH; z++) {
		for (int x = 0; x <= kW; x++) {
			// Each vertex writes its position and its texture coordinate together, so both lists
			// number alike and a face can use one index for both. The coordinates run from 0 to 1
			// across the grid.
			snprintf(line, sizeof(line), "v %d %d %d\nvt %.4f %.4f\n", x * 20, (int)s_height(x, z), z * 20, x / (double)kW,
				z / (double)kH);
			t += line;
		}
	}
	const int row = kW + 1;
	for (int z = 0; z < kH; z++) {
		for (int x = 0; x < kW; x++) {
			// Corners counted from 1, with 128 vertices to a row: at z = 1, x = 0 they are a =
			// 129, b = 257, c = 258, d = 130. The quad is split along a-c.
			const int a = z * row + x + 1, b = a + row, c = b + 1, d = a + 1;
			snprintf(line, sizeof(line), "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, a, a, c, c, d, d);
			t += line;
		}
	}
	return t;
}

void s_le32(std::string &s, u32 v)
{
	for (int i = 0; i < 4; i++) {
		s += (char)(v >> (8 * i));
	}
}

std::string s_glb()
{
	const int row = kW + 1;
	const u32 nv = (u32)(row * (kH + 1)), ni = (u32)kW * kH * 6;
	std::string bin;
	for (int z = 0; z <= kH; z++) {
		for (int x = 0; x <= kW; x++) {
			const f32 v[3] = { x * 20.0f, (f32)s_height(x, z), z * 20.0f };
			bin.append((const char *)v, 12);
		}
	}
	for (int z = 0; z < kH; z++) {
		for (int x = 0; x < kW; x++) {
			const u32 a = (u32)(z * row + x), b = a + row;
			// The same split and winding as in s_obj, but counted from 0, so both files describe
			// the same triangles.
			for (u32 i : { a, b, b + 1, a, b + 1, a + 1 }) {
				s_le32(bin, i);
			}
		}
	}
	char json[1024];
	// glTF wants min and max on a position accessor. They are written from the grid's scale of 20
	// (2540 and 860) and the limits of s_height, so a change to either must be carried over here.
	// The binary part is all 4-byte values and needs no padding.
	snprintf(json, sizeof(json),
		R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
		R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
		R"("accessors":[{"bufferView":0,"componentType":5126,"count":%u,"type":"VEC3","min":[0,-200,0],"max":[%d,200,%d]},)"
		R"({"bufferView":1,"componentType":5125,"count":%u,"type":"SCALAR"}],)"
		R"("bufferViews":[{"buffer":0,"byteLength":%u},{"buffer":0,"byteOffset":%u,"byteLength":%u}],)"
		R"("buffers":[{"byteLength":%u}]})",
		nv, kW * 20, kH * 20, ni, nv * 12, nv * 12, ni * 4, (u32)bin.size());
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

void s_write(const std::string &path, const std::string &bytes)
{
	FILE *f = fopen(path.c_str(), "wb");
	fwrite(bytes.data(), 1, bytes.size(), f);
	fclose(f);
}

struct ModelFixture {
	std::string dir;
	std::vector<std::string> args;
	std::vector<char *> argv;
	asset_entry entry;
	// Becomes true only when the archive command succeeds; s_build skips the run otherwise.
	bool ok = false;
	ModelFixture()
	{
		dir = benchtemp::dir("modasset_model_bench");
		std::filesystem::create_directories(dir + "/save");
		args = { "qv_modasset_model_bench", "--basedir", dir, "--savedir", dir + "/save" };
		for (std::string &s : args) {
			// These pointers refer to the strings in args, which must stay untouched from here on;
			// the null added below is not counted in the size passed to sysInitArgs.
			argv.push_back(s.data());
		}
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		assetCatalogInit();
		// The id must match the one in the .mtl text below, which is how the material names its
		// texture.
		asset_entry *tex = assetCatalogRegister("bench:skin", ASSET_TEXTURE);
		tex->source_texnum = 1;
		const std::string mtl = "newmtl skin\nKd 1 1 1\nqv_texture_catalog = bench:skin\n";
		s_write(dir + "/model.obj", s_obj());
		s_write(dir + "/model.mtl", mtl);
		// The loose OBJ and .mtl are what Assimp reads; the compiler gets copies of them inside
		// the archive.
		s_write(dir + "/model.glb", s_glb());
		s_write(dir + "/manifest.json", R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": "bench:model", "geometry": "model.obj"})");
		// The cd affects only the shell that system starts, and gives the archive members bare
		// names. The files are added in a list comprehension because Python allows no for
		// statement after a semicolon.
		const std::string zip = "cd '" + dir + "' && /usr/bin/python3 -c \"import zipfile; z = zipfile.ZipFile('model.qvmesh', 'w'); "
								"[z.write(n) for n in ('manifest.json', 'model.obj', 'model.mtl')]\"";
		ok = system(zip.c_str()) == 0;
		memset(&entry, 0, sizeof(entry));
		snprintf(entry.id, sizeof(entry.id), "bench:model");
		snprintf(entry.category, sizeof(entry.category), "bench");
		entry.type = ASSET_MODEL;
	}
};

ModelFixture &s_fixture()
{
	// One fixture serves both benchmarks, so the catalog is set up and the texture registered
	// once, by whichever runs first.
	static ModelFixture f;
	return f;
}

// source is the name the compiler gets, where "model.qvmesh::model.obj" picks a member of the
// archive; file is the loose file for Assimp. key and what only label the result row.
void s_build(benchmark::State &state, const char *source, const char *file, const char *key, const char *what)
{
	ModelFixture &f = s_fixture();
	if (!f.ok) {
		state.SkipWithError("fixture files failed");
		return;
	}
	const std::string full = f.dir + "/" + file;
	double reference = 0, total = 0;
	u32 tris = 0;
	for (auto _ : state) {
		// The importer owns the scene, so it has to outlive the reads of scene below. It is
		// created before the first clock starts and destroyed after the second stops, so neither
		// measured time includes that.
		Assimp::Importer importer;
		auto t0 = std::chrono::steady_clock::now();
		// Flags of 0 ask for no post-processing, so the reference is the plain import.
		const aiScene *scene = importer.ReadFile(full, 0);
		reference += s_since(t0);
		if (!scene || !scene->mNumMeshes) {
			state.SkipWithError(importer.GetErrorString());
			return;
		}
		tris = scene->mMeshes[0]->mNumFaces;
		modeldef *def = nullptr;
		t0 = std::chrono::steady_clock::now();
		const s32 r = modAssetCompilerBuildModeldef(&f.entry, source, &def);
		total += s_since(t0);
		if (r != 1) {
			state.SkipWithError("model build failed");
			return;
		}
		// Freed after the clock has stopped, so build_ms covers building alone.
		modAssetCompilerFreeModeldef(def);
	}
	const double n = (double)state.iterations();
	state.counters["tris"] = tris;
	state.counters["assimp_ms"] = reference / n * 1e3;
	state.counters["build_ms"] = total / n * 1e3;
	// Below 1 means the build beat Assimp: 6 ms against 4 ms gives 1.5, within the goal of 2.
	state.counters["ratio"] = total / reference;
	state.counters["goal_ratio_max"] = 2.0;
	benchrow::fromCounters(state, key, what, "build_ms", "ms", "Assimp importing the file", "assimp_ms", 2.0);
}

void BM_GeneratedModelFromTexturedObj(benchmark::State &state)
{
	s_build(state, "model.qvmesh::model.obj", "model.obj", "model from 10,922-triangle textured OBJ",
		"generated model from a 10,922-triangle textured OBJ (mesh archive)");
}

void BM_GeneratedModelFromGlb(benchmark::State &state)
{
	s_build(state, "model.glb", "model.glb", "model from 10,922-triangle GLB", "generated model from the same mesh as GLB");
}

} // namespace

BENCHMARK(BM_GeneratedModelFromTexturedObj)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GeneratedModelFromGlb)->Unit(benchmark::kMillisecond)->MinTime(1.0);
