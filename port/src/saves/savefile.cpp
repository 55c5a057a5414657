/*
 * This folder holds saves: JSON save files, profiles and statistics.
 *
 * JSON save files in the save folder.
 *
 * Concepts:
 *   - The save folder is "$S" expanded once by saveInit ("." when empty).
 *     Files are "<folder>/<prefix>_<clean name>.json"; a clean name keeps
 *     only letters, digits, "_" and "-" (a space becomes "_"), at most 31
 *     characters, so it never holds a separator, a dot or a drive colon and
 *     every file stays inside the folder.
 *   - Files are read whole (1 byte to 256 KiB) and scanned in place: the
 *     scanner hands out tokens pointing into the text, nothing is allocated
 *     per token. A loader walks one object: string key, colon, value,
 *     separator, until the separator is "}". Unknown values are skipped to
 *     a depth of 64; deeper nesting ends the scan at the end of the text.
 *   - A loader parses into a scratch copy and commits only when the walk
 *     reached the closing "}" and the version was accepted, so a cut or
 *     refused file changes nothing.
 *   - Writers build the whole text and replace the file atomically.
 *
 * Index:
 *   [SECTION] folder and names
 *   [SECTION] reading and scanning
 *   [SECTION] writing
 *   [SECTION] object walk
 *   [SECTION] agent files
 *   [SECTION] system file
 *   [SECTION] start-up
 */
#include "savefile.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fs.h"
#include "game/bossfile.h"
#include "game/gamefile.h"
#include "platform.h"
#include "savefile_internal.h"
#include "system.h"

// [SECTION] folder and names

#define SAVE_DIR_MAX 512

// Empty until saveInit or saveSetDirForTests has run. The save paths here are built from it, and
// with an empty folder a path would begin at the file system root.
static char s_SaveDir[SAVE_DIR_MAX];
static s32 s_Initialized;

const char *saveGetDir(void)
{
	return s_SaveDir;
}

// Counts as initialised, so a later saveInit keeps this folder; may be called again to change
// folders.
void saveSetDirForTests(const char *dir)
{
	snprintf(s_SaveDir, sizeof(s_SaveDir), "%s", dir ? dir : "");
	s_Initialized = 1;
}

static void s_cleanName(const char *name, char *out, size_t outSize)
{
	size_t n = 0;
	for (const char *c = name ? name : ""; *c && n < 31 && n + 1 < outSize; c++) {
		const char ch = *c;
		if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-') {
			out[n++] = ch;
		} else if (ch == ' ') {
			out[n++] = '_';
		}
	}
	out[n] = '\0';
}

// Returns 1 with the path in out, or 0 with out emptied. Prefix "agent", name "Agent 7" and ext
// "json" give "<folder>/agent_Agent_7.json"; two names that clean alike give one file.
s32 buildSavePath(char *out, size_t maxlen, const char *prefix, const char *name, const char *ext)
{
	char clean[32];
	s_cleanName(name, clean, sizeof(clean));
	const int n = snprintf(out, maxlen, "%s/%s_%s.%s", s_SaveDir, prefix, clean, ext);
	// A cut path would name another file: refuse it instead.
	if (n < 0 || (size_t)n >= maxlen) {
		if (maxlen) {
			out[0] = '\0';
		}
		return 0;
	}
	return 1;
}

/* Agent names are 10 characters everywhere: file name, "name" key and pak field. */
static void s_agentName(const char *name, char out[SAVE_AGENT_NAME_MAX + 1])
{
	snprintf(out, SAVE_AGENT_NAME_MAX + 1, "%s", name ? name : "");
}

// [SECTION] reading and scanning

char *saveReadWhole(const char *path, long minSize, long maxSize, size_t slack, size_t *outLen)
{
	*outLen = 0;
	FILE *f = fopen(path, "rb");
	if (!f) {
		return nullptr;
	}
	char *text = nullptr;
	if (fseek(f, 0, SEEK_END) == 0) {
		const long size = ftell(f);
		if (size >= minSize && size <= maxSize && fseek(f, 0, SEEK_SET) == 0) {
			// One byte more for the NUL that the scanner stops at, plus slack spare bytes for the
			// caller, left unset. The caller releases the block with free.
			text = (char *)malloc((size_t)size + 1 + slack);
			// A short read or a failed malloc gives null and a length of 0, never part of a file.
			if (text && fread(text, 1, (size_t)size, f) == (size_t)size) {
				text[size] = '\0';
				*outLen = (size_t)size;
			} else {
				free(text);
				text = nullptr;
			}
		}
	}
	fclose(f);
	return text;
}

char *readFileContents(const char *path, s32 *outLen)
{
	size_t len = 0;
	char *text = saveReadWhole(path, 1, SAVE_READ_MAX, 0, &len);
	*outLen = (s32)len;
	return text;
}

static void s_skipws(sparse_t *p)
{
	while (*p->pos == ' ' || *p->pos == '\t' || *p->pos == '\r' || *p->pos == '\n') {
		p->pos++;
	}
}

static stok_t s_tok(const char *start, s32 len, stoktype type)
{
	stok_t t;
	t.start = start;
	t.len = len;
	t.type = type;
	return t;
}

// Reads one token at p->pos and moves past it. At the NUL it returns STOK_EOF without moving, so
// any further call gives STOK_EOF again and callers may read on without running past the text.
static stok_t s_scan(sparse_t *p)
{
	s_skipws(p);
	const char *s = p->pos;
	switch (*s) {
	case '\0':
		return s_tok(nullptr, 0, STOK_EOF);
	case '{':
		p->pos++;
		return s_tok(s, 1, STOK_LBRACE);
	case '}':
		p->pos++;
		return s_tok(s, 1, STOK_RBRACE);
	case '[':
		p->pos++;
		return s_tok(s, 1, STOK_LBRACKET);
	case ']':
		p->pos++;
		return s_tok(s, 1, STOK_RBRACKET);
	case ':':
		p->pos++;
		return s_tok(s, 1, STOK_COLON);
	case ',':
		p->pos++;
		return s_tok(s, 1, STOK_COMMA);
	case '"': {
		// The token leaves out the quotes but keeps the escapes: "a\"b" gives a length of 4,
		// decoded later by s_tok_str. Skipping the character after a backslash keeps \" from
		// ending the string; the c[1] test keeps a last backslash from jumping over the NUL. An
		// unclosed string runs to the end of the text.
		const char *c = s + 1;
		while (*c && *c != '"') {
			if (*c == '\\' && c[1]) {
				c++;
			}
			c++;
		}
		stok_t t = s_tok(s + 1, (s32)(c - (s + 1)), STOK_STRING);
		p->pos = *c ? c + 1 : c;
		return t;
	}
	default:
		break;
	}
	if (*s == '-' || (*s >= '0' && *s <= '9')) {
		const char *c = s;
		if (*c == '-') {
			c++;
		}
		while (*c >= '0' && *c <= '9') {
			c++;
		}
		if (*c == '.') {
			c++;
			while (*c >= '0' && *c <= '9') {
				c++;
			}
		}
		p->pos = c;
		return s_tok(s, (s32)(c - s), STOK_NUMBER);
	}
	if (strncmp(s, "true", 4) == 0) {
		p->pos += 4;
		return s_tok(s, 4, STOK_TRUE);
	}
	if (strncmp(s, "false", 5) == 0) {
		p->pos += 5;
		return s_tok(s, 5, STOK_FALSE);
	}
	if (strncmp(s, "null", 4) == 0) {
		p->pos += 4;
		return s_tok(s, 4, STOK_NULL);
	}
	// An unknown character still moves the position by one, so loops over tokens come to an end.
	p->pos++;
	return s_tok(s, 0, STOK_ERROR);
}

stok_t s_next(sparse_t *p)
{
	p->cur = s_scan(p);
	return p->cur;
}

// Moves past one whole value without storing it. depth starts at 0 and bounds the recursion, and
// with it the stack. Beyond the limit the position jumps to the NUL; later tokens are STOK_EOF, so
// saveWalkObject ends with WALK_CUT.
void s_skip_value(sparse_t *p, s32 depth)
{
	if (depth > SAVE_SKIP_DEPTH) {
		p->pos += strlen(p->pos);
		return;
	}
	const stok_t t = s_next(p);
	if (t.type == STOK_LBRACE) {
		for (;;) {
			const stok_t k = s_next(p);
			if (k.type == STOK_RBRACE || k.type == STOK_EOF) {
				return;
			}
			if (k.type == STOK_STRING) {
				s_next(p);
				s_skip_value(p, depth + 1);
			}
		}
	}
	if (t.type == STOK_LBRACKET) {
		for (;;) {
			const stok_t e = s_next(p);
			if (e.type == STOK_RBRACKET || e.type == STOK_EOF) {
				return;
			}
			// The opening bracket is already consumed, so the position goes back to it for the
			// nested call to see. Plain values and commas need no more than the s_next above.
			if (e.type == STOK_LBRACE || e.type == STOK_LBRACKET) {
				p->pos = e.start;
				s_skip_value(p, depth + 1);
			}
		}
	}
}

void s_tok_str(const stok_t *tok, char *dest, s32 maxlen)
{
	if (!dest || maxlen <= 0) {
		return;
	}
	s32 n = 0;
	if (tok->type == STOK_STRING) {
		for (s32 i = 0; i < tok->len && n < maxlen - 1; i++) {
			char c = tok->start[i];
			if (c == '\\' && i + 1 < tok->len) {
				const char e = tok->start[i + 1];
				const char decoded = e == '"' ? '"' : e == '\\' ? '\\' : e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : 0;
				if (decoded) {
					c = decoded;
					i++;
				}
			}
			dest[n++] = c;
		}
	}
	dest[n] = '\0';
}

/* strtol / strtoul of a 32-bit long: base detected, saturating like the target's. */
s32 s_tok_int(const stok_t *tok)
{
	if (tok->type != STOK_NUMBER) {
		return 0;
	}
	// strtoll reads from the text itself and stops where the number does: "3.7" gives 3, while
	// "010" is octal and gives 8.
	const long long v = strtoll(tok->start, nullptr, 0);
	return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (s32)v;
}

u32 s_tok_uint(const stok_t *tok)
{
	if (tok->type != STOK_NUMBER) {
		return 0;
	}
	const char *s = tok->start;
	const bool neg = *s == '-';
	// The sign is taken off and the value negated in 32 bits: -1 gives 4294967295, so a signed
	// field survives a cast back. A magnitude above 32 bits gives 0xFFFFFFFF, whatever the sign.
	const unsigned long long mag = strtoull(neg ? s + 1 : s, nullptr, 0);
	if (mag > 0xFFFFFFFFull) {
		return 0xFFFFFFFFu;
	}
	return neg ? (u32)(0u - (u32)mag) : (u32)mag;
}

s32 s_tok_bool(const stok_t *tok)
{
	return tok->type == STOK_TRUE ? 1 : 0;
}

// [SECTION] writing

/* Escapes what the reader decodes; other control characters are dropped, so
 * every JSON reader takes the file. */
void saveAppendEscaped(std::string &out, const char *value)
{
	for (const char *c = value ? value : ""; *c; c++) {
		switch (*c) {
		case '\t': out += "\\t"; break;
		case '\n': out += "\\n"; break;
		case '\r': out += "\\r"; break;
		case '"': out += "\\\""; break;
		case '\\': out += "\\\\"; break;
		default:
			if ((unsigned char)*c >= 0x20) {
				out += *c;
			}
			break;
		}
	}
}

void writeJsonString(std::string &out, const char *key, const char *value)
{
	out += "  \"";
	out += key;
	out += "\": \"";
	saveAppendEscaped(out, value);
	out += '"';
}

void saveAppendf(std::string &out, const char *fmt, ...)
{
	char buf[256];
	va_list ap;
	va_start(ap, fmt);
	const int n = vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	if (n > 0) {
		// vsnprintf returns the wanted length, which may exceed the buffer: a piece is cut at 255
		// characters. Names go through saveAppendEscaped, which has no such limit.
		out.append(buf, (size_t)std::min(n, (int)sizeof(buf) - 1));
	}
}

static void s_appendArray(std::string &out, const char *key, const u32 *values, s32 count, bool last)
{
	saveAppendf(out, "  \"%s\": [", key);
	for (s32 i = 0; i < count; i++) {
		saveAppendf(out, "%u%s", values[i], i + 1 < count ? ", " : "");
	}
	out += last ? "]\n" : "],\n";
}

s32 saveWriteText(const char *path, const std::string &text)
{
	return platWriteFileAtomic(path, text.data(), text.size()) == 0 ? 0 : -1;
}

// [SECTION] object walk

s32 saveCheckFileVersion(s32 fileVersion, const char *kind, const char *path)
{
	// Newer files alone are refused; a version of 0, also from a value that is no number, passes.
	// The check runs when the key is met, so a file without "version" passes as well.
	if (fileVersion > SAVE_VERSION) {
		sysLogPrintf(LOG_WARNING, "SAVE: refusing to load %s '%s' — file version %d is NEWER than current SAVE_VERSION %d",
			kind, path, fileVersion, SAVE_VERSION);
		return -1;
	}
	if (fileVersion == 1) {
		sysLogPrintf(LOG_NOTE, "SAVE: %s '%s' is v%d (current v%d) — loading with forward-compat fallthrough", kind, path,
			fileVersion, SAVE_VERSION);
	}
	return 0;
}

// Walks the members of one object. onKey gets the scanner just behind the colon and has to consume
// exactly one value, since the next token is taken as the separator; a negative result stops with
// WALK_REFUSED. Text behind the closing "}" is not looked at.
walkresult saveWalkObject(const char *text, walkkey_fn onKey, void *ctx)
{
	sparse_t p;
	p.pos = text;
	p.cur = s_tok(nullptr, 0, STOK_NONE);
	if (s_next(&p).type != STOK_LBRACE) {
		return WALK_CUT;
	}
	for (;;) {
		const stok_t k = s_next(&p);
		// A file that ends early arrives here with STOK_EOF, which is no string. An empty object
		// "{}" counts as cut too.
		if (k.type != STOK_STRING) {
			return WALK_CUT;
		}
		char key[64];
		s_tok_str(&k, key, sizeof(key));
		s_next(&p);
		if (onKey(&p, key, ctx) < 0) {
			return WALK_REFUSED;
		}
		if (s_next(&p).type == STOK_RBRACE) {
			return WALK_DONE;
		}
	}
}

/* "[" then up to cap numbers, each with its separator, until the separator is "]". */
static s32 s_readNumbers(sparse_t *p, u32 *out, s32 cap)
{
	s_next(p);
	s32 n = 0;
	// Callers use the returned count, as slots beyond it stay unset. An array longer than cap
	// leaves the scanner inside it: with a cap of 9 and ten numbers, the tenth is taken as the
	// separator and "]" as a key, so the walk ends with WALK_CUT.
	while (n < cap) {
		const stok_t v = s_next(p);
		out[n++] = s_tok_uint(&v);
		if (s_next(p).type == STOK_RBRACKET) {
			break;
		}
	}
	return n;
}

// [SECTION] agent files

#define AGENT_FLAG_WORDS 11 /* the ten flag bytes and the 16-bit word after them */

struct agentwalk {
	struct gamefile *file;
	const char *path;
};

// Fills the member that key names and returns 0, or the result of the version check. Narrow fields
// are masked or cast, not refused: autodifficulty 9 becomes 1 (9 & 7), thumbnail 33 becomes 1 (33
// & 31), autostageindex 256 becomes 0.
static s32 s_agentKey(sparse_t *p, const char *key, void *ctx)
{
	agentwalk *w = (agentwalk *)ctx;
	struct gamefile *f = w->file;
	if (strcmp(key, "version") == 0) {
		const stok_t v = s_next(p);
		return saveCheckFileVersion(s_tok_int(&v), "agent", w->path);
	}
	if (strcmp(key, "name") == 0) {
		const stok_t v = s_next(p);
		s_tok_str(&v, f->name, sizeof(f->name));
	} else if (strcmp(key, "totaltime") == 0) {
		const stok_t v = s_next(p);
		f->totaltime = s_tok_uint(&v);
	} else if (strcmp(key, "autodifficulty") == 0) {
		const stok_t v = s_next(p);
		f->autodifficulty = s_tok_uint(&v) & 7;
	} else if (strcmp(key, "autostageindex") == 0) {
		const stok_t v = s_next(p);
		f->autostageindex = (u8)s_tok_uint(&v);
	} else if (strcmp(key, "thumbnail") == 0) {
		const stok_t v = s_next(p);
		f->thumbnail = s_tok_uint(&v) & 31;
	} else if (strcmp(key, "besttimes") == 0) {
		// Takes the outer "[". In a row each value is followed by one more token, which after the
		// last value is the row's "]". The token read next is "," between rows or the outer "]",
		// which ends the loop, so fewer rows are accepted and the others stay as they were.
		s_next(p);
		for (s32 row = 0; row < GAMEFILE_NUM_SOLOSTAGES; row++) {
			if (s_next(p).type == STOK_LBRACKET) {
				for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
					const stok_t v = s_next(p);
					f->besttimes[row][d] = (u16)s_tok_uint(&v);
					s_next(p);
				}
			}
			if (s_next(p).type == STOK_RBRACKET) {
				break;
			}
		}
	} else if (strcmp(key, "coopcompletions") == 0) {
		s_next(p);
		for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
			const stok_t v = s_next(p);
			f->coopcompletions[d] = s_tok_int(&v);
			s_next(p);
		}
	} else if (strcmp(key, "firingrangescores") == 0) {
		u32 v[9];
		const s32 n = s_readNumbers(p, v, 9);
		for (s32 i = 0; i < n; i++) {
			f->firingrangescores[i] = (u8)v[i];
		}
	} else if (strcmp(key, "weaponsfound") == 0) {
		u32 v[6];
		const s32 n = s_readNumbers(p, v, 6);
		for (s32 i = 0; i < n; i++) {
			f->weaponsfound[i] = (u8)v[i];
		}
	} else if (strcmp(key, "flags") == 0) {
		u32 v[AGENT_FLAG_WORDS];
		const s32 n = s_readNumbers(p, v, AGENT_FLAG_WORDS);
		for (s32 i = 0; i < n; i++) {
			// Numbers 0 to sizeof(flags) - 1 are flag bytes; the one after them is the 16-bit
			// unk1e, in the order saveFormatAgent writes.
			if (i < (s32)sizeof(f->flags)) {
				f->flags[i] = (u8)v[i];
			} else {
				f->unk1e = (u16)v[i];
			}
		}
	} else {
		s_skip_value(p, 0);
	}
	return 0;
}

s32 saveParseAgentText(const char *text, struct gamefile *out, const char *path)
{
	// Parses straight into out, so after -1 it may be partly filled and must not be used. Keys the
	// text lacks are left at 0.
	memset(out, 0, sizeof(*out));
	agentwalk w = {out, path};
	return saveWalkObject(text, s_agentKey, &w) == WALK_DONE ? 0 : -1;
}

// Builds the text that s_agentKey reads back. The "name" member comes from the argument, not from
// f->name, and stands near the top, where s_findNameValue meets it first.
std::string saveFormatAgent(const struct gamefile *f, const char *name)
{
	std::string out;
	out.reserve(2048);
	out += "{\n";
	saveAppendf(out, "  \"version\": %d,\n", SAVE_VERSION);
	char agent[SAVE_AGENT_NAME_MAX + 1];
	s_agentName(name, agent);
	writeJsonString(out, "name", agent);
	out += ",\n";
	saveAppendf(out, "  \"totaltime\": %u,\n", f->totaltime);
	saveAppendf(out, "  \"autodifficulty\": %u,\n", (u32)f->autodifficulty);
	saveAppendf(out, "  \"autostageindex\": %u,\n", (u32)f->autostageindex);
	saveAppendf(out, "  \"thumbnail\": %u,\n", (u32)f->thumbnail);
	out += "  \"besttimes\": [\n";
	for (s32 row = 0; row < GAMEFILE_NUM_SOLOSTAGES; row++) {
		saveAppendf(out, "    [%u, %u, %u]%s\n", f->besttimes[row][0], f->besttimes[row][1], f->besttimes[row][2],
			row + 1 < GAMEFILE_NUM_SOLOSTAGES ? "," : "");
	}
	out += "  ],\n";
	saveAppendf(out, "  \"coopcompletions\": [%d, %d, %d],\n", f->coopcompletions[0], f->coopcompletions[1],
		f->coopcompletions[2]);
	u32 v[AGENT_FLAG_WORDS];
	for (s32 i = 0; i < 9; i++) {
		v[i] = f->firingrangescores[i];
	}
	s_appendArray(out, "firingrangescores", v, 9, false);
	for (s32 i = 0; i < 6; i++) {
		v[i] = f->weaponsfound[i];
	}
	s_appendArray(out, "weaponsfound", v, 6, false);
	for (s32 i = 0; i < (s32)sizeof(f->flags); i++) {
		v[i] = f->flags[i];
	}
	v[AGENT_FLAG_WORDS - 1] = f->unk1e;
	s_appendArray(out, "flags", v, AGENT_FLAG_WORDS, true);
	out += "}\n";
	return out;
}

s32 saveSaveAgent(const char *name)
{
	char agent[SAVE_AGENT_NAME_MAX + 1];
	s_agentName(name, agent);
	char path[FS_PATH_MAX];
	if (!buildSavePath(path, sizeof(path), "agent", agent, "json")
		|| saveWriteText(path, saveFormatAgent(&g_GameFile, agent)) != 0) {
		sysLogPrintf(LOG_WARNING, "SAVE: failed to write agent '%s' to %s", agent, path);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: agent '%s' saved to %s", agent, path);
	return 0;
}

s32 saveLoadAgent(const char *name)
{
	char agent[SAVE_AGENT_NAME_MAX + 1];
	s_agentName(name, agent);
	char path[FS_PATH_MAX];
	s32 len = 0;
	char *text = buildSavePath(path, sizeof(path), "agent", agent, "json") ? readFileContents(path, &len) : nullptr;
	if (!text) {
		sysLogPrintf(LOG_WARNING, "SAVE: failed to load agent '%s' from %s", agent, path);
		return -1;
	}
	struct gamefile scratch;
	agentwalk w = {&scratch, path};
	// Members missing from the file thus load as 0, not as values of the agent loaded before.
	memset(&scratch, 0, sizeof(scratch));
	const walkresult r = saveWalkObject(text, s_agentKey, &w);
	free(text);
	if (r == WALK_REFUSED) {
		return -1;
	}
	if (r != WALK_DONE) {
		sysLogPrintf(LOG_WARNING, "SAVE: failed to load agent '%s' from %s", agent, path);
		return -1;
	}
	// The one point where the loaded profile replaces the current one; every failure returns
	// earlier with g_GameFile untouched.
	g_GameFile = scratch;
	sysLogPrintf(LOG_NOTE, "SAVE: agent '%s' loaded from %s", agent, path);
	return 0;
}

const char *saveGetAgentName(void)
{
	// strnlen and the extra byte cover a name field that is full and holds no NUL. The buffer is
	// shared: the next call overwrites the text returned before.
	static char name[sizeof(g_GameFile.name) + 1];
	const size_t n = strnlen(g_GameFile.name, sizeof(g_GameFile.name));
	memcpy(name, g_GameFile.name, n);
	name[n] = '\0';
	return name;
}

s32 saveCreateAgent(const char *name)
{
	char agent[SAVE_AGENT_NAME_MAX + 1];
	s_agentName(name, agent);
	char path[FS_PATH_MAX];
	// The test is on the cleaned file name, so "A B" is refused once "A_B" exists.
	if (buildSavePath(path, sizeof(path), "agent", agent, "json") && platFileSize(path) >= 0) {
		sysLogPrintf(LOG_WARNING, "SAVE: agent '%s' already exists", agent);
		return -1;
	}
	// From here on the profile held in memory is gone, also when the save below fails.
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	memcpy(g_GameFile.name, agent, sizeof(agent));
	return saveSaveAgent(agent);
}

s32 saveDeleteAgent(const char *name)
{
	char agent[SAVE_AGENT_NAME_MAX + 1];
	s_agentName(name, agent);
	char path[FS_PATH_MAX];
	if (!buildSavePath(path, sizeof(path), "agent", agent, "json") || platRemove(path) != 0) {
		sysLogPrintf(LOG_WARNING, "SAVE: failed to delete agent '%s'", agent);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: agent '%s' deleted", agent);
	return 0;
}

static s32 s_collectName(const char *name, s32 type, void *user)
{
	if (type == PLAT_PATH_FILE) {
		((std::vector<std::string> *)user)->push_back(name);
	}
	return 0;
}

/* The value of the first "name" key anywhere in the text, decoded; 0 when there is none. */
static s32 s_findNameValue(const char *text, char *out, s32 maxlen)
{
	// Looks for the quoted word without walking the object, so it takes the first match at any
	// depth; the + 6 below steps over the word and its quotes. When 0 is returned, out has not
	// been written.
	const char *c = strstr(text, "\"name\"");
	if (!c) {
		return 0;
	}
	sparse_t p;
	p.pos = c + 6;
	s_skipws(&p);
	if (*p.pos != ':') {
		return 0;
	}
	p.pos++;
	s_skipws(&p);
	if (*p.pos != '"') {
		return 0;
	}
	const stok_t t = s_next(&p);
	s_tok_str(&t, out, maxlen);
	return 1;
}

// Fills names in order of file name and returns how many slots are used. The names given are those
// stored inside the files, not the file names. No version is checked, so an agent that
// saveLoadAgent refuses as too new is listed too.
s32 saveListAgents(char (*names)[SAVE_LIST_NAME_LEN], s32 maxcount)
{
	if (!names || maxcount <= 0 || !s_SaveDir[0]) {
		return 0;
	}
	std::vector<std::string> entries;
	if (platDirList(s_SaveDir, s_collectName, &entries) < 0) {
		sysLogPrintf(LOG_WARNING, "SAVE: saveListAgents: failed to open '%s'", s_SaveDir);
		return 0;
	}
	// Directory order differs between systems; the list does not.
	std::sort(entries.begin(), entries.end());
	s32 count = 0;
	for (const std::string &e : entries) {
		if (count >= maxcount) {
			break;
		}
		// "agent_" and ".json" are 11 characters together, so 12 asks for at least one character
		// of name and keeps the two compares from overlapping.
		if (e.size() < 12 || e.compare(0, 6, "agent_") != 0 || e.compare(e.size() - 5, 5, ".json") != 0) {
			continue;
		}
		const std::string path = std::string(s_SaveDir) + "/" + e;
		s32 len = 0;
		char *text = readFileContents(path.c_str(), &len);
		if (!text) {
			continue;
		}
		// Decoded directly into the next free slot. An empty name does not advance count, so the
		// following file reuses the slot.
		if (!s_findNameValue(text, names[count], SAVE_LIST_NAME_LEN)) {
			sysLogPrintf(LOG_WARNING, "SAVE: %s has no 'name' field, skipping", e.c_str());
		} else if (names[count][0]) {
			count++;
		}
		free(text);
	}
	sysLogPrintf(LOG_NOTE, "SAVE: found %d agent profile(s)", count);
	return count;
}

// [SECTION] system file

struct systemrecord {
	bossfile boss;
	u8 alttitleunlocked;
	u8 alttitleenabled;
};

struct systemwalk {
	systemrecord *rec;
	const char *path;
};

static s32 s_systemKey(sparse_t *p, const char *key, void *ctx)
{
	systemwalk *w = (systemwalk *)ctx;
	systemrecord *r = w->rec;
	if (strcmp(key, "version") == 0) {
		const stok_t v = s_next(p);
		return saveCheckFileVersion(s_tok_int(&v), "system", w->path);
	}
	if (strcmp(key, "language") == 0) {
		s_next(p);
	} else if (strcmp(key, "teamnames") == 0) {
		s_next(p);
		// Takes at most eight names. A shorter list ends at its "]"; an entry that is no string,
		// such as null, leaves that team's name as it was.
		for (s32 i = 0; i < 8; i++) {
			const stok_t v = s_next(p);
			if (v.type == STOK_STRING) {
				s_tok_str(&v, r->boss.teamnames[i], sizeof(r->boss.teamnames[i]));
			}
			if (s_next(p).type == STOK_RBRACKET) {
				break;
			}
		}
	} else if (strcmp(key, "tracknum") == 0) {
		const stok_t v = s_next(p);
		// saveSaveSystem writes the number signed: "-1" is read as 0xFFFFFFFF, cut to 0xFF and
		// becomes -1 again.
		r->boss.tracknum = (s8)(u8)s_tok_uint(&v);
	} else if (strcmp(key, "usingmultipletunes") == 0) {
		const stok_t v = s_next(p);
		r->boss.usingmultipletunes = (u8)s_tok_bool(&v);
	} else if (strcmp(key, "alttitleunlocked") == 0) {
		const stok_t v = s_next(p);
		r->alttitleunlocked = (u8)s_tok_bool(&v);
	} else if (strcmp(key, "alttitleenabled") == 0) {
		const stok_t v = s_next(p);
		r->alttitleenabled = (u8)s_tok_bool(&v);
	} else {
		s_skip_value(p, 0);
	}
	return 0;
}

s32 saveParseSystemText(const char *text, const char *path)
{
	systemrecord rec;
	// Starts from the current values, so a key missing from the file keeps what is in force; the
	// agent loader starts from zeros instead.
	rec.boss = g_BossFile;
	rec.alttitleunlocked = g_AltTitleUnlocked;
	rec.alttitleenabled = g_AltTitleEnabled;
	systemwalk w = {&rec, path};
	if (saveWalkObject(text, s_systemKey, &w) != WALK_DONE) {
		return -1;
	}
	g_BossFile = rec.boss;
	g_AltTitleUnlocked = rec.alttitleunlocked;
	g_AltTitleEnabled = rec.alttitleenabled;
	return 0;
}

s32 saveSaveSystem(void)
{
	char path[FS_PATH_MAX];
	snprintf(path, sizeof(path), "%s/system.json", s_SaveDir);
	std::string out = "{\n";
	saveAppendf(out, "  \"version\": %d,\n", SAVE_VERSION);
	out += "  \"language\": 0,\n";
	out += "  \"teamnames\": [\n";
	for (s32 i = 0; i < 8; i++) {
		char name[12];
		snprintf(name, sizeof(name), "%s", g_BossFile.teamnames[i]);
		out += "    \"";
		saveAppendEscaped(out, name);
		out += i < 7 ? "\",\n" : "\"\n";
	}
	out += "  ],\n";
	saveAppendf(out, "  \"tracknum\": %d,\n", (s32)g_BossFile.tracknum);
	saveAppendf(out, "  \"usingmultipletunes\": %s,\n", g_BossFile.usingmultipletunes ? "true" : "false");
	saveAppendf(out, "  \"alttitleunlocked\": %s,\n", g_AltTitleUnlocked ? "true" : "false");
	saveAppendf(out, "  \"alttitleenabled\": %s\n", g_AltTitleEnabled ? "true" : "false");
	out += "}\n";
	if (saveWriteText(path, out) != 0) {
		sysLogPrintf(LOG_WARNING, "SAVE: failed to write system settings to %s", path);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: system settings saved");
	return 0;
}

// Returns 0 when the file was taken over, -1 when it is missing, cut or refused; the settings then
// stay as they are.
s32 saveLoadSystem(void)
{
	char path[FS_PATH_MAX];
	snprintf(path, sizeof(path), "%s/system.json", s_SaveDir);
	s32 len = 0;
	char *text = readFileContents(path, &len);
	if (!text) {
		sysLogPrintf(LOG_NOTE, "SAVE: no system.json found — using defaults");
		return -1;
	}
	const s32 rc = saveParseSystemText(text, path);
	free(text);
	if (rc == 0) {
		sysLogPrintf(LOG_NOTE, "SAVE: system settings loaded");
	}
	return rc;
}

// [SECTION] start-up

s32 saveMigrateFromEeprom(void)
{
	sysLogPrintf(LOG_NOTE, "SAVE: EEPROM migration — reading old save data...");
	sysLogPrintf(LOG_NOTE, "SAVE: migration stub — not yet implemented");
	return 0;
}

void saveInit(void)
{
	if (s_Initialized) {
		return;
	}
	char full[FS_PATH_MAX];
	fsFullPath("$S", full, sizeof(full));
	if (!full[0] || strlen(full) >= sizeof(s_SaveDir)) {
		// A cut folder name would point elsewhere.
		if (full[0]) {
			sysLogPrintf(LOG_WARNING, "SAVE: save dir too long, using '.': %s", full);
		}
		snprintf(s_SaveDir, sizeof(s_SaveDir), ".");
	} else {
		memcpy(s_SaveDir, full, strlen(full) + 1);
	}
	s_Initialized = 1;
	sysLogPrintf(LOG_NOTE, "SAVE: initialized — save dir: %s", s_SaveDir);
	// The 16 extra bytes hold the longest suffix: "/system.json" is 12 characters and a NUL.
	char eeprom[FS_PATH_MAX + 16];
	char system[FS_PATH_MAX + 16];
	snprintf(eeprom, sizeof(eeprom), "%s/eeprom.bin", s_SaveDir);
	snprintf(system, sizeof(system), "%s/system.json", s_SaveDir);
	if (platFileSize(eeprom) >= 0 && platFileSize(system) < 0) {
		sysLogPrintf(LOG_NOTE, "SAVE: found eeprom.bin without system.json — migration available");
	}
}
