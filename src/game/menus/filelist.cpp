/*
 * Per-type lists of the stored files on every device, kept current while
 * the file menus are open: devices are scanned in the order 4, 0, 1, 2, 3,
 * the first free slot of a type is never offered (the pak layer swaps
 * through it when saving), and a device still starting is read again five
 * ticks later.
 */
#include <string.h>

#include "game/filemgr.h"
#include "game/pak.h"
#include "lib/joy.h"
#include "system.h"

extern "C" {

filelist *g_FileLists[FILELIST_MAX];
s32 g_FilelistKnownPlugCounts[5];
// One request per list type, raised by the file manager after writes and saves. filelistsTick()
// rebuilds the lists of that type and then drops the requests.
s32 g_FilelistRefreshRequests[4];

} // extern "C"

namespace {

filelist s_Lists[FILELIST_MAX];
bool s_ListsActive;
bool s_TickedOnce;

const s8 s_ScanOrder[5] = {4, 0, 1, 2, 3};

s32 s_displayPosition(s32 device)
{
	return device == PAK_EEPROM ? 0 : device + 1;
}

u32 s_pakTypeOf(u32 listtype)
{
	static const u32 types[] = {PAKFILETYPE_GAM, PAKFILETYPE_MPG, PAKFILETYPE_MPP, PAKFILETYPE_CAM};
	return listtype < 4 ? types[listtype] : 0;
}

} // namespace

extern "C" {

void filelistCreate(s32 listnum, u32 filetype)
{
	if (listnum < 0 || listnum >= FILELIST_MAX || filetype > FILETYPE_CAMERA) {
		return;
	}
	// A slot already in use keeps its old entries when its type changes; they are replaced when
	// the countdown of 1 set below runs out on the next tick.
	if (!g_FileLists[listnum]) {
		memset(&s_Lists[listnum], 0, sizeof(s_Lists[listnum]));
		g_FileLists[listnum] = &s_Lists[listnum];
	}
	g_FileLists[listnum]->filetype = (u8)filetype;
	g_FileLists[listnum]->timeuntilupdate = 1;
	if (!s_ListsActive) {
		s_ListsActive = true;
		s_TickedOnce = false;
		joySetPfsPollInterval(3);
	}
}

s32 filelistFindOrCreate(u32 filetype)
{
	for (s32 i = 0; i < FILELIST_MAX; i++) {
		if (g_FileLists[i] && g_FileLists[i]->filetype == filetype) {
			return i;
		}
	}
	for (s32 i = 0; i < FILELIST_MAX; i++) {
		if (!g_FileLists[i]) {
			filelistCreate(i, filetype);
			return i;
		}
	}
	return -1;
}

void filelistInvalidatePak(s8 device)
{
	if (device >= 0 && device < 5) {
		g_FilelistKnownPlugCounts[device] = -1;
	}
}

void filelistUpdate(filelist *list)
{
	struct found {
		u32 fileid;
		s8 device;
	};
	found files[5 * PAK_MAX_FILEIDS];
	s32 numfound = 0;
	const u32 paktype = s_pakTypeOf(list->filetype);

	list->numdevices = 0;
	memset(list->devicestartindexes, -1, sizeof(list->devicestartindexes));

	// Scan order equals display order, so the files of one device stay adjacent in the list and a
	// single start index per device is enough.
	for (s8 device : s_ScanOrder) {
		list->unk305[device] = 0;
		u32 ids[PAK_MAX_FILEIDS];
		const s32 r = pakGetFileIdsByType(device, paktype, ids);
		if (r != PAKERR_OK) {
			list->spacesfree[device] = -1;
			if (r == PAKERR_INITIALISING) {
				// Set after filelistsTick() has already counted down for this tick, so the full 5
				// survives.
				list->timeuntilupdate = 5;
			}
			continue;
		}
		for (s32 i = 0; i < PAK_MAX_FILEIDS && ids[i]; i++) {
			files[numfound++] = {ids[i], device};
		}
		list->spacesfree[device] = list->filetype == FILETYPE_CAMERA ? (s8)pakGetNumFreeCameraSpacesInPak(device) : 0;
		list->deviceguids[device].fileid = 0;
		list->deviceguids[device].deviceserial = pakGetSerial(device);
	}

	list->numfiles = 0;
	bool warned = false;
	for (s32 i = 0; i < numfound; i++) {
		const s8 device = files[i].device;
		filelistfile *entry = &list->files[list->numfiles < FILELIST_MAX_FILES ? list->numfiles : 0];
		char name[16] = {};
		const s32 r = pakReadBodyAtGuid(device, (s32)files[i].fileid, (u8 *)name, 16, sizeof(name));
		if (r == PAKERR_OK) {
			// A full list still walks the remaining ids, because the empty slots among them count
			// towards the free spaces below.
			if (list->numfiles >= FILELIST_MAX_FILES) {
				if (!warned) {
					sysLogPrintf(LOG_WARNING, "SAVE: a file list keeps %d files; the rest are not shown",
						FILELIST_MAX_FILES);
					warned = true;
				}
				continue;
			}
			entry->fileid = (s32)files[i].fileid;
			entry->deviceserial = pakGetSerial(device);
			memcpy(entry->name, name, sizeof(entry->name));
			const s32 pos = s_displayPosition(device);
			if (list->devicestartindexes[pos] < 0) {
				list->devicestartindexes[pos] = (s8)list->numfiles;
				list->numdevices++;
			}
			list->numfiles++;
		} else if (r == PAKERR_NODATA) {
			list->unk305[device]++;
			// In a list other than a camera list, empty slots with ids 5, 6 and 7 work out so: 5
			// is skipped, 6 becomes the device's guid with one space free, and 7 raises the spaces
			// to 2.
			if (list->unk305[device] >= 2) {
				if (list->spacesfree[device] == 0) {
					list->deviceguids[device].fileid = (s32)files[i].fileid;
				}
				list->spacesfree[device]++;
			}
		}
	}
}

void filelistsTick(void)
{
	// Known counts of -1 make the comparison below see a change, so lists are filled on the first
	// tick after they become active.
	if (!s_TickedOnce) {
		s_TickedOnce = true;
		for (s32 &c : g_FilelistKnownPlugCounts) {
			c = -1;
		}
	}
	bool refreshall = false;
	for (s8 d = 0; d < 5; d++) {
		if (pak0f1167d8(d) != 0) {
			const s32 count = pakGetPlugCount(d);
			// A device skipped by the test above keeps its known count, so a change meanwhile is
			// noticed once that test passes.
			if (count != g_FilelistKnownPlugCounts[d]) {
				g_FilelistKnownPlugCounts[d] = count;
				refreshall = true;
			}
		}
	}
	for (filelist *list : g_FileLists) {
		if (!list) {
			continue;
		}
		list->updatedthisframe = 0;
		bool refresh = refreshall;
		if (list->timeuntilupdate) {
			list->timeuntilupdate--;
			refresh |= list->timeuntilupdate == 0;
		}
		refresh |= list->filetype < 4 && g_FilelistRefreshRequests[list->filetype] != 0;
		if (refresh) {
			filelistUpdate(list);
			list->updatedthisframe = 1;
		}
	}
	// Cleared after the loop, so that two lists of the same type both see the request.
	memset(g_FilelistRefreshRequests, 0, sizeof(g_FilelistRefreshRequests));
}

void func0f110bf8(void)
{
	for (filelist *&list : g_FileLists) {
		// Storage stays in s_Lists; the next filelistCreate() zeroes the slot it takes and has the
		// plug counts reset.
		list = nullptr;
	}
	s_ListsActive = false;
}

} // extern "C"
