// The menu render pass over the real primitives and menu records: what it
// draws with no menu open, background fades, the HUD piece's cycle, the
// dialog hand-over order (recorded from the GUI's hot-swap check), banners,
// the join prompts and the network line (recorded text draws), the music
// by root, the background choice, and the menu models' requests and scissor.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "framesvc.h"
#include "game/bg.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menumodel.h"
#include "game/menurender.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/text.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "alloc_count.h"
#include "gbi_builder.h"
#include "model_env.h"
#include "stage_heap_fixture.h"

namespace {

std::vector<const menudialog *> s_HandedOver;
std::vector<std::string> s_Texts;
// Pushed together with s_Texts, so index i of both lists is one draw as long as they are cleared
// together.
std::vector<u32> s_TextColours;
bool s_GuiActive;
s32 s_NumPlayers = 1;
u32 s_Connected;
s32 s_HealthBars;

} // namespace

extern "C" {

s32 __wrap_qvguiHotswapCheck(struct menudialogdef *def, struct menudialog *dialog, struct menu *menu)
{
	(void)def;
	(void)menu;
	// Only the pointer is kept, so tests compare addresses with the fixture's dialogs array rather
	// than dialog contents.
	s_HandedOver.push_back(dialog);
	return 1;
}

s32 __wrap_qvguiIsActive(void)
{
	return s_GuiActive;
}

/* Bank texts stay where they are, as the real banks' do. */
char *__wrap_langGet(s32 id)
{
	// Map nodes do not move when other ids are inserted, so a returned pointer stays usable while
	// further texts are fetched in the same frame.
	static std::map<s32, std::string> s_Bank;
	std::string &t = s_Bank[id];
	// Id 20962 has to be a format string, because the join prompt is expected to come out as "P1 "
	// and "P2 ". The other ids return their own number, which lets a test name the text it
	// expects.
	t = id == 20962 ? "P%d " : "T" + std::to_string(id);
	return t.data();
}

void __wrap_textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *chars,
	struct font *font, s32 lineheight)
{
	(void)chars;
	(void)font;
	(void)lineheight;
	*textheight = 10;
	*textwidth = 5 * (s32)strlen(text);
}

Gfx *__wrap_textRenderProjected(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars,
	struct font *font, u32 colour, s32 width, s32 height, s32 yoffset, s32 lineheight)
{
	(void)chars;
	(void)font;
	(void)width;
	(void)height;
	(void)yoffset;
	(void)lineheight;
	// Copies the characters, so the record survives if the caller reuses its buffer. No command is
	// emitted and gdl comes back unchanged, so text adds nothing to the decoded lists.
	s_Texts.push_back(text);
	s_TextColours.push_back(colour);
	*y += 10;
	return gdl;
}

s32 __wrap_getNumPlayers(void)
{
	return s_NumPlayers;
}

u32 __wrap_joyGetConnectedControllers(void)
{
	return s_Connected;
}

s32 __wrap_mpIsParticipantActive(s32 index)
{
	(void)index;
	return 0;
}

/* A marker command in place of the health bar. */
Gfx *playerRenderHealthBar(Gfx *gdl)
{
	s_HealthBars++;
	// Takes exactly one command, so the list stays well formed and the bar's effect on its length
	// is fixed.
	gdl->words.w0 = 0x5A5A5A5A;
	gdl->words.w1 = 0;
	return gdl + 1;
}

}

namespace {

struct Cmd {
	u32 w0;
	// Pointer-wide because this word can hold a host address, which blurAlphas reads through.
	uintptr_t w1;
};

std::vector<Cmd> decode(const Gfx *from, const Gfx *to)
{
	std::vector<Cmd> out;
	for (const Gfx *g = from; g < to; g++) {
		out.push_back({(u32)g->words.w0, g->words.w1});
	}
	return out;
}

/* Alphas of the blur quads (the tint colour's low byte) in order. */
std::vector<u32> blurAlphas(const std::vector<Cmd> &c)
{
	std::vector<u32> out;
	// Matches three commands in a row: colour, vertices, triangles. Writing i + 2 < size keeps
	// lists shorter than three from wrapping the unsigned size. The vertex pointer is followed
	// only after both neighbours match, and s == 1280 on the second vertex tells a blur quad from
	// other quads. The pointers lead to data outside the list, so call this before that data is
	// reused.
	for (size_t i = 0; i + 2 < c.size(); i++) {
		if (c[i].w0 == 0x07000004u && c[i + 2].w0 == 0xB1000002u && ((const Vtx *)c[i + 1].w1)[1].s == 1280) {
			out.push_back(((const u8 *)c[i].w1)[3]);
		}
	}
	return out;
}

size_t count(const std::vector<Cmd> &c, u32 w0, uintptr_t w1)
{
	size_t n = 0;
	for (const Cmd &k : c) {
		n += k.w0 == w0 && k.w1 == w1;
	}
	return n;
}

class MenuRender : public qvtest::StageHeapTest {
protected:
	// Each render starts again at the front of this buffer, so a frame must fit in 32768 commands
	// and overwrites the one before it.
	std::vector<Gfx> buf = std::vector<Gfx>(32768);
	menudialogdef defs[3] = {};
	menudialog dialogs[3] = {};
	player m_Player{};

	void SetUp() override
	{
		StageHeapTest::SetUp();
		gfxReset();
		viSetSize(320, 240);
		viSetBufSize(320, 240);
		viSetViewPosition(0, 0);
		viSetViewSize(320, 240);
		memset(&g_MenuData, 0, sizeof(g_MenuData));
		memset(g_Menus, 0, sizeof(g_Menus));
		// The memset leaves banner 0, which is a number and not "none". The value -1 means no
		// banner, for each menu and for the global one below.
		for (menu &m : g_Menus) {
			m.bannernum = -1;
		}
		g_MenuData.bannernum = -1;
		// 255 means that no background change is pending; 0 would be a fade towards no background.
		g_MenuData.nextbg = 255;
		g_MenuBlurFb = -1;
		g_StageIndex = 0;
		memset(&m_Player, 0, sizeof(m_Player));
		g_Vars.currentplayer = &m_Player;
		g_Vars.currentplayernum = 0;
		// One 60th per frame, which makes per-frame steps exact: the join prompt's alpha is 3
		// after one frame.
		g_Vars.diffframe60 = 1;
		g_NetMode = 0;
		s_HandedOver.clear();
		s_Texts.clear();
		s_TextColours.clear();
		s_GuiActive = false;
		s_NumPlayers = 1;
		s_Connected = 0;
		s_HealthBars = 0;
		for (int i = 0; i < 3; i++) {
			dialogs[i].definition = &defs[i];
			dialogs[i].type = 1;
		}
	}
	// m_Player is a member of the fixture, so the global pointer would dangle once the test object
	// is destroyed.
	void TearDown() override { g_Vars.currentplayer = nullptr; }

	std::vector<Cmd> frame()
	{
		gfxSwapBuffers();
		return decode(buf.data(), menuRender(buf.data()));
	}
	/* Player 0 with a current dialog and a sibling sliding out beside it. */
	void openTwo(s32 root)
	{
		g_MenuData.count = 1;
		g_MenuData.root = root;
		menu &m = g_Menus[0];
		m.depth = 1;
		m.layers[0].numsiblings = 2;
		// The outgoing dialog sits at index 0 and the current one at index 1. Type 0 with a
		// transitionfrac of 0.5 holds the first halfway through its slide, so both are due for
		// drawing.
		m.layers[0].siblings[0] = &dialogs[1];
		m.layers[0].siblings[1] = &dialogs[0];
		dialogs[1].type = 0;
		dialogs[1].transitionfrac = 0.5f;
		m.curdialog = &dialogs[0];
	}
};

TEST_F(MenuRender, NoMenuOpenDrawsBackgroundsHudPieceAndHealthBarButHandsNothingOver)
{
	g_MenuData.bg = MENUBG_BLUR;
	g_MenuData.hudpiecepending = 1;
	g_MenuData.root = MENUROOT_MAINMENU;
	std::vector<Cmd> c = frame();
	EXPECT_EQ(blurAlphas(c), (std::vector<u32>{255, 127, 127}));
	EXPECT_EQ(count(c, 0x3AFFFFFF, 0x30), 2u) << "aspect bits, set again after the health bar";
	EXPECT_EQ(count(c, 0xB6000000, 1), 1u) << "the HUD piece was drawn";
	EXPECT_EQ(s_HealthBars, 1);
	EXPECT_TRUE(s_HandedOver.empty());
	// Only the top byte is compared, as the low bits carry parameters.
	EXPECT_EQ(c.back().w0 & 0xFF000000u, 0x01000000u) << "ends with the player's perspective";
	EXPECT_EQ(g_ScaleX, 1);

	// Without a background and no fade the health bar is not drawn.
	g_MenuData.bg = 0;
	s_HealthBars = 0;
	frame();
	EXPECT_EQ(s_HealthBars, 0);
}

TEST_F(MenuRender, BackgroundLayersFollowTheFade)
{
	struct Case {
		u8 bg, nextbg;
		f32 frac;
		std::vector<u32> alphas;
	} cases[] = {
		{MENUBG_BLUR, 255, 0.3f, {255, 127, 127}},
		{MENUBG_BLUR, 0, 0.25f, {191, 95, 95}},                 /* fading out by 1 - bgfrac */
		{MENUBG_BLUR, MENUBG_CONE, 0.5f, {255, 127, 127, 255}}, /* then the cone's one blur pass */
		{0, MENUBG_BLUR, 0.5f, {127, 63, 63}},
	};
	// The numbers are truncated products. Fading blur out at 0.25 leaves 0.75: 255 * 0.75 = 191.25
	// gives 191, and 127 * 0.75 = 95.25 gives 95. Fading in at 0.5 gives 127 and 63. With nextbg
	// 255 the 0.3 is ignored, and under an incoming cone the old blur keeps its full alpha.
	for (const Case &k : cases) {
		g_MenuData.bg = k.bg;
		g_MenuData.nextbg = k.nextbg;
		g_MenuData.bgfrac = k.frac;
		EXPECT_EQ(blurAlphas(frame()), k.alphas) << (int)k.bg << " " << (int)k.nextbg;
	}
	// A black background is the GUI's while a GUI menu owns input.
	g_MenuData.bg = MENUBG_BLACK;
	g_MenuData.nextbg = 255;
	// The fill is detected by list length alone, so nothing but s_GuiActive may change between the
	// two frames.
	const size_t withFill = frame().size();
	s_GuiActive = true;
	EXPECT_LT(frame().size(), withFill);
}

TEST_F(MenuRender, HudPieceOpensThenRetractsWithItsAnimationBackwards)
{
	// A one-shot request: the next frame turns it into hudpiecepending and clears it.
	g_MenuData.hudpieceopening = 1;
	openTwo(MENUROOT_MAINMENU);
	frame();
	EXPECT_EQ(g_MenuData.hudpiecepending, 1);
	EXPECT_EQ(g_MenuData.hudpieceopening, 0);
	EXPECT_EQ(g_MenuData.usezbuf, 1);

	g_MenuData.root = MENUROOT_MPPAUSE; /* not a root the piece shows on */
	frame();
	// Leaving takes two frames here. The first only marks the piece for removal and reverses its
	// animation; the second finds the animation over and drops the piece.
	EXPECT_EQ(g_MenuData.hudpiece.removingpiece, 1);
	EXPECT_EQ(g_MenuData.hudpiece.reverseanim, 1);
	frame(); /* the reverse animation has ended */
	EXPECT_EQ(g_MenuData.hudpiecepending, 0);
	EXPECT_EQ(g_MenuData.hudpiece.removingpiece, 0);
}

TEST_F(MenuRender, SlidingDialogGoesFirstAndBannersHonourNoBanner)
{
	openTwo(MENUROOT_MAINMENU);
	g_Menus[0].bannernum = 7;
	frame();
	ASSERT_EQ(s_HandedOver.size(), 2u);
	EXPECT_EQ(s_HandedOver[0], &dialogs[1]);
	EXPECT_EQ(s_HandedOver[1], &dialogs[0]);
	// Banner 7: its text, the second line, both with shadows, and the "TM".
	EXPECT_EQ(s_Texts, (std::vector<std::string>{"T20971", "T20975", "T20971", "T20975", "TM"}));
	// Entries 0 and 1 are the opaque black shadows of both lines, and 2 and 3 the lines
	// themselves, so the shadows must be drawn first to lie underneath.
	EXPECT_EQ(s_TextColours[0], 0x000000FFu);
	EXPECT_EQ(s_TextColours[2], 0xBFBFFFFFu);

	s_Texts.clear();
	g_Menus[0].bannernum = 3;
	frame();
	EXPECT_EQ(s_Texts.size(), 4u) << "no TM on other banners";

	s_Texts.clear();
	// The flag is on the current dialog's definition and wins even though bannernum is still 3.
	defs[0].flags = MENUDIALOGFLAG_NOBANNER;
	frame();
	EXPECT_TRUE(s_Texts.empty());

	// Pause roots hand over only the current dialog.
	s_HandedOver.clear();
	g_MenuData.root = MENUROOT_MPPAUSE;
	frame();
	EXPECT_EQ(s_HandedOver, (std::vector<const menudialog *>{&dialogs[0]}));
}

TEST_F(MenuRender, NetworkLineReplacesTheJoinPrompts)
{
	openTwo(MENUROOT_MPSETUP);
	// One bit per controller: 0x3 connects players 0 and 1, so player 2's alpha has to stay 0.
	s_Connected = 0x3;
	frame();
	// Players 0 and 1 (connected, not participating) fade in by 3 per 60th.
	EXPECT_EQ(g_MenuData.playerjoinalpha[0], 3);
	EXPECT_EQ(g_MenuData.playerjoinalpha[2], 0);
	EXPECT_EQ(s_Texts, (std::vector<std::string>{"P1 ", "T20963", "P2 ", "T20963"}));
	// The low byte is the alpha, 3 after the first frame, matching playerjoinalpha[0].
	EXPECT_EQ(s_TextColours[0], 0x5070FF03u);

	s_Texts.clear();
	s_TextColours.clear();
	g_NetMode = 2;
	frame();
	ASSERT_EQ(s_Texts.size(), 1u);
	EXPECT_EQ(s_Texts[0], "Client: ID 0");
	EXPECT_EQ(s_TextColours[0], 0x00FF00FFu);

	// With no menu open the call resets the alpha, so the prompts fade in from nothing next time.
	g_MenuData.count = 0;
	func0f0f8300();
	EXPECT_EQ(g_MenuData.playerjoinalpha[0], 0);
}

TEST_F(MenuRender, SixHundredFramesAllocateNothing)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "needs the sanitizer's allocation hooks";
	}
	openTwo(MENUROOT_MAINMENU);
	g_MenuData.bg = MENUBG_SUCCESS;
	g_MenuData.hudpieceopening = 1;
	g_Vars.diffframe240f = 4.0f;
	g_Menus[0].menumodel.newparams = 0x80000000u | 2u << 10 | 1u; /* the character preview's request */
	// Warm-up frames let one-time allocations happen before the count starts.
	for (int i = 0; i < 3; i++) {
		frame(); /* the request is dropped once, with its warning, before counting */
		menuRenderModel(buf.data(), &g_Menus[0].menumodel, 0);
	}
	// Two dialogs are recorded per frame, so 2 * 600 entries plus some slack are reserved;
	// otherwise the recorder's own growth would be counted as an allocation.
	s_HandedOver.reserve(s_HandedOver.size() + 2 * 600 + 8);
	alloccount::start();
	for (int i = 0; i < 600; i++) {
		gfxSwapBuffers();
		// Calls menuRender directly, because frame() decodes into a vector and would allocate on
		// each pass.
		Gfx *g = menuRender(buf.data());
		menuRenderModel(g, &g_Menus[0].menumodel, 0);
	}
	EXPECT_EQ(alloccount::stop(), 0);
	// Guards against a hollow pass: zero allocations would prove little if the background had
	// drawn nothing.
	EXPECT_NE(g_MenuParticles, nullptr) << "the success background drew its particles";
}

/* A model of a root, a display-list part 0 of four vertices and position
 * parts 1, 2 and 6, with its list relocated as the file loader would. */
struct DrawnModel {
	qvtest::LoadedModel lm;
	Gfx *gdl;

	static std::vector<uint8_t> build(uint32_t *gdlat)
	{
		using MB = qvtest::ModelFileBuilder;
		MB b;
		b.setNumMatrices(1);
		const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		const uint32_t verts = b.addVertices(4);
		b.addColours(1);
		const uint32_t dl = b.addDl(0, 0, verts, 4, 1, 0);
		const uint32_t surface = b.addNode(MB::DL, dl);
		b.link(root, surface);
		const uint32_t p1 = b.addNode(MB::POSITION, b.addPosition(0, 10, 0, 1, 0));
		b.link(root, p1);
		const uint32_t p2 = b.addNode(MB::POSITION, b.addPosition(0, 20, 0, 2, 0));
		b.link(root, p2);
		const uint32_t p6 = b.addNode(MB::POSITION, b.addPosition(0, 76, 0, 6, 0));
		b.link(root, p6);
		b.setParts({{0, surface}, {1, p1}, {2, p2}, {6, p6}});
		*gdlat = b.addGdl(3);
		// A command takes 16 bytes, with its first word at offset 0 and its pointer-wide word at
		// offset 8, so the second command starts at 16.
		b.put32(*gdlat, 0x04300030); /* four vertices from segment 4 */
		b.put64(*gdlat + 8, gbi::segAddr(4, 0));
		b.put32(*gdlat + 16, 0xB1000002);
		b.put64(*gdlat + 24, 0x3210);
		b.putPtr(dl, *gdlat);
		return b.bytes();
	}
	explicit DrawnModel(skeleton *skel) : lm(bytes(), false)
	{
		gdl = lm.at<Gfx>(m_Gdl);
		lm.def->skel = skel;
		lm.def->parts[0]->rodata->dl.opagdl = gdl;
	}
	void place(menumodel &m, u8 *area, u32 len)
	{
		memset(&m, 0, sizeof(m));
		menuResetModel(&m, len, 0);
		// The reset leaves allocstart null and newparams at 0xFFFF, so both are overwritten
		// afterwards. Clearing newparams leaves no request pending, and the model installed below
		// stays in place.
		m.allocstart = area;
		m.newparams = 0;
		m.curscale = m.newscale = 1.0f;
		m.bodymodeldef = lm.def;
		modelInit(&m.bodymodel, lm.def, m.rwdata, 1);
		animInit(&m.bodyanim);
		// The record now points into itself and at lm.def, so it must not be copied or moved, and
		// this DrawnModel must outlive its use.
		m.bodymodel.anim = &m.bodyanim;
	}

private:
	uint32_t m_Gdl = 0;
	std::vector<uint8_t> bytes() { return build(&m_Gdl); }
};

TEST_F(MenuRender, SixHundredFramesDrawingThePreviewAndHudPieceAllocateNothing)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "needs the sanitizer's allocation hooks";
	}
	// Static because globals are pointed at them; each model carries the same skeleton object as
	// the matching global.
	static skeleton chr = {3, 0, nullptr}, hud = {4, 0, nullptr};
	static u8 areas[2][64];
	skeleton *const prevchr = g_SkelChr, *const prevhud = g_SkelHudPiece;
	g_SkelChr = &chr;
	g_SkelHudPiece = &hud;
	g_Vars.stagenum = 0x26; /* the records keep their own areas */
	openTwo(MENUROOT_MAINMENU);
	g_MenuData.bg = MENUBG_SUCCESS;
	g_Vars.diffframe240f = 4.0f;

	// The character preview zooms and the HUD piece scrolls and turns.
	DrawnModel character(&chr), piece(&hud);
	menumodel &preview = g_Menus[0].menumodel;
	character.place(preview, areas[0], sizeof(areas[0]));
	preview.zoom = 1.0f;
	preview.zoomtimer60 = 240;
	piece.place(g_MenuData.hudpiece, areas[1], sizeof(areas[1]));
	g_MenuData.hudpiecepending = 1;

	// Counts the commands that call one particular list. Splitting the buffer at g separates what
	// the pass drew from what menuRenderModel added after it.
	auto calls = [](const Gfx *from, const Gfx *to, const Gfx *list) {
		size_t n = 0;
		for (const Gfx *g = from; g < to; g++) {
			n += (u32)g->words.w0 == 0x06000000u && g->words.w1 == (uintptr_t)list;
		}
		return n;
	};
	gfxSwapBuffers();
	Gfx *g = menuRender(buf.data());
	Gfx *end = menuRenderModel(g, &preview, 0);
	ASSERT_EQ(calls(buf.data(), g, piece.gdl), 1u) << "the pass draws the HUD piece";
	ASSERT_EQ(calls(g, end, character.gdl), 1u) << "the preview draws";

	s_HandedOver.reserve(s_HandedOver.size() + 2 * 600 + 8);
	alloccount::start();
	for (int i = 0; i < 600; i++) {
		gfxSwapBuffers();
		g = menuRender(buf.data());
		end = menuRenderModel(g, &preview, 0);
	}
	EXPECT_EQ(alloccount::stop(), 0);
	// The buffer still holds the last of the 600 frames, so this shows that drawing went on
	// throughout the count.
	EXPECT_EQ(calls(buf.data(), g, piece.gdl), 1u) << "still drawn on the last frame";
	EXPECT_EQ(calls(g, end, character.gdl), 1u);
	EXPECT_NE(g_MenuParticles, nullptr) << "the success background drew its particles";
	g_SkelChr = prevchr;
	g_SkelHudPiece = prevhud;
}

TEST_F(MenuRender, MusicByRoot)
{
	struct Case {
		s32 root;
		u32 mprunning;
		s32 stagenum;
		s32 track;
	} cases[] = {
		{MENUROOT_FILEMGR, 0, 0, 89}, {MENUROOT_MPSETUP, 0, 0, 72}, {MENUROOT_4MBMAINMENU, 0, 0, 72},
		{MENUROOT_MPPAUSE, 0, 0, 103}, {MENUROOT_BOOTPAKMGR, 0, 0, 27}, {MENUROOT_MAINMENU, 1, 0, 103},
		{MENUROOT_MAINMENU, 0, 0x26, 89}, {MENUROOT_MAINMENU, 0, 0x30, 3},
	};
	// The main menu appears three times: a running multiplayer game gives 103, and otherwise the
	// stage decides, 0x26 giving 89 and 0x30 giving 3.
	for (const Case &k : cases) {
		g_MenuData.root = k.root;
		g_Vars.mplayerisrunning = k.mprunning;
		g_Vars.stagenum = k.stagenum;
		EXPECT_EQ(menuChooseMusic(), k.track) << k.root;
	}
	g_Vars.mplayerisrunning = 0;
	g_MenuData.root = MENUROOT_ENDSCREEN;
	g_Vars.varek = &m_Player;
	m_Player.isdead = 1;
	EXPECT_EQ(menuChooseMusic(), 71);
	g_Vars.varek = nullptr;
}

TEST_F(MenuRender, SetBackgroundAsksForAFreshCaptureFromNothing)
{
	struct Case {
		u8 bg, nextbg;
		s32 want;
		u8 nextafter, timer;
	} cases[] = {
		{0, 255, MENUBG_BLUR, MENUBG_BLUR, 1},
		{0, MENUBG_BLUR, MENUBG_CONE, MENUBG_CONE, 0}, /* the previous target was already a capture */
		{MENUBG_BLUR, 255, MENUBG_CONE, MENUBG_CONE, 0},
		{MENUBG_BLUR, 255, MENUBG_BLUR, 255, 0}, /* unchanged */
	};
	for (const Case &k : cases) {
		g_MenuData.bg = k.bg;
		g_MenuData.nextbg = k.nextbg;
		// Needed in each round: the first case leaves the timer at 1, which would carry over into
		// the second, where 0 is expected.
		g_MenuData.screenshottimer = 0;
		menuSetBackground(k.want);
		EXPECT_EQ(g_MenuData.nextbg, k.nextafter) << (int)k.bg << " " << k.want;
		EXPECT_EQ(g_MenuData.screenshottimer, k.timer) << (int)k.bg << " " << k.want;
	}
	// A nonzero second argument sets the global banner; zero sets the one of the menu picked by
	// g_MpPlayerNum.
	menuSetBanner(4, 1);
	EXPECT_EQ(g_MenuData.bannernum, 4);
	g_MpPlayerNum = 1;
	menuSetBanner(2, 0);
	EXPECT_EQ(g_Menus[1].bannernum, 2);
	// SetUp does not reset this global, so it is put back here for later tests.
	g_MpPlayerNum = 0;
}

TEST_F(MenuRender, ScissorClampsToTheBuffer)
{
	struct Case {
		s32 x1, y1, x2, y2;
		u32 w0, w1;
	} cases[] = {
		{10, 20, 100, 200, 0xED000000u | 10u << 14 | 20u << 2, 100u << 14 | 200u << 2},
		{-5, -7, 400, 300, 0xED000000u, 320u << 14 | 240u << 2},                      /* negative, beyond */
		{100, 50, 40, 10, 0xED000000u | 100u << 14 | 50u << 2, 100u << 14 | 50u << 2}, /* x2 below x1 */
	};
	// Coordinates are packed with two fraction bits, x from bit 12 and y from bit 0, hence the
	// shifts by 14 and 2. In the last case x2 = 40 is raised to x1 = 100 and y2 = 10 to y1 = 50,
	// giving an empty rectangle instead of an inverted one.
	for (const Case &k : cases) {
		g_MenuScissorX1 = k.x1;
		g_MenuScissorY1 = k.y1;
		g_MenuScissorX2 = k.x2;
		g_MenuScissorY2 = k.y2;
		std::vector<Cmd> c = decode(buf.data(), menuApplyScissor(buf.data()));
		ASSERT_EQ(c.size(), 2u);
		EXPECT_EQ(c[0].w0, 0xE7000000u);
		EXPECT_EQ(c[1].w0, k.w0) << k.x1;
		EXPECT_EQ(c[1].w1, k.w1) << k.x1;
	}
}

TEST_F(MenuRender, ModelRequestsKeepHandlesApartFromCharacters)
{
	// Only its address matters: a non-null provider marks the request as coming from a handle.
	static const asset_provider_t provider = {};
	asset_data_handle_t h = menuNullModelHandle();
	menumodel m{};
	menuResetModel(&m, 1024, 0);
	EXPECT_EQ(m.newparams, 0xFFFFu);
	EXPECT_EQ(m.allocstart, nullptr);
	EXPECT_EQ(m.bodynum, -1);

	struct Case {
		s32 filenum;
		bool handle;
		u32 params;
	} cases[] = {{601, false, 601}, {0, true, 0xFFFE}, {-3, true, 0xFFFE}, {0x1FFFF, true, 0xFFFE}, {77, true, 77}};
	// With a handle, a file number that is zero, negative or too large becomes 0xFFFE. Kept as
	// they are, 0 would equal the cleared newparams, and the low 16 bits of 0x1FFFF would equal
	// the 0xFFFF left by a reset. The usable number 77 passes through.
	for (const Case &k : cases) {
		asset_data_handle_t use = h;
		use.provider = k.handle ? &provider : nullptr;
		menuSetModelFileHandle(&m, k.filenum, use);
		EXPECT_EQ(m.newparams, k.params) << k.filenum;
		EXPECT_EQ(m.newhandle_filenum, (s32)k.params) << k.filenum;
	}

	// The flags 2 | 1 cover position and scale, so 1, 2, 3 and 7 are taken, while the rotation
	// arguments 4, 5 and 6 are ignored and newrotx stays 0.
	menuConfigureModel(&m, 1, 2, 3, 4, 5, 6, 7, 2 | 1);
	EXPECT_EQ(m.newposz, 3.0f);
	EXPECT_EQ(m.newrotx, 0.0f) << "rotation not flagged";
	EXPECT_EQ(m.newscale, 7.0f);
	EXPECT_EQ(m.configuring, 1);

	menuUnsetModel(&m);
	EXPECT_EQ(m.newparams, 0u);
	EXPECT_EQ(m.newhandle.provider, nullptr);
	EXPECT_EQ(m.zoom, -1.0f);
	EXPECT_EQ(m.curscale, 1.0f);
	EXPECT_EQ(m.configuring, 0);
}

} // namespace
