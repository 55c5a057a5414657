// The save image scripts/run.sh puts in the try-out's save folder, as the
// game's own pak layer reads it at a start: the file system stands as written
// (nothing to repair, no slot to add; the start only saves its boss file),
// its first game file holds the agent,
// and that body is byte for byte the one the game saves for a new agent of
// the same name. The try-out's copy of the default stage, read by the stage
// package's own OBJ reader: its patterns cut every face of the scene into
// cells without losing, adding or turning any surface, each cell's material
// has its colour, and a description the writer cannot use leaves the last
// copy as it was.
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
int writeCopy(const std::string &out, const std::string &patterns, std::string *err)
{
	const std::string cmd = std::string(QV_PYTHON3) + " '" + sourceDir() + "/tests/fixtures/tryout_files.py' stage '" +
		sourceDir() + "/content/stages/default' '" + out + "' '" + patterns + "' 2> '" + out + ".err'";
	const int rc = system(cmd.c_str());
	*err = slurp(out + ".err");
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* A side of a room: its number, the axis its faces look along and whether they look along it or against it. */
using Side = std::tuple<int, int, bool>;

struct Scene {
	std::map<Side, double> area;
	std::map<Side, std::set<std::string>> materials;
	// The faces in the plane x = 600 between rooms 1 and 2, by room: corners (z, y) and material.
	struct Flat {
		double z[3], y[3];
		std::string material;
	};
	std::map<int, std::vector<Flat>> between;
};

/* The material of room's face in the plane x = 600 at (z, y), or "" when none holds the point inside. */
std::string materialAt(const Scene &scene, int room, double z, double y)
{
	for (const Scene::Flat &f : scene.between.at(room)) {
		double s[3];
		for (int k = 0; k < 3; k++) {
			const int n = (k + 1) % 3;
			s[k] = (f.z[n] - f.z[k]) * (y - f.y[k]) - (f.y[n] - f.y[k]) * (z - f.z[k]);
		}
		if ((s[0] > 1e-6 && s[1] > 1e-6 && s[2] > 1e-6) || (s[0] < -1e-6 && s[1] < -1e-6 && s[2] < -1e-6)) {
			return f.material;
		}
	}
	return "";
}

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
		const std::string material = tri.material_index >= 0 ? mesh.materials[tri.material_index].name : "";
		scene->materials[side].insert(material);
		if (axis == 0 && fabs(a.x - 600) < 1e-3 && fabs(b.x - 600) < 1e-3 && fabs(c.x - 600) < 1e-3) {
			scene->between[tri.roomnum].push_back({{a.z, b.z, c.z}, {a.y, b.y, c.y}, material});
		}
	}
	objMeshFree(&mesh);
	return true;
}

TEST(TryoutStage, ThePatternsCutEveryFaceOfTheDefaultSceneIntoCellsOfTheirOwnColours)
{
	const std::string out = "tryout_stage_copy";
	std::string err;
	ASSERT_EQ(0, writeCopy(out, sourceDir() + "/content/tryout/stage_patterns.json", &err)) << err;
	Scene before, after;
	ASSERT_TRUE(readScene(sourceDir() + "/content/stages/default/scene.obj", &before));
	ASSERT_TRUE(readScene(out + "/scene.obj", &after));
	// Every side of every room keeps its area: nothing lost, nothing doubled, no face turned round.
	ASSERT_EQ(before.area.size(), after.area.size());
	for (const auto &side : before.area) {
		SCOPED_TRACE("room " + std::to_string(std::get<0>(side.first)) + " axis " + std::to_string(std::get<1>(side.first)));
		EXPECT_NEAR(side.second, after.area[side.first], side.second * 1e-6);
		EXPECT_EQ(1u, before.materials[side.first].size()) << "the default scene is flat colours";
	}
	// Each material has its colour, and the cells' colours differ.
	const nlohmann::json colours = nlohmann::json::parse(slurp(out + "/scene.materials.json"), nullptr, false);
	ASSERT_TRUE(colours.is_object() && colours.contains("materials"));
	const auto toneCount = [&](const Side &side, const std::string &pattern) {
		std::set<std::vector<int>> tones;
		for (const std::string &m : after.materials[side]) {
			EXPECT_EQ(0u, m.rfind(pattern + "_", 0)) << m << " is no " << pattern << " cell";
			const nlohmann::json &c = colours["materials"][m];
			EXPECT_TRUE(c.is_array() && c.size() == 3) << m << " has no colour";
			if (c.is_array()) {
				tones.insert(c.get<std::vector<int>>());
			}
		}
		return tones.size();
	};
	// Walls are brick (room 1's with the doorway at x = 600 looks back along -x), floors tiles but room 3's
	// concrete (its own entry comes first), ceilings metal plates.
	EXPECT_GE(toneCount(Side{1, 0, false}, "brick"), 20u);
	EXPECT_GE(toneCount(Side{2, 2, false}, "brick"), 20u);
	EXPECT_GE(toneCount(Side{1, 1, true}, "floor_tiles"), 10u);
	EXPECT_GE(toneCount(Side{3, 1, true}, "concrete"), 10u);
	EXPECT_GE(toneCount(Side{2, 1, false}, "metal_plate"), 10u);
	// The wall between rooms 1 and 2 is one plane with a face for each room: at every point both show the same
	// cell, else the two faces fight over the view.
	ASSERT_FALSE(after.between[1].empty());
	ASSERT_FALSE(after.between[2].empty());
	int compared = 0;
	for (double z = 0.37; z < 600; z += 6.1) {
		for (double y = 0.29; y < 300; y += 3.3) {
			const std::string one = materialAt(after, 1, z, y), two = materialAt(after, 2, z, y);
			if (!one.empty() && !two.empty()) {
				compared++;
				ASSERT_EQ(one, two) << "at z " << z << " y " << y;
			}
		}
	}
	EXPECT_GT(compared, 3000);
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
	const std::string tile = "\"t\": {\"cell\": [50, 50], \"joint\": 3, \"colour\": [1, 2, 3], \"joint_colour\": [4, 5, 6]";
	const Case cases[] = {
		{"not JSON", "{\"patterns\": ", "Expecting"},
		{"a surface naming no pattern", "{\"patterns\": {}, \"surfaces\": {\"wall\": \"brick\"}}", "names no pattern"},
		{"a joint as wide as the cell",
			"{\"patterns\": {\"t\": {\"cell\": [50, 50], \"joint\": 50, \"colour\": [1, 2, 3], \"joint_colour\": [4, 5, 6]}}, "
			"\"surfaces\": {}}", "\"joint\""},
		{"a colour beyond 255", ("{\"patterns\": {" + tile + ", \"colour2\": [1, 2, 256]}}, \"surfaces\": {}}"),
			"\"colour2\""},
		{"an empty cell", "{\"patterns\": {\"t\": {\"cell\": [0, 50], \"colour\": [1, 2, 3]}}, \"surfaces\": {}}",
			"\"cell\""},
		{"a joint without its colour", ("{\"patterns\": {" + tile.substr(0, tile.find(", \"joint_colour")) +
			"}}, \"surfaces\": {}}"), "\"joint_colour\""},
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

} // namespace
