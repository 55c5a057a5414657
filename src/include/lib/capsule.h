#ifndef QV_LIB_CAPSULE_H
#define QV_LIB_CAPSULE_H
/*
 * Capsule sweeps and vertical probes: an upright capsule (a radius and a
 * vertical extent around a position) swept along a move, tested in two
 * stages: sixteen samples of the move against the room collision geometry
 * and props, then fifteen rays from points of the capsule against the
 * triangle-mesh world and the props' meshes. The same rays give floor and
 * ceiling heights under and above a capsule.
 *
 * Hit types by the surface normal turned against the ray: normal.y of 0.35
 * or more a floor, -0.35 or less a ceiling, else a wall; a prop mesh is a
 * prop. A hit mask accepts type t when its bit t is set.
 *
 * Floor searches give MESH_NOFLOOR (lib/mesh.h) when there is no floor,
 * ceiling searches CAPSULE_NOCEILING when there is no ceiling; the vertical
 * mesh probes give MESH_NOFLOOR for no hit in either direction. These are
 * only ever the "nothing found" answers: internally every search keeps
 * whether it found something, never comparing against them as heights.
 *
 * Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/mesh.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;

#define CAPSULE_HIT_NONE    0
#define CAPSULE_HIT_FLOOR   1
#define CAPSULE_HIT_CEILING 2
#define CAPSULE_HIT_WALL    3
#define CAPSULE_HIT_PROP    4

#define CAPSULE_HITMASK_ALL          0x0e /* floor, ceiling and wall */
#define CAPSULE_HITMASK_FLOOR        0x02
#define CAPSULE_HITMASK_CEILING_WALL 0x0c

#define CAPSULE_NOCEILING 99999.0f

typedef struct capsulecast {
	/* request */
	coord start;
	f32 radius;
	f32 ymin_offset; /* bottom relative to start.y (negative below) */
	f32 ymax_offset; /* top relative to start.y */
	coord move;
	RoomNum rooms[8]; /* rooms at start, -1 terminated */
	u32 cdtypes;
	prop *selfprop; /* excluded from the tests; may be null */

	/* result */
	s32 hittype;        /* CAPSULE_HIT_* */
	f32 hitfrac;        /* free fraction of the move, 1.0 when clear */
	coord hitpos;
	coord hitnormal;    /* turned against the move */
	prop *hitprop;
	u16 hitgeoflags;    /* of the room geometry hit, 0 for mesh hits */
	u8 hitfromrendered; /* 1 when the result came from the meshes */
} capsulecast;

f32 capsuleSweep(capsulecast *cast);
f32 capsuleMeshSweepSamples(capsulecast *cast, u32 hitmask, coord *out_normal, s32 *out_type, prop **out_prop);
f32 capsuleMeshRayCast(const coord *from, const coord *to, const RoomNum *rooms, prop *selfprop, coord *out_normal,
		prop **out_prop);
f32 capsuleStage2RayCast(const coord *from, const coord *to, const RoomNum *rooms, coord *out_normal);

f32 capsuleFindFloorForProp(prop *selfprop, const coord *pos, f32 radius, f32 ymin_off, f32 ymax_off,
		const RoomNum *rooms, u32 cdtypes, prop **out_prop, u16 *out_flags);
f32 capsuleFindCeilingForProp(prop *selfprop, const coord *pos, f32 radius, f32 ymin_off, f32 ymax_off,
		const RoomNum *rooms, u32 cdtypes, prop **out_prop);
f32 capsuleFindRenderedFloor(prop *selfprop, const coord *pos, f32 radius, f32 ymin_off, const RoomNum *rooms,
		f32 maxdepth, coord *out_normal);
f32 capsuleFindRenderedCeiling(prop *selfprop, const coord *pos, f32 radius, f32 ymax_off, const RoomNum *rooms,
		f32 maxheight, coord *out_normal);
f32 capsuleFindMeshVertical(prop *selfprop, const coord *pos, f32 radius, f32 yoff, const RoomNum *rooms,
		f32 distance, f32 direction, u32 hitmask, coord *out_normal);

void capsuleFindRoomsForPos(prop *selfprop, const coord *start, const RoomNum *startrooms, const coord *pos,
		RoomNum *outrooms);
s32 capsuleClassifyStage1Hit(const capsulecast *cast, prop *obstacle, u32 geoflags);
void capsuleApplyMeshHit(capsulecast *cast, f32 frac, const coord *normal, s32 hittype, prop *hitprop);
void capsuleNormalFromMove(const coord *move, coord *normal);
void capsuleOrientNormalAgainstMove(coord *normal, const coord *move);
void capsuleSetSelfPerim(prop *selfprop, s32 enable);
prop *capsuleCurrentPlayerProp(void);

#ifdef __cplusplus
}
#endif

#endif
