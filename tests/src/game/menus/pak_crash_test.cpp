#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/pak.h"
#include "pak_fixture.h"

// The EEPROM write is wrapped by the linker (--wrap) so a child can be
// stopped at its n-th transfer: a file-size limit then kills it while the
// image file is being written, as a power cut would.
extern "C" s32 __real_osEepromLongWrite(OSMesgQueue *queue, u8 address, u8 *buffer, s32 nbytes);

namespace {

s32 s_StopAt = -1;
s32 s_Transfers = 0;

} // namespace

extern "C" s32 __wrap_osEepromLongWrite(OSMesgQueue *queue, u8 address, u8 *buffer, s32 nbytes)
{
	if (s_StopAt >= 0 && s_Transfers++ == s_StopAt) {
		struct rlimit lim = { 1000, 1000 };
		setrlimit(RLIMIT_FSIZE, &lim);
	}
	return __real_osEepromLongWrite(queue, address, buffer, nbytes);
}

namespace {

class PakCrash : public pakfix::PakTest {};

TEST_F(PakCrash, SaveStoppedAtAnyTransferLeavesTheOldOrTheNewBody)
{
	restart();
	u32 ids[PAK_MAX_FILEIDS];
	ASSERT_EQ(pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids), PAKERR_OK);
	const s32 id = (s32)ids[1];
	const std::vector<u8> oldbody(160, 0x0D);
	std::vector<u8> newbody(160);
	for (size_t i = 0; i < newbody.size(); i++) {
		newbody[i] = (u8)(i * 13 + 1);
	}
	ASSERT_EQ(pakSaveAtGuid(PAK_EEPROM, id, PAKFILETYPE_GAM, oldbody.data(), nullptr, nullptr), PAKERR_OK);
	const std::string before = image();

	s32 stopped = 0;
	s32 sawOld = 0;
	s32 sawNew = 0;
	for (s32 k = 0; k < 16; k++) {
		pakfix::writeFile(imagePath(), before);
		restart();
		const pid_t pid = fork();
		if (pid == 0) {
			s_StopAt = k;
			s_Transfers = 0;
			pakSaveAtGuid(PAK_EEPROM, id, PAKFILETYPE_GAM, newbody.data(), nullptr, nullptr);
			_exit(0);
		}
		int status = 0;
		waitpid(pid, &status, 0);
		if (!WIFSIGNALED(status)) {
			EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
			break;
		}
		SCOPED_TRACE("stopped at transfer " + std::to_string(k));
		EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
		stopped++;

		// The next start repairs what the stopped save left and reads either body.
		restart();
		EXPECT_EQ(pakGetSerial(PAK_EEPROM), 0x1ABA) << "repaired, not recreated";
		u8 back[220] = {};
		ASSERT_EQ(pakReadBodyAtGuid(PAK_EEPROM, id, back, 0, sizeof(back)), PAKERR_OK);
		const bool isOld = memcmp(back, oldbody.data(), 160) == 0;
		const bool isNew = memcmp(back, newbody.data(), 160) == 0;
		EXPECT_TRUE(isOld || isNew);
		sawOld += isOld;
		sawNew += isNew;
		ASSERT_EQ(pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids), PAKERR_OK);
		s32 games = 0;
		s32 carriers = 0;
		for (s32 i = 0; ids[i]; i++) {
			games++;
			carriers += (s32)ids[i] == id;
		}
		EXPECT_EQ(games, 5) << "every slot of the kind is there again";
		EXPECT_EQ(carriers, 1);
	}
	EXPECT_GE(stopped, 4) << "new body, its header, the old slot's header and its completion";
	EXPECT_GT(sawOld, 0);
	EXPECT_GT(sawNew, 0);
}

} // namespace
