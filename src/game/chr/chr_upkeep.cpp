/*
 * One animation step of a character's model, re-registering its prop in
 * the rooms it now enters, and placing the objects it carries on the
 * joints that hold them.
 */
#include "chr_local.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/anim.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "standin.h"

namespace {

// Three separate steps for one character: room lists, animation, and the objects hanging from it.
// The object step reads the joint matrices of the model that holds the object, so those must be up
// to date first. It calls itself for the children of an object it places.
constexpr s32 TICKMODE_CUTSCENE = 6;

} // namespace

extern "C" {

void chr0f0220ac(chrdata *chr)
{
	// Leave the old rooms while prop->rooms still names them; the next call is handed that array.
	propDeregisterRooms(chr->prop);
	chr0f022084(chr, chr->prop->rooms);
	propRegisterRooms(chr->prop);
}

void chr0f0220ec(chrdata *chr, s32 lvupdate240, s32 fulltick)
{
	model *model = chr->model;
	if (!model) {
		return;
	}
	if (g_Vars.tickmode == TICKMODE_CUTSCENE) {
		if (chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
			// With this bit left set, a full tick would return below without animating the player.
			chr->hidden &= ~0x00000800u;
		}
		anim *a = model->anim;
		if (a && a->animnum > 0 && g_Anims && a->animnum < g_NumAnimations && (g_Anims[a->animnum].flags & 0x02)
				&& lvupdate240 > 0 && g_Vars.cutsceneskip60ths) {
			// Skipped time is in 60ths and the step in 240ths: a step of 4 with 30 skipped becomes
			// 124.
			lvupdate240 += 4 * g_Vars.cutsceneskip60ths;
		}
	}

	if (chr->chrflags & CHRC_SKIPANIMSTEP) {
		// One-shot: this step is dropped and the next call animates again.
		chr->chrflags &= ~CHRC_SKIPANIMSTEP;
		return;
	}

	if (fulltick) {
		if (chr->hidden & 0x00000800) {
			return;
		}
		// Taken before the animation advances, so prevpos keeps the position the step started
		// from.
		modelGetRootPosition(model, &chr->prevpos);
		modelTickAnimQuarterSpeed(model, lvupdate240, 1);
		modelUpdateInfo(model);
	} else {
		modelTickAnimQuarterSpeed(model, lvupdate240, 0);
	}
}

void chr0f022214(chrdata *chr, prop *prop, s32 fulltick)
{
	defaultobj *obj = prop->obj;
	if (!obj) {
		return;
	}
	if (obj->hidden & 0x00000004) {
		objFree(obj, 1, obj->hidden2 & 0x04);
		return;
	}

	model *objmodel = obj->model;
	const bool attached = objmodel && objmodel->attachedtomodel && objmodel->attachedtonode;
	if (attached && !(obj->hidden & 0x00000800) && !(obj->flags2 & 0x00080000)) {
		Mtxf *holder = modelFindNodeMtx(objmodel->attachedtomodel, objmodel->attachedtonode, 0);
		modelrenderdata renderdata = {};
		renderdata.zbufferenabled = 1;
		renderdata.flags = 3;
		prop->flags |= 0x40 | 0x02;

		Mtxf base;
		if (!holder) {
			mtx4LoadIdentity(&base);
		} else if ((obj->hidden & 0x00000040) && obj->embedment) {
			// Stuck in the character: placed relative to the node by its embedment.
			mtx4MultMtx4(holder, &obj->embedment->matrix, &base);
		} else if (chr && chr->race == RACE_ZOZEVO) {
			Mtxf rz, ry, tmp;
			mtx4LoadZRotation(1.5705463f, &rz);
			mtx4LoadYRotation(1.3192588f, &ry);
			mtx4MultMtx4(holder, &rz, &tmp);
			mtx4MultMtx4(&tmp, &ry, &base);
		} else if (chr && prop == chr->weapons_held[1]) {
			Mtxf rz;
			mtx4LoadZRotation(3.1410925f, &rz);
			mtx4MultMtx4(holder, &rz, &base);
		} else {
			base = *holder;
		}
		renderdata.unk00 = &base;
		const s32 nummatrices = objmodel->definition ? objmodel->definition->nummatrices : 0;
		// 64 bytes per matrix, at least one: 5 matrices take 320 bytes, none still takes 64.
		renderdata.unk10 = (Mtxf *)gfxAllocate((u32)(nummatrices > 0 ? nummatrices : 1) * 64);
		if (renderdata.unk10 && objmodel->definition) {
			modelSetMatrices(&renderdata, objmodel);
		}
		func0f07063c(prop, fulltick);

		for (struct prop *child = propGetFirstChild(prop); child;) {
			// Fetched first, because the call may free the child.
			struct prop *next = propGetNextSibling(child);
			chr0f022214(chr, child, fulltick);
			child = next;
		}
		return;
	}

	prop->flags &= ~0x02;
	func0f07063c(prop, fulltick);
	for (struct prop *child = propGetFirstChild(prop); child;) {
		struct prop *next = propGetNextSibling(child);
		func0f0706f8(child, fulltick);
		child = next;
	}
}

} // extern "C"
