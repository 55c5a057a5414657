/*
 * Random bytes as a combat scene on the tick loop's arena: a cover table
 * (up to 24 covers at any position, rise and flag word, look directions
 * included), a guard, a Zozevo and a robot with any targets, and a script
 * of the specials and cover operations with any operands (criteria, refdist,
 * flight distances, angles, grenade chances, punch directions), each step
 * followed by a few frames, 600 frames in all. Whatever the bytes, nothing
 * is read outside the cover table or the prop lists and the run ends.
 */
#include <stdint.h>
#include <string.h>

#include "chrcombat.h"
#include "game/chraction.h"
#include "game/chrspecial.h"
#include "game/guntypes.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

struct Reader {
	const uint8_t *p;
	size_t n;
	u8 byte() { return n ? (n--, *p++) : 0; }
	u16 word() { return (u16)((byte() << 8) | byte()); }
	s32 s32v() { return (s32)(((u32)word() << 16) | word()); }
	f32 coordv(f32 lo, f32 hi) { return lo + (hi - lo) * (f32)word() / 65535.0f; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) {
		return 0;
	}
	Reader r{data, size};
	qvtest::ChrCombatWorld c(6);
	chrdata *chrs[3] = {c.guard(1, 5), c.zozevo(2, 1), c.robot(3, 2)};
	for (chrdata *chr : chrs) {
		if (!chr) {
			return 0;
		}
	}
	rngSetSeed(r.byte() + 1);

	const s32 numcovers = r.byte() % 25;
	for (s32 i = 0; i < numcovers; i++) {
		const f32 x = r.coordv(-500, 4500), y = r.coordv(-300, 600), z = r.coordv(-500, 4500);
		const u16 flags = r.word();
		coord look = {{{r.coordv(-1, 1), 0, r.coordv(-1, 1)}}};
		c.addCover(x, y, z, flags, look);
	}
	if (r.byte() & 1) {
		c.crate(r.coordv(0, 4000), r.coordv(0, 4000));
	}
	for (chrdata *chr : chrs) {
		qvtest::ChrCombatWorld::setTarget(chr, chrs[r.byte() % 3]);
		chr->grenadeprob = r.byte();
		if (r.byte() & 1) {
			qvtest::ChrCombatWorld::hold(chr, 0, c.weapon(r.byte() & 1 ? WEAPON_GRENADE : WEAPON_RO357LX));
		}
	}

	s32 frames = 0;
	while (r.n > 0 && frames < 600) {
		chrdata *chr = chrs[r.byte() % 3];
		switch (r.byte() % 16) {
		case 0: chrAssignCoverByCriteria(chr, r.word(), r.s32v() % 100000); break;
		case 1: chrCheckCoverOutOfSight(chr, (s32)(s8)r.byte(), r.byte() & 1); break;
		case 2: chrAssignCoverAwayFromDanger(chr, r.word(), r.word() * 2); break;
		case 3: chrGoToCover(chr, r.byte() & 3); break;
		case 4:
			chr->runfrompos = {{{r.coordv(-1000, 5000), 0, r.coordv(-1000, 5000)}}};
			func0f03aca0(chr, (f32)(s16)r.word() * 4, r.byte() & 1);
			break;
		case 5: chrFaceCover(chr); break;
		case 6: chrGoToCoverProp(chr); break;
		case 7: {
			coord from = {{{r.coordv(-1000, 5000), 0, r.coordv(-1000, 5000)}}};
			chrRunFromPos(chr, r.byte() & 3, (f32)r.word(), &from);
			break;
		}
		case 8: chrTryRunFromTarget(chr); break;
		case 9: chr->chrflags |= CHRC_MELEETHREAT; chrAvoid(chr); break;
		case 10: {
			coord pos;
			chr0f04c874(chr, r.word() % 720, &pos, r.byte() & 1, r.byte() & 3);
			break;
		}
		case 11: chrConsiderGrenadeThrow(chr, 0x200, 0); break;
		case 12: chrTryPunch(chr, r.byte() & 1); break;
		case 13: robotAttack(chr); break;
		case 14: chrTrySkJump(chr); break;
		default: chrIsAvoiding(chr); break;
		}
		for (s32 k = 1 + r.byte() % 8; k > 0 && frames < 600; k--, frames++) {
			c.w.frame();
		}
	}
	return 0;
}
