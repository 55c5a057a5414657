/*
 * A stage package's scene with a generated pattern drawn by the stage scene
 * renderer into a real window (Xvfb): the pattern's image, embedded by the
 * package tool, lands on the quad in its cells' colours where the planar
 * projection puts them, repeating once per repeat of world units.
 */
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "gfx_gl_fixture.h"
#include "scenario_scene_renderer.h"
#include "stagepack.h"

namespace {

/* Looks down -Z from z = 2 with a 90-degree view: x, y in [-1, 0] cover pixels 64..128 (x) and 128..192 (rows). */
const float kPos[3] = { 0, 0, 2 }, kLook[3] = { 0, 0, -1 }, kUp[3] = { 0, 1, 0 };

class StagepackGl : public GfxGl {
protected:
	void TearDown() override
	{
		scenarioSceneRendererDeactivate();
		GfxGl::TearDown();
	}
	/* One frame of the package scene of obj with the materials text (and the lights text, when given), drawn for
	 * the whole-screen view. */
	const GlFrame &draw(const std::string &obj, const std::string &materials, const std::string &lightsText = "")
	{
		std::vector<stagepack_colour> colours;
		std::string err;
		EXPECT_EQ(1, stagepackParseMaterials(materials.data(), materials.size(), &colours, &err)) << err;
		stagepack_lights lights;
		if (!lightsText.empty()) {
			EXPECT_EQ(1, stagepackParseLights(lightsText.data(), lightsText.size(), &lights, &err)) << err;
		}
		std::vector<u8> glb;
		EXPECT_EQ(1, stagepackBuildSceneGlb(obj.data(), obj.size(), colours, &glb, &err,
							 lightsText.empty() ? nullptr : &lights))
				<< err;
		std::ofstream("pattern.glb", std::ios::binary).write((const char *)glb.data(), (std::streamsize)glb.size());
		EXPECT_EQ(1, scenarioSceneRendererActivate("pattern", "pattern.glb"));
		scenarioSceneRendererSetCameraFrame(kPos, kLook, kUp, 90.0f, 1.0f, 0.1f, 100.0f);
		static gfxsceneview view;
		EXPECT_EQ(1, scenarioSceneRendererFillView(&view));
		gbi::DisplayList dl = gfxGlBegin();
		dl.raw((uintptr_t)GBI_DRAWSCENE_EXT << 24, (uintptr_t)&view);
		return gfxGlRunFrame(dl);
	}
};

// The quad x, y in [-1, 0] at z = 0, facing the camera, with no texture coordinates of its own.
const std::string kQuad = "g room_1\nusemtl tiles\nv -1 -1 0\nv 0 -1 0\nv 0 0 0\nv -1 0 0\nf 1 2 3\nf 1 3 4\n";

TEST_F(StagepackGl, APackageScenesPatternIsDrawnInItsCellsColours)
{
	// A checker board of 2 x 2 flat cells, no joints, tones or grain: one image a world unit, so the quad shows
	// it once, its upper row of cells (the image's top) at the quad's top.
	const GlFrame &f = draw(kQuad, R"({"materials": {"tiles": {"pattern": "floor_tiles", "colour": [230, 40, 20],
		"colour2": [20, 60, 220], "size": [16, 16], "cells": [2, 2], "joint": 0, "shades": 1, "spread": 0,
		"grain": 0, "repeat": [1, 1]}}})");
	EXPECT_TRUE(gfxGlPixelNear(f, 80, 144, 230, 40, 20, 3)) << "upper left: the first cell";
	EXPECT_TRUE(gfxGlPixelNear(f, 112, 144, 20, 60, 220, 3)) << "upper right: the second colour";
	EXPECT_TRUE(gfxGlPixelNear(f, 80, 176, 20, 60, 220, 3)) << "lower left: the second colour";
	EXPECT_TRUE(gfxGlPixelNear(f, 112, 176, 230, 40, 20, 3)) << "lower right: the first cell again";
	const GlPixel bg = f.at(230, 20);
	EXPECT_TRUE(bg.r < 40 && bg.g < 40 && bg.b < 40) << "outside the quad the clear colour";
}

TEST_F(StagepackGl, APatternRepeatsAcrossASurfaceLargerThanItsRepeat)
{
	// Half a world unit a repeat: the checker comes twice across and twice down the quad.
	const GlFrame &f = draw(kQuad, R"({"materials": {"tiles": {"pattern": "floor_tiles", "colour": [230, 40, 20],
		"colour2": [20, 60, 220], "size": [16, 16], "cells": [2, 2], "joint": 0, "shades": 1, "spread": 0,
		"grain": 0, "repeat": [0.5, 0.5]}}})");
	for (int row = 0; row < 4; row++) {
		for (int col = 0; col < 4; col++) {
			SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(row));
			const bool first = (row + col) % 2 == 0;
			EXPECT_TRUE(gfxGlPixelNear(f, 64 + 8 + 16 * col, 128 + 8 + 16 * row, first ? 230 : 20, first ? 40 : 60,
					first ? 20 : 220, 3));
		}
	}
}

TEST_F(StagepackGl, ALitRoomsPatternIsDrawnAtItsLightLevel)
{
	// Room 1 at half its light: the checker's cells at half their colours. Lit, the quad sits a unit in front of
	// its plane (z 1, towards the camera), so x, y in [-1, 0] cover pixels 0..128 (x) and 128..256 (rows).
	const GlFrame &f = draw(kQuad, R"({"materials": {"tiles": {"pattern": "floor_tiles", "colour": [230, 40, 20],
		"colour2": [20, 60, 220], "size": [16, 16], "cells": [2, 2], "joint": 0, "shades": 1, "spread": 0,
		"grain": 0, "repeat": [1, 1]}}})",
			R"({"rooms": [{"room_ref": "room_1", "brightness": 128}]})");
	EXPECT_TRUE(gfxGlPixelNear(f, 32, 160, 115, 20, 10, 3)) << "upper left: the first cell, at half";
	EXPECT_TRUE(gfxGlPixelNear(f, 96, 160, 10, 30, 110, 3)) << "upper right: the second colour, at half";
	EXPECT_TRUE(gfxGlPixelNear(f, 32, 224, 10, 30, 110, 3)) << "lower left: the second colour, at half";
	const GlPixel bg = f.at(200, 60);
	EXPECT_TRUE(bg.r < 40 && bg.g < 40 && bg.b < 40) << "outside the quad the clear colour";
}

} // namespace
