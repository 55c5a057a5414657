// The first-person gun's place on the weapon fixture's player: the weapon
// table's offsets, the field of view, the left-hand remote mine, the hands
// moving apart, the mirrored left-hand copy and the muzzle of a gun that is
// not shown; the aim angle helper.
#include <gtest/gtest.h>

#include <math.h>

#include "assetcatalog.h"
#include "gamesettings.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/bgun_place.h"
#include "game/gfx.h"
#include "gunmem_fixture.h"
#include "weapon_player_test.h"

using namespace gunmemfix;

namespace {

constexpr s32 GUN = WEAPON_RADUVU2;

class GunPlace : public qvtest::WeaponTest {
protected:
	f32 m_Fov = 60.0f;

	void SetUp() override
	{
		WeaponTest::SetUp();
		m_Fov = g_PlayerExtCfg[0].fovy;
		weapon &w = set.gun(GUN, 1, 0x40 | 0x20);
		w.posx = 10.0f;
		w.posy = -12.0f;
		w.posz = -23.8f;
		set.gun(WEAPON_REMOTEMINE, 1, 0x40);
		for (s32 i = 0; i < 2; i++) {
			p->hands[i].gset.weaponnum = GUN;
			p->hands[i].damplook = {{{0, 0, -1}}};
			p->hands[i].dampup = {{{0, 1, 0}}};
		}
		p->gunctrl.weaponnum = GUN;
		p->hands[0].inuse = 1;
	}
	void TearDown() override
	{
		g_PlayerExtCfg[0].fovy = m_Fov;
		WeaponTest::TearDown();
	}
};

TEST_F(GunPlace, WeaponTableFieldOfViewAndRemoteMineSetThePosition)
{
	const struct {
		const char *name;
		s32 hand, weapon;
		f32 fov;
		coord want;
	} cases[] = {
		{"fov 60: the table", 0, GUN, 60, {{{10, -12, -23.8f}}}},
		{"fov 90: down 30/11, 10 nearer", 0, GUN, 90, {{{10, -12 - 30.0f / 11, -13.8f}}}},
		{"left hand: x mirrored", 1, GUN, 60, {{{-10, -12, -23.8f}}}},
		{"left remote mine ignores the table", 1, WEAPON_REMOTEMINE, 60, {{{6.5f, -16.5f, -16}}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g_PlayerExtCfg[0].fovy = c.fov;
		p->hands[c.hand].gset.weaponnum = (u8)c.weapon;
		coord pos;
		bgunPlacementPosition(c.hand, &pos);
		EXPECT_NEAR(pos.x, c.want.x, 1e-4f);
		EXPECT_NEAR(pos.y, c.want.y, 1e-4f);
		EXPECT_NEAR(pos.z, c.want.z, 1e-4f);
		p->hands[c.hand].gset.weaponnum = GUN;
	}
}

TEST_F(GunPlace, HandsMoveApartAtHalfAUnitPerSecondAndStopAtTwo)
{
	p->hands[1].inuse = 1;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60freal = 1.0f;
	for (s32 i = 0; i < 60; i++) {
		bgunTickGameplay2();
	}
	EXPECT_NEAR(p->hands[0].xshift, 0.5f, 1e-3f);
	EXPECT_NEAR(p->hands[1].xshift, -0.5f, 1e-3f);
	for (s32 i = 0; i < 600; i++) {
		bgunTickGameplay2();
	}
	EXPECT_FLOAT_EQ(p->hands[0].xshift, 2.0f);
	EXPECT_FLOAT_EQ(p->hands[1].xshift, -2.0f);
	// One hand emptied: both drift back.
	p->hands[1].gset.weaponnum = 0;
	for (s32 i = 0; i < 60; i++) {
		bgunTickGameplay2();
	}
	EXPECT_NEAR(p->hands[0].xshift, 1.5f, 1e-3f);
}

TEST_F(GunPlace, ASingleGunStaysPutThoughTheIdleHandKeepsItsWeaponNumber)
{
	// The left hand is not in use but its gun settings name the held weapon, as the equip leaves them.
	p->hands[1].inuse = 0;
	p->hands[1].gset.weaponnum = GUN;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60freal = 1.0f;
	for (s32 i = 0; i < 300; i++) {
		bgunTickGameplay2();
	}
	EXPECT_FLOAT_EQ(p->hands[0].xshift, 0.0f);
	EXPECT_FLOAT_EQ(p->hands[1].xshift, 0.0f);
}

TEST_F(GunPlace, GunNotShownKeepsItsMatrixAndMuzzleAtTheGun)
{
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60freal = 1.0f;
	bgun0f0a5550(0);
	const hand &h = p->hands[0];
	EXPECT_EQ(h.visible, 0); // nothing loaded
	EXPECT_NEAR(h.cammtx.m[3][0], 10.0f, 1e-4f);
	EXPECT_NEAR(h.cammtx.m[3][1], -12.0f, 1e-4f);
	EXPECT_NEAR(h.cammtx.m[3][2], -23.8f, 1e-4f);
	EXPECT_FLOAT_EQ(h.muzzlez, 23.8f);
	EXPECT_FLOAT_EQ(h.muzzlepos.x, h.posmtx.m[3][0]);
	EXPECT_FLOAT_EQ(h.muzzlepos.z, h.posmtx.m[3][2]);
	// The rotation rows stay orthonormal after the look-at and the aim turn.
	for (s32 r = 0; r < 3; r++) {
		const f32 len = sqrtf(h.cammtx.m[r][0] * h.cammtx.m[r][0] + h.cammtx.m[r][1] * h.cammtx.m[r][1] +
			h.cammtx.m[r][2] * h.cammtx.m[r][2]);
		EXPECT_NEAR(len, 1.0f, 1e-4f) << r;
	}
}

TEST(GunAim, AngleOfTheSecondPointSeenFromTheFirst)
{
	const struct {
		f32 x1, y1, x2, y2, want;
	} cases[] = {
		{0, -1000, 0, 0, 0},
		{1000, 0, 0, 0, 1.5707964f},
		{1, 1, 0, 0, 0.7853982f},
		{5, 5, 5, 5, 0}, // one place: no direction
	};
	for (const auto &c : cases) {
		// The game's own arcsine is a close approximation.
		EXPECT_NEAR(bgun0f0a2498(c.x1, c.y1, c.x2, c.y2), c.want, 3e-3f);
	}
}

} // namespace

namespace {

/* The fixture gun loaded into the gun memory and placed in both hands. */
TEST_F(GunPlace, ShownGunGetsItsMatricesMirroredOnTheLeftAndItsFlashesHidden)
{
	assetCatalogInit();
	registerModel("t:gun", GUN_FILE, gunModel());
	registerModel("t:hand", HAND_FILE, plainModel());
	registerModel("t:cart", 89, plainModel());
	g_HandFile = HAND_FILE;
	set.weapons[GUN]->hi_model = GUN_FILE;
	set.weapons[GUN]->flags |= 0x20000;
	bgunReset();
	p->haschrbody = 0;
	p->hands[0].gset.weaponnum = GUN;
	p->hands[1].gset.weaponnum = GUN;
	p->hands[0].inuse = p->hands[1].inuse = 1;
	bgunSetGunMemWeapon(GUN);
	for (s32 i = 0; i < 40 && bgunGetGunMemType() != GUN; i++) {
		bgunTickMasterLoad();
	}
	ASSERT_TRUE(bgunIsLoaded());
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60freal = 1.0f;
	bgunTickGameplay2();

	const hand &r = p->hands[0], &l = p->hands[1];
	ASSERT_TRUE(r.visible && l.visible);
	ASSERT_NE(r.gunmodel.matrices, nullptr);
	ASSERT_NE(l.gunmodel.matrices, nullptr);
	EXPECT_EQ(r.handmodel.matrices, r.gunmodel.matrices);
	const Mtxf &rm = r.gunmodel.matrices[0], &lm = l.gunmodel.matrices[0];
	// The root is the camera-space gun matrix scaled by 0.1; the left copy's x row is negated.
	for (s32 c = 0; c < 3; c++) {
		EXPECT_NEAR(rm.m[0][c], r.cammtx.m[0][c] * 0.1f, 1e-5f) << c;
		EXPECT_NEAR(lm.m[0][c], -l.cammtx.m[0][c] * 0.1f, 1e-5f) << c;
		EXPECT_NEAR(lm.m[1][c], l.cammtx.m[1][c] * 0.1f, 1e-5f) << c;
	}
	// Flash toggles are hidden after placement until a flash shows them.
	modelnode *flash = modelGetPart(p->gunctrl.gunmodeldef, 90);
	ASSERT_NE(flash, nullptr);
	EXPECT_EQ(*(s32 *)modelGetNodeRwData(const_cast<model *>(&r.gunmodel), flash), 0);
	clearModels();
}

} // namespace
