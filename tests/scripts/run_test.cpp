// scripts/run.sh as a newcomer runs it, on a copy of the script in a fresh
// folder (so data/ and tryout/ land there) and on this build's programs:
// without a ROM image in data/ the game starts as a try-out on the fixture
// image, goes through the title to the default stage and takes movement
// keys; with an image in data/ it starts on that; --no-tryout keeps the
// plain start, which reports the missing image.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <map>
#include <string>

#include "program_run.h"
#include "screen_capture.h"

namespace {

std::string binDir()
{
	const char *bin = getenv("QV_BINARY_DIR");
	return bin ? bin : ".";
}

/* A fresh folder holding scripts/run.sh and a save folder. */
void freshCopy(const std::string &dir)
{
	const char *src = getenv("QV_SOURCE_DIR");
	ASSERT_NE(nullptr, src);
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/scripts' '" + dir + "/save' && cp '" +
		std::string(src) + "/scripts/run.sh' '" + dir + "/scripts/'").c_str()));
}

/* Runs the script in dir with args; `then` runs once `until` is in the output. Returns the exit status. */
int runScript(const std::string &dir, const std::string &args, const std::string &until = "",
	const std::string &then = ":", bool window = true)
{
	const char *asan = getenv("ASAN_OPTIONS");
	// A start that ends on a message box gives it to standard error only headless; on a display it waits.
	const std::string env = std::string(window ? "env -u SDL_VIDEODRIVER -u QV_HEADLESS" : "env QV_HEADLESS=1") +
		" QV_RUN_BUILD_DIR='" + binDir() + "' ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0'";
	std::string cmd = "cd '" + dir + "' && { " + env + " scripts/run.sh " + args + " > out.txt 2>&1 & pid=$!; ";
	if (!until.empty()) {
		cmd += "i=0; while [ $i -lt 1200 ] && kill -0 $pid 2>/dev/null && ! grep -q \"" + until +
			"\" out.txt; do sleep 0.1; i=$((i+1)); done; " + then + "; ";
	}
	cmd += "wait $pid; }";
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

TEST(RunScript, WithoutARomTheTryOutPlaysTheDefaultStage)
{
	const std::string dir = "run_tryout";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// Movement keys on the stage (forward held for two seconds, then taps), then the end; the times leave room
	// for a first start under the sanitizers.
	std::string keys = "{\"at_ms\":30000,\"type\":\"key\",\"key\":\"w\",\"action\":\"press\"},"
					   "{\"at_ms\":32000,\"type\":\"key\",\"key\":\"w\",\"action\":\"release\"},";
	for (int i = 0; i < 4; i++) {
		keys += "{\"at_ms\":" + std::to_string(32500 + i * 250) + ",\"type\":\"key\",\"key\":\"" + "wasd"[i % 4] + "\"},";
	}
	ASSERT_TRUE(system(("printf '%s' '{\"timeout_seconds\":110,\"input_sequence\":[" + keys +
		"{\"at_ms\":35000,\"type\":\"exit\"}]}' > '" + dir + "/script.json'").c_str()) == 0);
	const int rc = runScript(dir, "--savedir ./save --verbose --smoke script.json",
		"SCENARIO.RENDER: rendered native source scene 'qv:default_stage'",
		// The first arrival's agent selection is closed before the keys and the capture.
		programrun::closeAgentSelection() + "; sleep 2; " + screencap::shellCapture("shot.ppm"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"run.sh: no ROM image at data/qv.ntsc-final.z64; put your own image there to play the game.",
		"run.sh: starting a try-out on the project's own placeholder image and default stage (folder tryout/).",
		"/" + dir + "/tryout",
		"INTRO: titleInit() called - setting up title sequence",
		"INTRO: titleInitSkip - calling mainChangeToStage(0x26)",
		"SCENARIO.GRAPH: activated level graph 'qv:default_stage'",
		"SCENARIO.GRAPH: level tick from graph source",
		"SCENARIO.RENDER: rendered native source scene 'qv:default_stage'",
		"SMOKE: tap-press scancode=26",
		"SMOKE: tap-press scancode=7",
	})) << out;
	// The player walks: its position in the movement frame's notes moves while the forward key is held.
	const size_t spawnAt = out.find("BMOVE: smoke player=0 frame60=");
	ASSERT_NE(std::string::npos, spawnAt) << out;
	const size_t startAt = out.find("pos=(", spawnAt) + 5;
	const std::string start = out.substr(startAt, out.find(')', startAt) - startAt);
	size_t moved = 0;
	for (size_t at = out.find("BMOVE: smoke player=0", spawnAt + 1); at != std::string::npos;
		 at = out.find("BMOVE: smoke player=0", at + 1)) {
		const size_t pos = out.find("pos=(", at) + 5;
		moved += out.compare(pos, start.size(), start) != 0;
	}
	EXPECT_GT(moved, 0u) << "the player never left " << start << "\n" << out;
	EXPECT_TRUE(exists(dir + "/tryout/qv.ntsc-final.z64"));
	EXPECT_FALSE(exists(dir + "/data/qv.ntsc-final.z64")) << "the real data folder stays the player's";

	screencap::Image shot;
	ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/shot.ppm"), &shot)) << "no screen capture";
	const screencap::Box win = screencap::find(shot, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
	ASSERT_FALSE(win.empty());
	int colours = 0;
	screencap::Rgb first = shot.at(win.x0, win.y0);
	for (int y = win.y0; y <= win.y1 && colours < 2; y += 7) {
		for (int x = win.x0; x <= win.x1; x += 7) {
			const screencap::Rgb p = shot.at(x, y);
			if (abs(p.r - first.r) + abs(p.g - first.g) + abs(p.b - first.b) > 30) {
				colours = 2;
				break;
			}
		}
	}
	EXPECT_EQ(2, colours) << "the stage is not one flat colour";
}

TEST(RunScript, TheTryOutsLogFoldsRepeatedAndSweptWarnings)
{
	const std::string dir = "run_tryout_log";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// 900 frames on the fixed step: the boot, the title and the default stage.
	ASSERT_EQ(0, system(("printf '%s' '{\"scenario_name\":\"fold\",\"timeout_seconds\":150,\"fixed_step\":true,"
		"\"seed\":1,\"input_sequence\":[{\"at_frame\":900,\"type\":\"exit\"}]}' > '" + dir + "/fold.json'").c_str()));
	const int rc = runScript(dir, "--savedir ./save --smoke fold.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_NE(std::string::npos, out.find("SMOKE: result=scripted_exit scenario=fold")) << out;

	std::map<std::string, int> counts;
	int warnings = 0;
	size_t at = 0;
	while (at < out.size()) {
		size_t end = out.find('\n', at);
		if (end == std::string::npos) {
			end = out.size();
		}
		const std::string line = out.substr(at, end - at);
		at = end + 1;
		const size_t w = line.find("] WARNING: ");
		if (line.rfind("[", 0) == 0 && w != std::string::npos) {
			warnings++;
			counts[line.substr(w + 2)]++; // without the time
		}
	}
	EXPECT_LT(warnings, 200) << out;
	for (const auto &c : counts) {
		EXPECT_LE(c.second, 3) << c.first;
	}
	// The model looked up every frame of the boot: once, then its count.
	const std::string grenade = "WARNING: [CATALOG-ERROR] catalogResolveModel: 'base:model_grenade' not found or wrong type";
	EXPECT_EQ(1, counts[grenade]) << out;
	bool counted = false;
	for (const auto &c : counts) {
		counted |= c.first.rfind(grenade + " (repeated ", 0) == 0 && c.first.find(" times)") != std::string::npos;
	}
	EXPECT_TRUE(counted) << "the repeats are counted at the end";
	// A sweep over the scenarios names its first missing sources and counts the rest.
	EXPECT_NE(std::string::npos, out.find("WARNING: romextract qvscenario: scene.glb source missing for")) << out;
	EXPECT_NE(std::string::npos,
			out.find("more warnings like this one (--verbose lists them): romextract qvscenario: scene.glb source missing"))
			<< out;
	// Bodies whose files the image leaves empty are skipped, not swept as missing dependencies.
	EXPECT_EQ(std::string::npos, out.find("LOUDFAIL.EXTRACT.QVBODY: required dependency")) << out;
}

TEST(RunScript, AnImageInTheDataFolderIsPlayedWithoutATryOut)
{
	const std::string dir = "run_with_rom";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(("mkdir -p '" + dir + "/data' && '" + binDir() + "/bin/qv_romfixture_tool' '" + dir +
		"/data/qv.ntsc-final.z64' > /dev/null").c_str()));
	const int rc = runScript(dir, "--savedir ./save --extract-assets-only");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ(std::string::npos, out.find("try-out")) << out;
	EXPECT_NE(std::string::npos, out.find("/" + dir + "/data")) << out;
	EXPECT_FALSE(exists(dir + "/tryout"));
}

TEST(RunScript, NoTryoutStartsPlainAndTheProgramReportsTheMissingImage)
{
	const std::string dir = "run_no_tryout";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	const int rc = runScript(dir, "--no-tryout --savedir ./save --extract-assets-only", "", ":", false);
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(0, rc) << out;
	EXPECT_EQ(std::string::npos, out.find("try-out")) << out;
	EXPECT_NE(std::string::npos, out.find("ROM File Missing")) << out;
	EXPECT_FALSE(exists(dir + "/tryout"));
}

} // namespace
