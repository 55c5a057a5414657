#ifndef QV_SYSTEM_LOGFOLD_H
#define QV_SYSTEM_LOGFOLD_H
/* The log's own question to the warning folding (system_logfold.cpp). */
#include "types.h"

#define SYSLOG_FOLD_SHOW 0   /* log it as a warning */
#define SYSLOG_FOLD_REPEAT 1 /* already logged this scope: counted, not logged */
#define SYSLOG_FOLD_KIND 2   /* its kind has shown enough: log it as a verbose line */

/* What to do with the formatted warning msg of format fmt. */
s32 sysLogFoldWarning(const char *fmt, const char *msg);

#endif
