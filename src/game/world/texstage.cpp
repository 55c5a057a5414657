/*
 * The stage's texture tables and the per-stage texture reset.
 *
 * Twenty tables (three display lists, the explosion texture pairs and
 * sixteen tables of texture configurations) are copied at every stage reset
 * into one block of the stage pool, so loading can rewrite their texture
 * words in place and the next stage starts again from the sources. The
 * configuration tables lie back to back from g_TexWallhitConfigs, and
 * g_TexWords caches, per configuration, the texture record selection finds.
 *
 * The rows of these tables are game data this system does not carry. The
 * built-in sources are placeholders of our own (zero-filled: every
 * configuration names texture 0 without a size, the lists hold no reference
 * and end at their last row), except the wall-hit, spark, shield and screen
 * configurations and the general rows that the weather, the storm, the
 * lasersight, the menus' planes, the end credits and the GUI's texture
 * archives select, which draw from texels kept here; a source can be
 * replaced with texSetStageTableSource (tests install their own rows).
 */
#include <string.h>

#include <array>

#include "game/tex.h"
#include "lib/memp.h"
#include "boot.h"
#include "qvsched.h"
#include "video.h"

Gfx *g_TexGdl1;
Gfx *g_TexGdl2;
Gfx *g_TexGdl3;
texturepair *g_ExplosionTexturePairs;
textureconfig *g_TexWallhitConfigs;
textureconfig *g_TexBeamConfigs;
textureconfig *g_TexLaserConfigs;
textureconfig *g_TexGroup03Configs;
textureconfig *g_TexAxCrosshairConfigs;
textureconfig *g_TexRedLinesConfigs;
textureconfig *g_TexShadowConfigs;
textureconfig *g_TexShieldConfigs;
textureconfig *g_TexShardConfigs;
textureconfig *g_TexScreenConfigs;
textureconfig *g_TexSkyWaterConfigs;
textureconfig *g_TexGroup11Configs;
textureconfig *g_TexLightGlareConfigs;
textureconfig *g_TexSparkConfigs;
textureconfig *g_TexGeneralConfigs;
textureconfig *g_TexRadarConfigs;

u8 *g_TextureConfigSegment;
s32 g_TexBase;
s32 g_TexNumConfigs;
tex **g_TexWords;

// Placeholder rows (see the top of the file). The display lists are drawn
// as branches (smoke uses the first), so each ends with an end command:
// without it the renderer runs on into the tables behind.
#define TEX_NOOPS4 {}, {}, {}, {}
#define TEX_ENDDL { { (uintptr_t)GBI_ENDDL << 24, 0 } }
static const Gfx g_TcGdl1[14] = {TEX_NOOPS4, TEX_NOOPS4, TEX_NOOPS4, {}, TEX_ENDDL};
static const Gfx g_TcGdl2[13] = {TEX_NOOPS4, TEX_NOOPS4, TEX_NOOPS4, TEX_ENDDL};
static const Gfx g_TcGdl3[14] = {TEX_NOOPS4, TEX_NOOPS4, TEX_NOOPS4, {}, TEX_ENDDL};
#undef TEX_NOOPS4
#undef TEX_ENDDL
static const texturepair g_TcExplosionTexturePairs[15] = {};

// Placeholder rows for the wall hits and sparks, copied from nothing. A
// configuration without a size draws one transparent texel, so no decal or
// spark would show; these name 8 x 8 RGBA 32-bit texels of our own (words
// 0xRRGGBBAA; the word is already an address, which selection uses as it
// is): a white spot with clear corners for every decal, plain white for the
// sparks and the weather. Their colours come from the shade.
namespace {
using Texels8x8 = std::array<u32, 64>;

constexpr Texels8x8 s_spot(bool round)
{
	Texels8x8 t{};
	for (s32 y = 0; y < 8; y++) {
		for (s32 x = 0; x < 8; x++) {
			// The three texels of each corner nearest it stay clear.
			const s32 dx = x < 4 ? x : 7 - x, dy = y < 4 ? y : 7 - y;
			t[y * 8 + x] = !round || dx + dy >= 2 ? 0xffffffffu : 0xffffff00u;
		}
	}
	return t;
}

/* Two bands, white over grey: a screen's picture that shows where its list has scrolled it. */
constexpr Texels8x8 s_bands()
{
	Texels8x8 t{};
	for (s32 i = 0; i < 64; i++) {
		t[i] = i < 32 ? 0xffffffffu : 0x404040ffu;
	}
	return t;
}

alignas(16) const Texels8x8 s_WallhitTexels = s_spot(true);
alignas(16) const Texels8x8 s_SparkTexels = s_spot(false);
alignas(16) const Texels8x8 s_ScreenTexels = s_bands();

/* A row naming texels: RGBA (format 0) at 32 bits (depth 3), one level, wrapping. */
textureconfig s_texelsRow(const Texels8x8 &texels)
{
	textureconfig c{};
	c.textureptr = (u8 *)texels.data();
	c.width = 8;
	c.height = 8;
	c.format = 0;
	c.depth = 3;
	return c;
}
} // namespace

#define TEX_SPOT s_texelsRow(s_WallhitTexels)
#define TEX_SPOTS6 TEX_SPOT, TEX_SPOT, TEX_SPOT, TEX_SPOT, TEX_SPOT, TEX_SPOT
static const textureconfig g_TcWallhitConfigs[18] = {TEX_SPOTS6, TEX_SPOTS6, TEX_SPOTS6};
#undef TEX_SPOTS6
#undef TEX_SPOT
static const textureconfig g_TcBeamConfigs[5] = {};
static const textureconfig g_TcLaserConfigs[1] = {};
static const textureconfig g_TcGroup03Configs[1] = {};
static const textureconfig g_TcAxCrosshairConfigs[1] = {};
static const textureconfig g_TcRedLineConfigs[1] = {};
static const textureconfig g_TcShadowConfigs[1] = {};
// The shield's flashes and shimmer take their colour from the shade: plain white,
// as a row without a size would draw one clear texel and hide every shield.
static const textureconfig g_TcShieldConfigs[1] = {s_texelsRow(s_SparkTexels)};
static const textureconfig g_TcShardConfigs[2] = {};
// Every screen picture is the same two bands; the lists' colours tint them.
#define TEX_BANDS s_texelsRow(s_ScreenTexels)
#define TEX_BANDS8 TEX_BANDS, TEX_BANDS, TEX_BANDS, TEX_BANDS, TEX_BANDS, TEX_BANDS, TEX_BANDS, TEX_BANDS
static const textureconfig g_TcScreenConfigs[96] = {TEX_BANDS8, TEX_BANDS8, TEX_BANDS8, TEX_BANDS8, TEX_BANDS8,
	TEX_BANDS8, TEX_BANDS8, TEX_BANDS8, TEX_BANDS8, TEX_BANDS8, TEX_BANDS8, TEX_BANDS8};
#undef TEX_BANDS8
#undef TEX_BANDS
static const textureconfig g_TcSkyWaterConfigs[3] = {};
static const textureconfig g_TcGroup11Configs[6] = {};
static const textureconfig g_TcLightGlareConfigs[10] = {};
static const textureconfig g_TcSparkConfigs[1] = {s_texelsRow(s_SparkTexels)};
// Placeholder general textures, copied from nothing. Snow (0), rain and the
// menu's particles (1) and the storm's dome (10) draw from white; the other
// rows are intensity-alpha pictures of our own (IA 16-bit: intensity byte,
// alpha byte), sized to what their users draw: the lasersight's beam (3, a
// ramp 8 texels along it) and dot (4, a quarter dot mirrored into a whole
// one over 16 texels), the planes (6, 11), the credits' wrapping layers and
// particles (4-7, 38, 42, 43, 45; the particles show the texels at the
// origin, so 42 and 43 are bright there) and the GUI's icons and tiles (2,
// 3, 4, 6, 7, 11, 34-38). Widths are multiples of 4 texels, so rows need no
// padding. Colours come from the shade.
namespace {
struct Ia {
	u8 i, a;
};

template <s32 W, s32 H> struct Ia16Texels {
	alignas(16) std::array<u8, W * H * 2> t;
};

template <s32 W, s32 H, typename F> constexpr Ia16Texels<W, H> s_ia16(F f)
{
	Ia16Texels<W, H> out{};
	for (s32 y = 0; y < H; y++) {
		for (s32 x = 0; x < W; x++) {
			const Ia p = f(x, y);
			out.t[(y * W + x) * 2] = p.i;
			out.t[(y * W + x) * 2 + 1] = p.a;
		}
	}
	return out;
}

constexpr u32 s_hash(u32 v)
{
	v ^= v >> 16;
	v *= 0x7feb352du;
	v ^= v >> 15;
	v *= 0x846ca68bu;
	return v ^ (v >> 16);
}

/* Squared distance of (x, y) from (0, 0) on a tile of n texels that wraps. */
constexpr s32 s_wrapDist2(s32 x, s32 y, s32 n)
{
	const s32 dx = x < n - x ? x : n - x, dy = y < n - y ? y : n - y;
	return dx * dx + dy * dy;
}

/* Value noise on a lattice of 8-texel cells that wraps at 64, 96 to 255. */
constexpr u8 s_haze(s32 x, s32 y, u32 seed)
{
	const s32 cx = x / 8, cy = y / 8, fx = x % 8, fy = y % 8;
	auto at = [seed](s32 gx, s32 gy) { return (s32)(s_hash(seed ^ (u32)((gy & 7) * 8 + (gx & 7))) & 0xff); };
	const s32 top = at(cx, cy) * (8 - fx) + at(cx + 1, cy) * fx;
	const s32 bottom = at(cx, cy + 1) * (8 - fx) + at(cx + 1, cy + 1) * fx;
	return (u8)(96 + (top * (8 - fy) + bottom * fy) / 64 * 159 / 255);
}

constexpr auto s_NoiseLgTexels = s_ia16<16, 16>([](s32 x, s32 y) {
	const u32 h = s_hash((u32)(y * 16 + x) + 0x200u);
	return Ia{(u8)(128 + (h & 0x7f)), (u8)(96 + ((h >> 8) & 0x7f))};
});
constexpr auto s_RampTexels = s_ia16<4, 8>([](s32, s32 y) { return Ia{255, (u8)(255 - 32 * y)}; });
constexpr auto s_QuarterDotTexels = s_ia16<8, 8>([](s32 x, s32 y) {
	const s32 d2 = (7 - x) * (7 - x) + (7 - y) * (7 - y);
	return Ia{255, (u8)(d2 < 49 ? 255 - d2 * 5 : 0)};
});
constexpr auto s_CheckTexels = s_ia16<16, 16>([](s32 x, s32 y) { return Ia{(u8)((x / 4 + y / 4) % 2 ? 255 : 144), 255}; });
constexpr auto s_HazeTexels = s_ia16<64, 64>([](s32 x, s32 y) {
	const u8 v = s_haze(x, y, 0x6a09e667u);
	return Ia{v, v};
});
constexpr auto s_DotTileTexels = s_ia16<8, 8>([](s32 x, s32 y) {
	const bool in = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7) < 36;
	return Ia{(u8)(in ? 255 : 96), (u8)(in ? 255 : 0)};
});
constexpr auto s_BandsTexels = s_ia16<64, 64>([](s32 x, s32 y) {
	return Ia{(u8)(128 + ((x + y) % 16) * 8), s_haze(x, y, 0xbb67ae85u)};
});
constexpr auto s_RingTexels = s_ia16<16, 16>([](s32 x, s32 y) {
	const s32 d2 = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
	const bool on = d2 >= 100 && d2 < 196;
	return Ia{255, (u8)(on ? 255 : 0)};
});
constexpr auto s_DiamondTexels = s_ia16<12, 12>([](s32 x, s32 y) {
	const s32 dx = 2 * x - 11, dy = 2 * y - 11;
	return Ia{255, (u8)((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= 10 ? 255 : 0)};
});
constexpr auto s_PlusTexels = s_ia16<16, 16>([](s32 x, s32 y) {
	const bool on = (x >= 6 && x < 10) || (y >= 6 && y < 10);
	return Ia{255, (u8)(on ? 255 : 0)};
});
constexpr auto s_FrameTexels = s_ia16<32, 32>([](s32 x, s32 y) {
	const bool edge = x < 2 || y < 2 || x >= 30 || y >= 30;
	return Ia{(u8)(edge ? 255 : 160), (u8)(edge ? 255 : 64)};
});
constexpr auto s_StarsTexels = s_ia16<16, 16>([](s32 x, s32 y) {
	const bool star = s_hash((u32)(y * 16 + x) + 0x3800u) % 13 == 0;
	return Ia{(u8)(star ? 255 : 48), (u8)(star ? 255 : 0)};
});
constexpr auto s_GlowTexels = s_ia16<16, 16>([](s32 x, s32 y) {
	const s32 d2 = s_wrapDist2(x, y, 16);
	return Ia{(u8)(d2 < 9 ? 255 : d2 >= 25 && d2 < 49 ? 200 : 64), (u8)(d2 < 9 ? 255 : d2 < 49 ? 128 : 0)};
});
constexpr auto s_SpotTexels = s_ia16<16, 16>([](s32 x, s32 y) {
	const s32 v = 255 - s_wrapDist2(x, y, 16) * 4;
	return Ia{(u8)(v < 32 ? 32 : v), (u8)(v < 0 ? 0 : v)};
});
constexpr auto s_RingsTexels = s_ia16<32, 32>([](s32 x, s32 y) {
	const s32 d2 = (x - 16) * (x - 16) + (y - 16) * (y - 16);
	return Ia{(u8)((d2 / 24) % 2 ? 255 : 96), 255};
});

/* A row naming IA 16-bit texels, one level; wrap is 0 (repeat) or 1 (mirror). */
template <s32 W, s32 H> textureconfig s_iaRow(const Ia16Texels<W, H> &texels, u8 wrap = 0)
{
	textureconfig c{};
	c.textureptr = (u8 *)texels.t.data();
	c.width = (u8)W;
	c.height = (u8)H;
	c.format = 3;
	c.depth = 2;
	c.s = wrap;
	c.t = wrap;
	return c;
}
} // namespace

#define TEX_WHITE s_texelsRow(s_SparkTexels)
#define TEX_NONE4 {}, {}, {}, {}
static const textureconfig g_TcGeneralConfigs[56] = {
	TEX_WHITE, TEX_WHITE, s_iaRow(s_NoiseLgTexels), s_iaRow(s_RampTexels), // 0-3
	s_iaRow(s_QuarterDotTexels, 1), s_iaRow(s_CheckTexels), s_iaRow(s_HazeTexels), s_iaRow(s_DotTileTexels), // 4-7
	{}, {}, TEX_WHITE, s_iaRow(s_BandsTexels), // 8-11
	TEX_NONE4, TEX_NONE4, TEX_NONE4, TEX_NONE4, TEX_NONE4, {}, {}, // 12-33
	s_iaRow(s_RingTexels), s_iaRow(s_DiamondTexels), s_iaRow(s_PlusTexels), s_iaRow(s_FrameTexels), // 34-37
	s_iaRow(s_StarsTexels), {}, {}, {}, s_iaRow(s_GlowTexels), s_iaRow(s_SpotTexels), {}, // 38-44
	s_iaRow(s_RingsTexels), // 45
};
#undef TEX_NONE4
#undef TEX_WHITE
static const textureconfig g_TcRadarConfigs[1] = {};

#define TEX_TABLE(global, source) \
	{ (void **)&global, source, sizeof(source), sizeof(source) / sizeof(source[0]) }

texstagetable g_TexStageTables[TEX_NUM_STAGE_TABLES] = {
	TEX_TABLE(g_TexGdl1, g_TcGdl1),
	TEX_TABLE(g_TexGdl2, g_TcGdl2),
	TEX_TABLE(g_TexGdl3, g_TcGdl3),
	TEX_TABLE(g_ExplosionTexturePairs, g_TcExplosionTexturePairs),
	TEX_TABLE(g_TexWallhitConfigs, g_TcWallhitConfigs),
	TEX_TABLE(g_TexBeamConfigs, g_TcBeamConfigs),
	TEX_TABLE(g_TexLaserConfigs, g_TcLaserConfigs),
	TEX_TABLE(g_TexGroup03Configs, g_TcGroup03Configs),
	TEX_TABLE(g_TexAxCrosshairConfigs, g_TcAxCrosshairConfigs),
	TEX_TABLE(g_TexRedLinesConfigs, g_TcRedLineConfigs),
	TEX_TABLE(g_TexShadowConfigs, g_TcShadowConfigs),
	TEX_TABLE(g_TexShieldConfigs, g_TcShieldConfigs),
	TEX_TABLE(g_TexShardConfigs, g_TcShardConfigs),
	TEX_TABLE(g_TexScreenConfigs, g_TcScreenConfigs),
	TEX_TABLE(g_TexSkyWaterConfigs, g_TcSkyWaterConfigs),
	TEX_TABLE(g_TexGroup11Configs, g_TcGroup11Configs),
	TEX_TABLE(g_TexLightGlareConfigs, g_TcLightGlareConfigs),
	TEX_TABLE(g_TexSparkConfigs, g_TcSparkConfigs),
	TEX_TABLE(g_TexGeneralConfigs, g_TcGeneralConfigs),
	TEX_TABLE(g_TexRadarConfigs, g_TcRadarConfigs),
};
#undef TEX_TABLE

static const void *const s_BuiltinSources[TEX_NUM_STAGE_TABLES] = {
	g_TcGdl1, g_TcGdl2, g_TcGdl3, g_TcExplosionTexturePairs, g_TcWallhitConfigs, g_TcBeamConfigs,
	g_TcLaserConfigs, g_TcGroup03Configs, g_TcAxCrosshairConfigs, g_TcRedLineConfigs, g_TcShadowConfigs,
	g_TcShieldConfigs, g_TcShardConfigs, g_TcScreenConfigs, g_TcSkyWaterConfigs, g_TcGroup11Configs,
	g_TcLightGlareConfigs, g_TcSparkConfigs, g_TcGeneralConfigs, g_TcRadarConfigs,
};

#define TEX_FIRST_CONFIG_TABLE 4

extern "C" void texSetStageTableSource(s32 index, const void *source)
{
	if (index < 0 || index >= TEX_NUM_STAGE_TABLES) {
		return;
	}
	g_TexStageTables[index].source = source ? source : s_BuiltinSources[index];
}

extern "C" void surfaceReset(void)
{
	g_TexCacheCount = 0;
	g_TexSharedPool.start = nullptr;
	g_TexSharedPool.end = nullptr;
	g_TexSharedPool.rightpos = nullptr;
}

extern "C" void texReset(void)
{
	u32 total = 0;
	for (const texstagetable &t : g_TexStageTables) {
		total += t.size;
	}
	g_TextureConfigSegment = (u8 *)mempAlloc(total, MEMPOOL_STAGE);
	g_TexBase = 0;
	g_TexNumConfigs = 0;
	g_TexWords = nullptr;
	if (!g_TextureConfigSegment) {
		return;
	}
	u8 *at = g_TextureConfigSegment;
	for (s32 i = 0; i < TEX_NUM_STAGE_TABLES; i++) {
		const texstagetable &t = g_TexStageTables[i];
		memcpy(at, t.source, t.size);
		*t.global = at;
		at += t.size;
		if (i >= TEX_FIRST_CONFIG_TABLE) {
			g_TexNumConfigs += (s32)t.count;
		}
	}

	videoResetTextureCache();
	g_TexFilter2D = videoGetTextureFilter2D() ? 0x2000 : 0;
	g_BlurFbDirty = 1;

	u32 wordsbytes = ((u32)g_TexNumConfigs * 8 + 15) & ~15u;
	g_TexWords = (tex **)mempAlloc(wordsbytes, MEMPOOL_STAGE);
	if (g_TexWords) {
		memset((void *)g_TexWords, 0, wordsbytes);
	}

	bootEnsureUiArchivesReadyAfterTextureInit();

	for (s32 i = 0; i < (s32)g_TexStageTables[3].count; i++) {
		texLoad(&g_ExplosionTexturePairs[i].texturenum1, nullptr, 0);
		texLoad(&g_ExplosionTexturePairs[i].texturenum2, nullptr, 0);
	}
	texLoadFromDisplayList(g_TexGdl1, (s32)g_TexStageTables[0].size, nullptr, 0);
	texLoadFromDisplayList(g_TexGdl3, (s32)g_TexStageTables[2].size, nullptr, 0);
}
