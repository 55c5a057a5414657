/* The stage scene background (not built yet: no scene is ever active). */
#include "scenario_scene_renderer.h"

#include "standin.h"

void scenarioSceneRendererRender(int width, int height)
{
	STANDIN();
	(void)width;
	(void)height;
}
