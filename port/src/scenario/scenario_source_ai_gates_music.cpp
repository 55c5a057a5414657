/*
 * AI graph gates of the music: the interrupting music by reason (started
 * and stopped), an isolated track, the default tracks, the cutscene track
 * and the temporary ambient track (started and stopped); and the tests of
 * the music event queue and of a co-operative game.
 *
 * Every gate consumes its command itself (a test branches or takes its
 * false offset) on every path on which it answers nonzero; an inactive
 * graph answers 0 and the handler runs its legacy path. The track gates'
 * node failure is reported and the gate goes on; a track the catalog does
 * not know is refused before anything plays, and the command is consumed.
 * The two tests check their node inline: a failure takes the false offset.
 *
 * Index: [SECTION] tracks, [SECTION] queue and co-op tests.
 */
#include "scenario_source_ai.h"

#include "launchsvc.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

extern "C" {
// The music layer and the options live above the scenario library; weak, as the handlers have them, for the programs
// that link no music.
void musicSetXReason(s32 reason, u32 minsecs, u32 maxsecs) __attribute__((weak));
void musicUnsetXReason(s32 reason) __attribute__((weak));
void musicPlayTrackIsolated(s32 tracknum) __attribute__((weak));
void musicPlayDefaultTracks(void) __attribute__((weak));
void musicStartCutscene(s32 tracknum) __attribute__((weak));
void musicEndCutscene(void) __attribute__((weak));
void musicStartTemporaryAmbient(s32 tracknum) __attribute__((weak));
void musicEndTemporaryAmbient(void) __attribute__((weak));
u16 optionsGetMusicVolume(void) __attribute__((weak));
void optionsSetMusicVolume(u16 volume) __attribute__((weak));
extern s32 g_MusicEventQueueLength __attribute__((weak));
extern missionconfig g_MissionConfig __attribute__((weak));
}

namespace {

constexpr s32 PLAY_X_LEN = 5;
constexpr s32 STOP_X_LEN = 3;
constexpr s32 TRACK_LEN = 3;
constexpr s32 STOP_LEN = 2;
constexpr s32 QUEUE_LEN = 4;
constexpr s32 COOP_LEN = 3;
// The training music: playing it must not leave the player's music volume changed.
constexpr s32 TRACK_KEEPS_VOLUME = 101;
constexpr const char *R_AI = "missing ai/ailists.json source";
constexpr const char *NODE_CONDITION = "missing scenario.ai.condition.%s node";

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

// The gate's own wait on the music queue, kept for the whole program and apart from the legacy path's.
s32 s_QueueWaited = 0;

/* A track command: the track proved in the catalog in its role, then played; the command consumed either way. */
s32 s_playTrack(const char *kind, s32 node_count, s32 *logged, const char *missing, const char *role, s32 tracknum,
		void (*play)(s32))
{
	if (!s_aiMusicTrackGraphReady(kind, node_count, missing)) {
		return 0;
	}
	const char *track = s_aiGraphResolveMusicCatalogId(kind, tracknum, role);
	if (!track) {
		s_aiGraphConsume(TRACK_LEN);
		return 1;
	}
	if (play) {
		play(tracknum);
	}
	s_aiGraphConsume(TRACK_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s track_id=%s source=%s backend=graph.ai.action.music_track+ai/ailists.json",
			kind, track, S().ai_lists_path);
	return 1;
}

/* A command with no operands: the stop or default call, two bytes consumed. */
s32 s_noOperands(const char *kind, s32 node_count, s32 *logged, const char *missing, void (*call)(void))
{
	if (!s_aiMusicTrackGraphReady(kind, node_count, missing)) {
		return 0;
	}
	if (call) {
		call();
	}
	s_aiGraphConsume(STOP_LEN);
	QV_AI_NOTE_ONCE(logged, "SCENARIO.GRAPH: AI action %s source=%s backend=graph.ai.action.music_track+ai/ailists.json",
			kind, S().ai_lists_path);
	return 1;
}

/* The isolated track, keeping the music volume around the training music as the legacy path does. */
void s_playIsolated(s32 tracknum)
{
	if (!musicPlayTrackIsolated) {
		return;
	}
	const bool keep = tracknum == TRACK_KEEPS_VOLUME && optionsGetMusicVolume && optionsSetMusicVolume;
	const u16 volume = keep ? optionsGetMusicVolume() : 0;
	musicPlayTrackIsolated(tracknum);
	if (keep) {
		optionsSetMusicVolume(volume);
	}
}

void s_playCutscene(s32 tracknum)
{
	if (musicStartCutscene) {
		musicStartCutscene(tracknum);
	}
}

void s_playTemporaryAmbient(s32 tracknum)
{
	if (musicStartTemporaryAmbient) {
		musicStartTemporaryAmbient(tracknum);
	}
}

} // namespace

extern "C" {

// [SECTION] tracks

s32 scenarioSourceAiGraphExecutePlayXTrack(s32 reason, s32 minsecs, s32 maxsecs)
{
	scenario_source_graph_state &s = S();
	if (!s_aiMusicTrackGraphReady("play_x_track", s.level_ai_play_x_track_node_count,
				"missing scenario.ai.action.play_x_track node")) {
		return 0;
	}
	if (musicSetXReason) {
		musicSetXReason(reason, (u32)minsecs, (u32)maxsecs);
	}
	s_aiGraphConsume(PLAY_X_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_play_x_track_logged,
			"SCENARIO.GRAPH: AI action play_x_track reason=%d minsecs=%d maxsecs=%d source=%s "
			"backend=graph.ai.action.music_track+ai/ailists.json",
			reason, minsecs, maxsecs, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteStopXTrack(s32 reason)
{
	scenario_source_graph_state &s = S();
	if (!s_aiMusicTrackGraphReady("stop_x_track", s.level_ai_stop_x_track_node_count,
				"missing scenario.ai.action.stop_x_track node")) {
		return 0;
	}
	if (musicUnsetXReason) {
		musicUnsetXReason(reason);
	}
	s_aiGraphConsume(STOP_X_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_stop_x_track_logged,
			"SCENARIO.GRAPH: AI action stop_x_track reason=%d source=%s "
			"backend=graph.ai.action.music_track+ai/ailists.json",
			reason, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecutePlayTrackIsolated(s32 tracknum)
{
	return s_playTrack("play_track_isolated", S().level_ai_play_track_isolated_node_count,
			&S().ai_action_play_track_isolated_logged,
			"missing scenario.ai.action.play_track_isolated node", "isolated track", tracknum, s_playIsolated);
}

s32 scenarioSourceAiGraphExecutePlayDefaultTracks(void)
{
	return s_noOperands("play_default_tracks", S().level_ai_play_default_tracks_node_count,
			&S().ai_action_play_default_tracks_logged,
			"missing scenario.ai.action.play_default_tracks node", musicPlayDefaultTracks);
}

s32 scenarioSourceAiGraphExecutePlayCutsceneTrack(s32 tracknum)
{
	return s_playTrack("play_cutscene_track", S().level_ai_play_cutscene_track_node_count,
			&S().ai_action_play_cutscene_track_logged,
			"missing scenario.ai.action.play_cutscene_track node", "cutscene track", tracknum, s_playCutscene);
}

s32 scenarioSourceAiGraphExecuteStopCutsceneTrack(void)
{
	return s_noOperands("stop_cutscene_track", S().level_ai_stop_cutscene_track_node_count,
			&S().ai_action_stop_cutscene_track_logged,
			"missing scenario.ai.action.stop_cutscene_track node", musicEndCutscene);
}

s32 scenarioSourceAiGraphExecutePlayTemporaryTrack(s32 tracknum)
{
	return s_playTrack("play_temporary_track", S().level_ai_play_temporary_track_node_count,
			&S().ai_action_play_temporary_track_logged,
			"missing scenario.ai.action.play_temporary_track node", "temporary ambient track", tracknum,
			s_playTemporaryAmbient);
}

s32 scenarioSourceAiGraphExecuteStopAmbientTrack(void)
{
	return s_noOperands("stop_ambient_track", S().level_ai_stop_ambient_track_node_count,
			&S().ai_action_stop_ambient_track_logged,
			"missing scenario.ai.action.stop_ambient_track node", musicEndTemporaryAmbient);
}

// [SECTION] queue and co-op tests

s32 scenarioSourceAiGraphExecuteIfMusicEventQueueIsEmpty(s32 label)
{
	const char *kind = "if_music_event_queue_is_empty";
	scenario_source_graph_state &s = S();
	const s32 node = aigraph::inlineNode(kind, NODE_CONDITION, s.level_ai_if_music_event_queue_is_empty_node_count,
			{ { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, QUEUE_LEN);
		return 1;
	}
	// A queue that is not empty holds the list for one pass only.
	const s32 queue = &g_MusicEventQueueLength ? g_MusicEventQueueLength : 0;
	const bool branch = queue == 0 || s_QueueWaited;
	s_QueueWaited = branch ? 0 : 1;
	s_aiGraphApplyBranch(branch, label, QUEUE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_if_music_event_queue_is_empty_logged,
			"SCENARIO.GRAPH: AI condition if_music_event_queue_is_empty queue=%d waited=%d branch=%d label=%d "
			"source=%s backend=graph.ai.condition.music_mode+ai/ailists.json",
			queue, s_QueueWaited, branch ? 1 : 0, label, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfCoopMode(s32 label)
{
	const char *kind = "if_coop_mode";
	scenario_source_graph_state &s = S();
	const s32 node = aigraph::inlineNode(kind, NODE_CONDITION, s.level_ai_if_coop_mode_node_count,
			{ { s.ai_lists_path, R_AI } });
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, COOP_LEN);
		return 1;
	}
	const s32 coop = &g_MissionConfig && g_MissionConfig.iscoop ? 1 : 0;
	const s32 normmp = g_Vars.normmplayerisrunning ? 1 : 0;
	const bool branch = !normmp && coop;
	s_aiGraphApplyBranch(branch, label, COOP_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_if_coop_mode_logged,
			"SCENARIO.GRAPH: AI condition if_coop_mode coop=%d normmp=%d branch=%d label=%d source=%s "
			"backend=graph.ai.condition.music_mode+ai/ailists.json",
			coop, normmp, branch ? 1 : 0, label, s.ai_lists_path);
	return 1;
}

} // extern "C"
