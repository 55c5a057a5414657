/*
 * TV screens running lists made of random command words (mostly valid
 * opcodes with random arguments, some outside the set), random image
 * numbers, textures and time steps, drawn for up to 32 frames: no crash, no
 * hang, and every draw's sub-list stays inside its display list.
 */
#include <stdlib.h>

#include <vector>

#include "fuzz_reader.h"
#include "game/machines.h"
#include "game/tex.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "net.h"

namespace {

textureconfig s_textures[96];
Vtx s_verts[4];
modelrodata s_rodata;
modelnode s_node;
Gfx s_gdl[64];

} // namespace

// Services of libraries the harness does not link (the network, the firing range, sound adjustment).
extern "C" {
netbuf g_NetMsgRel;
/* Storms are the weather library's, not linked here. */
void __wrap_nbombCreateStorm(coord *pos, struct prop *ownerprop) { (void)pos, (void)ownerprop; }
s32 frIsInTraining(void)
{
	return 0;
}
void sndAdjust(struct sndstate **handle, s32 ismp3, s32 vol, s32 pan, s32 soundnum, f32 pitch, s32 fxbus,
	s32 fxmixarg, s32 forcefxmix)
{
	(void)handle, (void)ismp3, (void)vol, (void)pan, (void)soundnum, (void)pitch, (void)fxbus, (void)fxmixarg;
	(void)forcefxmix;
}
void psApplyVolPan(struct sndstate **handle, coord *pos, f32 dist1, f32 dist2, f32 dist3, RoomNum *rooms,
	s16 soundnum, s32 fullvol, f32 *outdist)
{
	(void)handle, (void)pos, (void)dist1, (void)dist2, (void)dist3, (void)rooms, (void)soundnum, (void)fullvol;
	(void)outdist;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzzseeds::Reader r{data, size};
	const u8 texw = r.u8(), texh = r.u8();
	for (textureconfig &t : s_textures) {
		t.width = texw;
		t.height = texh;
	}
	g_TexScreenConfigs = texw & 1 ? s_textures : nullptr;
	s_node = {};
	s_node.type = MODELNODETYPE_DL;
	s_node.rodata = &s_rodata;
	s_rodata = {};
	s_rodata.dl.vertices = s_verts;

	std::vector<u32> words(1 + r.u8() % 64);
	for (u32 &w : words) {
		const u8 kind = r.u8();
		w = kind < 200 ? kind % 18u : r.u32();
	}
	// Lists end in a restart; three of them, so one is read as a command even after a command at the
	// end has taken two as its arguments.
	words.insert(words.end(), {TVCMD_RESTART, TVCMD_RESTART, TVCMD_RESTART});

	tvscreen screen{};
	screen.pause60 = (s16)r.u16();
	screen.xscale = r.f(8);
	screen.yscale = r.f(8);
	screen.xmid = r.f(1000);
	screen.ymid = r.f(1000);
	screen.rot = r.f(7);
	tvscreenSetImageByNum(&screen, (s32)(s8)r.u8());
	tvscreenSetTexture(&screen, (s32)(s16)r.u16());
	if (r.u8() & 1) {
		tvscreenSetCmdlist(&screen, words.data());
	}
	const s32 frames = 1 + r.u8() % 32;
	for (s32 f = 0; f < frames; f++) {
		g_Vars.lvupdate60 = 1 + r.u8() % 4;
		g_Vars.lvupdate60f = (f32)g_Vars.lvupdate60;
		Gfx *end = tvscreenRender(nullptr, &s_node, &screen, s_gdl, 1, 1);
		if (end < s_gdl || end > s_gdl + 64) {
			abort();
		}
		if (screen.cmdlist == words.data() && screen.offset >= words.size()) {
			abort(); // the interpreter ran off its list
		}
	}
	return 0;
}
