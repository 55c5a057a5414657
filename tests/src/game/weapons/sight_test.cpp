// The crosshair and sights: the health colour, the aimer's lines and where
// they meet, the sights a dead player and a four-player match get, the
// target tracking of the VOZ150 with its numbered boxes and their timing,
// and the sniper's zoom brackets. The display list is read back as the
// filled rectangles it draws, each with the colour set before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/chr.h"
#include "game/weapontypes.h"
#include "game/gamefile_svc.h"
#include "game/gfx.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/sight.h"
#include "game/text.h"
#include "gamesettings.h"
#include "hud_fixture.h"
#include "lib/vars.h"
#include "lib/vi.h"

namespace {

std::vector<std::string> s_Texts;
std::vector<s32> s_Sounds;
/* The gun's aim settings (its tracking mode) while set; the weapon table's otherwise. */
struct invaimsettings *s_Aim;

} // namespace

extern "C" {

Gfx *__real_textRender(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 textcolour, u32 edgecolour, s32 width, s32 height, s32 yoffset, s32 lineheight);

Gfx *__wrap_textRender(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 textcolour, u32 edgecolour, s32 width, s32 height, s32 yoffset, s32 lineheight)
{
	s_Texts.push_back(text ? text : "");
	return __real_textRender(gdl, x, y, text, chars, font, textcolour, edgecolour, width, height, yoffset,
		lineheight);
}

struct invaimsettings *__real_gsetGetAimSettings(struct gset *gset);

struct invaimsettings *__wrap_gsetGetAimSettings(struct gset *gset)
{
	return s_Aim ? s_Aim : __real_gsetGetAimSettings(gset);
}

struct sndstate *__wrap_snd00010718(struct sndstate **handle, s32 flags, s32 volume, s32 pan, s32 soundnum,
	f32 pitch, s32 fxbus, s32 fxmixarg, s32 forcefxmix)
{
	(void)handle, (void)flags, (void)volume, (void)pan, (void)pitch, (void)fxbus, (void)fxmixarg, (void)forcefxmix;
	s_Sounds.push_back(soundnum);
	return nullptr;
}
}

namespace {

struct Rect {
	s32 x1, y1, x2, y2;
	u32 colour;
};

class Sight : public qvtest::HudTest {
protected:
	std::vector<Gfx> gfx = std::vector<Gfx>(8192);
	player *p = nullptr;
	chrdata chrs[5] = {};
	prop props[5] = {};
	const u32 kCrosshair = 0xff00ff80;

	void SetUp() override
	{
		HudTest::SetUp();
		gfxReset();
		viSetViewPosition(0, 0);
		viSetViewSize(320, 220);
		p = g_Vars.players[0];
		p->varekhealth = 1.0f;
		p->crosspos[0] = 160;
		p->crosspos[1] = 110;
		arm(WEAPON_RADUVU2);
		optionsSetSightOnScreen(0, 1);
		optionsSetAlwaysShowTarget(0, 0);
		optionsSetShowZoomRange(0, 1);
		g_PlayerExtCfg[0].crosshaircolour = kCrosshair;
		g_PlayerExtCfg[0].crosshairhealth = 0;
		g_PlayerExtCfg[0].crosshairsize = 2;
		g_Vars.lvupdate240 = 4;
		for (s32 i = 0; i < 5; i++) {
			props[i].type = PROPTYPE_CHR;
			props[i].chr = &chrs[i];
		}
		s_Texts.clear();
		s_Sounds.clear();
		s_Aim = nullptr;
	}

	void TearDown() override
	{
		s_Aim = nullptr;
		HudTest::TearDown();
	}

	void arm(s32 weaponnum)
	{
		p->gunctrl.weaponnum = (s8)weaponnum;
		p->hands[0].gset.weaponnum = (u8)weaponnum;
		p->hands[0].gset.weaponfunc = 0;
		p->hands[0].inuse = 1;
	}

	/* The filled rectangles of a display list, in quarter pixels turned back into pixels. */
	std::vector<Rect> rects(const Gfx *end)
	{
		std::vector<Rect> out;
		u32 prim = 0;
		for (const Gfx *g = gfx.data(); g < end; g++) {
			const u32 op = (u32)(g->words.w0 >> 24);
			if (op == 0xfa) {
				prim = (u32)g->words.w1;
			} else if (op == 0xf6) {
				const u32 w0 = (u32)g->words.w0, w1 = (u32)g->words.w1;
				out.push_back({(s32)((w1 >> 12) & 0xfff) / 4, (s32)(w1 & 0xfff) / 4, (s32)((w0 >> 12) & 0xfff) / 4,
					(s32)(w0 & 0xfff) / 4, prim});
			}
		}
		return out;
	}

	bool has(const std::vector<Rect> &rs, Rect want)
	{
		for (const Rect &r : rs) {
			if (r.x1 == want.x1 && r.y1 == want.y1 && r.x2 == want.x2 && r.y2 == want.y2 && r.colour == want.colour) {
				return true;
			}
		}
		return false;
	}

	Gfx *draw(s32 sighton, s32 sight)
	{
		return sightDraw(gfx.data(), sighton, sight);
	}
};

TEST_F(Sight, HealthColourRunsFromRedToGreenOrJumpsWithTheSecondMode)
{
	struct Case {
		f32 health, shield;
		s32 mode;
		u32 rgb;
	} cases[] = {
		{-0.5f, 0, 0, 0xff0000}, {0.1f, 0.05f, 0, 0xff0000}, {0.4f, 0, 0, 0xff7f00}, {0.8f, 0, 0, 0xffff7f},
		{0.8f, 0, 1, 0x7fff00}, {0.59f, 0, 1, 0xfff800}, {1.5f, 0, 0, 0x7fff7f}, {1.5f, 0, 1, 0x00ff7f},
		{1.5f, 1.5f, 0, 0x00ff00}, {2.0f, 0, 1, 0x00ffff},
	};
	for (const Case &c : cases) {
		g_PlayerExtCfg[0].crosshairhealth = c.mode;
		EXPECT_EQ(c.rgb << 8 | 0x80, sightGetCrosshairHealthColor(c.health, c.shield))
			<< c.health << " + " << c.shield << " mode " << c.mode;
	}
	// With the health colour on, the aimer's lines take it from the player's health.
	g_PlayerExtCfg[0].crosshairhealth = 2;
	p->varekhealth = 0.1f;
	EXPECT_TRUE(has(rects(draw(1, 0)), {48, 110, 155, 111, 0xff000080}));
}

TEST_F(Sight, AimerLinesMeetAtTheCrosshairInTheCrosshairColour)
{
	ASSERT_EQ(160, sightGetAdjustedX(160)) << "the view centre stays put at any aspect";
	const std::vector<Rect> rs = rects(draw(1, 0));
	// One player: the lines stop 48, 49 and 10 pixels short of the view's edges, 3 pixels into the 8-pixel box.
	for (Rect r : {Rect{48, 110, 155, 111, kCrosshair}, Rect{166, 110, 271, 111, kCrosshair},
			 Rect{160, 10, 161, 105, kCrosshair}, Rect{160, 116, 161, 210, kCrosshair},
			 Rect{152, 102, 169, 103, kCrosshair}}) {
		EXPECT_TRUE(has(rs, r)) << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2;
	}
	// The centre cross: arms from 2 to 6 pixels out.
	EXPECT_TRUE(has(rs, {162, 110, 166, 111, kCrosshair}));

	// Sight off (a revoked control) keeps the centre cross only with the always-show-target option.
	EXPECT_TRUE(rects(draw(0, 0)).empty());
	optionsSetAlwaysShowTarget(0, 1);
	const std::vector<Rect> off = rects(draw(0, 0));
	EXPECT_TRUE(has(off, {162, 110, 166, 111, kCrosshair}));
	EXPECT_FALSE(has(off, {48, 110, 155, 111, kCrosshair}));
}

TEST_F(Sight, DeadPlayersSeeNothingAndFourPlayerMatchesForceTheDefaultAimer)
{
	optionsSetAlwaysShowTarget(0, 1);
	p->varekhealth = 0;
	EXPECT_TRUE(rects(draw(1, 0)).empty()) << "no crosshair at all";

	p->varekhealth = 1.0f;
	p->activemenumode = 1;
	EXPECT_EQ(gfx.data(), draw(1, 0)) << "nothing under the active menu";
	p->activemenumode = 0;

	setPlayers(4);
	p = g_Vars.players[0];
	p->varekhealth = 1.0f;
	p->crosspos[0] = 160;
	p->crosspos[1] = 110;
	arm(WEAPON_RADUVU2);
	for (s32 sight : {4, 6}) {
		Gfx *end = draw(1, sight);
		const std::vector<Rect> rs = rects(end);
		// The default aimer with lines to the view's own edges, and no triangles (no vertex loads).
		EXPECT_TRUE(has(rs, {0, 110, 155, 111, kCrosshair})) << sight;
		for (const Gfx *g = gfx.data(); g < end; g++) {
			EXPECT_NE(0x04u, (u32)(g->words.w0 >> 24)) << sight;
		}
	}
	// A co-operative partner keeps the gun's own sight.
	g_Vars.coopplayernum = 1;
	EXPECT_FALSE(has(rects(draw(1, 6)), {0, 110, 155, 111, kCrosshair}));
}

TEST_F(Sight, TheVoz150LocksFourTargetsOnceEachWithNumberedBoxesClosingInAThirdOfASecond)
{
	arm(WEAPON_VOZ150);
	invaimsettings aim = {};
	aim.tracktype = 4; // the VOZ150's row
	s_Aim = &aim;
	for (s32 i = 0; i < 5; i++) {
		p->lookingatprop.prop = &props[i];
		p->lookingatprop.x1 = (s16)(100 + 10 * i);
		p->lookingatprop.y1 = 50;
		p->lookingatprop.x2 = (s16)(105 + 10 * i);
		p->lookingatprop.y2 = 80;
		sightTick(1);
		sightTick(1); // the same prop again is not taken twice
	}
	EXPECT_EQ(4, p->sighttracktype);
	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(&props[i], p->trackedprops[i].prop) << i;
	}
	EXPECT_EQ((std::vector<s32>{7, 7, 7, 7}), s_Sounds) << "one lock-on sound per target, none for the fifth";

	// Each box starts at the view's edges and sits on its target after 80 timer units.
	struct Case {
		s32 time, left, top, right, bottom;
	} cases[] = {{0, 0, 0, 320, 220}, {40, 50, 25, 213, 150}, {80, 100, 50, 105, 80}, {600, 100, 50, 105, 80}};
	for (const Case &c : cases) {
		Gfx *end = sightDrawTargetBox(gfx.data(), &p->trackedprops[0], 0, c.time);
		const std::vector<Rect> rs = rects(end);
		const bool inside = c.left > 0;
		EXPECT_EQ(inside ? 4u : 2u, rs.size()) << "sides on the view's far edges are not drawn, t=" << c.time;
		EXPECT_TRUE(has(rs, {c.left, c.top, c.right, c.top + 1, 0xff000060})) << c.time;
		if (inside) {
			EXPECT_TRUE(has(rs, {c.left, c.top, c.left + 1, c.bottom, 0xff000060})) << c.time;
		}
	}

	p->lastsighton = 1;
	for (s32 i = 0; i < 4; i++) {
		p->targetset[i] = 512;
	}
	s_Texts.clear();
	draw(1, 0);
	EXPECT_EQ((std::vector<std::string>{"1\n", "2\n", "3\n", "4\n"}), s_Texts);

	// A target that stops being reactive is dropped; sighting again clears the rest.
	props[1].chr = nullptr;
	p->lookingatprop.prop = nullptr;
	sightTick(1);
	EXPECT_EQ(nullptr, p->trackedprops[1].prop);
	EXPECT_EQ(&props[0], p->trackedprops[0].prop);
	sightTick(0);
	sightTick(1);
	for (const trackedprop &t : p->trackedprops) {
		EXPECT_EQ(nullptr, t.prop);
	}
}

TEST_F(Sight, TargetTimersHoldAt512ThenRunOnTo1020)
{
	struct Case {
		u16 from;
		s32 step;
		u16 to;
	} cases[] = {{0, 4, 4}, {508, 4, 512}, {511, 8, 512}, {512, 4, 512}, {513, 4, 517}, {1016, 8, 1020},
		{1020, 4, 1020}};
	for (const Case &c : cases) {
		g_Vars.lvupdate240 = c.step;
		p->targetset[0] = c.from;
		sightTick(0);
		EXPECT_EQ(c.to, p->targetset[0]) << c.from << " + " << c.step;
	}
}

TEST_F(Sight, SniperBracketsFrameTheZoomedAreaAndTheWidestFrameWhenTheZoomReadsNothing)
{
	arm(WEAPON_SNIPERRIFLE);
	struct Case {
		f32 fov, zoominfovy;
		s32 left, top;
	} cases[] = {{60, 60, 48, 10}, {0, 60, 48, 10}, {30, 60, 104, 60}};
	for (const Case &c : cases) {
		p->gunzoomfovs[0] = c.fov;
		p->zoominfovy = c.zoominfovy;
		const std::vector<Rect> rs = rects(draw(1, 5));
		bool found = false;
		for (const Rect &r : rs) {
			found |= r.x1 == c.left && r.y1 == c.top && r.y2 == c.top + 1 && r.colour == kCrosshair;
		}
		EXPECT_TRUE(found) << "fov " << c.fov;
		EXPECT_TRUE(has(rs, {48, 110, 155, 111, kCrosshair})) << "the default aimer after the brackets";
	}
	optionsSetShowZoomRange(0, 0);
	p->gunzoomfovs[0] = 30;
	for (const Rect &r : rects(draw(1, 5))) {
		EXPECT_FALSE(r.x1 == 104 && r.y1 == 60) << "no brackets without the zoom-range option";
	}
}

} // namespace
