#ifndef QV_LIB_BASE_H
#define QV_LIB_BASE_H
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the digits of value backwards ending just before buffer; returns the first digit. */
char *baseEncode(u64 value, char *buffer, u32 base, s32 uppercase);
s32 base000138e0(void);

#ifdef __cplusplus
}
#endif

#endif
