#ifndef QV_BOOTPROBE_INTERNAL_H
#define QV_BOOTPROBE_INTERNAL_H
/*
 * The animation table belongs to the engine library, which the start-up
 * library does not link; the engine hands the probe its part through these
 * operations (port/src/boot/bootprobe_anim.cpp registers them at start-up).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct boot_anim_sample_t {
	s32 frames;
	s32 bytes_per_frame;
	s32 header_len;
	u32 data;
	u32 frame0_slot;
	u32 frame1_slot;
	s32 sampled_parts;
	s32 non_default_parts;
	s32 changed_parts;
} boot_anim_sample_t;

typedef struct boot_anim_probe_ops {
	s32 (*table_loaded)(void);            /* the animation table exists */
	s32 (*total_count)(void);             /* rows, custom ones included */
	void (*sample)(s32 anim, boot_anim_sample_t *out);
} boot_anim_probe_ops;

void bootDebugSetAnimationProbe(const boot_anim_probe_ops *ops);
const boot_anim_probe_ops *bootDebugGetAnimationProbeForTests(void);
/* Forgets armed and applied probes (tests only). */
void bootDebugResetProbesForTests(void);

#ifdef __cplusplus
}
#endif

#endif
