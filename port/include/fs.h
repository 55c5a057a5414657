#ifndef QV_FS_H
#define QV_FS_H
/*
 * The path layer: "$E", "$H", "$S", "$B" and "$M" prefixes, the search
 * chain for plain relative names, and whole-file loads.
 */
#include <stdio.h>
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

s32 fsInit(void);
char *fsFullPath(const char *relPath, char *out, size_t outSize);
s32 fsFileSize(const char *name);
FILE *fsFileOpenRead(const char *name);
FILE *fsFileOpenWrite(const char *name);
void fsFileFree(FILE *f);
s32 fsCreateDir(const char *path);

#ifdef __cplusplus
}
#endif

#endif
