// The game program as a dedicated server and two clients on the fixture
// stage, the players with bodies: A runs headless, B in a window on the
// test's X server. The server runs from a chosen seed and numbers A first, so
// A starts on room 3's pad (2500, 0) and B on the spawn pool's grid point
// beside it (2729, -197), both facing +z. B stands where it spawned, so its
// first-person view looks along +z from its traced place. A walks forward to
// the wall ahead, where B sees it from behind, and then goes round a cycle
// (three times, the first to reach the wall): it stands, steps right and
// back left, squats, steps right and back left squatting and stands up.
// Each phase ends when the test says so: A logs that it has settled, the
// test waits for B's traces after that line, captures B's window and lets A
// go on. B's captures show A's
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
#include <functional>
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

/* A program's log read as it grows, line by line. The order of lines across logs is what the test reads: a line
 * in B's log after the test saw one in A's was written after A wrote it. */
struct LogTail {
	std::string path;
	size_t done = 0;
	std::vector<std::string> lines;

	void poll()
	{
		std::ifstream f(path, std::ios::binary);
		f.seekg((std::streamoff)done);
		std::string rest((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
		size_t at = 0;
		for (size_t nl; (nl = rest.find('\n', at)) != std::string::npos; at = nl + 1) {
			lines.push_back(rest.substr(at, nl - at));
		}
		done += at;
	}
	size_t count(const std::string &text) const
	{
		return (size_t)std::count_if(
			lines.begin(), lines.end(), [&](const std::string &l) { return l.find(text) != std::string::npos; });
	}
};

/* One trace of a player, with its line in the log. */
struct Place {
	size_t line;
	unsigned player;
	double x, y, z;
};

std::vector<Place> places(const LogTail &log)
{
	std::vector<Place> out;
	for (size_t i = 0; i < log.lines.size(); i++) {
		const size_t at = log.lines[i].find("NET.TRACE: tick=");
		Place p = {i, 0, 0, 0, 0};
		unsigned tick = 0;
		if (at != std::string::npos && sscanf(log.lines[i].c_str() + at, "NET.TRACE: tick=%u player=%u pos=%lf,%lf,%lf",
											&tick, &p.player, &p.x, &p.y, &p.z) == 5) {
			out.push_back(p);
		}
	}
	return out;
}

/* A player's newest trace on a line in [from, to); false when there is none. */
bool placeIn(const std::vector<Place> &v, unsigned player, size_t from, size_t to, Place *out)
{
	const Place *best = nullptr;
	for (const Place &p : v) {
		if (p.player == player && p.line >= from && p.line < to) {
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
	/* The body's facing from A's view (degrees towards +x; A looks along +z), and the height of A's traced place
	 * above the body's root: the eye, 159 standing, 90 lower in a squat. */
	double yaw, eye;
	/* Whether A steps: then only the figure's width is compared (the place moves between two traces). */
	bool stepping;
};

/* A faces +z, so its right is -x; B sees A from behind and a little to one side, so one step turns the body across
 * B's line of sight (the figure narrows to a sliver) and the other step turns it only a little. */
const Phase kPhases[] = {
	{"standing", 0, 159, false},
	{"stepping right", -60, 159, true},
	{"stepping left", 60, 159, true},
	{"squatting", 0, 69, false},
	{"stepping right squatting", -30, 69, true},
	{"stepping left squatting", 30, 69, true},
};
constexpr int kPhaseCount = sizeof(kPhases) / sizeof(kPhases[0]);

/* The marker A's script logs when it waits to begin a phase and again once it has settled into it (so phase n's are
 * the markers 2n and 2n + 1), and the files the test writes beside the script: one lets A begin a phase, the other
 * lets it go on from the phase once B's window has been captured. */
const char *const kPhaseReached = "SMOKE: wait marker";
std::string startFile(int n)
{
	return "start" + std::to_string(n) + ".go";
}
std::string goFile(int n)
{
	return "phase" + std::to_string(n) + ".go";
}

/*
 * A's script on its own frames (a 60th of a second each; A runs paced as any player's program does, since it plays
 * a real-time match with the server), through `cycles` cycles of the phases: A walks to the wall ahead and stands;
 * steps right; steps back left; squats; steps right squatting; steps back left squatting and stands up. Each phase
 * waits for its start file, acts, lets the body settle, logs the marker and waits for its go file before it takes
 * the next action. A step goes on until its go, so its length is the test's captures after B's first trace in the
 * phase; the test writes each start file, once A waits for it, just after one of B's traces (B traces the players
 * every 30 net ticks), so a step right and the step back left last alike and A stays where B sees it, cycle after
 * cycle.
 */
std::string cycleScript(int cycles)
{
	int at = 0;
	std::string events;
	const auto add = [&](const std::string &fields) {
		events += std::string(events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(at) + "," + fields + "}";
	};
	const auto press = [&](const char *name) { add(act(name, "press")); };
	const auto release = [&](const char *name) { add(act(name, "release")); };
	int phase = 0;
	/* At the phase's start: a marker, then the wait for the test's start. */
	const auto begin = [&] {
		add("\"type\":\"wait\"");
		add("\"type\":\"wait_file\",\"file\":\"" + startFile(phase) + "\"");
		at += 1;
	};
	/* Settled: the marker, then the wait for the test's go. */
	const auto settle = [&](int frames) {
		at += frames;
		add("\"type\":\"wait\"");
		add("\"type\":\"wait_file\",\"file\":\"" + goFile(phase++) + "\"");
		at += 1;
	};
	/* A step's marker comes well before B's next trace: its press came just after B's last one. */
	const int kStepSettle = 12;
	for (int c = 0; c < cycles; c++) {
		begin();
		press("MoveForward");
		at += 198;
		release("MoveForward");
		settle(60);
		begin();
		press("MoveRight");
		settle(kStepSettle);
		release("MoveRight");
		at += 42;
		begin();
		press("MoveLeft");
		settle(kStepSettle);
		release("MoveLeft");
		at += 6;
		begin();
		/* Held past 250 ms the crouch key squats; two taps stand up again by way of the half crouch. */
		press("Crouch");
		at += 18;
		release("Crouch");
		settle(36);
		begin();
		press("MoveRight");
		settle(kStepSettle);
		release("MoveRight");
		at += 30;
		begin();
		press("MoveLeft");
		settle(kStepSettle);
		release("MoveLeft");
		at += 6;
		press("Crouch");
		at += 4;
		release("Crouch");
		at += 8;
		press("Crouch");
		at += 4;
		release("Crouch");
		at += 36;
	}
	return "{\"scenario_name\":\"cycle\",\"verbose\":1,\"timeout_seconds\":600,\"input_sequence\":[" + events + "]}";
}

/* Whether the log has a trace of players 0 and 1 on a line from `from` on. */
bool tracedBoth(const LogTail &log, size_t from)
{
	bool seen[2] = {false, false};
	for (size_t i = from; i < log.lines.size(); i++) {
		const size_t at = log.lines[i].find("NET.TRACE: tick=");
		unsigned tick = 0, player = 0;
		if (at != std::string::npos
			&& sscanf(log.lines[i].c_str() + at, "NET.TRACE: tick=%u player=%u", &tick, &player) == 2 && player < 2) {
			seen[player] = true;
		}
	}
	return seen[0] && seen[1];
}

/*
 * The box and count of the white pixels of a window dump (xwd, true colour, 24 or 32 bits a pixel), read straight
 * from its bytes: decoding every dump to an image as screen_capture.h does takes most of a second in the unoptimised
 * test build, ten times the time between captures. Nothing else on B's screen below the HUD's top rows is white:
 * the walls, floor and ceiling are blue, the portal's view pale blue. The rows above `fromRow` are left out: the
 * match clock's and the scores' text there passes for white on some digits, and the radar is magenta. The figure
 * stands far below them (its top near row 233), so a figure drawn too tall still shows in its top. False when the
 * dump is not one of those.
 */
bool whiteBox(const std::string &data, int *width, screencap::Box *box, int *pixels, uint32_t fromRow = 120)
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
	for (uint32_t y = fromRow; y < h; y++) {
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

/* One window capture: the phase and cycle it was taken in, the length of B's log once it was taken, and the figure's
 * box. */
struct Capture {
	int k;
	int cycle;
	const Phase *phase;
	/* B's log from this line on was written after A had settled into the phase. */
	size_t bFrom;
	size_t bTo;
	screencap::Box box;
	int pixels;
};

TEST(NetBodyProgram, BSeesABodyWhereATracesStandingWalkingAndSquatting)
{
	setenv("QV_HEADLESS", "1", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	enet_initialize();
	{
		/* Three cycles, the first of which brings A to the wall (captures count from there on), and five captures a
		 * phase. */
		const int kCycles = 3, kShots = 5;
		RoomRun r(kPort, {"--verbose", "--debug-seed", "7"}, true);
		r.inTurn = true;
		const std::string aDir = prepareStage("launch_a_" + std::to_string(kPort), true);
		for (int n = 0; n < kCycles * kPhaseCount; n++) {
			unlink((aDir + "/" + startFile(n)).c_str());
			unlink((aDir + "/" + goFile(n)).c_str());
		}
		std::ofstream(aDir + "/cycle.json") << cycleScript(kCycles);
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
		LogTail alog{a.out}, blog{b.out};
		const std::string win = programrun::output("xdotool search --onlyvisible --name 'Qorvane Vell' | head -n 1");
		ASSERT_FALSE(win.empty()) << "B's window";
		const std::string id = win.substr(0, win.find('\n'));

		/* Until `ready` holds or `seconds` have passed (a bound for a stuck run; each wait ends at its log line), the
		 * peer kept connected and the logs read. */
		const auto until = [&](const std::function<bool()> &ready, int seconds) {
			for (int i = 0; i < seconds * 200; i++) {
				r.peer->pump();
				alog.poll();
				blog.poll();
				if (ready()) {
					return true;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(5));
			}
			return false;
		};
		/* A goes through its cycles. Each phase begins just after one of B's traces; once A's marker shows it settled,
		 * the test waits for B's next traces of both players (B has drawn A in the phase by then: the phase began half
		 * a trace interval or more before), captures B's window and lets A go on. */
		std::vector<Capture> caps;
		for (int c = 0; c < kCycles; c++) {
			for (int ph = 0; ph < kPhaseCount; ph++) {
				const int n = c * kPhaseCount + ph;
				ASSERT_TRUE(until([&] { return alog.count(kPhaseReached) > (size_t)(2 * n); }, 60))
					<< "A before " << kPhases[ph].name << " in cycle " << c << "\n" << a.text();
				const size_t before = blog.lines.size();
				ASSERT_TRUE(until([&] { return tracedBoth(blog, before); }, 20)) << "B's traces\n" << b.text();
				std::ofstream(aDir + "/" + startFile(n)) << "go\n";
				ASSERT_TRUE(until([&] { return alog.count(kPhaseReached) > (size_t)(2 * n + 1); }, 60))
					<< "A " << kPhases[ph].name << " in cycle " << c << "\n" << a.text();
				const size_t from = blog.lines.size();
				ASSERT_TRUE(until([&] { return tracedBoth(blog, from); }, 20))
					<< "B's traces after A was " << kPhases[ph].name << "\n" << b.text();
				for (int shot = 0; shot < kShots; shot++) {
					const int k = (int)caps.size();
					const std::string file = "body" + std::to_string(k % 2) + ".xwd";
					ASSERT_EQ(0, system(("xwd -id " + id + " -silent > " + file).c_str()));
					blog.poll();
					Capture cap = {k, c, &kPhases[ph], from, blog.lines.size(), {}, 0};
					int width = 0;
					ASSERT_TRUE(whiteBox(programrun::readFile(file), &width, &cap.box, &cap.pixels)) << "capture " << k;
					ASSERT_EQ(640, width);
					caps.push_back(cap);
				}
				std::ofstream(aDir + "/" + goFile(n)) << "go\n";
			}
		}
		/* A's script went on from every go. */
		ASSERT_TRUE(until([&] { return alog.count("SMOKE: file 'phase") >= (size_t)(kCycles * kPhaseCount); }, 20))
			<< a.text();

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
		fprintf(stderr, "A is player %u, B %u; %zu captures\n", aNum, bNum, caps.size());

		/* Each capture with A at the wall ahead, and its reference: B's newest traces of A and of itself written after
		 * A had settled into the phase and before the capture was taken. */
		struct Checked {
			const Capture *c;
			const Phase *phase;
			Place a, b;
		};
		std::vector<Checked> checked;
		std::vector<std::string> cases;
		for (const Capture &c : caps) {
			Place pa, pb;
			if (!placeIn(seen, aNum, c.bFrom, c.bTo, &pa) || !placeIn(seen, bNum, c.bFrom, c.bTo, &pb) || pa.z < 460) {
				continue;
			}
			const Phase &ph = *c.phase;
			checked.push_back({&c, &ph, pa, pb});
			std::ostringstream s;
			s << "640 480 60 " << pb.x << " " << pb.y << " " << pb.z << " 0 0 1 " << pa.x << " " << pa.y - ph.eye << " "
			  << pa.z << " " << ph.yaw << " 50 170";
			cases.push_back(s.str());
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
					"  capture %d in cycle %d: centre %.1f width %.0f top %.0f foot %.0f; reference %.1f %.0f "
					"%.0f %.0f; A at %.1f,%.1f,%.1f, B at %.1f,%.1f,%.1f\n",
					k.c->k, k.c->cycle, got[0], got[1], got[2], got[3], ref[i][0], ref[i][1], ref[i][2], ref[i][3], k.a.x,
					k.a.y, k.a.z, k.b.x, k.b.y, k.b.z);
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
