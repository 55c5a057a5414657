// A client's received GPU swarm state from arbitrary bytes: the count, the
// first column and the byte length the network layer reports come from the
// input's head, the float runs from its body (any bit patterns, NaN and
// infinities included), through the checks into a faked state texture
// whose uploads are bounds-checked.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "swarm_gl_fake.h"
#include "swarm_gpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool s_installed;
	if (!s_installed) {
		swarmfake::install(0.0f);
		s_installed = true;
	}
	if (size < 10) {
		return 0;
	}
	int16_t count, start;
	uint32_t claimed;
	memcpy(&count, data, 2);
	memcpy(&start, data + 2, 2);
	memcpy(&claimed, data + 4, 4);
	const bool useClaimed = data[8] & 1;
	std::vector<float> floats((size - 9) / 4);
	if (!floats.empty()) {
		memcpy(floats.data(), data + 9, floats.size() * 4);
	}
	// The buffer really holds floats.size() floats; a claimed length may lie.
	const size_t real = floats.size() * sizeof(float);
	const size_t bytes = useClaimed && claimed <= real ? claimed : real;
	swarmGpuApplyRemoteState(floats.empty() ? nullptr : floats.data(), count, start, bytes);
	if (swarmfake::counts().outOfBounds) {
		abort();
	}
	return 0;
}
