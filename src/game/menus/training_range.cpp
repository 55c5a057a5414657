/*
 * The firing range's session: its record, the weapon tables, ratings and
 * found bits of the game file, the weapon list, ammunition, start and end,
 * lights, and the frame with its goal and limit checks.
 */
#include "game/bg.h"
#include "game/bgun.h"
#include "game/chrai.h"
#include "game/door.h"
#include "game/explosion.h"
#include "game/gamefile.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/roomlight.h"
#include "game/setup.h"
#include "game/smoke.h"
#include "game/solomission.h"
#include "game/training.h"
#include "lib/snd_init.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "romdata.h"

extern "C" {

struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
	s32 fxmix);

extern struct menudialogdef g_FrFailedMenuDialog;
extern struct menudialogdef g_FrCompletedMenuDialog;

frdata g_FrData;
u8 *g_FrRomData;
u16 *g_FrScriptOffsets;
u8 g_FrDataLoaded;
// Nonzero while a session runs: frBeginSession sets it when the weapon has a script, and
// frEndSession and frReset clear it. frTick and frIsInTraining use it as the session's on switch.
s32 g_FrIsValidWeapon;
u8 g_FrNumSounds;
s32 g_FrWeaponNum = WEAPON_UNARMED;

}

namespace {

constexpr s32 kSfxFrAlarm = 1492;
constexpr s32 kSfxFrLightsOn = 1493;
constexpr s32 kSfxFrLightsOff = 1494;
constexpr s32 kSfxTrainingFail = 1499;
constexpr s32 kSfxTrainingComplete = 1500;
constexpr s32 kLangMisc = 44 * 512;
constexpr u32 kTerminalFlag = 0x02000000;
constexpr u32 kDoorLockFlag = 0x40;
constexpr s32 kStageTraining = 38;
constexpr s32 kAmmoTypeGrenade = 11;

struct frweaponrow {
	u8 weapon;
	u8 index;
	u8 script;
};

// One row a weapon. index picks the weapon's two-bit rating in the game file and script picks its
// range script. Rows need not follow index order, and script is not simply index + 1: the grenade
// has 28 and 29, the timed mine 29 and 31. Changing an index would attach saved ratings to another
// weapon.
const frweaponrow k_FrWeapons[] = {
	{ WEAPON_RADUVU2, 0, 1 }, { WEAPON_RADUVU2_SILENCER, 2, 3 }, { WEAPON_RADUVU2_SCOPE, 1, 2 },
	{ WEAPON_DORAVE4, 3, 4 }, { WEAPON_VERAVO, 4, 5 }, { WEAPON_ZEVIDIZ, 5, 6 }, { WEAPON_RO357MAGNUM, 6, 7 },
	{ WEAPON_RO357LX, 7, 8 }, { WEAPON_VOZ150, 8, 9 }, { WEAPON_CYCLONE, 9, 10 }, { WEAPON_VUZIVERO, 10, 11 },
	{ WEAPON_RCP120, 11, 12 }, { WEAPON_LAPTOPGUN, 12, 13 }, { WEAPON_DRAGON, 13, 14 },
	{ WEAPON_K7AVENGER, 14, 15 }, { WEAPON_AR34, 15, 16 }, { WEAPON_VUDAVARIRUD, 16, 17 },
	{ WEAPON_SHOTGUN, 17, 18 }, { WEAPON_REAPER, 22, 23 }, { WEAPON_SNIPERRIFLE, 18, 19 },
	{ WEAPON_VAZADIRO, 19, 20 }, { WEAPON_DEVASTATOR, 23, 24 }, { WEAPON_ROCKETLAUNCHER, 24, 25 },
	{ WEAPON_SLAYER, 25, 26 }, { WEAPON_COMBATKNIFE, 26, 27 }, { WEAPON_CROSSBOW, 20, 21 },
	{ WEAPON_TRANQUILIZER, 21, 22 }, { WEAPON_LASER, 27, 28 }, { WEAPON_GRENADE, 28, 29 },
	{ WEAPON_TIMEDMINE, 29, 31 }, { WEAPON_PROXIMITYMINE, 30, 32 }, { WEAPON_REMOTEMINE, 31, 33 },
};

const frweaponrow *frFindWeapon(s32 weapon)
{
	for (const frweaponrow &row : k_FrWeapons) {
		if (row.weapon == weapon) {
			return &row;
		}
	}
	return nullptr;
}

player *frPlayer()
{
	return g_Vars.currentplayer;
}

// The weapon is worked out from the slot on each call, so it depends on the found bits as they
// stand at that moment.
s32 frSessionWeapon()
{
	return frGetWeaponBySlot(g_FrData.slot);
}

void frPlay(s32 sound)
{
	sndStart(var80095200, (s16)sound, nullptr, -1, -1, -1.0f, -1, -1);
}

// Weapons whose projectiles, mines or blades can still be in play after the last round has gone.
// For these frIsAmmoWasted searches the nearby props before it declares the ammunition spent.
s32 frIsExplosiveWeapon(s32 weapon)
{
	switch (weapon) {
	case WEAPON_VUDAVARIRUD:
	case WEAPON_DEVASTATOR:
	case WEAPON_ROCKETLAUNCHER:
	case WEAPON_SLAYER:
	case WEAPON_COMBATKNIFE:
	case WEAPON_CROSSBOW:
	case WEAPON_GRENADE:
	case WEAPON_NBOMB:
	case WEAPON_TIMEDMINE:
	case WEAPON_PROXIMITYMINE:
	case WEAPON_REMOTEMINE:
		return 1;
	default:
		return 0;
	}
}

/* The props of the player's rooms and their neighbours: up to 20 rooms, 10 neighbours a room, 256 props
 * (-1 terminated). */
s32 frGetNearbyProps(s16 *propnums)
{
	propnums[0] = -1;
	player *p = frPlayer();
	if (!p || !p->prop) {
		return 0;
	}
	RoomNum rooms[21];
	s32 n = 0;
	for (s32 i = 0; i < 8 && p->prop->rooms[i] != -1 && n < 20; i++) {
		rooms[n++] = p->prop->rooms[i];
	}
	// Freezes the count of the player's own rooms, so that the loop below adds their direct
	// neighbours but not the neighbours of rooms it has just appended.
	s32 own = n;
	for (s32 i = 0; i < own && n < 20; i++) {
		RoomNum neighbours[11];
		s32 count = bgRoomGetNeighbours(rooms[i], neighbours, 10);
		for (s32 j = 0; j < count && j < 10 && n < 20; j++) {
			// A neighbour shared by two rooms is added once; a second copy would use up one of the
			// 20 places.
			s32 seen = 0;
			for (s32 k = 0; k < n; k++) {
				seen |= rooms[k] == neighbours[j];
			}
			if (!seen && neighbours[j] >= 0) {
				rooms[n++] = neighbours[j];
			}
		}
	}
	rooms[n] = -1;
	roomGetProps(rooms, propnums, 256);
	return n;
}

prop *frNearbyProp(s16 num)
{
	if (num < 0 || num >= g_Vars.maxprops || !g_Vars.props) {
		return nullptr;
	}
	return &g_Vars.props[num];
}

// Looks the door up by tag and checks its type before the cast, so a missing object or one of
// another type gives null, and callers then skip the door work.
doorobj *frRangeDoor()
{
	defaultobj *obj = objFindByTagId(FR_DOOR_TAG);
	return obj && obj->type == OBJTYPE_DOOR ? (doorobj *)obj : nullptr;
}

} // namespace

extern "C" {

// [SECTION] weapons, ratings and found bits

s32 frGetWeaponIndexByWeapon(s32 weapon)
{
	const frweaponrow *row = frFindWeapon(weapon);
	return row ? row->index : 0;
}

// Here 0 does mean no script, since the table's scripts start at 1. frBeginSession relies on this
// to refuse a weapon.
s32 frGetWeaponScriptIndex(s32 weapon)
{
	const frweaponrow *row = frFindWeapon(weapon);
	return row ? row->script : 0;
}

s32 frIsWeaponFound(s32 weapon)
{
	if (weapon == 0 || weapon == 1) {
		return 1;
	}
	if (weapon < 0 || weapon >= 48) {
		return 0;
	}
	// One bit a weapon, eight to a byte: weapon 26 is byte 3 (26 >> 3), bit 2 (26 & 7). The range
	// check above keeps the index within bytes 0 to 5.
	return (g_GameFile.weaponsfound[weapon >> 3] >> (weapon & 7)) & 1;
}

void frSetWeaponFound(s32 weapon)
{
	if (weapon >= 0 && weapon < 48) {
		g_GameFile.weaponsfound[weapon >> 3] |= (u8)(1 << (weapon & 7));
	}
}

s32 frIsWeaponAvailable(s32 weapon)
{
	if (weapon < WEAPON_RADUVU2 || weapon > WEAPON_REMOTEMINE || weapon == WEAPON_NBOMB) {
		return 0;
	}
	// These two can be chosen without a found bit, so the list has entries even in a new game
	// file.
	if (weapon == WEAPON_RADUVU2 || weapon == WEAPON_VOZ150) {
		return 1;
	}
	return frIsWeaponFound(weapon);
}

// A slot is a position among the weapons available now, in order of weapon number. Setting the
// found bit of a lower weapon moves later weapons up one slot, so a stored slot may then name
// another weapon. A slot past the end gives WEAPON_UNARMED.
s32 frGetWeaponBySlot(s32 slot)
{
	s32 n = 0;
	for (s32 w = 0; w <= 42; w++) {
		if (frIsWeaponAvailable(w)) {
			if (n == slot) {
				return w;
			}
			n++;
		}
	}
	return WEAPON_UNARMED;
}

s32 frGetNumWeaponsAvailable(void)
{
	s32 n = 0;
	for (s32 w = 1; w <= 42; w++) {
		n += frIsWeaponAvailable(w) ? 1 : 0;
	}
	return n;
}

s32 frGetSlot(void)
{
	return g_FrData.slot;
}

void frSetSlot(s32 slot)
{
	g_FrData.slot = (u16)slot;
}

s32 frGetDifficulty(void)
{
	return g_FrData.difficulty;
}

void frSetDifficulty(s32 difficulty)
{
	// The clamp to 0..2 matters beyond the menu: frSetCompleted saves difficulty + 1 as the
	// rating, and that must fit the two bits a weapon has in the game file.
	g_FrData.difficulty = (u8)(difficulty < 0 ? 0 : difficulty > 2 ? 2 : difficulty);
}

s32 ciGetFiringRangeScore(s32 weaponindex)
{
	if (weaponindex < 0 || weaponindex >= 36) {
		return 0;
	}
	// Four ratings share a byte, two bits each. Index 5 is byte 1, shift 2. A rating of 0 means
	// not yet passed, and 1 to 3 are difficulties 0 to 2.
	return (g_GameFile.firingrangescores[weaponindex >> 2] >> ((weaponindex & 3) * 2)) & 3;
}

void frSaveScoreIfBest(s32 weaponindex, s32 rating)
{
	// An equal or lower rating is dropped, so passing an easier difficulty later does not lower
	// the saved one.
	if (weaponindex < 0 || weaponindex >= 36 || rating <= ciGetFiringRangeScore(weaponindex)) {
		return;
	}
	s32 shift = (weaponindex & 3) * 2;
	u8 &byte = g_GameFile.firingrangescores[weaponindex >> 2];
	// Clears the weapon's two bits before setting the new ones, which leaves the other three
	// ratings in the byte alone. Index 5 with rating 2 clears 0x0c and sets 0x08.
	byte = (u8)((byte & ~(3 << shift)) | ((rating & 3) << shift));
}

char *frGetWeaponDescription(void)
{
	s32 weapon = frGetWeaponBySlot(g_FrData.slot);
	if (weapon >= WEAPON_RADUVU2 && weapon <= WEAPON_SHOTGUN) {
		// The position in this array is the text's offset, so the order must match the language
		// bank and not the weapon numbers. The 18 entries cover texts 377 to 394, and the second
		// array goes on from 395. sizeof gives the entry count because the entries are single
		// bytes.
		static const u8 order[] = { WEAPON_RADUVU2, WEAPON_RADUVU2_SCOPE, WEAPON_RADUVU2_SILENCER, WEAPON_DORAVE4,
			WEAPON_VERAVO, WEAPON_ZEVIDIZ, WEAPON_RO357MAGNUM, WEAPON_RO357LX, WEAPON_VOZ150, WEAPON_CYCLONE,
			WEAPON_VUZIVERO, WEAPON_RCP120, WEAPON_LAPTOPGUN, WEAPON_DRAGON, WEAPON_K7AVENGER, WEAPON_AR34,
			WEAPON_VUDAVARIRUD, WEAPON_SHOTGUN };
		for (s32 k = 0; k < (s32)sizeof(order); k++) {
			if (order[k] == weapon) {
				return langGet(kLangMisc + 377 + k);
			}
		}
	}
	static const u8 rest[] = { WEAPON_SNIPERRIFLE, WEAPON_VAZADIRO, WEAPON_CROSSBOW, WEAPON_TRANQUILIZER,
		WEAPON_REAPER, WEAPON_DEVASTATOR, WEAPON_ROCKETLAUNCHER, WEAPON_SLAYER, WEAPON_COMBATKNIFE, WEAPON_LASER,
		WEAPON_GRENADE, WEAPON_NBOMB, WEAPON_TIMEDMINE, WEAPON_PROXIMITYMINE, WEAPON_REMOTEMINE };
	for (s32 k = 0; k < (s32)sizeof(rest); k++) {
		if (rest[k] == weapon) {
			return langGet(kLangMisc + 395 + k);
		}
	}
	return nullptr;
}

s32 ciIsStageComplete(s32 stageindex)
{
	if (stageindex < 0 || stageindex > 20) {
		return 0;
	}
	for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
		// A nonzero best time on any difficulty counts as completion.
		if (g_GameFile.besttimes[stageindex][d]) {
			return 1;
		}
	}
	return 0;
}

s32 func0f19cbcc(s32 weapon)
{
	if (weapon <= 0 || weapon == WEAPON_PSYCHOSISGUN) {
		return 0;
	}
	// The two devices are also granted by completing a stage; if that stage is not complete, the
	// check falls through to the found bit.
	if (weapon == WEAPON_XRAYSCANNER && ciIsStageComplete(6)) {
		return 1;
	}
	if (weapon == WEAPON_CLOAKINGDEVICE && ciIsStageComplete(4)) {
		return 1;
	}
	return frIsWeaponFound(weapon);
}

// [SECTION] session set-up

void frReset(void)
{
	g_FrScriptOffsets = nullptr;
	g_FrRomData = nullptr;
	g_FrDataLoaded = 0;
	g_FrIsValidWeapon = 0;
	g_FrData.helpscriptindex = 0;
	g_FrData.helpscriptoffset = 0;
	g_FrData.helpscriptenabled = 0;
	g_FrData.helpscriptsleep = 0;
	g_FrData.menucountdown = 0;
	g_FrData.maxactivetargets = 0;
	for (frtarget &t : g_FrData.targets) {
		t.prop = nullptr;
		t.inuse = 0;
	}
	g_FrNumSounds = 0;
}

// Sets the values a session starts from; the weapon script runs afterwards and may replace them,
// so this must come first. 255 stands for no limit, or for full capacity in the ammunition fields,
// while a goal score of 0 means no score is required.
void frInitDefaults(void)
{
	frdata &fr = g_FrData;
	g_FrNumSounds = 0;
	fr.maxactivetargets = 0;
	fr.goalscore = 0;
	fr.timelimit = 200;
	fr.ammolimit = 255;
	fr.sdgrenadelimit = 255;
	fr.goalaccuracy = 0;
	fr.goaltargets = 255;
	fr.speed = 1.0f;
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		frResetTarget(i);
	}
	// Time counts in 60ths of a second and starts below zero, which gives a four second lead-in
	// before the limit begins to run. frTick ends the lead-in early at the first shot.
	fr.timetaken = -240;
	fr.score = 0;
	fr.numtargets = 0;
	fr.targetsdestroyed = 0;
	fr.menucountdown = 0;
	fr.padindexoffset = 0;
	fr.feedbackzone = 0;
	fr.feedbackttl = 0;
	fr.failreason = 0;
	fr.numshots = 0;
	fr.numhitsbullseye = 0;
	fr.numhitsring1 = 0;
	fr.numhitsring2 = 0;
	fr.numhitsring3 = 0;
	fr.helpscriptindex = 0;
	fr.helpscriptoffset = 0;
	fr.helpscriptenabled = 0;
	fr.helpscriptsleep = 0;
	fr.proxyendtimer = 0;
	fr.donealarm = 0;
	fr.ammohasgrace = 1;
	// -1 makes frTopUp refill the reserve without end; a positive value is a finite stock of extra
	// rounds.
	fr.ammoextra = -1;
}

s32 frLoadData(void)
{
	// The segment is read once and kept until frReset. Slot, difficulty and the lighting latch
	// below are set back on each successful call, loaded or not.
	if (!g_FrDataLoaded) {
		u32 len = (u32)(_firingrangeSegmentRomEnd - _firingrangeSegmentRomStart);
		if (!_firingrangeSegmentRomStart || !frSetSegment(_firingrangeSegmentRomStart, len)) {
			return 0;
		}
		frSetTargetProps();
	}
	g_FrData.slot = 0;
	g_FrData.difficulty = 0;
	g_FrData.donelighting = 0;
	return 1;
}

// Returns the script number, or 0 when the weapon has none or the data is not loaded. The script
// must run before the quantities are set, as ammolimit is read after it.
s32 frInitAmmo(s32 weaponnum)
{
	s32 script = frGetWeaponScriptIndex(weaponnum);
	frInitDefaults();
	if (!g_FrDataLoaded) {
		return 0;
	}
	frExecuteWeaponScript(script);
	inventory_ammo *ammo = weaponGetAmmoByFunction(weaponnum, 0);
	if (ammo) {
		s32 type = ammo->type;
		bgunSetAmmoQuantity(type, g_FrData.ammolimit == 255 ? bgunGetCapacityByAmmotype(type) : g_FrData.ammolimit);
		if (weaponnum == WEAPON_VUDAVARIRUD) {
			bgunSetAmmoQuantity(kAmmoTypeGrenade,
				g_FrData.sdgrenadelimit == 255 ? bgunGetCapacityByAmmotype(type) : g_FrData.sdgrenadelimit);
		}
	}
	return script;
}

// Locks the range for a session: terminal flagged, door locked and sent to mode 2, guns emptied.
// frEndSession undoes the terminal flag and the door lock, so the two must stay in step.
void frBeginSession(s32 weapon)
{
	if (defaultobj *terminal = objFindByTagId(FR_TERMINAL_TAG)) {
		terminal->flags |= kTerminalFlag;
	}
	if (doorobj *door = frRangeDoor()) {
		door->keyflags |= kDoorLockFlag;
		doorsRequestMode(door, 2);
	}
	if (player *p = frPlayer()) {
		for (s32 f = 0; f < 2; f++) {
			// Empties both hands for each ammunition type in use, so rounds loaded before the
			// session cannot add to the amount frInitAmmo grants.
			if (p->gunctrl.ammotypes[f] >= 0) {
				p->hands[0].loadedammo[f] = 0;
				p->hands[1].loadedammo[f] = 0;
			}
		}
	}
	g_FrIsValidWeapon = frInitAmmo(weapon) != 0;
	// Runs after frInitAmmo, whose defaults reset each target and whose script sets up the
	// session.
	frInitTargets();
	bgunSetPassiveMode(0);
}

void frInitLighting(void)
{
	// donelighting is a latch: frTick calls this on each frame late in the lead-in, and without it
	// the fade and the sound would restart each time. The stage flag below is set on every call.
	if (!g_FrData.donelighting) {
		for (s32 room = 7; room <= 9; room++) {
			roomSetLightOp(room, 3, 50, 100, 32);
		}
		roomSetLightOp(FR_ROOM, 3, 25, 100, 32);
		g_FrData.donelighting = 1;
		frPlay(kSfxFrLightsOn);
	}
	chrSetStageFlag(nullptr, 0x1);
}

void frRestoreLighting(void)
{
	if (g_FrData.donelighting) {
		for (s32 room = 7; room <= 9; room++) {
			roomSetLightOp(room, 3, 100, 50, 8);
		}
		roomSetLightOp(FR_ROOM, 3, 100, 25, 8);
		g_FrData.donelighting = 0;
		frPlay(kSfxFrLightsOff);
	}
}

// [SECTION] session end

void frEndSession(s32 hidetargets)
{
	player *p = frPlayer();
	if (g_FrDataLoaded) {
		if (defaultobj *terminal = objFindByTagId(FR_TERMINAL_TAG)) {
			terminal->flags &= ~kTerminalFlag;
		}
		if (doorobj *door = frRangeDoor()) {
			door->keyflags &= ~kDoorLockFlag;
		}
		if (p && p->visionmode == 2) {
			p->visionmode = 0;
		}
		bgunSetPassiveMode(1);
		g_FrIsValidWeapon = 0;
		frRestoreLighting();
		if (hidetargets) {
			frHideAllTargets();
		}
		if (g_ThrownLaptops && g_ThrownLaptops[0].base.prop) {
			objFreePermanently(&g_ThrownLaptops[0].base, 1);
		}
		s16 propnums[257];
		frGetNearbyProps(propnums);
		for (s32 i = 0; i < 256 && propnums[i] >= 0; i++) {
			prop *pr = frNearbyProp(propnums[i]);
			if (!pr || pr->type != PROPTYPE_WEAPON || !pr->obj) {
				continue;
			}
			defaultobj *obj = pr->obj;
			// Picks the weapon props to remove: autoguns and the listed projectiles, mines and
			// thrown weapons. The dragon and laptop gun go only when their function is 1, so one
			// lying there in its other function stays.
			s32 free = obj->type == OBJTYPE_AUTOGUN;
			if (obj->type == OBJTYPE_WEAPON) {
				weaponobj *w = (weaponobj *)obj;
				switch (w->gunsettings.weaponnum) {
				case WEAPON_NBOMB:
				case WEAPON_BOLT:
				case WEAPON_COMBATKNIFE:
				case WEAPON_HOMINGROCKET:
				case WEAPON_GRENADE:
				case WEAPON_GRENADEROUND:
				case WEAPON_PROXIMITYMINE:
				case WEAPON_REMOTEMINE:
				case WEAPON_ROCKET:
				case WEAPON_TIMEDMINE:
				case WEAPON_SKROCKET:
					free = 1;
					break;
				case WEAPON_DRAGON:
				case WEAPON_LAPTOPGUN:
					free = w->gunsettings.weaponfunc == 1;
					break;
				default:
					break;
				}
			}
			if (free) {
				objFreePermanently(obj, 1);
			}
		}
		for (s32 i = 0; g_Explosions && i < g_MaxExplosions; i++) {
			g_Explosions[i].age = 256;
		}
		for (s32 i = 0; g_Smokes && i < g_MaxSmokes; i++) {
			g_Smokes[i].age = 256;
			for (s32 j = 0; j < SMOKE_NUM_PARTS; j++) {
				g_Smokes[i].parts[j].size = 0;
			}
		}
	}
	playerDisplayHealth();
	if (p) {
		p->varekhealth = 1.0f;
	}
}

// [SECTION] goals and limits

void frIncrementNumShots(void)
{
	g_FrData.numshots++;
	g_FrData.numshotssincetopup++;
}

// Also true while a result menu is pending, since frEndSession has already cleared
// g_FrIsValidWeapon by then.
s32 frIsInTraining(void)
{
	if (g_FrData.menucountdown > 0
		&& (g_FrData.menutype == FR_MENUTYPE_FAILED || g_FrData.menutype == FR_MENUTYPE_COMPLETED)) {
		return 1;
	}
	player *p = frPlayer();
	return g_FrIsValidWeapon && p && p->prop && p->prop->rooms[0] == FR_ROOM && g_StageNum == kStageTraining;
}

frdata *frGetData(void)
{
	return &g_FrData;
}

f32 frGetAccuracyValue(void)
{
	const frdata &fr = g_FrData;
	s32 hits = fr.numhitsbullseye + fr.numhitsring1 + fr.numhitsring2 + fr.numhitsring3;
	// Hits in any of the four zones count the same: 3 hits from 4 shots give 75. With no shots the
	// answer is 100, which avoids a division by zero.
	return fr.numshots ? hits * 100.0f / fr.numshots : 100.0f;
}

s32 frWasTooInaccurate(void)
{
	return g_FrData.numshots != 0 && g_FrData.goalaccuracy > frGetAccuracyValue();
}

// Answers whether the player can do nothing more with the ammunition. It is not a pure query: it
// uses up the grace flag and runs the proximity mine timer, so it should be called once a frame,
// as frCheckGoals does.
s32 frIsAmmoWasted(void)
{
	frdata &fr = g_FrData;
	s32 weapon = frSessionWeapon();
	player *p = frPlayer();
	if (weapon == WEAPON_LASER) {
		return 0;
	}
	if (p) {
		// Counts loaded rounds in both hands plus the reserve, for both weapon functions. A single
		// round of either kind means there is still something to fire.
		for (s32 f = 0; f < 2; f++) {
			inventory_ammo *ammo = weaponGetAmmoByFunction(weapon, f);
			s32 rounds = p->hands[0].loadedammo[f] + p->hands[1].loadedammo[f];
			if (ammo) {
				rounds += bgunGetReservedAmmoCount(ammo->type);
			}
			if (rounds > 0) {
				return 0;
			}
		}
	}
	// The first check that finds the guns empty is let through, which leaves one more frame for
	// the last shot to appear as a prop or explosion.
	if (fr.ammohasgrace) {
		fr.ammohasgrace = 0;
		return 0;
	}
	for (s32 i = 0; g_Explosions && i < g_MaxExplosions; i++) {
		if (g_Explosions[i].prop) {
			return 0;
		}
	}
	if (!frIsExplosiveWeapon(weapon)) {
		return 1;
	}
	s16 propnums[257];
	frGetNearbyProps(propnums);
	for (s32 i = 0; i < 256 && propnums[i] >= 0; i++) {
		prop *pr = frNearbyProp(propnums[i]);
		if (!pr) {
			continue;
		}
		// Looks at a weapon attached to another prop, such as a mine stuck on it, which would not
		// be found by its own type in the test below.
		if (pr->child && pr->child->type == PROPTYPE_WEAPON && pr->child->obj
			&& pr->child->obj->type == OBJTYPE_WEAPON) {
			switch (((weaponobj *)pr->child->obj)->gunsettings.weaponnum) {
			case WEAPON_TIMEDMINE:
			case WEAPON_REMOTEMINE:
			case WEAPON_PROXIMITYMINE:
			case WEAPON_GRENADEROUND:
				return 0;
			default:
				break;
			}
		}
		if (pr->type != PROPTYPE_WEAPON || !pr->weapon) {
			continue;
		}
		switch (pr->weapon->gunsettings.weaponnum) {
		case WEAPON_ROCKET:
		case WEAPON_HOMINGROCKET:
		case WEAPON_GRENADE:
		case WEAPON_GRENADEROUND:
		case WEAPON_TIMEDMINE:
		case WEAPON_REMOTEMINE:
			return 0;
		case WEAPON_BOLT:
		case WEAPON_COMBATKNIFE:
			if (pr->obj->hidden & 0x80) {
				return 0;
			}
			break;
		case WEAPON_PROXIMITYMINE: {
			// timer holds 0xff01 as -255 in 16 signed bits; the cast brings it back to 0xff01 so
			// that the comparison can match.
			if ((u16)fr.proxyendtimer == 0xff01) {
				return 0;
			}
			// With mines still on the ground, the wait starts only once the player has none left:
			// 300 ticks, or five seconds, counted down by the frame's length.
			if (fr.proxyendtimer == 0) {
				inventory_ammo *ammo = weaponGetAmmoByFunction(WEAPON_PROXIMITYMINE, 0);
				s32 left = (ammo ? bgunGetReservedAmmoCount(ammo->type) : 0) + (p ? p->hands[0].loadedammo[0] : 0);
				if (left == 0) {
					fr.proxyendtimer = 300;
				}
				return 0;
			}
			fr.proxyendtimer = (s16)(fr.proxyendtimer - g_Vars.lvupdate60);
			if (fr.proxyendtimer > 0) {
				return 0;
			}
			for (prop *mine : g_Proxies) {
				if (mine && mine->weapon) {
					mine->weapon->timer240 = 0;
				}
			}
			fr.proxyendtimer = (s16)0xff01;
			return 1;
		}
		default:
			break;
		}
	}
	return 1;
}

// The session is ended first, then judged. Reaching the goal with too low an accuracy still fails
// and saves no rating.
void frSetCompleted(void)
{
	frEndSession(0);
	if (frWasTooInaccurate()) {
		g_FrData.failreason = FR_FAIL_ACCURACY;
		g_FrData.menutype = FR_MENUTYPE_FAILED;
	} else {
		frSaveScoreIfBest(frGetWeaponIndexByWeapon(frSessionWeapon()), g_FrData.difficulty + 1);
		g_FrData.menutype = FR_MENUTYPE_COMPLETED;
	}
	g_FrData.menucountdown = 60;
}

void frSetFailReason(s32 reason)
{
	frEndSession(0);
	// Poor accuracy takes precedence over the reason passed in. A session that runs out of time at
	// 40 percent with a goal of 50 reports accuracy.
	g_FrData.failreason = (u8)(frWasTooInaccurate() ? FR_FAIL_ACCURACY : reason);
	g_FrData.menutype = FR_MENUTYPE_FAILED;
	g_FrData.menucountdown = 60;
}

// The goal is tested before the limits, so a last round that also reaches the goal counts as a
// pass. Returns 1 when the session has just ended, which tells frTick to skip the movement pass.
s32 frCheckGoals(void)
{
	const frdata &fr = g_FrData;
	s32 done;
	// With a target goal set, a score goal is an extra condition. Without one, the score alone
	// decides, and a goalscore of 0 then cannot complete the session.
	if (fr.goaltargets != 255) {
		done = fr.targetsdestroyed >= fr.goaltargets && (fr.goalscore == 0 || fr.score >= fr.goalscore);
	} else {
		done = fr.goalscore != 0 && fr.score >= fr.goalscore;
	}
	if (done) {
		frSetCompleted();
		return 1;
	}
	// Reached only with the goal unmet, so no targets are left to meet it with.
	if (fr.targetsdestroyed >= fr.numtargets) {
		frSetFailReason(FR_FAIL_TARGETS);
		return 1;
	}
	if (frIsAmmoWasted()) {
		frSetFailReason(FR_FAIL_AMMO);
		return 1;
	}
	// The limit is in seconds and the clock in 60ths: the default of 200 runs out at 12000.
	if (fr.timelimit != 255 && fr.timetaken >= fr.timelimit * 60) {
		frSetFailReason(FR_FAIL_TIME);
		return 1;
	}
	return 0;
}

// [SECTION] frame

namespace {

// Gives back fired rounds. With extra at 10 and 3 shots since the last top-up, the reserve grows
// by 3 and extra falls to 7. At -1 the reserve is filled to capacity less one clip, and at 0
// nothing is added. extra is a reference, so the remaining stock is kept in the session.
void frTopUp(s32 ammotype, s16 &extra, s32 fullcapacity, s32 clip)
{
	frdata &fr = g_FrData;
	if (extra > 0) {
		bgunSetAmmoQuantity(ammotype, bgunGetReservedAmmoCount(ammotype) + fr.numshotssincetopup);
		extra = (s16)(extra - fr.numshotssincetopup < 0 ? 0 : extra - fr.numshotssincetopup);
	} else if (extra == -1) {
		bgunSetAmmoQuantity(ammotype, fullcapacity - clip);
	}
}

} // namespace

void frTick(void)
{
	frdata &fr = g_FrData;
	player *p = frPlayer();
	if (!p) {
		return;
	}
	s32 weapon = frSessionWeapon();

	if (g_FrIsValidWeapon && !p->gunctrl.throwing && invHasSingleWeaponIncAllGuns(weapon)) {
		bgunEquipWeapon(weapon);
	}

	// A result is waiting to be shown, so the rest of the frame's session work is skipped.
	if (fr.menucountdown != 0) {
		s32 left = fr.menucountdown - g_Vars.lvupdate60;
		// Holds the countdown at 1 until the first hand is unarmed, so the result dialog does not
		// open while a weapon is still held.
		if (left <= 0 && (fr.menutype == FR_MENUTYPE_FAILED || fr.menutype == FR_MENUTYPE_COMPLETED)
			&& p->hands[0].gset.weaponnum != WEAPON_UNARMED) {
			left = 1;
		}
		if (left > 0) {
			fr.menucountdown = (s8)left;
			return;
		}
		fr.menucountdown = 0;
		for (frtarget &t : fr.targets) {
			if (t.prop) {
				psStopSound(t.prop, PSTYPE_ANY, 0xffff);
			}
		}
		if (fr.menutype == FR_MENUTYPE_FAILED) {
			frPlay(kSfxTrainingFail);
			func0f0f85e0(&g_FrFailedMenuDialog, MENUROOT_TRAINING);
		} else if (fr.menutype == FR_MENUTYPE_COMPLETED) {
			frPlay(kSfxTrainingComplete);
			func0f0f85e0(&g_FrCompletedMenuDialog, MENUROOT_TRAINING);
			// Only a completed session is saved here, as a failed one changes no rating.
			endscreenSaveAgent("TRAINING");
		}
		return;
	}

	// Leaving the range room abandons the session and hides the targets. frEndSession clears
	// g_FrIsValidWeapon, so this runs once and not on each frame outside.
	if (!p->prop || p->prop->rooms[0] != FR_ROOM) {
		if (g_FrIsValidWeapon) {
			frSilenceTravellingTargets();
			p->training = 0;
			frEndSession(1);
			chrUnsetStageFlag(nullptr, 0x1);
		}
		return;
	}
	if (!g_FrIsValidWeapon) {
		return;
	}
	if (p->isdead) {
		frEndSession(0);
	}
	// No game time has passed, so the clock, scripts and targets stand still and the moving
	// targets' sounds are stopped.
	if (g_Vars.lvupdate240 == 0) {
		frSilenceTravellingTargets();
		return;
	}
	p->training = 1;
	frExecuteHelpScript();

	if (fr.numshotssincetopup != 0) {
		inventory_ammo *ammo = weaponGetAmmoByFunction(weapon, 0);
		if (ammo) {
			frTopUp(ammo->type, fr.ammoextra, bgunGetCapacityByAmmotype(ammo->type), ammo->clipsize);
		}
		if (weapon == WEAPON_VUDAVARIRUD) {
			frTopUp(kAmmoTypeGrenade, fr.sdgrenadeextra, bgunGetCapacityByAmmotype(kAmmoTypeGrenade), 0);
		}
		// Cleared after both top-ups, as the VUDAVARIRUD's two ammunition types work from the same
		// shot count.
		fr.numshotssincetopup = 0;
	}

	fr.timetaken += g_Vars.lvupdate60;
	if (fr.timetaken < 0) {
		// A shot during the lead-in starts the clock at 0 at once. donealarm is set so that the
		// alarm does not sound afterwards.
		if (fr.numshots != 0) {
			frInitLighting();
			fr.timetaken = 0;
			fr.donealarm = 1;
		} else {
			// From -240, the lights change after 16 ticks (-224) and the alarm sounds after 61
			// (-179), about one second in. The return below keeps goals and targets idle until the
			// clock reaches 0.
			if (!fr.donealarm && fr.timetaken >= -179) {
				frPlay(kSfxFrAlarm);
				fr.donealarm = 1;
			}
			if (fr.timetaken >= -224) {
				frInitLighting();
			}
			return;
		}
	}

	// Damage comes first so that targets destroyed this frame count in the goal check; targets
	// move only if the session goes on.
	frTargetsDamagePass();
	if (!frCheckGoals()) {
		frTargetsMovementPass();
	}
}

}
