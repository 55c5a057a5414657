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
/*
 * Number writers for rows put together in place: each writes at w and returns
 * the end, without a NUL. dec04 writes "%0*d" (width 4 unless given); fixed6
 * writes exactly what "%.6f" writes and needs room for 320 bytes (a float
 * takes at most 47).
 */
char *dec04(char *w, s32 v, s32 width = 4);
char *fixed6(char *w, double v);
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
