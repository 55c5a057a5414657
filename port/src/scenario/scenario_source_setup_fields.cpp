/*
 * Field application: a row of "setup.fields.json" names one place of a
 * setup command and gives its value. The places are data: one table row per
 * field name with its reader, width and offset, each offset checked while
 * compiling against the stage loader's own record layouts, so the compiler
 * and the loader cannot drift apart. Sub-records (TV screens, hover state,
 * lift stops, ammo slots) and catalog-resolved fields have small appliers.
 */
#include "scenario_source_setup.h"

#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>

#include "game/prop.h"
#include "game/setup.h"

namespace {

// Picks the branch of s_readValue that turns a field's text into a 32-bit pattern. The reader says
// nothing about storage: Width decides how many bytes of the pattern land in the record and in
// which byte order. s_setupFieldPlaceAt hands the enumerator out as a plain number, so reordering
// the list changes what its callers receive.
enum Reader : u8 {
	RD_INT,       // integer, base detection
	RD_U32,       // unsigned, base detection
	RD_F32,       // float
	RD_REF,       // first decimal number, -1 when none
	RD_RECREF,    // another record's number minus this one's order (type "record_ref" only)
	RD_TAGREF,    // objective step tag: a reference, negative fails
	RD_HOLO,      // a reference, or the value as integer when that is negative
	RD_STAGEFLAG, // stage flag reference
};

// Storage form of a value. Signed and unsigned 8-bit places share one writer, and so do the two
// 32-bit integer forms and floats, because s_readValue has already reduced the value to bits.
// W_S16 has a writer of its own that takes a signed number. A new width needs a case in
// s_writeValue and a look at s_widthSize, which also sets the array stride.
enum Width : u8 { W_U8, W_S8, W_U16, W_S16, W_U32, W_S32, W_F32, W_BE32 };

// Says what may follow the row's name in a field and how that text moves the offset. s_applyRow
// has one case per shape.
enum Shape : u8 {
	SH_PLAIN,  // the name itself
	SH_ARRAY,  // name "[%u]", index below count, stride the width
	SH_MATRIX, // name "[%u][%u]", 3 by 3 floats
	SH_COORD,  // name ".x", ".y" or ".z"
};

/* Type 0 marks the object header fields ("base."), taken on every type that has the header. */
constexpr u8 TYPE_BASE = 0;

// One place in a setup record. Several rows may share an offset, as with the two spellings of an
// autogun float, and the same name may occur under several types, as with the vehicle fields. A
// row is therefore identified by type and name together, never by name alone.
struct FieldRow {
	// Compared with the record's type number; the header rows use TYPE_BASE instead and are
	// searched only by s_setupApplyDefaultField.
	u8 type;
	const char *name;
	Reader reader;
	Width width;
	// Bytes from the start of the record to the first element; s_applyRow adds the index or axis
	// part.
	u16 offset;
	Shape shape;
	// Upper bound for SH_ARRAY indexes. Matrix and coordinate rows carry 3 here for readers of
	// s_setupFieldPlaceAt, while s_applyRow tests their bounds with its own constants, and plain
	// rows carry 0.
	u8 count;
};

/* The offset of a place, refused at compile time unless the loader's record puts the member there. */
constexpr u16 at(size_t actual, u16 offset)
{
	// A throw expression cannot be part of a constant expression, so a mismatch stops the build
	// when the call initialises a constexpr table. AT(defaultobj, pad, 6) compiles only while
	// offsetof gives 6. The tables must stay constexpr: in an ordinary initialiser the same
	// mismatch would compile and throw at run time.
	return actual == offset ? offset : throw "setup record layout differs from the stage loader's";
}
// Only places written through this macro take part in the compile-time comparison. A bare number
// in a row, such as 113 or the second spelling of an autogun float, is taken as it stands, so it
// has to be changed by hand together with the record.
#define AT(S, m, n) at(offsetof(S, m), (n))
#define AT_IN(S, m, base, n) at(offsetof(S, m) - (base), (n))

// Row for a single value. The count stays 0 because s_applyRow does not look at it for this shape.
constexpr FieldRow P(u8 type, const char *name, Reader r, Width w, u16 off)
{
	return {type, name, r, w, off, SH_PLAIN, 0};
}
// Row for consecutive elements. The stride follows from the width, so a count of 4 with W_U8
// covers 4 bytes and a count of 2 with W_F32 covers 8.
constexpr FieldRow A(u8 type, const char *name, Reader r, Width w, u16 off, u8 count)
{
	return {type, name, r, w, off, SH_ARRAY, count};
}
// Row for nine consecutive floats, 36 bytes in row order. Reader and width are fixed because
// s_applyRow stores matrix cells as floats whatever the row says.
constexpr FieldRow M(u8 type, const char *name, u16 off)
{
	return {type, name, RD_F32, W_F32, off, SH_MATRIX, 3};
}
// Row for three consecutive floats, x first, 12 bytes in total. The offset is that of x, which is
// why escalator_step.previous_position can point at the single member startx.
constexpr FieldRow C(u8 type, const char *name, u16 off)
{
	return {type, name, RD_F32, W_F32, off, SH_COORD, 3};
}

// Searched from top to bottom, and the search goes on past a row that does not match or whose
// store fails. Names that begin alike need no special order, since s_applyRow also checks what
// follows the name. Rows may overlap on purpose: objective_step.target_tag and
// objective_step.argument both fill the four bytes at offset 4, so whichever field is applied last
// decides the content.
constexpr FieldRow s_Fields[] = {
	// The object header.
	P(TYPE_BASE, "base.extra_scale", RD_INT, W_U16, AT(defaultobj, extrascale, 0)),
	P(TYPE_BASE, "base.hidden2", RD_INT, W_U8, AT(defaultobj, hidden2, 2)),
	P(TYPE_BASE, "base.pad", RD_REF, W_S16, AT(defaultobj, pad, 6)),
	P(TYPE_BASE, "base.flags", RD_U32, W_U32, AT(defaultobj, flags, 8)),
	P(TYPE_BASE, "base.flags2", RD_U32, W_U32, AT(defaultobj, flags2, 12)),
	P(TYPE_BASE, "base.flags3", RD_U32, W_U32, AT(defaultobj, flags3, 16)),
	M(TYPE_BASE, "base.rotation", AT(defaultobj, realrot, 40)),
	P(TYPE_BASE, "base.hidden", RD_U32, W_U32, AT(defaultobj, hidden, 76)),
	P(TYPE_BASE, "base.damage", RD_INT, W_S16, AT(defaultobj, damage, 96)),
	P(TYPE_BASE, "base.max_damage", RD_INT, W_S16, AT(defaultobj, maxdamage, 98)),
	A(TYPE_BASE, "base.shade_color", RD_INT, W_U8, AT(defaultobj, shadecol, 100), 4),
	A(TYPE_BASE, "base.next_color", RD_INT, W_U8, AT(defaultobj, nextcol, 104), 4),
	P(TYPE_BASE, "base.floor_color", RD_INT, W_U16, AT(defaultobj, floorcol, 108)),
	P(TYPE_BASE, "base.geo_count", RD_INT, W_S8, AT(defaultobj, geocount, 110)),

	// Character spawns (body and head resolve through the catalog, below).
	P(9, "character.index", RD_INT, W_S16, AT(packedchr, chrindex, 0)),
	P(9, "character.kind", RD_INT, W_S8, AT(packedchr, typenum, 3)),
	P(9, "character.spawn_flags", RD_U32, W_U32, AT(packedchr, spawnflags, 4)),
	P(9, "character.slot", RD_INT, W_S16, AT(packedchr, chrnum, 8)),
	P(9, "character.pad", RD_REF, W_U16, AT(packedchr, padnum, 10)),
	P(9, "character.ai_list", RD_REF, W_U16, AT(packedchr, ailistnum, 14)),
	P(9, "character.pad_preset", RD_INT, W_U16, AT(packedchr, padpreset, 16)),
	P(9, "character.character_preset", RD_INT, W_U16, AT(packedchr, chrpreset, 18)),
	P(9, "character.hearing_scale", RD_INT, W_U16, AT(packedchr, hearscale, 20)),
	P(9, "character.view_distance", RD_INT, W_U16, AT(packedchr, viewdist, 22)),
	P(9, "character.flags", RD_U32, W_U32, AT(packedchr, flags, 24)),
	P(9, "character.flags2", RD_U32, W_U32, AT(packedchr, flags2, 28)),
	P(9, "character.team", RD_INT, W_U8, AT(packedchr, team, 32)),
	P(9, "character.squadron", RD_INT, W_U8, AT(packedchr, squadron, 33)),
	P(9, "character.chair", RD_INT, W_S16, AT(packedchr, chair, 34)),
	P(9, "character.conversation_talk", RD_U32, W_U32, AT(packedchr, convtalk, 36)),
	P(9, "character.attitude", RD_INT, W_U8, AT(packedchr, tude, 40)),
	P(9, "character.natural_animation", RD_INT, W_U8, AT(packedchr, naturalanim, 41)),
	P(9, "character.visible_yaw_angle", RD_INT, W_U8, AT(packedchr, yvisang, 42)),
	P(9, "character.team_scan_distance", RD_INT, W_U8, AT(packedchr, teamscandist, 43)),

	// Doors.
	P(1, "door.maxfrac", RD_F32, W_F32, AT(doorobj, maxfrac, 112)),
	P(1, "door.perimfrac", RD_F32, W_F32, AT(doorobj, perimfrac, 116)),
	P(1, "door.accel", RD_F32, W_F32, AT(doorobj, accel, 120)),
	P(1, "door.decel", RD_F32, W_F32, AT(doorobj, decel, 124)),
	P(1, "door.maxspeed", RD_F32, W_F32, AT(doorobj, maxspeed, 128)),
	P(1, "door.doorflags", RD_INT, W_U16, AT(doorobj, doorflags, 132)),
	P(1, "door.doortype", RD_INT, W_U16, AT(doorobj, doortype, 134)),
	P(1, "door.key_flags", RD_U32, W_U32, AT(doorobj, keyflags, 136)),
	P(1, "door.autoclosetime", RD_INT, W_S32, AT(doorobj, autoclosetime, 140)),
	P(1, "door.frac", RD_F32, W_F32, AT(doorobj, frac, 144)),
	P(1, "door.fracspeed", RD_F32, W_F32, AT(doorobj, fracspeed, 148)),
	P(1, "door.mode", RD_INT, W_S8, AT(doorobj, mode, 152)),
	P(1, "door.glasshits", RD_INT, W_S8, AT(doorobj, glasshits, 153)),
	P(1, "door.fadealpha", RD_INT, W_S16, AT(doorobj, fadealpha, 154)),
	P(1, "door.xludist", RD_INT, W_S16, AT(doorobj, xludist, 156)),
	P(1, "door.opadist", RD_INT, W_S16, AT(doorobj, opadist, 158)),
	C(1, "door.start_position", AT(doorobj, startpos, 160)),
	M(1, "door.matrix", AT(doorobj, mtx98, 176)),
	P(1, "door.lastopen60", RD_INT, W_S32, AT(doorobj, lastopen60, 224)),
	P(1, "door.portalnum", RD_INT, W_S16, AT(doorobj, portalnum, 228)),
	P(1, "door.soundtype", RD_INT, W_S8, AT(doorobj, soundtype, 230)),
	P(1, "door.fadetime60", RD_INT, W_S8, AT(doorobj, fadetime60, 231)),
	P(1, "door.lastcalc60", RD_INT, W_S32, AT(doorobj, lastcalc60, 232)),
	P(1, "door.laserfade", RD_INT, W_U8, AT(doorobj, laserfade, 236)),
	A(1, "door.shade_info_player1", RD_INT, W_U8, AT(doorobj, shadeinfo1, 240), 4),
	A(1, "door.shade_info_player2", RD_INT, W_U8, AT(doorobj, shadeinfo2, 244), 4),
	P(1, "door.actual1", RD_INT, W_U8, AT(doorobj, actual1, 248)),
	P(1, "door.actual2", RD_INT, W_U8, AT(doorobj, actual2, 249)),
	P(1, "door.extra1", RD_INT, W_U8, AT(doorobj, extra1, 250)),
	P(1, "door.extra2", RD_INT, W_U8, AT(doorobj, extra2, 251)),

	P(2, "door_scale.scale", RD_INT, W_S32, AT(doorscaleobj, scale, 4)),
	P(4, "key.flags", RD_U32, W_U32, AT(keyobj, keyflags, 112)),
	P(6, "cctv.look_at_pad", RD_REF, W_S16, AT(cctvobj, lookatpadnum, 112)),
	P(6, "cctv.to_left", RD_INT, W_S16, AT(cctvobj, toleft, 114)),
	P(6, "cctv.y_zero", RD_F32, W_F32, AT(cctvobj, yzero, 180)),
	P(6, "cctv.y_rot", RD_F32, W_F32, AT(cctvobj, yrot, 184)),
	P(6, "cctv.y_left", RD_F32, W_F32, AT(cctvobj, yleft, 188)),
	P(6, "cctv.y_right", RD_F32, W_F32, AT(cctvobj, yright, 192)),
	P(6, "cctv.y_speed", RD_F32, W_F32, AT(cctvobj, yspeed, 196)),
	P(6, "cctv.y_max_speed", RD_F32, W_F32, AT(cctvobj, ymaxspeed, 200)),
	P(6, "cctv.see_varek_time60", RD_INT, W_S32, AT(cctvobj, seevarektime60, 204)),
	P(6, "cctv.max_distance", RD_F32, W_F32, AT(cctvobj, maxdist, 208)),
	P(6, "cctv.x_zero", RD_F32, W_F32, AT(cctvobj, xzero, 212)),
	P(7, "ammo_crate.ammo_kind", RD_INT, W_S32, AT(ammocrateobj, ammotype, 112)),

	// Weapons and mines (weapon numbers resolve through the catalog, below).
	P(8, "pickup.unknown_5d", RD_INT, W_S8, 113), P(8, "pickup.unknown_5e", RD_INT, W_S8, 114),
	P(8, "pickup.fire_mode", RD_INT, W_U8, 115),
	P(8, "pickup.fadeout_timer60", RD_INT, W_S8, AT(weaponobj, fadeouttimer60, 116)),
	P(8, "pickup.team_or_timer240", RD_INT, W_S16, AT(weaponobj, timer240, 118)),
	P(58, "pickup.unknown_5d", RD_INT, W_S8, 113), P(58, "pickup.unknown_5e", RD_INT, W_S8, 114),
	P(58, "pickup.fire_mode", RD_INT, W_U8, 115),
	P(58, "pickup.fadeout_timer60", RD_INT, W_S8, 116),
	P(58, "pickup.team_or_timer240", RD_INT, W_S16, 118),

	// Monitors (the TV screens have their own applier).
	P(10, "monitor.owner", RD_RECREF, W_S16, AT(singlemonitorobj, owneroffset, 240)),
	P(10, "monitor.owner_part", RD_INT, W_S8, AT(singlemonitorobj, ownerpart, 242)),
	P(10, "monitor.image", RD_INT, W_U8, AT(singlemonitorobj, imagenum, 243)),
	A(11, "monitor.images", RD_INT, W_U8, AT(multimonitorobj, imagenums, 624), 4),

	// Autoguns: each float also under its name without underscores.
	P(13, "autogun.target_pad", RD_REF, W_S16, AT(autogunobj, targetpad, 112)),
	P(13, "autogun.firing", RD_INT, W_S8, AT(autogunobj, firing, 114)),
	P(13, "autogun.fire_count", RD_INT, W_U8, AT(autogunobj, firecount, 115)),
	P(13, "autogun.y_zero", RD_F32, W_F32, AT(autogunobj, yzero, 116)),
	P(13, "autogun.yzero", RD_F32, W_F32, 116),
	P(13, "autogun.y_max_left", RD_F32, W_F32, AT(autogunobj, ymaxleft, 120)),
	P(13, "autogun.ymaxleft", RD_F32, W_F32, 120),
	P(13, "autogun.y_max_right", RD_F32, W_F32, AT(autogunobj, ymaxright, 124)),
	P(13, "autogun.ymaxright", RD_F32, W_F32, 124),
	P(13, "autogun.y_rot", RD_F32, W_F32, AT(autogunobj, yrot, 128)),
	P(13, "autogun.yrot", RD_F32, W_F32, 128),
	P(13, "autogun.y_speed", RD_F32, W_F32, AT(autogunobj, yspeed, 132)),
	P(13, "autogun.yspeed", RD_F32, W_F32, 132),
	P(13, "autogun.x_zero", RD_F32, W_F32, AT(autogunobj, xzero, 136)),
	P(13, "autogun.xzero", RD_F32, W_F32, 136),
	P(13, "autogun.x_rot", RD_F32, W_F32, AT(autogunobj, xrot, 140)),
	P(13, "autogun.xrot", RD_F32, W_F32, 140),
	P(13, "autogun.x_speed", RD_F32, W_F32, AT(autogunobj, xspeed, 144)),
	P(13, "autogun.xspeed", RD_F32, W_F32, 144),
	P(13, "autogun.max_speed", RD_F32, W_F32, AT(autogunobj, maxspeed, 148)),
	P(13, "autogun.maxspeed", RD_F32, W_F32, 148),
	P(13, "autogun.aim_distance", RD_F32, W_F32, AT(autogunobj, aimdist, 152)),
	P(13, "autogun.barrel_speed", RD_F32, W_F32, AT(autogunobj, barrelspeed, 156)),
	P(13, "autogun.barrel_rot", RD_F32, W_F32, AT(autogunobj, barrelrot, 160)),
	P(13, "autogun.last_see_varek60", RD_INT, W_S32, AT(autogunobj, lastseevarek60, 164)),
	P(13, "autogun.last_aim_varek60", RD_INT, W_S32, AT(autogunobj, lastaimvarek60, 168)),
	P(13, "autogun.allow_sound_frame", RD_INT, W_S32, AT(autogunobj, allowsoundframe, 172)),
	P(13, "autogun.shot_varek_sum", RD_F32, W_F32, AT(autogunobj, shotvareksum, 184)),
	P(13, "autogun.target_team", RD_INT, W_U8, AT(autogunobj, targetteam, 200)),
	P(13, "autogun.ammo_quantity", RD_INT, W_U8, AT(autogunobj, ammoquantity, 201)),
	P(13, "autogun.next_character_test", RD_INT, W_S16, AT(autogunobj, nextchrtest, 202)),

	// Links, tags and small commands.
	P(14, "linked_guns.weapon_1", RD_RECREF, W_S16, AT(linkgunsobj, offset1, 4)),
	P(14, "linked_guns.weapon_2", RD_RECREF, W_S16, AT(linkgunsobj, offset2, 6)),
	P(18, "grenade_probability.character", RD_INT, W_S16, AT(grenadeprobobj, chrnum, 4)),
	P(18, "grenade_probability.percent", RD_INT, W_U16, AT(grenadeprobobj, probability, 6)),
	P(19, "lift_door_link.door", RD_RECREF, W_S32, AT(linkliftdoorobj, door, 8)),
	P(19, "lift_door_link.lift", RD_RECREF, W_S32, AT(linkliftdoorobj, lift, 16)),
	P(19, "lift_door_link.stop", RD_INT, W_S32, AT(linkliftdoorobj, stopnum, 32)),
	P(21, "shield.initial_amount", RD_F32, W_F32, AT(shieldobj, initialamount, 112)),
	P(21, "shield.amount", RD_F32, W_F32, AT(shieldobj, amount, 116)),
	P(21, "shield.unknown_64", RD_U32, W_U32, AT(shieldobj, unk64, 120)),
	P(22, "tag.id", RD_INT, W_U16, AT(tag, tagnum, 4)),
	P(22, "tag.target", RD_RECREF, W_S16, AT(tag, cmdoffset, 6)),
	P(38, "padlocked_door.door", RD_RECREF, W_S32, AT(padlockeddoorobj, door, 8)),
	P(38, "padlocked_door.lock", RD_RECREF, W_S32, AT(padlockeddoorobj, lock, 16)),
	P(44, "safe_item.item", RD_RECREF, W_S32, AT(safeitemobj, item, 8)),
	P(44, "safe_item.safe", RD_RECREF, W_S32, AT(safeitemobj, safe, 16)),
	P(44, "safe_item.door", RD_RECREF, W_S32, AT(safeitemobj, door, 24)),
	P(49, "conditional_scenery.trigger", RD_RECREF, W_S32, AT(linksceneryobj, trigger, 8)),
	P(49, "conditional_scenery.unexploded", RD_RECREF, W_S32, AT(linksceneryobj, unexp, 16)),
	P(49, "conditional_scenery.exploded", RD_RECREF, W_S32, AT(linksceneryobj, exp, 24)),
	P(50, "blocked_path.blocker", RD_RECREF, W_S32, 8),
	P(50, "blocked_path.waypoint_1", RD_INT, W_S16, 16),
	P(50, "blocked_path.waypoint_2", RD_INT, W_S16, 18),
	P(42, "glass.portal", RD_INT, W_S16, AT(glassobj, portalnum, 112)),
	P(46, "camera_position.x", RD_F32, W_F32, AT(cameraposobj, x, 4)),
	P(46, "camera_position.y", RD_F32, W_F32, AT(cameraposobj, y, 8)),
	P(46, "camera_position.z", RD_F32, W_F32, AT(cameraposobj, z, 12)),
	P(46, "camera_position.theta", RD_F32, W_F32, AT(cameraposobj, theta, 16)),
	P(46, "camera_position.vertical_angle", RD_F32, W_F32, AT(cameraposobj, verta, 20)),
	P(46, "camera_position.pad", RD_REF, W_S32, AT(cameraposobj, pad, 24)),
	P(56, "pad_effect.effect", RD_INT, W_S32, AT(padeffectobj, effect, 4)),
	P(56, "pad_effect.pad", RD_REF, W_S32, AT(padeffectobj, pad, 8)),
	P(59, "escalator_step.frame", RD_INT, W_S32, AT(escastepobj, frame, 112)),
	C(59, "escalator_step.previous_position", AT(escastepobj, startx, 116)),

	// Objectives and briefings; the step arguments are stored high byte first.
	P(23, "objective.index", RD_INT, W_S32, AT(objective, index, 4)),
	P(23, "objective.text_token", RD_U32, W_U32, AT(objective, text, 8)),
	P(23, "objective.flags", RD_INT, W_U8, AT(objective, flags, 14)),
	P(23, "objective.difficulty_mask", RD_U32, W_S8, AT(objective, difficulties, 15)),
	P(25, "objective_step.target_tag", RD_TAGREF, W_BE32, 4), P(25, "objective_step.argument", RD_U32, W_BE32, 4),
	P(28, "objective_step.target_tag", RD_TAGREF, W_BE32, 4), P(28, "objective_step.argument", RD_U32, W_BE32, 4),
	P(29, "objective_step.target_tag", RD_TAGREF, W_BE32, 4), P(29, "objective_step.argument", RD_U32, W_BE32, 4),
	P(26, "objective_step.stage_flag", RD_STAGEFLAG, W_BE32, 4), P(26, "objective_step.argument", RD_U32, W_BE32, 4),
	P(27, "objective_step.stage_flag", RD_STAGEFLAG, W_BE32, 4), P(27, "objective_step.argument", RD_U32, W_BE32, 4),
	P(30, "objective_holograph.target_tag", RD_HOLO, W_U32, AT(criteria_holograph, obj, 4)),
	P(30, "objective_holograph.object", RD_HOLO, W_U32, 4),
	P(30, "objective_holograph.status", RD_INT, W_U32, AT(criteria_holograph, status, 8)),
	P(32, "objective_enter_room.pad", RD_REF, W_S32, AT(criteria_roomentered, pad, 4)),
	P(32, "objective_enter_room.status", RD_INT, W_S32, AT(criteria_roomentered, status, 8)),
	P(33, "objective_throw_in_room.match_value", RD_INT, W_S32, AT(criteria_throwinroom, unk04, 4)),
	P(33, "objective_throw_in_room.pad", RD_REF, W_S32, AT(criteria_throwinroom, pad, 8)),
	P(33, "objective_throw_in_room.status", RD_INT, W_S32, AT(criteria_throwinroom, status, 12)),
	P(35, "briefing.kind", RD_INT, W_U32, AT(briefingobj, type, 4)),
	P(35, "briefing.text_token", RD_U32, W_U32, AT(briefingobj, text, 8)),
	P(37, "rename_object.target", RD_RECREF, W_S32, AT(textoverride, objoffset, 4)),
	P(37, "rename_object.obtain_text", RD_U32, W_U32, AT(textoverride, obtaintext, 12)),
	P(37, "rename_object.owner_text", RD_U32, W_U32, AT(textoverride, ownertext, 16)),
	P(37, "rename_object.inventory_text", RD_U32, W_U32, AT(textoverride, inventorytext, 20)),
	P(37, "rename_object.inventory2_text", RD_U32, W_U32, AT(textoverride, inventory2text, 24)),
	P(37, "rename_object.pickup_text", RD_U32, W_U32, AT(textoverride, pickuptext, 28)),

	// Vehicles.
	P(39, "vehicle.ai_offset", RD_INT, W_U16, AT(truckobj, aioffset, 120)),
	P(39, "vehicle.ai_return_list", RD_INT, W_S16, AT(truckobj, aireturnlist, 122)),
	P(39, "vehicle.speed", RD_F32, W_F32, AT(truckobj, speed, 124)),
	P(39, "vehicle.speed_aim", RD_F32, W_F32, AT(truckobj, speedaim, 136)),
	P(39, "vehicle.speed_time60", RD_F32, W_F32, AT(truckobj, speedtime60, 140)),
	P(39, "vehicle.turn_rot60", RD_F32, W_F32, AT(truckobj, turnrot60, 144)),
	P(39, "vehicle.rot_y", RD_F32, W_F32, AT(truckobj, roty, 148)),
	P(39, "vehicle.next_step", RD_INT, W_S32, AT(truckobj, nextstep, 160)),
	P(39, "vehicle.wheel_x_rot", RD_F32, W_F32, AT(truckobj, wheelxrot, 128)),
	P(39, "vehicle.wheel_y_rot", RD_F32, W_F32, AT(truckobj, wheelyrot, 132)),
	P(40, "vehicle.ai_offset", RD_INT, W_U16, AT(heliobj, aioffset, 120)),
	P(40, "vehicle.ai_return_list", RD_INT, W_S16, AT(heliobj, aireturnlist, 122)),
	P(40, "vehicle.speed", RD_F32, W_F32, AT(heliobj, speed, 140)),
	P(40, "vehicle.speed_aim", RD_F32, W_F32, AT(heliobj, speedaim, 144)),
	P(40, "vehicle.speed_time60", RD_F32, W_F32, AT(heliobj, speedtime60, 148)),
	P(40, "vehicle.rot_y", RD_F32, W_F32, AT(heliobj, yrot, 152)),
	P(40, "vehicle.next_step", RD_INT, W_S32, AT(heliobj, nextstep, 168)),
	P(40, "vehicle.rotor_y_rot", RD_F32, W_F32, AT(heliobj, rotoryrot, 124)),
	P(40, "vehicle.rotor_y_speed", RD_F32, W_F32, AT(heliobj, rotoryspeed, 128)),
	P(40, "vehicle.rotor_y_speed_aim", RD_F32, W_F32, AT(heliobj, rotoryspeedaim, 132)),
	P(40, "vehicle.rotor_y_speed_time", RD_F32, W_F32, AT(heliobj, rotoryspeedtime, 136)),
#define QV_HOVER_VEHICLE(T, S)                                                                                         \
	P(T, "vehicle.ai_offset", RD_INT, W_U16, AT(S, aioffset, 120)),                                                    \
			P(T, "vehicle.ai_return_list", RD_INT, W_S16, AT(S, aireturnlist, 122)),                                   \
			P(T, "vehicle.speed", RD_F32, W_F32, AT(S, speed, 124)),                                                   \
			P(T, "vehicle.speed_aim", RD_F32, W_F32, AT(S, speedaim, 128)),                                            \
			P(T, "vehicle.speed_time60", RD_F32, W_F32, AT(S, speedtime60, 132)),                                      \
			P(T, "vehicle.turn_rot60", RD_F32, W_F32, AT(S, turnrot60, 144)),                                          \
			P(T, "vehicle.rot_y", RD_F32, W_F32, AT(S, roty, 148)),                                                    \
			P(T, "vehicle.next_step", RD_INT, W_S32, AT(S, nextstep, 168)),                                            \
			P(T, "vehicle.turn_y_speed60", RD_F32, W_F32, AT(S, turnyspeed60, 136)),                                   \
			P(T, "vehicle.turn_x_speed60", RD_F32, W_F32, AT(S, turnxspeed60, 140)),                                   \
			P(T, "vehicle.rot_x", RD_F32, W_F32, AT(S, rotx, 152)), P(T, "vehicle.rot_z", RD_F32, W_F32, AT(S, rotz, 156))
	QV_HOVER_VEHICLE(55, hovercarobj),
	QV_HOVER_VEHICLE(57, chopperobj),
#undef QV_HOVER_VEHICLE
	P(55, "vehicle.status", RD_INT, W_S16, AT(hovercarobj, status, 172)),
	P(55, "vehicle.dead", RD_INT, W_S16, AT(hovercarobj, dead, 174)),
	P(55, "vehicle.dead_timer60", RD_INT, W_S16, AT(hovercarobj, deadtimer60, 176)),
	P(55, "vehicle.sparks_timer60", RD_INT, W_S16, AT(hovercarobj, sparkstimer60, 178)),
	P(57, "chopper.weapons_armed", RD_INT, W_S16, AT(chopperobj, weaponsarmed, 172)),
	P(57, "chopper.on_target", RD_INT, W_S16, AT(chopperobj, ontarget, 174)),
	P(57, "chopper.target", RD_INT, W_S16, AT(chopperobj, target, 176)),
	P(57, "chopper.attack_mode", RD_INT, W_U8, AT(chopperobj, attackmode, 178)),
	P(57, "chopper.clockwise", RD_INT, W_U8, AT(chopperobj, cw, 179)),
	P(57, "chopper.vx", RD_F32, W_F32, AT(chopperobj, vx, 180)),
	P(57, "chopper.vy", RD_F32, W_F32, AT(chopperobj, vy, 184)),
	P(57, "chopper.vz", RD_F32, W_F32, AT(chopperobj, vz, 188)),
	P(57, "chopper.power", RD_F32, W_F32, AT(chopperobj, power, 192)),
	P(57, "chopper.origin_target_x", RD_F32, W_F32, AT(chopperobj, otx, 196)),
	P(57, "chopper.origin_target_y", RD_F32, W_F32, AT(chopperobj, oty, 200)),
	P(57, "chopper.origin_target_z", RD_F32, W_F32, AT(chopperobj, otz, 204)),
	P(57, "chopper.bob", RD_F32, W_F32, AT(chopperobj, bob, 208)),
	P(57, "chopper.bob_strength", RD_F32, W_F32, AT(chopperobj, bobstrength, 212)),
	P(57, "chopper.target_visible", RD_INT, W_U8, AT(chopperobj, targetvisible, 216)),
	P(57, "chopper.timer60", RD_INT, W_S32, AT(chopperobj, timer60, 220)),
	P(57, "chopper.patrol_timer60", RD_INT, W_S32, AT(chopperobj, patroltimer60, 224)),
	P(57, "chopper.gun_turn_y_speed60", RD_F32, W_F32, AT(chopperobj, gunturnyspeed60, 228)),
	P(57, "chopper.gun_turn_x_speed60", RD_F32, W_F32, AT(chopperobj, gunturnxspeed60, 232)),
	P(57, "chopper.gun_rot_y", RD_F32, W_F32, AT(chopperobj, gunroty, 236)),
	P(57, "chopper.gun_rot_x", RD_F32, W_F32, AT(chopperobj, gunrotx, 240)),
	P(57, "chopper.barrel_rot_speed", RD_F32, W_F32, AT(chopperobj, barrelrotspeed, 244)),
	P(57, "chopper.barrel_rot", RD_F32, W_F32, AT(chopperobj, barrelrot, 248)),
	P(57, "chopper.dead", RD_INT, W_U8, AT(chopperobj, dead, 264)),

	// Tinted glass, lifts, fans and hoverbikes.
	P(47, "tinted_glass.xlu_distance", RD_INT, W_S16, AT(tintedglassobj, xludist, 112)),
	P(47, "tinted_glass.opaque_distance", RD_INT, W_S16, AT(tintedglassobj, opadist, 114)),
	P(47, "tinted_glass.opa_distance", RD_INT, W_S16, 114),
	P(47, "tinted_glass.opacity", RD_INT, W_S16, AT(tintedglassobj, opacity, 116)),
	P(47, "tinted_glass.portal", RD_INT, W_S16, AT(tintedglassobj, portalnum, 118)),
	P(47, "tinted_glass.unknown_64", RD_F32, W_F32, AT(tintedglassobj, unk64, 120)),
	P(48, "lift.distance", RD_F32, W_F32, AT(liftobj, dist, 152)),
	P(48, "lift.speed", RD_F32, W_F32, AT(liftobj, speed, 156)),
	P(48, "lift.accel", RD_F32, W_F32, AT(liftobj, accel, 160)),
	P(48, "lift.max_speed", RD_F32, W_F32, AT(liftobj, maxspeed, 164)),
	P(48, "lift.sound", RD_INT, W_S8, AT(liftobj, soundtype, 168)),
	P(48, "lift.current_level", RD_INT, W_S8, AT(liftobj, levelcur, 169)),
	P(48, "lift.target_level", RD_INT, W_S8, AT(liftobj, levelaim, 170)),
	C(48, "lift.previous_position", AT(liftobj, prevpos, 172)),
	P(54, "fan.y_rot", RD_F32, W_F32, AT(fanobj, yrot, 112)),
	P(54, "fan.previous_y_rot", RD_F32, W_F32, AT(fanobj, yrotprev, 116)),
	P(54, "fan.y_max_speed", RD_F32, W_F32, AT(fanobj, ymaxspeed, 120)),
	P(54, "fan.y_speed", RD_F32, W_F32, AT(fanobj, yspeed, 124)),
	P(54, "fan.y_accel", RD_F32, W_F32, AT(fanobj, yaccel, 128)),
	P(54, "fan.on", RD_INT, W_S8, AT(fanobj, on, 132)),
	A(51, "hoverbike.speed", RD_F32, W_F32, AT(hoverbikeobj, speed, 176), 2),
	A(51, "hoverbike.previous_position", RD_F32, W_F32, AT(hoverbikeobj, prevpos, 184), 2),
	A(51, "hoverbike.relative", RD_F32, W_F32, AT(hoverbikeobj, rels, 196), 2),
	A(51, "hoverbike.absolute_speed", RD_F32, W_F32, AT(hoverbikeobj, speedabs, 228), 2),
	A(51, "hoverbike.relative_speed", RD_F32, W_F32, AT(hoverbikeobj, speedrel, 236), 2),
	P(51, "hoverbike.ex_real", RD_F32, W_F32, AT(hoverbikeobj, exreal, 204)),
	P(51, "hoverbike.ez_real", RD_F32, W_F32, AT(hoverbikeobj, ezreal, 208)),
	P(51, "hoverbike.ez_real2", RD_F32, W_F32, AT(hoverbikeobj, ezreal2, 212)),
	P(51, "hoverbike.lean_speed", RD_F32, W_F32, AT(hoverbikeobj, leanspeed, 216)),
	P(51, "hoverbike.lean_diff", RD_F32, W_F32, AT(hoverbikeobj, leandiff, 220)),
	P(51, "hoverbike.max_speed_time240", RD_INT, W_S32, AT(hoverbikeobj, maxspeedtime240, 224)),
};

/* A sub-record member: its name, reader, width and offset from the sub-record's start. */
struct MemberRow {
	// Compared whole by s_applyMember, so a member has no index or axis part.
	const char *name;
	Reader reader;
	Width width;
	u16 offset;
};

// Offsets count from the start of one screen, which lets the same table serve the single screen of
// type 10 and the four screens of type 11. The bare numbers continue from the checked place before
// them, in steps of 4 for floats and 1 for colour bytes: xscale is checked at 28, and xscalefrac
// to xscalenew follow at 32, 36, 40 and 44.
constexpr MemberRow s_TvScreenMembers[] = {
	{"offset", RD_INT, W_U16, AT(tvscreen, offset, 8)}, {"pause60", RD_INT, W_S16, AT(tvscreen, pause60, 10)},
	{"rot", RD_F32, W_F32, AT(tvscreen, rot, 24)}, {"xscale", RD_F32, W_F32, AT(tvscreen, xscale, 28)},
	{"xscalefrac", RD_F32, W_F32, 32}, {"xscaleinc", RD_F32, W_F32, 36}, {"xscaleold", RD_F32, W_F32, 40},
	{"xscalenew", RD_F32, W_F32, 44}, {"yscale", RD_F32, W_F32, AT(tvscreen, yscale, 48)},
	{"yscalefrac", RD_F32, W_F32, 52}, {"yscaleinc", RD_F32, W_F32, 56}, {"yscaleold", RD_F32, W_F32, 60},
	{"yscalenew", RD_F32, W_F32, 64}, {"xmid", RD_F32, W_F32, AT(tvscreen, xmid, 68)},
	{"xmidfrac", RD_F32, W_F32, 72}, {"xmidinc", RD_F32, W_F32, 76}, {"xmidold", RD_F32, W_F32, 80},
	{"xmidnew", RD_F32, W_F32, 84}, {"ymid", RD_F32, W_F32, AT(tvscreen, ymid, 88)},
	{"ymidfrac", RD_F32, W_F32, 92}, {"ymidinc", RD_F32, W_F32, 96}, {"ymidold", RD_F32, W_F32, 100},
	{"ymidnew", RD_F32, W_F32, AT(tvscreen, ymidnew, 104)}, {"red", RD_INT, W_U8, AT(tvscreen, red, 108)},
	{"redold", RD_INT, W_U8, 109}, {"rednew", RD_INT, W_U8, 110}, {"green", RD_INT, W_U8, AT(tvscreen, green, 111)},
	{"greenold", RD_INT, W_U8, 112}, {"greennew", RD_INT, W_U8, 113}, {"blue", RD_INT, W_U8, AT(tvscreen, blue, 114)},
	{"blueold", RD_INT, W_U8, 115}, {"bluenew", RD_INT, W_U8, 116}, {"alpha", RD_INT, W_U8, AT(tvscreen, alpha, 117)},
	{"alphaold", RD_INT, W_U8, 118}, {"alphanew", RD_INT, W_U8, AT(tvscreen, alphanew, 119)},
	{"colfrac", RD_F32, W_F32, AT(tvscreen, colfrac, 120)}, {"colinc", RD_F32, W_F32, AT(tvscreen, colinc, 124)},
};

// Used for types 51 and 53 with base 112, so "hover.yrot" lands at 112 + 16 = 128. Fields of the
// hoverbike itself use the prefix "hoverbike." and live in s_Fields.
constexpr MemberRow s_HoverMembers[] = {
	{"type", RD_INT, W_U8, AT(hov, type, 0)}, {"flags", RD_INT, W_U8, AT(hov, flags, 1)},
	{"bobycur", RD_F32, W_F32, AT(hov, bobycur, 4)}, {"bobytarget", RD_F32, W_F32, 8},
	{"bobyspeed", RD_F32, W_F32, 12}, {"yrot", RD_F32, W_F32, AT(hov, yrot, 16)},
	{"bobpitchcur", RD_F32, W_F32, 20}, {"bobpitchtarget", RD_F32, W_F32, 24}, {"bobpitchspeed", RD_F32, W_F32, 28},
	{"bobrollcur", RD_F32, W_F32, 32}, {"bobrolltarget", RD_F32, W_F32, 36}, {"bobrollspeed", RD_F32, W_F32, 40},
	{"groundpitch", RD_F32, W_F32, AT(hov, groundpitch, 44)}, {"y", RD_F32, W_F32, AT(hov, y, 48)},
	{"ground", RD_F32, W_F32, AT(hov, ground, 52)}, {"prevframe60", RD_INT, W_S32, AT(hov, prevframe60, 56)},
	{"prevgroundframe60", RD_INT, W_S32, AT(hov, prevgroundframe60, 60)},
};

// Sub-record bases and the places the appliers below write.
static_assert(offsetof(singlemonitorobj, screen) == 112 && offsetof(multimonitorobj, screens) == 112
				&& sizeof(tvscreen) == 128,
		"monitor screens");
// s_applySpecialField uses the single base 112 for both record types, which holds only while the
// two records put the hover state at the same offset.
static_assert(offsetof(hoverbikeobj, hov) == 112 && offsetof(hoverpropobj, hov) == 112, "hover records");
// The applier computes 112 + 2 * stop for pads and 120 + 8 * stop for doors. Four 2-byte pads fill
// 112 to 119, so the doors begin right behind them.
static_assert(offsetof(liftobj, pads) == 112 && offsetof(liftobj, doors) == 120, "lift stops");
// A slot is 4 bytes: the model number in the first two and the quantity in the next two, hence the
// bases 112 and 114 with stride 4 in the applier.
static_assert(offsetof(multiammocrateobj, slots) == 112 && sizeof(ammocount) == 4, "ammo slots");
// The resolvers' results are written at literal offsets (117, 12, 13 and 4) rather than through
// table rows, so these checks do for them what AT does for the tables.
static_assert(offsetof(weaponobj, dualweaponnum) == 117 && offsetof(packedchr, bodynum) == 12
				&& offsetof(packedchr, headnum) == 13 && offsetof(defaultobj, modelnum) == 4,
		"catalog-resolved places");
static_assert(offsetof(textoverride, weapon) == 8 && offsetof(truckobj, ailist) == 112, "weapon and list places");

/* Reads value with the reader; 1 with the number (as bits for floats) in *out. */
s32 s_readValue(const scenario_source_setup_record *record, Reader reader, const char *type, const char *value,
		const char *ref, u32 *out)
{
	// A return of 0 means that *out must not be used; s_store stops there and leaves the record as
	// it was.
	switch (reader) {
	// A negative number travels as its two's complement bits, so -1 becomes 0xFFFFFFFF in *out and
	// the writer chosen by the width deals with the narrowing.
	case RD_INT: {
		s32 v;
		if (!s_parseInteger(value, &v)) {
			return 0;
		}
		*out = (u32)v;
		return 1;
	}
	case RD_U32:
		return s_parseU32Value(value, out);
	case RD_F32: {
		f32 v;
		if (!s_parseFloat(value, &v)) {
			return 0;
		}
		// Copies the bits instead of converting: 1.0 becomes 0x3F800000, which W_F32 then stores
		// like any 32-bit number. A cast would store the integer 1, which reads back as a tiny
		// float.
		memcpy(out, &v, 4);
		return 1;
	}
	// The one reader that cannot fail. Text without a number gives -1, and that is passed on as
	// the value, so a pad field may name no pad without being an error.
	case RD_REF:
		*out = (u32)s_parseIndexedRef(value);
		return 1;
	// The value text is ignored here; the target comes from ref alone. The type test keeps a plain
	// number given for such a field from being accepted as a reference.
	case RD_RECREF: {
		if (!type || strcmp(type, "record_ref") != 0) {
			return 0;
		}
		// An absent or empty ref succeeds and stores 0, while a ref that names a record which
		// cannot be resolved fails. The two cases must stay apart, or a mistyped record id would
		// pass silently as a difference of 0.
		s32 diff = 0;
		if (ref && ref[0] && !s_setupRecordRefOffset(record, ref, &diff)) {
			return 0;
		}
		*out = (u32)diff;
		return 1;
	}
	// Uses the same parse as RD_REF but refuses a negative result, since an objective step without
	// a tag has nothing to refer to.
	case RD_TAGREF: {
		const s32 v = s_parseIndexedRef(value);
		if (v < 0) {
			return 0;
		}
		*out = (u32)v;
		return 1;
	}
	// The integer parse runs only when the reference parse gives a negative number, and it
	// overwrites v. A text that reads as a reference is therefore never tried as an integer, and a
	// text that is neither fails.
	case RD_HOLO: {
		s32 v = s_parseIndexedRef(value);
		if (v < 0 && !s_parseInteger(value, &v)) {
			return 0;
		}
		*out = (u32)v;
		return 1;
	}
	case RD_STAGEFLAG:
		return s_parseStageFlagRef(value, out);
	}
	return 0;
}

s32 s_writeValue(scenario_source_setup_record *record, Width width, u32 offset, u32 v)
{
	// Takes the bit pattern from s_readValue or a resolver and returns the record writer's own
	// result, which callers further up compare with 1.
	switch (width) {
	case W_U8:
	case W_S8:
		return s_setupWriteU8(record, offset, v);
	case W_U16:
		return s_setupWriteU16(record, offset, v);
	// The cast back to signed matters: a record difference of -3 arrives as 4294967293, and the
	// signed writer must see -3 again.
	case W_S16: {
		return s_setupWriteS16(record, offset, (s32)v);
	}
	case W_U32:
	case W_S32:
	case W_F32:
		return s_setupWriteU32(record, offset, v);
	// Builds the bytes by shifting, so the stored order does not depend on the host. The value
	// 0x00000105 becomes 00 00 01 05.
	case W_BE32: {
		const u8 be[4] = {(u8)(v >> 24), (u8)(v >> 16), (u8)(v >> 8), (u8)v};
		return s_setupWriteRaw(record, offset, be, 4);
	}
	}
	return 0;
}

/* Reads and stores one value; a record difference must fit a 16-bit place whole. */
s32 s_store(scenario_source_setup_record *record, Reader reader, Width width, u32 offset, const char *type,
		const char *value, const char *ref)
{
	// Reading, range check and writing run in this order so that a value that cannot be read or
	// does not fit never touches the record.
	u32 v = 0;
	if (!s_readValue(record, reader, type, value, ref, &v)) {
		return 0;
	}
	// Cut to 16 bits, a difference of 40000 would read back as -25536 and point at an unrelated
	// record, so it is refused. Places of 32 bits take the difference as it is and need no check.
	if (reader == RD_RECREF && width == W_S16 && ((s32)v < INT16_MIN || (s32)v > INT16_MAX)) {
		return 0;
	}
	return s_writeValue(record, width, offset, v);
}

/* "[%u]" at p: the index and the text after the ']', or null. */
const char *s_index(const char *p, u32 *out)
{
	// A digit must follow the bracket at once, so "[]", "[-1]" and "[ 1]" are not indexes. The
	// cast to unsigned char is needed because isdigit is undefined for negative char values.
	if (*p != '[' || !isdigit((unsigned char)p[1])) {
		return nullptr;
	}
	u32 v = 0;
	for (p++; isdigit((unsigned char)*p); p++) {
		// Tested before the multiplication so that v cannot overflow: at most 1000 passes, which
		// makes 10009 the largest index that can be returned. This is only a guard for the
		// arithmetic; the real bound of an array is the caller's to check.
		if (v > 1000) {
			return nullptr;
		}
		v = v * 10 + (u32)(*p - '0');
	}
	if (*p != ']') {
		return nullptr;
	}
	*out = v;
	// Handing back the rest of the text lets a caller read a second index, as the matrix shape
	// does, or go on with ".member", as the sub-record fields do.
	return p + 1;
}

// Size in bytes of one stored element. Whatever is not an 8-bit or 16-bit width counts as 4,
// including W_BE32, so a wider form added later would silently get the wrong stride unless it is
// named here.
u32 s_widthSize(Width w)
{
	return w == W_U8 || w == W_S8 ? 1 : w == W_U16 || w == W_S16 ? 2 : 4;
}

/* -1 when the row does not name the field; else 0 or 1 as the store went. */
s32 s_applyRow(scenario_source_setup_record *record, const FieldRow &row, const char *field, const char *type,
		const char *value, const char *ref)
{
	const size_t n = strlen(row.name);
	// Only a prefix test; the shape then decides whether the remaining text is acceptable.
	// "base.flags2" passes it for the row "base.flags" too, and is turned away below because "2"
	// is left over.
	if (strncmp(field, row.name, n) != 0) {
		return -1;
	}
	const char *rest = field + n;
	switch (row.shape) {
	case SH_PLAIN:
		return *rest ? -1 : s_store(record, row.reader, row.width, row.offset, type, value, ref);
	case SH_ARRAY: {
		u32 i;
		const char *after = s_index(rest, &i);
		if (!after || *after) {
			return -1;
		}
		// An index past the end gives 0, not -1: the row does name the field, but there is no such
		// element. In range, the index is scaled by the element size: "base.shade_color[3]" goes
		// to 100 + 1 * 3 = 103, and "hoverbike.speed[1]" to 176 + 4 * 1 = 180.
		return i < row.count ? s_store(record, row.reader, row.width, row.offset + s_widthSize(row.width) * i, type, value, ref) : 0;
	}
	case SH_MATRIX: {
		u32 r, c;
		const char *after = s_index(rest, &r);
		// The second index is read only if the first one was well formed, because s_index reads
		// through the pointer it is given.
		after = after ? s_index(after, &c) : nullptr;
		if (!after || *after) {
			return -1;
		}
		// A matrix row is 12 bytes and a cell 4. "base.rotation[1][2]" goes to 40 + 12 + 8 = 60,
		// and the last cell [2][2] to 72, ending just before base.hidden at 76.
		return r < 3 && c < 3 ? s_store(record, RD_F32, W_F32, row.offset + 12 * r + 4 * c, type, value, ref) : 0;
	}
	case SH_COORD:
		// Accepts exactly one letter from x to z after the dot. The tests run from left to right
		// so that rest[2] is not read when the text ends earlier. A dot followed by something else
		// gives 0, as the row is named but the axis is wrong; without a dot the row is not meant.
		if (rest[0] != '.' || !rest[1] || rest[2] || rest[1] < 'x' || rest[1] > 'z') {
			return rest[0] == '.' ? 0 : -1;
		}
		// The letter's distance from 'x' selects the float: "door.start_position.z" goes to 160 +
		// 4 * 2 = 168.
		return s_store(record, RD_F32, W_F32, row.offset + 4 * (u32)(rest[1] - 'x'), type, value, ref);
	}
	return -1;
}

template <size_t N>
s32 s_applyMember(scenario_source_setup_record *record, const MemberRow (&members)[N], u32 base, const char *member,
		const char *value)
{
	// Matches the whole name and stops at the first hit. An unknown member gives 0 rather than -1,
	// because the caller has already recognised the sub-record and no other table could hold it.
	for (const MemberRow &m : members) {
		if (strcmp(m.name, member) == 0) {
			// Type and ref are passed as null, which works because the member tables use only the
			// integer and float readers. A member read with RD_RECREF would always fail here.
			return s_store(record, m.reader, m.width, base + m.offset, nullptr, value, nullptr);
		}
	}
	return 0;
}

s32 s_writeResolved(scenario_source_setup_record *record, Width width, u32 offset, s32 (*resolve)(const char *, s32 *),
		const char *catalog_id)
{
	s32 v;
	// v is set only when the resolver succeeds, so the short circuit keeps an uninitialised number
	// from being written and leaves the record alone when the id is unknown.
	return resolve(catalog_id, &v) && s_writeValue(record, width, offset, (u32)v);
}

/* Fields outside the tables: sub-records and catalog-resolved places. -1 when none of them names the field. */
s32 s_applySpecialField(scenario_source_setup_record *record, const char *field, const char *type, const char *value,
		const char *catalog_id, const char *ref)
{
	// The branches below test the record type before the field name, since the offsets they use
	// are valid for that type only. Within a branch, 0 means that the field was recognised but
	// could not be stored, and falling out of it means that the table should be tried.
	const u8 t = record->type;
	// With this type the weapon is named by the value text; otherwise it is named by the catalog
	// id and the value is ignored.
	const bool selector = type && strcmp(type, "weapon_selector") == 0;
	if (t == 10) {
		// The prefix has to be followed by a dot, so "monitor.image" and "monitor.owner" are not
		// caught here and go on to their table rows.
		const char *member = s_setupFieldAfterPrefix(field, "monitor.screen");
		if (member) {
			return s_applyMember(record, s_TvScreenMembers, 112, member, value);
		}
	}
	if (t == 11 && s_startsWith(field, "monitor.screens")) {
		u32 screen;
		const char *after = s_index(field + strlen("monitor.screens"), &screen);
		if (after && after[0] == '.' && strlen(after + 1) <= 63) {
			// A screen takes 128 bytes: "monitor.screens[2].rot" goes to 112 + 256 + 24 = 392. The
			// four screens end at 624, where monitor.images begins, so a fifth index would
			// overwrite the image numbers.
			return screen < 4 ? s_applyMember(record, s_TvScreenMembers, 112 + 128 * screen, after + 1, value) : 0;
		}
	}
	if (t == 51 || t == 53) {
		const char *member = s_setupFieldAfterPrefix(field, "hover");
		if (member) {
			return s_applyMember(record, s_HoverMembers, 112, member, value);
		}
	}
	// A malformed index or a missing dot falls through to -1, whereas a well-formed stop with a
	// bad number or member is a definite 0.
	if (t == 48 && s_startsWith(field, "lift.stops")) {
		u32 stop;
		const char *after = s_index(field + strlen("lift.stops"), &stop);
		if (after && after[0] == '.' && strlen(after + 1) <= 31) {
			if (stop >= 4) {
				return 0;
			}
			if (strcmp(after + 1, "pad") == 0) {
				// Stop 3, the last one, has its pad at 112 + 6 = 118. A pad is a number in the
				// value text, so ref is not needed.
				return s_store(record, RD_REF, W_S16, 112 + 2 * stop, type, value, nullptr);
			}
			if (strcmp(after + 1, "door") == 0) {
				// Doors lie 8 bytes apart although 4 bytes are written. Stop 3 goes to 120 + 24 =
				// 144, and its slot ends at 152, where lift.distance begins.
				return s_store(record, RD_RECREF, W_S32, 120 + 8 * stop, type, value, ref);
			}
			return 0;
		}
	}
	if (t == 20 && s_startsWith(field, "multi_ammo_crate.slots")) {
		u32 slot;
		const char *after = s_index(field + strlen("multi_ammo_crate.slots"), &slot);
		if (after && after[0] == '.' && strlen(after + 1) <= 31) {
			// The record has 19 slots: the last one has its model at 112 + 4 * 18 = 184 and its
			// quantity at 186.
			if (slot >= 19) {
				return 0;
			}
			if (strcmp(after + 1, "model") == 0) {
				// The model comes from the catalog id, not from the value, so a slot model without
				// an id fails.
				return s_writeResolved(record, W_U16, 112 + 4 * slot, s_setupResolveModelnum, catalog_id);
			}
			if (strcmp(after + 1, "quantity") == 0) {
				return s_store(record, RD_INT, W_U16, 114 + 4 * slot, type, value, nullptr);
			}
			return 0;
		}
	}
	// Types 8 and 58 share the weapon places, so one branch serves both. A missing catalog id is
	// an error for the main weapon, unlike for the dual weapon below.
	if ((t == 8 || t == 58) && strcmp(field, "pickup.weapon") == 0) {
		return selector ? s_writeResolved(record, W_U8, 112, s_setupResolveWeaponSelector, value)
						: s_writeResolved(record, W_U8, 112, s_setupResolveWeaponnum, catalog_id);
	}
	if ((t == 8 || t == 58) && strcmp(field, "pickup.dual_weapon") == 0) {
		if (selector) {
			// "none" has to be caught before the resolver: s_setupResolveWeaponSelector turns it
			// into 0, while this place marks the absence of a second weapon with 255.
			return strcmp(value ? value : "", "none") == 0
					? s_setupWriteU8(record, 117, 255)
					: s_writeResolved(record, W_S8, 117, s_setupResolveWeaponSelector, value);
		}
		// No catalog id also means no second weapon and stores 255. An id that is given but
		// unknown still fails.
		return catalog_id && catalog_id[0] ? s_writeResolved(record, W_S8, 117, s_setupResolveWeaponnum, catalog_id)
										   : s_setupWriteU8(record, 117, 255);
	}
	if (t == 37 && strcmp(field, "rename_object.weapon") == 0) {
		// Here "none" goes through the selector and is stored as 0, in a 32-bit place rather than
		// a byte.
		return selector ? s_writeResolved(record, W_S32, 8, s_setupResolveWeaponSelector, value)
						: s_writeResolved(record, W_S32, 8, s_setupResolveWeaponnum, catalog_id);
	}
	return -1;
}

} // namespace

extern "C" {

s32 s_parseFloat(const char *value, f32 *out)
{
	if (!value || !out) {
		return 0;
	}
	char *endp = nullptr;
	// strtod leaves endp at the start when nothing converts, which is how empty text is
	// recognised. The FLT_MAX test is made on the double: 1e39 is finite there but has no float
	// counterpart, so it has to be refused before the cast.
	const double v = strtod(value, &endp);
	// Not-a-number and infinities fail like text that does not convert: the loader would carry them into
	// positions and speeds.
	if (endp == value || !isfinite(v) || fabs(v) > FLT_MAX) {
		return 0;
	}
	*out = (f32)v;
	return 1;
}

// The id is tested before the catalog is asked, and *out is written only on success. The signature
// is shared by the five resolvers because s_writeResolved takes them as a function pointer.
s32 s_setupResolveModelnum(const char *catalog_id, s32 *out)
{
	catalog_model_result_t r = {};
	if (!catalog_id || !catalog_id[0] || !out || !catalogResolveModel(catalog_id, &r)) {
		return 0;
	}
	*out = r.modelnum;
	return 1;
}

s32 s_setupResolveWeaponnum(const char *catalog_id, s32 *out)
{
	catalog_weapon_result_t r = {};
	if (!catalog_id || !catalog_id[0] || !out || !catalogResolveWeapon(catalog_id, &r)) {
		return 0;
	}
	*out = r.weapon_num;
	return 1;
}

s32 s_setupResolveBodyNum(const char *catalog_id, s32 *out)
{
	catalog_body_result_t r = {};
	// The number is taken from the catalog entry, so a successful lookup without an entry has to
	// count as a failure, or the next line would read through a null pointer.
	if (!catalog_id || !catalog_id[0] || !out || !catalogResolveBody(catalog_id, &r) || !r.entry) {
		return 0;
	}
	*out = r.entry->runtime_index;
	return 1;
}

s32 s_setupResolveHeadNum(const char *catalog_id, s32 *out)
{
	catalog_head_result_t r = {};
	// As for bodies, a result without an entry is refused because the number is read from the
	// entry.
	if (!catalog_id || !catalog_id[0] || !out || !catalogResolveHead(catalog_id, &r) || !r.entry) {
		return 0;
	}
	*out = r.entry->runtime_index;
	return 1;
}

// Maps "none" to 0 and "mp_location_0" to "mp_location_15" to 240 to 255, so "mp_location_5" gives
// 245. Other text fails and leaves *out alone.
s32 s_setupResolveWeaponSelector(const char *value, s32 *out)
{
	if (!value || !out) {
		return 0;
	}
	if (strcmp(value, "none") == 0) {
		*out = 0;
		return 1;
	}
	if (!s_startsWith(value, "mp_location_")) {
		return 0;
	}
	const char *p = value + strlen("mp_location_");
	s32 n;
	char *endp = nullptr;
	// The digit test comes first because strtol itself would accept leading spaces and a sign. The
	// comma expression assigns n and then yields *endp, so text after the number is refused too;
	// endp is set by then because strtol has run.
	if (!isdigit((unsigned char)*p) || (n = (s32)strtol(p, &endp, 10), *endp) || n < 0 || n > 15) {
		return 0;
	}
	*out = 240 + n;
	return 1;
}

// Returns a pointer into field, not a copy, so it lives as long as field does. The dot is
// required: "hover.yrot" gives "yrot", while "hoverbike.lean_diff" gives null for the prefix
// "hover" and can reach the table.
const char *s_setupFieldAfterPrefix(const char *field, const char *prefix)
{
	if (!field || !prefix) {
		return nullptr;
	}
	const size_t n = strlen(prefix);
	return strncmp(field, prefix, n) == 0 && field[n] == '.' ? field + n + 1 : nullptr;
}

// Expects a field that is not null and a record whose type has the object header;
// s_setupApplyKnownField checks both before calling.
s32 s_setupApplyDefaultField(scenario_source_setup_record *record, const char *field, const char *type,
		const char *value, const char *catalog_id)
{
	// A model without a catalog id counts as applied and leaves the bytes at offset 4 as they are.
	// An id that is present but unknown fails.
	if (strcmp(field, "base.model") == 0) {
		return !catalog_id || !catalog_id[0] ? 1
											 : s_writeResolved(record, W_S16, 4, s_setupResolveModelnum, catalog_id);
	}
	for (const FieldRow &row : s_Fields) {
		if (row.type == TYPE_BASE) {
			// The null ref is enough because no header row uses RD_RECREF. Only a result of
			// exactly 1 ends the search, so a bad index or unreadable value runs through the
			// remaining rows and ends in the final 0.
			const s32 r = s_applyRow(record, row, field, type, value, nullptr);
			if (r == 1) {
				return 1;
			}
		}
	}
	return 0;
}

s32 s_setupApplyCharacterField(scenario_source_setup_record *record, const char *field, const char *type,
		const char *value, const char *catalog_id)
{
	// This only checks the value. An accepted kind goes on to the table below, whose row writes
	// the 9 at offset 3.
	if (strcmp(field, "character.kind") == 0) {
		// The kind is the command's type byte: another value would make the loader walk the stream by another
		// command's length.
		s32 kind;
		if (!s_parseInteger(value, &kind) || kind != 9) {
			return 0;
		}
	}
	if (strcmp(field, "character.body") == 0) {
		return s_writeResolved(record, W_U8, 12, s_setupResolveBodyNum, catalog_id);
	}
	if (strcmp(field, "character.head") == 0) {
		// The two selector words are handled before the catalog: "random" stores 255 and
		// "embedded" stores 0. Any other selector text is not an error in itself and falls through
		// to the catalog id.
		if (type && strcmp(type, "head_selector") == 0 && value) {
			if (strcmp(value, "random") == 0) {
				return s_setupWriteU8(record, 13, 255);
			}
			if (strcmp(value, "embedded") == 0) {
				return s_setupWriteU8(record, 13, 0);
			}
		}
		// Without an id the head becomes 255, the same value as "random". The body above has no
		// such default and fails without an id.
		return catalog_id && catalog_id[0] ? s_writeResolved(record, W_S8, 13, s_setupResolveHeadNum, catalog_id)
										   : s_setupWriteU8(record, 13, 255);
	}
	for (const FieldRow &row : s_Fields) {
		// Covers the character fields that are plain places. The null ref suffices because no row
		// of type 9 uses RD_RECREF.
		if (row.type == 9 && s_applyRow(record, row, field, type, value, nullptr) == 1) {
			return 1;
		}
	}
	return 0;
}

// Number of rows in s_Fields, the exclusive upper bound for s_setupFieldPlaceAt. The sub-record
// members and the catalog-resolved places are not counted.
s32 s_setupFieldPlaceCount(void)
{
	return (s32)(sizeof(s_Fields) / sizeof(s_Fields[0]));
}

// Lets a caller walk the table by index without seeing its types. The width is given as a size in
// bytes, so signedness and byte order are not visible, and the name points to a string literal
// that needs no freeing. A bad index or a null out gives 0 and writes nothing.
s32 s_setupFieldPlaceAt(s32 index, scenario_source_field_place *out)
{
	if (index < 0 || index >= s_setupFieldPlaceCount() || !out) {
		return 0;
	}
	const FieldRow &r = s_Fields[index];
	*out = {r.type, r.name, (s32)r.reader, r.offset, s_widthSize(r.width), (s32)r.shape, r.count};
	return 1;
}

// Tries the places from the most specific to the general one: the command order, the header, the
// character fields, the special appliers and last the table. It returns 1 when the field was
// stored or there was nothing to do, and 0 otherwise. The table argument is used only to report an
// error.
s32 s_setupApplyKnownField(scenario_source_setup_table *table, scenario_source_setup_record *record, const char *field,
		const char *type, const char *value, const char *catalog_id, const char *ref_record_id)
{
	// Nothing to apply counts as success, so an empty field name does not stop a caller that walks
	// over rows.
	if (!record || !field || !field[0]) {
		return 1;
	}
	// From here on value is never null, which the string comparisons and parsers below can count
	// on.
	value = value ? value : "";
	if (strcmp(field, "command.order") == 0) {
		s32 order;
		if (!s_parseInteger(value, &order)) {
			return 0;
		}
		// The order is kept in the record structure itself; no byte of the command is written.
		record->order = order;
		return 1;
	}
	// The result is final for header fields. For a type without the header, a "base." field goes
	// on and fails at the end, because the table loop skips the header rows.
	if (s_setupObjTypeHasDefaultBase(record->type) && s_startsWith(field, "base.")) {
		return s_setupApplyDefaultField(record, field, type, value, catalog_id);
	}
	if (record->type == 9 && s_startsWith(field, "character.")) {
		return s_setupApplyCharacterField(record, field, type, value, catalog_id);
	}
	const s32 r = s_applySpecialField(record, field, type, value, catalog_id, ref_record_id);
	// Zero or more means that a special applier recognised the field. After a failure there the
	// table is not searched, and control goes on to the error report below.
	if (r >= 0) {
		if (r == 1) {
			return 1;
		}
	} else {
		for (const FieldRow &row : s_Fields) {
			// The second test matters for a record of type 0: it would otherwise equal TYPE_BASE,
			// and header offsets would be written into a record that has no such header.
			if (row.type == record->type && row.type != TYPE_BASE
					&& s_applyRow(record, row, field, type, value, ref_record_id) == 1) {
				return 1;
			}
		}
	}
	// Leaves a message for record references that carry an id, whether the field is unknown, the
	// target did not resolve or the difference did not fit. Other failures return 0 without a
	// message. Header and character fields returned earlier and do not get here.
	if (type && strcmp(type, "record_ref") == 0 && ref_record_id && ref_record_id[0]) {
		s_setupTableSetError(table, "setup record reference field '%s' is not compiled yet", field, "");
	}
	return 0;
}

} // extern "C"
