/*
 * Stand-ins for the services of other subsystems that the model and
 * animation code calls (declared in lib/modelsvc.h and lib/model.h). Each
 * is the least version of the service: the owning subsystem replaces it and
 * deletes it here (`git grep STANDIN`).
 */
#include <map>
#include <mutex>
#include <string>

#include "lib/model.h"
#include "lib/modelsvc.h"
#include "standin.h"
#include "system.h"

struct chrdata *g_SurfaceLocoActiveChr = NULL;

/* The character code's switch that makes every animation wrap; off until that code sets it. */
s32 var8005efbc = 0;

s32 chrSurfaceLocoIsEnabled(struct chrdata *chr)
{
	STANDIN();
	return 0;
}

void chrSurfaceLocoGetRenderUp(struct chrdata *chr, coord *out_up)
{
	STANDIN();
	out_up->x = 0;
	out_up->y = 1;
	out_up->z = 0;
}

void chrSurfaceLocoBuildTiltMtx(const coord *surface_up, Mtxf *out)
{
	STANDIN();
	for (s32 i = 0; i < 4; i++) {
		for (s32 j = 0; j < 4; j++) {
			out->m[i][j] = i == j ? 1.0f : 0.0f;
		}
	}
}

u8 *modAnimationLoadData(s32 animnum, u32 *out_len)
{
	STANDIN();
	sysFatalError("External animation %04x has no data file.\nEnsure that it is placed at %s or delete the descriptor.",
		animnum, "animations/");
}

u8 *modAnimationTryCatalogOverride(s32 animnum, u32 *out_len)
{
	STANDIN();
	*out_len = 0;
	return NULL;
}

s32 modelRodataIsReadable(const void *rodata, size_t bytes)
{
	STANDIN();
	return rodata != NULL && bytes != 0;
}

/* Lines logged per site tag; later misses of the tag are only counted, so a
 * bad record met every frame does not flood the log. */
#define MODEL_RODATA_MISS_LINES 8

void modelRodataLogMiss(const char *site_tag, struct model *model, struct modelnode *node, const void *rodata,
	size_t bytes, const char *reason)
{
	STANDIN();
	static std::mutex lock;
	static std::map<std::string, u32> counts;
	const char *site = site_tag ? site_tag : "?";
	u32 count;
	{
		std::lock_guard<std::mutex> guard(lock);
		count = ++counts[site];
	}

	if (count <= MODEL_RODATA_MISS_LINES) {
		sysLogPrintf(LOG_WARNING, "MODEL.RODATA.MISS: site=%s model=%p node=%p rodata=%p bytes=%zu reason=%s (count=%u)",
			site, (void *)model, (void *)node, rodata, bytes, reason ? reason : "?", count);
	}
}
