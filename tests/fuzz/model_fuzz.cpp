/*
 * Model files are outside data: the converter with the validator on random
 * bytes, and the OBJ conversion on every model that passes (the target
 * chosen by QV_MODEL_FUZZ: 0 converter and validator, 1 OBJ conversion).
 * The seeds are the sample console model of the tests and two found inputs:
 * a list calling itself twice, and calls that double the runs of a list's
 * tail at every step (2^15 runs from a few hundred bytes).
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "console_model.h"
#include "fuzz_seeds.h"
#include "preprocess.h"
#include "romimport/romextract_qvmesh.h"
#include "system.h"

static void s_seeds(void)
{
	using consolemodel::cmdVtx;
	using Cmd = std::pair<uint32_t, uint32_t>;
	const Cmd end{0xB8000000u, 0}, tri{0xBF000000u, 0x00000A14};
	const auto call = [](uint32_t off) { return Cmd{0x06000000u, consolemodel::kThisList + off}; };
	fuzzseeds::writeSeed("sample", consolemodel::sampleConsoleModel().bytes);
	fuzzseeds::writeSeed("list_calling_itself",
		consolemodel::listCallingModel({cmdVtx(3), tri, call(0), call(0), end}, convertModel));
	std::vector<Cmd> doubling;
	for (uint32_t k = 0; k < 15; k++) {
		doubling.push_back(call(8 * (k + 1)));
	}
	doubling.insert(doubling.end(), {cmdVtx(3), tri, end});
	fuzzseeds::writeSeed("calls_doubling_runs", consolemodel::listCallingModel(doubling, convertModel));
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, QV_MODEL_FUZZ == 1 ? "model_obj" : "model_convert", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const std::vector<uint8_t> seed = consolemodel::sampleConsoleModel().bytes;
	std::vector<uint8_t> in(data, data + size);
	if (size == 0) {
		in = seed;
	}
	if (in.size() > (1u << 20)) {
		return 0;
	}
	const u32 cap = (u32)in.size() * 4 + 16 * 1024;
	std::vector<u64> out(cap / 8 + 1, 0);
	u8 *dst = (u8 *)out.data();
	const u32 n = convertModel(dst, cap, in.data(), (u32)in.size());
	if (n == 0 || n > cap || !modelValidateConverted(dst, n, 0)) {
		return 0;
	}
#if QV_MODEL_FUZZ == 1
	qvmesh_texts_t t;
	qvmesh_obj_stats_t s;
	romExtractQvmeshBuildObj(dst, n, (in[0] & 1) ? 7 : 6, (in.size() & 1) ? 887 : 0x123, &t, &s);
#endif
	return 0;
}
