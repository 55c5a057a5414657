/*
 * Stand-ins for the services of other subsystems that the model and
 * animation code calls (declared in lib/modelsvc.h and lib/model.h). Each
 * is the least version of the service: the owning subsystem replaces it and
 * deletes it here (`git grep STANDIN`).
 */
#include "lib/model.h"
#include "lib/modelsvc.h"
#include "standin.h"
#include "system.h"

struct chrdata *g_SurfaceLocoActiveChr = NULL;

/* The character code's switch that makes every animation wrap; off until that code sets it. */
s32 var8005efbc = 0;

/* The characters' surface tilt is the character library's; programs without it draw every root level. */
__attribute__((weak)) s32 chrSurfaceLocoIsEnabled(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return 0;
}

__attribute__((weak)) void chrSurfaceLocoGetRenderUp(struct chrdata *chr, coord *out_up)
{
	LINK_FALLBACK();
	(void)chr;
	out_up->x = 0;
	out_up->y = 1;
	out_up->z = 0;
}

__attribute__((weak)) void chrSurfaceLocoBuildTiltMtx(const coord *surface_up, Mtxf *out)
{
	LINK_FALLBACK();
	(void)surface_up;
	for (s32 i = 0; i < 4; i++) {
		for (s32 j = 0; j < 4; j++) {
			out->m[i][j] = i == j ? 1.0f : 0.0f;
		}
	}
}
