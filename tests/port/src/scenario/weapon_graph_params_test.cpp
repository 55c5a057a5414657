// Parameter readers and reference resolvers over a compiled node.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "log_fixture.h"
#include "weapon_graph_runtime.h"

namespace {

// The tests compile one fire.hitscan node carrying the given params and read it back through the
// held readers and resolvers. Those return 1 and write the output on success, or return 0 and
// leave it as it was, so the tests fill it beforehand with a value no successful row expects. The
// resolver tests also cover fixed name tables and the asset catalog, which is shared state and is
// initialised again around the test that fills it.
std::unique_ptr<weapon_graph_ir_t> compileParams(const std::string &params)
{
	auto ir = std::make_unique<weapon_graph_ir_t>();
	std::string doc = "{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"g\",\"nodes\":[{\"id\":\"n\",\"kind\":"
					  "\"fire.hitscan\",\"params\":{" + params + "}}]}";
	char err[192] = "";
	EXPECT_EQ(weaponGraphCompileJson(ASSET_WEAPON, doc.data(), (u32)doc.size(), ir.get(), err, sizeof(err)), 0) << err;
	return ir;
}

} // namespace

TEST(WeaponGraphParams, ReadersConvertOrLeaveTheDefault)
{
	auto ir = compileParams("\"f\":2.9,\"neg\":-2.9,\"s12\":\"12\",\"s12a\":\"12a\",\"s7\":\"7\",\"yes\":\"yes\","
							"\"maybe\":\"maybe\",\"i\":0,\"b\":false,\"big\":3e9,\"u\":\"4000000000\",\"arr\":[1]");
	const weapon_graph_ir_node_t *n = &ir->nodes[0];
	struct IntCase {
		const char *key;
		int got;
		s32 value;
	};
	// Floats are cut towards zero, 2.9 to 2 and -2.9 to -2, and 3e9 is held at the s32 maximum. A
	// string counts only if all of it is a number, so 12 is read and 12a is not.
	const IntCase ints[] = {{"f", 1, 2}, {"neg", 1, -2}, {"s12", 1, 12}, {"s12a", 0, -77}, {"big", 1, 0x7FFFFFFF},
		{"arr", 0, -77}, {"missing", 0, -77}};
	for (const IntCase &c : ints) {
		s32 v = -77;
		EXPECT_EQ(heldParamInt(ir.get(), n, c.key, &v), c.got) << c.key;
		EXPECT_EQ(v, c.value) << c.key;
	}
	f32 f = -1;
	// Unlike the integer reader, the float reader does not take a number written as a string.
	EXPECT_EQ(heldParamFloat(ir.get(), n, "s7", &f), 0);
	EXPECT_EQ(f, -1);
	// The first key is absent, so the value comes from the second, where the integer 0 is
	// converted to a float.
	EXPECT_EQ(heldParamFloatAlias(ir.get(), n, "nothing", "i", &f), 1);
	EXPECT_EQ(f, 0);
	struct BoolCase {
		const char *key;
		int got;
		s32 value;
	};
	const BoolCase bools[] = {{"yes", 1, 1}, {"maybe", 0, 9}, {"i", 1, 0}, {"b", 1, 0}, {"f", 0, 9}};
	for (const BoolCase &c : bools) {
		s32 v = 9;
		EXPECT_EQ(heldParamBool(ir.get(), n, c.key, &v), c.got) << c.key;
		EXPECT_EQ(v, c.value) << c.key;
	}
	u32 u = 0;
	EXPECT_EQ(heldParamU32(ir.get(), n, "u", &u), 1);
	// This value fits a u32 but not an s32, so a reader going through the signed range would lose
	// it.
	EXPECT_EQ(u, 4000000000u);
	EXPECT_EQ(heldParamU32(ir.get(), n, "f", &u), 0);
	// Four bytes hold three characters and the terminator; a text that is cut short still counts
	// as read.
	char text[4];
	EXPECT_EQ(heldParamString(ir.get(), n, "maybe", text, sizeof(text)), 1);
	EXPECT_STREQ(text, "may");
}

TEST(WeaponGraphParams, SoundsModelsAndExplosionsResolve)
{
	auto ir = compileParams("\"a\":\"SFX_00FF\",\"b\":\"0x20\",\"c\":\"base:sfx_launch_rocket\",\"d\":17,"
							"\"e\":\"nothing\",\"g\":\"x_1G\",\"h\":\"base:no_such_sound\"");
	const weapon_graph_ir_node_t *n = &ir->nodes[0];
	struct Case {
		const char *key;
		int got;
		s32 value;
	};
	// A hex suffix or 0x number is taken directly, so 00FF gives 255, and a plain integer is its
	// own sound number. The G in x_1G spoils the whole suffix.
	const Case sounds[] = {{"a", 1, 255}, {"b", 1, 32}, {"c", 1, 32851}, {"d", 1, 17}, {"e", 0, -5}, {"g", 0, -5},
		{"h", 0, -5}};
	for (const Case &c : sounds) {
		s32 v = -5;
		EXPECT_EQ(heldResolveSfxParam(ir.get(), n, c.key, &v), c.got) << c.key;
		EXPECT_EQ(v, c.value) << c.key;
	}
	struct Model {
		const char *ref;
		int got;
		s32 value;
	};
	// Hex is tried on what follows MODEL_, so 1a2 gives 256 + 160 + 2 = 418, while knife is not
	// hex and is found by name.
	const Model models[] = {{"MODEL_1a2", 1, 418}, {"MODEL_zz", 0, -5}, {"base:model_knife", 1, 271},
		{"base:model_chrknife", 1, 271}, {"MODEL_knife", 1, 271}, {"MODEL_", 0, -5}, {"MODEL_1g", 0, -5}};
	for (const Model &m : models) {
		s32 v = -5;
		EXPECT_EQ(heldResolveProjectileModelRef(m.ref, &v), m.got) << m.ref;
		EXPECT_EQ(v, m.value) << m.ref;
	}
	s32 hex = 0;
	EXPECT_EQ(heldParseHexSuffix("abc_1234567890abcdef", &hex), 0); // 16 digits
	EXPECT_EQ(heldParseHexSuffix("ff", &hex), 1);
	EXPECT_EQ(hex, 255);

	// The mark is made ahead of both calls, which must give the same number but only one
	// deprecation line between them.
	LogMark mark;
	EXPECT_EQ(weaponGraphResolveExplosionRef("base:explosion_small"), 22);
	EXPECT_EQ(weaponGraphResolveExplosionRef("base:explosion_small"), 22);
	EXPECT_EQ(mark.count("explosion ref 'base:explosion_small' is deprecated"), 1u);
	EXPECT_EQ(weaponGraphResolveExplosionRef("base:explosion_laptop"), 3);
	EXPECT_EQ(weaponGraphResolveExplosionRef("base:explosion_rocket"), 13);
	EXPECT_EQ(weaponGraphResolveExplosionRef("base:explosion_other"), -1);
	EXPECT_EQ(heldFunctionTypeId("shoot_automatic"), 257);
	// An unknown function name gives 0, whereas an unknown explosion ref gives -1, so the two need
	// different checks.
	EXPECT_EQ(heldFunctionTypeId("bogus"), 0);
	EXPECT_EQ(heldSightId("zoom"), 5);
	EXPECT_EQ(heldSightId(""), -1);
	// Switching the runtime off has no effect: it still reports itself enabled.
	weaponGraphRuntimeSetEnabled(0);
	EXPECT_EQ(weaponGraphRuntimeEnabled(), 1);
}

TEST(WeaponGraphParams, CatalogEntriesComeBeforeTheBuiltInTables)
{
	assetCatalogInit();
	ASSERT_NE(assetCatalogRegisterAudio("mod:sfx_boom", 77, "boom", 0, 100, "boom.wav"), nullptr);
	asset_entry *model = assetCatalogRegister("base:model_knife", ASSET_MODEL);
	ASSERT_NE(model, nullptr);
	// The number differs from the built-in 271, so the result shows which source answered;
	// chrknife is not registered here and still gets 271.
	model->runtime_index = 999;
	auto ir = compileParams("\"boom\":\"mod:sfx_boom\"");
	s32 v = -1;
	EXPECT_EQ(heldResolveSfxParam(ir.get(), &ir->nodes[0], "boom", &v), 1);
	EXPECT_EQ(v, 77);
	EXPECT_EQ(heldResolveProjectileModelRef("base:model_knife", &v), 1);
	EXPECT_EQ(v, 999);
	EXPECT_EQ(heldResolveProjectileModelRef("base:model_chrknife", &v), 1);
	EXPECT_EQ(v, 271);
	// Left in place, the 999 entry would break the test above if that ran later in the same
	// process.
	assetCatalogInit();
}
