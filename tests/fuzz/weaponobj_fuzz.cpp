// Ticks weapon objects built from arbitrary bytes: any weapon number and
// function, fuse value, flag words, owner bits (with or without a player
// behind them), detonation and owner-death masks, co-op roles, frame times
// and explosions that succeed or fail at random; with the proximity table
// triggered from random points between ticks. Nothing may crash, read out
// of bounds or overflow.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "obj_fixture.h"

#include "game/weaponobj.h"

using namespace qvtest;

namespace {

struct Reader {
	const uint8_t *p;
	size_t n;
	uint8_t u8()
	{
		if (!n) {
			return 0;
		}
		n--;
		return *p++;
	}
	uint16_t u16() { return (uint16_t)(u8() | u8() << 8); }
	uint32_t u32() { return (uint32_t)u16() | (uint32_t)u16() << 16; }
	f32 f(f32 range) { return ((f32)(int8_t)u8()) / 127.0f * range; }
};

Reader *g_Bytes;

} // namespace

extern "C" s32 __wrap_propExplode(prop *prop, s32 exptype)
{
	(void)prop, (void)exptype;
	return g_Bytes && (g_Bytes->u8() & 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{data, size};
	g_Bytes = &r;
	ObjStage st(64);
	ObjModel gun{ObjBox{-5, 5, -5, 5, -20, 20}};
	memset(g_Proxies, 0, sizeof(g_Proxies));

	const s32 numplayers = r.u8() % 5;
	std::vector<prop> bodies((size_t)numplayers);
	for (s32 i = 0; i < numplayers; i++) {
		player *pl = st.addPlayer({0, 0, 0});
		bodies[(size_t)i].type = PROPTYPE_PLAYER;
		bodies[(size_t)i].pos = {r.f(2000), 0, r.f(2000)};
		pl->prop = &bodies[(size_t)i];
	}
	g_Vars.coopplayernum = (r.u8() & 1) ? 1 : -1;
	g_Vars.varekplayernum = r.u8() % 8;

	std::vector<weaponobj *> weapons;
	const s32 count = 1 + r.u8() % 40;
	for (s32 i = 0; i < count; i++) {
		auto *w = (weaponobj *)st.record(OBJTYPE_WEAPON, r.u32(), r.u32());
		w->base.flags2 = r.u32();
		w->base.hidden = r.u32() & (OBJHFLAG_OWNERMASK | OBJHFLAG_BOUNCED);
		w->gunsettings.weaponnum = r.u8();
		w->gunsettings.weaponfunc = r.u8() % 4;
		w->timer240 = (s16)r.u16();
		w->fadeouttimer60 = (s8)r.u8();
		prop *p = st.make(&w->base, gun, {r.f(2000), 0, r.f(2000)});
		if (!p) {
			break;
		}
		p->type = PROPTYPE_WEAPON;
		p->flags |= r.u8() & PROPFLAG_ONSCREEN;
		weapons.push_back(w);
	}

	const s32 frames = 1 + r.u8() % 16;
	for (s32 f = 0; f < frames && r.n; f++) {
		g_Vars.lvupdate240 = r.u8() % 64;
		g_Vars.lvupdate60 = g_Vars.lvupdate240 / 4;
		g_Vars.hardfreeabletally = 0;
		g_PlayersDetonatingMines = (s32)r.u16();
		g_PlayersOwnerCleanupPending = (s32)r.u16();
		if (r.u8() & 1) {
			playerActivateRemoteMineDetonator((s8)r.u8(), r.u8());
		}
		for (weaponobj *w : weapons) {
			if (!(w->base.hidden & OBJHFLAG_REMOVE)) {
				weaponTick(w->base.prop);
			}
		}
		coord at = {r.f(2000), 0, r.f(2000)};
		coordTriggerProxies(&at, r.u8() & 1);
	}
	for (weaponobj *w : weapons) {
		weaponUnregisterProxy(w);
	}
	g_Bytes = nullptr;
	return 0;
}
