// Random weapon and graph records, ammo types and slots through the gun
// lookups, the automatic choice, ammunition, the inventory's cycling and
// the active menu's slot details.
#include <stdint.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "boot.h"
#include "framesvc.h"
#include "fuzz_reader.h"
#include "game/activemenu.h"
#include "game/bgun.h"
#include "game/inv.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "weapon_fixture.h"

namespace {

using Reader = fuzzseeds::BigEndianReader;

void s_startPlayer(void)
{
	// The target reads g_Vars.currentplayer right after this, so one player must exist and be
	// selected first.
	weaponfix::startPlayers(1);
	setCurrentPlayerNum(0);
}

// Each of the two functions starts with a byte whose low bits choose what is added: 1 a function
// record, 2 ammunition, 4 a graph. A byte of 5 thus gives a function and a graph with no
// ammunition record, and how much input a weapon uses depends on these bytes.
void s_weapon(weaponfix::Set &set, Reader &r)
{
	const s32 num = r.u8() % WEAPON_NUM_RUNTIME;
	weapon &w = set.add(num, r.u32(), (u16)r.u32());
	for (s32 i = 0; i < 2; i++) {
		const uint8_t has = r.u8();
		if (has & 1) {
			weaponfunc_any_t &f = set.func(num, i, (s32)r.u32(), r.u32());
			f.base.ammoindex = (s8)r.u8();
			f.shootauto.maxrpm = r.f32();
			f.shoot.damage = r.f32();
			f.special.specialfunc = (s32)r.u32();
		}
		if (has & 2) {
			set.ammo(num, i, r.u32(), (s16)r.u32(), r.u8());
		}
		if (has & 4) {
			weapon_graph_held_function_t &h = set.graph(num, i);
			// Each has_ flag is read apart from its value, so a graph can carry a value that its
			// flag marks as absent.
			h.has_function_type_id = r.u8() & 1;
			h.function_type_id = (s32)r.u32();
			h.ammo_slot = (s32)r.u32();
			h.has_damage = r.u8() & 1;
			h.damage = r.f32();
			h.has_max_rpm = r.u8() & 1;
			h.max_rpm = r.f32();
			h.has_sight = r.u8() & 1;
			h.sight = r.u32();
			h.has_device = r.u8() & 1;
			h.device = r.u32();
			h.flags = r.u32();
		}
	}
	if (r.u8() & 1) {
		set.aim(num).zoomfov = r.f32();
	}
	(void)w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{{data, size}};
	s_startPlayer();
	weaponfix::Set set;
	weaponfix::preparePlayer(&set);
	player *p = g_Vars.currentplayer;
	const s32 nweapons = r.u8() % 12;
	for (s32 i = 0; i < nweapons; i++) {
		s_weapon(set, r);
	}
	const s32 ngives = r.u8() % 40;
	for (s32 i = 0; i < ngives; i++) {
		// The cast keeps the sign: a byte of 0xff asks for weapon -1.
		const s32 w = (s8)r.u8();
		if (r.u8() & 1) {
			invGiveDoubleWeapon(w, (s8)r.u8());
		} else {
			invGiveSingleWeapon(w);
		}
	}
	p->gunctrl.weaponnum = (s8)r.u8();
	p->gunctrl.ammotypes[0] = (s8)r.u8();
	p->gunctrl.ammotypes[1] = (s8)r.u8();
	p->hands[1].inuse = r.u8() & 1;
	p->hands[0].gset.weaponfunc = r.u8() & 1;
	// Between 0 and 3 rounds of each type are held, so guns run empty often.
	for (s32 t = 0; t < NUM_AMMOTYPES; t++) {
		p->ammoheldarr[t] = (s32)(r.u8() % 4);
	}

	while (r.n > 0) {
		// Braces evaluate their elements from left to right, so the three bytes are taken in a
		// fixed order and an input replays the same way.
		gset gs = {r.u8(), 0, r.u8(), (u8)(r.u8() & 1)};
		const s32 type = (s32)r.u32();
		switch (r.u8() % 12) {
		case 0: (void)gsetGetDamage(&gs); (void)gsetGetImpactForce(&gs); (void)gsetGetSinglePenetration(&gs); break;
		case 1: (void)weaponGetNumTicksPerShot(gs.weaponnum, gs.weaponfunc); break;
		case 2: (void)currentPlayerGetSight(); (void)currentPlayerGetGunZoomFov(); break;
		case 3: currentPlayerSetDeviceActive(gs.weaponnum, gs.unk063a & 1); break;
		case 4: bgunAutoSwitchWeapon(); break;
		case 5: bgunSetAmmoQuantity(type, (s32)r.u32()); break;
		case 6: (void)bgunGetAmmoCount(type); (void)bgunGetReservedAmmoCount(type); (void)bgunHasAmmoForWeapon(type); break;
		case 7: bgunCycleForward(); bgunCycleBack(); break;
		case 8: bgunGiveMaxAmmo(gs.unk063a & 1); break;
		case 9: {
			const weapon_graph_held_function_t *h = bgunGetHeldGraph(&gs);
			(void)bgunGetAmmoIndexFromGraph(weaponGetFunctionById(gs.weaponnum, gs.weaponfunc), h);
			(void)bgunGetFunctionTypeFromGraph(weaponGetFunctionById(gs.weaponnum, gs.weaponfunc), h);
			break;
		}
		case 10: {
			amOpen();
			// The screen is set after amOpen, to 0, 1 or 2.
			g_AmMenus[0].screenindex = (s8)(gs.unk063a % 3);
			for (s32 slot = 0; slot < 9; slot++) {
				u32 flags = 0;
				char label[AM_LABEL_SIZE];
				amGetSlotDetails(slot, &flags, label);
			}
			// The remainder keeps the slot within 0 to 8, the range just queried.
			amApply(gs.weaponnum % 9);
			break;
		}
		// The remainder is below 12, so this is operation 11.
		default: (void)bgunConsiderToggleGunFunction(type, gs.unk063a & 1, 0, 0); break;
		}
	}
	// The set is local to this call, so the global pointer must be cleared before it goes out of
	// scope.
	weaponfix::g_Set = nullptr;
	return 0;
}
