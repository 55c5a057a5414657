/*
 * The sound and music commands, each run by the interpreter from an
 * AiListBuilder list on the tick fixture's characters. The prop-sound and
 * music layers are not linked here: the test's recorders stand in for them
 * and answer channel states and volumes, so a case sees exactly which call
 * a command made with which operands. The fall-off itself (3000 units and
 * beyond silent, 400 and nearer full) is the prop-sound layer's and is
 * tested with it; here the command must ask it with the near, far and
 * silent distances 400, 2500 and 3000 and pass on its answer.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "system.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b8;

namespace {

// The arguments of one psModify call in their order. The defaulted comparison covers each field
// and compares the prop by address, so one wrong operand fails the whole entry.
struct Modify {
	s32 channel, vol, pad;
	prop *p;
	s32 time, dist2, dist3;
	u16 flags;
	bool operator==(const Modify &) const = default;
};
struct Play {
	s32 channel, sound, volflag;
	prop *p;
	s32 type;
	u16 flags;
	bool operator==(const Play &) const = default;
};

struct Recorded {
	std::vector<Modify> modifies;
	std::vector<Play> plays;
	std::vector<std::string> music;
	// The calls lie flat in one list, four numbers each, so a second call would start at index 4.
	std::vector<s32> creates; /* pad, sound, flags, type per call */
	std::vector<f32> distances;
	s32 volumeAnswer = 0;
	// Channels 0 to 10 have an entry; psGetVolume and psIsChannelFree check the same bounds before
	// they index.
	s32 channelVolume[11] = {};
	bool channelFree[11] = {};
	u16 musicVolume = 0x5000;
	std::vector<u16> musicVolumeSet;
};
Recorded s_Rec;

} // namespace

extern "C" {
s32 g_MusicEventQueueLength = 0;

void psModify(s32 channelnum, s32 vol, s16 padnum, prop *p, s32 fadetime60, s32 dist2, s32 dist3, u16 flags)
{
	s_Rec.modifies.push_back({channelnum, vol, padnum, p, fadetime60, dist2, dist3, flags});
}
s32 psCreate(struct audiochannel *channel, prop *p, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2, s32 type,
	coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
{
	// The checks sit in the recorder, so they hold for each pad sound in any test: all arguments
	// that are not recorded must carry their "none" value.
	EXPECT_EQ(channel, nullptr);
	EXPECT_EQ(p, nullptr);
	EXPECT_EQ(vol, -1);
	EXPECT_EQ(pos, nullptr);
	EXPECT_EQ(rooms, nullptr);
	EXPECT_EQ(room, -1);
	EXPECT_FLOAT_EQ(pitch, -1);
	EXPECT_FLOAT_EQ(dist1, -1);
	EXPECT_FLOAT_EQ(dist2, -1);
	EXPECT_FLOAT_EQ(dist3, -1);
	EXPECT_EQ(flags2, 0u);
	s_Rec.creates.insert(s_Rec.creates.end(), {padnum, soundnum, (s32)flags, type});
	return 0;
}
s32 psCalculateVolumeFromDistance(f32 dist, f32 dist1, f32 dist2, f32 dist3, s32 fullvol)
{
	EXPECT_FLOAT_EQ(dist1, 400);
	EXPECT_FLOAT_EQ(dist2, 2500);
	EXPECT_FLOAT_EQ(dist3, 3000);
	EXPECT_EQ(fullvol, 0x7fff);
	s_Rec.distances.push_back(dist);
	// The answer does not depend on the distance, so a volume that reaches psModify can only be
	// this one passed on.
	return s_Rec.volumeAnswer;
}
s32 psGetVolume(s32 channelnum)
{
	// A number outside the table reads as volume 0 here and as free in the function below.
	return channelnum >= 0 && channelnum <= 10 ? s_Rec.channelVolume[channelnum] : 0;
}
s32 psIsChannelFree(s32 channelnum)
{
	return channelnum >= 0 && channelnum <= 10 ? s_Rec.channelFree[channelnum] : 1;
}
s32 psPlayFromProp(s32 channelnum, s16 soundnum, s32 volflag, prop *p, s16 type, u16 flags)
{
	s_Rec.plays.push_back({channelnum, soundnum, volflag, p, type, flags});
	return 0;
}
void musicSetXReason(s32 reason, u32 minsecs, u32 maxsecs)
{
	s_Rec.music.push_back("x " + std::to_string(reason) + " " + std::to_string(minsecs) + " " + std::to_string(maxsecs));
}
void musicUnsetXReason(s32 reason)
{
	s_Rec.music.push_back("unset " + std::to_string(reason));
}
void musicPlayTrackIsolated(s32 tracknum)
{
	s_Rec.music.push_back("isolated " + std::to_string(tracknum));
	s_Rec.musicVolume = 0x1000; // the layer may change the option; the command must put it back for training
}
void musicPlayDefaultTracks(void)
{
	s_Rec.music.push_back("default");
}
void musicStartCutscene(s32 tracknum)
{
	s_Rec.music.push_back("cutscene " + std::to_string(tracknum));
}
void musicEndCutscene(void)
{
	s_Rec.music.push_back("end cutscene");
}
void musicStartTemporaryAmbient(s32 tracknum)
{
	s_Rec.music.push_back("ambient " + std::to_string(tracknum));
}
void musicEndTemporaryAmbient(void)
{
	s_Rec.music.push_back("end ambient");
}
void musicStartTemporaryPrimary(s32 tracknum)
{
	s_Rec.music.push_back("primary " + std::to_string(tracknum));
}
u16 __wrap_optionsGetMusicVolume(void)
{
	return s_Rec.musicVolume;
}
void __wrap_optionsSetMusicVolume(u16 volume)
{
	// The list of settings tells a volume that was put back from one that was never touched; the
	// final value alone could not.
	s_Rec.musicVolumeSet.push_back(volume);
	s_Rec.musicVolume = volume;
}
}

namespace {

// Counts the matching lines in the whole log ring, including those of earlier tests. Callers
// therefore take the count before and after and use the difference.
s32 s_countLog(const char *text)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		n += line && strstr(line, text) ? 1 : 0;
	}
	return n;
}

class AiSoundCommand : public ::testing::Test {
protected:
	qvtest::ChrTickWorld world{4};
	chrdata *self = nullptr;
	chrdata *other = nullptr;
	defaultobj radio{};
	tag radiotag{};
	// Eight slots with only number 4 filled: tag 7 is an empty slot and tag 99 lies past the
	// table, two different ways to name nothing.
	std::vector<tag *> tagptrs;
	prop *radioprop = nullptr;

	void SetUp() override
	{
		s_Rec = Recorded();
		g_MusicEventQueueLength = 0;
		self = world.create(1, 0);
		other = world.create(2, 1);
		ASSERT_NE(self, nullptr);
		ASSERT_NE(other, nullptr);
		radioprop = propAllocate();
		ASSERT_NE(radioprop, nullptr);
		radioprop->type = PROPTYPE_OBJ;
		// Prop and object must point at each other, and the tag at the object, for a command to
		// get from tag number 4 to this prop.
		radioprop->obj = &radio;
		radio.prop = radioprop;
		radio.hidden = OBJHFLAG_TAGGED;
		radiotag.tagnum = 4;
		radiotag.obj = &radio;
		tagptrs.assign(8, nullptr);
		tagptrs[4] = &radiotag;
		// The global points into the vector's storage, so the vector may not grow while a test
		// runs.
		g_TagPtrs = tagptrs.data();
		g_NumTags = (s32)tagptrs.size();
	}
	void TearDown() override
	{
		// The table, the tag and the radio are members and die with the fixture; the globals and
		// the allocated prop must drop them first.
		g_TagPtrs = nullptr;
		g_NumTags = 0;
		radioprop->type = 0;
		radioprop->obj = nullptr;
		g_MusicEventQueueLength = 0;
	}

	u32 run(AiListBuilder &b, chrdata *chr = nullptr)
	{
		// Without a character the list runs on self. The queue test passes two characters because
		// the order in which their lists ask matters.
		chr = chr ? chr : self;
		chr->ailist = b.registered(1302);
		chr->aioffset = 0;
		chraiExecute(chr, PROPTYPE_CHR);
		return chr->aioffset;
	}
	bool branches(u16 opcode, std::initializer_list<qvtest::AiOp> ops, chrdata *chr = nullptr)
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		// For 00D4, 2 opcode bytes and 4 operand bytes make 6: falling through stops at 8 after
		// the yield, branching at 13, past the label of 3 bytes and the second yield.
		const u32 fall = b.size() + 2;
		b.yield().label(1).yield().end();
		const u32 at = run(b, chr);
		EXPECT_TRUE(at == fall || at == fall + 5) << at;
		return at == fall + 5;
	}
	bool steps(u16 opcode, std::initializer_list<qvtest::AiOp> ops)
	{
		AiListBuilder b;
		b.cmd(opcode, ops);
		const u32 past = b.size() + 2;
		b.yield().end();
		return run(b) == past;
	}
};

// [SECTION] channels tied to props and pads

TEST_F(AiSoundCommand, TyingCommandsPassTheirPropTimeDistancesAndFlags)
{
	// 00CF brings no distances, so the layer gets 2500 and 3000. Volume and pad are -1 because the
	// channel is tied to a prop only.
	EXPECT_TRUE(steps(0x00cf, {b8(3), b8(4), b16(30)}));
	EXPECT_TRUE(steps(0x016b, {b8(2), b8(4), b16(0), b16(1200), b16(1800)}));
	EXPECT_TRUE(steps(0x016b, {b8(2), b8(4), b16(6), b16(1200), b16(1800)}));
	EXPECT_TRUE(steps(0x0179, {b8(5), b8(4), b16(12), b16(700), b16(900), b8(0)}));
	// The last byte chooses how the second operand is read: with 0 it is tag 4, the radio; with 1
	// it is character 2.
	EXPECT_TRUE(steps(0x0179, {b8(6), b8(2), b16(12), b16(700), b16(900), b8(1)}));
	const std::vector<Modify> want = {
		{3, -1, -1, radioprop, 30, 2500, 3000, 0},
		{2, -1, -1, radioprop, -1, 1200, 1800, 2}, // time 0 is no glide: at once
		{2, -1, -1, radioprop, 6, 1200, 1800, 2},
		{5, -1, -1, radioprop, 12, 700, 900, 0},
		{6, -1, -1, other->prop, 12, 700, 900, 0}, // byte 10 set: the entity is character 2
	};
	EXPECT_EQ(s_Rec.modifies, want);

	// A tag or character that names nothing ties nothing.
	s_Rec.modifies.clear();
	EXPECT_TRUE(steps(0x00cf, {b8(3), b8(7), b16(30)}));
	EXPECT_TRUE(steps(0x016b, {b8(2), b8(99), b16(0), b16(1), b16(2)}));
	EXPECT_TRUE(steps(0x0179, {b8(6), b8(77), b16(12), b16(700), b16(900), b8(1)}));
	EXPECT_TRUE(s_Rec.modifies.empty());
}

TEST_F(AiSoundCommand, PadSoundIsPersistentAndPropSoundRepeatsItsFlagByte)
{
	// The sound number is signed: 0x8012 arrives as -32750. The first operand, 0xee, reaches no
	// recorded argument.
	EXPECT_TRUE(steps(0x00d0, {b8(0xee), b16(5), b16(0x8012)}));
	EXPECT_EQ(s_Rec.creates, (std::vector<s32>{5, (s16)0x8012, 2, 0}));
	// Channel 0xff becomes -1 and the last byte 0x12 fills both halves of the flags, giving
	// 0x1212. The byte 0xaa appears nowhere in the call.
	EXPECT_TRUE(steps(0x01d9, {b8(0xff), b8(4), b16(0x0123), b16(1), b8(11), b8(0xaa), b8(0x12)}));
	EXPECT_TRUE(steps(0x01d9, {b8(1), b8(99), b16(0x0123), b16(0), b8(0), b8(0), b8(0)}));
	ASSERT_EQ(s_Rec.plays.size(), 1u) << "no object, no sound";
	EXPECT_EQ(s_Rec.plays[0], (Play{-1, 0x0123, 1, radioprop, 11, 0x1212}));
}

// [SECTION] volumes and channel tests

TEST_F(AiSoundCommand, VolumeTimesPassThroughForTheLayerToGlide)
{
	for (u16 time : {5, 6}) {
		EXPECT_TRUE(steps(0x00d1, {b8(2), b16(0x4000), b16(time)}));
	}
	s_Rec.volumeAnswer = 0;
	EXPECT_TRUE(steps(0x00d2, {b8(1), b16(3000), b16(6)}));
	s_Rec.volumeAnswer = 0x7fff;
	// Time 0 goes through as 0 here, whereas 016B above turns it into -1.
	EXPECT_TRUE(steps(0x00d2, {b8(1), b16(399), b16(0)}));
	const std::vector<Modify> want = {
		{2, 0x4000, -1, nullptr, 5, 2500, 3000, 0},
		{2, 0x4000, -1, nullptr, 6, 2500, 3000, 0},
		{1, 0, -1, nullptr, 6, 2500, 3000, 0}, // 3000 units away: silent
		{1, 0x7fff, -1, nullptr, 0, 2500, 3000, 0},
	};
	EXPECT_EQ(s_Rec.modifies, want);
	EXPECT_EQ(s_Rec.distances, (std::vector<f32>{3000, 399})) << "the distance is in world units, unscaled";
}

TEST_F(AiSoundCommand, ChannelTestsReadTheLayer)
{
	s_Rec.channelVolume[2] = 100;
	// The branch needs a volume strictly below the operand: 100 < 101 branches, 100 < 100 does
	// not.
	EXPECT_TRUE(branches(0x00d4, {b8(2), b16(101), b8(1)}));
	EXPECT_FALSE(branches(0x00d4, {b8(2), b16(100), b8(1)}));
	EXPECT_TRUE(branches(0x00d4, {b8(9), b16(1), b8(1)})) << "a number past the fixed channels reads 0";
	EXPECT_FALSE(branches(0x00d4, {b8(0xff), b16(0), b8(1)}));

	s_Rec.channelFree[9] = true;
	s_Rec.channelFree[10] = false;
	EXPECT_TRUE(branches(0x0138, {b8(9), b8(1)}));
	EXPECT_FALSE(branches(0x0138, {b8(10), b8(1)})) << "a sound of the group of 10 still plays";
	s_Rec.channelFree[10] = true;
	EXPECT_TRUE(branches(0x0138, {b8(10), b8(1)}));
}

// [SECTION] music

TEST_F(AiSoundCommand, MusicCommandsCallTheirLayers)
{
	AiListBuilder b;
	// One list without yields in between runs all ten commands in a single call, so the recorded
	// order is the order of the commands. Reason 0xff must arrive as -1.
	b.cmd(0x00f9, {b8(2), b8(10), b8(30)})
			.cmd(0x00fa, {b8(0xff)})
			.cmd(0x00fa, {b8(1)})
			.cmd(0x015b, {b8(7)})
			.cmd(0x015c)
			.cmd(0x017d, {b8(12)})
			.cmd(0x017e)
			.cmd(0x017f, {b8(13)})
			.cmd(0x0180)
			.cmd(0x01da, {b8(14)})
			.yield()
			.end();
	run(b);
	const std::vector<std::string> want = {"x 2 10 30", "unset -1", "unset 1", "isolated 7", "default",
		"cutscene 12", "end cutscene", "ambient 13", "end ambient", "primary 14"};
	EXPECT_EQ(s_Rec.music, want);
	EXPECT_TRUE(s_Rec.musicVolumeSet.empty()) << "only the training music keeps the volume option";
	EXPECT_EQ(s_Rec.musicVolume, 0x1000);

	// The first run left 0x1000 behind, written by the isolated-track recorder; the volume has to
	// differ from that before the next command for a restore to show.
	s_Rec.musicVolume = 0x5000;
	EXPECT_TRUE(steps(0x015b, {b8(101)}));
	EXPECT_EQ(s_Rec.musicVolume, 0x5000) << "the training music leaves the player's volume as it was";
	// Exactly one setting, with the value from before the track started, proves that the command
	// read the option first and wrote it back afterwards.
	EXPECT_EQ(s_Rec.musicVolumeSet, (std::vector<u16>{0x5000}));
}

TEST_F(AiSoundCommand, ReasonOutsideTheFourIsRefusedOnce)
{
	const s32 before = s_countLog("music reason");
	AiListBuilder b;
	b.cmd(0x00f9, {b8(4), b8(1), b8(2)}).cmd(0x00f9, {b8(4), b8(1), b8(2)}).cmd(0x00fa, {b8(9)}).yield().end();
	// Two commands of 5 bytes, one of 3 and the yield of 2 make 15: a refused command still steps
	// over itself.
	EXPECT_EQ(run(b), 15u);
	EXPECT_TRUE(s_Rec.music.empty());
	// Three commands are refused, but the two 00F9 share one warning.
	EXPECT_EQ(s_countLog("music reason") - before, 2) << "one warning per list and opcode";
}

TEST_F(AiSoundCommand, BusyQueueLetsOneWaitingListFallThroughThenBranches)
{
	g_MusicEventQueueLength = 3;
	// The calls below depend on each other through one flag shared by all lists: a busy queue with
	// the flag clear sets it and falls through, with the flag set it clears it and branches.
	EXPECT_FALSE(branches(0x01dd, {b8(0), b8(1)}, self)) << "the first list falls through";
	EXPECT_TRUE(branches(0x01dd, {b8(0), b8(1)}, other)) << "the second branches, the queue still busy";
	EXPECT_FALSE(branches(0x01dd, {b8(0), b8(1)}, self)) << "the branch cleared the shared flag";
	g_MusicEventQueueLength = 0;
	EXPECT_TRUE(branches(0x01dd, {b8(0), b8(1)}, self)) << "an empty queue branches (and clears the flag)";
	g_MusicEventQueueLength = 1;
	// Falling through here proves that the empty queue cleared the flag; left set, it would have
	// made this list branch at once.
	EXPECT_FALSE(branches(0x01dd, {b8(0), b8(1)}, other));
	EXPECT_TRUE(branches(0x01dd, {b8(0), b8(1)}, other));
}

} // namespace
