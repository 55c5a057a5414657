/*
 * Where the first-person guns sit each frame. bgunTickGameplay2 advances
 * the gun memory, the vision devices and the RCP-120's cloak drain, then
 * places each hand in use (bgun0f0a5550): a position in the gun's camera
 * space (x right, y up, z towards the eye, before the model's 0.1 scale)
 * built from the weapon table, the damped sway, the closer offset, the
 * field of view and the recoil shake, turned by the look-at of the damped
 * vectors and towards the aim point; then, for a shown gun, the model's
 * matrices, the slide, the flash toggles and the muzzle. A gun that is not
 * shown still gets its matrices and a muzzle at the gun's own place, so
 * shots and effects have a position.
 *
 * Index:
 *   [SECTION] aim helpers
 *   [SECTION] per-frame entry
 *   [SECTION] placement of one hand
 */
#include "game/bgun_place.h"

#include <math.h>
#include <string.h>

#include "gamesettings.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/prop.h"
#include "game/gfx.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "game/projectile.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "modasset_compiler.h"
#include "system.h"

namespace {

// DEVICE_ values are bits of devicesactive. The tick tests them after removing the bits in
// devicesinhibit, so an inhibited device stays switched on but has no effect that frame.
constexpr u32 DEVICE_XRAY = 0x02;
constexpr u32 DEVICE_EYESPY = 0x04;
constexpr u32 DEVICE_RCPCLOAK = 0x80;

// WF_ values are weapon flags passed to weaponHasFlag, a separate set from the device bits above.
constexpr u32 WF_MIRROR_LEFT = 0x20;
constexpr u32 WF_HAS_MODEL = 0x40;
constexpr u32 WF_NEVER_DRAWN = 0x80;
constexpr u32 WF_SECOND_PARTS = 0x2000;
constexpr u32 WF_GANGSTA = 0x80000;
constexpr u32 WF_IDENTITY_MATRICES = 0x2000000;

constexpr f32 PI = 3.1415927f;

player *s_player()
{
	return g_Vars.currentplayer;
}

// True when exactly one player slot is filled. The gangsta tilt, the smoke and the laser sight run
// under this test, so they are left out as soon as a second player exists.
bool s_solo()
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n == 1;
}

/* Camera to world; before the first camera of a stage there is none, and the gun stays in camera space. */
const Mtxf *s_camToWorld()
{
	static Mtxf s_identity;
	const Mtxf *m = camGetProjectionMtxF();
	if (m) {
		return m;
	}
	// The fallback is one shared matrix, so it is set to identity again on each use, and callers
	// get it as const.
	mtx4LoadIdentity(&s_identity);
	return &s_identity;
}

// Turns on vision mode 1 with the given colours. erasertime adds up time while the mode was
// already 1 and restarts at 0 otherwise; the tick sets the mode back to 0 on frames that ask for
// no vision, which is what makes the next start fresh. A mode of 2 is overwritten here.
void s_assertVision(player *p, u8 e1, u8 e2, u8 e3, u8 p0, u8 p1, u8 p2)
{
	p->erasertime = p->visionmode == 1 ? p->erasertime + g_Vars.lvupdate240 : 0;
	p->visionmode = 1;
	p->ecol_1 = e1;
	p->ecol_2 = e2;
	p->ecol_3 = e3;
	p->epcol_0 = p0;
	p->epcol_1 = p1;
	p->epcol_2 = p2;
}

/* Takes up to the whole part of matmot1 rounds from the right hand's magazine. */
void s_drainMagazine(hand *h)
{
	// The cast drops the fraction, which stays in matmot1 for later frames, as does any part the
	// magazine can't cover. With matmot1 at 2.4 and one round loaded, n is 1, the magazine goes to
	// 0 and 1.4 is still owed.
	s32 n = (s32)h->matmot1;
	if (n > h->loadedammo[0]) {
		n = h->loadedammo[0];
	}
	h->loadedammo[0] -= n;
	h->matmot1 -= (f32)n;
}

// matmot1 holds the rounds the cloak owes. While the cloak is on, the debt is taken from the
// magazine; once it is off, what the magazine can't pay comes from the reserve. Takes the caller's
// masked device bits but clears the RCP-120 bit in devicesactive itself, so a switch-off shows in
// the caller's copy from the next tick.
void s_cloakDrain(player *p, u32 active)
{
	gunctrl *gc = &p->gunctrl;
	hand *h = &p->hands[0];
	const s32 ammo = gc->ammotypes[0];
	// An ammo type outside the array leaves reserve null, which below counts as having no reserve
	// at all.
	s32 *reserve = ammo >= 0 && ammo < (s32)ARRAYCOUNT(p->ammoheldarr) ? &p->ammoheldarr[ammo] : nullptr;
	if (active & DEVICE_RCPCLOAK) {
		if (gc->weaponnum != WEAPON_RCP120) {
			p->devicesactive &= ~DEVICE_RCPCLOAK;
			return;
		}
		chrdata *chr = p->prop ? p->prop->chr : nullptr;
		// The cloak costs rounds only once its fade has finished. At one unit of lvupdate60f a
		// frame the debt runs 0.4, 0.8, 1.2; the third step passes 1, one round is taken and 0.2
		// remains.
		if (chr && (chr->hidden & 0x20000000) && chr->cloakfadefinished) {
			h->matmot1 += 0.4f * g_Vars.lvupdate60f;
		}
		if (h->matmot1 > 1.0f) {
			s_drainMagazine(h);
			// The cloak ends when the magazine is empty, no reload is under way and the reserve
			// can't cover the whole part still owed. With both empty and 1.2 owed, 0 is less than
			// 1 and the bit is cleared; a reload in progress keeps the cloak on.
			if (h->loadedammo[0] == 0 && h->state != HANDSTATE_RELOAD &&
				(!reserve || *reserve < (s32)h->matmot1)) {
				p->devicesactive &= ~DEVICE_RCPCLOAK;
			}
		}
	} else if (gc->weaponnum == WEAPON_RCP120 && h->matmot1 > 1.0f) {
		// Settles the debt after the cloak goes off. With 3.5 owed, one round loaded and one in
		// reserve, the magazine pays 1, the reserve pays 1 and the rest is dropped. With ten
		// loaded, the magazine pays 3 and the remaining 0.5 is kept.
		s_drainMagazine(h);
		if (h->matmot1 > 1.0f) {
			if (reserve) {
				const s32 n = *reserve < (s32)h->matmot1 ? *reserve : (s32)h->matmot1;
				*reserve -= n;
			}
			h->matmot1 = 0.0f;
		}
	}
}

} // namespace

extern "C" {

// [SECTION] aim helpers

void bgunGetCrossPos(f32 *x, f32 *y)
{
	player *p = s_player();
	*x = p ? p->crosspos[0] : 0.0f;
	*y = p ? p->crosspos[1] : 0.0f;
}

// Gives the aim ray of the player's own crosshair in camera space. The eye is the origin there, so
// pos is zero and only dir depends on the crosshair.
void bgun0f0a0c08(coord *pos, coord *dir)
{
	pos->x = pos->y = pos->z = 0.0f;
	cam0f0b4c3c(s_player()->crosspos, dir, 1.0f);
}

// Same ray, but through the hand's own crosspos, so two guns can aim at different points. handnum
// indexes the array directly and must be 0 or 1.
void bgun0f0a0c44(s32 handnum, coord *pos, coord *dir)
{
	pos->x = pos->y = pos->z = 0.0f;
	cam0f0b4c3c(s_player()->hands[handnum].crosspos, dir, 1.0f);
}

void bgun0f0a24f0(coord *target, s32 handnum)
{
	coord pos, dir;
	bgun0f0a0c44(handnum, &pos, &dir);
	// Puts the aim point 1000 units out along the ray, far beyond the gun's own offset of some
	// tens of units, so the turn towards it stays small.
	target->x = dir.x * 1000.0f;
	target->y = dir.y * 1000.0f;
	target->z = dir.z * 1000.0f;
}

// Angle of the line from point 2 to point 1 away from the y axis, in radians from -PI/2 to PI/2.
// Differences of 3 and -4 give asin(3/5), about 0.64; the sign of the y difference makes no change
// to the result.
f32 bgun0f0a2498(f32 x1, f32 y1, f32 x2, f32 y2)
{
	const f32 dx = x1 - x2, dy = y1 - y2;
	const f32 len = sqrtf(dx * dx + dy * dy);
	// Two points in one place give no direction: straight ahead.
	return len > 0.0f ? asinf(dx / len) : 0.0f;
}

// [SECTION] per-frame entry

void bgunTickGameplay2(void)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	// Tied to player 0, so the walk is not repeated in the other players' ticks.
	if (g_Vars.currentplayernum == 0) {
		projectilesDebug();
	}
	if (!gc->loadall) {
		bgunTickLoad();
	}
	const u32 active = p->devicesactive & ~p->devicesinhibit;
	if (!(active & DEVICE_EYESPY) && p->eyespy) {
		p->eyespy->active = 0;
	}

	const s32 right = p->hands[0].gset.weaponnum;
	const weapon_graph_held_function_t *held =
		weaponGraphRuntimeGetHeldFunctionForGameplay(right, p->hands[0].gset.weaponfunc);
	// The order decides which colours win. With the X-ray device active, the Vazadiro takes the
	// first set only while gunsightoff is set; with its sight on it falls to the second branch.
	// Mode 2 is left alone when neither branch applies.
	if ((active & DEVICE_XRAY) && (right != WEAPON_VAZADIRO || p->gunsightoff)) {
		s_assertVision(p, 24, 8, 24, 2, 0, 1);
	} else if (!p->gunsightoff && (right == WEAPON_VAZADIRO || (held && held->camera_effect_mode == 1))) {
		s_assertVision(p, 16, 24, 8, 0, 1, 2);
	} else if (p->visionmode != 2) {
		p->visionmode = 0;
	}

	if (gc->weaponnum == WEAPON_VERAVO) {
		bgunTickVeravoCharge();
	}
	// No game time has passed this frame, so sounds still held by the hands are stopped.
	if (g_Vars.lvupdate240 == 0) {
		for (hand &h : p->hands) {
			if (h.audiohandle) {
				audioStop(h.audiohandle);
			}
		}
	}
	s_cloakDrain(p, active);
	bgunTickUnequippedReload();
	bgun0f0a5550(0);
	if (p->hands[1].inuse) {
		bgun0f0a5550(1);
	} else {
		// An ejection left unfinished when the left hand went out of use must not carry on when it
		// returns.
		p->hands[1].ejectstate = 0;
	}
}

// [SECTION] placement of one hand

void bgunPlacementPosition(s32 handnum, coord *out)
{
	// Builds the resting place from the hand's sway and offsets; recoil and aim shift are added
	// later by the caller. The left hand subtracts adjustpos.x where the right adds it, which
	// mirrors sideways movement. The remote mine's left hand uses fixed numbers instead of the
	// weapon table.
	player *p = s_player();
	hand *h = &p->hands[handnum];
	weapon *w = weaponFindById(h->gset.weaponnum);
	const f32 wy = w ? w->posy : 0.0f, wz = w ? w->posz : 0.0f;
	const bool remotemine = handnum == 1 && h->gset.weaponnum == WEAPON_REMOTEMINE;
	if (handnum == 0) {
		out->x = func0f0b131c(0) + h->damppos.x + h->adjustpos.x;
		out->y = h->damppos.y + wy + h->adjustpos.y;
		out->z = h->damppos.z + wz + h->adjustpos.z;
	} else if (remotemine) {
		out->x = 6.5f + h->damppos.x - h->adjustpos.x;
		out->y = h->damppos.y - 16.5f + h->adjustpos.y;
		out->z = h->damppos.z - 16.0f + h->adjustpos.z;
	} else {
		out->x = func0f0b131c(1) - h->adjustpos.x + h->damppos.x;
		out->y = h->damppos.y + wy + h->adjustpos.y;
		out->z = h->damppos.z + wz + h->adjustpos.z;
	}
	const f32 g = p->guncloseroffset;
	// An offset of 1 lowers the gun by about 2.8 and brings it about 8.3 nearer the eye.
	out->y += g * 5.0f / -90.0f * 50.0f;
	out->z += g * 15.0f / 90.0f * 50.0f;
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	// The table positions hold for a 60 degree field of view. At 90, d is 30, so the gun drops by
	// about 2.7 and moves 10 towards the eye.
	const f32 d = g_PlayerExtCfg[mpindex & 3].fovy - 60.0f;
	out->y -= d / 11.0f;
	out->z += d / 3.0f;
}

void bgun0f0a5550(s32 handnum)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	hand *h = &p->hands[handnum];
	hand *other = &p->hands[1 - handnum];
	const s32 weaponnum = h->gset.weaponnum;
	const bool remotemine = handnum == 1 && weaponnum == WEAPON_REMOTEMINE;
	weaponfunc *func = gsetGetWeaponFunction(&h->gset);
	weaponfunc_shoot *shoot = func && ((u32)func->type & 0xff) == 1 ? (weaponfunc_shoot *)func : nullptr;

	bgunUpdateBlend(h, handnum);

	// The hands move apart while both show a gun. A hand not in use keeps the held weapon's number in its gun
	// settings but shows nothing: a single gun stays where its weapon puts it.
	const f32 step = g_Vars.lvupdate60freal * 2.0f / 240.0f;
	const bool othershown = other->inuse && weaponHasFlag(other->gset.weaponnum, WF_HAS_MODEL);
	if (handnum == 0) {
		h->xshift = othershown ? fminf(h->xshift + step, 2.0f) : fmaxf(h->xshift - step, 0.0f);
	} else {
		h->xshift = othershown ? fmaxf(h->xshift - step, -2.0f) : fminf(h->xshift + step, 0.0f);
	}

	coord pos;
	bgunPlacementPosition(handnum, &pos);

	// Each axis is shaken by up to half its range either way: a range of 4 with finalmult 1 gives
	// -2 to 2. pos is rebuilt each call, so the shake never adds up, and the gun holds still while
	// no time passes.
	if (h->firing && shoot && shoot->recoilsettings && g_Vars.lvupdate240) {
		const f32 range[3] = {shoot->recoilsettings->xrange, shoot->recoilsettings->yrange,
			shoot->recoilsettings->zrange};
		for (s32 i = 0; i < 3; i++) {
			pos.f[i] += ((f32)rngRandom() / 4294967296.0f - 0.5f) * range[i] * h->finalmult[0];
		}
	}

	weapon *w = weaponFindById(weaponnum);
	const invaimsettings *aim = w ? w->aimsettings : nullptr;
	if (aim) {
		const f32 halfw = camGetScreenWidth() * 0.5f, halfh = camGetScreenHeight() * 0.5f;
		// Shifts the gun with the crosshair's distance from the screen centre. On a view 320 wide
		// starting at 0, a crosshair at 240 with guntransside 8 gives 80 * 8 / 160 = 4. Screen y
		// grows downwards while camera y grows upwards, hence the subtraction of fspare2 below.
		h->fspare1 = halfw > 0 ? (p->crosspos2[0] - camGetScreenLeft() - halfw) * aim->guntransside / halfw : 0.0f;
		const f32 below = p->crosspos2[1] - camGetScreenTop() - halfh;
		const f32 k = below > 0.0f ? aim->guntransdown : aim->guntransup;
		h->fspare2 = halfh > 0 ? below * k / halfh : 0.0f;
	} else {
		h->fspare1 = h->fspare2 = 0.0f;
	}
	pos.x += h->fspare1;
	pos.y -= h->fspare2;

	const bool changing = h->state == HANDSTATE_CHANGEGUN && (h->stateminor == 1 || h->stateminor == 3) &&
		(h->mode == 6 || h->mode == 7);
	// Requiring gunmodeldef here is what lets the blocks under h->visible use def without a check
	// of their own.
	h->visible = weaponHasFlag(weaponnum, WF_HAS_MODEL) && !weaponHasFlag(weaponnum, WF_NEVER_DRAWN) && !changing &&
		bgunIsLoaded() && h->inuse && bgunGetGunMemType() != 0 && gc->gunmodeldef;

	Mtxf *mats = nullptr;
	modeldef *def = gc->gunmodeldef;
	if (h->visible) {
		// At least one matrix is counted even for a model that reports none, because mats[0] is
		// always written as the root. If the allocation fails, the hand is treated as not shown
		// for this frame.
		mats = (Mtxf *)gfxAllocate((u32)(def->nummatrices > 0 ? def->nummatrices : 1) * 2 * sizeof(Mtxf));
		if (!mats) {
			h->visible = 0;
		}
	}
	if (h->visible) {
		const s32 count = (def->nummatrices > 0 ? def->nummatrices : 1) * 2;
		for (s32 i = 0; i < count; i++) {
			mtx4LoadIdentity(&mats[i]);
		}
		bgunExecuteModelCmdList((u64 *)h->unk0dcc);
		if (gc->handmodeldef) {
			bgunExecuteModelCmdList((u64 *)h->unk0dd0);
		}
		bgun0f098030(h, def);
		if (weaponHasFlag(weaponnum, WF_SECOND_PARTS)) {
			bgun0f0981e8(h, def);
		}
	}

	Mtxf rot;
	mtx4LoadIdentity(&rot);
	if (s_solo() && weaponHasFlag(weaponnum, WF_GANGSTA)) {
		coord gangstarot = {};
		bgunUpdateGangsta(h, handnum, &pos, func, &gangstarot, &rot);
	}
	if (h->useposrot) {
		pos.x += h->posrotmtx.m[3][0];
		pos.y += h->posrotmtx.m[3][1];
		pos.z += h->posrotmtx.m[3][2];
		Mtxf tmp;
		mtx4MultMtx4(&h->posrotmtx, &rot, &tmp);
		rot = tmp;
		// The translation has already been added to pos, so it is cleared here; left in, the later
		// products would carry it along as well.
		rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0.0f;
	} else {
		h->rotxoffset = 0.0f;
		h->posoffset.x = h->posoffset.y = h->posoffset.z = 0.0f;
	}
	Mtxf look;
	mtx00016ae4(&look, 0, 0, 0, h->damplook.x, h->damplook.y, h->damplook.z, h->dampup.x, h->dampup.y, h->dampup.z);
	mtx4MultMtx4InPlace(&look, &rot);

	coord target;
	bgun0f0a24f0(&target, handnum);
	// Measured from pos to the target, so all changes to pos must come before this. A target 300
	// to the right and 400 ahead of the gun gives lastrotangy of about -0.64.
	h->lastrotangy = -bgun0f0a2498(target.x, target.z, pos.x, pos.z);
	h->lastrotangx = bgun0f0a2498(target.y, target.z, pos.y, pos.z);
	Mtxf turn, flip;
	coord angles = {{{h->lastrotangx, h->lastrotangy, 0.0f}}};
	mtx4LoadRotation(&angles, &turn);
	mtx4LoadYRotation(PI, &flip);
	mtx4MultMtx4InPlace(&flip, &rot);
	mtx4MultMtx4InPlace(&turn, &rot);

	Mtxf cam = rot;
	cam.m[3][0] = pos.x;
	cam.m[3][1] = pos.y;
	cam.m[3][2] = pos.z;
	h->cammtx = cam;
	// Must run before posmtx is overwritten, so that prevmtx keeps the placement from the previous
	// call.
	h->prevmtx = h->posmtx;
	mtx4MultMtx4(s_camToWorld(), &cam, &h->posmtx);

	bool muzzled = false;
	if (h->visible) {
		s32 *toggles[3];
		s32 numtoggles = 0;
		// Parts the model lacks are skipped and the list is packed, so toggles[0] is the first
		// flash part found and not necessarily part 90.
		for (s32 part = 90; part <= 92; part++) {
			modelnode *node = modelGetPart(def, part);
			s32 *rw = node ? (s32 *)modelGetNodeRwData(&h->gunmodel, node) : nullptr;
			if (rw) {
				toggles[numtoggles++] = rw;
			}
		}
		h->gunmodel.matrices = mats;
		h->handmodel.matrices = mats;
		// A copy, so that the mirroring and the scale reach the model's matrices but not cammtx or
		// posmtx.
		Mtxf root = cam;
		if (handnum == 1 && weaponHasFlag(weaponnum, WF_MIRROR_LEFT)) {
			for (s32 i = 0; i < 4; i++) {
				root.m[0][i] = -root.m[0][i];
			}
		}
		// Row 3 holds the position and is left out: the model shrinks to a tenth, but the gun
		// stays at pos.
		for (s32 r = 0; r < 3; r++) {
			for (s32 c = 0; c < 4; c++) {
				root.m[r][c] *= 0.1f;
			}
		}
		mats[0] = root;

		if (h->unk0cc8_04) {
			if (weaponnum == WEAPON_TRANQUILIZER) {
				h->ejectstate = 1;
				h->ejecttype = 2;
			} else if (weaponnum == WEAPON_GRENADE || weaponnum == WEAPON_NBOMB) {
				h->ejectstate = 1;
				h->ejecttype = 1;
			}
		}
		if (h->ejectstate) {
			bgun0f0a45d0(h, def, remotemine);
		}
		if (weaponnum == WEAPON_REAPER) {
			bgunUpdateReaper(h, def);
		} else if (weaponnum == WEAPON_LASER) {
			bgunUpdateLaser(h);
		}

		modelrenderdata rd = {};
		rd.unk00 = &root;
		rd.zbufferenabled = 1;
		rd.flags = 3;
		rd.unk10 = mats;
		if (!def->skel && modAssetCompilerModeldefIsGenerated(def)) {
			modelUpdateMatrices(&rd, &h->gunmodel);
		} else {
			modelSetMatricesWithAnim(&rd, &h->gunmodel);
		}
		// The joint callback is global; clearing it once this gun's matrices are built keeps it
		// from being called for the next model.
		g_ModelJointPositionedFunc = nullptr;

		// Has to follow the matrix build, which would overwrite the move. The travel is turned by
		// the slide's own matrix, so it runs along the gun wherever it points, and it takes on
		// that matrix's scale.
		modelnode *slide = modelGetPart(def, 51);
		if (slide) {
			bgunUpdateSlide(handnum);
			const s32 idx = modelFindNodeMtxIndex(slide, 0);
			if (idx >= 0 && idx < def->nummatrices) {
				coord back = {{{0.0f, 0.0f, -h->slidetrans}}};
				coord moved;
				Mtxf *m = &mats[idx];
				mtx4RotateVec(m, &back, &moved);
				m->m[3][0] += moved.x;
				m->m[3][1] += moved.y;
				m->m[3][2] += moved.z;
			}
		}
		// Flash parts start each frame hidden; the flash call further down receives the same
		// pointers when flashon is set.
		for (s32 i = 0; i < numtoggles; i++) {
			*toggles[i] = 0;
		}
		if (weaponnum == WEAPON_SNIPERRIFLE) {
			bgunUpdateSniperRifle(def, mats);
		} else if (weaponnum == WEAPON_DEVASTATOR) {
			bgunUpdateDevastator(h, mats, def);
		} else if (weaponnum == WEAPON_SHOTGUN) {
			bgunUpdateShotgun(h, mats, numtoggles ? toggles[0] : nullptr, def);
		}

		s32 muzzlepart = 50;
		if (weaponnum == WEAPON_REAPER) {
			// Steps through parts 30 to 32: a count of 7 gives part 31. While firing or flashing,
			// the bullet count picks the barrel, otherwise the frame number does.
			const s32 n = h->flashon || h->firing ? h->burstbullets : g_Vars.lvframenum;
			muzzlepart = 30 + n % 3;
		}
		modelnode *muzzle = modelGetPart(def, muzzlepart);
		const bool thrown = weaponnum == WEAPON_GRENADE || weaponnum == WEAPON_NBOMB || weaponnum == WEAPON_TIMEDMINE ||
			weaponnum == WEAPON_PROXIMITYMINE || weaponnum == WEAPON_REMOTEMINE;
		if (!muzzle && thrown) {
			muzzle = modelGetPart(def, 55);
		}
		const s32 idx = muzzle ? modelFindNodeMtxIndex(muzzle, 0) : -1;
		if (idx >= 0 && idx < def->nummatrices) {
			coord local = {{{mats[idx].m[3][0], mats[idx].m[3][1], mats[idx].m[3][2]}}};
			mtx4TransformVec(s_camToWorld(), &local, &h->muzzlepos);
			h->muzzlemat = mats[idx];
			// The view looks along negative z, so the sign is turned to give a positive distance:
			// a muzzle at z -30 gives 30.
			h->muzzlez = -mats[idx].m[3][2];
			muzzled = true;
			if (muzzlepart != 55 && h->flashon && numtoggles && weaponnum != WEAPON_SHOTGUN && g_Vars.lvupdate240) {
				Mtxf scratch;
				bgun0f0a4e44(h, w, def, func, numtoggles, mats, weaponnum, toggles, idx, &rot, &scratch);
			}
		}
	}
	// Covers a hidden gun, a failed allocation and a model with no usable muzzle part alike.
	if (!muzzled) {
		h->muzzlepos.x = h->posmtx.m[3][0];
		h->muzzlepos.y = h->posmtx.m[3][1];
		h->muzzlepos.z = h->posmtx.m[3][2];
		h->muzzlemat = h->posmtx;
		h->muzzlez = -h->cammtx.m[3][2];
	}

	if ((weaponnum == WEAPON_RO357MAGNUM || weaponnum == WEAPON_RO357LX) && h->unk0cc8_04) {
		bgunUpdateMagnum(h, handnum, def, mats);
	}
	if (weaponnum == WEAPON_ROCKETLAUNCHER) {
		bgunUpdateRocketLauncher(h, handnum, func);
	}
	// Reached for hidden hands too, in which case mats is null.
	if (h->firing && g_Vars.lvupdate240) {
		bgunCreateFx(h, handnum, func, weaponnum, def, mats);
	}
	if (s_solo() && g_Vars.lvupdate240) {
		bgunUpdateSmoke(h, handnum, weaponnum, func);
	}
	if (h->ejectstate) {
		bgunTickEject(h, def);
	}
	if (s_solo() && bgunShouldRenderLasersight(h) &&
		(weaponnum == WEAPON_RADUVU2 || weaponnum == WEAPON_RADUVU2_SILENCER || weaponnum == WEAPON_RADUVU2_SCOPE)) {
		bgunUpdateLasersight(h, def, handnum, mats);
	} else {
		// Freed on each frame that doesn't draw it, so no beam outlives a weapon change or a
		// second player joining.
		lasersightFree(handnum);
	}
	h->animframeinc = 0;
}

} // extern "C"
