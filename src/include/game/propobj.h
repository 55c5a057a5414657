#ifndef QV_GAME_PROPOBJ_H
#define QV_GAME_PROPOBJ_H
/*
 * Objects of the stage setup as the prop walks reach them: the per-frame
 * and per-player ticks, drawing, collision geometry, detaching and the
 * stage-wide alarm and gas. Bodies not built yet are stand-ins that change
 * nothing (prop_standins.cpp).
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] object flags (the five flag words of defaultobj; setup.h names a few set-up bits of its own)

#define OBJFLAG_WALLMOUNTED           0x00000002
#define OBJFLAG_UPSIDEDOWN            0x00000004
#define OBJFLAG_UPRIGHT               0x00000008
#define OBJFLAG_COLLIDES              0x00000100
#define OBJFLAG_ORTHOGONAL            0x00000200
#define OBJFLAG_FULLBRIGHT            0x00000400
#define OBJFLAG_NOVISIONTINT          0x00000800
#define OBJFLAG_SHADEFROMFLOOR        0x00001000
#define OBJFLAG_OWNEDBYCHR            0x00004000
#define OBJFLAG_INSIDEOBJECT          0x00008000
#define OBJFLAG_FORCEMORTAL           0x00010000
#define OBJFLAG_INVINCIBLE            0x00020000
#define OBJFLAG_COLLECTABLE           0x00040000
#define OBJFLAG_PICKUPDISABLED        0x00080000
#define OBJFLAG_UNCOLLECTABLE         0x00100000
#define OBJFLAG_BOUNCEIFSHOT          0x00200000
#define OBJFLAG_NOBOUNCEIFSHOT        0x00400000
#define OBJFLAG_NOTREUSABLE           0x00800000
#define OBJFLAG_IGNORENOWEAPONDAMAGE  0x01000000

#define OBJFLAG2_IMMUNETOANTI                0x00000001
#define OBJFLAG2_BOUNCEIFSHOTWHENDESTROYED   0x00000002
#define OBJFLAG2_INSAFE                      0x00000400
#define OBJFLAG2_PICKUPWITHOUTLOS            0x00001000
#define OBJFLAG2_REMOVEWHENDESTROYED         0x00002000
#define OBJFLAG2_IMMUNETOGUNFIRE             0x00004000
#define OBJFLAG2_NODEPTH                     0x00010000
#define OBJFLAG2_INVISIBLE                   0x00080000
#define OBJFLAG2_BULLETPROOF                 0x00100000
#define OBJFLAG2_IGNOREROOMS                 0x04000000
#define OBJFLAG2_EXPLODEWHENSHOT             0x20000000

#define OBJFLAG3_DOORSPARKS           0x00000004
#define OBJFLAG3_ROOMSBYPOS           0x00000010
#define OBJFLAG3_SOUNDINCUTSCENE      0x00000020
#define OBJFLAG3_FADINGOUT            0x00000100
#define OBJFLAG3_NOGEOMETRY           0x00000400
#define OBJFLAG3_DRAWAFTERBG          0x00040000
#define OBJFLAG3_OPAINXLUPASS         0x00080000
#define OBJFLAG3_HASBOXPART           0x00100000
#define OBJFLAG3_PERIMCYLINDER        0x02000000
#define OBJFLAG3_KEEPCOLLISIONWHENGONE 0x10000000
#define OBJFLAG3_CHEATPICKUPRANGE     0x20000000
#define OBJFLAG3_HIGHLIGHTED          0x40000000

/* hidden (run-time); REMOVE, PROJECTILE and REGENHIDDEN are in prop.h, LIFTDOOR, TAGGED and EMBEDDED in setup.h. */
#define OBJHFLAG_DEFERRED             0x00000008
#define OBJHFLAG_WHOOSH               0x00000020
#define OBJHFLAG_BOUNCED              0x00000100
#define OBJHFLAG_DOOROPENED           0x00000200
#define OBJHFLAG_ITEMPROP             0x00000400
#define OBJHFLAG_GONE                 0x00001000
#define OBJHFLAG_PADLOCKED            0x00002000
#define OBJHFLAG_ACTIVATEDBYVAREK     0x00004000
#define OBJHFLAG_RESTSONOBJECT        0x00008000
#define OBJHFLAG_DESTROYEDFALL        0x00010000
#define OBJHFLAG_LANDED               0x00020000
#define OBJHFLAG_ACTIVATEDBYCOOP      0x00040000
#define OBJHFLAG_IGNOREEXPLOSIONS     0x00080000
#define OBJHFLAG_DROPPED              0x00100000
#define OBJHFLAG_CHRPRESET            0x00200000
#define OBJHFLAG_PERIMDISABLED        0x00400000
#define OBJHFLAG_PERIMOPEN            0x00800000
#define OBJHFLAG_LINKEDSCENERY        0x01000000
/* Also the pushed objects' "mounted" bit: one name for both. */
#define OBJHFLAG_RIDDEN               0x04000000
#define OBJHFLAG_GRABBED              0x08000000
/* The player who last threw, dropped or damaged the object. */
#define OBJHFLAG_OWNERMASK            0xf0000000
#define OBJHFLAG_OWNERSHIFT           28

/* hidden2 (run-time); CANREGEN and DESTROYED are in prop.h. */
#define OBJH2FLAG_OPAWALLHITS         0x01
#define OBJH2FLAG_XLUWALLHITS         0x02
#define OBJH2FLAG_HASPERIMETER        0x08
#define OBJH2FLAG_REGENGONE           0x10
#define OBJH2FLAG_HASTOPFACE          0x20
#define OBJH2FLAG_DEFORMED            0x80

// [SECTION] operations

s32 objTick(prop *prop);
/* Returns TICKOP_NONE, TICKOP_FREE, TICKOP_RETICK or TICKOP_RELISTED. */
s32 objTickPlayer(prop *prop);
Gfx *objRender(prop *prop, Gfx *gdl, s32 xlupass);
void objGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
/* The byte range of the geometry that takes part in collision; 0 when there is none. */
s32 objUpdateGeometry(prop *prop, u8 **start, u8 **end);
void objDetach(prop *prop);
void objFreeEmbedmentOrProjectile(prop *prop);
/* Projectiles that name owner as their owner forget it. */
void projectilesUnrefOwner(prop *owner);
void objsStop(void);

/* The first object (PROPTYPE_OBJ) on the chain standing on the pad; null when none. */
prop *objFindByPadNum(s32 padnum);
/* The first object in one of the rooms whose geometry holds the point's x and z; null when none. */
prop *objFindByPos(coord *pos, RoomNum *rooms);
/* Whether a waiting object may come back now. */
s32 propCanRegen(prop *prop);
/* The one entry for damage: where it landed, the weapon (0 none) and the player who did it. */
void objDamage(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
/* objDamage unless the object is immune to gunfire. */
void objTakeGunfire(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum);
s32 objGetShotsTaken(defaultobj *obj);
s32 objGetDestroyedLevel(defaultobj *obj);
s32 objIsHealthy(struct defaultobj *obj);
s32 objIsMortal(defaultobj *obj);

// [SECTION] object records, initialisation and freeing (propobj.cpp)

struct modeldef;
struct modelrodata_bbox;
struct modelrodata_type19;
struct skeleton;
struct model;
struct modelnode;
struct modelrenderdata;

/* Model parts with fixed meanings for objects. */
#define OBJPART_VEHICLEBASE 100 /* footprint: a vehicle's base outline */
#define OBJPART_FLOOR       101 /* footprint: a floor surface on the object */
#define OBJPART_WALL        102 /* footprint: a wall surface on the object */
#define OBJPART_TOGGLEFIRST 201
#define OBJPART_TOGGLELAST  220

/* The geometry entry sizes of the packed list. */
#define OBJGEO_TILESIZE 64
#define OBJGEO_CYLSIZE  24
#define OBJGEO_BLOCKSIZE 76

/* Loose-object radius for world tests, and the ground clearance of a placed object. */
#define OBJ_RADIUS_KEY     20.0f
#define OBJ_RADIUS_DEFAULT 10.0f

/* Collision-type bits the queries and propIsOfCdType take (lib/collision.h names the same bits CDTYPE_). */
#define CDBIT_OBJECTS        0x0001
#define CDBIT_DOORS          0x0002
#define CDBIT_PLAYERS        0x0004
#define CDBIT_CHARACTERS     0x0008
#define CDBIT_SPECIALOBJECTS 0x0010
#define CDBIT_BACKGROUND     0x0020
#define CDBIT_DOORSCLOSED    0x1000
#define CDBIT_DOORSOPEN      0x2000
#define CDBIT_DOORSMOVING    0x4000
#define CDBIT_DOORSFLAGGED   0x8000

/* Whether the type is created by the setup loader, freed by objsStop, pausable (the type table). */
s32 objTypeIsCreatedBySetup(s32 type);
s32 objTypeIsFreedAtStop(s32 type);
s32 objTypeIsPausable(s32 type);

/* Makes an object live: allocates what is null (prop, model), sizes and lays out the geometry
 * list. Null (object left uninstantiated) on failure. */
prop *objInit(defaultobj *obj, struct modeldef *modeldef, prop *prop, struct model *model);
prop *objInitWithModelDef(defaultobj *obj, struct modeldef *modeldef);
prop *objInitWithAutoModel(defaultobj *obj);
void objInitToggleNodes(defaultobj *obj);
void objInitMatrices(prop *prop);
void objFree(defaultobj *obj, s32 freeprop, s32 canregen);
void objFreePermanently(defaultobj *obj, s32 freeprop);
/* The tick of an object held by a character or another object. */
void func0f0706f8(prop *prop, s32 fulltick);
/* The tick of an object hanging on another prop: stuck in a node of that prop's model, it is placed there. */
void func0f07079c(prop *prop, s32 fulltick);
/* 1 for the loose-item types (keys, ammo crates, weapons, hats, multi-ammo crates, shields, escalator steps). */
s32 func0f085194(defaultobj *obj);
/* Collision-type mask answer for objects, doors and weapons. */
s32 objIsOfCdType(prop *prop, u32 types);
u32 propDoorGetCdTypes(prop *prop);

/* Skeletons objects and doors compare against: named entries of the installed skeleton table
 * (modeldefSetSkeletons) by their ids; null when the table lacks the id. The ids are the project's
 * own placeholder values (copied from nothing, inside the built-in table's 0..79) until the import
 * supplies the real table; tests install their own. */
#define OBJSKEL_HOVERBIKE    0x40
#define OBJSKEL_BASIC        0x41
#define OBJSKEL_DOROZUFO     0x42
#define OBJSKEL_DROPSHIP     0x43
#define OBJSKEL_11           0x44
#define OBJSKEL_13           0x45
#define OBJSKEL_TERMINAL     0x46
#define OBJSKEL_CIHUB        0x47
#define OBJSKEL_WINDOWEDDOOR 0x48
struct skeleton *objFindSkeleton(s32 id);
/* Whether the model definition uses the skeleton of that id. */
s32 objModeldefHasSkeleton(const struct modeldef *def, s32 id);

// [SECTION] geometry and placement (propobj_geo.cpp)

f32 objGetLocalXMin(struct modelrodata_bbox *bbox);
f32 objGetLocalXMax(struct modelrodata_bbox *bbox);
f32 objGetLocalYMin(struct modelrodata_bbox *bbox);
f32 objGetLocalYMax(struct modelrodata_bbox *bbox);
f32 objGetLocalZMin(struct modelrodata_bbox *bbox);
f32 objGetLocalZMax(struct modelrodata_bbox *bbox);
f32 objGetRotatedLocalMin(struct modelrodata_bbox *bbox, f32 a, f32 b, f32 c);
f32 objGetRotatedLocalMax(struct modelrodata_bbox *bbox, f32 a, f32 b, f32 c);
f32 objGetRotatedLocalXMinByMtx4(struct modelrodata_bbox *bbox, Mtxf *mtx);
f32 objGetRotatedLocalXMaxByMtx4(struct modelrodata_bbox *bbox, Mtxf *mtx);
f32 objGetRotatedLocalYMinByMtx4(struct modelrodata_bbox *bbox, Mtxf *mtx);
f32 objGetRotatedLocalYMaxByMtx4(struct modelrodata_bbox *bbox, Mtxf *mtx);
f32 objGetRotatedLocalZMinByMtx4(struct modelrodata_bbox *bbox, Mtxf *mtx);
f32 objGetRotatedLocalZMaxByMtx4(struct modelrodata_bbox *bbox, Mtxf *mtx);
f32 objGetRotatedLocalXMinByMtx3(struct modelrodata_bbox *bbox, f32 mtx[3][3]);
f32 objGetRotatedLocalXMaxByMtx3(struct modelrodata_bbox *bbox, f32 mtx[3][3]);
f32 objGetRotatedLocalYMinByMtx3(struct modelrodata_bbox *bbox, f32 mtx[3][3]);
f32 objGetRotatedLocalYMaxByMtx3(struct modelrodata_bbox *bbox, f32 mtx[3][3]);
f32 objGetRotatedLocalZMinByMtx3(struct modelrodata_bbox *bbox, f32 mtx[3][3]);
f32 objGetRotatedLocalZMaxByMtx3(struct modelrodata_bbox *bbox, f32 mtx[3][3]);

struct modelnode *modeldefFindBboxNode(struct modeldef *def);
struct modelrodata_bbox *modeldefFindBboxRodata(struct modeldef *def);
struct modelnode *modelFindBboxNode(struct model *model);
struct modelrodata_bbox *modelFindBboxRodata(struct model *model);
struct modelnode *objFindBboxNode(defaultobj *obj);
struct modelrodata_bbox *objFindBboxRodata(defaultobj *obj);
/* The footprint of a part, or null when the part is missing, not a footprint, or its vertex
 * count lies outside 0..4 (warned). */
struct modelrodata_type19 *modelGetType19PartRodata(struct modeldef *def, s32 partnum);
s32 objModelMatrixIndexIsValid(struct model *model, s32 index);
/* Over the model's bounding-box nodes in camera space (its matrices as last computed): the union z
 * range of those whose x and y ranges meet the window centre +- halfsize (0 when none), and the
 * union range along one axis (0 x, 1 y, 2 z). */
s32 func0f0679ac(struct model *model, f32 *max, f32 *min, f32 centre[2], f32 halfsize[2]);
void func0f067bc4(struct model *model, f32 *max, f32 *min, s32 axis);
/* fn(box, its matrix, ctx) for each bounding-box node of the model that has a matrix. */
void objEachBboxNode(struct model *model, void (*fn)(struct modelrodata_bbox *box, Mtxf *mtx, void *ctx), void *ctx);

/* Screen extent, from the model's matrices as last computed: the camera-space x and y range over its
 * bounding boxes; the screen corners of a camera-space box given by its centre and x and y ranges (the
 * view's field of view, the eyespy's while the player looks through it); the union screen box of the
 * boxes in front of the camera (1 when there is one; 0 for a model without definition). */
void func0f067d88(struct model *model, f32 *xmax, f32 *xmin, f32 *ymax, f32 *ymin);
void func0f06803c(const coord *pos, const f32 xrange[2], const f32 yrange[2], f32 topleft[2], f32 bottomright[2]);
s32 modelGetScreenCoords2(struct model *model, f32 *x2, f32 *x1, f32 *y2, f32 *y1);
s32 modelGetScreenCoords(struct model *model, f32 *x2, f32 *x1, f32 *y2, f32 *y1);

/* The outline of the box under mtx, in x/z, into block->vertices; returns its vertex count (<= 8). */
s32 objCalculateGeoBlockVertices(f32 xmin, f32 xmax, f32 ymin, f32 ymax, f32 zmin, f32 zmax, Mtxf *mtx,
	struct geoblock *block);
void objCalculateGeoBlockFromBboxAndMtx(struct modelrodata_bbox *bbox, Mtxf *mtx, struct geoblock *block);
void objCalculateGeoBlockFromNode19Data(struct modelrodata_type19 *rodata, struct modelrodata_bbox *bbox, Mtxf *mtx,
	struct geoblock *block);
/* The perimeter for a position and rotation, into entry. */
void func0f069850(defaultobj *obj, coord *pos, f32 realrot[3][3], void *entry);
void func0f070a1c(struct modelrodata_bbox *bbox, f32 realrot[3][3], coord *pos, coord out[4]);
void func0f070bd0(struct modelrodata_type19 *rodata, f32 realrot[3][3], coord *pos, coord out[4]);
void func0f070ca0(defaultobj *obj, struct geotilef *tile, u16 flags, struct modelrodata_bbox *bbox,
	struct modelrodata_type19 *rodata);
void objBuildTopFaceTile(defaultobj *obj, struct geotilef *tile, u16 flags, struct modelrodata_bbox *bbox);
void func0f069b4c(defaultobj *obj);
void func0f069c1c(defaultobj *obj);
void objSetPerimEnabled(prop *prop, s32 enable);
f32 objGetRadius(defaultobj *obj);
f32 func0f06a620(defaultobj *obj);

/* Volume tests. */
s32 func0f0675c8(coord *pos, f32 r, struct modelrodata_bbox *bbox, Mtxf *mtx);
s32 func0f0677ac(coord *point, coord *halfsizes, coord *centre, coord *normal, coord *up, coord *look, f32 xmin,
	f32 xmax, f32 ymin, f32 ymax, f32 zmin, f32 zmax);
s32 func0f0678f8(coord *point, coord *halfsizes, s32 padnum);
s32 func0f06797c(coord *point, f32 r, s32 padnum);

/* Moving and placing. */
void func0f06a580(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms);
void func0f069c70(defaultobj *obj, s32 refreshgeo, s32 refreshrooms);
void func0f06a730(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *centre);
void func0f06ab60(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *centre);

// [SECTION] drawing and shading (propobj_render.cpp)

f32 propCalculateShadeColour(prop *prop, u8 *nextcol, u16 floorcol);
void propCalculateShadeInfo(prop *prop, u8 *nextcol, u16 floorcol);
void propShadeDesaturate(s32 rgb[3]);
s32 func0f068fc8(prop *prop, s32 kind);
s32 door0f068c04(prop *prop, s32 *settled, s32 *flash);
s32 objGetAverageBrightnessInRooms(RoomNum *rooms, s32 brightnesstype);
void colourTween(u8 *col, u8 *nextcol);
void objMergeColourFracs(u8 *colour, s32 shademode, f32 *fracs);
/* The eraser view (vision mode 1): 0 when the prop lies beyond the eraser's reach, else 1 with its alpha (128,
 * fading over the last 150 units) and its fraction of the reach (at most 1), which propEraserColour turns into the
 * player's eraser colours. */
s32 propEraserAlpha(const prop *prop, const struct player *pl, s32 *alpha, f32 *frac);
void propEraserColour(u8 *colour, const struct player *pl, f32 frac);
s32 func0f08e5a8(RoomNum *rooms, s32 box[4]);
void objSetModelPartVisible(defaultobj *obj, s32 partnum, s32 visible);
s32 modelIsNodeNotTvscreen(struct modeldef *def, struct modelnode *node);
Gfx *func0f091e04(Gfx *gdl, s32 arg);
void objRenderProp(prop *prop, struct modelrenderdata *renderdata, s32 xlupass);
/* A radial shadow on the floor under the object (hover vehicles and a few models). */
Gfx *objRenderShadow(defaultobj *obj, Gfx *gdl);
extern u8 var8009caed;
extern u8 var8009caee;

// [SECTION] visibility and fading (propobj_tick.cpp)

s32 posIsInDrawDistance(coord *pos);
f32 objCalculateFadeDistOpacityFrac(prop *prop, f32 modelscale);
s32 posIsInObjFadeDistance(coord *pos, f32 modelscale);
s32 func0f08e8ac(prop *prop, coord *pos, f32 modelscale, s32 checkfade);

// [SECTION] alarm and gas

void alarmTick(void);
void alarmDeactivate(void);
void gasStopAudio(void);

#ifdef __cplusplus
}
#endif

#endif
