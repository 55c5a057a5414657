#ifndef QV_LIB_ARGS_H
#define QV_LIB_ARGS_H
/*
 * The console-style argument string. It never holds the process command
 * line: the main loop sets it to the memory options at start-up and to the
 * stage's memory row at every stage start ("-ma700 -mgfx110 ..."), and the
 * game looks options up by prefix. Words are separated by blanks; parsing
 * stops at any other control character. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ARG_BUFFER_LEN 120
#define ARG_MAX_ARGV 17

extern char g_ArgBuffer[ARG_BUFFER_LEN];
extern char *argv[ARG_MAX_ARGV];
extern s32 argc;

/* Copies at most 119 characters and splits them. */
void argSetString(const char *string);
/* Splits str in place into argv (argv[0] is an empty string). */
void argParseString(char *str);
/* The text after prefix in the occurrence-th argument (1 = first) starting with it, or null. */
char *argFindByPrefix(s32 occurrence, const char *prefix);
/* *stagenum = the two digits after "-level_" when such an argument exists. */
void argGetLevel(s32 *stagenum);
s32 argsParseDebugArgs(void);

#ifdef __cplusplus
}
#endif

#endif
