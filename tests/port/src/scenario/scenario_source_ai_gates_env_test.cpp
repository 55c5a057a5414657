// The gates of doors, lifts, weather, sky, rooms, cutscene characters and the target distance through the character
// library's handlers, as tables: per gate the inactive graph (the legacy path), a success with its note, the refusals
// and the differences from the legacy path; the environment switch command by command, the note once per activation
// and the "same as the legacy path" differentials.
#include "scenario_ai_rows_test_util.h"

#include <math.h>

#include <set>

#include "game/prop.h"
#include "game/sky.h"

namespace aigate {
// The three accessors hand out references to answers kept by the fakes, so a test steers a fake by
// assigning to the call, as in doorCallsLift() = 1. The value stays until it is assigned again,
// which is why the fixtures for doors, lifts and target distance put it back in TearDown.
s32 &doorCallsLift(); // ai_gate_env_fakes.cpp
f32 &target2Distance();
s32 &usingLift();
}

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using json = nlohmann::json;

// Splits the room number into its high and low byte, high byte first, as the command operands hold
// it. Room 2 becomes 0, 2 and room -1 becomes 255, 255, so a negative room survives as a 16 bit
// word.
json s_room16(s32 v)
{
	return json::array({ (v >> 8) & 0xff, v & 0xff });
}

// Both words go high byte first: room 2 with flag 0x8000 gives the four operands 0, 2, 128, 0.
json s_roomFlagOperands(s32 roomnum, s32 flag)
{
	return json::array({ (roomnum >> 8) & 0xff, roomnum & 0xff, (flag >> 8) & 0xff, flag & 0xff });
}

// Command and value follow the room word as one operand each and are not masked here, so callers
// keep them within 0 to 255. Room 2, command 7, value 0x13 gives 0, 2, 7, 19.
json s_envOperands(s32 roomnum, s32 command, s32 value)
{
	json o = s_room16(roomnum);
	o.push_back(command);
	o.push_back(value);
	return o;
}

/* The list name of an environment case; the text lives as long as the program (rows keep a pointer). */
const char *s_envList(s32 roomnum, s32 command, s32 value)
{
	// A std::set never moves its elements, so the c_str() of an earlier name stays valid while
	// later names are added. Asking again for the same triple finds the name already there and
	// returns the same pointer.
	static std::set<std::string> names;
	return names
			.insert("configure_environment_" + std::to_string(roomnum) + "_" + std::to_string(command) + "_"
					+ std::to_string(value))
			.first->c_str();
}

// Each triple is room, command, value. The table feeds both the list registration and the
// comparison with the legacy path, and a row may only name a triple that stands here, because
// s_envList builds a name without adding a list for it. Rooms 4, 9 and -1 lie outside the four
// rooms of the default world.
const s32 ENV_CASES[][3] = {
	{ 2, 0, 1 }, { 2, 4, 1 }, { 2, 5, 1 }, { 2, 5, 0 }, { 2, 6, 1 }, { 2, 6, 0 }, { 2, 7, 0x13 }, { 2, 8, 200 },
	{ 0, 9, 1 }, { 0, 9, 0 }, { 0, 10, 4 }, { 0, 11, 0 }, { 2, 12, 30 }, { 0, 13, 0 }, { 0, 14, 6 }, { 0, 15, 0 },
	{ 2, 16, 1 }, { 2, 255, 1 }, { 0, 5, 1 }, { 0, 8, 9 }, { 4, 6, 1 }, { -1, 7, 5 }, { 0, 12, 30 }, { 9, 9, 1 },
};

// The work is done in the constructor of a file-level object, so the lists are registered before
// any test body runs. Google Test takes ownership of the environment passed to it at the end and
// deletes it, so nothing here frees it.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// Each entry gives the command number and then its operand bytes. Where a command can
		// branch, the last operand is the label, 7 throughout.
		addList("configure_rain", { 0x018b, { 3 } });
		addList("configure_snow", { 0x01b6, { 5 } });
		addList("switch_to_alt_sky", { 0x00f2, json::array() });
		addList("set_wind_speed", { 0x01b2, { 25 } });
		addList("set_wind_speed_255", { 0x01b2, { 255 } });
		// Rooms 2 and 3 are inside the room table; 0, 4 and -1 are the three ways to fall outside
		// it. The number goes into the name as it is, so the last list is called set_room_flag_-1.
		for (s32 roomnum : { 0, 2, 3, 4, -1 }) {
			addList("set_room_flag_" + std::to_string(roomnum), { 0x01d4, s_roomFlagOperands(roomnum, 0x0040) });
		}
		// 0x8000 has the top bit of the 16 bit word set, so it turns negative when read as a
		// signed word. The list exists to show that this bit reaches the room and the note
		// unharmed.
		addList("set_room_flag_high", { 0x01d4, s_roomFlagOperands(2, 0x8000) });
		for (const auto &c : ENV_CASES) {
			addList(s_envList(c[0], c[1], c[2]), { 0x01d6, s_envOperands(c[0], c[1], c[2]) });
		}
		// Door and lift lists share their tag numbers: 4 is the first door or lift, 5 the second,
		// which gets no prop, and 2 is a plain object of another type. The layouts further down
		// must keep these numbers true.
		addList("open_door", { 0x006c, { 4 } });
		addList("open_door_propless", { 0x006c, { 5 } });
		addList("open_door_plain", { 0x006c, { 2 } });
		addList("close_door", { 0x006d, { 4 } });
		addList("if_door_state_03", { 0x006e, { 4, 0x03, 7 } });
		addList("if_door_state_0c", { 0x006e, { 4, 0x0c, 7 } });
		addList("if_door_state_plain", { 0x006e, { 2, 0x0f, 7 } });
		addList("if_object_is_door", { 0x006f, { 4, 7 } });
		addList("if_object_is_door_plain", { 0x006f, { 2, 7 } });
		addList("lock_door", { 0x0070, { 4, 0x05 } });
		addList("unlock_door", { 0x0071, { 4, 0xff } });
		addList("unlock_door_propless", { 0x0071, { 5, 0xff } });
		addList("if_door_locked", { 0x0072, { 4, 0x05, 7 } });
		addList("if_door_locked_propless", { 0x0072, { 5, 0x00, 7 } });
		addList("show_cutscene_chrs_hide", { 0x01d5, { 0 } });
		addList("show_cutscene_chrs_show", { 0x01d5, { 1 } });
		addList("if_lift_stationary", { 0x0188, { 4, 7 } });
		addList("if_lift_stationary_propless", { 0x0188, { 5, 7 } });
		addList("if_lift_stationary_plain", { 0x0188, { 2, 7 } });
		addList("lift_go_to_stop", { 0x0189, { 4, 2 } });
		// The setup gives a lift pads for stops 0 to 3, so stop 4 is the first number past them.
		addList("lift_go_to_stop_4", { 0x0189, { 4, 4 } });
		addList("if_lift_at_stop", { 0x018a, { 4, 1, 7 } });
		// The lift number comes before the tag here, the other way round from the other lift
		// commands. Number 1 is carried by a pad, 5 is within range but on no pad, and 0 and 11
		// are out of range.
		for (int n : { 0, 1, 5, 11 }) {
			addList("activate_lift_" + std::to_string(n), { 0x018d, { n, 4 } });
		}
		addList("if_using_lift", { 0x01a5, { 7 } });
		// The operand bytes 0 and 10 form the word 10, which the gate's note shows as
		// threshold=100.00. The distances in the tests are chosen around 100 for that reason.
		addList("distance_less", { 0x01d7, { 0, 10, 7 } });
		addList("distance_greater", { 0x01d8, { 0, 10, 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

/* The room fields the room commands write, of every room of the world. */
std::vector<std::string> s_roomState(const aigate::World &w)
{
	// The fields are turned into text so that two worlds can be compared with one EXPECT_EQ, and a
	// mismatch prints the room's fields by name.
	std::vector<std::string> out;
	for (const room &r : w.rooms) {
		out.push_back("flags=" + std::to_string(r.flags) + " unk4d=" + std::to_string(r.unk4d)
				+ " unk4e_04=" + std::to_string(r.unk4e_04) + " lightop=" + std::to_string(r.lightop));
	}
	return out;
}

// Builds a final check for one room's flag word. Index and flags are captured by value, because
// the row calls the check long after this function has returned. The comparison is of the whole
// word, so an extra bit fails too.
std::function<void(aigate::World &)> s_roomFlags(size_t index, u16 flags)
{
	return [index, flags](aigate::World &w) { EXPECT_EQ(w.rooms[index].flags, flags) << "room " << index; };
}

// Expects zeros, not a saved state, so it fits only rows whose setup leaves these room fields at
// zero. It does not look at lightop.
std::function<void(aigate::World &)> s_roomsUnchanged()
{
	return [](aigate::World &w) {
		for (size_t i = 0; i < w.rooms.size(); i++) {
			EXPECT_EQ(w.rooms[i].flags, 0) << "room " << i;
			EXPECT_EQ(w.rooms[i].unk4d, 0) << "room " << i;
			EXPECT_EQ(w.rooms[i].unk4e_04, 0) << "room " << i;
		}
	};
}

// Wraps a change to the active graph state as a row setup. The running character and vehicle are
// left untouched, so such a row runs with nobody, just as with nobody().
airows::Setup s_with(std::function<void(scenario_source_graph_state &)> change)
{
	return [change](aigate::World &, chrdata **, chopperobj **) { change(s_ActiveScenarioGraphs); };
}

class AiGraphEnvGatesTest : public airows::RowTest {
protected:
	// The scenario name is read from the graph state when the row is built, not when it runs, so
	// the fixture's graphs must be loaded by then. {ai} is left in the expected text as a
	// placeholder.
	std::string weatherNote(const char *kind, u32 intensity)
	{
		return std::string("SCENARIO.GRAPH: AI action ") + kind + " intensity=" + std::to_string(intensity)
				+ " source={ai} scenario=" + S().level_global_settings_scenario
				+ " backend=graph.ai.action.weather+ai/ailists.json+scenario.ini";
	}

	// room_rows=4 is the room count of the default world. The note is expected for rooms outside
	// the table as well: it reports the command, not that a room was changed.
	static std::string roomFlagNote(s32 roomnum, const char *flag)
	{
		return "SCENARIO.GRAPH: AI action set_room_flag room=" + std::to_string(roomnum) + " room_rows=4 flag=" + flag
				+ " source={ai} scene=scene.glb backend=graph.ai.action.room_flags+ai/ailists.json+scene.glb";
	}

	// The row count is a parameter because it tells whether the command looked at the room table:
	// 4 for commands such as 5, 9 and 12, and 0 for those that need no room, such as 0, 10 and 16.
	// The command is passed as text since the note prints it as two hex digits.
	static std::string envNote(s32 roomnum, s32 rows, const char *command, s32 value)
	{
		return "SCENARIO.GRAPH: AI action configure_environment room=" + std::to_string(roomnum)
				+ " room_rows=" + std::to_string(rows) + " command=" + command + " value=" + std::to_string(value)
				+ " source={ai} backend=graph.ai.action.environment+ai/ailists.json+scenario.ini+scene.glb";
	}
};

TEST_F(AiGraphEnvGatesTest, WeatherAndSkyRows)
{
	// Without a configure_rain node the rows would compare against the wrong starting state, so
	// the test stops here rather than failing row by row.
	ASSERT_NE(S().level_ai_configure_rain_node_count, 0);
	std::vector<Row> r;
	// A row lists its name, list, setup, expected fake calls, expected end, note, reports, whether
	// the graph is inactive, and a last check on the world. An empty note goes with the legacy
	// path and with refusals; "-" stands where a row does not spell the note out.
	r.push_back({ "configure_rain: inactive, legacy path", "configure_rain", nobody(), { "weatherConfigureRain(3)" },
			End::Consumed, "", {}, true });
	r.push_back({ "configure_rain", "configure_rain", nobody(), { "weatherConfigureRain(3)" }, End::Consumed,
			weatherNote("configure_rain", 3), {} });
	// For the weather a missing node is only reported: the fake call and the note are the same as
	// in the plain row. The room commands treat the same fault as a reason to skip.
	r.push_back({ "configure_rain: a node count of 0 is reported and the rain still starts", "configure_rain",
			s_with([](scenario_source_graph_state &s) { s.level_ai_configure_rain_node_count = 0; }),
			{ "weatherConfigureRain(3)" }, End::Consumed, weatherNote("configure_rain", 3),
			{ "missing scenario.ai.action.configure_rain node" } });
	// The weather note names the scenario, so the gate also depends on the global settings node.
	// Losing it gives the same source report as an empty ai lists path.
	r.push_back({ "configure_rain: no global settings node is reported and the gate goes on", "configure_rain",
			s_with([](scenario_source_graph_state &s) { s.level_global_settings_node_count = 0; }),
			{ "weatherConfigureRain(3)" }, End::Consumed, weatherNote("configure_rain", 3),
			{ "missing ai/ailists.json or scenario.ini source" } });
	r.push_back({ "configure_snow: inactive, legacy path", "configure_snow", nobody(), { "weatherConfigureSnow(5)" },
			End::Consumed, "", {}, true });
	r.push_back({ "configure_snow", "configure_snow", nobody(), { "weatherConfigureSnow(5)" }, End::Consumed,
			weatherNote("configure_snow", 5), {} });
	r.push_back({ "configure_snow: no ai lists source is reported", "configure_snow",
			s_with([](scenario_source_graph_state &s) { s.ai_lists_path[0] = '\0'; }), { "weatherConfigureSnow(5)" },
			End::Consumed, "-", { "missing ai/ailists.json or scenario.ini source" } });
	r.push_back({ "switch_to_alt_sky: inactive, legacy path", "switch_to_alt_sky", nobody(),
			{ "envApplyTransitionFrac(1000/1000)" }, End::Consumed, "", {}, true });
	r.push_back({ "switch_to_alt_sky", "switch_to_alt_sky", nobody(), { "envApplyTransitionFrac(1000/1000)" },
			End::Consumed,
			"SCENARIO.GRAPH: AI action switch_to_alt_sky source={ai} backend=graph.ai.action.sky+ai/ailists.json", {} });
	// A count of 2 is reported with the same "missing" text as a count of 0 elsewhere, so the gate
	// is not satisfied by any nonzero count.
	r.push_back({ "switch_to_alt_sky: a node count of 2 is reported and the sky still changes", "switch_to_alt_sky",
			s_with([](scenario_source_graph_state &s) { s.level_ai_switch_to_alt_sky_node_count = 2; }),
			{ "envApplyTransitionFrac(1000/1000)" }, End::Consumed, "-",
			{ "missing scenario.ai.action.switch_to_alt_sky node" } });
	// The wind speed is a plain global and no fake call records it, so these rows compare its
	// value. The operand counts tenths: 25 gives 2.5 and 255 gives 25.5.
	auto wind = [](f32 expected) {
		return [expected](aigate::World &) { EXPECT_FLOAT_EQ(g_SkyWindSpeed, expected); };
	};
	r.push_back({ "set_wind_speed: inactive, legacy path", "set_wind_speed", nobody(), {}, End::Consumed, "", {}, true,
			wind(2.5f) });
	r.push_back({ "set_wind_speed: 25 tenths", "set_wind_speed", nobody(), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_wind_speed speed=25 value=2.500 source={ai} "
			"backend=graph.ai.action.sky+ai/ailists.json",
			{}, false, wind(2.5f) });
	r.push_back({ "set_wind_speed: the byte's top", "set_wind_speed_255", nobody(), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_wind_speed speed=255 value=25.500 source={ai} "
			"backend=graph.ai.action.sky+ai/ailists.json",
			{}, false, wind(25.5f) });
	for (const Row &row : r) {
		// Several rows expect the same 2.5. Without the reset a gate that wrote nothing would pass
		// on the value left by the row before it.
		g_SkyWindSpeed = 0.0f;
		runRow(row);
	}
}

TEST_F(AiGraphEnvGatesTest, RoomFlagRows)
{
	std::vector<Row> r;
	r.push_back({ "set_room_flag: inactive, legacy path", "set_room_flag_2", nobody(), {}, End::Consumed, "", {}, true,
			s_roomFlags(2, 0x0040) });
	r.push_back({ "set_room_flag: room 2 gains the flag", "set_room_flag_2", nobody(), {}, End::Consumed,
			roomFlagNote(2, "0x0040"), {}, false, s_roomFlags(2, 0x0040) });
	r.push_back({ "set_room_flag: the last room", "set_room_flag_3", nobody(), {}, End::Consumed,
			roomFlagNote(3, "0x0040"), {}, false, s_roomFlags(3, 0x0040) });
	// The word must be written and printed as 16 bits: sign extension would turn the note's 0x8000
	// into 0xffff8000.
	r.push_back({ "set_room_flag: a negative flag word keeps its 16 bits", "set_room_flag_high", nobody(), {},
			End::Consumed, roomFlagNote(2, "0x8000"), {}, false, s_roomFlags(2, 0x8000) });
	// Outside the table nothing is written; the legacy path writes room 0.
	r.push_back({ "set_room_flag: room 0 is left alone", "set_room_flag_0", nobody(), {}, End::Consumed,
			roomFlagNote(0, "0x0040"), {}, false, s_roomsUnchanged() });
	// The counterpart of the row above. The same list with the graph inactive does set the flag on
	// room 0, so this difference between the two paths is expected.
	r.push_back({ "set_room_flag: legacy path writes room 0", "set_room_flag_0", nobody(), {}, End::Consumed, "", {},
			true, s_roomFlags(0, 0x0040) });
	// Rooms are numbered from 0, so in a world of four rooms number 4 is the first one past the
	// end.
	r.push_back({ "set_room_flag: the room count is outside", "set_room_flag_4", nobody(), {}, End::Consumed,
			roomFlagNote(4, "0x0040"), {}, false, s_roomsUnchanged() });
	r.push_back({ "set_room_flag: a negative room is outside", "set_room_flag_-1", nobody(), {}, End::Consumed,
			roomFlagNote(-1, "0x0040"), {}, false, s_roomsUnchanged() });
	// Here a missing node stops the command: no note and no flag, only the report.
	r.push_back({ "set_room_flag: a node count of 0 skips the command", "set_room_flag_2",
			s_with([](scenario_source_graph_state &s) { s.level_ai_set_room_flag_node_count = 0; }), {}, End::Consumed,
			"", { "missing scenario.ai.action.set_room_flag node" }, false, s_roomsUnchanged() });
	r.push_back({ "set_room_flag: no ai lists source skips the command", "set_room_flag_2",
			s_with([](scenario_source_graph_state &s) { s.ai_lists_path[0] = '\0'; }), {}, End::Consumed, "",
			{ "missing ai/ailists.json source" }, false, s_roomsUnchanged() });
	runRows(r);
	// Room 0 does not count as a table entry, so a world with only that room has nothing to
	// address. This ends in a report without a note, while room 0 in a larger world ends in a note
	// without a report.
	aigate::WorldLayout oneRoom;
	oneRoom.rooms = 1;
	runRow({ "set_room_flag: a stage of one room has no room table", "set_room_flag_0", nobody(), {}, End::Consumed, "",
			{ "missing source-built scene room table" }, false, s_roomsUnchanged() },
			oneRoom);
}

TEST_F(AiGraphEnvGatesTest, EnvironmentCommandRows)
{
	std::vector<Row> r;
	// Turns a check on one room into a check on the world, for the rows that look at fields of
	// room 2 other than its flags.
	auto room2 = [](std::function<void(const room &)> f) {
		return [f](aigate::World &w) { f(w.rooms[2]); };
	};
	r.push_back({ "configure_environment: inactive, legacy path", s_envList(2, 5, 1), nobody(), {},
			End::Consumed, "", {}, true, s_roomFlags(2, 0x4000) });
	// The row count of 0 in the expected note shows that the room table was never consulted.
	r.push_back({ "command 0 has no effect and checks no room", s_envList(2, 0, 1), nobody(), {}, End::Consumed,
			envNote(2, 0, "0x00", 1), {}, false, s_roomsUnchanged() });
	r.push_back({ "command 4", s_envList(2, 4, 1), nobody(), {}, End::Consumed, "-", {}, false,
			s_roomsUnchanged() });
	r.push_back({ "command 5 sets 0x4000", s_envList(2, 5, 1), nobody(), {}, End::Consumed,
			envNote(2, 4, "0x05", 1), {}, false, s_roomFlags(2, 0x4000) });
	// The loop below starts this row at flags 0xc001, because its name contains "clears". Taking
	// 0x4000 away leaves 0x8001, which shows that bits 0x8000 and 0x0001 are untouched.
	r.push_back({ "command 5 with 0 clears 0x4000 and keeps the rest", s_envList(2, 5, 0), nobody(), {},
			End::Consumed, "-", {}, false, s_roomFlags(2, 0x8001) });
	r.push_back({ "command 6 sets 0x8000", s_envList(2, 6, 1), nobody(), {}, End::Consumed, "-", {}, false,
			s_roomFlags(2, 0x8000) });
	// Starts from 0xc001 like the row for command 5; without 0x8000 that leaves 0x4001.
	r.push_back({ "command 6 with 0 clears 0x8000", s_envList(2, 6, 0), nobody(), {}, End::Consumed, "-", {},
			false, s_roomFlags(2, 0x4001) });
	// 0x13 is one bit too wide for the field: its low four bits are 3, and the rest must not spill
	// over. The loop below presets lightop to 5 so that a spill or an overwrite would show.
	r.push_back({ "command 7 writes 4 bits and keeps lightop", s_envList(2, 7, 0x13), nobody(), {},
			End::Consumed, "-", {}, false, room2([](const room &rm) {
				EXPECT_EQ(rm.unk4e_04, 3);
				EXPECT_EQ(rm.lightop, 5);
			}) });
	// 200 is above 127, so the check would fail if the value were kept as a signed byte, which
	// would read back as -56.
	r.push_back({ "command 8 writes unk4d", s_envList(2, 8, 200), nobody(), {}, End::Consumed, "-", {}, false,
			room2([](const room &rm) { EXPECT_EQ(rm.unk4d, 200); }) });
	// This command works on the whole table, rooms 1 to 3, whatever room the operand names. Room 0
	// keeps its zero flags because it is not part of the table.
	r.push_back({ "command 9 with 1 leaves room 0", s_envList(0, 9, 1), nobody(), {}, End::Consumed,
			envNote(0, 4, "0x09", 1), {}, false, [](aigate::World &w) {
				EXPECT_EQ(w.rooms[0].flags, 0);
				for (size_t i = 1; i < w.rooms.size(); i++) {
					EXPECT_EQ(w.rooms[i].flags, 0x4000) << "room " << i;
				}
			} });
	// Room 9 does not exist, yet the command goes through, since it needs only a table and not a
	// valid room operand. Room 3 stands in for the rooms that change.
	r.push_back({ "command 9 checks the table, not the room", s_envList(9, 9, 1), nobody(), {}, End::Consumed,
			envNote(9, 4, "0x09", 1), {}, false, s_roomFlags(3, 0x4000) });
	// Room 0 would be refused by a room command. The sound still plays and the note shows 0 rows,
	// so no room was checked.
	r.push_back({ "command 10", s_envList(0, 10, 4), nobody(), { "sndPlayNosedive(4)" }, End::Consumed,
			envNote(0, 0, "0x0a", 4), {} });
	r.push_back({ "command 11", s_envList(0, 11, 0), nobody(), { "musicTickEvents()" }, End::Consumed, "-",
			{} });
	r.push_back({ "command 12", s_envList(2, 12, 30), nobody(), { "roomSetLightsFaulty(2,30)" },
			End::Consumed, envNote(2, 4, "0x0c", 30), {} });
	r.push_back({ "command 13", s_envList(0, 13, 0), nobody(), { "sndStopNosedive()" }, End::Consumed, "-",
			{} });
	r.push_back({ "command 14", s_envList(0, 14, 6), nobody(), { "sndPlayUfo(6)" }, End::Consumed, "-", {} });
	r.push_back({ "command 15", s_envList(0, 15, 0), nobody(), { "sndStopUfo()" }, End::Consumed, "-", {} });
	r.push_back({ "command 16", s_envList(2, 16, 1), nobody(), {}, End::Consumed, envNote(2, 0, "0x10", 1), {},
			false, s_roomsUnchanged() });
	r.push_back({ "command 255", s_envList(2, 255, 1), nobody(), {}, End::Consumed, "-", {}, false,
			s_roomsUnchanged() });
	// Room commands outside the table change nothing; the legacy path writes room 0.
	r.push_back({ "command 5 on room 0", s_envList(0, 5, 1), nobody(), {}, End::Consumed,
			envNote(0, 4, "0x05", 1), {}, false, s_roomsUnchanged() });
	// Paired with the row above it: the legacy path does write 0x4000 to room 0.
	r.push_back({ "command 5 on room 0, legacy path", s_envList(0, 5, 1), nobody(), {}, End::Consumed, "", {},
			true, s_roomFlags(0, 0x4000) });
	r.push_back({ "command 8 on room 0", s_envList(0, 8, 9), nobody(), {}, End::Consumed, "-", {}, false,
			s_roomsUnchanged() });
	r.push_back({ "command 6 on the room count", s_envList(4, 6, 1), nobody(), {}, End::Consumed, "-", {},
			false, s_roomsUnchanged() });
	r.push_back({ "command 7 on a negative room", s_envList(-1, 7, 5), nobody(), {}, End::Consumed,
			envNote(-1, 4, "0x07", 5), {}, false, s_roomsUnchanged() });
	// The proof is the empty call list: roomSetLightsFaulty is not called for a room outside the
	// table.
	r.push_back({ "command 12 on room 0 dims nothing", s_envList(0, 12, 30), nobody(), {}, End::Consumed, "-",
			{} });
	// Command 10 is used because it needs no room, so the missing node is the only thing that can
	// stop it. The empty call list shows that the sound was not started.
	r.push_back({ "a node count of 0 skips the command", s_envList(0, 10, 4),
			s_with([](scenario_source_graph_state &s) { s.level_ai_configure_environment_node_count = 0; }), {},
			End::Consumed, "", { "missing scenario.ai.action.configure_environment node" } });
	r.push_back({ "no ai lists source skips the command", s_envList(2, 5, 1),
			s_with([](scenario_source_graph_state &s) { s.ai_lists_path[0] = '\0'; }), {}, End::Consumed, "",
			{ "missing ai/ailists.json source" }, false, s_roomsUnchanged() });
	for (size_t i = 0; i < r.size(); i++) {
		// Starting states are chosen by words in the row's name, so renaming a row that contains
		// "clears" or "command 7 writes" changes what it tests.
		const std::string name = r[i].name;
		// The clearing rows start from a room with both bits and bit 0x0001; command 7 from lightop 5.
		const airows::Setup base = r[i].setup;
		// The row's own setup is copied into base before it is replaced, so the wrapper calls the
		// original and not itself. The presets go first and the original setup afterwards, which
		// lets a row still empty a path or a node count.
		r[i].setup = [base, name](aigate::World &w, chrdata **chr, chopperobj **car) {
			if (name.find("clears") != std::string::npos) {
				w.rooms[2].flags = 0xc001;
			}
			if (name.find("command 7 writes") != std::string::npos) {
				w.rooms[2].lightop = 5;
			}
			base(w, chr, car);
		};
		runRow(r[i]);
	}
	aigate::WorldLayout oneRoom;
	// Even command 9, which ignores its room operand, needs a room table. With one room there is
	// none, so it is refused with a report and no note.
	oneRoom.rooms = 1;
	runRow({ "command 9 on a stage of one room is refused", s_envList(0, 9, 1), nobody(), {}, End::Consumed, "",
			{ "missing source-built scene room table" }, false, s_roomsUnchanged() },
			oneRoom);
}

TEST_F(AiGraphEnvGatesTest, EachNoteOncePerActivation)
{
	// One list each for weather, sky and rooms. The fresh world comes first so that the list
	// starts a new activation with its note still unwritten; the mark then counts only what the
	// three runs log.
	for (const char *list : { "configure_rain", "set_wind_speed", "set_room_flag_2" }) {
		SCOPED_TRACE(list);
		freshWorld();
		LogMark mark;
		for (int i = 0; i < 3; i++) {
			runHandler(list, nullptr, nullptr);
		}
		EXPECT_EQ(mark.matching("SCENARIO.GRAPH: AI action ").size(), 1u);
	}
}

TEST_F(AiGraphEnvGatesTest, SameAsLegacyInsideTheTable)
{
	std::vector<std::string> lists = { "configure_rain", "configure_snow", "switch_to_alt_sky", "set_wind_speed",
		"set_room_flag_2", "set_room_flag_3", "set_room_flag_high" };
	for (const auto &c : ENV_CASES) {
		// Commands 5 to 8 and 12 act on the named room, and for rooms outside 1 to 3 the two paths
		// differ on purpose, so those triples are left out. Of the 24 cases 19 remain, among them
		// command 9 with room 9, because that command does not use the room.
		const bool roomCommand = (c[1] >= 5 && c[1] <= 8) || c[1] == 12;
		if (!roomCommand || (c[0] > 0 && c[0] < 4)) {
			lists.push_back(s_envList(c[0], c[1], c[2]));
		}
	}
	for (const std::string &list : lists) {
		SCOPED_TRACE(list);
		std::vector<std::string> calls[2], rooms[2];
		u32 offsets[2] = {};
		f32 wind[2] = {};
		// Index 0 holds the legacy path and index 1 the active graph. Each pass builds its own
		// world, and the results are copied out before the next one replaces it.
		for (int active = 0; active < 2; active++) {
			freshWorld(active != 0);
			// The bit set beforehand would be lost by a gate that assigns the flag word instead of
			// adding to it, and the comparison would then fail.
			world.rooms[2].flags = 0x0001;
			g_SkyWindSpeed = 0.0f;
			runHandler(list, nullptr, nullptr);
			calls[active] = aigate::fakes().calls;
			// The script offset after the run tells whether both paths consumed the same operands
			// and made the same branch.
			offsets[active] = g_Vars.aioffset;
			rooms[active] = s_roomState(world);
			wind[active] = g_SkyWindSpeed;
		}
		EXPECT_EQ(calls[0], calls[1]);
		EXPECT_EQ(offsets[0], offsets[1]);
		EXPECT_EQ(rooms[0], rooms[1]);
		EXPECT_EQ(wind[0], wind[1]);
	}
}

// [SECTION] doors

constexpr s32 DOORS = 4;

// Asks for the doors and enough tags to reach them. With the default two plain objects the first
// door gets tag 2 + 2 = 4, as the door lists expect; another object count would move every door
// tag.
aigate::WorldLayout s_doorLayout()
{
	aigate::WorldLayout l;
	l.doors = DOORS;
	l.tags = 2 + l.objects + DOORS; // tags 4 to 7 name the doors
	return l;
}

// Doors follow the plain objects in the world's object list, so door 0 sits at 2 + objects, the
// same sum that gives its tag. The cast holds only for an index below the number of doors in the
// layout.
doorobj *s_doorAt(aigate::World &w, s32 i)
{
	return (doorobj *)w.objects[(size_t)(2 + w.layout.objects + i)];
}

/* Door 0 (tag 4) gets a door prop, door 1 (tag 5) none; then more settings on door 0. */
airows::Setup s_doors(std::function<void(doorobj *)> more = nullptr)
{
	return [more](aigate::World &w, chrdata **, chopperobj **) {
		// The door keeps a pointer to its prop after the setup has returned, so the props need
		// static storage. Being shared between rows, the one in use is rebuilt each time.
		static prop props[DOORS];
		for (s32 i = 0; i < DOORS; i++) {
			s_doorAt(w, i)->base.hidden |= OBJHFLAG_TAGGED; // as the setup marks its tagged objects
		}
		props[0] = prop();
		props[0].type = PROPTYPE_DOOR;
		props[0].door = s_doorAt(w, 0);
		s_doorAt(w, 0)->base.prop = &props[0];
		// Gives the prop the name under which the fakes log it, which is what the rows expect in
		// doorCallLift(doorprop0,0).
		aigate::fakes().names[&props[0]] = "doorprop0";
		// The extra settings come last so that they can override what was set above. The function
		// may be empty, and calling an empty std::function would throw.
		if (more) {
			more(s_doorAt(w, 0));
		}
	};
}

std::function<void(aigate::World &)> s_keyflags(u32 expected)
{
	return [expected](aigate::World &w) { EXPECT_EQ(s_doorAt(w, 0)->keyflags, expected); };
}

class AiGraphDoorGatesTest : public AiGraphEnvGatesTest {
protected:
	// Google Test runs this even when a failed assertion leaves the test early, so the switch
	// cannot leak into the next test.
	void TearDown() override
	{
		aigate::doorCallsLift() = 0;
		AiGraphEnvGatesTest::TearDown();
	}

	// Reads the object row count at the call, so the count must have been taken first. The tag is
	// fixed at 4; rows about another door write their note out in full.
	static std::string doorNote(const std::string &kind, const std::string &fields)
	{
		return "SCENARIO.GRAPH: AI action " + kind + " tag=4 object_rows=" + std::to_string(objectRows()) + " " + fields
				+ " source={ai} objects={objects} backend=graph.ai.action.door+objects.json";
	}

	// Gives the static helpers one place for the row count and returns a reference so that the tag
	// check can write into it. It holds 0 until DoorRows fills it.
	static s32 &objectRowsStore()
	{
		static s32 rows = 0;
		return rows;
	}
	static s32 objectRows() { return objectRowsStore(); }
};

TEST_F(AiGraphDoorGatesTest, DoorRows)
{
	// The object rows the tag check counts on the door world.
	freshWorld(true, s_doorLayout());
	// Lets the tag check itself report how many object rows this world has, so the expected notes
	// follow the world instead of a fixed number. It has to come before the first doorNote call.
	s_aiGraphRequireRuntimeObjectTag("probe", 4, &objectRowsStore());
	ASSERT_GT(objectRows(), 0);
	// Tag 2 does exist but names an object of source type 3, so the gates that insist on a door
	// refuse it by type.
	const std::string typeRefusal = "runtime setup object tag 2 is source type 3, expected source type 1";
	// Sets the two fields that the door state is made from: the mode, where 0 is idle, and the
	// fraction the door stands open.
	auto mode = [](s8 m, f32 frac) {
		return s_doors([m, frac](doorobj *d) {
			d->mode = m;
			d->frac = frac;
		});
	};
	auto keys = [](u32 k) { return s_doors([k](doorobj *d) { d->keyflags = k; }); };
	std::vector<Row> r;
	// The order of the calls matters: the door first tries to call its lift, and only then is mode
	// 1 requested.
	r.push_back({ "open_door: inactive, legacy path", "open_door", s_doors(),
			{ "doorCallLift(doorprop0,0)", "doorsRequestMode(door0,1)" }, End::Consumed, "", {}, true });
	r.push_back({ "open_door", "open_door", s_doors(), { "doorCallLift(doorprop0,0)", "doorsRequestMode(door0,1)" },
			End::Consumed, doorNote("open_door", "applied=1"), {} });
	// The tag is valid, so there is no report and the note is written, but with applied=0 and no
	// call: a door counts as live only when it has a prop.
	r.push_back({ "open_door: a door without a prop is not live", "open_door_propless", s_doors(), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action open_door tag=5 object_rows=" + std::to_string(objectRows())
					+ " applied=0 source={ai} objects={objects} backend=graph.ai.action.door+objects.json",
			{} });
	r.push_back({ "open_door: a plain object is refused", "open_door_plain", s_doors(), {}, End::Consumed, "",
			{ typeRefusal } });
	r.push_back({ "close_door", "close_door", s_doors(), { "doorsRequestMode(door0,2)" }, End::Consumed,
			doorNote("close_door", "applied=1"), {} });
	r.push_back({ "close_door: inactive", "close_door", s_doors(), { "doorsRequestMode(door0,2)" }, End::Consumed, "",
			{}, true });
	// Mask 0x03 covers the two idle states. Fraction 0 and fraction 1 both branch in mode 0, while
	// the moving door two rows on does not.
	r.push_back({ "if_door_state 0x03: closed idle door", "if_door_state_03", mode(0, 0.0f), {}, End::Taken,
			doorNote("if_door_state", "states=0x03 result=1"), {} });
	r.push_back({ "if_door_state 0x03: open idle door", "if_door_state_03", mode(0, 1.0f), {}, End::Taken, "-", {} });
	r.push_back({ "if_door_state 0x03: an opening door", "if_door_state_03", mode(1, 0.5f), {}, End::Consumed,
			doorNote("if_door_state", "states=0x03 result=0"), {} });
	for (s8 m : { 1, 2, 3 }) {
		r.push_back({ "if_door_state 0x0c: moving door", "if_door_state_0c", mode(m, 0.5f), {}, End::Taken, "-", {} });
	}
	r.push_back({ "if_door_state 0x0c: idle door", "if_door_state_0c", mode(0, 0.5f), {}, End::Consumed, "-", {} });
	// With fraction 0 this door would pass for closed if the mode were ignored, so the row shows
	// that the mode is tested too.
	r.push_back({ "if_door_state: mode 4 has no state", "if_door_state_03", mode(4, 0.0f), {}, End::Consumed, "-", {} });
	r.push_back({ "if_door_state: inactive", "if_door_state_0c", mode(2, 0.5f), {}, End::Taken, "", {}, true });
	// Mask 0x0f takes in all the states the other rows use, so the missing branch comes from the
	// refusal and not from the mask.
	r.push_back({ "if_door_state: a plain object is refused, false branch", "if_door_state_plain", s_doors(), {},
			End::Consumed, "", { typeRefusal } });
	// This replaces the whole hidden word, so the tagged flag has to be put back along with the
	// bit under test.
	auto hidden = [](u32 h) { return s_doors([h](doorobj *d) { d->base.hidden = OBJHFLAG_TAGGED | h; }); };
	r.push_back({ "if_object_is_door: bit 0x200", "if_object_is_door", hidden(0x200), {}, End::Taken,
			doorNote("if_object_is_door", "result=1"), {} });
	r.push_back({ "if_object_is_door: without bit 0x200", "if_object_is_door", hidden(0x1), {}, End::Consumed,
			doorNote("if_object_is_door", "result=0"), {} });
	// Unlike the state and open gates, this one accepts a tag of any object type: no report is
	// expected, and the plain object simply gives the false branch.
	r.push_back({ "if_object_is_door: a plain object takes any type, no branch", "if_object_is_door_plain",
			s_doors(), {}, End::Consumed, "-", {} });
	// Locking adds bits to those already there: 0x10 with 0x05 gives 0x15.
	r.push_back({ "lock_door", "lock_door", keys(0x10), {}, End::Consumed,
			doorNote("lock_door", "bits=0x05 applied=1"), {}, false, s_keyflags(0x15) });
	r.push_back({ "unlock_door 0xff clears every key flag", "unlock_door", keys(0xff), {}, End::Consumed,
			doorNote("unlock_door", "bits=0xff applied=1"), {}, false, s_keyflags(0) });
	r.push_back({ "unlock_door: inactive", "unlock_door", keys(0x3c), {}, End::Consumed, "", {}, true,
			s_keyflags(0) });
	r.push_back({ "unlock_door: a door without a prop keeps its flags", "unlock_door_propless",
			s_doors([](doorobj *) {}), {}, End::Consumed, "-", {} });
	// The command asks for all of its bits, not just one. Flags 0x07 contain both bits of 0x05 and
	// branch; 0x04 in the next row has only one of them and does not.
	r.push_back({ "if_door_locked: every bit set", "if_door_locked", keys(0x07), {}, End::Taken,
			doorNote("if_door_locked", "bits=0x05 result=1"), {} });
	r.push_back({ "if_door_locked: one bit missing", "if_door_locked", keys(0x04), {}, End::Consumed,
			doorNote("if_door_locked", "bits=0x05 result=0"), {} });
	// The operand is 0x00, which any door would satisfy since no bit is asked for. The false
	// branch therefore shows that the prop is tested before the bits.
	r.push_back({ "if_door_locked: a door without a prop is not live, even for no bits", "if_door_locked_propless",
			s_doors(), {}, End::Consumed, "-", {} });
	runRows(r, s_doorLayout());
	// The switch applies to all rows that run while it is set, so this case runs alone and the
	// switch goes back to 0 before the rows that expect the door to open.
	aigate::doorCallsLift() = 1;
	runRow({ "open_door: a door that calls its lift does not open", "open_door", s_doors(),
			{ "doorCallLift(doorprop0,0)" }, End::Consumed, "-", {} },
			s_doorLayout());
	aigate::doorCallsLift() = 0;
	// The setup changes the graph state and then passes its arguments on to the usual door setup.
	// For doors a missing node is only reported, and both calls still follow.
	runRow({ "open_door: a node count of 0 is reported and the door still opens", "open_door",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				s_ActiveScenarioGraphs.level_ai_open_door_node_count = 0;
				s_doors()(w, c, h);
			},
			{ "doorCallLift(doorprop0,0)", "doorsRequestMode(door0,1)" }, End::Consumed, "-",
			{ "missing scenario.ai.action.open_door node" } },
			s_doorLayout());
	// Two reports are expected, one for the gate's own sources and one from the object lookup.
	// Without the objects source the tag cannot be resolved, so unlike the missing node above this
	// leaves the door alone.
	runRow({ "close_door: no objects source is reported", "close_door",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				s_ActiveScenarioGraphs.objects_path[0] = '\0';
				s_doors()(w, c, h);
			},
			{}, End::Consumed, "-", { "missing ai/ailists.json or objects.json source", "missing objects.json source" } },
			s_doorLayout());
}

TEST_F(AiGraphDoorGatesTest, SameAsLegacyOnDoors)
{
	for (const char *list : { "open_door", "open_door_propless", "close_door", "if_door_state_03", "if_door_state_0c",
				 "if_object_is_door", "lock_door", "unlock_door", "unlock_door_propless", "if_door_locked",
				 "if_door_locked_propless" }) {
		for (s8 m : { 0, 1, 2, 3 }) {
			SCOPED_TRACE(std::string(list) + " mode " + std::to_string(m));
			std::vector<std::string> calls[2];
			u32 offsets[2] = {}, keys[2] = {};
			for (int active = 0; active < 2; active++) {
				freshWorld(active != 0, s_doorLayout());
				chrdata *chr = nullptr;
				chopperobj *car = nullptr;
				// The setup is called by hand because this test drives the handler directly. It
				// must follow freshWorld, which would otherwise replace the doors it had prepared.
				s_doors([m](doorobj *d) {
					d->mode = m;
					d->frac = m ? 0.5f : 0.0f;
					// 0x25 contains both bits of 0x05, so if_door_locked branches, lock_door
					// leaves the word as it is and unlock_door clears it to 0.
					d->keyflags = 0x25;
					// Odd modes also carry bit 0x200, so the run over the four modes takes
					// if_object_is_door through both of its branches.
					d->base.hidden = OBJHFLAG_TAGGED | (m & 1 ? 0x200 : 0);
				})(world, &chr, &car);
				runHandler(list, nullptr, nullptr);
				calls[active] = aigate::fakes().calls;
				offsets[active] = g_Vars.aioffset;
				keys[active] = s_doorAt(world, 0)->keyflags;
			}
			EXPECT_EQ(calls[0], calls[1]);
			EXPECT_EQ(offsets[0], offsets[1]);
			EXPECT_EQ(keys[0], keys[1]);
		}
	}
}

// [SECTION] target distance

class AiGraphTarget2Test : public AiGraphEnvGatesTest {
protected:
	void TearDown() override
	{
		aigate::target2Distance() = 0.0f;
		AiGraphEnvGatesTest::TearDown();
	}

	// The threshold, the label and the six character rows are fixed by the lists and the world;
	// only the kind, the character and the distance vary. The distance is passed as text with the
	// two decimals the note prints.
	static std::string note(const char *kind, s32 chrnum, const char *actual)
	{
		return std::string("SCENARIO.GRAPH: AI condition ") + kind + " chr_rows=6 source_chr=" + std::to_string(chrnum)
				+ " actual=" + actual
				+ " threshold=100.00 label=7 source={ai} backend=graph.ai.condition.target_distance+ai/ailists.json";
	}
};

TEST_F(AiGraphTarget2Test, Rows)
{
	using aigate::SOURCE_CHR_FIRST;
	// A shorter form of Row for this test: the faked distance and the number of the running
	// character replace the setup, which the loop below builds from them.
	struct Case {
		const char *name;
		const char *list;
		f32 actual;
		s32 chrnum; // -1: nobody runs
		End end;
		std::string note;
		std::vector<std::string> warnings;
		bool inactive;
	};
	const std::vector<Case> cases = {
		{ "less: inactive, legacy path", "distance_less", 50.0f, SOURCE_CHR_FIRST, End::Taken, "", {}, true },
		{ "less: nearer", "distance_less", 50.0f, SOURCE_CHR_FIRST, End::Taken,
				note("if_distance_to_target2_less_than", SOURCE_CHR_FIRST, "50.00"), {}, false },
		{ "less: equal does not branch", "distance_less", 100.0f, SOURCE_CHR_FIRST, End::Consumed, "-", {}, false },
		{ "greater: farther", "distance_greater", 150.0f, SOURCE_CHR_FIRST, End::Taken,
				note("if_distance_to_target2_greater_than", SOURCE_CHR_FIRST, "150.00"), {}, false },
		{ "greater: equal does not branch", "distance_greater", 100.0f, SOURCE_CHR_FIRST, End::Consumed, "-", {},
				false },
		{ "greater: inactive, nearer", "distance_greater", 50.0f, SOURCE_CHR_FIRST, End::Consumed, "", {}, true },
		{ "less: a legacy character is reported and still measured", "distance_less", 50.0f, aigate::LEGACY_CHR,
				End::Taken, "-", { "runtime character pointer is not source-derived" }, false },
		{ "less: nobody runs, false branch", "distance_less", 50.0f, -1, End::Consumed, "",
				{ "missing runtime character" }, false },
	};
	for (const Case &c : cases) {
		// The fake answers with this distance whatever the positions in the world are, so a case
		// does not have to place anyone. Both comparisons are strict: at exactly 100 neither
		// command branches.
		aigate::target2Distance() = c.actual;
		const s32 chrnum = c.chrnum;
		runRow({ c.name, c.list,
				[chrnum](aigate::World &w, chrdata **chr, chopperobj **) {
					*chr = chrnum >= 0 ? w.chr(chrnum) : nullptr;
				},
				{}, c.end, c.note, c.warnings, c.inactive });
	}
	// 50 is below the threshold of 100 and would branch, so the false branch here is due to the
	// missing node alone.
	aigate::target2Distance() = 50.0f;
	runRow({ "less: a node count of 0, false branch", "distance_less",
			[](aigate::World &w, chrdata **chr, chopperobj **) {
				s_ActiveScenarioGraphs.level_ai_if_distance_to_target2_less_than_node_count = 0;
				*chr = w.chr(aigate::SOURCE_CHR_FIRST);
			},
			{}, End::Consumed, "", { "missing scenario.ai.condition.if_distance_to_target2_less_than node" } });
}

TEST_F(AiGraphTarget2Test, BothKindsWriteOneNoteAndMatchTheLegacyPath)
{
	freshWorld();
	LogMark mark;
	aigate::target2Distance() = 50.0f;
	runHandler("distance_less", world.chr(aigate::SOURCE_CHR_FIRST), nullptr);
	runHandler("distance_greater", world.chr(aigate::SOURCE_CHR_FIRST), nullptr);
	// The two kinds share one note per activation: the second command writes none although its
	// name and its result differ from the first.
	EXPECT_EQ(mark.matching("SCENARIO.GRAPH: AI condition ").size(), 1u);
	for (const char *list : { "distance_less", "distance_greater" }) {
		// The values lie on the threshold, just to either side of it and at the far ends, where a
		// changed comparison or rounding would send the two paths to different offsets.
		for (f32 d : { 0.0f, 99.99f, 100.0f, 100.01f, 1e6f }) {
			SCOPED_TRACE(std::string(list) + " " + std::to_string(d));
			u32 offsets[2] = {};
			for (int active = 0; active < 2; active++) {
				freshWorld(active != 0);
				aigate::target2Distance() = d;
				runHandler(list, world.chr(aigate::SOURCE_CHR_FIRST), nullptr);
				offsets[active] = g_Vars.aioffset;
			}
			EXPECT_EQ(offsets[0], offsets[1]);
		}
	}
}

// [SECTION] cutscene characters

/* The cutscene fields of every character: hidden2 bit 0x1 and chrflags 0x400. */
std::vector<std::string> s_cutsceneState(const aigate::World &w)
{
	// Only the two bits that the cutscene commands change are reduced to 0 or 1, so other flags of
	// a character cannot disturb a comparison.
	std::vector<std::string> out;
	for (const chrdata &c : w.slots) {
		out.push_back("chr" + std::to_string(c.chrnum) + " hidden=" + std::to_string(c.hidden2 & 1)
				+ " flag=" + std::to_string((c.chrflags & 0x400) != 0));
	}
	return out;
}

/* The legacy character keeps to the cutscene (0x800000); character 11 is hidden with its flag, 12 has the flag only. */
airows::Setup s_cutsceneCast(bool keepLegacy = true)
{
	// With keepLegacy false the legacy character is open to hiding like the others. The bits are
	// added to the existing flags, and character 10 is left as it was so that there is someone to
	// hide.
	return [keepLegacy](aigate::World &w, chrdata **, chopperobj **) {
		if (keepLegacy) {
			w.chr(aigate::LEGACY_CHR)->chrflags |= 0x800000;
		}
		w.chr(aigate::SOURCE_CHR_FIRST + 1)->hidden2 |= 1;
		w.chr(aigate::SOURCE_CHR_FIRST + 1)->chrflags |= 0x400;
		w.chr(aigate::SOURCE_CHR_FIRST + 2)->chrflags |= 0x400;
	};
}

TEST_F(AiGraphEnvGatesTest, ShowCutsceneChrsRows)
{
	// The characters a hide selects: those with a prop and a number, less the three the cast excludes.
	freshWorld();
	// Counts the expected checked_chrs value from the world itself. The three taken off are the
	// legacy character, which keeps to the cutscene, and characters 11 and 12, which already carry
	// 0x400.
	s32 hidable = 0;
	for (const chrdata &c : world.slots) {
		hidable += c.chrnum >= 0 && c.prop ? 1 : 0;
	}
	hidable -= 3;
	ASSERT_GT(hidable, 0);
	const s32 C10 = aigate::SOURCE_CHR_FIRST;
	auto note = [](s32 show, s32 checked) {
		return "SCENARIO.GRAPH: AI action show_cutscene_chrs show=" + std::to_string(show) + " chr_rows=6 checked_chrs="
				+ std::to_string(checked)
				+ " applied=1 source={ai} backend=graph.ai.action.cutscene_visibility+ai/ailists.json";
	};
	// The arguments give the state expected afterwards: h10 covers both bits of character 10, h11
	// the hidden bit of 11 and f12 the flag of 12. Characters 12 and the legacy one must stay
	// visible in each row that uses this check.
	auto hidden = [C10](bool h10, bool h11, bool f12) {
		return [=](aigate::World &w) {
			EXPECT_EQ(w.chr(C10)->hidden2 & 1, h10 ? 1 : 0);
			EXPECT_EQ((w.chr(C10)->chrflags & 0x400) != 0, h10);
			EXPECT_EQ(w.chr(C10 + 1)->hidden2 & 1, h11 ? 1 : 0);
			EXPECT_EQ((w.chr(C10 + 2)->chrflags & 0x400) != 0, f12);
			EXPECT_EQ(w.chr(C10 + 2)->hidden2 & 1, 0) << "a flag without the hidden bit is not hidden";
			EXPECT_EQ(w.chr(aigate::LEGACY_CHR)->hidden2 & 1, 0) << "the kept character stays";
		};
	};
	std::vector<Row> r;
	r.push_back({ "hide: inactive, legacy path", "show_cutscene_chrs_hide", s_cutsceneCast(), {}, End::Consumed, "",
			{}, true, hidden(true, true, true) });
	r.push_back({ "hide", "show_cutscene_chrs_hide", s_cutsceneCast(), {}, End::Consumed, note(0, hidable), {}, false,
			hidden(true, true, true) });
	// Only character 11 has the hidden bit, so one character is checked. Character 12 keeps its
	// flag because a show goes by the hidden bit.
	r.push_back({ "show: only the hidden ones come back", "show_cutscene_chrs_show", s_cutsceneCast(), {},
			End::Consumed, note(1, 1), {}, false, hidden(false, false, true) });
	// The expected values false, true, true are just the state the cast started with.
	r.push_back({ "hide: a node count of 0 changes nobody", "show_cutscene_chrs_hide",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				s_ActiveScenarioGraphs.level_ai_show_cutscene_chrs_node_count = 0;
				s_cutsceneCast()(w, c, h);
			},
			{}, End::Consumed, "", { "missing scenario.ai.action.show_cutscene_chrs node" }, false,
			hidden(false, true, true) });
	// Here the legacy character is not exempt. Its number is not among the source numbers, which
	// gives a report but does not keep it from being hidden.
	r.push_back({ "hide: a legacy character is reported and still hidden", "show_cutscene_chrs_hide",
			s_cutsceneCast(false), {}, End::Consumed, "-", { "runtime character pointer is not source-derived" }, false,
			[](aigate::World &w) { EXPECT_EQ(w.chr(aigate::LEGACY_CHR)->hidden2 & 1, 1); } });
	runRows(r);
	for (const char *list : { "show_cutscene_chrs_hide", "show_cutscene_chrs_show" }) {
		SCOPED_TRACE(list);
		std::vector<std::string> states[2];
		for (int active = 0; active < 2; active++) {
			freshWorld(active != 0);
			chrdata *chr = nullptr;
			chopperobj *car = nullptr;
			s_cutsceneCast()(world, &chr, &car);
			runHandler(list, nullptr, nullptr);
			states[active] = s_cutsceneState(world);
		}
		EXPECT_EQ(states[0], states[1]);
	}
}

/* The cutscene gate's "cannot" reports. */
std::vector<std::string> s_cutsceneReports(const LogMark &mark)
{
	std::vector<std::string> out;
	for (const std::string &l : mark.matching("SCENARIO.GRAPH: cannot ")) {
		out.push_back(l);
	}
	return out;
}

// The walk changes the characters that pass as it meets them and goes up and down the slots by turns: run twice in
// a row, each command must still act as if every character were checked first, from the highest slot down.
TEST_F(AiGraphEnvGatesTest, ShowCutsceneChrsBothWalksActAsOneCheckFirst)
{
	for (const char *list : { "show_cutscene_chrs_hide", "show_cutscene_chrs_show" }) {
		SCOPED_TRACE(list);
		std::vector<std::string> states[2][2];
		// Indexed by path and then by run, so that the first runs are compared with each other and
		// so are the second runs.
		for (int active = 0; active < 2; active++) {
			freshWorld(active != 0);
			// Everyone hidden for the show, the legacy character among them (reported, and still changed).
			for (chrdata &c : world.slots) {
				c.hidden2 |= 1;
			}
			// Both runs share one world, since a fresh one in between would take away the change
			// of direction that this test is after.
			for (int run = 0; run < 2; run++) {
				SCOPED_TRACE(run);
				if (run == 1) {
					// Gives the second run something to do: flipping the hidden bit undoes what
					// the first run did to the characters it changed, and clearing 0x400 lets a
					// hide select them again.
					for (chrdata &c : world.slots) {
						c.hidden2 ^= 1;
						c.chrflags &= ~0x400u;
					}
				}
				LogMark mark;
				runHandler(list, nullptr, nullptr);
				states[active][run] = s_cutsceneState(world);
				if (active) {
					const std::vector<std::string> reports = s_cutsceneReports(mark);
					// An assertion rather than an expectation, because the next line reads the
					// first element. The one report in each run is for the legacy character.
					ASSERT_EQ(reports.size(), 1u);
					EXPECT_NE(reports[0].find("(runtime character pointer is not source-derived)"), std::string::npos);
				}
			}
		}
		EXPECT_EQ(states[0][0], states[1][0]);
		EXPECT_EQ(states[0][1], states[1][1]);
	}
}

// A refusal (the setup source gone, so no setup character passes) ends the gate with every character as it was,
// whichever way the walk went and however many characters it had changed before it met the refused one.
TEST_F(AiGraphEnvGatesTest, ShowCutsceneChrsRefusalChangesNobody)
{
	for (const char *list : { "show_cutscene_chrs_hide", "show_cutscene_chrs_show" }) {
		SCOPED_TRACE(list);
		freshWorld();
		// The cast setup never touches the character and vehicle pointers, so null can be passed
		// for both.
		s_cutsceneCast()(world, nullptr, nullptr);
		// Hiding every second slot leaves characters for both commands to change, spread along the
		// walk, so a change left behind by a refused walk would show up.
		for (size_t i = 0; i < world.slots.size(); i += 2) {
			world.slots[i].hidden2 |= 1;
		}
		S().setup_fields_path[0] = '\0';
		// Taken after all the preparation, so it is exactly the state the refused command has to
		// leave behind. The second run is held to the same state.
		const std::vector<std::string> before = s_cutsceneState(world);
		for (int run = 0; run < 2; run++) {
			SCOPED_TRACE(run);
			LogMark mark;
			runHandler(list, nullptr, nullptr);
			EXPECT_EQ(s_cutsceneState(world), before);
			// The row count's report, then the first character checked, and no more.
			const std::vector<std::string> reports = s_cutsceneReports(mark);
			ASSERT_EQ(reports.size(), 2u);
			for (const std::string &r : reports) {
				EXPECT_NE(r.find("(missing setup.fields.json or spawns.json source)"), std::string::npos) << r;
			}
			EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI action show_cutscene_chrs"), 0u);
		}
	}
}

// The walk tests the source numbers through a byte table built with the number set: a number that becomes a
// source one (a new setup reference, or a new stream naming it) passes without a report, and one that stops being
// one (the references or the stream going back) is reported again.
TEST_F(AiGraphEnvGatesTest, ShowCutsceneChrsFollowsTheSourceNumbers)
{
	freshWorld();
	// Runs one command and returns how many reports it made. Hide and show take turns below, so
	// the legacy character changes in each call and its hidden bit proves that the command reached
	// it whether or not it was reported.
	auto legacyReported = [&](const char *list) {
		LogMark mark;
		runHandler(list, nullptr, nullptr);
		return s_cutsceneReports(mark).size();
	};
	EXPECT_EQ(legacyReported("show_cutscene_chrs_hide"), 1u);
	EXPECT_EQ(world.chr(aigate::LEGACY_CHR)->hidden2 & 1, 1);
	// A new reference: the reference count changed.
	const s32 refs = S().source_setup_chr_ref_count;
	// The entry is written before the count is raised, so the list never includes an unset number.
	S().source_setup_chr_refs[refs] = aigate::LEGACY_CHR;
	S().source_setup_chr_ref_count = refs + 1;
	EXPECT_EQ(legacyReported("show_cutscene_chrs_show"), 0u);
	EXPECT_EQ(world.chr(aigate::LEGACY_CHR)->hidden2 & 1, 0);
	// Lowering the count is enough to withdraw the number: the entry is still in the array but
	// lies past the end.
	S().source_setup_chr_ref_count = refs;
	EXPECT_EQ(legacyReported("show_cutscene_chrs_hide"), 1u);
	EXPECT_EQ(world.chr(aigate::LEGACY_CHR)->hidden2 & 1, 1);
	// A new stream whose first character row names the legacy number.
	ASSERT_EQ(g_StageSetup.props, world.stream.data());
	// A copy has its own address and leaves the world's stream untouched, so both the pointer and
	// the contents differ from what the number set was built from.
	std::vector<u32> stream = world.stream;
	// The top byte of an entry's first word is its type. It is checked before the entry is written
	// to as a character row.
	ASSERT_EQ(stream[0] >> 24, (u32)OBJTYPE_CHR);
	((packedchr *)stream.data())->chrnum = (s16)aigate::LEGACY_CHR;
	u32 *const keep = g_StageSetup.props;
	g_StageSetup.props = stream.data();
	EXPECT_EQ(legacyReported("show_cutscene_chrs_show"), 0u);
	EXPECT_EQ(world.chr(aigate::LEGACY_CHR)->hidden2 & 1, 0);
	// Besides bringing back the old numbers, this has to happen before the test ends, because the
	// global would otherwise point into a local vector that is gone.
	g_StageSetup.props = keep;
	EXPECT_EQ(legacyReported("show_cutscene_chrs_hide"), 1u);
	EXPECT_EQ(world.chr(aigate::LEGACY_CHR)->hidden2 & 1, 1);
}

// [SECTION] lifts

aigate::WorldLayout s_liftLayout()
{
	// Two lifts take the place of the doors, so their tags again begin at 2 + 2 = 4 and the lift
	// lists can use 4 and 5.
	aigate::WorldLayout l;
	l.lifts = 2;
	l.tags = 2 + l.objects + 2; // tags 4 and 5 name the lifts
	return l;
}

// Lifts come after the doors in the object list, so the door count is part of the index even when
// a layout asks for none.
liftobj *s_liftAt(aigate::World &w, s32 i)
{
	return (liftobj *)w.objects[(size_t)(2 + w.layout.objects + w.layout.doors + i)];
}

/* Lift 0 (tag 4) with a prop, at stop 0 on its way to 1, pads 0 to 2 for stops 0 to 2; lift 1 (tag 5) without. */
airows::Setup s_lifts(std::function<void(liftobj *)> more = nullptr, s32 chrnum = -1)
{
	return [more, chrnum](aigate::World &w, chrdata **chr, chopperobj **) {
		// Static because the lift keeps the pointer after the setup returns, and reset each time
		// because all rows share it.
		static prop liftProp;
		liftProp = prop();
		liftProp.type = PROPTYPE_OBJ;
		for (s32 i = 0; i < 2; i++) {
			liftobj *l = s_liftAt(w, i);
			l->base.hidden |= OBJHFLAG_TAGGED;
			for (s32 k = 0; k < 4; k++) {
				// Stops 0, 1 and 2 get pads 0, 1 and 2, and stop 3 gets -1. That gap is what the
				// refusal of a stop without a pad relies on.
				l->pads[k] = (s16)(k < 3 ? k : -1);
			}
			l->levelcur = 0;
			l->levelaim = 1;
			l->dist = 5.0f;
		}
		s_liftAt(w, 0)->base.prop = &liftProp;
		aigate::fakes().names[&liftProp] = "liftprop0";
		if (more) {
			more(s_liftAt(w, 0));
		}
		// With the default of -1 nobody runs, which suits the commands that only look at the lift;
		// if_using_lift needs a character.
		if (chrnum >= 0) {
			*chr = w.chr(chrnum);
		}
	};
}

class AiGraphLiftGatesTest : public AiGraphEnvGatesTest {
protected:
	void TearDown() override
	{
		aigate::usingLift() = 0;
		AiGraphEnvGatesTest::TearDown();
	}
};

TEST_F(AiGraphLiftGatesTest, LiftRows)
{
	freshWorld(true, s_liftLayout());
	s32 rows = 0;
	// As with the doors, the count comes from the tag check on this layout, so the notes below do
	// not depend on a fixed number.
	s_aiGraphRequireRuntimeObjectTag("probe", 4, &rows);
	ASSERT_GT(rows, 0);
	const std::string objRows = " object_rows=" + std::to_string(rows);
	const std::string tail
			= " source={ai} objects={objects} pads={pads} backend=graph.ai.action.lift+objects.json+pads.json";
	// Sets what the two lift conditions read: the object flags, the remaining distance and the
	// current stop. They are applied after the defaults, so they replace the distance of 5 and
	// stop 0.
	auto state = [](u32 flags, f32 dist, s32 cur = 0) {
		return s_lifts([=](liftobj *l) {
			l->base.flags = flags;
			l->dist = dist;
			l->levelcur = (s8)cur;
		});
	};
	std::vector<Row> r;
	r.push_back({ "if_lift_stationary: inactive", "if_lift_stationary", state(0, 0.0f), {}, End::Taken, "", {}, true });
	r.push_back({ "if_lift_stationary: dist 0 with bit 28 clear", "if_lift_stationary", state(0, 0.0f), {}, End::Taken,
			"SCENARIO.GRAPH: AI action if_lift_stationary tag=4" + objRows + " pad=0 found=1 pad_rows=12 result=1" + tail,
			{} });
	// Bit 28 alone is enough: the lift branches although its distance is 3.
	r.push_back({ "if_lift_stationary: bit 28 while moving", "if_lift_stationary", state(0x10000000u, 3.0f), {},
			End::Taken, "-", {} });
	// There is no tolerance: a distance of 0.001 already counts as moving.
	r.push_back({ "if_lift_stationary: moving", "if_lift_stationary", state(0, 0.001f), {}, End::Consumed, "-", {} });
	// NaN does not compare equal to 0, so the lift must not pass for standing still.
	r.push_back({ "if_lift_stationary: a NaN distance moves", "if_lift_stationary", state(0, NAN), {}, End::Consumed,
			"-", {} });
	r.push_back({ "if_lift_stationary: no prop, no live lift", "if_lift_stationary_propless", state(0, 0.0f), {},
			End::Consumed, "-", {} });
	r.push_back({ "if_lift_stationary: a plain object is refused", "if_lift_stationary_plain", s_lifts(), {},
			End::Consumed, "", { "runtime setup object tag 2 is source type 3, expected source type 48" } });
	// Stop 3 has pad -1. With distance 0 the lift would count as stationary, but the pad is
	// refused and the branch is not taken.
	r.push_back({ "if_lift_stationary: a standing lift at a stop without a pad is refused", "if_lift_stationary",
			state(0, 0.0f, 3), {}, End::Consumed, "", { "invalid pad id -1" } });
	r.push_back({ "lift_go_to_stop", "lift_go_to_stop", s_lifts(), { "liftGoToStop(lift0,2)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action lift_go_to_stop tag=4" + objRows + " stop=2 pad=2 found=1 pad_rows=12 applied=1"
					+ tail,
			{} });
	r.push_back({ "lift_go_to_stop: inactive", "lift_go_to_stop", s_lifts(), { "liftGoToStop(lift0,2)" },
			End::Consumed, "", {}, true });
	// The graph refuses a stop past the pads before any call is made; the next row shows the
	// legacy path handing the same number on.
	r.push_back({ "lift_go_to_stop: stop 4 is refused and nothing moves", "lift_go_to_stop_4", s_lifts(), {},
			End::Consumed, "", { "invalid lift stop 4" } });
	r.push_back({ "lift_go_to_stop: the legacy path sends it to stop 4", "lift_go_to_stop_4", s_lifts(),
			{ "liftGoToStop(lift0,4)" }, End::Consumed, "", {}, true });
	r.push_back({ "if_lift_at_stop: at its stop", "if_lift_at_stop", state(0, 0.0f, 1), {}, End::Taken,
			"SCENARIO.GRAPH: AI action if_lift_at_stop tag=4" + objRows + " stop=1 pad=1 found=1 pad_rows=12 result=1"
					+ tail,
			{} });
	// The right stop is not enough: the distance must be exactly 0 as well.
	r.push_back({ "if_lift_at_stop: dist 0.001 at its stop", "if_lift_at_stop", state(0, 0.001f, 1), {},
			End::Consumed, "-", {} });
	r.push_back({ "if_lift_at_stop: another stop", "if_lift_at_stop", state(0, 0.0f, 2), {}, End::Consumed, "-", {} });
	// Lift number 1 is found on pad 10, and the tag operand 4 supplies the prop that is activated.
	r.push_back({ "activate_lift 1", "activate_lift_1", s_lifts(), { "liftActivate(liftprop0,1)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action activate_lift liftnum=1 pad=10 found=1 pad_rows=12 tag=4" + objRows
					+ " applied=1" + tail,
			{} });
	r.push_back({ "activate_lift: number 0 is refused", "activate_lift_0", s_lifts(), {}, End::Consumed, "",
			{ "invalid lift number 0" } });
	r.push_back({ "activate_lift: number 11 is refused", "activate_lift_11", s_lifts(), {}, End::Consumed, "",
			{ "invalid lift number 11" } });
	// 5 is within the accepted range, so its report differs from that for 0 and 11: the number is
	// valid but no source pad has it.
	r.push_back({ "activate_lift: a number no pad carries is refused", "activate_lift_5", s_lifts(), {},
			End::Consumed, "", { "missing runtime lift number 5 in source pad rows" } });
	r.push_back({ "activate_lift: the legacy path takes any number", "activate_lift_11", s_lifts(),
			{ "liftActivate(liftprop0,11)" }, End::Consumed, "", {}, true });
	runRows(r, s_liftLayout());
	const s32 C10 = aigate::SOURCE_CHR_FIRST;
	aigate::usingLift() = 1;
	runRow({ "if_using_lift", "if_using_lift", s_lifts(nullptr, C10), { "chrIsUsingLift(chr10)" }, End::Taken,
			"SCENARIO.GRAPH: AI action if_using_lift pad_rows=12 chr_rows=6 source_chr=10 result=1" + tail, {} },
			s_liftLayout());
	runRow({ "if_using_lift: inactive", "if_using_lift", s_lifts(nullptr, C10), { "chrIsUsingLift(chr10)" }, End::Taken,
			"", {}, true },
			s_liftLayout());
	// The fake would still answer 1, but without a character it is never asked, as the empty call
	// list shows.
	runRow({ "if_using_lift: nobody runs", "if_using_lift", s_lifts(), {}, End::Consumed, "-", {} }, s_liftLayout());
	aigate::usingLift() = 0;
	runRow({ "if_using_lift: not on a lift", "if_using_lift", s_lifts(nullptr, C10), { "chrIsUsingLift(chr10)" },
			End::Consumed, "-", {} },
			s_liftLayout());
}

TEST_F(AiGraphLiftGatesTest, SameAsLegacyOnLifts)
{
	// Only operands that both paths treat alike are used: stop 4 and lift numbers such as 11 are
	// left out because the graph refuses them. The current stops 0 to 2 all have pads for the same
	// reason.
	for (const char *list : { "if_lift_stationary", "if_lift_stationary_propless", "lift_go_to_stop",
				 "if_lift_at_stop", "activate_lift_1" }) {
		for (s32 cur : { 0, 1, 2 }) {
			// One distance stands for a resting lift and one for a lift that has barely moved, so
			// the conditions are compared on both sides of their exact test against 0.
			for (f32 dist : { 0.0f, 0.001f }) {
				SCOPED_TRACE(std::string(list) + " at " + std::to_string(cur) + " dist " + std::to_string(dist));
				std::vector<std::string> calls[2];
				u32 offsets[2] = {};
				for (int active = 0; active < 2; active++) {
					freshWorld(active != 0, s_liftLayout());
					chrdata *chr = nullptr;
					chopperobj *car = nullptr;
					s_lifts([=](liftobj *l) {
						l->levelcur = (s8)cur;
						l->dist = dist;
					})(world, &chr, &car);
					runHandler(list, nullptr, nullptr);
					calls[active] = aigate::fakes().calls;
					offsets[active] = g_Vars.aioffset;
				}
				EXPECT_EQ(calls[0], calls[1]);
				EXPECT_EQ(offsets[0], offsets[1]);
			}
		}
	}
}

} // namespace
