/* Per-player options (not built yet: only the music volume is kept, for the solo game file). */
#include "bootsvc.h"
#include "standin.h"
#include "system.h"

static u16 s_MusicVolume = 20480;

void optionsSetMusicVolume(u16 volume)
{
	STANDIN();
	// Logged every time, so a run shows who set which volume (the dedicated server mutes it).
	sysLogPrintf(LOG_VERBOSE, "OPTIONS.STANDIN: music volume %u", (u32)volume);
	s_MusicVolume = volume;
}

extern "C" u16 optionsGetMusicVolume(void)
{
	STANDIN();
	return s_MusicVolume;
}
