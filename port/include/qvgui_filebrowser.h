#ifndef QV_QVGUI_FILEBROWSER_H
#define QV_QVGUI_FILEBROWSER_H
/*
 * A modal file picker for the modding tools: one directory at a time,
 * directories first, files filtered by extension. Callers open it and call
 * the render function every frame until it reports a confirmed choice.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVGUI_FB_MAX_ENTRIES 512

void qvguiFileBrowserOpen(const char *title, const char *startDir, const char *filters);
void qvguiFileBrowserClose(void);
int qvguiFileBrowserIsOpen(void);
const char *qvguiFileBrowserGetPath(void);
/* 1 in the frame in which a file was confirmed, else 0. */
int qvguiFileBrowserRender(void);

/* What the browser shows (tests and tools). */
s32 qvguiFileBrowserEntryCount(void);
const char *qvguiFileBrowserEntryName(s32 index);
s32 qvguiFileBrowserEntryIsDir(s32 index);
const char *qvguiFileBrowserCurrentDir(void);
/* 1 when a file name passes the parsed filter list. */
s32 qvguiFileBrowserMatches(const char *name);
/* "<DIR>", "%d B", "%.1f KB" or "%.1f MB". */
void qvguiFileBrowserFormatSize(s64 size, s32 isDir, char *out, u32 outSize);

#ifdef __cplusplus
}
#endif

#endif
