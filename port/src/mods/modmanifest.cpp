/*
 * Mod manifests and identity: "mod.json" as the mod manager reads it, the
 * legacy "audio.ini", the simulant name overrides and the hashes that name
 * a mod and the enabled set.
 *
 * "mod.json" is read by a small in-place scanner that allocates nothing and
 * keeps text values as the raw bytes between the quotes (escapes are not
 * decoded). Unknown keys are skipped whole, wrong types give the defaults,
 * so writers may add keys of their own and a malformed value never makes a
 * mod invalid. Only a text that is not an object, an id that is missing or
 * an id with characters that would corrupt the selection files (a quote, a
 * backslash, a comma, a control character) does.
 *
 * Index: [SECTION] scanner, mod.json, content, simulant names, audio.ini,
 * identity, enabled-set manifest.
 */
#include "modmgr.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "fs.h"
#include "modfiles_internal.h"
#include "modmgr_internal.h"
#include "sha256.h"
#include "strutil.h"
#include "system.h"

// [SECTION] scanner

enum {
	// Marks a parser that has not read a token yet; json_next never returns it.
	JTOK_NONE,
	JTOK_LBRACE,
	JTOK_RBRACE,
	JTOK_LBRACKET,
	JTOK_RBRACKET,
	JTOK_COLON,
	JTOK_COMMA,
	JTOK_STRING,
	JTOK_NUMBER,
	JTOK_TRUE,
	JTOK_FALSE,
	JTOK_NULL,
	// Returned again on each further call at the end of the text, so loops must test for it.
	JTOK_EOF,
	// One byte that starts no known token. The scanner still moves past it.
	JTOK_ERROR
};

// A view into the source text, not a copy: start isn't followed by a zero byte, so use len. For a
// string the view leaves out the quotes.
typedef struct jtok_t {
	const char *start;
	s32 len;
	s32 type;
} jtok_t;

// Scanner state over a text that must end in a zero byte, since no length is kept. The text must
// outlive the tokens taken from it.
typedef struct jparse_t {
	const char *src;
	const char *pos;
	jtok_t tok;
} jparse_t;

static bool s_isDigit(char c)
{
	return c >= '0' && c <= '9';
}

static bool s_isHex(char c)
{
	return s_isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads one token at pos, stores it in the parser and moves on. There is no push-back: a caller
// that has read a value's first token must finish it with json_skip_rest, not json_skip_value.
static jtok_t json_next(jparse_t *p)
{
	const char *s = p->pos;
	while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') {
		s++;
	}
	jtok_t t = { s, 0, JTOK_ERROR };
	switch (*s) {
	// pos stays on the terminator, so a further call cannot run past the text.
	case '\0': t.type = JTOK_EOF; p->pos = s; p->tok = t; return t;
	case '{': t.type = JTOK_LBRACE; break;
	case '}': t.type = JTOK_RBRACE; break;
	case '[': t.type = JTOK_LBRACKET; break;
	case ']': t.type = JTOK_RBRACKET; break;
	case ':': t.type = JTOK_COLON; break;
	case ',': t.type = JTOK_COMMA; break;
	default: break;
	}
	// The type changed only for the six punctuation characters, each of which is one byte long.
	if (t.type != JTOK_ERROR) {
		t.len = 1;
		p->pos = s + 1;
	} else if (*s == '"') {
		const char *q = s + 1;
		while (*q && *q != '"') {
			// An escaped character is stepped over, so \" doesn't end the string: "a\"b" yields
			// the four raw bytes a\"b. Testing q[1] keeps a trailing backslash from skipping the
			// terminator.
			if (*q == '\\' && q[1]) {
				q++;
			}
			q++;
		}
		t.type = JTOK_STRING;
		t.start = s + 1;
		t.len = (s32)(q - (s + 1));
		// A string without its closing quote ends at the terminator, and the next token is then
		// JTOK_EOF.
		p->pos = *q == '"' ? q + 1 : q;
	} else if (*s == '-' || s_isDigit(*s)) {
		const char *q = s;
		// Hexadecimal is accepted in addition to what JSON allows; 0x1F becomes one number token
		// of length 4.
		if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) {
			q += 2;
			while (s_isHex(*q)) {
				q++;
			}
		} else {
			if (*q == '-') {
				q++;
			}
			while (s_isDigit(*q)) {
				q++;
			}
			if (*q == '.') {
				q++;
				while (s_isDigit(*q)) {
					q++;
				}
			}
		}
		t.type = JTOK_NUMBER;
		t.len = (s32)(q - s);
		p->pos = q;
	} else if (strncmp(s, "true", 4) == 0) {
		t.type = JTOK_TRUE;
		t.len = 4;
		p->pos = s + 4;
	} else if (strncmp(s, "false", 5) == 0) {
		t.type = JTOK_FALSE;
		t.len = 5;
		p->pos = s + 5;
	} else if (strncmp(s, "null", 4) == 0) {
		t.type = JTOK_NULL;
		t.len = 4;
		p->pos = s + 4;
	} else {
		t.len = 1;
		// Stepping over the unknown byte guarantees progress for callers that carry on after an
		// error token.
		p->pos = s + 1;
	}
	p->tok = t;
	return t;
}

/* The rest of a value whose first token was already read. */
static void json_skip_rest(jparse_t *p, const jtok_t &first)
{
	// Only brackets of the first token's own kind are counted, and brackets inside strings never
	// show up because strings are single tokens. A counter instead of recursion means deep nesting
	// uses no extra stack.
	s32 open, close;
	if (first.type == JTOK_LBRACE) {
		open = JTOK_LBRACE;
		close = JTOK_RBRACE;
	} else if (first.type == JTOK_LBRACKET) {
		open = JTOK_LBRACKET;
		close = JTOK_RBRACKET;
	} else {
		// A scalar was consumed completely with its first token, so callers may pass any value
		// here.
		return;
	}
	s32 depth = 1;
	while (depth > 0) {
		jtok_t t = json_next(p);
		// At the end of the text depth would never reach 0, so the loop has to stop here itself.
		if (t.type == JTOK_EOF || t.type == JTOK_ERROR) {
			return;
		}
		if (t.type == open) {
			depth++;
		} else if (t.type == close) {
			depth--;
		}
	}
}

static void json_skip_value(jparse_t *p)
{
	jtok_t t = json_next(p);
	json_skip_rest(p, t);
}

// Copies at most maxlen - 1 bytes and terminates them; a 16-byte field keeps 15. A token that is
// not a string leaves dest empty.
static void json_tok_string(const jtok_t &t, char *dest, s32 maxlen)
{
	if (maxlen <= 0) {
		return;
	}
	dest[0] = '\0';
	if (t.type != JTOK_STRING) {
		return;
	}
	s32 n = t.len < maxlen - 1 ? t.len : maxlen - 1;
	memcpy(dest, t.start, (size_t)n);
	dest[n] = '\0';
}

// Returns 0 for a token that is not a number.
static s32 json_tok_int(const jtok_t &t)
{
	if (t.type != JTOK_NUMBER) {
		return 0;
	}
	char buf[64];
	// The token has no terminator of its own, so it is copied for strToS32 and cut to 63
	// characters.
	s32 n = t.len < 63 ? t.len : 63;
	memcpy(buf, t.start, (size_t)n);
	buf[n] = '\0';
	// Read like a C literal on the target, whose long is 32 bits.
	return strToS32(buf, nullptr);
}

// Comparing the length first keeps "id" from matching "idx". Keys are compared as raw bytes, so a
// key written with escapes does not match.
static bool json_key_eq(const jtok_t &t, const char *key)
{
	return t.type == JTOK_STRING && (size_t)t.len == strlen(key) && memcmp(t.start, key, (size_t)t.len) == 0;
}

/*
 * Walks the members of an object whose "{" was read: cb gets each key and
 * must consume its value. Ends at "}", the end, or a key without ":".
 */
template <typename Fn>
static void json_each_member(jparse_t *p, Fn cb)
{
	for (;;) {
		jtok_t t = json_next(p);
		if (t.type == JTOK_RBRACE || t.type == JTOK_EOF) {
			return;
		}
		// Commas are merely skipped, so a trailing comma before "}" is accepted.
		if (t.type == JTOK_COMMA) {
			continue;
		}
		if (t.type != JTOK_STRING) {
			json_skip_value(p);
			continue;
		}
		if (json_next(p).type != JTOK_COLON) {
			return;
		}
		// A callback that returns false ends the walk at once and leaves the parser in the middle
		// of the object. s_withContent uses this when it needs nothing more.
		if (!cb(t)) {
			return;
		}
	}
}

/*
 * Walks the elements of an array whose "[" was read: cb gets each object
 * element with its "{" read and must consume it; other elements are skipped.
 */
template <typename Fn>
static void json_each_object(jparse_t *p, Fn cb)
{
	for (;;) {
		jtok_t el = json_next(p);
		if (el.type == JTOK_RBRACKET || el.type == JTOK_EOF) {
			return;
		}
		// The callback has to read through the matching "}". Otherwise the rest of the element
		// would be taken for array elements.
		if (el.type == JTOK_LBRACE) {
			cb();
		} else {
			// Commas arrive here too; for them json_skip_rest does nothing.
			json_skip_rest(p, el);
		}
	}
}

/* Log text from a manifest without raw control characters. */
static std::string s_logText(const char *s)
{
	std::string out(s ? s : "");
	for (char &c : out) {
		// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and
		// would be replaced as well.
		if ((unsigned char)c < 0x20 || c == 0x7f) {
			c = '?';
		}
	}
	return out;
}

// [SECTION] mod.json

static void s_readText(jparse_t *p, char *dest, s32 cap)
{
	// The field is cleared before the type is checked, so a wrong type leaves it empty. If a key
	// is repeated, the last one counts.
	jtok_t v = json_next(p);
	dest[0] = '\0';
	if (v.type == JTOK_STRING) {
		json_tok_string(v, dest, cap);
	} else {
		json_skip_rest(p, v);
	}
}

// Fills a two-dimensional char array through a flat pointer: with stride 64 the third string
// starts at offset 128. stride must equal the row size, because it is also the limit for each
// copy.
static void s_readList(jparse_t *p, char *list, s32 stride, s32 maxItems, s32 *count)
{
	jtok_t v = json_next(p);
	if (v.type != JTOK_LBRACKET) {
		json_skip_rest(p, v);
		return;
	}
	*count = 0;
	for (;;) {
		jtok_t e = json_next(p);
		if (e.type == JTOK_RBRACKET || e.type == JTOK_EOF) {
			return;
		}
		if (e.type == JTOK_STRING) {
			// Surplus strings are dropped, but reading goes on to "]" so that the parser ends up
			// behind the list.
			if (*count < maxItems) {
				json_tok_string(e, list + (size_t)*count * (size_t)stride, stride);
				(*count)++;
			}
		} else {
			json_skip_rest(p, e);
		}
	}
}

/* Counts the "{" met inside the array at its own level (objects nested in an entry count too). */
static s32 s_countArrayObjects(jparse_t *p)
{
	// Starts at depth 1 because the caller has read "[". For [{"a":[{}]},{}] the result is 2: the
	// inner object sits at depth 2.
	s32 count = 0, depth = 1;
	while (depth > 0) {
		jtok_t t = json_next(p);
		if (t.type == JTOK_EOF) {
			break;
		}
		if (t.type == JTOK_LBRACKET) {
			depth++;
		} else if (t.type == JTOK_RBRACKET) {
			depth--;
		} else if (t.type == JTOK_LBRACE && depth == 1) {
			count++;
		}
	}
	return count;
}

static bool s_idHasInvalidChars(const char *id)
{
	for (const char *c = id; *c; c++) {
		// The cast lets UTF-8 bytes from 0x80 up pass, so ids needn't be ASCII.
		if (*c == '"' || *c == '\\' || *c == ',' || (unsigned char)*c < 0x20 || *c == 0x7f) {
			return true;
		}
	}
	return false;
}

// Takes the last path component as a name, and for archives removes the ending: "mods/foo.qvmod"
// gives "foo". A folder name keeps such an ending, and a path that ends in a slash gives an empty
// name.
static void s_fileNameFallback(const modinfo_t *mod, char *out, size_t cap)
{
	const char *path = mod->is_archive ? mod->archive_path : mod->dirpath;
	const char *leaf = path;
	for (const char *c = path; *c; c++) {
		if (*c == '/' || *c == '\\') {
			leaf = c + 1;
		}
	}
	snprintf(out, cap, "%.63s", leaf);
	size_t n = strlen(out);
	if (mod->is_archive) {
		// The length must exceed the ending, so a file called just ".qvmod" doesn't become an
		// empty name.
		if (n > 6 && strcmp(out + n - 6, ".qvmod") == 0) {
			out[n - 6] = '\0';
		} else if (n > 4 && strcmp(out + n - 4, ".zip") == 0) {
			out[n - 4] = '\0';
		}
	}
}

// Marks the record and stores the reason, but keeps the parsed fields. The parse functions still
// return 1 afterwards, so their callers must look at mod->valid.
static void s_invalidate(modinfo_t *mod, const char *error)
{
	mod->valid = 0;
	snprintf(mod->validation_error, sizeof(mod->validation_error), "%s", error);
	sysLogPrintf(LOG_WARNING, "modmgr: mod.json validation failed for '%s': %s",
		mod->id[0] ? s_logText(mod->id).c_str() : "(unknown)", error);
}

// Fills the record from a manifest in memory. The result 1 means the text was an object, not that
// the mod is valid. For null or a non-object it returns 0 and leaves valid as it was. src must be
// zero-terminated, since size isn't used as a bound.
s32 modmgrParseModJsonBuf(modinfo_t *mod, const char *src, u32 size, const char *manifest_label)
{
	if (!mod || !src) {
		return 0;
	}
	(void)size;
	const char *label = manifest_label ? manifest_label : "mod.json";
	// The manifest's own fields start over; the folder, archive and selection stay.
	mod->id[0] = mod->name[0] = mod->version[0] = mod->author[0] = mod->description[0] = '\0';
	mod->base_fallback[0] = '\0';
	// Resetting the counts is enough to empty the lists; old strings may remain behind them.
	mod->num_dependencies = mod->num_tags = 0;
	mod->num_bodies = mod->num_heads = mod->num_arenas = 0;
	mod->is_template = mod->requires_restart = 0;

	jparse_t p = { src, src, { src, 0, JTOK_NONE } };
	if (json_next(&p).type != JTOK_LBRACE) {
		sysLogPrintf(LOG_WARNING, "modmgr: %s: expected object",
			manifest_label ? s_logText(manifest_label).c_str() : s_logText(mod->id).c_str());
		return 0;
	}
	json_each_member(&p, [&](const jtok_t &key) {
		if (json_key_eq(key, "id")) {
			s_readText(&p, mod->id, sizeof(mod->id));
		} else if (json_key_eq(key, "name")) {
			s_readText(&p, mod->name, sizeof(mod->name));
		} else if (json_key_eq(key, "version")) {
			s_readText(&p, mod->version, sizeof(mod->version));
		} else if (json_key_eq(key, "author")) {
			s_readText(&p, mod->author, sizeof(mod->author));
		} else if (json_key_eq(key, "description")) {
			s_readText(&p, mod->description, sizeof(mod->description));
		} else if (json_key_eq(key, "base_fallback")) {
			s_readText(&p, mod->base_fallback, sizeof(mod->base_fallback));
		} else if (json_key_eq(key, "dependencies")) {
			s_readList(&p, &mod->dependencies[0][0], 64, MODMGR_MAX_DEPENDENCIES, &mod->num_dependencies);
		} else if (json_key_eq(key, "tags")) {
			s_readList(&p, &mod->tags[0][0], 32, MODMGR_MAX_TAGS, &mod->num_tags);
		} else if (json_key_eq(key, "template")) {
			jtok_t v = json_next(&p);
			mod->is_template = v.type == JTOK_TRUE || v.type == JTOK_NUMBER;
			json_skip_rest(&p, v);
		} else if (json_key_eq(key, "requires_restart")) {
			jtok_t v = json_next(&p);
			// The number is copied because strtod needs a terminator. 0 and 0.0 mean false, 0.5
			// means true.
			mod->requires_restart = v.type == JTOK_TRUE || (v.type == JTOK_NUMBER && strtod(std::string(v.start, (size_t)v.len).c_str(), nullptr) != 0.0);
			json_skip_rest(&p, v);
		} else if (json_key_eq(key, "content")) {
			jtok_t v = json_next(&p);
			if (v.type != JTOK_LBRACE) {
				json_skip_rest(&p, v);
				return true;
			}
			// This pass only counts entries. modmgrRegisterModJsonContentBuf later scans the same
			// text again and uses these counts to decide whether there is work.
			json_each_member(&p, [&](const jtok_t &ckey) {
				jtok_t cv = json_next(&p);
				if (cv.type != JTOK_LBRACKET) {
					json_skip_rest(&p, cv);
					return true;
				}
				// Counting happens before the key is checked, because it also consumes the array
				// when the key is unknown.
				s32 n = s_countArrayObjects(&p);
				if (json_key_eq(ckey, "bodies")) {
					mod->num_bodies = n;
				} else if (json_key_eq(ckey, "heads")) {
					mod->num_heads = n;
				} else if (json_key_eq(ckey, "arenas")) {
					mod->num_arenas = n;
				}
				return true;
			});
		} else {
			json_skip_value(&p);
		}
		return true;
	});

	mod->has_modjson = 1;
	// Set before the checks below, which may withdraw it through s_invalidate.
	mod->valid = 1;
	mod->validation_error[0] = '\0';
	char fallback[64];
	s_fileNameFallback(mod, fallback, sizeof(fallback));
	// The id has to be settled before the name, which falls back to it. With this fallback, a
	// missing id invalidates the mod only if the path gives no name either.
	if (!mod->id[0] && fallback[0]) {
		snprintf(mod->id, sizeof(mod->id), "%s", fallback);
		sysLogPrintf(LOG_WARNING, "modmgr: mod '%s' missing id in %s \xE2\x80\x94 using filename fallback",
			s_logText(mod->id).c_str(), s_logText(label).c_str());
	}
	if (!mod->name[0]) {
		snprintf(mod->name, sizeof(mod->name), "%s", mod->id);
	}
	if (!mod->base_fallback[0]) {
		snprintf(mod->base_fallback, sizeof(mod->base_fallback), "%s", "base-game");
	}
	if (!mod->id[0]) {
		s_invalidate(mod, "Missing required field: id");
	} else if (s_idHasInvalidChars(mod->id)) {
		s_invalidate(mod, "Invalid characters in mod id");
	} else {
		sysLogPrintf(LOG_NOTE,
			"modmgr: parsed mod.json for '%s' (%s v%s by %s) \xE2\x80\x94 %d bodies, %d heads, %d arenas, base_mod=%s, "
			"template=%s, tags=%d, archive=%s, requires_restart=%s",
			mod->id, s_logText(mod->name).c_str(), s_logText(mod->version).c_str(), s_logText(mod->author).c_str(),
			mod->num_bodies, mod->num_heads, mod->num_arenas, s_logText(mod->base_fallback).c_str(),
			mod->is_template ? "yes" : "no", mod->num_tags, mod->is_archive ? "yes" : "no",
			mod->requires_restart ? "yes" : "no");
	}
	return 1;
}

/* "<dirpath>/<leaf>" read whole under the manifest cap; null when it is not there. */
static char *s_loadFolderFile(const modinfo_t *mod, const char *leaf, u32 *outSize, std::string *outPath)
{
	*outSize = 0;
	std::string path = std::string(mod->dirpath) + "/" + leaf;
	if (outPath) {
		*outPath = path;
	}
	char *data = nullptr;
	u64 size = 0;
	s32 rc = modFileReadAll(path.c_str(), MODMGR_MANIFEST_MAX_BYTES, &data, &size);
	if (rc == MODREAD_TOO_LARGE) {
		sysLogPrintf(LOG_WARNING, "modmgr: %s is larger than %u bytes -- not read", s_logText(path.c_str()).c_str(),
			MODMGR_MANIFEST_MAX_BYTES);
	}
	if (rc != MODREAD_OK) {
		return nullptr;
	}
	*outSize = (u32)size;
	// Ownership passes to the caller, who releases the buffer with free.
	return data;
}

s32 modmgrParseModJson(modinfo_t *mod)
{
	return modmgrParseModJsonKeep(mod, nullptr);
}

// Loads, parses and hashes the folder's manifest. bytes receives the raw text only on success and
// is left untouched otherwise; it may be null.
s32 modmgrParseModJsonKeep(modinfo_t *mod, std::string *bytes)
{
	if (!mod || !mod->dirpath[0]) {
		return 0;
	}
	u32 size = 0;
	std::string path;
	char *data = s_loadFolderFile(mod, "mod.json", &size, &path);
	// An empty file counts as absent. data can be null here, which free accepts.
	if (!data || size == 0) {
		free(data);
		return 0;
	}
	s32 ok = modmgrParseModJsonBuf(mod, data, size, path.c_str());
	if (ok) {
		// Must follow the parse, because the identity hash is built from the id and version just
		// read.
		modmgrSetIdentity(mod, data, size);
		if (bytes) {
			bytes->assign(data, size);
		}
	}
	free(data);
	return ok;
}

// [SECTION] content

typedef struct content_entry {
	// Scratch record for one body, head or arena; fields that don't apply to the kind keep the
	// caller's defaults.
	char id[64];
	s32 bodynum, headnum, stagenum, name_langid, requirefeature;
} content_entry;

// Reads one entry whose "{" is already consumed. Fields the entry doesn't mention keep what the
// caller put in e.
static void s_readEntry(jparse_t *p, content_entry *e)
{
	json_each_member(p, [&](const jtok_t &key) {
		jtok_t v = json_next(p);
		if (json_key_eq(key, "id")) {
			json_tok_string(v, e->id, sizeof(e->id));
		} else if (json_key_eq(key, "bodynum")) {
			e->bodynum = json_tok_int(v);
		} else if (json_key_eq(key, "headnum")) {
			e->headnum = json_tok_int(v);
		} else if (json_key_eq(key, "stagenum")) {
			e->stagenum = json_tok_int(v);
		} else if (json_key_eq(key, "name_langid")) {
			e->name_langid = json_tok_int(v);
		} else if (json_key_eq(key, "requirefeature")) {
			e->requirefeature = json_tok_int(v);
		}
		// Finishes nested values of unknown or mistyped fields; after a scalar it does nothing.
		json_skip_rest(p, v);
		return true;
	});
}

static void s_markModEntry(asset_entry *e, const modinfo_t *mod)
{
	// The category field carries the owning mod's id.
	snprintf(e->category, sizeof(e->category), "%s", mod->id);
	e->bundled = 0;
	e->enabled = 1;
}

/* Walks to the first top-level "content" object and hands it to cb with its "{" read. */
template <typename Fn>
static void s_withContent(const char *src, Fn cb)
{
	jparse_t p = { src, src, { src, 0, JTOK_NONE } };
	if (json_next(&p).type != JTOK_LBRACE) {
		return;
	}
	json_each_member(&p, [&](const jtok_t &key) {
		jtok_t v = json_next(&p);
		if (!json_key_eq(key, "content")) {
			json_skip_rest(&p, v);
			return true;
		}
		if (v.type == JTOK_LBRACE) {
			cb(&p);
		}
		// Returning false ends the search at the first "content" key, even if its value is not an
		// object.
		return false;
	});
}

// Adds the manifest's bodies, heads and arenas to the catalog. The mod must have been parsed
// before, since has_modjson and the three counts gate the work.
void modmgrRegisterModJsonContentBuf(modinfo_t *mod, const char *src, u32 size)
{
	(void)size;
	if (!mod || !src || !mod->has_modjson || (mod->num_bodies <= 0 && mod->num_heads <= 0 && mod->num_arenas <= 0)) {
		return;
	}
	// Read before anything is registered, so new arenas continue the numbering: with 5 arenas
	// present the first new one gets runtime_index 5, the next 6.
	s32 firstArena = assetCatalogGetCountByType(ASSET_ARENA);
	s32 bodies = 0, heads = 0, arenas = 0;
	s_withContent(src, [&](jparse_t *p) {
		json_each_member(p, [&](const jtok_t &key) {
			s32 kind = json_key_eq(key, "bodies") ? 1 : json_key_eq(key, "heads") ? 2 : json_key_eq(key, "arenas") ? 3 : 0;
			jtok_t v = json_next(p);
			if (!kind || v.type != JTOK_LBRACKET) {
				json_skip_rest(p, v);
				return true;
			}
			json_each_object(p, [&]() {
				// The body, head and stage numbers default to -1, name_langid and requirefeature
				// to 0.
				content_entry e = { "", -1, -1, -1, 0, 0 };
				s_readEntry(p, &e);
				if (!e.id[0]) {
					return;
				}
				char id[64];
				// The mod id as prefix separates equal entry names of different mods: "guard" in
				// mod "foo" becomes "foo:guard".
				snprintf(id, sizeof(id), "%s", (std::string(mod->id) + ":" + e.id).c_str()); // cut to 63
				asset_entry *ae = nullptr;
				if (kind == 1) {
					ae = assetCatalogRegisterBody(id, (s16)e.bodynum, (s16)e.name_langid,
						(s16)(e.headnum < 0 ? -1 : e.headnum), (u8)e.requirefeature);
					bodies += ae != nullptr;
				} else if (kind == 2) {
					ae = assetCatalogRegisterHead(id, (s16)e.headnum, (u8)e.requirefeature);
					heads += ae != nullptr;
				} else if (e.stagenum >= 0) {
					// Reached only with a stage number of 0 or more, so an arena entry that lacks
					// stagenum is left out.
					ae = assetCatalogRegisterArena(id, e.stagenum, (u8)e.requirefeature, e.name_langid);
					if (ae) {
						// arenas grows only after a successful registration, which keeps the
						// indexes free of gaps.
						ae->runtime_index = firstArena + arenas;
						arenas++;
					}
				}
				if (ae) {
					s_markModEntry(ae, mod);
				}
			});
			return true;
		});
	});
	if (bodies || heads || arenas) {
		sysLogPrintf(LOG_NOTE, "modmgr: '%s' content registered: %d bodies, %d heads, %d arenas", mod->id, bodies,
			heads, arenas);
	}
}

void modmgrRegisterModJsonContent(modinfo_t *mod)
{
	// Archives have no folder to read from; for them the manifest text goes to the Buf function
	// directly.
	if (!mod || !mod->has_modjson || mod->is_archive) {
		return;
	}
	u32 size = 0;
	char *data = s_loadFolderFile(mod, "mod.json", &size, nullptr);
	if (data) {
		modmgrRegisterModJsonContentBuf(mod, data, size);
	}
	free(data);
}

// [SECTION] simulant names

static char s_BotNameOverrides[MODMGR_BOT_PROFILES][16];
// Becomes 1 when a usable name is stored and returns to 0 only in modmgrClearBotNames.
static s32 s_BotNameOverrideActive;

void modmgrClearBotNames(void)
{
	memset(s_BotNameOverrides, 0, sizeof(s_BotNameOverrides));
	s_BotNameOverrideActive = 0;
}

// Null tells the caller to use its own name. Otherwise the pointer leads into the static table,
// whose text a later parse or clear can change.
const char *modmgrGetBotProfileName(s32 profileIndex)
{
	if (!s_BotNameOverrideActive || profileIndex < 0 || profileIndex >= MODMGR_BOT_PROFILES ||
		!s_BotNameOverrides[profileIndex][0]) {
		return nullptr;
	}
	return s_BotNameOverrides[profileIndex];
}

s32 modmgrHasBotNameOverride(void)
{
	return s_BotNameOverrideActive;
}

// Reads content.botnames.profiles, for example [{"profile": 2, "name": "Ace"}]. Names from several
// mods add up, and a later call replaces the same slot, so the order of calls decides. Call
// modmgrClearBotNames first to start afresh.
void modmgrParseBotNamesBuf(modinfo_t *mod, const char *src, u32 size)
{
	(void)size;
	if (!mod || !src || !mod->has_modjson) {
		return;
	}
	s_withContent(src, [&](jparse_t *p) {
		json_each_member(p, [&](const jtok_t &key) {
			jtok_t v = json_next(p);
			if (!json_key_eq(key, "botnames") || v.type != JTOK_LBRACE) {
				json_skip_rest(p, v);
				return true;
			}
			json_each_member(p, [&](const jtok_t &bkey) {
				jtok_t bv = json_next(p);
				if (!json_key_eq(bkey, "profiles") || bv.type != JTOK_LBRACKET) {
					json_skip_rest(p, bv);
					return true;
				}
				json_each_object(p, [&]() {
					// Reset for each element, so an incomplete entry can't inherit values from the
					// one before.
					s32 profile = -1;
					char name[16] = "";
					json_each_member(p, [&](const jtok_t &ekey) {
						jtok_t ev = json_next(p);
						if (json_key_eq(ekey, "profile")) {
							profile = json_tok_int(ev);
						} else if (json_key_eq(ekey, "name")) {
							json_tok_string(ev, name, sizeof(name));
						}
						json_skip_rest(p, ev);
						return true;
					});
					// The range check protects the table index; -1 remains when the entry has no
					// profile.
					if (profile >= 0 && profile < MODMGR_BOT_PROFILES && name[0]) {
						// Both buffers are 16 bytes, and name is always terminated, so the stored
						// text is too.
						memcpy(s_BotNameOverrides[profile], name, sizeof(name));
						s_BotNameOverrideActive = 1;
					}
				});
				return true;
			});
			return true;
		});
	});
	if (s_BotNameOverrideActive) {
		sysLogPrintf(LOG_NOTE, "modmgr: bot name overrides loaded from mod '%s'", mod->id);
	}
}

void modmgrParseBotNames(modinfo_t *mod)
{
	if (!mod || mod->is_archive || !mod->has_modjson) {
		return;
	}
	u32 size = 0;
	char *data = s_loadFolderFile(mod, "mod.json", &size, nullptr);
	if (data) {
		modmgrParseBotNamesBuf(mod, data, size);
	}
	free(data);
}

// [SECTION] audio.ini

s32 modmgrParseAudioCategoryValue(const char *value, s32 defaultCategory)
{
	// Maps a number or word to 0 for effects, 1 for music or 2 for voice. " Track" gives 1, while
	// "7" and unknown words give defaultCategory.
	if (!value) {
		return defaultCategory;
	}
	while (*value == ' ' || *value == '\t') {
		value++;
	}
	if (!*value) {
		return defaultCategory;
	}
	if (s_isDigit(*value) || *value == '-' || *value == '+') {
		long v = strtol(value, nullptr, 10);
		return (v >= 0 && v <= 2) ? (s32)v : defaultCategory;
	}
	char low[32];
	size_t n = 0;
	// Lower-cases ASCII letters only. The cut at 31 characters can't create a false match, as the
	// longest accepted word has 8.
	for (; value[n] && n < sizeof(low) - 1; n++) {
		char c = value[n];
		low[n] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
	}
	low[n] = '\0';
	if (!strcmp(low, "music") || !strcmp(low, "track")) {
		return 1;
	}
	if (!strcmp(low, "sfx") || !strcmp(low, "sound") || !strcmp(low, "soundfx")) {
		return 0;
	}
	if (!strcmp(low, "voice") || !strcmp(low, "dialog") || !strcmp(low, "dialogue")) {
		return 2;
	}
	return defaultCategory;
}

// Parses audio.ini text into out, which gets its defaults even if src is null. The result is 1
// only when a name was found. size bounds the text, so no terminator is needed.
s32 modmgrReadAudioIniBuf(const char *src, u32 size, modmgr_audio_ini_t *out)
{
	if (!out) {
		return 0;
	}
	memset(out, 0, sizeof(*out));
	// After the memset the category would be 0, sound effects; audio.ini defaults to music
	// instead.
	out->category = 1;
	if (!src) {
		return 0;
	}
	const char *end = (const char *)memchr(src, '\0', size);
	if (!end) {
		end = src + size;
	}
	bool inAudio = false;
	const char *p = src;
	while (p < end) {
		// Lines are read 511 bytes at a time, as a fixed line buffer would.
		char line[512];
		size_t n = 0;
		while (p < end && n < sizeof(line) - 1) {
			char c = *p++;
			line[n++] = c;
			if (c == '\n') {
				break;
			}
		}
		line[n] = '\0';
		while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n' || line[n - 1] == ' ' || line[n - 1] == '\t')) {
			line[--n] = '\0';
		}
		if (n == 0 || line[0] == '#' || line[0] == ';') {
			continue;
		}
		if (line[0] == '[') {
			// Any other header switches key reading off, and a later [audio] switches it on again.
			inAudio = strncmp(line, "[audio]", 7) == 0;
			continue;
		}
		if (!inAudio) {
			continue;
		}
		char *eq = strchr(line, '=');
		if (!eq) {
			continue;
		}
		*eq = '\0';
		char *key = line, *value = eq + 1;
		while (*key == ' ' || *key == '\t') {
			key++;
		}
		// Walks back from the "=" and blanks trailing spaces of the key; k > key stops it when the
		// key is empty.
		for (char *k = eq; k > key && (k[-1] == ' ' || k[-1] == '\t');) {
			*--k = '\0';
		}
		while (*value == ' ' || *value == '\t') {
			value++;
		}
		if (!strcmp(key, "name")) {
			snprintf(out->name, sizeof(out->name), "%s", value);
		} else if (!strcmp(key, "category")) {
			// The current category serves as default, so an unknown word changes nothing.
			out->category = modmgrParseAudioCategoryValue(value, out->category);
		} else if (!strcmp(key, "duration_ms")) {
			long long v = strtoll(value, nullptr, 10);
			// Clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping to a
			// negative duration.
			out->duration_ms = v > 2147483647LL ? 2147483647 : v < -2147483647LL - 1 ? (s32)(-2147483647LL - 1) : (s32)v;
		} else if (!strcmp(key, "file_path")) {
			snprintf(out->file_path, sizeof(out->file_path), "%s", value);
		}
	}
	return out->name[0] != '\0';
}

static s32 s_readFolderAudioIni(const modinfo_t *mod, modmgr_audio_ini_t *out, std::string *data)
{
	// The return value reports only whether the file could be read. Callers must check for the
	// name themselves.
	u32 size = 0;
	char *raw = s_loadFolderFile(mod, "audio.ini", &size, nullptr);
	if (!raw) {
		return -1;
	}
	modmgrReadAudioIniBuf(raw, size, out);
	if (data) {
		data->assign(raw, size);
	}
	free(raw);
	return 0;
}

// Builds the record of a mod described by audio.ini alone. On 0 the record is unchanged; 1 can
// still mean an invalid id, so check mod->valid.
s32 modmgrParseAudioIni(modinfo_t *mod)
{
	if (!mod || !mod->dirpath[0]) {
		return 0;
	}
	modmgr_audio_ini_t ini;
	std::string raw;
	if (s_readFolderAudioIni(mod, &ini, &raw) != 0) {
		return 0;
	}
	if (!ini.name[0]) {
		sysLogPrintf(LOG_WARNING, "modmgr: audio.ini in '%s' missing name field", s_logText(mod->dirpath).c_str());
		return 0;
	}
	char leaf[64];
	s32 wasArchive = mod->is_archive;
	// Cleared for the call so that the helper uses dirpath and strips no ending, then restored.
	mod->is_archive = 0;
	s_fileNameFallback(mod, leaf, sizeof(leaf));
	mod->is_archive = wasArchive;
	snprintf(mod->id, sizeof(mod->id), "%s", leaf);
	snprintf(mod->name, sizeof(mod->name), "%s", ini.name);
	snprintf(mod->version, sizeof(mod->version), "%s", "1.0");
	snprintf(mod->author, sizeof(mod->author), "%s", "User");
	snprintf(mod->description, sizeof(mod->description), "Audio mod: %s", ini.name);
	mod->base_fallback[0] = '\0';
	mod->has_modjson = 0;
	mod->has_audioini = 1;
	mod->valid = 1;
	mod->validation_error[0] = '\0';
	if (!mod->id[0]) {
		s_invalidate(mod, "Missing required field: id");
	} else if (s_idHasInvalidChars(mod->id)) {
		s_invalidate(mod, "Invalid characters in mod id");
	} else {
		sysLogPrintf(LOG_NOTE, "modmgr: parsed audio.ini for '%s' (%s)", mod->id, s_logText(mod->name).c_str());
	}
	// Comes last because it hashes the id and version set above.
	modmgrSetIdentity(mod, raw.data(), (u32)raw.size());
	return 1;
}

// Second step after modmgrParseAudioIni: reads the file again and registers its sound under "<mod
// id>:audio".
void modmgrLoadAudioIni(modinfo_t *mod)
{
	if (!mod) {
		return;
	}
	modmgr_audio_ini_t ini;
	if (s_readFolderAudioIni(mod, &ini, nullptr) != 0) {
		sysLogPrintf(LOG_WARNING, "modmgr: could not open %s/audio.ini for loading", s_logText(mod->dirpath).c_str());
		return;
	}
	if (!ini.name[0] || !ini.file_path[0]) {
		sysLogPrintf(LOG_WARNING, "modmgr: audio.ini in '%s' missing name or file_path", s_logText(mod->dirpath).c_str());
		return;
	}
	// The sound file must stay inside the mod's folder.
	std::string rel;
	if (!modOutsideNameSafe(ini.file_path, &rel)) {
		sysLogPrintf(LOG_WARNING, "modmgr: audio.ini in '%s' names an unsafe file_path '%s' -- not registered",
			s_logText(mod->dirpath).c_str(), s_logText(ini.file_path).c_str());
		return;
	}
	char id[64], path[1024];
	snprintf(id, sizeof(id), "%s", (std::string(mod->id) + ":audio").c_str());
	// Built from rel, the name modOutsideNameSafe returned, not from the text in the file.
	snprintf(path, sizeof(path), "%s", (std::string(mod->dirpath) + "/" + rel).c_str());
	asset_entry *e = assetCatalogRegisterAudio(id, 0, ini.name, ini.category, ini.duration_ms, path);
	if (!e) {
		return;
	}
	e->bundled = 0;
	e->enabled = 1;
	snprintf(e->dirpath, sizeof(e->dirpath), "%.1023s", mod->dirpath);
	sysLogPrintf(LOG_NOTE, "modmgr: registered audio mod '%s' -> %s (%s) category=%d", mod->id,
		s_logText(path).c_str(), s_logText(ini.name).c_str(), ini.category);
}

// [SECTION] identity

u32 modmgrHashString(const char *text)
{
	return utilCrc32(text ? text : "");
}

// Sets two values: contenthash from the text "id:version", for example "foo:1.0", and sha256 from
// the manifest bytes. An edited manifest with the same id and version therefore changes only
// sha256. Call it again after either field changes.
void modmgrSetIdentity(modinfo_t *mod, const void *manifest, u32 manifestLen)
{
	if (!mod) {
		return;
	}
	char text[256];
	snprintf(text, sizeof(text), "%s:%s", mod->id, mod->version);
	mod->contenthash = modmgrHashString(text);
	if (manifest) {
		sha256Hash(manifest, manifestLen, mod->sha256);
	} else {
		// Without a manifest the digest covers the same "id:version" text.
		sha256Hash(text, strlen(text), mod->sha256);
	}
}

const char *modmgrShortSha256(const u8 *digest, s32 n)
{
	// One buffer per thread, overwritten by the next call: two calls within one log statement
	// would show the same text. Copy the result to keep it.
	static thread_local char s_hex[65];
	s_hex[0] = '\0';
	if (!digest) {
		return s_hex;
	}
	// n counts digest bytes, so 4 gives 8 hex digits; the limit of 32 matches the 65-byte buffer.
	n = n < 1 ? 1 : n > 32 ? 32 : n;
	static const char k_hex[] = "0123456789abcdef";
	for (s32 i = 0; i < n; i++) {
		s_hex[i * 2] = k_hex[digest[i] >> 4];
		s_hex[i * 2 + 1] = k_hex[digest[i] & 15];
	}
	s_hex[n * 2] = '\0';
	return s_hex;
}

// [SECTION] enabled-set manifest

u32 modmgrGetManifestHash(void)
{
	u32 h = 0;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const modinfo_t *m = modmgrGetMod(i);
		if (m && m->enabled) {
			h ^= m->contenthash;
			// Rotating by 7 bits makes the order of the enabled mods count, which XOR alone would
			// not. A single mod with hash 1 gives 128; no enabled mods give 0.
			h = (h << 7) | (h >> 25);
		}
	}
	return h;
}

// Writes the high byte first, so the manifest does not depend on the machine's byte order.
static void s_putBe32(u8 *p, u32 v)
{
	p[0] = (u8)(v >> 24);
	p[1] = (u8)(v >> 16);
	p[2] = (u8)(v >> 8);
	p[3] = (u8)v;
}

// Layout: a two-byte count, then per enabled mod a length byte and the id, a length byte and the
// version, the hash and the size. Returns the bytes used, 2 for an empty set, or -1 if the buffer
// is too small. modmgrReadManifest must match each change.
s32 modmgrWriteManifest(u8 *buf, s32 maxlen)
{
	if (!buf || maxlen < 2) {
		return -1;
	}
	// Counted in a pass of its own because the count stands in front of the records.
	s32 count = 0;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const modinfo_t *m = modmgrGetMod(i);
		count += m && m->enabled;
	}
	buf[0] = (u8)(count >> 8);
	buf[1] = (u8)count;
	s32 pos = 2;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const modinfo_t *m = modmgrGetMod(i);
		if (!m || !m->enabled) {
			continue;
		}
		s32 l = (s32)strnlen(m->id, sizeof(m->id) - 1);
		s32 v = (s32)strnlen(m->version, sizeof(m->version) - 1);
		// The 10 covers two length bytes and two 32-bit numbers; an id of 5 and a version of 3
		// characters take 18 bytes.
		if (pos + l + v + 10 > maxlen) {
			return -1;
		}
		buf[pos++] = (u8)l;
		memcpy(buf + pos, m->id, (size_t)l);
		pos += l;
		buf[pos++] = (u8)v;
		memcpy(buf + pos, m->version, (size_t)v);
		pos += v;
		s_putBe32(buf + pos, m->contenthash);
		s_putBe32(buf + pos + 4, m->size_bytes);
		pos += 8;
	}
	return pos;
}

// Checks a received manifest against the enabled mods. Returns how many listed mods lack a match,
// 0 if all are present, or -1 for truncated data, in which case missing may already hold some
// names. Mods enabled here but not listed are not reported, and order is ignored.
s32 modmgrReadManifest(const u8 *buf, s32 len, char *missing, s32 misslen)
{
	if (missing && misslen > 0) {
		missing[0] = '\0';
	}
	if (!buf || len < 2) {
		return -1;
	}
	s32 count = (buf[0] << 8) | buf[1];
	s32 pos = 2, unsatisfied = 0;
	for (s32 i = 0; i < count; i++) {
		char id[64], version[32];
		if (pos + 1 > len) {
			return -1;
		}
		s32 l = buf[pos++];
		// The extra 1 is the version's length byte, which is read right after the id.
		if (pos + l + 1 > len) {
			return -1;
		}
		// The bytes in buf have no terminator, so the precision limits the read. pos still
		// advances by the full length when the copy is cut.
		snprintf(id, sizeof(id), "%.*s", l < 63 ? l : 63, (const char *)buf + pos);
		pos += l;
		s32 v = buf[pos++];
		if (pos + v + 8 > len) {
			return -1;
		}
		snprintf(version, sizeof(version), "%.*s", v < 31 ? v : 31, (const char *)buf + pos);
		pos += v;
		u32 hash = ((u32)buf[pos] << 24) | ((u32)buf[pos + 1] << 16) | ((u32)buf[pos + 2] << 8) | buf[pos + 3];
		// Steps over the hash and the size; the size takes no part in the comparison.
		pos += 8;
		bool ok = false;
		for (s32 m = 0; m < modmgrGetCount() && !ok; m++) {
			const modinfo_t *rec = modmgrGetMod(m);
			// A mod that is installed but disabled, or has another version and so another hash,
			// does not count as present.
			ok = rec && rec->enabled && strcmp(rec->id, id) == 0 && rec->contenthash == hash;
		}
		if (ok) {
			continue;
		}
		unsatisfied++;
		if (missing && misslen > 0) {
			size_t used = strlen(missing);
			// When the text buffer is full, further names are left out, but unsatisfied still
			// counts them.
			if ((s32)used < misslen - 1) {
				snprintf(missing + used, (size_t)misslen - used, "%s%s v%s", used ? ", " : "", id, version);
			}
		}
	}
	return unsatisfied;
}
