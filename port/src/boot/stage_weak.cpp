/*
 * Weak null forms of what the core library calls of the stage lifecycle
 * (the file table, the stage table and the solo game file), for executables
 * that link the core without the engine library (the core's tests and
 * tools). Any executable linking qv_engine gets the real ones; here no file
 * loads, the stage table stays empty, the game file keeps its bytes and no
 * text bank or bank file is known.
 *
 * Also the steps of ROM import the engine's file table calls, for
 * executables with the engine but without qv_romimport: no conversion, no
 * growth, nothing to free.
 */
#include "assetprovider.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/stagetable.h"
#include "romdata.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 fileGetInflatedSize(s32 filenum, u32 loadType)
{
	(void)filenum;
	(void)loadType;
	return 0;
}

QV_WEAK s32 fileGetLoadedSize(s32 filenum)
{
	(void)filenum;
	return 0;
}

QV_WEAK void *fileLoadRomToNew(s32 filenum, u32 method, u32 loadType)
{
	(void)filenum;
	(void)method;
	(void)loadType;
	return nullptr;
}

QV_WEAK void *fileLoadRomToAddr(s32 filenum, u32 method, void *dst, u32 size)
{
	(void)filenum;
	(void)method;
	(void)dst;
	(void)size;
	return nullptr;
}

QV_WEAK void stageTableInit(void)
{
}

QV_WEAK void stageTableReset(void)
{
}

QV_WEAK struct gamefile g_GameFile;

QV_WEAK void gamefileLoadDefaults(struct gamefile *file)
{
	(void)file;
}

QV_WEAK u16 gamefileGetBestTime(s32 stage, s32 difficulty)
{
	(void)stage;
	(void)difficulty;
	return 0;
}

QV_WEAK void romdataFilePreprocess(s32 fileNum, s32 loadType, u8 *data, u32 size, u32 *outSize)
{
	(void)fileNum;
	(void)loadType;
	(void)data;
	(void)size;
	(void)outSize;
}

QV_WEAK u32 romdataFileGetEstimatedSize(u32 size, u32 loadType)
{
	(void)loadType;
	return size;
}

QV_WEAK void romdataFileFree(s32 fileNum)
{
	(void)fileNum;
}

QV_WEAK u8 *g_LangBanks[NUM_LANGBANKS];
QV_WEAK u16 g_LangFiles[NUM_LANGBANKS];

QV_WEAK s32 langGetFileId(s32 bank)
{
	(void)bank;
	return 0;
}

QV_WEAK s32 langIsBankLoaded(s32 bank)
{
	return bank >= 0 && bank < NUM_LANGBANKS && g_LangBanks[bank] ? 1 : 0;
}
