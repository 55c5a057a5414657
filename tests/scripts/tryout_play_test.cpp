// The try-out as scripts/run.sh starts it without a ROM image, on a copy of
// the script in a fresh folder and on this build's programs: a person plays
// it through its window with nothing but key and mouse events (xdotool), and
// walks, turns, fires and opens the door, as the log's shot lines show; three
// minutes of scripted play log no fatal or error line and fewer than 200
// warnings, none of them about the try-out's gun; and a later start that
// writes the gun afresh keeps it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

// A person at the window ($1 is the game's process). Every step waits on the game's log, where each shot's line
// tells where the player stands and how far the shot went; a few steps go to person.txt as "STEP SHOTS x,y,z,dist".
const char *const kPerson = R"sh(pid=$1
log=out.txt
count() { grep -c -- "$1" $log; }
# Waits until PATTERN stands COUNT times in the log or the game has ended; with TRIES, at most TRIES tenths of a
# second (a cadence for pressing again, not a limit on the game's speed).
await() { i=0; while { [ -z "$3" ] || [ $i -lt "$3" ]; } && kill -0 $pid 2>/dev/null && [ "$(count "$1")" -lt "$2" ]; do
  sleep 0.1; i=$((i+1)); done; }
shots() { count 'COMBAT: SHOT_FIRED'; }
shot() { grep 'COMBAT: SHOT_FIRED' $log | tail -n 1 | sed -e 's/.*playerpos=(//' -e 's/).*dist=/,/'; }
at() { v=$(shot | cut -d, -f$1); echo "${v:-0}"; }
note() { echo "$1 $(shots) $(shot)" >> person.txt; }
# Presses KEY until LINE is in the log, again every two seconds: a screen not ready for the key lets it pass.
until_taken() { k=0; while [ $k -lt 60 ] && kill -0 $pid 2>/dev/null && [ "$(count "$2")" -lt 1 ]; do
  xdotool key $1; await "$2" 1 20; k=$((k+1)); done; }
# Lets the view come round: the verbose log's input line of every 120th frame, twice.
settle() { n=$(count 'DIAG poll: frame='); await 'DIAG poll: frame=' $((n + 2)); }
# One shot for a look where the player is: the button goes up as soon as the shot is in the log. A press that
# finds the magazine empty fires nothing (the game logs no click of an empty gun): when three of the verbose log's
# frame lines (240 frames or more) pass without the shot, R reloads it, and the button goes down again.
tap() { n=$(shots); t=0; while [ $t -lt 3 ] && kill -0 $pid 2>/dev/null && [ "$(shots)" -le $n ]; do
  [ $t -gt 0 ] && xdotool key r; xdotool mousedown 1; f=$(count 'DIAG poll: frame=')
  while kill -0 $pid 2>/dev/null && [ "$(shots)" -le $n ] && [ "$(count 'DIAG poll: frame=')" -lt $((f + 3)) ]; do
    sleep 0.02; done
  xdotool mouseup 1; t=$((t+1)); done; [ "$(shots)" -gt $n ]; }
# Holds KEY, a shot now and then to see where the player is, until coordinate C (1 x, 3 z) reaches T; then looks
# until the player has come to rest (two shots from the same place).
walk() { xdotool keydown $1
  i=0; while [ $i -lt 100 ] && kill -0 $pid 2>/dev/null && [ "$(at $2)" -lt $3 ]; do tap || break; sleep 0.1; i=$((i+1))
  done
  xdotool keyup $1; rest; }
rest() { local last= now r=0; while [ $r -lt 20 ] && kill -0 $pid 2>/dev/null; do tap || return 1
    now=$(shot | cut -d, -f1-3); [ "$now" = "$last" ] && return 0; last=$now; sleep 0.1; r=$((r+1)); done; }
# A short press of KEY, then looks until the player has come to rest.
nudge() { xdotool keydown $1; sleep 0.08; xdotool keyup $1; rest; }
# Short steps sideways until the player stands within 20 units of the doorways' line (z 300): the walk's last
# look comes a pace or more after the line, and beside it the first doorway's wall stops a walk forward.
line() { local m=0; while [ $m -lt 30 ] && [ "$(at 3)" -gt 320 ]; do nudge a || break; m=$((m+1)); done
  m=0; while [ $m -lt 30 ] && [ "$(at 3)" -lt 280 ]; do nudge d || break; m=$((m+1)); done; }
w=$(xdotool search --sync --onlyvisible --pid $pid | head -n 1)
xdotool windowfocus --sync $w
# The agent selection: Return loads the first agent, Tester; Escape closes the main menu its load opens.
until_taken Return "PREFS.AGENT: active = 'Tester'"
until_taken Escape 'MENU_IMGUI: main menu CLOSE'
tap; note start
# Sideways to the doorways' middle, a look to the right and back, then forward to the door.
walk d 3 200; line; note strafed
tap; note before_turn
xdotool mousemove_relative -- 600 0; settle; tap; note turned
xdotool mousemove_relative -- -600 0; settle; tap; note turned_back
walk w 1 1000; note at_door
# The door stops the walk a pace before it. Use takes a door within twenty degrees either side of the view, and
# its edges lie on the doorways' line: a step back and onto the line again put them there.
m=0; while [ $m -lt 30 ] && [ "$(at 1)" -gt 1090 ]; do nudge s || break; m=$((m+1)); done
line
note aimed
# Use held (a tap of it reloads) until the door's line is in the log; then on through the doorway.
n=$(count 'DOOR: player=0 used the door'); xdotool keydown f; await 'DOOR: player=0 used the door' $((n + 1)) 300
xdotool keyup f; note used
walk w 1 1300; note through
)sh";

struct Shot {
	int x = 0, y = 0, z = 0, dist = 0, count = -1;
};

/* The person's notes by step: the shots so far and where the last of them was fired from. */
std::map<std::string, Shot> notes(const std::string &text)
{
	std::map<std::string, Shot> out;
	std::istringstream in(text);
	std::string step;
	Shot s;
	char comma;
	while (in >> step >> s.count >> s.x >> comma >> s.y >> comma >> s.z >> comma >> s.dist) {
		out[step] = s;
	}
	return out;
}

/* Within a few units: a player come to rest may still settle by one. */
bool samePlace(const Shot &a, const Shot &b)
{
	return abs(a.x - b.x) <= 3 && abs(a.y - b.y) <= 3 && abs(a.z - b.z) <= 3;
}

/* The log's lines that begin with its time stamp and carry `tag` after it ("] WARNING: ", "] ERROR: "). */
std::vector<std::string> tagged(const std::string &log, const std::string &tag)
{
	std::vector<std::string> out;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		if (line.rfind("[", 0) == 0 && line.find(tag) != std::string::npos) {
			out.push_back(line);
		}
	}
	return out;
}

/* The test machines have no sound card: the game gets SDL's device that plays nothing, as a player's machine
 * would give it a real one, so that the log does not report a missing device. */
void silentAudio()
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(TryoutPlay, APersonWalksTurnsFiresAndOpensTheDoorWithKeysAndTheMouse)
{
	silentAudio();
	const std::string dir = "play_person";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	std::ofstream(dir + "/person.sh") << kPerson;
	// No smoke script: the game runs on its own clock and takes the X server's events as a player's. Verbose, for the
	// door's line.
	const int rc = runScript(dir, "--verbose", "Agent Select open",
		"bash person.sh $pid; kill -TERM $pid 2>/dev/null; " + programrun::stopOrShowThreads() + ":");
	const std::string out = programrun::readFile(dir + "/out.txt");
	const std::string person = programrun::readFile(dir + "/person.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ(std::string::npos, out.find("SMOKE: frame 0")) << "a smoke script drove the run";
	const std::map<std::string, Shot> step = notes(person);
	for (const char *s : {"start", "strafed", "before_turn", "turned", "turned_back", "at_door"}) {
		ASSERT_EQ(1u, step.count(s)) << "the person got no further than before " << s << "\n" << person << out;
	}
	// Fires: the button held down fires the try-out's gun.
	const int shots = programrun::count(out, "COMBAT: SHOT_FIRED playerpos=");
	EXPECT_GE(shots, 5);
	EXPECT_EQ(shots, programrun::count(out, " weapon=86 onscreen_chrs=")) << "every shot is the try-out gun's";
	// Walks: sideways from the start to the doorways' middle, then forward through the first doorway.
	const Shot &start = step.at("start"), &strafed = step.at("strafed"), &atDoor = step.at("at_door");
	EXPECT_EQ(start.x, strafed.x) << person;
	EXPECT_GE(strafed.z, start.z + 70) << person;
	EXPECT_GE(atDoor.x, strafed.x + 400) << person;
	// Turns: from one place, the mouse moved to the right sends the shots elsewhere, moved back the same way again.
	const Shot &before = step.at("before_turn"), &turned = step.at("turned"), &back = step.at("turned_back");
	EXPECT_TRUE(samePlace(before, turned) && samePlace(before, back)) << person;
	EXPECT_GE(abs(turned.dist - before.dist), 20) << "the view did not turn\n" << person;
	EXPECT_LT(abs(back.dist - before.dist), abs(turned.dist - before.dist)) << person;
	// Opens the door: the held key uses the door across the second doorway (it starts opening), and the player
	// walks through it into the room beyond.
	EXPECT_NE(std::string::npos, out.find("SETUP: door pad=5 ")) << out;
	ASSERT_EQ(1u, step.count("aimed")) << person << out;
	EXPECT_LT(step.at("aimed").x, 1190) << "the player stood past the shut door\n" << person;
	EXPECT_NE(std::string::npos, out.find("DOOR: player=0 used the door on pad 5, mode 1\n")) << person << out;
	ASSERT_EQ(1u, step.count("through")) << person;
	EXPECT_GT(step.at("through").x, 1250) << "the player did not pass the door\n" << person;
	EXPECT_TRUE(tagged(out, "] ERROR: ").empty()) << out;
}

TEST(TryoutPlay, TheGunsArchiveRegistersItsAutomaticFireWithTheManifestsNumbers)
{
	// The writer's archive as the game's weapon graph runtime registers it into the gun's catalog slot: its
	// primary mode is the manifest's automatic function (600 rounds a minute, 10 sixtieths to recover), its
	// secondary mode the manifest's empty slot.
	const char *src = getenv("QV_SOURCE_DIR");
	ASSERT_NE(nullptr, src);
	ASSERT_EQ(0, system(("rm -f gun.qvweapon && " QV_PYTHON3 " '" + std::string(src) +
		"/tests/fixtures/tryout_files.py' weapon gun.qvweapon 1700").c_str()));
	const char *asan = getenv("ASAN_OPTIONS");
	const std::string dump = programrun::output("ASAN_OPTIONS='" + std::string(asan ? asan : "") +
		":detect_leaks=0' '" + binDir() + "/bin/qv_weapongraph_runtime_dump' 86 gun.qvweapon 2>/dev/null");
	EXPECT_NE(std::string::npos, dump.find("\"archive\":\"gun.qvweapon\",\"error\":null}")) << dump;
	EXPECT_NE(std::string::npos, dump.find("{\"weapon\":86,\"func\":0,\"node_id\":\"primary_action\",")) << dump;
	EXPECT_NE(std::string::npos, dump.find("\"mode\":\"primary\",\"projectile_ref\":\"\",\"entity_ref\":\"\","
		"\"max_rpm\":600,\"recoverytime_ticks60\":10,")) << dump;
	EXPECT_NE(std::string::npos, dump.find("{\"weapon\":86,\"func\":1,\"node_id\":\"secondary_action\",")) << dump;
}

TEST(TryoutLog, ThreeMinutesOfPlayLogNoFatalOrErrorLineAndUnder200Warnings)
{
	silentAudio();
	const std::string dir = "log_three_minutes";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// On the fixed step from a seed: the agent selection (Return loads Tester, Escape closes the main menu), then
	// three minutes of the stage (10,800 frames from the stage's arrival some 230 frames in) of walking, strafing,
	// turning and bursts of fire.
	programrun::FrameKeyScript play{360, ""};
	play.key("return", 1, 60).key("escape", 1, 180);
	for (int round = 0; play.at < 10400; round++) {
		play.hold("w", 120).turn(round % 2 ? -160 : 240, 0, 20).hold("FirePrimary", 40, true);
		play.hold("s", 60).hold("a", 60).turn(-120, 0, 20).hold("d", 60).hold("FirePrimary", 20, true).wait(80);
	}
	play.at = 11040;
	play.exit();
	// Not verbose: the log as a player gets it.
	std::ofstream(dir + "/three.json") << "{\"scenario_name\":\"three\",\"fixed_step\":true,\"seed\":1,"
										  "\"timeout_seconds\":560,\"input_sequence\":[" << play.events << "]}";
	const int rc = runScript(dir, "--smoke three.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_NE(std::string::npos, out.find("SMOKE: result=scripted_exit scenario=three")) << out;
	EXPECT_NE(std::string::npos, out.find(" ticks=11040\n")) << out;

	EXPECT_TRUE(tagged(out, "] ERROR: ").empty()) << out;
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	const std::vector<std::string> warnings = tagged(out, "] WARNING: ");
	EXPECT_LT(warnings.size(), 200u) << out;
	for (const std::string &w : warnings) {
		EXPECT_EQ(std::string::npos, w.find("tryout_gun")) << w;
	}
	// The three minutes were played: the gun fired, the player walked and turned.
	EXPECT_GT(programrun::count(out, "COMBAT: SHOT_FIRED playerpos="), 20) << out;
	std::vector<std::string> places, headings;
	for (size_t at = out.find("BMOVE: smoke player=0 "); at != std::string::npos;
		 at = out.find("BMOVE: smoke player=0 ", at + 1)) {
		const size_t pos = out.find("pos=(", at), theta = out.find("theta=", at), end = out.find('\n', at);
		places.push_back(out.substr(pos, out.find(')', pos) - pos));
		headings.push_back(out.substr(theta, end - theta));
	}
	ASSERT_GT(places.size(), 150u) << "fewer than 150 seconds of the stage\n" << out;
	EXPECT_GT(std::set<std::string>(places.begin(), places.end()).size(), 50u) << out;
	EXPECT_GT(std::set<std::string>(headings.begin(), headings.end()).size(), 20u) << out;
}

TEST(TryoutLog, ALaterStartWritingTheGunAfreshKeepsItInTheDataFolder)
{
	const std::string dir = "log_gun_again";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	const std::string gun = dir + "/tryout/data/ntsc-final/weapons/tryout_gun.qvweapon";
	ASSERT_EQ(0, runScript(dir, "--extract-assets-only", "", ":", false)) << programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(exists(gun));
	// The start sealed the gun with its digest; the writer changes (dated after the gun, from the gun's own time),
	// and the next start writes the gun again.
	ASSERT_TRUE(exists(gun + ".sha256"));
	ASSERT_EQ(0, system(("touch -d \"@$(( $(stat -c %Y '" + gun + "') + 5 ))\" '" + dir +
		"/tests/fixtures/tryout_files.py'").c_str()));
	ASSERT_EQ(0, runScript(dir, "--extract-assets-only", "", ":", false)) << programrun::readFile(dir + "/out.txt");
	const std::string out = programrun::readFile(dir + "/out.txt");
	// The new gun comes without the old digest: the start finds it unsealed, not damaged, and seals it.
	const size_t verify = out.find("ROMEXTRACT.ARCHIVES.VERIFY: qvweapon ");
	ASSERT_NE(std::string::npos, verify) << out;
	const std::string counts = out.substr(verify, out.find('\n', verify) - verify);
	EXPECT_NE(std::string::npos, counts.find(" corrected=0, outdated=0, unsealed=1,")) << counts;
	EXPECT_EQ(std::string::npos, out.find("tryout_gun.qvweapon\" does not match its digest")) << out;
	EXPECT_FALSE(exists(dir + "/tryout/data/_quarantine")) << out;
	EXPECT_TRUE(exists(gun + ".sha256")) << "the new gun was not sealed\n" << out;
}

} // namespace
