/*
 * The release feed and the transfers both updaters make: one HTTPS request
 * to the release API for the release repository's releases, read by a small
 * JSON scanner that picks out only the members an updater needs, kept newest
 * first; the test channel that may point a test build elsewhere; and the
 * capped HTTPS GET with its TLS set-up.
 *
 * The scanner never allocates and never reads past the text's terminator:
 * every step consumes at least one character or stops at the end, so a
 * cut-off or hostile answer ends the walk with the releases read so far.
 *
 * Index
 *   [SECTION] log hook
 *   [SECTION] JSON scanner
 *   [SECTION] versions
 *   [SECTION] release objects
 *   [SECTION] test channel
 *   [SECTION] transfers
 */
#include <curl/curl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform.h"
#include "update_common.h"

// The built-in root certificates (qv_cacert): the game and the standalone
// updater link them; a test program without them trusts the system's store.
extern "C" const unsigned char cacert_pem_data[] __attribute__((weak));
extern "C" const size_t cacert_pem_size __attribute__((weak));

#ifndef QV_RELEASE_API_URL
#define QV_RELEASE_API_URL "https://api.github.com"
#endif
#ifndef QV_RELEASE_DOWNLOAD_URL
#define QV_RELEASE_DOWNLOAD_URL "https://github.com"
#endif
#ifndef QV_RELEASE_OWNER
#define QV_RELEASE_OWNER "QorvaneVell"
#endif
#ifndef QV_RELEASE_REPO
#define QV_RELEASE_REPO "QorvaneVell"
#endif

// [SECTION] log hook

static upd_log_fn s_LogFn;

// Passing NULL turns logging off, which is also the state at start-up. The hook is shared by the
// whole process.
void updCommonSetLog(upd_log_fn fn)
{
	s_LogFn = fn;
}

upd_log_fn updCommonGetLog(void)
{
	return s_LogFn;
}

void updLog(s32 level, const char *fmt, ...)
{
	// The hook is read once into a local, so the pointer tested for NULL is the same one called
	// after the message is formatted.
	upd_log_fn fn = s_LogFn;
	if (!fn) {
		return;
	}
	char msg[2048];
	va_list ap;
	va_start(ap, fmt);
	// Text beyond 2047 characters is cut, and vsnprintf still terminates it, so the hook gets one
	// finished string without needing the format or its arguments.
	vsnprintf(msg, sizeof(msg), fmt, ap);
	va_end(ap);
	fn(level, msg);
}

// [SECTION] JSON scanner

void jp_skipws(jparse_t *p)
{
	while (*p->pos == ' ' || *p->pos == '\t' || *p->pos == '\n' || *p->pos == '\r') {
		p->pos++;
	}
}

static jtok_t s_tok(const char *start, s32 len, jtok_type_t type)
{
	jtok_t t;
	t.start = start;
	t.len = len;
	t.type = type;
	return t;
}

// Reads one token and moves past it. A token points into the text instead of copying it, so the
// text must outlive the token, and token text has to be used with its length because no terminator
// follows it. At the end of the text the position stays put, so every further call returns
// JTOK_EOF again; nested readers rely on this to unwind one after another.
jtok_t jp_next(jparse_t *p)
{
	jp_skipws(p);
	const char *s = p->pos;
	jtok_t t;
	switch (*s) {
	case '\0': t = s_tok(s, 0, JTOK_EOF); break;
	case '{': t = s_tok(s, 1, JTOK_LBRACE); p->pos++; break;
	case '}': t = s_tok(s, 1, JTOK_RBRACE); p->pos++; break;
	case '[': t = s_tok(s, 1, JTOK_LBRACKET); p->pos++; break;
	case ']': t = s_tok(s, 1, JTOK_RBRACKET); p->pos++; break;
	case ':': t = s_tok(s, 1, JTOK_COLON); p->pos++; break;
	case ',': t = s_tok(s, 1, JTOK_COMMA); p->pos++; break;
	case '"': {
		const char *q = s + 1;
		while (*q && *q != '"') {
			// A backslash takes the next character whatever it is, but never
			// the terminator.
			q += (q[0] == '\\' && q[1]) ? 2 : 1;
		}
		// The token leaves out both quotes but keeps backslashes as written: the text "a\nb" in
		// quotes gives a length of 4. Decoding is left to jp_copystr_unescape.
		t = s_tok(s + 1, (s32)(q - (s + 1)), JTOK_STRING);
		// A string cut off before its closing quote still becomes a token. The position then rests
		// on the terminator, not behind it, so the next call reports the end.
		p->pos = *q ? q + 1 : q;
		break;
	}
	case 't':
	case 'f':
	case 'n': {
		static const char *const words[] = { "true", "false", "null" };
		static const jtok_type_t types[] = { JTOK_TRUE, JTOK_FALSE, JTOK_NULL };
		s32 w = *s == 't' ? 0 : *s == 'f' ? 1 : 2;
		size_t n = strlen(words[w]);
		// strncmp stops at the terminator, so a cut-off "tru" is compared without reading past the
		// end. It then counts as a one-character error token, and scanning goes on from the "r".
		if (strncmp(s, words[w], n) == 0) {
			t = s_tok(s, (s32)n, types[w]);
			p->pos += n;
		} else {
			t = s_tok(s, 1, JTOK_ERROR);
			p->pos++;
		}
		break;
	}
	default:
		if (*s == '-' || (*s >= '0' && *s <= '9')) {
			const char *q = s;
			if (*q == '-') {
				q++;
			}
			while (*q >= '0' && *q <= '9') {
				q++;
			}
			if (*q == '.') {
				q++;
				while (*q >= '0' && *q <= '9') {
					q++;
				}
			}
			t = s_tok(s, (s32)(q - s), JTOK_NUMBER);
			p->pos = q;
		} else {
			t = s_tok(s, 1, JTOK_ERROR);
			p->pos++;
		}
		break;
	}
	p->cur = t;
	return t;
}

// Skips the rest of a value whose first token was already read.
static void s_skipRest(jparse_t *p, const jtok_t *first)
{
	jtok_type_t open = first->type;
	if (open != JTOK_LBRACE && open != JTOK_LBRACKET) {
		return;
	}
	jtok_type_t close = open == JTOK_LBRACE ? JTOK_RBRACE : JTOK_RBRACKET;
	s32 depth = 1;
	while (depth > 0) {
		jtok_t t = jp_next(p);
		if (t.type == JTOK_EOF) {
			return;
		}
		if (t.type == open) {
			depth++;
		} else if (t.type == close) {
			depth--;
		}
	}
}

void jp_skipval(jparse_t *p)
{
	jtok_t t = jp_next(p);
	s_skipRest(p, &t);
}

// The length is compared first because the token has no terminator: "name" must not match the
// start of "names". The comparison is on raw text, so a key written with escapes does not match.
s32 jp_iskey(const jtok_t *t, const char *key)
{
	size_t n = strlen(key);
	return t->type == JTOK_STRING && (size_t)t->len == n && memcmp(t->start, key, n) == 0;
}

// Text that does not fit is cut, and the result is terminated unless bufsize is 0. Escapes are
// copied as they stand.
void jp_copystr(const jtok_t *t, char *buf, size_t bufsize)
{
	if (!bufsize) {
		return;
	}
	size_t n = t->len > 0 ? (size_t)t->len : 0;
	if (n > bufsize - 1) {
		n = bufsize - 1;
	}
	memcpy(buf, t->start, n);
	buf[n] = '\0';
}

void jp_copystr_unescape(const jtok_t *t, char *buf, size_t bufsize)
{
	if (!bufsize) {
		return;
	}
	size_t o = 0;
	for (s32 i = 0; i < t->len && o < bufsize - 1; i++) {
		char c = t->start[i];
		// A backslash that is the token's last character has nothing to escape and is copied as
		// itself; the length test keeps the read inside the token.
		if (c == '\\' && i + 1 < t->len) {
			char e = t->start[++i];
			switch (e) {
			case 'n': c = '\n'; break;
			case 'r': c = '\r'; break;
			case 't': c = '\t'; break;
			default: c = e; break; // quote, slash, backslash; others lose the backslash
			}
		}
		buf[o++] = c;
	}
	buf[o] = '\0';
}

// [SECTION] versions

// One decimal integer as the C library's "%d" reads it (spaces, a sign),
// clamped to 32 bits instead of overflowing.
static const char *s_parseInt(const char *s, s32 *out)
{
	while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') {
		s++;
	}
	s32 neg = 0;
	if (*s == '+' || *s == '-') {
		neg = *s == '-';
		s++;
	}
	if (*s < '0' || *s > '9') {
		return NULL;
	}
	s64 v = 0;
	while (*s >= '0' && *s <= '9') {
		// Accumulation stops once the value has reached 2^31, while the remaining digits are still
		// consumed so that the caller finds the next dot. For 99999999999 the value stops at
		// 9999999999 after ten digits, which fits 64 bits, and the last step clamps it to
		// 2147483647.
		if (v < 0x80000000ll) {
			v = v * 10 + (*s - '0');
		}
		s++;
	}
	v = neg ? -v : v;
	*out = v > 0x7fffffffll ? 0x7fffffff : v < -0x80000000ll ? (s32)-0x7fffffff - 1 : (s32)v;
	return s;
}

// Accepts three integers parted by dots with an optional leading "v", and ignores what follows the
// third: "v1.2.3-rc" gives 1.2.3. The parts are gathered in locals, so a failure at any of them
// leaves the output all zero.
s32 versionParseStr(const char *text, qvver_t *out)
{
	memset(out, 0, sizeof(*out));
	if (!text) {
		return -1;
	}
	const char *s = text;
	if (*s == 'v') {
		s++;
	}
	s32 parts[3];
	for (s32 i = 0; i < 3; i++) {
		if (i > 0) {
			if (*s != '.') {
				return -1;
			}
			s++;
		}
		s = s_parseInt(s, &parts[i]);
		if (!s) {
			return -1;
		}
	}
	out->major = parts[0];
	out->minor = parts[1];
	out->patch = parts[2];
	return 0;
}

// A tag is either a version starting with "v" or a name followed by "-v" and the version, so
// "game-v0.4.1" gives 0.4.1. A bare "1.2.3" is refused here although versionParseStr alone would
// take it.
s32 versionParseTagStr(const char *tag, qvver_t *out)
{
	if (!tag) {
		memset(out, 0, sizeof(*out));
		return -1;
	}
	if (tag[0] == 'v') {
		return versionParseStr(tag, out);
	}
	const char *dv = strstr(tag, "-v");
	if (!dv) {
		memset(out, 0, sizeof(*out));
		return -1;
	}
	// Adding 1 steps over the dash only; versionParseStr drops the "v" itself.
	return versionParseStr(dv + 1, out);
}

// Returns -1, 0 or 1 with the major part deciding first, so 1.10.0 ranks above 1.9.9.
s32 versionCmp(const qvver_t *a, const qvver_t *b)
{
	// Compared, not subtracted: the difference of two clamped parts could overflow.
	if (a->major != b->major) {
		return a->major < b->major ? -1 : 1;
	}
	if (a->minor != b->minor) {
		return a->minor < b->minor ? -1 : 1;
	}
	if (a->patch != b->patch) {
		return a->patch < b->patch ? -1 : 1;
	}
	return 0;
}

void versionFmt(const qvver_t *v, char *buf, size_t size)
{
	snprintf(buf, size, "%d.%d.%d", v->major, v->minor, v->patch);
}

s32 str_ends_with(const char *text, const char *suffix)
{
	size_t n = strlen(text);
	size_t m = strlen(suffix);
	// The length test has to come first, since the pointer would otherwise land before the start
	// of a text shorter than the suffix.
	return n >= m && memcmp(text + n - m, suffix, m) == 0;
}

// [SECTION] release objects

void updaterFeedDefaults(upd_feed_config *feed)
{
	snprintf(feed->apiUrl, sizeof(feed->apiUrl), "%s", QV_RELEASE_API_URL);
	snprintf(feed->downloadUrl, sizeof(feed->downloadUrl), "%s", QV_RELEASE_DOWNLOAD_URL);
	snprintf(feed->owner, sizeof(feed->owner), "%s", QV_RELEASE_OWNER);
	snprintf(feed->repo, sizeof(feed->repo), "%s", QV_RELEASE_REPO);
}

s32 updaterUrlIsHttps(const char *url)
{
	if (!url) {
		return 0;
	}
	static const char scheme[] = "https://";
	// The scheme is matched without regard to case. A shorter string fails at its terminator,
	// which differs from the expected character, so nothing behind it is read.
	for (s32 i = 0; i < 8; i++) {
		char c = url[i];
		if (c >= 'A' && c <= 'Z') {
			c = (char)(c - 'A' + 'a');
		}
		if (c != scheme[i]) {
			return 0;
		}
	}
	return url[8] != '\0';
}

// Holds one asset until its closing brace. The members may come in any order, and the name decides
// which address of the release the URL belongs to, so nothing can be filed earlier.
typedef struct asset_t {
	char name[128];
	char url[512];
	s64 size;
} asset_t;

static s64 s_tokToS64(const jtok_t *t)
{
	// The token is copied first because strtoll needs a terminated string. A fraction is dropped:
	// 12.5 gives 12.
	char num[32];
	jp_copystr(t, num, sizeof(num));
	return strtoll(num, NULL, 10);
}

// The suffix of the name picks the slot; other files are ignored. If several assets share a
// suffix, the last one read wins.
static void s_fileAsset(release_t *r, const asset_t *a)
{
	if (str_ends_with(a->name, ".zip.sha256")) {
		snprintf(r->hashUrl, sizeof(r->hashUrl), "%s", a->url);
	} else if (str_ends_with(a->name, ".zip.sig")) {
		snprintf(r->sigUrl, sizeof(r->sigUrl), "%s", a->url);
	} else if (str_ends_with(a->name, ".zip")) {
		snprintf(r->assetUrl, sizeof(r->assetUrl), "%s", a->url);
		r->assetSize = a->size;
	}
}

// One asset object, its opening brace read. -1 at the end of the text.
static s32 s_parseAsset(jparse_t *p, asset_t *a)
{
	memset(a, 0, sizeof(*a));
	for (;;) {
		jtok_t t = jp_next(p);
		if (t.type == JTOK_EOF) {
			return -1;
		}
		if (t.type == JTOK_RBRACE) {
			return 0;
		}
		// Commas arrive here too. They have no content to skip, so the loop simply moves on to the
		// next key.
		if (t.type != JTOK_STRING) {
			s_skipRest(p, &t);
			continue;
		}
		jtok_t key = t;
		t = jp_next(p);
		if (t.type != JTOK_COLON) {
			if (t.type == JTOK_RBRACE) {
				return 0;
			}
			if (t.type == JTOK_EOF) {
				return -1;
			}
			s_skipRest(p, &t);
			continue;
		}
		jtok_t v = jp_next(p);
		if (v.type == JTOK_EOF) {
			return -1;
		}
		if (jp_iskey(&key, "name") && v.type == JTOK_STRING) {
			jp_copystr(&v, a->name, sizeof(a->name));
		} else if (jp_iskey(&key, "browser_download_url") && v.type == JTOK_STRING) {
			jp_copystr(&v, a->url, sizeof(a->url));
		} else if (jp_iskey(&key, "size") && v.type == JTOK_NUMBER) {
			a->size = s_tokToS64(&v);
		} else {
			// Unknown members are skipped whole, including nested objects. Otherwise a nested
			// object's "name" could replace the asset's, and its closing brace would end the asset
			// early.
			s_skipRest(p, &v);
		}
	}
}

// The opening brace must already be read, which is why depth starts at 1. Returns -1 when the text
// ends inside the object or the tag holds no version, so a half-read release is not reported as a
// good one. A NULL feed leaves out the fallback addresses built at the end.
s32 parseReleaseObj(jparse_t *p, release_t *r, const upd_feed_config *feed)
{
	memset(r, 0, sizeof(*r));
	s32 depth = 1;
	jtok_t pending;
	s32 havePending = 0;
	while (depth > 0) {
		jtok_t t = havePending ? pending : jp_next(p);
		havePending = 0;
		switch (t.type) {
		case JTOK_EOF:
			return -1;
		case JTOK_LBRACE:
			depth++;
			continue;
		case JTOK_RBRACE:
			depth--;
			continue;
		case JTOK_COMMA:
			continue;
		case JTOK_STRING:
			break;
		default:
			jp_skipval(p);
			continue;
		}
		jtok_t key = t;
		jtok_t colon = jp_next(p);
		if (colon.type != JTOK_COLON) {
			// A key without a colon is dropped; what followed it counts as is.
			pending = colon;
			havePending = 1;
			continue;
		}
		jtok_t v = jp_next(p);
		if (v.type == JTOK_EOF) {
			return -1;
		}
		if (jp_iskey(&key, "tag_name") && v.type == JTOK_STRING) {
			jp_copystr(&v, r->tag, sizeof(r->tag));
		} else if (jp_iskey(&key, "name") && v.type == JTOK_STRING) {
			jp_copystr(&v, r->name, sizeof(r->name));
		} else if (jp_iskey(&key, "body") && v.type == JTOK_STRING) {
			jp_copystr_unescape(&v, r->body, sizeof(r->body));
		} else if (jp_iskey(&key, "prerelease")) {
			// Only the literal true sets the flag; null, a string or a number counts as false.
			r->isPrerelease = v.type == JTOK_TRUE;
			s_skipRest(p, &v);
		} else if (jp_iskey(&key, "draft")) {
			r->isDraft = v.type == JTOK_TRUE;
			s_skipRest(p, &v);
		} else if (jp_iskey(&key, "assets") && v.type == JTOK_LBRACKET) {
			for (;;) {
				jtok_t a = jp_next(p);
				if (a.type == JTOK_EOF) {
					return -1;
				}
				if (a.type == JTOK_RBRACKET) {
					break;
				}
				if (a.type == JTOK_LBRACE) {
					asset_t asset;
					// A failure here means that the text ended inside the asset, so the whole
					// release is given up.
					if (s_parseAsset(p, &asset) != 0) {
						return -1;
					}
					s_fileAsset(r, &asset);
				} else {
					s_skipRest(p, &a);
				}
			}
		} else {
			// An object or array under an unknown key is skipped as one value, so for example a
			// "name" inside an author object does not overwrite the release's own.
			s_skipRest(p, &v);
		}
	}

	// A release without a tag_name still has the empty tag from the memset and is refused here.
	if (!(r->tag[0] == 'v' || strstr(r->tag, "-v"))) {
		return -1;
	}
	if (versionParseTagStr(r->tag, &r->version) != 0) {
		return -1;
	}
	if (r->tag[0] && feed) {
		// An address that does not fit stays empty (and is refused later)
		// rather than pointing somewhere else.
		char base[1024];
		// Fallback addresses follow the download path of the release: tag v1.2.3 gives a path
		// ending in "releases/download/v1.2.3/" and an archive name ending in "-v1.2.3.zip".
		// Addresses found among the assets take precedence. assetSize is not filled in by this
		// route.
		s32 n = snprintf(base, sizeof(base), "%s/%s/%s/releases/download/%s/QorvaneVell-%s.zip", feed->downloadUrl,
			feed->owner, feed->repo, r->tag, r->tag);
		// snprintf returns the full length even when it had to cut, so n shows whether the address
		// fits. The 8 is the longest ending, ".sha256", plus its terminator.
		if (n > 0 && (size_t)n + 8 <= sizeof(r->assetUrl)) {
			if (!r->assetUrl[0]) {
				memcpy(r->assetUrl, base, (size_t)n + 1);
			}
			if (!r->hashUrl[0]) {
				memcpy(r->hashUrl, base, (size_t)n);
				memcpy(r->hashUrl + n, ".sha256", 8);
			}
			if (!r->sigUrl[0]) {
				memcpy(r->sigUrl, base, (size_t)n);
				memcpy(r->sigUrl + n, ".sig", 5);
			}
		}
	}
	return 0;
}

// Returns -1 when the text is not a JSON array, as with an error object, and otherwise the number
// of releases stored. Zero can mean an empty list, nothing acceptable in it, or no memory for the
// work buffer.
s32 parseReleasesJson(const char *text, release_t *out, s32 maxOut, s32 showDev, const upd_feed_config *feed)
{
	if (!text) {
		return -1;
	}
	jparse_t p;
	p.pos = text;
	if (jp_next(&p).type != JTOK_LBRACKET) {
		return -1;
	}
	s32 count = 0;
	release_t *tmp = (release_t *)malloc(sizeof(release_t));
	if (!tmp) {
		return 0;
	}
	// The limit is applied while reading, before the sort, so the result is the first maxOut
	// accepted releases in feed order, then sorted.
	while (count < maxOut) {
		jtok_t t = jp_next(&p);
		if (t.type == JTOK_RBRACKET || t.type == JTOK_EOF) {
			break;
		}
		if (t.type != JTOK_LBRACE) {
			continue;
		}
		// Drafts are dropped in every case, prereleases unless showDev is set. A release refused
		// for its tag has been read to its closing brace, so the loop goes on with the next one;
		// after a cut-off the next token is the end and the loop stops.
		if (parseReleaseObj(&p, tmp, feed) != 0 || tmp->isDraft || (tmp->isPrerelease && !showDev)) {
			continue;
		}
		out[count++] = *tmp;
	}
	// Newest first; equal versions keep the feed's order.
	for (s32 i = 1; i < count; i++) {
		*tmp = out[i];
		s32 j = i - 1;
		// Insertion sort with tmp reused as the held element. The strict comparison is what keeps
		// ties in order: 1.2.0, 1.3.0, 1.2.0 becomes 1.3.0, then the first 1.2.0, then the second.
		while (j >= 0 && versionCmp(&out[j].version, &tmp->version) < 0) {
			out[j + 1] = out[j];
			j--;
		}
		out[j + 1] = *tmp;
	}
	free(tmp);
	return count;
}

// [SECTION] test channel

static void s_stripEol(char *line)
{
	// Works for both line ending styles. Without a line end, strcspn gives the full length and the
	// terminator is overwritten with itself.
	line[strcspn(line, "\r\n")] = '\0';
}

static s32 s_hexNibble(char c)
{
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}

#ifdef QV_UPDATER_TEST_CHANNEL
// A setting's text, refused (and logged) rather than cut when it does not fit.
static s32 s_setText(char *dst, size_t size, const char *value, const char *key)
{
	size_t n = strlen(value);
	if (n >= size) {
		updLog(UPD_LOG_ERROR, "ERROR: %s in the test settings is too long; ignored", key);
		return 0;
	}
	memcpy(dst, value, n + 1);
	return 1;
}

static s32 s_setUrl(char *dst, size_t size, const char *value, const char *key)
{
	if (!s_setText(dst, size, value, key)) {
		return 0;
	}
	size_t n = strlen(dst);
	// Trailing slashes go because the address builder puts its own slash after the base; keeping
	// them would give a double slash in the path.
	while (n > 0 && dst[n - 1] == '/') {
		dst[--n] = '\0';
	}
	return 1;
}

// The certificate authority named by "caBundle=": read whole (PEM, 4 MiB at
// most). A file that cannot be read leaves the authority passed in.
static s32 s_loadCaBundle(const char *path, std::string *out)
{
	s64 size = platFileSize(path);
	// An empty, missing or oversized file is not opened at all and shares the error path with a
	// failed open.
	FILE *f = size > 0 && size <= 4 * 1024 * 1024 ? fopen(path, "rb") : NULL;
	if (!f) {
		updLog(UPD_LOG_ERROR, "ERROR: could not read the certificate authority file '%s'; using the built-in bundle", path);
		return 0;
	}
	std::string data((size_t)size, '\0');
	size_t got = fread(&data[0], 1, data.size(), f);
	fclose(f);
	// A short read is refused as a whole, and the caller's string is assigned only after this
	// test, so it never receives part of a bundle.
	if (got != data.size()) {
		updLog(UPD_LOG_ERROR, "ERROR: could not read the certificate authority file '%s'; using the built-in bundle", path);
		return 0;
	}
	*out = data;
	updLog(UPD_LOG_NOTE, "Certificate authority from '%s'", path);
	return 1;
}

static s32 s_loadPubKey(const char *hex, u8 *out)
{
	u8 key[32];
	size_t n = strlen(hex);
	s32 ok = n == 64;
	// Two digits make one byte, high half first: "5a" gives 5 * 16 + 10 = 90. The loop ends at the
	// first bad digit, and the key is built in a local so that the caller's key changes only when
	// all 32 bytes are good.
	for (size_t i = 0; ok && i < 32; i++) {
		s32 hi = s_hexNibble(hex[i * 2]);
		s32 lo = s_hexNibble(hex[i * 2 + 1]);
		ok = hi >= 0 && lo >= 0;
		key[i] = (u8)(hi << 4 | lo);
	}
	if (!ok) {
		updLog(UPD_LOG_ERROR, "ERROR: releasePublicKey in the test settings is not 64 hexadecimal digits; using the built-in key");
		return 0;
	}
	memcpy(out, key, sizeof(key));
	updLog(UPD_LOG_NOTE, "Release public key from the test settings");
	return 1;
}

// What the file names replaces the value passed in, and the note lists what
// was replaced.
static s32 s_loadTestSettings(const char *path, upd_feed_config *feedOut, std::string *caOut, u8 *keyOut,
	std::string *note)
{
	FILE *f = fopen(path, "r");
	if (!f) {
		updLog(UPD_LOG_ERROR, "ERROR: could not read the test settings '%s'", path);
		return 0;
	}
	upd_feed_config scratchFeed;
	std::string scratchCa;
	u8 scratchKey[32];
	// Each output may be NULL. A scratch value then takes its place, so the lines are still parsed
	// and checked but the result is discarded.
	upd_feed_config *feedCfg = feedOut ? feedOut : &scratchFeed;
	std::string *ca = caOut ? caOut : &scratchCa;
	u8 *key = keyOut ? keyOut : scratchKey;
	s32 feed = 0, caSet = 0, keySet = 0;
	char line[UPD_PATH_MAX + 64];
	while (fgets(line, sizeof(line), f)) {
		s_stripEol(line);
		// Keys must start the line and are matched exactly, with no blanks trimmed; the number is
		// the key's length including the equals sign. Other lines are ignored. The flags are
		// joined with OR, so a later refused value does not undo the record of an earlier accepted
		// one.
		if (strncmp(line, "releaseApiUrl=", 14) == 0) {
			feed |= s_setUrl(feedCfg->apiUrl, sizeof(feedCfg->apiUrl), line + 14, "releaseApiUrl");
		} else if (strncmp(line, "releaseDownloadUrl=", 19) == 0) {
			feed |= s_setUrl(feedCfg->downloadUrl, sizeof(feedCfg->downloadUrl), line + 19, "releaseDownloadUrl");
		} else if (strncmp(line, "releaseOwner=", 13) == 0) {
			feed |= s_setText(feedCfg->owner, sizeof(feedCfg->owner), line + 13, "releaseOwner");
		} else if (strncmp(line, "releaseRepo=", 12) == 0) {
			feed |= s_setText(feedCfg->repo, sizeof(feedCfg->repo), line + 12, "releaseRepo");
		} else if (strncmp(line, "caBundle=", 9) == 0 && line[9]) {
			caSet |= s_loadCaBundle(line + 9, ca);
		} else if (strncmp(line, "releasePublicKey=", 17) == 0 && line[17]) {
			keySet |= s_loadPubKey(line + 17, key);
		}
	}
	fclose(f);
	std::string what;
	// Joins the names of the parts that were set: feed and key without an authority give "release
	// feed, release key".
	for (const char *part : { feed ? "release feed" : "", caSet ? "certificate authority" : "", keySet ? "release key" : "" }) {
		if (part[0]) {
			what += (what.empty() ? "" : ", ") + std::string(part);
		}
	}
	if (!what.empty()) {
		std::string text = "Test settings replace the built-in " + what;
		updLog(UPD_LOG_NOTE, "%s", text.c_str());
		if (note) {
			*note = text;
		}
	}
	return 1;
}
#endif

// Returns 1 when a settings file was read, even if it replaced nothing, and 0 otherwise. Values
// the file does not name are left alone, so the caller has to fill in the defaults beforehand. A
// build without the test channel ignores the environment variable and leaves all arguments
// untouched.
s32 updaterTestChannelRead(upd_feed_config *feed, std::string *caBundle, u8 releasePubKey[32], std::string *note)
{
#ifdef QV_UPDATER_TEST_CHANNEL
	const char *path = platGetEnv("QV_UPDATER_TEST_SETTINGS");
	if (path && path[0]) {
		return s_loadTestSettings(path, feed, caBundle, releasePubKey, note);
	}
#else
	(void)feed;
	(void)caBundle;
	(void)releasePubKey;
	(void)note;
	(void)s_hexNibble;
	(void)s_stripEol;
#endif
	return 0;
}

// Tells whether the channel was compiled in, not whether a settings file was found or used.
s32 updaterTestChannelBuilt(void)
{
#ifdef QV_UPDATER_TEST_CHANNEL
	return 1;
#else
	return 0;
#endif
}

// [SECTION] transfers

static size_t curlMemWrite(char *ptr, size_t size, size_t nmemb, void *userdata)
{
	curl_buffer_t *b = (curl_buffer_t *)userdata;
	size_t add = size * nmemb;
	if (b->cap && b->size + add > b->cap) {
		b->overCap = 1;
		return 0;
	}
	// Equality also grows the buffer, because one spare byte is needed for the terminator. A first
	// chunk of 4096 bytes starts at capacity 4096, which is not greater than 4096, and so doubles
	// to 8192.
	if (b->size + add >= b->capacity) {
		size_t cap = b->capacity ? b->capacity : 4096;
		while (cap <= b->size + add) {
			cap *= 2;
		}
		char *grown = (char *)realloc(b->data, cap);
		// When realloc fails the old block stays valid and is still held by the buffer, so its
		// owner can free it as usual.
		if (!grown) {
			return 0;
		}
		b->data = grown;
		b->capacity = cap;
	}
	memcpy(b->data + b->size, ptr, add);
	b->size += add;
	b->data[b->size] = '\0';
	return add;
}

// Stops a check or a sidecar fetch once its caller's cancel flag is set.
static int s_cancelXfer(void *clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
	const std::atomic<s32> *cancel = (const std::atomic<s32> *)clientp;
	// A non-zero return makes curl abort the transfer. A NULL flag means that the transfer cannot
	// be cancelled.
	return cancel && cancel->load() ? 1 : 0;
}

// Process-wide PEM text, empty for the built-in certificates. curlSetupTLS reads it as each handle
// is set up, so a change affects later transfers only. No lock guards it: set it before other
// threads start transfers.
static std::string s_CaBundle;
static s32 s_WarnStatus;

void updTlsSetCaBundle(const std::string &pem)
{
	s_CaBundle = pem;
}

void updCurlSetStatusWarning(s32 on)
{
	s_WarnStatus = on ? 1 : 0;
}

/* The set-up every download shares: the URL and its Accept header, where the body goes, the agent, redirects,
 * the time limit, progress (the cancel check), the size cap (0: none) and the TLS rules. The header list is the
 * caller's to free after the transfer. */
static struct curl_slist *s_setupGet(CURL *curl, const char *url, const char *accept, curl_write_callback write,
	void *writeCtx, long timeoutSecs, curl_xferinfo_callback progress, void *progressCtx, curl_off_t maxBytes)
{
	// curl keeps a pointer to this list instead of copying it, so it must stay alive until the
	// transfer has ended.
	struct curl_slist *headers = curl_slist_append(NULL, accept);
	curl_easy_setopt(curl, CURLOPT_URL, url);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, writeCtx);
	curl_easy_setopt(curl, CURLOPT_USERAGENT, UPD_USER_AGENT);
	curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
	curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSecs);
	// Keeps curl from using signals for its timeouts, which matters when transfers run on threads.
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
	// curl calls the progress function only when its progress meter is not disabled; without this
	// line cancelling would have no effect.
	curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
	curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
	curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progressCtx);
	if (maxBytes > 0) {
		// Lets curl refuse a body whose announced size is too large. The size may not be known
		// beforehand, which is why curlMemWrite counts the bytes as well.
		curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, maxBytes);
	}
	curlSetupTLS(curl);
	return headers;
}

// Only prepares the handle; the caller runs the transfer, checks the HTTP status and frees the
// returned list. The 600 seconds cover the whole download, against 30 for curlGet.
struct curl_slist *curlSetupArchiveGet(CURL *curl, const char *url, curl_write_callback write, void *writeCtx,
	curl_xferinfo_callback progress, void *progressCtx)
{
	return s_setupGet(curl, url, "Accept: application/octet-stream", write, writeCtx, 600L, progress, progressCtx,
		(curl_off_t)UPD_ARCHIVE_MAX_BYTES);
}

void curlSetupTLS(void *handle)
{
	CURL *curl = (CURL *)handle;
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
	// The restriction is repeated for redirects, so a redirect to plain HTTP fails instead of
	// being followed.
	curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
	struct curl_blob blob;
	// curl takes its own copy, since the blob is a local and the configured text may be replaced
	// before the transfer ends.
	blob.flags = CURL_BLOB_COPY;
	if (s_CaBundle.empty()) {
		blob.data = (void *)cacert_pem_data;
		// The size is a weak symbol: when it is not linked in, its address is null and reading it
		// would crash. A length of 0 then skips the blob below.
		blob.len = &cacert_pem_size ? cacert_pem_size : 0;
		// The operating system's own store stays trusted beside the built-in one.
		curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, (long)CURLSSLOPT_NATIVE_CA);
	} else {
		// A configured authority is the only one trusted (a test CA).
		blob.data = (void *)s_CaBundle.data();
		blob.len = s_CaBundle.size();
		// curl can carry default certificate paths from its own build. Clearing both leaves the
		// blob as the source of trust.
		curl_easy_setopt(curl, CURLOPT_CAINFO, (char *)NULL);
		curl_easy_setopt(curl, CURLOPT_CAPATH, (char *)NULL);
	}
	if (blob.len) {
		curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
	}
}

// Returns the curl result, where 0 means that an answer arrived, whatever its HTTP status; a 404
// also returns 0 with its body in the buffer, so callers must check outStatus as well. The data is
// appended to what the buffer already holds, and the buffer remains the caller's to free, also
// after a failure.
s32 curlGet(const char *url, curl_buffer_t *buf, long *outStatus, const std::atomic<s32> *cancel)
{
	if (outStatus) {
		*outStatus = 0;
	}
	CURL *curl = curl_easy_init();
	if (!curl) {
		return CURLE_FAILED_INIT;
	}
	struct curl_slist *headers = s_setupGet(curl, url, "Accept: application/vnd.github+json", curlMemWrite, buf, 30L,
		s_cancelXfer, (void *)cancel, (curl_off_t)buf->cap);
	CURLcode rc = curl_easy_perform(curl);
	if (rc == CURLE_FILESIZE_EXCEEDED) {
		// Marks the same flag curlMemWrite sets, so both ways of hitting the cap look alike to the
		// caller.
		buf->overCap = 1;
	}
	long status = 0;
	if (rc == CURLE_OK) {
		curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
		if (status != 200 && s_WarnStatus) {
			updLog(UPD_LOG_WARNING, "GitHub API HTTP %ld (url: %.80s)", status, url);
		}
	}
	if (outStatus) {
		*outStatus = status;
	}
	curl_slist_free_all(headers);
	curl_easy_cleanup(curl);
	return (s32)rc;
}

// Takes the first word of the sidecar, so a digest followed by a file name works. outHex needs
// room for 65 characters and is terminated on failure too. The size bounds the read, so the body
// needs no terminator; a word shorter than 64 characters gives -1.
s32 sidecarParseSha256(const char *body, size_t size, char *outHex)
{
	size_t n = 0;
	while (n < 64 && n < size && body[n] != '\0' && body[n] != ' ' && body[n] != '\t' && body[n] != '\n'
		&& body[n] != '\r' && body[n] != '\v' && body[n] != '\f') {
		outHex[n] = body[n];
		n++;
	}
	outHex[n] = '\0';
	return n == 64 ? 0 : -1;
}
