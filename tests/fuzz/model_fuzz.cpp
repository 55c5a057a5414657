/*
 * Model files are outside data: the converter with the validator on random
 * bytes, and the OBJ conversion on every model that passes (the target
 * chosen by QV_MODEL_FUZZ: 0 converter and validator, 1 OBJ conversion).
 * The seed is the sample console model of the tests.
 */
#include <stdint.h>
#include <string.h>

#include <vector>

#include "console_model.h"
#include "preprocess.h"
#include "romimport/romextract_qvmesh.h"
#include "system.h"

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
