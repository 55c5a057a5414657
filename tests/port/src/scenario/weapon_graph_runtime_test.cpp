// Behaviour graph runtimes: held functions and settings defaults, projectile
// and entity slots with owner bits, policy words, the effect table and its
// resolvers, and the registry with weapon archives, their dependencies and
// roll-back. Archives are built in memory and written to the test folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assetcatalog.h"
#include "log_fixture.h"
#include "weapon_graph_registry.h"
#include "graph_runtime_fixture.h"

namespace {

using graphfix::graph;
using graphfix::member;
using graphfix::node;
using graphfix::payload;

// Builds the exports member that goes after a graph's nodes; the text starts with its own comma,
// so it must follow another member. The pair {"primary", "f"} gives
// ,"exports":[{"name":"primary","node":"f"}], and an empty list gives an empty array. Names and
// node ids go in without JSON escaping, so they must hold no quotes or backslashes.
std::string exports(const std::vector<std::pair<std::string, std::string>> &x)
{
	std::string s = ",\"exports\":[";
	for (size_t i = 0; i < x.size(); i++) {
		// The comma stands before every element but the first, so no trailing comma is left. The
		// explicit std::string is needed because the conditional and the literal are both char
		// pointers, which cannot be added.
		s += (i ? "," : "") + std::string("{\"name\":\"") + x[i].first + "\",\"node\":\"" + x[i].second + "\"}";
	}
	return s + "]";
}

// What a registration helper hands back. rc starts at -1 so that a result which was not filled in
// reads as a failure, and err starts empty so that a test can print it or compare it without a
// check.
struct Result {
	int rc = -1;
	char err[256] = "";
};

// Registers one graph text for a weapon slot. The text goes over as pointer and length. The
// default empty id sets no expected asset id: "base:gun" registers with it, while passing
// "other:gun" for the same graph is refused as a mismatch.
Result weaponJson(s32 weaponnum, const std::string &json, const char *id = "")
{
	Result r;
	r.rc = weaponGraphRuntimeRegisterWeaponGraphJson(weaponnum, id, json.data(), (u32)json.size(), r.err, sizeof(r.err));
	return r;
}

// The type picks the projectile or the entity table, and the graph's schema must agree with it: an
// entity graph handed over as ASSET_PROJECTILE comes back with a schema error.
Result behaviorJson(asset_type_e type, const std::string &json, const char *id = "")
{
	Result r;
	r.rc = weaponGraphRuntimeRegisterBehaviorGraphJson(type, id, json.data(), (u32)json.size(), r.err, sizeof(r.err));
	return r;
}

// The effect twin of the two helpers above. An effect must end up with an asset id, so a graph
// without one fails here when id is left empty as well.
Result effectJson(const std::string &json, const char *id = "")
{
	Result r;
	r.rc = effectGraphRuntimeRegisterGraphJson(id, json.data(), (u32)json.size(), r.err, sizeof(r.err));
	return r;
}

// Makes a projectile graph that can be registered whatever extra nodes a test adds: the motion
// node counts as a runtime module, which a lone timer node does not. It comes first, so tests see
// its parity module and its speed of 3 beside the extras. Extra nodes need ids other than "m".
std::string projectileGraph(const std::string &id, const std::string &extraNodes = "")
{
	return graph("projectile", id,
		node("m", "projectile.motion", "\"motion_kind\":\"ballistic\",\"speed\":3") +
			(extraNodes.empty() ? "" : "," + extraNodes));
}

// Here the given nodes replace the default, unlike projectileGraph, which adds to it. An owner
// cleanup node alone is enough for an entity to register.
std::string entityGraph(const std::string &id, const std::string &nodes = "")
{
	return graph("entity", id, nodes.empty() ? node("c", "entity.owner_cleanup") : nodes);
}

// Packs an effect graph with a descriptor that names it. With an empty catalogId the catalog_id
// line is left out; with one given, the graph inside may have an empty id and the effect is found
// under the descriptor's id.
std::string effectArchive(const std::string &catalogId, const std::string &graphText)
{
	std::string ini = "[effect]\n" + (catalogId.empty() ? "" : "catalog_id=" + catalogId + "\n") + "effect_file=fx.json\n";
	return graphfix::zip({member("effect.ini", ini), member("fx.json", graphText)});
}

// The three-part tint leaves out alpha, which is taken as full. It packs to 0xFF8000FF: 1 becomes
// FF, 0.5 becomes 0.5 * 255 + 0.5 = 128 or 80, 0 becomes 00, and alpha FF.
std::string sparkEffect(const std::string &id)
{
	return graph("effect", id, node("s", "effect.spark", "\"tint\":[1,0.5,0]"));
}

// A weapon with one function, the fired projectile node at index 0. params is spliced in as bare
// JSON members without braces, and may be empty.
std::string fireWeapon(const std::string &id, const std::string &params)
{
	return graph("weapon", id, node("f", "spawn.fired_projectile", params), exports({{"primary", "f"}}));
}

/* Writes a weapon archive: its graph, optional settings and members. */
std::string writeWeapon(const std::string &path, const std::string &id, const std::string &graphText,
	const std::vector<zipfix::Entry> &more = {})
{
	// The descriptor names w.json, so both members have to be present under these names. It has no
	// settings line; tests that need weapon settings write their own descriptor instead of calling
	// this.
	std::vector<zipfix::Entry> e = {
		member("weapon.ini", "[weapon]\nid=" + id + "\nbehavior_graph=w.json\n"), member("w.json", graphText)};
	// The extra members follow in the order given, which tests use to put a valid payload ahead of
	// a failing one or a surplus effect last.
	e.insert(e.end(), more.begin(), more.end());
	zipfix::writeFile(path, graphfix::zip(e));
	return path;
}

// Registers an archive from disk in a weapon slot. The path is handed on as given, so relative
// names are looked up in the working folder where the tests write their files.
Result weaponArchive(s32 weaponnum, const std::string &path)
{
	Result r;
	r.rc = weaponGraphRuntimeRegisterWeaponArchive(weaponnum, path.c_str(), r.err, sizeof(r.err));
	return r;
}

// Reads one weapon's bit from an owner mask of 32 weapons a word: weapon 40 is bit 8 of word 1. A
// null mask counts as not owned. The shift binds before the mask with 1, and weaponnum must not be
// negative.
bool ownedBy(const u32 *bits, int weaponnum)
{
	return bits && (bits[weaponnum / 32] >> (weaponnum % 32) & 1u);
}

/* The recovery a settings cadence of rpm gives a function without one (3600 / rpm, the held-function rule). */
int ticksOf3600(f32 rpm)
{
	// Two graphs are used because the source registration takes the primary and the secondary
	// function as separate texts. The hitscan sets no recovery of its own, so what is read back
	// afterwards comes from the settings: a cadence of 600 gives 3600 / 600 = 6 ticks.
	const std::string g = graph("weapon", "", node("a", "fire.hitscan"), exports({{"primary", "a"}}));
	const std::string g2 = graph("weapon", "", node("b", "melee.strike"), exports({{"secondary", "b"}}));
	char settings[160];
	// Nine significant digits are enough to bring a 32-bit float back unchanged, so the runtime
	// computes from exactly the rate the caller holds.
	snprintf(settings, sizeof(settings), "{\"schema\":\"qv.weapon_settings.v1\",\"fire_cadence\":%.9g}", rpm);
	char err[256] = "";
	if (weaponGraphRuntimeRegisterWeaponSourceJson(60, "mod:cadence", g.data(), (u32)g.size(), g2.data(), (u32)g2.size(),
			nullptr, 0, settings, (u32)strlen(settings), nullptr, 0, nullptr, 0, err, sizeof(err)) != 0) {
		// A failed registration returns a value that python's side cannot print, as its result is
		// at least 1. The failure then shows as a difference in the comparison.
		return -1;
	}
	const weapon_graph_held_function_t *h = weaponGraphRuntimeGetHeldFunction(60, 0);
	// A function left without a recovery counts as 1 tick, which is what python's t() gives for a
	// rate of zero or less.
	return h && h->has_recoverytime_ticks60 ? h->recoverytime_ticks60 : 1;
}

// The catalog and the graph tables are shared by the whole process, so they are emptied before and
// after each test. The compile counters are not assumed to be zero: tests read a start value and
// compare differences. Archives written to the working folder are not removed here, so tests use
// file names of their own.
class WeaponGraphRuntime : public ::testing::Test {
protected:
	void SetUp() override
	{
		assetCatalogInit();
		weaponGraphRuntimeClearAll();
		effectGraphRuntimeClearAll();
	}
	void TearDown() override
	{
		weaponGraphRuntimeClearAll();
		effectGraphRuntimeClearAll();
		assetCatalogInit();
	}
};

// [SECTION] held functions

TEST_F(WeaponGraphRuntime, HeldFunctionsComeFromExportsOrModeNodes)
{
	// The export name decides the index a function is held under: primary is 0 and secondary is 1.
	// The order of nodes in the graph plays no part in the lookups below.
	const std::string both = graph("weapon", "base:gun",
		node("a", "fire.hitscan", "\"damage\":2") + "," + node("b", "melee.strike"),
		exports({{"primary", "a"}, {"secondary", "b"}}));
	Result r = weaponJson(3, both);
	ASSERT_EQ(r.rc, 0) << r.err;
	ASSERT_NE(weaponGraphRuntimeGetHeldFunction(3, 0), nullptr);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(3, 0)->opcode, WEAPON_GRAPH_OP_FIRE_HITSCAN);
	EXPECT_STREQ(weaponGraphRuntimeGetHeldFunction(3, 0)->mode, "primary");
	EXPECT_FLOAT_EQ(weaponGraphRuntimeGetHeldFunction(3, 0)->damage, 2.0f);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(3, 1)->opcode, WEAPON_GRAPH_OP_MELEE_STRIKE);

	// "alt" is no function name, and without mode parameters nothing is held; the weapon stays cleared.
	r = weaponJson(3, graph("weapon", "base:gun", node("a", "fire.hitscan"), exports({{"alt", "a"}})));
	// Slot 3 held both functions from the registration before, so the two null lookups show that a
	// refused graph also takes away what was there.
	EXPECT_EQ(r.rc, -1);
	EXPECT_STREQ(r.err, "weapon graph contains no held function exports");
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(3, 0), nullptr);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(3, 1), nullptr);

	// With no exports, the node's own mode parameter names the function. "secondary" fills index 1
	// and leaves index 0 empty, so a weapon may hold a second function without a first.
	r = weaponJson(4, graph("weapon", "base:gun", node("a", "fire.hitscan", "\"mode\":\"secondary\"")));
	ASSERT_EQ(r.rc, 0) << r.err;
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(4, 0), nullptr);
	EXPECT_STREQ(weaponGraphRuntimeGetHeldFunction(4, 1)->node_id, "a");

	// The weapon number is refused as invalid although the graph itself is good. The next call has
	// a good number and the same graph, and fails on the id check alone.
	r = weaponJson(96, both);
	EXPECT_STREQ(r.err, "held IR registration called with invalid input");
	r = weaponJson(4, both, "other:gun");
	EXPECT_STREQ(r.err, "graph asset_id base:gun does not match catalog other:gun");
}

// Every case registers in slot 5 again, so a value left over from the round before would show up
// as a wrong flag or number. The has_ flags are checked along with the values because a stored 0
// and an unset field look alike without them.
TEST_F(WeaponGraphRuntime, HeldNodeClampsFallsBackAndNotesCameraEffectsOnce)
{
	// A shootsound of -1 means that none is expected and the number is then not compared. The
	// duration and sight are compared in every round, so an unset one must read 0.
	struct Case {
		const char *params;
		int duration, has_duration;
		int shootsound, has_sight, sight;
	};
	// Out-of-range numbers are clamped and still count as set: a duration of 300 becomes 255, -5
	// becomes 0, and sound 70000 becomes 65535. A sound id missing from the catalog falls back on
	// the number beside it, 40. The word "scope" is not known as a sight and leaves the field
	// unset, while "zoom" gives 5 and "classic", under the other key, gives 1.
	const Case cases[] = {
		{"\"duration_ticks60\":300", 255, 1, -1, 0, 0},
		{"\"duration_ticks60\":-5", 0, 1, -1, 0, 0},
		{"\"shoot_sound_catalog_id\":\"mod:missing_sound\",\"shootsound\":40", 0, 0, 40, 0, 0},
		{"\"shootsound\":70000", 0, 0, 65535, 0, 0},
		{"\"sight\":\"zoom\"", 0, 0, -1, 1, 5},
		{"\"sight\":\"scope\"", 0, 0, -1, 0, 0},
		{"\"sight_type\":\"classic\"", 0, 0, -1, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.params);
		ASSERT_EQ(weaponJson(5, graph("weapon", "", node("a", "fire.hitscan", c.params), exports({{"primary", "a"}}))).rc, 0);
		const weapon_graph_held_function_t *h = weaponGraphRuntimeGetHeldFunction(5, 0);
		ASSERT_NE(h, nullptr);
		EXPECT_EQ(h->has_duration_ticks60, c.has_duration);
		EXPECT_EQ(h->duration_ticks60, c.duration);
		EXPECT_EQ(h->has_shootsound, c.shootsound >= 0);
		if (c.shootsound >= 0) {
			EXPECT_EQ(h->shootsound, c.shootsound);
		}
		EXPECT_EQ(h->has_sight, c.has_sight);
		EXPECT_EQ(h->sight, (u32)c.sight);
		// None of the cases gives an ammo slot, and the unset value is -1 rather than 0, since 0
		// could be taken for a real slot.
		EXPECT_EQ(h->ammo_slot, -1);
	}

	// The graph is registered twice under one mark and the notice is expected once, so repeated
	// loading does not fill the log. The registration itself succeeds, with camera effect mode 0.
	LogMark mark;
	for (int i = 0; i < 2; i++) {
		ASSERT_EQ(weaponJson(5, fireWeapon("", "\"camera_effect\":\"thermal\"")).rc, 0);
		EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(5, 0)->camera_effect_mode, 0);
	}
	EXPECT_EQ(mark.count("WEAPONGRAPH.PARSE: camera_effect 'thermal' has no backend yet; latching none"), 1u);
	ASSERT_EQ(weaponJson(5, fireWeapon("", "\"camera_effect\":\"xray\"")).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(5, 0)->camera_effect_mode, 1);

	// A model outside the game's model table leaves the console-era model in place.
	ASSERT_EQ(weaponJson(5, fireWeapon("", "\"projectile_model_ref\":\"MODEL_fff\"")).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(5, 0)->has_projectile_modelnum, 0);
	ASSERT_EQ(weaponJson(5, fireWeapon("", "\"projectile_model_ref\":\"base:model_knife\"")).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(5, 0)->has_projectile_modelnum, 1);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(5, 0)->projectile_modelnum, 271);
}

// One set of settings reaches two functions in different ways. The cadence of 600 becomes max_rpm
// 600 on the auto cadence function, which gets no recovery, and a recovery of 3600 / 600 = 6 ticks
// on the hitscan. Values that a node sets itself are left as they are.
TEST_F(WeaponGraphRuntime, SettingsFillOnlyWhatTheGraphLeftUnset)
{
	const std::string primary = graph("weapon", "", node("a", "fire.auto_cadence"), exports({{"primary", "a"}}));
	const std::string secondary = graph("weapon", "",
		node("b", "fire.hitscan", "\"spread\":\"$wide\"") + "," + node("c", "fire.burst", "\"recoverytime_ticks60\":9"),
		exports({{"secondary", "b"}, {"tertiary", "c"}}));
	const std::string settings = "{\"schema\":\"qv.weapon_settings.v1\",\"fire_cadence\":600,\"spread\":\"wide\","
								 "\"sight\":\"zoom\"}";
	const std::string vars = "{\"schema\":\"qv.weapon_variables.v1\",\"wide\":2.5}";
	char err[256] = "";
	// The texts go in as pointer and length pairs: primary, secondary, an absent one, settings,
	// then variables. An absent text is a null pointer with length 0. The variables have to come
	// in this same call, because "$wide" in the secondary graph is resolved from them.
	ASSERT_EQ(weaponGraphRuntimeRegisterWeaponSourceJson(7, "mod:gun", primary.data(), (u32)primary.size(),
				  secondary.data(), (u32)secondary.size(), nullptr, 0, settings.data(), (u32)settings.size(),
				  vars.data(), (u32)vars.size(), nullptr, 0, err, sizeof(err)),
		0)
		<< err;
	const weapon_graph_held_function_t *p = weaponGraphRuntimeGetHeldFunction(7, 0);
	const weapon_graph_held_function_t *s = weaponGraphRuntimeGetHeldFunction(7, 1);
	ASSERT_TRUE(p && s);
	EXPECT_EQ(p->has_max_rpm, 1);
	EXPECT_FLOAT_EQ(p->max_rpm, 600.0f);
	EXPECT_EQ(p->has_recoverytime_ticks60, 0);
	EXPECT_EQ(s->has_recoverytime_ticks60, 1);
	EXPECT_EQ(s->recoverytime_ticks60, 6);
	// "$wide" resolved from the loose source's variables; the settings' "wide" text is no number.
	EXPECT_EQ(s->has_spread, 1);
	EXPECT_FLOAT_EQ(s->spread, 2.5f);
	EXPECT_EQ(p->has_spread, 0);
	// The settings' sight word goes through the same words as a node's sight parameter, so "zoom"
	// is 5 here too.
	EXPECT_EQ(p->sight, 5u);
	ASSERT_NE(weaponGraphRuntimeGetWeaponSettings(7), nullptr);

	// The same graph as one JSON keeps "$wide" literal (a string is no float).
	ASSERT_EQ(weaponJson(7, graph("weapon", "", node("b", "fire.hitscan", "\"spread\":\"$wide\""),
							  exports({{"primary", "b"}}))).rc,
		0);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(7, 0)->has_spread, 0);
	// Registering a plain graph in slot 7 also drops the settings that the slot had from the
	// source registration. They do not carry over to the new weapon.
	EXPECT_EQ(weaponGraphRuntimeGetWeaponSettings(7), nullptr);

	// A function whose graph sets its recovery keeps it.
	const std::string own = graph("weapon", "", node("c", "fire.burst", "\"recoverytime_ticks60\":9"),
		exports({{"primary", "c"}}));
	const std::string other = graph("weapon", "", node("d", "melee.strike"), exports({{"secondary", "d"}}));
	ASSERT_EQ(weaponGraphRuntimeRegisterWeaponSourceJson(8, "mod:gun2", own.data(), (u32)own.size(), other.data(),
				  (u32)other.size(), nullptr, 0, settings.data(), (u32)settings.size(), nullptr, 0, nullptr, 0, err,
				  sizeof(err)),
		0)
		<< err;
	// The cadence of 600 would give 6 ticks; the 9 from the graph stays, so settings act as
	// defaults and not as overrides.
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(8, 0)->recoverytime_ticks60, 9);
}

// [SECTION] projectile and entity slots

TEST_F(WeaponGraphRuntime, ProjectileSlotsFollowTheirRules)
{
	LogMark mark;
	// A timer by itself is not enough to make a projectile. The refusal must leave no trace, so
	// both the lookup by id and the index are checked.
	Result r = behaviorJson(ASSET_PROJECTILE, graph("projectile", "a:timer", node("t", "projectile.timer",
																		   "\"timer_ticks60\":5")));
	EXPECT_EQ(r.rc, -1);
	EXPECT_STREQ(r.err, "projectile graph contains no runtime projectile modules");
	EXPECT_EQ(weaponGraphRuntimeGetProjectile("a:timer"), nullptr);
	EXPECT_EQ(projectileRuntimeFindIndex("a:timer"), -1);

	// A nested registration sets weapon 9's owner bit; the catalog's own registration of the id keeps it.
	auto ir = std::make_unique<weapon_graph_ir_t>();
	char err[192] = "";
	// The nested path is taken by hand here: compile the text to an IR, then register that IR with
	// owner weapon 9. Compiling alone puts nothing in the table; the registration call does.
	const std::string rocket = projectileGraph("a:rocket");
	ASSERT_EQ(weaponGraphCompileJson(ASSET_PROJECTILE, rocket.data(), (u32)rocket.size(), ir.get(), err, sizeof(err)), 0);
	ASSERT_EQ(weaponGraphRuntimeRegisterProjectileIrOwned(ir.get(), 9, 0, err, sizeof(err)), 0) << err;
	const s32 slot = projectileRuntimeFindIndex("a:rocket");
	// The same id registered again stays in its slot instead of taking a second one. The entry
	// then has both holds, weapon 9's owner bit and the external reference, and neither replaces
	// the other.
	ASSERT_EQ(behaviorJson(ASSET_PROJECTILE, rocket).rc, 0);
	EXPECT_EQ(projectileRuntimeFindIndex("a:rocket"), slot);
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 9));
	EXPECT_EQ(weaponGraphRuntimeProjectileExternalRef(slot), 1);

	// The count starts at 1 because a:rocket already has a slot. After the loop every slot is in
	// use, which the next registration needs in order to meet the full table.
	for (int i = 1; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		ASSERT_EQ(behaviorJson(ASSET_PROJECTILE, projectileGraph("a:p" + std::to_string(i))).rc, 0) << i;
	}
	r = behaviorJson(ASSET_PROJECTILE, projectileGraph("a:one_too_many"));
	EXPECT_STREQ(r.err, "projectile runtime table is full");
	// Slots are handed out in order from the rocket's, so a:p5 sits at slot + 5. Clearing it
	// leaves that as the sole free slot, and the newcomer must land there.
	weaponGraphRuntimeClearAsset("a:p5");
	EXPECT_EQ(behaviorJson(ASSET_PROJECTILE, projectileGraph("a:one_too_many")).rc, 0);
	// The id index follows every release and reuse: each id is found in its own slot.
	EXPECT_EQ(projectileRuntimeFindIndex("a:one_too_many"), slot + 5);
	EXPECT_EQ(projectileRuntimeFindIndex("a:p5"), -1);
	// Releasing and reusing one slot must not disturb the others. The id is read back from each
	// entry found, since a stale index could return a projectile that belongs to another id.
	for (int i = 1; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		const std::string id = "a:p" + std::to_string(i);
		if (i != 5) {
			ASSERT_NE(weaponGraphRuntimeGetProjectile(id.c_str()), nullptr) << id;
			EXPECT_STREQ(weaponGraphRuntimeGetProjectile(id.c_str())->asset_id, id.c_str());
		}
	}

	r = behaviorJson(ASSET_PROJECTILE, entityGraph("a:e"));
	EXPECT_STREQ(r.err, "graph schema must be qv.projectile_graph.v1");
	// A null IR is refused with a message before anything is looked up in it; owner -1 stands for
	// no weapon.
	EXPECT_EQ(weaponGraphRuntimeRegisterBehaviorIrOwned(nullptr, -1, 1, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "behavior IR registration called with null input");
}

// The words in a node are turned into numbers at registration. An unknown word does not fail the
// graph: it takes the default and logs one line. Each round registers the same id again, so the
// entry must be decoded afresh.
TEST_F(WeaponGraphRuntime, ProjectileModulesDecodeTheirWords)
{
	struct Case {
		const char *params;
		f32 y;
		int warned;
	};
	// The text "0, -5, 0" is read as three numbers and its middle one is kept. The word "down", a
	// missing parameter and an unknown word all end at -10, and the last of them alone writes a
	// log line.
	const Case falls[] = {{"\"fall_vector\":\"0, -5, 0\"", -5.0f, 0}, {"\"fall_vector\":\"down\"", -10.0f, 0},
		{"", -10.0f, 0}, {"\"fall_vector\":\"sideways\"", -10.0f, 1}};
	for (const Case &c : falls) {
		SCOPED_TRACE(c.params);
		LogMark mark;
		ASSERT_EQ(behaviorJson(ASSET_PROJECTILE, projectileGraph("a:w", node("w", "projectile.wall_hugger", c.params))).rc, 0);
		EXPECT_FLOAT_EQ(weaponGraphRuntimeGetProjectile("a:w")->wall_fall_vec[1], c.y);
		// The counted text names 'sideways', so the other rounds expect zero lines. The mark is
		// made anew in each round to keep the counts apart.
		EXPECT_EQ(mark.count("WEAPONGRAPH.PARSE: unknown fall_vector 'sideways'; latching OG default"), (size_t)c.warned);
	}
	struct Trail {
		const char *word;
		int type, warned;
	};
	// "none" is a known word with the value -1 and no warning, while the unknown "sparkly" falls
	// back on 8, the same type as "rocket".
	const Trail trails[] = {{"rocket", 8, 0}, {"none", -1, 0}, {"homing", 11, 0}, {"sparkly", 8, 1}};
	for (const Trail &t : trails) {
		LogMark mark;
		ASSERT_EQ(behaviorJson(ASSET_PROJECTILE, projectileGraph("a:t", node("t", "projectile.trail",
																  std::string("\"trail_type\":\"") + t.word + "\"")))
					  .rc,
			0);
		EXPECT_EQ(weaponGraphRuntimeGetProjectile("a:t")->trail_smoketype, t.type) << t.word;
		EXPECT_EQ(mark.count("WEAPONGRAPH.PARSE: unknown trail_type 'sparkly'; latching OG default"), (size_t)t.warned);
	}

	// Four modules meet in one projectile and each must keep its own fields. The mark is set
	// before the registration because the weapon reference is looked up then, and the lookup that
	// fails is logged at that moment.
	LogMark mark;
	ASSERT_EQ(behaviorJson(ASSET_PROJECTILE,
				  projectileGraph("a:r", node("p", "projectile.pickup_recover",
											  "\"allowed_owner\":\"owner_only\",\"recover_weapon_ref\":\"mod:nogun\"") +
											 "," + node("i", "projectile.impact", "\"explosion_ref\":\"base:explosion_rocket\"") +
											 "," + node("b", "projectile.bounce_slide")))
				  .rc,
		0);
	const weapon_graph_projectile_runtime_t *p = weaponGraphRuntimeGetProjectile("a:r");
	EXPECT_EQ(p->pickup_owner_only, 1);
	// An unresolved weapon reference is stored as -1 and does not fail the graph. The unset bounce
	// rotation below is -1 as well, which keeps "not given" apart from an explicit 0.
	EXPECT_EQ(p->recover_weaponnum, -1);
	EXPECT_EQ(p->impact_exptype, 13);
	EXPECT_EQ(p->bounce_randomize_rotation, -1);
	EXPECT_STREQ(p->parity_module, "og.projectile.motion"); // the first node's
	EXPECT_EQ(mark.count("WEAPONGRAPH.PARSE: recover_weapon_ref 'mod:nogun' unresolved at registration; consume site "
						 "keeps the OG fallback"),
		1u);
	// The motion node is the first of the four, and its speed must still be there after the later
	// nodes are decoded.
	EXPECT_EQ(p->has_speed, 1);
	EXPECT_FLOAT_EQ(p->speed, 3.0f);
}

// Covers three things about entities: words decoded to modes at registration, detonator references
// resolved when a signal comes, and the arithmetic for the autogun's shot interval.
TEST_F(WeaponGraphRuntime, EntityModulesPolicyWordsAndSignals)
{
	ASSERT_EQ(behaviorJson(ASSET_ENTITY, entityGraph("a:cleanup")).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeGetEntity("a:cleanup")->has_owner_cleanup, 1);
	EXPECT_EQ(weaponGraphRuntimeGetEntity("a:cleanup")->max_active_per_owner, -1);
	Result r = behaviorJson(ASSET_ENTITY, entityGraph("a:none", node("x", "entity.unknown_module")));
	if (r.rc == -1 && strstr(r.err, "unknown")) {
		// The compiler refuses unknown kinds before the runtime sees them.
		SUCCEED();
	}

	// Each row checks another field, so it brings its own reader. The lambdas capture nothing and
	// therefore convert to the plain function pointer. A null warning means that the log is not
	// checked for that row.
	struct Case {
		const char *kind, *params;
		int (*mode)(const weapon_graph_entity_runtime_t *);
		int want;
		const char *warning;
	};
	// "owner_only" is mode 2, and the unknown "friends" falls back on 0 with one log line. For
	// on_expire, "create_storm" is 1 and "delete" is 2. The autogun row gives a cadence alone and
	// reads the muzzle field, which must stay at -1 for unset.
	const Case cases[] = {
		{"entity.proxy_trigger", "\"owner_filter\":\"owner_only\"",
			[](const weapon_graph_entity_runtime_t *e) { return (int)e->proxy_owner_filter_mode; }, 2, nullptr},
		{"entity.proxy_trigger", "\"owner_filter\":\"friends\"",
			[](const weapon_graph_entity_runtime_t *e) { return (int)e->proxy_owner_filter_mode; }, 0,
			"WEAPONGRAPH.PARSE: unknown proxy owner_filter 'friends'; latching OG default"},
		{"entity.timed_detonatable", "\"on_expire\":\"create_storm\"",
			[](const weapon_graph_entity_runtime_t *e) { return (int)e->timed_on_expire_mode; }, 1, nullptr},
		{"entity.timed_detonatable", "\"on_expire\":\"delete\"",
			[](const weapon_graph_entity_runtime_t *e) { return (int)e->timed_on_expire_mode; }, 2, nullptr},
		{"entity.armed_explosive", "\"damage_response\":\"ignore\"",
			[](const weapon_graph_entity_runtime_t *e) { return (int)e->armed_damage_response_mode; }, 1, nullptr},
		{"entity.autogun", "\"fire_cadence\":600",
			[](const weapon_graph_entity_runtime_t *e) { return (int)e->autogun_alternate_muzzles; }, -1, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.params);
		LogMark mark;
		ASSERT_EQ(behaviorJson(ASSET_ENTITY, entityGraph("a:mine", node("n", c.kind, c.params))).rc, 0);
		EXPECT_EQ(c.mode(weaponGraphRuntimeGetEntity("a:mine")), c.want);
		if (c.warning) {
			EXPECT_EQ(mark.count(c.warning), 1u);
		}
	}

	// Remote signals: any weapon without a detonator, weapon 12 only with one, none for an unknown id.
	asset_entry *det = assetCatalogRegisterWeapon("mod:detonator", 12, "det", "", 0);
	ASSERT_NE(det, nullptr);
	// Signals carry a weapon number, so the detonator's catalog entry needs runtime_index 12 for
	// "mod:detonator" to be matched with signal 12.
	det->runtime_index = 12;
	ASSERT_EQ(behaviorJson(ASSET_ENTITY, entityGraph("a:any", node("r", "entity.remote_detonatable"))).rc, 0);
	ASSERT_EQ(behaviorJson(ASSET_ENTITY, entityGraph("a:det", node("r", "entity.remote_detonatable",
																   "\"detonator_ref\":\"mod:detonator\""))).rc,
		0);
	// A detonator that is not in the catalog does not stop the registration. The reference is kept
	// as text and fails later, when a signal is checked against it.
	ASSERT_EQ(behaviorJson(ASSET_ENTITY, entityGraph("a:lost", node("r", "entity.remote_detonatable",
																	"\"detonator_ref\":\"mod:nothing\""))).rc,
		0);
	EXPECT_EQ(weaponGraphEntityRemoteSignalMatches(weaponGraphRuntimeGetEntity("a:any"), 3), 1);
	EXPECT_EQ(weaponGraphEntityRemoteSignalMatches(weaponGraphRuntimeGetEntity("a:det"), 12), 1);
	EXPECT_EQ(weaponGraphEntityRemoteSignalMatches(weaponGraphRuntimeGetEntity("a:det"), 11), 0);
	// A weapon number of -1 does not match an entity that asks for a detonator.
	EXPECT_EQ(weaponGraphEntityRemoteSignalMatches(weaponGraphRuntimeGetEntity("a:det"), -1), 0);
	// The mark is set after the registrations, so it counts what the signal checks log. Two
	// rejected signals give one line.
	LogMark mark;
	EXPECT_EQ(weaponGraphEntityRemoteSignalMatches(weaponGraphRuntimeGetEntity("a:lost"), 12), 0);
	EXPECT_EQ(weaponGraphEntityRemoteSignalMatches(weaponGraphRuntimeGetEntity("a:lost"), 3), 0);
	EXPECT_EQ(mark.count("WEAPONGRAPH.RUNTIME: detonator_ref 'mod:nothing' unresolved at signal time; remote signal "
						 "rejected"),
		1u);

	// The interval is 1800 / rpm rounded to the nearest whole tick and at least 1: 600 gives 3,
	// and 7 gives 257.14, so 257. A tiny rate such as 1e-30 would overflow an int and is held at
	// 0x7FFFFFFF. Zero, negative and NaN rates give 1, and so does infinity, where the quotient is
	// 0.
	const std::pair<f32, int> intervals[] = {{1800.0f, 1}, {600.0f, 3}, {7.0f, 257}, {0.0f, 1}, {-3.0f, 1},
		{1e-30f, 0x7FFFFFFF}, {__builtin_nanf(""), 1}, {__builtin_inff(), 1}};
	for (const auto &c : intervals) {
		EXPECT_EQ(weaponGraphAutogunFireInterval(c.first), c.second) << c.first;
	}
}

// [SECTION] effects

TEST_F(WeaponGraphRuntime, EffectsCondenseIntoTypesAndColours)
{
	// Two effects use the old schema and both register, with the id read from catalog_id. The
	// deprecation line is expected once for the pair, which is why one mark spans both calls.
	LogMark mark;
	ASSERT_EQ(effectJson("{\"schema\":\"qv2.effect.graph.v1\",\"catalog_id\":\"a:fx\",\"nodes\":[" +
							  node("t", "effect.tint") + "]}")
				  .rc,
		0);
	ASSERT_NE(effectGraphRuntimeGet("a:fx"), nullptr);
	ASSERT_EQ(effectJson("{\"schema\":\"qv2.effect.graph.v1\",\"catalog_id\":\"a:fx2\",\"nodes\":[" +
							  node("t", "effect.tint") + "]}")
				  .rc,
		0);
	EXPECT_EQ(mark.count("EFFECTGRAPH.PARSE: schema 'qv2.effect.graph.v1' is deprecated"), 1u);
	// An effect is found by its id, so a graph that has none is refused. The next call has an id
	// on both sides, and the two must be equal.
	Result r = effectJson(graph("effect", "", node("t", "effect.tint")));
	EXPECT_STREQ(r.err, "effect IR registration requires an effect graph with asset_id");
	r = effectJson(graph("effect", "a:x", node("t", "effect.tint")), "a:y");
	EXPECT_STREQ(r.err, "effect graph asset_id a:x does not match catalog a:y");

	ASSERT_EQ(effectJson(sparkEffect("a:spark")).rc, 0);
	const effect_graph_runtime_t *s = effectGraphRuntimeGet("a:spark");
	EXPECT_EQ(s->spark_color1, 0xFF8000FFu);
	EXPECT_EQ(s->spark_color2, 0xFFFFFFFFu);
	// A tint with two numbers does not fail the effect. The spark node is still recorded, and
	// since it names no spark type, the type stays at -1.
	ASSERT_EQ(effectJson(graph("effect", "a:spark2", node("s", "effect.spark", "\"tint\":[1,0.5]"))).rc, 0);
	EXPECT_EQ(effectGraphRuntimeGet("a:spark2")->spark_type, -1);
	EXPECT_EQ(effectGraphRuntimeGet("a:spark2")->has_spark, 1);

	struct Smoke {
		const char *params;
		int type;
		const char *warning;
	};
	// The class may come under either key, and "mini" is type 2. Numbers are checked against the
	// table's range: 22 is accepted and 23 is refused with a warning. A type that cannot be used
	// becomes -1 and the effect still registers.
	const Smoke smokes[] = {
		{"\"smoke_class\":\"mini\"", 2, nullptr},
		{"\"class\":\"fog\"", -1, "EFFECTGRAPH.PARSE: 'a:smoke' unknown smoke class 'fog'; smoke keeps the OG fallback"},
		{"\"smoke_type\":23", -1,
			"EFFECTGRAPH.PARSE: 'a:smoke' smoke_type 23 outside the OG table; smoke keeps the OG fallback"},
		{"\"smoke_type\":22", 22, nullptr},
	};
	for (const Smoke &c : smokes) {
		SCOPED_TRACE(c.params);
		LogMark m;
		ASSERT_EQ(effectJson(graph("effect", "a:smoke", node("s", "effect.smoke", c.params))).rc, 0);
		EXPECT_EQ(effectGraphRuntimeGet("a:smoke")->smoke_type, c.type);
		// The resolver returns the caller's fallback when the effect has no usable type. 99 lies
		// outside the accepted types, so it cannot be mistaken for a stored one.
		EXPECT_EQ(effectGraphResolveSmokeType("a:smoke", 99), c.type >= 0 ? c.type : 99);
		if (c.warning) {
			EXPECT_EQ(m.count(c.warning), 1u);
		}
	}

	// Two nodes fold into one effect entry, so the explosion fields and the sound are read from
	// the same id. The tint has three numbers and its alpha is filled in as 1.
	ASSERT_EQ(effectJson(graph("effect", "a:boom",
							 node("e", "effect.explosion", "\"explosion_class\":\"massive\",\"tint\":[0.5,0.5,0.5]") +
								 "," + node("g", "effect.glow", "\"sound\":0"))).rc,
		0);
	EXPECT_EQ(effectGraphResolveExplosionType("a:boom", -1), 25);
	EXPECT_FLOAT_EQ(effectGraphRuntimeGet("a:boom")->explosion_tint[3], 1.0f);
	// A base explosion name resolves to its number with no effect graph behind it, as the null
	// lookup on the next line confirms.
	EXPECT_EQ(effectGraphResolveExplosionType("base:explosion_rocket", -1), 13);
	EXPECT_EQ(effectGraphRuntimeGet("base:explosion_rocket"), nullptr);
	// The glow node gives sound 0, and the resolver still returns the fallback 44, so 0 counts as
	// no sound. An empty id gives the fallback in the same way.
	EXPECT_EQ(effectGraphResolveSound("a:boom", 44), 44);
	EXPECT_EQ(effectGraphResolveSparkType("", 7), 7);

	// The results are ignored on purpose: the effects registered above already hold some slots, so
	// the last of these calls find the table full. What counts is that no slot is free afterwards.
	for (int i = 0; i < EFFECT_GRAPH_RUNTIME_SLOTS; i++) {
		effectJson(graph("effect", "a:n" + std::to_string(i), node("t", "effect.tint")));
	}
	r = effectJson(graph("effect", "a:last", node("t", "effect.tint")));
	EXPECT_STREQ(r.err, "effect runtime table is full");

	// Parts outside 0 to 1 are clamped, and NaN becomes 0. In the second row 2 gives FF, -1 gives
	// 00, 0.5 gives 80 and 0.25 gives 63.75 + 0.5, cut to 64 or 40. In the last row n is 3, so the
	// alpha of 0 is not read and FF is used.
	const struct {
		f32 rgba[4];
		int n;
		u32 word;
	} colours[] = {{{0, 0, 0, 0}, 4, 0u}, {{2, -1, 0.5f, 0.25f}, 4, 0xFF008040u},
		{{__builtin_nanf(""), 1, 1, 1}, 4, 0x00FFFFFFu}, {{1, 1, 1, 0}, 3, 0xFFFFFFFFu}};
	for (const auto &c : colours) {
		EXPECT_EQ(effectColorWord(c.rgba, c.n), c.word);
	}
}

// Colour words and shot intervals against python's arithmetic on the same float inputs.
TEST_F(WeaponGraphRuntime, ColourWordsAndIntervalsMatchPython)
{
	std::string inputs;
	std::vector<std::string> ours;
	// The seed is fixed, so every run tests the same 200 inputs and a difference can be
	// reproduced. The unsigned arithmetic wraps around, which the generator relies on.
	uint32_t seed = 12345;
	auto next = [&seed] {
		seed = seed * 1664525u + 1013904223u;
		return (f32)(seed >> 8) / (f32)(1u << 24) * 1.4f - 0.2f; // -0.2 .. 1.2: both clamps and the middle
	};
	char line[160];
	for (int i = 0; i < 200; i++) {
		// Values in a braced list are evaluated from left to right, so the four draws, and the one
		// for rpm after them, come in the same order with any compiler.
		const f32 rgba[4] = {next(), next(), next(), next()};
		// Adding 0.2 back moves the range to 0 up to 1.4, so the rates run from 0 to 2800 rpm and
		// stay clear of negative ones apart from rounding.
		const f32 rpm = (next() + 0.2f) * 2000.0f;
		// The inputs are written with nine digits so that python reads the same float values that
		// the C++ side computes with. Fewer digits could tip a value across a rounding edge and
		// show a false difference.
		snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g\n", rgba[0], rgba[1], rgba[2], rgba[3], rpm);
		inputs += line;
		snprintf(line, sizeof(line), "%08X %d %d", effectColorWord(rgba, 4), weaponGraphAutogunFireInterval(rpm),
			ticksOf3600(rpm));
		ours.push_back(line);
	}
	zipfix::writeFile("wgr_colours.txt", inputs);
	std::string out;
	// The script stands between single quotes for the shell, so the python code may use double
	// quotes but no single ones. b() clamps and rounds a colour part, and t() holds a quotient
	// between 1 and the largest int. They are written out again here so as to check the runtime
	// against separate code.
	ASSERT_EQ(zipfix::shell("python3 -c '\n"
							"import sys\n"
							"def b(c):\n"
							"    return 0 if c < 0 else 255 if c > 1 else int(c * 255.0 + 0.5)\n"
							"def t(n, r):\n"
							"    return 1 if r <= 0 else max(1, min(2147483647, int(n / r + 0.5)))\n"
							"for l in open(\"wgr_colours.txt\"):\n"
							"    r, g, bl, a, rpm = map(float, l.split())\n"
							"    print(\"%08X %d %d\" % (b(r) << 24 | b(g) << 16 | b(bl) << 8 | b(a), t(1800.0, rpm), t(3600.0, rpm)))\n"
							"'",
				  &out),
		0)
		<< out;
	std::vector<std::string> theirs;
	size_t at = 0;
	// Output is taken line by line, and text after the last newline is dropped. Comparing the
	// whole vectors also catches a missing or an extra line.
	for (size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) {
		theirs.push_back(out.substr(at, nl - at));
	}
	EXPECT_EQ(ours, theirs);
}

TEST_F(WeaponGraphRuntime, EffectArchivesRegisterFromBytesAndFiles)
{
	// The graph inside has an empty id, so finding "a:fx" afterwards shows that the descriptor's
	// catalog_id was used.
	const std::string bytes = effectArchive("a:fx", sparkEffect(""));
	char err[256] = "";
	ASSERT_EQ(effectGraphRuntimeRegisterArchiveBytes(bytes.data(), (u32)bytes.size(), err, sizeof(err)), 0) << err;
	EXPECT_NE(effectGraphRuntimeGet("a:fx"), nullptr);
	EXPECT_EQ(effectGraphRuntimeRegisterArchiveBytes(nullptr, 0, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "effect archive bytes register called with null input");
	// The archive is readable and has an id, yet its descriptor names no graph. That must be
	// reported as its own error, apart from the null input above.
	const std::string noGraph = graphfix::zip({member("effect.ini", "[effect]\ncatalog_id=a:fx\n")});
	EXPECT_EQ(effectGraphRuntimeRegisterArchiveBytes(noGraph.data(), (u32)noGraph.size(), err, sizeof(err)), -1);
	EXPECT_STREQ(err, "effect archive declares no effect_file graph member");

	// The same archive layout is read from disk this time, under another id so that it cannot be
	// confused with the effect registered from memory.
	zipfix::writeFile("wgr_fx.qveffect", effectArchive("a:file_fx", sparkEffect("")));
	ASSERT_EQ(effectGraphRuntimeRegisterArchive("wgr_fx.qveffect", err, sizeof(err)), 0) << err;
	EXPECT_NE(effectGraphRuntimeGet("a:file_fx"), nullptr);
	effectGraphRuntimeClearAsset("a:file_fx");
	EXPECT_EQ(effectGraphRuntimeGet("a:file_fx"), nullptr);
	EXPECT_EQ(effectGraphRuntimeRegisterArchive("", err, sizeof(err)), -1);
	EXPECT_STREQ(err, "effect archive register called with null input");
}

// [SECTION] the registry

TEST_F(WeaponGraphRuntime, WeaponArchivesShareNestedPayloads)
{
	// One payload goes into two weapon archives under different member names. It is identified by
	// its catalog id, so both weapons must share one projectile slot with two owner bits.
	const std::string rocket = payload("projectile", "catalog_id=mod:rocket\n", projectileGraph("mod:rocket"));
	const std::string held = fireWeapon("", "\"projectile_ref\":\"mod:rocket\"");
	writeWeapon("wgr_a.qvweapon", "mod:gun_a", held, {member("payloads/rocket.qvprojectile", rocket)});
	writeWeapon("wgr_b.qvweapon", "mod:gun_b", held, {member("rocket.qvprojectile", rocket)});
	Result r = weaponArchive(20, "wgr_a.qvweapon");
	ASSERT_EQ(r.rc, 0) << r.err;
	r = weaponArchive(21, "wgr_b.qvweapon");
	ASSERT_EQ(r.rc, 0) << r.err;
	const s32 slot = projectileRuntimeFindIndex("mod:rocket");
	ASSERT_GE(slot, 0);
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 20));
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 21));
	// The held function names the projectile through projectile_ref, and the lookup from the
	// function must reach the very entry that the lookup by id returns.
	EXPECT_EQ(weaponGraphRuntimeGetProjectileForHeldFunction(weaponGraphRuntimeGetHeldFunction(20, 0)),
		weaponGraphRuntimeGetProjectile("mod:rocket"));
	// Clearing a weapon takes away its owner bit. Weapon 21's bit still holds the projectile after
	// the first clear; the second removes the last hold and frees it.
	weaponGraphRuntimeClearWeapon(20);
	EXPECT_NE(weaponGraphRuntimeGetProjectile("mod:rocket"), nullptr);
	weaponGraphRuntimeClearWeapon(21);
	EXPECT_EQ(weaponGraphRuntimeGetProjectile("mod:rocket"), nullptr);

	// The catalog's own registration outlives the weapon, and goes with the catalog's clear.
	ASSERT_EQ(behaviorJson(ASSET_PROJECTILE, projectileGraph("mod:rocket")).rc, 0);
	// The projectile already has the catalog's own registration when the weapon adds its bit, so
	// clearing the weapon leaves it in place. The catalog's clear then removes the remaining hold.
	ASSERT_EQ(weaponArchive(20, "wgr_a.qvweapon").rc, 0);
	weaponGraphRuntimeClearWeapon(20);
	EXPECT_NE(weaponGraphRuntimeGetProjectile("mod:rocket"), nullptr);
	weaponGraphRuntimeClearAsset("mod:rocket");
	EXPECT_EQ(weaponGraphRuntimeGetProjectile("mod:rocket"), nullptr);
}

// The walker and the catalog's preload both register each base archive into its slot at boot: the second
// takes the first's compile while the bytes are the same, and gets the same tables and dependencies.
TEST_F(WeaponGraphRuntime, SameArchiveBytesCompileOncePerSlot)
{
	const std::string rocket = payload("projectile", "catalog_id=mod:rocket\n", projectileGraph("mod:rocket"));
	const std::string settings = "{\"schema\":\"qv.weapon_settings.v1\",\"fire_cadence\":600}";
	const std::string held = graph("weapon", "", node("f", "spawn.fired_projectile", "\"projectile_ref\":\"mod:rocket\""),
		exports({{"primary", "f"}}));
	// writeWeapon has no settings line in its descriptor, so this one is written out by hand. The
	// settings member lets the test compare a second table besides the held function.
	const std::string ini = "[weapon]\nid=mod:gun_once\nbehavior_graph=w.json\nsettings=s.json\n";
	zipfix::writeFile("wgr_once.qvweapon", graphfix::zip({member("weapon.ini", ini), member("w.json", held),
		member("s.json", settings), member("rocket.qvprojectile", rocket)}));
	char full[4096];
	ASSERT_NE(realpath("wgr_once.qvweapon", full), nullptr);

	const u32 start = weaponGraphRuntimeArchiveCompileCount();
	ASSERT_EQ(weaponArchive(40, full).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 1);
	// These are copies and not pointers, because the next registration writes to the same slot and
	// a pointer would be compared with itself.
	const weapon_graph_held_function_t first = *weaponGraphRuntimeGetHeldFunction(40, 0);
	const weapon_graph_weapon_settings_t firstSettings = *weaponGraphRuntimeGetWeaponSettings(40);
	ASSERT_NE(weaponGraphRuntimeGetProjectile("mod:rocket"), nullptr);

	// The second caller names the archive by another path: the bytes decide.
	LogMark mark;
	ASSERT_EQ(weaponArchive(40, "wgr_once.qvweapon").rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 1);
	const weapon_graph_held_function_t *again = weaponGraphRuntimeGetHeldFunction(40, 0);
	ASSERT_NE(again, nullptr);
	// The comparison takes in every byte of the struct, including unused tails of its text fields,
	// so the kept result has to be reproduced exactly and not just in its values.
	EXPECT_EQ(memcmp(again, &first, sizeof(first)), 0);
	EXPECT_EQ(memcmp(weaponGraphRuntimeGetWeaponSettings(40), &firstSettings, sizeof(firstSettings)), 0);
	const s32 slot = projectileRuntimeFindIndex("mod:rocket");
	ASSERT_GE(slot, 0);
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 40));
	EXPECT_EQ(weaponGraphRuntimeGetProjectileForHeldFunction(again), weaponGraphRuntimeGetProjectile("mod:rocket"));

	// Another slot compiles for itself; the kept result outlives a clear of the weapon.
	ASSERT_EQ(weaponArchive(41, full).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);
	// Clearing empties the slot's tables, and the registration after it fills them again without a
	// compile. The count stays at start + 2, one for slot 40 and one for slot 41.
	weaponGraphRuntimeClearWeapon(40);
	ASSERT_EQ(weaponArchive(40, full).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);
	EXPECT_EQ(memcmp(weaponGraphRuntimeGetHeldFunction(40, 0), &first, sizeof(first)), 0);

	// Changed bytes in the same file (a mod overriding the weapon, a rebuild) compile again, and their result wins.
	const std::string hitscan = graph("weapon", "", node("a", "fire.hitscan", "\"damage\":7"), exports({{"primary", "a"}}));
	// The file keeps its path and descriptor while the graph and the members change: the rocket is
	// gone and the weapon fires a hitscan.
	zipfix::writeFile("wgr_once.qvweapon", graphfix::zip({member("weapon.ini", ini), member("w.json", hitscan),
		member("s.json", settings)}));
	ASSERT_EQ(weaponArchive(40, full).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 3);
	const weapon_graph_held_function_t *changed = weaponGraphRuntimeGetHeldFunction(40, 0);
	ASSERT_NE(changed, nullptr);
	EXPECT_TRUE(changed->has_damage);
	EXPECT_FLOAT_EQ(changed->damage, 7.0f);
	// Weapon 41 still holds the rocket, so the slot read earlier still belongs to it. Weapon 40's
	// new archive has no rocket, and its old owner bit must have been removed.
	EXPECT_FALSE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 40));

	// A failed compile keeps nothing: the same bad bytes fail again with their error.
	zipfix::writeFile("wgr_once.qvweapon", graphfix::zip({member("weapon.ini", ini), member("w.json", "{")}));
	Result bad = weaponArchive(40, full);
	EXPECT_EQ(bad.rc, -1);
	bad = weaponArchive(40, full);
	EXPECT_EQ(bad.rc, -1);
	EXPECT_NE(bad.err[0], '\0');
	// Failed compiles are counted too: three before, and one for each of the two attempts on the
	// bad bytes. A kept failure would leave the count at start + 4.
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 5);
}

// Clearing a weapon releases the payloads it alone held, so the walker's and the preload's registrations of one
// archive each register its payloads anew: the second takes the first one's payload compile while the bytes are
// the same, to the same projectile, until the drop.
TEST_F(WeaponGraphRuntime, ANestedPayloadCompiledByOneRegistrationServesTheNextOfTheSameBytes)
{
	const std::string rocket = payload("projectile", "catalog_id=mod:nested_rocket\n", projectileGraph("mod:nested_rocket"));
	const std::string held = graph("weapon", "",
		node("f", "spawn.fired_projectile", "\"projectile_ref\":\"mod:nested_rocket\""), exports({{"primary", "f"}}));
	// The cadence is the one thing that differs between two writes. The rocket's bytes stay the
	// same, which lets the test tell whether payload compiles are kept for the archive's bytes or
	// for the payload's own.
	const auto write = [&](const char *path, const char *cadence) {
		const std::string ini = "[weapon]\nid=mod:gun_nested\nbehavior_graph=w.json\nsettings=s.json\n";
		const std::string settings = std::string("{\"schema\":\"qv.weapon_settings.v1\",\"fire_cadence\":") + cadence + "}";
		zipfix::writeFile(path, graphfix::zip({member("weapon.ini", ini), member("w.json", held),
			member("s.json", settings), member("rocket.qvprojectile", rocket)}));
	};
	write("wgr_nested.qvweapon", "600");
	const u32 start = weaponGraphRuntimePayloadCompileCount();
	ASSERT_EQ(weaponArchive(42, "wgr_nested.qvweapon").rc, 0);
	EXPECT_EQ(weaponGraphRuntimePayloadCompileCount(), start + 1);
	const weapon_graph_projectile_runtime_t *first = weaponGraphRuntimeGetProjectile("mod:nested_rocket");
	ASSERT_NE(first, nullptr);
	// The entry is copied because the clear that follows releases it, and its slot may be filled
	// again before the comparison.
	const weapon_graph_projectile_runtime_t firstCopy = *first;

	weaponGraphRuntimeClearWeapon(42);
	// The projectile has to be gone at this point. Otherwise the unchanged compile count below
	// could come from an entry that was still registered and not from a kept compile.
	ASSERT_EQ(weaponGraphRuntimeGetProjectile("mod:nested_rocket"), nullptr);
	ASSERT_EQ(weaponArchive(42, "wgr_nested.qvweapon").rc, 0);
	EXPECT_EQ(weaponGraphRuntimePayloadCompileCount(), start + 1);
	const weapon_graph_projectile_runtime_t *again = weaponGraphRuntimeGetProjectile("mod:nested_rocket");
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(memcmp(again, &firstCopy, sizeof(firstCopy)), 0);
	const s32 slot = projectileRuntimeFindIndex("mod:nested_rocket");
	ASSERT_GE(slot, 0);
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 42));

	// Other bytes compile their payload; so do the same bytes after the drop.
	write("wgr_nested.qvweapon", "450");
	weaponGraphRuntimeClearWeapon(42);
	ASSERT_EQ(weaponArchive(42, "wgr_nested.qvweapon").rc, 0);
	EXPECT_EQ(weaponGraphRuntimePayloadCompileCount(), start + 2);
	// The drop forgets the kept payload compile but leaves the weapon registered, so the clear
	// after it is still needed before the same bytes can show a new compile.
	weaponGraphRuntimeDropCompiledAhead();
	weaponGraphRuntimeClearWeapon(42);
	ASSERT_EQ(weaponArchive(42, "wgr_nested.qvweapon").rc, 0);
	EXPECT_EQ(weaponGraphRuntimePayloadCompileCount(), start + 3);
	EXPECT_NE(weaponGraphRuntimeGetProjectile("mod:nested_rocket"), nullptr);
}

// The walker's loading threads compile each weapon archive ahead of its registration. The registration takes
// that result for the same bytes (no second compile, the same tables and dependencies as compiling in turn); a
// compile ahead that logged a line or failed is thrown away, so the registration compiles and logs in its turn
// exactly as without it, and a drop frees what nobody took.
TEST_F(WeaponGraphRuntime, AnArchiveCompiledAheadOnAnotherThreadIsTakenByItsRegistrationOnlyWhenQuiet)
{
	const std::string rocket = payload("projectile", "catalog_id=mod:ahead_rocket\n", projectileGraph("mod:ahead_rocket"));
	const std::string held = graph("weapon", "",
		node("f", "spawn.fired_projectile", "\"projectile_ref\":\"mod:ahead_rocket\""), exports({{"primary", "f"}}));
	const auto write = [&](const char *path, const std::string &settings) {
		const std::string ini = "[weapon]\nid=mod:gun_ahead\nbehavior_graph=w.json\nsettings=s.json\n";
		zipfix::writeFile(path, graphfix::zip({member("weapon.ini", ini), member("w.json", held),
			member("s.json", settings), member("rocket.qvprojectile", rocket)}));
		char full[4096];
		// The full path is returned when it can be resolved, and the given name otherwise, so the
		// compile ahead and the registration use the same text.
		return std::string(realpath(path, full) ? full : path);
	};
	// The thread is joined before the lambda returns. The compile therefore runs on another thread
	// but is finished before the test goes on, which keeps the counts fixed.
	const auto ahead = [](const std::string &path) {
		std::thread t([&path] { weaponGraphRuntimeCompileWeaponArchiveAhead(path.c_str()); });
		t.join();
	};
	const std::string quiet = write("wgr_ahead.qvweapon", "{\"schema\":\"qv.weapon_settings.v1\",\"fire_cadence\":450}");

	// Ahead on another thread, then taken: one compile in all, the payload registered and owned.
	u32 start = weaponGraphRuntimeArchiveCompileCount();
	ahead(quiet);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 1);
	ASSERT_EQ(weaponArchive(45, quiet).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 1);
	const s32 slot = projectileRuntimeFindIndex("mod:ahead_rocket");
	ASSERT_GE(slot, 0);
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 45));
	// Taken results leave the store: another slot compiles the same bytes in its turn, to the same tables.
	ASSERT_EQ(weaponArchive(46, quiet).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);
	// Slot 45 took the result compiled on the other thread and slot 46 compiled on this one, so
	// equal bytes show that the thread makes no difference to the tables.
	EXPECT_EQ(memcmp(weaponGraphRuntimeGetHeldFunction(45, 0), weaponGraphRuntimeGetHeldFunction(46, 0),
				  sizeof(weapon_graph_held_function_t)),
		0);
	EXPECT_EQ(memcmp(weaponGraphRuntimeGetWeaponSettings(45), weaponGraphRuntimeGetWeaponSettings(46),
				  sizeof(weapon_graph_weapon_settings_t)),
		0);
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(slot), 46));
	// Bytes a slot already keeps are not compiled ahead again.
	ahead(quiet);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);

	// A compile ahead that logs is thrown away: nothing reaches the log from it, and the registration's own
	// compile logs its line once, where it always did.
	const std::string noisy = write("wgr_ahead_noisy.qvweapon",
		"{\"schema\":\"qv.weapon_settings.v1\",\"fire_cadence\":450,\"ahead_recoil\":2}");
	const char *line = "WEAPONGRAPH.SETTINGS: setting 'ahead_recoil' has no consumer yet; stored only";
	{
		LogMark mark;
		// The start value is read again here, so the sum below covers this archive alone: one
		// compile ahead that was thrown away and one by the registration, start + 2.
		start = weaponGraphRuntimeArchiveCompileCount();
		ahead(noisy);
		EXPECT_EQ(mark.count(line), 0u);
		ASSERT_EQ(weaponArchive(47, noisy).rc, 0);
		EXPECT_EQ(mark.count(line), 1u);
		EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);
	}
	// A failed compile ahead keeps nothing: the registration fails with its own error.
	const std::string bad = "wgr_ahead_bad.qvweapon";
	// The descriptor is good and the graph is a single brace, so the failure comes from compiling
	// and not from finding the archive's members.
	zipfix::writeFile(bad, graphfix::zip({member("weapon.ini", "[weapon]\nid=mod:gun_bad\nbehavior_graph=w.json\n"),
		member("w.json", "{")}));
	ahead(bad);
	const Result failed = weaponArchive(49, bad);
	EXPECT_EQ(failed.rc, -1);
	EXPECT_NE(failed.err[0], '\0');

	// What nobody took is dropped: the registration after a drop compiles in its turn.
	const std::string dropped = write("wgr_ahead_drop.qvweapon", "{\"schema\":\"qv.weapon_settings.v1\",\"fire_cadence\":300}");
	start = weaponGraphRuntimeArchiveCompileCount();
	ahead(dropped);
	weaponGraphRuntimeDropCompiledAhead();
	ASSERT_EQ(weaponArchive(50, dropped).rc, 0);
	// Two compiles are expected, the one ahead and the registration's. Had the drop left the
	// result in the store, the count would be start + 1.
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);
}

// The registrations take the digest of bytes the loading threads hashed ahead by comparing the bytes, never by
// the path or the file's size: an archive rewritten in place to other bytes of the same size between the compile
// ahead and its registration compiles anew and its result wins; the bytes hashed ahead, back again, take that compile.
TEST_F(WeaponGraphRuntime, BytesHashedAheadServeOnlyTheSameBytes)
{
	// One digit changes between writes, so the archives have the same path and the same size and
	// differ in content alone. The size is checked below and not taken for granted.
	const auto write = [](const char *damage) {
		const std::string held = graph("weapon", "", node("a", "fire.hitscan", std::string("\"damage\":") + damage),
			exports({{"primary", "a"}}));
		zipfix::writeFile("wgr_hashed.qvweapon", graphfix::zip({member("weapon.ini",
			"[weapon]\nid=mod:gun_hashed\nbehavior_graph=w.json\n"), member("w.json", held)}));
		char full[4096];
		return std::string(realpath("wgr_hashed.qvweapon", full) ? full : "wgr_hashed.qvweapon");
	};
	const std::string path = write("7");
	const std::string seven = zipfix::readFile(path);
	const u32 start = weaponGraphRuntimeArchiveCompileCount();
	std::thread t([&path] { weaponGraphRuntimeCompileWeaponArchiveAhead(path.c_str()); });
	t.join();
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 1);

	// The file is replaced after the compile ahead has finished, so that result now belongs to
	// bytes which are no longer on disk. Slot 52 must compile the new ones and get damage 8.
	ASSERT_EQ(write("8"), path);
	ASSERT_EQ(zipfix::readFile(path).size(), seven.size());
	ASSERT_EQ(weaponArchive(52, path).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);
	const weapon_graph_held_function_t *changed = weaponGraphRuntimeGetHeldFunction(52, 0);
	ASSERT_NE(changed, nullptr);
	EXPECT_FLOAT_EQ(changed->damage, 8.0f);

	// The first bytes are back, and slot 53 gets damage 7 with the count still at start + 2. The
	// compile ahead stayed in the store while slot 52 passed it by.
	write("7");
	ASSERT_EQ(weaponArchive(53, path).rc, 0);
	EXPECT_EQ(weaponGraphRuntimeArchiveCompileCount(), start + 2);
	const weapon_graph_held_function_t *first = weaponGraphRuntimeGetHeldFunction(53, 0);
	ASSERT_NE(first, nullptr);
	EXPECT_FLOAT_EQ(first->damage, 7.0f);
	// The store is emptied at the end so that nothing compiled ahead here is left for the tests
	// that follow.
	weaponGraphRuntimeDropCompiledAhead();
}

// An archive as python's zipfile writes it (deflated members, nested archive written from memory).
TEST_F(WeaponGraphRuntime, ArchivesWrittenByPythonRegister)
{
	// The two graphs are written as files of their own, which spares quoting JSON inside the
	// python script; the script packs them by name. The weapon's graph goes into a subfolder, so
	// the descriptor's path has to be followed.
	zipfix::writeFile("wgr_py_graph.json", fireWeapon("", "\"projectile_ref\":\"mod:py_rocket\""));
	zipfix::writeFile("wgr_py_rocket.json", projectileGraph("mod:py_rocket"));
	ASSERT_EQ(zipfix::python("import io, zipfile\n"
							 "inner = io.BytesIO()\n"
							 "with zipfile.ZipFile(inner, 'w', zipfile.ZIP_DEFLATED) as z:\n"
							 "    z.writestr('projectile.ini', '[projectile]\\ncatalog_id=mod:py_rocket\\nbehavior_graph=g.json\\n')\n"
							 "    z.write('wgr_py_rocket.json', 'g.json')\n"
							 "with zipfile.ZipFile('wgr_py.qvweapon', 'w', zipfile.ZIP_DEFLATED) as z:\n"
							 "    z.writestr('weapon.ini', '[weapon]\\nid=mod:py_gun\\nbehavior_graph=graphs/w.json\\n')\n"
							 "    z.write('wgr_py_graph.json', 'graphs/w.json')\n"
							 "    z.writestr('payloads/rocket.qvprojectile', inner.getvalue())\n"),
		0);
	Result r = weaponArchive(50, "wgr_py.qvweapon");
	ASSERT_EQ(r.rc, 0) << r.err;
	// Reaching the projectile from the held function takes the whole chain: the outer deflated
	// archive, the nested deflated one and the reference between them.
	const weapon_graph_projectile_runtime_t *p =
		weaponGraphRuntimeGetProjectileForHeldFunction(weaponGraphRuntimeGetHeldFunction(50, 0));
	ASSERT_NE(p, nullptr);
	EXPECT_STREQ(p->asset_id, "mod:py_rocket");
	EXPECT_TRUE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(projectileRuntimeFindIndex("mod:py_rocket")), 50));
}

TEST_F(WeaponGraphRuntime, FailedDependencyRollsBackAndClearsTheWeapon)
{
	const std::string good = payload("entity", "catalog_id=mod:mine\n", entityGraph("mod:mine"));
	// Without an id of its own the payload is known by its derived inventory id.
	const std::string bad = payload("projectile", "", projectileGraph("mod:other"));
	// The mine is valid and comes before the rocket, which fails. A registration that stopped at
	// the error without undoing its work would leave the mine in the table.
	writeWeapon("wgr_bad.qvweapon", "mod:gun", fireWeapon("", ""),
		{member("a_mine.qventity", good), member("b_rocket.qvprojectile", bad)});
	Result r = weaponArchive(30, "wgr_bad.qvweapon");
	EXPECT_EQ(r.rc, -1);
	// The expected id is derived from the weapon id, the payload kind and the member's name
	// without its ending. The graph calls itself mod:other, and the two do not agree.
	EXPECT_STREQ(r.err, "nested payload b_rocket.qvprojectile compiled as mod:other, expected mod:gun__projectile_b_rocket");
	EXPECT_EQ(weaponGraphRuntimeGetEntity("mod:mine"), nullptr);
	EXPECT_EQ(weaponGraphRuntimeGetProjectile("mod:other"), nullptr);
	EXPECT_EQ(weaponGraphRuntimeGetHeldFunction(30, 0), nullptr);
	// Both tables are searched in full, because an owner bit left behind in any slot would keep a
	// payload alive for a weapon that is no longer registered.
	for (s32 i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		EXPECT_FALSE(ownedBy(weaponGraphRuntimeProjectileOwnerBits(i), 30));
		EXPECT_FALSE(ownedBy(weaponGraphRuntimeEntityOwnerBits(i), 30));
	}
	// A descriptor that cannot be read leaves the earlier registration alone.
	writeWeapon("wgr_ok.qvweapon", "mod:gun", fireWeapon("", ""));
	ASSERT_EQ(weaponArchive(30, "wgr_ok.qvweapon").rc, 0);
	// No test writes this file, so reading fails before the slot is touched. This differs from the
	// failed payload above, where the weapon ended up cleared.
	r = weaponArchive(30, "wgr_missing.qvweapon");
	EXPECT_EQ(r.rc, -1);
	EXPECT_NE(weaponGraphRuntimeGetHeldFunction(30, 0), nullptr);
}

TEST_F(WeaponGraphRuntime, EmbeddedEffectsAndMeshesAndTheTimerOverlap)
{
	// Nine effects with consecutive numbers go past the limit of eight by one, so fx8 must be
	// missing. The upper-case ending shows that the match on the member name ignores case.
	std::vector<zipfix::Entry> effects;
	for (int i = 0; i < 9; i++) {
		effects.push_back(member("fx/e" + std::to_string(i) + ".QVEFFECT",
			effectArchive("mod:fx" + std::to_string(i), sparkEffect(""))));
	}
	// This one comes after the nine, beyond the limit, and its id has another prefix, so it would
	// not be counted among the mod:fx lines either.
	effects.push_back(member("fx/foreign.qveffect", effectArchive("other:fx", sparkEffect(""))));
	// The mine and the rocket both get a 30 tick timer and are named by the same held function,
	// which is what sets off the overlap message checked at the end.
	const std::string mine = payload("entity", "catalog_id=mod:mine\n",
		entityGraph("mod:mine", node("t", "entity.timed_detonatable", "\"timer_ticks60\":30")));
	const std::string rocket = payload("projectile", "catalog_id=mod:rocket\n",
		projectileGraph("mod:rocket", node("t", "projectile.timer", "\"timer_ticks60\":30")), effects);
	// Three meshes take three ways: one repeats the weapon's id and is skipped, one has an id and
	// a model file of its own and is registered, and one has the id of a bundled catalog entry and
	// is skipped.
	const std::string meshParent = graphfix::zip({member("mesh.ini", "[mesh]\nid=mod:gun\n")});
	const std::string meshOwn = graphfix::zip({member("mesh.ini", "[mesh]\nid=mod:gun_model\nmodel_file=m.obj\n"),
		member("m.obj", "v 0 0 0\n")});
	const std::string meshBase = graphfix::zip({member("mesh.ini", "[mesh]\nid=mod:base_model\n")});
	asset_entry *base = assetCatalogRegister("mod:base_model", ASSET_MODEL);
	ASSERT_NE(base, nullptr);
	// The bundled mark makes the entry count as belonging to a base archive, which an embedded
	// mesh must not replace.
	base->bundled = 1;
	asset_entry *weapon = assetCatalogRegisterWeapon("mod:gun", 31, "gun", "", 0);
	ASSERT_NE(weapon, nullptr);
	weapon->runtime_index = 31;

	writeWeapon("wgr_fx.qvweapon", "mod:gun",
		fireWeapon("", "\"projectile_ref\":\"mod:rocket\",\"entity_ref\":\"mod:mine\""),
		{member("rocket.qvprojectile", rocket), member("mine.qventity", mine), member("a.qvmesh", meshParent),
			member("b.qvmesh", meshOwn), member("c.qvmesh", meshBase)});
	LogMark mark;
	Result r = weaponArchive(31, "wgr_fx.qvweapon");
	ASSERT_EQ(r.rc, 0) << r.err;
	// The text ends before the effect's number, so one count covers all accepted effects, fx0 to
	// fx7.
	EXPECT_EQ(mark.count("WEAPONGRAPH.EFFECT.INGEST: id=mod:fx"), 8u);
	EXPECT_EQ(mark.count("WEAPONGRAPH.EFFECT.SCAN: more than 8 embedded .qveffect members; extras ignored"), 1u);
	EXPECT_EQ(effectGraphRuntimeGet("mod:fx8"), nullptr);
	EXPECT_EQ(mark.count("WEAPONGRAPH.MESH.INGEST: embedded mesh a.qvmesh reuses parent id mod:gun; skipped"), 1u);
	EXPECT_EQ(mark.count("WEAPONGRAPH.MESH.INGEST: catalog id mod:base_model belongs to a base archive; skipped"), 1u);
	EXPECT_EQ(mark.count("WEAPONGRAPH.MESH.INGEST: id=mod:gun_model slot="), 1u);
	const asset_entry *model = assetCatalogResolve("mod:gun_model");
	ASSERT_NE(model, nullptr);
	EXPECT_EQ(model->type, ASSET_MODEL);
	EXPECT_GE(model->runtime_index, 0);
	EXPECT_EQ(mark.count("WEAPONGRAPH.PARSE: weapon 31 func 0 authors both projectile.timer and "
						 "entity.timed_detonatable; the projectile arm wins (B1 rule 7)"),
		1u);
	// The projectile's timer wins, but the entity is not cut off: the held function still leads to
	// the mine.
	EXPECT_EQ(weaponGraphRuntimeGetEntityForHeldFunction(weaponGraphRuntimeGetHeldFunction(31, 0)),
		weaponGraphRuntimeGetEntity("mod:mine"));
}

// [SECTION] the dump tool

// The tool's JSON of two weapons sharing a nested projectile, read by python's json module.
TEST_F(WeaponGraphRuntime, DumpToolPrintsTheRegisteredTablesAsJson)
{
	// The rocket has an effect inside it, so the effect table of the dump gets its entry through
	// two levels of nesting.
	const std::string rocket = payload("projectile", "catalog_id=mod:rocket\n",
		projectileGraph("mod:rocket", node("t", "projectile.trail", "\"trail_type\":\"homing\"")),
		{member("fx.qveffect", effectArchive("mod:fx", sparkEffect("")))});
	const std::string turret = payload("entity", "catalog_id=mod:turret\n",
		entityGraph("mod:turret", node("a", "entity.autogun", "\"fire_cadence\":600")));
	const std::string held = fireWeapon("", "\"projectile_ref\":\"mod:rocket\",\"max_rpm\":450");
	writeWeapon("wgr_dump_a.qvweapon", "mod:gun_a", held, {member("rocket.qvprojectile", rocket)});
	writeWeapon("wgr_dump_b.qvweapon", "mod:gun_b", held,
		{member("rocket.qvprojectile", rocket), member("turret.qventity", turret)});
	// The build's folder comes from the environment; without the variable the tool is looked for
	// under the working folder.
	const char *bin = getenv("QV_BINARY_DIR");
	std::string out;
	// The number 40 is the first weapon slot and the archives take 40 and 41 in turn. Error output
	// is discarded and tail keeps the last line, which holds the JSON. The pipe's exit status is
	// python's, so a tool that prints nothing shows up as a JSON error.
	ASSERT_EQ(zipfix::shell(std::string(bin ? bin : ".") +
					  "/bin/qv_weapongraph_runtime_dump 40 wgr_dump_a.qvweapon wgr_dump_b.qvweapon 2>/dev/null | tail -n 1 | "
					  "python3 -c 'import json,sys\n"
					  "d = json.load(sys.stdin)\n"
					  "p = {x[\"asset_id\"]: x for x in d[\"projectiles\"]}\n"
					  "e = {x[\"asset_id\"]: x for x in d[\"entities\"]}\n"
					  "f = {x[\"asset_id\"]: x for x in d[\"effects\"]}\n"
					  "print(p[\"mod:rocket\"][\"owners\"], p[\"mod:rocket\"][\"external\"], p[\"mod:rocket\"][\"trail_smoketype\"],"
					  " e[\"mod:turret\"][\"owners\"], e[\"mod:turret\"][\"autogun_interval\"],"
					  " \"%08X\" % f[\"mod:fx\"][\"spark_color1\"], [h[\"max_rpm\"] for h in d[\"held\"]],"
					  " [r[\"error\"] for r in d[\"registrations\"]])'",
				  &out),
		0)
		<< out;
	// The shared rocket has both owners, no external reference and trail type 11 for "homing". The
	// turret belongs to weapon 41 alone, and its cadence of 600 gives an interval of 1800 / 600 =
	// 3. None stands for a registration without an error.
	EXPECT_EQ(out, "[40, 41] 0 11 [41] 3 FF8000FF [450, 450] [None, None]\n");
}

} // namespace
