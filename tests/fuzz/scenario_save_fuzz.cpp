// Feeds arbitrary text to the saved scenario reader, with the human count
// from the first byte. Run without a corpus, the target seeds itself with a
// small scenario and with one whose weapon set index once overflowed the
// menu's lookup.
#include <stdint.h>
#include <string.h>

#include <string>

#include "fuzz_seeds.h"
#include "scenario_save.h"

static void s_seeds(void)
{
	fuzzseeds::writeSeed("two_bots", fuzzseeds::selected(1,
		"{\"version\": 2, \"name\": \"Seed\", \"arena\": 3, \"timelimit\": 10, \"weaponset\": 2,\n"
		" \"bots\": [{\"name\": \"A\", \"difficulty\": 2}, {\"name\": \"B\"}]}\n"));
	fuzzseeds::writeSeed("weaponset_int_max", fuzzseeds::selected(1,
		"{\"version\": 2, \"weaponset\": 2147483647, \"bots\": []}\n"));
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "scenario_save", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	std::string text((const char *)data + 1, size - 1);
	text.resize(strlen(text.c_str()));
	scenarioApplyText(text.c_str(), "fuzz", data[0] % 40);
	return 0;
}
