/*
 * Command replacement in room display lists: eight groups of rules, each a
 * render-mode (0xB9) or colour-combiner (0xFC) command to match on both
 * words exactly and the command that takes its place. Within a group the
 * rules apply in order to the same command, so a later rule sees what an
 * earlier one wrote; a rule whose first word is 0 ends a group.
 */
#include <stddef.h>

#include "game/gfx.h"

namespace {

struct gbireplacement {
	u64 w0, w1;       // the command to match
	u64 new0, new1;   // the command put in its place
};

#define R(a, b, c, d) { a, b, c, d }
#define END { 0, 0, 0, 0 }

// The combiner rules that brighten lit surfaces, shared by groups 1 and 5 to 7.
#define COMBINE_LIT \
	R(0xfc26a004, 0x1f1093ff, 0xfc26a004, 0x1f1493ff), R(0xfc121824, 0xff33ffff, 0xfc121a24, 0xff37ffff), \
	R(0xfc26a004, 0x1ffc93fc, 0xfc26a004, 0x1ffc93fd), R(0xfc127e24, 0xfffff9fc, 0xfc127e24, 0xfffffbfd)
#define COMBINE_ALPHA \
	R(0xfcffffff, 0xfffe7838, 0xfcffffff, 0xfffe7a38), R(0xfcffffff, 0xfffe793c, 0xfcffffff, 0xfffe7b3d)
#define COMBINE_FOG R(0xfc26e404, 0x1f10ffff, 0xfc26e404, 0x1f14ffff)

const gbireplacement s_Group0[] = {
	R(0xfc26a004, 0x1f1093ff, 0xfc232dff, 0xfffffe38),
	END,
};

const gbireplacement s_Group1[] = {
	R(0xb900031d, 0x0c192078, 0xb900031d, 0xc8112078),
	R(0xb900031d, 0x0c182078, 0xb900031d, 0xc8102078),
	R(0xb900031d, 0x0c192d58, 0xb900031d, 0xc8112d58),
	R(0xb900031d, 0x0c184dd8, 0xb900031d, 0xc8104dd8),
	R(0xb900031d, 0x0c1849d8, 0xb900031d, 0xc81049d8),
	R(0xb900031d, 0x0c193078, 0xb900031d, 0xc8113078),
	R(0xb900031d, 0x0c192048, 0xb900031d, 0xc8112048),
	R(0xb900031d, 0x0c182048, 0xb900031d, 0xc8102048),
	COMBINE_LIT,
	COMBINE_LIT,
	COMBINE_ALPHA,
	COMBINE_FOG,
	END,
};

const gbireplacement s_Group2[] = {
	R(0xb900031d, 0x005049d8, 0xb900031d, 0x00553078),
	R(0xb900031d, 0x0c1849d8, 0xb900031d, 0x0c193078),
	END,
};

const gbireplacement s_Group3[] = {
	R(0xb900031d, 0x00552078, 0xb900031d, 0x00502078),
	R(0xb900031d, 0x0c192078, 0xb900031d, 0x0c182078),
	END,
};

const gbireplacement s_Group4[] = {
	R(0xb900031d, 0x0c1849d8, 0xb900031d, 0x0c184b50),
	END,
};

const gbireplacement s_Group5[] = {
	R(0xb900031d, 0x0c184dd8, 0xb900031d, 0xc8104dd8),
	R(0xb900031d, 0x0c1849d8, 0xb900031d, 0xc81049d8),
	R(0xb900031d, 0x0c193078, 0xb900031d, 0xc8113078),
	COMBINE_LIT,
	COMBINE_LIT,
	COMBINE_ALPHA,
	COMBINE_FOG,
	END,
};

const gbireplacement s_Group6[] = {
	COMBINE_LIT,
	COMBINE_LIT,
	COMBINE_ALPHA,
	END,
};

const gbireplacement *const s_Groups[GFX_NUM_REPLACE_GROUPS] = {
	s_Group0, s_Group1, s_Group2, s_Group3, s_Group4, s_Group5, s_Group6, s_Group6,
};

// Room trees come from stage data: a walk stops at these bounds instead of running forever.
constexpr s32 MAX_DEPTH = 64;
constexpr s32 MAX_BLOCKS = 1 << 16;

void s_rewrite(Gfx *cmd, const gbireplacement *rules)
{
	for (const gbireplacement *r = rules; r->w0 != 0; r++) {
		if ((u64)cmd->words.w0 == r->w0 && (u64)cmd->words.w1 == r->w1) {
			cmd->words.w0 = (uintptr_t)r->new0;
			cmd->words.w1 = (uintptr_t)r->new1;
		}
	}
}

void s_walk(roomblock *block, const gbireplacement *rules, s32 depth, s32 *budget)
{
	for (; block && *budget > 0; block = block->next) {
		(*budget)--;
		if (block->type == 0) {
			if (block->gdl) {
				for (Gfx *cmd = block->gdl; ((u32)cmd->words.w0 >> 24) != 0xb8; cmd++) {
					s_rewrite(cmd, rules);
				}
			}
		} else if (block->type == 1) {
			if (depth < MAX_DEPTH) {
				s_walk(block->child, rules, depth + 1, budget);
			}
		} else {
			return;
		}
	}
}

} // namespace

extern "C" void gfxReplaceGbiCommands(Gfx *start, Gfx *end, s32 group)
{
	if (!start || group < 0 || group >= GFX_NUM_REPLACE_GROUPS) {
		return;
	}
	const gbireplacement *rules = s_Groups[group];
	for (Gfx *cmd = start; end ? cmd < end : ((u32)cmd->words.w0 >> 24) != 0xb8; cmd++) {
		s_rewrite(cmd, rules);
	}
}

extern "C" void gfxReplaceGbiCommandsRecursively(roomblock *block, s32 group)
{
	if (group < 0 || group >= GFX_NUM_REPLACE_GROUPS) {
		return;
	}
	s32 budget = MAX_BLOCKS;
	s_walk(block, s_Groups[group], 0, &budget);
}
