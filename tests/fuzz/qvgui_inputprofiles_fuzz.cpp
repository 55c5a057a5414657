// Feeds arbitrary bytes to the input profile-state reader as the two
// settings texts (split at the first byte 0xFF), each exactly sized, so a
// read past either end is caught; every stored field must come out
// terminated, sanitised and within its cap.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "qvgui_inputprofiles.h"

static bool s_clean(const char *s, size_t cap)
{
	const size_t n = strnlen(s, cap);
	if (n >= cap) {
		return false;
	}
	for (size_t i = 0; i < n; i++) {
		const unsigned char c = (unsigned char)s[i];
		if (c < ' ' || c > '~' || c == '|' || c == ';' || c == '=' || c == '~') {
			return false;
		}
	}
	return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const uint8_t *cut = (const uint8_t *)memchr(data, 0xFF, size);
	const size_t namesLen = cut ? (size_t)(cut - data) : size;
	std::vector<char> names(data, data + namesLen);
	std::vector<char> rules;
	if (cut) {
		rules.assign(cut + 1, data + size);
	}
	inputUiProfileStateParse(names.data(), names.size(), rules.data(), rules.size());
	for (int i = 0; i < INPUTUI_PROFILE_COUNT; i++) {
		if (!s_clean(inputUiProfileName(i), INPUTUI_NAME_MAX)) {
			__builtin_trap();
		}
	}
	if (inputUiDeviceRuleCount() < 0 || inputUiDeviceRuleCount() > INPUTUI_RULE_MAX) {
		__builtin_trap();
	}
	for (int i = 0; i < inputUiDeviceRuleCount(); i++) {
		const InputUiDeviceRule *r = inputUiDeviceRule(i);
		if (!s_clean(r->key, sizeof(r->key)) || !s_clean(r->alias, sizeof(r->alias)) || r->profile < 0 ||
				r->profile >= INPUTUI_PROFILE_COUNT) {
			__builtin_trap();
		}
	}
	return 0;
}
