/*
 * The stage scene that the scenario archives embed (not built yet: no scene
 * is made, so every scenario archive fails and the arena archives carry no
 * scenario copy).
 */
#include "romextract_qvarena_archive.h"
#include "standin.h"

extern "C" {

__attribute__((weak)) qvscenario_bgscene_t *s_qvscenarioSceneNew(void)
{
	STANDIN();
	return nullptr;
}

__attribute__((weak)) s32 s_qvscenarioSceneBuild(const u8 *bg, u32 size, qvscenario_bgscene_t *scene,
		qvscenario_scene_summary_t *out_summary)
{
	STANDIN();
	(void)bg;
	(void)size;
	(void)scene;
	if (out_summary) {
		*out_summary = qvscenario_scene_summary_t{};
	}
	return -1;
}

__attribute__((weak)) void s_qvscenarioSceneFree(qvscenario_bgscene_t *scene)
{
	STANDIN();
	(void)scene;
}

__attribute__((weak)) s32 s_qvscenarioPortalsJson(const u8 *bg, u32 size, qvscenario_textbuf_t *out,
		s32 *out_portal_count)
{
	STANDIN();
	(void)bg;
	(void)size;
	(void)out;
	if (out_portal_count) {
		*out_portal_count = 0;
	}
	return -1;
}

} // extern "C"
