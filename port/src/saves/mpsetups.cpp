/*
 * The saved-setups file (mpsetups.h): the list of saved match setups held
 * whole in memory (g_MpSetupFile), its file "$S/mpsetups.bin", import and
 * export files, and the copy of the old pak setup files.
 *
 * Every block in memory is a whole setup record (148 bytes). Files of
 * versions 0 to 2 carry only a record's first 80 bytes per block; such a
 * block is read as the record reader reads a short piece (fields past it
 * take a fresh setup's values, a simulant cut off is empty) and stored back
 * whole, with the match setup put back as it was around the conversion.
 * Files are written as version 3, atomically.
 *
 * The main file is loaded once at start-up, when the pak store is ready;
 * when it is missing or empty it is first made from the paks' setup files.
 *
 * [SECTION] index: conversion, file bytes, files, blocks, import and export,
 * paks and start-up.
 */
#include "mpsetups.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bootsvc.h"
#include "fs.h"
#include "game/mplayer.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "game/savebuffer.h"
#include "lib/vars.h"
#include "platform.h"
#include "system.h"

mpsetupfile g_MpSetupFile;
mpsetupfile g_ImportMpSetupFile;
s16 g_MpCurrentSetup = -1;
u64 g_MpImportExportFilter[2];
char g_StatusText[128];
char g_LabelSetDefault[32] = "Set Default\n";

#define MPSETUP_NAME_LEN 18
/* The largest file read: a full version-3 file with room for trailing bytes we ignore. */
#define MPSETUP_FILE_CAP (1u << 20)

namespace {

const char *const k_FileNames[] = {"$S/mpsetups.bin", "$S/mpsetups-ext.bin", "$S/exported/mpsetups-ext.bin"};

// [SECTION] conversion

/* What reading a record into the match setup changes, kept to put back. */
struct setupstate {
	mpsetup setup;
	mpbotconfig bots[MP_MAX_SIMULANTS];
	u8 difficulties[MP_MAX_SIMULANTS][MP_MAX_PLAYERS];
	MpParticipant slots[MP_MAX_SIMULANTS];
	s32 weaponsetnum;
	u64 randomweapons;
	u8 teams[MP_MAX_PLAYERS];
	s32 hilltime;
};

void s_keep(setupstate *s)
{
	s->setup = g_MpSetup;
	memcpy(s->bots, g_BotConfigsArray, sizeof(s->bots));
	memcpy(s->difficulties, g_MpSimulantDifficultiesPerNumPlayers, sizeof(s->difficulties));
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		const MpParticipant *p = mpGetParticipant(MP_MAX_PLAYERS + i);
		s->slots[i] = p ? *p : MpParticipant{};
	}
	s->weaponsetnum = g_MpWeaponSetNum;
	s->randomweapons = mpGetRandomWeapons();
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		s->teams[i] = g_PlayerConfigsArray[i].base.team;
	}
	s->hilltime = g_Vars.mphilltime;
}

void s_restore(const setupstate *s)
{
	g_MpSetup = s->setup;
	memcpy(g_BotConfigsArray, s->bots, sizeof(s->bots));
	memcpy(g_MpSimulantDifficultiesPerNumPlayers, s->difficulties, sizeof(s->difficulties));
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		const MpParticipant &p = s->slots[i];
		mpRemoveParticipant(MP_MAX_PLAYERS + i);
		if (p.type != PARTICIPANT_NONE
			&& mpAddParticipantAt(MP_MAX_PLAYERS + i, p.type, p.team, p.client_id, p.localslot) >= 0) {
			MpParticipant *now = mpGetParticipant(MP_MAX_PLAYERS + i);
			now->config = p.config;
			now->chr = p.chr;
		}
	}
	g_MpWeaponSetNum = s->weaponsetnum;
	mpSetRandomWeapons(s->randomweapons);
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		g_PlayerConfigsArray[i].base.team = s->teams[i];
	}
	g_Vars.mphilltime = s->hilltime;
}

/* The match setup read from a record piece of that version and length. */
void s_readRecord(const u8 *bytes, u32 len, s32 version)
{
	savebuffer b;
	savebufferClear(&b);
	savebufferWriteData(&b, bytes, (s32)(len < SAVEBUFFER_SIZE ? len : SAVEBUFFER_SIZE));
	mpsetupfileLoadWadLimited(&b, version, len * 8);
}

void s_writeRecord(mpsetupblock *block)
{
	savebuffer b;
	savebufferClear(&b);
	mpsetupfileSaveWad(&b);
	memcpy(block->bytes, b.bytes, sizeof(block->bytes));
}

/* A short block of an old file as a whole record. */
void s_convertBlock(const u8 *bytes, u32 len, s32 version, mpsetupblock *out)
{
	setupstate *kept = new setupstate;
	s_keep(kept);
	// Fields the piece does not reach are those of a fresh setup, not of the one in memory.
	for (s32 i = 0; i < 6; i++) {
		g_MpSetup.weapons[i] = 0;
	}
	g_MpWeaponSetNum = 0;
	mpSetRandomWeapons(~0ULL);
	s_readRecord(bytes, len, version);
	s_writeRecord(out);
	s_restore(kept);
	delete kept;
}

// [SECTION] file bytes

bool s_namesEqual(const mpsetupfile *a, s32 ia, const mpsetupfile *b, s32 ib)
{
	char na[MPSETUP_NAME_LEN + 2];
	char nb[MPSETUP_NAME_LEN + 2];
	mpsetupGetBlockName(a, ia, na, sizeof(na));
	mpsetupGetBlockName(b, ib, nb, sizeof(nb));
	return strcmp(na, nb) == 0;
}

void s_status(const char *text)
{
	snprintf(g_StatusText, sizeof(g_StatusText), "%s", text);
}

} // namespace

extern "C" {

char *mpsetupFilePath(s32 op, char *out, u32 outsize, s32 makedir)
{
	if (op < 0 || op > MPSETUPFILE_OP_EXPORT) {
		op = MPSETUPFILE_OP_MAIN;
	}
	if (makedir && op == MPSETUPFILE_OP_EXPORT) {
		char dir[1024];
		fsFullPath("$S/exported", dir, sizeof(dir));
		fsCreateDir(dir);
	}
	return fsFullPath(k_FileNames[op], out, outsize);
}

void mpsetupGetBlockName(const mpsetupfile *file, s32 index, char *out, u32 outsize)
{
	if (!out || outsize == 0) {
		return;
	}
	out[0] = '\0';
	if (!file || index < 0 || index >= file->numsetups) {
		return;
	}
	func0f0d564c_ext(file->setups[index].bytes, MPSETUPFILE_BLOCK_LEN, out, outsize, 0, MPSETUP_NAME_LEN);
}

s32 mpsetupParseFile(const u8 *data, u32 size, mpsetupfile *file, const char *what)
{
	what = what ? what : "(setups)";
	if (!data || size < MPSETUPFILE_HEADER_LEN) {
		sysLogPrintf(LOG_WARNING, "MPSETUP: %s is shorter than its 3-byte header; not read", what);
		return -1;
	}
	const u8 version = data[0];
	if (version > MPSETUPFILE_VERSION) {
		sysLogPrintf(LOG_WARNING, "MPSETUP: %s has version %d, newer than %d; not read", what, version,
			MPSETUPFILE_VERSION);
		return -1;
	}
	const u32 blocklen = version == MPSETUPFILE_VERSION ? MPSETUPFILE_BLOCK_LEN : MPSETUPFILE_OLD_BLOCK_LEN;
	u32 count = data[2];
	if (count > MPSETUPFILE_MAX_SETUPS) {
		sysLogPrintf(LOG_WARNING, "MPSETUP: %s counts %u setups; reading the first %d", what, count,
			MPSETUPFILE_MAX_SETUPS);
		count = MPSETUPFILE_MAX_SETUPS;
	}
	const u32 whole = (size - MPSETUPFILE_HEADER_LEN) / blocklen;
	if (count > whole) {
		sysLogPrintf(LOG_WARNING, "MPSETUP: %s counts %u setups but holds %u whole ones; reading those", what,
			count, whole);
		count = whole;
	}
	memset(file, 0, sizeof(*file));
	file->version = MPSETUPFILE_VERSION;
	file->numsetups = (u8)count;
	for (u32 i = 0; i < count; i++) {
		const u8 *src = data + MPSETUPFILE_HEADER_LEN + i * blocklen;
		if (blocklen == MPSETUPFILE_BLOCK_LEN) {
			memcpy(file->setups[i].bytes, src, blocklen);
		} else {
			s_convertBlock(src, blocklen, version, &file->setups[i]);
		}
	}
	file->defaultsetup = data[1];
	if (file->defaultsetup > count) {
		sysLogPrintf(LOG_WARNING, "MPSETUP: %s names setup %d as default but has %u; no default", what,
			file->defaultsetup, count);
		file->defaultsetup = 0;
	}
	return 0;
}

u32 mpsetupEncodeFile(const mpsetupfile *file, u8 *out)
{
	const u32 count = file->numsetups <= MPSETUPFILE_MAX_SETUPS ? file->numsetups : MPSETUPFILE_MAX_SETUPS;
	out[0] = MPSETUPFILE_VERSION;
	out[1] = file->defaultsetup <= count ? file->defaultsetup : 0;
	out[2] = (u8)count;
	for (u32 i = 0; i < count; i++) {
		memcpy(out + MPSETUPFILE_HEADER_LEN + i * MPSETUPFILE_BLOCK_LEN, file->setups[i].bytes,
			MPSETUPFILE_BLOCK_LEN);
	}
	return MPSETUPFILE_HEADER_LEN + count * MPSETUPFILE_BLOCK_LEN;
}

// [SECTION] files

s32 mpsetupSaveFile(s32 op, const mpsetupfile *file)
{
	char path[1024];
	static u8 bytes[MPSETUPFILE_HEADER_LEN + MPSETUPFILE_MAX_SETUPS * MPSETUPFILE_BLOCK_LEN];
	const u32 len = file ? mpsetupEncodeFile(file, bytes) : 0;
	if (!file || !mpsetupFilePath(op, path, sizeof(path), 1) || platWriteFileAtomic(path, bytes, len) != 0) {
		sysLogPrintf(LOG_ERROR, "Unable to write the MP setup file");
		s_status("Unable to write the setup file\n");
		return -1;
	}
	return 0;
}

s32 mpsetupLoadFile(mpsetupfile *file, s32 op)
{
	char path[1024];
	if (!mpsetupFilePath(op, path, sizeof(path), 0)) {
		return -1;
	}
	const s32 size = fsFileSize(path);
	if (size < 0) {
		return -1;
	}
	if ((u32)size > MPSETUP_FILE_CAP) {
		sysLogPrintf(LOG_WARNING, "MPSETUP: %s is %d bytes, more than a setups file can be; not read", path, size);
		return -1;
	}
	u32 got = 0;
	u8 *data = (u8 *)fsFileLoad(path, &got);
	if (!data) {
		sysLogPrintf(LOG_ERROR, "Unable to open mp setup file");
		return -1;
	}
	mpsetupfile *parsed = new mpsetupfile;
	const s32 r = mpsetupParseFile(data, got, parsed, path);
	free(data);
	if (r == 0) {
		*file = *parsed;
	}
	delete parsed;
	if (r != 0) {
		return -1;
	}
	if (file == &g_MpSetupFile && file->defaultsetup > 0) {
		mpsetupLoadSetup(file->defaultsetup - 1);
	}
	return 0;
}

s32 mpsetupSaveCurrentFile(void)
{
	g_MpSetupFile.version = MPSETUPFILE_VERSION;
	return mpsetupSaveFile(MPSETUPFILE_OP_MAIN, &g_MpSetupFile);
}

s32 mpsetupLoadCurrentFile(void)
{
	return mpsetupLoadFile(&g_MpSetupFile, MPSETUPFILE_OP_MAIN);
}

// [SECTION] blocks

s32 mpsetupSaveSetup(s32 slot, s32 savefile)
{
	if (slot < 0 || slot > g_MpSetupFile.numsetups) {
		return -1;
	}
	if (slot == g_MpSetupFile.numsetups) {
		if (slot >= MPSETUPFILE_MAX_SETUPS) {
			snprintf(g_StatusText, sizeof(g_StatusText), "Number of setups exceeds %d\n", MPSETUPFILE_MAX_SETUPS);
			return -1;
		}
		g_MpSetupFile.numsetups++;
		g_MpCurrentSetup = (s16)slot;
	}
	s_writeRecord(&g_MpSetupFile.setups[slot]);
	return savefile ? mpsetupSaveCurrentFile() : 0;
}

s32 mpsetupLoadSetup(s32 index)
{
	if (index < 0 || index >= g_MpSetupFile.numsetups) {
		return -1;
	}
	s_readRecord(g_MpSetupFile.setups[index].bytes, MPSETUPFILE_BLOCK_LEN, MPSETUPFILE_VERSION);
	g_MpCurrentSetup = (s16)index;
	return 0;
}

s32 mpsetupRenameAt(s32 index, const char *name)
{
	if (index < 0 || index >= g_MpSetupFile.numsetups || !name) {
		return -1;
	}
	// The name is the record's first field, 18 whole bytes: written in place,
	// the rest of the block (the saved setup itself) is not touched.
	savebuffer b;
	savebufferClear(&b);
	savebufferWriteString_ext(&b, name, MPSETUP_NAME_LEN);
	memcpy(g_MpSetupFile.setups[index].bytes, b.bytes, MPSETUP_NAME_LEN);
	return mpsetupSaveCurrentFile();
}

s32 mpsetupDeleteAt(s32 index)
{
	mpsetupfile *f = &g_MpSetupFile;
	if (index < 0 || index >= f->numsetups) {
		return -1;
	}
	memmove(&f->setups[index], &f->setups[index + 1], (size_t)(f->numsetups - index - 1) * sizeof(f->setups[0]));
	f->numsetups--;
	memset(&f->setups[f->numsetups], 0, sizeof(f->setups[0]));
	if (g_MpCurrentSetup == index) {
		g_MpCurrentSetup = -1;
	} else if (g_MpCurrentSetup > index) {
		g_MpCurrentSetup--;
	}
	if (f->defaultsetup == index + 1) {
		f->defaultsetup = 0;
	} else if (f->defaultsetup > index + 1) {
		f->defaultsetup--;
	}
	return mpsetupSaveCurrentFile();
}

s32 mpsetupToggleDefault(s32 index)
{
	if (index < 0 || index >= g_MpSetupFile.numsetups) {
		return -1;
	}
	if (g_MpSetupFile.defaultsetup == index + 1) {
		g_MpSetupFile.defaultsetup = 0;
		snprintf(g_LabelSetDefault, sizeof(g_LabelSetDefault), "Set Default\n");
	} else {
		g_MpSetupFile.defaultsetup = (u8)(index + 1);
		snprintf(g_LabelSetDefault, sizeof(g_LabelSetDefault), "Clear Default\n");
	}
	return mpsetupSaveCurrentFile();
}

// [SECTION] import and export

void mpsetupSelectAll(s32 on)
{
	g_MpImportExportFilter[0] = g_MpImportExportFilter[1] = on ? ~0ULL : 0;
}

void mpsetupToggleSelected(s32 index)
{
	if (index >= 0 && index < MPSETUPFILE_MAX_SETUPS) {
		g_MpImportExportFilter[index / 64] ^= 1ULL << (index % 64);
	}
}

s32 mpsetupIsSelected(s32 index)
{
	return index >= 0 && index < MPSETUPFILE_MAX_SETUPS && ((g_MpImportExportFilter[index / 64] >> (index % 64)) & 1);
}

s32 mpsetupImportFile(s32 add, s32 skipconflicts)
{
	const mpsetupfile *in = &g_ImportMpSetupFile;
	mpsetupfile *f = &g_MpSetupFile;
	if (!skipconflicts) {
		for (s32 i = 0; i < in->numsetups; i++) {
			for (s32 j = 0; mpsetupIsSelected(i) && j < f->numsetups; j++) {
				if (s_namesEqual(in, i, f, j)) {
					return MPSETUP_IMPORT_CONFLICT;
				}
			}
		}
	}
	s32 result = 0;
	for (s32 i = 0; i < in->numsetups && result == 0; i++) {
		if (!mpsetupIsSelected(i)) {
			continue;
		}
		s32 target = -1;
		for (s32 j = 0; !add && j < f->numsetups; j++) {
			if (s_namesEqual(in, i, f, j)) {
				target = j;
			}
		}
		if (target < 0) {
			if (f->numsetups >= MPSETUPFILE_MAX_SETUPS) {
				snprintf(g_StatusText, sizeof(g_StatusText), "Number of setups exceeds %d\n",
					MPSETUPFILE_MAX_SETUPS);
				result = -1;
				break;
			}
			target = f->numsetups++;
		}
		f->setups[target] = in->setups[i];
	}
	// Blocks appended before a stop at 128 stay, and are kept on disk too.
	const s32 saved = mpsetupSaveCurrentFile();
	return result != 0 ? result : saved;
}

s32 mpsetupExportFile(void)
{
	mpsetupfile *out = new mpsetupfile;
	memset(out, 0, sizeof(*out));
	out->version = MPSETUPFILE_VERSION;
	for (s32 i = 0; i < g_MpSetupFile.numsetups; i++) {
		if (mpsetupIsSelected(i)) {
			out->setups[out->numsetups++] = g_MpSetupFile.setups[i];
		}
	}
	const s32 r = mpsetupSaveFile(MPSETUPFILE_OP_EXPORT, out);
	delete out;
	if (r != 0) {
		s_status("Unable to write\nsetup file\n");
		return -1;
	}
	snprintf(g_StatusText, sizeof(g_StatusText), "File %s.bin\nwritten to the folder 'exported'\n", "mpsetups-ext");
	return 0;
}

// [SECTION] paks and start-up

s32 mpsetupCopyAllFromPak(void)
{
	char path[1024];
	if (!mpsetupFilePath(MPSETUPFILE_OP_MAIN, path, sizeof(path), 0) || fsFileSize(path) > 0) {
		return 0;
	}
	static const s8 k_Devices[] = {PAK_EEPROM, 0, 1, 2, 3};
	s32 copied = 0;
	for (s8 device : k_Devices) {
		u32 ids[PAK_MAX_FILEIDS];
		if (pakGetFileIdsByType(device, PAKFILETYPE_MPG, ids) != PAKERR_OK) {
			continue;
		}
		for (s32 i = 0; i < PAK_MAX_FILEIDS && ids[i]; i++) {
			u8 body[SAVEBUFFER_SIZE] = {};
			const s32 bodylen = pakGetBodyLenByType(device, PAKFILETYPE_MPG);
			const s32 r = pakReadBodyAtGuid(device, (s32)ids[i], body, 0, sizeof(body));
			if (r == PAKERR_NODATA) {
				continue; // a free slot
			}
			if (r != PAKERR_OK) {
				sysLogPrintf(LOG_ERROR, "Unable to read pak. device %d fileid %d deviceserial %d err %d", device,
					(s32)ids[i], pakGetSerial(device), r);
				continue;
			}
			if (g_MpSetupFile.numsetups >= MPSETUPFILE_MAX_SETUPS) {
				break;
			}
			s_readRecord(body, (u32)bodylen, 0);
			mpsetupSaveSetup(g_MpSetupFile.numsetups, 0);
			copied++;
		}
	}
	if (copied > 0) {
		mpsetupSaveCurrentFile();
		// The copies went through the match setup: it starts afresh.
		mpInit(0);
	}
	return copied;
}

void mpsetupStartupLoad(void)
{
	char path[1024];
	mpsetupFilePath(MPSETUPFILE_OP_MAIN, path, sizeof(path), 0);
	memset(&g_MpSetupFile, 0, sizeof(g_MpSetupFile));
	g_MpSetupFile.version = MPSETUPFILE_VERSION;
	g_MpCurrentSetup = -1;
	mpsetupCopyAllFromPak();
	if (fsFileSize(path) <= 0) {
		return;
	}
	memset(&g_MpSetupFile, 0, sizeof(g_MpSetupFile));
	if (mpsetupLoadCurrentFile() == 0) {
		sysLogPrintf(LOG_NOTE, "MPSETUP: loaded %d setups from %s (default %d)", g_MpSetupFile.numsetups, path,
			g_MpSetupFile.defaultsetup);
	}
}

} // extern "C"
