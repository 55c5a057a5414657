/*
 * Random bytes as a stage AI list: checked as the stage loader checks one,
 * then run for a few ticks on a fixture character beside a second one,
 * with the pre-emption bits and special lists the first byte chooses.
 * Whatever the bytes, nothing is read outside the list, no run outlasts the
 * step limit, and a refused list idles.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "chrstage.h"
#include "game/chrai.h"
#include "game/setup.h"
#include "lib/ailist.h"
#include "lib/vars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static qvtest::ChrStage *stage = new qvtest::ChrStage(4);
	static chrdata *self = nullptr;
	static chrdata *other = nullptr;
	if (!self) {
		qvtest::chrStageDifficulty() = 1;
		bodiesReset(0);
		packedchr a = qvtest::ChrStage::command(1, 0, 10);
		packedchr b = qvtest::ChrStage::command(2, 2, 10);
		self = bodyAllocateChr(0, &a, 0);
		other = bodyAllocateChr(0, &b, 0);
	}
	(void)stage;
	if (size < 1 || !self || !other) {
		return 0;
	}
	const u8 mode = data[0];
	// The list lives in a buffer of its own size, so a read past it is caught.
	std::vector<u8> bytes(data + 1, data + size);
	u8 *list = bytes.empty() ? nullptr : bytes.data();
	ailist rows[] = {{list, 1025}, {nullptr, 0}};
	chraiRegisterStageLists(rows, list ? 1 : 0, list ? list + bytes.size() : nullptr);
	g_StageSetup.ailists = rows;
	g_NumLvAilists = list ? 1 : 0;

	for (chrdata *chr : {self, other}) {
		chr->ailist = rows[0].list;
		chr->aioffset = 0;
		chr->aishotlist = (mode & 1) ? 1025 : -1;
		chr->aishootingatmelist = (mode & 2) ? 1025 : 0;
		chr->aidarkroomlist = (mode & 4) ? 1025 : -1;
		chr->aireturnlist = (mode & 8) ? 1025 : 3;
		chr->dodgerating = 50;
		chr->maxdodgerating = 100;
	}
	for (s32 tick = 0; tick < 4; tick++) {
		self->chrflags |= (mode & 0x10) ? 0x00200000 : 0;
		self->chrflags |= (mode & 0x20) ? 0x08000000 : 0;
		self->darkroomthing = (mode & 0x40) ? 1 : 0;
		chraiExecute(self, PROPTYPE_CHR);
		chraiExecute(other, PROPTYPE_CHR);
	}
	g_StageSetup.ailists = nullptr;
	g_NumLvAilists = 0;
	chraiForgetStageLists();
	return 0;
}
