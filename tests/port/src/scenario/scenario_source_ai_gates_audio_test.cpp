// The gates of the AI sound channels through the character library's handlers, as a table: per gate the inactive
// graph (the legacy path), a success with its note, the refusals (no AI lists, a sound the catalog does not know) and
// the branch edges; then the node counts, the note once per activation and the differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <deque>
#include <stdio.h>

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runsWith;
using aigate::SOURCE_CHR_FIRST;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 UNRESOLVED_SOUND = 222; // the audio catalog knows no id for it

s32 s_ChannelFree = 0;
s32 s_Volume = 0; // psGetVolume's answer
std::string s_LastRole;

struct Lists {
	Lists()
	{
		using aitest::addList;
		// play_sound, assign_sound: sound (two bytes), channel
		addList("play_sound", { 0x00ce, { 0x01, 0x2c, 3 } });
		addList("play_sound_channel_ff", { 0x00ce, { 0x01, 0x2c, 0xff } });
		addList("play_sound_unresolved", { 0x00ce, { 0x00, UNRESOLVED_SOUND, 3 } });
		addList("play_sound_negative", { 0x00ce, { 0x80, 0x01, 3 } });
		addList("assign_sound", { 0x017c, { 0x01, 0x2d, 5 } });
		addList("assign_sound_unresolved", { 0x017c, { 0x00, UNRESOLVED_SOUND, 5 } });
		addList("audio_mute_channel", { 0x00d3, { 4 } });
		addList("audio_mute_channel_ff", { 0x00d3, { 0xff } });
		addList("if_channel_free", { 0x0138, { 2, 7 } });
		addList("if_channel_free_ff", { 0x0138, { 0xff, 7 } });
		// set_object_sound_volume: channel, volume (two bytes), timer (two bytes)
		addList("set_object_sound_volume", { 0x00d1, { 6, 0x12, 0x34, 0x00, 0x3c } });
		addList("volume_negative", { 0x00d1, { 0xff, 0xff, 0xff, 0xff, 0x00 } });
		// set_object_sound_volume_by_distance: channel, distance (two bytes, unsigned, not scaled), timer
		addList("volume_by_distance", { 0x00d2, { 6, 0x03, 0xe8, 0x00, 0x1e } });
		addList("volume_by_distance_far", { 0x00d2, { 6, 0xff, 0xfe, 0x00, 0x1e } });
		// if_object_sound_volume_less_than: channel, value (two bytes), label
		addList("if_volume_less_than", { 0x00d4, { 6, 0x10, 0x00, 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";
const std::string BACKEND = " source={ai} backend=graph.ai.action.audio+ai/ailists.json";

std::string action(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " " + fields + BACKEND;
}

std::string condition(const std::string &fields)
{
	return "SCENARIO.GRAPH: AI condition if_channel_free " + fields + BACKEND;
}

std::string play(s32 channel, s32 sound, s32 volflag, s32 type)
{
	return "psPlayFromProp(" + std::to_string(channel) + "," + std::to_string(sound) + "," + std::to_string(volflag)
			+ ",null," + std::to_string(type) + ",0)";
}

/* C10 runs with the channel at this volume. */
airows::Setup volume(s32 current)
{
	return runsWith(C10, [=](aigate::World &, chrdata *) { s_Volume = current; });
}

std::string modify(s32 channel, s32 vol, s32 timer)
{
	return "psModify(" + std::to_string(channel) + "," + std::to_string(vol) + ",-1,null," + std::to_string(timer)
			+ ",2500,3000,0)";
}

/* C10 runs, the sound player answers free as set; noAiLists clears the AI lists source. */
airows::Setup audio(s32 channelFree = 0, bool noAiLists = false)
{
	return runsWith(C10, [=](aigate::World &, chrdata *) {
		s_ChannelFree = channelFree;
		if (noAiLists) {
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	});
}

std::vector<Row> soundRows()
{
	std::vector<Row> r;
	r.push_back({ "play_sound", "play_sound", audio(), { play(3, 300, 0, 0) }, End::Consumed,
			action("play_sound", "channel=3 audio_id=fake:sound_300"), {} });
	r.push_back({ "play_sound: inactive", "play_sound", audio(), { play(3, 300, 0, 0) }, End::Consumed, "", {}, true });
	r.push_back({ "play_sound: the channel byte is signed", "play_sound_channel_ff", audio(), { play(-1, 300, 0, 0) },
			End::Consumed, action("play_sound", "channel=-1 audio_id=fake:sound_300"), {} });
	r.push_back({ "play_sound: the sound word is signed", "play_sound_negative", audio(), { play(3, -32767, 0, 0) },
			End::Consumed, action("play_sound", "channel=3 audio_id=fake:sound_-32767"), {} });
	r.push_back({ "play_sound: a list without a running character plays too", "play_sound", nobody(),
			{ play(3, 300, 0, 0) }, End::Consumed, "-", {} });
	r.push_back({ "play_sound: an unresolved sound plays nothing and is consumed", "play_sound_unresolved", audio(),
			{}, End::Consumed, "", { "unresolved sound audio catalog id for runtime audio 222" } });
	r.push_back({ "play_sound: an unresolved sound, inactive", "play_sound_unresolved", audio(),
			{ play(3, UNRESOLVED_SOUND, 0, 0) }, End::Consumed, "", {}, true });
	// A missing AI lists source is not fatal to the family's check: reported, and the gate goes on.
	r.push_back({ "play_sound: no AI lists is reported and plays", "play_sound", audio(0, true), { play(3, 300, 0, 0) },
			End::Consumed, "-", { NO_AI } });
	r.push_back({ "assign_sound", "assign_sound", audio(), { play(5, 301, -1, 11) }, End::Consumed,
			action("assign_sound", "channel=5 audio_id=fake:sound_301"), {} });
	r.push_back({ "assign_sound: inactive", "assign_sound", audio(), { play(5, 301, -1, 11) }, End::Consumed, "", {},
			true });
	r.push_back({ "assign_sound: an unresolved sound plays nothing", "assign_sound_unresolved", audio(), {},
			End::Consumed, "", { "unresolved assigned audio catalog id for runtime audio 222" } });
	r.push_back({ "assign_sound: no AI lists is reported and plays", "assign_sound", audio(0, true),
			{ play(5, 301, -1, 11) }, End::Consumed, "-", { NO_AI } });
	return r;
}

std::vector<Row> channelRows()
{
	std::vector<Row> r;
	r.push_back({ "audio_mute_channel", "audio_mute_channel", audio(), { "psMuteChannel(4)" }, End::Consumed,
			action("audio_mute_channel", "channel=4"), {} });
	r.push_back({ "audio_mute_channel: inactive", "audio_mute_channel", audio(), { "psMuteChannel(4)" },
			End::Consumed, "", {}, true });
	r.push_back({ "audio_mute_channel: the channel byte is signed", "audio_mute_channel_ff", audio(),
			{ "psMuteChannel(-1)" }, End::Consumed, action("audio_mute_channel", "channel=-1"), {} });
	r.push_back({ "audio_mute_channel: no AI lists is reported and mutes", "audio_mute_channel", audio(0, true),
			{ "psMuteChannel(4)" }, End::Consumed, "-", { NO_AI } });
	r.push_back({ "if_channel_free: free branches", "if_channel_free", audio(1), { "psIsChannelFree(2)" }, End::Taken,
			condition("channel=2 label=7 branch=1"), {} });
	r.push_back({ "if_channel_free: free, inactive", "if_channel_free", audio(1), { "psIsChannelFree(2)" },
			End::Taken, "", {}, true });
	r.push_back({ "if_channel_free: busy goes on", "if_channel_free", audio(0), { "psIsChannelFree(2)" },
			End::Consumed, condition("channel=2 label=7 branch=0"), {} });
	r.push_back({ "if_channel_free: busy, inactive", "if_channel_free", audio(0), { "psIsChannelFree(2)" },
			End::Consumed, "", {}, true });
	r.push_back({ "if_channel_free: the channel byte is signed", "if_channel_free_ff", audio(1),
			{ "psIsChannelFree(-1)" }, End::Taken, condition("channel=-1 label=7 branch=1"), {} });
	r.push_back({ "if_channel_free: no AI lists is reported and still tests", "if_channel_free", audio(1, true),
			{ "psIsChannelFree(2)" }, End::Taken, "-", { NO_AI } });
	return r;
}

std::vector<Row> volumeRows()
{
	std::vector<Row> r;
	r.push_back({ "set_object_sound_volume", "set_object_sound_volume", audio(), { modify(6, 0x1234, 60) },
			End::Consumed, action("set_object_sound_volume", "channel=6 volume=4660 timer=60"), {} });
	r.push_back({ "set_object_sound_volume: inactive", "set_object_sound_volume", audio(), { modify(6, 0x1234, 60) },
			End::Consumed, "", {}, true });
	r.push_back({ "set_object_sound_volume: signed channel and volume, unsigned timer",
			"volume_negative", audio(), { modify(-1, -1, 0xff00) }, End::Consumed,
			action("set_object_sound_volume", "channel=-1 volume=-1 timer=65280"), {} });
	r.push_back({ "set_object_sound_volume: no AI lists is reported and sets", "set_object_sound_volume",
			audio(0, true), { modify(6, 0x1234, 60) }, End::Consumed, "-", { NO_AI } });
	r.push_back({ "set_object_sound_volume_by_distance", "volume_by_distance", audio(),
			{ "psCalculateVolumeFromDistance(1000.00,400.00,2500.00,3000.00,32767)", modify(6, 21000, 30) },
			End::Consumed,
			action("set_object_sound_volume_by_distance", "channel=6 distance=1000.00 volume=21000 timer=30"), {} });
	r.push_back({ "set_object_sound_volume_by_distance: inactive", "volume_by_distance", audio(),
			{ "psCalculateVolumeFromDistance(1000.00,400.00,2500.00,3000.00,32767)", modify(6, 21000, 30) },
			End::Consumed, "", {}, true });
	r.push_back({ "set_object_sound_volume_by_distance: the distance is unsigned",
			"volume_by_distance_far", audio(),
			{ "psCalculateVolumeFromDistance(65534.00,400.00,2500.00,3000.00,32767)", modify(6, 21000, 30) },
			End::Consumed,
			action("set_object_sound_volume_by_distance", "channel=6 distance=65534.00 volume=21000 timer=30"), {} });
	r.push_back({ "if_object_sound_volume_less_than: less branches", "if_volume_less_than",
			volume(0x0fff), { "psGetVolume(6)" }, End::Taken,
			"SCENARIO.GRAPH: AI condition if_object_sound_volume_less_than channel=6 value=4096 current=4095 label=7 "
			"branch=1" + BACKEND, {} });
	r.push_back({ "if_object_sound_volume_less_than: less, inactive", "if_volume_less_than",
			volume(0x0fff), { "psGetVolume(6)" }, End::Taken, "", {}, true });
	r.push_back({ "if_object_sound_volume_less_than: equal does not branch", "if_volume_less_than",
			volume(0x1000), { "psGetVolume(6)" }, End::Consumed,
			"SCENARIO.GRAPH: AI condition if_object_sound_volume_less_than channel=6 value=4096 current=4096 label=7 "
			"branch=0" + BACKEND, {} });
	r.push_back({ "if_object_sound_volume_less_than: equal, inactive", "if_volume_less_than",
			volume(0x1000), { "psGetVolume(6)" }, End::Consumed, "", {}, true });
	r.push_back({ "if_object_sound_volume_less_than: no AI lists is reported and still tests",
			"if_volume_less_than", runsWith(C10, [](aigate::World &, chrdata *) {
				s_Volume = 0;
				s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
			}),
			{ "psGetVolume(6)" }, End::Taken, "-", { NO_AI } });
	return r;
}

} // namespace

// The sound catalog as the rows set it: every sound has an id but one (the link wraps the resolver).
extern "C" const char *__wrap_s_aiGraphResolveSpeechAudioSourceId(const char *action, s32 audio_id, const char *role,
		char *out_text, size_t out_size)
{
	static std::deque<std::string> ids;
	(void)out_text;
	(void)out_size;
	s_LastRole = role ? role : "";
	if (audio_id == UNRESOLVED_SOUND) {
		s_aiGraphRuntimeFailuref(action, 128, "unresolved %s audio catalog id for runtime audio %d", role, audio_id);
		return nullptr;
	}
	ids.push_back("fake:sound_" + std::to_string(audio_id));
	return ids.back().c_str();
}

// The channel services of the sound player, recorded; the free test answers what the row set.
extern "C" void __wrap_psMuteChannel(s32 channelnum)
{
	QV_GATE_CALL("psMuteChannel(" + std::to_string(channelnum) + ")");
}

extern "C" s32 __wrap_psIsChannelFree(s32 channelnum)
{
	QV_GATE_CALL("psIsChannelFree(" + std::to_string(channelnum) + ")");
	return s_ChannelFree;
}

extern "C" void __wrap_psModify(s32 channelnum, s32 vol, s16 padnum, struct prop *prop, s32 fadetime60, s32 dist2,
		s32 dist3, u16 flags)
{
	QV_GATE_CALL("psModify(" + std::to_string(channelnum) + "," + std::to_string(vol) + "," + std::to_string(padnum)
			+ "," + aigate::name(prop) + "," + std::to_string(fadetime60) + "," + std::to_string(dist2) + ","
			+ std::to_string(dist3) + "," + std::to_string(flags) + ")");
}

extern "C" s32 __wrap_psCalculateVolumeFromDistance(f32 dist, f32 dist1, f32 dist2, f32 dist3, s32 fullvol)
{
	char text[128];
	snprintf(text, sizeof(text), "psCalculateVolumeFromDistance(%.2f,%.2f,%.2f,%.2f,%d)", dist, dist1, dist2, dist3,
			fullvol);
	QV_GATE_CALL(std::string(text));
	return 21000;
}

extern "C" s32 __wrap_psGetVolume(s32 channelnum)
{
	QV_GATE_CALL("psGetVolume(" + std::to_string(channelnum) + ")");
	return s_Volume;
}

class ScenarioAiAudioGates : public airows::RowTest {
protected:
	std::vector<std::string> calls() { return aigate::fakes().calls; }
};

TEST_F(ScenarioAiAudioGates, SoundRows)
{
	runRows(soundRows());
}

TEST_F(ScenarioAiAudioGates, ChannelRows)
{
	runRows(channelRows());
}

TEST_F(ScenarioAiAudioGates, VolumeRows)
{
	runRows(volumeRows());
}

TEST_F(ScenarioAiAudioGates, EachSoundIsAskedOfTheCatalogInItsRole)
{
	runRow({ "play_sound", "play_sound", audio(), { play(3, 300, 0, 0) }, End::Consumed, "-", {} });
	EXPECT_EQ(s_LastRole, "sound");
	runRow({ "assign_sound", "assign_sound", audio(), { play(5, 301, -1, 11) }, End::Consumed, "-", {} });
	EXPECT_EQ(s_LastRole, "assigned");
}

TEST_F(ScenarioAiAudioGates, TheNoteIsWrittenOncePerActivation)
{
	s_ChannelFree = 1;
	expectNoteOncePerActivation({ { "play_sound", C10, C11, "SCENARIO.GRAPH: AI action play_sound " },
					    { "assign_sound", C10, C11, "SCENARIO.GRAPH: AI action assign_sound " },
					    { "audio_mute_channel", C10, C11, "SCENARIO.GRAPH: AI action audio_mute_channel " },
					    { "if_channel_free", C10, C11, "SCENARIO.GRAPH: AI condition if_channel_free " },
					    { "set_object_sound_volume", C10, C11, "SCENARIO.GRAPH: AI action set_object_sound_volume " },
					    { "if_volume_less_than", C10, C11,
						    "SCENARIO.GRAPH: AI condition if_object_sound_volume_less_than " } },
			[this] {
				EXPECT_EQ(S().ai_action_play_sound_logged, 1);
				EXPECT_EQ(S().ai_action_assign_sound_logged, 1);
				EXPECT_EQ(S().ai_action_audio_mute_channel_logged, 1);
				EXPECT_EQ(S().ai_condition_if_channel_free_logged, 1);
				EXPECT_EQ(S().ai_action_set_object_sound_volume_logged, 1);
				EXPECT_EQ(S().ai_condition_if_object_sound_volume_less_than_logged, 1);
			});
}

TEST_F(ScenarioAiAudioGates, ANodeCountOtherThanOneIsReportedAndTheGateGoesOn)
{
	// A node failure is not fatal here: the gate goes on and performs the command (and the test branches).
	const std::vector<NodeCountCase> cases = {
		{ "play_sound", &scenario_source_graph_state::level_ai_play_sound_node_count,
				"missing scenario.ai.action.play_sound node" },
		{ "assign_sound", &scenario_source_graph_state::level_ai_assign_sound_node_count,
				"missing scenario.ai.action.assign_sound node" },
		{ "audio_mute_channel", &scenario_source_graph_state::level_ai_audio_mute_channel_node_count,
				"missing scenario.ai.action.audio_mute_channel node" },
		{ "set_object_sound_volume", &scenario_source_graph_state::level_ai_set_object_sound_volume_node_count,
				"missing scenario.ai.action.set_object_sound_volume node" },
		{ "volume_by_distance",
				&scenario_source_graph_state::level_ai_set_object_sound_volume_by_distance_node_count,
				"missing scenario.ai.action.set_object_sound_volume_by_distance node" },
	};
	const Watch none = [] { return [] {}; };
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, audio(), none);
		expectNodeCountReported({ { "if_channel_free", &scenario_source_graph_state::level_ai_if_channel_free_node_count,
						"missing scenario.ai.condition.if_channel_free node" } },
				count, audio(1), none, 2);
		expectNodeCountReported({ { "if_volume_less_than",
						&scenario_source_graph_state::level_ai_if_object_sound_volume_less_than_node_count,
						"missing scenario.ai.condition.if_object_sound_volume_less_than node" } },
				count, volume(0), none, 2);
	}
}

TEST_F(ScenarioAiAudioGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsets)
{
	for (const char *list : { "play_sound", "play_sound_channel_ff", "play_sound_negative", "assign_sound",
			     "audio_mute_channel", "audio_mute_channel_ff", "if_channel_free", "if_channel_free_ff" }) {
		for (s32 free : { 0, 1 }) {
			expectSameAsLegacyBy(list, audio(free), { [this] { return calls(); } });
		}
	}
	for (const char *list : { "set_object_sound_volume", "volume_negative",
			     "volume_by_distance", "volume_by_distance_far" }) {
		expectSameAsLegacyBy(list, audio(), { [this] { return calls(); } });
	}
	for (s32 current : { 0x0fff, 0x1000, 0x1001, -1 }) {
		expectSameAsLegacyBy("if_volume_less_than", volume(current), { [this] { return calls(); } });
	}
}
