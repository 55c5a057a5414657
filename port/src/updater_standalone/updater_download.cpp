/*
 * Download and verification. The worker fetches the release's checksum and
 * signature sidecars first and refuses the release unless both are there,
 * then downloads the archive beside its final name ("qv.update.zip.part"),
 * and only once the archive is a ZIP file whose SHA-256 digest matches the
 * checksum sidecar and whose Ed25519 signature (over the digest followed by
 * the release tag) verifies against the release key does it take the name
 * "qv.update.zip". An archive that failed or was not checked never carries
 * that name, so neither this program nor the game installs it later.
 *
 * Every address must be HTTPS and every answer has a size cap, so a broken
 * or hostile server can neither downgrade the transfer nor fill memory or
 * the disk.
 */
#include <curl/curl.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "ed25519.h"
#include "platform.h"
#include "sha256.h"
#include "updater.h"
#include "updater_window.h"

typedef struct curl_file_ctx_t {
	FILE *fp;
	s64 written;
	s32 overCap;
} curl_file_ctx_t;

// The release being downloaded: a copy, so the window may rebuild its lists.
static release_t s_Release;

void onUpdate(void)
{
	if (g_App.selectedIndex < 0 || g_App.selectedIndex >= g_App.releaseCount) {
		updwinMessageBox("Select a release from the list first.", UPD_CAPTION, UPDWIN_MB_OK | UPDWIN_MB_ICONINFO);
		return;
	}
	s32 expected = 0;
	if (!g_App.workerBusy.compare_exchange_strong(expected, 1)) {
		return;
	}
	const release_t *r = &g_App.releases[g_App.selectedIndex];
	char ver[48];
	versionFmt(&r->version, ver, sizeof(ver));
	// Installing an older release is allowed, but never by surprise.
	char older[96] = "";
	if (versionCmp(&r->version, &g_App.currentVersion) < 0) {
		snprintf(older, sizeof(older), "\n\nThis is older than the installed v%s.", g_App.versionStr);
	}
	char text[896];
	snprintf(text, sizeof(text),
		"Download and install v%s (%s) now?%s\n\nFiles in mods/, data/, extracted/, saves/, qv.ini, and root ROM "
		"files (*.z64/*.v64/*.tovan) are preserved.\nAll other files in this folder are replaced.",
		ver, r->isPrerelease ? "Dev" : "Stable", older);
	if (updaterConfirm(text, "Confirm update", UPDWIN_MB_OKCANCEL | UPDWIN_MB_ICONQUESTION) != UPDWIN_IDOK) {
		g_App.workerBusy = 0;
		return;
	}
	updwinEnable(UPD_ID_CHECK, 0);
	updwinEnable(UPD_ID_UPDATE, 0);
	g_App.cancelFlag = 0;
	s_Release = *r;
	updaterStartWorker(downloadThread, &s_Release);
}

static size_t curlFileWrite(char *ptr, size_t size, size_t nmemb, void *userdata)
{
	curl_file_ctx_t *ctx = (curl_file_ctx_t *)userdata;
	if (g_App.cancelFlag.load()) {
		return 0;
	}
	size_t n = size * nmemb;
	if (ctx->written + (s64)n > UPD_ARCHIVE_MAX_BYTES) {
		ctx->overCap = 1;
		return 0;
	}
	size_t w = fwrite(ptr, 1, n, ctx->fp);
	ctx->written += (s64)w;
	g_App.bytesDone.exchange(ctx->written);
	updwinPostMessage(UPD_WM_APP + 4, 0, 0);
	return w;
}

static int curlXfer(void *clientp, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t)
{
	curl_file_ctx_t *ctx = (curl_file_ctx_t *)clientp;
	if (dltotal > 0) {
		g_App.bytesTotal.exchange((s64)dltotal);
		if ((s64)dltotal > UPD_ARCHIVE_MAX_BYTES) {
			ctx->overCap = 1;
			return 1;
		}
	}
	return g_App.cancelFlag.load() ? 1 : 0;
}

static s32 s_fail(const char *partPath, const char *text)
{
	if (partPath) {
		platRemove(partPath);
	}
	setError(text);
	updwinPostMessage(UPD_WM_APP + 6, 0, 0);
	g_App.workerBusy.exchange(0);
	return 1;
}

static s32 s_notHttps(const char *url)
{
	char text[UPD_ERROR_MAX];
	snprintf(text, sizeof(text), "Update rejected: not an HTTPS address: %.400s", url);
	return s_fail(NULL, text);
}

static char s_lower(char c)
{
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

static s32 s_download(release_t *r)
{
	static const char *const sec5 = "Update rejected: missing .sha256 sidecar (SEC-5). Update manually.";
	static const char *const sec6 = "Update rejected: missing .sig sidecar (SEC-6). Update manually.";
	char text[UPD_ERROR_MAX];

	g_App.verifiedArchive = 0;
	g_App.bytesDone.exchange(0);
	g_App.bytesTotal.exchange(r->assetSize);
	updwinPostMessage(UPD_WM_APP + 3, 0, 0);
	if (r->assetSize > UPD_ARCHIVE_MAX_BYTES) {
		snprintf(text, sizeof(text), "Update rejected: the release archive is larger than %lld MiB.",
			UPD_ARCHIVE_MAX_BYTES / (1024 * 1024));
		return s_fail(NULL, text);
	}

	// Checksum sidecar. The HTTP status is not consulted: an error page
	// fails by its content.
	if (!r->hashUrl[0]) {
		return s_fail(NULL, sec5);
	}
	if (!updaterUrlIsHttps(r->hashUrl)) {
		return s_notHttps(r->hashUrl);
	}
	char expected[65];
	{
		curl_buffer_t buf = {};
		buf.cap = (size_t)UPD_SIDECAR_MAX_BYTES;
		s32 rc = curlGet(r->hashUrl, &buf, NULL, &g_App.cancelFlag);
		s32 ok = rc == CURLE_OK && buf.data && buf.size > 0 && sidecarParseSha256(buf.data, buf.size, expected) == 0;
		free(buf.data);
		if (g_App.cancelFlag.load()) {
			return s_fail(NULL, "Download cancelled.");
		}
		if (!ok) {
			return s_fail(NULL, sec5);
		}
	}

	// Signature sidecar: raw bytes, the first 64 are the signature.
	if (!r->sigUrl[0]) {
		return s_fail(NULL, sec6);
	}
	if (!updaterUrlIsHttps(r->sigUrl)) {
		return s_notHttps(r->sigUrl);
	}
	u8 signature[64];
	{
		curl_buffer_t buf = {};
		buf.cap = (size_t)UPD_SIDECAR_MAX_BYTES;
		s32 rc = curlGet(r->sigUrl, &buf, NULL, &g_App.cancelFlag);
		s32 ok = rc == CURLE_OK && buf.data && buf.size >= 64;
		if (ok) {
			memcpy(signature, buf.data, 64);
		}
		free(buf.data);
		if (g_App.cancelFlag.load()) {
			return s_fail(NULL, "Download cancelled.");
		}
		if (!ok) {
			return s_fail(NULL, sec6);
		}
	}

	if (!updaterUrlIsHttps(r->assetUrl)) {
		return s_notHttps(r->assetUrl);
	}
	char part[UPD_PATH_MAX + 8];
	snprintf(part, sizeof(part), "%s.part", g_App.updateZipPath);
	curl_file_ctx_t ctx = {};
	ctx.fp = fopen(part, "wb");
	if (!ctx.fp) {
		return s_fail(NULL, "Could not open update zip for writing.");
	}
	CURL *curl = curl_easy_init();
	if (!curl) {
		fclose(ctx.fp);
		return s_fail(part, "libcurl initialisation failed.");
	}
	struct curl_slist *headers = curlSetupArchiveGet(curl, r->assetUrl, curlFileWrite, &ctx, curlXfer, &ctx);
	CURLcode rc = curl_easy_perform(curl);
	curl_slist_free_all(headers);
	curl_easy_cleanup(curl);
	s32 closeFailed = fclose(ctx.fp) != 0;

	if (g_App.cancelFlag.load()) {
		return s_fail(part, "Download cancelled.");
	}
	if (ctx.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
		snprintf(text, sizeof(text), "Update rejected: the release archive is larger than %lld MiB.",
			UPD_ARCHIVE_MAX_BYTES / (1024 * 1024));
		return s_fail(part, text);
	}
	if (rc != CURLE_OK) {
		snprintf(text, sizeof(text), "Download failed: %s", curl_easy_strerror(rc));
		return s_fail(part, text);
	}
	if (closeFailed) {
		return s_fail(part, "Download failed: the update zip could not be written.");
	}

	u8 magic[4] = {};
	FILE *f = fopen(part, "rb");
	size_t got = f ? fread(magic, 1, 4, f) : 0;
	if (f) {
		fclose(f);
	}
	if (got != 4 || magic[0] != 'P' || magic[1] != 'K' || magic[2] != 3 || magic[3] != 4) {
		return s_fail(part, "Downloaded file is not a valid ZIP archive.");
	}

	u8 digest[32];
	if (sha256HashFile(part, digest) != 0) {
		return s_fail(part, "SHA-256 verification failed -- could not read downloaded ZIP.");
	}
	char hex[65];
	sha256ToHex(digest, hex);
	for (s32 i = 0; i < 64; i++) {
		if (s_lower(hex[i]) != s_lower(expected[i])) {
			return s_fail(part, "SHA-256 verification failed -- download may be corrupted.");
		}
	}

	u8 message[32 + 63];
	size_t tagLen = strnlen(r->tag, 63);
	memcpy(message, digest, 32);
	memcpy(message + 32, r->tag, tagLen);
	if (ed25519Verify(signature, message, 32 + tagLen, g_App.releasePubKey) != 1) {
		return s_fail(part, "Ed25519 signature verification failed -- release not signed by trusted developer key.");
	}

	if (platRename(part, g_App.updateZipPath) != 0) {
		return s_fail(part, "Could not open update zip for writing.");
	}
	memcpy(g_App.verifiedDigest, digest, sizeof(digest));
	snprintf(g_App.verifiedTag, sizeof(g_App.verifiedTag), "%s", r->tag);
	g_App.verifiedArchive = 1;
	updaterLog("Verified release %s (sha256 %s)", r->tag, hex);
	updwinPostMessage(UPD_WM_APP + 5, 0, 0);
	g_App.workerBusy.exchange(0);
	return 0;
}

void downloadThread(void *arg)
{
	s_download((release_t *)arg);
}
