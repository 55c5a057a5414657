/*
 * The title sequence on a fixed clock with injected actions: the clock the
 * skip guard reads, the skip buttons, the controller mask, the stage change
 * and the music calls are wrapped; the models come from tiny fixture
 * models loaded through the real loader's promotion into the title buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string.h>
#include <string>
#include <vector>

#include "actionmap.h"
#include "assetcatalog.h"
#include "assetprovider.h"
#include "game/lv.h"
#include "game/modeldef.h"
#include "game/modelmgr.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "game/title.h"
#include "lib/joy.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "model_env.h"
#include "oslib.h"
#include "screenmanifest.h"
#include "title_models.h"

extern "C" {
extern f32 g_QvLogoYRotCur;
extern f32 g_QvLogoYRotSpeed;
extern f32 g_QvLogoXRotCur;
extern f32 g_QvLogoScale;
extern f32 g_QvLogoFrac;
extern s32 g_QvLogoUseCombinedModel;
extern f32 g_QvLogoAmbientLightFrac;
extern s32 g_QvLogoBlackTimer;
extern s32 g_QvLogoTitlePresenting;
extern s32 g_QvLogoTitleStep;
extern f32 g_QvLogoTitleStepFrac;
extern s32 g_QvLogoLightMoving;
extern f32 g_QvLogoLightDirFrac;
extern s32 g_QvLogoIsFirstTick;
extern Vtx *g_QvLogoVertices[2];
extern Col *g_QvLogoColours[2];
extern s32 g_QvLogoVtxColIndex;
extern struct model *g_TitleModel;
Gfx *titleRenderQvLogo(Gfx *gdl);
extern struct model *g_TitleModelQvTwo;
extern struct model *g_TitleModelQvThree;
extern u8 g_AltTitleEnabled;
}

namespace {

// [SECTION] the injected world

u64 s_NowUs = 1000000;
std::set<s32> s_Pressed;
u32 s_Controllers = 1;
std::vector<s32> s_StageChanges;
std::vector<std::string> s_Music;
std::map<s32, std::vector<uint8_t>> s_Models;
std::map<s32, std::string> s_Texts;
struct TextCall {
	s32 x, y;
	std::string text;
	u32 colour;
};
std::vector<TextCall> s_TextCalls;
std::vector<std::string> s_Sounds;

const asset_provider_t s_FakeProvider = {};

} // namespace

extern "C" {

u64 __wrap_sysGetMicroseconds(void)
{
	return s_NowUs;
}

s32 __wrap_actionPressed(s32 player, s32 action)
{
	return player == 0 && s_Pressed.count(action) ? 1 : 0;
}

u32 __wrap_joyGetConnectedControllers(void)
{
	return s_Controllers;
}

void __wrap_mainChangeToStage(s32 stagenum)
{
	s_StageChanges.push_back(stagenum);
}

void __wrap_musicQueueStartEvent(u32 tracktype, u32 tracknum, u16 volume)
{
	s_Music.push_back("start " + std::to_string(tracktype) + " " + std::to_string(tracknum) + " " +
		std::to_string(volume));
}

void __wrap_musicQueueStopAllEvent(void)
{
	s_Music.push_back("stopall");
}

void __wrap_musicStartTemporaryPrimary(s32 tracknum)
{
	s_Music.push_back("temporary " + std::to_string(tracknum));
}

s32 __wrap_catalogResolveModelByModelnum(s32 modelnum, catalog_model_result_t *out)
{
	memset(out, 0, sizeof(*out));
	out->modelnum = modelnum;
	out->filenum = 1000 + modelnum;
	if (!s_Models.count(modelnum)) {
		return 0;
	}
	out->handle.provider = &s_FakeProvider;
	out->handle.opaque[0] = (u64)modelnum;
	return 1;
}

/* The provider's load: the model's bytes into dst, promoted as the loader does. */
struct modeldef *__wrap_modeldefLoadFromHandle(asset_data_handle_t *handle, s32 source_filenum, void *dst, s32 size,
	struct texpool *pool)
{
	auto it = s_Models.find((s32)handle->opaque[0]);
	if (it == s_Models.end() || !dst || (s64)it->second.size() > size) {
		return nullptr;
	}
	memcpy(dst, it->second.data(), it->second.size());
	modeldef *def = (modeldef *)dst;
	if (!modelPromoteOffsetsToPointers(def, MODEL_VMA, (uintptr_t)dst, (u32)it->second.size())) {
		return nullptr;
	}
	modelAllocateRwData(def);
	return def;
}

s32 __wrap_assetLoadGetLoadedSize(asset_data_handle_t h)
{
	auto it = s_Models.find((s32)h.opaque[0]);
	return it == s_Models.end() ? 0 : (s32)it->second.size();
}

char *__wrap_langGet(s32 textid)
{
	auto it = s_Texts.find(textid);
	if (it == s_Texts.end()) {
		s_Texts[textid] = "TEXT" + std::to_string(textid);
		it = s_Texts.find(textid);
	}
	return it->second.data();
}

struct sndstate *__wrap_sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
	s32 fxbus, s32 fxmix)
{
	static u8 fake[16];
	s_Sounds.push_back("start " + std::to_string(sound));
	if (handle) {
		*handle = (struct sndstate *)fake;
	}
	return (struct sndstate *)fake;
}

void __wrap_audioStop(struct sndstate *state)
{
	s_Sounds.push_back("stop");
}

/* The weapons of choice of the player current at the call, and their names. */
void __wrap_invGetWeaponOfChoice(s32 *weapon1, s32 *weapon2)
{
	*weapon1 = 10 + g_Vars.currentplayernum;
	*weapon2 = 20 + g_Vars.currentplayernum;
}

const char *__wrap_bgunGetName(s32 weaponnum)
{
	static std::string name;
	name = "gun" + std::to_string(weaponnum);
	return name.c_str();
}

Gfx *__wrap_textRenderProjected(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars,
	struct font *font, u32 colour, s32 width, s32 height, s32 yoffset, s32 lineheight)
{
	s_TextCalls.push_back({*x, *y, text, colour});
	*x += 10 * (s32)strlen(text);
	return gdl;
}
}

namespace {

constexpr s32 kStartTick = 0;

/* One title stage run: program start, the stage reset, then ticks with a render each. */
class TitleRun : public ::testing::Test {
protected:
	void SetUp() override
	{
		qvtest::modelEnvResetHeap();
		mempResetPool(MEMPOOL_STAGE);
		modelmgrSetLvResetting(0);
		modelmgrAllocateSlots(4, 4);
		applied.clear();
		requested.clear();
		s_Pressed.clear();
		s_Controllers = 1;
		s_StageChanges.clear();
		s_Music.clear();
		s_TextCalls.clear();
		s_Texts.clear();
		s_Models.clear();
		for (s32 n : {384, 20, 72, 73, 77, 78}) {
			s_Models[n] = qvtest::titleModelBytes(n);
		}
		osResetType = 0;
		g_AltTitleEnabled = 0;
		g_TitleButtonPressed = 0;
		g_TitleFastForward = 0;
		g_TitleNextMode = -1;
		g_TitleDelayedMode = -1;
		memset(m_gdl, 0, sizeof(m_gdl));
		tickUs = 16667;
		tick = kStartTick;
		titleInit();
		titleReset();
	}

	/* One frame: the clock moves on, the tick runs, the render draws. */
	void step()
	{
		s_NowUs += tickUs;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1;
		const s32 before = g_TitleMode;
		LogMark mark;
		titleTick();
		tick++;
		// A restart of the same mode counts as applied too.
		if (g_TitleMode != before || mark.count("INTRO: Applying mode transition:")) {
			applied.push_back({tick, g_TitleMode});
		}
		if (g_TitleNextMode >= 0 && !requested.count(g_TitleNextMode)) {
			requested[g_TitleNextMode] = tick;
		}
		lastGdlEnd = titleRender(m_gdl);
	}

	/* Steps until the mode is reached (or the limit passes); true when it was. */
	bool runUntilMode(s32 mode, s32 limit = 3000)
	{
		for (s32 i = 0; i < limit && g_TitleMode != mode; i++) {
			step();
		}
		return g_TitleMode == mode;
	}

	s32 renderedCommands() const { return (s32)(lastGdlEnd - m_gdl); }

	Gfx m_gdl[4096];
	Gfx *lastGdlEnd = nullptr;
	u64 tickUs;
	s32 tick;
	std::vector<std::pair<s32, s32>> applied;
	std::map<s32, s32> requested;
};

// [SECTION] the course

TEST_F(TitleRun, RunsTheCourseWithBlackGapsAndHandsOverToTraining)
{
	LogMark mark;
	ASSERT_TRUE(runUntilMode(TITLEMODE_SKIP, 5000));

	const std::vector<s32> order = {TITLEMODE_LEGAL, TITLEMODE_CHECKCONTROLLERS, TITLEMODE_VOSSIKLOGO,
		TITLEMODE_MARIVOLOGO, TITLEMODE_QVLOGO, TITLEMODE_SKIP};
	ASSERT_EQ(applied.size(), order.size());
	for (size_t i = 0; i < order.size(); i++) {
		EXPECT_EQ(applied[i].second, order[i]) << i;
	}
	// From program start the legal screen starts in the first tick, without a gap.
	EXPECT_EQ(applied[0].first, kStartTick + 1);
	// Every later change takes effect three ticks after it was asked for.
	for (size_t i = 1; i < order.size(); i++) {
		EXPECT_EQ(applied[i].first - requested[order[i]], 3) << titleModeName(order[i]);
	}
	// The legal screen waits for both its 2-second guard and timer 211.
	EXPECT_EQ(requested[TITLEMODE_CHECKCONTROLLERS], kStartTick + 1 + 211 - 1);

	// The hand-over.
	EXPECT_EQ(s_StageChanges, std::vector<s32>{0x26});
	EXPECT_EQ(g_TitleNextStage, 0x26);
	EXPECT_EQ(getNumPlayers(), 1);
	EXPECT_EQ(g_Vars.varekplayernum, 0);
	EXPECT_EQ(g_Vars.coopplayernum, -1);
	EXPECT_EQ(g_Vars.antiplayernum, -1);
	EXPECT_EQ(lvGetDifficulty(), 0);
	EXPECT_EQ(g_ViUnblackTimer, 3);
	const std::vector<std::string> lines = mark.lines();
	auto at = [&](const char *text) {
		for (size_t i = 0; i < lines.size(); i++) {
			if (lines[i].find(text) != std::string::npos) return (s32)i;
		}
		return -1;
	};
	const s32 a = at("INTRO: -> titleInitSkip (will call mainChangeToStage)");
	const s32 b = at("INTRO: titleInitSkip() - transitioning out of title sequence");
	const s32 c = at("INTRO: titleInitSkip - calling mainChangeToStage(0x26)");
	ASSERT_GE(a, 0);
	EXPECT_LT(a, b);
	EXPECT_LT(b, c);
	EXPECT_GE(at("INTRO: Legal done -> CHECKCONTROLLERS (timer=211)"), 0);
	EXPECT_GE(at("INTRO: titleTickCheckControllers timer=7 controllers=0x1"), 0);
	EXPECT_GE(at("INTRO: Controller OK -> VOSSIKLOGO"), 0);
	// The studio logo's music starts once its timer reaches 0.
	EXPECT_NE(std::find(s_Music.begin(), s_Music.end(), "start 1 107 32767"), s_Music.end());
	// The first change after the hand-over asks for the studio logo again.
	step();
	EXPECT_GE(mark.count("INTRO: TITLEMODE_SKIP tick -> VOSSIKLOGO"), 1u);
}

TEST_F(TitleRun, WithoutAControllerWaitsOnTheNoControllerScreen)
{
	s_Controllers = 0;
	LogMark mark;
	ASSERT_TRUE(runUntilMode(TITLEMODE_NOCONTROLLER));
	// The check keeps asking during the black gap; the gap is not restarted.
	EXPECT_EQ(mark.count("INTRO: No controller detected -> NOCONTROLLER"), 3u);
	EXPECT_EQ(applied.back().first - requested[TITLEMODE_NOCONTROLLER], 3);
	s_Pressed = {ACTION_FIRE_PRIMARY};
	for (s32 i = 0; i < 600; i++) {
		step();
	}
	EXPECT_EQ(g_TitleMode, TITLEMODE_NOCONTROLLER);
	EXPECT_TRUE(s_StageChanges.empty());
	// It shows its two lines.
	s_TextCalls.clear();
	titleRender(m_gdl);
	ASSERT_EQ(s_TextCalls.size(), 2u);
	EXPECT_EQ(s_TextCalls[0].text, "TEXT22087");
	EXPECT_EQ(s_TextCalls[1].text, "TEXT22088");
	EXPECT_LT(s_TextCalls[0].y, 240);
	EXPECT_GT(s_TextCalls[1].y, s_TextCalls[0].y);
}

TEST_F(TitleRun, LegalScreenNeverLeavesBeforeItsGuard)
{
	// Ticks 10 ms apart: timer 211 comes at 2.11 s; ticks 5 ms apart: the guard holds it until 2 s.
	const struct {
		u64 us;
		s32 leaveTick;
	} cases[] = {{16667, 211}, {10000, 211}, {5000, 401}};
	for (const auto &c : cases) {
		SetUp();
		tickUs = c.us;
		s_Pressed = {ACTION_FIRE_PRIMARY}; // buttons do nothing here
		ASSERT_TRUE(runUntilMode(TITLEMODE_LEGAL));
		while (g_TitleNextMode < 0 && tick < 2000) {
			step();
		}
		EXPECT_EQ(requested[TITLEMODE_CHECKCONTROLLERS], c.leaveTick) << c.us;
	}
}

// [SECTION] shortcuts

TEST_F(TitleRun, ButtonsOnTheStudioLogo)
{
	// A button held from the start counts once the 2-second guard allows: ticks 100 ms apart
	// reach it at timer 17 (an early press), ticks 16.7 ms apart at timer 117 (a late one).
	const struct {
		u64 us;
		s32 resettype;
		s32 nextmode;
		s32 leaveTimer; // 0: right at the press
	} cases[] = {
		{100000, 0, TITLEMODE_MARIVOLOGO, 141}, // early: timer moves to 100, leaves past 140
		{16667, 0, TITLEMODE_MARIVOLOGO, 0},    // late: fast-forward, leaves at once
		{100000, 1, TITLEMODE_QVLOGO, 0},       // warm reset: straight to the title logo
	};
	for (const auto &c : cases) {
		SetUp();
		tickUs = c.us;
		osResetType = c.resettype;
		ASSERT_TRUE(runUntilMode(TITLEMODE_VOSSIKLOGO));
		// Blank for the three ticks the timer counts up from -3.
		for (s32 i = 0; i < 3; i++) {
			EXPECT_EQ(g_TitleTimer, i - 2);
			EXPECT_EQ(renderedCommands(), 4) << "only the clear";
			step();
		}
		EXPECT_GT(renderedCommands(), 4) << "the logo from the fourth tick";
		s_Pressed = {ACTION_RELOAD};
		s32 pressTimer = -1;
		while (g_TitleNextMode < 0 && tick < 2000) {
			step();
			if (g_TitleButtonPressed && pressTimer < 0) {
				pressTimer = g_TitleTimer;
			}
		}
		s_Pressed.clear();
		EXPECT_EQ(g_TitleNextMode, c.nextmode) << c.us << " " << c.resettype;
		EXPECT_EQ(g_TitleButtonPressed, 1);
		if (c.leaveTimer) {
			EXPECT_EQ(pressTimer, 100);
			EXPECT_EQ(g_TitleTimer, c.leaveTimer);
		} else {
			EXPECT_EQ(g_TitleTimer, pressTimer);
			EXPECT_LT(g_TitleTimer, 240);
		}
	}
}

TEST_F(TitleRun, WarmResetOnThePublisherLogoGoesToTheTitleLogoInItsEndState)
{
	tickUs = 100000;
	ASSERT_TRUE(runUntilMode(TITLEMODE_MARIVOLOGO));
	osResetType = 1;
	s_Pressed = {ACTION_USE};
	while (g_TitleNextMode < 0 && tick < 2000) {
		step();
	}
	s_Pressed.clear();
	EXPECT_EQ(g_TitleNextMode, TITLEMODE_QVLOGO);
	EXPECT_LT(g_TitleTimer, 140);
	ASSERT_TRUE(runUntilMode(TITLEMODE_QVLOGO));
	// Pressed before: no black frames, no spin, the title text in step 1 at 0.63.
	EXPECT_EQ(g_QvLogoBlackTimer, 0);
	EXPECT_EQ(g_QvLogoYRotSpeed, 0);
	EXPECT_EQ(g_QvLogoTitleStep, 1);
	EXPECT_GE(g_TitleTimer, 549);
	EXPECT_NE(std::find(s_Music.begin(), s_Music.end(), "temporary 1"), s_Music.end());
}

TEST_F(TitleRun, TitleLogoPressRestartsAtEndStateThenHandsOverAfter666)
{
	// Ticks 100 ms apart: the 3-second guard passes at timer 30, long before the logo ends.
	tickUs = 100000;
	ASSERT_TRUE(runUntilMode(TITLEMODE_QVLOGO));
	EXPECT_EQ(g_TitleButtonPressed, 0);
	while (!titleGuardCanSkip(3000)) {
		step();
	}
	ASSERT_LE(g_TitleTimer, 548);
	s_Pressed = {ACTION_PAUSE};
	step();
	s_Pressed.clear();
	EXPECT_EQ(g_TitleNextMode, TITLEMODE_QVLOGO);
	const s32 pressTick = tick;
	for (s32 i = 0; i < 3; i++) {
		step();
	}
	// Restarted three ticks later in its end state.
	EXPECT_EQ(applied.back(), std::make_pair(pressTick + 3, (s32)TITLEMODE_QVLOGO));
	EXPECT_EQ(g_QvLogoTitleStep, 1);
	EXPECT_GE(g_TitleTimer, 549);
	// With the press on record it leaves once its timer passes 666.
	while (g_TitleNextMode < 0 && tick < pressTick + 1000) {
		step();
	}
	EXPECT_EQ(g_TitleNextMode, TITLEMODE_SKIP);
	EXPECT_EQ(g_TitleTimer, 667);
	ASSERT_TRUE(runUntilMode(TITLEMODE_SKIP));
	EXPECT_EQ(s_StageChanges, std::vector<s32>{0x26});
}

TEST_F(TitleRun, AlternativeTitleHandsOverQuietlyToItsStage)
{
	g_AltTitleEnabled = 1;
	LogMark mark;
	ASSERT_TRUE(runUntilMode(TITLEMODE_SKIP, 5000));
	EXPECT_EQ(s_StageChanges, std::vector<s32>{0x5c});
	EXPECT_EQ(g_TitleNextStage, 0x26);
	EXPECT_EQ(mark.count("INTRO: titleInitSkip() - transitioning out"), 0u);
}

// [SECTION] gap rules and entry points

TEST_F(TitleRun, RepeatedRequestKeepsOneGapAndADifferentOneRestartsIt)
{
	ASSERT_TRUE(runUntilMode(TITLEMODE_LEGAL));
	titleSetNextMode(TITLEMODE_NOCONTROLLER);
	step(); // gap tick 1
	titleSetNextMode(TITLEMODE_NOCONTROLLER);
	step(); // gap tick 2: the same request is dropped
	EXPECT_EQ(g_TitleMode, TITLEMODE_LEGAL);
	EXPECT_EQ(renderedCommands(), 0) << "nothing drawn during the gap";
	step();
	EXPECT_EQ(g_TitleMode, TITLEMODE_NOCONTROLLER);

	titleSetNextMode(TITLEMODE_LEGAL);
	step();
	titleSetNextMode(TITLEMODE_CHECKCONTROLLERS); // a different mode restarts the gap
	step();
	step();
	EXPECT_EQ(g_TitleMode, TITLEMODE_NOCONTROLLER);
	step();
	EXPECT_EQ(g_TitleMode, TITLEMODE_CHECKCONTROLLERS);
}

TEST_F(TitleRun, AiCommandsStartScreensAtOnce)
{
	const struct {
		u32 value;
		s32 mode;
	} cases[] = {{1, TITLEMODE_VOSSIKPRESENTS1}, {2, TITLEMODE_VOSSIKLOGO}, {3, TITLEMODE_MARIVOLOGO},
		{4, TITLEMODE_VOSSIKPRESENTS2}, {5, TITLEMODE_QVLOGO}, {6, TITLEMODE_NONE}, {0, TITLEMODE_NONE}};
	for (const auto &c : cases) {
		titleExit();
		g_TitleNextMode = TITLEMODE_LEGAL;
		titleInitFromAiCmd(c.value);
		EXPECT_EQ(g_TitleMode, c.mode) << c.value;
		EXPECT_FALSE(titleIsChangingMode()) << c.value;
		EXPECT_EQ(titleIsKeepingMode(), c.mode != TITLEMODE_NONE) << c.value;
		EXPECT_EQ(func0f01ad5c(),
			c.mode != TITLEMODE_NONE && c.mode != TITLEMODE_VOSSIKPRESENTS1 && c.mode != TITLEMODE_VOSSIKPRESENTS2);
	}
	titleExit();
	EXPECT_EQ(g_TitleMode, TITLEMODE_NONE);
}

TEST_F(TitleRun, PresentsScreenInStage4eAsksForTheLogoAfter300)
{
	// Straight after the stage reset: the screen starts without waiting out the reset's gap.
	g_Vars.lvupdate60 = 1;
	titleInitFromAiCmd(1);
	tickUs = 100000;
	s32 ticks = 0;
	while (!titleIsChangingMode() && ticks < 1000) {
		s_NowUs += tickUs;
		titleTickOld();
		ticks++;
	}
	EXPECT_EQ(g_TitleNextMode, TITLEMODE_QVLOGO);
	EXPECT_EQ(g_TitleTimer, 301);
	// The old tick never applies the request.
	titleTickOld();
	EXPECT_EQ(g_TitleMode, TITLEMODE_VOSSIKPRESENTS1);
}

TEST_F(TitleRun, MissingModelsSkipTheirScreens)
{
	const struct {
		s32 missing;
		s32 mode;
		s32 next;
		const char *line;
	} cases[] = {
		{384, TITLEMODE_VOSSIKLOGO, TITLEMODE_MARIVOLOGO, "INTRO: Vossik logo modeldef load failed -- skipping mode"},
		{20, TITLEMODE_MARIVOLOGO, TITLEMODE_QVLOGO, "INTRO: Marivo logo modeldef load failed -- skipping mode"},
		{77, TITLEMODE_QVLOGO, TITLEMODE_SKIP, "QVTWO missing or no FRONTSIDE part"},
	};
	for (const auto &c : cases) {
		SetUp();
		s_Models.erase(c.missing);
		LogMark mark;
		ASSERT_TRUE(runUntilMode(c.mode));
		EXPECT_EQ(g_TitleNextMode, c.next) << c.missing;
		EXPECT_EQ(mark.count(c.line), 1u) << c.missing;
		EXPECT_EQ(mark.count("CATALOG.MISS: title modelnum="), 1u) << c.missing;
	}
}

// [SECTION] screens

TEST_F(TitleRun, LegalScreenShowsTheBuildRowsWhateverTheBankSays)
{
	s_Texts[22098] = "bank version";
	s_Texts[22099] = "bank region";
	ASSERT_TRUE(runUntilMode(TITLEMODE_LEGAL));
	s_TextCalls.clear();
	titleRender(m_gdl);
	auto find = [&](s32 x, s32 y) -> const TextCall * {
		for (const TextCall &t : s_TextCalls) {
			if (t.y == y && t.x == x) return &t;
		}
		return nullptr;
	};
	const TextCall *row9 = find(249, 207);
	const TextCall *row10 = find(249, 227);
	const TextCall *row15 = find(286, 319);
	ASSERT_TRUE(row9 && row10 && row15);
	EXPECT_EQ(row9->text, "Qorvane Vell (dev)");
	EXPECT_EQ(row10->text, "ntsc-final");
	EXPECT_EQ(row15->text, "TEXT22089");
	EXPECT_EQ(row15->colour, 0xffffffffu);
	EXPECT_EQ(find(249, 247)->colour, 0xffd700ffu);
	EXPECT_EQ(find(249, 267)->colour, 0x00cc00ffu);
	EXPECT_EQ(find(69, 207)->colour, 0x7f7fffffu);
	// 18 text rows: 23 rows less four rules and the image.
	EXPECT_EQ(s_TextCalls.size(), 18u);
}

TEST(TitleTypewriter, TypesOneCharacterEveryThreeTicksAndSettlesAfter60)
{
	s_Texts[22021] = "ABCDEFGHIJ";
	Gfx gdl[64];
	const struct {
		s32 timer;
		size_t drawn;
		s32 lastcomponent;
	} cases[] = {
		{2, 0, -1},   // nothing at 2 or less
		{3, 1, 242},  // the first character flashes at r = 3
		{29, 9, 233}, // the ninth arrived at timer 27: r = 5
		{30, 10, 242},
		{86, 10, 4},
		{87, 10, 0}, // the last character is settled
		{500, 10, 0},
	};
	for (const auto &c : cases) {
		s_TextCalls.clear();
		s32 x = 0;
		s32 y = 0;
		s32 comp = -1;
		titleRenderTypewriterText(gdl, &x, &y, 22021, c.timer, &comp);
		EXPECT_EQ(s_TextCalls.size(), c.drawn) << c.timer;
		EXPECT_EQ(comp, c.lastcomponent) << c.timer;
		if (c.drawn) {
			EXPECT_EQ(s_TextCalls.back().colour, 0x7f7f00ffu | ((u32)c.lastcomponent << 8)) << c.timer;
		}
	}
}

TEST_F(TitleRun, PresentsTypingSoundRunsWhileCharactersFlash)
{
	s_Texts[22021] = "ABCDEFGHI";
	titleInitFromAiCmd(1);
	s_Sounds.clear();
	const struct {
		s32 timer;
		std::vector<std::string> sounds;
	} cases[] = {
		{2, {}},          // nothing typed yet
		{10, {"start 62"}}, // the third character at r = 4
		{20, {}},         // still typing: the sound keeps playing
		{60, {"stop"}},   // the last character at r = 36: settled
		{61, {}},
	};
	for (const auto &c : cases) {
		s_Sounds.clear();
		g_TitleTimer = c.timer;
		titleRender(m_gdl);
		EXPECT_EQ(s_Sounds, c.sounds) << c.timer;
	}
	g_TitleTimer = 10;
	titleRender(m_gdl);
	s_Sounds.clear();
	titleExit();
	EXPECT_EQ(s_Sounds, std::vector<std::string>{"stop"});
}

TEST(TitlePlayers, WeaponOfChoiceNameIsTheGivenPlayersAndTheCurrentOneComesBack)
{
	setNumPlayers(3);
	EXPECT_EQ(getNumPlayers(), 3);
	setCurrentPlayerNum(2);
	EXPECT_STREQ(mpPlayerGetWeaponOfChoiceName(1, 0), "gun11");
	EXPECT_STREQ(mpPlayerGetWeaponOfChoiceName(1, 1), "gun21");
	EXPECT_STREQ(mpPlayerGetWeaponOfChoiceName(0, 1), "gun20");
	EXPECT_EQ(g_Vars.currentplayernum, 2);
	setNumPlayers(1);
}

TEST_F(TitleRun, EndStateValues)
{
	titleSkipToQvTitle();
	EXPECT_EQ(g_QvLogoYRotCur, 0);
	EXPECT_EQ(g_QvLogoXRotCur, 0);
	EXPECT_FLOAT_EQ(g_QvLogoScale, 0.35f);
	EXPECT_EQ(g_QvLogoFrac, 1);
	EXPECT_EQ(g_QvLogoUseCombinedModel, 1);
	EXPECT_EQ(g_QvLogoAmbientLightFrac, 0);
	EXPECT_EQ(g_QvLogoBlackTimer, 0);
	EXPECT_EQ(g_QvLogoTitlePresenting, 1);
	EXPECT_EQ(g_QvLogoTitleStep, 1);
	EXPECT_FLOAT_EQ(g_QvLogoTitleStepFrac, 0.63f);
	EXPECT_EQ(g_QvLogoLightMoving, 1);
	EXPECT_FLOAT_EQ(g_QvLogoLightDirFrac, 0.19975f);
	EXPECT_EQ(g_TitleTimer, 549);
	EXPECT_EQ(g_QvLogoIsFirstTick, 0);
	EXPECT_EQ(s_Music, std::vector<std::string>{"temporary 1"});
}

// [SECTION] title logo arrays

TEST_F(TitleRun, TitleTextArraysAreCarvedOnlyWhenTheyFit)
{
	// A front part of 8,000 vertices: the model (128 KB) fits, its arrays (256 KB more) do not.
	const struct {
		int verts;
		bool fits;
	} cases[] = {{4, true}, {3, true}, {8000, false}};
	for (const auto &c : cases) {
		SetUp();
		qvtest::TitleModelShape shape;
		shape.verts = 4;
		shape.firstverts = c.verts;
		s_Models[77] = qvtest::titleModelBytes(77, shape);
		LogMark mark;
		g_TitleMode = TITLEMODE_QVLOGO;
		g_TitleNextMode = -1;
		titleInitFromAiCmd(5);
		EXPECT_EQ(g_QvLogoVertices[0] != nullptr, c.fits) << c.verts;
		EXPECT_EQ(titleIsChangingMode(), !c.fits) << c.verts;
		if (c.fits) {
			const u8 *buf = var8009cca0;
			const u8 *end = buf + TITLE_MODEL_BUFFER_SIZE;
			const u32 vtxbytes = ((u32)c.verts * 12 + 7) & ~7u;
			const u32 colbytes = ((u32)c.verts * 4 + 7) & ~7u;
			EXPECT_EQ((const u8 *)g_QvLogoVertices[1] - (const u8 *)g_QvLogoVertices[0], (ptrdiff_t)vtxbytes);
			EXPECT_EQ((const u8 *)g_QvLogoColours[0] - (const u8 *)g_QvLogoVertices[1], (ptrdiff_t)vtxbytes);
			EXPECT_EQ((const u8 *)g_QvLogoColours[1] - (const u8 *)g_QvLogoColours[0], (ptrdiff_t)colbytes);
			EXPECT_LE((const u8 *)g_QvLogoColours[1] + colbytes, end);
			EXPECT_EQ(((uintptr_t)g_QvLogoVertices[0] - (uintptr_t)buf) % 64, 0u);
		} else {
			EXPECT_EQ(mark.count("QVTWO missing or no FRONTSIDE part"), 1u);
		}
		titleExit();
	}
}

TEST_F(TitleRun, MorphMovesTowardsTheTargetPartAndUsesTheSmallerCount)
{
	// The first part of the pair holds 6 vertices, the second 4: only 4 move.
	qvtest::TitleModelShape shape;
	shape.verts = 4;
	shape.firstverts = 6;
	s_Models[77] = qvtest::titleModelBytes(77, shape);
	s_Models[78] = qvtest::titleModelBytes(78, shape);
	g_TitleButtonPressed = 1; // start at the end state: step 1, fraction 0.63
	titleInitFromAiCmd(5);
	ASSERT_NE(g_QvLogoVertices[0], nullptr);
	memset(g_QvLogoVertices[0], 0xee, 6 * 12);
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60freal = 1;
	g_QvLogoVtxColIndex = 0;
	titleRenderQvLogo(m_gdl);
	// Step 1 grew by 0.09 to 0.72: model 78 drawn backward (fraction >= 0.5) from part 3 to part 2.
	ASSERT_EQ(g_QvLogoTitleStep, 1);
	const f32 sf = g_QvLogoTitleStepFrac;
	ASSERT_NEAR(sf, 0.72f, 1e-5);
	const s32 m = 65536 - (s32)(sf * 65536);
	const Vtx *v = g_QvLogoVertices[0];
	for (s32 j = 0; j < 4; j++) {
		const s32 src = j * 10 + 1000;
		const s32 dst = j * 10;
		EXPECT_EQ(v[j].x, (s16)(src + m * (dst - src) / 65536)) << j;
	}
	// The colours are normalised blends of +y and +x, with the vertex alpha sf * 256;
	// the fifth and sixth vertices of the bigger part are never written.
	EXPECT_EQ((u8)(v[4].x & 0xff), 0xee);
	const Col *c = g_QvLogoColours[0];
	EXPECT_GT((s8)c[0].r, 0);
	EXPECT_GT((s8)c[0].g, 0);
	EXPECT_EQ(c[0].a, (u8)(sf * 256));
}

TEST_F(TitleRun, LogoSidesVanishOnceTheSideLightIsOut)
{
	g_TitleButtonPressed = 1; // the end state: the side light is out
	titleInitFromAiCmd(5);
	ASSERT_NE(g_TitleModel, nullptr);
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60freal = 1;
	auto partList = [](s32 partnum) {
		modelnode *node = modelGetPart(g_TitleModel->definition, partnum);
		return ((modelrwdata_dl *)modelGetNodeRwData(g_TitleModel, node))->gdl;
	};
	auto opaList = [](s32 partnum) { return modelGetPart(g_TitleModel->definition, partnum)->rodata->dl.opagdl; };
	// Each side's own list: the light (count word and two loads), then a branch to the part's list.
	auto drawsThrough = [&](s32 partnum) {
		const Gfx *g = partList(partnum);
		return (g[0].words.w0 >> 24) == GBI_MOVEWORD && (g[3].words.w0 >> 24) == GBI_DL
			&& (g[3].words.w0 & 0x10000) && (const Gfx *)g[3].words.w1 == opaList(partnum);
	};
	const struct {
		f32 sidelight;
		bool sides;
	} cases[] = {{0, false}, {0.5f, true}};
	for (const auto &c : cases) {
		g_QvLogoAmbientLightFrac = c.sidelight;
		titleRenderQvLogo(m_gdl);
		EXPECT_TRUE(drawsThrough(2)) << c.sidelight;
		for (s32 side : {4, 6, 8}) {
			EXPECT_EQ(drawsThrough(side), c.sides) << side;
			if (!c.sides) {
				EXPECT_EQ(partList(side)[0].words.w0 >> 24, (uintptr_t)GBI_ENDDL) << side;
			}
		}
	}
	titleExit();
}

} // namespace
