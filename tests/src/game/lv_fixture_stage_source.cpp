/*
 * The fixture stage source of the fixture game: what the stage data
 * compilers will later produce from a stage package, given here for the
 * fixture stage so a stage load runs to its end. The setup is an empty
 * block (a header with no intro, props, paths or AI lists): the stage has
 * its rooms, portals, pads and collision mesh from the package and no
 * props yet.
 *
 * Weak, and linked first: a real compiler linked later replaces it.
 */
#include <string.h>

#include "game/setup.h"
#include "game/setupsvc.h"

extern "C" {

__attribute__((weak)) void *scenarioSourceLoadSetupForStage(const catalog_stage_result_t *stage, s32 prefer_mp,
		u32 *out_size)
{
	(void)stage;
	(void)prefer_mp;
	// A fresh block per load: the stage's setup owns it until the next load.
	static u8 s_block[SETUP_BLOCK_HEADER_BYTES + 16];
	memset(s_block, 0, sizeof(s_block));
	*out_size = sizeof(s_block);
	return s_block;
}

}
