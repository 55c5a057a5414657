/*
 * Game textures on the released program: a mesh archive whose materials name textures of the fixture ROM by their
 * catalog ids, placed as a setup object on the fixture stage, is compiled into a list of texture references, which
 * the loader rewrites into load and tile commands; the capture shows every texel of level 0 as the ROM's encoder
 * gave it, for every format, both palette kinds, explicit and derived levels and the zlib method.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalog_readable_ids.h"
#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

// Point sampling, so that each texel shows as one colour.
const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\nTextureFilter=0\n";

const char *const kModel = "base:model_unlabeled_a_variant_d";

/* Formats 0 to 12 of the stage set (9 to 12 paletted: RGBA 5551 and IA 88 palettes, 8- and 4-bit indexes), derived
 * levels (103), explicit levels (104) and two zlib blobs: a 256-colour palette with derived levels and a 16-colour
 * one with explicit levels. */
const int kTextures[] = {2, 7, 999, 1000, 1717, 2048, 3000, 3501, 0, 1, 64, 255, 256, 103, 104, 2500, 2502};

/* The grid, in model units facing the player: 5 columns and 4 rows of 48-unit cells, 6 apart, the top left cell's
 * corner at (-132, 252). The cell under the crosshair (row 2, column 2) is left empty. */
const int kColumns = 5, kCell = 48, kPitch = 54, kLeft = -132, kTop = 252, kCrosshairCell = 12;

/* Four white 8-unit squares outside the grid's corners, the points the capture is mapped by. */
const double kMarkers[4][2] = {{-150, 270}, {150, 270}, {-150, 24}, {150, 24}};

struct Texels {
	int w = 0, h = 0;
	std::vector<unsigned char> rgba;
};

/* Level 0 of every fixture texture as the ROM's encoder gives it. */
std::map<int, Texels> expectedTexels()
{
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string cmd =
		"/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/fixtures/tex_rom_blobs.py' expect";
	std::map<int, Texels> out;
	std::istringstream lines(programrun::output(cmd));
	int num;
	std::string name, hex;
	Texels t;
	while (lines >> num >> name >> t.w >> t.h >> hex) {
		t.rgba.clear();
		for (size_t i = 0; i + 1 < hex.size(); i += 2) {
			t.rgba.push_back((unsigned char)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
		}
		out[num] = t;
	}
	return out;
}

/* A texture's catalog id, as the extraction names the ROM's textures. */
std::string textureId(int num)
{
	char id[64];
	catalogReadableTextureId(num, id, sizeof(id));
	return id;
}

/* The cell of the i-th texture, skipping the one under the crosshair; its left and top edges. */
void cellOf(int i, int *left, int *top)
{
	const int cell = i < kCrosshairCell ? i : i + 1;
	*left = kLeft + kPitch * (cell % kColumns);
	*top = kTop - kPitch * (cell / kColumns);
}

/*
 * The shell command writing the mesh archive: a 20 by 4 strip on the floor (the origin lies in the model's
 * height), the markers, and per texture a quad over its cell whose corners span the texture once, texel (0, 0) at
 * the top left.
 */
std::string gridMeshCommand(const std::string &dir, const std::map<int, Texels> &texels)
{
	std::ostringstream v, vt, f, mtl;
	int vertices = 0, uvs = 0;
	mtl << "newmtl plain\nKd 1 1 1\n";
	auto quad = [&](double x0, double y0, double x1, double y1, const std::string &material, const Texels *t) {
		v << "v " << x0 << " " << y1 << " 0\nv " << x1 << " " << y1 << " 0\nv " << x1 << " " << y0 << " 0\nv " << x0
		  << " " << y0 << " 0\n";
		f << "usemtl " << material << "\n";
		const int b = vertices + 1;
		if (t) {
			vt << "vt 0 1\nvt " << t->w << " 1\nvt " << t->w << " " << 1 - t->h << "\nvt 0 " << 1 - t->h << "\n";
			const int u = uvs + 1;
			f << "f " << b << "/" << u << " " << b + 2 << "/" << u + 2 << " " << b + 1 << "/" << u + 1 << "\n";
			f << "f " << b << "/" << u << " " << b + 3 << "/" << u + 3 << " " << b + 2 << "/" << u + 2 << "\n";
			uvs += 4;
		} else {
			f << "f " << b << " " << b + 2 << " " << b + 1 << "\nf " << b << " " << b + 3 << " " << b + 2 << "\n";
		}
		vertices += 4;
	};
	quad(-10, 0, 10, 4, "plain", nullptr);
	for (const auto &m : kMarkers) {
		quad(m[0] - 4, m[1] - 4, m[0] + 4, m[1] + 4, "plain", nullptr);
	}
	for (size_t i = 0; i < sizeof(kTextures) / sizeof(kTextures[0]); i++) {
		const int num = kTextures[i];
		int left, top;
		cellOf((int)i, &left, &top);
		const std::string material = "t" + std::to_string(num);
		quad(left, top - kCell, left + kCell, top, material, &texels.at(num));
		mtl << "newmtl " << material << "\nKd 1 1 1\nqv_texture_catalog = " << textureId(num) << "\n";
	}
	std::ofstream(dir + "/grid.obj") << "mtllib model.mtl\n" << v.str() << vt.str() << "g grid\n" << f.str();
	std::ofstream(dir + "/grid.mtl") << mtl.str();
	std::ofstream(dir + "/grid_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": ")" << kModel
										   << R"(", "geometry": "model.obj"})";
	return "mkdir -p '" + dir + "/data/ntsc-final/meshes' && cd '" + dir + "' && /usr/bin/python3 -c \"import zipfile; "
		   "z = zipfile.ZipFile('data/ntsc-final/meshes/fixture_grid.qvmesh', 'w'); z.write('grid_mesh.json', "
		   "'manifest.json'); z.write('grid.obj', 'model.obj'); z.write('grid.mtl', 'model.mtl')\"";
}

struct Point {
	double x, y;
};

/* The centres of the white areas of at least 20 pixels inside the box. */
std::vector<Point> whiteBlobs(const screencap::Image &img, const screencap::Box &box)
{
	const int w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
	std::vector<char> seen((size_t)w * h, 0);
	auto white = [&](int x, int y) {
		const screencap::Rgb c = img.at(box.x0 + x, box.y0 + y);
		return c.r >= 250 && c.g >= 250 && c.b >= 250;
	};
	std::vector<Point> blobs;
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			if (seen[(size_t)y * w + x] || !white(x, y)) {
				continue;
			}
			std::vector<std::pair<int, int>> stack = {{x, y}};
			seen[(size_t)y * w + x] = 1;
			double sx = 0, sy = 0;
			int n = 0;
			while (!stack.empty()) {
				const auto [a, b] = stack.back();
				stack.pop_back();
				sx += a, sy += b, n++;
				const int next[4][2] = {{a + 1, b}, {a - 1, b}, {a, b + 1}, {a, b - 1}};
				for (const auto &q : next) {
					if (q[0] >= 0 && q[0] < w && q[1] >= 0 && q[1] < h && !seen[(size_t)q[1] * w + q[0]]
						&& white(q[0], q[1])) {
						seen[(size_t)q[1] * w + q[0]] = 1;
						stack.push_back({q[0], q[1]});
					}
				}
			}
			if (n >= 20) {
				blobs.push_back({box.x0 + sx / n + 0.5, box.y0 + sy / n + 0.5});
			}
		}
	}
	return blobs;
}

/* The projective map taking the four model points to the four screen points (the camera may look a little down
 * at the grid, so its rows need not lie evenly). */
struct Homography {
	double h[8] = {};
	bool solve(const double from[4][2], const Point to[4])
	{
		double a[8][9];
		for (int i = 0; i < 4; i++) {
			const double x = from[i][0], y = from[i][1], u = to[i].x, v = to[i].y;
			const double r0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u}, r1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
			std::copy(r0, r0 + 9, a[2 * i]);
			std::copy(r1, r1 + 9, a[2 * i + 1]);
		}
		for (int c = 0; c < 8; c++) {
			int p = c;
			for (int r = c + 1; r < 8; r++) {
				p = fabs(a[r][c]) > fabs(a[p][c]) ? r : p;
			}
			if (fabs(a[p][c]) < 1e-12) {
				return false;
			}
			std::swap(a[c], a[p]);
			for (int r = 0; r < 8; r++) {
				if (r != c) {
					const double k = a[r][c] / a[c][c];
					for (int j = c; j < 9; j++) {
						a[r][j] -= k * a[c][j];
					}
				}
			}
		}
		for (int i = 0; i < 8; i++) {
			h[i] = a[i][8] / a[i][i];
		}
		return true;
	}
	Point at(double x, double y) const
	{
		const double d = h[6] * x + h[7] * y + 1;
		return {(h[0] * x + h[1] * y + h[2]) / d, (h[3] * x + h[4] * y + h[5]) / d};
	}
};

/*
 * The grid of textured quads on a setup object 300 units before player 0 on solo stage 0x30. The log says the model
 * was compiled with all 17 textured materials; the capture is mapped from model units to the screen by the four
 * markers, and every texel of every texture is read where it is drawn. The texel lookup is half a texel on (the
 * list asks for the bilinear filter's texel centres, kept with point sampling), so texel k covers texture
 * coordinates k - 0.5 to k + 0.5, and the first texel only its visible half from 0 to 0.5: each is read at the middle
 * of what shows of it. Channels may differ by 3 steps: the renderer widens a 3-bit intensity by repeating its bits,
 * the encoder by scaling to 255.
 */
TEST(TexProgram, AMeshsGameTexturesShowEveryTexelOnTheProgram)
{
	const std::map<int, Texels> texels = expectedTexels();
	for (int num : kTextures) {
		ASSERT_TRUE(texels.count(num)) << "the encoder gave no texture " << num;
	}
	const std::string dir = "tex_mesh_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(gridMeshCommand(dir, texels).c_str()));
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:300:0:300:0:-1 --object prop,4,"
		+ std::string(kModel);
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// The grid three seconds after arrival, on the fixed step.
	std::ofstream(dir + "/idle.json") << R"({"scenario_name": "idle", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 180, "type": "capture", "file": "grid.png"},
		{"at_frame": 181, "type": "exit"}]})";
	remove((dir + "/grid.png").c_str());
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke idle.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		std::string("MODASSET.COMPILER: built generated modeldef '") + kModel,
		"SETUP: object type=3 pad=4 placed at (300.0,4.0,300.0)",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 180 to grid.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_NE(std::string::npos, log.find("materials=19 textured_materials=17")) << log;
	EXPECT_EQ(std::string::npos, log.find("texture expansion overflow")) << log;
	EXPECT_EQ(std::string::npos, log.find("references unknown texture catalog id")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/grid.png", &img)) << "no capture";
	ASSERT_EQ(640, img.width);
	ASSERT_EQ(480, img.height);
	// The capture is the window's own frame, its top left at 0, 0.
	const screencap::Box win{0, 0, 639, 479};
	const std::vector<Point> blobs = whiteBlobs(img, win);
	ASSERT_GE(blobs.size(), 4u) << "the markers are not in view";
	// The markers lie beyond the grid's corners, so each is the white area furthest toward its corner.
	auto extreme = [&](double sx, double sy) {
		return *std::max_element(blobs.begin(), blobs.end(),
			[&](const Point &a, const Point &b) { return sx * a.x + sy * a.y < sx * b.x + sy * b.y; });
	};
	const Point corners[4] = {extreme(-1, -1), extreme(1, -1), extreme(-1, 1), extreme(1, 1)};
	Homography map;
	ASSERT_TRUE(map.solve(kMarkers, corners));
	// 300 units ahead the 300 units between the markers span about two thirds of the window.
	EXPECT_GT(corners[1].x - corners[0].x, 0.5 * (win.x1 - win.x0));

	for (size_t i = 0; i < sizeof(kTextures) / sizeof(kTextures[0]); i++) {
		const int num = kTextures[i];
		const Texels &t = texels.at(num);
		SCOPED_TRACE("texture " + std::to_string(num));
		int left, top;
		cellOf((int)i, &left, &top);
		int wrong = 0;
		std::string first;
		for (int y = 0; y < t.h; y++) {
			for (int x = 0; x < t.w; x++) {
				const double s = x ? x : 0.25, u = y ? y : 0.25;
				const Point p = map.at(left + s * kCell / t.w, top - u * kCell / t.h);
				const screencap::Rgb c = img.at((int)floor(p.x), (int)floor(p.y));
				const unsigned char *e = &t.rgba[4 * ((size_t)y * t.w + x)];
				const int d = std::max({abs(c.r - e[0]), abs(c.g - e[1]), abs(c.b - e[2])});
				if (d > 3) {
					if (!wrong++) {
						char text[120];
						snprintf(text, sizeof(text), "texel (%d,%d) at (%.1f,%.1f): %d %d %d, expected %d %d %d", x, y,
							p.x, p.y, c.r, c.g, c.b, e[0], e[1], e[2]);
						first = text;
					}
				}
			}
		}
		EXPECT_EQ(0, wrong) << "of " << t.w * t.h << "; the first " << first;
	}
}

} // namespace
