// Hover cars, choppers, hoverbikes and hover props built from random setup values on the small object stage (real
// collision, a wall that stops shots): any hover type, flag words, paths from a random path table (pad numbers out
// of range, empty rows, a car on a row outside the table, a next step anywhere), chopper modes, targets and timers,
// ticked for 300 frames of random length with random AI operations between the ticks (attack, stop, targets,
// arming, rockets, next paths, damage limits). Nothing may crash or read out of bounds, and every car and chopper
// stays on a path of its table (or the stray row it was given).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "fuzz_reader.h"
#include "fuzz_seeds.h"
#include "machines_fixture.h"
#include "obj_fixture.h"
#include "pad_fixture.h"

#include "game/chr.h"
#include "game/hover.h"
#include "game/pad.h"

using namespace qvtest;

namespace {

using fuzzseeds::Reader;

constexpr s32 FRAMES = 300;

const u8 kTypes[] = {OBJTYPE_HOVERCAR, OBJTYPE_CHOPPER, OBJTYPE_HOVERBIKE, OBJTYPE_HOVERPROP};

void s_wall(GeoList &room)
{
	sceneWallF(room, 3000, 0, 3000, 2000, -100, 1000);
}

/* A pad number as bad tables hold them: mostly real pads, else anything. */
s32 s_padnum(Reader &r, s32 numpads)
{
	const u8 k = r.u8();
	if (k < 200 && numpads > 0) {
		return k % numpads;
	}
	return (s32)r.u32();
}

struct Vehicle {
	defaultobj *obj;
	prop *p;
};

/* The path a vehicle is on must stay a row of the table (not its end row), or the one stray row. */
void s_checkPath(const path *pth, const std::vector<path> &table, const path &stray)
{
	if (pth && pth != &stray && !(pth >= table.data() && pth + 1 < table.data() + table.size())) {
		abort();
	}
}

void s_aiCall(Reader &r, const Vehicle &v)
{
	chopperobj *chopper = chopperFromHovercar(v.obj);
	switch (r.u8() % 12) {
	case 0: chopperAttack((chopperobj *)v.obj); break;
	case 1: chopperStop((chopperobj *)v.obj); break;
	case 2: chopperSetTarget(v.obj, r.u32()); break;
	case 3: chopperSetArmed(v.obj, r.u8() & 1); break;
	case 4: chopperRestartTimer(v.obj); break;
	case 5: chopperCheckTargetInFov(v.obj, r.u8()); break;
	case 6: chopperCheckTargetInSight(v.obj); break;
	case 7:
		if (chopper) {
			chopperFireRocket(chopper, r.u8() & 1);
		}
		break;
	case 8:
		if (chopper) {
			chopperSetMaxDamage(chopper, (s32)(s16)r.u16());
			chopperGetTimer(chopper);
		}
		break;
	case 9:
		if (v.obj->type == OBJTYPE_HOVERCAR) {
			hovercarStartNextPath((hovercarobj *)v.obj);
		}
		break;
	case 10:
		if (v.obj->type == OBJTYPE_HOVERCAR) {
			hovercarFindNextPath((hovercarobj *)v.obj);
		}
		break;
	default:
		if (objIsHoverpropOrBike(v.obj)) {
			hoverpropSetTurnAngle(v.obj, r.f(7));
			hoverpropGetTurnAngle(v.obj);
		}
		break;
	}
}

void s_writeSeeds(void)
{
	// Pads, paths and one vehicle of each kind in turn: a chopper attacking a near target, a car on a looping path,
	// a bike and a prop of hover rows 0 and 3; then the same with every AI operation between the ticks.
	for (u8 kind = 0; kind < 4; kind++) {
		for (u8 ai = 0; ai < 2; ai++) {
			std::vector<uint8_t> b = {4, 10, 10, 80, 10, 80, 80, 10, 80, // four pads
				1, 4, 0, 1, 2, 3, PATHFLAG_HOVERCAR | PATHFLAG_LOOP, // one looping path
				1, kind, 20, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // one vehicle, its setup values
				(uint8_t)(kind == 1 ? 1 : kind == 2 ? 3 : 0), 0xff, 0xff, 1, 1, 0, 0, 0};
			b.push_back(ai ? 0xff : 0);
			for (int i = 0; i < 64; i++) {
				b.push_back((uint8_t)(i * 37 + kind));
			}
			char name[32];
			snprintf(name, sizeof(name), "vehicle%d_ai%d.bin", kind, ai);
			fuzzseeds::writeSeed(name, b);
		}
	}
	// A patrolling chopper whose setup starts its AI timer at the top of its range.
	fuzzseeds::writeSeed("chopper_timer_top.bin", std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 3, 4, 80, 10, 80, 80, 10, 4, 0, 0, 0, 0, 69, 83, 72, 67, 79, 76, 58, 32, 101, 120, 116, 114, 223, 4, 41, 78, 115, 152, 189, 65, 7, 44, 81, 118, 155, 192, 229, 10, 47, 84, 121, 1, 0, 0, 0, 0, 0, 0, 255, 54, 3, 198, 235, 16, 53, 90, 255, 255, 255, 255, 255, 255, 127, 164, 201, 238, 77, 79, 68, 58, 0, 1, 255, 255, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 4, 0, 1});
}

} // namespace

/* The movement library is not linked here: nobody holds anything. */
extern "C" prop *bmoveGetGrabbedProp(void)
{
	return nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "vehicles", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{data, size};
	machineRecord() = MachineRecord();
	ObjStage st(64, s_wall);
	ObjModel hull{ObjBox{-60, 60, -20, 40, -120, 120}};
	player *pl = st.addPlayer({{{0, 100, 0}}});
	auto chrmem = std::make_unique<u8[]>(sizeof(chrdata));
	memset(chrmem.get(), 0, sizeof(chrdata));
	chrdata *chr = (chrdata *)chrmem.get();
	prop body{};
	body.type = PROPTYPE_PLAYER;
	body.chr = chr;
	body.rooms[0] = 1;
	body.rooms[1] = -1;
	chr->prop = &body;
	pl->prop = &body;

	// Pads.
	PadFileBuilder b;
	const s32 numpads = r.u8() % 9;
	for (s32 i = 0; i < numpads; i++) {
		PadRecord pad;
		pad.header = 1u << 4;
		pad.pos = {r.u8() * 16.0f, r.u8() * 4.0f, r.u8() * 16.0f};
		b.pads.push_back(pad);
	}
	std::vector<uint8_t> padsfile = b.build();
	padsSetFile(padsfile.data(), (u32)padsfile.size());

	// The path table: rows of any length (pads arrays end in -1 as the setup leaves them), then its end row.
	const s32 numpaths = r.u8() % 5;
	std::vector<std::vector<s32>> padlists((size_t)numpaths + 1);
	std::vector<path> paths;
	for (s32 i = 0; i < numpaths; i++) {
		const u16 len = r.u8() % 7;
		std::vector<s32> &pads = padlists[(size_t)i];
		for (u16 k = 0; k < len; k++) {
			pads.push_back(s_padnum(r, numpads));
		}
		pads.push_back(-1);
		path row{};
		row.pads = pads.data();
		row.len = len;
		row.flags = r.u8();
		row.id = (u8)i;
		paths.push_back(row);
	}
	paths.push_back(path{});
	padlists.back() = {s_padnum(r, numpads), s_padnum(r, numpads), -1};
	path stray{};
	stray.pads = padlists.back().data();
	stray.len = 2;
	stray.flags = PATHFLAG_HOVERCAR | PATHFLAG_TAKEN;
	g_StageSetup.paths = (r.u8() & 7) ? paths.data() : nullptr;

	// The vehicles.
	std::vector<Vehicle> vehicles;
	std::vector<std::unique_ptr<fireslotthing>> slots;
	std::vector<std::unique_ptr<beam>> beams;
	const s32 count = 1 + r.u8() % 5;
	for (s32 i = 0; i < count; i++) {
		const u8 type = kTypes[r.u8() % 4];
		const u32 flags = r.u32() & ~(u32)OBJFLAG_COLLIDES;
		defaultobj *obj = st.record(type, flags);
		prop *p = st.make(obj, hull, {{{r.u8() * 12.0f, r.u8() * 4.0f, r.u8() * 12.0f}}});
		if (!p) {
			break;
		}
		auto pathOf = [&](u8 k) -> path * {
			if (k % 4 == 0) {
				return nullptr;
			}
			if (k % 4 == 1) {
				return &stray;
			}
			return numpaths ? &paths[(size_t)(k % numpaths)] : nullptr;
		};
		if (type == OBJTYPE_HOVERCAR) {
			hovercarobj *car = (hovercarobj *)obj;
			car->path = pathOf(r.u8());
			car->nextstep = (s32)(s8)r.u8();
			car->speed = r.f(20);
			car->speedaim = r.f(20);
			car->speedtime60 = r.f(200);
			car->status = (s16)r.u16();
			car->dead = (s16)(r.u8() & 1);
			car->deadtimer60 = (s16)r.u16();
			car->sparkstimer60 = (s16)r.u16();
		} else if (type == OBJTYPE_CHOPPER) {
			chopperobj *c = (chopperobj *)obj;
			slots.push_back(std::make_unique<fireslotthing>());
			beams.push_back(std::make_unique<beam>());
			beams.back()->age = -1;
			fireslotthing *slot = slots.back().get();
			slot->beam = beams.back().get();
			slot->unk08 = -1;
			slot->unk0c = r.f(2);
			slot->unk10 = r.f(1);
			c->fireslotthing = (r.u8() & 7) ? slot : nullptr;
			c->path = pathOf(r.u8());
			c->nextstep = (s32)(s8)r.u8();
			c->target = (s16)r.u16();
			c->attackmode = r.u8() % 5;
			c->weaponsarmed = r.u8() & 1;
			c->cw = r.u8() & 1;
			c->power = r.f(2);
			c->timer60 = (s32)r.u32();
			c->patroltimer60 = (s32)(s16)r.u16();
			c->targetvisible = r.u8() & 1;
			c->ontarget = r.u8() & 1;
			c->bobstrength = r.f(1);
			c->dead = r.u8() & 1;
		} else {
			hov *h = type == OBJTYPE_HOVERBIKE ? &((hoverbikeobj *)obj)->hov : &((hoverpropobj *)obj)->hov;
			h->type = r.u8();
			h->flags = r.u8();
			h->yrot = r.f(7);
			h->prevframe60 = h->prevgroundframe60 = -1;
		}
		vehicles.push_back({obj, p});
	}
	body.pos = {{{r.u8() * 12.0f, r.u8() * 2.0f, r.u8() * 12.0f}}};
	const u8 aimask = r.u8();

	g_Vars.lvframe60 = 100;
	for (s32 f = 0; f < FRAMES; f++) {
		g_Vars.lvupdate60 = 1 + r.u8() % 3;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal = (f32)g_Vars.lvupdate60;
		g_Vars.lvupdate240 = g_Vars.lvupdate60 * 4;
		for (const Vehicle &v : vehicles) {
			if (aimask && (r.u8() & aimask) != 0) {
				s_aiCall(r, v);
			}
			switch (v.obj->type) {
			case OBJTYPE_HOVERCAR: hovercarTick(v.p); break;
			case OBJTYPE_CHOPPER: chopperTick(v.p); break;
			case OBJTYPE_HOVERBIKE: hoverbikeTick(v.p, r.u8() & 1); break;
			default: hoverpropTick(v.p, r.u8() & 1); break;
			}
			if (v.obj->type == OBJTYPE_HOVERCAR) {
				s_checkPath(((const hovercarobj *)v.obj)->path, paths, stray);
			} else if (v.obj->type == OBJTYPE_CHOPPER) {
				s_checkPath(((const chopperobj *)v.obj)->path, paths, stray);
			}
		}
		g_Vars.lvframe60 += g_Vars.lvupdate60;
	}
	g_StageSetup.paths = nullptr;
	return 0;
}
