#ifndef QV_ROMEXTRACT_QVARENA_INTERNAL_H
#define QV_ROMEXTRACT_QVARENA_INTERNAL_H
/* The stage package builders' shared reference formatters and record readers. */
#include <stddef.h>
#include <string.h>

#include "romextract_qvarena.h"

namespace qvarena {

/* "pad_%04d", or "" for a negative number. */
const char *padRef(char *out, size_t n, s32 padnum);
/* "setup_%04u" of an index inside 0..count-1, else "". */
const char *recordRef(char *out, size_t n, s32 index, s32 count);
/* "setup_%04u" of the tag's target record, or "" without one. */
const char *tagTargetRef(char *out, size_t n, const qvscenario_tag_target_t *targets, s32 count, u32 tag_id);
/* Null catalog ids as "". */
const char *catalogId(const char *id);
const char *kindName(u8 type);
u32 lengthBytes(u8 type);
/* True when a JSON string of the text needs no escape (null counts as ""). */
inline bool jsonPlain(const char *text)
{
	for (const unsigned char *p = (const unsigned char *)(text ? text : ""); *p; p++) {
		if (*p < 0x20 || *p == '"' || *p == '\\') {
			return false;
		}
	}
	return true;
}

/* A native value at any alignment. */
template <typename T>
T readAt(const u8 *p)
{
	T v;
	memcpy(&v, p, sizeof v);
	return v;
}
u32 readU32(const u8 *p);
u16 readU16(const u8 *p);

} // namespace qvarena

#endif
