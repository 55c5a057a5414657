/*
 * The console-style argument string (see lib/args.h). It holds only the
 * memory options the main loop sets (at start-up and for each stage), split
 * in place into words at blanks.
 *
 * Parsing stops at any other control character, which also ends the last
 * word there, and at the seventeenth argv entry, so a stray tab or a long
 * string can neither loop forever nor write past argv.
 */
#include <string.h>

#include "lib/args.h"

char g_ArgBuffer[ARG_BUFFER_LEN];
char *argv[ARG_MAX_ARGV];
s32 argc = 1;

static char s_emptyArg[1];

static bool s_isControl(char c)
{
	unsigned char u = (unsigned char)c;
	return u < 32 || u == 127;
}

extern "C" void argParseString(char *str)
{
	argv[0] = s_emptyArg;
	argc = 1;

	char *p = str;
	while (*p != '\0') {
		while (*p == ' ') {
			*p++ = '\0';
		}
		if (s_isControl(*p) && *p != '\0') {
			*p = '\0';
			break;
		}
		if (argc >= ARG_MAX_ARGV) {
			break;
		}
		argv[argc++] = p;
		while (*p != '\0' && *p != ' ' && !s_isControl(*p)) {
			p++;
		}
	}
}

extern "C" void argSetString(const char *string)
{
	strncpy(g_ArgBuffer, string, ARG_BUFFER_LEN - 1);
	g_ArgBuffer[ARG_BUFFER_LEN - 1] = '\0';
	argParseString(g_ArgBuffer);
}

extern "C" char *argFindByPrefix(s32 occurrence, const char *prefix)
{
	size_t len = strlen(prefix);
	for (s32 i = 1; i < argc; i++) {
		if (strncmp(argv[i], prefix, len) == 0 && --occurrence == 0) {
			return argv[i] + len;
		}
	}
	return nullptr;
}

extern "C" void argGetLevel(s32 *stagenum)
{
	const char *digits = argFindByPrefix(1, "-level_");
	if (digits && digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9') {
		*stagenum = (digits[0] - '0') * 10 + (digits[1] - '0');
	}
}

extern "C" s32 argsParseDebugArgs(void)
{
	// The remote monitor is never present, so there are no debug arguments.
	g_ArgBuffer[0] = '\0';
	argParseString(g_ArgBuffer);
	return argFindByPrefix(1, "-d") != nullptr;
}
