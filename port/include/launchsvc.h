#ifndef QV_LAUNCHSVC_H
#define QV_LAUNCHSVC_H
/*
 * Least forms of what the launch options fill in modules not built yet:
 * the solo mission configuration and the post-mission menu view (front
 * end) and the multiplayer setup. Whoever builds one moves its
 * block into their own header, keeps the names and drops the file from
 * cmake/modules/core_smoke.cmake.
 */
#include "types.h"
#include "game/savebuffer.h" /* fileguid */
#include "matchconfig.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] front end (src/game/menus/missionconfig.cpp)

/* The launch clears the first 88 bytes: everything up to the multipliers. */
typedef struct missionconfig {
	u8 difficulty : 7;
	u8 qvmode : 1;
	char stage_id[64];
	u8 stagenum;
	u8 stageindex;
	u8 iscoop : 1;
	u8 isanti : 1;
	/* Custom difficulty: the enemy reaction, health, damage and accuracy bytes (0-255). */
	u8 qvmodereaction;
	u8 qvmodehealth;
	u8 qvmodedamage;
	u8 qvmodeaccuracy;
	u8 pad[16];
	/* The modifiers in force while qvmode is set. */
	f32 qvmodereactionf;
	f32 qvmodehealthf;
	f32 qvmodedamagef;
	f32 qvmodeaccuracyf;
} missionconfig;
#define MISSIONCONFIG_LAUNCH_CLEAR 88

extern missionconfig g_MissionConfig;
extern s32 g_PostExitMainMenuView;

// [SECTION] networking: the match configuration is in matchconfig.h

// [SECTION] multiplayer setup (src/game/mplayer/mpsetup.cpp)

typedef struct mpsetup {
	char name[18];
	u32 options;
	u8 scenario;
	char stage_id[64];
	u8 stagenum; /* 1, 2, 3: a random arena, multiplayer arena, solo arena */
	u8 timelimit;
	u8 scorelimit;
	u16 teamscorelimit;
	u8 weapons[6];
	u8 paused; /* 0 running, 1 paused, 2 ended */
	struct fileguid fileguid;
	f32 jumpimpulse;
} mpsetup;
extern mpsetup g_MpSetup;

/* Bits of mpsetup.options. */
#define MPOPTION_ONEHITKILLS 0x00000001
#define MPOPTION_TEAMSENABLED 0x00000002
#define MPOPTION_NOTEAMHIGHLIGHT 0x00000010
#define MPOPTION_NOPICKUPHIGHLIGHT 0x00000020
#define MPOPTION_SLOWMOTION_ON 0x00000040
#define MPOPTION_SLOWMOTION_SMART 0x00000080
#define MPOPTION_TEAMBAR 0x00000200

#ifdef __cplusplus
}
#endif

#endif
