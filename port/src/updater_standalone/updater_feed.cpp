/*
 * The release list: the check worker asks the release feed (the update
 * library reads it) and the window shows the releases, filtered by the
 * "Show Dev Releases" switch.
 */
#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "updater.h"
#include "updater_window.h"

// [SECTION] check worker and list

static void s_checkFail(const char *text)
{
	// The text is stored before the message is posted, because the window reads errorMsg when it
	// handles the message.
	setError(text);
	updwinPostMessage(UPD_WM_APP + 2, 0, 0);
}

// Each path posts one final message, success or failure, and then clears workerBusy. The window
// joins this thread before acting on that message, so the flag is already down when it decides
// whether to quit.
void checkThread(void *)
{
	char url[1024];
	snprintf(url, sizeof(url), "%s/repos/%s/%s/releases?per_page=100", g_App.feed.apiUrl, g_App.feed.owner,
		g_App.feed.repo);
	char msg[UPD_ERROR_MAX + 64];
	if (!updaterUrlIsHttps(url)) {
		snprintf(msg, sizeof(msg), "Refusing a release feed that is not HTTPS: %.400s", url);
		s_checkFail(msg);
		g_App.workerBusy.exchange(0);
		return;
	}
	curl_buffer_t buf = {};
	buf.cap = (size_t)UPD_FEED_MAX_BYTES;
	long status = 0;
	s32 rc = curlGet(url, &buf, &status, &g_App.cancelFlag);
	// Tested ahead of rc so that an oversized list gets its own message, whatever curlGet
	// returned.
	if (buf.overCap) {
		snprintf(msg, sizeof(msg), "Release list too large (over %lld MiB).", UPD_FEED_MAX_BYTES / (1024 * 1024));
		s_checkFail(msg);
	} else if (rc != CURLE_OK) {
		snprintf(msg, sizeof(msg), "Network error: %s", curl_easy_strerror((CURLcode)rc));
		s_checkFail(msg);
	} else if (!buf.data || buf.size == 0) {
		s_checkFail("Empty response from GitHub API");
	} else if (status == 403) {
		s_checkFail("GitHub API rate limit exceeded -- retry in about an hour.");
	} else if (status == 200) {
		release_t *found = (release_t *)calloc(UPD_MAX_RELEASES, sizeof(release_t));
		s32 n = found ? parseReleasesJson(buf.data, found, UPD_MAX_RELEASES, 1, &g_App.feed) : -1;
		// Zero releases is still a success: the window then reports that none were found.
		if (n >= 0) {
			{
				// Parsing is finished by now, so the lock covers only the copy the window will
				// read.
				std::lock_guard<std::mutex> lock(g_App.cs);
				memcpy(g_App.scratchReleases, found, sizeof(release_t) * (size_t)n);
				g_App.scratchCount = n;
			}
			updwinPostMessage(UPD_WM_APP + 1, (u64)n, 0);
		} else {
			s_checkFail("Malformed JSON response (unexpected top-level token).");
		}
		free(found);
	} else {
		snprintf(msg, sizeof(msg), "GitHub API returned HTTP %ld", status);
		s_checkFail(msg);
	}
	free(buf.data);
	g_App.workerBusy.exchange(0);
}

void onCheck(void)
{
	s32 expected = 0;
	// Claims the single worker slot; a second request while it is taken does nothing.
	if (!g_App.workerBusy.compare_exchange_strong(expected, 1)) {
		return;
	}
	updwinEnable(UPD_ID_CHECK, 0);
	updwinEnable(UPD_ID_UPDATE, 0);
	updwinListClear();
	updwinSetText(UPD_ID_NOTES, "");
	setStatus("Checking GitHub...");
	updaterStartWorker(checkThread, NULL);
}

// Works from the full list, so flipping the switch needs no new request. With stable, dev, stable
// and the switch off, entries 0 and 2 become rows 0 and 1.
void filterReleases(void)
{
	g_App.releaseCount = 0;
	for (s32 i = 0; i < g_App.allReleaseCount; i++) {
		if (g_App.allReleases[i].isPrerelease && !g_App.showDevReleases) {
			continue;
		}
		g_App.releases[g_App.releaseCount++] = g_App.allReleases[i];
	}
}

// Row i must stay releases[i], since selection and onUpdate index that array by row.
void populateList(void)
{
	updwinListClear();
	for (s32 i = 0; i < g_App.releaseCount; i++) {
		const release_t *r = &g_App.releases[i];
		char ver[48];
		versionFmt(&r->version, ver, sizeof(ver));
		updwinListAddRow(ver, r->isPrerelease ? "Dev" : "Stable", r->name[0] ? r->name : r->tag);
	}
	if (g_App.releaseCount > 0) {
		updwinListSelect(0);
		g_App.selectedIndex = 0;
		updwinSetText(UPD_ID_NOTES, g_App.releases[0].body);
	} else {
		// With -1, onUpdate asks for a selection instead of reading the array.
		g_App.selectedIndex = -1;
		updwinSetText(UPD_ID_NOTES, "");
	}
	updwinEnable(UPD_ID_UPDATE, g_App.releaseCount > 0);
}
