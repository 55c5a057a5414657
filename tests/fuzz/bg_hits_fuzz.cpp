// Runs the line hits over arbitrary display lists: commands, vertex
// records and matrices from the input, any addresses and slot numbers, as
// an object part and as a character part, with and without a second list.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/bg.h"
#include "gbi.h"
#include "lib/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 8) {
		return 0;
	}

	const size_t numverts = data[0] % 40;
	const size_t nummtx = data[1] % 4;
	size_t at = 2;
	std::vector<Vtx> verts(numverts);

	for (Vtx &v : verts) {
		if (at + sizeof(Vtx) <= size) {
			memcpy(&v, data + at, sizeof(Vtx));
			at += sizeof(Vtx);
		}
	}

	std::vector<Mtxf> mtx(nummtx);

	for (Mtxf &m : mtx) {
		for (s32 i = 0; i < 16; i++) {
			m.m[i / 4][i % 4] = (i % 5 == 0) ? 1.0f : (at < size ? (f32)(s8)data[at++] : 0.0f);
		}
	}

	// Commands: opcode from a short list, the rest of the words from the input; always ended.
	static const u8 ops[] = {GBI_VTX, GBI_TRI1, GBI_TRI4, GBI_SETTIMG, GBI_MTX, 0x00, GBI_ENDDL, 0xe7};
	std::vector<Gfx> list;

	while (at + 9 <= size && list.size() < 300) {
		Gfx g = {};
		u32 w0, w1;
		memcpy(&w0, data + at + 1, 4);
		memcpy(&w1, data + at + 5, 4);
		const u8 op = ops[data[at] % sizeof(ops)];
		g.words.w0 = ((uintptr_t)op << 24) | (w0 & 0xffffff);
		g.words.w1 = (data[at] & 0x80) && !verts.empty() ? (uintptr_t)verts.data() + (w1 % (numverts * 12 + 24)) : w1;
		list.push_back(g);
		at += 9;
	}

	Gfx end = {};
	end.words.w0 = (uintptr_t)GBI_ENDDL << 24;
	list.push_back(end);

	const coord start = {{(f32)(s8)data[2], (f32)(s8)data[3], -300.0f}};
	const coord stop = {{(f32)(s8)data[4], (f32)(s8)data[5], 300.0f}};
	const coord dir = {{stop.x - start.x, stop.y - start.y, stop.z - start.z}};
	hitthing h = {};
	bgTestHitOnObj(&start, &stop, &dir, list.data(), (data[6] & 1) ? list.data() : nullptr, verts.data(),
			(s32)numverts, &h);

	modeldef def = {};
	def.nummatrices = (s16)nummtx;
	model mdl = {};
	mdl.definition = &def;
	mdl.matrices = mtx.empty() ? nullptr : mtx.data();
	f32 sq = 3.4028235e38f;
	bgTestHitOnChr(&mdl, &start, &stop, &dir, list.data(), nullptr, verts.data(), (s32)numverts, &sq, &h);
	return 0;
}
