// Recording fakes of the services the stage setup calls (see setup_fakes.h).
#include "setup_fakes.h"

#include <string.h>

#include <deque>

#include "assetcatalog_svc.h"
#include "game/objectives.h"
#include "game/setupsvc.h"
#include "lib/vars.h"

namespace {

// The one block of controls and records that the fakes below read and append to; tests reach it
// through setupFakes(). The pools under it own the props, models, characters and definitions that
// are handed out as raw pointers, which stay usable until the next setupFakesReset().
SetupFakes s_Fakes;
// These are deques because growing one at the end leaves its existing elements in place. With a
// vector, a reallocation would leave earlier obj->prop and obj->model pointers dangling.
std::deque<prop> s_Props;
std::deque<model> s_Models;
std::deque<chrdata> s_Chrs;
// Map nodes keep their address, so a definition can be stored in g_ModelStates and later traced
// back to its model number by comparing addresses.
std::map<s32, modeldef> s_Defs;
// The loaded setup is a copy, so writes through the returned pointer never reach the test's
// control block. The solo block has its own buffer so that loading it leaves the match's block
// intact.
std::vector<u8> s_SetupCopy;
std::vector<u8> s_SoloCopy;

// Every prop starts as PROPTYPE_OBJ in room 1; fakes for doors, weapons and characters overwrite
// the type afterwards.
prop *s_newProp(defaultobj *obj)
{
	s_Props.emplace_back();
	prop *p = &s_Props.back();
	p->type = PROPTYPE_OBJ;
	p->obj = obj;
	p->rooms[0] = 1;
	p->rooms[1] = -1;
	return p;
}

// Links object, prop and model in both directions. The definition comes from g_ModelStates, so it
// is null unless setupLoadModeldef() accepted that model number beforehand. A second call for the
// same object gives it a new prop and model and adds another inits entry.
void s_giveProp(defaultobj *obj)
{
	obj->prop = s_newProp(obj);
	s_Models.emplace_back();
	obj->model = &s_Models.back();
	obj->model->scale = 1;
	obj->model->obj = obj;
	obj->model->definition = obj->modelnum >= 0 && obj->modelnum < NUM_MODELSTATES
			? g_ModelStates[obj->modelnum].modeldef
			: nullptr;
	s_Fakes.inits.push_back(obj);
}

void s_call(const char *name)
{
	s_Fakes.calls.push_back(name);
}

} // namespace

SetupFakes &setupFakes()
{
	return s_Fakes;
}

void setupFakesReset()
{
	s_Fakes = SetupFakes();
	s_Props.clear();
	s_Models.clear();
	s_Chrs.clear();
	s_Defs.clear();
	// The table outlives the definitions cleared just above, so its pointers into s_Defs must go
	// too.
	for (modelstate &state : g_ModelStates) {
		state.modeldef = nullptr;
	}
	// The real registries of tags, objectives and criteria take the setup's records: start them empty.
	objectivesReset();
}

int setupFakesCount(const std::string &name)
{
	int n = 0;
	for (const std::string &c : s_Fakes.calls) {
		// The comparison adds 1 or 0. Names must match exactly and carry no __wrap_ prefix, as in
		// "propActivate"; fakes that never use s_call, such as botmgrAllocateBot, count as 0 here.
		n += c == name;
	}
	return n;
}

extern "C" {

s32 g_BotCount;
static s32 s_Difficulty;
static u32 s_Cheats;

void setupFakesSetDifficulty(s32 d)
{
	// Held outside SetupFakes, so the value survives setupFakesReset() until it is set again; the
	// cheat bits below behave the same way.
	s_Difficulty = d;
}

void setupFakesSetCheat(s32 id, bool on)
{
	// One bit per cheat: id 3 switched on ORs in 8, and switched off clears only that bit. The id
	// must be 0 to 31 for the shift to be defined.
	s_Cheats = on ? s_Cheats | (1u << id) : s_Cheats & ~(1u << id);
}

s32 lvGetDifficulty(void)
{
	return s_Difficulty;
}

s32 __wrap_cheatIsActive(s32 cheat_id)
{
	return cheat_id >= 0 && cheat_id < 32 && (s_Cheats >> cheat_id & 1);
}

s32 setupLoadModeldef(s32 modelnum)
{
	s_call("setupLoadModeldef");
	// The call is already recorded at this point, so refused loads count as well. A refusal leaves
	// the table entry as it was.
	if (modelnum < 0 || modelnum >= NUM_MODELSTATES || s_Fakes.missingModels.count(modelnum)) {
		return 0;
	}
	g_ModelStates[modelnum].modeldef = &s_Defs[modelnum];
	return 1;
}

prop *doorInit(doorobj *door, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *slide, coord *centre)
{
	s_call("doorInit");
	s_giveProp(&door->base);
	door->base.prop->type = PROPTYPE_DOOR;
	door->base.prop->pos = *pos;
	// The vectors and matrix are stored by value, so the record stays valid after the caller's own
	// variables are gone.
	s_Fakes.doors.push_back({door, *pos, *slide, *centre, *mtx});
	(void)rooms;
	return door->base.prop;
}

void doorDeactivatePortal(doorobj *door)
{
	s_call("doorDeactivatePortal");
	(void)door;
}

prop *objInitWithAutoModel(defaultobj *obj)
{
	s_call("objInitWithAutoModel");
	s_giveProp(obj);
	return obj->prop;
}

prop *objInitWithModelDef(defaultobj *obj, struct modeldef *def)
{
	s_call("objInitWithModelDef");
	(void)def;
	s_giveProp(obj);
	return obj->prop;
}

prop *func0f08ae0c(weaponobj *weapon, struct modeldef *def)
{
	s_call("func0f08ae0c");
	(void)def;
	s_giveProp(&weapon->base);
	weapon->base.prop->type = PROPTYPE_WEAPON;
	return weapon->base.prop;
}

/* As the real hand-over: the weapon gets its prop, which goes to the character. */
void func0f08b25c(weaponobj *weapon, chrdata *chr)
{
	s_call("func0f08b25c");
	s_giveProp(&weapon->base);
	weapon->base.prop->type = PROPTYPE_WEAPON;
	// With the linker's wrap option this reaches __wrap_propReparent, so the hand-over also shows
	// up in reparents. The character must already have its prop.
	propReparent(weapon->base.prop, chr->prop);
}

void func0f06a730(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *pos2)
{
	s_call("func0f06a730");
	(void)rooms;
	(void)pos2;
	// The object must have been given its prop by an initialiser first. This placement uses pos,
	// while func0f06ab60 uses surfacepos and marks its record with true.
	obj->prop->pos = *pos;
	s_Fakes.places.push_back({obj, *pos, *mtx, false});
}

void func0f06ab60(defaultobj *obj, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *surfacepos)
{
	s_call("func0f06ab60");
	(void)rooms;
	obj->prop->pos = *surfacepos;
	s_Fakes.places.push_back({obj, *surfacepos, *mtx, true});
	(void)pos;
}

void __wrap_propActivate(prop *prop)
{
	s_call("propActivate");
	(void)prop;
}

void __wrap_propActivateThisFrame(prop *prop)
{
	s_call("propActivateThisFrame");
	(void)prop;
}

void __wrap_propEnable(prop *prop)
{
	s_call("propEnable");
	(void)prop;
}

void __wrap_propReparent(prop *mover, prop *adopter)
{
	s_call("propReparent");
	s_Fakes.reparents.push_back({mover, adopter});
}

void propweaponSetDual(weaponobj *a, weaponobj *b)
{
	s_call("propweaponSetDual");
	s_Fakes.duals.push_back({a, b});
}

modelrodata_bbox *objFindBboxRodata(defaultobj *obj)
{
	auto it = s_Fakes.boxes.find(obj->modelnum);
	return it == s_Fakes.boxes.end() ? nullptr : &it->second;
}

modelrodata_bbox *modeldefFindBboxRodata(struct modeldef *def)
{
	// Searches by address, so a definition that did not come from s_Defs yields null, as does one
	// whose model number has no box.
	for (auto &[num, d] : s_Defs) {
		if (&d == def) {
			auto it = s_Fakes.boxes.find(num);
			return it == s_Fakes.boxes.end() ? nullptr : &it->second;
		}
	}
	return nullptr;
}

void hatAssignToChr(hatobj *hat, chrdata *chr)
{
	s_call("hatAssignToChr");
	(void)hat;
	(void)chr;
}

void liftActivate(prop *prop, u8 liftnum)
{
	s_call("liftActivate");
	(void)prop;
	(void)liftnum;
}

void liftUpdateTiles(liftobj *lift, s32 stationary)
{
	s_call("liftUpdateTiles");
	(void)lift;
	(void)stationary;
}

embedment *embedmentAllocate(void)
{
	return nullptr;
}

void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum)
{
	(void)screen;
	(void)imagenum;
}

void thrownLaptopLatchResetAll(void)
{
	s_call("thrownLaptopLatchResetAll");
}

chrdata *bodyAllocateChr(s32 stagenum, packedchr *packed, s32 cmdindex)
{
	s_call("bodyAllocateChr");
	(void)stagenum;
	s_Fakes.chrAllocs.push_back(cmdindex);
	s_Chrs.emplace_back();
	chrdata *chr = &s_Chrs.back();
	chr->chrnum = packed->chrnum;
	chr->prop = s_newProp(nullptr);
	chr->prop->type = PROPTYPE_CHR;
	s_Models.emplace_back();
	chr->model = &s_Models.back();
	// A repeated chrnum makes the later character the one chrFindByLiteralId() returns; the
	// earlier one stays in the pool and its pointer remains valid.
	s_Fakes.chrs[packed->chrnum] = chr;
	return chr;
}

s32 bodyTinyModeExtraChrCountForPacked(const packedchr *packed)
{
	(void)packed;
	return s_Fakes.tinyExtras;
}

chrdata *chrFindByLiteralId(s32 chrnum)
{
	auto it = s_Fakes.chrs.find(chrnum);
	return it == s_Fakes.chrs.end() ? nullptr : it->second;
}

s32 chrsGetNextUnusedChrnum(void)
{
	// The counter runs on across resets: 5000, 5001 and so on for the whole process, so a test
	// should not expect a fixed number.
	static s32 next = 5000;
	return next++;
}

f32 chrGetInverseTheta(chrdata *chr)
{
	(void)chr;
	return 0;
}

s32 chrSetPos(chrdata *chr, coord *pos, RoomNum *rooms, f32 facingdeg, s32 findground)
{
	s_call("chrSetPos");
	(void)rooms;
	(void)facingdeg;
	(void)findground;
	chr->prop->pos = *pos;
	return 1;
}

void __wrap_propGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	(void)prop;
	*radius = 20;
	*ymax = 0;
	*ymin = 0;
}

void __wrap_invInit(s32 numdoubles)
{
	s_call("invInit");
	s_Fakes.invInits.push_back(numdoubles);
}

void __wrap_invInsertTextOverride(textoverride *override)
{
	s_call("invInsertTextOverride");
	(void)override;
}

void botmgrRemoveAll(void)
{
	s_call("botmgrRemoveAll");
}

void botmgrAllocateBot(s32 chrnum, s32 aibotnum)
{
	(void)chrnum;
	s_Fakes.bots.push_back(aibotnum);
}

s32 __wrap_mpHasSimulants(void)
{
	return s_Fakes.simulants;
}

s32 __wrap_mpGetActiveBotCount(void)
{
	return (s32)s_Fakes.activeParticipants.size();
}

s32 __wrap_mpIsParticipantActive(s32 index)
{
	return s_Fakes.activeParticipants.count(index) ? 1 : 0;
}

s32 __wrap_mpIsSimSlotEnabled(s32 slot)
{
	(void)slot;
	return 1;
}

mpweapon *__wrap_mpGetMpWeaponByLocation(s32 location)
{
	auto it = s_Fakes.locations.find(location);
	if (it == s_Fakes.locations.end()) {
		return nullptr;
	}
	// The match's weapon rows are the catalog's table: the fake's row sits in it.
	g_MpWeapons[1 + location] = it->second;
	// Location 0 maps to row 1, leaving row 0 untouched. Each lookup rewrites the row from the
	// control, discarding changes made to it since the previous one.
	return &g_MpWeapons[1 + location];
}

void __wrap_scenarioInitProps(void)
{
	s_call("scenarioInitProps");
}

s32 __wrap_scenarioNumProps(void)
{
	return 0;
}

void __wrap_matchOptionsForceBit(u32 *options, u32 *engineforced, u32 bit)
{
	*options |= bit;
	*engineforced |= bit;
	s_Fakes.forcedBits |= bit;
}

s32 testScenarioGetSwarmMaxCount(void)
{
	return 0;
}

s32 forgeIsCanvasMode(void)
{
	return s_Fakes.canvas;
}

s32 scenarioSourceActivateGraphsForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	(void)stage;
	(void)prefer_mp;
	s_call("scenarioSourceActivateGraphsForStage");
	// False drives the level graph failure case in SetupDeathTest.
	return s_Fakes.graphsActivate;
}

// Weak: a program that links the scenario setup compiler gets the real compile and link check.
__attribute__((weak)) void *scenarioSourceLoadSetupForStage(const catalog_stage_result_t *stage, s32 prefer_mp,
		u32 *out_size)
{
	(void)stage;
	// The match's own block, or the solo one the lift overlay asks for.
	std::vector<u8> &src = prefer_mp || s_Fakes.soloBlock.empty() ? s_Fakes.setupBlock : s_Fakes.soloBlock;
	// This condition must stay the same as the one choosing src. A solo request with an empty
	// soloBlock falls back to the match's block and its buffer, overwriting what an earlier load
	// left there.
	std::vector<u8> &copy = prefer_mp || s_Fakes.soloBlock.empty() ? s_SetupCopy : s_SoloCopy;
	*out_size = 0;
	// An empty block reports failure as null with size 0, which the missing setup case of
	// SetupDeathTest relies on.
	if (src.empty()) {
		return nullptr;
	}
	copy = src;
	*out_size = (u32)copy.size();
	return copy.data();
}

__attribute__((weak)) s32 scenarioSourceSetupGraphRecordBehaviorLink(s32 type, s32 index, s32 t0, s32 t1, s32 t2,
		s32 aux0, s32 aux1)
{
	// The link is recorded even when acceptLinks is false, so tests can inspect refused links too.
	s_Fakes.links.push_back({type, index, t0, t1, t2, aux0, aux1});
	return s_Fakes.acceptLinks;
}

} // extern "C"
