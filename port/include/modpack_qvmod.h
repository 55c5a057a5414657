#ifndef QV_MODPACK_QVMOD_H
#define QV_MODPACK_QVMOD_H
/*
 * The ".qvmod" packer: a mod folder, or a manifest and entries held in
 * memory, into one transport archive (a ZIP whose root holds "mod.json"),
 * after the content rules are checked. Results: 0 written, -1 arguments or
 * destination, -2 no "mod.json", -3 "mod.json" empty or above 8 MiB, -4 a
 * read, scan, add or finish step, -5 more than 4 GiB of files, -6 a content
 * rule, -7 a missing template that could not be written. The message of the
 * calling thread's last call is in modpackQvmodLastError.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct modpack_entry_t {
	const char *entry_name;
	const void *data;
	u32 len;
} modpack_entry_t;

s32 modpackQvmodFromFolder(const char *src_folder, const char *out_path);
s32 modpackQvmodWriteSingle(const char *out_path, const char *manifest_json, u32 manifest_len,
	const modpack_entry_t *entries, s32 entry_count);
const char *modpackQvmodLastError(void);
/* The archive comment mirrored from a manifest: {"name":..,"creator":..,"version":..}. */
void modpackQvmodCommentMirror(const char *manifest, char *out, u32 cap);
/* Generated sidecar files of the family folders ("pads.ini", "ailists.json" ...); null when none. */
const char *modpackQvmodSidecarTemplate(const char *name);

#ifdef __cplusplus
}
#endif

#endif
