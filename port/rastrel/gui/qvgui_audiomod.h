#ifndef QV_QVGUI_AUDIOMOD_H
#define QV_QVGUI_AUDIOMOD_H
/*
 * The Audio Mods tool's operations beside its page (qvguiAudioModRender and
 * qvguiAudioModRefresh in qvgui_moddinghub_tools.h): the page calls them
 * from its buttons; tests call them directly.
 */
#include <stddef.h>

#include "types.h"

/* An MP3, WAV or OGG file as the one-track mod "mods/<slug of name>" with an
 * "audio.ini", registered as "<slug>:audio" and enabled; category 0 sound,
 * 1 music, 2 voice. The status line tells the outcome. */
bool importAudioFile(const char *filePath, const char *displayName, s32 category);
/* The ticked mod music tracks copied into the soundtrack pack "mods/<slug>". */
bool createSoundtrackPack(const char *packName, const char *version);

/* The folder name for a mod name: lower-case a-z, 0-9, "-" and "_", spaces as
 * "-", at most 63 characters, "audio-mod" when nothing is left. */
void sanitizeDirName(const char *name, char *out, size_t outSize);
/* "%d:%02d" minutes and seconds, or "--:--" for 0 or less. */
void audioModFormatDuration(s32 durationMs, char *out, size_t outSize);
/* The leaf of a path without its last extension, at most 63 characters. */
void audioModNameFromPath(const char *path, char *out, size_t outSize);

/* What the tool shows (tests). */
const char *audioModStatus(bool *ok);
s32 audioModEntryCount(void);
const char *audioModEntryId(s32 index);

#endif
