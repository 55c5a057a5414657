/*
 * The path layer, least form: "$S", "$E" and "$H" resolve to the save, the
 * executable and the home directory ("--savedir", "--portable"); every other
 * name is used as it stands.
 */
#include "fs.h"

#include <string.h>

#include "platform.h"
#include "standin.h"
#include "system.h"

// Stays empty until fsInit has run; fsFullPath then leaves names that begin with "$S" unexpanded.
static char s_SaveDir[2048];

s32 fsInit(void)
{
	STANDIN();
	const char *save = sysArgGetString("--savedir");
	if (save) {
		snprintf(s_SaveDir, sizeof(s_SaveDir), "%s", save);
	} else if (sysArgCheck("--portable")) {
		sysGetExecutablePath(s_SaveDir, sizeof(s_SaveDir));
	} else {
		sysGetHomePath(s_SaveDir, sizeof(s_SaveDir));
	}
	sysLogPrintf(LOG_NOTE, "save dir: %s", s_SaveDir);
	return 1;
}

// The result is never null: it is out when that can be written, otherwise the name itself. The
// directory replaces the two-character mark and no separator is added, so with the save directory
// /data, "$S/a.ini" becomes /data/a.ini. An unknown mark leaves the name unchanged.
char *fsFullPath(const char *relPath, char *out, size_t outSize)
{
	STANDIN();
	if (!relPath) {
		relPath = "";
	}
	if (!out || outSize == 0) {
		return (char *)relPath;
	}
	char dir[2048] = "";
	if (relPath[0] == '$') {
		switch (relPath[1]) {
		case 'S': snprintf(dir, sizeof(dir), "%s", s_SaveDir); break;
		case 'E': sysGetExecutablePath(dir, sizeof(dir)); break;
		case 'H': sysGetHomePath(dir, sizeof(dir)); break;
		default: break;
		}
	}
	if (dir[0]) {
		snprintf(out, outSize, "%s%s", dir, relPath + 2);
	} else {
		snprintf(out, outSize, "%s", relPath);
	}
	return out;
}

s32 fsFileSize(const char *name)
{
	char path[4096];
	s64 size = platFileSize(fsFullPath(name, path, sizeof(path)));
	// Larger sizes are capped because a plain cast to s32 could turn them negative. A negative
	// result from platFileSize passes through.
	return size > 0x7FFFFFFF ? 0x7FFFFFFF : (s32)size;
}

FILE *fsFileOpenRead(const char *name)
{
	char path[4096];
	return fopen(fsFullPath(name, path, sizeof(path)), "rb");
}

FILE *fsFileOpenWrite(const char *name)
{
	char path[4096];
	return fopen(fsFullPath(name, path, sizeof(path)), "wb");
}

void fsFileFree(FILE *f)
{
	if (f) {
		fclose(f);
	}
}

s32 fsCreateDir(const char *path)
{
	char full[4096];
	return platMkdir(fsFullPath(path, full, sizeof(full))) == 0 ? 1 : 0;
}
