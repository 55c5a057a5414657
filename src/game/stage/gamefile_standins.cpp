/*
 * Weak forms of what the solo game file reads and writes of other modules
 * (declared in game/gamefile_svc.h): the firing range's found weapons (the
 * solo library's training_range.cpp, for programs without it) and the file
 * manager's refresh flags. They keep what they are given, so settings make
 * the round trip through a saved file; each goes when its owner brings the
 * real one. The sound module's volume and mode have null forms here for
 * executables without the audio library.
 */
#include <string.h>

#include "game/gamefile_svc.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

namespace {

struct {
	u64 weaponsfound;
} s_Live;

} // namespace

QV_WEAK u8 var80075bd0[4];

// Null forms of the sound module's settings for executables without the audio library.
QV_WEAK u16 g_SfxVolume = 32767;
QV_WEAK s32 g_SoundMode = 1;

QV_WEAK void sndSetSoundMode(s32 mode)
{
	g_SoundMode = mode;
}

QV_WEAK void frSetWeaponFound(s32 weapon)
{
	LINK_FALLBACK();
	if (weapon >= 0 && weapon < 64) {
		s_Live.weaponsfound |= 1ull << weapon;
	}
}

QV_WEAK s32 frIsWeaponFound(s32 weapon)
{
	LINK_FALLBACK();
	return weapon >= 0 && weapon < 64 ? (s32)((s_Live.weaponsfound >> weapon) & 1) : 0;
}
