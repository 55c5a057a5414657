/*
 * The player manager: the table of players in `g_Vars`, the current player,
 * the player order, the per-stage allocation of player records with their
 * defaults, the AI team-mates and the third-person model of each weapon.
 *
 * Order of a stage: playermgrReset clears the table; the stage loop sets the
 * roles (varek, coop, anti player numbers) and calls
 * playermgrAllocatePlayers, which takes each record from the stage pool and
 * writes its defaults. Every frame after the stage tick playermgrShuffle
 * redraws the order: offline it draws exactly seven numbers from the main
 * generator, on a server or client none, since peers and replays depend on
 * the sequence.
 *
 * Index:
 *   [SECTION] table and current player
 *   [SECTION] allocation
 *   [SECTION] order
 *   [SECTION] view setters
 *   [SECTION] weapons and team-mates
 */
#include "game/bmove.h"
#include "game/player.h"

#include <string.h>

#include "assetcatalog.h"
#include "framesvc.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/prop.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "player_local.h"
#include "qvmain.h"
#include "system.h"

// Keeps the player records that the rest of the game reaches through g_Vars, with the slot number
// as a player's identity and null marking an empty slot. Allocation fills a slot with a zeroed
// record from the stage pool and then lays the defaults over it in groups. The setters, weapon
// functions and team-mate search all act on g_Vars.currentplayer, so setCurrentPlayerNum has to
// select a player first. The play order is a separate permutation of slot numbers, and lookups
// through it skip empty slots. Weapon models come from the asset catalogue where it can supply
// one, otherwise from a fixed table.
#define STAGE_TITLE    0x5a
#define STAGE_TRAINING 0x26

// [SECTION] table and current player

extern "C" void playermgrInit(void)
{
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		g_Vars.playerstats[i].damagescale = 1.0f;
	}
	g_Vars.varekplayernum = 0;
	// -1 means that nobody has the role; playermgrAllocatePlayers accepts only numbers from 0
	// upwards.
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
}

// Drops the pointers without freeing anything, because the records belong to the stage pool. The
// role numbers (varekplayernum, coopplayernum, antiplayernum) and playerstats are left alone, and
// the order goes back to 0, 1, 2 and so on.
extern "C" void playermgrReset(void)
{
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		g_Vars.players[i] = nullptr;
		g_Vars.playerorder[i] = (u32)i;
	}
	g_Vars.currentplayer = nullptr;
	g_Vars.currentplayerstats = nullptr;
	g_Vars.varek = nullptr;
	g_Vars.coop = nullptr;
	g_Vars.anti = nullptr;
	g_Vars.currentplayernum = 0;
	g_Vars.currentplayerindex = 0;
}

// Moves the number, record, stats and order index together, so they describe the same player. An
// out-of-range number changes nothing. An empty slot is accepted: currentplayer then becomes null
// while currentplayerstats still points at that slot's stats, which is why users of currentplayer
// test it for null.
extern "C" void setCurrentPlayerNum(s32 playernum)
{
	if (playernum < 0 || playernum >= MAX_PLAYERS) {
		sysLogPrintf(LOG_WARNING, "PLAYER: setCurrentPlayerNum(%d) refused: players are 0..7", playernum);
		return;
	}
	g_Vars.currentplayernum = playernum;
	g_Vars.currentplayer = g_Vars.players[playernum];
	g_Vars.currentplayerstats = &g_Vars.playerstats[playernum];
	// A snapshot of the order at this moment. playermgrShuffle does not refresh it, so the index
	// follows a new order only once this function runs again.
	g_Vars.currentplayerindex = playermgrGetOrderOfPlayer(playernum);
}

extern "C" s32 playerGetCount(void)
{
	s32 count = 0;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			count++;
		}
	}
	return count;
}

// Searches the first playerGetCount() slots, which relies on players filling the table from slot 0
// without gaps, as playermgrAllocatePlayers does. Returns -1 when no player in that range owns the
// prop. New records have a null prop, so passing null finds the first player without one.
extern "C" s32 playermgrGetPlayerNumByProp(struct prop *prop)
{
	const s32 count = playerGetCount();
	for (s32 i = 0; i < count; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->prop == prop) {
			return i;
		}
	}
	return -1;
}

// [SECTION] allocation

namespace {

/* 19.999996 and its negative: the damped sums start at 20 times the vector, one bit short. */
f32 s_floatBits(u32 bits)
{
	// Copying the bytes gives the exact bit pattern without breaking the aliasing rules, as a
	// pointer cast would.
	f32 f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

coord s_coord(f32 x, f32 y, f32 z)
{
	coord c;
	c.x = x;
	c.y = y;
	c.z = z;
	return c;
}

} // namespace

// Writes a complete hand from nothing, so the argument may be uninitialised, as the local in
// playermgrAllocatePlayer is. The memset has to stay first, or it would wipe the values set after
// it.
extern "C" void playermgrDefaultHand(hand *h)
{
	memset(h, 0, sizeof(*h));
	h->gunon = 1;
	mtx4LoadIdentity(&h->posrotmtx);
	h->damplook = s_coord(0, 0, -1);
	h->dampup = s_coord(0, 1, 0);
	h->damplooksum = s_coord(0, 0, s_floatBits(0xc19ffffe));
	h->dampupsum = s_coord(0, s_floatBits(0x419ffffe), 0);
	// All four blend entries hold the same look and up vectors as damplook and dampup, so the hand
	// starts with a single orientation throughout.
	for (s32 i = 0; i < 4; i++) {
		h->blendlook[i] = s_coord(0, 0, -1);
		h->blendup[i] = s_coord(0, 1, 0);
	}
	h->blendscale = 1.0f;
	h->blendscale1 = 1.0f;
	h->aimpos = s_coord(0, 0, 1000);
	h->beam.age = -1;
}

namespace {

void s_defaultGunctrl(gunctrl *g)
{
	g->weaponnum = WEAPON_NONE;
	g->prevweaponnum = -1;
	g->switchtoweaponnum = -1;
	g->passivemode = 0;
	g->gunmemtype = 0;
	g->gunmem = nullptr;
	g->gunmodeldef = nullptr;
	g->handmodeldef = nullptr;
	g->cartmodeldef = nullptr;
	g->gunmemowner = GUNMEMOWNER_CHRBODY;
	g->gunlocktimer = 0;
	g->action = 0;
}

// The record has already been zeroed when this runs, so the values that matter are the nonzero
// ones: jumpconsumed starts at 1 and the four kill times at -1, which keeps them distinct from a
// time of 0.
void s_defaultIdentity(player *p)
{
	p->prop = nullptr;
	p->wantsjump = 0;
	p->jumpconsumed = 1;
	p->pcinteractusekind = 0;
	p->training = 0;
	p->numaibuddies = 0;
	p->commandingaibot = nullptr;
	p->deathcount = 0;
	p->lastkilltime60 = -1;
	p->lastkilltime60_2 = -1;
	p->lastkilltime60_3 = -1;
	p->lastkilltime60_4 = -1;
	p->mpmenuon = 0;
	p->menuisactive = 0;
	p->disguised = 0;
}

// A new life has full health (1.0) and no armour. The old and apparent copies start equal to those
// values, so no difference between them exists before the first damage. The show times use -1
// because 0 would be a valid time.
void s_defaultHealth(player *p)
{
	p->isdead = 0;
	p->varekhealth = 1.0f;
	p->oldhealth = 1.0f;
	p->oldarmour = 0.0f;
	p->apparenthealth = 1.0f;
	p->apparentarmour = 0.0f;
	p->damageshowtime = -1.0f;
	p->healthshowtime = -1.0f;
	p->healthshowmode = 0;
	p->healthdisplaytime60 = 0;
	p->healthscale = 1.0f;
	p->armourscale = 1.0f;
	p->stealhealth = -1.0f;
	p->healthdamagetype = 7;
	p->damagetype = 7;
	p->shieldshowtime = -1.0f;
	p->varektype = 0;
	p->startnewvarekdie = 1;
	p->redbloodfinished = 0;
	p->deathanimfinished = 0;
	p->tickdiefinished = 0;
	p->deadtimer = -1;
	p->coopcanrestart = 0;
	p->dostartnewlife = 0;
}

void s_defaultMovement(player *p)
{
	p->varekmovemode = 0;
	p->floorflags = 0;
	p->vv_manground = 0;
	p->vv_ground = 0;
	p->vv_height = 1.0f;
	p->vv_headheight = 1.0f;
	p->vv_eyeheight = 1.0f;
	p->varekextrapos = s_coord(0, 0, 0);
	p->speedtheta = 0;
	p->speedthetacontrol = 0;
	p->speedverta = 0;
	p->vv_theta = 0;
	// The cosine and sine are stored beside the angle rather than worked out on reading: 1 and 0
	// match vv_theta 0. A change to the starting angle has to change all three.
	p->vv_costheta = 1.0f;
	p->vv_sintheta = 0;
	p->vv_verta = -4.0f;
	p->vv_verta360 = -229.2196f;
	p->vv_cosverta = 1.0f;
	p->vv_sinverta = 0;
	p->varekleandown = 0;
	p->varekperimenabled = 1;
	// Clear the whole perimeter first; the type and flags written next must survive it.
	memset(&p->periminfo, 0, sizeof(p->periminfo));
	p->periminfo.header.type = GEOTYPE_CYL;
	p->periminfo.header.flags = 20;
	p->foot = 0;
	p->footstepdist = 0;
	p->grabbedprop = nullptr;
	p->hoverbike = nullptr;
	p->varekonground = 0;
	p->tank = nullptr;
	p->unk1af0 = nullptr;
	p->varekonturret = 0;
	p->varektankthetaspeedsum = 0;
	p->varektankverta = 0;
	p->varektankvertasum = 0;
	p->varekturrettheta = 0;
	p->varekturretthetasum = 0;
	p->varekturretspeedsum = 0;
	p->varekturretside = 0;
	p->varekturretchange = 0;
	p->varektankslowtime = 0;
	p->varektankexplode = 0;
	p->autocontrol_aimpad = 0;
	p->autocontrol_lookup = 0;
	p->autocontrol_dist = 0;
	p->autocontrol_walkspeed = 0;
	p->autocontrol_turnspeed = 0;
	p->teleportstate = 0;
	p->teleporttime = 0;
	p->teleportpad = 0;
	p->angleoffset = 0;
}

} // namespace

// Resets just the aiming and centring fields and leaves the rest of the record as it is. For each
// axis a null target goes with a time of -1, so neither axis starts with a target.
extern "C" void playermgrDefaultAimAssist(player *p)
{
	p->movecentrerelease = 0;
	p->lookaheadcentreenabled = 1;
	p->automovecentreenabled = 1;
	p->fastmovecentreenabled = 0;
	p->automovecentre = 1;
	p->insightaimmode = 0;
	p->autoyaimenabled = 1;
	p->autoaimy = 0;
	p->autoyaimprop = nullptr;
	p->autoyaimtime60 = -1;
	p->autoxaimenabled = 1;
	p->autoaimx = 0;
	p->autoxaimprop = nullptr;
	p->autoxaimtime60 = -1;
}

// Old and new values are equal and both fade timers are -1, so no fade is under way. The colour
// itself is full white, but its fraction is 0.
extern "C" void playermgrDefaultScreenColour(player *p)
{
	p->colourscreenred = 255;
	p->colourscreengreen = 255;
	p->colourscreenblue = 255;
	p->colourscreenfrac = 0;
	p->colourfadetime60 = -1;
	p->colourfadetimemax60 = -1;
	p->colourfaderedold = 255;
	p->colourfaderednew = 255;
	p->colourfadegreenold = 255;
	p->colourfadegreennew = 255;
	p->colourfadeblueold = 255;
	p->colourfadebluenew = 255;
	p->colourfadefracold = 0;
	p->colourfadefracnew = 0;
	p->varekfadetime60 = -1;
	p->varekfadetimemax60 = -1;
	p->varekfadefracold = 0;
	p->varekfadefracnew = 0;
}

namespace {

void s_defaultControl(player *p)
{
	p->controldef = 2;
	playermgrDefaultAimAssist(p);
	p->cachedlookahead = -4.0f;
	p->lookaheadframe = 0;
	p->activatetimelast = 0;
	p->activatetimethis = 0;
	p->varekactivateorreload = 0;
	p->aimtaptime = 0;
	p->devicesactive = 0;
	p->devicesinhibit = 0;
}

void s_defaultWeapons(player *p)
{
	p->gunposamplitude = 1.0f;
	p->gunxamplitude = 1.0f;
	p->curguntofire = 0;
	p->gunshadecol[0] = 255;
	p->gunshadecol[1] = 255;
	p->gunshadecol[2] = 255;
	p->gunshadecol[3] = 0;
	p->resetshadecol = 1;
	p->aimtype = 0;
	p->lookingatprop.prop = nullptr;
	for (s32 i = 0; i < 4; i++) {
		p->trackedprops[i].prop = nullptr;
	}
	for (s32 i = 0; i < 2; i++) {
		p->crosspos[i] = 0;
		p->crosspossum[i] = 0;
		p->crosspos2[i] = 0;
		p->crosssum2[i] = 0;
		p->chrmuzzlelast[i] = 0;
	}
	p->guncrossdamp = 0.9f;
	p->gunaimdamp = 0.9f;
	p->aimangle = s_coord(0, -3.1415927f, 0);
	p->copiedaurelix = 0;
	p->gunammooff = 0;
	p->gunsync = 0;
	p->syncchange = 0;
	p->synccount = 0;
	p->syncoffset = 0;
	p->cyclesum = 0;
	p->gunampsum = 0;
	p->gunzoomfovs[0] = 15;
	p->gunzoomfovs[1] = 60;
	p->gunzoomfovs[2] = 30;
	p->weapons = nullptr;
	p->equipment = nullptr;
	p->equipallguns = 0;
	p->equipcuritem = 0;
	p->gunmem2 = nullptr;
	p->gunextraaimx = 0;
	p->gunextraaimy = 0;
	p->slayerrocket = nullptr;
	p->badrockettime = 0;
	p->autoeraserdist = -1.0f;
	p->autoerasertarget = nullptr;
	p->gunsightoff = 0;
	p->sighttimer240 = 0;
	p->lastsighton = 0;
	for (s32 i = 0; i < 4; i++) {
		p->targetset[i] = 0;
	}
	p->sighttracktype = 0;
	p->playwatchup = 1;
	p->model00d4 = nullptr;
}

void s_defaultView(player *p)
{
	p->cameramode = 0;
	p->memcampos = s_coord(0, 0, 0);
	p->memcamroom = -1;
	p->visionmode = 0;
	p->globaldrawworldoffset = s_coord(0, 0, 0);
	p->globaldrawcameraoffset = s_coord(0, 0, 0);
	p->globaldrawworldbgoffset = s_coord(0, 0, 0);
	for (s32 i = 0; i < 2; i++) {
		// Quarter pixels: a 320 by 240 view centred at (160, 120).
		p->viewport[i].vp.vscale[0] = 640;
		// Scale and translation are both half the size times four: 320 / 2 * 4 = 640 across and
		// 240 / 2 * 4 = 480 down.
		p->viewport[i].vp.vscale[1] = 480;
		p->viewport[i].vp.vscale[2] = 511;
		p->viewport[i].vp.vscale[3] = 0;
		p->viewport[i].vp.vtrans[0] = 640;
		p->viewport[i].vp.vtrans[1] = 480;
		p->viewport[i].vp.vtrans[2] = 511;
		p->viewport[i].vp.vtrans[3] = 0;
	}
	// A provisional size. With no players asked for, playermgrAllocatePlayers replaces it with the
	// framebuffer size; otherwise it stays until playermgrSetViewSize is called, for example by
	// playerConfigureVi.
	p->viewwidth = 100;
	p->viewheight = 100;
	p->viewleft = 0;
	p->viewtop = 0;
	p->c_screenwidth = 320;
	p->c_screenheight = 240;
	p->c_screenleft = 0;
	p->c_screentop = 0;
	p->c_perspnear = 10;
	p->c_perspfovy = 46;
	p->c_perspaspect = 1;
	// These follow from the screen fields above and must change with them: 320 / 2 = 160 and 240 /
	// 2 = 120. The reciprocal scales below are likewise 1 / c_scalex and 1 / c_scaley.
	p->c_halfwidth = 160;
	p->c_halfheight = 120;
	p->c_scalex = 1;
	p->c_scaley = 1;
	p->c_recipscalex = 1;
	p->c_recipscaley = 1;
	p->mtxl1738 = nullptr;
	p->mtxl173c = nullptr;
	p->worldtoscreenmtx = nullptr;
	p->c_viewfmdynticknum = -1;
	p->mtxf1748 = nullptr;
	p->projectionmtx = nullptr;
	p->perspmtxl = nullptr;
	p->mtxf1754 = nullptr;
	p->orthomtxl = nullptr;
	p->lookat = nullptr;
	p->prevworldtoscreenmtx = nullptr;
	p->c_prevviewfmdynticknum = -1;
	p->prevprojectionmtx = nullptr;
	p->c_scalelod60 = 1;
	p->c_scalelod = 1;
	p->c_lodscalez = 1;
	// The same value as c_lodscalez in 16.16 fixed point: 1.0 * 65536 = 0x10000.
	p->c_lodscalezu32 = 0x10000;
	p->screenxminf = 0;
	p->screenyminf = 0;
	p->screenxmaxf = 320;
	p->screenymaxf = 240;
	p->zoomintime = 0;
	p->zoomintimemax = 0;
	// Current, old and new zoom angles all equal fovy, and the zoom times are 0, so the view
	// starts with no zoom in progress.
	p->zoominfovy = 60;
	p->zoominfovyold = 60;
	p->zoominfovynew = 60;
	p->fovy = 60;
	p->aspect = 1.3333334f;
	p->cam_pos = s_coord(0, 0, 0);
	p->cam_room = 1;
	p->lastroomforoffset = -1;
}

void s_defaultHead(player *p)
{
	p->resetheadpos = 1;
	p->resetheadrot = 1;
	p->resetheadtick = 1;
	p->headanim = 0;
	p->headdamp = 0.93f;
	p->headwalkingtime60 = 0;
	p->headamplitude = 1.0f;
	p->sideamplitude = 1.0f;
	p->headpos = s_coord(0, 0, 0);
	p->headlook = s_coord(0, 0, 1);
	p->headup = s_coord(0, 1, 0);
	p->headpossum = s_coord(0, 0, 0);
	// The unit look vector divided by one minus headdamp: 1 / (1 - 0.93) is about 14.2857. The
	// sums for look and up therefore belong to that damping value and have to be recalculated if
	// it changes.
	p->headlooksum = s_coord(0, 0, 14.285716f);
	p->headupsum = s_coord(0, 14.285716f, 0);
	p->headbodyoffset = s_coord(0, 0, 0);
	p->standheight = 0;
	p->standbodyoffset = s_coord(0, 0, 0);
	p->standfrac = 0;
	for (s32 i = 0; i < 2; i++) {
		p->standlook[i] = s_coord(0, 0, 1);
		p->standup[i] = s_coord(0, 1, 0);
	}
	p->standcnt = 0;
	p->varekbreathing = 0;
	p->haschrbody = 0;
	p->eyespy = nullptr;
	p->unk0484 = nullptr;
	p->unk0488 = nullptr;
	p->aborted = 0;
	p->eyespydarts = 8;
}

void s_defaultEffects(player *p)
{
	playermgrDefaultScreenColour(p);
	p->hudmessoff = 0;
	p->varekmesscnt = -1;
	p->pausemode = 0;
	p->pausetime60 = 0;
	p->introanimnum = 0;
	p->unk1c64 = 0;
	p->unk1834 = 0;
	p->unk1838 = 0;
	p->unk183c = 0;
}

} // namespace

// Builds one player in the given slot: allocate, clear, publish in g_Vars.players, apply the
// default groups, then set the hands and the network fields. It does not select the player;
// callers use setCurrentPlayerNum for that. A slot already in use gets a new record, and the old
// one stays in the stage pool until the pool itself is reset.
extern "C" void playermgrAllocatePlayer(s32 index)
{
	if (index < 0 || index >= MAX_PLAYERS) {
		sysLogPrintf(LOG_WARNING, "PLAYER: allocation of player %d refused: players are 0..7", index);
		return;
	}

	hand defaulthand;
	playermgrDefaultHand(&defaulthand);

	player *p = (player *)mempAlloc(sizeof(player), MEMPOOL_STAGE);
	if (!p) {
		sysFatalError("The stage memory pool (pool %d) cannot hold player %d's record of %u bytes.\n"
					  "Raise the stage pool size.",
			MEMPOOL_STAGE, index, (u32)sizeof(player));
	}
	// Fields without a default are written before they are read; clearing
	// them keeps a stale pool from ever showing through.
	memset(p, 0, sizeof(*p));
	g_Vars.players[index] = p;

	s_defaultIdentity(p);
	s_defaultHealth(p);
	s_defaultMovement(p);
	s_defaultControl(p);
	s_defaultWeapons(p);
	s_defaultView(p);
	s_defaultHead(p);
	s_defaultEffects(p);
	s_defaultGunctrl(&p->gunctrl);

	p->hands[0] = defaulthand;
	p->hands[1] = defaulthand;
	for (s32 h = 0; h < 2; h++) {
		for (s32 i = 0; i < 2; i++) {
			p->hands[h].crosspos[i] = 0;
			p->hands[h].guncrosspossum[i] = 0;
		}
	}

	// The comparison reduces the result to 0 or 1 before it is narrowed to a byte; a plain cast
	// would turn a value such as 256 into 0.
	p->invincible = (u8)(cheatIsActive(2) != 0);
	playerResetCutsceneState(index);
	p->client = nullptr;
	p->ucmd = g_NetMode == 1 ? UCMD_FORCEMOVE : 0;
	p->isremote = 0;

	g_Vars.varekvisible = 1;
	g_Vars.varekcollisions = 1;
}

// Fills slots 0 to count - 1, then sets the current player and the role pointers. The role numbers
// must be set beforehand, since they are only read here. Too large a count is cut to MAX_PLAYERS,
// and a count below 1 still makes one player.
extern "C" void playermgrAllocatePlayers(s32 count)
{
	if (count > MAX_PLAYERS) {
		sysLogPrintf(LOG_WARNING, "PLAYER: %d players asked for, %d allocated", count, MAX_PLAYERS);
		count = MAX_PLAYERS;
	}

	// Clears the slots at and above count too: with three players, slots 3 to 7 end up null and
	// playerGetCount returns 3.
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		g_Vars.players[i] = nullptr;
	}

	// With no players asked for, slot 0 still gets a record so that currentplayer is valid. Its
	// view covers the whole framebuffer, and the role numbers are ignored: player 0 is varek, with
	// no coop or anti.
	if (count < 1) {
		playermgrAllocatePlayer(0);
		setCurrentPlayerNum(0);
		playermgrSetViewSize(playerGetFbWidth(), playerGetFbHeight());
		g_Vars.coop = nullptr;
		g_Vars.anti = nullptr;
		g_Vars.varek = g_Vars.players[0];
		return;
	}

	for (s32 i = 0; i < count; i++) {
		playermgrAllocatePlayer(i);
	}

	/* The stage being loaded: g_Vars.stagenum still names the one before
	 * until the level reset, so a client coming from the lobby stage would
	 * leave its players unbound. */
	if (g_NetMode != 0 && g_StageNum != STAGE_TITLE && g_StageNum != STAGE_TRAINING) {
		// Has to follow the loop, because playermgrAllocatePlayer sets client to null and isremote
		// to 0 and would undo any earlier binding.
		netPlayersAllocate();
	}

	setCurrentPlayerNum(0);
	const s32 varek = g_Vars.varekplayernum;
	g_Vars.varek = varek >= 0 && varek < MAX_PLAYERS ? g_Vars.players[varek] : nullptr;

	// Coop takes precedence if both numbers are set. If neither is, coop and anti are not written
	// here and keep the null from playermgrReset.
	if (g_Vars.coopplayernum >= 0 && g_Vars.coopplayernum < MAX_PLAYERS) {
		g_Vars.coop = g_Vars.players[g_Vars.coopplayernum];
		g_Vars.anti = nullptr;
	} else if (g_Vars.antiplayernum >= 0 && g_Vars.antiplayernum < MAX_PLAYERS) {
		g_Vars.coop = nullptr;
		g_Vars.anti = g_Vars.players[g_Vars.antiplayernum];
	}
}

// [SECTION] order

extern "C" s32 playermgrGetOrderOfPlayer(s32 playernum)
{
	// Counts the occupied slots that come before the player in the order. With players 0 and 1 and
	// an order starting 3, 0, 2, 1, player 1 gets index 1, since 3 and 2 are empty. A number that
	// is not in the order gets the total number of players.
	s32 count = 0;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		const u32 num = g_Vars.playerorder[i];
		if ((s32)num == playernum) {
			return count;
		}
		if (num < MAX_PLAYERS && g_Vars.players[num]) {
			count++;
		}
	}
	return count;
}

// The inverse of playermgrGetOrderOfPlayer for occupied slots. An index outside the order returns
// 0, which cannot be told apart from player 0 really being there, so callers should keep ordernum
// below playerGetCount().
extern "C" s32 playermgrGetPlayerAtOrder(s32 ordernum)
{
	s32 count = 0;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		const u32 num = g_Vars.playerorder[i];
		if (num < MAX_PLAYERS && g_Vars.players[num]) {
			if (count == ordernum) {
				return (s32)num;
			}
			count++;
		}
	}
	return 0;
}

extern "C" void playermgrShuffle(void)
{
	// Starting from the identity each time makes the result depend on this call's random numbers
	// alone, not on the previous order.
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		g_Vars.playerorder[i] = (u32)i;
	}
	if (g_NetMode != 0) {
		return;
	}
	for (s32 i = 0; i < MAX_PLAYERS - 1; i++) {
		// Picks from the entries not yet fixed, i to MAX_PLAYERS - 1, and may pick i itself. With
		// eight slots the first draw is modulo 8 and the last modulo 2. The loop covers empty
		// slots as well, so the number of draws does not vary with the player count.
		const s32 j = i + (s32)(rngRandom() % (u32)(MAX_PLAYERS - i));
		const u32 tmp = g_Vars.playerorder[i];
		g_Vars.playerorder[i] = g_Vars.playerorder[j];
		g_Vars.playerorder[j] = tmp;
	}
}

// [SECTION] view setters

extern "C" void playermgrSetViewSize(s16 width, s16 height)
{
	// Without a current player the size is silently dropped, as in the other view setters.
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->viewwidth = width;
		g_Vars.currentplayer->viewheight = height;
	}
}

extern "C" void playermgrSetViewPosition(s16 left, s16 top)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->viewleft = left;
		g_Vars.currentplayer->viewtop = top;
	}
}

extern "C" void playermgrSetFovY(f32 fovy)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->fovy = fovy;
	}
}

extern "C" void playermgrSetAspectRatio(f32 aspect)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->aspect = aspect;
	}
}

// [SECTION] weapons and team-mates

namespace {

struct weaponmodel {
	s32 weapon;
	s32 model;
};

// Searched from the top, so the first row for a weapon wins. A model of -1 is a real answer,
// meaning no model to hold, and stops the search before the fallback in playermgrGetModelOfWeapon.
constexpr weaponmodel s_WeaponModels[] = {
	{WEAPON_NONE, -1}, {WEAPON_UNARMED, -1}, {WEAPON_RADUVU2, 245}, {WEAPON_RADUVU2_SILENCER, 251},
	{WEAPON_RADUVU2_SCOPE, 252}, {WEAPON_DORAVE4, 246}, {WEAPON_VERAVO, 247}, {WEAPON_ZEVIDIZ, 250},
	{WEAPON_RO357MAGNUM, 248}, {WEAPON_RO357LX, 249}, {WEAPON_VOZ150, 253}, {WEAPON_SNIPERRIFLE, 268},
	{WEAPON_DEVASTATOR, 265}, {WEAPON_CLOAKINGDEVICE, 302}, {WEAPON_BRIEFCASE2, 17}, {WEAPON_CYCLONE, 258},
	{WEAPON_VUZIVERO, 259}, {WEAPON_RCP120, 260}, {WEAPON_LAPTOPGUN, 261}, {WEAPON_DRAGON, 255},
	{WEAPON_K7AVENGER, 257}, {WEAPON_AR34, 254}, {WEAPON_VUDAVARIRUD, 256}, {WEAPON_SHOTGUN, 262},
	{WEAPON_REAPER, 263}, {WEAPON_VAZADIRO, 267}, {WEAPON_ROCKETLAUNCHER, 264}, {WEAPON_HAMMER, 408},
	{WEAPON_COMBATKNIFE, 271}, {WEAPON_CROSSBOW, 269}, {WEAPON_TRANQUILIZER, 270}, {WEAPON_LASER, 405},
	{WEAPON_GRENADE, 274}, {WEAPON_NBOMB, 272}, {WEAPON_TIMEDMINE, 275}, {WEAPON_PROXIMITYMINE, 276},
	{WEAPON_REMOTEMINE, 277}, {WEAPON_COMBATBOOST, -1}, {WEAPON_PSYCHOSISGUN, 270}, {WEAPON_SLAYER, 266},
	{WEAPON_SCREWDRIVER, 407},
};

// Follows a chain through the catalogue: weapon number to weapon id, to the weapon's file number,
// to the id of the model made from that file, to its model number. A break at any link gives -1,
// which the caller treats as a reason to try the table.
s32 s_catalogModelOfWeapon(s32 weapon)
{
	const char *weaponid = catalogWeaponIdByRuntimeWeaponNum(weapon);
	if (!weaponid) {
		return -1;
	}
	catalog_weapon_result_t w;
	if (!catalogResolveWeapon(weaponid, &w) || w.filenum <= 0) {
		return -1;
	}
	const char *modelid = catalogIdBySourceFilenum(ASSET_MODEL, w.filenum);
	if (!modelid) {
		return -1;
	}
	catalog_model_result_t m;
	if (!catalogResolveModel(modelid, &m) || m.modelnum < 0) {
		return -1;
	}
	return m.modelnum;
}

} // namespace

extern "C" s32 playermgrGetModelOfWeapon(s32 weapon)
{
	if (weapon >= WEAPON_CATALOG_FIRST && weapon <= WEAPON_CATALOG_LAST) {
		const s32 model = s_catalogModelOfWeapon(weapon);
		if (model >= 0) {
			return model;
		}
	}
	for (const weaponmodel &row : s_WeaponModels) {
		if (row.weapon == weapon) {
			return row.model;
		}
	}
	// Weapons up to WEAPON_PSYCHOSISGUN that have no row get 268, the model listed for
	// WEAPON_SNIPERRIFLE; higher numbers get none.
	return weapon <= WEAPON_PSYCHOSISGUN ? 268 : -1;
}

extern "C" s32 bgunGetWeaponNum(s32 handnum)
{
	player *p = g_Vars.currentplayer;
	if (!p || handnum < 0 || handnum > 1) {
		return WEAPON_NONE;
	}
	// Both hands share the one weapon number in gunctrl; inuse decides whether this hand holds it.
	// With one gun out, the other hand reports WEAPON_NONE.
	return p->hands[handnum].inuse ? (s32)p->gunctrl.weaponnum : (s32)WEAPON_NONE;
}

extern "C" s32 bgunGetWeaponNum2(s32 handnum)
{
	return bgunGetWeaponNum(handnum);
}

extern "C" void playermgrCreateWeapon(s32 hand)
{
	player *p = g_Vars.currentplayer;
	if (!p || !p->prop || !p->prop->chr || hand < 0 || hand > 1) {
		return;
	}
	chrdata *chr = p->prop->chr;
	// A hand that already holds a weapon is left as it is, even if the weapon number has changed
	// since. To swap models, call playermgrDeleteWeapon first.
	if (chr->weapons_held[hand]) {
		return;
	}
	const s32 weapon = bgunGetWeaponNum(hand);
	const s32 model = playermgrGetModelOfWeapon(weapon);
	// A remote mine is given a model only in hand 0, even when hand 1 is in use.
	if (model < 0 || (hand == 1 && weapon == WEAPON_REMOTEMINE)) {
		return;
	}
	weaponCreateForChr(chr, model, weapon, hand == 1 ? 0x10000000u : 0, nullptr, nullptr);
}

extern "C" void playermgrDeleteWeapon(s32 hand)
{
	player *p = g_Vars.currentplayer;
	if (p && p->prop && p->prop->chr && hand >= 0 && hand <= 1) {
		weaponDeleteFromChr(p->prop->chr, hand);
	}
}

// Adds every non-player character on the current player's team to aibuddynums. It appends and does
// not clear numaibuddies, which starts at 0 in a new record, so a second call on the same record
// would list the team-mates twice. The configuration at the player's own number supplies the team.
extern "C" void playermgrCalculateAiBuddyNums(void)
{
	player *p = g_Vars.currentplayer;
	const s32 me = g_Vars.currentplayernum;
	if (!p || me < 0 || me >= MAX_MPCHRS || !g_MpAllChrConfigPtrs[me]) {
		return;
	}
	const s32 numchrs = g_MpNumChrs < MAX_MPCHRS ? g_MpNumChrs : MAX_MPCHRS;
	// Human players take the first configuration slots, so the search starts after them: with 2
	// players and 6 characters it looks at 2 to 5.
	for (s32 i = playerGetCount(); i < numchrs; i++) {
		const mpchrconfig *c = g_MpAllChrConfigPtrs[i];
		// The limit of 32 is tested before the write, so further team-mates are left out once the
		// list is full.
		if (c && c->team == g_MpAllChrConfigPtrs[me]->team && p->numaibuddies < 32) {
			p->aibuddynums[p->numaibuddies++] = (u8)i;
		}
	}
}
