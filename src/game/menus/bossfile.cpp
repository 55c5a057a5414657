/*
 * The boss file: one PAKFILETYPE_BOS file on the EEPROM, a 91-byte body
 * bit-packed with the save buffer (724 bits used). The file system keeps two
 * boss slots and every save goes into the free one, so saves alternate
 * between them and an interrupted save leaves the previous file readable.
 * A missing or damaged boss file is replaced by the defaults, saved at once.
 */
#include "game/bossfile.h"

#include <string.h>

#include "game/pak.h"
#include "game/savebuffer.h"
#include "lib/vars.h"
#include "system.h"

// Converts the boss settings held in g_BossFile, g_Vars and the alt-title globals to and from a
// packed body, and moves that body between memory and the EEPROM. Loading looks up a slot id,
// reads the body and unpacks it over the globals; if the lookup or the read fails, it takes the
// defaults path instead. Saving packs the globals as they stand at that moment, so a changed
// setting must be in its global before bossfileSave runs.
bossfile g_BossFile;

namespace {

// The body has no field tags, so the order and bit widths here are the format. bossfileUnpack must
// read the same fields in the same order and widths, or every later field shifts.
void s_pack(savebuffer *buffer)
{
	fileguid guid = { g_Vars.bossfileid, g_Vars.bossdeviceserial };
	savebufferWriteGuid(buffer, &guid);
	savebufferOr(buffer, g_BossFile.reserved & 1, 1);
	savebufferOr(buffer, g_Vars.language, 4);
	for (s32 i = 0; i < 8; i++) {
		savebufferWriteString(buffer, g_BossFile.teamnames[i]);
	}
	// The no-track value -1 is stored as 0xff and bossfileUnpack turns 0xff back into -1, while
	// track 5 is stored as 5 and comes back as 5.
	savebufferOr(buffer, g_BossFile.tracknum == -1 ? 0xff : (u8)g_BossFile.tracknum, 8);
	for (s32 i = 0; i < 6; i++) {
		savebufferOr(buffer, g_BossFile.multipletracknums[i], 8);
	}
	savebufferOr(buffer, g_BossFile.usingmultipletunes, 1);
	savebufferOr(buffer, g_AltTitleUnlocked, 1);
	savebufferOr(buffer, g_AltTitleEnabled, 1);
}

} // namespace

extern "C" void bossfilePack(u8 body[BOSSFILE_BODYLEN])
{
	savebuffer buffer;
	savebufferClear(&buffer);
	s_pack(&buffer);
	memcpy(body, buffer.bytes, BOSSFILE_BODYLEN);
}

extern "C" void bossfileUnpack(const u8 *body, u32 bodylen)
{
	savebuffer buffer;
	savebufferClear(&buffer);
	savebufferWriteData(&buffer, body, (s32)(bodylen > BOSSFILE_BODYLEN ? BOSSFILE_BODYLEN : bodylen));
	fileguid guid;
	savebufferReadGuid(&buffer, &guid);
	g_Vars.bossfileid = guid.fileid;
	g_Vars.bossdeviceserial = guid.deviceserial;
	// Bit 0 is the one saved bit of reserved; the others keep their value in memory. With 0x06 in
	// memory and a saved 1, the result is 0x07.
	g_BossFile.reserved = (u8)((g_BossFile.reserved & ~1) | savebufferReadBits(&buffer, 1));
	g_Vars.language = (u16)savebufferReadBits(&buffer, 4);
	for (s32 i = 0; i < 8; i++) {
		savebufferReadString(&buffer, g_BossFile.teamnames[i], sizeof(g_BossFile.teamnames[i]), 1);
	}
	const u8 track = (u8)savebufferReadBits(&buffer, 8);
	g_BossFile.tracknum = track == 0xff ? -1 : (s8)track;
	for (s32 i = 0; i < 6; i++) {
		g_BossFile.multipletracknums[i] = (u8)savebufferReadBits(&buffer, 8);
	}
	g_BossFile.usingmultipletunes = (u8)savebufferReadBits(&buffer, 1);
	g_AltTitleUnlocked = (u8)savebufferReadBits(&buffer, 1);
	g_AltTitleEnabled = (u8)savebufferReadBits(&buffer, 1);
}

// Prefers the first occupied slot and falls back to the first readable free one, so a nonzero id
// does not prove that a boss file exists. Returns 0 if the listing fails or no header can be read.
extern "C" s32 bossfileFindFileId(void)
{
	u32 ids[PAK_MAX_FILEIDS];
	if (pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_BOS, ids) != PAKERR_OK) {
		return 0;
	}
	s32 firstfree = 0;
	for (s32 i = 0; ids[i]; i++) {
		pakfileheader h;
		const s32 at = pakFindFile(PAK_EEPROM, ids[i], &h);
		if (at < 0 || at == PAK_OFFSET_NONE) {
			continue;
		}
		if (h.occupied) {
			return (s32)ids[i];
		}
		if (!firstfree) {
			firstfree = (s32)ids[i];
		}
	}
	return firstfree;
}

extern "C" s32 bossfileSave(void)
{
	u8 body[BOSSFILE_BODYLEN];
	bossfilePack(body);
	const s32 fileid = bossfileFindFileId();
	if (fileid == 0) {
		// No boss slot at all: nothing could take the save.
		sysLogPrintf(LOG_WARNING, "SAVE: no boss file slot; settings not saved");
		return PAKERR_BADOFFSET;
	}
	const s32 r = pakSaveAtGuid(PAK_EEPROM, fileid, PAKFILETYPE_BOS, body, nullptr, nullptr);
	if (r != PAKERR_OK) {
		sysLogPrintf(LOG_WARNING, "SAVE: saving the boss file failed (result %d)", r);
	}
	return r;
}

extern "C" void bossfileSetDefaults(void)
{
	for (s32 i = 0; i < 8; i++) {
		g_BossFile.teamnames[i][0] = '\0';
	}
	g_BossFile.tracknum = -1;
	mpEnableAllMultiTracks();
	g_BossFile.usingmultipletunes = 0;
	g_BossFile.reserved = 0;
	g_BossFile.locktype = 0;
	g_Vars.bossfileid = 0;
	g_Vars.bossdeviceserial = 0;
	g_Vars.language = 0;
	g_AltTitleUnlocked = 0;
	g_AltTitleEnabled = 0;
	// Has to come last, because the save packs the globals set above. locktype is reset here but
	// is not part of the body, so a load leaves it unchanged.
	bossfileSave();
}

extern "C" void bossfileSetDefaults2(void)
{
	bossfileSetDefaults();
}

extern "C" void bossfileSetAndSaveDefaults(void)
{
	bossfileSetDefaults();
	bossfileSave();
}

extern "C" void bossfileLoad(void)
{
	const s32 fileid = bossfileFindFileId();
	if (fileid == 0) {
		bossfileSetAndSaveDefaults();
		return;
	}
	savebuffer buffer;
	savebufferClear(&buffer);
	const s32 r = pakReadBodyAtGuid(PAK_EEPROM, fileid, buffer.bytes, 0, sizeof(buffer.bytes));
	if (r != PAKERR_OK) {
		bossfileSetAndSaveDefaults();
		return;
	}
	bossfileUnpack(buffer.bytes, BOSSFILE_BODYLEN);
}

// Returns 1 even when bossfileLoad fell back to the defaults, so the result does not tell whether
// a file was read.
extern "C" s32 bossfileLoadFull(void)
{
	bossfileLoad();
	return 1;
}
