/* The sequence compiler over random "sequence.json" text, with the division taken from the first bytes. */
#include <cstddef>
#include <cstdint>

#include "modsequence.h"
#include "system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) {
		return 0;
	}
	u32 division = (u32)(data[0] | data[1] << 8);
	u32 out = 0;
	u32 count = 0;
	u8 *seq = modSequenceCompileFromText((const char *)data + 2, (u32)(size - 2), division, &out, &count);
	if (seq) {
		if (out < 68 || count == 0) {
			__builtin_trap();
		}
		sysMemFree(seq);
	}
	u32 d = 0;
	modSequenceParseDivision((const char *)data, (u32)size, &d);
	return 0;
}
