/*
 * The editor's built-in catalog of placeable items and the small text
 * helpers the editor model shares. The table is constant and addressed by
 * index; every id begins "base:" and is unique. Lookups by id go through a
 * hash index built once from the table.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "forgecore.h"

// [SECTION] table

#define G FORGE_CAT_GEOMETRY
// These one-letter macros keep the table rows short, but each would replace any later token of the
// same name. That is why the includes stand above them and every letter is undefined right after
// the table; a new letter needs its own #undef there.
#define P FORGE_CAT_PROP
#define W FORGE_CAT_WEAPON_PAD
#define S FORGE_CAT_SPAWN_POINT
#define K FORGE_CAT_PICKUP
#define L FORGE_CAT_LIGHT
#define E FORGE_CAT_EFFECT
#define Z FORGE_CAT_ZONE
#define I FORGE_CAT_INTERACTABLE
#define A FORGE_CAT_AI

// Each row starts with the id, the shown name, the category, a group label and comma-separated
// tags. A row's position is its index, so inserting or reordering rows changes the index of those
// after it, while ids stay stable. The array size is fixed by FORGE_CATALOG_COUNT: surplus rows
// fail to compile, but too few leave zero-filled entries at the end that forgeCatalogGet would
// hand out, so the count has to change along with the table.
static const forge_catalog_entry s_catalog[FORGE_CATALOG_COUNT] = {
	{"base:floor_1x1", "Floor 1x1", G, "Floors", "floor,1x1,small", 2, 0, 0},
	{"base:floor_2x2", "Floor 2x2", G, "Floors", "floor,2x2", 2, 0, 0},
	{"base:floor_4x4", "Floor 4x4", G, "Floors", "floor,4x4,large", 2, 0, 0},
	{"base:floor_8x8", "Floor 8x8", G, "Floors", "floor,8x8,huge", 2, 0, 0},
	{"base:platform_thin", "Thin Platform", G, "Platforms", "platform,thin", 4, 0, 0},
	{"base:platform_thick", "Thick Platform", G, "Platforms", "platform,thick", 6, 0, 0},
	{"base:platform_glass", "Glass Platform", G, "Platforms", "platform,glass,transparent", 4, 0, 0},
	{"base:ramp_15", "Ramp 15 deg", G, "Ramps", "ramp,15", 6, 0, 0},
	{"base:ramp_30", "Ramp 30 deg", G, "Ramps", "ramp,30", 6, 0, 0},
	{"base:ramp_45", "Ramp 45 deg", G, "Ramps", "ramp,45", 6, 0, 0},
	{"base:stairs_straight", "Stairs (Straight)", G, "Stairs", "stairs,straight", 12, 0, 0},
	{"base:stairs_spiral", "Stairs (Spiral)", G, "Stairs", "stairs,spiral", 24, 0, 0},
	{"base:stairs_lshape", "Stairs (L)", G, "Stairs", "stairs,L", 18, 0, 0},
	{"base:bridge_narrow", "Narrow Bridge", G, "Bridges", "bridge,narrow", 8, 0, 0},
	{"base:bridge_wide", "Wide Bridge", G, "Bridges", "bridge,wide", 10, 0, 0},
	{"base:bridge_susp", "Suspension Bridge", G, "Bridges", "bridge,suspension", 32, 0, 0},
	{"base:wall_1x1", "Wall 1x1", G, "Walls", "wall,1x1", 2, 0, 0},
	{"base:wall_2x1", "Wall 2x1", G, "Walls", "wall,2x1", 2, 0, 0},
	{"base:wall_4x2", "Wall 4x2", G, "Walls", "wall,4x2", 2, 0, 0},
	{"base:wall_window", "Wall w/ Window", G, "Walls", "wall,window", 8, 0, 0},
	{"base:wall_doorframe", "Wall w/ Door Frame", G, "Walls", "wall,doorframe", 8, 0, 0},
	{"base:wall_half", "Half Wall", G, "Walls", "wall,half,cover", 4, 0, 0},
	{"base:wall_corner_90", "Corner (90)", G, "Walls", "wall,corner,90", 4, 0, 0},
	{"base:wall_corner_45", "Corner (45)", G, "Walls", "wall,corner,45", 4, 0, 0},
	{"base:column_round", "Round Column", G, "Columns", "column,round", 8, 0, 0},
	{"base:column_square", "Square Column", G, "Columns", "column,square", 4, 0, 0},
	{"base:ibeam", "I-Beam", G, "Columns", "ibeam,beam", 8, 0, 0},
	{"base:strut", "Support Strut", G, "Columns", "strut,beam", 8, 0, 0},
	{"base:ceiling_tile", "Ceiling Tile", G, "Ceilings", "ceiling,tile", 2, 0, 0},
	{"base:skylight_panel", "Skylight", G, "Ceilings", "ceiling,skylight", 2, 0, 0},
	{"base:roof_angled", "Angled Roof", G, "Ceilings", "ceiling,roof,angled", 6, 0, 0},
	{"base:prop_desk", "Desk", P, "Furniture", "desk,office", 48, 0, 0},
	{"base:prop_table", "Table", P, "Furniture", "table", 40, 0, 0},
	{"base:prop_chair", "Chair", P, "Furniture", "chair,seat", 32, 0, 0},
	{"base:prop_sofa", "Sofa", P, "Furniture", "sofa,couch,seat", 48, 0, 0},
	{"base:prop_filing_cabinet", "Filing Cabinet", P, "Furniture", "cabinet,office", 32, 0, 0},
	{"base:prop_locker", "Locker", P, "Furniture", "locker,storage", 32, 0, 0},
	{"base:prop_terminal", "Terminal", P, "Furniture", "terminal,computer", 64, 0, 0},
	{"base:prop_monitor", "Monitor", P, "Furniture", "monitor,screen", 32, 0, 0},
	{"base:prop_crate_small", "Small Crate", P, "Industrial", "crate,small", 16, 0, 0},
	{"base:prop_crate_med", "Medium Crate", P, "Industrial", "crate,medium", 16, 0, 0},
	{"base:prop_crate_large", "Large Crate", P, "Industrial", "crate,large", 16, 0, 0},
	{"base:prop_barrel", "Barrel", P, "Industrial", "barrel", 16, 0, 0},
	{"base:prop_barrel_exp", "Explosive Barrel", P, "Industrial", "barrel,explosive,destructible", 16, 0, 0},
	{"base:prop_pipe", "Pipe Section", P, "Industrial", "pipe", 12, 0, 0},
	{"base:prop_vent", "Vent", P, "Industrial", "vent", 8, 0, 0},
	{"base:prop_generator", "Generator", P, "Industrial", "generator,power,destructible", 48, 0, 0},
	{"base:prop_control_panel", "Control Panel", P, "Industrial", "panel,control", 32, 0, 0},
	{"base:prop_rock_small", "Small Rock", P, "Natural", "rock,natural,small", 16, 0, 0},
	{"base:prop_rock_med", "Medium Rock", P, "Natural", "rock,natural", 24, 0, 0},
	{"base:prop_rock_large", "Large Rock", P, "Natural", "rock,natural,large,cover", 32, 0, 0},
	{"base:prop_tree", "Tree", P, "Natural", "tree,foliage", 48, 0, 0},
	{"base:prop_bush", "Bush", P, "Natural", "bush,foliage", 16, 0, 0},
	{"base:prop_grass", "Grass Patch", P, "Natural", "grass,foliage", 8, 0, 0},
	{"base:prop_water_plane", "Water Plane", P, "Natural", "water,surface", 4, 0, 0},
	{"base:prop_poster", "Poster", P, "Decorative", "poster,sign,decor", 2, 0, 0},
	{"base:prop_sign", "Sign", P, "Decorative", "sign,decor", 4, 0, 0},
	{"base:prop_banner", "Banner", P, "Decorative", "banner,decor", 4, 0, 0},
	{"base:prop_light_fix_ceiling", "Ceiling Light Fixture", P, "Decorative", "fixture,ceiling", 8, 0, 0},
	{"base:prop_light_fix_wall", "Wall Light Fixture", P, "Decorative", "fixture,wall", 8, 0, 0},
	{"base:prop_railing", "Railing Section", P, "Decorative", "railing,decor", 8, 0, 0},
	{"base:prop_caution_tape", "Caution Tape", P, "Decorative", "tape,decor", 4, 0, 0},
	{"base:prop_barrier", "Barrier", P, "Decorative", "barrier,cover", 12, 0, 0},
	{"base:pad_pistol", "Pistol Pad", W, "Weapons", "weapon,pad,pistol", 4, 0, 0},
	{"base:pad_dorave", "DorAve Pad", W, "Weapons", "weapon,pad,dorave", 4, 0, 0},
	{"base:pad_voz150", "VOZ150 Pad", W, "Weapons", "weapon,pad,voz150", 4, 0, 0},
	{"base:pad_ar34", "AR34 Pad", W, "Weapons", "weapon,pad,ar34,assault", 4, 0, 0},
	{"base:pad_sniper", "Sniper Pad", W, "Weapons", "weapon,pad,sniper", 4, 0, 0},
	{"base:pad_shotgun", "Shotgun Pad", W, "Weapons", "weapon,pad,shotgun", 4, 0, 0},
	{"base:pad_rocket", "Rocket Pad", W, "Weapons", "weapon,pad,rocket,explosive", 4, 0, 0},
	{"base:pad_vazadiro", "VazAdiro Pad", W, "Weapons", "weapon,pad,vazadiro,alien", 4, 0, 0},
	{"base:pad_slayer", "Ruvova Pad", W, "Weapons", "weapon,pad,slayer,rocket", 4, 0, 0},
	{"base:pad_reaper", "Reaper Pad", W, "Weapons", "weapon,pad,reaper,heavy", 4, 0, 0},
	{"base:pad_devastator", "Roderivira Pad", W, "Weapons", "weapon,pad,devastator", 4, 0, 0},
	{"base:pickup_ammo", "Ammo Crate", K, "Ammo", "ammo,pickup", 8, 0, 0},
	{"base:pickup_shield", "Shield", K, "Equipment", "shield,equipment,defense", 8, 0, 0},
	{"base:pickup_cloak", "Cloaking Device", K, "Equipment", "cloak,equipment,stealth", 8, 0, 0},
	{"base:pickup_nvg", "Night Vision", K, "Equipment", "nightvision,equipment", 8, 0, 0},
	{"base:pickup_boost", "Combat Boost", K, "Equipment", "boost,equipment,buff", 8, 0, 0},
	{"base:spawn_player", "Player Spawn", S, "Spawn Points", "spawn,generic", 1, 0, 0},
	{"base:spawn_team", "Team Spawn Zone", S, "Spawn Points", "spawn,team,zone", 1, 0, 0},
	{"base:spawn_initial", "Initial Spawn", S, "Spawn Points", "spawn,initial", 1, 0, 0},
	{"base:spawn_respawn", "Respawn Point", S, "Spawn Points", "spawn,respawn", 1, 0, 1},
	{"base:spawn_bot_patrol", "Bot Patrol Point", S, "Spawn Points", "patrol,bot,waypoint", 1, 0, 0},
	{"base:ai_guard_vadodoze", "vadoDoze Guard", A, "Characters", "ai,guard,vadodoze", 64, 0, 0},
	{"base:ai_guard_zidududivi", "Zidududivi Guard", A, "Characters", "ai,guard,zidududivi", 64, 0, 0},
	{"base:ai_guard_zozevo", "Zozevo Warrior", A, "Characters", "ai,guard,zozevo,alien", 80, 0, 0},
	{"base:ai_guard_doroz", "Doroz", A, "Characters", "ai,guard,doroz,alien", 64, 0, 0},
	{"base:ai_civilian", "Civilian", A, "Characters", "ai,civilian", 48, 0, 0},
	{"base:ai_boss", "Boss Character", A, "Characters", "ai,boss,encounter", 128, 0, 0},
	{"base:door_slide_single", "Sliding Door (Single)", I, "Doors", "door,slide,single", 16, 0, 0},
	{"base:door_slide_double", "Sliding Door (Double)", I, "Doors", "door,slide,double", 32, 0, 0},
	{"base:door_blast", "Blast Door", I, "Doors", "door,blast,heavy", 48, 0, 2},
	{"base:door_keycard", "Keycard Door", I, "Doors", "door,keycard,locked", 16, 0, 0},
	{"base:door_destruct", "Destructible Door", I, "Doors", "door,destructible", 16, 0, 3},
	{"base:elevator_2stop", "Elevator (2-Stop)", I, "Elevators", "elevator,2stop", 48, 0, 0},
	{"base:elevator_multi", "Elevator (Multi-Stop)", I, "Elevators", "elevator,multi", 48, 0, 0},
	{"base:elevator_grav", "Gravity Lift", I, "Elevators", "lift,gravity,oneway", 16, 0, 0},
	{"base:elevator_launch", "Launch Pad", I, "Elevators", "pad,launch,ballistic", 16, 0, 0},
	{"base:switch_wall", "Wall Switch", I, "Switches", "switch,wall", 4, 0, 0},
	{"base:switch_floor", "Pressure Plate", I, "Switches", "switch,pressure,floor", 4, 0, 2},
	{"base:switch_terminal", "Hackable Terminal", I, "Switches", "switch,terminal,hackable", 16, 0, 0},
	{"base:switch_timed", "Timed Button", I, "Switches", "switch,timed", 4, 0, 0},
	{"base:terminal_hackable", "Hackable Terminal (Objective)", I, "Terminals", "terminal,hackable,objective", 16, 0, 0},
	{"base:terminal_camera", "Camera System", I, "Terminals", "terminal,camera,security", 16, 0, 0},
	{"base:terminal_alarm", "Alarm Panel", I, "Terminals", "terminal,alarm", 16, 0, 0},
	{"base:display_screen", "Display Screen", I, "Terminals", "display,screen,decor", 8, 0, 0},
	{"base:destruct_glass", "Breakable Glass", I, "Destructibles", "glass,destructible", 4, 0, 0},
	{"base:destruct_container", "Explosive Container", I, "Destructibles", "container,explosive,destructible", 16, 0, 0},
	{"base:destruct_support", "Structural Support", I, "Destructibles", "support,destructible", 24, 0, 0},
	{"base:zone_trigger", "Trigger Zone", Z, "Zones", "zone,trigger", 0, 0, 0},
	{"base:zone_radiation", "Radiation Zone", Z, "Zones", "zone,radiation,damage", 0, 0, 1},
	{"base:zone_gravity_low", "Low Gravity Zone", Z, "Zones", "zone,gravity,low", 0, 0, 2},
	{"base:zone_gravity_zero", "Zero-G Zone", Z, "Zones", "zone,gravity,zero", 0, 0, 2},
	{"base:zone_gravity_high", "High Gravity Zone", Z, "Zones", "zone,gravity,high", 0, 0, 2},
	{"base:zone_teleporter", "Teleporter", Z, "Zones", "zone,teleporter", 0, 0, 3},
	{"base:zone_kill", "Kill Zone", Z, "Zones", "zone,kill,oob", 0, 0, 4},
	{"base:zone_water", "Water Volume", Z, "Zones", "zone,water,swim", 0, 0, 5},
	{"base:zone_sound", "Sound Zone", Z, "Zones", "zone,sound,ambient", 0, 0, 6},
	{"base:zone_fog", "Fog Volume", Z, "Zones", "zone,fog,atmosphere", 0, 0, 8},
	{"base:zone_no_weapon", "No-Weapon Zone", Z, "Zones", "zone,noweapon,holster", 0, 0, 7},
	{"base:zone_soft_bound", "Soft Bound Zone", Z, "Zones", "zone,bounds,softkill", 0, 0, 9},
	{"base:zone_hill", "Hill Zone (KotH)", Z, "Zones", "zone,hill,koth,gamemode", 0, 0, 11},
	{"base:zone_territory", "Territory", Z, "Zones", "zone,territory,gamemode", 0, 0, 12},
	{"base:light_point", "Point Light", L, "Lighting", "light,point", 0, 0, 0},
	{"base:light_spot", "Spotlight", L, "Lighting", "light,spot,directional", 0, 0, 1},
	{"base:light_area", "Area Light", L, "Lighting", "light,area,fill", 0, 0, 2},
	{"base:light_emissive", "Emissive Surface", L, "Lighting", "light,emissive,glow", 0, 0, 3},
	{"base:fx_fire", "Fire Emitter", E, "Effects", "fx,fire,particle", 0, 0, 0},
	{"base:fx_smoke", "Smoke Emitter", E, "Effects", "fx,smoke,particle", 0, 0, 0},
	{"base:fx_sparks", "Spark Emitter", E, "Effects", "fx,sparks,particle", 0, 0, 0},
	{"base:fx_steam", "Steam Emitter", E, "Effects", "fx,steam,particle", 0, 0, 0},
	{"base:fx_rain", "Rain Emitter", E, "Effects", "fx,rain,weather,particle", 0, 0, 0},
	{"base:fx_snow", "Snow Emitter", E, "Effects", "fx,snow,weather,particle", 0, 0, 0},
	{"base:fx_sound_amb", "Ambient Sound", E, "Effects", "fx,sound,ambient", 0, 0, 1},
	{"base:fx_decal_blood", "Blood Decal", E, "Effects", "fx,decal,blood", 0, 0, 2},
	{"base:fx_decal_scorch", "Scorch Decal", E, "Effects", "fx,decal,scorch", 0, 0, 2},
	{"base:fx_decal_graffiti", "Graffiti Decal", E, "Effects", "fx,decal,graffiti", 0, 0, 2},
	{"base:fx_decal_arrow", "Arrow Marking", E, "Effects", "fx,decal,arrow", 0, 0, 2},
	{"base:fx_shake_zone", "Screen Shake Zone", E, "Effects", "fx,shake", 0, 0, 3},
	{"base:fx_postprocess", "Post-Process Vol", E, "Effects", "fx,post,colorgrade", 0, 0, 4},
};

#undef G
#undef P
#undef W
#undef S
#undef K
#undef L
#undef E
#undef Z
#undef I
#undef A

// [SECTION] text utilities

extern "C" {

// A null or empty prefix matches everything, even a null s, because it is tested first.
s32 forgeStrStartsWith(const char *s, const char *prefix)
{
	if (!prefix || !prefix[0]) {
		return 1;
	}
	// The comparison is case-sensitive and stops at the end of s, so a string shorter than the
	// prefix is read no further than its terminator: "base" does not start with "base:".
	return s && strncmp(s, prefix, strlen(prefix)) == 0;
}

// Folds ASCII letters only and ignores the locale. Other bytes, including those of UTF-8
// sequences, pass through unchanged, so accented letters match only in the same case.
static char s_lower(char c)
{
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// A null on either side or an empty needle counts as a match, so an empty search box filters
// nothing out. An empty hay with a real needle gives 0.
s32 forgeStrCaseContains(const char *hay, const char *needle)
{
	if (!hay || !needle || !needle[0]) {
		return 1;
	}
	size_t nl = strlen(needle);
	// Tries the needle at every position of hay. For "L 2" in "Wall 2x1", offset 2 matches one
	// letter and fails on the second, then offset 3 matches all three.
	for (const char *h = hay; *h; h++) {
		size_t i = 0;
		// The h[i] test stops at the end of hay, so a needle longer than the remaining text is
		// never compared past the terminator.
		while (i < nl && h[i] && s_lower(h[i]) == s_lower(needle[i])) {
			i++;
		}
		if (i == nl) {
			return 1;
		}
	}
	return 0;
}

// n is the size of the whole buffer, terminator included. The result is terminated whenever dst is
// non-null and n is above 0; with n of 0 nothing is written.
void forgeCopyStr(char *dst, const char *src, size_t n)
{
	if (!dst || n == 0) {
		return;
	}
	// A null source clears the target, so stale text does not survive the call.
	if (!src) {
		dst[0] = '\0';
		return;
	}
	// At most n - 1 bytes of src are examined, so a longer source is cut: "floor" with n = 5
	// becomes "floo". The cut counts bytes and may split a UTF-8 character.
	size_t len = strnlen(src, n - 1);
	// src and dst must not overlap, as memcpy requires. Bytes behind the terminator keep their old
	// content, unlike with strncpy, which pads with zeros.
	memcpy(dst, src, len);
	dst[len] = '\0';
}

// Rounds v to the nearest multiple of step, with halves going away from zero: with step 5, 7 gives
// 5, 7.5 gives 10 and -7.5 gives -10.
f32 forgeSnap(f32 v, f32 step)
{
	// Steps below 0.01 turn snapping off. This also covers zero and negative steps, so the
	// division below never sees them.
	if (step < 0.01f) {
		return v;
	}
	f32 q = v / step;
	// The cast below truncates toward zero, so the half has to be added with the sign of v. For
	// -7.5 with step 5, q goes from -1.5 to -2.0 and then to -2.
	q = v >= 0.0f ? q + 0.5f : q - 0.5f;
	// Out of range of a 32-bit integer the truncation would be undefined: clamp.
	if (!(q > -2147483648.0f)) {
		// NaN also lands here, because the negated comparison is true for it; the cast then gets a
		// defined value.
		q = -2147483648.0f;
	} else if (!(q < 2147483520.0f)) {
		// The largest float below 2 to the power 31. Floats of this size lie 128 apart, so
		// 2147483647 would round up to 2147483648 and no longer fit the integer.
		q = 2147483520.0f;
	}
	// Once clamped, the result saturates instead of following v: 1e9 with step 0.25 gives q of
	// 4e9, which is cut to 2147483520 and returns 536870880.
	return (f32)(s32)q * step;
}

// Compares the 5 characters of "base:", colon included, so "basement" does not pass. The test is
// case-sensitive, a null id gives 0, and only the prefix is checked, not whether the catalog holds
// the id.
s32 forgeIdIsBase(const char *id)
{
	return id && strncmp(id, "base:", 5) == 0;
}

// [SECTION] catalog

s32 forgeCatalogCount(void)
{
	// Valid indices run from 0 to this count minus 1.
	return FORGE_CATALOG_COUNT;
}

// Points into the constant table, so the entry lives as long as the program and must not be freed.
// An index out of range gives null.
const forge_catalog_entry *forgeCatalogGet(s32 index)
{
	return index >= 0 && index < FORGE_CATALOG_COUNT ? &s_catalog[index] : nullptr;
}

// Exact, case-sensitive lookup by id; an unknown id gives null. "base:floor_2x2" maps to 1 and
// returns the second row.
const forge_catalog_entry *forgeCatalogFind(const char *id)
{
	// Has to come before the lookup: find would build a std::string from the pointer, which is
	// undefined for null.
	if (!id) {
		return nullptr;
	}
	// Built on the first call with a non-null id. C++ guarantees that a local static is
	// initialized once even if threads arrive together, and the map is only read afterwards.
	static const std::unordered_map<std::string, s32> index = [] {
		std::unordered_map<std::string, s32> m;
		for (s32 i = 0; i < FORGE_CATALOG_COUNT; i++) {
			// emplace keeps the existing entry, so if two rows shared an id the later one could be
			// reached by index but not by id.
			m.emplace(s_catalog[i].id, i);
		}
		return m;
	}();
	auto it = index.find(id);
	return it == index.end() ? nullptr : &s_catalog[it->second];
}

// Writes matching indices in table order and returns how many were written. The search stops at
// max, so a return equal to max may mean that more rows match.
s32 forgeCatalogSearch(const char *query, s32 *out_indices, s32 max)
{
	if (!out_indices || max <= 0) {
		return 0;
	}
	s32 n = 0;
	// With query "glass" and max 1, the loop stores index 6, the glass platform, and ends before
	// it reaches the breakable glass.
	for (s32 i = 0; i < FORGE_CATALOG_COUNT && n < max; i++) {
		const forge_catalog_entry *e = &s_catalog[i];
		// Matches plain substrings of the name, id or tags; the group label is not searched. "ai"
		// therefore also finds stairs and chairs, and "base" finds every row because each id
		// contains it.
		if (!query || !query[0] || forgeStrCaseContains(e->name, query) || forgeStrCaseContains(e->id, query)
				|| forgeStrCaseContains(e->tags, query)) {
			out_indices[n++] = i;
		}
	}
	return n;
}

// Any value outside the list, such as -1, gives "(All)", so the result is always printable.
const char *forgeCategoryName(s32 category)
{
	// The names are picked by position, so their order has to follow the FORGE_CAT_ values, and a
	// new category needs its name at the matching place. A missing name would leave a null at the
	// end, which is returned as it is. The list has twelve names, while the table's macros cover
	// ten categories.
	static const char *const names[FORGE_CAT_COUNT] = {"Geometry", "Props", "Weapons", "Spawn Points", "Pickups",
		"Lighting", "Effects", "Zones", "Interactables", "Characters", "Logic", "Prefabs"};
	return category >= 0 && category < FORGE_CAT_COUNT ? names[category] : "(All)";
}

} // extern "C"
