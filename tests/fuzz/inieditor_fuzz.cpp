// Feeds arbitrary bytes to the INI editor's line reader as a file, exactly
// sized (a read past the end is caught), with record room from the input's
// first byte. Every record must come out terminated and classified once; a
// text the reader takes as within the editor's limits must read back to the
// same records from what a save would write.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "qvgui_inieditor.h"

static void s_check(const IniKV &kv)
{
	if (strnlen(kv.key, sizeof(kv.key)) >= sizeof(kv.key) || strnlen(kv.val, sizeof(kv.val)) >= sizeof(kv.val)) {
		__builtin_trap();
	}
	if ((int)kv.is_blank + (int)kv.is_comment + (int)kv.is_pair > 1) {
		__builtin_trap();
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	const s32 max = 1 + data[0] % INI_EDITOR_MAX_RECORDS;
	std::vector<char> text(data + 1, data + size);
	std::vector<IniKV> kv((size_t)max);
	bool beyond = false;
	const s32 n = iniEditorReadRecords(text.data(), text.size(), kv.data(), max, &beyond);
	if (n < 0 || n > max) {
		__builtin_trap();
	}
	for (s32 i = 0; i < n; i++) {
		s_check(kv[(size_t)i]);
	}
	if (!beyond) {
		const std::string saved = iniEditorWriteRecords(kv.data(), n);
		std::vector<IniKV> again((size_t)INI_EDITOR_MAX_RECORDS);
		bool beyondAgain = false;
		const s32 m = iniEditorReadRecords(saved.data(), saved.size(), again.data(), INI_EDITOR_MAX_RECORDS,
			&beyondAgain);
		if (m != n || iniEditorWriteRecords(again.data(), m) != saved) {
			__builtin_trap();
		}
	}
	return 0;
}
