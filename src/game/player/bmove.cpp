/*
 * The small movement operations every move mode shares: the rooms a
 * player's box overlaps, the crouch position, knock-back decay and its
 * split into forward and sideways parts, the residual speed left over from
 * a vehicle, and the eye position. They sit with the engine (the capsule
 * sweeps ask for a player's rooms); the movement frame itself and the
 * modes are in bmove_tick.cpp, bwalk*.cpp and bhead.cpp.
 *
 * A player's box for room membership spans 50 out in x and z and from 10
 * below the feet to 10 above the head; the feet are the eye position less
 * the landing dip (crouchheight) and the eye height.
 */
#include <math.h>

#include "game/bmove.h"
#include "game/player.h"

#include "game/bg.h"
#include "game/prop.h"
#include "lib/vars.h"

extern "C" {
void propDeregisterRooms(struct prop *prop);
void propRegisterRooms(struct prop *prop);
}

void bmoveFindEnteredRoomsByPos(player *player, const coord *mid, RoomNum *rooms)
{
	const f32 base = mid->y - player->crouchheight - player->vv_eyeheight;
	const coord min = {{{mid->x - 50, base - 10, mid->z - 50}}};
	const coord max = {{{mid->x + 50, base + player->vv_headheight + 10, mid->z + 50}}};

	bgFindEnteredRooms(&min, &max, rooms, 7, 0);
}

void bmoveFindEnteredRooms(player *player, RoomNum *rooms)
{
	bmoveFindEnteredRoomsByPos(player, &player->prop->pos, rooms);
}

void bmoveUpdateRooms(player *player)
{
	if (!player || !player->prop) {
		return;
	}

	propDeregisterRooms(player->prop);
	bmoveFindEnteredRooms(player, player->prop->rooms);
	propRegisterRooms(player->prop);
}

s32 bmoveGetCrouchPos(void)
{
	const player *p = g_Vars.currentplayer;
	return p->crouchpos < p->autocrouchpos ? p->crouchpos : p->autocrouchpos;
}

s32 bmoveGetCrouchPosByPlayer(s32 playernum)
{
	const player *p = g_Vars.players[playernum];
	return p->crouchpos < p->autocrouchpos ? p->crouchpos : p->autocrouchpos;
}

void bmove0f0cb904(coord *speed)
{
	if (speed->x == 0 && speed->z == 0) {
		return;
	}

	f32 len = sqrtf(speed->x * speed->x + speed->z * speed->z);

	if (len > 1.5f) {
		const f32 scale = 1.5f / len;
		speed->x *= scale;
		speed->z *= scale;
		len = 1.5f;
	}

	for (s32 i = 0; i < 3; i++) {
		f32 c = speed->f[i];

		if (len <= 0.0001f) {
			speed->f[i] = 0;
		} else if (c != 0) {
			const f32 next = c - 0.033333335f * g_Vars.lvupdate60freal * c / len;
			speed->f[i] = (next > 0) == (c > 0) && next != 0 ? next : 0;
		}
	}
}

void bmove0f0cba88(f32 *a, f32 *b, coord *c, f32 mult1, f32 mult2)
{
	if (c->x == 0 && c->z == 0) {
		*a = 0;
		*b = 0;
		return;
	}

	bmove0f0cb904(c);
	*a = c->z * mult2 - c->x * mult1;
	*b = -c->x * mult2 - c->z * mult1;
}

void bmoveUpdateMoveInitSpeed(coord *newpos)
{
	player *p = g_Vars.currentplayer;

	for (s32 i = 0; i < 3; i += 2) {
		f32 &v = p->moveinitspeed.f[i];

		if (v != 0 && v > -0.001f && v < 0.001f) {
			v = 0;
		} else {
			v *= 0.9f;
			newpos->f[i] += g_Vars.lvupdate60freal * v;
		}
	}
}

void bmove0f0cc19c(coord *pos)
{
	player *p = g_Vars.currentplayer;

	p->varek2.unk10 = *pos;

	if (p->isdead && p->varekleandown > 0) {
		p->varekleandown -= 0.25f;

		if (p->varekleandown < 0) {
			p->varekleandown = 0;
		}
	}

	if (p->vv_verta < 0) {
		p->varek2.unk10.y -= (1 - p->vv_cosverta) * p->varekleandown;
	}

	if (p->varek2.unk10.y < p->vv_ground + 10) {
		p->varek2.unk10.y = p->vv_ground + 10;
	}
}
