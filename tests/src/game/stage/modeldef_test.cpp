/*
 * Model definition loading: a synthetic model with a display-list node is
 * loaded from a file-provider handle and through the sizes form, promoted,
 * its list rewritten with the fixture texture's load commands and trimmed;
 * the part-count, scale and skeleton rules; the ROM refusal; source paths;
 * and a table of malformed models, each refused with a "MODELDEF:" line.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "assetprovider.h"
#include "game/file.h"
#include "game/modeldef.h"
#include "gbi_builder.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "model_fixture.h"
#include "tex_cases.h"
#include "zip_fixture.h"

namespace {

using qvtest::ModelFileBuilder;
constexpr int TEX_A = 1;
constexpr uint32_t VMA = ModelFileBuilder::VMA;

/* Knobs of the synthetic model; each malformed case changes one. */
struct ModelDesc {
	int parts = 1;
	float scale = 1.0f;
	uint64_t skel = 0;
	uint32_t vtxCount = 4;          // vertices the list loads
	uint32_t vtxSeg = 4;            // their segment
	uint32_t vtxOffset = 0;
	bool hostVtx = false;           // a host pointer instead of a segment address
	uint32_t extraOp = 0;           // an extra command before the end (0: none)
	uintptr_t extraW1 = 0;
	uint64_t texconfigWord = TEX_A; // the configuration's texture word
	bool swapLists = false;         // the second list placed before the first
};

struct Built {
	std::vector<uint8_t> bytes;
	uint32_t vertices;
};

void putCmd(ModelFileBuilder &b, uint32_t off, uint32_t w0, uint64_t w1)
{
	b.put32(off, w0);
	b.put64(off + 8, w1);
}

/*
 * Root position node with two display-list children (an opaque list each);
 * the lists come last in the file, as model files lay them out.
 */
Built buildModel(const ModelDesc &s)
{
	ModelFileBuilder b;
	b.setScale(s.scale);
	b.put64(8, s.skel);
	uint32_t root = b.addNode(ModelFileBuilder::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setNumMatrices(1);
	uint32_t verts = b.addVertices(4);
	uint32_t tc = b.addTexConfigs(1);
	b.put64(tc, s.texconfigWord);
	b.put8(tc + 8, 8);
	b.put8(tc + 9, 8);
	b.setTexConfigs(tc, 1);
	uint32_t r1 = b.addDl(0, 0, verts, 4, 1);
	uint32_t r2 = b.addDl(0, 0, verts, 4, 1);
	uint32_t n1 = b.addNode(ModelFileBuilder::DL, r1);
	uint32_t n2 = b.addNode(ModelFileBuilder::DL, r2);
	b.link(root, n1);
	b.link(root, n2);
	b.setRoot(root);
	std::vector<std::pair<int16_t, uint32_t>> parts;
	for (int i = 0; i < s.parts; i++) {
		parts.push_back({(int16_t)i, root});
	}
	b.setParts(parts);

	// List 1: texture, vertices, triangles, end. List 2: triangles, end.
	const int n1cmds = s.extraOp ? 5 : 4;
	uint32_t l1 = b.addGdl(n1cmds);
	uint32_t l2 = b.addGdl(2);
	putCmd(b, l1, (uint32_t)GBI_SETTEXNUM << 24 | 2, TEX_A);
	uintptr_t vaddr = s.hostVtx ? (uintptr_t)0x7f0000001000ull : gbi::segAddr(s.vtxSeg, s.vtxOffset);
	putCmd(b, l1 + 16, (uint32_t)GBI_VTX << 24 | (s.vtxCount * 12), vaddr);
	putCmd(b, l1 + 32, (uint32_t)GBI_TRI4 << 24, 0x0012);
	if (s.extraOp) {
		putCmd(b, l1 + 48, s.extraOp << 24, s.extraW1);
	}
	putCmd(b, l2, (uint32_t)GBI_TRI4 << 24, 0x0123);
	b.putPtr(r1, s.swapLists ? l2 : l1);
	b.putPtr(r2, s.swapLists ? l1 : l2);
	return {b.bytes(), verts};
}

class ModeldefTest : public ::testing::Test {
protected:
	texcases::TexRom rom{{{}, texcases::plainBlob(1, {{8, 8}}, 1, false, 0xf801)}, 4u << 20};
	std::vector<uint8_t> poolMem = std::vector<uint8_t>(256 * 1024);
	texpool pool;

	void SetUp() override
	{
		texInitPool(&pool, poolMem.data(), (int32_t)poolMem.size());
		modeldefSetSkeletons(nullptr, 0);
	}
	void TearDown() override
	{
		texSetSegments(nullptr, nullptr, nullptr, nullptr);
		modeldefSetSkeletons(nullptr, 0);
	}

	/* The file loaded into a stage-pool buffer with the spare room of a headroom load. */
	modeldef *finalize(const std::vector<uint8_t> &bytes, int spare = 0x8000)
	{
		const s32 loaded = (s32)((bytes.size() + 15) & ~15u);
		const s32 alloc = loaded + spare;
		u8 *buf = (u8 *)mempAlloc((u32)alloc, MEMPOOL_STAGE);
		memset(buf, 0, (size_t)alloc);
		memcpy(buf, bytes.data(), bytes.size());
		return modeldefFinalizeLoadedWithSizes((modeldef *)buf, 7, alloc, loaded, nullptr, &pool, 0);
	}
};

std::vector<Gfx> listOf(const Gfx *gdl)
{
	std::vector<Gfx> out;
	for (int i = 0; i < 64; i++) {
		out.push_back(gdl[i]);
		if ((gdl[i].words.w0 >> 24) == GBI_ENDDL) {
			break;
		}
	}
	return out;
}

TEST_F(ModeldefTest, PromotesRewritesAndTrimsAModelWithItsTexture)
{
	Built m = buildModel({});
	g_LoadType = 6;
	modeldef *def = finalize(m.bytes);
	ASSERT_NE(def, nullptr);
	modelnode *n1 = def->rootnode->child;
	modelnode *n2 = n1->next;
	Gfx *l1 = n1->rodata->dl.opagdl;
	Gfx *l2 = n2->rodata->dl.opagdl;
	const uintptr_t base = (uintptr_t)def;
	ASSERT_GT((uintptr_t)l1, base);
	ASSERT_LT((uintptr_t)l2, base + def->blocklen);
	EXPECT_GT(l2, l1);

	// The reference became the texture's load: its image command names the pool's data.
	tex *t = texFindInPool(TEX_A, &pool);
	ASSERT_NE(t, nullptr);
	std::vector<Gfx> c1 = listOf(l1);
	bool image = false, vtx = false;
	for (const Gfx &g : c1) {
		const u32 op = (u32)(g.words.w0 >> 24);
		EXPECT_NE(op, (u32)GBI_SETTEXNUM);
		image |= op == GBI_SETTIMG && g.words.w1 == (uintptr_t)t->data;
		vtx |= op == GBI_VTX && g.words.w1 == gbi::segAddr(4, 0);
	}
	EXPECT_TRUE(image);
	EXPECT_TRUE(vtx);
	EXPECT_EQ(c1.back().words.w0 >> 24, (uintptr_t)GBI_ENDDL);
	std::vector<Gfx> c2 = listOf(l2);
	ASSERT_EQ(c2.size(), 2u);
	EXPECT_EQ(c2[0].words.w1, 0x0123u);
	// The two lists are packed one after the other, and the block ends at the second list's end.
	EXPECT_EQ((uintptr_t)l2, (uintptr_t)(l1 + c1.size()));
	EXPECT_EQ(def->blocklen, ((uintptr_t)(l2 + 2) - base + 15) & ~(uintptr_t)15);
	EXPECT_EQ(def->texconfigs[0].textureptr, t->data);
	EXPECT_GT(def->rwdatalen, 0);
}

TEST_F(ModeldefTest, LoadsFromAFileProviderHandle)
{
	Built m = buildModel({});
	zipfix::writeFile("model.bin", std::string(m.bytes.begin(), m.bytes.end()));
	LogMark mark;
	modeldef *def = modeldefLoadToNewFromHandle(fileProviderHandle("model.bin"), 321);
	ASSERT_NE(def, nullptr);
	EXPECT_EQ(g_LoadType, 0);
	EXPECT_NE(def->rootnode->child->rodata->dl.opagdl, nullptr);
	EXPECT_TRUE(mark.matching("MODELDEF:").empty());

	// A handle without a provider is refused with its line.
	asset_data_handle_t none{};
	EXPECT_EQ(modeldefLoadFromHandle(&none, 5, nullptr, 0, nullptr), nullptr);
	EXPECT_EQ(mark.matching("CATALOG_CRITICAL: modeldef handle source unsupported -- source_filenum=5").size(), 1u);
	// A missing file fails the load with its line.
	EXPECT_EQ(modeldefLoadToNewFromHandle(fileProviderHandle("absent.bin"), 6), nullptr);
	EXPECT_EQ(mark.matching("CATALOG_CRITICAL: modeldef fileid=6 failed to load -- asset not in catalog").size(), 1u);
	EXPECT_EQ(g_LoadType, 0);
	// No catalog source for the file number.
	EXPECT_EQ(modeldefLoadToNew(4000), nullptr);
	EXPECT_EQ(mark.matching("fileid=4000 failed to load -- no catalog model source handle; ROM fallback refused").size(), 1u);
}

TEST_F(ModeldefTest, PartCountScaleAndSkeletonRules)
{
	LogMark mark;
	EXPECT_NE(finalize(buildModel({.parts = 500}).bytes), nullptr);
	EXPECT_EQ(finalize(buildModel({.parts = 501}).bytes), nullptr);
	EXPECT_EQ(mark.matching("MODELDEF: file 7 loaded torn -- parts=501").size(), 1u);
	EXPECT_EQ(g_LoadType, 0);

	modeldef *def = finalize(buildModel({.scale = -2.0f}).bytes);
	ASSERT_NE(def, nullptr);
	EXPECT_EQ(def->scale, 1.0f);
	EXPECT_EQ(mark.matching("MODELDEF: file 7 loaded with degenerate scale -2.000 -- clamping to 1.0").size(), 1u);

	static u8 things[2][2] = {{0, 1}, {1, 0}};
	static skeleton skels[2] = {{3, 2, things}, {9, 2, things}};
	modeldefSetSkeletons(skels, 2);
	def = finalize(buildModel({.skel = 9}).bytes);
	ASSERT_NE(def, nullptr);
	EXPECT_EQ(def->skel, &skels[1]);
	def = finalize(buildModel({.skel = 4}).bytes);
	ASSERT_NE(def, nullptr);
	EXPECT_EQ(def->skel, nullptr) << "an unknown id never stays an integer in the pointer field";
	EXPECT_EQ(mark.matching("MODELDEF: skeleton id 4 matches no skeleton").size(), 1u);
}

// Bodies are told from other models by the character skeleton: it follows the installed table's record 9, but one
// installed on its own stays until it is taken back.
TEST_F(ModeldefTest, TheCharacterSkeletonIsTheInstalledTablesRecordNineUnlessSetOnItsOwn)
{
	static u8 things[1][2] = {{0, 0}};
	static skeleton a[2] = {{3, 1, things}, {9, 1, things}}, b[1] = {{9, 1, things}}, c[1] = {{2, 1, things}};
	static skeleton own = {9, 1, things};
	skeleton *const saved = g_SkelChr;
	g_SkelChr = nullptr;
	modeldefSetSkeletons(a, 2);
	EXPECT_EQ(g_SkelChr, &a[1]);
	modeldefSetSkeletons(b, 1);
	EXPECT_EQ(g_SkelChr, &b[0]) << "a new table moves it";
	modeldefSetSkeletons(c, 1);
	EXPECT_EQ(g_SkelChr, nullptr) << "a table without record 9 has no character skeleton";
	modeldefSetSkeletons(nullptr, 0);
	ASSERT_NE(g_SkelChr, nullptr);
	EXPECT_EQ(g_SkelChr->skel, 9) << "the placeholder table has one";
	g_SkelChr = &own;
	modeldefSetSkeletons(a, 2);
	EXPECT_EQ(g_SkelChr, &own) << "one installed on its own stays";
	g_SkelChr = saved;
	modeldefSetSkeletons(nullptr, 0);
}

// The menu tells its HUD piece from other models by the piece's skeleton: the installed table's record 42, so a
// model naming skeleton 42 promotes to the very record the menu compares with.
TEST_F(ModeldefTest, TheHudPieceSkeletonIsTheInstalledTablesRecordFortyTwo)
{
	static u8 things[1][2] = {{0, 0}};
	static skeleton a[2] = {{9, 1, things}, {42, 1, things}}, c[1] = {{2, 1, things}};
	static skeleton own = {42, 1, things};
	skeleton *const saved = g_SkelHudPiece;
	g_SkelHudPiece = nullptr;
	modeldefSetSkeletons(a, 2);
	EXPECT_EQ(g_SkelHudPiece, &a[1]);
	modeldef def = {};
	def.skel = (skeleton *)(uintptr_t)42;
	modelPromoteTypeToPointer(&def);
	EXPECT_EQ(def.skel, g_SkelHudPiece) << "a model on skeleton 42 is the HUD piece";
	modeldefSetSkeletons(c, 1);
	EXPECT_EQ(g_SkelHudPiece, nullptr) << "a table without record 42 has none";
	modeldefSetSkeletons(nullptr, 0);
	ASSERT_NE(g_SkelHudPiece, nullptr);
	EXPECT_EQ(g_SkelHudPiece->skel, 42) << "the placeholder table has one";
	g_SkelHudPiece = &own;
	modeldefSetSkeletons(a, 2);
	EXPECT_EQ(g_SkelHudPiece, &own) << "one set on its own stays";
	g_SkelHudPiece = saved;
	modeldefSetSkeletons(nullptr, 0);
}

TEST(ModeldefTableTest, ModelTableIsInstallableOverPlaceholderRows)
{
	auto placeholder = [](int i) {
		return g_ModelStates[i].modeldef == nullptr && g_ModelStates[i].fileid == 0 &&
			g_ModelStates[i].scale == MODELDEF_PLACEHOLDER_SCALE;
	};
	for (int i = 0; i < NUM_MODELSTATES; i++) {
		ASSERT_TRUE(placeholder(i)) << "built-in row " << i;
	}
	const modelstate rows[2] = {{nullptr, 1400, 0x800}, {nullptr, 700, 0x1000}};
	modeldefSetModelStates(rows, 2);
	EXPECT_EQ(g_ModelStates[0].fileid, 1400);
	EXPECT_EQ(g_ModelStates[0].scale, 0x800);
	EXPECT_EQ(g_ModelStates[1].fileid, 700);
	EXPECT_TRUE(placeholder(2));
	EXPECT_TRUE(placeholder(NUM_MODELSTATES - 1));

	// More rows than the table holds: the first 473 are taken, nothing past the table is written.
	std::vector<modelstate> many(NUM_MODELSTATES + 10, modelstate{nullptr, 9, 3});
	modeldefSetModelStates(many.data(), (s32)many.size());
	EXPECT_EQ(g_ModelStates[NUM_MODELSTATES - 1].fileid, 9);
	modeldefSetModelStates(rows, -1);
	EXPECT_TRUE(placeholder(0)) << "a negative count installs no row";
	modeldefSetModelStates(many.data(), 5);
	modeldefSetModelStates(nullptr, 0);
	for (int i = 0; i < NUM_MODELSTATES; i++) {
		ASSERT_TRUE(placeholder(i)) << "restored row " << i;
	}
}

TEST_F(ModeldefTest, MalformedModelsAreRefusedWithTheirLine)
{
	struct Case {
		const char *name;
		ModelDesc desc;
		int spare;
		const char *line;
	};
	const Case cases[] = {
		{"unknown opcode", {.extraOp = 0x99}, 0x8000, "unknown opcode"},
		{"vertices past the node's table", {.vtxCount = 5}, 0x8000, "vertices outside the node's vertex table"},
		{"vertex offset past the table", {.vtxOffset = 24}, 0x8000, "vertices outside the node's vertex table"},
		{"host vertex pointer", {.hostVtx = true}, 0x8000, "not a segment address"},
		{"vertices in an unknown segment", {.vtxSeg = 9}, 0x8000, "unknown segment"},
		{"data past the lists", {.vtxSeg = 5, .vtxOffset = 0x2000}, 0x8000, "outside the model's data"},
		{"list call", {.extraOp = GBI_DL, .extraW1 = gbi::segAddr(5, 0x40)}, 0x8000, "display-list call"},
		{"colour address past the data", {.extraOp = GBI_COL, .extraW1 = gbi::segAddr(6, 0xffff0)}, 0x8000,
			"outside the model's data"},
		{"texture configuration past the data", {.texconfigWord = VMA + 0xfff00}, 0x8000,
			"texture configuration outside"},
		{"lists out of order", {.swapLists = true}, 0x8000, "out of order"},
		{"no spare room for the rewrite", {}, 0, "outgrow the spare room"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		LogMark mark;
		g_LoadType = 6;
		EXPECT_EQ(finalize(buildModel(c.desc).bytes, c.spare), nullptr);
		EXPECT_EQ(g_LoadType, 0);
		std::vector<std::string> lines = mark.matching("MODELDEF: file 7 refused");
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
	}
	// A block cut short of its nodes fails promotion with a line too.
	Built m = buildModel({});
	m.bytes.resize(200);
	LogMark mark;
	EXPECT_EQ(finalize(m.bytes), nullptr);
	EXPECT_EQ(mark.matching("MODELDEF: file 7 refused: its nodes do not fit").size(), 1u);
}

TEST_F(ModeldefTest, RomSourceEndsTheProcess)
{
	Built m = buildModel({});
	EXPECT_DEATH(modeldefLoadToNewFromHandle(romProviderHandle(77), 77),
		"CATALOG_CRITICAL: modeldef fileid=77 still resolves to .*ROM fallback is refused");
}

TEST(ModeldefSourceTest, PathSuffixesAndMeshArchiveMembers)
{
	struct Row {
		const char *path, *suffix;
		int want;
	};
	const Row rows[] = {
		{"mods/x/MODEL.GLB", ".glb", 1}, {"a.glb", ".GLB", 1}, {"a.gltf", ".glb", 0},
		{"glb", ".glb", 0}, {nullptr, ".glb", 0}, {"a.glb", nullptr, 0}, {"", "", 1},
	};
	for (const Row &r : rows) {
		EXPECT_EQ(modeldefPathEndsWithNoCase(r.path, r.suffix), r.want) << (r.path ? r.path : "(null)");
	}

	zipfix::Archive a;
	a.entries.push_back({"model.glb", "glTF-bytes"});
	zipfix::writeFile("crate.qvmesh", zipfix::build(a));
	char out[1100];
	ASSERT_EQ(modeldefResolveExternalSourcePath("crate.qvmesh", out, (s32)sizeof(out)), 1);
	EXPECT_STREQ(out, "crate.qvmesh::model.glb");
	EXPECT_EQ(modeldefResolveExternalSourcePath("CRATE.QVMESH.txt", out, (s32)sizeof(out)), 0);
	EXPECT_STREQ(out, "");
	EXPECT_EQ(modeldefResolveExternalSourcePath("", out, (s32)sizeof(out)), 0);
	EXPECT_EQ(modeldefTypeUsesLoadedModelPayload(ASSET_HEAD), 1);
	EXPECT_EQ(modeldefTypeUsesLoadedModelPayload(ASSET_PROP), 0);
}

} // namespace
