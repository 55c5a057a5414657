// Feeds arbitrary text to the action map's readers of user-edited files:
// binding strings (ActionMap.* values), the hold-override text and input
// profile files; then writes everything back out.
#include <stdint.h>
#include <string.h>

#include <string>

#include "actionmap.h"
#include "actionmap_internal.h"
#include "config.h"
#include "system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool s_Ready;
	if (!s_Ready) {
		s_Ready = true;
		actionmapInit();
	}
	if (size == 0) {
		return 0;
	}
	std::string text((const char *)data + 1, size - 1);
	switch (data[0] % 4) {
	case 0: {
		InputMappingContext *imc = s_AllImcs[data[0] / 4 % ACTIONMAP_NUM_IMCS];
		parseBindStr(imc, (data[0] >> 4) & 3, ACTION_JUMP, text.c_str());
		break;
	}
	case 1:
		actionmapSetHoldOverridesIniStr(text.c_str());
		actionmapParseHoldOverridesFromIniStr();
		actionmapSerializeHoldOverridesToIniStr();
		break;
	case 2:
		actionmapApplyProfileText(text.data(), text.size());
		break;
	case 3: {
		// As if read from the configuration file: every string of player 0 at once.
		size_t pos = 0;
		for (s32 a = 0; a < ACTION_NAMED_COUNT && pos < text.size(); a++) {
			size_t n = strnlen(text.c_str() + pos, ACTIONMAP_BINDSTR_LEN - 1);
			memcpy(actionmapBindStr(0, a), text.c_str() + pos, n);
			actionmapBindStr(0, a)[n] = '\0';
			pos += n + 1;
		}
		actionmapLoadBinds();
		break;
	}
	}
	actionmapSaveBinds();
	std::string profile = actionmapBuildProfileText();
	actionmapApplyProfileText(profile.data(), profile.size());
	return 0;
}
