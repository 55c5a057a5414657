// Feeds arbitrary text to the graph compiler (all four kinds, with and
// without a variables table) and to the tunables and presentation parsers.
// The first byte picks the reader; the rest is the text, read by size
// only (no terminator), so reads past the end show up under ASan.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "weapon_graph_runtime.h"

namespace {

void writeSeeds(void)
{
	const char *texts[] = {
		"\x00{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"g\",\"nodes\":[{\"id\":\"a\",\"kind\":\"fire.hitscan\","
		"\"params\":{\"x\":1,\"y\":2.5,\"s\":\"$v\",\"b\":true,\"o\":{\"k\":[1]}}},{\"id\":\"b\",\"kind\":"
		"\"fire.burst\"}],\"edges\":[{\"from\":\"a\",\"to\":\"b\"}],\"exports\":[{\"name\":\"p\",\"node\":\"a\"}],"
		"\"subgraphs\":[{\"id\":\"s\",\"entry\":\"a\"}],\"shared_context\":[{\"name\":\"n\",\"scope\":\"s\","
		"\"source\":\"x\"}]}",
		"\x01{\"schema\":\"qv2.effect.graph.v1\",\"nodes\":[{\"id\":\"t\",\"kind\":\"effect.tint\"}]}",
		"\x04{\"schema\":\"qv.weapon_settings.v1\",\"spread\":0.5,\"settings\":[{\"name\":\"x\",\"value\":{\"value\":1,"
		"\"unit\":\"ms\"}}]}",
		"\x05{\"schema\":\"qv.weapon_variables.v1\",\"v\":\"s\"}",
		"\x06{\"sight\":\"zoom\",\"crosshair\":\"dot\",\"zoom_fov\":{\"value\":30}}",
	};
	int i = 0;
	for (const char *t : texts) {
		size_t n = 1 + strlen(t + 1);
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(t, t + n));
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "weapongraph_json", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	static weapon_graph_ir_t *ir = (weapon_graph_ir_t *)malloc(sizeof(weapon_graph_ir_t));
	static weapon_graph_weapon_settings_t *table =
		(weapon_graph_weapon_settings_t *)calloc(1, sizeof(weapon_graph_weapon_settings_t));
	// An exact-size copy, so any read past the text is caught.
	std::vector<char> text(data + 1, data + size);
	const char *json = text.empty() ? nullptr : text.data();
	u32 n = (u32)text.size();
	char err[192];
	static const asset_type_e types[] = {ASSET_WEAPON, ASSET_EFFECT, ASSET_PROJECTILE, ASSET_ENTITY};
	switch (data[0] % 8) {
	case 0:
	case 1:
	case 2:
	case 3:
		weaponGraphCompileJson(types[data[0] % 4], json, n, ir, err, sizeof(err));
		break;
	case 4: {
		s32 count = 0;
		weaponGraphParseTunablesJson(json, n, 0, table->settings, WEAPON_GRAPH_MAX_SETTINGS, &count, err, sizeof(err));
		break;
	}
	case 5: {
		s32 count = 0;
		table->variable_count = 0;
		if (weaponGraphParseTunablesJson(json, n, 1, table->variables, WEAPON_GRAPH_MAX_SETTINGS, &count, err,
				sizeof(err)) == 0) {
			table->variable_count = count;
			// The same text as a weapon graph under its own variables.
			weaponGraphCompileVariablesSet(table);
			weaponGraphCompileJson(ASSET_WEAPON, json, n, ir, err, sizeof(err));
			weaponGraphCompileVariablesSet(nullptr);
		}
		break;
	}
	default:
		table->setting_count = 0;
		weaponGraphParsePresentationJson(json, n, table, err, sizeof(err));
		break;
	}
	return 0;
}
