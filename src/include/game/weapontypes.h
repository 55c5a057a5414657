#ifndef QV_GAME_WEAPONTYPES_H
#define QV_GAME_WEAPONTYPES_H
/*
 * Weapon definitions as the weapon code and the weapon record parser share
 * them: the weapon record, its firing functions and ammunition, the
 * simulants' weapon preference, the multiplayer weapon table's row, and the
 * settings, visibility and gun command records a weapon points at.
 */
#include "types.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WEAPON_DISABLED 84
#define NUM_MPWEAPONS 51

/* One gun command; unk04 holds a number or a pointer to another command run. */
typedef struct guncmd {
	u8 type;
	u8 unk01;
	u16 unk02;
	intptr_t unk04;
} guncmd;

typedef struct invaimsettings {
	f32 zoomfov;
	f32 guntransup;
	f32 guntransdown;
	f32 guntransside;
	f32 aimdamppal;
	f32 aimdamp;
	u8 tracktype : 4;
	u8 unk18_04 : 4;
	u32 flags;
} invaimsettings;

typedef struct noisesettings {
	f32 minradius;
	f32 maxradius;
	f32 incradius;
	f32 decbasespeed;
	f32 decremspeed;
} noisesettings;

typedef struct recoilsettings {
	f32 xrange;
	f32 yrange;
	f32 zrange;
	f32 unk0c;
	u8 unk10;
} recoilsettings;

typedef struct gunviscmd {
	u8 type;
	u16 param;
	u8 op;
	u16 partnum;
	u16 unk08;
} gunviscmd;

typedef struct modelpartvisibility {
	u8 part;
	u8 visible;
} modelpartvisibility;

/* The base of every function layout; the others begin with these fields. */
typedef struct weaponfunc {
	s32 type;
	u16 name;
	u8 unk06;
	s8 ammoindex;
	struct noisesettings *noisesettings;
	struct guncmd *fire_animation;
	u32 flags;
} weaponfunc;

typedef struct weaponfunc_shoot {
	weaponfunc base;
	recoilsettings *recoilsettings;
	s8 recoverytime60;
	f32 damage;
	f32 spread;
	s8 unk24;
	s8 unk25;
	s8 unk26;
	s8 unk27;
	f32 recoildist;
	f32 recoilangle;
	f32 slidemax;
	f32 impactforce;
	u8 duration60;
	u16 shootsound;
	u8 penetration;
} weaponfunc_shoot;

typedef weaponfunc_shoot weaponfunc_shootsingle;

typedef struct weaponfunc_shootauto {
	weaponfunc_shoot base;
	f32 initialrpm;
	f32 maxrpm;
	f32 *vibrationstart;
	f32 *vibrationmax;
	s8 turretaccel;
	s8 turretdecel;
} weaponfunc_shootauto;

typedef struct weaponfunc_shootprojectile {
	weaponfunc_shoot base;
	s32 projectilemodelnum;
	u32 unk44;
	f32 scale;
	s32 speed;
	f32 unk50;
	s32 traveldist;
	s32 timer60;
	f32 reflectangle;
	s16 soundnum;
} weaponfunc_shootprojectile;

typedef struct weaponfunc_throw {
	weaponfunc base;
	s32 projectilemodelnum;
	s16 activatetime60;
	s32 recoverytime60;
	f32 damage;
} weaponfunc_throw;

typedef struct weaponfunc_melee {
	weaponfunc base;
	f32 damage;
	f32 range;
	u32 unk1c;
	u32 unk20;
	u32 unk24;
	f32 unk28;
	f32 unk2c;
	f32 unk30;
	f32 unk34;
	f32 unk38;
	f32 unk3c;
	f32 unk40;
	f32 unk44;
	u32 unk48;
} weaponfunc_melee;

typedef struct weaponfunc_special {
	weaponfunc base;
	s32 specialfunc;
	s32 recoverytime60;
	u16 soundnum;
} weaponfunc_special;

typedef struct weaponfunc_device {
	weaponfunc base;
	u32 device;
} weaponfunc_device;

/* Every layout shares one element, so a field written under one layout is
 * visible under the others at the same storage. */
typedef union weaponfunc_any_t {
	weaponfunc base;
	weaponfunc_shoot shoot;
	weaponfunc_shootauto shootauto;
	weaponfunc_shootprojectile shootprojectile;
	weaponfunc_throw throw_;
	weaponfunc_melee melee;
	weaponfunc_special special;
	weaponfunc_device device;
} weaponfunc_any_t;

typedef struct inventory_ammo {
	u32 type;
	u32 casingeject;
	s16 clipsize;
	struct guncmd *reload_animation;
	u8 flags;
} inventory_ammo;

typedef struct weapon {
	u16 hi_model;
	u16 lo_model;
	struct guncmd *equip_animation;
	struct guncmd *unequip_animation;
	struct guncmd *pritosec_animation;
	struct guncmd *sectopri_animation;
	weaponfunc *functions[2];
	inventory_ammo *ammos[2];
	struct invaimsettings *aimsettings;
	f32 muzzlez;
	f32 posx;
	f32 posy;
	f32 posz;
	f32 sway;
	struct gunviscmd *gunviscmds;
	struct modelpartvisibility *partvisibility;
	u16 shortname;
	u16 name;
	u16 manufacturer;
	u16 description;
	u32 flags;
} weapon;

typedef struct aibotweaponpreference {
	u8 unk00;
	u8 unk01;
	u8 unk02;
	u8 unk03;
	u8 haspriammogoal : 1;
	u8 hassecammogoal : 1;
	u16 pridistconfig : 4;
	u16 secdistconfig : 4;
	u16 targetammopri;
	u16 targetammosec;
	u16 criticalammopri;
	u16 criticalammosec;
	u8 reloaddelay : 3;
	u8 allowpartialreloaddelay : 1;
} aibotweaponpreference;

typedef struct mpweapon {
	u8 weaponnum;
	s8 priammotype;
	u8 priammoqty;
	s8 secammotype;
	u8 secammoqty;
	u8 hasweapon : 1;
	u8 unlockfeature : 7;
	s16 model;
	s16 extrascale; /* model scale in 256ths */
} mpweapon;

/* Rows 41..50 belong to the catalog's custom weapon slots. */
extern mpweapon g_MpWeapons[NUM_MPWEAPONS];

/* Installs the base rows (0..40) from `count` rows, the rest of them disabled; the catalog's custom rows stay.
 * Null puts back the project's placeholder rows. The caller's rows are copied. */
void mpInstallWeaponTable(const mpweapon *rows, s32 count);

#ifdef __cplusplus
}
#endif

#endif
