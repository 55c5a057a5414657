/*
 * Cloaking on the shield tests' prop tree: the cloaked bit with its sounds
 * (psCreate wrapped), the pause after firing, a simulant's device and RCP120
 * cloak, the fade and its alpha, the captures of chrRenderCloak (the camera
 * projection wrapped) with their edge clamp, and the state, closing and
 * shell command blocks against words typed from their tables.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/cloak.h"
#include "game/guntypes.h"
#include "game/shieldhit.h"
#include "gbi_builder.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "shieldtree.h"

using namespace qvtest;

namespace {

// Held in a function-local static, so the wrapped psCreate and the tests share one list for the
// whole run. Between tests it is emptied by the Simulant constructor, so a test that checks sounds
// must build its Simulant before the first call it wants counted.
std::vector<s32> &sounds()
{
	static std::vector<s32> s;
	return s;
}

// The screen point the wrapped projection gives back for whatever it is asked. Both values outlive
// a test, so a test that depends on them sets them itself.
f32 g_ProjectX = 100, g_ProjectY = 100;
// Rounds the ammunition stub reports for any gun. The device cases overwrite it and put 50 back at
// their end, because the RCP120 round test needs a count above zero.
s32 g_RcpHeld = 50;

// Sets three clocks to the same step: one frame is 1, 1.0f and 4. The values stay until the next
// call, so a single frame60() before a loop makes each chrUpdateCloak in it count one frame.
void frame60(s32 n = 1)
{
	g_Vars.lvupdate60 = n;
	g_Vars.lvupdate60f = (f32)n;
	g_Vars.lvupdate240 = n * 4;
}

// chr.aibot and bot.ammoheld point into this object, so it has to stay where it was built. bot and
// ammo start zeroed, which means no cloak enabled and no charge; a test switches on what it needs.
struct Simulant {
	std::unique_ptr<ShieldTree> t = ShieldTree::standard();
	aibot bot{};
	s32 ammo[40] = {};
	Simulant()
	{
		bot.ammoheld = ammo;
		t->chr.aibot = &bot;
		t->chr.actiontype = ACT_STAND;
		sounds().clear();
	}
	chrdata *chr() { return &t->chr; }
	bool cloaked() { return (t->chr.hidden & CHRH_CLOAKED) != 0; }
};

} // namespace

extern "C" {

// Keeps the sound numbers in call order, so a test can compare the whole sequence and an
// unexpected extra sound fails it too.
s32 __wrap_psCreate(struct audiochannel *channel, struct prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags,
	u32 flags2, s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
{
	(void)channel, (void)prop, (void)padnum, (void)vol, (void)flags, (void)flags2, (void)type, (void)pos;
	(void)pitch, (void)rooms, (void)room, (void)dist1, (void)dist2, (void)dist3;
	sounds().push_back(soundnum);
	return 0;
}

// Leaves the input unread, so all six parts in the capture test land on one point and share the
// same expected x and y.
void __wrap_cam0f0b4d68(const coord *in, f32 out[2])
{
	(void)in;
	out[0] = g_ProjectX;
	out[1] = g_ProjectY;
}

/* The simulants' ammunition (the bots' library is not linked). */
s32 botactGetAmmoQuantityByWeapon(aibot *aibot, s32 weaponnum, s32 funcnum, s32 include_equipped)
{
	(void)aibot, (void)weaponnum, (void)funcnum, (void)include_equipped;
	return g_RcpHeld;
}

// One type for any gun, so the reserve the RCP120 cloak draws on is ammo[3]; a test has to fill
// that index.
s32 botactGetAmmoTypeByFunction(s32 weaponnum, s32 funcnum)
{
	(void)weaponnum, (void)funcnum;
	return 3;
}

} // extern "C"

TEST(ChrCloak, ADeadCharacterCannotCloakAndTheBitCarriesItsSounds)
{
	Simulant s;
	// Without an aibot the character counts as a guard, whose cloaked bit chrUpdateCloak leaves
	// alone, as the end of the test shows.
	s.t->chr.aibot = nullptr;
	s.t->chr.actiontype = ACT_DEAD;
	chrCloak(s.chr(), 1);
	EXPECT_FALSE(s.cloaked());
	EXPECT_TRUE(sounds().empty());
	s.t->chr.actiontype = ACT_STAND;
	chrCloak(s.chr(), 1);
	EXPECT_TRUE(s.cloaked());
	chrUncloak(s.chr(), 0);
	chrUncloak(s.chr(), 1); // no longer cloaked: no sound
	chrCloak(s.chr(), 1);
	chrUncloak(s.chr(), 1);
	// The second argument asks for the sound. In order: cloaking while dead adds nothing, cloaking
	// adds 91, uncloaking with 0 is silent, uncloaking when already visible is silent, cloaking
	// adds 91 and uncloaking adds 92.
	EXPECT_EQ(sounds(), (std::vector<s32>{91, 91, 92}));
	// A guard keeps what its list set.
	chrCloak(s.chr(), 0);
	frame60();
	chrUpdateCloak(s.chr());
	EXPECT_TRUE(s.cloaked());
}

TEST(ChrCloak, ASimulantUncloakedByFiringRecloaksAfter120Frames)
{
	Simulant s;
	s.bot.cloakdeviceenabled = 1;
	s.ammo[CLOAK_DEVICE_AMMO] = 1000;
	frame60();
	chrUpdateCloak(s.chr());
	ASSERT_TRUE(s.cloaked());
	EXPECT_EQ(s.ammo[CLOAK_DEVICE_AMMO], 1000) << "the charge is used while cloaked, from the next frame";
	chrUpdateCloak(s.chr());
	EXPECT_EQ(s.ammo[CLOAK_DEVICE_AMMO], 999);
	chrUncloakTemporarily(s.chr());
	EXPECT_FALSE(s.cloaked());
	EXPECT_EQ(s.t->chr.cloakpause, 120);
	s32 frames = 0;
	// The limit of 200 turns a cloak that never returns into a wrong count instead of an endless
	// loop.
	while (!s.cloaked() && frames < 200) {
		chrUpdateCloak(s.chr());
		frames++;
	}
	// The update that uses up the pause also cloaks again, so the count is 120 and not 121.
	EXPECT_EQ(frames, 120);
}

TEST(ChrCloak, DevicesSwitchOffWhenTheirChargeOrGunIsGone)
{
	// device picks which of the two cloaks is enabled; the other stays off. charge feeds the
	// device, held the RCP120 cloak. stays is the expected value of both the cloaked bit and the
	// enable flag.
	struct Case {
		const char *name;
		bool device;
		s32 charge;
		s32 weapon;
		s32 held;
		bool dead;
		bool stays;
	} cases[] = {
		{"device with charge", true, 10, WEAPON_CYCLONE, 0, false, true},
		{"empty device", true, 0, WEAPON_CYCLONE, 0, false, false},
		{"device of a dead simulant", true, 10, WEAPON_CYCLONE, 0, true, false},
		{"RCP120 cloak holding the RCP120", false, 0, WEAPON_RCP120, 50, false, true},
		{"RCP120 cloak holding another gun", false, 0, WEAPON_CYCLONE, 50, false, false},
		{"RCP120 cloak without rounds", false, 0, WEAPON_RCP120, 0, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Simulant s;
		s.bot.cloakdeviceenabled = c.device;
		s.bot.rcp120cloakenabled = !c.device;
		s.ammo[CLOAK_DEVICE_AMMO] = c.charge;
		s.bot.weaponnum = c.weapon;
		g_RcpHeld = c.held;
		// Set directly instead of through chrCloak, so the case starts cloaked and the single
		// update below decides whether it stays so.
		s.t->chr.hidden |= CHRH_CLOAKED;
		if (c.dead) {
			s.t->chr.actiontype = ACT_DEAD;
		}
		frame60();
		chrUpdateCloak(s.chr());
		EXPECT_EQ(s.cloaked(), c.stays);
		EXPECT_EQ((bool)(s.bot.cloakdeviceenabled || s.bot.rcp120cloakenabled), c.stays);
	}
	g_RcpHeld = 50;
}

TEST(ChrCloak, TheRcp120CloakSpendsARoundEveryTwoAndAHalfFrames)
{
	Simulant s;
	s.bot.rcp120cloakenabled = 1;
	s.bot.weaponnum = WEAPON_RCP120;
	// Ten frames at 2.5 a round cost 4 rounds. Loading fewer than that forces the spending to
	// cross from the magazine into the reserve.
	s.bot.loadedammo[0] = 2;
	s.ammo[3] = 10;
	s.t->chr.hidden |= CHRH_CLOAKED;
	frame60();
	for (s32 i = 0; i < 10; i++) {
		chrUpdateCloak(s.chr());
	}
	// 4 rounds over 10 frames: the magazine's 2, then 2 from the reserve of the gun's ammunition type.
	EXPECT_EQ(s.bot.loadedammo[0], 0);
	EXPECT_EQ(s.ammo[3], 8);
	// The stub still reports 50 rounds held, whatever has been spent here, so an empty magazine
	// does not end the cloak.
	EXPECT_TRUE(s.cloaked());
}

TEST(ChrCloak, TheFadeRisesToFinishedThenCyclesAndFallsBackFromTheShimmer)
{
	Simulant s;
	s.t->chr.aibot = nullptr;
	chrCloak(s.chr(), 0);
	frame60();
	EXPECT_EQ(chrGetCloakAlpha(s.chr()), 255);
	s32 frames = 0;
	while (!s.t->chr.cloakfadefinished && frames < 200) {
		chrUpdateCloak(s.chr());
		frames++;
		// On the finishing frame the fraction is already back at 0 and the shimmer sets the alpha,
		// so the linear formula is checked only before it: fraction 2 gives 251 and 126 gives 3.
		if (!s.t->chr.cloakfadefinished) {
			EXPECT_EQ(chrGetCloakAlpha(s.chr()), 255 - 2 * s.t->chr.cloakfadefrac);
		}
	}
	// Two a frame at 60 frames a second: 127 is passed on the 64th.
	EXPECT_EQ(frames, 64);
	EXPECT_EQ(s.t->chr.cloakfadefrac, 0);
	for (s32 i = 0; i < 300; i++) {
		chrUpdateCloak(s.chr());
		const s32 a = chrGetCloakAlpha(s.chr());
		EXPECT_GE(a, 1);
		EXPECT_LE(a, 20);
		EXPECT_LT(s.t->chr.cloakfadefrac, 127);
	}
	const s32 frac = s.t->chr.cloakfadefrac;
	// The fade fraction whose alpha is closest to the shimmer's, so that uncloaking starts without
	// a jump. Shimmer fraction 0 gives a wave of 0 and level 127; fraction 63 gives a wave of 19
	// and level (254 - 19) / 2 = 117.
	const s32 level = (254 - (s32)((1 - cosf(frac / 127.0f * 2 * 3.1415927f)) * 20 * 0.5f)) / 2;
	chrUncloak(s.chr(), 0);
	chrUpdateCloak(s.chr());
	EXPECT_EQ(s.t->chr.cloakfadefinished, 0);
	// The update that finds the cloak gone also takes the first step down, hence 2 below the
	// level.
	EXPECT_EQ(s.t->chr.cloakfadefrac, level - 2);
	// The loop ends only on exactly zero, so a fall from an odd fraction must be held at 0 and not
	// carried on to -1.
	while (s.t->chr.cloakfadefrac) {
		chrUpdateCloak(s.chr());
	}
	EXPECT_EQ(chrGetCloakAlpha(s.chr()), 255);
}

TEST(ChrCloak, TheCaptureBlocksEqualTheirTablesAndStayInTheView)
{
	auto t = ShieldTree::standard();
	for (s32 i = 0; i < CLOAK_NUM_CAPTURES; i++) {
		// Slot i holds id 100 + i, so the id in a copy command tells which slot it was made for.
		var8009ccc0[i] = 100 + i;
	}
	// Projected at the bottom right corner: the blocks are clamped into the view.
	g_ProjectX = 5000;
	g_ProjectY = 5000;
	std::vector<Gfx> buf(2000);
	Gfx *end = chrRenderCloak(buf.data(), &t->chrprop, &t->chrprop);
	std::vector<ShieldCmd> cmds = shieldCommands(buf.data(), end);

	const u32 state[][2] = {
		{0xE7000000, 0}, {0xED000000, 0x00040040}, {0xBA001402, 0x00200000}, {0xF5100000, 0x05000000},
		{0xF5100080, 0x04000000}, {0xF5114000, 0}, {0xF5894080, 0x0100000F}, {0xBB000001, 0xFFFFFFFF},
		{0xFB000000, 0xFFFFFFFF}, {0xFA000000, 0xFFFFFFFF}, {0xB900031D, 0}, {0xFCFFFFFF, 0xFFFCF279},
		{0xBA000C02, 0}, {0xBA001301, 0}, {0xBA000602, 0x000000C0}, {0xBA000402, 0x00000030}, {0xBA001001, 0},
		{0xBA001102, 0}, {0xBA000E02, 0}, {0xB9000002, 0}, {0xB6000000, 1},
	};
	// The loops below index 21 state commands, six parts of three and 11 closing ones, 50 in all,
	// so they must exist first. The exact count is checked further down.
	ASSERT_GE(cmds.size(), 21u + 6 * 3 + 11);
	for (size_t i = 0; i < 21; i++) {
		EXPECT_EQ(cmds[i].w0, state[i][0]) << "state word " << i;
		EXPECT_EQ(cmds[i].w1, (uintptr_t)state[i][1]) << "state word " << i;
	}
	// Six parts: the body's indices 0..3, then the gun and the hat, objects, into capture 19. Copy, tile, tile size.
	const s32 x = viGetViewLeft() + viGetViewWidth() - 16, y = viGetViewTop() + viGetViewHeight() - 16;
	for (s32 k = 0; k < 6; k++) {
		const ShieldCmd *c = &cmds[21 + 3 * k];
		// The capture id sits from bit 11 up: id 100 adds 0x32000, making 0x41432000.
		EXPECT_EQ(c[0].w0, 0x41400000u | ((u32)(k < 4 ? 100 + k : 119) << 11));
		EXPECT_EQ(c[0].w1, (uintptr_t)((u32)x << 16 | (u32)y));
		EXPECT_EQ(c[1].w0, 0xF5100800u);
		EXPECT_EQ(c[1].w1, 0x00010040u);
		// Tile sizes are in quarter pixels, 12 bits each. With x = 304 the tile runs from 1216 to
		// 1276, which is 4 * 319, the last of its 16 pixels.
		EXPECT_EQ(c[2].w0, 0xF2000000u | (((u32)(x * 4) << 12) & 0xFFF000u) | ((u32)(y * 4) & 0xFFFu));
		EXPECT_EQ(c[2].w1, (uintptr_t)((((u32)(x * 4 + 60) << 12) & 0xFFF000u) | ((u32)(y * 4 + 60) & 0xFFFu)));
	}
	const ShieldCmd *c = &cmds[21 + 18];
	// uintptr_t, where the state table has u32, because one entry is the back buffer's address,
	// which may need more than 32 bits.
	const uintptr_t closing[][2] = {
		{0xE7000000, 0}, {0xE6000000, 0}, {0xE8000000, 0},
		{0xFF100000u | (((u32)viGetBufWidth() - 1) & 0xFFF), (uintptr_t)viGetBackBuffer()},
		{0xED000000, (((u32)(viGetWidth() * 4) << 12) & 0xFFF000u) | ((u32)(viGetHeight() * 4) & 0xFFFu)},
		{0xBA001402, 0}, {0xB900031D, 0x00552078}, {0xFC127E24, 0xFFFFF9FC}, {0xBA000C02, 0x00002000},
		{0xBA001301, 0x00080000}, {0xB7000000, 1},
	};
	ASSERT_EQ(cmds.size(), 21u + 18 + 11);
	for (size_t i = 0; i < 11; i++) {
		EXPECT_EQ(c[i].w0, (u32)closing[i][0]) << "closing word " << i;
		EXPECT_EQ(c[i].w1, closing[i][1]) << "closing word " << i;
	}
	// At the top left the block starts at the view's corner.
	g_ProjectX = -40;
	g_ProjectY = 3;
	end = chrRenderCloak(buf.data(), &t->chrprop, &t->chrprop);
	cmds = shieldCommands(buf.data(), end);
	EXPECT_EQ(cmds[21].w1, (uintptr_t)((u32)viGetViewLeft() << 16 | (u32)viGetViewTop()));
	// Off screen: nothing.
	t->chrprop.flags &= ~PROPFLAG_ONSCREEN;
	// The same pointer back means not even the state commands were written.
	EXPECT_EQ(chrRenderCloak(buf.data(), &t->chrprop, &t->chrprop), buf.data());
	// The capture ids are global, so leaving them set would hand captures to later tests.
	for (s32 &fb : var8009ccc0) {
		fb = 0;
	}
}

TEST(ChrCloak, TheShellShowsItsCaptureAndIndexTwentyGetsNone)
{
	auto t = ShieldTree::standard();
	// Slots 2 and 0 get different ids, so a shell that took the wrong slot would show 70 where 77
	// is expected.
	var8009ccc0[2] = 77;
	var8009ccc0[0] = 70;
	std::vector<Gfx> buf(200);
	t->chr.cloakfadefrac = 50;
	Gfx *end = cloakRenderShell(buf.data(), &t->chrprop, &t->body.m, t->body.boxes[2], 2);
	std::vector<ShieldCmd> cmds = shieldCommands(buf.data(), end);
	const u32 shell[][2] = {
		{0xE7000000, 0}, {0xBA000E02, 0}, {0xFD100000, 77}, {0xF5100000, 0x07050140}, {0xE6000000, 0},
		{0xF3000000, 0x070FF200}, {0xE7000000, 0}, {0xF5100800, 0x00050140}, {0xF2000000, 0x0003C03C},
		{0xBA001402, 0}, {0xB900031D, 0x005049D8}, {0xFC127E24, 0xFFFFF9FC}, {0xBB000001, 0xFFFFFFFF},
		{0xBA000C02, 0x00002000}, {0xBA000602, 0x00000040}, {0xF5100800, 0x00050140}, {0xF2000000, 0x00040040},
		{0x2310000F, 77},
	};
	ASSERT_GT(cmds.size(), 18u);
	for (size_t i = 0; i < 18; i++) {
		EXPECT_EQ(cmds[i].w0, shell[i][0]) << "shell word " << i;
		EXPECT_EQ(cmds[i].w1, (uintptr_t)shell[i][1]) << "shell word " << i;
	}
	// Then the box in white with mode -7's alpha: fraction 50 -> (int)(50 * 255 * 3 / 255) = 150.
	bool coloured = false;
	// The colour's place after the shell words is not fixed here, so the whole list is searched;
	// the flag fails the test if no colour command turns up.
	for (const ShieldCmd &cmd : cmds) {
		if (cmd.op == GBI_COL) {
			EXPECT_EQ(shieldColour(cmd, 0), 0xffffff00u | 150u);
			coloured = true;
		}
	}
	EXPECT_TRUE(coloured);
	// Index 20 has no capture of its own: no shell (not capture 0's picture).
	EXPECT_EQ(cloakRenderShell(buf.data(), &t->chrprop, &t->body.m, t->body.boxes[2], 20), buf.data());
	// An id that does not fit the copy command's 11 bits is never used.
	var8009ccc0[2] = 0x800;
	// 11 bits hold up to 0x7ff. 0x800 shifted by 11 is 0x400000, a bit the copy command already
	// has set, so it would read as id 0.
	EXPECT_EQ(cloakRenderShell(buf.data(), &t->chrprop, &t->body.m, t->body.boxes[2], 2), buf.data());
	EXPECT_EQ(cloakGetCaptureFramebuffer(2), -1);
	var8009ccc0[2] = var8009ccc0[0] = 0;
}
