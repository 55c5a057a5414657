/*
 * The input stage of the movement frame on one player without a stage:
 * actions set in the action map's state, samples in the controller ring,
 * and the frame's movement record and neighbour calls read back through
 * the fixture's recorder.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "actionmap.h"
#include "bmove_input_fixture.h"
#include "tilebuilder.h"
#include "player/bmove_input_local.h"
#include "bootsvc.h"
#include "gamesettings.h"
#include "boot/smoke_internal.h"
#include "launchsvc.h"
#include "system.h"
#include "game/bmove_input.h"
#include "game/gamefile_svc.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "lib/vi.h"

using namespace bmtest;

namespace {

// Tests that loop over a table often call worldInit again for each row, on top of the one in
// SetUp. That drops the control mode, held actions and recorded calls of the row before, so mode()
// has to be called again after it. Tables without that call run their rows on one player, and
// there the row order matters.
class BmoveInput : public ::testing::Test {
protected:
	void SetUp() override { worldInit(); }
	void TearDown() override { worldFree(); }

	// Looks the player up on every call, because a test may run worldInit halfway. A pointer kept
	// in a local must be fetched again after that, as the pitch centring test does.
	player *pl() { return g_World.pl; }
	static void mode(s32 m) { optionsSetControlMode(0, m); }
	static void frames(s32 n, s32 samples = 1)
	{
		for (s32 i = 0; i < n; i++) {
			frame(samples);
		}
	}
	/* Presses an action, holds it for `held` frames (counting the press) and releases it on the next. */
	static void tap(s32 action, s32 held = 2)
	{
		press(action);
		frames(held);
		release(action);
		frame();
	}
};

// [SECTION] buttons and state machines

TEST_F(BmoveInput, UseTapIsReloadHoldActivatesAndASecondQuickTapIsSwallowed)
{
	// Mode 8: a use tap reaches the frame as the reload request, a hold as
	// an activation of the hold kind.
	mode(CONTROLMODE_PC);
	// The rows run on one player and each depends on the tap stored by the one before, so they
	// can't be reordered. The second release comes 3 + 2 + 1 = 6 frames after the first, inside
	// the 15; being swallowed also clears the stored tap, which is why the third is accepted at
	// the same spacing.
	struct Step {
		s32 gapframes;  /* frames before the tap */
		s32 heldframes; /* frames the key is down */
		s32 reload;     /* reload bit on the release frame */
	} steps[] = {
		{20, 2, 1}, // accepted
		{3, 2, 0},  // within 15 sixtieths of the accepted one: swallowed
		{3, 2, 1},  // the stored tap was cleared: accepted again
		{40, 2, 1},
	};
	for (const Step &s : steps) {
		frames(s.gapframes);
		press(ACTION_USE);
		frames(s.heldframes);
		release(ACTION_USE);
		frame();
		EXPECT_EQ((pl()->varekactivateorreload & 2) != 0, s.reload != 0) << "after gap " << s.gapframes;
	}

	// A hold past the threshold (300 ms) is consumed once and activates on the next frame.
	frames(30);
	// Thirty frames of a sixtieth are 500 ms, well past the threshold, which is reached after 18.
	// The frames left over show that a key still held does not activate a second time.
	press(ACTION_USE);
	s32 activations = 0;
	for (s32 i = 0; i < 30; i++) {
		frame();
		if (pl()->varekactivateorreload & 1) {
			activations++;
			EXPECT_EQ(pl()->pcinteractusekind, 2);
		}
	}
	release(ACTION_USE);
	frame();
	EXPECT_EQ(activations, 1);
	EXPECT_EQ(pl()->varekactivateorreload & 2, 0) << "a consumed hold is no tap";
	EXPECT_EQ(g_Calls.activates, 1);
}

TEST_F(BmoveInput, CrouchKeyTapsToggleHalfCrouchAndAHoldSquats)
{
	mode(0);
	// Positions are 2 standing, 1 half crouch and 0 squatting. Three frames are 50 ms, a tap;
	// twenty are about 333 ms, a hold. A tap leads to half crouch from either end and to standing
	// from half crouch, while a hold ends in a squat from both starts.
	struct Case {
		s32 start;
		s32 heldframes;
		s32 expect;
	} cases[] = {
		{2, 3, 1},  // tap from standing
		{1, 3, 2},  // tap from half crouch
		{0, 3, 1},  // tap from a squat
		{2, 20, 0}, // held past 250 ms
		{1, 20, 0},
	};
	for (const Case &c : cases) {
		pl()->crouchpos = c.start;
		tap(ACTION_CROUCH, c.heldframes);
		EXPECT_EQ(pl()->crouchpos, c.expect) << "from " << c.start << " held " << c.heldframes;
		frames(3);
	}
}

TEST_F(BmoveInput, HoldCrouchModeSquatsWhileHeldAndStandsWhenThereIsRoom)
{
	mode(CONTROLMODE_PC);
	// 0 has neither the analog bit (1) nor the toggle bit (2) set, so the crouch lasts only as
	// long as the key is down.
	g_PlayerExtCfg[0].crouchmode = 0;
	press(ACTION_CROUCH);
	frame();
	EXPECT_EQ(pl()->crouchpos, 0);
	frames(20);
	EXPECT_EQ(pl()->crouchpos, 0);

	// No room above: the player stays down after the release.
	g_Calls.canuncrouch = 0;
	release(ACTION_CROUCH);
	frame();
	EXPECT_EQ(pl()->crouchpos, 0);
	frames(2);
	EXPECT_EQ(pl()->crouchpos, 0);
	g_Calls.canuncrouch = 1;
	// No key changes here. The stand-up refused at the release is still wanted, so the first frame
	// with room above completes it.
	frame();
	EXPECT_EQ(pl()->crouchpos, 2);

	// "Toggle" (bit 1) leaves the crouch key's own tap and hold in charge.
	g_PlayerExtCfg[0].crouchmode = 2;
	tap(ACTION_CROUCH, 3);
	EXPECT_EQ(pl()->crouchpos, 1);
	// The key is up during these frames. With the toggle bit clear the player would stand up
	// again; here the half crouch must last.
	frames(5);
	EXPECT_EQ(pl()->crouchpos, 1);
}

TEST_F(BmoveInput, CrouchWhileRisingAddsHeightOncePerJumpAndLandingStandsUp)
{
	mode(CONTROLMODE_PC);
	player *p = pl();
	frame(); // on the ground before the jump
	// The rows form one jump and must stay in order. The state goes to 1 on the jump press and to
	// 2 when the crouch adds its 1.5 (5.0 becomes 6.5). It stays 2 through the second press, whose
	// 3.0 is left alone, and landing returns it to 0.
	struct Step {
		const char *what;
		s32 jump, crouch;     /* press (1) or release (-1) before the frame */
		f32 vy;               /* vertical velocity before the frame */
		s32 onground;
		f32 expectvy;
		s32 expectstate;
	} steps[] = {
		{"jump press", 1, 0, 0.0f, 1, 0.0f, 1},
		{"leaves the ground", -1, 0, 5.0f, 0, 5.0f, 1},
		{"crouch while rising", 0, 1, 5.0f, 0, 6.5f, 2},
		{"crouch again", 0, -1, 4.0f, 0, 4.0f, 2},
		{"crouch again pressed", 0, 1, 3.0f, 0, 3.0f, 2},
		{"lands, crouch held", 0, 0, -2.0f, 1, -2.0f, 0},
	};
	for (const Step &s : steps) {
		if (s.jump > 0) {
			press(ACTION_JUMP);
		} else if (s.jump < 0) {
			release(ACTION_JUMP);
		}
		if (s.crouch > 0) {
			press(ACTION_CROUCH);
		} else if (s.crouch < 0) {
			release(ACTION_CROUCH);
		}
		// Velocity and ground contact are written by hand before each frame, so a row's expected
		// velocity comes from its own vy and the input alone, not from the row before.
		p->bdeltapos.y = s.vy;
		p->varekonground = s.onground ? 1.0f : 0.0f;
		frame();
		EXPECT_FLOAT_EQ(p->bdeltapos.y, s.expectvy) << s.what;
		EXPECT_EQ(g_VarekCrouchJumpActive[0], s.expectstate) << s.what;
	}
	// Landing with crouch held keeps the crouch; a second jump landing without it stands.
	release(ACTION_CROUCH);
	frame();
	p->crouchpos = 1;
	press(ACTION_JUMP);
	frame();
	release(ACTION_JUMP);
	EXPECT_EQ(p->crouchpos, 2) << "a jump press stands up";
	p->crouchpos = 0;
	p->varekonground = 0.0f;
	// One frame in the air has to run first, so that the next is a change from air to ground. It
	// is that change, with crouch up, that stands the player up from the squat set above.
	frame();
	p->varekonground = 1.0f;
	frame();
	EXPECT_EQ(p->crouchpos, 2) << "landing without crouch stands up";
	EXPECT_EQ(g_VarekCrouchJumpActive[0], 0);
	EXPECT_EQ(p->wantsjump, 1) << "mode 8 requests the jump";
}

TEST_F(BmoveInput, WeaponTapSelectsNextAndA16FrameHoldOpensTheActiveMenuOnThe17th)
{
	mode(2); // weapon button L or R, fire A
	tap(ACTION_FIRE_SECONDARY, 3);
	EXPECT_EQ(g_Calls.cycleforward, 1);
	EXPECT_EQ(g_Calls.amopen, 0);

	press(ACTION_FIRE_SECONDARY);
	// The count is checked on every frame, so a menu that opens early fails as surely as one that
	// never opens. The ten frames after the loop show that holding on does not open it again.
	for (s32 i = 1; i <= 17; i++) {
		frame();
		EXPECT_EQ(g_Calls.amopen, i == 17 ? 1 : 0) << "frame " << i;
	}
	frames(10);
	release(ACTION_FIRE_SECONDARY);
	frame();
	EXPECT_EQ(g_Calls.amopen, 1);
	EXPECT_EQ(g_Calls.cycleforward, 1) << "the used-up press selects nothing on release";
}

TEST_F(BmoveInput, GunFunctionButtonTapsHoldsAndFireChord)
{
	mode(0); // gun-function B = ACTION_CANCEL_USE, fire Z
	// The first number of a toggle call is the hold counter, which runs one behind the loop's
	// frame: the 27th frame passes 26, and fire pressed on the 3rd passes 2 with a 1 in second
	// place. An answer of 0 leaves the press to activate on release; 1 or 2 uses it up, and after
	// 2 the calls go on with -2.
	struct Case {
		const char *what;
		s32 heldframes;
		s32 fireat;   /* frame of the hold at which fire is pressed, 0 none */
		s32 result;   /* what the toggle answers */
		s32 taps;     /* activations on release */
		std::vector<std::vector<s32>> toggles;
	} cases[] = {
		{"tap", 3, 0, 0, 1, {}},
		{"long hold, no toggle", 28, 0, 0, 1, {{26, 0, 0, 0}, {27, 0, 0, 0}}},
		{"long hold toggles", 28, 0, 1, 0, {{26, 0, 0, 0}}},
		{"long hold, result 2", 29, 0, 2, 0, {{26, 0, 0, 0}, {-2, 0, 0, 0}, {-2, 0, 0, 0}}},
		{"fire chord", 5, 3, 1, 0, {{2, 1, 0, 0}}},
	};
	for (const Case &c : cases) {
		// Only the recorded calls are cleared between rows, not the world. The player's hold
		// counter carries over, so it must be back at 0 after each release or the next row would
		// start its count too high.
		g_Calls.toggles.clear();
		g_Calls.activates = 0;
		g_Calls.toggleresult = c.result;
		press(ACTION_CANCEL_USE);
		for (s32 i = 1; i <= c.heldframes; i++) {
			if (i == c.fireat) {
				press(ACTION_FIRE_PRIMARY);
			}
			frame();
		}
		release(ACTION_CANCEL_USE);
		release(ACTION_FIRE_PRIMARY);
		frame();
		EXPECT_EQ(g_Calls.activates, c.taps) << c.what;
		EXPECT_EQ(g_Calls.toggles, c.toggles) << c.what;
		EXPECT_EQ(pl()->usedowntime, 0) << c.what;
		frames(2);
	}
}

TEST_F(BmoveInput, MineChordsDetonateOnlyWithTheRemoteMine)
{
	// The first button is held for a whole frame before the second goes down, so the chord is seen
	// as a press on top of a hold. The rows with another weapon use the same buttons and must not
	// detonate.
	struct Case {
		s32 mode;
		s32 weapon;
		s32 first, second; /* held first, then pressed */
		s32 detonates;
	} cases[] = {
		{2, WEAPON_REMOTEMINE, ACTION_FIRE_SECONDARY, ACTION_CANCEL_USE, 1},
		{2, WEAPON_REMOTEMINE, ACTION_CANCEL_USE, ACTION_FIRE_MODE, 1},
		{2, WEAPON_VOZ150, ACTION_FIRE_SECONDARY, ACTION_CANCEL_USE, 0},
		{CONTROLMODE_PC, WEAPON_REMOTEMINE, ACTION_CANCEL_USE, ACTION_DPAD_LEFT, 1},
		{CONTROLMODE_PC, WEAPON_REMOTEMINE, ACTION_CANCEL_USE, ACTION_RELOAD, 1},
		{CONTROLMODE_PC, WEAPON_REMOTEMINE, ACTION_CANCEL_USE, ACTION_FIRE_MODE, 0},
		{CONTROLMODE_PC, WEAPON_VOZ150, ACTION_CANCEL_USE, ACTION_DPAD_LEFT, 0},
	};
	for (const Case &c : cases) {
		worldInit();
		mode(c.mode);
		g_Calls.weapon[0] = c.weapon;
		press(c.first);
		frame();
		press(c.second);
		frame();
		EXPECT_EQ(g_Calls.detonations, c.detonates) << "mode " << c.mode << " actions " << c.first << "+" << c.second;
		EXPECT_EQ(g_Calls.last.detonating, c.detonates);
		// A detonation leaves both hold counters at -2, so the two buttons' later frames are not
		// taken as ordinary holds or taps, and the same frame must carry no weapon change or tap
		// request.
		if (c.detonates) {
			EXPECT_EQ(pl()->invdowntime, -2);
			EXPECT_EQ(pl()->usedowntime, -2);
			EXPECT_EQ(g_Calls.last.weaponforwardoffset + g_Calls.last.weaponbackoffset + g_Calls.last.btapcount, 0);
			EXPECT_EQ(g_Calls.amclose, c.mode == CONTROLMODE_PC ? 1 : 0);
		}
	}
}

TEST_F(BmoveInput, PauseKeyPausesOrOpensTheMatchDialog)
{
	mode(0);
	struct Case {
		const char *what;
		s32 mp, dead, players, lvframenum, matchpaused;
		std::vector<s32> pauses;
		s32 dialogs;
		s32 resumed;
	} cases[] = {
		{"solo", 0, 0, 1, 100, 0, {2}, 0, 0},
		{"solo, first 15 frames", 0, 0, 1, 12, 0, {}, 0, 0},
		{"match", 1, 0, 1, 100, 0, {}, 1, 0},
		{"dead, one player, paused match resumes", 1, 1, 1, 100, 1, {}, 0, 1},
		{"dead, two players, paused match", 1, 1, 2, 100, 1, {}, 1, 0},
		{"dead solo", 0, 1, 1, 100, 0, {}, 0, 0},
	};
	for (const Case &c : cases) {
		worldInit();
		g_Vars.mplayerisrunning = c.mp;
		pl()->isdead = c.dead;
		// The second entry points at the same player, just to make the player count two. It is
		// cleared at the end of the row, or the next one-player row would still count two.
		if (c.players > 1) {
			g_Vars.players[1] = pl();
		}
		g_Vars.lvframenum = c.lvframenum;
		g_MpSetup.paused = 0;
		mpSetPaused(c.matchpaused ? 1 : 0);
		press(ACTION_PAUSE);
		frame();
		EXPECT_EQ(g_Calls.pauses, c.pauses) << c.what;
		EXPECT_EQ(g_Calls.pausedialog, c.dialogs) << c.what;
		// True only for a match that began the row paused and no longer is, so rows that were
		// never paused can't pass for a resume.
		EXPECT_EQ(c.resumed, c.matchpaused && !mpIsPaused()) << c.what;
		g_Vars.players[1] = NULL;
		mpSetPaused(0);
	}
}

TEST_F(BmoveInput, AButtonHeldIntoACutsceneStaysIgnoredUntilReleased)
{
	mode(0);
	press(ACTION_FIRE_PRIMARY);
	frame();
	EXPECT_EQ(g_Calls.triggeron, 1);
	// All bits are set at once, as if every button were held. The bits of buttons that are up drop
	// out, so after the loop only fire's is left, and that one goes on the frame fire is released.
	// Only a new press after that pulls the trigger.
	pl()->joybutinhibit = 0xffffffff; // the cutscene mode starts
	for (s32 i = 0; i < 5; i++) {
		frame();
		EXPECT_EQ(g_Calls.triggeron, 0);
	}
	EXPECT_EQ(pl()->joybutinhibit, (u32)PADBTN_Z) << "only the still-held button stays inhibited";
	release(ACTION_FIRE_PRIMARY);
	frame();
	EXPECT_EQ(pl()->joybutinhibit, 0u);
	press(ACTION_FIRE_PRIMARY);
	frame();
	EXPECT_EQ(g_Calls.triggeron, 1);
}

TEST_F(BmoveInput, ZeroSamplesKeepConsoleStateButModeEightAssumesOne)
{
	struct Case {
		s32 mode;
		s32 samples;
		s32 aims;
	} cases[] = {
		{1, 0, 0}, {1, 1, 1}, {CONTROLMODE_PC, 0, 1}, {CONTROLMODE_PC, 1, 1},
	};
	for (const Case &c : cases) {
		worldInit();
		mode(c.mode);
		press(c.mode == CONTROLMODE_PC ? ACTION_FIRE_SECONDARY : ACTION_FIRE_MODE); // the aim button
		press(ACTION_DPAD_LEFT);
		press(ACTION_CBUTTON_LEFT);
		frame(c.samples);
		EXPECT_EQ(pl()->insightaimmode, c.aims) << "mode " << c.mode << " samples " << c.samples;
	}
	// Steps are counted over the samples taken while not aiming.
	worldInit();
	mode(1);
	press(ACTION_DPAD_LEFT);
	setSamples(0);
	for (s32 n : {0, 1, 3}) {
		// Samples of D-left are counted, not frames: none, one and three samples in a single call
		// must give steps of 0, 1 and 3.
		setSamples(n, PADBTN_DLEFT);
		bmoveProcessInput(1, 1, 1, 0);
		EXPECT_EQ(g_Calls.last.digitalstepleft, n) << n << " samples";
	}
}

TEST_F(BmoveInput, StickDeadZoneOfFive)
{
	mode(0);
	// The axis is scaled by 127 and cut toward zero, so -40.5 reads -40. The safe value then loses
	// 5 toward zero: 127 gives 122 and -40 gives -35. The added 0.001 keeps the 6 from being cut
	// to 5 by rounding.
	struct Case {
		f32 axis;
		s32 raw, safe;
	} cases[] = {
		{0.0f, 0, 0}, {5.0f / 127, 5, 0}, {-5.0f / 127, -5, 0}, {6.0f / 127 + 0.001f, 6, 1},
		{1.0f, 127, 122}, {-1.0f, -127, -122}, {-40.5f / 127, -40, -35},
	};
	for (const Case &c : cases) {
		setAxis(ACTION_AXIS_MOVE_X, c.axis);
		setAxis(ACTION_AXIS_MOVE_Y, c.axis);
		frame();
		EXPECT_EQ(g_Calls.last.c1stickxraw, c.raw) << c.axis;
		EXPECT_EQ(g_Calls.last.c1stickxsafe, c.safe) << c.axis;
		EXPECT_EQ(g_Calls.last.c1stickysafe, c.safe) << c.axis;
		EXPECT_EQ(g_Calls.last.analogwalk, c.safe) << c.axis;
	}
	// Without allowc1x the stick reads 0.
	setAxis(ACTION_AXIS_MOVE_X, 1.0f);
	bmoveProcessInput(0, 1, 1, 0);
	EXPECT_EQ(g_Calls.last.c1stickxraw, 0);
}

TEST_F(BmoveInput, PausedLevelComputesOnlyAimTriggerAndLookAhead)
{
	mode(1);
	g_Calls.paused = 1;
	press(ACTION_FIRE_MODE); // aim (L)
	press(ACTION_FIRE_PRIMARY);
	// D-up and D-left stay pressed through both calls below. The same buttons give no steps while
	// the level is paused and the player aims, and one step each once both have ended.
	press(ACTION_DPAD_UP);
	press(ACTION_DPAD_LEFT);
	setSamples(1, PADBTN_DLEFT);
	bmoveProcessInput(1, 1, 1, 0);
	const movedata &d = g_Calls.last;
	EXPECT_EQ(pl()->insightaimmode, 1);
	EXPECT_EQ(d.aiming, 1);
	EXPECT_EQ(d.triggeron, 1);
	EXPECT_EQ(d.disablelookahead, 1);
	EXPECT_EQ(d.canmanualaim, 0) << "the rest keeps its reset values";
	EXPECT_EQ(d.digitalstepleft, 0);
	EXPECT_EQ(d.digitalstepforward, 0);
	EXPECT_EQ(d.cannaturalturn, 0);

	g_Calls.paused = 0;
	release(ACTION_FIRE_MODE);
	// The stage is called directly here rather than through frame(), so the test closes the action
	// map's frame itself before the second call.
	actionmapEndFrame();
	bmoveProcessInput(1, 1, 1, 0);
	EXPECT_EQ(g_Calls.last.digitalstepleft, 1);
	EXPECT_EQ(g_Calls.last.digitalstepforward, 1);
	EXPECT_EQ(g_Calls.last.cannaturalturn, 1);
}

TEST_F(BmoveInput, TestFireQueueHoldsSixteenAndFiresWhenDue)
{
	mode(0);
	g_Vars.lvframenum = 200;
	// The delay counts from the frame at scheduling: eight shots are due at 202 and nine are asked
	// for at 260. With sixteen places the last of the nine is refused.
	for (s32 i = 0; i < 17; i++) {
		bmoveScheduleTestFire(i < 8 ? 2 : 60);
	}
	g_Vars.lvframenum = 201;
	EXPECT_EQ(bmoveTestFireDueThisFrame(), 0);
	g_Vars.lvframenum = 202;
	EXPECT_EQ(bmoveTestFireDueThisFrame(), 1) << "eight due at once";
	// Asked again on the same frame, the answer is 0, because the first call took out all eight
	// due shots and not just one of them.
	EXPECT_EQ(bmoveTestFireDueThisFrame(), 0);
	// The 17th was refused: eight remain, and room for eight more.
	for (s32 i = 0; i < 9; i++) {
		// Scheduled while the frame number is 202, these fall due at 702, so the check at 699 must
		// find nothing.
		bmoveScheduleTestFire(500);
	}
	g_Vars.lvframenum = 260;
	EXPECT_EQ(bmoveTestFireDueThisFrame(), 1);
	g_Vars.lvframenum = 699;
	EXPECT_EQ(bmoveTestFireDueThisFrame(), 0);
	g_Vars.lvframenum = 702;
	EXPECT_EQ(bmoveTestFireDueThisFrame(), 1);

	// A due shot pulls controller 0's trigger for that frame.
	bmoveScheduleTestFire(1);
	// A delay of 1 is due on the next frame number, and this frame still runs under the number at
	// scheduling. The trigger is therefore pulled on the second frame and let go on the third.
	frame();
	EXPECT_EQ(g_Calls.triggeron, 0);
	frame();
	EXPECT_EQ(g_Calls.triggeron, 1);
	frame();
	EXPECT_EQ(g_Calls.triggeron, 0);
}

TEST_F(BmoveInput, DirectWeaponKeysSelectInventoryEntries)
{
	mode(CONTROLMODE_PC);
	EXPECT_EQ(bmoveGetPressedWeaponSlotIndex(0), -1);
	press(ACTION_WEAPON_3);
	press(ACTION_WEAPON_5);
	// Slots count from 0, so weapon key 3 is index 2. With two keys down the lower slot is
	// returned.
	EXPECT_EQ(bmoveGetPressedWeaponSlotIndex(0), 2);
	// The stand-in inventory is empty: nothing to select, the tap of weapon-next still cycles.
	EXPECT_EQ(bmoveSelectInventoryWeaponIndex(0), 0);
	EXPECT_EQ(bmoveSelectInventoryWeaponIndex(-1), 0);
	release(ACTION_WEAPON_3);
	release(ACTION_WEAPON_5);
	frame();
	tap(ACTION_WEAPON_NEXT, 2);
	EXPECT_EQ(g_Calls.cycleforward, 1);
	tap(ACTION_WEAPON_PREV, 1);
	EXPECT_EQ(g_Calls.cycleback, 1);
	// D-down opens the active menu, once per press.
	press(ACTION_DPAD_DOWN);
	frames(20);
	release(ACTION_DPAD_DOWN);
	frame();
	EXPECT_EQ(g_Calls.amopen, 1);
	EXPECT_EQ(g_Calls.cycleforward, 1);
}

TEST_F(BmoveInput, TwoControllerModesSplitMovingAimingAndFiring)
{
	// Each row tries the two roles of the controllers: aimpad has the fire button that aims, and
	// the other one fires the gun. The last row withholds the second controller, so its sticks
	// read 0, while the gun on the first still fires.
	struct Case {
		s32 mode;
		s32 ignorec2;
		s32 aimpad;    /* whose fire button aims */
		s32 strafe, pitch, walk;
		s32 trigger;   /* fire held on the gun controller */
	} cases[] = {
		{4, 0, 1, 75, 35, 0, 1},
		{5, 0, 1, 75, 0, 35, 1},
		{6, 0, 0, 75, 35, 0, 1},
		{7, 0, 0, 75, 0, 35, 1},
		{4, 1, 1, 0, 0, 0, 1},
	};
	for (const Case &c : cases) {
		worldInit();
		mode(c.mode);
		g_PlayerConfigsArray[0].contpad2 = 1;
		// Here a full stick is 80 and a half one 40. With the dead zone of 5 taken off they become
		// 75 and 35, the numbers in the table.
		setAxis(ACTION_AXIS_MOVE_X, 1.0f, 1);  // x 80 on the second stick
		setAxis(ACTION_AXIS_MOVE_Y, 0.5f, 1);  // y 40
		const s32 gunpad = 1 - c.aimpad;
		press(ACTION_FIRE_PRIMARY, gunpad);
		setSamples(1);
		bmoveProcessInput(1, 1, 1, c.ignorec2);
		const movedata &d = g_Calls.last;
		EXPECT_EQ(d.analogstrafe, c.strafe) << c.mode;
		EXPECT_EQ(d.analogpitch, c.pitch) << c.mode;
		EXPECT_EQ(d.analogwalk, c.walk) << c.mode;
		EXPECT_EQ(d.disablelookahead, 1);
		EXPECT_EQ(d.canlookahead, 1) << "not aiming";
		EXPECT_EQ(d.triggeron, c.ignorec2 && gunpad == 1 ? 0 : c.trigger) << c.mode;
		actionmapEndFrame();

		// Fire on the aim controller aims instead (unless that controller is withheld).
		release(ACTION_FIRE_PRIMARY, gunpad);
		press(ACTION_FIRE_PRIMARY, c.aimpad);
		press(ACTION_USE, gunpad); // the weapon button held blocks the trigger
		setSamples(1);
		bmoveProcessInput(1, 1, 1, c.ignorec2);
		// A withheld controller can't aim. In the last row the aiming button is on the second
		// controller, so neither the aim mode nor manual aiming comes on.
		const s32 aims = !(c.ignorec2 && c.aimpad == 1);
		EXPECT_EQ(pl()->insightaimmode, aims) << c.mode;
		EXPECT_EQ(g_Calls.last.canmanualaim, aims) << c.mode;
		EXPECT_EQ(g_Calls.last.triggeron, 0) << c.mode;
		actionmapEndFrame();
	}
}

TEST_F(BmoveInput, InventorySelectionRules)
{
	// An index points into the inventory set below: 0 is the unarmed entry, 1 the VOZ150, 2 the
	// remote mine, and 3 lies past the end. An equip is a pair of hand and weapon, where weapon 0
	// empties the hand. A current of -1 means the selected index was never touched, which holds
	// for refused entries and also for a device, since that is switched and not equipped.
	struct Case {
		const char *what;
		s32 lvframenum, tickmode, index;
		std::vector<s32> dual;
		s32 device;
		s32 heldleft;
		s32 result;
		std::vector<std::vector<s32>> equips;
		s32 current;
	} cases[] = {
		{"plain weapon", 20, 1, 1, {}, -1, 0, 1, {{0, WEAPON_VOZ150}}, 1},
		{"plain weapon empties the left hand", 20, 1, 1, {}, -1, WEAPON_AR34, 1, {{0, WEAPON_VOZ150}, {1, 0}}, 1},
		{"dual-wielded", 20, 1, 1, {WEAPON_VOZ150}, -1, 0, 1, {{0, WEAPON_VOZ150}, {1, WEAPON_VOZ150}}, 1},
		{"remote mine in both hands", 20, 1, 2, {}, -1, 0, 1, {{0, WEAPON_REMOTEMINE}, {1, WEAPON_REMOTEMINE}}, 2},
		{"device switches", 20, 1, 1, {}, 0, 0, 1, {}, -1},
		{"unarmed entry", 20, 1, 0, {}, -1, 0, 0, {}, -1},
		{"past the end", 20, 1, 3, {}, -1, 0, 0, {}, -1},
		{"negative", 20, 1, -1, {}, -1, 0, 0, {}, -1},
		{"first frames", 9, 1, 1, {}, -1, 0, 0, {}, -1},
		{"cutscene", 20, 6, 1, {}, -1, 0, 0, {}, -1},
	};
	for (const Case &c : cases) {
		worldInit();
		g_Calls.inventory = {0, WEAPON_VOZ150, WEAPON_REMOTEMINE};
		g_Calls.dualweapons = c.dual;
		g_Calls.devicestate = c.device;
		g_Calls.weapon[1] = c.heldleft;
		g_Vars.lvframenum = c.lvframenum;
		g_Vars.tickmode = c.tickmode;
		EXPECT_EQ(bmoveSelectInventoryWeaponIndex(c.index), c.result) << c.what;
		EXPECT_EQ(g_Calls.equips2, c.equips) << c.what;
		EXPECT_EQ(g_Calls.currentindex, c.current) << c.what;
		EXPECT_EQ(g_Calls.deviceswitches.size(), c.device >= 0 && c.result ? 1u : 0u) << c.what;
	}
	// The number keys select by slot in mode 8.
	worldInit();
	mode(CONTROLMODE_PC);
	g_Calls.inventory = {0, WEAPON_VOZ150, WEAPON_REMOTEMINE};
	press(ACTION_WEAPON_3);
	frame();
	EXPECT_EQ(g_Calls.currentindex, 2);
	EXPECT_EQ(pl()->invdowntime, -1);
}

TEST_F(BmoveInput, PcGunFunctionKeyCounters)
{
	mode(CONTROLMODE_PC);
	// The counter carries from row to row, so the order is fixed. The first number of a toggle
	// call is the counter as it stood at the call, and the second is 1 only on the frame fire goes
	// down: the fourth row still holds fire and passes 0.
	struct Step {
		s32 fnkey, fire;   /* held during the frame */
		s32 result;        /* what the toggle answers */
		s32 expect;        /* altdowntime after the frame */
		std::vector<std::vector<s32>> toggles;
	} steps[] = {
		{1, 0, 0, 1, {}},
		{1, 0, 0, 1, {}},                       // held: stays at 1
		{1, 1, 1, -2, {{1, 1, 0, 1}}},          // fire while held toggles: -3, then -2 in the same frame
		{1, 1, 0, -4, {{-2, 0, 0, 1}}},
		{1, 0, 0, -4, {}},
		{0, 0, 0, 0, {{-4, 0, 0, 1}}},          // release: the counter is handed over and cleared
		{0, 0, 0, 0, {}},
	};
	for (const Step &s : steps) {
		g_Calls.toggles.clear();
		g_Calls.toggleresult = s.result;
		// The press is repeated in every row that holds the key. On a key already down it does not
		// count as a new press, or the second row would restart the count.
		s.fnkey ? press(ACTION_FIRE_MODE) : release(ACTION_FIRE_MODE);
		s.fire ? press(ACTION_FIRE_PRIMARY) : release(ACTION_FIRE_PRIMARY);
		frame();
		EXPECT_EQ(pl()->altdowntime, s.expect);
		EXPECT_EQ(g_Calls.toggles, s.toggles);
	}
}

TEST_F(BmoveInput, PcAimingRecord)
{
	// For the zoom rows a tilt of 35 counts is a rate of 1, and full tilt stops at the cap of 2.
	// The crouch steps need the analog bit: crouchmode 1 has it, while 2, the toggle bit alone,
	// gives none.
	struct Case {
		const char *what;
		s32 weapon, aimflags, crouchmode;
		f32 aimx, aimy;
		s32 action;       /* pressed during the aimed frame, -1 none */
		f32 zoomout, zoomin, lean;
		s32 crouchup, crouchdown, seek;
	} cases[] = {
		{"zoom out from the aim stick", WEAPON_AR34, 1, 3, 0, -35.0f / 127, -1, 1.0f, 0, 0, 0, 0, 0},
		{"zoom in, capped", WEAPON_AR34, 1, 3, 0, 1.0f, -1, 0, 2.0f, 0, 0, 0, 0},
		{"lean from the aim stick", WEAPON_VOZ150, 0, 3, -1.0f, 0, -1, 0, 0, -1.0f, 0, 0, 0},
		{"crouch step up", WEAPON_VOZ150, 0, 1, 0, 0, ACTION_CBUTTON_UP, 0, 0, 0, 1, 0, 0},
		{"crouch step down", WEAPON_VOZ150, 0, 1, 0, 0, ACTION_CBUTTON_DOWN, 0, 0, 0, 0, 1, 0},
		{"no crouch steps without the analog bit", WEAPON_VOZ150, 0, 2, 0, 0, ACTION_CBUTTON_UP, 0, 0, 0, 0, 0, 0},
		{"Vazadiro seeks", WEAPON_VAZADIRO, 0, 3, 0, 0, ACTION_CBUTTON_LEFT, 0, 0, 0, 0, 0, 1},
	};
	for (const Case &c : cases) {
		worldInit();
		mode(CONTROLMODE_PC);
		g_Calls.weapon[0] = c.weapon;
		g_Calls.aimflags = c.aimflags;
		g_PlayerExtCfg[0].crouchmode = c.crouchmode;
		press(ACTION_FIRE_SECONDARY);
		// This frame only enters aiming. The row's stick and button come in the next one, whose
		// record is the one checked.
		frame();
		setAxis(ACTION_AXIS_AIM_X, c.aimx);
		setAxis(ACTION_AXIS_AIM_Y, c.aimy);
		if (c.action >= 0) {
			press(c.action);
		}
		frame();
		const movedata &d = g_Calls.last;
		EXPECT_EQ(d.aiming, 1) << c.what;
		EXPECT_NEAR(d.zoomoutfovpersec, c.zoomout, 1e-5) << c.what;
		EXPECT_NEAR(d.zoominfovpersec, c.zoomin, 1e-5) << c.what;
		EXPECT_NEAR(d.analoglean, c.lean, 1e-5) << c.what;
		EXPECT_EQ(d.crouchup, c.crouchup) << c.what;
		EXPECT_EQ(d.crouchdown, c.crouchdown) << c.what;
		EXPECT_EQ(d.vazadirotempautoseek, c.seek) << c.what;
	}
}

TEST_F(BmoveInput, EyesShutOnlySquattingLowInAMatchLookingDown)
{
	// The first row meets every condition; each of the others breaks just one of them: half
	// crouched, not low enough, no match running, or a co-op player present.
	struct Case {
		s32 crouchpos;
		f32 crouchoffset;
		s32 mp, coop;
		s32 shut;
	} cases[] = {
		{0, -90.0f, 1, -1, 1}, {1, -90.0f, 1, -1, 0}, {0, -80.0f, 1, -1, 0}, {0, -90.0f, 0, -1, 0}, {0, -90.0f, 1, 1, 0},
	};
	for (const Case &c : cases) {
		worldInit();
		mode(0);
		pl()->crouchpos = c.crouchpos;
		pl()->crouchoffset = c.crouchoffset;
		g_Vars.mplayerisrunning = c.mp;
		g_Vars.coopplayernum = c.coop;
		press(ACTION_FIRE_MODE); // aim
		press(ACTION_DPAD_DOWN);
		frame();
		EXPECT_EQ(g_Calls.last.eyesshut, c.shut) << c.crouchpos << " " << c.crouchoffset << " " << c.mp << " " << c.coop;
	}
}

// [SECTION] view turning, zoom and aim

TEST_F(BmoveInput, LookAheadProbeRunsEveryFourthFrameStaggeredByPlayer)
{
	mode(0);
	for (s32 pn : {0, 1, 3}) {
		worldInit();
		mode(0);
		g_Vars.currentplayernum = pn;
		g_Vars.players[pn] = pl();
		std::vector<s32> probed;
		for (s32 f = 0; f < 12; f++) {
			g_Vars.lvframenum = f;
			// 7 is a marker. It is written before every call, so any other value afterwards shows
			// that the probe ran on that frame.
			pl()->cachedlookahead = 7.0f;
			setSamples(1);
			bmoveProcessInput(1, 1, 1, 0);
			if (pl()->cachedlookahead != 7.0f) {
				probed.push_back(f);
			}
		}
		std::vector<s32> expect;
		// Starts at 1 because frame 0 does not probe, although 0 & 3 is 0. Player 0 probes on 4
		// and 8, player 1 on 1, 5 and 9, and player 3 on 3, 7 and 11.
		for (s32 f = 1; f < 12; f++) {
			if ((f & 3) == pn) {
				expect.push_back(f);
			}
		}
		EXPECT_EQ(probed, expect) << "player " << pn;
	}
}

/* The probe ahead on the two-room stage of the collision tests, with a ramp
 * in room 1 rising along +x from y 0 at x 500 to y 100 at x 900. */
class BmoveLookAhead : public BmoveInput {
protected:
	void SetUp() override
	{
		BmoveInput::SetUp();
		// The base class has already set up a stage of its own, so that one is taken down and the
		// mesh world restarted before the new rooms go in. The ramp is added to room 1 before
		// install, together with the room's other tiles.
		qvtest::TileBuilder::uninstall();
		qvtest::PortalBuilder::uninstall();
		meshWorldShutdown();
		meshWorldInit();
		qvtest::sceneTwoRooms(tiles, portals);
		qvtest::sceneRamp(tiles.room(1), 500, 900, 300, 700, 0, 100);
		tiles.install();
		portals.install();
		g_Vars.roomcount = 350;
		cdClearResults();
		pl()->inlift = 0;
		g_World.pr->rooms[0] = 1;
		g_World.pr->rooms[1] = -1;
	}
	void TearDown() override
	{
		qvtest::TileBuilder::uninstall();
		qvtest::PortalBuilder::uninstall();
		meshWorldShutdown();
		BmoveInput::TearDown();
	}
	// Members and not locals of SetUp, so that the builders live until TearDown has uninstalled
	// what they installed.
	qvtest::TileBuilder tiles;
	qvtest::PortalBuilder portals;
};

TEST_F(BmoveLookAhead, PitchFollowsTheGroundAheadWithinItsLimits)
{
	// About 14.04 degrees. Going up, (14.04 - 4) * 0.8667 gives about 8.70; going down, -14.04 - 4
	// gives about -18.04, with no scaling.
	const f32 slope = (f32)(atan(0.25) * 180.0 / M_PI); // the ramp rises 1 in 4
	struct Case {
		const char *what;
		f32 x, z, dirx, ground;
		f32 expect;
	} cases[] = {
		{"up the ramp: less the bias, then scaled", 500, 500, 1, 0, (slope - 4.0f) * 0.8666667f},
		{"down the ramp: not scaled", 900, 500, -1, 100, -slope - 4.0f},
		{"flat floor", 300, 500, -1, 0, -4.0f},
		{"a wall within 60", 960, 200, 1, 0, -4.0f},
		{"a drop of 100: only the farthest sample is shallower than -50", 100, 200, -1, 100, -45.0f - 4.0f},
	};
	for (const Case &c : cases) {
		g_World.pr->pos = {c.x, 200.0f, c.z};
		pl()->varek2.unk00 = {c.dirx, 0.0f, 0.0f};
		// The height that the samples ahead are compared with. In the drop row it is 100 over a
		// floor at 0, and a sample 100 ahead then lies at -45 degrees.
		pl()->vv_ground = c.ground;
		EXPECT_NEAR(bmoveCalculateLookahead(), c.expect, 0.1f) << c.what;
	}
	// The same spot and direction as the first row, which looked up by about 8.7 degrees, so only
	// the lift can account for the flat-floor value.
	pl()->inlift = 1;
	g_World.pr->pos = {500, 200, 500};
	pl()->varek2.unk00 = {1, 0, 0};
	EXPECT_EQ(bmoveCalculateLookahead(), -4.0f) << "in a lift";
}

TEST_F(BmoveInput, SpeedBoostBuildsAfterThreeSecondsAtFullSpeed)
{
	mode(0);
	// 180 sixtieths are the three seconds. From there the boost grows by 0.01 a frame, 1.1 after
	// ten, and stops at 1.25. One sixtieth less and it falls at the same rate, back to 1 and no
	// lower.
	pl()->speedmaxtime60 = 180;
	frames(10);
	EXPECT_NEAR(pl()->speedboost, 1.1f, 1e-4);
	frames(30);
	EXPECT_FLOAT_EQ(pl()->speedboost, 1.25f);
	pl()->speedmaxtime60 = 179;
	frames(5);
	EXPECT_NEAR(pl()->speedboost, 1.2f, 1e-4);
	frames(40);
	EXPECT_FLOAT_EQ(pl()->speedboost, 1.0f);
}


TEST_F(BmoveInput, SpeedControlAcceleratesAtAQuarterOfBrakingAndSlowsWhenZoomed)
{
	// A negative request raises the speed. At a view of 60 braking moves it by 0.05 a frame and
	// accelerating by 0.0125, up to 0.7; a view of 30 halves the acceleration and the limit. The
	// size of the request changes the limit and not the rate, so -0.5 and -1 both give 0.00625
	// from rest. Braking never crosses 0: 0.01 ends at 0, not at -0.04.
	struct Case {
		f32 fov;
		f32 start, value;
		f32 expect;
	} cases[] = {
		{60, 0.0f, -1.0f, 0.0125f},    // from rest: a quarter rate
		{60, 0.1f, -1.0f, 0.1125f},
		{60, -0.1f, -1.0f, -0.05f},    // against the motion: braking rate
		{60, 0.69f, -1.0f, 0.7f},      // capped at the limit
		{60, 0.1f, 0.0f, 0.05f},       // no request: brakes toward 0
		{60, 0.01f, 0.0f, 0.0f},       // and stops there
		{60, -0.01f, 0.0f, 0.0f},
		{60, 0.0f, 1.0f, -0.0125f},
		{30, 0.0f, -1.0f, 0.00625f},   // zoomed to half: half the rate
		{30, 0.0f, -0.5f, 0.00625f},
		{30, 0.345f, -1.0f, 0.35f},    // and half the limit
	};
	for (const Case &c : cases) {
		viSetFovY(c.fov);
		pl()->speedverta = c.start;
		pl()->speedthetacontrol = c.start;
		bmoveUpdateSpeedVerta(c.value);
		bmoveUpdateSpeedThetaControl(c.value);
		EXPECT_NEAR(pl()->speedverta, c.expect, 1e-6) << c.fov << " " << c.start << " " << c.value;
		EXPECT_NEAR(pl()->speedthetacontrol, c.expect, 1e-6);
	}
	// The view is still at 30 from the last row, so these limits are -0.175 and 0.35, with the
	// sign opposite to the request.
	EXPECT_FLOAT_EQ(bmoveGetSpeedVertaLimit(0.5f), 30.0f * 0.5f * -0.7f / 60.0f);
	EXPECT_FLOAT_EQ(bmoveGetSpeedThetaControlLimit(-1.0f), 30.0f * 0.7f / 60.0f);
	EXPECT_EQ(bmoveGetSpeedVertaLimit(0.0f), 0.0f);
}

TEST_F(BmoveInput, MouseAndStickTurnScaleWithTheFieldOfView)
{
	mode(CONTROLMODE_PC);
	struct Case {
		f32 fov;
		s32 lvupdate240;
		f32 dx;
		// The stick turn is the square of the tilt over 70 with its sign kept, so 35 counts give
		// 0.25. A full tilt of 127 is held to 1, which gives -1 to the left.
		f32 aimx;
		f32 expect;
	} cases[] = {
		{60, 4, 1.5f, 0, 1.5f},
		{60, 8, 1.5f, 0, 0.75f},   // the mouse scale is 4 / lvupdate240
		{30, 4, 1.5f, 0, 0.75f},
		{60, 0, 1.0f, 0, 4.0f},    // and 4 when that is 0
		{60, 4, 0.0f, 35.0f / 127 + 0.001f, 0.25f}, // (35/70)^2
		{60, 4, 0.0f, -1.0f, -1.0f},
	};
	for (const Case &c : cases) {
		g_PlayerExtCfg[0].fovy = c.fov;
		pl()->zoominfovy = pl()->zoominfovynew = c.fov;
		g_Vars.lvupdate240 = c.lvupdate240;
		g_World.mousedx = c.dx;
		setAxis(ACTION_AXIS_AIM_X, c.aimx);
		frame();
		EXPECT_NEAR(pl()->speedtheta, c.expect, 1e-5) << c.fov << " " << c.lvupdate240 << " " << c.dx << " " << c.aimx;
		EXPECT_EQ(pl()->speedtheta, pl()->speedthetacontrol);
	}
}

TEST_F(BmoveInput, PitchCentringSnapsToTheTargetWithoutOvershoot)
{
	mode(0);
	player *p = pl();
	p->automovecentreenabled = 1;
	p->vv_verta = 30.0f;
	// The pitch that centring aims for, the same as the look-ahead gives on a flat floor.
	p->cachedlookahead = -4.0f;
	setAxis(ACTION_AXIS_MOVE_Y, 1.0f); // walking with the stick starts centring
	f32 prev = p->vv_verta;
	s32 snapped = -1;
	for (s32 i = 0; i < 200 && snapped < 0; i++) {
		frame();
		EXPECT_GE(p->vv_verta, -4.0f) << "frame " << i;
		EXPECT_LE(p->vv_verta, prev) << "frame " << i;
		prev = p->vv_verta;
		// An exact comparison is right here, because the last step must land on the target itself
		// and not merely near it. If that never happens within 200 frames, snapped stays -1 and
		// the assertion after the loop fails.
		if (p->vv_verta == -4.0f) {
			snapped = i;
		}
	}
	ASSERT_GT(snapped, 0);
	EXPECT_EQ(p->speedverta, 0.0f);
	EXPECT_EQ(p->docentreupdown, 0);

	// Modes that turn the look-ahead off never start it, but one under way continues.
	worldInit();
	mode(CONTROLMODE_PC);
	p = pl();
	p->automovecentreenabled = 1;
	p->automovecentre = 1;
	p->vv_verta = 30.0f;
	p->cachedlookahead = -4.0f;
	setAxis(ACTION_AXIS_MOVE_Y, 1.0f);
	frames(5);
	EXPECT_EQ(p->docentreupdown, 0);
	EXPECT_FLOAT_EQ(p->vv_verta, 30.0f);
	// Set by hand to stand for a centring already under way, which goes on in a mode that would
	// not have started one.
	p->docentreupdown = 1;
	frames(5);
	EXPECT_LT(p->vv_verta, 30.0f);
}

TEST_F(BmoveInput, NoWeaponCyclingInTheFirstTenFramesOrInACutscene)
{
	mode(2);
	struct Case {
		s32 lvframenum, tickmode, cycles;
	} cases[] = {
		{3, 1, 0}, {6, 1, 0}, {20, 6, 0}, {20, 1, 1},
	};
	for (const Case &c : cases) {
		worldInit();
		mode(2);
		g_Vars.lvframenum = c.lvframenum;
		g_Vars.tickmode = c.tickmode;
		// The tap takes three frames, two held and one for the release. Starting from 6 it is
		// therefore over while the frame number is still below ten.
		tap(ACTION_FIRE_SECONDARY, 2);
		EXPECT_EQ(g_Calls.cycleforward, c.cycles) << c.lvframenum << " " << c.tickmode;
		EXPECT_EQ(g_Calls.last.weaponforwardoffset, 1) << "the request is made either way";
	}
}

TEST_F(BmoveInput, VazadiroZoomStaysBetweenTwiceTheZoomMultiplierAndTheFieldOfView)
{
	mode(CONTROLMODE_PC);
	struct Case {
		// The framing value is held between 2 * mult and the player's own 60: 1 becomes 2, or 6
		// with a multiplier of 3, 200 becomes 60, and 25 passes unchanged.
		f32 framing, mult, expect;
	} cases[] = {
		{1.0f, 1.0f, 2.0f}, {1.0f, 3.0f, 6.0f}, {25.0f, 1.0f, 25.0f}, {200.0f, 1.0f, 60.0f},
	};
	for (const Case &c : cases) {
		g_Calls.weapon[0] = WEAPON_VAZADIRO;
		g_Calls.camfov = c.framing;
		g_PlayerExtCfg[0].fovzoommult = c.mult;
		pl()->autoeraserdist = 1000.0f;
		pl()->hands[0].gset.weaponfunc = 1;
		press(ACTION_FIRE_SECONDARY);
		frame();
		EXPECT_FLOAT_EQ(pl()->gunzoomfovs[1], c.expect) << c.framing << " " << c.mult;
	}
	// Without a target distance the zoom is left alone.
	pl()->gunzoomfovs[1] = 42.0f;
	// With the distance at 0 there is nothing to frame, so the 42 put in above must come through
	// the frame untouched.
	pl()->autoeraserdist = 0.0f;
	frame();
	EXPECT_EQ(pl()->gunzoomfovs[1], 42.0f);
	// Not aiming, the view is the player's own field of view.
	release(ACTION_FIRE_SECONDARY);
	frame();
	EXPECT_EQ(pl()->zoominfovynew, 60.0f);
}

TEST_F(BmoveInput, AutoAimTargetChangesAtMostOncePer30SixtiethsWhileItsValueFollows)
{
	prop a = {}, b = {};
	player *p = pl();
	// With -1 no wait is running, so the very first target is taken at once.
	p->autoyaimtime60 = -1;
	s32 changes = 0;
	prop *last = NULL;
	for (s32 i = 0; i < 90; i++) {
		prop *want = (i % 2) ? &a : &b;
		f32 value = i * 0.01f;
		bmoveUpdateAutoAimYProp(want, value);
		if (p->autoyaimprop != last) {
			changes++;
			last = p->autoyaimprop;
		}
		if (p->autoyaimprop == want) {
			EXPECT_FLOAT_EQ(p->autoaimy, value) << i;
		} else {
			// The wanted target alternates, so a refused call always follows one that asked for
			// the target being held. The value must still be the one from that previous call, and
			// not the refused target's.
			EXPECT_FLOAT_EQ(p->autoaimy, (i - 1) * 0.01f) << "a refused target keeps the value " << i;
		}
	}
	EXPECT_EQ(changes, 3);

	// The same target follows every call.
	for (s32 i = 0; i < 5; i++) {
		bmoveUpdateAutoAimXProp(&a, i * 0.1f);
		EXPECT_FLOAT_EQ(p->autoaimx, i * 0.1f);
	}
	EXPECT_EQ(p->autoxaimprop, &a);
}

TEST_F(BmoveInput, AutoAimSwitchesFollowTheMatchSetupInANormalMatch)
{
	bmoveSetAutoAimY(1);
	bmoveSetAutoAimX(0);
	EXPECT_EQ(bmoveIsAutoAimYEnabled(), 1);
	EXPECT_EQ(bmoveIsAutoAimXEnabled(), 0);
	// From here the two switches set above no longer decide: X was set to 0 and reads 1, while the
	// match option 8 turns Y off although it was set to 1.
	g_Vars.normmplayerisrunning = 1;
	optionsSetAutoAim(0, 1);
	g_MpSetup.options = 0;
	EXPECT_EQ(bmoveIsAutoAimXEnabled(), 1);
	g_MpSetup.options = 8;
	EXPECT_EQ(bmoveIsAutoAimYEnabled(), 0);
	EXPECT_EQ(bmoveIsAutoAimYEnabledForCurrentWeapon(), 0);
	g_MpSetup.options = 0;
}

TEST_F(BmoveInput, SmokeNoteTellsPositionAndHeadingEverySixtySixtiethsWhileAScriptRuns)
{
	// Takes only the entries logged after the given sequence number, so notes from earlier tests
	// don't count. The text is cut to begin at the tag, which lets the checks compare it exactly
	// whatever the log puts in front.
	auto notes = [](u32 since) {
		std::vector<std::string> out;
		for (s32 i = 0; i < sysLogRingGetCount(); i++) {
			const LogEntry *e = sysLogEntryGet(i);
			if (e && e->sequence > since && strstr(e->text, "BMOVE: smoke")) {
				out.push_back(strstr(e->text, "BMOVE: smoke"));
			}
		}
		return out;
	};
	u32 since = sysLogEntryGetSequence();
	// Long enough to pass at least two multiples of sixty, so a note written without a script
	// would show up.
	frames(130);
	EXPECT_TRUE(notes(since).empty()) << "quiet without a script";

	smokeGetState()->active = 1;
	g_Vars.lvframe60 = 50;
	g_World.pr->pos = {12.34f, -5.0f, 100.0f};
	pl()->vv_theta = 271.26f;
	since = sysLogEntryGetSequence();
	frames(135); // sixtieths 50 to 184
	// Cleared before the first assertion, since a failed ASSERT leaves the test at once and would
	// otherwise let the flag reach later tests.
	smokeGetState()->active = 0;
	std::vector<std::string> got = notes(since);
	// One note on the first frame with the script, at 50, then one each at 60, 120 and 180.
	ASSERT_EQ(got.size(), 4u);
	EXPECT_EQ(got[0], "BMOVE: smoke player=0 frame60=50 pos=(12.3,-5.0,100.0) theta=271.3");
	// The compared part runs on to the p of pos, so that a frame number merely beginning with 60,
	// such as 600, would not match.
	EXPECT_EQ(got[1].substr(0, 34), "BMOVE: smoke player=0 frame60=60 p");
	EXPECT_EQ(got[3].substr(0, 35), "BMOVE: smoke player=0 frame60=180 p");
}

} // namespace
