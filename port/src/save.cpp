/* Save files and profiles (not built yet: nothing is read or migrated). */
#include "bootsvc.h"
#include "standin.h"

s32 g_FileAutoSelect = -1;
s32 g_ValidTvpRomFound = 0;

void saveMigrateInit(void)
{
	STANDIN();
}

void saveInit(void)
{
	STANDIN();
}
