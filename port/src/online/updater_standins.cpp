/*
 * STANDIN: the in-game updater's getters until the release check and the
 * download are built: the updater stays idle with no releases, nothing
 * staged and no error, and its jobs start nothing. All are weak, so the
 * real updater, or a test's fake state, replaces them where linked.
 */
#include "updater.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK updater_status_t updaterGetStatus(void)
{
	STANDIN();
	return UPDATER_IDLE;
}

QV_WEAK s32 updaterGetReleaseCount(void)
{
	STANDIN();
	return 0;
}

QV_WEAK const updater_release_t *updaterGetRelease(s32 index)
{
	STANDIN();
	(void)index;
	return nullptr;
}

QV_WEAK const updater_release_t *updaterGetLatest(void)
{
	STANDIN();
	return nullptr;
}

QV_WEAK s32 updaterIsUpdateAvailable(void)
{
	STANDIN();
	return 0;
}

QV_WEAK updater_progress_t updaterGetProgress(void)
{
	STANDIN();
	return updater_progress_t{ 0, 0, 0.0f };
}

QV_WEAK const qvversion_t *updaterGetStagedVersion(void)
{
	STANDIN();
	return nullptr;
}

QV_WEAK const char *updaterGetError(void)
{
	STANDIN();
	return "";
}

QV_WEAK qvversion_t updaterGetCurrentVersion(void)
{
	STANDIN();
	return qvversion_t{ 0, 1, 102 };
}

QV_WEAK const char *updaterGetVersionString(void)
{
	STANDIN();
	return "0.1.102";
}

QV_WEAK void updaterDownloadAsync(const updater_release_t *release)
{
	STANDIN();
	(void)release;
}

QV_WEAK void updaterDownloadCancel(void)
{
	STANDIN();
}

}
