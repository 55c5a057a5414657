#ifndef QV_GAME_SETUPSVC_H
#define QV_GAME_SETUPSVC_H
/*
 * What the stage setup calls of subsystems not built yet: props and
 * objects, characters, inventory, objectives, the match, the scenario
 * graphs, the level editor and the pad and waypoint preparation. Their
 * owners define them; until then src/game/stage/setup_standins.cpp holds weak
 * least forms (`git grep STANDIN`), and the tests put recording fakes in
 * their place.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "assetcatalog.h"
#include "game/setup.h"
#include "game/weapontypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;
struct modelrodata_bbox;
struct chrdata;

// [SECTION] props and objects

struct prop *doorInit(doorobj *door, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *slide, coord *centre);
void doorDeactivatePortal(doorobj *door);
struct prop *objInitWithAutoModel(defaultobj *obj);
struct prop *objInitWithModelDef(defaultobj *obj, struct modeldef *def);
struct prop *func0f08ae0c(weaponobj *weapon, struct modeldef *def);
void func0f08b25c(weaponobj *weapon, struct chrdata *chr);
void func0f06a730(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *pos2);
void func0f06ab60(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *surfacepos);
void propActivate(struct prop *prop);
void propActivateThisFrame(struct prop *prop);
void propEnable(struct prop *prop);
void propReparent(struct prop *mover, struct prop *adopter);
void propweaponSetDual(weaponobj *weapon1, weaponobj *weapon2);
struct modelrodata_bbox *objFindBboxRodata(defaultobj *obj);
struct modelrodata_bbox *modeldefFindBboxRodata(struct modeldef *def);
void hatAssignToChr(hatobj *hat, struct chrdata *chr);
void liftActivate(struct prop *prop, u8 liftnum);
void liftUpdateTiles(liftobj *lift, s32 stationary);
embedment *embedmentAllocate(void);
void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum);
void thrownLaptopLatchResetAll(void);
s32 propIsParented(struct prop *prop);
void propDeregisterRooms(struct prop *prop);
void propRegisterRooms(struct prop *prop);

// [SECTION] characters

struct chrdata *bodyAllocateChr(s32 stagenum, packedchr *packed, s32 cmdindex);
s32 bodyTinyModeExtraChrCountForPacked(const packedchr *packed);
struct chrdata *chrFindByLiteralId(s32 chrnum);
s32 chrsGetNextUnusedChrnum(void);
f32 chrGetInverseTheta(struct chrdata *chr);
s32 chrSetPos(struct chrdata *chr, coord *pos, RoomNum *rooms, f32 facingdeg, s32 findground);
void propGetBbox(struct prop *prop, f32 *radius, f32 *ymax, f32 *ymin);

// [SECTION] inventory, objectives and briefing

void invInit(s32 numdoubles);
void invInsertTextOverride(textoverride *override);
void tagInsert(tag *tag);
void objectiveInsert(objective *objective);
void objectiveAddHolographCriteria(criteria_holograph *criteria);
void objectiveAddRoomEnteredCriteria(criteria_roomentered *criteria);
void objectiveAddThrowInRoomCriteria(criteria_throwinroom *criteria);
void briefingInsert(briefingobj *obj);

// [SECTION] the match

extern s32 g_BotCount;
void botmgrRemoveAll(void);
void botmgrAllocateBot(s32 chrnum, s32 aibotnum);
s32 mpHasSimulants(void);
s32 mpGetActiveBotCount(void);
s32 mpIsParticipantActive(s32 index);
s32 mpIsSimSlotEnabled(s32 slot);
mpweapon *mpGetMpWeaponByLocation(s32 locationindex);
void scenarioInitProps(void);
s32 scenarioNumProps(void);
/* The stage's spawn area; valid 0 when unknown. */
void spawnPoolComputeAABB(coord *min, coord *max, s32 *valid);
void matchOptionsForceBit(u32 *options, u32 *engineforced, u32 bit);

// [SECTION] start-up, level editor and cheats

s32 testScenarioGetSwarmMaxCount(void);
s32 forgeIsCanvasMode(void);
s32 lvGetDifficulty(void);
s32 cheatIsActive(s32 cheat_id);

// [SECTION] scenario graphs

#define SETUP_LINK_LINKGUNS        0x0e
#define SETUP_LINK_LIFTDOOR        0x13
#define SETUP_LINK_PADLOCKEDDOOR   0x26
#define SETUP_LINK_SAFEITEM        0x2c
#define SETUP_LINK_CONDITIONAL     0x31
#define SETUP_LINK_BLOCKEDPATH     0x32

s32 scenarioSourceActivateGraphsForStage(const catalog_stage_result_t *stage, s32 prefer_mp);
void *scenarioSourceLoadSetupForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size);
s32 scenarioSourceSetupGraphRecordBehaviorLink(s32 type, s32 record_index, s32 target0, s32 target1, s32 target2,
		s32 aux0, s32 aux1);

// [SECTION] pads and waypoints

void setupPreparePads(void);
void setupLoadWaypoints(void);
s32 setupLoadModeldef(s32 modelnum);

#ifdef __cplusplus
}
#endif

#endif
