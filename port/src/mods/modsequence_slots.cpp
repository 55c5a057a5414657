/*
 * The private track table: 32 catalog ids, slot i being track 0x4000 + i.
 * Each caller's function lives in its own file so a test program may fake
 * one of them while linking the others.
 */
#include <cstdio>
#include <cstring>

#include "modsequence.h"
#include "modsequence_internal.h"

char g_ModSequenceVirtualSlots[MOD_SEQ_VIRTUAL_SLOTS][64];

s32 modSequenceVirtualIndex(s32 track)
{
	return track >= MOD_SEQ_VIRTUAL_BASE && track < MOD_SEQ_VIRTUAL_BASE + MOD_SEQ_VIRTUAL_SLOTS
			? track - MOD_SEQ_VIRTUAL_BASE
			: -1;
}

void modSequenceResetForTest(void)
{
	memset(g_ModSequenceVirtualSlots, 0, sizeof(g_ModSequenceVirtualSlots));
	modSequenceResetFolderFlagForTest();
}
