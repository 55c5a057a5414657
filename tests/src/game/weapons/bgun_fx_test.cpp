// Per-weapon gun effects on the weapon fixture's player: the Reaper's spin
// and whine, the Veravo's charge, the sideways pose's timing, the
// RCP-120's smoke, the Shotgun's flash, the muzzle flash toggles and the
// ejected pin. A small model definition in memory carries the parts, one
// position node per part with its own matrix index.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <map>
#include <vector>

#include "game/bgun.h"
#include "game/bgun_place.h"
#include "gunmem_fixture.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "weapon_player_test.h"

using namespace gunmemfix;

namespace {

/* A model definition whose part k has matrix index i (parts in ascending order). */
struct PartsModel {
	std::vector<modelnode> nodes;
	std::vector<modelrodata> rodata;
	std::vector<u8> parts;
	std::vector<Mtxf> mats;
	modeldef def = {};

	explicit PartsModel(std::vector<s32> partnums)
	{
		std::sort(partnums.begin(), partnums.end());
		const size_t n = partnums.size();
		nodes.resize(n);
		rodata.resize(n);
		parts.resize(n * (sizeof(modelnode *) + sizeof(s16)));
		for (size_t i = 0; i < n; i++) {
			nodes[i] = {};
			nodes[i].type = MODELNODETYPE_POSITION;
			rodata[i] = {};
			rodata[i].position.mtxindexes[0] = (s16)i;
			rodata[i].position.mtxindexes[1] = rodata[i].position.mtxindexes[2] = -1;
			nodes[i].rodata = &rodata[i];
			modelnode *ptr = &nodes[i];
			memcpy(&parts[i * sizeof(ptr)], &ptr, sizeof(ptr));
			const s16 num = (s16)partnums[i];
			memcpy(&parts[n * sizeof(ptr) + i * sizeof(s16)], &num, sizeof(num));
		}
		def.rootnode = n ? &nodes[0] : nullptr;
		def.parts = (modelnode **)parts.data();
		def.numparts = (s16)n;
		def.nummatrices = (s16)n;
		mats.resize(n ? n : 1);
		for (Mtxf &m : mats) {
			mtx4LoadIdentity(&m);
		}
	}
};

class GunFx : public qvtest::WeaponTest {
protected:
	void SetUp() override
	{
		WeaponTest::SetUp();
		g_Sounds.clear();
		g_Vars.lvupdate60f = 1.0f;
		g_Vars.lvupdate60freal = 1.0f;
		g_Vars.lvupdate240 = 4;
		rngSetSeed(99);
	}
	s32 count(u16 sound) const { return (s32)std::count(g_Sounds.begin(), g_Sounds.end(), sound); }
};

TEST_F(GunFx, ReaperLetGoAtFullSpinOverrunsBackwardsThenSettles)
{
	hand &h = p->hands[0];
	h.matmot3 = 1.0f; // spinning
	h.matmot2 = 0.0f; // trigger released
	f32 lowest = 1.0f;
	s32 whinesWhileAbove = 0, whinesBelow = 0;
	for (s32 i = 0; i < 400; i++) {
		const f32 before = h.matmot3;
		const s32 n = count(32862);
		bgunUpdateReaper(&h, nullptr);
		(before > 0.1f ? whinesWhileAbove : whinesBelow) += count(32862) - n;
		lowest = std::min(lowest, h.matmot3);
	}
	EXPECT_NEAR(lowest, -0.14f, 1e-6f);
	EXPECT_FLOAT_EQ(h.matmot3, 0.0f);
	EXPECT_GT(whinesWhileAbove, 0);
	// The whine starts only above a spin of 0.1 (the recording player hands out no handle).
	EXPECT_EQ(whinesBelow, 0);
}

TEST_F(GunFx, VeravoWithThreeCartridgesChargesJustOverTwoAndHolds)
{
	hand &h = p->hands[0];
	h.gset.weaponnum = WEAPON_VERAVO;
	h.gset.weaponfunc = 1;
	h.loadedammo[0] = 3;
	std::vector<s32> starts;
	for (s32 i = 0; i < 200; i++) {
		const s32 n = count(32869);
		bgunTickVeravoCharge();
		starts.push_back(count(32869) - n);
	}
	EXPECT_GT(h.matmot1, 2.0f);
	EXPECT_LE(h.matmot1, 2.06f);
	EXPECT_EQ(h.loadedammo[0], 1);
	EXPECT_EQ(starts.back(), 0); // holding: no hum
	EXPECT_EQ(starts[10], 1);    // charging above 0.1
	// Primary function: the charge drains.
	h.gset.weaponfunc = 0;
	const f32 charged = h.matmot1;
	bgunTickVeravoCharge();
	EXPECT_NEAR(h.matmot1, charged - 0.005f, 1e-6f);
}

TEST_F(GunFx, SidewaysPoseTiltsBackAtOnceWhenPartialElseAfterHalfASecond)
{
	set.add(WEAPON_RADUVU2);
	weaponfunc &shoot = set.func(WEAPON_RADUVU2, 0, 1).base;
	hand &h = p->hands[0];
	h.state = 0;
	const struct {
		const char *name;
		s32 wantedframes;
		s32 framesbeforefall;
	} cases[] = {
		{"partial tilt", 20, 0},
		{"full tilt", 60, 30},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		h.gangstarot = 0.0f;
		h.ispare1 = 0;
		p->gunctrl.gangsta = 1;
		for (s32 i = 0; i < c.wantedframes; i++) {
			coord pos = {}, rot = {};
			Mtxf m;
			mtx4LoadIdentity(&m);
			bgunUpdateGangsta(&h, 0, &pos, &shoot, &rot, &m);
		}
		const f32 held = h.gangstarot;
		EXPECT_GT(held, 0.0f);
		p->gunctrl.gangsta = 0;
		s32 frames = 0;
		for (; frames < 100 && h.gangstarot == held; frames++) {
			coord pos = {}, rot = {};
			Mtxf m;
			mtx4LoadIdentity(&m);
			bgunUpdateGangsta(&h, 0, &pos, &shoot, &rot, &m);
		}
		EXPECT_EQ(frames - 1, c.framesbeforefall);
	}
	// Fully tilted: the right hand's gun turns 66.6 degrees and moves left and up.
	h.gangstarot = 1.0f;
	p->gunctrl.gangsta = 1;
	coord pos = {}, rot = {};
	Mtxf m;
	mtx4LoadIdentity(&m);
	bgunUpdateGangsta(&h, 0, &pos, &shoot, &rot, &m);
	EXPECT_NEAR(rot.z, -66.6f * 3.1415927f / 180.0f, 1e-4f);
	EXPECT_FLOAT_EQ(pos.x, -2.0f);
	EXPECT_FLOAT_EQ(pos.y, 4.0f);
}

TEST_F(GunFx, Rcp120SmokesDuringFireOnlyPastTwentyFiveBullets)
{
	set.add(WEAPON_RCP120);
	weaponfunc &shoot = set.func(WEAPON_RCP120, 0, 1).base;
	hand &h = p->hands[0];
	h.firing = 1;
	h.state = HANDSTATE_ATTACK;
	for (s32 bullets : {10, 25, 26}) {
		SCOPED_TRACE(bullets);
		h.createsmoke = 0;
		h.burstbullets = bullets;
		h.gunsmokepoint = 0.5f;
		bgunUpdateSmoke(&h, 0, WEAPON_RCP120, &shoot);
		EXPECT_EQ(h.forcecreatesmoke, 1);
		// A smoke attempt empties the barrel's heat.
		if (bullets > 25) {
			EXPECT_FLOAT_EQ(h.gunsmokepoint, 0.0f);
		} else {
			EXPECT_EQ(h.createsmoke, 0);
			EXPECT_NEAR(h.gunsmokepoint, 0.7f - 1.0f / 120.0f, 1e-5f);
		}
	}
}

TEST_F(GunFx, ShotgunFlashScalesWithoutAToggle)
{
	PartsModel model({80});
	hand &h = p->hands[0];
	h.flashon = 1;
	bgunUpdateShotgun(&h, model.mats.data(), nullptr, &model.def);
	const f32 fade = 1.0f - 5.0f / 6.0f;
	EXPECT_NEAR(model.mats[0].m[0][0], fade * 3 + 1, 1e-5f);
	EXPECT_NEAR(model.mats[0].m[1][1], fade * 3 + 1, 1e-5f);
	EXPECT_NEAR(model.mats[0].m[2][2], fade * 8 + 0.5f, 1e-5f);
	// With a toggle it is shown while the flash lasts.
	s32 toggle = 0;
	h.flashon = 0;
	bgunUpdateShotgun(&h, model.mats.data(), &toggle, &model.def);
	EXPECT_EQ(toggle, 1);
}

TEST_F(GunFx, SniperScopeTubesTelescopeAsTheZoomNarrows)
{
	p->gunctrl.weaponnum = WEAPON_SNIPERRIFLE;
	p->hands[0].gset.weaponnum = WEAPON_SNIPERRIFLE;
	p->hands[0].inuse = 1;
	const struct {
		f32 fov;
		f32 offsets[4];
	} cases[] = {
		{60.0f, {0, 0, 0, 0}},
		{31.0f, {200, 100, 0, 0}},
		{2.0f, {400, 300, 200, 100}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fov);
		p->gunzoomfovs[0] = c.fov;
		PartsModel model({42, 43, 44, 45});
		bgunUpdateSniperRifle(&model.def, model.mats.data());
		for (s32 i = 0; i < 4; i++) {
			EXPECT_NEAR(model.mats[i].m[3][2], c.offsets[i], 1e-3f) << i;
		}
	}
}

TEST_F(GunFx, MuzzleFlashShowsTheBurstsTogglesWrapping)
{
	PartsModel model({50});
	hand &h = p->hands[0];
	s32 t[3] = {};
	s32 *toggles[3] = {&t[0], &t[1], &t[2]};
	h.burstbullets = 5; // index 2
	h.shotstotake = 2;
	Mtxf rot, scratch;
	mtx4LoadIdentity(&rot);
	bgun0f0a4e44(&h, nullptr, &model.def, nullptr, 3, model.mats.data(), WEAPON_CYCLONE, toggles, 0, &rot, &scratch);
	EXPECT_EQ(t[0], 1);
	EXPECT_EQ(t[1], 0);
	EXPECT_EQ(t[2], 1);
	// The flash grows by up to a quarter.
	const f32 len = sqrtf(model.mats[0].m[0][0] * model.mats[0].m[0][0] + model.mats[0].m[0][1] * model.mats[0].m[0][1]);
	EXPECT_GE(len, 1.0f);
	EXPECT_LT(len, 1.25f);
}

TEST_F(GunFx, EjectedPinFliesUntilTwoHundredBelowItsStart)
{
	hand &h = p->hands[0];
	h.ejectstate = 1;
	h.ejecttype = 1;
	h.unk0d18 = 30.0f;
	bgunTickEject(&h, nullptr);
	EXPECT_EQ(h.ejectstate, 2);
	EXPECT_FLOAT_EQ(h.unk0d10, -170.0f);
	EXPECT_GT(h.unk0d20.y, 2.5f);
	EXPECT_LT(h.unk0d20.z, -1.0f);
	s32 frames = 0;
	while (h.ejectstate == 2 && frames < 1000) {
		bgunTickEject(&h, nullptr);
		frames++;
	}
	EXPECT_EQ(h.ejectstate, 3);
	EXPECT_LT(h.unk0d18, -170.0f);
	// Up at 2.5..2.8 per 60th, down by 0.28 per 60th squared: about 45 frames.
	EXPECT_GT(frames, 40);
	EXPECT_LT(frames, 60);
}

} // namespace
