/*
 * This folder holds the online services: social services, identity and the in-game updater.
 *
 * The in-game updater: it asks the release feed for the game's releases,
 * keeps the newest 64 that pass the filters (newest first), and on the
 * player's request downloads one release archive with its checksum and
 * signature sidecars and stages it beside the executable for the next
 * start, which installs it (update_apply.cpp).
 *
 * Verify, then name: the archive is written as "qv.update.zip.part" and
 * takes the name "qv.update.zip" only once it is a ZIP file whose SHA-256
 * digest matches the checksum sidecar and whose Ed25519 signature (over
 * the 32 digest bytes followed by the release tag) verifies against the
 * built-in release key. The sidecars as received and the version file
 * (version, then tag) are written beside it after that. An archive that
 * failed a check never carries the final name, so a crash mid-way cannot
 * make the next start install it; the apply checks both again anyway.
 *
 * Threads: one worker at a time, "updater_check" or "updater_dl". The
 * mutex guards the status, the error text, the release list, the latest
 * index, the progress and the staged version; the menus read them through
 * the getters. A new job is refused while one runs and waits for the
 * previous worker to end before it starts. The cancel flag is atomic and
 * read by every transfer's callbacks; hashing and the signature check run
 * outside the mutex. A status is written after the results it announces.
 *
 * Every address is HTTPS (redirects included) and every answer has a size
 * cap: the feed reader, the transfers and their caps are the update
 * library's (update_common.h), shared with the standalone updater.
 *
 * Index
 *   [SECTION] state
 *   [SECTION] helpers
 *   [SECTION] release check
 *   [SECTION] download
 *   [SECTION] life cycle
 *   [SECTION] getters and settings
 */
#include <curl/curl.h>
#include <SDL2/SDL.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>

#include "bootsvc.h"
#include "config.h"
#include "crash.h"
#include "ed25519.h"
#include "fs.h"
#include "platform.h"
#include "sha256.h"
#include "system.h"
#include "update_common.h"
#include "updater.h"
#include "updater_pubkey.h"

#define UPDATER_ERROR_MAX 256
#define UPDATER_PREVIEW_MAX 200

// [SECTION] state

namespace {

struct UpdaterState {
	std::mutex mutex;
	SDL_Thread *thread = nullptr;
	std::atomic<s32> cancelFlag{ 0 };
	updater_status_t status = UPDATER_IDLE;
	char errorMsg[UPDATER_ERROR_MAX] = "";
	std::atomic<s32> showDevReleases{ 0 };
	qvversion_t currentVersion = { 0, 1, 102 };
	char versionStr[64] = "0.1.102";
	s32 isServer = 0;
	updater_release_t releases[UPD_MAX_RELEASES];
	s32 releaseCount = 0;
	s32 latestIndex = -1;
	updater_progress_t progress = { 0, 0, 0.0f };
	updater_release_t downloadTarget;
	upd_paths_t paths;
	qvversion_t stagedVersion = { 0, 0, 0 };
	s32 stagedVersionValid = 0;
	s32 curlInitialized = 0;
	s32 initialized = 0;
	s32 selfTestPassed = 0;
	// Where releases come from and the key they are signed with: built in;
	// only a test build's test channel replaces them.
	upd_feed_config feed;
	u8 releaseKey[32];
};

UpdaterState s_Updater;

// The configuration's copy of the switch, bound to "Updates.ShowDevReleases".
s32 s_CfgShowDevReleases;

} // namespace

// Registered by a static constructor, so the key exists before the
// configuration file is read.
__attribute__((constructor)) void updaterConfigInit(void)
{
	configRegisterInt("Updates.ShowDevReleases", &s_CfgShowDevReleases, 0, 1);
}

// [SECTION] helpers

// Text from outside (a server's answer, a tag) as a log line may carry it:
// control characters become '?', at most max bytes.
static void s_printable(const char *in, size_t max, char *out, size_t outSize)
{
	size_t n = 0;
	for (size_t i = 0; in && in[i] && i < max && n + 1 < outSize; i++) {
		const unsigned char c = (unsigned char)in[i];
		out[n++] = (c < 0x20 || c == 0x7f) ? '?' : (char)c;
	}
	out[n] = '\0';
}

static void s_libLog(s32 level, const char *text)
{
	const s32 lv = level == UPD_LOG_ERROR ? LOG_ERROR : level == UPD_LOG_WARNING ? LOG_WARNING : LOG_NOTE;
	sysLogPrintf(lv, "UPDATER: %s", text);
}

static void s_setErrorLocked(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void s_setErrorLocked(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_Updater.errorMsg, sizeof(s_Updater.errorMsg), fmt, ap);
	va_end(ap);
}

static void s_versionText(const qvversion_t &v, char *out, size_t outSize)
{
	snprintf(out, outSize, "%d.%d.%d", v.major, v.minor, v.patch);
}

static s32 s_versionCmp(const qvversion_t &a, const qvversion_t &b)
{
	const qvver_t x = { a.major, a.minor, a.patch };
	const qvver_t y = { b.major, b.minor, b.patch };
	return versionCmp(&x, &y);
}

// Copies text, cut to the buffer (a release's notes are longer in the feed
// reader than in the list).
static void s_copy(char *dst, size_t size, const char *src)
{
	const size_t n = strnlen(src, size - 1);
	memcpy(dst, src, n);
	dst[n] = '\0';
}

static s32 s_lowerHex(char c)
{
	return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Waits for the previous worker and starts fn on a thread named name.
static void s_startWorker(int (*fn)(void *), const char *name)
{
	if (s_Updater.thread) {
		SDL_WaitThread(s_Updater.thread, nullptr);
		s_Updater.thread = nullptr;
	}
	s_Updater.thread = crashCreateSdlThread(fn, name, nullptr);
	if (!s_Updater.thread) {
		std::lock_guard<std::mutex> lock(s_Updater.mutex);
		s_setErrorLocked("Could not start the updater's worker: %s", SDL_GetError());
		s_Updater.status = s_Updater.status == UPDATER_CHECKING ? UPDATER_CHECK_FAILED : UPDATER_DOWNLOAD_FAILED;
		sysLogPrintf(LOG_ERROR, "UPDATER: %s", s_Updater.errorMsg);
	}
}

// [SECTION] release check

/*
 * The release list of a feed text: at most 64 releases that parse, carry a
 * tag beginning with "v" and a three-number version, are no draft and, with
 * pre-releases hidden, no pre-release; newest first, equal versions in feed
 * order. -1 when the text is not an array. Each release object is read by
 * the update library's reader.
 */
static s32 s_parseFeed(const char *text, updater_release_t *out, s32 showDev)
{
	jparse_t p;
	p.pos = text ? text : "";
	const jtok_t first = jp_next(&p);
	if (first.type != JTOK_LBRACKET) {
		sysLogPrintf(LOG_WARNING, "UPDATER: expected JSON array, got token type %d", (s32)first.type);
		return -1;
	}
	release_t *r = (release_t *)malloc(sizeof(release_t));
	if (!r) {
		return 0;
	}
	s32 count = 0;
	while (count < UPD_MAX_RELEASES) {
		const jtok_t t = jp_next(&p);
		if (t.type == JTOK_RBRACKET || t.type == JTOK_EOF) {
			break;
		}
		if (t.type != JTOK_LBRACE) {
			continue;
		}
		const s32 rc = parseReleaseObj(&p, r, &s_Updater.feed);
		if (rc != 0 && p.cur.type == JTOK_EOF) {
			break; // cut off inside the object
		}
		char tag[64];
		s_printable(r->tag, sizeof(r->tag), tag, sizeof(tag));
		if (r->tag[0] != 'v') {
			sysLogPrintf(LOG_NOTE, "UPDATER: skipping release tag '%s' (expected prefix '%s')", tag, "v");
			continue;
		}
		qvver_t v;
		if (rc != 0 || versionParseTagStr(r->tag, &v) != 0) {
			sysLogPrintf(LOG_WARNING, "UPDATER: failed to parse version from tag '%s'", tag);
			continue;
		}
		if (r->isDraft || (r->isPrerelease && !showDev)) {
			continue;
		}
		updater_release_t *o = &out[count++];
		memset(o, 0, sizeof(*o));
		o->version = { v.major, v.minor, v.patch };
		s_copy(o->tag, sizeof(o->tag), r->tag);
		s_copy(o->name, sizeof(o->name), r->name);
		s_copy(o->body, sizeof(o->body), r->body);
		s_copy(o->assetUrl, sizeof(o->assetUrl), r->assetUrl);
		s_copy(o->hashUrl, sizeof(o->hashUrl), r->hashUrl);
		s_copy(o->sigUrl, sizeof(o->sigUrl), r->sigUrl);
		o->assetSize = r->assetSize;
		o->isPrerelease = r->isPrerelease;
		o->isDraft = r->isDraft;
	}
	free(r);
	sysLogPrintf(LOG_NOTE, "UPDATER: parsed %d valid release(s) from API response", count);
	// A stable insertion sort, newest first.
	for (s32 i = 1; i < count; i++) {
		const updater_release_t cur = out[i];
		s32 j = i - 1;
		while (j >= 0 && s_versionCmp(out[j].version, cur.version) < 0) {
			out[j + 1] = out[j];
			j--;
		}
		out[j + 1] = cur;
	}
	return count;
}

static int s_checkThread(void *)
{
	char url[1024];
	snprintf(url, sizeof(url), "%s/repos/%s/%s/releases?per_page=100", s_Updater.feed.apiUrl, s_Updater.feed.owner,
		s_Updater.feed.repo);
	curl_buffer_t buf = {};
	buf.cap = (size_t)UPD_FEED_MAX_BYTES;
	long status = 0;
	const s32 rc = curlGet(url, &buf, &status, &s_Updater.cancelFlag);

	updater_release_t *found = nullptr;
	s32 n = 0;
	if (rc == CURLE_OK && buf.data && buf.size > 0 && status == 200) {
		found = (updater_release_t *)calloc(UPD_MAX_RELEASES, sizeof(updater_release_t));
		n = found ? s_parseFeed(buf.data, found, s_Updater.showDevReleases.load()) : 0;
	}
	char preview[UPDATER_PREVIEW_MAX + 1];
	s_printable(buf.data ? buf.data : "(null)", UPDATER_PREVIEW_MAX, preview, sizeof(preview));

	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	if (rc != CURLE_OK) {
		s_setErrorLocked("Update check failed: network error (%s)", curl_easy_strerror((CURLcode)rc));
		s_Updater.status = UPDATER_CHECK_FAILED;
		sysLogPrintf(LOG_WARNING, "UPDATER: %s", s_Updater.errorMsg);
	} else if (!buf.data || buf.size == 0) {
		s_setErrorLocked("Update check failed: empty response from server");
		s_Updater.status = UPDATER_CHECK_FAILED;
		sysLogPrintf(LOG_WARNING, "UPDATER: empty response (HTTP %ld, size=%zu)", status, buf.size);
	} else if (status == 403) {
		s_setErrorLocked("Update check failed: GitHub API rate limit exceeded -- retry in 1 hour");
		s_Updater.status = UPDATER_CHECK_FAILED;
		sysLogPrintf(LOG_WARNING, "UPDATER: rate limited (HTTP 403) -- preview: %.120s", preview);
	} else if (status == 200) {
		if (n < 0 || !found) {
			s_setErrorLocked("Update check failed: GitHub response was not a releases array (malformed JSON or "
							 "wrong API endpoint)");
			s_Updater.status = UPDATER_CHECK_FAILED;
			sysLogPrintf(LOG_WARNING, "UPDATER: non-array response \xE2\x80\x94 preview: %.200s", preview);
		} else {
			memcpy(s_Updater.releases, found, sizeof(updater_release_t) * (size_t)n);
			s_Updater.releaseCount = n;
			s_Updater.latestIndex = -1;
			for (s32 i = 0; i < n; i++) {
				if (s_versionCmp(found[i].version, s_Updater.currentVersion) > 0) {
					s_Updater.latestIndex = i;
					break;
				}
			}
			s_Updater.status = UPDATER_CHECK_DONE;
			if (s_Updater.latestIndex >= 0) {
				char ver[48];
				s_versionText(found[s_Updater.latestIndex].version, ver, sizeof(ver));
				sysLogPrintf(LOG_NOTE, "UPDATER: Update available: v%s", ver);
			} else {
				sysLogPrintf(LOG_NOTE, "UPDATER: Up to date (v%s)", s_Updater.versionStr);
			}
		}
	} else {
		s_setErrorLocked("Update check failed: GitHub API returned HTTP %ld", status);
		s_Updater.status = UPDATER_CHECK_FAILED;
		sysLogPrintf(LOG_WARNING, "UPDATER: API error HTTP %ld -- preview: %.120s", status, preview);
	}
	free(found);
	free(buf.data);
	return 0;
}

// [SECTION] download

namespace {

struct FileCtx {
	int fd = -1;
	s64 written = 0;
	s32 overCap = 0;
	s32 writeFailed = 0;
};

} // namespace

static size_t s_fileWrite(char *ptr, size_t size, size_t nmemb, void *userdata)
{
	FileCtx *ctx = (FileCtx *)userdata;
	if (s_Updater.cancelFlag.load()) {
		return 0;
	}
	const size_t n = size * nmemb;
	if (ctx->written + (s64)n > UPD_ARCHIVE_MAX_BYTES) {
		ctx->overCap = 1;
		return 0;
	}
	if (platWriteAll(ctx->fd, ptr, n) != 0) {
		ctx->writeFailed = 1;
		return 0;
	}
	ctx->written += (s64)n;
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	updater_progress_t &p = s_Updater.progress;
	p.bytesDownloaded = ctx->written;
	if (p.bytesTotal > 0) {
		const f32 pc = (f32)((double)p.bytesDownloaded / (double)p.bytesTotal * 100.0);
		p.percent = pc > 100.0f ? 100.0f : pc;
	}
	return n;
}

static int s_fileProgress(void *clientp, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t)
{
	FileCtx *ctx = (FileCtx *)clientp;
	if (dltotal > 0) {
		if ((s64)dltotal > UPD_ARCHIVE_MAX_BYTES) {
			ctx->overCap = 1;
			return 1;
		}
		std::lock_guard<std::mutex> lock(s_Updater.mutex);
		s_Updater.progress.bytesTotal = (s64)dltotal;
	}
	return s_Updater.cancelFlag.load() ? 1 : 0;
}

// Ends a download that was cancelled: nothing it wrote stays.
static void s_downloadCancelled(const char *partPath)
{
	if (partPath) {
		platRemove(partPath);
	}
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	s_setErrorLocked("Download cancelled");
	s_Updater.status = UPDATER_IDLE;
	sysLogPrintf(LOG_NOTE, "UPDATER: Download cancelled");
}

// Ends a download with its error text (and error log line when given); the
// unverified file goes.
static void s_downloadFailed(const char *partPath, const char *error, const char *logLine)
{
	if (partPath) {
		platRemove(partPath);
	}
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	snprintf(s_Updater.errorMsg, sizeof(s_Updater.errorMsg), "%s", error);
	s_Updater.status = UPDATER_DOWNLOAD_FAILED;
	sysLogPrintf(LOG_ERROR, "UPDATER: %s", logLine ? logLine : error);
}

// GETs a sidecar: 1 with its body when the server answered 200; 0 otherwise.
// -1 when the download was cancelled meanwhile.
static s32 s_fetchSidecar(const char *url, curl_buffer_t *buf)
{
	if (!url[0]) {
		return 0;
	}
	buf->cap = (size_t)UPD_SIDECAR_MAX_BYTES;
	long status = 0;
	const s32 rc = curlGet(url, buf, &status, &s_Updater.cancelFlag);
	if (s_Updater.cancelFlag.load()) {
		return -1;
	}
	// An error page is no sidecar, whatever it holds.
	return rc == CURLE_OK && status == 200 && buf->data && buf->size > 0;
}

static s32 s_writeFile(const char *path, const void *data, size_t len)
{
	return platWriteFileAtomic(path, data, len);
}

static int s_downloadThread(void *)
{
	const updater_release_t r = s_Updater.downloadTarget;
	const upd_paths_t &paths = s_Updater.paths;
	char tag[64];
	s_printable(r.tag, sizeof(r.tag), tag, sizeof(tag));
	char line[UPD_PATH_MAX + 512];
	sysLogPrintf(LOG_NOTE, "UPDATER: Downloading ZIP for %s (%lld bytes)", tag, (long long)r.assetSize);

	// 1. Checksum sidecar.
	curl_buffer_t hashBuf = {};
	char expected[65] = "";
	s32 got = s_fetchSidecar(r.hashUrl, &hashBuf);
	if (got < 0) {
		free(hashBuf.data);
		s_downloadCancelled(nullptr);
		return 0;
	}
	if (!got || sidecarParseSha256(hashBuf.data, hashBuf.size, expected) != 0) {
		free(hashBuf.data);
		snprintf(line, sizeof(line), "refusing to install %s \xE2\x80\x94 no .sha256 sidecar available (SEC-5)", tag);
		s_downloadFailed(nullptr,
			"Update rejected: release is missing the .sha256 sidecar required for integrity verification. Update "
			"the game manually.",
			line);
		return 0;
	}

	// 2. Signature sidecar: raw bytes, the first 64 are the signature.
	curl_buffer_t sigBuf = {};
	got = s_fetchSidecar(r.sigUrl, &sigBuf);
	if (got < 0) {
		free(hashBuf.data);
		free(sigBuf.data);
		s_downloadCancelled(nullptr);
		return 0;
	}
	if (!got || sigBuf.size < ED25519_SIG_SIZE) {
		free(hashBuf.data);
		free(sigBuf.data);
		snprintf(line, sizeof(line), "refusing to install %s \xE2\x80\x94 no .sig sidecar available (SEC-6)", tag);
		s_downloadFailed(nullptr,
			"Update rejected: release is missing the .sig sidecar required for cryptographic signature "
			"verification. Update the game manually.",
			line);
		return 0;
	}
	u8 signature[ED25519_SIG_SIZE];
	memcpy(signature, sigBuf.data, sizeof(signature));

	// 3. The archive, into the unverified name.
	const char *part = paths.partPath;
	FileCtx ctx;
	ctx.fd = platOpenTruncate(part);
	if (ctx.fd < 0) {
		free(hashBuf.data);
		free(sigBuf.data);
		snprintf(line, sizeof(line), "Cannot write update file: %s", part);
		s_downloadFailed(nullptr, line, nullptr);
		return 0;
	}
	CURL *curl = curl_easy_init();
	if (!curl) {
		platClose(ctx.fd);
		free(hashBuf.data);
		free(sigBuf.data);
		s_downloadFailed(part, "curl init failed", nullptr);
		return 0;
	}
	struct curl_slist *headers = curlSetupArchiveGet(curl, r.assetUrl, s_fileWrite, &ctx, s_fileProgress, &ctx);
	CURLcode rc = curl_easy_perform(curl);
	curl_slist_free_all(headers);
	curl_easy_cleanup(curl);
	const s32 closeFailed = platCloseChecked(ctx.fd) != 0;
	if (rc == CURLE_OK && (ctx.writeFailed || closeFailed)) {
		rc = CURLE_WRITE_ERROR;
	}
	if (ctx.overCap) {
		rc = CURLE_FILESIZE_EXCEEDED;
	}

	s32 ok = 0;
	char hex[65] = "";
	u8 digest[32];
	if (s_Updater.cancelFlag.load()) {
		s_downloadCancelled(part);
	} else if (rc != CURLE_OK) {
		snprintf(line, sizeof(line), "Download failed: %s", curl_easy_strerror(rc));
		s_downloadFailed(part, line, nullptr);
	} else {
		// 4. A ZIP file begins with "PK", 3, 4; an error page does not.
		u8 magic[4] = { 0, 0, 0, 0 };
		const int fd = platOpenRead(part);
		if (fd >= 0) {
			s64 n = 0;
			while (n < 4) {
				const s64 k = platRead(fd, magic + n, (size_t)(4 - n));
				if (k <= 0) {
					break;
				}
				n += k;
			}
			platClose(fd);
		}
		if (magic[0] != 'P' || magic[1] != 'K' || magic[2] != 3 || magic[3] != 4) {
			snprintf(line, sizeof(line),
				"ZIP signature check failed for %s (first bytes: 0x%02X 0x%02X 0x%02X 0x%02X) \xE2\x80\x94 likely a "
				"404 page or wrong asset",
				part, magic[0], magic[1], magic[2], magic[3]);
			s_downloadFailed(part,
				"Downloaded file is not a valid ZIP archive (bad PK signature) \xE2\x80\x94 release asset may be "
				"missing from GitHub. Update the game manually.",
				line);
		} else if (sha256HashFile(part, digest) != 0) {
			// 5. The digest, outside the mutex.
			snprintf(line, sizeof(line), "SHA-256 I/O error for %s", part);
			s_downloadFailed(part, "SHA-256 verification failed \xE2\x80\x94 could not read downloaded ZIP", line);
		} else {
			sha256ToHex(digest, hex);
			s32 match = 1;
			for (s32 i = 0; i < 64; i++) {
				match &= s_lowerHex(hex[i]) == s_lowerHex(expected[i]);
			}
			if (!match) {
				char exp[65];
				s_printable(expected, 64, exp, sizeof(exp));
				snprintf(line, sizeof(line), "SHA-256 mismatch for %s (expected %s, got %s)", part, exp, hex);
				s_downloadFailed(part, "SHA-256 verification failed \xE2\x80\x94 download may be corrupted", line);
			} else {
				sysLogPrintf(LOG_NOTE, "UPDATER: SHA-256 verified OK");
				// 6. The signature over digest || tag, outside the mutex.
				u8 message[32 + 63];
				const size_t tagLen = strnlen(r.tag, 63);
				memcpy(message, digest, 32);
				memcpy(message + 32, r.tag, tagLen);
				const s32 v = ed25519Verify(signature, message, 32 + tagLen, s_Updater.releaseKey);
				if (v != 1) {
					snprintf(line, sizeof(line),
						"Ed25519 verify returned %d for %s \xE2\x80\x94 rejecting update (SEC-6)", v, part);
					s_downloadFailed(part,
						"Ed25519 signature verification failed \xE2\x80\x94 update rejected. The release has not "
						"been signed by the trusted developer key.",
						line);
				} else {
					sysLogPrintf(LOG_NOTE, "UPDATER: Ed25519 signature verified OK");
					ok = 1;
				}
			}
		}
	}

	if (ok) {
		// 7. Verified: the sidecars as received, then the archive takes its
		// name, then the version file that marks it staged (an archive
		// without one is the standalone updater's, which the start leaves
		// alone).
		const qvver_t ver = { r.version.major, r.version.minor, r.version.patch };
		s32 wrote = s_writeFile(paths.sha256Path, hashBuf.data, hashBuf.size) == 0;
		wrote = wrote && s_writeFile(paths.sigPath, sigBuf.data, sigBuf.size) == 0;
		wrote = wrote && platRename(part, paths.updatePath) == 0;
		wrote = wrote && writeStagedVersionFile(paths.versionPath, &ver, r.tag) == 0;
		if (!wrote) {
			// The sidecars of an archive staged before may be gone already:
			// nothing of either stays.
			for (const char *p : { paths.versionPath, paths.updatePath, paths.sha256Path, paths.sigPath }) {
				platRemove(p);
			}
			{
				std::lock_guard<std::mutex> lock(s_Updater.mutex);
				s_Updater.stagedVersionValid = 0;
			}
			snprintf(line, sizeof(line), "Cannot write update file: %s", paths.updatePath);
			s_downloadFailed(part, line, nullptr);
		} else {
			std::lock_guard<std::mutex> lock(s_Updater.mutex);
			s_Updater.stagedVersion = r.version;
			s_Updater.stagedVersionValid = 1;
			s_Updater.progress.percent = 100.0f;
			s_Updater.errorMsg[0] = '\0';
			s_Updater.status = UPDATER_DOWNLOAD_DONE;
			char v[48];
			s_versionText(r.version, v, sizeof(v));
			sysLogPrintf(LOG_NOTE, "UPDATER: Downloaded ZIP v%s to: %s \xE2\x80\x94 restart to apply", v,
				paths.updatePath);
		}
	}
	free(hashBuf.data);
	free(sigBuf.data);
	return 0;
}

// [SECTION] life cycle

// An exit that skips the shut-down (a quit during boot) still stops the
// worker before the library's state it uses is destroyed.
static void s_atExit(void)
{
	s_Updater.cancelFlag = 1;
	if (s_Updater.thread) {
		SDL_WaitThread(s_Updater.thread, nullptr);
		s_Updater.thread = nullptr;
	}
}

void updaterInitAt(const char *exePath)
{
	if (s_Updater.initialized) {
		updaterShutdown();
	}
	{
		std::lock_guard<std::mutex> lock(s_Updater.mutex);
		s_Updater.status = UPDATER_IDLE;
		s_Updater.errorMsg[0] = '\0';
		s_Updater.releaseCount = 0;
		s_Updater.latestIndex = -1;
		s_Updater.progress = { 0, 0, 0.0f };
		s_Updater.stagedVersion = { 0, 0, 0 };
		s_Updater.stagedVersionValid = 0;
		memset(&s_Updater.downloadTarget, 0, sizeof(s_Updater.downloadTarget));
	}
	s_Updater.cancelFlag = 0;
	s_Updater.currentVersion = { 0, 1, 102 };
	s_versionText(s_Updater.currentVersion, s_Updater.versionStr, sizeof(s_Updater.versionStr));
	s_Updater.isServer = 0;
	s_Updater.showDevReleases = s_CfgShowDevReleases ? 1 : 0;
	updCommonSetLog(s_libLog);

	char exe[UPD_PATH_MAX] = "";
	if (exePath) {
		snprintf(exe, sizeof(exe), "%s", exePath);
	} else if (platExecutablePath(exe, sizeof(exe)) != 0) {
		exe[0] = '\0';
	}
	char fallback[FS_PATH_MAX] = "";
	fsFullPath("$E/", fallback, sizeof(fallback));
	s32 usedFallback = 0;
	if (updaterPathsDerive(exe, fallback, &s_Updater.paths, &usedFallback) != 0) {
		memset(&s_Updater.paths, 0, sizeof(s_Updater.paths));
		sysLogPrintf(LOG_ERROR, "UPDATER: the install folder's path is too long; downloads are off");
	}
	if (usedFallback) {
		sysLogPrintf(LOG_WARNING, "UPDATER: installDir was empty; resolved via fsFullPath to: %s",
			s_Updater.paths.installDir);
	}
	sysLogPrintf(LOG_NOTE, "UPDATER: install dir: %s", s_Updater.paths.installDir);
	sysLogPrintf(LOG_NOTE, "UPDATER: update path: %s", s_Updater.paths.updatePath);

	qvver_t staged;
	char stagedTag[UPD_TAG_MAX];
	if (s_Updater.paths.updatePath[0] && platPathType(s_Updater.paths.updatePath) == PLAT_PATH_FILE
		&& readStagedVersionFile(s_Updater.paths.versionPath, &staged, stagedTag, sizeof(stagedTag)) == 0) {
		std::lock_guard<std::mutex> lock(s_Updater.mutex);
		s_Updater.stagedVersion = { staged.major, staged.minor, staged.patch };
		s_Updater.stagedVersionValid = 1;
		char v[48];
		s_versionText(s_Updater.stagedVersion, v, sizeof(v));
		sysLogPrintf(LOG_NOTE, "UPDATER: Found staged update on disk: v%s", v);
	}

	if (!s_Updater.curlInitialized) {
		s_Updater.curlInitialized = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
	}
	static bool s_exitHooked = false;
	if (!s_exitHooked) {
		s_exitHooked = atexit(s_atExit) == 0;
	}

	updaterFeedDefaults(&s_Updater.feed);
	memcpy(s_Updater.releaseKey, UPDATER_PUBKEY, sizeof(s_Updater.releaseKey));
	// A test build may take the feed, the authority and the key from its
	// test channel (which logs what it replaced); a release build has none.
	std::string ca;
	updaterTestChannelRead(&s_Updater.feed, &ca, s_Updater.releaseKey, nullptr);
	updTlsSetCaBundle(ca);
	updCurlSetStatusWarning(1);

	s_Updater.selfTestPassed = ed25519SelfTest() == 1;
	if (s_Updater.selfTestPassed) {
		sysLogPrintf(LOG_NOTE, "UPDATER: Ed25519 self-test passed");
	} else {
		sysLogPrintf(LOG_ERROR, "UPDATER: Ed25519 self-test FAILED \xE2\x80\x94 auto-updates disabled. This build "
								"cannot safely verify release signatures (SEC-6).");
	}
	s_Updater.initialized = 1;
	sysLogPrintf(LOG_NOTE, "UPDATER: Initialized \xE2\x80\x94 v%s (%s, show-dev=%s)", s_Updater.versionStr,
		s_Updater.isServer ? "server" : "client", s_Updater.showDevReleases.load() ? "on" : "off");
}

void updaterInit(void)
{
	updaterInitAt(nullptr);
}

void updaterShutdown(void)
{
	s_Updater.cancelFlag = 1;
	if (s_Updater.thread) {
		SDL_WaitThread(s_Updater.thread, nullptr);
		s_Updater.thread = nullptr;
	}
	if (s_Updater.curlInitialized) {
		curl_global_cleanup();
		s_Updater.curlInitialized = 0;
	}
	s_Updater.initialized = 0;
}

void updaterCheckAsync(void)
{
	{
		std::lock_guard<std::mutex> lock(s_Updater.mutex);
		if (!s_Updater.initialized || s_Updater.status == UPDATER_CHECKING
			|| s_Updater.status == UPDATER_DOWNLOADING) {
			return;
		}
		s_Updater.status = UPDATER_CHECKING;
		s_Updater.cancelFlag = 0;
		s_Updater.releaseCount = 0;
		s_Updater.latestIndex = -1;
		s_Updater.errorMsg[0] = '\0';
	}
	s_startWorker(s_checkThread, "updater_check");
}

void updaterDownloadAsync(const updater_release_t *release)
{
	if (!release || !release->assetUrl[0] || !s_Updater.selfTestPassed || !s_Updater.paths.updatePath[0]) {
		return;
	}
	{
		std::lock_guard<std::mutex> lock(s_Updater.mutex);
		if (!s_Updater.initialized || s_Updater.status == UPDATER_CHECKING
			|| s_Updater.status == UPDATER_DOWNLOADING) {
			return;
		}
		s_Updater.status = UPDATER_DOWNLOADING;
		s_Updater.cancelFlag = 0;
		s_Updater.errorMsg[0] = '\0';
		s_Updater.downloadTarget = *release;
		s_Updater.progress = { 0, release->assetSize, 0.0f };
	}
	s_startWorker(s_downloadThread, "updater_dl");
}

void updaterDownloadCancel(void)
{
	s_Updater.cancelFlag = 1;
}

void updaterTick(void)
{
}

// [SECTION] getters and settings

updater_status_t updaterGetStatus(void)
{
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	return s_Updater.status;
}

s32 updaterGetReleaseCount(void)
{
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	return s_Updater.releaseCount;
}

const updater_release_t *updaterGetRelease(s32 index)
{
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	return index >= 0 && index < s_Updater.releaseCount ? &s_Updater.releases[index] : nullptr;
}

const updater_release_t *updaterGetLatest(void)
{
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	return s_Updater.latestIndex >= 0 && s_Updater.latestIndex < s_Updater.releaseCount
		? &s_Updater.releases[s_Updater.latestIndex]
		: nullptr;
}

s32 updaterIsUpdateAvailable(void)
{
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	return s_Updater.latestIndex >= 0;
}

updater_progress_t updaterGetProgress(void)
{
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	return s_Updater.progress;
}

const qvversion_t *updaterGetStagedVersion(void)
{
	// A copy per calling thread: the worker may stage another while the caller reads.
	static thread_local qvversion_t copy;
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	if (!s_Updater.stagedVersionValid) {
		return nullptr;
	}
	copy = s_Updater.stagedVersion;
	return &copy;
}

const char *updaterGetError(void)
{
	static thread_local char copy[UPDATER_ERROR_MAX];
	std::lock_guard<std::mutex> lock(s_Updater.mutex);
	memcpy(copy, s_Updater.errorMsg, sizeof(copy));
	return copy;
}

qvversion_t updaterGetCurrentVersion(void)
{
	return s_Updater.currentVersion;
}

const char *updaterGetVersionString(void)
{
	return s_Updater.versionStr;
}

s32 updaterIsServer(void)
{
	return s_Updater.isServer;
}

s32 updaterGetShowDevReleases(void)
{
	return s_Updater.showDevReleases.load();
}

void updaterSetShowDevReleases(s32 show)
{
	const s32 flag = show ? 1 : 0;
	s_Updater.showDevReleases = flag;
	s_CfgShowDevReleases = flag;
	// Before start-up has read the configuration file, saving would write
	// the defaults over the player's settings.
	if (s_Updater.initialized) {
		configSave("$S/qv.ini");
	}
}
