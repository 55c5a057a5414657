#ifndef QV_PREPROCESS_FILESTAGE_INTERNAL_H
#define QV_PREPROCESS_FILESTAGE_INTERNAL_H
/*
 * What the setup, pads and tiles converters share: a bounded big-endian
 * reader of the stored file, a bounded little-endian writer into a zeroed
 * scratch buffer of the estimated size, and the hand-over of the result to
 * the caller's buffer. The first failed read or write records why and where;
 * the converter then refuses the file with one log line and an out-size of 0.
 */
#include <stdlib.h>
#include <string.h>

#include "preprocess.h"
#include "preprocess/common.h"
#include "system.h"

namespace qvstage {

struct StageConv {
	const u8 *src;
	u32 srcSize;
	u8 *dst;
	u32 cap;
	const char *why = nullptr;
	u32 whyAt = 0;

	bool fail(const char *what, u32 at)
	{
		if (!why) {
			why = what;
			whyAt = at;
		}
		return false;
	}
	bool fits(u32 at, u32 len) const { return at <= srcSize && len <= srcSize - at; }
	bool r8(u32 at, u8 *out)
	{
		if (!fits(at, 1)) {
			return fail("read past the file", at);
		}
		*out = src[at];
		return true;
	}
	/* A word of a run that must end inside the file: a read past it names the missing end. */
	bool r32End(u32 at, u32 *out, const char *missingEnd)
	{
		return fits(at, 4) ? r32(at, out) : fail(missingEnd, at);
	}
	bool r16(u32 at, u16 *out) { return ppReadBE16(src, srcSize, at, out) || fail("read past the file", at); }
	bool r32(u32 at, u32 *out) { return ppReadBE32(src, srcSize, at, out) || fail("read past the file", at); }
	bool w8(u32 at, u8 v)
	{
		if (at >= cap) {
			return fail("result past the estimate", at);
		}
		dst[at] = v;
		return true;
	}
	bool w16(u32 at, u16 v) { return ppWriteLE16(dst, cap, at, v) || fail("result past the estimate", at); }
	bool w32(u32 at, u32 v) { return ppWriteLE32(dst, cap, at, v) || fail("result past the estimate", at); }
	bool w64(u32 at, u64 v) { return ppWriteLE64(dst, cap, at, v) || fail("result past the estimate", at); }
	/* Swaps a big-endian word of the file into the result. */
	bool copy32(u32 from, u32 to)
	{
		u32 v;
		return r32(from, &v) && w32(to, v);
	}
	bool copy16(u32 from, u32 to)
	{
		u16 v;
		return r16(from, &v) && w16(to, v);
	}
};

/*
 * Runs convert(c) on a zeroed scratch buffer of the load type's estimate and
 * copies an accepted result over data. name: the converter named in the log.
 */
template <typename F>
u8 *convertStageFile(const char *name, const char *kind, u32 loadType, u8 *data, u32 size, u32 *outSize, F convert)
{
	u32 newSize = 0;
	if (data && size) {
		const u32 cap = romdataFileGetEstimatedSize(size, loadType);
		u8 *tmp = (u8 *)calloc(1, cap ? cap : 1);
		if (tmp) {
			StageConv c{data, size, tmp, cap};
			newSize = convert(c);
			if (newSize == 0 || newSize > cap) {
				if (c.why && strcmp(c.why, "result past the estimate") == 0) {
					sysLogPrintf(LOG_ERROR, "overflow when trying to preprocess a %s file, size %d newsize %d", kind,
							(s32)size, (s32)(newSize > cap ? newSize : c.whyAt));
				} else {
					sysLogPrintf(LOG_WARNING, "%s: file %d refused: %s at 0x%x", name, preprocessGetFileNum(),
							c.why ? c.why : "nothing converted", c.whyAt);
				}
				newSize = 0;
			} else {
				memcpy(data, tmp, newSize);
			}
			free(tmp);
		}
	}
	if (outSize) {
		*outSize = newSize;
	}
	return nullptr;
}

} // namespace qvstage

#endif
