#ifndef QV_TESTS_SCENARIO_AI_FUZZ_MUSIC_H
#define QV_TESTS_SCENARIO_AI_FUZZ_MUSIC_H
/*
 * The music commands (the interrupting music by reason, isolated, default,
 * cutscene and temporary ambient tracks) and the music queue and co-op
 * tests for the AI gate fuzz target: their opcodes, and a run of the one at
 * the offset that decodes its operands as its handler does and asks its
 * gate; when the gate leaves the command (or the handler refuses a reason
 * before it asks), it is stepped over.
 */
#include "assetcatalog.h"
#include "game/ailist_bytecode.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

#include <stdio.h>

namespace fuzzmusic {

// The queue test last: its seed branches away to a label the list lacks.
inline const uint16_t kOpcodes[] = { 0x00f9, 0x00fa, 0x015b, 0x015c, 0x017d, 0x017e, 0x017f, 0x0180, 0x01de, 0x01dd };

// Tracks below this have a music entry in the catalog; the others are refused by the track gates.
constexpr s32 kTracksInCatalog = 64;

/* The catalog's music entries, once at start-up. */
inline void registerTracks()
{
	for (s32 n = 0; n < kTracksInCatalog; n++) {
		char id[32];
		snprintf(id, sizeof(id), "fuzz:music_%d", n);
		assetCatalogRegisterAudio(id, n, "", 1, 0, "");
	}
}

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u32 w(s32 n)
{
	return ((u32)b(n) << 8) | b(n + 1);
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	const u16 op = (u16)w(0);
	s32 g = 0;
	switch (op) {
	case 0x00f9: {
		// The handler refuses a reason outside 0 to 3 before it asks the gate.
		const s8 reason = (s8)b(2);
		if (reason >= 0 && reason < 4) {
			g = scenarioSourceAiGraphExecutePlayXTrack(reason, b(3), b(4));
		}
		break;
	}
	case 0x00fa:
		if ((s8)b(2) < 4) {
			g = scenarioSourceAiGraphExecuteStopXTrack((s8)b(2));
		}
		break;
	case 0x015b: g = scenarioSourceAiGraphExecutePlayTrackIsolated(b(2)); break;
	case 0x015c: g = scenarioSourceAiGraphExecutePlayDefaultTracks(); break;
	case 0x017d: g = scenarioSourceAiGraphExecutePlayCutsceneTrack(b(2)); break;
	case 0x017e: g = scenarioSourceAiGraphExecuteStopCutsceneTrack(); break;
	case 0x017f: g = scenarioSourceAiGraphExecutePlayTemporaryTrack(b(2)); break;
	case 0x0180: g = scenarioSourceAiGraphExecuteStopAmbientTrack(); break;
	case 0x01dd: g = scenarioSourceAiGraphExecuteIfMusicEventQueueIsEmpty(b(3)); break;
	case 0x01de: g = scenarioSourceAiGraphExecuteIfCoopMode(b(2)); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzmusic

#endif
