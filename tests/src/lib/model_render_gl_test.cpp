/*
 * A synthetic animated model drawn for real: its matrices computed by the
 * fast walker, its display list written by modelRender, the matrices handed
 * over in fixed point, and the frame drawn by the OpenGL renderer into a
 * window (Mesa under Xvfb) and read back.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "anim_fixture.h"
#include "gbi_builder.h"
#include "gfx_gl_fixture.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "model_env.h"
#include "model_fixture.h"

using namespace qvtest;
using MB = ModelFileBuilder;

namespace {

/* Writes the four corners of an axis-aligned quad (colour entry 0) into the file's vertex array. */
void putQuad(MB &b, uint32_t verts, int16_t w, int16_t h)
{
	const int16_t xy[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
	for (uint32_t i = 0; i < 4; i++) {
		b.put16(verts + i * 12 + 0, (uint16_t)xy[i][0]);
		b.put16(verts + i * 12 + 2, (uint16_t)xy[i][1]);
		b.put16(verts + i * 12 + 4, 0);
		b.put8(verts + i * 12 + 7, 0);
	}
}

TEST_F(GfxGl, AnimatedModelShowsOnScreen)
{
	// The animation turns the joint (part 1) a quarter turn about z.
	InstalledAnims anims;
	AnimSegmentBuilder ab;
	ab.add(AnimDesc{});
	AnimDesc turn;
	turn.parts = {animPartR(16), animPartR(16)};
	AnimPartFrame still, quarter;
	quarter.rot[2] = 0x4000;
	turn.frames = {{still, quarter}};
	ab.add(turn);
	anims.install(ab);

	// A root with a red 32 x 32 quad and, 100 pixels along x, a joint with a green 32 x 16 quad.
	MB b;
	b.setNumMatrices(2);
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	uint32_t vertsA = b.addVertices(4);
	putQuad(b, vertsA, 32, 32);
	uint32_t quadA = b.addNode(MB::DL, b.addDl(b.addGdl(), 0, vertsA, 4, 1, 0));
	b.link(root, quadA);
	uint32_t joint = b.addNode(MB::POSITION, b.addPosition(100, 0, 0, 1, 1));
	b.link(root, joint);
	uint32_t vertsB = b.addVertices(4);
	putQuad(b, vertsB, 32, 16);
	uint32_t quadB = b.addNode(MB::DL, b.addDl(b.addGdl(), 0, vertsB, 4, 1, 0));
	b.link(joint, quadB);
	LoadedModel lm(b.bytes());
	ASSERT_EQ(lm.ok, 1);

	// Each node's list loads its matrix (segment 3) and draws its vertices (4) in its colours (6).
	gbi::DisplayList lists[2];
	const uint8_t colours[2][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
	uint32_t nodes[2] = {quadA, quadB};
	for (int i = 0; i < 2; i++) {
		lists[i].mtxAt(gbi::segAddr(3, (uint32_t)i * sizeof(Mtx)), GBI_MTX_LOAD).colAt(1, gbi::segAddr(6, 0))
			.vtxAt(0, 4, gbi::segAddr(4, 0)).tri1(0, 1, 2).tri1(0, 2, 3).endDl();
		lm.node(nodes[i])->rodata->dl.opagdl = lists[i].data();
	}
	modelInitRwData(&lm.m, lm.def->rootnode);
	for (int i = 0; i < 2; i++) {
		modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(&lm.m, lm.node(nodes[i]));
		memcpy(rw->colours, colours[i], 4);
	}

	lm.a.animnum = 1;
	Mtxf place;
	mtx4LoadIdentity(&place);
	place.m[3][0] = 64;
	place.m[3][1] = 64;
	modelrenderdata rd = lm.renderdata(&place);
	modelSetMatricesWithAnim(&rd, &lm.m);
	ASSERT_EQ(rd.unk10, lm.mtx.data() + 2);

	gbi::DisplayList frame = gfxGlBegin();
	frame.combine1(gbi::ccShade());
	std::vector<Gfx> model(16);
	rd.gdl = model.data();
	rd.flags = 0x01;
	modelRender(&rd, &lm.m);
	for (Gfx *g = model.data(); g < rd.gdl; g++) {
		frame.add(*g);
	}
	mtxF2LBulk(lm.m.matrices, lm.def->nummatrices);

	const GlFrame &f = gfxGlRunFrame(frame);
	ASSERT_EQ(f.width, (uint32_t)GFX_GL_SIZE);
	// The root's quad where the model is placed.
	EXPECT_TRUE(gfxGlPixelNear(f, 66, 66, 255, 0, 0));
	EXPECT_TRUE(gfxGlPixelNear(f, 94, 94, 255, 0, 0));
	// The joint's quad turned a quarter: x from 148 to 164, y from 64 to 96.
	EXPECT_TRUE(gfxGlPixelNear(f, 150, 66, 0, 255, 0));
	EXPECT_TRUE(gfxGlPixelNear(f, 162, 94, 0, 255, 0));
	// Where it would lie unturned, and around the model: nothing drawn.
	EXPECT_TRUE(gfxGlPixelNear(f, 180, 70, 0, 0, 0));
	EXPECT_TRUE(gfxGlPixelNear(f, 40, 40, 0, 0, 0));
	EXPECT_TRUE(gfxGlPixelNear(f, 120, 80, 0, 0, 0));
}

} // namespace
