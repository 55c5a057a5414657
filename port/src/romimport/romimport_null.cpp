/*
 * Null forms of the ROM import's entry points for executables that link
 * the core library without the ROM import (the core's tests and tools):
 * the boot job and the entry live in the core and name these symbols.
 * They are weak, so any executable that links qv_romimport gets the real
 * ones; here no image is ever loaded and nothing is extracted.
 */
#include "romdata.h"
#include "romextract.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK const char *g_RomName = "qv.ntsc-final.z64";
QV_WEAK u8 *g_RomFile = nullptr;
QV_WEAK u32 g_RomFileSize = 0;

QV_WEAK s32 romdataInit(void)
{
	LINK_FALLBACK();
	return 0;
}

/* No image is ever loaded here, so there is no digest to give. */
QV_WEAK s32 romdataRomSha256Hex(char *out65)
{
	(void)out65;
	return 0;
}

QV_WEAK s32 romdataReleaseRom(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 romdataCheckTvpRom(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 romExtractAllFiles(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 romExtractVerifyAll(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 romExtractAllSegments(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK s32 romExtractVerifyAllSegments(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK void romExtractEmitBootIntegrityReport(void)
{
	LINK_FALLBACK();
}

QV_WEAK void romExtractToastDrain(void)
{
	LINK_FALLBACK();
}

QV_WEAK s32 romExtractAllQvmesh(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvanim(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvsfx(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvvoice(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvsong(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvweapon(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvhead(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvbody(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvcharacter(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvarena(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvanimChr(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvfont(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvlang(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvtexture(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvui(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}

QV_WEAK s32 romExtractAllQvmeta(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}
