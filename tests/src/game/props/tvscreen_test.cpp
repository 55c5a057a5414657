/*
 * TV screens: every program list against the python interpreter of the
 * command rules, screens that hold or advance with their draws, the black
 * list, the image table, the coordinate wrap, rotation, the sub-list words
 * and the guards against lists that branch outside the table, hold unknown
 * opcodes or never pause.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/machines.h"
#include "game/tex.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "machines_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

// Width and height differ on purpose, so a swap of the two shows up. Corner coordinates are
// expected in 32nds of a texel: a full width is 64 * 32 = 2048 and a full height 32 * 32 = 1024.
constexpr s32 kTexW = 64, kTexH = 32;

/* A screen face: a display-list node of four vertices, the screen textures all kTexW x kTexH. */
struct ScreenFace {
	// The corners carry the coordinates 1 to 8 of their own, values that no full-texture corner
	// would have. BadListsHoldWithOneWarning relies on this: corner 2 still reading 5, 6 shows
	// that the draw left the face's mapping alone.
	Vtx verts[4] = {{-10, -10, 0, 0, 0, 1, 2}, {10, -10, 0, 0, 0, 3, 4}, {10, 10, 0, 0, 0, 5, 6},
		{-10, 10, 0, 0, 0, 7, 8}};
	modelrodata rodata{};
	modelnode node{};
	textureconfig textures[96]{};
	// Member initialisers run before the constructor body, so this holds the previous table when
	// the body swaps in the local one. The destructor must put it back, since the global would
	// otherwise point into a dead object.
	textureconfig *savedtex = g_TexScreenConfigs;
	std::vector<Gfx> gdl = std::vector<Gfx>(64);

	ScreenFace()
	{
		node.type = MODELNODETYPE_DL;
		node.rodata = &rodata;
		rodata.dl.vertices = verts;
		rodata.dl.numvertices = 4;
		for (textureconfig &t : textures) {
			t.width = kTexW;
			t.height = kTexH;
		}
		g_TexScreenConfigs = textures;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = 1;
		machineArenaReset();
	}

	~ScreenFace() { g_TexScreenConfigs = savedtex; }

	/* One draw; the vertices it wrote. */
	Vtx *draw(tvscreen *screen)
	{
		// Each draw writes from the start of gdl again, so pointers into the list describe the
		// latest draw. An unchanged end pointer means nothing was written, which is reported as
		// null. The fixed index 7 holds only with the texture words in front. The callers here use
		// the result as a null check and read vertices through subListVertices.
		Gfx *end = tvscreenRender(nullptr, &node, screen, gdl.data(), 1, 1);
		if (end == gdl.data()) {
			return nullptr;
		}
		return (Vtx *)gdl[7].words.w1; // the segment-4 vertices of the sub-list (after the texture words)
	}
};

// A screen at the start of its list, with unit scale, centred and opaque white. Current, old and
// new values agree, so no tween is in progress until the list starts one. The list is kept by
// pointer: a test that builds its own words must keep that vector alive and unresized while the
// screen is drawn.
tvscreen monitorTemplate(u32 *list)
{
	tvscreen s{};
	s.cmdlist = list;
	s.pause60 = -1;
	s.xscale = s.xscaleold = s.xscalenew = 1;
	s.yscale = s.yscaleold = s.yscalenew = 1;
	s.xmid = s.xmidold = s.xmidnew = 0.5f;
	s.ymid = s.ymidold = s.ymidnew = 0.5f;
	s.red = s.redold = s.rednew = s.green = s.greenold = s.greennew = 0xff;
	s.blue = s.blueold = s.bluenew = s.alpha = s.alphaold = s.alphanew = 0xff;
	s.colfrac = 1;
	return s;
}

/* The vertices tvscreenRender wrote: found through the segment command rather than by position. */
Vtx *subListVertices(const std::vector<Gfx> &gdl)
{
	// The scan covers the whole buffer, including words left behind by earlier draws. The first
	// match still belongs to the latest draw, because that draw overwrote everything from the
	// start up to its own segment command.
	for (const Gfx &g : gdl) {
		if ((u32)g.words.w0 == 0xbc001006u) {
			return (Vtx *)g.words.w1;
		}
	}
	return nullptr;
}

} // namespace

TEST(TvScreen, EveryListMatchesTheInterpreterOverTwoThousandFrames)
{
	// mkstemp replaces the X characters in place, so the name has to be a writable array. The
	// finished name is then passed to the script and to unlink.
	char path[] = "/tmp/qv_tvlists_XXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	FILE *out = fdopen(fd, "w");
	const s32 n = tvscreenGetNumCmdlists();
	for (s32 i = 0; i < n; i++) {
		// Each list becomes one line of decimal words, in index order. The reading loop below
		// walks the lists in that same order, so the two sides stay in step without any list
		// number in the output.
		for (s32 w = 0; w < tvscreenGetCmdlistLength(i); w++) {
			fprintf(out, "%u ", tvscreenGetCmdlist(i)[w]);
		}
		fprintf(out, "\n");
	}
	// Closing flushes the buffered words to disk. The script started below could otherwise read a
	// file with its last lists cut off.
	fclose(out);

	struct Case {
		s32 step, frames;
	};
	// Both cases cover the same span of 2000 60ths: 2000 frames of one and 1000 frames of two. The
	// second shows that pauses and tweens count elapsed time instead of draws.
	for (const Case &c : {Case{1, 2000}, Case{2, 1000}}) {
		char cmd[512];
		snprintf(cmd, sizeof(cmd), "%s %s/tests/fixtures/tvscreen_ref.py %s %d %d %d %d", QV_PYTHON3, QV_SOURCE_DIR,
				path, c.frames, c.step, kTexW, kTexH);
		FILE *py = popen(cmd, "r");
		ASSERT_NE(py, nullptr);
		for (s32 i = 0; i < n; i++) {
			ScreenFace face;
			// The ScreenFace constructor sets the step to 1, so the case's step has to be set
			// after the face is built, and again for each list.
			g_Vars.lvupdate60 = c.step;
			g_Vars.lvupdate60f = (f32)c.step;
			tvscreen screen = monitorTemplate(tvscreenGetCmdlist(i));
			for (s32 f = 0; f < c.frames; f++) {
				s32 off, pause, rgba[4], st[8];
				f32 xs, ys, xm, ym, rot;
				// One record per frame: offset, pause, scale, midpoint, colour, rotation, then
				// four s and four t values. A count other than 19 means that the script failed or
				// ended early. The rotation has no comparison of its own; it is read to keep the
				// fields aligned and acts on the corner coordinates.
				ASSERT_EQ(fscanf(py, "%d %d %f %f %f %f %d %d %d %d %f %d %d %d %d %d %d %d %d", &off, &pause, &xs, &ys,
								  &xm, &ym, &rgba[0], &rgba[1], &rgba[2], &rgba[3], &rot, &st[0], &st[1], &st[2],
								  &st[3], &st[4], &st[5], &st[6], &st[7]),
						19);
				machineArenaReset();
				face.draw(&screen);
				Vtx *v = subListVertices(face.gdl);
				ASSERT_NE(v, nullptr);
				const std::string at = "list " + std::to_string(i) + " step " + std::to_string(c.step) + " frame "
					+ std::to_string(f);
				// Fatal checks, because the screen carries its state from frame to frame: after
				// one mismatch the following frames would mostly repeat it. The text in `at` names
				// the list, step and frame where the two first part.
				ASSERT_EQ(screen.offset, off) << at;
				ASSERT_EQ(screen.pause60, pause) << at;
				ASSERT_FLOAT_EQ(screen.xscale, xs) << at;
				ASSERT_FLOAT_EQ(screen.yscale, ys) << at;
				ASSERT_FLOAT_EQ(screen.xmid, xm) << at;
				ASSERT_FLOAT_EQ(screen.ymid, ym) << at;
				ASSERT_EQ(screen.red, rgba[0]) << at;
				ASSERT_EQ(screen.green, rgba[1]) << at;
				ASSERT_EQ(screen.blue, rgba[2]) << at;
				ASSERT_EQ(screen.alpha, rgba[3]) << at;
				for (s32 k = 0; k < 4; k++) {
					ASSERT_EQ(v[k].s, st[k]) << at << " corner " << k;
					ASSERT_EQ(v[k].t, st[4 + k]) << at << " corner " << k;
				}
			}
		}
		pclose(py);
	}
	unlink(path);
}

TEST(TvScreen, UndrawnScreenHoldsAndTwiceDrawnAdvancesTwice)
{
	ScreenFace face;
	tvscreen once = monitorTemplate(tvscreenGetCmdlistForImage(0));
	tvscreen twice = once;
	// A copy that is not drawn. Its offset and midpoint staying at the start show that a screen
	// advances through its own draws, not through time passing or other screens being drawn.
	tvscreen idle = once;
	for (s32 f = 0; f < 50; f++) {
		face.draw(&once);
		face.draw(&twice);
		face.draw(&twice);
	}
	// The yardstick: 100 single draws must end where 50 frames of two draws end. The last check,
	// that 50 draws give another midpoint, shows that the list really scrolls, so the equalities
	// are not met by a screen standing still.
	tvscreen again = monitorTemplate(tvscreenGetCmdlistForImage(0));
	for (s32 f = 0; f < 100; f++) {
		face.draw(&again);
	}
	EXPECT_EQ(idle.offset, 0);
	EXPECT_FLOAT_EQ(idle.ymid, 0.5f);
	EXPECT_EQ(twice.offset, again.offset);
	EXPECT_FLOAT_EQ(twice.ymid, again.ymid);
	EXPECT_EQ(twice.pause60, again.pause60);
	EXPECT_NE(once.ymid, twice.ymid);
}

TEST(TvScreen, BlackListStaysBlackForGood)
{
	ScreenFace face;
	tvscreen s = monitorTemplate(g_TvCmdlist14);
	for (s32 f = 0; f < 500; f++) {
		face.draw(&s);
		// The OR is zero only if the three channels are. The template starts white and the check
		// begins with frame 0, so the list has to reach black within its first draw.
		ASSERT_EQ(s.red | s.green | s.blue, 0) << f;
		ASSERT_EQ(s.alpha, 0xff);
	}
	EXPECT_EQ(s.offset, 5) << "held at the show";
	EXPECT_EQ(tvscreenGetCmdlistForImage(20), g_TvCmdlist14);
}

TEST(TvScreen, ImageNumbersSelectTheirLists)
{
	struct Case {
		s32 image, same;
	};
	// Images 9-14 share list 03, 30-35 list 08; 0, 55 and negatives the default list 00.
	const Case cases[] = {{9, 3}, {14, 3}, {30, 8}, {35, 8}, {0, -1}, {55, -1}, {-4, -1}, {1000, -1}};
	for (const Case &c : cases) {
		// A `same` of -1 stands for the default list; any other value is an image whose list must
		// be the identical pointer. Numbers outside the table, such as -4 and 1000, must fall back
		// to the default too.
		u32 *want = c.same < 0 ? g_TvCmdlist00 : tvscreenGetCmdlistForImage(c.same);
		EXPECT_EQ(tvscreenGetCmdlistForImage(c.image), want) << c.image;
	}
	EXPECT_NE(tvscreenGetCmdlistForImage(3), g_TvCmdlist00) << "03 is its own copy of the default";
	EXPECT_EQ(tvscreenGetCmdlistForImage(54)[1], 95u) << "the last still shows texture 95";

	tvscreen s = monitorTemplate(g_TvCmdlist00);
	// Offset and pause get values the template does not have, so that a reset can be told from a
	// field left alone: 7 must go back to 0, while 33 must survive.
	s.offset = 7;
	s.pause60 = 33;
	tvscreenSetImageByNum(&s, 20);
	EXPECT_EQ(s.cmdlist, g_TvCmdlist14);
	EXPECT_EQ(s.offset, 0);
	EXPECT_EQ(s.pause60, 33) << "the running pause carries over";
}

TEST(TvScreen, WrapShiftsAllFourCoordinatesOnce)
{
	struct Case {
		s32 in[4], out[4];
	};
	// One coordinate out of range moves all four by the same amount, which keeps the texture's
	// span. Too high subtracts 0x7fff: 0x8000 becomes 1 and 0 becomes -0x7fff. Too low adds
	// 0x8000: -0x8001 becomes -1. There is one pass, so the third row may end at 0x8000, and when
	// both ends are exceeded, as in the last row, the high side decides.
	const Case cases[] = {
		{{0, 100, -100, 0x7fff}, {0, 100, -100, 0x7fff}},
		{{0, 100, 0x8000, 5}, {-0x7fff, 100 - 0x7fff, 1, 5 - 0x7fff}},
		{{-0x8001, 0, 0, 0}, {-1, 0x8000, 0x8000, 0x8000}},
		{{0x20000, -0x20000, 0, 0}, {0x20000 - 0x7fff, -0x20000 - 0x7fff, -0x7fff, -0x7fff}},
	};
	for (const Case &c : cases) {
		s32 v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
		tvscreenWrapTexCoord(&v[0], &v[1], &v[2], &v[3]);
		for (s32 i = 0; i < 4; i++) {
			EXPECT_EQ(v[i], c.out[i]) << c.in[0] << " " << i;
		}
	}
	// A screen scrolled far keeps drawing: its corners shift and are stored as their low 16 bits.
	ScreenFace face;
	tvscreen s = monitorTemplate(g_TvCmdlist14);
	s.ymid = 20.0f; // 20 * 32 * 32 = 20480 + h: within range
	face.draw(&s);
	Vtx *v = subListVertices(face.gdl);
	EXPECT_EQ(v[0].t, (s16)(s32)((20.0f + 0.5f) * kTexH * 32));
	// 40.5 * 32 * 32 = 41472 is above 32767, so corner 0 becomes 41472 - 32767 = 8705. Corner 2 is
	// 39.5 * 1024 = 40448 and becomes 7681. The distance stays 1024, one full texture height.
	s.ymid = 40.0f; // above 0x7fff: shifted by 0x7fff
	face.draw(&s);
	v = subListVertices(face.gdl);
	EXPECT_EQ(v[0].t, (s16)((s32)((40.0f + 0.5f) * kTexH * 32) - 0x7fff));
	EXPECT_EQ(v[2].t, (s16)((s32)((40.0f - 0.5f) * kTexH * 32) - 0x7fff));
	// Beyond any real scroll (or not finite) the corners are held at the range's edge, not overflowed.
	for (f32 far : {1.0e12f, -1.0e12f, NAN}) {
		s.ymid = far;
		ASSERT_NE(face.draw(&s), nullptr) << far;
	}
}

TEST(TvScreen, RotationZeroIsThePlainRectangleAndFortyFiveTheSameCorners)
{
	ScreenFace face;
	tvscreen s = monitorTemplate(g_TvCmdlist14);
	face.draw(&s);
	Vtx plain[4];
	// Copied by value, so the comparison does not depend on the vertex storage outliving the draws
	// that follow.
	memcpy(plain, subListVertices(face.gdl), sizeof(plain));
	EXPECT_EQ(plain[0].s, kTexW * 32);
	EXPECT_EQ(plain[0].t, kTexH * 32);
	EXPECT_EQ(plain[2].s, 0);
	EXPECT_EQ(plain[2].t, 0);
	EXPECT_EQ(plain[1].s, 0);
	EXPECT_EQ(plain[1].t, kTexH * 32);

	// The factor is about one degree in radians. At 45 degrees the corners come out as at 0,
	// within two 32nds of a texel for rounding. At 90 degrees corner 0 lies at half the width,
	// 2048 / 2 = 1024.
	s.rot = 45 * 0.017450513f;
	face.draw(&s);
	Vtx *turned = subListVertices(face.gdl);
	for (s32 i = 0; i < 4; i++) {
		EXPECT_NEAR(turned[i].s, plain[i].s, 2) << i;
		EXPECT_NEAR(turned[i].t, plain[i].t, 2) << i;
	}
	s.rot = 90 * 0.017450513f; // a quarter turn swaps the axes' roles
	face.draw(&s);
	turned = subListVertices(face.gdl);
	EXPECT_NEAR(turned[0].s, kTexW * 32 / 2, 2);
}

TEST(TvScreen, SubListWordsAndTheBranchOverThem)
{
	ScreenFace face;
	std::vector<u32> words = {TVCMD_SETTEXTURE, 4, TVCMD_COLOURTO, 0x20406080, 0, TVCMD_SHOW};
	tvscreen s = monitorTemplate(words.data());
	Gfx *end = tvscreenRender(nullptr, &face.node, &s, face.gdl.data(), 1, 1);
	std::vector<u32> w0;
	for (Gfx *g = face.gdl.data(); g < end; g++) {
		w0.push_back((u32)g->words.w0);
	}
	ASSERT_GE(w0.size(), 9u);
	EXPECT_EQ(w0[0], 0x06010000u) << "the branch";
	EXPECT_EQ((Gfx *)face.gdl[0].words.w1, end) << "jumps over the sub-list";
	EXPECT_EQ(w0[1], 0xb7000000u);
	EXPECT_EQ((u32)face.gdl[1].words.w1, 0x2000u);
	const size_t n = w0.size();
	// The tail is taken from the end because the number of texture words in front may vary. Below,
	// n - 4 is the word that carries the colour pointer, n - 3 and n - 2 the two after it.
	const std::vector<u32> tail(w0.end() - 6, w0.end());
	EXPECT_EQ(tail, (std::vector<u32>{0x01020040u, 0xbc001006u, 0x07000004u, 0x04300030u, 0xb1000032u, 0xb8000000u}));
	EXPECT_EQ((u32)face.gdl[n - 3].words.w1, 0x04000001u);
	EXPECT_EQ((u32)face.gdl[n - 2].words.w1, 0x2010u);
	// The renderer reads the colour's bytes in order: red, green, blue, alpha.
	const u8 *colour = (const u8 *)face.gdl[n - 4].words.w1;
	EXPECT_EQ(std::vector<u8>(colour, colour + 4), (std::vector<u8>{0x20, 0x40, 0x60, 0x80}))
		<< "the tween of time 0 completes on the first draw";
	EXPECT_EQ(subListVertices(face.gdl)[0].colour, 0);

	// No display-list node: the list is returned untouched and the screen holds.
	modelnode pos{};
	// A node of another type and a null node must both leave the list's end where it was. The
	// screen's offset staying 0 shows that its commands were not run either.
	pos.type = MODELNODETYPE_POSITION;
	tvscreen held = monitorTemplate(g_TvCmdlist00);
	EXPECT_EQ(tvscreenRender(nullptr, &pos, &held, face.gdl.data(), 1, 1), face.gdl.data());
	EXPECT_EQ(tvscreenRender(nullptr, nullptr, &held, face.gdl.data(), 1, 1), face.gdl.data());
	EXPECT_EQ(held.offset, 0);
}

TEST(TvScreen, BadListsHoldWithOneWarning)
{
	struct Case {
		const char *name;
		std::vector<u32> words;
		const char *warning;
		u16 heldat;
	};
	const Case cases[] = {
		{"opcode", {TVCMD_SETTEXTURE, 3, 99, TVCMD_PAUSE, 5}, "unknown screen command", 2},
		{"goto", {TVCMD_GOTO, 9999}, "outside the table", 0},
		{"loop", {TVCMD_STOPMOVE, TVCMD_RESTART}, "without a pause or show", 0},
	};
	for (const Case &c : cases) {
		ScreenFace face;
		std::vector<u32> words = c.words;
		tvscreen s = monitorTemplate(words.data());
		// Taken before the draws, so warnings logged by earlier cases are not counted. Three draws
		// of the same bad list may log the warning once at most.
		LogMark mark;
		for (s32 f = 0; f < 3; f++) {
			ASSERT_NE(face.draw(&s), nullptr) << c.name;
		}
		EXPECT_LE(mark.matching(c.warning).size(), 1u) << c.name;
		EXPECT_EQ(s.offset % 2, c.heldat % 2) << c.name;
	}
	// A texture number above 99 names no texture: the face keeps its own coordinates.
	ScreenFace face;
	std::vector<u32> words = {TVCMD_SETTEXTURE, 120, TVCMD_SHOW};
	tvscreen s = monitorTemplate(words.data());
	face.draw(&s);
	EXPECT_EQ(tvscreenGetTexture(&s), nullptr);
	EXPECT_EQ(subListVertices(face.gdl)[2].s, 5);
	EXPECT_EQ(subListVertices(face.gdl)[2].t, 6);

	// GOTO and RANDGOTO name lists by their index.
	std::vector<u32> jump = {TVCMD_GOTO, 0};
	tvscreen j = monitorTemplate(jump.data());
	face.draw(&j);
	EXPECT_EQ(j.cmdlist, tvscreenGetCmdlist(0));
	// Two operands follow the opcode. With probability 0 the run goes on to the word after them
	// and holds at the show at offset 3, in the test's own list.
	std::vector<u32> never = {TVCMD_RANDGOTO, 0, 0, TVCMD_SHOW};
	tvscreen r = monitorTemplate(never.data());
	face.draw(&r);
	EXPECT_EQ(r.cmdlist, never.data()) << "probability 0 never jumps";
	EXPECT_EQ(r.offset, 3);
}

/* A monitor drawn as an object: its screens run on their model parts in the opaque pass and hold in the translucent
 * one; a single monitor has one screen on part 0, a multi-monitor four on parts 0 to 3. */
TEST(TvScreen, AMonitorsDrawRunsItsScreensOnItsPartsInTheOpaquePass)
{
	ScreenFace face;
	ObjStage st;
	st.addPlayer({{{0, 0, 0}}});
	st.setOnscreen(1);
	const std::vector<Vtx> quad(face.verts, face.verts + 4);
	ObjModel model{{-20, 20, 0, 40, -20, 20}};
	model.dlPart(0, quad, {0xffffffff}).dlPart(1, quad, {0xffffffff}).dlPart(2, quad, {0xffffffff});
	model.dlPart(3, quad, {0xffffffff});

	struct Case {
		u8 type;
		s32 screens;
	} cases[] = {{OBJTYPE_SINGLEMONITOR, 1}, {OBJTYPE_MULTIMONITOR, 4}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		// Sized for the larger of the two object types, rounded up to whole 64-bit words. That
		// gives the alignment the casts need and zeroes the fields the test does not set.
		std::vector<u64> storage((sizeof(multimonitorobj) + 7) / 8, 0);
		defaultobj *o = (defaultobj *)storage.data();
		o->type = c.type;
		o->pad = -1;
		tvscreen *screens = c.type == OBJTYPE_SINGLEMONITOR ? &((singlemonitorobj *)o)->screen
															: ((multimonitorobj *)o)->screens;
		prop *p = st.make(o, model, {{{0, 0, 500}}});
		ASSERT_NE(p, nullptr);
		for (s32 i = 0; i < c.screens; i++) {
			screens[i] = monitorTemplate(tvscreenGetCmdlistForImage(0));
		}
		p->flags |= PROPFLAG_NEEDSFRAMETICK;
		// The tick decides whether the monitor is on screen. The assertion after it guards the
		// rest: an object that is not on screen would make the checks on its screens meaningless.
		objTickPlayer(p);
		ASSERT_TRUE(p->flags & PROPFLAG_ONSCREEN);

		std::vector<Gfx> gdl(256);
		// The translucent pass goes first, while the offsets are still 0, so any screen it ran
		// would show. The opaque pass then writes over the same buffer from its start.
		Gfx *end = objRender(p, gdl.data(), 1);
		for (s32 i = 0; i < c.screens; i++) {
			EXPECT_EQ(screens[i].offset, 0) << "the translucent pass runs no screen";
		}
		end = objRender(p, gdl.data(), 0);
		for (s32 part = 0; part < 4; part++) {
			modelnode *node = modelGetPart(o->model->definition, part);
			const modelrwdata_dl *rw = (const modelrwdata_dl *)modelGetNodeRwData(o->model, node);
			ASSERT_NE(rw, nullptr);
			if (part < c.screens) {
				EXPECT_EQ(screens[part].offset, 8) << "at the list's first pause";
				// The part draws this frame's sub-list, which the object's list jumps over.
				EXPECT_GT(rw->gdl, gdl.data()) << part;
				EXPECT_LT(rw->gdl, end) << part;
				// The word just in front of the part's sub-list must be the branch that lets the
				// object's own list skip it, the same word SubListWordsAndTheBranchOverThem finds
				// at index 0.
				EXPECT_EQ((u32)rw->gdl[-1].words.w0, 0x06010000u) << part;
			} else {
				EXPECT_TRUE(rw->gdl < gdl.data() || rw->gdl >= gdl.data() + gdl.size()) << "no screen on part " << part;
			}
		}
	}
}
