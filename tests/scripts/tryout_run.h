// The try-out's program runs: scripts/run.sh on a copy of the script in a
// fresh folder (so data/ and tryout/ land there) and on this build's
// programs, and what their captures show.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "program_run.h"
#include "screen_capture.h"

namespace tryoutrun {

inline std::string binDir()
{
	const char *bin = getenv("QV_BINARY_DIR");
	return bin ? bin : ".";
}

/* A fresh folder holding scripts/run.sh, the writer of the try-out's files with the format readers it builds on,
 * the default stage's sources, the try-out's patterns and a save folder. */
inline void freshCopy(const std::string &dir)
{
	const char *src = getenv("QV_SOURCE_DIR");
	ASSERT_NE(nullptr, src);
	const std::string fixtures = std::string(src) + "/tests/fixtures/";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/scripts' '" + dir + "/save' '" + dir +
		"/tests/fixtures' '" + dir + "/content/stages' && cp '" + std::string(src) + "/scripts/run.sh' '" + dir +
		"/scripts/' && cp '" + fixtures + "tryout_files.py' '" + fixtures + "pak_image.py' '" + fixtures +
		"gamefile_pack.py' '" + dir + "/tests/fixtures/' && cp -r '" + std::string(src) + "/content/stages/default' '" +
		dir + "/content/stages/' && cp -r '" + std::string(src) + "/content/tryout' '" + dir + "/content/'").c_str()));
}

/* Runs the script in dir with args; `then` runs once `until` is in the output. Returns the exit status. */
inline int runScript(const std::string &dir, const std::string &args, const std::string &until = "",
	const std::string &then = ":", bool window = true)
{
	const char *asan = getenv("ASAN_OPTIONS");
	// A start that ends on a message box gives it to standard error only headless; on a display it waits.
	const std::string env = std::string(window ? "env -u SDL_VIDEODRIVER -u QV_HEADLESS" : "env QV_HEADLESS=1") +
		" QV_RUN_BUILD_DIR='" + binDir() + "' ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0'";
	std::string cmd = "cd '" + dir + "' && { " + env + " scripts/run.sh " + args + " > out.txt 2>&1 & pid=$!; ";
	if (!until.empty()) {
		cmd += "while kill -0 $pid 2>/dev/null && ! grep -q \"" + until + "\" out.txt; do sleep 0.1; done; " + then + "; ";
	}
	cmd += "wait $pid; }";
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

/* A capture the program took itself, by file name beside the script. */
inline screencap::Image programCapture(const std::string &dir, const std::string &file)
{
	screencap::Image img;
	EXPECT_TRUE(screencap::readPng(dir + "/" + file, &img)) << "no capture " << file;
	return img;
}

/* The pixels of the lower right quarter the predicate accepts, as (x, y) keys. */
inline std::vector<int> lowerRight(const screencap::Image &img, const std::function<bool(screencap::Rgb)> &is)
{
	std::vector<int> out;
	for (int y = img.height / 2; y < img.height; y++) {
		for (int x = img.width / 2; x < img.width; x++) {
			if (is(img.at(x, y))) {
				out.push_back(y * img.width + x);
			}
		}
	}
	return out;
}

/* The distinct colours of the pixels in the box from (x0, y0) to (x1, y1), fractions of the image's size. */
inline size_t distinctColours(const screencap::Image &img, double x0, double y0, double x1, double y1)
{
	std::set<std::tuple<int, int, int>> seen;
	for (int y = (int)(img.height * y0); y < (int)(img.height * y1); y++) {
		for (int x = (int)(img.width * x0); x < (int)(img.width * x1); x++) {
			const screencap::Rgb p = img.at(x, y);
			seen.insert({p.r, p.g, p.b});
		}
	}
	return seen.size();
}

/* A script's steps from the agent selection (open over the stage some 230 frames in) to the combat simulator's room:
 * Return loads "Tester" and opens the main menu, whose Play and Combat Simulator open the room. */
inline programrun::FrameKeyScript &toSimulatorRoom(programrun::FrameKeyScript &s)
{
	return s.key("Return", 1, 60).item("##main_menu", "Play", 36).item("##main_menu", "Combat Simulator", 48);
}

/* In the simulator's room, the try-out arena chosen: the arena combo carries no label to click it by, so the time
 * slider gives the keyboard its place; two rows up is the combo, opened on the room's default arena, and the list
 * runs by name, the try-out arena 20 rows below it. */
inline programrun::FrameKeyScript &chooseTryoutArena(programrun::FrameKeyScript &s)
{
	return s.item("##room_interior", "Time (min)").key("Up", 1, 6).key("Up", 1, 6).key("Return", 1, 12).key("Down", 20, 4)
		.key("Return", 1, 12);
}

/* One of the smoke run's once-a-second position lines of player 0. */
struct Trace {
	int frame;
	float x, y, z;
};

inline std::vector<Trace> traces(const std::string &log)
{
	std::vector<Trace> out;
	const std::string key = "BMOVE: smoke player=0 frame60=";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		Trace t{};
		if (sscanf(log.c_str() + at + key.size(), "%d pos=(%f,%f,%f)", &t.frame, &t.x, &t.y, &t.z) == 4) {
			out.push_back(t);
		}
	}
	return out;
}

/* A smoke script's events on the mission stage, keyed by frame of the fixed step from the program's start (the
 * stage's own count, in the position lines, runs some 370 behind): the agent selection opens over the stage some
 * 230 frames in, and Return (the ready agent) and Escape (the main menu its load opens) close it. The player starts
 * in room 1 at (450, 150) looking along +x, with +z to the right; a step to the right puts it on the line of the
 * doorways between rooms 1, 2 and 3 (z 300). */
struct MissionEvents {
	std::string list;
	void add(int frame, const std::string &fields)
	{
		list += std::string(list.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(frame) + "," + fields + "}";
	}
	void hold(int from, int to, const char *action)
	{
		add(from, std::string("\"type\":\"action\",\"name\":\"") + action + "\",\"action\":\"press\"");
		add(to, std::string("\"type\":\"action\",\"name\":\"") + action + "\",\"action\":\"release\"");
	}
	void capture(int frame, const char *file) { add(frame, std::string("\"type\":\"capture\",\"file\":\"") + file + "\""); }
	MissionEvents()
	{
		add(360, "\"type\":\"key\",\"key\":\"return\"");
		add(420, "\"type\":\"key\",\"key\":\"escape\"");
		hold(490, 519, "MoveRight");
	}
	void write(const std::string &path, const char *name, int exitFrame, int timeoutSeconds = 400)
	{
		add(exitFrame, "\"type\":\"exit\"");
		std::ofstream(path) << "{\"scenario_name\":\"" << name << "\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
							   "\"timeout_seconds\":" << timeoutSeconds << ",\"input_sequence\":[" << list << "]}";
	}
};

} // namespace tryoutrun
