/*
 * The camera drone flown by random input from a random start on the
 * movement fixture's arena: the first bytes place the drone and pick the
 * control mode, then each record of the input is one frame's sticks,
 * buttons, mouse and frame length; 600 frames at most. Whatever the input,
 * the drone's position stays finite, inside the arena's walls and within
 * its height band over the floor.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "bmove_fixture.h"
#include "eyespy_wraps.h"
#include "game/body.h"
#include "game/eyespy.h"
#include "game/player_tick.h"
#include "lib/vars.h"
#include "prop_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static qvtest::BmoveWorld *world = new qvtest::BmoveWorld();
	static prop *dp = nullptr;
	static eyespy e;
	player *p = world->p;
	if (!dp) {
		qvtest::propFixtureAdopt(world->stage.props.data(), qvtest::ChrStage::NUM_PROPS, g_Vars.roomcount);
		pad pd = {};
		pd.pos = {{{500, 0, 500}}};
		pd.room = 1;
		dp = bodyAllocateEyespy(&pd, 1);
		if (!dp) {
			__builtin_trap();
		}
	}
	if (size < 4) {
		return 0;
	}
	g_PlayersWithControl[0] = 1;
	g_Vars.currentplayerstats = nullptr;
	// The player somewhere on the open floor, facing anywhere; the drone launched ahead of him.
	world->place(100 + data[0] * 14.0f, 0, 100 + data[1] * 14.0f);
	p->vv_theta = data[2] * (360.0f / 256);
	qvtest::eyespyControlMode() = data[3] % 9;
	e = {};
	e.prop = dp;
	e.held = 1;
	e.bobdir = 1;
	e.bobactive = 1;
	dp->chr->chrflags |= 0x410;
	p->eyespy = &e;
	if (!eyespyTryLaunch()) {
		p->eyespy = nullptr;
		return 0;
	}

	const size_t reclen = sizeof(qvtest::EyespyInput);
	s32 frames = 0;
	for (size_t at = 4; at + reclen <= size && frames < 600; at += reclen, frames++) {
		memcpy(&qvtest::eyespyInput(), data + at, reclen);
		qvtest::chrStageAdvanceClock(1 + qvtest::eyespyInput().frame240 % 12);
		eyespyProcessInput(1);
		if (!e.deployed) {
			break;
		}
		const coord &pos = dp->pos;
		if (!isfinite(pos.x) || !isfinite(pos.y) || !isfinite(pos.z)) {
			__builtin_trap();
		}
		// The arena's walls at 0 and 4000; the drone's radius keeps it 26 inside them.
		if (pos.x < 0 || pos.x > 4000 || pos.z < 0 || pos.z > 4000) {
			__builtin_trap();
		}
		if (e.height < 80 - 0.01f || e.height > 160 + 0.01f) {
			__builtin_trap();
		}
		if (fabsf(pos.y - (dp->chr->manground + e.height)) > 0.05f) {
			__builtin_trap();
		}
	}
	p->eyespy = nullptr;
	return 0;
}
