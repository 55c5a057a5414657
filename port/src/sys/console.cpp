/*
 * The on-screen console's ring of rows.
 *
 * Text is appended character by character into an 80-row ring of 56
 * columns: a line feed ends the current row only when it holds text (empty
 * lines are not kept), a carriage return is dropped, a tab becomes a space,
 * and a full row continues on the next one. The row being written is always
 * terminated, so it is valid text at any moment.
 *
 * Rows written with the "show" flag are displayed in the corner of the game
 * picture: the count of shown rows grows with every new row while three or
 * fewer are shown, and every 3 seconds the oldest shown row expires. At most
 * the ten newest rows can be shown.
 *
 * Log lines arrive from any thread (the boot workers log), so the ring, its
 * position and its counters sit under one lock; drawing copies the shown
 * rows out under the same lock (console_render.cpp).
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include "console_internal.h"
#include "system.h"

namespace {

constexpr f32 CON_SHOW_SECONDS = 3.0f;
/* The count of shown rows only grows while this many or fewer are shown. */
constexpr s32 CON_SHOW_GROW_LIMIT = 3;

std::mutex s_ConLock;

char conBuf[CON_ROWS][CON_COLS + 1];
s32 conPrintRow;
s32 conPrintCol;
const char *conVisRows[CON_VISROWS];
s32 conMsgRows;
f32 conMsgTimer;

// The input line and open state: cleared, never used.
char conInput[CON_COLS + 1];
s32 conInputCol;
u32 conTextColour;
s32 conOpen;
s32 conButton;

f32 (*s_ConNow)(void) = nullptr;

f32 s_now(void)
{
	return s_ConNow ? s_ConNow() : sysGetSeconds();
}

void s_refreshVisRows(void)
{
	for (s32 i = 0; i < CON_VISROWS; i++) {
		conVisRows[i] = conBuf[((conPrintRow - 1 - i) % CON_ROWS + CON_ROWS) % CON_ROWS];
	}
}

} // namespace

extern "C" void conInit(void)
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	memset(conBuf, 0, sizeof(conBuf));
	memset(conInput, 0, sizeof(conInput));
	memset(conVisRows, 0, sizeof(conVisRows));
	conPrintRow = 0;
	conPrintCol = 0;
	conMsgRows = 0;
	conMsgTimer = 0.0f;
	conInputCol = 0;
	conTextColour = 0;
	conOpen = 0;
	conButton = 0;
}

extern "C" void conPrint(s32 showmsg, const char *str)
{
	if (!str || !*str) {
		return;
	}
	std::lock_guard<std::mutex> lock(s_ConLock);
	const s32 startRow = conPrintRow;

	// Row and column in locals (the character stores could alias the globals), and plain characters copied as a
	// run up to the row's end: a block of thousands of log lines passes through here.
	s32 row = conPrintRow;
	s32 col = conPrintCol;
	for (const char *p = str; *p;) {
		if (*p == '\n') {
			if (col > 0) {
				col = 0;
				row = (row + 1) % CON_ROWS;
			}
			p++;
		} else if (*p == '\r') {
			p++;
			continue;
		} else {
			char *dst = conBuf[row];
			for (char c = *p; col < CON_COLS && c != '\0' && c != '\n' && c != '\r'; c = *++p) {
				dst[col++] = c == '\t' ? ' ' : c;
			}
			if (col >= CON_COLS) {
				col = 0;
				row = (row + 1) % CON_ROWS;
			}
		}
		conBuf[row][col] = '\0';
	}
	conPrintRow = row;
	conPrintCol = col;

	if (conPrintRow == startRow) {
		return;
	}
	s_refreshVisRows();
	if (showmsg) {
		if (conMsgRows <= CON_SHOW_GROW_LIMIT) {
			s32 added = conPrintRow - startRow;
			if (added < 0) {
				added += CON_ROWS;
			}
			conMsgRows += added;
			// Only ten row pointers exist: a long burst cannot show more.
			if (conMsgRows > CON_VISROWS) {
				conMsgRows = CON_VISROWS;
			}
		}
		conMsgTimer = s_now() + CON_SHOW_SECONDS;
	}
}

extern "C" void conPrintLn(s32 showmsg, const char *s)
{
	char buf[4096];
	snprintf(buf, sizeof(buf), "%s\n", s ? s : "");
	conPrint(showmsg, buf);
}

extern "C" void conPrintf(s32 showmsg, const char *fmt, ...)
{
	char buf[4096];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	conPrint(showmsg, buf);
}

extern "C" void conTick(void)
{
}

extern "C" s32 conIsOpen(void)
{
	return 0;
}

extern "C" s32 conCopyShownRows(char rows[CON_VISROWS][CON_COLS + 1])
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	if (conMsgRows <= 0) {
		conMsgTimer = 0.0f;
		return 0;
	}
	for (s32 i = 0; i < conMsgRows; i++) {
		if (conVisRows[i]) {
			memcpy(rows[i], conVisRows[i], CON_COLS + 1);
		} else {
			rows[i][0] = '\0';
		}
	}
	return conMsgRows;
}

extern "C" void conAgeShownRows(void)
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	if (conMsgRows <= 0) {
		return;
	}
	const f32 now = s_now();
	if (now >= conMsgTimer) {
		conMsgTimer = now + CON_SHOW_SECONDS;
		conMsgRows--;
	}
}

extern "C" void conSetTimeSource(f32 (*now)(void))
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	s_ConNow = now;
}

extern "C" s32 conGetPrintRow(void)
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	return conPrintRow;
}

extern "C" s32 conGetPrintCol(void)
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	return conPrintCol;
}

extern "C" s32 conGetMsgRows(void)
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	return conMsgRows;
}

extern "C" f32 conGetMsgTimer(void)
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	return conMsgTimer;
}

extern "C" const char *conGetRow(s32 r)
{
	return r >= 0 && r < CON_ROWS ? conBuf[r] : nullptr;
}

extern "C" const char *conGetVisRow(s32 i)
{
	std::lock_guard<std::mutex> lock(s_ConLock);
	return i >= 0 && i < CON_VISROWS ? conVisRows[i] : nullptr;
}
