#ifndef QV_LIB_AILIST_H
#define QV_LIB_AILIST_H
/* Lookup of AI command lists by number: global lists up to 1024, stage lists above. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The command list with that number, or null. */
u8 *ailistFindById(s32 ailistid);

#ifdef __cplusplus
}
#endif

#endif
