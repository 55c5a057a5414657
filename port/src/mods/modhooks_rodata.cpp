/*
 * The model read-only data guard. Model records point into data a mod or a
 * damaged file may have left dangling; the model code asks here before it
 * reads such a pointer, and reports a miss once per site.
 *
 * Readability is answered from a cached copy of the process's readable
 * mappings (the platform layer lists them), searched by address. A range
 * the cache does not cover is probed page by page through the kernel; when
 * it reads (a mapping made since the last listing: a new heap arena, a
 * loaded file) the cache is listed anew so the next test of it is a hit.
 *
 * The miss table holds 16 site tags matched by the identity of the tag
 * text (sites pass string literals); each logs its first 8 misses. Sites
 * past the 16th share one counter that never logs. Both are locked: the
 * stage loader's workers and the main thread may report at once.
 */
#include <algorithm>
#include <mutex>
#include <vector>

#include "lib/modelsvc.h"
#include "platform_memmap.h"
#include "system.h"

#define MODEL_RODATA_MISS_SITES 16
#define MODEL_RODATA_MISS_LINES 8

// [SECTION] readable ranges

static std::mutex s_MapLock;
static std::vector<platform_mem_range> s_Ranges;

static void s_refresh(void)
{
	std::vector<platform_mem_range> next(s_Ranges.size() + 64);
	for (;;) {
		s32 n = platformMemReadableRanges(next.data(), (s32)next.size());
		if (n < 0) {
			next.clear();
			break;
		}
		if ((size_t)n <= next.size()) {
			next.resize((size_t)n);
			break;
		}
		next.resize((size_t)n + 64);
	}
	s_Ranges.swap(next);
}

static bool s_covered(uintptr_t start, uintptr_t end)
{
	// Ranges are sorted and merged: the one holding start must reach end.
	auto it = std::upper_bound(s_Ranges.begin(), s_Ranges.end(), start,
		[](uintptr_t a, const platform_mem_range &r) { return a < r.start; });
	if (it == s_Ranges.begin()) {
		return false;
	}
	--it;
	return start >= it->start && end <= it->end;
}

extern "C" s32 modelRodataIsNonNull(const void *rodata)
{
	return rodata != NULL;
}

extern "C" s32 modelRodataIsReadable(const void *rodata, size_t bytes)
{
	if (!rodata || bytes == 0) {
		return 0;
	}
	uintptr_t start = (uintptr_t)rodata;
	if (bytes > UINTPTR_MAX - start) {
		return 0;
	}
	uintptr_t end = start + bytes;
	std::lock_guard<std::mutex> guard(s_MapLock);
	if (s_covered(start, end)) {
		return 1;
	}
	// A miss asks the kernel about these pages alone; only memory that reads but is not cached (a mapping made
	// since) costs a new listing, so a bad pointer met every frame never does.
	const s32 probe = platformMemProbeReadable(rodata, bytes);
	if (probe == 0) {
		return 0;
	}
	s_refresh();
	return s_covered(start, end) || probe > 0 ? 1 : 0;
}

// [SECTION] miss table

static std::mutex s_MissLock;
static const char *s_MissTags[MODEL_RODATA_MISS_SITES];
static u32 s_MissCounts[MODEL_RODATA_MISS_SITES];
static u32 s_MissOverflow;

extern "C" void modelRodataLogMiss(const char *site_tag, struct model *model, struct modelnode *node,
	const void *rodata, size_t bytes, const char *reason)
{
	static const char s_unknown[] = "?";
	const char *site = site_tag ? site_tag : s_unknown;
	u32 count;
	{
		std::lock_guard<std::mutex> guard(s_MissLock);
		u32 *counter = nullptr;
		for (s32 i = 0; i < MODEL_RODATA_MISS_SITES && !counter; i++) {
			if (s_MissTags[i] == site) {
				counter = &s_MissCounts[i];
			} else if (!s_MissTags[i]) {
				s_MissTags[i] = site;
				s_MissCounts[i] = 0;
				counter = &s_MissCounts[i];
			}
		}
		if (!counter) {
			s_MissOverflow = MODEL_RODATA_MISS_LINES + 1;
			counter = &s_MissOverflow;
		}
		if (*counter >= MODEL_RODATA_MISS_LINES) {
			return;
		}
		count = ++*counter;
	}
	sysLogPrintf(LOG_WARNING, "MODEL.RODATA.MISS: site=%s model=%p node=%p rodata=%p bytes=%zu reason=%s (count=%u)",
		site, (void *)model, (void *)node, rodata, bytes, reason ? reason : "?", count);
}
