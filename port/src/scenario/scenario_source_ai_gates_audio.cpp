/*
 * AI graph gates of the AI sound channels: playing and assigning a sound on
 * a channel, muting a channel, setting a channel's volume (given, or by a
 * distance) and the free-channel and volume tests; a character's speech with
 * its subtitle; a channel's sound tied to an object, a character or a pad;
 * a sound played from a tagged object; the temporary primary track.
 *
 * Every gate here but play_sound_from_prop consumes its command itself (a
 * condition branches or takes +4) on every path on which it answers nonzero;
 * play_sound_from_prop never moves the offset, its handler moves past the
 * command whatever the gate answered. An inactive graph answers 0 and the
 * handler runs its legacy path. A node failure of the family check is
 * reported and the gate goes on; the inline node checks of
 * play_sound_from_prop and play_temporary_primary_track refuse the command.
 * A sound, text or track the catalog does not know is refused before
 * anything plays, and the command is consumed.
 *
 * The differences from the legacy paths: speak run by a list without a
 * running character (a vehicle's) stops nothing and plays from no prop,
 * where the legacy path plays nothing; speak for a player character that no
 * player slot holds is refused, where the legacy path speaks as the current
 * player; play_sound_from_prop plays only from a tagged object that has a
 * prop.
 *
 * Index: [SECTION] channels, speech, sounds tied to things, tracks.
 */
#include "scenario_source_ai.h"

#include "game/objectives.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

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
struct audiochannel;
void psStopSound(struct prop *prop, s32 type, u16 flags) __attribute__((weak));
s32 psCreate(struct audiochannel *channel, struct prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2,
		s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
		__attribute__((weak));
s32 sndIsFiltered(s32 audio_id) __attribute__((weak));
char *langGet(s32 textid) __attribute__((weak));
void hudmsgCreateAsSubtitle(const char *srctext, s32 type, u8 colourindex, s32 audiochannelnum) __attribute__((weak));
void musicStartTemporaryPrimary(s32 tracknum) __attribute__((weak));
}

namespace {

constexpr s32 PLAY_SOUND_LEN = 5;
constexpr s32 MUTE_LEN = 3;
constexpr s32 IF_CHANNEL_FREE_LEN = 4;
constexpr s32 SET_VOLUME_LEN = 7;
constexpr s32 IF_VOLUME_LEN = 6;
constexpr s32 SPEAK_LEN = 9;
constexpr s32 OBJECT_PLAYING_LEN = 6;
constexpr s32 REPEATING_OBJECT_LEN = 10;
constexpr s32 ENTITY_LEN = 11;
constexpr s32 REPEATING_PAD_LEN = 7;
constexpr s32 TRACK_LEN = 3;
// speak: the speaker number that plays a plain sound and stops no speech, and the speech's sound type and flags.
constexpr s32 SPEAKER_NO_STOP = CHRREF_TRACKEDPLAYER;
constexpr s16 SPEECH_TYPE = 9;
constexpr u16 SPEECH_FLAGS = 512;
constexpr s32 SUBTITLE_TYPE = 6;
constexpr u32 PSFLAG_PERSISTENT = 2;
constexpr const char *OBJECT_BACKEND = "backend=graph.ai.action.audio+ai/ailists.json+objects.json";
// The distances of the channel sounds the AI lists set the volume of.
constexpr s32 VOLUME_DIST2 = 2500;
constexpr s32 VOLUME_DIST3 = 3000;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* s_aiAudioGraphReady, its passing answer inline: every sound command asks. */
__attribute__((always_inline)) inline s32 s_audioReady(const char *kind, s32 node_count, const char *missing)
{
	return aigraph::aiListsNode(node_count, [&] { return s_aiAudioGraphReady(kind, node_count, missing); });
}

/* s_aiGraphRequireRuntimeObjectTag; once the note is written (detail false) a passing tag is settled inline and
 * rows stays as it was. */
__attribute__((always_inline)) inline bool s_objectTag(const char *kind, s32 tag_id, bool detail, s32 *rows)
{
	if (!detail && aigraph::objectTagPasses(tag_id)) {
		return true;
	}
	return s_aiGraphRequireRuntimeObjectTag(kind, tag_id, rows) != 0;
}

/* s_aiGraphRequireRuntimeCharacterRef from the running character, the same way: a passing reference is settled
 * inline (aigraph::resolveChrRef) and rows stays as it was. */
__attribute__((always_inline)) inline bool s_chrRef(const char *kind, s32 chr_id, bool detail, s32 *rows,
		chrdata **out_chr)
{
	return aigraph::resolveChrRef(kind, g_Vars.chrdata, chr_id, false, detail, rows, out_chr) != 0;
}

/* play_sound and assign_sound: the same command with its own volume flag, sound type and catalog role. */
s32 s_playOnChannel(const char *kind, s32 node_count, s32 *logged, const char *missing, const char *role,
		s32 volflag, s16 type, s32 soundid, s32 channel)
{
	if (!s_audioReady(kind, node_count, missing)) {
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

/* The tagged object's prop, none for no object or one without a prop. */
prop *s_objectProp(s32 tag_id)
{
	defaultobj *obj = objFindByTagId(tag_id);
	return obj ? obj->prop : nullptr;
}

/* A channel's sound tied to a prop: the volume is left and the prop's position drives it. */
void s_tieToProp(s8 channel, prop *p, s32 timer, s32 dist2, s32 dist3, u16 flags)
{
	if (psModify) {
		psModify(channel, -1, -1, p, timer, dist2, dist3, flags);
	}
}

/* The inline node check of play_sound_from_prop and play_temporary_primary_track: 0 inactive, 1 ready, -1 refused. */
s32 s_inlineNode(const char *kind, s32 node_count)
{
	return aigraph::inlineNode(kind, "missing scenario.ai.action.%s node", node_count,
			{ { S().ai_lists_path, "missing ai/ailists.json source" } });
}

} // namespace

// [SECTION] channels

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
	if (!s_audioReady("audio_mute_channel", s.level_ai_audio_mute_channel_node_count,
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
	if (!s_audioReady("if_channel_free", s.level_ai_if_channel_free_node_count,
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
	if (!s_audioReady("set_object_sound_volume", s.level_ai_set_object_sound_volume_node_count,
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
	if (!s_audioReady("set_object_sound_volume_by_distance",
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
	if (!s_audioReady("if_object_sound_volume_less_than", s.level_ai_if_object_sound_volume_less_than_node_count,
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

// [SECTION] speech

s32 scenarioSourceAiGraphExecuteSpeak(struct chrdata *basechr, s32 chrnum, s32 textid, s32 soundid, s32 channel,
		s32 colour)
{
	const char *kind = "speak";
	scenario_source_graph_state &s = S();
	if (!s_audioReady(kind, s.level_ai_speak_node_count, "missing scenario.ai.action.speak node")) {
		return 0;
	}
	const s16 text_id = (s16)textid;
	const s16 audio_id = (s16)soundid;
	// Every check before anything plays, and before another player is made current.
	char file[96];
	const char *audio = s_aiGraphResolveSpeechAudioSourceId(kind, audio_id, "speech", file, sizeof(file));
	if (!audio) {
		s_aiGraphConsume(SPEAK_LEN);
		return 1;
	}
	const char *text_cat = s_aiGraphResolveLangTextCatalogId(kind, text_id, "speech text");
	if (!text_cat) {
		s_aiGraphConsume(SPEAK_LEN);
		return 1;
	}
	s32 rows = 0, selector = 0;
	chrdata *target = nullptr;
	// Once the note is written a passing reference is settled inline; the count and selector go into the note alone.
	const bool detail = !s.ai_action_speak_logged;
	if (detail) {
		selector = s_aiGraphChrIdIsRuntimeSelector(chrnum);
	}
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, detail, &rows, &target)) {
		s_aiGraphConsume(SPEAK_LEN);
		return 1;
	}
	const bool player_checked = target && aigraph::isPlayerProp(target);
	const s32 playernum = player_checked ? aigraph::playerNumOf(target) : g_Vars.currentplayernum;
	// A slot outside the table or without a player is reported and refused like the other checks: nobody to speak as.
	player *speaker_player = nullptr;
	if (!s_aiGraphRequireRuntimePlayerSlot(kind, playernum, &speaker_player) || !speaker_player) {
		s_aiGraphConsume(SPEAK_LEN);
		return 1;
	}
	// Bit 0x8000 of the text id: no subtitle, and the speech already playing goes on.
	const bool has_text = (text_id & 0x8000) == 0;
	const char *text = nullptr;
	if (has_text) {
		text = langGet ? langGet(text_id) : nullptr;
		text = text ? text : "";
	}
	// A list without a running character (a vehicle's) has no prop to stop or to play from.
	prop *speaker = basechr ? basechr->prop : nullptr;
	auto perform = [&] {
		if (has_text && chrnum != SPEAKER_NO_STOP && basechr && psStopSound) {
			psStopSound(speaker, SPEECH_TYPE, 0xffff);
		}
		const s32 channelnum = psPlayFromProp ? psPlayFromProp((s8)channel, audio_id, 0, speaker,
										  chrnum == SPEAKER_NO_STOP ? 0 : SPEECH_TYPE, SPEECH_FLAGS)
											  : -1;
		if (has_text && !(sndIsFiltered && sndIsFiltered(audio_id)) && hudmsgCreateAsSubtitle) {
			hudmsgCreateAsSubtitle(text, SUBTITLE_TYPE, (u8)colour, channelnum);
		}
	};
	aigraph::asPlayer(playernum, perform);
	s_aiGraphConsume(SPEAK_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_speak_logged,
			"SCENARIO.GRAPH: AI action speak chr=%d chr_rows=%d target_chr=%d target_selector=%d player_checked=%d "
			"text_id=%s audio_id=%s channel=%d source=%s backend=graph.ai.action.audio+ai/ailists.json+lang",
			chrnum, rows, target ? (s32)target->chrnum : -1, selector, player_checked ? 1 : 0, text_cat, audio,
			(s32)(s8)channel, s.ai_lists_path);
	return 1;
}

// [SECTION] sounds tied to objects, characters and pads

s32 scenarioSourceAiGraphExecuteSetObjectSoundPlaying(s8 channel, s32 tag_id, u16 volchangetimer60)
{
	const char *kind = "set_object_sound_playing";
	scenario_source_graph_state &s = S();
	if (!s_audioReady(kind, s.level_ai_set_object_sound_playing_node_count,
				"missing scenario.ai.action.set_object_sound_playing node")) {
		return 0;
	}
	s32 rows = 0;
	if (!s_objectTag(kind, tag_id, !s.ai_action_set_object_sound_playing_logged, &rows)) {
		s_aiGraphConsume(OBJECT_PLAYING_LEN);
		return 1;
	}
	prop *p = s_objectProp(tag_id);
	if (p) {
		s_tieToProp(channel, p, volchangetimer60, VOLUME_DIST2, VOLUME_DIST3, 0);
	}
	s_aiGraphConsume(OBJECT_PLAYING_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_set_object_sound_playing_logged,
			"SCENARIO.GRAPH: AI action set_object_sound_playing tag=%d object_rows=%d channel=%d timer=%u applied=%d "
			"source=%s objects=%s %s",
			tag_id, rows, (s32)channel, (unsigned)volchangetimer60, p ? 1 : 0, s.ai_lists_path, s.objects_path,
			OBJECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecutePlayRepeatingSoundFromObject(s8 channel, s32 tag_id, u16 volchangetimer60, u16 dist2,
		u16 dist3)
{
	const char *kind = "play_repeating_sound_from_object";
	scenario_source_graph_state &s = S();
	if (!s_audioReady(kind, s.level_ai_play_repeating_sound_from_object_node_count,
				"missing scenario.ai.action.play_repeating_sound_from_object node")) {
		return 0;
	}
	s32 rows = 0;
	if (!s_objectTag(kind, tag_id, !s.ai_action_play_repeating_sound_from_object_logged, &rows)) {
		s_aiGraphConsume(REPEATING_OBJECT_LEN);
		return 1;
	}
	// A timer of 0 lets the sound player choose its own.
	const s32 timer = volchangetimer60 ? (s32)volchangetimer60 : -1;
	prop *p = s_objectProp(tag_id);
	if (p) {
		s_tieToProp(channel, p, timer, dist2, dist3, PSFLAG_PERSISTENT);
	}
	s_aiGraphConsume(REPEATING_OBJECT_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_play_repeating_sound_from_object_logged,
			"SCENARIO.GRAPH: AI action play_repeating_sound_from_object tag=%d object_rows=%d channel=%d timer=%d "
			"dist2=%u dist3=%u applied=%d source=%s objects=%s %s",
			tag_id, rows, (s32)channel, timer, (unsigned)dist2, (unsigned)dist3, p ? 1 : 0, s.ai_lists_path,
			s.objects_path, OBJECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecutePlaySoundFromEntity(s8 channel, s32 entity_id, u16 volchangetimer60, u16 dist2,
		u16 dist3, s32 entity_is_chr)
{
	const char *kind = "play_sound_from_entity";
	scenario_source_graph_state &s = S();
	if (!s_audioReady(kind, s.level_ai_play_sound_from_entity_node_count,
				"missing scenario.ai.action.play_sound_from_entity node")) {
		return 0;
	}
	s32 object_rows = 0, chr_rows = 0;
	prop *p = nullptr;
	if (entity_is_chr) {
		chrdata *chr = nullptr;
		if (!s_chrRef(kind, entity_id, !s.ai_action_play_sound_from_entity_logged, &chr_rows, &chr)) {
			s_aiGraphConsume(ENTITY_LEN);
			return 1;
		}
		p = chr ? chr->prop : nullptr;
	} else {
		if (!s_objectTag(kind, entity_id, !s.ai_action_play_sound_from_entity_logged, &object_rows)) {
			s_aiGraphConsume(ENTITY_LEN);
			return 1;
		}
		p = s_objectProp(entity_id);
	}
	if (p) {
		s_tieToProp(channel, p, volchangetimer60, dist2, dist3, 0);
	}
	s_aiGraphConsume(ENTITY_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_play_sound_from_entity_logged,
			"SCENARIO.GRAPH: AI action play_sound_from_entity entity=%d object_rows=%d chr_rows=%d is_chr=%d "
			"channel=%d timer=%u dist2=%u dist3=%u applied=%d source=%s objects=%s %s",
			entity_id, object_rows, chr_rows, entity_is_chr, (s32)channel, (unsigned)volchangetimer60,
			(unsigned)dist2, (unsigned)dist3, p ? 1 : 0, s.ai_lists_path, s.objects_path, OBJECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecutePlayRepeatingSoundFromPad(s16 padnum, s16 sound)
{
	const char *kind = "play_repeating_sound_from_pad";
	scenario_source_graph_state &s = S();
	if (!s_audioReady(kind, s.level_ai_play_repeating_sound_from_pad_node_count,
				"missing scenario.ai.action.play_repeating_sound_from_pad node")) {
		return 0;
	}
	if (!s_aiGraphSourcePresent(s.pads_path)) {
		s_aiGraphRuntimeFailure(kind, "missing pads.json source");
		s_aiGraphConsume(REPEATING_PAD_LEN);
		return 1;
	}
	s32 pad_rows = 0;
	if (!s_aiGraphRequireRuntimePad(kind, padnum, &pad_rows)) {
		s_aiGraphConsume(REPEATING_PAD_LEN);
		return 1;
	}
	char file[96];
	const char *audio = s_aiGraphResolveSpeechAudioSourceId(kind, sound, "pad", file, sizeof(file));
	if (!audio) {
		s_aiGraphConsume(REPEATING_PAD_LEN);
		return 1;
	}
	if (psCreate) {
		psCreate(nullptr, nullptr, sound, padnum, -1, PSFLAG_PERSISTENT, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f,
				-1.0f, -1.0f);
	}
	s_aiGraphConsume(REPEATING_PAD_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_play_repeating_sound_from_pad_logged,
			"SCENARIO.GRAPH: AI action play_repeating_sound_from_pad pad=%d found=1 pad_rows=%d audio_id=%s source=%s "
			"pads=%s backend=graph.ai.action.audio+ai/ailists.json+pads.json",
			(s32)padnum, pad_rows, audio, s.ai_lists_path, s.pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecutePlaySoundFromProp(s32 channel, s16 audio_id, s32 volume, s32 tag_id, s16 type,
		u16 flags)
{
	// The performed contract: the handler moves past the command whatever this answers.
	const char *kind = "play_sound_from_prop";
	scenario_source_graph_state &s = S();
	const s32 node = s_inlineNode(kind, s.level_ai_play_sound_from_prop_node_count);
	if (node <= 0) {
		return node == 0 ? 0 : 1;
	}
	s32 rows = 0;
	if (!s_objectTag(kind, tag_id, !s.ai_action_play_sound_from_prop_logged, &rows)) {
		return 1;
	}
	char file[96];
	const char *audio = s_aiGraphResolveSpeechAudioSourceId(kind, audio_id, "prop", file, sizeof(file));
	if (!audio) {
		return 1;
	}
	prop *p = s_objectProp(tag_id);
	if (p && psPlayFromProp) {
		psPlayFromProp(channel, audio_id, volume, p, type, flags);
	}
	QV_AI_NOTE_ONCE(&s.ai_action_play_sound_from_prop_logged,
			"SCENARIO.GRAPH: AI action play_sound_from_prop tag=%d object_rows=%d channel=%d audio_id=%s volume=%d "
			"type=%d flags=0x%04x applied=%d source=%s objects=%s %s",
			tag_id, rows, channel, audio, volume, (s32)type, (unsigned)flags, p ? 1 : 0, s.ai_lists_path,
			s.objects_path, OBJECT_BACKEND);
	return 1;
}

// [SECTION] tracks

s32 scenarioSourceAiGraphExecutePlayTemporaryPrimaryTrack(s32 tracknum)
{
	const char *kind = "play_temporary_primary_track";
	scenario_source_graph_state &s = S();
	const s32 node = s_inlineNode(kind, s.level_ai_play_temporary_primary_track_node_count);
	if (node == 0) {
		return 0;
	}
	const char *track = node > 0 ? s_aiGraphResolveMusicCatalogId(kind, tracknum, "temporary primary track") : nullptr;
	if (!track) {
		s_aiGraphConsume(TRACK_LEN);
		return 1;
	}
	if (musicStartTemporaryPrimary) {
		musicStartTemporaryPrimary(tracknum);
	}
	s_aiGraphConsume(TRACK_LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_play_temporary_primary_track_logged,
			"SCENARIO.GRAPH: AI action play_temporary_primary_track track_id=%s source=%s "
			"backend=graph.ai.action.audio+ai/ailists.json",
			track, s.ai_lists_path);
	return 1;
}
