// The end credits on a fixed step (60 frames a second) and a fixed seed:
// the slide order, the slides' timing and retained headings, the end entry
// with its black and closing shot, the alternative title, the buttons that
// leave, the background layers' cross-fades and the particles' depth fade,
// checked on the state and on the display lists the frames build. Input,
// music, the stage change and text drawing are wrapped; texts are "T<id>".
#include <gtest/gtest.h>

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "actionmap.h"
#include "game/credits.h"
#include "game/gfx.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/stagetable.h"
#include "game/text.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "pyref.h"
#include "stage_heap_fixture.h"

namespace {

std::set<s32> s_Pressed, s_Held;
std::vector<std::string> s_Music;
std::vector<s32> s_StageChanges;

struct TextDraw {
	std::string text;
	f32 x, y, w, h;
	u32 colour;
	s32 hdir, vdir;
};
std::vector<TextDraw> s_Texts;

struct ModelDraw {
	f32 x, y, z, scale;
	u32 params;
	s32 type;
};
std::vector<ModelDraw> s_Models;

} // namespace

extern "C" {

s32 __wrap_actionPressed(s32 player, s32 action)
{
	return player == 0 && s_Pressed.count(action);
}

s32 __wrap_actionHeld(s32 player, s32 action)
{
	return player == 0 && (s_Held.count(action) || s_Pressed.count(action));
}

/* 19968 is the empty second line of a heading, 20113 a text the bank lacks. */
char *__wrap_langGet(s32 id)
{
	static std::map<s32, std::string> s_Bank;
	if (id == 20113) {
		return nullptr;
	}
	std::string &t = s_Bank[id];
	t = id == 19968 ? "" : "T" + std::to_string(id);
	return t.data();
}

void __wrap_textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *chars,
	struct font *font, s32 lineheight)
{
	(void)chars;
	(void)font;
	(void)lineheight;
	*textheight = text && *text ? 10 : 0;
	*textwidth = text ? 5 * (s32)strlen(text) : 0;
}

Gfx *__wrap_text0f1552d4(Gfx *gdl, f32 x, f32 y, f32 widthscale, f32 heightscale, const char *text,
	struct fontchar *chars, struct font *font, u32 colour, s32 hdir, s32 vdir)
{
	(void)chars;
	(void)font;
	s_Texts.push_back({text ? text : "(null)", x, y, widthscale, heightscale, colour, hdir, vdir});
	return gdl;
}

void __wrap_musicSetStage(s32 stagenum)
{
	s_Music.push_back("stage " + std::to_string(stagenum));
}

void __wrap_musicStartTrackAsMenu(s32 track)
{
	s_Music.push_back("menu " + std::to_string(track));
}

void __wrap_musicSetStageAndStartMusic(s32 stagenum)
{
	s_Music.push_back("stage+primary " + std::to_string(stagenum));
}

void __wrap_musicEndMenu(void)
{
	s_Music.push_back("end menu");
}

void __wrap_musicStartPrimary(void)
{
	s_Music.push_back("primary");
}

void __wrap_mainChangeToStage(s32 stagenum)
{
	s_StageChanges.push_back(stagenum);
}

Gfx *__wrap_menuRenderModel(Gfx *gdl, struct menumodel *m, s32 type)
{
	s_Models.push_back({m->newposx, m->newposy, m->newposz, m->newscale, m->newparams, type});
	return gdl;
}

void __wrap_playerConfigureVi(void)
{
}

}

namespace {

struct Cmd {
	u32 w0;
	uintptr_t w1;
};

class Credits : public qvtest::StageHeapTest {
protected:
	std::vector<Gfx> buf = std::vector<Gfx>(1 << 15);
	std::vector<Cmd> last;

	void SetUp() override
	{
		StageHeapTest::SetUp();
		gfxReset();
		viSetSize(320, 240);
		viSetBufSize(320, 240);
		step(4);
		s_Pressed.clear();
		s_Held.clear();
		s_Music.clear();
		s_StageChanges.clear();
		s_Texts.clear();
		s_Models.clear();
		g_CreditsAltTitleRequested = 0;
		rngSetSeed(20261229);
		creditsReset();
		ASSERT_NE(nullptr, g_CreditsData);
	}

	static void step(s32 in240ths)
	{
		g_Vars.diffframe240 = in240ths;
		g_Vars.diffframe240f = (f32)in240ths;
		g_Vars.diffframe60 = in240ths / 4;
		g_Vars.diffframe60f = (f32)in240ths / 4.0f;
	}

	/* One frame through the stage's draw; its commands in `last`. */
	void frame()
	{
		gfxSwapBuffers();
		Gfx *end = creditsDraw(buf.data());
		ASSERT_LT(end - buf.data(), (ptrdiff_t)buf.size());
		last.clear();
		for (const Gfx *g = buf.data(); g < end; g++) {
			last.push_back({(u32)g->words.w0, g->words.w1});
		}
	}

	/* The index of the slide's first credit in the table. */
	static s32 slideCredit()
	{
		const credit *c = creditGetByRow(0);
		return c ? (s32)(c - g_Credits) : -1;
	}

	/* The colour of the last frame's last fill (the primitive colour it set). */
	u32 lastFill() const
	{
		u32 colour = 0;
		for (const Cmd &c : last) {
			if (c.w0 >> 24 == 0xFA) {
				colour = (u32)c.w1;
			}
		}
		return colour;
	}

	/* Vertex loads of the last frame. */
	size_t vertexLoads() const
	{
		return std::count_if(last.begin(), last.end(), [](const Cmd &c) { return c.w0 >> 24 == 0x04; });
	}
};

// [SECTION] slides

TEST_F(Credits, FirstSlideIsCreditZeroThenEachCoreCreditOnceThenTheTableInOrder)
{
	std::vector<s32> order = {slideCredit()};
	std::vector<s32> rows = {g_CreditsData->numthisslide};
	for (s32 f = 0; f < 60 * 600 && g_CreditsData->slidesenabled; f++) {
		const s32 before = g_CreditsData->creditnum;
		creditsTick();
		if (g_CreditsData->creditnum != before && g_CreditsData->slidesenabled) {
			order.push_back(slideCredit());
			rows.push_back(g_CreditsData->numthisslide);
		}
	}
	ASSERT_EQ(0, g_CreditsData->slidesenabled) << "the end entry turns the slides off";
	ASSERT_GE(order.size(), 18u);
	EXPECT_EQ(0, order[0]);
	const std::vector<s32> core(order.begin() + 1, order.begin() + 17);
	std::vector<s32> sorted = core;
	std::sort(sorted.begin(), sorted.end());
	for (s32 i = 0; i < 16; i++) {
		EXPECT_EQ(i + 1, sorted[i]) << "each core credit shows once";
		EXPECT_EQ(1, rows[1 + i]);
	}
	EXPECT_NE(sorted, core) << "the seed shuffles the core credits";
	// After them, the table in order, a slide gathering rows while `more` is set.
	s32 expect = 17;
	for (size_t i = 17; i < order.size(); i++) {
		EXPECT_EQ(expect, order[i]) << "slide " << i;
		s32 n = 1;
		while (n < 4 && CREDIT_MORE(&g_Credits[expect + n - 1])) {
			n++;
		}
		EXPECT_EQ(n, rows[i]) << "slide " << i;
		expect += n;
	}
	EXPECT_EQ(98, expect) << "every credit up to the end entry was shown";
	EXPECT_EQ((std::vector<std::string>{"stage 92", "menu 88", "end menu", "primary"}), s_Music);
}

/* The last frame's words, pointers replaced by what they point at (they differ between runs), and its text
 * draws. */
std::vector<u32> frameWords(const std::vector<Cmd> &cmds)
{
	std::vector<u32> words;
	for (const Cmd &c : cmds) {
		words.push_back(c.w0);
		if (c.w0 >> 24 == 0x04) {
			const Vtx *v = (const Vtx *)c.w1;
			for (u32 k = 0; k < ((c.w0 >> 20) & 0xF) + 1; k++) {
				words.push_back((u32)(u16)v[k].x << 16 | (u16)v[k].y);
				words.push_back((u32)(u16)v[k].z << 16 | v[k].colour);
				words.push_back((u32)(u16)v[k].s << 16 | (u16)v[k].t);
			}
		} else if (c.w0 >> 24 == 0x07) {
			const u32 *t = (const u32 *)c.w1;
			words.insert(words.end(), t, t + (c.w0 & 0xFFFF) / 4);
		} else if (c.w0 >> 24 != 0x01 && c.w0 >> 24 != 0xFD && c.w0 >> 24 != 0x03 && c.w0 >> 24 != 0x06) {
			words.push_back((u32)c.w1);
		}
	}
	for (const TextDraw &t : s_Texts) {
		words.push_back(t.colour);
		words.push_back((u32)(s32)(t.x * 100.0f));
		words.push_back((u32)(s32)(t.y * 100.0f));
		words.push_back((u32)(s32)(t.w * 1000.0f));
		words.push_back((u32)(s32)(t.h * 1000.0f));
		words.push_back((u32)(t.hdir << 4 | t.vdir));
	}
	return words;
}

u64 fnv1a(const std::vector<u32> &words)
{
	u64 h = 1469598103934665603ULL;
	for (u32 w : words) {
		for (s32 i = 0; i < 4; i++) {
			h = (h ^ ((w >> (8 * i)) & 0xFF)) * 1099511628211ULL;
		}
	}
	return h;
}

TEST_F(Credits, TheSameSeedGivesTheSameFramesAndAnotherSeedAnotherOrder)
{
	auto run = [this](u64 seed) {
		rngSetSeed(seed);
		creditsReset();
		std::vector<u32> words;
		for (s32 f = 0; f < 400; f++) {
			s_Texts.clear();
			frame();
			const std::vector<u32> w = frameWords(last);
			words.insert(words.end(), w.begin(), w.end());
		}
		std::vector<u32> map(g_CreditsData->coreteammap, g_CreditsData->coreteammap + 17);
		return std::make_pair(words, map);
	};
	const auto a = run(77), b = run(77), c = run(78);
	EXPECT_EQ(a.second, b.second);
	EXPECT_TRUE(a.first == b.first) << "the decoded lists of two runs from one seed";
	EXPECT_NE(a.second, c.second);
}

TEST_F(Credits, OneFrameOfAFixedSeedKeepsItsGoldenWords)
{
	// Seed 150, frame 90 (1.5 s into the first slide, its lines in their display with glow). A change of this
	// value is a change of the sequence: of a random draw, a table, a formula or a command.
	rngSetSeed(150);
	creditsReset();
	for (s32 f = 0; f < 90; f++) {
		s_Texts.clear();
		frame();
	}
	const std::vector<u32> words = frameWords(last);
	EXPECT_GT(words.size(), 2000u * 3);
	EXPECT_FALSE(s_Texts.empty());
	EXPECT_EQ(0x99ebeb06cd87d39aull, fnv1a(words)) << std::hex << fnv1a(words) << " " << std::dec << words.size();
}

struct SlideTiming {
	s32 creditnum;
	s32 rows;
	s32 ends240; /* the 240th of a second at which the slide changes */
};

TEST_F(Credits, ASlideEndsAfterItsDurationTwoSecondsAndItsLinesDelays)
{
	// duration + 2 + (2 rows - 1) x 0.142: 6.142 s for one 4-second row, 6.71 s for three, 10.71 s for three
	// rows of 8 seconds.
	const SlideTiming cases[] = {{0, 1, 1475}, {17, 3, 1611}, {94, 3, 2571}};
	step(1);
	for (const SlideTiming &c : cases) {
		g_CreditsData->creditnum = c.creditnum;
		g_CreditsData->slideage = 0.0f;
		if (c.creditnum) {
			g_CreditsData->numthisslide = 1;
			while (g_CreditsData->numthisslide < 4 && CREDIT_MORE(creditGetByRow(g_CreditsData->numthisslide - 1))) {
				g_CreditsData->numthisslide++;
			}
		}
		ASSERT_EQ(c.rows, g_CreditsData->numthisslide) << c.creditnum;
		s32 n = 0;
		while (g_CreditsData->creditnum == c.creditnum && n < 10000) {
			creditsTickSlide();
			n++;
		}
		EXPECT_EQ(c.ends240, n) << "slide of credit " << c.creditnum;
	}
}

TEST_F(Credits, AHeadingRetainedOverThreeSlidesStaysUnfadedThenFadesOut)
{
	// Credits 17 (retain 1: past the end), 20 (3: from the start and past the end), 23 (2: from the start).
	g_CreditsData->creditnum = 17;
	g_CreditsData->numthisslide = 3;
	g_CreditsData->slideage = 0.0f;
	std::vector<s32> firsts;
	s32 shown = 0, faded = 0, fadedBefore23 = 0;
	for (s32 f = 0; f < 60 * 30 && g_CreditsData->creditnum <= 23; f++) {
		s_Texts.clear();
		const f32 age = g_CreditsData->slideage;
		const s32 slide = g_CreditsData->creditnum;
		frame();
		s32 heading = 0;
		for (const TextDraw &t : s_Texts) {
			if (t.text == "T20003" && (t.colour >> 8) == 0xFFFFFF) {
				heading++;
				const bool full = (t.colour & 0xFF) == 0xFF;
				if (slide < 23 && !(slide == 17 && age < 1.0f)) {
					fadedBefore23 += !full;
				}
				faded += slide == 23 && !full;
			}
		}
		if ((slide > 17 || age >= 1.0f) && (slide < 23 || age < 5.9f)) {
			EXPECT_EQ(1, heading) << "slide " << slide << " age " << age;
		}
		shown += heading;
	}
	EXPECT_EQ(26, g_CreditsData->creditnum) << "the three slides ran";
	EXPECT_EQ(0, fadedBefore23) << "the heading never fades before its last slide";
	EXPECT_GT(faded, 0) << "retain 2 alone lets it fade out at the end of its slide";
	EXPECT_GT(shown, 60 * 15);
}

TEST_F(Credits, LinesFadeInOneAfterAnotherAndMissingTextsDrawNothing)
{
	// The slide of credits 94 to 96: 20116, 20117, 19969, (missing 20113), 20114, 20115.
	g_CreditsData->creditnum = 94;
	g_CreditsData->numthisslide = 3;
	g_CreditsData->slideage = 0.0f;
	memset(g_CreditsData->lineanims, 0, sizeof(g_CreditsData->lineanims));
	step(0);
	g_CreditsData->slideage = 0.3f; // lines 0 to 2 have started; line 3 starts at 0.426
	creditsTick();
	creditsDrawSlide(buf.data());
	std::vector<std::string> fg;
	for (const TextDraw &t : s_Texts) {
		EXPECT_NE("(null)", t.text) << "a missing text is never drawn";
		if ((t.colour >> 8) == 0xFFFFFF) {
			fg.push_back(t.text);
		} else {
			ADD_FAILURE() << "no glow during the fade-in: " << t.text;
		}
	}
	EXPECT_EQ((std::vector<std::string>{"T20116", "T20117", "T19969"}), fg);
	// Line 0 is 0.3 s into its fade-in: t = 0.7, alpha min(1, 2 - 1.4), stretch type 0.
	ASSERT_FALSE(s_Texts.empty());
	EXPECT_NEAR(0.6 * 255.0, (double)(s_Texts[0].colour & 0xFF), 1.0);
	EXPECT_NEAR(1.0f + 15.0f * 0.7f, s_Texts[0].w, 1e-4);
	EXPECT_NEAR(1.0f + 4.0f * 0.7f, s_Texts[0].h, 1e-4);
	// Rows are laid out downwards and centred on y = 120: five lines of 10 (the missing one measures 0) and 10
	// after the row of style 5.
	EXPECT_FLOAT_EQ(120.0f - 30.0f, s_Texts[0].y);
	EXPECT_FLOAT_EQ(160.0f - 15.0f, s_Texts[0].x);
}

TEST_F(Credits, TheGlowDrawsFiveCopiesWidestFirstOnceTheLineHasFadedIn)
{
	g_CreditsData->creditnum = 26; // style 2 heading, fixed horizontal anchor 1
	g_CreditsData->numthisslide = 3;
	memset(g_CreditsData->lineanims, 0, sizeof(g_CreditsData->lineanims));
	g_CreditsData->slidelifetime = 5.0f;
	g_CreditsData->slideage = 3.0f; // line 0 displayed: speed 0.5, spread 1
	g_CreditsParticleRotationFrac = 0.0f;
	creditsDrawSlide(buf.data());
	std::vector<TextDraw> glow;
	for (const TextDraw &t : s_Texts) {
		if (t.text == "T20013" && (t.colour >> 8) != 0xFFFFFF) {
			glow.push_back(t);
		}
	}
	ASSERT_EQ(5u, glow.size());
	for (s32 k = 0; k < 5; k++) {
		const s32 i = 4 - k;
		EXPECT_EQ((u32)((4 - i) * 16 + 63), glow[k].colour & 0xFF) << i;
		EXPECT_EQ(0, glow[k].hdir);
		EXPECT_EQ(1, glow[k].vdir);
		EXPECT_NEAR(1.0f + 0.3f * i * 1.5f, glow[k].h, 1e-5) << i;
		const f32 w = 1.0f + 0.1f * i * 1.5f;
		EXPECT_TRUE(fabsf(glow[k].w - w) < 1e-5f || fabsf(glow[k].w - 10.0f * w) < 1e-4f) << i;
		// Offset radius (i + 1) x 4.4 x speed around the line's place.
		const f32 dx = glow[k].x - (160.0f - 15.0f), r = (i + 1) * 4.4f * 0.5f;
		EXPECT_LE(fabsf(dx), r + 1e-3f) << i;
	}
	// Copy 0 is cyan at full spread, copy 4 nearly the blue.
	EXPECT_EQ(0u, glow[4].colour >> 24);
	EXPECT_GT((glow[4].colour >> 16) & 0xFF, 0xF0u);
	EXPECT_LT((glow[0].colour >> 16) & 0xFF, 0x10u);
	EXPECT_GT((glow[0].colour >> 8) & 0xFF, 0xA0u);
}

// [SECTION] the end, black and the closing shot

TEST_F(Credits, TheEndEntryGivesNineteenSecondsOfBlackThenTheScrollingModel)
{
	g_CreditsData->creditnum = 97;
	g_CreditsData->numthisslide = 1;
	g_CreditsData->slideage = 0.0f;
	s32 f = 0;
	while (g_CreditsData->slidesenabled && f++ < 60 * 20) {
		frame();
	}
	ASSERT_EQ(0, g_CreditsData->slidesenabled);
	EXPECT_EQ(0, g_CreditsData->creditnum);
	EXPECT_EQ((std::vector<std::string>{"stage 92", "menu 88", "end menu", "primary"}), s_Music);

	// Black from blacktimer60 60 to 1200: no layers, particles or model.
	s32 black = 0, fadein = -1;
	std::vector<ModelDraw> models;
	for (s32 n = 0; n < 1300; n++) {
		const u32 before = g_CreditsData->blacktimer60;
		s_Models.clear();
		frame();
		const u32 t = g_CreditsData->blacktimer60;
		EXPECT_EQ(before <= 1359 ? before + 1 : before, t);
		// The overlays: fading out over the first second, fading in over the one after 1,200, the closing
		// shot's dimming after that.
		if (t < 60) {
			EXPECT_EQ(t * 255 / 60, lastFill()) << t;
		} else if (t > 1200 && t < 1260) {
			EXPECT_EQ(255 - (t - 1200) * 255 / 60, lastFill()) << t;
		} else if (t >= 1260) {
			EXPECT_EQ(0x000000D8u, lastFill()) << t;
		}
		if (vertexLoads() == 0) {
			black++;
			EXPECT_TRUE(s_Models.empty());
		} else if (t > 1200 && fadein < 0) {
			fadein = (s32)t;
			ASSERT_EQ(1u, s_Models.size());
			models.push_back(s_Models[0]);
		}
	}
	EXPECT_EQ(1141, black) << "19 seconds of black: 60 to 1,200 sixtieths";
	EXPECT_EQ(1201, fadein);
	// The fade-in overlay starts near opaque at 1,201.
	ASSERT_FALSE(models.empty());
	EXPECT_NEAR(833.0f - 4.0f / 14400.0f * 2413.0f, models[0].x, 1e-3);
	EXPECT_FLOAT_EQ(70.86f, models[0].y);
	EXPECT_FLOAT_EQ(-2050.0f, models[0].z);
	EXPECT_FLOAT_EQ(1.467f, models[0].scale);
	EXPECT_EQ((u32)CREDITS_MODEL_FILENUM, models[0].params);
	EXPECT_EQ(4, models[0].type);

	// The target runs from 833 to -1,580 over 60 seconds, then starts again.
	s_Models.clear();
	for (s32 n = 0; n < 3700; n++) {
		frame();
	}
	ASSERT_EQ(3700u, s_Models.size());
	EXPECT_EQ(1360u, g_CreditsData->blacktimer60) << "the timer stops counting past 1,359";
	f32 lowest = 1e9f;
	s32 wraps = 0;
	for (size_t i = 1; i < s_Models.size(); i++) {
		lowest = std::min(lowest, s_Models[i].x);
		if (s_Models[i].x > s_Models[i - 1].x) {
			wraps++;
			EXPECT_NEAR(-1580.0f, s_Models[i - 1].x, 2413.0f * 4.0f / 14400.0f + 1e-2f);
			EXPECT_NEAR(833.0f, s_Models[i].x, 1e-3);
		}
	}
	EXPECT_EQ(1, wraps);
	EXPECT_NEAR(-1580.0f, lowest, 1.0f);
}

TEST_F(Credits, TheAlternativeTitleShowsNoSlideAndTheModelAfterOneSecond)
{
	creditsRequestAltTitle();
	creditsReset();
	EXPECT_EQ(0, g_CreditsAltTitleRequested) << "the request is taken";
	EXPECT_EQ(1, g_CreditsUsingAltTitle);
	s32 first = -1;
	for (s32 f = 1; f <= 120; f++) {
		s_Models.clear();
		frame();
		if (!s_Models.empty() && first < 0) {
			first = f;
		}
	}
	EXPECT_TRUE(s_Texts.empty()) << "no slide text";
	EXPECT_EQ(61, first) << "from 1,140 to past 1,200 sixtieths";
	EXPECT_EQ((std::vector<std::string>{"stage+primary 92"}), s_Music);
	creditsReset();
	EXPECT_EQ(0, g_CreditsUsingAltTitle) << "the next reset plays the slides";
}

TEST_F(Credits, EachOfTheEightButtonsLeavesForTheTrainingStage)
{
	const s32 buttons[] = {ACTION_FIRE_PRIMARY, ACTION_FIRE_SECONDARY, ACTION_USE, ACTION_CANCEL_USE, ACTION_PAUSE,
		ACTION_RELOAD, ACTION_WEAPON_NEXT, ACTION_WEAPON_PREV};
	frame();
	EXPECT_TRUE(s_StageChanges.empty());
	s_Pressed = {ACTION_JUMP, ACTION_CROUCH};
	frame();
	EXPECT_TRUE(s_StageChanges.empty()) << "other buttons stay";
	for (s32 b : buttons) {
		s_StageChanges.clear();
		s_Pressed = {b};
		g_TitleNextStage = 0;
		g_Vars.coopplayernum = 1;
		g_Vars.antiplayernum = 1;
		lvSetDifficulty(2);
		frame();
		EXPECT_EQ(std::vector<s32>{0x26}, s_StageChanges) << b;
		EXPECT_EQ(0x26, g_TitleNextStage) << b;
		EXPECT_EQ(0, g_Vars.varekplayernum);
		EXPECT_EQ(-1, g_Vars.coopplayernum);
		EXPECT_EQ(-1, g_Vars.antiplayernum);
		EXPECT_EQ(0, lvGetDifficulty());
	}
}

// [SECTION] layers

TEST_F(Credits, WithNoPendingLayerASlotCrossFadesIntoItself)
{
	creditsdata *d = g_CreditsData;
	ASSERT_EQ(-1, d->bglayers[2].type) << "the reset moved the pending layers into the slots";
	const creditsbglayer before = d->bglayers[0];
	// Slot 0 fades from 0.8 of its 5-second cycle, 960 240ths.
	while (g_CreditsCurFrame2 < 1000) {
		frame();
	}
	EXPECT_EQ(2, d->bgtransitions[0]);
	EXPECT_EQ(0, d->bgtransitions[1]);
	while (g_CreditsCurFrame2 < 1220) {
		frame();
	}
	EXPECT_EQ(0, d->bgtransitions[0]);
	EXPECT_EQ(before.type, d->bglayers[0].type);
	EXPECT_EQ(before.rotspeed, d->bglayers[0].rotspeed);
	EXPECT_EQ(before.confignum, d->bglayers[0].confignum);
}

TEST_F(Credits, ASlideChangeGivesNewPendingLayersButAFadingSlotKeepsItsOwn)
{
	creditsdata *d = g_CreditsData;
	creditsCreatePendingBgLayers(0xffffffff);
	const creditsbglayer p2 = d->bglayers[2], p3 = d->bglayers[3];
	ASSERT_GE(p2.type, 0);
	ASSERT_GE(p3.type, 0);
	// Slot 1 is half a cycle ahead: it fades from 360 240ths to 600.
	while (g_CreditsCurFrame2 < 400) {
		frame();
	}
	ASSERT_EQ(1, d->bgtransitions[1]);
	ASSERT_EQ(0, d->bgtransitions[0]);
	ASSERT_EQ(0, d->creditnum);
	d->slideage = 6.14f; // the first slide ends on the next frame
	frame();
	ASSERT_EQ(1, d->creditnum);
	const bool same2 = d->bglayers[2].type == p2.type && d->bglayers[2].rotspeed == p2.rotspeed
		&& d->bglayers[2].panspeed == p2.panspeed && d->bglayers[2].confignum == p2.confignum;
	EXPECT_FALSE(same2) << "the steady slot's pending layer is new";
	EXPECT_EQ(p3.type, d->bglayers[3].type);
	EXPECT_EQ(p3.rotspeed, d->bglayers[3].rotspeed);
	EXPECT_EQ(p3.panspeed, d->bglayers[3].panspeed);
	while (g_CreditsCurFrame2 < 620) {
		frame();
	}
	EXPECT_EQ(0, d->bgtransitions[1]);
	EXPECT_EQ(p3.rotspeed, d->bglayers[1].rotspeed) << "the fade's layer took the slot";
	EXPECT_EQ(-1, d->bglayers[3].type);
}

TEST_F(Credits, LayerEntriesAreDrawnFarthestFirstWithTheirCrossFadeAlphas)
{
	creditsdata *d = g_CreditsData;
	d->bglayers[0] = {0, 0.001f, 0.001f, 5};  // texture 4: two thirds of the alpha
	d->bglayers[1] = {1, 0.001f, 0.001f, 5};  // texture 5
	d->bglayers[3] = {2, 0.001f, 0.001f, 5};  // pending for slot 1, texture 6
	g_CreditsCurFrame2 = 540; // slot 0 at 0.45; slot 1 at 0.95, fading
	Gfx *end = creditsDrawBackground(buf.data());
	// (z, alpha) of each layer: its colour table comes before its vertices.
	std::vector<std::pair<s32, s32>> entries;
	s32 alpha = -1;
	for (Gfx *g = buf.data(); g < end; g++) {
		if (g->words.w0 >> 24 == 0x07) {
			alpha = ((const u8 *)g->words.w1)[3];
		}
		if (g->words.w0 >> 24 == 0x04) {
			entries.push_back({((const Vtx *)g->words.w1)[0].z, alpha});
		}
	}
	ASSERT_EQ(3u, entries.size());
	const s32 in = (s32)((0.95f - 0.8f) / 0.2f * 255.0f);
	// Incoming (type 2, depth -50) at position -0.05, slot 0 (type 0) at 0.45, slot 1 (type 1) at 0.95.
	EXPECT_EQ((s32)((-50.0f + 2000.0f) * (0.95f - 1.0f) - 2000.0f), entries[0].first);
	EXPECT_EQ(in, entries[0].second);
	EXPECT_EQ((s32)(1800.0f * 0.45f - 2000.0f), entries[1].first);
	EXPECT_EQ(255 * 2 / 3, entries[1].second);
	EXPECT_EQ((s32)(1800.0f * 0.95f - 2000.0f), entries[2].first);
	EXPECT_EQ(255 - in, entries[2].second);
}

// [SECTION] particles

TEST_F(Credits, ParticlesFadeWithDepthFromFullAlphaToAFifteenth)
{
	creditsdata *d = g_CreditsData;
	struct Case {
		f32 z;
		s32 shade;
	} cases[] = {{-1000.0f, 0}, {-500.0f, 0}, {-4500.0f, 14}, {-7000.0f, 14}, {-2750.0f, 7}};
	for (const Case &c : cases) {
		for (s32 i = 0; i < CREDITS_NUM_PARTICLES; i++) {
			d->particles[i].confignum = 1;
		}
		particle *p = &d->particles[0];
		*p = {};
		p->z = c.z;
		p->colourindex = 2;
		p->confignum = 0;
		d->particlecolourindex1 = -1;
		d->particlecolourindex2 = 1;
		gfxSwapBuffers();
		Gfx *end = creditsDrawParticles(buf.data());
		const u32 *cols = nullptr;
		const Vtx *v = nullptr;
		for (Gfx *g = buf.data(); g < end && !v; g++) {
			if (g->words.w0 >> 24 == 0x07) {
				cols = (const u32 *)g->words.w1;
			}
			if (g->words.w0 >> 24 == 0x04) {
				v = (const Vtx *)g->words.w1;
			}
		}
		ASSERT_TRUE(cols && v);
		const s32 entry = v[0].colour / 4;
		EXPECT_EQ(2 + 4 * c.shade, entry) << c.z;
		const u8 *rgba = (const u8 *)&cols[entry];
		const u32 pal = g_CreditColourPalette[1][2];
		EXPECT_EQ((pal & 0xFF) * (15 - c.shade) / 15, rgba[3]) << c.z;
		EXPECT_EQ(pal >> 24, rgba[0]);
		// Half-size 25 at size 0 and rotation 0: corners (x + h, y + h), (x - h, y + h) ...
		EXPECT_EQ(25, v[0].x);
		EXPECT_EQ(25, v[0].y);
		EXPECT_EQ(-25, v[1].x);
		EXPECT_EQ(25, v[1].y);
		EXPECT_EQ((s16)c.z, v[0].z);
	}
}

TEST_F(Credits, ParticlesSpinPerTickFlyPerTimeAndRespawnBehind)
{
	creditsdata *d = g_CreditsData;
	for (s32 in240 : {4, 8}) {
		step(in240);
		d->particles[3] = {};
		d->particles[3].z = -100.0f;
		d->particles[10] = {};
		d->particles[10].z = -100.0f;
		d->particles[9] = {};
		d->particles[9].z = -5.0f * in240;
		creditsTickParticles();
		EXPECT_FLOAT_EQ(-0.04f, d->particles[3].rotation) << "index 3: bit 3 clear, 0.04 down a tick";
		EXPECT_FLOAT_EQ(-100.0f + 7.5f * in240, d->particles[3].z);
		EXPECT_NEAR(2.5f * in240 - 8000.0f, d->particles[9].z, 1e-3) << "past 0 it is spawned 8,000 behind";
		EXPECT_FLOAT_EQ(0.03f, d->particles[10].rotation) << "index 10: bit 3 set, 0.03 up a tick";
		EXPECT_GE(d->particles[9].x, -3000.0f);
		EXPECT_LT(d->particles[9].x, 3000.0f);
	}
}

// [SECTION] the numpy reference

std::string fmt(const char *f, ...)
{
	char buf[512];
	va_list ap;
	va_start(ap, f);
	vsnprintf(buf, sizeof(buf), f, ap);
	va_end(ap);
	return buf;
}

/* The vertices creditsDrawParticles gives particle n, drawn alone with texture 0. */
std::vector<Vtx> drawnAlone(std::vector<Gfx> &buf, s32 n, const u32 **cols)
{
	creditsdata *d = g_CreditsData;
	for (s32 i = 0; i < CREDITS_NUM_PARTICLES; i++) {
		d->particles[i].confignum = i == n ? 0 : 1;
	}
	gfxSwapBuffers();
	Gfx *end = creditsDrawParticles(buf.data());
	for (Gfx *g = buf.data(); g < end; g++) {
		if (g->words.w0 >> 24 == 0x07 && cols) {
			*cols = (const u32 *)g->words.w1;
		}
		if (g->words.w0 >> 24 == 0x04) {
			const Vtx *v = (const Vtx *)g->words.w1;
			return std::vector<Vtx>(v, v + 4);
		}
	}
	return {};
}

TEST_F(Credits, ParticleCornersLayerCoordinatesAndColoursMatchTheNumpyReference)
{
	creditsdata *d = g_CreditsData;
	struct P {
		s32 n, move;
		f32 x, y, z, rot;
		u8 size;
		f32 phase;
	} ps[] = {{0, 0, 120.5f, -40.25f, -1000.0f, 0.3f, 0, 0.0f}, {7, 1, -2500.0f, 1900.0f, -3000.0f, 2.0f, 3, 0.25f},
		{8, 1, 2999.0f, -2999.0f, -7999.0f, 6.0f, 7, 0.9f}, {13, 2, 800.0f, 300.0f, -4500.0f, -1.5f, 5, 0.5f},
		{22, 3, -1.0f, 2.0f, -6000.0f, 4.0f, 2, 0.1f}, {31, 3, 2800.0f, -2600.0f, -200.0f, 1.0f, 6, 0.7f},
		{40, 4, 1500.0f, 100.0f, -5000.0f, 3.0f, 1, 0.33f}, {41, 4, -1500.0f, -100.0f, -2500.0f, 5.5f, 4, 0.66f}};
	struct L {
		s32 frame, type;
		f32 rot, pan;
		s32 config, slot, alpha;
	} ls[] = {{0, 0, 0.001f, -0.002f, 0, 0, 255}, {1200, 3, -0.00223f, 0.00223f, 1, 1, 200},
		{7777, 4, 0.0015f, 0.0009f, 2, 0, 91}, {123456, 5, -0.0001f, -0.0022f, 3, 1, 255},
		{48000, 9, 0.002f, 0.0001f, 4, 0, 17}, {3333, 11, -0.0019f, 0.0013f, 5, 1, 128}};
	struct C {
		s32 row1, row2;
		f32 weight;
	} cs[] = {{-1, 0, 0.0f}, {2, 1, 0.5f}, {3, 2, 0.99f}, {0, 3, 0.01f}};
	const u64 seeds[] = {0, 20261229, 0xFFFFFFFFFULL};

	std::vector<std::string> lines;
	for (const P &p : ps) {
		lines.push_back(fmt("particle %d %d %.9g %.9g %.9g %.9g %d %.9g", p.n, p.move, p.x, p.y, p.z, p.rot, p.size,
			p.phase));
	}
	for (const L &l : ls) {
		lines.push_back(fmt("layer %d %d %.9g %.9g %d %d %d", l.frame, l.type, l.rot, l.pan, l.config, l.slot,
			l.alpha));
	}
	for (const C &c : cs) {
		lines.push_back(fmt("palette %d %d %.9g", c.row1, c.row2, c.weight));
	}
	for (u64 seed : seeds) {
		lines.push_back(fmt("reset %llu", (unsigned long long)seed));
	}
	const std::vector<std::vector<double>> ref = pyref::run("credits_ref.py", lines);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is not available";
	}
	ASSERT_EQ(lines.size(), ref.size());
	size_t k = 0;

	// Places within 1e-4 of their size (the game's sine is its own); the drawn corners truncate to whole units.
	for (const P &p : ps) {
		const std::vector<double> &r = ref[k++];
		ASSERT_EQ(11u, r.size());
		particle *q = &d->particles[p.n];
		*q = {};
		q->x = p.x;
		q->y = p.y;
		q->z = p.z;
		q->rotation = p.rot;
		q->size = p.size;
		q->movetype = (u8)p.move;
		g_CreditsParticleRotationFrac = p.phase;
		f32 pos[3];
		creditsGetParticlePos(pos, q, p.n);
		EXPECT_NEAR(r[0], pos[0], 1e-4 * (1.0 + fabs(r[0]))) << lines[k - 1];
		EXPECT_NEAR(r[1], pos[1], 1e-4 * (1.0 + fabs(r[1]))) << lines[k - 1];
		const std::vector<Vtx> v = drawnAlone(buf, p.n, nullptr);
		ASSERT_EQ(4u, v.size());
		for (s32 c = 0; c < 4; c++) {
			EXPECT_NEAR(r[2 + 2 * c], v[c].x, 1.0 + 1e-4 * fabs(r[2 + 2 * c])) << lines[k - 1] << " corner " << c;
			EXPECT_NEAR(r[3 + 2 * c], v[c].y, 1.0 + 1e-4 * fabs(r[3 + 2 * c])) << lines[k - 1] << " corner " << c;
			EXPECT_EQ((s16)p.z, v[c].z);
			EXPECT_EQ((s32)r[10] * 4, v[c].colour / 4) << lines[k - 1];
		}
	}
	for (const L &l : ls) {
		const std::vector<double> &r = ref[k++];
		ASSERT_EQ(27u, r.size());
		g_CreditsCurFrame2 = l.frame;
		d->bglayers[0] = {l.type, l.rot, l.pan, l.config};
		Vtx v[9];
		creditsInitBgVertices(v, -1000);
		creditsMap9BgVertices(v, l.type, 0);
		const s32 texnum = g_CreditsBgTypes[l.type].texturenum;
		u32 cols[9];
		creditsChooseBgColours(cols, 0, texnum == 4 || texnum == 38 ? l.alpha * 2 / 3 : l.alpha, l.slot);
		for (s32 i = 0; i < 9; i++) {
			// Corners truncate to whole 32nds; midpoints average the truncated corners.
			EXPECT_NEAR(r[i], v[i].s, 1.5 + 1e-4 * fabs(r[i])) << lines[k - 1] << " vertex " << i;
			EXPECT_NEAR(r[9 + i], v[i].t, 1.5 + 1e-4 * fabs(r[9 + i])) << lines[k - 1] << " vertex " << i;
			EXPECT_EQ((u32)r[18 + i], cols[i]) << lines[k - 1] << " vertex " << i;
		}
	}
	for (const C &c : cs) {
		const std::vector<double> &r = ref[k++];
		ASSERT_EQ(60u, r.size());
		d->particlecolourindex1 = (s8)c.row1;
		d->particlecolourindex2 = (s8)c.row2;
		d->particlecolourweight = c.weight;
		const u32 *cols = nullptr;
		drawnAlone(buf, 0, &cols);
		ASSERT_NE(nullptr, cols);
		for (s32 i = 0; i < 60; i++) {
			const u8 *b = (const u8 *)&cols[i];
			EXPECT_EQ((u32)r[i], (u32)b[0] << 24 | (u32)b[1] << 16 | (u32)b[2] << 8 | b[3]) << lines[k - 1] << " " << i;
		}
	}
	// The generator's model run through the reset gives the same core order: the reset draws its values in
	// the model's number and order.
	for (u64 seed : seeds) {
		const std::vector<double> &r = ref[k++];
		ASSERT_EQ(16u, r.size());
		rngSetSeed(seed);
		creditsReset();
		for (s32 i = 0; i < 16; i++) {
			EXPECT_EQ((u32)r[i], g_CreditsData->coreteammap[i + 1]) << "seed " << seed << " slide " << i + 1;
		}
		d = g_CreditsData;
	}
}

} // namespace
