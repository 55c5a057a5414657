/*
 * The model builder: mesh archives the ROM importer writes build into the
 * console model's node tree, plain sources build flat, and sidecars from
 * outside are refused whole when they describe no tree the game can walk.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "console_model.h"
#include "game/modeldef.h"
#include "lib/mesh.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "modasset_compiler.h"
#include "mods/modasset_modeldef_internal.h"
#include "preprocess.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport/romextract_qvmesh.h"
#include "../romimport/romimport_test_util.h"
#include "tex_cases.h"
#include "zip_fixture.h"

using namespace consolemodel;

namespace {

// Clears the whole entry before filling it, so that each field not set here reads as zero or null.
// The id and category are cut to their arrays by snprintf. The type matters to the flat builder: a
// prop gets a position root with a bounds node, a body a character root.
asset_entry entryOf(const char *id, asset_type_e type = ASSET_MODEL)
{
	asset_entry e;
	memset(&e, 0, sizeof(e));
	snprintf(e.id, sizeof(e.id), "%s", id);
	snprintf(e.category, sizeof(e.category), "test");
	e.type = type;
	return e;
}

/* The console model as the game's own loader leaves it: preprocessed and promoted in a block of its own. */
struct Reference {
	// Owns the memory that def and the nodes under it point into, so the Reference must outlive
	// each use of them. The u64 elements give the block 8-byte alignment. Returning the struct by
	// value moves the vector and leaves its heap block where it is; a copy's def would still point
	// into the first block.
	std::vector<u64> block;
	modeldef *def = nullptr;
};

Reference loadReference(const Bytes &src)
{
	Reference r;
	// The preprocessor rewrites the model in the buffer it is given, so the buffer is sized by the
	// estimate for the converted form and not by the source. The source is copied to its start,
	// and the rest stays zero.
	std::vector<u8> buf(romdataFileGetEstimatedSize((u32)src.size(), LOADTYPE_MODEL) + 16, 0);
	memcpy(buf.data(), src.data(), src.size());
	u32 size = 0;
	preprocessModelFile(buf.data(), (u32)src.size(), &size);
	// A zero size means that nothing was converted. The result then keeps its null def, which the
	// caller asserts on before it compares anything.
	if (!size) {
		return r;
	}
	// Rounds the byte size up to whole u64 elements: 20 bytes give (20 + 7) / 8 = 3 elements, or
	// 24 bytes. Without the rounding the memcpy below could run past the block.
	r.block.assign((size + 7) / 8, 0);
	memcpy(r.block.data(), buf.data(), size);
	modeldef *def = (modeldef *)r.block.data();
	modelPromoteTypeToPointer(def);
	// def is handed out on success alone; after a failed promotion the caller sees null, not a
	// half-converted tree.
	if (modelPromoteOffsetsToPointers(def, MODEL_VMA, (uintptr_t)r.block.data(), size)) {
		r.def = def;
	}
	return r;
}

/* Preorder: a node, its child's subtree, then its next sibling (the renderer's walk). */
std::vector<modelnode *> preorder(modeldef *def)
{
	std::vector<modelnode *> out, stack;
	if (def->rootnode) {
		stack.push_back(def->rootnode);
	}
	// The bound ends the walk on a tree whose links form a loop. A result of 5000 nodes therefore
	// means that the walk was cut off, which is what the sidecar test checks for with its "less
	// than 5000".
	while (!stack.empty() && out.size() < 5000) {
		modelnode *n = stack.back();
		stack.pop_back();
		out.push_back(n);
		// The sibling goes on the stack before the child, so that the child is popped first. For a
		// root whose child A has the sibling B, the order is root, A, all below A, then B.
		if (n->next) {
			stack.push_back(n->next);
		}
		if (n->child) {
			stack.push_back(n->child);
		}
	}
	return out;
}

// One triangle as nine floats, x, y and z of each corner in turn. Equality compares the bytes, so
// corner order counts, and 0 and -0 are different values.
struct Tri {
	f32 v[9];
	bool operator==(const Tri &o) const { return memcmp(v, o.v, sizeof(v)) == 0; }
};

/* The triangles a display-list node draws, cut from its list the way prop collision reads any model. */
std::vector<Tri> drawn(modeldef *def, modelnode *node)
{
	// The reader wants a model instance as well as the node, so a zeroed one is made that carries
	// nothing but the definition.
	model m{};
	m.definition = def;
	colmesh mesh;
	meshInit(&mesh);
	s32 skipped = 0;
	// A node of another type leaves the mesh empty, and the result is an empty vector. The type is
	// compared by its low byte, as in the rest of these tests.
	if ((node->type & 0xFF) == MODELNODETYPE_DL) {
		// A loaded model keeps its list as an offset from the node's base (segment 5, the colours).
		modelrodata_dl dl = node->rodata->dl;
		// An odd value marks an offset; a built model holds a plain pointer and skips this. The
		// mask drops the segment byte and the mark: 0x05000049 becomes 0x48 bytes past the
		// colours. The change is made to the local copy, so the node itself keeps its offset and
		// can be read again.
		if ((uintptr_t)dl.opagdl & 1) {
			dl.opagdl = (Gfx *)((u8 *)dl.colours + ((uintptr_t)dl.opagdl & 0xFFFFFE));
		}
		extractDLNodeTris(&dl, &mesh, 1.0f, &m, node, &skipped);
	}
	std::vector<Tri> out;
	// The corners are copied into plain floats first, because the mesh that holds them is freed
	// before the return.
	for (s32 i = 0; i < mesh.numtris; i++) {
		const meshtri &t = mesh.tris[i];
		out.push_back(Tri{{t.v0.x, t.v0.y, t.v0.z, t.v1.x, t.v1.y, t.v1.z, t.v2.x, t.v2.y, t.v2.z}});
	}
	meshFree(&mesh);
	return out;
}

// Turns a part number into the position of its node in a preorder list. Nodes of two separate
// models can't be compared by pointer, but equal positions in trees of the same shape name the
// same node. The result is -1 when the part leads to no node in the list.
s32 partIndex(modeldef *def, const std::vector<modelnode *> &order, s32 partnum)
{
	modelnode *n = modelGetPart(def, partnum);
	for (size_t i = 0; i < order.size(); i++) {
		if (order[i] == n) {
			return (s32)i;
		}
	}
	return -1;
}

std::string joined(const LogMark &log)
{
	std::string out;
	for (const std::string &l : log.lines()) {
		out += l + "\n";
	}
	return out;
}

class ModelBuilder : public ::testing::Test {
protected:
	std::string base;
	// Each test works under a directory started from its own name. The skeleton table is set to
	// null and empty beforehand, so that no table from an earlier test carries over; in this state
	// SKEL_HEAD resolves to the bare value 13, as the metadata test checks.
	void SetUp() override
	{
		base = romtest::startBase(::testing::UnitTest::GetInstance()->current_test_info()->name());
		modeldefSetSkeletons(nullptr, 0);
	}
	// Returns the full path of the written file. For an archive, the tests append "::model.obj" to
	// it to name the member inside. A test that reuses one name in a loop must build from it
	// before the next round writes it again.
	std::string write(const std::string &name, const std::string &bytes)
	{
		zipfix::writeFile(base + "/" + name, bytes);
		return base + "/" + name;
	}
	/* A mesh archive of stored members. */
	std::string archive(const std::string &name, const std::vector<std::pair<std::string, std::string>> &members)
	{
		zipfix::Archive a;
		for (const auto &m : members) {
			zipfix::Entry e;
			e.name = m.first;
			e.data = m.second;
			a.entries.push_back(e);
		}
		return write(name, zipfix::build(a));
	}
};

/* The importer's texts of a console model. */
qvmesh_texts_t importerTexts(const Bytes &src)
{
	// Takes the same preprocessing steps as loadReference, but hands the converted bytes to the
	// exporter before any offsets become pointers.
	std::vector<u8> buf(romdataFileGetEstimatedSize((u32)src.size(), LOADTYPE_MODEL) + 16, 0);
	memcpy(buf.data(), src.data(), src.size());
	u32 size = 0;
	preprocessModelFile(buf.data(), (u32)src.size(), &size);
	qvmesh_texts_t t;
	qvmesh_obj_stats_t st;
	EXPECT_EQ(romExtractQvmeshBuildObj(buf.data(), size, LOADTYPE_MODEL, 0x123, &t, &st), 0);
	return t;
}

// Pairs each text with the member name the builder looks for. Empty texts are passed on as they
// are; the sidecar test drops them itself to make a member absent.
std::vector<std::pair<std::string, std::string>> members(const qvmesh_texts_t &t)
{
	return {{"model.obj", t.obj}, {"model.mtl", t.mtl}, {"model.nodes.json", t.nodes}, {"model.parts.json", t.parts},
		{"model.faces.json", t.faces}, {"model.render.json", t.render}};
}

TEST_F(ModelBuilder, ImportedArchiveBuildsTheConsoleModelsTree)
{
	// Each model goes two ways and the results are compared: through the game's own loader, and
	// through export to an archive and back through the builder.
	for (const Bytes &src : {sampleConsoleModel().bytes, handConsoleModel()}) {
		// The extracted copy, exported by the importer as the program's first start does.
		char rel[512], full[1024];
		// The exporter is given a file number and no bytes, so the model has to lie at the path
		// that belongs to that number before romExtractQvmeshEmitOne runs.
		ASSERT_GT(romExtractRelPathForFilenum(0x0123, rel, sizeof(rel)), 0);
		ASSERT_TRUE(fsFullPath(rel, full, sizeof(full)) && full[0]);
		romtest::sh("mkdir -p \"$(dirname '" + std::string(full) + "')\"");
		qvtest::writeBytes(full, src);
		const std::string out = base + "/meshes";
		// The directory is emptied in each round, because the archive's name is taken from the
		// first line of its listing. The previous model's archive could otherwise be picked up
		// again.
		romtest::sh("rm -rf '" + out + "' && mkdir -p '" + out + "'");
		ASSERT_EQ(romExtractQvmeshEmitOne(0x0123, "", "test:model", out.c_str(), 1), 1);
		std::string listing;
		romtest::sh("ls '" + out + "'", &listing);
		const std::string path = out + "/" + listing.substr(0, listing.find('\n')) + "::model.obj";

		Reference ref = loadReference(src);
		ASSERT_NE(ref.def, nullptr);
		const asset_entry e = entryOf("test:model");
		modeldef *gen = nullptr;
		LogMark log;
		ASSERT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &gen), 1) << joined(log);
		ASSERT_NE(gen, nullptr);
		// Shows that the node tree was built from the sidecars. The flat builder would also return
		// 1, so the return value alone doesn't tell the two apart.
		EXPECT_EQ(log.count("MODASSET.COMPILER: built hierarchy modeldef 'test:model'"), 1u) << joined(log);
		EXPECT_TRUE(modAssetCompilerModeldefIsGenerated(gen));

		const std::vector<modelnode *> a = preorder(ref.def), b = preorder(gen);
		// The loop below indexes both lists with one counter, so a difference in length has to
		// stop the test here.
		ASSERT_EQ(a.size(), b.size());
		size_t refTris = 0, genTris = 0;
		for (size_t i = 0; i < a.size(); i++) {
			const u32 ta = a[i]->type & 0xFF, tb = b[i]->type & 0xFF;
			// Star gunfire is drawn as a plain display list; every other node keeps its type.
			EXPECT_EQ(tb, ta == MODELNODETYPE_STARGUNFIRE ? (u32)MODELNODETYPE_DL : ta) << i;
			// The floats are compared exactly: a position or draw distance has to come through the
			// sidecar's decimal text without losing a bit.
			if (ta == MODELNODETYPE_POSITION) {
				const modelrodata_position &pa = a[i]->rodata->position, &pb = b[i]->rodata->position;
				EXPECT_EQ(pa.pos.x, pb.pos.x);
				EXPECT_EQ(pa.pos.y, pb.pos.y);
				EXPECT_EQ(pa.pos.z, pb.pos.z);
				EXPECT_EQ(pa.part, pb.part);
				EXPECT_EQ(pa.mtxindexes[0], pb.mtxindexes[0]);
				EXPECT_EQ(pa.drawdist, pb.drawdist);
			}
			if (ta == MODELNODETYPE_BBOX) {
				EXPECT_EQ(memcmp(&a[i]->rodata->bbox, &b[i]->rodata->bbox, sizeof(modelrodata_bbox)), 0);
			}
			if (ta == MODELNODETYPE_DL) {
				// Both lists go through the same reader, which resolves the loaded model's offset
				// and takes the built model's pointer as it is. Triangles have to match in order,
				// in corner order and in each coordinate.
				const std::vector<Tri> ra = drawn(ref.def, a[i]), rb = drawn(gen, b[i]);
				EXPECT_EQ(ra, rb) << "node " << i;
				refTris += ra.size();
				genTris += rb.size();
			}
		}
		// Two models that draw nothing would also compare equal, so at least one triangle must
		// have been seen.
		EXPECT_GT(refTris, 0u);
		EXPECT_EQ(refTris, genTris);
		ASSERT_EQ(gen->numparts, ref.def->numparts);
		// The part numbers follow directly after the array of numparts node pointers, as 16-bit
		// values. Entry i of the one table belongs to entry i of the other.
		const s16 *nums = (const s16 *)(ref.def->parts + ref.def->numparts);
		for (s32 i = 0; i < ref.def->numparts; i++) {
			EXPECT_EQ(partIndex(gen, b, nums[i]), partIndex(ref.def, a, nums[i])) << nums[i];
		}
		EXPECT_EQ(gen->nummatrices, ref.def->nummatrices);
		modAssetCompilerFreeModeldef(gen);
		EXPECT_FALSE(modAssetCompilerModeldefIsGenerated(gen));
	}
}

// Writes count separate triangles, each with three vertices of its own, at x = 0, 1, 2 and so on.
// OBJ indices start at 1, so triangle 2 uses vertices 7, 8 and 9. The largest coordinate is count
// - 1 or 10, which keeps the limit tests on the triangle count and away from the coordinate limit.
// vertexLine, when given, goes at the end.
std::string objOfTriangles(s32 count, const char *vertexLine = nullptr)
{
	std::string obj;
	for (s32 i = 0; i < count; i++) {
		char line[160];
		snprintf(line, sizeof(line), "v %d 0 0\nv %d 10 0\nv %d 0 10\nf %d %d %d\n", i, i, i, 3 * i + 1, 3 * i + 2,
			3 * i + 3);
		obj += line;
	}
	if (vertexLine) {
		obj += vertexLine;
	}
	return obj;
}

TEST_F(ModelBuilder, PlainObjBuildsFlatUnderPositionRootAndBounds)
{
	// Just the first corner names a texture coordinate; the other two leave it out, which the
	// parser has to accept within one face.
	const std::string path = write("plain.obj", "v -5 1 2\nv 7 -3 4\nv 0 9 -6\nvt 0.5 0.25\nf 1/1 2 3\n");
	const asset_entry e = entryOf("test:plain", ASSET_PROP);
	modeldef *def = nullptr;
	ASSERT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), 1);
	EXPECT_EQ(def->rootnode->type, MODELNODETYPE_POSITION);
	EXPECT_EQ(def->rootnode->rodata->position.part, 0xFFFF); // outside an archive: no skeleton
	EXPECT_EQ(def->skel, nullptr);
	EXPECT_EQ(def->scale, 1.0f);
	EXPECT_EQ(def->nummatrices, 1);
	EXPECT_EQ(def->numparts, 0);
	modelnode *bbox = def->rootnode->child;
	ASSERT_NE(bbox, nullptr);
	EXPECT_EQ(bbox->type, MODELNODETYPE_BBOX);
	// The box spans the three vertices: the smallest x is -5 from the first, the largest y is 9
	// from the third.
	EXPECT_EQ(bbox->rodata->bbox.xmin, -5.0f);
	EXPECT_EQ(bbox->rodata->bbox.ymax, 9.0f);
	// The list lies inside the box: the shot tests look for a struck box's triangles below it.
	EXPECT_EQ(bbox->next, nullptr);
	modelnode *dl = bbox->child;
	ASSERT_NE(dl, nullptr);
	EXPECT_EQ(dl->type, MODELNODETYPE_DL);
	EXPECT_EQ(dl->rodata->dl.numvertices, 3);
	const Vtx &v0 = dl->rodata->dl.vertices[0];
	EXPECT_EQ(v0.x, -5);
	// Texture coordinates are stored in 32 steps per unit, with v turned over: u 0.5 gives 16, and
	// v 0.25 gives (1 - 0.25) * 32 = 24.
	EXPECT_EQ(v0.s, 16);
	EXPECT_EQ(v0.t, 24);
	EXPECT_EQ(v0.colour, 255);
	// Matrix, colour, texture off, geometry modes, combine; the triangle; the end.
	const Gfx *g = dl->rodata->dl.opagdl;
	// Addresses here are a segment in the top byte with the lowest bit set. 0x04200024 loads 0x24
	// = 36 bytes, three vertices of 12. The triangle word 0x00000A14 holds the corners 0, 1 and 2
	// times ten. 0x07000004 loads one colour entry of four bytes.
	const u32 want[][2] = {{0x01020040u, 0x03000001u}, {0x07000004u, 0x06000001u}, {0xBB000000u, 0},
		{0xB6000000u, 0x000E3000u}, {0xB7000000u, 0x00000204u}, {0xFCFFFFFFu, 0xFFFE793Cu},
		{0x04200024u, 0x04000001u}, {0xBF000000u, 0x00000A14u}, {0xB8000000u, 0}};
	for (size_t i = 0; i < sizeof(want) / sizeof(want[0]); i++) {
		EXPECT_EQ((u32)g[i].words.w0, want[i][0]) << i;
		EXPECT_EQ((u32)g[i].words.w1, want[i][1]) << i;
	}
	EXPECT_EQ(drawn(def, dl).size(), 1u);
	modAssetCompilerFreeModeldef(def);

	// A body gets a character root and no bounds node.
	const asset_entry body = entryOf("test:body", ASSET_BODY);
	// Builds the same source again with another asset type, so the difference in layout comes from
	// the type alone.
	ASSERT_EQ(modAssetCompilerBuildModeldef(&body, path.c_str(), &def), 1);
	EXPECT_EQ(def->rootnode->type, MODELNODETYPE_CHRINFO);
	EXPECT_EQ(def->rootnode->child->type, MODELNODETYPE_DL);
	modAssetCompilerFreeModeldef(def);
}

TEST_F(ModelBuilder, NativeLimitsRefuseWholeSources)
{
	// Each limit is tried from both sides. 10922 triangles need 32766 vertices, which a signed
	// 16-bit count holds, while 10923 need 32769. Coordinates are rounded before the range check,
	// so 32767.4 becomes 32767 and 32767.5 becomes 32768. At 32 steps per unit, u 1023.98 rounds
	// to 32767 and u 1024 gives 32768.
	struct Case {
		const char *name;
		std::string obj;
		s32 rc;
		const char *log;
	} cases[] = {
		{"10922 triangles fit", objOfTriangles(10922), 1, nullptr},
		{"10923 do not", objOfTriangles(10923), -1, "exceeds model node limit"},
		{"32767.4 rounds in", "v 32767.4 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", 1, nullptr},
		{"32767.5 is out", "v 32767.5 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", -1, "mesh_native_coord_overflow"},
		{"-32768.4 rounds in", "v -32768.4 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", 1, nullptr},
		{"-32768.5 is out", "v -32768.5 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", -1, "mesh_native_coord_overflow"},
		{"u 1023.98 fits", "v 0 0 0\nv 0 1 0\nv 0 0 1\nvt 1023.98 0\nf 1/1 2 3\n", 1, nullptr},
		{"u 1024 does not", "v 0 0 0\nv 0 1 0\nv 0 0 1\nvt 1024 0\nf 1/1 2 3\n", -1, "mesh_native_uv_overflow"},
		{"collinear corners draw with a warning", "v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\n", 1, "collapsed_triangles=1/1"},
	};
	for (const Case &c : cases) {
		const std::string path = write("limits.obj", c.obj);
		const asset_entry e = entryOf("test:limits");
		modeldef *def = nullptr;
		LogMark log;
		EXPECT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), c.rc) << c.name;
		// A null log text means that the case makes no claim about the log.
		if (c.log) {
			EXPECT_NE(joined(log).find(c.log), std::string::npos) << c.name << "\n" << joined(log);
		}
		// A refused source must leave def null, so that a caller can't pick up part of a model.
		// The free below runs for those cases too, with null.
		EXPECT_EQ(def != nullptr, c.rc == 1) << c.name;
		modAssetCompilerFreeModeldef(def);
	}
}

TEST_F(ModelBuilder, MetadataSkeletonAndScaleChooseTheLayout)
{
	const std::string obj = objOfTriangles(2);
	// The archives hold no node sidecar, so the models build flat and the skeleton symbol alone
	// decides how many parts and matrices they get. mesh.ini is asked first and the manifest fills
	// the gaps: a scale of 0 counts as not set and gives way to 2.5, while 0.25 wins over 3.
	// SKEL_NONE ends up as no skeleton.
	struct Case {
		const char *ini, *manifest;
		s32 parts, matrices;
		f32 scale;
		const char *symbol;
	} cases[] = {
		{"skeleton_symbol = SKEL_CCTV\n", "{}", 4, 2, 1.0f, "SKEL_CCTV"},
		{"skeleton_symbol = SKEL_AUTOGUN\n", "{}", 2, 3, 1.0f, "SKEL_AUTOGUN"},
		{"skeleton_symbol = SKEL_LOGO\n", "{}", 4, 1, 1.0f, "SKEL_LOGO"},
		{"skeleton_symbol = SKEL_WINDOWEDDOOR\n", "{}", 3, 1, 1.0f, "SKEL_WINDOWEDDOOR"},
		{"model_scale = 0\nskeleton_symbol = SKEL_NONE\n", "{ \"model_scale\": 2.5 }", 0, 1, 2.5f, nullptr},
		{"model_scale = 0.25\n", "{ \"skeleton_symbol\": \"SKEL_BASIC\", \"model_scale\": 3 }", 0, 1, 0.25f,
			"SKEL_BASIC"},
	};
	for (const Case &c : cases) {
		const std::string path =
			archive("meta.qvmesh", {{"model.obj", obj}, {"mesh.ini", c.ini}, {"_meta/manifest.json", c.manifest}}) +
			"::model.obj";
		const asset_entry e = entryOf("test:meta");
		modeldef *def = nullptr;
		ASSERT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), 1) << c.ini;
		EXPECT_EQ(def->numparts, c.parts) << c.ini;
		EXPECT_EQ(def->nummatrices, c.matrices) << c.ini;
		EXPECT_EQ(def->scale, c.scale) << c.ini;
		const char *sym = modAssetCompilerSkeletonSymbolForPointer(def->skel);
		EXPECT_STREQ(sym ? sym : "", c.symbol ? c.symbol : "") << c.ini;
		// The root's part is 0 under a skeleton and 0xFFFF without one, the same value that a
		// source outside an archive gets.
		EXPECT_EQ(def->rootnode->rodata->position.part, c.symbol ? 0 : 0xFFFF) << c.ini;
		// Every part number resolves through the sorted table.
		const s16 *nums = (const s16 *)(def->parts + def->numparts);
		for (s32 p = 0; p < c.parts; p++) {
			EXPECT_NE(modelGetPart(def, nums[p]), nullptr) << c.ini << " part " << nums[p];
		}
		modAssetCompilerFreeModeldef(def);
	}
	// With the empty table from SetUp, a skeleton is its number in pointer form, so it may be
	// compared but not followed. The lookup works in both directions and is case-sensitive.
	EXPECT_EQ((uintptr_t)modAssetCompilerSkeletonForSymbol("SKEL_HEAD"), 13u);
	EXPECT_STREQ(modAssetCompilerSkeletonSymbolForPointer((void *)(uintptr_t)13), "SKEL_HEAD");
	EXPECT_EQ(modAssetCompilerSkeletonForSymbol("skel_cctv"), nullptr);
}

TEST_F(ModelBuilder, MaterialSidecarTexturesOnlyTheMaterialsTheSourceUses)
{
	// "brick" is used twice with "plain" in between, yet its missing texture must be reported
	// once: the report is made for the material, not for each run of triangles.
	const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl brick\nf 1 2 3\nusemtl plain\nf 1 3 2\n"
							"usemtl brick\nf 2 1 3\n";
	// "brick" names no catalog texture: the material stays untextured and is reported; integers still apply.
	const std::string mtl = "qv_texture_min = 9\nnewmtl ghost\nqv_texture_min = 3\nnewmtl brick\n"
							"qv_texture_catalog = test:no_such_texture\nqv_texture_min = 0x10\n";
	const std::string path = archive("mtl.qvmesh", {{"model.obj", obj}, {"model.mtl", mtl}}) + "::model.obj";
	const asset_entry e = entryOf("test:mtl");
	modeldef *def = nullptr;
	LogMark log;
	ASSERT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), 1);
	EXPECT_EQ(log.count("MODASSET.COMPILER: material 'brick' references unknown texture catalog id 'test:no_such_texture'"),
		1u)
		<< joined(log);
	// Nothing textured: no texture command in the list (inside the box), which holds the three triangles.
	const modelrodata_dl &dl = def->rootnode->child->child->rodata->dl;
	s32 textureCommands = 0, triangles = 0;
	// Walks to the end command and sorts by the top byte, the command's code: 0xC0 is a texture
	// reference, 0xBF a triangle. The loop depends on the list being closed by 0xB8000000.
	for (const Gfx *g = dl.opagdl; (u32)g->words.w0 != 0xB8000000u; g++) {
		textureCommands += ((u32)g->words.w0 >> 24) == 0xC0;
		triangles += ((u32)g->words.w0 >> 24) == 0xBF;
	}
	EXPECT_EQ(textureCommands, 0);
	EXPECT_EQ(triangles, 3);
	modAssetCompilerFreeModeldef(def);

	obj_mesh mesh;
	// The mesh is zeroed before it is handed to the parser, and released with objMeshFree once the
	// checks are done.
	memset(&mesh, 0, sizeof(mesh));
	ASSERT_TRUE(parseObjSource(obj.data(), obj.size(), &mesh));
	objMeshApplyMaterialSidecar(&mesh, "x.qvmesh::model.obj", mtl.data(), mtl.size());
	// 0x10 is read as hexadecimal, giving 16. The 9 stands before the first newmtl and so belongs
	// to no material, which leaves the default one at 0. "ghost" is in the sidecar but not in the
	// source, and no material is made for it.
	EXPECT_EQ(objMeshFindMaterial(&mesh, "brick")->min, 16);
	EXPECT_EQ(objMeshFindMaterial(&mesh, "qv_default")->min, 0);
	EXPECT_EQ(objMeshFindMaterial(&mesh, "ghost"), nullptr);
	objMeshFree(&mesh);
}

/* A material with an opacity below 1 ("d", or "Tr" one less it) is drawn in its "Kd" colour at that opacity: its
 * own colour table entry, named by its triangles' vertices, and the blended surface mode around its triangles.
 * The list lies inside the model's box, so that shots find its triangles; an opaque material keeps the white
 * entry. */
TEST_F(ModelBuilder, ATranslucentMaterialIsDrawnBlendedInItsColourInsideItsBox)
{
	// The pane and tinted triangles lie next to each other between two opaque ones, so that the
	// list must enter the blended mode once, stay in it across a change of material, and leave it
	// again.
	const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl frame\nf 1 2 3\nusemtl pane\nf 1 3 2\n"
							"usemtl tinted\nf 2 1 3\nusemtl frame\nf 3 2 1\n";
	const std::string mtl = "newmtl pane\nKd 0.2 0.4 1\nd 0.5\nnewmtl tinted\nKd 1 0 0\nTr 0.75\n"
							"newmtl frame\nKd 0 1 0\nd 1\n";
	const std::string path = archive("pane.qvmesh", {{"model.obj", obj}, {"model.mtl", mtl}}) + "::model.obj";
	const asset_entry e = entryOf("test:pane");
	modeldef *def = nullptr;
	ASSERT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), 1);
	modelnode *bbox = def->rootnode->child;
	ASSERT_NE(bbox, nullptr);
	ASSERT_EQ(bbox->type, MODELNODETYPE_BBOX);
	EXPECT_EQ(bbox->next, nullptr);
	ASSERT_NE(bbox->child, nullptr);
	ASSERT_EQ(bbox->child->type, MODELNODETYPE_DL);
	const modelrodata_dl &dl = bbox->child->rodata->dl;
	// Entries: white, then the two translucent materials in their order; the opaque frame stays white.
	ASSERT_EQ(dl.numcolours, 3);
	const u8 *col = (const u8 *)dl.colours;
	// Each channel is the value times 255, rounded. The pane's 0.2, 0.4 and 1 give 51, 102 and
	// 255, and its opacity 0.5 gives 128. "Tr 0.75" is an opacity of 0.25 and gives 64. The
	// frame's green appears nowhere, because it is opaque.
	EXPECT_EQ(std::vector<int>(col, col + 12), (std::vector<int>{255, 255, 255, 255, 51, 102, 255, 128, 255, 0, 0, 64}));
	// A vertex names its colour by byte offset into the table, four bytes per entry: 0 is white, 4
	// the pane, 8 the tinted material. The array follows the order of the faces in the source.
	const int entry[4] = {0, 4, 8, 0};
	for (int t = 0; t < 4; t++) {
		for (int k = 0; k < 3; k++) {
			EXPECT_EQ(dl.vertices[3 * t + k].colour, entry[t]) << "triangle " << t;
		}
	}
	// The colour table load names three entries; the blended mode comes before the pane and goes after the tinted
	// triangle, back to the opaque surface mode for the frame.
	std::vector<std::pair<u32, u32>> cmds;
	for (const Gfx *g = dl.opagdl; (u32)g->words.w0 != 0xB8000000u; g++) {
		cmds.emplace_back((u32)g->words.w0, (u32)g->words.w1);
	}
	// The second word of the pair names the table; the low part of the first is its size in bytes,
	// 3 entries * 4 = 0x0C.
	EXPECT_EQ(cmds[1], std::make_pair(0x0700000Cu, 0x06000001u));
	std::vector<std::string> order;
	for (const auto &c : cmds) {
		// Reduces the list to mode changes and triangles, so that the check is about their order
		// alone. A mode word other than the two expected is kept as "other" and makes the
		// comparison fail.
		if (c.first == 0xB900031Du) {
			order.push_back(c.second == 0x005049D8u ? "blend" : c.second == 0x00552078u ? "opaque" : "other");
		} else if ((c.first >> 24) == 0xBF) {
			order.push_back("tri");
		}
	}
	EXPECT_EQ(order, (std::vector<std::string>{"tri", "blend", "tri", "tri", "opaque", "tri"}));
	EXPECT_EQ(drawn(def, bbox->child).size(), 4u);
	modAssetCompilerFreeModeldef(def);

	// Without a translucent material: one white entry, the list inside the box as well.
	const std::string solid = archive("solid.qvmesh", {{"model.obj", obj}, {"model.mtl", "newmtl pane\nKd 0 0 1\n"}});
	ASSERT_EQ(modAssetCompilerBuildModeldef(&e, (solid + "::model.obj").c_str(), &def), 1);
	ASSERT_NE(def->rootnode->child, nullptr);
	ASSERT_EQ(def->rootnode->child->type, MODELNODETYPE_BBOX);
	EXPECT_EQ(def->rootnode->child->next, nullptr);
	ASSERT_NE(def->rootnode->child->child, nullptr);
	const modelrodata_dl &plain = def->rootnode->child->child->rodata->dl;
	EXPECT_EQ(plain.numcolours, 1);
	// Vertex 3 is the first corner of the pane's triangle. With the single white entry the
	// vertices hold 255, not the offset 0 that white has in the larger table.
	EXPECT_EQ(plain.vertices[3].colour, 255);
	EXPECT_EQ((u32)plain.opagdl[1].words.w0, 0x07000004u);
	modAssetCompilerFreeModeldef(def);
}

/* A textured material turns the texture on at full scale before its reference (the rewrite only sets the level
 * count of that command) and then reads the texel: intensity textures keep the shade's alpha. The untextured state
 * after it turns the texture off and goes back to the shade. */
TEST(ModelBuilderTextures, ATexturedMaterialTurnsItsTextureOnAndReadsItsTexel)
{
	std::vector<std::vector<uint8_t>> blobs;
	for (const texcases::Case &c : texcases::load("stage")) {
		blobs.push_back(c.blob);
	}
	// The cases come from an external encoder. The test has to stop here if the count is wrong,
	// since textures 2 and 7 are picked by their position in the list.
	ASSERT_EQ(blobs.size(), 13u) << "the python encoder did not run";
	texcases::TexRom rom(blobs); // texture n holds format n: 2 is RGB 888, 7 intensity 8
	obj_material rgb, intensity;
	memset(&rgb, 0, sizeof(rgb));
	rgb.texture_num = 2;
	// -1 stands for no second texture; a zero left by the memset would name texture 0.
	rgb.secondary_texture_num = -1;
	intensity = rgb;
	intensity.texture_num = 7;
	std::vector<Gfx> work;
	// The switch function keeps its state in this flag from call to call, so the order of the
	// three calls matters. Both textured calls write three commands: texture on, reference,
	// combine. The null material then writes two, texture off and the plain combine, and clears
	// the flag.
	bool textured = false;
	generatedAppendMaterialSwitch(&work, &intensity, &textured);
	generatedAppendMaterialSwitch(&work, &rgb, &textured);
	generatedAppendMaterialSwitch(&work, nullptr, &textured);
	EXPECT_FALSE(textured);
	const u32 want[][2] = {{0xBB000001u, 0xFFFFFFFFu}, {0xC0000000u, 7}, {0xFC127E24u, 0xFFFFF9FCu},
		{0xBB000001u, 0xFFFFFFFFu}, {0xC0000000u, 2}, {0xFC121824u, 0xFF33FFFFu}, {0xBB000000u, 0},
		{0xFCFFFFFFu, 0xFFFE793Cu}};
	ASSERT_EQ(work.size(), sizeof(want) / sizeof(want[0]));
	for (size_t i = 0; i < work.size(); i++) {
		EXPECT_EQ((u32)work[i].words.w0, want[i][0]) << i;
		EXPECT_EQ((u32)work[i].words.w1, want[i][1]) << i;
	}
}

/* Replaces the first occurrence of from in text. */
std::string edit(std::string text, const std::string &from, const std::string &to)
{
	// A text that isn't found fails the test and comes back unchanged. Without this check, a
	// change in the importer's wording could leave a case testing sidecars that were not edited at
	// all.
	const size_t at = text.find(from);
	EXPECT_NE(at, std::string::npos) << from;
	return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Writes one complete row, so that a test varies just the fields passed in and the rest hold
// neutral values. The defaults describe a node that draws nothing: group "-" and render matrix -1.
// mtx0 is 0 in each row, which gives position nodes the matrix they need.
std::string nodeRow(s32 id, s32 parent, s32 type, const char *group = "-", s32 renderMtx = -1, s32 mcount = 1)
{
	char row[700];
	snprintf(row, sizeof(row),
		"{ \"id\": %d, \"parent\": %d, \"type\": %d, \"partnum\": -1, \"part\": -1, \"mtx0\": 0, \"mtx1\": -1, "
		"\"mtx2\": -1, \"position\": { \"x\": 0, \"y\": 0, \"z\": 0 }, \"drawdist\": 0, \"target\": -1, "
		"\"group\": \"%s\", \"render_mtx\": %d, \"mcount\": %d, \"hitpart\": 0, \"bounds\": { \"xmin\": 0, "
		"\"xmax\": 0, \"ymin\": 0, \"ymax\": 0, \"zmin\": 0, \"zmax\": 0 }, \"distance\": { \"near\": 0, \"far\": 0 }, "
		"\"reorder\": { \"pivot\": { \"x\": 0, \"y\": 0, \"z\": 0 }, \"axis\": { \"x\": 0, \"y\": 0, \"z\": 0 }, "
		"\"target_a\": -1, \"target_b\": -1, \"side\": 0 } }",
		id, parent, type, group, renderMtx, mcount);
	return row;
}

// Builds a single chain, each row under the one before: three rows have the parents -1, 0 and 1.
// Each row is valid by itself, so the number of rows is the one reason to refuse the text.
std::string hugeNodes(s32 rows)
{
	std::string s = "{ \"nodes\": [";
	for (s32 i = 0; i < rows; i++) {
		s += (i ? "," : "") + nodeRow(i, i - 1, MODELNODETYPE_POSITION);
	}
	return s + "] }";
}

/* Replaces the first occurrence of from after the anchor. */
std::string editAfter(std::string text, const std::string &anchor, const std::string &from, const std::string &to)
{
	// The anchor picks the row. Fields such as "target" occur in each row, and a plain edit would
	// change the first one. If the anchor is missing, its "not found" result is passed on and
	// fails the check below.
	const size_t a = text.find(anchor);
	const size_t at = a == std::string::npos ? a : text.find(from, a);
	EXPECT_NE(at, std::string::npos) << anchor << " " << from;
	return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(ModelBuilder, HostileSidecarsAreRefusedWhole)
{
	const qvmesh_texts_t good = importerTexts(sampleConsoleModel().bytes);
	using Texts = qvmesh_texts_t;
	// Each case changes one thing in working texts, so a refusal has that one cause. Several
	// values are chosen to look valid once cut short: type 266 is 256 + 10 and has the low byte of
	// 10, and flags of 300 would become 44. A render matrix of 32767 would call for 32768
	// matrices, one more than the largest index.
	struct Case {
		const char *name;
		std::function<void(Texts &)> change;
		s32 rc;
	} cases[] = {
		{"the importer's own sidecars", [](Texts &) {}, 1},
		{"no nodes sidecar: flat", [](Texts &t) { t.nodes.clear(); }, 1},
		{"an empty nodes array: flat", [](Texts &t) { t.nodes = "{ \"nodes\": [] }"; }, 1},
		{"no nodes array", [](Texts &t) { t.nodes = "{ \"rows\": [] }"; }, -1},
		{"second row's id is 5", [](Texts &t) { t.nodes = edit(t.nodes, "\"id\": 1,", "\"id\": 5,"); }, -1},
		{"a row without an id", [](Texts &t) { t.nodes = edit(t.nodes, "\"id\": 2,", "\"ident\": 2,"); }, -1},
		{"a parent cycle", [](Texts &t) { t.nodes = edit(t.nodes, "\"id\": 1, \"parent\": 0", "\"id\": 1, \"parent\": 2"); }, -1},
		{"the root under a child", [](Texts &t) { t.nodes = edit(t.nodes, "\"id\": 0, \"parent\": -1", "\"id\": 0, \"parent\": 3"); }, -1},
		{"a joint without a matrix", [](Texts &t) { t.nodes = edit(t.nodes, "\"mtx0\": 1", "\"mtx0\": -4"); }, -1},
		{"a matrix index past 16 bits", [](Texts &t) { t.nodes = edit(t.nodes, "\"mtx0\": 1", "\"mtx0\": 40000"); }, -1},
		{"a node type past a byte", [](Texts &t) { t.nodes = edit(t.nodes, "\"type\": 10,", "\"type\": 266,"); }, -1},
		{"more rows than a model walks", [](Texts &t) { t.nodes = hugeNodes(GENERATED_HIERARCHY_MAX_ROWS + 1); }, -1},
		{"no faces sidecar", [](Texts &t) { t.faces.clear(); }, -1},
		{"a face listed twice", [](Texts &t) { t.faces = edit(t.faces, "\"face_index\": 1,", "\"face_index\": 0,"); }, -1},
		{"a face out of range", [](Texts &t) { t.faces = edit(t.faces, "\"face_index\": 1,", "\"face_index\": 99,"); }, -1},
		{"no render sidecar", [](Texts &t) { t.render.clear(); }, -1},
		{"an unknown command", [](Texts &t) { t.render = edit(t.render, "\"command\": \"tri\"", "\"command\": \"jump\""); }, -1},
		{"a tri row's face out of range", [](Texts &t) { t.render = edit(t.render, "\"face_index\": 0,", "\"face_index\": 1000000,"); }, -1},
		{"matrix flags past a byte", [](Texts &t) { t.render = edit(t.render, "\"matrix_flags\": 0", "\"matrix_flags\": 300"); }, -1},
		{"no parts sidecar", [](Texts &t) { t.parts.clear(); }, -1},
		{"a part naming no node", [](Texts &t) { t.parts = edit(t.parts, "\"node\": 0, \"node_unresolved\": false", "\"node\": -1"); }, -1},
		{"a part naming a node past the rows", [](Texts &t) { t.parts = edit(t.parts, "\"node\": 0,", "\"node\": 7,"); }, -1},
		{"an unresolved part is skipped", [](Texts &t) { t.parts = edit(t.parts, "\"node\": 0, \"node_unresolved\": false", "\"node\": -1, \"node_unresolved\": true"); }, 1},
		{"a toggle aimed at its ancestor: the link stays empty",
			[](Texts &t) { t.nodes = editAfter(t.nodes, "\"id\": 5,", "\"target\": -1", "\"target\": 0"); }, 1},
		{"a huge render matrix", [](Texts &t) { t.nodes = editAfter(t.nodes, "\"id\": 2,", "\"render_mtx\": 1", "\"render_mtx\": 32767"); }, -1},
	};
	for (const Case &c : cases) {
		// Works on a copy, so that one case's change doesn't reach the next.
		Texts t = good;
		c.change(t);
		std::vector<std::pair<std::string, std::string>> m;
		for (const auto &kv : members(t)) {
			// An emptied text leaves its member out of the archive altogether, which is what the
			// "no ... sidecar" cases mean, as opposed to a member with no content.
			if (!kv.second.empty()) {
				m.push_back(kv);
			}
		}
		const std::string path = archive("hostile.qvmesh", m) + "::model.obj";
		const asset_entry e = entryOf("test:hostile");
		modeldef *def = nullptr;
		LogMark log;
		EXPECT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), c.rc) << c.name << "\n" << joined(log);
		EXPECT_EQ(def != nullptr, c.rc == 1) << c.name;
		if (def) {
			// Whatever was built is a tree the renderer's walk ends on.
			EXPECT_LT(preorder(def).size(), 5000u) << c.name;
			modAssetCompilerFreeModeldef(def);
		}
	}
}

/* A hierarchy of one drawing row over a hand-written stream: the list each stream turns into. */
TEST_F(ModelBuilder, RenderStreamOrdersMatricesAndGunNodesUseTheirOwnBlock)
{
	// Both faces use the same three vertices, with the winding reversed, and belong to the group
	// that node row 1 draws.
	const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng node_1\nf 1 2 3\nf 1 3 2\n";
	const std::string nodes = "{ \"nodes\": [" + nodeRow(0, -1, MODELNODETYPE_POSITION) + "," +
		nodeRow(1, 0, MODELNODETYPE_GUNDL, "node_1", 0) + "] }";
	const std::string faces = "{ \"faces\": [ { \"face_index\": 0, \"matrix_index\": 0 }, { \"face_index\": 1, \"matrix_index\": 0 } ] }";
	const std::string render = "{ \"commands\": ["
							   "{ \"group\": \"node_1\", \"command\": \"mtx\", \"matrix_index\": 3, \"matrix_flags\": 1 },"
							   "{ \"group\": \"node_1\", \"command\": \"mtx\", \"matrix_index\": 2, \"matrix_flags\": 2 },"
							   "{ \"group\": \"node_1\", \"command\": \"tri\", \"face_index\": 0, \"matrix_index\": 2 },"
							   "{ \"group\": \"node_1\", \"command\": \"pop\" },"
							   "{ \"group\": \"node_1\", \"command\": \"tri\", \"face_index\": 1, \"matrix_index\": 2 } ] }";
	// The parts are listed out of order, and two of them name the same node. The built table has
	// to come out sorted by part number, 1, 2, 3.
	const std::string parts = "{ \"parts\": [ { \"partnum\": 3, \"node\": 1 }, { \"partnum\": 1, \"node\": 0 }, "
							  "{ \"partnum\": 2, \"node\": 1 } ] }";
	// The same sidecars are built twice. Without a skeleton the gun row becomes a plain display
	// list node; with the gun skeleton it stays a gun node. The commands must agree except for the
	// addresses of vertices and colours.
	for (const char *ini : {"", "skeleton_symbol = SKEL_UZI\n"}) {
		const std::string path = archive("stream.qvmesh", {{"model.obj", obj}, {"model.nodes.json", nodes},
			{"model.faces.json", faces}, {"model.render.json", render}, {"model.parts.json", parts},
			{"mesh.ini", ini}}) + "::model.obj";
		const asset_entry e = entryOf("test:stream");
		modeldef *def = nullptr;
		LogMark log;
		ASSERT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), 1) << ini << joined(log);
		// The largest matrix named anywhere is 3.
		EXPECT_EQ(def->nummatrices, 4);
		ASSERT_EQ(def->numparts, 3);
		const s16 *nums = (const s16 *)(def->parts + 3);
		EXPECT_EQ(nums[0], 1);
		EXPECT_EQ(nums[1], 2);
		EXPECT_EQ(nums[2], 3);
		modelnode *n = def->rootnode->child;
		ASSERT_NE(n, nullptr);
		const bool gun = ini[0] != 0;
		ASSERT_EQ(n->type, gun ? MODELNODETYPE_GUNDL : MODELNODETYPE_DL) << ini;
		const Gfx *g;
		u32 vtxSeg, colour;
		if (gun) {
			const modelrodata_gundl &r = n->rodata->gundl;
			const uintptr_t seg = (uintptr_t)r.opagdl;
			// Checks two things with one mask: segment 5 in the top byte and the set lowest bit
			// that marks an offset. A gun node's list lies in the node's own block, so its address
			// is baseaddr plus the offset.
			ASSERT_EQ(seg & 0xFF000001u, 0x05000001u);
			g = (const Gfx *)((u8 *)r.baseaddr + (seg & 0xFFFFFE));
			vtxSeg = 0x05000001u;
			// The colours follow the vertices in the same segment, 6 * 12 = 72 bytes in.
			colour = 0x05000001u + 72; // six vertices of 12 bytes, at a multiple of 8
		} else {
			g = n->rodata->dl.opagdl;
			vtxSeg = 0x04000001u;
			colour = 0x06000001u;
		}
		// Flags 1 emits nothing; flags 2 loads; the pop forgets the matrix, so the next triangle loads it again.
		const u32 want[][2] = {{0x07000004u, colour}, {0xBB000000u, 0}, {0xB6000000u, 0x000E3000u},
			{0xB7000000u, 0x00000204u}, {0xFCFFFFFFu, 0xFFFE793Cu}, {0x01020040u, 0x03000001u + 128},
			{0x04200024u, vtxSeg}, {0xBF000000u, 0x00000A14u}, {0, 0}, {0x01020040u, 0x03000001u + 128},
			{0x04200024u, vtxSeg + 36}, {0xBF000000u, 0x00000A14u}, {0xB8000000u, 0}};
		for (size_t i = 0; i < sizeof(want) / sizeof(want[0]); i++) {
			EXPECT_EQ((u32)g[i].words.w0, want[i][0]) << ini << " command " << i;
			EXPECT_EQ((u32)g[i].words.w1, want[i][1]) << ini << " command " << i;
		}
		modAssetCompilerFreeModeldef(def);
	}
}

/* The combine commands of a node whose render mode leaves the set-up to the renderer (3 and 4, drawn in two cycles)
 * keep their first cycle and multiply the alpha by the environment's in the second, where the renderer puts a
 * translucent character's or object's fade; nothing else in a list changes. */
TEST(ModelBuilderTextures, AFadingNodeTakesTheEnvironmentAlphaInItsSecondCycle)
{
	// Each row holds the two words going in, then the two words expected. In these rows the first
	// word changes in its low nine bits alone, which all become ones: 0xFC121824 turns into
	// 0xFC1219FF.
	const u32 cases[][4] = {
		// shade; then combined, combined alpha x environment alpha
		{0xFCFFFFFFu, 0xFFFE793Cu, 0xFCFFFFFFu, 0xFF16783Fu},
		// texel x shade, colour and alpha
		{0xFC121824u, 0xFF33FFFFu, 0xFC1219FFu, 0xFF17FE3Fu},
		// intensity texture: texel x shade, the shade's alpha
		{0xFC127E24u, 0xFFFFF9FCu, 0xFC127FFFu, 0xFF17F83Fu},
		// a two-cycle mode's own words: the first cycle stays
		{0xFC26A004u, 0x1F1093FFu, 0xFC26A1FFu, 0x1F14923Fu},
	};
	for (const auto &c : cases) {
		Gfx g;
		generatedGfx(&g, c[0], c[1]);
		generatedFadingCombine(&g);
		EXPECT_EQ((u32)g.words.w0, c[2]) << std::hex << c[0];
		EXPECT_EQ((u32)g.words.w1, c[3]) << std::hex << c[1];
	}
	// Commands with another top byte must pass through unchanged, among them 0xFB and 0xFD on
	// either side of the combine command's 0xFC.
	for (const u32 w0 : {0xB8000000u, 0xBB000000u, 0xFB000000u, 0xFD000000u}) {
		Gfx g;
		generatedGfx(&g, w0, 0x12345678u);
		generatedFadingCombine(&g);
		EXPECT_EQ((u32)g.words.w0, w0);
		EXPECT_EQ((u32)g.words.w1, 0x12345678u);
	}
}

/* A hierarchy's drawing node of each render mode: modes 3 and 4 give the fading combine, 1 and 2 their fixed set-up's
 * plain one; the rest of the list is the same. */
TEST_F(ModelBuilder, DrawingNodesOfTheRenderersModesFadeWithIt)
{
	const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng node_1\nf 1 2 3\n";
	const std::string faces = "{ \"faces\": [ { \"face_index\": 0, \"matrix_index\": 0 } ] }";
	const std::string render =
		"{ \"commands\": [ { \"group\": \"node_1\", \"command\": \"tri\", \"face_index\": 0 } ] }";
	const std::string parts = "{ \"parts\": [ { \"partnum\": 1, \"node\": 0 } ] }";
	// Runs through the modes on both kinds of drawing node. A mode of 0 is stored as 1 and gets
	// the plain combine, as modes 1 and 2 do.
	for (s32 mcount : {0, 1, 2, 3, 4}) {
		const bool fades = mcount == 3 || mcount == 4;
		for (const char *ini : {"", "skeleton_symbol = SKEL_UZI\n"}) {
			const bool gun = ini[0] != 0;
			const std::string nodes = "{ \"nodes\": [" + nodeRow(0, -1, MODELNODETYPE_POSITION) + "," +
				nodeRow(1, 0, MODELNODETYPE_GUNDL, "node_1", 0, mcount) + "] }";
			const std::string path = archive("modes.qvmesh", {{"model.obj", obj}, {"model.nodes.json", nodes},
				{"model.faces.json", faces}, {"model.render.json", render}, {"model.parts.json", parts},
				{"mesh.ini", ini}}) + "::model.obj";
			const asset_entry e = entryOf("test:modes");
			modeldef *def = nullptr;
			LogMark log;
			ASSERT_EQ(modAssetCompilerBuildModeldef(&e, path.c_str(), &def), 1) << mcount << ini << joined(log);
			modelnode *n = def->rootnode->child;
			ASSERT_NE(n, nullptr);
			const Gfx *g;
			if (gun) {
				const modelrodata_gundl &r = n->rodata->gundl;
				// The gun node keeps in unk12 the value that the sidecar calls mcount and the
				// plain node stores under that name.
				EXPECT_EQ(r.unk12, mcount <= 0 ? 1 : mcount);
				g = (const Gfx *)((u8 *)r.baseaddr + ((uintptr_t)r.opagdl & 0xFFFFFE));
			} else {
				EXPECT_EQ(n->rodata->dl.mcount, mcount <= 0 ? 1 : mcount);
				g = n->rodata->dl.opagdl;
			}
			// Command 4 is the combine: the colour load and three state commands come before it.
			// Its first word is the same in both forms, because its low nine bits are ones
			// already, so the second word tells a fading node from a plain one. The commands
			// around it are checked to show that nothing was added or moved.
			EXPECT_EQ((u32)g[4].words.w0, 0xFCFFFFFFu) << mcount << ini;
			EXPECT_EQ((u32)g[4].words.w1, fades ? 0xFF16783Fu : 0xFFFE793Cu) << mcount << ini;
			EXPECT_EQ((u32)g[3].words.w0, 0xB7000000u) << mcount << ini;
			EXPECT_EQ((u32)g[5].words.w0, 0x01020040u) << mcount << ini;
			EXPECT_EQ((u32)g[6].words.w0, 0x04200024u) << mcount << ini;
			modAssetCompilerFreeModeldef(def);
		}
	}
}

TEST(ModelBuilderText, MetadataLookupsAndSidecarPaths)
{
	char out[64];
	// One lookup reads both "key = value" lines and JSON. It trims the spaces after the value and
	// puts up with a trailing comma. A key with nothing after the equals sign counts as not found,
	// so the caller can look elsewhere.
	EXPECT_TRUE(generatedModeldefReadStringValue("model_scale = 2.5  \nx=1\n", "model_scale", out, sizeof(out)));
	EXPECT_STREQ(out, "2.5");
	EXPECT_TRUE(generatedModeldefReadStringValue("{ \"skeleton_symbol\": \"SKEL_HAND\", }", "skeleton_symbol", out,
		sizeof(out)));
	EXPECT_STREQ(out, "SKEL_HAND");
	EXPECT_FALSE(generatedModeldefReadStringValue("skeleton_symbol =\n", "skeleton_symbol", out, sizeof(out)));
	char path[256];
	// The sidecar takes the place of the part after the last "::", which keeps it in the innermost
	// archive. A path with no archive name before the "::", or with no "::" at all, has no
	// metadata, and the function returns false.
	EXPECT_TRUE(generatedModeldefMetadataPath("a.zip::b.zip::model.obj", "mesh.ini", path, sizeof(path)));
	EXPECT_STREQ(path, "a.zip::b.zip::mesh.ini");
	EXPECT_FALSE(generatedModeldefMetadataPath("::model.obj", "mesh.ini", path, sizeof(path)));
	EXPECT_FALSE(generatedModeldefMetadataPath("plain/model.obj", "mesh.ini", path, sizeof(path)));
}

} // namespace
