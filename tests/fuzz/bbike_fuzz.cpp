/*
 * Hoverbike mode driven by random input from a random placement on the
 * movement fixture's arena: the first bytes place the bike and its
 * heading; then each record is one frame's throttle and steering (digital
 * and analog), the bike's speed and turn rate (the motion model is the
 * fixture's, so the input sets them), an activate or exit press, the
 * control mode and the frame length; 600 frames at most. Whatever the
 * input, bike and rider stay finite and the bike never gets inside the
 * arena's walls.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "actionmap.h"
#include "bbike_wraps.h"
#include "bmove_fixture.h"
#include "game/bmove.h"
#include "lib/collision.h"
#include "lib/vars.h"

extern "C" void bbikeHandleActivate(void);

namespace {

struct Frame {
	u8 steps;
	s8 walk, strafe;
	s8 vx, vz, w;
	u8 buttons;
	u8 frame240;
};

bool s_inside(const coord &pos, f32 radius)
{
	// A hair of the collision's tolerance inside the radius.
	const f32 r = radius - 1;
	return pos.x >= r && pos.x <= 4000 - r && pos.z >= r && pos.z <= 4000 - r;
}

bool s_finite(const coord &c) { return isfinite(c.x) && isfinite(c.y) && isfinite(c.z); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static qvtest::BmoveWorld *world = new qvtest::BmoveWorld();
	static hoverbikeobj bike;
	if (size < 3) {
		return 0;
	}
	player *p = world->p;
	prop *bp = &g_Vars.props[2];
	memset(bp, 0, sizeof(*bp));
	memset(&bike, 0, sizeof(bike));
	bp->type = PROPTYPE_OBJ;
	bp->obj = &bike.base;
	bp->rooms[0] = 1;
	bp->rooms[1] = -1;
	bike.base.prop = bp;
	bike.base.type = OBJTYPE_HOVERBIKE;
	qvtest::bikeIo() = qvtest::BikeIo();

	// The bike on the open floor away from the steps, the rider beside it.
	const f32 bx = 200 + data[0] * 14.0f, bz = 2000 + data[1] * 7.0f;
	const f32 turn = data[2] * (6.282185f / 256);
	bp->pos = {{{bx, 50, bz}}};
	bike.hov.yrot = turn;
	const f32 c = cosf(turn), s = sinf(turn);
	const f32 rot[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
	memcpy(bike.base.realrot, rot, sizeof(rot));
	world->place(bx, 0, bz);
	bmoveSetMode(MOVEMODE_WALK);
	p->hoverbike = bp;
	bmoveSetMode(MOVEMODE_BIKE);

	const size_t reclen = sizeof(Frame);
	s32 frames = 0;
	for (size_t at = 3; at + reclen <= size && frames < 600; at += reclen, frames++) {
		Frame f;
		memcpy(&f, data + at, reclen);
		qvtest::bmoveScript() = qvtest::fuzzStepScript(f.steps, f.walk, f.strafe);
		qvtest::BikeIo &io = qvtest::bikeIo();
		io.controlmode = (f.buttons >> 4) % 9;
		io.exitpressed = f.buttons & 1;
		io.actions[ACTION_VEHICLE_ACCELERATE] = (f.buttons >> 1 & 1) ? 1.0f : 0.0f;
		io.actions[ACTION_VEHICLE_STEER_RIGHT] = (f.buttons >> 2 & 1) ? 1.0f : 0.0f;
		bike.speed[0] = f.vx * 0.25f;
		bike.speed[1] = f.vz * 0.25f;
		bike.w = f.w * 0.001f;
		p->speedtheta = f.w / 127.0f;
		world->frame(f.frame240 % 13);
		if ((f.buttons >> 3 & 1) && p->varekmovemode == MOVEMODE_BIKE) {
			p->activatetimelast = g_Vars.lvframe60;
			bbikeHandleActivate();
		}
		if (!s_finite(p->prop->pos) || !s_finite(bp->pos) || !isfinite(bike.speed[0]) || !isfinite(bike.speed[1])
				|| !s_finite(p->varek2.unk1c)) {
			__builtin_trap();
		}
		if (!s_inside(bp->pos, qvtest::BBIKE_RADIUS)) {
			__builtin_trap();
		}
		if (p->varekmovemode != MOVEMODE_BIKE) {
			if (!s_inside(p->prop->pos, p->varek2.radius)) {
				__builtin_trap();
			}
			break;
		}
	}
	bmoveSetMode(MOVEMODE_WALK);
	p->hoverbike = nullptr;
	qvtest::bmoveScript() = movedata{};
	return 0;
}
