// The saved-setups file on disk: files of versions 0 to 3 written by python's
// struct (damaged ones too), deletion and default shifts, import conflicts,
// export of a selection, the 128-block cap, start-up loading and the copy of
// pak setup files from an EEPROM image written through the game's pak layer.
#include <gtest/gtest.h>

#include <string>

#include "fs.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "log_fixture.h"
#include "mpsetups.h"
#include "oscalls.h"
#include "sha256.h"
#include "src/game/mplayer/mprecord_fixture.h"

namespace {

struct MpSetupsFile : mprecord::Fresh {
	// All of these are globals that outlive a test, so each test starts with two empty lists, no
	// current setup (-1) and every block selected. The import into a full list makes no selection
	// of its own and relies on that last step.
	void SetUp() override
	{
		mprecord::Fresh::SetUp();
		memset(&g_MpSetupFile, 0, sizeof(g_MpSetupFile));
		memset(&g_ImportMpSetupFile, 0, sizeof(g_ImportMpSetupFile));
		g_MpCurrentSetup = -1;
		mpsetupSelectAll(1);
	}
	std::string path(const char *rel) const { return dir + "/" + rel; }
	/* A file by the golden writer: blocks named by names, the rest of json as given. */
	void writeFile(const char *rel, const std::string &json) const
	{
		if (rel[0] == 'e') {
			EXPECT_EQ(0, system(("mkdir -p '" + dir + "/exported'").c_str()));
		}
		// The json goes between single quotes, so neither it nor a block name may hold one.
		mprecord::tool("file '" + path(rel) + "' '" + json + "'");
	}
	// Builds the json array of blocks, one per name in the given order. The stage 31 (0x1f) and
	// the time limit 20 are what the load and rename tests look for afterwards, so a change here
	// must be made there too.
	static std::string blocks(std::initializer_list<const char *> names)
	{
		std::string s = "[";
		for (const char *n : names) {
			s += std::string(s.size() > 1 ? "," : "") + "{\"name\":\"" + n + "\",\"stagenum\":31,\"time\":20}";
		}
		return s + "]";
	}
	static std::string name(const mpsetupfile &f, s32 i)
	{
		// Room for the 18 characters a block's name can hold and the terminator.
		char n[24];
		mpsetupGetBlockName(&f, i, n, sizeof(n));
		return n;
	}
	std::string list(const char *rel) const { return mprecord::tool("list '" + path(rel) + "'"); }
};

} // namespace

TEST_F(MpSetupsFile, FilesOfEachVersionLoadTheirBlocksWhole)
{
	struct Case {
		s32 version;
	};
	for (s32 v : {0, 1, 2, 3}) {
		SCOPED_TRACE(v);
		writeFile("mpsetups.bin",
			"{\"version\":" + std::to_string(v) + ",\"blocks\":" + blocks({"Alpha", "Beta"}) + "}");
		ASSERT_EQ(0, mpsetupLoadCurrentFile());
		EXPECT_EQ(2, g_MpSetupFile.numsetups);
		EXPECT_EQ(v == 0 ? "Alpha" : "Alpha", name(g_MpSetupFile, 0));
		EXPECT_EQ("Beta", name(g_MpSetupFile, 1));
		// The file's load fills only the list here, since no default is given; this call copies
		// the block into g_MpSetup, which the next checks read.
		ASSERT_EQ(0, mpsetupLoadSetup(1));
		EXPECT_EQ(0x1f, g_MpSetup.stagenum);
		// An 80-byte block does not reach the limits: those of a fresh setup.
		EXPECT_EQ(v == 3 ? 20 : MPSETUP_DEFAULT_TIMELIMIT, g_MpSetup.timelimit);
		// The written blocks name no simulants, so none may appear, whatever the version.
		EXPECT_EQ(0, mpGetActiveBotCount());
	}
}

TEST_F(MpSetupsFile, DamagedFilesAreCutToTheirWholeBlocksOrRefused)
{
	struct Case {
		const char *json;
		s32 result;
		s32 count;
		const char *log;
	};
	// In the first case a version-3 block takes 148 bytes after the 3-byte header, so 450 bytes
	// hold (450 - 3) / 148 = 3 whole blocks with 3 bytes left over. In the second the count of 200
	// is first capped at 128 and then cut to the two blocks really there. A null log means that no
	// message is checked.
	const Case cases[] = {
		{"{\"version\":3,\"count\":5,\"blocks\":[{},{},{},{}],\"cut\":450}", 0, 3, "holds 3 whole ones"},
		{"{\"version\":2,\"count\":200,\"blocks\":[{},{}]}", 0, 2, "reading the first 128"},
		{"{\"version\":3,\"blocks\":[{}],\"extra\":1000}", 0, 1, nullptr},
		{"{\"version\":4,\"blocks\":[{}]}", -1, 0, "newer than 3"},
		{"{\"version\":3,\"cut\":2}", -1, 0, "shorter than its 3-byte header"},
		{"{\"version\":3,\"default\":9,\"blocks\":[{}]}", 0, 1, "no default"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.json);
		// The refused files expect a count of 0, and blocks left by the case before would be
		// counted as this one's.
		memset(&g_MpSetupFile, 0, sizeof(g_MpSetupFile));
		writeFile("mpsetups.bin", c.json);
		LogMark mark;
		EXPECT_EQ(c.result, mpsetupLoadCurrentFile());
		EXPECT_EQ(c.count, g_MpSetupFile.numsetups);
		if (c.log) {
			EXPECT_GT(mark.count(c.log), 0u);
		}
		// The default is stored as index + 1 with 0 for none, so a value equal to the count is
		// still valid: it names the last block.
		EXPECT_LE(g_MpSetupFile.defaultsetup, g_MpSetupFile.numsetups);
	}
}

TEST_F(MpSetupsFile, TheCountByteOf129IsReadAs128Blocks)
{
	std::string many = "[";
	// The names run from S0 to S128. The load keeps indices 0 to 127, so S127 is the last one left
	// and S128 is dropped.
	for (s32 i = 0; i < 129; i++) {
		many += std::string(i ? "," : "") + "{\"name\":\"S" + std::to_string(i) + "\"}";
	}
	writeFile("mpsetups.bin", "{\"version\":3,\"blocks\":" + many + "]}");
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	EXPECT_EQ(128, g_MpSetupFile.numsetups);
	EXPECT_EQ("S127", name(g_MpSetupFile, 127));
	// A full list takes no 129th block.
	EXPECT_EQ(-1, mpsetupSaveSetup(128, 0));
	EXPECT_STREQ("Number of setups exceeds 128\n", g_StatusText);
}

TEST_F(MpSetupsFile, DeletionShiftsTheDefaultAndTheCurrentSetup)
{
	// The default counts from 1 with 0 for none, the current setup from 0 with -1 for none. Both
	// start on index 2: deleting index 0 moves them down to 2 and 1, deleting index 2 itself
	// clears them to 0 and -1, and deleting index 3 behind them leaves 3 and 2.
	struct Case {
		s32 deleted;
		u8 defaultafter;
		s16 currentafter;
	};
	// Default setup 3 (index 2), current setup index 2.
	for (const Case c : {Case{0, 2, 1}, Case{2, 0, -1}, Case{3, 3, 2}}) {
		SCOPED_TRACE(c.deleted);
		writeFile("mpsetups.bin", "{\"version\":3,\"default\":3,\"blocks\":" + blocks({"A", "B", "C", "D"}) + "}");
		ASSERT_EQ(0, mpsetupLoadCurrentFile());
		// The deletion cases need a current setup, and it comes from the load itself: default 3
		// selects index 2.
		EXPECT_EQ(2, g_MpCurrentSetup) << "the default was loaded";
		ASSERT_EQ(0, mpsetupDeleteAt(c.deleted));
		EXPECT_EQ(3, g_MpSetupFile.numsetups);
		EXPECT_EQ(c.defaultafter, g_MpSetupFile.defaultsetup);
		EXPECT_EQ(c.currentafter, g_MpCurrentSetup);
		// Read back from disk, since the shift must reach the file and not only the list in
		// memory.
		EXPECT_NE(std::string::npos, list("mpsetups.bin").find("default=" + std::to_string(c.defaultafter)));
	}
}

TEST_F(MpSetupsFile, RenameRewritesOnlyTheBlocksName)
{
	writeFile("mpsetups.bin", "{\"version\":3,\"blocks\":" + blocks({"Alpha", "Beta"}) + "}");
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	// The match setup in memory is another one: renaming must not store it into the block.
	g_MpSetup.stagenum = 0x22;
	g_MpSetup.timelimit = 5;
	snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "Current");
	// The newline at the end is not stored, as the next check shows.
	ASSERT_EQ(0, mpsetupRenameAt(0, "Renamed\n"));
	EXPECT_EQ("Renamed", name(g_MpSetupFile, 0));
	EXPECT_EQ("Beta", name(g_MpSetupFile, 1));
	EXPECT_EQ(0x22, g_MpSetup.stagenum) << "the match setup stays";
	EXPECT_STREQ("Current", g_MpSetup.name);

	// Replaces the list in memory with the file's, so the name checked next can only come from the
	// disk.
	ASSERT_EQ(0, mpsetupLoadCurrentFile()) << "saved to the file";
	EXPECT_EQ("Renamed", name(g_MpSetupFile, 0));
	// This overwrites g_MpSetup with the block, so the checks that the match setup was left alone
	// have to come before it.
	ASSERT_EQ(0, mpsetupLoadSetup(0));
	EXPECT_EQ(0x1f, g_MpSetup.stagenum) << "the block keeps its own setup";
	EXPECT_EQ(20, g_MpSetup.timelimit);
	EXPECT_STREQ("Renamed", g_MpSetup.name);

	// The name has 20 characters; the first 18 are kept and the final "wo" is cut.
	ASSERT_EQ(0, mpsetupRenameAt(1, "A name of twenty-two"));
	EXPECT_EQ("A name of twenty-t", name(g_MpSetupFile, 1)) << "18 characters at most";
	// With two blocks only indices 0 and 1 exist, so the index equal to the count is refused as
	// well as the negative one.
	EXPECT_EQ(-1, mpsetupRenameAt(2, "Past the list"));
	EXPECT_EQ(-1, mpsetupRenameAt(-1, "Before it"));
}

TEST_F(MpSetupsFile, ClearingTheDefaultStoresZeroSoTheNextLoadLoadsNone)
{
	writeFile("mpsetups.bin", "{\"version\":3,\"default\":1,\"blocks\":" + blocks({"A", "B"}) + "}");
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	// The stored default 1 means index 0, so toggling that index turns it off instead of setting
	// it again.
	ASSERT_EQ(0, mpsetupToggleDefault(0));
	EXPECT_STREQ("Set Default\n", g_LabelSetDefault);
	EXPECT_EQ(0, g_MpSetupFile.defaultsetup);
	// The first load made index 0 current. Without this reset the check below could not tell a
	// default loaded again from that leftover.
	g_MpCurrentSetup = -1;
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	EXPECT_EQ(-1, g_MpCurrentSetup);
	// No default is set now, so the same call sets one: index 1 is stored as 2.
	ASSERT_EQ(0, mpsetupToggleDefault(1));
	EXPECT_STREQ("Clear Default\n", g_LabelSetDefault);
	EXPECT_EQ(2, g_MpSetupFile.defaultsetup);
}

TEST_F(MpSetupsFile, ImportAsksOnNameConflictsThenAddsOrOverwrites)
{
	struct Case {
		s32 add;
		s32 count;
	};
	for (const Case c : {Case{1, 4}, Case{0, 3}}) {
		SCOPED_TRACE(c.add);
		writeFile("mpsetups.bin", "{\"version\":3,\"blocks\":" + blocks({"A", "B", "C"}) + "}");
		// The time 33 differs from the 20 of the blocks in the list, which tells the imported B
		// from the old one.
		writeFile("mpsetups-ext.bin", "{\"version\":3,\"blocks\":[{\"name\":\"B\",\"time\":33}]}");
		ASSERT_EQ(0, mpsetupLoadCurrentFile());
		ASSERT_EQ(0, mpsetupLoadFile(&g_ImportMpSetupFile, MPSETUPFILE_OP_IMPORT));
		mpsetupSelectAll(1);
		// The second argument says whether the user has already chosen. With 0 a clash only
		// returns the conflict code and changes nothing; the call with 1 then carries out the
		// choice in the first argument.
		EXPECT_EQ(MPSETUP_IMPORT_CONFLICT, mpsetupImportFile(0, 0));
		EXPECT_EQ(3, g_MpSetupFile.numsetups) << "nothing changes before the choice";
		ASSERT_EQ(0, mpsetupImportFile(c.add, 1));
		EXPECT_EQ(c.count, g_MpSetupFile.numsetups);
		// Added, the imported B goes to the end, at index 3 of 4. Overwriting, it takes the place
		// of the old B at index 1 and the count stays 3.
		ASSERT_EQ(0, mpsetupLoadSetup(c.add ? 3 : 1));
		EXPECT_EQ(33, g_MpSetup.timelimit) << "the imported block";
		EXPECT_NE(std::string::npos, list("mpsetups.bin").find("count=" + std::to_string(c.count)));
	}
}

TEST_F(MpSetupsFile, ImportTakesOnlyTheSelectedBlocksAndNewNamesWithoutAsking)
{
	writeFile("mpsetups.bin", "{\"version\":3,\"blocks\":" + blocks({"A"}) + "}");
	writeFile("mpsetups-ext.bin", "{\"version\":3,\"blocks\":" + blocks({"X", "Y", "A"}) + "}");
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	ASSERT_EQ(0, mpsetupLoadFile(&g_ImportMpSetupFile, MPSETUPFILE_OP_IMPORT));
	mpsetupSelectAll(0);
	// Only Y is selected. A, at index 2, has a name already in the list, but it is left out and so
	// must raise no conflict.
	mpsetupToggleSelected(1);
	EXPECT_EQ(0, mpsetupImportFile(0, 0)) << "the clashing block is not selected";
	ASSERT_EQ(2, g_MpSetupFile.numsetups);
	EXPECT_EQ("Y", name(g_MpSetupFile, 1));
}

TEST_F(MpSetupsFile, ImportIntoAFullListStopsAtTheCapKeepingWhatWasAppended)
{
	std::string many = "[";
	// 127 blocks leave one free place: N1 takes it and N2 meets the cap. The import then returns
	// -1, yet N1 stays in the list and is saved to the file.
	for (s32 i = 0; i < 127; i++) {
		many += std::string(i ? "," : "") + "{\"name\":\"S" + std::to_string(i) + "\"}";
	}
	writeFile("mpsetups.bin", "{\"version\":3,\"blocks\":" + many + "]}");
	writeFile("mpsetups-ext.bin", "{\"version\":3,\"blocks\":" + blocks({"N1", "N2"}) + "}");
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	ASSERT_EQ(0, mpsetupLoadFile(&g_ImportMpSetupFile, MPSETUPFILE_OP_IMPORT));
	EXPECT_EQ(-1, mpsetupImportFile(0, 0));
	EXPECT_STREQ("Number of setups exceeds 128\n", g_StatusText);
	EXPECT_EQ(128, g_MpSetupFile.numsetups);
	EXPECT_NE(std::string::npos, list("mpsetups.bin").find("count=128"));
}

TEST_F(MpSetupsFile, ExportWritesTheSelectedBlocksInTheirOrder)
{
	writeFile("mpsetups.bin",
		"{\"version\":3,\"blocks\":" + blocks({"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"}) + "}");
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	mpsetupSelectAll(0);
	// Selected out of order on purpose: the export must follow the list (S2, S4, S7), not the
	// order of selection.
	for (s32 i : {7, 2, 4}) {
		mpsetupToggleSelected(i);
	}
	ASSERT_EQ(0, mpsetupExportFile());
	EXPECT_STREQ("File mpsetups-ext.bin\nwritten to the folder 'exported'\n", g_StatusText);
	const std::string l = list("exported/mpsetups-ext.bin");
	EXPECT_NE(std::string::npos, l.find("version=3 default=0 count=3")) << l;
	const size_t a = l.find("name=S2"), b = l.find("name=S4"), c = l.find("name=S7");
	// Only S7 needs this check. npos is the largest size_t, so a missing S2 or S4 fails one of the
	// comparisons below.
	ASSERT_NE(std::string::npos, c) << l;
	EXPECT_LT(a, b);
	EXPECT_LT(b, c);
}

TEST_F(MpSetupsFile, AFailedWriteIsReportedAndTheListStays)
{
	writeFile("mpsetups.bin", "{\"version\":3,\"blocks\":" + blocks({"A"}) + "}");
	ASSERT_EQ(0, mpsetupLoadCurrentFile());
	// A folder where the export file must go.
	ASSERT_EQ(0, system(("mkdir -p '" + dir + "/exported/mpsetups-ext.bin'").c_str()));
	LogMark mark;
	EXPECT_EQ(-1, mpsetupExportFile());
	EXPECT_STREQ("Unable to write\nsetup file\n", g_StatusText);
	EXPECT_EQ(1u, mark.count("Unable to write the MP setup file"));
	EXPECT_EQ(1, g_MpSetupFile.numsetups);
}

TEST_F(MpSetupsFile, StartupLoadsAVersion2FileWithItsDefaultAndLeavesItUnchanged)
{
	writeFile("mpsetups.bin",
		"{\"version\":2,\"default\":2,\"blocks\":[{\"name\":\"A\"},{\"name\":\"Keep\",\"stagenum\":37,"
		"\"sims\":[[1,2,0,0,0],[2,3,0,0,0]]}]}");
	const std::string before = savetest::readText(path("mpsetups.bin"));
	LogMark mark;
	mpsetupStartupLoad();
	EXPECT_EQ(1u, mark.count(("MPSETUP: loaded 2 setups from " + path("mpsetups.bin") + " (default 2)").c_str()))
		;
	// The stored default 2 is index 1, the block named Keep, so its name, stage and two simulants
	// must now be in the match setup.
	EXPECT_EQ(1, g_MpCurrentSetup);
	EXPECT_STREQ("Keep", g_MpSetup.name);
	EXPECT_EQ(37, g_MpSetup.stagenum);
	EXPECT_EQ(2, mpGetActiveBotCount());
	EXPECT_EQ(before, savetest::readText(path("mpsetups.bin"))) << "loading writes nothing";
}

TEST_F(MpSetupsFile, StartupCopiesThePaksSetupFilesWhenTheMainFileIsMissing)
{
	// Two version-0 setup files on the EEPROM image, written through the game's pak layer.
	paksInit();
	u32 ids[PAK_MAX_FILEIDS] = {};
	ASSERT_EQ(PAKERR_OK, pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_MPG, ids));
	const char *names[] = {"Pak one", "Pak two"};
	s32 written = 0;
	s32 first = 0;
	for (s32 i = 0; i < 2; i++) {
		// A save replaces the file it names, so the second names another than the first's new id.
		ASSERT_EQ(PAKERR_OK, pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_MPG, ids));
		s32 target = 0;
		// Takes the first id that is not the one made by the first save; a 0 ends the ids. In the
		// first round first is still 0, so the first id listed is taken. The image must therefore
		// already hold setup files to replace, which the assertion below checks.
		for (s32 k = 0; k < PAK_MAX_FILEIDS && ids[k] && !target; k++) {
			target = (s32)ids[k] != first ? (s32)ids[k] : 0;
		}
		ASSERT_NE(0, target);
		// The save below is given a pointer and no length, so the body is made as long as the save
		// buffer.
		const auto body = mprecord::golden("setup",
			std::string("{\"version\":0,\"name\":\"") + names[i] + "\",\"stagenum\":" + std::to_string(0x20 + i)
				+ ",\"options\":2,\"sims\":[[1,1,0,0,0],[2,2,0,0,0]],\"len\":" + std::to_string(SAVEBUFFER_SIZE)
				+ "}");
		s32 newid = 0;
		ASSERT_EQ(PAKERR_OK, pakSaveAtGuid(PAK_EEPROM, target, PAKFILETYPE_MPG, body.data(), &newid, nullptr));
		// Keeps the id of the first save only, which the second round has to avoid or it would
		// replace "Pak one".
		first = first ? first : newid;
		written++;
	}
	ASSERT_EQ(2, written);
	::unlink(path("mpsetups.bin").c_str());
	LogMark mark;
	mpsetupStartupLoad();
	const std::string l = list("mpsetups.bin");
	EXPECT_NE(std::string::npos, l.find("version=3 default=0 count=2")) << l;
	EXPECT_NE(std::string::npos, l.find("name=Pak one")) << l;
	EXPECT_NE(std::string::npos, l.find("name=Pak two")) << l;
	EXPECT_NE(std::string::npos, l.find("sims=2")) << l;
	EXPECT_EQ(1u, mark.count("MPSETUP: loaded 2 setups from"));

	// Present now: a second start-up copies nothing more.
	mpsetupStartupLoad();
	// A second copy would have added the two pak setups again and made the count 4.
	EXPECT_NE(std::string::npos, list("mpsetups.bin").find("count=2"));
}
