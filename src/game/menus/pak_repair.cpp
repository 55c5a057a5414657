/*
 * Creation and repair of the pak file system: the slot allocator, the
 * initial free slots per kind, a new empty file system, blanking a damaged
 * area and the three-pass repair.
 *
 * Repair undoes what an interrupted write leaves: a header whose
 * `writecompleted` bit is clear (pass 1 of a write) becomes a blank, and two
 * complete copies of one id (a save stopped between writing the new copy
 * and freeing the old slot) keep the higher generation. Files of a foreign
 * file system (another serial than the majority) become blanks. A version
 * mismatch, a header it cannot classify or a write it cannot complete make
 * the result -1: the caller recreates the file system.
 */
#include <string.h>

#include "pak_local.h"
#include "lib/rng.h"
#include "system.h"

/* Pass 1 remembers at most this many headers, pass 3 this many serials. */
#define REPAIR_MAX_SEEN 50
#define REPAIR_MAX_SERIALS 101

extern "C" s32 pak0f118674(s8 device, u32 filetype, s32 *outfileid)
{
	const s32 ready = pak0f1167d8(device);
	if (ready != PAKERR_OK) {
		return ready;
	}
	const u32 bs = (u32)pakGetBlockSize(device);
	const u32 needed = pakGetAlignedFileLenByBodyLen(device, (u32)pakGetBodyLenByType(device, filetype));
	pak *p = &g_Paks[device];

	u32 offset = 0;
	bool found = false;
	bool atterminator = false;
	u32 blanklen = 0;
	while (offset < p->qvnumbytes) {
		pakfileheader h;
		const s32 r = pakReadHeaderAtOffset(device, offset, &h);
		if (r == PAKERR_NOPAK) {
			return PAKERR_NOPAK;
		}
		if (r != PAKERR_OK) {
			offset += bs;
			continue;
		}
		if (h.filetype == PAKFILETYPE_TERMINATOR) {
			if (offset + needed > p->qvnumbytes - 32) {
				return PAKERR_NOROOM;
			}
			found = atterminator = true;
			break;
		}
		// A blank shorter than the new file is passed over: the file after it must stay whole.
		if (h.filetype == PAKFILETYPE_BLANK && h.filelen >= needed) {
			found = true;
			blanklen = h.filelen;
			break;
		}
		offset += h.filelen;
	}
	if (!found) {
		if (offset >= p->qvnumbytes) {
			p->type = PAKTYPE_MEMORY;
			p->state = PAKSTATE_ERROR_FULL;
			return PAKERR_FATAL;
		}
		return PAKERR_NOROOM;
	}

	s32 r = pakWriteFileAtOffset(device, offset, filetype, nullptr, 0, outfileid, nullptr, 0, 1);
	if (r != PAKERR_OK) {
		return pakDeviceError(r);
	}
	const u32 rest = offset + needed;
	if (atterminator) {
		r = pakWriteFileAtOffset(device, rest, PAKFILETYPE_TERMINATOR, nullptr, 0, nullptr, nullptr, 0, 1);
		return r == PAKERR_OK ? PAKERR_OK : pakDeviceError(r);
	}
	// The rest of the blank stays a blank of exactly its length: a scan for
	// the next header could meet an old header inside the blank and bring
	// it back as a second copy of a live id.
	if (blanklen > needed) {
		pakfileheader restblank = {};
		restblank.filelen = blanklen - needed;
		if (!pakWriteBlankFile(device, rest, &restblank)) {
			return PAKERR_FATAL;
		}
	}
	return PAKERR_OK;
}

extern "C" s32 pakCreateInitialFiles(s8 device)
{
	static const u32 kinds[] = { PAKFILETYPE_BOS, PAKFILETYPE_CAM, PAKFILETYPE_MPP, PAKFILETYPE_MPG, PAKFILETYPE_GAM };
	s32 wanted[] = { 2, 3, 5, 5, 5 };

	u32 ids[PAK_MAX_FILEIDS];
	if (pakGetFileIdsByType(device, PAKFILETYPE_ALL, ids) != PAKERR_OK) {
		return 0;
	}
	for (s32 i = 0; ids[i]; i++) {
		pakfileheader h;
		const s32 at = pakFindFile(device, ids[i], &h);
		if (at < 0 || at == PAK_OFFSET_NONE) {
			return 0;
		}
		for (s32 k = 0; k < 5; k++) {
			if (h.filetype == kinds[k]) {
				wanted[k]--;
			}
		}
	}
	for (s32 k = 0; k < 5; k++) {
		if (kinds[k] == PAKFILETYPE_CAM && device == PAK_EEPROM) {
			continue;
		}
		for (; wanted[k] > 0; wanted[k]--) {
			s32 id;
			const s32 r = pak0f118674(device, kinds[k], &id);
			if (r == PAKERR_NOROOM) {
				return 1;
			}
			if (r != PAKERR_OK) {
				return 0;
			}
		}
	}
	return 1;
}

extern "C" s32 pakGenerateSerial(s8 device)
{
	if (device == PAK_EEPROM) {
		return 2986;
	}
	const u32 random = 16 + rngRandom() % 496;
	return (s32)((random ^ osGetCount() ^ g_Paks[device].seed) & 0x1fff);
}

extern "C" s32 pakCreateFilesystem(s8 device)
{
	pak *p = &g_Paks[device];
	p->maxfileid = 16;
	p->serial = (u32)pakGenerateSerial(device);
	pakEmptyHeaderCache(device);
	if (pakWriteFileAtOffset(device, 0, PAKFILETYPE_TERMINATOR, nullptr, 0, nullptr, nullptr, 0, 1) != PAKERR_OK) {
		return -1;
	}
	// Whatever followed the old file system must not read as a header.
	u8 block[32];
	for (u8 &b : block) {
		b = (u8)rngRandom();
	}
	const u32 at = pakGetAlignedFileLenByBodyLen(device, (u32)pakGetBodyLenByType(device, PAKFILETYPE_TERMINATOR));
	const s32 r = pakReadWriteBlock(device, device == PAK_EEPROM ? nullptr : &g_Pfses[device], p->qvnoteindex, 1,
		at, (u32)pakGetBlockSize(device), block);
	return r == PAKERR_OK ? (s32)p->serial : -1;
}

extern "C" s32 pakRepairAsBlank(s8 device, u32 *offsetptr, const pakfileheader *header)
{
	const u32 bs = (u32)pakGetBlockSize(device);
	const u32 start = *offsetptr;
	u32 pos = start + (header ? header->filelen : 0);
	pos = (pos + bs - 1) / bs * bs;
	const u32 end = g_Paks[device].qvnumbytes;
	for (;; pos += bs) {
		if (pos >= end) {
			return pakWriteFileAtOffset(device, start, PAKFILETYPE_TERMINATOR, nullptr, 0, nullptr, nullptr, 0, 1)
				== PAKERR_OK;
		}
		if (device != PAK_EEPROM && pos - start > (u32)pakGetMaxFileSize(device)) {
			return 0;
		}
		pakfileheader h;
		const s32 r = pakReadHeaderAtOffset(device, pos, &h);
		if (r == PAKERR_NOPAK) {
			return 0;
		}
		if (r == PAKERR_OK && pos > start && h.filetype != PAKFILETYPE_BLANK) {
			break;
		}
	}
	pakfileheader blank = {};
	blank.filelen = pos - start;
	const s32 ok = pakWriteBlankFile(device, start, &blank);
	*offsetptr = pos;
	return ok;
}

namespace {

struct seenfile {
	u32 offset;
	pakfileheader header;
};

/* Pass 1: blanks incomplete and damaged areas and duplicate ids. 0 done, 1 no pak, -1 recreate. */
s32 s_repairPass1(s8 device)
{
	seenfile seen[REPAIR_MAX_SEEN];
	s32 numseen = 0;
	const u32 end = g_Paks[device].qvnumbytes;
	u32 offset = 0;
	// Every round either ends the pass or moves forwards by at least a block.
	for (u32 rounds = 0; offset < end && rounds <= g_Paks[device].qvnumblocks * 2 + 2; rounds++) {
		pakfileheader h;
		const s32 r = pakReadHeaderAtOffset(device, offset, &h);
		if (r == PAKERR_NOPAK) {
			return 1;
		}
		if (r == PAKERR_HEADERCRC || r == PAKERR_INCOMPLETE) {
			// Either a blank now reaches the next file, or a terminator stands here.
			if (!pakRepairAsBlank(device, &offset, r == PAKERR_INCOMPLETE ? &h : nullptr)) {
				return -1;
			}
			continue;
		}
		if (r != PAKERR_OK) {
			return -1;
		}
		if (h.filetype == PAKFILETYPE_TERMINATOR) {
			return 0;
		}
		// Files after a blank need the same checks: the pass goes on past it.
		if (h.filetype == PAKFILETYPE_BLANK) {
			offset += h.filelen;
			continue;
		}
		if (offset + h.filelen >= end) {
			return pakWriteFileAtOffset(device, offset, PAKFILETYPE_TERMINATOR, nullptr, 0, nullptr, nullptr, 0, 1)
					== PAKERR_OK
				? 0
				: -1;
		}
		s32 dup = -1;
		for (s32 i = 0; i < numseen; i++) {
			if (seen[i].header.fileid == h.fileid) {
				dup = i;
				break;
			}
		}
		if (dup >= 0 && h.generation < seen[dup].header.generation) {
			if (!pakRepairAsBlank(device, &offset, &h)) {
				return -1;
			}
			continue;
		}
		if (dup >= 0) {
			u32 earlier = seen[dup].offset;
			if (!pakRepairAsBlank(device, &earlier, &seen[dup].header)) {
				return -1;
			}
			seen[dup] = seen[--numseen];
		}
		if (numseen >= REPAIR_MAX_SEEN) {
			// More files than a sound file system can hold: a damaged or foreign image.
			return -1;
		}
		seen[numseen].offset = offset;
		seen[numseen].header = h;
		numseen++;
		offset += h.filelen;
	}
	return offset < end ? -1 : 0;
}

} // namespace

extern "C" s32 pakRepairFilesystem(s8 device)
{
	pak *p = &g_Paks[device];
	p->serial = 0xbaba;
	pakEmptyHeaderCache(device);

	const s32 pass1 = s_repairPass1(device);
	if (pass1 == 1) {
		return 1;
	}
	bool failed = pass1 < 0;

	// Pass 2: the file system must now read from offset 0 to its terminator.
	if (!failed) {
		u32 offset = 0;
		bool terminated = false;
		while (offset < p->qvnumbytes) {
			pakfileheader h;
			const s32 r = pakReadHeaderAtOffset(device, offset, &h);
			if (r == PAKERR_VERSION) {
				failed = true;
				break;
			}
			if (r != PAKERR_OK) {
				return 1;
			}
			if (offset == 0 && h.filetype != PAKFILETYPE_BLANK) {
				p->serial = h.deviceserial;
				if (h.filetype == PAKFILETYPE_TERMINATOR) {
					return 0;
				}
			}
			if (h.filetype == PAKFILETYPE_TERMINATOR) {
				terminated = true;
				break;
			}
			offset += h.filelen;
		}
		if (!failed && !terminated) {
			return 1;
		}
	}

	// Pass 3: the majority serial wins; files of other file systems become blanks.
	if (!failed) {
		u32 serials[REPAIR_MAX_SERIALS];
		s32 counts[REPAIR_MAX_SERIALS];
		s32 numserials = 0;
		const auto countSerials = [&](void) -> bool {
			u32 offset = 0;
			while (offset < p->qvnumbytes) {
				pakfileheader h;
				if (pakReadHeaderAtOffset(device, offset, &h) != PAKERR_OK) {
					return false;
				}
				if (h.filetype != PAKFILETYPE_BLANK) {
					s32 i = 0;
					while (i < numserials && serials[i] != h.deviceserial) {
						i++;
					}
					if (i == numserials) {
						if (numserials >= REPAIR_MAX_SERIALS) {
							return false;
						}
						serials[numserials] = h.deviceserial;
						counts[numserials++] = 0;
					}
					counts[i]++;
				}
				if (h.filetype == PAKFILETYPE_TERMINATOR) {
					return true;
				}
				offset += h.filelen;
			}
			return true;
		};
		if (!countSerials()) {
			failed = true;
		} else if (numserials < 2) {
			p->serial = numserials ? serials[0] : 0;
		} else {
			s32 best = 0;
			for (s32 i = 1; i < numserials; i++) {
				if (counts[i] > counts[best]) {
					best = i;
				}
			}
			p->serial = serials[best];
			u32 offset = 0;
			while (offset < p->qvnumbytes) {
				pakfileheader h;
				if (pakReadHeaderAtOffset(device, offset, &h) != PAKERR_OK) {
					failed = true;
					break;
				}
				if (h.filetype == PAKFILETYPE_TERMINATOR) {
					break;
				}
				if (h.filetype != PAKFILETYPE_BLANK && h.deviceserial != p->serial && !pakWriteBlankFile(device, offset, &h)) {
					failed = true;
					break;
				}
				offset += h.filelen;
			}
		}
	}

	if (failed) {
		return -1;
	}
	if (device == PAK_EEPROM || p->serial != 0) {
		return 0;
	}
	p->serial = (u32)pakGenerateSerial(device);
	return -1;
}
