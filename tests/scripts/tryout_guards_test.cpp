// The try-out mission's guards played through scripts/run.sh without a ROM, on the fixed step from a seed: guard
// 200 walks its patrol round room 2 (pads 16, 17 and 18) while the player waits out of its sight in room 1; the
// player then strafes into the row of doorways and walks into room 2, where the guard sees it, raises the alarm and
// kneels to shoot; the alarm sends the courtyard's guard to its cover; the player turns on guard 200 and fires
// until it dies. Captures before and after the kill show its figure standing on the floor, then lifted by the
// image's death animation, then, later in the same death, lurched towards the player.
#include <gtest/gtest.h>
#include <stdio.h>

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

struct Reached {
	int chr, pad;
	float x, z;
	size_t at; // offset in the log
};

/* The patrol's "reached pad" lines in log order. */
std::vector<Reached> reached(const std::string &log)
{
	std::vector<Reached> out;
	const std::string key = "CHR: chrnum=";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		Reached r{};
		float y;
		if (sscanf(log.c_str() + at + key.size(), "%d patrol reached pad %d at (%f, %f, %f)", &r.chr, &r.pad, &r.x, &y,
				&r.z) == 5) {
			r.at = at;
			out.push_back(r);
		}
	}
	return out;
}

/* Guard `chr`'s action numbers from its once-a-second trace lines after `from`. */
std::vector<int> actions(const std::string &log, int chr, size_t from)
{
	std::vector<int> out;
	const std::string key = "CHR.TRACE: smoke frame60=";
	for (size_t at = log.find(key, from); at != std::string::npos; at = log.find(key, at + 1)) {
		int frame, c, act;
		if (sscanf(log.c_str() + at + key.size(), "%d chr=%d act=%d", &frame, &c, &act) == 3 && c == chr) {
			out.push_back(act);
		}
	}
	return out;
}

/* Whether the pixel is of the guard's white figure. */
bool figureWhite(screencap::Rgb p)
{
	return p.r >= 235 && p.g >= 235 && p.b >= 235;
}

/* The lowest row of the capture's middle band (x from 35% to 55%) holding at least 6 pixels of the guard's white
 * figure; -1 when none does. */
int figureBottom(const screencap::Image &img)
{
	for (int y = img.height - 1; y >= 0; y--) {
		int white = 0;
		for (int x = img.width * 35 / 100; x < img.width * 55 / 100; x++) {
			const screencap::Rgb p = img.at(x, y);
			white += figureWhite(p);
		}
		if (white >= 6) {
			return y;
		}
	}
	return -1;
}

/* In the guard's box (x from 25% to 55%, every row), which holds its figure through the death: the pixels of its
 * white in exactly one of the two captures, those white in either, and those white in each. */
struct FigureChange {
	long changed = 0, either = 0, inA = 0, inB = 0;
};

FigureChange figureChange(const screencap::Image &a, const screencap::Image &b)
{
	FigureChange c;
	for (int y = 0; y < std::min(a.height, b.height); y++) {
		for (int x = a.width * 25 / 100; x < a.width * 55 / 100 && x < b.width; x++) {
			const bool wa = figureWhite(a.at(x, y)), wb = figureWhite(b.at(x, y));
			c.changed += wa != wb;
			c.either += wa || wb;
			c.inA += wa;
			c.inB += wb;
		}
	}
	return c;
}

TEST(TryoutGuards, AGuardPatrolsSeesThePlayerRaisesTheAlarmShootsAndDiesUnderThePlayersFire)
{
	const std::string dir = "tryout_guards";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// The agent selection opens over the stage some 230 frames in: Return loads "Tester", Escape closes the main
	// menu. The player waits at its start until guard 200 has been round its patrol, strafes onto the doorways' row,
	// walks into room 2, turns towards the guard kneeling at the far wall and fires.
	std::string events;
	const auto add = [&](int frame, const std::string &fields) {
		events += std::string(events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(frame) + "," + fields + "}";
	};
	const auto action = [&](int frame, const char *name, const char *phase) {
		add(frame, std::string("\"type\":\"action\",\"name\":\"") + name + "\",\"action\":\"" + phase + "\"");
	};
	add(360, "\"type\":\"key\",\"key\":\"return\"");
	add(420, "\"type\":\"key\",\"key\":\"escape\"");
	action(640, "MoveRight", "press");
	action(670, "MoveRight", "release");
	action(680, "MoveForward", "press");
	action(740, "MoveForward", "release");
	add(745, "\"type\":\"mouse_move\",\"dx\":-380,\"dy\":0");
	add(830, "\"type\":\"capture\",\"file\":\"alive.png\"");
	action(840, "FirePrimary", "press");
	add(880, "\"type\":\"capture\",\"file\":\"dying.png\"");
	add(940, "\"type\":\"capture\",\"file\":\"lurched.png\"");
	action(1100, "FirePrimary", "release");
	add(1240, "\"type\":\"exit\"");
	std::ofstream(dir + "/guards.json") << "{\"scenario_name\":\"guards\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
										   "\"timeout_seconds\":240,\"input_sequence\":[" << events << "]}";
	const int rc = runScript(dir, "--verbose --smoke guards.json");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"run.sh: starting a try-out on the project's own placeholder image and default stage (folder tryout/).",
		"CHR: chrnum=200 made on pad 16 at (700, 100, 80)",
		"CHR: chrnum=201 made on pad 20 at (750, 100, 750)",
		"CHR: chrnum=202 made on pad 25 at (1300, 100, 100)",
		"SCENARIO.GRAPH: AI action try_equip_weapon model_id=base:model_unlabeled_a_variant_b weapon_id=base:tryout_gun",
		"SCENARIO.GRAPH: AI action activate_alarm ",
		"SMOKE: captured frame 830 to alive.png",
		"COMBAT: chrDamage sender=PLAYER receiver=NPC ",
		"dead=YES",
		"SMOKE: captured frame 880 to dying.png",
		"SMOKE: captured frame 940 to lurched.png",
		"SMOKE: result=scripted_exit scenario=guards",
	})) << log;
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error:", "SCENARIO.GRAPH: cannot",
			 "ASSET.SOURCE_ONLY", " is not built", "CHR.GUARD:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	const size_t equip = log.find("SCENARIO.GRAPH: AI action try_equip_weapon ");
	EXPECT_EQ(log.find(" pass=1 ", equip), log.find(" pass=", equip)) << "the guards hold the try-out gun";
	const size_t alarm = log.find("SCENARIO.GRAPH: AI action activate_alarm ");

	// The patrol before the alarm: pads 16, 17, 18 and round again, each reached on its spot.
	struct Pad {
		int pad;
		float x, z;
	};
	const Pad kPatrol[] = {{16, 700, 80}, {17, 1100, 80}, {18, 1100, 250}};
	std::vector<int> order;
	for (const Reached &r : reached(log)) {
		if (r.chr != 200 || r.at > alarm) {
			continue;
		}
		const Pad *pad = std::find_if(std::begin(kPatrol), std::end(kPatrol), [&](const Pad &p) { return p.pad == r.pad; });
		ASSERT_NE(std::end(kPatrol), pad) << "pad " << r.pad << " is not on its path\n" << log;
		EXPECT_LT(std::hypot(r.x - pad->x, r.z - pad->z), 60.0f) << "pad " << r.pad << " reached at " << r.x << ", " << r.z;
		order.push_back(r.pad);
	}
	ASSERT_GE(order.size(), 4u) << "guard 200 went round its patrol\n" << log;
	for (size_t i = 0; i < order.size(); i++) {
		EXPECT_EQ(kPatrol[i % 3].pad, order[i]) << "stop " << i;
	}

	// Seeing the player, it kneels and shoots at it with the try-out gun; the alarm sends the courtyard's guard to
	// its cover, where it kneels until it sees the player.
	const size_t shot = log.find("CHR.TRACE: smoke shot chr=200 hand=0 weapon=86 ", alarm);
	EXPECT_NE(std::string::npos, shot) << "guard 200 never fired\n" << log;
	EXPECT_NE(std::string::npos, log.find("CHR: chrnum=201 went to (1120, 0, 1130) ended at (", alarm)) << log;

	// The player's fire kills it: its trace turns from the attack (8) to dying (4), then lying dead (5).
	const size_t kill = log.find("dead=YES", log.find("COMBAT: chrDamage sender=PLAYER receiver=NPC "));
	ASSERT_NE(std::string::npos, kill);
	EXPECT_LT(shot, kill) << "it fired before it died";
	const std::vector<int> acts = actions(log, 200, kill);
	ASSERT_FALSE(acts.empty()) << log;
	const auto dying = std::find(acts.begin(), acts.end(), 4);
	EXPECT_NE(acts.end(), dying) << "never dying";
	EXPECT_NE(acts.end(), std::find(dying, acts.end(), 5)) << "never lying dead";
	EXPECT_EQ(acts.end(), std::find(acts.begin(), acts.end(), 8)) << "a dead guard attacks no more";

	// Before the kill the kneeling figure stands on the floor in the player's sight; the death animation (the
	// image's own: the body held at head height, lurching forward after a stagger) lifts it well off it, and sixty
	// frames later in the same death its frames have carried it towards the player: its figure is larger.
	const screencap::Image alive = programCapture(dir, "alive.png"), dead = programCapture(dir, "dying.png");
	const screencap::Image lurched = programCapture(dir, "lurched.png");
	ASSERT_GT(alive.width, 0);
	ASSERT_GT(dead.width, 0);
	ASSERT_GT(lurched.width, 0);
	const int before = figureBottom(alive), after = figureBottom(dead);
	ASSERT_GT(before, alive.height / 2) << "no guard on the floor in the sight";
	ASSERT_GE(after, 0) << "the dying guard left the sight";
	EXPECT_GT(before - after, alive.height / 5) << "the figure's lowest row: " << before << " then " << after;
	// The player's fire goes on through the death, so sparks and holes change the wall behind; the figure's white
	// is what must differ, a good part of it.
	const FigureChange c = figureChange(dead, lurched);
	EXPECT_GT(c.inA, 2000) << "no figure in the guard's box";
	EXPECT_GT(c.changed * 3, c.either) << "the death's frames hold one pose: " << c.changed << " of " << c.either
									   << " white pixels changed";
	EXPECT_GT(c.inB * 3, c.inA * 4) << "the figure came no nearer: " << c.inA << " white pixels, then " << c.inB;
}

} // namespace
