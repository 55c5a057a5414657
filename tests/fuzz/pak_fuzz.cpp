// Feeds arbitrary 2048-byte EEPROM images to the pak file system: directory
// walks and reads of every listed file, then repair; a repaired file system
// gets its initial slots and one game-file save, which must read back.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "fs.h"
#include "fuzz_seeds.h"
#include "game/pak.h"
#include "oscalls.h"
#include "system.h"

namespace {

char s_SaveDir[64];
char s_Arg0[] = "qv_pak_fuzz";
char s_Arg1[] = "--savedir";
char *s_Argv[] = { s_Arg0, s_Arg1, s_SaveDir, nullptr };

void s_removeSaveDir(void)
{
	std::error_code ec;
	std::filesystem::remove_all(s_SaveDir, ec);
}

/* Device 4 ready on the given image, as after its preparation. */
void s_load(const uint8_t *data, size_t size)
{
	memset(eeprom, 0, sizeof(eeprom));
	memcpy(eeprom, data, size < sizeof(eeprom) ? size : sizeof(eeprom));
	eepromLoaded = 1;
	pakSetDefaults(PAK_EEPROM);
	pakSetFeatures(PAK_EEPROM, PAKFEATURE_MEMORY | PAKFEATURE_RUMBLE | PAKFEATURE_TVPAK);
	g_PakHasEeprom = 1;
	g_Paks[PAK_EEPROM].type = PAKTYPE_MEMORY;
	g_Paks[PAK_EEPROM].state = PAKSTATE_READY;
	pakQueryQvSize(PAK_EEPROM);
}

void s_readAll(void)
{
	u32 ids[PAK_MAX_FILEIDS];
	pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_ALL, ids);
	u8 body[240];
	for (s32 i = 0; ids[i]; i++) {
		pakReadBodyAtGuid(PAK_EEPROM, (s32)ids[i], body, 0, sizeof(body));
		pakReadBodyAtGuid(PAK_EEPROM, (s32)ids[i], body, -1, sizeof(body));
		pakReadBodyAtGuid(PAK_EEPROM, (s32)ids[i], body, 7, 5);
	}
	u32 len = 0;
	pakGetFilesystemLength(PAK_EEPROM, &len);
	pakFindMaxFileId(PAK_EEPROM);
}

void s_writeSeeds(void)
{
	std::vector<uint8_t> image(2048, 0);
	fuzzseeds::writeSeed("zero", image);
	s_load(image.data(), image.size());
	if (pakRepairFilesystem(PAK_EEPROM) == 0) {
		g_Paks[PAK_EEPROM].maxfileid = (u32)pakFindMaxFileId(PAK_EEPROM);
		pakCreateInitialFiles(PAK_EEPROM);
	}
	fuzzseeds::writeSeed("fresh", std::vector<uint8_t>(eeprom, eeprom + sizeof(eeprom)));
	u32 ids[PAK_MAX_FILEIDS];
	pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids);
	std::vector<u8> body(160, 0x5A);
	pakSaveAtGuid(PAK_EEPROM, (s32)ids[0], PAKFILETYPE_GAM, body.data(), nullptr, nullptr);
	fuzzseeds::writeSeed("saved", std::vector<uint8_t>(eeprom, eeprom + sizeof(eeprom)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	// Every write rewrites the image file: keep it in memory-backed storage when there is some.
	struct stat st;
	const char *base = stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
	snprintf(s_SaveDir, sizeof(s_SaveDir), "%s/qv_pak_fuzz_%d", base, (int)getpid());
	mkdir(s_SaveDir, 0700);
	atexit(s_removeSaveDir);
	sysInitArgs(3, s_Argv);
	fsInit();
	osEepromSetPath();
	return fuzzseeds::initialize(argc, argv, "pak", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	s_load(data, size);
	s_readAll();
	if (pakRepairFilesystem(PAK_EEPROM) != 0) {
		return 0;
	}
	s_readAll();
	const s32 maxid = pakFindMaxFileId(PAK_EEPROM);
	if (maxid < 0) {
		return 0;
	}
	g_Paks[PAK_EEPROM].maxfileid = (u32)maxid;
	if (pakCreateInitialFiles(PAK_EEPROM) != 1) {
		return 0;
	}
	u32 ids[PAK_MAX_FILEIDS];
	if (pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids) != PAKERR_OK || !ids[0]) {
		return 0;
	}
	u8 body[160];
	for (size_t i = 0; i < sizeof(body); i++) {
		body[i] = (u8)(i ^ size);
	}
	if (pakSaveAtGuid(PAK_EEPROM, (s32)ids[0], PAKFILETYPE_GAM, body, nullptr, nullptr) == PAKERR_OK) {
		u8 back[240];
		if (pakReadBodyAtGuid(PAK_EEPROM, (s32)ids[0], back, 0, sizeof(back)) != PAKERR_OK
			|| memcmp(back, body, sizeof(body)) != 0) {
			abort(); // a save reported as done must read back
		}
	}
	return 0;
}
