/*
 * Room lighting: fixed values from the stage reset, the flash and its fade,
 * the goggle view, and the travel-distance query.
 */
#include <gtest/gtest.h>

#include "game/roomlight.h"
#include "stage_world_env.h"

namespace {

TEST(RoomLight, FixedValuesFlashAndGoggleView)
{
	StageWorldEnv env;
	EXPECT_EQ(roomGetSettledLocalBrightness(0), 0) << "room 0 keeps the zeroed record";
	EXPECT_EQ(roomGetSettledLocalBrightness(3), 128);
	EXPECT_EQ(g_Rooms[3].br_settled_regional, 0);

	struct {
		s32 flash;
		u32 devices, inhibit;
		s32 dead;
		u8 goggle;
		s32 final_, forplayer, regional, flashbr;
	} cases[] = {
		{0, 0, 0, 0, 188, 0, 255, 255, 0},           // no goggles: full light for the player, not black
		{200, 0, 0, 0, 188, 200, 255, 255, 0},       // lightning
		{0, 0x01, 0, 0, 188, 0, 188, 188, 0},        // night vision
		{100, 0x01, 0, 0, 188, 100, 255, 188, 0},    // night vision in lightning: clamped
		{0, 0x08, 0, 0, 255, 0, 255, 255, 0},        // infra-red
		{0, 0x01, 0x01, 0, 188, 0, 255, 255, 0},     // held off
		{0, 0x01, 0, 1, 188, 0, 255, 255, 0},        // dead
		{300, 0, 0, 0, 188, 255, 255, 255, 255},     // flash of 256 or more
		{-400, 0, 0, 0, 188, 0, 0, 255, 0},          // negative flash clamps at 0
		{70000, 0, 0, 0, 188, 255, 255, 255, 255},   // stored in 16 bits: 70000 -> 4464
	};

	for (const auto &c : cases) {
		roomSetFlashBrightness(2, c.flash);
		env.pl.devicesactive = c.devices;
		env.pl.devicesinhibit = c.inhibit;
		env.pl.isdead = c.dead;
		g_GoggleBrightness = c.goggle;
		EXPECT_EQ(roomGetFinalBrightness(2), c.final_) << c.flash << " " << c.devices;
		EXPECT_EQ(roomGetFinalBrightnessForPlayer(2), c.forplayer) << c.flash << " " << c.devices;
		EXPECT_EQ(roomGetSettledRegionalBrightnessForPlayer(2), c.regional) << c.flash << " " << c.devices;
		EXPECT_EQ(roomGetFlashBrightness(2), c.flashbr) << c.flash;
	}

	// Requests that would change lights change nothing; a shot never breaks a fitting.
	roomSetFlashBrightness(2, 0);
	roomSetLightOp(2, 3, 10, 200, 60);
	roomSetLightsOn(2, 0);
	roomSetLightsFaulty(2, 50);
	roomFlashLighting(2, 0, 255);
	EXPECT_EQ(roomGetFinalBrightness(2), 0);
	EXPECT_EQ(lightsHandleHit(nullptr, nullptr, 2), 0);
}

TEST(RoomLight, FlashFadesTwentyPerSixtiethOfASecond)
{
	StageWorldEnv env;
	roomSetFlashBrightness(1, 200);
	roomSetFlashBrightness(4, 30);
	g_Vars.lvupdate240 = 4;
	lightingTick();
	EXPECT_EQ(g_Rooms[1].br_flash, 180);
	EXPECT_EQ(g_Rooms[4].br_flash, 10);
	g_Vars.lvupdate240 = 8;
	lightingTick();
	EXPECT_EQ(g_Rooms[1].br_flash, 140);
	EXPECT_EQ(g_Rooms[4].br_flash, 0) << "stops at 0";

	for (s32 i = 0; i < 10; i++) {
		lightingTick();
	}

	EXPECT_EQ(g_Rooms[1].br_flash, 0);
}

TEST(RoomLight, TravelDistanceLowersTheLimitOnly)
{
	struct {
		coord a, b;
		f32 limit, expect;
	} cases[] = {
		{{{0, 0, 0}}, {{3, 4, 0}}, 10.0f, 5.0f},    {{{0, 0, 0}}, {{3, 4, 0}}, 5.0f, 5.0f},
		{{{0, 0, 0}}, {{3, 4, 0}}, 4.5f, 4.5f},     {{{0, 0, 0}}, {{0, 0, 12}}, 12.0f, 12.0f},
		{{{0, 0, 0}}, {{7, 7, 7}}, 10.0f, 10.0f},   {{{1, 1, 1}}, {{1, 1, 1}}, 1.0f, 0.0f},
	};

	for (const auto &c : cases) {
		f32 result = c.limit;
		func0f0056f4(5, &c.a, 9, &c.b, 0, &result, 0);
		EXPECT_FLOAT_EQ(result, c.expect) << c.b.x << "," << c.b.y << "," << c.b.z << " limit " << c.limit;
	}
}

} // namespace
