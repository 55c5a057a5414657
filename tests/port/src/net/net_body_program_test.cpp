// The game program as a dedicated server and two clients on the fixture
// stage, the players with bodies: A runs headless, B in a window on the
// test's X server. The server runs from a chosen seed and numbers A first, so
// A starts on room 3's pad (2500, 0) and B on the spawn pool's grid point
// beside it (2729, -197), both facing +z. B stands where it spawned, so its
// first-person view looks along +z from its traced place. A walks forward to
// the wall ahead, where B sees it from behind, and then goes round a cycle
// again and again: it stands, steps right and back left, squats,
// steps right and back left squatting and stands up. B's captures show A's
// figure (the fixture body: a flat white rectangle 50 wide and 170 tall on
// the character's root) where a numpy projection of the place B's trace
// gives A puts it, turned as far as the facing lag lets the body turn
// toward a step: 60 degrees standing, 30 squatting. Every animation of the
// fixture is one still pose on the root, which stays on the ground, so a
// squat shows in the narrower turn and not in the figure's height.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net_room_run.h"
#include "program_run.h"
#include "pyref.h"
#include "screen_capture.h"

using namespace netrun;

namespace {

/* Ports 21500 to 21598 are this test's. */
const int kPort = freePort(21500, 50);
const char *const kWindowed640x480 =
	"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n";

/* Seconds on the test's clock, the monotonic one the programs stamp their logs with. */
double now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/*
 * A program's log read as it grows, each line with its stamp ("[mm:ss.cc]", seconds since the program's start). The
 * program's zero on the test's clock is the least difference between a line's arrival and its stamp; polled every
 * few milliseconds, that is within a poll and the stamp's 10 ms of the truth. It comes after the program was
 * started: a line stamped before the program's clock was set carries the clock's own reading, and is not counted.
 */
struct LogClock {
	std::string path;
	double started;
	size_t done = 0;
	double zero = 1e300;
	std::vector<std::pair<double, std::string>> lines;

	void poll()
	{
		std::ifstream f(path, std::ios::binary);
		f.seekg((std::streamoff)done);
		std::string rest((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
		const double t = now();
		size_t at = 0;
		for (size_t nl; (nl = rest.find('\n', at)) != std::string::npos; at = nl + 1) {
			const std::string line = rest.substr(at, nl - at);
			int minutes = 0;
			double seconds = 0;
			if (sscanf(line.c_str(), "[%d:%lf]", &minutes, &seconds) == 2) {
				const double stamp = minutes * 60.0 + seconds;
				if (t - stamp >= started) {
					zero = std::min(zero, t - stamp);
				}
				lines.push_back({stamp, line});
			}
		}
		done += at;
	}
	/* The test's time of the first line holding `text` (ending in it, with `atEnd`); -1 when there is none. */
	double at(const std::string &text, bool atEnd = false) const
	{
		for (const auto &l : lines) {
			const std::string &s = l.second;
			const size_t found = s.rfind(text);
			if (found != std::string::npos && (!atEnd || found + text.size() == s.size())) {
				return zero + l.first;
			}
		}
		return -1;
	}
};

/* One trace of a player with its time on the test's clock. */
struct Place {
	double t;
	unsigned player;
	double x, y, z;
};

std::vector<Place> places(const LogClock &log)
{
	std::vector<Place> out;
	for (const auto &l : log.lines) {
		const size_t at = l.second.find("NET.TRACE: tick=");
		Place p = {log.zero + l.first, 0, 0, 0, 0};
		unsigned tick = 0;
		if (at != std::string::npos && sscanf(l.second.c_str() + at, "NET.TRACE: tick=%u player=%u pos=%lf,%lf,%lf",
											&tick, &p.player, &p.x, &p.y, &p.z) == 5) {
			out.push_back(p);
		}
	}
	return out;
}

/* A player's trace nearest in time to t; false when there is none. */
bool placeAt(const std::vector<Place> &v, unsigned player, double t, Place *out)
{
	const Place *best = nullptr;
	for (const Place &p : v) {
		if (p.player == player && (!best || std::abs(p.t - t) < std::abs(best->t - t))) {
			best = &p;
		}
	}
	if (best) {
		*out = *best;
	}
	return best != nullptr;
}

/* The median of some numbers (0 for none). */
double median(std::vector<double> v)
{
	if (v.empty()) {
		return 0;
	}
	std::sort(v.begin(), v.end());
	return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

/* The phases of A's cycle: what A does and how B should draw it. */
struct Phase {
	const char *name;
	/* The window of the cycle (ms) whose captures count: after the body has settled, before A's next action. */
	int from, to;
	/* The body's facing from A's view (degrees towards +x; A looks along +z), and the height of A's traced place
	 * above the body's root: the eye, 159 standing, 90 lower in a squat. */
	double yaw, eye;
	/* Whether A steps: then only the figure's width is compared (the place moves between two traces). */
	bool stepping;
};

/* One cycle of A's script (ms from its start) and the phases B's captures are checked in. A faces +z, so its right
 * is -x; B sees A from behind and a little to one side, so one step turns the body across B's line of sight (the
 * figure narrows to a sliver) and the other step turns it only a little. */
const int kCycle = 12600;
const int kForwardEnd = 3300, kRight = 5000, kRightEnd = 5900, kLeft = 6600, kLeftEnd = 7500, kSquatEnd = 7800,
		  kSquatRight = 9400, kSquatRightEnd = 10400, kSquatLeft = 10900, kSquatLeftEnd = 11900, kStand = 12000;
const Phase kPhases[] = {
	{"standing", kForwardEnd + 1000, kRight, 0, 159, false},
	{"stepping right", kRight + 450, kRightEnd, -60, 159, true},
	{"stepping left", kLeft + 450, kLeftEnd, 60, 159, true},
	{"squatting", kSquatEnd + 600, kSquatRight, 0, 69, false},
	{"stepping right squatting", kSquatRight + 500, kSquatRightEnd, -30, 69, true},
	{"stepping left squatting", kSquatLeft + 500, kSquatLeftEnd, 30, 69, true},
};

std::string cycleScript(int first, int cycles)
{
	std::vector<std::pair<int, std::string>> events;
	for (int c = 0; c < cycles; c++) {
		const int t = first + c * kCycle;
		for (const auto &e : std::vector<std::pair<int, std::string>>{
				 {0, act("MoveForward", "press")}, {kForwardEnd, act("MoveForward", "release")},
				 {kRight, act("MoveRight", "press")}, {kRightEnd, act("MoveRight", "release")},
				 {kLeft, act("MoveLeft", "press")}, {kLeftEnd, act("MoveLeft", "release")},
				 /* Held past 250 ms the crouch key squats; two taps stand up again by way of the half crouch. */
				 {kLeftEnd, act("Crouch", "press")}, {kSquatEnd, act("Crouch", "release")},
				 {kSquatRight, act("MoveRight", "press")}, {kSquatRightEnd, act("MoveRight", "release")},
				 {kSquatLeft, act("MoveLeft", "press")}, {kSquatLeftEnd, act("MoveLeft", "release")},
				 {kStand, act("Crouch", "press")}, {kStand + 60, act("Crouch", "release")},
				 {kStand + 200, act("Crouch", "press")}, {kStand + 260, act("Crouch", "release")}}) {
			events.push_back({t + e.first, e.second});
		}
	}
	return smokeScript("cycle", events);
}

/*
 * The box and count of the white pixels of a window dump (xwd, true colour, 24 or 32 bits a pixel), read straight
 * from its bytes: decoding every dump to an image as screen_capture.h does takes most of a second in the unoptimised
 * test build, ten times the time between captures. Nothing else on B's screen is white: the walls, floor and
 * ceiling are blue, the portal's view pale blue, the radar magenta. False when the dump is not one of those.
 */
bool whiteBox(const std::string &data, int *width, screencap::Box *box, int *pixels)
{
	const auto u32 = [&](size_t at) {
		const uint8_t *v = (const uint8_t *)data.data() + at;
		return (uint32_t)v[0] << 24 | (uint32_t)v[1] << 16 | (uint32_t)v[2] << 8 | v[3];
	};
	if (data.size() < 100) {
		return false;
	}
	const uint32_t header = u32(0), format = u32(8), w = u32(16), h = u32(20), byteOrder = u32(28), bpp = u32(44),
				   stride = u32(48), ncolors = u32(76);
	const uint32_t masks[3] = {u32(56), u32(60), u32(64)};
	const size_t base = (size_t)header + (size_t)ncolors * 12, n = bpp / 8;
	if (format != 2 || (bpp != 24 && bpp != 32) || w == 0 || h == 0 || w > 16384 || h > 16384 || ncolors > 65536
		|| stride < w * n || data.size() < base + (size_t)stride * h || !masks[0] || !masks[1] || !masks[2]) {
		return false;
	}
	*width = (int)w;
	*box = screencap::Box{(int)w, (int)h, -1, -1};
	*pixels = 0;
	for (uint32_t y = 0; y < h; y++) {
		const uint8_t *row = (const uint8_t *)data.data() + base + (size_t)y * stride;
		for (uint32_t x = 0; x < w; x++) {
			uint32_t px = 0;
			for (size_t b = 0; b < n; b++) {
				px |= (uint32_t)row[x * n + b] << (byteOrder == 0 ? 8 * b : 8 * (n - 1 - b));
			}
			bool white = true;
			for (const uint32_t m : masks) {
				// Above 230 of 255 in every channel.
				white = white && (uint64_t)(px & m) * 255 > (uint64_t)m * 230;
			}
			if (white) {
				++*pixels;
				box->x0 = std::min(box->x0, (int)x);
				box->y0 = std::min(box->y0, (int)y);
				box->x1 = std::max(box->x1, (int)x);
				box->y1 = std::max(box->y1, (int)y);
			}
		}
	}
	if (*pixels == 0) {
		*box = screencap::Box{};
	}
	return true;
}

/* One window capture: its time on the test's clock and the figure's box. */
struct Capture {
	int k;
	double t;
	screencap::Box box;
	int pixels;
};

TEST(NetBodyProgram, BSeesABodyWhereATracesStandingWalkingAndSquatting)
{
	setenv("QV_HEADLESS", "1", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	enet_initialize();
	{
		/* A's cycles begin 10 s after it starts and go on for three minutes: the test takes the two that begin
		 * once A stands in the stage (the first brings A to the wall; captures count from then on). */
		const int first = 10000, kCycles = 15;
		const double started = now();
		RoomRun r(kPort, {"--verbose", "--debug-seed", "7"}, true);
		r.inTurn = true;
		std::ofstream(prepareStage("launch_a_" + std::to_string(kPort), true) + "/cycle.json")
			<< cycleScript(first, kCycles);
		r.clientExtra[0] = {"--verbose", "--smoke", "@dir/cycle.json"};
		r.clientExtra[1] = {"--verbose"};
		r.windowed[1] = true;
		r.clientSettings[1] = kWindowed640x480;
		ASSERT_NO_FATAL_FAILURE(r.join());
		Proc &a = *r.clients[0], &b = *r.clients[1];
		ASSERT_NO_FATAL_FAILURE(r.start(0, 0, 4));
		ASSERT_TRUE(r.serverWait("NET: === STAGE START ===", 90)) << r.server->text();
		/* B's place is a point of the pool's grid, probed down from the top of the stage, where the rooms' ceilings
		 * lie: one taken for the ground there leaves the grid empty and the pool to a ring round the stage's centre. */
		ASSERT_TRUE(r.serverWait("SPAWN.ORCH: done ", 20)) << r.server->text();
		EXPECT_GE(r.server->count("SPAWNPOOL: L3 grid: 14 accepted from 9x2 grid"), 1u) << r.server->text();
		EXPECT_EQ(r.server->count("SPAWNPOOL: L4 radial"), 0u) << r.server->text();
		for (size_t i = 0; i < r.clients.size(); i++) {
			ASSERT_TRUE(r.clientWait(i, "NET: sending CLC_STAGE_READY", 60)) << r.clients[i]->text();
		}
		LogClock alog{a.out, started}, blog{b.out, started};
		const std::string win = programrun::output("xdotool search --onlyvisible --name 'Qorvane Vell' | head -n 1");
		ASSERT_FALSE(win.empty()) << "B's window";
		const std::string id = win.substr(0, win.find('\n'));

		/* The end of the second whole cycle A begins in the stage, on the test's clock (the script's clock starts
		 * with A's log). */
		alog.poll();
		const double inStage = alog.at("NET: sending CLC_STAGE_READY") - alog.zero;
		ASSERT_GT(inStage, 0) << a.text();
		int c0 = 0;
		while (first + c0 * kCycle < inStage * 1000) {
			c0++;
		}
		ASSERT_LE(c0 + 2, kCycles) << "A stood in the stage at " << inStage << " s, late for its cycles";
		const double until = alog.zero + (first + (c0 + 2) * kCycle) / 1000.0;
		/* Captures every 100 ms until A has gone through two whole cycles in the stage, the logs polled meanwhile;
		 * the newest two are kept. */
		std::vector<Capture> caps;
		double next = now();
		for (int k = 0; now() < until;) {
			r.peer->pump();
			alog.poll();
			blog.poll();
			if (now() < next) {
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
				continue;
			}
			next += 0.1;
			const std::string file = "body" + std::to_string(k % 2) + ".xwd";
			const double t0 = now();
			ASSERT_EQ(0, system(("xwd -id " + id + " -silent > " + file).c_str()));
			const double t1 = now();
			Capture c = {k, (t0 + t1) / 2, {}, 0};
			int width = 0;
			ASSERT_TRUE(whiteBox(programrun::readFile(file), &width, &c.box, &c.pixels)) << "capture " << k;
			ASSERT_EQ(640, width);
			caps.push_back(c);
			k++;
		}
		/* The traces on either side of the last capture. */
		for (int i = 0; i < 50; i++) {
			alog.poll();
			blog.poll();
			r.peer->pump();
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}

		/* A: the player B's traces move; B: the one they do not. */
		const std::vector<Place> seen = places(blog);
		unsigned aNum = 99;
		double most = -1;
		for (unsigned n = 0; n < 2; n++) {
			const auto firstOf = std::find_if(seen.begin(), seen.end(), [&](const Place &q) { return q.player == n; });
			for (const Place &p : seen) {
				if (firstOf == seen.end()) {
					break;
				}
				if (p.player == n && std::hypot(p.x - firstOf->x, p.z - firstOf->z) > most) {
					most = std::hypot(p.x - firstOf->x, p.z - firstOf->z);
					aNum = n;
				}
			}
		}
		ASSERT_LT(aNum, 2u) << b.text();
		const unsigned bNum = 1 - aNum;

		/* A's cycles on the test's clock, from their logged forward presses. */
		std::vector<double> cycles;
		for (int c = 0; c < kCycles; c++) {
			cycles.push_back(alog.at("action press id=0 at_ms=" + std::to_string(first + c * kCycle), true));
		}
		fprintf(stderr, "A is player %u, B %u; A's cycles from %.2f s of the test's clock, A in the stage at %+.2f s of "
			"them, B at %+.2f s; %zu captures\n", aNum, bNum, cycles[0], alog.at("NET: sending CLC_STAGE_READY") - cycles[0],
			blog.at("NET: sending CLC_STAGE_READY") - cycles[0], caps.size());

		/* Each capture inside a phase's window of a cycle, with A at the wall ahead, and its reference. */
		struct Checked {
			const Capture *c;
			const Phase *phase;
			Place a, b;
		};
		std::vector<Checked> checked;
		std::vector<std::string> cases;
		for (const Capture &c : caps) {
			for (size_t n = 0; n < cycles.size(); n++) {
				for (const Phase &ph : kPhases) {
					Place pa, pb;
					const double from = cycles[n] + ph.from / 1000.0, to = cycles[n] + ph.to / 1000.0;
					if (cycles[n] < 0 || c.t < from || c.t > to || !placeAt(seen, aNum, c.t, &pa)
						|| !placeAt(seen, bNum, c.t, &pb) || pa.z < 460) {
						continue;
					}
					/* The trace a capture is compared with must itself be of the phase: the nearest one may come
					 * from up to half the trace interval outside the window, with A still on its way down into a
					 * squat or already rising out of it at the phase's end. */
					if (pa.t < from || pa.t > to) {
						continue;
					}
					checked.push_back({&c, &ph, pa, pb});
					std::ostringstream s;
					s << "640 480 60 " << pb.x << " " << pb.y << " " << pb.z << " 0 0 1 " << pa.x << " "
					  << pa.y - ph.eye << " " << pa.z << " " << ph.yaw << " 50 170";
					cases.push_back(s.str());
				}
			}
		}
		const auto ref = pyref::run("bodyview_ref.py", cases);
		if (ref.empty() && !cases.empty()) {
			r.finish();
			enet_deinitialize();
			GTEST_SKIP() << "python3 with numpy is needed for the reference";
		}

		/* Per phase, the median differences from the reference of the figure's centre, width, top and foot. A
		 * figure turned edge-on may cover no pixel: its width is then 0. */
		for (const Phase &ph : kPhases) {
			std::vector<double> d[4];
			std::string rows;
			/* B's copy of A stands on the room's floor (y 0): its place is the eye's height above it. */
			int offFloor = 0;
			char line[320];
			for (size_t i = 0; i < checked.size(); i++) {
				const Checked &k = checked[i];
				if (k.phase != &ph) {
					continue;
				}
				const screencap::Box &bx = k.c->box;
				const double got[4] = {(bx.x0 + bx.x1 + 1) / 2.0, (double)(bx.x1 - bx.x0 + 1), (double)bx.y0,
					(double)bx.y1};
				// A reference that covers no pixel has no box: its width is 0 (the only field then compared).
				for (int f = 0; f < 4; f++) {
					d[f].push_back(got[f] - (f == 1 ? std::max(0.0, ref[i][f]) : ref[i][f]));
				}
				offFloor += std::abs(k.a.y - ph.eye) > 1;
				snprintf(line, sizeof(line),
					"  capture %d at %+.2f s of its cycle: centre %.1f width %.0f top %.0f foot %.0f; reference %.1f %.0f "
					"%.0f %.0f; A at %.1f,%.1f,%.1f, B at %.1f,%.1f,%.1f\n",
					k.c->k, k.c->t - cycles[0] - kCycle / 1000.0 * std::floor((k.c->t - cycles[0]) * 1000.0 / kCycle),
					got[0], got[1], got[2], got[3], ref[i][0], ref[i][1], ref[i][2], ref[i][3], k.a.x, k.a.y, k.a.z, k.b.x,
					k.b.y, k.b.z);
				rows += line;
			}
			if (ph.stepping) {
				fprintf(stderr, "%s: %zu captures, median width %+.1f from the reference\n%s", ph.name, d[1].size(),
					median(d[1]), rows.c_str());
			} else {
				fprintf(stderr, "%s: %zu captures, median differences from the reference: centre %+.1f width %+.1f top "
					"%+.1f foot %+.1f\n%s", ph.name, d[1].size(), median(d[0]), median(d[1]), median(d[2]), median(d[3]),
					rows.c_str());
			}
			ASSERT_GE(d[1].size(), 2u) << "captures of A " << ph.name << " at the wall\n" << rows;
			EXPECT_EQ(0, offFloor) << "B's traces of A " << ph.name << " off the floor\n" << rows;
			const double width = median(d[1]);
			EXPECT_LE(std::abs(width), 3.0) << "the figure's width " << ph.name << ", off by " << width << "\n" << rows;
			if (!ph.stepping) {
				const double centre = median(d[0]), top = median(d[2]), foot = median(d[3]);
				EXPECT_LE(std::abs(centre), 2.0) << "the figure's centre " << ph.name << ", off by " << centre << "\n" << rows;
				EXPECT_LE(std::abs(top), 3.0) << "the figure's top " << ph.name << ", off by " << top << "\n" << rows;
				EXPECT_LE(std::abs(foot), 3.0) << "the figure's foot " << ph.name << ", off by " << foot << "\n" << rows;
			}
		}
		EXPECT_EQ(r.server->count("NET: rejected CLC_MOVE position from client"), 0u) << r.server->text();
		r.finish();
	}
	enet_deinitialize();
}

} // namespace
