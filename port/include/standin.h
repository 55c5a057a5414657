#ifndef QV_STANDIN_H
#define QV_STANDIN_H
/*
 * STANDIN() marks the least version of a service whose subsystem is not
 * built yet. `git grep STANDIN` lists every one; the issue that builds the
 * real service removes the marker. It logs "STANDIN: <function>" once per
 * call site at verbose level. Boot workers reach stand-ins too, so the
 * once-flag is atomic: exactly one caller logs.
 */
#include <atomic>

#include "system.h"

#define STANDIN()                                                             \
	do {                                                                      \
		static std::atomic<bool> s_standinLogged_{false};                     \
		if (!s_standinLogged_.load(std::memory_order_relaxed) &&              \
				!s_standinLogged_.exchange(true, std::memory_order_relaxed)) { \
			sysLogPrintf(LOG_VERBOSE, "STANDIN: %s", __func__);               \
		}                                                                     \
	} while (0)

#endif
