// The try-out mission's window and lights played through scripts/run.sh without a ROM, on the fixed step from a
// seed: the player looks at the wall of room 1 (lit as authored), walks through room 2 and the courtyard into
// room 5 (dim, 130 of 255) and turns to the window in its wall to room 3 (bright under its lamp). Through the
// translucent pane the far room's patterned walls and floor show, brighter than room 5's wall around it; a shot
// breaks the glass, and the pane's tint is gone from its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "screen_capture.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

/* A box of a capture, fractions of its size. */
struct Box {
	double x0, y0, x1, y1;
};

/* The pixels of the box, in rows. */
std::vector<screencap::Rgb> pixels(const screencap::Image &img, const Box &b)
{
	std::vector<screencap::Rgb> out;
	for (int y = (int)(img.height * b.y0); y < (int)(img.height * b.y1); y++) {
		for (int x = (int)(img.width * b.x0); x < (int)(img.width * b.x1); x++) {
			out.push_back(img.at(x, y));
		}
	}
	return out;
}

/* The median of the box's pixel brightness (r + g + b): a figure or a spark in it moves it little. */
int medianBrightness(const screencap::Image &img, const Box &b)
{
	std::vector<int> v;
	for (const screencap::Rgb &p : pixels(img, b)) {
		v.push_back(p.r + p.g + p.b);
	}
	if (v.empty()) {
		return 0;
	}
	std::nth_element(v.begin(), v.begin() + (long)v.size() / 2, v.end());
	return v[v.size() / 2];
}

/* How much bluer than red the box is on average: the pane's tint. */
double blueOverRed(const screencap::Image &img, const Box &b)
{
	const std::vector<screencap::Rgb> px = pixels(img, b);
	double sum = 0;
	for (const screencap::Rgb &p : px) {
		sum += (double)p.b - p.r;
	}
	return px.empty() ? 0 : sum / (double)px.size();
}

/* The share of the box's pixels that differ by more than 24 in some channel between the two captures. */
double changed(const screencap::Image &a, const screencap::Image &b, const Box &box)
{
	const std::vector<screencap::Rgb> pa = pixels(a, box), pb = pixels(b, box);
	if (pa.empty() || pa.size() != pb.size()) {
		return 0;
	}
	size_t n = 0;
	for (size_t i = 0; i < pa.size(); i++) {
		n += std::abs(pa[i].r - pb[i].r) > 24 || std::abs(pa[i].g - pb[i].g) > 24 || std::abs(pa[i].b - pb[i].b) > 24;
	}
	return (double)n / (double)pa.size();
}

TEST(TryoutWindow, ThePaneShowsTheBrighterRoomBeyondAndAShotBreaksIt)
{
	const std::string dir = "tryout_window";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// The agent selection opens over the stage some 230 frames in: Return loads "Tester", Escape closes the main
	// menu. The player starts in room 1 at (450, 150) looking along +x; a step to the right puts it on the doorways'
	// row (z 300), looking at room 1's wall beside the doorway; ahead into room 2, to the right into the courtyard, ahead into room 5 short of its ramp (x some 1310), a quarter turn to the left to the
	// window (x 1240 to 1440, 40 to 200 up) in its wall at z 600, and a short burst at the pane.
	MissionEvents e;
	e.capture(530, "room1.png");
	e.hold(540, 636, "MoveForward");
	e.hold(700, 822, "MoveRight");
	e.hold(910, 995, "MoveForward");
	for (int i = 0; i < 4; i++) {
		e.add(1040 + 5 * i, "\"type\":\"mouse_move\",\"dx\":-409,\"dy\":0");
	}
	e.capture(1100, "window.png");
	e.hold(1110, 1116, "FirePrimary");
	e.capture(1160, "broken.png");
	e.write(dir + "/window.json", "window", 1170, 300);
	const int rc = runScript(dir, "--verbose --smoke window.json");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	// The pane stands in the opening on its pad, drawn with the data folder's glass model (its material
	// translucent); the first shot strikes it and it shatters (the shards' sound, the glass shatter 0x8078), and
	// the next passes through the empty opening to room 3's far wall.
	ASSERT_TRUE(programrun::inOrder(log, {
		"MODASSET.COMPILER: built generated modeldef 'base:model_unlabeled_a_variant_c' "
		"source=data/ntsc-final/meshes/tryout_glass.qvmesh::model.obj",
		"SETUP: object type=42 pad=28 placed at (1340.0,40.0,600.0) room=5",
		"SMOKE: captured frame 530 to room1.png",
		"SMOKE: captured frame 1100 to window.png",
		"COMBAT: SHOT_FIRED playerpos=(13",
		"COMBAT: SHOT_RESULT HIT proptype=1",
		"PROPSND: sound 0x8078 ",
		"COMBAT: SHOT_RESULT HIT_BG",
		"WALLHIT: made in room 3 ",
		"SMOKE: captured frame 1160 to broken.png",
		"SMOKE: result=scripted_exit scenario=window",
	})) << log;
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error:", "modeldef NULL after load"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}

	const screencap::Image room1 = programCapture(dir, "room1.png"), window = programCapture(dir, "window.png");
	const screencap::Image broken = programCapture(dir, "broken.png");
	ASSERT_GT(room1.width, 0);
	ASSERT_EQ(room1.width, window.width);
	ASSERT_EQ(room1.width, broken.width);

	// The lights: the brick of room 1's wall beside its doorway (as authored), and of room 5's wall left of the
	// window (130 of 255).
	const int lit = medianBrightness(room1, Box{0.02, 0.10, 0.28, 0.60});
	const int dim = medianBrightness(window, Box{0.02, 0.10, 0.25, 0.60});
	EXPECT_GT(dim, 0);
	EXPECT_LT(dim * 3, lit * 2) << "room 5 is not dimmer than room 1: " << dim << " against " << lit;

	// Through the pane (the middle of the opening) the far room's patterned surfaces show, not one flat shade, and
	// room 3 under its lamp is brighter than room 5's own wall above the opening; the glass tints it blue.
	const Box pane{0.40, 0.36, 0.72, 0.72}, above{0.30, 0.02, 0.80, 0.18};
	EXPECT_GE(distinctColours(window, pane.x0, pane.y0, pane.x1, pane.y1), 20u) << "nothing shows through the pane";
	const int beyond = medianBrightness(window, pane), near = medianBrightness(window, above);
	EXPECT_GT(beyond * 2, near * 3) << "the room beyond is not the brighter: " << beyond << " against " << near;
	const double tinted = blueOverRed(window, pane);
	EXPECT_GT(tinted, 10.0) << "the pane does not tint what is behind it";

	// Broken, the pane's box shows room 3 without the glass: much of it changed, the tint gone.
	EXPECT_GT(changed(window, broken, pane), 0.3) << "the pane's box did not change";
	EXPECT_LT(blueOverRed(broken, pane), tinted - 10.0) << "the glass still tints the box";
}

} // namespace
