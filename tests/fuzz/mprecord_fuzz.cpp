// Feeds arbitrary bytes to the player record reader, the setup record reader
// of every version and length, and the saved-setups file loader: every value
// read must stay inside the tables it indexes.
#include <stdint.h>
#include <string.h>

#include "bootsvc.h"
#include "game/mplayer.h"
#include "game/savebuffer.h"
#include "mpsetups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool started = false;
	if (!started) {
		mpInit(1);
		started = true;
	}
	if (size < 2) {
		return 0;
	}
	const u8 mode = data[0];
	const u8 *body = data + 1;
	const u32 len = (u32)(size - 1);
	savebuffer b;
	savebufferClear(&b);
	savebufferWriteData(&b, body, (s32)(len < SAVEBUFFER_SIZE ? len : SAVEBUFFER_SIZE));
	switch (mode % 3) {
	case 0:
		mpplayerfileLoadWadLimited(mode / 3 % MAX_MPPLAYERCONFIGS, &b, mode & 0x80, len * 8);
		break;
	case 1: {
		mpsetupfileLoadWadLimited(&b, mode / 3 % 4, len * 8);
		for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
			if (g_BotConfigsArray[i].difficulty > MP_BOTDIFF_DISABLED || g_BotConfigsArray[i].type > 12
				|| g_BotConfigsArray[i].base.mpbodynum >= mpGetNumBodies()) {
				__builtin_trap();
			}
		}
		for (u8 w : g_MpSetup.weapons) {
			if (w >= MP_NUM_WEAPONS) {
				__builtin_trap();
			}
		}
		break;
	}
	default: {
		static mpsetupfile file;
		if (mpsetupParseFile(body, len, &file, "fuzz") == 0
			&& (file.numsetups > MPSETUPFILE_MAX_SETUPS || file.defaultsetup > file.numsetups)) {
			__builtin_trap();
		}
		break;
	}
	}
	return 0;
}
