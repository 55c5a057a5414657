/*
 * Weak least form of the characters' ballistic aim the trajectory
 * correction asks for, until the character firing code brings the real
 * one: the direction straight at the aim point.
 */
#include "game/bgun_shot.h"

#include <math.h>

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" QV_WEAK f32 chrCalculateTrajectory(coord *frompos, f32 speed, coord *aimpos, coord *dir)
{
	STANDIN();
	(void)speed;
	const f32 x = aimpos->x - frompos->x, y = aimpos->y - frompos->y, z = aimpos->z - frompos->z;
	const f32 len = sqrtf(x * x + y * y + z * z);
	if (!(len > 0.0f)) {
		dir->x = dir->y = 0.0f;
		dir->z = -1.0f;
		return 0.0f;
	}
	dir->x = x / len;
	dir->y = y / len;
	dir->z = z / len;
	return dir->y;
}
