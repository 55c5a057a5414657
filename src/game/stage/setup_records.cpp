/*
 * The byte layout of every setup command record, checked at compile time:
 * the stream is written by the stage compiler and read in place, so a
 * field one byte off would misread every stage. Record sizes equal the
 * command lengths of the stream in words.
 */
#include <stddef.h>

#include "game/setup.h"

// Pins the record layouts of game/setup.h with compile-time assertions alone, so it adds no
// run-time code and a mismatch stops the build. One macro fixes a member's offset, the other a
// record's whole size in 4-byte words. Both are needed: offsets miss trailing padding or an extra
// last member, while a size misses two equal-sized members that changed places. The checks also
// lean on each other: defaultobj is 28 words, 28 * 4 = 112 = 0x70 bytes, and the records with a
// base member start their own fields at exactly 0x70.
#define QV_SETUP_AT(rec, field, off) static_assert(offsetof(rec, field) == (off), #rec "." #field " at " #off)
// The comparison is in bytes, so 64 words means sizeof must be 256, tail padding included. The
// parentheses keep an argument such as 28 + 2 from being read as 28 + 2 * 4, and # puts the
// argument in the message as written, giving for example "doorobj is 64 words".
#define QV_SETUP_WORDS(rec, words) static_assert(sizeof(rec) == (words) * 4, #rec " is " #words " words")


QV_SETUP_AT(defaultobj, extrascale, 0x0);
QV_SETUP_AT(defaultobj, hidden2, 0x2);
// The type is the fourth byte of the record, the same place as packedchr's typenum, so moving
// either one breaks the match between the two record kinds.
QV_SETUP_AT(defaultobj, type, 0x3);
QV_SETUP_AT(defaultobj, modelnum, 0x4);
QV_SETUP_AT(defaultobj, pad, 0x6);
QV_SETUP_AT(defaultobj, flags, 0x8);
QV_SETUP_AT(defaultobj, flags2, 0xc);
QV_SETUP_AT(defaultobj, flags3, 0x10);
// prop and model are 8 bytes apart and start on multiples of 8, where the flag words before them
// step by 4. Inserting a 4-byte field ahead of prop can therefore shift what follows by more than
// 4 bytes once alignment is applied.
QV_SETUP_AT(defaultobj, prop, 0x18);
QV_SETUP_AT(defaultobj, model, 0x20);
// From 0x28 to hidden at 0x4c there are 36 bytes, room for nine 4-byte values.
QV_SETUP_AT(defaultobj, realrot, 0x28);
QV_SETUP_AT(defaultobj, hidden, 0x4c);
QV_SETUP_AT(defaultobj, geotilef, 0x50);
QV_SETUP_AT(defaultobj, projectile, 0x58);
QV_SETUP_AT(defaultobj, damage, 0x60);
QV_SETUP_AT(defaultobj, maxdamage, 0x62);
QV_SETUP_AT(defaultobj, shadecol, 0x64);
QV_SETUP_AT(defaultobj, nextcol, 0x68);
QV_SETUP_AT(defaultobj, floorcol, 0x6c);
// The last checked field leaves two bytes up to 0x70, the end of defaultobj. A wider count here
// would push the size past 28 words and move the own fields of the records built on it.
QV_SETUP_AT(defaultobj, geocount, 0x6e);

QV_SETUP_AT(doorobj, maxfrac, 0x70);
QV_SETUP_AT(doorobj, perimfrac, 0x74);
QV_SETUP_AT(doorobj, accel, 0x78);
QV_SETUP_AT(doorobj, decel, 0x7c);
QV_SETUP_AT(doorobj, maxspeed, 0x80);
QV_SETUP_AT(doorobj, doorflags, 0x84);
QV_SETUP_AT(doorobj, doortype, 0x86);
QV_SETUP_AT(doorobj, keyflags, 0x88);
QV_SETUP_AT(doorobj, autoclosetime, 0x8c);
QV_SETUP_AT(doorobj, frac, 0x90);
QV_SETUP_AT(doorobj, fracspeed, 0x94);
QV_SETUP_AT(doorobj, mode, 0x98);
QV_SETUP_AT(doorobj, glasshits, 0x99);
QV_SETUP_AT(doorobj, fadealpha, 0x9a);
QV_SETUP_AT(doorobj, xludist, 0x9c);
QV_SETUP_AT(doorobj, opadist, 0x9e);
QV_SETUP_AT(doorobj, startpos, 0xa0);
// unk98 and mtx98 are both at 0xb0, so they share storage, and unka4 at 0xc0 lies inside the same
// stretch, which runs to sibling at 0xd8 (40 bytes). Writing through one view changes what the
// others read. The digits in these names are not the offsets; go by the numbers checked here.
QV_SETUP_AT(doorobj, unk98, 0xb0);
QV_SETUP_AT(doorobj, unka4, 0xc0);
QV_SETUP_AT(doorobj, mtx98, 0xb0);
QV_SETUP_AT(doorobj, sibling, 0xd8);
QV_SETUP_AT(doorobj, lastopen60, 0xe0);
QV_SETUP_AT(doorobj, portalnum, 0xe4);
QV_SETUP_AT(doorobj, soundtype, 0xe6);
QV_SETUP_AT(doorobj, fadetime60, 0xe7);
QV_SETUP_AT(doorobj, lastcalc60, 0xe8);
QV_SETUP_AT(doorobj, laserfade, 0xec);
QV_SETUP_AT(doorobj, unusedmaybe, 0xed);
QV_SETUP_AT(doorobj, shadeinfo1, 0xf0);
QV_SETUP_AT(doorobj, shadeinfo2, 0xf4);
QV_SETUP_AT(doorobj, actual1, 0xf8);
QV_SETUP_AT(doorobj, actual2, 0xf9);
QV_SETUP_AT(doorobj, extra1, 0xfa);
QV_SETUP_AT(doorobj, extra2, 0xfb);
// base is a named member, not a C++ base class, and at offset 0 it has the same address as the
// record. That is what lets one pointer value serve for both the door and its common part.
QV_SETUP_AT(doorobj, base, 0x0);

QV_SETUP_AT(doorscaleobj, scale, 0x4);

// The same field name is at 0x88 in doorobj, so a key and a door cannot be read through each
// other's type even though both carry keyflags.
QV_SETUP_AT(keyobj, keyflags, 0x70);
QV_SETUP_AT(keyobj, base, 0x0);

QV_SETUP_AT(cctvobj, lookatpadnum, 0x70);
QV_SETUP_AT(cctvobj, toleft, 0x72);
// The next field is at 0xb4, which leaves 0x40 = 64 bytes here, the size of sixteen 4-byte values.
QV_SETUP_AT(cctvobj, camrotm, 0x74);
QV_SETUP_AT(cctvobj, yzero, 0xb4);
QV_SETUP_AT(cctvobj, yrot, 0xb8);
QV_SETUP_AT(cctvobj, yleft, 0xbc);
QV_SETUP_AT(cctvobj, yright, 0xc0);
QV_SETUP_AT(cctvobj, yspeed, 0xc4);
QV_SETUP_AT(cctvobj, ymaxspeed, 0xc8);
QV_SETUP_AT(cctvobj, seevarektime60, 0xcc);
QV_SETUP_AT(cctvobj, maxdist, 0xd0);
QV_SETUP_AT(cctvobj, xzero, 0xd4);
QV_SETUP_AT(cctvobj, base, 0x0);

QV_SETUP_AT(ammocrateobj, ammotype, 0x70);
QV_SETUP_AT(ammocrateobj, base, 0x0);

QV_SETUP_AT(weaponobj, gunsettings, 0x70);
// Only one byte is available before dualweaponnum at 0x75, so the timer has at most 256 distinct
// values; widening it would shift the two fields behind it.
QV_SETUP_AT(weaponobj, fadeouttimer60, 0x74);
QV_SETUP_AT(weaponobj, dualweaponnum, 0x75);
QV_SETUP_AT(weaponobj, timer240, 0x76);
QV_SETUP_AT(weaponobj, dualweapon, 0x78);
QV_SETUP_AT(weaponobj, base, 0x0);

QV_SETUP_AT(packedchr, chrindex, 0x0);
QV_SETUP_AT(packedchr, unk02, 0x2);
QV_SETUP_AT(packedchr, typenum, 0x3);
QV_SETUP_AT(packedchr, spawnflags, 0x4);
QV_SETUP_AT(packedchr, chrnum, 0x8);
QV_SETUP_AT(packedchr, padnum, 0xa);
QV_SETUP_AT(packedchr, bodynum, 0xc);
QV_SETUP_AT(packedchr, headnum, 0xd);
QV_SETUP_AT(packedchr, ailistnum, 0xe);
QV_SETUP_AT(packedchr, padpreset, 0x10);
QV_SETUP_AT(packedchr, chrpreset, 0x12);
QV_SETUP_AT(packedchr, hearscale, 0x14);
QV_SETUP_AT(packedchr, viewdist, 0x16);
QV_SETUP_AT(packedchr, flags, 0x18);
QV_SETUP_AT(packedchr, flags2, 0x1c);
QV_SETUP_AT(packedchr, team, 0x20);
QV_SETUP_AT(packedchr, squadron, 0x21);
QV_SETUP_AT(packedchr, chair, 0x22);
QV_SETUP_AT(packedchr, convtalk, 0x24);
QV_SETUP_AT(packedchr, tude, 0x28);
QV_SETUP_AT(packedchr, naturalanim, 0x29);
QV_SETUP_AT(packedchr, yvisang, 0x2a);
// The last byte of the record: 0x2b + 1 = 0x2c = 44 bytes, which is the 11 words checked below,
// with no tail padding to absorb a new field.
QV_SETUP_AT(packedchr, teamscandist, 0x2b);

QV_SETUP_AT(singlemonitorobj, screen, 0x70);
// The offset follows from tvscreen: 0x70 + 32 words * 4 = 0x70 + 0x80 = 0xf0. A change to the size
// of tvscreen has to be carried into this record and multimonitorobj.
QV_SETUP_AT(singlemonitorobj, owneroffset, 0xf0);
QV_SETUP_AT(singlemonitorobj, ownerpart, 0xf2);
QV_SETUP_AT(singlemonitorobj, imagenum, 0xf3);
QV_SETUP_AT(singlemonitorobj, base, 0x0);

QV_SETUP_AT(multimonitorobj, screens, 0x70);
// The screens take 0x270 - 0x70 = 0x200 bytes, which is four times the 0x80 bytes of a tvscreen.
QV_SETUP_AT(multimonitorobj, imagenums, 0x270);
QV_SETUP_AT(multimonitorobj, base, 0x0);

QV_SETUP_AT(autogunobj, targetpad, 0x70);
QV_SETUP_AT(autogunobj, firing, 0x72);
QV_SETUP_AT(autogunobj, firecount, 0x73);
QV_SETUP_AT(autogunobj, yzero, 0x74);
QV_SETUP_AT(autogunobj, ymaxleft, 0x78);
QV_SETUP_AT(autogunobj, ymaxright, 0x7c);
QV_SETUP_AT(autogunobj, yrot, 0x80);
QV_SETUP_AT(autogunobj, yspeed, 0x84);
QV_SETUP_AT(autogunobj, xzero, 0x88);
QV_SETUP_AT(autogunobj, xrot, 0x8c);
QV_SETUP_AT(autogunobj, xspeed, 0x90);
QV_SETUP_AT(autogunobj, maxspeed, 0x94);
QV_SETUP_AT(autogunobj, aimdist, 0x98);
QV_SETUP_AT(autogunobj, barrelspeed, 0x9c);
QV_SETUP_AT(autogunobj, barrelrot, 0xa0);
QV_SETUP_AT(autogunobj, lastseevarek60, 0xa4);
QV_SETUP_AT(autogunobj, lastaimvarek60, 0xa8);
QV_SETUP_AT(autogunobj, allowsoundframe, 0xac);
QV_SETUP_AT(autogunobj, beam, 0xb0);
QV_SETUP_AT(autogunobj, shotvareksum, 0xb8);
// Eight bytes are set aside here, up to targetteam at 0xc8. The target of chopperobj has only two,
// from 0xb0 to 0xb2, so the two fields share a name but not a representation.
QV_SETUP_AT(autogunobj, target, 0xc0);
QV_SETUP_AT(autogunobj, targetteam, 0xc8);
QV_SETUP_AT(autogunobj, ammoquantity, 0xc9);
QV_SETUP_AT(autogunobj, nextchrtest, 0xca);
QV_SETUP_AT(autogunobj, base, 0x0);

QV_SETUP_AT(linkgunsobj, offset1, 0x4);
QV_SETUP_AT(linkgunsobj, offset2, 0x6);

QV_SETUP_AT(grenadeprobobj, chrnum, 0x4);
QV_SETUP_AT(grenadeprobobj, probability, 0x6);

QV_SETUP_AT(linkliftdoorobj, unk00, 0x0);
QV_SETUP_AT(linkliftdoorobj, door, 0x8);
QV_SETUP_AT(linkliftdoorobj, lift, 0x10);
QV_SETUP_AT(linkliftdoorobj, next, 0x18);
QV_SETUP_AT(linkliftdoorobj, stopnum, 0x20);

// The slots run from 0x70 to the end of the record at 48 * 4 = 0xc0, 80 bytes in total.
QV_SETUP_AT(multiammocrateobj, slots, 0x70);
QV_SETUP_AT(multiammocrateobj, base, 0x0);

QV_SETUP_AT(shieldobj, initialamount, 0x70);
QV_SETUP_AT(shieldobj, amount, 0x74);
QV_SETUP_AT(shieldobj, unk64, 0x78);
QV_SETUP_AT(shieldobj, base, 0x0);

QV_SETUP_AT(tag, identifier, 0x0);
QV_SETUP_AT(tag, tagnum, 0x4);
QV_SETUP_AT(tag, cmdoffset, 0x6);
QV_SETUP_AT(tag, next, 0x8);
QV_SETUP_AT(tag, obj, 0x10);

QV_SETUP_AT(objective, unk00, 0x0);
QV_SETUP_AT(objective, index, 0x4);
QV_SETUP_AT(objective, text, 0x8);
QV_SETUP_AT(objective, unk0c, 0xc);
QV_SETUP_AT(objective, flags, 0xe);
QV_SETUP_AT(objective, difficulties, 0xf);

QV_SETUP_AT(criteria_holograph, obj, 0x4);
QV_SETUP_AT(criteria_holograph, status, 0x8);
QV_SETUP_AT(criteria_holograph, next, 0x10);

QV_SETUP_AT(criteria_roomentered, pad, 0x4);
QV_SETUP_AT(criteria_roomentered, status, 0x8);
QV_SETUP_AT(criteria_roomentered, next, 0x10);

QV_SETUP_AT(criteria_throwinroom, unk04, 0x4);
// unk04 takes the place that pad has in criteria_roomentered, so pad and status each come 4 bytes
// later here. next is still at 0x10 in the three criteria records, and each is 6 words long.
QV_SETUP_AT(criteria_throwinroom, pad, 0x8);
QV_SETUP_AT(criteria_throwinroom, status, 0xc);
QV_SETUP_AT(criteria_throwinroom, next, 0x10);

QV_SETUP_AT(briefingobj, type, 0x4);
QV_SETUP_AT(briefingobj, text, 0x8);
QV_SETUP_AT(briefingobj, next, 0x10);

QV_SETUP_AT(textoverride, unk00, 0x0);
QV_SETUP_AT(textoverride, objoffset, 0x4);
QV_SETUP_AT(textoverride, weapon, 0x8);
QV_SETUP_AT(textoverride, obtaintext, 0xc);
QV_SETUP_AT(textoverride, ownertext, 0x10);
QV_SETUP_AT(textoverride, inventorytext, 0x14);
QV_SETUP_AT(textoverride, inventory2text, 0x18);
QV_SETUP_AT(textoverride, pickuptext, 0x1c);
QV_SETUP_AT(textoverride, next, 0x20);
QV_SETUP_AT(textoverride, obj, 0x28);

QV_SETUP_AT(padlockeddoorobj, door, 0x8);
QV_SETUP_AT(padlockeddoorobj, lock, 0x10);
QV_SETUP_AT(padlockeddoorobj, next, 0x18);

// ailist, aioffset and aireturnlist have the same offsets in truckobj, heliobj, hovercarobj and
// chopperobj. Code that reaches them through a shared view depends on that, so move them in the
// four records together or not at all.
QV_SETUP_AT(truckobj, ailist, 0x70);
QV_SETUP_AT(truckobj, aioffset, 0x78);
QV_SETUP_AT(truckobj, aireturnlist, 0x7a);
QV_SETUP_AT(truckobj, speed, 0x7c);
QV_SETUP_AT(truckobj, wheelxrot, 0x80);
QV_SETUP_AT(truckobj, wheelyrot, 0x84);
QV_SETUP_AT(truckobj, speedaim, 0x88);
QV_SETUP_AT(truckobj, speedtime60, 0x8c);
QV_SETUP_AT(truckobj, turnrot60, 0x90);
QV_SETUP_AT(truckobj, roty, 0x94);
QV_SETUP_AT(truckobj, path, 0x98);
QV_SETUP_AT(truckobj, nextstep, 0xa0);
QV_SETUP_AT(truckobj, base, 0x0);

QV_SETUP_AT(heliobj, ailist, 0x70);
QV_SETUP_AT(heliobj, aioffset, 0x78);
QV_SETUP_AT(heliobj, aireturnlist, 0x7a);
QV_SETUP_AT(heliobj, rotoryrot, 0x7c);
QV_SETUP_AT(heliobj, rotoryspeed, 0x80);
QV_SETUP_AT(heliobj, rotoryspeedaim, 0x84);
QV_SETUP_AT(heliobj, rotoryspeedtime, 0x88);
// speed is at 0x8c here because the rotor fields come first; in truckobj, hovercarobj and
// chopperobj it is at 0x7c. The match between the vehicle records ends after aireturnlist.
QV_SETUP_AT(heliobj, speed, 0x8c);
QV_SETUP_AT(heliobj, speedaim, 0x90);
QV_SETUP_AT(heliobj, speedtime60, 0x94);
QV_SETUP_AT(heliobj, yrot, 0x98);
QV_SETUP_AT(heliobj, path, 0xa0);
QV_SETUP_AT(heliobj, nextstep, 0xa8);
QV_SETUP_AT(heliobj, base, 0x0);

QV_SETUP_AT(glassobj, portalnum, 0x70);
QV_SETUP_AT(glassobj, base, 0x0);

QV_SETUP_AT(safeitemobj, item, 0x8);
QV_SETUP_AT(safeitemobj, safe, 0x10);
QV_SETUP_AT(safeitemobj, door, 0x18);
QV_SETUP_AT(safeitemobj, next, 0x20);

QV_SETUP_AT(cameraposobj, type, 0x0);
QV_SETUP_AT(cameraposobj, x, 0x4);
QV_SETUP_AT(cameraposobj, y, 0x8);
QV_SETUP_AT(cameraposobj, z, 0xc);
QV_SETUP_AT(cameraposobj, theta, 0x10);
QV_SETUP_AT(cameraposobj, verta, 0x14);
QV_SETUP_AT(cameraposobj, pad, 0x18);

QV_SETUP_AT(tintedglassobj, xludist, 0x70);
QV_SETUP_AT(tintedglassobj, opadist, 0x72);
QV_SETUP_AT(tintedglassobj, opacity, 0x74);
QV_SETUP_AT(tintedglassobj, portalnum, 0x76);
QV_SETUP_AT(tintedglassobj, unk64, 0x78);
QV_SETUP_AT(tintedglassobj, base, 0x0);

QV_SETUP_AT(liftobj, pads, 0x70);
// The doors span 0x78 to 0x98, 32 bytes, or four entries of 8 bytes; the pads before them have 8
// bytes in total.
QV_SETUP_AT(liftobj, doors, 0x78);
QV_SETUP_AT(liftobj, dist, 0x98);
QV_SETUP_AT(liftobj, speed, 0x9c);
QV_SETUP_AT(liftobj, accel, 0xa0);
QV_SETUP_AT(liftobj, maxspeed, 0xa4);
QV_SETUP_AT(liftobj, soundtype, 0xa8);
QV_SETUP_AT(liftobj, levelcur, 0xa9);
QV_SETUP_AT(liftobj, levelaim, 0xaa);
// prevpos fills the last 12 bytes: 0xac + 12 = 0xb8, which is 46 words. In hoverbikeobj the field
// of that name has only 8 bytes, from 0xb8 to 0xc0.
QV_SETUP_AT(liftobj, prevpos, 0xac);
QV_SETUP_AT(liftobj, base, 0x0);

QV_SETUP_AT(linksceneryobj, trigger, 0x8);
QV_SETUP_AT(linksceneryobj, unexp, 0x10);
QV_SETUP_AT(linksceneryobj, exp, 0x18);
QV_SETUP_AT(linksceneryobj, next, 0x20);

QV_SETUP_AT(blockedpathobj, blocker, 0x8);
QV_SETUP_AT(blockedpathobj, waypoint1, 0x10);
QV_SETUP_AT(blockedpathobj, waypoint2, 0x12);
QV_SETUP_AT(blockedpathobj, next, 0x18);

QV_SETUP_AT(hoverbikeobj, hov, 0x70);
// This is 0x70 plus the 16 words of hov, 0x70 + 0x40 = 0xb0. hoverpropobj ends at the same point,
// since 44 words are also 0xb0 bytes.
QV_SETUP_AT(hoverbikeobj, speed, 0xb0);
QV_SETUP_AT(hoverbikeobj, prevpos, 0xb8);
QV_SETUP_AT(hoverbikeobj, w, 0xc0);
QV_SETUP_AT(hoverbikeobj, rels, 0xc4);
QV_SETUP_AT(hoverbikeobj, exreal, 0xcc);
QV_SETUP_AT(hoverbikeobj, ezreal, 0xd0);
QV_SETUP_AT(hoverbikeobj, ezreal2, 0xd4);
QV_SETUP_AT(hoverbikeobj, leanspeed, 0xd8);
QV_SETUP_AT(hoverbikeobj, leandiff, 0xdc);
QV_SETUP_AT(hoverbikeobj, maxspeedtime240, 0xe0);
QV_SETUP_AT(hoverbikeobj, speedabs, 0xe4);
QV_SETUP_AT(hoverbikeobj, speedrel, 0xec);
QV_SETUP_AT(hoverbikeobj, base, 0x0);

QV_SETUP_AT(hoverpropobj, hov, 0x70);
QV_SETUP_AT(hoverpropobj, base, 0x0);

QV_SETUP_AT(fanobj, yrot, 0x70);
QV_SETUP_AT(fanobj, yrotprev, 0x74);
QV_SETUP_AT(fanobj, ymaxspeed, 0x78);
QV_SETUP_AT(fanobj, yspeed, 0x7c);
QV_SETUP_AT(fanobj, yaccel, 0x80);
QV_SETUP_AT(fanobj, on, 0x84);
QV_SETUP_AT(fanobj, base, 0x0);

QV_SETUP_AT(hovercarobj, ailist, 0x70);
QV_SETUP_AT(hovercarobj, aioffset, 0x78);
QV_SETUP_AT(hovercarobj, aireturnlist, 0x7a);
QV_SETUP_AT(hovercarobj, speed, 0x7c);
QV_SETUP_AT(hovercarobj, speedaim, 0x80);
QV_SETUP_AT(hovercarobj, speedtime60, 0x84);
QV_SETUP_AT(hovercarobj, turnyspeed60, 0x88);
QV_SETUP_AT(hovercarobj, turnxspeed60, 0x8c);
QV_SETUP_AT(hovercarobj, turnrot60, 0x90);
QV_SETUP_AT(hovercarobj, roty, 0x94);
QV_SETUP_AT(hovercarobj, rotx, 0x98);
QV_SETUP_AT(hovercarobj, rotz, 0x9c);
QV_SETUP_AT(hovercarobj, path, 0xa0);
// From ailist up to nextstep, the fields listed for hovercarobj have the same offsets in
// chopperobj. Past this point they part: 0xae is dead here but ontarget there, and chopperobj
// keeps dead at 0x108.
QV_SETUP_AT(hovercarobj, nextstep, 0xa8);
QV_SETUP_AT(hovercarobj, status, 0xac);
QV_SETUP_AT(hovercarobj, dead, 0xae);
QV_SETUP_AT(hovercarobj, deadtimer60, 0xb0);
QV_SETUP_AT(hovercarobj, sparkstimer60, 0xb2);
QV_SETUP_AT(hovercarobj, base, 0x0);

QV_SETUP_AT(padeffectobj, effect, 0x4);
QV_SETUP_AT(padeffectobj, pad, 0x8);

QV_SETUP_AT(chopperobj, ailist, 0x70);
QV_SETUP_AT(chopperobj, aioffset, 0x78);
QV_SETUP_AT(chopperobj, aireturnlist, 0x7a);
QV_SETUP_AT(chopperobj, speed, 0x7c);
QV_SETUP_AT(chopperobj, speedaim, 0x80);
QV_SETUP_AT(chopperobj, speedtime60, 0x84);
// fall starts at the same byte as speed, so the two overlap: storing one overwrites the other, and
// a reader must know which of them is current.
QV_SETUP_AT(chopperobj, fall, 0x7c);
QV_SETUP_AT(chopperobj, turnyspeed60, 0x88);
QV_SETUP_AT(chopperobj, turnxspeed60, 0x8c);
QV_SETUP_AT(chopperobj, turnrot60, 0x90);
QV_SETUP_AT(chopperobj, roty, 0x94);
QV_SETUP_AT(chopperobj, rotx, 0x98);
QV_SETUP_AT(chopperobj, rotz, 0x9c);
QV_SETUP_AT(chopperobj, path, 0xa0);
QV_SETUP_AT(chopperobj, nextstep, 0xa8);
QV_SETUP_AT(chopperobj, weaponsarmed, 0xac);
QV_SETUP_AT(chopperobj, ontarget, 0xae);
QV_SETUP_AT(chopperobj, target, 0xb0);
QV_SETUP_AT(chopperobj, attackmode, 0xb2);
QV_SETUP_AT(chopperobj, cw, 0xb3);
QV_SETUP_AT(chopperobj, vx, 0xb4);
QV_SETUP_AT(chopperobj, vy, 0xb8);
QV_SETUP_AT(chopperobj, vz, 0xbc);
QV_SETUP_AT(chopperobj, power, 0xc0);
QV_SETUP_AT(chopperobj, otx, 0xc4);
QV_SETUP_AT(chopperobj, oty, 0xc8);
QV_SETUP_AT(chopperobj, otz, 0xcc);
QV_SETUP_AT(chopperobj, bob, 0xd0);
QV_SETUP_AT(chopperobj, bobstrength, 0xd4);
QV_SETUP_AT(chopperobj, targetvisible, 0xd8);
QV_SETUP_AT(chopperobj, timer60, 0xdc);
QV_SETUP_AT(chopperobj, patroltimer60, 0xe0);
QV_SETUP_AT(chopperobj, gunturnyspeed60, 0xe4);
QV_SETUP_AT(chopperobj, gunturnxspeed60, 0xe8);
QV_SETUP_AT(chopperobj, gunroty, 0xec);
QV_SETUP_AT(chopperobj, gunrotx, 0xf0);
QV_SETUP_AT(chopperobj, barrelrotspeed, 0xf4);
QV_SETUP_AT(chopperobj, barrelrot, 0xf8);
QV_SETUP_AT(chopperobj, fireslotthing, 0x100);
QV_SETUP_AT(chopperobj, dead, 0x108);
QV_SETUP_AT(chopperobj, base, 0x0);

QV_SETUP_AT(escastepobj, frame, 0x70);
QV_SETUP_AT(escastepobj, startx, 0x74);
QV_SETUP_AT(escastepobj, starty, 0x78);
QV_SETUP_AT(escastepobj, startz, 0x7c);
QV_SETUP_AT(escastepobj, base, 0x0);

QV_SETUP_AT(hov, type, 0x0);
QV_SETUP_AT(hov, flags, 0x1);
QV_SETUP_AT(hov, bobycur, 0x4);
QV_SETUP_AT(hov, bobytarget, 0x8);
QV_SETUP_AT(hov, bobyspeed, 0xc);
QV_SETUP_AT(hov, yrot, 0x10);
QV_SETUP_AT(hov, bobpitchcur, 0x14);
QV_SETUP_AT(hov, bobpitchtarget, 0x18);
QV_SETUP_AT(hov, bobpitchspeed, 0x1c);
QV_SETUP_AT(hov, bobrollcur, 0x20);
QV_SETUP_AT(hov, bobrolltarget, 0x24);
QV_SETUP_AT(hov, bobrollspeed, 0x28);
QV_SETUP_AT(hov, groundpitch, 0x2c);
QV_SETUP_AT(hov, y, 0x30);
QV_SETUP_AT(hov, ground, 0x34);
QV_SETUP_AT(hov, prevframe60, 0x38);
QV_SETUP_AT(hov, prevgroundframe60, 0x3c);

QV_SETUP_AT(tvscreen, cmdlist, 0x0);
QV_SETUP_AT(tvscreen, offset, 0x8);
QV_SETUP_AT(tvscreen, pause60, 0xa);
QV_SETUP_AT(tvscreen, tconfig, 0x10);
QV_SETUP_AT(tvscreen, rot, 0x18);
// Four groups of five 4-byte fields start here, for xscale, yscale, xmid and ymid, each with its
// value, frac, inc, old and new. A group is 20 bytes, so they start at 0x1c, 0x30, 0x44 and 0x58
// and end at 0x6c.
QV_SETUP_AT(tvscreen, xscale, 0x1c);
QV_SETUP_AT(tvscreen, xscalefrac, 0x20);
QV_SETUP_AT(tvscreen, xscaleinc, 0x24);
QV_SETUP_AT(tvscreen, xscaleold, 0x28);
QV_SETUP_AT(tvscreen, xscalenew, 0x2c);
QV_SETUP_AT(tvscreen, yscale, 0x30);
QV_SETUP_AT(tvscreen, yscalefrac, 0x34);
QV_SETUP_AT(tvscreen, yscaleinc, 0x38);
QV_SETUP_AT(tvscreen, yscaleold, 0x3c);
QV_SETUP_AT(tvscreen, yscalenew, 0x40);
QV_SETUP_AT(tvscreen, xmid, 0x44);
QV_SETUP_AT(tvscreen, xmidfrac, 0x48);
QV_SETUP_AT(tvscreen, xmidinc, 0x4c);
QV_SETUP_AT(tvscreen, xmidold, 0x50);
QV_SETUP_AT(tvscreen, xmidnew, 0x54);
QV_SETUP_AT(tvscreen, ymid, 0x58);
QV_SETUP_AT(tvscreen, ymidfrac, 0x5c);
QV_SETUP_AT(tvscreen, ymidinc, 0x60);
QV_SETUP_AT(tvscreen, ymidold, 0x64);
QV_SETUP_AT(tvscreen, ymidnew, 0x68);
// Each colour channel is three single bytes, current, old and new, so four channels fill 0x6c to
// 0x78. They are followed by one colfrac and one colinc, where each scale and midpoint group has
// its own pair.
QV_SETUP_AT(tvscreen, red, 0x6c);
QV_SETUP_AT(tvscreen, redold, 0x6d);
QV_SETUP_AT(tvscreen, rednew, 0x6e);
QV_SETUP_AT(tvscreen, green, 0x6f);
QV_SETUP_AT(tvscreen, greenold, 0x70);
QV_SETUP_AT(tvscreen, greennew, 0x71);
QV_SETUP_AT(tvscreen, blue, 0x72);
QV_SETUP_AT(tvscreen, blueold, 0x73);
QV_SETUP_AT(tvscreen, bluenew, 0x74);
QV_SETUP_AT(tvscreen, alpha, 0x75);
QV_SETUP_AT(tvscreen, alphaold, 0x76);
QV_SETUP_AT(tvscreen, alphanew, 0x77);
QV_SETUP_AT(tvscreen, colfrac, 0x78);
QV_SETUP_AT(tvscreen, colinc, 0x7c);

QV_SETUP_WORDS(defaultobj, 28);
QV_SETUP_WORDS(doorobj, 64);
QV_SETUP_WORDS(doorscaleobj, 2);
QV_SETUP_WORDS(keyobj, 30);
QV_SETUP_WORDS(cctvobj, 54);
QV_SETUP_WORDS(ammocrateobj, 30);
QV_SETUP_WORDS(weaponobj, 32);
// An odd word count also limits alignment, because sizeof is a multiple of it: 44 bytes rules out
// a member aligned to 8, which would round the record up to 48. The same holds for cameraposobj
// with 7 words and padeffectobj with 3.
QV_SETUP_WORDS(packedchr, 11);
QV_SETUP_WORDS(singlemonitorobj, 62);
QV_SETUP_WORDS(multimonitorobj, 158);
QV_SETUP_WORDS(autogunobj, 52);
QV_SETUP_WORDS(linkgunsobj, 2);
QV_SETUP_WORDS(grenadeprobobj, 2);
QV_SETUP_WORDS(linkliftdoorobj, 10);
QV_SETUP_WORDS(multiammocrateobj, 48);
QV_SETUP_WORDS(shieldobj, 32);
QV_SETUP_WORDS(tag, 6);
QV_SETUP_WORDS(objective, 4);
QV_SETUP_WORDS(criteria_holograph, 6);
QV_SETUP_WORDS(criteria_roomentered, 6);
QV_SETUP_WORDS(criteria_throwinroom, 6);
QV_SETUP_WORDS(briefingobj, 6);
QV_SETUP_WORDS(textoverride, 12);
QV_SETUP_WORDS(padlockeddoorobj, 8);
QV_SETUP_WORDS(truckobj, 42);
QV_SETUP_WORDS(heliobj, 44);
QV_SETUP_WORDS(glassobj, 30);
QV_SETUP_WORDS(safeitemobj, 10);
// Only the size is pinned for tankobj, as for hatobj below; no assertion here fixes where their
// members are.
QV_SETUP_WORDS(tankobj, 32);
QV_SETUP_WORDS(cameraposobj, 7);
QV_SETUP_WORDS(tintedglassobj, 32);
QV_SETUP_WORDS(liftobj, 46);
QV_SETUP_WORDS(linksceneryobj, 10);
QV_SETUP_WORDS(blockedpathobj, 8);
QV_SETUP_WORDS(hoverbikeobj, 62);
QV_SETUP_WORDS(hoverpropobj, 44);
QV_SETUP_WORDS(fanobj, 34);
QV_SETUP_WORDS(hovercarobj, 46);
QV_SETUP_WORDS(padeffectobj, 3);
QV_SETUP_WORDS(chopperobj, 68);
QV_SETUP_WORDS(escastepobj, 32);
QV_SETUP_WORDS(hov, 16);
QV_SETUP_WORDS(tvscreen, 32);
// The same 28 words as defaultobj, so a hat takes no more room in the stream than a plain object.
QV_SETUP_WORDS(hatobj, 28);
// These are table rows, not setup commands, so their size is given in bytes: row i starts at i *
// 16, and a larger row would shift each one after the first. Both types share one assertion, so a
// failure does not tell which of them changed.
static_assert(sizeof(ailist) == 16 && sizeof(path) == 16, "table rows are 16 bytes");
