// Thrown and knocked objects from arbitrary bytes: boxes of any size, any
// object type and weapon number, random flag words on the projectile and
// the object, random speeds, spins and settle state, and a weapon-graph
// projectile runtime with random settings (non-finite ones included), then
// ticked on the object stage with random frame lengths. Every position must
// stay finite.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "game/projectile.h"
#include "fuzz_seeds.h"
#include "fuzz_reader.h"
#include "obj_fixture.h"
#include "weapon_graph_registry.h"

using namespace qvtest;

namespace {

// Extends the shared reader with one draw for graph settings. A leading byte picks the case: 0xff
// gives NaN and 0xfe gives infinity, while the other 254 values are dropped and the number is read
// from the bytes that follow.
struct Reader : fuzzseeds::Reader {
	/* A graph setting: mostly in range, sometimes not finite. */
	f32 g(f32 range)
	{
		const uint8_t k = u8();
		if (k == 0xff) {
			return NAN;
		}
		if (k == 0xfe) {
			return INFINITY;
		}
		return f(range);
	}
};

// Fills a runtime from the input in a fixed order, so moving a read changes what existing inputs
// mean. The low ten bits of one word become the on/off fields, independently of the values: 0x41
// turns on only powered and has_trail, yet the homing gains are still filled.
void randomRuntime(Reader &r, weapon_graph_projectile_runtime_t *rt)
{
	memset(rt, 0, sizeof(*rt));
	rt->valid = 1;
	rt->flags = r.u32();
	const uint32_t has = r.u32();
	static const char *const kinds[] = {"", "powered", "lightweight", "ballistic"};
	// The modulo keeps the index inside the four names; byte 5 gives "powered". The powered field
	// comes from its own bit, so the two may disagree.
	strcpy(rt->motion_kind, kinds[r.u8() % 4]);
	rt->powered = has & 0x1;
	rt->has_homing = (has >> 1) & 1;
	rt->homing_steering_gain = r.g(1);
	rt->homing_steering_damping = r.g(1);
	rt->has_fly_by_wire = (has >> 2) & 1;
	rt->fly_turn_rate = r.g(1);
	rt->fly_acceleration = r.g(1);
	rt->fly_enemy_proximity_radius = r.g(500);
	rt->fly_max_altitude = r.g(500);
	// Tick counts take a whole word, so negative and huge ones occur too.
	rt->fly_lost_target_timeout_ticks60 = (int32_t)r.u32();
	rt->fly_smoke_interval_ticks60 = (int32_t)r.u32();
	rt->has_reflect_angle = (has >> 3) & 1;
	rt->reflect_angle = r.g(2);
	rt->has_bounce_slide = (has >> 4) & 1;
	rt->bounce_limit = (int32_t)r.u32();
	rt->bounce_first_boost = r.g(5);
	rt->bounce_rest_speed = r.g(5);
	rt->bounce_slide_friction = r.g(2);
	rt->bounce_randomize_rotation = (has >> 5) & 1;
	rt->has_trail = (has >> 6) & 1;
	rt->trail_smoketype = (int8_t)r.u8();
	rt->trail_interval_ticks60 = (int32_t)r.u32();
	rt->has_pickup_recover = (has >> 7) & 1;
	rt->pickup_timer_ticks60 = (int32_t)r.u32();
	rt->has_timer = (has >> 8) & 1;
	rt->timer_ticks60 = (int32_t)r.u32();
	rt->timer_start_policy = r.u8() % 3;
	rt->has_timer60 = (has >> 9) & 1;
	rt->timer60 = (int32_t)r.u32();
}

bool finite3(const coord &c)
{
	return isfinite(c.x) && isfinite(c.y) && isfinite(c.z);
}

} // namespace

static void writeSeeds(void)
{
	std::vector<uint8_t> seed = {2, 20, 40, 0, 40, 236, 20, 8, 33, 0, 0, 0, 0, 1, 0, 0, 0, 30, 60, 10};
	seed.resize(400, 9);
	fuzzseeds::writeSeed("two_throws", seed);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "projectile", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{{data, size}};
	ObjStage st;
	std::vector<projectile> projs(16);
	std::vector<embedment> embeds(8);
	// Zeroed slots would lack the free flag and look taken, so it is set before the pools are
	// published.
	for (auto &p : projs) {
		p.flags = PROJECTILEFLAG_FREE;
	}
	for (auto &e : embeds) {
		e.flags = EMBEDMENTFLAG_FREE;
	}
	g_Projectiles = projs.data();
	g_MaxProjectiles = (s32)projs.size();
	g_Embedments = embeds.data();
	g_MaxEmbedments = (s32)embeds.size();

	// Each model has its own heap block, so its address stays put while this vector grows.
	std::vector<std::unique_ptr<ObjModel>> models;
	std::vector<defaultobj *> objs;
	// One to four objects; a first byte of 2 gives 1 + 2 % 4 = 3.
	const s32 numobjs = 1 + r.u8() % 4;
	for (s32 i = 0; i < numobjs && r.n; i++) {
		// The signs are forced so that no minimum passes its maximum. Braces evaluate left to
		// right, which fixes the order of the reads.
		ObjBox box{-fabsf(r.f(200)) - 1, fabsf(r.f(200)) + 1, -fabsf(r.f(100)), fabsf(r.f(200)) + 1,
			-fabsf(r.f(200)) - 1, fabsf(r.f(200)) + 1};
		models.push_back(std::make_unique<ObjModel>(box));
		const u8 type = r.u8() % 60;
		defaultobj *o = st.record(type == OBJTYPE_DOOR ? OBJTYPE_BASIC : type, r.u32(), r.u32());
		o->flags2 = r.u32();
		if (o->type == OBJTYPE_WEAPON) {
			((weaponobj *)o)->gunsettings.weaponnum = r.u8();
			((weaponobj *)o)->gunsettings.weaponfunc = r.u8() & 1;
			((weaponobj *)o)->timer240 = (s16)(r.u8() - 128);
		}
		coord pos = {{{1000 + r.f(1500), fabsf(r.f(400)), 1000 + r.f(1500)}}};
		prop *p = st.make(o, *models.back(), pos);
		if (!p) {
			continue;
		}
		func0f0685e4(p);
		projectile *pr = o->projectile;
		if (!pr) {
			continue;
		}
		// The slot is in use, so random bits must not mark it free.
		pr->flags = (r.u32() & ~(PROJECTILEFLAG_FREE | PROJECTILEFLAG_SLIDING)) | PROJECTILEFLAG_AIRBORNE;
		pr->speed = {{{r.f(60), r.f(60), r.f(60)}}};
		pr->unk010 = r.f(1), pr->unk014 = r.f(1), pr->unk018 = r.f(1), pr->unk01c = r.f(0.3f);
		pr->unk0a8 = r.f(500);
		pr->unk064 = r.f(0.2f);
		pr->unk060 = r.f(1);
		pr->powerlimit240 = (s16)(r.u8() - 128);
		coord spin = {{{r.f(0.05f), r.f(0.05f), r.f(0.05f)}}};
		mtx4LoadRotation(&spin, &pr->mtx);
		pr->unk0d8 = 1 + i;
		if (r.u8() & 1) {
			weapon_graph_projectile_runtime_t rt;
			randomRuntime(r, &rt);
			projectileApplyGraphRuntime(o, &rt);
			// Cleared again, since applying the runtime comes after the first masking.
			pr->flags &= ~PROJECTILEFLAG_SLIDING;
		}
		objs.push_back(o);
	}

	// Each tick takes at least one byte, so short inputs end before the 120-tick cap.
	for (s32 t = 0; t < 120 && r.n && !objs.empty(); t++) {
		g_Vars.lvupdate240 = r.u8() % 9;
		// Whole 60 Hz ticks round up while the float stays exact: 5 gives 2 and 1.25, and 0 gives
		// a frame of no length.
		g_Vars.lvupdate60 = (g_Vars.lvupdate240 + 3) / 4;
		g_Vars.lvupdate60freal = g_Vars.lvupdate240 / 4.0f;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal;
		g_Vars.lvframe60 += g_Vars.lvupdate60;
		g_Vars.lvframenum++;
		for (defaultobj *o : objs) {
			if (o->hidden & OBJHFLAG_REMOVE) {
				continue;
			}
			projectileTick(o);
			if (!finite3(o->prop->pos)) {
				fprintf(stderr, "projectile: position not finite after tick %d\n", t);
				abort();
			}
		}
	}

	// The pools are local vectors, so the globals must let go of them before the return.
	g_Projectiles = nullptr;
	g_MaxProjectiles = 0;
	g_Embedments = nullptr;
	g_MaxEmbedments = 0;
	return 0;
}
