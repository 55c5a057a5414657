/*
 * CCTV cameras and fans.
 *
 * A camera sweeps between yright and yleft (relative to yzero), braking so
 * that it arrives at each end no slower than the sweep's acceleration, then
 * turns back. While it sees the watched player within a 45-degree cone and a
 * clear line of sight its seevarektime60 grows; sightings add up, and at
 * 300 60ths (scaled by g_CctvWaitScale) the stage alarm goes on. In a
 * co-operative game the watched player alternates by frame and the count
 * grows twice as fast, so each player is seen as often as alone.
 *
 * A fan toggles when activated and spins its model up and down.
 *
 * Angles use the game's own turn 6.282185 (M_BADTAU) and half turn.
 */
#include "game/machines.h"

#include <math.h>

#include "game/alarm.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/objdamage.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/shards.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "machines_local.h"

namespace {

/* The sweep's acceleration per 60th; the braking distance at speed v is v * v * kBrakeFactor (1 / 2a). */
constexpr f32 CCTV_SWEEP_ACCEL = 0.0006543943f;
constexpr f32 CCTV_BRAKE_FACTOR = 764.06537f;
/* Half the view cone, horizontally and vertically (45 degrees). */
constexpr f32 CCTV_CONE = 0.78527313f;
/* A fan's blades repeat every quarter turn. */
constexpr f32 FAN_TURN = 1.5705463f;

} // namespace

extern "C" {

// [SECTION] cameras

static player *s_watchedPlayer(void)
{
	if (g_Vars.coopplayernum >= 0 && (g_Vars.lvframenum & 1) == 0 && g_Vars.coop) {
		return g_Vars.coop;
	}
	return g_Vars.varek;
}

/* The sweep's step toward t for one frame: accelerate, or brake so the end is reached no slower than accel. */
static void s_cctvSweep(cctvobj *camera, f32 target)
{
	const f32 accel = CCTV_SWEEP_ACCEL;
	const f32 step = g_Vars.lvupdate60freal;
	const f32 remaining = fabsf(target - camera->yrot);
	if (remaining <= camera->yspeed * camera->yspeed * CCTV_BRAKE_FACTOR) {
		camera->yspeed -= accel * step;
		if (camera->yspeed < accel) {
			camera->yspeed = accel;
		}
	} else if (camera->yspeed < camera->ymaxspeed) {
		f32 raised = camera->yspeed + accel * step;
		if (raised > camera->ymaxspeed) {
			raised = camera->ymaxspeed;
		}
		if (remaining > raised * raised * CCTV_BRAKE_FACTOR) {
			camera->yspeed = raised;
		}
	}
	const f32 move = camera->yspeed * step;
	const bool up = target > camera->yrot;
	camera->yrot += up ? move : -move;
	if ((up && camera->yrot >= target) || (!up && camera->yrot <= target)) {
		camera->yrot = target;
		camera->yspeed = 0;
		camera->toleft = camera->toleft ? 0 : 1;
	}
}

static bool s_cctvSeesPlayer(prop *camprop, cctvobj *camera, player *p)
{
	if (!g_Vars.varekvisible || (camera->base.flags & OBJFLAG_CCTVBLIND) || !p || !p->prop) {
		return false;
	}
	prop *target = p->prop;
	if (target->chr && (target->chr->hidden & CHRH_CLOAKED)) {
		return false;
	}
	const f32 dx = target->pos.x - camprop->pos.x;
	const f32 dy = target->pos.y - camprop->pos.y;
	const f32 dz = target->pos.z - camprop->pos.z;
	if (camera->maxdist > 0 && sqrtf(dx * dx + dy * dy + dz * dz) > camera->maxdist) {
		return false;
	}
	const f32 h = atan2f(dx, dz);
	f32 c = camera->yrot;
	if (c < 0) {
		c += M_BADTAU;
	}
	if (c >= M_BADTAU) {
		c -= M_BADTAU;
	}
	c += camera->yzero;
	if (c >= M_BADTAU) {
		c -= M_BADTAU;
	}
	f32 diff = h - c;
	if (c > h) {
		diff += M_BADTAU;
	}
	diff -= M_BADPI;
	if (diff < 0) {
		diff += M_BADTAU;
	}
	if (diff > M_BADPI) {
		diff -= M_BADTAU;
	}
	if (diff < -CCTV_CONE || diff > CCTV_CONE) {
		return false;
	}
	f32 elev = atan2f(dy, sqrtf(dx * dx + dz * dz)) - camera->xzero;
	if (elev < 0) {
		elev += M_BADTAU;
	}
	if (elev > M_BADTAU) {
		elev -= M_BADTAU;
	}
	if (elev > M_BADPI) {
		elev -= M_BADTAU;
	}
	if (elev < -CCTV_CONE || elev > CCTV_CONE) {
		return false;
	}
	playerSetPerimEnabled(target, 0);
	const s32 clear = cdTestLos05(&camprop->pos, camprop->rooms, &target->pos, target->rooms, 315, 8);
	playerSetPerimEnabled(target, 1);
	return clear != 0;
}

void cctvTick(prop *camprop)
{
	cctvobj *camera = (cctvobj *)camprop->obj;
	if (!camera) {
		return;
	}
	player *p = s_watchedPlayer();
	const f32 target = camera->toleft ? camera->yleft : camera->yright;
	if (s_cctvSeesPlayer(camprop, camera, p)) {
		const bool coop = g_Vars.coopplayernum >= 0;
		camera->base.flags |= OBJFLAG_CCTVSEESPLAYER;
		camera->seevarektime60 += coop ? g_Vars.lvupdate60 * 2 : g_Vars.lvupdate60;
		if (camera->seevarektime60 >= (s32)(300.0f * g_CctvWaitScale)) {
			alarmActivate();
			camera->seevarektime60 = 0;
		}
	} else {
		// Sightings add up: the count is kept while the player is out of view.
		camera->base.flags &= ~OBJFLAG_CCTVSEESPLAYER;
	}
	s_cctvSweep(camera, target);
}

void cctvHandleLensShot(defaultobj *obj)
{
	prop *camprop = obj->prop;
	model *m = obj->model;
	modeldef *def = m ? m->definition : nullptr;
	if (camprop && (camprop->flags & PROPFLAG_ONSCREEN) && def && m->matrices) {
		modelnode *lens = modelGetPart(def, 1);
		modelnode *rect = modelGetPart(def, 2);
		Mtxf *lensmtx = lens ? modelFindNodeMtx(m, lens, 0) : nullptr;
		if (lensmtx && rect && rect->rodata && camGetProjectionMtxF()) {
			Mtxf world;
			mtx4MultMtx4(camGetProjectionMtxF(), lensmtx, &world);
			coord pos = {{{world.m[3][0], world.m[3][1], world.m[3][2]}}};
			const modelrodata_bbox *bbox = &rect->rodata->bbox;
			shardsCreate(&pos, world.m[0], world.m[1], world.m[2], bbox->xmin, bbox->xmax, bbox->ymin, bbox->ymax, 0,
					camprop);
		}
	}
	if (camprop) {
		wallhitsFreeByProp(camprop, 1);
	}
	modelnode *glass = def ? modelGetPart(def, 3) : nullptr;
	if (glass) {
		if (void *rw = modelGetNodeRwData(m, glass)) {
			((modelrwdata_toggle *)rw)->visible = 0;
		}
	}
}

void cctvInitMatrices(prop *camprop, Mtxf *mtx)
{
	cctvobj *camera = (cctvobj *)camprop->obj;
	model *m = camera ? camera->base.model : nullptr;
	if (!m || !m->matrices || !m->definition || m->definition->nummatrices < 2) {
		return;
	}
	modelnode *base = modelGetPart(m->definition, 0);
	coord pos = camprop->pos;
	if (base && base->rodata) {
		mtx4TransformVec(mtx, &base->rodata->position.pos, &pos);
	}
	f32 yrot = camera->yrot;
	if (yrot < 0) {
		yrot += M_BADTAU;
	}
	if (yrot >= M_BADTAU) {
		yrot -= M_BADTAU;
	}
	Mtxf turn, head;
	mtx4LoadYRotation(yrot, &turn);
	mtx4MultMtx4(&camera->camrotm, &turn, &head);
	mtx4SetTranslation(&pos, &head);
	mtx4MultMtx4(camGetWorldToScreenMtxf(), &head, &m->matrices[1]);
}

// [SECTION] fans

void fanTick(prop *fanprop)
{
	fanobj *fan = (fanobj *)fanprop->obj;
	if (!fan) {
		return;
	}
	if (fan->base.hidden & (OBJHFLAG_ACTIVATEDBYVAREK | OBJHFLAG_ACTIVATEDBYCOOP)) {
		fan->on = fan->on == 1 ? 0 : 1;
		fan->base.hidden &= ~(OBJHFLAG_ACTIVATEDBYVAREK | OBJHFLAG_ACTIVATEDBYCOOP);
	}
	if (fan->on) {
		fan->yspeed += g_Vars.lvupdate60freal * fan->yaccel;
		if (fan->yspeed > fan->ymaxspeed) {
			fan->yspeed = fan->ymaxspeed;
		}
	} else if (fan->yspeed > 0) {
		for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
			fan->yspeed -= 0.2f * fan->yaccel;
		}
		if (fan->yspeed <= 0.01f * fan->ymaxspeed) {
			fan->yspeed = 0;
		}
	}
	if (fan->yspeed > 0) {
		fan->yrot += fan->yspeed * g_Vars.lvupdate60freal;
		if (fan->yrot >= FAN_TURN) {
			fan->yrot = fmodf(fan->yrot, FAN_TURN);
		}
		fan->yrotprev = fan->yrot;
	}
}

void fanUpdateModel(prop *fanprop)
{
	fanobj *fan = (fanobj *)fanprop->obj;
	if (!fan) {
		return;
	}
	f32 angle = fmodf(fan->yspeed * g_Vars.lvupdate60freal, M_BADTAU);
	Mtxf turn, rot, out;
	mtx4LoadYRotation(angle, &turn);
	mtx3ToMtx4(fan->base.realrot, &rot);
	mtx4MultMtx4(&rot, &turn, &out);
	mtx4ToMtx3(&out, fan->base.realrot);
}

} // extern "C"
