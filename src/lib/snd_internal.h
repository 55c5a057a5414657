#ifndef QV_LIB_SND_INTERNAL_H
#define QV_LIB_SND_INTERNAL_H
/* What the sound layer's files share among themselves. */
#include "assetcatalog_svc.h"
#include "lib/snd.h"

/* The mapping row of a bit-15 reference; null (logged) when the row does
 * not exist. */
const audiohaldomapping *sndMappingRow(u32 ref);
/* The config a row plays with, or null. */
const audioconfig *sndMappingConfig(const audiohaldomapping *row);

#endif
