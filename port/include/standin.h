#ifndef QV_STANDIN_H
#define QV_STANDIN_H
/*
 * STANDIN() marks the least version of a service whose subsystem is not
 * built yet. `git grep STANDIN` lists every one; the issue that builds the
 * real service removes the marker. It logs "STANDIN: <function>" once per
 * call site at verbose level. Boot workers reach stand-ins too, so the
 * once-flag is atomic: exactly one caller logs.
 *
 * LINK_FALLBACK() marks the other kind of least version: a weak form that
 * only test programs link, because they leave out the library whose real
 * function the program links. It is not unbuilt work, so it carries its own
 * marker and `git grep STANDIN` stays a list of what is left to build. It
 * logs "LINK FALLBACK: <function>" the same way.
 */
#include <atomic>

#include "system.h"

/* Logs "<tag>: <function>" once per call site. */
#define QV_MARK_ONCE_(tag)                                                    \
	do {                                                                      \
		static std::atomic<bool> s_markLogged_{false};                        \
		if (!s_markLogged_.load(std::memory_order_relaxed) &&                 \
				!s_markLogged_.exchange(true, std::memory_order_relaxed)) {   \
			sysLogPrintf(LOG_VERBOSE, tag ": %s", __func__);                  \
		}                                                                     \
	} while (0)

#define STANDIN() QV_MARK_ONCE_("STANDIN")
#define LINK_FALLBACK() QV_MARK_ONCE_("LINK FALLBACK")

#endif
