/*
 * The console's remote monitor is never present. rmonPrintf, the channel the
 * game's own diagnostics go through, becomes a note in the log; the other
 * entry points keep their names and do nothing.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "crash.h"
#include "lib/rmon.h"
#include "system.h"

extern "C" void rmonPrintf(const char *format, ...)
{
	char buffer[2048];
	va_list ap;
	va_start(ap, format);
	vsnprintf(buffer, sizeof(buffer), format, ap);
	va_end(ap);

	// The console's lines end in a newline; the log adds its own.
	size_t len = strlen(buffer);
	while (len > 0 && (buffer[len - 1] == '\n' || buffer[len - 1] == '\r')) {
		buffer[--len] = '\0';
	}
	sysLogPrintf(LOG_NOTE, "rmonPrintf: %s", buffer);
}

extern "C" s32 rmonIsDisabled(void)
{
	return 1;
}

extern "C" s32 rmonProut(char *dst, const char *src, size_t count)
{
	for (size_t i = 0; i < count; i++) {
		crashAppendChar(src[i]);
	}
	return 1;
}

extern "C" s32 rmon0002fa10(void)
{
	return -1;
}

extern "C" void rmonproc(void *arg)
{
}

extern "C" void rmon0002fa18(void)
{
}

extern "C" void rmon0002fa20(void)
{
}

extern "C" void rmon0002fa28(void)
{
}

extern "C" void rmon0002fa30(void)
{
}

extern "C" void rmon0002fa38(void)
{
}

extern "C" void rmon0002fa40(void)
{
}
