// Feeds arbitrary multiplayer-string bank bytes, configuration numbers and
// buffer sizes to the challenge loader and its text getters: every text read
// back must end inside its field.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/challenge.h"

static std::vector<uint8_t> s_Bank;

// The ROM's segments, as the fuzzer gives them: every bank holds the input's bytes.
extern "C" u8 *romdataSegGetData(const char *name)
{
	return s_Bank.empty() ? nullptr : s_Bank.data();
}

extern "C" u32 romdataSegGetSize(const char *name)
{
	return (u32)s_Bank.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 3) {
		return 0;
	}
	const s32 confignum = (s8)data[0];
	const s32 shortfall = data[1] % 32; // a buffer up to 31 bytes too small
	s_Bank.assign(data + 2, data + size);

	static std::vector<u8> buffer(sizeof(mpconfigfull) + 64);
	const s32 len = (s32)(sizeof(mpconfigfull) + 15) + 16 - shortfall;
	mpconfigfull *full = challengeLoadConfig(confignum, buffer.data() + (data[1] & 15), len);
	if (full) {
		const char *d = challengeGetConfigDescription(full);
		if (strnlen(d, sizeof(full->strings.description)) == sizeof(full->strings.description)) {
			__builtin_trap();
		}
		for (const char *name : full->strings.aibotnames) {
			if (strnlen(name, sizeof(full->strings.aibotnames[0])) == sizeof(full->strings.aibotnames[0])) {
				__builtin_trap();
			}
		}
	}
	challengeLoadAndStoreCurrent(buffer.data(), (u32)buffer.size());
	(void)strlen(challengeGetCurrentDescription());
	challengeUnsetCurrent();
	return 0;
}
