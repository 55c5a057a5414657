#ifndef QV_LIB_SPEAKER_H
#define QV_LIB_SPEAKER_H
/*
 * Speaker modes and the per-bus reverb routing.
 *
 * The mode sets at most one of `mono`, `headphone` and `surround` (stereo
 * sets none). Each aux bus has a stored setting 0..5 from which its stereo
 * flag (`var8009c344`) and invert flag (`var8009c346`) are derived for the
 * current mode. The voice mixer reads the mode (centred pans in mono,
 * narrowed pans for headphones, the surround bit in the dry gain) and the
 * reverb reads the bus flags.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	SPEAKERMODE_MONO = 1,
	SPEAKERMODE_STEREO = 2,
	SPEAKERMODE_HEADPHONE = 3,
	SPEAKERMODE_SURROUND = 4,
};

typedef struct speakerflags {
	u8 surround;
	u8 mono;
	u8 headphone;
	u8 unk03;
} speakerflags;

extern speakerflags var8009c340;
extern u8 var8009c344[2]; /* per bus: stereo reverb */
extern u8 var8009c346[2]; /* per bus: inverted reverb */
extern u8 var8009c348[2]; /* per bus: stored setting 0..5 */

/* 1 mono, 2 stereo, 3 headphone, 4 surround (anything else: stereo). */
void speakersSetMode(s32 mode);
/* Sets a bus's setting; 0 re-applies the stored one. */
void speaker00034104(s32 bus, s32 setting);

#ifdef __cplusplus
}
#endif

#endif
