// Deploys thrown laptops from random weapon-graph records (reserves, rates,
// distances and speeds of any value including non-finite ones, policies,
// owner slots), then ticks weapon objects built from arbitrary bytes: any weapon number and
// function, fuse value, flag words, owner bits (with or without a player
// behind them), detonation and owner-death masks, co-op roles, frame times
// and explosions that succeed or fail at random; with the proximity table
// triggered from random points between ticks. Nothing may crash, read out
// of bounds or overflow.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "fuzz_reader.h"
#include "obj_fixture.h"

#include "game/chr.h"
#include "game/weaponobj.h"
#include "weapon_graph_registry.h"

#include <cmath>
#include <cstring>

using namespace qvtest;

namespace {

using fuzzseeds::Reader;

// One reader supplies both the test body and the wrapped game functions, so a call made deep
// inside a tick also uses up input bytes. s_graphs fills the shared records and their presence
// flags, and the wrapped lookups hand those out in place of the real registry. The body sets up
// players, deploys and frees laptops, then builds weapons and ticks them, with proximity triggers
// after each round of ticks. The reader pointer is valid only while the body runs.
Reader *g_Bytes;
weapon_graph_held_function_t g_Held;
weapon_graph_entity_runtime_t g_Entity;
weapon_graph_projectile_runtime_t g_Proj;
bool g_HasHeld, g_HasEntity, g_HasProj;

f32 s_anyFloat(Reader &r)
{
	// Remainders 3 and 4 both reach the default, so two in five selector bytes give an ordinary
	// wide value.
	switch (r.u8() % 5) {
	case 0: return NAN;
	case 1: return INFINITY;
	case 2: return -r.f(1000);
	default: return r.f(100000);
	}
}

// One list serves every policy field, so a field also receives words meant for another. The
// longest, "delete_existing", takes 16 bytes with its terminator; the strcpy calls in s_graphs
// need each field to hold that.
const char *s_word(Reader &r)
{
	static const char *const words[] = {"", "deny", "delete_existing", "any", "players_only", "server", "client",
		"none", "anyone", "explode", "delete"};
	return words[r.u8() % (sizeof(words) / sizeof(words[0]))];
}

void s_graphs(Reader &r)
{
	// Cleared first, so nothing from the previous deploy survives in fields not set below.
	g_Held = {};
	g_Entity = {};
	g_Proj = {};
	g_HasHeld = r.u8() & 1;
	g_HasEntity = r.u8() & 1;
	g_HasProj = r.u8() & 1;
	weapon_graph_entity_runtime_t &e = g_Entity;
	e.has_autogun = r.u8() & 1;
	// The cast keeps all 32 bits, so negative and huge reserves occur.
	e.autogun_ammo_reserve = (s32)r.u32();
	e.autogun_fire_cadence = s_anyFloat(r);
	e.autogun_aim_distance = s_anyFloat(r);
	e.autogun_turn_speed = s_anyFloat(r);
	e.autogun_beam_interval_ticks60 = (s32)r.u32();
	e.autogun_alternate_muzzles = (s8)r.u8();
	e.has_owner_cleanup = r.u8() & 1;
	e.max_active_per_owner = r.u8() % 3;
	e.has_projectile_modelnum = r.u8() & 1;
	e.projectile_modelnum = (s16)r.u16();
	e.interaction_sound = (s32)r.u32();
	strcpy(e.replace_existing_policy, s_word(r));
	strcpy(e.autogun_team_policy, s_word(r));
	strcpy(e.autogun_target_filter, s_word(r));
	strcpy(e.autogun_net_authority, s_word(r));
	strcpy(e.interaction_action, s_word(r));
	strcpy(e.interact_filter, s_word(r));
	strcpy(e.owner_death_behavior, s_word(r));
	g_Proj.has_transition_to_entity = r.u8() & 1;
	g_Proj.transfer_ammo = r.u8() & 1;
	g_Proj.has_pickup_recover = r.u8() & 1;
	g_Proj.recover_weaponnum = (s32)r.u32();
	g_Proj.recover_ammo_none = r.u8() & 1;
	g_Proj.pickup_sound = (s32)r.u32();
}

} // namespace

/* Storms are the weather library's, not linked here. */
extern "C" void __wrap_nbombCreateStorm(coord *pos, prop *ownerprop) { (void)pos, (void)ownerprop; }

// The __wrap_ prefix is the linker's --wrap naming, which sends the game's calls to propExplode
// here. Each call spends one byte on its answer; with no reader set it reports failure.
extern "C" s32 __wrap_propExplode(prop *prop, s32 exptype)
{
	(void)prop, (void)exptype;
	return g_Bytes && (g_Bytes->u8() & 1);
}

extern "C" const weapon_graph_held_function_t *__wrap_weaponGraphRuntimeGetHeldFunctionForGameplay(s32 w, s32 f)
{
	(void)w, (void)f;
	// Weapon and function are ignored: every lookup gets the same record or none.
	return g_HasHeld ? &g_Held : nullptr;
}

extern "C" const weapon_graph_projectile_runtime_t *__wrap_weaponGraphRuntimeGetProjectileForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	return held && g_HasProj ? &g_Proj : nullptr;
}

extern "C" const weapon_graph_entity_runtime_t *__wrap_weaponGraphRuntimeGetEntityForHeldFunction(
	const weapon_graph_held_function_t *held)
{
	return held && g_HasEntity ? &g_Entity : nullptr;
}

extern "C" const weapon_graph_entity_runtime_t *__wrap_weaponGraphRuntimeGetEntityForProjectile(
	const weapon_graph_projectile_runtime_t *proj)
{
	// Decided by a fresh byte, not by g_HasEntity, so a projectile can lead to an entity that the
	// held function lacks, and the answer can change from call to call.
	return proj && (g_Bytes && (g_Bytes->u8() & 1)) ? &g_Entity : nullptr;
}

/* The graphs' cadence rule is theirs; any whole number of ticks will do here. */
extern "C" s32 __wrap_weaponGraphAutogunFireInterval(f32 rpm)
{
	// NaN fails the comparison and gives 1. Above 1 the quotient stays below 3600, so the cast is
	// in range, and the result is 1 to 1000: 900 gives 1 + 4 = 5, infinity gives 1.
	return rpm > 1.0f ? 1 + (s32)(3600.0f / rpm) % 1000 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{data, size};
	g_Bytes = &r;
	ObjStage st(64);
	ObjModel gun{ObjBox{-5, 5, -5, 5, -20, 20}};
	// The table is global and could still name weapons of the previous input's stage.
	memset(g_Proxies, 0, sizeof(g_Proxies));

	const s32 numplayers = r.u8() % 5;
	// Sized once, because players keep pointers to the elements.
	std::vector<prop> bodies((size_t)numplayers);
	for (s32 i = 0; i < numplayers; i++) {
		player *pl = st.addPlayer({0, 0, 0});
		bodies[(size_t)i].type = PROPTYPE_PLAYER;
		bodies[(size_t)i].pos = {r.f(2000), 0, r.f(2000)};
		pl->prop = &bodies[(size_t)i];
	}
	g_Vars.coopplayernum = (r.u8() & 1) ? 1 : -1;
	g_Vars.varekplayernum = r.u8() % 8;

	// Sentries: a few deploys by characters of random teams and slots.
	std::vector<autogunobj> laptops(1 + r.u8() % 12);
	std::vector<beam> beams(laptops.size());
	g_ThrownLaptops = laptops.data();
	g_ThrownLaptopBeams = beams.data();
	g_MaxThrownLaptops = (s32)laptops.size();
	chrdata thrower;
	memset((void *)&thrower, 0, sizeof(thrower));
	prop throwerprop{};
	throwerprop.type = (r.u8() & 1) ? PROPTYPE_PLAYER : PROPTYPE_CHR;
	// Character and prop must point at each other before a deploy, as either may be reached from
	// the other.
	throwerprop.chr = &thrower;
	thrower.prop = &throwerprop;
	const s32 deploys = r.u8() % 4;
	for (s32 i = 0; i < deploys; i++) {
		s_graphs(r);
		thrower.team = r.u8();
		gset g = {};
		g.weaponnum = r.u8();
		g.weaponfunc = r.u8() % 3;
		// The remainder keeps the sign, so the first argument runs from -7 to 7: 0xFFFF is -1 and
		// stays -1. The settings pointer is null about half the time.
		autogunobj *a = laptopDeploy((s16)r.u16() % 8, (r.u8() & 1) ? &g : nullptr, &thrower);
		if (a) {
			thrownLaptopLatchGet(a);
		}
	}
	for (autogunobj &a : laptops) {
		// A slot with a prop is still deployed and has to be freed while the vectors are in place.
		if (a.base.prop) {
			objFreePermanently(&a.base, 1);
		}
	}
	// The globals point into local vectors, so they are reset here; the weapon ticks then run with
	// no laptop slots.
	g_ThrownLaptops = nullptr;
	g_ThrownLaptopBeams = nullptr;
	g_MaxThrownLaptops = 0;

	std::vector<weaponobj *> weapons;
	const s32 count = 1 + r.u8() % 40;
	for (s32 i = 0; i < count; i++) {
		auto *w = (weaponobj *)st.record(OBJTYPE_WEAPON, r.u32(), r.u32());
		w->base.flags2 = r.u32();
		// Only the owner and bounced bits start random; the other hidden bits start clear.
		w->base.hidden = r.u32() & (OBJHFLAG_OWNERMASK | OBJHFLAG_BOUNCED);
		w->gunsettings.weaponnum = r.u8();
		w->gunsettings.weaponfunc = r.u8() % 4;
		w->timer240 = (s16)r.u16();
		w->fadeouttimer60 = (s8)r.u8();
		prop *p = st.make(&w->base, gun, {r.f(2000), 0, r.f(2000)});
		// No prop could be made: stop here, so every weapon in the list has one to tick.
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
		// 240ths of a second become 60ths, rounded down: 63 gives 15, and 1 to 3 give 0 while
		// lvupdate240 is still non-zero.
		g_Vars.lvupdate60 = g_Vars.lvupdate240 / 4;
		g_Vars.hardfreeabletally = 0;
		g_PlayersDetonatingMines = (s32)r.u16();
		g_PlayersOwnerCleanupPending = (s32)r.u16();
		if (r.u8() & 1) {
			playerActivateRemoteMineDetonator((s8)r.u8(), r.u8());
		}
		for (weaponobj *w : weapons) {
			// An earlier tick can mark a weapon for removal; it stays in the list but is not
			// ticked again.
			if (!(w->base.hidden & OBJHFLAG_REMOVE)) {
				weaponTick(w->base.prop);
			}
		}
		coord at = {r.f(2000), 0, r.f(2000)};
		coordTriggerProxies(&at, r.u8() & 1);
	}
	// Taken out of the proximity table before the stage that holds the weapons is destroyed.
	for (weaponobj *w : weapons) {
		weaponUnregisterProxy(w);
	}
	// The reader is a local about to go out of scope; the wrapped functions test for null.
	g_Bytes = nullptr;
	return 0;
}
