/*
 * The star field.
 *
 * At stage load a fixed number of random directions is filed into the cells
 * of a cube around the viewer: six faces, each cut into an N x N grid, cells
 * numbered face x N^2 + row x N + column, and the stars kept grouped by cell
 * in cell order (g_StarPosIndexes[c] is the first star of cell c). Each view
 * tests the unit directions of every cell's corners against the view cone
 * and draws the stars of the cells that may show, as one-pixel rectangles in
 * four pulsing colours. Split-screen games have no stars; the draw order of
 * the random values (x, y, z of each star) is behaviour.
 *
 * [SECTION] building the field
 * [SECTION] drawing
 */
#include <math.h>
#include <string.h>

#include "game/camera.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/stars.h"
#include "game/text.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "sky_local.h"
#include "system.h"

extern "C" {

s8 *g_StarPositions;
s32 g_StarCount;
s32 g_StarGridSize;
s32 *g_StarPosIndexes;
f32 *g_StarData3;
s32 g_StarsBelowHorizon;

}

// [SECTION] building the field

/* The corner point of a face before normalising, from e (column) and f (row) in -1..1. */
static void starsFacePoint(s32 face, f32 e, f32 f, f32 *out)
{
	switch (face) {
	case 0: out[0] = -1; out[1] = e; out[2] = f; break;
	case 1: out[0] = 1; out[1] = e; out[2] = f; break;
	case 2: out[0] = f; out[1] = -1; out[2] = e; break;
	case 3: out[0] = f; out[1] = 1; out[2] = e; break;
	case 4: out[0] = e; out[1] = f; out[2] = -1; break;
	default: out[0] = e; out[1] = f; out[2] = 1; break;
	}
}

extern "C" void stars0f135c70(void)
{
	const s32 n = g_StarGridSize;
	const f32 half = n / 2.0f;
	f32 *out = g_StarData3;

	for (s32 face = 0; face < 6; face++) {
		for (s32 row = 0; row <= n; row++) {
			for (s32 col = 0; col <= n; col++) {
				starsFacePoint(face, col / half - 1.0f, row / half - 1.0f, out);
				guNormalize(&out[0], &out[1], &out[2]);
				out += 3;
			}
		}
	}
}

extern "C" void starInsert(s32 cell, coord *dir)
{
	const s32 numcells = 6 * g_StarGridSize * g_StarGridSize;

	if (cell < 0 || cell >= numcells || g_StarPosIndexes[numcells] >= g_StarCount) {
		return;
	}

	const s32 at = g_StarPosIndexes[cell + 1];
	const s32 last = g_StarPosIndexes[numcells];

	memmove(&g_StarPositions[(at + 1) * 3], &g_StarPositions[at * 3], (size_t)(last - at) * 3);
	g_StarPositions[at * 3 + 0] = (s8)(dir->x * 127.0f);
	g_StarPositions[at * 3 + 1] = (s8)(dir->y * 127.0f);
	g_StarPositions[at * 3 + 2] = (s8)(dir->z * 127.0f);

	for (s32 i = cell + 1; i <= numcells; i++) {
		g_StarPosIndexes[i]++;
	}
}

static f32 starsUniform(f32 scale, f32 offset)
{
	return rngRandom() * (1.0f / 4294967296.0f) * scale + offset;
}

/* The face and cell of a unit direction: x is tested first, then y, then z. */
extern "C" s32 starsGetCell(const coord *dir, s32 n)
{
	const f32 ax = fabsf(dir->x);
	const f32 ay = fabsf(dir->y);
	const f32 az = fabsf(dir->z);
	f32 big = ax > ay ? ax : ay;
	big = az > big ? az : big;

	if (!(big > 0.0f)) {
		return 0;
	}

	const f32 px = dir->x / big;
	const f32 py = dir->y / big;
	const f32 pz = dir->z / big;
	s32 face;
	f32 a;
	f32 b;

	if (px == -1.0f || px == 1.0f) {
		face = px > 0 ? 1 : 0;
		a = py;
		b = pz;
	} else if (py == -1.0f || py == 1.0f) {
		face = py > 0 ? 3 : 2;
		a = pz;
		b = px;
	} else {
		face = pz > 0 ? 5 : 4;
		a = px;
		b = py;
	}

	s32 col = skyToInt((a + 1.0f) * 0.5f * n, 0, n);
	s32 row = skyToInt((b + 1.0f) * 0.5f * n, 0, n);
	col = col >= n ? n - 1 : col;
	row = row >= n ? n - 1 : row;
	return face * n * n + row * n + col;
}

extern "C" void starsReset(void)
{
	g_StarPositions = nullptr;

	if (playerGetCount() > 1) {
		return;
	}

	s32 count = 200;
	s32 n = 2;
	s32 below = 0;

	if (g_Vars.stagenum == 0x4e) {
		count = 1600;
		n = 3;
		below = 1;
	} else if (g_Vars.stagenum == 0x34) {
		count = 1200;
		n = 3;
		below = 1;
	}

	const s32 numcells = 6 * n * n;
	const u32 size = ((u32)(3 * count + 4 * (numcells + 1) + 72 * (n + 1) * (n + 1)) + 63) & ~63u;
	u8 *block = (u8 *)mempAlloc(size, MEMPOOL_STAGE);

	if (!block) {
		return;
	}

	g_StarCount = count;
	g_StarGridSize = n;
	g_StarsBelowHorizon = below;
	g_StarPositions = (s8 *)block;
	g_StarPosIndexes = (s32 *)(block + 3 * count);
	g_StarData3 = (f32 *)(block + 3 * count + 4 * (numcells + 1));
	memset(g_StarPosIndexes, 0, sizeof(s32) * (size_t)(numcells + 1));
	stars0f135c70();
	// The field is the main generator's next draws: its state here lets a run's stars be recomputed from its log.
	sysLogPrintf(LOG_VERBOSE, "STARS: reset rng=%016llx count=%d grid=%d below=%d", (unsigned long long)g_RngSeed,
		count, n, below);

	for (s32 i = 0; i < count; i++) {
		coord dir;
		dir.x = starsUniform(2.0f, -1.0f);
		dir.y = below ? starsUniform(2.0f, -1.0f) : starsUniform(1.0f, 0.0f);
		dir.z = starsUniform(2.0f, -1.0f);
		guNormalize(&dir.x, &dir.y, &dir.z);
		starInsert(starsGetCell(&dir, n), &dir);
	}
}

// [SECTION] drawing

static Gfx *starsCmd(Gfx *gdl, u32 w0, u32 w1)
{
	return skyCmd(gdl, w0, w1);
}

extern "C" void starsGetColours(u32 *colours)
{
	colours[0] = colourBlend(0xffffff7fu, 0x7777777fu, (u32)(255.0f * menuGetSinOscFrac(2.0f)));
	colours[1] = colourBlend(0x0000aa7fu, 0x2222ff7fu, (u32)(255.0f * menuGetSinOscFrac(4.0f)));
	colours[2] = colourBlend(0x0000ff7fu, 0x5555ff7fu, (u32)(255.0f * menuGetCosOscFrac(2.0f)));
	colours[3] = colourBlend(0xaaaaff7fu, 0x7777ff7fu, (u32)(255.0f * menuGetCosOscFrac(4.0f)));

	if (g_Vars.stagenum == 0x22 || g_Vars.stagenum == 0x30) {
		for (s32 i = 0; i < 3; i++) {
			colours[i] = colourBlend(colours[i], colours[i] & 0xff, 95);
		}
	}
}

extern "C" Gfx *starsRender(Gfx *gdl)
{
	const player *p = g_Vars.currentplayer;

	if (!g_StarPositions || !p) {
		return gdl;
	}

	u32 colours[4];
	starsGetColours(colours);

	const f32 aspect = viGetAspect();
	const f32 fovy = viGetFovY();
	const f32 threshold = cosf((90.0f - (aspect > 0.0f ? fovy / aspect : fovy) * 0.5f) * 0.0174532f);

	// The rotation of the world-to-screen matrix scaled into screen units.
	f32 cols[3][3];
	const Mtxf *w2s = skyMtxOrIdentity(camGetWorldToScreenMtxf());

	for (s32 r = 0; r < 3; r++) {
		cols[0][r] = w2s->m[r][0] * 262.9f * p->c_recipscalex;
		cols[1][r] = w2s->m[r][1] * 262.9f * p->c_recipscaley;
		cols[2][r] = w2s->m[r][2] * 262.9f;
	}

	gdl = textSetPrimColour(gdl, 0xffffffffu);
	gdl = starsCmd(gdl, 0xb900031du, 0x00504340u);

	const s32 n = g_StarGridSize;
	const f32 viewleft = viGetViewLeft();
	const f32 viewtop = viGetViewTop();
	const f32 viewright = viewleft + viGetViewWidth();
	const f32 viewbottom = viewtop + viGetViewHeight();
	const f32 *look = p->cam_look.f;

	for (s32 face = 0; face < 6; face++) {
		if (face == 2 && !g_StarsBelowHorizon) {
			continue;
		}

		bool outside[4][4];
		const f32 *corners = &g_StarData3[face * (n + 1) * (n + 1) * 3];

		for (s32 i = 0; i < (n + 1) * (n + 1); i++) {
			const f32 *c = &corners[i * 3];
			outside[i / (n + 1)][i % (n + 1)] = look[0] * c[0] + look[1] * c[1] + look[2] * c[2] <= threshold;
		}

		for (s32 row = 0; row < n; row++) {
			for (s32 col = 0; col < n; col++) {
				if (outside[row][col] && outside[row][col + 1] && outside[row + 1][col] && outside[row + 1][col + 1]) {
					continue;
				}

				const s32 cell = face * n * n + row * n + col;
				const s32 first = g_StarPosIndexes[cell];
				const s32 num = g_StarPosIndexes[cell + 1] - first;
				const s32 runlen = num / 4 + 1;

				for (s32 k = 0; k < num; k++) {
					if (k % runlen == 0) {
						gdl = starsCmd(gdl, 0xfa000000u, colours[k / runlen]);
					}

					const s8 *star = &g_StarPositions[(first + k) * 3];
					const f32 px = star[0];
					const f32 py = star[1];
					const f32 pz = star[2];
					const f32 depth = px * cols[2][0] + py * cols[2][1] + pz * cols[2][2];

					// A star at or behind the camera plane would project mirrored into the view.
					if (!(depth < 0.0f)) {
						continue;
					}

					const f32 w = 1.0f / depth;
					const f32 y = (px * cols[1][0] + py * cols[1][1] + pz * cols[1][2]) * w + p->c_halfheight + p->c_screentop;
					const f32 x = p->c_halfwidth + p->c_screenleft - (px * cols[0][0] + py * cols[0][1] + pz * cols[0][2]) * w;

					if (viewtop < y && y < viewbottom && viewleft < x && x < viewright) {
						gdl = skyFillRect(gdl, (s32)x, (s32)y, (s32)x + 1, (s32)y + 1);
					}
				}
			}
		}
	}

	return text0f153838(gdl);
}
