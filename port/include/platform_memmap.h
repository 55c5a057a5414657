#ifndef QV_PLATFORM_MEMMAP_H
#define QV_PLATFORM_MEMMAP_H
/*
 * The process's readable memory, as the operating system maps it: used by
 * the model data guard to test a pointer before the model code reads it.
 */
#include <stddef.h>
#include <stdint.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct platform_mem_range {
	uintptr_t start; /* first byte */
	uintptr_t end;   /* one past the last byte */
} platform_mem_range;

/*
 * Fills out with the readable mappings in ascending order, touching ones
 * merged, and returns how many there are (which may exceed cap: then only
 * cap were written); -1 when the query is not available.
 */
s32 platformMemReadableRanges(platform_mem_range *out, s32 cap);

/*
 * Asks the kernel to read one byte of every page of the range: 1 when all
 * could be read, 0 when one could not, -1 when the query is not available
 * (then only the mapping list answers). Costs a system call, not a listing.
 */
s32 platformMemProbeReadable(const void *start, size_t bytes);

#ifdef __cplusplus
}
#endif

#endif
