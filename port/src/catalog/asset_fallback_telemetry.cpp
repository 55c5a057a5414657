/*
 * Fallback telemetry: loaders anywhere in the game (boot workers included)
 * count each fallback to console data per family; the stage loader reports
 * them at each checkpoint and starts a fresh interval, unless a family that
 * must come from public typed archives fell back, which ends the program.
 */
#include <string.h>

#include <mutex>

#include "asset_source_debug.h"
#include "system.h"

namespace {

// Valid slots are 0 to 31; s_family keeps every index inside them.
constexpr s32 kFamilies = 32;

// Guards all the counters below. It is not recursive, so code running under it must not call
// another function here that locks.
std::mutex s_Mutex;
s32 s_Counts[kFamilies];
// Number and reason of the first fallback in the interval; meaningful only while the family's
// count is above 0.
s32 s_FirstNum[kFamilies];
char s_FirstWhat[kFamilies][64];
s32 s_Total;

const char *s_familyName(s32 family)
{
	switch (family) {
	case ASSET_NONE: return "file";
	case ASSET_WEAPON: return "weapon";
	case ASSET_SFX: return "sfx";
	case ASSET_MUSIC: return "music";
	case ASSET_BODY: return "body";
	case ASSET_HEAD: return "head";
	case ASSET_ANIMATION: return "animation";
	case ASSET_TEXTURE: return "texture";
	case ASSET_MODEL: return "model";
	case ASSET_LANG: return "lang";
	case ASSET_FONT: return "font";
	case ASSET_SCENARIO: return "scenario";
	default: return "other";
	}
}

// Out-of-range families share slot 0: -1 and 32 are both counted there instead of writing outside
// the arrays.
s32 s_family(s32 family)
{
	return family >= 0 && family < kFamilies ? family : 0;
}

} // namespace

// Reads no shared state, so it can be called with the mutex held.
s32 assetFallbackFamilyIsFatalCutover(s32 family)
{
	switch (family) {
	case ASSET_SFX:
	case ASSET_MUSIC:
	case ASSET_ANIMATION:
	case ASSET_TEXTURE:
	case ASSET_MODEL:
	case ASSET_SCENARIO:
		return 1;
	default:
		return 0;
	}
}

void assetFallbackRecord(s32 family, s32 number, const char *reason)
{
	const s32 f = s_family(family);
	std::lock_guard<std::mutex> lock(s_Mutex);
	// Later fallbacks only raise the count; the first one keeps its details until the reset.
	if (s_Counts[f] == 0) {
		s_FirstNum[f] = number;
		// At most 63 characters are kept, leaving room for the NUL. A null reason is stored as
		// empty text.
		size_t n = reason ? strnlen(reason, sizeof(s_FirstWhat[f]) - 1) : 0;
		memcpy(s_FirstWhat[f], reason ? reason : "", n);
		s_FirstWhat[f][n] = '\0';
	}
	s_Counts[f]++;
	s_Total++;
}

s32 assetFallbackReportAndReset(const char *checkpoint)
{
	s32 total;
	bool fatal = false;
	const char *name = checkpoint ? checkpoint : "(unnamed)";
	{
		std::lock_guard<std::mutex> lock(s_Mutex);
		total = s_Total;
		// A quiet interval logs nothing.
		if (total == 0) {
			return 0;
		}
		sysLogPrintf(LOG_WARNING, "ASSET.FALLBACK: %d fallback(s) since last checkpoint, at %s:", total, name);
		for (s32 f = 0; f < kFamilies; f++) {
			if (s_Counts[f] > 0) {
				sysLogPrintf(LOG_WARNING, "ASSET.FALLBACK:   %s count=%d first(num=%d, %s)", s_familyName(f), s_Counts[f],
						s_FirstNum[f], s_FirstWhat[f]);
				fatal = fatal || assetFallbackFamilyIsFatalCutover(f);
			}
		}
		// With a fatal family present the counts stay as they are.
		if (!fatal) {
			memset(s_Counts, 0, sizeof(s_Counts));
			memset(s_FirstNum, 0, sizeof(s_FirstNum));
			memset(s_FirstWhat, 0, sizeof(s_FirstWhat));
			s_Total = 0;
		}
	}
	// Called after the lock is released, so shutdown code can still query the counters without
	// deadlock.
	if (fatal) {
		sysFatalError("ASSET.FALLBACK: fatal cutover saw %d fallback(s) at %s; public typed archive source is required.", total,
				name);
	}
	return total;
}

s32 assetFallbackPendingTotal(void)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	return s_Total;
}

s32 assetFallbackCountFor(s32 family)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	return s_Counts[s_family(family)];
}

s32 assetFallbackFatalCutoverPending(void)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	// Looks without resetting, so a caller can learn beforehand whether the next report would be
	// fatal.
	for (s32 f = 0; f < kFamilies; f++) {
		if (s_Counts[f] > 0 && assetFallbackFamilyIsFatalCutover(f)) {
			return 1;
		}
	}
	return 0;
}
