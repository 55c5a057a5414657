// The gun render's colours (shade, night vision and IR tints, the fist under
// the lens, the cloak) and its display list: nothing under x-ray vision, no
// hand drawn that is not shown, and both shown guns drawn after placement.
#include <gtest/gtest.h>

#include <vector>

#include "assetcatalog.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/bgun_place.h"
#include "game/bgun_render.h"
#include "game/chr.h"
#include "game/prop.h"
#include "game/setup.h"
#include "gunmem_fixture.h"
#include "weapon_player_test.h"

using namespace gunmemfix;

namespace {

s32 g_CloakAlpha = 255;

} // namespace

/* The cloak's opacity is the test's own. */
extern "C" s32 chrGetCloakAlpha(struct chrdata *chr)
{
	(void)chr;
	return g_CloakAlpha;
}

namespace {

constexpr s32 GUN = WEAPON_RADUVU2;

class GunRender : public qvtest::WeaponTest {
protected:
	prop m_Prop = {};
	prop *m_PrevProp = nullptr;
	static inline chrdata s_Chr;

	void SetUp() override
	{
		WeaponTest::SetUp();
		m_PrevProp = p->prop;
		m_Prop.chr = &s_Chr;
		p->prop = &m_Prop;
		g_CloakAlpha = 255;
		const u8 shade[4] = {10, 20, 30, 255};
		memcpy(p->gunshadecol, shade, 4);
		p->devicesactive = p->devicesinhibit = 0;
	}
	void TearDown() override
	{
		p->prop = m_PrevProp;
		p->devicesactive = 0;
		g_CloakAlpha = 255;
		WeaponTest::TearDown();
	}
	/* Commands of the list with the first word's top byte `op`. */
	static s32 count(const std::vector<Gfx> &gdl, const Gfx *end, u32 w0)
	{
		s32 n = 0;
		for (const Gfx *g = gdl.data(); g < end; g++) {
			n += (u32)g->words.w0 == w0;
		}
		return n;
	}
};

TEST_F(GunRender, ColoursFollowShadeVisionDevicesAndCloak)
{
	const struct {
		const char *name;
		u32 devices;
		s32 weapon, alpha;
		u32 gun, handcol, env;
		s32 mode;
	} cases[] = {
		{"plain shade", 0, GUN, 255, 0x0a141eff, 0x0a141eff, 0x0a141eff, 4},
		{"night vision: grey of the brightest channel, hand in the lens colour", 0x01, GUN, 255, 0x1e1e1eff,
			0xffffffff, 0x1e1e1eff, 4},
		{"night vision fist takes the lens colour", 0x01, WEAPON_UNARMED, 255, 0xffffffff, 0xffffffff, 0xffffffff, 4},
		{"IR scanner hand", 0x08, GUN, 255, 0x1e1e1eff, 0xff000080, 0x1e1e1eff, 4},
		{"full cloak", 0, GUN, 0, 0x0a141eff, 65, 0, 5},
		{"almost visible", 0, GUN, 254, 0x0a141eff, 254, 254, 5},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		p->devicesactive = c.devices;
		p->hands[0].gset.weaponnum = (u8)c.weapon;
		g_CloakAlpha = c.alpha;
		bgunrendercolours col;
		bgunRenderColours(0, &col);
		EXPECT_EQ(col.gun, c.gun);
		EXPECT_EQ(col.hand, c.handcol);
		EXPECT_EQ(col.envcolour, c.env);
		EXPECT_EQ(col.mode, c.mode);
	}
}

TEST_F(GunRender, DrawsShownGunsOnlyAndNothingUnderXray)
{
	std::vector<Gfx> buf(1 << 14);
	Gfx *gdl = buf.data();
	p->visionmode = 1;
	bgunRender(&gdl);
	EXPECT_EQ(gdl, buf.data());
	p->visionmode = 0;

	// Nothing shown: the guns' own set-up and the casings, no hand.
	bgunRender(&gdl);
	EXPECT_GT(gdl, buf.data());
	const s32 setupnorm = count(buf, gdl, 0xBC00000E), setupcull = count(buf, gdl, 0xB6000000);
	const ptrdiff_t setuplen = gdl - buf.data();

	assetCatalogInit();
	registerModel("t:gun", GUN_FILE, gunModel());
	registerModel("t:hand", HAND_FILE, plainModel());
	registerModel("t:cart", 89, plainModel());
	g_HandFile = HAND_FILE;
	weapon &w = set.gun(GUN, 1, 0x20000 | 0x40 | 0x20);
	w.hi_model = GUN_FILE;
	bgunReset();
	p->haschrbody = 0;
	p->prop = &m_Prop;
	for (hand &h : p->hands) {
		h.gset.weaponnum = GUN;
		h.inuse = 1;
		h.damplook = {{{0, 0, -1}}};
		h.dampup = {{{0, 1, 0}}};
	}
	p->gunctrl.weaponnum = GUN;
	bgunSetGunMemWeapon(GUN);
	for (s32 i = 0; i < 40 && bgunGetGunMemType() != GUN; i++) {
		bgunTickMasterLoad();
	}
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60freal = 1.0f;
	bgunTickGameplay2();
	ASSERT_TRUE(p->hands[0].visible && p->hands[1].visible);
	gdl = buf.data();
	bgunRender(&gdl);
	// Each shown hand sets and restores the perspective normalisation and clears culling twice (flag 0x20).
	EXPECT_EQ(count(buf, gdl, 0xBC00000E) - setupnorm, 4);
	EXPECT_EQ(count(buf, gdl, 0xB6000000) - setupcull, 4);
	// Beyond those eight commands the two gun and hand models drew their lists.
	EXPECT_GT(gdl - buf.data() - setuplen, 8);

	// A held rocket made by this frame's placement has no matrices until the next: it is left for that frame.
	weaponobj rocket = {};
	model rocketmodel = {};
	rocketmodel.definition = p->hands[0].gunmodel.definition;
	rocket.base.model = &rocketmodel;
	p->hands[0].rocket = &rocket;
	gdl = buf.data();
	bgunRender(&gdl);
	EXPECT_EQ(p->hands[0].rocket, &rocket);
	p->hands[0].rocket = nullptr;
	clearModels();
}

} // namespace
