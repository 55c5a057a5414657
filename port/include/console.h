#ifndef QV_CONSOLE_H
#define QV_CONSOLE_H
/* The on-screen console: log lines echoed over the game. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void conInit(void);
void conPrintLn(s32 showmsg, const char *s);

#ifdef __cplusplus
}
#endif

#endif
