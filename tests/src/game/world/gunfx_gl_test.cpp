/*
 * Gun effects on real pixels: from the fixture stage's camera spot in room
 * 1, the player's view set up as the stage's frame sets it (the video
 * interface's viewport and perspective, then the camera's matrices) on the
 * game's 320 x 220 screen stretched over the 256 x 256 test window, and the
 * effects' own command lists after it. A tracer's textured quad, a bolt
 * beam's ribbon, a laser dot's square and a casing's model land where the
 * numpy reference (tests/fixtures/gunfx_ref.py) puts them; an explosion
 * draws nothing.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "boot.h"
#include "game/bg.h"
#include "game/camera.h"
#include "game/explosion.h"
#include "game/gfx.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/tex.h"
#include "gfx_gl_fixture.h"
#include "gfx_pc.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "model_env.h"
#include "model_fixture.h"
#include "pyref.h"
#include "stage_world.h"

namespace {

constexpr int kNativeW = 320;
constexpr int kNativeH = 220;
constexpr int kTexSize = 32;

/* Console RGBA 5551 texels, big-endian: white, and yellow (no blue). */
constexpr u16 kWhite = 0xffff;
constexpr u16 kYellow = 0xffc1;

struct Pt {
	double x, y; /* window pixels */
};

/* A 32 x 32 texture whose columns from `split` on are yellow, the rest white. */
struct Texture {
	std::vector<u8> texels;
	textureconfig config = {};

	explicit Texture(int split = kTexSize)
	{
		texels.resize(kTexSize * kTexSize * 2);
		for (int t = 0; t < kTexSize; t++) {
			for (int s = 0; s < kTexSize; s++) {
				const u16 c = s < split ? kWhite : kYellow;
				texels[(size_t)(t * kTexSize + s) * 2] = (u8)(c >> 8);
				texels[(size_t)(t * kTexSize + s) * 2 + 1] = (u8)c;
			}
		}
		config.textureptr = texels.data();
		config.width = kTexSize;
		config.height = kTexSize;
		config.level = 0;
		config.format = 0; /* RGBA */
		config.depth = 2;  /* 16 bits */
	}
};

class GunFxGl : public GfxGl {
protected:
	static inline u8 *s_Heap;
	static constexpr u32 HEAP_SIZE = 64u * 1024 * 1024;

	Texture m_Split{8};
	Texture m_White;
	std::vector<textureconfig> m_Beam, m_Laser, m_Group03, m_General;
	StageWorldCamera m_Cam;
	player *m_P = nullptr;
	Gfx m_Vi[16];
	Gfx *m_ViEnd = m_Vi;

	static void SetUpTestSuite() { s_Heap = (u8 *)calloc(1, HEAP_SIZE); }
	static void TearDownTestSuite() { free(s_Heap); }

	void SetUp() override
	{
		GfxGl::SetUp();
		if (IsSkipped()) {
			return;
		}
		g_MempHeap = s_Heap;
		g_MempHeapSize = HEAP_SIZE;
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		playermgrInit();
		gfx_current_native_viewport.width = kNativeW;
		gfx_current_native_viewport.height = kNativeH;
		gfx_current_native_aspect = 1.0f;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		playermgrAllocatePlayers(1);
		gfxReset();
		g_Vars.playerorder[0] = 0;
		setCurrentPlayerNum(0);
		bgSetScaleBg2Gfx(1.0f);
		playerConfigureVi();
		m_P = g_Vars.currentplayer;

		m_Cam = StageWorld::load().camera;
		m_P->cam_pos = m_Cam.pos;
		m_P->cam_look = m_Cam.look;
		m_P->cam_up = m_Cam.up;
		m_P->cam_room = m_Cam.room;
		m_ViEnd = vi0000af00(m_Vi, m_P->viewport);
		playerAllocateMatrices(&m_P->cam_pos, &m_P->cam_look, &m_P->cam_up);

		// The stage's texture tables: split textures for the tracers, white for the rest.
		m_Beam.assign(5, m_Split.config);
		m_Laser.assign(1, m_White.config);
		m_Group03.assign(1, m_White.config);
		m_General.assign(5, m_White.config);
		g_TexBeamConfigs = m_Beam.data();
		g_TexLaserConfigs = m_Laser.data();
		g_TexGroup03Configs = m_Group03.data();
		g_TexGeneralConfigs = m_General.data();
		boltbeamsReset();
		lasersightsReset();
		memset(g_Casings, 0, sizeof(g_Casings));
		g_CasingsActive = 0;
	}

	void TearDown() override
	{
		g_TexBeamConfigs = g_TexLaserConfigs = g_TexGroup03Configs = g_TexGeneralConfigs = nullptr;
		memset(g_Casings, 0, sizeof(g_Casings));
		g_CasingsActive = 0;
		gfx_current_native_viewport.width = GFX_GL_SIZE;
		gfx_current_native_viewport.height = GFX_GL_SIZE;
		playermgrReset();
		GfxGl::TearDown();
	}

	/* One frame: black screen, the view's set-up, then the effect's commands. */
	const GlFrame &frame(const std::vector<Gfx> &effect)
	{
		gbi::DisplayList dl = gfxGlBegin();
		dl.setScissor(0, 0, 0, kNativeW << 2, kNativeH << 2);
		dl.combine1(gbi::ccPrimitive()).setPrimColor(0, 0, 0, 255).fillRect(0, 0, kNativeW << 2, kNativeH << 2);
		for (Gfx *g = m_Vi; g < m_ViEnd; g++) {
			dl.add(*g);
		}
		for (const Gfx &g : effect) {
			dl.add(g);
		}
		return gfxGlRunFrame(dl);
	}

	template <typename F> std::vector<Gfx> commands(F render)
	{
		std::vector<Gfx> buf(256);
		Gfx *end = render(buf.data());
		buf.resize((size_t)(end - buf.data()));
		return buf;
	}

	/* The reference's corners for one case (window pixels); empty without numpy. */
	std::vector<Pt> reference(const std::string &kind, std::initializer_list<double> args)
	{
		std::ostringstream s;
		s.precision(9);
		s << kind << ' ' << m_P->viewwidth / 2.0 << ' ' << m_P->viewheight / 2.0 << ' ' << m_P->viewleft << ' '
		  << m_P->viewtop << ' ' << m_P->fovy << ' ' << m_P->aspect;
		for (const coord *c : {&m_Cam.pos, &m_Cam.look, &m_Cam.up}) {
			s << ' ' << c->x << ' ' << c->y << ' ' << c->z;
		}
		for (double a : args) {
			s << ' ' << a;
		}
		const auto out = pyref::run("gunfx_ref.py", {s.str()});
		std::vector<Pt> pts;
		if (out.size() == 1) {
			for (size_t i = 0; i + 1 < out[0].size(); i += 2) {
				pts.push_back({out[0][i] * GFX_GL_SIZE / kNativeW, out[0][i + 1] * GFX_GL_SIZE / kNativeH});
			}
		}
		return pts;
	}
};

bool s_lit(const GlPixel &p)
{
	return p.r > 24 || p.g > 24 || p.b > 24;
}

/* Signed distance (window pixels) of a point inside a convex polygon to its nearest edge; negative outside. */
double s_insideBy(const std::vector<Pt> &poly, double x, double y)
{
	double area = 0;
	for (size_t i = 0; i < poly.size(); i++) {
		const Pt &a = poly[i], &b = poly[(i + 1) % poly.size()];
		area += a.x * b.y - b.x * a.y;
	}
	const double orient = area > 0 ? 1 : -1;
	double best = 1e9;
	for (size_t i = 0; i < poly.size(); i++) {
		const Pt &a = poly[i], &b = poly[(i + 1) % poly.size()];
		const double ex = b.x - a.x, ey = b.y - a.y;
		const double d = orient * (ex * (y - a.y) - ey * (x - a.x)) / sqrt(ex * ex + ey * ey);
		best = d < best ? d : best;
	}
	return best;
}

/* Every pixel well inside the polygon is lit and every pixel well outside it is black; returns the lit count inside. */
int s_expectCovers(const GlFrame &f, const std::vector<Pt> &poly, const char *what)
{
	int wrong = 0, inside = 0;
	for (int y = 0; y < GFX_GL_SIZE; y++) {
		for (int x = 0; x < GFX_GL_SIZE; x++) {
			const double d = s_insideBy(poly, x + 0.5, y + 0.5);
			const bool lit = s_lit(f.at(x, y));
			if (d > 1.5) {
				inside += lit;
			}
			if ((d > 1.5 && !lit) || (d < -1.5 && lit)) {
				if (wrong++ < 5) {
					ADD_FAILURE() << what << ": pixel " << x << "," << y << (lit ? " lit" : " dark") << ", "
						      << d << " px inside the reference's shape";
				}
			}
		}
	}
	EXPECT_EQ(wrong, 0) << what;
	return inside;
}

Pt s_mid(const Pt &a, const Pt &b)
{
	return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

TEST_F(GunFxGl, ATracersTexturedQuadLiesWhereTheReferenceProjectsIt)
{
	// A plain tracer across room 1, 60 in front of the camera and 60 long: its half-width of 30 in the
	// beam's tenth-scale space is 3 units, some 10 native pixels here.
	beam b = {};
	coord from = {{{560, 90, -30}}}, to = {{{560, 90, 30}}};
	beamCreate(&b, -1, &from, &to);
	ASSERT_EQ(b.age, 0);
	const std::vector<Gfx> cmds = commands([&](Gfx *g) { return beamRender(g, &b, 1, 2); });
	ASSERT_FALSE(cmds.empty());
	const GlFrame &f = frame(cmds);
	gfxGlSavePng(f, "gunfx_tracer.png");

	const std::vector<Pt> quad = reference("beam", {b.from.x, b.from.y, b.from.z, b.dir.x, b.dir.y, b.dir.z, b.dist,
		b.mindist, b.maxdist, 30});
	if (quad.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	ASSERT_EQ(quad.size(), 4u);
	// Corners in drawing order: start + side, start - side, end + 0.9 side, end - 0.9 side.
	const std::vector<Pt> poly = {quad[0], quad[2], quad[3], quad[1]};
	EXPECT_GT(s_expectCovers(f, poly, "tracer"), 2000) << "the quad is about 150 by 22 window pixels";

	// The texture runs across the beam, from column 0 on the -side edge to its width on the +side edge.
	// The tracer's list leaves perspective correction off, and then the console's texture coordinates
	// count double: the quad spans the first half of the columns, white ones (0-7) on the -side half and
	// yellow ones (8-15) on the +side half, at the plain tracer's colour 0x7fffffff (white at alpha 0x7f
	// over the black screen).
	const Pt a = s_mid(quad[0], quad[1]), c = s_mid(quad[2], quad[3]);
	int checked = 0, wrong = 0;
	for (int y = 0; y < GFX_GL_SIZE; y++) {
		for (int x = 0; x < GFX_GL_SIZE; x++) {
			if (s_insideBy(poly, x + 0.5, y + 0.5) < 2) {
				continue;
			}
			const double ex = c.x - a.x, ey = c.y - a.y;
			const double across = (ex * (y + 0.5 - a.y) - ey * (x + 0.5 - a.x)) / sqrt(ex * ex + ey * ey);
			const double plusSide = ex * (quad[0].y - a.y) - ey * (quad[0].x - a.x);
			if (fabs(across) < 3) {
				continue;
			}
			const bool yellow = (across > 0) == (plusSide > 0);
			checked++;
			if (!gfxGlPixelNear(f, x, y, 127, 127, yellow ? 0 : 127, 12)) {
				if (wrong++ < 5) {
					ADD_FAILURE() << (yellow ? "yellow" : "white") << " half: "
						      << gfxGlPixelNear(f, x, y, 127, 127, yellow ? 0 : 127, 12).message();
				}
			}
		}
	}
	EXPECT_GT(checked, 1000);
	EXPECT_EQ(wrong, 0);
}

TEST_F(GunFxGl, ABoltBeamBlendsItsHeadColourIntoItsTailColourAlongIt)
{
	// A ribbon 60 in front of the camera, across the view.
	coord head = {{{560, 100, -20}}}, tail = {{{560, 100, 20}}};
	prop bolt = {};
	const s32 n = boltbeamCreate(&bolt);
	ASSERT_EQ(n, 0);
	boltbeamSetHeadPos(n, &head);
	boltbeamSetTailPos(n, &tail);
	const GlFrame &f = frame(commands([](Gfx *g) { return boltbeamsRender(g); }));
	gfxGlSavePng(f, "gunfx_boltbeam.png");

	const std::vector<Pt> ends = reference("ribbon", {head.x, head.y, head.z, tail.x, tail.y, tail.z});
	if (ends.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	ASSERT_EQ(ends.size(), 2u);
	// Head 0xafafff00 and tail 0xafafff7f, stored byte-swapped: red and green 0xaf, blue 0xff, alpha
	// from 0 at the head to 0x7f at the tail. Over the black screen the pixel is the colour times alpha.
	for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
		const int x = (int)(ends[0].x + (ends[1].x - ends[0].x) * t);
		const int y = (int)(ends[0].y + (ends[1].y - ends[0].y) * t);
		const GlPixel p = f.at(x, y);
		const double alpha = t * 127.0 / 255;
		EXPECT_NEAR(p.b, 255 * alpha, 8) << "at " << t << " of the way from head to tail";
		EXPECT_NEAR(p.r, 175 * alpha, 8) << t;
		EXPECT_NEAR(p.g, 175 * alpha, 8) << t;
	}
	// Above and below the ribbon's 4-unit width (about 13 native pixels here), nothing.
	const Pt m = s_mid(ends[0], ends[1]);
	EXPECT_FALSE(s_lit(f.at((int)m.x, (int)m.y - 20)));
	EXPECT_FALSE(s_lit(f.at((int)m.x, (int)m.y + 20)));
	// Past the ends, nothing.
	EXPECT_FALSE(s_lit(f.at((int)(ends[0].x - (ends[1].x - ends[0].x) * 0.1), (int)ends[0].y)));
	EXPECT_FALSE(s_lit(f.at((int)(ends[1].x + (ends[1].x - ends[0].x) * 0.1), (int)ends[1].y)));
}

TEST_F(GunFxGl, ALaserDotCoversItsProjectedSquare)
{
	// On a surface facing the camera 40 ahead: its half-size there is 6 in the dot's space, 1.2 units.
	coord pos = {{{540, 95, 3}}}, normal = {{{-1, 0, 0}}};
	coord near = {{{500, 90, 0}}}, far = {{{600, 90, 0}}};
	lasersightSetBeam(7, 0, &near, &far);
	for (const Gfx &g : commands([](Gfx *g) { return lasersightRenderDot(g); })) {
		EXPECT_NE(g.words.w0 >> 24, 0x04u) << "no dot's vertices before its first update";
	}
	lasersightSetDot(7, &pos, &normal);
	const GlFrame &f = frame(commands([](Gfx *g) { return lasersightRenderDot(g); }));
	gfxGlSavePng(f, "gunfx_laserdot.png");

	const std::vector<Pt> square = reference("dot", {pos.x, pos.y, pos.z, normal.x, normal.y, normal.z});
	if (square.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	ASSERT_EQ(square.size(), 4u);
	EXPECT_GT(s_expectCovers(f, square, "laser dot"), 20);
	// The dot is the sight's red.
	const Pt c = s_mid(square[0], square[2]);
	const GlPixel p = f.at((int)c.x, (int)c.y);
	EXPECT_GT(p.r, 40);
	EXPECT_LT(p.g, 16);
	EXPECT_LT(p.b, 16);
}

TEST_F(GunFxGl, ACasingsModelAppearsAtItsPosition)
{
	// A casing model: one quad 400 model units square about its origin, in a cyan of its own.
	using MB = qvtest::ModelFileBuilder;
	MB b;
	b.setNumMatrices(1);
	const uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	const uint32_t verts = b.addVertices(4);
	const int16_t xy[4][2] = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
	for (uint32_t i = 0; i < 4; i++) {
		b.put16(verts + i * 12 + 0, (uint16_t)xy[i][0]);
		b.put16(verts + i * 12 + 2, (uint16_t)xy[i][1]);
		b.put16(verts + i * 12 + 4, 0);
		b.put8(verts + i * 12 + 7, 0);
	}
	const uint32_t colours = b.addColours(1);
	b.put8(colours + 0, 0);
	b.put8(colours + 1, 255);
	b.put8(colours + 2, 255);
	b.put8(colours + 3, 255);
	const uint32_t quad = b.addNode(MB::DL, b.addDl(b.addGdl(), 0, verts, 4, 1, 0));
	b.link(root, quad);
	qvtest::LoadedModel lm(b.bytes(), false);
	ASSERT_EQ(lm.ok, 1);
	gbi::DisplayList list;
	list.mtxAt(gbi::segAddr(3, 0), GBI_MTX_LOAD)
		.combine1(gbi::ccShade())
		.colAt(1, gbi::segAddr(6, 0))
		.vtxAt(0, 4, gbi::segAddr(4, 0))
		.tri1(0, 1, 2)
		.tri1(0, 2, 3)
		.endDl();
	lm.node(quad)->rodata->dl.opagdl = list.data();

	// Turned to face the camera (model z along -x), 300 ahead and a little up and left.
	Mtxf mtx;
	mtx4LoadIdentity(&mtx);
	const f32 rot[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
	memcpy(&mtx.m[0][0], rot[0], sizeof(rot[0]));
	memcpy(&mtx.m[1][0], rot[1], sizeof(rot[1]));
	memcpy(&mtx.m[2][0], rot[2], sizeof(rot[2]));
	mtx.m[3][0] = 800;
	mtx.m[3][1] = 130;
	mtx.m[3][2] = -60;
	casing *c = casingCreate(lm.def, &mtx);
	ASSERT_NE(c, nullptr);
	std::vector<Gfx> cmds(64);
	Gfx *end = cmds.data();
	casingsRender(&end);
	cmds.resize((size_t)(end - cmds.data()));
	ASSERT_FALSE(cmds.empty());
	const GlFrame &f = frame(cmds);
	gfxGlSavePng(f, "gunfx_casing.png");

	const std::vector<Pt> square = reference("model", {c->pos.x, c->pos.y, c->pos.z, 0, 0, 1, 0, 1, 0, -1, 0, 0,
		0.1, -200, -200, 200, 200});
	if (square.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}
	ASSERT_EQ(square.size(), 4u);
	EXPECT_GT(s_expectCovers(f, square, "casing"), 50);
	const Pt m = s_mid(square[0], square[2]);
	EXPECT_TRUE(gfxGlPixelNear(f, (int)m.x, (int)m.y, 0, 255, 255, 8)) << "the model's own colour";
}

TEST_F(GunFxGl, AnExplosionDrawsNothing)
{
	prop p = {};
	Gfx buf[4];
	EXPECT_EQ(explosionRender(&p, buf, 0), buf);
	EXPECT_EQ(explosionRender(&p, buf, 1), buf);
	const GlFrame &f = frame({});
	for (int y = 0; y < GFX_GL_SIZE; y += 4) {
		for (int x = 0; x < GFX_GL_SIZE; x += 4) {
			ASSERT_FALSE(s_lit(f.at(x, y))) << x << "," << y;
		}
	}
}
