// Menu model previews drawn through the real loader with an empty catalog
// and a test provider: the one-frame delay, requests that are absorbed,
// drops that warn once and are not retried, handle requests resolved through
// their handle, models larger than their area, and the memory hold-back
// after the menus have given the gun memory back. A synthetic HUD-piece model
// placed in a record as a load leaves it: the surface scroll with its wrap,
// the lights and the list that restores the 2D state, decoded word by word.
#include <gtest/gtest.h>

#include <string.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "catalogmgr.h"
#include "assetprovider.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menumodel.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "model_env.h"
#include "model_fixture.h"
#include "game/tex.h"
#include "game/menurender.h"
#include "game/modeldef.h"
#include "game/player.h"
#include "stage_heap_fixture.h"
#include "system.h"

namespace {

s32 s_ProviderSize;
bool s_GuiNeedsPreview;

} // namespace

/* The GUI's character preview (wrapped) asks for the menu model while the flag is set. */
extern "C" s32 __wrap_qvguiCharPreviewNeedsMenuModel(void)
{
	return s_GuiNeedsPreview ? 1 : 0;
}

namespace {

s32 providerSize(const asset_provider_t *p, asset_data_handle_t h)
{
	(void)p;
	(void)h;
	return s_ProviderSize;
}

const asset_provider_t kProvider = {"test", providerSize, nullptr, nullptr, nullptr};

class MenuModel : public qvtest::StageHeapTest {
protected:
	alignas(64) static inline u8 s_Area[0x8000];
	std::vector<Gfx> buf = std::vector<Gfx>(4096);
	menumodel m{};

	void SetUp() override
	{
		StageHeapTest::SetUp();
		gfxReset();
		viSetSize(320, 240);
		memset(&g_MenuData, 0, sizeof(g_MenuData));
		g_Vars.stagenum = 0x26; /* the area comes from the reset here */
		menuResetModel(&m, sizeof(s_Area), 0);
		m.allocstart = s_Area;
		m.newparams = 0;
		s_ProviderSize = 0;
	}
	skeleton m_Skel{};
	player m_Player{};
	player *m_PrevPlayer = nullptr;
	bool m_Placed = false;

	void TearDown() override
	{
		if (m_Placed) {
			g_Vars.currentplayer = m_PrevPlayer;
		}
	}
	Gfx *draw(s32 type = 0) { return menuRenderModel(buf.data(), &m, type); }
	/* The model as a load leaves the record, on its own skeleton, with a
	 * current player for the camera. */
	void place(qvtest::LoadedModel &lm)
	{
		lm.def->skel = &m_Skel;
		if (!m_Placed) {
			m_Placed = true;
			m_PrevPlayer = g_Vars.currentplayer;
			g_Vars.currentplayer = &m_Player;
		}
		m.bodymodeldef = lm.def;
		modelInit(&m.bodymodel, lm.def, m.rwdata, 1);
		animInit(&m.bodyanim);
		m.bodymodel.anim = &m.bodyanim;
	}
	asset_data_handle_t handle()
	{
		asset_data_handle_t h = menuNullModelHandle();
		h.provider = &kProvider;
		return h;
	}
};

TEST_F(MenuModel, NewRequestWaitsAFrameThenAMissingBodyWarnsOnce)
{
	LogMark mark;
	m.newparams = 0x80000000u | 5u << 10 | 3u;
	EXPECT_EQ(draw(), buf.data());
	EXPECT_EQ(m.loaddelay, 1);
	EXPECT_EQ(m.curparams, 0u);
	EXPECT_EQ(mark.count("menuRenderModel"), 0u) << "nothing is loaded on the first frame";

	EXPECT_EQ(draw(), buf.data());
	EXPECT_EQ(mark.count("cannot resolve body catalog entry (bodynum=5)"), 1u);
	EXPECT_EQ(m.curparams, 0x80000000u | 5u << 10 | 3u);
	EXPECT_EQ(m.newparams, 0u);
	EXPECT_EQ(m.bodymodeldef, nullptr);
	EXPECT_EQ(m.curhandle_filenum, -1);

	// The same request again is absorbed: no reload, no second warning.
	m.newparams = m.curparams;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(draw(), buf.data());
	}
	EXPECT_EQ(m.newparams, 0u);
	EXPECT_EQ(mark.count("cannot resolve body catalog entry"), 1u);
}

TEST_F(MenuModel, HandleRequestsResolveThroughTheirHandleAndOversizedModelsAreRefused)
{
	struct Case {
		s32 filenum;
		bool withhandle;
		s32 size;
		const char *warning;
	} cases[] = {
		{0, true, 0x100000, "needs 1064960 bytes but the preview area holds 32768"},
		{0x1234, false, 0, "CATALOG.MISS: menu raw model filenum=0x1234 has no provider handle"},
	};
	for (const Case &k : cases) {
		LogMark mark;
		s_ProviderSize = k.size;
		menuSetModelFileHandle(&m, k.filenum, k.withhandle ? handle() : menuNullModelHandle());
		draw();
		draw();
		draw();
		EXPECT_EQ(mark.count(k.warning), 1u) << k.filenum;
		EXPECT_EQ(mark.count("CATALOG.MISS"), k.withhandle ? 0u : 1u) << k.filenum;
		EXPECT_EQ(m.bodymodeldef, nullptr);
		EXPECT_EQ(m.curhandle.provider, nullptr);
	}
}

TEST_F(MenuModel, ReleasedGunMemoryHoldsBackTheMenuPreviewButNotTheHudPiece)
{
	g_Vars.stagenum = 0x30;
	m.allocstart = nullptr;
	g_MenuData.gunmemreleased = 1;
	m.newparams = 601;
	draw(0);
	EXPECT_EQ(m.allocstart, nullptr) << "no memory claimed";
	EXPECT_EQ(m.loaddelay, 0);

	draw(1);
	ASSERT_NE(m.allocstart, nullptr);
	EXPECT_EQ(m.allocstart, bgunGetGunMem());
	EXPECT_EQ(m.alloclen, bgunCalculateGunMemCapacity());
	EXPECT_EQ(m.loaddelay, 1);
}

TEST_F(MenuModel, ReleasedGunMemoryServesTheMenuPreviewWhileTheGuiPreviewNeedsIt)
{
	g_Vars.stagenum = 0x30;
	m.allocstart = nullptr;
	g_MenuData.gunmemreleased = 1;
	m.newparams = 601;
	s_GuiNeedsPreview = true;
	draw(0);
	s_GuiNeedsPreview = false;
	EXPECT_EQ(m.allocstart, bgunGetGunMem());
	EXPECT_EQ(m.loaddelay, 1) << "the request waits its frame as usual";
}

struct Cmd {
	u32 w0;
	uintptr_t w1;
	bool operator==(const Cmd &o) const { return w0 == o.w0 && w1 == o.w1; }
};

TEST_F(MenuModel, HudPieceScrollsItsSurfaceAndDrawsBetweenTheLightsAndTheRestoreList)
{
	using MB = qvtest::ModelFileBuilder;
	// Part 0: a display list of two vertices; parts 1 and 2: positions.
	MB b;
	b.setNumMatrices(1);
	const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 1, 0));
	b.setRoot(root);
	const uint32_t verts = b.addVertices(2);
	const uint32_t surface = b.addNode(MB::DL, b.addDl(b.addGdl(), 0, verts, 2, 1, 0));
	b.link(root, surface);
	const uint32_t turning = b.addNode(MB::POSITION, b.addPosition(0, 10, 0, 2, 0));
	b.link(root, turning);
	b.setParts({{0, surface}, {1, root}, {2, turning}});
	qvtest::LoadedModel lm(b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	place(lm);
	g_SkelHudPiece = &m_Skel;

	Vtx *v = (Vtx *)lm.def->parts[0]->rodata->dl.vertices;
	v[0].s = -24500;
	v[1].s = -10;
	m.curscale = m.newscale = 1.0f;
	g_Vars.diffframe60 = 1;
	g_MenuData.root = MENUROOT_MPPAUSE; /* no projected point */

	Gfx *end = draw(1);
	g_SkelHudPiece = nullptr;
	// One step of 100: the first vertex passes -24576, so both move up by 8192.
	EXPECT_EQ(v[0].s, -24600 + 8192);
	EXPECT_EQ(v[1].s, -110 + 8192);

	std::vector<Cmd> c;
	for (Gfx *g = buf.data(); g < end; g++) {
		c.push_back({(u32)g->words.w0, g->words.w1});
	}
	size_t lights = 0;
	while (lights < c.size() && !(c[lights] == Cmd{0xBC000002, 0x80000040})) {
		lights++;
	}
	ASSERT_LT(lights + 2, c.size());
	ASSERT_EQ(c[lights + 1].w0, 0x03860010u);
	ASSERT_EQ(c[lights + 2].w0, 0x03880010u);
	const Light *dir = (const Light *)c[lights + 1].w1;
	const Light *amb = (const Light *)c[lights + 2].w1;
	EXPECT_EQ(dir->l.col[0], 255);
	EXPECT_EQ(dir->l.dir[0], -78);
	EXPECT_EQ(dir->l.dir[1], 77);
	EXPECT_EQ(dir->l.dir[2], 46);
	EXPECT_EQ(amb->l.col[1], 150);

	// The restore list closes the draw.
	Gfx tex[16];
	Gfx *t = tex;
	texSelect(&t, nullptr, 2, 0, 2, 1, nullptr);
	std::vector<Cmd> want = {{0xE7000000, 0}, {0xBA001402, 0}, {0xB9000002, 0}, {0xFC127E24, 0xFFFFF9FC},
		{0xB6000000, 0x3000}, {0xBA000C02, 0x2000}};
	for (Gfx *g = tex; g < t; g++) {
		want.push_back({(u32)g->words.w0, g->words.w1});
	}
	want.push_back({0xB900031D, 0x504240});
	for (Gfx *g = tex; g < t; g++) {
		want.push_back({(u32)g->words.w0, g->words.w1});
	}
	want.push_back({0x06000000, (uintptr_t)var800613a0});
	ASSERT_GE(c.size(), want.size());
	EXPECT_EQ(std::vector<Cmd>(c.end() - (long)want.size(), c.end()), want);
}

TEST_F(MenuModel, CharacterZoomOscillatesEvery480Ticks)
{
	using MB = qvtest::ModelFileBuilder;
	// A character skeleton's model with its part 6 at height 76.
	MB b;
	b.setNumMatrices(1);
	const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	const uint32_t head = b.addNode(MB::POSITION, b.addPosition(0, 76, 0, 6, 0));
	b.link(root, head);
	b.setParts({{0, root}, {6, head}});
	qvtest::LoadedModel lm(b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	place(lm);
	skeleton *const prevskel = g_SkelChr;
	g_SkelChr = &m_Skel;
	struct Case {
		s32 timer;
		f32 zoom;
	} cases[] = {{0, 370.0f}, {60, 235.0f}, {120, 100.0f}, {240, 100.0f}, {300, 235.0f}, {480, 370.0f}, {540, 235.0f}};
	for (const Case &k : cases) {
		m.zoom = 1.0f;
		m.zoomtimer60 = k.timer;
		gfxSwapBuffers();
		draw(4);
		EXPECT_NEAR(m.zoom, k.zoom, 0.01f) << k.timer;
	}
	g_SkelChr = prevskel;
}

TEST_F(MenuModel, TheScissorBoxPreviewTurnsWithItsRotationAndOtherViewsStayUnturned)
{
	using MB = qvtest::ModelFileBuilder;
	MB b;
	b.setNumMatrices(1);
	const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	b.setParts({{0, root}});
	qvtest::LoadedModel lm(b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	place(lm);
	/* The box the preview's projection is built from (each draw sets the view from it). */
	const s32 box[4] = {g_MenuScissorX1, g_MenuScissorX2, g_MenuScissorY1, g_MenuScissorY2};
	g_MenuScissorX1 = 40;
	g_MenuScissorX2 = 280;
	g_MenuScissorY1 = 20;
	g_MenuScissorY2 = 220;
	struct Case {
		s32 type;
		f32 roty;
		bool turns;
	} cases[] = {{0, 0.0f, true}, {0, 0.7f, true}, {0, 1.5707964f, true}, {0, -3.1415927f, true},
		{4, 0.7f, false}};
	for (const Case &k : cases) {
		m.zoom = 0.0f;
		m.currotx = 0.0f;
		m.curroty = k.roty;
		m.currotz = 0.0f;
		gfxSwapBuffers();
		draw(k.type);
		/* Without zoom the upper 3 × 3 is the scale times the rotation; a turn about y keeps y. */
		const f32 scale = m.mtx.m[1][1];
		ASSERT_GT(scale, 0.0f);
		Mtxf rot;
		coord r = {{0.0f, k.turns ? k.roty : 0.0f, 0.0f}};
		mtx4LoadRotation(&r, &rot);
		for (s32 i = 0; i < 3; i++) {
			for (s32 j = 0; j < 3; j++) {
				EXPECT_NEAR(m.mtx.m[i][j], scale * rot.m[i][j], 1e-4f) << k.type << " " << k.roty << " " << i << j;
			}
		}
	}
	g_MenuScissorX1 = box[0];
	g_MenuScissorX2 = box[1];
	g_MenuScissorY1 = box[2];
	g_MenuScissorY2 = box[3];
}

TEST_F(MenuModel, AnimationsRunForwardsOrFromTheLastFrameBackwards)
{
	using MB = qvtest::ModelFileBuilder;
	qvtest::InstalledAnims anims;
	qvtest::AnimSegmentBuilder ab;
	ab.add(qvtest::AnimDesc{});
	qvtest::AnimDesc still;
	still.parts = {qvtest::animPartR(16)};
	still.frames.assign(12, {qvtest::AnimPartFrame{}});
	ab.add(still);
	anims.install(ab);
	const s32 count = animGetNumFrames(1);
	ASSERT_GT(count, 2);

	MB b;
	b.setNumMatrices(1);
	const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	b.setParts({{0, root}});
	qvtest::LoadedModel lm(b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	for (int reverse = 0; reverse < 2; reverse++) {
		place(lm);
		m.reverseanim = reverse;
		m.newanimnum = 1;
		g_Vars.diffframe240 = 0;
		draw(4);
		EXPECT_EQ(m.curanimnum, 1);
		EXPECT_EQ(m.newanimnum, 0);
		f32 frame = modelGetCurAnimFrame(&m.bodymodel);
		EXPECT_NEAR(frame, reverse ? (f32)count : 0.0f, 1.0f) << reverse;

		g_Vars.diffframe240 = 4;
		int steps = 0;
		while (m.curanimnum != 0 && steps < 1000) {
			gfxSwapBuffers();
			draw(4);
			const f32 now = modelGetCurAnimFrame(&m.bodymodel);
			if (m.curanimnum != 0) {
				EXPECT_TRUE(reverse ? now <= frame : now >= frame) << reverse << " step " << steps;
			}
			frame = now;
			steps++;
		}
		EXPECT_EQ(m.curanimnum, 0) << "the animation ends " << reverse;
		EXPECT_GT(steps, 2) << reverse;
		EXPECT_NEAR(frame, reverse ? 1.0f : (f32)(count - 1), 1.0f) << reverse;
	}
}

/*
 * Characters through the real catalog, loader and body code: body 160 on the
 * character skeleton with a head spot, body 161 carrying its own head, head
 * 160; files written to disk and read through the file provider.
 */
class MenuModelCharacter : public MenuModel {
protected:
	static inline u8 s_Things[1][2] = {{0, 0}};
	static inline skeleton s_Skels[2] = {{3, 1, s_Things}, {13, 1, s_Things}};
	skeleton *m_PrevChr = nullptr;
	std::vector<std::string> m_Files;

	void SetUp() override
	{
		MenuModel::SetUp();
		modeldefSetSkeletons(s_Skels, 2);
		m_PrevChr = g_SkelChr;
		g_SkelChr = &s_Skels[0];
		m_Placed = true; /* a current player for the camera */
		m_PrevPlayer = g_Vars.currentplayer;
		g_Vars.currentplayer = &m_Player;
		assetCatalogInit();
		body_data_t body{};
		body.type = 1;
		body.scale = body.animscale = 1.0f;
		body.filenum = 0x700;
		file(assetCatalogRegisterBody("t:body", 160, 0, 160, 0), 0x700, modelOn(3, true));
		catalogManagerRegisterBody("t:body", &body);
		body.unk00_01 = 1; /* the body includes its head */
		body.filenum = 0x701;
		file(assetCatalogRegisterBody("t:whole", 161, 0, 160, 0), 0x701, modelOn(3, false));
		catalogManagerRegisterBody("t:whole", &body);
		head_data_t head{};
		head.type = 1;
		head.scale = head.animscale = 1.0f;
		head.filenum = 0x702;
		file(assetCatalogRegisterHead("t:head", 160, 0), 0x702, modelOn(13, false));
		catalogManagerRegisterHead("t:head", &head);
	}
	void TearDown() override
	{
		catalogManagerUnregisterBody("t:body");
		catalogManagerUnregisterBody("t:whole");
		catalogManagerUnregisterHead("t:head");
		assetCatalogInit();
		g_SkelChr = m_PrevChr;
		modeldefSetSkeletons(nullptr, 0);
		for (const std::string &f : m_Files) {
			unlink(f.c_str());
		}
		MenuModel::TearDown();
	}
	/* A root position with one list of two vertices; part 4 is the head spot. */
	static std::vector<uint8_t> modelOn(uint64_t skel, bool headspot)
	{
		using MB = qvtest::ModelFileBuilder;
		MB b;
		b.put64(8, skel);
		b.setNumMatrices(1);
		const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		const uint32_t verts = b.addVertices(2);
		b.addColours(1); /* the colours follow the vertices */
		const uint32_t dl = b.addDl(0, 0, verts, 2, 1, 0);
		const uint32_t surface = b.addNode(MB::DL, dl);
		b.link(root, surface);
		std::vector<std::pair<int16_t, uint32_t>> parts = {{0, root}, {1, surface}};
		if (headspot) {
			const uint32_t spot = b.addNode(MB::HEADSPOT, b.addHeadspot());
			b.link(root, spot);
			parts.push_back({4, spot});
		}
		b.setParts(parts);
		// The list comes last, as the loader expects of a file.
		b.putPtr(dl, b.addGdl());
		return b.bytes();
	}
	void file(asset_entry *e, s32 filenum, const std::vector<uint8_t> &bytes)
	{
		ASSERT_NE(e, nullptr);
		const std::string path =
			::testing::TempDir() + "menumodel_" + std::to_string(filenum) + "_" + std::to_string(getpid()) + ".bin";
		FILE *f = fopen(path.c_str(), "wb");
		ASSERT_NE(f, nullptr);
		fwrite(bytes.data(), 1, bytes.size(), f);
		fclose(f);
		m_Files.push_back(path);
		e->source_filenum = filenum;
		catalogSetPrimary(e, fileProviderHandle(path.c_str()));
	}
};

/* Warnings and errors logged since the mark. */
std::vector<std::string> complaints(u32 since)
{
	std::vector<std::string> out;
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && e->sequence > since && (e->level & 0xF) >= LOG_WARNING) {
			out.emplace_back(e->text);
		}
	}
	return out;
}

TEST_F(MenuModelCharacter, CompleteBodiesIgnoreTheirHeadAndMissingHeadsLeaveTheBodyAloneSilently)
{
	struct Case {
		u32 body, head;
		s16 headnum; /* the head the preview keeps; -1 for none */
	} cases[] = {
		{160, 160, 160}, /* the head is loaded beside the body */
		{161, 160, -1},  /* a body carrying its own head takes none */
		{160, 999, -1},  /* a head the catalog does not know: the body alone */
	};
	for (const Case &k : cases) {
		menuUnsetModel(&m);
		const u32 since = sysLogEntryGetSequence();
		m.newparams = 0x80000000u | k.body << 10 | k.head;
		EXPECT_EQ(draw(), buf.data()) << k.body << "/" << k.head;
		Gfx *end = draw();
		ASSERT_NE(m.bodymodeldef, nullptr) << k.body << "/" << k.head;
		EXPECT_GT(end, buf.data()) << "the body draws at once";
		EXPECT_EQ(m.bodynum, (s16)k.body);
		EXPECT_EQ(m.headnum, k.headnum) << k.body << "/" << k.head;
		EXPECT_EQ(m.headmodeldef != nullptr, k.headnum >= 0) << k.body << "/" << k.head;
		EXPECT_EQ(m.headhandle.provider != nullptr, k.headnum >= 0) << k.body << "/" << k.head;
		EXPECT_EQ(m.headhandle_filenum == -1, k.headnum < 0) << k.body << "/" << k.head;
		EXPECT_EQ(complaints(since), std::vector<std::string>{}) << k.body << "/" << k.head;

		// The current request again draws at once, without a reload.
		modeldef *const loaded = m.bodymodeldef;
		m.newparams = m.curparams;
		gfxSwapBuffers();
		EXPECT_GT(draw(), buf.data()) << k.body << "/" << k.head;
		EXPECT_EQ(m.newparams, 0u);
		EXPECT_EQ(m.bodymodeldef, loaded);
		// What the body carries at its head spot is the preview's head, or nothing.
		if (modelnode *spot = modelGetPart(m.bodymodeldef, 4)) {
			const modelrwdata_headspot *rw = (const modelrwdata_headspot *)modelGetNodeRwData(&m.bodymodel, spot);
			ASSERT_NE(rw, nullptr);
			EXPECT_EQ(rw->headmodeldef, m.headmodeldef) << k.body << "/" << k.head;
		}
	}
}

} // namespace
