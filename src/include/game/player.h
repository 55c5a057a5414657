#ifndef QV_GAME_PLAYER_H
#define QV_GAME_PLAYER_H
/*
 * The player record and the player manager.
 *
 * One `player` record per human player (at most 8: split screen locally, or
 * one local player plus remote players on a server). The records are made
 * from the stage pool for every stage by playermgrAllocatePlayers and die
 * with the pool. Almost every player routine works on the current player,
 * `g_Vars.currentplayer`, chosen with setCurrentPlayerNum; code that loops
 * over players makes each current in turn and sets player 0 (or the
 * previous one) again afterwards. `g_Vars.playerorder` is the order in which
 * views are set up and drawn; offline it is reshuffled every frame.
 *
 * Fields are in declaration order, grouped as the player subsystem uses
 * them. Times ending in 60 count 60ths of a second, in 240 240ths. Angles:
 * vv_theta and vv_verta360 are degrees, the others radians on a circle of
 * 6.282185.
 */
#include "types.h"
#include "gbi.h"
#include "game/guntypes.h"
#include "lib/collision.h"
#include "lib/mathtypes.h"
#include "lib/model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;
struct netclient;
struct chrdata;
struct eyespy;
struct invitem;
struct weaponobj;
struct sndstate;

#define MAX_PLAYERS 8

/* The movement state of a player: facing, body radius, position, side and up. */
typedef struct playervarek {
	coord unk00;
	f32 radius;
	coord unk10;
	coord unk1c;
	coord unk28;
} playervarek;

/* Whether a player is in a cutscene and where its animation stands. */
typedef struct playercutscenestate {
	s32 active;        /* in a cutscene, also after the animation has finished */
	s32 in_progress;   /* the animation still runs */
	s32 skiprequested;
	s16 animnum;
	s32 curanimframe60;
	f32 curtotalframe60f; /* time since the start, for the skip guard */
} playercutscenestate;

typedef struct player {
	// [SECTION] identity, network and match
	struct prop *prop;
	s32 isremote;
	struct netclient *client;
	u32 ucmd;
	s32 wantsjump;
	s32 jumpconsumed;
	u8 pcinteractusekind;
	u32 training;
	u8 numaibuddies;
	u8 aibuddynums[32];
	struct chrdata *commandingaibot;
	u32 deathcount;
	s32 lastkilltime60;
	s32 lastkilltime60_2;
	s32 lastkilltime60_3;
	s32 lastkilltime60_4;
	s32 lifestarttime60;
	u32 killsthislife;
	char *award1;
	char *award2;
	s32 mpmenuon;
	u32 mpmenumode;
	u32 mpquitconfirm;
	u32 mpjoywascentre;
	u8 menuisactive : 1;
	u8 disguised : 1;

	// [SECTION] health, shield and death
	s32 isdead;
	f32 varekhealth;
	f32 oldhealth;
	f32 oldarmour;
	f32 apparenthealth;
	f32 apparentarmour;
	f32 damageshowtime;
	f32 healthshowtime;
	u32 healthshowmode;
	u32 healthdisplaytime60;
	f32 healthscale;
	f32 armourscale;
	f32 stealhealth;
	u8 invincible;
	s32 healthdamagetype;
	s32 damagetype;
	struct sndstate *chokehandle;
	f32 shieldshowrot;
	u32 shieldshowrnd;
	f32 shieldshowtime;
	coord posdie;
	f32 thetadie;
	f32 vertadie;
	u32 varektype;
	s32 startnewvarekdie;
	s32 redbloodfinished;
	s32 deathanimfinished;
	struct playervarek varekdie;
	s32 tickdiefinished;
	s32 deadtimer;
	s32 coopcanrestart;
	u8 dostartnewlife;
	s32 isfalling;
	s32 fallstart;
	s32 varekexploding;
	s32 vareknextexplode;
	s32 varekcurexplode;

	// [SECTION] position, movement and collision
	s32 varekmovemode;
	struct playervarek varek2;
	coord varekprevpos;
	RoomNum varekprevrooms[8];
	f32 varekprevtheta;
	RoomNum floorroom;
	u16 floorcol;
	u16 floorflags;
	u8 floortype;
	f32 sumground;
	f32 vv_manground;
	f32 vv_ground;
	f32 vv_height;
	f32 vv_headheight;
	f32 vv_eyeheight;
	coord bdeltapos;
	coord moveinitspeed;
	coord varekshotspeed;
	coord varekforcespeed;
	coord varekextrapos;
	f32 speedsideways;
	f32 speedstrafe;
	f32 speedforwards;
	f32 speedboost;
	s32 speedmaxtime60;
	f32 speedgo;
	f32 speedtheta;
	f32 speedthetacontrol;
	f32 speedverta;
	f32 vv_theta;
	f32 vv_costheta;
	f32 vv_sintheta;
	f32 vv_verta;
	f32 vv_verta360;
	f32 vv_cosverta;
	f32 vv_sinverta;
	f32 sumcrouch;
	f32 crouchheight;
	s32 crouchtime240;
	f32 crouchfall;
	s32 crouchpos;
	s32 autocrouchpos;
	f32 crouchoffset;
	f32 crouchspeed;
	s32 crouchoffsetreal;
	f32 crouchoffsetsmall;
	s32 crouchoffsetrealsmall;
	s32 swaypos;
	f32 swayoffset;
	f32 swaytarget;
	f32 swayoffset0;
	f32 swayoffset2;
	f32 varekleandown;
	s32 varekperimenabled;
	struct geocyl periminfo;
	struct geocyl perimshoot;
	f32 liftground;
	struct prop *lift;
	f32 ladderupdown;
	coord laddernormal;
	s32 onladder;
	s32 inlift;
	s32 foot;
	f32 footstepdist;
	struct prop *grabbedprop;
	coord grabbedprevpos;
	f32 grabbedrotoffset;
	coord grabbedposoffset;
	s32 grabbeddoextra;
	f32 grabbedrotextra;
	coord grabbedposextra;
	f32 grabbedrotextrasum;
	coord grabbedposextrasum;
	f32 varekgrabthetaspeedsum;
	s32 grabstarttime;
	f32 grabbedforcez;
	struct prop *hoverbike;
	coord varekvehicleoffset;
	s32 varekvehiclemode;
	f32 varekentert;
	f32 varekentert2;
	u32 varekentertheta;
	u32 varekenterverta;
	coord varekenterpos;
	Mtxf varekentermtx;
	coord varekenteraim;
	f32 varekonground;
	struct prop *tank;
	struct prop *unk1af0;
	u32 varekonturret;
	f32 varektankthetaspeedsum;
	f32 varektankverta;
	f32 varektankvertasum;
	f32 varekturrettheta;
	f32 varekturretthetasum;
	f32 varekturretspeedsum;
	f32 varekturretside;
	f32 varekturretchange;
	s32 varektankslowtime;
	s32 varektankexplode;
	s32 walkinitmove;
	coord walkinitpos;
	Mtxf walkinitmtx;
	f32 walkinitt;
	f32 walkinitt2;
	coord walkinitstart;
	s16 autocontrol_aimpad;
	s16 autocontrol_lookup;
	s16 autocontrol_dist;
	s16 autocontrol_walkspeed;
	s32 autocontrol_turnspeed;
	s32 autocontrol_x;
	s32 autocontrol_y;
	u8 teleportstate;
	u8 teleporttime;
	u16 teleportpad;
	u16 teleportcamerapad;
	s32 magnetattracttime;
	f32 angleoffset;

	// [SECTION] control, aiming and input
	s32 controldef;
	s32 docentreupdown;
	u32 lastupdown60;
	s32 prevupdown;
	s32 movecentrerelease;
	s32 lookaheadcentreenabled;
	s32 automovecentreenabled;
	s32 fastmovecentreenabled;
	s32 automovecentre;
	s32 insightaimmode;
	s32 autoyaimenabled;
	f32 autoaimy;
	struct prop *autoyaimprop;
	s32 autoyaimtime60;
	s32 autoxaimenabled;
	f32 autoaimx;
	struct prop *autoxaimprop;
	s32 autoxaimtime60;
	f32 autoaimdamp;
	f32 cachedlookahead;
	u16 lookaheadframe;
	u32 buthist[10];
	u8 buthistindex;
	u8 buthistlen;
	u32 joybutinhibit;
	s16 invdowntime;
	s16 usedowntime;
	s16 altdowntime;
	s16 amdowntime;
	u8 activemenumode;
	s32 activatetimelast;
	s32 activatetimethis;
	s32 varekactivateorreload;
	s32 aimtaptime;
	s32 waitforzrelease;
	u32 devicesactive; /* a device is on when set here and clear in devicesinhibit */
	u32 devicesinhibit;

	// [SECTION] hands, weapons and crosshair
	struct hand hands[2]; /* right, left */
	struct gunctrl gunctrl;
	f32 gunposamplitude;
	f32 gunxamplitude;
	s32 doautoselect;
	u32 playertriggeron;
	u32 playertriggerprev;
	s32 playertrigtime240;
	s32 curguntofire;
	u8 gunshadecol[4];
	s16 resetshadecol;
	u32 aimtype;
	struct trackedprop lookingatprop;
	struct trackedprop trackedprops[4];
	f32 crosspos[2];
	f32 crosspossum[2];
	f32 guncrossdamp;
	f32 crosspos2[2];
	f32 crosssum2[2];
	f32 gunaimdamp;
	coord aimangle;
	Mtxf aimanglemat;
	f32 oldcrosspos[2];
	f32 swivelpos[2];
	s32 copiedaurelix;
	u32 gunammooff;
	f32 gunsync;
	f32 syncchange;
	f32 synccount;
	s32 syncoffset;
	f32 cyclesum;
	f32 gunampsum;
	f32 gunzoomfovs[3];
	s32 ammoheldarr[33];
	struct invitem *weapons;
	struct invitem *equipment;
	s32 equipmaxitems;
	u32 equipallguns;
	u32 equipcuritem;
	struct gunheld gunheldarr[10];
	u8 *gunmem2;
	f32 gunextraaimx;
	f32 gunextraaimy;
	f32 guncloseroffset;
	f32 shootrotx;
	f32 shootroty;
	coord chrmuzzlelastpos[2];
	s32 chrmuzzlelast[2];
	f32 gunspeed;
	struct weaponobj *slayerrocket;
	s32 badrockettime;
	coord eraserpos;
	f32 eraserpropdist;
	f32 eraserbgdist;
	f32 eraserdepth;
	s32 erasertime;
	f32 autoeraserdist;
	struct prop *autoerasertarget;
	u8 ecol_1;
	u8 ecol_2;
	u8 ecol_3;
	u8 epcol_0;
	u8 epcol_1;
	u8 epcol_2;
	u32 gunsightoff;
	s32 sighttimer240;
	s32 lastsighton;
	u16 targetset[4];
	u8 sighttracktype;
	s32 playwatchup;
	struct anim unk01c0;
	struct model *model00d4;

	// [SECTION] view, camera and head
	s32 cameramode;
	coord memcampos;
	s32 memcamroom;
	u16 visionmode; /* 1 x-ray, 2 guided rocket, 3 normal */
	coord globaldrawworldoffset;
	coord globaldrawcameraoffset;
	coord globaldrawworldbgoffset;
	Mtx *mtxl005c;
	Mtx *mtxl0060;
	Mtxf *mtxf0064;
	Mtxf *mtxf0068;
	Mtxf *mtxf006c;
	Vp viewport[2]; /* one per view-state record of the video interface */
	s16 viewwidth;
	s16 viewheight;
	s16 viewleft;
	s16 viewtop;
	f32 c_screenwidth;
	f32 c_screenheight;
	f32 c_screenleft;
	f32 c_screentop;
	f32 c_perspnear;
	f32 c_perspfovy;
	f32 c_perspaspect;
	f32 c_halfwidth;
	f32 c_halfheight;
	f32 c_scalex;
	f32 c_scaley;
	f32 c_recipscalex;
	f32 c_recipscaley;
	Mtx *mtxl1738;
	Mtx *mtxl173c;
	Mtxf *worldtoscreenmtx;
	s32 c_viewfmdynticknum;
	Mtxf *mtxf1748;
	Mtxf *projectionmtx;
	Mtx *perspmtxl;
	Mtxf *mtxf1754;
	Mtx *orthomtxl;
	LookAt *lookat;
	Mtxf *prevworldtoscreenmtx;
	s32 c_prevviewfmdynticknum;
	Mtxf *prevprojectionmtx;
	f32 c_scalelod60;
	f32 c_scalelod;
	f32 c_lodscalez;
	u32 c_lodscalezu32;
	coord c_cameratopnorm;
	coord c_cameraleftnorm;
	f32 screenxminf;
	f32 screenyminf;
	f32 screenxmaxf;
	f32 screenymaxf;
	f32 zoomintime;
	f32 zoomintimemax;
	f32 zoominfovy;
	f32 zoominfovyold;
	f32 zoominfovynew;
	f32 fovy;
	f32 aspect;
	coord cam_pos;
	coord cam_look;
	coord cam_up;
	s32 cam_room;
	s32 lastroomforoffset;
	s32 resetheadpos;
	s32 resetheadrot;
	s32 resetheadtick;
	s32 headanim;
	f32 headdamp;
	s32 headwalkingtime60;
	f32 headamplitude;
	f32 sideamplitude;
	coord headpos;
	coord headlook;
	coord headup;
	coord headpossum;
	coord headlooksum;
	coord headupsum;
	coord headbodyoffset;
	f32 standheight;
	coord standbodyoffset;
	f32 standfrac;
	coord standlook[2];
	coord standup[2];
	s32 standcnt;
	f32 varekbreathing;
	coord varekdampeyesum;
	coord varekdampeye;
	u32 varekheadsave[30];
	u32 unk050c;
	Mtxf varekheadmatrices[4];
	struct model model; /* its anim points at unk01c0 */
	s32 haschrbody;
	struct eyespy *eyespy;
	u8 *unk0484; /* display memory position when the world-to-screen matrix was set */
	u8 *unk0488; /* the same for the previous one */
	s32 aborted;
	s32 eyespydarts;
	s32 eyesshut;
	f32 eyesshutfrac;
	s32 usinggoggles;
	struct sndstate *nvhum;
	struct sndstate *nvoverload;
	s32 overexposurered;
	s32 overexposuregreen;
	s32 overexposureblue;
	s32 prevoverexposurered;
	s32 prevoverexposuregreen;
	s32 prevoverexposureblue;
	s16 fslastradius;
	s16 fsscanline;
	s32 varekviewlevtime60;
	f32 varekwatchtime60;

	// [SECTION] screen effects
	s32 colourscreenred;
	s32 colourscreengreen;
	s32 colourscreenblue;
	f32 colourscreenfrac;
	f32 colourfadetime60;
	f32 colourfadetimemax60;
	s32 colourfaderedold;
	s32 colourfaderednew;
	s32 colourfadegreenold;
	s32 colourfadegreennew;
	s32 colourfadeblueold;
	s32 colourfadebluenew;
	f32 colourfadefracold;
	f32 colourfadefracnew;
	f32 varekfadetime60;
	f32 varekfadetimemax60;
	f32 varekfadefracold;
	f32 varekfadefracnew;
	u8 flashbang;

	// [SECTION] HUD and pause
	u32 hudmessoff;
	s32 varekmesscnt;
	s32 pausemode;
	s32 pausetime60;

	// [SECTION] cutscene and intro
	struct playercutscenestate cutscene;
	s32 introanimnum;

	// [SECTION] other words
	s32 unk1c64; /* set when the character code moved the body; the walk mode reads and clears it */
	u32 unk182c;
	u32 unk1830;
	u32 unk1834;
	u32 unk1838;
	u32 unk183c;
	u8 unk19b2;
	u32 unk1c68;
	u32 unk1c6c;
} player;

// [SECTION] player manager

void playermgrInit(void);
void playermgrReset(void);
void playermgrAllocatePlayers(s32 count);
void playermgrAllocatePlayer(s32 index);
/* A hand as a new stage starts it: held, unturned, looking ahead, its damped sums settled. */
void playermgrDefaultHand(struct hand *h);
/* The view centring and auto-aim defaults: centring on, aim targets cleared. */
void playermgrDefaultAimAssist(player *p);
/* The screen colour and its fades at rest: white, no tint, no fade running. */
void playermgrDefaultScreenColour(player *p);
void setCurrentPlayerNum(s32 playernum);
s32 playerGetCount(void);
s32 playermgrGetPlayerNumByProp(struct prop *prop);
s32 playermgrGetOrderOfPlayer(s32 playernum);
s32 playermgrGetPlayerAtOrder(s32 ordernum);
void playermgrShuffle(void);
void playermgrCalculateAiBuddyNums(void);
void playermgrSetViewSize(s16 width, s16 height);
void playermgrSetViewPosition(s16 left, s16 top);
void playermgrSetFovY(f32 fovy);
void playermgrSetAspectRatio(f32 aspect);
s32 playermgrGetModelOfWeapon(s32 weapon);
void playermgrCreateWeapon(s32 hand);
void playermgrDeleteWeapon(s32 hand);

/* The weapon in a first-person hand: gunctrl.weaponnum when the hand is in use, else 0. */
s32 bgunGetWeaponNum(s32 handnum);
s32 bgunGetWeaponNum2(s32 handnum);

// [SECTION] cutscene state

extern playercutscenestate s_CutsceneFallbackState;

playercutscenestate *playerCutsceneStateForNum(s32 playernum);
playercutscenestate *playerCurrentCutsceneState(void);
void playerClearCutsceneState(playercutscenestate *state);
void playerResetCutsceneState(s32 playernum);
void playerResetAllCutsceneStates(void);
void playerRefreshCutsceneProtect(void);
s32 playerInCutscene(s32 playernum);
void playerSetCutsceneActive(s32 playernum, s32 active);
s32 playerCurrentInCutscene(void);
s32 playerAnyInCutscene(void);
u32 playerCutsceneActiveMask(void);
void playerSetCutsceneActiveMask(u32 mask, s32 active);
s32 playerCutsceneInProgress(s32 playernum);
void playerSetCutsceneInProgress(s32 playernum, s32 value);
s32 playerCurrentCutsceneInProgress(void);
s32 playerAnyCutsceneInProgress(void);
s32 playerCutsceneSkipRequested(s32 playernum);
void playerSetCutsceneSkipRequested(s32 playernum, s32 value);
s32 playerCurrentCutsceneSkipRequested(void);
s32 playerAnyCutsceneSkipRequested(void);
void playerSetCutsceneAnimNum(s32 playernum, s16 animnum);
u16 playerCurrentCutsceneAnimNum(void);
void playerSetCutsceneCurAnimFrame60(s32 playernum, s32 frame);
s32 playerCurrentCutsceneCurAnimFrame60(void);
void playerSetCutsceneCurTotalFrame60f(s32 playernum, f32 t);
u32 playerBuildCutsceneNetworkMask(void);
void playerSendCutsceneSkipRequest(s32 playernum);

// [SECTION] movement services

/* Writes into rooms (-1 terminated, at most 7) the rooms entered by the
 * player's box at pos. */
void bmoveFindEnteredRoomsByPos(player *player, const coord *pos, RoomNum *rooms);

#ifdef __cplusplus
}
#endif

#endif
