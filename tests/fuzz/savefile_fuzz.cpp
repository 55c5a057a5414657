// Feeds arbitrary text to the save files' object walks: the agent, system,
// player and setup loaders; what the agent walk accepted is written and read
// back.
#include <stdint.h>
#include <string.h>

#include <string>

#include "bootsvc.h"
#include "game/gamefile.h"
#include "saves/savefile_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	std::string text((const char *)data + 1, size - 1);
	text.resize(strlen(text.c_str())); // the loaders read NUL-terminated file text
	switch (data[0] % 4) {
	case 1:
		saveParseSystemText(text.c_str(), "fuzz");
		return 0;
	case 2: {
		mpplayerconfig config = {};
		saveParseMpPlayerText(text.c_str(), &config, "fuzz");
		return 0;
	}
	case 3:
		saveParseMpSetupText(text.c_str(), "fuzz");
		return 0;
	default:
		break;
	}
	struct gamefile f;
	if (saveParseAgentText(text.c_str(), &f, "fuzz") == 0) {
		const std::string again = saveFormatAgent(&f, f.name);
		struct gamefile g;
		const bool control = std::string(f.name).find_first_of(
			"\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f")
			!= std::string::npos;
		if (control) {
			return 0; // the writer drops control characters other than tab and line ends
		}
		if (saveParseAgentText(again.c_str(), &g, "fuzz") != 0 || memcmp(&f, &g, sizeof(f)) != 0) {
			__builtin_trap();
		}
	}
	return 0;
}
