/*
 * Effect runtimes: gameplay does not run effect graphs; it asks, for an
 * effect reference met in a weapon or projectile, which of the game's fixed
 * explosion, spark, smoke or sound types to use. Each registered effect is
 * condensed into one record of a table of 64; a spark with a usable tint
 * registers a custom tinted spark type in the world effects. Resolvers
 * never fail: without an answer they return the caller's fallback, so the
 * console-era choice stays.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "modarchive.h"
#include "strutil.h"
#include "system.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_internal.h"
#include "weapon_graph_runtime_internal.h"

using namespace wgruntime;

// A slot counts as used when its valid field is non-zero; a zeroed slot is free. Registration and
// clearing rewrite slots in place under a registry_hold, and the lookups hand out pointers
// straight into this array, so a pointer obtained earlier shows whatever the slot holds now,
// including zeros after a clear.
static effect_graph_runtime_t s_effect_runtimes[EFFECT_GRAPH_RUNTIME_SLOTS];

// [SECTION] classes and colours

s32 effectExplosionClassToType(const char *cls)
{
	// Words match exactly and with case, so "Huge" is unknown. Null, empty and unknown words give
	// -1, which the resolver treats as no answer.
	static const policy_word w[] = {
		{"tiny", 6}, {"small", 2}, {"medium", 11}, {"large", 13}, {"huge", 17}, {"massive", 25}};
	for (const policy_word &r : w) {
		if (cls && strcmp(cls, r.word) == 0) {
			return r.value;
		}
	}
	return -1;
}

s32 effectSmokeClassToType(const char *cls)
{
	// Several words share a type: "tiny" and "mini" both give 2, and "large", "huge" and "massive"
	// all give 6. "none" gives 0, a real answer that replaces the caller's fallback, unlike the -1
	// of an unknown word.
	static const policy_word w[] = {{"none", 0}, {"electrical", 1}, {"tiny", 2}, {"mini", 2}, {"small", 4},
		{"medium", 5}, {"large", 6}, {"huge", 6}, {"massive", 6}, {"bullet_impact", 7}, {"rocket_tail", 8},
		{"grenade_tail", 9}, {"homing_tail", 11}, {"pinball", 19}, {"water", 20}, {"debris", 21}};
	for (const policy_word &r : w) {
		if (cls && strcmp(cls, r.word) == 0) {
			return r.value;
		}
	}
	return -1;
}

u8 effectColorByte(f32 component)
{
	// NaN needs its own test because every ordered comparison with it is false; it would otherwise
	// reach the cast below, which is undefined for NaN.
	if (std::isnan(component) || component < 0.0f) {
		return 0;
	}
	if (component > 1.0f) {
		return 255;
	}
	// Adding 0.5 before truncation rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The top value
	// 1.0 gives 255.5, which truncates to 255 and still fits the byte.
	return (u8)((double)component * 255.0 + 0.5);
}

// Packs the colour with red in the top byte and alpha in the lowest. For example, {1, 0.5, 0} with
// count 3 gives 0xFF8000FF.
u32 effectColorWord(const f32 *rgba, s32 count)
{
	if (!rgba || count < 3) {
		return 0;
	}
	const f32 alpha = count >= 4 ? rgba[3] : 1.0f;
	// Each byte is widened to u32 before shifting; a u8 would be promoted to signed int, and 255
	// << 24 does not fit there.
	return (u32)effectColorByte(rgba[0]) << 24 | (u32)effectColorByte(rgba[1]) << 16 |
		(u32)effectColorByte(rgba[2]) << 8 | effectColorByte(alpha);
}

// [SECTION] parameter readers

static s32 s_paramFloat(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, const char *key, f32 *out)
{
	return heldParamFloat(ir, n, key, out);
}

/* An int, or a float truncated (clamped to the s32 range; NaN gives nothing); strings are not read. */
static s32 s_paramInt(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, const char *key, s32 *out)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, n, key);
	if (!p || !out) {
		return 0;
	}
	if (p->type == WEAPON_GRAPH_PARAM_INT) {
		*out = p->i_value;
		return 1;
	}
	return p->type == WEAPON_GRAPH_PARAM_FLOAT ? weaponGraphClampS32((double)p->f_value, out) : 0;
}

/* Numbers of an array parameter's text, left to right, up to max_out; stops at the first text that is not one. */
static s32 s_paramFloats(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, const char *key, f32 *out,
	s32 max_out)
{
	const weapon_graph_ir_param_t *p = heldParam(ir, n, key);
	if (!p || p->type != WEAPON_GRAPH_PARAM_ARRAY || !out) {
		return 0;
	}
	s32 count = 0;
	const char *s = p->value;
	while (count < max_out) {
		// Brackets and commas are skipped just like blanks, so "[1, 0.5, 0]" and "1 0.5 0" read
		// the same and nested arrays are flattened.
		while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == ',' || *s == '[' || *s == ']') {
			s++;
		}
		if (!*s) {
			break;
		}
		double v = 0;
		const char *end = nullptr;
		if (!weaponGraphStrtod(s, &v, &end) || end == s) {
			break;
		}
		out[count++] = (f32)v;
		s = end;
	}
	// Elements of out from count upward are left untouched, so callers must check the count before
	// reading them.
	return count;
}

// [SECTION] decoding a node

static void s_fromNode(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, effect_graph_runtime_t *r)
{
	// These common fields are read whatever the opcode. With several nodes, a later one that
	// carries the parameter overwrites the earlier value, and the flag tells a given 0 from an
	// absent one.
	if (s_paramFloat(ir, n, "intensity", &r->intensity)) {
		r->has_intensity = 1;
	}
	// The short circuit gives "sound" priority; "soundnum" is read when "sound" yields no number.
	if (s_paramInt(ir, n, "sound", &r->soundnum) || s_paramInt(ir, n, "soundnum", &r->soundnum)) {
		r->has_sound = 1;
	}
	f32 tint[4];
	switch (n->opcode) {
	case WEAPON_GRAPH_OP_EFFECT_SPARK: {
		r->has_spark = 1;
		// The type is reset for every spark node, so if a second spark node has no usable tint,
		// the type from the first is dropped and the caller's fallback applies.
		r->spark_type = -1;
		const s32 c = s_paramFloats(ir, n, "tint", tint, 4);
		if (c >= 3) {
			r->spark_color1 = effectColorWord(tint, c);
			f32 second[4];
			s32 c2 = s_paramFloats(ir, n, "tint2", second, 4);
			if (c2 < 3) {
				c2 = s_paramFloats(ir, n, "tint_secondary", second, 4);
			}
			// Without a usable second colour, opaque white is used, in the same red-to-alpha order
			// as effectColorWord.
			r->spark_color2 = c2 >= 3 ? effectColorWord(second, c2) : 0xFFFFFFFFu;
			r->spark_type = sparksRegisterCustomTintedType(r->spark_color1, r->spark_color2);
		}
		break;
	}
	case WEAPON_GRAPH_OP_EFFECT_SMOKE: {
		r->has_smoke = 1;
		r->smoke_type = -1;
		char cls[32] = "";
		if (!heldParamString(ir, n, "smoke_class", cls, sizeof(cls))) {
			heldParamString(ir, n, "class", cls, sizeof(cls));
		}
		char shown_id[64], shown_cls[32];
		// The id is copied first because strStripControl edits its argument in place, and the
		// record's own asset_id must stay exact for s_find.
		snprintf(shown_id, sizeof(shown_id), "%s", r->asset_id);
		strStripControl(shown_id);
		// A class word settles the matter even when it is unknown: the break below skips
		// smoke_type, so a misspelt class is not rescued by a number beside it.
		if (cls[0]) {
			r->smoke_type = effectSmokeClassToType(cls);
			if (r->smoke_type < 0) {
				snprintf(shown_cls, sizeof(shown_cls), "%s", cls);
				sysLogPrintf(LOG_WARNING, "EFFECTGRAPH.PARSE: '%s' unknown smoke class '%s'; smoke keeps the OG fallback",
					shown_id, strStripControl(shown_cls));
			}
			break;
		}
		s32 type = 0;
		if (s_paramInt(ir, n, "smoke_type", &type)) {
			// Accepts 0 to 22. A value such as 23 is logged and leaves smoke_type at -1, so the
			// resolver returns the fallback.
			if (type >= 0 && type <= 22) {
				r->smoke_type = type;
			} else {
				sysLogPrintf(LOG_WARNING,
					"EFFECTGRAPH.PARSE: '%s' smoke_type %d outside the OG table; smoke keeps the OG fallback", shown_id,
					type);
			}
		}
		break;
	}
	case WEAPON_GRAPH_OP_EFFECT_EXPLOSION: {
		r->has_explosion = 1;
		heldParamString(ir, n, "explosion_class", r->explosion_class, sizeof(r->explosion_class));
		r->explosion_type = (s16)effectExplosionClassToType(r->explosion_class);
		// An empty class also gives -1 but is not worth a warning; the message is for a word that
		// was given and not recognised.
		if (r->explosion_class[0] && r->explosion_type < 0) {
			char shown_id[64], shown_cls[16];
			snprintf(shown_id, sizeof(shown_id), "%s", r->asset_id);
			snprintf(shown_cls, sizeof(shown_cls), "%s", r->explosion_class);
			sysLogPrintf(LOG_WARNING,
				"EFFECTGRAPH.PARSE: '%s' unknown explosion_class '%s'; detonation keeps the OG fallback",
				strStripControl(shown_id), strStripControl(shown_cls));
		}
		const s32 c = s_paramFloats(ir, n, "tint", tint, 4);
		// Fewer than three numbers leave explosion_tint as it was. Unlike the spark colours, the
		// tint stays in floats, unclamped, with alpha 1 when no fourth number is given.
		if (c >= 3) {
			r->explosion_tint[0] = tint[0];
			r->explosion_tint[1] = tint[1];
			r->explosion_tint[2] = tint[2];
			r->explosion_tint[3] = c >= 4 ? tint[3] : 1.0f;
		}
		break;
	}
	default:
		break;
	}
}

// [SECTION] registration

static s32 s_find(const char *asset_id)
{
	if (!asset_id || !asset_id[0]) {
		return -1;
	}
	// Clearing an asset can leave a gap in the middle of the table, so the scan cannot stop at the
	// first free slot.
	for (s32 i = 0; i < EFFECT_GRAPH_RUNTIME_SLOTS; i++) {
		if (s_effect_runtimes[i].valid && strcmp(s_effect_runtimes[i].asset_id, asset_id) == 0) {
			return i;
		}
	}
	return -1;
}

s32 effectRuntimeRegisterIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	if (!ir || ir->asset_type != ASSET_EFFECT || !ir->asset_id[0]) {
		setErr(err, err_cap, "effect IR registration requires an effect graph with asset_id");
		return -1;
	}
	// Taken before the search and kept until return, so finding the id, choosing a slot and
	// filling it all happen under one hold.
	registry_hold hold;
	s32 slot = s_find(ir->asset_id);
	// Runs when the id has no record yet, and ends at the first free slot because slot is part of
	// the condition. A known id therefore reuses its slot, even in a full table.
	for (s32 i = 0; slot < 0 && i < EFFECT_GRAPH_RUNTIME_SLOTS; i++) {
		if (!s_effect_runtimes[i].valid) {
			slot = i;
		}
	}
	if (slot < 0) {
		setErr(err, err_cap, "effect runtime table is full");
		return -1;
	}
	effect_graph_runtime_t *r = &s_effect_runtimes[slot];
	// Wiping the old record keeps fields of a previous graph from surviving when the new one
	// leaves them out.
	memset(r, 0, sizeof(*r));
	r->valid = 1;
	snprintf(r->asset_id, sizeof(r->asset_id), "%s", ir->asset_id);
	snprintf(r->source_sha256, sizeof(r->source_sha256), "%s", ir->source_sha256);
	snprintf(r->ir_sha256, sizeof(r->ir_sha256), "%s", ir->ir_sha256);
	// The memset left 0, which is a valid type number; -1 is what the resolvers read as unset.
	r->explosion_type = -1;
	r->spark_type = -1;
	r->smoke_type = -1;
	const s32 count = ir->node_count < WEAPON_GRAPH_MAX_NODES ? ir->node_count : WEAPON_GRAPH_MAX_NODES;
	for (s32 i = 0; i < count; i++) {
		s_fromNode(ir, &ir->nodes[i], r);
	}
	// A graph without any effect node still succeeds; its record has no has_ flags from the
	// switch, so those resolvers return the fallback.
	return 0;
}

s32 effectGraphRuntimeRegisterGraphJson(const char *asset_id, const char *json, u32 json_size, char *err,
	s32 err_cap)
{
	const u32 cap = err_cap > 0 ? (u32)err_cap : 0;
	// The allocation is not cleared for a plain struct, so nothing may read ir before the compile
	// has succeeded.
	auto ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	const compile_fallback_id_scope fallback(asset_id);
	if (weaponGraphCompileJson(ASSET_EFFECT, json, json_size, ir.get(), err, cap) != 0) {
		return -1;
	}
	if (asset_id && asset_id[0]) {
		if (ir->asset_id[0] && strcmp(ir->asset_id, asset_id) != 0) {
			setErr(err, cap, "effect graph asset_id %s does not match catalog %s", ir->asset_id, asset_id);
			return -1;
		}
		// A graph without an id takes the catalog's. The id changes after compilation, so the
		// digest has to be computed again before the record copies it.
		if (!ir->asset_id[0]) {
			copyStr(ir->asset_id, sizeof(ir->asset_id), asset_id);
			finalizeIrDigest(ir.get());
		}
	}
	return effectRuntimeRegisterIr(ir.get(), err, cap);
}

s32 effectGraphRuntimeRegisterArchiveBytes(const void *archive_bytes, u32 archive_size, char *err, u32 err_cap)
{
	if (!archive_bytes || archive_size == 0) {
		setErr(err, err_cap, "effect archive bytes register called with null input");
		return -1;
	}
	weapon_graph_archive_descriptor_t d;
	if (weaponGraphArchiveReadDescriptorBytes(archive_bytes, archive_size, ASSET_EFFECT, &d, err, err_cap) != 0) {
		return -1;
	}
	if (!d.behavior_graph[0]) {
		setErr(err, err_cap, "effect archive declares no effect_file graph member");
		return -1;
	}
	u32 size = 0;
	char *text = (char *)modArchiveExtractMemAlloc(archive_bytes, archive_size, d.behavior_graph, &size);
	if (!text || size == 0) {
		// An empty member can come back as a non-null buffer of size 0, so it is freed here too;
		// free accepts null.
		free(text);
		setErr(err, err_cap, "effect archive missing graph entry %s", d.behavior_graph);
		return -1;
	}
	// The mask clears the top bit so that a large capacity cannot turn negative as s32, which the
	// callee would reduce to 0: 0xFFFFFFFF becomes 0x7FFFFFFF.
	const s32 rc = effectGraphRuntimeRegisterGraphJson(d.catalog_id, text, size, err, (s32)(err_cap & 0x7FFFFFFF));
	free(text);
	return rc;
}

s32 effectGraphRuntimeRegisterArchive(const char *archive_path, char *err, s32 err_cap)
{
	const u32 cap = err_cap > 0 ? (u32)err_cap : 0;
	if (!archive_path || !archive_path[0]) {
		setErr(err, cap, "effect archive register called with null input");
		return -1;
	}
	weapon_graph_archive_descriptor_t d;
	if (weaponGraphArchiveReadDescriptorFile(archive_path, ASSET_EFFECT, &d, err, cap) != 0) {
		return -1;
	}
	if (!d.behavior_graph[0]) {
		setErr(err, cap, "%s declares no effect_file graph member", archive_path);
		return -1;
	}
	char *text = nullptr;
	u32 size = 0;
	if (weaponGraphArchiveReadTextFile(archive_path, d.behavior_graph, &text, &size) != 0 || !text) {
		free(text);
		setErr(err, cap, "%s missing graph entry %s", archive_path, d.behavior_graph);
		return -1;
	}
	const s32 rc = effectGraphRuntimeRegisterGraphJson(d.catalog_id, text, size, err, err_cap);
	free(text);
	return rc;
}

void effectGraphRuntimeClearAsset(const char *asset_id)
{
	registry_hold hold;
	const s32 i = s_find(asset_id);
	if (i >= 0) {
		memset(&s_effect_runtimes[i], 0, sizeof(s_effect_runtimes[i]));
	}
}

void effectGraphRuntimeClearAll(void)
{
	registry_hold hold;
	memset(s_effect_runtimes, 0, sizeof(s_effect_runtimes));
	// Records hold the numbers of custom spark types, so both are dropped together; a record that
	// outlived this reset would name a type that is no longer registered.
	sparksResetCustomTypes();
}

// [SECTION] lookups and resolvers

const effect_graph_runtime_t *effectGraphRuntimeGet(const char *asset_id)
{
	const s32 i = s_find(asset_id);
	return i >= 0 ? &s_effect_runtimes[i] : nullptr;
}

const effect_graph_runtime_t *effectGraphRuntimeSlot(s32 slot)
{
	// Free slots are returned as well, so code walking the table must test valid; null means the
	// index is out of range.
	return slot >= 0 && slot < EFFECT_GRAPH_RUNTIME_SLOTS ? &s_effect_runtimes[slot] : nullptr;
}

const effect_graph_runtime_t *effectGraphRuntimeGetForGameplay(const char *asset_id)
{
	return weaponGraphRuntimeEnabled() ? effectGraphRuntimeGet(asset_id) : nullptr;
}

s32 effectGraphResolveExplosionType(const char *effect_ref, s32 fallback)
{
	if (!effect_ref || !effect_ref[0] || !weaponGraphRuntimeEnabled()) {
		return fallback;
	}
	// Fixed references win over registered graphs: a graph whose id also resolves here is not
	// consulted.
	const s32 fixed = weaponGraphResolveExplosionRef(effect_ref);
	if (fixed >= 0) {
		return fixed;
	}
	const effect_graph_runtime_t *r = effectGraphRuntimeGet(effect_ref);
	// A graph of class "huge" gives 17 whatever the fallback; one with an unknown class holds -1
	// and gives the fallback.
	return r && r->has_explosion && r->explosion_type >= 0 ? r->explosion_type : fallback;
}

s32 effectGraphResolveSparkType(const char *effect_ref, s32 fallback)
{
	const effect_graph_runtime_t *r = effectGraphRuntimeGet(effect_ref);
	return r && r->has_spark && r->spark_type >= 0 ? r->spark_type : fallback;
}

s32 effectGraphResolveSmokeType(const char *effect_ref, s32 fallback)
{
	const effect_graph_runtime_t *r = effectGraphRuntimeGet(effect_ref);
	return r && r->has_smoke && r->smoke_type >= 0 ? r->smoke_type : fallback;
}

s32 effectGraphResolveSound(const char *effect_ref, s32 fallback)
{
	const effect_graph_runtime_t *r = effectGraphRuntimeGet(effect_ref);
	// Unlike the type numbers, 0 does not count as an answer here, so a graph with sound 0 leaves
	// the caller's sound in place.
	return r && r->has_sound && r->soundnum > 0 ? r->soundnum : fallback;
}
