#ifndef QV_MODINI_H
#define QV_MODINI_H
/*
 * Component INI files: the small descriptors ("weapon.ini", "body.ini" ...)
 * that name a component's kind (its first section), its catalog id, display
 * data and data files. A file parses into one flat, self-contained record:
 * every key of every section in file order, the first section's name as the
 * kind. Tools start new components from the commented templates here.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define INI_MAX_PAIRS 32
#define INI_WRITE_FILE_CAP 16384

typedef struct ini_pair {
	char key[64];
	char value[256];
} ini_pair;

typedef struct ini_section {
	char type[32];
	ini_pair pairs[INI_MAX_PAIRS];
	s32 count;
} ini_section;

/* Nonzero when a section name was found; the record is cleared first. */
s32 iniParseBuffer(const char *label, const char *data, size_t len, ini_section *out);
/* The whole file; 0 when it cannot be read completely (or is above 16 MiB). */
s32 iniParse(const char *path, ini_section *out);
const char *iniGet(const ini_section *sec, const char *key, const char *def);
s32 iniGetInt(const ini_section *sec, const char *key, s32 def);
f32 iniGetFloat(const ini_section *sec, const char *key, f32 def);
/* "[type]" and one "key = value" line per pair; 1, or 0 when it does not fit or has no type. */
s32 iniWriteBuffer(const ini_section *sec, char *out, size_t cap, size_t *outLen);
/* Written beside the path and renamed over it; 1 when every byte landed. */
s32 iniWriteFile(const char *path, const ini_section *sec);
/* The commented template of a component kind ("weapon", "sfx" ...), or null. */
const char *modiniTemplateForKind(const char *kind);

#ifdef __cplusplus
}
#endif

#endif
