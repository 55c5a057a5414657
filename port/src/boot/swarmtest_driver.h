#ifndef QV_SWARMTEST_DRIVER_H
#define QV_SWARMTEST_DRIVER_H
/*
 * The swarm driver's slots and the game services it and its behaviour
 * hooks call, as one table so tests can run the driver over characters of
 * their own. g_SwarmServices starts out holding the real services;
 * swarmTestServicesReset puts them back.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "swarmtest.h"
#include "swarmtest_internal.h"

struct chrdata;
struct prop;
struct model;
struct gset;
typedef s16 RoomNum;

typedef struct swarm_slot_t {
	struct chrdata *chr;
	u8 counted_kill;
	u8 team_idx;
	u16 respawn_delay;
	f32 scale_factor;
	coord spawn_pos;
	RoomNum spawn_room;
} swarm_slot_t;

typedef struct SwarmServices {
	s32 (*actionPressed)(s32 player, s32 action);
	u64 (*perfCounter)(void);
	u64 (*perfFrequency)(void);
	/* The six weapons given and the first one equipped. */
	s32 (*giveWeapon)(s32 weaponnum);
	void (*equipWeapon)(s32 weaponnum);
	/* A body's model, its character and its prop made active and enabled; null on failure (logged). */
	struct chrdata *(*allocChr)(s32 body, s32 head, coord *pos, RoomNum *rooms, u8 *ailist);
	/* The placement of a candidate (spawn pool correction and floor snap, twice); 1 when placed. */
	s32 (*placeCandidate)(coord *pos, RoomNum *room);
	/* A drained character taken out of the stage: chrRemove, delist, disable, free. */
	void (*removeChr)(struct chrdata *chr);
	/* A dying character made dead. */
	void (*beginDead)(struct chrdata *chr);
	void (*botinvInit)(struct chrdata *chr, s32 maxitems);
	void *(*stageAlloc)(u32 len);
	void (*modelScale)(struct model *model, f32 factor);
	f32 (*modelRotY)(struct model *model);
	void (*setAnimation)(struct model *model, s16 anim, s32 flip, f32 frame, f32 speed, f32 blend);
	s16 (*animNum)(struct model *model);
	s32 (*gpuAvailable)(void);
	void (*gpuStep)(coord *player, struct chrdata **chrs, s32 count, s32 method, s32 player_propnum);
	void (*gpuInvalidate)(void);
	/* The behaviour hooks' characters services. */
	s32 (*wallAhead)(struct chrdata *chr, const coord *vel_hint);
	s32 (*tryLeap)(struct chrdata *chr);
	f32 (*rayCast)(const coord *from, const coord *to, const RoomNum *rooms, coord *normal);
	s32 (*applyContact)(struct chrdata *chr, const coord *pos, const RoomNum *rooms, f32 theta);
	void (*damage)(struct chrdata *chr, f32 amount, coord *dir, struct gset *gset, struct prop *attacker, s32 hitpart);
	s32 (*setPos)(struct chrdata *chr, coord *pos, RoomNum *rooms, f32 angle, s32 findground);
} SwarmServices;

extern SwarmServices g_SwarmServices;
void swarmTestServicesReset(void);

/* The slot table (SWARM_MAX_SLOTS entries). */
swarm_slot_t *swarmTestSlots(void);
/* The character's prop when it is a live character of the stage, else null. */
struct prop *swarmLivePropForChr(struct chrdata *chr);
/* The slot is below 4096 and its character is live. */
s32 swarmSlotIsLive(s32 slot, struct chrdata *chr);
/* The ladder position and the session flag. */
s32 swarmTestGetLadderIdx(void);
s32 swarmTestIsInitialized(void);
/* Every per-session and per-slot state back to load defaults (no character is touched). */
void swarmTestResetForTest(void);
/* The hooks' per-slot frames and shot counter back to load defaults. */
void swarmHooksResetForTest(void);
/* The GPU methods' seek toward the player when no GPU simulation runs. */
void gpu_fallback_seek_tick(const coord *player);

#endif
