/*
 * The server's ban list and its file "$S/bans.ini".
 *
 * Up to 256 entries {address without port, name, time, reason}. The file is
 * text: two comment lines, then one entry a line with tab-separated fields;
 * it is rewritten whole on every change (a temporary file beside it, synced,
 * renamed over it, then the folder synced), so a crash leaves the old list
 * or the new one. A server loads it at every start, before any peer is
 * accepted; the connect handler asks serverBansIsBanned with the peer's
 * "a.b.c.d:port" text, whose port is not part of a ban.
 *
 * Addresses compare as 16 bytes when both parse (IPv4 in the mapped form
 * ::ffff:a.b.c.d), so "::1" and "0:0::1" are one address; otherwise as text
 * ignoring case.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <string>

#include "fs.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netadmin.h"
#include "platform.h"
#include "system.h"

#define BANS_FILE "$S/bans.ini"
#define BANS_TMP  "$S/bans.ini.tmp"

namespace {

server_ban_entry s_Bans[SERVER_BANS_MAX];
s32 s_BanCount;
s32 s_Initialized;

void s_copyField(char *out, size_t outsize, const char *in, size_t inlen)
{
	size_t n = 0;
	for (size_t i = 0; i < inlen && n + 1 < outsize; i++) {
		const unsigned char c = (unsigned char)in[i];
		if (c >= 0x20 && c != 0x7F) {
			out[n++] = (char)c;
		}
	}
	out[n] = '\0';
}

/* "a.b.c.d:port" -> "a.b.c.d"; "[v6]:port" -> "v6"; anything else as it is. */
void s_stripPort(const char *in, char *out, size_t outsize)
{
	snprintf(out, outsize, "%s", in);
	const size_t n = strlen(out);
	if (out[0] == '[') {
		char *close = strchr(out, ']');
		if (close) {
			*close = '\0';
			memmove(out, out + 1, strlen(out + 1) + 1);
		}
		return;
	}
	const char *first = strchr(out, ':');
	char *last = strrchr(out, ':');
	if (first && first == last && n > 0) {
		*last = '\0'; /* one colon: IPv4 (or a name) with a port */
	}
}

} // namespace

// [SECTION] addresses

s32 banAddrParseNormalized(const char *text, u8 *out)
{
	if (!text || !*text) {
		return 0;
	}
	u32 v4 = 0;
	if (platParseIPv4(text, &v4)) {
		memset(out, 0, 16);
		out[10] = 0xFF;
		out[11] = 0xFF;
		memcpy(out + 12, &v4, 4);
		return 1;
	}
	return platParseIPv6(text, out);
}

s32 banAddrEq(const char *a, const char *b)
{
	if (!a || !b) {
		return 0;
	}
	u8 x[16], y[16];
	if (banAddrParseNormalized(a, x) && banAddrParseNormalized(b, y)) {
		return memcmp(x, y, 16) == 0;
	}
	return strcasecmp(a, b) == 0;
}

// [SECTION] the list

void serverBansReset(void)
{
	memset(s_Bans, 0, sizeof(s_Bans));
	s_BanCount = 0;
	s_Initialized = 0;
}

s32 serverBansGetCount(void)
{
	return s_BanCount;
}

const server_ban_entry *serverBansGetEntry(s32 index)
{
	return index >= 0 && index < s_BanCount ? &s_Bans[index] : nullptr;
}

s32 serverBansParse(const char *text, u32 size)
{
	memset(s_Bans, 0, sizeof(s_Bans));
	s_BanCount = 0;
	s_Initialized = 1;
	u32 at = 0;
	while (text && at < size) {
		u32 end = at;
		while (end < size && text[end] != '\n') {
			end++;
		}
		/* A line is taken up to 511 characters; the rest of it is dropped. */
		u32 len = end - at;
		if (len > 511) {
			len = 511;
		}
		char line[512];
		memcpy(line, text + at, len);
		line[len] = '\0';
		at = end + 1;
		for (size_t i = 0; i < len; i++) {
			if (line[i] == '\0') {
				len = (u32)i; /* an embedded NUL ends the line */
				break;
			}
		}
		while (len > 0 && (line[len - 1] == '\r' || line[len - 1] == '\t' || line[len - 1] == ' ' ||
			line[len - 1] == '\n')) {
			line[--len] = '\0';
		}
		if (len == 0 || line[0] == ';' || line[0] == '#') {
			continue;
		}
		char *tab1 = strchr(line, '\t');
		if (!tab1) {
			continue;
		}
		if (s_BanCount >= SERVER_BANS_MAX) {
			sysLogPrintf(LOG_WARNING, "BANS: entry cap %d reached; remaining file lines skipped", SERVER_BANS_MAX);
			break;
		}
		server_ban_entry e;
		memset(&e, 0, sizeof(e));
		s_copyField(e.addr, sizeof(e.addr), line, (size_t)(tab1 - line));
		char *tab2 = strchr(tab1 + 1, '\t');
		if (tab2) {
			s_copyField(e.name, sizeof(e.name), tab1 + 1, (size_t)(tab2 - tab1 - 1));
			char *tab3 = strchr(tab2 + 1, '\t');
			const size_t tslen = tab3 ? (size_t)(tab3 - tab2 - 1) : strlen(tab2 + 1);
			char ts[32];
			s_copyField(ts, sizeof(ts), tab2 + 1, tslen);
			e.timestamp = strtoull(ts, nullptr, 10);
			if (tab3) {
				/* The reason keeps its tabs as blanks: the file's separator stays unique. */
				char *r = tab3 + 1;
				for (char *p = r; *p; p++) {
					if (*p == '\t') {
						*p = ' ';
					}
				}
				s_copyField(e.reason, sizeof(e.reason), r, strlen(r));
			}
		}
		if (!e.addr[0]) {
			continue;
		}
		s_Bans[s_BanCount++] = e;
	}
	return s_BanCount;
}

s32 serverBansInit(void)
{
	memset(s_Bans, 0, sizeof(s_Bans));
	s_BanCount = 0;
	s_Initialized = 1;
	char path[FS_PATH_MAX];
	if (!fsFullPath(BANS_FILE, path, sizeof(path)) || !path[0]) {
		sysLogPrintf(LOG_WARNING, "BANS: fsFullPath failed for %s", BANS_FILE);
		return 0;
	}
	if (platFileSize(path) < 0) {
		sysLogPrintf(LOG_NOTE, "BANS: no ban file at %s (0 bans loaded)", path);
		return 0;
	}
	/* 256 lines of 511 characters and some comments: anything larger is not ours. */
	const s64 size = platFileSize(path);
	if (size > 4 * 1024 * 1024) {
		sysLogPrintf(LOG_WARNING, "BANS: %s is %lld bytes, too large for a ban list; not loaded", path,
			(long long)size);
		return 0;
	}
	u32 len = 0;
	char *data = (char *)fsFileLoad(path, &len);
	if (!data) {
		sysLogPrintf(LOG_WARNING, "BANS: cannot read %s (0 bans loaded)", path);
		return 0;
	}
	serverBansParse(data, len);
	free(data);
	sysLogPrintf(LOG_NOTE, "BANS: loaded %d ban entries from %s", s_BanCount, path);
	return s_BanCount;
}

s32 serverBansSave(void)
{
	char tmp[FS_PATH_MAX], path[FS_PATH_MAX];
	if (!fsFullPath(BANS_TMP, tmp, sizeof(tmp)) || !tmp[0] || !fsFullPath(BANS_FILE, path, sizeof(path)) ||
		!path[0]) {
		return 0;
	}
	std::string text = "; QV2 dedicated-server ban list\n; Format: <ip>\\t<name>\\t<timestamp>\\t<reason>\n";
	for (s32 i = 0; i < s_BanCount; i++) {
		const server_ban_entry &e = s_Bans[i];
		char line[512];
		snprintf(line, sizeof(line), "%s\t%s\t%llu\t%s\n", e.addr, e.name, (unsigned long long)e.timestamp,
			e.reason);
		text += line;
	}
	/* Temporary file beside it, synced, renamed over it; then the folder. */
	if (platWriteFileAtomic(path, text.data(), text.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "BANS: MoveFileExA %s -> %s failed (err %lu)", tmp, path, (unsigned long)errno);
		return 0;
	}
	char dir[FS_PATH_MAX];
	snprintf(dir, sizeof(dir), "%s", path);
	char *slash = strrchr(dir, '/');
	if (slash) {
		*slash = '\0';
		if (platSyncDir(dir[0] ? dir : "/") != 0) {
			sysLogPrintf(LOG_WARNING, "BANS: _commit failed for %s", dir);
		}
	}
	sysLogPrintf(LOG_NOTE, "BANS: wrote %d entries to %s", s_BanCount, path);
	return 1;
}

s32 serverBansIsBanned(const char *addr)
{
	if (!s_Initialized || !addr || !*addr) {
		return 0;
	}
	char bare[NET_ADDR_MAX];
	s_stripPort(addr, bare, sizeof(bare));
	for (s32 i = 0; i < s_BanCount; i++) {
		if (banAddrEq(s_Bans[i].addr, addr) || banAddrEq(s_Bans[i].addr, bare)) {
			return 1;
		}
	}
	return 0;
}

s32 serverBansAdd(const char *addr, const char *name, const char *reason)
{
	if (!s_Initialized) {
		serverBansInit();
	}
	if (!addr || !*addr) {
		return 0;
	}
	char cleanAddr[64];
	s_copyField(cleanAddr, sizeof(cleanAddr), addr, strlen(addr));
	const u64 now = (u64)time(nullptr);
	for (s32 i = 0; i < s_BanCount; i++) {
		server_ban_entry &e = s_Bans[i];
		if (banAddrEq(e.addr, cleanAddr)) {
			if (name) {
				s_copyField(e.name, sizeof(e.name), name, strlen(name));
			}
			if (reason) {
				s_copyField(e.reason, sizeof(e.reason), reason, strlen(reason));
			}
			e.timestamp = now;
			serverBansSave();
			sysLogPrintf(LOG_NOTE, "BANS: updated %s", e.addr);
			return 1;
		}
	}
	if (s_BanCount >= SERVER_BANS_MAX) {
		sysLogPrintf(LOG_WARNING, "BANS: cannot add %s: list full (%d)", cleanAddr, SERVER_BANS_MAX);
		return 0;
	}
	server_ban_entry &e = s_Bans[s_BanCount++];
	memset(&e, 0, sizeof(e));
	snprintf(e.addr, sizeof(e.addr), "%s", cleanAddr);
	s_copyField(e.name, sizeof(e.name), name ? name : "", name ? strlen(name) : 0);
	s_copyField(e.reason, sizeof(e.reason), reason ? reason : "", reason ? strlen(reason) : 0);
	e.timestamp = now;
	serverBansSave();
	sysLogPrintf(LOG_NOTE, "BANS: added %s (name='%s' reason='%s')", e.addr, e.name, e.reason);
	return 1;
}

s32 serverBansRemove(const char *addr)
{
	if (!s_Initialized || !addr || !*addr) {
		return 0;
	}
	for (s32 i = 0; i < s_BanCount; i++) {
		if (banAddrEq(s_Bans[i].addr, addr)) {
			char gone[64];
			snprintf(gone, sizeof(gone), "%s", s_Bans[i].addr);
			memmove(&s_Bans[i], &s_Bans[i + 1], sizeof(s_Bans[0]) * (size_t)(s_BanCount - i - 1));
			s_BanCount--;
			memset(&s_Bans[s_BanCount], 0, sizeof(s_Bans[0]));
			serverBansSave();
			sysLogPrintf(LOG_NOTE, "BANS: removed %s", gone);
			return 1;
		}
	}
	return 0;
}

u32 serverBansList(char *out, u32 size)
{
	if (!out || size == 0) {
		return 0;
	}
	out[0] = '\0';
	u32 len = 0;
	for (s32 i = 0; i < s_BanCount; i++) {
		const server_ban_entry &e = s_Bans[i];
		char line[256];
		const int n = snprintf(line, sizeof(line), "%s  %s  %s\n", e.addr, e.name[0] ? e.name : "?",
			e.reason[0] ? e.reason : "no reason");
		if (n < 0 || len + (u32)n + 1 > size) {
			break;
		}
		memcpy(out + len, line, (size_t)n + 1);
		len += (u32)n;
	}
	return len;
}
