/*
 * Registration functions of the typed archive kinds.
 *
 * Each reads the values and member names it needs from the manifest with
 * the envelope scanners, creates or updates the catalog entry of the id,
 * binds its files to archive member paths ("archive::member") and, for
 * weapons, heads, bodies, arenas and gun animations, feeds the runtime
 * pools. They run one at a time, in the walk's order, on whichever thread
 * of the walk registers (a boot worker or the scanning thread).
 *
 * Start-up order leaves mod entries in the catalog before the walk: an
 * entry a mod registered (occupied, not bundled) is never rewritten; its
 * catalog part is skipped and counts as registered, while the pool part
 * still runs.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_internal.h"
#include "assetcatalog_svc.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "loader_enum_reverse.h"
#include "loaderpool.h"
#include "loaderwalker_internal.h"
#include "modmgr.h"
#include "system.h"

namespace {

struct Manifest {
	const char *text;
	u32 len;

	bool str(const char *key, char *out, u32 n) const { return loaderWalkerEnvelopeStrCopy(text, len, key, out, n); }
	bool has(const char *key) const
	{
		const char *v;
		u32 l;
		s64 i;
		return loaderWalkerEnvelopeStr(text, len, key, &v, &l) || loaderWalkerEnvelopeInt(text, len, key, &i);
	}
	s32 integer(const char *key, s32 fallback) const
	{
		s64 v = 0;
		return loaderWalkerEnvelopeInt(text, len, key, &v) ? (s32)v : fallback;
	}
	// The member path of the first key present and non-empty, else of `fallback` (may be null).
	bool member(const char *archive, const char *const *keys, const char *fallback, char *out, u32 n) const
	{
		char m[1025];
		for (; keys && *keys; keys++) {
			if (str(*keys, m, sizeof(m)) && m[0]) {
				return loaderWalkerArchiveMemberPath(archive, m, out, n);
			}
		}
		out[0] = '\0';
		return fallback && loaderWalkerArchiveMemberPath(archive, fallback, out, n);
	}
	bool member1(const char *archive, const char *key, const char *fallback, char *out, u32 n) const
	{
		const char *keys[] = {key, nullptr};
		return member(archive, keys, fallback, out, n);
	}
};

bool modOwned(const char *id)
{
	const asset_entry *e = assetCatalogResolve(id);
	return e && !e->bundled;
}

template <size_t N>
void setField(char (&field)[N], const char *value)
{
	catalogCopyText(field, N, value, SIZE_MAX);
}

// The first of model.obj, model.gltf, model.glb inside a mesh archive that has bytes.
// The mesh archive is read once for all three names rather than once per name.
std::string sourceModelPath(const char *meshArchive)
{
	static const char *const k_Members[] = {"model.obj", "model.gltf", "model.glb"};
	u32 meshSize = 0;
	void *mesh = fsLoadNestedArchiveEntry(meshArchive, &meshSize);
	const char *found = nullptr;
	for (const char *m : k_Members) {
		u32 n = 0;
		void *model = mesh ? fsExtractNestedArchiveChain(mesh, meshSize, m, &n) : nullptr;
		const bool hasBytes = model && n > 0;
		free(model);
		if (hasBytes) {
			found = m;
			break;
		}
	}
	free(mesh);
	return std::string(meshArchive) + "::" + (found ? found : "model.obj");
}

// [SECTION] meshes and animations

s32 registerMesh(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	if (modOwned(id)) {
		return 1;
	}
	const asset_entry *old = assetCatalogResolve(id);
	s32 filenum = old ? old->source_filenum : -1;
	s32 runtime = old ? old->runtime_index : -1;
	s16 mp = old ? old->mp_index : -1;
	f32 scale = old ? old->model_scale : 1.0f;
	char member[1100];
	bool haveMember = m.member1(path, "geometry", "model.obj", member, sizeof(member));
	char sym[64] = {};
	m.str("source_filenum_symbol", sym, sizeof(sym));
	s32 symNum = loaderEnumResolveFileEnum(sym, -1);
	asset_entry *e = assetCatalogRegister(id, ASSET_MODEL);
	if (!e) {
		return -1;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	if (haveMember) {
		e->runtime_index = runtime;
		e->mp_index = mp;
		e->model_scale = scale;
		catalogSetPrimaryFile(e, member);
		if (symNum > 0) {
			e->source_filenum = symNum;
		} else if (filenum > 0) {
			e->source_filenum = filenum;
		}
	}
	return 1;
}

s32 registerAnimation(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	char category[32] = {};
	char target[64] = {};
	m.str("category", category, sizeof(category));
	m.str("target_body", target, sizeof(target));
	const bool weaponAnim = !strcmp(category, "weapon_animation");
	char member[1100];
	static const char *const k_WeaponKeys[] = {"animation", "command_source", "commands_file", nullptr};
	static const char *const k_OtherKeys[] = {"animation", "runtime_source", nullptr};
	// A weapon animation's manifest is its command document: include and play rows under "commands" carry an
	// "animation" key of their own, which the first-occurrence scan would take for the member. The member
	// keys are read from the envelope ahead of the rows.
	Manifest head = m;
	if (weaponAnim) {
		const std::string_view all(text, len);
		const size_t rows = all.find("\"commands\"");
		if (rows != std::string_view::npos) {
			head.len = (u32)rows;
		}
	}
	head.member(path, weaponAnim ? k_WeaponKeys : k_OtherKeys, weaponAnim ? "commands.json" : "animation.gltf", member,
			sizeof(member));
	if (!modOwned(id)) {
		if (!assetCatalogResolve(id)) {
			if (!assetCatalogRegisterAnimation(id, -1, "", m.integer("frame_count", 0), target[0] ? target : nullptr)) {
				return -1;
			}
			if (category[0]) {
				assetCatalogSetCategoryById(id, category);
			}
		}
		asset_entry *e = assetCatalogGetMutable(id);
		if (!e) {
			return -1;
		}
		loaderWalkerMarkBaseArchiveEntry(e);
		if (category[0]) {
			setField(e->category, category);
		}
		s32 source = m.integer("source_index", -1);
		s32 slot = source >= 0 ? source : assetCatalogResolveAnimPrivateSlot(id);
		if (slot >= 0) {
			e->ext.anim.anim_id = slot;
			e->source_animnum = slot;
			e->runtime_index = slot;
		}
		e->ext.anim.frame_count = m.integer("frame_count", 0);
		e->ext.anim.bytes_per_frame = m.integer("bytes_per_frame", 0);
		e->ext.anim.header_len = m.integer("header_len", 0);
		e->ext.anim.framelen = m.integer("framelen", 0);
		e->ext.anim.flags = m.integer("flags", 0);
		catalogSetPrimaryFile(e, member);
	} else if (asset_entry *own = assetCatalogGetMutable(id)) {
		// A mod clip carrying the id of an exported console animation stands in for that number.
		const s32 source = m.integer("source_index", -1);
		if (own->type == ASSET_ANIMATION && source >= 0) {
			own->ext.anim.anim_id = source;
			own->source_animnum = source;
			own->runtime_index = source;
		}
	}
	if (!weaponAnim) {
		return 1;
	}
	u32 n = 0;
	void *cmds = member[0] ? fsLoadNestedArchiveEntry(member, &n) : nullptr;
	if (!cmds || n == 0) {
		free(cmds);
		sysLogPrintf(LOG_WARNING, "LOADER.POOL.ANIMATION.SOURCE_FAIL: id=%s source=%s", id, member);
		return -1;
	}
	loaderPoolParseAnimationSourceJson((const char *)cmds, (s32)n, member);
	sysLogPrintf(LOG_NOTE, "LOADER.POOL.ANIMATION.SOURCE: id=%s source=%s bytes=%u", id, member, n);
	free(cmds);
	return 1;
}

// [SECTION] weapons

s32 registerWeapon(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	s64 authored = -1;
	const bool hasAuthored = loaderWalkerEnvelopeInt(text, len, "weapon_id", &authored);
	s32 runtime = -1;
	s32 mp = -1;
	const bool slots = assetCatalogResolveWeaponPrivateSlots(id, hasAuthored ? (s32)authored : -1, hasAuthored ? 1 : 0,
							   &runtime, &mp)
		!= 0;
	bool haveEntry = false;
	if (modOwned(id)) {
		haveEntry = true;
	} else {
		asset_entry *e = assetCatalogGetMutable(id);
		if (!e) {
			e = assetCatalogRegisterWeapon(id, mp, "", "", 0);
		}
		if (e) {
			haveEntry = true;
			e->runtime_index = runtime;
			e->mp_index = (s16)mp;
			e->ext.weapon.weapon_id = mp;
			setField(e->category, "base");
			e->bundled = 1;
			e->enabled = 1;
			e->ref_count = 2147483647;
			catalogSetPrimaryFile(e, path);
			struct PathKey {
				char *field;
				u32 size;
				const char *keys[3];
			} fields[] = {
				{e->ext.weapon.model_file, sizeof(e->ext.weapon.model_file), {"model_file"}},
				{e->ext.weapon.behavior_graph, sizeof(e->ext.weapon.behavior_graph), {"behavior_graph"}},
				{e->ext.weapon.primary_graph, sizeof(e->ext.weapon.primary_graph), {"primary_graph"}},
				{e->ext.weapon.secondary_graph, sizeof(e->ext.weapon.secondary_graph), {"secondary_graph"}},
				{e->ext.weapon.shared_context, sizeof(e->ext.weapon.shared_context), {"shared_context"}},
				{e->ext.weapon.settings_file, sizeof(e->ext.weapon.settings_file), {"settings_file", "settings"}},
				{e->ext.weapon.variables_file, sizeof(e->ext.weapon.variables_file), {"variables_file", "variables"}},
				{e->ext.weapon.shared_context, sizeof(e->ext.weapon.shared_context),
					{"shared_context_file", "shared_context"}},
				{e->ext.weapon.presentation_file, sizeof(e->ext.weapon.presentation_file),
					{"presentation_file", "presentation"}},
			};
			for (PathKey &f : fields) {
				char p[1100];
				f.field[0] = '\0';
				if (m.member(path, f.keys, nullptr, p, sizeof(p))) {
					catalogCopyText(f.field, f.size, p, SIZE_MAX);
				}
			}
		}
	}
	if (slots && runtime > 85) {
		loaderPoolParseWeaponJsonWithRuntimeSlot(text, (s32)len, runtime);
	} else {
		loaderPoolParseWeaponJson(text, (s32)len);
	}
	char full[FS_PATH_MAX + 1];
	char err[256] = {};
	if (!fsFullPath(path, full, sizeof(full))
			|| weaponGraphRuntimeRegisterWeaponArchive(runtime, full, err, sizeof(err)) != 0) {
		sysLogPrintf(LOG_WARNING, "weapon_graph_runtime: held IR unavailable for %s (%s)", id ? id : "<unknown>",
				err[0] ? err : "archive open failed");
	}
	return haveEntry ? 1 : -1;
}

/*
 * The weapon's prepare step, on the loading threads: the archive's graph
 * compiles here, ahead of registration (which goes one archive after
 * another), and registration takes the result for the same bytes.
 */
void prepareWeapon(const char *text, u32 len, const char *path, char *out, u32 outN)
{
	(void)text, (void)len;
	if (outN > 0) {
		out[0] = '\0';
	}
	char full[FS_PATH_MAX + 1];
	if (fsFullPath(path, full, sizeof(full)) && full[0]) {
		weaponGraphRuntimeCompileWeaponArchiveAhead(full);
	}
}

// [SECTION] heads and bodies

/*
 * The prepare step's text for heads and bodies: the model inside the mesh
 * archive, then (bodies) a newline and the model inside the hand archive.
 * Both are looked up while loading, since they read the nested archives.
 */
void prepareHeadBody(const char *text, u32 len, const char *path, char *out, u32 outN)
{
	Manifest m{text, len};
	char member[1100];
	m.member1(path, "mesh_archive", "mesh.qvmesh", member, sizeof(member));
	std::string prepared = member[0] ? sourceModelPath(member) : "";
	if (m.member1(path, "hand_archive", nullptr, member, sizeof(member))) {
		prepared += "\n" + sourceModelPath(member);
	}
	snprintf(out, outN, "%s", prepared.c_str());
}

// Part `index` (0 mesh model, 1 hand model) of the prepare step's text, or "" when absent.
std::string preparedModel(int index)
{
	const char *p = loaderWalkerPrepared();
	if (!p) {
		return "";
	}
	const char *nl = strchr(p, '\n');
	if (index == 0) {
		return nl ? std::string(p, (size_t)(nl - p)) : std::string(p);
	}
	return nl ? std::string(nl + 1) : "";
}

// The first-person hand model a body archive names: an entry of its own
// under the hand file's readable id, its primary file the model inside the
// hand archive. An entry a mod registered under that id is left alone.
void bindHandModel(const Manifest &m, const char *handMember)
{
	s32 file = -1;
	char sym[64];
	if (m.str("hand", sym, sizeof(sym))) {
		file = loaderEnumResolveFileEnum(sym, -1);
	} else {
		file = m.integer("hand", -1);
	}
	if (file <= 0 || !handMember[0]) {
		return;
	}
	char id[64];
	if (!catalogReadableModelIdForFile(file, "hand", "hand", id, sizeof(id)) || !id[0]) {
		return;
	}
	asset_entry *e = assetCatalogGetMutable(id);
	if (e && !e->bundled) {
		return;
	}
	if (!e) {
		e = assetCatalogRegister(id, ASSET_MODEL);
	}
	if (!e) {
		return;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	if (e->runtime_index == -1) {
		e->runtime_index = -file;
	}
	e->source_filenum = file;
	const std::string model = preparedModel(1);
	catalogSetPrimaryFile(e, model.empty() ? sourceModelPath(handMember).c_str() : model.c_str());
}

s32 registerHeadBody(const char *text, u32 len, const char *id, const char *path, bool body)
{
	Manifest m{text, len};
	const char *tag = body ? "BODY" : "HEAD";
	s32 num = m.integer(body ? "bodynum" : "headnum", -1);
	const bool present = m.has(body ? "bodynum" : "headnum");
	if (!present || num < 0 || num > 151) {
		s32 slot = body ? assetCatalogResolveBodyPrivateSlot(id) : assetCatalogResolveHeadPrivateSlot(id);
		if (slot >= 0) {
			sysLogPrintf(LOG_NOTE, "LOADER.WALKER.%s.CUSTOM_SLOT: id=%s slot=%d path=%s", tag, id, slot, path);
			num = slot;
		} else {
			sysLogPrintf(LOG_WARNING, "LOADER.WALKER.%s.RUNTIME_SLOT_MISSING: id=%s %s=%d path=%s", tag,
					id ? id : "(null)", body ? "bodynum" : "headnum", num, path ? path : "(null)");
			num = -1;
		}
	}
	bool haveEntry = false;
	if (modOwned(id)) {
		haveEntry = true;
	} else {
		s32 feature = m.integer("requirefeature", 0);
		char meshMember[1100];
		m.member1(path, "mesh_archive", "mesh.qvmesh", meshMember, sizeof(meshMember));
		asset_entry *e = assetCatalogGetMutable(id);
		if (!e) {
			e = body ? assetCatalogRegisterBody(id, (s16)num, 0, 0, (u8)feature)
					 : assetCatalogRegisterHead(id, (s16)num, (u8)feature);
		}
		if (e) {
			haveEntry = true;
			loaderWalkerMarkBaseArchiveEntry(e);
			if (num >= 0 && e->runtime_index < 0) {
				e->runtime_index = num;
			}
			if (meshMember[0]) {
				const std::string model = preparedModel(0);
				catalogSetPrimaryFile(e, model.empty() ? sourceModelPath(meshMember).c_str() : model.c_str());
			}
			if (body) {
				setField(e->ext.body.mesh_archive, meshMember);
				char hand[1100];
				if (m.member1(path, "hand_archive", nullptr, hand, sizeof(hand))) {
					setField(e->ext.body.hand_archive, hand);
					bindHandModel(m, hand);
				}
			} else {
				setField(e->ext.head.mesh_archive, meshMember);
			}
		}
	}
	if (num < 152) {
		body ? loaderPoolParseBodyJson(text, (s32)len) : loaderPoolParseHeadJson(text, (s32)len);
	} else {
		body ? loaderPoolParseBodyJsonForSlot(text, (s32)len, num) : loaderPoolParseHeadJsonForSlot(text, (s32)len, num);
	}
	return haveEntry ? 1 : -1;
}

s32 registerHead(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	return registerHeadBody(text, len, id, path, false);
}

s32 registerBody(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	return registerHeadBody(text, len, id, path, true);
}

// [SECTION] scenarios and arenas

s32 scenarioMode(const char *k)
{
	if (!strcmp(k, "mp") || !strcmp(k, "multiplayer")) {
		return 1;
	}
	if (!strcmp(k, "solo") || !strcmp(k, "campaign") || !strcmp(k, "firingrange")) {
		return 2;
	}
	if (!strcmp(k, "coop") || !strcmp(k, "co-op")) {
		return 4;
	}
	return 0;
}

s32 registerScenario(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	if (modOwned(id)) {
		return 1;
	}
	asset_entry *e = assetCatalogRegister(id, ASSET_SCENARIO);
	if (!e) {
		return -1;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	char k[32] = {};
	m.str("kind", k, sizeof(k));
	e->ext.scenario.stagenum = m.integer("stagenum", 0);
	e->ext.scenario.mode = scenarioMode(k);
	char p[1100];
	static const char *const k_Scene[] = {"runtime_source", "scene", nullptr};
	m.member(path, k_Scene, "scene.glb", p, sizeof(p));
	setField(e->ext.scenario.scene_file, p);
	catalogSetPrimaryFile(e, p);
	if (m.member1(path, "collision_source", nullptr, p, sizeof(p))) {
		setField(e->ext.scenario.collision_file, p);
	}
	m.member1(path, "level_graph", "level.graph.json", p, sizeof(p));
	setField(e->ext.scenario.level_graph_file, p);
	struct F {
		char *field;
		const char *key;
		const char *def;
	} fields[] = {
		{e->ext.scenario.portals_file, "portals", "portals.json"},
		{e->ext.scenario.pads_file, "pads", "pads.json"},
		{e->ext.scenario.spawns_file, "spawns", "spawns.json"},
		{e->ext.scenario.volumes_file, "volumes", "volumes.json"},
		{e->ext.scenario.objects_file, "objects", "objects.json"},
		{e->ext.scenario.setup_fields_file, "setup_fields", "setup.fields.json"},
		{e->ext.scenario.ai_lists_file, "ai_lists", "ai/ailists.json"},
		{e->ext.scenario.objectives_file, "objectives", "objectives.json"},
		{e->ext.scenario.navigation_file, "navigation", "navigation.ini"},
		{e->ext.scenario.navigation_waypoints_file, "waypoints", "navigation/waypoints.json"},
		{e->ext.scenario.navigation_waygroups_file, "waygroups", "navigation/waygroups.json"},
		{e->ext.scenario.navigation_covers_file, "covers", "navigation/covers.json"},
		{e->ext.scenario.navigation_paths_file, "paths", "navigation/paths.json"},
	};
	for (F &f : fields) {
		p[0] = '\0';
		if (m.has(f.key)) {
			m.member1(path, f.key, nullptr, p, sizeof(p));
		} else {
			loaderWalkerArchiveMemberPath(path, f.def, p, sizeof(p));
		}
		catalogCopyText(f.field, 1024, p, 1023);
	}
	return 1;
}

/*
 * The merged arena list places each arena at its runtime index, so an arena
 * with no base row takes the index after every one in use (base rows, mod
 * arenas, earlier data-folder arenas), or none when the list is full.
 */
s32 nextArenaIndex(void)
{
	s32 next = assetCatalogGetCountByType(ASSET_ARENA);
	assetCatalogIterateByTypeIncludingDisabled(ASSET_ARENA, [](const asset_entry *e, void *user) {
		s32 *n = (s32 *)user;
		if (e->runtime_index >= *n) {
			*n = e->runtime_index + 1;
		}
	}, &next);
	return next;
}

s32 registerArena(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	bool haveEntry = true;
	s32 row = m.integer("arena_index", -1);
	bool baseRow = row >= 0 && row < LOADER_POOL_ARENAS;
	if (!modOwned(id)) {
		asset_entry *e = assetCatalogGetMutable(id);
		if (!e) {
			s32 index = baseRow ? (s32)row : nextArenaIndex();
			if (index >= MODMGR_CACHE_ROWS) {
				sysLogPrintf(LOG_WARNING,
						"LOADER.WALKER.ARENA.NO_INDEX: id=%s path=%s: the arena list is full (%d arenas)", id, path,
						MODMGR_CACHE_ROWS);
				return -1;
			}
			e = assetCatalogRegisterArena(id, m.integer("stagenum", 0), (u8)m.integer("requirefeature", 0),
					m.integer("name_langid", 0));
			if (e) {
				e->runtime_index = index;
			}
		}
		haveEntry = e != nullptr;
		if (e) {
			loaderWalkerMarkBaseArchiveEntry(e);
			char p[1100];
			loaderWalkerArchiveMemberPath(path, "arena.ini", p, sizeof(p));
			catalogSetPrimaryFile(e, p);
		}
	}
	// The pool holds the base rows only; a manifest naming no row has no record there.
	if (m.has("arena_index")) {
		loaderPoolParseArenaJson(text, (s32)len);
	}
	return haveEntry ? 1 : -1;
}

// [SECTION] audio

s32 registerSound(const char *text, u32 len, const char *id, const char *path, s32 category)
{
	Manifest m{text, len};
	if (modOwned(id)) {
		return 1;
	}
	s32 sound = m.integer("source_index", -1);
	char p[1100];
	s32 duration = 0;
	if (category == 1) {
		const asset_entry *old = assetCatalogResolve(id);
		if (old && old->type == ASSET_AUDIO && old->ext.audio.category == 1) {
			duration = old->ext.audio.duration_ms;
		}
		static const char *const k_Song[] = {"midi", "data", nullptr};
		m.member(path, k_Song, "sequence.mid", p, sizeof(p));
	} else {
		s64 rate = m.integer("sample_rate_hz", 0);
		s64 count = m.integer("decoded_sample_count", 0);
		if (rate > 0 && count > 0) {
			duration = (s32)((count * 1000 + rate / 2) / rate);
		}
		m.member1(path, "data", "sample.wav", p, sizeof(p));
	}
	asset_entry *e = assetCatalogRegisterAudio(id, sound, "", category, duration, "");
	if (!e) {
		return -1;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	if (category != 1) {
		// A song's number is a music track, resolved by track; as a sound number it would stand in
		// for the bank sound of the same number.
		e->source_soundnum = sound;
		if (category == 2) {
			e->source_filenum = m.integer("source_filenum", -1);
		}
		auto &a = e->ext.audio;
		a.has_keymap = 1;
		a.key_min = m.integer("key_min", 0);
		a.key_max = m.integer("key_max", 127);
		a.key_base = m.integer("key_base", 60);
		a.key_detune = m.integer("key_detune", 0);
		a.velocity_min = m.integer("velocity_min", 0);
		a.velocity_max = m.integer("velocity_max", 0);
		a.sample_pan = m.integer("sample_pan", 64);
		a.sample_volume = m.integer("sample_volume", 127);
		a.loop_start_samples = (u32)m.integer("loop_start_samples", 0);
		a.loop_end_samples = (u32)m.integer("loop_end_samples", 0);
		a.loop_count = (u32)m.integer("loop_count", 0);
		a.has_loop = a.loop_start_samples < a.loop_end_samples || a.loop_count != 0;
		static const char *const k_Env[] = {"attack_time_us", "decay_time_us", "release_time_us", "attack_volume",
			"decay_volume"};
		a.has_envelope = 0;
		for (const char *k : k_Env) {
			a.has_envelope |= m.has(k) ? 1 : 0;
		}
		a.attack_time_us = (u32)m.integer("attack_time_us", 0);
		a.decay_time_us = (u32)m.integer("decay_time_us", 0);
		a.release_time_us = (u32)m.integer("release_time_us", 0);
		a.attack_volume = m.integer("attack_volume", 127);
		a.decay_volume = m.integer("decay_volume", 127);
	}
	catalogSetPrimaryFile(e, p);
	return 1;
}

s32 registerSfx(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	return registerSound(text, len, id, path, 0);
}

s32 registerVoice(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	return registerSound(text, len, id, path, 2);
}

s32 registerSong(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	return registerSound(text, len, id, path, 1);
}

// [SECTION] UI, fonts and language banks

s32 registerUi(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	asset_entry *e = assetCatalogGetMutable(id);
	if (e && e->type != ASSET_UI) {
		return -1;
	}
	if (e && !e->bundled) {
		return 1;
	}
	if (!e) {
		e = assetCatalogRegister(id, ASSET_UI);
	}
	if (!e) {
		return -1;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	auto &u = e->ext.ui;
	memset(&u, 0, sizeof(u));
	char p[1100];
	m.member1(path, "file", "texture.tga", p, sizeof(p));
	catalogSetPrimaryFile(e, p);
	setField(u.texture_file, p);
	if (m.member1(path, "layout_file", nullptr, p, sizeof(p))) {
		setField(u.layout_file, p);
	}
	if (m.member1(path, "nineslice_file", nullptr, p, sizeof(p))) {
		setField(u.nineslice_file, p);
	}
	m.str("name", u.texture_name, sizeof(u.texture_name));
	struct I {
		const char *key;
		s32 *field;
	} ints[] = {{"width", &u.width}, {"height", &u.height}, {"data_size", &u.data_size},
		{"left", &u.nineslice_left}, {"right", &u.nineslice_right}, {"top", &u.nineslice_top},
		{"bottom", &u.nineslice_bottom}};
	for (I &i : ints) {
		s64 v;
		if (loaderWalkerEnvelopeInt(text, len, i.key, &v)) {
			*i.field = (s32)v;
		}
	}
	m.str("edgeMode", u.nineslice_edge_mode, sizeof(u.nineslice_edge_mode));
	m.str("centerMode", u.nineslice_center_mode, sizeof(u.nineslice_center_mode));
	return 1;
}

s32 registerFont(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	if (modOwned(id)) {
		return 1;
	}
	asset_entry *e = assetCatalogRegister(id, ASSET_FONT);
	if (!e) {
		return -1;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	char p[1100];
	static const char *const k_Glyphs[] = {"font", "glyphs", nullptr};
	m.member(path, k_Glyphs, "font.otf", p, sizeof(p));
	catalogSetPrimaryFile(e, p);
	setField(e->ext.font.font_file, p);
	if (m.member1(path, "metrics", nullptr, p, sizeof(p))) {
		setField(e->ext.font.metrics_file, p);
	}
	char face[64];
	if (m.str("face", face, sizeof(face))) {
		char cat[80];
		snprintf(cat, sizeof(cat), "font:%s", face);
		assetCatalogSetCategoryById(id, cat);
	}
	return 1;
}

s32 registerLang(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	Manifest m{text, len};
	if (modOwned(id)) {
		return 1;
	}
	asset_entry *e = assetCatalogRegister(id, ASSET_LANG);
	if (!e) {
		return -1;
	}
	loaderWalkerMarkBaseArchiveEntry(e);
	e->ext.lang.bank_id = m.integer("source_bank", -1);
	e->ext.lang.string_count = (u32)m.integer("string_count", 0);
	m.str("locale", e->ext.lang.locale, sizeof(e->ext.lang.locale));
	m.str("category", e->ext.lang.lang_category, sizeof(e->ext.lang.lang_category));
	char p[1100];
	m.member1(path, "data", "strings.json", p, sizeof(p));
	setField(e->ext.lang.strings_file, p);
	catalogSetPrimaryFile(e, p);
	if (e->ext.lang.lang_category[0]) {
		setField(e->category, e->ext.lang.lang_category);
	}
	return 1;
}

const loader_walker_kind_desc_t k_Mesh = {"mesh", "meshes", ".qvmesh", 1};
const loader_walker_kind_desc_t k_Anim = {"animation", "animations", ".qvanim", 1};
const loader_walker_kind_desc_t k_Weapon = {"weapon", "weapons", ".qvweapon", 1, prepareWeapon};
const loader_walker_kind_desc_t k_Head = {"head", "heads", ".qvhead", 1, prepareHeadBody};
const loader_walker_kind_desc_t k_Body = {"body", "bodies", ".qvbody", 1, prepareHeadBody};
const loader_walker_kind_desc_t k_Scenario = {"scenario", "scenarios", ".qvscenario", 0};
const loader_walker_kind_desc_t k_Arena = {"arena", "arenas", ".qvarena", 1};
const loader_walker_kind_desc_t k_Sfx = {"sfx", "audio/sfx", ".qvsfx", 1};
const loader_walker_kind_desc_t k_Voice = {"voice", "audio/voice", ".qvvoice", 1};
const loader_walker_kind_desc_t k_Song = {"song", "audio/music", ".qvsong", 1};
const loader_walker_kind_desc_t k_Ui = {"ui", "ui", ".qvui", 0};
const loader_walker_kind_desc_t k_Font = {"font", "fonts", ".qvfont", 0};
const loader_walker_kind_desc_t k_Lang = {"lang", "lang", ".qvlang", 0};

} // namespace

s32 loaderWalkerScanMeshes(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Mesh, registerMesh, o); }
s32 loaderWalkerScanAnimations(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Anim, registerAnimation, o); }
s32 loaderWalkerScanHeads(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Head, registerHead, o); }
s32 loaderWalkerScanBodies(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Body, registerBody, o); }
s32 loaderWalkerScanScenarios(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Scenario, registerScenario, o); }
s32 loaderWalkerScanArenas(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Arena, registerArena, o); }
s32 loaderWalkerScanSfx(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Sfx, registerSfx, o); }
s32 loaderWalkerScanVoices(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Voice, registerVoice, o); }
s32 loaderWalkerScanSongs(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Song, registerSong, o); }
s32 loaderWalkerScanUiKind(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Ui, registerUi, o); }
s32 loaderWalkerScanFonts(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Font, registerFont, o); }
s32 loaderWalkerScanLangs(const char *t, loader_walker_kind_result_t *o) { return loaderWalkerScanKind(t, &k_Lang, registerLang, o); }

s32 loaderWalkerKindStep(const char *kind, loader_walker_step_t *out)
{
	static const struct {
		const loader_walker_kind_desc_t *desc;
		loader_walker_register_fn fn;
		void (*before)(void);
	} k_Steps[] = {{&k_Mesh, registerMesh, nullptr}, {&k_Anim, registerAnimation, nullptr},
		// Custom weapon slots are drawn afresh by the weapons; mod slots are kept by the reset.
		{&k_Weapon, registerWeapon, assetCatalogResetCustomWeaponSlots}, {&k_Head, registerHead, nullptr},
		{&k_Body, registerBody, nullptr}, {&k_Scenario, registerScenario, nullptr}, {&k_Arena, registerArena, nullptr},
		{&k_Sfx, registerSfx, nullptr}, {&k_Voice, registerVoice, nullptr}, {&k_Song, registerSong, nullptr},
		{&k_Ui, registerUi, nullptr}, {&k_Font, registerFont, nullptr}, {&k_Lang, registerLang, nullptr}};
	for (const auto &k : k_Steps) {
		if (kind && out && !strcmp(k.desc->kind_str, kind)) {
			*out = {*k.desc, k.fn, k.before, {}};
			return 1;
		}
	}
	return 0;
}

namespace {

struct ModWeapon {
	std::string id;
	s32 runtime;
	bool hasModel;
	std::string descriptor; // the weapon.ini beside the entry's graph
	std::string templateId;
};

void collectModWeapon(const asset_entry *e, void *userdata)
{
	if (!e || e->bundled || e->runtime_index < LOADER_POOL_CUSTOM_WEAPON_FIRST || e->runtime_index >= LOADER_POOL_WEAPONS) {
		return;
	}
	const auto &w = e->ext.weapon;
	ModWeapon m{e->id, e->runtime_index, w.model_file[0] != '\0', {}, {}};
	for (const char *src : {w.behavior_graph, w.primary_graph, w.secondary_graph, w.settings_file, w.variables_file}) {
		const std::string_view path(src);
		const size_t nested = path.rfind("::");
		const size_t slash = path.find_last_of("/\\");
		if (nested != std::string_view::npos) {
			m.descriptor = std::string(path.substr(0, nested)) + "::weapon.ini";
		} else if (slash != std::string_view::npos) {
			m.descriptor = std::string(path.substr(0, slash)) + "/weapon.ini";
		}
		if (!m.descriptor.empty()) {
			break;
		}
	}
	static_cast<std::vector<ModWeapon> *>(userdata)->push_back(std::move(m));
}

std::string_view trimmedView(std::string_view v)
{
	const char *ws = " \t\r\n";
	const size_t a = v.find_first_not_of(ws);
	if (a == std::string_view::npos) {
		return {};
	}
	return v.substr(a, v.find_last_not_of(ws) - a + 1);
}

/* The value of `key` in the descriptor's `section` ("[references]" holds the template, as the weapon save writes
 * it; "[weapon]" the model). */
std::string descriptorValue(std::string_view text, std::string_view section, std::string_view key)
{
	bool inSection = false;
	while (!text.empty()) {
		const size_t eol = text.find('\n');
		const std::string_view line = trimmedView(text.substr(0, eol));
		text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
		if (!line.empty() && line[0] == '[') {
			inSection = line == section;
			continue;
		}
		const size_t eq = line.find('=');
		if (!inSection || line.empty() || line[0] == ';' || line[0] == '#' || eq == std::string_view::npos) {
			continue;
		}
		if (trimmedView(line.substr(0, eq)) == key) {
			return std::string(trimmedView(line.substr(eq + 1)));
		}
	}
	return {};
}

} // namespace

s32 loaderWalkerSyncModWeapons(void)
{
	// A weapon mod's archive carries references, not a weapon record: its
	// custom slot takes a copy of the record of the weapon it was made from
	// (its template), which the base walk stores. Mods register before that
	// walk and again on every apply, so copies of mods that left their slot
	// go first.
	std::vector<ModWeapon> mods;
	assetCatalogIterateByType(ASSET_WEAPON, collectModWeapon, &mods);
	for (s32 n = LOADER_POOL_CUSTOM_WEAPON_FIRST; n < LOADER_POOL_WEAPONS; n++) {
		const char *keep = nullptr;
		for (const ModWeapon &m : mods) {
			keep = m.runtime == n ? m.id.c_str() : keep;
		}
		loaderPoolDropAdoptedWeaponRecord(n, keep);
	}
	for (ModWeapon &m : mods) {
		u32 size = 0;
		void *text = m.descriptor.empty() ? nullptr : fsLoadNestedArchiveEntry(m.descriptor.c_str(), &size);
		const std::string_view ini = text && size > 0 ? std::string_view((const char *)text, size) : std::string_view();
		m.templateId = descriptorValue(ini, "[references]", "template");
		// The entry's own path field may be too short for a long mods folder; the descriptor says it whole.
		m.hasModel = m.hasModel || !descriptorValue(ini, "[weapon]", "model_file").empty();
		free(text);
	}
	// A template may itself be a mod weapon whose copy this pass makes: go round while copies are made.
	s32 adopted = 0;
	std::vector<bool> done(mods.size(), false);
	for (bool progress = true; progress;) {
		progress = false;
		for (size_t i = 0; i < mods.size(); i++) {
			if (done[i] || mods[i].templateId.empty()) {
				continue;
			}
			const s32 r = loaderPoolAdoptWeaponRecord(mods[i].templateId.c_str(), mods[i].runtime, mods[i].id.c_str(),
					mods[i].hasModel ? 1 : 0);
			if (r >= 0) {
				done[i] = true;
				progress = true;
				adopted += r;
			}
		}
	}
	for (size_t i = 0; i < mods.size(); i++) {
		if (done[i]) {
			continue;
		}
		if (mods[i].templateId.empty()) {
			sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.NO_TEMPLATE: id=%s weapon_id=%d descriptor=%s: no weapon record",
					mods[i].id.c_str(), mods[i].runtime, mods[i].descriptor.empty() ? "(none)" : mods[i].descriptor.c_str());
		} else {
			sysLogPrintf(LOG_WARNING, "LOADER.POOL.WEAPON.TEMPLATE_MISS: id=%s weapon_id=%d template=%s: no weapon record",
					mods[i].id.c_str(), mods[i].runtime, mods[i].templateId.c_str());
		}
	}
	return adopted;
}

s32 loaderWalkerScanWeapons(const char *t, loader_walker_kind_result_t *o)
{
	// Custom slots are drawn afresh by this scan; mod slots are kept by the reset.
	assetCatalogResetCustomWeaponSlots();
	return loaderWalkerScanKind(t, &k_Weapon, registerWeapon, o);
}
