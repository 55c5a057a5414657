/*
 * The ROM hash cache: "$S/catalog-hash-cache.json" remembers the SHA-256 of
 * the ROM image between runs, so the boot job can say whether the ROM is
 * the one seen before. The file is one line,
 *   {"version":1,"rom_hash":"<64 lower-case hex digits>"}
 * written to a temporary file and renamed over the old one. Reading looks
 * only at the first 255 bytes for the "rom_hash" key; anything unreadable
 * counts as no cache and is overwritten.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "fs.h"
#include "platform.h"
#include "sha256.h"
#include "system.h"

namespace {

constexpr const char *kCacheFile = "$S/catalog-hash-cache.json";
constexpr size_t kCacheReadMax = 255;

bool s_cacheRead(char *outHash65)
{
	char path[1024];
	fsFullPath(kCacheFile, path, sizeof(path));
	if (!path[0]) {
		return false;
	}
	FILE *f = fopen(path, "rb");
	if (!f) {
		return false;
	}
	char buf[kCacheReadMax + 1];
	const size_t n = fread(buf, 1, kCacheReadMax, f);
	fclose(f);
	return catalogCacheParse(buf, n, outHash65) != 0;
}

bool s_cacheWrite(const char *hash)
{
	char path[1024];
	fsFullPath(kCacheFile, path, sizeof(path));
	if (!path[0]) {
		return false;
	}
	// A fresh base folder may have no save folder yet: make it (one level) first.
	char dir[1024];
	snprintf(dir, sizeof(dir), "%s", path);
	char *slash = strrchr(dir, '/');
	if (slash && slash != dir) {
		*slash = '\0';
		platMkdir(dir);
	}
	char line[128];
	const int len = snprintf(line, sizeof(line), "{\"version\":%d,\"rom_hash\":\"%s\"}\n", 1, hash);
	return platWriteFileAtomic(path, line, (size_t)len) == 0;
}

} // namespace

s32 catalogCacheParse(const char *text, size_t len, char *outHash65)
{
	if (!text || !outHash65) {
		return 0;
	}
	if (len > kCacheReadMax) {
		len = kCacheReadMax;
	}
	static const char key[] = "\"rom_hash\"";
	const size_t keyLen = sizeof(key) - 1;
	size_t at = 0;
	for (; at + keyLen <= len; at++) {
		if (memcmp(text + at, key, keyLen) == 0) {
			break;
		}
	}
	if (at + keyLen > len) {
		return 0;
	}
	size_t p = at + keyLen;
	while (p < len && (text[p] == ' ' || text[p] == '\t' || text[p] == ':')) {
		p++;
	}
	if (p >= len || text[p] != '"') {
		return 0;
	}
	p++;
	if (p + 64 > len) {
		return 0;
	}
	for (size_t i = 0; i < 64; i++) {
		const char c = text[p + i];
		if (c == '\0' || c == '"') {
			return 0;
		}
		outHash65[i] = c;
	}
	outHash65[64] = '\0';
	return 1;
}

s32 catalogCacheVerifyRom(const char *romPath, char *outHexDigest)
{
	if (!romPath || !romPath[0]) {
		return -1;
	}
	char full[1024];
	fsFullPath(romPath, full, sizeof(full));
	u8 digest[32];
	if (!full[0] || sha256HashFile(full, digest) != 0) {
		sysLogPrintf(LOG_WARNING, "CATALOG: ROM hash cache: could not hash '%s'", romPath);
		return -1;
	}
	char hex[65];
	sha256ToHex(digest, hex);
	if (outHexDigest) {
		memcpy(outHexDigest, hex, sizeof(hex));
	}
	return catalogCacheCheckRomHash(hex);
}

s32 catalogCacheCheckRomHash(const char *hex)
{
	if (!hex || strlen(hex) != 64) {
		return -1;
	}
	char cached[65];
	if (s_cacheRead(cached)) {
		if (memcmp(cached, hex, 64) != 0) {
			// The cached text came from a file: no control characters reach the log.
			for (s32 i = 0; i < 8; i++) {
				cached[i] = (u8)cached[i] < 0x20 || cached[i] == 0x7F ? '?' : cached[i];
			}
			sysLogPrintf(LOG_WARNING,
					"CATALOG: ROM hash changed — expected %.8s... got %.8s... (ROM replaced or corrupted; re-registering catalog)",
					cached, hex);
			if (!s_cacheWrite(hex)) {
				sysLogPrintf(LOG_WARNING, "CATALOG: ROM hash cache: could not update cache file");
			}
			return 0;
		}
		sysLogPrintf(LOG_NOTE, "CATALOG: ROM hash verified");
		return 1;
	}
	if (s_cacheWrite(hex)) {
		sysLogPrintf(LOG_NOTE, "CATALOG: ROM hash cached (%s)", hex);
	} else {
		sysLogPrintf(LOG_WARNING, "CATALOG: ROM hash cache: could not write cache file");
	}
	return 1;
}
