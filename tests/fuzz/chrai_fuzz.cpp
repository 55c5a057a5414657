/*
 * Random bytes as a stage AI list: checked as the stage loader checks one,
 * then run on a fixture character beside a second one, with the
 * pre-emption bits and special lists the first byte chooses. Whatever the
 * bytes, nothing is read outside the list, no run outlasts the step limit,
 * and a refused list idles.
 *
 * With the first byte's top bit the input is a walk: the next bytes give a
 * path (its length field, loop flag and four pad numbers, any of them out
 * of the stage), pad flags for four waypoints of the arena's routes, and
 * the two characters' path ids; then the list runs through 600 frames of
 * the headless tick loop, so that the walking, patrolling, spawning and
 * placing commands the list holds (with whatever operands) drive routes,
 * steering, lifts and unseen movement.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "chrtick.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/pad.h"
#include "game/setup.h"
#include "lib/ailist.h"
#include "lib/vars.h"

namespace {

constexpr size_t NAV_HEADER = 1 + 2 + 1 + 4 * 2 + 4 * 3 + 2;
constexpr u32 NAV_PADFLAGS = PADFLAG_LIFTENTRY | PADFLAG_ONLIFT | PADFLAG_NOSHORTCUT | PADFLAG_DUCK | PADFLAG_YIGNORE
	| PADFLAG_CROUCH;

u16 s_word(const uint8_t *p)
{
	return (u16)((p[0] << 8) | p[1]);
}

void s_setUpLists(chrdata *self, chrdata *other, u8 mode, ailist *rows)
{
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 mode = data[0];
	const bool walk = (mode & 0x80) != 0;
	if (walk && size < NAV_HEADER) {
		return 0;
	}
	qvtest::chrStageDifficulty() = 1;
	qvtest::ChrTickWorld world(6);
	chrdata *self = world.create(1, 0);
	chrdata *other = world.create(2, 2);
	if (!self || !other) {
		return 0;
	}
	const uint8_t *rest = data + 1;
	size_t restsize = size - 1;

	std::vector<s32> pads;
	path paths[2] = {};
	if (walk) {
		const uint8_t *h = data + 1;
		const u16 len = s_word(h);
		const u8 flags = h[2];
		for (s32 i = 0; i < 4; i++) {
			// Pad numbers as a mod might write them: negative, beyond the stage, anything.
			pads.push_back((s32)(s16)s_word(h + 3 + 2 * i));
		}
		pads.push_back(-1);
		paths[0].pads = pads.data();
		paths[0].id = 7;
		paths[0].flags = flags;
		paths[0].len = len;
		g_StageSetup.paths = paths;
		for (s32 i = 0; i < 4; i++) {
			const uint8_t *f = h + 11 + 3 * i;
			const s32 padnum = qvtest::ChrTickWorld::ROUTE_PAD + (f[0] % 19);
			padSetFlag(padnum, (((u32)f[1] << 8) | f[2]) << 4 & NAV_PADFLAGS);
		}
		self->path = (s8)h[23];
		other->path = (s8)h[24];
		rest = data + NAV_HEADER;
		restsize = size - NAV_HEADER;
		g_Rooms[1].flags = (u16)((g_Rooms[1].flags & ~ROOMFLAG_ONSCREEN) | ((mode & 0x40) ? ROOMFLAG_ONSCREEN : 0));
	}

	// The list lives in a buffer of its own size, so a read past it is caught.
	std::vector<u8> bytes(rest, rest + restsize);
	u8 *list = bytes.empty() ? nullptr : bytes.data();
	ailist rows[] = {{list, 1025}, {nullptr, 0}};
	chraiRegisterStageLists(rows, list ? 1 : 0, list ? list + bytes.size() : nullptr);
	g_StageSetup.ailists = rows;
	g_NumLvAilists = list ? 1 : 0;
	s_setUpLists(self, other, mode, rows);

	if (walk) {
		for (s32 frame = 0; frame < 600; frame++) {
			world.frame();
		}
	} else {
		for (s32 tick = 0; tick < 4; tick++) {
			self->chrflags |= (mode & 0x10) ? 0x00200000 : 0;
			self->chrflags |= (mode & 0x20) ? 0x08000000 : 0;
			self->darkroomthing = (mode & 0x40) ? 1 : 0;
			chraiExecute(self, PROPTYPE_CHR);
			chraiExecute(other, PROPTYPE_CHR);
		}
	}
	g_StageSetup.ailists = nullptr;
	g_NumLvAilists = 0;
	chraiForgetStageLists();
	return 0;
}
