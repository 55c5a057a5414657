#ifndef QV_ASSET_ARCHIVE_WRITER_H
#define QV_ASSET_ARCHIVE_WRITER_H
/*
 * The typed asset archive writer: turns a ZIP being written (modarchive.h)
 * into a typed asset archive (asset_archive_policy.h).
 *
 * Order of use:
 *   1. the caller begins the ZIP at the archive's final path (modArchiveBegin);
 *   2. assetArchiveWriterInit, assetArchiveWriterSetProvenance;
 *   3. member operations (descriptor first and manifest second, by habit);
 *   4. assetArchiveWriterFinishMetadata, exactly once;
 *   5. the caller finishes the ZIP, or abandons it (modArchiveAbort) when any
 *      step returned non-zero, so a failed archive never replaces a good one.
 *
 * The writer tracks the descriptor and every payload member (path, role,
 * size, SHA-256), writes a "_meta/<path>.sha256" sidecar beside each public
 * member, and at finish writes under "_meta/" whichever of the manifest,
 * inventory, hashes, provenance, validation and source-handle documents the
 * caller did not add itself. It never finishes, abandons or frees the ZIP,
 * logs nothing, and holds nothing that needs freeing. The record is large
 * (its member table is fixed): keep it off small stacks.
 *
 * Results: 0, or
 *   -2  null writer or ZIP writer, empty member path or leaf, null data with a length;
 *   -8  a 385th tracked member, or a sidecar path longer than 255 characters;
 *   -1  the source file of a disk member cannot be opened;
 *   -6  the source file of a disk member cannot be measured or hashed;
 *   -5  a metadata document could not be built (memory);
 *   other negative codes unchanged from the ZIP writer.
 */
#include "modarchive.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ASSET_ARCHIVE_WRITER_MAX_ENTRIES 384
#define ASSET_ARCHIVE_WRITER_PATH_MAX 256

typedef struct asset_archive_writer_entry {
	char path[ASSET_ARCHIVE_WRITER_PATH_MAX];
	char role[32];
	u32 size;         /* uncompressed bytes */
	char sha256[65];  /* lower-case hexadecimal */
} asset_archive_writer_entry;

typedef struct asset_archive_writer {
	mod_archive_writer_t *archive; /* not owned */
	char family[32];               /* "mesh", "weapon", "arena" ... */
	char catalog_id[128];
	char descriptor[ASSET_ARCHIVE_WRITER_PATH_MAX];
	char tool[64];
	char source_path[256];
	char source_symbol[256];
	s32 source_index;              /* -1 for none */
	u32 entry_count;
	asset_archive_writer_entry entries[ASSET_ARCHIVE_WRITER_MAX_ENTRIES];
	s32 has_manifest;
	s32 has_inventory;
	s32 has_hashes;
	s32 has_provenance;
	s32 has_validation;
	s32 has_source_handles;
} asset_archive_writer;

s32 assetArchiveWriterInit(asset_archive_writer *w, mod_archive_writer_t *archive, const char *family, const char *catalogId);
void assetArchiveWriterSetProvenance(asset_archive_writer *w, const char *tool, const char *sourcePath,
	s32 sourceIndex, const char *sourceSymbol);
s32 assetArchiveWriterAddDescriptor(asset_archive_writer *w, const char *name, const void *data, u32 len);
s32 assetArchiveWriterAddManifestJson(asset_archive_writer *w, const void *data, u32 len);
s32 assetArchiveWriterAddPublicMem(asset_archive_writer *w, const char *path, const void *data, u32 len, const char *role);
s32 assetArchiveWriterAddPublicDisk(asset_archive_writer *w, const char *path, const char *srcPath, const char *role);
/* Machine data outside the public payload: tracked, without a sidecar. */
s32 assetArchiveWriterAddBundledMem(asset_archive_writer *w, const char *path, const void *data, u32 len, const char *role);
/* "_meta/<leaf>"; one of the six document names marks that document written. */
s32 assetArchiveWriterAddMetaJson(asset_archive_writer *w, const char *leaf, const void *data, u32 len);
s32 assetArchiveWriterFinishMetadata(asset_archive_writer *w);

#ifdef __cplusplus
}
#endif

#endif
