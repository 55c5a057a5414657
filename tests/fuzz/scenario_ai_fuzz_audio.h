#ifndef QV_TESTS_SCENARIO_AI_FUZZ_AUDIO_H
#define QV_TESTS_SCENARIO_AI_FUZZ_AUDIO_H
/*
 * The sound commands for the AI gate fuzz target: the channel sounds,
 * mutes, volumes and their tests, speech, the sounds tied to an object, a
 * character or a pad, the sound played from a tagged object and the
 * temporary primary track: their opcodes, and a run of the one at the
 * offset that decodes its operands as its handler does and asks its gate.
 * A tag outside the stage's tags is refused by the handler before the gate
 * (stepped over here); the prop sound is stepped over whatever its gate
 * answers, as its handler does; the others move the offset themselves when
 * their gate answers nonzero, else they are stepped over.
 */
#include <stdlib.h>

#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzaudio {

// The two tests last: a seed's list runs every action before a branch takes it back to the start.
inline const uint16_t kOpcodes[] = { 0x00ce, 0x017c, 0x00d3, 0x00d1, 0x00d2, 0x00cd, 0x00cf, 0x016b, 0x0179, 0x00d0,
	0x01d9, 0x01da, 0x0138, 0x00d4 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u16 w(s32 n)
{
	return (u16)(((u32)b(n) << 8) | b(n + 1));
}

inline bool tagOutside(s32 tag)
{
	return tag >= g_NumTags;
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	bool performed = false;
	s32 g = 0;
	switch (w(0)) {
	case 0x00ce: g = scenarioSourceAiGraphExecutePlaySound(c, (s16)w(2), (s8)b(4)); break;
	case 0x017c: g = scenarioSourceAiGraphExecuteAssignSound(c, (s16)w(2), (s8)b(4)); break;
	case 0x00d3: g = scenarioSourceAiGraphExecuteAudioMuteChannel(c, (s8)b(2)); break;
	case 0x0138: g = scenarioSourceAiGraphExecuteIfChannelFree((s8)b(2), b(3)); break;
	case 0x00d1: g = scenarioSourceAiGraphExecuteSetObjectSoundVolume((s8)b(2), (s16)w(3), w(5)); break;
	case 0x00d2: g = scenarioSourceAiGraphExecuteSetObjectSoundVolumeByDistance((s8)b(2), (f32)w(3), w(5)); break;
	case 0x00d4: g = scenarioSourceAiGraphExecuteIfObjectSoundVolumeLessThan((s8)b(2), (s16)w(3), b(5)); break;
	case 0x00cd:
		g = scenarioSourceAiGraphExecuteSpeak(c, b(2), (s16)w(3), (s16)w(5), (s8)b(7), b(8));
		break;
	case 0x00cf:
		g = tagOutside(b(3)) ? 0 : scenarioSourceAiGraphExecuteSetObjectSoundPlaying((s8)b(2), b(3), w(4));
		break;
	case 0x016b:
		g = tagOutside(b(3)) ? 0
							 : scenarioSourceAiGraphExecutePlayRepeatingSoundFromObject((s8)b(2), b(3), w(4), w(6),
									 w(8));
		break;
	case 0x0179:
		g = !b(10) && tagOutside(b(3))
				? 0
				: scenarioSourceAiGraphExecutePlaySoundFromEntity((s8)b(2), b(3), w(4), w(6), w(8), b(10));
		break;
	case 0x00d0: g = scenarioSourceAiGraphExecutePlayRepeatingSoundFromPad((s16)w(3), (s16)w(5)); break;
	case 0x01d9:
		if (!tagOutside(b(3))) {
			const u32 at = g_Vars.aioffset;
			scenarioSourceAiGraphExecutePlaySoundFromProp((s8)b(2), (s16)w(4), w(6), b(3), b(8),
					(u16)(b(10) * 257));
			if (g_Vars.aioffset != at) {
				abort(); // the handler moves past this command, never its gate
			}
		}
		performed = true;
		break;
	case 0x01da: g = scenarioSourceAiGraphExecutePlayTemporaryPrimaryTrack(b(2)); break;
	default: return false;
	}
	*gate = performed ? 1 : g;
	if (performed || !g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	return true;
}

} // namespace fuzzaudio

#endif
