/*
 * The on-screen console. Until the console itself is built, lines are only
 * accepted: the log already writes them to the file and the streams.
 */
#include "console.h"
#include "standin.h"

void conInit(void)
{
	STANDIN();
}

void conPrintLn(s32 showmsg, const char *s)
{
	STANDIN(); // logs once; the flag is set before the nested log line arrives
	(void)showmsg;
	(void)s;
}
