#ifndef QV_CONFIG_H
#define QV_CONFIG_H
/*
 * The configuration registry: typed keys ("Section.Name") bound to program
 * variables, and the INI file "$S/qv.ini" that loads and saves them.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum configtype {
	CFG_NONE = 0,
	CFG_S32 = 1,
	CFG_F32 = 2,
	CFG_U32 = 3,
	CFG_STR = 4,
} configtype;

#define CONFIG_MAX_SETTINGS 2048
#define CONFIG_MAX_KEYNAME 256
#define CONFIG_MAX_SECNAME 128
/* Longest line of the INI file, its line break not counted; longer lines are
 * refused whole. Room for a key and the longest text value (4095 bytes). */
#define CONFIG_LINE_MAX 8192

typedef struct configentry {
	char key[CONFIG_MAX_KEYNAME + 1];
	s32 seclen;
	configtype type;
	void *ptr;
	union {
		struct { s32 min_s32, max_s32; };
		struct { u32 min_u32, max_u32; };
		struct { f32 min_f32, max_f32; };
		u32 max_str;
	};
	char pending[256];
	u8 has_pending;
} configentry;

void configRegisterInt(const char *key, s32 *var, s32 min, s32 max);
void configRegisterUInt(const char *key, u32 *var, u32 min, u32 max);
void configRegisterFloat(const char *key, f32 *var, f32 min, f32 max);
void configRegisterString(const char *key, char *var, u32 maxstr);
s32 configLoad(const char *fname);
s32 configSave(const char *fname);
void configInit(void);

/* Applies a value as if read from the file (used by command-line overrides). */
void configSetFromString(const char *key, const char *value);
/* Read access for diagnostics and settings screens; null when absent. */
const configentry *configFind(const char *key);
s32 configGetCount(void);
/* Forgets every entry (tests only: entries are never removed otherwise). */
void configResetForTests(void);

#ifdef __cplusplus
}

#include <string>

/* configSave in two steps, for a caller that writes the file on another
 * thread: the text of every setting now, then that text written (synced)
 * at a full path, 1 when saved (a failure is logged). */
std::string configSaveText(void);
s32 configSaveTextTo(const char *path, const std::string &text);
#endif

#endif
