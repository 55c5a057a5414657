// Stage scene GLB writer on hand-made scenes: the smallest file (one
// untextured triangle, 138 bytes of vertex data padded to 140), texture
// scales from the texture command's shifts, materials with their texture
// slots, samplers, extras and images, and an empty scene refused. Files are
// read back here and by an independent python3 reader (and assimp when
// installed).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qvscene_test_util.h"
#include "romimport/romextract_qvscene.h"
#include "romextract_qvtexture.h"

using nlohmann::json;
using namespace qvscenetest;

namespace {

// Builds small background scenes in memory, writes each as a GLB and compares the parsed file with
// values worked out by hand. The calls go in a fixed order: initialise the scene, register
// materials, mark textures as decoded, add triangles, then build. Textured triangles need the
// index returned by the material call, and images are embedded only for textures marked as
// decoded. The finished bytes stay in the scene, where both the parser here and the outside
// readers take them from.
qvscenario_bgslot_t slot(s16 x, s16 y, s16 z, s32 s, s32 t, u8 r = 255, u8 g = 255, u8 b = 255, u8 a = 255)
{
	qvscenario_bgslot_t v = {};
	v.x = x;
	v.y = y;
	v.z = z;
	v.s = s;
	v.t = t;
	v.r = r;
	v.g = g;
	v.b = b;
	v.a = a;
	v.valid = 1;
	return v;
}

// Adds the same triangle each time, with its corners relative to the room position (1, 2, 3), so
// the second corner ends at (11, 2, 3). The scene must be initialised first. A failed ASSERT
// returns from this helper only, and the calling test goes on.
void addTri(qvscenario_bgscene_t *scene, u32 material, u32 room = 1)
{
	// Raw s of 0, 32 and 64 gives u of 0, 1 and 2. The second corner alone is red with alpha 128,
	// which shows whether colours stay with their own vertex.
	const qvscenario_bgslot_t a = slot(0, 0, 0, 0, 0), b = slot(10, 0, 0, 32, 0, 255, 0, 0, 128),
							  c = slot(0, 10, 0, 64, 32);
	const f32 pos[3] = { 1, 2, 3 };
	ASSERT_EQ(0, s_bgSceneAddTri(scene, material, &a, &b, &c, pos, room));
}

/* Marks a texture decoded with a real PNG of w x h pixels. */
void decodeAs(qvscenario_bgscene_t *scene, u16 texnum, u32 w, u32 h, s32 alpha)
{
	// A texture number already registered by a material gives back its existing index, so this
	// changes that entry and adds no second one.
	const s32 i = s_bgSceneEnsureTexture(scene, texnum);
	ASSERT_GE(i, 0);
	qvscenario_bgtexture_t *t = &scene->textures[i];
	// All four channels are 200, so the material's alpha mode has to follow the flag passed in,
	// whatever the pixels hold.
	std::vector<u8> rgba(4 * w * h, 200);
	t->png = romExtractPngFromRgba(rgba.data(), w, h, &t->png_size);
	ASSERT_NE(nullptr, t->png);
	t->decoded = 1;
	t->width = w;
	t->height = h;
	t->has_alpha = alpha;
}

/* The texture command's first word with wrap modes and shifts. */
u32 texW0(u32 smode, u32 tmode, u32 shifts, u32 shiftt, u32 sub = 0)
{
	// The fields are not masked, so each argument must fit: two bits for a wrap mode, four for a
	// shift, and the command kind in the lowest bits. Shifts of 12 and 12 give 0xC0000000 +
	// 0x30000 + 0x3000 = 0xC0033000.
	return 0xC0000000u | smode << 22 | tmode << 20 | shifts << 14 | shiftt << 10 | sub;
}

} // namespace

TEST(QvsceneGlb, OneUntexturedTriangleGivesTheSmallestFile)
{
	Scene s;
	ASSERT_EQ(0, s_bgSceneInit(&s.scene));
	// Room 70000 is 0x11170 and does not fit in 16 bits. Cutting off the high bits would give
	// 0x1170, a different valid room, while capping gives 0xFFFF.
	addTri(&s.scene, 0, 70000);
	ASSERT_EQ(0, s_bgSceneBuildSceneGlb(&s.scene));
	const Glb g = parseGlb(s.scene.scene_glb, s.scene.scene_glb_size);
	ASSERT_TRUE(g.ok) << g.error;

	// Three vertices take 36 bytes of positions, two coordinate sets of 24, 48 of float colours
	// and 12 of room numbers: 144 in total, already a multiple of four.
	EXPECT_EQ(144u, g.bin.size());
	EXPECT_EQ(144, g.doc["buffers"][0]["byteLength"]);
	// Room numbers take 4-byte elements: glTF aligns every vertex attribute element to 4 bytes.
	const std::vector<std::pair<int, int>> views = { { 0, 36 }, { 36, 24 }, { 60, 24 }, { 84, 48 }, { 132, 12 } };
	// The sizes must agree before the loop, because operator[] on a const json array does no
	// bounds check.
	ASSERT_EQ(views.size(), g.doc["bufferViews"].size());
	for (size_t i = 0; i < views.size(); i++) {
		EXPECT_EQ(views[i].first, g.doc["bufferViews"][i]["byteOffset"]) << i;
		EXPECT_EQ(views[i].second, g.doc["bufferViews"][i]["byteLength"]) << i;
		EXPECT_EQ(34962, g.doc["bufferViews"][i]["target"]);
	}
	EXPECT_EQ(4, g.doc["bufferViews"][4]["byteStride"]);
	// Each room number fills two bytes of its four-byte stride, so bytes 134 and 135 are the first
	// vertex's padding and must be zero.
	EXPECT_EQ(0, g.bin[134]);
	EXPECT_EQ(0, g.bin[135]);
	// The 28 bytes are the 12-byte GLB header and two chunk headers of 8 bytes each.
	EXPECT_EQ(28 + g.jsonChunk + 144, s.scene.scene_glb_size);

	// Positions at the room position; colours in 0..1; the room number capped at 0xFFFF.
	EXPECT_EQ((std::vector<float>{ 1, 2, 3, 11, 2, 3, 1, 12, 3 }), floatsOf(g, 0));
	const std::vector<float> colours = floatsOf(g, 3);
	EXPECT_EQ((std::vector<float>{ 1, 1, 1, 1, 1, 0, 0, 128 / 255.0f }),
			std::vector<float>(colours.begin(), colours.begin() + 8));
	EXPECT_EQ(0xFFFF, g.bin[132] | g.bin[133] << 8);
	// u = s / 32, v = 1 - t / 32: (0, 1), (1, 1), (2, 0); the author set fills the unit square.
	EXPECT_EQ((std::vector<float>{ 0, 0.5f, 0.5f, 0.5f, 1, 0 }), floatsOf(g, 1));
	EXPECT_EQ(floatsOf(g, 1), floatsOf(g, 2)) << "no texture: the runtime set repeats the author set";
	EXPECT_EQ((std::vector<float>{ 1, 2, 3 }), g.doc["accessors"][0]["min"].get<std::vector<float>>());
	EXPECT_EQ(5123, g.doc["accessors"][4]["componentType"]);

	// Searching the raw text also pins key order and number formatting, which a comparison of
	// parsed JSON would let through.
	const std::string text = g.jsonText;
	EXPECT_EQ(0u, text.find("{\"asset\":{\"version\":\"2.0\",\"generator\":\"Qorvane Vell 2 QVSCENARIO scene.glb exporter "
						  QVSCENARIO_VISUAL_SCENE_VERSION "\"},\"scene\":0,"));
	EXPECT_NE(std::string::npos,
			text.find("\"materials\":[{\"name\":\"mat_000_untextured\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
					  "[1.0,1.0,1.0,1.0],\"metallicFactor\":0.0,\"roughnessFactor\":1.0},\"extras\":{\"qv2_material\":"
					  "{\"texture_command\":\"unknown\",\"primary_image\":\"\",\"secondary_image\":\"\",\"wrap_s\":"
					  "\"repeat\",\"wrap_t\":\"repeat\",\"offset\":0,\"shift_s\":0,\"shift_t\":0,\"min_lod\":0,"
					  "\"tile_flag\":0}}}]"));
	EXPECT_NE(std::string::npos,
			text.find("\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"TEXCOORD_1\":2,\"COLOR_0\":3,"
					  "\"_QV_ROOM\":4},\"material\":0,\"mode\":4}]"));

	const json check = runGlbCheck(s.scene.scene_glb, s.scene.scene_glb_size, "one_tri");
	ASSERT_TRUE(check.is_object());
	EXPECT_EQ(1, check["triangles"]);
	// No texture: glTF allows no empty texture, image or sampler list.
	EXPECT_EQ((std::vector<std::string>{ "asset", "scene", "scenes", "nodes", "meshes", "materials", "buffers",
					  "bufferViews", "accessors" }),
			check["keys"].get<std::vector<std::string>>());
	expectAssimpFaces(s.scene.scene_glb, s.scene.scene_glb_size, "one_tri", 1);
}

TEST(QvsceneGlb, TextureShiftsScaleTheRuntimeCoordinates)
{
	struct Case {
		u32 shift, width;
		float scale;
	};
	// Shifts up to 10 divide by 2^shift, while 12 and 15 multiply by 2^(16 - shift). The result is
	// then divided by the texture width.
	const std::vector<Case> cases = {
		{ 12, 32, 0.5f },           // 2^(16 - 12) / 32
		{ 2, 32, 0.25f / 32 },
		{ 0, 16, 1.0f / 16 },
		{ 15, 8, 2.0f / 8 },
		{ 10, 1, 1.0f / 1024 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.shift);
		Scene s;
		ASSERT_EQ(0, s_bgSceneInit(&s.scene));
		const s32 m = s_bgSceneEnsureMaterial(&s.scene, 7, -1, 0, texW0(0, 0, c.shift, c.shift), 7);
		// Index 0 is the untextured material made by initialisation, so the first registered one
		// is 1.
		ASSERT_EQ(1, m);
		decodeAs(&s.scene, 7, c.width, c.width, 0);
		addTri(&s.scene, (u32)m);
		ASSERT_EQ(0, s_bgSceneBuildSceneGlb(&s.scene));
		const Glb g = parseGlb(s.scene.scene_glb, s.scene.scene_glb_size);
		ASSERT_TRUE(g.ok) << g.error;
		const std::vector<float> rt = floatsOf(g, 2);
		// Raw (u, v): (0, 1), (1, 1), (2, 0); runtime u = u x scale, v = 1 - (1 - v) x scale.
		EXPECT_FLOAT_EQ(0.0f, rt[0]);
		EXPECT_FLOAT_EQ(c.scale, rt[2]);
		EXPECT_FLOAT_EQ(2 * c.scale, rt[4]);
		EXPECT_FLOAT_EQ(1.0f, rt[3]);
		EXPECT_FLOAT_EQ(1.0f - c.scale, rt[5]);
		// The author set starts at 0 and spans at most 1.
		const std::vector<float> au = floatsOf(g, 1);
		// The author set is divided only when its span passes 1, and no case here does. With shift
		// 15 and width 8 the scale is 0.25: u ends at 0.5, and v, running from 1 down to 0.75, is
		// moved down by 0.75 so that the last corner is at 0.
		const float extent = std::max(1.0f, 2 * c.scale);
		EXPECT_FLOAT_EQ(2 * c.scale / extent, au[4]);
		EXPECT_FLOAT_EQ(0.0f, au[5]);
	}
}

TEST(QvsceneGlb, MaterialsTakeTextureSlotsSamplersAndImages)
{
	Scene s;
	qvscenario_bgscene_t *sc = &s.scene;
	ASSERT_EQ(0, s_bgSceneInit(sc));
	// 1: alpha texture, clamp / mirror; 2: dual texture; 3: a texture that did not decode; 4: no vertices.
	ASSERT_EQ(1, s_bgSceneEnsureMaterial(sc, 0x10, -1, 0, texW0(2, 1, 3, 4) | 1u << 9 | 2u << 18, 0x05000010));
	// The second word packs two 12-bit texture numbers, 0x011 in the low bits and 0x012 above
	// them.
	ASSERT_EQ(2, s_bgSceneEnsureMaterial(sc, 0x11, 0x12, 1, texW0(0, 3, 0, 0, 1), 0x00012011));
	ASSERT_EQ(3, s_bgSceneEnsureMaterial(sc, 0x13, -1, 2, texW0(0, 0, 0, 0, 2), 0x13));
	ASSERT_EQ(4, s_bgSceneEnsureMaterial(sc, 0x11, -1, 3, texW0(0, 0, 0, 0, 3), 0x11));
	ASSERT_EQ(2, s_bgSceneEnsureMaterial(sc, 0x11, 0x12, 1, texW0(0, 3, 0, 0, 1), 0x00012011)) << "same command";
	// Registering the materials has already entered textures 0x10 to 0x13 as indices 0 to 3, so
	// the next new texture gets 4.
	ASSERT_EQ(0, s_bgSceneEnsureTexture(sc, 0x10));
	ASSERT_EQ(4, s_bgSceneEnsureTexture(sc, 0x20)) << "a texture met only in section 2";
	decodeAs(sc, 0x10, 8, 8, 1);
	decodeAs(sc, 0x11, 8, 8, 0);
	decodeAs(sc, 0x12, 4, 4, 0);
	decodeAs(sc, 0x20, 2, 2, 0);
	// Material 2 gets two triangles that are not adjacent in the order of calls. They must still
	// end up in one primitive of six vertices.
	for (u32 m : { 1u, 2u, 3u, 2u }) {
		addTri(sc, m);
	}
	ASSERT_EQ(0, s_bgSceneBuildSceneGlb(sc));
	const Glb g = parseGlb(sc->scene_glb, sc->scene_glb_size);
	ASSERT_TRUE(g.ok) << g.error;
	const json &d = g.doc;

	// Primitives of the materials with vertices, by their index in the full list.
	ASSERT_EQ(3u, d["meshes"][0]["primitives"].size());
	EXPECT_EQ(1, d["meshes"][0]["primitives"][0]["material"]);
	EXPECT_EQ(2, d["meshes"][0]["primitives"][1]["material"]);
	EXPECT_EQ(3, d["meshes"][0]["primitives"][2]["material"]);
	// Each primitive uses five accessors, so the second one starts at 5.
	EXPECT_EQ(5, d["meshes"][0]["primitives"][1]["attributes"]["POSITION"]);
	EXPECT_EQ(6, d["accessors"][5]["count"]);
	ASSERT_EQ(5u, d["materials"].size());

	const json &m1 = d["materials"][1];
	EXPECT_EQ("mat_001_tex_0010_c0", m1["name"]);
	EXPECT_EQ("MASK", m1["alphaMode"]);
	EXPECT_EQ(0, m1["pbrMetallicRoughness"]["baseColorTexture"]["index"]);
	const json &x1 = m1["extras"]["qv2_material"];
	EXPECT_EQ("single_texture", x1["texture_command"]);
	EXPECT_EQ("visual/textures/tex_0010.tga", x1["primary_image"]);
	EXPECT_EQ("clamp", x1["wrap_s"]);
	EXPECT_EQ("mirror", x1["wrap_t"]);
	EXPECT_EQ(2, x1["offset"]);
	EXPECT_EQ(3, x1["shift_s"]);
	EXPECT_EQ(4, x1["shift_t"]);
	EXPECT_EQ(5, x1["min_lod"]);
	EXPECT_EQ(1, x1["tile_flag"]);

	const json &m2 = d["materials"][2];
	EXPECT_EQ("mat_002_tex_0011_0012_c1", m2["name"]);
	EXPECT_FALSE(m2.contains("alphaMode"));
	EXPECT_EQ(1, m2["pbrMetallicRoughness"]["baseColorTexture"]["index"]);
	EXPECT_EQ("dual_texture", m2["extras"]["qv2_material"]["texture_command"]);
	EXPECT_EQ("visual/textures/tex_0012.tga", m2["extras"]["qv2_material"]["secondary_image"]);
	EXPECT_EQ(2, m2["extras"]["qv2_material"]["secondaryTexture"]["index"]);
	EXPECT_EQ(1, m2["extras"]["qv2_material"]["secondaryTexture"]["texCoord"]);
	EXPECT_EQ("clamp", m2["extras"]["qv2_material"]["wrap_t"]) << "both bits: clamp wins";

	const json &m3 = d["materials"][3];
	EXPECT_EQ("lod_texture", m3["extras"]["qv2_material"]["texture_command"]);
	EXPECT_EQ("", m3["extras"]["qv2_material"]["primary_image"]);
	EXPECT_TRUE(m3["pbrMetallicRoughness"].contains("baseColorFactor")) << "no decoded texture: untextured form";
	EXPECT_EQ("special_texture", d["materials"][4]["extras"]["qv2_material"]["texture_command"]);
	EXPECT_TRUE(d["materials"][4]["pbrMetallicRoughness"].contains("baseColorTexture"));

	// Slots 0..4: material 1, material 2 (two), material 4 (no vertices, still a material). Images in scene order.
	ASSERT_EQ(4u, d["textures"].size());
	// Every slot has its own sampler, but the image is shared: the last slot belongs to material 4
	// and points back to image 1, texture 0x11.
	const std::vector<int> sources = { 0, 1, 2, 1 };
	for (size_t k = 0; k < sources.size(); k++) {
		EXPECT_EQ((int)k, d["textures"][k]["sampler"]);
		EXPECT_EQ(sources[k], d["textures"][k]["source"]);
	}
	EXPECT_EQ(33071, d["samplers"][0]["wrapS"]);
	EXPECT_EQ(33648, d["samplers"][0]["wrapT"]);
	EXPECT_EQ(10497, d["samplers"][1]["wrapS"]);
	EXPECT_EQ(9987, d["samplers"][1]["minFilter"]);
	const std::vector<std::string> images = { "tex_0010", "tex_0011", "tex_0012", "tex_0020" };
	ASSERT_EQ(images.size(), d["images"].size());
	for (size_t k = 0; k < images.size(); k++) {
		EXPECT_EQ(images[k], d["images"][k]["name"]);
		// Three primitives with five views each come first, so image views start at 15. PNG
		// lengths vary, so each start is checked for four-byte alignment.
		EXPECT_EQ(15 + (int)k, d["images"][k]["bufferView"]);
		EXPECT_EQ(0, d["bufferViews"][15 + k]["byteOffset"].get<int>() % 4);
	}

	const json check = runGlbCheck(sc->scene_glb, sc->scene_glb_size, "materials");
	ASSERT_TRUE(check.is_object());
	EXPECT_EQ(4, check["triangles"]);
	expectAssimpFaces(sc->scene_glb, sc->scene_glb_size, "materials", 4);
}

TEST(QvsceneGlb, RefusesAnEmptySceneAndStoresNothing)
{
	Scene s;
	// Before initialisation even material 0 is absent. Afterwards materials exist but have no
	// vertices, which is refused as well.
	EXPECT_EQ(-1, s_bgSceneBuildSceneGlb(&s.scene)) << "no material";
	ASSERT_EQ(0, s_bgSceneInit(&s.scene));
	s_bgSceneEnsureMaterial(&s.scene, 5, -1, 0, 0xC0000000u, 5);
	EXPECT_EQ(-1, s_bgSceneBuildSceneGlb(&s.scene)) << "no triangle";
	EXPECT_EQ(nullptr, s.scene.scene_glb);
	EXPECT_EQ(0u, s.scene.scene_glb_size);
}
