#ifndef QV_LIB_FAULT_H
#define QV_LIB_FAULT_H
/* Assertion reports: logged through rmonPrintf; execution continues. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void faultInit(void);
void faultAssert(const char *message, const char *file, s32 line);

#ifdef __cplusplus
}
#endif

#endif
