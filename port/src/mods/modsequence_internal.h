/* Shared between the sequence files: the private track table and the folder flag. */
#ifndef QV_MODSEQUENCE_INTERNAL_H
#define QV_MODSEQUENCE_INTERNAL_H

#include "modsequence.h"

#define MOD_SEQ_VIRTUAL_BASE 0x4000

extern char g_ModSequenceVirtualSlots[MOD_SEQ_VIRTUAL_SLOTS][64];
extern "C" void modSequenceResetFolderFlagForTest(void);

#endif
