#ifndef QV_QVGUI_INPUTPROFILES_H
#define QV_QVGUI_INPUTPROFILES_H
/*
 * The Input tab's profile state: six named input profiles, each saved to
 * "$S/input-profiles/profile%d.ini" by the action map, and up to 16 device
 * rules remembering which profile a controller uses. Names and rules live
 * in two settings keys as text ("A|B|..." and "profile~alias~key;...");
 * every field is sanitised so the joined texts stay parseable. Main thread
 * only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define INPUTUI_PROFILE_COUNT 6
#define INPUTUI_NAME_MAX 32
#define INPUTUI_ALIAS_MAX 64
#define INPUTUI_KEY_MAX 128
#define INPUTUI_RULE_MAX 16
#define INPUTUI_DEVICE_ROWS 8

typedef struct InputUiDeviceRule {
	char key[INPUTUI_KEY_MAX];
	char alias[INPUTUI_ALIAS_MAX];
	s32 profile;
} InputUiDeviceRule;

/* Printable ASCII stays; everything else and "|", ";", "=", "~" become spaces. */
void inputUiSanitizeField(char *s);
void inputUiProfilePath(s32 profile, char *buf, size_t size);
/* Reads names and rules from the settings keys once (until reset). */
void inputUiProfileStateLoad(void);
/* Parses the two texts (each of the given length, no terminator needed). */
void inputUiProfileStateParse(const char *names, size_t namesLen, const char *rules, size_t rulesLen);
/* Writes names and rules back to their keys and saves "$S/qv.ini". */
void inputUiProfileStateSave(void);
/* Forgets what was loaded, so the next load reads the keys again. */
void inputUiProfileStateReset(void);
void inputUiLoadProfile(s32 profile);
void inputUiSaveProfile(s32 profile);
InputUiDeviceRule *inputUiFindDeviceRule(const char *key, const char *defaultAlias, s32 create);

const char *inputUiProfileName(s32 profile);
void inputUiSetProfileName(s32 profile, const char *name);
s32 inputUiDeviceRuleCount(void);
const InputUiDeviceRule *inputUiDeviceRule(s32 index);
const char *inputUiStatus(void);

#ifdef __cplusplus
}
#endif

#endif
