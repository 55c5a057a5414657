/*
 * The front door of the behaviour graph runtimes.
 *
 * The catalog registers a weapon, projectile, entity or effect when it
 * loads the asset and clears it when it unloads it; the weapon walker
 * registers every weapon archive found at start-up (on the boot workers);
 * gameplay asks for the compiled records.
 *
 * Registering a weapon: compile its graph (or take what its slot compiled of
 * the same bytes before, or what a boot worker compiled of them ahead of the
 * registration), turn its exported functions into
 * held functions, store its settings (filling what the graph left unset),
 * then register what its archive carries as dependencies owned by the
 * weapon: nested projectile, entity and effect payloads, embedded meshes
 * (bound to private model slots) and effects embedded in payloads. A failed
 * dependency rolls back the ids that call registered and clears the weapon.
 *
 * Every register and clear entry point takes the one registry lock, after
 * the catalog's (registry_hold; both recursive: a weapon registration
 * re-enters the projectile, entity and effect entry points). Working
 * storage (IRs, settings, the inventory) is on the heap, so boot workers
 * with small stacks can register. Lookups take
 * no lock: registration happens at boot and stage load, not in play.
 *
 * Index:
 *   [SECTION] held functions of a weapon IR
 *   [SECTION] compiled weapon archives
 *   [SECTION] weapons
 *   [SECTION] behaviour graphs
 *   [SECTION] embedded meshes and effects
 *   [SECTION] dependencies of a weapon archive
 *   [SECTION] clearing
 *   [SECTION] lookups
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "modarchive.h"
#include "sha256.h"
#include "strutil.h"
#include "system.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_internal.h"
#include "weapon_graph_runtime_internal.h"

using namespace wgruntime;

static u32 s_cap(s32 err_cap)
{
	return err_cap > 0 ? (u32)err_cap : 0;
}

static s32 s_registerDependencies(const char *archive_path, const char *parent_id, s32 owner_weapon, char *err,
	u32 err_cap, const u8 *digest);

/* Text from outside data, safe to put into a log line. */
struct shown_t {
	char text[1100];
	explicit shown_t(const char *s)
	{
		copyStr(text, sizeof(text), s ? s : "");
		strStripControl(text);
	}
};
#define SHOWN(s) (shown_t(s).text)

// [SECTION] held functions of a weapon IR

s32 weaponGraphRuntimeRegisterHeldIr(s32 weaponnum, const weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	if (!ir || !heldIndexValid(weaponnum, 0)) {
		setErr(err, err_cap, "held IR registration called with invalid input");
		return -1;
	}
	if (ir->asset_type != ASSET_WEAPON) {
		setErr(err, err_cap, "held IR registration requires a weapon graph");
		return -1;
	}
	registry_hold hold;
	weaponGraphRuntimeClearWeapon(weaponnum);
	weapon_graph_held_function_t *row = heldTableRow(weaponnum);
	const s32 nodes = ir->node_count < WEAPON_GRAPH_MAX_NODES ? ir->node_count : WEAPON_GRAPH_MAX_NODES;
	const s32 exports = ir->export_count < WEAPON_GRAPH_MAX_EXPORTS ? ir->export_count : WEAPON_GRAPH_MAX_EXPORTS;
	for (s32 i = 0; i < exports; i++) {
		const weapon_graph_ir_export_t *x = &ir->exports[i];
		const s32 f = heldModeToFuncIndex(x->name);
		if (f < 0 || x->node < 0 || x->node >= nodes || !heldOpcodeIsSupported(ir->nodes[x->node].opcode)) {
			continue;
		}
		heldFunctionFromNode(ir, &ir->nodes[x->node], x->name, &row[f]);
	}
	for (s32 i = 0; i < nodes; i++) {
		const weapon_graph_ir_node_t *n = &ir->nodes[i];
		char mode[16] = "";
		if (!heldOpcodeIsSupported(n->opcode) || !heldParamString(ir, n, "mode", mode, sizeof(mode))) {
			continue;
		}
		const s32 f = heldModeToFuncIndex(mode);
		if (f >= 0 && !row[f].valid) {
			heldFunctionFromNode(ir, n, mode, &row[f]);
		}
	}
	if (!row[0].valid && !row[1].valid) {
		setErr(err, err_cap, "weapon graph contains no held function exports");
		return -1;
	}
	return 0;
}

static void s_storeSettings(s32 weaponnum, const weapon_graph_weapon_settings_t *settings)
{
	*settingsTableRow(weaponnum) = *settings;
	weaponGraphApplySettingsDefaults(weaponnum);
}

// [SECTION] compiled weapon archives

/*
 * At boot the walker and then the catalog's metadata preload register every
 * base weapon archive into the same slot. What the compile makes of an
 * archive (its held functions, its settings, its id) depends on the
 * archive's bytes alone, so each slot keeps its last result under the
 * bytes' SHA-256: the same bytes again take it instead of compiling, while
 * changed bytes (a mod's override, a rebuilt file) compile anew. Only
 * successes are kept; the registration around them (dependencies, meshes,
 * effects, their log lines) runs every time.
 */
struct compiled_weapon_t {
	bool valid = false;
	u8 digest[32] = {};
	char asset_id[sizeof(weapon_graph_ir_t::asset_id)] = "";
	weapon_graph_held_function_t rows[WEAPON_GRAPH_HELD_FUNCS];
	std::unique_ptr<weapon_graph_weapon_settings_t> settings;
};

/* Written under the registry lock. */
static compiled_weapon_t s_compiled[WEAPON_GRAPH_HELD_WEAPONS];
static std::atomic<u32> s_archiveCompiles{0};

u32 weaponGraphRuntimeArchiveCompileCount(void)
{
	return s_archiveCompiles.load(std::memory_order_relaxed);
}

static std::atomic<u32> s_payloadCompiles{0};

u32 weaponGraphRuntimePayloadCompileCount(void)
{
	return s_payloadCompiles.load(std::memory_order_relaxed);
}

/* Copies the slot's kept result for these bytes into rows/settings; false when it has none. */
static bool s_takeCompiled(s32 weaponnum, const u8 *digest, weapon_graph_held_function_t *rows,
	weapon_graph_weapon_settings_t *settings, char *asset_id, u32 asset_id_cap)
{
	registry_hold hold;
	const compiled_weapon_t &c = s_compiled[weaponnum];
	if (!c.valid || memcmp(c.digest, digest, sizeof(c.digest)) != 0) {
		return false;
	}
	memcpy(rows, c.rows, sizeof(c.rows));
	*settings = *c.settings;
	copyStr(asset_id, asset_id_cap, c.asset_id);
	return true;
}

static void s_keepCompiled(s32 weaponnum, const u8 *digest, const weapon_graph_weapon_settings_t *settings,
	const char *asset_id)
{
	compiled_weapon_t &c = s_compiled[weaponnum];
	if (!c.settings) {
		c.settings = std::make_unique_for_overwrite<weapon_graph_weapon_settings_t>();
	}
	memcpy(c.digest, digest, sizeof(c.digest));
	memcpy(c.rows, heldTableRow(weaponnum), sizeof(c.rows));
	*c.settings = *settings;
	copyStr(c.asset_id, sizeof(c.asset_id), asset_id);
	c.valid = true;
}

// [SECTION] archives compiled ahead

/*
 * The walker's loading threads compile each weapon archive ahead of its
 * registration, which goes one archive after another: the compile and the
 * scan of its nested payloads depend on the bytes alone, so registration
 * takes the results for the same bytes instead of making them in its turn.
 * A compile or scan that failed or logged anything is not kept:
 * registration then does that work in its turn as before, so its errors and
 * lines come where they always did. The compile is taken once (the slot
 * keeps it from then on); the scan serves every registration of the bytes
 * (the walker's and the catalog's preload) until the drop.
 */
struct ahead_weapon_t {
	u8 digest[32] = {};
	std::unique_ptr<weapon_graph_ir_t> ir; // null once taken
	std::unique_ptr<weapon_graph_weapon_settings_t> settings;
	char asset_id[sizeof(weapon_graph_ir_t::asset_id)] = "";
	// The nested payload scan under asset_id; absent when it failed or logged.
	std::unique_ptr<weapon_graph_archive_inventory_t> inventory;
	std::vector<kept_payload_t> kept;
	s32 count = -1;
};

static std::mutex s_aheadMutex;
static std::vector<ahead_weapon_t> s_ahead;

/*
 * The bytes the loading threads hashed, with their SHA-256, until the drop:
 * the walker's and the preload's registrations of the same archive find
 * their bytes here (a comparison, several times cheaper than the hash) and
 * take the digest instead of hashing them again. Under s_aheadMutex.
 */
struct hashed_archive_t {
	std::vector<u8> bytes;
	u8 digest[32] = {};
};
static std::vector<hashed_archive_t> s_hashed;

/* The digest of bytes hashed ahead; false when these bytes were not. */
static bool s_hashedAhead(const void *bytes, u32 size, u8 *digest)
{
	std::lock_guard<std::mutex> lock(s_aheadMutex);
	for (const hashed_archive_t &h : s_hashed) {
		if (h.bytes.size() == size && memcmp(h.bytes.data(), bytes, size) == 0) {
			memcpy(digest, h.digest, sizeof(h.digest));
			return true;
		}
	}
	return false;
}

static void s_keepHashed(const void *bytes, u32 size, const u8 *digest)
{
	hashed_archive_t h;
	h.bytes.assign((const u8 *)bytes, (const u8 *)bytes + size);
	memcpy(h.digest, digest, sizeof(h.digest));
	std::lock_guard<std::mutex> lock(s_aheadMutex);
	for (const hashed_archive_t &k : s_hashed) {
		if (memcmp(k.digest, digest, sizeof(k.digest)) == 0) {
			return;
		}
	}
	s_hashed.push_back(std::move(h));
}

/*
 * Nested payloads compiled during registration, by the archive's digest and
 * the payload's entry, type and id, until the drop: the walker's and the
 * preload's registrations of the same archive each compile every payload
 * (clearing the weapon releases the payloads it alone held), and the second
 * takes the first one's result. Kept only for a compile that logged nothing
 * and ran without a variables table. Under s_aheadMutex.
 */
struct compiled_payload_t {
	u8 digest[32] = {};
	std::string entry;
	asset_type_e type = ASSET_NONE;
	std::string catalog_id;
	std::unique_ptr<weapon_graph_ir_t> ir;
};
static std::vector<compiled_payload_t> s_payloads;

/* The SHA-256 of an archive's bytes: taken from the loading threads' hash of the same bytes when there is one. */
static void s_archiveDigest(const void *bytes, u32 size, u8 *digest)
{
	if (!s_hashedAhead(bytes, size, digest)) {
		sha256Hash(bytes, size, digest);
	}
}

/* Whether a slot already keeps the compile of these bytes (registration takes that first). */
static bool s_compiledAnywhere(const u8 *digest)
{
	registry_hold hold;
	for (const compiled_weapon_t &c : s_compiled) {
		if (c.valid && memcmp(c.digest, digest, sizeof(c.digest)) == 0) {
			return true;
		}
	}
	return false;
}

void weaponGraphRuntimeCompileWeaponArchiveAhead(const char *archive_path)
{
	if (!archive_path || !archive_path[0]) {
		return;
	}
	const held_archive_scope held(archive_path);
	if (!held.bytes()) {
		return;
	}
	ahead_weapon_t a;
	if (!s_hashedAhead(held.bytes(), held.size(), a.digest)) {
		sha256Hash(held.bytes(), held.size(), a.digest);
		s_keepHashed(held.bytes(), held.size(), a.digest);
	}
	{
		std::lock_guard<std::mutex> lock(s_aheadMutex);
		for (const ahead_weapon_t &k : s_ahead) {
			if (memcmp(k.digest, a.digest, sizeof(a.digest)) == 0) {
				return;
			}
		}
	}
	if (s_compiledAnywhere(a.digest)) {
		return;
	}
	s_archiveCompiles.fetch_add(1, std::memory_order_relaxed);
	a.ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	a.settings = std::make_unique_for_overwrite<weapon_graph_weapon_settings_t>();
	weapon_graph_archive_descriptor_t d;
	char err[256] = "";
	const s32 wasHolding = sysLogThreadHold(1);
	const u32 linesBefore = sysLogThreadHeldLines();
	const bool ok = weaponGraphArchiveReadDescriptorFile(archive_path, ASSET_WEAPON, &d, err, sizeof(err)) == 0
		&& weaponGraphArchiveReadTunables(archive_path, &d, a.settings.get(), err, sizeof(err)) == 0
		&& weaponGraphCompileArchiveFile(archive_path, ASSET_WEAPON, a.ir.get(), err, sizeof(err)) == 0;
	bool quiet = sysLogThreadHeldLines() == linesBefore;
	if (ok && quiet && a.ir->asset_id[0]) {
		copyStr(a.asset_id, sizeof(a.asset_id), a.ir->asset_id);
		auto inventory = std::make_unique_for_overwrite<weapon_graph_archive_inventory_t>();
		const u32 scanBefore = sysLogThreadHeldLines();
		const s32 count = scanNestedPayloadsKeep(held.bytes(), held.size(), archive_path, a.asset_id, inventory.get(),
			&a.kept, err, sizeof(err));
		if (count >= 0 && sysLogThreadHeldLines() == scanBefore) {
			a.inventory = std::move(inventory);
			a.count = count;
		} else {
			a.kept.clear();
		}
	}
	sysLogThreadHold(wasHolding);
	if (!ok || !quiet) {
		return;
	}
	std::lock_guard<std::mutex> lock(s_aheadMutex);
	s_ahead.push_back(std::move(a));
}

/* Moves the result compiled ahead for these bytes into ir/settings; false when there is none. */
static bool s_takeAhead(const u8 *digest, std::unique_ptr<weapon_graph_ir_t> *ir,
	std::unique_ptr<weapon_graph_weapon_settings_t> *settings)
{
	std::lock_guard<std::mutex> lock(s_aheadMutex);
	for (ahead_weapon_t &a : s_ahead) {
		if (a.ir && memcmp(a.digest, digest, sizeof(a.digest)) == 0) {
			*ir = std::move(a.ir);
			*settings = std::move(a.settings);
			return true;
		}
	}
	return false;
}

/* Copies the nested payload scan made ahead for these bytes under this id; false when there is none. */
static bool s_takeAheadScan(const u8 *digest, const char *parent_id, weapon_graph_archive_inventory_t *inventory,
	std::vector<kept_payload_t> *kept, s32 *count)
{
	std::lock_guard<std::mutex> lock(s_aheadMutex);
	for (const ahead_weapon_t &a : s_ahead) {
		if (!a.inventory || memcmp(a.digest, digest, sizeof(a.digest)) != 0 || strcmp(a.asset_id, parent_id) != 0) {
			continue;
		}
		std::vector<kept_payload_t> copies;
		for (const kept_payload_t &k : a.kept) {
			void *bytes = malloc(k.size ? k.size : 1);
			if (!bytes) {
				return false;
			}
			memcpy(bytes, k.bytes.get(), k.size);
			copies.push_back({kept_bytes_t(bytes, free), k.size});
		}
		// Only the listed payloads: the inventory's table is 70 KB.
		const s32 n = a.inventory->count < WEAPON_GRAPH_ARCHIVE_MAX_PAYLOADS ? a.inventory->count
																			 : WEAPON_GRAPH_ARCHIVE_MAX_PAYLOADS;
		memcpy(inventory->payloads, a.inventory->payloads, sizeof(a.inventory->payloads[0]) * (size_t)(n > 0 ? n : 0));
		inventory->count = a.inventory->count;
		*kept = std::move(copies);
		*count = a.count;
		return true;
	}
	return false;
}

void weaponGraphRuntimeDropCompiledAhead(void)
{
	std::lock_guard<std::mutex> lock(s_aheadMutex);
	s_ahead.clear();
	s_ahead.shrink_to_fit();
	s_hashed.clear();
	s_hashed.shrink_to_fit();
	s_payloads.clear();
	s_payloads.shrink_to_fit();
}

// [SECTION] weapons

s32 weaponGraphRuntimeRegisterWeaponArchive(s32 weaponnum, const char *archive_path, char *err, s32 err_cap)
{
	const u32 cap = s_cap(err_cap);
	if (!heldIndexValid(weaponnum, 0) || !archive_path || !archive_path[0]) {
		setErr(err, cap, "held IR registration called with invalid input");
		return -1;
	}
	// The readers below each take the archive by path; one read serves them all.
	const held_archive_scope held(archive_path);
	auto settings = std::make_unique_for_overwrite<weapon_graph_weapon_settings_t>();
	weapon_graph_held_function_t rows[WEAPON_GRAPH_HELD_FUNCS];
	char asset_id[sizeof(weapon_graph_ir_t::asset_id)] = "";
	u8 digest[32] = {};
	const bool keyed = held.bytes() != nullptr;
	if (keyed) {
		s_archiveDigest(held.bytes(), held.size(), digest);
	}
	if (keyed && s_takeCompiled(weaponnum, digest, rows, settings.get(), asset_id, sizeof(asset_id))) {
		registry_hold hold;
		weaponGraphRuntimeClearWeapon(weaponnum);
		memcpy(heldTableRow(weaponnum), rows, sizeof(rows));
		s_storeSettings(weaponnum, settings.get());
	} else {
		weapon_graph_archive_descriptor_t d;
		std::unique_ptr<weapon_graph_ir_t> ir;
		sysLogPrintf(LOG_VERBOSE, "WEAPONGRAPH.COMPILE: weapon %d archive %s", weaponnum, SHOWN(archive_path));
		if (!keyed || !s_takeAhead(digest, &ir, &settings)) {
			ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
			s_archiveCompiles.fetch_add(1, std::memory_order_relaxed);
			if (weaponGraphArchiveReadDescriptorFile(archive_path, ASSET_WEAPON, &d, err, cap) != 0 ||
					weaponGraphArchiveReadTunables(archive_path, &d, settings.get(), err, cap) != 0 ||
					weaponGraphCompileArchiveFile(archive_path, ASSET_WEAPON, ir.get(), err, cap) != 0) {
				return -1;
			}
		}
		registry_hold hold;
		if (weaponGraphRuntimeRegisterHeldIr(weaponnum, ir.get(), err, cap) != 0) {
			return -1;
		}
		if (keyed) {
			s_keepCompiled(weaponnum, digest, settings.get(), ir->asset_id);
		}
		s_storeSettings(weaponnum, settings.get());
		copyStr(asset_id, sizeof(asset_id), ir->asset_id);
	}
	registry_hold hold;
	if (s_registerDependencies(archive_path, asset_id, weaponnum, err, cap, keyed ? digest : nullptr) != 0) {
		weaponGraphRuntimeClearWeapon(weaponnum);
		return -1;
	}
	weaponGraphWarnTimerOverlap(weaponnum);
	return 0;
}

s32 weaponGraphRuntimeRegisterWeaponSourceJson(s32 weaponnum, const char *asset_id, const char *primary_json,
	u32 primary_size, const char *secondary_json, u32 secondary_size, const char *shared_json, u32 shared_size,
	const char *settings_json, u32 settings_size, const char *variables_json, u32 variables_size,
	const char *presentation_json, u32 presentation_size, char *err, s32 err_cap)
{
	const u32 cap = s_cap(err_cap);
	auto settings = std::make_unique_for_overwrite<weapon_graph_weapon_settings_t>();
	auto ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	if (weaponGraphParseWeaponTunables(settings_json, settings_size, variables_json, variables_size,
			presentation_json, presentation_size, settings.get(), err, cap) != 0) {
		return -1;
	}
	// "$name" parameters resolve only against this source's own variables.
	const bool vars = variables_json && variables_size;
	const weapon_graph_weapon_settings_t *prev = weaponGraphCompileVariablesSet(vars ? settings.get() : nullptr);
	const s32 rc = weaponGraphCompileWeaponSourceJson(asset_id, primary_json, primary_size, secondary_json,
		secondary_size, shared_json, shared_size, ir.get(), err, cap);
	weaponGraphCompileVariablesSet(prev);
	if (rc != 0) {
		return -1;
	}
	registry_hold hold;
	if (weaponGraphRuntimeRegisterHeldIr(weaponnum, ir.get(), err, cap) != 0) {
		return -1;
	}
	s_storeSettings(weaponnum, settings.get());
	return 0;
}

/* Compiles one graph text without variables; an IR without an id takes the given one. */
static s32 s_compileSingle(asset_type_e type, const char *asset_id, const char *json, u32 json_size,
	weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	const weapon_graph_weapon_settings_t *prev = weaponGraphCompileVariablesSet(nullptr);
	const compile_fallback_id_scope fallback(asset_id);
	const s32 rc = weaponGraphCompileJson(type, json, json_size, ir, err, err_cap);
	weaponGraphCompileVariablesSet(prev);
	if (rc != 0) {
		return -1;
	}
	if (asset_id && asset_id[0]) {
		if (ir->asset_id[0] && strcmp(ir->asset_id, asset_id) != 0) {
			setErr(err, err_cap, "graph asset_id %s does not match catalog %s", ir->asset_id, asset_id);
			return -1;
		}
		if (!ir->asset_id[0]) {
			copyStr(ir->asset_id, sizeof(ir->asset_id), asset_id);
			finalizeIrDigest(ir);
		}
	}
	return 0;
}

s32 weaponGraphRuntimeRegisterWeaponGraphJson(s32 weaponnum, const char *asset_id, const char *json, u32 json_size,
	char *err, u32 err_cap)
{
	auto ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	if (s_compileSingle(ASSET_WEAPON, asset_id, json, json_size, ir.get(), err, err_cap) != 0) {
		return -1;
	}
	return weaponGraphRuntimeRegisterHeldIr(weaponnum, ir.get(), err, err_cap);
}

// [SECTION] behaviour graphs

s32 weaponGraphRuntimeRegisterBehaviorIrOwned(const weapon_graph_ir_t *ir, s32 owner_weapon, s32 external_ref,
	char *err, u32 err_cap)
{
	if (!ir) {
		setErr(err, err_cap, "behavior IR registration called with null input");
		return -1;
	}
	if (ir->asset_type == ASSET_PROJECTILE) {
		return weaponGraphRuntimeRegisterProjectileIrOwned(ir, owner_weapon, external_ref, err, err_cap);
	}
	if (ir->asset_type == ASSET_ENTITY) {
		return weaponGraphRuntimeRegisterEntityIrOwned(ir, owner_weapon, external_ref, err, err_cap);
	}
	setErr(err, err_cap, "unsupported behavior graph runtime type %d", (int)ir->asset_type);
	return -1;
}

s32 weaponGraphRuntimeRegisterBehaviorIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	return weaponGraphRuntimeRegisterBehaviorIrOwned(ir, -1, 1, err, err_cap);
}

s32 weaponGraphRuntimeRegisterProjectileIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	return weaponGraphRuntimeRegisterProjectileIrOwned(ir, -1, 1, err, err_cap);
}

s32 weaponGraphRuntimeRegisterEntityIr(const weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	return weaponGraphRuntimeRegisterEntityIrOwned(ir, -1, 1, err, err_cap);
}

s32 weaponGraphRuntimeRegisterBehaviorGraphJson(s32 graph_type, const char *asset_id, const char *json,
	u32 json_size, char *err, s32 err_cap)
{
	const u32 cap = s_cap(err_cap);
	auto ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	if (s_compileSingle((asset_type_e)graph_type, asset_id, json, json_size, ir.get(), err, cap) != 0) {
		return -1;
	}
	return weaponGraphRuntimeRegisterBehaviorIr(ir.get(), err, cap);
}

s32 weaponGraphRuntimeRegisterBehaviorArchive(s32 graph_type, const char *archive_path, char *err, u32 err_cap)
{
	if (graph_type != ASSET_PROJECTILE && graph_type != ASSET_ENTITY) {
		setErr(err, err_cap, "behavior archive type must be projectile or entity");
		return -1;
	}
	auto ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	if (weaponGraphCompileArchiveFile(archive_path, (asset_type_e)graph_type, ir.get(), err, err_cap) != 0) {
		return -1;
	}
	return weaponGraphRuntimeRegisterBehaviorIr(ir.get(), err, err_cap);
}

// [SECTION] embedded meshes and effects

static void s_registerEmbeddedMeshDeps(const char *archive_path, const char *container, const void *bytes,
	u32 size, const char *parent_id, bool bind)
{
	weapon_graph_embedded_mesh_t meshes[WEAPON_GRAPH_ARCHIVE_MAX_MESHES];
	const s32 count =
		weaponGraphArchiveScanEmbeddedMeshesBytes(bytes, size, parent_id, meshes, WEAPON_GRAPH_ARCHIVE_MAX_MESHES);
	for (s32 i = 0; i < count; i++) {
		const weapon_graph_embedded_mesh_t *m = &meshes[i];
		if (strcmp(m->catalog_id, parent_id) == 0) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.INGEST: embedded mesh %s reuses parent id %s; skipped",
				SHOWN(m->archive_entry), SHOWN(parent_id));
			continue;
		}
		asset_entry *e = assetCatalogGetMutable(m->catalog_id);
		if (e && e->type != ASSET_MODEL) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.INGEST: catalog id %s is type=%d, not ASSET_MODEL; skipped",
				SHOWN(m->catalog_id), (int)e->type);
			continue;
		}
		// A mod must not re-point a model the base archives own.
		if (e && e->bundled) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.INGEST: catalog id %s belongs to a base archive; skipped",
				SHOWN(m->catalog_id));
			continue;
		}
		if (!e) {
			e = assetCatalogRegister(m->catalog_id, ASSET_MODEL);
			if (!e) {
				sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.INGEST: catalog register failed for %s",
					SHOWN(m->catalog_id));
				continue;
			}
		}
		const s32 slot = assetCatalogResolveModelPrivateSlot(m->catalog_id);
		if (slot < 0) {
			continue;
		}
		e->runtime_index = slot;
		asset_entry *parent = assetCatalogGetMutable(parent_id);
		if (parent && parent->category[0]) {
			char category[64];
			snprintf(category, sizeof(category), "%s", parent->category);
			assetCatalogSetCategoryById(m->catalog_id, category);
		}
		char path[1200];
		const int n = container && container[0]
			? snprintf(path, sizeof(path), "%s::%s::%s::%s", archive_path, container, m->archive_entry, m->geometry)
			: snprintf(path, sizeof(path), "%s::%s::%s", archive_path, m->archive_entry, m->geometry);
		if (n < 0 || n > 1024) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.MESH.INGEST: source path for %s exceeds FS_MAXPATH; mesh not bound",
				SHOWN(m->catalog_id));
			continue;
		}
		if (bind || !e->source.primary.provider) {
			catalogSetPrimaryFile(e, path);
		}
		if (bind) {
			const s32 filenum = assetCatalogModelPrivateSourceFilenum(slot);
			if (filenum > 0) {
				e->source_filenum = filenum;
				if (parent && parent->type == ASSET_WEAPON && parent->source_filenum <= 0) {
					parent->source_filenum = filenum;
				}
			}
		}
		sysLogPrintf(LOG_NOTE, "WEAPONGRAPH.MESH.INGEST: id=%s slot=%d filenum=%d source=%s", SHOWN(m->catalog_id),
			slot, e->source_filenum, SHOWN(path));
	}
}

static bool s_effectSuffixMatches(const char *name)
{
	const size_t n = strlen(name);
	return n >= 9 && strcasecmp(name + n - 9, ".qveffect") == 0;
}

struct effect_scan_t {
	std::vector<std::string> names;
	bool more = false;
};

static s32 s_collectEffect(const char *name, u32 size, void *user)
{
	(void)size;
	effect_scan_t *scan = (effect_scan_t *)user;
	if (name && s_effectSuffixMatches(name)) {
		if ((s32)scan->names.size() < WEAPON_GRAPH_MAX_EMBEDDED_EFFECTS) {
			scan->names.emplace_back(name);
		} else {
			scan->more = true;
		}
	}
	return 0;
}

static void s_registerEmbeddedEffectDeps(const void *bytes, u32 size, const char *parent_id)
{
	effect_scan_t scan;
	modArchiveMemForEachEntry(bytes, size, s_collectEffect, &scan);
	if (scan.more) {
		sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.EFFECT.SCAN: more than %d embedded .qveffect members; extras ignored",
			WEAPON_GRAPH_MAX_EMBEDDED_EFFECTS);
	}
	for (const std::string &member : scan.names) {
		u32 fx_size = 0;
		void *fx = modArchiveExtractMemAlloc(bytes, size, member.c_str(), &fx_size);
		if (!fx || fx_size == 0) {
			free(fx);
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.EFFECT.SCAN: could not read embedded effect %s", SHOWN(member.c_str()));
			continue;
		}
		weapon_graph_archive_descriptor_t d;
		char err[WEAPON_GRAPH_ERR_CAP] = "";
		if (weaponGraphArchiveReadDescriptorBytes(fx, fx_size, ASSET_EFFECT, &d, err, sizeof(err)) != 0) {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.EFFECT.SCAN: embedded effect %s has a bad effect.ini; skipped: %s",
				SHOWN(member.c_str()), err[0] ? SHOWN(err) : "unknown error");
			free(fx);
			continue;
		}
		if (!d.catalog_id[0] || sameNamespace(d.catalog_id, parent_id)) {
			if (effectGraphRuntimeRegisterArchiveBytes(fx, fx_size, err, sizeof(err)) != 0) {
				sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.EFFECT.SCAN: embedded effect %s failed to register: %s",
					SHOWN(member.c_str()), SHOWN(err));
			} else {
				sysLogPrintf(LOG_NOTE, "WEAPONGRAPH.EFFECT.INGEST: id=%s source=%s",
					d.catalog_id[0] ? SHOWN(d.catalog_id) : "(derived)", SHOWN(member.c_str()));
			}
		} else {
			sysLogPrintf(LOG_WARNING, "WEAPONGRAPH.EFFECT.SCAN: embedded effect %s id %s is outside parent namespace %s; skipped",
				SHOWN(member.c_str()), SHOWN(d.catalog_id), SHOWN(parent_id));
		}
		free(fx);
	}
}

// [SECTION] dependencies of a weapon archive

/* Drops one weapon's hold on the projectile and entity with an id; a slot nobody holds is released. */
static void s_dropOwner(const char *id, s32 weaponnum)
{
	slot_table<weapon_graph_projectile_runtime_t> &p = projectileTable();
	slot_table<weapon_graph_entity_runtime_t> &e = entityTable();
	const s32 pi = slotFind(p, id);
	if (pi >= 0) {
		ownerBitsClear(p.owner_bits[pi], weaponnum);
		slotReleaseIfUnowned(p, pi);
	}
	const s32 ei = slotFind(e, id);
	if (ei >= 0) {
		ownerBitsClear(e.owner_bits[ei], weaponnum);
		slotReleaseIfUnowned(e, ei);
	}
}

/* A payload's compiled graph: registered with the weapon as owner, or the weapon added to an existing record. */
static s32 s_registerPayloadIr(weapon_graph_ir_t *ir, s32 owner, char *err, u32 err_cap)
{
	if (ir->asset_type == ASSET_PROJECTILE) {
		slot_table<weapon_graph_projectile_runtime_t> &t = projectileTable();
		const s32 i = slotFind(t, ir->asset_id);
		if (i >= 0) {
			ownerBitsSet(t.owner_bits[i], owner);
			return 0;
		}
	} else if (ir->asset_type == ASSET_ENTITY) {
		slot_table<weapon_graph_entity_runtime_t> &t = entityTable();
		const s32 i = slotFind(t, ir->asset_id);
		if (i >= 0) {
			ownerBitsSet(t.owner_bits[i], owner);
			return 0;
		}
	}
	return weaponGraphRuntimeRegisterBehaviorIrOwned(ir, owner, 0, err, err_cap);
}

s32 weaponGraphRuntimeRegisterWeaponArchiveDependencies(const char *archive_path, const char *parent_id,
	s32 owner_weapon, char *err, u32 err_cap)
{
	return s_registerDependencies(archive_path, parent_id, owner_weapon, err, err_cap, nullptr);
}

/* The payload's compile, from the registration of the same archive before when it kept one (`digest` given). */
static s32 s_compilePayload(const u8 *digest, const weapon_graph_archive_payload_t *p, const void *bytes, u32 size,
	weapon_graph_ir_t *ir, char *err, u32 err_cap)
{
	const weapon_graph_weapon_settings_t *vars = weaponGraphCompileVariablesSet(nullptr);
	weaponGraphCompileVariablesSet(vars);
	const bool keyed = digest && !vars;
	auto same = [&](const compiled_payload_t &c) {
		return memcmp(c.digest, digest, sizeof(c.digest)) == 0 && c.type == p->type && c.entry == p->archive_entry
			&& c.catalog_id == p->catalog_id;
	};
	if (keyed) {
		std::lock_guard<std::mutex> lock(s_aheadMutex);
		for (const compiled_payload_t &c : s_payloads) {
			if (same(c)) {
				memcpy(ir, c.ir.get(), sizeof(*ir));
				return 0;
			}
		}
	}
	s_payloadCompiles.fetch_add(1, std::memory_order_relaxed);
	if (!keyed) {
		return weaponGraphCompileArchiveBytes(bytes, size, p->type, ir, err, err_cap);
	}
	// Held, to know whether it logged: one that did compiles again unheld, so its lines come as always.
	const s32 wasHolding = sysLogThreadHold(1);
	const u32 linesBefore = sysLogThreadHeldLines();
	s32 rc = weaponGraphCompileArchiveBytes(bytes, size, p->type, ir, err, err_cap);
	const bool quiet = sysLogThreadHeldLines() == linesBefore;
	sysLogThreadHold(wasHolding);
	if (rc != 0 || !quiet) {
		return weaponGraphCompileArchiveBytes(bytes, size, p->type, ir, err, err_cap);
	}
	compiled_payload_t c;
	memcpy(c.digest, digest, sizeof(c.digest));
	c.entry = p->archive_entry;
	c.type = p->type;
	c.catalog_id = p->catalog_id;
	c.ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	memcpy(c.ir.get(), ir, sizeof(*ir));
	std::lock_guard<std::mutex> lock(s_aheadMutex);
	s_payloads.push_back(std::move(c));
	return 0;
}

/* `digest`, when given, is the SHA-256 of the archive's bytes: a nested payload scan made ahead for them serves. */
static s32 s_registerDependencies(const char *archive_path, const char *parent_id, s32 owner_weapon, char *err,
	u32 err_cap, const u8 *digest)
{
	if (!archive_path || !archive_path[0] || !parent_id || !parent_id[0]) {
		return 0;
	}
	// One read serves the payload scan and the payloads (the file scan would read the archive again).
	const held_archive_scope held(archive_path);
	const u32 size = held.size();
	const void *bytes = held.bytes();
	auto inventory = std::make_unique_for_overwrite<weapon_graph_archive_inventory_t>();
	// The scan extracts every payload; they are kept for the registration below.
	std::vector<kept_payload_t> kept;
	s32 count = -1;
	if (!bytes || !digest || !s_takeAheadScan(digest, parent_id, inventory.get(), &kept, &count)) {
		count = bytes
			? scanNestedPayloadsKeep(bytes, size, archive_path, parent_id, inventory.get(), &kept, err, err_cap)
			: weaponGraphArchiveScanNestedPayloadsFile(archive_path, parent_id, inventory.get(), err, err_cap);
	}
	if (count < 0) {
		return -1;
	}
	mod_archive_t *arc = bytes ? nullptr : modArchiveOpen(archive_path);
	if (!bytes && !arc) {
		setErr(err, err_cap, "could not reopen weapon archive %s", archive_path);
		return -1;
	}
	std::unique_ptr<mod_archive_t, void (*)(mod_archive_t *)> arc_owner(arc, modArchiveClose);

	registry_hold hold;
	if (bytes) {
		s_registerEmbeddedMeshDeps(archive_path, "", bytes, size, parent_id, true);
	}
	const s32 payloads = count < inventory->count ? count : inventory->count;
	std::vector<std::string> remembered;
	auto ir = std::make_unique_for_overwrite<weapon_graph_ir_t>();
	s32 rc = 0;
	for (s32 i = 0; i < payloads && rc == 0; i++) {
		const weapon_graph_archive_payload_t *p = &inventory->payloads[i];
		u32 psize = 0;
		void *pbytes = nullptr;
		if (bytes && (size_t)i < kept.size()) {
			psize = kept[(size_t)i].size;
			pbytes = kept[(size_t)i].bytes.release();
		} else if (bytes) {
			pbytes = modArchiveExtractMemAlloc(bytes, size, p->archive_entry, &psize);
		} else {
			const s32 idx = modArchiveFindEntry(arc, p->archive_entry);
			if (idx < 0) {
				setErr(err, err_cap, "nested payload %s disappeared from %s", p->archive_entry, archive_path);
				rc = -1;
				break;
			}
			pbytes = modArchiveExtractAlloc(arc, idx, &psize);
		}
		std::unique_ptr<void, void (*)(void *)> payload_owner(pbytes, free);
		if (!pbytes || psize == 0) {
			setErr(err, err_cap, "could not read nested payload %s", p->archive_entry);
			rc = -1;
			break;
		}
		const char *id = p->catalog_id;
		if (p->type == ASSET_EFFECT) {
			rc = effectGraphRuntimeRegisterArchiveBytes(pbytes, psize, err, err_cap);
		} else {
			s_registerEmbeddedMeshDeps(archive_path, p->archive_entry, pbytes, psize, parent_id, false);
			s_registerEmbeddedEffectDeps(pbytes, psize, parent_id);
			const compile_fallback_id_scope fallback(p->catalog_id);
			if (s_compilePayload(digest, p, pbytes, psize, ir.get(), err, err_cap) != 0) {
				rc = -1;
				break;
			}
			if (p->catalog_id[0] && ir->asset_id[0] && strcmp(p->catalog_id, ir->asset_id) != 0) {
				setErr(err, err_cap, "nested payload %s compiled as %s, expected %s", p->archive_entry, ir->asset_id,
					p->catalog_id);
				rc = -1;
				break;
			}
			// A payload graph without an id of its own is known by its inventory id.
			if (!ir->asset_id[0] && p->catalog_id[0]) {
				copyStr(ir->asset_id, sizeof(ir->asset_id), p->catalog_id);
				finalizeIrDigest(ir.get());
			}
			id = ir->asset_id;
			rc = s_registerPayloadIr(ir.get(), owner_weapon, err, err_cap);
		}
		if (rc == 0 && id[0] && remembered.size() < WEAPON_GRAPH_MAX_DEPENDENCY_IDS) {
			remembered.emplace_back(id);
		}
	}
	if (rc == 0) {
		return 0;
	}
	for (const std::string &id : remembered) {
		effectGraphRuntimeClearAsset(id.c_str());
		if (!heldIndexValid(owner_weapon, 0)) {
			weaponGraphRuntimeClearAsset(id.c_str());
		} else {
			s_dropOwner(id.c_str(), owner_weapon);
		}
	}
	return -1;
}

// [SECTION] clearing

void weaponGraphRuntimeClearWeaponDependencies(s32 weaponnum)
{
	registry_hold hold;
	slot_table<weapon_graph_projectile_runtime_t> &p = projectileTable();
	slot_table<weapon_graph_entity_runtime_t> &e = entityTable();
	for (s32 i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		ownerBitsClear(p.owner_bits[i], weaponnum);
		slotReleaseIfUnowned(p, i);
	}
	for (s32 i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		ownerBitsClear(e.owner_bits[i], weaponnum);
		slotReleaseIfUnowned(e, i);
	}
}

void weaponGraphRuntimeClearWeapon(s32 weaponnum)
{
	if (!heldIndexValid(weaponnum, 0)) {
		return;
	}
	registry_hold hold;
	memset(heldTableRow(weaponnum), 0, sizeof(weapon_graph_held_function_t) * WEAPON_GRAPH_HELD_FUNCS);
	memset(settingsTableRow(weaponnum), 0, sizeof(weapon_graph_weapon_settings_t));
	weaponGraphRuntimeClearWeaponDependencies(weaponnum);
}

void weaponGraphRuntimeClearAsset(const char *asset_id)
{
	registry_hold hold;
	slot_table<weapon_graph_projectile_runtime_t> &p = projectileTable();
	slot_table<weapon_graph_entity_runtime_t> &e = entityTable();
	const s32 pi = slotFind(p, asset_id);
	if (pi >= 0) {
		p.external_refs[pi] = 0;
		slotReleaseIfUnowned(p, pi);
	}
	const s32 ei = slotFind(e, asset_id);
	if (ei >= 0) {
		e.external_refs[ei] = 0;
		slotReleaseIfUnowned(e, ei);
	}
}

void weaponGraphRuntimeClearAll(void)
{
	registry_hold hold;
	heldTablesClearAll();
	memset(&projectileTable(), 0, sizeof(projectileTable()));
	memset(&entityTable(), 0, sizeof(entityTable()));
}

// [SECTION] lookups

const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunction(s32 weaponnum, s32 funcindex)
{
	if (!heldIndexValid(weaponnum, funcindex)) {
		return nullptr;
	}
	const weapon_graph_held_function_t *h = &heldTableRow(weaponnum)[funcindex];
	return h->valid ? h : nullptr;
}

const weapon_graph_weapon_settings_t *weaponGraphRuntimeGetWeaponSettings(s32 weaponnum)
{
	const weapon_graph_weapon_settings_t *s = settingsTableRow(weaponnum);
	return s && s->valid ? s : nullptr;
}

const weapon_graph_projectile_runtime_t *weaponGraphRuntimeGetProjectile(const char *asset_id)
{
	const s32 i = slotFind(projectileTable(), asset_id);
	return i >= 0 ? &projectileTable().records[i] : nullptr;
}

const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntity(const char *asset_id)
{
	const s32 i = slotFind(entityTable(), asset_id);
	return i >= 0 ? &entityTable().records[i] : nullptr;
}

const weapon_graph_projectile_runtime_t *weaponGraphRuntimeGetProjectileForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	if (!weaponGraphRuntimeEnabled() || !held || !held->valid || !held->projectile_ref[0]) {
		return nullptr;
	}
	return weaponGraphRuntimeGetProjectile(held->projectile_ref);
}

const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	if (!weaponGraphRuntimeEnabled() || !held || !held->valid) {
		return nullptr;
	}
	return weaponGraphRuntimeGetEntity(held->entity_ref[0] ? held->entity_ref : held->payload_ref);
}

const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForProjectile(
	const weapon_graph_projectile_runtime_t *projectile)
{
	if (!weaponGraphRuntimeEnabled() || !projectile || !projectile->valid) {
		return nullptr;
	}
	return weaponGraphRuntimeGetEntity(projectile->entity_ref);
}

const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum, s32 funcindex)
{
	return weaponGraphRuntimeEnabled() ? weaponGraphRuntimeGetHeldFunction(weaponnum, funcindex) : nullptr;
}

const weapon_graph_weapon_settings_t *weaponGraphRuntimeGetWeaponSettingsForGameplay(s32 weaponnum)
{
	return weaponGraphRuntimeEnabled() ? weaponGraphRuntimeGetWeaponSettings(weaponnum) : nullptr;
}

const weapon_graph_projectile_runtime_t *weaponGraphRuntimeGetProjectileForGameplay(const char *asset_id)
{
	return weaponGraphRuntimeEnabled() ? weaponGraphRuntimeGetProjectile(asset_id) : nullptr;
}

const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForGameplay(const char *asset_id)
{
	return weaponGraphRuntimeEnabled() ? weaponGraphRuntimeGetEntity(asset_id) : nullptr;
}

const weapon_graph_projectile_runtime_t *weaponGraphRuntimeProjectileSlot(s32 slot)
{
	return slot >= 0 && slot < WEAPON_GRAPH_RUNTIME_SLOTS ? &projectileTable().records[slot] : nullptr;
}

const weapon_graph_entity_runtime_t *weaponGraphRuntimeEntitySlot(s32 slot)
{
	return slot >= 0 && slot < WEAPON_GRAPH_RUNTIME_SLOTS ? &entityTable().records[slot] : nullptr;
}

const u32 *weaponGraphRuntimeProjectileOwnerBits(s32 slot)
{
	return slot >= 0 && slot < WEAPON_GRAPH_RUNTIME_SLOTS ? projectileTable().owner_bits[slot] : nullptr;
}

const u32 *weaponGraphRuntimeEntityOwnerBits(s32 slot)
{
	return slot >= 0 && slot < WEAPON_GRAPH_RUNTIME_SLOTS ? entityTable().owner_bits[slot] : nullptr;
}

s32 weaponGraphRuntimeProjectileExternalRef(s32 slot)
{
	return slot >= 0 && slot < WEAPON_GRAPH_RUNTIME_SLOTS ? projectileTable().external_refs[slot] : 0;
}

s32 weaponGraphRuntimeEntityExternalRef(s32 slot)
{
	return slot >= 0 && slot < WEAPON_GRAPH_RUNTIME_SLOTS ? entityTable().external_refs[slot] : 0;
}

void weaponGraphWarnTimerOverlap(s32 weaponnum)
{
	for (s32 f = 0; f < WEAPON_GRAPH_HELD_FUNCS; f++) {
		const weapon_graph_held_function_t *h = weaponGraphRuntimeGetHeldFunction(weaponnum, f);
		if (!h) {
			continue;
		}
		const weapon_graph_projectile_runtime_t *p =
			h->projectile_ref[0] ? weaponGraphRuntimeGetProjectile(h->projectile_ref) : nullptr;
		const weapon_graph_entity_runtime_t *e =
			weaponGraphRuntimeGetEntity(h->entity_ref[0] ? h->entity_ref : h->payload_ref);
		if (p && p->has_timer && e && e->has_timed_detonatable) {
			sysLogPrintf(LOG_WARNING,
				"WEAPONGRAPH.PARSE: weapon %d func %d authors both projectile.timer and entity.timed_detonatable; "
				"the projectile arm wins (B1 rule 7)",
				weaponnum, f);
		}
	}
}
