// Feeds arbitrary 2048-byte EEPROM images through device 4's preparation
// (repair, or recreation when the repair gives up, and the initial slots),
// then file lists of every type and the names they show.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "fs.h"
#include "fuzz_seeds.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/pak.h"
#include "oscalls.h"
#include "platform.h"
#include "system.h"

namespace {

char s_SaveDir[64];
char s_Arg0[] = "qv_filelist_fuzz";
char s_Arg1[] = "--savedir";
char *s_Argv[] = { s_Arg0, s_Arg1, s_SaveDir, nullptr };
char s_ImagePath[1100];

void s_removeSaveDir(void)
{
	std::error_code ec;
	std::filesystem::remove_all(s_SaveDir, ec);
}

void s_writeSeeds(void)
{
	fuzzseeds::writeSeed("zero", std::vector<uint8_t>(2048, 0));
	fuzzseeds::writeSeed("ones", std::vector<uint8_t>(2048, 0xff));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	struct stat st;
	const char *base = stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
	snprintf(s_SaveDir, sizeof(s_SaveDir), "%s/qv_filelist_fuzz_%d", base, (int)getpid());
	mkdir(s_SaveDir, 0700);
	atexit(s_removeSaveDir);
	sysInitArgs(3, s_Argv);
	fsInit();
	osEepromSetPath();
	fsFullPath(eepromPath, s_ImagePath, sizeof(s_ImagePath));
	return fuzzseeds::initialize(argc, argv, "filelist", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// No image file: a recreation has nothing to back up, so runs leave no copies behind.
	platRemove(s_ImagePath);
	memset(eeprom, 0, sizeof(eeprom));
	memcpy(eeprom, data, size < sizeof(eeprom) ? size : sizeof(eeprom));
	eepromLoaded = 1;
	g_PakHasEeprom = 1;
	pakSetDefaults(PAK_EEPROM);
	pakSetFeatures(PAK_EEPROM, PAKFEATURE_MEMORY | PAKFEATURE_RUMBLE | PAKFEATURE_TVPAK);
	g_Paks[PAK_EEPROM].state = PAKSTATE_PREPARE;
	const s32 prepared = mempakPrepare(PAK_EEPROM);
	if (prepared && g_Paks[PAK_EEPROM].state != PAKSTATE_READY) {
		abort(); // a prepared game pak is ready
	}

	func0f110bf8();
	for (u32 type = 0; type < 4; type++) {
		filelistCreate((s32)type, type);
	}
	filelistsTick();
	for (filelist *l : g_FileLists) {
		if (!l) {
			continue;
		}
		if (l->numfiles < 0 || l->numfiles > FILELIST_MAX_FILES || l->numdevices > 5) {
			abort();
		}
		if (l->spacesfree[PAK_EEPROM] > 0 && l->deviceguids[PAK_EEPROM].fileid == 0) {
			abort(); // an offered free slot names a file
		}
		for (s32 i = 0; i < l->numfiles; i++) {
			char name[11];
			u8 stage = 0, difficulty = 0;
			u32 time = 0;
			gamefileGetOverview((const u8 *)l->files[i].name, name, &stage, &difficulty, &time);
			if (memchr(name, 0, sizeof(name)) == nullptr) {
				abort(); // names stay terminated in their field
			}
		}
	}
	func0f110bf8();
	return 0;
}
