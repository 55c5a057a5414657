/*
 * AI graph gates of the AI sound channels: playing and assigning a sound on
 * a channel, muting a channel, setting a channel's volume (given, or by a
 * distance) and the free-channel and volume tests.
 *
 * Every gate here consumes its command itself (a condition branches or
 * takes +4) on every path on which it answers nonzero; an inactive graph
 * answers 0 and the handler runs its legacy path. A node failure is
 * reported and the gate goes on. A sound the catalog does not know is
 * refused before anything plays, and the command is consumed.
 */
#include "scenario_source_ai.h"

#include "lib/vars.h"
#include "scenario_source_ai_internal.h"

extern "C" {
// The prop sound player (game/propsnd.h); weak, as the handlers have it, for the programs that link no sound.
s32 psPlayFromProp(s32 channelnum, s16 soundnum, s32 volflag, struct prop *prop, s16 type, u16 flags)
		__attribute__((weak));
void psMuteChannel(s32 channelnum) __attribute__((weak));
s32 psIsChannelFree(s32 channelnum) __attribute__((weak));
void psModify(s32 channelnum, s32 vol, s16 padnum, struct prop *prop, s32 fadetime60, s32 dist2, s32 dist3, u16 flags)
		__attribute__((weak));
s32 psCalculateVolumeFromDistance(f32 dist, f32 dist1, f32 dist2, f32 dist3, s32 fullvol) __attribute__((weak));
s32 psGetVolume(s32 channelnum) __attribute__((weak));
}

namespace {

constexpr s32 PLAY_SOUND_LEN = 5;
constexpr s32 MUTE_LEN = 3;
constexpr s32 IF_CHANNEL_FREE_LEN = 4;
constexpr s32 SET_VOLUME_LEN = 7;
constexpr s32 IF_VOLUME_LEN = 6;
// The distances of the channel sounds the AI lists set the volume of.
constexpr s32 VOLUME_DIST2 = 2500;
constexpr s32 VOLUME_DIST3 = 3000;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* play_sound and assign_sound: the same command with its own volume flag, sound type and catalog role. */
s32 s_playOnChannel(const char *kind, s32 node_count, s32 *logged, const char *missing, const char *role,
		s32 volflag, s16 type, s32 soundid, s32 channel)
{
	if (!s_aiAudioGraphReady(kind, node_count, missing)) {
		return 0;
	}
	char file[96];
	const char *audio = s_aiGraphResolveSpeechAudioSourceId(kind, (s16)soundid, role, file, sizeof(file));
	if (!audio) {
		s_aiGraphConsume(PLAY_SOUND_LEN);
		return 1;
	}
	if (psPlayFromProp) {
		psPlayFromProp((s8)channel, (s16)soundid, volflag, nullptr, type, 0);
	}
	s_aiGraphConsume(PLAY_SOUND_LEN);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s channel=%d audio_id=%s source=%s "
			"backend=graph.ai.action.audio+ai/ailists.json",
			kind, (s32)(s8)channel, audio, S().ai_lists_path);
	return 1;
}

} // namespace

s32 scenarioSourceAiGraphExecutePlaySound(struct chrdata *chr, s32 soundid, s32 channel)
{
	(void)chr;
	return s_playOnChannel("play_sound", S().level_ai_play_sound_node_count, &S().ai_action_play_sound_logged,
			"missing scenario.ai.action.play_sound node", "sound", 0, 0, soundid, channel);
}

s32 scenarioSourceAiGraphExecuteAssignSound(struct chrdata *chr, s32 soundid, s32 channel)
{
	(void)chr;
	return s_playOnChannel("assign_sound", S().level_ai_assign_sound_node_count, &S().ai_action_assign_sound_logged,
			"missing scenario.ai.action.assign_sound node", "assigned", -1, 11, soundid, channel);
}

s32 scenarioSourceAiGraphExecuteAudioMuteChannel(struct chrdata *chr, s32 channel)
{
	(void)chr;
	scenario_source_graph_state &s = S();
	if (!s_aiAudioGraphReady("audio_mute_channel", s.level_ai_audio_mute_channel_node_count,
				"missing scenario.ai.action.audio_mute_channel node")) {
		return 0;
	}
	if (psMuteChannel) {
		psMuteChannel((s8)channel);
	}
	s_aiGraphConsume(MUTE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_audio_mute_channel_logged,
			"SCENARIO.GRAPH: AI action audio_mute_channel channel=%d source=%s "
			"backend=graph.ai.action.audio+ai/ailists.json",
			(s32)(s8)channel, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfChannelFree(s8 channel, s32 label)
{
	scenario_source_graph_state &s = S();
	if (!s_aiAudioGraphReady("if_channel_free", s.level_ai_if_channel_free_node_count,
				"missing scenario.ai.condition.if_channel_free node")) {
		return 0;
	}
	// No sound player: every channel is free, as the legacy path takes it.
	const bool free = !psIsChannelFree || psIsChannelFree(channel) != 0;
	s_aiGraphApplyBranch(free, label, IF_CHANNEL_FREE_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_channel_free_logged,
			"SCENARIO.GRAPH: AI condition if_channel_free channel=%d label=%d branch=%d source=%s "
			"backend=graph.ai.action.audio+ai/ailists.json",
			(s32)channel, label, free ? 1 : 0, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetObjectSoundVolume(s8 channel, s16 volume, u16 volchangetimer60)
{
	scenario_source_graph_state &s = S();
	if (!s_aiAudioGraphReady("set_object_sound_volume", s.level_ai_set_object_sound_volume_node_count,
				"missing scenario.ai.action.set_object_sound_volume node")) {
		return 0;
	}
	if (psModify) {
		psModify(channel, volume, -1, nullptr, volchangetimer60, VOLUME_DIST2, VOLUME_DIST3, 0);
	}
	s_aiGraphConsume(SET_VOLUME_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_set_object_sound_volume_logged,
			"SCENARIO.GRAPH: AI action set_object_sound_volume channel=%d volume=%d timer=%u source=%s "
			"backend=graph.ai.action.audio+ai/ailists.json",
			(s32)channel, (s32)volume, (unsigned)volchangetimer60, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetObjectSoundVolumeByDistance(s8 channel, f32 playerdist, u16 volchangetimer60)
{
	scenario_source_graph_state &s = S();
	if (!s_aiAudioGraphReady("set_object_sound_volume_by_distance",
				s.level_ai_set_object_sound_volume_by_distance_node_count,
				"missing scenario.ai.action.set_object_sound_volume_by_distance node")) {
		return 0;
	}
	// Without the sound player there is no volume to set, as on the legacy path.
	s32 volume = -1;
	if (psCalculateVolumeFromDistance) {
		volume = psCalculateVolumeFromDistance(playerdist, 400, VOLUME_DIST2, VOLUME_DIST3, 32767);
		if (psModify) {
			psModify(channel, volume, -1, nullptr, volchangetimer60, VOLUME_DIST2, VOLUME_DIST3, 0);
		}
	}
	s_aiGraphConsume(SET_VOLUME_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_set_object_sound_volume_by_distance_logged,
			"SCENARIO.GRAPH: AI action set_object_sound_volume_by_distance channel=%d distance=%.2f volume=%d "
			"timer=%u source=%s backend=graph.ai.action.audio+ai/ailists.json",
			(s32)channel, (double)playerdist, volume, (unsigned)volchangetimer60, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfObjectSoundVolumeLessThan(s8 channel, s16 value, s32 label)
{
	scenario_source_graph_state &s = S();
	if (!s_aiAudioGraphReady("if_object_sound_volume_less_than", s.level_ai_if_object_sound_volume_less_than_node_count,
				"missing scenario.ai.condition.if_object_sound_volume_less_than node")) {
		return 0;
	}
	// No sound player: every channel is silent, as the legacy path takes it.
	const s32 current = psGetVolume ? psGetVolume(channel) : 0;
	const bool less = current < value;
	s_aiGraphApplyBranch(less, label, IF_VOLUME_LEN);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_object_sound_volume_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_object_sound_volume_less_than channel=%d value=%d current=%d label=%d "
			"branch=%d source=%s backend=graph.ai.action.audio+ai/ailists.json",
			(s32)channel, (s32)value, current, label, less ? 1 : 0, s.ai_lists_path);
	return 1;
}
