#ifndef QV_GAME_BGUN_MEM_H
#define QV_GAME_BGUN_MEM_H
/*
 * The gun memory: one block per player holding the first-person hand, gun
 * and cartridge models of the weapon in hand, their textures and reset
 * lists, reloaded in stages over several frames when the weapon changes and
 * lent to the menu's model view and the third-person body while the guns
 * are hidden. The model sources behind file numbers (catalog handles,
 * external OBJ/glTF/GLB files and .qvmesh archives) and the casings' motion
 * sit beside it.
 */
#include "types.h"
#include "assetprovider.h"
#include "game/guntypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct player;
struct model;
struct modelnode;
struct modeldef;
struct casing;
struct sndstate;

#define BGUN_GUNMEM_BASE_SIZE 307200
/* Room after a model file before its texture pool. */
#define BGUN_MODEL_SLACK 7168
/* The first hand's scratch area after the reset lists. */
#define BGUN_SCRATCH_SIZE 3200
/* Texture words below this are still texture numbers. */
#define BGUN_TEXNUM_LIMIT 3567

enum bgunmasterload {
	BGUN_MASTERLOAD_FLUX = 0,
	BGUN_MASTERLOAD_HANDS = 1,
	BGUN_MASTERLOAD_GUN = 2,
	BGUN_MASTERLOAD_CARTS = 3,
	BGUN_MASTERLOAD_LOADED = 4,
};

enum bgungunload {
	BGUN_GUNLOAD_IDLE = 0,
	BGUN_GUNLOAD_READ = 1,
	BGUN_GUNLOAD_TEXTURES = 2,
	BGUN_GUNLOAD_DLS = 3,
	BGUN_GUNLOAD_DONE = 4,
};

extern u32 g_BgunGunMemBaseSizeDefault;

// [SECTION] gun memory (bgun_mem.cpp)

u8 *bgunGetGunMem(void);
s32 bgunGetGunMemType(void);
struct modeldef *bgunGetCartModeldef(void);
/* The room the loads may use: the block's size as bgunReset allocated it. */
u32 bgunGetGunMemSize(void);
s32 bgunChangeGunMem(s32 newowner);
void bgunFreeGunMem(void);
void bgunEnterFlux(void);
void bgunTickMasterLoad(void);
s32 bgunLoadAll(void);
void bgunTickGunLoad(void);
void bgunQueueModelLoad(struct player *player, u16 filenum, struct modeldef **target, u8 **memptr, u32 *memremaining);
s32 bgunCreateModelCmdList(struct model *model, struct modelnode *root, u64 *dest, u32 room);
void bgunExecuteModelCmdList(u64 *list);

// [SECTION] model sources (bgun_source.cpp)

asset_data_handle_t bgunNullAssetHandle(void);
asset_data_handle_t bgunResolveQueuedModelHandle(s32 filenum);
s32 bgunPathEndsWithNoCase(const char *path, const char *suffix);
s32 bgunResolveCatalogModelSourcePath(const char *sourcepath, char *out, s32 outcap);
s32 bgunQueuedLoadCanUseHandle(struct player *player);
const char *bgunQueuedModelSourcePath(struct player *player);
s32 bgunQueuedLoadUsesExternalModelSource(struct player *player);
struct modeldef *bgunQueuedLoadCatalogModelSource(struct player *player);
s32 bgunQueuedLoadPassesSourceOnlyCheck(struct player *player, const char *context);
void *bgunQueuedLoadToAddr(struct player *player, void *dst, u32 size);
s32 bgunQueuedGetInflatedSize(struct player *player);
s32 bgunQueuedGetLoadedSize(struct player *player);
void bgunFailQueuedModelLoad(struct player *player);
/* Forgets the throttled file numbers (a new process starts with none). */
void bgunResetSourceLogThrottles(void);

// [SECTION] casings and shot beam slots (casing.cpp)

#define BGUN_MAX_FIRESLOTS 20

/* A shot beam slot shared by players and characters. */
typedef struct fireslot {
	s32 endlvframe; /* -1: free */
	struct beam beam;
} fireslot;

extern fireslot g_Fireslots[BGUN_MAX_FIRESLOTS];
extern struct sndstate *g_CasingAudioHandles[2];
extern s32 var8009d0d8;
extern struct sndstate *g_BgunAudioHandles[8];

s32 bgunAllocateFireslot(void);
s32 bgunFreeFireslot(s32 slot);
void bgunFreeFireslotWrapper(s32 slot);
struct beam *bgunGetFireslotBeam(s32 slot);

void casingsReset(void);
void casingsTick(void);
void casingTick(struct casing *casing);

#ifdef __cplusplus
}
#endif

#endif
