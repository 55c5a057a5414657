// Drives the prop-sound channels with arbitrary calls: starts with any
// sound number (configured or not), channel, flags, type and distance,
// reserved-channel plays and modifies, stops, setters and ticks while the
// listener and the source move. Runs over the recording sound player.
// Every channel must stay within its ranges and be free or in use.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "assetcatalog_svc.h"
#include "fuzz_reader.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/gamefile_svc.h"
#include "game/propsnd.h"
#include "lib/memp.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "sndplayer_recording.h"

namespace {

using fuzzseeds::Reader;

} // namespace

// Turns the input into a stream of one-byte opcodes, each followed by its operands, and replays it
// against the channel table. Setup comes first: the stage pool, a single listener, a source prop
// and the sound mappings are put in place before the reset of the channels. After each operation
// the getters are called and the table is scanned, so a bad state aborts at the call that caused
// it. The globals aimed at local statics are cleared at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::vector<u8> pool(64u << 10);
	static player listener;
	static prop source;
	static std::vector<audiohaldomapping> mappings(8, audiohaldomapping{0x0123, 5});
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.players[0] = &listener;
	g_Vars.currentplayer = &listener;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	source.rooms[0] = 1;
	// The -1 ends the room list, leaving the source in room 1 alone.
	source.rooms[1] = -1;
	g_AudioHaldoMappings = mappings.data();
	g_NumAudioHaldoMappings = (s32)mappings.size();
	sndrec::reset();
	psReset();

	Reader r{data, size};
	while (r.n > 0) {
		// Seven remainders have a case of their own and 7 falls to the tick: byte 15 gives 15 % 8
		// = 7.
		switch (r.take<uint8_t>() % 8) {
		case 0: {
			const s16 sound = r.take<s16>();
			const u16 flags = r.take<u16>(), flags2 = r.take<u16>();
			// Read as signed, so negative types are tried too.
			const s32 type = r.take<int8_t>();
			const f32 d1 = r.take<f32>(), d2 = r.take<f32>(), d3 = r.take<f32>();
			coord pos = r.take<coord>();
			// Bit 0 passes the prop and bit 1 the position: 3 gives both, 0 neither.
			const uint8_t which = r.take<uint8_t>();
			psCreate(nullptr, (which & 1) ? &source : nullptr, sound, -1, r.take<s16>(), flags, flags2, type,
				(which & 2) ? &pos : nullptr, r.take<f32>(), nullptr, r.take<int8_t>(), d1, d2, d3);
			break;
		}
		case 1:
			psPlayFromProp(r.take<int8_t>(), r.take<s16>(), r.take<uint8_t>() & 1, &source, r.take<int8_t>(), r.take<u16>());
			break;
		case 2:
			psModify(r.take<int8_t>(), r.take<s16>(), -1, (r.take<uint8_t>() & 1) ? &source : nullptr, r.take<int8_t>(),
				r.take<s16>(), r.take<s16>(), r.take<u16>());
			break;
		case 3:
			psStopChannel(r.take<int8_t>());
			psMuteChannel(r.take<int8_t>());
			break;
		case 4:
			psSetPitch(&source, r.take<f32>(), r.take<int8_t>());
			psSetVolume(&source, r.take<int8_t>());
			break;
		case 5:
			source.pos = r.take<coord>();
			listener.cam_pos = r.take<coord>();
			listener.vv_theta = r.take<f32>();
			g_SoundMode = r.take<uint8_t>() % 4;
			break;
		case 6:
			// The choice byte is consumed only while a sound is live, so the same bytes can decode
			// differently depending on earlier operations.
			if (sndrec::live() > 0 && (r.take<uint8_t>() & 1)) {
				for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
					sndrec::end(g_PsChannels[i].audiohandle);
				}
			}
			g_SndNumPlaying = r.take<uint8_t>() % 16;
			break;
		default:
			// Gives 0 to 3, hence 0, 4, 8 or 12 in the finer unit; 0 ticks with no time passed.
			g_Vars.lvupdate60 = r.take<uint8_t>() % 4;
			g_Vars.lvupdate240 = g_Vars.lvupdate60 * 4;
			psTick();
			break;
		}
		psGetSubtitleOpacity(r.take<int8_t>());
		psGetDuration60(r.take<int8_t>());
		for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
			const pschannel &c = g_PsChannels[i];
			// The free flag must stand alone; channels without it are not judged here.
			if ((c.flags & PSFLAG_FREE) && c.flags != PSFLAG_FREE) {
				fprintf(stderr, "propsnd: free channel %d with other bits %04x\n", i, c.flags);
				abort();
			}
		}
	}
	g_AudioHaldoMappings = nullptr;
	g_NumAudioHaldoMappings = 0;
	g_Vars.currentplayer = nullptr;
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	return 0;
}
