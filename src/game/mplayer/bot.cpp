/*
 * Simulant records, creation and spawn.
 *
 * A simulant is created once per stage by the stage setup (botmgrAllocateBot),
 * placed when the match starts (botSpawnAll) and reset and placed again after
 * each death (botSpawn with respawning 1). Capacities are checked before the
 * model or the character exists: a refused simulant creates nothing, so a
 * character is never left half a simulant. Configuration values come from
 * files and the network, so types and difficulties are held to their tables
 * wherever they index one.
 *
 * Random draws (voice, the random words) keep their order and count: peers
 * and replays rely on it.
 */
#include <math.h>
#include <string.h>

#include "assetcatalog.h"
#include "crash.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/bgun.h"
#include "game/body.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/lang.h"
#include "game/modelmgr.h"
#include "game/playerspawn.h"
#include "game/mplayer.h"
#include "game/prop.h"
#include "game/splat.h"
#include "game/weaponobj.h"
#include "game/weapontypes.h"
#include "lib/ailist.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "matchconfig.h"
#include "system.h"

#include "bot_local.h"

#define AILIST_SIMULANT 41
// Measured on the ground plane. botSpawnAll squares it before comparing, since s_dist2d returns
// squared distances: 150 becomes 22500, the literal that s_takeOrchestratedPoint compares against.
// Change both together, or placement and the final check disagree about what is too close.
#define BOT_SPAWN_SEPARATION 150.0f

// Packed in creation order, so the index is not the simulant's aibotnum: if slot 5 is created
// first, its character sits at index 0. botSpawnAll places in this order, and
// s_takeOrchestratedPoint relies on it to tell which simulants already stand somewhere.
chrdata *g_MpBotChrPtrs[BOT_MAX];
s32 g_BotCount;
// Indexed by aibotnum, unlike g_MpBotChrPtrs, which is why botSpawn checks that number against
// BOT_MAX before it writes here.
botstuckstate s_BotStuck[BOT_MAX];

namespace {

// Indexed by the raw difficulty byte: 3 gives 40. botmgrAllocateBot uses 20 for a byte of 6 or
// more, so a longer table needs a new bound there too.
const u8 s_followChances[6] = {0, 10, 20, 40, 60, 0};

// An empty id, an unknown one, an entry of another type and a negative number lead to the
// fallback, so a caller that passes -1 can test for >= 0 to learn whether the id resolved.
s32 s_resolveNum(const char *id, asset_type_e type, s32 fallback)
{
	if (!id || !id[0]) {
		return fallback;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e || e->type != type) {
		return fallback;
	}
	const s32 num = type == ASSET_HEAD ? e->ext.head.headnum : e->ext.body.bodynum;
	return num >= 0 ? num : fallback;
}

void s_unsetKnowledge(aibot *a)
{
	for (s32 i = 0; i < BOT_MAX_MPCHRS; i++) {
		a->chrnumsbydistanceasc[i] = -1;
		a->chrdistances[i] = 4294967296.0f;
		a->chrsinsight[i] = 0;
		a->chrslastseen60[i] = -1;
		a->chrrooms[i] = -1;
	}
}

void s_forgetRoute(aibot *a)
{
	for (s32 i = 0; i < 8; i++) {
		a->waypoints[i] = nullptr;
	}
	a->numwaystepstotarget = 0;
}

// Draws two words, random2 first. Both callers draw random1 right before, so the order random1,
// random2, randomfrac is the same at creation and at respawn.
void s_newMood(aibot *a)
{
	a->random2ttl60 = 0;
	a->random2 = rngRandom();
	// The factor is 2 to the power -32 and maps a 32-bit word to a fraction: 0x80000000 gives 0.5.
	// The conversion to f32 rounds the highest words up to 2 to the power 32, so 1.0 itself can
	// come out.
	a->randomfrac = (f32)rngRandom() * 2.3283064e-10f;
}

/* The state a new life starts with; shared by creation and the respawn reset. */
void s_resetLifeState(aibot *a)
{
	// The unarmed start holds until botSpawn calls s_giveSpawnWeapon, which runs after botReset;
	// the other way round, this reset would wipe the new weapon again.
	a->weaponnum = WEAPON_UNARMED;
	a->inhill = 0;
	a->ismeleeweapon = 1;
	a->gunfunc = 0;
	a->unk04c_03 = 0;
	a->unk04c_04 = 0;
	a->hasuplink = 0;
	a->cloakdeviceenabled = 0;
	a->hasbriefcase = 0;
	a->hascase = 0;
	a->rcp120cloakenabled = 0;
	a->canseecloaked = 0;
	a->cheap = 0;
	a->gotoprop = nullptr;
	for (s32 h = 0; h < 2; h++) {
		a->loadedammo[h] = 0;
		a->timeuntilreload60[h] = 0;
		a->nextbullettimer60[h] = 0;
		a->burstsdone[h] = 0;
		a->cyclonedischarging[h] = 0;
		a->reaperspeed[h] = 0;
		a->veravocharge[h] = 0;
	}
	a->throwtimer60 = 0;
	a->punchtimer60[0] = 0;
	a->punchtimer60[1] = -1;
	a->distmode = -1;
	a->unk030 = 301;
	a->skrocket = nullptr;
	a->htbheldtimer60 = 0;
	a->flags = 0;
	a->hillpadnum = -1;
	a->hillcovernum = -1;
	a->lastknownhill = -1;
	a->changeguntimer60 = 0;
	a->distmodettl60 = 0;
	a->forcemainloop = 0;
	a->returntodefendtimer60 = 0;
	a->commandtimer60 = 0;
	a->shootdelaytimer60 = 0;
	a->targetlastseen60 = -1;
	a->lastseenanytarget60 = -1;
	a->targetinsight = 0;
	a->queryplayernum = 0;
	a->speedmultforwards = 0;
	a->speedmultsideways = 0;
	a->shotspeed = {0, 0, 0};
	s_unsetKnowledge(a);
	s_forgetRoute(a);
	a->rcpcloaktimer60 = 0;
	a->targetcloaktimer60 = 0;
	a->forceslowupdates = 0;
	a->distoverrideprop = nullptr;
	a->distoverridetimer60 = 0;
}

// Returns the square of the distance and ignores height. Offsets of 90 in x and 120 in z give 8100
// + 14400 = 22500, which stands for 150 units. Two simulants on different floors, one right above
// the other, count as 0 apart.
f32 s_dist2d(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dz = a.z - b.z;
	return dx * dx + dz * dz;
}

// Prefers the rooms that contain the position and falls back to the single best one. If neither is
// found, out stays untouched, so the caller has to hand in a list that already reads as empty.
void s_findRooms(const coord *pos, RoomNum *out)
{
	RoomNum inrooms[21], above[21], best = -1;
	inrooms[0] = above[0] = -1;
	bgFindRoomsByPos(pos, inrooms, above, 20, &best);
	if (inrooms[0] != -1) {
		s32 n = 0;
		for (; n < 8 && inrooms[n] != -1; n++) {
			out[n] = inrooms[n];
		}
		// The list holds seven rooms and the closing -1. Three rooms put the -1 at index 3; with
		// eight or more, n ends at 8 and the -1 replaces the eighth room.
		out[n < 8 ? n : 7] = -1;
	} else if (best != -1) {
		out[0] = best;
		out[1] = -1;
	}
}

/* The spawn weapon's number and multiplayer row (-1 none) by the match's spawn rule. */
void s_spawnWeaponChoice(s32 *weaponout, s32 *rowout)
{
	const s32 mode = g_MatchConfig.spawnWeaponMode, num = g_MatchConfig.spawnWeaponNum;
	s32 row = -1, weapon = 0;
	if (mode == SPAWNWEAPON_MODE_FIESTA || num == 254) {
		row = spawnWeaponPickFromMatchManifest();
		if (row <= 0 || !catalogGetMpWeaponNumChecked(row, &weapon)) {
			weapon = 0;
		}
	} else if (num >= 1 && num <= 253) {
		weapon = num;
		// A weapon without a row among 1 to 50 keeps row -1. It is still handed out, but
		// s_giveSpawnWeapon then skips the ammunition, which is looked up by row.
		for (s32 r = 1; r <= 50 && r < NUM_MPWEAPONS; r++) {
			if (g_MpWeapons[r].weaponnum == weapon) {
				row = r;
				break;
			}
		}
	} else {
		// Reached with 0, negative numbers and 255 upward: the first weapon slot of the match
		// setup decides, where rows 0, 39 and 40 mean no spawn weapon.
		row = g_MpSetup.weapons[0];
		if (row == 0 || row == 39 || row == 40 || !catalogGetMpWeaponNumChecked(row, &weapon)) {
			weapon = 0;
			row = -1;
		}
	}
	// The number comes from the match configuration: only a defined weapon counts.
	if (weapon < 0 || weapon >= WEAPON_NUM_RUNTIME || !weaponFindById(weapon)) {
		weapon = 0;
	}
	*weaponout = weapon;
	*rowout = weapon ? row : -1;
}

void s_giveSpawnWeapon(chrdata *chr)
{
	s32 weapon, row;
	s_spawnWeaponChoice(&weapon, &row);
	if (weapon <= 0) {
		sysLogPrintf(LOG_WARNING,
			"SPAWN.CATALOG.MISS: bot chr=%p -- spawn-with-weapon catalog miss (spawnWeaponNum=%d weapons[0]=%d); bot keeps default loadout",
			(void *)chr, g_MatchConfig.spawnWeaponNum, g_MpSetup.weapons[0]);
		return;
	}
	modelmgrLoadProjectileModeldefs(weapon);
	botinvGiveSingleWeapon(chr, weapon);
	if (row > 0) {
		s32 qty = 0;
		const s32 type = spawnWeaponAmmoForRow(row, &qty);
		// A negative type means the row has no ammunition. Type 0 passes this test but
		// botactGiveAmmoByType turns it away, and that call also caps the reserve at the type's
		// capacity.
		if (type >= 0) {
			botactGiveAmmoByType(chr->aibot, type, qty);
		}
	}
	botinvSwitchToWeapon(chr, weapon, 0);
	const struct weapon *w = weaponFindById(weapon);
	sysLogPrintf(LOG_NOTE, "SPAWN: bot chr=%p spawned with weapon %d (%s) -- auto-equipped", (void *)chr, weapon,
		w ? langGet(w->shortname) : "");
}

} // namespace

extern "C" {

s32 botGetDifficulty(const chrdata *chr)
{
	if (!chr || !chr->aibot || !chr->aibot->config) {
		return BOTDIFF_EMPTY;
	}
	const u8 d = chr->aibot->config->difficulty;
	return d > BOTDIFF_EMPTY ? (s32)BOTDIFF_EMPTY : (s32)d;
}

// Unlike botGetDifficulty, whose fallback is its highest value, an unknown type falls back to
// BOTTYPE_NORMAL, so a bad byte brings no special behaviour such as the shield in botReset.
s32 botGetType(const chrdata *chr)
{
	if (!chr || !chr->aibot || !chr->aibot->config) {
		return BOTTYPE_NORMAL;
	}
	const u8 t = chr->aibot->config->type;
	return t > BOTTYPE_VENGE ? (s32)BOTTYPE_NORMAL : (s32)t;
}

// Empties the table and its count; characters, models and g_MpNumChrs are left alone. The count
// has to return to 0, or botmgrAllocateBot would refuse new simulants once BOT_MAX had been
// reached.
void botmgrRemoveAll(void)
{
	for (s32 i = 0; i < BOT_MAX; i++) {
		g_MpBotChrPtrs[i] = nullptr;
	}
	g_BotCount = 0;
}

void botinvInit(chrdata *chr, s32 maxitems)
{
	if (!chr || !chr->aibot || maxitems <= 0) {
		return;
	}
	if (maxitems > 255) {
		maxitems = 255;
	}
	// Rounded up to a multiple of 16: 100 bytes ask for (100 + 15) & ~15 = 112.
	invitem *items = (invitem *)mempAlloc((u32)(sizeof(invitem) * maxitems + 15) & ~15u, MEMPOOL_STAGE);
	if (!items) {
		return;
	}
	memset(items, 0, sizeof(invitem) * maxitems);
	chr->aibot->items = items;
	// The inventory size is a signed byte; larger sizes keep the largest it holds.
	chr->aibot->maxitems = (s8)(maxitems > 127 ? 127 : maxitems);
	// Runs to the stored size and not the requested one: a request for 200 allocates 200 entries,
	// but 127 are in use.
	for (s32 i = 0; i < chr->aibot->maxitems; i++) {
		items[i].type = INVITEMTYPE_NONE;
	}
}

// Works in three stages: refusals that take nothing, then model and memory, then the character and
// the tables. g_BotCount and g_MpNumChrs rise after the last failure exit, so a refused call
// leaves both lists as they were. The simulant stands at the origin without a room until botSpawn
// places it.
void botmgrAllocateBot(s32 chrnum, s32 aibotnum)
{
	if (aibotnum < 0 || aibotnum >= BOT_MAX) {
		sysLogPrintf(LOG_ERROR, "BOT_ALLOC: simulant number %d outside 0..%d, not created", aibotnum, BOT_MAX - 1);
		return;
	}
	if (g_BotCount >= BOT_MAX) {
		sysLogPrintf(LOG_ERROR, "BOT_ALLOC: %d simulants already exist, not creating chrnum=%d slot=%d", BOT_MAX,
			chrnum, aibotnum);
		return;
	}
	// The new character takes index g_MpNumChrs in the two match lists, so the highest count that
	// may pass is BOT_MAX_MPCHRS - 1.
	if (g_MpNumChrs > BOT_MAX_MPCHRS - 1) {
		sysLogPrintf(LOG_ERROR, "BOT_ALLOC: g_MpNumChrs (%d) >= MAX_MPCHRS (%d), aborting bot alloc for chrnum=%d",
			g_MpNumChrs, BOT_MAX_MPCHRS, chrnum);
		return;
	}
	if (chrsGetNumFree() <= 0) {
		sysLogPrintf(LOG_WARNING,
			"CHR.DIAG: WARNING chrAllocate returned NULL for chrnum=%d slot=%d -- chr pool likely exhausted, bot is INVISIBLE",
			chrnum, aibotnum);
		return;
	}
	mpbotconfig *config = &g_BotConfigsArray[aibotnum];
	const s32 headnum = s_resolveNum(config->base.head_id, ASSET_HEAD, -1) >= 0
		? s_resolveNum(config->base.head_id, ASSET_HEAD, -1)
		: mpGetHeadId(config->base.mpheadnum);
	const s32 bodynum = s_resolveNum(config->base.body_id, ASSET_BODY, -1) >= 0
		? s_resolveNum(config->base.body_id, ASSET_BODY, -1)
		: mpGetBodyId(config->base.mpbodynum);
	sysLogPrintf(LOG_NOTE,
		"CHR.DIAG: botAlloc chrnum=%d slot=%d body=%d head=%d mpbody=%d mphead=%d body_id='%s' head_id='%s' name='%s'",
		chrnum, aibotnum, bodynum, headnum, config->base.mpbodynum, config->base.mpheadnum, config->base.body_id,
		config->base.head_id, config->base.name);
	crashBreadcrumbPush("BOT.ALLOC chrnum=%d slot=%d body=%d head=%d", chrnum, aibotnum, bodynum, headnum);

	struct model *model = bodyAllocateModel(bodynum, headnum, 0);
	sysLogPrintf(LOG_NOTE, "CHR.DIAG: botAlloc model=%p body=%d head=%d chrnum=%d slot=%d", (void *)model, bodynum,
		headnum, chrnum, aibotnum);
	if (!model) {
		sysLogPrintf(LOG_WARNING,
			"CHR.DIAG: WARNING bodyAllocateModel returned NULL for chrnum=%d slot=%d body=%d head=%d body_id='%s' head_id='%s' -- bot will be INVISIBLE",
			chrnum, aibotnum, bodynum, headnum, config->base.body_id, config->base.head_id);
		sysLogPrintf(LOG_ERROR,
			"BOT_ALLOC: FAILED - bodyAllocateModel returned NULL for chrnum=%d slot=%d body=%d head=%d - model pool likely exhausted",
			chrnum, aibotnum, bodynum, headnum);
		return;
	}
	// The record and reserves come first so a full stage pool leaves no half simulant behind.
	aibot *a = (aibot *)mempAlloc((sizeof(aibot) + 15) & ~15u, MEMPOOL_STAGE);
	s32 *ammo = a ? (s32 *)mempAlloc((sizeof(s32) * BOT_NUM_AMMOTYPES + 15) & ~15u, MEMPOOL_STAGE) : nullptr;
	if (!a || !ammo) {
		sysLogPrintf(LOG_ERROR, "BOT_ALLOC: FAILED - stage pool exhausted for chrnum=%d slot=%d", chrnum, aibotnum);
		modelmgrFreeModel(model);
		return;
	}
	coord pos = {0, 0, 0};
	RoomNum rooms[2] = {-1, -1};
	prop *p = chrAllocate(model, &pos, rooms, 0, ailistFindById(AILIST_SIMULANT));
	sysLogPrintf(LOG_NOTE, "CHR.DIAG: chrAllocate prop=%p chr=%p chrnum=%d slot=%d g_BotCount=%d g_MpNumChrs=%d",
		(void *)p, p ? (void *)p->chr : nullptr, chrnum, aibotnum, g_BotCount, g_MpNumChrs);
	if (!p || !p->chr) {
		sysLogPrintf(LOG_WARNING,
			"CHR.DIAG: WARNING chrAllocate returned NULL for chrnum=%d slot=%d -- chr pool likely exhausted, bot is INVISIBLE",
			chrnum, aibotnum);
		modelmgrFreeModel(model);
		return;
	}
	propActivate(p);
	propEnable(p);
	chrdata *chr = p->chr;
	chrSetChrnum(chr, (s16)chrnum);
	chr->padpreset1 = -1;
	chr->chrpreset1 = -1;
	chr->hearingscale = 1.0f;
	chr->visionrange = 80.0f;
	chr->headnum = (s16)headnum;
	chr->bodynum = (s16)bodynum;
	chr->race = (u8)bodyGetRace(bodynum);
	bodyInitChrBeams(chr, bodynum);
	chr->flags = 8;
	chr->flags2 = 0;
	// The team is kept as one bit: team 3 becomes 0x08. The mask keeps the shift below 32, and the
	// byte has bits for teams 0 to 7.
	chr->team = (u8)(1u << (config->base.team & 31));
	chr->squadron = 0;
	chr->maxdamage = 8.0f;
	chr->damage = 0;

	g_MpBotChrPtrs[g_BotCount++] = chr;
	memset(a, 0, sizeof(*a));
	memset(ammo, 0, sizeof(s32) * BOT_NUM_AMMOTYPES);
	chr->aibot = a;

	chr->tude = 0;
	chr->voicebox = (u8)(rngRandom() % 3);
	// Overrides the drawn voice instead of skipping the draw, so the random sequence does not
	// depend on the body.
	if (!catalogGetBodyIsMale(bodynum)) {
		chr->voicebox = 3;
	}
	chr->target = -1;
	chr->naturalanim = 0;
	chr->myspecial = -1;
	chr->yvisang = 0;
	chr->teamscandist = 0;
	chr->convtalk = 0;
	chr->myaction = SIMGOAL_DECIDE;

	g_MpAllChrPtrs[g_MpNumChrs] = chr;
	g_MpAllChrConfigPtrs[g_MpNumChrs] = &config->base;
	g_MpNumChrs++;

	a->ammoheld = ammo;
	a->config = config;
	const u8 diff = config->difficulty;
	a->followchance = diff < 6 ? s_followChances[diff] : 20;
	a->aibotnum = (s16)aibotnum;
	s_resetLifeState(a);
	a->fadeintimer60 = 0;
	a->respawning = 0;
	a->attackingplayernum = -1;
	a->followingplayernum = -1;
	a->dangerouspropnum = -1;
	a->lastkilledbyplayernum = -1;
	a->feudplayernum = -1;
	a->attackpropnum = -1;
	a->followprotectpropnum = -1;
	a->attackanimconfig = nullptr;
	a->command = SIMCMD_FREE;
	a->defendholdpos = {0, 0, 0};
	a->defendholdrot = 0;
	a->defendholdrooms[0] = -1;
	a->teamisonlyai = 0;
	a->roty = chrGetRotY(chr);
	a->lookangle = a->roty;
	a->angleoffset = a->speedtheta = a->moveratex = a->moveratey = 0;
	a->extraangle = a->extraanglerate = a->extraanglebase = 0;
	a->random3ttl60 = -1;
	a->random3 = 0;
	a->targetinsighttemperature = 0;
	a->realignangleframe = -1;
	a->random1 = rngRandom();
	a->random1ttl60 = 0;
	s_newMood(a);
	botinvInit(chr, BOT_INV_SIZE);
}

// Serves the first spawn and later ones. Creation has already set the life state, so the large
// block runs for a respawn alone and undoes what the last life left behind.
void botReset(chrdata *chr, u8 respawning)
{
	if (!chr || !chr->aibot) {
		return;
	}
	aibot *a = chr->aibot;
	chr->fadealpha = 255;
	chr->chrflags &= ~0x100u;
	chr->hidden &= ~0x20000000u;
	chr->myaction = SIMGOAL_DECIDE;
	chr->shotvareksum = 0;
	if (respawning) {
		chr->numclosearghs = 0;
		chr->damage = 0;
		chr->target = -1;
		chr->chrpreset1 = -1;
		chr->cover = -1;
		chr->cshield = 0;
		chr->cmnum = 0;
		chr->cmnum2 = 0;
		chr->blurdrugamount = 0;
		chr->poisoncounter = 0;
		// The slots are handed back before -1 overwrites their numbers, since afterwards nothing
		// here knows which ones to free.
		for (s32 h = 0; h < 2; h++) {
			if (bgunFreeFireslotWrapper) {
				bgunFreeFireslotWrapper(chr->fireslots[h]);
			}
			chr->fireslots[h] = -1;
		}
		chr->firecount[0] = chr->firecount[1] = 0;
		chr->weapons_held[0] = chr->weapons_held[1] = chr->weapons_held[2] = nullptr;
		chr->liftaction = 0;
		chr->inlift = 0;
		chr->unk32c_12 = 0;
		chr->lift = nullptr;
		chr->height = 185;
		if (a->ammoheld) {
			memset(a->ammoheld, 0, sizeof(s32) * BOT_NUM_AMMOTYPES);
		}
		botinvClear(chr);
		s_resetLifeState(a);
		a->random1 = rngRandom();
		a->random1ttl60 = 0;
		s_newMood(a);
	}
	const s32 type = botGetType(chr);
	// Must stay below the respawn block, which sets cshield to 0 and would take the shield away
	// again.
	if (type == BOTTYPE_TURTLE || type == BOTTYPE_SHIELD) {
		chr->cshield = 8;
	}
	if (botGetDifficulty(chr) == BOTDIFF_VANTIS) {
		a->flags &= ~BOTFLAG_UNLIMITEDAMMO;
		if (mpHasShield()) {
			chr->cshield = 8;
		}
	}
	// Set on the first spawn too: the field announces a fresh spawn to the AI list and does not
	// mirror the parameter.
	a->respawning = 1;
	a->fadeintimer60 = 120;
}

/* The AI list tests the announcement once per spawn: the test clears it. */
s32 botIsRespawning(aibot *aibot)
{
	return aibot && aibot->respawning == 1;
}

// botIsRespawning just reads the field, so the announcement stands until this call, and botReset
// raises it again at the next spawn.
void botClearRespawning(aibot *aibot)
{
	if (aibot) {
		aibot->respawning = 0;
	}
}

/* The first spawn of a match takes the point the match-start assignment kept for this simulant, once, unless
 * a simulant placed before it already stands within 150 units. */
static bool s_takeOrchestratedPoint(chrdata *chr, u8 respawning, coord *pos, RoomNum *rooms, f32 *face)
{
	const s32 num = chr->aibot->aibotnum;
	if (respawning || !g_MpOrchestrateInitialSpawnDone || num < 0 || num >= 32 || g_MpOrchestrateBotPoolIdx[num] < 0) {
		return false;
	}
	const s32 idx = g_MpOrchestrateBotPoolIdx[num];
	// Given up before the checks that follow, so a point that turns out unusable is not tried
	// again.
	g_MpOrchestrateBotPoolIdx[num] = -1;
	spawn_pool_t *pool = spawnPoolGet();
	if (!spawnPoolIsReady() || idx >= pool->count) {
		return false;
	}
	const spawn_point_t &pt = pool->points[idx];
	*pos = pt.pos;
	rooms[0] = pt.room;
	rooms[1] = -1;
	*face = CHR_TURN - pt.angle_rad;
	sysLogPrintf(LOG_NOTE, "SPAWN.ORCH: bot slot=%d pool=%d pos=(%.0f,%.0f,%.0f) room=%d", num, idx, pos->x, pos->y,
		pos->z, rooms[0]);
	// Stops at chr itself. Entries before it were placed earlier in botSpawnAll's loop; at match
	// start the later ones still stand where creation put them and say nothing about crowding.
	for (s32 i = 0; i < BOT_MAX && g_MpBotChrPtrs[i] != chr; i++) {
		const chrdata *other = g_MpBotChrPtrs[i];
		if (!other || !other->prop) {
			continue;
		}
		if (s_dist2d(other->prop->pos, *pos) < 22500.0f) {
			sysLogPrintf(LOG_WARNING, "SPAWN.ORCH: bot slot=%d discarding cached pool=%d (another bot within 150u) — live spawn",
				num, idx);
			*pos = chr->prop->pos;
			// The caller must see its own position and an empty room list again, as the ordinary
			// spawn choice starts from them. face needs no undoing: botSpawn overwrites it.
			rooms[0] = -1;
			return false;
		}
	}
	return true;
}

// The order matters: botReset clears the old life, the position is chosen and corrected, then
// angles and the stuck snapshot are taken from the final place, and the spawn weapon comes last
// because a respawn empties the inventory.
void botSpawn(chrdata *chr, u8 respawning)
{
	if (!chr) {
		return;
	}
	crashBreadcrumbPush("BOT.SPAWN chrnum=%d respawn=%d model=%p aibot=%p", chr->chrnum, respawning,
		(void *)chr->model, (void *)chr->aibot);
	sysLogPrintf(LOG_NOTE, "CHR.DIAG: botSpawn chrnum=%d respawn=%d body=%d head=%d model=%p has_aibot=%d team=0x%x",
		chr->chrnum, respawning, chr->bodynum, chr->headnum, (void *)chr->model, chr->aibot ? 1 : 0, chr->team);
	if (chr->prop) {
		// Attached objects are marked for removal here, not freed. The loop runs before the aibot
		// check, so it also applies to a character without one.
		for (prop *c = chr->prop->child; c; c = c->next) {
			if (c->obj) {
				c->obj->hidden |= OBJHFLAG_REMOVE;
			}
		}
	}
	if (!chr->aibot || !chr->prop) {
		return;
	}
	botReset(chr, respawning);
	splatResetChr(chr);

	coord pos = chr->prop->pos;
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	f32 face = 0;
	if (!s_takeOrchestratedPoint(chr, respawning, &pos, rooms, &face)) {
		face = scenarioChooseSpawnLocation(chr->radius, &pos, rooms, chr->prop);
	}
	chr->hidden |= 0x100000;
	chrMoveToPos(chr, &pos, rooms, face, 1);

	prop *p = chr->prop;
	// A spot without a room is repaired from the floor room first and from the position second; if
	// both fail, a warning is logged and the ground probe below is skipped.
	if (p->rooms[0] == -1) {
		if (chr->floorroom >= 0) {
			p->rooms[0] = chr->floorroom;
			p->rooms[1] = -1;
		} else {
			s_findRooms(&p->pos, p->rooms);
			if (p->rooms[0] == -1) {
				sysLogPrintf(LOG_WARNING, "SPAWN: bot chr=%p rooms still -1 after bgFindRoomsByPos at (%.0f,%.0f,%.0f)",
					(void *)chr, p->pos.x, p->pos.y, p->pos.z);
			}
		}
	}
	// Only a simulant with no floor under it is underground: probed from 2000 above, a room's ceiling or the
	// storey above counts as ground too, and would lift one standing on its floor onto the roof.
	if (p->rooms[0] != -1 && cdFindGroundAtCyl(&p->pos, chr->radius, p->rooms, nullptr, nullptr) <= CD_NOFLOOR) {
		coord above = {p->pos.x, p->pos.y + 2000.0f, p->pos.z};
		const f32 floor = cdFindGroundAtCyl(&above, chr->radius, p->rooms, nullptr, nullptr);
		const f32 diff = floor - p->pos.y;
		// At y -500 with a floor found at 0, diff is 500 and the simulant is lifted. A floor 150
		// above leaves it alone, and a height of 30000 or more is not taken for a floor.
		if (diff > 200.0f && floor < 30000.0f) {
			sysLogPrintf(LOG_WARNING, "SPAWN: bot chr=%p underground — pos.y=%.0f floor=%.0f diff=%.0f, clamping to floor",
				(void *)chr, p->pos.y, floor, diff);
			p->pos.y = floor;
			RoomNum found[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
			RoomNum inrooms[21], aboverooms[21], best = -1;
			inrooms[0] = -1;
			bgFindRoomsByPos(&p->pos, inrooms, aboverooms, 20, &best);
			// The room list is replaced as a whole when the new height lies in a room; otherwise
			// the former list stays. At most seven are copied, leaving the eighth entry for the
			// closing -1.
			if (inrooms[0] != -1) {
				s32 n = 0;
				for (; n < 7 && inrooms[n] != -1; n++) {
					found[n] = inrooms[n];
				}
				found[n] = -1;
				memcpy(p->rooms, found, sizeof(found));
			}
		}
	}

	aibot *a = chr->aibot;
	a->roty = chrGetRotY(chr);
	a->lookangle = a->roty;
	a->angleoffset = a->speedtheta = a->moveratex = a->moveratey = 0;
	chrStand(chr);
	if (a->aibotnum >= 0 && a->aibotnum < BOT_MAX) {
		botstuckstate *s = &s_BotStuck[a->aibotnum];
		s->snapshot[0] = p->pos.x;
		s->snapshot[1] = p->pos.y;
		s->snapshot[2] = p->pos.z;
		s->snapshot_frame = g_Vars.lvframe60;
		s->relocating = 0;
	}
	if (spawnWithWeaponShouldApply(g_Vars.normmplayerisrunning, g_MpSetup.options, 0x200000)) {
		s_giveSpawnWeapon(chr);
	}

	const bool nomodel = chr->model == nullptr, hidden = (chr->chrflags & 0x400) != 0, vo = p->rooms[0] == -1;
	const s32 invisible = nomodel || hidden || vo;
	sysLogPrintf(LOG_NOTE,
		"CHR.DIAG: botSpawn DONE chrnum=%d pos=(%.0f,%.0f,%.0f) room=%d model=%p chrflags=0x%x hidden=0x%x invisible=%d",
		chr->chrnum, p->pos.x, p->pos.y, p->pos.z, p->rooms[0], (void *)chr->model, chr->chrflags, chr->hidden,
		invisible);
	if (invisible) {
		sysLogPrintf(LOG_WARNING, "CHR.DIAG: WARNING chrnum=%d is INVISIBLE after botSpawn (model=%s hidden=%s rooms=%s)",
			chr->chrnum, nomodel ? "NULL" : "ok", hidden ? "HIDDEN" : "ok", vo ? "VOID(-1)" : "ok");
	}
}

void botSpawnAll(void)
{
	const s32 n = g_BotCount < 0 ? 0 : g_BotCount > BOT_MAX ? BOT_MAX : g_BotCount;
	if (g_Vars.mplayerisrunning && spawnPoolIsReady() && n > 0) {
		bool any = false;
		for (s32 i = 0; i < 32 && !any; i++) {
			any = g_MpOrchestrateBotPoolIdx[i] >= 0;
		}
		// No slot holds a kept point, so the assignment is run once more. It must happen before
		// the loop, because botSpawn uses up the points through s_takeOrchestratedPoint.
		if (!any) {
			sysLogPrintf(LOG_NOTE,
				"SPAWN.ORCH: botSpawnAll re-running orchestrator (bots missed initial pass, g_BotCount=%d, initDone=%d)",
				g_BotCount, g_MpOrchestrateInitialSpawnDone);
			mpOrchestrateReset();
			mpOrchestrateMatchStartSpawns();
		}
	}
	for (s32 i = 0; i < n; i++) {
		if (g_MpBotChrPtrs[i]) {
			botSpawn(g_MpBotChrPtrs[i], 0);
		}
	}
	if (n <= 0) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "SPAWN.DIAG: post-botSpawnAll stage=0x%02x bots=%d numpads=%d", g_Vars.stagenum & 0xff, n,
		g_NumSpawnPoints);
	// Finds the closest pair for the warning. bi stays -1 until a first pair exists, which keeps
	// the starting best of 0 from beating real distances; j starts after i, so 4 simulants give 6
	// comparisons.
	s32 bi = -1, bj = -1;
	f32 best = 0;
	for (s32 i = 0; i < n; i++) {
		chrdata *c = g_MpBotChrPtrs[i];
		if (!c || !c->prop) {
			continue;
		}
		sysLogPrintf(LOG_NOTE, "SPAWN.DIAG: bot[%d] chrnum=%d pos=(%.0f,%.0f,%.0f) room=%d", i, c->chrnum,
			c->prop->pos.x, c->prop->pos.y, c->prop->pos.z, c->prop->rooms[0]);
		for (s32 j = i + 1; j < n; j++) {
			chrdata *d = g_MpBotChrPtrs[j];
			if (!d || !d->prop) {
				continue;
			}
			const f32 dd = s_dist2d(c->prop->pos, d->prop->pos);
			if (bi < 0 || dd < best) {
				bi = i, bj = j, best = dd;
			}
		}
	}
	// Compares squares; the root is taken for the message alone. A best of 10000 is 100 units and
	// warns, while exactly 22500 does not.
	if (bi >= 0 && best < BOT_SPAWN_SEPARATION * BOT_SPAWN_SEPARATION) {
		sysLogPrintf(LOG_WARNING,
			"SPAWN.DIAG: bot collision — bot[%d] and bot[%d] spawned %.0fu apart (threshold=%.0f) on stage 0x%02x — spawn pipeline is collapsing to a single pad",
			bi, bj, sqrtf(best), BOT_SPAWN_SEPARATION, g_Vars.stagenum & 0xff);
	}
}

} // extern "C"
