/*
 * Map files. A map is saved as a mod folder "<mods dir>/Forge Maps/<slug>"
 * holding "mod.json" (the manifest the mod manager's scan reads) and
 * "map.json" (the map). Both are written whole into memory by the module's
 * own JSON writer and then replaced atomically on disk.
 *
 * Every record is described once by a field table (key, type, offset), and
 * the writer and the reader both walk the same tables, so load reads back
 * everything save writes. Objects and logic nodes keep their saved uids when
 * those are non-zero and unique; the uid counter then resumes above the
 * largest, so wires and every uid reference still hold. A zero or repeated
 * uid gets a fresh one (with a warning).
 *
 * The reader is for outside data (maps are shared as mods): it takes the
 * text and its size and never reads past the end; it is lenient (commas are
 * optional, "//" comments are skipped, a missing ":" is accepted); a file
 * above FORGE_MAP_FILE_MAX is refused; skipping a value stops at a nesting
 * of FORGE_JSON_DEPTH_MAX; a number that is not finite leaves its field at
 * the default. Malformed content stops the reader and keeps what it read.
 *
 * [SECTION] field tables
 * [SECTION] writer
 * [SECTION] reader
 * [SECTION] save and load
 */
#include <locale.h>
#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "forge_internal.h"
#include "fs.h"
#include "modmgr.h"
#include "platform.h"
#include "system.h"

// [SECTION] field tables

enum FieldType : u8 { F_STR, F_S32, F_U8, F_BOOL, F_U32, F_F32, F_VEC };

// One row of a field table: the JSON key, plus where the value sits in its struct and how to copy
// it. The key is the file format itself, so renaming one makes the reader skip that value in maps
// already saved, and the field keeps its default. Row order sets the order of writing; reading
// looks keys up by name.
struct Field {
	const char *key;
	FieldType type;
	u16 off;
	// Read for F_STR alone, as the array length that bounds the copy in both directions; the other
	// types copy a width fixed by their type. That width has to match the member: four bytes for
	// F_S32, F_U32 and F_F32, one byte for F_U8 and F_BOOL, three floats for F_VEC.
	u16 size;
};

// The casts to u16 need offsets and member sizes below 65536. Both numbers come from the real
// struct, so moving or resizing a member needs no edit here, while changing its type needs another
// FieldType in the row.
#define FLD(key, type, T, member) {key, type, (u16)offsetof(T, member), (u16)sizeof(T::member)}

using SET = forge_map_settings;
static const Field s_settingsFields[] = {
	FLD("gamemode_flags", F_U32, SET, gamemode_flags),
	FLD("max_players", F_U8, SET, max_players),
	FLD("recommended_players", F_U8, SET, recommended_players),
	FLD("map_size", F_U8, SET, map_size_tag),
	FLD("team_spawn_mode", F_U8, SET, team_spawn_mode),
	FLD("use_initial_only", F_BOOL, SET, use_initial_only),
	FLD("min_spawn_points", F_S32, SET, min_spawn_points),
	FLD("respawn_delay_sec", F_F32, SET, respawn_delay_sec),
	FLD("spawn_protection_sec", F_F32, SET, spawn_protection_sec),
	FLD("default_time_limit_sec", F_S32, SET, default_time_limit_sec),
	FLD("default_score_limit", F_S32, SET, default_score_limit),
	FLD("health_setting", F_U8, SET, health_setting),
	FLD("radar_setting", F_U8, SET, radar_setting),
	FLD("auto_aim", F_BOOL, SET, auto_aim),
	FLD("friendly_fire", F_BOOL, SET, friendly_fire),
	FLD("one_hit_kills", F_BOOL, SET, one_hit_kills),
	FLD("bounds_min", F_VEC, SET, bounds_min),
	FLD("bounds_max", F_VEC, SET, bounds_max),
	FLD("soft_bounds_timer_sec", F_F32, SET, soft_bounds_timer_sec),
	FLD("grid_size", F_F32, SET, grid_size),
	FLD("rotation_snap_deg", F_F32, SET, rotation_snap_deg),
	FLD("surface_snap", F_BOOL, SET, surface_snap),
	FLD("edge_snap", F_BOOL, SET, edge_snap),
	FLD("weapon_source", F_U8, SET, weapon_source),
	FLD("allow_match_override", F_BOOL, SET, allow_match_override),
	FLD("variant_mode", F_U8, SET, variant_mode),
	FLD("variant_source_slug", F_STR, SET, variant_source_slug),
};

// These rows point into the same struct as s_settingsFields but are written at the top level of
// map.json, beside "settings" rather than in it. The reader therefore tries this table last, for
// top-level keys that name no section.
static const Field s_mapHeadFields[] = {
	FLD("name", F_STR, SET, map_name),
	FLD("author", F_STR, SET, author),
	FLD("description", F_STR, SET, description),
	FLD("base_stage", F_STR, SET, base_stage_id),
	FLD("is_mission", F_BOOL, SET, is_mission),
};

static const Field s_missionFields[] = {
	FLD("briefing", F_STR, SET, briefing_text),
	FLD("debrief", F_STR, SET, debrief_text),
	FLD("sequential_objectives", F_BOOL, SET, sequential_objectives),
};

using BOT = forge_bot_settings;
static const Field s_botFields[] = {
	FLD("spawn_mode", F_U8, BOT, spawn_mode),
	FLD("active_count", F_U8, BOT, active_count),
	FLD("frozen_count", F_U8, BOT, frozen_count),
	FLD("all_frozen", F_BOOL, BOT, all_frozen),
	FLD("near_me_radius", F_F32, BOT, near_me_radius),
	FLD("smart_aggression", F_F32, BOT, smart_aggression),
	FLD("default_body_id", F_STR, BOT, default_body_id),
	FLD("default_difficulty", F_STR, BOT, default_difficulty),
};

using OBJV = forge_objective;
static const Field s_objectiveFields[] = {
	FLD("kind", F_U8, OBJV, kind),
	FLD("order", F_U8, OBJV, order),
	FLD("desc", F_STR, OBJV, description),
	FLD("complete_node", F_U32, OBJV, completion_node_uid),
	FLD("fail_node", F_U32, OBJV, failure_node_uid),
};

using SKY = forge_skylight;
static const Field s_skylightFields[] = {
	FLD("yaw_deg", F_F32, SKY, direction_yaw_deg),
	FLD("pitch_deg", F_F32, SKY, direction_pitch_deg),
	FLD("color", F_VEC, SKY, color),
	FLD("intensity", F_F32, SKY, intensity),
	FLD("cast_shadow", F_BOOL, SKY, cast_shadow),
	FLD("shadow_softness", F_U8, SKY, shadow_softness),
};

using ATM = forge_atmosphere;
static const Field s_atmosphereFields[] = {
	FLD("fog_enable", F_BOOL, ATM, fog_enable),
	FLD("bloom_enable", F_BOOL, ATM, bloom_enable),
	FLD("color_grade", F_U8, ATM, color_grade),
	FLD("fog_color", F_VEC, ATM, fog_color),
	FLD("fog_near", F_F32, ATM, fog_near),
	FLD("fog_far", F_F32, ATM, fog_far),
	FLD("fog_height", F_F32, ATM, fog_height),
	FLD("ambient_color", F_VEC, ATM, ambient_color),
	FLD("ambient_intensity", F_F32, ATM, ambient_intensity),
	FLD("exposure", F_F32, ATM, exposure),
	FLD("bloom_strength", F_F32, ATM, bloom_strength),
	FLD("sky_id", F_STR, ATM, sky_id),
	FLD("weather_kind", F_U8, ATM, weather_kind),
	FLD("weather_intensity", F_U8, ATM, weather_intensity),
	FLD("tod_enable", F_BOOL, ATM, tod_enable),
	FLD("tod_cycle_sec", F_F32, ATM, tod_cycle_sec),
};

using GT = forge_gametype;
static const Field s_gametypeFields[] = {
	FLD("name", F_STR, GT, name),
	FLD("description", F_STR, GT, description),
	FLD("structure", F_U8, GT, structure),
	FLD("win_condition", F_U8, GT, win_condition),
	FLD("num_rounds", F_U8, GT, num_rounds),
	FLD("role_mode", F_U8, GT, role_mode),
	FLD("score_limit", F_S32, GT, score_limit),
	FLD("time_limit_sec", F_S32, GT, time_limit_sec),
	FLD("modifier_flags", F_U32, GT, modifier_flags),
	FLD("score_per_kill", F_S32, GT, score_per_kill),
	FLD("score_per_headshot", F_S32, GT, score_per_headshot),
	FLD("score_per_objective", F_S32, GT, score_per_objective),
	FLD("score_per_survive_sec", F_S32, GT, score_per_survive_sec),
	FLD("starting_weapon", F_STR, GT, starting_weapon),
	FLD("health_mult", F_F32, GT, health_mult),
	FLD("show_wave_counter", F_BOOL, GT, show_wave_counter),
	FLD("show_boss_bar", F_BOOL, GT, show_boss_bar),
	FLD("show_role_indicator", F_BOOL, GT, show_role_indicator),
	FLD("show_survival_timer", F_BOOL, GT, show_survival_timer),
};

using WAVE = forge_wave;
static const Field s_waveFields[] = {
	FLD("count", F_S32, WAVE, enemy_count),
	FLD("scale", F_F32, WAVE, enemy_scale),
	FLD("health_mult", F_F32, WAVE, enemy_health_mult),
	FLD("speed_mult", F_F32, WAVE, enemy_speed_mult),
	FLD("spawn_delay_sec", F_F32, WAVE, spawn_delay_sec),
	FLD("intermission_sec", F_F32, WAVE, intermission_sec),
	FLD("enemy_catalog_id", F_STR, WAVE, enemy_catalog_id),
	FLD("spawn_zone_uid", F_U32, WAVE, spawn_zone_uid),
	FLD("is_boss", F_BOOL, WAVE, is_boss),
	FLD("escalate", F_BOOL, WAVE, escalate),
};

using OBJ = forge_object;
// The uid is left out because it cannot simply be copied on load: s_readObjectRecord reads it
// apart and LoadState::claim decides whether it is kept. A member added here also has to be copied
// from the temporary record in s_readObjectRecord, or the loaded value is lost.
static const Field s_objectFields[] = {
	FLD("catalog_id", F_STR, OBJ, catalog_id),
	FLD("category", F_U8, OBJ, category),
	FLD("label", F_STR, OBJ, label),
	FLD("pos", F_VEC, OBJ, pos),
	FLD("rot", F_VEC, OBJ, rot),
	FLD("scale", F_VEC, OBJ, scale),
	FLD("collision", F_U8, OBJ, collision_mode),
	FLD("team", F_U8, OBJ, team),
	FLD("visible", F_BOOL, OBJ, visible),
	FLD("enabled", F_BOOL, OBJ, enabled),
	FLD("material", F_STR, OBJ, material_id),
	FLD("tint", F_VEC, OBJ, tint),
	FLD("emissive", F_F32, OBJ, emissive),
	FLD("cast_shadows", F_BOOL, OBJ, cast_shadows),
	FLD("lod_bias", F_U8, OBJ, lod_bias),
	FLD("from_base", F_U8, OBJ, from_base),
};

using WP = forge_weapon_pad_props;
static const Field s_weaponPadFields[] = {
	FLD("weapon_id", F_STR, WP, weapon_id),
	FLD("ammo", F_S32, WP, ammo),
	FLD("dual_wield", F_BOOL, WP, dual_wield),
	FLD("team_lock", F_U8, WP, team_lock),
	FLD("respawn_effect", F_U8, WP, respawn_effect),
	FLD("respawn_sec", F_F32, WP, respawn_sec),
};

using SP = forge_spawn_props;
static const Field s_spawnFields[] = {
	FLD("type", F_U8, SP, type),
	FLD("team", F_U8, SP, team),
	FLD("priority", F_S32, SP, priority),
	FLD("facing_deg", F_F32, SP, facing_deg),
	FLD("radius", F_F32, SP, radius),
};

using PK = forge_pickup_props;
static const Field s_pickupFields[] = {
	FLD("item_id", F_STR, PK, item_id),
	FLD("quantity", F_S32, PK, quantity),
	FLD("respawn_sec", F_F32, PK, respawn_sec),
	FLD("team_lock", F_U8, PK, team_lock),
};

using LT = forge_light_props;
static const Field s_lightFields[] = {
	FLD("type", F_U8, LT, type),
	FLD("cast_shadows", F_BOOL, LT, cast_shadows),
	FLD("night_only", F_BOOL, LT, night_only),
	FLD("color", F_VEC, LT, color),
	FLD("intensity", F_F32, LT, intensity),
	FLD("range", F_F32, LT, range),
	FLD("inner_cone_deg", F_F32, LT, inner_cone_deg),
	FLD("outer_cone_deg", F_F32, LT, outer_cone_deg),
	FLD("falloff", F_F32, LT, falloff),
	FLD("width", F_F32, LT, width),
	FLD("height", F_F32, LT, height),
	FLD("cookie_texture", F_STR, LT, cookie_texture),
};

using EF = forge_effect_props;
static const Field s_effectFields[] = {
	FLD("kind", F_U8, EF, kind),
	FLD("looping", F_BOOL, EF, looping),
	FLD("intensity", F_F32, EF, intensity),
	FLD("range", F_F32, EF, range),
	FLD("asset_id", F_STR, EF, asset_id),
	FLD("color", F_VEC, EF, color),
};

using ZN = forge_zone_props;
static const Field s_zoneFields[] = {
	FLD("type", F_U8, ZN, type),
	FLD("shape", F_U8, ZN, shape),
	FLD("team_filter", F_U8, ZN, team_filter),
	FLD("repeating", F_BOOL, ZN, once_or_repeat),
	FLD("size", F_VEC, ZN, size),
	FLD("trigger_delay_sec", F_F32, ZN, trigger_delay_sec),
	FLD("damage_per_sec", F_F32, ZN, damage_per_sec),
	FLD("gravity_mult", F_F32, ZN, gravity_mult),
	FLD("gravity_dir", F_VEC, ZN, gravity_dir),
	FLD("current_dir", F_VEC, ZN, current_dir),
	FLD("current_speed", F_F32, ZN, current_speed),
	FLD("fog_color", F_VEC, ZN, fog_color),
	FLD("fog_density", F_F32, ZN, fog_density),
	FLD("teleport_target_uid", F_U32, ZN, teleport_target_uid),
	FLD("sound_loop_id", F_STR, ZN, sound_loop_id),
	FLD("channel_on_enter", F_STR, ZN, channel_on_enter),
	FLD("channel_on_exit", F_STR, ZN, channel_on_exit),
	FLD("death_message", F_STR, ZN, death_message),
};

using DR = forge_door_props;
static const Field s_doorFields[] = {
	FLD("open_dir", F_U8, DR, open_dir),
	FLD("auto_close", F_BOOL, DR, auto_close),
	FLD("locked", F_BOOL, DR, locked),
	FLD("open_speed_sec", F_F32, DR, open_speed_sec),
	FLD("auto_close_delay_sec", F_F32, DR, auto_close_delay_sec),
	FLD("key_id", F_STR, DR, key_id),
};

using EV = forge_elevator_props;
// The heights of the stops are not here, as a row describes a single value or a vector;
// s_writeObject and s_readProps handle "stops_y" by hand.
static const Field s_elevatorFields[] = {
	FLD("num_stops", F_U8, EV, num_stops),
	FLD("call_button", F_BOOL, EV, call_button),
	FLD("loop", F_BOOL, EV, loop),
	FLD("speed", F_F32, EV, speed_units_per_sec),
	FLD("wait_time", F_F32, EV, wait_time_sec),
};

using SW = forge_switch_props;
static const Field s_switchFields[] = {
	FLD("type", F_U8, SW, type),
	FLD("activation", F_U8, SW, activation),
	FLD("team_lock", F_U8, SW, team_lock),
	FLD("cooldown_sec", F_F32, SW, cooldown_sec),
	FLD("target_uid", F_U32, SW, target_uid),
	FLD("channel_out", F_STR, SW, channel_out),
};

using AI = forge_ai_props;
static const Field s_aiFields[] = {
	FLD("body_id", F_STR, AI, body_id),
	FLD("head_id", F_STR, AI, head_id),
	FLD("weapon_id", F_STR, AI, weapon_id),
	FLD("behavior", F_U8, AI, behavior),
	FLD("faction", F_U8, AI, faction),
	FLD("respawn", F_BOOL, AI, respawn),
	FLD("is_boss", F_BOOL, AI, is_boss),
	FLD("health_mult", F_F32, AI, health_mult),
	FLD("alert_radius", F_F32, AI, alert_radius),
	FLD("respawn_delay_sec", F_F32, AI, respawn_delay_sec),
	FLD("patrol_path_uid", F_U32, AI, patrol_path_uid),
};
/* Written only for a boss. */
static const Field s_aiBossFields[] = {
	FLD("boss_name", F_STR, AI, boss_name),
	FLD("boss_scale", F_F32, AI, boss_scale),
	FLD("num_phase_thresholds", F_U8, AI, num_phase_thresholds),
};

using NODE = forge_logic_node;
static const Field s_nodeFields[] = {
	FLD("kind", F_U8, NODE, kind),
	FLD("op", F_U8, NODE, op),
	FLD("label", F_STR, NODE, label),
	FLD("canvas_x", F_F32, NODE, canvas_x),
	FLD("canvas_y", F_F32, NODE, canvas_y),
	FLD("target_uid_a", F_U32, NODE, target_uid_a),
	FLD("target_uid_b", F_U32, NODE, target_uid_b),
	FLD("param_int_a", F_S32, NODE, param_int_a),
	FLD("param_int_b", F_S32, NODE, param_int_b),
	FLD("param_float_a", F_F32, NODE, param_float_a),
	FLD("param_float_b", F_F32, NODE, param_float_b),
	FLD("param_text_a", F_STR, NODE, param_text_a),
	FLD("param_text_b", F_STR, NODE, param_text_b),
};

using WIRE = forge_logic_wire;
static const Field s_wireFields[] = {
	FLD("src", F_U32, WIRE, src_node_uid),
	FLD("dst", F_U32, WIRE, dst_node_uid),
	FLD("src_port", F_U8, WIRE, src_port),
	FLD("dst_port", F_U8, WIRE, dst_port),
};

using CHAN = forge_channel;
static const Field s_channelFields[] = {
	FLD("name", F_STR, CHAN, name),
	FLD("state", F_BOOL, CHAN, state),
};

#undef FLD

struct FieldTable {
	const Field *fields;
	size_t count;
};
// Takes the array itself, since the count comes from sizeof; a pointer passed here would give a
// wrong count.
#define TABLE(a) FieldTable{a, sizeof(a) / sizeof(a[0])}

// Picks the table for the props kind that forgeObjectPropsKind derives from the object, so the
// kind itself is not saved. The offsets in these tables count from the start of o->props,
// whichever table is chosen, so each kind's struct has to begin there. A new kind needs a case
// here for its fields to be saved and loaded through a table.
static FieldTable s_propsTable(s32 kind)
{
	switch (kind) {
	case FORGE_PROPS_WEAPON_PAD: return TABLE(s_weaponPadFields);
	case FORGE_PROPS_SPAWN: return TABLE(s_spawnFields);
	case FORGE_PROPS_PICKUP: return TABLE(s_pickupFields);
	case FORGE_PROPS_LIGHT: return TABLE(s_lightFields);
	case FORGE_PROPS_EFFECT: return TABLE(s_effectFields);
	case FORGE_PROPS_ZONE: return TABLE(s_zoneFields);
	case FORGE_PROPS_DOOR: return TABLE(s_doorFields);
	case FORGE_PROPS_ELEVATOR: return TABLE(s_elevatorFields);
	case FORGE_PROPS_SWITCH: return TABLE(s_switchFields);
	case FORGE_PROPS_AI: return TABLE(s_aiFields);
	default: return FieldTable{nullptr, 0};
	}
}

// [SECTION] writer

struct JsonWriter {
	std::string out;
	// This and first_child describe the state just after the root "{", which the constructor
	// writes: members sit one tab deep and the next one needs no comma.
	s32 indent = 1;
	bool first_child = true;

	JsonWriter() { out = "{"; }

	// Starts a member or, with a null key, an array element, and leaves the value to the caller,
	// who has to append exactly one. The comma goes before a member instead of after it, so no
	// trailing comma can appear.
	void member(const char *key)
	{
		out += first_child ? "\n" : ",\n";
		first_child = false;
		out.append((size_t)indent, '\t');
		if (key) {
			str(key);
			out += ": ";
		}
	}

	void str(const char *s)
	{
		out += '"';
		// The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged;
		// as signed chars they would be negative and fall into the control-character branch. A
		// null string is written as "".
		for (const unsigned char *p = (const unsigned char *)(s ? s : ""); *p; p++) {
			unsigned char c = *p;
			if (c == '"' || c == '\\') {
				out += '\\';
				out += (char)c;
			} else if (c == '\n') {
				out += "\\n";
			} else if (c == '\r') {
				out += "\\r";
			} else if (c == '\t') {
				out += "\\t";
			} else if (c < 0x20) {
				char buf[8];
				snprintf(buf, sizeof(buf), "\\u%04x", c);
				out += buf;
			} else {
				out += (char)c;
			}
		}
		out += '"';
	}

	void num(f32 v)
	{
		// JSON has no form for a number that is not finite.
		char buf[32];
		// %g keeps six significant digits, so 1234.5678 is written as 1234.57 and 0.5 as 0.5. NaN
		// and the infinities become 0.
		snprintf(buf, sizeof(buf), "%g", isfinite(v) ? (double)v : 0.0);
		out += buf;
	}

	void vec(const f32 *v)
	{
		out += '[';
		for (s32 i = 0; i < 3; i++) {
			if (i) {
				out += ", ";
			}
			num(v[i]);
		}
		out += ']';
	}

	// For numbers and bare words such as true: the formatted text is neither quoted nor escaped
	// and is cut at 63 characters, so free text has to go through kstr. The attribute counts the
	// format as argument 3 because the hidden this pointer is argument 1.
	__attribute__((format(printf, 3, 4))) void kv(const char *key, const char *fmt, ...)
	{
		member(key);
		char buf[64];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(buf, sizeof(buf), fmt, ap);
		va_end(ap);
		out += buf;
	}

	void kstr(const char *key, const char *s)
	{
		member(key);
		str(s);
	}

	// Needs a later close with the matching bracket, as the writer keeps a depth but no record of
	// which bracket is open. Setting first_child lets the first member inside go without a comma.
	void open(const char *key, char bracket)
	{
		member(key);
		out += bracket;
		indent++;
		first_child = true;
	}

	void close(char bracket)
	{
		indent--;
		out += '\n';
		out.append((size_t)indent, '\t');
		out += bracket;
		// The container just closed is itself a member of its parent, so whatever follows it needs
		// a comma.
		first_child = false;
	}

	void field(const Field &f, const void *base)
	{
		const u8 *p = (const u8 *)base + f.off;
		switch (f.type) {
		case F_STR: {
			// Fields are terminated by every writer of the model; stay inside the array all the same.
			char tmp[512];
			// A field larger than tmp is limited to 511 characters and the terminator; a 48-byte
			// field gives up to 47.
			size_t n = f.size < sizeof(tmp) ? f.size : sizeof(tmp);
			memcpy(tmp, p, n);
			tmp[n - 1] = '\0';
			kstr(f.key, tmp);
			break;
		}
		case F_S32: {
			s32 v;
			memcpy(&v, p, sizeof(v));
			kv(f.key, "%d", v);
			break;
		}
		case F_U8: kv(f.key, "%d", *p); break;
		case F_BOOL: kv(f.key, "%s", *p ? "true" : "false"); break;
		case F_U32: {
			u32 v;
			memcpy(&v, p, sizeof(v));
			kv(f.key, "%u", v);
			break;
		}
		case F_F32: {
			f32 v;
			memcpy(&v, p, sizeof(v));
			member(f.key);
			num(v);
			break;
		}
		case F_VEC: {
			f32 v[3];
			memcpy(v, p, sizeof(v));
			member(f.key);
			vec(v);
			break;
		}
		}
	}

	void fields(FieldTable t, const void *base)
	{
		for (size_t i = 0; i < t.count; i++) {
			field(t.fields[i], base);
		}
	}

	std::string finish()
	{
		out += "\n}\n";
		// out is a member, so without std::move the whole text would be copied on return. The
		// writer is spent afterwards.
		return std::move(out);
	}
};

static void s_writeDependencies(JsonWriter &w, char (*deps)[48], s32 n)
{
	w.open("dependencies", '[');
	for (s32 i = 0; i < n; i++) {
		w.member(nullptr);
		w.str(deps[i]);
	}
	w.close(']');
}

static void s_writeObject(JsonWriter &w, const forge_object *o)
{
	w.open(nullptr, '{');
	w.kv("uid", "%u", o->uid);
	w.fields(TABLE(s_objectFields), o);
	w.open("props", '{');
	s32 kind = forgeObjectPropsKind(o);
	w.fields(s_propsTable(kind), &o->props);
	if (kind == FORGE_PROPS_ELEVATOR) {
		w.open("stops_y", '[');
		s32 n = o->props.elevator.num_stops < 8 ? o->props.elevator.num_stops : 8;
		for (s32 i = 0; i < n; i++) {
			w.member(nullptr);
			w.num(o->props.elevator.stops_y[i]);
		}
		w.close(']');
	} else if (kind == FORGE_PROPS_AI && o->props.ai.is_boss) {
		w.fields(TABLE(s_aiBossFields), &o->props.ai);
	}
	w.close('}');
	w.close('}');
}

// Builds the whole map text from g_forgeCore. Pools are walked in slot order and free slots are
// left out, so slot numbers may change across a save and load; references between records
// therefore have to go by uid. Waves are the exception and keep their index.
static std::string s_mapText(char (*deps)[48], s32 ndeps)
{
	const ForgeCoreTables &c = g_forgeCore;
	JsonWriter w;
	w.kv("format_version", "%d", 1);
	w.fields(TABLE(s_mapHeadFields), &c.settings);
	s_writeDependencies(w, deps, ndeps);
	w.open("settings", '{');
	w.fields(TABLE(s_settingsFields), &c.settings);
	w.close('}');
	w.open("bot_testing", '{');
	w.fields(TABLE(s_botFields), &c.bots);
	w.close('}');
	// Without is_mission the briefing, debrief and objectives are left out of the file, even when
	// they are filled in, so they do not come back on load.
	if (c.settings.is_mission) {
		w.open("mission", '{');
		w.fields(TABLE(s_missionFields), &c.settings);
		w.open("objectives", '[');
		for (const forge_objective &ob : c.objectives) {
			if (ob.in_use) {
				w.open(nullptr, '{');
				w.fields(TABLE(s_objectiveFields), &ob);
				w.close('}');
			}
		}
		w.close(']');
		w.close('}');
	}
	w.open("skylight", '{');
	w.fields(TABLE(s_skylightFields), &c.skylight);
	w.close('}');
	w.open("atmosphere", '{');
	w.fields(TABLE(s_atmosphereFields), &c.atmosphere);
	w.close('}');
	w.open("gametype", '{');
	w.fields(TABLE(s_gametypeFields), &c.gametype);
	w.open("waves", '[');
	s32 nw = c.gametype.num_waves < FORGE_MAX_WAVES ? c.gametype.num_waves : FORGE_MAX_WAVES;
	for (s32 i = 0; i < nw; i++) {
		if (c.gametype.waves[i].in_use) {
			w.open(nullptr, '{');
			// With waves in slots 0 and 4 the file holds two records, and "index" puts them back
			// into those slots; their position in the array would not.
			w.kv("index", "%d", i);
			w.fields(TABLE(s_waveFields), &c.gametype.waves[i]);
			w.close('}');
		}
	}
	w.close(']');
	w.close('}');
	w.open("objects", '[');
	for (const forge_object &o : c.objects) {
		if (o.in_use) {
			s_writeObject(w, &o);
		}
	}
	w.close(']');
	w.open("logic", '{');
	w.open("channels", '[');
	for (const forge_channel &ch : c.channels) {
		if (ch.in_use) {
			w.open(nullptr, '{');
			w.fields(TABLE(s_channelFields), &ch);
			w.close('}');
		}
	}
	w.close(']');
	w.open("nodes", '[');
	for (const forge_logic_node &nd : c.nodes) {
		if (nd.in_use) {
			w.open(nullptr, '{');
			w.kv("uid", "%u", nd.uid);
			w.fields(TABLE(s_nodeFields), &nd);
			w.close('}');
		}
	}
	w.close(']');
	w.open("wires", '[');
	for (const forge_logic_wire &wr : c.wires) {
		if (wr.in_use) {
			w.open(nullptr, '{');
			w.fields(TABLE(s_wireFields), &wr);
			w.close('}');
		}
	}
	w.close(']');
	w.close('}');
	return w.finish();
}

static std::string s_modText(const char *slug, char (*deps)[48], s32 ndeps)
{
	const forge_map_settings &s = g_forgeCore.settings;
	JsonWriter w;
	w.kstr("id", slug);
	w.kstr("name", s.map_name);
	w.kstr("author", s.author);
	w.kstr("description", s.description);
	w.kstr("type", "forge-map");
	w.kv("format_version", "%d", 1);
	s_writeDependencies(w, deps, ndeps);
	return w.finish();
}

// Hands the text out as a malloc block that the receiver has to free. Copying size() + 1 bytes
// includes the terminator, while the reported length leaves it out; on a failed allocation the
// result is null and the length 0.
static char *s_dup(const std::string &s, size_t *out_len)
{
	char *p = (char *)malloc(s.size() + 1);
	if (p) {
		memcpy(p, s.data(), s.size() + 1);
	}
	if (out_len) {
		*out_len = p ? s.size() : 0;
	}
	return p;
}

// [SECTION] reader

struct JsonReader {
	// The cursor, which moves towards end over text the reader does not own, so the text has to
	// outlive the reader. No terminator is needed, because p is tested against end before a
	// character is read.
	const char *p;
	const char *end;
	bool bad = false; // nesting limit hit or no progress: stop everything

	void ws()
	{
		while (p < end) {
			char c = *p;
			// With the comma counted as space, [1, 2, 3] and [1 2 3] read the same, and a trailing
			// comma does no harm.
			if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',') {
				p++;
			} else if (c == '/' && p + 1 < end && p[1] == '/') {
				while (p < end && *p != '\n') {
					p++;
				}
			} else {
				break;
			}
		}
	}

	bool match(char c)
	{
		ws();
		if (p < end && *p == c) {
			p++;
			return true;
		}
		return false;
	}

	bool peek(char c)
	{
		ws();
		return p < end && *p == c;
	}

	/* Reads a string into buf (n > 0), keeping at most n - 1 bytes. */
	bool string(char *buf, size_t n)
	{
		ws();
		if (p >= end || *p != '"') {
			return false;
		}
		p++;
		size_t len = 0;
		// Characters beyond the buffer are still consumed, so p ends behind the closing quote and
		// the next key is found even when the text was cut. Input that ends inside the string
		// counts as read. skip() passes a null buffer to step over a string without storing it.
		while (p < end && *p != '"') {
			char c = *p++;
			if (c == '\\') {
				if (p >= end) {
					break;
				}
				c = *p++;
				if (c == 'n') {
					c = '\n';
				} else if (c == 'r') {
					c = '\r';
				} else if (c == 't') {
					c = '\t';
				} else if (c == 'u') {
					for (s32 i = 0; i < 4 && p < end; i++) {
						p++;
					}
					c = '?';
				}
			}
			if (buf && len + 1 < n) {
				buf[len++] = c;
			}
		}
		if (p < end) {
			p++; // the closing quote
		}
		if (buf && n) {
			buf[len] = '\0';
		}
		return true;
	}

	bool key(char *buf, size_t n)
	{
		if (!string(buf, n)) {
			return false;
		}
		match(':');
		return true;
	}

	static bool numChar(char c)
	{
		return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'e' || c == 'E';
	}

	/* 1 with *out set, 0 when there is no number, -1 when it is not finite. */
	s32 number(double *out)
	{
		ws();
		char buf[64];
		size_t n = 0;
		// Consumes the whole run of number characters, even past the 63 kept, so an overlong
		// number cannot leave its tail to be read as the next value. strtod then uses the longest
		// valid start: 12-5 reads as 12.
		while (p < end && numChar(*p)) {
			if (n < sizeof(buf) - 1) {
				buf[n++] = *p;
			}
			p++;
		}
		if (n == 0) {
			return 0;
		}
		buf[n] = '\0';
		// Numbers are read in the C locale, whatever the process's is.
		static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
		double v = c_locale ? strtod_l(buf, nullptr, c_locale) : strtod(buf, nullptr);
		// 1e999 overflows to infinity and ends here. Its characters are already consumed, so the
		// caller keeps the old value and goes on with the next key.
		if (!isfinite(v)) {
			return -1;
		}
		*out = v;
		return 1;
	}

	// Cuts the fraction and clamps, because converting a double outside the range of s64 is
	// undefined. The limits lie a little inside that range, which ends near 9.223e18, so 1e19
	// gives INT64_MAX and -2.9 gives -2. NaN does not get here, as number() returns 1 for finite
	// values alone.
	static s64 toInt(double v)
	{
		if (v >= 9.2e18) {
			return INT64_MAX;
		}
		if (v <= -9.2e18) {
			return INT64_MIN;
		}
		return (s64)v;
	}

	s32 boolean(u8 *out)
	{
		ws();
		if (end - p >= 4 && strncmp(p, "true", 4) == 0) {
			p += 4;
			*out = 1;
			return 1;
		}
		if (end - p >= 5 && strncmp(p, "false", 5) == 0) {
			p += 5;
			*out = 0;
			return 1;
		}
		double v;
		s32 r = number(&v);
		if (r == 1) {
			*out = v != 0.0;
		}
		return r;
	}

	// A component that is no number keeps what out held before, so the caller fills out with the
	// defaults first; [5] changes the first component alone.
	void vec(f32 *out)
	{
		if (!match('[')) {
			return;
		}
		for (s32 i = 0; i < 3; i++) {
			double v;
			if (number(&v) == 1) {
				out[i] = (f32)v;
			}
		}
		match(']');
	}

	/* Steps over a string with its escapes (p on the opening quote). */
	void stepString()
	{
		p++;
		while (p < end && *p != '"') {
			// Stepping over the backslash and then the character after it keeps an escaped quote
			// from ending the string.
			if (*p == '\\' && p + 1 < end) {
				p++;
			}
			p++;
		}
		if (p < end) {
			p++;
		}
	}

	// Moves p behind one value of whatever kind, storing nothing. Objects and arrays are passed in
	// a flat loop with a counter instead of by recursion, so nested input does not use up the
	// stack. When there is no value, p moves over space at most, and the walkers then stop at what
	// they find there.
	void skip()
	{
		ws();
		if (p >= end) {
			return;
		}
		char open = *p;
		if (open == '{' || open == '[') {
			char close = open == '{' ? '}' : ']';
			s32 depth = 0;
			while (p < end) {
				char c = *p;
				if (c == '"') {
					stepString();
					continue;
				}
				p++;
				// Counts the bracket kind that opened the value and passes over the other kind. In
				// {"a": [{}]} the depth goes 1, 2, 1, 0.
				if (c == open) {
					if (++depth > FORGE_JSON_DEPTH_MAX) {
						bad = true;
						p = end;
						return;
					}
				} else if (c == close && --depth == 0) {
					return;
				}
			}
			return;
		}
		if (open == '"') {
			string(nullptr, 0);
			return;
		}
		u8 b;
		if (boolean(&b) != 0) {
			return;
		}
		if (end - p >= 4 && strncmp(p, "null", 4) == 0) {
			p += 4;
		}
		// Anything else is no value: the caller sees no progress.
	}

	void field(const Field &f, void *base)
	{
		u8 *dst = (u8 *)base + f.off;
		ws();
		// Taken after the space is skipped, so that p == start below means the value itself was
		// not touched.
		const char *start = p;
		double v;
		switch (f.type) {
		case F_STR:
			if (peek('"')) {
				string((char *)dst, f.size);
			} else {
				skip();
			}
			break;
		case F_S32:
			if (number(&v) == 1) {
				// The s64 result is cut to the width of the field, here and in the F_U8 case:
				// there 300 becomes 44, and 2.7 becomes 2.
				s32 x = (s32)toInt(v);
				memcpy(dst, &x, sizeof(x));
			}
			break;
		case F_U8:
			if (number(&v) == 1) {
				*dst = (u8)toInt(v);
			}
			break;
		case F_BOOL: {
			u8 b;
			if (boolean(&b) == 1) {
				*dst = b;
			}
			break;
		}
		case F_U32:
			if (number(&v) == 1) {
				// Going through s64 keeps uids above 2147483647 intact, such as 4000000000, which
				// a conversion by way of s32 would not.
				u32 x = (u32)toInt(v);
				memcpy(dst, &x, sizeof(x));
			}
			break;
		case F_F32:
			if (number(&v) == 1) {
				f32 x = (f32)v;
				memcpy(dst, &x, sizeof(x));
			}
			break;
		case F_VEC: {
			f32 x[3];
			memcpy(x, dst, sizeof(x));
			vec(x);
			memcpy(dst, x, sizeof(x));
			break;
		}
		}
		// A value of the wrong kind is skipped so the next key can be read.
		if (p == start) {
			skip();
		}
	}

	/* Reads the value of key into the table's field of that key; false when the key is not in it. */
	bool tableField(FieldTable t, const char *k, void *base)
	{
		// Returns true once the key is found, even when its value was of the wrong kind and was
		// skipped, so the caller must not skip again.
		for (size_t i = 0; i < t.count; i++) {
			if (strcmp(t.fields[i].key, k) == 0) {
				field(t.fields[i], base);
				return true;
			}
		}
		return false;
	}

	/*
	 * Walks the members of an object (p before its "{"): each key goes to fn,
	 * which reads or skips its value. 1 at the closing "}", 0 when the "{" is
	 * missing, a key cannot be read or the text ends first.
	 */
	template <typename Fn> s32 object(Fn fn)
	{
		if (!match('{')) {
			return 0;
		}
		for (;;) {
			ws();
			if (bad || p >= end) {
				return 0;
			}
			if (*p == '}') {
				p++;
				return 1;
			}
			char k[64];
			if (!key(k, sizeof(k))) {
				return 0;
			}
			const char *before = p;
			fn(k);
			if (bad) {
				return 0;
			}
			if (p == before && !peek('}')) {
				return 0; // a key followed by nothing a value can start with
			}
		}
	}

	/* Walks the elements of an array of objects; fn gets each element with p on its "{". */
	template <typename Fn> void array(Fn fn)
	{
		if (!match('[')) {
			return;
		}
		for (;;) {
			ws();
			if (bad || p >= end) {
				return;
			}
			if (*p == ']') {
				p++;
				return;
			}
			// An element that is no object ends the array, with p left on it; the remaining
			// elements are not read.
			if (*p != '{') {
				return;
			}
			const char *before = p;
			fn();
			if (bad || p == before) {
				return;
			}
		}
	}

	// Overwrites in place the fields whose keys appear and leaves the others as they are, so the
	// base has to hold its defaults beforehand.
	void tableObject(FieldTable t, void *base)
	{
		object([&](const char *k) {
			if (!tableField(t, k, base)) {
				skip();
			}
		});
	}
};

// [SECTION] loading

struct PendingUid {
	bool node;
	s32 slot;
	u32 saved;
};

struct LoadState {
	JsonReader r;
	const char *label;
	// One set for objects and logic nodes together, as both share one uid space: a node with the
	// uid of an object read earlier gets a new one.
	std::unordered_set<u32> taken;
	std::vector<PendingUid> fresh;
	// Wires are held back until the nodes have their final uids, since they name their ends by uid
	// and may come before the nodes in the text.
	std::vector<forge_logic_wire> wires;
	u32 max_uid = 0;
	s32 wave_top = -1;

	/* Keeps a saved uid when it is new and non-zero; otherwise marks the slot for a fresh one. */
	void claim(bool node, s32 slot, u32 saved)
	{
		// The zero test comes first, so 0 does not enter the set. insert tells in one step whether
		// the uid is new; of two equal uids the one read first keeps it, and wires naming that uid
		// lead to it.
		if (saved != 0 && taken.insert(saved).second) {
			if (saved > max_uid) {
				max_uid = saved;
			}
			if (node) {
				g_forgeCore.nodes[slot].uid = saved;
			} else {
				g_forgeCore.objects[slot].uid = saved;
			}
		} else {
			// The slot keeps the uid from its allocation until s_finishLoad replaces it: a new one
			// cannot be chosen before the largest saved uid is known.
			fresh.push_back({node, slot, saved});
		}
	}
};

// Reads the "props" span with a reader of its own, now that the object exists and its kind is
// known. Fields missing from the text keep what the allocation gave them. A failure in here stops
// this reader alone; the main one is already past the span.
static void s_readProps(LoadState &ls, forge_object *o, const char *start, const char *stop)
{
	JsonReader pr{start, stop};
	s32 kind = forgeObjectPropsKind(o);
	FieldTable t = s_propsTable(kind);
	pr.object([&](const char *k) {
		if (pr.tableField(t, k, &o->props)) {
			return;
		}
		// Tried for an AI whether or not it is a boss, as the boss keys may come before "is_boss"
		// in the text.
		if (kind == FORGE_PROPS_AI && pr.tableField(TABLE(s_aiBossFields), k, &o->props.ai)) {
			return;
		}
		if (kind == FORGE_PROPS_ELEVATOR && strcmp(k, "stops_y") == 0 && pr.match('[')) {
			for (s32 i = 0; i < 8; i++) {
				double v;
				s32 r = pr.number(&v);
				if (r == 0) {
					break;
				}
				if (r == 1) {
					o->props.elevator.stops_y[i] = (f32)v;
				}
			}
			// Passes over heights beyond the eighth up to the bracket; otherwise they would be
			// taken for keys and end the whole object.
			while (!pr.bad && pr.p < pr.end && !pr.match(']')) {
				const char *before = pr.p;
				pr.skip();
				if (pr.p == before) {
					break;
				}
			}
			return;
		}
		pr.skip();
	});
	(void)ls;
}

// Gathers the record in a temporary first: allocating the object takes its category and catalog
// id, and the keys may come in any order. The props wait longer still, as their table depends on
// the allocated object.
static void s_readObjectRecord(LoadState &ls)
{
	JsonReader &r = ls.r;
	forge_object rec;
	memset(&rec, 0, sizeof(rec));
	// An omitted key has to mean visible and enabled, with scale and tint at 1, so these cannot
	// start at zero like the rest.
	rec.visible = rec.enabled = 1;
	for (s32 i = 0; i < 3; i++) {
		rec.scale[i] = rec.tint[i] = 1.0f;
	}
	u32 saved = 0;
	const char *props_start = nullptr, *props_end = nullptr;
	s32 ok = r.object([&](const char *k) {
		if (strcmp(k, "uid") == 0) {
			double v;
			if (r.number(&v) == 1) {
				saved = (u32)JsonReader::toInt(v);
			}
		} else if (strcmp(k, "props") == 0) {
			r.ws();
			props_start = r.p;
			r.skip();
			props_end = r.p;
		} else if (!r.tableField(TABLE(s_objectFields), k, &rec)) {
			r.skip();
		}
	});
	if (!ok) {
		return; // malformed or cut: dropped without an object
	}
	forge_object *o = forgeObjectAllocate((forge_category)rec.category, rec.catalog_id);
	if (!o) {
		return;
	}
	u32 uid = o->uid;
	// Copied one by one, so that whatever the allocation set in other members, the props among
	// them, stays.
	forgeCopyStr(o->catalog_id, rec.catalog_id, sizeof(o->catalog_id));
	memcpy(o->pos, rec.pos, sizeof(o->pos));
	memcpy(o->rot, rec.rot, sizeof(o->rot));
	memcpy(o->scale, rec.scale, sizeof(o->scale));
	o->collision_mode = rec.collision_mode;
	o->team = rec.team;
	o->visible = rec.visible;
	o->enabled = rec.enabled;
	forgeCopyStr(o->material_id, rec.material_id, sizeof(o->material_id));
	memcpy(o->tint, rec.tint, sizeof(o->tint));
	o->emissive = rec.emissive;
	o->cast_shadows = rec.cast_shadows;
	o->lod_bias = rec.lod_bias;
	o->from_base = rec.from_base;
	forgeCopyStr(o->label, rec.label, sizeof(o->label));
	o->uid = uid;
	if (props_start && props_end > props_start) {
		s_readProps(ls, o, props_start, props_end);
	}
	// The difference of the two pointers is the slot, which works because the object lives in
	// g_forgeCore.objects.
	ls.claim(false, (s32)(o - g_forgeCore.objects), saved);
}

static void s_readLogic(LoadState &ls)
{
	JsonReader &r = ls.r;
	r.object([&](const char *k) {
		if (strcmp(k, "channels") == 0) {
			r.array([&] {
				forge_channel ch;
				memset(&ch, 0, sizeof(ch));
				if (r.object([&](const char *ck) {
						if (!r.tableField(TABLE(s_channelFields), ck, &ch)) {
							r.skip();
						}
					})) {
					if (forge_channel *dst = forgeChannelCreate(ch.name)) {
						dst->state = ch.state ? 1 : 0;
					}
				}
			});
		} else if (strcmp(k, "nodes") == 0) {
			r.array([&] {
				forge_logic_node nd;
				memset(&nd, 0, sizeof(nd));
				u32 saved = 0;
				if (!r.object([&](const char *nk) {
						if (strcmp(nk, "uid") == 0) {
							double v;
							if (r.number(&v) == 1) {
								saved = (u32)JsonReader::toInt(v);
							}
						} else if (!r.tableField(TABLE(s_nodeFields), nk, &nd)) {
							r.skip();
						}
					})) {
					return;
				}
				forge_logic_node *dst = forgeLogicNodeAllocate((forge_logic_kind)nd.kind, (forge_logic_op)nd.op);
				if (!dst) {
					return;
				}
				u32 uid = dst->uid;
				*dst = nd;
				// The copy has just overwritten the whole node, so its uid and in-use mark are put
				// back. The saved uid is dealt with by claim afterwards.
				dst->uid = uid;
				dst->in_use = 1;
				dst->executed_this_frame = 0;
				ls.claim(true, (s32)(dst - g_forgeCore.nodes), saved);
			});
		} else if (strcmp(k, "wires") == 0) {
			r.array([&] {
				forge_logic_wire w;
				memset(&w, 0, sizeof(w));
				if (r.object([&](const char *wk) {
						if (!r.tableField(TABLE(s_wireFields), wk, &w)) {
							r.skip();
						}
					})) {
					ls.wires.push_back(w);
				}
			});
		} else {
			r.skip();
		}
	});
}

static void s_readGametype(LoadState &ls)
{
	JsonReader &r = ls.r;
	forge_gametype &g = g_forgeCore.gametype;
	r.object([&](const char *k) {
		if (strcmp(k, "waves") == 0) {
			r.array([&] {
				forge_wave wv;
				memset(&wv, 0, sizeof(wv));
				// -1 makes a wave without an index fail the range test below. The s64 matters
				// there: 4294967296 cut to 32 bits would become 0 and pass.
				s64 index = -1;
				if (!r.object([&](const char *wk) {
						if (strcmp(wk, "index") == 0) {
							double v;
							if (r.number(&v) == 1) {
								index = JsonReader::toInt(v);
							}
						} else if (!r.tableField(TABLE(s_waveFields), wk, &wv)) {
							r.skip();
						}
					})) {
					return;
				}
				if (index < 0 || index >= FORGE_MAX_WAVES) {
					sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: %s: wave index %lld outside 0-%d -- dropped",
						FORGE_LT(ls.label), (long long)index, FORGE_MAX_WAVES - 1);
					return;
				}
				wv.in_use = 1;
				g.waves[index] = wv;
				if (index > ls.wave_top) {
					ls.wave_top = (s32)index;
				}
			});
		} else if (!r.tableField(TABLE(s_gametypeFields), k, &g)) {
			r.skip();
		}
	});
}

static void s_readMission(LoadState &ls)
{
	JsonReader &r = ls.r;
	r.object([&](const char *k) {
		if (strcmp(k, "objectives") == 0) {
			r.array([&] {
				forge_objective ob;
				memset(&ob, 0, sizeof(ob));
				if (!r.object([&](const char *ok) {
						if (!r.tableField(TABLE(s_objectiveFields), ok, &ob)) {
							r.skip();
						}
					})) {
					return;
				}
				forge_objective *dst = forgeObjectiveAllocate((forge_objective_kind)ob.kind);
				if (!dst) {
					sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: %s: more than %d objectives -- the rest dropped",
						FORGE_LT(ls.label), FORGE_MAX_OBJECTIVES);
					return;
				}
				// Copied field by field: the temporary has in_use at 0, and a copy of the whole
				// struct would clear the mark on the slot.
				dst->kind = ob.kind;
				dst->order = ob.order;
				dst->completion_node_uid = ob.completion_node_uid;
				dst->failure_node_uid = ob.failure_node_uid;
				forgeCopyStr(dst->description, ob.description, sizeof(dst->description));
			});
		} else if (!r.tableField(TABLE(s_missionFields), k, &g_forgeCore.settings)) {
			r.skip();
		}
	});
}

/* After the text: fresh uids above every kept one, then the wires between the nodes. */
static void s_finishLoad(LoadState &ls)
{
	ForgeCoreTables &c = g_forgeCore;
	// With a largest kept uid of 7, numbering goes on at 8. A kept 4294967295 wraps to 0, which
	// stands for no uid, so it restarts at 1 and the loop below passes over the uids in use.
	c.next_uid = ls.max_uid + 1;
	if (c.next_uid == 0) {
		c.next_uid = 1;
	}
	for (const PendingUid &f : ls.fresh) {
		u32 uid;
		do {
			uid = forgeObjectNextUid();
		} while (ls.taken.count(uid));
		ls.taken.insert(uid);
		if (f.node) {
			c.nodes[f.slot].uid = uid;
		} else {
			c.objects[f.slot].uid = uid;
		}
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: %s: %s uid %u is %s -- given uid %u", FORGE_LT(ls.label),
			f.node ? "logic node" : "object", f.saved, f.saved ? "repeated" : "zero", uid);
	}
	s32 refused = 0;
	for (const forge_logic_wire &w : ls.wires) {
		if (forgeLogicWireCreate(w.src_node_uid, w.dst_node_uid, w.src_port, w.dst_port) < 0) {
			refused++;
		}
	}
	if (refused) {
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: %s: %d wires dropped (a missing or equal end, or the pool full)",
			FORGE_LT(ls.label), refused);
	}
	// Raises the count to cover the highest slot filled: waves at 0 and 4 give 5. A larger count
	// is left alone.
	if (ls.wave_top + 1 > c.gametype.num_waves) {
		c.gametype.num_waves = ls.wave_top + 1;
	}
}

extern "C" {

// Replaces the current map by the one in text and returns 1 even when a part could not be read.
// Refusals before forgeCoreReset leave the current map untouched; a text without a leading "{" is
// refused after it and leaves the reset tables.
s32 forgeSerializeReadMapText(const char *text, size_t size, const char *label)
{
	const char *what = label ? label : "map.json";
	if (!text || size == 0) {
		return 0;
	}
	if (size > FORGE_MAP_FILE_MAX) {
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: %s is %zu bytes, above the %u-byte limit -- not loaded",
			FORGE_LT(what), size, FORGE_MAP_FILE_MAX);
		return 0;
	}
	forgeCoreReset();
	LoadState ls{JsonReader{text, text + size}, what, {}, {}, {}};
	JsonReader &r = ls.r;
	ForgeCoreTables &c = g_forgeCore;
	if (!r.peek('{')) {
		return 0;
	}
	// The result is not used: a text cut short returns 0 here, and what was read up to there still
	// goes through s_finishLoad.
	r.object([&](const char *k) {
		if (strcmp(k, "settings") == 0) {
			r.tableObject(TABLE(s_settingsFields), &c.settings);
		} else if (strcmp(k, "bot_testing") == 0) {
			r.tableObject(TABLE(s_botFields), &c.bots);
		} else if (strcmp(k, "mission") == 0) {
			s_readMission(ls);
		} else if (strcmp(k, "skylight") == 0) {
			r.tableObject(TABLE(s_skylightFields), &c.skylight);
		} else if (strcmp(k, "atmosphere") == 0) {
			r.tableObject(TABLE(s_atmosphereFields), &c.atmosphere);
		} else if (strcmp(k, "gametype") == 0) {
			s_readGametype(ls);
		} else if (strcmp(k, "objects") == 0) {
			r.array([&] { s_readObjectRecord(ls); });
		} else if (strcmp(k, "logic") == 0) {
			s_readLogic(ls);
		} else if (!r.tableField(TABLE(s_mapHeadFields), k, &c.settings)) {
			r.skip();
		}
	});
	if (r.bad) {
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: %s nests deeper than %d or holds no value where one belongs -- "
			"read in part", FORGE_LT(what), FORGE_JSON_DEPTH_MAX);
	}
	s_finishLoad(ls);
	return 1;
}

// Builds the same text that a save puts into map.json, without writing a file. On 1 the caller
// owns *out_text and has to free it; on a failed allocation it is null and the result is 0.
s32 forgeSerializeWriteMapText(const char *slug, char **out_text, size_t *out_len)
{
	(void)slug;
	if (!out_text) {
		return 0;
	}
	forgeCoreInit();
	char deps[128][48];
	s32 n = forgeCollectDependencies(deps, 128);
	*out_text = s_dup(s_mapText(deps, n), out_len);
	return *out_text != nullptr;
}

// [SECTION] save and load

void forgeSerializeBuildModDir(const char *slug, char *out, size_t n)
{
	if (!out || n == 0) {
		return;
	}
	const char *mods = modmgrGetModsDir();
	snprintf(out, n, "%s/Forge Maps/%s", mods ? mods : "mods", slug ? slug : "untitled");
}

s32 forgeSerializeMakeDirsRecursive(const char *path)
{
	if (!path || !path[0]) {
		return 0;
	}
	char buf[1024];
	forgeCopyStr(buf, path, sizeof(buf));
	// Starts at 1 so that a leading "/" does not produce an empty name. For "a/b/c" the loop
	// creates "a" and "a/b", and the last call creates "a/b/c".
	for (size_t i = 1; buf[i]; i++) {
		if (buf[i] == '/' || buf[i] == '\\') {
			char saved = buf[i];
			buf[i] = '\0';
			// The result is ignored because a parent may exist already; what counts is the last
			// folder, whose result is returned.
			fsCreateDir(buf);
			buf[i] = saved;
		}
	}
	return fsCreateDir(buf);
}

static s32 s_slugOk(const char *slug)
{
	const char *reason = nullptr;
	// A slug is one folder: the scan looks one level into "Forge Maps", and the mod id may hold no "/".
	if (slug && strchr(slug, '/')) {
		reason = "more than one folder";
	}
	if (reason || !fsOutsideNameCheck(slug, 0, &reason)) {
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: map name '%s' refused (%s) -- choose a plain folder name",
			FORGE_LT(slug), reason ? reason : "unsafe");
		return 0;
	}
	return 1;
}

/* The map folder as a path the platform layer opens. */
static void s_mapDir(const char *slug, char *out, size_t n)
{
	char dir[1024];
	forgeSerializeBuildModDir(slug, dir, sizeof(dir));
	fsFullPath(dir, out, n);
}

static s32 s_writeFile(const char *path, const std::string &text)
{
	if (platWriteFileAtomic(path, text.data(), text.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: cannot open %s", path);
		return 0;
	}
	return 1;
}

s32 forgeSerializeSaveToMod(const char *slug)
{
	if (!slug || !slug[0]) {
		// Saving without a name goes to a fixed folder, so a further unnamed save replaces the
		// first; loading without a name is refused.
		slug = "untitled-grid-map";
	}
	if (!s_slugOk(slug)) {
		return 0;
	}
	forgeCoreInit();
	char dir[1024];
	s_mapDir(slug, dir, sizeof(dir));
	// A failure here is not tested, as the write of mod.json below then fails and reports it.
	forgeSerializeMakeDirsRecursive(dir);
	char deps[128][48];
	s32 n = forgeCollectDependencies(deps, 128);
	if (n > 0) {
		sysLogPrintf(LOG_NOTE, "GRID.SERIALIZE: collected %d mod dependencies", n);
	}
	std::string modPath = std::string(dir) + "/mod.json";
	// Each file is replaced whole, but the two are separate steps: if map.json then fails, the new
	// manifest stays beside the previous map.
	if (!s_writeFile(modPath.c_str(), s_modText(slug, deps, n))) {
		return 0;
	}
	std::string mapPath = std::string(dir) + "/map.json";
	if (!s_writeFile(mapPath.c_str(), s_mapText(deps, n))) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "GRID.SERIALIZE: saved '%s' -> %s (%d objects, %d logic nodes)", slug, mapPath.c_str(),
		forgeObjectCount(), forgeLogicNodeCount());
	return 1;
}

s32 forgeSerializeLoadFromMod(const char *slug)
{
	if (!slug || !slug[0] || !s_slugOk(slug)) {
		return 0;
	}
	char dir[1024];
	s_mapDir(slug, dir, sizeof(dir));
	std::string mapPath = std::string(dir) + "/map.json";
	s64 size = platFileSize(mapPath.c_str());
	// Tested before the buffer is allocated, so that a huge file does not cost its size in memory.
	if (size > (s64)FORGE_MAP_FILE_MAX) {
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: %s is %lld bytes, above the %u-byte limit -- not loaded",
			mapPath.c_str(), (long long)size, FORGE_MAP_FILE_MAX);
		return 0;
	}
	std::vector<char> text;
	if (size > 0 && !platIsDir(mapPath.c_str())) {
		int fd = platOpenRead(mapPath.c_str());
		if (fd >= 0) {
			text.resize((size_t)size);
			size_t got = 0;
			while (got < text.size()) {
				s64 r = platRead(fd, text.data() + got, text.size() - got);
				if (r <= 0) {
					break;
				}
				got += (size_t)r;
			}
			platClose(fd);
			// When fewer bytes came than the size promised, the buffer shrinks to them, so the
			// parser does not see the zero filling.
			text.resize(got);
		}
	}
	// Missing, empty or unreadable files and folders end up here, before the current map is reset.
	if (text.empty()) {
		sysLogPrintf(LOG_WARNING, "GRID.SERIALIZE: failed to load %s", mapPath.c_str());
		return 0;
	}
	if (!forgeSerializeReadMapText(text.data(), text.size(), mapPath.c_str())) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "GRID.SERIALIZE: loaded '%s' (%d objects)", slug, forgeObjectCount());
	return 1;
}

} // extern "C"
