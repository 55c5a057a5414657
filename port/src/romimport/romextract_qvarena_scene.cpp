/* The scenario archive's calls into the background exporter's stage scene. */
#include "romextract_qvarena_archive.h"

#include <stdlib.h>

#include "romextract_qvscene.h"

// Gives the scenario archive a heap-allocated scene to create, build and free, and copies the
// results of a build into a flat summary. This check compares the lengths of the two version tags,
// not their text.
static_assert(sizeof(QVSCENARIO_VISUAL_SCENE_VERSION) == sizeof(QVSCENARIO_SCENE_VERSION_TAG),
		"one scene version tag");

extern "C" {

qvscenario_bgscene_t *s_qvscenarioSceneNew(void)
{
	// Zero-filled; null when memory runs out.
	return (qvscenario_bgscene_t *)calloc(1, sizeof(qvscenario_bgscene_t));
}

s32 s_qvscenarioSceneBuild(const u8 *bg, u32 size, qvscenario_bgscene_t *scene, qvscenario_scene_summary_t *out_summary)
{
	*out_summary = qvscenario_scene_summary_t{};
	// On failure the summary stays all zero and the caller still has to free the scene.
	const s32 r = s_buildBgVisualExports(bg, size, scene);
	if (r == 0) {
		out_summary->glb = scene->scene_glb;
		out_summary->glb_size = scene->scene_glb_size;
		out_summary->room_count = scene->room_count;
		out_summary->gdl_count = scene->gdl_count;
		out_summary->tri_count = scene->tri_count;
		out_summary->texture_count = scene->texture_count;
		out_summary->decoded_texture_count = scene->decoded_texture_count;
		out_summary->failed_texture_count = scene->failed_texture_count;
	}
	return r;
}

void s_qvscenarioSceneFree(qvscenario_bgscene_t *scene)
{
	// Null is accepted. The contents go before the struct that refers to them.
	if (scene) {
		s_bgSceneFree(scene);
		free(scene);
	}
}

s32 s_qvscenarioPortalsJson(const u8 *bg, u32 size, qvscenario_textbuf_t *out, s32 *out_portal_count)
{
	return s_buildBgPortalsJson(bg, size, out, out_portal_count);
}

} // extern "C"
