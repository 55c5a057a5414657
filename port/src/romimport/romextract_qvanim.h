#ifndef QV_ROMEXTRACT_QVANIM_H
#define QV_ROMEXTRACT_QVANIM_H
/* Weapon animation archives (the run entry point is in romextract.h). */
#include <string>

#include "game/weapontypes.h"
#include "types.h"

/* Rows the exporter walks at most. */
#define QVANIM_LIST_COUNT 110
/* A list without an "end" command is cut here. */
#define QVANIM_MAX_COMMANDS 4096

/* One authored weapon animation: its name and its command list. */
typedef struct animdata_record_t {
	const char *name;
	const guncmd *cmds;
} animdata_record_t;

/* The named lists; tests point these at small tables of their own. */
extern const animdata_record_t *g_AnimData;
extern s32 g_AnimDataCount;

/* Commands of a list up to and including its first "end" (at most QVANIM_MAX_COMMANDS). */
s32 romExtractQvanimCommandCount(const guncmd *cmds);
/* The command document, with or without the envelope; 0, or -1 on bad input. */
s32 romExtractQvanimBuildCommandJson(const char *id, const char *name, const guncmd *cmds, s32 count,
		bool withEnvelope, std::string &out);
/* One list: 1 written, 0 skipped, -1 failed. outDir is the folder's full path. */
s32 romExtractQvanimEmitOne(s32 index, const char *outDir, s32 forceRewrite);

#endif
