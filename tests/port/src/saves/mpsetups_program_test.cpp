// The saved-setups file at the start of the built program: an EEPROM image
// holding two pak setup files (written through the game's own pak layer)
// and no "mpsetups.bin" gets the file made from them; a version-2 file with
// a default is loaded and left as it was.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "args_fixture.h"
#include "fs.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "oscalls.h"
#include "program_run.h"
#include "src/game/mplayer/mprecord_fixture.h"

namespace {

std::string sha256(const std::string &path)
{
	return programrun::output("sha256sum '" + path + "'").substr(0, 64);
}

/* "<dir>/save/eeprom.bin" with the pak setup files of those names, written as the game writes its pak files. */
void writeImageWithSetups(const std::string &dir, const std::vector<std::string> &names)
{
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string abs = std::string(cwd) + "/" + dir + "/save";
	ASSERT_EQ(0, system(("mkdir -p '" + abs + "'").c_str()));
	Args args({"--savedir", abs.c_str()});
	fsInit();
	memset(eeprom, 0, sizeof(eeprom));
	eepromPath[0] = '\0';
	eepromLoaded = 0;
	paksInit();
	s32 first = 0;
	for (size_t i = 0; i < names.size(); i++) {
		u32 ids[PAK_MAX_FILEIDS] = {};
		ASSERT_EQ(PAKERR_OK, pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_MPG, ids));
		// A save replaces the file it names: the second names another than the first's new id.
		s32 target = 0;
		for (s32 k = 0; k < PAK_MAX_FILEIDS && ids[k] && !target; k++) {
			target = (s32)ids[k] != first ? (s32)ids[k] : 0;
		}
		ASSERT_NE(0, target);
		const auto body = mprecord::golden("setup",
			"{\"version\":0,\"name\":\"" + names[i] + "\",\"stagenum\":" + std::to_string(0x20 + (int)i)
				+ ",\"sims\":[[1,1,0,0,0],[2,2,0,0,0],[3,3,0,0,0]],\"len\":220}");
		s32 newid = 0;
		ASSERT_EQ(PAKERR_OK, pakSaveAtGuid(PAK_EEPROM, target, PAKFILETYPE_MPG, body.data(), &newid, nullptr));
		first = first ? first : newid;
	}
	ASSERT_EQ(0, access((abs + "/eeprom.bin").c_str(), F_OK));
	::unlink((abs + "/mpsetups.bin").c_str());
}

} // namespace

TEST(MpSetupsProgram, StartupMakesTheSetupsFileFromThePakSetupFiles)
{
	const std::string dir = "mpsetups_prog_paks";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "'").c_str()));
	writeImageWithSetups(dir, {"Pak one", "Pak two"});
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save", "entering tick loop"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(1, programrun::count(out, "MPSETUP: loaded 2 setups from")) << out;
	const std::string l = mprecord::tool("list '" + dir + "/save/mpsetups.bin'");
	EXPECT_NE(std::string::npos, l.find("version=3 default=0 count=2 size=299")) << l;
	// A 49-byte pak body holds ten simulants and no limits: the limits are a fresh setup's.
	EXPECT_NE(std::string::npos,
		l.find("block=0 name=Pak one numsims=3 stage=0x20 scenario=0 options=0x00000000 sims=3 time=9 score=9 "
			   "teamscore=19"))
		<< l;
	EXPECT_NE(std::string::npos, l.find("block=1 name=Pak two numsims=3 stage=0x21")) << l;
}

TEST(MpSetupsProgram, AVersion2FileWithADefaultIsLoadedAndLeftUnchanged)
{
	const std::string dir = "mpsetups_prog_v2";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	mprecord::tool("file '" + dir + "/save/mpsetups.bin' '{\"version\":2,\"default\":2,\"blocks\":[{\"name\":\"First\"},"
		"{\"name\":\"Second\",\"stagenum\":37,\"sims\":[[1,2,0,0,0]]}]}'");
	const std::string before = sha256(dir + "/save/mpsetups.bin");
	ASSERT_EQ(64u, before.size());
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save", "entering tick loop"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(1, programrun::count(out, "MPSETUP: loaded 2 setups from")) << out;
	EXPECT_EQ(1, programrun::count(out, "mpsetups.bin (default 2)")) << out;
	EXPECT_EQ(before, sha256(dir + "/save/mpsetups.bin"));
}
