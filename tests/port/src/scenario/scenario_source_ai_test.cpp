// The AI graph gate protocol: the node checks of the families with their sources, reasons, cut lengths and
// failure values; the failure report; the counters with their caps; the source and table checks; the branch
// executors and their refusals.
#include "scenario_ai_test_util.h"

namespace {

using aitest::GateTest;
using json = nlohmann::json;
using State = scenario_source_graph_state;

// The empty subclass only gives this suite its own name. The tests reach the built world, the
// graph state through S() and the reset through restore() by inheritance.
class ScenarioAiProtocol : public GateTest {};

// Each row empties one source path or passes a bad node count, then calls one check. The refusal
// value belongs to the family: basic motion, animation and perception alarm checks return -1,
// while lifecycle, combat and door checks return 1, the same value as a pass. A return value alone
// therefore proves nothing for the second kind, and the logged reason has to be compared as well.
TEST_F(ScenarioAiProtocol, NodeChecksReportTheirFamilysReasonAndFailValue)
{
	struct Case {
		const char *name;
		std::function<void(State &)> edit;
		std::function<s32()> check;
		s32 result;
		const char *reason; // "" for none
	};
	// An empty string in a path field is how the state says that a source is absent, so clearing
	// the first character is enough.
	auto noPads = [](State &s) { s.pads_path[0] = '\0'; };
	auto noObjects = [](State &s) { s.objects_path[0] = '\0'; };
	auto noAi = [](State &s) { s.ai_lists_path[0] = '\0'; };
	auto none = [](State &) {};
	// Some rows differ in one argument only. With pads gone, object_move_to_pad is refused because
	// its last argument asks for pads, while destroy_object passes 0 there and succeeds. Most
	// families name all the sources of the combination in one reason, but the misc effect check
	// names just pads.json. A lifecycle count of 2 is refused like a count of 0. The last row has
	// a count of 0 and still logs nothing, since an inactive graph is answered with 0 before the
	// count matters.
	const Case cases[] = {
		{ "ready", none, [] { return s_aiGraphRequireBasicMotionNode("stop", 1); }, 1, "" },
		{ "basic motion count", none, [] { return s_aiGraphRequireBasicMotionNode("stop", 0); }, -1,
				"missing scenario.ai.action.stop node" },
		{ "lifecycle count", none, [] { return s_aiGraphRequireCharacterLifecycleNode("fade_out", 2); }, 1,
				"missing scenario.ai.action.fade_out node" },
		{ "combat kind", none, [] { return s_aiGraphRequireCombatNode("condition", "if_attacking", 0); }, 1,
				"missing scenario.ai.condition.if_attacking node" },
		{ "perception kind", none,
				[] { return s_aiGraphRequirePerceptionAlarmNode("condition", "if_los_to_target", 0); }, -1,
				"missing scenario.ai.condition.if_los_to_target node" },
		{ "AI lists absent", noAi, [] { return s_aiGraphRequireAnimationNode("chr_do_animation", 1); }, -1,
				"missing ai/ailists.json source" },
		{ "object interaction condition form", none,
				[] { return s_aiGraphRequireObjectInteractionNode("if_chr_activated_object", 0, 0); }, 1,
				"missing scenario.ai.condition.if_chr_activated_object node" },
		{ "object interaction with pads", noPads,
				[] { return s_aiGraphRequireObjectInteractionNode("object_move_to_pad", 1, 1); }, 1,
				"missing ai/ailists.json, objects.json, or pads.json source" },
		{ "object interaction without pads", noObjects,
				[] { return s_aiGraphRequireObjectInteractionNode("destroy_object", 1, 0); }, 1,
				"missing ai/ailists.json or objects.json source" },
		{ "object interaction needs no pads", noPads,
				[] { return s_aiGraphRequireObjectInteractionNode("destroy_object", 1, 0); }, 1, "" },
		{ "prop preset with pads", noPads,
				[] { return s_aiGraphRequirePropPresetTargetNode("action", "set_target", 1, 0, 1); }, -1,
				"missing ai/ailists.json, objects.json, or pads.json source" },
		{ "vehicle investigation with objects", noObjects,
				[] { return s_aiGraphRequireVehicleInvestigationNode("action", "heli_arm_weapons", 1, 1, 0); }, -1,
				"missing ai/ailists.json or objects.json source" },
		{ "prop preset AI lists only", noAi,
				[] { return s_aiGraphRequirePropPresetTargetNode("condition", "if_human", 1, 0, 0); }, -1,
				"missing ai/ailists.json source" },
		{ "misc effect in order", noPads,
				[] { return s_aiGraphRequireMiscEffectNode("avoid", 1, 1, 1); }, -1, "missing pads.json source" },
		{ "misc effect count", none, [] { return s_aiGraphRequireMiscEffectNode("avoid", 0, 0, 0); }, -1,
				"missing scenario.ai action/condition.avoid node" },
		{ "quip shuffle with objects", noObjects, [] { return s_aiGraphRequireQuipShuffleNode("say_quip", 1, 1); }, -1,
				"missing ai/ailists.json or objects.json source" },
		{ "door", noObjects, [] { return s_aiGraphRequireDoorNode("open_door", 1); }, 1,
				"missing ai/ailists.json or objects.json source" },
		{ "lift", noPads, [] { return s_aiGraphRequireLiftNode("activate_lift", 1); }, 1,
				"missing ai/ailists.json, objects.json, or pads.json source" },
		{ "weather without global settings", [](State &s) { s.level_global_settings_node_count = 0; },
				[] { return s_aiGraphRequireWeatherNode("configure_rain", 1); }, 1,
				"missing ai/ailists.json or scenario.ini source" },
		{ "perception needs objects", noObjects,
				[] { return s_aiGraphRequirePerceptionNode("if_player_looking_at_object", 1, 1); }, 1,
				"missing objects.json source" },
		{ "quadrant without waypoints", [](State &s) { s.waypoints_path[0] = '\0'; },
				[] { return s_aiGraphRequireQuadrantPresetNode("set_pad_preset_to_target_quadrant", 1); }, 1,
				"missing pads.json or navigation waypoint/waygroup source" },
		{ "quadrant count", none, [] { return s_aiGraphRequireQuadrantPresetNode("if_waypoint_within_quadrant", 0); },
				1, "missing scenario.ai.if_waypoint_within_quadrant node" },
		{ "vehicle needs paths", [](State &s) { s.paths_path[0] = '\0'; },
				[] { return s_aiGraphRequireVehicleNode("hovercar_begin_path", 1, 1); }, 1,
				"missing navigation/paths.json source" },
		{ "graph ready takes the caller's reason", none,
				[] { return s_aiAudioGraphReady("speak", 0, "missing audio source nodes"); }, 1,
				"missing audio source nodes" },
		{ "gun interaction needs the level graph path", [](State &s) { s.level_graph_path[0] = '\0'; },
				[] { return s_aiGunInteractionGraphReady("recover_gun", 1, "x"); }, 1,
				"missing level.graph.json source" },
		{ "gun interaction objects first", noObjects, [] { return s_aiGunInteractionGraphReady("recover_gun", 1, "x"); },
				1, "missing objects.json source" },
		{ "inactive", [](State &s) { s.level_graph_active = 0; },
				[] { return s_aiGraphRequireBasicMotionNode("stop", 0); }, 0, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Edits are made in the shared state and outlast their row, so the state is restored
		// before the next edit.
		restore();
		c.edit(S());
		// The mark is set after the edit, so only lines logged by the check itself are counted.
		LogMark mark;
		EXPECT_EQ(c.check(), c.result);
		const std::vector<std::string> got = reasons(mark);
		if (c.reason[0]) {
			// A fatal assertion is needed here, because the next line reads got[0]. One reason is
			// also the upper limit: a check must stop at its first failure.
			ASSERT_EQ(got.size(), 1u);
			EXPECT_EQ(got[0], c.reason);
		} else {
			// For a family that refuses with 1, this is what proves that the row really passed.
			EXPECT_TRUE(got.empty());
		}
	}
}

TEST_F(ScenarioAiProtocol, ReasonsAreCutAndTheReportFillsItsDefaults)
{
	// Lines stay below the log ring's 255 characters: the action is named in both the line and the reason.
	const std::string action(80, 'k'), kind(110, 'q');
	LogMark mark;
	s_aiGraphRequireBasicMotionNode(action.c_str(), 0);
	s_aiGraphRequireCombatNode(kind.c_str(), "x", 0);
	std::vector<std::string> got = reasons(mark);
	ASSERT_EQ(got.size(), 2u);
	// The full reason has 27 characters before the action, 80 of the action and 5 after it, 112 in
	// all. A buffer of 96 keeps 95 and the terminator, so 68 of the k's remain and " node" is
	// lost.
	EXPECT_EQ(got[0], ("missing scenario.ai.action." + action + " node").substr(0, 95)) << "a buffer of 96";
	// Here 20 characters, 110 of the kind and 7 more make 137. The cut to 127 leaves 107 of the
	// q's.
	EXPECT_EQ(got[1], ("missing scenario.ai." + kind + ".x node").substr(0, 127))
			<< "a buffer of 128 for the checks that take a kind";

	// With no scenario id, action or reason to print, the report must still be a whole line: '?'
	// stands for the id and "graph mismatch" for the empty reason. It returns 1, so a caller can
	// pass the value on as its own result.
	S().scenario_id[0] = '\0';
	LogMark defaults;
	EXPECT_EQ(s_aiGraphRuntimeFailure(nullptr, ""), 1);
	EXPECT_EQ(defaults.count("SCENARIO.GRAPH: cannot execute AI action for '?' (graph mismatch)"), 1u);
}

// The runtime tables carry no length, so each counter walks to an end marker. The caps bound that
// walk. The test builds tables longer than two of the caps and then short ones that show what ends
// each table.
TEST_F(ScenarioAiProtocol, CountersCapTheirTables)
{
	// The 301st entry stays zeroed and ends the table. The 300 before it have pads, so a result of
	// 256 can come from the cap alone.
	std::vector<path> many(301, path());
	std::vector<s32> pads = { 0, -1 };
	for (s32 i = 0; i < 300; i++) {
		many[(size_t)i].pads = pads.data();
		many[(size_t)i].len = 1;
	}
	g_StageSetup.paths = many.data();
	EXPECT_EQ(s_countRuntimePaths(), 256);
	g_StageSetup.paths = nullptr;
	EXPECT_EQ(s_countRuntimePaths(), 0);

	std::vector<tag> tags(20000, tag());
	// The loop stops one short, so the last tag keeps its null next pointer and the list ends
	// after 20000 tags, well past the cap of 16384.
	for (size_t i = 0; i + 1 < tags.size(); i++) {
		tags[i].next = &tags[i + 1];
	}
	g_TagsLinkedList = &tags[0];
	// The stage reset follows each change of the list head, so that no tag state from the former
	// list can enter the counts.
	scenarioSourceAiGraphStageReset();
	EXPECT_EQ(s_countRuntimeSetupTags(), 16384);
	EXPECT_EQ(s_walkRuntimeSetupTags(), 16384);
	// The tags live in a local vector, so the global head must be cleared before the test returns.
	g_TagsLinkedList = nullptr;
	scenarioSourceAiGraphStageReset();

	// These are the sizes of the fixture's own world: 12 pads and 3 covers. The lines after it
	// take one table away at a time and expect 0.
	EXPECT_EQ(s_countRuntimePads(), 12);
	EXPECT_EQ(s_countRuntimeCovers(), 3);
	g_StageSetup.cover = nullptr;
	EXPECT_EQ(s_countRuntimeCovers(), 0) << "no cover table";
	g_StageSetup.padfiledata = nullptr;
	EXPECT_EQ(s_countRuntimePads(), 0) << "no padfile";

	std::vector<waypoint> wps(4, waypoint());
	// A pad number of -1 ends the waypoint table. The three entries before it have pad 0, which is
	// a valid number, and are counted.
	wps[3].padnum = -1;
	std::vector<waygroup> groups(3, waygroup());
	s32 list[] = { 0, -1 };
	// One group has only waypoints and the next has only neighbours, yet both count. Only the
	// third, where both pointers are null, ends the table, so the result is 2.
	groups[0].waypoints = list;
	groups[1].neighbours = list;
	g_StageSetup.waypoints = wps.data();
	g_StageSetup.waygroups = groups.data();
	EXPECT_EQ(s_countRuntimeWaypoints(), 3);
	EXPECT_EQ(s_countRuntimeWaygroups(), 2);
	// Both tables are locals of this test, so the globals must not keep pointing at them.
	g_StageSetup.waypoints = nullptr;
	g_StageSetup.waygroups = nullptr;
}

// These checks look an id or pointer up in a runtime table. The refusal value differs here too: a
// bad pad, cover or lift stop gives 0, while a bad player slot, path pointer or path without pads
// gives 1 with a reason. The out pointers are optional, and most rows pass null for them.
TEST_F(ScenarioAiProtocol, TableChecksReportTheirReferences)
{
	struct Case {
		const char *name;
		std::function<void(State &)> edit;
		std::function<s32()> check;
		s32 result;
		const char *reason;
	};
	auto none = [](State &) {};
	// Ids run from 0 to one below the row count: with 12 pad rows 11 passes and 12 is refused. The
	// value -1 means "none" for a cover and passes, but for a pad it is invalid. For the lift,
	// stop 2 is in range but holds pad -1, so the pad check refuses it, while stop 4 is refused as
	// a stop before any pad is read.
	const Case cases[] = {
		{ "pad", none, [] { return s_aiGraphRequireRuntimePad("go", 11, nullptr); }, 1, "" },
		{ "pad id equal to the count", none, [] { return s_aiGraphRequireRuntimePad("go", 12, nullptr); }, 0,
				"missing runtime pad id 12 (pad rows=12)" },
		{ "negative pad", none, [] { return s_aiGraphRequireRuntimePad("go", -1, nullptr); }, 0, "invalid pad id -1" },
		{ "pads source", [](State &s) { s.pads_path[0] = '\0'; },
				[] { return s_aiGraphRequireRuntimePad("go", 1, nullptr); }, 0, "missing pads.json source" },
		{ "no cover", none, [] { return s_aiGraphValidateRuntimeCoverIndex("c", -1, 3); }, 1, "" },
		{ "cover id equal to the count", none, [] { return s_aiGraphValidateRuntimeCoverIndex("c", 3, 3); }, 0,
				"missing runtime cover id 3 (cover rows=3)" },
		{ "cover table", none, [] { return s_aiGraphRequireRuntimeCoverTable("c", nullptr); }, 1, "" },
		{ "navigation tables", none,
				[] { return s_aiGraphRequireRuntimeNavigationTables("n", nullptr, nullptr, nullptr); }, 0,
				"missing source-derived runtime waypoint table" },
		{ "player slot 8", none, [] { return s_aiGraphRequireRuntimePlayerSlot("p", 8, nullptr); }, 1,
				"player slot 8 is outside runtime player table" },
		{ "player slot without player", none, [] { return s_aiGraphRequireRuntimePlayerSlot("p", 3, nullptr); }, 1,
				"missing runtime player state" },
		{ "player slot", none, [] { return s_aiGraphRequireRuntimePlayerSlot("p", 1, nullptr); }, 1, "" },
		{ "portal", none,
				[] {
					s32 n = 0, available = 0;
					s_aiGraphResolveRuntimePortal("p", 1, &n, &available);
					// Both out values are packed into the one result that a row can compare: 2
					// portals and available 1 give 2 * 10 + 1 = 21.
					return n * 10 + available;
				},
				21, "" },
		{ "portals source", [](State &s) { s.portals_path[0] = '\0'; },
				[] { return s_aiGraphResolveRuntimePortal("p", 0, nullptr, nullptr); }, 1, "missing portals.json source" },
		{ "path pointer", none, [] { return s_aiGraphRequireRuntimePathPointer("p", &g_StageSetup.paths[1], nullptr); },
				1, "" },
		{ "path pointer from elsewhere", none,
				[] {
					// A path outside g_StageSetup.paths is refused by its address, whatever it
					// contains.
					static path other = {};
					return s_aiGraphRequireRuntimePathPointer("p", &other, nullptr);
				},
				1, "runtime path pointer is not source-derived" },
		{ "path pads", none, [] { return s_aiGraphRequireRuntimePathPads("p", &g_StageSetup.paths[0], nullptr); }, 1,
				"" },
		{ "path without pads", none,
				[] {
					static path empty = {};
					// The id is set only so that the reason can be seen to name this path.
					empty.id = 9;
					return s_aiGraphRequireRuntimePathPads("p", &empty, nullptr);
				},
				1, "navigation path id 9 has no source pad sequence" },
		{ "lift stop", none,
				[] {
					// Starting from -1 shows that the 11 the row expects was written by the call.
					s32 pad = -1;
					// The lambdas in this table capture nothing, so they reach the lift through
					// currentWorld() and not through the fixture's member.
					s_aiGraphRequireLiftStopPad("l", &aitest::currentWorld()->lift, 1, &pad, nullptr);
					return pad;
				},
				11, "" },
		{ "lift stop without pad", none,
				[] { return s_aiGraphRequireLiftStopPad("l", &aitest::currentWorld()->lift, 2, nullptr, nullptr); }, 0,
				"invalid pad id -1" },
		{ "lift stop 4", none,
				[] { return s_aiGraphRequireLiftStopPad("l", &aitest::currentWorld()->lift, 4, nullptr, nullptr); }, 0,
				"invalid lift stop 4" },
		{ "lift motion", none,
				[] { return s_aiGraphRequireLiftMotionPads("l", &aitest::currentWorld()->lift, 0, nullptr, nullptr); }, 1,
				"" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		restore();
		c.edit(S());
		LogMark mark;
		EXPECT_EQ(c.check(), c.result);
		const std::vector<std::string> got = reasons(mark);
		if (c.reason[0]) {
			ASSERT_EQ(got.size(), 1u);
			EXPECT_EQ(got[0], c.reason);
		} else {
			EXPECT_TRUE(got.empty());
		}
	}
}

// The return value is 1 for every room asked here, valid or not. Callers have to read the
// available value to know whether the room can be used.
TEST_F(ScenarioAiProtocol, RoomZeroIsNeverAvailableAndOneRoomIsNoTable)
{
	// The available value starts at 1, so the 0 expected below must have been written by the call.
	s32 count = 0, available = 1;
	EXPECT_EQ(s_aiGraphResolveRuntimeSceneRoom("r", 0, &count, &available), 1);
	EXPECT_EQ(count, 4);
	EXPECT_EQ(available, 0);
	s_aiGraphResolveRuntimeSceneRoom("r", 3, &count, &available);
	EXPECT_EQ(available, 1);
	// Room 4 equals the count and is already outside; of the four rooms, 1 to 3 are the usable
	// ones.
	s_aiGraphResolveRuntimeSceneRoom("r", 4, &count, &available);
	EXPECT_EQ(available, 0);

	// Room 0 is not usable, so a world with one room has nothing to offer. It is reported as
	// having no table, with a count of 0 and not 1.
	aigate::WorldLayout one;
	one.rooms = 1;
	world.build(one);
	LogMark mark;
	EXPECT_EQ(s_aiGraphResolveRuntimeSceneRoom("r", 0, &count, &available), 1);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(available, 0);
	EXPECT_EQ(mark.count("(missing source-built scene room table)"), 1u);
}

// An offset left at 0 would point at the same command again, so an executor that refuses must
// still move on. It takes the false branch and returns 1, as if the condition had failed. Only an
// inactive graph leaves the offset alone and returns 0.
TEST_F(ScenarioAiProtocol, BranchExecutorsNeverLeaveTheOffsetWhereItWas)
{
	std::vector<u8> list = { 0x00, 0x52, 1, 2, 7, 0x00, 0x03, 0x00, 0x02, 7, 0x00, 0x04 };
	g_Vars.ailist = list.data();
	struct Case {
		const char *name;
		std::function<void(State &)> edit;
		std::function<s32()> run;
		s32 result;
		u32 offset;
		const char *reason;
	};
	auto none = [](State &) {};
	// One flag serves all rows, and the lambdas share it by reference.
	int logged = 0;
	// A taken branch ends at offset 7 and a false or refused one at 5, the false offset passed in.
	// The prepare functions answer differently: -1 for a refusal, and 1 with the offset still 0
	// when the caller may go on to test its condition. The pad distance form moves to 5 when it
	// refuses, but the room/object/weapon form is given no offsets and leaves it at 0.
	const Case cases[] = {
		{ "perception branch taken", none,
				[&] { return s_aiGraphExecutePerceptionAlarmBranch("condition", "if_x", 1, 7, 5, 1, 3, 6, 10, &logged); },
				1, 7, "" },
		{ "perception node refusal takes the false branch", none,
				[&] { return s_aiGraphExecutePerceptionAlarmBranch("condition", "if_x", 0, 7, 5, 1, 3, 6, 10, &logged); },
				1, 5, "missing scenario.ai.condition.if_x node" },
		{ "spatial branch without pads", [](State &s) { s.pads_path[0] = '\0'; },
				[&] { return s_aiGraphExecuteSpatialPerceptionBranch("if_y", 1, 7, 5, 1, 0, 1, 0, 0, -1, &logged); }, 1, 5,
				"missing pads.json source" },
		{ "distance branch", none,
				[&] { return s_aiGraphExecuteDistancePerceptionBranch("if_z", 1, 7, 5, 0, 40000, 1, 0, -1, &logged); }, 1,
				5, "" },
		{ "target movement try takes its branch", none,
				[&] {
					return s_aiGraphExecuteTargetMovementTry("try_jog_to_chr", 1, nullptr, 7, 5, 1, 10, 6, 10, 6, 10,
							&logged);
				},
				1, 7, "" },
		{ "pad distance without a character for the pad preset", none,
				[&] {
					return s_aiGraphPreparePadDistancePerceptionBranch("if_chr_distance_to_pad_less_than", 1, nullptr, 9000,
							7, 5, nullptr, nullptr, nullptr, nullptr);
				},
				-1, 5, "missing chr for PAD_PRESET resolution" },
		{ "pad distance with a pad past the table", none,
				[&] {
					s32 pad = 0;
					const s32 r = s_aiGraphPreparePadDistancePerceptionBranch("if_chr_distance_to_pad_less_than", 1, nullptr,
							12, 7, 5, &pad, nullptr, nullptr, nullptr);
					// The result and the pad are packed together: -1 * 100 + 12 = -88. The
					// resolved pad is thus written out even though it is then refused.
					return r * 100 + pad;
				},
				-100 + 12, 5, "missing runtime pad id 12 (pad rows=12)" },
		{ "pad distance node refusal", none,
				[&] {
					return s_aiGraphPreparePadDistancePerceptionBranch("if_chr_distance_to_pad_less_than", 0, nullptr, 1, 7,
							5, nullptr, nullptr, nullptr, nullptr);
				},
				-1, 5, "missing scenario.ai.condition.if_chr_distance_to_pad_less_than node" },
		{ "pad distance ready", none,
				[&] {
					return s_aiGraphPreparePadDistancePerceptionBranch("if_chr_distance_to_pad_less_than", 1, nullptr, 3, 7,
							5, nullptr, nullptr, nullptr, nullptr);
				},
				1, 0, "" },
		{ "room/object/weapon without objects", [](State &s) { s.objects_path[0] = '\0'; },
				[&] { return s_aiGraphPrepareRoomObjectWeaponBranch("if_chr_has_object", 1, 0, 1); }, -1, 0,
				"missing objects.json source" },
		{ "inactive", [](State &s) { s.level_graph_active = 0; },
				[&] { return s_aiGraphExecuteSpatialPerceptionBranch("if_y", 1, 7, 5, 1, 0, 0, 0, 0, -1, &logged); }, 0, 0,
				"" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		restore();
		c.edit(S());
		// The list pointer is set again after restore(), which puts shared state back.
		g_Vars.ailist = list.data();
		// Starting each row at 0 lets an expected offset of 0 mean "not moved".
		g_Vars.aioffset = 0;
		LogMark mark;
		EXPECT_EQ(c.run(), c.result);
		EXPECT_EQ(g_Vars.aioffset, c.offset);
		const std::vector<std::string> got = reasons(mark);
		if (c.reason[0]) {
			ASSERT_EQ(got.size(), 1u);
			EXPECT_EQ(got[0], c.reason);
		} else {
			EXPECT_TRUE(got.empty());
		}
	}
}

// The field is passed as a byte offset into chrdata, so one executor can serve several list
// fields. The command counts as handled whether or not there is a character to change.
TEST_F(ScenarioAiProtocol, ListFieldsAreSetAndTheCommandConsumed)
{
	std::vector<u8> list = { 0x01, 0xc2, 0x04, 0x10, 0x00, 0x04 };
	g_Vars.ailist = list.data();
	g_Vars.aioffset = 0;
	chrdata *chr = world.chr(aigate::SOURCE_CHR_FIRST);
	LogMark mark;
	EXPECT_EQ(s_aiGraphExecuteSetChrListField("set_shooting_at_me_list", 1, chr, offsetof(chrdata, aishootingatmelist),
					  0x0410, &S().ai_action_set_shooting_at_me_list_logged),
			1);
	EXPECT_EQ(chr->aishootingatmelist, 0x0410);
	// The command takes four bytes, so the offset moves from 0 to 4, where the next one starts.
	EXPECT_EQ(g_Vars.aioffset, 4u);
	// The log prints the list id in decimal: 0x0410 is 4 * 256 + 16 = 1040.
	EXPECT_EQ(scnstage::count(mark, paths("SCENARIO.GRAPH: AI action set_shooting_at_me_list chr_rows=6 source_chr=10 "
										  "list=1040 applied=1 source={ai} "
										  "backend=graph.ai.action.list_control+ai/ailists.json")),
			1u);
	// The offset is put back, otherwise the 4 expected below could be left over from the first
	// call.
	g_Vars.aioffset = 0;
	EXPECT_EQ(s_aiGraphExecuteSetChrListField("set_shooting_at_me_list", 1, nullptr, offsetof(chrdata, aishootingatmelist),
					  1, &S().ai_action_set_shooting_at_me_list_logged),
			1);
	EXPECT_EQ(g_Vars.aioffset, 4u) << "without a character the command is still consumed";
	// With the graph inactive the executor must decline with 0, and a null log flag is accepted
	// here.
	S().level_graph_active = 0;
	EXPECT_EQ(s_aiGraphExecuteSetChrListField("set_shooting_at_me_list", 1, chr, offsetof(chrdata, aishootingatmelist), 2,
					  nullptr),
			0);
}

} // namespace
