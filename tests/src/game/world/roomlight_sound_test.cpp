/*
 * Room lighting's goggle sounds over the real sound player: the night-vision
 * hum while night vision is in use, the overload whine above a final
 * brightness of 128, and both stopped by switching off, pausing, dying or a
 * cutscene, frame by frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/bg.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/roomlight.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "snd_services_fake.h"
#include "synth_harness.h"
#include "synthbank_fixture.h"

using namespace synthfix;

namespace {

constexpr s16 kHum = 0x0505;
constexpr s16 kOverload = 0x01be;

/* Every effect number up to the overload and hum is a looping sound, so a
 * started sound plays until it is stopped. */
struct GoggleStage {
	Synth s;
	ALEnvelope env = {0, 200000, 20000, 127, 100};
	ALKeyMap km = {0, 0, 0, 0, 60, 0};
	std::vector<ALSound> sounds;
	std::vector<ALSound *> table;
	std::vector<room> rooms = std::vector<room>(4);
	prop pr = {};
	player pl = {};

	GoggleStage()
	{
		sounds.assign(kHum + 1, ALSound{&env, &km, s.wave(INST_SUSTAIN), 64, 127, 0});
		for (ALSound &x : sounds) {
			table.push_back(&x);
		}
		sndSetEffectSounds(table.data(), (s32)table.size());
		g_NumSounds = (s32)table.size() + 1;
		sndfake::reset();
		sndfake::startSoundPlayer(&s.heap);
		g_Rooms = rooms.data();
		g_Vars.roomcount = (s32)rooms.size();
		pr.rooms[0] = 2;
		pl.prop = &pr;
		g_Vars.currentplayer = &pl;
		g_Vars.in_cutscene = 0;
	}
	~GoggleStage()
	{
		g_Vars.currentplayer = nullptr;
		g_Vars.roomcount = 0;
		g_Rooms = nullptr;
		sndfake::reset();
		sndSetEffectSounds(nullptr, 0);
		g_NumSounds = 0;
	}

	/* One stage frame: the goggle sounds, then the sound player's frame. */
	void frame()
	{
		lightsTick();
		s.render(184 * 2);
	}
};

/* The handle holds that sound and it plays (a stopped one is gone or
 * fading out). */
bool playing(sndstate *h, s16 soundnum)
{
	return h && h->soundnum == (u16)soundnum && sndGetState(h) == 1; // 1: playing
}

TEST(GoggleSounds, HumAndOverloadFollowNightVisionBrightnessAndPause)
{
	GoggleStage g;
	struct Step {
		const char *what;
		u32 devices, inhibit;
		s32 flash, paused, dead, cutscene;
		bool hum, overload;
	} steps[] = {
		{"no goggles", 0, 0, 0, 0, 0, 0, false, false},
		{"infra-red only", DEVICE_IRSCANNER, 0, 200, 0, 0, 0, false, false},
		{"night vision starts the hum", DEVICE_NIGHTVISION, 0, 0, 0, 0, 0, true, false},
		{"final brightness 128: no whine", DEVICE_NIGHTVISION, 0, 128, 0, 0, 0, true, false},
		{"129 starts the whine", DEVICE_NIGHTVISION, 0, 129, 0, 0, 0, true, true},
		{"with infra-red as well", DEVICE_NIGHTVISION | DEVICE_IRSCANNER, 0, 200, 0, 0, 0, true, true},
		{"back to 128 stops the whine alone", DEVICE_NIGHTVISION, 0, 128, 0, 0, 0, true, false},
		{"bright again", DEVICE_NIGHTVISION, 0, 255, 0, 0, 0, true, true},
		{"pausing stops both", DEVICE_NIGHTVISION, 0, 255, 1, 0, 0, false, false},
		{"the first unpaused frame starts both", DEVICE_NIGHTVISION, 0, 255, 0, 0, 0, true, true},
		{"held off", DEVICE_NIGHTVISION, DEVICE_NIGHTVISION, 255, 0, 0, 0, false, false},
		{"on again", DEVICE_NIGHTVISION, 0, 0, 0, 0, 0, true, false},
		{"a cutscene stops it", DEVICE_NIGHTVISION, 0, 0, 0, 0, 1, false, false},
		{"on again", DEVICE_NIGHTVISION, 0, 255, 0, 0, 0, true, true},
		{"dying stops both", DEVICE_NIGHTVISION, 0, 255, 0, 1, 0, false, false},
		{"switched off", 0, 0, 255, 0, 0, 0, false, false},
	};
	for (const Step &st : steps) {
		SCOPED_TRACE(st.what);
		g.pl.devicesactive = st.devices;
		g.pl.devicesinhibit = st.inhibit;
		g.pl.isdead = st.dead;
		g_Vars.in_cutscene = st.cutscene;
		sndfake::g.paused = st.paused;
		roomSetFlashBrightness(2, st.flash);
		ASSERT_EQ(roomGetFinalBrightness(2), st.flash);
		sndstate *hum = g.pl.nvhum;
		g.frame();
		g.frame(); // a second frame changes nothing more
		EXPECT_EQ(playing(g.pl.nvhum, kHum), st.hum);
		EXPECT_EQ(playing(g.pl.nvoverload, kOverload), st.overload);
		if (st.hum && hum) {
			EXPECT_EQ(g.pl.nvhum, hum) << "a playing hum is not started again";
		}
	}
}

TEST(GoggleSounds, NothingWithoutAPlayer)
{
	GoggleStage g;
	g.pl.devicesactive = DEVICE_NIGHTVISION;
	g_Vars.currentplayer = nullptr;
	g.frame();
	EXPECT_EQ(g.pl.nvhum, nullptr);
}

} // namespace
