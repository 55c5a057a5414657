#ifndef QV_WEAPON_GRAPH_ARCHIVE_H
#define QV_WEAPON_GRAPH_ARCHIVE_H
/*
 * Graph archives: weapons, projectiles, deployed entities and effects whose
 * behaviour is a graph travel as typed ZIP archives (".qvweapon",
 * ".qvprojectile", ".qventity", ".qveffect"). Each holds an INI descriptor
 * naming its catalog id and the members with its graphs and tunables. A
 * weapon may carry nested projectile/entity/effect archives (its payloads)
 * and embedded ".qvmesh" archives.
 *
 * This is the reader of that format and the owner of its naming rules: the
 * canonical content digest (member names and bytes only, so ZIP order,
 * compression and timestamps never change it), slugs, the derived catalog
 * ids of nested payloads and the payload inventory JSON. Writers of graph
 * archives use the same rules, so what they write is what this reads.
 *
 * Archives are outside data: member names from descriptors and "mesh.ini"
 * pass fsOutsideNameCheck, and whole archives read into memory honour the
 * ZIP reader's entry size cap. Failures return -1 (or null, or 0 found) and
 * leave one reason in the caller's err buffer; nothing here is fatal.
 */
#include "assetcatalog.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WEAPON_GRAPH_ARCHIVE_MAX_PAYLOADS 64
#define WEAPON_GRAPH_ARCHIVE_MAX_MESHES 8

typedef struct weapon_graph_archive_descriptor_t {
	asset_type_e type;
	char descriptor_entry[32];
	char section[32];
	char catalog_id[64];
	char behavior_graph[128];
	char primary_graph[128];
	char secondary_graph[128];
	char shared_context[128];
	char settings[128];
	char variables[128];
	char presentation[128];
	char manifest[128];
	char nested_payloads[128];
	char model_file[128];
	char entity_ref[64];
	char archetype[64];
} weapon_graph_archive_descriptor_t;

typedef struct weapon_graph_archive_payload_t {
	asset_type_e type;
	char archive_entry[1024];
	char local_slug[64];
	char catalog_id[64];
	char canonical_sha256[65];
} weapon_graph_archive_payload_t;

typedef struct weapon_graph_archive_inventory_t {
	weapon_graph_archive_payload_t payloads[WEAPON_GRAPH_ARCHIVE_MAX_PAYLOADS];
	s32 count;
} weapon_graph_archive_inventory_t;

typedef struct weapon_graph_embedded_mesh_t {
	char archive_entry[1024];
	char catalog_id[64];
	char geometry[128];
} weapon_graph_embedded_mesh_t;

// [SECTION] kinds

const char *weaponGraphArchiveDescriptorForType(asset_type_e type); /* "weapon.ini" ... or null */
const char *weaponGraphArchiveExtensionForType(asset_type_e type);  /* ".qvweapon" ... or null */
const char *weaponGraphArchiveTypeName(asset_type_e type);          /* "weapon" ... or "unknown" */
s32 weaponGraphArchiveGraphRequired(asset_type_e type);
/* The descriptor section of a kind ("weapon" ...) or null. */
const char *weaponGraphArchiveSectionForType(asset_type_e type);

// [SECTION] members

/* Owned bytes (free()) or null: through the mounted mods first, else a plain file. */
void *weaponGraphArchiveReadBytesFile(const char *archive_path, u32 *out_size);
void *weaponGraphArchiveExtractBinaryFile(const char *archive_path, const char *entry_name, u32 *out_size);
/* One member as an owned NUL-terminated text (free()); out_size excludes the terminator. */
s32 weaponGraphArchiveReadTextFile(const char *archive_path, const char *entry_name, char **out_text, u32 *out_size);
/* One member of archive bytes as an owned NUL-terminated text, or null (missing, empty, unsafe name). */
char *weaponGraphArchiveExtractTextBytes(const void *archive_bytes, u32 archive_size, const char *entry_name,
	u32 *out_size);

// [SECTION] descriptors

s32 weaponGraphArchiveReadDescriptorFile(const char *archive_path, asset_type_e expected_type,
	weapon_graph_archive_descriptor_t *out, char *err, u32 err_cap);
s32 weaponGraphArchiveReadDescriptorBytes(const void *archive_bytes, u32 archive_size, asset_type_e expected_type,
	weapon_graph_archive_descriptor_t *out, char *err, u32 err_cap);
s32 weaponGraphArchiveValidateRootFile(const char *archive_path, asset_type_e expected_type, char *err, u32 err_cap);

// [SECTION] digest, slugs and ids

s32 weaponGraphArchiveCanonicalSha256File(const char *archive_path, char out_hex[65]);
s32 weaponGraphArchiveCanonicalSha256Bytes(const void *archive_bytes, u32 archive_size, char out_hex[65]);
/* The local slug of a nested member name of a kind ("payload" when nothing is left). */
void weaponGraphArchiveLocalSlug(const char *entry_name, asset_type_e type, char out[64]);
s32 weaponGraphArchiveDerivedNestedId(const char *parent_id, asset_type_e type, const char *local_slug, char *out,
	u32 out_cap);

// [SECTION] nested payloads and meshes

s32 weaponGraphArchiveScanNestedPayloadsFile(const char *archive_path, const char *parent_id,
	weapon_graph_archive_inventory_t *out, char *err, u32 err_cap);
/* The same scan over archive bytes (label names the archive in messages). */
s32 weaponGraphArchiveScanNestedPayloadsBytes(const void *archive_bytes, u32 archive_size, const char *label,
	const char *parent_id, weapon_graph_archive_inventory_t *out, char *err, u32 err_cap);
s32 weaponGraphArchiveScanEmbeddedMeshesBytes(const void *container_bytes, u32 container_size, const char *parent_id,
	weapon_graph_embedded_mesh_t *out, s32 max_out);
s32 weaponGraphArchiveFormatNestedPayloadsJson(const char *asset_id, const weapon_graph_archive_inventory_t *inventory,
	char *out, u32 out_cap);
/* Appends text as a JSON string (quoted, escaped); returns the new length or -1 when it does not fit. */
s64 weaponGraphJsonAppendString(char *out, u64 out_cap, u64 len, const char *text);

#ifdef __cplusplus
}
#endif

#endif
