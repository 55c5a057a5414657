// The model sources behind gun file numbers: suffix tests, the external
// source resolver with its .qvmesh member order (a real archive on disk),
// and what a file-provider path that is not external means for the loader.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "assetcatalog.h"
#include "game/bgun_mem.h"
#include "gunmem_fixture.h"
#include "weapon_player_test.h"
#include "zip_fixture.h"
#include "fs.h"
#include "lib/model.h"
#include <stdlib.h>
#include "system.h"

using namespace gunmemfix;

namespace {

// Either argument may differ in case, and a suffix as long as the path still matches. A path
// shorter than the suffix or a null argument gives 0, and the dot must match literally, so gun_glb
// fails.
TEST(BgunSource, PathSuffixIgnoresLetterCaseOnly)
{
	const struct {
		const char *path, *suffix;
		s32 want;
	} cases[] = {
		{"gun.GLB", ".glb", 1}, {"gun.glb", ".GLB", 1}, {"gun.glb", ".gltf", 0}, {".glb", ".glb", 1},
		{"glb", ".glb", 0},     {nullptr, ".glb", 0},   {"gun.glb", nullptr, 0}, {"gun_glb", ".glb", 0},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(bgunPathEndsWithNoCase(c.path, c.suffix), c.want) << (c.path ? c.path : "(null)");
	}
}

// Gives each process its own temporary directory, named by its pid, so parallel runs do not share
// files. Tests create files through write(), which records the path that TearDown later unlinks.
class BgunSourceFiles : public qvtest::WeaponTest {
protected:
	std::string m_Dir;
	std::vector<std::string> m_Files;

	void SetUp() override
	{
		WeaponTest::SetUp();
		assetCatalogInit();
		m_Dir = ::testing::TempDir() + "bgunsrc_" + std::to_string(getpid());
		mkdir(m_Dir.c_str(), 0700);
	}
	void TearDown() override
	{
		for (const std::string &f : m_Files) {
			unlink(f.c_str());
		}
		rmdir(m_Dir.c_str());
		clearModels();
		WeaponTest::TearDown();
	}
	std::string write(const std::string &name, const std::string &bytes)
	{
		const std::string path = m_Dir + "/" + name;
		// Binary mode and an explicit length keep archive bytes intact, including zeros that would
		// end a C string.
		FILE *f = fopen(path.c_str(), "wb");
		EXPECT_NE(f, nullptr);
		fwrite(bytes.data(), 1, bytes.size(), f);
		fclose(f);
		m_Files.push_back(path);
		return path;
	}
};

TEST_F(BgunSourceFiles, ResolverNamesTheExternalModelBehindASourcePath)
{
	const std::string both = write("both.qvmesh", zipfix::build({{{"model.gltf", "{}"}, {"model.obj", "v 0 0 0\n"}}}));
	const std::string glb = write("only.qvmesh", zipfix::build({{{"model.glb", "glTF"}}}));
	const std::string none = write("none.qvmesh", zipfix::build({{{"readme.txt", "x"}}}));
	const struct {
		std::string path;
		s32 ok;
		std::string out;
	} cases[] = {
		{"mods/a/GUN.GLB", 1, "mods/a/GUN.GLB"},
		{"mods/a/gun.obj", 1, "mods/a/gun.obj"},
		{both, 1, both + "::model.obj"},
		{glb, 1, glb + "::model.glb"},
		{none, 0, ""},
		{"mods/a/gun.bin", 0, ""},
		{"", 0, ""},
	};
	for (const auto &c : cases) {
		// Filled beforehand so that a refused path proves the buffer is emptied and not left as it
		// was. The test creates no file for the mods/ paths: their suffix alone decides.
		char out[1025] = "stale";
		EXPECT_EQ(bgunResolveCatalogModelSourcePath(c.path.c_str(), out, sizeof(out)), c.ok) << c.path;
		EXPECT_EQ(std::string(out), c.out) << c.path;
	}
	char small[8];
	// Eight bytes hold seven characters and the terminator, so the result is cut to mods/a/ and
	// the call still returns 1: success does not promise a whole path.
	EXPECT_EQ(bgunResolveCatalogModelSourcePath("mods/a/long_name.obj", small, sizeof(small)), 1);
	EXPECT_STREQ(small, "mods/a/");
	EXPECT_EQ(bgunResolveCatalogModelSourcePath("x.obj", nullptr, 8), 0);
}

TEST_F(BgunSourceFiles, ConsoleFileIsReadIntoGunMemoryAndExternalSourceIsNot)
{
	const std::string obj = write("gun.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
	registerModel("t:console", GUN_FILE, gunModel());
	registerModelPath("t:external", GUN2_FILE, obj);
	gunctrl *gc = &p->gunctrl;

	// The bgunQueued functions find the model through this handle, so it must be set before each
	// group of checks.
	gc->loadhandle = bgunResolveQueuedModelHandle(GUN_FILE);
	EXPECT_EQ(bgunQueuedLoadCanUseHandle(p), 1);
	EXPECT_EQ(bgunQueuedLoadUsesExternalModelSource(p), 0);
	EXPECT_GT(bgunQueuedGetLoadedSize(p), 0);

	gc->loadhandle = bgunResolveQueuedModelHandle(GUN2_FILE);
	EXPECT_STREQ(bgunQueuedModelSourcePath(p), obj.c_str());
	EXPECT_EQ(bgunQueuedLoadUsesExternalModelSource(p), 1);

	gc->loadhandle = bgunNullAssetHandle();
	EXPECT_EQ(bgunQueuedLoadCanUseHandle(p), 0);
	EXPECT_EQ(bgunQueuedModelSourcePath(p), nullptr);
	EXPECT_EQ(bgunQueuedGetInflatedSize(p), 0);
	EXPECT_EQ(bgunQueuedLoadToAddr(p, gc, 16), nullptr);
}

TEST_F(BgunSourceFiles, FailedLoadIsReportedOncePerFileAndResetsTheLoad)
{
	// Cleared first, or a report made before this test could swallow the first expected line.
	bgunResetSourceLogThrottles();
	gunctrl *gc = &p->gunctrl;
	const u32 mark = logMark();
	for (u16 filenum : {0x300, 0x300, 0x301, 0x300}) {
		gc->loadfilenum = filenum;
		gc->gunloadstate = BGUN_GUNLOAD_TEXTURES;
		bgunFailQueuedModelLoad(p);
		EXPECT_EQ(gc->gunloadstate, BGUN_GUNLOAD_IDLE);
	}
	// Four failures give three lines: the second 0x300 repeats the one just before it and is
	// silent, while the last is logged again because 0x301 came between.
	EXPECT_EQ(logged(mark, "CATALOG_CRITICAL: bgun model filenum=").size(), 3u);
}

} // namespace

namespace {

/* A cube in OBJ text, as a mod would ship a gun. */
std::string s_cubeObj()
{
	std::string t = "# cube\n";
	for (int i = 0; i < 8; i++) {
		// Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives 5 -5 5.
		t += "v " + std::to_string(i & 1 ? 5 : -5) + " " + std::to_string(i & 2 ? 5 : -5) + " " +
			std::to_string(i & 4 ? 5 : -5) + "\n";
	}
	// OBJ indices start at 1, so vertex i is number i + 1; face 1 2 4 3 is the side at z = -5.
	t += "f 1 2 4 3\nf 5 7 8 6\nf 1 5 6 2\nf 3 4 8 7\nf 1 3 7 5\nf 2 6 8 4\n";
	return t;
}

TEST_F(BgunSourceFiles, ExternalSourceLoadsThroughTheCatalogWithoutGunMemory)
{
	// The compiler keeps its output under the save folder: a path layer with one of its own.
	static std::string s_save, s_base;
	static char s_a0[] = "qv_gunmem_test", s_a1[] = "--basedir", s_a3[] = "--savedir", s_a5[] = "--debug-weapon-diag";
	s_base = m_Dir;
	s_save = m_Dir + "/save";
	mkdir(s_save.c_str(), 0700);
	static char *s_argv[7];
	char *argv[] = {s_a0, s_a1, s_base.data(), s_a3, s_save.data(), s_a5, nullptr};
	// The static copy, closing null included, keeps the argument array valid after this test
	// returns. The strings were assigned before data() was taken, since a later assignment could
	// move them.
	memcpy(s_argv, argv, sizeof(argv));
	sysInitArgs(6, s_argv);
	fsInit();
	const std::string obj = write("gun.obj", s_cubeObj());
	registerModelPath("t:objgun", GUN2_FILE, obj);
	gunctrl *gc = &p->gunctrl;
	alignas(16) static u8 block[256];
	u8 *cursor = block;
	u32 remaining = sizeof(block);
	modeldef *def = nullptr;
	const u32 mark = logMark();
	gc->gunloadstate = BGUN_GUNLOAD_READ;
	bgunQueueModelLoad(p, (u16)GUN2_FILE, &def, &cursor, &remaining);
	bgunTickGunLoad();
	ASSERT_EQ(gc->gunloadstate, BGUN_GUNLOAD_DONE) << (logged(mark, "VAREKGUN").empty() ? "" : logged(mark, "VAREKGUN")[0]);
	ASSERT_NE(def, nullptr);
	// Neither the cursor nor the remaining count may move: a model from an external source takes
	// nothing from the caller's block.
	EXPECT_EQ(cursor, block);
	EXPECT_EQ(remaining, sizeof(block));
	EXPECT_EQ(gc->fileinfo.loadedsize, 0u);
	EXPECT_EQ(gc->fileinfo.allocsize, 0u);
	EXPECT_EQ(logged(mark, "VAREKGUN.SOURCE: loaded catalog model source filenum=673 id=t:objgun path=").size(), 1u);
}

} // namespace
