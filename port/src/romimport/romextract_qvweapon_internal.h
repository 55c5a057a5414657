#ifndef QV_ROMEXTRACT_QVWEAPON_INTERNAL_H
#define QV_ROMEXTRACT_QVWEAPON_INTERNAL_H
/*
 * What the files of the weapon exporter share (romextract_qvweapon*.cpp):
 * the streaming JSON writer, the dependency sets and their resolution to
 * extracted archives, the mode graphs and companion texts, and the plan of
 * nested projectile and entity archives. Everything lives in the namespace
 * qvweapon; tests include this header.
 */
#include <stddef.h>
#include <stdio.h>

#include <string>
#include <unordered_set>

#include "asset_archive_writer.h"
#include "assetcatalog.h"
#include "game/weapontypes.h"
#include "types.h"
#include "weapon_graph_archive.h"

#define QVWEAPON_TAG "LOUDFAIL.EXTRACT.QVWEAPON"
#define QVWEAPON_CACHE_KIND "qvweapon_embedded_v14_clean_public"
#define QVWEAPON_MAX_ANIM_DEPS 128
#define QVWEAPON_MAX_AUDIO_DEPS 128
#define QVWEAPON_MAX_PAYLOADS 16
#define QVWEAPON_MAX_GUNCMDS 4096
#define QVWEAPON_MAX_GUNVIS_ROWS 258
#define QVWEAPON_MAX_PARTVIS_ROWS 257
#define QVWEAPON_MODELS_DIR "dependencies/assets/models"
#define QVWEAPON_HELD_HI_ENTRY "dependencies/assets/models/held_hi.qvmesh"
#define QVWEAPON_HELD_LO_ENTRY "dependencies/assets/models/held_lo.qvmesh"
#define QVWEAPON_VISUAL_ENTRY "dependencies/assets/models/visual.qvmesh"
#define QVWEAPON_ANIMS_DIR "dependencies/assets/animations"
#define QVWEAPON_AUDIO_DIR "dependencies/assets/audio"

namespace qvweapon {

// [SECTION] JSON writer (romextract_qvweapon_json.cpp)

/*
 * The streaming JSON writer of manifests and graphs: two spaces per level;
 * every value line ends in ",\n" or, for the last of its object or array,
 * "\n". The file's own write errors are what the caller checks at close.
 */
struct jw_t {
	FILE *fp;
	s32 indent;
	s32 error;
};

void jw_indent(jw_t *w);
void jw_begin_document(jw_t *w);
void jw_end_document(jw_t *w);
void jw_open_object(jw_t *w, const char *key);
void jw_open_array(jw_t *w, const char *key);
void jw_close_object(jw_t *w, s32 last);
void jw_close_array(jw_t *w, s32 last);
void jw_write_str_escaped(jw_t *w, const char *s);
void jw_field_str(jw_t *w, const char *key, const char *value, s32 last);
void jw_field_null(jw_t *w, const char *key, s32 last);
void jw_field_int(jw_t *w, const char *key, s64 value, s32 last);
void jw_field_uint(jw_t *w, const char *key, u64 value, s32 last);
void jw_field_f32(jw_t *w, const char *key, f32 value, s32 last);
void jw_field_bool(jw_t *w, const char *key, s32 value, s32 last);
/* An array element without a key: null. */
void jw_value_null(jw_t *w, s32 last);
/* A number as its symbolic ROM file, text id or sound name when subsystem 3 knows one. */
void jw_field_file_or_int(jw_t *w, const char *key, s32 value, s32 last);
void jw_field_lang_or_int(jw_t *w, const char *key, s32 value, s32 last);
void jw_field_sfx_or_int(jw_t *w, const char *key, s32 value, s32 last);
/* "base:<name>" for a named animation list, else null. */
void jw_field_anim_ref(jw_t *w, const char *key, const guncmd *cmds, s32 last);

/* A text as it goes between JSON quotes by the writer's rules (tests compare against it). */
void jw_escape_into(const char *s, char *out, size_t outSize);

// [SECTION] dependencies (romextract_qvweapon_deps.cpp)

struct qvweapon_anim_deps_t {
	const guncmd *cmds[QVWEAPON_MAX_ANIM_DEPS];
	char names[QVWEAPON_MAX_ANIM_DEPS][128];
	s32 count;
	/* Every list walked, named or not: a list reached again is not walked again, so cycles end. */
	std::unordered_set<const guncmd *> visited;
};

struct qvweapon_audio_deps_t {
	s32 sfx[QVWEAPON_MAX_AUDIO_DEPS];
	s32 count;
};

/* Where one sound number's archive is, when it resolves. */
struct qvweapon_audio_dep_info_t {
	char src_rel[320];   /* inside the data directory: "audio/sfx/<slug>.qvsfx" */
	char entry[256];     /* "dependencies/assets/audio/<slug><ext>" */
	char catalog_id[64]; /* the readable sound reference of the number */
	char sample_id[64];  /* the physical archive's id */
};

/* The name of a named list (a row of the animation table), or null. */
const char *s_animNameForCmds(const guncmd *cmds);
/* Commands up to and including the first end command, at most QVWEAPON_MAX_GUNCMDS. */
s32 s_countGuncmdsBounded(const guncmd *cmds);
void s_addAudioDep(qvweapon_audio_deps_t *deps, s32 sfx);
void s_collectWeaponDependencies(const weapon *wpn, qvweapon_anim_deps_t *anim, qvweapon_audio_deps_t *audio);
/* The named lists and sounds reachable from one command list. */
void s_collectAnimDepsFromCmds(qvweapon_anim_deps_t *anim, qvweapon_audio_deps_t *audio, const guncmd *cmds);
/* The sounds of one function and its fire animation. */
void s_collectWeaponFuncDeps(const weaponfunc *f, qvweapon_anim_deps_t *anim, qvweapon_audio_deps_t *audio);

/* "<data dir>/<rel>" as a full path; false when it does not fit. */
bool s_dataFullPath(const char *rel, char *out, size_t outSize);
/* The mesh archive of a ROM file inside the data directory ("meshes/<slug>.qvmesh") and its id; false for file 0. */
bool s_meshRelForFilenum(s32 filenum, const char *hint, char *rel, size_t relSize, char *id, size_t idSize);
/* A model number's ROM file through the model table (0..440), else 0. */
s32 s_meshFilenumForModelnum(s32 modelnum);
s32 s_normalizeSfxCatalogIndex(s32 sfx);
/* 1 with the archive of a sound number, 0 when none exists. */
s32 s_audioDependencyInfoForSfx(s32 sfx, qvweapon_audio_dep_info_t *out);

/*
 * One of the exporter's scratch files (relative path) opened for writing, or
 * null. Its name is the exporter's own, so no twin in another letter case
 * is looked for: that look lists the whole folder, at every scratch file.
 */
FILE *s_openScratchWrite(const char *rel);

/* SHA-256 of a file inside the data directory, as 64 hex digits; "" when it cannot be read. */
void s_dataFileSha256(const char *rel, char out[65]);

/* Copies one extracted file in (role "dependency" when none): 0, or -1 after the missing-dependency warning. */
s32 s_addArchiveFileDiskRel(asset_archive_writer *w, const char *entry, const char *src_rel, const char *context,
		const char *role);
s32 s_addWeaponMeshDependency(asset_archive_writer *w, const char *catalog_id, s32 filenum, const char *hint,
		const char *entry);
s32 s_addWeaponAnimationDependency(asset_archive_writer *w, const char *catalog_id, const char *anim_name);
/* Entries already embedded are not added twice (two sound numbers may resolve to one archive). */
s32 s_addWeaponAudioDependency(asset_archive_writer *w, const char *catalog_id, s32 sfx,
		std::unordered_set<std::string> *embedded);
s32 s_addProjectileModelDependency(asset_archive_writer *w, const char *catalog_id, s32 modelnum, const char *entry);
/* The two binding texts; -1 when one does not fit in 8,191 characters. */
s32 s_buildAnimationBindingsJson(const qvweapon_anim_deps_t *anim, char *out, size_t cap);
s32 s_buildAudioBindingsJson(const qvweapon_audio_deps_t *audio, char *out, size_t cap);
s32 s_addDependencyManifests(asset_archive_writer *w, const qvweapon_anim_deps_t *anim,
		const qvweapon_audio_deps_t *audio);

// [SECTION] nested payloads (romextract_qvweapon_nested.cpp)

struct qvweapon_nested_payload_t {
	asset_type_e type;
	char local_slug[64];
	char catalog_id[64];
	char archive_entry[1024];
	char temp_relpath[1024];
	char temp_fullpath[1025];
	char entity_ref[64];
	const weaponfunc *func;
	s32 mode_index;
	s32 projectile_modelnum;
	const char *archetype;
};

struct qvweapon_payload_plan_t {
	qvweapon_nested_payload_t payloads[QVWEAPON_MAX_PAYLOADS];
	weapon_graph_archive_inventory_t inventory;
	s32 count;
};

const char *s_modelSlug(s32 modelnum);
/* The readable model id of a payload's visual (the mode graphs name it too). */
void s_modelRef(s32 modelnum, char *out, size_t cap);
/* A function's projectile slug into out ("" when it fires none). */
void s_projectileSlugForFunction(const char *catalog_id, s32 mode, const weaponfunc *f, char *out, size_t cap);
/* The entity a throw deploys: its slug and archetype, or null. */
const char *s_entitySlugForThrow(const char *catalog_id, s32 mode, const weaponfunc_throw *tw,
		const char **archetype_out);
const char *s_entityKindForArchetype(const char *archetype);
qvweapon_nested_payload_t *s_payloadPlanAdd(qvweapon_payload_plan_t *plan, const char *parent_id,
		const char *out_dir, const char *parent_filename, asset_type_e type, const char *local_slug,
		const char *entity_ref, const char *archetype, const weaponfunc *func, s32 mode_index,
		s32 projectile_modelnum);
qvweapon_nested_payload_t *s_payloadPlanFind(qvweapon_payload_plan_t *plan, const char *catalog_id);
s32 s_planPayloadsForFunction(qvweapon_payload_plan_t *plan, const char *parent_id, const char *out_dir,
		const char *parent_filename, s32 mode, const weaponfunc *f, char projectile_ref[64], char entity_ref[64]);
void s_payloadPlanCleanup(qvweapon_payload_plan_t *plan);
/* The three members of a payload's archive as texts; -1 when one does not fit. */
s32 s_buildProjectileTexts(const qvweapon_nested_payload_t *p, bool hasVisual, char *ini, size_t iniCap, char *graph,
		size_t graphCap);
s32 s_buildEntityTexts(const qvweapon_nested_payload_t *p, bool hasVisual, char *ini, size_t iniCap, char *graph,
		size_t graphCap, char *bindings, size_t bindingsCap);
s32 s_writeProjectileArchive(const qvweapon_nested_payload_t *p);
s32 s_writeEntityArchive(const qvweapon_nested_payload_t *p);
s32 s_emitNestedPayloadArchives(qvweapon_payload_plan_t *plan);

// [SECTION] mode graphs (romextract_qvweapon_graph.cpp)

const char *s_modeName(s32 mode);
const char *s_funcTypeName(s32 type);
const char *s_deviceName(u32 device);
const char *s_specialName(s32 specialfunc);
s32 s_burstCountForFlags(u32 flags);
const char *s_weaponModuleKind(const char *catalog_id, s32 mode, const weaponfunc *f);
const char *s_weaponTriggerEventKind(const char *catalog_id, s32 mode, const weaponfunc *f);
/* 0, or -1 when the file cannot be opened or its stream reports an error at close. */
s32 s_emitWeaponModeGraphFile(const char *graph_tmp_relpath, const char *catalog_id, const weaponfunc *func,
		s32 mode, const char *projectile_ref, const char *entity_ref);
/* The text's length, or -1 when it is empty or does not fit. */
s32 s_buildWeaponSharedContextJson(const char *catalog_id, char *out, s32 out_cap);
s32 s_buildWeaponSettingsJson(const char *catalog_id, char *out, s32 out_cap);
s32 s_buildWeaponVariablesJson(const char *catalog_id, char *out, s32 out_cap);

// [SECTION] manifest and one weapon (romextract_qvweapon_json.cpp, romextract_qvweapon.cpp)

/* The nested payloads the manifest's dependency records name, with their entries. */
struct qvweapon_manifest_inputs_t {
	const char *catalog_id;
	s32 weapon_id;
	const weapon *wpn;
	const aibotweaponpreference *bp;
	const qvweapon_anim_deps_t *anim;
	const qvweapon_audio_deps_t *audio;
	const qvweapon_payload_plan_t *plan; /* may be null: no nested payloads */
};

/* The whole manifest document; returns the writer's error state. */
void s_emitWeaponManifest(jw_t *w, const qvweapon_manifest_inputs_t *in);
/* "weapon.ini": its length, or -1 when it is empty or does not fit cap - 1. */
s32 s_formatWeaponIni(const char *catalog_id, bool hasHiModel, char *out, size_t cap);
s32 s_emitOneWeapon(s32 weapon_id, const weapon *wpn, const aibotweaponpreference *bp, const char *catalog_id,
		const char *out_dir, s32 force_rewrite);
/* 1 when the archive at fullpath may stay. */
s32 s_existingWeaponArchiveComplete(const char *fullpath, const weapon *wpn);

} // namespace qvweapon

#endif
