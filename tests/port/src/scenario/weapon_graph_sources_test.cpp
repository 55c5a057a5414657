// Weapon sources and tunables: settings/variables/presentation parsing,
// composition of split graphs, and compiles from archive files and bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "log_fixture.h"
#include "modarchive.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_runtime.h"
#include "zip_fixture.h"

namespace {

// Holds one parse result. The tunables struct lives on the heap and starts zeroed, because
// make_unique value-initialises it, so a field the parser leaves alone reads as 0. The unique_ptr
// makes Parsed move-only. rc starts at -1, so a result that was never filled in cannot pass for
// success.
struct Parsed {
	std::unique_ptr<weapon_graph_weapon_settings_t> t = std::make_unique<weapon_graph_weapon_settings_t>();
	char err[192] = "";
	int rc = -1;
};

// Runs the tunables parser on three texts. A source left out arrives as a valid pointer with
// length 0, not as null.
Parsed parse(const std::string &settings, const std::string &variables = "", const std::string &presentation = "")
{
	Parsed p;
	p.rc = weaponGraphParseWeaponTunables(settings.c_str(), (u32)settings.size(), variables.c_str(),
		(u32)variables.size(), presentation.c_str(), (u32)presentation.size(), p.t.get(), p.err, sizeof(p.err));
	return p;
}

// A bare member without braces, so a case can wrap it in braces and append further members after a
// comma.
const std::string kSettings = "\"schema\":\"qv.weapon_settings.v1\"";
const std::string kVariables = "\"schema\":\"qv.weapon_variables.v1\"";

// Wraps node text in a minimal graph. The default tail exports node "p", so a graph whose node has
// another id must pass its own tail, and an empty tail leaves the graph with no exports at all.
std::string graphJson(const std::string &ids, const std::string &extra = ",\"exports\":[{\"name\":\"fire\",\"node\":\"p\"}]")
{
	return "{\"nodes\":[" + ids + "]" + extra + "}";
}

} // namespace

TEST(WeaponGraphTunables, SchemaRowsAndFlatMembers)
{
	struct Case {
		std::string settings;
		std::string variables;
		const char *err;
	};
	std::string many = "{" + kSettings;
	// spread0 to spread32 make 33 distinct keys, one more than the 32 the parser accepts.
	for (int i = 0; i < 33; i++) {
		many += ",\"spread" + std::to_string(i) + "\":1";
	}
	many += "}";
	// Each row must fail with rc -1 and exactly this message, so rewording a parser error means
	// changing it here too. 1e999 is well-formed JSON but beyond the range of a double, so it is
	// refused as a value, while the unterminated string makes the whole source fail as JSON.
	const Case cases[] = {
		{"{\"spread\":1}", "", "weapon settings schema must be qv.weapon_settings.v1"},
		{"{" + kSettings + "}", "{\"schema\":\"qv.weapon_settings.v1\"}", "weapon variables schema must be qv.weapon_variables.v1"},
		{"[1]", "", "weapon settings source is not a JSON object"},
		{many, "", "too many weapon settings entries (max 32)"},
		{"{" + kSettings + ",\"settings\":[{\"name\":\"cooldown\",\"value\":5,\"unit\":\"ticks60\"}]}", "",
			"time-like settings key cooldown needs explicit units"},
		{"{" + kSettings + ",\"settings\":[{\"value\":5}]}", "", "weapon settings row missing name"},
		{"{" + kSettings + ",\"settings\":[{\"name\":\"x\"}]}", "", "weapon settings row x missing value"},
		{"{" + kSettings + ",\"spread\":[1]}", "", "tunable spread must be a scalar or {value, unit} object"},
		{"{" + kSettings + ",\"spread\":{\"unit\":\"x\"}}", "", "tunable spread object form requires a value member"},
		{"{" + kSettings + ",\"spread\":1e999}", "", "unsupported value for tunable spread"},
		{"{" + kSettings + ",\"spread\":\"open}", "", "weapon settings source is not a JSON object"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.settings);
		Parsed p = parse(c.settings, c.variables);
		EXPECT_EQ(p.rc, -1);
		EXPECT_STREQ(p.err, c.err);
	}

	// Set before both parses below, so its counts cover the two together.
	LogMark mark;
	// Four settings come out of this: the one row, then the flat members fire_cadence, recoil and
	// cooldown in source order. The row may spell its name as "key" instead of "name".
	Parsed ok = parse("{\"schema\":\"qv.weapon.settings.v1\",\"fire_cadence\":600,\"recoil\":2,"
					  "\"cooldown\":{\"value\":5,\"unit\":\"ticks60\"},\"settings\":[{\"key\":\"spread\",\"value\":0.5}]}",
		"{" + kVariables + ",\"recoil\":2}");
	ASSERT_EQ(ok.rc, 0) << ok.err;
	EXPECT_EQ(ok.t->valid, 1);
	ASSERT_EQ(ok.t->setting_count, 4);
	EXPECT_STREQ(ok.t->settings[0].key, "spread"); // rows first
	// The row's 0.5 has an integer value of 0, so a reader that takes i_value for a fractional
	// setting loses the fraction.
	EXPECT_EQ(ok.t->settings[0].i_value, 0);
	EXPECT_STREQ(ok.t->settings[1].key, "fire_cadence");
	EXPECT_FLOAT_EQ(ok.t->settings[1].f_value, 600.0f);
	EXPECT_STREQ(ok.t->settings[3].unit, "ticks60");
	EXPECT_EQ(ok.t->variable_count, 1);
	EXPECT_EQ(mark.count("WEAPONGRAPH.SETTINGS: setting 'recoil' has no consumer yet; stored only"), 1u);
	// A second parse with the dotted schema still succeeds, and the count below stays at 1: the
	// deprecation notice is not repeated for each parse.
	Parsed again = parse("{\"schema\":\"qv.weapon.settings.v1\"}");
	EXPECT_EQ(again.rc, 0);
	EXPECT_EQ(mark.count("WEAPONGRAPH.SETTINGS: schema 'qv.weapon.settings.v1' is deprecated; use "
						 "'qv.weapon_settings.v1' (B6.4)"),
		1u);
	// No sources at all is a success with valid left at 0, so a caller has to look at valid and
	// not only at rc.
	Parsed none = parse("");
	EXPECT_EQ(none.rc, 0);
	EXPECT_EQ(none.t->valid, 0);
}

TEST(WeaponGraphTunables, PresentationAddsSightUnlessSettingsHaveIt)
{
	LogMark mark;
	// Both sources give a sight and the settings' "classic" wins. zoom_fov is appended after it
	// with its unit, while fov and crosshair are only logged, which leaves two entries. Unlike
	// settings and variables, the presentation is accepted here with an arbitrary schema string.
	Parsed p = parse("{" + kSettings + ",\"sight\":\"classic\"}", "",
		"{\"schema\":\"x\",\"sight\":\"zoom\",\"zoom_fov\":{\"value\":30,\"unit\":\"deg\"},\"fov\":2,"
		"\"crosshair\":\"dot\"}");
	ASSERT_EQ(p.rc, 0) << p.err;
	ASSERT_EQ(p.t->setting_count, 2);
	EXPECT_STREQ(p.t->settings[0].value, "classic");
	EXPECT_STREQ(p.t->settings[1].key, "zoom_fov");
	EXPECT_STREQ(p.t->settings[1].unit, "deg");
	EXPECT_EQ(mark.count("WEAPONGRAPH.PRESENTATION: key 'fov' has no consumer yet; ignored"), 1u);
	EXPECT_EQ(mark.count("WEAPONGRAPH.PRESENTATION: crosshair 'dot' has no reticle runtime yet; ignored"), 1u);
	// A JSON string is valid JSON but not an object, and the presentation is checked even when
	// there are no settings.
	Parsed bad = parse("", "", "\"x\"");
	EXPECT_STREQ(bad.err, "weapon presentation source is not a JSON object");
}

TEST(WeaponGraphTunables, CadenceInRoundsPerMinute)
{
	struct Case {
		const char *unit;
		s32 value;
		f32 rpm;
	};
	// Units that give a duration are turned into a rate: 10 centiseconds is 0.1 s a round, and 6
	// ticks at 60 a second is also 0.1 s, so both give 60 / 0.1 = 600. An empty unit counts as
	// rpm. Zero, negative and unknown-unit values all give 0.
	const Case cases[] = {{"", 600, 600}, {"rpm", 600, 600}, {"centiseconds", 10, 600}, {"ticks60", 6, 600},
		{"rpm", 0, 0}, {"rpm", -5, 0}, {"hz", 5, 0}};
	for (const Case &c : cases) {
		weapon_graph_setting_entry_t e = {};
		e.type = WEAPON_GRAPH_PARAM_INT;
		e.i_value = c.value;
		strcpy(e.unit, c.unit);
		// A fresh mark for each row keeps one row's log line out of the next row's count.
		LogMark mark;
		EXPECT_FLOAT_EQ(weaponGraphSettingCadenceRpm(&e), c.rpm) << c.unit;
		// Only the unknown unit is logged; 0 and -5 rpm give 0 silently.
		EXPECT_EQ(mark.count("latching OG default"), strcmp(c.unit, "hz") == 0 ? 1u : 0u);
	}
	LogMark mark;
	// The last argument is the fallback, and it comes back unchanged for an unknown name.
	EXPECT_EQ(policyLatchUnknown("embed policy", "sideways", 3), 3);
	EXPECT_EQ(mark.count("WEAPONGRAPH.PARSE: unknown embed policy 'sideways'; latching OG default"), 1u);
}

TEST(WeaponGraphSources, ComposesSplitGraphsIntoOneDocument)
{
	const std::string primary = graphJson("{\"id\":\"p\",\"kind\":\"fire.hitscan\"}");
	const std::string secondary = graphJson("{\"id\":\"s\",\"kind\":\"melee.strike\"}",
		",\"edges\":[],\"exports\":[{\"name\":\"alt\",\"node\":\"s\"}]");
	// The shared part may carry contexts alone, with neither nodes nor exports.
	const std::string shared = "{\"contexts\":[{\"name\":\"ammo\",\"scope\":\"weapon\",\"source\":\"inv\"}]}";
	auto ir = std::make_unique<weapon_graph_ir_t>();
	char err[192] = "";
	ASSERT_EQ(weaponGraphCompileWeaponSourceJson("base:gun", primary.data(), (u32)primary.size(), secondary.data(),
				  (u32)secondary.size(), shared.data(), (u32)shared.size(), ir.get(), err, sizeof(err)),
		0)
		<< err;
	// None of the inputs names a graph or an asset: the graph id is the composer's fixed one, and
	// the asset id is the first argument.
	EXPECT_STREQ(ir->graph_id, "source_composed");
	EXPECT_STREQ(ir->asset_id, "base:gun");
	EXPECT_EQ(ir->node_count, 2);
	EXPECT_EQ(ir->export_count, 2);
	EXPECT_EQ(ir->context_count, 1);

	struct Case {
		const char *id;
		std::string p, s;
		const char *err;
	};
	// Node ids share one namespace across both graphs, so "p" collides although the kinds differ.
	// A secondary of length 0 counts as missing, whereas "[]" is present but of the wrong type.
	const Case cases[] = {
		{"base:gun", graphJson("{\"id\":\"p\",\"kind\":\"fire.hitscan\"}", ""), secondary,
			"source graph missing non-empty exports array"},
		{"base:gun", primary, graphJson("{\"id\":\"p\",\"kind\":\"fire.burst\"}"), "duplicate graph node id p"},
		{"base:gun", primary, "", "weapon source graph compile requires primary and secondary graph JSON"},
		{"base:gun", primary, "[]", "source graph is not a JSON object"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.err);
		EXPECT_EQ(weaponGraphCompileWeaponSourceJson(c.id, c.p.data(), (u32)c.p.size(), c.s.data(), (u32)c.s.size(),
					  nullptr, 0, ir.get(), err, sizeof(err)),
			-1);
		EXPECT_STREQ(err, c.err);
	}
	// A quote in the id stays inside the id's string and rewrites nothing.
	const char *evil = "a:gun\",\"graph_id\":\"evil";
	ASSERT_EQ(weaponGraphCompileWeaponSourceJson(evil, primary.data(), (u32)primary.size(), secondary.data(),
				  (u32)secondary.size(), nullptr, 0, ir.get(), err, sizeof(err)),
		0)
		<< err;
	EXPECT_STREQ(ir->asset_id, evil);
	EXPECT_STREQ(ir->graph_id, "source_composed");
}

TEST(WeaponGraphSources, CompilesArchivesWithVariablesAndReconciledIds)
{
	const std::string behavior = "{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"b\",\"nodes\":[{\"id\":\"b\","
								 "\"kind\":\"fire.hitscan\",\"params\":{\"spread\":\"$spread\"}}]}";
	const std::string vars = "{" + kVariables + ",\"spread\":0.1}";
	// The descriptor also names p.json and s.json, which are not in the archive. The compile still
	// succeeds, so split sources are not needed once behavior_graph is given.
	zipfix::writeFile("wg_src.qvweapon",
		zipfix::build({{{"weapon.ini",
							"[weapon]\nid=base:gun\nbehavior_graph=b.json\nprimary_graph=p.json\nsecondary_graph=s.json\n"
							"variables=v.json\n",
							8},
			{"b.json", behavior, 8}, {"v.json", vars, 0}}}));
	auto ir = std::make_unique<weapon_graph_ir_t>();
	char err[192] = "";
	ASSERT_EQ(weaponGraphCompileArchiveFile("wg_src.qvweapon", ASSET_WEAPON, ir.get(), err, sizeof(err)), 0) << err;
	EXPECT_STREQ(ir->graph_id, "b"); // the behaviour graph, not the split ones
	EXPECT_STREQ(ir->asset_id, "base:gun");
	// $spread is replaced by the variable's value as text. 0.1 has no exact float, and the nearest
	// one printed to nine significant digits is 0.100000001.
	EXPECT_STREQ(ir->params[0].value, "0.100000001");
	// The variables were this call's only.
	const std::string plain = behavior;
	ASSERT_EQ(weaponGraphCompileJson(ASSET_WEAPON, plain.data(), (u32)plain.size(), ir.get(), err, sizeof(err)), 0);
	EXPECT_STREQ(ir->params[0].value, "$spread");

	// The graph says a:b and the descriptor a:c. An id missing from the graph is filled in from
	// the descriptor, but two that disagree are an error.
	const std::string mismatch = "{\"schema\":\"qv.projectile_graph.v1\",\"asset_id\":\"a:b\",\"graph_id\":\"r\","
								 "\"nodes\":[{\"id\":\"m\",\"kind\":\"projectile.motion\"}]}";
	std::string bytes = zipfix::build({{{"projectile.ini", "[projectile]\ncatalog_id=a:c\nbehavior_graph=g.json\n", 0},
		{"g.json", mismatch, 8}}});
	EXPECT_EQ(weaponGraphCompileArchiveBytes(bytes.data(), (u32)bytes.size(), ASSET_PROJECTILE, ir.get(), err,
				  sizeof(err)),
		-1);
	EXPECT_STREQ(err, "graph asset_id a:b does not match descriptor a:c");
	std::string noGraph = zipfix::build({{{"entity.ini", "[entity]\nid=a:c\n", 0}}});
	EXPECT_EQ(weaponGraphCompileArchiveBytes(noGraph.data(), (u32)noGraph.size(), ASSET_ENTITY, ir.get(), err,
				  sizeof(err)),
		-1);
	EXPECT_STREQ(err, "embedded entity archive has no behavior_graph");

	// Split sources in an archive, the id taken from the descriptor and the digest redone.
	zipfix::writeFile("wg_split.qvweapon",
		zipfix::build({{{"weapon.ini", "[weapon]\ncatalog_id=base:gun\nprimary_graph=p.json\nsecondary_graph=s.json\n", 0},
			{"p.json", graphJson("{\"id\":\"p\",\"kind\":\"fire.hitscan\"}"), 8},
			{"s.json", graphJson("{\"id\":\"s\",\"kind\":\"fire.burst\"}", ",\"exports\":[{\"name\":\"a\",\"node\":\"s\"}]"), 8}}}));
	ASSERT_EQ(weaponGraphCompileArchiveFile("wg_split.qvweapon", ASSET_WEAPON, ir.get(), err, sizeof(err)), 0) << err;
	EXPECT_STREQ(ir->asset_id, "base:gun");
	EXPECT_EQ(ir->node_count, 2);
}

TEST(WeaponGraphSources, OutsideSizesAreCappedBeforeAnythingIsRead)
{
	// A claimed size far beyond the composition cap is refused before the texts are touched.
	const char tiny[] = "{}";
	auto ir = std::make_unique<weapon_graph_ir_t>();
	char err[192] = "";
	// Each claimed size is 16 short of 2^32, so a 32-bit total would wrap after a few more bytes.
	// The buffers hold three bytes, and reading to the claimed length would run far past them.
	EXPECT_EQ(weaponGraphCompileWeaponSourceJson("a:b", tiny, 0xFFFFFFF0u, tiny, 0xFFFFFFF0u, nullptr, 0, ir.get(), err,
				  sizeof(err)),
		-1);
	EXPECT_STREQ(err, "weapon graph source composition overflow");

	// Whole archives read into memory honour the archive reader's size cap.
	zipfix::writeFile("wg_cap.qvprojectile",
		zipfix::build({{{"projectile.ini", "[projectile]\nbehavior_graph=g.json\n", 0},
			{"pad.bin", zipfix::noise(64 * 1024, 3), 0}}}));
	u32 size = 0;
	// This read under the normal cap must succeed, which shows that the null further down comes
	// from the lowered cap and not from a bad archive. The caller owns the buffer and releases it
	// with free.
	void *bytes = weaponGraphArchiveReadBytesFile("wg_cap.qvprojectile", &size);
	EXPECT_NE(bytes, nullptr);
	free(bytes);
	// The cap outlives this test, so it is saved here and put back before the results are checked.
	// An ASSERT placed in between could return early and leave later tests with the small cap.
	const u64 cap = modArchiveGetEntryCapBytes();
	// The 64 KiB pad alone puts the archive over this 32 KiB limit.
	modArchiveSetEntryCapBytes(32 * 1024);
	bytes = weaponGraphArchiveReadBytesFile("wg_cap.qvprojectile", &size);
	// Room for the 64 hex digits of a SHA-256 and the terminator.
	char hex[65];
	s32 digest = weaponGraphArchiveCanonicalSha256File("wg_cap.qvprojectile", hex);
	modArchiveSetEntryCapBytes(cap);
	EXPECT_EQ(bytes, nullptr);
	// size still held the first read's length, so a refused read has to reset it to 0.
	EXPECT_EQ(size, 0u);
	EXPECT_EQ(digest, -1);
	// Does nothing for the expected null, and releases the buffer if the read succeeded after all.
	free(bytes);
}
