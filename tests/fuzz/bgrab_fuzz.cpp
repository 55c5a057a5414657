/*
 * Grab mode driven by random input from a random placement on the
 * movement fixture's arena: the first bytes place the player, his heading
 * and the held crate's offset; then each record is one frame's digital
 * steps, analog walk and strafe, turn speed and frame length; 600 frames
 * at most. Whatever the input, both positions stay finite and neither the
 * player nor the crate gets inside the arena's walls.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "bgrab_wraps.h"
#include "bmove_fixture.h"
#include "game/bmove.h"
#include "lib/collision.h"
#include "lib/vars.h"

namespace {

struct Frame {
	u8 steps;
	s8 walk, strafe, turn;
	u8 frame240;
};

bool s_inside(const coord &pos, f32 radius)
{
	// A hair of the collision's tolerance inside the radius.
	const f32 r = radius - 1;
	return pos.x >= r && pos.x <= 4000 - r && pos.z >= r && pos.z <= 4000 - r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static qvtest::BmoveWorld *world = new qvtest::BmoveWorld();
	static defaultobj obj;
	static geocyl cyl;
	if (size < 5) {
		return 0;
	}
	player *p = world->p;
	prop *cp = &g_Vars.props[2];
	memset(cp, 0, sizeof(*cp));
	memset(&obj, 0, sizeof(obj));
	memset(&cyl, 0, sizeof(cyl));
	cp->type = PROPTYPE_OBJ;
	cp->obj = &obj;
	cp->rooms[0] = 1;
	cp->rooms[1] = -1;
	obj.prop = cp;
	obj.type = 1;
	obj.flags3 = 0x02000000 | 0x3;
	obj.geocyl = &cyl;
	cyl.radius = qvtest::BGRAB_OBJ_RADIUS;
	qvtest::grabIo() = qvtest::GrabIo();

	// The player on the open floor away from the steps; the crate 60 to 180 from him in any direction.
	const f32 px = 200 + data[0] * 14.0f, pz = 2000 + data[1] * 7.0f;
	world->place(px, 0, pz);
	p->vv_theta = data[2] * (360.0f / 256);
	const f32 a = data[3] * (6.2831853f / 256), d = 60 + data[4] * (120.0f / 256);
	cp->pos = {{{px + sinf(a) * d, 50, pz + cosf(a) * d}}};
	if (!s_inside(cp->pos, qvtest::BGRAB_OBJ_RADIUS)) {
		return 0;
	}
	cyl.x = cp->pos.x;
	cyl.z = cp->pos.z;
	bmoveSetMode(MOVEMODE_WALK);
	bmoveGrabProp(cp);

	const size_t reclen = sizeof(Frame);
	s32 frames = 0;
	for (size_t at = 5; at + reclen <= size && frames < 600; at += reclen, frames++) {
		Frame f;
		memcpy(&f, data + at, reclen);
		qvtest::bmoveScript() = qvtest::fuzzStepScript(f.steps, f.walk, f.strafe);
		p->speedtheta = f.turn / 127.0f;
		world->frame(f.frame240 % 13);
		const coord &pp = p->prop->pos;
		const coord &op = cp->pos;
		if (!isfinite(pp.x) || !isfinite(pp.y) || !isfinite(pp.z) || !isfinite(op.x) || !isfinite(op.z)) {
			__builtin_trap();
		}
		if (!s_inside(pp, p->varek2.radius) || !s_inside(op, qvtest::BGRAB_OBJ_RADIUS)) {
			__builtin_trap();
		}
		if (p->varekmovemode != MOVEMODE_GRAB) {
			break;
		}
	}
	bmoveSetMode(MOVEMODE_WALK);
	qvtest::bmoveScript() = movedata{};
	return 0;
}
