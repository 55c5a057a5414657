// Damages objects built from arbitrary bytes: random types, flag words,
// model numbers (inside and outside the explosion table), counters and
// maxima, damage values (NaN, infinities, huge, negative), weapons and
// players, the network role, received server damage, shot hits with random
// textures and parts, explosion trees over parented props, deformation at
// any level with the vertex store, looping linked-scenery and padlock
// lists, ammunition messages of any type and quantity and crate ticks, and the use search and use over them from
// a player anywhere, facing anywhere, with the prompt's label.
// Nothing may crash or leave the records out of bounds.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "game/objdamage.h"
#include "game/pickup.h"
#include "game/propinteract.h"
#include "game/propshot.h"
#include "game/vtxstore.h"
#include "game/weaponobj.h"
#include "lib/mema.h"
#include "net.h"
#include "fuzz_reader.h"
#include "obj_fixture.h"

using namespace qvtest;

// What the use action calls of libraries this target does not link: no bike ridden or mounted, nothing grabbed,
// no sound, no alarm, no training, no laptop latches.
extern "C" {
prop *bmoveGetHoverbike(void)
{
	return nullptr;
}
s32 currentPlayerTryMountHoverbike(prop *)
{
	return 0;
}
void bmoveGrabProp(prop *) {}
thrownlaptoplatch *thrownLaptopLatchGet(autogunobj *)
{
	return nullptr;
}
struct sndstate *playerSndStart(s32, s16, struct sndstate **, s32, f32, s32, s32)
{
	return nullptr;
}
s32 alarmIsActive(void)
{
	return 0;
}
void alarmActivate(void) {}
void alarmDeactivate(void) {}
s32 frIsInTraining(void)
{
	return 0;
}
struct trainingdata *dtGetData(void)
{
	static u8 flags;
	return (struct trainingdata *)&flags;
}
}

namespace {

struct Reader : fuzzseeds::Reader {
	f32 damage()
	{
		switch (u8() % 8) {
		case 0: return NAN;
		case 1: return INFINITY;
		case 2: return 1e30f;
		case 3: return -(f32)u8() / 16.0f;
		case 4: return 0.001f;
		default: return (f32)u8() / 32.0f;
		}
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{{data, size}};
	static std::vector<u8> heap(64u << 10);
	memaReset(heap.data(), heap.size());
	ObjStage st;
	vtxstoreReset();

	ObjModel model{{(f32)-(r.u8() % 100), (f32)(r.u8() % 100), (f32)-(r.u8() % 100), (f32)(r.u8() % 100),
		(f32)-(r.u8() % 100), (f32)(r.u8() % 100)}};
	std::vector<Vtx> verts(1 + r.u8() % 32);
	for (Vtx &v : verts) {
		v.x = (s16)r.u32();
		v.y = (s16)r.u32();
		v.z = (s16)r.u32();
		v.colour = r.u8();
	}
	model.dlPart(1, verts, {r.u32(), r.u32()});
	model.toggles(r.u8() % 3);

	std::vector<defaultobj *> objs;
	const s32 numobjs = 1 + r.u8() % 6;
	for (s32 i = 0; i < numobjs; i++) {
		defaultobj *o = st.record((u8)(r.u8() % 60), r.u32(), r.u32());
		o->modelnum = 5;
		o->maxdamage = (s16)r.u32();
		if (!st.make(o, model, {{500, 0, 500}})) {
			continue;
		}
		o->flags2 = r.u32();
		o->hidden = r.u32() & ~(OBJHFLAG_PROJECTILE | OBJHFLAG_EMBEDDED | OBJHFLAG_REMOVE);
		o->hidden2 = (u8)(r.u8() & ~OBJH2FLAG_DEFORMED);
		o->damage = (s16)r.u32();
		o->modelnum = (s16)r.u32();
		if (!objs.empty() && (r.u8() & 1)) {
			propDelist(o->prop);
			propReparent(o->prop, objs[r.u8() % objs.size()]->prop);
		}
		objs.push_back(o);
	}
	if (objs.empty()) {
		return 0;
	}

	linksceneryobj link{};
	link.trigger = objs[r.u8() % objs.size()];
	link.unexp = objs[r.u8() % objs.size()];
	link.exp = objs[r.u8() % objs.size()];
	link.next = (r.u8() & 1) ? &link : nullptr;
	g_LinkedScenery = &link;
	g_NumLinkedScenery = r.u8() % 3;
	padlockeddoorobj lock{};
	lock.door = (doorobj *)objs[r.u8() % objs.size()];
	lock.lock = objs[r.u8() % objs.size()];
	lock.next = (r.u8() & 1) ? &lock : nullptr;
	g_PadlockedDoors = &lock;
	g_NumPadlockedDoors = r.u8() % 3;

	// The objects on screen, in some order, before a player who may stand among them.
	std::vector<prop *> onscreen;
	for (defaultobj *o : objs) {
		if (o->prop && !o->prop->parent && (r.u8() & 1)) {
			o->prop->flags |= PROPFLAG_ONSCREEN;
			onscreen.push_back(o->prop);
		}
	}
	g_Vars.onscreenprops = onscreen.data();
	g_Vars.endonscreenprops = onscreen.data() + onscreen.size();
	player *pl = st.addPlayer({{500, 150, 300}});
	prop plprop{};
	plprop.type = PROPTYPE_PLAYER;
	plprop.pos = {{(f32)(400 + r.u8()), (f32)(r.u8()), (f32)(300 + r.u8())}};
	plprop.rooms[0] = 1;
	plprop.rooms[1] = -1;
	pl->prop = &plprop;

	coord pos = {{500, 50, 500}};
	while (r.n) {
		defaultobj *o = objs[r.u8() % objs.size()];
		const s32 weaponnum = r.u8() % 100;
		const s32 playernum = (s32)(int8_t)r.u8();
		g_NetMode = r.u8() % 3;
		switch (r.u8() % 12) {
		case 0: objDamage(o, r.damage(), &pos, weaponnum, playernum); break;
		case 1: objDamageReceived(o, r.damage(), &pos, weaponnum, playernum); break;
		case 2: objTakeGunfire(o, r.damage(), &pos, weaponnum, playernum); break;
		case 3: func0f085050(o->prop, r.damage(), &pos, weaponnum, playernum); break;
		case 4: {
			shotdata sd{};
			sd.gset.weaponnum = (u8)weaponnum;
			sd.gset.weaponfunc = r.u8() & 1;
			sd.gundir2d = {{0, 0, (r.u8() & 1) ? -1.0f : 0.0f}};
			hit h{};
			h.prop = o->prop;
			h.distance = (f32)r.u8();
			h.hitpart = r.u8() % 5;
			h.slowsbullet = r.u8() & 1;
			h.hitthing.texturenum = (s16)r.u32();
			sd.hits[0] = h;
			objHit(&sd, &sd.hits[0]);
			break;
		}
		case 5:
			o->hidden2 |= OBJH2FLAG_DESTROYED;
			objDeform(o, r.u8() % 16);
			break;
		case 6: objUpdateLinkedScenery(o, o->prop); break;
		case 7: (void)doorIsPadlockFree((doorobj *)o); break;
		case 8: modelFreeVertices(VTXSTORETYPE_OBJVTX, o->model); break;
		case 9: {
			char buf[PICKUP_MSGLEN];
			ammotypeGetPickupMessage(buf, (s32)(int8_t)r.u8(), (s32)(int8_t)r.u8());
			break;
		}
		case 10: {
			pl->vv_theta = (f32)r.u8() * 360.0f / 256.0f;
			pl->varekmovemode = r.u8() % 6;
			pl->crouchoffset = (r.u8() & 1) ? 0.0f : -45.0f;
			pl->onladder = r.u8() & 1;
			pl->pcinteractusekind = r.u8() % 3;
			propSetInteractCastHalfAngleRad((f32)r.u8() / 100.0f);
			// (The client and server roles read the player's connection; this player has none.)
			g_NetMode = 0;
			if (r.u8() & 1) {
				(void)propFindForInteract(r.u8() & 1);
				(void)propInteractPromptLabel();
				(void)propGetActionUseHoldThresholdMs();
			} else {
				(void)currentPlayerInteract(r.u8() & 1);
			}
			break;
		}
		default: func0f07063c(o->prop, r.u8() & 1); break;
		}
	}
	g_NetMode = 0;
	g_Vars.onscreenprops = g_Vars.endonscreenprops = nullptr;
	g_InteractProp = nullptr;
	pl->prop = nullptr;
	for (defaultobj *o : objs) {
		modelFreeVertices(VTXSTORETYPE_OBJVTX, o->model);
	}
	g_LinkedScenery = nullptr;
	g_PadlockedDoors = nullptr;
	g_NumLinkedScenery = g_NumPadlockedDoors = 0;
	memaReset(nullptr, 0);
	return 0;
}
