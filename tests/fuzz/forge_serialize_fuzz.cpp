// Feeds arbitrary "map.json" texts to the map reader (the one behind
// forgeSerializeLoadFromMod), then writes the model it left and reads that
// text again: the reader never reads past the text, never recurses without
// bound, and whatever it keeps is written as text it accepts.
// Run without a corpus folder it starts from a few seeds.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "forgecore.h"
#include "../fixtures/fuzz_seeds.h"

static void s_writeSeeds(void)
{
	forgeCoreReset();
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:door_blast");
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:elevator_multi");
	forge_object *boss = forgeObjectAllocate(FORGE_CAT_COUNT, "base:ai_boss");
	boss->props.ai.is_boss = 1;
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:zone_teleporter");
	forge_logic_node *a = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_PLAYER_ENTER);
	forge_logic_node *b = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
	forgeLogicWireCreate(a->uid, b->uid, 0, 0);
	forgeChannelSet("c", 1);
	forgeMapSettings()->is_mission = 1;
	forgeObjectiveAllocate(FORGE_OBJ_PRIMARY);
	forgeGameType()->num_waves = 1;
	forgeGameType()->waves[0].in_use = 1;
	char *text = nullptr;
	size_t len = 0;
	forgeSerializeWriteMapText("seed", &text, &len);
	fuzzseeds::writeSeed("full", std::vector<uint8_t>(text, text + len));
	free(text);
	const char *hand = "// hand\n{ \"name\" \"x\" \"objects\" [ { \"uid\" 0 \"label\" \"a\\u0001\" \"pos\" [1 2 3] } ] }";
	fuzzseeds::writeSeed("hand", std::vector<uint8_t>(hand, hand + strlen(hand)));
	const char *deep = "{\"x\": [[[[[[[[[[[[{\"a\": \"}\"}]]]]]]]]]]]], \"logic\": {\"wires\": [{\"src\": 1e999}]}}";
	fuzzseeds::writeSeed("deep", std::vector<uint8_t>(deep, deep + strlen(deep)));
	// Bytes that no enumerator names (a category, an objective kind, a node kind and op).
	const char *bytes = "{\"is_mission\": 1, \"mission\": {\"objectives\": [{\"kind\": 5}]}, \"objects\": [{\"category\": 200}],"
						" \"logic\": {\"nodes\": [{\"kind\": 9, \"op\": 250}]}}";
	fuzzseeds::writeSeed("enumbytes", std::vector<uint8_t>(bytes, bytes + strlen(bytes)));
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "forge_serialize", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// An exact-size copy, so reading one byte past the end is caught.
	std::vector<char> text(data, data + size);
	if (!forgeSerializeReadMapText(text.empty() ? nullptr : text.data(), text.size(), "fuzz")) {
		return 0;
	}
	char *out = nullptr;
	size_t len = 0;
	if (!forgeSerializeWriteMapText("fuzz", &out, &len)) {
		abort();
	}
	std::vector<char> again(out, out + len);
	free(out);
	if (!forgeSerializeReadMapText(again.data(), again.size(), "fuzz again")) {
		abort(); // what the writer wrote must be a map
	}
	return 0;
}
