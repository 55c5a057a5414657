#ifndef QV_GAME_CHRSPECIAL_H
#define QV_GAME_CHRSPECIAL_H
/*
 * The special attacks of non-player characters (chr_special.cpp): grenades,
 * punches, the robot's arm guns and the Zozevo leap; and the choice of a
 * place to go (chr_cover.cpp): cover by criteria or away from a danger,
 * hiding behind an object, running away, dodging and moving round the
 * target. The places are handed to the go-to-position action.
 */
#include "types.h"
#include "game/chr.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] animation and sound numbers

#define ANIM_THROWGRENADE_STANDING  62
#define ANIM_THROWGRENADE_NOPIN     578
#define ANIM_THROWGRENADE_CROUCHING 580
#define ANIM_ZOZEVO_JUMPSTART       900
#define ANIM_ZOZEVO_JUMPAIR         901
#define ANIM_0064                   0x0064
#define ANIM_0065                   0x0065
#define ANIM_0066                   0x0066
#define ANIM_0067                   0x0067
#define ANIM_020E                   0x020e
#define ANIM_020F                   0x020f
#define ANIM_0210                   0x0210
#define ANIM_0212                   0x0212
#define ANIM_0213                   0x0213
#define ANIM_0214                   0x0214
#define ANIM_0215                   0x0215
#define ANIM_027C                   0x027c
#define ANIM_027D                   0x027d
#define ANIM_027E                   0x027e
#define ANIM_027F                   0x027f
#define ANIM_0346                   0x0346
#define ANIM_0347                   0x0347
#define ANIM_034C                   0x034c
#define ANIM_034D                   0x034d
#define ANIM_034F                   0x034f
#define ANIM_0395                   0x0395

#define SFX_ZOZEVO_ROAR_0532 1330
#define SFX_ZOZEVO_ROAR_0533 1331
#define SFX_ZOZEVO_ROAR_0534 1332

// [SECTION] grenades, punches, robot guns, the leap (chr_special.cpp)

typedef struct punchanim {
	s32 animnum;
	u32 damage;
	s16 hitframe;
	f32 endframe; /* negative: the last frame */
} punchanim;

extern const punchanim g_HumanPunchAnims[11];
extern const punchanim g_ZozevoPunchAnims[6];

/* A human throws with chance grenadeprob/255 at a target beyond 200 in a clear line; 1 when a throw began. */
s32 chrConsiderGrenadeThrow(chrdata *chr, u32 attackflags, s32 entityid);
void chrThrowGrenade(chrdata *chr, s32 hand, s32 needsequip);
void chrThrowGrenadeChooseAnimation(chrdata *chr);
void chrTickThrowGrenade(chrdata *chr);
s32 chrTryPunch(chrdata *chr, u8 reverse);

/* The robot's arm guns: fire-slot records from bodyInitChrBeams, shots launched by chrTickRobotShots. */
void robotAttack(chrdata *chr);
void chrTickRobotAttack(chrdata *chr);
void chrTickRobotShots(chrdata *chr);
void robotSetMuzzleFlash(chrdata *chr, s32 right, s32 visible);
s32 chrRobotAttackIsFinished(chrdata *chr);
/* Turns the look angle from current toward the target by factor. */
void func0f0429d8(chrdata *chr, f32 factor, f32 current);

s32 chrTrySkJump(chrdata *chr);
s32 chrStartSkJump(chrdata *chr);
void chrTickSkJump(chrdata *chr);

// [SECTION] cover, flight, dodging and flanking (chr_cover.cpp)

/* The criteria bits of chrAssignCoverByCriteria. */
#define COVERCRITERIA_NEAREST       0x0001
#define COVERCRITERIA_FURTHEST      0x0002
#define COVERCRITERIA_DISTTOME      0x0004
#define COVERCRITERIA_DISTTOTARGET  0x0008
#define COVERCRITERIA_NOTCURRENT    0x0010
#define COVERCRITERIA_INROOMS       0x0020
#define COVERCRITERIA_OUTSIDEROOMS  0x0040
#define COVERCRITERIA_WITHNEIGHBOURS 0x0080
#define COVERCRITERIA_NEIGHBOURSONLY 0x0100
#define COVERCRITERIA_NOTOLDROOMS   0x0200
#define COVERCRITERIA_TARGETROOM    0x0400
#define COVERCRITERIA_MYROOM        0x0800
#define COVERCRITERIA_ALLOWTARGET08 0x1000
#define COVERCRITERIA_ONLY10        0x2000
#define COVERCRITERIA_DISTTOGOTO    0x4000
#define COVERCRITERIA_FULLLOS       0x8000

/* Assigns and returns a cover number (-1 none). refdist 0: no limit; > 0: key below refdist²; < 0: above. */
s32 chrAssignCoverByCriteria(chrdata *chr, u16 criteria, s32 refdist);
s32 chrCheckCoverOutOfSight(chrdata *chr, s32 covernum, s32 soft);
s32 chrAssignCoverAwayFromDanger(chrdata *chr, s32 mindist, s32 maxdist);
s16 chrGoToCover(chrdata *chr, u8 speed);
/* Flight to cover from the danger at runfrompos. */
s32 func0f03aca0(chrdata *chr, f32 dist, u8 absolute);
s32 chrFaceCover(chrdata *chr);
s32 chrGoToCoverProp(chrdata *chr);
s32 chrRunFromPos(chrdata *chr, u32 goposflags, f32 rundist, coord *frompos);
s32 chrTryRunFromTarget(chrdata *chr);
void chrAvoid(chrdata *chr);
/* Clears the melee threat; whether a dodge animation plays. */
s32 chrIsAvoiding(chrdata *chr);
/* The bearing round the target in degrees relative to its facing, in (-180, 180]. */
f32 func0f04c784(chrdata *chr);
s32 chr0f04c874(chrdata *chr, u32 angle360, coord *pos, u8 mirror, u32 speed);

#ifdef __cplusplus
}
#endif

#endif
