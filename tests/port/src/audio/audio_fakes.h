#ifndef QV_TESTS_AUDIO_FAKES_H
#define QV_TESTS_AUDIO_FAKES_H
/*
 * The audio tests' own forms of what the output calls of subsystems not
 * built yet: a mod music player with a position clock, rate and seek, the
 * sequence sources and a recorder of music-advance sends. The game music's
 * volume and temporary track are the real music module's. Strong definitions, so they take the place of the weak stand-ins.
 */
#include <string>
#include <vector>

#include "types.h"

struct ModMusicFake {
	bool playing = false;
	f32 rate = 1.0f;
	u32 positionMs = 0;
	std::vector<std::string> played;
	std::vector<u32> seeks;
	s32 stops = 0;
	struct Send {
		std::string id;
		u8 room;
		u32 offset;
	};
	std::vector<Send> sends;
	void reset() { *this = ModMusicFake(); }
};

extern ModMusicFake g_ModMusicFake;

#endif
