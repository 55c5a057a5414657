#ifndef QV_GAME_SETUP_H
#define QV_GAME_SETUP_H
/*
 * The stage setup: the compiled setup block, its command stream and the
 * records of every command type.
 *
 * The block starts with a 64-byte header of eight 8-byte slots (waypoints,
 * waygroups, cover, intro, props, paths, ailists, padfiledata); intro and
 * props hold byte offsets, paths and ailists an offset or an address inside
 * the block. The command stream is made of whole little-endian words; the
 * top byte of each command's first word is its type and type 0x34 ends it.
 * Most commands are the records of world objects, built in place, and stay
 * the objects' memory for the whole stage. Commands refer to each other by
 * a signed offset from their own index (a relative index); pointer slots
 * hold such an index in their low 32 bits until the links are made.
 *
 * Every record below has its offsets checked at compile time
 * (src/game/stage/setup_records.cpp).
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/libsvc.h"
#include "game/guntypes.h" /* gset, beam */
#include "game/prop.h"
#include "game/briefing.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] command types

#define OBJTYPE_DOOR            0x01
#define OBJTYPE_DOORSCALE       0x02
#define OBJTYPE_BASIC           0x03
#define OBJTYPE_KEY             0x04
#define OBJTYPE_ALARM           0x05
#define OBJTYPE_CCTV            0x06
#define OBJTYPE_AMMOCRATE       0x07
#define OBJTYPE_WEAPON          0x08
#define OBJTYPE_CHR             0x09
#define OBJTYPE_SINGLEMONITOR   0x0a
#define OBJTYPE_MULTIMONITOR    0x0b
#define OBJTYPE_HANGINGMONITORS 0x0c
#define OBJTYPE_AUTOGUN         0x0d
#define OBJTYPE_LINKGUNS        0x0e
#define OBJTYPE_DEBRIS          0x0f
#define OBJTYPE_HAT             0x11
#define OBJTYPE_GRENADEPROB     0x12
#define OBJTYPE_LINKLIFTDOOR    0x13
#define OBJTYPE_MULTIAMMOCRATE  0x14
#define OBJTYPE_SHIELD          0x15
#define OBJTYPE_TAG             0x16
#define OBJTYPE_BEGINOBJECTIVE  0x17
#define OBJTYPE_ENDOBJECTIVE    0x18
#define OBJECTIVETYPE_DESTROYOBJ 0x19
#define OBJECTIVETYPE_COMPFLAGS 0x1a
#define OBJECTIVETYPE_FAILFLAGS 0x1b
#define OBJECTIVETYPE_COLLECTOBJ 0x1c
#define OBJECTIVETYPE_THROWOBJ  0x1d
#define OBJECTIVETYPE_HOLOGRAPH 0x1e
#define OBJECTIVETYPE_ENTERROOM 0x20
#define OBJECTIVETYPE_THROWINROOM 0x21
#define OBJTYPE_BRIEFING        0x23
#define OBJTYPE_GASBOTTLE       0x24
#define OBJTYPE_RENAMEOBJ       0x25
#define OBJTYPE_PADLOCKEDDOOR   0x26
#define OBJTYPE_TRUCK           0x27
#define OBJTYPE_HELI            0x28
#define OBJTYPE_29              0x29
#define OBJTYPE_GLASS           0x2a
#define OBJTYPE_SAFE            0x2b
#define OBJTYPE_SAFEITEM        0x2c
#define OBJTYPE_TANK            0x2d
#define OBJTYPE_CAMERAPOS       0x2e
#define OBJTYPE_TINTEDGLASS     0x2f
#define OBJTYPE_LIFT            0x30
#define OBJTYPE_CONDITIONALSCENERY 0x31
#define OBJTYPE_BLOCKEDPATH     0x32
#define OBJTYPE_HOVERBIKE       0x33
#define OBJTYPE_END             0x34
#define OBJTYPE_HOVERPROP       0x35
#define OBJTYPE_FAN             0x36
#define OBJTYPE_HOVERCAR        0x37
#define OBJTYPE_PADEFFECT       0x38
#define OBJTYPE_CHOPPER         0x39
#define OBJTYPE_MINE            0x3a
#define OBJTYPE_ESCASTEP        0x3b

/* Object `flags`. */
#define OBJFLAG_00000002_SIDEWAYS  0x00000002
#define OBJFLAG_XTOPADBOUNDS       0x00000020
#define OBJFLAG_YTOPADBOUNDS       0x00000040
#define OBJFLAG_ZTOPADBOUNDS       0x00000080
#define OBJFLAG_ASSIGNEDTOCHR      0x00004000
#define OBJFLAG_INSIDEANOTHEROBJ   0x00008000
#define OBJFLAG_PORTAL             0x10000000

/* Object `hidden`. */
#define OBJHFLAG_LIFTDOOR          0x00000001
#define OBJHFLAG_TEXTOVERRIDDEN    0x00000004
#define OBJHFLAG_TAGGED            0x00000010
#define OBJHFLAG_PADLOCKEDDOOR     0x00000020
#define OBJHFLAG_EMBEDDED          0x00000040
#define OBJHFLAG_ACTIVATETHISFRAME 0x00008000
#define OBJHFLAG_HASOWNER          0x00080000
#define OBJHFLAG_CONDITIONALSCENERY 0x01000000
#define OBJHFLAG_BLOCKEDPATH       0x02000000

#define SETUP_BLOCK_HEADER_BYTES 64
/* The most commands a stream may hold; a longer one gives the stage no props. */
#define SETUP_MAX_COMMANDS 16383
#define SETUP_OVERLAY_MAX_COMMANDS 2048

/* The bytes a beam takes in the stage pool. */
#define SETUP_BEAM_BYTES 48

// [SECTION] records

/*
 * The stream is made of 4-byte words, so a record's 8-byte pointers may
 * start at any multiple of 4: records are packed to 4-byte alignment, with
 * the padding that 8-byte alignment would have given written out, so every
 * offset stays as the format has it.
 */
#pragma pack(push, 4)

typedef struct tvscreen {
	u32 *cmdlist;
	u16 offset;
	s16 pause60;
	/* The texture, tagged: tconfignum 0-99 names a screen texture (g_TexScreenConfigs); -1 means the
	 * configuration tconfig points to (null: no texture). The number sits in what was padding. */
	s32 tconfignum;
	struct textureconfig *tconfig;
	f32 rot;
	f32 xscale, xscalefrac, xscaleinc, xscaleold, xscalenew;
	f32 yscale, yscalefrac, yscaleinc, yscaleold, yscalenew;
	f32 xmid, xmidfrac, xmidinc, xmidold, xmidnew;
	f32 ymid, ymidfrac, ymidinc, ymidold, ymidnew;
	u8 red, redold, rednew;
	u8 green, greenold, greennew;
	u8 blue, blueold, bluenew;
	u8 alpha, alphaold, alphanew;
	f32 colfrac;
	f32 colinc;
} tvscreen;

typedef struct hov {
	u8 type;
	u8 flags;
	f32 bobycur, bobytarget, bobyspeed;
	f32 yrot;
	f32 bobpitchcur, bobpitchtarget, bobpitchspeed;
	f32 bobrollcur, bobrolltarget, bobrollspeed;
	f32 groundpitch;
	f32 y;
	f32 ground;
	s32 prevframe60;
	s32 prevgroundframe60;
} hov;


typedef struct fireslotthing {
	u8 unk00;
	u8 unk01;
	beam *beam;
	s32 unk08;
	f32 unk0c, unk10, unk14;
	u32 unk18, unk1c;
} fireslotthing;

typedef struct doorobj {
	defaultobj base;
	f32 maxfrac;   /* stored 16.16 */
	f32 perimfrac; /* stored 16.16 */
	f32 accel;     /* stored in 1/65536000 */
	f32 decel;     /* stored in 1/65536000 */
	f32 maxspeed;  /* stored 16.16 */
	u16 doorflags;
	u16 doortype;
	u32 keyflags;
	s32 autoclosetime;
	f32 frac;
	f32 fracspeed;
	s8 mode;
	s8 glasshits;
	s16 fadealpha;
	s16 xludist;
	s16 opadist;
	coord startpos;
	u32 : 32;
	union {
		struct {
			coord unk98;
			u32 : 32;
			struct Vtx *unka4;
		};
		f32 mtx98[3][3];
	};
	u32 : 32;
	struct doorobj *sibling; /* relative index in the stream, 0 none */
	s32 lastopen60;
	s16 portalnum;
	s8 soundtype;
	s8 fadetime60;
	s32 lastcalc60;
	u8 laserfade;
	u8 unusedmaybe[3];
	u8 shadeinfo1[4];
	u8 shadeinfo2[4];
	u8 actual1;
	u8 actual2;
	u8 extra1;
	u8 extra2;
	f32 prevfrac; /* frac before this frame's group movement (run-time) */
} doorobj;

typedef struct doorscaleobj {
	u32 header;
	s32 scale; /* 16.16 */
} doorscaleobj;

typedef struct keyobj {
	defaultobj base;
	u32 keyflags;
	u32 : 32;
} keyobj;

typedef struct cctvobj {
	defaultobj base;
	s16 lookatpadnum;
	s16 toleft;
	Mtxf camrotm;
	f32 yzero;
	f32 yrot;
	f32 yleft;     /* stored as 16.16 turns */
	f32 yright;    /* stored as 16.16 turns */
	f32 yspeed;
	f32 ymaxspeed; /* stored as 16.16 turns */
	s32 seevarektime60;
	f32 maxdist;   /* stored as s32 */
	f32 xzero;
} cctvobj;

typedef struct ammocrateobj {
	defaultobj base;
	s32 ammotype;
	u32 : 32;
} ammocrateobj;


/* Weapons and mines (type 0x3a). */
typedef struct weaponobj {
	defaultobj base;
	gset gunsettings; /* weaponnum 240..255: multiplayer weapon location */
	s8 fadeouttimer60;
	s8 dualweaponnum;
	s16 timer240; /* or team */
	struct weaponobj *dualweapon;
} weaponobj;

typedef struct packedchr {
	s16 chrindex;
	s8 unk02;
	s8 typenum;
	u32 spawnflags;
	s16 chrnum;
	u16 padnum;
	u8 bodynum;
	s8 headnum;
	u16 ailistnum;
	u16 padpreset;
	u16 chrpreset;
	u16 hearscale;
	u16 viewdist;
	u32 flags;
	u32 flags2;
	u8 team;
	u8 squadron;
	s16 chair;
	u32 convtalk;
	u8 tude;
	u8 naturalanim;
	u8 yvisang;
	u8 teamscandist;
} packedchr;

typedef struct singlemonitorobj {
	defaultobj base;
	tvscreen screen;
	s16 owneroffset;
	s8 ownerpart;
	u8 imagenum;
	u32 : 32;
} singlemonitorobj;

typedef struct multimonitorobj {
	defaultobj base;
	tvscreen screens[4];
	u8 imagenums[4];
	u32 : 32;
} multimonitorobj;

typedef struct autogunobj {
	defaultobj base;
	s16 targetpad;
	s8 firing;
	u8 firecount;
	f32 yzero;
	f32 ymaxleft;  /* stored as 16.16 turns */
	f32 ymaxright; /* stored as 16.16 turns */
	f32 yrot;
	f32 yspeed;
	f32 xzero;
	f32 xrot;
	f32 xspeed;
	f32 maxspeed;  /* stored as 16.16 turns */
	f32 aimdist;   /* stored as 16.16 hundreds */
	f32 barrelspeed;
	f32 barrelrot;
	s32 lastseevarek60;
	s32 lastaimvarek60;
	s32 allowsoundframe;
	beam *beam;
	f32 shotvareksum;
	u32 : 32;
	struct prop *target;
	u8 targetteam;
	u8 ammoquantity;
	s16 nextchrtest;
	u32 : 32;
} autogunobj;

typedef struct linkgunsobj {
	u32 header;
	s16 offset1;
	s16 offset2;
} linkgunsobj;

typedef struct grenadeprobobj {
	u32 header;
	s16 chrnum;
	u16 probability;
} grenadeprobobj;

typedef struct linkliftdoorobj {
	u32 unk00;
	u32 : 32;
	struct prop *door; /* relative indexes until linked */
	struct prop *lift;
	struct linkliftdoorobj *next;
	s32 stopnum;
	u32 : 32;
} linkliftdoorobj;

typedef struct ammocount {
	u16 modelnum; /* 0xffff none */
	u16 quantity;
} ammocount;

typedef struct multiammocrateobj {
	defaultobj base;
	ammocount slots[19]; /* slot n is ammo type n + 1 */
	u32 : 32;
} multiammocrateobj;

typedef struct shieldobj {
	defaultobj base;
	f32 initialamount; /* stored 16.16 */
	f32 amount;
	u32 unk64;
	u32 : 32;
} shieldobj;

typedef struct tag {
	u32 identifier;
	u16 tagnum;
	s16 cmdoffset;
	struct tag *next;
	defaultobj *obj;
} tag;

typedef struct objective {
	u32 unk00;
	s32 index;
	u32 text;
	u16 unk0c;
	u8 flags;
	s8 difficulties;
} objective;

typedef struct criteria_holograph {
	u32 unk00;
	u32 obj;
	u32 status;
	u32 : 32;
	struct criteria_holograph *next;
} criteria_holograph;

typedef struct criteria_roomentered {
	u32 unk00;
	u32 pad;
	u32 status;
	u32 : 32;
	struct criteria_roomentered *next;
} criteria_roomentered;

typedef struct criteria_throwinroom {
	u32 unk00;
	u32 unk04;
	u32 pad;
	u32 status;
	struct criteria_throwinroom *next;
} criteria_throwinroom;

typedef struct briefingobj {
	u32 header;
	u32 type;
	u32 text;
	u32 : 32;
	struct briefingobj *next;
} briefingobj;

typedef struct textoverride {
	u32 unk00;
	s32 objoffset;
	s32 weapon;
	u32 obtaintext;
	u32 ownertext;
	u32 inventorytext;
	u32 inventory2text;
	u32 pickuptext;
	struct textoverride *next;
	defaultobj *obj;
} textoverride;

typedef struct padlockeddoorobj {
	u32 header;
	u32 : 32;
	doorobj *door;      /* relative indexes until linked */
	defaultobj *lock;
	struct padlockeddoorobj *next;
} padlockeddoorobj;

typedef struct path {
	s32 *pads;
	u8 id;
	u8 flags;
	u16 len;
	u32 : 32;
} path;

typedef struct truckobj {
	defaultobj base;
	u8 *ailist; /* AI list id in the stream */
	u16 aioffset;
	s16 aireturnlist;
	f32 speed;
	f32 wheelxrot;
	f32 wheelyrot;
	f32 speedaim;
	f32 speedtime60;
	f32 turnrot60;
	f32 roty;
	path *path;
	s32 nextstep;
	u32 : 32;
} truckobj;

typedef struct heliobj {
	defaultobj base;
	u8 *ailist;
	u16 aioffset;
	s16 aireturnlist;
	f32 rotoryrot;
	f32 rotoryspeed;
	f32 rotoryspeedaim;
	f32 rotoryspeedtime;
	f32 speed;
	f32 speedaim;
	f32 speedtime60;
	f32 yrot;
	u32 : 32;
	path *path;
	s32 nextstep;
	u32 : 32;
} heliobj;

typedef struct glassobj {
	defaultobj base;
	s16 portalnum;
	u16 : 16;
	u32 : 32;
} glassobj;

typedef struct safeitemobj {
	u32 header;
	u32 : 32;
	defaultobj *item; /* relative indexes until linked */
	defaultobj *safe;
	doorobj *door;
	struct safeitemobj *next;
} safeitemobj;

typedef struct tankobj {
	defaultobj base;
	u8 unk70[16];
} tankobj;

typedef struct cameraposobj {
	s32 type;
	f32 x, y, z;       /* stored as s32 hundredths */
	f32 theta, verta;  /* stored 16.16 */
	s32 pad;
} cameraposobj;

typedef struct tintedglassobj {
	defaultobj base;
	s16 xludist;
	s16 opadist;
	s16 opacity;
	s16 portalnum;
	f32 unk64; /* stored 16.16 */
	u32 : 32;
} tintedglassobj;

typedef struct liftobj {
	defaultobj base;
	s16 pads[4];
	doorobj *doors[4]; /* relative indexes until built, 0 none */
	f32 dist;
	f32 speed;
	f32 accel;    /* stored 16.16 */
	f32 maxspeed; /* stored 16.16 */
	s8 soundtype;
	s8 levelcur;
	s8 levelaim;
	coord prevpos;
} liftobj;

typedef struct linksceneryobj {
	u32 header;
	u32 : 32;
	defaultobj *trigger; /* relative indexes until linked; 0 none for the last two */
	defaultobj *unexp;
	defaultobj *exp;
	struct linksceneryobj *next;
} linksceneryobj;

typedef struct hoverbikeobj {
	defaultobj base;
	hov hov;
	f32 speed[2];
	f32 prevpos[2];
	f32 w;
	f32 rels[2];
	f32 exreal;
	f32 ezreal;
	f32 ezreal2;
	f32 leanspeed;
	f32 leandiff;
	s32 maxspeedtime240;
	f32 speedabs[2];
	f32 speedrel[2];
	u32 : 32;
} hoverbikeobj;

typedef struct hoverpropobj {
	defaultobj base;
	hov hov;
} hoverpropobj;

typedef struct fanobj {
	defaultobj base;
	f32 yrot;
	f32 yrotprev;
	f32 ymaxspeed; /* stored 16.16 */
	f32 yspeed;
	f32 yaccel;    /* stored 16.16 */
	s8 on;
	u8 : 8;
	u16 : 16;
} fanobj;

typedef struct hovercarobj {
	defaultobj base;
	u8 *ailist;
	u16 aioffset;
	s16 aireturnlist;
	f32 speed;
	f32 speedaim;
	f32 speedtime60;
	f32 turnyspeed60;
	f32 turnxspeed60;
	f32 turnrot60;
	f32 roty;
	f32 rotx;
	f32 rotz;
	path *path;
	s32 nextstep;
	s16 status;
	s16 dead;
	s16 deadtimer60;
	s16 sparkstimer60;
	u32 : 32;
} hovercarobj;

typedef struct padeffectobj {
	u32 header;
	s32 effect;
	s32 pad;
} padeffectobj;

typedef struct chopperobj {
	defaultobj base;
	u8 *ailist;
	u16 aioffset;
	s16 aireturnlist;
	union {
		struct {
			f32 speed;
			f32 speedaim;
			f32 speedtime60;
		};
		coord fall;
	};
	f32 turnyspeed60;
	f32 turnxspeed60;
	f32 turnrot60;
	f32 roty;
	f32 rotx;
	f32 rotz;
	path *path;
	s32 nextstep;
	s16 weaponsarmed;
	s16 ontarget;
	s16 target;
	u8 attackmode;
	u8 cw;
	f32 vx, vy, vz;
	f32 power;
	f32 otx, oty, otz;
	f32 bob;
	f32 bobstrength;
	s32 targetvisible;
	s32 timer60;
	s32 patroltimer60;
	f32 gunturnyspeed60;
	f32 gunturnxspeed60;
	f32 gunroty;
	f32 gunrotx;
	f32 barrelrotspeed;
	f32 barrelrot;
	u32 : 32;
	fireslotthing *fireslotthing;
	s32 dead;
	u32 : 32;
} chopperobj;

typedef struct escastepobj {
	defaultobj base;
	s32 frame;
	f32 startx, starty, startz;
} escastepobj;

typedef defaultobj hatobj;

#pragma pack(pop)

// [SECTION] the loaded setup (setup.cpp)

/* The current stage's setup; the fields the engine already reads come first (lib/libsvc.h). */
#define SETUP_HEADER_SLOT_INTRO   3
#define SETUP_HEADER_SLOT_PROPS   4
#define SETUP_HEADER_SLOT_PATHS   5
#define SETUP_HEADER_SLOT_AILISTS 6

extern u8 *g_AxCreditsData;
extern u32 g_SetupBlockSize;
extern f32 g_DoorScale;
extern briefing g_Briefing; /* the front end's; filled here */
extern s32 g_SetupCurMpLocation;
extern s32 s_SetupMpWeaponLocationCount;
extern s32 s_SetupMpCreatedWeaponCount;

void setupLoadFiles(s32 stagenum);
void setupLoadBriefing(s32 stagenum, u8 *buffer, s32 bufferlen, briefing *briefing);
/* 1 when the stage's setup file and text bank have a source, so its briefing can be read. */
s32 setupBriefingIsPresent(s32 stagenum);
s32 setupResolvePointerInLoadedSetup(const u8 *setup, u32 loadedsize, u64 raw, u32 minsize, u32 align, u8 **out);
s32 setupResolvePropsInLoadedSetup(const u8 *setup, u32 loadedsize, u32 **out);
s32 setupIntroCommandsAreValid(const u8 *setup, u32 loadedsize, const s32 *intro, const u32 *props);
s32 setupIntroCommandWords(s32 type);
s32 setupCountCommandType(u32 type);
s32 setupCountTinyModeExtraChrs(void);
void setupSetPadFileDataSize(s32 size);
s32 setupGetPadFileDataSize(void);

/*
 * Indexes a command stream inside its block: every command's word offset,
 * checked against the block's end, a length that does not advance and the
 * command limit. Returns the number of commands before the end command, or
 * -1 (with a warning naming the fault) when the stream cannot be walked.
 */
s32 setupIndexStream(const u8 *block, u32 blocksize, u32 *props, u32 *offsets, s32 maxcmds);
/* Makes the stream of the loaded block the current one (indexes it, zeroes its records' pointer slots). */
void setupAdoptStream(u8 *block, u32 blocksize, u32 *props);
/* Zeroes the pointer slots of an indexed stream's records (link targets keep their relative indexes). */
void setupClearStreamPointerSlots(u32 *props, const u32 *offsets, s32 numcmds);
/* The command offsets of g_StageSetup.props, or null (numcmds 0) when it is not the indexed stream. */
const u32 *setupStreamOffsets(s32 *numcmds);
/* Makes another indexed stream current and hands back the one it replaces (the solo-lift overlay). */
void setupSwapStreamIndex(u32 **props, const u32 **offsets, s32 *numcmds);
/* Fills a briefing from the objective and briefing commands of a loaded setup (walks only inside size). */
void setupReadBriefing(const u8 *block, u32 size, briefing *out);

// [SECTION] the command stream (setup_props.cpp)

s32 setupGetCmdLength(const u32 *cmd);
u32 *setupGetCmdByIndex(s32 cmdindex);
defaultobj *setupGetObjByCmdIndex(s32 cmdindex);
s32 setupGetCmdIndexByTag(tag *tag);
s32 setupGetCmdIndexByProp(struct prop *prop);
/* The number of commands of the current stream before its end command (0 without one). */
s32 setupGetNumCmds(void);
s32 setupIsObjectType(u32 type);
/* The command index at a relative offset from index, or -1 (with a warning naming what) outside the stream. */
s32 setupResolveRelativeIndex(s32 index, s32 rel, const char *what);
void setupCreateProps(s32 stagenum);

extern linkliftdoorobj *g_LiftDoors;
extern padlockeddoorobj *g_PadlockedDoors;
extern safeitemobj *g_SafeItems;
extern linksceneryobj *g_LinkedScenery;
/* Links made this stage (walks stop after as many steps). */
extern s32 g_NumPadlockedDoors, g_NumSafeItems, g_NumLinkedScenery;
extern padeffectobj *g_PadEffects;
extern s32 g_LastPadEffectIndex;

// [SECTION] object construction (setup_objects.cpp)

void setupCreateObject(defaultobj *obj, s32 cmdindex);
void setupCreateDoor(doorobj *door, s32 cmdindex);
void setupCreateCctv(cctvobj *cctv, s32 cmdindex);
void setupCreateAutogun(autogunobj *autogun, s32 cmdindex);
void setupCreateSingleMonitor(singlemonitorobj *monitor, s32 cmdindex);
void setupCreateMultiMonitor(multimonitorobj *monitor, s32 cmdindex);
void setupCreateHangingMonitors(defaultobj *monitors, s32 cmdindex);
void setupCreateKey(keyobj *key, s32 cmdindex);
void setupCreateHat(hatobj *hat, s32 cmdindex);
void setupCreateMine(weaponobj *mine, s32 cmdindex);
void setupPlaceWeapon(weaponobj *weapon, s32 cmdindex);
void setupCreateHov(defaultobj *obj, hov *hov);
void setupCreateLift(liftobj *lift, s32 cmdindex);
void setupCreateEscaStep(escastepobj *step, s32 cmdindex);
void setupCreateLiftDoor(linkliftdoorobj *link);
void setupCreatePadlockedDoor(padlockeddoorobj *link);
void setupCreateSafeItem(safeitemobj *link);
void setupCreateConditionalScenery(linksceneryobj *link);
void setupCreateBlockedPath(blockedpathobj *link);
s32 setupGetPortalByPad(s32 padnum);
/* Walks the stream for objects of a type to reuse: one without a prop is returned at once unless a prop or a model
 * is required; otherwise null, with the first off-screen and the first of all candidates in the two outputs. */
defaultobj *setupFindObjForReuse(s32 wantedtype, defaultobj **offscreenobj, defaultobj **anyobj, s32 musthaveprop,
		s32 musthavemodel, struct modeldef *def);
/* The world box of the object's model box at a position and rotation; 0 without a model box. */
s32 setupGetObjBbox(defaultobj *obj, const coord *pos, f32 rot[3][3], coord *min, coord *max);
/* The same at the object's own position and rotation. */
s32 setup0f092304(defaultobj *obj, coord *min, coord *max);
/* Adds to rooms (at most 7, -1 ended) the rooms the object's box, widened by 1, enters. */
void setup0f09233c(defaultobj *obj, const coord *pos, f32 rot[3][3], RoomNum *rooms);
/* Recomputes the rooms of the object's prop and registers it in them again. */
void setup0f0923d4(defaultobj *obj);
s32 setupGetPortalByDoorPad(s32 padnum);
void setupCreateTinyModeExtraChrs(s32 stagenum, packedchr *packed, s32 cmdindex, struct chrdata *chr);
/* Prepares one command of the first pass (types with a creator of their own); used by the solo-lift overlay too. */
void setupPrepareCommand(u32 *cmd, s32 cmdindex);
/* Resets the escalator step counters (before the first pass). */
void setupResetEscaStepCounters(void);

// [SECTION] per-stage pools (propsreset.cpp)

/* The motion record of a thrown, fired, dropped or pushed object (projectile.cpp). Lengths in world
 * units, speeds per 60th, timers in 240ths unless named otherwise. */
typedef struct projectile {
	u32 flags; /* PROJECTILEFLAG_*; 0x80000000 free */
	coord speed;
	f32 unk010, unk014, unk018; /* acceleration per 60th (fly-by-wire: forward speed, pitch, yaw) */
	f32 unk01c;                 /* lift per 60th; 0.2777778 cancels gravity */
	Mtxf mtx;                   /* spin applied once per 240th */
	f32 unk060;                 /* settle progress 0..1 */
	f32 unk064;                 /* settle rate per 60th */
	f32 unk068[4];              /* settle start quaternion */
	f32 unk078[4];              /* settle rest quaternion */
	struct prop *ownerprop;
	f32 unk08c; /* restitution */
	s32 bouncecount;
	s32 bounceframe;
	f32 unk098; /* sliding friction */
	s32 lastwooshframe;
	s32 flighttime240;
	s32 unk0a4; /* lvframenum of the last impact sound */
	f32 unk0a8, unk0ac; /* rising: target height and vertical speed */
	s16 droptype;
	s16 powerlimit240;
	s32 pickuptimer240;
	f32 unk0b8[3]; /* per-axis scale kept across the settle turn */
	coord nextsteppos;
	s32 losttimer240;
	struct defaultobj *obj;
	s32 unk0d8; /* lvframenum at launch */
	f32 unk0dc, unk0e0, unk0e4, unk0ec, unk0f0; /* pushed slide */
	struct prop *targetprop;
	s32 smoketimer240;
	s16 waypads[6];
	u8 numwaypads;
	u8 step;
	struct prop *pickupby;
	f32 hominggain, homingdamping, homingpreverr;
	f32 flyturnrate, flyaccel, flyproxradius, flymaxaltitude;
	s32 flylosttimeout240, flysmokeinterval240;
	s32 graphtrailsmoketype, graphtrailinterval240;
} projectile;

typedef struct embedment {
	s32 flags; /* 1 free */
	Mtxf matrix; /* the object's transform relative to the node it is stuck in */
	projectile *projectile;
} embedment;

extern weaponobj *g_WeaponSlots;
extern s32 g_MaxWeaponSlots;
extern s32 g_NextWeaponSlot;
extern hatobj *g_HatSlots;
extern s32 g_MaxHatSlots;
extern s32 g_NextHatSlot;
extern ammocrateobj *g_AmmoCrates;
extern s32 g_MaxAmmoCrates;
extern defaultobj *g_DebrisSlots;
extern s32 g_MaxDebrisSlots;
extern projectile *g_Projectiles;
extern s32 g_MaxProjectiles;
extern embedment *g_Embedments;
extern s32 g_MaxEmbedments;
extern autogunobj *g_ThrownLaptops;
extern beam *g_ThrownLaptopBeams;
extern s32 g_MaxThrownLaptops;
extern struct prop *g_Lifts[10];
extern struct prop *g_Proxies[120];
extern struct prop *g_InteractProp;
extern struct prop *g_EmbedProp;
extern s32 g_EmbedHitPart;
extern s32 g_AlarmTimer;
extern struct sndstate *g_AlarmAudioHandle;
extern f32 g_AlarmSpeakerWeight;
extern f32 g_AlarmSpeakerDirection;
extern f32 g_GasReleaseTimer240;
extern f32 g_GasReleaseTimerMax240;
extern s32 g_GasEnableDamage;
extern s32 g_GasReleasing;
extern struct sndstate *g_GasAudioHandle;
extern f32 g_GasSoundTimer240;
extern s32 g_GasLastCough60;
extern coord g_GasPos;
extern u32 g_CountdownTimerOff;
extern f32 g_CountdownTimerValue60;
extern s32 g_CountdownTimerRunning;
extern s32 g_PlayersOwnerCleanupPending;
extern s32 g_PlayersDetonatingMines;
extern s32 g_PlayersDetonatingWeaponnum[8];
extern s32 g_TintedGlassEnabled;
extern f32 g_CctvWaitScale, g_CctvDamageRxScale, g_AutogunAccuracyScale, g_AutogunDamageTxScale,
		g_AutogunDamageRxScale, g_AmmoQuantityScale;
extern tvscreen var8009ce98, var8009cf10, var8009cf88;

void propsReset(void);
void setupReset0f00cc8c(void);
void setupResetProxyMines(void);

#ifdef __cplusplus
}
#endif

#endif
