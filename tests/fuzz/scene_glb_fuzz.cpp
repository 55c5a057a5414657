/*
 * The stage scene loader over arbitrary bytes: every read must stay inside
 * the file, and a refused file leaves the scene empty.
 */
#include <stddef.h>
#include <stdint.h>

#include "../../port/rastrel/scenario_scene_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	qvscene::Scene s;
	if (qvscene::buildCpuSceneFromBytes("fuzz", "fuzz.glb", data, size, s)) {
		qvscene::releaseImagePixels(s);
	}
	return 0;
}
