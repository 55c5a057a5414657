/*
 * Random character commands through bodyAllocateChr on the fixture stage:
 * every field of the command (pad, body, head, spawn flags, presets,
 * flags) comes from the input, with the cheats and difficulty that change
 * its path. Whatever the numbers, nothing is read out of range; created
 * characters are removed again so the slots keep turning over.
 */
#include <stdint.h>
#include <string.h>

#include "chrstage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static qvtest::ChrStage *stage = new qvtest::ChrStage(6);
	if (size < 1) {
		return 0;
	}
	const u8 mode = data[0];
	data++;
	size--;
	qvtest::chrStageCheats().clear();
	if (mode & 1) {
		qvtest::chrStageCheats().insert(10);
	}
	if (mode & 2) {
		qvtest::chrStageCheats().insert(16);
	}
	if (mode & 4) {
		qvtest::chrStageCheats().insert(7);
	}
	qvtest::chrStageDifficulty() = (mode >> 3) & 3;
	bodiesReset(0);

	while (size >= sizeof(packedchr)) {
		packedchr c;
		memcpy(&c, data, sizeof(c));
		data += sizeof(c);
		size -= sizeof(c);
		c.padnum %= 8; // pads 0-4 exist; 5-7 lie outside the file
		chrdata *chr = bodyAllocateChr(0, &c, 0);
		(void)bodyTinyModeExtraChrCountForPacked(&c);
		if (chr && chr->prop) {
			RoomNum rooms[8] = {chr->prop->rooms[0], -1};
			chr0f021fa8(chr, &chr->prop->pos, rooms);
			chr0f0220ec(chr, 4, c.flags & 1);
			if (chrsGetNumFree() < 3 || (c.flags2 & 1)) {
				prop *p = chr->prop;
				chrRemove(p, 1);
				propFree(p);
			}
		}
	}
	for (s32 i = 0; i < g_NumChrSlots; i++) {
		if (g_ChrSlots[i].chrnum >= 0 && g_ChrSlots[i].prop) {
			prop *p = g_ChrSlots[i].prop;
			chrRemove(p, 1);
			propFree(p);
		}
	}
	return 0;
}
