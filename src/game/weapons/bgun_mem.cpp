/*
 * The gun memory of the current player and its staged loading.
 *
 * One block per player, allocated at stage start, holds the first-person
 * models of the weapon in hand. A weapon change reloads it in the master
 * load, one step per 8/240 s of game time:
 *   FLUX   drop the cartridge model (and every casing drawn with it)
 *   HANDS  the body's hand model, unless the loaded one is the same
 *   GUN    the gun model after it
 *   CARTS  in solo play the cartridge model the casings use, then the
 *          reset lists of each hand's gun and hand model
 *   LOADED gunmemtype names the weapon
 * Each model comes through the single model load: read the file (capped at
 * what is left of the block), decode at most three textures a step into a
 * pool behind it, then finish its display lists. A model the catalog owns
 * (an external source) takes no room. A model that cannot be read, does
 * not fit or is refused fails the load, which the same stage queues again
 * on its next step: a failing model retries without stalling the game.
 *
 * While the guns are hidden the block is lent to the menu's model view or
 * the third-person body; an owner change takes three consecutive calls of
 * bgunChangeGunMem, and taking the block from the guns empties it (flux,
 * gunmemtype -1, loadall), so the stage renderer reloads it at once with
 * bgunLoadAll when it can be had back.
 *
 * Index:
 *   [SECTION] size and queries
 *   [SECTION] owners
 *   [SECTION] master load
 *   [SECTION] single model load
 *   [SECTION] reset lists
 */
#include "game/bgun_mem.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h" /* g_CartFileNums */
#include "game/bgun.h"
#include "game/file.h"
#include "game/gunfx.h"
#include "game/menu.h"
#include "game/modeldef.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/playerspawn.h"
#include "game/stagetable.h"
#include "game/tex.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "system.h"
#include "video.h"
#include "../../lib/model_internal.h"

namespace {

constexpr u32 WEAPONFLAG_HASHANDS = 0x20000;
constexpr u32 MODEL_FILE_VMA = 0x5000000;
constexpr u32 FUNCKIND_SHOOT = 1;
/* Gun model conversion, for the file loader. */
constexpr u8 LOADTYPE_GUN = 7;
/* The per-hand rwdata arrays of the gun and hand models. */
constexpr s32 HAND_RWWORDS = 32;

enum : u64 {
	CMD_DISTANCE = 0,
	CMD_TOGGLE = 1,
	CMD_HEADSPOT = 2,
	CMD_0B = 3,
	CMD_CHRGUNFIRE = 4,
	CMD_DL = 5,
	CMD_END = 6,
};

/* What the diagnostic lines last reported (process-wide, shared by all players). */
s32 s_LastOwnerPair = -1;
s32 s_LastRangeValue = -1;
s32 s_LastExitOwner = -1;
s32 s_LastMasterKey = -1;
s32 s_LastRefusedFilenum = -1;

player *s_player()
{
	return g_Vars.currentplayer;
}

bool s_diag()
{
	return g_Vars.currentplayernum == 0;
}

s32 s_numPlayers()
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n;
}

u8 *s_align(u8 *p, uintptr_t to)
{
	return (u8 *)(((uintptr_t)p + to - 1) & ~(to - 1));
}

} // namespace

extern "C" {

u32 g_BgunGunMemBaseSizeDefault = BGUN_GUNMEM_BASE_SIZE;

// [SECTION] size and queries

u32 bgunCalculateGunMemCapacity(void)
{
	if (s_numPlayers() == 1) {
		const stagetableentry *stage = stageGetCurrent();
		return g_BgunGunMemBaseSizeDefault + (stage ? stage->extragunmem : 0);
	}
	return g_BgunGunMemBaseSizeDefault;
}

u32 bgunGetGunMemSize(void)
{
	// bgunReset allocated the block with this size rounded up to 16.
	return s_player() && s_player()->gunctrl.gunmem ? bgunCalculateGunMemCapacity() : 0;
}

u8 *bgunGetGunMem(void)
{
	return s_player() ? s_player()->gunctrl.gunmem : nullptr;
}

s32 bgunGetGunMemType(void)
{
	return s_player() ? s_player()->gunctrl.gunmemtype : -1;
}

struct modeldef *bgunGetCartModeldef(void)
{
	return s_player() ? s_player()->gunctrl.cartmodeldef : nullptr;
}

// [SECTION] owners

s32 bgunChangeGunMem(s32 newowner)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	const s32 cur = gc->gunmemowner;
	if (cur == newowner) {
		return 1;
	}
	if (s_diag()) {
		const s32 pair = cur * 256 + newowner;
		if (pair != s_LastOwnerPair) {
			s_LastOwnerPair = pair;
			sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunChangeGunMem enter player=0 cur_owner=%d new_owner=%d gunlocktimer=%d gunmemnew=%d "
				"gunmemtype=%d haschrbody=%d mp=%d",
				cur, newowner, gc->gunlocktimer, gc->gunmemnew, gc->gunmemtype, p->haschrbody,
				(s32)g_Vars.mplayerisrunning);
		}
		if ((gc->gunmemnew < -1 || gc->gunmemnew > 100) && gc->gunmemnew != s_LastRangeValue) {
			s_LastRangeValue = gc->gunmemnew;
			sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: gunmemnew RANGE-WATCH player=0 wild_value=%d (0x%08x) site=bgunChangeGunMem cur_owner=%d "
				"new_owner=%d gunmemtype=%d gunmem=%p",
				gc->gunmemnew, (u32)gc->gunmemnew, cur, newowner, gc->gunmemtype, (void *)gc->gunmem);
		}
	}

	if (gc->gunlocktimer >= 0) {
		switch (cur) {
		case GUNMEMOWNER_BONDGUN:
			if (gc->gunmemtype != -1) {
				gc->gunmemnew = gc->gunmemtype; // reloaded when the guns get the memory back
			}
			gc->gunmemtype = -1;
			bgunEnterFlux();
			gc->loadall = 1;
			break;
		case GUNMEMOWNER_CHRBODY:
			if (newowner == GUNMEMOWNER_INVMENU && var8009dfc0) {
				playerRemoveChrBody();
			} else if (!g_Vars.mplayerisrunning && p->haschrbody) {
				return 0;
			}
			break;
		case GUNMEMOWNER_CHANGING:
		case GUNMEMOWNER_FREE:
			break;
		default:
			return 0; // the menu view gives the memory up itself
		}
		gc->gunlocktimer = -1;
		gc->gunmemowner = GUNMEMOWNER_CHANGING;
		return 0;
	}

	gc->gunlocktimer--;
	if (gc->gunlocktimer >= -2) {
		return 0;
	}
	gc->gunlocktimer = 0;
	gc->gunmemowner = (u8)newowner;
	if (s_diag() && newowner != s_LastExitOwner) {
		s_LastExitOwner = newowner;
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: bgunChangeGunMem exit  player=0 result=1 owner_now=%d gunlocktimer=%d branch=timer_complete",
			gc->gunmemowner, gc->gunlocktimer);
	}
	return 1;
}

void bgunFreeGunMem(void)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	if (s_diag() && gc->gunmemowner != GUNMEMOWNER_FREE) {
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: bgunFreeGunMem enter player=0 owner_was=%d gunmemtype=%d gunmemnew=%d masterload=%d",
			gc->gunmemowner, gc->gunmemtype, gc->gunmemnew, gc->masterloadstate);
	}
	gc->gunmemowner = GUNMEMOWNER_FREE;
	// Textures decoded into the block are gone.
	videoResetTextureCache();
}

void bgunSetGunMemWeapon(s32 weaponnum)
{
	gunctrl *gc = &s_player()->gunctrl;
	if (s_diag()) {
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: bgunSetGunMemWeapon enter player=0 wpn=%d owner=%d gunmemnew_was=%d gunmemtype=%d "
			"masterload_was=%d gunloadstate_was=%d",
			weaponnum, gc->gunmemowner, gc->gunmemnew, gc->gunmemtype, gc->masterloadstate, gc->gunloadstate);
	}
	if (gc->gunmemowner == GUNMEMOWNER_BONDGUN) {
		gc->masterloadstate = BGUN_MASTERLOAD_FLUX;
		gc->gunloadstate = BGUN_GUNLOAD_IDLE;
		gc->gunmemnew = weaponnum;
		gc->gunlocktimer = -1;
	} else {
		gc->gunmemnew = weaponnum;
	}
	if (s_diag()) {
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: bgunSetGunMemWeapon exit  player=0 wpn=%d owner=%d gunmemnew=%d masterload=%d "
			"gunloadstate=%d gunlocktimer=%d",
			weaponnum, gc->gunmemowner, gc->gunmemnew, gc->masterloadstate, gc->gunloadstate, gc->gunlocktimer);
	}
}

void bgunEnterFlux(void)
{
	gunctrl *gc = &s_player()->gunctrl;
	if (s_diag()) {
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: bgunEnterFlux enter player=0 handfilenum_was=%d handmodeldef_was=%p gunmodeldef_was=%p "
			"masterload_was=%d owner=%d",
			gc->handfilenum, (void *)gc->handmodeldef, (void *)gc->gunmodeldef, gc->masterloadstate, gc->gunmemowner);
	}
	gc->handfilenum = 0xffff;
	gc->handmodeldef = nullptr;
	gc->handmemloadptr = nullptr;
	gc->handmemloadremaining = 0;
	gc->masterloadstate = BGUN_MASTERLOAD_FLUX;
	gc->gunloadstate = BGUN_GUNLOAD_IDLE;
	for (casing &c : g_Casings) {
		c.modeldef = nullptr;
	}
	g_CasingsActive = 0;
}

// [SECTION] master load

namespace {

void s_transition(const char *detailfmt, ...) __attribute__((format(printf, 1, 2)));

void s_transition(const char *detailfmt, ...)
{
	if (!s_diag()) {
		return;
	}
	char detail[256];
	va_list ap;
	va_start(ap, detailfmt);
	vsnprintf(detail, sizeof(detail), detailfmt, ap);
	va_end(ap);
	sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 %s", detail);
}

/* The cartridge file for the hands' shooting functions; -1 for none. */
s32 s_cartFileNum(player *p)
{
	weapon *w = weaponFindById(p->gunctrl.weaponnum);
	for (s32 i = 0; i < 2; i++) {
		weaponfunc *f = gsetGetWeaponFunction2(&p->hands[i].gset);
		if (!w || !f || ((u32)f->type & 0xff) != FUNCKIND_SHOOT || f->ammoindex < 0 || f->ammoindex > 1) {
			continue;
		}
		const inventory_ammo *a = w->ammos[f->ammoindex];
		// Mod data may carry any value; only the four cartridges exist.
		if (a && a->casingeject <= 3) {
			return g_CartFileNums[a->casingeject];
		}
	}
	return -1;
}

/* Places a reset list at the gun cursor; null when not even its end fits. */
u64 *s_placeCmdList(gunctrl *gc, model *m, modeldef *def, u32 *sum)
{
	if (!def) {
		return nullptr;
	}
	u8 *at = s_align(gc->memloadptr, 8);
	const u32 pad = (u32)(at - gc->memloadptr);
	if (pad + sizeof(u64) > gc->memloadremaining) {
		return nullptr;
	}
	const s32 len = bgunCreateModelCmdList(m, def->rootnode, (u64 *)at, gc->memloadremaining - pad);
	gc->memloadptr = at + len;
	gc->memloadremaining -= pad + (u32)len;
	*sum += (u32)len;
	return (u64 *)at;
}

void s_finishLoad(player *p, s32 newwpn)
{
	gunctrl *gc = &p->gunctrl;
	u32 sum = 0;
	for (s32 i = 0; i < 2; i++) {
		hand *h = &p->hands[i];
		h->unk0dcc = nullptr;
		h->unk0dd0 = nullptr;
		if (gc->gunmodeldef) {
			modelInit(&h->gunmodel, gc->gunmodeldef, h->unk0a6c, 1);
		}
		if (gc->handmodeldef) {
			modelInit(&h->handmodel, gc->handmodeldef, h->handsavedata, 1);
		}
		h->unk0dcc = s_placeCmdList(gc, &h->gunmodel, gc->gunmodeldef, &sum);
		h->unk0dd0 = s_placeCmdList(gc, &h->handmodel, gc->handmodeldef, &sum);
	}
	hand *first = &p->hands[0];
	first->unk0dd4 = -1;
	if (gc->memloadremaining > BGUN_SCRATCH_SIZE) {
		first->unk0dd8 = (Mtxf *)gc->memloadptr;
		gc->memloadptr += BGUN_SCRATCH_SIZE;
		gc->memloadremaining -= BGUN_SCRATCH_SIZE;
	} else {
		first->unk0dd8 = nullptr;
	}
	gc->masterloadstate = BGUN_MASTERLOAD_LOADED;
	gc->gunmemtype = newwpn;
	gc->gunmemnew = -1;
	s_transition("CARTS->LOADED newwpn=%d gunmodeldef=%p handmodeldef=%p sum=%d unk0dd4=%d unk0dd8=%p", newwpn,
		(void *)gc->gunmodeldef, (void *)gc->handmodeldef, (s32)sum, first->unk0dd4, (void *)first->unk0dd8);
}

} // namespace

void bgunTickMasterLoad(void)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	if (gc->gunmemowner != GUNMEMOWNER_BONDGUN && !bgunChangeGunMem(GUNMEMOWNER_BONDGUN)) {
		return;
	}
	const s32 newwpn = gc->gunmemnew;
	if (newwpn < 0) {
		return;
	}
	if (gc->gunlocktimer != 0) {
		gc->gunlocktimer--;
		if (gc->gunlocktimer < -2) {
			gc->gunlocktimer = 0;
		}
		return;
	}

	s32 bodynum = 0, headnum = 0, third = 0;
	playerChooseBodyAndHead(&bodynum, &headnum, &third);
	s32 handfile = 0;
	if (!catalogGetBodyHandFilenumChecked(bodynum, &handfile) || handfile < 0) {
		handfile = 0;
	}
	s32 filenum = weaponGetFileNum(newwpn);
	bool hashands = weaponHasFlag(newwpn, WEAPONFLAG_HASHANDS) != 0;

	if (s_diag() && newwpn * 256 + gc->masterloadstate != s_LastMasterKey) {
		s_LastMasterKey = newwpn * 256 + gc->masterloadstate;
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: bgunTickMasterLoad enter player=0 newwpn=%d filenum=%d bodynum=%d handfilenum=%d "
			"hashands_flag=%d masterload=%d gunloadstate=%d gunmemowner=%d gunmemtype=%d handmodeldef=%p gunmodeldef=%p",
			newwpn, filenum, bodynum, handfile, hashands, gc->masterloadstate, gc->gunloadstate, gc->gunmemowner,
			gc->gunmemtype, (void *)gc->handmodeldef, (void *)gc->gunmodeldef);
	}

	if (gc->masterloadstate == BGUN_MASTERLOAD_LOADED && gc->gunmemtype == newwpn) {
		return;
	}
	if (newwpn == WEAPON_UNARMED) {
		// The bare hand is the gun model itself.
		filenum = handfile;
		hashands = false;
		handfile = 0;
	}
	if (filenum <= 0) {
		// Nothing to draw (also a bare hand on a body without a hand model).
		gc->masterloadstate = BGUN_MASTERLOAD_LOADED;
		gc->gunmemtype = newwpn;
		gc->gunmemnew = -1;
		s_transition("SHORTCUT->LOADED newwpn=%d (filenum=0 path)", newwpn);
		return;
	}

	switch (gc->masterloadstate) {
	case BGUN_MASTERLOAD_FLUX: {
		bool any = false;
		for (casing &c : g_Casings) {
			if (c.modeldef && c.modeldef == gc->cartmodeldef) {
				c.modeldef = nullptr;
			}
			any |= c.modeldef != nullptr;
		}
		g_CasingsActive = any ? 1 : 0;
		gc->cartmodeldef = nullptr;
		gc->masterloadstate = BGUN_MASTERLOAD_HANDS;
		s_transition("FLUX->HANDS newwpn=%d hashands=%d handfilenum=%d cur_handfilenum=%d",
			newwpn, hashands, handfile, gc->handfilenum);
		return;
	}
	case BGUN_MASTERLOAD_HANDS:
		if (!hashands) {
			gc->handfilenum = 0;
			gc->handmodeldef = nullptr;
			gc->handmemloadptr = gc->gunmem;
			gc->handmemloadremaining = (s32)bgunGetGunMemSize();
		} else if (handfile != gc->handfilenum) {
			if (gc->gunloadstate == BGUN_GUNLOAD_IDLE) {
				gc->handmemloadptr = gc->gunmem;
				gc->handmemloadremaining = (s32)bgunGetGunMemSize();
				gc->gunloadstate = BGUN_GUNLOAD_READ;
				bgunQueueModelLoad(p, (u16)handfile, &gc->handmodeldef, &gc->handmemloadptr,
					reinterpret_cast<u32 *>(&gc->handmemloadremaining));
			}
			bgunTickGunLoad();
			if (gc->gunloadstate != BGUN_GUNLOAD_DONE) {
				return;
			}
			gc->handfilenum = (u16)handfile;
		}
		gc->masterloadstate = BGUN_MASTERLOAD_GUN;
		gc->gunloadstate = BGUN_GUNLOAD_IDLE;
		s_transition("HANDS->GUN newwpn=%d hashands=%d handfilenum=%d handmodeldef=%p",
			newwpn, hashands, gc->handfilenum, (void *)gc->handmodeldef);
		return;
	case BGUN_MASTERLOAD_GUN:
		if (gc->gunloadstate == BGUN_GUNLOAD_IDLE) {
			gc->memloadptr = gc->handmemloadptr;
			gc->memloadremaining = (u32)gc->handmemloadremaining;
			gc->gunloadstate = BGUN_GUNLOAD_READ;
			bgunQueueModelLoad(p, (u16)filenum, &gc->gunmodeldef, &gc->memloadptr, &gc->memloadremaining);
		}
		bgunTickGunLoad();
		if (gc->gunloadstate != BGUN_GUNLOAD_DONE) {
			return;
		}
		gc->masterloadstate = BGUN_MASTERLOAD_CARTS;
		gc->gunloadstate = BGUN_GUNLOAD_IDLE;
		s_transition("GUN->CARTS newwpn=%d gunmodeldef=%p handmodeldef=%p", newwpn,
			(void *)gc->gunmodeldef, (void *)gc->handmodeldef);
		return;
	case BGUN_MASTERLOAD_CARTS:
		if (gc->gunloadstate == BGUN_GUNLOAD_DONE) {
			gc->gunloadstate = BGUN_GUNLOAD_IDLE;
		}
		if (gc->gunloadstate == BGUN_GUNLOAD_IDLE && !gc->cartmodeldef && s_numPlayers() == 1) {
			const s32 cart = s_cartFileNum(p);
			if (cart >= 0) {
				gc->gunloadstate = BGUN_GUNLOAD_READ;
				bgunQueueModelLoad(p, (u16)cart, &gc->cartmodeldef, &gc->memloadptr, &gc->memloadremaining);
			}
		}
		if (gc->gunloadstate != BGUN_GUNLOAD_IDLE) {
			bgunTickGunLoad();
			return;
		}
		s_finishLoad(p, newwpn);
		return;
	default:
		return;
	}
}

void bgunTickLoad(void)
{
	for (s32 i = 0; i < g_Vars.lvupdate240; i += 8) {
		bgunTickMasterLoad();
	}
}

s32 bgunLoadAll(void)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	bgunEnterFlux();
	if (gc->weaponnum == 0) {
		return 0;
	}
	gc->gunmemnew = gc->weaponnum;
	if (gc->gunmemtype != -1) {
		return 0;
	}
	if (gc->gunmemowner != GUNMEMOWNER_BONDGUN) {
		bgunChangeGunMem(GUNMEMOWNER_BONDGUN);
		if (gc->gunmemowner != GUNMEMOWNER_BONDGUN) {
			g_Vars.lockscreen = 1;
			return 1;
		}
	}
	bgunEnterFlux();
	// A step that changes nothing is a model failing to load: leave it to the
	// per-frame retries rather than spin on it in this frame.
	while (!bgunIsLoaded()) {
		const u32 before = gc->masterloadstate | gc->gunloadstate << 8 | (u32)(u8)gc->gunlocktimer << 16;
		const u32 texbefore = gc->nexttexturetoload;
		bgunTickMasterLoad();
		const u32 after = gc->masterloadstate | gc->gunloadstate << 8 | (u32)(u8)gc->gunlocktimer << 16;
		if (after == before && gc->nexttexturetoload == texbefore) {
			break;
		}
	}
	gc->loadall = 0;
	return 0;
}

// [SECTION] single model load

void bgunQueueModelLoad(struct player *player, u16 filenum, struct modeldef **target, u8 **memptr, u32 *memremaining)
{
	gunctrl *gc = &player->gunctrl;
	gc->loadfilenum = filenum;
	gc->loadhandle = bgunResolveQueuedModelHandle(filenum);
	gc->loadtomodeldef = target;
	gc->loadmemptr = memptr;
	gc->loadmemremaining = memremaining;
	gc->fileinfo.loadedsize = 0;
	gc->fileinfo.allocsize = 0;
}

namespace {

/* Logs why a model is refused (once per file number in a row: it is retried every step) and fails the load. */
void s_refuse(player *p, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

void s_refuse(player *p, const char *fmt, ...)
{
	gunctrl *gc = &p->gunctrl;
	if (gc->loadfilenum != s_LastRefusedFilenum) {
		s_LastRefusedFilenum = gc->loadfilenum;
		char why[256];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(why, sizeof(why), fmt, ap);
		va_end(ap);
		sysLogPrintf(LOG_WARNING, "BGUN: model filenum=%d %s", gc->loadfilenum, why);
	}
	if (gc->loadtomodeldef) {
		*gc->loadtomodeldef = nullptr;
	}
	bgunFailQueuedModelLoad(p);
}

/* Each hand keeps the gun and hand models' per-node data in a fixed array. */
bool s_fitsHands(player *p, const modeldef *def)
{
	gunctrl *gc = &p->gunctrl;
	const bool perhand = gc->loadtomodeldef == &gc->gunmodeldef || gc->loadtomodeldef == &gc->handmodeldef;
	if (perhand && def->rwdatalen > HAND_RWWORDS) {
		s_refuse(p, "refused: %d words of node data, the hands hold %d", def->rwdatalen, HAND_RWWORDS);
		return false;
	}
	return true;
}

void s_read(player *p)
{
	gunctrl *gc = &p->gunctrl;
	if (bgunQueuedLoadUsesExternalModelSource(p)) {
		modeldef *def = bgunQueuedLoadCatalogModelSource(p);
		if (!def) {
			g_LoadType = 0;
			bgunFailQueuedModelLoad(p);
		} else if (s_fitsHands(p, def)) {
			gc->gunloadstate = BGUN_GUNLOAD_DONE;
		}
		return;
	}

	u8 *cur = *gc->loadmemptr;
	u32 rem = *gc->loadmemremaining;
	u32 pad = (u32)(s_align(cur, 16) - cur);
	if (pad > rem) {
		pad = rem;
	}
	cur += pad;
	rem -= pad;
	*gc->loadmemptr = cur;
	*gc->loadmemremaining = rem;

	const s32 inflated = bgunQueuedGetInflatedSize(p);
	u64 limit = (((u64)(inflated > 0 ? inflated : 0) + 63) & ~(u64)63) + 0x8000;
	if (limit > rem) {
		limit = rem;
	}
	g_LoadType = LOADTYPE_GUN;
	void *got = limit ? bgunQueuedLoadToAddr(p, cur, (u32)limit) : nullptr;
	g_LoadType = 0;
	if (!got) {
		bgunFailQueuedModelLoad(p);
		return;
	}
	const s32 loaded = bgunQueuedGetLoadedSize(p);
	u8 *poolstart = s_align(cur + (loaded > 0 ? loaded : 0) + BGUN_MODEL_SLACK, 16);
	const u64 alloc = (u64)(poolstart - cur);
	if (loaded < (s32)sizeof(modeldef) || (u64)loaded > limit || alloc > rem) {
		s_refuse(p, "needs %d bytes, %u left in the gun memory", (s32)alloc, rem);
		return;
	}
	gc->fileinfo.loadedsize = (u32)loaded;
	gc->fileinfo.allocsize = (u32)alloc;
	texInitPool(&gc->texpool, poolstart, (s32)(rem - alloc));

	modeldef *def = (modeldef *)cur;
	modelPromoteTypeToPointer(def);
	if (!modelPromoteOffsetsToPointers(def, MODEL_FILE_VMA, (uintptr_t)def, (u32)loaded)) {
		s_refuse(p, "refused: its records do not fit its %d bytes", loaded);
		return;
	}
	*gc->loadtomodeldef = def;
	gc->nexttexturetoload = 0;
	gc->gunloadstate = BGUN_GUNLOAD_TEXTURES;
}

void s_textures(player *p)
{
	gunctrl *gc = &p->gunctrl;
	modeldef *def = *gc->loadtomodeldef;
	for (s32 n = 0; n < 3; n++) {
		if (!def || gc->nexttexturetoload >= (u32)(def->numtexconfigs > 0 ? def->numtexconfigs : 0)) {
			gc->gunloadstate = BGUN_GUNLOAD_DLS;
			return;
		}
		// Model files may place the entries on 4-byte boundaries: copy the word in and out.
		u8 *entry = (u8 *)def->texconfigs + (size_t)gc->nexttexturetoload * sizeof(textureconfig);
		uintptr_t word;
		memcpy(&word, entry, sizeof(word));
		if (word < BGUN_TEXNUM_LIMIT) {
			texLoad(&word, &gc->texpool, 1);
			memcpy(entry, &word, sizeof(word));
			entry[offsetof(textureconfig, unk0b)] = 1;
		}
		// The third entry is looked at again next step (then skipped as loaded).
		if (n < 2) {
			gc->nexttexturetoload++;
		}
	}
}

void s_displayLists(player *p)
{
	gunctrl *gc = &p->gunctrl;
	modeldef *def = *gc->loadtomodeldef;
	if (!modeldefPromoteDisplayListsUsingSizes(def, gc->loadfilenum, (s32)gc->fileinfo.allocsize,
			(s32)gc->fileinfo.loadedsize, MODEL_FILE_VMA, (uintptr_t)def, &gc->texpool, 0)) {
		*gc->loadtomodeldef = nullptr;
		bgunFailQueuedModelLoad(p);
		return;
	}
	modelAllocateRwData(def);
	if (!s_fitsHands(p, def)) {
		return;
	}
	u8 *cur = *gc->loadmemptr;
	u8 *next = s_align(gc->texpool.leftpos, 64);
	u32 used = (u32)(next - cur);
	if (used > *gc->loadmemremaining) {
		used = *gc->loadmemremaining;
		next = cur + used;
	}
	*gc->loadmemptr = next;
	*gc->loadmemremaining -= used;
	gc->gunloadstate = BGUN_GUNLOAD_DONE;
}

} // namespace

void bgunTickGunLoad(void)
{
	player *p = s_player();
	switch (p->gunctrl.gunloadstate) {
	case BGUN_GUNLOAD_READ:
		s_read(p);
		break;
	case BGUN_GUNLOAD_TEXTURES:
		s_textures(p);
		break;
	case BGUN_GUNLOAD_DLS:
		s_displayLists(p);
		break;
	default:
		break;
	}
}

// [SECTION] reset lists

s32 bgunCreateModelCmdList(struct model *model, struct modelnode *root, u64 *dest, u32 room)
{
	const u32 maxwords = room / sizeof(u64);
	if (!dest || maxwords == 0) {
		return 0;
	}
	u32 w = 0;
	bool full = false;
	// Leaves the last word for the end of the list.
	auto fits = [&](u32 words) {
		if (w + words + 1 > maxwords) {
			full = true;
		}
		return !full;
	};
	modelnode *end = root ? root->parent : nullptr;
	for (modelnode *node = root; node && !full; node = modelWalkStep(node, end)) {
		modelrodata *ro = node->rodata;
		void *rw = modelGetNodeRwData(model, node);
		switch (NODEKIND(node)) {
		case MODELNODETYPE_DISTANCE:
		case MODELNODETYPE_TOGGLE: {
			const bool toggle = NODEKIND(node) == MODELNODETYPE_TOGGLE;
			if (!ro || !rw || !fits(4)) {
				break;
			}
			modelnode *target = toggle ? ro->toggle.target : ro->distance.target;
			dest[w++] = toggle ? CMD_TOGGLE : CMD_DISTANCE;
			dest[w++] = (uintptr_t)rw;
			dest[w++] = (uintptr_t)node;
			dest[w++] = (uintptr_t)target;
			*(s32 *)rw = toggle ? 1 : 0;
			node->child = target; // the walk descends into the target
			break;
		}
		case MODELNODETYPE_HEADSPOT:
			if (rw && fits(2)) {
				dest[w++] = CMD_HEADSPOT;
				dest[w++] = (uintptr_t)rw;
				((modelrwdata_headspot *)rw)->headmodeldef = nullptr;
				((modelrwdata_headspot *)rw)->rwdatas = nullptr;
			}
			break;
		case MODELNODETYPE_0B:
			if (rw && fits(2)) {
				dest[w++] = CMD_0B;
				dest[w++] = (uintptr_t)rw;
				((modelrwdata_0b *)rw)->unk00 = 0;
			}
			break;
		case MODELNODETYPE_CHRGUNFIRE:
			if (rw && fits(2)) {
				dest[w++] = CMD_CHRGUNFIRE;
				dest[w++] = (uintptr_t)rw;
				((modelrwdata_chrgunfire *)rw)->visible = 0;
			}
			break;
		case MODELNODETYPE_DL:
			if (ro && rw && fits(5)) {
				Vtx *verts = ro->dl.vertices;
				const uintptr_t colours =
					((uintptr_t)verts + (uintptr_t)(ro->dl.numvertices > 0 ? ro->dl.numvertices : 0) * 12 + 7) &
					~(uintptr_t)7;
				dest[w++] = CMD_DL;
				dest[w++] = (uintptr_t)rw;
				dest[w++] = (uintptr_t)verts;
				dest[w++] = (uintptr_t)ro->dl.opagdl;
				dest[w++] = colours;
				modelrwdata_dl *dl = (modelrwdata_dl *)rw;
				dl->vertices = verts;
				dl->gdl = ro->dl.opagdl;
				dl->colours = (u32 *)colours;
			}
			break;
		default:
			break;
		}
	}
	if (full) {
		sysLogPrintf(LOG_WARNING, "BGUN: reset list cut short: %u bytes of gun memory left", room);
	}
	dest[w++] = CMD_END;
	return (s32)(w * sizeof(u64));
}

void bgunExecuteModelCmdList(u64 *list)
{
	if (!list) {
		return;
	}
	for (;;) {
		switch (list[0]) {
		case CMD_DISTANCE:
		case CMD_TOGGLE:
			*(s32 *)(uintptr_t)list[1] = list[0] == CMD_TOGGLE ? 1 : 0;
			((modelnode *)(uintptr_t)list[2])->child = (modelnode *)(uintptr_t)list[3];
			list += 4;
			break;
		case CMD_HEADSPOT: {
			modelrwdata_headspot *hs = (modelrwdata_headspot *)(uintptr_t)list[1];
			hs->headmodeldef = nullptr;
			hs->rwdatas = nullptr;
			list += 2;
			break;
		}
		case CMD_0B:
			((modelrwdata_0b *)(uintptr_t)list[1])->unk00 = 0;
			list += 2;
			break;
		case CMD_CHRGUNFIRE:
			((modelrwdata_chrgunfire *)(uintptr_t)list[1])->visible = 0;
			list += 2;
			break;
		case CMD_DL: {
			modelrwdata_dl *dl = (modelrwdata_dl *)(uintptr_t)list[1];
			dl->vertices = (Vtx *)(uintptr_t)list[2];
			dl->gdl = (Gfx *)(uintptr_t)list[3];
			dl->colours = (u32 *)(uintptr_t)list[4];
			list += 5;
			break;
		}
		default:
			return;
		}
	}
}

} // extern "C"
