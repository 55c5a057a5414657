// The 28 gates of pads, paths, cover and squads through the character library's handlers, as a table: per gate the
// inactive graph (the legacy path), a success with its note, the refusals and the differences from the legacy path;
// then the squad of 60, the note once per activation, release_cover's own offset and the "same as the legacy path"
// differential.
#include "scenario_ai_rows_test_util.h"

#include "game/chrmgr.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// The expected strings below spell this character as chr10 and its neighbour as chr11, so moving
// the first source id means rewriting the expected calls and notes as well.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;

// The one static object of this type registers the lists while the program starts, before any test
// body runs. The rows refer to the lists by name, so a name changed here must change in the rows
// too.
struct Lists {
	// Each list is a name, a command number and the command's operand bytes. Pad ids and distances
	// span several bytes, high byte first: { 0, 3 } is pad 3.
	Lists()
	{
		using aitest::addList;
		addList("jog_to_pad", { 0x001d, { 0, 3 } });
		addList("walk_to_pad", { 0x001f, { 0, 3 } });
		addList("run_to_pad", { 0x0020, { 0, 3 } });
		// Pad 40 lies past the 12 pad rows that the expected notes report, so the *_far lists
		// exercise the refusals.
		addList("jog_to_pad_far", { 0x001d, { 0, 40 } });
		// 0x23 and 0x28 join to 0x2328, which is 9000.
		addList("jog_to_pad_9000", { 0x001d, { 0x23, 0x28 } });
		// Codes 0 and 1 have a meaning of their own (walk and jog); 5 represents the remaining
		// codes, which all end up as a run.
		for (int code : { 0, 1, 5 }) {
			addList("go_to_pad_preset_" + std::to_string(code), { 0x001e, { code } });
		}
		addList("set_path_1", { 0x0021, { 1 } });
		addList("set_path_9", { 0x0021, { 9 } });
		addList("start_patrol", { 0x0022, json::array() });
		addList("set_pad_preset", { 0x00b2, { 0, 5 } });
		addList("set_pad_preset_far", { 0x00b2, { 0, 40 } });
		addList("chr_set_pad_preset", { 0x00b3, { C11, 0, 4 } });
		addList("chr_set_pad_preset_legacy", { 0x00b3, { LEGACY_CHR, 0, 4 } });
		addList("chr_copy_pad_preset", { 0x00b4, { C10, C11 } });
		// The first two bytes are the criteria, 0x090a, which the recorded calls print in decimal
		// as 2314. The final 7 is the label to branch to.
		addList("find_cover", { 0x0121, { 0x09, 0x0a, 7 } });
		// Four bytes hold the distance: 0, 0, 0x03, 0xe8 is 0x3e8, or 1000. The criteria stand
		// before them and the label after.
		addList("find_cover_within_dist", { 0x0122, { 0x09, 0x0a, 0, 0, 0x03, 0xe8, 7 } });
		addList("find_cover_outside_dist", { 0x0123, { 0x09, 0x0a, 0, 0, 0x03, 0xe8, 7 } });
		// 0x80, 0, 0, 0 is the smallest signed 32-bit value, the one distance whose sign cannot
		// simply be flipped.
		addList("find_cover_outside_dist_min", { 0x0123, { 0x09, 0x0a, 0x80, 0, 0, 0, 7 } });
		addList("go_to_cover", { 0x0124, { 2 } });
		addList("check_cover_out_of_sight", { 0x0125, { 7 } });
		addList("face_cover", { 0x013c, { 7 } });
		addList("danger_cover", { 0x013e, json::array() });
		addList("release_cover", { 0x012f, json::array() });
		for (int op : { 0, 1, 2 }) {
			// The operands are speed, then operation. Operation 0 gets speed 0x10 so that its row
			// reaches the short distance, while the other two use 2, which lacks that bit.
			addList("retreat_" + std::to_string(op), { 0x0136, { op == 0 ? 0x10 : 2, op } });
		}
		addList("set_chr_preset", { 0x00b0, { C11 } });
		// The second operand is a selector and not a plain id, so its result depends on which
		// character it is resolved against. The two set_chr_target rows rest on that.
		addList("set_chr_target", { 0x00b1, { C11, CHRREF_SELF } });
		// The second operand is a keep flag: 0 clears the character's orders, 1 leaves them alone.
		// The note prints the opposite sense, clear_orders=1 for a 0 here.
		addList("set_action", { 0x0132, { 6, 0 } });
		addList("set_action_keep", { 0x0132, { 6, 1 } });
		addList("set_team_orders", { 0x0133, { 0, 7 } });
		// The operands are the distance units, the require_far flag and the label.
		addList("unalerted_teammate", { 0x013a, { 10, 0, 7 } });
		addList("unalerted_teammate_far", { 0x013a, { 10, 1, 7 } });
		// The first four bytes are the angle, 90, followed by speed 2 and alternate 1. The
		// recorded call prints them in another order: angle, alternate, speed.
		addList("orbit_target", { 0x0139, { 0, 0, 0, 90, 2, 1 } });
		addList("set_squadron", { 0x013b, { 4 } });
		addList("rebuild_teams", { 0x0145, json::array() });
		addList("rebuild_squadrons", { 0x0146, json::array() });
		addList("chr_set_listening", { 0x0148, { C11, 5 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// Builds the full note of a successful go-to-pad command. The row counts are fixed at 6 characters
// and 12 pads, so it fits rows that run in the default world.
std::string goNote(const char *kind, s32 pad)
{
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " chr_rows=6 source_chr=10 pad=" + std::to_string(pad)
			+ " found=1 pad_rows=12 source={pads} backend=graph.ai.action." + kind + "+pads.json";
}

// Builds the note shared by the three cover searches. refdist is the signed distance handed to the
// search, after any negation, and assigned is the search's result, with -1 for none.
std::string coverSearchNote(const char *kind, s32 refdist, s32 assigned)
{
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " chr_rows=6 source_chr=10 criteria=0x090a refdist="
			+ std::to_string(refdist) + " assigned=" + std::to_string(assigned)
			+ " cover_rows=3 source={covers} backend=graph.ai.action." + kind + "+navigation/covers.json";
}

// Returns a check to run after the row. It captures both numbers by value because the returned
// function outlives this call.
std::function<void(aigate::World &)> padPreset(s32 chrnum, s32 pad)
{
	return [chrnum, pad](aigate::World &w) { EXPECT_EQ(w.chr(chrnum)->padpreset1, pad) << "chr" << chrnum; };
}

// Rows that end in true run with the graph inactive and so pin the legacy behaviour. Next to their
// active twins they show whether the two paths agree or where they part.
std::vector<Row> padRows()
{
	std::vector<Row> r;
	// the go-to-pad commands
	r.push_back({ "jog_to_pad: inactive, legacy path", "jog_to_pad", runs(C10), { "chrGoToPad(chr10,3,1)" }, End::Consumed,
			"", {}, true });
	// Same call as the inactive row, plus the note. The last argument of chrGoToPad is the speed:
	// 0 for walk, 1 for jog, 2 for run.
	r.push_back({ "jog_to_pad: source character", "jog_to_pad", runs(C10), { "chrGoToPad(chr10,3,1)" }, End::Consumed,
			goNote("jog_to_pad", 3), {} });
	r.push_back({ "walk_to_pad", "walk_to_pad", runs(C10), { "chrGoToPad(chr10,3,0)" }, End::Consumed,
			goNote("walk_to_pad", 3), {} });
	r.push_back({ "run_to_pad", "run_to_pad", runs(C10), { "chrGoToPad(chr10,3,2)" }, End::Consumed,
			goNote("run_to_pad", 3), {} });
	r.push_back({ "jog_to_pad: a pad beyond the table moves nobody", "jog_to_pad_far", runs(C10), {}, End::Consumed, "",
			{ "missing runtime pad id 40 (pad rows=12)" } });
	// With 12 pad rows the id 9000 gets the same refusal as 40: no move is made, yet the command
	// is still consumed so that the list goes on.
	r.push_back({ "jog_to_pad: the selector 9000 fails the pad check of a small stage", "jog_to_pad_9000", runs(C10), {},
			End::Consumed, "", { "missing runtime pad id 9000 (pad rows=12)" } });
	r.push_back({ "jog_to_pad: no character runs", "jog_to_pad", nobody(), {}, End::Consumed, "", { "missing chr" } });
	// Unlike a missing pad, this finding does not stop the command: the error is reported and the
	// move is still made.
	r.push_back({ "jog_to_pad: a legacy character is reported and still goes", "jog_to_pad", runs(LEGACY_CHR),
			{ "chrGoToPad(chr100,3,1)" }, End::Consumed, "-", { "runtime character pointer is not source-derived" } });
	// Puts the preset on the running character before the list runs, since go_to_pad_preset takes
	// its pad from there and its one operand is the speed code.
	auto preset = [](s32 pad) { return runsWith(C10, [pad](aigate::World &, chrdata *c) { c->padpreset1 = (s16)pad; }); };
	r.push_back({ "go_to_pad_preset: walk", "go_to_pad_preset_0", preset(5), { "chrGoToPad(chr10,5,0)" }, End::Consumed,
			goNote("go_to_pad_preset", 5), {} });
	r.push_back({ "go_to_pad_preset: jog", "go_to_pad_preset_1", preset(5), { "chrGoToPad(chr10,5,1)" }, End::Consumed,
			"-", {} });
	// Code 5 is not passed through: the call receives speed 2. The inactive row below expects the
	// same mapping.
	r.push_back({ "go_to_pad_preset: any other code runs", "go_to_pad_preset_5", preset(5), { "chrGoToPad(chr10,5,2)" },
			End::Consumed, "-", {} });
	r.push_back({ "go_to_pad_preset: inactive", "go_to_pad_preset_5", preset(5), { "chrGoToPad(chr10,5,2)" },
			End::Consumed, "", {}, true });
	// A preset of -1 is refused as an invalid id, a message distinct from the one for an id past
	// the end of the table.
	r.push_back({ "go_to_pad_preset: no preset fails the pad check", "go_to_pad_preset_0", preset(-1), {},
			End::Consumed, "", { "invalid pad id -1" } });
	// paths and patrols
	auto onPath = [](s32 path) { return runsWith(C10, [path](aigate::World &, chrdata *c) { c->path = (s8)path; }); };
	r.push_back({ "set_path: a source path", "set_path_1", runs(C10), { "chrSetPath(chr10,1)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action set_path chr_rows=6 source_chr=10 path=1 found=1 path_rows=2 source={paths} "
			"path_pads=2 pad_rows=12 backend=graph.ai.action.set_path+navigation/paths.json+pads.json",
			{} });
	// The character starts on path 0, so the check can tell a skipped command from one that stored
	// 9. Neither a note nor an error is expected.
	r.push_back({ "set_path: an id no path has is skipped silently", "set_path_9", onPath(0), {}, End::Consumed, "", {},
			false, [](aigate::World &w) { EXPECT_EQ(w.chr(C10)->path, 0); } });
	r.push_back({ "set_path: the legacy path sets any id", "set_path_9", runs(C10), { "chrSetPath(chr10,9)" },
			End::Consumed, "", {}, true });
	// The second pad of path 1 is moved past the table. The refusal comes before chrSetPath, so
	// one bad pad keeps the whole path from being set.
	r.push_back({ "set_path: a path with a pad beyond the table is refused", "set_path_1",
			runsWith(C10, [](aigate::World &w, chrdata *) { w.pathPads[1][1] = 40; }), {}, End::Consumed, "",
			{ "missing runtime pad id 40 (pad rows=12)" } });
	// An empty path is milder than one with a bad pad: the error is reported, but chrSetPath is
	// still called.
	r.push_back({ "set_path: a path without pads is reported and the gate goes on", "set_path_1",
			runsWith(C10, [](aigate::World &w, chrdata *) { w.paths[1].len = 0; }), { "chrSetPath(chr10,1)" },
			End::Consumed, "-", { "navigation path id 1 has no source pad sequence" } });
	r.push_back({ "start_patrol: on a source path", "start_patrol", onPath(1), { "chrTryStartPatrol(chr10)" },
			End::Consumed,
			"SCENARIO.GRAPH: AI action start_patrol chr_rows=6 source_chr=10 path=1 found=1 path_rows=2 source={paths} "
			"path_pads=2 pad_rows=12 backend=graph.ai.action.start_patrol+navigation/paths.json+pads.json",
			{} });
	// Path -1 means that the character has none, which is an ordinary state and gives no error. An
	// id such as 5, which no path carries, is reported three rows further down.
	r.push_back({ "start_patrol: without a path nothing happens silently", "start_patrol", onPath(-1), {},
			End::Consumed, "", {} });
	r.push_back({ "start_patrol: the legacy path tries without a path", "start_patrol", onPath(-1),
			{ "chrTryStartPatrol(chr10)" }, End::Consumed, "", {}, true });
	// set_path skips an unknown id without a word, while start_patrol reports one, because here
	// the id is already stored on the character.
	r.push_back({ "start_patrol: an id no path has is reported", "start_patrol", onPath(5), {}, End::Consumed, "",
			{ "missing navigation path id 5" } });
	// pad presets
	r.push_back({ "set_pad_preset: a source pad", "set_pad_preset", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_pad_preset chr_rows=6 source_chr=10 pad=5 found=1 pad_rows=12 source={pads} "
			"backend=graph.ai.action.set_pad_preset+pads.json",
			{}, false, padPreset(C10, 5) });
	r.push_back({ "set_pad_preset: inactive", "set_pad_preset", runs(C10), {}, End::Consumed, "", {}, true,
			padPreset(C10, 5) });
	// The preset is -1 before the command, so finding -1 afterwards shows that the refused pad was
	// not stored.
	r.push_back({ "set_pad_preset: a pad beyond the table", "set_pad_preset_far", runs(C10), {}, End::Consumed, "",
			{ "missing runtime pad id 40 (pad rows=12)" }, false, padPreset(C10, -1) });
	// Character 10 runs the list but 11 is changed, so the note carries the operand as chr and the
	// resolved character as target_chr, with no source_chr.
	r.push_back({ "chr_set_pad_preset: a source character", "chr_set_pad_preset", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action chr_set_pad_preset chr=11 chr_rows=6 target_chr=11 pad=4 found=1 pad_rows=12 "
			"source={pads} backend=graph.ai.action.chr_set_pad_preset+pads.json",
			{}, false, padPreset(C11, 4) });
	// A legacy target stops the write, in contrast to a legacy runner of jog_to_pad, which is
	// reported and still goes.
	r.push_back({ "chr_set_pad_preset: a legacy character is refused", "chr_set_pad_preset_legacy", runs(C10), {},
			End::Consumed, "", { "runtime character id 100 does not point at a source character row" }, false,
			padPreset(LEGACY_CHR, -1) });
	r.push_back({ "chr_set_pad_preset: inactive sets the legacy character", "chr_set_pad_preset_legacy", runs(C10), {},
			End::Consumed, "", {}, true, padPreset(LEGACY_CHR, 4) });
	auto srcPreset = [](s32 pad) { return runsWith(C10, [pad](aigate::World &, chrdata *c) { c->padpreset1 = (s16)pad; }); };
	r.push_back({ "chr_copy_pad_preset: a source pad", "chr_copy_pad_preset", srcPreset(6), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action chr_copy_pad_preset src_chr=10 dst_chr=11 chr_rows=6 source_chr=10 target_chr=11 "
			"pad=6 found=1 pad_rows=12 source={ai} pads={pads} "
			"backend=graph.ai.action.chr_copy_pad_preset+chrstate+pads.json",
			{}, false, padPreset(C11, 6) });
	// Character 11 starts with preset 2, so ending at -1 proves that the copy was made. The empty
	// preset is a valid value to copy: the note reads pad=-1 found=0 and no error is raised.
	r.push_back({ "chr_copy_pad_preset: no preset needs only the table", "chr_copy_pad_preset",
			runsWith(C10, [](aigate::World &w, chrdata *) { w.chr(C11)->padpreset1 = 2; }), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action chr_copy_pad_preset src_chr=10 dst_chr=11 chr_rows=6 source_chr=10 target_chr=11 "
			"pad=-1 found=0 pad_rows=12 source={ai} pads={pads} "
			"backend=graph.ai.action.chr_copy_pad_preset+chrstate+pads.json",
			{}, false, padPreset(C11, -1) });
	// The source preset 40 fails the table check before the copy, so character 11 keeps its -1.
	r.push_back({ "chr_copy_pad_preset: a preset beyond the table is not copied", "chr_copy_pad_preset", srcPreset(40),
			{}, End::Consumed, "", { "missing runtime pad id 40 (pad rows=12)" }, false, padPreset(C11, -1) });
	return r;
}

// Cover ids are checked against three rows, 0 to 2, and -1 stands for no cover. Rows with 5, 7 or
// 9 therefore test the refusal.
std::vector<Row> coverRows()
{
	std::vector<Row> r;
	// Sets what the faked search will return, not what the character holds. Without it the search
	// yields -1, as the first row shows.
	auto coverFound = [](s32 cover) {
		return runsWith(C10, [cover](aigate::World &, chrdata *) { aigate::fakes().coverResult = cover; });
	};
	// Gives the character a cover it already holds, for the commands that work on the current
	// cover and do not search.
	auto withCover = [](s32 cover) { return runsWith(C10, [cover](aigate::World &, chrdata *c) { c->cover = (s16)cover; }); };
	r.push_back({ "find_cover: the search finds nothing", "find_cover", runs(C10),
			{ "chrAssignCoverByCriteria(chr10,2314,0)" }, End::Consumed, coverSearchNote("find_cover", 0, -1), {} });
	// Taken means that the list jumped to the label in the command, Consumed that it went on to
	// the next command.
	r.push_back({ "find_cover: a cover found branches", "find_cover", coverFound(2),
			{ "chrAssignCoverByCriteria(chr10,2314,0)" }, End::Taken, coverSearchNote("find_cover", 0, 2), {} });
	r.push_back({ "find_cover: inactive", "find_cover", coverFound(2), { "chrAssignCoverByCriteria(chr10,2314,0)" },
			End::Taken, "", {}, true });
	// The id is checked after the search has run, so this refusal leaves the call, a note with
	// assigned=7 and an error. The branch is not taken.
	r.push_back({ "find_cover: a cover beyond the table is not taken", "find_cover", coverFound(7),
			{ "chrAssignCoverByCriteria(chr10,2314,0)" }, End::Consumed, coverSearchNote("find_cover", 0, 7),
			{ "missing runtime cover id 7 (cover rows=3)" } });
	r.push_back({ "find_cover: no character", "find_cover", nobody(), {}, End::Consumed, "", { "missing chr/prop" } });
	r.push_back({ "find_cover_within_dist", "find_cover_within_dist", coverFound(1),
			{ "chrAssignCoverByCriteria(chr10,2314,1000)" }, End::Taken,
			coverSearchNote("find_cover_within_dist", 1000, 1), {} });
	// The sign carries the meaning: the same search gets 1000 for covers within the distance and
	// -1000 for covers outside it.
	r.push_back({ "find_cover_outside_dist: the distance negated", "find_cover_outside_dist", coverFound(1),
			{ "chrAssignCoverByCriteria(chr10,2314,-1000)" }, End::Taken,
			coverSearchNote("find_cover_outside_dist", -1000, 1), {} });
	// A stored distance of -2^31 has no negation in 32 bits: it is taken as the farthest "within".
	r.push_back({ "find_cover_outside_dist: the least distance negated", "find_cover_outside_dist_min", coverFound(1),
			{ "chrAssignCoverByCriteria(chr10,2314,2147483647)" }, End::Taken,
			coverSearchNote("find_cover_outside_dist", 2147483647, 1), {} });
	// The legacy path must limit the value in the same way, so both paths hand 2147483647 to the
	// search.
	r.push_back({ "find_cover_outside_dist: the least distance, inactive", "find_cover_outside_dist_min",
			coverFound(1), { "chrAssignCoverByCriteria(chr10,2314,2147483647)" }, End::Taken, "", {}, true });
	r.push_back({ "go_to_cover", "go_to_cover", withCover(1), { "chrGoToCover(chr10,2)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action go_to_cover chr_rows=6 source_chr=10 speed=2 cover=1 moved_cover=1 cover_rows=3 "
			"source={covers} backend=graph.ai.action.go_to_cover+navigation/covers.json",
			{} });
	r.push_back({ "go_to_cover: inactive", "go_to_cover", withCover(1), { "chrGoToCover(chr10,2)" }, End::Consumed, "",
			{}, true });
	// The held cover is checked before the move, which is why no call is recorded.
	r.push_back({ "go_to_cover: a cover beyond the table", "go_to_cover", withCover(5), {}, End::Consumed, "",
			{ "missing runtime cover id 5 (cover rows=3)" } });
	r.push_back({ "check_cover_out_of_sight: out of sight branches", "check_cover_out_of_sight", withCover(1),
			{ "chrCheckCoverOutOfSight(chr10,1,0)" }, End::Taken,
			"SCENARIO.GRAPH: AI action check_cover_out_of_sight chr_rows=6 source_chr=10 cover=1 out_of_sight=1 "
			"cover_rows=3 source={covers} backend=graph.ai.action.check_cover_out_of_sight+navigation/covers.json",
			{} });
	r.push_back({ "check_cover_out_of_sight: a refused cover takes the false branch", "check_cover_out_of_sight",
			withCover(5), {}, End::Consumed, "", { "missing runtime cover id 5 (cover rows=3)" } });
	// Cover 0 is a real row of the table. A test for a held cover must compare against the
	// negative values and not treat 0 as none.
	r.push_back({ "face_cover", "face_cover", withCover(0), { "chrFaceCover(chr10)" }, End::Taken,
			"SCENARIO.GRAPH: AI action face_cover chr_rows=6 source_chr=10 cover=0 faced=1 cover_rows=3 source={covers} "
			"backend=graph.ai.action.face_cover+navigation/covers.json",
			{} });
	// The command branches on the result of chrFaceCover and not on the cover being valid, so a
	// result of 0 falls through to the next command.
	r.push_back({ "face_cover: not faced", "face_cover",
			runsWith(C10, [](aigate::World &, chrdata *) { aigate::squadFakes().faced = 0; }), { "chrFaceCover(chr10)" },
			End::Consumed, "-", {} });
	// Sets the answers to both questions of danger_cover: whether danger is near, and which cover
	// lies away from it. Each row here passes 0 for the first, and the cover search then follows.
	auto danger = [](s32 near, s32 cover) {
		return runsWith(C10, [near, cover](aigate::World &, chrdata *) {
			aigate::squadFakes().dangerNear = near;
			aigate::squadFakes().dangerCover = cover;
		});
	};
	r.push_back({ "danger_cover: a cover away from danger", "danger_cover", danger(0, 2),
			{ "func0f03aca0(chr10,400,1)", "chrAssignCoverAwayFromDanger(chr10,1000,12000)", "chrGoToCover(chr10,2)" },
			End::Consumed,
			"SCENARIO.GRAPH: AI action danger_cover chr_rows=6 source_chr=10 assigned=2 moved=1 cover_rows=3 "
			"source={covers} backend=graph.ai.action.danger_cover+navigation/covers.json",
			{} });
	r.push_back({ "danger_cover: inactive", "danger_cover", danger(0, 2),
			{ "func0f03aca0(chr10,400,1)", "chrAssignCoverAwayFromDanger(chr10,1000,12000)", "chrGoToCover(chr10,2)" },
			End::Consumed, "", {}, true });
	// Finding no cover is a normal result: the note is still written, with moved=0, and
	// chrGoToCover is not called.
	r.push_back({ "danger_cover: no cover found", "danger_cover", danger(0, -1),
			{ "func0f03aca0(chr10,400,1)", "chrAssignCoverAwayFromDanger(chr10,1000,12000)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action danger_cover chr_rows=6 source_chr=10 assigned=-1 moved=0 cover_rows=3 "
			"source={covers} backend=graph.ai.action.danger_cover+navigation/covers.json",
			{} });
	// Here a refused cover suppresses the note, whereas find_cover writes its note first and then
	// reports the same kind of error.
	r.push_back({ "danger_cover: a cover beyond the table is not gone to", "danger_cover", danger(0, 9),
			{ "func0f03aca0(chr10,400,1)", "chrAssignCoverAwayFromDanger(chr10,1000,12000)" }, End::Consumed, "",
			{ "missing runtime cover id 9 (cover rows=3)" } });
	// The second argument of coverSetInUse is the new state, so 0 frees cover 1 for others.
	r.push_back({ "release_cover: a held cover", "release_cover", withCover(1), { "coverSetInUse(1,0)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action release_cover chr_rows=6 source_chr=10 cover=1 released=1 cover_rows=3 "
			"source={covers} backend=graph.ai.action.release_cover+navigation/covers.json",
			{} });
	r.push_back({ "release_cover: inactive, the legacy path releases and consumes", "release_cover", withCover(1),
			{ "coverSetInUse(1,0)" }, End::Consumed, "", {}, true });
	// With nothing held there is nothing to free: no call and no error, but the note still records
	// released=0.
	r.push_back({ "release_cover: no cover", "release_cover", withCover(-1), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action release_cover chr_rows=6 source_chr=10 cover=-1 released=0 cover_rows=3 "
			"source={covers} backend=graph.ai.action.release_cover+navigation/covers.json",
			{} });
	r.push_back({ "release_cover: a refused cover is consumed by the gate", "release_cover", withCover(5), {},
			End::Consumed, "", { "missing runtime cover id 5 (cover rows=3)" } });
	r.push_back({ "release_cover: no character, consumed by the gate", "release_cover", nobody(), {}, End::Consumed, "",
			{ "missing chr" } });
	// retreat's three operations
	auto targeted = runsWith(C10, [](aigate::World &w, chrdata *) {
		aigate::squadFakes().target = w.chr(C11)->prop; // at x = 100
	});
	// Speed 16 is 0x10, and that bit picks the distance 400. Operation 0 uses no cover, which is
	// why the note gives cover_rows=0 and assigned=-1.
	r.push_back({ "retreat 0: from its run-from position, near for bit 0x10", "retreat_0", runs(C10),
			{ "chrRunFromPos(chr10,16,400,0)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action retreat chr_rows=6 source_chr=10 speed=16 operation=0 assigned=-1 cover_rows=0 "
			"source={ai} covers={covers} backend=graph.ai.action.retreat+ai/ailists.json+navigation/covers.json",
			{} });
	// Speed 2 lacks bit 0x10, so the distance is 10000. The last argument, 100, is the x of the
	// target's position, which proves that the run starts from the target and not from the stored
	// position.
	r.push_back({ "retreat 1: from the target", "retreat_1", targeted, { "chrRunFromPos(chr10,2,10000,100)" },
			End::Consumed, "-", {} });
	r.push_back({ "retreat 1: without a target prop", "retreat_1", runs(C10), {}, End::Consumed, "",
			{ "missing target prop" } });
	// Both paths stay put without a target. They differ in that the legacy path reports nothing.
	r.push_back({ "retreat 1: inactive without a target does nothing", "retreat_1", runs(C10), {}, End::Consumed, "", {},
			true });
	// The command carries a speed and an operation and nothing else, so the criteria 2314 and the
	// distance 0 in the expected search do not come from its operands.
	r.push_back({ "retreat 2: to cover", "retreat_2", coverFound(1),
			{ "chrAssignCoverByCriteria(chr10,2314,0)", "chrGoToCover(chr10,2)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action retreat chr_rows=6 source_chr=10 speed=2 operation=2 assigned=1 cover_rows=3 "
			"source={ai} covers={covers} backend=graph.ai.action.retreat+ai/ailists.json+navigation/covers.json",
			{} });
	r.push_back({ "retreat 2: inactive", "retreat_2", coverFound(1),
			{ "chrAssignCoverByCriteria(chr10,2314,0)", "chrGoToCover(chr10,2)" }, End::Consumed, "", {}, true });
	return r;
}

// Many of these commands change fields and call no engine function, so their rows leave the call
// list empty and rely on the final check.
std::vector<Row> squadRows()
{
	std::vector<Row> r;
	auto preset1 = [](s32 chrnum, s32 preset) {
		return [chrnum, preset](aigate::World &w) { EXPECT_EQ(w.chr(chrnum)->chrpreset1, preset) << "chr" << chrnum; };
	};
	r.push_back({ "set_chr_preset", "set_chr_preset", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_chr_preset chr_rows=6 target_chr=10 chrpreset=11 source={ai} "
			"backend=graph.ai.action.set_chr_preset+ai/ailists.json",
			{}, false, preset1(C10, C11) });
	// The command is consumed without an error, so the check of the field is what shows that the
	// preset stayed at -1.
	r.push_back({ "set_chr_preset: a character without a prop keeps its preset", "set_chr_preset",
			runs(aigate::PROPLESS_CHR), {}, End::Consumed, "-", {}, false, preset1(aigate::PROPLESS_CHR, -1) });
	r.push_back({ "set_chr_preset: the legacy path sets it always", "set_chr_preset", runs(aigate::PROPLESS_CHR), {},
			End::Consumed, "", {}, true, preset1(aigate::PROPLESS_CHR, C11) });
	// Character 10 runs the command on 11, and the self selector gives 11 because it is resolved
	// from 11. The note prints the raw selector, 253, and the check looks at the resolved id.
	r.push_back({ "set_chr_target: a selector is resolved relative to the referenced character", "set_chr_target",
			runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_chr_target chr=11 chr_rows=6 target_chr=11 chrpreset=253 source={ai} "
			"backend=graph.ai.action.set_chr_target+ai/ailists.json",
			{}, false, preset1(C11, C11) });
	// Same list and same runner, but self now means the runner, so character 11 ends with preset
	// 10. This difference is intended and keeps the list out of the differential test at the end.
	r.push_back({ "set_chr_target: the legacy path resolves it relative to the running character", "set_chr_target",
			runs(C10), {}, End::Consumed, "", {}, true, preset1(C11, C10) });
	auto orders = [](s32 chrnum, s32 myaction, s32 ord) {
		return [chrnum, myaction, ord](aigate::World &w) {
			EXPECT_EQ(w.chr(chrnum)->myaction, myaction);
			EXPECT_EQ(w.chr(chrnum)->orders, ord);
		};
	};
	// Starts with orders 3, a value other than 0, so that cleared and kept orders can be told
	// apart.
	auto ordered = runsWith(C10, [](aigate::World &, chrdata *c) { c->orders = 3; });
	r.push_back({ "set_action: clears the orders", "set_action", ordered, {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_action chr_rows=6 target_chr=10 action=6 clear_orders=1 source={ai} "
			"backend=graph.ai.action.set_action+ai/ailists.json",
			{}, false, orders(C10, 6, 0) });
	r.push_back({ "set_action: keeps the orders", "set_action_keep", ordered, {}, End::Consumed, "-", {}, false,
			orders(C10, 6, 3) });
	r.push_back({ "set_action: inactive", "set_action", ordered, {}, End::Consumed, "", {}, true, orders(C10, 6, 0) });
	// chrs counts the running character itself, so it is 1 even when there is no squad to walk,
	// and checked stays 0.
	r.push_back({ "set_team_orders: no squad list", "set_team_orders", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_team_orders chr_rows=6 source_chr=10 action=0 chrs=1 checked=0 "
			"follow_label=0 source={ai} backend=graph.ai.action.set_team_orders+ai/ailists.json",
			{} });
	// Puts 11, 12 and 13 in team 1 with the given alertness. The static buffer gives them a model
	// pointer that is not null and that still holds after the setup has returned.
	auto teammates = [](s32 alertness) {
		return runsWith(C10, [alertness](aigate::World &w, chrdata *c) {
			static u8 model[64];
			c->team = 1;
			aigate::fakes().teams[1] = { (s16)C11, 12, 13 };
			for (s32 n : { C11, 12, 13 }) {
				chrdata *m = w.chr(n);
				m->team = 1;
				m->model = (struct model *)model;
				m->alertness = (u8)alertness;
			}
			// This must follow the loop, which would otherwise overwrite it. Character 12 is thus
			// alerted in every row that uses this setup.
			w.chr(12)->alertness = 100;
		});
	};
	// All three listed members are checked and 11 is chosen. Its id goes into the running
	// character's chrpreset1, and the label is taken.
	r.push_back({ "set_chr_preset_to_unalerted_teammate: the nearest unalerted one", "unalerted_teammate", teammates(0),
			{}, End::Taken,
			"SCENARIO.GRAPH: AI action set_chr_preset_to_unalerted_teammate chr_rows=6 source_chr=10 checked=3 "
			"candidate=11 distance_units=10 require_far=0 source={ai} "
			"backend=graph.ai.action.set_chr_preset_to_unalerted_teammate+ai/ailists.json",
			{}, false, preset1(C10, C11) });
	r.push_back({ "set_chr_preset_to_unalerted_teammate: all alerted", "unalerted_teammate", teammates(100), {},
			End::Consumed, "-", {}, false, preset1(C10, -1) });
	// With the flag set the search does not begin: checked is 0 although the same unalerted
	// members are present.
	r.push_back({ "set_chr_preset_to_unalerted_teammate: require_far looks for nobody", "unalerted_teammate_far",
			teammates(0), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_chr_preset_to_unalerted_teammate chr_rows=6 source_chr=10 checked=0 "
			"candidate=-1 distance_units=10 require_far=1 source={ai} "
			"backend=graph.ai.action.set_chr_preset_to_unalerted_teammate+ai/ailists.json",
			{} });
	auto targeted = runsWith(C10, [](aigate::World &w, chrdata *) { aigate::squadFakes().target = w.chr(C11)->prop; });
	r.push_back({ "orbit_target", "orbit_target", targeted, { "chr0f04c874(chr10,90,1,2)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action orbit_target chr_rows=6 source_chr=10 angle=90 alternate=1 speed=2 source={ai} "
			"backend=graph.ai.action.orbit_target+ai/ailists.json",
			{} });
	// The target is checked before the engine call, so no orbit call is recorded. The legacy row
	// below makes that call in the same state.
	r.push_back({ "orbit_target: without a target", "orbit_target", runs(C10), {}, End::Consumed, "",
			{ "missing target prop" } });
	r.push_back({ "orbit_target: the legacy path orbits without the check", "orbit_target", runs(C10),
			{ "chr0f04c874(chr10,90,1,2)" }, End::Consumed, "", {}, true });
	r.push_back({ "set_squadron", "set_squadron", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_squadron chr_rows=6 source_chr=10 squadron=4 source={ai} "
			"backend=graph.ai.action.set_squadron+ai/ailists.json",
			{}, false, [](aigate::World &w) { EXPECT_EQ(w.chr(C10)->squadron, 4); } });
	// The rebuild commands act on no single character, so their notes carry neither a character id
	// nor a row count.
	r.push_back({ "rebuild_teams", "rebuild_teams", runs(C10), { "rebuildTeams()" }, End::Consumed,
			"SCENARIO.GRAPH: AI action rebuild_teams source={ai} backend=graph.ai.action.rebuild_teams+ai/ailists.json",
			{} });
	r.push_back({ "rebuild_squadrons", "rebuild_squadrons", runs(C10), { "rebuildSquadrons()" }, End::Consumed,
			"SCENARIO.GRAPH: AI action rebuild_squadrons source={ai} "
			"backend=graph.ai.action.rebuild_squadrons+ai/ailists.json",
			{} });
	r.push_back({ "rebuild_teams: inactive", "rebuild_teams", runs(C10), { "rebuildTeams()" }, End::Consumed, "", {},
			true });
	// Sets the value on character 11, the target of the command, while 10 runs the list.
	auto listening = [](s32 value) {
		return runsWith(C10, [value](aigate::World &w, chrdata *) { w.chr(C11)->listening = (u8)value; });
	};
	auto heard = [](s32 value) { return [value](aigate::World &w) { EXPECT_EQ(w.chr(C11)->listening, value); }; };
	r.push_back({ "chr_set_listening", "chr_set_listening", listening(0), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action chr_set_listening chr=11 chr_rows=6 target_chr=11 value=5 applied=1 source={ai} "
			"backend=graph.ai.action.chr_set_listening+ai/ailists.json",
			{}, false, heard(5) });
	// A value other than 0 is never overwritten: 2 stays and 5 is dropped. That is no error, and
	// the note records it as applied=0.
	r.push_back({ "chr_set_listening: a listener keeps listening", "chr_set_listening", listening(2), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action chr_set_listening chr=11 chr_rows=6 target_chr=11 value=5 applied=0 source={ai} "
			"backend=graph.ai.action.chr_set_listening+ai/ailists.json",
			{}, false, heard(2) });
	r.push_back({ "chr_set_listening: no base character", "chr_set_listening", nobody(), {}, End::Consumed, "",
			{ "missing base chr" } });
	return r;
}

// Adds nothing to the row fixture; it gives the tests below a suite name of their own.
class ScenarioAiPadGates : public airows::RowTest {};

TEST_F(ScenarioAiPadGates, PadAndPathRows)
{
	runRows(padRows());
}

TEST_F(ScenarioAiPadGates, CoverRows)
{
	runRows(coverRows());
}

TEST_F(ScenarioAiPadGates, PresetTeamAndSquadRows)
{
	runRows(squadRows());
}

// The gathered group has 50 places and the leader fills the first, which leaves 49 for members.
TEST_F(ScenarioAiPadGates, SquadOrdersReachAtMost49GatheredMembers)
{
	aigate::WorldLayout layout;
	// Ids 10 to 70 make 61 source characters. The note counts 63 rows, as the world holds two more
	// characters besides these.
	layout.sourceChrs = 61; // the leader 10 and a squad of 60: 11 to 70
	static u8 model[64];
	auto setup = [&](aigate::World &w, chrdata **chr, chopperobj **) {
		*chr = w.chr(C10);
		std::vector<s16> ids;
		// The members are alike and are listed in ascending id order, so which of them get orders
		// depends on the limit alone.
		for (s32 n = C11; n <= 70; n++) {
			chrdata *m = w.chr(n);
			m->team = 1;
			m->squadron = 3;
			m->myaction = 1;
			m->model = (struct model *)model;
			ids.push_back((s16)n);
		}
		(*chr)->team = 1;
		(*chr)->squadron = 3;
		(*chr)->myaction = 6; // members out of view get orders 14
		// The list is stored under index 3, which must match the squadron number given to the
		// leader and the members.
		aigate::squadFakes().squadrons[3] = ids;
	};
	// checked=49 and not 60 shows that the walk stops once the group is full and does not go
	// through the rest of the squad.
	const Row row = { "set_team_orders: 60 members", "set_team_orders", setup, {}, End::Taken,
		"SCENARIO.GRAPH: AI action set_team_orders chr_rows=63 source_chr=10 action=6 chrs=50 checked=49 "
		"follow_label=1 source={ai} backend=graph.ai.action.set_team_orders+ai/ailists.json",
		{}, false, [](aigate::World &w) {
			// Counts members over the whole squad, so orders given to any member beyond the limit
			// would raise the total above 49.
			s32 ordered = 0;
			for (s32 n = C11; n <= 70; n++) {
				ordered += w.chr(n)->orders == 14 ? 1 : 0;
			}
			EXPECT_EQ(ordered, 49);
			// Counting 49 members from 11 ends at 59, so 59 is the last with orders and 60 the
			// first without.
			EXPECT_EQ(w.chr(59)->orders, 14);
			EXPECT_EQ(w.chr(60)->orders, 0);
		} };
	runRow(row, layout);
}

// Guards the walk's second stop condition. Without a terminator the length of the table alone can
// end it.
TEST_F(ScenarioAiPadGates, SquadOrdersStopAtTheEndOfATableTheStageHasNotRebuilt)
{
	// The squadron table as the stage allocates it before any list rebuilt it: no -2 anywhere. The walk ends at the
	// table's end (AddressSanitizer watches the heap block's edge).
	std::vector<s16> table(SQUADRONLIST_ENTRIES, (s16)C11);
	// The global and the fake's squadronTable must point at the same buffer, so that the bound is
	// worked out from the table that is being walked.
	g_SquadronList = (u8 *)table.data();
	// Every entry names character 11, yet chrs stays 1: the walk looks at 272 entries and gathers
	// nobody. The setup captures the table by reference, so the row has to run while the vector is
	// alive.
	const Row row = { "set_team_orders: no terminator", "set_team_orders",
		runsWith(C10, [&](aigate::World &, chrdata *) { aigate::squadFakes().squadronTable = table.data(); }), {},
		End::Consumed,
		"SCENARIO.GRAPH: AI action set_team_orders chr_rows=6 source_chr=10 action=0 chrs=1 checked=272 "
		"follow_label=0 source={ai} backend=graph.ai.action.set_team_orders+ai/ailists.json",
		{} };
	runRow(row);
	// The vector is destroyed at the end of this test, so the global must not go on pointing into
	// it.
	g_SquadronList = nullptr;
}

TEST_F(ScenarioAiPadGates, TheNoteIsWrittenOncePerActivation)
{
	// The space that ends each prefix closes the action name, so a longer name with the same
	// beginning cannot match.
	expectNoteOncePerActivation({ { "jog_to_pad", C10, C11, "SCENARIO.GRAPH: AI action jog_to_pad " },
					    { "release_cover", C10, C11, "SCENARIO.GRAPH: AI action release_cover " } },
			[this] { EXPECT_EQ(S().ai_action_jog_to_pad_logged, 1); });
}

TEST_F(ScenarioAiPadGates, ANodeCountOtherThanOneIsReportedAndTheCommandStillConsumed)
{
	// Pairs each list with the state field that counts its node and the error expected when that
	// count is wrong. The cover-search message names the kind of search and not one command.
	expectNodeCountReported({
		{ "jog_to_pad", &scenario_source_graph_state::level_ai_jog_to_pad_node_count,
				"missing scenario.ai.action.jog_to_pad node" },
		{ "go_to_pad_preset_0", &scenario_source_graph_state::level_ai_goto_pad_preset_node_count,
				"missing scenario.ai.action.go_to_pad_preset node" },
		{ "find_cover", &scenario_source_graph_state::level_ai_find_cover_node_count,
				"missing scenario.ai.action cover-search node" },
		{ "release_cover", &scenario_source_graph_state::level_ai_release_cover_node_count,
				"missing scenario.ai.action.release_cover node" },
		{ "set_team_orders", &scenario_source_graph_state::level_ai_set_team_orders_node_count,
				"missing scenario.ai.action.set_team_orders node" },
	},
			0, runs(C10),
			[] { return [] { EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>()); }; });
}

// Runs each list on both paths from the same state, which catches a difference that separately
// written rows could miss.
TEST_F(ScenarioAiPadGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsets)
{
	// One setup serves all the lists: cover 1 for go_to_cover and release_cover, preset 4 for
	// go_to_pad_preset and chr_copy_pad_preset, and danger cover 2 for danger_cover. All three ids
	// lie inside their tables, so no gate refuses them.
	auto withCover = runsWith(C10, [](aigate::World &, chrdata *c) {
		c->cover = 1;
		c->padpreset1 = 4;
		aigate::squadFakes().dangerCover = 2;
	});
	// Add a list here when both paths must agree in this state. set_chr_target resolves its
	// selector differently, and orbit_target is refused without a target on the source path alone,
	// so neither belongs here.
	for (const char *list : { "jog_to_pad", "walk_to_pad", "run_to_pad", "go_to_pad_preset_1", "danger_cover",
				 "release_cover", "retreat_0", "retreat_2", "rebuild_teams", "rebuild_squadrons", "find_cover",
				 "go_to_cover", "set_action", "set_action_keep", "chr_set_listening", "chr_set_pad_preset",
				 "chr_copy_pad_preset", "set_squadron", "set_pad_preset" }) {
		expectSameAsLegacy(list, withCover);
	}
}

} // namespace
