/*
 * The eased approach shared by doors, lifts, hover objects, autoguns, the
 * chopper and turning characters: a value moves towards its target with an
 * acceleration, a braking deceleration and a top speed, one step per 60th
 * of the frame. The speed is not cleared on arrival; callers that stop on
 * arrival clear it themselves.
 */
#include "game/propmotion.h"
#include "lib/vars.h"

namespace {

constexpr f32 TURN = 6.282185f;
constexpr f32 HALF = 3.1415927f;

} // namespace

extern "C" {

void applySpeed(f32 *distdone, f32 maxdist, f32 *speed, f32 accel, f32 decel, f32 maxspeed)
{
	f32 d = *distdone;
	f32 v = *speed;

	for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
		const f32 r = maxdist - d;
		// The stopping distance v² / 2b; without a deceleration it is endless (a moving value keeps its speed).
		const f32 s = decel != 0 ? v * v * 0.5f / decel : (v != 0 ? __builtin_inff() : 0);

		if (r > 0) {
			if (v > 0 && s >= r) {
				v = v - decel > decel ? v - decel : decel;
			} else if (v < maxspeed) {
				v = v < 0 ? v + decel : v + accel;
				if (v > maxspeed) {
					v = maxspeed;
				}
			}
			if (v >= r) {
				d = maxdist;
				break;
			}
			d += v;
		} else {
			if (v < 0 && s >= -r) {
				v = v + decel < -decel ? v + decel : -decel;
			} else if (v > -maxspeed) {
				v = v > 0 ? v - decel : v - accel;
				if (v < -maxspeed) {
					v = -maxspeed;
				}
			}
			if (v <= r) {
				d = maxdist;
				break;
			}
			d += v;
		}
	}

	*distdone = d;
	*speed = v;
}

void applyRotation(f32 *angle, f32 maxrot, f32 *speed, f32 accel, f32 decel, f32 maxspeed)
{
	if (maxrot - *angle < -HALF) {
		maxrot += TURN;
	} else if (maxrot - *angle >= HALF) {
		maxrot -= TURN;
	}

	applySpeed(angle, maxrot, speed, accel, decel, maxspeed);

	if (*angle < 0) {
		*angle += TURN;
	}
	if (*angle >= TURN) {
		*angle -= TURN;
	}
}

} // extern "C"
