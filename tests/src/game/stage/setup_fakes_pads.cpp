// The pads compiler of the scenario source, faked for the binaries that do not link the scenario library.
#include "scenario_source_runtime.h"
#include "setup_fakes.h"

namespace {
std::vector<u8> s_PadsCopy;
}

extern "C" void *scenarioSourceLoadPadsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size)
{
	(void)stage;
	(void)prefer_mp;
	*out_size = 0;
	if (setupFakes().padsFile.empty()) {
		return nullptr;
	}
	s_PadsCopy = setupFakes().padsFile;
	*out_size = (u32)s_PadsCopy.size();
	return s_PadsCopy.data();
}
