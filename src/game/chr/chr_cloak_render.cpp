/*
 * Cloak drawing: the alpha a cloak gives its character, and the refraction
 * shown while a cloak fades in or out. In the translucent pass chrRenderCloak
 * copies the 16 x 16 block of the screen round each part's matrix position
 * into that part's capture framebuffer (one per matrix index 0..19, made once
 * by the character manager's reset; an object uses 19), and the shield code
 * then draws each capture back on its part's box (cloakRenderShell).
 *
 * The copy command carries the framebuffer id in 11 bits: an id that does
 * not fit is never used (one warning). Parts with index 20 or more have no
 * capture and get neither a copy nor a shell.
 */
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/cloak.h"
#include "game/bgsvc.h"
#include "game/prop.h"
#include "game/shieldhit.h"
#include "lib/model.h"
#include "lib/vi.h"
#include "system.h"

namespace {

Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

Gfx *s_block(Gfx *gdl, const u32 (*words)[2], s32 count)
{
	for (s32 i = 0; i < count; i++) {
		gdl = s_emit(gdl, words[i][0], words[i][1]);
	}
	return gdl;
}

constexpr u32 STATE_BLOCK[][2] = {
	{0xE7000000, 0}, {0xED000000, 0x00040040}, {0xBA001402, 0x00200000}, {0xF5100000, 0x05000000},
	{0xF5100080, 0x04000000}, {0xF5114000, 0}, {0xF5894080, 0x0100000F}, {0xBB000001, 0xFFFFFFFF},
	{0xFB000000, 0xFFFFFFFF}, {0xFA000000, 0xFFFFFFFF}, {0xB900031D, 0}, {0xFCFFFFFF, 0xFFFCF279},
	{0xBA000C02, 0}, {0xBA001301, 0}, {0xBA000602, 0x000000C0}, {0xBA000402, 0x00000030}, {0xBA001001, 0},
	{0xBA001102, 0}, {0xBA000E02, 0}, {0xB9000002, 0}, {0xB6000000, 1},
};

constexpr u32 CLOSING_HEAD[][2] = {{0xE7000000, 0}, {0xE6000000, 0}, {0xE8000000, 0}};
constexpr u32 CLOSING_TAIL[][2] = {
	{0xBA001402, 0}, {0xB900031D, 0x00552078}, {0xFC127E24, 0xFFFFF9FC}, {0xBA000C02, 0x00002000},
	{0xBA001301, 0x00080000}, {0xB7000000, 1},
};

s32 s_clamp(s32 v, s32 lo, s32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

/* Copies the block round node's matrix position into capture index. */
Gfx *s_capture(Gfx *gdl, model *m, modelnode *node, s32 index)
{
	const s32 fb = cloakGetCaptureFramebuffer(index);
	Mtxf *mtx = modelFindNodeMtx(m, node, 0);
	if (fb < 0 || !mtx) {
		return gdl;
	}
	coord pos;
	pos.x = mtx->m[3][0];
	pos.y = mtx->m[3][1];
	pos.z = mtx->m[3][2];
	f32 screen[2] = {0, 0};
	cam0f0b4d68(&pos, screen);
	const f32 sx = screen[0] < 0 ? 0 : screen[0] > viGetWidth() ? viGetWidth() : screen[0];
	const f32 sy = screen[1] < 0 ? 0 : screen[1] > viGetHeight() ? viGetHeight() : screen[1];
	const s32 left = viGetViewLeft(), top = viGetViewTop();
	const s32 x = s_clamp((s32)(sx - 8), left, left + viGetViewWidth() - CLOAK_CAPTURE_SIZE);
	const s32 y = s_clamp((s32)(sy - 8), top, top + viGetViewHeight() - CLOAK_CAPTURE_SIZE);
	gdl = s_emit(gdl, 0x41400000u | (((u32)fb << 11) & 0x3FF800u), (u32)x << 16 | ((u32)y & 0xffff));
	gdl = s_emit(gdl, 0xF5100800u, 0x00010040u);
	return s_emit(gdl, 0xF2000000u | (((u32)(x * 4) << 12) & 0xFFF000u) | ((u32)(y * 4) & 0xFFFu),
		(((u32)(x * 4 + 60) << 12) & 0xFFF000u) | ((u32)(y * 4 + 60) & 0xFFFu));
}

modelnode *s_walkStep(modelnode *node)
{
	if (node->child && (node->type & 0xff) != MODELNODETYPE_HEADSPOT) {
		return node->child;
	}
	while (node) {
		if (node->next) {
			return node->next;
		}
		node = node->parent;
	}
	return nullptr;
}

Gfx *s_captureProp(Gfx *gdl, prop *root, prop *p, s32 depth)
{
	if (!p || !(p->flags & PROPFLAG_ONSCREEN) || depth > 8) {
		return gdl;
	}
	model *m = shieldhitPropModel(p);
	if (!m || !m->definition || !m->matrices) {
		return gdl;
	}
	if (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) {
		s32 steps = 0;
		for (modelnode *n = m->definition->rootnode; n && steps < SHIELDHIT_MAX_NODES; n = s_walkStep(n), steps++) {
			if ((n->type & 0xff) != MODELNODETYPE_BBOX) {
				continue;
			}
			const s32 i = shieldhitIndexOf(p, n, m, root);
			if (i >= 0 && i < CLOAK_NUM_CAPTURES) {
				gdl = s_capture(gdl, m, n, i);
			}
		}
		s32 guard = 0;
		for (prop *c = p->child; c && guard < SHIELDHIT_MAX_PROPS; c = c->next, guard++) {
			gdl = s_captureProp(gdl, root, c, depth + 1);
		}
	} else if (modelnode *n = modelGetPart(m->definition, SHIELDHIT_OBJPART)) {
		gdl = s_capture(gdl, m, n, SHIELDHIT_OBJCAPTURE);
	}
	return gdl;
}

} // namespace

extern "C" {

s32 cloakGetCaptureFramebuffer(s32 index)
{
	if (index < 0 || index >= CLOAK_NUM_CAPTURES) {
		return -1;
	}
	const s32 fb = var8009ccc0[index];
	if (fb <= 0) {
		return -1;
	}
	if (fb > 0x7ff) {
		static bool s_warned;
		if (!s_warned) {
			s_warned = true;
			sysLogPrintf(LOG_WARNING, "CLOAK: capture framebuffer id %d does not fit the copy command; that part "
				"shows no refraction", fb);
		}
		return -1;
	}
	return fb;
}

s32 chrGetCloakAlpha(chrdata *chr)
{
	if (!chr) {
		return 255;
	}
	if (!chr->cloakfadefinished) {
		return 255 - 2 * chr->cloakfadefrac;
	}
	const s32 a = cloakShimmerLevel(chr->cloakfadefrac);
	return a < 1 ? 1 : a;
}

Gfx *chrRenderCloak(Gfx *gdl, prop *rootprop, prop *prop)
{
	if (!gdl || !rootprop || !prop || !(prop->flags & PROPFLAG_ONSCREEN)) {
		return gdl;
	}
	const bool isroot = !prop->parent;
	if (isroot) {
		gdl = s_block(gdl, STATE_BLOCK, sizeof(STATE_BLOCK) / sizeof(STATE_BLOCK[0]));
	}
	gdl = s_captureProp(gdl, rootprop, prop, 0);
	if (isroot) {
		gdl = s_block(gdl, CLOSING_HEAD, 3);
		gdl = s_emit(gdl, 0xFF100000u | (((u32)viGetBufWidth() - 1) & 0xFFFu), (uintptr_t)viGetBackBuffer());
		gdl = s_emit(gdl, 0xED000000u,
			(((u32)(s32)(viGetWidth() * 4.0f) << 12) & 0xFFF000u) | ((u32)(s32)(viGetHeight() * 4.0f) & 0xFFFu));
		gdl = s_block(gdl, CLOSING_TAIL, sizeof(CLOSING_TAIL) / sizeof(CLOSING_TAIL[0]));
	}
	return gdl;
}

Gfx *cloakRenderShell(Gfx *gdl, prop *rootprop, model *model, modelnode *node, s32 index)
{
	const s32 fb = cloakGetCaptureFramebuffer(index);
	if (!gdl || fb < 0) {
		return gdl;
	}
	const u32 block[][2] = {
		{0xE7000000, 0}, {0xBA000E02, 0}, {0xFD100000, (u32)fb}, {0xF5100000, 0x07050140}, {0xE6000000, 0},
		{0xF3000000, 0x070FF200}, {0xE7000000, 0}, {0xF5100800, 0x00050140}, {0xF2000000, 0x0003C03C},
		{0xBA001402, 0}, {0xB900031D, 0x005049D8}, {0xFC127E24, 0xFFFFF9FC}, {0xBB000001, 0xFFFFFFFF},
		{0xBA000C02, 0x00002000}, {0xBA000602, 0x00000040}, {0xF5100800, 0x00050140}, {0xF2000000, 0x00040040},
		{0x2310000F, (u32)fb},
	};
	gdl = s_block(gdl, block, sizeof(block) / sizeof(block[0]));
	return chrRenderShieldComponent(gdl, nullptr, rootprop, model, node, -7, -1, -1, 255);
}

} // extern "C"
