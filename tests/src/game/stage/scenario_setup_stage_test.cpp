/*
 * A stage whose setup comes from its scenario package: the fixture
 * generator writes "setup.fields.json", "objects.json" and "ai/ailists.json"
 * from one description (the fixture stage's door, crate and weapons, a tag
 * and an objective, a character and a vehicle with AI lists, one link of
 * each of the six kinds); the compiled block equals the one the C++ block
 * builder writes from the same description, and the stage setup loads it
 * and creates every object and link while a level graph of the scenario is
 * active, each link accepted by the run-time check.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdio.h>

#include <string>
#include <vector>

#include "game/bg.h"
#include "game/pad.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "lang_fixture.h"
#include "launchsvc.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "pad_fixture.h"
#include "scenario/scenario_source_setup.h"
#include "scenario/scenario_test_util.h"
#include "setup_block.h"
#include "setup_fakes.h"
#include "../world/stage_world_env.h"

// Describes one stage in records() and feeds it down two routes: as JSON into a scenario package
// that the loader compiles, and as native fields into the block builder. SourceStage::makeStage()
// writes the package and registers map and scenario, after which activateGraph() can name the
// members of that archive. Loading the setup compiles the block and collects the graph's links,
// and creating the props then matches them against the stream. Catalogue, scenario state and game
// variables are global, so SetUp and TearDown prepare and clear them around a test.
extern "C" void setupFakesSetDifficulty(s32 d);

namespace {

using json = nlohmann::json;

/* One record: its source rows ([field, type, value, catalog, ref]), its object keys, and the native fields the
 * block builder writes for it. */
struct Record {
	// The number at the end of an id is the record's position in the stream, and references
	// between records use the whole id.
	const char *id, *kind;
	json fields, objects;
	qvtest::SetupBlockBuilder::Fields native;
};

// Writes a value as a raw 32-bit word, so the number in the package is the same one given in the
// native fields.
json bits(u32 word)
{
	return {{"bits", word}};
}

// The order matters. References are ids in the package but relative command offsets in the block,
// target minus own position: linked_guns_4 reaches weapon_pickup_2 with 2 - 4 = -2. Inserting or
// moving a record changes the ids and native offsets after it, along with the counts and indices
// in the tests below.
std::vector<Record> records()
{
	// The catalogue ids resolve to the runtime indices registered in SetUp, which is why the
	// native side has 20 for the door, 21 for the crate and 3 for the gun.
	const json door = {{"pad_ref", "pad_2"}, {"model_catalog_id", "mod:door"}};
	const json crate = {{"pad_ref", "pad_3"}, {"model_catalog_id", "mod:crate"}};
	const json gun = {{"pad_ref", "pad_1"}, {"model_catalog_id", "mod:gun"}, {"weapon_catalog_id", "mod:pistol"}};
	return {
		{"door_0", "door",
			{{"door.maxfrac", "", bits(65536)}, {"door.perimfrac", "", bits(32768)}, {"door.accel", "", bits(65536000)},
				{"door.decel", "", bits(32768000)}, {"door.maxspeed", "", bits(6553)}},
			door,
			{{"modelnum", 20}, {"pad", 2}, {"maxfrac", 65536}, {"perimfrac", 32768}, {"accel", 65536000},
				{"decel", 32768000}, {"maxspeed", 6553}}},
		{"prop_1", "prop", json(), {{"pad_ref", "pad_0"}, {"model_catalog_id", "mod:crate"}}, {{"modelnum", 21}, {"pad", 0}}},
		{"weapon_pickup_2", "weapon_pickup", json(), gun, {{"modelnum", 3}, {"pad", 1}, {"weaponnum", 2}}},
		{"weapon_pickup_3", "weapon_pickup", json(), gun, {{"modelnum", 3}, {"pad", 1}, {"weaponnum", 2}}},
		{"linked_guns_4", "linked_guns",
			{{"linked_guns.weapon_1", "record_ref", "", "", "weapon_pickup_2"},
				{"linked_guns.weapon_2", "record_ref", "", "", "weapon_pickup_3"}},
			json(), {{"offset1", -2}, {"offset2", -1}}},
		{"tag_5", "tag", {{"tag.id", "", "1"}, {"tag.target", "record_ref", "", "", "prop_1"}}, json(),
			{{"tagnum", 1}, {"cmdoffset", -4}}},
		{"objective_begin_6", "objective_begin",
			{{"objective.index", "", "0"}, {"objective.text_token", "", "0x5830"}, {"objective.difficulty_mask", "", "15"}},
			json(), {{"index", 0}, {"text", 0x5830}, {"difficulties", 15}}},
		{"objective_end_7", "objective_end", json(), json(), {}},
		{"key_8", "key", json(), crate, {{"modelnum", 21}, {"pad", 3}}},
		{"safe_9", "safe", json(), crate, {{"modelnum", 21}, {"pad", 3}}},
		{"key_10", "key", json(), crate, {{"modelnum", 21}, {"pad", 3}}},
		{"lift_11", "lift",
			{{"lift.stops[0].pad", "", "pad_3"}, {"lift.stops[0].door", "record_ref", "", "", "door_0"},
				{"lift.accel", "", bits(0x20000)}},
			crate, {{"modelnum", 21}, {"pad", 3}, {"pad0", 3}, {"door0", -11}, {"accel", 0x20000}}},
		{"lift_door_link_12", "lift_door_link",
			{{"lift_door_link.door", "record_ref", "", "", "door_0"}, {"lift_door_link.lift", "record_ref", "", "", "lift_11"},
				{"lift_door_link.stop", "", "1"}},
			json(), {{"door", -12}, {"lift", -1}, {"stopnum", 1}}},
		{"padlocked_door_13", "padlocked_door",
			{{"padlocked_door.door", "record_ref", "", "", "door_0"}, {"padlocked_door.lock", "record_ref", "", "", "key_8"}},
			json(), {{"door", -13}, {"lock", -5}}},
		{"safe_item_14", "safe_item",
			{{"safe_item.item", "record_ref", "", "", "key_10"}, {"safe_item.safe", "record_ref", "", "", "safe_9"},
				{"safe_item.door", "record_ref", "", "", "door_0"}},
			json(), {{"item", -4}, {"safe", -5}, {"door", -14}}},
		{"conditional_scenery_15", "conditional_scenery", {{"conditional_scenery.trigger", "record_ref", "", "", "key_8"}},
			json(), {{"trigger", -7}}},
		{"blocked_path_16", "blocked_path",
			{{"blocked_path.blocker", "record_ref", "", "", "safe_9"}, {"blocked_path.waypoint_1", "", "1"},
				{"blocked_path.waypoint_2", "", "2"}},
			json(), {{"blocker", -7}, {"waypoint1", 1}, {"waypoint2", 2}}},
		{"character_spawn_17", "character_spawn", {{"character.slot", "", "1"}},
			{{"pad_ref", "pad_1"}, {"body_catalog_id", "mod:guard"}, {"head_catalog_id", "mod:face"}, {"ailist_ref", "list_1025"}},
			{{"chrnum", 1}, {"padnum", 1}, {"bodynum", 5}, {"headnum", 7}, {"ailistnum", 1025}}},
		{"hover_car_18", "hover_car", json(), {{"pad_ref", "pad_3"}, {"model_catalog_id", "mod:crate"}, {"ailist_ref", "list_1026"}},
			{{"modelnum", 21}, {"pad", 3}, {"ailist", 1026}}},
	};
}

/* The AI lists: a guard that loops on a yield, a vehicle that sets its speed and ends. */
const json s_Lists = json::array({
	{{"ref", "list_guard"}, {"id", 1025}, {"commands", {{2, {1}}, {3, json::array()}, {1, {1}}, {4, json::array()}}}},
	{{"ref", "list_car"}, {"id", 1026}, {"commands", {{0xd6, {0, 10, 0, 1}}, {4, json::array()}}}},
});

class SourceStage : public ::testing::Test {
protected:
	StageWorldEnv env;
	// 48 MiB to serve as the stage pool.
	std::vector<u8> pool = std::vector<u8>(48u << 20);
	player players[1] = {};
	std::string dir;
	catalog_stage_result_t stage = {};
	// Path of the package, set by makeStage() and used by activateGraph().
	std::string archive;

	void SetUp() override
	{
		char tmpl[] = "/tmp/qv_source_stage_XXXXXX";
		ASSERT_TRUE(mkdtemp(tmpl));
		dir = tmpl;
		assetCatalogInit();
		// Gives the banks 1 to 68 a registered text file in the temporary directory.
		for (int bank = 1; bank <= 68; bank++) {
			qvtest::registerTextBank(dir.c_str(), bank, 1);
		}
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		setupFakesReset();
		setupFakesSetDifficulty(0);
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.players[0] = &players[0];
		// Starts as a solo game; SoloCompileDuringAMatchLeavesTheGraphStateAlone switches this on
		// for one call.
		g_Vars.normmplayerisrunning = 0;
		g_Vars.mplayerisrunning = 0;
		// The same number is used for the map, the scenario and the setup calls.
		g_Vars.stagenum = 0x26;
		g_MpSetup = {};
		g_MatchConfig = {};
		g_StageIndex = 0;
		// The fixture stage's pads with three waypoints in one group: the blocked path names waypoints 1 and 2.
		qvtest::PadFileBuilder pads;
		for (const StageWorldPad &p : env.world.pads) {
			qvtest::PadRecord r;
			// The room goes in from bit 4 and bit 23 says that a box is stored.
			r.header = ((u32)p.room << 4) | (1u << 23);
			r.pos = {p.pos.x, p.pos.y, p.pos.z};
			std::copy(p.box, p.box + 6, r.bbox.begin());
			pads.pads.push_back(r);
		}
		// A chain 0 - 1 - 2 on pads 0, 1 and 3, so the pair the blocked path names really is a
		// connected one.
		pads.waypoints = {{0, {1}, 0}, {1, {0, 2}, 0}, {3, {1}, 0}};
		pads.waygroups = {{{}, {0, 1, 2}}};
		setupFakes().padsFile = pads.build();

		const struct {
			const char *id;
			asset_type_e type;
			s32 index;
		} entries[] = {{"mod:door", ASSET_MODEL, 20}, {"mod:crate", ASSET_MODEL, 21}, {"mod:gun", ASSET_MODEL, 3},
			{"mod:pistol", ASSET_WEAPON, 2}, {"mod:guard", ASSET_BODY, 5}, {"mod:face", ASSET_HEAD, 7}};
		for (const auto &e : entries) {
			// This index is the number a compiled record must end up with in place of the
			// catalogue id.
			assetCatalogRegister(e.id, e.type)->runtime_index = e.index;
		}
	}

	void TearDown() override
	{
		// The active graph state is global and holds paths into the directory removed below.
		s_resetActiveScenarioGraphs();
		padsSetFile(nullptr, 0);
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
		romtest::sh("rm -rf '" + dir + "'");
	}

	/* Writes the package and registers the stage (map index 0) and its scenario. */
	void makeStage()
	{
		json recs = json::array();
		for (const Record &r : records()) {
			json rec = {{"id", r.id}, {"kind", r.kind}};
			// A null value means the record has no such member, so the key is left out instead of
			// being written as null.
			if (!r.fields.is_null()) {
				rec["fields"] = r.fields;
			}
			if (!r.objects.is_null()) {
				rec["objects"] = r.objects;
			}
			recs.push_back(rec);
		}
		// The spawn and the path have no entry in records(); CompiledBlockEqualsTheBuilders spells
		// out their native form by hand and must be changed along with them.
		const json desc = {{"setup_records", recs}, {"ailists", s_Lists},
			{"spawns", {{{"spawn_id", "s0"}, {"pad_ref", "pad_0"}, {"team", "any"}}}},
			{"paths", {{{"path_ref", "path_0"}, {"flags", 0}, {"pads", {"pad_0", "pad_1"}}}}}};
		archive = dir + "/stage.qvscenario";
		ASSERT_FALSE(scntest::makePackage(archive, desc.dump()).empty());
		asset_entry *map = assetCatalogRegisterMap("mod:stage", 0x26, "maps");
		asset_entry *scenario = assetCatalogRegister("mod:scenario_stage", ASSET_SCENARIO);
		ASSERT_TRUE(map && scenario);
		// The lookup by index 0 at the end of this method has to find this map.
		map->runtime_index = 0;
		scenario->ext.scenario.stagenum = 0x26;
		// A member of a package is named as the archive path, two colons and the member's name.
		snprintf(scenario->ext.scenario.pads_file, sizeof(scenario->ext.scenario.pads_file), "%s::pads.json",
				archive.c_str());
		ASSERT_TRUE(catalogGetStageResultByIndex(0, &stage));
	}

	/* The level graph of the scenario, active, declaring its setup fields and waypoints members. */
	void activateGraph()
	{
		// Starts from an empty state, so that links and counts can come just from the load that
		// follows.
		s_resetActiveScenarioGraphs();
		scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
		s->level_graph_active = 1;
		snprintf(s->scenario_id, sizeof(s->scenario_id), "mod:scenario_stage");
		// `archive` must already be set, so makeStage() has to run first.
		snprintf(s->setup_fields_path, sizeof(s->setup_fields_path), "%s::setup.fields.json", archive.c_str());
		snprintf(s->waypoints_path, sizeof(s->waypoints_path), "%s::navigation/waypoints.json", archive.c_str());
	}
};

TEST_F(SourceStage, CompiledBlockEqualsTheBuilders)
{
	makeStage();
	qvtest::SetupBlockBuilder b;
	b.sourceLayout = true;
	for (const Record &r : records()) {
		// Just the native fields are used here; the JSON columns went into the package.
		b.add(r.kind, r.native);
	}
	b.intro = {0, 0, 0};
	b.paths = {{0, 0, {0, 1}}};
	// A command is a two-byte opcode, high byte first, and then its arguments: {2, {1}} is 00 02
	// 01 and {3} is 00 03. The guard's four commands take 3 + 2 + 3 + 2 = 10 bytes. The lengths
	// are passed explicitly because the first zero byte would otherwise end the string.
	b.ailists = {{1025, std::string("\x00\x02\x01\x00\x03\x00\x01\x01\x00\x04", 10)},
		{1026, std::string("\x00\xd6\x00\x0a\x00\x01\x00\x04", 8)}};
	const std::vector<u8> expected = b.build();

	u32 size = 0;
	const u8 *block = (const u8 *)scenarioSourceLoadSetupForStage(&stage, 0, &size);
	ASSERT_NE(block, nullptr);
	// Checked before the bytes, so a block of the wrong length is reported as such and not as a
	// long vector difference.
	ASSERT_EQ(size, expected.size());
	EXPECT_EQ(std::vector<u8>(block, block + size), expected);
}

TEST_F(SourceStage, SetupCreatesEveryObjectAndLink)
{
	makeStage();
	activateGraph();
	// Taken before loading, so messages from both the load and the creation of the props are
	// counted.
	LogMark mark;
	setupLoadFiles(0x26);
	// The links are known once the files are loaded, before a prop exists.
	ASSERT_EQ(s_ActiveScenarioGraphs.setup_link_count, 6);
	propsReset();
	setupCreateProps(0x26);

	// Records 0 to 18.
	EXPECT_EQ(setupGetNumCmds(), 19);
	// The door, prop, two weapons, two keys, safe and lift. The indices left out are mainly links,
	// the tag and the objective commands.
	for (s32 i : {0, 1, 2, 3, 8, 9, 10, 11}) {
		defaultobj *obj = setupGetObjByCmdIndex(i);
		ASSERT_NE(obj, nullptr) << i;
		EXPECT_TRUE(obj->prop != nullptr) << i;
	}
	EXPECT_EQ(setupFakes().duals.size(), 1u);
	EXPECT_NE(g_LiftDoors, nullptr);
	EXPECT_NE(g_PadlockedDoors, nullptr);
	EXPECT_NE(g_SafeItems, nullptr);
	EXPECT_NE(g_LinkedScenery, nullptr);
	EXPECT_NE(g_BlockedPaths, nullptr);
	EXPECT_EQ(setupFakes().chrAllocs, std::vector<s32>({17}));
	// `matched` is set when the link built from the stream has the same targets as the one
	// collected from the package.
	for (s32 i = 0; i < s_ActiveScenarioGraphs.setup_link_count; i++) {
		EXPECT_EQ(s_ActiveScenarioGraphs.setup_links[i].matched, 1) << s_ActiveScenarioGraphs.setup_links[i].kind;
	}
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: setup behavior link registered from graph source"), 6u);
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: cannot bind"), 0u);
	EXPECT_EQ(s_ActiveScenarioGraphs.source_setup_record_count, 19);
	EXPECT_EQ(s_ActiveScenarioGraphs.source_setup_chr_count, 1);
	EXPECT_EQ(s_ActiveScenarioGraphs.source_setup_chr_refs[0], 1);
}

TEST_F(SourceStage, WrongRuntimeTargetIsAWarningAndNoLink)
{
	makeStage();
	activateGraph();
	// The links are collected here, so the tampering below has to sit between this call and
	// setupCreateProps().
	setupLoadFiles(0x26);
	// The collected padlock names another lock than the stream will.
	for (s32 i = 0; i < s_ActiveScenarioGraphs.setup_link_count; i++) {
		if (s_ActiveScenarioGraphs.setup_links[i].type == 38) {
			// The lock is key_8 in the stream; 10 is the other key, a valid object but the wrong
			// one.
			s_ActiveScenarioGraphs.setup_links[i].target[1] = 10;
		}
	}
	LogMark mark;
	propsReset();
	setupCreateProps(0x26);
	// The refused link is left out, while the lift door link, whose targets agree, is still made.
	EXPECT_EQ(g_PadlockedDoors, nullptr);
	EXPECT_NE(g_LiftDoors, nullptr);
	// record=13 is the position of padlocked_door_13 in the stream.
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: cannot bind setup behavior link kind=padlocked_door record=13 for "
						 "'mod:scenario_stage' (runtime targets differ from setup.fields.json)"),
			1u);
}

TEST_F(SourceStage, SoloCompileDuringAMatchLeavesTheGraphStateAlone)
{
	makeStage();
	activateGraph();
	u32 size = 0;
	// This first compile, outside a match, collects the six links that must survive the second.
	ASSERT_NE(scenarioSourceLoadSetupForStage(&stage, 0, &size), nullptr);
	ASSERT_EQ(s_ActiveScenarioGraphs.setup_link_count, 6);
	// Comparing the pointer as well as the count catches a list that was freed and rebuilt with
	// the same contents.
	const scenario_source_setup_link *links = s_ActiveScenarioGraphs.setup_links;
	// The compile would store 19, so a count still at 99 shows that it was not written.
	s_ActiveScenarioGraphs.source_setup_record_count = 99;
	g_Vars.normmplayerisrunning = 1;
	EXPECT_NE(scenarioSourceLoadSetupForStage(&stage, 0, &size), nullptr);
	// Put back before the checks, so the global does not stay in match mode whatever they find.
	g_Vars.normmplayerisrunning = 0;
	EXPECT_EQ(s_ActiveScenarioGraphs.setup_links, links);
	EXPECT_EQ(s_ActiveScenarioGraphs.setup_link_count, 6);
	EXPECT_EQ(s_ActiveScenarioGraphs.source_setup_record_count, 99);
}

} // namespace
