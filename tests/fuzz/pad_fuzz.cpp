/*
 * Pad and cover reading over arbitrary pads files: every pad number around
 * the file's count unpacked with all fields, edited in place and its centre
 * taken; every cover unpacked. Nothing may read or write outside the data.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/pad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<uint8_t> file(data, data + size);
	padsSetFile(file.data(), (u32)file.size());
	std::vector<u16> flags(g_PadsFile ? (size_t)(g_PadsFile->numcovers > 0 && g_PadsFile->numcovers < 100000 ? g_PadsFile->numcovers : 0) : 0);
	std::vector<s32> rooms(flags.size());
	g_CoverFlags = flags.data();
	g_CoverRooms = rooms.data();
	if (g_PadsFile && flags.size() != (size_t)(g_PadsFile->numcovers > 0 ? g_PadsFile->numcovers : 0)) {
		g_CoverFlags = nullptr;
		g_CoverRooms = nullptr;
	}
	const s32 n = g_PadsFile ? (g_PadsFile->numpads < 4096 ? g_PadsFile->numpads : 4096) : 0;
	for (s32 i = -1; i <= n; i++) {
		pad p;
		padUnpack(i, 0x1fe, &p);
		coord c;
		padGetCentre(i, &c);
		padCopyBboxFromPad(i, &p);
		padSetFlag(i, 0x400);
		padRotateForDoor(i);
	}
	for (s32 i = -1; g_PadsFile && i <= (s32)flags.size(); i++) {
		cover cv;
		coverUnpack(i, &cv);
		coverSetInUse(i, 1);
	}
	padsSetFile(nullptr, 0);
	g_CoverFlags = nullptr;
	g_CoverRooms = nullptr;
	return 0;
}
