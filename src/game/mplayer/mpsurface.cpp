/*
 * Surface patches of the arenas: some arenas reuse textures of other stages
 * whose footstep/impact sound class and impact effect class do not suit
 * them, so a match start on one of them rewrites those classes in the
 * loaded texture list. Texture numbers the loaded list lacks are skipped.
 */
#include <string.h>

#include "game/mplayer.h"
#include "game/tex.h"
#include "mpmatch_local.h"

namespace {

#define K (-1) /* keep the class */

// One row covers the texture numbers from first to last, both included. The classes are signed so
// that K (-1) fits beside the real values.
struct SurfacePatch {
	s16 first, last; /* texture numbers */
	s8 sound, surface;
};

// For example, {0x073e, 0x0741, 3, K} gives four textures sound class 3 and leaves their surface
// class alone.
const SurfacePatch kPatchesA[] = {
	{0x0208, 0x0208, 0, 0}, {0x065a, 0x065a, 3, 3}, {0x06fc, 0x06fc, K, 0}, {0x06ff, 0x06ff, K, 0},
	{0x0716, 0x0716, 0, 0}, {0x073c, 0x073d, K, 0}, {0x073e, 0x0741, 3, K}, {0x0745, 0x0745, K, 0},
	{0x0746, 0x0746, 5, 5}, {0x0a16, 0x0a17, 0, 0}, {0x0bde, 0x0bde, 4, 4},
};

// Numbers missing between rows, such as 85, stay untouched. The two classes may differ: texture 79
// gets sound 2 and surface 13.
const SurfacePatch kPatchesB[] = {
	{72, 72, 2, 2}, {73, 74, 8, 8}, {75, 75, 2, 2}, {76, 78, 0, 0}, {79, 79, 2, 13}, {80, 80, 1, 1},
	{81, 81, 8, 13}, {82, 82, 0, 0}, {83, 83, 1, 1}, {84, 84, 8, 13}, {86, 86, 2, 2}, {87, 87, 8, 13},
	{92, 92, 3, 3}, {93, 93, 2, 2}, {94, 96, 1, 1}, {97, 97, 1, 3}, {98, 98, 7, 7}, {100, 101, 2, 2},
	{103, 104, 2, 2}, {3121, 3121, 7, 7}, {3131, 3132, 8, 8}, {3133, 3133, 7, 7}, {3134, 3134, 7, 13},
	{3138, 3138, 2, 2}, {3139, 3139, 1, 1}, {3141, 3141, 1, 1}, {3144, 3144, 1, 1}, {3145, 3145, 8, 8},
	{3146, 3146, 13, 13}, {3147, 3147, 5, 5}, {3148, 3148, 14, 5}, {3171, 3171, 7, 7}, {3172, 3173, 1, 1},
	{3175, 3177, 1, 1}, {3178, 3178, 7, 13}, {3179, 3179, 1, 1}, {3180, 3180, 7, 7}, {3182, 3182, 2, 2},
	{3183, 3183, 3, 3}, {3187, 3187, 2, 2}, {3188, 3189, 1, 1}, {3191, 3191, 8, 8}, {3192, 3193, 1, 1},
	{3194, 3195, 7, 7}, {3196, 3196, 1, 1}, {3198, 3198, 3, 3}, {3199, 3199, 2, 2}, {3201, 3202, 2, 2},
	{3203, 3203, 1, 1}, {3204, 3204, 7, 7}, {3206, 3206, 7, 7}, {3208, 3208, K, 13}, {3210, 3213, 2, 2},
	{3214, 3214, K, 13}, {3215, 3215, 7, 7},
};

const SurfacePatch kPatchesC[] = {
	{0x0281, 0x0281, 0, 0},
};

#undef K

/* "base:<prefix><n>" with n in first..last. */
bool s_isNumbered(const char *id, const char *prefix, s32 first, s32 last)
{
	const size_t len = strlen(prefix);
	// The first character after the prefix must be 1 to 9, which refuses a bare prefix and padded
	// numbers such as "base:extra07".
	if (strncmp(id, prefix, len) != 0 || id[len] < '1' || id[len] > '9') {
		return false;
	}
	s32 n = 0;
	for (const char *p = id + len; *p; p++) {
		// Checking n before each multiplication keeps it from overflowing: at most 1000 * 10 + 9
		// is ever stored. Any trailing character that is not a digit rejects the id.
		if (*p < '0' || *p > '9' || n > 1000) {
			return false;
		}
		n = n * 10 + (*p - '0');
	}
	return n >= first && n <= last;
}

// The numbered "base:extra" ids are split without overlap: 1 to 17 and 24 to 25 here, 18, 19 and
// 26 in group B, 20 to 23 for kPatchesC. A new range must keep them apart, since the first
// matching group wins.
bool s_inGroupA(const char *id)
{
	return !strcmp(id, "base:test_silo") || !strcmp(id, "base:test_lam") || !strcmp(id, "base:test_mp8") ||
		!strcmp(id, "base:test_mp14") || s_isNumbered(id, "base:test_mp", 16, 20) ||
		s_isNumbered(id, "base:extra", 1, 17) || s_isNumbered(id, "base:extra", 24, 25);
}

bool s_inGroupB(const char *id)
{
	return !strcmp(id, "base:stage_24") || s_isNumbered(id, "base:extra", 18, 19) ||
		s_isNumbered(id, "base:extra", 26, 26);
}

void s_apply(const SurfacePatch *patches, size_t count)
{
	for (size_t i = 0; i < count; i++) {
		const SurfacePatch &p = patches[i];
		for (s32 t = p.first; t <= p.last; t++) {
			// Tested for each number, so a range that runs past the loaded list still patches the
			// part inside it.
			if (!g_Textures || t < 0 || t >= g_TexNumTextures) {
				continue;
			}
			// Negative classes must be skipped before the cast, as -1 would become a huge unsigned
			// value.
			if (p.sound >= 0) {
				g_Textures[t].soundsurfacetype = (u32)p.sound;
			}
			if (p.surface >= 0) {
				g_Textures[t].surfacetype = (u32)p.surface;
			}
		}
	}
}

} // namespace

// Applies at most one table, and an id in no group changes nothing. The texture list must already
// be loaded, because without it s_apply skips every row silently.
void mpApplySurfacePatches(const char *stage_id)
{
	if (!stage_id) {
		return;
	}
	if (s_inGroupA(stage_id)) {
		s_apply(kPatchesA, sizeof(kPatchesA) / sizeof(kPatchesA[0]));
	} else if (s_inGroupB(stage_id)) {
		s_apply(kPatchesB, sizeof(kPatchesB) / sizeof(kPatchesB[0]));
	} else if (s_isNumbered(stage_id, "base:extra", 20, 23)) {
		s_apply(kPatchesC, sizeof(kPatchesC) / sizeof(kPatchesC[0]));
	}
}
