/*
 * Weapon and function lookups of the current player's guns.
 *
 * The weapon definitions belong to the asset loader (one record per weapon
 * number 0..95, handed out by the catalog's weapon manager). A gun setting
 * (gset: weapon number, function index, two per-shot bytes) keys every
 * per-shot lookup. Where the weapon graph runtime holds a compiled function
 * for the weapon and function, its value comes first and the built-in
 * definition is used only when the graph leaves that value out.
 *
 * Graph records come from mods: a function kind outside 0..5 or a sight
 * outside 0..7 is ignored (warned once per weapon) and the built-in value
 * stands.
 *
 * [SECTION] definitions and functions
 * [SECTION] gun settings and per-shot values
 * [SECTION] zoom, sight and devices
 */
#include "game/bgun.h"

#include <atomic>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "catalogmgr.h"
#include "gamesettings.h"
#include "game/gamefile_svc.h"
#include "game/player.h"
#include "lib/vars.h"
#include "system.h"
#include "bgun_local.h"

namespace {

constexpr s32 k_CheatClassicSight = 15;
constexpr s32 k_CheatDualAll = 34;

// These are compared with the low byte of a function's type, so the type 0x101 that
// weaponGetNumTicksPerShot looks for still counts as kind 1.
constexpr u32 k_FuncKindShoot = 1;
constexpr u32 k_FuncKindThrow = 2;
constexpr u32 k_FuncKindMelee = 3;
constexpr u32 k_FuncKindDevice = 5;

player *s_player(void)
{
	return g_Vars.currentplayer;
}

// The cast checks nothing. Test the low byte of the type first, since it tells which member of the
// result may be read.
weaponfunc_any_t *s_any(weaponfunc *f)
{
	return reinterpret_cast<weaponfunc_any_t *>(f);
}

/* The built-in function of the setting (kind and all), null without one. */
weaponfunc *s_func(const gset *gs)
{
	// The function index is passed on untested; weaponGetFunctionById turns anything above 1 into
	// null.
	return gs ? weaponGetFunctionById(gs->weaponnum, gs->weaponfunc) : nullptr;
}

/* Whole 60ths between shots; a rate so slow that the count would not fit is capped. */
s32 s_ticksPerShot(f32 rpm)
{
	// There are 3600 ticks of 1/60 s in a minute, and the cast below drops the fraction: 900 rpm
	// gives 4, 1000 rpm gives 3.6 and so 3. Callers pass only rates above zero, which keeps the
	// division valid.
	const f32 ticks = 3600.0f / rpm;
	// 2147483520 is the largest float below 2^31. Casting anything bigger to s32 is undefined, so
	// the cap returns that same number, 0x7fffff80.
	return ticks >= 2147483520.0f ? 0x7fffff80 : (s32)ticks;
}

} // namespace

extern "C" {

// [SECTION] definitions and functions

struct weapon *weaponFindById(s32 itemid)
{
	// The manager logs an out-of-range number itself and answers null.
	return catalogManagerGetWeaponByIndex(itemid);
}

struct weaponfunc *weaponGetFunctionById(u32 weaponnum, u32 which)
{
	// Both arguments are unsigned, so a negative number cast by a caller arrives as a huge one and
	// is turned away here, before the catalog is asked.
	if (which > 1 || weaponnum >= WEAPON_NUM_RUNTIME) {
		return nullptr;
	}
	weapon *w = weaponFindById((s32)weaponnum);
	return w ? w->functions[which] : nullptr;
}

struct weaponfunc *gsetGetWeaponFunction(struct gset *gset)
{
	return s_func(gset);
}

struct weaponfunc *gsetGetWeaponFunction2(struct gset *gset)
{
	return s_func(gset);
}

struct weaponfunc *weaponGetFunction(struct gset *gset, s32 which)
{
	// The index comes from the caller and the setting's own weaponfunc is ignored.
	return gset && which >= 0 ? weaponGetFunctionById(gset->weaponnum, (u32)which) : nullptr;
}

struct weaponfunc *currentPlayerGetWeaponFunction(u32 hand)
{
	if (!s_player() || hand > 1) {
		return nullptr;
	}
	// The setting is rebuilt instead of read from the hand, because the weapon number has to come
	// from gunctrl.
	gset gs;
	gsetPopulateFromCurrentPlayer((s32)hand, &gs);
	return s_func(&gs);
}

s32 weaponGetNumFunctions(u32 weaponnum)
{
	weapon *w = weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById((s32)weaponnum) : nullptr;
	if (!w) {
		return 0;
	}
	// Slot 0 decides first: a weapon with nothing there counts as having no functions, whatever
	// slot 1 holds.
	if (!w->functions[0]) {
		return 0;
	}
	return w->functions[1] ? 2 : 1;
}

struct invaimsettings *gsetGetAimSettings(struct gset *gset)
{
	weapon *w = gset ? weaponFindById(gset->weaponnum) : nullptr;
	if (w && w->aimsettings) {
		return w->aimsettings;
	}
	// Reached for a null setting, an unknown weapon and a weapon without settings of its own.
	return catalogManagerWeaponDefaultAimSettings();
}

struct inventory_ammo *weaponGetAmmoByFunction(u32 weaponnum, u32 funcnum)
{
	weaponfunc *f = weaponGetFunctionById(weaponnum, funcnum);
	// Tested before the value is used as an array index; a function with any other ammoindex
	// simply has no ammo definition.
	if (!f || f->ammoindex < 0 || f->ammoindex > 1) {
		return nullptr;
	}
	weapon *w = weaponFindById((s32)weaponnum);
	return w ? w->ammos[f->ammoindex] : nullptr;
}

struct inventory_ammo *gsetGetAmmoDefinition(struct gset *gset)
{
	return gset ? weaponGetAmmoByFunction(gset->weaponnum, gset->weaponfunc) : nullptr;
}

s32 handGetCasingEject(struct gset *gset)
{
	inventory_ammo *a = gsetGetAmmoDefinition(gset);
	// 0 is returned without ammo, yet it is also a valid casingeject value, so the result alone
	// does not tell the two apart.
	return a ? (s32)a->casingeject : 0;
}

struct weapon *currentPlayerGetWeaponPos(struct coord *pos)
{
	if (!s_player()) {
		return nullptr;
	}
	// Reads the weapon from hand 0's own setting, whereas func0f0b131c takes it from gunctrl.
	// Without a weapon, pos is left as the caller had it.
	weapon *w = weaponFindById(s_player()->hands[0].gset.weaponnum);
	if (w && pos) {
		pos->x = w->posx;
		pos->y = w->posy;
		pos->z = w->posz;
	}
	return w;
}

f32 handGetXShift(s32 handnum)
{
	return s_player() && handnum >= 0 && handnum <= 1 ? s_player()->hands[handnum].xshift : 0.0f;
}

f32 func0f0b131c(s32 hand)
{
	player *p = s_player();
	weapon *w = p ? weaponFindById(p->gunctrl.weaponnum) : nullptr;
	if (!w) {
		return 0.0f;
	}
	s32 numplayers = 0;
	// Filled player slots are counted on each call; empty ones are null.
	for (player *pl : g_Vars.players) {
		numplayers += pl ? 1 : 0;
	}
	// A vertical split narrows each view, so the guns sit nearer its middle.
	if (numplayers == 2 && optionsGetScreenSplit() == 1) {
		// Hand 1 mirrors hand 0, then player 0 is moved by 2 for both hands. With posx 10, hands 0
		// and 1 get 6.5 and -6.5, and for player 0 they get 8.5 and -4.5.
		const f32 x = hand == 0 ? w->posx - 3.5f : 3.5f - w->posx;
		return g_Vars.currentplayernum == 0 ? x + 2.0f : x;
	}
	return hand == 0 ? w->posx : -w->posx;
}

s32 weaponHasFlag(s32 itemid, u32 flag)
{
	// The cheat answers for flag 0x1000 before the item number is looked at, so even an unknown
	// item reports it.
	if (flag == 0x1000 && cheatIsActive(k_CheatDualAll)) {
		return 1;
	}
	weapon *w = itemid >= 0 && itemid < WEAPON_NUM_RUNTIME ? weaponFindById(itemid) : nullptr;
	// One shared bit is enough here, while gsetHasFunctionFlags wants all the bits asked for.
	return w && (w->flags & flag) ? 1 : 0;
}

s32 weaponHasAimFlag(s32 weaponnum, u32 flag)
{
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById(weaponnum) : nullptr;
	// Only the weapon's own aim settings count; the catalog's defaults that gsetGetAimSettings
	// falls back on are not consulted.
	return w && w->aimsettings && (w->aimsettings->flags & flag) ? 1 : 0;
}

s32 weaponHasAmmoFlag(s32 weaponnum, s32 funcnum, u32 flag)
{
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById(weaponnum) : nullptr;
	if (!w || funcnum < 0 || funcnum > 1 || !w->ammos[funcnum]) {
		return 0;
	}
	return (w->ammos[funcnum]->flags & flag) ? 1 : 0;
}

s32 weaponGetFileNum(s32 weaponnum)
{
	weapon *w = weaponnum >= 0 && weaponnum < WEAPON_NUM_RUNTIME ? weaponFindById(weaponnum) : nullptr;
	if (!w) {
		return 0;
	}
	// Catalog weapons take the resolved file number first. A missing id, a failed resolve or a
	// number that is not positive falls through to hi_model.
	if (weaponnum >= WEAPON_CATALOG_FIRST) {
		const char *id = catalogWeaponIdByRuntimeWeaponNum(weaponnum);
		catalog_weapon_result_t res;
		if (id && catalogResolveWeapon(id, &res) && res.filenum > 0) {
			return res.filenum;
		}
	}
	return w->hi_model;
}

s32 weaponGetFileNum2(s32 weaponnum)
{
	return weaponGetFileNum(weaponnum);
}

// [SECTION] gun settings and per-shot values

void gsetPopulateFromCurrentPlayer(s32 handnum, struct gset *gset)
{
	player *p = s_player();
	if (!gset) {
		return;
	}
	*gset = {};
	// The setting is cleared before this test, so a caller without a player or with a bad hand
	// gets zeros and not leftovers from its stack.
	if (!p || handnum < 0 || handnum > 1) {
		return;
	}
	const hand *h = &p->hands[handnum];
	// Both hands share the weapon number from gunctrl; the function and the per-shot bytes belong
	// to the hand.
	gset->weaponnum = (u8)p->gunctrl.weaponnum;
	gset->weaponfunc = h->gset.weaponfunc;
	gset->unk063a = h->gset.unk063a;
	gset->unk0639 = h->gset.unk0639;
	if (gset->weaponnum == WEAPON_VERAVO) {
		// Replaces the hand's byte with matmot1 in tenths, fraction dropped. gsetGetDamage reads
		// it back, so the two scales must change together.
		gset->unk063a = (u8)(s32)(10.0f * h->matmot1);
	} else if (gset->weaponnum == WEAPON_LASER) {
		gset->unk063a = (u8)h->burstbullets;
	}
}

f32 gsetGetDamage(struct gset *gset)
{
	if (!gset) {
		return 0.0f;
	}
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(gset);
	f32 damage = 0.0f;
	if (held && held->has_damage) {
		damage = held->damage;
		// This strike is scaled by the frame's length in 60ths: a frame of 2 ticks deals twice the
		// damage of a frame of 1. The built-in melee case below does the same.
		if (gset->weaponnum == WEAPON_REAPER && held->opcode == WEAPON_GRAPH_OP_MELEE_STRIKE) {
			damage *= g_Vars.lvupdate60f;
		}
	} else if (weaponfunc *f = s_func(gset)) {
		// The low byte picks the record layout that holds the damage; other kinds leave it at 0.
		switch ((u32)f->type & 0xff) {
		case k_FuncKindShoot:
			damage = s_any(f)->shoot.damage;
			break;
		case k_FuncKindMelee:
			damage = s_any(f)->melee.damage;
			if (gset->weaponnum == WEAPON_REAPER) {
				damage *= g_Vars.lvupdate60f;
			}
			break;
		case k_FuncKindThrow:
			damage = s_any(f)->throw_.damage;
			break;
		default:
			break;
		}
	}
	if (gset->weaponnum == WEAPON_VERAVO) {
		// A stored byte of 0 leaves the damage alone, while 15 (matmot1 at 1.5) multiplies it by
		// 15 / 3 + 1 = 6.
		damage *= gset->unk063a / 3.0f + 1.0f;
	}
	// Applies after the weapon's own scaling, to graph and built-in damage alike. It asks about
	// the current player's hands, not about the setting passed in.
	if (s_player() && bgunIsFiring(1) && bgunIsFiring(0)) {
		damage *= 2.0f;
	}
	return damage;
}

// Null for a null setting or any kind other than shooting, which is why the getters below answer 0
// for throws, melee and devices.
static weaponfunc_shoot *s_shootFunc(struct gset *gset)
{
	weaponfunc *f = s_func(gset);
	return f && ((u32)f->type & 0xff) == k_FuncKindShoot ? &s_any(f)->shoot : nullptr;
}

f32 gsetGetImpactForce(struct gset *gset)
{
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(gset);
	// The has_ mark decides, not the value: a graph that sets the force to 0 gets 0 and not the
	// built-in force.
	if (held && held->has_impactforce) {
		return held->impactforce;
	}
	weaponfunc_shoot *s = s_shootFunc(gset);
	return s ? s->impactforce : 0.0f;
}

s32 gsetGetSinglePenetration(struct gset *gset)
{
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(gset);
	if (held && held->has_penetration) {
		return held->penetration;
	}
	weaponfunc_shoot *s = s_shootFunc(gset);
	return s ? s->penetration : 0;
}

s32 gsetGetFireslotDuration(struct gset *gset)
{
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(gset);
	if (held && held->has_duration_ticks60) {
		return held->duration_ticks60;
	}
	weaponfunc_shoot *s = s_shootFunc(gset);
	return s ? s->duration60 : 0;
}

s32 gsetGetSingleShootSound(struct gset *gset)
{
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(gset);
	if (held && held->has_shootsound) {
		return held->shootsound;
	}
	weaponfunc_shoot *s = s_shootFunc(gset);
	return s ? s->shootsound : 0;
}

s32 gsetHasFunctionFlags(struct gset *gset, u32 flags)
{
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(gset);
	if (held) {
		// The graph's flags replace the built-in ones as a whole, with no mark to test. Every
		// requested bit must be set: asking for 0x3 of a function with 0x1 gives 0.
		return (held->flags & flags) == flags ? 1 : 0;
	}
	weaponfunc *f = s_func(gset);
	return f && (f->flags & flags) == flags ? 1 : 0;
}

s32 weaponGetNumTicksPerShot(u32 weaponnum, u32 funcindex)
{
	if (weaponnum >= WEAPON_NUM_RUNTIME || funcindex > 1) {
		return 0;
	}
	const weapon_graph_held_function_t *held =
		weaponGraphRuntimeGetHeldFunctionForGameplay((s32)weaponnum, (s32)funcindex);
	// A graph rate of zero or less counts as left out, which also keeps zero away from the
	// division in s_ticksPerShot.
	if (held && held->has_max_rpm && held->max_rpm > 0.0f) {
		return s_ticksPerShot(held->max_rpm);
	}
	weaponfunc *f = weaponGetFunctionById(weaponnum, funcindex);
	// The whole type is compared, not just its low byte, because maxrpm is read through the
	// shootauto layout. Other functions return 0, meaning no rate.
	if (f && (u32)f->type == 0x101 && s_any(f)->shootauto.maxrpm > 0.0f) {
		return s_ticksPerShot(s_any(f)->shootauto.maxrpm);
	}
	return 0;
}

void gsetGetNoiseSettings(struct gset *gset, struct noisesettings *dst)
{
	if (!dst) {
		return;
	}
	weaponfunc *f = s_func(gset);
	// A null setting or a function without noise settings gets the catalog's defaults; dst is
	// zeroed only when those are missing too.
	const noisesettings *src = f && f->noisesettings ? f->noisesettings : catalogManagerWeaponDefaultNoiseSettings();
	if (src) {
		*dst = *src;
	} else {
		*dst = {};
	}
}

static struct guncmd *s_anim(struct gset *gset, s32 which)
{
	weapon *w = gset ? weaponFindById(gset->weaponnum) : nullptr;
	if (!w) {
		return nullptr;
	}
	switch (which) {
	case 0: return w->equip_animation;
	case 1: return w->unequip_animation;
	case 2: return w->pritosec_animation;
	default: return w->sectopri_animation;
	}
}

struct guncmd *handGetEquipAnim(struct gset *gset) { return s_anim(gset, 0); }
struct guncmd *handGetUnequipAnim(struct gset *gset) { return s_anim(gset, 1); }
struct guncmd *gsetGetPriToSecAnim(struct gset *gset) { return s_anim(gset, 2); }
struct guncmd *gsetGetSecToPriAnim(struct gset *gset) { return s_anim(gset, 3); }

// [SECTION] zoom, sight and devices

static f32 s_fovZoomMult(void)
{
	// Without player stats entry 0 is used, and the mask keeps the index within 0..3.
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	return g_PlayerExtCfg[mpindex & 3].fovzoommult;
}

/* The zoom slot of weapons 21, 22 and 42, or -1. */
static s32 s_zoomSlot(s32 weaponnum)
{
	switch (weaponnum) {
	case WEAPON_SNIPERRIFLE: return 0;
	case WEAPON_VAZADIRO: return 1;
	case WEAPON_HORIZONSCANNER: return 2;
	default: return -1;
	}
}

f32 currentPlayerGetGunZoomFov(void)
{
	player *p = s_player();
	if (!p) {
		return 0.0f;
	}
	gset gs;
	gsetPopulateFromCurrentPlayer(0, &gs);
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(&gs);
	if (held && held->has_zoom_fov) {
		return s_fovZoomMult() * held->zoom_fov;
	}
	const s32 slot = s_zoomSlot(gs.weaponnum);
	if (slot >= 0) {
		// Returned without the multiplier, because s_zoom already applies it to the limits of the
		// stored value.
		return p->gunzoomfovs[slot];
	}
	weapon *w = weaponFindById(gs.weaponnum);
	return w && w->aimsettings ? s_fovZoomMult() * w->aimsettings->zoomfov : 0.0f;
}

static void s_zoom(f32 fovpersec, bool in)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	const s32 weaponnum = bgunGetWeaponNum(0);
	const s32 slot = s_zoomSlot(weaponnum);
	if (slot < 0) {
		return;
	}
	// With fovpersec 4 and a frame of 1 tick, s is 1 and the factor 1.1, so zooming in takes a fov
	// of 33 to 30. WEAPON_VAZADIRO halves s, giving 1.05.
	f32 s = fovpersec * 0.25f * g_Vars.lvupdate60f;
	if (weaponnum == WEAPON_VAZADIRO) {
		s *= 0.5f;
	}
	const f32 factor = 0.1f * s + 1.0f;
	const f32 mult = s_fovZoomMult();
	// A reference, so the steps and limits below write straight into the player. Each direction
	// checks only the limit it moves towards.
	f32 &fov = p->gunzoomfovs[slot];
	if (in) {
		fov /= factor;
		if (fov < 2.0f * mult) {
			fov = 2.0f * mult;
		}
	} else {
		fov *= factor;
		if (fov > 60.0f * mult) {
			fov = 60.0f * mult;
		}
	}
}

void currentPlayerZoomOut(f32 fovpersec)
{
	s_zoom(fovpersec, false);
}

void currentPlayerZoomIn(f32 fovpersec)
{
	s_zoom(fovpersec, true);
}

u32 currentPlayerGetSight(void)
{
	if (!s_player()) {
		return 0;
	}
	gset gs;
	gsetPopulateFromCurrentPlayer(0, &gs);
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(&gs);
	weaponfunc *f = s_func(&gs);
	// Melee in either the graph or the built-in function is enough, and it wins over both the
	// cheat and a sight set by the graph.
	if ((held && held->has_function_type_id && ((u32)held->function_type_id & 0xff) == k_FuncKindMelee)
			|| (f && ((u32)f->type & 0xff) == k_FuncKindMelee)) {
		return 7;
	}
	if (cheatIsActive(k_CheatClassicSight)) {
		return 1;
	}
	if (held && held->has_sight) {
		if (held->sight <= 7) {
			return held->sight;
		}
		bgunWarnGraphOnce(gs.weaponnum, BGUN_GRAPHWARN_SIGHT, "sight", (s32)held->sight);
	}
	switch (gs.weaponnum) {
	case WEAPON_RADUVU2_SCOPE:
	case WEAPON_DORAVE4:
	case WEAPON_RCP120:
	case WEAPON_LAPTOPGUN:
	case WEAPON_DRAGON:
	case WEAPON_K7AVENGER:
	case WEAPON_AR34:
	case WEAPON_SNIPERRIFLE:
		return 5;
	case WEAPON_VERAVO:
	case WEAPON_REAPER:
		return 4;
	case WEAPON_ZEVIDIZ:
	case WEAPON_VUZIVERO:
	case WEAPON_VAZADIRO:
		return 6;
	case WEAPON_HORIZONSCANNER:
		return 7;
	default:
		return 0;
	}
}

/* The device bits of a weapon's first device function (graph first), 0 when it has none. */
static u32 s_deviceBits(s32 weaponnum)
{
	if (weaponnum < 0 || weaponnum >= WEAPON_NUM_RUNTIME) {
		return 0;
	}
	// Both sources are tried for function 0 before function 1, so a built-in device in slot 0
	// comes ahead of a graph device in slot 1.
	for (s32 i = 0; i < 2; i++) {
		const weapon_graph_held_function_t *held = weaponGraphRuntimeGetHeldFunctionForGameplay(weaponnum, i);
		if (held && ((u32)held->function_type_id & 0xff) == k_FuncKindDevice && held->has_device) {
			return held->device;
		}
		weaponfunc *f = weaponGetFunctionById((u32)weaponnum, (u32)i);
		if (f && ((u32)f->type & 0xff) == k_FuncKindDevice) {
			return s_any(f)->device.device;
		}
	}
	return 0;
}

s32 currentPlayerGetDeviceState(s32 weaponnum)
{
	const u32 bits = s_deviceBits(weaponnum);
	if (!bits || !s_player()) {
		// -1 means there is no device or no player, which callers must keep apart from 0, a device
		// that is switched off.
		return -1;
	}
	return (s_player()->devicesactive & bits) ? 1 : 0;
}

void currentPlayerSetDeviceActive(s32 weaponnum, s32 active)
{
	const u32 bits = s_deviceBits(weaponnum);
	player *p = s_player();
	if (!bits || !p) {
		return;
	}
	if (active) {
		// One vision device at a time: the four low bits exclude each other.
		if (bits & 0xf) {
			// Must come before the new bits are set, or it would wipe them as well. Turning on 0x4
			// with 0x12 active leaves 0x10, then gives 0x14.
			p->devicesactive &= ~0xfu;
		}
		p->devicesactive |= bits;
	} else {
		p->devicesactive &= ~bits;
	}
}

} // extern "C"
