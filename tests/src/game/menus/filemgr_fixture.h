#ifndef QV_TESTS_FILEMGR_FIXTURE_H
#define QV_TESTS_FILEMGR_FIXTURE_H
/*
 * The file manager over a real EEPROM image in a temp save folder, with the
 * menu engine's test neighbours: fresh menus, file-manager data and lists
 * per test, and helpers to save an agent, refresh list 0 and read names.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "game/pak.h"
#include "lib/vars.h"
#include "menu_fixture.h"
#include "pak_fixture.h"

namespace fmfix {

class FilemgrTest : public pakfix::PakTest {
protected:
	void SetUp() override
	{
		pakfix::PakTest::SetUp();
		memset(&g_Vars, 0, sizeof(g_Vars));
		func0f110bf8();
		restart();
		menuFixtureReset();
		memset(filemgrData(), 0, sizeof(filemgrdata));
	}
	void TearDown() override
	{
		func0f110bf8();
		pakfix::PakTest::TearDown();
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
	/* A folder of the test's own under the temp folder, removed at the end:
	 * nothing lands in the working folder of a run by hand. */
	std::string saveFolder(const std::string &name) override
	{
		const char *tmp = getenv("TMPDIR");
		std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv_" + name + "_XXXXXX";
		return mkdtemp(&pattern[0]) ? pattern : "";
	}
	/* List 0 of game files, refreshed. */
	filelist *gameList()
	{
		const s32 n = filelistFindOrCreate(FILETYPE_GAME);
		EXPECT_GE(n, 0);
		g_FileLists[n]->timeuntilupdate = 1;
		filelistsTick();
		return g_FileLists[n];
	}
	/* Saves a new agent of that name into device 4's offered slot. */
	fileguid saveAgent(const char *name)
	{
		gamefileLoadDefaults(&g_GameFile);
		strncpy(g_GameFile.name, name, sizeof(g_GameFile.name) - 1);
		filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
		return g_GameFileGuid;
	}
	const menudialogdef *current() const
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	static std::string nameOf(const filelistfile &f)
	{
		char name[11] = {};
		gamefileGetOverview((const u8 *)f.name, name, nullptr, nullptr, nullptr);
		return name;
	}
};

} // namespace fmfix

#endif
