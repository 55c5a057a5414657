#ifndef QV_LIB_TRIG_H
#define QV_LIB_TRIG_H
/*
 * The game's own trigonometric and rounding functions.
 *
 * sinf, cosf, acosf, asinf, atan2f, floorf and ceilf are defined by the
 * engine library under exactly those names and replace the C library's for
 * the whole program: <math.h> declares them, and the executable exports them
 * so shared libraries that call them get them too. Their results come from a
 * short polynomial and table lookups and differ from the C library's in the
 * low digits; every caller sees these values and no others.
 *
 * Call the plain C names. std::sin(float) and the __builtin_ forms are folded
 * by the compiler when the argument is a constant, with the C library's
 * result.
 *
 * Units: radians for the float functions. atan2f takes (x, z) and returns
 * the angle in [0, 2 pi) from the +z axis towards the +x axis. sins and coss
 * take 16-bit angles (65536 per turn) and return s.15 values. acosx and asinx
 * take s.15 values and return angles in pi/65536 units.
 *
 * All functions are pure and may be called from any thread.
 */
#include <math.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Rounded down / up through a signed 32-bit integer (exact below 2^31). */
s32 floortoint(f32 value);
s32 ceiltoint(f32 value);

/* Cosine 0x7FFF = 1.0 -> angle 0..0xFFFF covering 0..pi. */
u16 acosx(s16 value);
/* Sine 0x7FFF = 1.0 -> angle -0x8000..0x7FFF covering -pi/2..pi/2. */
s16 asinx(s16 value);
/* Arccosine of x / 32768 (x from 0 to 32768) in pi/65536 units. */
s32 func0f096890(s32 x);

/* 16-bit angle -> s.15 sine / cosine. */
s16 sins(u16 angle);
s16 coss(u16 angle);

#ifdef __cplusplus
}
#endif

#endif
