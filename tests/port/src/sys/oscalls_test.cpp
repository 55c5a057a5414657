/*
 * Exercises the console operating system calls as the port answers them: EEPROM transfers backed
 * by a file, the clock, thread and message queue records, fixed device answers and controllers.
 * The EEPROM cases share a fixture that points the save directory at a folder named after the test
 * and clears the globals eeprom, eepromPath and eepromLoaded, so the next transfer chooses its
 * path and loads its file as in a new process. EEPROM addresses count blocks of 8 bytes while
 * lengths are in bytes, so block 3 starts at byte 24. Cases prepare the file with writeFile and
 * look at the saved result with image().
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fs.h"
#include "oscalls.h"
#include "platform.h"
#include "system.h"

extern "C" s32 g_NetDedicated;

namespace {

// A missing file gives an empty string, which fails a comparison with a full image.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

void writeFile(const std::string &path, const std::string &data)
{
	std::ofstream f(path, std::ios::binary);
	f << data;
}

// Searches the whole log ring, not only lines since some mark, so an exact count holds only if
// nothing earlier in the process logged the same words.
s32 countLog(const char *needle)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && strstr(e->text, needle)) {
			n++;
		}
	}
	return n;
}

// Arguments for sysInitArgs that outlive the call.
struct Args {
	// Owns the characters that argv points into; it must not change while those pointers are in
	// use.
	std::vector<std::string> text;
	std::vector<char *> argv;
	void set(std::vector<std::string> a)
	{
		text = std::move(a);
		// Takes the place of the program name in slot 0. It has to go in before the pointers are
		// collected, since inserting moves the strings and would leave earlier pointers dangling.
		text.insert(text.begin(), "qvtest");
		argv.clear();
		for (auto &s : text) {
			argv.push_back(s.data());
		}
		// As for main, the list ends in a null that the count passed on does not include.
		argv.push_back(nullptr);
		sysInitArgs((s32)text.size(), argv.data());
	}
};

// Each test gets its own save directory and a fresh EEPROM state.
class Eeprom : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".save";
		char cwd[2048];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		dir = std::string(cwd) + "/" + dir;
		platMkdir(dir.c_str());
		// The folder may remain from an earlier run, and a leftover image would be loaded instead
		// of the missing file that tests start from.
		platRemove((dir + "/eeprom.bin").c_str());
		useArgs({});
	}
	void TearDown() override
	{
		g_NetDedicated = 0;
		// The argument strings die with the fixture, so the system layer is told to forget them
		// first.
		sysInitArgs(0, nullptr);
	}
	// Acts as a restart with other arguments. The arguments are set before fsInit, and the EEPROM
	// globals are cleared last; without that, the path and bytes loaded earlier would stay in use.
	void useArgs(std::vector<std::string> extra)
	{
		extra.insert(extra.begin(), { "--savedir", dir });
		args.set(extra);
		fsInit();
		memset(eeprom, 0, sizeof(eeprom));
		eepromPath[0] = '\0';
		eepromLoaded = 0;
	}
	std::string image() const { return readFile(dir + "/eeprom.bin"); }
	std::string dir;
	Args args;
};

TEST_F(Eeprom, MissingFileReadsZerosThenFirstWriteCreatesIt)
{
	u8 buf[EEPROM_IMAGE_SIZE];
	// A filler other than zero shows that the read itself wrote the zeros.
	memset(buf, 0xAA, sizeof(buf));
	EXPECT_EQ(osEepromLongRead(nullptr, 0, buf, EEPROM_IMAGE_SIZE), 0);
	EXPECT_EQ(std::string((char *)buf, sizeof(buf)), std::string(EEPROM_IMAGE_SIZE, '\0'));
	EXPECT_EQ(osEepromLongRead(nullptr, 0, buf, 8), 0);
	EXPECT_EQ(countLog("could not read EEPROM from `"), 1) << "the load is tried once";
	EXPECT_STREQ(eepromPath, "$S/eeprom.bin");
	EXPECT_EQ(platFileSize((dir + "/eeprom.bin").c_str()), -1) << "reading creates nothing";

	u8 block[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
	// Block 3 is byte 24, and 16 bytes cover blocks 3 and 4. The save writes the whole image, not
	// just the changed blocks, so the new file has full size with zeros in front.
	EXPECT_EQ(osEepromLongWrite(nullptr, 3, block, 16), 0);
	std::string img = image();
	ASSERT_EQ(img.size(), (size_t)EEPROM_IMAGE_SIZE);
	EXPECT_EQ(img.substr(24, 16), std::string((char *)block, 16));
	EXPECT_EQ(img.substr(0, 24), std::string(24, '\0'));

	u8 back[16] = {};
	EXPECT_EQ(osEepromLongRead(nullptr, 3, back, 16), 0);
	EXPECT_EQ(memcmp(back, block, 16), 0);
}

TEST_F(Eeprom, ShortFileKeepsItsBytesAndZeros)
{
	writeFile(dir + "/eeprom.bin", std::string(100, 'x'));
	u8 buf[EEPROM_IMAGE_SIZE];
	EXPECT_EQ(osEepromLongRead(nullptr, 0, buf, EEPROM_IMAGE_SIZE), 0);
	EXPECT_EQ(std::string((char *)buf, 100), std::string(100, 'x'));
	EXPECT_EQ(std::string((char *)buf + 100, EEPROM_IMAGE_SIZE - 100), std::string(EEPROM_IMAGE_SIZE - 100, '\0'));
	EXPECT_EQ(countLog("EEPROM: short read from `"), 1);
}

TEST_F(Eeprom, FileIsReadOncePerRun)
{
	u8 buf[8];
	osEepromLongRead(nullptr, 0, buf, 8);
	// The first read has already settled the contents in memory, so a file that appears later is
	// not noticed.
	writeFile(dir + "/eeprom.bin", std::string(EEPROM_IMAGE_SIZE, 'y'));
	EXPECT_EQ(osEepromLongRead(nullptr, 0, buf, 8), 0);
	EXPECT_EQ(std::string((char *)buf, 8), std::string(8, '\0'));
}

TEST_F(Eeprom, TransfersPastTheImageAreRefused)
{
	writeFile(dir + "/eeprom.bin", std::string(EEPROM_IMAGE_SIZE, 'o'));
	u8 buf[64];
	memset(buf, 'n', sizeof(buf));
	// The image is 2048 bytes. Block 255 starts at 2040, so 16 bytes would end at 2056; block 250
	// starts at 2000, so 64 would end at 2064. A negative length is refused too. Nothing is
	// transferred in part: file and buffer both stay as they were.
	EXPECT_EQ(osEepromLongWrite(nullptr, 255, buf, 16), -1);
	EXPECT_EQ(osEepromLongRead(nullptr, 250, buf, 64), -1);
	EXPECT_EQ(osEepromLongWrite(nullptr, 0, buf, -8), -1);
	EXPECT_EQ(image(), std::string(EEPROM_IMAGE_SIZE, 'o'));
	EXPECT_EQ(std::string((char *)buf, 64), std::string(64, 'n'));
	EXPECT_EQ(countLog("EEPROM: refusing"), 3);

	EXPECT_EQ(osEepromLongWrite(nullptr, 255, buf, 8), 0) << "the last block is fine";
	EXPECT_EQ(image().substr(2040), std::string(8, 'n'));
}

TEST_F(Eeprom, CrashMidSaveKeepsTheOldImage)
{
	writeFile(dir + "/eeprom.bin", std::string(EEPROM_IMAGE_SIZE, 'o'));
	// The save runs in a child so that the signal kills only that process. The parent has not
	// touched the EEPROM yet, so its read below really loads the file.
	pid_t pid = fork();
	if (pid == 0) {
		// The file-size limit kills the process (SIGXFSZ) half-way through
		// writing the new image.
		struct rlimit lim = { 1000, 1000 };
		// 1000 bytes is less than the 2048 of the image, so the save cannot finish.
		setrlimit(RLIMIT_FSIZE, &lim);
		u8 buf[EEPROM_IMAGE_SIZE];
		memset(buf, 'n', sizeof(buf));
		osEepromLongWrite(nullptr, 0, buf, EEPROM_IMAGE_SIZE);
		// Reached only if the save survived the limit; the parent then sees a normal exit and
		// fails.
		_exit(0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	ASSERT_TRUE(WIFSIGNALED(status)) << "the child died mid-save";
	EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

	// Writing over the old file in place would have left it cut short or mixed with 'n' bytes.
	EXPECT_EQ(image(), std::string(EEPROM_IMAGE_SIZE, 'o'));
	u8 buf[EEPROM_IMAGE_SIZE];
	EXPECT_EQ(osEepromLongRead(nullptr, 0, buf, EEPROM_IMAGE_SIZE), 0);
	EXPECT_EQ(std::string((char *)buf, EEPROM_IMAGE_SIZE), std::string(EEPROM_IMAGE_SIZE, 'o'));
}

TEST_F(Eeprom, FailedSaveIsLoggedAndReportedAndMemoryKeepsTheFile)
{
	useArgs({ "--eeprom-file", dir + "/missing-folder/eeprom.bin" });
	u8 buf[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	// The folder does not exist, so the file cannot be created. Each attempt is made and logged
	// separately, hence two log lines.
	EXPECT_EQ(osEepromLongWrite(nullptr, 0, buf, 8), -1);
	EXPECT_EQ(osEepromLongWrite(nullptr, 1, buf, 8), -1);
	EXPECT_EQ(countLog("could not save EEPROM to `"), 2);
	const u8 zeros[16] = {};
	EXPECT_EQ(memcmp(eeprom, zeros, 16), 0) << "the failed transfers' bytes are restored in memory";
}

// A held burst of transfers reaches the file in one save when the hold ends: until then the file is as it was and
// reads see the new bytes; a release with nothing written saves nothing, and a failed one is logged once and
// leaves the bytes in memory (the transfers already answered 0).
TEST_F(Eeprom, HeldTransfersReachTheFileInOneSaveWhenTheHoldEnds)
{
	writeFile(dir + "/eeprom.bin", std::string(EEPROM_IMAGE_SIZE, 'o'));
	osEepromHoldSaves(1);
	u8 a[8], b[16];
	memset(a, 'a', sizeof(a));
	memset(b, 'b', sizeof(b));
	EXPECT_EQ(osEepromLongWrite(nullptr, 0, a, 8), 0);
	EXPECT_EQ(osEepromLongWrite(nullptr, 10, b, 16), 0);
	EXPECT_EQ(image(), std::string(EEPROM_IMAGE_SIZE, 'o')) << "nothing reaches the file while held";
	u8 back[8];
	EXPECT_EQ(osEepromLongRead(nullptr, 0, back, 8), 0);
	EXPECT_EQ(memcmp(back, a, 8), 0);
	EXPECT_EQ(osEepromHoldSaves(0), 0);
	std::string want(EEPROM_IMAGE_SIZE, 'o');
	// Block 0 covers bytes 0 to 7 and block 10 covers bytes 80 to 95; the rest must still be the
	// old 'o' bytes.
	want.replace(0, 8, 8, 'a');
	want.replace(80, 16, 16, 'b');
	EXPECT_EQ(image(), want);

	// Unheld again: each transfer saves at once.
	EXPECT_EQ(osEepromLongWrite(nullptr, 1, a, 8), 0);
	want.replace(8, 8, 8, 'a');
	EXPECT_EQ(image(), want);
	// With the file gone, a needless save at the release would show up as a new file.
	platRemove((dir + "/eeprom.bin").c_str());
	osEepromHoldSaves(1);
	EXPECT_EQ(osEepromHoldSaves(0), 0);
	EXPECT_EQ(platFileSize((dir + "/eeprom.bin").c_str()), -1) << "a hold without transfers saves nothing";

	useArgs({ "--eeprom-file", dir + "/missing-folder/eeprom.bin" });
	osEepromHoldSaves(1);
	EXPECT_EQ(osEepromLongWrite(nullptr, 0, a, 8), 0);
	EXPECT_EQ(osEepromLongWrite(nullptr, 1, b, 8), 0);
	// Held writes cannot report a failed save, so the release is where the caller learns of it.
	// Unlike a failed write without a hold, the old bytes are not put back.
	EXPECT_EQ(osEepromHoldSaves(0), -1);
	EXPECT_EQ(countLog("could not save EEPROM to `"), 1);
	EXPECT_EQ(memcmp(eeprom, a, 8), 0) << "the held transfers' bytes stay in memory";
}

TEST_F(Eeprom, PathChoice)
{
	// A bare name goes under "$S/", while names that start with ./, ../, /, a drive letter or a $
	// prefix are taken as they are. The dedicated flag changes only the default name, and an empty
	// argument counts as none. The long name is cut to 1020 characters, which with "$S/" makes
	// 1023 and leaves room for the terminator in 1024 bytes.
	const struct {
		std::vector<std::string> args;
		s32 dedicated;
		std::string path;
	} cases[] = {
		{ {}, 0, "$S/eeprom.bin" },
		{ {}, 1, "$S/eeprom-server.bin" },
		{ { "--eeprom-file", "" }, 0, "$S/eeprom.bin" },
		{ { "--eeprom-file", "alt.bin" }, 0, "$S/alt.bin" },
		{ { "--eeprom-file", "./alt.bin" }, 0, "./alt.bin" },
		{ { "--eeprom-file", "../alt.bin" }, 0, "../alt.bin" },
		{ { "--eeprom-file", "/tmp/alt.bin" }, 0, "/tmp/alt.bin" },
		{ { "--eeprom-file", "C:/alt.bin" }, 0, "C:/alt.bin" },
		{ { "--eeprom-file", "$E/alt.bin" }, 1, "$E/alt.bin" },
		{ { "--eeprom-file", std::string(2000, 'a') }, 0, "$S/" + std::string(1020, 'a') },
	};
	for (const auto &c : cases) {
		useArgs(c.args);
		// Set before the path is chosen, because the default name depends on it.
		g_NetDedicated = c.dedicated;
		osEepromSetPath();
		EXPECT_EQ(std::string(eepromPath), c.path);
	}
}

TEST(OsClock, CountDifferenceSurvivesTheWrap)
{
	// Static because a lambda used as a plain function pointer cannot capture a local.
	static OSTime s_t;
	osSetTimeSource([] { return s_t; });
	s_t = 0xFFFFFFF0ull;
	u32 before = osGetCount();
	s_t = 0x100000010ull;
	u32 after = osGetCount();
	// The count is the low 32 bits of the time: 0xFFFFFFF0, then 0x10 after the wrap. Unsigned
	// subtraction still gives 0x20, while osGetTime keeps all 64 bits.
	EXPECT_EQ(after - before, 0x20u);
	EXPECT_EQ(osGetTime(), 0x100000010ull);
	osSetTimeSource(nullptr);
}

TEST(OsThreads, RecordsOnlyAndQueuesNeverBlock)
{
	OSThread t{};
	// The entry function is null, so starting the thread may only change the record; nothing is
	// run.
	osCreateThread(&t, 7, nullptr, nullptr, nullptr, 10);
	EXPECT_EQ(t.id, 7);
	EXPECT_EQ(t.state, OS_STATE_STOPPED);
	osStartThread(&t);
	EXPECT_EQ(t.state, OS_STATE_RUNNING);
	osStopThread(&t);
	EXPECT_EQ(t.state, OS_STATE_STOPPED);
	osDestroyThread(&t);
	EXPECT_EQ(t.id, 0);
	EXPECT_EQ(t.state, OS_STATE_DESTROYED);

	OSMesg msgs[4];
	OSMesgQueue q;
	// Filled with junk to show that creating the queue sets the fields itself.
	memset(&q, 0x55, sizeof(q));
	osCreateMesgQueue(&q, msgs, 4);
	EXPECT_EQ(q.validCount, 0);
	EXPECT_EQ(q.first, 0);
	EXPECT_EQ(q.msgCount, 4);
	EXPECT_EQ(q.msg, msgs);
	EXPECT_EQ(osSendMesg(&q, (OSMesg)1, 1), 0);
	// A receive answers 0 even though nothing came, and leaves the output alone, so a caller
	// cannot take 0 as proof that a message was stored.
	OSMesg out = (OSMesg)0x1234;
	EXPECT_EQ(osRecvMesg(&q, &out, 1), 0);
	EXPECT_EQ(out, (OSMesg)0x1234) << "nothing is delivered";
}

TEST(OsCalls, FixedAnswers)
{
	EXPECT_EQ(osEepromProbe(nullptr), EEPROM_TYPE_16K);
	EXPECT_EQ(osAiSetFrequency(22020), 22020);
	EXPECT_EQ(osTvType, OS_TV_NTSC);
	EXPECT_EQ(osResetType, 0);
	EXPECT_EQ(osGetMemSize(), osMemSize);
	int x = 0;
	EXPECT_EQ(osVirtualToPhysical(&x), (uintptr_t)&x);
	EXPECT_EQ(osPfsChecker(nullptr), 1);
	EXPECT_EQ(osTvpakInit(nullptr, nullptr, 0), 1);
	EXPECT_EQ(osSetIntMask(5), 0u);

	const char src[] = "console dma";
	char dst[sizeof(src)] = {};
	// The source is an ordinary address and the copy is complete when the call returns.
	EXPECT_EQ(osPiStartDma(nullptr, 0, 0, (uintptr_t)src, dst, sizeof(src), nullptr), 0);
	EXPECT_STREQ(dst, src);

	char overlap[] = "abcdef";
	// The ranges overlap. Copying forward byte by byte would read bytes already overwritten and
	// give "ababab".
	bcopy(overlap, overlap + 2, 4);
	EXPECT_STREQ(overlap, "ababcd");
	// Bytes compare as unsigned; as signed values 0x01 would be greater than 0xff.
	EXPECT_LT(bcmp("\x01", "\xff", 1), 0);
}

TEST(OsControllers, WithoutControllersOnlyTheKeyboardPlayerAnswers)
{
	u8 pattern = 0xFF;
	OSContStatus status[4];
	EXPECT_EQ(osContInit(nullptr, &pattern, status), 0);
	EXPECT_EQ(pattern, 1); // slot 0 is the keyboard and mouse player
	EXPECT_EQ(status[0].type, 1);
	EXPECT_EQ(status[0].errnum, 0);
	for (s32 ch = 1; ch < 4; ch++) {
		EXPECT_EQ(status[ch].type, 0);
		EXPECT_EQ(status[ch].errnum, CONT_NO_RESPONSE_ERROR);
	}
	OSContPad pads[4];
	// Junk in the pads shows that zeros are written for all four, the keyboard player's included.
	memset(pads, 0x7F, sizeof(pads));
	osContGetReadData(pads);
	for (const auto &p : pads) {
		EXPECT_EQ(p.button, 0u);
		EXPECT_EQ(p.stick_x, 0);
		EXPECT_EQ(p.rstick_y, 0);
	}
	OSPfs pfs{};
	EXPECT_EQ(osMotorProbe(nullptr, &pfs, 0), 1);
	EXPECT_EQ(osMotorProbe(nullptr, nullptr, 0), 1);
	// Channel 9 lies outside the four slots and must get an error answer instead of being used as
	// an index.
	pfs.channel = 9;
	EXPECT_EQ(__osMotorAccess(&pfs, 1), 1);
	EXPECT_EQ(osPfsInitPak(nullptr, &pfs, 0, nullptr), PFS_ERR_NOPACK);
	EXPECT_EQ(osPfsIsPlug(nullptr, &pattern), 0);
	EXPECT_EQ(pattern, 0);
}

} // namespace
