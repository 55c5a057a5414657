/*
 * Weak null forms of the stage table and the ROM file names that component
 * registration calls, for programs that link the mods library without the
 * engine or the ROM import (the mods library's own tests and tools). The
 * game links both and gets the real ones: there no stage row is appended
 * and no ROM file is named here.
 */
#include "game/stagetable.h"
#include "romdata.h"

__attribute__((weak)) s32 stageTableAppend(const stagetableentry *entry)
{
	(void)entry;
	return -1;
}

__attribute__((weak)) s32 romdataFileGetNumForName(const char *name)
{
	(void)name;
	return -1;
}
