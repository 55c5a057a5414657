/* Random firing-range segments through loading, the weapon script, placement and a few hundred frames of the
 * target and help scripts with random hits: every read stays inside the segment, no target leaves its table, and
 * each frame ends (the run is bounded by the input). The world the range touches is wrapped at link time. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "firingrange_segment.h"
#include "fuzz_reader.h"
#include "fuzz_seeds.h"
#include "game/guntypes.h"
#include "game/training.h"
#include "lib/vars.h"
#include "training_range_world.h"

extern "C" {

static void writeSeeds(void)
{
	using namespace frseg;
	auto seed = [](const char *name, u8 difficulty, u8 frames, const bytes &seg) {
		std::vector<uint8_t> b = { difficulty, frames, 3 };
		b.insert(b.end(), seg.begin(), seg.end());
		fuzzseeds::writeSeed(name, b);
	};
	seed("range_bronze", 0, 200, rangeFixture().build());
	seed("range_gold", 2, 255, rangeFixture().build());
	Segment loop;
	loop.weapon(1, cat({ maxActive(2), addTarget(0, 0, 2, 7), addTarget(34, 1, 2, 0x9f), help(0), end() }));
	loop.target(0, samePadLoop(0));
	loop.target(1, cat({ turn(9, 1), turn(1, 0), move(33, 255, 0), restart() }));
	loop.helpScript(0, cat({ { 253, 252 }, text(12), text(3), waitShot(), end() }));
	seed("hostile", 1, 250, loop.build());
	seed("short", 0, 10, tooShort());
}

int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "training_range", writeSeeds);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzzseeds::Reader r{ data, size };
	const u8 difficulty = r.u8();
	const u8 frames = r.u8();
	const u8 hitseed = r.u8();
	// The rest is the segment.
	std::vector<u8> seg(r.p, r.p + r.n);

	frworld::reset();
	frworld::World &w = frworld::world();
	frReset();
	memset(&g_FrData, 0, sizeof(g_FrData));
	if (frSetSegment(seg.data(), (u32)seg.size())) {
		frSetTargetProps();
		frSetDifficulty(difficulty);
		frBeginSession(WEAPON_RADUVU2);
		for (s32 f = 0; f < frames * 2 && g_FrIsValidWeapon; f++) {
			if ((hitseed + f) % 7 == 0) {
				frIncrementNumShots();
				s32 slot = (hitseed + f) % FR_NUM_TARGETS;
				coord hit = w.targetprops[slot].pos;
				hit.y += (f32)((hitseed * f) % 80);
				frCalculateHit(&w.targetobjs[slot], &hit, 0.0f);
			}
			frTick();
			if (g_FrData.numtargets > FR_NUM_TARGETS || g_FrNumSounds > 3) {
				__builtin_trap();
			}
			for (const frtarget &t : g_FrData.targets) {
				if (t.frpadnum < -1 || t.frpadnum >= FR_NUM_PADS) {
					__builtin_trap();
				}
			}
			char a[128], b[128];
			frFormatTime(a);
			frGetHudMiddleSubtext(b);
			frGetFeedback(a, b);
		}
		frEndSession(1);
	}
	frReset();
	g_Vars.currentplayer = nullptr;
	frworld::freeAllocs();
	return 0;
}

}
