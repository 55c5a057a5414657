// Converts the outlines of arbitrary portal tables into camera space: well-formed
// tables with any vertex counts (past the 39 the array holds) and any floats, or
// raw bytes, under a camera taken from the input. The 40-entry array sits
// between guards that must stay untouched, and the points named must lie in it.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_reader.h"
#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/portal.h"
#include "lib/vars.h"
#include "prop_harness.h"

namespace {

using fuzzseeds::Reader;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	qvtest::PropHarness h(6, 16, false, 256u << 10);
	Reader in{data, size};

	const u8 mode = in.take<u8>();
	const s32 count = in.take<u8>() % 24;
	std::vector<u8> block;
	if (mode & 1) {
		block.resize(8 * (size_t)(count + 1));
		for (s32 i = 0; i < count; i++) {
			const u16 off = (u16)block.size();
			const s16 r1 = 1, r2 = 2;
			memcpy(&block[8 * (size_t)i], &off, 2);
			memcpy(&block[8 * (size_t)i + 2], &r1, 2);
			memcpy(&block[8 * (size_t)i + 4], &r2, 2);
			const u8 nv = in.take<u8>() % 48;
			block.push_back(nv);
			block.insert(block.end(), 3, 0);
			for (s32 v = 0; v < nv * 3; v++) {
				const f32 f = (mode & 2) ? in.take<f32>() : (f32)in.take<s16>();
				const size_t at = block.size();
				block.resize(at + 4);
				memcpy(&block[at], &f, 4);
			}
		}
	} else {
		block.assign(in.p, in.p + in.n);
		block.resize((block.size() + 3) & ~(size_t)3);
		in.n = 0;
	}
	bgAdoptPortalTableSized(block.empty() ? nullptr : block.data(), (u32)block.size(), count);

	coord pos = {{{(f32)in.take<s16>(), (f32)in.take<s16>(), (f32)in.take<s16>()}}};
	coord look = {{{(f32)in.take<s8>(), (f32)in.take<s8>(), (f32)in.take<s8>() - 0.5f}}};
	const coord up = {{{0, 1, 0}}};
	bgStandinSetPinholeCamera(&pos, &look, &up, 60.0f, 0, 0, 320, 240);

	struct Guarded {
		u8 before[32];
		portalthing2 things[PORTAL_CONVERT_MAX_THINGS];
		u8 after[32];
	} g;
	for (s32 portal = -1; portal <= bgGetNumPortals(); portal++) {
		memset(&g, 0xa5, sizeof(g));
		s32 start = -1;
		const s32 n = portalConvertCoordinates(portal, &start, g.things);
		if (n < 0 || start < 0 || start + n > PORTAL_CONVERT_MAX_THINGS) {
			fprintf(stderr, "portal %d: start %d count %d outside the array\n", portal, start, n);
			abort();
		}
		for (size_t i = 0; i < sizeof(g.before); i++) {
			if (g.before[i] != 0xa5 || g.after[i] != 0xa5) {
				fprintf(stderr, "portal %d: wrote outside the array\n", portal);
				abort();
			}
		}
	}

	bgAdoptPortalTableSized(nullptr, 0, 0);
	return 0;
}
