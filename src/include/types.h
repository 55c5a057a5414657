#ifndef QV_TYPES_H
#define QV_TYPES_H
/*
 * Fixed-width types shared by the game and the port. Records and file
 * formats use these so their layout matches on every platform; the target's
 * `long` is 32 bits while ours is 64, so `long` never appears in a record.
 */
#include <stdint.h>
#include <stddef.h>
#include <stdbool.h>

typedef int8_t s8;
typedef uint8_t u8;
typedef int16_t s16;
typedef uint16_t u16;
typedef int32_t s32;
typedef uint32_t u32;
typedef int64_t s64;
typedef uint64_t u64;
typedef float f32;
typedef double f64;

typedef volatile u8 vu8;
typedef volatile u16 vu16;
typedef volatile u32 vu32;
typedef volatile s32 vs32;

#define ARRAYCOUNT(a) (sizeof(a) / sizeof((a)[0]))

#endif
