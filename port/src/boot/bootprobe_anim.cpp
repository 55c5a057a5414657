/*
 * The animation table's part of the command-line animation probe (see
 * bootprobe.cpp): whether the table exists, how many rows it has, and the
 * sampling of one animation's first two frames. It lives in the engine
 * library, beside the table, and hands its operations to the probe when
 * the program starts.
 */
#include "bootprobe_internal.h"

#include <math.h>

#include "lib/anim.h"

#define PROBE_PARTS 128
#define PROBE_EPSILON 0.0001f

static s32 s_tableLoaded(void)
{
	return g_Anims != NULL;
}

static s32 s_totalCount(void)
{
	return animGetTotalCount();
}

static bool s_differs(const coord &a, const coord &b)
{
	for (s32 i = 0; i < 3; i++) {
		if (fabsf(a.f[i] - b.f[i]) > PROBE_EPSILON) {
			return true;
		}
	}
	return false;
}

static void s_sample(s32 anim, boot_anim_sample_t *out)
{
	const animtableentry &row = g_Anims[anim];
	out->frames = row.numframes;
	out->bytes_per_frame = row.bytesperframe;
	out->header_len = row.headerlen;
	out->data = row.data;

	animLoadHeader((s16)anim);
	u8 slot0 = animLoadFrame((s16)anim, 0);
	u8 slot1 = animLoadFrame((s16)anim, row.numframes > 1 ? 1 : 0);
	out->frame0_slot = slot0;
	out->frame1_slot = slot1;

	coord zero, one;
	zero.x = zero.y = zero.z = 0.0f;
	one.x = one.y = one.z = 1.0f;
	out->sampled_parts = PROBE_PARTS;
	out->non_default_parts = 0;
	out->changed_parts = 0;
	for (s32 part = 0; part < PROBE_PARTS; part++) {
		coord rot[2], trans[2], scale[2];
		animGetRotTranslateScale(part, 0, NULL, (s16)anim, slot0, &rot[0], &trans[0], &scale[0]);
		animGetRotTranslateScale(part, 0, NULL, (s16)anim, slot1, &rot[1], &trans[1], &scale[1]);
		bool nonDefault = false;
		for (s32 k = 0; k < 2; k++) {
			nonDefault = nonDefault || s_differs(rot[k], zero) || s_differs(trans[k], zero) || s_differs(scale[k], one);
		}
		out->non_default_parts += nonDefault;
		out->changed_parts += s_differs(rot[0], rot[1]) || s_differs(trans[0], trans[1]) || s_differs(scale[0], scale[1]);
	}
}

static const boot_anim_probe_ops s_Ops = { s_tableLoaded, s_totalCount, s_sample };

__attribute__((constructor)) static void bootProbeAnimRegister(void)
{
	bootDebugSetAnimationProbe(&s_Ops);
}
