#ifndef QV_FORGE_H
#define QV_FORGE_H
/* The level editor's game-side session ("GRID"): states, free-fly camera,
 * live environment setters and the session starters. Main thread only. */
#include "lib/mathtypes.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum forge_session_state : s32 {
	FORGE_SESSION_INACTIVE = 0,
	FORGE_SESSION_NORMAL = 1,  /* playing the map (play mode runs) */
	FORGE_SESSION_FREEFLY = 2, /* editing with the free-fly camera */
} forge_session_state;

/* One frame's free-fly controls: stick or keys, vertical keys, speed factor. */
typedef struct forge_freefly_input {
	f32 move_x, move_y;
	f32 aim_x, aim_y;
	f32 vertical;
	f32 speed_scale;
} forge_freefly_input;

// [SECTION] requests and queries
void forgeInit(void);
void forgeTick(void);
void forgeRequestEnterSession(void);
void forgeRequestEnterSessionCanvas(void);
void forgeExitSession(void);
forge_session_state forgeGetSessionState(void);
s32 forgeSessionIsActive(void);
/* 1 while the editor camera flies freely (editing), else 0. */
s32 forgeIsFreefly(void);
s32 forgeIsCanvasMode(void);
forge_session_state forgeGetPlayerSessionState(s32 playerNum);
void forgeTogglePlayerMode(s32 playerNum);
void forgeGetCameraPos(coord *out_pos);
f32 forgeGetCameraYawDeg(void);
f32 forgeGetCameraPitchDeg(void);
f32 forgeGetCurrentSpeedScale(void);
/* The stage the running session is bound to; -1 when none. */
s32 forgeGetSessionStageNum(void);

// [SECTION] transitions and free-fly
void forgeTransitionToFreefly(const char *reason);
void forgeTransitionToNormal(const char *reason);
void forgeTransitionToInactive(const char *reason);
void forgeReadFreeflyInput(forge_freefly_input *in);
/* The camera's forward (with pitch) and right vectors for a view yaw and pitch in degrees. */
void forgeFreeflyBasis(f32 yaw_deg, f32 pitch_deg, f32 fwd[3], f32 right[3]);
/* Turns and moves the camera by one 1/60 s frame of input. */
void forgeStepFreefly(const forge_freefly_input *in);
void forgeApplyFreeflyToPlayer(void);
void forgeUpdateFreefly(void);

// [SECTION] stage environment and music
void forgeLevelGetSkyColor(u8 *out_r, u8 *out_g, u8 *out_b);
void forgeLevelSetSkyColor(u8 r, u8 g, u8 b);
void forgeLevelGetFog(s32 *out_fogmin, s32 *out_fogmax);
void forgeLevelSetFog(s32 fogmin, s32 fogmax);
s32 forgeLevelGetCloudsEnabled(void);
void forgeLevelSetCloudsEnabled(s32 enabled);
void forgeLevelGetCloudColor(f32 *out_r, f32 *out_g, f32 *out_b);
void forgeLevelSetCloudColor(f32 r, f32 g, f32 b);
void forgeLevelSetSkyStage(s32 stagenum);
void forgeLevelPlayMusic(s32 tracknum);
void forgeLevelStopMusic(void);

// [SECTION] session start
s32 forgeStageIsGridEligible(s32 stagenum);
s32 qvguiForgeStartSessionOn(s32 stagenum);
s32 qvguiForgeStartSessionOnCanvas(s32 stagenum);
s32 qvguiForgeStartSession(void);

void forgeSessionResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
