/* An executable without the model catalog (port/src/catalog/modelcatalog.cpp) builds no metadata. */
#include "assetcatalog.h"

__attribute__((weak)) void catalogInit(void)
{
}
