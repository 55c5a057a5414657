#ifndef QV_PLATFORM_POSIX_H
#define QV_PLATFORM_POSIX_H
/* Helpers of the POSIX platform layer that tests reach directly. */
#include "types.h"

/* Distinct (package, core) pairs below a sysfs cpu folder laid out as
 * /sys/devices/system/cpu; 0 when it cannot be read. */
s32 platPosixCountCores(const char *cpuDir);

#endif
