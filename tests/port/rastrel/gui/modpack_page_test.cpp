// The hub's Mod Pack page on the headless GUI over the real packer and
// archive installer, in a base folder of its own with the mod manager's
// mods folder inside: the built sample packed from "Use Sample Folder",
// checked by python3's zipfile (the comment is the manifest's mirror),
// installed by "Use Output" and "Import .qvmod" as an equal copy; packer
// failures shown with their reasons and logged; empty fields that leave the
// buttons without effect; the contract table.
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

class ModPackPage : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		m_Base = freshDir("modpack_page");
		const char *bin = getenv("QV_BINARY_DIR");
		ASSERT_EQ(0, system(("mkdir -p '" + m_Base + "/save' '" + m_Base + "/mods' && cp -r '" + std::string(bin ? bin : ".")
						   + "/bin/examples' '" + m_Base + "/'")
							 .c_str()));
		writeFile(m_Base + "/mods/.qvmod-migration-done", "done\n");
		static std::string args[5];
		args[0] = "qv_gui_modmgr_test";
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
	}
	void TearDown() override
	{
		modmgrShutdown();
		ScreenTest::TearDown();
	}
	bool press(const char *label) { return click(m_Page, "Host", label); }
	bool typeInto(const char *label, const char *text) { return type(m_Page, "Host", label, text); }
	int python(const std::string &code, const std::string &arg)
	{
		return system(("python3 -c '" + code + "' '" + arg + "' >/dev/null 2>&1").c_str());
	}
	std::string m_Base;
	std::function<void()> m_Page = [] { renderPackTool(kW, kH, 1.0f); };
};

TEST_F(ModPackPage, TheSamplePacksToAnArchiveZipfileAcceptsAndImportInstallsAnEqualCopy)
{
	frame(m_Page);
	ASSERT_TRUE(press("Use Sample Folder"));
	EXPECT_TRUE(drawn("Sample selected. Edit the .qvxxx archives first; pack .qvmod only for transport."));
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(press("Pack .qvmod"));
	EXPECT_TRUE(drawn("Packed examples/modding/typed-qvxxx-basic/ -> mods/typed-qvxxx-basic.qvmod"))
		<< drawnStartingWith("Pack");
	EXPECT_EQ(guitest::logCount(
				  "MODPACK.QVMOD: packed examples/modding/typed-qvxxx-basic/ -> mods/typed-qvxxx-basic.qvmod", since),
		1);
	const std::string archive = m_Base + "/mods/typed-qvxxx-basic.qvmod";
	EXPECT_EQ(0, system(("python3 -m zipfile -t '" + archive + "' >/dev/null").c_str()));
	// The archive holds the sample's manifest and its typed weapon archive; the comment mirrors the manifest.
	EXPECT_EQ(0, python("import json,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); n=z.namelist(); "
						"assert \"mod.json\" in n and \"basic-sidearm.qvweapon\" in n, n; "
						"c=json.loads(z.comment); assert c[\"name\"]==\"Typed Archive Basic Sample\", c",
				  archive));

	ASSERT_TRUE(press("Use Output"));
	ASSERT_TRUE(press("Import .qvmod"));
	EXPECT_TRUE(drawn("Imported .qvmod into Mods list: mods/typed-qvxxx-basic.qvmod")) << drawnStartingWith("Import");
	const std::string installed = m_Base + "/mods/installed/typed-qvxxx-basic.qvmod";
	EXPECT_EQ(0, system(("cmp -s '" + archive + "' '" + installed + "'").c_str()));
	bool listed = false;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		listed = listed || std::string(modmgrGetModArchivePath(i)) == installed;
	}
	EXPECT_TRUE(listed);
}

TEST_F(ModPackPage, PackerFailuresShowTheirReasonAndAreLogged)
{
	const std::string mods = m_Base + "/mods";
	ASSERT_EQ(0, system(("mkdir -p '" + mods + "/binmod' '" + mods + "/empty'").c_str()));
	writeFile(mods + "/binmod/mod.json", "{\"id\":\"binmod\",\"name\":\"Bin Mod\",\"version\":\"1\"}");
	writeFile(mods + "/binmod/x.bin", "raw");
	struct Case {
		const char *folder;
		const char *status; // the start of the status line
		const char *contains;
		const char *log;
	} cases[] = {
		{ "mods/binmod", "Pack failed: ", "x.bin",
			"MODPACK.QVMOD: failed folder=mods/binmod output=mods/packed.qvmod rc=-6 reason=external layout validation "
			"failed detail=" },
		{ "mods/empty", "Pack failed: mod.json not found in folder root: ", "/mods/empty",
			"MODPACK.QVMOD: failed folder=mods/empty output=mods/packed.qvmod rc=-2 reason=mod.json not found in folder "
			"detail=" },
	};
	frame(m_Page);
	// The page keeps its fields for the whole process: an earlier test may have left another output.
	ASSERT_TRUE(typeInto("qvmodout", "mods/packed.qvmod"));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folder);
		ASSERT_TRUE(typeInto("qvmodsrc", c.folder));
		const u32 since = sysLogEntryGetSequence();
		ASSERT_TRUE(press("Pack .qvmod"));
		const std::string status = drawnStartingWith(c.status);
		EXPECT_NE(status, "");
		EXPECT_NE(status.find(c.contains), std::string::npos) << status;
		EXPECT_EQ(guitest::logCount(c.log, since), 1);
		EXPECT_NE(access((mods + "/packed.qvmod").c_str(), F_OK), 0);
	}
	// The form keeps its values for the next try.
	EXPECT_TRUE(drawn("Folder"));
}

TEST_F(ModPackPage, EmptyFieldsLeaveTheButtonsWithoutEffectAndAMissingArchiveFailsItsImport)
{
	frame(m_Page);
	ASSERT_TRUE(typeInto("qvmodsrc", ""));
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(press("Pack .qvmod"));
	EXPECT_EQ(guitest::logCount("MODPACK.QVMOD:", since), 0);
	ASSERT_TRUE(typeInto("qvmodimport", ""));
	ASSERT_TRUE(press("Import .qvmod"));
	EXPECT_EQ(drawnStartingWith("Import"), "");

	ASSERT_TRUE(typeInto("qvmodimport", "mods/none.qvmod"));
	ASSERT_TRUE(press("Import .qvmod"));
	EXPECT_NE(drawnStartingWith("Import failed: "), "");
}

TEST_F(ModPackPage, TheContractTableListsEveryContractWithItsOperations)
{
	frame(m_Page);
	EXPECT_FALSE(drawn(".qvweapon"));
	ASSERT_TRUE(press("Archive Utility Contracts"));
	EXPECT_TRUE(drawn(".qvweapon"));
	EXPECT_TRUE(drawn("weapon.ini"));
}

} // namespace
