#ifndef QV_TESTS_WEATHER_FAKES_H
#define QV_TESTS_WEATHER_FAKES_H
/*
 * What the weather and storm tests answer for the sound player, room
 * flashes, sparks, neighbours, props, doors and character damage (the
 * linker routes the libraries' calls here with --wrap).
 */
#include <map>
#include <memory>
#include <vector>

#include "game/prop.h"
#include "types.h"

struct sndstate;

namespace weatherfake {

struct Call {
	enum Kind { START, ADJUST, STOP } kind;
	s32 soundnum; /* as an unsigned 16-bit number */
	s32 vol;
};

struct Splash {
	s32 room;
	coord pos;
	s32 type;
};

struct Damage {
	struct chrdata *chr;
	f32 amount;
	s32 weaponnum;
	struct prop *owner;
};

extern std::vector<Call> calls;
extern s32 paused;
extern f32 lastpitch;
extern s32 lastvolume;                          /* the last volume event */
extern std::map<s32, s32> flashes;              /* room: flash brightness */
extern std::vector<s32> dimmed;                 /* rooms dimmed by a storm, in order */
extern std::vector<Splash> splashes;
extern std::map<s32, std::vector<s32>> neighbours;
extern std::vector<s16> roomprops;              /* what roomGetProps answers */
extern std::map<s32, f32> doorfracs;            /* by door tag */
extern s32 camroomcontains;                     /* the room bgRoomContainsCoord says holds the camera, -1 none */
extern std::vector<Damage> damage;
extern s32 cutsceneframe;

void fakeReset();
/* A started sound of that number is still live. */
bool playing(s32 soundnum);
/* Every live sound ends by itself (the player clears its handle). */
void endAll();

} // namespace weatherfake

#endif
