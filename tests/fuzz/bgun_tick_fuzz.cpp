// Random weapon records (functions, flags, ammo slots and types, rates and
// recoil times, graph values, command lists) and a trigger script through 600 frames of the
// weapon tick, with equip requests, reload requests, function toggles,
// dual wielding, death and disarm mixed in.
#include <stdint.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <vector>

#include "boot.h"
#include "framesvc.h"
#include "fuzz_reader.h"
#include "game/bgun.h"
#include "game/inv.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "weapon_fixture.h"

namespace {

using Reader = fuzzseeds::BigEndianReader;

/* Command lists of the weapons: include and random targets point at other lists of the pool or nowhere. */
std::deque<std::vector<guncmd>> s_Lists;

// Builds one list from the input, stores it in s_Lists and returns its address. A list joins the
// pool only once it is finished, so a type 6 or 7 target can be an earlier list but never itself
// or a later one, and no cycle can form. The deque leaves its elements in place as it grows, so
// addresses handed out stay valid until the pool is cleared.
guncmd *s_list(Reader &r)
{
	const s32 n = r.u8() % 12;
	std::vector<guncmd> l;
	for (s32 i = 0; i < n; i++) {
		guncmd c = {(u8)(r.u8() % 12), (u8)(r.u8() % 3), (u16)r.u32(), (intptr_t)(s32)r.u32()};
		if (c.type == 6 || c.type == 7) {
			const uint8_t t = r.u8();
			// Types 6 and 7 carry an address here, so the random number is replaced. With 4 lists
			// in the pool, t = 6 picks index 2 and t = 7, being odd, gives null.
			c.unk04 = s_Lists.empty() || (t & 1) ? 0 : (intptr_t)s_Lists[t % s_Lists.size()].data();
		}
		l.push_back(c);
	}
	// The zero entry closes every list, so even n = 0 leaves one entry to read.
	l.push_back({0, 0, 0, 0});
	s_Lists.push_back(l);
	return s_Lists.back().data();
}

void s_startPlayer(void)
{
	weaponfix::startPlayers(1);
	setCurrentPlayerNum(0);
}

void s_weapon(weaponfix::Set &set, Reader &r)
{
	const s32 num = r.u8() % WEAPON_NUM_RUNTIME;
	weapon &w = set.add(num, r.u32(), (u16)r.u32());
	if (r.u8() & 1) {
		w.equip_animation = s_list(r);
		w.unequip_animation = s_list(r);
		w.pritosec_animation = s_list(r);
	}
	for (s32 i = 0; i < 2; i++) {
		// Bits of has: 1 adds the function, 2 the ammo, 4 the graph record, 8 a reload list, 16 a
		// fire list. Bit 8 counts only together with 2, and 16 only where a function exists, so
		// 0x13 gives function, ammo and fire list.
		const uint8_t has = r.u8();
		if (has & 1) {
			weaponfunc_any_t &f = set.func(num, i, (s32)r.u32(), r.u32());
			f.base.ammoindex = (s8)r.u8();
			f.shoot.unk24 = (s8)r.u8();
			f.shoot.unk25 = (s8)r.u8();
			f.shoot.unk26 = (s8)r.u8();
			f.shoot.unk27 = (s8)r.u8();
			f.shoot.recoverytime60 = (s8)r.u8();
			f.shoot.duration60 = r.u8();
			f.shoot.shootsound = (u16)r.u32();
			f.shootauto.initialrpm = r.f32();
			f.shootauto.maxrpm = r.f32();
			f.shootauto.turretaccel = (s8)r.u8();
			f.shootauto.turretdecel = (s8)r.u8();
		}
		if (has & 2) {
			inventory_ammo &a = set.ammo(num, i, r.u8(), (s16)r.u32(), r.u8());
			if (has & 8) {
				a.reload_animation = s_list(r);
			}
		}
		if ((has & 16) && set.weapons[num]->functions[i]) {
			set.weapons[num]->functions[i]->fire_animation = s_list(r);
		}
		if (has & 4) {
			weapon_graph_held_function_t &h = set.graph(num, i);
			h.has_function_type_id = r.u8() & 1;
			h.function_type_id = (s32)r.u32();
			h.ammo_slot = (s32)r.u32();
			h.has_max_rpm = r.u8() & 1;
			h.max_rpm = r.f32();
			h.has_turret_accel = r.u8() & 1;
			h.turret_accel = (s32)r.u32();
			h.has_recoil_anim_unk27 = r.u8() & 1;
			h.recoil_anim_unk27 = (s32)r.u32();
			h.flags = r.u32();
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{{data, size}};
	s_startPlayer();
	weaponfix::Set set;
	weaponfix::preparePlayer(&set);
	player *p = g_Vars.currentplayer;
	bgunReset();
	const s32 nweapons = r.u8() % 8;
	for (s32 i = 0; i < nweapons; i++) {
		s_weapon(set, r);
	}
	const s32 ngives = r.u8() % 16;
	for (s32 i = 0; i < ngives; i++) {
		invGiveSingleWeapon(r.u8() % WEAPON_NUM_RUNTIME);
	}
	for (s32 t = 0; t < NUM_AMMOTYPES; t++) {
		p->ammoheldarr[t] = (s32)(r.u8() % 64);
	}
	g_Vars.tickmode = 1;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60f = 1.0f;
	for (s32 f = 0; f < 600; f++) {
		g_Vars.lvframenum = f;
		g_Vars.lvframe60 = f;
		const uint8_t op = r.u8();
		// The high half of op picks the event; the low bit is both the trigger and, for some
		// events, their argument. 0x21 requests a reload with argument 1 and ticks with the
		// trigger held. Halves 0 and 9 to 15 leave only the trigger.
		switch (op >> 4) {
		case 1: bgunEquipWeapon(r.u8() % WEAPON_NUM_RUNTIME); break;
		case 2: bgunReloadIfPossible(op & 1); break;
		case 3: p->gunctrl.dualwielding = op & 1; break;
		case 4: p->gunctrl.invertgunfunc = op & 1; break;
		case 5: p->hands[op & 1].activatesecondary = 1; break;
		case 6: bgunHandlePlayerDead(); break;
		case 7: bgunDisarm(nullptr); break;
		case 8: p->hands[op & 1].animmode = 2; break;
		default: break;
		}
		bgunTickGameplay(op & 1);
		bgunTickUnequippedReload();
	}
	// set is a local and the lists are about to be freed, so the fixture's global pointer is
	// dropped first.
	weaponfix::g_Set = nullptr;
	s_Lists.clear();
	return 0;
}
