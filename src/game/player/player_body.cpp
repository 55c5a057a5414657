/*
 * The player's third-person body: a chr on the player's prop, with body,
 * head and held-weapon models, made on demand whenever the player can be
 * seen (cutscenes, warps, the drone and rocket views, the other players of
 * a match) and removed again in solo play when the view is the eye's.
 *
 * In a match the models come from the catalog and the body, once made,
 * lives as long as the player. In solo play the body borrows the gun
 * memory (owner 2): its first 1984 bytes hold the model instance, its
 * animation state and the held weapon's object record; the files the
 * catalog does not hold follow in the order body, head, weapon (each
 * rounded up to 64 bytes) and a texture pool takes the rest, 0x6000 bytes
 * after the reserved model data. Sizes are checked before anything is
 * placed: a body that does not fit is cancelled with a warning.
 *
 * Every asset failure falls back: body 86 with head 4, a body without a
 * head, a chr without a weapon, or no body at all (an invisible player);
 * only the asset-source debug mode turns these into fatal errors.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] match body
 *   [SECTION] solo body
 *   [SECTION] building the chr
 *   [SECTION] tick, removal, render
 *   [SECTION] matrices and sounds
 */
#include "game/player_body.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "assetprovider.h"
#include "asset_source_debug.h"
#include "bootsvc.h"
#include "game/bg.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/bmove.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/menu.h"
#include "game/modeldef.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/tex.h"
#include "game/weaponobj.h"
#include "framesvc.h"
#include "romdata.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "system.h"

/* The match's custom heads (weak: a program without the match heads has none). */
extern "C" struct modeldef *func0f18e57c(s32 index, s32 *headnum) __attribute__((weak));
extern "C" Mtxf *camGetProjectionMtxF(void);
/* The character drawing (weak: a program without it draws no bodies). */
extern "C" Gfx *chrRender(struct prop *prop, Gfx *gdl, s32 xlupass) __attribute__((weak));

namespace {

constexpr s32 BODY_FALLBACK = 86;
constexpr s32 HEAD_FALLBACK = 4;
constexpr s32 MAX_PARTS = 500;
constexpr f32 TURN = 6.282185f;
constexpr u32 SOLO_HEADER = 1984;
constexpr u32 SOLO_WEAPON_AT = 1856;
constexpr u32 SOLO_POOL_GAP = 0x6000;
constexpr s32 RWDATA_WORDS = 384 / 4;

/* What the solo body keeps in the first bytes of the gun memory. */
struct solobody {
	model bodymodel;
	anim bodyanim;
	u32 rwdatas[RWDATA_WORDS];
};
static_assert(sizeof(solobody) <= SOLO_WEAPON_AT, "the solo body's records must fit before the weapon record");
static_assert(SOLO_WEAPON_AT + sizeof(weaponobj) <= SOLO_HEADER,
	"the held weapon's record must end before the model data");

s32 s_lastMissingWeaponFile = -1;
/* The body whose model file has no source, warned of once; -1 for none. */
s32 s_lastMissingBody = -1;

// [SECTION] helpers

u32 s_align64(u32 n)
{
	return (n + 63) & ~63u;
}

f32 s_turnAngle(const player *p)
{
	return (360.0f - p->vv_theta) * TURN / 360.0f;
}

const char *s_orNull(const char *s)
{
	return s ? s : "(null)";
}

/* A held body definition the match may use: a root, at most 500 parts, and a skeleton with parts unless the catalog
 * itself holds it. */
bool s_matchBodyUsable(modeldef *def, s32 bodynum)
{
	if (!def || !def->rootnode || def->numparts > MAX_PARTS) {
		return false;
	}
	const char *id = catalogBodyIdByBodynum(bodynum);
	if (id && catalogGetLoadedModeldef(id) == def) {
		return true;
	}
	return def->skel && def->numparts > 0;
}

void s_logHasChrBody(const player *p, s32 before)
{
	if (g_Vars.currentplayernum != 0 || p->haschrbody == before) {
		return;
	}
	sysLogPrintf(LOG_NOTE,
		"LOG.WPN.DIAG: playerTickChrBody haschrbody player=0 %d->%d gunmemowner=%d gunctrl_wpn=%d switchto=%d "
		"model00d4=%p",
		before, p->haschrbody, p->gunctrl.gunmemowner, p->gunctrl.weaponnum, p->gunctrl.switchtoweaponnum,
		(void *)p->model00d4);
}

/* The idle pose and place of a body that has a model: flag 0x01, idle with no blend, the root at the prop, the look
 * angle, the rooms. */
void s_pose(player *p, chrdata *chr, bool startidle)
{
	chr->chrflags |= 0x01;
	if (startidle) {
		func0f02e9a0(chr, 0);
	}
	modelSetRootPosition(chr->model, &p->prop->pos);
	chrSetLookAngle(chr, s_turnAngle(p));
	bmoveUpdateRooms(p);
}

// [SECTION] match body

/* The body and head definitions of a match body; false when no body can be had this frame. */
bool s_matchModels(s32 *bodynum, s32 *headnum, bool customhead, modeldef **bodydef, modeldef **headdef)
{
	modeldef *def = catalogGetBodyModeldef(*bodynum);
	if (!s_matchBodyUsable(def, *bodynum)) {
		playerFatalSourceOnlyCharacterAssetFailure(ASSET_BODY, catalogBodyIdByBodynum(*bodynum), *bodynum,
			"multiplayer body modeldef");
		sysLogPrintf(LOG_WARNING,
			"PLAYER: bodymodeldef bad (multi) for bodynum=%d filenum=0x%04x, trying BODY_VANTIS_COMBAT", *bodynum,
			catalogGetBodyFilenumByIndex(*bodynum) & 0xffff);
		*bodynum = BODY_FALLBACK;
		*headnum = HEAD_FALLBACK;
		def = catalogGetBodyModeldef(*bodynum);
		if (!def) {
			sysLogPrintf(LOG_WARNING, "PLAYER: fallback bodymodeldef also NULL — giving up");
			return false;
		}
	}
	*bodydef = def;
	*headdef = nullptr;
	if (catalogGetBodyIsComplete(*bodynum)) {
		*headnum = -1;
	} else if (customhead && func0f18e57c) {
		*headdef = func0f18e57c(*headnum, headnum);
	} else {
		*headdef = catalogGetHeadModeldef(*headnum);
	}
	return true;
}

// [SECTION] solo body

struct soloload {
	catalog_body_result_t body;
	catalog_head_result_t head;
	catalog_model_result_t weapon;
	bool hashead, hasweapon, weaponpublic;
	const char *bodyid, *headid, *weaponid;
};

/* A resolved handle the asset-source debug check lets through (it ends the program when the policy forbids it). */
void s_sourceCheck(s32 type, const char *context, const char *id, asset_data_handle_t h)
{
	assetSourceDebugFatalHandleFallback(type, context, id, h);
}

bool s_soloResolve(s32 bodynum, s32 headnum, s32 modelnum, soloload *l)
{
	l->bodyid = catalogBodyIdByBodynum(bodynum);
	if (!l->bodyid || !catalogResolveBody(l->bodyid, &l->body)) {
		sysLogPrintf(LOG_WARNING, "PLAYER: cannot resolve body catalog entry for bodynum=%d", bodynum);
		return false;
	}
	s_sourceCheck(ASSET_BODY, "player chrbody body modeldef", l->bodyid, l->body.handle);
	// An image without the body's file still plays: the player goes without a drawn body.
	if (!assetLoadIsPresent(l->body.handle)) {
		if (bodynum != s_lastMissingBody) {
			s_lastMissingBody = bodynum;
			sysLogPrintf(LOG_WARNING, "PLAYER: body %s (file %d) cannot be loaded; the player's body is not drawn",
				l->bodyid, l->body.filenum);
		}
		return false;
	}
	l->headid = headnum >= 0 ? catalogHeadIdByHeadnum(headnum) : nullptr;
	l->hashead = l->headid && catalogResolveHead(l->headid, &l->head) && assetLoadIsPresent(l->head.handle);
	if (l->hashead) {
		s_sourceCheck(ASSET_HEAD, "player chrbody head modeldef", l->headid, l->head.handle);
	}
	l->weaponid = modelnum >= 0 ? catalogModelIdByModelnum(modelnum) : nullptr;
	l->hasweapon = modelnum >= 0 && catalogResolveModelByModelnum(modelnum, &l->weapon);
	if (l->hasweapon) {
		s_sourceCheck(ASSET_MODEL, "player chrbody weapon modeldef", l->weaponid, l->weapon.handle);
		l->weaponpublic = assetSourceDebugHandleRequiresPublicFileSource(ASSET_MODEL, l->weapon.handle) != 0;
	}
	return true;
}

/* Whether the catalog holds the model itself (an external source it loads and owns): nothing is read into the
 * block for it. */
bool s_catalogHeld(const asset_data_handle_t &h)
{
	char resolved[1025];
	return h.provider && modeldefResolveExternalSourcePath(modeldefCatalogSourcePath(h), resolved, sizeof(resolved));
}

/* Room a file takes in the block: its inflated size rounded up to 64 (none when the catalog holds it). */
u32 s_reserve(const asset_data_handle_t &h)
{
	if (s_catalogHeld(h)) {
		return 0;
	}
	const s32 size = assetLoadGetInflatedSize(h, LOADTYPE_MODEL);
	return size > 0 ? s_align64((u32)size) : 0;
}

/* A model placed at *cursor (or taken from the catalog); the cursor moves past the loaded size rounded to 64. */
modeldef *s_place(asset_data_handle_t *h, s32 filenum, u8 **cursor, u8 *end, texpool *pool)
{
	if (s_catalogHeld(*h)) {
		return modeldefLoadFromHandle(h, filenum, nullptr, 0, pool);
	}
	modeldef *def = modeldefLoadFromHandle(h, filenum, *cursor, (s32)(end - *cursor), pool);
	if (def) {
		const s32 loaded = assetLoadGetLoadedSize(*h);
		*cursor += s_align64(loaded > 0 ? (u32)loaded : 0);
	}
	return def;
}

struct solomodels {
	modeldef *body, *head, *weapon;
	model *instance;
	weaponobj *weaponrecord;
	s32 bodynum, headnum;
};

/* Lays the solo body's models into the gun memory block; false cancels the body (a warning says why). */
bool s_soloModels(player *p, s32 bodynum, s32 headnum, s32 modelnum, solomodels *out)
{
	soloload l{};
	if (!s_soloResolve(bodynum, headnum, modelnum, &l)) {
		return false;
	}
	if (l.hasweapon && l.weaponpublic) {
		return false;
	}
	u8 *block = p->gunmem2;
	const u32 capacity = (bgunCalculateGunMemCapacity() + 15) & ~15u;
	const u32 reserved = s_reserve(l.body.handle) + (l.hashead ? s_reserve(l.head.handle) : 0)
		+ (l.hasweapon ? s_reserve(l.weapon.handle) : 0);
	if (!block || (u64)SOLO_HEADER + reserved + SOLO_POOL_GAP > capacity) {
		sysLogPrintf(LOG_WARNING, "PLAYER: solo body for bodynum=%d needs %u bytes, the gun memory has %u", bodynum,
			SOLO_HEADER + reserved + SOLO_POOL_GAP, capacity);
		return false;
	}
	u8 *end = block + capacity;
	u8 *cursor = block + SOLO_HEADER;
	// One pool per player: in co-op each body lives in its own player's block.
	static texpool s_pools[MAX_PLAYERS];
	texpool &pool = s_pools[g_Vars.currentplayernum & (MAX_PLAYERS - 1)];
	u8 *poolstart = cursor + reserved + SOLO_POOL_GAP;
	texInitPool(&pool, poolstart, (s32)(end - poolstart));

	modeldef *bodydef = s_place(&l.body.handle, l.body.filenum, &cursor, poolstart, &pool);
	if (!bodydef) {
		playerFatalSourceOnlyCharacterAssetFailure(ASSET_BODY, l.bodyid, bodynum, "player chrbody body modeldef");
		sysLogPrintf(LOG_WARNING, "PLAYER: bodymodeldef NULL for bodynum=%d filenum=0x%04x", bodynum,
			l.body.filenum & 0xffff);
		return false;
	}
	modelAllocateRwData(bodydef);
	modeldef *headdef = nullptr;
	if (l.hashead) {
		headdef = s_place(&l.head.handle, l.head.filenum, &cursor, poolstart, &pool);
		if (!headdef) {
			playerFatalSourceOnlyCharacterAssetFailure(ASSET_HEAD, l.headid, headnum, "player chrbody head modeldef");
			sysLogPrintf(LOG_WARNING, "PLAYER: headmodeldef NULL for headnum=%d filenum=0x%04x", headnum,
				l.head.filenum & 0xffff);
			headnum = -1;
		} else {
			bodyCalculateHeadOffset(headdef, headnum, bodynum);
			modelAllocateRwData(headdef);
		}
	} else {
		headnum = -1;
	}
	modeldef *weapondef = nullptr;
	if (l.hasweapon) {
		weapondef = s_place(&l.weapon.handle, l.weapon.filenum, &cursor, poolstart, &pool);
		if (weapondef) {
			modelAllocateRwData(weapondef);
		}
	}

	solobody *sb = new (block) solobody();
	modelInit(&sb->bodymodel, bodydef, sb->rwdatas, 1);
	animInit(&sb->bodyanim);
	sb->bodymodel.rwdatalen = 384;
	sb->bodymodel.anim = &sb->bodyanim;
	out->body = bodydef;
	out->head = headdef;
	out->weapon = weapondef;
	out->instance = &sb->bodymodel;
	out->weaponrecord = reinterpret_cast<weaponobj *>(block + SOLO_WEAPON_AT);
	out->bodynum = bodynum;
	out->headnum = headnum;
	return true;
}

// [SECTION] building the chr

/* The held weapon's definition in solo play, loaded through the catalog when it must come from a public file. */
modeldef *s_soloWeaponDef(s32 modelnum, modeldef *placed)
{
	if (placed) {
		return placed;
	}
	catalog_model_result_t res{};
	const s32 filenum = catalogGetModelFilenumByModelnum(modelnum);
	if (!catalogResolveModelByModelnum(modelnum, &res) || !res.handle.provider) {
		if (filenum != s_lastMissingWeaponFile) {
			s_lastMissingWeaponFile = filenum;
			sysLogPrintf(LOG_WARNING, "CATALOG.MISS: player weapon modelnum=%d filenum=0x%04x has no provider handle",
				modelnum, filenum & 0xffff);
		}
	} else if (assetSourceDebugHandleRequiresPublicFileSource(ASSET_MODEL, res.handle)) {
		const char *id = catalogModelIdByModelnum(modelnum);
		if (id && catalogLoadTypedAsset(ASSET_MODEL, id)) {
			if (modeldef *def = catalogGetLoadedModeldef(id)) {
				return def;
			}
		}
		sysLogPrintf(LOG_WARNING, "PLAYER: public weapon model source failed for modelnum=%d id=%s", modelnum,
			s_orNull(id));
	}
	sysLogPrintf(LOG_WARNING, "PLAYER: weapon modeldef NULL for modelnum=%d filenum=0x%04x -- weapon will be hidden",
		modelnum, filenum & 0xffff);
	return nullptr;
}

/* Builds the body of the current player; haschrbody tells whether it stands. */
void s_build(player *p)
{
	p->haschrbody = 1;
	s32 bodynum = BODY_FALLBACK, headnum = HEAD_FALLBACK, customhead = 0;
	playerChooseBodyAndHead(&bodynum, &headnum, &customhead);
	const s32 weaponnum = g_Vars.tickmode == TICKMODE_CUTSCENE ? g_DefaultWeapons[0] : bgunGetWeaponNum2(0);
	const s32 modelnum = playermgrGetModelOfWeapon(weaponnum);
	const bool match = g_Vars.mplayerisrunning != 0;

	modeldef *bodydef = nullptr, *headdef = nullptr;
	solomodels solo{};
	model *instance = nullptr;
	if (match) {
		if (!s_matchModels(&bodynum, &headnum, customhead != 0, &bodydef, &headdef)) {
			p->haschrbody = 0;
			return;
		}
	} else {
		if (!p->gunmem2) {
			if (var8009dfc0) {
				p->haschrbody = 0;
				return;
			}
			if (!bgunChangeGunMem(GUNMEMOWNER_CHRBODY)) {
				p->haschrbody = 0;
				g_Vars.lockscreen = 1;
				return;
			}
			p->gunmem2 = bgunGetGunMem();
		}
		var8007fc0c = 8;
		if (!s_soloModels(p, bodynum, headnum, modelnum, &solo)) {
			p->haschrbody = 0;
			return;
		}
		bodydef = solo.body;
		headdef = solo.head;
		headnum = solo.headnum;
		instance = solo.instance;
	}

	model *m = body0f02ce8c(bodynum, headdef ? headnum : -1, bodydef, headdef, 0, instance, 1, 0);
	if (!m) {
		playerFatalSourceOnlyCharacterAssetFailure(ASSET_BODY, catalogBodyIdByBodynum(bodynum), bodynum,
			"player chrbody body instantiation");
		sysLogPrintf(LOG_WARNING, "PLAYER: body0f02ce8c returned NULL for bodynum=%d, trying fallback BODY_VANTIS_COMBAT",
			bodynum);
		bodynum = BODY_FALLBACK;
		headnum = HEAD_FALLBACK;
		headdef = catalogGetBodyIsComplete(bodynum) ? nullptr : catalogGetHeadModeldef(headnum);
		m = body0f02ce8c(bodynum, headdef ? headnum : -1, catalogGetBodyModeldef(bodynum), headdef, 0, nullptr, 1, 0);
		if (!m) {
			sysLogPrintf(LOG_WARNING, "PLAYER: fallback body also failed — player will be invisible");
			p->haschrbody = 0;
			return;
		}
	}

	prop *prop = chr0f020b14(p->prop, m, &p->prop->pos, p->prop->rooms, s_turnAngle(p), nullptr);
	if (!prop || !prop->chr) {
		sysLogPrintf(LOG_WARNING, "PLAYER: no chr for the body of bodynum=%d — player will be invisible", bodynum);
		p->haschrbody = 0;
		return;
	}
	prop->type = PROPTYPE_PLAYER;
	p->model00d4 = m;
	chrdata *chr = prop->chr;
	if (match) {
		const s32 pn = g_Vars.currentplayernum;
		const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : pn;
		g_MpAllChrPtrs[pn] = chr;
		if (mpindex >= 0 && mpindex < MAX_MPPLAYERCONFIGS) {
			g_MpAllChrConfigPtrs[pn] = &g_PlayerConfigsArray[mpindex].base;
		}
	}
	s_pose(p, chr, false);
	chr->headnum = (s16)headnum;
	chr->bodynum = (s16)bodynum;
	chr->race = (u8)bodyGetRace(bodynum);
	chr->radius = p->varek2.radius;

	// Heights: the body's eye, a counter-op opponent no taller than 159, the head's top under the tallest pair.
	p->vv_eyeheight = (f32)catalogGetBodyHeight(bodynum);
	if (g_Vars.antiplayernum >= 0 && p != g_Vars.varek && p->vv_eyeheight > 159) {
		p->vv_eyeheight = 159;
	}
	p->vv_headheight = p->vv_eyeheight + (headnum < 0 ? 13.0f : (f32)catalogGetHeadHeight(headnum));
	const f32 tallest = (f32)(catalogGetBodyHeight(91) + catalogGetHeadHeight(8));
	if (p->vv_headheight > tallest) {
		p->vv_headheight = tallest;
	}
	p->vv_height = p->vv_eyeheight;

	if (modelnum >= 0) {
		if (match) {
			weaponCreateForChr(chr, modelnum, weaponnum, 0, nullptr, nullptr);
		} else {
			modeldef *wdef = s_soloWeaponDef(modelnum, solo.weapon);
			weaponCreateForChr(chr, modelnum, weaponnum, 0, solo.weaponrecord, wdef);
		}
	}
	chr->fireslots[0] = bgunAllocateFireslot();
	func0f02e9a0(chr, 0);
	bmoveUpdateRooms(p);
}

} // namespace

extern "C" {

// [SECTION] tick, removal, render

s32 playerFatalSourceOnlyCharacterAssetFailure(s32 type, const char *asset_id, s32 runtime_index,
	const char *context)
{
	if (!assetSourceDebugIsEnabledFor(type)) {
		return 0;
	}
	const char *label = type == ASSET_HEAD ? "head" : type == ASSET_MODEL ? "model" : "body";
	sysFatalError("ASSET.SOURCE_ONLY: %s '%s' %s failed for runtime index %d; refusing player fallback/substitution.",
		label, asset_id ? asset_id : "?", context ? context : "player chrbody modeldef", runtime_index);
}

void playerTickChrBody(void)
{
	player *p = g_Vars.currentplayer;
	if (!p || !p->prop) {
		return;
	}
	const s32 before = p->haschrbody;
	if (p->haschrbody && p->prop->chr && p->model00d4) {
		chrdata *chr = p->prop->chr;
		if (chr->model && modelGetAnimNum(chr->model) == 0) {
			s_pose(p, chr, true);
		}
	} else if (!p->haschrbody) {
		s_build(p);
	}
	s_logHasChrBody(p, before);
}

void playersTickAllChrBodies(void)
{
	const s32 prev = g_Vars.currentplayernum;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			setCurrentPlayerNum(i);
			playerTickChrBody();
		}
	}
	setCurrentPlayerNum(prev);
}

void playerRemoveChrBody(void)
{
	player *p = g_Vars.currentplayer;
	if (!p || !p->haschrbody) {
		return;
	}
	const bool mp = g_Vars.mplayerisrunning != 0;
	if (!mp) {
		p->haschrbody = 0;
		if (p->prop && p->prop->chr) {
			chrRemove(p->prop, 0);
		}
		p->model00d4 = nullptr;
		bmoveUpdateRooms(p);
		bgunFreeGunMem();
		p->gunmem2 = nullptr;
	}
	if (g_Vars.currentplayernum == 0) {
		sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: playerRemoveChrBody player=0 haschrbody_was=1 removed=%d mp=%d model00d4=%p",
			mp ? 0 : 1, mp ? 1 : 0, (void *)p->model00d4);
	}
}

Gfx *playerRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	const s32 pn = playermgrGetPlayerNumByProp(prop);
	if (pn >= 0 && g_Vars.players[pn] && g_Vars.players[pn]->haschrbody && chrRender) {
		return chrRender(prop, gdl, xlupass);
	}
	return gdl;
}

// [SECTION] matrices and sounds

Gfx *playerLoadMatrix(Gfx *gdl)
{
	gdl->words.w0 = 0x01020040;
	gdl->words.w1 = (uintptr_t)g_Vars.currentplayer->mtxl005c;
	return gdl + 1;
}

void player0f0c3320(Mtxf *matrices, s32 count)
{
	const player *p = g_Vars.currentplayer;
	for (s32 i = 0; i < count; i++) {
		Mtxf m;
		mtx4MultMtx4(camGetProjectionMtxF(), &matrices[i], &m);
		m.m[3][0] -= p->globaldrawworldoffset.x;
		m.m[3][1] -= p->globaldrawworldoffset.y;
		m.m[3][2] -= p->globaldrawworldoffset.z;
		mtxF2L(&m, reinterpret_cast<Mtx *>(&matrices[i]));
	}
}

struct sndstate *playerSndStart(s32 sndplayer, s16 sound, struct sndstate **handle, s32 playernum, f32 pitch,
	s32 fxbus, s32 fxmix)
{
	s32 vol = -1, pan = -1;
	player *p = playernum >= 0 && playernum < MAX_PLAYERS ? g_Vars.players[playernum] : nullptr;
	if (g_NetMode != 0 && playernum != 0 && p && p->prop) {
		psGetTheoreticalVolPan(&p->prop->pos, p->prop->rooms, sound, &vol, &pan);
	}
	return sndStart(sndplayer, sound, handle, vol, pan, pitch, fxbus, fxmix);
}

} // extern "C"
