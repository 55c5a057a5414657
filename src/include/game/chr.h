#ifndef QV_GAME_CHR_H
#define QV_GAME_CHR_H
/*
 * The character record, its number index and the small queries on it.
 *
 * Every character of a stage is one chrdata: setup guards and allies,
 * characters spawned in play, simulants, the camera drone, players' bodies
 * and the background characters that only run AI lists. Slots live in
 * g_ChrSlots (game/chrmgr.h); g_Chrnums/g_ChrIndexes map numbers to slots.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/collision.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct chrdata chrdata;
typedef struct prop prop;
struct model;
struct aibot;
struct eyespy;
struct waypoint;
struct path;
struct fireslotthing;
struct attackanimconfig;

// [SECTION] races, action types, flag bits

#define RACE_HUMAN    0
#define RACE_ZOZEVO   1
#define RACE_DRZUDEDO 2
#define RACE_EYESPY   3
#define RACE_ROBOT    4

#define ACT_INIT            0
#define ACT_STAND           1
#define ACT_KNEEL           2
#define ACT_ANIM            3
#define ACT_DIE             4
#define ACT_DEAD            5
#define ACT_ARGH            6
#define ACT_PREARGH         7
#define ACT_ATTACK          8
#define ACT_ATTACKWALK      9
#define ACT_ATTACKROLL      10
#define ACT_SIDESTEP        11
#define ACT_JUMPOUT         12
#define ACT_RUNPOS          13
#define ACT_PATROL          14
#define ACT_GOPOS           15
#define ACT_SURRENDER       16
#define ACT_SURPRISED       18
#define ACT_STARTALARM      19
#define ACT_THROWGRENADE    20
#define ACT_TEST            22
#define ACT_VAREKMULTI      25
#define ACT_INERT           26
#define ACT_DRUGGEDDROP     30
#define ACT_DRUGGEDKO       31
#define ACT_DRUGGEDCOMINGUP 32
#define ACT_ATTACKAMOUNT    33
#define ACT_ROBOTATTACK     34
#define ACT_SKJUMP          35

/* Older names the stage's background characters were built with. */
#define ACT_BOT_ATTACKSTAND_BG ACT_INERT
#define CHRH2FLAG_BACKGROUND   CHRH2_CUTSCENETICK

#define CHRH_DROPITEMS     0x00000001
#define CHRH_TICKONCE      0x00000002
#define CHRH_KEEPGOPOSHITS 0x00000010
#define CHRH_REMOVE        0x00000020
#define CHRH_TIMERON       0x00000040
#define CHRH_NOPERIM       0x00000100
#define CHRH_ROOMSBYPOS    0x00020000
#define CHRH_PERIMLOCKED   0x00040000
#define CHRH_NEEDANIM      0x00200000
#define CHRH_SEENBYVAREK   0x00800000
#define CHRH_CLOAKED       0x20000000

#define CHRC_SNAPGROUND     0x00000001
#define CHRC_NEARMISS       0x00000004 /* a shot passed close while it targeted the player */
#define CHRC_DRAWN          0x00000008
#define CHRC_INVINCIBLE     0x00000010 /* hits only make it flinch */
#define CHRC_DAMAGED        0x00000100
#define CHRC_HIDDEN         0x00000400
#define CHRC_NOAUTOAIM      0x00000800
#define CHRC_MELEETHREAT    0x00002000 /* a melee blow threatens it: the AI dodges */
#define CHRC_NOHORIZMOVE    0x00004000
#define CHRC_DEFAULTIMPACT  0x00008000 /* a death pushed without a gun's impact counts 6 */
#define CHRC_NOGEO          0x00010000
#define CHRC_ZOZEVO         0x00020000
#define CHRC_ALWAYSTICK     0x00040000
#define CHRC_KILLCOUNTS     0x00100000 /* its death counts in the total kill statistic */
#define CHRC_WASHIT         0x00200000 /* set on every accepted hit; runs the shot list */
#define CHRC_TINY           0x00400000
#define CHRC_FORCEVISIBLE   0x00800000
#define CHRC_SHIELDHIT      0x02000000
#define CHRC_KOCOUNTSALIVE  0x04000000
#define CHRC_AIMEDAT        0x08000000
#define CHRC_SHIELDATLEAST1 0x10000000
#define CHRC_SKIPANIMSTEP   0x20000000
#define CHRC_ANTIPROTECTED  0x40000000 /* the counter-operative player cannot hurt it */
#define CHRC_HURTTARGET     0x80000000 /* on an attacker: it has hurt its own target */

#define CHRH2_CUTSCENETICK 0x10
#define CHRH2_ANIMATED     0x40
#define CHRH2_SPAWNED      0x80

// [SECTION] special character ids of the AI lists

#define CHRREF_OTHERPLAYER   241
#define CHRREF_TRACKEDPLAYER 242
#define CHRREF_ANTI          244
#define CHRREF_COOP          245
#define CHRREF_TARGET        246
#define CHRREF_VAREK         248
#define CHRREF_DUP           249
#define CHRREF_SEESHOT       250
#define CHRREF_SEEDIE        251
#define CHRREF_PRESET        252
#define CHRREF_SELF          253

#define CHRNUM_GENERATED_FIRST 5000
#define CHRNUM_MAX             32767

// [SECTION] action records

/* The steering state of a go-to-position or patrol (chr_nav.cpp) and its unseen movement (chr_magic.cpp). */
typedef struct waydata {
	s8 mode; /* 0-5 steering states, 6 unseen movement */
	s8 iter;
	s8 gotaimpos;
	s8 gotaimposobj;
	coord aimpos;
	coord obstacleleft;
	coord obstacleright;
	s32 age;
	coord aimposobj;
	f32 magicdone;
	f32 magictotal;
	s32 lastvisible60;
} waydata;

struct act_stand {
	s32 prestand;
	s32 flags;
	s32 entityid;
	s32 reaim;
	s32 turning;
	s32 checkfacingwall;
	s32 wallcount;
	f32 mergetime;
	u8 playwalkanim;
};

struct act_anim {
	s32 movewheninvis;
	s32 pauseatend;
	s32 completed;
	s32 slowupdate;
	s32 lockpos;
	u8 ishitanim;
	u8 reverse;
	u16 hitframe;
	u16 hitdamage;
	u16 hitradius;
	s16 animnum;
	u8 flip;
	f32 startframe;
	f32 endframe;
	f32 speed;
	f32 blend;
};

struct act_die {
	s32 notifychrindex;
	f32 thudframe1;
	f32 thudframe2;
	f32 timeextra;
	f32 elapseextra;
	coord extraspeed;
	s16 drzudedoimagedelay;
};

struct act_dead {
	s32 fadenow;
	s32 fadewheninvis;
	s32 invistimer60;
	s32 fadetimer60;
	s32 notifychrindex;
};

struct act_argh {
	s32 notifychrindex;
	s32 lvframe60;
};

struct act_preargh {
	coord dir;
	f32 relshotdir;
	s32 hitpart;
	s32 gset;
	s32 aplayernum;
};

/* The record of ACT_ATTACK, also used by ACT_ATTACKROLL and ACT_ATTACKAMOUNT. */
struct act_attack {
	struct attackanimconfig *animcfg;
	s8 turning;
	s8 fired;
	s8 nextgun;
	s8 numshots;
	s8 maxshots;
	s8 onehanded;
	s8 dorecoil;
	s8 dooneburst;
	s8 firegun[2];
	s8 everytick[2];
	s8 singleshot[2];
	s8 flip;
	s32 pausecount;
	s32 lastfire60;
	s32 lastontarget60;
	u32 flags;
	s32 entityid;
	s32 standing; /* 1 standing, 0 kneeling */
	s32 reaim;    /* 0 none, 1 restart requested, 2 restart running */
};

/* The record of ACT_ATTACKWALK (walking or running while firing). */
struct act_attackwalk {
	s32 unk02c;
	s32 frame60count; /* ticks walked */
	s32 frame60max;   /* walk length */
	s32 facedtarget;  /* the chr has faced the target once */
	struct attackanimconfig *animcfg;
	s32 nextshot60; /* frame60count at which the next single shot may fire */
	s8 nextgun;
	s8 firegun[2];
	s8 everytick[2];
	s8 singleshot[2];
	s8 flip;
	s8 dorecoil;
	f32 turnspeed;
};

struct act_sidestep {
	s32 side;
};

struct act_jumpout {
	s32 side;
};

struct act_runpos {
	coord pos;
	f32 neardist;
	s32 eta60;
	f32 turnspeed;
};

struct act_patrol {
	struct path *path;
	s32 nextstep;
	s32 forward;
	waydata waydata;
	f32 turnspeed;
};

struct act_gopos {
	coord endpos;
	RoomNum endrooms[8];
	struct waypoint *target;
	struct waypoint *waypoints[6];
	u8 curindex;
	u8 flags;
	u16 restartttl;
	waydata waydata;
	f32 turnspeed;
};

struct act_surprised {
	u32 type;
};

struct act_throwgrenade {
	u32 flags; /* attack flags of the throw */
	u32 entityid;
	u32 hand;       /* 0 right, 1 left; also the animation's mirroring */
	s32 needsequip; /* the grenade was just given: the throw starts from its first frame */
};

struct act_varekmulti {
	u32 words[8];
};

struct act_druggedcomingup {
	s16 timer60;
};

struct act_robotattack {
	coord pos[2]; /* muzzle per gun */
	coord dir[2]; /* shot direction per gun */
	u32 guntype[2];
	s32 numshots[2];
	u8 firing[2]; /* the gun fires this tick */
	u8 finished;
};

struct act_skjump {
	u8 state;
	u8 needsnewanim;
	u8 hit;
	f32 vel[2];
	f32 roty;
	s32 timer60;
	coord pos;
	s32 total60;
	f32 ground;
};

// [SECTION] the record

struct chrdata {
	s16 chrnum;
	s8 accuracyrating;
	s8 speedrating;
	u8 firecount[2];
	s16 headnum;
	s8 actiontype;
	s8 sleep;
	s8 invalidmove;
	s8 numclosearghs;
	s8 numarghs;
	u8 fadealpha;
	s8 arghrating;
	s8 aimendcount;
	u8 grenadeprob;
	s16 bodynum;
	s8 flinchcnt;
	s8 path;
	u32 hidden;
	u32 chrflags;
	struct prop *prop;
	struct model *model;
	f32 radius;
	f32 height;
	union {
		struct act_stand act_stand;
		struct act_anim act_anim;
		struct act_die act_die;
		struct act_dead act_dead;
		struct act_argh act_argh;
		struct act_preargh act_preargh;
		struct act_attack act_attack;
		struct act_attackwalk act_attackwalk;
		struct act_sidestep act_sidestep;
		struct act_jumpout act_jumpout;
		struct act_runpos act_runpos;
		struct act_patrol act_patrol;
		struct act_gopos act_gopos;
		struct act_surprised act_surprised;
		struct act_throwgrenade act_throwgrenade;
		struct act_varekmulti act_varekmulti;
		struct act_druggedcomingup act_druggedcomingup;
		struct act_robotattack act_robotattack;
		struct act_skjump act_skjump;
	};
	f32 sumground;
	f32 manground;
	f32 ground;
	coord fallspeed;
	coord prevpos;
	s32 lastwalk60;
	s32 lastmoveok60;
	f32 visionrange;
	s32 lastseetarget60;
	s32 lastvisibletarget60;
	struct prop *poisonprop;
	s16 lastshooter;
	s16 timeshooter;
	f32 hearingscale;
	s32 lastheartarget60;
	u8 shadecol[4];
	u8 nextcol[4];
	f32 damage;
	f32 maxdamage;
	u8 *ailist;
	u16 aioffset;
	s16 aireturnlist;
	s16 aishotlist;
	u8 morale;
	u8 alertness;
	u32 flags;
	u32 flags2;
	s32 timer60;
	s32 soundtimer;
	u8 random;
	u8 team;
	u8 soundgap;
	s16 padpreset1;
	s16 chrpreset1;
	s16 proppreset1;
	s16 chrseeshot;
	s16 chrseedie;
	s16 chrdup;
	geocyl geo;
	f32 shotvareksum;
	f32 aimuplshoulder;
	f32 aimuprshoulder;
	f32 aimupback;
	f32 aimsideback;
	f32 aimendlshoulder;
	f32 aimendrshoulder;
	f32 aimendback;
	f32 aimendsideback;
	struct prop *weapons_held[3]; /* right, left, hat */
	s8 fireslots[2];
	s16 target;
	f32 cshield;
	s8 cmnum;
	s8 cmnum2;
	s8 cmnum3;
	s8 cmnum4;
	u16 cmcount;
	u16 floorcol;
	f32 oldframe;
	s8 footstep;
	u8 floortype;
	u16 hidden2;
	f32 magicframe;
	f32 magicspeed;
	s16 magicanim;
	s16 goposforce;
	s32 bdlist[60];
	u8 bdstart;
	u8 goposhitcount;
	s16 cover;
	coord targetlastseenp;
	u8 myaction;
	u8 orders;
	u8 squadron;
	u8 listening;
	u32 convtalk;
	s32 talktimer;
	u8 question;
	u8 talkgap;
	u16 unk2ae;
	u32 unk2b4;
	u8 tude;
	u8 voicebox;
	RoomNum floorroom;
	RoomNum oldrooms[8];
	coord runfrompos;
	struct aibot *aibot;
	s16 blurdrugamount;
	s16 cloakpause;
	f32 drugheadsway;
	u8 drugheadcount;
	u8 cloakfadefrac : 7;
	u8 cloakfadefinished : 1;
	u8 teamscandist;
	u8 naturalanim;
	s32 myspecial;
	f32 timeextra;
	f32 elapseextra;
	coord extraspeed;
	u8 yvisang;
	u8 hitpart;
	u8 race;
	u8 blurnumtimesdied;
	struct prop *gunprop;
	f32 pushspeed[2];
	f32 gunroty[2];
	f32 gunrotx[2];
	u32 onladder;
	coord laddernormal;
	u32 liftaction : 8;
	u32 inlift : 1;
	u32 pouncebits : 3;
	u32 unk32c_12 : 2;
	u32 darkroomthing : 1;
	u32 playerdeadthing : 1;
	u32 p1p2 : 2;
	u32 unk32c_18 : 1;
	u32 noblood : 1;
	u32 rtracked : 1;
	u32 unk32c_21 : 1;
	u32 unk32c_22 : 2;
	u32 specialdie : 8;
	u16 roomtosearch;
	u8 propsoundcount;
	s8 patrolnextstep;
	u8 bulletstaken;
	u8 woundedsplatsadded;
	u16 tickssincesplat;
	u8 splatsdroppedhere;
	u8 stdsplatsadded;
	u8 deaddropsplatsadded;
	s8 aimtesttimer60;
	coord lastdroppos;
	struct fireslotthing *unk348[2];
	chrdata *lastattacker;
	s16 aipunchdodgelist;
	s16 aishootingatmelist;
	s16 aidarkroomlist;
	s16 aiplayerdeadlist;
	s16 poisoncounter;
	u8 dodgerating;
	u8 maxdodgerating;
	u8 unarmeddodgerating;
	u8 lastfootsample;
	u8 drzudedoimage_left : 4;
	u8 drzudedoimage_right : 4;
	struct prop *lift;
	u32 generation;
	u8 cutscene_protect; /* set while the owning player is in a cutscene */
	f32 surface_up[3];
	f32 surface_up_prev[3];
	s16 surface_blend_frames;
	u8 surface_loco_flags;
};

// [SECTION] the number index and lookup

extern u32 s_ChrGenerationCounter;

void chrRegister(s32 chrnum, s32 chrindex);
void chrDeregister(s32 chrnum);
void chrSetChrnum(chrdata *chr, s16 chrnum);
s32 chrsGetNextUnusedChrnum(void);
/* Where chrnum stands in the number index (g_Chrnums), -1 when it is not there. */
s32 chrIndexFindPos(s32 chrnum);
chrdata *chrFindByLiteralId(s32 chrnum);
s32 chrResolveId(chrdata *ref, s32 id);
chrdata *chrFindById(chrdata *basechr, s32 chrnum);
s32 propGetIndexByChrId(chrdata *basechr, s32 chrnum);

s32 chrPtrIsValid(const chrdata *chr);
s32 chrIsGenerationValid(const chrdata *chr, u32 cached_generation);

// [SECTION] accessors

s32 chrsGetNumSlots(void);
s32 chrsGetNumFree(void);
f32 chrGetMaxDamage(chrdata *chr);
void chrSetMaxDamage(chrdata *chr, f32 maxdamage);
void chrAddHealth(chrdata *chr, f32 health);
f32 chrGetArmor(chrdata *chr);
prop *chrGetHeldProp(chrdata *chr, s32 hand);
prop *chrGetHeldUsableProp(chrdata *chr, s32 hand);
/* The targeted prop; null for target -2, an index outside the prop array
 * or a tracked player that does not exist (no target). */
prop *chrGetTargetProp(chrdata *chr);
void chrSetPerimEnabled(chrdata *chr, s32 enable);
f32 chrGetRotY(chrdata *chr);
void chrSetRotY(chrdata *chr, f32 roty);
void chrSetLookAngle(chrdata *chr, f32 angle);
s32 chrIsDead(chrdata *chr);
f32 chrGetShield(chrdata *chr);
void chrSetShield(chrdata *chr, f32 amount);
struct eyespy *chrToEyespy(chrdata *chr);

// [SECTION] creation and removal

void chrInit(prop *prop, u8 *ailist);
prop *chr0f020b14(prop *prop, struct model *model, coord *pos, RoomNum *rooms, f32 faceangle, u8 *ailist);
prop *chrAllocate(struct model *model, coord *pos, RoomNum *rooms, f32 faceangle, u8 *ailist);
void chrRemove(prop *prop, s32 free);
void chrClearReferences(s32 propnum);
void chrsClearRefsToPlayer(s32 playernum);

// [SECTION] model upkeep

/* Writes into rooms (-1 terminated, at most 7) the rooms a character at pos
 * occupies: a box 50 out in x and z and 110 up and down (the drone's own
 * height + 30, or 230). chr may be null. */
void chr0f021fa8(chrdata *chr, const coord *pos, RoomNum *rooms);
void chr0f022084(chrdata *chr, RoomNum *rooms);
void chr0f0220ac(chrdata *chr);

// [SECTION] placing

/* Rewrites pos and rooms with a free spot for a body of chrradius near pos (the spot itself, else a ring of
 * eight); 0 when none, pos and rooms unchanged. rooms holds eight entries. */
s32 chrAdjustPosForSpawn(f32 chrradius, coord *pos, RoomNum *rooms, f32 angle, s32 allowonscreen, s32 force,
		s32 onlysurrounding);
/* 1 when no player can see pos. */
s32 chrIsPosOffScreen(coord *pos, RoomNum *rooms);
/* Teleports chr to a free spot near pos, grounded, facing angle (radians); 0 when there is none. */
s32 chrMoveToPos(chrdata *chr, coord *pos, RoomNum *rooms, f32 angle, s32 force);
/* A new character at a free spot near pos (spawn flag 0x10 allows one the players see); null when there is no
 * slot, spot, model or character (with three or fewer free slots a corpse then starts to fade). */
prop *chrSpawnAtCoord(s32 bodynum, s32 headnum, coord *pos, RoomNum *rooms, f32 angle, u8 *ailist, u32 spawnflags);
prop *chrSpawnAtPad(chrdata *basechr, s32 body, s32 head, s32 pad_id, u8 *ailist, u32 spawnflags);
prop *chrSpawnAtChr(chrdata *basechr, s32 body, s32 head, u32 chrnum, u8 *ailist, u32 spawnflags);
/* Places chr exactly at pos, facing theta degrees in the player's convention (findground: a move to a free spot
 * first, whose floor data it keeps); always 1. */
s32 chrSetPos(chrdata *chr, coord *pos, RoomNum *rooms, f32 theta, s32 findground);
void chrSetPosWithCachedGround(chrdata *chr, coord *pos, RoomNum *rooms, f32 theta, f32 ground, u16 floorcol,
		u8 floortype, RoomNum floorroom);
void chr0f0220ec(chrdata *chr, s32 lvupdate240, s32 fulltick);
void chr0f022214(chrdata *chr, prop *prop, s32 fulltick);

#ifdef __cplusplus
}
#endif

#endif
