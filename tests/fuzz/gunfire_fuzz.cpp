// Random weapon records (function kinds and flags, projectile and throw
// values of any value including non-finite ones, noise and ammo slots),
// weapon-graph records laid over them (held, projectile and entity values:
// trajectory limits, speeds, scales, timers, model numbers, switches) and
// a texture table of random size and materials, then a script of the
// player's throws, shots, held rockets, spreads, noise, slide, per-weapon
// gun effects on a random gun model (parts at any matrix index) and hit
// sounds on texture numbers in and out of the table (negative, past it,
// past the hit table's 3502), with hand state, frame times and the
// network mode changed between steps. After every step each object made
// and each laser sight must sit at a finite position.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <math.h>
#include <vector>

#include "framesvc.h"
#include "fuzz_reader.h"
#include "fuzz_seeds.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/bgun_place.h"
#include "game/bgun_render.h"
#include "game/bgun_shot.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "game/setup.h"
#include "game/tex.h"
#include "gunfire_fixture.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "net.h"
#include "weapon_fixture.h"

using gunfirefix::g_World;
using gunfirefix::Made;

namespace {

using Reader = fuzzseeds::BigEndianReader;

// Upper bound on the steps of one script; the step loop also stops when r.n reaches zero.
constexpr s32 MAX_STEPS = 64;

// [SECTION] values

/* A value from outside data: NaN, infinities, raw bits, zero, one or a plain number. */
f32 s_any(Reader &r)
{
	// The remainders 0, 6 and 7 fall to the default, which reads 16 bits as a signed number and
	// scales it to about -2000 to 2000: 0x4000 is 16384, and 16384 / 32767 * 2000 gives about
	// 1000.
	switch (r.u8() % 8) {
	case 1: return 1.0f;
	case 2: return r.f32();
	case 3: return NAN;
	case 4: return INFINITY;
	case 5: return -INFINITY;
	default: return (f32)(int16_t)r.u16() / 32767.0f * 2000.0f;
	}
}

/* An integer from outside data, the edges of its range included. */
s32 s_int(Reader &r)
{
	// The remainders 0 and 5 take the default, a sign-extended 16-bit value, so 0xffff becomes -1
	// there.
	switch (r.u8() % 6) {
	case 1: return (s32)r.u32();
	case 2: return INT32_MAX;
	case 3: return INT32_MIN;
	case 4: return -1;
	default: return (s32)(int16_t)r.u16();
	}
}

/* Engine state: finite, fine-grained. */
f32 s_fin(Reader &r, f32 range)
{
	// Dividing a 16-bit integer can't give NaN or infinity as long as range is finite. The lowest
	// input, -32768, lands slightly below -range.
	return (f32)(int16_t)r.u16() / 32767.0f * range;
}

coord s_coord(Reader &r, f32 range)
{
	// Each declarator is finished before the next starts, so x, y and z take their input in that
	// order.
	const f32 x = s_fin(r, range), y = s_fin(r, range), z = s_fin(r, range);
	return {{{x, y, z}}};
}

void s_mtx(Reader &r, Mtxf *m)
{
	// The identity goes in first because the code below never writes the fourth column. An odd
	// selector byte keeps the plain identity and reads nothing more. With an even one the nine
	// upper values may all be zero, so callers can get a matrix that has no inverse.
	mtx4LoadIdentity(m);
	if (r.u8() & 1) {
		return;
	}
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			m->m[i][j] = s_fin(r, 4.0f);
		}
	}
	m->m[3][0] = s_fin(r, 10000.0f);
	m->m[3][1] = s_fin(r, 10000.0f);
	m->m[3][2] = s_fin(r, 10000.0f);
}

bool s_finite(const coord &c)
{
	return isfinite(c.x) && isfinite(c.y) && isfinite(c.z);
}

// [SECTION] records

/* The graph runtime's projectile and entity records the held records point at. */
std::deque<weapon_graph_projectile_runtime_t> s_Projs;
// Deques, because s_graph hands out the addresses of their elements: adding at the end of a deque
// leaves references to the older elements valid, while a vector might move them.
std::deque<weapon_graph_entity_runtime_t> s_Ents;
std::vector<s32> s_Nums; // the weapons the input made

void s_graph(weaponfix::Set &set, Reader &r, s32 num, s32 which)
{
	weapon_graph_held_function_t &h = set.graph(num, which);
	// Each value below is read whether or not its bit in this word is set, so a value can be
	// present without its switch, and flipping one of the bits up to 256 doesn't shift the bytes
	// that follow. Only 512 and 1024 make the record longer.
	const u32 has = r.u32();
	h.has_function_type_id = has & 1;
	h.function_type_id = s_int(r);
	h.ammo_slot = s_int(r);
	h.flags = r.u32();
	h.has_projectile_modelnum = has & 2;
	h.projectile_modelnum = s_int(r);
	h.has_scale = has & 4;
	h.scale = s_any(r);
	h.has_speed = has & 8;
	h.speed = s_any(r);
	h.has_travel_distance = has & 16;
	h.travel_distance = s_int(r);
	h.has_timer_ticks60 = has & 32;
	h.timer_ticks60 = s_int(r);
	h.has_reflect_angle = has & 64;
	h.reflect_angle = s_any(r);
	h.has_soundnum = has & 128;
	h.soundnum = s_int(r);
	h.has_activation_time_ticks60 = has & 256;
	h.activation_time_ticks60 = s_int(r);
	if (has & 512) {
		weapon_graph_projectile_runtime_t &p = s_Projs.emplace_back();
		p = {};
		const u32 pb = r.u32();
		p.valid = 1;
		p.has_projectile_modelnum = pb & 1;
		p.projectile_modelnum = s_int(r);
		p.has_scale = pb & 2;
		p.scale = s_any(r);
		p.has_speed = pb & 4;
		p.speed = s_any(r);
		p.has_travel_distance = pb & 8;
		p.travel_distance = s_int(r);
		p.has_timer60 = pb & 16;
		p.timer60 = s_int(r);
		p.has_timer = pb & 32;
		p.timer_ticks60 = s_int(r);
		p.has_activation_time60 = pb & 64;
		p.activation_time60 = s_int(r);
		p.has_reflect_angle = pb & 128;
		p.reflect_angle = s_any(r);
		p.powered = pb & 256;
		p.calculate_trajectory = pb & 512;
		p.has_trajectory_correction = pb & 1024;
		p.trajectory_max_angle = s_any(r);
		p.has_homing = pb & 2048;
		p.has_fly_by_wire = pb & 4096;
		p.has_transition_to_entity = pb & 8192;
		// The projectile record is found by the address of its held record, not by weapon number,
		// so h has to stay where it is while the set is in use.
		set.projectiles[&h] = &p;
	}
	if (has & 1024) {
		weapon_graph_entity_runtime_t &e = s_Ents.emplace_back();
		e = {};
		const u32 eb = r.u8();
		// Unlike the projectile record above, which is marked valid every time, an entity record
		// can be attached and still be marked not valid.
		e.valid = eb & 1;
		e.has_projectile_modelnum = eb & 2;
		e.projectile_modelnum = s_int(r);
		e.has_timed_detonatable = eb & 4;
		e.timed_timer_ticks60 = s_int(r);
		e.has_armed_explosive = eb & 8;
		e.arm_delay_ticks60 = s_int(r);
		e.has_activation_time60 = eb & 16;
		e.activation_time60 = s_int(r);
		e.has_autogun = eb & 32;
		set.entities[&h] = &e;
	}
}

void s_weapon(weaponfix::Set &set, Reader &r)
{
	const s32 num = r.u8() % WEAPON_NUM_RUNTIME;
	// A number may be pushed twice when two weapons draw the same one; s_weaponnum then just picks
	// it more often.
	s_Nums.push_back(num);
	weapon &w = set.add(num, r.u32());
	w.muzzlez = s_any(r);
	if (r.u8() & 1) {
		set.aim(num).flags = r.u32();
	}
	// The low byte is what the branch below tests, so 1, 0x101 and 0x201 are filled in the same
	// way.
	static const s32 kinds[] = {1, 0x101, 0x201, 2, 3, 4, 5};
	for (s32 i = 0; i < 2; i++) {
		const uint8_t has = r.u8();
		if (has & 1) {
			const uint8_t k = r.u8();
			// The 224 values below 0xe0 spread evenly over the seven kinds, 32 each; the other 32
			// take a raw 32-bit type, which may match no kind.
			const s32 type = k < 0xe0 ? kinds[k % 7] : (s32)r.u32();
			weaponfunc_any_t &f = set.func(num, i, type, r.u32());
			f.base.ammoindex = (s8)r.u8();
			// Only the low byte counts, so a raw type such as 0x00345602 is filled as a throw as
			// well.
			if ((type & 0xff) == 2) {
				f.throw_.projectilemodelnum = s_int(r);
				f.throw_.activatetime60 = (s16)r.u16();
			} else {
				// Every other kind gets the shot and the projectile values, whether or not that
				// kind fires projectiles.
				f.shoot.spread = s_any(r);
				f.shoot.slidemax = s_any(r);
				f.shootprojectile.projectilemodelnum = s_int(r);
				f.shootprojectile.scale = s_any(r);
				f.shootprojectile.speed = s_int(r);
				f.shootprojectile.unk50 = s_any(r);
				f.shootprojectile.traveldist = s_int(r);
				f.shootprojectile.timer60 = s_int(r);
				f.shootprojectile.reflectangle = s_any(r);
				f.shootprojectile.soundnum = (s16)r.u16();
			}
			if (has & 8) {
				noisesettings &n = set.noiseStore.emplace_back();
				// The values in a braced list are evaluated from left to right, so the input order
				// is fixed. The function keeps the address of n, so noiseStore must not move its
				// elements when it grows.
				n = {s_any(r), s_any(r), s_any(r), s_any(r), s_any(r)};
				f.base.noisesettings = &n;
			}
		}
		if (has & 2) {
			inventory_ammo &a = set.ammo(num, i, r.u8(), (s16)r.u16(), r.u8(), i);
			a.casingeject = r.u32();
		}
		if (has & 4) {
			s_graph(set, r, num, i);
		}
	}
}

u8 s_weaponnum(Reader &r)
{
	const uint8_t b = r.u8();
	// The high bit chooses a raw number; otherwise the byte indexes the weapons made. With three
	// weapons, 0x07 gives index 7 % 3 = 1. The test for an empty list keeps the remainder from
	// dividing by zero.
	if (!(b & 0x80) && !s_Nums.empty()) {
		return (u8)s_Nums[b % s_Nums.size()];
	}
	return r.u8(); // past the runtime table too
}

gset s_gset(Reader &r)
{
	gset gs = {};
	gs.weaponnum = s_weaponnum(r);
	gs.unk063a = r.u8();
	const uint8_t f = r.u8();
	gs.weaponfunc = f < 0xf0 ? f & 1 : f & 3; // now and then past the two functions
	return gs;
}

// [SECTION] texture table

std::vector<texture> s_Textures;

void s_textures(Reader &r)
{
	// The size runs from 0 to 3699, so the table can end on either side of 3502. Together with the
	// 16 pattern bytes, 18 bytes of input describe the whole table.
	const s32 n = r.u16() % 3700;
	uint8_t pattern[16];
	for (uint8_t &b : pattern) {
		b = r.u8();
	}
	// Exactly n entries: a read past the table is a read past the allocation.
	s_Textures.assign((size_t)n, texture{});
	// The vector keeps its capacity from one input to the next, and a smaller table would sit
	// inside the older, larger block, where a read past entry n goes unnoticed.
	s_Textures.shrink_to_fit();
	for (s32 t = 0; t < n; t++) {
		s_Textures[(size_t)t].soundsurfacetype = pattern[t % 16] & 15;
	}
	// An empty vector's data() need not be null, so the empty table is made null explicitly. The
	// pointer is only good until s_Textures changes again.
	g_Textures = n ? s_Textures.data() : nullptr;
	g_TexNumTextures = n;
}

s32 s_texture(Reader &r)
{
	// Most cases aim at an edge: the last entry, one past it, and the numbers around the hit
	// table's end. With an empty table, case 3 gives -1 and case 4 gives 0. Case 2 can also give
	// 0.
	switch (r.u8() % 10) {
	case 0: return (s32)r.u32();
	case 1: return -1;
	case 2: return -(s32)r.u8();
	case 3: return g_TexNumTextures - 1;
	case 4: return g_TexNumTextures;
	case 5: return 3502;
	case 6: return 3503;
	case 7: return 10000;
	default: return (s32)(r.u16() % 3700);
	}
}

// [SECTION] gun model

/* A gun model definition: parts of chosen numbers, each a node whose matrix index may lie outside the matrices. */
struct GunModel {
	// The parts point into nodes, the nodes into rodata, and def into nodes and parts. All of
	// these must have their final size before the first pointer is taken, and a copy of the struct
	// would still point into the original.
	std::vector<modelnode> nodes;
	std::vector<modelrodata> rodata;
	std::vector<u8> parts;
	std::vector<Mtxf> mats;
	modeldef def = {};

	// Rebuilds the model in place, at the start of a run and again in step 30. Node, part and
	// matrix pointers taken from the previous build must not be used afterwards, and that includes
	// the mats pointer s_step takes before its switch.
	void build(Reader &r)
	{
		static const s16 partnums[] = {10, 11, 12, 13, 14, 15, 30, 31, 32, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50,
			51, 52, 53, 55, 60, 70, 71, 80, 81, 82, 90, 91, 92};
		const s32 nummtx = r.u8() % 9;
		const size_t n = r.u8() % 12;
		std::vector<s16> nums;
		for (size_t i = 0; i < n; i++) {
			const uint8_t b = r.u8();
			const s16 num = b < 0xf0 ? partnums[b % (sizeof(partnums) / sizeof(partnums[0]))] : (s16)r.u16();
			// Repeated numbers are dropped, so the model may end up with fewer than n parts. After
			// the sort the numbers rise strictly.
			if (std::find(nums.begin(), nums.end(), num) == nums.end()) {
				nums.push_back(num);
			}
		}
		std::sort(nums.begin(), nums.end());
		nodes.assign(nums.size(), modelnode{});
		rodata.assign(nums.size(), modelrodata{});
		// One block holds all the node pointers, followed by all the part numbers in the same
		// order. With three parts and 8-byte pointers, the pointers fill bytes 0 to 23 and the
		// numbers bytes 24 to 29.
		parts.assign(nums.size() * (sizeof(modelnode *) + sizeof(s16)), 0);
		for (size_t i = 0; i < nums.size(); i++) {
			const uint8_t t = r.u8();
			// Three quarters of the bytes give a position node and an eighth a toggle; the rest,
			// 0xe0 to 0xff, are used as the type themselves.
			nodes[i].type = t < 0xc0 ? MODELNODETYPE_POSITION : t < 0xe0 ? MODELNODETYPE_TOGGLE : t;
			rodata[i] = {};
			rodata[i].position.pos = s_coord(r, 100.0f);
			for (s16 &m : rodata[i].position.mtxindexes) {
				// Gives -1 to nummtx + 1. With four matrices the remainder is 0 to 6 and the index
				// -1 to 5, of which only 0 to 3 name a matrix.
				m = (s16)((s32)(r.u8() % (nummtx + 3)) - 1);
			}
			// One time in eight the node has no data at all.
			nodes[i].rodata = (r.u8() & 7) ? &rodata[i] : nullptr;
			modelnode *ptr = &nodes[i];
			memcpy(&parts[i * sizeof(ptr)], &ptr, sizeof(ptr));
			memcpy(&parts[nums.size() * sizeof(ptr) + i * sizeof(s16)], &nums[i], sizeof(s16));
		}
		def = {};
		// The root is simply the node with the lowest part number. Apart from type and data the
		// nodes stay zeroed, so none is linked to another.
		def.rootnode = nodes.empty() ? nullptr : &nodes[0];
		def.parts = nums.empty() ? nullptr : (modelnode **)parts.data();
		def.numparts = (s16)nums.size();
		def.nummatrices = (s16)nummtx;
		// At least one matrix exists even when nummatrices is 0, so that data() is never null.
		// Trimming the vector puts an index past the end outside the allocation.
		mats.assign(nummtx > 0 ? (size_t)nummtx : 1, Mtxf{});
		mats.shrink_to_fit();
		for (Mtxf &m : mats) {
			s_mtx(r, &m);
		}
	}
};

GunModel s_Gun;

// [SECTION] player and hands

prop s_Me;
chrdata s_MyChr;

void s_hand(Reader &r, hand &h)
{
	// Only the weapon and the hand's placement change here. The rocket and audiohandle fields are
	// left alone, so what earlier steps stored there meets a moved hand or another weapon.
	h.gset = s_gset(r);
	h.muzzlepos = s_coord(r, 10000.0f);
	s_mtx(r, &h.muzzlemat);
	s_mtx(r, &h.posmtx);
	s_mtx(r, &h.prevmtx);
	s_mtx(r, &h.cammtx);
	h.hitpos = s_coord(r, 10000.0f);
	h.aimpos = s_coord(r, 100.0f);
	h.muzzlez = s_fin(r, 100.0f);
}

/* The hand's timers, counters and switches, as the weapon tick leaves them. */
void s_handState(Reader &r, hand &h)
{
	// One word holds all the switches and small fields, at fixed bit positions. For example,
	// 0x6040 sets unk0cc8_04 to 1 (bits 6 to 8) and state to 3 (bits 13 to 15) and leaves the
	// others at zero.
	const u32 bits = r.u32();
	h.firing = bits & 1;
	h.flashon = (bits >> 1) & 1;
	h.visible = (bits >> 2) & 1;
	h.useposrot = (bits >> 3) & 1;
	h.createsmoke = (bits >> 4) & 1;
	h.forcecreatesmoke = (bits >> 5) & 1;
	h.unk0cc8_04 = (bits >> 6) & 7;
	h.ejectstate = (bits >> 9) & 3;
	h.ejecttype = (bits >> 11) & 3;
	h.state = (s32)((bits >> 13) & 7);
	h.animmode = (s32)((bits >> 16) & 3);
	h.slideinc = (bits >> 18) & 1;
	h.burstbullets = (s32)r.u8();
	h.shotstotake = (s32)(r.u8() % 8);
	h.loadedammo[0] = (s32)(r.u8() % 12);
	h.loadedammo[1] = (s32)(r.u8() % 12);
	h.primetimer60 = (s16)(r.u16() % 600);
	h.matmot1 = s_fin(r, 6.0f);
	h.matmot2 = s_fin(r, 1.0f);
	h.matmot3 = s_fin(r, 1.0f);
	h.gangstarot = (f32)(r.u8() % 101) / 100.0f;
	h.ispare1 = (s32)(r.u8());
	h.gunsmokepoint = (f32)(r.u8()) / 100.0f;
	h.loadslide = (f32)(r.u8() % 101) / 100.0f;
	h.slidetrans = s_fin(r, 20.0f);
	h.noiseradius = s_fin(r, 1000.0f);
	h.unk0d18 = s_fin(r, 1000.0f);
}

void s_frame(Reader &r)
{
	const uint8_t b = r.u8();
	// Runs from -2 to 17, so empty and negative frames occur. The integer division drops the
	// remainder: b = 19 gives 17, then 4 whole ticks and 4.25 as a float, while b = 0 gives -2, 0
	// and -0.5.
	g_Vars.lvupdate240 = (s32)(b % 20) - 2;
	g_Vars.lvupdate60 = g_Vars.lvupdate240 / 4;
	g_Vars.lvupdate60f = (f32)g_Vars.lvupdate240 / 4.0f;
	// One time in four this value is drawn apart from the others, so code that mixes the two
	// clocks sees them disagree.
	g_Vars.lvupdate60freal = (r.u8() & 3) ? g_Vars.lvupdate60f : s_fin(r, 8.0f);
	g_Vars.lvframenum++;
}

void s_player(Reader &r, player *p)
{
	// The prop and the character are statics that point at each other, so both are cleared and
	// linked anew for each input.
	s_Me = {};
	s_MyChr = {};
	s_Me.type = PROPTYPE_PLAYER;
	s_Me.chr = &s_MyChr;
	s_MyChr.prop = &s_Me;
	s_Me.pos = s_coord(r, 10000.0f);
	s_Me.rooms[0] = 1;
	s_Me.rooms[1] = -1;
	const u32 bits = r.u32();
	// A player without a prop is a possible state, and the tracked prop below can point at s_Me
	// even then.
	p->prop = (bits & 1) ? nullptr : &s_Me;
	p->varekprevpos = s_coord(r, 10000.0f);
	p->varekextrapos = s_coord(r, 100.0f);
	p->hands[1].inuse = (bits >> 1) & 1;
	p->gunctrl.gangsta = (bits >> 2) & 1;
	p->devicesactive = r.u32();
	p->devicesinhibit = r.u32();
	p->isdead = (bits >> 3) & 1;
	p->trackedprops[0].prop = (bits & 16) ? &s_Me : nullptr;
	p->gunzoomfovs[0] = s_fin(r, 120.0f);
	p->crosspos[0] = s_fin(r, 400.0f);
	p->crosspos[1] = s_fin(r, 400.0f);
	p->c_scalex = s_fin(r, 4.0f);
	p->c_scaley = s_fin(r, 4.0f);
	p->vv_ground = s_fin(r, 10000.0f);
	p->cam_room = (s16)(r.u8());
	g_Vars.normmplayerisrunning = (bits >> 5) & 1;
	static const s32 modes[] = {NETMODE_NONE, NETMODE_SERVER, NETMODE_CLIENT};
	// Two bits give 0 to 3, and the remainder maps both 0 and 3 to NETMODE_NONE.
	g_NetMode = modes[((bits >> 6) & 3) % 3];
	g_World.withModel = !((bits >> 8) & 1);
	g_World.losClear = (bits >> 9) & 1;
	g_World.hasAim = (bits >> 10) & 1;
	g_World.aim = s_coord(r, 10000.0f);
	// Half the inputs get a field of view of exactly zero, a value the scaled number would rarely
	// hit.
	viSetFovY((bits >> 11) & 1 ? 0.0f : s_fin(r, 120.0f));
	for (s32 i = 0; i < 2; i++) {
		s_hand(r, p->hands[i]);
		s_handState(r, p->hands[i]);
	}
}

// [SECTION] checks

/* What every step must leave: each object made and each laser sight at a finite position. */
void s_check(s32 op)
{
	for (const Made *m : g_World.made) {
		bool ok = true;
		if (m->obj.base.prop) {
			ok = s_finite(m->pr.pos);
		}
		// Tested apart from the prop, so the projectile values of an object without a prop are
		// checked too.
		if (m->obj.base.hidden & OBJHFLAG_PROJECTILE) {
			ok = ok && s_finite(m->proj.nextsteppos) && s_finite(m->proj.speed);
		}
		if (!ok) {
			// The number printed is the case in s_step that ran last, not how many steps have run.
			fprintf(stderr, "gunfire fuzz: step %d left object of weapon %d at a non-finite position\n", op,
				m->gs.weaponnum);
			abort();
		}
	}
	for (const lasersight &l : g_LaserSights) {
		// Entries with a negative id are passed over, whatever their positions hold.
		if (l.id >= 0 && (!s_finite(l.beamnear) || !s_finite(l.beamfar))) {
			fprintf(stderr, "gunfire fuzz: step %d left laser sight %d at a non-finite position\n", op, l.id);
			abort();
		}
	}
}

/* The models made this step get a definition with a root node, as loaded models have, unless the input says not. */
void s_fitModels(Reader &r, size_t from)
{
	static modelnode s_root = {};
	s_root.type = MODELNODETYPE_POSITION;
	// Starts at the number of objects there were before the step, so older objects keep the
	// definition they were given. All share one static root node; one byte in eight leaves the
	// root null, and the high four bits give 0 to 15 matrices.
	for (size_t i = from; i < g_World.made.size(); i++) {
		Made *m = g_World.made[i];
		const uint8_t b = r.u8();
		m->def.rootnode = (b & 7) ? &s_root : nullptr;
		m->def.nummatrices = (s16)(b >> 4);
	}
}

// [SECTION] steps

weaponfunc *s_func(Reader &r, hand &h)
{
	if (r.u8() & 1) {
		return gsetGetWeaponFunction(&h.gset);
	}
	// The function then comes from a weapon chosen apart from the hand, so the two need not match.
	gset gs = s_gset(r);
	return weaponGetFunction(&gs, gs.weaponfunc);
}

/* Runs the joint hook over every matrix, as the model's matrix pass does while it is installed. */
void s_runHook(void)
{
	if (g_ModelJointPositionedFunc) {
		// Since s_Gun.mats never has fewer than one entry after a build, an installed hook runs at
		// least once, even for a model that claims no matrices.
		for (s32 i = 0; i < (s32)s_Gun.mats.size(); i++) {
			g_ModelJointPositionedFunc(i, &s_Gun.mats[(size_t)i]);
		}
	}
	g_ModelJointPositionedFunc = nullptr;
}

void s_step(Reader &r, player *p, s32 op)
{
	const s32 handnum = r.u8() & 1;
	hand &h = p->hands[handnum];
	modeldef *def = (r.u8() & 7) ? &s_Gun.def : nullptr;
	// Definition and matrices are null together, so no step gets one without the other.
	Mtxf *mats = def ? s_Gun.mats.data() : nullptr;
	switch (op) {
	case 0: {
		gset gs = s_gset(r);
		// Hand numbers 2 and 3 are also passed, past the two hands the other steps use.
		bgunCreateThrownProjectile((s32)(r.u8() % 4), &gs);
		break;
	}
	case 1:
		if (r.u8() & 1) {
			h.gset = s_gset(r);
		}
		bgunCreateFiredProjectile(handnum);
		break;
	case 2: bgunCreateHeldRocket(handnum, s_func(r, h)); break;
	case 3: bgunUpdateHeldRocket(handnum); break;
	case 4: bgunFreeHeldRocket(handnum); break;
	case 5: {
		coord origin, dir;
		bgunCalculatePlayerShotSpread(&origin, &dir, handnum, r.u8() & 1);
		break;
	}
	case 6: {
		coord dir = s_coord(r, 1.0f);
		// A zero vector has no direction to spread around, so it is replaced by one along -z.
		if (!(dir.x || dir.y || dir.z)) {
			dir.z = -1.0f;
		}
		const uint8_t b = r.u8();
		bgunCalculateBotShotSpread(&dir, s_weaponnum(r), b & 3, (b >> 2) & 1, (b >> 3) & 1, (b >> 4) & 1);
		break;
	}
	case 7: {
		gset gs = s_gset(r);
		static chrdata s_chr;
		static prop s_target;
		// These are statics, so an address that the call keeps still points at live storage in
		// later steps.
		s_target = {};
		s_chr = {};
		static const u8 types[] = {PROPTYPE_CHR, PROPTYPE_PLAYER, PROPTYPE_OBJ, PROPTYPE_WEAPON, PROPTYPE_DOOR};
		const uint8_t b = r.u8();
		// Type and chr pointer are chosen apart, so any of the five types can come with a null
		// pointer.
		s_target.type = types[b % 5];
		s_target.chr = (b & 8) ? nullptr : &s_chr;
		s_target.pos = s_coord(r, 10000.0f);
		s_target.rooms[0] = 1;
		s_target.rooms[1] = -1;
		gunfirefix::g_Shield = (b & 16) ? s_fin(r, 8.0f) : 0.0f;
		bgunPlayPropHitSound(&gs, (b & 32) ? nullptr : &s_target, s_texture(r));
		break;
	}
	case 8: {
		gset gs = s_gset(r);
		coord pos = s_coord(r, 10000.0f);
		RoomNum rooms[2] = {(RoomNum)r.u8(), -1};
		bgunPlayBgHitSound(&gs, &pos, s_texture(r), rooms);
		break;
	}
	case 9: {
		coord pos = s_coord(r, 10000.0f);
		RoomNum rooms[2] = {(RoomNum)r.u8(), -1};
		bgunPlayGlassHitSound(&pos, rooms, s_texture(r));
		break;
	}
	case 10: {
		// Sounds that ended free their handles.
		const uint8_t mask = r.u8();
		for (s32 i = 0; i < 8; i++) {
			if (mask & (1 << i)) {
				g_BgunAudioHandles[i] = nullptr;
			}
		}
		// Bit 0 does double duty: it clears the first shared handle and the hand's own.
		if (mask & 1) {
			h.audiohandle = nullptr;
		}
		break;
	}
	case 11: bgunDecreaseNoiseRadius(); break;
	case 12:
		// Starting is optional, so the update also runs on a hand whose slide state came from
		// elsewhere.
		if (r.u8() & 1) {
			bgunStartSlide(handnum);
		}
		bgunUpdateSlide(handnum);
		break;
	case 13: {
		coord pos = s_coord(r, 100.0f), rot = {};
		Mtxf m;
		s_mtx(r, &m);
		bgunUpdateGangsta(&h, handnum, &pos, s_func(r, h), (r.u8() & 1) ? &rot : nullptr, &m);
		break;
	}
	case 14:
		bgunUpdateLasersight(&h, def, handnum, mats);
		if (r.u8() & 1) {
			bgunCullLasersightsBeforeRender();
		}
		break;
	case 15:
		bgunUpdateReaper(&h, def);
		// No model is drawn here, so a joint hook that the update installed has to be run by hand.
		s_runHook();
		break;
	case 16: bgunUpdateSniperRifle(def, mats); break;
	case 17: bgunUpdateDevastator(&h, mats, def); break;
	case 18: {
		s32 toggle = 0;
		bgunUpdateShotgun(&h, mats, (r.u8() & 1) ? &toggle : nullptr, def);
		break;
	}
	case 19: bgunUpdateLaser(&h); break;
	case 20: bgunUpdateMagnum(&h, handnum, def, mats); break;
	case 21: bgunUpdateRocketLauncher(&h, handnum, s_func(r, h)); break;
	case 22:
		// The first call is made only with a definition, while bgunTickEject also gets a null one.
		if (def) {
			bgun0f0a45d0(&h, def, r.u8() & 1);
			s_runHook();
		}
		bgunTickEject(&h, def);
		break;
	case 23: {
		s32 t[3] = {};
		s32 *toggles[3] = {&t[0], (r.u8() & 1) ? nullptr : &t[1], &t[2]};
		const s32 numtoggles = r.u8() % 4;
		Mtxf rot, scratch;
		s_mtx(r, &rot);
		const uint8_t b = r.u8();
		// Gives -2 to 9. The model has at most eight matrices, so both ends lie outside them.
		const s32 mtxindex = (s32)(r.u8() % 12) - 2;
		gset gs = s_gset(r);
		bgun0f0a4e44(&h, weaponFindById(gs.weaponnum), def, s_func(r, h), numtoggles, mats, gs.weaponnum,
			(b & 1) ? nullptr : toggles, mtxindex, (b & 2) ? nullptr : &rot, (b & 4) ? nullptr : &scratch);
		break;
	}
	case 24: bgunCreateFx(&h, handnum, s_func(r, h), s_weaponnum(r), def, mats); break;
	case 25: bgunUpdateSmoke(&h, handnum, s_weaponnum(r), s_func(r, h)); break;
	case 26: bgunTickVeravoCharge(); break;
	case 27:
		s_handState(r, h);
		s_frame(r);
		break;
	case 28:
		s_hand(r, h);
		break;
	case 29:
		bgun0f0a27c8();
		bgunSetAdjustPos(s_fin(r, 10.0f));
		break;
	case 30: s_Gun.build(r); break;
	default: {
		// The world between steps: the aim point, the muzzle's sight, the network.
		const uint8_t b = r.u8();
		g_World.hasAim = b & 1;
		g_World.losClear = b & 2;
		g_World.withModel = !(b & 4);
		g_World.aim = s_coord(r, 10000.0f);
		static const s32 modes[] = {NETMODE_NONE, NETMODE_SERVER, NETMODE_CLIENT};
		g_NetMode = modes[(b >> 3) % 3];
		break;
	}
	}
	// A hook installed by a step that did not run it must not reach the next step, which may use
	// another hand or a rebuilt model.
	g_ModelJointPositionedFunc = nullptr;
}

// [SECTION] seeds

/* Starting points: one weapon of each kind the steps treat apart, with its function kind and a
 * projectile graph, then every step in turn; the fuzzer finds the rest. */
void s_writeSeeds(void)
{
	const struct {
		const char *name;
		uint8_t weapon, kind; // kind: an index into the decoder's function kinds
	} seeds[] = {
		{"rocket.bin", WEAPON_ROCKETLAUNCHER, 2},
		{"slayer.bin", WEAPON_SLAYER, 2},
		{"grenade.bin", WEAPON_GRENADE, 3},
		{"knife.bin", WEAPON_COMBATKNIFE, 3},
		{"crossbow.bin", WEAPON_CROSSBOW, 2},
		{"reaper.bin", WEAPON_REAPER, 1},
		{"raduvu.bin", WEAPON_RADUVU2, 0},
		{"magnum.bin", WEAPON_RO357MAGNUM, 0},
	};
	for (const auto &s : seeds) {
		// Follows the order in which the test reads: four bytes of random seed, the weapon count
		// (0 makes one), the weapon number and its flags. Then 5 makes s_any return negative
		// infinity for muzzlez, 0 skips the aim settings, and 1 | 2 | 4 asks for a function, ammo
		// and a graph record. A kind of 3 picks type 2, a throw. A change to what s_weapon reads
		// must be matched here.
		std::vector<uint8_t> b = {0, 0, 0, 0, 0, s.weapon, 0, 0x80, 0, 0, 5, 0, 1 | 2 | 4, s.kind, 0, 0x80, 0, 0, 0};
		b.resize(b.size() + 120, 0);
		b.insert(b.end(), {0, 0, 2, 0}); // a projectile record
		b.resize(b.size() + 400, 0);
		for (uint8_t op = 0; op < 32; op++) {
			b.push_back(op);
			b.resize(b.size() + 8, 0);
		}
		fuzzseeds::writeSeed(s.name, b);
	}
}

} // namespace

/* The gun memory's body removal has no body here (linked with --wrap=playerRemoveChrBody). */
extern "C" void __wrap_playerRemoveChrBody(void) {}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "gunfire", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{{data, size}};
	weaponfix::startPlayers(1);
	// The current player must be set before g_Vars.currentplayer is read below.
	setCurrentPlayerNum(0);
	weaponfix::Set set;
	weaponfix::preparePlayer(&set);
	player *p = g_Vars.currentplayer;
	gunfirefix::resetWorld();
	// Globals outlive one input, so handles, sights, beams and casings are reset here; otherwise a
	// result would depend on the inputs that ran before.
	for (sndstate *&s : g_BgunAudioHandles) {
		s = nullptr;
	}
	lasersightsReset();
	boltbeamsReset();
	casingsReset();
	// The seed comes from the input, so the same bytes replay the same random numbers.
	rngSetSeed(r.u32());
	g_Vars.lvframenum = 0;

	const s32 nweapons = 1 + r.u8() % 4;
	// The weapons come first because the hands set up in s_player choose among their numbers.
	for (s32 i = 0; i < nweapons; i++) {
		s_weapon(set, r);
	}
	s_textures(r);
	s_player(r, p);
	s_frame(r);
	s_Gun.build(r);

	for (s32 step = 0; step < MAX_STEPS && r.n; step++) {
		// Operations 0 to 30 have a case of their own; 31 takes the default, which changes the
		// world.
		const s32 op = (s32)(r.u8() % 32);
		const size_t before = g_World.made.size();
		s_step(r, p, op);
		// New models get their root before any later step can use them.
		s_fitModels(r, before);
		s_check(op);
	}

	// The player's hands outlive this run, so they drop their pointers before the world that holds
	// the objects is reset.
	for (hand &h : p->hands) {
		h.rocket = nullptr;
		h.audiohandle = nullptr;
	}
	gunfirefix::resetWorld();
	// The set is a local of this function, so the global pointer is cleared before it goes out of
	// scope. Likewise g_Textures is cleared before the vector it points into.
	weaponfix::g_Set = nullptr;
	g_Textures = nullptr;
	g_TexNumTextures = 0;
	s_Textures.clear();
	s_Projs.clear();
	s_Ents.clear();
	s_Nums.clear();
	return 0;
}
