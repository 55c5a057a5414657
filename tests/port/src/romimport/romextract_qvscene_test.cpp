// Stage scene export on background files from the test's builder: the
// small stage end to end (rooms, materials, colours, section-2 textures
// decoded from the fixture image, "scene.glb" through the python3 reader
// and assimp, "portals.json"), display-list commands as a table, rooms that
// do not hold together, and files that are refused.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "bg_builder.h"
#include "qvscene_test_util.h"
#include "rom_fixture.h"
#include "romdata.h"
#include "romimport/romextract_qvscene.h"

using namespace qvtest;
using namespace qvscenetest;

namespace {

/*
 * The fixture image's texture segments (0: RGBA 8888 with alpha, 999: I 8,
 * 5: an empty slot), in a base folder of the test's own: ctest runs the
 * tests of this file side by side.
 */
void startRom()
{
	// The set-up runs once per process. If one process runs several tests, the later ones share
	// the image and the folder named after the first.
	static bool started = false;
	if (!started) {
		const std::string tag = std::string("qvscene_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		romtest::startWithRom(tag, romStandardImage().build());
		// The ROM image has to be in place before the ROM data is initialised from it.
		romdataInit();
		started = true;
	}
}

s32 exportScene(const Bytes &bg, Scene &s)
{
	// The scene belongs to the caller and can be read after a failure too, which is how the
	// refusal tests see how many rooms were counted.
	return s_buildBgVisualExports(bg.data(), (u32)bg.size(), &s.scene);
}

std::string portalsOf(const Bytes &bg, s32 *count, s32 *rc)
{
	// Starting from zero leaves the data pointer null if the builder fails before writing, and the
	// next line turns that into an empty string. The text is copied before the buffer is freed.
	qvscenario_textbuf_t out = {};
	*rc = s_buildBgPortalsJson(bg.data(), (u32)bg.size(), &out, count);
	std::string text = out.data ? out.data : "";
	s_textbufFree(&out);
	return text;
}

/* A one-room stage whose room has the small stage's vertices and colours and this display list. */
Bytes oneRoom(const std::vector<BgCmd> &gdl)
{
	BgFileDesc f = bgSmallStage();
	f.rooms.resize(1);
	f.rooms[0].vertices.resize(6, f.rooms[0].vertices[0]);
	for (int i = 0; i < 6; i++) {
		// The six vertices lie at x 0 to 50. Their colour bytes are offsets of 0, 4, 8 and 12 into
		// the colour table, so vertices 4 and 5 use the first two entries again.
		f.rooms[0].vertices[i].x = (int16_t)(10 * i);
		f.rooms[0].vertices[i].colour = (uint8_t)(4 * (i % 4));
		f.rooms[0].vertices[i].s = 64;
	}
	f.rooms[0].gdls = { gdl };
	// Without section 2, the textures and materials in the scene come from the display list alone.
	f.section2.clear();
	return buildBgFile(f);
}

} // namespace

TEST(QvsceneExport, SmallStageBuildsTheSceneAndThePortalTable)
{
	startRom();
	const Bytes bg = buildBgFile(bgSmallStage(0, 999));
	Scene s;
	ASSERT_EQ(0, exportScene(bg, s));
	const qvscenario_bgscene_t &sc = s.scene;
	EXPECT_EQ(2u, sc.room_count);
	EXPECT_EQ(2u, sc.gdl_count);
	// Vertices are stored three to a triangle without sharing: six in material 1 and three in
	// material 0 make the three triangles.
	EXPECT_EQ(3u, sc.tri_count);
	ASSERT_EQ(2u, sc.material_count);
	EXPECT_STREQ("mat_000_untextured", sc.materials[0].name);
	EXPECT_STREQ("mat_001_tex_0000_c0", sc.materials[1].name);
	ASSERT_EQ(2u, sc.texture_count);
	EXPECT_EQ(0, sc.textures[0].texnum);
	EXPECT_EQ(999, sc.textures[1].texnum) << "section 2 follows the display lists";
	EXPECT_EQ(2u, sc.decoded_texture_count);
	EXPECT_EQ(0u, sc.failed_texture_count);
	EXPECT_EQ(1, sc.textures[0].has_alpha);
	EXPECT_STREQ("visual/textures/tex_0000.tga", sc.textures[0].path);

	// Room 1 at x 100: corners from the colour table by index (colour byte / 4).
	const qvscenario_bgmaterial_t &m1 = sc.materials[1];
	ASSERT_EQ(6u, m1.vertex_count);
	EXPECT_FLOAT_EQ(100.0f, m1.vertices[0].x);
	// The vertex's own x of 64 is added to the room's 100.
	EXPECT_FLOAT_EQ(164.0f, m1.vertices[1].x);
	EXPECT_EQ(255, m1.vertices[0].r);
	EXPECT_EQ(0, m1.vertices[0].g);
	EXPECT_EQ(255, m1.vertices[1].g);
	EXPECT_EQ(255, m1.vertices[2].b);
	EXPECT_EQ(0x80, m1.vertices[5].a);
	EXPECT_EQ(1, m1.vertices[0].roomnum);
	// s 1024 scaled by 0xFFFF: 1023, so u = 1023 / 32.
	EXPECT_FLOAT_EQ(1023.0f / 32, m1.vertices[1].u);
	EXPECT_FLOAT_EQ(1.0f, m1.vertices[0].v);
	// Room 2 (under a branch block) at y -50, untextured, grey.
	const qvscenario_bgmaterial_t &m0 = sc.materials[0];
	ASSERT_EQ(3u, m0.vertex_count);
	EXPECT_FLOAT_EQ(-40.0f, m0.vertices[2].y);
	EXPECT_EQ(0x80, m0.vertices[0].r);
	EXPECT_EQ(2, m0.vertices[0].roomnum);

	const Glb g = parseGlb(sc.scene_glb, sc.scene_glb_size);
	ASSERT_TRUE(g.ok) << g.error;
	EXPECT_EQ(1u, g.doc["textures"].size()) << "the section-2 texture is embedded but no texture refers to it";
	ASSERT_EQ(2u, g.doc["images"].size());
	// Image names carry the texture number in hex: 999 is 0x3e7.
	EXPECT_EQ("tex_03e7", g.doc["images"][1]["name"]);
	EXPECT_EQ("MASK", g.doc["materials"][1]["alphaMode"]);
	const nlohmann::json check = runGlbCheck(sc.scene_glb, sc.scene_glb_size, "small_stage");
	ASSERT_TRUE(check.is_object());
	EXPECT_EQ(3, check["triangles"]);
	expectAssimpFaces(sc.scene_glb, sc.scene_glb_size, "small_stage", 3);

	// Both start at -1, so a result that was never written cannot pass for a count of 1 or a
	// return of 0.
	s32 count = -1, rc = -1;
	const std::string portals = portalsOf(bg, &count, &rc);
	EXPECT_EQ(0, rc);
	EXPECT_EQ(1, count);
	// Comparing the whole text fixes the layout, the six decimals and the absence of a comma after
	// the last row.
	EXPECT_EQ("{\n  \"schema\": \"qv2.scenario.portals.v1\",\n  \"rows\": [\n"
			  "    { \"portal_ref\": \"portal_0000\", \"room_a\": \"room_1\", \"room_b\": \"room_2\", \"flags\": 0, "
			  "\"vertices\": [[0.000000, 0.000000, 0.000000], [10.000000, 0.000000, 0.000000], "
			  "[10.000000, 10.000000, 0.000000], [0.000000, 10.000000, 0.000000]] }\n  ]\n}\n",
			portals);
}

TEST(QvsceneExport, DisplayListCommands)
{
	startRom();
	struct Case {
		const char *name;
		std::vector<BgCmd> gdl;
		u32 tris;
		std::vector<std::string> materials; // after material 0
	};
	const auto load6 = bgVtxLoad(0, 6, 0);
	// The triangle count shows which commands took effect. An entry of three zeros is empty, while
	// 2, 2, 5 still counts. 0xDAF is 3503, one past the highest texture number accepted. Among the
	// ignored loads, 0 + 17 and 10 + 7 both reach 17 slots, and the load at offset 60 runs past
	// the six vertices. The triangle after those finds no loaded slots, and only the one after the
	// load at offset 36 is kept.
	const std::vector<Case> cases = {
		{ "four triangles, two empty entries", { load6, bgTri4({ { { 0, 1, 2 }, { 3, 4, 5 }, { 0, 0, 0 }, { 0, 0, 0 } } }), bgEnd() }, 2, {} },
		{ "two equal slots still a triangle", { load6, bgTri4({ { { 2, 2, 5 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } } }), bgEnd() }, 1, {} },
		{ "a slot not loaded", { bgVtxLoad(0, 3, 0), bgTri1(0, 1, 3), bgTri1(0, 1, 2), bgEnd() }, 1, {} },
		{ "texture 3503 keeps the material", { load6, bgStageTex(0, 0, 5), bgStageTex(0, 0, 0xDAF), bgTri1(0, 1, 2), bgEnd() }, 1,
			{ "mat_001_tex_0005_c0" } },
		{ "dual texture", { load6, bgStageTex(1, 0, 0x00123045), bgTri1(0, 1, 2), bgEnd() }, 1, { "mat_001_tex_0045_0123_c1" } },
		{ "single texture of the same words", { load6, bgStageTex(0, 0, 0x00123045), bgTri1(0, 1, 2), bgEnd() }, 1,
			{ "mat_001_tex_0045_c0" } },
		{ "secondary above 3502 dropped", { load6, bgStageTex(1, 0, 0x00DAF045), bgTri1(0, 1, 2), bgEnd() }, 1,
			{ "mat_001_tex_0045_c1" } },
		{ "loads out of range ignored",
			{ bgVtxLoad(0, 17, 0), bgVtxLoad(10, 7, 0), bgVtxLoad(0, 3, 60), bgTri1(0, 1, 2), bgVtxLoad(0, 3, 36), bgTri1(0, 1, 2), bgEnd() },
			1, {} },
		{ "nothing after the end", { load6, bgEnd(), bgTri1(0, 1, 2) }, 0, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scene s;
		const s32 rc = exportScene(oneRoom(c.gdl), s);
		// A list that yields no triangle makes the whole export fail, and no GLB is stored.
		EXPECT_EQ(c.tris ? 0 : -1, rc);
		EXPECT_EQ(c.tris, s.scene.tri_count);
		EXPECT_EQ(nullptr != s.scene.scene_glb, c.tris > 0);
		// The added 1 is material 0, which is present even when nothing uses it. The assertion
		// also guards the indexing below.
		ASSERT_EQ(1 + c.materials.size(), s.scene.material_count);
		for (size_t i = 0; i < c.materials.size(); i++) {
			EXPECT_EQ(c.materials[i], s.scene.materials[1 + i].name);
		}
	}
}

TEST(QvsceneExport, ColourTableAndTextureScale)
{
	startRom();
	Scene s;
	// The table moved one entry on and limited to two; then s scaled by a half.
	ASSERT_EQ(0, exportScene(oneRoom({ bgColTable(4, 8), bgTexScale(0x8000, 0x8000), bgVtxLoad(0, 4, 0),
						 bgTri1(0, 1, 2), bgTri1(3, 3, 1), bgEnd() }), s));
	// Moving the table by 4 bytes skips one entry, and the limit of 8 bytes leaves offsets 0 and 4
	// usable. The third vertex has offset 8, exactly the limit, so it gets white and reads nothing
	// beyond the table.
	const qvscenario_bgmaterial_t &m = s.scene.materials[0];
	ASSERT_EQ(6u, m.vertex_count);
	EXPECT_EQ(0, m.vertices[0].r) << "index 0 is now the table's second entry (green)";
	EXPECT_EQ(255, m.vertices[0].g);
	EXPECT_EQ(255, m.vertices[1].b) << "index 1: the third entry";
	EXPECT_EQ(255, m.vertices[2].r) << "index 2 passes the limit of two: white";
	EXPECT_EQ(255, m.vertices[2].g);
	EXPECT_FLOAT_EQ(1.0f, m.vertices[0].u) << "s 64 x 0x8000 >> 16 = 32";
}

TEST(QvsceneExport, SkipsRoomsThatDoNotHoldTogetherAndRefusesBadFiles)
{
	startRom();
	struct Case {
		const char *name;
		Bytes bg;
		s32 rc;
		u32 rooms;
	};
	BgFileDesc badNext = bgSmallStage();
	// A next pointer that leads nowhere in the file costs only its own room. The other room is
	// still exported and the call succeeds.
	badNext.rooms[1].badNext = 0x0F7F0000;
	BgFileDesc raw = bgSmallStage();
	// With all three compression flags off, the same stage must load from plain data.
	raw.compressPrimary = false;
	raw.compressSection2 = false;
	raw.rooms[0].compressed = false;
	BgFileDesc noTris = bgSmallStage();
	noTris.rooms[0].gdls[0] = { bgEnd() };
	// Vertices are loaded but never drawn. Both rooms count as read, yet the export is refused for
	// lack of triangles.
	noTris.rooms[1].gdls[0] = { bgVtxLoad(0, 3, 0), bgEnd() };
	Bytes broken = buildBgFile(bgSmallStage());
	// Damage the second room's deflate stream (it starts on the last 16-byte boundary before the end).
	const uint32_t inflated = getBE32(broken, 0), stored = getBE32(broken, 8);
	(void)inflated;
	Bytes cut = broken;
	// The header is 12 bytes and the compressed primary data follows it, so this length lacks
	// exactly the last byte of that data.
	cut.resize(12 + stored - 1);
	Bytes sec1Small = broken;
	// The word at byte 4 is the size of section 1. One less than the stored length means the
	// primary data could not fit in it.
	putBE32(sec1Small, 4, stored - 1);
	Bytes zeroInflated = broken;
	putBE32(zeroInflated, 0, 0);
	Bytes huge = broken;
	// The inflated size comes from the file itself, so a huge value has to be refused and not
	// believed.
	putBE32(huge, 0, 0x7FFFFFFF);
	const std::vector<Case> cases = {
		{ "a room that cannot be relinked", buildBgFile(badNext), 0, 1 },
		{ "raw primary, rooms and section 2", buildBgFile(raw), 0, 2 },
		{ "no triangles anywhere", buildBgFile(noTris), -1, 2 },
		{ "file cut inside the primary data", cut, -1, 0 },
		{ "section 1 smaller than the primary data", sec1Small, -1, 0 },
		{ "no inflated size", zeroInflated, -1, 0 },
		{ "an inflated size past the cap", huge, -1, 0 },
		{ "eleven bytes", Bytes(broken.begin(), broken.begin() + 11), -1, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Scene s;
		EXPECT_EQ(c.rc, exportScene(c.bg, s));
		// A count of 0 shows that the file was turned down before any room was read.
		EXPECT_EQ(c.rooms, s.scene.room_count);
		EXPECT_EQ(c.rc == 0, s.scene.scene_glb != nullptr);
	}
}

TEST(QvsceneExport, PortalRowsNeedThreeToThirtyTwoVertices)
{
	startRom();
	// The small stage already has one portal, so the two added below are numbers 1 and 2.
	BgFileDesc f = bgSmallStage();
	BgPortalDesc two;
	two.room1 = 2;
	two.room2 = 3;
	// Two vertices do not make a polygon, so this row is left out. The portal after it keeps its
	// number from the file: the output goes from portal_0000 to portal_0002, and the count is 2.
	two.vertices = { { 0, 0, 0 }, { 1, 1, 1 } };
	BgPortalDesc three;
	// A negative room number shows that rooms are printed as signed values.
	three.room1 = -1;
	three.room2 = 40;
	three.flags = 6;
	three.vertices = { { 1.5f, -2, 3 }, { 4, 5, 6 }, { 7, 8, 9.25f } };
	f.portals.push_back(two);
	f.portals.push_back(three);
	s32 count = -1, rc = -1;
	const std::string text = portalsOf(buildBgFile(f), &count, &rc);
	EXPECT_EQ(0, rc);
	EXPECT_EQ(2, count);
	EXPECT_EQ(std::string::npos, text.find("portal_0001"));
	EXPECT_NE(std::string::npos,
			text.find("] },\n    { \"portal_ref\": \"portal_0002\", \"room_a\": \"room_-1\", \"room_b\": \"room_40\", "
					  "\"flags\": 6, \"vertices\": [[1.500000, -2.000000, 3.000000], [4.000000, 5.000000, 6.000000], "
					  "[7.000000, 8.000000, 9.250000]] }\n  ]\n}\n"));

	// Having no portals is a success with an empty list, unlike the file below, whose eight bytes
	// are shorter than the header and give -1.
	f.portals.clear();
	EXPECT_EQ("{\n  \"schema\": \"qv2.scenario.portals.v1\",\n  \"rows\": [\n  ]\n}\n", portalsOf(buildBgFile(f), &count, &rc));
	EXPECT_EQ(0, rc);
	EXPECT_EQ(0, count);
	const Bytes bad(8, 0);
	portalsOf(bad, &count, &rc);
	EXPECT_EQ(-1, rc);
}

TEST(QvsceneExport, TexturesThatDoNotDecodeCountAsFailed)
{
	startRom();
	// Texture 5 is an empty slot of the fixture image, 3400 has no data in it either.
	BgFileDesc f = bgSmallStage(5, 3400);
	Scene s;
	// A texture that cannot be decoded does not fail the export; its triangles are still written,
	// with the untextured form of the material.
	ASSERT_EQ(0, exportScene(buildBgFile(f), s));
	EXPECT_EQ(0u, s.scene.decoded_texture_count);
	EXPECT_EQ(2u, s.scene.failed_texture_count);
	const Glb g = parseGlb(s.scene.scene_glb, s.scene.scene_glb_size);
	ASSERT_TRUE(g.ok);
	EXPECT_FALSE(g.doc.contains("images")) << "glTF allows no empty list";
	EXPECT_FALSE(g.doc.contains("textures"));
	EXPECT_FALSE(g.doc.contains("samplers"));
	EXPECT_EQ("", g.doc["materials"][1]["extras"]["qv2_material"]["primary_image"]);
	EXPECT_TRUE(g.doc["materials"][1]["pbrMetallicRoughness"].contains("baseColorFactor"));
}
