/* Services the mesh exporter calls that belong to subsystems not built yet. */
#include "romextract_qvmesh.h"

#include "standin.h"
#define QV_WEAK __attribute__((weak))

/* The mod asset compiler names skeletons; until it does, no model names one. */
extern "C" QV_WEAK const char *modAssetCompilerSkeletonSymbolForPointer(const void *skel)
{
	STANDIN();
	(void)skel;
	return nullptr;
}
