/*
 * Taking a character slot for a prop, filling it with its starting values,
 * standing it on the ground, and taking it down again.
 *
 * The random draws (shield shimmer counter, then the aim test timer) are
 * part of the game's behaviour: peers and replays keep the generator in
 * step, so their order and count never change.
 */
#include <string.h>

#include "chr_local.h"
#include "game/chr.h"
#include "game/bot.h"
#include "game/chrmgr.h"
#include "game/pad.h"
#include "game/modelmgr.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "standin.h"
#include "system.h"

namespace {

constexpr s32 CHEAT_SMALLSIGHT = 21;
constexpr s32 CHEAT_SHIELDS = 12;
constexpr f32 GROUND_NONE = -4000000000.0f;

// Puts a taken slot into its starting state. The slot may have belonged to an earlier character,
// so a field added to chrdata needs a line here or the old value carries over. chrInit has already
// set the number and generation, which no assignment here touches.
void s_initFields(chrdata *chr, prop *prop, u8 *ailist)
{
	chr->accuracyrating = 0;
	chr->speedrating = 0;
	chr->firecount[0] = chr->firecount[1] = 0;
	chr->headnum = 0;
	chr->actiontype = ACT_INIT;
	chr->sleep = 0;
	chr->invalidmove = 0;
	chr->numclosearghs = 0;
	chr->numarghs = 0;
	chr->fadealpha = 255;
	chr->arghrating = 0;
	chr->aimendcount = 0;
	chr->grenadeprob = 0;
	chr->bodynum = 0;
	// Below zero means no flinch is running. chrFlinchBody starts one only from that state, so a
	// zero here would keep it from ever starting.
	chr->flinchcnt = -1;
	chr->path = -1;
	chr->hidden = 0;
	chr->chrflags = CHRC_SNAPGROUND;
	chr->prop = prop;
	chr->model = nullptr;
	chr->radius = 20;
	chr->height = 185;
	chr->sumground = 0;
	chr->manground = 0;
	chr->ground = 0;
	chr->fallspeed = {};
	chr->prevpos = {};
	chr->lastwalk60 = 0;
	chr->lastmoveok60 = g_Vars.lvframe60;
	chr->visionrange = cheatIsActive(CHEAT_SMALLSIGHT) ? 4 : 250;
	chr->lastseetarget60 = 0;
	chr->lastvisibletarget60 = 0;
	chr->poisonprop = nullptr;
	chr->lastshooter = -1;
	chr->timeshooter = 0;
	chr->hearingscale = 1;
	chrSurfaceLocoInit(chr);
	chr->lastheartarget60 = 0;
	memset(chr->shadecol, 255, sizeof(chr->shadecol));
	memset(chr->nextcol, 255, sizeof(chr->nextcol));
	chr->damage = 0;
	chr->maxdamage = 4;
	chr->ailist = ailist;
	chr->aioffset = 0;
	chr->aireturnlist = -1;
	chr->aishotlist = -1;
	chr->morale = 0;
	chr->alertness = 0;
	chr->flags = 0;
	chr->timer60 = 0;
	chr->soundtimer = 0;
	chr->random = 0;
	chr->team = 1;
	chr->soundgap = 0;
	chr->padpreset1 = chr->chrpreset1 = chr->proppreset1 = -1;
	chr->chrseeshot = chr->chrseedie = chr->chrdup = -1;
	chr->shotvareksum = 0;
	chr->aimuplshoulder = chr->aimuprshoulder = chr->aimupback = chr->aimsideback = 0;
	chr->aimendlshoulder = chr->aimendrshoulder = chr->aimendback = chr->aimendsideback = 0;
	chr->weapons_held[0] = chr->weapons_held[1] = chr->weapons_held[2] = nullptr;
	chr->fireslots[0] = chr->fireslots[1] = -1;

	player *cur = g_Vars.currentplayer;
	// The target is held as an index into g_Vars.props, not as a pointer. Without a current
	// player's prop it becomes -2, a different value from the -1 that chrClearReferences writes.
	if (cur && cur->prop && g_Vars.props) {
		chr->target = (s16)(cur->prop - g_Vars.props);
	} else {
		chr->target = -2;
	}
	// Must follow the assignments to chrflags and prop, because chrSetShield reads both. With an
	// earlier occupant's CHRC_SHIELDATLEAST1 still set, the new character would start with a
	// shield of 1 instead of 0.
	chrSetShield(chr, 0);
	chr->cmnum = chr->cmnum2 = chr->cmnum3 = chr->cmnum4 = 0;
	chr->cmcount = (u16)(rngRandom() % 300);
	chr->floorcol = 0xfff;
	chr->oldframe = 0;
	chr->footstep = 0;
	chr->floortype = 0;
	chr->hidden2 = 0;
	chr->magicframe = 0;
	chr->magicspeed = 0.25f;
	chr->magicanim = -1;
	memset(chr->bdlist, 0, sizeof(chr->bdlist));
	chr->bdstart = 0;
	chr->goposhitcount = 0;
	chr->cover = -1;
	chr->targetlastseenp = {};
	chr->myaction = chr->orders = chr->squadron = chr->listening = 0;
	chr->convtalk = 0;
	chr->talktimer = 3600;
	chr->question = 0;
	chr->talkgap = 0;
	chr->voicebox = 0;
	chr->floorroom = -1;
	chr->oldrooms[0] = -1;
	chr->runfrompos = {};
	chr->aibot = nullptr;
	chr->blurdrugamount = 0;
	chr->cloakpause = 0;
	chr->drugheadsway = 0;
	chr->drugheadcount = 0;
	chr->cloakfadefrac = 0;
	chr->cloakfadefinished = 0;
	chr->teamscandist = 0;
	chr->naturalanim = 0;
	chr->myspecial = -1;
	chr->timeextra = 0;
	chr->elapseextra = 0;
	chr->extraspeed = {};
	chr->yvisang = 0;
	chr->hitpart = 0;
	chr->race = RACE_HUMAN;
	chr->blurnumtimesdied = 0;
	chr->gunprop = nullptr;
	chr->pushspeed[0] = chr->pushspeed[1] = 0;
	chr->gunroty[0] = chr->gunroty[1] = 0;
	chr->gunrotx[0] = chr->gunrotx[1] = 0;
	chr->onladder = 0;
	chr->laddernormal = {};
	chr->liftaction = 0;
	chr->inlift = 0;
	chr->pouncebits = 0;
	chr->unk32c_12 = 0;
	chr->darkroomthing = 0;
	chr->playerdeadthing = 0;
	chr->noblood = 0;
	chr->rtracked = 0;
	chr->specialdie = 0;
	chr->roomtosearch = 0;
	chr->propsoundcount = 0;
	chr->patrolnextstep = -1;
	chr->aimtesttimer60 = (s8)(rngRandom() % 30);
	chr->unk348[0] = chr->unk348[1] = nullptr;
	chr->lastattacker = nullptr;
	chr->aipunchdodgelist = chr->aishootingatmelist = chr->aidarkroomlist = chr->aiplayerdeadlist = -1;
	chr->poisoncounter = 0;
	chr->dodgerating = chr->maxdodgerating = chr->unarmeddodgerating = 0;
	chr->lastfootsample = 0;
	chr->lift = nullptr;
	chr->cutscene_protect = 0;
	chr->p1p2 = (u32)g_Vars.varekplayernum & 3;
	splatResetChr(chr);
}

bool s_propIsPlayer(prop *prop)
{
	return prop && prop->type == PROPTYPE_PLAYER;
}

// Pointer subtraction gives the position in g_Vars.props. A null prop or a missing array gives -1,
// which chrClearReferences takes as nothing to do.
s32 s_propIndex(prop *prop)
{
	return g_Vars.props && prop ? (s32)(prop - g_Vars.props) : -1;
}

} // namespace

extern "C" {

// Without an aibot the angle is stored in the model, so a character with neither an aibot nor a
// model ignores the call.
void chrSetLookAngle(chrdata *chr, f32 angle)
{
	if (chr->aibot) {
		// A simulant looks independently of its body's direction.
		chr->aibot->lookangle = angle;
		return;
	}
	if (chr->model) {
		modelSetChrRotY(chr->model, angle);
	}
}

// A null character counts as dead. The action is checked first; a player's body is then judged by
// the player's own isdead flag, since its action need not show the death.
s32 chrIsDead(chrdata *chr)
{
	if (!chr || chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD) {
		return 1;
	}
	if (s_propIsPlayer(chr->prop)) {
		player *p = chrPlayerOfProp(chr->prop);
		return p && p->isdead ? 1 : 0;
	}
	return 0;
}

f32 chrGetShield(chrdata *chr)
{
	return chr->cshield;
}

// Negative amounts become 0 first, then CHRC_SHIELDATLEAST1 lifts anything under 1 to 1. An amount
// of -2 therefore ends as 1 on a flagged character and as 0 on others.
void chrSetShield(chrdata *chr, f32 amount)
{
	if (amount < 0) {
		amount = 0;
	}
	if ((chr->chrflags & CHRC_SHIELDATLEAST1) && amount < 1) {
		amount = 1;
	}
	chr->cshield = amount;
	if (s_propIsPlayer(chr->prop)) {
		// A player's body: that player's health display opens and the shield counts to its armour statistic.
		const s32 playernum = playermgrGetPlayerNumByProp(chr->prop);
		if (playernum >= 0 && playernum < MAX_PLAYERS) {
			const s32 prev = g_Vars.currentplayernum;
			// The health display takes no player argument and works on the current player, so the
			// body's owner is made current for the call and the previous player is restored
			// straight after.
			setCurrentPlayerNum(playernum);
			playerDisplayHealth();
			setCurrentPlayerNum(prev);
			g_Vars.playerstats[playernum].armourcount += amount * 0.125f;
		}
	}
}

// Takes the first slot whose chrnum is negative, which is how a free slot is marked. If none is
// free, prop->chr is left null and callers must test it, as chr0f020b14 does.
void chrInit(prop *prop, u8 *ailist)
{
	chrdata *chr = nullptr;
	s32 index = -1;
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		if (g_ChrSlots[i].chrnum < 0) {
			chr = &g_ChrSlots[i];
			index = i;
			break;
		}
	}
	prop->chr = chr;
	if (!chr) {
		sysLogPrintf(LOG_ERROR, "chrInit: out of chr slots (g_NumChrSlots=%d) - cannot allocate", g_NumChrSlots);
		return;
	}
	chr->chrnum = (s16)chrsGetNextUnusedChrnum();
	chrRegister(chr->chrnum, index);
	chr->generation = ++s_ChrGenerationCounter;
	s_initFields(chr, prop, ailist);
}

// Binds prop, character and model together and stands the result on the floor. A prop that already
// has a character keeps it, and s_initFields does not run again. Null comes back only when no slot
// was free, and by then prop->type is already PROPTYPE_CHR.
prop *chr0f020b14(prop *prop, struct model *model, coord *pos, RoomNum *rooms, f32 faceangle, u8 *ailist)
{
	prop->type = PROPTYPE_CHR;
	if (!prop->chr) {
		chrInit(prop, ailist);
	}
	chrdata *chr = prop->chr;
	if (!chr) {
		sysLogPrintf(LOG_ERROR, "chr0f020b14: chrInit failed (out of chr slots) - aborting");
		return nullptr;
	}

	modelSetAnim70(model, chr0f01f378);
	model->chr = chr;
	model->unk01 = 1;
	chr->model = model;
	// chr->model has to be set before this, or a character without an aibot would lose its
	// starting angle.
	chrSetLookAngle(chr, faceangle);
	modelSetAnimPlaySpeed(model, 1, 0);

	coord testpos = *pos;
	// The floor search starts 100 above the requested position, so a position slightly below the
	// floor can still find it.
	testpos.y += 100;
	f32 ground = cdFindGroundInfoAtCyl(&testpos, chr->radius, rooms, &chr->floorcol, &chr->floortype, nullptr,
			&chr->floorroom, nullptr, nullptr);
	// A result under this limit means no floor was found, and the requested height is used
	// instead. The prop stands 100 above the ground value: ground 250 gives a prop height of 350.
	if (ground < GROUND_NONE) {
		ground = pos->y;
	}
	chr->ground = chr->manground = ground;
	chr->sumground = ground * 9.999998f;

	prop->pos.x = pos->x;
	prop->pos.y = ground + 100;
	prop->pos.z = pos->z;
	// Deregistering comes before the copy because the prop's old room list is overwritten by it.
	propDeregisterRooms(prop);
	roomsCopy(rooms, prop->rooms);
	chr0f0220ac(chr);

	modelSetRootPosition(model, &prop->pos);
	modeldef *def = model->definition;
	if (def && def->rootnode && (def->rootnode->type & 0xff) == MODELNODETYPE_CHRINFO) {
		modelrwdata_chrinfo *rw = (modelrwdata_chrinfo *)modelGetNodeRwData(model, def->rootnode);
		if (rw) {
			rw->ground = ground;
		}
	}

	// Replaces the zero position from s_initFields, so the character does not appear to have come
	// from the origin.
	chr->prevpos = prop->pos;
	propCalculateShadeColour(prop, chr->nextcol, chr->floorcol);
	return prop;
}

prop *chrAllocate(struct model *model, coord *pos, RoomNum *rooms, f32 faceangle, u8 *ailist)
{
	prop *prop = propAllocate();
	if (!prop) {
		return nullptr;
	}
	if (!chr0f020b14(prop, model, pos, rooms, faceangle, ailist)) {
		// The half-made prop goes back to the pool rather than leaking.
		prop->chr = nullptr;
		prop->type = 0;
		propFree(prop);
		return nullptr;
	}
	if (cheatIsActive(CHEAT_SHIELDS)) {
		// Runs after chr0f020b14, whose chrInit sets the shield to 0; set any earlier, the 8 would
		// be wiped.
		chrSetShield(prop->chr, 8);
	}
	return prop;
}

// Works in two stages. Sounds, splats, carried objects and the model go in either case; with free
// at 0 it stops there and the character keeps its slot and number. Otherwise references, cover,
// ownership and the slot itself are released too.
void chrRemove(prop *prop, s32 free)
{
	chrdata *chr = prop ? prop->chr : nullptr;
	if (!chr) {
		return;
	}
	bgunFreeFireslotWrapper(chr->fireslots[0]);
	bgunFreeFireslotWrapper(chr->fireslots[1]);

	if (chr->proppreset1 >= 0 && g_Vars.props && chr->proppreset1 < g_Vars.maxprops) {
		struct prop *preset = &g_Vars.props[chr->proppreset1];
		// The type is checked so that only a prop that is neither character nor player is written
		// to as an object.
		if (preset->obj && preset->type != PROPTYPE_CHR && preset->type != PROPTYPE_PLAYER) {
			preset->obj->hidden &= ~0x200000u;
		}
	}

	wallhitFadeSplatsForRemovedChr(prop);
	psStopSound(prop, 1, 0xffff);
	shieldhitsRemoveByProp(prop);
	if (chr->model) {
		modelFreeVertices(0, chr->model);
	}
	propDeregisterRooms(prop);

	const bool isplayer = s_propIsPlayer(prop);
	struct prop *child = propGetFirstChild(prop);
	while (child) {
		// The sibling is read before the child is handled, because detaching or freeing the child
		// can break the link to the next one.
		struct prop *next = propGetNextSibling(child);
		defaultobj *obj = child->obj;
		const bool keep = !obj || (obj->hidden & 0x400)
				|| (g_Vars.stagenum == 0x26 && objGetTagNum(obj) == 0x26)
				|| (isplayer && (obj->flags3 & 0x400000));
		if (!keep) {
			objDetach(child);
			objFreePermanently(obj, 1);
		}
		child = next;
	}

	if (chr->model) {
		modelmgrFreeModel(chr->model);
		chr->model = nullptr;
	}
	if (!free) {
		return;
	}

	// References go first: a preset naming this character only resolves while its number is registered.
	chrClearReferences(s_propIndex(prop));
	// Uses chr->chrnum, so it must run before the number is overwritten with -1 below.
	chrDeregister(chr->chrnum);
	if (chr->cover >= 0) {
		coverSetInUse(chr->cover, 0);
	}
	chr->cover = -1;
	projectilesUnrefOwner(prop);
	if (!g_Vars.normmplayerisrunning && g_Vars.coopplayernum >= 0) {
		const s32 n = g_Vars.numaibuddies < 4 ? g_Vars.numaibuddies : 4;
		for (s32 i = 0; i < n; i++) {
			if (g_Vars.aibuddies[i] == prop) {
				g_Vars.aibuddies[i] = nullptr;
			}
		}
	}
	// From here the scan in chrInit can hand the slot out again, so nothing after this may rely on
	// the character. Teams and squadrons are rebuilt once the slot counts as free.
	chr->chrnum = -1;
	rebuildTeams();
	rebuildSquadrons();
}

// Takes a prop index, as chr->target does, and ignores negative ones. It must run while the prop
// still points at its character, since the log line reads the number from there.
void chrClearReferences(s32 propnum)
{
	if (propnum < 0) {
		return;
	}
	s32 targets = 0, presets = 0;
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (chr->chrnum < 0 || chr->target != propnum) {
			continue;
		}
		chr->target = -1;
		targets++;
		if (propGetIndexByChrId(chr, chr->chrpreset1) == propnum) {
			chr->chrpreset1 = -1;
			presets++;
		}
	}

	prop *cleared = g_Vars.props && propnum < g_Vars.maxprops ? &g_Vars.props[propnum] : nullptr;
	if (targets) {
		sysLogPrintf(LOG_VERBOSE, "CHR: references to prop %d (chrnum %d) cleared: %d targets, %d presets", propnum,
				cleared && cleared->type == PROPTYPE_CHR && cleared->chr ? cleared->chr->chrnum : -1, targets, presets);
	}
	if (!cleared) {
		return;
	}
	// The walk ends at the first null entry, which relies on players filling the array from the
	// front.
	for (player *p : g_Vars.players) {
		if (!p) {
			break;
		}
		if (p->lookingatprop.prop == cleared) {
			p->lookingatprop.prop = nullptr;
		}
		for (auto &tracked : p->trackedprops) {
			if (tracked.prop == cleared) {
				tracked.prop = nullptr;
			}
		}
	}
}

// Applies only with a co-operative player. Characters tied to the given player pass to the other
// one: with numbers 0 and 1, clearing 0 turns a p1p2 of 0 into 1. Targets on that player's prop
// are dropped, not passed on.
void chrsClearRefsToPlayer(s32 playernum)
{
	if (g_Vars.coopplayernum < 0) {
		return;
	}
	s32 other;
	player *cleared;
	if (playernum == g_Vars.varekplayernum) {
		other = g_Vars.coopplayernum;
		cleared = g_Vars.varek;
	} else {
		other = g_Vars.varekplayernum;
		cleared = g_Vars.coop;
	}
	const s32 propnum = cleared ? s_propIndex(cleared->prop) : -1;

	// Free slots are not skipped; that does no harm, since s_initFields sets p1p2 and target again
	// when a slot is taken.
	auto clear = [&](chrdata *chr) {
		if ((s32)chr->p1p2 == playernum) {
			chr->p1p2 = (u32)other & 3;
		}
		if (propnum >= 0 && chr->target == propnum) {
			chr->target = -1;
		}
	};
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		clear(&g_ChrSlots[i]);
	}
	for (s32 i = 0; g_BgChrs && i < g_NumBgChrs; i++) {
		clear(&g_BgChrs[i]);
	}
}

} // extern "C"
