/*
 * Weak least forms of what the stage setup calls of subsystems not built
 * yet (declared in game/setupsvc.h): nothing is created, found or
 * allocated, and every scenario graph link is accepted. The owners replace
 * them; the tests put recording fakes in their place.
 */
#include "game/chr.h"
#include "game/pad.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "game/setupsvc.h"
#include "scenario_source_runtime.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 g_BotCount;
/* The front end's briefing record, which the setup fills (front end). */
QV_WEAK briefing g_Briefing;

/* Null form for executables without the scenario library: no stage has a pads source there. */
QV_WEAK void *scenarioSourceLoadPadsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size)
{
	(void)stage;
	(void)prefer_mp;
	*out_size = 0;
	return nullptr;
}

QV_WEAK struct prop *doorInit(doorobj *door, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *slide, coord *centre)
{
	LINK_FALLBACK();
	(void)door;
	(void)pos;
	(void)mtx;
	(void)rooms;
	(void)slide;
	(void)centre;
	return {};
}

QV_WEAK void doorDeactivatePortal(doorobj *door)
{
	LINK_FALLBACK();
	(void)door;
}

QV_WEAK struct prop *objInitWithAutoModel(defaultobj *obj)
{
	LINK_FALLBACK();
	(void)obj;
	return {};
}

QV_WEAK struct prop *objInitWithModelDef(defaultobj *obj, struct modeldef *def)
{
	LINK_FALLBACK();
	(void)obj;
	(void)def;
	return {};
}

QV_WEAK struct prop *func0f08ae0c(weaponobj *weapon, struct modeldef *def)
{
	LINK_FALLBACK();
	(void)weapon;
	(void)def;
	return {};
}

QV_WEAK void func0f08b25c(weaponobj *weapon, struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)weapon;
	(void)chr;
}

QV_WEAK void func0f06a730(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *pos2)
{
	LINK_FALLBACK();
	(void)obj;
	(void)pos;
	(void)mtx;
	(void)rooms;
	(void)pos2;
}

QV_WEAK void func0f06ab60(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *surfacepos)
{
	LINK_FALLBACK();
	(void)obj;
	(void)pos;
	(void)mtx;
	(void)rooms;
	(void)surfacepos;
}

QV_WEAK void propweaponSetDual(weaponobj *weapon1, weaponobj *weapon2)
{
	LINK_FALLBACK();
	(void)weapon1;
	(void)weapon2;
}

QV_WEAK struct modelrodata_bbox *objFindBboxRodata(defaultobj *obj)
{
	LINK_FALLBACK();
	(void)obj;
	return {};
}

QV_WEAK struct modelrodata_bbox *modeldefFindBboxRodata(struct modeldef *def)
{
	LINK_FALLBACK();
	(void)def;
	return {};
}

QV_WEAK void hatAssignToChr(hatobj *hat, struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)hat;
	(void)chr;
}

QV_WEAK void liftActivate(struct prop *prop, u8 liftnum)
{
	LINK_FALLBACK();
	(void)prop;
	(void)liftnum;
}

QV_WEAK void liftUpdateTiles(liftobj *lift, s32 stationary)
{
	LINK_FALLBACK();
	(void)lift;
	(void)stationary;
}

QV_WEAK embedment *embedmentAllocate(void)
{
	LINK_FALLBACK();
	return {};
}

QV_WEAK void thrownLaptopLatchResetAll(void)
{
	LINK_FALLBACK();
}

QV_WEAK struct chrdata *bodyAllocateChr(s32 stagenum, packedchr *packed, s32 cmdindex)
{
	LINK_FALLBACK();
	(void)stagenum;
	(void)packed;
	(void)cmdindex;
	return {};
}

QV_WEAK s32 bodyTinyModeExtraChrCountForPacked(const packedchr *packed)
{
	LINK_FALLBACK();
	(void)packed;
	return {};
}

QV_WEAK struct chrdata *chrFindByLiteralId(s32 chrnum)
{
	LINK_FALLBACK();
	(void)chrnum;
	return {};
}

QV_WEAK s32 chrsGetNextUnusedChrnum(void)
{
	LINK_FALLBACK();
	return {};
}

QV_WEAK f32 chrGetInverseTheta(struct chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return {};
}

/* The characters' placement is the real one; programs without the character library move the prop and keep
 * the ground it finds. */
QV_WEAK s32 chrSetPos(struct chrdata *chr, coord *pos, RoomNum *rooms, f32 facingdeg, s32 findground)
{
	LINK_FALLBACK();
	(void)facingdeg;
	if (!chr || !chr->prop) {
		return 0;
	}
	prop *p = chr->prop;
	p->pos = *pos;
	if (rooms != p->rooms) {
		roomsCopy(rooms, p->rooms);
	}
	if (findground) {
		chr->ground = cdFindGroundInfoAtCyl(pos, chr->radius, p->rooms, &chr->floorcol, &chr->floortype, nullptr,
			&chr->floorroom, nullptr, nullptr);
	}
	return 1;
}

QV_WEAK void botmgrRemoveAll(void)
{
	LINK_FALLBACK();
}

QV_WEAK void botmgrAllocateBot(s32 chrnum, s32 aibotnum)
{
	LINK_FALLBACK();
	(void)chrnum;
	(void)aibotnum;
}

// The test scenario launcher (qv_frame) brings the real one; without it no swarm runs.
QV_WEAK s32 testScenarioGetSwarmMaxCount(void)
{
	LINK_FALLBACK();
	return 0;
}

// The editor session (qv_forge) brings the real one.
QV_WEAK s32 forgeIsCanvasMode(void)
{
	LINK_FALLBACK();
	return {};
}

QV_WEAK s32 scenarioSourceActivateGraphsForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	LINK_FALLBACK();
	(void)stage;
	(void)prefer_mp;
	return 1;
}

QV_WEAK void *scenarioSourceLoadSetupForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size)
{
	LINK_FALLBACK();
	(void)stage;
	(void)prefer_mp;
	*out_size = 0;
	return nullptr;
}

QV_WEAK s32 scenarioSourceSetupGraphRecordBehaviorLink(s32 type, s32 record_index, s32 target0, s32 target1, s32 target2, s32 aux0, s32 aux1)
{
	LINK_FALLBACK();
	(void)type;
	(void)record_index;
	(void)target0;
	(void)target1;
	(void)target2;
	(void)aux0;
	(void)aux1;
	return 1;
}

// [SECTION] null forms for executables without the machines library

QV_WEAK void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum)
{
	(void)screen;
	(void)imagenum;
}

} // extern "C"
