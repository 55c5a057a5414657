#ifndef QV_QVGUI_SPECTATOR_H
#define QV_QVGUI_SPECTATOR_H
/*
 * The spectator overlay: while the local client spectates a match, the
 * observer actions of local player 0 become spectator commands and the
 * overlay draws a top strip (subset, focus, camera), a box of key hints
 * and the list of participants. The spectator service owns the camera and
 * the participants; its interface is below. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] spectator service

#define SPECTATOR_MAX_PARTICIPANTS 16

enum {
	SPECTATOR_CAM_THIRD_PERSON = 0,
	SPECTATOR_CAM_FIRST_PERSON = 1,
	SPECTATOR_CAM_FREE_FLY = 2,
};

enum {
	SPECTATOR_SUBSET_PLAYERS = 0,
	SPECTATOR_SUBSET_ALL = 1,
	SPECTATOR_SUBSET_TEAM_RED = 2,
	SPECTATOR_SUBSET_TEAM_GREEN = 3,
	SPECTATOR_SUBSET_TEAM_BLUE = 4,
	SPECTATOR_SUBSET_TEAM_GOLD = 5,
};

typedef struct spectator_participant_s {
	u8 in_use;
	u8 team; /* 0 red, 1 green, 2 blue, 3 gold */
	u8 is_bot;
	s16 score;
	char name[32];
} spectator_participant_s;

typedef struct spectator_state_s {
	s32 camera;
	s32 subset;
	s32 focus_idx;
	u8 free_fly_active;
	u8 late_join_pending;
	spectator_participant_s participants[SPECTATOR_MAX_PARTICIPANTS];
} spectator_state_s;

const spectator_state_s *spectatorGet(void);
s32 spectatorIsActive(void);
/* The focused participant (in use), or null. */
const spectator_participant_s *spectatorFocused(void);
/* "Players", "All Participants", "Red Team", "Green Team", "Blue Team", "Gold Team". */
const char *spectatorSubsetName(s32 subset);
void spectatorCycleSubset(s32 dir);
void spectatorCycleMember(s32 dir);
void spectatorToggleFirstPerson(void);
void spectatorBeginFreeFly(void);
void spectatorEndFreeFly(void);
void spectatorStop(void);
void spectatorFreeFlyInput(f32 moveX, f32 moveUp, f32 moveForward, f32 yawDelta, f32 pitchDelta, f32 dt);

// [SECTION] overlay

/* Whether the spectator is active (a reason of the GUI's frame gate). */
s32 qvguiSpectatorOverlayActive(void);
/* While the spectator is active: input, top strip, hints, participant list. */
void qvguiSpectatorRender(s32 winW, s32 winH);

#ifdef __cplusplus
}
#endif

#endif
