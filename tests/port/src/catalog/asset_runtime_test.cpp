// Runtime bindings: the completeness test of each type, field copies,
// re-activation in place, release and re-append, counts, finders, the
// primary file, and the 257th binding.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "asset_runtime.h"
#include "../romimport/romimport_test_util.h"

namespace {

// The bindings live in one store shared by the whole process, so each test starts by emptying it;
// the absolute slot and binding counts below depend on that.
class Runtime : public ::testing::Test {
protected:
	void SetUp() override { assetRuntimeReset(); }
};

// Value initialisation leaves the strings empty and the numbers zero, so a test sets just the
// fields it is about. The two indexes get -1 because zero would read as a real index.
asset_entry makeEntry(const char *id, asset_type_e type)
{
	asset_entry e{};
	strcpy(e.id, id);
	e.type = type;
	e.runtime_index = -1;
	e.mp_index = -1;
	return e;
}

// Completeness looks at whether a name is present, not at whether the file exists, so the same
// dummy name serves for each field. The cases then blank single fields to learn which ones a
// scenario can do without.
void fillScenario(asset_entry &e)
{
	auto &s = e.ext.scenario;
	char *files[] = { s.scene_file, s.collision_file, s.rooms_file, s.portals_file, s.pads_file, s.spawns_file,
		s.volumes_file, s.objects_file, s.setup_fields_file, s.ai_lists_file, s.objectives_file, s.navigation_file,
		s.navigation_waypoints_file, s.navigation_waygroups_file, s.navigation_covers_file, s.navigation_paths_file,
		s.level_graph_file };
	for (char *f : files) {
		strcpy(f, "f.json");
	}
}

// Activation returns 1 for a complete entry and 0 otherwise, so its result is the completeness
// answer. Each row fills its fields with short dummy names and states the expected result.
TEST_F(Runtime, CompletenessByType)
{
	// fill is a plain function pointer, so the lambdas in the table must not capture anything.
	struct Case { const char *what; asset_type_e type; void (*fill)(asset_entry &); s32 ok; };
	const Case cases[] = {
		{ "scenario complete", ASSET_SCENARIO, fillScenario, 1 },
		{ "scenario without rooms and collision", ASSET_SCENARIO,
			[](asset_entry &e) { fillScenario(e); e.ext.scenario.rooms_file[0] = 0; e.ext.scenario.collision_file[0] = 0; }, 1 },
		{ "scenario without portals", ASSET_SCENARIO, [](asset_entry &e) { fillScenario(e); e.ext.scenario.portals_file[0] = 0; }, 0 },
		{ "weapon with five graphs, no model", ASSET_WEAPON, [](asset_entry &e) {
			// These five names are enough for a weapon; the model is left empty to show that it is
			// optional. The next row drops the variables file and fails.
			auto &w = e.ext.weapon;
			strcpy(w.primary_graph, "p"); strcpy(w.secondary_graph, "s"); strcpy(w.shared_context, "c");
			strcpy(w.settings_file, "t"); strcpy(w.variables_file, "v"); }, 1 },
		{ "weapon without variables", ASSET_WEAPON, [](asset_entry &e) {
			auto &w = e.ext.weapon;
			strcpy(w.primary_graph, "p"); strcpy(w.secondary_graph, "s"); strcpy(w.shared_context, "c");
			strcpy(w.settings_file, "t"); }, 0 },
		{ "font .pgm without metrics", ASSET_FONT, [](asset_entry &e) { strcpy(e.ext.font.font_file, "f.pgm"); }, 0 },
		{ "font .pgm with metrics", ASSET_FONT, [](asset_entry &e) { strcpy(e.ext.font.font_file, "f.pgm"); strcpy(e.ext.font.metrics_file, "m"); }, 1 },
		{ "font .PGM (case) without metrics", ASSET_FONT, [](asset_entry &e) { strcpy(e.ext.font.font_file, "f.PGM"); }, 1 },
		{ "font .json without metrics", ASSET_FONT, [](asset_entry &e) { strcpy(e.ext.font.font_file, "f.json"); }, 1 },
		{ "skin with only swatches", ASSET_SKIN, [](asset_entry &e) { strcpy(e.ext.skin.swatches_file, "s"); }, 1 },
		{ "skin with only archives", ASSET_SKIN, [](asset_entry &e) { strcpy(e.ext.skin.material_archive, "m"); }, 0 },
		{ "vehicle physics and graph", ASSET_VEHICLE, [](asset_entry &e) { strcpy(e.ext.vehicle.physics_file, "p"); strcpy(e.ext.vehicle.behavior_graph, "g"); }, 1 },
		{ "vehicle model only", ASSET_VEHICLE, [](asset_entry &e) { strcpy(e.ext.vehicle.model_file, "m"); }, 0 },
		{ "mission missing briefing", ASSET_MISSION, [](asset_entry &e) {
			strcpy(e.ext.mission.mission_graph_file, "g"); strcpy(e.ext.mission.scenario_archive, "a");
			strcpy(e.ext.mission.objectives_file, "o"); }, 0 },
		{ "lang with negative bank", ASSET_LANG, [](asset_entry &e) { strcpy(e.ext.lang.strings_file, "s"); e.ext.lang.bank_id = -1; }, 0 },
		{ "lang bank 0", ASSET_LANG, [](asset_entry &e) { strcpy(e.ext.lang.strings_file, "s"); }, 1 },
		{ "effect timeline only", ASSET_EFFECT, [](asset_entry &e) { strcpy(e.ext.effect.timeline_file, "t"); }, 1 },
		{ "body without mesh", ASSET_BODY, [](asset_entry &) {}, 0 },
		{ "texture: no bindings", ASSET_TEXTURE, [](asset_entry &e) { strcpy(e.ext.texture.file_path, "t"); }, 0 },
	};
	for (const Case &c : cases) {
		// The cases share the id "mod:x" and compare absolute counts, so a binding left by the
		// case before would spoil both.
		assetRuntimeReset();
		asset_entry e = makeEntry("mod:x", c.type);
		c.fill(e);
		EXPECT_EQ(c.ok, assetRuntimeActivateCatalogEntry(&e, "mods/x/src")) << c.what;
		EXPECT_EQ(c.ok, assetRuntimeCount(ASSET_NONE)) << c.what;
		// A slot is taken even when a supported type turns out incomplete. The .pgm font without
		// metrics gives result 0, active count 0 and slot count 1, whereas an unsupported type
		// leaves the slot count at 0.
		EXPECT_EQ(c.ok ? 1 : (assetRuntimeSupportsType(c.type) ? 1 : 0), assetRuntimeSlotCount()) << c.what;
	}
	EXPECT_EQ(0, assetRuntimeActivateCatalogEntry(nullptr, "x"));
}

// Follows one weapon through activation, rewriting, release, renewed activation and a failed
// activation, with a body beside it to show that the other slot stays as it was.
TEST_F(Runtime, FieldsFindersAndReactivation)
{
	asset_entry w = makeEntry("mod:gun", ASSET_WEAPON);
	auto &x = w.ext.weapon;
	strcpy(x.primary_graph, "p.json"); strcpy(x.secondary_graph, "s"); strcpy(x.shared_context, "c");
	strcpy(x.settings_file, "t"); strcpy(x.variables_file, "v"); strcpy(x.model_file, "gun.qvmesh");
	strcpy(x.name, "Gun");
	// The numbers differ so that each can be recognised in the generic binding fields: 87 becomes
	// runtime_id, 44 becomes kind, 9 becomes target_kind, 42 becomes params[0], and the dual flag
	// becomes value0.
	x.weapon_id = 44;
	x.dual_wieldable = 1;
	x.requirefeature = 9;
	w.runtime_index = 87;
	w.mp_index = 42;
	ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&w, "mods/gun"));
	const asset_runtime_binding *b = assetRuntimeFindByTypeAndId(ASSET_WEAPON, "mod:gun");
	ASSERT_NE(nullptr, b);
	EXPECT_STREQ("mods/gun", b->primary_path);
	// The model name is stored twice, in the generic dependency field and in the weapon's own one.
	EXPECT_STREQ("gun.qvmesh", b->dependency_e);
	EXPECT_STREQ("gun.qvmesh", b->weapon_model_file);
	EXPECT_EQ(87, b->runtime_id);
	EXPECT_EQ(44, b->kind);
	EXPECT_EQ(9, b->target_kind);
	EXPECT_EQ(1.0f, b->value0);
	EXPECT_EQ(42.0f, b->params[0]);
	EXPECT_STREQ("Gun", b->display_name);
	EXPECT_EQ(b, assetRuntimeFindByTypeKind(ASSET_WEAPON, 44));
	// The type is part of the lookup: the right id under another type finds nothing.
	EXPECT_EQ(nullptr, assetRuntimeFindByTypeAndId(ASSET_PROP, "mod:gun"));

	asset_entry body = makeEntry("mod:body", ASSET_BODY);
	strcpy(body.ext.body.mesh_archive, "b.qvbody");
	strcpy(body.ext.body.rig_class, "human");
	ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&body, ""));
	// For a body the rig class serves as the target string, so the search by target and the search
	// by id reach the same binding.
	EXPECT_EQ(assetRuntimeFind("mod:body"), assetRuntimeFindByTarget(ASSET_BODY, "human"));
	EXPECT_EQ(nullptr, assetRuntimeFindByTarget(ASSET_BODY, ""));

	// Re-activation rewrites in place; release and activate again appends.
	strcpy(x.name, "Gun2");
	ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&w, "mods/gun2"));
	// b was fetched before the second activation and is read through afterwards, so the binding
	// has to stay at its address. Gun and body still make two slots.
	EXPECT_EQ(b, assetRuntimeFind("mod:gun"));
	EXPECT_STREQ("Gun2", b->display_name);
	EXPECT_EQ(2, assetRuntimeSlotCount());
	// Releasing an id that was not activated changes nothing, as the counts below confirm.
	assetRuntimeReleaseCatalogEntry("mod:nothing");
	assetRuntimeReleaseCatalogEntry("mod:gun");
	EXPECT_EQ(nullptr, assetRuntimeFind("mod:gun"));
	EXPECT_EQ(1, assetRuntimeCount(ASSET_NONE));
	ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&w, "mods/gun"));
	// A released slot is not used again: the inactive gun, the body and the new gun make three
	// slots, of which two are active.
	EXPECT_EQ(3, assetRuntimeSlotCount());
	EXPECT_EQ(1, assetRuntimeCount(ASSET_WEAPON));
	EXPECT_EQ(2, assetRuntimeCount(ASSET_NONE));
	// A failed re-activation leaves the slot inactive.
	x.variables_file[0] = 0;
	// The gun is active at this point. Clearing one required name makes this call fail, and the
	// failure also takes the earlier binding out of the finders.
	EXPECT_EQ(0, assetRuntimeActivateCatalogEntry(&w, "mods/gun"));
	EXPECT_EQ(nullptr, assetRuntimeFind("mod:gun"));
}

// Activation does not need the primary file on disk: both themes become active, but just the one
// whose file exists counts as accessible.
TEST_F(Runtime, PrimaryFileAndCounts)
{
	const std::string base = romtest::startBase("asset_runtime");
	qvtest::writeBytes(base + "/theme.json", qvtest::Bytes{ '{', '}' });
	asset_entry a = makeEntry("mod:t1", ASSET_THEME);
	strcpy(a.ext.theme.theme_file, "theme.json");
	asset_entry b = makeEntry("mod:t2", ASSET_THEME);
	strcpy(b.ext.theme.theme_file, "theme.json");
	// The relative name resolves under the base directory, where the file was written above.
	ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&a, "theme.json"));
	ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&b, "missing.json"));
	EXPECT_EQ(2, assetRuntimeCount(ASSET_THEME));
	EXPECT_EQ(1, assetRuntimeAccessibleCount(ASSET_THEME));
	// The starting value 99 shows that the loader writes the size in both outcomes: 2 for the two
	// bytes of the file, 0 when the load fails.
	u32 size = 99;
	void *data = assetRuntimeLoadPrimaryFile(assetRuntimeFind("mod:t1"), &size);
	ASSERT_NE(nullptr, data);
	EXPECT_EQ(2u, size);
	// The loaded buffer belongs to the caller and goes back through sysMemFree.
	sysMemFree(data);
	EXPECT_EQ(nullptr, assetRuntimeLoadPrimaryFile(assetRuntimeFind("mod:t2"), &size));
	EXPECT_EQ(0u, size);
}

// Callers keep pointers to bindings, so growth must not move the existing ones. The test holds the
// first pointer across the step from 256 to 512 and reads through it at the end.
TEST_F(Runtime, The257thBindingGrowsTheStoreAndKeepsEarlierOnes)
{
	const asset_runtime_binding *first = nullptr;
	for (s32 i = 0; i < 257; i++) {
		// Each id is new, since a repeated one would rewrite its slot and the store would not
		// grow.
		asset_entry e = makeEntry(("mod:h" + std::to_string(i)).c_str(), ASSET_HEAD);
		snprintf(e.ext.head.mesh_archive, sizeof(e.ext.head.mesh_archive), "head%d.qvhead", i);
		e.ext.head.headnum = (s16)i;
		ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&e, ""));
		if (i == 0) {
			first = assetRuntimeFind("mod:h0");
			EXPECT_EQ(256, assetRuntimeCapacity());
		}
	}
	EXPECT_EQ(512, assetRuntimeCapacity());
	EXPECT_EQ(first, assetRuntimeFind("mod:h0"));
	EXPECT_STREQ("head0.qvhead", first->authored_file);
	// A head's number becomes its runtime id, so the last of the 257 heads, numbered from 0, has
	// 256.
	EXPECT_EQ(256, assetRuntimeFind("mod:h256")->runtime_id);
	EXPECT_EQ(257, assetRuntimeCount(ASSET_HEAD));
}

} // namespace
