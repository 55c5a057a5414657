/*
 * The AI commands on the stage's environment: rain and snow. They are the
 * only way a stage's weather starts; on a stage without weather they do
 * nothing but advance.
 *
 * Effect gates: whatever the gate answers, the handler moves past the
 * command; it skips only its own effect when the gate did the work.
 */
#include "chrai_local.h"
#include "game/weather.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

s32 aiConfigureRain(void)
{
	const u8 intensity = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteConfigureRain(g_Vars.chrdata, intensity)) {
		weatherConfigureRain(intensity);
	}
	chraiNext(3);
	return 0;
}

s32 aiConfigureSnow(void)
{
	const u8 intensity = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteConfigureSnow(g_Vars.chrdata, intensity)) {
		weatherConfigureSnow(intensity);
	}
	chraiNext(3);
	return 0;
}
