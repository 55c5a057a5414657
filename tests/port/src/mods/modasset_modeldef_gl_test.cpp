/*
 * A mesh archive's translucent material drawn for real: the model built
 * from the archive's OBJ and "model.mtl" (a pane in its "Kd" colour at
 * opacity "d"), its own display list run by the OpenGL renderer into a
 * window (Mesa under Xvfb) over an opaque quad, and the picture read back:
 * the pane blends its colour over what lies behind it.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "gbi_builder.h"
#include "gfx_gl_fixture.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "modasset_compiler.h"
#include "zip_fixture.h"

namespace {

asset_entry entryOf(const char *id)
{
	asset_entry e;
	memset(&e, 0, sizeof(e));
	snprintf(e.id, sizeof(e.id), "%s", id);
	snprintf(e.category, sizeof(e.category), "test");
	e.type = ASSET_MODEL;
	return e;
}

/* The model of a mesh archive holding a 64-pixel square pane with the given sidecar, written in the working
 * folder. */
modeldef *paneModel(const std::string &name, const std::string &mtl)
{
	zipfix::Archive a;
	zipfix::Entry obj, side;
	obj.name = "model.obj";
	obj.data = "v 0 0 0\nv 64 0 0\nv 64 64 0\nv 0 64 0\nusemtl pane\nf 1 2 3\nf 1 3 4\n";
	side.name = "model.mtl";
	side.data = mtl;
	a.entries = {obj, side};
	char cwd[4096];
	const std::string path = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/" + name;
	zipfix::writeFile(path, zipfix::build(a));
	const asset_entry e = entryOf(("test:" + name).c_str());
	modeldef *def = nullptr;
	EXPECT_EQ(1, modAssetCompilerBuildModeldef(&e, (path + "::model.obj").c_str(), &def));
	return def;
}

/* The drawing list of a flat model: the display-list node, under the root or inside its box. */
const modelrodata_dl *paneList(modeldef *def)
{
	for (modelnode *n = def->rootnode->child; n; n = n->next) {
		if (n->type == MODELNODETYPE_DL) {
			return &n->rodata->dl;
		}
		if (n->child && n->child->type == MODELNODETYPE_DL) {
			return &n->child->rodata->dl;
		}
	}
	return nullptr;
}

/* A frame: an opaque red quad from (32, 32) to (96, 160), then the model's list with its matrix placing the pane
 * at (64, 64) to (128, 128), its vertices and its colours. */
const GlFrame &drawOverRed(modeldef *def)
{
	const modelrodata_dl *dl = paneList(def);
	EXPECT_NE(nullptr, dl);
	static Vtx quad[4];
	const int16_t xy[4][2] = {{32, 32}, {96, 32}, {96, 160}, {32, 160}};
	for (int i = 0; i < 4; i++) {
		quad[i] = Vtx{};
		quad[i].x = xy[i][0];
		quad[i].y = xy[i][1];
	}
	static const Col red = {255, 0, 0, 255};
	static Mtxf place;
	mtx4LoadIdentity(&place);
	place.m[3][0] = 64;
	place.m[3][1] = 64;
	mtxF2LBulk(&place, 1);

	gbi::DisplayList frame = gfxGlBegin();
	frame.setGeometryMode(0x4).combine1(gbi::ccShade()).colors(1, &red).vertices(0, 4, quad).tri1(0, 1, 2)
		.tri1(0, 2, 3);
	frame.segment(3, &place).segment(4, dl ? dl->vertices : nullptr).segment(6, dl ? dl->colours : nullptr);
	if (dl) {
		frame.call(dl->opagdl);
	}
	return gfxGlRunFrame(frame);
}

TEST_F(GfxGl, ATranslucentPaneBlendsItsColourOverWhatLiesBehindIt)
{
	// A blue pane at half opacity: over the red quad a mix of the two, over the cleared black half its colour.
	modeldef *pane = paneModel("pane.qvmesh", "newmtl pane\nKd 0.2 0.4 1\nd 0.5\n");
	ASSERT_NE(nullptr, pane);
	const GlFrame &f = drawOverRed(pane);
	ASSERT_EQ(f.width, (uint32_t)GFX_GL_SIZE);
	EXPECT_TRUE(gfxGlPixelNear(f, 80, 100, 153, 51, 128, 4)) << "the pane over the red quad";
	EXPECT_TRUE(gfxGlPixelNear(f, 112, 100, 26, 51, 128, 4)) << "the pane over the black";
	EXPECT_TRUE(gfxGlPixelNear(f, 48, 100, 255, 0, 0)) << "the red quad beside the pane";
	EXPECT_TRUE(gfxGlPixelNear(f, 200, 200, 0, 0, 0)) << "nothing else drawn";
	modAssetCompilerFreeModeldef(pane);

	// An opaque material of the same sidecar stays as such models are drawn: white, covering the quad.
	modeldef *solid = paneModel("solid.qvmesh", "newmtl pane\nKd 0.2 0.4 1\nd 1\n");
	ASSERT_NE(nullptr, solid);
	const GlFrame &g = drawOverRed(solid);
	EXPECT_TRUE(gfxGlPixelNear(g, 80, 100, 255, 255, 255)) << "an opaque pane hides the quad";
	EXPECT_TRUE(gfxGlPixelNear(g, 48, 100, 255, 0, 0));
	modAssetCompilerFreeModeldef(solid);
}

} // namespace
