/*
 * The damage path with random arguments on the tick loop's arena: raw
 * damage, vectors and explosion points (NaN and infinities included), any
 * hit part, side, shield flag, weapon and gun setting, the attacker one of
 * the guards, a player's body or none, health scales and match flags, then
 * a few frames of the reactions. Whatever the numbers, every character's
 * damage and shield stay finite, the argh counts never go negative, and no
 * table (hit parts, weapons, animations) is read out of range.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "chrtick.h"
#include "game/chrdamage.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

struct Reader {
	const uint8_t *p;
	size_t n;
	u8 byte() { return n ? (n--, *p++) : 0; }
	u32 word32()
	{
		u32 v = 0;
		for (s32 i = 0; i < 4; i++) {
			v = v << 8 | byte();
		}
		return v;
	}
	f32 raw()
	{
		const u32 v = word32();
		f32 f;
		memcpy(&f, &v, 4);
		return f;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 8) {
		return 0;
	}
	Reader r{data, size};
	qvtest::ChrTickWorld w(6);
	chrdata *chrs[4] = {w.create(1, 1), w.create(2, 5), w.create(3, 2), w.create(4, 3)};
	for (chrdata *c : chrs) {
		if (!c) {
			return 0;
		}
	}
	// The fourth is a player's body.
	std::unique_ptr<player> pl = std::make_unique<player>();
	chrs[3]->prop->type = PROPTYPE_PLAYER;
	pl->prop = chrs[3]->prop;
	pl->varekhealth = 1;
	pl->healthscale = r.raw();
	pl->armourscale = r.raw();
	pl->training = 1;
	g_Vars.players[0] = pl.get();
	const u8 mode = r.byte();
	g_Vars.normmplayerisrunning = g_Vars.mplayerisrunning = mode & 1;
	g_MpSetup.options = (mode & 2) ? 0x2 : 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	rngSetSeed(r.byte() + 1);

	s32 hits = 0;
	while (r.n > 0 && hits < 32) {
		chrdata *victim = chrs[r.byte() % 4];
		const u8 a = r.byte();
		prop *attacker = a % 5 < 4 ? chrs[a % 5]->prop : nullptr;
		const f32 damage = r.raw();
		coord vector = {{{r.raw(), r.raw(), r.raw()}}};
		gset gs = {};
		gs.weaponnum = r.byte();
		gs.weaponfunc = r.byte() & 1;
		const bool withgset = r.byte() & 1;
		const s32 hitpart = (s32)r.word32();
		const s32 shield = r.byte() & 1;
		const s32 side = (s32)(s8)r.byte();
		const s32 explosion = r.byte() & 1;
		coord exppos = {{{r.raw(), r.raw(), r.raw()}}};
		victim->maxdamage = 1 + (f32)(r.byte() % 40);
		victim->cshield = (f32)(r.byte() % 8);
		chrDamage(victim, damage, &vector, withgset ? &gs : nullptr, attacker, hitpart, shield, nullptr, nullptr,
			nullptr, side, nullptr, explosion, explosion ? &exppos : nullptr);
		for (s32 f = r.byte() % 4; f > 0; f--) {
			w.frame();
		}
		for (chrdata *c : chrs) {
			if (!isfinite(c->damage) || !isfinite(c->cshield) || c->numarghs < 0 || c->numclosearghs < 0) {
				__builtin_trap();
			}
		}
		hits++;
	}
	g_Vars.players[0] = nullptr;
	g_Vars.normmplayerisrunning = g_Vars.mplayerisrunning = 0;
	g_MpSetup.options = 0;
	return 0;
}
