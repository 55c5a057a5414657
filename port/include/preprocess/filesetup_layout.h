#ifndef QV_PREPROCESS_FILESETUP_LAYOUT_H
#define QV_PREPROCESS_FILESETUP_LAYOUT_H
/* The setup converter's record tables, for its tests and the stage package builders. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SETUP_HEADER_BYTES_NATIVE 64
#define OBJTYPE_END_CMD 0x34

/* A command's console length in 32-bit words by its type. */
u32 setupConsoleCommandWords(u32 type);
/* The console and native byte lengths of a type's record layout; 0 for types converted without one. */
s32 setupLayoutLengths(u32 type, u32 *consoleBytes, u32 *nativeBytes);

#ifdef __cplusplus
}
#endif

#endif
