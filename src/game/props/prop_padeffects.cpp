/*
 * Pad effects: the sparking points and smoke vents that the stage setup
 * places on pads, run once a frame after the frame walk for the pads whose
 * room is on screen.
 *
 * The random draws keep their number and order whatever they yield:
 * networked peers and replays share the generator, so one draw more or
 * less here would put every later random result out of step.
 */
#include "game/prop.h"

#include "game/bg.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/propsnd.h"
#include "game/setup.h"
#include "game/smoke.h"
#include "game/sparks.h"
#include "lib/rng.h"
#include "lib/vars.h"

extern "C" {

namespace {

constexpr s32 TICKMODE_CUTSCENE = 6;

void sparkSound(pad *pad, RoomNum *rooms)
{
	psCreate(NULL, NULL, psGetRandomSparkSound(), -1, -1, 0, 0, 0, &pad->pos, -1.0f, rooms, -1, -1.0f, -1.0f, -1.0f);
}

void sparkingPoint(s32 padnum, pad *pad)
{
	padUnpack(padnum, PADFIELD_POS | PADFIELD_UP, pad);

	coord dir = {{{-pad->up.x, -pad->up.y, -pad->up.z}}};
	RoomNum rooms[2] = {(RoomNum)pad->room, -1};

	if ((rngRandom() & 0x7ff) <= 50) {
		sparksCreate(pad->room, NULL, &pad->pos, &dir, &pad->up, 9);
		sparkSound(pad, rooms);
	}

	if ((rngRandom() & 0x7f0) == 0) {
		sparksCreate(pad->room, NULL, &pad->pos, &dir, &pad->up, 9);
		sparksCreate(pad->room, NULL, &pad->pos, &dir, &pad->up, 10);
		sparkSound(pad, rooms);
	}

	if ((rngRandom() & 0x7ff) <= 5) {
		sparksCreate(pad->room, NULL, &pad->pos, &dir, &pad->up, 9);
		sparksCreate(pad->room, NULL, &pad->pos, &dir, &pad->up, 11);
		sparkSound(pad, rooms);
	}
}

void smokeVent(padeffectobj *effect, pad *pad, s16 type)
{
	padUnpack(effect->pad, PADFIELD_POS | PADFIELD_UP, pad);

	RoomNum rooms[2] = {(RoomNum)pad->room, -1};
	smokeCreateAtPadEffect(effect, &pad->pos, rooms, type);
}

} // namespace

void propsTickPadEffects(void)
{
	if (!g_PadEffects) {
		return;
	}

	for (s32 i = 0; i <= g_LastPadEffectIndex; i++) {
		padeffectobj *effect = &g_PadEffects[i];
		pad pad = {};

		padUnpack(effect->pad, PADFIELD_ROOM, &pad);

		if (!bgRoomIsOnscreen(pad.room)) {
			continue;
		}

		switch (effect->effect) {
		case 0:
		case 3:
			sparkingPoint(effect->pad, &pad);
			break;
		case 2:
			smokeVent(effect, &pad, 20);
			break;
		case 4:
			smokeVent(effect, &pad, 21);
			break;
		case 5:
			// Only the closing cutscene vents this smoke; until then the walk ends here.
			if (g_Vars.tickmode != TICKMODE_CUTSCENE || !objectiveIsAllComplete()) {
				return;
			}
			smokeVent(effect, &pad, 21);
			break;
		default:
			break;
		}
	}
}

} // extern "C"
