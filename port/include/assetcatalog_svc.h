#ifndef QV_ASSETCATALOG_SVC_H
#define QV_ASSETCATALOG_SVC_H
/*
 * What the catalog's queries and load lifecycle call of subsystems that are
 * not built yet: the session catalog, unlocks and the solo save's best
 * times, the multiplayer body and head tables, the stage table, the body and
 * head managers, the language manifest and text banks, the tables base
 * registration reads (tracks, scenarios, bot profiles, the sound mapping,
 * model states, cartridge models, the weapon manager), the mod asset
 * compiler and the game's model loader. The least forms
 * live in port/src/catalog/assetcatalog_svc_standins.cpp (marked STANDIN, linked
 * weak so a test program can put its own in their place); whoever builds a
 * real service defines it in its own module, declares it in its own public
 * header, and deletes the stand-in and its line here.
 */
#include "types.h"
#include "assetcatalog.h"
/* The graph runtimes the catalog registers into and clears (weak null forms in the core). */
#include "weapon_graph_registry.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;
struct colmesh;
struct animtableentry;

// [SECTION] networking: the session catalog

typedef struct session_catalog_entry_t {
	u16 wire_id;
	u8 asset_type;
	char catalog_id[64];
	u32 net_hash;
} session_catalog_entry_t;

/* The local entry recorded for a wire id (1..4096), or null. */
const asset_entry *sessionCatalogLocalResolve(u16 wireId);
/* The session catalog's row for a wire id, or null. */
const session_catalog_entry_t *sessionCatalogLookupEntry(u16 wireId);
/* The wire id listing a catalog id, 0 when none. */
u16 sessionCatalogLookupWireId(const char *catalogId);

// [SECTION] front end: unlocks, the solo save's best times, the solo stages

s32 challengeIsFeatureUnlocked(s32 feature);
/* Best time of a solo stage (0..20) on a difficulty (0..2), 0 when not completed. */
u16 gamefileGetBestTime(s32 stage, s32 difficulty);

/* A solo stage row; the names are language text ids (the lists show name1 then name2). */
typedef struct solostage {
	u32 stagenum;
	u16 name1;
	u16 name2;
	u16 name3;
	const char *catalog_id; /* the stage's catalog string id, may be null or empty */
} solostage;
#define NUM_SOLOSTAGES 21
extern solostage g_SoloStages[NUM_SOLOSTAGES];

// [SECTION] multiplayer: selectable bodies and heads

typedef struct mpbody {
	s16 bodynum;
	s16 name;
	s16 headnum;
	u8 requirefeature;
} mpbody;

typedef struct mphead {
	s16 headnum;
	u8 requirefeature;
} mphead;

#define NUM_MPBODIES 63
#define NUM_MPHEADS 76
extern mpbody g_MpBodies[NUM_MPBODIES];
extern mphead g_MpHeads[NUM_MPHEADS];

// [SECTION] stage lifecycle: the stage table and the model loader

#include "game/stagetable.h" /* stagetableentry, g_Stages, g_NumStages */

/* A model definition built from a handle (ROM file number for console data), or null. */
struct modeldef *modeldefLoadToNewFromHandle(asset_data_handle_t h, s32 filenum);

// [SECTION] catalog managers: body and head records

typedef struct body_data_t {
	s16 bodynum;
	char catalog_id[64];
	u8 ismale;
	u8 unk00_01;
	u8 canvaryheight;
	u8 type;
	u16 height;
	u16 filenum;
	f32 scale;
	f32 animscale;
	u16 handfilenum;
	struct modeldef *modeldef;
} body_data_t;

typedef struct head_data_t {
	s16 headnum;
	char catalog_id[64];
	u8 ismale;
	u8 unk00_01;
	u8 type;
	u16 height;
	u16 filenum;
	f32 scale;
	f32 animscale;
	struct modeldef *modeldef;
} head_data_t;

body_data_t *catalogManagerGetBodyByIndex(s32 bodynum);
head_data_t *catalogManagerGetHeadByIndex(s32 headnum);
struct modeldef *catalogGetBodyModeldef(s32 bodynum);
struct modeldef *catalogGetHeadModeldef(s32 headnum);
void catalogResetBodyModeldef(s32 bodynum);
void catalogResetHeadModeldef(s32 headnum);
void catalogResetAllModeldefs(void);
s32 catalogHealthShouldFatal(s32 failure, s32 enforce);

// [SECTION] the language manifest and text banks

/* ROM file number of each text bank's English file (69 banks). */
#define NUM_LANGBANKS 69
extern u16 g_LangFiles[NUM_LANGBANKS];
/* The ROM file number of a text bank in the current language; 0 when unknown. */
s32 langGetFileId(s32 bank);
/* The text module's table of each bank (null when not loaded); the language manifest installs tables here. */
extern u8 *g_LangBanks[NUM_LANGBANKS];
/* 1 when the bank is 0..68 and its table is present. */
s32 langIsBankLoaded(s32 bank);

// [SECTION] tables base registration reads: multiplayer, audio, models, weapons

typedef struct mptrack {
	u8 musicnum;
	u16 duration; /* seconds */
	s16 name;     /* language text id */
	s16 unlockstage; /* solo stage whose completion unlocks the track, negative for always */
} mptrack;
typedef struct mpscenariooverview {
	s32 name;      /* language text id */
	s32 shortname; /* language text id */
	u8 requirefeature;
	u8 teamonly;
} mpscenariooverview;
typedef struct botprofile {
	u8 type;
	u8 difficulty;
	s16 name; /* language text id */
	s16 body; /* multiplayer body index */
	u8 requirefeature;
} botprofile;
#define NUM_MPTRACKS 43
#define NUM_MPSCENARIOOVERVIEWS 6
#define NUM_BOTPROFILES 18
extern mptrack g_MpTracks[NUM_MPTRACKS];
extern mpscenariooverview g_MpScenarioOverviews[NUM_MPSCENARIOOVERVIEWS];
extern botprofile g_BotProfiles[NUM_BOTPROFILES];

/* The sound configuration mapping: which playback configuration each sound reference uses. */
typedef struct audiohaldomapping {
	s16 soundnum;
	u16 audioconfig_index;
} audiohaldomapping;
extern audiohaldomapping *g_AudioHaldoMappings;
extern s32 g_NumAudioHaldoMappings;

typedef struct modelstate {
	struct modeldef *modeldef;
	u16 fileid; /* ROM file number of the model, 0 for none */
	u16 scale;
} modelstate;
#define NUM_MODELSTATES 473
extern modelstate g_ModelStates[NUM_MODELSTATES];

/* ROM file numbers of the ejected-cartridge models: rifle, rifle_alt, blue, shell. */
extern u16 g_CartFileNums[4];

/* The weapon manager: weapon records by weapon id (0..count-1), null for none. */
struct weapon;
s32 catalogManagerWeaponCount(void);
struct weapon *catalogManagerGetWeaponByIndex(s32 weaponId);

// [SECTION] mods: the asset compiler and mod music

typedef struct modasset_compiled_result {
	s32 ready;                  /* 1 once a compile or cache hit filled it */
	char descriptor_path[1024]; /* the cache descriptor, with its "$S"/"$B" prefix */
	char normalized_path[1024]; /* the normalised JSON, empty when none */
	char source_sha256[65];
	u32 source_size;
	s32 vertex_count;   /* 0 on a cache hit */
	s32 triangle_count; /* 0 on a cache hit */
	char validation[128];
} modasset_compiled_result;

s32 modAssetCompilerIsExternalSource(const char *path);
s32 modAssetCompilerIsAnimationSource(const char *path);
s32 modAssetCompilerCompileReadable(const asset_entry *entry, const char *kind, const char *sourcePath,
		modasset_compiled_result *out);
s32 modAssetCompilerBuildModeldef(const asset_entry *entry, const char *sourcePath, struct modeldef **out);
void modAssetCompilerFreeModeldef(struct modeldef *def);
s32 modAssetCompilerBuildColmesh(const char *sourcePath, struct colmesh *out);
s32 modAssetCompilerBuildAnimationClip(const asset_entry *entry, const char *sourcePath, struct animtableentry *outRow,
		void **outData, u32 *outSize);
void modAssetCompilerFreeAnimationClip(void *data);
const char *modSequenceVirtualTrackId(s32 track);

#ifdef __cplusplus
}
#endif

#endif
