/*
 * Shield hits over random prop trees: a body of up to 48 matrix nodes
 * under random parents (indices past 31 and past 19 included), up to three
 * object props hanging from random nodes, then random hits (any box of the
 * tree or none, any side, with or without a position), ticks of random
 * length and draws of the shield and of the cloak's captures and shells.
 * Whatever the tree, nothing is read or written out of range and every walk
 * ends.
 */
#include <stdint.h>

#include <memory>
#include <vector>

#include "fuzz_reader.h"
#include "game/chrmgr.h"
#include "game/cloak.h"
#include "game/shieldhit.h"
#include "lib/vars.h"
#include "shieldtree.h"

using qvtest::ShieldModel;

extern "C" void __wrap_cam0f0b4d68(const coord *in, f32 out[2])
{
	out[0] = in->x;
	out[1] = in->y;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzzseeds::Reader r{data, size};
	static std::vector<Gfx> gdl(60000);

	ShieldModel body;
	std::vector<modelnode *> parts;
	const s32 nparts = 1 + r.u8() % 48;
	for (s32 i = 0; i < nparts; i++) {
		modelnode *parent = i ? parts[(size_t)(r.u8() % i)] : nullptr;
		parts.push_back(body.part(parent, r.f(200), r.f(200), r.f(200), 1 + (r.u8() & 63)));
	}
	body.finish(false);
	body.def.scale = (r.u8() & 1) ? 0.1f : 1.0f;
	body.m.scale = body.def.scale;

	chrdata chr{};
	prop chrprop{};
	chr.model = &body.m;
	chr.prop = &chrprop;
	chr.cshield = r.f(10);
	chr.cmnum = (s8)r.u8();
	chr.cmnum2 = (s8)r.u8();
	body.m.chr = &chr;
	chrprop.type = PROPTYPE_CHR;
	chrprop.flags = PROPFLAG_ONSCREEN;
	chrprop.chr = &chr;

	const s32 nobjs = r.u8() % 4;
	std::vector<std::unique_ptr<ShieldModel>> objmodels;
	std::vector<std::unique_ptr<defaultobj>> objs;
	std::vector<std::unique_ptr<prop>> objprops;
	prop *last = nullptr;
	for (s32 i = 0; i < nobjs; i++) {
		auto om = std::make_unique<ShieldModel>();
		const s32 n = 1 + r.u8() % 3;
		modelnode *root = om->part(nullptr, 0, 0, 0, 5);
		for (s32 k = 1; k < n; k++) {
			om->part(root, r.f(20), r.f(20), r.f(20), 3);
		}
		om->finish(r.u8() & 1);
		om->m.attachedtomodel = &body.m;
		om->m.attachedtonode = parts[(size_t)(r.u8() % nparts)];
		auto obj = std::make_unique<defaultobj>();
		auto p = std::make_unique<prop>();
		*obj = defaultobj{};
		*p = prop{};
		obj->model = &om->m;
		obj->prop = p.get();
		obj->flags3 = (r.u8() & 1) ? OBJFLAG3_SHIELDWEAK : 0;
		p->type = (r.u8() & 1) ? PROPTYPE_OBJ : PROPTYPE_WEAPON;
		p->flags = PROPFLAG_ONSCREEN;
		p->obj = obj.get();
		p->parent = &chrprop;
		if (last) {
			last->next = p.get();
			p->prev = last;
		} else {
			chrprop.child = p.get();
		}
		last = p.get();
		objmodels.push_back(std::move(om));
		objs.push_back(std::move(obj));
		objprops.push_back(std::move(p));
	}

	shieldhit records[NUM_SHIELDHITS] = {};
	g_ShieldHits = records;
	g_ShieldHitActive = 0;
	for (s32 i = 0; i < CLOAK_NUM_CAPTURES; i++) {
		var8009ccc0[i] = (r.u8() & 7) ? 1 + i : 0x900;
	}
	g_Vars.lvframe60 = 100;

	const s32 steps = r.u8() % 64;
	for (s32 s = 0; s < steps; s++) {
		const u8 op = r.u8();
		switch (op % 4) {
		case 0: {
			// A hit: on a body box, an object's box or the whole prop.
			const u8 which = r.u8();
			s16 pos[3] = {(s16)r.u16(), (s16)r.u16(), (s16)r.u16()};
			if (which % 3 == 0 || objprops.empty()) {
				ShieldModel &m = body;
				shieldhitCreate(&chrprop, r.f(10), &chrprop, m.boxes[(size_t)(r.u8() % m.boxes.size())], &m.m,
					(s8)r.u8(), (which & 8) ? pos : nullptr);
			} else if (which % 3 == 1) {
				const size_t k = r.u8() % objprops.size();
				ShieldModel &m = *objmodels[k];
				shieldhitCreate(&chrprop, r.f(10), objprops[k].get(), m.boxes[(size_t)(r.u8() % m.boxes.size())],
					&m.m, (s8)r.u8(), (which & 8) ? pos : nullptr);
			} else {
				shieldhitCreate(&chrprop, r.f(10), nullptr, nullptr, nullptr, 0, nullptr);
			}
			break;
		}
		case 1: {
			const s32 dt = r.u8() % 12;
			g_Vars.lvupdate60 = dt;
			g_Vars.lvupdate60f = (f32)dt;
			g_Vars.lvupdate240 = dt * 4;
			g_Vars.lvframe60 += dt;
			g_Vars.thisframestart240 += dt * 4;
			shieldhitsTick();
			break;
		}
		case 2:
			chr.cloakfadefrac = r.u8() & 127;
			chr.cloakfadefinished = r.u8() & 1;
			chr.cmcount = r.u16() % 400;
			chrRenderShield(gdl.data(), &chr, r.u8());
			break;
		default:
			chrRenderCloak(gdl.data(), &chrprop, &chrprop);
			if (!objprops.empty()) {
				shieldhitRender(gdl.data(), objprops[0].get(), objprops[0].get(), 255, 0, 0, 1, 2, 3);
			}
			break;
		}
	}
	shieldhitsRemoveByProp(&chrprop);
	for (auto &p : objprops) {
		shieldhitsRemoveByProp(p.get());
	}
	g_ShieldHits = nullptr;
	g_ShieldHitActive = 0;
	return 0;
}
