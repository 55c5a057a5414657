// The save image scripts/run.sh puts in the try-out's save folder, as the
// game's own pak layer reads it at a start: the file system stands as written
// (nothing to repair, no slot to add; the start only saves its boss file),
// its first game file holds the agent,
// and that body is byte for byte the one the game saves for a new agent of
// the same name. The try-out's copy of the default stage, read by the stage
// package's own OBJ reader: its patterns give every surface they list its
// pattern's material without losing, adding or turning any face, the stage
// package tool makes an image of each pattern in use, and a description the
// writer cannot use leaves the last copy as it was. The combat simulator's
// try-out arena entry and its models carry their sources, and a missing
// source is named.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/gamefile.h"
#include "game/gamefile_svc.h"
#include "game/pak.h"
#include "gamesettings.h"
#include "lib/vars.h"
#include "modasset_mesh.h"
#include "pak_fixture.h"

namespace {

class TryoutSaveImage : public pakfix::PakTest {
protected:
	/* The writer's image for `name` in the save folder; false when the writer failed. */
	bool write(const std::string &name)
	{
		const char *src = getenv("QV_SOURCE_DIR");
		const std::string cmd = std::string(QV_PYTHON3) + " '" + (src ? src : ".") +
			"/tests/fixtures/tryout_files.py' save-image '" + imagePath() + "' '" + name + "'";
		return system(cmd.c_str()) == 0;
	}
};

TEST_F(TryoutSaveImage, TheGameReadsTheAgentAsItWouldHaveSavedIt)
{
	// Names: the try-out's own, the shortest, the longest an agent takes, and one with a blank.
	for (const std::string name : {"Tester", "A", "Abcdefghij", "Two words"}) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(write(name));
		const std::string written = image();
		ASSERT_EQ(2048u, written.size());
		restart();
		// A start saves the boss file into its two slots (offsets 0 and 112); nothing else is repaired or added.
		const std::string read = image();
		ASSERT_EQ(2048u, read.size());
		EXPECT_TRUE(written.compare(224, std::string::npos, read, 224, std::string::npos) == 0)
			<< "the start repaired or added to the written file system";
		EXPECT_TRUE(mempakIsReady(PAK_EEPROM));

		u32 ids[PAK_MAX_FILEIDS];
		ASSERT_EQ(PAKERR_OK, pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids));
		std::vector<u32> occupied, free;
		for (s32 i = 0; ids[i]; i++) {
			pakfileheader h = {};
			ASSERT_GE(pakFindFile(PAK_EEPROM, ids[i], &h), 0);
			(h.occupied ? occupied : free).push_back(ids[i]);
		}
		ASSERT_EQ(1u, occupied.size());
		EXPECT_EQ(4u, free.size());
		std::vector<u8> body(160);
		ASSERT_EQ(PAKERR_OK, pakReadBodyAtGuid(PAK_EEPROM, (s32)occupied[0], body.data(), 0, 160));
		char shown[11];
		u8 stage = 9, difficulty = 9;
		u32 time = 9;
		gamefileGetOverview(body.data(), shown, &stage, &difficulty, &time);
		EXPECT_EQ(name, shown);
		EXPECT_EQ(0, stage);
		EXPECT_EQ(0, difficulty);
		EXPECT_EQ(0u, time);

		// The game's own new agent of that name, saved into the same file.
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		for (auto &c : g_PlayerExtCfg) {
			c.extcontrols = 0;
		}
		gamefileLoadDefaults(&g_GameFile);
		memset(g_GameFile.name, 0, sizeof(g_GameFile.name));
		memcpy(g_GameFile.name, name.data(), name.size());
		ASSERT_EQ(0, gamefileSave(PAK_EEPROM, (s32)occupied[0], 1));
		std::vector<u8> saved(160);
		ASSERT_EQ(PAKERR_OK, pakReadBodyAtGuid(PAK_EEPROM, g_GameFileGuid.fileid, saved.data(), 0, 160));
		EXPECT_EQ(saved, body);
		platRemove(imagePath().c_str());
	}
}

TEST_F(TryoutSaveImage, NamesNoAgentTakesAreRefusedAndWriteNothing)
{
	for (const std::string name : {"", "Elevenchars"}) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(write(name));
		EXPECT_TRUE(image().empty());
	}
}

std::string sourceDir()
{
	const char *src = getenv("QV_SOURCE_DIR");
	return src ? src : ".";
}

std::string slurp(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

/* Writes the try-out's stage copy of the default stage into out with the patterns file; the writer's exit status,
 * its error text in *err. */
int writeCopy(const std::string &out, const std::string &patterns, std::string *err,
	const std::string &src = sourceDir() + "/content/stages/default")
{
	const std::string cmd = std::string(QV_PYTHON3) + " '" + sourceDir() + "/tests/fixtures/tryout_files.py' stage '" +
		src + "' '" + out + "' '" + patterns + "' 2> '" + out + ".err'";
	const int rc = system(cmd.c_str());
	*err = slurp(out + ".err");
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* A side of a room: its number, the axis its faces look along and whether they look along it or against it. */
using Side = std::tuple<int, int, bool>;

struct Scene {
	std::map<Side, double> area;
	std::map<Side, std::set<std::string>> materials;
	size_t triangles = 0;
};

/* The scene file's faces by side, read as the stage package reads them. */
bool readScene(const std::string &path, Scene *scene)
{
	const std::string text = slurp(path);
	obj_mesh mesh = {};
	if (!parseObjSource(text.data(), text.size(), &mesh)) {
		ADD_FAILURE() << path << ": " << mesh.error;
		objMeshFree(&mesh);
		return false;
	}
	for (s32 t = 0; t < mesh.triangle_count; t++) {
		const obj_triangle &tri = mesh.triangles[t];
		const obj_vertex &a = mesh.vertices[tri.a], &b = mesh.vertices[tri.b], &c = mesh.vertices[tri.c];
		const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
		const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
		int axis = 0;
		for (int k = 1; k < 3; k++) {
			axis = fabs(n[k]) > fabs(n[axis]) ? k : axis;
		}
		const Side side{tri.roomnum, axis, n[axis] > 0};
		scene->area[side] += sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
		scene->materials[side].insert(tri.material_index >= 0 ? mesh.materials[tri.material_index].name : "");
		scene->triangles++;
	}
	objMeshFree(&mesh);
	return true;
}

/* The text without its "usemtl" lines. */
std::string withoutMaterials(const std::string &text)
{
	std::istringstream in(text);
	std::string out, line;
	while (std::getline(in, line)) {
		if (line.rfind("usemtl ", 0) != 0) {
			out += line + "\n";
		}
	}
	return out;
}

TEST(TryoutStage, ThePatternsGiveTheirSurfacesTheirMaterialAndTheToolTheirImages)
{
	const std::string out = "tryout_stage_copy";
	std::string err;
	const std::string patternsPath = sourceDir() + "/content/tryout/stage_patterns.json";
	ASSERT_EQ(0, writeCopy(out, patternsPath, &err)) << err;
	// The same vertices and faces in the same order: only the faces' materials change.
	EXPECT_EQ(withoutMaterials(slurp(sourceDir() + "/content/stages/default/scene.obj")),
		withoutMaterials(slurp(out + "/scene.obj")));
	Scene before, after;
	ASSERT_TRUE(readScene(sourceDir() + "/content/stages/default/scene.obj", &before));
	ASSERT_TRUE(readScene(out + "/scene.obj", &after));
	ASSERT_EQ(before.triangles, after.triangles);
	ASSERT_EQ(before.area.size(), after.area.size());
	// Walls are brick, floors tiles but room 3's concrete (its own entry comes first), ceilings metal plates.
	for (const auto &side : before.area) {
		const int room = std::get<0>(side.first), axis = std::get<1>(side.first);
		const bool up = std::get<2>(side.first);
		SCOPED_TRACE("room " + std::to_string(room) + " axis " + std::to_string(axis));
		EXPECT_NEAR(side.second, after.area[side.first], side.second * 1e-9) << "no face lost, doubled or turned";
		const char *want = axis != 1 ? "brick" : !up ? "metal_plate" : room == 3 ? "concrete" : "floor_tiles";
		EXPECT_EQ(std::set<std::string>{want}, after.materials[side.first]);
	}
	// The patterns' entries are their descriptions as written, beside the scene's own colours.
	const nlohmann::json patterns = nlohmann::json::parse(slurp(patternsPath));
	const nlohmann::json colours = nlohmann::json::parse(slurp(out + "/scene.materials.json"), nullptr, false);
	ASSERT_TRUE(colours.is_object() && colours.contains("materials"));
	for (const auto &p : patterns["patterns"].items()) {
		EXPECT_EQ(p.value(), colours["materials"][p.key()]) << p.key();
	}
	EXPECT_EQ(nlohmann::json::parse(slurp(sourceDir() + "/content/stages/default/scene.materials.json"))["materials"]["wall"],
		colours["materials"]["wall"]);

	// The stage package tool, as scripts/run.sh calls it, builds the copy with an image per pattern in use.
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_NE(nullptr, bin);
	const std::string pkg = out + ".qvscenario";
	ASSERT_EQ(0, system(("ASAN_OPTIONS=detect_leaks=0 '" + std::string(bin) + "/bin/qv_stagepack' '" + out + "' '" + pkg +
		"' > /dev/null 2> '" + out + ".tool' && unzip -p '" + pkg + "' scene.glb > '" + out + ".glb'").c_str()))
		<< slurp(out + ".tool");
	const std::string glb = slurp(out + ".glb");
	ASSERT_GT(glb.size(), 20u);
	uint32_t jsonLen = 0;
	memcpy(&jsonLen, glb.data() + 12, 4);
	const nlohmann::json doc = nlohmann::json::parse(glb.substr(20, jsonLen), nullptr, false);
	ASSERT_TRUE(doc.is_object());
	ASSERT_TRUE(doc.contains("images"));
	EXPECT_EQ(4u, doc["images"].size()) << "brick, concrete, metal plate and floor tiles";
	size_t textured = 0;
	for (const nlohmann::json &prim : doc["meshes"][0]["primitives"]) {
		textured += doc["materials"][prim["material"].get<size_t>()]["pbrMetallicRoughness"].contains("baseColorTexture");
	}
	EXPECT_EQ(4u, textured) << "every face of the default scene is a listed surface";
}

TEST(TryoutStage, AnySceneKeepsItsOtherLinesAndEachFaceTakesItsSurfacesPattern)
{
	// A scene of another shape: texture coordinates, normals, objects, smoothing, negative indices, a material
	// switched between the faces of one group, and a face before any group.
	const std::string src = "tryout_stage_any_src";
	ASSERT_EQ(0, system(("rm -rf '" + src + "' && cp -r '" + sourceDir() + "/content/stages/default' '" + src + "'").c_str()));
	const std::string obj = "# any scene\nusemtl wall\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no part\ng room_3\ns 1\n"
		"vt 0 0\nvn 0 0 1\nusemtl floor\nf -3/1/1 -2/1/1 -1/1/1\nusemtl trim\nf 1 3 2\nusemtl floor\nf 2 3 1\n"
		"g room_1\nf 3 1 2\n";
	std::ofstream(src + "/scene.obj") << obj;
	const std::string patterns = "tryout_stage_any.json";
	std::ofstream(patterns) << "{\"patterns\": {\"slab\": {\"pattern\": \"concrete\", \"colour\": [1, 2, 3]}, "
		"\"bricks\": {\"pattern\": \"brick\", \"colour\": [4, 5, 6]}}, "
		"\"surfaces\": {\"room_3/floor\": \"slab\", \"wall\": \"bricks\"}}";
	std::string err;
	const std::string out = "tryout_stage_any";
	ASSERT_EQ(0, writeCopy(out, patterns, &err, src)) << err;
	const std::string copied = slurp(out + "/scene.obj");
	EXPECT_EQ(withoutMaterials(obj), withoutMaterials(copied));
	std::vector<std::string> used;
	std::istringstream in(copied);
	for (std::string line; std::getline(in, line);) {
		if (line.rfind("usemtl ", 0) == 0) {
			used.push_back(line.substr(7));
		}
	}
	// The unlisted materials stay (room 1's floor, the trim); room 3's floor takes its room's own entry.
	EXPECT_EQ((std::vector<std::string>{"bricks", "slab", "trim", "slab", "floor"}), used);
}

TEST(TryoutStage, ADescriptionTheWriterCannotUseIsRefusedAndTheLastCopyStays)
{
	const std::string out = "tryout_stage_refused";
	std::string err;
	ASSERT_EQ(0, writeCopy(out, sourceDir() + "/content/tryout/stage_patterns.json", &err)) << err;
	const std::string scene = slurp(out + "/scene.obj");
	struct Case {
		const char *what;
		std::string text;
		const char *reason;
	};
	const Case cases[] = {
		{"not JSON", "{\"patterns\": ", "Expecting"},
		{"no surfaces", "{\"patterns\": {}}", "\"surfaces\" must be objects"},
		{"a surface naming no pattern", "{\"patterns\": {}, \"surfaces\": {\"wall\": \"brick\"}}", "names no pattern"},
		{"a pattern that is no description", "{\"patterns\": {\"brick\": [1, 2, 3]}, \"surfaces\": {}}",
			"pattern brick must be an object"},
		{"a pattern named like a material of the scene",
			"{\"patterns\": {\"floor\": {\"pattern\": \"concrete\", \"colour\": [1, 2, 3]}}, \"surfaces\": "
			"{\"wall\": \"floor\"}}", "pattern floor has the name of a material of the scene"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string patterns = out + ".json";
		std::ofstream(patterns) << c.text;
		EXPECT_EQ(2, writeCopy(out, patterns, &err));
		EXPECT_NE(std::string::npos, err.find(c.reason)) << err;
		EXPECT_EQ(scene, slurp(out + "/scene.obj")) << "the last copy changed";
	}
}

/* Runs the writer's arena command from src into out; its exit status, its error text in *err. */
int writeArena(const std::string &src, const std::string &out, std::string *err)
{
	const std::string cmd = std::string(QV_PYTHON3) + " '" + sourceDir() + "/tests/fixtures/tryout_files.py' arena '" +
		src + "' '" + out + "/arenas/qv_arena_tryout.qvarena' '" + out + "/meshes' 2> '" + out + ".err'";
	const int rc = system(cmd.c_str());
	*err = slurp(out + ".err");
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* The members of the zip archive at path as python's zipfile reads them, unpacked into folder dir; false when it
 * does not read. */
bool unzipInto(const std::string &path, const std::string &dir)
{
	const std::string cmd = std::string(QV_PYTHON3) + " -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1])."
		"extractall(sys.argv[2])' '" + path + "' '" + dir + "'";
	return system(cmd.c_str()) == 0;
}

TEST(TryoutArenaFiles, TheEntryAndTheModelsCarryTheirSourcesAndAMissingSourceIsNamed)
{
	const std::string src = sourceDir() + "/content/tryout/arena", out = "tryout_arena_files";
	ASSERT_EQ(0, system(("rm -rf " + out + " " + out + "_x " + out + "_src && mkdir -p " + out + "/meshes").c_str()));
	// A digest of an earlier copy goes with it, so that the game seals the new archive rather than setting it aside.
	std::ofstream(out + "/meshes/tryout_pistol.qvmesh.sha256") << "stale";
	std::string err;
	ASSERT_EQ(0, writeArena(src, out, &err)) << err;
	EXPECT_FALSE(std::ifstream(out + "/meshes/tryout_pistol.qvmesh.sha256").good());
	struct Member {
		std::string archive, name, source;
	};
	std::vector<Member> members = {{"arenas/qv_arena_tryout.qvarena", "manifest.json", "arena.json"},
		{"arenas/qv_arena_tryout.qvarena", "arena.ini", "arena.ini"}};
	for (const char *m : {"pistol", "briefcase", "terminal", "uplink"}) {
		const std::string archive = std::string("meshes/tryout_") + m + ".qvmesh", base = std::string("models/") + m;
		members.push_back({archive, "manifest.json", base + ".json"});
		members.push_back({archive, "model.obj", base + ".obj"});
		members.push_back({archive, "model.mtl", base + ".mtl"});
	}
	for (const Member &m : members) {
		SCOPED_TRACE(m.archive + ":" + m.name);
		const std::string dir = out + "_x/" + m.archive;
		ASSERT_TRUE(unzipInto(out + "/" + m.archive, dir));
		EXPECT_EQ(slurp(src + "/" + m.source), slurp(dir + "/" + m.name));
	}
	// A model source missing: the command fails and names it.
	ASSERT_EQ(0, system(("cp -r '" + src + "' " + out + "_src && rm " + out + "_src/models/uplink.obj").c_str()));
	EXPECT_NE(0, writeArena(out + "_src", out, &err));
	EXPECT_NE(std::string::npos, err.find("uplink.obj is missing")) << err;
}

} // namespace
