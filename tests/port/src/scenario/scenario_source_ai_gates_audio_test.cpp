// The gates of the AI sound channels, speech, the sounds tied to objects, characters and pads, the sound played from
// a tagged object and the temporary primary track through the character library's handlers, as a table: per gate
// the inactive graph (the legacy path), a success with its note, the refusals (no AI lists, a sound, text or track
// the catalog does not know, a tag, pad or character that is no source row) and the edges; then the node counts,
// the note once per activation and the differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <deque>
#include <stdio.h>

namespace {

using airows::End;
using airows::nobody;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::PROPLESS_CHR;
using airows::Row;
using airows::runsWith;
using aigate::SOURCE_CHR_FIRST;

// C10 runs the list in the setups below, while C11 is named inside the command bytes. Keeping them
// apart shows which of the two a gate uses.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// The lists store this number as a low byte under a high byte of 0, so it has to stay below 256.
constexpr s32 UNRESOLVED_SOUND = 222; // the audio catalog knows no id for it
// 0x0999 is 2457, which divided by 512 falls in bank 4, the same bank as the good text 0x0801
// (2049). The wrapped resolver must therefore match the whole id and not the bank.
constexpr s32 UNRESOLVED_TEXT = 0x0999; // nor the language catalog a bank for it
constexpr s32 UNRESOLVED_TRACK = 99;    // nor the music catalog a track
constexpr s32 P1 = PLAYER_CHR + 1;
constexpr u8 TRACKED_PLAYER = 242; // speaks as a plain sound and stops nothing

// These answers are file-wide and outlive a row. A setup whose gate reads one of them has to set
// it, or the row would run with the value an earlier row left.
s32 s_ChannelFree = 0;
s32 s_Volume = 0; // psGetVolume's answer
s32 s_Filtered = 0; // sndIsFiltered's answer
std::string s_LastRole;

// The constructor runs before main, so the command lists and the environment are registered before
// the first test starts. A list is a name, a command number and the bytes after it, with two-byte
// values high byte first: 0x01, 0x2c is 300. The rows further down refer to the lists by name. The
// test framework takes ownership of the environment, so nothing here deletes it.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// play_sound, assign_sound: sound (two bytes), channel
		addList("play_sound", { 0x00ce, { 0x01, 0x2c, 3 } });
		addList("play_sound_channel_ff", { 0x00ce, { 0x01, 0x2c, 0xff } });
		addList("play_sound_unresolved", { 0x00ce, { 0x00, UNRESOLVED_SOUND, 3 } });
		// 0x8001 has its top bit set and reads as -32767 when the word is taken as signed.
		addList("play_sound_negative", { 0x00ce, { 0x80, 0x01, 3 } });
		addList("assign_sound", { 0x017c, { 0x01, 0x2d, 5 } });
		addList("assign_sound_unresolved", { 0x017c, { 0x00, UNRESOLVED_SOUND, 5 } });
		addList("audio_mute_channel", { 0x00d3, { 4 } });
		addList("audio_mute_channel_ff", { 0x00d3, { 0xff } });
		addList("if_channel_free", { 0x0138, { 2, 7 } });
		addList("if_channel_free_ff", { 0x0138, { 0xff, 7 } });
		// set_object_sound_volume: channel, volume (two bytes), timer (two bytes)
		addList("set_object_sound_volume", { 0x00d1, { 6, 0x12, 0x34, 0x00, 0x3c } });
		// One list covers both readings: channel 0xff and volume 0xffff become -1, while the timer
		// 0xff00 stays 65280.
		addList("volume_negative", { 0x00d1, { 0xff, 0xff, 0xff, 0xff, 0x00 } });
		// set_object_sound_volume_by_distance: channel, distance (two bytes, unsigned, not scaled), timer
		addList("volume_by_distance", { 0x00d2, { 6, 0x03, 0xe8, 0x00, 0x1e } });
		// 0xfffe separates the two readings of a word: 65534 unsigned, -2 signed.
		addList("volume_by_distance_far", { 0x00d2, { 6, 0xff, 0xfe, 0x00, 0x1e } });
		// if_object_sound_volume_less_than: channel, value (two bytes), label
		addList("if_volume_less_than", { 0x00d4, { 6, 0x10, 0x00, 7 } });
		// speak: chr, text (two bytes), sound (two bytes), channel, subtitle colour
		addList("speak", { 0x00cd, { C11, 0x08, 0x01, 0x01, 0x2c, 3, 5 } });
		addList("speak_player", { 0x00cd, { P1, 0x08, 0x01, 0x01, 0x2c, 3, 5 } });
		// 0x8801 is the good text 0x0801 with bit 0x8000 added, so only that bit differs from
		// "speak".
		addList("speak_no_text", { 0x00cd, { C11, 0x88, 0x01, 0x01, 0x2c, 3, 5 } });
		addList("speak_tracked", { 0x00cd, { TRACKED_PLAYER, 0x08, 0x01, 0x01, 0x2c, 0xff, 5 } });
		addList("speak_tracked_no_text", { 0x00cd, { TRACKED_PLAYER, 0xff, 0xff, 0x01, 0x2c, 3, 5 } });
		addList("speak_unresolved_sound", { 0x00cd, { C11, 0x08, 0x01, 0x00, UNRESOLVED_SOUND, 3, 5 } });
		addList("speak_unresolved_text", { 0x00cd, { C11, UNRESOLVED_TEXT >> 8, UNRESOLVED_TEXT & 0xff, 0x01, 0x2c,
						   3, 5 } });
		addList("speak_legacy", { 0x00cd, { LEGACY_CHR, 0x08, 0x01, 0x01, 0x2c, 3, 5 } });
		// set_object_sound_playing: channel, tag, timer (two bytes)
		addList("object_playing", { 0x00cf, { 4, 2, 0x00, 0x3c } });
		// Tag 0 is the hovercar. The channel reads as -1 and the timer 0xff00 as 65280.
		addList("object_playing_hovercar", { 0x00cf, { 0xff, 0, 0xff, 0x00 } });
		// play_repeating_sound_from_object: channel, tag, timer, dist2, dist3 (two bytes each)
		addList("repeating_object", { 0x016b, { 4, 2, 0x00, 0x1e, 0x03, 0xe8, 0x07, 0xd0 } });
		addList("repeating_object_timer_0", { 0x016b, { 4, 2, 0x00, 0x00, 0x03, 0xe8, 0x07, 0xd0 } });
		// play_sound_from_entity: channel, entity, timer, dist2, dist3 (two bytes each), entity is a character
		addList("entity_chr", { 0x0179, { 5, C11, 0x00, 0x1e, 0x03, 0xe8, 0x07, 0xd0, 1 } });
		addList("entity_object", { 0x0179, { 5, 2, 0x00, 0x1e, 0x03, 0xe8, 0x07, 0xd0, 0 } });
		addList("entity_legacy_chr", { 0x0179, { 5, LEGACY_CHR, 0x00, 0x1e, 0x03, 0xe8, 0x07, 0xd0, 1 } });
		// The last byte is 2 and not 1, to show that a value other than 0 or 1 also selects a
		// character.
		addList("entity_propless_chr", { 0x0179, { 5, PROPLESS_CHR, 0x00, 0x1e, 0x03, 0xe8, 0x07, 0xd0, 2 } });
		// play_repeating_sound_from_pad: an unread byte, pad (two bytes), sound (two bytes)
		addList("repeating_pad", { 0x00d0, { 0xee, 0x00, 3, 0x01, 0x2c } });
		addList("repeating_pad_outside", { 0x00d0, { 0, 0x00, 12, 0x01, 0x2c } });
		addList("repeating_pad_unresolved", { 0x00d0, { 0, 0x00, 3, 0x00, UNRESOLVED_SOUND } });
		// play_sound_from_prop: channel, tag, sound (two bytes), volume (two bytes), type, an unread byte, flags
		addList("from_prop", { 0x01d9, { 2, 2, 0x01, 0x2c, 0x10, 0x00, 9, 0xee, 0x02 } });
		// The volume, type and flag bytes are filled with ones and the channel is 0xfe, so that
		// each field shows whether its sign is kept.
		addList("from_prop_signed", { 0x01d9, { 0xfe, 2, 0x01, 0x2c, 0xff, 0xff, 0xff, 0, 0xff } });
		addList("from_prop_unresolved", { 0x01d9, { 2, 2, 0x00, UNRESOLVED_SOUND, 0x10, 0x00, 9, 0, 0x02 } });
		// play_temporary_primary_track: track
		addList("primary_track", { 0x01da, { 5 } });
		addList("primary_track_unresolved", { 0x01da, { UNRESOLVED_TRACK } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";
const std::string BACKEND = " source={ai} backend=graph.ai.action.audio+ai/ailists.json";

// Builds the note for the actions whose backend is the audio one alone. Speech and the sounds tied
// to objects have a longer backend text and put their notes together separately.
std::string action(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " " + fields + BACKEND;
}

// This serves if_channel_free only; the volume condition's rows write their note out in full.
std::string condition(const std::string &fields)
{
	return "SCENARIO.GRAPH: AI condition if_channel_free " + fields + BACKEND;
}

// The expected record of a sound played from no prop and with flags 0. The two commands using it
// differ in the middle values: play_sound passes volume 0 and type 0, assign_sound passes -1 and
// 11.
std::string play(s32 channel, s32 sound, s32 volflag, s32 type)
{
	return "psPlayFromProp(" + std::to_string(channel) + "," + std::to_string(sound) + "," + std::to_string(volflag)
			+ ",null," + std::to_string(type) + ",0)";
}

/* C10 runs with the channel at this volume. */
airows::Setup volume(s32 current)
{
	// The value is captured by copy because the setup runs later, when the row is run and this
	// function has long returned.
	return runsWith(C10, [=](aigate::World &, chrdata *) { s_Volume = current; });
}

// The expected record of a volume change: no pad (-1), no prop, distances 2500 and 3000 and flags
// 0. Only the channel, volume and timer vary between the rows.
std::string modify(s32 channel, s32 vol, s32 timer)
{
	return "psModify(" + std::to_string(channel) + "," + std::to_string(vol) + ",-1,null," + std::to_string(timer)
			+ ",2500,3000,0)";
}

/* The world's objects as the setup marks its tagged ones; the legacy tag look-up asks for the mark. */
void markTagged(aigate::World &w)
{
	for (defaultobj *o : w.objects) {
		o->hidden |= OBJHFLAG_TAGGED;
	}
}

/* C10 runs, the sound player answers free as set; noAiLists clears the AI lists source. */
airows::Setup audio(s32 channelFree = 0, bool noAiLists = false)
{
	// The tags are marked even for gates that use none, so that the same setup serves the object
	// rows, including the inactive ones.
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		markTagged(w);
		s_ChannelFree = channelFree;
		if (noAiLists) {
			// An empty path is how a source counts as absent. The rest of the graph state stays as
			// it was, so only this check can fail.
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	});
}

// A row holds its name, the list, the setup, the expected calls, where the command ends, the note,
// the failure reasons, and true when the graph is inactive. Many cases come as a pair, active and
// inactive, with the same calls in both: the graph must not change what the player hears.
std::vector<Row> soundRows()
{
	std::vector<Row> r;
	r.push_back({ "play_sound", "play_sound", audio(), { play(3, 300, 0, 0) }, End::Consumed,
			action("play_sound", "channel=3 audio_id=fake:sound_300"), {} });
	r.push_back({ "play_sound: inactive", "play_sound", audio(), { play(3, 300, 0, 0) }, End::Consumed, "", {}, true });
	// Byte 0xff has to reach the player as -1; read as unsigned it would be channel 255.
	r.push_back({ "play_sound: the channel byte is signed", "play_sound_channel_ff", audio(), { play(-1, 300, 0, 0) },
			End::Consumed, action("play_sound", "channel=-1 audio_id=fake:sound_300"), {} });
	// 0x8001 is 32769, less 65536 gives -32767. The catalog is asked with the signed number too,
	// as the id in the note shows.
	r.push_back({ "play_sound: the sound word is signed", "play_sound_negative", audio(), { play(3, -32767, 0, 0) },
			End::Consumed, action("play_sound", "channel=3 audio_id=fake:sound_-32767"), {} });
	r.push_back({ "play_sound: a list without a running character plays too", "play_sound", nobody(),
			{ play(3, 300, 0, 0) }, End::Consumed, "-", {} });
	// A refusal still consumes the command, so the script goes on to the next one instead of
	// stopping here.
	r.push_back({ "play_sound: an unresolved sound plays nothing and is consumed", "play_sound_unresolved", audio(),
			{}, End::Consumed, "", { "unresolved sound audio catalog id for runtime audio 222" } });
	// The legacy path does not ask the catalog, so here sound 222 is played. This difference is
	// intended and keeps the list out of the comparison with legacy.
	r.push_back({ "play_sound: an unresolved sound, inactive", "play_sound_unresolved", audio(),
			{ play(3, UNRESOLVED_SOUND, 0, 0) }, End::Consumed, "", {}, true });
	// A missing AI lists source is not fatal to the family's check: reported, and the gate goes on.
	r.push_back({ "play_sound: no AI lists is reported and plays", "play_sound", audio(0, true), { play(3, 300, 0, 0) },
			End::Consumed, "-", { NO_AI } });
	r.push_back({ "assign_sound", "assign_sound", audio(), { play(5, 301, -1, 11) }, End::Consumed,
			action("assign_sound", "channel=5 audio_id=fake:sound_301"), {} });
	r.push_back({ "assign_sound: inactive", "assign_sound", audio(), { play(5, 301, -1, 11) }, End::Consumed, "", {},
			true });
	// The reason says "assigned" where play_sound says "sound": both use one resolver and differ
	// in the role they pass.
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
	// End::Taken means that the script went to label 7, End::Consumed that it went on after the
	// command. The channel answer comes from audio(1) or audio(0).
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
	// The failed source check does not replace the test: the channel is still asked, and its
	// answer still decides the branch.
	r.push_back({ "if_channel_free: no AI lists is reported and still tests", "if_channel_free", audio(1, true),
			{ "psIsChannelFree(2)" }, End::Taken, "-", { NO_AI } });
	return r;
}

std::vector<Row> volumeRows()
{
	std::vector<Row> r;
	// 0x1234 is 4660 and 0x003c is 60. The record and the note both carry these decoded numbers.
	r.push_back({ "set_object_sound_volume", "set_object_sound_volume", audio(), { modify(6, 0x1234, 60) },
			End::Consumed, action("set_object_sound_volume", "channel=6 volume=4660 timer=60"), {} });
	r.push_back({ "set_object_sound_volume: inactive", "set_object_sound_volume", audio(), { modify(6, 0x1234, 60) },
			End::Consumed, "", {}, true });
	// Bytes ff, ff ff, ff 00 give channel -1, volume -1 and timer 65280. A timer read as signed
	// would come out as -256.
	r.push_back({ "set_object_sound_volume: signed channel and volume, unsigned timer",
			"volume_negative", audio(), { modify(-1, -1, 0xff00) }, End::Consumed,
			action("set_object_sound_volume", "channel=-1 volume=-1 timer=65280"), {} });
	r.push_back({ "set_object_sound_volume: no AI lists is reported and sets", "set_object_sound_volume",
			audio(0, true), { modify(6, 0x1234, 60) }, End::Consumed, "-", { NO_AI } });
	// Two calls in a fixed order: the distance 0x03e8 (1000) is turned into a volume, then that
	// volume is set. The wrapped calculation answers 21000 whatever it is asked, so finding 21000
	// in psModify proves that the result was passed on.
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
	// The comparison is strict. Against 0x1000 (4096), a volume of 4095 branches and one of 4096
	// does not; the rows sit on both sides of that edge.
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
				// The volume is set here because this setup does not go through volume(). With 0
				// the test holds, so the row can show that the branch is still taken.
				s_Volume = 0;
				s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
			}),
			{ "psGetVolume(6)" }, End::Taken, "-", { NO_AI } });
	return r;
}

const std::string SPEAK_BACKEND = " source={ai} backend=graph.ai.action.audio+ai/ailists.json+lang";
const std::string OBJECT_BACKEND =
		" source={ai} objects={objects} backend=graph.ai.action.audio+ai/ailists.json+objects.json";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";

/* A source character's reference counts the setup's character rows (6); a player's or a selector's does not. */
std::string speakNote(s32 chr, s32 target, s32 selector, s32 checked, const std::string &text, s32 channel = 3)
{
	// C11 is the one source character the speech notes name; the others are player 1 and selector
	// 242, whose count is 0.
	const s32 rows = chr == C11 ? 6 : 0;
	return "SCENARIO.GRAPH: AI action speak chr=" + std::to_string(chr) + " chr_rows=" + std::to_string(rows)
			+ " target_chr="
			+ std::to_string(target) + " target_selector=" + std::to_string(selector) + " player_checked="
			+ std::to_string(checked) + " text_id=" + text + " audio_id=fake:sound_300 channel="
			+ std::to_string(channel) + SPEAK_BACKEND;
}

// The expected record of the speech itself: sound 300 at volume 0 with flags 512. The prop, the
// type and the channel are what the rows vary.
std::string speech(const std::string &prop, s32 type, s32 channel = 3)
{
	return "psPlayFromProp(" + std::to_string(channel) + ",300,0," + prop + "," + std::to_string(type) + ",512)";
}

const std::string STOP10 = "psStopSound(prop10,9,65535)";

// 2049 is the text 0x0801 and 5 the colour byte of the list. The wrapped subtitle call adds the
// player who was current at that moment, which is the only trace of a switch that is undone
// afterwards.
std::string subtitle(s32 player)
{
	return "hudmsgCreateAsSubtitle(text2049,6,5,1) as player " + std::to_string(player);
}

/* C10 runs; filtered, when set, makes the sound player filter the speech's sound. */
airows::Setup speaker(s32 filtered = 0)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		markTagged(w);
		s_Filtered = filtered;
	});
}

/* The main player stays current after the command. */
void mainPlayerCurrent(aigate::World &)
{
	// The speech may make another player current while it shows the subtitle. If that were not
	// undone, what runs after the command would act for the wrong player.
	EXPECT_EQ(g_Vars.currentplayernum, 0);
}

std::vector<Row> speakRows()
{
	std::vector<Row> r;
	// The order is stop, play, subtitle. The command names C11, yet the sound is stopped and
	// played at prop10, the prop of the character that runs the list; C11 appears as the target in
	// the note.
	r.push_back({ "speak", "speak", speaker(), { STOP10, speech("prop10", 9), subtitle(0) }, End::Consumed,
			speakNote(C11, C11, 0, 0, "fake:lang_4"), {}, false, mainPlayerCurrent });
	r.push_back({ "speak: inactive", "speak", speaker(), { STOP10, speech("prop10", 9), subtitle(0) }, End::Consumed,
			"", {}, true });
	// The named character is a player, so player_checked is 1 and the subtitle is made as player
	// 1. The sound still comes from prop10.
	r.push_back({ "speak: a player character speaks as that player, and the main player is current again",
			"speak_player", speaker(), { STOP10, speech("prop10", 9), subtitle(1) }, End::Consumed,
			speakNote(P1, P1, 0, 1, "fake:lang_4"), {}, false, mainPlayerCurrent });
	r.push_back({ "speak: a player character, inactive", "speak_player", speaker(),
			{ STOP10, speech("prop10", 9), subtitle(1) }, End::Consumed, "", {}, true, mainPlayerCurrent });
	// Without a text the old speech is not stopped either, so stop and subtitle both disappear and
	// only the sound is left.
	r.push_back({ "speak: text bit 0x8000 shows no subtitle and stops nothing", "speak_no_text", speaker(),
			{ speech("prop10", 9) }, End::Consumed, speakNote(C11, C11, 0, 0, "none"), {} });
	r.push_back({ "speak: text bit 0x8000, inactive", "speak_no_text", speaker(), { speech("prop10", 9) },
			End::Consumed, "", {}, true });
	// 242 names the tracked player (the main one here): the speech is the main player's.
	r.push_back({ "speak: chrnum 242 plays with type 0 and stops nothing", "speak_tracked", speaker(),
			{ speech("prop10", 0, -1), subtitle(0) }, End::Consumed,
			speakNote(TRACKED_PLAYER, PLAYER_CHR, 1, 1, "fake:lang_4", -1), {} });
	// Both paths give type 0 instead of 9 and leave out the stop, although this list has a text
	// and shows its subtitle.
	r.push_back({ "speak: chrnum 242, inactive", "speak_tracked", speaker(), { speech("prop10", 0, -1), subtitle(0) },
			End::Consumed, "", {}, true });
	// The text bytes ff ff have bit 0x8000 set, so this joins the two exceptions: no stop because
	// of 242, and no subtitle because there is no text.
	r.push_back({ "speak: chrnum 242 without a text", "speak_tracked_no_text", speaker(), { speech("prop10", 0) },
			End::Consumed, speakNote(TRACKED_PLAYER, PLAYER_CHR, 1, 1, "none"), {} });
	// The filter affects the subtitle alone: the earlier speech is stopped and the new one is
	// played as usual.
	r.push_back({ "speak: a filtered sound plays with no subtitle", "speak", speaker(1),
			{ STOP10, speech("prop10", 9) }, End::Consumed, "-", {} });
	r.push_back({ "speak: a filtered sound, inactive", "speak", speaker(1), { STOP10, speech("prop10", 9) },
			End::Consumed, "", {}, true });
	// The catalog is asked before anything is touched. An empty call list means that the earlier
	// speech was not stopped for a sound that then never came.
	r.push_back({ "speak: an unresolved sound plays nothing", "speak_unresolved_sound", speaker(), {},
			End::Consumed, "", { "unresolved speech audio catalog id for runtime audio 222" } });
	// The sound of this list resolves, but an unresolved text is enough to hold back the whole
	// speech, the sound included.
	r.push_back({ "speak: an unresolved text plays nothing", "speak_unresolved_text", speaker(), {}, End::Consumed,
			"", { "unresolved speech text language catalog id for text 2457" } });
	// The character reference is checked before the speech as well, so neither a stop nor a sound
	// is recorded.
	r.push_back({ "speak: a legacy character plays nothing", "speak_legacy", speaker(), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// A player character no player slot holds has no player to speak as: refused before anyone is made current. The
	// legacy path speaks as the current player.
	r.push_back({ "speak: a player character in no player slot plays nothing", "speak_player",
			runsWith(C10, [](aigate::World &w, chrdata *) {
				markTagged(w);
				// Only the slot is emptied; the character keeps its number. The look-up of its
				// player then finds slot -1, which the expected reason quotes.
				g_Vars.players[1] = nullptr;
			}),
			{}, End::Consumed, "", { "player slot -1 is outside runtime player table" }, false, mainPlayerCurrent });
	// The legacy path has no such refusal: it stops, plays and shows the subtitle as player 0, who
	// was current all along.
	r.push_back({ "speak: a player character in no player slot, inactive, speaks as the current player",
			"speak_player", runsWith(C10, [](aigate::World &w, chrdata *) {
				markTagged(w);
				g_Vars.players[1] = nullptr;
			}),
			{ STOP10, speech("prop10", 9), subtitle(0) }, End::Consumed, "", {}, true, mainPlayerCurrent });
	r.push_back({ "speak: no AI lists is reported and speaks", "speak", runsWith(C10, [](aigate::World &, chrdata *) {
				// This setup does not use speaker(), so it clears the filter itself; a value left
				// by an earlier row would take the subtitle away.
				s_Filtered = 0;
				s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
			}),
			{ STOP10, speech("prop10", 9), subtitle(0) }, End::Consumed, "-", { NO_AI } });
	// A vehicle's list: no prop to stop or to play from; the legacy path plays nothing at all.
	r.push_back({ "speak: a list without a running character stops nothing and plays from no prop", "speak",
			nobody(), { speech("null", 9), subtitle(0) }, End::Consumed, speakNote(C11, C11, 0, 0, "fake:lang_4"),
			{} });
	r.push_back({ "speak: a list without a running character, inactive", "speak", nobody(), {}, End::Consumed, "", {},
			true });
	return r;
}

// The expected record of tying a channel to a prop. Volume and pad are -1 and the prop is given,
// the reverse of `modify`, which gives a volume and no prop.
std::string tie(const std::string &prop, s32 channel, s32 timer, s32 dist2, s32 dist3, s32 flags)
{
	return "psModify(" + std::to_string(channel) + ",-1,-1," + prop + "," + std::to_string(timer) + ","
			+ std::to_string(dist2) + "," + std::to_string(dist3) + "," + std::to_string(flags) + ")";
}

/* C10 runs, and object0 (tag 2) has no prop. */
airows::Setup noObjectProp()
{
	return runsWith(C10, [](aigate::World &w, chrdata *) {
		markTagged(w);
		// The tag still leads to an object, only without a prop. The gates accept this and write
		// applied=0.
		w.objects[2]->prop = nullptr;
	});
}

/* C10 runs, and tag 2 names no object. */
airows::Setup tagWithoutObject()
{
	return runsWith(C10, [](aigate::World &w, chrdata *) {
		markTagged(w);
		// Here the tag itself leads nowhere, which the gates refuse with a reason. Keep it apart
		// from noObjectProp, where the object exists.
		w.tagPtrs[2]->obj = nullptr;
	});
}

/* C10 runs without the objects source. */
airows::Setup noObjects()
{
	return runsWith(C10, [](aigate::World &w, chrdata *) {
		markTagged(w);
		s_ActiveScenarioGraphs.objects_path[0] = '\0';
	});
}

const std::string TAG_NO_ROW = "runtime setup object tag 2 does not point at a source row";

std::vector<Row> tiedRows()
{
	std::vector<Row> r;
	// The text stops before the result, so that the rows can add applied=1 or applied=0 to the
	// same beginning.
	const std::string playing =
			"SCENARIO.GRAPH: AI action set_object_sound_playing tag=2 object_rows=11 channel=4 timer=60 ";
	// The command carries no distances, so 2500 and 3000 are the gate's own, and the flags are 0.
	r.push_back({ "set_object_sound_playing", "object_playing", audio(), { tie("object0_prop", 4, 60, 2500, 3000, 0) },
			End::Consumed, playing + "applied=1" + OBJECT_BACKEND, {} });
	r.push_back({ "set_object_sound_playing: inactive", "object_playing", audio(),
			{ tie("object0_prop", 4, 60, 2500, 3000, 0) }, End::Consumed, "", {}, true });
	r.push_back({ "set_object_sound_playing: signed channel, unsigned timer", "object_playing_hovercar", audio(),
			{ tie("hovercar_prop", -1, 65280, 2500, 3000, 0) }, End::Consumed,
			"SCENARIO.GRAPH: AI action set_object_sound_playing tag=0 object_rows=11 channel=-1 timer=65280 applied=1"
					+ OBJECT_BACKEND, {} });
	// No prop is an outcome and not a failure: nothing is tied, no reason is logged, and the note
	// is still written with applied=0.
	r.push_back({ "set_object_sound_playing: an object without a prop is consumed", "object_playing", noObjectProp(),
			{}, End::Consumed, playing + "applied=0" + OBJECT_BACKEND, {} });
	// A refusal writes a reason and no note, and makes no call, but the script still moves past
	// the command.
	r.push_back({ "set_object_sound_playing: a tag of no object is refused", "object_playing", tagWithoutObject(), {},
			End::Consumed, "", { TAG_NO_ROW } });
	r.push_back({ "set_object_sound_playing: no objects source is refused", "object_playing", noObjects(), {},
			End::Consumed, "", { "missing objects.json source" } });
	const std::string repeating =
			"SCENARIO.GRAPH: AI action play_repeating_sound_from_object tag=2 object_rows=11 channel=4 ";
	// The distances come from the command here: 0x03e8 is 1000 and 0x07d0 is 2000. The flags are
	// 2, where set_object_sound_playing passes 0.
	r.push_back({ "play_repeating_sound_from_object", "repeating_object", audio(),
			{ tie("object0_prop", 4, 30, 1000, 2000, 2) }, End::Consumed,
			repeating + "timer=30 dist2=1000 dist3=2000 applied=1" + OBJECT_BACKEND, {} });
	r.push_back({ "play_repeating_sound_from_object: inactive", "repeating_object", audio(),
			{ tie("object0_prop", 4, 30, 1000, 2000, 2) }, End::Consumed, "", {}, true });
	// A timer of 0 is replaced by -1 before it is passed on, and the note shows the replaced
	// value.
	r.push_back({ "play_repeating_sound_from_object: timer 0 passes -1", "repeating_object_timer_0", audio(),
			{ tie("object0_prop", 4, -1, 1000, 2000, 2) }, End::Consumed,
			repeating + "timer=-1 dist2=1000 dist3=2000 applied=1" + OBJECT_BACKEND, {} });
	r.push_back({ "play_repeating_sound_from_object: timer 0, inactive", "repeating_object_timer_0", audio(),
			{ tie("object0_prop", 4, -1, 1000, 2000, 2) }, End::Consumed, "", {}, true });
	r.push_back({ "play_repeating_sound_from_object: an object without a prop", "repeating_object", noObjectProp(),
			{}, End::Consumed, repeating + "timer=30 dist2=1000 dist3=2000 applied=0" + OBJECT_BACKEND, {} });
	r.push_back({ "play_repeating_sound_from_object: a tag of no object is refused", "repeating_object",
			tagWithoutObject(), {}, End::Consumed, "", { TAG_NO_ROW } });
	const std::string entity = " timer=30 dist2=1000 dist3=2000 ";
	// The same byte is a character number or an object tag, depending on the last byte. Only the
	// table that was used is counted in the note: 6 character rows and 0 object rows here, the
	// other way round for an object.
	r.push_back({ "play_sound_from_entity: a character", "entity_chr", audio(), { tie("prop11", 5, 30, 1000, 2000, 0) },
			End::Consumed,
			"SCENARIO.GRAPH: AI action play_sound_from_entity entity=11 object_rows=0 chr_rows=6 is_chr=1 channel=5"
					+ entity + "applied=1" + OBJECT_BACKEND, {} });
	r.push_back({ "play_sound_from_entity: a character, inactive", "entity_chr", audio(),
			{ tie("prop11", 5, 30, 1000, 2000, 0) }, End::Consumed, "", {}, true });
	r.push_back({ "play_sound_from_entity: an object", "entity_object", audio(),
			{ tie("object0_prop", 5, 30, 1000, 2000, 0) }, End::Consumed,
			"SCENARIO.GRAPH: AI action play_sound_from_entity entity=2 object_rows=11 chr_rows=0 is_chr=0 channel=5"
					+ entity + "applied=1" + OBJECT_BACKEND, {} });
	r.push_back({ "play_sound_from_entity: an object, inactive", "entity_object", audio(),
			{ tie("object0_prop", 5, 30, 1000, 2000, 0) }, End::Consumed, "", {}, true });
	// The note keeps the raw selector, is_chr=2. The character has a source row but no prop, so
	// nothing is tied and applied is 0.
	r.push_back({ "play_sound_from_entity: a character without a prop is consumed", "entity_propless_chr", audio(),
			{}, End::Consumed,
			"SCENARIO.GRAPH: AI action play_sound_from_entity entity=102 object_rows=0 chr_rows=6 is_chr=2 channel=5"
					+ entity + "applied=0" + OBJECT_BACKEND, {} });
	r.push_back({ "play_sound_from_entity: a legacy character is refused", "entity_legacy_chr", audio(), {},
			End::Consumed, "", { LEGACY_REF } });
	r.push_back({ "play_sound_from_entity: a tag of no object is refused", "entity_object", tagWithoutObject(), {},
			End::Consumed, "", { TAG_NO_ROW } });
	// The sound is created at pad 3 with no prop. The command's first byte, 0xee, appears nowhere
	// in the record.
	const std::string create = "psCreate(null,300,3,-1,2,0,0,-1,-1,-1)";
	r.push_back({ "play_repeating_sound_from_pad", "repeating_pad", audio(), { create }, End::Consumed,
			"SCENARIO.GRAPH: AI action play_repeating_sound_from_pad pad=3 found=1 pad_rows=12 audio_id=fake:sound_300 "
			"source={ai} pads={pads} backend=graph.ai.action.audio+ai/ailists.json+pads.json", {} });
	r.push_back({ "play_repeating_sound_from_pad: inactive", "repeating_pad", audio(), { create }, End::Consumed, "",
			{}, true });
	// The table has 12 pads, so 12 is the first id past its end.
	r.push_back({ "play_repeating_sound_from_pad: a pad outside the table is refused", "repeating_pad_outside",
			audio(), {}, End::Consumed, "", { "missing runtime pad id 12 (pad rows=12)" } });
	// No tags are marked because this command names a pad and not an object.
	r.push_back({ "play_repeating_sound_from_pad: no pads source is refused", "repeating_pad",
			runsWith(C10, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.pads_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing pads.json source" } });
	r.push_back({ "play_repeating_sound_from_pad: an unresolved sound is refused", "repeating_pad_unresolved",
			audio(), {}, End::Consumed, "", { "unresolved pad audio catalog id for runtime audio 222" } });
	return r;
}

std::vector<Row> propAndTrackRows()
{
	std::vector<Row> r;
	const std::string note = "SCENARIO.GRAPH: AI action play_sound_from_prop tag=2 object_rows=11 channel=2 "
							 "audio_id=fake:sound_300 volume=4096 type=9 flags=0x0202 ";
	// The command's flag byte 0x02 is joined with 0x0200, giving 0x0202, which the record shows as
	// 514.
	r.push_back({ "play_sound_from_prop: byte 10 of 0x02 passes the flags 0x0202", "from_prop", audio(),
			{ "psPlayFromProp(2,300,4096,object0_prop,9,514)" }, End::Consumed, note + "applied=1" + OBJECT_BACKEND,
			{} });
	r.push_back({ "play_sound_from_prop: inactive", "from_prop", audio(),
			{ "psPlayFromProp(2,300,4096,object0_prop,9,514)" }, End::Consumed, "", {}, true });
	// Only the channel keeps its sign here, 0xfe becoming -2; volume and type arrive as 65535 and
	// 255. The flag byte 0xff is widened with its sign and gives 0xffff, where an unsigned byte
	// joined with 0x0200 would give 0x02ff.
	r.push_back({ "play_sound_from_prop: a signed channel, volume and type bytes as the handler reads them",
			"from_prop_signed", audio(), { "psPlayFromProp(-2,300,65535,object0_prop,255,65535)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action play_sound_from_prop tag=2 object_rows=11 channel=-2 audio_id=fake:sound_300 "
			"volume=65535 type=255 flags=0xffff applied=1" + OBJECT_BACKEND, {} });
	// The legacy path plays from the object's prop without looking whether it has one.
	r.push_back({ "play_sound_from_prop: an object without a prop plays nothing", "from_prop", noObjectProp(), {},
			End::Consumed, note + "applied=0" + OBJECT_BACKEND, {} });
	// The two paths differ for this case, so "from_prop" must stay out of the comparison with
	// legacy that uses noObjectProp.
	r.push_back({ "play_sound_from_prop: an object without a prop, inactive, plays from no prop", "from_prop",
			noObjectProp(), { "psPlayFromProp(2,300,4096,null,9,514)" }, End::Consumed, "", {}, true });
	r.push_back({ "play_sound_from_prop: an unresolved sound plays nothing", "from_prop_unresolved", audio(), {},
			End::Consumed, "", { "unresolved prop audio catalog id for runtime audio 222" } });
	r.push_back({ "play_sound_from_prop: a tag of no object is refused", "from_prop", tagWithoutObject(), {},
			End::Consumed, "", { TAG_NO_ROW } });
	// The inline node check refuses: nothing plays, the handler still moves past the command.
	r.push_back({ "play_sound_from_prop: no AI lists is refused", "from_prop", audio(0, true), {}, End::Consumed, "",
			{ NO_AI } });
	// The track byte 5 goes to the music player unchanged, while the note carries the catalog id.
	r.push_back({ "play_temporary_primary_track", "primary_track", audio(), { "musicStartTemporaryPrimary(5)" },
			End::Consumed,
			"SCENARIO.GRAPH: AI action play_temporary_primary_track track_id=fake:track_5" + BACKEND, {} });
	r.push_back({ "play_temporary_primary_track: inactive", "primary_track", audio(),
			{ "musicStartTemporaryPrimary(5)" }, End::Consumed, "", {}, true });
	r.push_back({ "play_temporary_primary_track: an unresolved track plays nothing", "primary_track_unresolved",
			audio(), {}, End::Consumed, "",
			{ "unresolved temporary primary track music catalog id for runtime track 99" } });
	// Unlike play_sound, which reports the same reason and plays on, this gate starts nothing.
	r.push_back({ "play_temporary_primary_track: no AI lists is refused", "primary_track", audio(0, true), {},
			End::Consumed, "", { NO_AI } });
	return r;
}

} // namespace

// The text and music catalogs as the rows set them: every text has a bank and every track an id but one.
extern "C" const char *__wrap_s_aiGraphResolveLangTextCatalogId(const char *action, s32 text_id, const char *role)
{
	// The caller gets a pointer into the stored string. A deque does not move its elements when
	// one is added at the end, so ids handed out earlier stay valid; a vector could move them.
	static std::deque<std::string> ids;
	if (text_id < 0) {
		return "none";
	}
	if (text_id == UNRESOLVED_TEXT) {
		// The reason goes through the graph's own failure report, so a row finds it in the log
		// like a reason from a real resolver.
		s_aiGraphRuntimeFailuref(action, 128, "unresolved %s language catalog id for text %d", role, text_id);
		return nullptr;
	}
	// The id holds the bank alone: 2049 / 512 is 4, hence "fake:lang_4" in the speech notes.
	ids.push_back("fake:lang_" + std::to_string(text_id / 512));
	return ids.back().c_str();
}

extern "C" const char *__wrap_s_aiGraphResolveMusicCatalogId(const char *action, s32 tracknum, const char *role)
{
	// Kept in a deque for the same reason as the language ids: the returned pointers must outlive
	// later calls.
	static std::deque<std::string> ids;
	if (tracknum == UNRESOLVED_TRACK) {
		s_aiGraphRuntimeFailuref(action, 128, "unresolved %s music catalog id for runtime track %d", role, tracknum);
		return nullptr;
	}
	ids.push_back("fake:track_" + std::to_string(tracknum));
	return ids.back().c_str();
}

// The subtitle, the sound filter and the temporary primary track; a subtitle records the player that was current.
extern "C" void __wrap_hudmsgCreateAsSubtitle(const char *text, s32 type, u8 colourindex, s32 audiochannelnum)
{
	// The current player is read at the moment of the call. Reading it after the command would
	// find the main player restored and miss whom the subtitle was made for.
	QV_GATE_CALL(std::string("hudmsgCreateAsSubtitle(") + (text ? text : "null") + "," + std::to_string(type) + ","
			+ std::to_string(colourindex) + "," + std::to_string(audiochannelnum) + ") as player "
			+ std::to_string(g_Vars.currentplayernum));
}

extern "C" s32 __wrap_sndIsFiltered(s32 audio_id)
{
	(void)audio_id;
	// The question is answered but not recorded, so the expected call lists do not mention the
	// filter.
	return s_Filtered;
}

extern "C" void __wrap_musicStartTemporaryPrimary(s32 tracknum)
{
	QV_GATE_CALL("musicStartTemporaryPrimary(" + std::to_string(tracknum) + ")");
}

// The sound catalog as the rows set it: every sound has an id but one (the link wraps the resolver).
extern "C" const char *__wrap_s_aiGraphResolveSpeechAudioSourceId(const char *action, s32 audio_id, const char *role,
		char *out_text, size_t out_size)
{
	static std::deque<std::string> ids;
	(void)out_text;
	(void)out_size;
	// The role is stored before the sound is judged, so it is known for a refused sound as well.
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
	// The answer is chosen by the row's setup, so one list can be run both as free and as busy.
	return s_ChannelFree;
}

extern "C" void __wrap_psModify(s32 channelnum, s32 vol, s16 padnum, struct prop *prop, s32 fadetime60, s32 dist2,
		s32 dist3, u16 flags)
{
	// The prop is written by name and not by address, so the expected text is the same in each
	// run.
	QV_GATE_CALL("psModify(" + std::to_string(channelnum) + "," + std::to_string(vol) + "," + std::to_string(padnum)
			+ "," + aigate::name(prop) + "," + std::to_string(fadetime60) + "," + std::to_string(dist2) + ","
			+ std::to_string(dist3) + "," + std::to_string(flags) + ")");
}

extern "C" s32 __wrap_psCalculateVolumeFromDistance(f32 dist, f32 dist1, f32 dist2, f32 dist3, s32 fullvol)
{
	char text[128];
	// Two decimals are enough for the whole numbers passed here and give a fixed text to compare.
	// The output is limited to the buffer's size.
	snprintf(text, sizeof(text), "psCalculateVolumeFromDistance(%.2f,%.2f,%.2f,%.2f,%d)", dist, dist1, dist2, dist3,
			fullvol);
	QV_GATE_CALL(std::string(text));
	// A fixed answer, independent of the distance, so that the rows test the passing on of the
	// volume and not the calculation.
	return 21000;
}

extern "C" s32 __wrap_psGetVolume(s32 channelnum)
{
	QV_GATE_CALL("psGetVolume(" + std::to_string(channelnum) + ")");
	return s_Volume;
}

// A row's list is run through its command handler while the wrapped services above record what
// they are asked; the record, the end offset, the note and the reasons are then compared with the
// row. `calls` returns a copy, which a later reset of the record does not change.
class ScenarioAiAudioGates : public airows::RowTest {
protected:
	std::vector<std::string> calls() { return aigate::fakes().calls; }
};

/* The rows once every gate's note is written: the gates then settle a passing check inline, so each row must
 * make the same calls, end at the same offset and report the same refusals, and write no note. */
std::vector<Row> withNotesWritten(std::vector<Row> rows)
{
	for (Row &r : rows) {
		// The old setup is copied out before the member is replaced. If the new function called
		// r.setup itself, it would call itself without end.
		const airows::Setup setup = r.setup;
		r.setup = [setup](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
			setup(w, chr, hovercar);
			scenario_source_graph_state &s = s_ActiveScenarioGraphs;
			// The flags are set after the row's own setup, so that it cannot undo them. A gate
			// added to the rows needs its flag here as well, or it would still write a note where
			// this variant expects none.
			for (s32 *logged : { &s.ai_action_play_sound_logged, &s.ai_action_assign_sound_logged,
					     &s.ai_action_audio_mute_channel_logged, &s.ai_condition_if_channel_free_logged,
					     &s.ai_action_set_object_sound_volume_logged,
					     &s.ai_action_set_object_sound_volume_by_distance_logged,
					     &s.ai_condition_if_object_sound_volume_less_than_logged, &s.ai_action_speak_logged,
					     &s.ai_action_set_object_sound_playing_logged,
					     &s.ai_action_play_repeating_sound_from_object_logged,
					     &s.ai_action_play_sound_from_entity_logged,
					     &s.ai_action_play_repeating_sound_from_pad_logged, &s.ai_action_play_sound_from_prop_logged,
					     &s.ai_action_play_temporary_primary_track_logged }) {
				*logged = 1;
			}
		};
		// Rows that expected a note now expect none; their calls, end and reasons stay as they
		// were.
		r.note = "";
	}
	return rows;
}

TEST_F(ScenarioAiAudioGates, EveryRowAnswersTheSameOnceTheNotesAreWritten)
{
	// The row tables are the same ones the plain tests use, so a row added there is checked in
	// this variant too.
	for (const auto &rows : { soundRows(), channelRows(), volumeRows(), speakRows(), tiedRows(), propAndTrackRows() }) {
		runRows(withNotesWritten(rows));
	}
}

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

// Both gates ask one resolver, so the role is what tells their questions apart. It is checked
// directly after each run because the next one overwrites it.
TEST_F(ScenarioAiAudioGates, EachSoundIsAskedOfTheCatalogInItsRole)
{
	runRow({ "play_sound", "play_sound", audio(), { play(3, 300, 0, 0) }, End::Consumed, "-", {} });
	EXPECT_EQ(s_LastRole, "sound");
	runRow({ "assign_sound", "assign_sound", audio(), { play(5, 301, -1, 11) }, End::Consumed, "-", {} });
	EXPECT_EQ(s_LastRole, "assigned");
}

TEST_F(ScenarioAiAudioGates, TheNoteIsWrittenOncePerActivation)
{
	// The channel answer is set by hand because no audio() setup is passed here.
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
	// These gates need no extra check after the run, so the watch and the check it returns both do
	// nothing.
	const Watch none = [] { return [] {}; };
	// The check wants exactly one node. A count of 2 is reported in the same words as 0, so both
	// sides of 1 are tried.
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, audio(), none);
		// The conditions are run apart from the actions, with answers that make them branch: a
		// free channel here, and below a volume of 0, which is less than 4096.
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
	// The lists with an unresolved sound are left out: there the graph plays nothing while the
	// legacy path plays, so the two cannot match.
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
	// The values lie just below, at and just above the compared 0x1000. The -1 would show a
	// difference if one path compared signed and the other unsigned.
	for (s32 current : { 0x0fff, 0x1000, 0x1001, -1 }) {
		expectSameAsLegacyBy("if_volume_less_than", volume(current), { [this] { return calls(); } });
	}
}

TEST_F(ScenarioAiAudioGates, SpeakRows)
{
	runRows(speakRows());
}

TEST_F(ScenarioAiAudioGates, TiedSoundRows)
{
	runRows(tiedRows());
}

TEST_F(ScenarioAiAudioGates, PropSoundAndTrackRows)
{
	runRows(propAndTrackRows());
}

TEST_F(ScenarioAiAudioGates, TheSpeechThePadSoundAndThePropSoundAreAskedOfTheCatalogInTheirRoles)
{
	const std::pair<const char *, const char *> cases[] = { { "speak", "speech" }, { "repeating_pad", "pad" },
		{ "from_prop", "prop" } };
	for (const auto &c : cases) {
		// A new world per list gives the three commands the same starting state.
		freshWorld();
		// Clearing the role first means that a gate which never asks the catalog fails, instead of
		// passing on the role of the list before it.
		s_LastRole.clear();
		runHandler(c.first, world.chr(C10), nullptr);
		EXPECT_EQ(s_LastRole, c.second) << c.first;
	}
}

TEST_F(ScenarioAiAudioGates, TheNewNotesAreWrittenOncePerActivation)
{
	// No speaker() setup is used, so the filter that an earlier test may have left on is switched
	// off here.
	s_Filtered = 0;
	expectNoteOncePerActivation({ { "speak", C10, C11, "SCENARIO.GRAPH: AI action speak " },
					    { "object_playing", C10, C11, "SCENARIO.GRAPH: AI action set_object_sound_playing " },
					    { "repeating_object", C10, C11,
						    "SCENARIO.GRAPH: AI action play_repeating_sound_from_object " },
					    { "entity_chr", C10, C11, "SCENARIO.GRAPH: AI action play_sound_from_entity " },
					    { "repeating_pad", C10, C11, "SCENARIO.GRAPH: AI action play_repeating_sound_from_pad " },
					    { "from_prop", C10, C11, "SCENARIO.GRAPH: AI action play_sound_from_prop " },
					    { "primary_track", C10, C11, "SCENARIO.GRAPH: AI action play_temporary_primary_track " } },
			[this] {
				EXPECT_EQ(S().ai_action_speak_logged, 1);
				EXPECT_EQ(S().ai_action_set_object_sound_playing_logged, 1);
				EXPECT_EQ(S().ai_action_play_repeating_sound_from_object_logged, 1);
				EXPECT_EQ(S().ai_action_play_sound_from_entity_logged, 1);
				EXPECT_EQ(S().ai_action_play_repeating_sound_from_pad_logged, 1);
				EXPECT_EQ(S().ai_action_play_sound_from_prop_logged, 1);
				EXPECT_EQ(S().ai_action_play_temporary_primary_track_logged, 1);
			});
}

TEST_F(ScenarioAiAudioGates, TheNewGatesReportANodeCountOtherThanOne)
{
	// The family's check goes on and performs; the inline checks of the prop sound and the track refuse, and the
	// prop sound's handler still moves past its command.
	const std::vector<NodeCountCase> family = {
		{ "speak", &scenario_source_graph_state::level_ai_speak_node_count, "missing scenario.ai.action.speak node" },
		{ "object_playing", &scenario_source_graph_state::level_ai_set_object_sound_playing_node_count,
				"missing scenario.ai.action.set_object_sound_playing node" },
		{ "repeating_object", &scenario_source_graph_state::level_ai_play_repeating_sound_from_object_node_count,
				"missing scenario.ai.action.play_repeating_sound_from_object node" },
		{ "entity_chr", &scenario_source_graph_state::level_ai_play_sound_from_entity_node_count,
				"missing scenario.ai.action.play_sound_from_entity node" },
		{ "repeating_pad", &scenario_source_graph_state::level_ai_play_repeating_sound_from_pad_node_count,
				"missing scenario.ai.action.play_repeating_sound_from_pad node" },
	};
	// These two differ from the family above in the outcome and not in the report: the reason is
	// of the same form, but nothing is played.
	const std::vector<NodeCountCase> inline_checks = {
		{ "from_prop", &scenario_source_graph_state::level_ai_play_sound_from_prop_node_count,
				"missing scenario.ai.action.play_sound_from_prop node" },
		{ "primary_track", &scenario_source_graph_state::level_ai_play_temporary_primary_track_node_count,
				"missing scenario.ai.action.play_temporary_primary_track node" },
	};
	// A watch is called to get its check, and the check looks at the record afterwards. An empty
	// record would mean that the gate had stopped at the node count.
	const Watch performed = [this] {
		return [this] { EXPECT_FALSE(calls().empty()) << "the family's gates go on"; };
	};
	const Watch refused = [this] {
		return [this] { EXPECT_TRUE(calls().empty()) << "an inline check refuses"; };
	};
	for (s32 count : { 0, 2 }) {
		// speaker() serves the object lists too, because it marks the tags just as audio() does.
		expectNodeCountReported(family, count, speaker(), performed);
		expectNodeCountReported(inline_checks, count, speaker(), refused);
	}
}

TEST_F(ScenarioAiAudioGates, TheNewGatesMakeTheSameCallsOffsetsAndPlayerAsLegacy)
{
	// The calls alone would not show a player left switched after a speech, so the current player
	// is compared as a second state.
	const State player = [] { return std::vector<std::string>{ std::to_string(g_Vars.currentplayernum) }; };
	for (const char *list : { "speak", "speak_player", "speak_no_text", "speak_tracked", "speak_tracked_no_text" }) {
		// Both filter answers are tried because the filter decides whether the subtitle call is
		// made.
		for (s32 filtered : { 0, 1 }) {
			expectSameAsLegacyBy(list, speaker(filtered), { [this] { return calls(); }, player });
		}
	}
	// The character without a prop can be included because neither path ties a sound to it.
	// Refused lists such as the legacy character stay out.
	for (const char *list : { "object_playing", "object_playing_hovercar", "repeating_object",
			     "repeating_object_timer_0", "entity_chr", "entity_object", "entity_propless_chr", "repeating_pad",
			     "from_prop", "from_prop_signed", "primary_track" }) {
		expectSameAsLegacyBy(list, audio(), { [this] { return calls(); } });
	}
	// Tied sounds on an object without a prop do nothing on both paths.
	for (const char *list : { "object_playing", "repeating_object", "entity_object" }) {
		// "from_prop" is not in this list, since without a prop the legacy path still plays and
		// the graph does not.
		expectSameAsLegacyBy(list, noObjectProp(), { [this] { return calls(); } });
	}
}
