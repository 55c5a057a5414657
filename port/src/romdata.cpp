/* The ROM image (not built yet: no image is loaded, so nothing is checked). */
#include "bootsvc.h"
#include "standin.h"

const char *g_RomName = "qv.ntsc-final.z64";
u8 *g_RomFile = nullptr;
u32 g_RomFileSize = 0;

s32 romdataInit(void)
{
	STANDIN();
	return 0;
}

s32 romdataReleaseRom(void)
{
	STANDIN();
	return 0;
}

s32 romdataCheckTvpRom(void)
{
	STANDIN();
	return 0;
}
