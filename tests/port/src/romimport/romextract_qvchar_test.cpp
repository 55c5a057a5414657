/*
 * Head, body and character archives on small installed tables: members,
 * descriptors and manifests (read back with python's zipfile and json), the
 * embedded archives byte for byte, the probes and the failure lines.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "asset_archive_writer.h"
#include "modarchive.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "bootpool.h"
#include "catalog_readable_ids.h"
#include "console_model.h"
#include "log_fixture.h"
#include "loader_enum_reverse.h"
#include "romextract.h"
#include "romimport/romextract_qvchar.h"
#include "romimport_test_util.h"

using nlohmann::json;

namespace {

// Resolves a path relative to the data folder through the same fsDataDir and fsFullPath the port
// uses. The returned std::string copies the stack buffer before it goes away.
std::string dataPath(const std::string &rel)
{
	char dataDir[512], full[1024];
	fsDataDir(dataDir, sizeof(dataDir));
	const std::string r = std::string(dataDir) + "/" + rel;
	fsFullPath(r.c_str(), full, sizeof(full));
	return full;
}

// The id's colon becomes an underscore in the names checked below, so base:biotech gives
// base_biotech. An id that fsIdToFileName refuses gives an empty string.
std::string fileNameOf(const std::string &id)
{
	char name[160];
	return fsIdToFileName(id.c_str(), name, sizeof(name)) ? name : "";
}

// Builds the path from the same readable id as meshId, so the two must be called with the same
// filenum and hint. The tests pass "hand" for a hand file and nullptr for a body or head mesh.
std::string meshPath(u16 filenum, const char *hint)
{
	char id[128];
	catalogReadableModelIdForFile(filenum, hint, "mesh", id, sizeof(id));
	return dataPath("meshes/" + fileNameOf(id) + ".qvmesh");
}

std::string meshId(u16 filenum, const char *hint)
{
	char id[128];
	catalogReadableModelIdForFile(filenum, hint, "mesh", id, sizeof(id));
	return id;
}

/* The image's file `filenum` as the extraction writes it: a few bytes under files/. */
void putSource(u16 filenum)
{
	// An ASSERT in a void helper leaves only the helper; the calling test carries on and fails at
	// its own checks.
	char rel[512], full[1024];
	ASSERT_GT(romExtractRelPathForFilenum(filenum, rel, sizeof(rel)), 0);
	ASSERT_TRUE(fsFullPath(rel, full, sizeof(full)));
	const std::string path = full;
	// Cutting the path at its last slash leaves the parent folder, which has to exist before the
	// file is written.
	romtest::sh("mkdir -p '" + path.substr(0, path.rfind('/')) + "'");
	qvtest::writeBytes(path, qvtest::noiseBytes(64, filenum));
}

/* The image's file is a model the mesh exporter could convert (so a missing mesh archive is a failure). */
void putModelSource(u16 filenum)
{
	// Run first for the folder it makes; its 64 noise bytes are then replaced by the sample model.
	putSource(filenum);
	char rel[512], full[1024];
	ASSERT_GT(romExtractRelPathForFilenum(filenum, rel, sizeof(rel)), 0);
	ASSERT_TRUE(fsFullPath(rel, full, sizeof(full)));
	qvtest::writeBytes(full, consolemodel::sampleConsoleModel().bytes);
}

/* A small typed mesh archive of its own per file (the exporters copy it as it is), exported from the image's file. */
void putMesh(u16 filenum, const char *hint)
{
	// The source file comes along with the mesh because the exporters ask whether the image holds
	// a row's file: a row whose file is absent is skipped instead of written.
	putSource(filenum);
	romtest::sh("mkdir -p '" + dataPath("meshes") + "'");
	const std::string id = meshId(filenum, hint);
	mod_archive_writer_t *zip = modArchiveBegin(meshPath(filenum, hint).c_str());
	ASSERT_NE(zip, nullptr);
	// One static writer serves each call, so it is initialised again for every archive before any
	// member is added.
	static asset_archive_writer w;
	ASSERT_EQ(assetArchiveWriterInit(&w, zip, "mesh", id.c_str()), 0);
	const std::string ini = "[model]\ncatalog_id = " + id + "\n";
	const std::string manifest = "{\n  \"qv_kind\": \"mesh\",\n  \"qv_schema_version\": 1,\n  \"id\": \"" + id + "\"\n}\n";
	// The size depends on the file number, so two meshes cannot be mistaken for each other in a
	// byte comparison: 0x600 is 1536 and gives 336 bytes, 0x610 is 1552 and gives 302.
	const qvtest::Bytes obj = qvtest::noiseBytes(300 + filenum % 50, filenum);
	ASSERT_EQ(assetArchiveWriterAddDescriptor(&w, "mesh.ini", ini.data(), (u32)ini.size()), 0);
	ASSERT_EQ(assetArchiveWriterAddManifestJson(&w, manifest.data(), (u32)manifest.size()), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(&w, "model.obj", obj.data(), (u32)obj.size(), "geometry"), 0);
	// The metadata is completed while the zip is still open; modArchiveFinish closes the archive
	// and comes last.
	ASSERT_EQ(assetArchiveWriterFinishMetadata(&w), 0);
	ASSERT_EQ(modArchiveFinish(zip), 0);
}

/* The archive read back by python: members, descriptor, manifest, and which members equal which files. */
json readBack(const std::string &archive, const std::vector<std::pair<std::string, std::string>> &same = {})
{
	// Each pair is a member name followed by the file it should equal. The script walks them two
	// at a time and returns one boolean per pair, in the order given here.
	std::string args;
	for (const auto &s : same) {
		args += " '" + s.first + "' '" + s.second + "'";
	}
	std::string out;
	// The script sits inside double quotes for the shell, so its own strings use single quotes. It
	// takes the first member ending in .ini as the descriptor, which relies on an archive having
	// just one at its top level.
	romtest::sh(romtest::python3() + " -c \"import json,sys,zipfile\n"
								   "z=zipfile.ZipFile(sys.argv[1]); n=z.namelist()\n"
								   "d=[x for x in n if x.endswith('.ini')][0]\n"
								   "a=sys.argv[2:]\n"
								   "eq=[z.read(a[i])==open(a[i+1],'rb').read() for i in range(0,len(a),2)]\n"
								   "print(json.dumps({'members':n,'ini':z.read(d).decode(),"
								   "'manifest':json.loads(z.read('_meta/manifest.json')),'same':eq}))\" '" +
					archive + "'" + args,
			&out);
	// With exceptions turned off, output that is not JSON gives a discarded value instead of a
	// throw, which callers can test with is_discarded.
	return json::parse(out, nullptr, false);
}

// Three separate readers look at the archive: the port's own validator at release level, the
// python checker and unzip's integrity test. They are EXPECTs, so one failing does not hide what
// the others say.
void expectValid(const std::string &archive)
{
	char err[256] = "";
	EXPECT_EQ(assetArchiveValidateFile(archive.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0) << err;
	std::string check;
	EXPECT_EQ(romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py' '" +
						  archive + "'",
						  &check),
			0)
			<< check;
	EXPECT_EQ(romtest::sh("unzip -tq '" + archive + "'"), 0);
}

// Keeps the installed body, head and multiplayer tables over each test, so that a test may point
// the globals at its own rows.
class QvcharTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Each test gets a base folder named after itself, so archives left by one test cannot
		// make another's export look current.
		romtest::startBase(std::string("qvchar_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		ASSERT_TRUE(fsDataDirEnsure());
		m_body = g_BodyData;
		m_bodyCount = g_BodyDataCount;
		m_head = g_HeadData;
		m_headCount = g_HeadDataCount;
		// The multiplayer table is an array that tests overwrite in place, so its contents are
		// copied. For the body and head tables the pointer and count are enough.
		memcpy(m_mp, g_MpBodies, sizeof(m_mp));
		romtest::sh("mkdir -p '" + dataPath("bodies") + "' '" + dataPath("heads") + "' '" + dataPath("characters") + "'");
	}
	void TearDown() override
	{
		g_BodyData = m_body;
		g_BodyDataCount = m_bodyCount;
		g_HeadData = m_head;
		g_HeadDataCount = m_headCount;
		memcpy(g_MpBodies, m_mp, sizeof(m_mp));
	}

	const body_authored_record_t *m_body = nullptr;
	s32 m_bodyCount = 0;
	const head_authored_record_t *m_head = nullptr;
	s32 m_headCount = 0;
	mpbody m_mp[NUM_MPBODIES];
};

// The columns follow the descriptor: id, body number, ismale, unk00_01, canvaryheight, type,
// height, mesh file, scale, animscale, hand file. A hand file of 0 means no hand. The rows cover a
// hand, no hand, a type without a name and an empty id.
const body_authored_record_t k_Bodies[] = {
	{"base:biotech", 10, 1, 0, 1, 1, 170, 0x600, 1.0f, 0.95f, 0x610},
	{"base:nohand", 11, 0, 1, 0, 2, 150, 0x601, 0.5f, 1.0f, 0},
	{"base:oddtype", 12, 0, 0, 0, 250, 150, 0x602, 1.0f, 1.0f, 0},
	{"", 13, 0, 0, 0, 0, 150, 0x603, 1.0f, 1.0f, 0},
};
const head_authored_record_t k_Heads[] = {
	{"base:head_biotech", 20, 1, 1, 1, 13, 0x620, 1.0f, 1.0f},
};

TEST_F(QvcharTest, BodyWithHandEmbedsBothMeshesByteForByte)
{
	putMesh(0x600, nullptr);
	putMesh(0x610, "hand");
	// The second argument forces a rewrite when it is 1. The result is 1 for written, 0 for
	// skipped and -1 for failed.
	ASSERT_EQ(romExtractQvbodyEmitOne(&k_Bodies[0], 0), 1);
	const std::string archive = dataPath("bodies/base_biotech.qvbody");
	expectValid(archive);
	const json j = readBack(archive, {{"mesh.qvmesh", meshPath(0x600, nullptr)}, {"hand.qvmesh", meshPath(0x610, "hand")}});
	ASSERT_FALSE(j.is_discarded());
	EXPECT_EQ(j["same"], json::array({true, true}));
	const json &m = j["manifest"];
	EXPECT_EQ(m["qv_kind"], "body");
	EXPECT_EQ(m["id"], "base:biotech");
	EXPECT_EQ(m["bodynum"], 10);
	const char *typeName = loaderEnumNameForHeadbodyType(1);
	ASSERT_NE(typeName, nullptr);
	EXPECT_EQ(m["type"], typeName);
	EXPECT_EQ(m["mesh_archive"], "mesh.qvmesh");
	EXPECT_EQ(m["hand_archive"], "hand.qvmesh");
	// The record holds 0.95f, which widened to double is about 0.949999988, so an exact comparison
	// with 0.95 could fail.
	EXPECT_NEAR(m["animscale"].get<double>(), 0.95, 1e-6);
	const std::string ini = j["ini"];
	// rfind with position 0 can match only at the start, so this is a prefix test: the lines up to
	// hand_archive are fixed in text and order, and what follows them is left open.
	EXPECT_EQ(ini.rfind("[body]\ncatalog_id = base:biotech\nismale = 1\nunk00_01 = 0\ncanvaryheight = 1\ntype = " +
								std::string(typeName) + "\nheight = 170\nmesh_catalog_id = " + meshId(0x600, nullptr) +
								"\nmesh_archive = mesh.qvmesh\nscale = 1\nanimscale = 0.95\nhand_catalog_id = " +
								meshId(0x610, "hand") + "\nhand_archive = hand.qvmesh\n",
						0),
			0u)
			<< ini;
	// Current: skipped.
	EXPECT_EQ(romExtractQvbodyEmitOne(&k_Bodies[0], 0), 0);
	EXPECT_EQ(romExtractQvbodyEmitOne(&k_Bodies[0], 1), 1);
}

TEST_F(QvcharTest, BodyEdgeCases)
{
	putMesh(0x601, nullptr);
	putMesh(0x602, nullptr);
	// No hand: no member, null keys, empty descriptor values.
	ASSERT_EQ(romExtractQvbodyEmitOne(&k_Bodies[1], 0), 1);
	json j = readBack(dataPath("bodies/base_nohand.qvbody"));
	bool hasHand = false;
	// Looks through the member list itself, since null manifest keys alone would not show that no
	// hand was embedded.
	for (const auto &n : j["members"]) {
		hasHand |= n == "hand.qvmesh";
	}
	EXPECT_FALSE(hasHand);
	EXPECT_TRUE(j["manifest"]["hand"].is_null());
	EXPECT_TRUE(j["manifest"]["hand_archive"].is_null());
	EXPECT_NE(j["ini"].get<std::string>().find("hand_catalog_id = \nhand_archive = \n"), std::string::npos);

	// A type without a name: the number in the manifest, empty in the descriptor.
	ASSERT_EQ(loaderEnumNameForHeadbodyType(250), nullptr);
	ASSERT_EQ(romExtractQvbodyEmitOne(&k_Bodies[2], 0), 1);
	j = readBack(dataPath("bodies/base_oddtype.qvbody"));
	EXPECT_EQ(j["manifest"]["type"], 250);
	EXPECT_NE(j["ini"].get<std::string>().find("\ntype = \n"), std::string::npos);

	// No id: skipped.
	EXPECT_EQ(romExtractQvbodyEmitOne(&k_Bodies[3], 0), 0);
}

TEST_F(QvcharTest, StaleDescriptorIsRewrittenAndMissingMeshFailsLeavingTheOldArchive)
{
	putMesh(0x601, nullptr);
	ASSERT_EQ(romExtractQvbodyEmitOne(&k_Bodies[1], 0), 1);
	const std::string archive = dataPath("bodies/base_nohand.qvbody");
	// An earlier version's descriptor line.
	romtest::sh(romtest::python3() + " -c \"import sys,zipfile\n"
								   "z=zipfile.ZipFile(sys.argv[1]); items=[(i, z.read(i)) for i in z.infolist()]; z.close()\n"
								   "w=zipfile.ZipFile(sys.argv[1], 'w')\n"
								   "for i, d in items: w.writestr(i, d + b'mesh = FILE_GBODY\\n' if i.filename=='body.ini' else d)\n"
								   "w.close()\" '" +
			archive + "'");
	// Not forced, yet written again: an archive that merely exists is not taken as current, its
	// descriptor has to match too. The appended line must be gone afterwards.
	EXPECT_EQ(romExtractQvbodyEmitOne(&k_Bodies[1], 0), 1);
	EXPECT_EQ(readBack(archive)["ini"].get<std::string>().find("FILE_"), std::string::npos);

	// The mesh gone while the image holds a model: the missing-dependency line, and the old archive stays as it was.
	const qvtest::Bytes before = qvtest::readBytes(archive);
	remove(meshPath(0x601, nullptr).c_str());
	// putMesh left only noise as the source file, which counts as no model and would give a quiet
	// skip. A real model is needed here for the missing mesh archive to be a failure.
	putModelSource(0x601);
	LogMark mark;
	// Forced, so that the archive already in place cannot end the call as current before the mesh
	// is looked for.
	EXPECT_EQ(romExtractQvbodyEmitOne(&k_Bodies[1], 1), -1);
	const auto lines = mark.matching("LOUDFAIL.EXTRACT.QVBODY: required dependency mesh.qvmesh missing for \"");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("base_nohand.qvbody\" (rel=\""), std::string::npos) << lines[0];
	EXPECT_EQ(qvtest::readBytes(archive), before);
	// Never written at all: no archive, though the image holds its model.
	putModelSource(0x602);
	EXPECT_EQ(romExtractQvbodyEmitOne(&k_Bodies[2], 0), -1);
	EXPECT_FALSE(romtest::exists(dataPath("bodies/base_oddtype.qvbody")));
	// A file the image holds that is no model made no mesh archive: skipped without a failure.
	putSource(0x602);
	// A fresh mark, so the failure lines logged earlier in this test are not matched.
	LogMark quiet;
	EXPECT_EQ(romExtractQvbodyEmitOne(&k_Bodies[2], 0), 0);
	EXPECT_TRUE(quiet.matching("LOUDFAIL.EXTRACT.QVBODY").empty());
	EXPECT_FALSE(romtest::exists(dataPath("bodies/base_oddtype.qvbody")));
}

TEST_F(QvcharTest, HeadArchive)
{
	putMesh(0x620, nullptr);
	ASSERT_EQ(romExtractQvheadEmitOne(&k_Heads[0], 0), 1);
	const std::string archive = dataPath("heads/base_head_biotech.qvhead");
	expectValid(archive);
	const json j = readBack(archive, {{"mesh.qvmesh", meshPath(0x620, nullptr)}});
	EXPECT_EQ(j["same"], json::array({true}));
	EXPECT_EQ(j["manifest"]["qv_kind"], "head");
	EXPECT_EQ(j["manifest"]["headnum"], 20);
	EXPECT_EQ(j["manifest"].back(), 1.0); // animscale is the last key
	// The second call finds the head archive current and skips it, as for bodies.
	EXPECT_EQ(romExtractQvheadEmitOne(&k_Heads[0], 0), 0);
}

TEST_F(QvcharTest, CharactersCloseOverBodyAndHead)
{
	g_BodyData = k_Bodies;
	g_BodyDataCount = 4;
	g_HeadData = k_Heads;
	g_HeadDataCount = 1;
	memset(g_MpBodies, 0, sizeof(g_MpBodies));
	// The first, third and fourth values come out in the descriptor below as mp_bodynum,
	// mp_headnum and requirefeature.
	g_MpBodies[0] = {10, 5, 20, 3};  // body and head
	g_MpBodies[1] = {11, 6, 99, 0};  // head number without a head
	g_MpBodies[2] = {10, 7, 20, 0};  // the same body again: one archive, owned by slot 0
	for (s32 s = 3; s < NUM_MPBODIES; s++) {
		g_MpBodies[s] = {13, 0, 0, 0}; // body without an id
	}
	putMesh(0x600, nullptr);
	putMesh(0x610, "hand");
	putMesh(0x601, nullptr);
	putMesh(0x602, nullptr);
	putMesh(0x620, nullptr);
	// The whole-table runs are made between bootPoolInit and bootPoolShutdown; the single-row
	// calls in the other tests need neither.
	bootPoolInit();
	LogMark mark;
	// Heads and bodies go before characters because a character archive embeds their finished
	// archives. Each run returns the number written.
	EXPECT_EQ(romExtractAllQvhead(0), 1);
	EXPECT_EQ(romExtractAllQvbody(0), 3);
	EXPECT_EQ(romExtractAllQvcharacter(0), 2);
	EXPECT_EQ(mark.matching("romextract qvhead: written=1 skipped=0 failed=0 total=1").size(), 1u);
	EXPECT_EQ(mark.matching("romextract qvbody: written=3 skipped=1 failed=0 total=4").size(), 1u);
	// Slots 0 and 1 are written. The 61 skipped are slot 2, which repeats body 10, and the 60
	// slots from 3 to 62, whose body has no id.
	EXPECT_EQ(mark.matching("romextract qvcharacter: written=2 skipped=61 failed=0 total=63").size(), 1u);

	const std::string both = dataPath("characters/base_character_biotech.qvcharacter");
	expectValid(both);
	json j = readBack(both, {{"body.qvbody", dataPath("bodies/base_biotech.qvbody")},
								 {"head.qvhead", dataPath("heads/base_head_biotech.qvhead")}});
	EXPECT_EQ(j["same"], json::array({true, true}));
	EXPECT_EQ(j["manifest"]["id"], "base:character_biotech");
	EXPECT_EQ(j["manifest"]["head"], "base:head_biotech");
	EXPECT_EQ(j["manifest"]["mp_body_index"], 0);
	// The whole descriptor is compared here, not just its start, so any added, dropped or
	// reordered line fails the test.
	EXPECT_EQ(j["ini"],
			"[character]\ncatalog_id = base:character_biotech\nschema = character.v1\n"
			"dependency_closure = embedded.v2\nbody_asset = base:biotech\nhead_asset = base:head_biotech\n"
			"bodyfile = body.qvbody\nheadfile = head.qvhead\nmp_body_index = 0\nmp_bodynum = 10\nmp_headnum = 20\n"
			"requirefeature = 3\n");

	// Head number 99 matches no row in the head table. The character is still written, with its
	// body alone.
	j = readBack(dataPath("characters/base_character_nohand.qvcharacter"));
	EXPECT_TRUE(j["manifest"]["head"].is_null());
	EXPECT_TRUE(j["manifest"]["head_archive"].is_null());
	EXPECT_NE(j["ini"].get<std::string>().find("head_asset = \n"), std::string::npos);
	for (const auto &n : j["members"]) {
		EXPECT_NE(n, "head.qvhead");
	}

	// A second start: the three fast-cache lines.
	EXPECT_EQ(romExtractAllQvhead(0), 0);
	// The fast-cache line counts the full table as skipped, so the total of 4 includes the row
	// without an id that never had an archive.
	EXPECT_EQ(romExtractAllQvbody(0), 0);
	EXPECT_EQ(romExtractAllQvcharacter(0), 0);
	EXPECT_EQ(mark.matching("romextract qvhead: written=0 skipped=1 failed=0 total=1 (fast-cache)").size(), 1u);
	EXPECT_EQ(mark.matching("romextract qvbody: written=0 skipped=4 failed=0 total=4 (fast-cache)").size(), 1u);
	EXPECT_EQ(mark.matching("romextract qvcharacter: written=0 skipped=63 failed=0 total=63 (fast-cache)").size(), 1u);
	bootPoolShutdown();
}

TEST_F(QvcharTest, RowsWhoseModelFilesTheImageDoesNotHoldAreSkippedWithoutAFailure)
{
	// The image holds 0x600 and the head's 0x620 only; the second body's hand and the third body's mesh are not in it.
	static const body_authored_record_t bodies[] = {
		{"base:whole", 30, 1, 0, 1, 1, 170, 0x600, 1.0f, 1.0f, 0},
		{"base:no_hand_file", 31, 1, 0, 1, 1, 170, 0x600, 1.0f, 1.0f, 0x611},
		{"base:no_mesh_file", 32, 1, 0, 1, 1, 170, 0x604, 1.0f, 1.0f, 0},
	};
	static const head_authored_record_t heads[] = {
		{"base:head_whole", 40, 1, 0, 1, 13, 0x620, 1.0f, 1.0f},
		{"base:head_no_file", 41, 1, 0, 1, 13, 0x624, 1.0f, 1.0f},
	};
	putMesh(0x600, nullptr);
	putMesh(0x620, nullptr);
	g_BodyData = bodies;
	g_BodyDataCount = 3;
	g_HeadData = heads;
	g_HeadDataCount = 2;
	memset(g_MpBodies, 0, sizeof(g_MpBodies));
	const mpbody slots[] = {
		{30, 0, 40, 0}, // whole body and head
		{31, 0, 40, 0}, // a body skipped for its hand
		{32, 0, 40, 0}, // a body skipped for its mesh
		{30, 0, 41, 0}, // the whole body again (owned by slot 0)
	};
	for (s32 s = 0; s < NUM_MPBODIES; s++) {
		// Slots from 4 on repeat the last row, so slots 3 to 62 all name body 30 again, which slot
		// 0 already owns.
		g_MpBodies[s] = slots[s < 4 ? s : 3];
	}
	// The exports run while this table is being filled, in the order of its rows, so all five are
	// done before the loop looks for any archive.
	struct Row {
		const char *what;
		s32 got, want;
		std::string archive;
	} rows[] = {
		{"head with its file", romExtractQvheadEmitOne(&heads[0], 0), 1, "heads/base_head_whole.qvhead"},
		{"head without its file", romExtractQvheadEmitOne(&heads[1], 0), 0, "heads/base_head_no_file.qvhead"},
		{"body with its file", romExtractQvbodyEmitOne(&bodies[0], 0), 1, "bodies/base_whole.qvbody"},
		{"body without its hand's file", romExtractQvbodyEmitOne(&bodies[1], 0), 0, "bodies/base_no_hand_file.qvbody"},
		{"body without its mesh's file", romExtractQvbodyEmitOne(&bodies[2], 0), 0, "bodies/base_no_mesh_file.qvbody"},
	};
	for (const Row &r : rows) {
		EXPECT_EQ(r.got, r.want) << r.what;
		// Ties the file to the result: an archive must exist where 1 is wanted and must be absent
		// where 0 is.
		EXPECT_EQ(romtest::exists(dataPath(r.archive)), r.want == 1) << r.what;
	}

	// The runs: nothing failed, so nothing is tried again at the next start; no line blames a missing dependency.
	bootPoolInit();
	LogMark mark;
	// Forced, because the single-row calls above already wrote these archives and an unforced run
	// would find them current.
	EXPECT_EQ(romExtractAllQvhead(1), 1);
	EXPECT_EQ(romExtractAllQvbody(1), 1);
	EXPECT_EQ(romExtractAllQvcharacter(1), 1);
	EXPECT_EQ(mark.matching("romextract qvhead: written=1 skipped=1 failed=0 total=2").size(), 1u);
	EXPECT_EQ(mark.matching("romextract qvbody: written=1 skipped=2 failed=0 total=3").size(), 1u);
	// Slot 0 is written. Slots 1 and 2 are skipped because their bodies have no archive, and the
	// 60 slots from 3 on because they repeat body 30, which makes 62.
	EXPECT_EQ(mark.matching("romextract qvcharacter: written=1 skipped=62 failed=0 total=63").size(), 1u);
	EXPECT_TRUE(mark.matching("required dependency").empty());
	EXPECT_TRUE(romtest::exists(dataPath("characters/base_character_whole.qvcharacter")));
	EXPECT_FALSE(romtest::exists(dataPath("characters/base_character_no_hand_file.qvcharacter")));
	EXPECT_FALSE(romtest::exists(dataPath("characters/base_character_no_mesh_file.qvcharacter")));
	bootPoolShutdown();
}

TEST(QvcharId, CharacterIdFromBodyId)
{
	// Only the text up to the first colon is replaced, so mod:pack:x keeps pack:x, later colon
	// included. An id without a colon is kept whole behind the new prefix.
	struct Row {
		const char *body, *want;
	} rows[] = {
		{"base:biotech", "base:character_biotech"},
		{"mod:pack:x", "base:character_pack:x"},
		{"plain", "base:character_plain"},
	};
	for (const Row &r : rows) {
		char out[160];
		romExtractQvcharacterId(r.body, out, sizeof(out));
		EXPECT_STREQ(out, r.want) << r.body;
	}
}

} // namespace
