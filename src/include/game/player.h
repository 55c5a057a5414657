#ifndef QV_GAME_PLAYER_H
#define QV_GAME_PLAYER_H
/*
 * Players as far as the engine library and the frame loop read them. Least
 * form until the player subsystem is built: a player record holds its prop
 * and its view.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;

typedef struct player {
	prop *prop;
	/* The view: its rectangle on screen, vertical field of view (degrees)
	 * and aspect, and one viewport per view-state record of the video
	 * interface. */
	s16 viewwidth;
	s16 viewheight;
	s16 viewleft;
	s16 viewtop;
	f32 fovy;
	f32 aspect;
	Vp viewport[2];
	/* The camera the view is drawn from, and the room it is in. */
	coord cam_pos;
	coord cam_up;
	coord cam_look;
	s32 cam_room;
	s32 cameramode;
	/* Eye height above the prop and the facing as sine and cosine. */
	f32 vv_eyeheight;
	f32 vv_sintheta;
	f32 vv_costheta;
	s32 varekmovemode;
	struct {
		s32 switchtoweaponnum; /* the weapon queued to switch to, -1 for none */
	} gunctrl;
	/* Menus: buttons to ignore until released (all ones when a menu
	 * closes), the pause state and the pause menu's mode. */
	u32 joybutinhibit;
	s32 pausemode;
	s32 activemenumode;
	/* The background's view of the player: vision mode (1 x-ray), the view
	 * rectangle clamped to the frame, the zoomed field of view and the
	 * x-ray eraser. */
	s32 visionmode;
	f32 screenxminf;
	f32 screenyminf;
	f32 screenxmaxf;
	f32 screenymaxf;
	f32 zoominfovy;
	f32 eraserdepth;
	coord eraserpos;
	s32 eraserpropdist;
	s32 eraserbgdist;
	/* Night vision (0x01) and the infra-red scanner (0x08) switched on and
	 * held off, and whether the player is dead: room lighting's goggle view. */
	s32 isdead;
	u32 devicesactive;
	u32 devicesinhibit;
	/* The night-vision hum and overload whine while they play. */
	struct sndstate *nvhum;
	struct sndstate *nvoverload;
} player;

/* Writes into rooms (-1 terminated, at most 7) the rooms entered by the
 * player's box at pos. */
void bmoveFindEnteredRoomsByPos(player *player, const coord *pos, RoomNum *rooms);

#ifdef __cplusplus
}
#endif

#endif
