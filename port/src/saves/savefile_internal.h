#ifndef QV_SAVEFILE_INTERNAL_H
#define QV_SAVEFILE_INTERNAL_H
/* The save layer's scanner, names and text loaders (tests and fuzz targets). */
#include <stddef.h>
#include <string>

#include "types.h"

struct gamefile;
struct mpplayerconfig;

enum stoktype : s32 {
	STOK_NONE = 0,
	STOK_LBRACE = 1,
	STOK_RBRACE = 2,
	STOK_LBRACKET = 3,
	STOK_RBRACKET = 4,
	STOK_COLON = 5,
	STOK_COMMA = 6,
	STOK_STRING = 7,
	STOK_NUMBER = 8,
	STOK_TRUE = 9,
	STOK_FALSE = 10,
	STOK_NULL = 11,
	STOK_EOF = 12,
	STOK_ERROR = 13,
};

struct stok_t {
	const char *start;
	s32 len;
	stoktype type;
};

struct sparse_t {
	const char *pos;
	stok_t cur;
};

#define SAVE_READ_MAX 262144 /* bytes of the largest save file read */
#define SAVE_SKIP_DEPTH 64

stok_t s_next(sparse_t *p);
void s_skip_value(sparse_t *p, s32 depth);
void s_tok_str(const stok_t *tok, char *dest, s32 maxlen);
s32 s_tok_int(const stok_t *tok);
u32 s_tok_uint(const stok_t *tok);
s32 s_tok_bool(const stok_t *tok);

/* "%s/%s_%s.%s" of the save folder, prefix, clean name and extension; 0 when it does not fit. */
s32 buildSavePath(char *out, size_t maxlen, const char *prefix, const char *name, const char *ext);
/* The whole file of minSize to maxSize bytes, NUL-terminated, in a buffer
 * slack bytes larger than it needs; null on failure. Release with free(). */
char *saveReadWhole(const char *path, long minSize, long maxSize, size_t slack, size_t *outLen);
/* The whole file (1 to SAVE_READ_MAX bytes), NUL-terminated; null on failure. Release with free(). */
char *readFileContents(const char *path, s32 *outLen);
/* Appends "  \"key\": \"value\"" with the value escaped. */
void writeJsonString(std::string &out, const char *key, const char *value);
/* 0 when the version may be loaded, -1 when it is newer than SAVE_VERSION. */
s32 saveCheckFileVersion(s32 fileVersion, const char *kind, const char *path);

/* Appends formatted text (pieces up to 255 characters). */
void saveAppendf(std::string &out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* Appends the value escaped as writeJsonString does. */
void saveAppendEscaped(std::string &out, const char *value);
/* Replaces the file with the text atomically; 0 or -1. */
s32 saveWriteText(const char *path, const std::string &text);

enum walkresult { WALK_DONE, WALK_CUT, WALK_REFUSED };
/* A key handler reads the value after the colon; it returns -1 to refuse the file. */
typedef s32 (*walkkey_fn)(sparse_t *p, const char *key, void *ctx);
/* The object walk shared by every loader: WALK_DONE only when it reached the closing brace. */
walkresult saveWalkObject(const char *text, walkkey_fn onKey, void *ctx);

/* The agent walk over a NUL-terminated text into *out (cleared first); 0 when it reached the closing brace. */
s32 saveParseAgentText(const char *text, struct gamefile *out, const char *path);
/* The agent file's text for *file under name. */
std::string saveFormatAgent(const struct gamefile *file, const char *name);
/* The system walk over a text into the boss file and title flags; 0 on success. */
s32 saveParseSystemText(const char *text, const char *path);
/* The player walk into *config, the setup walk into the match setup and the
 * match's game-mode id; each commits only a whole object (0), else -1. */
s32 saveParseMpPlayerText(const char *text, struct mpplayerconfig *config, const char *path);
s32 saveParseMpSetupText(const char *text, const char *path);
/* Sets the save folder directly (tests). */
void saveSetDirForTests(const char *dir);

#endif
