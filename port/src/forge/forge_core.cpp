/*
 * The editor core ("GRID"): one set of tables for the map being edited
 * (objects, selection, prefabs, placement ghost, logic graph, objectives)
 * and one record each for the editor's tool state, the map settings, the
 * game type with its waves, the sky light, the atmosphere, the bot-testing
 * controls and the boss. Everything is main-thread state. Every entry point
 * initialises the core lazily; forgeCoreReset starts a new, empty map and
 * also empties the undo ring, whose records would otherwise free or
 * overwrite new objects that happen to reuse their uids.
 *
 * The per-frame tick clears the logic graph's once-per-frame flags and then
 * runs play mode's tick.
 */
#include <string.h>

#include "forge_internal.h"
#include "lib/rng.h"
#include "system.h"

ForgeCoreTables g_forgeCore;

static u64 s_randState = 0x5EED0001ULL;

// [SECTION] defaults

static void s_setVec(f32 *v, f32 x, f32 y, f32 z)
{
	v[0] = x;
	v[1] = y;
	v[2] = z;
}

static void s_gametypeDefaults(forge_gametype *g)
{
	memset(g, 0, sizeof(*g));
	forgeCopyStr(g->name, "Default Deathmatch", sizeof(g->name));
	g->num_rounds = 1;
	g->score_limit = 20;
	g->time_limit_sec = 600;
	g->score_per_kill = 1;
	g->health_mult = 1.0f;
}

static void s_defaults(ForgeCoreTables *c)
{
	s_gametypeDefaults(&c->gametype);
	forgeCopyStr(c->gametype.starting_weapon, "base:pad_pistol", sizeof(c->gametype.starting_weapon));
	c->gametype.show_wave_counter = 1;
	c->gametype.show_boss_bar = 1;

	forge_skylight *sk = &c->skylight;
	sk->direction_yaw_deg = 135.0f;
	sk->direction_pitch_deg = -45.0f;
	s_setVec(sk->color, 1.0f, 0.95f, 0.85f);
	sk->intensity = 1.0f;
	sk->cast_shadow = 1;
	sk->shadow_softness = 2;

	forge_atmosphere *a = &c->atmosphere;
	s_setVec(a->fog_color, 0.5f, 0.55f, 0.65f);
	a->fog_near = 2000.0f;
	a->fog_far = 8000.0f;
	s_setVec(a->ambient_color, 0.25f, 0.3f, 0.4f);
	a->ambient_intensity = 0.5f;
	a->exposure = 1.0f;
	a->bloom_strength = 0.3f;
	forgeCopyStr(a->sky_id, "base:zidududivi_day", sizeof(a->sky_id));

	forge_map_settings *s = &c->settings;
	forgeCopyStr(s->map_name, "Untitled Map", sizeof(s->map_name));
	forgeCopyStr(s->author, "Player", sizeof(s->author));
	forgeCopyStr(s->base_stage_id, "base:training", sizeof(s->base_stage_id));
	s->max_players = 8;
	s->recommended_players = 4;
	s->map_size_tag = 1;
	s->min_spawn_points = 8;
	s->respawn_delay_sec = 2.0f;
	s->spawn_protection_sec = 1.5f;
	s->default_time_limit_sec = 600;
	s->default_score_limit = 20;
	s_setVec(s->bounds_min, -8192.0f, -4096.0f, -8192.0f);
	s_setVec(s->bounds_max, 8192.0f, 4096.0f, 8192.0f);
	s->grid_size = 100.0f;
	s->rotation_snap_deg = 15.0f;
	s->surface_snap = 1;
	s->allow_match_override = 1;

	forge_bot_settings *b = &c->bots;
	b->near_me_radius = 1500.0f;
	b->smart_aggression = 0.75f;
	forgeCopyStr(b->default_body_id, "base:body_varek", sizeof(b->default_body_id));
	forgeCopyStr(b->default_difficulty, "normal", sizeof(b->default_difficulty));

	forge_editor_state *e = &c->editor;
	e->tool = FORGE_TOOL_SELECT;
	e->target = FORGE_TARGET_OBJECTS;
	e->snap_grid_enabled = 1;
	e->snap_surface_enabled = 1;
	e->zone_viz_enabled = 1;
	e->logic_wires_viz_enabled = 1;
	e->category_filter = FORGE_CAT_COUNT;
	e->grid_size = 100.0f;
	e->rotation_snap_deg = 15.0f;
}

extern "C" {

// [SECTION] initialisation and tick

void forgeCoreInit(void)
{
	ForgeCoreTables *c = &g_forgeCore;
	if (c->initialized) {
		return;
	}
	// The held uid survives a reset: the hold ends at its next update.
	u32 held = c->held_uid;
	memset(c, 0, sizeof(*c));
	c->held_uid = held;
	forgeLogicClearAll();
	s_defaults(c);
	c->next_uid = 1;
	c->initialized = 1;
	sysLogPrintf(LOG_NOTE, "GRID: core init (catalog=%d entries, cap obj=%d logic=%d)", forgeCatalogCount(),
		FORGE_MAX_OBJECTS, FORGE_MAX_LOGIC_NODES);
}

void forgeCoreReset(void)
{
	g_forgeCore.initialized = 0;
	forgeCoreInit();
	forgeUndoClear();
}

void forgeCoreTick(void)
{
	forgeCoreInit();
	forgeLogicResetPerFrameFlags();
	forgeRuntimeTick();
}

// [SECTION] records

forge_editor_state *forgeGetEditor(void)
{
	forgeCoreInit();
	return &g_forgeCore.editor;
}

forge_map_settings *forgeMapSettings(void)
{
	forgeCoreInit();
	return &g_forgeCore.settings;
}

forge_gametype *forgeGameType(void)
{
	forgeCoreInit();
	return &g_forgeCore.gametype;
}

forge_skylight *forgeSkylight(void)
{
	forgeCoreInit();
	return &g_forgeCore.skylight;
}

forge_atmosphere *forgeAtmosphere(void)
{
	forgeCoreInit();
	return &g_forgeCore.atmosphere;
}

forge_bot_settings *forgeBotSettings(void)
{
	forgeCoreInit();
	return &g_forgeCore.bots;
}

forge_boss_state *forgeBossState(void)
{
	forgeCoreInit();
	return &g_forgeCore.boss;
}

void forgeGameTypeReset(void)
{
	forgeCoreInit();
	s_gametypeDefaults(&g_forgeCore.gametype);
}

// [SECTION] bot testing

void forgeBotAddRequest(s32 active)
{
	forgeCoreInit();
	forge_bot_settings *b = &g_forgeCore.bots;
	// Only the request is raised: play mode counts a bot once it exists.
	if (active) {
		b->pending_add_active++;
		sysLogPrintf(LOG_NOTE, "GRID.BOT: add active (mode=%d active=%d frozen=%d body='%s' diff='%s')", b->spawn_mode,
			b->active_count, b->frozen_count, FORGE_LT(b->default_body_id), FORGE_LT(b->default_difficulty));
	} else {
		b->pending_add_frozen++;
		sysLogPrintf(LOG_NOTE, "GRID.BOT: add frozen (active=%d frozen=%d)", b->active_count, b->frozen_count);
	}
}

void forgeBotRemoveAll(void)
{
	forgeCoreInit();
	forge_bot_settings *b = &g_forgeCore.bots;
	b->active_count = b->frozen_count = 0;
	b->pending_remove_all++;
	sysLogPrintf(LOG_NOTE, "GRID.BOT: remove all (pending_engine_sync=%d)", b->pending_remove_all);
}

void forgeBotFreezeAll(s32 frozen)
{
	forgeCoreInit();
	g_forgeCore.bots.all_frozen = frozen != 0;
	sysLogPrintf(LOG_NOTE, "GRID.BOT: freeze-all = %d", g_forgeCore.bots.all_frozen);
}

// [SECTION] boss

void forgeBossSetActive(u32 chr_uid, const char *name, f32 max_health, const f32 *phases, s32 num_phases)
{
	(void)phases;
	forgeCoreInit();
	forge_boss_state *b = &g_forgeCore.boss;
	memset(b, 0, sizeof(*b));
	b->active = 1;
	b->chr_uid = chr_uid;
	b->max_health = b->current_health = max_health;
	b->num_phases = num_phases > 3 ? 4 : (u8)num_phases;
	forgeCopyStr(b->name, name ? name : "Boss", sizeof(b->name));
	sysLogPrintf(LOG_NOTE, "GRID.BOSS: active uid=%u name='%s' hp=%.1f phases=%d", chr_uid, FORGE_LT(b->name), max_health,
		num_phases);
}

void forgeBossApplyDamage(u32 chr_uid, f32 amount)
{
	forgeCoreInit();
	forge_boss_state *b = &g_forgeCore.boss;
	if (!b->active || chr_uid != b->chr_uid) {
		return;
	}
	b->current_health -= amount;
	if (b->current_health < 0.0f) {
		b->current_health = 0.0f;
	}
	if (b->current_health <= 0.0f) {
		b->active = 0;
		sysLogPrintf(LOG_NOTE, "GRID.BOSS: defeated '%s'", FORGE_LT(b->name));
	}
}

// [SECTION] objectives

s32 forgeObjectiveCount(void)
{
	forgeCoreInit();
	s32 n = 0;
	for (const forge_objective &o : g_forgeCore.objectives) {
		n += o.in_use ? 1 : 0;
	}
	return n;
}

forge_objective *forgeObjectiveGet(s32 index)
{
	forgeCoreInit();
	return index >= 0 && index < FORGE_MAX_OBJECTIVES ? &g_forgeCore.objectives[index] : nullptr;
}

forge_objective *forgeObjectiveAllocate(forge_objective_kind kind)
{
	forgeCoreInit();
	for (s32 i = 0; i < FORGE_MAX_OBJECTIVES; i++) {
		forge_objective *o = &g_forgeCore.objectives[i];
		if (!o->in_use) {
			memset(o, 0, sizeof(*o));
			o->in_use = 1;
			o->kind = (u8)kind;
			o->status = FORGE_OBJ_PENDING;
			o->order = (u8)i;
			return o;
		}
	}
	return nullptr;
}

void forgeObjectiveRemove(s32 index)
{
	forgeCoreInit();
	if (index >= 0 && index < FORGE_MAX_OBJECTIVES) {
		g_forgeCore.objectives[index].in_use = 0;
	}
}

void forgeObjectiveSetStatus(s32 index, forge_objective_status status)
{
	forgeCoreInit();
	if (index < 0 || index >= FORGE_MAX_OBJECTIVES || !g_forgeCore.objectives[index].in_use) {
		return;
	}
	u8 st = (u8)status;
	g_forgeCore.objectives[index].status = st;
	sysLogPrintf(LOG_NOTE, "GRID.MISSION: objective %d -> %s", index,
		st == FORGE_OBJ_COMPLETE ? "COMPLETE" : st == FORGE_OBJ_FAILED ? "FAILED" : "PENDING");
}

// [SECTION] random numbers

void forgeRandSeed(u64 seed)
{
	s_randState = seed;
}

s32 forgeRand(void)
{
	return (s32)(rngRotateSeed(&s_randState) % 32768u);
}

} // extern "C"
