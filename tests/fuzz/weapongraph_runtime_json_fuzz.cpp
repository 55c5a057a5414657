// Registers IRs compiled from arbitrary graph JSON of all four kinds into
// the runtime tables (held functions, projectile and entity slots, effect
// records), and feeds the text to the fall-vector and policy-word parsers.
// The first byte picks the kind; the tables are cleared now and then so
// both the fill and the full-table paths run.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "weapon_graph_registry.h"

namespace {

// The first byte modulo 5 chooses a weapon, projectile, entity or effect registration, or the word
// parsers, and the remaining bytes are the text. For weapons the same byte also gives the weapon
// number. Results are ignored, since a rejected graph is an ordinary outcome, and registered
// graphs stay for later inputs until the periodic clear.
void seed(const char *name, uint8_t kind, const std::string &text)
{
	std::vector<uint8_t> v(1, kind);
	v.insert(v.end(), text.begin(), text.end());
	fuzzseeds::writeSeed(name, v);
}

void writeSeeds(void)
{
	seed("weapon", 0,
		"{\"schema\":\"qv.weapon_graph.v1\",\"asset_id\":\"a:g\",\"graph_id\":\"g\",\"nodes\":[{\"id\":\"f\","
		"\"kind\":\"fire.auto_cadence\",\"params\":{\"duration_ticks60\":300,\"sight\":\"zoom\",\"shootsound\":40,"
		"\"projectile_model_ref\":\"MODEL_1a2\",\"camera_effect\":\"thermal\"}}],\"exports\":[{\"name\":\"primary\","
		"\"node\":\"f\"}]}");
	seed("projectile", 1,
		"{\"schema\":\"qv.projectile_graph.v1\",\"asset_id\":\"a:p\",\"graph_id\":\"p\",\"nodes\":[{\"id\":\"w\","
		"\"kind\":\"projectile.wall_hugger\",\"params\":{\"fall_vector\":\"0,-5,0\"}},{\"id\":\"t\",\"kind\":"
		"\"projectile.trail\",\"params\":{\"trail_type\":\"sparkly\"}}]}");
	seed("entity", 2,
		"{\"schema\":\"qv.entity_graph.v1\",\"asset_id\":\"a:e\",\"graph_id\":\"e\",\"nodes\":[{\"id\":\"a\","
		"\"kind\":\"entity.autogun\",\"params\":{\"fire_cadence\":7}},{\"id\":\"p\",\"kind\":\"entity.proxy_trigger\","
		"\"params\":{\"owner_filter\":\"owner_only\"}}]}");
	seed("effect", 3,
		"{\"schema\":\"qv.effect_graph.v1\",\"asset_id\":\"a:f\",\"graph_id\":\"f\",\"nodes\":[{\"id\":\"s\","
		"\"kind\":\"effect.spark\",\"params\":{\"tint\":[1,0.5,0,2]}},{\"id\":\"m\",\"kind\":\"effect.smoke\","
		"\"params\":{\"smoke_type\":1e9}}]}");
	// 1e40 is too large for a 32-bit float and -nan is not a number, so this seed starts the
	// vector parser on non-finite values.
	seed("words", 4, " 1e40 , -nan , 3");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "weapongraph_runtime_json", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	static unsigned runs;
	// Inputs share the tables between clears; the 512th input runs on empty ones.
	if (++runs % 512 == 0) {
		weaponGraphRuntimeClearAll();
		effectGraphRuntimeClearAll();
	}
	// The string serves both kinds of reader: the graph calls take its size, while the word
	// parsers take c_str() and so need its terminator. A zero byte inside the text ends it only
	// for the latter.
	const std::string text((const char *)data + 1, size - 1);
	char err[256];
	switch (data[0] % 5) {
	case 0:
		// Selector and weapon number come from one byte: 100 is kind 0 because 100 % 5 = 0, and
		// weapon 3 because 100 % 97 = 3. The two calls after it use the same number and run even
		// if the registration failed.
		weaponGraphRuntimeRegisterWeaponGraphJson(data[0] % 97, "", text.data(), (u32)text.size(), err, sizeof(err));
		weaponGraphApplySettingsDefaults(data[0] % 97);
		weaponGraphWarnTimerOverlap(data[0] % 97);
		break;
	case 1:
		weaponGraphRuntimeRegisterBehaviorGraphJson(ASSET_PROJECTILE, "", text.data(), (u32)text.size(), err,
			sizeof(err));
		break;
	case 2: {
		weaponGraphRuntimeRegisterBehaviorGraphJson(ASSET_ENTITY, "", text.data(), (u32)text.size(), err, sizeof(err));
		break;
	}
	case 3:
		effectGraphRuntimeRegisterGraphJson("", text.data(), (u32)text.size(), err, sizeof(err));
		break;
	default: {
		// Starting values keep the vector defined for the interval and colour calls below, even if
		// the parser writes nothing.
		f32 v[3] = {0, -10, 0};
		weaponGraphParseFallVector(text.c_str(), v);
		weaponGraphParseTimerStartPolicy(text.c_str());
		weaponGraphParseTrailSmokeType(text.c_str());
		weaponGraphParseProxyOwnerFilterMode(text.c_str());
		weaponGraphParseTimedExpireMode(text.c_str());
		weaponGraphAutogunFireInterval(v[0]);
		effectColorWord(v, 3);
		break;
	}
	}
	return 0;
}
