#ifndef QV_LIB_MODEL_H
#define QV_LIB_MODEL_H
/*
 * Models: shared definitions (modeldef) holding a tree of typed nodes, and
 * instances (model) carrying their own matrices, per-node data (rw data),
 * scale, attachment and animation.
 *
 * A definition is loaded from a model file: one block whose first record is
 * the modeldef and whose pointer fields hold 0x05000000 plus the offset of
 * their target. modelPromoteOffsetsToPointers checks the whole block against
 * its length and turns the stored offsets into pointers in place; a model
 * with any out-of-block or misaligned pointer, an overrunning record or
 * array, a matrix index outside its matrices, or a node graph that is not a
 * tree is rejected whole and left as stored.
 *
 * Walks are preorder: a node's child first, else the next sibling of the
 * node or of its nearest ancestor that has one. Switch nodes (distance,
 * toggle, reorder, head spot) rewrite their child link from the walked
 * instance's rw data as the walk passes, so the shared tree follows the
 * instance being walked.
 *
 * Matrices (Mtxf, row vectors, row 3 the translation): a node's local matrix
 * L placed under its parent matrix P is L x P. Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/anim.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct textureconfig;
struct chrdata;
struct defaultobj;

#define MODEL_VMA         0x05000000u
#define MODEL_VTX_SIZE    12
#define MODEL_TEXCONFIG_SIZE 16
#define MODEL_MAX_NODES   4096

/* [SECTION] node kinds */
#define MODELNODETYPE_CHRINFO      0x01
#define MODELNODETYPE_POSITION     0x02
#define MODELNODETYPE_GUNDL        0x04
#define MODELNODETYPE_DISTANCE     0x08
#define MODELNODETYPE_REORDER      0x09
#define MODELNODETYPE_BBOX         0x0a
#define MODELNODETYPE_0B           0x0b
#define MODELNODETYPE_CHRGUNFIRE   0x0c
#define MODELNODETYPE_0D           0x0d
#define MODELNODETYPE_11           0x11
#define MODELNODETYPE_TOGGLE       0x12
#define MODELNODETYPE_POSITIONHELD 0x15
#define MODELNODETYPE_STARGUNFIRE  0x16
#define MODELNODETYPE_HEADSPOT     0x17
#define MODELNODETYPE_DL           0x18
#define MODELNODETYPE_19           0x19

#define MODELNODEFLAG_HALFROT 0x100
#define MODELNODEFLAG_HALFYAW 0x200

/*
 * [SECTION] read-only node records (stored layout, 64-bit pointers)
 *
 * Model files align nodes, part tables and most records to only 4 bytes,
 * so records holding pointers are packed to 4-byte alignment with their
 * padding spelled out; the part table's pointers are read with
 * modelGetPartNode.
 */
#define MODEL_PACKED __attribute__((packed, aligned(4)))
typedef struct modelrodata_chrinfo {
	u16 animpart;
	s16 mtxindex;
	f32 unk04;
	u16 rwdataindex;
} modelrodata_chrinfo;

typedef struct modelrodata_position {
	coord pos;
	u16 part;
	s16 mtxindexes[3];
	f32 drawdist;
} modelrodata_position;

typedef struct MODEL_PACKED modelrodata_gundl {
	Gfx *opagdl;
	Gfx *xlugdl;
	void *baseaddr;
	Vtx *vertices;
	s16 numvertices;
	s16 unk12;
	u8 pad24[4];
} modelrodata_gundl;

typedef struct MODEL_PACKED modelrodata_distance {
	f32 near;
	f32 far;
	struct modelnode *target;
	u16 rwdataindex;
	u8 pad12[6];
} modelrodata_distance;

typedef struct MODEL_PACKED modelrodata_reorder {
	f32 unk00;
	f32 unk04;
	f32 unk08;
	f32 unk0c[3];
	struct modelnode *unk18;
	struct modelnode *unk1c;
	s16 side;
	u16 rwdataindex;
	u8 pad2c[4];
} modelrodata_reorder;

typedef struct modelrodata_bbox {
	s32 hitpart;
	f32 xmin;
	f32 xmax;
	f32 ymin;
	f32 ymax;
	f32 zmin;
	f32 zmax;
} modelrodata_bbox;

typedef struct MODEL_PACKED modelrodata_type0b {
	u32 unk00[15];
	u8 pad3c[4];
	void *unk3c;
	u32 unk40;
	u16 rwdataindex;
	u8 pad4e[2];
	void *baseaddr;
} modelrodata_type0b;

typedef struct MODEL_PACKED modelrodata_chrgunfire {
	coord pos;
	coord dim;
	struct textureconfig *texture;
	f32 unk1c;
	u16 rwdataindex;
	u8 pad26[2];
	void *baseaddr;
} modelrodata_chrgunfire;

typedef struct MODEL_PACKED modelrodata_type0d {
	u32 unk00;
	u32 unk04;
	u32 unk08;
	u32 unk0c;
	void *unk10;
	void *unk14;
	u32 unk18;
	u8 pad24[4];
	void *baseaddr;
} modelrodata_type0d;

typedef struct MODEL_PACKED modelrodata_type11 {
	u32 unk00[5];
	u8 pad14[4];
	void *unk14;
} modelrodata_type11;

typedef struct MODEL_PACKED modelrodata_toggle {
	struct modelnode *target;
	u16 rwdataindex;
	u8 pad0a[6];
} modelrodata_toggle;

typedef struct modelrodata_positionheld {
	coord pos;
	s16 mtxindex;
} modelrodata_positionheld;

typedef struct MODEL_PACKED modelrodata_stargunfire {
	s32 unk00;
	u8 pad04[4];
	Vtx *vertices;
	Gfx *gdl;
	void *baseaddr;
} modelrodata_stargunfire;

typedef struct modelrodata_headspot {
	u16 rwdataindex;
} modelrodata_headspot;

typedef struct MODEL_PACKED modelrodata_dl {
	Gfx *opagdl;
	Gfx *xlugdl;
	void *colours;
	Vtx *vertices;
	s16 numvertices;
	s16 mcount;
	u16 rwdataindex;
	u16 numcolours;
} modelrodata_dl;

typedef struct modelrodata_type19 {
	s32 numvertices;
	f32 vertices[4][3];
} modelrodata_type19;

typedef union modelrodata {
	modelrodata_chrinfo chrinfo;
	modelrodata_position position;
	modelrodata_gundl gundl;
	modelrodata_distance distance;
	modelrodata_reorder reorder;
	modelrodata_bbox bbox;
	modelrodata_type0b type0b;
	modelrodata_chrgunfire chrgunfire;
	modelrodata_type0d type0d;
	modelrodata_type11 type11;
	modelrodata_toggle toggle;
	modelrodata_positionheld positionheld;
	modelrodata_stargunfire stargunfire;
	modelrodata_headspot headspot;
	modelrodata_dl dl;
	modelrodata_type19 type19;
} modelrodata;

/* [SECTION] tree, definition, instance */
typedef struct MODEL_PACKED modelnode {
	u16 type;
	u8 pad02[6];
	modelrodata *rodata;
	struct modelnode *parent;
	struct modelnode *next;
	struct modelnode *prev;
	struct modelnode *child;
} modelnode;

typedef struct modeldef {
	modelnode *rootnode;
	skeleton *skel;
	modelnode **parts; /* numparts pointers, then numparts s16 part numbers (sorted) */
	s16 numparts;
	s16 nummatrices;
	f32 scale;
	s16 rwdatalen;
	s16 numtexconfigs;
	u32 blocklen; /* the block's length, set by promotion (stored files leave these bytes unused) */
	struct textureconfig *texconfigs;
} modeldef;

struct model;

typedef struct anim {
	s16 animnum;
	s16 animnum2;
	u8 frameslot1;
	u8 frameslot2;
	u8 frameslot3;
	u8 frameslot4;
	s8 flip;
	s8 flip2;
	s8 looping;
	s8 average;
	f32 frame;
	f32 frac;
	s16 framea;
	s16 frameb;
	f32 endframe;
	f32 speed;
	f32 newspeed;
	f32 oldspeed;
	f32 timespeed;
	f32 elapsespeed;
	f32 frame2;
	f32 frac2;
	s16 frame2a;
	s16 frame2b;
	f32 endframe2;
	f32 speed2;
	f32 newspeed2;
	f32 oldspeed2;
	f32 timespeed2;
	f32 elapsespeed2;
	f32 fracmerge;
	f32 timemerge;
	f32 elapsemerge;
	f32 loopframe;
	f32 loopmerge;
	void (*flipfunc)(void);
	u32 unk6c;
	/* Root motion: (model, old root position, proposed new position, ground height); 0 keeps the old. */
	s32 (*unk70)(struct model *model, coord *oldpos, coord *newpos, f32 *ground);
	f32 playspeed;
	f32 newplay;
	f32 oldplay;
	f32 timeplay;
	f32 elapseplay;
	f32 animscale;
} anim;

typedef struct model {
	u8 unk00;  /* bit 0: the definition has a head spot */
	u8 unk01;
	s16 rwdatalen;
	union {
		struct chrdata *chr;
		struct defaultobj *obj;
	};
	modeldef *definition;
	Mtxf *matrices;
	u32 *rwdatas;
	f32 scale;
	struct model *attachedtomodel;
	modelnode *attachedtonode;
	anim *anim;
} model;

/* [SECTION] per-instance node data (rw data), in 32-bit words from the node's rwdataindex */
typedef struct modelrwdata_chrinfo {
	s8 unk00;
	s8 unk01;
	s8 unk02;
	f32 ground;
	coord pos;
	f32 yrot;
	f32 unk18;
	f32 unk1c;
	f32 unk20;
	coord unk24;
	f32 unk30;
	coord unk34;
	coord unk40;
	coord unk4c;
	f32 unk58;
	f32 unk5c;
} modelrwdata_chrinfo;

typedef struct modelrwdata_distance {
	s32 visible;
} modelrwdata_distance;

typedef struct modelrwdata_toggle {
	s32 visible;
} modelrwdata_toggle;

typedef struct modelrwdata_reorder {
	s32 reverse;
} modelrwdata_reorder;

typedef struct modelrwdata_0b {
	u16 unk00;
	u16 unk04;
} modelrwdata_0b;

typedef struct modelrwdata_chrgunfire {
	s16 visible;
	u16 unk02;
} modelrwdata_chrgunfire;

/*
 * Records with pointers: indexes are counted in 32-bit words, so they may
 * start on any 4-byte boundary (packed to that alignment).
 */
typedef struct __attribute__((packed, aligned(4))) modelrwdata_headspot {
	modeldef *headmodeldef;
	u32 *rwdatas;
} modelrwdata_headspot;

typedef struct __attribute__((packed, aligned(4))) modelrwdata_dl {
	Vtx *vertices;
	Gfx *gdl;
	u32 *colours;
} modelrwdata_dl;

#define MODEL_RWWORDS_CHRINFO  24
#define MODEL_RWWORDS_HEADSPOT 4
#define MODEL_RWWORDS_DL       6

/* The per-draw context of the matrix walk and of drawing. */
typedef struct modelrenderdata {
	Mtxf *unk00;         /* matrix the root-level nodes are placed under, or null */
	s32 zbufferenabled;
	u32 flags;           /* 0x01 opaque pass, 0x02 translucent pass */
	Gfx *gdl;
	Mtxf *unk10;         /* next free matrix of the frame's matrix buffer */
	u32 unk14;
	u32 unk18;
	u32 unk1c;
	u32 unk20;
	u32 unk24;
	u32 unk28;
	u32 unk2c;
	s32 unk30;
	u32 envcolour;
	u32 fogcolour;
	u32 cullmode;
} modelrenderdata;

/* [SECTION] definitions, instances and the node tree */
s32 modelPromoteOffsetsToPointers(modeldef *modeldef, u32 vma, uintptr_t fileramaddr, u32 len);
void modelPromoteNodeOffsetsToPointers(modelnode *node, u32 vma, uintptr_t fileramaddr);
/* Bytes from p to the end of the block the definition was promoted in (its
 * display lists end inside it); 0 when p lies outside it or the definition
 * was not promoted from a block. */
size_t modelDefBlockBytesFrom(const modeldef *modeldef, const void *p);
s32 modelCalculateRwDataIndexes(modelnode *basenode);
void modelAllocateRwData(modeldef *modeldef);
void modelInit(model *model, modeldef *modeldef, u32 *rwdatas, s32 resetanim);
void modelInitRwData(model *model, modelnode *startnode);
s32 modelAttachHead(model *bodymodel, modeldef *bodymodeldef, modelnode *headspotnode, modeldef *headmodeldef);
void *modelGetNodeRwData(model *model, modelnode *node);
void animInit(anim *anim);

modelnode *modelGetPart(modeldef *modeldef, s32 partnum);
/* The index-th entry of the part table (whose pointers may sit on 4-byte boundaries). */
modelnode *modelGetPartNode(modeldef *modeldef, s32 index);
modelrodata *modelGetPartRodata(modeldef *modeldef, s32 partnum);

modelnode *modelNodeFindMtxNode(modelnode *node);
modelnode *modelNodeFindParentMtxNode(modelnode *node);
modelnode *modelNodeFindChildMtxNode(modelnode *basenode);
modelnode *modelNodeFindChildOrParentMtxNode(modelnode *basenode);
modelnode *modelFindNodeByMtxIndex(model *model, s32 mtxindex);
s32 modelFindNodeMtxIndex(modelnode *node, s32 which);
Mtxf *modelFindNodeMtx(model *model, modelnode *node, s32 which);
Mtxf *modelGetRootMtx(model *model);

void modelIterateDisplayLists(modeldef *modeldef, modelnode **nodeptr, Gfx **gdlptr);
void modelNodeReplaceGdl(modeldef *modeldef, modelnode *node, Gfx *find, Gfx *replacement);

/* [SECTION] positions, facing and scale */
extern s32 g_ModelDistanceDisabled;
extern f32 g_ModelDistanceScale;
extern void (*g_ModelJointPositionedFunc)(s32 mtxindex, Mtxf *mtx);

void modelNodeGetPosition(model *model, modelnode *node, coord *pos);
void modelNodeSetPosition(model *model, modelnode *node, coord *pos);
void modelGetRootPosition(model *model, coord *pos);
void modelSetRootPosition(model *model, coord *pos);
void modelNodeGetModelRelativePosition(model *model, modelnode *node, coord *pos);
f32 modelGetChrRotY(model *model);
void modelSetChrRotY(model *model, f32 angle);
void modelSetScale(model *model, f32 scale);
void modelSetAnimScale(model *model, f32 scale);
f32 modelGetEffectiveScale(model *model);
f32 modelGetScreenDistance(model *model);

/* [SECTION] blending */
void modelTweenPos(coord *curpos, coord *goalpos, f32 frac);
f32 modelTweenRotAxis(f32 curangle, f32 goalangle, f32 mult);
void modelTweenRot(coord *currot, coord *goalrot, f32 mult);

/* [SECTION] matrices */
void modelUpdateInfo(model *model);
void modelUpdateChrInfo(model *model, modelnode *node);
void modelSetMatricesWithAnim(modelrenderdata *renderdata, model *model);
void modelSetMatrices(modelrenderdata *renderdata, model *model);
void modelUpdateMatrices(modelrenderdata *renderdata, model *model);
void modelUpdateChrNodeMtx(modelrenderdata *renderdata, model *model, modelnode *node);
void modelUpdatePositionNodeMtx(modelrenderdata *renderdata, model *model, modelnode *node);
void modelUpdatePositionHeldNodeMtx(modelrenderdata *renderdata, model *model, modelnode *node);
void modelPositionJointUsingVecRot(modelrenderdata *renderdata, model *model, modelnode *node, coord *rot,
	coord *pos, s32 allowscale, coord *scale);
void modelPositionJointUsingQuatRot(modelrenderdata *renderdata, model *model, modelnode *node, f32 *quat,
	coord *pos, coord *scale);

/* [SECTION] relations (switch nodes) */
void modelUpdateDistanceRelations(model *model, modelnode *node);
void modelApplyDistanceRelations(model *model, modelnode *node);
void modelApplyToggleRelations(model *model, modelnode *node);
void modelApplyHeadRelations(model *model, modelnode *node);
void modelUpdateReorderRelations(model *model, modelnode *node);
void modelApplyReorderRelations(model *model, modelnode *node);
void modelApplyReorderRelationsByArg(modelnode *node, s32 reverse);
void modelUpdateRelations(model *model);
void modelUpdateRelationsQuick(model *model, modelnode *parent);
void modelSetDistanceChecksDisabled(s32 disabled);
void modelSetDistanceScale(f32 scale);

/*
 * The fast matrix walker tried first by modelSetMatrices: 1 when it computed
 * every matrix, 0 when it refused (the general walker then runs).
 */
s32 modelasm00018680(modelrenderdata *renderdata, model *model);

/* [SECTION] animation playback */
extern s32 g_ModelAnimMergingEnabled;
/* Owned by the character code: when non-zero every animation wraps as a looping one. */
extern s32 var8005efbc;

void modelSetAnimMergingEnabled(s32 value);
s32 modelIsAnimMergingEnabled(void);

s16 modelGetAnimNum(model *model);
s32 modelIsFlipped(model *model);
f32 modelGetCurAnimFrame(model *model);
f32 modelGetAnimEndFrame(model *model);
s32 modelGetNumAnimFrames(model *model);
f32 modelGetAnimSpeed(model *model);
f32 modelGetAbsAnimSpeed(model *model);
f32 modelGetEffectiveAnimSpeed(model *model);
s32 modelIsAnimMerging(model *model);

void modelSetAnimLooping(model *model, f32 loopframe, f32 loopmerge);
void modelSetAnimEndFrame(model *model, f32 endframe);
void modelSetAnimFlipFunction(model *model, void (*callback)(void));
void modelSetAnim70(model *model, s32 (*callback)(struct model *model, coord *oldpos, coord *newpos, f32 *ground));
void modelSetAnimSpeed(model *model, f32 speed, f32 time);
void modelSetAnimPlaySpeed(model *model, f32 speed, f32 time);
void modelSetAnimSpeedAuto(model *model, f32 targetframe, f32 time);
void modelCopyAnimData(model *src, model *dst);

void modelSetAnimation(model *model, s16 animnum, s32 flip, f32 startframe, f32 speed, f32 merge);
void modelSetAnimationWithMerge(model *model, s16 animnum, s32 flip, f32 startframe, f32 speed, f32 timemerge,
	s32 domerge);
void modelCopyAnimForMerge(model *model, f32 merge);
void modelSetAnimation2(model *model, s16 animnum, s32 flip, f32 fstartframe, f32 speed, f32 merge);
void modelSetAnimFrame(model *model, f32 frame);
void modelSetAnimFrame2(model *model, f32 frame1, f32 frame2);
void modelSetAnimFrame2WithChrStuff(model *model, f32 curframe, f32 endframe, f32 curframe2, f32 endframe2);
s32 modelConstrainOrWrapAnimFrame(s32 frame, s16 animnum, f32 endframe);

void modelTickAnim(model *model, s32 lvupdate240, s32 chrstuff);
void modelTickAnimQuarterSpeed(model *model, s32 lvupdate240, s32 chrstuff);

/* [SECTION] drawing and hit tests */
struct textureconfig;

/* Space for count vertices in the frame's vertex buffer. */
extern Vtx *(*g_ModelVtxAllocatorFunc)(s32 count);
/* When set and it answers 0, a gun display-list or dl node is not drawn. */
extern s32 (*var8005efc4)(model *model, modelnode *node);
/* Margin added to every side of every hit box. */
extern f32 var8005efc0;

void modelRender(modelrenderdata *renderdata, model *model);
void modelRenderNodeGundl(modelrenderdata *renderdata, model *model, modelnode *node);
void modelRenderNodeDl(modelrenderdata *renderdata, model *model, modelnode *node);
void modelRenderNodeChrGunfire(modelrenderdata *renderdata, model *model, modelnode *node);
void modelRenderNodeStarGunfire(modelrenderdata *renderdata, modelnode *node);
void modelApplyRenderModeType1(modelrenderdata *renderdata);
void modelApplyRenderModeType2(modelrenderdata *renderdata);
void modelApplyRenderModeType3(modelrenderdata *renderdata, s32 opaque);
void modelApplyRenderModeType4(modelrenderdata *renderdata, s32 opaque);
void modelApplyCullMode(modelrenderdata *renderdata);
void modelSelectTexture(modelrenderdata *renderdata, struct textureconfig *tconfig, s32 mode);
void modelSetVtxAllocatorFunc(Vtx *(*fn)(s32 count));

s32 modelTestForHit(model *model, coord *point, coord *direction, modelnode **startnode);
/* Moves *cursor to the model's next box the ray strikes (modelTestForHit); false when none is left. The cursor
 * tells, not the result, which is the box's hit part: an object's box may well have part 0. */
bool modelNextStruckBox(model *model, const coord *point, const coord *direction, modelnode **cursor);
s32 modelTestBboxNodeForHit(modelrodata_bbox *bbox, Mtxf *mtx, coord *point, coord *direction);

#ifdef __cplusplus
}
#endif

#endif
