/*
 * The firing range's answer (training_range.cpp) of whether a solo weapon
 * counts as found, for programs that link the challenges without the solo
 * library. Weak, so the range's own replaces it wherever it is linked.
 *
 * Weapon 36 never counts; weapon 39 also counts once solo stage 6 has a best
 * time on any difficulty, weapon 41 once stage 4 has one; otherwise the
 * game file's found bit decides.
 */
#include "game/gamefile.h"
#include "game/gamefile_svc.h"
#include "standin.h"

namespace {

bool s_stageFinished(s32 stage)
{
	for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
		if (g_GameFile.besttimes[stage][d]) {
			return true;
		}
	}
	return false;
}

} // namespace

extern "C" __attribute__((weak)) s32 func0f19cbcc(s32 weapon)
{
	LINK_FALLBACK();
	if (weapon == 36) {
		return 0;
	}
	if ((weapon == 39 && s_stageFinished(6)) || (weapon == 41 && s_stageFinished(4))) {
		return 1;
	}
	return frIsWeaponFound(weapon);
}
