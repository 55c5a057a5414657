// The gates of cutscenes and player control through the character library's handlers, as a table: per gate the
// inactive graph (the legacy path), a success with its note, the refusals (no pads or objects source, a pad or tag
// outside the tables, an unknown animation, no current player, a legacy reference, a player slot that is gone) and
// the differences from the legacy path; then the camera animation that waits for a body, the node counts, the note
// once per activation and the differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <cstdio>

#include "game/chr.h"
#include "game/menutick.h"
#include "game/player_tick.h"

namespace {

/* What the player layer answers in these tests; every row sets it afresh. */
struct Cutscene {
	s32 current = 0;  // playerCurrentCutsceneInProgress
	s32 any = 0;      // playerAnyCutsceneInProgress
	s32 skip = 0;     // playerAnyCutsceneSkipRequested
	// Defaults to 1 so that end_level can end the stage; a row sets 0 to hold it.
	s32 allowEnd = 1; // debugAllowEndLevel
} s_Cut;

// Seven significant digits and no trailing zeros: 60.0f is written "60" and the half turn
// "3.141093". The expected call texts depend on this form.
std::string s_g(f32 v)
{
	char buf[32];
	snprintf(buf, sizeof buf, "%.7g", (double)v);
	return buf;
}

/* The player current when a call is made. */
std::string at()
{
	// Added to the text of a call, this shows for which player it was made. A gate that forgot to
	// switch players would record "@p0" where the row expects "@p1".
	return "@p" + std::to_string(g_Vars.currentplayernum);
}

} // namespace

extern "C" {
// This test provides the storage for both variables: applyStart() puts the latch in this one and
// the fade state in the next.
u32 var8007073c = 0;
u32 var8007074c = 0;

// The __wrap_ prefix belongs to the linker's --wrap option, which sends calls of the plain name
// here. This answer and the three after it are not recorded, so the rows' call lists never mention
// them.
s32 __wrap_playerCurrentCutsceneInProgress(void)
{
	return s_Cut.current;
}

s32 __wrap_playerAnyCutsceneInProgress(void)
{
	return s_Cut.any;
}

s32 __wrap_playerAnyCutsceneSkipRequested(void)
{
	return s_Cut.skip;
}

s32 __wrap_debugAllowEndLevel(void)
{
	return s_Cut.allowEnd;
}

// Under the same linker option the __real_ name reaches the wrapped function itself, which the
// replacement below needs for the numbers it does not answer.
const char *__real_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size);

/* Animation 700 has a public clip; every other number goes to the catalog itself, which knows none of them. */
const char *__wrap_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size)
{
	// 700 is what the list camera_700 carries: 0x02 * 256 + 0xbc = 512 + 188.
	if (anim_id == 700) {
		*out_source_path = "mods/gates/anims/anim_700.qvanim";
		*out_clip_size = 4096;
		return "mod:anim_700";
	}
	// 701 comes through here and stays unresolved, which gives the rows their unknown animation.
	return __real_s_aiGraphResolveAnimationCatalogId(action, anim_id, role, out_source_path, out_clip_size);
}

// Only records the call. It does not give the player a body, so whether the camera command yields
// depends on haschrbody as the test set it.
void playerStartCutscene(s16 animnum)
{
	QV_GATE_CALL("playerStartCutscene(" + std::to_string(animnum) + ")" + at());
}

void playerEndCutscene(void)
{
	QV_GATE_CALL("playerEndCutscene()" + at());
}

void playerReorientForCutsceneStop(s32 tweenduration60)
{
	QV_GATE_CALL("playerReorientForCutsceneStop(" + std::to_string(tweenduration60) + ")" + at());
}

void playerSetFadeColour(s32 r, s32 g, s32 b, f32 frac)
{
	QV_GATE_CALL("playerSetFadeColour(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ","
			+ s_g(frac) + ")" + at());
}

void playerSetFadeFrac(f32 maxfadetime, f32 frac)
{
	QV_GATE_CALL("playerSetFadeFrac(" + s_g(maxfadetime) + "," + s_g(frac) + ")" + at());
}

void playerPrepareWarpType1(s16 pad)
{
	QV_GATE_CALL("playerPrepareWarpType1(" + std::to_string(pad) + ")");
}

// The command is recorded by the name the test world has for its address, so a row can see which
// object the tag led to without its contents being read.
void playerPrepareWarpType2(warpparams *cmd, s32 hasdir, s32 arg2)
{
	QV_GATE_CALL("playerPrepareWarpType2(" + aigate::name(cmd) + "," + std::to_string(hasdir) + ","
			+ std::to_string(arg2) + ")");
}

// Records the arguments in the function's order, which is not the command's. The list carries
// range, height1, rotangle, pad, height2 and posangle, so the row for orbit_3 also catches two
// values that have changed places.
void playerPrepareWarpType3(f32 posangle, f32 rotangle, f32 range, f32 height1, f32 height2, s32 padnum)
{
	QV_GATE_CALL("playerPrepareWarpType3(" + s_g(posangle) + "," + s_g(rotangle) + "," + s_g(range) + ","
			+ s_g(height1) + "," + s_g(height2) + "," + std::to_string(padnum) + ")");
}

void bgunSetSightVisible(u32 reason, s32 visible)
{
	QV_GATE_CALL("bgunSetSightVisible(" + std::to_string(reason) + "," + std::to_string(visible) + ")" + at());
}

void bgunSetGunAmmoVisible(u32 reason, s32 enable)
{
	QV_GATE_CALL("bgunSetGunAmmoVisible(" + std::to_string(reason) + "," + std::to_string(enable) + ")" + at());
}

// Hiding and showing messages are two functions, unlike the sight, the ammo and the countdown,
// which take a visible argument.
void hudmsgsSetOff(u32 reason)
{
	QV_GATE_CALL("hudmsgsSetOff(" + std::to_string(reason) + ")" + at());
}

void hudmsgsSetOn(u32 reason)
{
	QV_GATE_CALL("hudmsgsSetOn(" + std::to_string(reason) + ")" + at());
}

void countdownTimerSetVisible(u32 reason, s32 visible)
{
	QV_GATE_CALL("countdownTimerSetVisible(" + std::to_string(reason) + "," + std::to_string(visible) + ")" + at());
}

void func0000e990(void)
{
	QV_GATE_CALL("func0000e990()");
}
}

namespace {

using airows::End;
using airows::Row;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

// The rows write this character as 10 in list names and notes, while the lists are named from the
// constant, so the two have to agree.
constexpr s32 C10 = SOURCE_CHR_FIRST;
// The character number of the second player, 1 in the list names; these gates can be aimed at a
// player who is not the current one.
constexpr s32 P1 = PLAYER_CHR + 1;

// The refusal for character 100, the LEGACY_CHR of the lists, which has no row in the source.
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
// The -1 is the result of looking for a player slot and finding none, not an operand of the
// command.
const std::string NO_SLOT = "player slot -1 is outside runtime player table";
// All gates here that read nothing but the AI lists share this ending. The warps also name the
// pads or objects they used, so their rows spell out the whole note.
const std::string BACKEND = " source={ai} backend=graph.ai.action.player_cutscene+ai/ailists.json";

// Registers the lists before the tests start, as the rows know them only by name. The operand
// bytes below are what the handlers decode; two-byte numbers have the high byte first.
struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("end_level", { 0x00dc, aitest::json::array() });
		addList("end_cutscene", { 0x00dd, aitest::json::array() });
		addList("warp_pad_5", { 0x00de, { 0, 5 } });
		// The notes give 12 pad rows, numbered 0 to 11, so 12 is the first number outside the
		// table.
		addList("warp_pad_12", { 0x00de, { 0, 12 } });
		addList("camera_700", { 0x0111, { 0x02, 0xbc } });
		// One more than the animation that has a clip: 0x02 * 256 + 0xbd = 701.
		addList("camera_701", { 0x0111, { 0x02, 0xbd } });
		addList("in_cutscene", { 0x0113, { 7 } });
		addList("button", { 0x0174, { 7 } });
		addList("reorient_10", { 0x0175, { 10 } });
		for (s32 tag : { 0, 1, 2 }) {
			// After the tag come two numbers of two bytes: 0, 1 is 1 and 0x01, 0x02 is 256 + 2 =
			// 258, the arg0 and arg1 of the note.
			addList("warp_tag_" + std::to_string(tag), { 0x00df, { tag, 0, 1, 0x01, 0x02 } });
		}
		// One list per command and target: the two players, a source character that is no player,
		// and a character the source does not know.
		for (s32 id : { PLAYER_CHR, P1, C10, LEGACY_CHR }) {
			const std::string n = std::to_string(id);
			addList("revoke_" + n, { 0x00e0, { id, 0 } });
			// 0x06 is 2 + 4, the two bits that leave the messages and the countdown on the screen.
			addList("revoke_keep_" + n, { 0x00e0, { id, 0x06 } });
			addList("grant_" + n, { 0x00e1, { id } });
			addList("fade_in_" + n, { 0x00e3, { id } });
			addList("fade_done_" + n, { 0x00e5, { id, 7 } });
		}
		addList("fade_out", { 0x00e4, { 0 } });
		// range 300, height1 -5, rotangle a quarter turn, pad 3, height2 20, posangle half a turn
		addList("orbit_3", { 0x00f4, { 0x01, 0x2c, 0xff, 0xfb, 0x40, 0x00, 0, 3, 0, 20, 0x80, 0x00 } });
		// Identical to orbit_3 except for the pad number, so a refusal can only be due to the pad.
		addList("orbit_12", { 0x00f4, { 0x01, 0x2c, 0xff, 0xfb, 0x40, 0x00, 0, 12, 0, 20, 0x80, 0x00 } });
		addList("latch_begin", { 0x00f5, aitest::json::array() });
		addList("latch_done", { 0x00f6, { 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// Without fields no space is added, so end_cutscene is followed directly by the one space that
// BACKEND begins with.
std::string actionNote(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + (fields.empty() ? "" : " " + fields) + BACKEND;
}

// The tests write "AI condition" where the commands write "AI action"; the backend named at the
// end is the same for both.
std::string conditionNote(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI condition " + kind + " " + fields + BACKEND;
}

/* The state these gates read and write, as a row starts: no cutscene, fades free, the latch at rest, everyone in
 * control; more runs after. */
struct Start {
	Cutscene cut;
	// Fades happen at 0; at 2 both fade commands do nothing.
	u32 fadeState = 0;
	// 0 is at rest, 1 is armed by begin_warp_latch, and 2 is what if_warp_latch_complete waits
	// for.
	u32 latch = 0;
	// Counts only on stage 38, where a positive value stands in for the pressed button.
	s32 trainingMenu = 0;
	s32 stage = 1;
	s8 autocut = 0;
	u8 body = 1; // the current player's haschrbody
	// One value per player. Below 0 the fade counts as complete; the default of exactly 0 does
	// not.
	f32 fadeTime[2] = { 0.0f, 0.0f };
};

// Writes every field of Start to its place in the game and also resets what the gates change, so
// no row depends on the one before it.
void applyStart(aigate::World &w, const Start &st)
{
	s_Cut = st.cut;
	var8007074c = st.fadeState;
	var8007073c = st.latch;
	var80087260 = st.trainingMenu;
	// Everyone starts in control, so a revoked player shows as a 0. A row about granting has to
	// take control away first.
	for (s32 &c : g_PlayersWithControl) {
		c = 1;
	}
	g_Vars.stagenum = st.stage;
	g_Vars.autocutplaying = st.autocut;
	// Starts at 0, so a 1 after the run can only have been written by the end_level command.
	g_Vars.autocutfinished = 0;
	for (s32 i = 0; i < 2; i++) {
		// Written through the world's own player pointers and not through g_Vars.players, so a row
		// may empty a slot there afterwards.
		w.players[i]->haschrbody = st.body;
		w.players[i]->colourfadetimemax60 = st.fadeTime[i];
	}
}

// Makes a setup that runs on character C10. The start is captured by copy, so a temporary such as
// the default argument may be gone when the row runs.
airows::Setup from(const Start &st = Start(), std::function<void(aigate::World &)> more = nullptr)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		applyStart(w, st);
		// Comes after applyStart() so that it has the last word. A row that clears
		// g_PlayersWithControl[1] would otherwise see it set to 1 again.
		if (more) {
			more(w);
		}
	});
}

// Starts from the defaults and changes only what the function touches, so a row names just the
// fields that matter to it.
Start with(std::function<void(Start &)> f)
{
	Start st;
	f(st);
	return st;
}

// N is deduced from the member, so the same helper empties path arrays of different sizes.
template <size_t N>
std::function<void(aigate::World &)> noSource(char (scenario_source_graph_state::*path)[N])
{
	return [path](aigate::World &) { (s_ActiveScenarioGraphs.*path)[0] = '\0'; };
}

// Empties the slot but not the character: chr 1 can still be found, only no player belongs to it
// any more.
void playerOneGone(aigate::World &)
{
	g_Vars.players[1] = nullptr;
}

// The gates make the target player current while they work. Checking currentplayernum along with
// the control flags proves that they switched back.
std::function<void(aigate::World &)> controlIs(s32 p0, s32 p1)
{
	return [=](aigate::World &) {
		EXPECT_EQ(g_PlayersWithControl[0], p0);
		EXPECT_EQ(g_PlayersWithControl[1], p1);
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the previous player is current again";
	};
}

// Checks the number and the pointer, as both describe the current player and restoring just one
// would leave them in disagreement.
std::function<void(aigate::World &)> mainPlayerCurrent()
{
	return [](aigate::World &w) {
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the previous player is current again";
		EXPECT_EQ(g_Vars.currentplayer, w.players[0]);
	};
}

// Every call carries the reason under which the item is hidden: 4, 2, 2 and 16. Granting has to
// use the same reasons, or the item would stay hidden for the one it was given here.
const std::vector<std::string> REVOKE_ALL_P1 = { "bgunSetSightVisible(4,0)@p1", "bgunSetGunAmmoVisible(2,0)@p1",
	"hudmsgsSetOff(2)@p1", "countdownTimerSetVisible(16,0)@p1" };
const std::vector<std::string> GRANT_P1 = { "bgunSetSightVisible(4,1)@p1", "bgunSetGunAmmoVisible(2,1)@p1",
	"hudmsgsSetOn(2)@p1", "countdownTimerSetVisible(16,1)@p1" };
// The fade starts from black at fraction 0 and is sent to 1 over 60; fading out starts at 1 and is
// sent to 0.
const std::vector<std::string> FADE_IN_P1 = { "playerSetFadeColour(0,0,0,0)@p1", "playerSetFadeFrac(60,1)@p1" };
// Both calls for player 0 come before those for player 1: the command finishes one player before
// it moves to the next.
const std::vector<std::string> FADE_OUT_ALL = { "playerSetFadeColour(0,0,0,1)@p0", "playerSetFadeFrac(60,0)@p0",
	"playerSetFadeColour(0,0,0,1)@p1", "playerSetFadeFrac(60,0)@p1" };
// 16384 and 32768 of 65536 against 6.282185, as floats.
const std::vector<std::string> ORBIT_3 = { "playerPrepareWarpType3(3.141093,1.570546,300,-5,20,3)" };

// Where the graph and the legacy path differ on purpose, a pair of rows holds both outcomes side
// by side. An empty note on an inactive row is part of the check, as the legacy path writes none.
std::vector<Row> stageRows()
{
	std::vector<Row> r;
	const Start autocut = with([](Start &s) { s.autocut = 1; });
	const Start debugOff = with([](Start &s) { s.cut.allowEnd = 0; });
	// Builds the check for a row: 1 when the automatic cutscene was marked as finished, 0 when it
	// was left alone.
	const auto finished = [](s32 v) { return [v](aigate::World &) { EXPECT_EQ(g_Vars.autocutfinished, v); }; };
	// end_level
	r.push_back({ "end level: the stage ends", "end_level", from(), { "func0000e990()" }, End::Consumed,
			actionNote("end_level", "autocut=0"), {}, false, finished(0) });
	r.push_back({ "end level: inactive", "end_level", from(), { "func0000e990()" }, End::Consumed, "", {}, true,
			finished(0) });
	// With an automatic cutscene playing, the command sets autocutfinished and the stage goes on,
	// so func0000e990() must not be called.
	r.push_back({ "end level: an automatic cutscene ends instead", "end_level", from(autocut), {}, End::Consumed,
			actionNote("end_level", "autocut=1"), {}, false, finished(1) });
	r.push_back({ "end level: automatic cutscene, inactive", "end_level", from(autocut), {}, End::Consumed, "", {},
			true, finished(1) });
	// The note is written although the stage is held. The empty call list is the only sign of the
	// switch, since autocutfinished stays 0 as it does when the stage ends.
	r.push_back({ "end level: the debug switch holds the stage (legacy ends it)", "end_level", from(debugOff), {},
			End::Consumed, actionNote("end_level", "autocut=0"), {}, false, finished(0) });
	// The same start on the legacy path does call func0000e990(), because that path does not ask
	// the switch.
	r.push_back({ "end level: debug switch, inactive", "end_level", from(debugOff), { "func0000e990()" },
			End::Consumed, "", {}, true, finished(0) });
	// end_cutscene, reorient_for_cutscene_stop
	r.push_back({ "end cutscene", "end_cutscene", from(), { "playerEndCutscene()@p0" }, End::Consumed,
			actionNote("end_cutscene", ""), {} });
	r.push_back({ "end cutscene: inactive", "end_cutscene", from(), { "playerEndCutscene()@p0" }, End::Consumed, "",
			{}, true });
	// The operand reaches the player layer unchanged as 10; the note calls the same number mode.
	r.push_back({ "reorient: the tween in 60ths", "reorient_10", from(), { "playerReorientForCutsceneStop(10)@p0" },
			End::Consumed, actionNote("reorient_for_cutscene_stop", "mode=10"), {} });
	r.push_back({ "reorient: inactive", "reorient_10", from(), { "playerReorientForCutsceneStop(10)@p0" },
			End::Consumed, "", {}, true });
	// set_camera_animation with a body: it starts and moves on
	r.push_back({ "camera: the cutscene starts", "camera_700", from(), { "playerStartCutscene(700)@p0" },
			End::Consumed,
			actionNote("set_camera_animation",
					"anim_id=mod:anim_700 anim_source=mods/gates/anims/anim_700.qvanim clip_bytes=4096 "
					"player_checked=1 chr_rows=6 source_chr=10 yielded=0"),
			{} });
	r.push_back({ "camera: inactive", "camera_700", from(), { "playerStartCutscene(700)@p0" }, End::Consumed, "", {},
			true });
	// The animation is looked up before anything starts, so no playerStartCutscene call may appear
	// here.
	r.push_back({ "camera: an unknown animation is refused (legacy starts it)", "camera_701", from(), {},
			End::Consumed, "", { "unresolved camera animation catalog id for runtime animation 701" } });
	r.push_back({ "camera: unknown animation, inactive", "camera_701", from(), { "playerStartCutscene(701)@p0" },
			End::Consumed, "", {}, true });
	// The current player is removed only after applyStart(), and the cutscene must not start
	// without one.
	r.push_back({ "camera: no current player is refused (legacy starts it)", "camera_700",
			from(Start(), [](aigate::World &) { g_Vars.currentplayer = nullptr; }), {}, End::Consumed, "",
			{ "missing current player state" } });
	// Does not use from(), because that would supply C10 as the running character. This setup
	// leaves the character pointer unset, which is the case to be refused.
	r.push_back({ "camera: a list without a running character is refused", "camera_700",
			[](aigate::World &w, chrdata **, chopperobj **) { applyStart(w, Start()); }, {}, End::Consumed, "",
			{ "missing runtime character" } });
	return r;
}

std::vector<Row> testRows()
{
	std::vector<Row> r;
	const Start inCutscene = with([](Start &s) { s.cut.current = 1; });
	// Both are needed: a skip request counts while some cutscene is in progress.
	const Start skipped = with([](Start &s) { s.cut.any = s.cut.skip = 1; });
	const Start runningOnly = with([](Start &s) { s.cut.any = 1; });
	// Leaves all cutscene answers at 0, so in these rows only the stage and the counter can make
	// the test branch.
	const auto training = [](s32 stage, s32 counter) {
		return with([=](Start &s) {
			s.stage = stage;
			s.trainingMenu = counter;
		});
	};
	// if_in_cutscene
	r.push_back({ "in cutscene", "in_cutscene", from(inCutscene), {}, End::Taken,
			conditionNote("if_in_cutscene", "label=7 branch=1"), {} });
	r.push_back({ "in cutscene: inactive", "in_cutscene", from(inCutscene), {}, End::Taken, "", {}, true });
	r.push_back({ "in cutscene: none", "in_cutscene", from(), {}, End::Consumed,
			conditionNote("if_in_cutscene", "label=7 branch=0"), {} });
	r.push_back({ "in cutscene: none, inactive", "in_cutscene", from(), {}, End::Consumed, "", {}, true });
	// if_cutscene_button_pressed
	r.push_back({ "button: a running cutscene skipped", "button", from(skipped), {}, End::Taken,
			conditionNote("if_cutscene_button_pressed", "label=7 branch=1"), {} });
	r.push_back({ "button: skipped, inactive", "button", from(skipped), {}, End::Taken, "", {}, true });
	// The cutscene runs but nobody asked to skip it, so the test must not branch. The "-" stands
	// where a row does not spell out the note.
	r.push_back({ "button: a cutscene not skipped", "button", from(runningOnly), {}, End::Consumed, "-", {} });
	// This is the second way to branch: 38 is the right stage, 3 is above 0, and no cutscene is
	// involved.
	r.push_back({ "button: stage 38 with a positive counter and no cutscene", "button", from(training(38, 3)), {},
			End::Taken, "-", {} });
	r.push_back({ "button: stage 38 counter, inactive", "button", from(training(38, 3)), {}, End::Taken, "", {},
			true });
	r.push_back({ "button: stage 38 with the counter at 0", "button", from(training(38, 0)), {}, End::Consumed, "-",
			{} });
	// Separates "above 0" from "not 0": a gate that only compared with 0 would branch on -1 and
	// fail here.
	r.push_back({ "button: stage 38 with a negative counter", "button", from(training(38, -1)), {}, End::Consumed,
			"-", {} });
	// The counter is the same 3 as in the row that branches; only the stage differs, 37 instead of
	// 38.
	r.push_back({ "button: another stage's counter", "button", from(training(37, 3)), {}, End::Consumed, "-", {} });
	// if_warp_latch_complete, begin_warp_latch
	const auto latchIs = [](u32 v) { return [v](aigate::World &) { EXPECT_EQ(var8007073c, v); }; };
	// The latch goes from 0 to 1. Nothing in this command takes it to 2, so the rows below set
	// that value themselves.
	r.push_back({ "latch: begin arms it", "latch_begin", from(), {}, End::Consumed, actionNote("begin_warp_latch", ""),
			{}, false, latchIs(1) });
	r.push_back({ "latch: begin, inactive", "latch_begin", from(), {}, End::Consumed, "", {}, true, latchIs(1) });
	r.push_back({ "latch: done at 2", "latch_done", from(with([](Start &s) { s.latch = 2; })), {}, End::Taken,
			conditionNote("if_warp_latch_complete", "label=7 branch=1"), {} });
	r.push_back({ "latch: done, inactive", "latch_done", from(with([](Start &s) { s.latch = 2; })), {}, End::Taken, "",
			{}, true });
	// 1 is not enough; a gate that took every nonzero latch for complete would branch here.
	r.push_back({ "latch: armed is not done", "latch_done", from(with([](Start &s) { s.latch = 1; })), {},
			End::Consumed, conditionNote("if_warp_latch_complete", "label=7 branch=0"), {} });
	return r;
}

// Covers three warps that check different sources: pads for the pad and the orbit, and objects
// together with the setup fields for the tag.
std::vector<Row> warpRows()
{
	std::vector<Row> r;
	// Tag 0's command points 4 back, at the hovercar; tag 1 is its own six words, too short to hold a position.
	const auto tagAtHovercar = [](aigate::World &w) { w.tagPtrs[0]->cmdoffset = -4; };
	// warp_mir_to_pad
	r.push_back({ "warp to pad", "warp_pad_5", from(), { "playerPrepareWarpType1(5)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action warp_mir_to_pad pad=5 found=1 pad_rows=12 source={ai} pads={pads} "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json+pads.json",
			{} });
	r.push_back({ "warp to pad: inactive", "warp_pad_5", from(), { "playerPrepareWarpType1(5)" }, End::Consumed, "", {},
			true });
	// The graph compares the pad with the 12 rows of its table and makes no call for number 12.
	r.push_back({ "warp to pad: a pad outside the table is refused (legacy warps)", "warp_pad_12", from(), {},
			End::Consumed, "", { "missing runtime pad id 12 (pad rows=12)" } });
	// The legacy path has no such check and passes 12 on to the player layer.
	r.push_back({ "warp to pad: outside, inactive", "warp_pad_12", from(), { "playerPrepareWarpType1(12)" },
			End::Consumed, "", {}, true });
	// Pad 5 is valid, so the refusal can only come from the missing source.
	r.push_back({ "warp to pad: no pads source is refused", "warp_pad_5",
			from(Start(), noSource(&scenario_source_graph_state::pads_path)), {}, End::Consumed, "",
			{ "missing pads.json source" } });
	// prepare_warp_orbit
	r.push_back({ "orbit: angles against 6.282185, heights signed", "orbit_3", from(), ORBIT_3, End::Consumed,
			"SCENARIO.GRAPH: AI action prepare_warp_orbit pad=3 found=1 pad_rows=12 range=300 source={ai} pads={pads} "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json+pads.json",
			{} });
	r.push_back({ "orbit: inactive", "orbit_3", from(), ORBIT_3, End::Consumed, "", {}, true });
	// The pad is checked before the warp is prepared, so the good range, heights and angles do not
	// matter.
	r.push_back({ "orbit: a pad outside the table is refused", "orbit_12", from(), {}, End::Consumed, "",
			{ "missing runtime pad id 12 (pad rows=12)" } });
	r.push_back({ "orbit: no pads source is refused", "orbit_3",
			from(Start(), noSource(&scenario_source_graph_state::pads_path)), {}, End::Consumed, "",
			{ "missing pads.json source" } });
	// warp_mir_to_tag
	r.push_back({ "warp to tag: the tagged command", "warp_tag_0", from(Start(), tagAtHovercar),
			{ "playerPrepareWarpType2(hovercar,1,258)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action warp_mir_to_tag tag=0 setup_tags=3 arg0=1 arg1=258 applied=1 source={ai} "
			"objects={objects} backend=graph.ai.action.player_cutscene+ai/ailists.json+objects.json",
			{} });
	r.push_back({ "warp to tag: inactive", "warp_tag_0", from(Start(), tagAtHovercar),
			{ "playerPrepareWarpType2(hovercar,1,258)" }, End::Consumed, "", {}, true });
	// This is not a refusal: the note is written with applied=0 and no reason is reported. The
	// legacy path passes over the tag in the same way.
	r.push_back({ "warp to tag: a command too short for a position warps nowhere", "warp_tag_1", from(), {},
			End::Consumed,
			"SCENARIO.GRAPH: AI action warp_mir_to_tag tag=1 setup_tags=3 arg0=1 arg1=258 applied=0 source={ai} "
			"objects={objects} backend=graph.ai.action.player_cutscene+ai/ailists.json+objects.json",
			{} });
	r.push_back({ "warp to tag: too short, inactive", "warp_tag_1", from(), {}, End::Consumed, "", {}, true });
	r.push_back({ "warp to tag: no objects source is refused", "warp_tag_0",
			from(Start(), [=](aigate::World &w) {
				// The tag is pointed at the hovercar first, so the warp would work if the source
				// were there.
				tagAtHovercar(w);
				noSource(&scenario_source_graph_state::objects_path)(w);
			}),
			{}, End::Consumed, "", { "missing objects.json source" } });
	// Objects alone are not enough. Here their source is present and only the setup fields are
	// missing, and the warp is still refused.
	r.push_back({ "warp to tag: no setup fields source is refused", "warp_tag_0",
			from(Start(), [=](aigate::World &w) {
				tagAtHovercar(w);
				noSource(&scenario_source_graph_state::setup_fields_path)(w);
			}),
			{}, End::Consumed, "", { "missing setup.fields.json source" } });
	return r;
}

// These commands act on a player found through a character number. The outcomes to keep apart are:
// a player was found, the character is no player, the character is not in the source, and the
// player's slot is empty.
std::vector<Row> controlRows()
{
	std::vector<Row> r;
	const Start blocked = with([](Start &s) { s.fadeState = 2; });
	// revoke_control and grant_control
	r.push_back({ "revoke: as player 1", "revoke_1", from(), REVOKE_ALL_P1, End::Consumed,
			actionNote("revoke_control", "chr=1 chr_rows=0 target_chr=1 player_checked=1 flags=0x00 applied=1"), {},
			false, controlIs(1, 0) });
	r.push_back({ "revoke: inactive", "revoke_1", from(), REVOKE_ALL_P1, End::Consumed, "", {}, true,
			controlIs(1, 0) });
	// The flags spare only the messages and the countdown. The sight and the ammo are still hidden
	// and player 1 still loses control.
	r.push_back({ "revoke: flags 0x06 keep the messages and the countdown", "revoke_keep_1", from(),
			{ "bgunSetSightVisible(4,0)@p1", "bgunSetGunAmmoVisible(2,0)@p1" }, End::Consumed, "-", {}, false,
			controlIs(1, 0) });
	r.push_back({ "revoke: flags 0x06, inactive", "revoke_keep_1", from(),
			{ "bgunSetSightVisible(4,0)@p1", "bgunSetGunAmmoVisible(2,0)@p1" }, End::Consumed, "", {}, true,
			controlIs(1, 0) });
	// Counts as handled and not as an error: the note says player_checked=0 and applied=0, and no
	// reason is reported.
	r.push_back({ "revoke: a character that is no player changes no player", "revoke_10", from(), {}, End::Consumed,
			actionNote("revoke_control", "chr=10 chr_rows=6 target_chr=10 player_checked=0 flags=0x00 applied=0"), {},
			false, controlIs(1, 1) });
	// Unlike the row before, a character that the source does not know gives a reason and no note.
	r.push_back({ "revoke: a legacy reference is refused", "revoke_100", from(), {}, End::Consumed, "",
			{ LEGACY_REF }, false, controlIs(1, 1) });
	// The one case with both a reason and a note: the character was accepted, but its player slot
	// was not found.
	r.push_back({ "revoke: a player slot that is gone is refused", "revoke_1", from(Start(), playerOneGone), {},
			End::Consumed,
			actionNote("revoke_control", "chr=1 chr_rows=0 target_chr=1 player_checked=0 flags=0x00 applied=0"),
			{ NO_SLOT }, false, controlIs(1, 1) });
	// Control is taken from player 1 after applyStart() has given it to everyone, so the final 1
	// proves that the command restored it.
	r.push_back({ "grant: as player 1", "grant_1", from(Start(), [](aigate::World &) { g_PlayersWithControl[1] = 0; }),
			GRANT_P1, End::Consumed,
			actionNote("grant_control", "chr=1 chr_rows=0 target_chr=1 player_checked=1 applied=1"), {}, false,
			controlIs(1, 1) });
	r.push_back({ "grant: inactive", "grant_1", from(Start(), [](aigate::World &) { g_PlayersWithControl[1] = 0; }),
			GRANT_P1, End::Consumed, "", {}, true, controlIs(1, 1) });
	r.push_back({ "grant: no player", "grant_10", from(), {}, End::Consumed,
			actionNote("grant_control", "chr=10 chr_rows=6 target_chr=10 player_checked=0 applied=0"), {} });
	r.push_back({ "grant: a legacy reference is refused", "grant_100", from(), {}, End::Consumed, "", { LEGACY_REF } });
	// player_fade_in and players_fade_out
	r.push_back({ "fade in: as player 1", "fade_in_1", from(), FADE_IN_P1, End::Consumed,
			actionNote("player_fade_in", "chr=1 chr_rows=0 target_chr=1 player_checked=1 applied=1"), {}, false,
			mainPlayerCurrent() });
	r.push_back({ "fade in: inactive", "fade_in_1", from(), FADE_IN_P1, End::Consumed, "", {}, true,
			mainPlayerCurrent() });
	// The player was found, hence player_checked=1, but nothing was applied because the fade state
	// forbids it. Finding the player and fading are noted separately.
	r.push_back({ "fade in: fade state 2 fades nobody", "fade_in_1", from(blocked), {}, End::Consumed,
			actionNote("player_fade_in", "chr=1 chr_rows=0 target_chr=1 player_checked=1 applied=0"), {} });
	r.push_back({ "fade in: fade state 2, inactive", "fade_in_1", from(blocked), {}, End::Consumed, "", {}, true });
	r.push_back({ "fade in: no player", "fade_in_10", from(), {}, End::Consumed,
			actionNote("player_fade_in", "chr=10 chr_rows=6 target_chr=10 player_checked=0 applied=0"), {} });
	r.push_back({ "fade in: a legacy reference is refused", "fade_in_100", from(), {}, End::Consumed, "",
			{ LEGACY_REF } });
	r.push_back({ "fade out: every player in turn", "fade_out", from(), FADE_OUT_ALL, End::Consumed,
			actionNote("players_fade_out", "checked_players=2 applied=2"), {}, false, mainPlayerCurrent() });
	r.push_back({ "fade out: inactive", "fade_out", from(), FADE_OUT_ALL, End::Consumed, "", {}, true,
			mainPlayerCurrent() });
	// Both players are still visited, so checked_players is 2 while applied is 0.
	r.push_back({ "fade out: fade state 2 fades nobody and is consumed", "fade_out", from(blocked), {}, End::Consumed,
			actionNote("players_fade_out", "checked_players=2 applied=0"), {}, false, mainPlayerCurrent() });
	r.push_back({ "fade out: fade state 2, inactive", "fade_out", from(blocked), {}, End::Consumed, "", {}, true,
			mainPlayerCurrent() });
	// Player 1 is current: the walk stops at the empty slot 0 and player 1 is made current again.
	r.push_back({ "fade out: a slot that holds no player stops the walk", "fade_out",
			from(Start(),
					[](aigate::World &) {
						g_Vars.players[0] = nullptr;
						// Makes player 1 current instead of the usual 0. A gate that put back
						// player 0 by habit, and not the player it found, would fail the check
						// below.
						setCurrentPlayerNum(1);
					}),
			{}, End::Consumed, "", { "missing runtime player state" }, false,
			[](aigate::World &w) {
				EXPECT_EQ(g_Vars.currentplayernum, 1);
				EXPECT_EQ(g_Vars.currentplayer, w.players[1]);
			} });
	// if_colour_fade_complete
	const auto fadeTime = [](f32 t) { return with([=](Start &s) { s.fadeTime[1] = t; }); };
	// Only player 1 gets the time of -1 here; player 0 is left at 0.
	r.push_back({ "fade complete: below 0.0", "fade_done_1", from(fadeTime(-1.0f)), {}, End::Taken,
			conditionNote("if_colour_fade_complete", "chr=1 chr_rows=0 target_chr=1 player_checked=1 label=7 branch=1"),
			{}, false, mainPlayerCurrent() });
	r.push_back({ "fade complete: below 0.0, inactive", "fade_done_1", from(fadeTime(-1.0f)), {}, End::Taken, "", {},
			true });
	// The comparison is strict: a time of exactly 0.0 does not count as complete.
	r.push_back({ "fade complete: exactly 0.0 does not branch", "fade_done_1", from(fadeTime(0.0f)), {},
			End::Consumed,
			conditionNote("if_colour_fade_complete", "chr=1 chr_rows=0 target_chr=1 player_checked=1 label=7 branch=0"),
			{}, false, mainPlayerCurrent() });
	r.push_back({ "fade complete: 0.0, inactive", "fade_done_1", from(fadeTime(0.0f)), {}, End::Consumed, "", {},
			true });
	// Asks about player 0, whose time is 0, while that of player 1 is -1. A gate that read the
	// wrong player would branch.
	r.push_back({ "fade complete: the other player's fade does not count", "fade_done_0", from(fadeTime(-1.0f)), {},
			End::Consumed, "-", {} });
	// The branch is refused although player 1's fade is complete, since character 10 leads to no
	// player.
	r.push_back({ "fade complete: no player takes the false branch", "fade_done_10", from(fadeTime(-1.0f)), {},
			End::Consumed,
			conditionNote("if_colour_fade_complete", "chr=10 chr_rows=6 target_chr=10 player_checked=0 label=7 branch=0"),
			{} });
	r.push_back({ "fade complete: a legacy reference takes the false branch", "fade_done_100", from(fadeTime(-1.0f)),
			{}, End::Consumed, "", { LEGACY_REF } });
	return r;
}

} // namespace

class ScenarioAiCutsceneGates : public airows::RowTest {
protected:
	// Describes as text what these gates change outside the recorded calls, for the comparison
	// with the legacy path.
	std::vector<std::string> playerState()
	{
		std::vector<std::string> out;
		out.push_back("control " + std::to_string(g_PlayersWithControl[0]) + std::to_string(g_PlayersWithControl[1])
				+ " latch=" + std::to_string(var8007073c) + " autocutfinished=" + std::to_string(g_Vars.autocutfinished)
				+ " current=" + std::to_string(g_Vars.currentplayernum));
		// The sleep and the offset of every character are included because the camera command
		// stores both in its owner when it yields.
		for (const chrdata &c : world.slots) {
			out.push_back("chr" + std::to_string(c.chrnum) + " sleep=" + std::to_string(c.sleep)
					+ " offset=" + std::to_string(c.aioffset));
		}
		return out;
	}

};

TEST_F(ScenarioAiCutsceneGates, StageAndCutsceneRows)
{
	runRows(stageRows());
}

TEST_F(ScenarioAiCutsceneGates, CutsceneAndLatchTestRows)
{
	runRows(testRows());
}

TEST_F(ScenarioAiCutsceneGates, WarpRows)
{
	runRows(warpRows());
}

TEST_F(ScenarioAiCutsceneGates, ControlAndFadeRows)
{
	runRows(controlRows());
}

// Without a body the camera yields at itself every time, its owner's offset stored there so the next run starts at
// the command; once the body exists it moves on. The legacy path does the same.
TEST_F(ScenarioAiCutsceneGates, TheCameraAnimationYieldsUntilThePlayerHasABody)
{
	// Runs the whole sequence on the graph and then on the legacy path, each in a fresh world,
	// with the same expectations for both.
	for (bool active : { true, false }) {
		SCOPED_TRACE(active ? "active" : "inactive");
		freshWorld(active);
		applyStart(world, with([](Start &s) { s.body = 0; }));
		chrdata *chr = world.chr(C10);
		LogMark mark;
		for (int run = 0; run < 3; run++) {
			// 99 and 0 are values the command does not leave behind. The 0 and -1 found afterwards
			// were therefore written by this run and are not left over from the last.
			chr->aioffset = 99;
			chr->sleep = 0;
			runHandler("camera_700", chr, nullptr);
			// Offset 0 is the start of the command itself, so the list has not moved on.
			EXPECT_EQ(g_Vars.aioffset, 0u) << "run " << run;
			EXPECT_EQ(chr->aioffset, 0) << "the owner starts at the command next time";
			EXPECT_EQ(chr->ailist, g_Vars.ailist);
			EXPECT_EQ(chr->sleep, -1);
		}
		// Only the body changes between the third and the fourth run, so it alone decides that the
		// list goes on.
		world.players[0]->haschrbody = 1;
		runHandler("camera_700", chr, nullptr);
		// The command is four bytes long, two for its number and two for the animation, so 4 is
		// the offset just after it.
		EXPECT_EQ(g_Vars.aioffset, 4u);
		// Three runs that yield and one that moves on make four calls: the cutscene is started
		// again on every run, not only on the last.
		EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>(4, "playerStartCutscene(700)@p0"));
		if (active) {
			// Both notes share one flag: the first run's is the only one.
			EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI action set_camera_animation "), 1u);
			// The surviving note says yielded=1, so it comes from the first run; the later success
			// with yielded=0 adds none.
			EXPECT_EQ(mark.count(" yielded=1 "), 1u);
			// Waiting for a body is normal behaviour and must not be reported as a reason.
			EXPECT_TRUE(reasons(mark).empty());
		}
	}
}

TEST_F(ScenarioAiCutsceneGates, TheNoteIsWrittenOncePerActivation)
{
	// Applied by hand once, because the runs below bring no setup of their own and would otherwise
	// see values from an earlier test.
	applyStart(world, Start());
	// Every entry names a list, the characters C10 and C10 + 1, and the beginning of the note. The
	// space at its end closes the name, so the fields after it do not matter.
	expectNoteOncePerActivation(
			{ { "reorient_10", C10, C10 + 1, "SCENARIO.GRAPH: AI action reorient_for_cutscene_stop " },
					{ "end_cutscene", C10, C10 + 1, "SCENARIO.GRAPH: AI action end_cutscene " },
					{ "end_level", C10, C10 + 1, "SCENARIO.GRAPH: AI action end_level " },
					{ "warp_pad_5", C10, C10 + 1, "SCENARIO.GRAPH: AI action warp_mir_to_pad " },
					{ "camera_700", C10, C10 + 1, "SCENARIO.GRAPH: AI action set_camera_animation " },
					{ "in_cutscene", C10, C10 + 1, "SCENARIO.GRAPH: AI condition if_in_cutscene " },
					{ "button", C10, C10 + 1, "SCENARIO.GRAPH: AI condition if_cutscene_button_pressed " },
					{ "warp_tag_1", C10, C10 + 1, "SCENARIO.GRAPH: AI action warp_mir_to_tag " },
					{ "revoke_1", C10, C10 + 1, "SCENARIO.GRAPH: AI action revoke_control " },
					{ "grant_1", C10, C10 + 1, "SCENARIO.GRAPH: AI action grant_control " },
					{ "fade_in_1", C10, C10 + 1, "SCENARIO.GRAPH: AI action player_fade_in " },
					{ "fade_out", C10, C10 + 1, "SCENARIO.GRAPH: AI action players_fade_out " },
					{ "fade_done_1", C10, C10 + 1, "SCENARIO.GRAPH: AI condition if_colour_fade_complete " },
					{ "orbit_3", C10, C10 + 1, "SCENARIO.GRAPH: AI action prepare_warp_orbit " },
					{ "latch_begin", C10, C10 + 1, "SCENARIO.GRAPH: AI action begin_warp_latch " },
					{ "latch_done", C10, C10 + 1, "SCENARIO.GRAPH: AI condition if_warp_latch_complete " } },
			[this] {
				// Each gate has a flag of its own, so none of these may stand in for another. A
				// flag shared by two gates would silence the second one's note.
				EXPECT_EQ(S().ai_action_end_level_logged, 1);
				EXPECT_EQ(S().ai_action_end_cutscene_logged, 1);
				EXPECT_EQ(S().ai_action_warp_mir_to_pad_logged, 1);
				EXPECT_EQ(S().ai_action_set_camera_animation_logged, 1);
				EXPECT_EQ(S().ai_condition_if_in_cutscene_logged, 1);
				EXPECT_EQ(S().ai_condition_if_cutscene_button_pressed_logged, 1);
				EXPECT_EQ(S().ai_action_reorient_for_cutscene_stop_logged, 1);
				EXPECT_EQ(S().ai_action_warp_mir_to_tag_logged, 1);
				EXPECT_EQ(S().ai_action_revoke_control_logged, 1);
				EXPECT_EQ(S().ai_action_grant_control_logged, 1);
				EXPECT_EQ(S().ai_action_player_fade_in_logged, 1);
				EXPECT_EQ(S().ai_action_players_fade_out_logged, 1);
				EXPECT_EQ(S().ai_condition_if_colour_fade_complete_logged, 1);
				EXPECT_EQ(S().ai_action_prepare_warp_orbit_logged, 1);
				EXPECT_EQ(S().ai_action_begin_warp_latch_logged, 1);
				EXPECT_EQ(S().ai_condition_if_warp_latch_complete_logged, 1);
			});
}

TEST_F(ScenarioAiCutsceneGates, ANodeCountOtherThanOneIsReportedAndTheGateGoesOn)
{
	using G = scenario_source_graph_state;
	// The commands with a target are aimed at character 10, which is no player, and the tagged
	// warp uses tag 1, which warps nowhere. Even when the gate goes on, no player is changed.
	const std::vector<NodeCountCase> cases = {
		{ "end_level", &G::level_ai_end_level_node_count, "missing scenario.ai.action.end_level node" },
		{ "end_cutscene", &G::level_ai_end_cutscene_node_count, "missing scenario.ai.action.end_cutscene node" },
		{ "warp_pad_5", &G::level_ai_warp_mir_to_pad_node_count, "missing scenario.ai.action.warp_mir_to_pad node" },
		{ "camera_700", &G::level_ai_set_camera_animation_node_count,
				"missing scenario.ai.action.set_camera_animation node" },
		{ "in_cutscene", &G::level_ai_if_in_cutscene_node_count, "missing scenario.ai.condition.if_in_cutscene node" },
		{ "button", &G::level_ai_if_cutscene_button_pressed_node_count,
				"missing scenario.ai.condition.if_cutscene_button_pressed node" },
		{ "reorient_10", &G::level_ai_reorient_for_cutscene_stop_node_count,
				"missing scenario.ai.action.reorient_for_cutscene_stop node" },
		{ "warp_tag_1", &G::level_ai_warp_mir_to_tag_node_count, "missing scenario.ai.action.warp_mir_to_tag node" },
		{ "revoke_10", &G::level_ai_revoke_control_node_count, "missing scenario.ai.action.revoke_control node" },
		{ "grant_10", &G::level_ai_grant_control_node_count, "missing scenario.ai.action.grant_control node" },
		{ "fade_in_10", &G::level_ai_player_fade_in_node_count, "missing scenario.ai.action.player_fade_in node" },
		{ "fade_out", &G::level_ai_players_fade_out_node_count, "missing scenario.ai.action.players_fade_out node" },
		{ "fade_done_10", &G::level_ai_if_colour_fade_complete_node_count,
				"missing scenario.ai.condition.if_colour_fade_complete node" },
		{ "orbit_3", &G::level_ai_prepare_warp_orbit_node_count, "missing scenario.ai.action.prepare_warp_orbit node" },
		{ "latch_begin", &G::level_ai_begin_warp_latch_node_count, "missing scenario.ai.action.begin_warp_latch node" },
		{ "latch_done", &G::level_ai_if_warp_latch_complete_node_count,
				"missing scenario.ai.condition.if_warp_latch_complete node" },
	};
	// The gate goes on: the tests take their false branch, the commands aimed at a character that is no player change
	// no player, and the main player is current again.
	const Watch goesOn = [this] {
		// Takes no snapshot, since the values expected afterwards are fixed by applyStart():
		// player 0 is current and both players are in control.
		return [this] {
			EXPECT_EQ(g_Vars.currentplayernum, 0);
			// Each flag starts at 1, so the sum is 2 as long as no player has lost control.
			EXPECT_EQ(g_PlayersWithControl[0] + g_PlayersWithControl[1], 2);
		};
	};
	// 0 stands for a missing node and 2 for a duplicate; both are reported with the same text.
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, from(), goesOn);
	}
}

TEST_F(ScenarioAiCutsceneGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	// Three starts that lead the gates down different branches: everything at rest, everything
	// complete, and everything held back.
	const std::vector<Start> starts = {
		Start(),
		with([](Start &s) {
			// Here the tests branch: a cutscene runs and is skipped, the latch is at 2 and both
			// fades are below 0. The automatic cutscene sends end_level down its other path.
			s.cut.current = s.cut.any = s.cut.skip = 1;
			s.autocut = 1;
			s.latch = 2;
			s.fadeTime[0] = s.fadeTime[1] = -1.0f;
		}),
		with([](Start &s) {
			s.fadeState = 2;
			s.stage = 38;
			s.trainingMenu = 5;
			s.latch = 1;
			// Without a body camera_700 yields, so the sleep and the offset stored in its owner
			// are compared as well.
			s.body = 0;
		}),
	};
	// camera_701, warp_pad_12 and orbit_12 are left out because the graph refuses them; the first
	// two have rows that show the legacy path carrying them out.
	std::vector<std::string> lists = { "end_level", "end_cutscene", "warp_pad_5", "camera_700", "in_cutscene", "button",
		"reorient_10", "warp_tag_0", "warp_tag_1", "warp_tag_2", "fade_out", "orbit_3", "latch_begin", "latch_done" };
	for (const char *kind : { "revoke_", "revoke_keep_", "grant_", "fade_in_", "fade_done_" }) {
		// LEGACY_CHR is missing for the same reason: the graph refuses a character without a
		// source row. The five kinds with three targets add 15 lists to the 14 above, 29 in all.
		for (s32 id : { PLAYER_CHR, P1, C10 }) {
			lists.push_back(kind + std::to_string(id));
		}
	}
	for (const std::string &list : lists) {
		for (const Start &st : starts) {
			// The offset is set for every list to keep the loop simple, but it matters only to
			// warp_tag_0, which needs it to reach the hovercar.
			expectSameAsLegacyBy(list, from(st, [](aigate::World &w) { w.tagPtrs[0]->cmdoffset = -4; }),
					{ [this] { return playerState(); } });
		}
	}
}
