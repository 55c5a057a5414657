// Feeds arbitrary commands to the display-list interpreter through the
// recording back-end. Every 16 input bytes are one command; the words that
// hold addresses are turned into addresses this target owns, so the run
// tests the interpreter and not the bytes' pointers: data addresses land in
// an arena (host pointers or segmented ones, through the segments that
// segment commands set), call and branch targets land on the commands
// themselves (or, tagged, on segment 15, which never gets a base). Unknown
// opcodes are counted, not fatal, and each root list has a small budget,
// so lists that branch to themselves end quickly.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <vector>

#include "fuzz_seeds.h"
#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"

using namespace gbi;

namespace {

// Room for the farthest reach of a load beyond the addressed window: a tile
// load may start 1,023 rows of a 16 KiB line in, and an image rectangle may
// import from there a texture as large as the staging buffer (8,192 square,
// 4 bytes a texel). The pages are reserved, not committed: reads past what
// the input wrote see zeros and cost no memory.
constexpr size_t kWindow = 64 * 1024;
constexpr size_t kArena = 320u * 1024 * 1024;
uint8_t *s_reserveArena()
{
	void *p = mmap(nullptr, kArena, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
	if (p == MAP_FAILED) {
		abort();
	}
	return static_cast<uint8_t *>(p);
}
uint8_t *const s_arena = s_reserveArena();

constexpr size_t kMaxCommands = 1024;

uintptr_t s_dataAddress(uintptr_t w1)
{
	const size_t offset = (size_t)((w1 >> 4) % kWindow) & ~(size_t)15;
	if (w1 & 1) {
		// Segmented, through whichever base the segment has (maybe none).
		return (w1 & 0x0f000000) | offset | 1;
	}
	return (uintptr_t)(s_arena + offset);
}

void s_rewrite(std::vector<Gfx> &cmds, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		Gwords &w = cmds[i].words;
		const uint32_t opcode = (uint32_t)(w.w0 >> 24) & 0xff;
		switch (opcode) {
		case GBI_MTX:
		case GBI_MOVEMEM:
		case GBI_VTX:
		case GBI_COL:
		case GBI_SETTIMG:
		case GBI_SETZIMG:
		case GBI_SETCIMG:
			w.w1 = s_dataAddress(w.w1);
			break;
		case GBI_INVALTEXCACHE_EXT:
			w.w1 = w.w1 & 2 ? 0 : s_dataAddress(w.w1);
			break;
		case GBI_DL:
			w.w1 = (w.w1 & 1) ? segAddr(15, (uint32_t)(w.w1 >> 8) & 0xfff0)
							  : (w.w1 & 2 ? 0 : (uintptr_t)&cmds[(w.w1 >> 2) % n]);
			break;
		case GBI_MOVEWORD:
			if ((w.w0 & 0xff) == GBI_MW_SEGMENT) {
				uint32_t segment = (uint32_t)(w.w0 >> 10) & 0xff;
				if (segment == 15) {
					w.w0 = (w.w0 & ~(uintptr_t)0xffff00) | (uintptr_t)(14 * 4) << 8;
				}
				w.w1 = (uintptr_t)(s_arena + (((w.w1 >> 4) % kWindow) & ~(uintptr_t)15));
			}
			break;
		case GBI_SETFRAMEBUFFER_EXT:
		case GBI_SETFBTEXTURE_EXT:
			w.w1 &= 0xff;
			break;
		default:
			break;
		}
	}
}

std::vector<uint8_t> s_bytes(DisplayList &dl)
{
	std::vector<uint8_t> out(dl.size() * sizeof(Gfx));
	memcpy(out.data(), dl.data(), out.size());
	return out;
}

void s_writeSeeds(void)
{
	static const Vtx v[3] = {vtx(0, 0, 0), vtx(64, 0, 0), vtx(0, 64, 0)};
	DisplayList tri;
	tri.combine1(ccShade()).setGeometryMode(GBI_G_ZBUFFER | GBI_G_CULL_BACK).vertices(0, 3, v).tri1(0, 1, 2)
		.tri4({{0, 1, 2}, {2, 1, 0}, {0, 0, 0}, {1, 2, 0}}).endDl();
	fuzzseeds::writeSeed("tri", s_bytes(tri));
	DisplayList tex;
	static uint16_t texels[64];
	tex.setTImg(0, 2, 8, texels).setTile(0, 2, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0).loadBlock(7, 0, 0, 63, 0)
		.setTile(0, 2, 2, 0, 0, 0, 0, 3, 0, 0, 3, 0).setTileSize(0, 0, 0, 7 << 2, 7 << 2)
		.combine1(ccModulateTexel0()).texture(0x8000, 0x8000, 0, 0).vertices(0, 3, v).tri1(0, 1, 2)
		.fillRect(0, 0, 40, 40).texRect(4, 4, 40, 40, 0, 0, 0, 1 << 10, 1 << 10).endDl();
	fuzzseeds::writeSeed("texture", s_bytes(tex));
	DisplayList seg;
	seg.segment(3, s_arena).vtxAt(0, 3, segAddr(3, 0x40)).callAt(segAddr(15, 0)).branchAt(0).endDl();
	fuzzseeds::writeSeed("segments", s_bytes(seg));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "gfx_dl", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const size_t n = size / sizeof(Gfx) < kMaxCommands ? size / sizeof(Gfx) : kMaxCommands;
	if (n == 0) {
		return 0;
	}
	gfxTestResetRenderer();
	gfxTestSetDimensions(640, 480, 320, 240);
	gfxRecorder().keep_draw_floats = false;
	gfx_bad_commands_fatal = false;
	gfx_dl_command_budget = 20000;

	// Three end commands after the last: a multi-command opcode there takes
	// two as its operands and the third ends the list.
	std::vector<Gfx> cmds(n + 3);
	memcpy(cmds.data(), data, n * sizeof(Gfx));
	for (size_t i = n; i < n + 3; i++) {
		cmds[i].words.w0 = (uintptr_t)GBI_ENDDL << 24;
		cmds[i].words.w1 = 0;
	}
	s_rewrite(cmds, n);
	// Vertex, matrix and light data from the input's bytes.
	for (size_t i = 0; i < kWindow + 4096; i += size) {
		memcpy(s_arena + i, data, size < kWindow + 4096 - i ? size : kWindow + 4096 - i);
	}

	gfx_sp_reset();
	gfx_run_dl(cmds.data());
	gfx_flush();
	gfxRecorder().clear();
	return 0;
}
