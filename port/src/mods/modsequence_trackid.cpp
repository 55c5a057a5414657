/* The catalog's music resolve asks which id a private track stands for. */
#include <cstdio>
#include <cstring>

#include "modsequence.h"
#include "modsequence_internal.h"

/* Weak: the catalog's test programs answer it from their own table. */
__attribute__((weak)) const char *modSequenceVirtualTrackId(s32 track)
{
	s32 i = modSequenceVirtualIndex(track);
	return i >= 0 && g_ModSequenceVirtualSlots[i][0] ? g_ModSequenceVirtualSlots[i] : nullptr;
}

s32 modSequenceIsVirtualTrack(s32 track)
{
	return modSequenceVirtualTrackId(track) != nullptr;
}
