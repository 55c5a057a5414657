/*
 * This folder holds the front end: console menus, training, the game side of saves, cheats, challenges and end screens.
 *
 * Pak devices and the note file system.
 *
 * Five devices: controller paks 0-3 (here they never hold a memory pak, only
 * rumble) and the EEPROM 4, whose one note is the whole 2048-byte image kept
 * by the console-OS shim. Inside a note the game keeps files end to end from
 * offset 0: a 16-byte header (two checksum pairs, then two packed words),
 * the body, and filler up to the file length, a multiple of the block size.
 * A terminator file ends the file system; blanks are free space; a typed
 * file without its `occupied` bit is a free slot of its kind.
 *
 * Writes never destroy the previous copy: a save goes to a free slot of the
 * kind (the ids of the two slots trade places), and every file is written
 * header-incomplete first, then body, then the header again with
 * `writecompleted` set. Repair (pak_repair.cpp) sorts out what an
 * interruption left behind.
 *
 * The image is outside data: every header read checks its checksum and its
 * lengths against its type and the note, walks end at the note's end, and
 * copies are clamped to the caller's buffer.
 *
 * Index: [SECTION] records and geometry, headers and cache, device access,
 * directory, files, note services, flags and names.
 */
#include <string.h>

#include "game/crc.h"
#include "pak_local.h"
#include "lib/args.h"
#include "lib/joy.h"
#include "oscalls.h"
#include "system.h"

struct pak g_Paks[PAK_NUM_DEVICES];
OSPfs g_Pfses[8];
// Gates the EEPROM device: while this is zero, its block transfers and note services answer
// PAKERR_NOEEPROM.
u32 g_PakHasEeprom;
// Nonzero lets s_cacheFind answer from the header caches and lets reads and writes fill them. At
// zero, headers are read from the device.
s32 g_PakDebugPakCache = 1;
/* "QORVANE VELL" in note-name font codes. */
u8 g_PakNoteGameName[16] = { 42, 40, 43, 47, 26, 39, 30, 15, 47, 30, 37, 37, 0, 0, 0, 0 };
u8 g_PakNoteExtName[4] = { 0, 0, 0, 0 };

// Indexed by font code: 0 is the empty string that ends a name, 15 the space, 16-25 the digits and
// 26-51 the letters. pakTovanFontCodeToAscii keeps codes above 65 away from this table.
const char *const g_TovanFontCodeMap[66] = {
	"", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*", " ", "0", "1", "2", "3", "4", "5",
	"6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
	"S", "T", "U", "V", "W", "X", "Y", "Z", "!", "\"", "#", "'", "*", "+", ",", "-", ".", "/", ":", "=", "?", "@",
};

/* The header caches, handed to devices that get the memory feature. */
static pakheadercache s_HeaderCaches[PAK_NUM_DEVICES][PAK_HEADERCACHE_MAX];

#define PAK_FILE_MAX 4096       /* a 12-bit file length */

static bool s_validDevice(s8 device)
{
	return device >= 0 && device < PAK_NUM_DEVICES;
}

static OSPfs *s_pfs(s8 device)
{
	// The EEPROM has no OSPfs, so callers must branch on PAK_EEPROM before they hand this pointer
	// to an osPfs call.
	return device == PAK_EEPROM ? nullptr : &g_Pfses[device];
}

bool pakArgPresent(const char *name)
{
	// The console-style argument string is checked as the game always did;
	// on the desktop the switch comes on the process command line.
	return argFindByPrefix(1, name) != nullptr || sysArgCheck(name);
}

u32 pakNoteBytes(s8 device)
{
	return device == PAK_EEPROM ? EEPROM_IMAGE_SIZE : g_Paks[device].qvnumbytes;
}

// Narrows a failed write's result: a missing pak and a failed EEPROM write keep their own codes,
// and any other failure becomes PAKERR_FATAL.
s32 pakDeviceError(s32 result)
{
	if (result == PAKERR_NOPAK || result == PAKERR_EEPROMWRITE) {
		return result;
	}
	return PAKERR_FATAL;
}

// [SECTION] records and geometry

extern "C" void pakSetDefaults(s8 device)
{
	if (!s_validDevice(device)) {
		return;
	}
	pak *p = &g_Paks[device];
	p->type = PAKTYPE_NONE;
	p->rumblestate = RUMBLESTATE_PROBED;
	p->tvsubstate = 1;
	p->tvimagekind = 3;
	p->state = PAKSTATE_IDLE;
	p->features = 0;
	p->qvnoteindex = -1;
	// Bits 3 and 7 survive this reset; the other six flags are cleared.
	p->flags &= (u8) ~(1 << 0 | 1 << 1 | 1 << 2 | 1 << 4 | 1 << 5 | 1 << 6);
	p->plugcount = 0;
	p->headercache = nullptr;
	p->headercachecount = 0;
	p->tvbuffer = nullptr;
	// pakFreshFileId increments before it tries an id, so the first fresh id after a reset is 9.
	p->maxfileid = 8;
	p->serial = 0;
	p->rumblettl = -1.0f;
	p->tvcamslot = 0x80;
	p->seed = 0;
}

extern "C" void pakSetFeatures(s8 device, u8 features)
{
	// Features stick once nonzero: a second call changes nothing until pakSetDefaults has cleared
	// them. This keeps a later call from emptying a header cache that is in use.
	if (!s_validDevice(device) || g_Paks[device].features) {
		return;
	}
	g_Paks[device].features = features;
	if (features & PAKFEATURE_MEMORY) {
		// The cache is a static array belonging to the device, so nothing is allocated here and
		// pakSetDefaults can simply drop the pointer.
		g_Paks[device].headercache = s_HeaderCaches[device];
		pakEmptyHeaderCache(device);
	}
}

extern "C" void pakSetState(s8 device, s32 state)
{
	if (s_validDevice(device)) {
		g_Paks[device].state = state;
	}
}

extern "C" s32 pakGetBlockSize(s8 device)
{
	return device == PAK_EEPROM ? 16 : 32;
}

// Rounds up to whole blocks: 107 bytes become 112 on the EEPROM (16-byte blocks) and 128 on a
// controller pak (32-byte blocks). Zero stays zero.
extern "C" u32 pakAlign(s8 device, u32 size)
{
	const u32 bs = (u32)pakGetBlockSize(device);
	return (size + bs - 1) / bs * bs;
}

extern "C" s32 pakGetMaxFileSize(s8 device)
{
	return device == PAK_EEPROM ? 256 : 1216;
}

// Body lengths are fixed per type, and s_headerIsSound rejects a typed header that states another
// length. Changing a number here therefore makes existing files of that type unreadable. An
// unknown type, like a blank, gives 0.
extern "C" s32 pakGetBodyLenByType(s8 device, u32 filetype)
{
	switch (filetype) {
	case PAKFILETYPE_TERMINATOR:
		// Chosen so that header and body together make exactly one largest file: 240 + 16 = 256 on
		// the EEPROM, 1200 + 16 = 1216 on a controller pak.
		return pakGetMaxFileSize(device) - PAK_HEADER_SIZE;
	case PAKFILETYPE_CAM:
		return 1184;
	case PAKFILETYPE_BOS:
		return 91;
	case PAKFILETYPE_MPP:
		return 78;
	case PAKFILETYPE_MPG:
		return 49;
	case PAKFILETYPE_GAM:
		return 160;
	default:
		return 0;
	}
}

// A GAM body of 160 bytes needs 176 with its header, which is already eleven EEPROM blocks; on a
// controller pak it rounds up to 192.
extern "C" u32 pakGetAlignedFileLenByBodyLen(s8 device, u32 bodylen)
{
	return pakAlign(device, bodylen + PAK_HEADER_SIZE);
}

// Gives the body room including filler, not the stored body length: a 112-byte BOS file gives 96,
// though its body is 91. The length must be at least PAK_HEADER_SIZE, because the subtraction is
// unsigned and would wrap.
extern "C" u32 pakGetBodyLenByFileLen(u32 filelen)
{
	return filelen - PAK_HEADER_SIZE;
}

extern "C" s32 pakGetType(s8 device)
{
	return g_Paks[device].type;
}

extern "C" u16 pakGetSerial(s8 device)
{
	return (u16)g_Paks[device].serial;
}

extern "C" s32 pakGetPlugCount(s8 device)
{
	return (s32)g_Paks[device].plugcount;
}

extern "C" s32 pakGetQvNumBlocks(s8 device)
{
	return (s32)g_Paks[device].qvnumblocks;
}

extern "C" s32 pakGetQvNumPages(s8 device)
{
	return (s32)g_Paks[device].qvnumpages;
}

extern "C" s32 pakGetQvNumBytes(s8 device)
{
	return (s32)g_Paks[device].qvnumbytes;
}

extern "C" s32 mempakIsReady(s8 device)
{
	return g_Paks[device].type == PAKTYPE_MEMORY && g_Paks[device].state == PAKSTATE_READY;
}

// A full pak can still be listed and have notes deleted, so pak0f1168c4 and pakDeleteGameNote ask
// this and not mempakIsReady.
extern "C" s32 mempakIsReadyOrFull(s8 device)
{
	const s32 s = g_Paks[device].state;
	return g_Paks[device].type == PAKTYPE_MEMORY
		&& (s == PAKSTATE_READY || s == PAKSTATE_ERROR_FULL || s == PAKSTATE_ERROR_FULL_SHOWN);
}

extern "C" s32 mempakIsOkay(s8 device)
{
	const s32 s = g_Paks[device].state;
	return g_Paks[device].type == PAKTYPE_MEMORY && s != PAKSTATE_ERROR_DEVICE && s != PAKSTATE_ERROR_CORRUPT
		&& s != PAKSTATE_ERROR_DEVICE_SHOWN && s != PAKSTATE_ERROR_CORRUPT_SHOWN && s != PAKSTATE_FAILED;
}

// Translates the device state into a result code. pakGetFileIdsByType and pakReadBodyAtGuid go on
// only when this is PAKERR_OK, so the EEPROM too must have type PAKTYPE_MEMORY and state
// PAKSTATE_READY before its files can be listed or read.
extern "C" s32 pak0f1167d8(s8 device)
{
	if (!s_validDevice(device) || g_Paks[device].type != PAKTYPE_MEMORY) {
		return PAKERR_NOPAK;
	}
	const s32 s = g_Paks[device].state;
	if (s >= PAKSTATE_PROBED && s <= PAKSTATE_UNWANTED) {
		return PAKERR_INITIALISING;
	}
	switch (s) {
	case PAKSTATE_READY:
		return PAKERR_OK;
	case PAKSTATE_17:
		return PAKERR_NOROOM;
	case PAKSTATE_18:
		return PAKERR_FATAL;
	default:
		return PAKERR_NOPAK;
	}
}

extern "C" s32 pak0f119298(s8 device)
{
	return pak0f1167d8(device);
}

// Only ready devices count. The loop does not stop at a match, so if two devices share a serial
// the higher-numbered one is returned; -1 means none.
extern "C" s32 pakFindBySerial(s32 serial)
{
	s32 found = -1;
	for (s8 d = 0; d < PAK_NUM_DEVICES; d++) {
		if (mempakIsReady(d) && (s32)g_Paks[d].serial == serial) {
			found = d;
		}
	}
	return found;
}

// Turns a result code into 1 for success or 0 for failure. With setstate, some failures also move
// the device to a matching error state; a code without a case, such as PAKERR_NONOTE, leaves type
// and state alone.
extern "C" s32 pakHandleResult(s32 result, s8 device, s32 setstate, u32 line)
{
	if (result == PAKERR_OK) {
		return 1;
	}
	if (setstate && s_validDevice(device)) {
		pak *p = &g_Paks[device];
		switch (result) {
		case PAKERR_NOPAK:
			p->type = PAKTYPE_MEMORY;
			p->state = PAKSTATE_UNPLUGGED;
			break;
		case PAKERR_BADOFFSET:
		case PAKERR_NODATA:
			p->type = PAKTYPE_MEMORY;
			p->state = PAKSTATE_ERROR_CORRUPT;
			break;
		case PAKERR_HEADERCRC:
		case PAKERR_BODYCRC:
			p->type = PAKTYPE_MEMORY;
			p->state = PAKSTATE_ERROR_FULL;
			break;
		case PAKERR_BADHEADER:
			p->type = PAKTYPE_MEMORY;
			p->state = PAKSTATE_ERROR_DEVICE;
			break;
		default:
			break;
		}
	}
	return 0;
}

// [SECTION] headers and cache

static void s_put16(u8 *p, u16 v)
{
	p[0] = (u8)v;
	p[1] = (u8)(v >> 8);
}

static void s_put32(u8 *p, u32 v)
{
	for (s32 i = 0; i < 4; i++) {
		p[i] = (u8)(v >> (8 * i));
	}
}

static u16 s_get16(const u8 *p)
{
	return (u16)(p[0] | p[1] << 8);
}

static u32 s_get32(const u8 *p)
{
	// The casts to u32 come before the shifts because a u8 would be promoted to a signed int, and
	// a top byte of 0x80 or more shifted by 24 would reach its sign bit.
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

extern "C" void pakHeaderPack(const pakfileheader *h, u8 bytes[PAK_HEADER_SIZE])
{
	s_put16(bytes + 0, h->headersum[0]);
	s_put16(bytes + 2, h->headersum[1]);
	s_put16(bytes + 4, h->bodysum[0]);
	s_put16(bytes + 6, h->bodysum[1]);
	// Type takes bits 0-8, body length bits 9-19 and file length bits 20-31. For a 91-byte body in
	// a 112-byte file, the two lengths contribute 0xB600 and 0x07000000. Values too wide for a
	// field are cut without notice, so pakWriteFileAtOffset checks both lengths beforehand.
	s_put32(bytes + 8, (h->filetype & 0x1ff) | (h->bodylen & 0x7ff) << 9 | (h->filelen & 0xfff) << 20);
	s_put32(bytes + 12, (h->deviceserial & 0x1fff) | (h->fileid & 0x7f) << 13 | (h->generation & 0x1ff) << 20
			| (h->occupied & 1) << 29 | (h->writecompleted & 1) << 30 | (h->version & 1) << 31);
}

// Exact inverse of pakHeaderPack. It checks nothing, so the fields mean something only after the
// checksum and s_headerIsSound have passed.
extern "C" void pakHeaderUnpack(const u8 bytes[PAK_HEADER_SIZE], pakfileheader *h)
{
	h->headersum[0] = s_get16(bytes + 0);
	h->headersum[1] = s_get16(bytes + 2);
	h->bodysum[0] = s_get16(bytes + 4);
	h->bodysum[1] = s_get16(bytes + 6);
	const u32 a = s_get32(bytes + 8);
	const u32 b = s_get32(bytes + 12);
	h->filetype = a & 0x1ff;
	h->bodylen = (a >> 9) & 0x7ff;
	h->filelen = a >> 20;
	h->deviceserial = b & 0x1fff;
	h->fileid = (b >> 13) & 0x7f;
	h->generation = (b >> 20) & 0x1ff;
	h->occupied = (b >> 29) & 1;
	h->writecompleted = (b >> 30) & 1;
	h->version = b >> 31;
}

/* Sets the header checksum over bytes 8-15 of the packed header. */
static void s_sealHeader(pakfileheader *h, u8 bytes[PAK_HEADER_SIZE])
{
	// The first pack puts the fields into bytes 8-15 so they can be summed; the second stores that
	// sum in bytes 0-3. The body sums in bytes 4-7 are not covered, so damage to them shows up as
	// PAKERR_BODYCRC and not as a header error.
	pakHeaderPack(h, bytes);
	crcCalculateU16Pair(bytes + 8, bytes + 16, h->headersum);
	pakHeaderPack(h, bytes);
}

// Block numbers are never negative, so -1 marks an unused entry. A device without a cache just
// gets its count set to zero.
extern "C" void pakEmptyHeaderCache(s8 device)
{
	pak *p = &g_Paks[device];
	if (p->headercache) {
		for (s32 i = 0; i < PAK_HEADERCACHE_MAX; i++) {
			p->headercache[i].blocknum = -1;
		}
	}
	p->headercachecount = 0;
}

/* Blocks a file of filelen bytes covers (at least its header's block). */
static s32 s_blockSpan(s8 device, u32 filelen)
{
	// A 112-byte file on the EEPROM covers 7 blocks. A length below one block still counts as 1,
	// so an overlap test never sees an empty range.
	const s32 n = (s32)(filelen / (u32)pakGetBlockSize(device));
	return n > 0 ? n : 1;
}

/* Stores a header for block b, voiding every entry whose file overlaps the
 * new file's blocks. A full cache stores nothing more; false then. */
static bool s_cacheStore(s8 device, s32 block, const u8 bytes[PAK_HEADER_SIZE])
{
	pak *p = &g_Paks[device];
	if (!p->headercache) {
		return false;
	}
	pakfileheader h;
	pakHeaderUnpack(bytes, &h);
	const s32 first = block;
	const s32 last = block + s_blockSpan(device, h.filelen) - 1;
	s32 kept = 0;
	for (s32 i = 0; i < p->headercachecount; i++) {
		pakheadercache *e = &p->headercache[i];
		pakfileheader eh;
		pakHeaderUnpack(e->payload, &eh);
		const s32 efirst = e->blocknum;
		const s32 elast = e->blocknum + s_blockSpan(device, eh.filelen) - 1;
		// Two block ranges overlap when each starts no later than the other ends. A new file on
		// blocks 10-16 drops an entry covering 5-11 and keeps one that starts at 17. Without this,
		// headers of files that were overwritten would still be found.
		if (efirst <= last && elast >= first) {
			continue;
		}
		// Survivors are moved down in place; kept never passes i, so no entry is overwritten
		// before it has been looked at.
		p->headercache[kept++] = *e;
	}
	for (s32 i = kept; i < p->headercachecount; i++) {
		p->headercache[i].blocknum = -1;
	}
	p->headercachecount = (u8)kept;
	// Lookups miss once 50 entries are held, so the 50th is never stored:
	// a stored header can always be taken back out.
	if (kept >= PAK_HEADERCACHE_MAX - 1) {
		// The overlapping entries are already gone at this point, so even when nothing is stored
		// the cache holds no outdated header for these blocks.
		return false;
	}
	pakheadercache *e = &p->headercache[kept];
	e->blocknum = block;
	memset(e->payload, 0, sizeof(e->payload));
	memcpy(e->payload, bytes, PAK_HEADER_SIZE);
	p->headercachecount++;
	return true;
}

static const pakheadercache *s_cacheFind(s8 device, s32 block)
{
	const pak *p = &g_Paks[device];
	if (!p->headercache || !g_PakDebugPakCache || p->headercachecount >= PAK_HEADERCACHE_MAX) {
		return nullptr;
	}
	for (s32 i = 0; i < p->headercachecount; i++) {
		if (p->headercache[i].blocknum == block) {
			return &p->headercache[i];
		}
	}
	return nullptr;
}

// pakGetBodyLenByType gives 0 for an unknown type, so a header with an unknown type, body length 0
// and a one-block file would pass the length checks if this test did not come first.
static bool s_knownType(u32 filetype)
{
	switch (filetype) {
	case PAKFILETYPE_BLANK:
	case PAKFILETYPE_TERMINATOR:
	case PAKFILETYPE_CAM:
	case PAKFILETYPE_BOS:
	case PAKFILETYPE_MPP:
	case PAKFILETYPE_MPG:
	case PAKFILETYPE_GAM:
		return true;
	default:
		return false;
	}
}

/* The lengths of a header that passed its checksum, checked against its type and the note. */
static bool s_headerIsSound(s8 device, u32 offset, const pakfileheader *h)
{
	const u32 bs = (u32)pakGetBlockSize(device);
	// A zero length must be refused because s_walk advances by filelen and would stay at the same
	// offset forever. A length that is no multiple of the block size would put the next header off
	// a block boundary.
	if (h->filelen == 0 || h->filelen % bs != 0 || !s_knownType(h->filetype)) {
		return false;
	}
	// Blanks may have any whole number of blocks, so they only have to end inside the note.
	if (h->filetype == PAKFILETYPE_BLANK) {
		return offset + h->filelen <= g_Paks[device].qvnumbytes;
	}
	const u32 bodylen = (u32)pakGetBodyLenByType(device, h->filetype);
	// Typed files must match exactly: a GAM header on the EEPROM has to say 160 and 176.
	if (h->bodylen != bodylen || h->filelen != pakGetAlignedFileLenByBodyLen(device, bodylen)) {
		return false;
	}
	// Only the terminator's header is ever written; its length may reach past the note.
	return h->filetype == PAKFILETYPE_TERMINATOR || offset + h->filelen <= g_Paks[device].qvnumbytes;
}

// [SECTION] device access

extern "C" s32 pakReadWriteBlock(s8 device, OSPfs *pfs, s32 file_no, u8 flag, u32 offset, u32 len, u8 *buffer)
{
	// The length is rounded up to whole blocks, so the buffer must be large enough for the rounded
	// size: a request for 107 bytes moves 112 on the EEPROM.
	len = pakAlign(device, len);
	if (device == PAK_EEPROM) {
		if (flag != 0 && flag != 1) {
			return PAKERR_EEPROMFLAG;
		}
		if (!g_PakHasEeprom) {
			return PAKERR_NOEEPROM;
		}
		// Alignment and range are checked before the offset is narrowed to a u8 block address,
		// where a larger number would wrap to another block.
		if (offset % EEPROM_BLOCK_SIZE != 0 || offset + len > EEPROM_IMAGE_SIZE) {
			return flag ? PAKERR_EEPROMWRITE : PAKERR_EEPROMREAD;
		}
		const u8 address = (u8)(offset / EEPROM_BLOCK_SIZE);
		if (flag == 0) {
			return osEepromLongRead(nullptr, address, buffer, (s32)len) == 0 ? PAKERR_OK : PAKERR_EEPROMREAD;
		}
		return osEepromLongWrite(nullptr, address, buffer, (s32)len) == 0 ? PAKERR_OK : PAKERR_EEPROMWRITE;
	}
	// Cyclic controller polling is held off during the pak transfer and resumed whatever the
	// result.
	joyDisableCyclicPolling();
	const s32 result = osPfsReadWriteFile(pfs, file_no, flag, (s32)offset, (s32)len, buffer);
	joyEnableCyclicPolling();
	return result;
}

// Reads one header, from the cache if possible. A device read passes through checksum,
// completeness and version before its lengths are judged, and each failure has its own code.
// s_walk stops at the first failure, so files behind a bad header are not reached.
extern "C" s32 pakReadHeaderAtOffset(s8 device, u32 offset, pakfileheader *header)
{
	const u32 bs = (u32)pakGetBlockSize(device);
	const s32 block = (s32)(offset / bs);
	if (offset % bs != 0 || (u32)block >= g_Paks[device].qvnumblocks) {
		return PAKERR_FATAL;
	}
	// A hit skips the checksum, completeness and version tests, since headers enter the cache
	// after passing them or straight from a finished write.
	const pakheadercache *cached = s_cacheFind(device, block);
	if (cached) {
		pakHeaderUnpack(cached->payload, header);
	} else {
		u8 bytes[32];
		const s32 r = pakReadWriteBlock(device, s_pfs(device), g_Paks[device].qvnoteindex, 0, offset, bs, bytes);
		if (r != PAKERR_OK) {
			return r == PAKERR_NOPAK ? PAKERR_NOPAK : PAKERR_FATAL;
		}
		pakHeaderUnpack(bytes, header);
		u16 sum[2];
		crcCalculateU16Pair(bytes + 8, bytes + 16, sum);
		if (sum[0] != header->headersum[0] || sum[1] != header->headersum[1]) {
			return PAKERR_HEADERCRC;
		}
		// pakWriteFileAtOffset sets this bit in its last transfer, so a clear bit under a valid
		// checksum means that a write stopped part way.
		if (!header->writecompleted) {
			return PAKERR_INCOMPLETE;
		}
		// The write path stamps version 1 under -forceversion and 0 otherwise, so files written in
		// one mode are refused in the other.
		if (header->version != (pakArgPresent("-forceversion") ? 1u : 0u)) {
			return PAKERR_VERSION;
		}
		// Storing is optional: if the cache is full or absent, the header just read from the
		// device is used as it is. After a successful store the lookup has to hit, so a miss
		// counts as an error.
		if (g_PakDebugPakCache && s_headerIsSound(device, offset, header) && s_cacheStore(device, block, bytes)) {
			cached = s_cacheFind(device, block);
			if (!cached) {
				return PAKERR_BADHEADER;
			}
			pakHeaderUnpack(cached->payload, header);
		}
	}
	// Cached headers are checked here too, because the note may have changed size since they were
	// stored.
	return s_headerIsSound(device, offset, header) ? PAKERR_OK : PAKERR_BADHEADER;
}

// [SECTION] directory

/* Calls fn for each header from offset 0 until fn returns nonzero, a header
 * fails to read (its result is returned), the terminator has been visited or
 * the note ends. */
template <typename Fn>
static s32 s_walk(s8 device, Fn fn)
{
	u32 offset = 0;
	while (offset < g_Paks[device].qvnumbytes) {
		pakfileheader h;
		const s32 r = pakReadHeaderAtOffset(device, offset, &h);
		if (r != PAKERR_OK) {
			return r;
		}
		// The callback also sees the terminator before the walk stops. Stopping early and reaching
		// the end both give PAKERR_OK, so callers pass their findings out through captured
		// variables.
		if (fn(offset, h) || h.filetype == PAKFILETYPE_TERMINATOR) {
			return PAKERR_OK;
		}
		offset += h.filelen;
	}
	return PAKERR_OK;
}

// Fills fileids with a list ended by 0, which is why no file may have id 0. The list is empty when
// the device is not ready.
extern "C" s32 pakGetFileIdsByType(s8 device, u32 filetypemask, u32 *fileids)
{
	fileids[0] = 0;
	const s32 ready = pak0f1167d8(device);
	if (ready != PAKERR_OK) {
		return ready;
	}
	s32 n = 0;
	const s32 r = s_walk(device, [&](u32, const pakfileheader &h) {
		// One slot is held back for the closing 0, so further matches are dropped once
		// PAK_MAX_FILEIDS - 1 ids are held.
		if ((filetypemask == PAKFILETYPE_ALL || (h.filetype & filetypemask)) && n < PAK_MAX_FILEIDS - 1) {
			fileids[n++] = h.fileid;
		}
		return false;
	});
	fileids[n] = 0;
	// Other read failures are reported as PAKERR_OK with the ids found before the bad header, so
	// success does not prove that the list is complete.
	return r == PAKERR_HEADERCRC || r == PAKERR_NOPAK ? r : PAKERR_OK;
}

// Returns the offset of the first file with this id, occupied or not. Offset 0 is a valid answer;
// -1 means the pak is missing, and PAK_OFFSET_NONE that the walk ended without a match, possibly
// at an unreadable header.
extern "C" s32 pakFindFile(s8 device, u32 fileid, pakfileheader *header)
{
	s32 found = PAK_OFFSET_NONE;
	const s32 r = s_walk(device, [&](u32 offset, const pakfileheader &h) {
		if (h.fileid != fileid) {
			return false;
		}
		if (header) {
			*header = h;
		}
		found = (s32)offset;
		return true;
	});
	return r == PAKERR_NOPAK ? -1 : found;
}

// Returns 1 only for a missing pak. If no terminator is reached, outlen is not written, so the
// caller must set it beforehand.
extern "C" s32 pakGetFilesystemLength(s8 device, u32 *outlen)
{
	const s32 r = s_walk(device, [&](u32 offset, const pakfileheader &h) {
		if (h.filetype == PAKFILETYPE_TERMINATOR) {
			*outlen = offset + h.filelen;
		}
		return false;
	});
	return r == PAKERR_NOPAK ? 1 : 0;
}

extern "C" s32 pakFindMaxFileId(s8 device)
{
	u32 ids[PAK_MAX_FILEIDS];
	if (pakGetFileIdsByType(device, PAKFILETYPE_ALL, ids) != PAKERR_OK) {
		return -1;
	}
	s32 max = 0;
	for (s32 i = 0; ids[i]; i++) {
		if ((s32)ids[i] > max) {
			max = (s32)ids[i];
		}
	}
	return max;
}

// Looks for room in blanks and behind the terminator. Free slots of the type are not counted here;
// pakSaveAtGuid looks for those itself.
extern "C" s32 pakCheckFileCanFitInNote(s8 device, u32 filetype, s32 *numspaces)
{
	const u32 needed = pakGetAlignedFileLenByBodyLen(device, (u32)pakGetBodyLenByType(device, filetype));
	s32 spaces = 0;
	u32 end = 0;
	bool ended = false;
	s_walk(device, [&](u32 offset, const pakfileheader &h) {
		// A blank counts as one space however many files of this length it could hold.
		if (h.filetype == PAKFILETYPE_BLANK && h.filelen >= needed) {
			spaces++;
		} else if (h.filetype == PAKFILETYPE_TERMINATOR) {
			end = offset + h.filelen;
			ended = true;
		}
		return false;
	});
	const s32 blanks = spaces;
	bool roomAtEnd = false;
	if (ended && end < g_Paks[device].qvnumbytes) {
		const u32 left = g_Paks[device].qvnumbytes - end;
		// The result asks for room for a whole largest file behind the terminator (256 bytes on
		// the EEPROM), while the count divides the same room by the length needed.
		roomAtEnd = left >= (u32)pakGetMaxFileSize(device);
		spaces += (s32)(left / needed);
	}
	if (numspaces) {
		*numspaces = spaces;
	}
	return blanks > 0 || roomAtEnd ? PAKERR_OK : PAKERR_NOSPACE;
}

extern "C" s32 pakCanFitCameraFileInPak(s8 device)
{
	// A camera file has 1184 body bytes, far above the EEPROM's 256-byte file limit.
	if (device == PAK_EEPROM) {
		return 0;
	}
	return pakCheckFileCanFitInNote(device, PAKFILETYPE_CAM, nullptr) == PAKERR_OK;
}

extern "C" s32 pakGetNumFreeCameraSpacesInPak(s8 device)
{
	if (device == PAK_EEPROM) {
		return 0;
	}
	s32 spaces = 0;
	pakCheckFileCanFitInNote(device, PAKFILETYPE_CAM, &spaces);
	return spaces;
}

// Ids have 7 bits and run round: after 127 comes 0, which is skipped because it ends id lists and
// asks pakWriteFileAtOffset for a fresh id, and then 1. The 256 tries go through the whole range
// at least twice, and the result is never 0.
u32 pakFreshFileId(s8 device)
{
	pak *p = &g_Paks[device];
	u32 id = 0;
	for (s32 tries = 0; tries < 256; tries++) {
		p->maxfileid++;
		id = p->maxfileid & 0x7f;
		if (id == 0) {
			continue;
		}
		const s32 at = pakFindFile(device, id, nullptr);
		if (at < 0 || at == PAK_OFFSET_NONE) {
			return id;
		}
	}
	return id ? id : 1;
}

// [SECTION] files

/* The offset of file fileid when it lies inside the note on a block boundary; else a result code. */
static s32 s_locate(s8 device, s32 fileid, u32 *offset, pakfileheader *header)
{
	const s32 at = pakFindFile(device, (u32)fileid, header);
	if (at == -1) {
		return PAKERR_NOPAK;
	}
	if (at != 0 && ((u32)at >= g_Paks[device].qvnumbytes || at % pakGetBlockSize(device) != 0)) {
		return PAKERR_BADOFFSET;
	}
	*offset = (u32)at;
	return PAKERR_OK;
}

// The value of bodylen picks the mode: 0 reads the whole body and checks its sum, a positive value
// reads that many bytes without a check, and -1 reads the full file with filler, even from a free
// slot. At most bodysize bytes reach the caller's buffer.
extern "C" s32 pakReadBodyAtGuid(s8 device, s32 fileid, u8 *body, s32 bodylen, u32 bodysize)
{
	if (pak0f1167d8(device) != PAKERR_OK) {
		return PAKERR_NOTREADY;
	}
	u32 offset = 0;
	pakfileheader h;
	s32 r = s_locate(device, fileid, &offset, &h);
	if (r != PAKERR_OK) {
		return r;
	}
	r = pakReadHeaderAtOffset(device, offset, &h);
	if (r != PAKERR_OK) {
		return r;
	}
	if (bodylen != -1 && !h.occupied) {
		return PAKERR_NODATA;
	}
	u32 needed;
	if (bodylen == -1) {
		needed = h.filelen;
	} else if (bodylen == 0 || (u32)bodylen == h.bodylen) {
		needed = PAK_HEADER_SIZE + h.bodylen;
	} else {
		needed = PAK_HEADER_SIZE + (u32)bodylen;
	}
	// Nothing past the file or the note is read.
	const u32 room = pakNoteBytes(device) - offset;
	needed = needed > h.filelen ? h.filelen : needed;
	needed = needed > room ? room : needed;

	u8 file[PAK_FILE_MAX];
	const u32 bs = (u32)pakGetBlockSize(device);
	const pakheadercache *cached = needed <= bs ? s_cacheFind(device, (s32)(offset / bs)) : nullptr;
	if (cached) {
		memcpy(file, cached->payload, bs);
	} else {
		r = pakReadWriteBlock(device, s_pfs(device), g_Paks[device].qvnoteindex, 0, offset, needed, file);
		if (r != PAKERR_OK) {
			return r == PAKERR_NOPAK ? PAKERR_NOPAK : PAKERR_FATAL;
		}
	}
	const u32 got = needed > PAK_HEADER_SIZE ? needed - PAK_HEADER_SIZE : 0;
	if (body) {
		memcpy(body, file + PAK_HEADER_SIZE, got < bodysize ? got : bodysize);
	}
	// Tested after the copy on purpose: with -1 the caller gets the old bytes of a free slot
	// together with PAKERR_NODATA, and pakSaveAtGuid compares against them.
	if (bodylen == -1 && !h.occupied) {
		return PAKERR_NODATA;
	}
	// The stored sum covers the whole body, so a read of a chosen length is returned unchecked.
	if (bodylen > 0) {
		return PAKERR_OK;
	}
	u16 sum[2];
	crcCalculateU16Pair(file + PAK_HEADER_SIZE, file + PAK_HEADER_SIZE + (h.bodylen < got ? h.bodylen : got), sum);
	return sum[0] == h.bodysum[0] && sum[1] == h.bodysum[1] ? PAKERR_OK : PAKERR_BODYCRC;
}

/* Lays out a file image: 16 header bytes (or 0x2b), the body, then the
 * body's first bytes again up to filelen; 0x2b throughout without data. */
static void s_layout(u8 *image, u32 filelen, u32 bodylen, const u8 *data)
{
	if (!data || bodylen == 0) {
		memset(image, 0x2b, filelen);
		return;
	}
	memset(image, 0x2b, PAK_HEADER_SIZE);
	// A 91-byte body in a 112-byte file ends at byte 106, and bytes 107-111 repeat data[0] to
	// data[4].
	for (u32 i = PAK_HEADER_SIZE; i < filelen; i++) {
		image[i] = data[(i - PAK_HEADER_SIZE) % bodylen];
	}
}

/* Writes bytes [from, to) of image at the file's offset in one device transfer. */
static s32 s_writeSpan(s8 device, u32 offset, const u8 *image, u32 from, u32 to)
{
	// Both ends must lie on block boundaries, because pakReadWriteBlock rounds the length up and
	// would otherwise write beyond the span.
	return pakReadWriteBlock(device, s_pfs(device), g_Paks[device].qvnoteindex, 1, offset + from, to - from,
		const_cast<u8 *>(image + from));
}

// Without newdata this makes a free slot: only the header block is written, with `occupied` clear.
// A fileid of 0 asks for a fresh id. olddata is the body the place holds now; if it is wrong,
// blocks that differ on the device are skipped and the file ends up mixed.
extern "C" s32 pakWriteFileAtOffset(s8 device, u32 offset, u32 filetype, const u8 *newdata, s32 bodylen,
	s32 *outfileid, const u8 *olddata, u32 fileid, u32 generation)
{
	const u32 bs = (u32)pakGetBlockSize(device);
	if (bodylen <= 0) {
		bodylen = pakGetBodyLenByType(device, filetype);
	}
	const u32 filelen = pakGetAlignedFileLenByBodyLen(device, (u32)bodylen);
	const bool hasdata = newdata != nullptr;
	// The note must hold every block written: the whole file with data, else its header block.
	const u32 reach = hasdata && filetype != PAKFILETYPE_BLANK ? filelen : bs;
	// These limits match the packed header fields (11 bits of body length, 12 of file length) and
	// the two stack images below.
	if (bodylen > 0x7ff || filelen >= PAK_FILE_MAX || offset % bs != 0 || offset + reach > pakNoteBytes(device)) {
		return PAKERR_FATAL;
	}

	const u32 id = fileid ? (fileid & 0x7f) : pakFreshFileId(device);
	pakfileheader h = {};
	h.filetype = filetype;
	h.bodylen = (u32)bodylen;
	h.filelen = filelen;
	h.deviceserial = g_Paks[device].serial & 0x1fff;
	h.fileid = id;
	h.generation = generation & 0x1ff;
	h.occupied = hasdata;
	h.version = pakArgPresent("-forceversion");
	if (outfileid) {
		*outfileid = (s32)id;
	}
	if (hasdata) {
		crcCalculateU16Pair(newdata, newdata + bodylen, h.bodysum);
	} else {
		h.bodysum[0] = h.bodysum[1] = 0xffff;
	}

	u8 image[PAK_FILE_MAX];
	u8 compare[PAK_FILE_MAX];
	s_layout(image, filelen, (u32)bodylen, newdata);
	s_layout(compare, filelen, (u32)bodylen, olddata);

	joyDisableCyclicPolling();
	// Pass 1: the header marked incomplete, then the body blocks that differ
	// from what the slot holds; neighbouring changed blocks go in one transfer.
	h.writecompleted = 0;
	s_sealHeader(&h, image);
	s32 r = PAKERR_OK;
	u32 spanfrom = 0;
	u32 spanto = bs;
	if (hasdata && filetype != PAKFILETYPE_BLANK) {
		// The pending span starts as the header block. An unchanged block flushes it and starts a
		// new one behind itself: with 16-byte blocks, no change at 16 and a change at 32 give the
		// transfers [0,16) and [32,48). The incomplete header thus reaches the device no later
		// than the first body block.
		for (u32 at = bs; at < filelen && r == PAKERR_OK; at += bs) {
			if (olddata && memcmp(image + at, compare + at, bs) == 0) {
				r = s_writeSpan(device, offset, image, spanfrom, spanto);
				spanfrom = spanto = at + bs;
				continue;
			}
			spanto = at + bs;
		}
	}
	// Writes what is still pending: the last run of changed blocks, or just the header block for a
	// blank or a free slot.
	if (r == PAKERR_OK && spanto > spanfrom) {
		r = s_writeSpan(device, offset, image, spanfrom, spanto);
	}
	// Pass 2: the header again, now complete.
	if (r == PAKERR_OK) {
		// Reached only when every body transfer succeeded. An interruption before this leaves a
		// header that reads as PAKERR_INCOMPLETE and never a complete one over a partial body.
		h.writecompleted = 1;
		s_sealHeader(&h, image);
		r = s_writeSpan(device, offset, image, 0, bs);
	}
	joyEnableCyclicPolling();

	if (r != PAKERR_OK) {
		// What the device holds is unknown now: no header comes from the cache.
		pakEmptyHeaderCache(device);
		return pakDeviceError(r);
	}
	if (g_PakDebugPakCache) {
		// The image now holds the completed header. Storing it also drops cached headers of files
		// that this one covers, for example when a blank replaces several.
		s_cacheStore(device, (s32)(offset / bs), image);
	}
	return PAKERR_OK;
}

// Returns 1 or 0, not a result code. The blank keeps the given total length, gets a fresh id and
// starts at generation 1.
extern "C" s32 pakWriteBlankFile(s8 device, u32 offset, const pakfileheader *header)
{
	if (header->filelen < PAK_HEADER_SIZE) {
		return 0;
	}
	return pakWriteFileAtOffset(device, offset, PAKFILETYPE_BLANK, nullptr, (s32)(header->filelen - PAK_HEADER_SIZE),
			   nullptr, nullptr, 0, 1)
		== PAKERR_OK;
}

// Saves by swapping slots. If file 5 is at offset 0 and free slot 9 at 176, the new body goes to
// 176 as file 5 with the next generation, and then offset 0 becomes free slot 9. The caller's id
// stays valid, but its offset moves.
extern "C" s32 pakSaveAtGuid(s8 device, s32 fileid, s32 filetype, const u8 *body, s32 *outfileid, const u8 *olddata)
{
	u32 offset = 0;
	pakfileheader h;
	s32 r = s_locate(device, fileid, &offset, &h);
	if (r != PAKERR_OK) {
		return r == PAKERR_NOPAK ? PAKERR_BADOFFSET : r;
	}
	if ((s32)h.filetype != filetype) {
		return PAKERR_WRONGTYPE;
	}

	u32 ids[PAK_MAX_FILEIDS];
	// The result can be ignored: on failure the list is empty or cut short, and finding no free
	// slot ends in PAKERR_NOROOM below.
	pakGetFileIdsByType(device, (u32)filetype, ids);
	s32 swapoffset = -1;
	pakfileheader swap = {};
	for (s32 i = 0; ids[i]; i++) {
		pakfileheader lh;
		const s32 at = pakFindFile(device, ids[i], &lh);
		if (at < 0 || at == PAK_OFFSET_NONE) {
			return PAKERR_NOPAK;
		}
		if (!lh.occupied && (s32)lh.fileid != fileid) {
			swapoffset = at;
			swap = lh;
			break;
		}
	}
	if (swapoffset < 0) {
		// Writing in place could lose the only copy; the caller reports the failure.
		sysLogPrintf(LOG_WARNING, "SAVE: no free slot of type %d to save file %d into", filetype, fileid);
		return PAKERR_NOROOM;
	}

	u8 compare[PAK_FILE_MAX];
	if (device == PAK_EEPROM) {
		// The slot's present bytes replace the caller's olddata, so only blocks that really differ
		// are written. PAKERR_NODATA is the usual answer, since the slot is free.
		r = pakReadBodyAtGuid(device, (s32)swap.fileid, compare, -1, sizeof(compare));
		olddata = r == PAKERR_OK || r == PAKERR_NODATA ? compare : nullptr;
	}
	r = pakWriteFileAtOffset(device, (u32)swapoffset, (u32)filetype, body, 0, outfileid, olddata, (u32)fileid,
		h.generation + 1);
	// Leaving here keeps the old file untouched at its own offset.
	if (r != PAKERR_OK) {
		return r;
	}
	// Until this write is done, both places carry the same id, and only the higher generation
	// marks the newer copy. Doing it before the save would leave a moment with no valid copy.
	return pakWriteFileAtOffset(device, offset, (u32)filetype, nullptr, 0, nullptr, nullptr, swap.fileid,
		h.generation);
}

// Deleting turns the file into a free slot of the same type and length with a fresh id. Only the
// header block is rewritten; the body bytes stay on the device.
extern "C" s32 pakDeleteFile(s8 device, s32 fileid)
{
	u32 offset = 0;
	pakfileheader h;
	const s32 r = s_locate(device, fileid, &offset, &h);
	if (r != PAKERR_OK) {
		return r;
	}
	return pakWriteFileAtOffset(device, offset, h.filetype, nullptr, (s32)h.bodylen, nullptr, nullptr, 0,
		h.generation + 1);
}

// [SECTION] note services

static bool s_eepromNote(s8 device, s32 *result)
{
	if (device != PAK_EEPROM) {
		return false;
	}
	*result = g_PakHasEeprom ? PAKERR_OK : PAKERR_NOEEPROM;
	return true;
}

extern "C" s32 pakInitPak(s8 device)
{
	s32 r;
	if (s_eepromNote(device, &r)) {
		return r;
	}
	joyDisableCyclicPolling();
	r = osPfsInitPak(nullptr, s_pfs(device), device, nullptr);
	joyEnableCyclicPolling();
	return r;
}

extern "C" s32 pakQueryNumNotes(s8 device, s32 *max_files, s32 *files_used)
{
	s32 r;
	if (s_eepromNote(device, &r)) {
		if (r == PAKERR_OK) {
			*max_files = 1;
			*files_used = 1;
		}
		return r;
	}
	return osPfsNumFiles(s_pfs(device), max_files, files_used);
}

extern "C" s32 pakQueryNumFreeBytes(s8 device, s32 *bytes_not_used)
{
	s32 r;
	if (s_eepromNote(device, &r)) {
		if (r == PAKERR_OK) {
			*bytes_not_used = 0;
		}
		return r;
	}
	return osPfsFreeBlocks(s_pfs(device), bytes_not_used);
}

extern "C" s32 pakQueryNoteState(s8 device, s32 file_no, paknotestate *note)
{
	s32 r;
	if (s_eepromNote(device, &r)) {
		if (r != PAKERR_OK) {
			return r;
		}
		if (file_no != 0) {
			return PAKERR_NONOTE;
		}
		note->file_size = EEPROM_IMAGE_SIZE;
		note->company_code = PAK_COMPANY_CODE;
		memcpy(note->game_name, g_PakNoteGameName, 15);
		note->game_name[15] = '\0';
		memcpy(note->ext_name, g_PakNoteExtName, 3);
		note->ext_name[3] = '\0';
		return PAKERR_OK;
	}
	OSPfsState state;
	r = osPfsFileState(s_pfs(device), file_no, &state);
	if (r == 0) {
		note->file_size = state.file_size;
		note->game_code = state.game_code;
		note->company_code = state.company_code;
		memcpy(note->ext_name, state.ext_name, sizeof(note->ext_name));
		memcpy(note->game_name, state.game_name, sizeof(note->game_name));
	}
	return r;
}

extern "C" s32 pakAllocateNote(s8 device, u16 company_code, u32 game_code, const u8 *game_name, const u8 *ext_name,
	s32 size, s32 *file_no)
{
	s32 r;
	if (s_eepromNote(device, &r)) {
		if (r == PAKERR_OK) {
			*file_no = 0;
		}
		return r;
	}
	return osPfsAllocateFile(s_pfs(device), company_code, game_code, const_cast<u8 *>(game_name),
		const_cast<u8 *>(ext_name), size, file_no);
}

extern "C" s32 pakFindNote(s8 device, u16 company_code, u32 game_code, const u8 *game_name, const u8 *ext_name,
	s32 *file_no)
{
	s32 r;
	if (s_eepromNote(device, &r)) {
		if (r == PAKERR_OK) {
			*file_no = 0;
		}
		return r;
	}
	return osPfsFindFile(s_pfs(device), company_code, game_code, const_cast<u8 *>(game_name),
		const_cast<u8 *>(ext_name), file_no);
}

extern "C" s32 pakDeleteGameNote3(s8 device, u16 company_code, u32 game_code, const u8 *game_name,
	const u8 *ext_name)
{
	s32 r;
	if (s_eepromNote(device, &r)) {
		return r;
	}
	return osPfsDeleteFile(s_pfs(device), company_code, game_code, const_cast<u8 *>(game_name),
		const_cast<u8 *>(ext_name));
}

// Refreshes the note and page figures only while PAKFLAG_USAGESTALE is set. The flag is cleared at
// the very end, so a failed query is tried again on the next call.
extern "C" s32 pakQueryTotalUsage(s8 device)
{
	pak *p = &g_Paks[device];
	if (!(p->flags & PAKFLAG_USAGESTALE)) {
		return 1;
	}
	s32 total = 0;
	s32 used = 0;
	if (!pakHandleResult(pakQueryNumNotes(device, &total, &used), device, 1, __LINE__)) {
		return 0;
	}
	p->notestotal = total;
	p->notesused = used;
	s32 freebytes = 0;
	if (!pakHandleResult(pakQueryNumFreeBytes(device, &freebytes), device, 1, __LINE__)) {
		return 0;
	}
	p->pakdata.pagesfree = (u8)((freebytes + 255) / 256);
	u32 pages = 0;
	for (s32 i = 0; i < 16; i++) {
		// An unreadable entry is marked unused and the loop goes on. On the EEPROM, entries 1-15
		// answer PAKERR_NONOTE, which leaves the device state alone.
		p->pakdata.notesinuse[i] = pakHandleResult(pakQueryNoteState(device, i, &p->pakdata.notes[i]), device, 1,
			__LINE__);
		if (p->pakdata.notesinuse[i]) {
			pages += (p->pakdata.notes[i].file_size + 255) / 256;
		}
	}
	p->pakdata.pagesused = (u16)pages;
	p->flags &= (u8)~PAKFLAG_USAGESTALE;
	return 1;
}

// Sets the sizes that bound header reads and walks. The EEPROM's 2048 bytes give 128 blocks, 8
// pages and, as 2048 / 7168 rounds down, 0 notes. A failed query leaves the earlier sizes in
// place.
extern "C" void pakQueryQvSize(s8 device)
{
	pak *p = &g_Paks[device];
	paknotestate note = {};
	if (pakQueryNoteState(device, p->qvnoteindex < 0 ? 0 : p->qvnoteindex, &note) != PAKERR_OK) {
		return;
	}
	p->qvnumbytes = note.file_size;
	p->qvnumblocks = note.file_size / (u32)pakGetBlockSize(device);
	p->qvnumpages = note.file_size / 256;
	p->qvnumnotes = (u8)(note.file_size / 7168);
}

extern "C" s32 pakQueryNumFreePages(s8 device)
{
	s32 freebytes = 0;
	pakQueryNumFreeBytes(device, &freebytes);
	return freebytes / 256;
}

extern "C" s32 pakGetNumPagesRequired(void)
{
	// 28 pages of 256 bytes are 7168, the note size pakQueryQvSize divides by.
	return 28;
}

// Returns 0 on success, 1 when the pak is not ready or full, and 2 when the query failed. The
// pointer leads into g_Paks, so later refreshes change what the caller sees.
extern "C" s32 pak0f1168c4(s8 device, struct pakdata **outpakdata)
{
	if (!mempakIsReadyOrFull(device)) {
		return 1;
	}
	if (!pakQueryTotalUsage(device)) {
		return 2;
	}
	*outpakdata = &g_Paks[device].pakdata;
	return 0;
}

extern "C" s32 pakDeleteGameNote(s8 device, u16 companycode, u32 gamecode, const u8 *gamename, const u8 *extname)
{
	if (!mempakIsReadyOrFull(device)) {
		return 1;
	}
	if (!pakHandleResult(pakDeleteGameNote3(device, companycode, gamecode, gamename, extname), device, 1,
			__LINE__)) {
		return 2;
	}
	g_Paks[device].flags |= PAKFLAG_USAGESTALE;
	return 0;
}

extern "C" s32 pakResizeNote(s8 device, s32 numpages)
{
	pak *p = &g_Paks[device];
	if (device == PAK_EEPROM) {
		return 0;
	}
	const s32 r = osPfsReSizeFile(s_pfs(device), PAK_COMPANY_CODE, 0, g_PakNoteGameName, g_PakNoteExtName,
		numpages * 256);
	if (!pakHandleResult(r, device, 1, __LINE__)) {
		return 0;
	}
	const u32 bytes = (u32)numpages * 256;
	if (p->qvnoteindex >= 0 && p->qvnoteindex < 16) {
		p->pakdata.notes[p->qvnoteindex].file_size = bytes;
	}
	// Uses the old qvnumpages and so must run before it is replaced: growing from 28 to 30 pages
	// takes 2 from the free count and adds 2 to the used count.
	p->pakdata.pagesfree = (u16)(p->pakdata.pagesfree + p->qvnumpages - (u32)numpages);
	p->pakdata.pagesused = (u16)(p->pakdata.pagesused - p->qvnumpages + (u32)numpages);
	p->qvnumbytes = bytes;
	p->qvnumblocks = bytes / (u32)pakGetBlockSize(device);
	p->qvnumpages = (u32)numpages;
	return 1;
}

extern "C" s32 pakRepair(s8 device)
{
	pak *p = &g_Paks[device];
	if (p->state == PAKSTATE_ERROR_DEVICE || p->state == PAKSTATE_ERROR_DEVICE_SHOWN) {
		return 0;
	}
	joyDisableCyclicPolling();
	// The EEPROM has no osPfs checker; the 1 makes it take the failure path.
	const s32 r = device == PAK_EEPROM ? 1 : osPfsChecker(s_pfs(device));
	joyEnableCyclicPolling();
	if (r == 0) {
		// A repaired pak goes back to probing and is not declared ready here.
		p->state = PAKSTATE_PROBE;
		return 1;
	}
	p->state = PAKSTATE_FAILED;
	return 0;
}

// [SECTION] flags and names

extern "C" void pakSetBitflag(u32 flagnum, u8 *bytes, s32 set)
{
	// Flag 10 is bit 2 of byte 1, giving the mask 4.
	const u8 mask = (u8)(1 << (flagnum % 8));
	if (set) {
		bytes[flagnum / 8] |= mask;
	} else {
		bytes[flagnum / 8] &= (u8)~mask;
	}
}

extern "C" s32 pakHasBitflag(u32 flagnum, const u8 *bytes)
{
	return (bytes[flagnum / 8] >> (flagnum % 8)) & 1;
}

extern "C" void pakClearAllBitflags(u8 *bytes)
{
	// Covers flags 0-78, so the array needs at least 10 bytes; bit 7 of the tenth byte is left as
	// it was.
	for (u32 i = 0; i <= 78; i++) {
		pakSetBitflag(i, bytes, 0);
	}
}

// Code 0 or len input codes end the text. Up to len characters are written and then a zero, so dst
// needs len + 1 bytes.
extern "C" void pakTovanFontCodeToAscii(const u8 *src, char *dst, s32 len)
{
	s32 n = 0;
	for (s32 i = 0; i < len && n < len; i++) {
		const char *text = src[i] > 65 ? "*" : g_TovanFontCodeMap[src[i]];
		if (src[i] == 0) {
			break;
		}
		for (const char *c = text; *c && n < len; c++) {
			// A double quote comes out as two single quotes. The second has its own length test,
			// because the first may have taken the last place.
			if (*c == '"') {
				dst[n++] = '\'';
				if (n < len) {
					dst[n++] = '\'';
				}
			} else {
				dst[n++] = *c;
			}
		}
	}
	dst[n] = '\0';
}
