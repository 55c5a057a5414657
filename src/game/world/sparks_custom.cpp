/*
 * The custom spark registry: up to 16 rows that weapon and effect graphs
 * add at run time, numbered 27 to 42 after the 27 built-in types. An equal
 * row registered twice gives the same number. Rows come from graph data,
 * so a row that could not be drawn (a lifetime below 1, which the burst
 * takes a random number modulo, or a float that is not finite) is refused,
 * and a burst never holds more particles than the ring.
 */
#include "game/sparks.h"

#include <math.h>
#include <string.h>

#include "system.h"

namespace {

sparktype s_CustomSparkTypes[SPARKTYPE_NUM_CUSTOM];
s32 s_NumCustomSparkTypes;

/* The bolt and knife impact: the look tinted types copy. */
constexpr s32 kTintBase = 16;

} // namespace

s32 sparkRowsEqual(const sparktype *a, const sparktype *b)
{
	return a->unk00 == b->unk00 && a->unk02 == b->unk02 && a->unk04 == b->unk04 && a->unk06 == b->unk06
		&& a->unk08 == b->unk08 && a->unk0a == b->unk0a && a->weight == b->weight && a->maxage == b->maxage
		&& a->unk12 == b->unk12 && a->numsparks == b->numsparks && a->unk18 == b->unk18 && a->unk1c == b->unk1c
		&& a->unk20 == b->unk20 && a->decel == b->decel;
}

s32 sparkTypenumLive(s32 typenum)
{
	return typenum >= 0 && typenum < SPARKTYPE_CUSTOM_FIRST + s_NumCustomSparkTypes;
}

sparktype *sparkTypeFor(s32 typenum)
{
	if (typenum >= 0 && typenum < SPARKTYPE_NUM_BUILTIN) {
		return &g_SparkTypes[typenum];
	}
	if (typenum >= SPARKTYPE_CUSTOM_FIRST && typenum < SPARKTYPE_CUSTOM_FIRST + s_NumCustomSparkTypes) {
		return &s_CustomSparkTypes[typenum - SPARKTYPE_CUSTOM_FIRST];
	}
	return &g_SparkTypes[0];
}

s32 sparksRegisterCustomType(const sparktype *row)
{
	if (!row) {
		return -1;
	}
	if (row->maxage < 1 || !isfinite(row->weight) || !isfinite(row->decel)) {
		sysLogPrintf(LOG_WARNING, "SPARK.CUSTOM_ROW_FAIL: custom spark row refused (maxage %d, weight %g, decel %g)",
			row->maxage, (double)row->weight, (double)row->decel);
		return -1;
	}
	sparktype copy = *row;
	if (copy.numsparks > SPARKS_MAX) {
		copy.numsparks = SPARKS_MAX;
	}
	for (s32 i = 0; i < s_NumCustomSparkTypes; i++) {
		if (sparkRowsEqual(&s_CustomSparkTypes[i], &copy)) {
			return SPARKTYPE_CUSTOM_FIRST + i;
		}
	}
	if (s_NumCustomSparkTypes >= SPARKTYPE_NUM_CUSTOM) {
		sysLogPrintf(LOG_WARNING, "SPARK.CUSTOM_ROW_FAIL: custom spark registry exhausted (cap %d); row not registered",
			SPARKTYPE_NUM_CUSTOM);
		return -1;
	}
	s_CustomSparkTypes[s_NumCustomSparkTypes] = copy;
	return SPARKTYPE_CUSTOM_FIRST + s_NumCustomSparkTypes++;
}

s32 sparksRegisterCustomTintedType(u32 color1, u32 color2)
{
	sparktype row = g_SparkTypes[kTintBase];
	row.unk1c = color1;
	row.unk20 = color2;
	return sparksRegisterCustomType(&row);
}

void sparksResetCustomTypes(void)
{
	memset(s_CustomSparkTypes, 0, sizeof(s_CustomSparkTypes));
	s_NumCustomSparkTypes = 0;
}

s32 sparksCustomTypeCount(void)
{
	return s_NumCustomSparkTypes;
}

s32 sparksTypeColors(s32 typenum, u32 *color1, u32 *color2)
{
	if (!sparkTypenumLive(typenum)) {
		return 0;
	}
	const sparktype *row = sparkTypeFor(typenum);
	if (color1) {
		*color1 = row->unk1c;
	}
	if (color2) {
		*color2 = row->unk20;
	}
	return 1;
}

s32 sparksTypeClonesRowExceptColors(s32 typenum, s32 basetypenum)
{
	if (!sparkTypenumLive(typenum) || !sparkTypenumLive(basetypenum)) {
		return 0;
	}
	sparktype a = *sparkTypeFor(typenum);
	const sparktype *b = sparkTypeFor(basetypenum);
	a.unk1c = b->unk1c;
	a.unk20 = b->unk20;
	return sparkRowsEqual(&a, b);
}
