/*
 * Note lines gathered and logged a block of 256 at a time (the manifest's
 * listing and check, the session catalog's mapping): a printf and a file
 * write per line would cost a 4,096-entry match start most of a frame.
 * Whatever else logs meanwhile flushes first, so the order stays that of
 * the calls.
 */
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "system.h"

namespace netlog {

struct NoteBlock {
	static constexpr s32 kLines = 256;
	std::string text;
	s32 lines = 0;

	NoteBlock() { text.reserve((size_t)kLines * 96); }
	~NoteBlock() { flush(); }

	void flush()
	{
		sysLogLines(LOG_NOTE, text.c_str());
		text.clear();
		lines = 0;
	}

	__attribute__((format(printf, 2, 3))) void add(const char *fmt, ...)
	{
		char line[512];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(line, sizeof(line), fmt, ap);
		va_end(ap);
		addText(line, strlen(line));
	}

	/* A line of n bytes, without its line feed. */
	void addText(const char *line, size_t n)
	{
		if (memchr(line, '\n', n)) {
			/* A received id may hold a line feed: that line stays one log line. */
			flush();
			sysLogPrintf(LOG_NOTE, "%.*s", (int)n, line);
			return;
		}
		text.append(line, n);
		text += '\n';
		if (++lines == kLines) {
			flush();
		}
	}
};

} // namespace netlog
