#ifndef QV_UPDATER_H
#define QV_UPDATER_H
/*
 * The in-game updater as the menus read it: the release list of the last
 * check, the status of the running check or download, its progress and the
 * release staged for the next start. The updater's workers change these
 * under its own lock; every getter hands back a consistent copy or a
 * pointer into the list, which only a new check (refused while a download
 * runs) refills. Start-up and shut-down are in bootsvc.h.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qvversion_t {
	s32 major;
	s32 minor;
	s32 patch;
} qvversion_t;

typedef enum updater_status_t {
	UPDATER_IDLE = 0,
	UPDATER_CHECKING = 1,
	UPDATER_CHECK_DONE = 2,
	UPDATER_CHECK_FAILED = 3,
	UPDATER_DOWNLOADING = 4,
	UPDATER_DOWNLOAD_DONE = 5,
	UPDATER_DOWNLOAD_FAILED = 6,
} updater_status_t;

typedef struct updater_release_t {
	qvversion_t version;
	char tag[64];
	char name[128];
	char body[2048];
	char assetUrl[512];
	char hashUrl[512];
	char sigUrl[512];
	s64 assetSize; /* bytes; below 1 when the feed gives none */
	s32 isPrerelease;
	s32 isDraft;
} updater_release_t;

typedef struct updater_progress_t {
	s64 bytesDownloaded;
	s64 bytesTotal; /* 0 or less while unknown */
	f32 percent;    /* 0 to 100 */
} updater_progress_t;

updater_status_t updaterGetStatus(void);
s32 updaterGetReleaseCount(void);
/* Null outside 0 .. count - 1. */
const updater_release_t *updaterGetRelease(s32 index);
/* The newest release newer than the running one; null when none. */
const updater_release_t *updaterGetLatest(void);
s32 updaterIsUpdateAvailable(void);
updater_progress_t updaterGetProgress(void);
/* The version of the archive staged for the next start; null when none. */
const qvversion_t *updaterGetStagedVersion(void);
/* The last user-facing error ("" when none). */
const char *updaterGetError(void);
qvversion_t updaterGetCurrentVersion(void);
/* The running version as text, "%d.%d.%d". */
const char *updaterGetVersionString(void);
s32 updaterGetShowDevReleases(void);
/* Sets the flag and saves it with the configuration at once. */
void updaterSetShowDevReleases(s32 show);

/* Registers "Updates.ShowDevReleases" (a static constructor: before the
 * configuration file is read). */
void updaterConfigInit(void);
/* updaterInit with the executable's full path given, which decides the
 * install folder and the hand-over files (tests; null: the running
 * program's). */
void updaterInitAt(const char *exePath);
/* Always 0: the game's updater runs on clients. */
s32 updaterIsServer(void);
/* Nothing to do each frame: the workers report through the status. */
void updaterTick(void);

/* Starts a release check unless a check or a download runs. */
void updaterCheckAsync(void);
/* Starts the download of a listed release (nothing without an archive URL,
 * or while a check or a download runs). */
void updaterDownloadAsync(const updater_release_t *release);
void updaterDownloadCancel(void);

#ifdef __cplusplus
}
#endif

#endif
