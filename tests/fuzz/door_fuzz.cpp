// Door groups and a lift from arbitrary setup values: door types, door and
// object flags, sibling links that end, ring, loop without returning or
// point at nothing, sound types, portal numbers in and out of the table,
// speeds and fractions; a lift with any stop pads, doors and stop numbers;
// an escalator step at any frame. Then 120 frames of ticks with random
// uses, mode requests, lift calls and sends. Nothing may crash or hang.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz_reader.h"
#include "door_fixture.h"

using namespace qvtest;

namespace {

using fuzzseeds::Reader;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{data, size};
	DoorStage s;
	const s32 ndoors = 1 + r.u8() % 8;
	std::vector<doorobj *> doors;
	for (s32 i = 0; i < ndoors; i++) {
		doorobj *d = (doorobj *)s.st.record(OBJTYPE_DOOR);
		d->base.modelnum = 1;
		d->base.pad = 0;
		d->doortype = r.u8() % 14;
		d->doorflags = r.u16() & ~DOORFLAG_CLIPMESH;
		d->base.flags = r.u32() & 0xf2000000u;
		d->base.flags2 = r.u32() & 0xd800080cu;
		d->base.flags3 = r.u8() & 0x24;
		d->maxfrac = r.f(2.0f);
		d->perimfrac = r.f(2.0f);
		d->accel = r.f(0.1f);
		d->decel = r.f(0.1f);
		d->maxspeed = r.f(0.2f);
		d->keyflags = r.u8() & 0x3;
		d->autoclosetime = (s32)r.u8() - 16;
		d->soundtype = (s8)r.u8();
		d->xludist = (s16)r.u16();
		d->opadist = (s16)r.u16();
		coord pos = {{{1000.0f + r.f(500), r.f(100), 1000.0f + r.f(500)}}};
		coord slide = {{{r.f(200), r.f(200), r.f(200)}}};
		Mtxf id;
		mtx4LoadIdentity(&id);
		RoomNum rooms[2] = {1, -1};
		prop *p = doorInit(d, &pos, &id, rooms, &slide, &pos);
		if (!p) {
			continue;
		}
		d->portalnum = (s16)((s32)(r.u8() % 12) - 3);
		propActivate(p);
		propEnable(p);
		doors.push_back(d);
	}
	for (doorobj *d : doors) {
		const uint8_t link = r.u8();
		d->sibling = link < 64 ? nullptr : doors[link % doors.size()];
	}

	liftobj *lift = (liftobj *)s.st.record(OBJTYPE_LIFT);
	ObjModel cage({-100, 100, 0, 20, -100, 100});
	prop *lp = s.st.make(&lift->base, cage, {{{2000, 0, 2000}}});
	if (lp) {
		for (s32 i = 0; i < 4; i++) {
			lift->pads[i] = (s16)((s32)(r.u8() % 5) - 1);
			const uint8_t dn = r.u8();
			lift->doors[i] = dn < 128 || doors.empty() ? nullptr : doors[dn % doors.size()];
		}
		lift->accel = r.f(5.0f);
		lift->maxspeed = r.f(20.0f);
		lift->soundtype = (s8)r.u8();
		lift->base.flags = r.u32() & 0xf0000000u;
	}
	linkliftdoorobj link{};
	if (!doors.empty() && lp) {
		link.door = doors[r.u8() % doors.size()]->base.prop;
		link.door->obj->hidden |= OBJHFLAG_LIFTDOOR;
		link.lift = (r.u8() & 1) ? lp : doors[r.u8() % doors.size()]->base.prop;
		link.stopnum = (s32)r.u8() - 2;
		g_LiftDoors = &link;
	}

	escastepobj *step = (escastepobj *)s.st.record(OBJTYPE_ESCASTEP);
	ObjModel stepmodel({-50, 50, 0, 10, -50, 50});
	prop *sp = s.st.make(&step->base, stepmodel, {{{500, 0, 500}}});
	if (sp) {
		step->base.flags = (r.u8() & 1) ? OBJFLAG_ESCASTEPZ | OBJFLAG_ESCASTEPNOFLOORCOL : OBJFLAG_ESCASTEPNOFLOORCOL;
		step->frame = (s32)(r.u16() % 2000);
	}
	g_NetMode = r.u8() % 3;

	for (s32 frame = 0; frame < 120; frame++) {
		g_Vars.lvupdate60 = r.u8() % 4;
		g_Vars.lvupdate240 = g_Vars.lvupdate60 * 4;
		g_Vars.lvframe60 += g_Vars.lvupdate60;
		g_Vars.lvframe240 += g_Vars.lvupdate240;
		g_Vars.lvframenum++;
		const uint8_t op = r.u8();
		if (!doors.empty()) {
			doorobj *d = doors[r.u8() % doors.size()];
			switch (op % 8) {
			case 0: doorsActivate(d->base.prop, op & 0x10); break;
			case 1: propdoorInteract(d->base.prop); break;
			case 2: doorsRequestMode(d, (op >> 4) % 5); break;
			case 3: doorCallLift(d->base.prop, op & 0x10); break;
			default: break;
			}
		}
		if (lp && op % 8 == 4) {
			liftGoToStop(lift, (s32)(op >> 4) - 4);
		}
		for (doorobj *d : doors) {
			doorTick(d->base.prop);
			doorUpdatePortalIfWindowed(d->base.prop, 1 + (op & 1));
		}
		if (lp) {
			liftTick(lp);
		}
		if (sp) {
			escastepTick(sp);
		}
	}
	for (doorobj *d : doors) {
		(void)doorIsRangeEmpty(d);
	}
	g_LiftDoors = nullptr;
	g_NetMode = 0;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate240 = 4;
	return 0;
}
