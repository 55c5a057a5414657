/*
 * Weapon record parser.
 *
 * A weapon manifest carries one weapon in the layout the weapon code uses.
 * Sub-records (functions, ammunition, settings, visibility lists) come from
 * the append-only pools and stay used even when the weapon is dropped. All
 * function layouts share one pool element; `_struct` chooses which layout a
 * key after it writes, so key order in the text matters. Runs with the pool
 * mutex held.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "loaderpool_internal.h"
#include "system.h"

namespace {

// Zeroed elements from an append-only pool, or null with POOL_FULL.
template <typename T>
T *allocFrom(T *pool, s32 *used, s32 cap, s32 count, const char *requester)
{
	// A zero or negative count gets null without a log line. A negative one would otherwise pass
	// the room test below and move *used backwards.
	if (count <= 0) {
		return nullptr;
	}
	// Comparing with the room left avoids adding count to *used, which could overflow. A request
	// is served whole or not at all: with cap 10 and used 8, a count of 3 is refused because 3 >
	// 2, and *used stays 8.
	if (count > cap - *used) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.POOL_FULL: %s wants %d, used=%d cap=%d", requester, count, *used,
				cap);
		return nullptr;
	}
	T *p = &pool[*used];
	// Clearing here is what lets the key readers write just the keys present in the manifest; a
	// missing key then reads as zero or null.
	memset((void *)p, 0, sizeof(T) * (size_t)count);
	*used += count;
	return p;
}

} // namespace

// The noise, recoil and aim allocators use the same cap constant, but each pool has its own
// counter, so filling one takes no room from the others.
inventory_ammo *allocAmmos(s32 count, const char *requester)
{
	return allocFrom(s_Ammos, &s_AmmosUsed, LOADER_POOL_SETTINGS, count, requester);
}

weaponfunc_any_t *allocWeaponFuncs(s32 count, const char *requester)
{
	return allocFrom(s_WeaponFuncs, &s_WeaponFuncsUsed, LOADER_POOL_WEAPON_FUNCS, count, requester);
}

noisesettings *allocNoiseSettings(s32 count, const char *requester)
{
	return allocFrom(s_NoiseSettings, &s_NoiseSettingsUsed, LOADER_POOL_SETTINGS, count, requester);
}

recoilsettings *allocRecoilSettings(s32 count, const char *requester)
{
	return allocFrom(s_RecoilSettings, &s_RecoilSettingsUsed, LOADER_POOL_SETTINGS, count, requester);
}

invaimsettings *allocAimSettings(s32 count, const char *requester)
{
	return allocFrom(s_AimSettings, &s_AimSettingsUsed, LOADER_POOL_SETTINGS, count, requester);
}

namespace {

/* An object value read into one record taken from its pool; anything else,
 * or an exhausted pool, is skipped and leaves *out as it was. */
template <typename T>
void readPooledObject(jstream_t *s, T *(*alloc)(s32, const char *), const char *requester, jstream_key_fn key, T **out)
{
	// The value's kind is tested before allocating, so a null or a number where an object belongs
	// uses up no pool element.
	T *p = s->cur.kind == JT_LBRACE ? alloc(1, requester) : nullptr;
	if (!p) {
		jstream_skip_value(s);
		return;
	}
	// The record is filled first and linked into *out afterwards. An earlier value such as the
	// default aim settings therefore survives whenever no record could be taken.
	jstream_read_object(s, key, p);
	*out = p;
}

// [SECTION] settings objects

void aimKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	invaimsettings *a = (invaimsettings *)ctx;
	// The table holds addresses inside this one record, so it has to be rebuilt on each call and
	// cannot be made static.
	struct {
		const char *key;
		f32 *field;
	} floats[] = {{"zoomfov", &a->zoomfov}, {"guntransup", &a->guntransup}, {"guntransdown", &a->guntransdown},
		{"guntransside", &a->guntransside}, {"aimdamppal", &a->aimdamppal}, {"aimdamp", &a->aimdamp}};
	for (auto &f : floats) {
		if (jstream_str_eq(k, f.key)) {
			*f.field = jread_float(s, 0.0f);
			return;
		}
	}
	if (jstream_str_eq(k, "tracktype")) {
		// Just the low four bits are kept, so 18 (0x12) is stored as 2.
		a->tracktype = (u8)(jread_int(s, 0) & 0xf);
	} else if (jstream_str_eq(k, "unk18_04")) {
		a->unk18_04 = (u8)(jread_int(s, 0) & 0xf);
	} else if (jstream_str_eq(k, "flags")) {
		a->flags = (u32)jread_int(s, 0);
	} else {
		// The value of an unknown key still has to be consumed, or the stream would stand on it
		// when the next key is expected.
		jstream_skip_value(s);
	}
}

void noiseKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	noisesettings *n = (noisesettings *)ctx;
	struct {
		const char *key;
		f32 *field;
	} floats[] = {{"minradius", &n->minradius}, {"maxradius", &n->maxradius}, {"incradius", &n->incradius},
		{"decbasespeed", &n->decbasespeed}, {"decremspeed", &n->decremspeed}};
	for (auto &f : floats) {
		if (jstream_str_eq(k, f.key)) {
			*f.field = jread_float(s, 0.0f);
			return;
		}
	}
	jstream_skip_value(s);
}

// Same scheme as noiseKey: floats go through the table, and unk10 is handled apart because it is a
// byte, where 256 wraps to 0.
void recoilKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	recoilsettings *r = (recoilsettings *)ctx;
	struct {
		const char *key;
		f32 *field;
	} floats[] = {{"xrange", &r->xrange}, {"yrange", &r->yrange}, {"zrange", &r->zrange}, {"unk0c", &r->unk0c}};
	for (auto &f : floats) {
		if (jstream_str_eq(k, f.key)) {
			*f.field = jread_float(s, 0.0f);
			return;
		}
	}
	if (jstream_str_eq(k, "unk10")) {
		r->unk10 = (u8)jread_int(s, 0);
	} else {
		jstream_skip_value(s);
	}
}

// [SECTION] functions

struct FuncCtx {
	weaponfunc_any_t *f;
	char st[48];
};

bool stIs(const FuncCtx *c, const char *name)
{
	return strcmp(c->st, name) == 0;
}

// The three shooting layouts take their common fields through f->shoot, so one test covers damage,
// spread, recoil and the like for all of them.
bool stShootFamily(const FuncCtx *c)
{
	return stIs(c, "weaponfunc_shootsingle") || stIs(c, "weaponfunc_shootauto") || stIs(c, "weaponfunc_shootprojectile");
}

// Lets a key through before any `_struct` was read, on the assumption that it belongs to the
// layout named here. Once a `_struct` is known, a key of another layout is dropped, which matters
// because the layouts share the same memory.
bool stEmptyOr(const FuncCtx *c, const char *name)
{
	return !c->st[0] || stIs(c, name);
}

// Floats appended to the vibration pool (past its end dropped silently); the first one appended, or null.
f32 *readVibrations(jstream_t *s)
{
	if (s->cur.kind != JT_LBRACK) {
		jstream_skip_value(s);
		return nullptr;
	}
	// Stays null for an empty array and for a full pool, so the caller can tell that there is
	// nothing to point at.
	f32 *first = nullptr;
	jstream_advance(s);
	// The end-of-text test stops the loop when the closing bracket is missing.
	while (s->cur.kind != JT_RBRACK && s->cur.kind != JT_EOF) {
		f32 v = jread_float(s, 0.0f);
		// Values past the cap are still read, so the stream reaches the end of the array either
		// way.
		if (s_VibrationsUsed < LOADER_POOL_VIBRATIONS) {
			s_Vibrations[s_VibrationsUsed] = v;
			if (!first) {
				// Values of one array lie next to each other in the pool, so the address of the
				// first is enough. With 10 used and three floats read, they take elements 10 to 12
				// and the address of element 10 is returned. No count is returned.
				first = &s_Vibrations[s_VibrationsUsed];
			}
			s_VibrationsUsed++;
		}
		if (s->cur.kind == JT_COMMA) {
			jstream_advance(s);
		}
	}
	if (s->cur.kind == JT_RBRACK) {
		jstream_advance(s);
	}
	return first;
}

// Handles one key of a function object. Most branches read the value first and then test the
// layout, so the stream moves on even when the value is dropped. Header keys such as type, name
// and flags go to f->base whatever the layout.
void funcKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	FuncCtx *c = (FuncCtx *)ctx;
	weaponfunc_any_t *f = c->f;
	const bool empty = !c->st[0];
	// With no `_struct` yet, shared keys count as shooting ones: a "damage" placed before
	// "_struct": "weaponfunc_melee" goes to shoot.damage and not to melee.damage.
	const bool shoot = empty || stShootFamily(c);
	if (jstream_str_eq(k, "_struct")) {
		jread_string_buf(s, c->st, sizeof(c->st));
	} else if (jstream_str_eq(k, "type")) {
		f->base.type = jread_int(s, 0);
	} else if (jstream_str_eq(k, "name")) {
		f->base.name = (u16)jread_enum_or_int(s, JREF_LANG, 0, "weaponfunc.name");
	} else if (jstream_str_eq(k, "unk06")) {
		f->base.unk06 = (u8)jread_int(s, 0);
	} else if (jstream_str_eq(k, "ammoindex")) {
		f->base.ammoindex = (s8)jread_int(s, 0);
	} else if (jstream_str_eq(k, "noisesettings")) {
		if (s->cur.kind == JT_NULL) {
			// An explicit null clears a record that an earlier noisesettings key in the same
			// object may have set; other non-object values leave the field alone.
			f->base.noisesettings = nullptr;
			jstream_advance(s);
		} else {
			readPooledObject(s, allocNoiseSettings, "weaponfunc.noisesettings", noiseKey, &f->base.noisesettings);
		}
	} else if (jstream_str_eq(k, "fire_animation")) {
		f->base.fire_animation = loaderPoolResolveAnimNow(s);
	} else if (jstream_str_eq(k, "flags")) {
		f->base.flags = (u32)jread_int(s, 0);
	} else if (jstream_str_eq(k, "recoilsettings")) {
		readPooledObject(s, allocRecoilSettings, "weaponfunc.recoilsettings", recoilKey, &f->shoot.recoilsettings);
	} else if (jstream_str_eq(k, "recoverytime60")) {
		// The same key lands in a different field for each layout. The shooting field keeps 8
		// bits, so values should stay within -128 to 127; throw and special take the integer
		// without that cast. Under any other `_struct` the value is read and dropped.
		s32 v = jread_int(s, 0);
		if (shoot) {
			f->shoot.recoverytime60 = (s8)v;
		} else if (stIs(c, "weaponfunc_throw")) {
			f->throw_.recoverytime60 = v;
		} else if (stIs(c, "weaponfunc_special")) {
			f->special.recoverytime60 = v;
		}
	} else if (jstream_str_eq(k, "damage")) {
		f32 v = jread_float(s, 0.0f);
		if (shoot) {
			f->shoot.damage = v;
		} else if (stIs(c, "weaponfunc_throw")) {
			f->throw_.damage = v;
		} else if (stIs(c, "weaponfunc_melee")) {
			f->melee.damage = v;
		}
	} else if (jstream_str_eq(k, "spread") || jstream_str_eq(k, "recoildist") || jstream_str_eq(k, "recoilangle")
			|| jstream_str_eq(k, "slidemax") || jstream_str_eq(k, "impactforce")) {
		f32 v = jread_float(s, 0.0f);
		if (shoot) {
			// The outer condition admits five names, so whatever is not matched by the first four
			// must be impactforce. A name added to that condition needs its own line here, or it
			// would overwrite impactforce.
			f32 *field = jstream_str_eq(k, "spread") ? &f->shoot.spread
				: jstream_str_eq(k, "recoildist")    ? &f->shoot.recoildist
				: jstream_str_eq(k, "recoilangle")   ? &f->shoot.recoilangle
				: jstream_str_eq(k, "slidemax")      ? &f->shoot.slidemax
													 : &f->shoot.impactforce;
			*field = v;
		}
	} else if (jstream_str_eq(k, "unk25") || jstream_str_eq(k, "unk26") || jstream_str_eq(k, "unk27")
			|| jstream_str_eq(k, "duration60") || jstream_str_eq(k, "penetration")) {
		s32 v = jread_int(s, 0);
		if (shoot) {
			if (jstream_str_eq(k, "unk25")) {
				f->shoot.unk25 = (s8)v;
			} else if (jstream_str_eq(k, "unk26")) {
				f->shoot.unk26 = (s8)v;
			} else if (jstream_str_eq(k, "unk27")) {
				f->shoot.unk27 = (s8)v;
			} else if (jstream_str_eq(k, "duration60")) {
				f->shoot.duration60 = (u8)v;
			} else {
				// Reached just for penetration, the one name of the outer condition not tested
				// above.
				f->shoot.penetration = (u8)v;
			}
		}
	} else if (jstream_str_eq(k, "unk24")) {
		// One name, two fields: a signed byte in the shooting layouts and a 32-bit value in the
		// melee layout.
		s32 v = jread_int(s, 0);
		if (shoot) {
			f->shoot.unk24 = (s8)v;
		} else if (stIs(c, "weaponfunc_melee")) {
			f->melee.unk24 = (u32)v;
		}
	} else if (jstream_str_eq(k, "shootsound")) {
		s32 v = jread_enum_or_int(s, JREF_SFX, 0, "weaponfunc.shootsound");
		if (shoot) {
			f->shoot.shootsound = (u16)v;
		}
	} else if (jstream_str_eq(k, "initialrpm") || jstream_str_eq(k, "maxrpm")) {
		f32 v = jread_float(s, 0.0f);
		if (stEmptyOr(c, "weaponfunc_shootauto")) {
			(jstream_str_eq(k, "initialrpm") ? f->shootauto.initialrpm : f->shootauto.maxrpm) = v;
		}
	} else if (jstream_str_eq(k, "vibrationstart") || jstream_str_eq(k, "vibrationmax")) {
		bool start = jstream_str_eq(k, "vibrationstart");
		f32 *first = readVibrations(s);
		// An empty or unreadable list gives null and leaves the field as it was. The list is read
		// before the layout is tested, so its floats occupy the vibration pool even when no field
		// takes them.
		if (first && stEmptyOr(c, "weaponfunc_shootauto")) {
			(start ? f->shootauto.vibrationstart : f->shootauto.vibrationmax) = first;
		}
	} else if (jstream_str_eq(k, "turretaccel") || jstream_str_eq(k, "turretdecel")) {
		s32 v = jread_int(s, 0);
		if (stEmptyOr(c, "weaponfunc_shootauto")) {
			(jstream_str_eq(k, "turretaccel") ? f->shootauto.turretaccel : f->shootauto.turretdecel) = (s8)v;
		}
	} else if (jstream_str_eq(k, "projectilemodelnum")) {
		s32 v = jread_enum_or_int(s, JREF_FILE, 0, "weaponfunc.projectilemodelnum");
		// Two layouts have this field, so there is no default: without a `_struct` before it, the
		// value is read and dropped.
		if (stIs(c, "weaponfunc_shootprojectile")) {
			f->shootprojectile.projectilemodelnum = v;
		} else if (stIs(c, "weaponfunc_throw")) {
			f->throw_.projectilemodelnum = v;
		}
	} else if (jstream_str_eq(k, "unk44")) {
		// The layout decides even the type to read, an integer for shootprojectile and a float for
		// melee, so the test has to come before the read. With any other or no `_struct` the value
		// is skipped.
		if (stIs(c, "weaponfunc_shootprojectile")) {
			f->shootprojectile.unk44 = (u32)jread_int(s, 0);
		} else if (stIs(c, "weaponfunc_melee")) {
			f->melee.unk44 = jread_float(s, 0.0f);
		} else {
			jstream_skip_value(s);
		}
	} else if (jstream_str_eq(k, "speed")) {
		if (stIs(c, "weaponfunc_shootprojectile")) {
			f->shootprojectile.speed = jread_int(s, 0);
		} else {
			jstream_skip_value(s);
		}
	} else if (jstream_str_eq(k, "scale") || jstream_str_eq(k, "unk50") || jstream_str_eq(k, "reflectangle")) {
		f32 v = jread_float(s, 0.0f);
		if (stEmptyOr(c, "weaponfunc_shootprojectile")) {
			(jstream_str_eq(k, "scale") ? f->shootprojectile.scale
				: jstream_str_eq(k, "unk50") ? f->shootprojectile.unk50
											 : f->shootprojectile.reflectangle) = v;
		}
	} else if (jstream_str_eq(k, "traveldist") || jstream_str_eq(k, "timer60")) {
		s32 v = jread_int(s, 0);
		if (stEmptyOr(c, "weaponfunc_shootprojectile")) {
			(jstream_str_eq(k, "traveldist") ? f->shootprojectile.traveldist : f->shootprojectile.timer60) = v;
		}
	} else if (jstream_str_eq(k, "soundnum")) {
		s32 v = jread_enum_or_int(s, JREF_SFX, 0, "weaponfunc.soundnum");
		if (stEmptyOr(c, "weaponfunc_shootprojectile")) {
			f->shootprojectile.soundnum = (s16)v;
		}
	} else if (jstream_str_eq(k, "activatetime60")) {
		s32 v = jread_int(s, 0);
		if (stEmptyOr(c, "weaponfunc_throw")) {
			f->throw_.activatetime60 = (s16)v;
		}
	} else if (jstream_str_eq(k, "range")) {
		f32 v = jread_float(s, 0.0f);
		if (stEmptyOr(c, "weaponfunc_melee")) {
			f->melee.range = v;
		}
	} else if (jstream_str_eq(k, "unk1c") || jstream_str_eq(k, "unk20")) {
		s32 v = jread_int(s, 0);
		if (stEmptyOr(c, "weaponfunc_melee")) {
			(jstream_str_eq(k, "unk1c") ? f->melee.unk1c : f->melee.unk20) = (u32)v;
		}
	} else if (jstream_str_eq(k, "unk28") || jstream_str_eq(k, "unk2c")) {
		f32 v = jread_float(s, 0.0f);
		if (stEmptyOr(c, "weaponfunc_melee")) {
			(jstream_str_eq(k, "unk28") ? f->melee.unk28 : f->melee.unk2c) = v;
		}
	} else if (jstream_str_eq(k, "unk30") || jstream_str_eq(k, "unk34") || jstream_str_eq(k, "unk38")
			|| jstream_str_eq(k, "unk3c") || jstream_str_eq(k, "unk40")) {
		f32 v = jread_float(s, 0.0f);
		(jstream_str_eq(k, "unk30")   ? f->melee.unk30
			: jstream_str_eq(k, "unk34") ? f->melee.unk34
			: jstream_str_eq(k, "unk38") ? f->melee.unk38
			: jstream_str_eq(k, "unk3c") ? f->melee.unk3c
										 : f->melee.unk40) = v;
	} else if (jstream_str_eq(k, "unk48")) {
		f->melee.unk48 = (u32)jread_int(s, 0);
	} else if (jstream_str_eq(k, "specialfunc")) {
		f->special.specialfunc = jread_int(s, 0);
	} else if (jstream_str_eq(k, "device")) {
		f->device.device = (u32)jread_int(s, 0);
	} else {
		jstream_skip_value(s); // also `_symbol`
	}
}

// Gives one slot of the weapon's function pair. A null, a value that is not an object and a full
// pool all give an empty slot, and each path consumes its value so that the other slot can still
// be read.
void *parseWeaponFunc(jstream_t *s)
{
	if (s->cur.kind == JT_NULL) {
		jstream_advance(s);
		return nullptr;
	}
	if (s->cur.kind != JT_LBRACE) {
		jstream_skip_value(s);
		return nullptr;
	}
	// Zeroing the context empties st, so a `_struct` from the previous function does not carry
	// over to this one.
	FuncCtx c = {};
	c.f = allocWeaponFuncs(1, "weaponfunc");
	if (!c.f) {
		jstream_skip_value(s);
		return nullptr;
	}
	jstream_read_object(s, funcKey, &c);
	// The layouts overlay each other, so the address of the base header is also that of the full
	// record, and the weapon's function pointers can hold it whatever the layout.
	return &c.f->base;
}

// [SECTION] ammunition and lists

void ammoKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	inventory_ammo *a = (inventory_ammo *)ctx;
	if (jstream_str_eq(k, "type")) {
		a->type = (u32)jread_int(s, 0);
	} else if (jstream_str_eq(k, "casingeject")) {
		a->casingeject = (u32)jread_int(s, 0);
	} else if (jstream_str_eq(k, "clipsize")) {
		a->clipsize = (s16)jread_int(s, 0);
	} else if (jstream_str_eq(k, "flags")) {
		a->flags = (u8)jread_int(s, 0);
	} else if (jstream_str_eq(k, "reload_animation")) {
		a->reload_animation = loaderPoolResolveAnimNow(s);
	} else {
		jstream_skip_value(s);
	}
}

// Counterpart of parseWeaponFunc for the ammunition pair, with the same three ways to an empty
// slot.
void *parseAmmoIfPresent(jstream_t *s)
{
	if (s->cur.kind == JT_NULL) {
		jstream_advance(s);
		return nullptr;
	}
	if (s->cur.kind != JT_LBRACE) {
		jstream_skip_value(s);
		return nullptr;
	}
	inventory_ammo *a = allocAmmos(1, "ammo");
	if (!a) {
		jstream_skip_value(s);
		return nullptr;
	}
	jstream_read_object(s, ammoKey, a);
	return a;
}

// The next integer of an inner array, or false at its end (a comma before it consumed).
bool listNextInt(jstream_t *s, s32 *out)
{
	// The comma is optional, so the same call works for the first number and for those that follow
	// one.
	if (s->cur.kind == JT_COMMA) {
		jstream_advance(s);
	}
	// The closing bracket is left in place; finishInnerArray consumes it.
	if (s->cur.kind == JT_RBRACK || s->cur.kind == JT_EOF) {
		return false;
	}
	*out = jread_int(s, 0);
	return true;
}

// Passes over surplus values and the closing bracket, so that the outer array reader finds the
// stream just behind this element.
void finishInnerArray(jstream_t *s)
{
	while (s->cur.kind != JT_RBRACK && s->cur.kind != JT_EOF) {
		jstream_skip_value(s);
	}
	if (s->cur.kind == JT_RBRACK) {
		jstream_advance(s);
	}
}

// Remembers where a list starts in its pool. The elements follow one another there, so the first
// address stands for the list.
struct ListCtx {
	void *first;
};

/*
 * The next zeroed element of a list pool for one array element, with the
 * stream inside the element's inner array; null when the pool is full
 * (POOL_FULL logged) or the element is not an array (its element stays
 * zero), the value skipped either way.
 */
template <typename T>
T *listElement(jstream_t *s, ListCtx *l, T *pool, s32 *used, s32 cap, const char *what)
{
	// A list cut short by a full pool keeps the elements it already got. One that finds the pool
	// full from the start stays null.
	if (*used >= cap) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.POOL_FULL: %s", what);
		jstream_skip_value(s);
		return nullptr;
	}
	// The element is taken before the value is checked, so a malformed entry still occupies its
	// place in the list.
	T *e = &pool[(*used)++];
	*e = {};
	if (!l->first) {
		l->first = e;
	}
	if (s->cur.kind != JT_LBRACK) {
		jstream_skip_value(s);
		return nullptr;
	}
	jstream_advance(s);
	return e;
}

// Turns one array, a mnemonic followed by numbers, into a command. Numbers are taken in order and
// reading stops at the first one missing, which leaves the remaining fields zero. An unknown
// mnemonic leaves the whole element zero.
void gunviscmdElement(jstream_t *s, void *ctx)
{
	gunviscmd *g = listElement(s, (ListCtx *)ctx, s_Gunviscmds, &s_GunviscmdsUsed, LOADER_POOL_GUNVISCMDS, "gunviscmds");
	if (!g) {
		return;
	}
	char mnem[32];
	jread_string_buf(s, mnem, sizeof(mnem));
	s32 a = 0;
	if (!strcmp(mnem, "sethidden")) {
		// The operation is fixed here and the one number is the part: ["sethidden", 7] gives type
		// 1, op 1, partnum 7.
		g->type = 1;
		g->op = 1;
		if (listNextInt(s, &a)) {
			g->partnum = (u16)a;
		}
	} else if (!strcmp(mnem, "checkupgrade")) {
		// The longest form, with param first: ["checkupgrade", 3, 2, 40] gives type 4, param 3, op
		// 2, partnum 40.
		g->type = 4;
		if (listNextInt(s, &a)) {
			g->param = (u16)a;
			if (listNextInt(s, &a)) {
				g->op = (u8)a;
				if (listNextInt(s, &a)) {
					g->partnum = (u16)a;
				}
			}
		}
	} else if (!strcmp(mnem, "checkinlefthand") || !strcmp(mnem, "checkinrighthand")) {
		// Both hands share one form and differ just in type: ["checkinrighthand", 2, 9] gives type
		// 6, op 2, partnum 9.
		g->type = !strcmp(mnem, "checkinlefthand") ? 5 : 6;
		if (listNextInt(s, &a)) {
			g->op = (u8)a;
			if (listNextInt(s, &a)) {
				g->partnum = (u16)a;
			}
		}
	}
	finishInnerArray(s);
}

// Reads a pair of part and visibility, each cut to a byte: [5, 1] gives part 5, visible 1. With
// [5] alone visible stays 0, and an empty inner array leaves the element zero.
void partvisElement(jstream_t *s, void *ctx)
{
	modelpartvisibility *p = listElement(s, (ListCtx *)ctx, s_Partvis, &s_PartvisUsed, LOADER_POOL_PARTVIS, "partvis");
	if (!p) {
		return;
	}
	s32 v = 0;
	if (listNextInt(s, &v)) {
		p->part = (u8)v;
		if (s->cur.kind == JT_COMMA && listNextInt(s, &v)) {
			p->visible = (u8)v;
		}
	}
	finishInnerArray(s);
}

// Runs the element reader over the array and returns the address of the first element stored. Both
// a null value and an empty array give null.
void *readList(jstream_t *s, jstream_element_visit_fn element)
{
	if (s->cur.kind == JT_NULL) {
		jstream_advance(s);
		return nullptr;
	}
	ListCtx l = {};
	jstream_read_array(s, element, &l);
	return l.first;
}

// [SECTION] weapon record

struct BotPrefCtx {
	aibotweaponpreference p;
};

void botPrefKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	aibotweaponpreference *p = &((BotPrefCtx *)ctx)->p;
	// The position in this list is the case number in the switch below, so names and cases must be
	// changed together.
	static const char *const keys[] = {"unk00", "unk01", "unk02", "unk03", "haspriammogoal", "hassecammogoal",
		"pridistconfig", "secdistconfig", "targetammopri", "targetammosec", "criticalammopri", "criticalammosec",
		"reloaddelay", "allowpartialreloaddelay"};
	s32 which = -1;
	for (s32 i = 0; i < (s32)(sizeof(keys) / sizeof(keys[0])); i++) {
		if (jstream_str_eq(k, keys[i])) {
			which = i;
		}
	}
	if (which < 0) {
		jstream_skip_value(s);
		return;
	}
	s32 v = jread_int(s, 0);
	switch (which) {
	case 0: p->unk00 = (u8)v; break;
	case 1: p->unk01 = (u8)v; break;
	case 2: p->unk02 = (u8)v; break;
	case 3: p->unk03 = (u8)v; break;
	// Single-bit fields keep the lowest bit of the number, so 1 sets the flag but 2 clears it.
	case 4: p->haspriammogoal = v & 1; break;
	case 5: p->hassecammogoal = v & 1; break;
	case 6: p->pridistconfig = v & 0xf; break;
	case 7: p->secdistconfig = v & 0xf; break;
	case 8: p->targetammopri = (u16)v; break;
	case 9: p->targetammosec = (u16)v; break;
	case 10: p->criticalammopri = (u16)v; break;
	case 11: p->criticalammosec = (u16)v; break;
	// Three bits are kept, giving 0 to 7; a 9 would be stored as 1.
	case 12: p->reloaddelay = v & 7; break;
	case 13: p->allowpartialreloaddelay = v & 1; break;
	}
}

// Collects a whole weapon before anything is written to the shared tables, so a record refused for
// its number leaves those tables untouched.
struct WeaponCtx {
	weapon w;
	s32 num;
	char id[64];
	char model_file[1025];
	BotPrefCtx pref;
	bool hasPref;
};

void weaponKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	WeaponCtx *c = (WeaponCtx *)ctx;
	weapon *w = &c->w;
	// Each row ties a key to its 16-bit field and to the kind of name it may refer to. The site
	// text is handed to the reader together with the value.
	struct RefKey {
		const char *key;
		u16 *field;
		jref_kind_t kind;
		const char *site;
	} refs[] = {{"hi_model", &w->hi_model, JREF_FILE, "weapon.hi_model"},
		{"lo_model", &w->lo_model, JREF_FILE, "weapon.lo_model"},
		{"shortname", &w->shortname, JREF_LANG, "weapon.shortname"}, {"name", &w->name, JREF_LANG, "weapon.name"},
		{"manufacturer", &w->manufacturer, JREF_LANG, "weapon.manufacturer"},
		{"description", &w->description, JREF_LANG, "weapon.description"}};
	struct AnimKey {
		const char *key;
		guncmd **field;
	} anims[] = {{"equip_animation", &w->equip_animation}, {"unequip_animation", &w->unequip_animation},
		{"pritosec_animation", &w->pritosec_animation}, {"sectopri_animation", &w->sectopri_animation}};
	struct FloatKey {
		const char *key;
		f32 *field;
	} floats[] = {{"muzzlez", &w->muzzlez}, {"posx", &w->posx}, {"posy", &w->posy}, {"posz", &w->posz},
		{"sway", &w->sway}};
	for (const RefKey &r : refs) {
		if (jstream_str_eq(k, r.key)) {
			*r.field = (u16)jread_enum_or_int(s, r.kind, 0, r.site);
			return;
		}
	}
	for (const AnimKey &a : anims) {
		if (jstream_str_eq(k, a.key)) {
			*a.field = loaderPoolResolveAnimNow(s);
			return;
		}
	}
	for (const FloatKey &f : floats) {
		if (jstream_str_eq(k, f.key)) {
			*f.field = jread_float(s, 0.0f);
			return;
		}
	}
	if (jstream_str_eq(k, "id")) {
		jread_string_buf(s, c->id, sizeof(c->id));
	} else if (jstream_str_eq(k, "weapon_id")) {
		// A value that cannot be read falls back to -1, which parseWeapon refuses unless an
		// override number is set.
		c->num = jread_int(s, -1);
	} else if (jstream_str_eq(k, "model_file")) {
		jread_string_buf(s, c->model_file, sizeof(c->model_file));
	} else if (jstream_str_eq(k, "functions")) {
		// Both start as null, so a slot the pair reader does not fill ends up empty in the weapon.
		void *a = nullptr;
		void *b = nullptr;
		parsePairArray(s, &a, &b, parseWeaponFunc);
		w->functions[0] = (weaponfunc *)a;
		w->functions[1] = (weaponfunc *)b;
	} else if (jstream_str_eq(k, "ammos")) {
		void *a = nullptr;
		void *b = nullptr;
		parsePairArray(s, &a, &b, parseAmmoIfPresent);
		w->ammos[0] = (inventory_ammo *)a;
		w->ammos[1] = (inventory_ammo *)b;
	} else if (jstream_str_eq(k, "aimsettings")) {
		// A null or malformed value, or a full pool, keeps the default aim settings that
		// parseWeapon put there before reading.
		readPooledObject(s, allocAimSettings, "weapon.aimsettings", aimKey, &w->aimsettings);
	} else if (jstream_str_eq(k, "gunviscmds")) {
		w->gunviscmds = (gunviscmd *)readList(s, gunviscmdElement);
	} else if (jstream_str_eq(k, "partvisibility")) {
		w->partvisibility = (modelpartvisibility *)readList(s, partvisElement);
	} else if (jstream_str_eq(k, "flags")) {
		w->flags = (u32)jread_int(s, 0);
	} else if (jstream_str_eq(k, "bot_pref")) {
		if (s->cur.kind == JT_LBRACE) {
			jstream_read_object(s, botPrefKey, &c->pref);
			// Set just for an object, even an empty one, which then stores all-zero preferences.
			// Without it parseWeapon leaves the preference table alone.
			c->hasPref = true;
		} else {
			jstream_skip_value(s);
		}
	} else {
		jstream_skip_value(s); // also `symbol`
	}
}

} // namespace

// Reads one manifest into the context, settles the weapon number, then copies the result into the
// tables and passes the stored copies on to the catalog.
void parseWeapon(jstream_t *s)
{
	static WeaponCtx c; // large (model path); only used under the pool mutex
	// The context is static, so without this reset the keys missing from this manifest would keep
	// the values of the weapon parsed before it.
	c = {};
	// Must come after the reset and before the read, so that the manifest can replace the default.
	c.w.aimsettings = &s_DefaultAim;
	c.num = -1;
	jstream_read_object(s, weaponKey, &c);
	// An override of 0 or more wins over the manifest's weapon_id, and both the flag rule and the
	// range check below use the result.
	s32 num = s_ParseWeaponOverrideId >= 0 ? s_ParseWeaponOverrideId : c.num;
	// Both ends are included. A weapon_id of 12 with an override of 90 and a model file gets the
	// flag, while number 96 does not. Here it matters just whether the model path is empty, not
	// what it says.
	if (num >= 86 && num <= 95 && c.model_file[0]) {
		c.w.flags |= 0x40;
	}
	if (num < 0 || num >= LOADER_POOL_WEAPONS) {
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.RESOLVE_FAIL: weapon_id=%d out of range", num);
		return;
	}
	// Copied by value, because the next parse reuses the context. The pointers inside lead to pool
	// records and to the default aim settings, not into the context. A second weapon with the same
	// number replaces the first.
	s_Weapons[num] = c.w;
	if (c.hasPref) {
		s_BotPrefs[num] = c.pref.p;
	}
	// Copying through "%s" keeps a percent sign in the id literal, and a longer id is cut to the
	// slot's size with its terminator in place.
	snprintf(s_WeaponCatalogIds[num], sizeof(s_WeaponCatalogIds[num]), "%s", c.id);
	s_WeaponsRegistered++;
	// Both catalog calls get addresses in the tables and not in the reused context, so they must
	// follow the copies above. A null preference tells them that the manifest had none.
	assetCatalogRefreshWeaponPrivateSlotDefaults(num, &s_Weapons[num], c.hasPref ? &s_BotPrefs[num] : nullptr);
	assetCatalogFillBaseWeaponRowAmmo(num, &s_Weapons[num], c.hasPref ? &s_BotPrefs[num] : nullptr);
	const weapon *w = &s_Weapons[num];
	// Either function may be null, hence the tests in the log arguments, which print 0 for an
	// empty slot.
	const weaponfunc *f0 = w->functions[0];
	const weaponfunc *f1 = w->functions[1];
	sysLogPrintf(LOG_NOTE,
			"LOADER.POOL.WEAPON.STORED: weapon_id=%d shortname=%u name=%u functions[0]=%p name=%u type=%u "
			"functions[1]=%p name=%u type=%u",
			num, (unsigned)w->shortname, (unsigned)w->name, (const void *)f0, f0 ? (unsigned)f0->name : 0u,
			f0 ? (unsigned)f0->type : 0u, (const void *)f1, f1 ? (unsigned)f1->name : 0u, f1 ? (unsigned)f1->type : 0u);
}
