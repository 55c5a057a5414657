#ifndef QV_MODMGR_INTERNAL_H
#define QV_MODMGR_INTERNAL_H
/* What the manager's files share beyond the public header. */
#include <string>

#include "types.h"

/* Outside text for a log line: control characters replaced. */
std::string modmgrLogText(const char *s);
/* The mods directory of the last scan; "" when none. */
const char *modmgrInternalModsDir(void);

extern s32 g_ModSizeThresholdMB;

/* modmgrParseModJson that also hands back the manifest's bytes when it parsed (bytes may be null). */
struct modinfo;
s32 modmgrParseModJsonKeep(struct modinfo *mod, std::string *bytes);

/* Writes text atomically unless the file already holds exactly these bytes; 1 on success. */
/* Replaces the file atomically unless it already holds text; `synced` waits for the disk. */
s32 modmgrWriteFileIfChanged(const char *path, const std::string &text, bool synced = true);

#endif
