/*
 * Per-stage reset of the current player's hands and gun control, the stage
 * stop that silences the hands, and the two events that take the gun away:
 * the player's death and a disarming hit. Also the small resets a weapon
 * change makes of the ammunition slots and of the sight's tracked props.
 *
 * [SECTION] reset and stop
 * [SECTION] death and disarm
 * [SECTION] resets of a weapon change
 */
#include "game/bgun.h"

#include <math.h>
#include <string.h>

#include "catalogmgr.h"
#include "framesvc.h"
#include "gamesettings.h"
#include "game/inv.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/stagetable.h"
#include "lib/memp.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "net.h"
#include "qvmain.h"
#include "system.h"
#include "bgun_local.h"
#include "bgun_tick_local.h"

/* The network library's (a weak reference: not every program has it). */
extern "C" u32 netmsgSvcChrDisarmWrite(netbuf *dst, struct chrdata *chr, struct prop *attacker, s32 weaponnum,
	f32 damage, coord *pos) __attribute__((weak));
extern "C" netbuf g_NetMsgRel __attribute__((weak));

namespace {

player *s_player(void)
{
	return g_Vars.currentplayer;
}

// Marks the ejection as started; bgunDisarm does so for both hands, bgunHandlePlayerDead just for
// those in use.
void s_startEjection(hand *h)
{
	h->ejectstate = 1;
	h->ejecttype = 0;
}

} // namespace

extern "C" {

// [SECTION] reset and stop

void bgunReset(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	hand tmpl;
	// One default hand is built and copied over both, so state, timers and pointers left from
	// before are replaced as a whole.
	playermgrDefaultHand(&tmpl);
	p->hands[0] = tmpl;
	p->hands[1] = tmpl;
	bgunForgetFreeResults();

	// Rounds the size up to a multiple of 16: 1001 becomes 1008, while 1008 stays. The block comes
	// from the stage pool, and a failure is fatal, so the code after it can rely on gunmem being
	// set.
	const u32 capacity = (bgunCalculateGunMemCapacity() + 0xf) & ~0xfu;
	gc->gunmem = (u8 *)mempAlloc(capacity, MEMPOOL_STAGE);
	if (!gc->gunmem) {
		sysFatalError("bgunReset: memory pool %d cannot give the gun memory (%u bytes)", MEMPOOL_STAGE, capacity);
	}
	gc->handfilenum = 0;
	gc->handmemloadptr = nullptr;
	gc->handmemloadremaining = 0;
	gc->masterloadstate = 0;
	gc->gunloadstate = 0;
	gc->gunmemtype = 0;
	// -1 stands for no request, as 0 is itself a weapon number.
	gc->gunmemnew = -1;
	gc->gunmemowner = GUNMEMOWNER_CHRBODY;
	gc->gunlocktimer = 0;
	gc->dualwielding = 0;
	gc->invertgunfunc = 0;
	gc->throwing = 0;
	gc->loadall = 1;
	// -1 means no switch is pending. bgunDisarm refuses to act on any other value, so a reset that
	// left an old number here would block disarming.
	gc->switchtoweaponnum = -1;
	gc->fnfader = 0;
	gc->curgunstr = 0;

	memset(p->ammoheldarr, 0, sizeof(p->ammoheldarr));
	// The statistics may be absent; the hands are reset all the same.
	if (g_Vars.currentplayerstats) {
		memset(g_Vars.currentplayerstats->shotcount, 0, sizeof(g_Vars.currentplayerstats->shotcount));
		g_Vars.currentplayerstats->killcount = 0;
		g_Vars.currentplayerstats->ggkillcount = 0;
	}
	p->deathcount = 0;

	p->gunposamplitude = 1.0f;
	p->gunxamplitude = 1.0f;
	p->doautoselect = 0;
	p->playertriggeron = 0;
	p->playertriggerprev = 0;
	p->playertrigtime240 = 0;
	p->curguntofire = 0;
	p->gunshadecol[0] = p->gunshadecol[1] = p->gunshadecol[2] = 255;
	p->gunshadecol[3] = 0;
	p->resetshadecol = 1;
	p->aimtype = 0;
	for (s32 i = 0; i < 2; i++) {
		p->crosspos[i] = 0;
		p->crosspossum[i] = 0;
		p->crosspos2[i] = 0;
		p->crosssum2[i] = 0;
	}
	p->guncrossdamp = 0.9f;
	p->gunaimdamp = 0.9f;
	p->aimangle.x = 0.0f;
	p->aimangle.y = -(f32)M_PI;
	p->aimangle.z = 0.0f;
	p->copiedaurelix = 0;
	p->magnetattracttime = -1;
	p->gunsync = 0;
	p->syncchange = 0;
	p->synccount = 0;
	p->syncoffset = 0;
	p->cyclesum = 0;
	p->gunampsum = 0;

	for (s32 i = 0; i < 3; i++) {
		bgunCalculateBlend(0);
	}
	for (s32 i = 0; i < 3; i++) {
		bgunCalculateBlend(1);
	}
	if (bgunIsPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunReset player=0 gunmem=%p gunmemowner=%d gunmemtype=%d gunmemnew=%d masterload=%d "
				"gunloadstate=%d switchto=%d handfilenum=%d handmodeldef=%p gunmodeldef=%p loadall=%d",
				(void *)gc->gunmem, gc->gunmemowner, gc->gunmemtype, gc->gunmemnew, gc->masterloadstate,
				gc->gunloadstate, gc->switchtoweaponnum, gc->handfilenum, (void *)gc->handmodeldef,
				(void *)gc->gunmodeldef, gc->loadall);
	}
	p->gunammooff = 0;
	p->gunsightoff = 2;
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	// The double modulo keeps the index in 0 to 3 even for a negative number: 5 gives 1 and -1
	// gives 3. Without statistics the first configuration is used.
	const f32 mult = g_PlayerExtCfg[((mpindex % 4) + 4) % 4].fovzoommult;
	// The three base angles are scaled by the player's own setting, so a multiplier of 1.5 gives
	// 22.5, 90 and 45.
	p->gunzoomfovs[0] = 15.0f * mult;
	p->gunzoomfovs[1] = 60.0f * mult;
	p->gunzoomfovs[2] = 30.0f * mult;
	catalogManagerWeaponSetEyespyForStage(stageGetIndex(g_StageNum));
	bgunInitHandAnims();
}

// Walks the player slots directly instead of changing the current player, and stops just those
// handles that still report a state.
void bgunStop(void)
{
	const s32 prev = g_Vars.currentplayernum;
	for (s32 i = 0; i < 8; i++) {
		player *p = g_Vars.players[i];
		if (!p) {
			continue;
		}
		for (auto &h : p->hands) {
			if (h.audiohandle && sndGetState(h.audiohandle)) {
				audioStop(h.audiohandle);
			}
		}
	}
	(void)prev;
}

// Names the weapons that bgunDisarm will not let one player take from another in co-op.
s32 bgunIsMissionCritical(s32 weaponnum)
{
	return weaponnum == WEAPON_TIMEDMINE || weaponnum == WEAPON_REMOTEMINE || weaponnum == WEAPON_ECMMINE ||
			weaponnum == WEAPON_TRACERBUG;
}

// [SECTION] death and disarm

void bgunHandlePlayerDead(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	if (bgunIsPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunHandlePlayerDead player=0 wpn=%d switchto=%d R(inuse=%d) L(inuse=%d) gunmemtype=%d",
				gc->weaponnum, gc->switchtoweaponnum, p->hands[0].inuse, p->hands[1].inuse, gc->gunmemtype);
	}
	// A weapon number of 0, held or pending, means there is no gun to take away, so the hands are
	// left alone.
	if (gc->weaponnum == 0 || gc->switchtoweaponnum == 0) {
		return;
	}
	for (s32 i = 0; i < 2; i++) {
		hand *h = &p->hands[i];
		if (h->inuse) {
			s_startEjection(h);
		}
		// Clears the motion values and forces the idle state, so a shot or reload cut short by
		// death does not carry on in the emptied hand.
		h->matmot1 = h->matmot2 = h->matmot3 = 0;
		bgunSetState(i, HANDSTATE_IDLE);
	}
	bgunEquipWeapon2(1, 0);
	bgunEquipWeapon2(0, 0);
}

void bgunDisarm(struct prop *attackerprop)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	const s32 w = gc->weaponnum;
	if (bgunIsPlayer0()) {
		sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: bgunDisarm player=0 wpn=%d switchto=%d net=%d attackerprop=%p", w,
				gc->switchtoweaponnum, g_NetMode, (void *)attackerprop);
	}
	// Refuses when there is no gun to lose, when the weapon's flag or number rules it out, and
	// when a switch is already pending, since that switch would compete with the one to unarmed
	// below.
	if (g_NetMode == 2 || weaponHasFlag(w, 0x8000000) || w > 35 || w == WEAPON_NONE || w == WEAPON_UNARMED ||
			gc->switchtoweaponnum != -1) {
		return;
	}
	// The attacker is compared with every player's prop, so just a fellow player is held back; an
	// attacker that is no player can still knock these items away.
	if (g_Vars.coopplayernum >= 0 && attackerprop && bgunIsMissionCritical(w)) {
		for (s32 i = 0; i < 8; i++) {
			if (g_Vars.players[i] && g_Vars.players[i]->prop == attackerprop) {
				return;
			}
		}
	}
	// The function is a weak reference and may be null, hence the test of its address. The message
	// uses the weapon number saved at the top, which stays right whatever the removal below
	// changes.
	if (g_NetMode == NETMODE_SERVER && netmsgSvcChrDisarmWrite && p->prop && p->prop->chr) {
		/* The client's own player loses the gun through this message. */
		netmsgSvcChrDisarmWrite(&g_NetMsgRel, p->prop->chr, attackerprop, w, 0.0f, nullptr);
	}
	// The bit 0x80 of the active devices goes with this weapon, or it would stay on without the
	// gun.
	if (w == WEAPON_RCP120) {
		p->devicesactive &= ~0x80u;
	}
	invRemoveItemByNum(w);
	for (s32 i = 0; i < 2; i++) {
		bgunSetState(i, HANDSTATE_IDLE);
		s_startEjection(&p->hands[i]);
	}
	// Mode 2 ends with the gun; other vision modes, such as the 1 that hides the guns, are kept.
	if (p->visionmode == 2) {
		p->visionmode = 0;
	}
	// The right hand falls back to unarmed and the left to nothing, unlike death, which empties
	// both.
	bgunEquipWeapon2(0, WEAPON_UNARMED);
	bgunEquipWeapon2(1, 0);
}

// [SECTION] resets of a weapon change

void bgun0f0abd30(s32 handnum)
{
	player *p = s_player();
	if (!p || handnum < 0 || handnum > 1) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	hand *h = &p->hands[handnum];
	struct weapon *w = weaponFindById(h->gset.weaponnum);
	// The ammunition types belong to the gun control that both hands share, so hand 0 alone writes
	// them. Hand 1 reads them after the loop, so on a weapon change hand 0 has to be reset first,
	// or hand 1 judges by the old weapon's types.
	for (s32 i = 0; i < 2; i++) {
		if (handnum == 0) {
			gc->ammotypes[i] = -1;
		}
		// An empty slot, or an unknown weapon, leaves the clip size and loaded count as they were.
		inventory_ammo *ammo = w ? w->ammos[i] : nullptr;
		if (ammo) {
			if (handnum == 0) {
				// A type outside the table becomes -1, the same as no ammunition, so it is never
				// used as an index.
				gc->ammotypes[i] = ammo->type < NUM_AMMOTYPES ? (s8)ammo->type : (s8)-1;
			}
			h->clipsizes[i] = handnum == 1 && h->gset.weaponnum == WEAPON_REMOTEMINE ? 0 : ammo->clipsize;
			h->loadedammo[i] = 0;
		}
	}
	h->upgrademult[0] = h->upgrademult[1] = 1.0f;
	h->finalmult[0] = h->finalmult[1] = 1.0f;
	// Without a primary ammunition type the magazine displays are left untouched.
	if (gc->ammotypes[0] >= 0) {
		bgunResetAbmag(&h->abmag);
		if (handnum == 0) {
			bgunResetAbmag(&gc->abmag);
		}
		gc->lastmag = 0;
	}
}

void func0f0d7364(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	// Each box is set to -1 along with the null prop. bgunCreateFiredProjectile takes its target
	// from the first slot, so after this a new projectile has none.
	for (auto &t : p->trackedprops) {
		t.prop = nullptr;
		t.x1 = t.y1 = t.x2 = t.y2 = -1;
	}
}

} // extern "C"
