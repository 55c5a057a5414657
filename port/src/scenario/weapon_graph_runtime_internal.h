#ifndef QV_WEAPON_GRAPH_RUNTIME_INTERNAL_H
#define QV_WEAPON_GRAPH_RUNTIME_INTERNAL_H
/*
 * Shared by the runtime tables and the registry: the slot tables with their
 * owner bits and external flags, and the one registry lock. Only the
 * registry's register and clear paths write the tables, under that lock.
 */
#include <cstdio>
#include <cstring>
#include <mutex>

#include "assetcatalog_lock.h"
#include "weapon_graph_registry.h"

namespace wgruntime {

/* One lock for every register and clear entry point (re-entered by nested registrations). */
std::recursive_mutex &registryLock();

/*
 * Holds the registry lock, with the catalog's lock taken first. A
 * registration resolves and registers catalog entries under the registry
 * lock, and the catalog registers and clears what it loads under its own:
 * both are taken in that one order, so a boot worker registering a weapon
 * and another preloading the catalog cannot each hold one and wait for the
 * other.
 */
class registry_hold {
public:
	registry_hold() : m_catalog(assetCatalogLock()), m_registry(registryLock()) {}
	registry_hold(const registry_hold &) = delete;
	registry_hold &operator=(const registry_hold &) = delete;

private:
	std::lock_guard<std::recursive_mutex> m_catalog;
	std::lock_guard<std::recursive_mutex> m_registry;
};

/*
 * A table of shared slots with a hash index of its registered ids: 256
 * buckets chaining slot numbers (stored + 1, so a zeroed table is an empty
 * index). Ids are unique among valid slots (allocation reuses an id's
 * slot); a lookup still takes the lowest matching slot, so the first valid
 * slot with the id wins whatever the chain order.
 */
#define WEAPON_GRAPH_INDEX_BUCKETS 256

template <typename Record>
struct slot_table {
	Record records[WEAPON_GRAPH_RUNTIME_SLOTS];
	u32 owner_bits[WEAPON_GRAPH_RUNTIME_SLOTS][WEAPON_GRAPH_OWNER_WORDS];
	s32 external_refs[WEAPON_GRAPH_RUNTIME_SLOTS];
	u32 id_hash[WEAPON_GRAPH_RUNTIME_SLOTS]; /* 0 while not indexed */
	u8 bucket_head[WEAPON_GRAPH_INDEX_BUCKETS];
	u8 chain_next[WEAPON_GRAPH_RUNTIME_SLOTS];
};

u32 idHash(const char *id);

template <typename Record>
s32 slotFind(const slot_table<Record> &t, const char *id)
{
	if (!id || !id[0]) {
		return -1;
	}
	const u32 h = idHash(id);
	s32 found = -1;
	for (s32 i = (s32)t.bucket_head[h % WEAPON_GRAPH_INDEX_BUCKETS] - 1; i >= 0; i = (s32)t.chain_next[i] - 1) {
		if (t.id_hash[i] == h && t.records[i].valid && (found < 0 || i < found) &&
				strcmp(t.records[i].asset_id, id) == 0) {
			found = i;
		}
	}
	return found;
}

template <typename Record>
void slotIndexAdd(slot_table<Record> &t, s32 i)
{
	const u32 h = idHash(t.records[i].asset_id);
	t.id_hash[i] = h;
	u8 &head = t.bucket_head[h % WEAPON_GRAPH_INDEX_BUCKETS];
	t.chain_next[i] = head;
	head = (u8)(i + 1);
}

/* Zeroes a record and drops it from the index, keeping its owner bits and external flag. */
template <typename Record>
void slotZeroRecord(slot_table<Record> &t, s32 i)
{
	if (t.id_hash[i]) {
		u8 *link = &t.bucket_head[t.id_hash[i] % WEAPON_GRAPH_INDEX_BUCKETS];
		while (*link && *link != i + 1) {
			link = &t.chain_next[*link - 1];
		}
		if (*link) {
			*link = t.chain_next[i];
		}
	}
	memset(&t.records[i], 0, sizeof(Record));
	t.id_hash[i] = 0;
	t.chain_next[i] = 0;
}

template <typename Record>
void slotClear(slot_table<Record> &t, s32 i)
{
	if (i < 0 || i >= WEAPON_GRAPH_RUNTIME_SLOTS) {
		return;
	}
	slotZeroRecord(t, i);
	memset(t.owner_bits[i], 0, sizeof(t.owner_bits[i]));
	t.external_refs[i] = 0;
}

/* The id's slot zeroed for reuse (owner bits and flag kept), else the first free slot cleared; -1 when full. */
template <typename Record>
s32 slotAlloc(slot_table<Record> &t, const char *id)
{
	s32 i = slotFind(t, id);
	if (i >= 0) {
		slotZeroRecord(t, i);
		return i;
	}
	for (i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		if (!t.records[i].valid) {
			slotClear(t, i);
			return i;
		}
	}
	return -1;
}

/* Releases a slot that is valid, not held by the catalog and owned by no weapon. */
template <typename Record>
void slotReleaseIfUnowned(slot_table<Record> &t, s32 i)
{
	if (i >= 0 && i < WEAPON_GRAPH_RUNTIME_SLOTS && t.records[i].valid && !t.external_refs[i] &&
			!ownerBitsAny(t.owner_bits[i])) {
		slotClear(t, i);
	}
}

slot_table<weapon_graph_projectile_runtime_t> &projectileTable();
slot_table<weapon_graph_entity_runtime_t> &entityTable();

weapon_graph_held_function_t *heldTableRow(s32 weaponnum);
weapon_graph_weapon_settings_t *settingsTableRow(s32 weaponnum);
void heldTablesClearAll(void);

/* Copies the common part of a registration: ids and digests. */
template <typename Record>
void copyIrIds(Record *r, const weapon_graph_ir_t *ir)
{
	snprintf(r->asset_id, sizeof(r->asset_id), "%s", ir->asset_id);
	snprintf(r->graph_id, sizeof(r->graph_id), "%s", ir->graph_id);
	snprintf(r->source_sha256, sizeof(r->source_sha256), "%s", ir->source_sha256);
	snprintf(r->ir_sha256, sizeof(r->ir_sha256), "%s", ir->ir_sha256);
}

/* A string parameter into a fixed field, when present. */
inline void readStr(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, const char *key, char *out,
	u32 cap)
{
	heldParamString(ir, n, key, out, cap);
}

/* The first key of two that holds a string. */
inline void readStr2(const weapon_graph_ir_t *ir, const weapon_graph_ir_node_t *n, const char *k0, const char *k1,
	char *out, u32 cap)
{
	if (!heldParamString(ir, n, k0, out, cap)) {
		heldParamString(ir, n, k1, out, cap);
	}
}

/* The policy-word table walk shared by every parser: empty -> empty_value, unknown -> warning and the default. */
struct policy_word {
	const char *word;
	s32 value;
};
/* numerator / rpm + 0.5 truncated, in double, clamped to 1..2^31-1 (1 for an rpm that is not positive). */
s32 ticksPerShot(double numerator, f32 rpm);
/* A model number inside the game's model table. */
bool modelnumInTable(s32 modelnum);

s32 policyParse(const char *field, const char *text, const policy_word *words, s32 count, s32 empty_value,
	s32 og_default);

} // namespace wgruntime

#endif
