/*
 * "setup.fields.json": one row per exported field of each setup record,
 * naming the record, the dotted field, a value type and the value. Fields
 * come from data tables over the stage loader's own records (offsets taken
 * from the record structs, so the tables cannot drift from the layout):
 * the character record, the object base, then each type's own fields.
 *
 * Row values by type: "s32" "%d", "f32" "%.9g", "u32_hex" "0x%08x",
 * "pad_ref" a pad reference, "record_ref" the target of a relative count
 * in "ref_record_id", catalog ids in "catalog_id", weapon and head
 * references resolved through the catalog (weapons also through the
 * weapon table's fallback ids).
 */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "assetcatalog.h"
#include "game/pad.h"
#include "game/setup.h"
#include "romextract_qvarena_internal.h"
#include "../scenario/scenario_source_setup.h"
#include "weapondata.h"

extern "C" {

/* Each runtime weapon number's catalog id, when the catalog has none for it. */
const s32 g_WeaponDataCount = 86;
// The position is the runtime weapon number, so the order is the data: an entry added or removed
// in the middle renames the weapons after it. The names with a slot suffix show the rule, with
// "base:keycard" at 61 followed by "base:keycard_slot62" at 62. The last entry is 85, matching the
// count of 86 that the lookup below tests against.
const char *const g_WeaponDataCatalogIds[WEAPONDATA_SLOT_COUNT] = {
	"base:nothing", "base:unarmed", "base:raduvu2", "base:raduvu2_silencer", "base:raduvu2_scope",
	"base:dorave", "base:veravo", "base:phoenix", "base:ro357", "base:ro357lx", "base:voz150", "base:cyclone",
	"base:vuzivero", "base:rcp120", "base:laptopgun", "base:dragon", "base:k7avenger", "base:ar34",
	"base:vudavarirud", "base:shotgun", "base:reaper", "base:sniperrifle", "base:vazadiro", "base:devastator",
	"base:rocketlauncher", "base:slayer", "base:combatknife", "base:crossbow", "base:tranquilizer",
	"base:laser", "base:grenade", "base:nbomb", "base:timedmine", "base:proximitymine", "base:remotemine",
	"base:combatboost", "base:psychosisgun", "base:nightvision", "base:camspy", "base:xrayscanner",
	"base:irscanner", "base:cloakingdevice", "base:horizonscanner", "base:tester", "base:rocketlauncher_34",
	"base:ecmmine", "base:datauplink", "base:rtracker", "base:presidentscanner", "base:doordecoder",
	"base:autosurgeon", "base:explosives", "base:zozevobomb", "base:commsrider", "base:tracerbug",
	"base:targetamplifier", "base:disguise40", "base:disguise41", "base:flightplans", "base:researchtape",
	"base:backupdisk", "base:keycard", "base:keycard_slot62", "base:keycard_slot63", "base:keycard_slot64",
	"base:keycard_slot65", "base:keycard_slot66", "base:keycard_slot67", "base:keycard_slot68", "base:suitcase",
	"base:briefcase", "base:shieldtechitem", "base:necklace", "base:hammer", "base:hammer_slot74",
	"base:rocket", "base:homingrocket", "base:grenaderound", "base:bolt", "base:briefcase2",
	"base:rocket_slot80", "base:choppergun", "base:watchlaser", "base:hammer_slot83", "base:hammer_slot84",
	"base:suicidepill",
};

} // extern "C"

using namespace qvarena;

namespace {

// A kind fixes the width and sign with which the raw bytes are read, and the row type they are
// written as. Nothing ties it to the C type of the struct member, so a member whose type changes
// needs its kind changed by hand. A new kind also needs a case in s_appendOne, or the rows that
// use it fail with -1.
enum FieldKind : u8 {
	F_S8, F_U8, F_S16, F_U16, F_S32, F_F32, F_HEX, F_HEX_U8, F_PAD16, F_PADU16, F_PAD32, F_REL16, F_REL32, F_REL32LOW,
	// F_COORD, F_SCREEN and F_HOVER each write several rows from one table entry: 3, 37 and 17,
	// with the entry's name as the prefix.
	F_COORD, F_WEAPON_U8, F_WEAPON_S8, F_WEAPON_S32, F_MODEL_S16, F_MODEL_U16, F_BOOL32, F_SCREEN, F_HOVER,
};

// One table entry, turned into one or more rows by s_appendDefs. With count and matrix both 0 the
// name is printed as plain text; otherwise it is used as a format string, so its number of %u must
// match: one for a count, two for a matrix.
struct FieldDef {
	const char *name; // may hold one or two %u for repeated fields
	FieldKind kind;
	// Counted from the start of the whole record, object base included, not from the start of the
	// type's own part.
	u32 offset;
	u8 count;   // rows (0 counts as 1)
	u8 stride;  // bytes between repeats
	u8 matrix;  // 1: count 9 as [row][column]
};

// A single field. The zero stride has no effect here, since the one repeat is number 0.
#define FD(name, kind, type, field) { name, kind, (u32)offsetof(type, field), 0, 0, 0 }
// A run of n equal elements, starting at the member itself. The stride is the element size in
// bytes: 1 for the colour bytes, 4 for floats. With n 4 and stride 1 the rows read offset +0 to +3
// and are named [0] to [3].
#define FA(name, kind, type, field, n, stride) { name, kind, (u32)offsetof(type, field), n, stride, 0 }
// Nine floats in a row, named as a 3 by 3 matrix. Element 5 becomes [1][2] and is read 20 bytes
// after the first.
#define FM(name, type, field) { name, F_F32, (u32)offsetof(type, field), 9, 4, 1 }

// The first five entries are written before the body and head rows and the rest after them.
// s_setupAppendCommandFields cuts the table at that fixed place, so an entry added among the first
// five means changing the 5 there as well.
const FieldDef kCharacter[] = {
	FD("character.index", F_S16, packedchr, chrindex), FD("character.kind", F_S8, packedchr, typenum),
	FD("character.spawn_flags", F_HEX, packedchr, spawnflags), FD("character.slot", F_S16, packedchr, chrnum),
	FD("character.pad", F_PADU16, packedchr, padnum),
	// body and head rows come from their own references (below)
	FD("character.ai_list", F_U16, packedchr, ailistnum), FD("character.pad_preset", F_U16, packedchr, padpreset),
	FD("character.character_preset", F_U16, packedchr, chrpreset),
	FD("character.hearing_scale", F_U16, packedchr, hearscale),
	FD("character.view_distance", F_U16, packedchr, viewdist), FD("character.flags", F_HEX, packedchr, flags),
	FD("character.flags2", F_HEX, packedchr, flags2), FD("character.team", F_U8, packedchr, team),
	FD("character.squadron", F_U8, packedchr, squadron), FD("character.chair", F_S16, packedchr, chair),
	FD("character.conversation_talk", F_HEX, packedchr, convtalk), FD("character.attitude", F_U8, packedchr, tude),
	FD("character.natural_animation", F_U8, packedchr, naturalanim),
	FD("character.visible_yaw_angle", F_U8, packedchr, yvisang),
	FD("character.team_scan_distance", F_U8, packedchr, teamscandist),
};

// These rows come before the type's own rows, for the types that s_setupObjTypeHasDefaultBase
// accepts. The 14-odd entries expand to 29 rows, because the rotation gives nine and each colour
// gives four.
const FieldDef kBase[] = {
	FD("base.extra_scale", F_U16, defaultobj, extrascale), FD("base.hidden2", F_U8, defaultobj, hidden2),
	FD("base.model", F_MODEL_S16, defaultobj, modelnum), FD("base.pad", F_PAD16, defaultobj, pad),
	FD("base.flags", F_HEX, defaultobj, flags), FD("base.flags2", F_HEX, defaultobj, flags2),
	FD("base.flags3", F_HEX, defaultobj, flags3), FM("base.rotation[%u][%u]", defaultobj, realrot),
	FD("base.hidden", F_HEX, defaultobj, hidden), FD("base.damage", F_S16, defaultobj, damage),
	FD("base.max_damage", F_S16, defaultobj, maxdamage), FA("base.shade_color[%u]", F_U8, defaultobj, shadecol, 4, 1),
	FA("base.next_color[%u]", F_U8, defaultobj, nextcol, 4, 1), FD("base.floor_color", F_U16, defaultobj, floorcol),
	FD("base.geo_count", F_S8, defaultobj, geocount),
};

// Offsets are taken in doorobj, so this table goes with the full door record. The start position
// expands to .x, .y and .z rows and the matrix to nine rows.
const FieldDef kDoor[] = {
	FD("door.maxfrac", F_F32, doorobj, maxfrac), FD("door.perimfrac", F_F32, doorobj, perimfrac),
	FD("door.accel", F_F32, doorobj, accel), FD("door.decel", F_F32, doorobj, decel),
	FD("door.maxspeed", F_F32, doorobj, maxspeed), FD("door.doorflags", F_U16, doorobj, doorflags),
	FD("door.doortype", F_U16, doorobj, doortype), FD("door.key_flags", F_HEX, doorobj, keyflags),
	FD("door.autoclosetime", F_S32, doorobj, autoclosetime), FD("door.frac", F_F32, doorobj, frac),
	FD("door.fracspeed", F_F32, doorobj, fracspeed), FD("door.mode", F_S8, doorobj, mode),
	FD("door.glasshits", F_S8, doorobj, glasshits), FD("door.fadealpha", F_S16, doorobj, fadealpha),
	FD("door.xludist", F_S16, doorobj, xludist), FD("door.opadist", F_S16, doorobj, opadist),
	FD("door.start_position", F_COORD, doorobj, startpos), FM("door.matrix[%u][%u]", doorobj, mtx98),
	FD("door.lastopen60", F_S32, doorobj, lastopen60), FD("door.portalnum", F_S16, doorobj, portalnum),
	FD("door.soundtype", F_S8, doorobj, soundtype), FD("door.fadetime60", F_S8, doorobj, fadetime60),
	FD("door.lastcalc60", F_S32, doorobj, lastcalc60), FD("door.laserfade", F_U8, doorobj, laserfade),
	FA("door.shade_info_player1[%u]", F_U8, doorobj, shadeinfo1, 4, 1),
	FA("door.shade_info_player2[%u]", F_U8, doorobj, shadeinfo2, 4, 1), FD("door.actual1", F_U8, doorobj, actual1),
	FD("door.actual2", F_U8, doorobj, actual2), FD("door.extra1", F_U8, doorobj, extra1),
	FD("door.extra2", F_U8, doorobj, extra2),
};

const FieldDef kDoorScale[] = { FD("door_scale.scale", F_S32, doorscaleobj, scale) };
const FieldDef kKey[] = { FD("key.flags", F_HEX, keyobj, keyflags) };
const FieldDef kCctv[] = {
	FD("cctv.look_at_pad", F_PAD16, cctvobj, lookatpadnum), FD("cctv.to_left", F_S16, cctvobj, toleft),
	FD("cctv.y_zero", F_F32, cctvobj, yzero), FD("cctv.y_rot", F_F32, cctvobj, yrot),
	FD("cctv.y_left", F_F32, cctvobj, yleft), FD("cctv.y_right", F_F32, cctvobj, yright),
	FD("cctv.y_speed", F_F32, cctvobj, yspeed), FD("cctv.y_max_speed", F_F32, cctvobj, ymaxspeed),
	FD("cctv.see_varek_time60", F_S32, cctvobj, seevarektime60), FD("cctv.max_distance", F_F32, cctvobj, maxdist),
	FD("cctv.x_zero", F_F32, cctvobj, xzero),
};
const FieldDef kAmmoCrate[] = { FD("ammo_crate.ammo_kind", F_S32, ammocrateobj, ammotype) };
// The first four entries are addressed as the bytes directly after the object base, +0 to +3, so
// they depend on that layout and not on member names. The main weapon byte is read unsigned and
// the dual one signed: 0xff is 255 in the first and -1 in the second, which s_setupFieldWeaponRef
// treats differently.
const FieldDef kPickup[] = {
	{ "pickup.weapon", F_WEAPON_U8, (u32)sizeof(defaultobj), 0, 0, 0 },
	{ "pickup.unknown_5d", F_S8, (u32)sizeof(defaultobj) + 1, 0, 0, 0 },
	{ "pickup.unknown_5e", F_S8, (u32)sizeof(defaultobj) + 2, 0, 0, 0 },
	{ "pickup.fire_mode", F_U8, (u32)sizeof(defaultobj) + 3, 0, 0, 0 },
	FD("pickup.fadeout_timer60", F_S8, weaponobj, fadeouttimer60),
	FD("pickup.dual_weapon", F_WEAPON_S8, weaponobj, dualweaponnum),
	FD("pickup.team_or_timer240", F_S16, weaponobj, timer240),
};
// The screen entry expands to 37 rows named "monitor.screen." plus the part. The owner is a count
// of records relative to this one, not an absolute index.
const FieldDef kSingleMonitor[] = {
	FD("monitor.screen", F_SCREEN, singlemonitorobj, screen),
	FD("monitor.owner", F_REL16, singlemonitorobj, owneroffset),
	FD("monitor.owner_part", F_S8, singlemonitorobj, ownerpart), FD("monitor.image", F_U8, singlemonitorobj, imagenum),
};
const FieldDef kAutogun[] = {
	FD("autogun.target_pad", F_PAD16, autogunobj, targetpad), FD("autogun.firing", F_S8, autogunobj, firing),
	FD("autogun.fire_count", F_U8, autogunobj, firecount), FD("autogun.y_zero", F_F32, autogunobj, yzero),
	FD("autogun.y_max_left", F_F32, autogunobj, ymaxleft), FD("autogun.y_max_right", F_F32, autogunobj, ymaxright),
	FD("autogun.y_rot", F_F32, autogunobj, yrot), FD("autogun.y_speed", F_F32, autogunobj, yspeed),
	FD("autogun.x_zero", F_F32, autogunobj, xzero), FD("autogun.x_rot", F_F32, autogunobj, xrot),
	FD("autogun.x_speed", F_F32, autogunobj, xspeed), FD("autogun.max_speed", F_F32, autogunobj, maxspeed),
	FD("autogun.aim_distance", F_F32, autogunobj, aimdist),
	FD("autogun.barrel_speed", F_F32, autogunobj, barrelspeed),
	FD("autogun.barrel_rot", F_F32, autogunobj, barrelrot),
	FD("autogun.last_see_varek60", F_S32, autogunobj, lastseevarek60),
	FD("autogun.last_aim_varek60", F_S32, autogunobj, lastaimvarek60),
	FD("autogun.allow_sound_frame", F_S32, autogunobj, allowsoundframe),
	FD("autogun.shot_varek_sum", F_F32, autogunobj, shotvareksum),
	FD("autogun.target_team", F_U8, autogunobj, targetteam),
	FD("autogun.ammo_quantity", F_U8, autogunobj, ammoquantity),
	FD("autogun.next_character_test", F_S16, autogunobj, nextchrtest),
};
const FieldDef kLinkedGuns[] = {
	FD("linked_guns.weapon_1", F_REL16, linkgunsobj, offset1), FD("linked_guns.weapon_2", F_REL16, linkgunsobj, offset2),
};
const FieldDef kGrenadeProb[] = {
	FD("grenade_probability.character", F_S16, grenadeprobobj, chrnum),
	FD("grenade_probability.percent", F_U16, grenadeprobobj, probability),
};
// Door and lift are read as signed 32-bit record counts from this record's own position: a 3
// stored in record 40 refers to record 43. The stop is a plain number.
const FieldDef kLiftDoor[] = {
	FD("lift_door_link.door", F_REL32LOW, linkliftdoorobj, door),
	FD("lift_door_link.lift", F_REL32LOW, linkliftdoorobj, lift),
	FD("lift_door_link.stop", F_S32, linkliftdoorobj, stopnum),
};
const FieldDef kShield[] = {
	FD("shield.initial_amount", F_F32, shieldobj, initialamount), FD("shield.amount", F_F32, shieldobj, amount),
	FD("shield.unknown_64", F_HEX, shieldobj, unk64),
};
const FieldDef kTag[] = { FD("tag.id", F_U16, tag, tagnum), FD("tag.target", F_REL16, tag, cmdoffset) };
// The difficulty mask is one byte but goes out in the same eight-digit form as the full words, so
// 0x07 is written as "0x00000007".
const FieldDef kObjective[] = {
	FD("objective.index", F_S32, objective, index), FD("objective.text_token", F_HEX, objective, text),
	FD("objective.flags", F_U8, objective, flags), FD("objective.difficulty_mask", F_HEX_U8, objective, difficulties),
};
const FieldDef kBriefing[] = {
	FD("briefing.kind", F_S32, briefingobj, type), FD("briefing.text_token", F_HEX, briefingobj, text),
};
const FieldDef kRename[] = {
	FD("rename_object.target", F_REL32, textoverride, objoffset),
	FD("rename_object.weapon", F_WEAPON_S32, textoverride, weapon),
	FD("rename_object.obtain_text", F_HEX, textoverride, obtaintext),
	FD("rename_object.owner_text", F_HEX, textoverride, ownertext),
	FD("rename_object.inventory_text", F_HEX, textoverride, inventorytext),
	FD("rename_object.inventory2_text", F_HEX, textoverride, inventory2text),
	FD("rename_object.pickup_text", F_HEX, textoverride, pickuptext),
};
const FieldDef kPadlocked[] = {
	FD("padlocked_door.door", F_REL32LOW, padlockeddoorobj, door),
	FD("padlocked_door.lock", F_REL32LOW, padlockeddoorobj, lock),
};
const FieldDef kTruck[] = {
	FD("vehicle.ai_offset", F_U16, truckobj, aioffset), FD("vehicle.ai_return_list", F_S16, truckobj, aireturnlist),
	FD("vehicle.speed", F_F32, truckobj, speed), FD("vehicle.wheel_x_rot", F_F32, truckobj, wheelxrot),
	FD("vehicle.wheel_y_rot", F_F32, truckobj, wheelyrot), FD("vehicle.speed_aim", F_F32, truckobj, speedaim),
	FD("vehicle.speed_time60", F_F32, truckobj, speedtime60), FD("vehicle.turn_rot60", F_F32, truckobj, turnrot60),
	FD("vehicle.rot_y", F_F32, truckobj, roty), FD("vehicle.next_step", F_S32, truckobj, nextstep),
};
// Rows that mean the same as a truck's carry the same "vehicle." names, even where the member is
// named differently: yrot here and roty in the truck both become "vehicle.rot_y".
const FieldDef kHeli[] = {
	FD("vehicle.ai_offset", F_U16, heliobj, aioffset), FD("vehicle.ai_return_list", F_S16, heliobj, aireturnlist),
	FD("vehicle.rotor_y_rot", F_F32, heliobj, rotoryrot), FD("vehicle.rotor_y_speed", F_F32, heliobj, rotoryspeed),
	FD("vehicle.rotor_y_speed_aim", F_F32, heliobj, rotoryspeedaim),
	FD("vehicle.rotor_y_speed_time", F_F32, heliobj, rotoryspeedtime), FD("vehicle.speed", F_F32, heliobj, speed),
	FD("vehicle.speed_aim", F_F32, heliobj, speedaim), FD("vehicle.speed_time60", F_F32, heliobj, speedtime60),
	FD("vehicle.rot_y", F_F32, heliobj, yrot), FD("vehicle.next_step", F_S32, heliobj, nextstep),
};
const FieldDef kGlass[] = { FD("glass.portal", F_S16, glassobj, portalnum) };
const FieldDef kSafeItem[] = {
	FD("safe_item.item", F_REL32LOW, safeitemobj, item), FD("safe_item.safe", F_REL32LOW, safeitemobj, safe),
	FD("safe_item.door", F_REL32LOW, safeitemobj, door),
};
const FieldDef kCameraPos[] = {
	FD("camera_position.x", F_F32, cameraposobj, x), FD("camera_position.y", F_F32, cameraposobj, y),
	FD("camera_position.z", F_F32, cameraposobj, z), FD("camera_position.theta", F_F32, cameraposobj, theta),
	FD("camera_position.vertical_angle", F_F32, cameraposobj, verta),
	FD("camera_position.pad", F_PAD32, cameraposobj, pad),
};
const FieldDef kTintedGlass[] = {
	FD("tinted_glass.xlu_distance", F_S16, tintedglassobj, xludist),
	FD("tinted_glass.opa_distance", F_S16, tintedglassobj, opadist),
	FD("tinted_glass.opacity", F_S16, tintedglassobj, opacity),
	FD("tinted_glass.portal", F_S16, tintedglassobj, portalnum),
	FD("tinted_glass.unknown_64", F_F32, tintedglassobj, unk64),
};
const FieldDef kConditional[] = {
	FD("conditional_scenery.trigger", F_REL32LOW, linksceneryobj, trigger),
	FD("conditional_scenery.unexploded", F_REL32LOW, linksceneryobj, unexp),
	FD("conditional_scenery.exploded", F_REL32LOW, linksceneryobj, exp),
};
const FieldDef kBlockedPath[] = {
	FD("blocked_path.blocker", F_REL32LOW, blockedpathobj, blocker),
	FD("blocked_path.waypoint_1", F_S16, blockedpathobj, waypoint1),
	FD("blocked_path.waypoint_2", F_S16, blockedpathobj, waypoint2),
};
// The bike's hover block uses the same "hover" prefix as kHoverProp, so both types give the same
// 17 row names for it. The two-element arrays are floats 4 bytes apart.
const FieldDef kHoverbike[] = {
	FD("hover", F_HOVER, hoverbikeobj, hov), FA("hoverbike.speed[%u]", F_F32, hoverbikeobj, speed, 2, 4),
	FA("hoverbike.previous_position[%u]", F_F32, hoverbikeobj, prevpos, 2, 4),
	FD("hoverbike.ex_real", F_F32, hoverbikeobj, exreal), FD("hoverbike.ez_real", F_F32, hoverbikeobj, ezreal),
	FD("hoverbike.ez_real2", F_F32, hoverbikeobj, ezreal2), FD("hoverbike.lean_speed", F_F32, hoverbikeobj, leanspeed),
	FD("hoverbike.lean_diff", F_F32, hoverbikeobj, leandiff),
	FD("hoverbike.max_speed_time240", F_S32, hoverbikeobj, maxspeedtime240),
	FA("hoverbike.relative[%u]", F_F32, hoverbikeobj, rels, 2, 4),
	FA("hoverbike.absolute_speed[%u]", F_F32, hoverbikeobj, speedabs, 2, 4),
	FA("hoverbike.relative_speed[%u]", F_F32, hoverbikeobj, speedrel, 2, 4),
};
const FieldDef kHoverProp[] = { FD("hover", F_HOVER, hoverpropobj, hov) };
const FieldDef kFan[] = {
	FD("fan.y_rot", F_F32, fanobj, yrot), FD("fan.previous_y_rot", F_F32, fanobj, yrotprev),
	FD("fan.y_max_speed", F_F32, fanobj, ymaxspeed), FD("fan.y_speed", F_F32, fanobj, yspeed),
	FD("fan.y_accel", F_F32, fanobj, yaccel), FD("fan.on", F_S8, fanobj, on),
};
// The twelve rows that the hovercar and the chopper have in common. The struct is a parameter so
// that each offset is taken from the type in hand; T must have all twelve members under these
// names.
#define VEHICLE(T)                                                                                                   \
	FD("vehicle.ai_offset", F_U16, T, aioffset), FD("vehicle.ai_return_list", F_S16, T, aireturnlist),              \
			FD("vehicle.speed", F_F32, T, speed), FD("vehicle.speed_aim", F_F32, T, speedaim),                      \
			FD("vehicle.speed_time60", F_F32, T, speedtime60), FD("vehicle.turn_y_speed60", F_F32, T, turnyspeed60), \
			FD("vehicle.turn_x_speed60", F_F32, T, turnxspeed60), FD("vehicle.turn_rot60", F_F32, T, turnrot60),    \
			FD("vehicle.rot_y", F_F32, T, roty), FD("vehicle.rot_x", F_F32, T, rotx),                              \
			FD("vehicle.rot_z", F_F32, T, rotz), FD("vehicle.next_step", F_S32, T, nextstep)
const FieldDef kHovercar[] = {
	VEHICLE(hovercarobj), FD("vehicle.status", F_S16, hovercarobj, status), FD("vehicle.dead", F_S16, hovercarobj, dead),
	FD("vehicle.dead_timer60", F_S16, hovercarobj, deadtimer60),
	FD("vehicle.sparks_timer60", F_S16, hovercarobj, sparkstimer60),
};
// Target visibility and the dead flag are reduced to 0 or 1, whereas the hovercar's dead field is
// written as the signed 16-bit number it holds.
const FieldDef kChopper[] = {
	VEHICLE(chopperobj), FD("chopper.weapons_armed", F_S16, chopperobj, weaponsarmed),
	FD("chopper.on_target", F_S16, chopperobj, ontarget), FD("chopper.target", F_S16, chopperobj, target),
	FD("chopper.attack_mode", F_U8, chopperobj, attackmode), FD("chopper.clockwise", F_U8, chopperobj, cw),
	FD("chopper.vx", F_F32, chopperobj, vx), FD("chopper.vy", F_F32, chopperobj, vy),
	FD("chopper.vz", F_F32, chopperobj, vz), FD("chopper.power", F_F32, chopperobj, power),
	FD("chopper.origin_target_x", F_F32, chopperobj, otx), FD("chopper.origin_target_y", F_F32, chopperobj, oty),
	FD("chopper.origin_target_z", F_F32, chopperobj, otz), FD("chopper.bob", F_F32, chopperobj, bob),
	FD("chopper.bob_strength", F_F32, chopperobj, bobstrength),
	FD("chopper.target_visible", F_BOOL32, chopperobj, targetvisible),
	FD("chopper.timer60", F_S32, chopperobj, timer60), FD("chopper.patrol_timer60", F_S32, chopperobj, patroltimer60),
	FD("chopper.gun_turn_y_speed60", F_F32, chopperobj, gunturnyspeed60),
	FD("chopper.gun_turn_x_speed60", F_F32, chopperobj, gunturnxspeed60),
	FD("chopper.gun_rot_y", F_F32, chopperobj, gunroty), FD("chopper.gun_rot_x", F_F32, chopperobj, gunrotx),
	FD("chopper.barrel_rot_speed", F_F32, chopperobj, barrelrotspeed),
	FD("chopper.barrel_rot", F_F32, chopperobj, barrelrot), FD("chopper.dead", F_BOOL32, chopperobj, dead),
};
const FieldDef kPadEffect[] = {
	FD("pad_effect.effect", F_S32, padeffectobj, effect), FD("pad_effect.pad", F_PAD32, padeffectobj, pad),
};
// The position is read as three consecutive floats beginning at startx, so the y and z members
// must follow it directly.
const FieldDef kEscaStep[] = {
	FD("escalator_step.frame", F_S32, escastepobj, frame),
	{ "escalator_step.previous_position", F_COORD, (u32)offsetof(escastepobj, startx), 0, 0, 0 },
};

// Ties a record type number to the table of its own fields.
struct TypeFields {
	u8 type;
	const FieldDef *defs;
	u32 count;
};

// Takes the length from the array itself, so the argument must be a real array and not a pointer
// to one.
#define TF(t, a) { t, a, (u32)(sizeof(a) / sizeof(a[0])) }
// Searched from the top by s_ownFields, which stops at the first match. The two pickup types, 8
// and 58, share one table. A type that has its own case in that function's switch returns before
// the search, so an entry for it here would have no effect.
const TypeFields kOwn[] = {
	TF(1, kDoor), TF(2, kDoorScale), TF(4, kKey), TF(6, kCctv), TF(7, kAmmoCrate), TF(8, kPickup), TF(58, kPickup),
	TF(10, kSingleMonitor), TF(13, kAutogun), TF(14, kLinkedGuns), TF(18, kGrenadeProb), TF(19, kLiftDoor),
	TF(21, kShield), TF(22, kTag), TF(23, kObjective), TF(35, kBriefing), TF(37, kRename), TF(38, kPadlocked),
	TF(39, kTruck), TF(40, kHeli), TF(42, kGlass), TF(44, kSafeItem), TF(46, kCameraPos), TF(47, kTintedGlass),
	TF(49, kConditional), TF(50, kBlockedPath), TF(51, kHoverbike), TF(53, kHoverProp), TF(54, kFan),
	TF(55, kHovercar), TF(57, kChopper), TF(56, kPadEffect), TF(59, kEscaStep),
};

// [SECTION] rows

struct Ctx {
	// Every row for the record is appended here; the text belongs to the caller.
	qvscenario_textbuf_t *buf;
	const char *id;
	const char *kind;
	// Start of the record's bytes. No length travels with it, so each offset in the tables must
	// lie inside the record type it is used for.
	const u8 *rec;
	// The record's place in the setup list, which is the starting point for relative counts.
	s32 index;
	s32 count;
	// Used to find the record behind a tag number; see s_tagRef.
	const qvscenario_tag_target_t *targets;
	s32 targetCount;
};

// Every row passes through here. It returns 0 on success and -1 when an append fails. A row has
// the same seven keys whatever its type, and parts that do not apply are passed as empty strings.
// The strings are copied into the buffer before it returns, so callers may pass their local
// scratch arrays.
s32 s_setupFieldAppend(const Ctx &c, const char *field, const char *type, const char *value, const char *catalog,
		const char *ref)
{
	qvscenario_textbuf_t *b = c.buf;
	size_t n = b->len;
	// Finds the last character that is not white space without removing anything. The cast is
	// needed because isspace is undefined for negative char values, which bytes of 0x80 and up can
	// be.
	while (n > 0 && isspace((unsigned char)b->data[n - 1])) {
		n--;
	}
	// A closing brace means an earlier object comes before this one, so a separator is due. After
	// an opening "[" and a line break none is written, so the first row needs no special call.
	if (n > 0 && b->data[n - 1] == '}' && s_textbufAppend(b, ",\n") != 0) {
		return -1;
	}
	// The key names and their order appear three times: here, in the fixed pieces and in the
	// format string. They must change together, or rows would differ in shape depending on whether
	// their text needs escaping. The record id is written separately in the escaping path.
	const char *keys[] = { "kind", "field", "type", "value", "catalog_id", "ref_record_id" };
	const char *values[] = { c.kind, field, type, value, catalog, ref };
	if (jsonPlain(c.id) && jsonPlain(c.kind) && jsonPlain(field) && jsonPlain(type) && jsonPlain(value) &&
			jsonPlain(catalog) && jsonPlain(ref)) {
		// Nothing to escape (the usual row, tens of thousands in a stage): the row is put together in place and
		// appended whole, as the formatted append below would write it.
		static const char *const kPieces[] = { "    {\n      \"record_id\": \"", "\",\n      \"kind\": \"",
			"\",\n      \"field\": \"", "\",\n      \"type\": \"", "\",\n      \"value\": \"",
			"\",\n      \"catalog_id\": \"", "\",\n      \"ref_record_id\": \"", "\"\n    }" };
		// Seven values fit between eight pieces, so the last piece, which closes the row, is
		// paired with an empty string in the loop.
		const char *const parts[] = { c.id, c.kind, field, type, value ? value : "", catalog ? catalog : "",
			ref ? ref : "" };
		// Nothing reaches the text buffer until the whole row has been put together, so a row too
		// long for this array can still take the formatted path below without leaving a part
		// behind.
		char row[1024];
		size_t len = 0;
		bool fits = c.id && c.kind && field && type; // a missing one is printf's to write
		for (int i = 0; i < 8 && fits; i++) {
			for (const char *t : { kPieces[i], i < 7 ? parts[i] : "" }) {
				const size_t k = strlen(t);
				// Filling the array to its last byte is allowed, because the row is appended by
				// length and needs no terminator.
				fits = len + k <= sizeof row;
				if (!fits) {
					break;
				}
				memcpy(row + len, t, k);
				len += k;
			}
		}
		if (fits) {
			return s_textbufAppendBytes(b, row, len);
		}
		// Handles rows longer than the local array and rows with a missing id, kind, field or
		// type. The fixed text here must match kPieces byte for byte.
		return s_textbufAppendf(b,
				"    {\n      \"record_id\": \"%s\",\n      \"kind\": \"%s\",\n      \"field\": \"%s\",\n      "
				"\"type\": \"%s\",\n      \"value\": \"%s\",\n      \"catalog_id\": \"%s\",\n      "
				"\"ref_record_id\": \"%s\"\n    }",
				c.id, c.kind, field, type, value ? value : "", catalog ? catalog : "", ref ? ref : "");
	}
	// At least one string needs escaping. The string writer supplies the quotes as well, which is
	// why none stand around the values here. The row is appended in several steps, so after a -1
	// the buffer may end in an unfinished row.
	if (s_textbufAppend(b, "    {\n      \"record_id\": ") != 0 || s_textbufAppendJsonString(b, c.id) != 0) {
		return -1;
	}
	for (int i = 0; i < 6; i++) {
		if (s_textbufAppendf(b, ",\n      \"%s\": ", keys[i]) != 0 || s_textbufAppendJsonString(b, values[i]) != 0) {
			return -1;
		}
	}
	return s_textbufAppend(b, "\n    }");
}

// Narrower fields come here already widened with the right sign. The longest text, "-2147483648",
// takes 12 bytes with its terminator.
s32 s_s32(const Ctx &c, const char *field, s32 v)
{
	char t[16];
	snprintf(t, sizeof t, "%d", v);
	return s_setupFieldAppend(c, field, "s32", t, "", "");
}

// Nine significant digits are enough to read back exactly the same 32-bit float: 0.1f becomes
// "0.100000001". The value is stored as a JSON string, so an infinity or a NaN does not break the
// syntax.
s32 s_f32(const Ctx &c, const char *field, f32 v)
{
	char t[40];
	snprintf(t, sizeof t, "%.9g", (double)v);
	return s_setupFieldAppend(c, field, "f32", t, "", "");
}

// The text is always "0x" and eight digits, whatever the width of the source field.
s32 s_hex(const Ctx &c, const char *field, u32 v)
{
	char t[16];
	snprintf(t, sizeof t, "0x%08x", v);
	return s_setupFieldAppend(c, field, "u32_hex", t, "", "");
}

// The caller decides the sign when it widens the value: the bytes of 0xffff arrive as -1 from a
// signed pad field and as 65535 from an unsigned one.
s32 s_pad(const Ctx &c, const char *field, s32 v)
{
	char t[32];
	return s_setupFieldAppend(c, field, "pad_ref", padRef(t, sizeof t, v), "", "");
}

// Turns a count relative to this record into a reference. In record 40 a count of -3 gives 37. In
// record 2 a count of -5 gives -3, which is replaced by -1. The value column stays empty and the
// target goes into the reference column.
s32 s_rel(const Ctx &c, const char *field, s32 rel)
{
	char t[32];
	// The offset is the file's: a sum outside 32 bits names no record rather than wrapping onto one.
	const s64 target = (s64)c.index + rel;
	// The upper limit here is the 32-bit range, not the number of records; the record count is
	// handed to recordRef together with the index.
	const s32 index = target < 0 || target > 0x7fffffff ? -1 : (s32)target;
	return s_setupFieldAppend(c, field, "record_ref", "", "", recordRef(t, sizeof t, index, c.count));
}

// Writes the tag in both forms: its number as the value and the record it stands for as the
// reference. Four digits is a minimum width, so 12 gives "tag_0012" and 70000 gives "tag_70000".
s32 s_tagRef(const Ctx &c, const char *field, u32 tagnum)
{
	char t[32], r[32];
	snprintf(t, sizeof t, "tag_%04u", tagnum);
	return s_setupFieldAppend(c, field, "tag_ref", t, "", tagTargetRef(r, sizeof r, c.targets, c.targetCount, tagnum));
}

// The catalog's answer wins and the table fills in when that is null or empty. For a number
// outside 0 to 85 the catalog's answer is returned as it is, so callers must test for both null
// and an empty string.
const char *s_setupWeaponCatalogIdByRuntime(s32 n)
{
	const char *id = catalogWeaponIdByRuntimeWeaponNum(n);
	if ((!id || !id[0]) && n >= 0 && n < g_WeaponDataCount && g_WeaponDataCatalogIds[n][0]) {
		id = g_WeaponDataCatalogIds[n];
	}
	return id;
}

// The order of the tests matters. An id comes first, then the special range, then the unresolved
// case. Weapon 0 has the table entry "base:nothing" to fall back on, so it is written as a catalog
// id; "none" is what remains for negative numbers without an id.
s32 s_setupFieldWeaponRef(const Ctx &c, const char *field, s32 n)
{
	const char *id = s_setupWeaponCatalogIdByRuntime(n);
	if (id && id[0]) {
		return s_setupFieldAppend(c, field, "weapon_catalog_id", "", id, "");
	}
	if (n > 0) {
		// Sixteen numbers stand for numbered locations instead of weapons: 240 gives
		// "mp_location_00" and 255 gives "mp_location_15". They reach this test when the catalog
		// has no id for them, since they lie past the end of the table.
		if (n >= 240 && n <= 255) {
			char t[24];
			snprintf(t, sizeof t, "mp_location_%02d", n - 240);
			return s_setupFieldAppend(c, field, "weapon_selector", t, "", "");
		}
		// An unknown weapon does not stop the export. The row is written with a type of its own,
		// and the number is not kept in it.
		return s_setupFieldAppend(c, field, "weapon_unresolved", "unmapped", "", "");
	}
	return s_setupFieldAppend(c, field, "weapon_selector", "none", "", "");
}

// Without a catalog id, three outcomes remain: -1 means a random head, a body that is complete
// counts as having its head embedded, and anything else is marked unresolved.
s32 s_setupFieldHeadRef(const Ctx &c, const char *field, s32 body, s32 head)
{
	const char *id = catalogHeadIdByHeadnum(head);
	if (id && id[0]) {
		return s_setupFieldAppend(c, field, "head_catalog_id", "", id, "");
	}
	// The -1 test comes first so that a random head is never reported as unresolved, whatever the
	// body.
	if (head != -1 && !catalogGetBodyIsComplete(body)) {
		return s_setupFieldAppend(c, field, "head_unresolved", "unmapped", "", "");
	}
	return s_setupFieldAppend(c, field, "head_selector", head == -1 ? "random" : "embedded", "", "");
}

// Reads a T at a byte offset from the record's start. Nested blocks therefore add their own base
// offset before calling.
template <typename T>
T s_at(const u8 *rec, u32 off)
{
	return readAt<T>(rec + off);
}

s32 s_appendDefs(const Ctx &c, const FieldDef *defs, u32 n, const char *prefix = nullptr);

// Writes the 37 rows of one screen block. The base is the block's offset within the record, which
// lets the single monitor and each of the four screens of a multiple monitor share this code.
s32 s_screenFields(const Ctx &c, const char *prefix, u32 base)
{
	// The names stand in memory order, because name i is read at the address of rot plus 4 * i.
	// "xmid" is number 11 and so lies 44 bytes after rot. Swapping two names would label the
	// values wrongly without any error.
	static const char *const floats[] = { "rot", "xscale", "xscalefrac", "xscaleinc", "xscaleold", "xscalenew",
		"yscale", "yscalefrac", "yscaleinc", "yscaleold", "yscalenew", "xmid", "xmidfrac", "xmidinc", "xmidold",
		"xmidnew", "ymid", "ymidfrac", "ymidinc", "ymidold", "ymidnew" };
	// The same scheme with single bytes: name i is the byte i places after red, so "green" is at
	// +3 and "alpha" at +9.
	static const char *const colours[] = { "red", "redold", "rednew", "green", "greenold", "greennew", "blue",
		"blueold", "bluenew", "alpha", "alphaold", "alphanew" };
	char f[160];
	snprintf(f, sizeof f, "%s.offset", prefix);
	if (s_s32(c, f, s_at<u16>(c.rec, base + offsetof(tvscreen, offset))) != 0) {
		return -1;
	}
	snprintf(f, sizeof f, "%s.pause60", prefix);
	if (s_s32(c, f, s_at<s16>(c.rec, base + offsetof(tvscreen, pause60))) != 0) {
		return -1;
	}
	// The bound must equal the number of names above, and the tvscreen members from rot onward
	// must stay an unbroken run of that many floats.
	for (u32 i = 0; i < 21; i++) {
		snprintf(f, sizeof f, "%s.%s", prefix, floats[i]);
		if (s_f32(c, f, s_at<f32>(c.rec, base + offsetof(tvscreen, rot) + 4 * i)) != 0) {
			return -1;
		}
	}
	for (u32 i = 0; i < 12; i++) {
		snprintf(f, sizeof f, "%s.%s", prefix, colours[i]);
		if (s_s32(c, f, c.rec[base + offsetof(tvscreen, red) + i]) != 0) {
			return -1;
		}
	}
	snprintf(f, sizeof f, "%s.colfrac", prefix);
	if (s_f32(c, f, s_at<f32>(c.rec, base + offsetof(tvscreen, colfrac))) != 0) {
		return -1;
	}
	snprintf(f, sizeof f, "%s.colinc", prefix);
	return s_f32(c, f, s_at<f32>(c.rec, base + offsetof(tvscreen, colinc)));
}

// Writes the 17 rows of a hover block at the given offset, for both the bike and the hover prop.
s32 s_hoverFields(const Ctx &c, const char *prefix, u32 base)
{
	static const char *const floats[] = { "bobycur", "bobytarget", "bobyspeed", "yrot", "bobpitchcur",
		"bobpitchtarget", "bobpitchspeed", "bobrollcur", "bobrolltarget", "bobrollspeed", "groundpitch", "y",
		"ground" };
	char f[160];
	snprintf(f, sizeof f, "%s.type", prefix);
	// Type and flags are read as the first two bytes of the block, by position and not by member
	// name.
	if (s_s32(c, f, c.rec[base]) != 0) {
		return -1;
	}
	snprintf(f, sizeof f, "%s.flags", prefix);
	if (s_s32(c, f, c.rec[base + 1]) != 0) {
		return -1;
	}
	// Thirteen floats in a row from bobycur, named in memory order; "ground", number 12, lies 48
	// bytes in.
	for (u32 i = 0; i < 13; i++) {
		snprintf(f, sizeof f, "%s.%s", prefix, floats[i]);
		if (s_f32(c, f, s_at<f32>(c.rec, base + offsetof(hov, bobycur) + 4 * i)) != 0) {
			return -1;
		}
	}
	snprintf(f, sizeof f, "%s.prevframe60", prefix);
	if (s_s32(c, f, s_at<s32>(c.rec, base + offsetof(hov, prevframe60))) != 0) {
		return -1;
	}
	snprintf(f, sizeof f, "%s.prevgroundframe60", prefix);
	return s_s32(c, f, s_at<s32>(c.rec, base + offsetof(hov, prevgroundframe60)));
}

// Reads one value and writes its row or rows. The name is final and the offset already includes
// the step for repeated fields.
s32 s_appendOne(const Ctx &c, const FieldDef &d, const char *name, u32 off)
{
	const u8 *r = c.rec;
	// There is no default case, so a compiler that checks switches over enums can point out a kind
	// left without one.
	switch (d.kind) {
	// The cast gives the byte its sign before it is widened: 0xff is written as -1 here and as 255
	// by the unsigned case below.
	case F_S8: return s_s32(c, name, (s8)r[off]);
	case F_U8: return s_s32(c, name, r[off]);
	case F_S16: return s_s32(c, name, s_at<s16>(r, off));
	case F_U16: return s_s32(c, name, s_at<u16>(r, off));
	case F_S32: return s_s32(c, name, s_at<s32>(r, off));
	case F_F32: return s_f32(c, name, s_at<f32>(r, off));
	case F_HEX: return s_hex(c, name, s_at<u32>(r, off));
	case F_HEX_U8: return s_hex(c, name, r[off]);
	case F_PAD16: return s_pad(c, name, s_at<s16>(r, off));
	case F_PADU16: return s_pad(c, name, s_at<u16>(r, off));
	case F_PAD32: return s_pad(c, name, s_at<s32>(r, off));
	case F_REL16: return s_rel(c, name, s_at<s16>(r, off));
	// Both 32-bit kinds are read the same way, as the four bytes at the offset taken as a signed
	// count.
	case F_REL32:
	case F_REL32LOW: return s_rel(c, name, s_at<s32>(r, off));
	// Three floats, 4 bytes apart, become three rows with .x, .y and .z added to the name.
	case F_COORD: {
		char f[160];
		static const char axes[] = "xyz";
		for (u32 i = 0; i < 3; i++) {
			snprintf(f, sizeof f, "%s.%c", name, axes[i]);
			if (s_f32(c, f, s_at<f32>(r, off + 4 * i)) != 0) {
				return -1;
			}
		}
		return 0;
	}
	case F_WEAPON_U8: return s_setupFieldWeaponRef(c, name, r[off]);
	case F_WEAPON_S8: return s_setupFieldWeaponRef(c, name, (s8)r[off]);
	case F_WEAPON_S32: return s_setupFieldWeaponRef(c, name, s_at<s32>(r, off));
	case F_MODEL_S16:
	case F_MODEL_U16: {
		// Both branches widen to s32, so the sign is settled here: the bytes of 0xffff become
		// model -1 or model 65535.
		const s32 num = d.kind == F_MODEL_S16 ? s_at<s16>(r, off) : s_at<u16>(r, off);
		return s_setupFieldAppend(c, name, "model_catalog_id", "", catalogId(catalogModelIdByModelnum(num)), "");
	}
	// Any value other than zero is written as 1, so the original number is not kept.
	case F_BOOL32: return s_s32(c, name, s_at<s32>(r, off) != 0 ? 1 : 0);
	case F_SCREEN: return s_screenFields(c, name, off);
	case F_HOVER: return s_hoverFields(c, name, off);
	}
	// Reached when the kind matches no case. The error passes up through s_appendDefs and ends the
	// record's export.
	return -1;
}

// Writes a table's rows in table order and stops at the first failure. Rows already appended stay
// in the buffer.
s32 s_appendDefs(const Ctx &c, const FieldDef *defs, u32 n, const char *)
{
	for (u32 i = 0; i < n; i++) {
		const FieldDef &d = defs[i];
		const u32 reps = d.count ? d.count : 1;
		for (u32 k = 0; k < reps; k++) {
			char name[96];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
			// The matrix test must come before the count test: matrix entries have a count as
			// well, and the second branch would give their two-index names a single argument.
			// Element 7 becomes [2][1].
			if (d.matrix) {
				snprintf(name, sizeof name, d.name, k / 3, k % 3);
			} else if (d.count) {
				snprintf(name, sizeof name, d.name, k);
			} else {
				snprintf(name, sizeof name, "%s", d.name);
			}
#pragma GCC diagnostic pop
			// A stride of 0 stands for 4 bytes. For the first element the step is 0 in any case,
			// so single fields are read exactly at their offset.
			if (s_appendOne(c, d, name, d.offset + k * (d.stride ? d.stride : 4)) != 0) {
				return -1;
			}
		}
	}
	return 0;
}

// Writes the rows that belong to the type alone. Types with nested arrays, computed values or
// plain criteria words are handled in the switch, and the rest go through kOwn. Any result other
// than 0 means failure; it may be 1 as well as -1.
s32 s_ownFields(const Ctx &c, u8 type)
{
	const u8 *r = c.rec;
	switch (type) {
	// Four screens, each followed by its own image byte. The images lie in a separate array, so
	// the row order differs from the memory order.
	case 11: {
		char prefix[40], f[40];
		for (u32 k = 0; k < 4; k++) {
			snprintf(prefix, sizeof prefix, "monitor.screens[%u]", k);
			if (s_screenFields(c, prefix, (u32)(offsetof(multimonitorobj, screens) + k * sizeof(tvscreen))) != 0) {
				return -1;
			}
			snprintf(f, sizeof f, "monitor.images[%u]", k);
			if (s_s32(c, f, r[offsetof(multimonitorobj, imagenums) + k]) != 0) {
				return -1;
			}
		}
		return 0;
	}
	case 20: {
		char f[48];
		for (u32 j = 0; j < 19; j++) {
			// Each of the 19 slots holds two unsigned 16-bit numbers, the model at +0 and the
			// quantity at +2. Every slot is written, including those with a quantity of 0.
			const u32 at = (u32)(offsetof(multiammocrateobj, slots) + j * sizeof(ammocount));
			snprintf(f, sizeof f, "multi_ammo_crate.slots[%u].model", j);
			if (s_setupFieldAppend(c, f, "model_catalog_id", "", catalogId(catalogModelIdByModelnum(s_at<u16>(r, at))),
						"") != 0) {
				return -1;
			}
			snprintf(f, sizeof f, "multi_ammo_crate.slots[%u].quantity", j);
			if (s_s32(c, f, s_at<u16>(r, at + 2)) != 0) {
				return -1;
			}
		}
		return 0;
	}
	case 25:
	case 28:
	case 29: {
		const u32 w = s_at<u32>(r, 4);
		// The four bytes are reversed before use. A word read as 0x0c000000 becomes 0x0000000c,
		// which is tag 12 and is written as "tag_0012".
		return s_tagRef(c, "objective_step.target_tag",
				(w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24));
	}
	case 26:
	case 27: {
		const u32 w = s_at<u32>(r, 4);
		char t[40];
		// The same reversal as for the tags above: a word read as 0x00010000 gives
		// "stage_flag_0x00000100".
		snprintf(t, sizeof t, "stage_flag_0x%08x", (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24));
		return s_setupFieldAppend(c, "objective_step.stage_flag", "stage_flag_ref", t, "", "");
	}
	case 30:
		// The || skips the second row when the first one fails, and turns -1 into 1. That is why
		// the caller tests for anything but 0.
		return s_tagRef(c, "objective_holograph.target_tag", s_at<u32>(r, offsetof(criteria_holograph, obj))) ||
				s_s32(c, "objective_holograph.status", s_at<s32>(r, offsetof(criteria_holograph, status)));
	case 32:
		return s_pad(c, "objective_enter_room.pad", s_at<s32>(r, offsetof(criteria_roomentered, pad))) ||
				s_s32(c, "objective_enter_room.status", s_at<s32>(r, offsetof(criteria_roomentered, status)));
	case 33:
		return s_s32(c, "objective_throw_in_room.match_value", s_at<s32>(r, 4)) ||
				s_pad(c, "objective_throw_in_room.pad", s_at<s32>(r, offsetof(criteria_throwinroom, pad))) ||
				s_s32(c, "objective_throw_in_room.status", s_at<s32>(r, offsetof(criteria_throwinroom, status)));
	case 48: {
		char f[40];
		// Pad and door of the same stop are written together, although they come from two arrays
		// with different steps: pads are 2 bytes apart and doors 8. For stop 3 that means +6 and
		// +24. Of each door slot the first four bytes are read as a relative record count.
		for (u32 i = 0; i < 4; i++) {
			snprintf(f, sizeof f, "lift.stops[%u].pad", i);
			if (s_pad(c, f, s_at<s16>(r, offsetof(liftobj, pads) + 2 * i)) != 0) {
				return -1;
			}
			snprintf(f, sizeof f, "lift.stops[%u].door", i);
			if (s_rel(c, f, s_at<s32>(r, offsetof(liftobj, doors) + 8 * i)) != 0) {
				return -1;
			}
		}
		// Kept apart from kOwn because these rows have to follow the stops written by the loop.
		static const FieldDef rest[] = {
			FD("lift.distance", F_F32, liftobj, dist), FD("lift.speed", F_F32, liftobj, speed),
			FD("lift.accel", F_F32, liftobj, accel), FD("lift.max_speed", F_F32, liftobj, maxspeed),
			FD("lift.sound", F_S8, liftobj, soundtype), FD("lift.current_level", F_S8, liftobj, levelcur),
			FD("lift.target_level", F_S8, liftobj, levelaim), FD("lift.previous_position", F_COORD, liftobj, prevpos),
		};
		return s_appendDefs(c, rest, sizeof rest / sizeof rest[0]);
	}
	default:
		break;
	}
	// Type numbers have gaps, so the table is searched by number and not indexed.
	for (const TypeFields &t : kOwn) {
		if (t.type == type) {
			return s_appendDefs(c, t.defs, t.count);
		}
	}
	// A type found in neither place has no rows of its own, which counts as success.
	return 0;
}

} // namespace

// Writes all rows of one setup record: its order first, then either the character's fields or the
// object base followed by the type's own fields. It returns 0 on success and -1 on failure.
extern "C" s32 s_setupAppendCommandFields(qvscenario_textbuf_t *fields, const char *record_id, const char *kind,
		const u8 *record, u8 type, s32 record_index, s32 record_count, const qvscenario_tag_target_t *targets,
		s32 target_count)
{
	// A missing argument counts as nothing to write and returns success, so the caller cannot tell
	// it from a finished record.
	if (!fields || !record_id || !kind || !record) {
		return 0;
	}
	// Filled by position, so the order must follow the members of Ctx. Several neighbours share a
	// type, and the compiler would not notice two of them swapped.
	const Ctx c{ fields, record_id, kind, record, record_index, record_count, targets, target_count };
	// Written for every type, so even a record without any other field has one row.
	if (s_s32(c, "command.order", record_index) != 0) {
		return -1;
	}
	// A character record is laid out as packedchr and not as an object, so it is finished here,
	// before the object base is considered.
	if (type == 9) {
		// Body and head rows sit between the pad and the AI list.
		if (s_appendDefs(c, kCharacter, 5) != 0 ||
				s_setupFieldAppend(c, "character.body", "body_catalog_id", "",
						catalogId(catalogBodyIdByBodynum(record[offsetof(packedchr, bodynum)])), "") != 0 ||
				s_setupFieldHeadRef(c, "character.head", record[offsetof(packedchr, bodynum)],
						(s8)record[offsetof(packedchr, headnum)]) != 0 ||
				s_appendDefs(c, kCharacter + 5, sizeof kCharacter / sizeof kCharacter[0] - 5) != 0) {
			return -1;
		}
		return 0;
	}
	// The short circuit skips the base rows for types without one. Reading them there would take
	// other data for base fields.
	if (s_setupObjTypeHasDefaultBase(type) && s_appendDefs(c, kBase, sizeof kBase / sizeof kBase[0]) != 0) {
		return -1;
	}
	// Brings the 1 that some cases return on failure back to the -1 that callers of this function
	// get.
	return s_ownFields(c, type) != 0 ? -1 : 0;
}
