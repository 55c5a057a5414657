#ifndef QV_CONSOLE_H
#define QV_CONSOLE_H
/*
 * The on-screen console: every log line (unless the log suppresses it) is
 * echoed into an 80-row scroll buffer, and lines logged with the "show" flag
 * appear for a few seconds in the upper left corner of the game picture.
 * Appending is safe from any thread (the boot workers log); drawing runs on
 * the main thread. The console has no input mode: it never opens.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;

#define CON_ROWS     80 /* rows in the ring */
#define CON_COLS     56 /* characters in a row */
#define CON_VISROWS  10 /* newest rows that can be shown */

void conInit(void);
/* Appends text; null or empty text does nothing. */
void conPrint(s32 showmsg, const char *str);
/* Appends the text and a line break; the log calls this for each line. */
void conPrintLn(s32 showmsg, const char *s);
void conPrintf(s32 showmsg, const char *fmt, ...);
/* Appends the shown rows to the frame's display list (main thread). */
Gfx *conRender(Gfx *gdl);
Gfx *conRenderMsgs(Gfx *gdl);
void conTick(void);
/* Always 0: the console never opens. */
s32 conIsOpen(void);

#ifdef __cplusplus
}
#endif

#endif
