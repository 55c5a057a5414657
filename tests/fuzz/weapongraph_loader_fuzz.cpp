// Feeds arbitrary text to the weapon-graph node editor's loader, read by
// size only (no terminator), so reads past the end show up under ASan.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "qvgui_weapongraph_editor.h"

namespace {

// Each input is loaded whole, with no selector byte, into one edit model, with the two context
// definitions below as the known contexts. Only a load that reports success is checked: the counts
// must lie in range, each edge must join existing nodes, and each node needs a valid position and
// a bounded parameter text. A broken rule traps, so the fuzzer records the input.
const QvWeaponGraphContextDef kContexts[] = {
	{"A", "owner_player", "player", "equipped_player", "player_ref", "weapon_instance", true},
	{"B", "owner_team", "player", "equipped_player_team", "team_ref", "weapon_instance", false},
};

void writeSeeds(void)
{
	// The first text mixes good entries with a number among the contexts, an array as params, a
	// repeated node id "a" and an edge with no "to"; the others hold an escaped control character,
	// 1e300 and deep nesting.
	const char *texts[] = {
		"{\"shared_context\":[{\"name\":\"owner_player\"},3],\"nodes\":[{\"id\":\"a\",\"kind\":\"event.trigger_pressed\","
		"\"subgraph\":\"primary\",\"params\":{\"mode\":\"primary\",\"context_refs\":[\"owner_player\"]}},{\"id\":\"b\","
		"\"kind\":\"fire.hitscan\",\"subgraph\":\"shared\",\"params\":[1,2]},{\"id\":\"a\"}],\"edges\":[{\"from\":\"a\","
		"\"to\":\"b\"},{\"from\":\"b\"}],\"exports\":[{\"name\":\"primary\",\"node\":\"a\"},{\"name\":\"secondary\","
		"\"node\":\"b\"}],\"editor\":{\"layout\":{\"nodes\":[{\"id\":\"a\",\"x\":1.5},{\"id\":\"b\",\"y\":-3}]}}}",
		"{\"nodes\":[{\"params\":{\"s\":\"a/b\\u0001\",\"n\":1e300,\"o\":{\"k\":[[[]]]}}}]}",
		"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
	};
	int i = 0;
	for (const char *t : texts) {
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(t, t + strlen(t)));
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "weapongraph_loader", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static QvWeaponGraphEditModel model;
	// An exact-size copy, so any read past the text is caught.
	std::vector<char> text(data, data + size);
	char err[192];
	// An empty vector may give a null data pointer, so "" stands in for it. The 2 must match the
	// entries in kContexts.
	if (qvguiWeaponGraphModelLoadJsonN(&model, text.empty() ? "" : text.data(), (u32)text.size(), nullptr, 0,
			kContexts, 2, err, sizeof(err))) {
		// What the loader leaves is a model the editor can index.
		if (model.node_count < 1 || model.node_count > QV_WEAPON_GRAPH_MAX_NODES ||
				model.edge_count > QV_WEAPON_GRAPH_MAX_EDGES) {
			__builtin_trap();
		}
		for (s32 i = 0; i < model.edge_count; i++) {
			const QvWeaponGraphEdgeEdit &e = model.edges[i];
			// Edge ends are indices into nodes: with two nodes only 0 and 1 pass, and -1 traps.
			if (e.from < 0 || e.from >= model.node_count || e.to < 0 || e.to >= model.node_count) {
				__builtin_trap();
			}
		}
		for (s32 i = 0; i < model.node_count; i++) {
			if (!model.nodes[i].pos_valid || strlen(model.nodes[i].params) > 511) {
				__builtin_trap();
			}
		}
	}
	return 0;
}
