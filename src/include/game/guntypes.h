#ifndef QV_GAME_GUNTYPES_H
#define QV_GAME_GUNTYPES_H
/*
 * The records that hold a player's first-person weapons: the weapon
 * numbers, the gun setting that keys every weapon lookup, the two hands and
 * the gun control kept in every player record, the per-tick view of a
 * hand's weapon, and the small records embedded in them (shot beam, ammo
 * gauge state, held-weapon time, tracked prop). Plain data in declaration
 * order; the hand state machine that drives them lives with the guns.
 */
#include "types.h"
#include "assetprovider.h"
#include "game/file.h"
#include "game/tex.h"
#include "game/weapontypes.h"
#include "lib/mathtypes.h"
#include "lib/model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct prop prop;
struct sndstate;
struct weaponobj;
struct weapon;

/* weapontypes.h names this one weapon as a macro; here it is an enumerator
 * of the same value. */
#undef WEAPON_DISABLED

/* Weapon numbers 0..85 are the game's own; runtime numbers 86..95 are the
 * slots of catalog weapons. */
enum weaponnum {
	WEAPON_NONE, /* 0 */
	WEAPON_UNARMED,
	WEAPON_RADUVU2,
	WEAPON_RADUVU2_SILENCER,
	WEAPON_RADUVU2_SCOPE,
	WEAPON_DORAVE4,
	WEAPON_VERAVO,
	WEAPON_ZEVIDIZ,
	WEAPON_RO357MAGNUM,
	WEAPON_RO357LX,
	WEAPON_VOZ150, /* 10 */
	WEAPON_CYCLONE,
	WEAPON_VUZIVERO,
	WEAPON_RCP120,
	WEAPON_LAPTOPGUN,
	WEAPON_DRAGON,
	WEAPON_K7AVENGER,
	WEAPON_AR34,
	WEAPON_VUDAVARIRUD,
	WEAPON_SHOTGUN,
	WEAPON_REAPER, /* 20 */
	WEAPON_SNIPERRIFLE,
	WEAPON_VAZADIRO,
	WEAPON_DEVASTATOR,
	WEAPON_ROCKETLAUNCHER,
	WEAPON_SLAYER,
	WEAPON_COMBATKNIFE,
	WEAPON_CROSSBOW,
	WEAPON_TRANQUILIZER,
	WEAPON_LASER,
	WEAPON_GRENADE, /* 30 */
	WEAPON_NBOMB,
	WEAPON_TIMEDMINE,
	WEAPON_PROXIMITYMINE,
	WEAPON_REMOTEMINE,
	WEAPON_COMBATBOOST,
	WEAPON_PSYCHOSISGUN,
	WEAPON_NIGHTVISION,
	WEAPON_EYESPY,
	WEAPON_XRAYSCANNER,
	WEAPON_IRSCANNER, /* 40 */
	WEAPON_CLOAKINGDEVICE,
	WEAPON_HORIZONSCANNER,
	WEAPON_TESTER,
	WEAPON_ROCKETLAUNCHER_34,
	WEAPON_ECMMINE,
	WEAPON_DATAUPLINK,
	WEAPON_RTRACKER,
	WEAPON_PRESIDENTSCANNER,
	WEAPON_DOORDECODER,
	WEAPON_AUTOSURGEON, /* 50 */
	WEAPON_EXPLOSIVES,
	WEAPON_ZOZEVOBOMB,
	WEAPON_COMMSRIDER,
	WEAPON_TRACERBUG,
	WEAPON_TARGETAMPLIFIER,
	WEAPON_DISGUISE40,
	WEAPON_DISGUISE41,
	WEAPON_FLIGHTPLANS,
	WEAPON_RESEARCHTAPE,
	WEAPON_BACKUPDISK, /* 60 */
	WEAPON_KEYCARD45,
	WEAPON_KEYCARD46,
	WEAPON_KEYCARD47,
	WEAPON_KEYCARD48,
	WEAPON_KEYCARD49,
	WEAPON_KEYCARD4A,
	WEAPON_KEYCARD4B,
	WEAPON_KEYCARD4C,
	WEAPON_SUITCASE,
	WEAPON_BRIEFCASE, /* 70 */
	WEAPON_SHIELDTECHITEM,
	WEAPON_NECKLACE,
	WEAPON_HAMMER,
	WEAPON_SCREWDRIVER,
	WEAPON_ROCKET,
	WEAPON_HOMINGROCKET,
	WEAPON_GRENADEROUND,
	WEAPON_BOLT,
	WEAPON_BRIEFCASE2,
	WEAPON_SKROCKET, /* 80 */
	WEAPON_CHOPPERGUN,
	WEAPON_WATCHLASER,
	WEAPON_MPSHIELD,
	WEAPON_DISABLED,
	WEAPON_SUICIDEPILL,
};

#define WEAPON_CATALOG_FIRST 86
#define WEAPON_CATALOG_LAST  95
#define WEAPON_NUM_RUNTIME   96

/* A gun setting: the first member of every hand and the key of all weapon lookups. */
typedef struct gset {
	u8 weaponnum;
	u8 unk0639;    /* per-hand upgrade value, a nibble of gunctrl.upgradewant */
	u8 unk063a;    /* per-shot state byte */
	u8 weaponfunc; /* 0 primary, 1 secondary */
} gset;

/* The tracer of the last shot. */
typedef struct beam {
	s8 age; /* -1 when there is no beam */
	s8 weaponnum;
	coord from;
	coord dir;
	f32 maxdist;
	f32 speed;
	f32 mindist;
	f32 dist;
} beam;

/* Animated magazine gauge state. */
typedef struct abmag {
	s16 loadedammo;
	s16 timer60;
	s8 ref;
	s8 change;
	u16 alignment;
} abmag;

/* A pair of weapons held and for how long (60ths); -1 marks a free record. */
typedef struct gunheld {
	s32 weapon1;
	s32 weapon2;
	s32 totaltime240_60;
} gunheld;

#define GUNHELD_FREE (-1)

/* A prop followed on screen, with its screen box. */
typedef struct trackedprop {
	prop *prop;
	s16 x1;
	s16 y1;
	s16 x2;
	s16 y2;
} trackedprop;

/* One first-person hand: hands[0] right, hands[1] left. */
typedef struct hand {
	gset gset;
	s8 firing;
	s8 flashon;
	u8 gunon;
	s8 visible;
	s8 inuse;
	s32 triggeron;
	s32 triggerprev;
	s32 triggerreleased;
	s32 count;
	s32 count60;
	u32 mode;
	u32 modenext;
	u32 numfires;
	u32 numshotguncarts;
	u32 refiretime;
	u32 typechange;
	s32 pausetime60;
	u32 pausechange;
	u32 nextprevchange;
	coord posstart;
	f32 rotxstart;
	coord posend;
	f32 rotxend;
	coord posoffset;
	f32 rotxoffset;
	Mtxf posrotmtx;
	s32 useposrot;
	coord damppos;
	coord damplook;
	coord dampup;
	coord damppossum;
	coord damplooksum;
	coord dampupsum;
	coord blendpos[4];
	coord blendlook[4];
	coord blendup[4];
	s32 curblendpos;
	f32 dampt;
	f32 blendscale;
	f32 blendscale1;
	s32 sideflag;
	coord adjustdamp;
	coord adjustpos;
	f32 xshift;
	coord aimpos;
	struct sndstate *audiohandle2;
	struct sndstate *audiohandle3;
	s32 allowshootframe;
	s32 lastshootframe60;
	beam beam;
	f32 noiseradius;
	u32 fingerroty;
	f32 slidetrans;
	s32 slideinc;
	struct weaponobj *rocket;
	s32 firedrocket;
	s32 loadedammo[2];
	s32 clipsizes[2];
	f32 angledamper;
	f32 lastrotangx;
	f32 lastrotangy;
	f32 matmot1;
	f32 matmot2;
	f32 matmot3;
	u32 unk0880;
	u32 unk0884;
	f32 loadslide;
	f32 upgrademult[12];
	f32 finalmult[12];
	Mtxf cammtx;
	Mtxf posmtx;
	Mtxf prevmtx;
	coord muzzlepos;
	f32 muzzlez;
	model gunmodel;
	anim anim;
	u32 unk0a6c[32];
	u32 handsavedata[32];
	model handmodel;
	s32 burstbullets;
	coord hitpos;
	u32 unk0ba0[29]; /* unk0ba0 .. unk0c10: spare */
	s8 lastdirvalid;
	coord lastshootdir;
	coord lastshootpos;
	s32 shotstotake;
	f32 shotremainder;
	u32 hitspershot;
	s32 state;
	s32 stateminor;
	u32 stateflags;
	u32 statemode;
	s32 stateframes;
	s32 statecycles;
	s32 statelastframe;
	Mtxf muzzlemat;
	f32 gs_float1;
	f32 gs_float2;
	f32 gs_float3;
	f32 gs_float4;
	s32 gs_int1;
	s32 gs_int2;
	s32 gs_int3;
	s32 gs_int4;
	s32 animload;
	s32 animframeinc;
	u32 animframeincfreal;
	s32 animmode;
	u8 unk0cc8_01 : 1;
	u8 unk0cc8_02 : 1;
	u8 incrementalreloading : 1;
	u8 unk0cc8_04 : 3;
	u8 unk0cc8_07 : 1;
	u8 unk0cc8_08 : 1;
	u8 animloopcount; /* loops played of the current animation */
	f32 crosspos[2];
	f32 guncrosspossum[2];
	u32 statejob;
	s32 statevar1;
	s32 attacktype;
	struct guncmd *unk0ce8;
	u32 hasdotinfo;
	coord dotpos;
	coord dotrot;
	f32 gangstarot;
	s16 primetimer60;
	u8 ejectstate : 4;
	u8 ejecttype : 3;
	u8 unk0d0e_07 : 1;
	u8 createsmoke : 1;
	u8 forcecreatesmoke : 1;
	u8 unk0d0f_02 : 1;
	u8 activatesecondary : 1;
	u8 unk0d0f_04 : 4;
	f32 unk0d10;
	f32 unk0d14;
	f32 unk0d18;
	f32 unk0d1c;
	coord unk0d20;
	f32 unk0d2c[3][3];
	f32 unk0d50[3][3];
	u16 gunroundsspent[4];
	s32 ispare1;
	struct guncmd *unk0d80;
	struct sndstate *audiohandle;
	u32 ispare4;
	u32 ispare5;
	u32 ispare6;
	u32 ispare7;
	u32 ispare8;
	u32 ispare9;
	u32 ispare10;
	f32 fspare1;
	f32 fspare2;
	f32 fspare3;
	f32 fspare4;
	f32 fspare5;
	f32 gunsmokepoint;
	u32 fspare7;
	u32 fspare8;
	abmag abmag;
	void *unk0dcc;
	void *unk0dd0;
	s32 unk0dd4;
	Mtxf *unk0dd8;
} hand;

/* Users of the gun memory (gunctrl.gunmemowner). */
#define GUNMEMOWNER_BONDGUN    0
#define GUNMEMOWNER_INVMENU    1
#define GUNMEMOWNER_CHRBODY    2
#define GUNMEMOWNER_CHANGING   10
#define GUNMEMOWNER_FREE       11

/* The gun control: one per player. */
typedef struct gunctrl {
	s8 weaponnum;
	s8 prevweaponnum;
	s8 switchtoweaponnum; /* -1 when no change is pending */
	u8 dualwielding : 1;
	u8 prevwasdualwielding : 1;
	u8 invertgunfunc : 1;
	u8 gangsta : 1;
	u8 throwing : 1;
	u8 wantammo : 1;
	u8 loadall : 1;
	u8 passivemode : 1;
	s32 gunmemnew;
	s32 gunmemtype;
	u8 *gunmem;
	modeldef *gunmodeldef;
	modeldef *handmodeldef;
	modeldef *cartmodeldef;
	u16 handfilenum;
	u8 *handmemloadptr;
	s32 handmemloadremaining;
	u8 *memloadptr;
	u32 memloadremaining;
	u8 masterloadstate; /* 4: loaded */
	u8 gunloadstate;
	u16 loadfilenum;
	asset_data_handle_t loadhandle;
	modeldef **loadtomodeldef; /* where the queued load stores its definition */
	u8 **loadmemptr;           /* the cursor the queued load consumes */
	u32 *loadmemremaining;     /* and its remaining bytes */
	texpool texpool;
	u32 nexttexturetoload;
	fileinfo fileinfo;
	abmag abmag;
	s8 ammotypes[2];
	u8 action;
	u8 fnfader;
	u8 upgradewant;
	s8 lastmag;
	u8 gunmemowner;
	s8 gunlocktimer;
	u16 curfnstr;
	u8 fnstrtimer;
	u8 guntypetimer;
	u8 guntypefader;
	u16 curgunstr;
	u8 paddingashdown;
} gunctrl;

/* The view of one hand's weapon built for each hand tick. */
typedef struct handweaponinfo {
	s32 weaponnum; /* 0 when the hand is not in use */
	struct weapon *definition;
	gunctrl *gunctrl;
} handweaponinfo;

#ifdef __cplusplus
}
#endif

#endif
