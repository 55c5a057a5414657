#ifndef QV_MODPACK_H
#define QV_MODPACK_H
/*
 * Component packs: catalog components (the folders behind mod-provided
 * catalog entries) bundled into one "QVPK" file, to be handed to another
 * installation and registered there without a restart. Each component
 * travels as a "QVCA" component archive (length-prefixed files), zlib
 * compressed when that is smaller.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MODPACK_MAX_COMPONENTS 256        /* announced in a header */
#define MODPACK_MAX_LISTED 64             /* records read by manifest reading and import */
#define MODPACK_MANIFEST_MAX 65536
#define MODPACK_SIZE_CAP (256u * 1024 * 1024) /* raw and stored size of one component */

typedef struct modpack_component_info_t {
	char id[64];
	char category[64];
	char version[32];
} modpack_component_info_t;

typedef struct modpack_manifest_t {
	char name[128];
	char author[64];
	char version[32];
	s32 component_count; /* records listed below */
	modpack_component_info_t components[MODPACK_MAX_LISTED];
} modpack_manifest_t;

typedef struct modpack_validate_result_t {
	s32 valid;
	s32 conflict_count;
	char warnings[512];
} modpack_validate_result_t;

typedef struct modpack_import_result_t {
	s32 imported_count;
	s32 skipped_count;
	s32 error_count;
	char error_msg[256];
} modpack_import_result_t;

/* 0 when at least one component was exported, else -1 with a message. */
s32 modpackExport(const char **component_ids, s32 count, const char *pack_name, const char *pack_author,
	const char *pack_version, const char *output_path, char *out_error, s32 error_buf_len);
/* 1 when the whole pack could be walked. */
s32 modpackReadManifest(const char *pack_path, modpack_manifest_t *out);
s32 modpackValidate(const char *pack_path, modpack_validate_result_t *out);
/* Imported components, or -1 with error_msg set; out may be null. */
s32 modpackImport(const char *pack_path, s32 session_only, modpack_import_result_t *out);

/*
 * The component archive of a folder for a sender: a sorted walk that skips
 * dot-names and symbolic links and stops at the depth limit; a file above
 * fileCap is left out with a warning, and a record that would take the
 * archive past archiveCap stops the walk with *outWanted set to the size it
 * would have reached (0 when everything fitted). Log lines carry tag. The
 * archive (free() it) with its size and file count; null only when memory
 * ran out.
 */
u8 *modpackBuildComponentArchive(const char *folder, const char *tag, u32 fileCap, u32 archiveCap, u32 *outSize,
	u32 *outFiles, u64 *outWanted);
/* Unpacks a component archive into folder (created as needed); files written, or -1 when it is not one. */
s32 modpackExtractComponentArchive(const u8 *data, u32 size, const char *folder);
/* The descriptor file of a component type ("weapon.ini" ...), or null. */
const char *modpackIniFilenameForType(s32 type);

#ifdef __cplusplus
}
#endif

#endif
