/*
 * The authored weapon table, g_WeaponData and g_BotPrefData: the project's
 * own placeholder records (PLACEHOLDER DATA, copied from nothing) until a
 * real table is installed. A handful of generic records - a sidearm, an
 * automatic, a launcher, a thrown weapon, a blade, a gadget, a device, a
 * carried item - are shared by the slots, so every function type the
 * exporter knows is exported. They name no model files (the placeholder
 * model table has none either) and take their animation lists from the
 * authored animation table, so the archives embed real animation archives.
 */
#include <stddef.h>

#include "romextract_qvanim.h"
#include "weapondata.h"

namespace {

noisesettings s_noise = { 10.0f, 60.0f, 5.0f, 1.0f, 0.5f };
recoilsettings s_recoil = { 0.5f, 0.25f, 0.1f, 0.0f, 3 };
invaimsettings s_aim = { 60.0f, 1.0f, 1.0f, 0.5f, 0.9f, 0.95f, 1, 0, 0 };

gunviscmd s_visCmds[] = { { 1, 0, 0, 2, 0 }, { 0, 0, 0, 0, 0 } };
modelpartvisibility s_partVis[] = { { 1, 1 }, { 2, 0 }, { 255, 0 } };

inventory_ammo s_ammoClip = { 1, 1, 12, nullptr, 0 };
inventory_ammo s_ammoBelt = { 2, 1, 30, nullptr, 0 };
inventory_ammo s_ammoRound = { 3, 0, 1, nullptr, 0 };

weaponfunc_shoot s_singleShot = { { 1, 0, 0, 0, &s_noise, nullptr, 0 }, &s_recoil, 10, 1.0f, 2.0f, 0, 0, 0, 0,
	1.0f, 1.0f, 0.5f, 1.0f, 4, 3, 1 };
weaponfunc_shoot s_burstShot = { { 1, 0, 0, 0, &s_noise, nullptr, 0x2 }, &s_recoil, 12, 0.8f, 3.0f, 0, 0, 0, 0,
	1.0f, 1.0f, 0.5f, 1.0f, 4, 3, 1 };
weaponfunc_shootauto s_autoShot = { { { 257, 0, 0, 0, &s_noise, nullptr, 0 }, &s_recoil, 4, 0.6f, 4.0f, 0, 0, 0,
	0, 0.5f, 0.5f, 0.25f, 0.5f, 2, 4, 1 }, 300.0f, 600.0f, nullptr, nullptr, 2, 2 };
weaponfunc_shootprojectile s_launch = { { { 513, 0, 0, 0, &s_noise, nullptr, 0 }, &s_recoil, 30, 5.0f, 0.0f, 0,
	0, 0, 0, 2.0f, 2.0f, 1.0f, 2.0f, 8, 5, 0 }, 287, 0, 1.0f, 20, 0.0f, 4000, 600, 0.0f, 6 };
weaponfunc_throw s_throw = { { 2, 0, 0, 0, nullptr, nullptr, 0 }, 274, 60, 30, 4.0f };
weaponfunc_melee s_strike = { { 3, 0, 0, -1, nullptr, nullptr, 0 }, 1.0f, 60.0f };
weaponfunc_special s_boost = { { 4, 0, 0, -1, nullptr, nullptr, 0 }, 6, 20, 7 };
weaponfunc_device s_device = { { 5, 0, 0, -1, nullptr, nullptr, 0 }, 1 };

/* Records: hi and lo model, four animation lists (bound below), two functions, two ammunitions, aim, offsets. */
weapon s_sidearm = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_singleShot.base, &s_burstShot.base },
	{ &s_ammoClip, nullptr }, &s_aim, -20.0f, 10.0f, -12.0f, -25.0f, 1.0f, s_visCmds, s_partVis, 0, 0, 0, 0, 0 };
/* The automatic is dual-wieldable (flag 0x1000): a pair of it can be held, one in each hand. */
weapon s_automatic = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_autoShot.base.base, &s_singleShot.base },
	{ &s_ammoBelt, nullptr }, &s_aim, -24.0f, 12.0f, -14.0f, -28.0f, 1.0f, s_visCmds, s_partVis, 0, 0, 0, 0, 0x1000 };
weapon s_launcher = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_launch.base.base, nullptr },
	{ &s_ammoRound, nullptr }, &s_aim, -30.0f, 14.0f, -16.0f, -30.0f, 1.0f, s_visCmds, s_partVis, 0, 0, 0, 0, 0 };
weapon s_thrown = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_throw.base, &s_throw.base },
	{ &s_ammoRound, &s_ammoRound }, nullptr, -10.0f, 8.0f, -10.0f, -20.0f, 1.0f, nullptr, nullptr, 0, 0, 0, 0, 0 };
weapon s_blade = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_strike.base, &s_throw.base }, { nullptr, nullptr },
	nullptr, -10.0f, 8.0f, -10.0f, -20.0f, 1.0f, nullptr, nullptr, 0, 0, 0, 0, 0 };
weapon s_gadget = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_boost.base, nullptr }, { nullptr, nullptr },
	nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr, 0, 0, 0, 0, 0 };
weapon s_worn = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_device.base, nullptr }, { nullptr, nullptr },
	nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr, 0, 0, 0, 0, 0 };
weapon s_fists = { 0, 0, nullptr, nullptr, nullptr, nullptr, { &s_strike.base, nullptr }, { nullptr, nullptr },
	nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr, 0, 0, 0, 0, 0 };
weapon s_item = { 0, 0, nullptr, nullptr, nullptr, nullptr, { nullptr, nullptr }, { nullptr, nullptr }, nullptr, 0.0f,
	0.0f, 0.0f, 0.0f, 0.0f, nullptr, nullptr, 0, 0, 0, 0, 0 };

/* Slot by slot, by the kind of thing the slot's catalog id names. */
weapon *s_slots[WEAPONDATA_SLOT_COUNT] = {
	nullptr, &s_fists, &s_sidearm, &s_sidearm, &s_sidearm, &s_sidearm, &s_sidearm, &s_sidearm, // 0-7
	&s_sidearm, &s_sidearm, &s_automatic, &s_automatic, &s_automatic, &s_automatic, &s_thrown, &s_automatic, // 8-15
	&s_automatic, &s_automatic, &s_automatic, &s_sidearm, &s_automatic, &s_sidearm, &s_automatic, &s_launcher, // 16-23
	&s_launcher, &s_launcher, &s_blade, &s_launcher, &s_sidearm, &s_automatic, &s_thrown, &s_thrown, // 24-31
	&s_thrown, &s_thrown, &s_thrown, &s_gadget, &s_sidearm, &s_worn, &s_worn, &s_worn, // 32-39
	&s_worn, &s_worn, &s_worn, &s_item, &s_launcher, &s_thrown, &s_item, &s_worn, // 40-47
	&s_item, &s_item, &s_item, &s_item, &s_item, &s_thrown, &s_thrown, &s_thrown, // 48-55
	&s_item, &s_item, &s_item, &s_item, &s_item, &s_item, &s_item, &s_item, // 56-63
	&s_item, &s_item, &s_item, &s_item, &s_item, &s_item, &s_item, &s_item, // 64-71
	&s_item, &s_item, &s_item, &s_launcher, &s_launcher, &s_launcher, &s_launcher, &s_item, // 72-79
	&s_launcher, &s_automatic, &s_automatic, &s_item, &s_item, &s_worn, // 80-85
};

/* The worn devices each switch their own bit of the player's active devices: one shared record would make the
 * drone and the scanners turn on night vision. Slot, device bit. */
const struct {
	s32 slot;
	u32 device;
} kDevices[] = { { 37, 0x1 }, { 38, 0x4 }, { 39, 0x2 }, { 40, 0x8 }, { 41, 0x40 }, { 47, 0x10 }, { 85, 0x20 } };
constexpr s32 kNumDevices = sizeof(kDevices) / sizeof(kDevices[0]);
weaponfunc_device s_devices[kNumDevices];
weapon s_worns[kNumDevices];

aibotweaponpreference s_prefs[WEAPONDATA_SLOT_COUNT];

/* Animation lists come from the animation table's rows, which are constant-initialised before this runs. */
const guncmd *s_list(s32 row)
{
	return g_AnimData && row >= 0 && row < g_AnimDataCount ? g_AnimData[row].cmds : nullptr;
}

bool s_bind()
{
	for (weapon *w : { &s_sidearm, &s_automatic, &s_launcher, &s_thrown, &s_blade }) {
		w->equip_animation = (guncmd *)s_list(0);
		w->unequip_animation = (guncmd *)s_list(0);
		w->pritosec_animation = (guncmd *)s_list(3);
		w->sectopri_animation = (guncmd *)s_list(3);
	}
	s_singleShot.base.fire_animation = s_burstShot.base.fire_animation = (guncmd *)s_list(1);
	s_autoShot.base.base.fire_animation = (guncmd *)s_list(1);
	s_launch.base.base.fire_animation = (guncmd *)s_list(1);
	s_ammoClip.reload_animation = s_ammoBelt.reload_animation = s_ammoRound.reload_animation = (guncmd *)s_list(2);
	for (s32 i = 0; i < kNumDevices; i++) {
		s_devices[i] = s_device;
		s_devices[i].device = kDevices[i].device;
		s_worns[i] = s_worn;
		s_worns[i].functions[0] = &s_devices[i].base;
		s_slots[kDevices[i].slot] = &s_worns[i];
	}
	for (s32 i = 0; i < WEAPONDATA_SLOT_COUNT; i++) {
		s_prefs[i].unk00 = (u8)(i % 4);
		s_prefs[i].haspriammogoal = s_slots[i] && s_slots[i]->ammos[0] ? 1 : 0;
		s_prefs[i].pridistconfig = 1;
		s_prefs[i].secdistconfig = 2;
	}
	return true;
}

[[maybe_unused]] const bool s_bound = s_bind();

} // namespace

extern "C" {

weapon **g_WeaponData = s_slots;
aibotweaponpreference *g_BotPrefData = s_prefs;
s32 g_BotPrefDataCount = WEAPONDATA_SLOT_COUNT;

} // extern "C"
