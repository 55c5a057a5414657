// The hub's Map Import page on the headless GUI over the real import, in a
// base folder of its own with the mod manager's mods folder inside: a
// "mods/..." source imports with the success line and no count line (the
// counts are 0), a native payload shows the result text and the importer's
// detail, an empty source leaves the button without effect, "Reset" and the
// activation step clear the form; the smoke buttons' status lines.
#include "modmgr_fixture.h"

#include <functional>

#include "fs.h"
#include "modmgr.h"
#include "system.h"

using namespace modmgrtest;

namespace {

std::string drawnStartingWith(const std::string &prefix)
{
	for (const Drawn &d : g_Drawn) {
		if (d.text.compare(0, prefix.size(), prefix) == 0) {
			return d.text;
		}
	}
	return "";
}

class MapImportPage : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		m_Base = freshDir("mapimport_page");
		ASSERT_EQ(0, system(("mkdir -p '" + m_Base + "/save' '" + m_Base + "/mods/src/Quarry' '" + m_Base
						   + "/mods/src/bad/sub'")
							 .c_str()));
		writeFile(m_Base + "/mods/.qvmod-migration-done", "done\n");
		writeFile(m_Base + "/mods/src/Quarry/geometry.obj", "v 0 0 0\n");
		writeFile(m_Base + "/mods/src/bad/geometry.obj", "v 0 0 0\n");
		writeFile(m_Base + "/mods/src/bad/sub/LEVEL.BIN", "raw");
		static std::string args[5];
		args[0] = "qv_gui_mapimport_test";
		args[1] = "--basedir";
		args[2] = m_Base;
		args[3] = "--savedir";
		args[4] = m_Base + "/save";
		static char *argv[6];
		for (int i = 0; i < 5; i++) {
			argv[i] = args[i].data();
		}
		argv[5] = nullptr;
		sysInitArgs(5, argv);
		fsInit();
		modmgrScanDirectory();
		ASSERT_NE(modmgrGetModsDir(), nullptr);
		importReset();
	}
	void TearDown() override
	{
		modmgrShutdown();
		ScreenTest::TearDown();
	}
	bool press(const char *label) { return click(m_Page, "Host", label); }
	bool typeInto(const char *label, const char *text) { return type(m_Page, "Host", label, text); }
	std::string m_Base;
	std::function<void()> m_Page = [] { renderMapImport(kW, kH, 1.0f); };
};

TEST_F(MapImportPage, ImportShowsItsResultAndAFailureItsDetail)
{
	frame(m_Page);
	// Nothing typed: the button does nothing.
	ASSERT_TRUE(press("Import Map"));
	EXPECT_EQ("", drawnStartingWith("Import failed") + drawnStartingWith("Import successful"));
	EXPECT_NE(0, access((m_Base + "/mods/imported_unnamed_map").c_str(), F_OK));
	ASSERT_TRUE(typeInto("mapimp_path", "mods/src/Quarry/"));
	ASSERT_TRUE(press("Import Map"));
	EXPECT_TRUE(drawn("Import successful! 0 rooms, 0 pads, 0 spawns generated.")) << drawnStartingWith("Import");
	// The counts are 0, so no count line.
	EXPECT_EQ("", drawnStartingWith("Rooms: "));
	EXPECT_EQ(0, access((m_Base + "/mods/imported_quarry/maps/quarry/arena.ini").c_str(), F_OK));

	ASSERT_TRUE(typeInto("mapimp_path", "mods/src/bad"));
	ASSERT_TRUE(typeInto("mapimp_name", "Bad Map"));
	ASSERT_TRUE(press("Import Map"));
	EXPECT_TRUE(drawn("Import failed: Native map payloads are not accepted")) << drawnStartingWith("Import");
	EXPECT_TRUE(drawn("Detail: Map Import accepts editable source, not native payloads: sub/LEVEL.BIN"))
		<< drawnStartingWith("Detail");
	EXPECT_NE(0, access((m_Base + "/mods/imported_bad_map").c_str(), F_OK));

	// Reset clears the form and the result; so does the activation step.
	ASSERT_TRUE(press("Reset"));
	EXPECT_EQ("", drawnStartingWith("Import failed"));
	EXPECT_EQ("", drawnStartingWith("Detail"));
	ASSERT_TRUE(typeInto("mapimp_path", "mods/src/bad"));
	ASSERT_TRUE(press("Import Map"));
	EXPECT_NE("", drawnStartingWith("Import failed"));
	importReset();
	frame(m_Page);
	EXPECT_EQ("", drawnStartingWith("Import failed"));
	ASSERT_TRUE(press("Import Map"));
	EXPECT_EQ("", drawnStartingWith("Import failed") + drawnStartingWith("Import successful"));
	for (const char *hint : { "Accepts external-layout folders, scene.glb/gltf, geometry.obj, .qvarena, or .qvscenario source.",
			 "Native .bg/.bin/.pad/.setup payloads are rejected.",
			 "Imported source is staged under mods/ and picked up by the catalog scanner." }) {
		EXPECT_TRUE(drawn(hint)) << hint;
	}
}

// This test links no player library: both smoke runs count nothing (the CSV is the program test's).
TEST_F(MapImportPage, SmokeButtonsShowTheirCounts)
{
	frame(m_Page);
	ASSERT_TRUE(press("Smoke Test"));
	EXPECT_TRUE(drawn("Smoke test: 0 stage(s) needed L3/L4. Check log.")) << drawnStartingWith("Smoke");
	ASSERT_TRUE(press("Run All"));
	EXPECT_TRUE(drawn("Smoke sweep done: 0 L3/L4 map(s). CSV -> Build/smoke-test-results.csv"))
		<< drawnStartingWith("Smoke");
}

} // namespace
