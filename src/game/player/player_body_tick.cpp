/*
 * The third-person body's frame. Each frame the prop pass asks every
 * player prop to update its body: a body that plays its own animation
 * (cutscenes, scripted cameras) leads and the player follows it, the
 * ground heights handed over between them; a body seen by another player,
 * or from the drone or rocket view, follows the player's movement with the
 * animation choice of player_body_anim.cpp; otherwise (the eye's view) the
 * body only keeps the player's place and ground.
 */
#include "game/player_body.h"

#include <math.h>

#include "game/bmove.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "system.h"

namespace {
constexpr f32 TURN = 6.282185f;
}

extern "C" {
void chrUpdateCloak(chrdata *chr);
}

namespace {

constexpr u32 CHRHFLAG_TICKED = 0x800;
constexpr f32 GROUND_LIMIT = 1000000.0f;

bool s_groundOk(f32 g)
{
	return g >= -GROUND_LIMIT && g <= GROUND_LIMIT;
}

/* An animation-driven body: the chr ticks on its own and the player follows it, the ground handed over between them. */
s32 s_followBody(player *p, prop *prop, chrdata *chr)
{
	chr->chrflags |= 0x01;
	playerSetPerimEnabled(p->prop, 0);
	const s32 op = chrTick(prop);
	playerSetPerimEnabled(p->prop, 1);

	const bool airborne = p->vv_manground > p->vv_ground + 2 || p->bdeltapos.y > 0.5f || p->isfalling;
	bool valid = s_groundOk(chr->ground);
	if (valid && p->prop) {
		const f32 near = fabsf(chr->ground - p->prop->pos.y) <= 2 ? 8.0f : 96.0f;
		valid = fabsf(chr->ground - p->vv_ground) <= near;
	}
	if (valid && !airborne) {
		const f32 was = p->vv_manground;
		p->vv_ground = chr->ground;
		p->vv_manground = chr->ground;
		if (was != p->vv_manground) {
			sysLogPrintf(LOG_NOTE,
				"GROUNDSNAP: GROUNDED sync chr->ground=%.1f -> player manground=%.1f (was %.1f) ground=%.1f "
				"deltaY=%.2f isfalling=%d",
				chr->ground, p->vv_manground, was, p->vv_ground, p->bdeltapos.y, p->isfalling);
		}
	} else if (airborne) {
		chr->ground = p->vv_manground;
		chr->manground = p->vv_manground;
		prop->pos.y = p->prop->pos.y;
		sysLogPrintf(LOG_NOTE,
			"GROUNDSNAP: AIRBORNE pushing chr to player manground=%.1f ground=%.1f deltaY=%.2f isfalling=%d gap=%.1f",
			p->vv_manground, p->vv_ground, p->bdeltapos.y, p->isfalling, p->vv_manground - p->vv_ground);
	} else {
		f32 g = p->vv_ground;
		if (!s_groundOk(g)) {
			g = p->vv_manground;
			if (!s_groundOk(g)) {
				sysLogPrintf(LOG_WARNING, "GROUNDSNAP: ignoring invalid chr->ground=%.1f; using player ground=%.1f for "
					"stage=0x%02x room=%d", chr->ground, p->prop->pos.y, g_Vars.stagenum, p->prop->rooms[0]);
				g = p->prop->pos.y;
			}
		}
		chr->ground = chr->manground = g;
		p->vv_ground = p->vv_manground = g;
	}
	chr0f0220ac(chr);

	coord pos = prop->pos;
	if ((prop->flags & PROPFLAG_ONSCREEN) && chr->model && chr->model->matrices) {
		const Mtxf *root = &chr->model->matrices[0];
		modelGetRootPosition(chr->model, &pos);
		pos.x += root->m[2][0] * 7;
		pos.y += root->m[2][1] * 7;
		pos.z += root->m[2][2] * 7;
	}
	p->vv_theta = (TURN - chrGetInverseTheta(chr)) * 360.0f / TURN;
	p->vv_verta = 0;
	bmoveUpdateVerta();
	bmove0f0cc19c(&pos);
	return op;
}

/* A movement-driven body: the animation follows the player's speeds, the facing lags the view. */
s32 s_followPlayer(player *p, s32 pn, prop *prop, chrdata *chr)
{
	chr->actiontype = ACT_VAREKMULTI;
	if (!(chr->hidden & CHRHFLAG_TICKED)) {
		const s16 before = chr->model ? modelGetAnimNum(chr->model) : 0;
		attackanimconfig **slot = &chr->act_attack.animcfg;
		playerChooseThirdPersonAnimation(chr, bmoveGetCrouchPosByPlayer(pn), p->speedsideways, p->speedforwards,
			p->speedtheta, &p->angleoffset, slot);
		if (chr->model && modelGetAnimNum(chr->model) == before) {
			const bool dead = chrIsDead(chr) != 0;
			f32 rotx = dead ? 0 : p->shootrotx;
			if (*slot) {
				chrCalculateAimEndProperties(chr, *slot, p->hands[1].inuse, p->hands[0].inuse, rotx);
				chr->hidden2 &= ~0x04;
			} else {
				chr->hidden2 |= 0x04;
				chr->aimendback = rotx;
				chr->aimendrshoulder = 0;
				chr->aimendlshoulder = 0;
			}
			chr->aimendsideback = dead ? 0 : p->shootroty;
			chr->aimendcount = 10;
			chrSetFiring(chr, 0, p->hands[0].flashon);
			chrSetFiring(chr, 1, p->hands[1].flashon);
		}
	}
	const coord saved = prop->pos;
	if (chr->model) {
		coord root;
		modelGetRootPosition(chr->model, &root);
		root.x = prop->pos.x;
		root.z = prop->pos.z;
		modelSetRootPosition(chr->model, &root);
	}
	f32 look = (360.0f - p->vv_theta) * 0.017450513f - p->angleoffset;
	while (look < 0) {
		look += TURN;
	}
	while (look >= TURN) {
		look -= TURN;
	}
	chrSetLookAngle(chr, look);
	chr->chrflags |= 0x01;
	const s32 op = chrTick(prop);
	prop->pos = saved;
	if (!(chr->hidden & CHRHFLAG_TICKED)) {
		for (s32 i = 0; i < 2; i++) {
			coord gun;
			if (chrGetGunPos(chr, i, &gun)) {
				p->chrmuzzlelastpos[i] = gun;
				p->chrmuzzlelast[i] = g_Vars.lvframenum;
			} else if (p->chrmuzzlelast[i] < g_Vars.lvframenum - 1) {
				p->chrmuzzlelastpos[i] = p->hands[i].muzzlepos;
			}
		}
	}
	chr->hidden |= CHRHFLAG_TICKED;
	return op;
}

} // namespace

extern "C" s32 playerTickThirdPerson(prop *prop)
{
	const s32 pn = playermgrGetPlayerNumByProp(prop);
	player *p = pn >= 0 && pn < MAX_PLAYERS ? g_Vars.players[pn] : nullptr;
	if (!p) {
		return 0;
	}
	chrdata *chr = prop->chr;
	const bool body = p->haschrbody && chr && p->model00d4;
	if (g_Vars.currentplayerindex == 0 && body) {
		chr->hidden &= ~CHRHFLAG_TICKED;
	}
	const bool rocketview = p->visionmode == 2;
	if (body && p->cameramode == 1 && !rocketview) {
		return s_followBody(p, prop, chr);
	}
	if (body && ((g_Vars.mplayerisrunning && pn != g_Vars.currentplayernum) || p->cameramode == 2
			|| (p->cameramode == 1 && rocketview))) {
		return s_followPlayer(p, pn, prop, chr);
	}
	if (chr) {
		if (playerGetCount() == 1) {
			chrUpdateCloak(chr);
		}
		if (body && chr->model) {
			coord root;
			modelGetRootPosition(chr->model, &root);
			root.x = prop->pos.x;
			root.z = prop->pos.z;
			modelSetRootPosition(chr->model, &root);
		}
		chr->ground = p->vv_ground;
		chr->manground = p->vv_manground;
		chr->sumground = p->vv_manground * 9.999998f;
		if (g_Vars.mplayerisrunning) {
			// Removed at the end of the frame the way a replaced weapon is.
			for (s32 i = 0; i < 2; i++) {
				if (struct prop *held = chr->weapons_held[i]) {
					if (held->obj) {
						held->obj->hidden |= OBJHFLAG_REMOVE;
					}
					chr->weapons_held[i] = nullptr;
				}
			}
		}
	}
	prop->flags &= ~PROPFLAG_ONSCREEN;
	return 0;
}
