#ifndef QV_LIB_VARS_H
#define QV_LIB_VARS_H
/*
 * The global game state record `g_Vars`: frame timing, players, counters,
 * the prop list, the AI interpreter's context and match and cut-scene
 * options. Plain data: each field belongs to the module that writes it;
 * varsInit gives the start-up values once, before any stage.
 *
 * Times: 60ths are frames of 1/60 s, 240ths sub-frames of 1/240 s, counts
 * ticks of the 46.875 MHz console clock. Player numbers index `players`,
 * -1 for none.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct player player;
typedef struct prop prop;
typedef struct textoverride textoverride;
typedef struct modelnode modelnode;
typedef struct chrdata chrdata;
typedef struct truckobj truckobj;
typedef struct heliobj heliobj;
typedef struct chopperobj chopperobj;

/* Per-player statistics of one stage (one match or one mission). */
typedef struct playerstats {
	s32 mpindex;        /* the player's match configuration (participant slot) */
	s32 shotcount[7];   /* 0 every shot fired, then hits: head, body, limb, gun, hat, object */
	s32 killcount;
	s32 ggkillcount;
	s32 kills[8];
	s32 drawplayercount;
	f32 distance;
	s32 backshotcount;
	f32 armourcount;
	s32 slowest2kills;  /* 60ths between two kills */
	s32 fastest2kills;
	s32 longestlife;
	s32 shortestlife;
	s32 maxkills;
	s32 maxsimulkills;
	f32 damagescale;
	s32 tokenheldtime;  /* 240ths */
	s32 unk64;
	s32 cloaktime;
	s32 speedpillcount;
	f32 scale_bg2gfx;
	f32 damreceived;
	f32 damtransmitted;
} playerstats;

/* One prop-state group of the prop tick's rotation. */
typedef struct propstate {
	u16 propcount;
	u16 chrpropcount;
	u16 foregroundpropcount;
	u16 foregroundchrpropcount;
	s32 updatetime;
	s32 chrupdatetime;
	s32 slotupdate240;
	s32 slotupdate60error;
	u16 lastupdateframe;
} propstate;

typedef struct g_vars {
	/* Frame timing. */
	s32 diffframe60;
	f32 diffframe60f;
	s32 lvframe60;
	s32 lvframenum;
	f32 diffframe60freal;
	s32 prevframestartt;
	s32 thisframestartt;
	s32 diffframet;
	s32 lostframetime60t;
	s32 lostframetime240t;
	u32 mininc60;
	s32 roomportalrecursionlimit;
	s32 lvframe240;
	s32 lvupdate240;
	s32 lvupdate60;
	s32 lvupdate240rem;
	s32 diffframe240;
	f32 lvupdate60f;
	f32 diffframe240f;
	f32 lvupdate60freal;
	f32 lvupdate60frealprev;
	s32 prevframestart240;
	s32 thisframestart240;
	f32 diffframe240freal;

	/* Players. */
	s16 *waypointnums;
	player *players[8];
	struct playerstats playerstats[8];
	u32 playerorder[8];
	player *currentplayer;
	struct playerstats *currentplayerstats;
	s32 currentplayernum;
	s32 currentplayerindex;
	s32 varekplayernum;
	s32 coopplayernum;
	s32 antiplayernum;
	player *varek;
	player *coop;
	player *anti;
	s32 tickmode;

	/* Counters and per-stage tables. */
	s32 killcount;
	u32 knockoutcount;
	textoverride *textoverrides;
	s32 roomcount;
	s32 hitboundscount;
	modelnode *hitnodes[20];
	u32 mplayerisrunning;
	u32 normmplayerisrunning;
	s32 lvmpbotlevel;
	s32 lockscreen;
	s32 varekvisible;
	s32 varekcollisions;
	s32 enableslopes;
	u32 padrandomroutes;

	/* Prop list (set per stage by varsReset). */
	s32 maxprops;
	prop *props;
	prop *activeprops;
	prop *activepropstail;
	prop *freeprops;
	prop **onscreenprops;
	prop **endonscreenprops;
	s32 numonscreenprops;
	prop *pausedprops;
	u8 numpropstates;
	u8 allocstateindex;
	u8 runstateindex;
	u8 alwaystick;
	u16 updateframe;
	u16 prevupdateframe;
	propstate propstates[8];

	/* AI interpreter context. */
	struct chrdata *chrdata;
	truckobj *truck;
	heliobj *heli;
	chopperobj *hovercar;
	u8 *ailist;
	u32 aioffset;

	/* Options, match setup and cut scenes. */
	s32 hardfreeabletally;
	s32 antiheadnum;
	s32 antibodynum;
	s32 coopradaron;
	s32 antiradaron;
	s32 pendingantiplayernum;
	s32 coopfriendlyfire;
	u32 modifiedfiles;
	s32 speedpilltime;
	s32 speedpillchange;
	u32 speedpillwant;
	s32 speedpillon;
	s32 restartlevel;
	s32 velnarbuddynum;
	s32 numaibuddies;
	s32 aibuddiesspawned;
	s32 bossfileid;
	u16 bossdeviceserial;
	u16 language;
	s32 mphilltime;
	s32 totalkills;
	s32 useperimshoot;
	s32 mpsetupmenu;
	s8 waitingtojoin[8];
	s32 unk000498;
	s32 usingadvsetup;
	s32 unk0004a0;
	s32 mpquickteamnumsims;
	s32 mpsimdifficulty;
	s8 mpplayerteams[8];
	u32 mpquickteam;
	s32 stagenum;
	prop *aibuddies[4];
	u32 dontplaynrg;
	s32 in_cutscene;
	u8 paksneededformenu;
	u8 paksneededforgame;
	s8 autocutnum;
	s8 autocutplaying;
	s8 autocutgroupcur;
	s8 autocutgroupleft;
	s8 autocutfinished;
	s8 autocutgroupskip;
	s32 joydisableframestogo;
	u8 playertojoymap[8];
	u8 remakewallhitvtx;
	u8 cutsceneskip60ths;
	u8 langfilteron;
	u16 pakstocheck;
	u32 unk0004e8;
	u32 unk0004ec;
	u32 unk0004f0;
	u32 unk0004f4;
	u32 unk0004f8;
	u32 unk0004fc;
	u32 unk000500;
	u32 unk000504;
	u32 unk000508;
	u32 unk00050c;
	f32 unk000510;
	/* Set by the menu tick while some player's menu shows the ready dialog. */
	s32 anyplayerready;
} g_vars;

extern g_vars g_Vars;

void varsInit(void);

#ifdef __cplusplus
}
#endif

#endif
