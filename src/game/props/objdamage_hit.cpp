/*
 * One bullet hit on an object: what the player sees and hears (sparks,
 * shield ripple, hit sound, bullet hole), the damage with its per-type
 * scales, and the knock the object takes (loosened, pushed or bounced).
 * The shot code calls objHit for every object entry of a shot's hit list.
 */
#include <math.h>

#include "game/camera.h"
#include "game/objdamage.h"
#include "game/propshot.h"
#include "game/setup.h"
#include "game/sparks.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "objdamage_local.h"
#include "propshot_local.h"

// Turns one hit entry into effects first and consequences second. objHit works out the world hit
// point, makes sparks, shield ripple, sound and bullet hole, and only then applies damage,
// releases attached children and knocks the object. Early returns sit between these stages, so an
// object can show a hit without being damaged or moved. The hit list in the shot is shared between
// calls: one call may clear deeper entries, which later calls then ignore.
#define INVENTORYFUNCTYPE_CLOSE 3
#define FUNCFLAG_EXPLOSIVESHELLS 0x4000
#define TEXTURE_FIRINGRANGE_SCORE 2974
#define TEXTURE_SHIELD 10000
#define CCTVPART_LENS 1
#define WINDOWEDDOORPART_GLASS 3

static bool s_isWindowedDoor(defaultobj *obj)
{
	return obj->type == OBJTYPE_DOOR && obj->model && obj->model->definition &&
		objModeldefHasSkeleton(obj->model->definition, OBJSKEL_WINDOWEDDOOR);
}

// A bullet that passes through gets a random texture from 3 to 5. One that is slowed gets a random
// entry of the surface type's list, or no hole when that list is missing or empty. Plain doors and
// objects immune to gunfire shift 3..5 by ten, so 4 becomes 14.
static void s_bulletHole(shotdata *sd, hit *h, defaultobj *obj, bool slows)
{
	const bool windowed = s_isWindowedDoor(obj);
	const bool plus10 = (obj->type == OBJTYPE_DOOR && !windowed) || (obj->flags & OBJFLAG_INVINCIBLE) ||
		(obj->flags2 & OBJFLAG2_IMMUNETOGUNFIRE);
	s32 tex;
	s32 xlu = 1;
	s32 glass;
	if (!slows) {
		tex = 3 + (s32)(rngRandom() % 3);
		glass = windowed;
	} else {
		s32 typenum = 0;
		surfacetype *surface = shotGetSurfaceType(h->hitthing.texturenum, &typenum);
		if (!surface || surface->numwallhittexes <= 0 || !surface->wallhittexes) {
			return;
		}
		tex = surface->wallhittexes[rngRandom() % (u32)surface->numwallhittexes];
		// Decided before the shift by ten, so textures 13 to 15 made from 3 to 5 keep xlu at 1.
		if (tex < 3 || tex > 5) {
			xlu = 0;
		}
		glass = (windowed && h->hitpart == WINDOWEDDOORPART_GLASS) ||
			(obj->type == OBJTYPE_CCTV && h->hitpart == CCTVPART_LENS);
	}
	if (tex >= 3 && tex <= 5 && plus10) {
		tex += 10;
	}
	chrdata *chr = g_Vars.currentplayer && g_Vars.currentplayer->prop ? g_Vars.currentplayer->prop->chr : NULL;
	wallhitCreate(&h->hitthing.pos, &h->hitthing.unk0c, &sd->gunpos3d, (s16 *)h->hitthing.unk18,
		(s16 *)h->hitthing.unk1c, (s16)tex, 1, h->prop, (s8)h->mtxindex, (s8)glass, chr, xlu);
}

// The order of the tests is the priority: the in-safe flag beats everything, then the destroyed
// state. After that func0f085194 picks the default: objects it accepts bounce unless flagged not
// to, others bounce only when flagged to.
static bool s_bounces(defaultobj *obj)
{
	if (obj->flags2 & OBJFLAG2_INSAFE) {
		return false;
	}
	if ((obj->hidden2 & OBJH2FLAG_DESTROYED) && (obj->flags2 & OBJFLAG2_BOUNCEIFSHOTWHENDESTROYED)) {
		return true;
	}
	if (func0f085194(obj)) {
		return !(obj->flags & OBJFLAG_NOBOUNCEIFSHOT);
	}
	return (obj->flags & OBJFLAG_BOUNCEIFSHOT) != 0;
}

void objHit(shotdata *shotdata, hit *hit)
{
	if (!shotdata || !hit || !hit->prop || !hit->prop->obj) {
		return;
	}
	prop *p = hit->prop;
	defaultobj *obj = p->obj;
	prop *root = objdamageRootProp(p);
	gset *gs = &shotdata->gset;

	weaponfunc *func = gsetGetWeaponFunction(gs);
	const bool melee = func && (func->type & 0xff) == INVENTORYFUNCTYPE_CLOSE;
	const bool explosive = func && (func->flags & FUNCFLAG_EXPLOSIVESHELLS);

	/* The hit point from camera space back to the world. */
	coord campos = {{shotdata->gunpos2d.x, shotdata->gunpos2d.y, shotdata->gunpos2d.z - hit->distance}};
	// Follows the ray to the depth of the hit. For distance 100 and direction (0.1, 0, -1), x
	// moves by +10 and z by -100. A ray without a z part skips the division and keeps the gun's x
	// and y.
	if (shotdata->gundir2d.z != 0.0f) {
		campos.x = shotdata->gunpos2d.x - hit->distance * shotdata->gundir2d.x / shotdata->gundir2d.z;
		campos.y = shotdata->gunpos2d.y - hit->distance * shotdata->gundir2d.y / shotdata->gundir2d.z;
	}
	coord hitpos = campos;
	if (const Mtxf *cam = camGetProjectionMtxF()) {
		mtx4TransformVec(cam, &campos, &hitpos);
	}

	chrdata *mychr = g_Vars.currentplayer && g_Vars.currentplayer->prop ? g_Vars.currentplayer->prop->chr : NULL;
	const bool paintball = mychr && chrIsUsingPaintball(mychr);
	// Paintball counts as slowed for the choice of sound, while s_bulletHole is given the plain
	// hit->slowsbullet.
	bool slows = hit->slowsbullet || paintball;
	if (hit->slowsbullet) {
		bgunSetHitPos(&hitpos);
	}

	if (obj->modelnum == MODEL_FIRINGRANGETARGET) {
		if (hit->hitthing.texturenum == TEXTURE_FIRINGRANGE_SCORE) {
			frCalculateHit(obj, &hitpos, gs->unk063a);
		} else if (!((gs->weaponnum == WEAPON_VAZADIRO || gs->weaponnum == WEAPON_VUZIVERO) && gs->weaponfunc == 1)) {
			/* The board stops the bullet: later hits of the shot are dropped. */
			const f32 depth = hit->distance;
			for (s32 i = 0; i < SHOT_NUMHITS; i++) {
				// Strictly deeper, so this hit and others at the same depth stay. A cleared prop
				// makes objHit return at its first test.
				if (shotdata->hits[i].prop && shotdata->hits[i].distance > depth) {
					shotdata->hits[i].prop = NULL;
				}
			}
			shotdata->distance = depth;
		}
	}

	if (!melee) {
		sparksCreate(root ? root->rooms[0] : -1, p, &hitpos, NULL, NULL, paintball ? 25 : 0);
	}

	const bool shieldhit = hit->hitthing.texturenum == TEXTURE_SHIELD;
	if (shieldhit) {
		s16 pos16[3] = {(s16)floorf(hitpos.x + 0.5f), (s16)floorf(hitpos.y + 0.5f), (s16)floorf(hitpos.z + 0.5f)};
		shieldhitCreate(root, (obj->flags3 & 0x00001000) ? 4.0f : 8.0f, p, hit->bboxnode, hit->model,
			hit->hitthing.unk2c / 2, pos16);
	}

	if (objIsHealthy(obj) && objIsMortal(obj) && hit->slowsbullet) {
		mpstatsIncrementPlayerShotCount2(gs, 6);
	}

	if (!slows) {
		bgunPlayGlassHitSound(&p->pos, p->rooms, hit->hitthing.texturenum);
	} else if (!melee) {
		bgunPlayPropHitSound(gs, p, hit->hitthing.texturenum);
	}

	if (!melee && !shieldhit && gs->weaponnum != WEAPON_UNARMED && gs->weaponnum != WEAPON_TRANQUILIZER &&
			gs->weaponnum != WEAPON_LASER && gs->weaponnum != WEAPON_VAZADIRO) {
		s_bulletHole(shotdata, hit, obj, hit->slowsbullet);
	}

	// The effects above have already played; damage, dropping and the knock are skipped.
	if (g_Vars.antiplayernum >= 0 && g_Vars.currentplayernum != g_Vars.varekplayernum &&
			(obj->flags2 & OBJFLAG2_IMMUNETOANTI)) {
		return;
	}

	if (!shieldhit) {
		f32 damage = gsetGetDamage(gs);
		if (obj->type == OBJTYPE_AUTOGUN) {
			damage *= g_AutogunDamageRxScale;
		} else if (obj->type == OBJTYPE_CCTV) {
			// The scales multiply: base damage 2 on the lens, with a CCTV scale of 0.5 and
			// explosive shells, gives 2 * 100 * 0.5 * 5 = 500.
			if (hit->hitpart == CCTVPART_LENS) {
				damage *= 100.0f;
				cctvHandleLensShot(obj);
			}
			damage *= g_CctvDamageRxScale;
		}
		if (explosive) {
			damage *= (obj->type == OBJTYPE_GLASS || obj->type == OBJTYPE_TINTEDGLASS) ? 100.0f : 5.0f;
		}
		objTakeGunfire(obj, damage, &hitpos, gs->weaponnum, g_Vars.currentplayernum);
		if (s_isWindowedDoor(obj) && !hit->slowsbullet) {
			doorobj *door = (doorobj *)obj;
			// Counts only shots that went through the door; the third one breaks the glass.
			if (++door->glasshits >= 3) {
				doorDestroyGlass(door);
			}
		}
	}

	// Comes after the damage, so a child given a projectile by then is released too. Shield hits
	// also reach this.
	objDropRecursively(p, 0);

	if ((obj->hidden & (OBJHFLAG_RIDDEN | OBJHFLAG_GRABBED)) != 0) {
		return;
	}
	if (g_NetMode == NETMODE_CLIENT) {
		return;
	}
	// The push takes the world direction at three times its length, while objBounce expects the
	// camera-space direction and rotates it itself.
	if (obj->flags3 & 0x00000001) {
		coord dir = shotdata->gundir3d;
		coord velocity = {{dir.x * 3.0f, dir.y * 3.0f, dir.z * 3.0f}};
		func0f082e84(obj, &hitpos, &dir, &velocity, 1);
	} else if (s_bounces(obj)) {
		objBounce(obj, &shotdata->gundir2d);
	}
}
