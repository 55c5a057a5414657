// Feeds arbitrary text to the node editor's three parameter rewrites. The
// first byte splits the input: that many bytes (mod 64) are the context
// name, the rest the parameter text (cut to the node's 511 characters).
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "qvgui_weapongraph_editor.h"

namespace {

void writeSeeds(void)
{
	const std::string texts[] = {
		std::string("\x0c") + "owner_player{\"mode\":\"primary\",\"context_refs\":[\"owner_player\",3,\"x\"]}",
		std::string("\x01") + "a{\"context_refs\":5,\"z\":[1,{\"q\":null}]}",
		std::string("\x00") + "{}",
	};
	int i = 0;
	for (const std::string &t : texts) {
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(t.begin(), t.end()));
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "weapongraph_params", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	size_t nameLen = data[0] % 64;
	if (nameLen > size - 1) {
		nameLen = size - 1;
	}
	const std::string name((const char *)data + 1, nameLen);
	const size_t rest = size - 1 - nameLen;
	char params[512];
	const size_t n = rest < sizeof(params) - 1 ? rest : sizeof(params) - 1;
	memcpy(params, data + 1 + nameLen, n);
	params[n] = '\0';

	qvguiWeaponGraphParamsHasContext(params, name.c_str());
	char work[512];
	memcpy(work, params, sizeof(work));
	if (qvguiWeaponGraphParamsSetContext(work, sizeof(work), name.c_str(), true)) {
		// A plain ASCII name set is found again (other bytes need not survive as UTF-8).
		bool ascii = !name.empty() && strlen(name.c_str()) == name.size();
		for (unsigned char ch : name) {
			ascii = ascii && ch < 0x80;
		}
		if (ascii && !qvguiWeaponGraphParamsHasContext(work, name.c_str())) {
			__builtin_trap();
		}
		if (qvguiWeaponGraphParamsSetContext(work, sizeof(work), name.c_str(), false) &&
				qvguiWeaponGraphParamsHasContext(work, name.c_str())) {
			__builtin_trap();
		}
	}
	// The rewrite over an exact-size copy of the text, into a small buffer and a full one.
	std::vector<char> value(data + 1 + nameLen, data + size);
	char small[16] = "{}";
	qvguiWeaponGraphParamsRewrite(small, sizeof(small), value.empty() ? "" : value.data(), (u32)value.size());
	memcpy(work, params, sizeof(work));
	qvguiWeaponGraphParamsRewrite(work, sizeof(work), value.empty() ? "" : value.data(), (u32)value.size());
	return 0;
}
