/*
 * The smoke harness: the script reader on in-memory scripts, the tick on a
 * clock the test moves by hand (events read back from SDL's queue and the
 * action map), the exit path through a recorded exit, and the program
 * itself on scripts the tests write.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actionmap.h"
#include "input.h"
#include "input/input_internal.h"
#include "smoke.h"
#include "smoke_fixture.h"
#include "slow_rom_open.h"
#include "boot/smoke_internal.h"
#include "repeatrun.h"
#include "system.h"

namespace {

u32 g_Now = 0;
// A list rather than one value, so that a second exit would show up as an extra entry.
std::vector<s32> g_Exits;

u32 fakeClock(void)
{
	return g_Now;
}

// Unlike a real exit this returns, so the harness code that called it runs on; the tests rely on
// the harness ending the run just once.
void recordExit(s32 code)
{
	g_Exits.push_back(code);
}

// Joins the log entries that are still held into one text, one line per entry. A test that plays a
// scenario twice has to search from an offset, or it would find the first round's lines.
std::string logText()
{
	std::string out;
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		// The low four bits of the level carry the severity; the mask drops the other bits before
		// comparing. The prefix lets a search text assert the severity together with the message.
		out += (e->level & 0xf) == LOG_WARNING ? "WARNING: " : (e->level & 0xf) == LOG_ERROR ? "ERROR: " : "";
		out += e->text;
		out += "\n";
	}
	return out;
}

struct Parsed {
	s32 ok;
	SmokeState st;
};

Parsed parse(const std::string &text)
{
	Parsed p;
	// Zeroed first, so a field that the parser leaves alone reads as 0 and not as stack garbage.
	memset(&p.st, 0, sizeof(p.st));
	p.ok = smokeParseScript(text.data(), text.size(), &p.st);
	return p;
}

std::string writeFile(const std::string &name, const std::string &text)
{
	// Binary mode keeps the byte count exact, which the size limit test depends on. The temporary
	// stream is flushed and closed at the end of this statement, before the harness opens the
	// file.
	std::ofstream(name, std::ios::binary) << text;
	return name;
}

// Arms the harness on a script file through the real "--smoke" option.
class SmokeHarness : public ::testing::Test {
protected:
	// Owns the characters that argv points into. Both are members so that the pointers outlive
	// arm(); changing args without refilling argv would leave them dangling.
	std::vector<std::string> args;
	std::vector<char *> argv;

	void SetUp() override
	{
		SDL_Init(SDL_INIT_EVENTS);
		// Starting SDL may queue events of its own; they are dropped so that drain() returns what
		// the script caused.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		actionmapInit();
		// The clock starts at 5000 and not at 0, so a harness that took the raw clock for elapsed
		// time would fire far too early and fail the tests.
		g_Now = 5000;
		g_Exits.clear();
		smokeSetClockForTest(fakeClock);
		smokeSetExitForTest(recordExit);
	}

	void TearDown() override
	{
		smokeSetClockForTest(NULL);
		smokeSetExitForTest(NULL);
		// The harness state is shared by the whole process. Without this an armed script would
		// still be active in the next test.
		memset(smokeGetState(), 0, sizeof(SmokeState));
		repeatRunResetForTests();
		SDL_Quit();
	}

	// Returns what smokeHarnessInit returns: 1 when the script is armed, 0 when it was refused.
	// Tests call it several times in a row, so argv is emptied before it is filled again.
	s32 arm(const std::string &file, const std::string &script)
	{
		writeFile(file, script);
		args = { "QorvaneVell", "--smoke", file };
		argv.clear();
		for (std::string &a : args) {
			argv.push_back(a.data());
		}
		sysInitArgs((s32)argv.size(), argv.data());
		return smokeHarnessInit();
	}

	// Takes milliseconds since arming: tickAt(100) sets the clock to 5100 and runs one tick. Tests
	// pass rising or equal times, and for scripts keyed by frame the number of calls matters more
	// than the time.
	void tickAt(u32 ms)
	{
		g_Now = 5000 + ms;
		smokeHarnessTick();
		smokeRecordFrameCpu(0); // a tick is one frame of the main loop
	}

	// The key and button events in SDL's queue, as "down:40", "up:40",
	// "mdown:3@10,20", "mup:3@10,20" (motion events as "move@x,y").
	std::vector<std::string> drain()
	{
		std::vector<std::string> out;
		SDL_Event ev;
		// Polling removes the events, so each call returns what arrived since the last one. An
		// empty result therefore also proves that nothing was sent in between.
		while (SDL_PollEvent(&ev)) {
			std::ostringstream s;
			if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
				s << (ev.type == SDL_KEYDOWN ? "down:" : "up:") << ev.key.keysym.scancode;
				// A key event carries its meaning twice, in the type and in the state, and names
				// the key by scancode and by symbol. Code may read either one, so both have to
				// agree.
				EXPECT_EQ(ev.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED, ev.key.state);
				EXPECT_EQ(SDL_GetKeyFromScancode(ev.key.keysym.scancode), ev.key.keysym.sym);
			} else if (ev.type == SDL_MOUSEMOTION) {
				s << "move@" << ev.motion.x << "," << ev.motion.y;
			} else if (ev.type == SDL_TEXTINPUT) {
				s << "text:" << ev.text.text;
			} else if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
				s << (ev.type == SDL_MOUSEBUTTONDOWN ? "mdown:" : "mup:") << (int)ev.button.button << "@"
				  << ev.button.x << "," << ev.button.y;
			} else {
				// Other event types, such as those SDL sends by itself, are left out of the
				// result.
				continue;
			}
			out.push_back(s.str());
		}
		return out;
	}
};

using Strings = std::vector<std::string>;

} // namespace

TEST(SmokeScript, KeyNamesResolveLikeTheKeyTable)
{
	struct {
		const char *name;
		s32 scancode;
	} cases[] = {
		{"a", 4}, {"Z", 29}, {"q", 20}, {"1", 30}, {"9", 38}, {"0", 39}, {"return", 40}, {"ENTER", 40},
		{"Esc", 41}, {"space", 44}, {"Backspace", 42}, {"up", 82}, {"Right", 79}, {"lshift", 225},
		{"RAlt", 230}, {"f1", 58}, {"F12", 69}, {"F13", 0}, {"-", 0}, {"", 0}, {"Returns", 0},
	};
	// Names match in any letter case but have to match as a whole: "Returns" and "F13" give 0, the
	// value for an unknown name. The digits follow the scancode order, in which 0 comes after 9:
	// "9" is 38 and "0" is 39.
	for (const auto &c : cases) {
		EXPECT_EQ(c.scancode, smokeResolveKeyName(c.name)) << c.name;
	}
}

TEST(SmokeScript, ChannelMaskStrings)
{
	struct {
		const char *text;
		u32 mask;
	} cases[] = {
		{"all", 0xFFFF}, {"ALL", 0xFFFF}, {"none", 0}, {"0x3", 3}, {"12  ", 12}, {"010", 8},
		{"Game|Audio+mod", 0x4A}, {"network, catalog;test", 0x1 | 0x200 | 0x2000}, {"Render Benchmark", 0x1800},
		{"everything", 0}, {"Game|bogus", 0x2},
	};
	// Numbers are read with their C prefixes, so "010" is octal 8. Names may be joined by |, +,
	// comma, semicolon or space. An unknown name is dropped with a warning and the others stand:
	// "Game|bogus" keeps the 0x2 of Game, while "everything" leaves 0.
	for (const auto &c : cases) {
		EXPECT_EQ(c.mask, smokeParseChannelMaskString(c.text)) << c.text;
	}
	EXPECT_NE(std::string::npos, logText().find("WARNING: SMOKE: unknown log_channel_mask token 'everything'"));
	EXPECT_NE(std::string::npos, logText().find("WARNING: SMOKE: unknown log_channel_mask token 'bogus'"));
}

TEST(SmokeScript, TopLevelKeysDefaultsAndLimits)
{
	Parsed p = parse("{}");
	ASSERT_EQ(1, p.ok);
	EXPECT_STREQ("(unnamed)", p.st.scenario_name);
	EXPECT_EQ(90000, p.st.timeout_ms);
	EXPECT_EQ(0xFFFFu, p.st.channel_mask);
	EXPECT_EQ(0, p.st.verbose);
	EXPECT_EQ(0, p.st.event_count);

	struct {
		const char *text;
		s32 timeout_ms;
		u32 mask;
	} cases[] = {
		{"{\"timeout_seconds\": 0}", 90000, 0xFFFF},
		{"{\"timeout_seconds\": -4}", 90000, 0xFFFF},
		{"{\"timeout_seconds\": 5000}", 3600000, 0xFFFF},
		{"{\"timeout_seconds\": 99999999999999999999}", 3600000, 0xFFFF},
		{"{\"timeout_seconds\": 2.9}", 2000, 0xFFFF},
		{"{\"timeout_seconds\": 0x10}", 16000, 0xFFFF},
		{"{\"timeout_seconds\": \"5\"}", 90000, 0xFFFF},
		{"{\"log_channel_mask\": 0x2}", 90000, 0x2},
		{"{\"log_channel_mask\": \"Game|Audio+mod\"}", 90000, 0x4A},
		{"{\"log_channel_mask\": true}", 90000, 0xFFFF},
		{"{\"log_channel_mask\": [1, 2]}", 90000, 0xFFFF},
	};
	// A timeout of 0 or less falls back to 90 s, one above an hour is cut to 3600 s, and a
	// fraction is truncated, so 2.9 gives 2000 ms. A value of the wrong type leaves the default in
	// place; it does not make the script fail.
	for (const auto &c : cases) {
		Parsed q = parse(c.text);
		ASSERT_EQ(1, q.ok) << c.text;
		EXPECT_EQ(c.timeout_ms, q.st.timeout_ms) << c.text;
		EXPECT_EQ(c.mask, q.st.channel_mask) << c.text;
	}

	// Comments, missing colons and commas, unknown keys with nested values,
	// escapes kept raw, and a name cut to 95 characters.
	std::string name(200, 'n');
	// The "}" inside a string must not end the nested object, and the reader stops at the brace
	// that closes the first object. If it read on, the second scenario_name would replace the long
	// one.
	p = parse("// leading comment\n{ \"extra\": {\"a\": [1, {\"b\": \"}\"}], \"c\": null}\n"
		"  \"verbose\" 1 // trailing\n \"scenario_name\": \"" + name + "\", \"other\" [[[]]] }"
		"{\"scenario_name\": \"after the end\"}");
	ASSERT_EQ(1, p.ok);
	EXPECT_EQ(1, p.st.verbose);
	EXPECT_EQ(std::string(95, 'n'), p.st.scenario_name);
	// After C++ unescaping the script holds backslash-quote, backslash-n and a real tab. The two
	// escapes stay as they are written, and the raw control character becomes a question mark.
	p = parse("{\"scenario_name\": \"a\\\"b\\n\tc\"}");
	EXPECT_STREQ("a\\\"b\\n?c", p.st.scenario_name);
}

TEST(SmokeScript, RefusesWhatIsNotAnObject)
{
	for (const char *text : { "", "   // only a comment", "[{\"type\": \"exit\"}]", "\"text\"", "42", "}{" }) {
		EXPECT_EQ(0, parse(text).ok) << text;
	}
	EXPECT_NE(std::string::npos, logText().find("ERROR: SMOKE: test JSON must be an object"));
	// A truncated object is read to the end of the text.
	Parsed p = parse("{\"input_sequence\": [{\"type\": \"exit\", \"at_ms\": 5");
	// The text breaks off inside the event, yet the event counts with the values read so far: type
	// exit at 5 ms.
	ASSERT_EQ(1, p.ok);
	ASSERT_EQ(1, p.st.event_count);
	EXPECT_EQ(SMOKE_EVENT_EXIT, p.st.events[0].type);
	EXPECT_EQ(5, p.st.events[0].at_ms);
}

TEST(SmokeScript, BuildsEventsByTypeAndPhase)
{
	actionmapInit();
	Parsed p = parse(R"({"input_sequence": [
		{"at_ms": 1},
		{"at_ms": 2, "type": "wait"},
		{"at_ms": 3, "type": "key", "key": "q", "scancode": 4},
		{"at_ms": 4, "type": "key", "scancode": 44, "action": "press"},
		{"at_ms": 5, "type": "key", "key": "Escape", "action": "release"},
		{"at_ms": 6, "type": "action", "name": "Jump", "action": "press"},
		{"at_ms": 7, "type": "action", "name": "ACTION_JUMP"},
		{"at_ms": 8, "type": "mouse", "x": 10, "y": 20},
		{"at_ms": 9, "type": "mouse", "x": -1, "y": 0x20, "button": "RMB", "action": "release"},
		{"at_ms": 10, "type": "mouse", "x": 1, "y": 2, "button": "side2", "action": "press"},
		{"at_ms": 011, "type": "exit"}
	]})");
	ASSERT_EQ(1, p.ok);
	ASSERT_EQ(11, p.st.event_count);
	const SmokeEvent *e = p.st.events;
	// A tap is released 16 ms after its own time: 3 gives 19, 7 gives 23 and 8 gives 24. In the
	// release column -1 means that nothing is scheduled, and in the action column that there is no
	// action.
	struct {
		SmokeEventType type;
		s32 at, scancode, action, button, x, y, release;
	} want[] = {
		{SMOKE_EVENT_WAIT, 1, 0, -1, 0, 0, 0, -1},
		{SMOKE_EVENT_WAIT, 2, 0, -1, 0, 0, 0, -1},
		{SMOKE_EVENT_KEY_TAP, 3, 20, -1, 0, 0, 0, 19},
		{SMOKE_EVENT_KEY_PRESS, 4, 44, -1, 0, 0, 0, -1},
		{SMOKE_EVENT_KEY_RELEASE, 5, 41, -1, 0, 0, 0, -1},
		{SMOKE_EVENT_ACTION_PRESS, 6, 0, ACTION_JUMP, 0, 0, 0, -1},
		{SMOKE_EVENT_ACTION_TAP, 7, 0, ACTION_JUMP, 0, 0, 0, 23},
		{SMOKE_EVENT_MOUSE_TAP, 8, 0, -1, 1, 10, 20, 24},
		{SMOKE_EVENT_MOUSE_RELEASE, 9, 0, -1, 3, -1, 32, -1},
		{SMOKE_EVENT_MOUSE_PRESS, 10, 0, -1, 5, 1, 2, -1},
		{SMOKE_EVENT_EXIT, 9, 0, -1, 0, 0, 0, -1},
	};
	// The rows also pin the defaults: no type means wait, no action means tap, and no button means
	// button 1. A key name wins over a scancode, so "q" gives 20 and not 4. The last event's 011
	// is octal, hence 9.
	for (s32 i = 0; i < 11; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(want[i].type, e[i].type);
		EXPECT_EQ(want[i].at, e[i].at_ms);
		EXPECT_EQ(want[i].scancode, e[i].scancode);
		EXPECT_EQ(want[i].action, e[i].action_id);
		EXPECT_EQ(want[i].button, e[i].mouse_button);
		EXPECT_EQ(want[i].x, e[i].mouse_x);
		EXPECT_EQ(want[i].y, e[i].mouse_y);
		EXPECT_EQ(want[i].release, e[i].release_at_ms);
		EXPECT_EQ(0, e[i].released);
	}
}

TEST(SmokeScript, LeavesOutEventsThatCannotBeBuilt)
{
	actionmapInit();
	Parsed p = parse(R"({"input_sequence": [
		{"at_ms": 1, "type": "jump"},
		{"at_ms": 2, "type": "key", "key": "NoSuchKey", "scancode": 40},
		{"at_ms": 3, "type": "key"},
		{"at_ms": 4, "type": "key", "scancode": 512},
		{"at_ms": 5, "type": "action"},
		{"at_ms": 6, "type": "action", "name": "jump"},
		{"at_ms": 7, "type": "mouse", "x": 1},
		{"at_ms": 8, "type": "mouse", "x": 1, "y": 1, "button": "thumb"},
		{"at_ms": 9, "type": "wait_file", "file": "../go"}, {"at_ms": 9, "type": "wait_file"},
		{"at_ms": 2147483647, "type": "key", "key": "a"},
		42, "stray", [1, 2], {"at_ms": {"nested": 1}, "type": ["x"]}
	]})");
	ASSERT_EQ(1, p.ok);
	// One survivor is the key at the largest time. The other is the last object: its nested values
	// are ignored, so it becomes a wait at 0. The bare number, string and array produce no event.
	ASSERT_EQ(2, p.st.event_count);
	EXPECT_EQ(INT_MAX, p.st.events[0].release_at_ms); // no overflow past the end of time
	EXPECT_EQ(SMOKE_EVENT_WAIT, p.st.events[1].type);
	EXPECT_EQ(0, p.st.events[1].at_ms);
	std::string log = logText();
	// A key name that does not resolve is not rescued by a valid scancode beside it: the first key
	// line reports scancode 0 although the event gave 40. Action names keep their letter case, so
	// "jump" fails where "Jump" works.
	for (const char *line : {
			"ERROR: SMOKE: unknown event type 'jump' (at_ms=1)",
			"ERROR: SMOKE: key event has unresolved key (key='NoSuchKey', scancode=0)",
			"ERROR: SMOKE: key event has unresolved key (key='', scancode=0)",
			"ERROR: SMOKE: key event has unresolved key (key='', scancode=512)",
			"ERROR: SMOKE: action event missing 'name' (at_ms=5)",
			"ERROR: SMOKE: action event has unknown name 'jump' (at_ms=6)",
			"ERROR: SMOKE: mouse event missing x/y (at_ms=7)",
			"ERROR: SMOKE: mouse event has unknown button 'thumb' (at_ms=8)",
			"ERROR: SMOKE: wait_file event refuses file name '../go'", "ERROR: SMOKE: wait_file event refuses file name ''" }) {
		EXPECT_NE(std::string::npos, log.find(line)) << line;
	}
}

TEST(SmokeScript, MouseMovesCarryARelativeMotion)
{
	actionmapInit();
	Parsed p = parse(R"({"input_sequence": [
		{"at_ms": 1, "type": "mouse_move", "dx": 40, "dy": -8},
		{"at_ms": 2, "type": "mouse_move", "dx": -3},
		{"at_ms": 3, "type": "mouse_move", "dx": 99999999999, "dy": -99999999999},
		{"at_ms": 4, "type": "mouse_move", "x": 1, "y": 1}
	]})");
	ASSERT_EQ(1, p.ok);
	ASSERT_EQ(3, p.st.event_count);
	// A missing dy counts as 0, and values beyond the limit are clamped to it in either direction.
	// The fourth event is dropped, which leaves three rows.
	const s32 want[3][2] = {{40, -8}, {-3, 0}, {SMOKE_MAX_MOTION, -SMOKE_MAX_MOTION}};
	for (s32 i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(SMOKE_EVENT_MOUSE_MOVE, p.st.events[i].type);
		EXPECT_EQ(want[i][0], p.st.events[i].mouse_x);
		EXPECT_EQ(want[i][1], p.st.events[i].mouse_y);
		EXPECT_EQ(-1, p.st.events[i].release_at_ms); // nothing to release
	}
	// Absolute x/y are a button event's position, never a motion.
	EXPECT_NE(std::string::npos, logText().find("ERROR: SMOKE: mouse_move event missing dx/dy (at_ms=4)"));
}

TEST(SmokeScript, KeepsAtMost512Events)
{
	std::string text = "{\"input_sequence\": [";
	for (s32 i = 0; i < 600; i++) {
		// Every object ends in a comma, so the list also closes on a trailing one, which the
		// reader accepts.
		text += "{\"at_ms\": " + std::to_string(i) + "},";
	}
	text += "], \"scenario_name\": \"after\"}";
	Parsed p = parse(text);
	ASSERT_EQ(1, p.ok);
	EXPECT_EQ(512, p.st.event_count);
	EXPECT_EQ(511, p.st.events[511].at_ms);
	// The 88 events beyond the cap are still stepped over; otherwise this key after the list would
	// be lost.
	EXPECT_STREQ("after", p.st.scenario_name);
	std::string log = logText();
	size_t at = log.find("WARNING: SMOKE: event cap reached (512), dropping the rest");
	ASSERT_NE(std::string::npos, at);
	// The second search starts 40 characters on. In the first match the words "event cap reached"
	// end after 33, so it cannot find the same line again.
	EXPECT_EQ(std::string::npos, log.find("event cap reached", at + 40)); // said once
}

TEST_F(SmokeHarness, StaysInactiveWithoutTheOption)
{
	// An empty file name counts as no option at all: the harness stays off, and the run is not
	// ended with an error.
	args = { "QorvaneVell", "--smoke", "" };
	argv = { args[0].data(), args[1].data(), args[2].data() };
	sysInitArgs(3, argv.data());
	EXPECT_EQ(0, smokeHarnessInit());
	EXPECT_EQ(0, smokeHarnessIsActive());
	smokeHarnessTick();
	EXPECT_TRUE(g_Exits.empty());
}

TEST_F(SmokeHarness, FiresInScriptOrderAndReleasesTapsAfter16Ms)
{
	ASSERT_EQ(1, arm("order.json", R"({"scenario_name": "order", "log_channel_mask": "Game", "input_sequence": [
		{"at_ms": 100, "type": "key", "key": "a"},
		{"at_ms": 100, "type": "key", "key": "b", "action": "press"},
		{"at_ms": 300, "type": "key", "key": "c", "action": "release"},
		{"at_ms": 200, "type": "mouse", "x": 7, "y": 8, "button": "right"},
		{"at_ms": 400, "type": "action", "name": "Jump"},
		{"at_ms": 500, "type": "exit"}
	]})"));
	EXPECT_EQ(1, smokeHarnessIsActive());
	EXPECT_EQ(0x2u, sysLogGetChannelMask());
	// The script's mask has been checked by now. All channels are opened again, so that the log
	// lines searched for below are not filtered out.
	sysLogSetChannelMask(0xFFFF);
	EXPECT_NE(std::string::npos, logText().find("SMOKE: scenario=order timeout_ms=90000 events=6 channel_mask=0x0002 verbose=0"));

	tickAt(99);
	EXPECT_EQ(Strings{}, drain());
	tickAt(100); // both events at 100, in script order
	EXPECT_EQ((Strings{ "down:4", "down:5" }), drain());
	tickAt(115);
	EXPECT_EQ(Strings{}, drain());
	tickAt(117); // the first tick at or after 116 releases the tap
	EXPECT_EQ(Strings{ "up:4" }, drain());
	tickAt(250); // the event at 300 holds back the one at 200 listed after it
	EXPECT_EQ(Strings{}, drain());
	tickAt(300);
	// The mouse event due at 200 fires late, in the tick of the event it waited for. A mouse press
	// first moves the pointer to its place. Its release does not come in the same tick, so a frame
	// sees the button held.
	EXPECT_EQ((Strings{ "up:6", "move@7,8", "mdown:3@7,8" }), drain());
	tickAt(316);
	EXPECT_EQ(Strings{ "mup:3@7,8" }, drain());
	tickAt(400);
	EXPECT_EQ(1, actionHeld(0, ACTION_JUMP));
	tickAt(416);
	EXPECT_EQ(0, actionHeld(0, ACTION_JUMP));
	EXPECT_TRUE(g_Exits.empty());
	tickAt(600);
	// The exit due at 500 takes effect at the next tick, at 600, which is why the result line
	// gives elapsed_ms=600.
	EXPECT_EQ(std::vector<s32>{ 0 }, g_Exits);
	tickAt(700); // after the result nothing fires or ends again
	smokeHarnessExit(3, "again");
	EXPECT_EQ(std::vector<s32>{ 0 }, g_Exits);

	std::string log = logText();
	size_t at = 0;
	// Each search starts at the previous match, so the lines must come in this order. Press lines
	// carry the scripted time (the mouse press says 200 although it fired at 300), while tap
	// releases carry the time of the tick, such as 117.
	for (const char *line : { "SMOKE: tap-press scancode=4 at_ms=100", "SMOKE: press scancode=5 at_ms=100",
			"SMOKE: tap-release scancode=4 at_ms=117", "SMOKE: release scancode=6 at_ms=300",
			"SMOKE: mouse tap-press btn=3 xy=(7,8) at_ms=200", "SMOKE: mouse tap-release btn=3 at_ms=316",
			"SMOKE: action tap-press id=", "SMOKE: action tap-release id=", "SMOKE: scripted exit at_ms=500",
			"SMOKE: result=scripted_exit scenario=order elapsed_ms=600 events_fired=6/6 code=0" }) {
		size_t found = log.find(line, at);
		ASSERT_NE(std::string::npos, found) << line << "\n" << log;
		at = found;
	}
	EXPECT_EQ(std::string::npos, log.find("result=again"));
}

TEST_F(SmokeHarness, AMouseMoveReachesTheNextMouseUpdateOnce)
{
	ASSERT_EQ(1, arm("move.json", R"({"input_sequence": [
		{"at_ms": 100, "type": "mouse_move", "dx": 25, "dy": -4},
		{"at_ms": 100, "type": "mouse_move", "dx": 5}
	]})"));
	// Takes up any motion from before the script, so the delta read below comes from the two
	// scripted moves alone.
	inputUpdateMouse();
	tickAt(100);
	inputUpdateMouse();
	s32 dx = 0, dy = 0;
	inputMouseGetRawDelta(&dx, &dy);
	EXPECT_EQ(30, dx); // two moves of one tick add up
	EXPECT_EQ(-4, dy);
	// A second update without new motion has to give 0; a delta that stayed would turn the view
	// again on each frame.
	inputUpdateMouse();
	inputMouseGetRawDelta(&dx, &dy);
	EXPECT_EQ(0, dx);
	EXPECT_EQ(0, dy);
	EXPECT_NE(std::string::npos, logText().find("SMOKE: mouse move dxy=(25,-4) at_ms=100"));
}

TEST_F(SmokeHarness, TimeoutEndsWithCodeOneAndAWarning)
{
	// The exit lies at 5000 ms, beyond the timeout of 1 s, so the timeout has to end the run. The
	// limit is inclusive: 999 ms passes and 1000 ms ends it.
	ASSERT_EQ(1, arm("timeout.json", "{\"timeout_seconds\": 1, \"input_sequence\": [{\"at_ms\": 5000, \"type\": \"exit\"}]}"));
	tickAt(999);
	EXPECT_TRUE(g_Exits.empty());
	tickAt(1000);
	EXPECT_EQ(std::vector<s32>{ 1 }, g_Exits);
	EXPECT_NE(std::string::npos,
		logText().find("WARNING: SMOKE: result=timeout scenario=(unnamed) elapsed_ms=1000 events_fired=0/1 code=1"));
}

TEST_F(SmokeHarness, TheResultReportsTheMediansOfTheStageWorkAndTheInterpretation)
{
	ASSERT_EQ(1, arm("stage.json", "{\"timeout_seconds\": 10, \"input_sequence\": [{\"at_ms\": 50, \"type\": \"exit\"}]}"));
	// Five game frames, recorded out of order: the medians are the middle values of each part.
	const u32 stage[] = {300, 100, 500, 200, 400}, interpret[] = {2000, 1000, 5000, 4000, 3000};
	// Sorted, the middle values are 300 and 3000. Taking the third sample as recorded would give
	// 500 and 5000, so a missing sort would show.
	for (s32 i = 0; i < 5; i++) {
		smokeRecordStageCpu(stage[i], interpret[i]);
	}
	tickAt(50);
	EXPECT_EQ(std::vector<s32>{ 0 }, g_Exits);
	EXPECT_NE(std::string::npos, logText().find("SMOKE: stage cpu_us median=300 interpret cpu_us median=3000 frames=5"))
		<< logText();
	smokeRecordStageCpu(1, 1); // after the exit nothing is kept
}

TEST_F(SmokeHarness, UnreadableScriptsEndWithCodeTwo)
{
	struct {
		const char *file;
		std::string text;
		const char *line;
	} cases[] = {
		{"empty.json", "", "SMOKE: test file 'empty.json' size 0 out of range"},
		{"big.json", "{" + std::string(2 * 1024 * 1024, ' ') + "}", "SMOKE: test file 'big.json' size 2097154 out of range"},
		{"array.json", "[]", "SMOKE: test JSON must be an object"},
	};
	for (const auto &c : cases) {
		g_Exits.clear();
		// The recorded exit returns, so smokeHarnessInit carries on and reports 0. Both the code 2
		// and the inactive state have to hold.
		EXPECT_EQ(0, arm(c.file, c.text)) << c.file;
		EXPECT_EQ(std::vector<s32>{ 2 }, g_Exits) << c.file;
		EXPECT_EQ(0, smokeHarnessIsActive());
		EXPECT_NE(std::string::npos, logText().find(c.line)) << c.line;
	}
	g_Exits.clear();
	// The arguments are built by hand here, because arm() would create the file.
	args = { "QorvaneVell", "--smoke", "no-such-script.json" };
	argv = { args[0].data(), args[1].data(), args[2].data() };
	sysInitArgs(3, argv.data());
	EXPECT_EQ(0, smokeHarnessInit());
	EXPECT_EQ(std::vector<s32>{ 2 }, g_Exits);
	// The log still holds the earlier cases, so these three lines need not all come from the
	// missing file.
	std::string log = logText();
	EXPECT_NE(std::string::npos, log.find("SMOKE: cannot open test file 'no-such-script.json'"));
	EXPECT_NE(std::string::npos, log.find("SMOKE: failed to read test file"));
	EXPECT_NE(std::string::npos, log.find("SMOKE: failed to parse test file"));
	// A 2 MiB script is still read.
	EXPECT_EQ(1, arm("max.json", "{" + std::string(2 * 1024 * 1024 - 2, ' ') + "}"));
}

TEST(SmokeScript, FrameKeyedEventsAndTheProgramTestEvents)
{
	Parsed p = parse(R"({"fixed_step": true, "seed": 7, "input_sequence": [
		{"at_frame": 10, "type": "key", "key": "w"},
		{"at_ms": 500, "type": "wait"},
		{"at_frame": 120, "type": "capture", "file": "shots/a.png"},
		{"type": "item", "window": "Main Menu", "label": "Say \"hi\""},
		{"at_frame": 3000000000, "type": "text", "text": "héllo"},
		{"at_frame": -1, "type": "exit"},
		{"at_frame": 1, "type": "capture", "file": "../out.png"},
		{"at_frame": 1, "type": "capture", "file": "/tmp/out.png"},
		{"at_frame": 1, "type": "capture"},
		{"type": "item", "label": "Settings"},
		{"type": "text"},
		{"at_frame": 700, "type": "exit"}
	]})");
	ASSERT_EQ(1, p.ok);
	EXPECT_EQ(1, p.st.fixed_step);
	EXPECT_EQ(1, p.st.has_seed);
	EXPECT_EQ(7u, p.st.seed);
	// Of the twelve events six stay: the negative frame, the three capture names that are refused,
	// the item without a window and the text event without text are dropped.
	ASSERT_EQ(6, p.st.event_count) << logText();
	const SmokeEvent *e = p.st.events;
	EXPECT_EQ(SMOKE_EVENT_KEY_TAP, e[0].type);
	EXPECT_EQ(10, e[0].at_frame);
	// A tap keyed by frame is released one frame later, 10 + 1 = 11, and has no release time in
	// milliseconds. An event uses one of the two clocks, and -1 marks the other as unused.
	EXPECT_EQ(11, e[0].release_at_frame);
	EXPECT_EQ(-1, e[0].release_at_ms);
	EXPECT_EQ(-1, e[1].at_frame) << "at_ms events keep their time";
	EXPECT_EQ(500, e[1].at_ms);
	EXPECT_EQ(SMOKE_EVENT_CAPTURE, e[2].type);
	// A relative path with a subfolder is accepted, while a path that climbs out with ".." or
	// starts at the root is refused.
	EXPECT_STREQ("shots/a.png", e[2].arg);
	EXPECT_EQ(SMOKE_EVENT_ITEM, e[3].type);
	EXPECT_STREQ("Main Menu", e[3].window);
	// Here the escapes are decoded, unlike in scenario_name, because the label has to equal the
	// text that the GUI draws.
	EXPECT_STREQ("Say \"hi\"", e[3].arg);
	EXPECT_EQ(SMOKE_EVENT_TEXT, e[4].type);
	// One below the maximum leaves room for adding a frame to schedule a release without overflow.
	EXPECT_EQ(INT_MAX - 1, e[4].at_frame) << "a frame past the range is the last one";
	EXPECT_EQ(SMOKE_EVENT_EXIT, e[5].type);
	EXPECT_EQ(700, e[5].at_frame);
	const std::string log = logText();
	for (const char *line : { "SMOKE: event has a negative at_frame (-1)",
			"SMOKE: capture event refuses file name '../out.png'", "SMOKE: capture event refuses file name '/tmp/out.png'",
			"SMOKE: capture event refuses file name ''", "SMOKE: item event needs 'window' and 'label'",
			"SMOKE: text event missing 'text'" }) {
		EXPECT_NE(std::string::npos, log.find(line)) << line;
	}
}

TEST(SmokeScript, PadEventsTapAControllerButtonByItsName)
{
	Parsed p = parse(R"({"input_sequence": [
		{"at_frame": 40, "type": "pad", "button": "x"},
		{"at_frame": 41, "type": "pad", "button": "start"},
		{"at_frame": 42, "type": "pad", "button": "thumb"},
		{"at_frame": 43, "type": "pad"}
	]})");
	ASSERT_EQ(1, p.ok);
	// An unknown button name and a missing one are both refused, the missing one being reported as
	// an empty name. There is no default button as there is for the mouse.
	ASSERT_EQ(2, p.st.event_count) << logText();
	const SmokeEvent *e = p.st.events;
	EXPECT_EQ(SMOKE_EVENT_PAD_TAP, e[0].type);
	EXPECT_EQ((s32)SDL_CONTROLLER_BUTTON_X, e[0].pad_button);
	EXPECT_EQ(41, e[0].release_at_frame) << "released a frame later, like a key tap";
	EXPECT_EQ((s32)SDL_CONTROLLER_BUTTON_START, e[1].pad_button);
	const std::string log = logText();
	EXPECT_NE(std::string::npos, log.find("SMOKE: pad event has unknown button 'thumb'")) << log;
	EXPECT_NE(std::string::npos, log.find("SMOKE: pad event has unknown button ''")) << log;
}

TEST(SmokeScript, RepeatOptionsAreReadAloneAndRefusedWhenNotNumbers)
{
	struct {
		const char *text;
		s32 fixed, hasSeed;
		u32 seed;
	} cases[] = {
		{R"({"seed": 0})", 0, 1, 0u},
		{R"({"seed": 4294967295, "fixed_step": 1})", 1, 1, 4294967295u},
		{R"({"seed": 4294967296, "fixed_step": false})", 0, 0, 0u},
		{R"({"seed": -1})", 0, 0, 0u},
		{R"({"seed": "7", "fixed_step": "yes"})", 0, 0, 0u},
		{R"({"input_sequence": [{"seed": 3, "fixed_step": true}], "scenario_name": "x"})", 0, 0, 0u},
	};
	// 4294967295 is the largest seed a u32 holds; the next number is refused, not wrapped to 0.
	// Strings and negative numbers are refused too, and the same keys inside an event are not
	// taken for top-level options.
	for (const auto &c : cases) {
		// The start values differ from every expected result, so an output that the function fails
		// to write is noticed.
		s32 fixed = -1, hasSeed = -1;
		u32 seed = 99;
		EXPECT_EQ(1, smokeParseRepeatOptions(c.text, strlen(c.text), &fixed, &hasSeed, &seed)) << c.text;
		EXPECT_EQ(c.fixed, fixed) << c.text;
		EXPECT_EQ(c.hasSeed, hasSeed) << c.text;
		// The seed has no meaning unless hasSeed is set, so it is compared just in that case.
		if (c.hasSeed) {
			EXPECT_EQ(c.seed, seed) << c.text;
		}
	}
	s32 fixed, hasSeed;
	u32 seed;
	EXPECT_EQ(0, smokeParseRepeatOptions("[1]", 3, &fixed, &hasSeed, &seed));
}

TEST(SmokeScript, TextSplitsIntoPiecesThatNeverCutASequence)
{
	// 12 two-byte and 10 three-byte characters: 54 bytes, more than one event holds.
	std::string text;
	for (int i = 0; i < 12; i++) {
		text += "\xc3\xa9";
	}
	for (int i = 0; i < 10; i++) {
		text += "\xe2\x82\xac";
	}
	std::vector<std::string> pieces;
	// The lambda captures nothing and reaches the vector through the context pointer. It copies
	// each piece by its length and so does not depend on a terminating zero.
	const s32 n = smokeSplitText(text.c_str(), [](const char *piece, size_t len, void *ctx) {
		static_cast<std::vector<std::string> *>(ctx)->emplace_back(piece, len);
	}, &pieces);
	ASSERT_EQ((s32)pieces.size(), n);
	EXPECT_EQ(2, n);
	std::string joined;
	for (const std::string &piece : pieces) {
		EXPECT_LE(piece.size(), (size_t)SMOKE_TEXT_CHUNK);
		// In UTF-8 a byte whose top two bits are 10 continues a character. A piece that started
		// with one would have been cut inside a sequence.
		EXPECT_NE(0x80, (unsigned char)piece[0] & 0xC0) << "a piece starts on a character";
		joined += piece;
	}
	EXPECT_EQ(text, joined);
	// For an empty text the count is 0 and the callback must not run at all.
	EXPECT_EQ(0, smokeSplitText("", [](const char *, size_t, void *) { FAIL(); }, nullptr));
}

TEST_F(SmokeHarness, FrameKeyedEventsCountFromTheFirstFrameAfterTheBootJob)
{
	ASSERT_EQ(1, arm("frames.json", R"({"input_sequence": [
		{"at_frame": 0, "type": "key", "key": "a"},
		{"at_ms": 50, "type": "key", "key": "b", "action": "press"},
		{"at_frame": 2, "type": "text", "text": "ok"},
		{"at_frame": 3, "type": "exit"}
	]})"));
	tickAt(10);
	tickAt(400); // the boot job still runs: no frame is counted, and frame events hold back the rest
	EXPECT_EQ(Strings{}, drain());
	EXPECT_EQ(std::string::npos, logText().find("SMOKE: frame 0"));
	// Frame counting starts here: the next tick is frame 0, whatever the clock says and however
	// many ticks came before.
	smokeHarnessBootFinished();
	tickAt(401); // frame 0; the at_ms event is long due and follows in script order
	EXPECT_EQ((Strings{ "down:4", "down:5" }), drain());
	EXPECT_NE(std::string::npos, logText().find("SMOKE: frame 0"));
	tickAt(402); // frame 1 releases the tap of frame 0
	EXPECT_EQ(Strings{ "up:4" }, drain());
	tickAt(403);
	EXPECT_EQ(Strings{ "text:ok" }, drain());
	tickAt(404); // frame 3: the exit lets the text of frame 2 take effect first
	EXPECT_TRUE(g_Exits.empty());
	// The exit due at frame 3 has been held back by one tick and ends the run in frame 4.
	tickAt(405);
	EXPECT_EQ(std::vector<s32>{ 0 }, g_Exits);
}

TEST_F(SmokeHarness, AnItemNeverDrawnEndsTheRunWithOneAfterItsWait)
{
	// Without a GUI nothing is recorded, so the item is never found.
	for (const bool fixed : { true, false }) {
		// Both rounds run in one process, so the exits, the clock and the repeat options are reset
		// before the harness is armed again.
		g_Exits.clear();
		g_Now = 5000;
		repeatRunResetForTests();
		ASSERT_EQ(1, arm("item.json", std::string("{\"fixed_step\": ") + (fixed ? "true" : "false")
			+ R"(, "input_sequence": [{"type": "item", "window": "Main Menu", "label": "Settings"},
				{"at_ms": 0, "type": "exit"}]})"));
		EXPECT_EQ(fixed ? 1 : 0, repeatRunIsFixedStep());
		smokeHarnessBootFinished();
		tickAt(0); // frame 0: the wait begins
		// With the fixed step the wait is counted in frames (the clock hardly moves); without, in milliseconds.
		for (s32 f = 1; f < SMOKE_ITEM_WAIT_FRAMES; f++) {
			// In the fixed round the clock stands at 1 ms, so nothing but the number of frames can
			// end the wait. In the other round each frame takes 1 ms, which needs
			// SMOKE_ITEM_WAIT_FRAMES to be no larger than SMOKE_ITEM_WAIT_MS.
			tickAt(fixed ? 1 : (u32)f);
		}
		EXPECT_TRUE(g_Exits.empty());
		// The fixed round reaches its last frame here and ends. The other round has seen as many
		// frames but is 1 ms short of its limit, which shows that frames do not count there.
		tickAt(fixed ? 1 : SMOKE_ITEM_WAIT_MS - 1);
		EXPECT_EQ(fixed ? std::vector<s32>{ 1 } : std::vector<s32>{}, g_Exits);
		if (!fixed) {
			tickAt(SMOKE_ITEM_WAIT_MS);
			EXPECT_EQ(std::vector<s32>{ 1 }, g_Exits);
		}
		const std::string log = logText();
		EXPECT_NE(std::string::npos, log.find("SMOKE: no GUI item 'Settings' in 'Main Menu'"));
		// The run ends with its own result and code 1; the scripted exit listed after the item
		// would have given 0.
		EXPECT_NE(std::string::npos, log.find("result=no_gui_item"));
		EXPECT_EQ(Strings{}, drain()) << "nothing was clicked";
	}
}

TEST_F(SmokeHarness, AWaitFileHoldsTheScriptUntilItsFileAndTheRestKeepsItsDistance)
{
	// The wait at frame 1 meets another program's step; the key two frames after it comes two frames after the file.
	for (const bool fixed : { true, false }) {
		SCOPED_TRACE(fixed ? "fixed" : "wall");
		g_Exits.clear();
		g_Now = 5000;
		// A file left behind by an earlier run would end the wait at once.
		unlink("meet.go");
		// The log keeps the first round's lines, so the searches below start at its present end.
		const size_t from = logText().size();
		repeatRunResetForTests();
		ASSERT_EQ(1, arm("meet.json", std::string("{\"fixed_step\": ") + (fixed ? "true" : "false") + R"(,
			"input_sequence": [{"at_frame": 1, "type": "wait_file", "file": "meet.go"},
				{"at_frame": 3, "type": "key", "key": "a"}, {"at_frame": 6, "type": "exit"}]})"));
		smokeHarnessBootFinished();
		for (u32 f = 0; f <= 10; f++) {
			tickAt(f);
		}
		EXPECT_EQ(Strings{}, drain()) << "nothing before the file";
		// Something with the right name now exists, but a check for mere existence would be wrong:
		// it has to be a file.
		mkdir("meet.go", 0755);
		tickAt(11);
		EXPECT_EQ(std::string::npos, logText().find("SMOKE: file 'meet.go' came", from)) << "a folder is not the file";
		rmdir("meet.go");
		std::ofstream("meet.go") << "go";
		tickAt(12); // frame 12: the file is there, eleven frames late
		EXPECT_NE(std::string::npos, logText().find("SMOKE: file 'meet.go' came at frame 12", from));
		EXPECT_EQ(Strings{}, drain());
		tickAt(13);
		EXPECT_EQ(Strings{}, drain()) << "the key keeps its two frames";
		// The wait was due at frame 1 and ended at 12, a shift of 11 frames. The key moves from 3
		// to 14, and the exit from 6 to 17.
		tickAt(14);
		EXPECT_EQ((Strings{ "down:4" }), drain());
		tickAt(15);
		EXPECT_EQ((Strings{ "up:4" }), drain()) << "a tap's release moves with its press";
		tickAt(16);
		EXPECT_TRUE(g_Exits.empty()) << "the exit is three frames after the key";
		tickAt(17);
		EXPECT_EQ(std::vector<s32>{ 0 }, g_Exits);
		unlink("meet.go");
	}
}

TEST_F(SmokeHarness, ACaptureWithNothingToReadFailsTheRunAndTheExitWaitsForIt)
{
	ASSERT_EQ(1, arm("cap.json", R"({"input_sequence": [
		{"at_frame": 1, "type": "capture", "file": "c.png"},
		{"at_frame": 1, "type": "exit"}
	]})"));
	smokeHarnessBootFinished();
	tickAt(1);
	tickAt(2); // frame 1: the capture waits for the drawing, the exit for the capture
	EXPECT_TRUE(g_Exits.empty());
	// The capture is carried out after drawing, not in the tick. Its failure ends the run with 1,
	// although the script's exit was already due and would have given 0.
	smokeHarnessFrameDrawn(); // this test has no renderer
	EXPECT_EQ(std::vector<s32>{ 1 }, g_Exits);
	EXPECT_NE(std::string::npos, logText().find("SMOKE: capture of frame 1 to c.png failed (no image to read)"));
	// A failed capture must not leave a file that could pass for a picture.
	EXPECT_NE(0, access("c.png", F_OK));
}

// [SECTION] the program

namespace {

// The scripted exit and the timeout need frames; until the main loop runs,
// the program ends after boot (the scripts turn verbose lines on to see it).
bool mainLoopMissing(const std::string &out)
{
	// The text is searched in the program's output, so a caller has to run the program first and
	// can decide to skip afterwards.
	return out.find("STANDIN: mainProc") != std::string::npos;
}

} // namespace

TEST(SmokeProgram, BadScriptsExitWithTwo)
{
	// The three scripts stand for an empty file, valid JSON that is not an object, and text that
	// is not JSON. The shared search text "failed to" covers both reading and parsing errors.
	for (const char *script : { "", "[1, 2]", "not json" }) {
		std::string out;
		EXPECT_EQ(2, smoketest::run("prog_bad", script, &out)) << script << "\n" << out;
		EXPECT_NE(std::string::npos, out.find("SMOKE: failed to")) << out;
		EXPECT_EQ(std::string::npos, out.find("BOOT_POOL: spawned")) << out; // ended before the boot job
	}
}

TEST(SmokeProgram, ScriptedExitEndsWithZero)
{
	std::string out;
	// A first start extracts the whole fixture image before the key can take
	// effect; under the sanitizers on a busy machine that takes over a minute.
	int rc = smoketest::run("prog_exit", R"({"scenario_name": "prog", "verbose": 1, "timeout_seconds": 240, "input_sequence": [
		{"at_ms": 0, "type": "key", "key": "Return"},
		{"at_ms": 200, "type": "mouse", "x": 5, "y": 5},
		{"at_ms": 400, "type": "exit"}]})", &out);
	if (mainLoopMissing(out)) {
		GTEST_SKIP() << "the main loop is not built yet";
	}
	EXPECT_EQ(0, rc) << out;
	EXPECT_NE(std::string::npos, out.find("SMOKE: result=scripted_exit scenario=prog")) << out;
	// The count proves that the key and the mouse event fired too, and that the run did not just
	// reach its exit.
	EXPECT_NE(std::string::npos, out.find("events_fired=3/3 code=0")) << out;
}

TEST(SmokeProgram, TimeoutEndsWithOne)
{
	std::string out;
	// The script has no events at all, so the timeout alone can end this run.
	int rc = smoketest::run("prog_timeout", "{\"timeout_seconds\": 1, \"verbose\": 1}", &out);
	if (mainLoopMissing(out)) {
		GTEST_SKIP() << "the main loop is not built yet";
	}
	EXPECT_EQ(1, rc) << out;
	EXPECT_NE(std::string::npos, out.find("SMOKE: result=timeout scenario=(unnamed)")) << out;
}

namespace {

// Every run is a first start (a fresh folder): the exit lands while boot
// workers hash and extract the ROM.
TEST(SmokeProgram, AnExitAtZeroDuringBootEndsWithZeroEveryTime)
{
	// Where the exit meets the boot workers depends on timing and differs from run to run, so one
	// good run would prove little. The first failure stops the loop and names its run.
	for (int i = 0; i < 20; i++) {
		std::string out;
		ASSERT_EQ(0, smoketest::run("prog_exit0", R"({"input_sequence": [{"at_ms": 0, "type": "exit"}]})", &out))
			<< "run " << i << "\n" << out;
		EXPECT_NE(std::string::npos, out.find("SMOKE: result=scripted_exit")) << out;
		EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	}
}

// A first start slowed down at the ROM's opening (a preloaded library makes
// that open take two seconds): the one-second timeout comes while the boot
// job still runs; the exit waits for it to stop and reports nothing broken.
TEST(SmokeProgram, ATimeoutDuringASlowFirstStartEndsWithOneAndNoCrash)
{
	// A folder left from an earlier run would hold extracted files, and this would no longer be a
	// first start. It has to exist before the slow opening is set up in it.
	ASSERT_EQ(0, system("rm -rf prog_slow && mkdir -p prog_slow"));
	std::string out;
	int rc;
	{
		slowrom::SlowRomOpen slow("prog_slow");
		// Without the delay the boot might finish before the timeout, and the test would no longer
		// reach the case it is about.
		ASSERT_TRUE(slow.ok);
		rc = smoketest::run("prog_slow/run", "{\"timeout_seconds\": 1}", &out);
	}
	EXPECT_EQ(1, rc) << out;
	EXPECT_NE(std::string::npos, out.find("SMOKE: result=timeout")) << out;
	EXPECT_EQ(std::string::npos, out.find("entering tick loop")) << out; // it ended inside the boot
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
	// Reading is attempted just to see whether the file exists: a crash log here would mean that
	// the program broke down while ending, even if its exit code was 1.
	std::ifstream crash("prog_slow/run/logs/game client/qv.crash.log");
	EXPECT_FALSE(crash.good());
}

} // namespace

namespace {

// Headless (the test environment asks for it): no window, yet scripted keys
// take the program's event path and act as in a window.
TEST(SmokeProgram, AHeadlessRunTakesScriptedKeysThroughTheEventPath)
{
	std::string out;
	// A first start: see ScriptedExitEndsWithZero.
	ASSERT_EQ(0, smoketest::run("prog_headless_keys", R"({"verbose": 1, "timeout_seconds": 240, "input_sequence": [
		{"at_ms": 1000, "type": "key", "key": "F9"},
		{"at_ms": 2000, "type": "exit"}]})", &out)) << out;
	// The F9 key toggles this window, so the line proves that the key went all the way to the
	// program and was not merely sent.
	EXPECT_NE(std::string::npos, out.find("GUI: diagnostics window shown")) << out;
}

// A key and an exit due at the same moment (here both during boot, as on a
// stalled machine): the key still takes effect before the run ends.
TEST(SmokeProgram, AnExitDueWithAKeyWaitsUntilTheKeyHasTakenEffect)
{
	std::string out;
	// A first start: see ScriptedExitEndsWithZero.
	ASSERT_EQ(0, smoketest::run("prog_key_and_exit", R"({"verbose": 1, "timeout_seconds": 240, "input_sequence": [
		{"at_ms": 0, "type": "key", "key": "F9"},
		{"at_ms": 0, "type": "exit"}]})", &out)) << out;
	const size_t toggle = out.find("GUI: diagnostics window shown");
	ASSERT_NE(std::string::npos, toggle) << out;
	// Positions in the output stand for the order in time: the window has to appear before the
	// exit is carried out, although both events were due at 0 ms.
	EXPECT_LT(toggle, out.find("SMOKE: scripted exit")) << out;
	EXPECT_NE(std::string::npos, out.find("events_fired=2/2")) << out;
}

} // namespace
