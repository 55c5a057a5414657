/* Model to OBJ conversion, the node and part tables, and the mesh job list. */
#include <gtest/gtest.h>

#include <string.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "assetcatalog_svc.h"
#include "console_model.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "preprocess.h"
#include "romdata.h"
#include "romimport/romextract_qvmesh.h"
#include "romimport_test_util.h"

using namespace consolemodel;
using nlohmann::json;

namespace {

struct Built {
	qvmesh_texts_t t;
	qvmesh_obj_stats_t s{};
	s32 rc = -1;
};

Built build(const Bytes &src, u32 loadType = LOADTYPE_MODEL, u16 filenum = 0x123)
{
	std::vector<u8> buf(romdataFileGetEstimatedSize((u32)src.size(), loadType) + 16, 0);
	memcpy(buf.data(), src.data(), src.size());
	u32 size = 0;
	preprocessModelFile(buf.data(), (u32)src.size(), &size);
	Built b;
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
	EXPECT_EQ(countLines(b.t.obj, "v "), 3 * b.s.triangle_count);
	EXPECT_EQ(countLines(b.t.obj, "g node_"), 3u);
	// Texture 5 in both nodes makes one material beside the default; the star list uses the default.
	EXPECT_EQ(b.s.material_count, 2u);
	EXPECT_EQ(b.s.textured_material_count, 1u);
	EXPECT_NE(b.t.mtl.find("newmtl mat_b_base_texture_unlabeled_f"), std::string::npos);
	EXPECT_NE(b.t.mtl.find("qv_texture_catalog = base:texture_unlabeled_f"), std::string::npos);
	// The first triangle follows a usemtl line.
	const size_t firstF = b.t.obj.find("\nv ");
	const size_t firstUse = b.t.obj.find("usemtl ");
	ASSERT_NE(firstUse, std::string::npos);
	EXPECT_LT(firstUse, firstF);

	const json nodes = json::parse(b.t.nodes);
	EXPECT_EQ(nodes["qv_kind"], "mesh_nodes");
	ASSERT_EQ(nodes["nodes"].size(), 7u);
	EXPECT_EQ(nodes["nodes"][0]["type"], 1);
	EXPECT_EQ(nodes["nodes"][0]["partnum"], 1);
	EXPECT_EQ(nodes["nodes"][1]["partnum"], 3);
	EXPECT_EQ(nodes["nodes"][1]["mtx1"], -1);
	EXPECT_EQ(nodes["nodes"][1]["position"]["z"], 30.0);
	EXPECT_EQ(nodes["nodes"][2]["group"], "node_2_dl");
	EXPECT_EQ(nodes["nodes"][2]["render_mtx"], 1);
	EXPECT_EQ(nodes["nodes"][2]["parent"], 1);
	EXPECT_EQ(nodes["nodes"][4]["group"], "node_4_stargunfire");
	EXPECT_EQ(nodes["nodes"][6]["hitpart"], 7);
	const json parts = json::parse(b.t.parts);
	ASSERT_EQ(parts["parts"].size(), 2u);
	EXPECT_EQ(parts["parts"][0]["partnum"], 1);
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
	m.ptr(def, root);
	Built b = build(m.b);
	ASSERT_EQ(b.rc, 0);
	EXPECT_EQ(b.s.triangle_count, 0u);
	EXPECT_EQ(b.t.parts, "{\n  \"qv_kind\": \"mesh_parts\",\n  \"qv_schema_version\": 1,\n  \"parts\": []\n}\n");
	EXPECT_EQ(b.t.obj, "# Qorvane Vell 2 base model export\nmtllib model.mtl\n");
	EXPECT_NO_THROW(json::parse(b.t.faces));
	EXPECT_NO_THROW(json::parse(b.t.render));
}

TEST(QvmeshObj, HeaderRejectedWithItsLine)
{
	// A converted block whose part count passes 500.
	const SampleModel s = sampleConsoleModel();
	std::vector<u8> buf(romdataFileGetEstimatedSize((u32)s.bytes.size(), LOADTYPE_MODEL) + 16, 0);
	memcpy(buf.data(), s.bytes.data(), s.bytes.size());
	u32 size = 0;
	preprocessModelFile(buf.data(), (u32)s.bytes.size(), &size);
	ASSERT_GT(size, 0u);
	const s16 parts = 600;
	memcpy(buf.data() + 24, &parts, 2);
	LogMark log;
	qvmesh_texts_t t;
	qvmesh_obj_stats_t st;
	EXPECT_EQ(romExtractQvmeshBuildObj(buf.data(), size, LOADTYPE_MODEL, 0x42, &t, &st), -1);
	EXPECT_EQ(log.count("romextract qvmesh: modeldef header rejected for filenum=0x0042"), 1u);
}

TEST(QvmeshJobs, UniqueByIdFirstKeptAndCapped)
{
	modelstate saved[NUM_MODELSTATES];
	memcpy(saved, g_ModelStates, sizeof(saved));
	memset(g_ModelStates, 0, sizeof(g_ModelStates));
	g_ModelStates[1].fileid = 700;
	g_ModelStates[2].fileid = 700; // same file and id: dropped
	g_ModelStates[441].fileid = 701; // above 440: ignored
	std::vector<qvmesh_work_t> jobs(QVMESH_MAX_JOBS);
	const s32 n = romExtractQvmeshBuildJobs(jobs.data(), QVMESH_MAX_JOBS);
	s32 with700 = 0, with701 = 0, carts = 0;
	for (s32 i = 0; i < n; i++) {
		with700 += jobs[(size_t)i].filenum == 700;
		with701 += jobs[(size_t)i].filenum == 701;
		carts += strcmp(jobs[(size_t)i].hint, "cart") == 0;
	}
	EXPECT_EQ(with700, 1);
	EXPECT_EQ(with701, 0);
	EXPECT_EQ(carts, 4);
	EXPECT_EQ(romExtractQvmeshBuildJobs(jobs.data(), 2), 2);
	memcpy(g_ModelStates, saved, sizeof(saved));
}

} // namespace

#include "asset_archive_policy.h"
#include "fs.h"
#include "modarchive.h"
#include "romextract.h"

namespace {

/* One job exported from an extracted copy: the archive passes release validation, python's zipfile and the
 * typed-archive checker; a current archive is skipped, one with an older version line rewritten. */
TEST(QvmeshArchive, WrittenCheckedSkippedAndRewrittenWhenOlder)
{
	const SampleModel s = sampleConsoleModel();
	char rel[512], full[1024];
	ASSERT_GT(romExtractRelPathForFilenum(0x0123, rel, sizeof(rel)), 0);
	ASSERT_TRUE(fsFullPath(rel, full, sizeof(full)) && full[0]);
	const std::string src = full;
	romtest::sh("mkdir -p \"$(dirname '" + src + "')\"");
	qvtest::writeBytes(src, s.bytes);
	const std::string out = romtest::cwd() + "/qvmesh_out";
	romtest::sh("rm -rf '" + out + "' && mkdir -p '" + out + "'");

	EXPECT_EQ(romExtractQvmeshEmitOne(0x0123, "", nullptr, out.c_str(), 0), 1);
	std::string listing;
	romtest::sh("ls '" + out + "'", &listing);
	ASSERT_NE(listing.find(".qvmesh"), std::string::npos) << listing;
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
	EXPECT_EQ(py, "mesh " + std::to_string(2 * s.triangles + 1) + " 7 True\n");

	EXPECT_EQ(romExtractQvmeshEmitOne(0x0123, "", nullptr, out.c_str(), 0), 0);
	// An older version line: rewritten.
	romtest::sh(romtest::python3() + " -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
								   "items=[(i, z.read(i)) for i in z.infolist()]; z.close(); "
								   "w=zipfile.ZipFile(sys.argv[1], 'w');\n"
								   "for i, d in items: w.writestr(i, b'model_obj_mtx_v19\\n' if i.filename=='export_version.txt' else d)\n"
								   "w.close()\" '" +
			archive + "'");
	EXPECT_EQ(romExtractQvmeshEmitOne(0x0123, "", nullptr, out.c_str(), 0), 1);
}

} // namespace

namespace {

/*
 * A gun-style model: a position root (part 1, matrix 0) over
 *   A  gun display list, vertices near the origin
 *   B  gun display list, part 65
 *   T  toggle, part 46, whose child and target is the gun list C
 *   U  toggle, part 90
 *   D  gun display list whose vertices all lie at x above 200
 * Each gun list draws one triangle.
 */
Bytes gunModel()
{
	Builder m;
	const uint32_t def = m.reserve(28, 16);
	const uint32_t root = m.node(2);
	const uint32_t rootData = m.reserve(24);
	m.u16(rootData + 12, 1);
	m.u16(rootData + 14, 0);
	m.u16(rootData + 16, 0xFFFF);
	m.u16(rootData + 18, 0xFFFF);
	const uint32_t gdl = m.append(buildConsoleGdl({cmdVtx(3), {0xBF000000u, 0x00000A14}, {0xB8000000u, 0}}), 8);
	auto gun = [&](int16_t x0) {
		const uint32_t n = m.node(4);
		const uint32_t d = m.reserve(20);
		const uint32_t v = m.reserve(36, 8);
		for (int i = 0; i < 3; i++) {
			m.vtx(v + 12 * (uint32_t)i, (int16_t)(x0 + i * 5), (int16_t)(i * 7), 0, 0, 0, 0);
		}
		m.ptr(d, gdl);
		m.ptr(d + 12, v);
		m.u16(d + 16, 3);
		m.u16(d + 18, 1);
		return std::pair<uint32_t, uint32_t>(n, d);
	};
	const auto a = gun(0), b = gun(10);
	const uint32_t t = m.node(18), tData = m.reserve(8);
	const auto c = gun(20);
	const uint32_t u = m.node(18), uData = m.reserve(8);
	const auto d = gun(300);
	const uint32_t parts = m.reserve(4 * 4 + 4 * 2);
	const uint32_t partNodes[4] = {root, b.first, t, u};
	const uint16_t partNums[4] = {1, 65, 46, 90};
	for (uint32_t i = 0; i < 4; i++) {
		m.ptr(parts + 4 * i, partNodes[i]);
		m.u16(parts + 16 + 2 * i, partNums[i]);
	}
	m.ptr(def, root);
	m.ptr(def + 8, parts);
	m.u16(def + 12, 4);
	m.u16(def + 14, 1);
	m.f32(def + 16, 1.0f);
	m.link(root, rootData, 0, 0, 0, a.first);
	m.link(a.first, a.second, root, b.first, 0, 0);
	m.link(b.first, b.second, root, t, a.first, 0);
	m.link(t, tData, root, u, b.first, c.first);
	m.ptr(tData, c.first);
	m.link(c.first, c.second, t, 0, 0, 0);
	m.link(u, uData, root, d.first, t, 0);
	m.link(d.first, d.second, root, 0, u, 0);
	m.reserve(512, 8);
	return m.b;
}

TEST(QvmeshObj, GunPartsAndCullingByFileAndLoadType)
{
	const Bytes gun = gunModel();
	struct Case {
		u32 loadType;
		u16 filenum;
		std::vector<const char *> groups;
	} cases[] = {
		{LOADTYPE_MODEL, 0x123, {"g node_1_gundl", "g node_2_gundl", "g node_4_gundl", "g node_6_gundl"}},
		{LOADTYPE_GUN, 0x123, {"g node_1_gundl", "g node_6_gundl"}},
		{LOADTYPE_GUN, 887, {"g node_1_gundl"}},
		{LOADTYPE_GUN, 924, {"g node_1_gundl"}},
		{LOADTYPE_GUN, 925, {"g node_1_gundl", "g node_6_gundl"}},
	};
	for (const Case &c : cases) {
		Built b = build(gun, c.loadType, c.filenum);
		ASSERT_EQ(b.rc, 0) << c.filenum;
		EXPECT_EQ(countLines(b.t.obj, "g "), c.groups.size()) << c.loadType << " " << c.filenum << "\n" << b.t.obj;
		for (const char *g : c.groups) {
			EXPECT_NE(b.t.obj.find(std::string(g) + "\n"), std::string::npos) << g;
		}
		EXPECT_EQ(b.s.triangle_count, c.groups.size());
		EXPECT_EQ(json::parse(b.t.faces)["faces"].size(), c.groups.size());
		EXPECT_EQ(json::parse(b.t.render)["commands"].size(), b.s.render_cmd_count);
	}
}

TEST(QvmeshObj, DisplayListEdgeCases)
{
	const std::pair<uint32_t, uint32_t> end{0xB8000000u, 0}, tri{0xBF000000u, 0x00000A14};
	struct Case {
		const char *name;
		std::vector<std::pair<uint32_t, uint32_t>> cmds;
		u32 tris, missing, materials, switches;
	} cases[] = {
		{"a slot past the loaded ones", {cmdVtx(2), tri, end}, 0, 1, 1, 0},
		{"texture 3503 changes nothing", {{0xC0000000u, 3503}, cmdVtx(3), tri, end}, 1, 0, 1, 1},
		{"texture 3502 makes a material", {{0xC0000000u, 3502}, cmdVtx(3), tri, end}, 1, 0, 2, 1},
		{"two identical texture commands share one material",
				{{0xC0000000u, 7}, cmdVtx(3), tri, {0xC0000000u, 7}, tri, end}, 2, 0, 2, 1},
		{"four-triangle entries (0,0,0) are empty", {cmdVtx(4), {0xB1000000u, 0x00000010}, end}, 1, 0, 1, 1},
	};
	for (const Case &c : cases) {
		Built b = build(oneListModel(c.cmds));
		ASSERT_EQ(b.rc, 0) << c.name;
		EXPECT_EQ(b.s.triangle_count, c.tris) << c.name;
		EXPECT_EQ(b.s.tri_missing_slot_count, c.missing) << c.name;
		EXPECT_EQ(b.s.material_count, c.materials) << c.name;
		EXPECT_EQ(b.s.material_switch_count, c.switches) << c.name;
	}
}

TEST(QvmeshObj, ListsCallingThemselvesAreSkippedAndRunawayListsRefused)
{
	const std::pair<uint32_t, uint32_t> end{0xB8000000u, 0}, tri{0xBF000000u, 0x00000A14};
	const auto call = [](uint32_t off) { return std::pair<uint32_t, uint32_t>{0x06000000u, kThisList + off}; };
	// Fifteen calls, each to the command after it, over a tail drawing one triangle: every command runs once called
	// and once more as the caller goes on, so the tail runs 2^15 times from a model of well under 1 KiB.
	std::vector<std::pair<uint32_t, uint32_t>> doubling;
	for (uint32_t k = 0; k < 15; k++) {
		doubling.push_back(call(8 * (k + 1)));
	}
	doubling.insert(doubling.end(), {cmdVtx(3), tri, end});
	struct Case {
		const char *name;
		std::vector<std::pair<uint32_t, uint32_t>> cmds;
		s32 rc;
		u32 tris, cycles;
		const char *line;
	} cases[] = {
		{"a list calling itself twice", {cmdVtx(3), tri, call(0), call(0), end}, 0, 1, 2, "calls itself, call skipped"},
		{"a list calling its own tail", {cmdVtx(3), tri, call(8), end}, 0, 1, 1, "calls itself, call skipped"},
		{"lists doubling their runs at every call", doubling, -1, 0, 0, ", refused"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes model = listCallingModel(c.cmds, convertModel);
		ASSERT_FALSE(model.empty());
		ASSERT_LT(model.size(), 1024u);
		LogMark mark;
		// Converted without the model validator in front (which refuses cycles too): the export is a reader of its
		// own and bounds itself.
		std::vector<u8> conv(model.size() * 4 + 16384);
		const u32 n = convertModel(conv.data(), (u32)conv.size(), model.data(), (u32)model.size());
		ASSERT_GT(n, 0u);
		Built b;
		b.rc = romExtractQvmeshBuildObj(conv.data(), n, LOADTYPE_MODEL, 0x123, &b.t, &b.s);
		EXPECT_EQ(b.rc, c.rc);
		EXPECT_EQ(mark.count(c.line), 1u);
		EXPECT_EQ(b.s.gdl_cycle_count, c.cycles);
		if (c.rc == 0) {
			EXPECT_EQ(b.s.triangle_count, c.tris);
		}
		EXPECT_LT(b.t.obj.size() + b.t.faces.size() + b.t.render.size(), (size_t)4 << 20) << "output bounded by the input";
	}
	// The doubling lists pass the validator (no list calls itself), so the program's own path meets the bound.
	LogMark mark;
	EXPECT_EQ(build(listCallingModel(doubling, convertModel)).rc, -1);
	EXPECT_EQ(mark.count(", refused"), 1u);
}

TEST(QvmeshObj, ModelMatricesKeepPositionsAndTagFaces)
{
	// Load model matrix 0 (the node's own), then multiply by it: the product is mapped back into matrix 0's space.
	const std::pair<uint32_t, uint32_t> end{0xB8000000u, 0}, tri{0xBF000000u, 0x00000A14};
	const uint32_t mtx0 = 0x03000001u; // segment 3, index 0, flagged
	Built b = build(oneListModel({cmdVtx(3), {0x01020000u, mtx0}, tri, {0x01000000u, mtx0}, tri, {0x00000000u, 0}, end}));
	ASSERT_EQ(b.rc, 0);
	EXPECT_EQ(b.s.mtx_cmd_count, 2u);
	EXPECT_EQ(b.s.mtx_model_ref_count, 2u);
	EXPECT_EQ(b.s.popmtx_cmd_count, 1u);
	const json faces = json::parse(b.t.faces)["faces"];
	ASSERT_EQ(faces.size(), 2u);
	EXPECT_EQ(faces[0]["matrix_index"], 0);
	EXPECT_EQ(faces[1]["matrix_index"], 0);
	// Untransformed for the loaded table matrix; the product (translation twice) mapped back by one inverse.
	EXPECT_NE(b.t.obj.find("v 8.000000 1.000000 2.000000\n"), std::string::npos) << b.t.obj;
	EXPECT_NE(b.t.obj.find("v 18.000000 21.000000 32.000000\n"), std::string::npos) << b.t.obj;
	// The same product and mapping in numpy: row vector times (T x T), then the node matrix's inverse.
	std::string np;
	romtest::sh(romtest::python3() + " -c \"import numpy as n\n"
									 "T=n.eye(4); T[3,:3]=[10,20,30]\n"
									 "q=n.array([8,1,2,1.0]) @ (T @ T)\n"
									 "r=(q[:3]-T[3,:3]) @ n.linalg.inv(T[:3,:3])\n"
									 "print('v %.6f %.6f %.6f' % tuple(r))\"",
			&np);
	EXPECT_NE(b.t.obj.find(np), std::string::npos) << np;
	const json render = json::parse(b.t.render)["commands"];
	EXPECT_EQ(render[0]["command"], "mtx");
	EXPECT_EQ(render[0]["matrix_mode"]["load"], true);
	EXPECT_EQ(render[2]["command"], "mtx");
	EXPECT_EQ(render[2]["matrix_index"], 0); // the table matrix the command named
	EXPECT_EQ(render[2]["matrix_mode"]["load"], false);
}

/*
 * More nodes than a console file's 1,024 items can carry reach the OBJ
 * conversion from other converters (mods): a converted block of a root
 * with 2,049 children, the part table naming the last one.
 */
TEST(QvmeshObj, TwoThousandFortyNineNodesListTheFirst2048)
{
	const u32 count = 2050, parts = 48 + 48 * count, size = parts + 16;
	std::vector<u8> blk(size, 0);
	auto put = [&](u32 at, u64 v) { memcpy(blk.data() + at, &v, 8); };
	auto node = [](u32 i) { return 48 + 48 * i; };
	put(0, MODEL_VMA | node(0));
	put(16, MODEL_VMA | parts);
	const s16 one = 1, nine = 9;
	memcpy(blk.data() + 24, &one, 2);
	for (u32 i = 1; i < count; i++) {
		put(node(i) + 16, MODEL_VMA | node(0));
		put(node(i) + 24, i + 1 < count ? MODEL_VMA | node(i + 1) : 0);
		put(node(i) + 32, i > 1 ? MODEL_VMA | node(i - 1) : 0);
	}
	put(node(0) + 40, MODEL_VMA | node(1));
	put(parts, MODEL_VMA | node(count - 1));
	memcpy(blk.data() + parts + 8, &nine, 2);
	Built b;
	b.rc = romExtractQvmeshBuildObj(blk.data(), size, LOADTYPE_MODEL, 0x55, &b.t, &b.s);
	ASSERT_EQ(b.rc, 0);
	const json nodes = json::parse(b.t.nodes)["nodes"];
	EXPECT_EQ(nodes.size(), 2048u);
	EXPECT_EQ(nodes[2047]["parent"], 0);
	const json table = json::parse(b.t.parts)["parts"];
	ASSERT_EQ(table.size(), 1u);
	EXPECT_EQ(table[0]["partnum"], 9);
	EXPECT_EQ(table[0]["node"], -1);
	EXPECT_EQ(table[0]["node_unresolved"], true);
}

TEST(QvmeshJobs, HiAndPlainHintsAreTwoJobsWithTheirLoadTypes)
{
	qvmesh_work_t plain{}, hi{};
	plain.filenum = hi.filenum = 0x321;
	snprintf(hi.hint, sizeof(hi.hint), "hi");
	char a[128], b[128];
	romExtractQvmeshJobId(&plain, a, sizeof(a));
	romExtractQvmeshJobId(&hi, b, sizeof(b));
	EXPECT_STRNE(a, b);
	EXPECT_NE(std::string(b).find("_hi"), std::string::npos) << b;
}

} // namespace
