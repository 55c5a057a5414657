#ifndef QV_STANDIN_H
#define QV_STANDIN_H
/*
 * STANDIN() marks the least version of a service whose subsystem is not
 * built yet. `git grep STANDIN` lists every one; the issue that builds the
 * real service removes the marker. It logs "STANDIN: <function>" once per
 * call site at verbose level.
 */
#include "system.h"

#define STANDIN()                                                   \
	do {                                                            \
		static int s_standinLogged_ = 0;                            \
		if (!s_standinLogged_) {                                    \
			s_standinLogged_ = 1;                                   \
			sysLogPrintf(LOG_VERBOSE, "STANDIN: %s", __func__);     \
		}                                                           \
	} while (0)

#endif
