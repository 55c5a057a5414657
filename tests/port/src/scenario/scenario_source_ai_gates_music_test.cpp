// The gates of the music and of the music queue and co-op tests through the character library's handlers, as a
// table: per gate the inactive graph (the legacy path), a success with its note, the refusals (a track the catalog
// does not know, no AI lists) and the edges (the training track's volume, a negative reason, the queue's one pass, a
// co-op test in a match); then the node counts, the note once per activation and the differential against the legacy
// path.
#include "scenario_ai_rows_test_util.h"

#include <deque>

#include "launchsvc.h"

extern "C" {
u16 optionsGetMusicVolume(void);
void optionsSetMusicVolume(u16 volume);
extern s32 g_MusicEventQueueLength;
}

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runsWith;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 UNRESOLVED_TRACK = 99; // the music catalog knows no id for it
constexpr s32 TRAINING = 101;
constexpr u16 PLAYER_VOLUME = 0x3000; // the player's setting before a row
constexpr u16 TRACK_VOLUME = 0x0800;  // what playing an isolated track leaves

std::string s_LastRole;

struct Lists {
	Lists()
	{
		using aitest::addList;
		// play_x_track: reason (signed), minimum and maximum seconds
		addList("play_x_track", { 0x00f9, { 2, 10, 200 } });
		addList("play_x_track_reason_4", { 0x00f9, { 4, 10, 200 } });
		addList("stop_x_track", { 0x00fa, { 1 } });
		addList("stop_x_track_all", { 0x00fa, { 0xff } });
		addList("play_track_isolated", { 0x015b, { 12 } });
		addList("play_track_isolated_training", { 0x015b, { TRAINING } });
		addList("play_track_isolated_unresolved", { 0x015b, { UNRESOLVED_TRACK } });
		addList("play_default_tracks", { 0x015c, json::array() });
		addList("play_cutscene_track", { 0x017d, { 13 } });
		addList("play_cutscene_track_unresolved", { 0x017d, { UNRESOLVED_TRACK } });
		addList("stop_cutscene_track", { 0x017e, json::array() });
		addList("play_temporary_track", { 0x017f, { 0xfe } });
		addList("play_temporary_track_unresolved", { 0x017f, { UNRESOLVED_TRACK } });
		addList("stop_ambient_track", { 0x0180, json::array() });
		// if_music_event_queue_is_empty: byte 2 is not read, the label is byte 3
		addList("if_music_event_queue_is_empty", { 0x01dd, { 0x55, 7 } });
		addList("if_coop_mode", { 0x01de, { 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";
const std::string BACKEND = " source={ai} backend=graph.ai.action.music_track+ai/ailists.json";

std::string action(const std::string &kind, const std::string &fields = "")
{
	return "SCENARIO.GRAPH: AI action " + kind + (fields.empty() ? "" : " " + fields) + BACKEND;
}

std::string queueNote(s32 queue, s32 waited, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_music_event_queue_is_empty queue=" + std::to_string(queue)
			+ " waited=" + std::to_string(waited) + " branch=" + std::to_string(branch)
			+ " label=7 source={ai} backend=graph.ai.condition.music_mode+ai/ailists.json";
}

std::string coopNote(s32 coop, s32 normmp, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_coop_mode coop=" + std::to_string(coop) + " normmp=" + std::to_string(normmp)
			+ " branch=" + std::to_string(branch)
			+ " label=7 source={ai} backend=graph.ai.condition.music_mode+ai/ailists.json";
}

/* C10 runs with the player's music volume set; noAiLists clears the AI lists source. */
airows::Setup music(bool noAiLists = false)
{
	return runsWith(C10, [=](aigate::World &, chrdata *) {
		optionsSetMusicVolume(PLAYER_VOLUME);
		aigate::fakes().calls.clear();
		if (noAiLists) {
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	});
}

/* C10 runs with the music queue this long. */
airows::Setup queue(s32 length, bool noAiLists = false)
{
	return runsWith(C10, [=](aigate::World &, chrdata *) {
		g_MusicEventQueueLength = length;
		if (noAiLists) {
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	});
}

/* C10 runs in a co-op mission or not, with a normal multiplayer match running or not. */
airows::Setup coop(bool iscoop, bool normmp, bool noAiLists = false)
{
	return runsWith(C10, [=](aigate::World &, chrdata *) {
		g_MissionConfig.iscoop = iscoop ? 1 : 0;
		g_Vars.normmplayerisrunning = normmp ? 1 : 0;
		if (noAiLists) {
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	});
}

std::function<void(aigate::World &)> volumeIs(u16 volume)
{
	return [=](aigate::World &) { EXPECT_EQ(optionsGetMusicVolume(), volume); };
}

std::vector<Row> reasonRows()
{
	std::vector<Row> r;
	r.push_back({ "play_x_track", "play_x_track", music(), { "musicSetXReason(2,10,200)" }, End::Consumed,
			action("play_x_track", "reason=2 minsecs=10 maxsecs=200"), {} });
	r.push_back({ "play_x_track: inactive", "play_x_track", music(), { "musicSetXReason(2,10,200)" }, End::Consumed,
			"", {}, true });
	r.push_back({ "play_x_track: a list without a running character plays too", "play_x_track", nobody(),
			{ "musicSetXReason(2,10,200)" }, End::Consumed, "-", {} });
	// The handler refuses a reason past the four before it asks the gate.
	r.push_back({ "play_x_track: reason 4 never reaches the gate", "play_x_track_reason_4", music(), {},
			End::Consumed, "", {} });
	// A missing AI lists source is not fatal to the family's check: reported, and the gate goes on.
	r.push_back({ "play_x_track: no AI lists is reported and plays", "play_x_track", music(true),
			{ "musicSetXReason(2,10,200)" }, End::Consumed, "-", { NO_AI } });
	r.push_back({ "stop_x_track", "stop_x_track", music(), { "musicUnsetXReason(1)" }, End::Consumed,
			action("stop_x_track", "reason=1"), {} });
	r.push_back({ "stop_x_track: inactive", "stop_x_track", music(), { "musicUnsetXReason(1)" }, End::Consumed, "",
			{}, true });
	r.push_back({ "stop_x_track: the reason byte is signed (all four stop)", "stop_x_track_all", music(),
			{ "musicUnsetXReason(-1)" }, End::Consumed, action("stop_x_track", "reason=-1"), {} });
	r.push_back({ "stop_x_track: no AI lists is reported and stops", "stop_x_track", music(true),
			{ "musicUnsetXReason(1)" }, End::Consumed, "-", { NO_AI } });
	return r;
}

std::vector<Row> trackRows()
{
	std::vector<Row> r;
	r.push_back({ "play_track_isolated", "play_track_isolated", music(), { "musicPlayTrackIsolated(12)" },
			End::Consumed, action("play_track_isolated", "track_id=fake:music_12"), {}, false,
			volumeIs(TRACK_VOLUME) });
	r.push_back({ "play_track_isolated: inactive", "play_track_isolated", music(), { "musicPlayTrackIsolated(12)" },
			End::Consumed, "", {}, true, volumeIs(TRACK_VOLUME) });
	r.push_back({ "play_track_isolated: track 101 keeps the player's volume", "play_track_isolated_training",
			music(), { "musicPlayTrackIsolated(101)" }, End::Consumed,
			action("play_track_isolated", "track_id=fake:music_101"), {}, false, volumeIs(PLAYER_VOLUME) });
	r.push_back({ "play_track_isolated: track 101, inactive", "play_track_isolated_training", music(),
			{ "musicPlayTrackIsolated(101)" }, End::Consumed, "", {}, true, volumeIs(PLAYER_VOLUME) });
	r.push_back({ "play_track_isolated: an unresolved track plays nothing and is consumed",
			"play_track_isolated_unresolved", music(), {}, End::Consumed, "",
			{ "unresolved isolated track music catalog id for runtime track 99" }, false, volumeIs(PLAYER_VOLUME) });
	r.push_back({ "play_track_isolated: an unresolved track, inactive", "play_track_isolated_unresolved", music(),
			{ "musicPlayTrackIsolated(99)" }, End::Consumed, "", {}, true });
	r.push_back({ "play_track_isolated: no AI lists is reported and plays", "play_track_isolated", music(true),
			{ "musicPlayTrackIsolated(12)" }, End::Consumed, "-", { NO_AI } });
	r.push_back({ "play_cutscene_track", "play_cutscene_track", music(), { "musicStartCutscene(13)" },
			End::Consumed, action("play_cutscene_track", "track_id=fake:music_13"), {} });
	r.push_back({ "play_cutscene_track: inactive", "play_cutscene_track", music(), { "musicStartCutscene(13)" },
			End::Consumed, "", {}, true });
	r.push_back({ "play_cutscene_track: an unresolved track plays nothing", "play_cutscene_track_unresolved",
			music(), {}, End::Consumed, "", { "unresolved cutscene track music catalog id for runtime track 99" } });
	// The track byte is unsigned: 0xfe is track 254.
	r.push_back({ "play_temporary_track", "play_temporary_track", music(), { "musicStartTemporaryAmbient(254)" },
			End::Consumed, action("play_temporary_track", "track_id=fake:music_254"), {} });
	r.push_back({ "play_temporary_track: inactive", "play_temporary_track", music(),
			{ "musicStartTemporaryAmbient(254)" }, End::Consumed, "", {}, true });
	r.push_back({ "play_temporary_track: an unresolved track plays nothing", "play_temporary_track_unresolved",
			music(), {}, End::Consumed, "",
			{ "unresolved temporary ambient track music catalog id for runtime track 99" } });
	return r;
}

std::vector<Row> stopRows()
{
	std::vector<Row> r;
	const std::pair<const char *, const char *> lists[] = { { "play_default_tracks", "musicPlayDefaultTracks()" },
		{ "stop_cutscene_track", "musicEndCutscene()" }, { "stop_ambient_track", "musicEndTemporaryAmbient()" } };
	for (const auto &l : lists) {
		r.push_back({ l.first, l.first, music(), { l.second }, End::Consumed, action(l.first), {} });
		r.push_back({ "inactive", l.first, music(), { l.second }, End::Consumed, "", {}, true });
		r.push_back({ "no AI lists is reported and still calls", l.first, music(true), { l.second }, End::Consumed,
				"-", { NO_AI } });
	}
	return r;
}

std::vector<Row> coopRows()
{
	std::vector<Row> r;
	r.push_back({ "if_coop_mode: co-op branches", "if_coop_mode", coop(true, false), {}, End::Taken,
			coopNote(1, 0, 1), {} });
	r.push_back({ "if_coop_mode: co-op, inactive", "if_coop_mode", coop(true, false), {}, End::Taken, "", {}, true });
	r.push_back({ "if_coop_mode: solo goes on", "if_coop_mode", coop(false, false), {}, End::Consumed,
			coopNote(0, 0, 0), {} });
	r.push_back({ "if_coop_mode: during a match never branches", "if_coop_mode", coop(true, true), {},
			End::Consumed, coopNote(1, 1, 0), {} });
	r.push_back({ "if_coop_mode: during a match, inactive", "if_coop_mode", coop(true, true), {}, End::Consumed, "",
			{}, true });
	// The inline node check refuses: the false branch, whatever the mission.
	r.push_back({ "if_coop_mode: no AI lists takes the false branch", "if_coop_mode", coop(true, false, true), {},
			End::Consumed, "", { NO_AI } });
	return r;
}

} // namespace

// The music catalog as the rows set it: every track has an id but one (the link wraps the resolver).
extern "C" const char *__wrap_s_aiGraphResolveMusicCatalogId(const char *action, s32 tracknum, const char *role)
{
	static std::deque<std::string> ids;
	s_LastRole = role ? role : "";
	if (tracknum == UNRESOLVED_TRACK) {
		s_aiGraphRuntimeFailuref(action, 128, "unresolved %s music catalog id for runtime track %d", role, tracknum);
		return nullptr;
	}
	ids.push_back("fake:music_" + std::to_string(tracknum));
	return ids.back().c_str();
}

// The music layer, recorded; an isolated track leaves its own volume behind, as the music layer's does.
extern "C" {
s32 g_MusicEventQueueLength = 0;

void musicSetXReason(s32 reason, u32 minsecs, u32 maxsecs)
{
	QV_GATE_CALL("musicSetXReason(" + std::to_string(reason) + "," + std::to_string(minsecs) + ","
			+ std::to_string(maxsecs) + ")");
}

void musicUnsetXReason(s32 reason)
{
	QV_GATE_CALL("musicUnsetXReason(" + std::to_string(reason) + ")");
}

void musicPlayTrackIsolated(s32 tracknum)
{
	QV_GATE_CALL("musicPlayTrackIsolated(" + std::to_string(tracknum) + ")");
	optionsSetMusicVolume(TRACK_VOLUME);
}

void musicPlayDefaultTracks(void)
{
	QV_GATE_CALL("musicPlayDefaultTracks()");
}

void musicStartCutscene(s32 tracknum)
{
	QV_GATE_CALL("musicStartCutscene(" + std::to_string(tracknum) + ")");
}

void musicEndCutscene(void)
{
	QV_GATE_CALL("musicEndCutscene()");
}

void musicStartTemporaryAmbient(s32 tracknum)
{
	QV_GATE_CALL("musicStartTemporaryAmbient(" + std::to_string(tracknum) + ")");
}

void musicEndTemporaryAmbient(void)
{
	QV_GATE_CALL("musicEndTemporaryAmbient()");
}
}

class ScenarioAiMusicGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		settleQueueWaits();
	}

	void TearDown() override
	{
		g_MissionConfig.iscoop = 0;
		g_Vars.normmplayerisrunning = 0;
		g_MusicEventQueueLength = 0;
		RowTest::TearDown();
	}

	std::vector<std::string> calls() { return aigate::fakes().calls; }

	/* The queue test once, character chrnum running, the queue this long. */
	void runQueue(s32 chrnum, s32 length)
	{
		g_MusicEventQueueLength = length;
		runHandler("if_music_event_queue_is_empty", world.chr(chrnum), nullptr);
	}

	/* Both waits on the queue, the gate's and the legacy path's, cleared by a pass over an empty queue. */
	void settleQueueWaits()
	{
		g_MusicEventQueueLength = 0;
		for (bool active : { false, true }) {
			freshWorld(active);
			runHandler("if_music_event_queue_is_empty", world.chr(C10), nullptr);
		}
		freshWorld();
	}

	/* The offsets of the queue test run once per length, with the graph active or not. */
	std::vector<u32> queuePasses(bool active, const std::vector<s32> &lengths)
	{
		std::vector<u32> ends;
		freshWorld(active);
		for (size_t i = 0; i < lengths.size(); i++) {
			runQueue(i % 2 ? C11 : C10, lengths[i]);
			ends.push_back(g_Vars.aioffset);
		}
		return ends;
	}
};

TEST_F(ScenarioAiMusicGates, ReasonRows)
{
	runRows(reasonRows());
}

TEST_F(ScenarioAiMusicGates, TrackRows)
{
	runRows(trackRows());
}

TEST_F(ScenarioAiMusicGates, DefaultAndStopRows)
{
	runRows(stopRows());
}

TEST_F(ScenarioAiMusicGates, CoopRows)
{
	runRows(coopRows());
}

TEST_F(ScenarioAiMusicGates, EachTrackIsAskedOfTheCatalogInItsRole)
{
	struct Case {
		const char *list;
		const char *role;
		const char *call;
	};
	const Case cases[] = { { "play_track_isolated", "isolated track", "musicPlayTrackIsolated(12)" },
		{ "play_cutscene_track", "cutscene track", "musicStartCutscene(13)" },
		{ "play_temporary_track", "temporary ambient track", "musicStartTemporaryAmbient(254)" } };
	for (const Case &c : cases) {
		s_LastRole.clear();
		runRow({ c.list, c.list, music(), { c.call }, End::Consumed, "-", {} });
		EXPECT_EQ(s_LastRole, c.role) << c.list;
	}
}

TEST_F(ScenarioAiMusicGates, ANonEmptyQueueHoldsTheListForOnePassWhoeverRunsIt)
{
	const u32 len = 4, taken = len + 2;
	freshWorld();
	LogMark mark;
	runQueue(C10, 3);
	EXPECT_EQ(g_Vars.aioffset, len) << "the first pass waits";
	EXPECT_EQ(scnstage::count(mark, allPaths(queueNote(3, 1, 0))), 1u);
	// Another character's list, the queue still full: the wait is the program's, not the list's.
	runQueue(C11, 3);
	EXPECT_EQ(g_Vars.aioffset, taken) << "the second pass goes on";
	runQueue(C10, 3);
	EXPECT_EQ(g_Vars.aioffset, len) << "and the next one waits again";
	runQueue(C11, 0);
	EXPECT_EQ(g_Vars.aioffset, taken);
	runQueue(C10, 0);
	EXPECT_EQ(g_Vars.aioffset, taken) << "an empty queue never waits";
}

TEST_F(ScenarioAiMusicGates, TheQueueRows)
{
	// An empty queue branches and leaves no wait; a refusal takes the false offset and leaves the wait as it was.
	runRow({ "empty", "if_music_event_queue_is_empty", queue(0), {}, End::Taken, queueNote(0, 0, 1), {} });
	runRow({ "empty, inactive", "if_music_event_queue_is_empty", queue(0), {}, End::Taken, "", {}, true });
	runRow({ "no AI lists, an empty queue takes the false offset", "if_music_event_queue_is_empty", queue(0, true),
			{}, End::Consumed, "", { NO_AI } });
	runRow({ "a full queue waits", "if_music_event_queue_is_empty", queue(2), {}, End::Consumed, queueNote(2, 1, 0),
			{} });
	runRow({ "no AI lists leaves the wait", "if_music_event_queue_is_empty", queue(2, true), {}, End::Consumed, "",
			{ NO_AI } });
	runRow({ "the wait is over", "if_music_event_queue_is_empty", queue(2), {}, End::Taken, queueNote(2, 0, 1), {} });
}

TEST_F(ScenarioAiMusicGates, TheGateWaitsApartFromTheLegacyPath)
{
	// The legacy path starts its wait; the gate's own has not started, so its first pass waits too.
	freshWorld(false);
	runQueue(C10, 5);
	EXPECT_EQ(g_Vars.aioffset, 4u);
	freshWorld();
	runQueue(C10, 5);
	EXPECT_EQ(g_Vars.aioffset, 4u) << "the legacy path's wait is not the gate's";
	runQueue(C10, 5);
	EXPECT_EQ(g_Vars.aioffset, 6u);
}

TEST_F(ScenarioAiMusicGates, TheNoteIsWrittenOncePerActivation)
{
	optionsSetMusicVolume(PLAYER_VOLUME);
	expectNoteOncePerActivation({ { "play_x_track", C10, C11, "SCENARIO.GRAPH: AI action play_x_track " },
					    { "stop_x_track", C10, C11, "SCENARIO.GRAPH: AI action stop_x_track " },
					    { "play_track_isolated", C10, C11, "SCENARIO.GRAPH: AI action play_track_isolated " },
					    { "play_default_tracks", C10, C11, "SCENARIO.GRAPH: AI action play_default_tracks " },
					    { "play_cutscene_track", C10, C11, "SCENARIO.GRAPH: AI action play_cutscene_track " },
					    { "stop_cutscene_track", C10, C11, "SCENARIO.GRAPH: AI action stop_cutscene_track " },
					    { "play_temporary_track", C10, C11, "SCENARIO.GRAPH: AI action play_temporary_track " },
					    { "stop_ambient_track", C10, C11, "SCENARIO.GRAPH: AI action stop_ambient_track " },
					    { "if_music_event_queue_is_empty", C10, C11,
						    "SCENARIO.GRAPH: AI condition if_music_event_queue_is_empty " },
					    { "if_coop_mode", C10, C11, "SCENARIO.GRAPH: AI condition if_coop_mode " } },
			[this] {
				EXPECT_EQ(S().ai_action_play_x_track_logged, 1);
				EXPECT_EQ(S().ai_action_stop_x_track_logged, 1);
				EXPECT_EQ(S().ai_action_play_track_isolated_logged, 1);
				EXPECT_EQ(S().ai_action_play_default_tracks_logged, 1);
				EXPECT_EQ(S().ai_action_play_cutscene_track_logged, 1);
				EXPECT_EQ(S().ai_action_stop_cutscene_track_logged, 1);
				EXPECT_EQ(S().ai_action_play_temporary_track_logged, 1);
				EXPECT_EQ(S().ai_action_stop_ambient_track_logged, 1);
				EXPECT_EQ(S().ai_action_if_music_event_queue_is_empty_logged, 1);
				EXPECT_EQ(S().ai_action_if_coop_mode_logged, 1);
			});
}

TEST_F(ScenarioAiMusicGates, ANodeCountOtherThanOneIsReportedAndTheTrackGateGoesOn)
{
	using G = scenario_source_graph_state;
	const std::vector<NodeCountCase> tracks = {
		{ "play_x_track", &G::level_ai_play_x_track_node_count, "missing scenario.ai.action.play_x_track node" },
		{ "stop_x_track", &G::level_ai_stop_x_track_node_count, "missing scenario.ai.action.stop_x_track node" },
		{ "play_track_isolated", &G::level_ai_play_track_isolated_node_count,
				"missing scenario.ai.action.play_track_isolated node" },
		{ "play_default_tracks", &G::level_ai_play_default_tracks_node_count,
				"missing scenario.ai.action.play_default_tracks node" },
		{ "play_cutscene_track", &G::level_ai_play_cutscene_track_node_count,
				"missing scenario.ai.action.play_cutscene_track node" },
		{ "stop_cutscene_track", &G::level_ai_stop_cutscene_track_node_count,
				"missing scenario.ai.action.stop_cutscene_track node" },
		{ "play_temporary_track", &G::level_ai_play_temporary_track_node_count,
				"missing scenario.ai.action.play_temporary_track node" },
		{ "stop_ambient_track", &G::level_ai_stop_ambient_track_node_count,
				"missing scenario.ai.action.stop_ambient_track node" },
	};
	// The family's check is not fatal: the command is still performed.
	const Watch performed = [this] {
		return [this] { EXPECT_EQ(calls().size(), 1u); };
	};
	// The tests' inline check refuses: the false offset although the test would branch.
	const Watch none = [] { return [] {}; };
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(tracks, count, music(), performed);
		expectNodeCountReported({ { "if_music_event_queue_is_empty",
						&G::level_ai_if_music_event_queue_is_empty_node_count,
						"missing scenario.ai.condition.if_music_event_queue_is_empty node" } },
				count, queue(0), none);
		expectNodeCountReported({ { "if_coop_mode", &G::level_ai_if_coop_mode_node_count,
						"missing scenario.ai.condition.if_coop_mode node" } },
				count, coop(true, false), none);
	}
}

TEST_F(ScenarioAiMusicGates, TheSameAsLegacyRowsMakeTheSameCallsOffsetsAndVolume)
{
	const State volume = [] { return std::vector<std::string>{ std::to_string(optionsGetMusicVolume()) }; };
	for (const char *list : { "play_x_track", "play_x_track_reason_4", "stop_x_track", "stop_x_track_all",
			     "play_track_isolated", "play_track_isolated_training", "play_default_tracks",
			     "play_cutscene_track", "stop_cutscene_track", "play_temporary_track", "stop_ambient_track" }) {
		expectSameAsLegacyBy(list, music(), { [this] { return calls(); }, volume });
	}
	for (bool iscoop : { false, true }) {
		for (bool normmp : { false, true }) {
			expectSameAsLegacyBy("if_coop_mode", coop(iscoop, normmp), { [this] { return calls(); } });
		}
	}
	// The queue test over a run of passes: both paths wait the same passes, each on its own flag.
	const std::vector<s32> lengths = { 0, 3, 3, 3, 0, 2, 1, 0, 0, 4, 4 };
	settleQueueWaits();
	const std::vector<u32> legacy = queuePasses(false, lengths);
	const std::vector<u32> graph = queuePasses(true, lengths);
	EXPECT_EQ(legacy, graph);
	EXPECT_EQ(graph, std::vector<u32>({ 6, 4, 6, 4, 6, 4, 6, 6, 6, 4, 6 }));
}
