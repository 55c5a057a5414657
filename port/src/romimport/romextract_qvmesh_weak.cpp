/* Services the mesh exporter calls that belong to subsystems not built yet. */
#include "romextract_qvmesh.h"

#include <string.h>

#include "standin.h"
#include "types.h"
#define QV_WEAK __attribute__((weak))

/* The mod asset compiler names skeletons; until it does, no model names one. */
extern "C" QV_WEAK const char *modAssetCompilerSkeletonSymbolForPointer(const void *skel)
{
	LINK_FALLBACK();
	(void)skel;
	return nullptr;
}

/* Programs without the stage data's model loader: the skeleton id names no skeleton. */
extern "C" QV_WEAK void modelPromoteTypeToPointer(struct modeldef *def)
{
	LINK_FALLBACK();
	if (def) {
		memset((u8 *)def + 8, 0, 8); // the skeleton field
	}
}
