// Speaker modes and per-bus reverb routing.
#include <gtest/gtest.h>

#include "lib/speaker.h"

TEST(Speakers, ModesAndBusSettingsGiveTheReverbFlags)
{
	struct Case {
		s32 mode;
		s32 setting;
		u8 stereo, invert;
	} cases[] = {
		{SPEAKERMODE_SURROUND, 2, 0, 1},
		{SPEAKERMODE_STEREO, 2, 0, 0},
		{SPEAKERMODE_SURROUND, 3, 1, 0},
		{SPEAKERMODE_HEADPHONE, 3, 0, 0},
		{SPEAKERMODE_STEREO, 4, 1, 0},
		{SPEAKERMODE_HEADPHONE, 4, 1, 0},
		{SPEAKERMODE_MONO, 4, 0, 0},
		{SPEAKERMODE_SURROUND, 5, 1, 1},
		{SPEAKERMODE_MONO, 5, 0, 0},
		{SPEAKERMODE_STEREO, 1, 0, 0},
		{SPEAKERMODE_STEREO, 9, 0, 0},
	};
	for (const Case &c : cases) {
		// Setting the mode reapplies whatever setting the previous row left on bus 1, so the bus
		// call has to follow it to put this row's own setting in force.
		speakersSetMode(c.mode);
		speaker00034104(1, c.setting);
		EXPECT_EQ(var8009c344[1], c.stereo) << c.mode << " " << c.setting;
		EXPECT_EQ(var8009c346[1], c.invert) << c.mode << " " << c.setting;
		// The number is stored as given even when it raises no flag, as 9 does.
		EXPECT_EQ(var8009c348[1], c.setting);
	}
}

TEST(Speakers, AModeChangeReappliesTheStoredSettings)
{
	speakersSetMode(SPEAKERMODE_STEREO);
	speaker00034104(0, 5);
	speaker00034104(1, 4);
	EXPECT_EQ(var8009c344[0], 1);
	speakersSetMode(SPEAKERMODE_MONO);
	EXPECT_EQ(var8009c340.mono, 1);
	EXPECT_EQ(var8009c340.headphone + var8009c340.surround, 0);
	// Three flags summed: settings 5 and 4 raise nothing in mono.
	EXPECT_EQ(var8009c344[0] + var8009c346[0] + var8009c344[1], 0);
	speaker00034104(0, 0); // 0: the stored setting again
	EXPECT_EQ(var8009c348[0], 5);
	speakersSetMode(7); // unknown: stereo
	EXPECT_EQ(var8009c340.mono + var8009c340.headphone + var8009c340.surround, 0);
	// Both flags come back from the 5 still stored for bus 0, which the mode change applied again
	// without a new bus call.
	EXPECT_EQ(var8009c344[0], 1);
	EXPECT_EQ(var8009c346[0], 1);
	speakersSetMode(SPEAKERMODE_HEADPHONE);
	EXPECT_EQ(var8009c340.headphone, 1);
}
