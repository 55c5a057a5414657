/* Model to OBJ conversion, the node and part tables, and the mesh job list. */
#include <gtest/gtest.h>

#include <string.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "assetcatalog_svc.h"
#include "console_model.h"
#include "log_fixture.h"
#include "preprocess.h"
#include "romdata.h"
#include "romextract_qvmesh.h"

using namespace consolemodel;
using nlohmann::json;

namespace {

// Result of one conversion run. rc starts at -1 and stays there when preprocessing yields no data,
// so a test that checks rc == 0 covers both stages.
struct Built {
	qvmesh_texts_t t;
	qvmesh_obj_stats_t s{};
	s32 rc = -1;
};

// Runs a console model through the two steps in their required order: preprocessModelFile rewrites
// the buffer in place, then the OBJ builder reads the converted block.
Built build(const Bytes &src, u32 loadType = LOADTYPE_MODEL, u16 filenum = 0x123)
{
	// The preprocessor is told the source length but not the capacity, so the buffer must already
	// have room for the converted size; the part past the source starts as zeros.
	std::vector<u8> buf(romdataFileGetEstimatedSize((u32)src.size(), loadType) + 16, 0);
	memcpy(buf.data(), src.data(), src.size());
	u32 size = 0;
	preprocessModelFile(buf.data(), (u32)src.size(), &size);
	Built b;
	// A size of 0 means there is no converted block to read, so the builder is not called.
	if (size) {
		b.rc = romExtractQvmeshBuildObj(buf.data(), size, loadType, filenum, &b.t, &b.s);
	}
	return b;
}

size_t countLines(const std::string &text, const char *prefix)
{
	std::istringstream in(text);
	std::string line;
	size_t n = 0;
	while (std::getline(in, line)) {
		// rfind with position 0 matches only at the start of the line. The trailing space in the
		// prefixes matters: "v " counts vertex lines but not "vt" or "vn" lines.
		n += line.rfind(prefix, 0) == 0;
	}
	return n;
}

TEST(QvmeshObj, SampleModelWritesGeometryMaterialsAndTables)
{
	const SampleModel s = sampleConsoleModel();
	Built b = build(s.bytes);
	ASSERT_EQ(b.rc, 0);
	// Two display-list nodes draw the shared list, the star gunfire one triangle.
	EXPECT_EQ(b.s.triangle_count, 2 * s.triangles + 1);
	EXPECT_EQ(countLines(b.t.obj, "f "), b.s.triangle_count);
	// Triangles do not share vertex lines. With 4 triangles in the shared list there would be 2 *
	// 4 + 1 = 9 faces and 27 "v " lines.
	EXPECT_EQ(countLines(b.t.obj, "v "), 3 * b.s.triangle_count);
	EXPECT_EQ(countLines(b.t.obj, "g node_"), 3u);
	// Texture 5 in both nodes makes one material beside the default; the star list uses the default.
	EXPECT_EQ(b.s.material_count, 2u);
	EXPECT_EQ(b.s.textured_material_count, 1u);
	// The material name carries the catalog id with its colon turned into an underscore, while the
	// qv_texture_catalog line keeps the id exact.
	EXPECT_NE(b.t.mtl.find("newmtl mat_b_base_texture_unlabeled_f"), std::string::npos);
	EXPECT_NE(b.t.mtl.find("qv_texture_catalog = base:texture_unlabeled_f"), std::string::npos);
	// The first triangle follows a usemtl line.
	const size_t firstF = b.t.obj.find("\nv ");
	const size_t firstUse = b.t.obj.find("usemtl ");
	ASSERT_NE(firstUse, std::string::npos);
	EXPECT_LT(firstUse, firstF);

	const json nodes = json::parse(b.t.nodes);
	EXPECT_EQ(nodes["qv_kind"], "mesh_nodes");
	// Indexing a const json array past its end is undefined, so the count is asserted before the
	// entries are read.
	ASSERT_EQ(nodes["nodes"].size(), 7u);
	EXPECT_EQ(nodes["nodes"][0]["type"], 1);
	EXPECT_EQ(nodes["nodes"][0]["partnum"], 1);
	EXPECT_EQ(nodes["nodes"][1]["partnum"], 3);
	EXPECT_EQ(nodes["nodes"][1]["mtx1"], -1);
	EXPECT_EQ(nodes["nodes"][1]["position"]["z"], 30.0);
	// A group name holds the node's index in this table, so entry 2 gives node_2_dl and entry 4
	// gives node_4_stargunfire.
	EXPECT_EQ(nodes["nodes"][2]["group"], "node_2_dl");
	EXPECT_EQ(nodes["nodes"][2]["render_mtx"], 1);
	EXPECT_EQ(nodes["nodes"][2]["parent"], 1);
	EXPECT_EQ(nodes["nodes"][4]["group"], "node_4_stargunfire");
	EXPECT_EQ(nodes["nodes"][6]["hitpart"], 7);
	const json parts = json::parse(b.t.parts);
	ASSERT_EQ(parts["parts"].size(), 2u);
	EXPECT_EQ(parts["parts"][0]["partnum"], 1);
	// "node" is an index into the nodes table: part 1 points at entry 0, whose own partnum was
	// checked as 1 above.
	EXPECT_EQ(parts["parts"][0]["node"], 0);
	EXPECT_EQ(parts["parts"][1]["node_unresolved"], false);
	const json faces = json::parse(b.t.faces);
	ASSERT_EQ(faces["faces"].size(), b.s.triangle_count);
	// Own-table matrices: positions stay untransformed and faces carry the node's matrix.
	EXPECT_EQ(faces["faces"][0]["matrix_index"], 1);
	const json render = json::parse(b.t.render);
	EXPECT_EQ(render["commands"].size(), b.s.render_cmd_count);
	EXPECT_EQ(render["commands"][0]["command"], "material");
}

TEST(QvmeshObj, ModelWithoutPartsOrTrianglesStillConverts)
{
	Builder m;
	const uint32_t def = m.reserve(28, 16);
	const uint32_t root = m.node(0);
	m.reserve(64, 8);
	// Only the link to the root node is filled in; the header gets no parts and the model no
	// geometry.
	m.ptr(def, root);
	Built b = build(m.b);
	ASSERT_EQ(b.rc, 0);
	EXPECT_EQ(b.s.triangle_count, 0u);
	// Compared as exact text, so a change of spacing or key order in the writer fails here even if
	// the JSON stays valid.
	EXPECT_EQ(b.t.parts, "{\n  \"qv_kind\": \"mesh_parts\",\n  \"qv_schema_version\": 1,\n  \"parts\": []\n}\n");
	EXPECT_EQ(b.t.obj, "# Qorvane Vell 2 base model export\nmtllib model.mtl\n");
	EXPECT_NO_THROW(json::parse(b.t.faces));
	EXPECT_NO_THROW(json::parse(b.t.render));
}

TEST(QvmeshObj, HeaderRejectedWithItsLine)
{
	// A converted block whose part count passes 500.
	const SampleModel s = sampleConsoleModel();
	// The steps of build() are repeated by hand because the header has to be changed between
	// preprocessing and conversion.
	std::vector<u8> buf(romdataFileGetEstimatedSize((u32)s.bytes.size(), LOADTYPE_MODEL) + 16, 0);
	memcpy(buf.data(), s.bytes.data(), s.bytes.size());
	u32 size = 0;
	preprocessModelFile(buf.data(), (u32)s.bytes.size(), &size);
	ASSERT_GT(size, 0u);
	const s16 parts = 600;
	// Patched after preprocessing, in host byte order, so that the OBJ builder is the one that
	// meets the count of 600.
	memcpy(buf.data() + 24, &parts, 2);
	LogMark log;
	qvmesh_texts_t t;
	qvmesh_obj_stats_t st;
	EXPECT_EQ(romExtractQvmeshBuildObj(buf.data(), size, LOADTYPE_MODEL, 0x42, &t, &st), -1);
	EXPECT_EQ(log.count("romextract qvmesh: modeldef header rejected for filenum=0x0042"), 1u);
}

TEST(QvmeshJobs, UniqueByIdFirstKeptAndCapped)
{
	// The model table is global and shared with other tests. It is restored on the last line, so
	// the checks in between must be EXPECT: a failing ASSERT would return before the restore.
	modelstate saved[NUM_MODELSTATES];
	memcpy(saved, g_ModelStates, sizeof(saved));
	memset(g_ModelStates, 0, sizeof(g_ModelStates));
	g_ModelStates[1].fileid = 700;
	g_ModelStates[2].fileid = 700; // same file and id: dropped
	g_ModelStates[441].fileid = 701; // above 440: ignored
	std::vector<qvmesh_work_t> jobs(QVMESH_MAX_JOBS);
	const s32 n = romExtractQvmeshBuildJobs(jobs.data(), QVMESH_MAX_JOBS);
	// Only the jobs of interest are counted, since the list also holds jobs that do not come from
	// the table, such as the four with the hint "cart".
	s32 with700 = 0, with701 = 0, carts = 0;
	for (s32 i = 0; i < n; i++) {
		with700 += jobs[(size_t)i].filenum == 700;
		with701 += jobs[(size_t)i].filenum == 701;
		carts += strcmp(jobs[(size_t)i].hint, "cart") == 0;
	}
	EXPECT_EQ(with700, 1);
	EXPECT_EQ(with701, 0);
	EXPECT_EQ(carts, 4);
	// At least four jobs exist, so a capacity of 2 cuts the list and the return value is the
	// number kept. This call reuses the array, so it has to follow the counts.
	EXPECT_EQ(romExtractQvmeshBuildJobs(jobs.data(), 2), 2);
	memcpy(g_ModelStates, saved, sizeof(saved));
}

} // namespace

#include "asset_archive_policy.h"
#include "fs.h"
#include "modarchive.h"
#include "romextract.h"
#include "romimport_test_util.h"

namespace {

/* One job exported from an extracted copy: the archive passes release validation, python's zipfile and the
 * typed-archive checker; a current archive is skipped, one with an older version line rewritten. */
TEST(QvmeshArchive, WrittenCheckedSkippedAndRewrittenWhenOlder)
{
	const SampleModel s = sampleConsoleModel();
	char rel[512], full[1024];
	// romExtractQvmeshEmitOne receives a file number and no bytes, so the sample must lie where
	// that number's extracted copy is looked up.
	ASSERT_GT(romExtractRelPathForFilenum(0x0123, rel, sizeof(rel)), 0);
	ASSERT_TRUE(fsFullPath(rel, full, sizeof(full)) && full[0]);
	const std::string src = full;
	romtest::sh("mkdir -p \"$(dirname '" + src + "')\"");
	qvtest::writeBytes(src, s.bytes);
	const std::string out = romtest::cwd() + "/qvmesh_out";
	// An archive left by an earlier run would turn the first export into a skip, and the listing
	// below relies on a folder that started empty.
	romtest::sh("rm -rf '" + out + "' && mkdir -p '" + out + "'");

	// Returns 1 when the archive is written and 0 when it is skipped. The three calls in this test
	// take the same arguments, so only the state of the archive decides.
	EXPECT_EQ(romExtractQvmeshEmitOne(0x0123, "", nullptr, out.c_str(), 0), 1);
	std::string listing;
	romtest::sh("ls '" + out + "'", &listing);
	ASSERT_NE(listing.find(".qvmesh"), std::string::npos) << listing;
	// ls prints one name per line; the first is taken as the archive.
	const std::string archive = out + "/" + listing.substr(0, listing.find('\n'));
	char err[256] = "";
	EXPECT_EQ(assetArchiveValidateFile(archive.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0) << err;
	EXPECT_STREQ(err, "");
	std::string check;
	EXPECT_EQ(romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py' '" +
					  archive + "'",
					  &check),
			0)
			<< check;
	EXPECT_EQ(romtest::sh("unzip -tq '" + archive + "'"), 0);
	std::string py;
	romtest::sh(romtest::python3() + " -c \"import json,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
								   "m=json.loads(z.read('_meta/manifest.json')); n=json.loads(z.read('model.nodes.json')); "
								   "print(m['qv_kind'], m['triangle_count'], len(n['nodes']), "
								   "z.read('export_version.txt').decode().strip()==m['obj_export_version'])\" '" +
					archive + "'",
			&py);
	// With 4 shared triangles this reads "mesh 9 7 True": the kind, 2 * 4 + 1 triangles, the
	// sample's 7 nodes, and a version file that agrees with the manifest.
	EXPECT_EQ(py, "mesh " + std::to_string(2 * s.triangles + 1) + " 7 True\n");

	EXPECT_EQ(romExtractQvmeshEmitOne(0x0123, "", nullptr, out.c_str(), 0), 0);
	// An older version line: rewritten.
	romtest::sh(romtest::python3() + " -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
								   "items=[(i, z.read(i)) for i in z.infolist()]; z.close(); "
								   "w=zipfile.ZipFile(sys.argv[1], 'w');\n"
								   "for i, d in items: w.writestr(i, b'model_obj_mtx_v19\\n' if i.filename=='export_version.txt' else d)\n"
								   "w.close()\" '" +
			archive + "'");
	// The script copied each entry's content unchanged except export_version.txt, so the manifest
	// still names the current version and the older line alone has to trigger the rewrite.
	EXPECT_EQ(romExtractQvmeshEmitOne(0x0123, "", nullptr, out.c_str(), 0), 1);
}

} // namespace
