// The gates of the safety scores, the two enemy searches and the target's movement through the character library's
// handlers, as a table: per gate the inactive graph (the legacy path), a success with its note, the refusals and the
// differences from the legacy path; then the notes, the node checks and the differential with the legacy path.
#include <cmath>
#include <sstream>

#include "game/eyespy.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/stagetable.h"
#include "lib/rng.h"
#include "scenario_ai_rows_test_util.h"

namespace {

/* The answers of the character queries these gates ask, set per row. */
struct Queries {
	std::map<s32, s32> dead;  // chrIsDead by character number (else 0)
	s32 arghs = 0;            // chrGetNumArghs
	s32 vertical = 1;         // chrIsVerticalAngleToTargetWithin
	s32 weapon = 5;           // bgunGetWeaponNum
	s32 canSee = 1;           // chrCheckCanSeeTarget
	s32 tryResult = 1;        // chrTryPunch, chrTrySkJump
	s32 titleChanging = 0;    // titleIsChangingMode
};

// One record serves both the linker-level fakes, which have no world to look into, and the row
// setups that choose their answers. As a function-local static it is built on first use. The setup
// made by at() assigns a fresh Queries before it runs a row's own changes, so an answer set for
// one row does not reach the next.
Queries &queries()
{
	static Queries q;
	return q;
}

} // namespace

/* Linked before the gate fakes: these win. The distance is the props' own, as the legacy paths measure it. */
extern "C" {
// The answer is the straight-line distance over all three axes, height included. It is 0 when the
// first character is null, the reference finds nobody or either side has no prop, so a caller
// cannot tell "no such character" from "standing on the same spot". The detection rows below
// expect a candidate at distance 0 to be passed over.
f32 chrGetDistanceToChr(chrdata *chr1, s32 chr2num)
{
	chrdata *chr2 = chr1 ? chrFindById(chr1, chr2num) : nullptr;
	if (!chr2 || !chr1->prop || !chr2->prop) {
		return 0;
	}
	const coord &a = chr1->prop->pos, &b = chr2->prop->pos;
	return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

s32 bgunGetWeaponNum(s32)
{
	return queries().weapon;
}

// The fakes with an effect or an order worth checking append here, and a row compares the whole
// list in sequence. A call too many, a call left out or two calls swapped therefore fails the row.
// Pure queries such as chrIsDead do not record, since how often a gate asks them is not part of
// the contract.
static void s_record(const std::string &call)
{
	aigate::fakes().calls.push_back(call);
}

// A null character prints as chr-1 rather than being dereferenced, so a gate that calls on without
// a running character shows up as an unexpected call in the list and not as a crash.
static std::string s_num(const chrdata *chr)
{
	return "chr" + std::to_string(chr ? chr->chrnum : -1);
}

// The target is recorded as it stands during the call, because the eyespy gate has to put the
// drone into chr->target before it asks. The value is a prop index: the drone stands on C12's
// prop, which has index 2, so the rows expect target=2.
s32 __wrap_chrCheckCanSeeTarget(chrdata *chr)
{
	s_record("chrCheckCanSeeTarget(" + s_num(chr) + ",target=" + std::to_string(chr ? chr->target : -1) + ")");
	return queries().canSee;
}

// The punch and the pounce share one answer, tryResult. It stands for "the attack started" and is
// what the two gates turn into their branch.
s32 __wrap_chrTryPunch(chrdata *chr, u8 reverse)
{
	s_record("chrTryPunch(" + s_num(chr) + "," + std::to_string(reverse) + ")");
	return queries().tryResult;
}

s32 __wrap_chrTrySkJump(chrdata *chr)
{
	s_record("chrTrySkJump(" + s_num(chr) + ")");
	return queries().tryResult;
}

void __wrap_chrAvoid(chrdata *chr)
{
	s_record("chrAvoid(" + s_num(chr) + ")");
}

void __wrap_chrDrZudedoEmitSparks(chrdata *chr)
{
	s_record("chrDrZudedoEmitSparks(" + s_num(chr) + ")");
}

// The current player is recorded with the call because the real effect works on whoever is
// current. The explosions row starts with player 1 current and expects @player0 here, then finds
// player 1 current again afterwards, which shows both the switch and its undoing.
void __wrap_playerSurroundWithExplosions(s32 delay)
{
	s_record("playerSurroundWithExplosions(" + std::to_string(delay) + ")@player" + std::to_string(g_Vars.currentplayernum));
}

void __wrap_chopperFireRocket(chopperobj *chopper, s32 side)
{
	s_record("chopperFireRocket(" + aigate::name(chopper) + "," + std::to_string(side) + ")");
}

// Not recorded, so the row in which no mode change is under way can expect an empty call list:
// there, any entry would have to be a titleExit() that should not have happened.
s32 __wrap_titleIsChangingMode(void)
{
	return queries().titleChanging;
}

void __wrap_titleExit(void)
{
	s_record("titleExit()");
}

// With title_init_4 the row expects @3: two bytes of command and one byte of mode have already
// been stepped over. If the handler advanced after the call instead, the record would read @0 and
// the row would fail.
void __wrap_titleInitFromAiCmd(u32 value)
{
	// The offset the list stands at when the mode changes.
	s_record("titleInitFromAiCmd(" + std::to_string(value) + ")@" + std::to_string(g_Vars.aioffset));
}

// Death is answered from the table alone and not worked out from actiontype, so a row can set the
// two apart, such as a character in ACT_DIE that this query already calls dead. A null character
// and a number not in the table both give 0.
s32 __wrap_chrIsDead(chrdata *chr)
{
	auto it = chr ? queries().dead.find(chr->chrnum) : queries().dead.end();
	return it == queries().dead.end() ? 0 : it->second;
}

s32 __wrap_chrGetNumArghs(chrdata *)
{
	return queries().arghs;
}

// The prop that stands as the chopper's target for the if_y rows. It points into a row's world, so
// chopperAt sets it anew for its rows and TearDown clears it before that world goes away.
prop *g_ChopperTarget = nullptr;

// Only an object of the chopper type converts. A hovercar gives null, and that is what the row
// with reference 246 on the hovercar relies on to find no target there.
chopperobj *chopperFromHovercar(defaultobj *obj)
{
	return obj && obj->type == OBJTYPE_CHOPPER ? (chopperobj *)obj : nullptr;
}

prop *chopperGetTargetProp(chopperobj *)
{
	return g_ChopperTarget;
}

// Under the linker's wrap option calls to the plain name land in the __wrap_ function, and this
// __real_ name reaches the catalog's own code. The numbers the fake does not know are passed on
// through it.
const char *__real_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size);

/* Animations 20, 21 and 200 have public clips; every other number goes to the catalog, which names none. */
const char *__wrap_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size)
{
	// 200 does not fit a signed byte: read as one it would be 200 - 256 = -56. Answering to 200
	// alone makes the natural_200 row fail if the number is sign-extended on its way from the list
	// or from the character, since -56 would go to the catalog and come back without a clip.
	if (anim_id == 200) {
		*out_source_path = "mods/gates/anims/anim_200.qvanim";
		*out_clip_size = 512;
		return "mod:anim_200";
	}
	// The two animations differ in id, path and size, so a note that mixed up the list's animation
	// with the character's current one would not match: 2048 bytes belong to 20 and 1024 to 21.
	if (anim_id == 20 || anim_id == 21) {
		*out_source_path = anim_id == 20 ? "mods/gates/anims/anim_20.qvanim" : "mods/gates/anims/anim_21.qvanim";
		*out_clip_size = anim_id == 20 ? 2048 : 1024;
		return anim_id == 20 ? "mod:anim_20" : "mod:anim_21";
	}
	// Animations 22 and 23 end here and get no clip. The rows use 22 for the list's own animation
	// and 23 for the character's current one to reach the two separate refusals.
	return __real_s_aiGraphResolveAnimationCatalogId(action, anim_id, role, out_source_path, out_clip_size);
}

// Like the sight check this records the target during the call. The detection gate lends the
// candidate to chr->target while it asks, so the row expects target=1, the prop index of C11,
// although the character's own target is 3 before and after.
s32 __wrap_chrIsVerticalAngleToTargetWithin(chrdata *chr, u8 fov360)
{
	aigate::fakes().calls.push_back("chrIsVerticalAngleToTargetWithin(chr" + std::to_string(chr ? chr->chrnum : -1)
			+ "," + std::to_string(fov360) + ",target=" + std::to_string(chr ? chr->target : -1) + ")");
	return queries().vertical;
}
}

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

// The four source characters have consecutive numbers from 10 on. Their order also fixes their
// props: C10 stands at x 0 with index 0, C11 at 100 with index 1, C12 at 200 with index 2, and the
// expected targets and distances below follow from that.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 C12 = SOURCE_CHR_FIRST + 2;
constexpr s32 C13 = SOURCE_CHR_FIRST + 3;
// No character of the world has this number, so it stands for a reference that finds nobody. Some
// gates refuse it with a warning, while if_y takes it as "no character" and answers false.
constexpr s32 UNKNOWN = 77;
// What matters is the place in the table and not the number: at() puts STAGE_FIRST at index 0 and
// STAGE_OTHER at index 1 and runs on the latter. The same-floor search drops its distance limit on
// the stage at index 0.
constexpr s32 STAGE_FIRST = 0x01;
constexpr s32 STAGE_OTHER = 0x26;

// The one static object of this type registers the lists and the test environment while statics
// are being built, before main runs the tests. Each list holds a single command, and a row picks
// it by name. In commands that can branch the last byte is the label, 7 throughout, so the notes
// can carry label=7 as fixed text.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// The expected safety scores run from 3 to 6, so thresholds 4 to 7 are enough to put each
		// score just below or exactly at a threshold.
		for (int t : { 4, 5, 6, 7 }) {
			addList("safety2_" + std::to_string(t), { 0x0120, { t, 7 } });
			addList("safety_" + std::to_string(t), { 0x0129, { t, 7 } });
		}
		addList("cmp_or_ar34", { 0x0126, { 7 } });
		addList("same_floor", { 0x0127, { 7 } });
		// The byte counts tens of units: 25 appears in the note as maxdist=250.000 and 100 as
		// 1000.000. With C11 at distance 100, 25 reaches it and 0 reaches nobody.
		for (int d : { 0, 25, 100 }) {
			addList("detect_" + std::to_string(d), { 0x0128, { d, 7 } });
		}
		for (int c : { 0, C11, UNKNOWN, LEGACY_CHR }) {
			addList("slowly_" + std::to_string(c), { 0x012a, { c, 7 } });
		}
		addList("closer", { 0x012b, { 7 } });
		addList("squad_dead_3", { 0x0147, { 3, 7 } });
		addList("squad_dead_4", { 0x0147, { 4, 7 } });
		addList("if_true", { 0x014a, { 0xff, 0xff, 0xff, 7 } });
		// The bytes are threshold, squadron and label, so both lists ask about squadron 3, the one
		// that squadron() fills.
		for (int n : { 1, 2 }) {
			addList("squad_gt_" + std::to_string(n), { 0x0152, { n, 3, 7 } });
		}
		for (int a : { 20, 22, 200 }) {
			addList("natural_" + std::to_string(a), { 0x0169, { a, 7 } });
		}
		for (int c : { 0, 1, 2 }) {
			// 0xff 0x38 is a signed 16-bit cutoff, high byte first: 0xff38 is 65336, and 65336 -
			// 65536 = -200. Read without the sign it would be 65336, and the row with the height
			// exactly at -200 would count as below.
			addList("y_11_" + std::to_string(c), { 0x016a, { C11, 0xff, 0x38, c, 7 } });
			addList("y_246_" + std::to_string(c), { 0x016a, { 246, 0xff, 0x38, c, 7 } });
		}
		addList("y_77_0", { 0x016a, { UNKNOWN, 0xff, 0x38, 0, 7 } });
		for (int c : { 0, 1, 2 }) {
			// The two bytes 0x01 0x00 form the value 256, high byte first, so the rows put the
			// timer at 255, 256 and 257. The third byte picks the comparison, and 2 is neither of
			// the two known ones.
			addList("timer_" + std::to_string(c), { 0x0186, { 0x01, 0x00, c, 7 } });
		}
		// The threshold is in tens again: 10 means a difference of 100, which the rows probe with
		// 99.5 and 100.
		addList("ydiff_10", { 0x01a6, { 10, 7 } });
		for (int c : { PLAYER_CHR, C11, UNKNOWN }) {
			addList("explosions_" + std::to_string(c), { 0x00fb, { c } });
		}
		addList("tinted_1", { 0x0157, { 1 } });
		addList("rocket_1", { 0x0167, { 1 } });
		addList("blur_up", { 0x016d, { C11, 5, 1 } });
		addList("blur_down", { 0x016d, { C11, 5, 0 } });
		addList("blur_77", { 0x016d, { UNKNOWN, 5, 1 } });
		addList("punch_1", { 0x0182, { 1, 7 } });
		addList("eyespy", { 0x0187, { 7 } });
		// The bytes 0x01 0x02 make one 16-bit argument, 0x0102 = 258, between the single-byte
		// arguments 3 and 4. Unequal bytes show a swapped order, which would give 513.
		addList("pounce", { 0x018e, { 3, 0x01, 0x02, 4, 7 } });
		// Tag 2, then the distance as two bytes in tens (0, 10 gives 100.000), then the pad as two
		// bytes, then the label. The next list asks for pad 40, which lies past the 12 pad rows of
		// this world and so has to be refused.
		addList("objpad_2_3", { 0x018f, { 2, 0, 10, 0, 3, 7 } });
		addList("objpad_2_40", { 0x018f, { 2, 0, 10, 0, 40, 7 } });
		addList("avoid", { 0x01c5, aitest::json::array() });
		addList("title_init_4", { 0x01c8, { 4 } });
		addList("exit_title", { 0x01c9, { 7 } });
		addList("sparks_11", { 0x01d2, { C11 } });
		addList("sparks_77", { 0x01d2, { UNKNOWN } });
		addList("zudedo_7_7", { 0x01d3, { C11, 7, 7 } });
		// The first value is for the right image and the second for the left. 0x13 is 19, more
		// than four bits hold, so the stored left image is 19 - 16 = 3 while the note still shows
		// 19.
		addList("zudedo_8_19", { 0x01d3, { C11, 8, 0x13 } });
		addList("away", { 0x012c, { 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string BACKEND = " backend=graph.ai.condition.safety_detection+ai/ailists.json";
const std::string NOT_SOURCE = "runtime character pointer is not source-derived";

/* The team table as teamGetChrIds (1) gives it: eight groups, each ended by -2 (the fake adds the last). */
std::vector<s16> teamTable(const std::vector<std::vector<s16>> &groups)
{
	// A reader finds a group by counting the -2 marks, so groups that are not given still need
	// their mark. For { C10, C13 } and { LEGACY_CHR, C12, C11 } the result is five ids and seven
	// marks, and the fake adds the eighth.
	std::vector<s16> out;
	for (size_t g = 0; g < 8; g++) {
		if (g < groups.size()) {
			out.insert(out.end(), groups[g].begin(), groups[g].end());
		}
		if (g < 7) {
			out.push_back(-2);
		}
	}
	return out;
}

/* C10 runs on team 1 (group 0) with C13; C11, C12 and the legacy character are its enemies on team 2 (group 1). The
 * props stand on a line, 100 apart by slot; the stage is not the first of the stage table. */
airows::Setup at(s32 chrnum, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	// The order matters: the answers are reset first, then the common world is set, and the row's
	// own changes come last so that they win. The lambda holds its own copy of more, which lets a
	// setup be copied into a Row, wrapped by another setup and run again on a new world.
	return runsWith(chrnum, [more](aigate::World &w, chrdata *c) {
		queries() = Queries();
		// Static because g_Stages keeps pointing at the table after the setup has returned and the
		// gate reads it later. The ids are written again on each run, and TearDown takes the
		// pointer away.
		static stagetableentry stages[2] = {};
		stages[0].id = STAGE_FIRST;
		stages[1].id = STAGE_OTHER;
		g_Stages = stages;
		g_NumStages = 2;
		g_Vars.stagenum = STAGE_OTHER;
		for (s32 n : { C10, C13 }) {
			w.chr(n)->team = 1;
		}
		for (s32 n : { C11, C12, LEGACY_CHR }) {
			w.chr(n)->team = 2;
		}
		// The squadron gate lets only members with a model decide, so without a non-null pointer
		// here no squadron could count as dead. The standing action keeps characters from counting
		// as dying or knocked out unless a row says so.
		for (chrdata &s : w.slots) {
			s.model = (model *)&s; // a model to count; never drawn here
			s.actiontype = ACT_STAND;
		}
		// The farther enemy C12 is listed before the nearer C11, and the legacy character before
		// both. A search that stopped at its first hit would return C12, so the rows that expect
		// C11 show that distances are really compared. It also fixes the order of the sight
		// checks: prop12, then prop11.
		aigate::fakes().teams[1] = teamTable({ { C10, C13 }, { LEGACY_CHR, C12, C11 } });
		// The same ids from the second team's group on. A running character of team 2, which here
		// means the legacy character, is scored over this list: LEGACY_CHR, C12 and C11, hence
		// checked=3 in its rows.
		aigate::fakes().teams[2] = teamTable({ { LEGACY_CHR, C12, C11 } });
		if (more) {
			more(w, c);
		}
	});
}

// The whole world is built as for C10 and the character pointer is dropped only afterwards. The
// absence of a running character is thus the one difference from the ordinary rows.
airows::Setup nobodyAt()
{
	return [](aigate::World &w, chrdata **chr, chopperobj **h) {
		at(C10)(w, chr, h);
		*chr = nullptr;
	};
}

// Builds the check that runs after the handler. A character's target is a prop index and not a
// character number, so the expected number is converted in the same world. A negative chrnum
// stands for "no target", stored as -1.
std::function<void(aigate::World &)> targets(s32 runner, s32 chrnum)
{
	return [runner, chrnum](aigate::World &w) {
		chrdata *c = w.chr(runner);
		EXPECT_EQ(c->target, chrnum < 0 ? -1 : (s16)propGetIndexByChrId(c, chrnum));
	};
}

// The default of 4 checked characters is C10, C13, C12 and C11: this search walks both groups and
// leaves out just the legacy character. The branch is derived from the target, so a row cannot
// expect a found enemy together with the false branch. The scan distance is text, because the
// note's three decimals are part of the check.
std::string sameFloorNote(const char *scan, s32 target, s32 checked = 4, s32 source = C10, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI condition detect_enemy_on_same_floor chr_rows=" + std::to_string(rows)
			+ " source_chr=" + std::to_string(source) + " checked=" + std::to_string(checked) + " scan=" + scan
			+ " target=" + std::to_string(target) + " label=7 branch=" + std::to_string(target >= 0)
			+ " source={ai}" + BACKEND;
}

// This search passes over the runner's own group, so the default count is 2, C12 and C11, where
// the same-floor search has 4.
std::string detectNote(const char *maxdist, s32 target, s32 checked = 2, s32 source = C10, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI condition detect_enemy chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(source) + " checked=" + std::to_string(checked) + " maxdist=" + maxdist
			+ " target=" + std::to_string(target) + " label=7 branch=" + std::to_string(target >= 0)
			+ " source={ai}" + BACKEND;
}

// The branch needs both a score below the threshold and a running character. The second condition
// matters for the row without one: its score of 6 is below the threshold of 7, and still the
// expected branch is 0.
std::string safetyNote(s32 threshold, s32 safety, s32 nearby, s32 checked = 2, s32 source = C10, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI condition if_safety_less_than chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(source) + " checked=" + std::to_string(checked) + " threshold="
			+ std::to_string(threshold) + " safety=" + std::to_string(safety) + " nearby=" + std::to_string(nearby)
			+ " label=7 branch=" + std::to_string(safety < threshold && source >= 0) + " source={ai}" + BACKEND;
}

std::string safety2Note(s32 source, s32 checked, s32 score, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_safety2_less_than chr_rows=6 source_chr=" + std::to_string(source)
			+ " checked=" + std::to_string(checked) + " threshold=7 score=" + std::to_string(score)
			+ " nearby=0 label=7 branch=" + std::to_string(branch) + " source={ai}" + BACKEND;
}

// The byte from the list and the character it led to are shown apart: byte 0 with C10 running
// reads chr=0 target_chr=10, while a direct reference gives the same number twice.
std::string slowlyNote(s32 chr, s32 target, s32 delta, s32 branch, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI condition if_target_moving_slowly chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(target) + " delta=" + std::to_string(delta)
			+ " label=7 branch=" + std::to_string(branch) + " source={ai}" + BACKEND;
}

std::string movingNote(const char *kind, s32 delta, s32 branch)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " delta=" + std::to_string(delta)
			+ " label=7 branch=" + std::to_string(branch) + " source={ai}" + BACKEND;
}

std::vector<Row> detectionRows()
{
	// A row reads: name, list, setup, expected calls, how the command ends, note, warnings,
	// inactive flag and a last check of the world. Taken means that the jump to the label was
	// made, Consumed that the list went on behind the command.
	std::vector<Row> r;
	// The same floor: C11 is nearest (100), the legacy character is left out silently.
	r.push_back({ "same floor: the nearest enemy", "same_floor", at(C10), {}, End::Taken,
			sameFloorNote("1500.000", C11), {}, false, targets(C10, C11) });
	// The flag before the check runs the row with the graph inactive, so the legacy path answers.
	// No note may appear then, while the branch and the target have to be those of the row above.
	r.push_back({ "same floor: inactive", "same_floor", at(C10), {}, End::Taken, "", {}, true, targets(C10, C11) });
	r.push_back({ "same floor: only the legacy character is near, and is not seen", "same_floor",
			at(C10, [](aigate::World &w, chrdata *) {
				// Both source enemies go beyond the scan distance of 1500 and the legacy character
				// comes within 10 units. If it took part in the search it would be the obvious
				// choice, so a target of -1 shows that it is left out. No warning is expected for
				// it either.
				w.chr(C11)->prop->pos.x = 5000;
				w.chr(C12)->prop->pos.x = 5000;
				w.chr(LEGACY_CHR)->prop->pos.x = 10;
			}),
			{}, End::Consumed, sameFloorNote("1500.000", -1), {}, false, targets(C10, -1) });
	r.push_back({ "same floor: a height difference of 200 is another floor", "same_floor",
			at(C10, [](aigate::World &w, chrdata *) {
				// One enemy is exactly 200 up and the other exactly 200 down, so both ends of the
				// band are shown to lie outside it. The next row, at 199.9, gives the inner side.
				w.chr(C11)->prop->pos.y = 200;
				w.chr(C12)->prop->pos.y = -200;
			}),
			{}, End::Consumed, sameFloorNote("1500.000", -1), {}, false, targets(C10, -1) });
	r.push_back({ "same floor: 199.9 higher is the same floor", "same_floor",
			at(C10, [](aigate::World &w, chrdata *) {
				w.chr(C11)->prop->pos.y = 199.9f;
				w.chr(C12)->prop->pos.x = 5000;
			}),
			{}, End::Taken,
			sameFloorNote("1500.000", C11), {}, false, targets(C10, C11) });
	r.push_back({ "same floor: the dead, the knocked-out and the hidden are passed over", "same_floor",
			at(C10, [](aigate::World &w, chrdata *) {
				queries().dead[C11] = 1;
				w.chr(C12)->actiontype = ACT_DRUGGEDKO;
			}),
			{}, End::Consumed, sameFloorNote("1500.000", -1), {}, false, targets(C10, -1) });
	r.push_back({ "same floor: a dying enemy is dead to the gate (the legacy path takes it)", "same_floor",
			at(C10, [](aigate::World &w, chrdata *) {
				queries().dead[C11] = 1;
				w.chr(C11)->actiontype = ACT_DIE;
				// The flag hides C12 from the search, which leaves the dying C11 as the sole enemy
				// that could be found. The -1 then speaks about the dying character alone.
				w.chr(C12)->chrflags |= 0x400;
			}),
			{}, End::Consumed, sameFloorNote("1500.000", -1), {}, false, targets(C10, -1) });
	// The search gives up before it works out anything: source -1, nobody checked and a scan of
	// 0.000. Without a team list, two rows on, the scan distance is already there and just the
	// count stays 0.
	r.push_back({ "same floor: a legacy running character finds nobody and is not reported", "same_floor",
			at(LEGACY_CHR), {}, End::Consumed, sameFloorNote("0.000", -1, 0, -1), {}, false,
			targets(LEGACY_CHR, -1) });
	r.push_back({ "same floor: without a running character no note", "same_floor", nobodyAt(), {}, End::Consumed, "" });
	r.push_back({ "same floor: without a team list nobody", "same_floor",
			at(C10, [](aigate::World &, chrdata *) { aigate::fakes().teams.clear(); }), {}, End::Consumed,
			sameFloorNote("1500.000", -1, 0) });
	// detect_enemy: own group skipped (so C13 is not checked), the legacy character left out; C11 at 100.
	r.push_back({ "detect: the nearest enemy in sight", "detect_25", at(C10),
			{ "chrHasLosToProp(chr10,prop12)", "chrHasLosToProp(chr10,prop11)" }, End::Taken, detectNote("250.000", C11), {}, false,
			targets(C10, C11) });
	r.push_back({ "detect: inactive", "detect_25", at(C10),
			{ "chrHasLosToProp(chr10,prop12)", "chrHasLosToProp(chr10,prop11)" }, End::Taken, "", {}, true,
			targets(C10, C11) });
	// The legacy character stands one unit away, well inside 250. The calls name prop12 and prop11
	// alone, so it is dropped before its line of sight is asked for and not merely rejected
	// afterwards.
	r.push_back({ "detect: the legacy character nearest of all is never looked at", "detect_25",
			at(C10, [](aigate::World &w, chrdata *c) { w.chr(LEGACY_CHR)->prop->pos.x = c->prop->pos.x + 1; }),
			{ "chrHasLosToProp(chr10,prop12)", "chrHasLosToProp(chr10,prop11)" }, End::Taken, detectNote("250.000", C11),
			{}, false, targets(C10, C11) });
	// The call list is empty as well: the distance is tested before the line of sight, so a
	// candidate out of range costs no sight check.
	r.push_back({ "detect: maxdist 0 finds nobody", "detect_0", at(C10), {}, End::Consumed,
			detectNote("0.000", -1), {}, false, targets(C10, -1) });
	// C10 stands at x 0 too, so both enemies are at distance 0. That is also the answer of
	// chrGetDistanceToChr when it finds no character or no prop, and the search has to treat it as
	// no candidate.
	r.push_back({ "detect: a candidate at distance 0 is never chosen", "detect_25",
			at(C10, [](aigate::World &w, chrdata *) {
				w.chr(C11)->prop->pos.x = 0;
				w.chr(C12)->prop->pos.x = 0;
			}),
			{}, End::Consumed, detectNote("250.000", -1), {}, false, targets(C10, -1) });
	r.push_back({ "detect: out of sight is not found", "detect_100",
			at(C10, [](aigate::World &, chrdata *) { aigate::fakes().losResult = 0; }),
			{ "chrHasLosToProp(chr10,prop12)", "chrHasLosToProp(chr10,prop11)" }, End::Consumed,
			detectNote("1000.000", -1), {}, false, targets(C10, -1) });
	// An angle other than 0 in yvisang brings in the extra test. C12 is moved out of range so that
	// C11 is the one candidate, the line of sight succeeds and the angle is refused. The target
	// must then be 3 again; a gate that forgot to put it back would leave 1, the rejected
	// candidate.
	r.push_back({ "detect: the vertical angle is asked with the candidate as target, which is restored",
			"detect_25",
			at(C10, [](aigate::World &w, chrdata *c) {
				c->yvisang = 30;
				c->target = 3;
				w.chr(C12)->prop->pos.x = 5000;
				queries().vertical = 0;
			}),
			{ "chrHasLosToProp(chr10,prop11)", "chrIsVerticalAngleToTargetWithin(chr10,30,target=1)" },
			End::Consumed, detectNote("250.000", -1), {}, false, [](aigate::World &w) {
				EXPECT_EQ(w.chr(C10)->target, 3);
			} });
	r.push_back({ "detect: a legacy running character finds nobody and is not reported", "detect_25",
			at(LEGACY_CHR), {}, End::Consumed, detectNote("250.000", -1, 0, -1), {}, false,
			targets(LEGACY_CHR, -1) });
	r.push_back({ "detect: without a running character no note", "detect_25", nobodyAt(), {}, End::Consumed, "" });
	return r;
}

std::vector<Row> safetyRows()
{
	std::vector<Row> r;
	// Moves the given characters to team 1 and makes the group C10 plus those ids. The runner is
	// walked along with its mates but is not a near mate itself, which is why the expected checked
	// count is one more than the number of ids: three mates give checked=4 and nearby=3.
	auto mates = [](std::vector<s16> ids, s32 arghs) {
		return at(C10, [ids, arghs](aigate::World &w, chrdata *) {
			queries().arghs = arghs;
			for (s16 id : ids) {
				w.chr(id)->team = 1;
			}
			std::vector<s16> group = { C10 };
			group.insert(group.end(), ids.begin(), ids.end());
			aigate::fakes().teams[1] = teamTable({ group });
		});
	};
	// The scores expected for a running character fit one rule: 4 with no mate near, 5 with one or
	// two, 6 with three or more, and one less once there are hits. Here three mates give 6 - 1 =
	// 5. The number of hits does not matter, as the next row shows with 3 hits and the same 5.
	r.push_back({ "safety: three near mates and hits give 5", "safety_6", mates({ C11, C12, C13 }, 1), {},
			End::Taken, safetyNote(6, 5, 3, 4) });
	r.push_back({ "safety: 5 is not less than 5", "safety_5", mates({ C11, C12, C13 }, 3), {}, End::Consumed,
			safetyNote(5, 5, 3, 4) });
	r.push_back({ "safety: three near mates and no hits give 6", "safety_7", mates({ C11, C12, C13 }, 0), {},
			End::Taken, safetyNote(7, 6, 3, 4) });
	r.push_back({ "safety: no near mate and hits give 3", "safety_4", mates({}, 2), {}, End::Taken,
			safetyNote(4, 3, 0, 1) });
	r.push_back({ "safety: one mate and no hits give 5", "safety_5", mates({ C13 }, 0), {}, End::Consumed,
			safetyNote(5, 5, 1) });
	// At 3500 C13 no longer counts as near, though it is still checked. With hits the score is 4 -
	// 1 = 3, below 5.
	r.push_back({ "safety: a far or dead mate is not near", "safety_5",
			at(C10, [](aigate::World &w, chrdata *) {
				queries().arghs = 1;
				w.chr(C13)->prop->pos.x = 3500;
			}),
			{}, End::Taken, safetyNote(5, 3, 0) });
	r.push_back({ "safety: inactive", "safety_6", mates({ C11, C12, C13 }, 1), {}, End::Taken, "", {}, true });
	r.push_back({ "safety: without a team list 4 without hits", "safety_5",
			at(C10, [](aigate::World &, chrdata *) { aigate::fakes().teams.clear(); }), {}, End::Taken,
			safetyNote(5, 4, 0, 0) });
	// The threshold of 7 is chosen on purpose: the score handed back is 6, so a bare comparison
	// would branch. The false branch comes from the lack of a running character.
	r.push_back({ "safety: without a running character false with 6", "safety_7", nobodyAt(), {}, End::Consumed,
			safetyNote(7, 6, 0, 0, -1, 0) });
	// Not refusals: the report lets the gate go on.
	r.push_back({ "safety: a legacy mate is reported and counted", "safety_7", mates({ LEGACY_CHR }, 0), {},
			End::Taken, safetyNote(7, 5, 1, 2), { NOT_SOURCE } });
	// Three near mates already give the full score, so a walk that stopped there would return the
	// right 6. The fourth has to be visited all the same, because the warning about it and
	// nearby=4 are part of the result.
	r.push_back({ "safety: a legacy mate after three near mates is reported all the same", "safety_7",
			mates({ C11, C12, C13, LEGACY_CHR }, 0), {}, End::Taken, safetyNote(7, 6, 4, 5), { NOT_SOURCE } });
	// Two warnings are expected: one for the running character itself and one when the walk over
	// its team meets the legacy character in the list. C12 and C11 are near, which gives nearby=2
	// and a score of 5.
	r.push_back({ "safety: a legacy running character is reported, and its legacy mate", "safety_7", at(LEGACY_CHR),
			{}, End::Taken, safetyNote(7, 5, 2, 3, LEGACY_CHR), { NOT_SOURCE, NOT_SOURCE } });
	r.push_back({ "safety2: a legacy running character is reported", "safety2_7", at(LEGACY_CHR), {}, End::Taken,
			safety2Note(LEGACY_CHR, 3, 4, 1), { NOT_SOURCE, NOT_SOURCE } });
	r.push_back({ "safety2: a score below the threshold", "safety2_7", at(C10), {}, End::Taken,
			safety2Note(C10, 2, 4, 1) });
	r.push_back({ "safety2: a score at the threshold", "safety2_4", at(C10), {}, End::Consumed, "-" });
	r.push_back({ "safety2: inactive", "safety2_7", at(C10), {}, End::Taken, "", {}, true });
	return r;
}

std::vector<Row> movementRows()
{
	std::vector<Row> r;
	// The gates read the change in distance from the fake's distanceLost, so no character has to
	// move. A negative change means that the target has come closer, a positive one that it has
	// moved away.
	auto lost = [](s32 delta, s32 chrnum = C10) {
		return at(chrnum, [delta](aigate::World &, chrdata *) { aigate::fakes().distanceLost = delta; });
	};
	// Both signs are run because the gate compares the size of the change. 50 itself belongs to
	// none of the three gates: slowly needs less than 50, closer less than -50 and away more than
	// 50.
	for (s32 delta : { 50, -50 }) {
		r.push_back({ "slowly: exactly 50 is not slow", "slowly_0", lost(delta), {}, End::Consumed,
				slowlyNote(0, C10, delta, 0) });
	}
	r.push_back({ "slowly: 49 is slow, byte 0 tests the running character", "slowly_0", lost(-49), {}, End::Taken,
			slowlyNote(0, C10, -49, 1) });
	r.push_back({ "slowly: another character by reference", "slowly_11", lost(10), {}, End::Taken,
			slowlyNote(C11, C11, 10, 1) });
	r.push_back({ "slowly: inactive", "slowly_11", lost(10), {}, End::Taken, "", {}, true });
	// Unlike a legacy character, which is reported and then used, a reference that finds nobody
	// ends the gate: no note, and the list goes on behind the command.
	r.push_back({ "slowly: an unknown reference is refused", "slowly_77", lost(10), {}, End::Consumed, "",
			{ "missing runtime character id 77 (character rows=6)" } });
	r.push_back({ "slowly: a legacy running character is reported", "slowly_0", lost(10, LEGACY_CHR), {},
			End::Taken, slowlyNote(0, LEGACY_CHR, 10, 1), { NOT_SOURCE } });
	r.push_back({ "closer: -50 is not closer", "closer", lost(-50), {}, End::Consumed,
			movingNote("if_target_moving_closer", -50, 0) });
	r.push_back({ "closer: -51 is", "closer", lost(-51), {}, End::Taken,
			movingNote("if_target_moving_closer", -51, 1) });
	r.push_back({ "closer: inactive", "closer", lost(-51), {}, End::Taken, "", {}, true });
	r.push_back({ "away: 50 is not away", "away", lost(50), {}, End::Consumed,
			movingNote("if_target_moving_away", 50, 0) });
	r.push_back({ "away: 51 is", "away", lost(51), {}, End::Taken, movingNote("if_target_moving_away", 51, 1) });
	r.push_back({ "away: without a running character false", "away", [](aigate::World &w, chrdata **c, chopperobj **h) {
				 // The change is set to 99, enough for the true branch, yet the note has to say
				 // delta=0. Without a running character the distance must not be used at all.
				 at(C10, [](aigate::World &, chrdata *) { aigate::fakes().distanceLost = 99; })(w, c, h);
				 *c = nullptr;
			 },
			{}, End::Consumed, movingNote("if_target_moving_away", 0, 0) });
	return r;
}

const std::string BRANCH_BACKEND = " backend=graph.ai.condition.misc_branch+ai/ailists.json";

/* Squadron 3 lists the members given; every character has a model unless listed in without. */
airows::Setup squadron(std::vector<s16> ids, std::function<void(aigate::World &)> more = nullptr)
{
	// Replaces squadron 3 entirely, in the order given. That order matters for the squadron-dead
	// gate, where the last member with a model decides.
	return at(C10, [ids, more](aigate::World &w, chrdata *) {
		aigate::squadFakes().squadrons[3] = ids;
		if (more) {
			more(w);
		}
	});
}

// The value alive is a flag and not a count. It starts at 1, and each member with a model
// overwrites it, so the last such member decides. For a living C11 followed by a dead C12 it ends
// at 0 and the gate branches; in the opposite order it ends at 1.
std::string deadNote(s32 checked, s32 alive, s32 squad = 3)
{
	return "SCENARIO.GRAPH: AI condition if_squadron_is_dead chr_rows=6 checked=" + std::to_string(checked)
			+ " squadron=" + std::to_string(squad) + " alive=" + std::to_string(alive) + " label=7 branch="
			+ std::to_string(alive == 0) + " source={ai}" + BRANCH_BACKEND;
}

// The branch follows a strict comparison, so two members are more than 1 but not more than 2.
std::string countNote(s32 threshold, s32 checked, s32 count)
{
	return "SCENARIO.GRAPH: AI condition if_num_chrs_in_squadron_greater_than chr_rows=6 checked="
			+ std::to_string(checked) + " threshold=" + std::to_string(threshold) + " squadron=3 count="
			+ std::to_string(count) + " label=7 branch=" + std::to_string(threshold < count) + " source={ai}"
			+ BRANCH_BACKEND;
}

std::vector<Row> squadronRows()
{
	std::vector<Row> r;
	auto dead = [](std::vector<s32> nums) {
		return [nums](aigate::World &) {
			for (s32 n : nums) {
				queries().dead[n] = 1;
			}
		};
	};
	auto nomodel = [](std::vector<s32> nums) {
		return [nums](aigate::World &w) {
			for (s32 n : nums) {
				w.chr(n)->model = nullptr;
			}
		};
	};
	r.push_back({ "squadron dead: the last member with a model is dead, an earlier one lives", "squad_dead_3",
			squadron({ C11, C12 }, dead({ C12 })), {}, End::Taken, deadNote(2, 0) });
	r.push_back({ "squadron dead: the last lives, an earlier one is dead", "squad_dead_3",
			squadron({ C11, C12 }, dead({ C11 })), {}, End::Consumed, deadNote(2, 1) });
	// C12 is alive but has no model, so it does not overwrite what the dead C11 left behind. The
	// squadron counts as dead although checked is 2, because the count includes members without a
	// model.
	r.push_back({ "squadron dead: a last member without a model does not decide", "squad_dead_3",
			squadron({ C11, C12 }, [](aigate::World &w) {
				queries().dead[C11] = 1;
				w.chr(C12)->model = nullptr;
			}),
			{}, End::Taken, deadNote(2, 0) });
	r.push_back({ "squadron dead: in the dead action", "squad_dead_3",
			squadron({ C11 }, [](aigate::World &w) { w.chr(C11)->actiontype = ACT_DEAD; }), {}, End::Taken,
			deadNote(1, 0) });
	// With no model anywhere nothing touches the starting value of 1, so the squadron counts as
	// living. The next row gets the same answer from squadron 4, for which no list exists.
	r.push_back({ "squadron dead: no member with a model never branches", "squad_dead_3",
			squadron({ C11, C12 }, nomodel({ C11, C12 })), {}, End::Consumed, deadNote(2, 1) });
	r.push_back({ "squadron dead: without a list nothing is walked", "squad_dead_4", squadron({ C11 }), {},
			End::Consumed, deadNote(0, 1, 4) });
	// Number 99 belongs to no character and is left out of the count too, hence checked=1 for two
	// ids.
	r.push_back({ "squadron dead: ids without a character are skipped", "squad_dead_3",
			squadron({ 99, C11 }, dead({ C11 })), {}, End::Taken, deadNote(1, 0) });
	r.push_back({ "squadron dead: inactive", "squad_dead_3", squadron({ C11 }, dead({ C11 })), {}, End::Taken, "", {},
			true });
	r.push_back({ "squadron dead: a legacy member is reported and decides", "squad_dead_3",
			squadron({ C11, LEGACY_CHR }, dead({ LEGACY_CHR })), {}, End::Taken, deadNote(2, 0), { NOT_SOURCE } });
	r.push_back({ "if_true: always", "if_true", at(C10), {}, End::Taken,
			"SCENARIO.GRAPH: AI condition if_true label=7 branch=1 source={ai}" + BRANCH_BACKEND });
	r.push_back({ "if_true: inactive", "if_true", at(C10), {}, End::Taken, "", {}, true });
	r.push_back({ "count: two living members are more than one", "squad_gt_1", squadron({ C11, C12 }), {},
			End::Taken, countNote(1, 2, 2) });
	r.push_back({ "count: two are not more than two", "squad_gt_2", squadron({ C11, C12 }), {}, End::Consumed,
			countNote(2, 2, 2) });
	// Of the three members C11 is dead by the query and C12 is still coming round from being
	// drugged, so C13 alone is counted. Checked stays at 3, since it counts the visited members
	// and not the fit ones.
	r.push_back({ "count: the dead, the knocked-out and the prop-less are not counted", "squad_gt_1",
			squadron({ C11, C12, C13 }, [](aigate::World &w) {
				queries().dead[C11] = 1;
				w.chr(C12)->actiontype = ACT_DRUGGEDCOMINGUP;
			}),
			{}, End::Consumed, countNote(1, 3, 1) });
	r.push_back({ "count: inactive", "squad_gt_1", squadron({ C11, C12 }), {}, End::Taken, "", {}, true });
	r.push_back({ "count: a legacy member is reported and counted", "squad_gt_2", squadron({ C11, C12, LEGACY_CHR }),
			{}, End::Taken, countNote(2, 3, 3), { NOT_SOURCE } });
	return r;
}

std::string naturalNote(s32 branch, bool chr = true, const char *current = "mod:anim_20")
{
	const bool is20 = std::string(current) == "mod:anim_20";
	return std::string("SCENARIO.GRAPH: AI condition if_natural_anim chr_rows=") + (chr ? "6" : "6")
			+ " source_chr=" + (chr ? "10" : "-1")
			+ " anim_id=mod:anim_20 anim_source=mods/gates/anims/anim_20.qvanim clip_bytes=2048 current_anim_id="
			+ (chr ? current : "none") + " current_anim_source="
			+ (chr ? (is20 ? "mods/gates/anims/anim_20.qvanim" : "mods/gates/anims/anim_21.qvanim") : "none")
			+ " current_clip_bytes=" + (chr ? (is20 ? "2048" : "1024") : "0") + " label=7 branch="
			+ std::to_string(branch) + " source={ai}" + BRANCH_BACKEND;
}

// A gate that looked at a vehicle names the objects file as a further source. The ending is tied
// to vehicle_rows, so rows that use a vehicle only have to give its count and type.
std::string yNote(s32 chr, s32 target, const char *y, s32 comparison, s32 branch, s32 vehicle_rows = 0,
		s32 vehicle_type = -1, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI condition if_y chr=" + std::to_string(chr) + " chr_rows=" + std::to_string(rows)
			+ " target_chr=" + std::to_string(target) + " vehicle_rows=" + std::to_string(vehicle_rows)
			+ " source_vehicle_type=" + std::to_string(vehicle_type) + " y=" + y + " cutoff=-200 comparison="
			+ std::to_string(comparison) + " label=7 branch=" + std::to_string(branch)
			+ " source={ai} objects={objects} backend=graph.ai.condition.misc_branch+ai/ailists.json"
			+ (vehicle_rows > 0 ? "+objects.json" : "");
}

std::vector<Row> heightRows()
{
	std::vector<Row> r;
	// The cast keeps the number within the byte that the character stores: 200 stays 200 and does
	// not turn negative. The character is dropped after the world is built, as in nobodyAt.
	auto natural = [](s32 anim, bool chr = true) {
		return [anim, chr](aigate::World &w, chrdata **c, chopperobj **h) {
			at(C10, [anim](aigate::World &, chrdata *self) { self->naturalanim = (u8)anim; })(w, c, h);
			if (!chr) {
				*c = nullptr;
			}
		};
	};
	r.push_back({ "natural: the running character's natural animation", "natural_20", natural(20), {}, End::Taken,
			naturalNote(1) });
	r.push_back({ "natural: another one", "natural_20", natural(21), {}, End::Consumed,
			naturalNote(0, true, "mod:anim_21") });
	r.push_back({ "natural: inactive", "natural_20", natural(20), {}, End::Taken, "", {}, true });
	r.push_back({ "natural: a byte above 127 is the animation's own number", "natural_200", natural(200), {},
			End::Taken,
			"SCENARIO.GRAPH: AI condition if_natural_anim chr_rows=6 source_chr=10 anim_id=mod:anim_200 "
			"anim_source=mods/gates/anims/anim_200.qvanim clip_bytes=512 current_anim_id=mod:anim_200 "
			"current_anim_source=mods/gates/anims/anim_200.qvanim current_clip_bytes=512 label=7 branch=1 source={ai}"
					+ BRANCH_BACKEND });
	r.push_back({ "natural: without a running character false", "natural_20", natural(20, false), {}, End::Consumed,
			naturalNote(0, false) });
	// The character's current animation is 22 as well, but the refusal names the natural one and
	// not current_natural: the list's animation is resolved first and ends the gate. The next row
	// has a good list animation and a bad current one, and so reaches the second refusal.
	r.push_back({ "natural: an animation without a clip is refused", "natural_22", natural(22), {}, End::Consumed,
			"", { "unresolved natural animation catalog id for runtime animation 22" } });
	r.push_back({ "natural: a current animation without a clip is refused", "natural_20", natural(23), {},
			End::Consumed, "", { "unresolved current_natural animation catalog id for runtime animation 23" } });
	r.push_back({ "natural: a legacy running character is reported", "natural_20",
			at(LEGACY_CHR, [](aigate::World &, chrdata *c) { c->naturalanim = 20; }), {}, End::Taken,
			[] {
				// The 13 characters of source_chr=10 are replaced by the legacy character's
				// number, 100. The rest of the note must be the same as for a source character, as
				// a report does not change the answer.
				std::string n = naturalNote(1);
				return n.replace(n.find("source_chr=10"), 13, "source_chr=100");
			}(),
			{ NOT_SOURCE } });
	auto height = [](f32 y) {
		return at(C10, [y](aigate::World &w, chrdata *) { w.chr(C11)->prop->pos.y = y; });
	};
	r.push_back({ "if_y: 0xff38 is -200, below it", "y_11_0", height(-201), {}, End::Taken,
			yNote(C11, C11, "-201.000", 0, 1) });
	r.push_back({ "if_y: at -200 not below", "y_11_0", height(-200), {}, End::Consumed,
			yNote(C11, C11, "-200.000", 0, 0) });
	r.push_back({ "if_y: above", "y_11_1", height(-199), {}, End::Taken, yNote(C11, C11, "-199.000", 1, 1) });
	r.push_back({ "if_y: comparison 2 never", "y_11_2", height(-500), {}, End::Consumed,
			yNote(C11, C11, "-500.000", 2, 0) });
	r.push_back({ "if_y: inactive", "y_11_0", height(-201), {}, End::Taken, "", {}, true });
	r.push_back({ "if_y: an unknown reference is no character, and false", "y_77_0", height(-201), {}, End::Consumed,
			yNote(UNKNOWN, -1, "0.000", 0, 0) });
	auto chopperAt = [](s32 target, f32 y, bool chopper = true) {
		// Reference 246 belongs to a list run by a vehicle, so the character is dropped and a
		// vehicle put in its place. The target pointer is set in the hovercar case too, so that
		// row shows that the hovercar's type, and not an empty target, leads to false.
		return [target, y, chopper](aigate::World &w, chrdata **c, chopperobj **h) {
			at(C10)(w, c, h);
			*c = nullptr;
			*h = chopper ? w.chopper : w.hovercar;
			g_ChopperTarget = target >= 0 ? w.chr(target)->prop : nullptr;
			if (target >= 0) {
				w.chr(target)->prop->pos.y = y;
			}
		};
	};
	r.push_back({ "if_y: 246 reads the chopper's target", "y_246_0", chopperAt(C12, -300), {}, End::Taken,
			yNote(246, C12, "-300.000", 0, 1, 11, 57) });
	// Without a target there is no character and the height reads 0.000. The last argument is
	// chr_rows, which is 0 here, while the vehicle itself is still reported with its 11 rows and
	// type 57.
	r.push_back({ "if_y: 246 without a target is false", "y_246_0", chopperAt(-1, 0), {}, End::Consumed,
			yNote(246, -1, "0.000", 0, 0, 11, 57, 0) });
	r.push_back({ "if_y: 246 on the hovercar has no chopper target", "y_246_0", chopperAt(C12, -300, false), {},
			End::Consumed, yNote(246, -1, "0.000", 0, 0, 11, 55, 0) });
	r.push_back({ "if_y: 246 inactive", "y_246_0", chopperAt(C12, -300), {}, End::Taken, "", {}, true });
	return r;
}

std::vector<Row> timerRows()
{
	std::vector<Row> r;
	auto timer = [](s32 value, bool chr = true) {
		return [value, chr](aigate::World &w, chrdata **c, chopperobj **h) {
			at(C10, [value](aigate::World &, chrdata *self) { self->soundtimer = value; })(w, c, h);
			if (!chr) {
				*c = nullptr;
			}
		};
	};
	auto note = [](s32 timer, s32 comparison, s32 branch, s32 source = C10) {
		return "SCENARIO.GRAPH: AI condition if_sound_timer chr_rows=6 source_chr=" + std::to_string(source)
				+ " value=256 timer=" + std::to_string(timer) + " comparison=" + std::to_string(comparison)
				+ " label=7 branch=" + std::to_string(branch) + " source={ai}" + BRANCH_BACKEND;
	};
	r.push_back({ "timer: above", "timer_0", timer(257), {}, End::Taken, note(257, 0, 1) });
	r.push_back({ "timer: equal is neither", "timer_0", timer(256), {}, End::Consumed, note(256, 0, 0) });
	r.push_back({ "timer: below", "timer_1", timer(255), {}, End::Taken, note(255, 1, 1) });
	r.push_back({ "timer: comparison 2 never", "timer_2", timer(0), {}, End::Consumed, note(0, 2, 0) });
	r.push_back({ "timer: inactive", "timer_1", timer(255), {}, End::Taken, "", {}, true });
	// The note shows a timer of -1, which is below 256, and comparison 1 asks for below. The
	// branch is nevertheless 0, so the lack of a running character is decided apart from the
	// comparison.
	r.push_back({ "timer: without a running character false", "timer_1", timer(0, false), {}, End::Consumed,
			note(-1, 1, 0, -1) });
	r.push_back({ "timer: a legacy running character is reported", "timer_1",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				at(LEGACY_CHR, [](aigate::World &, chrdata *self) { self->soundtimer = 300; })(w, c, h);
			},
			{}, End::Consumed, note(300, 1, 0, LEGACY_CHR), { NOT_SOURCE } });
	// C10 stands at height 0, so dy is the whole difference. The sign is dropped before the
	// comparison: -99.5 appears as 99.500, and only its size counts against 100.
	auto ydiff = [](f32 dy, bool target = true) {
		return at(C10, [dy, target](aigate::World &w, chrdata *) {
			w.chr(C11)->prop->pos.y = dy;
			aigate::squadFakes().target = target ? w.chr(C11)->prop : nullptr;
		});
	};
	auto dnote = [](const char *diff, s32 branch) {
		return std::string("SCENARIO.GRAPH: AI condition if_target_y_difference_less_than chr_rows=6 source_chr=10 "
						   "threshold=10 diff=")
				+ diff + " label=7 branch=" + std::to_string(branch) + " source={ai}" + BRANCH_BACKEND;
	};
	r.push_back({ "y difference: 99.5 below is less than 100", "ydiff_10", ydiff(-99.5f), {}, End::Taken,
			dnote("99.500", 1) });
	r.push_back({ "y difference: 100 is not", "ydiff_10", ydiff(100), {}, End::Consumed, dnote("100.000", 0) });
	// The difference is 0 and would pass the test against 100, so the false branch can come only
	// from the absent target.
	r.push_back({ "y difference: without a target false with 0", "ydiff_10", ydiff(0, false), {}, End::Consumed,
			dnote("0.000", 0) });
	r.push_back({ "y difference: inactive", "ydiff_10", ydiff(-99.5f), {}, End::Taken, "", {}, true });
	return r;
}

const std::string EFFECT_BACKEND = " backend=graph.ai.action.misc_effect+ai/ailists.json";
const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";

std::string effect(const std::string &rest)
{
	return "SCENARIO.GRAPH: AI action " + rest + " source={ai}" + EFFECT_BACKEND;
}

std::vector<Row> effectRows()
{
	std::vector<Row> r;
	// Player 1 is made current on purpose, so that a gate which simply used the current player
	// would record @player1. chr_rows is 0 because the character found belongs to a player and not
	// to the rows of the source.
	r.push_back({ "explosions: round a player, as that player", "explosions_0",
			at(C10, [](aigate::World &, chrdata *) { setCurrentPlayerNum(1); }),
			{ "playerSurroundWithExplosions(0)@player0" }, End::Consumed,
			effect("chr_explosions chr=0 chr_rows=0 target_chr=0 player_checked=1"), {}, false,
			[](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, 1); } });
	r.push_back({ "explosions: not round an ordinary character (the legacy path ends at the current player)",
			"explosions_11", at(C10), {}, End::Consumed,
			effect("chr_explosions chr=11 chr_rows=6 target_chr=11 player_checked=0") });
	r.push_back({ "explosions: inactive", "explosions_0", at(C10), { "playerSurroundWithExplosions(0)@player0" },
			End::Consumed, "", {}, true });
	r.push_back({ "explosions: an unknown reference is refused", "explosions_77", at(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "tinted glass", "tinted_1", at(C10, [](aigate::World &, chrdata *) { g_TintedGlassEnabled = 0; }), {},
			End::Consumed, effect("set_tinted_glass_enabled enabled=1"), {}, false,
			[](aigate::World &) { EXPECT_EQ(g_TintedGlassEnabled, 1); } });
	// A vehicle's list has no running character, so the pointer is cleared. With any set to false
	// the vehicle goes too, which is the row with vehicle_rows=0 and type -1.
	auto vehicle = [](bool chopper, bool any = true) {
		return [chopper, any](aigate::World &w, chrdata **c, chopperobj **h) {
			at(C10)(w, c, h);
			*c = nullptr;
			*h = !any ? nullptr : chopper ? w.chopper : w.hovercar;
		};
	};
	const std::string rocketBackend = "objects={objects} backend=graph.ai.action.misc_effect+ai/ailists.json+objects.json";
	r.push_back({ "rocket: from the chopper", "rocket_1", vehicle(true), { "chopperFireRocket(chopper,1)" },
			End::Consumed,
			"SCENARIO.GRAPH: AI action hovercopter_fire_rocket vehicle_rows=11 source_vehicle_type=57 side=1 "
			"source={ai} " + rocketBackend });
	r.push_back({ "rocket: inactive", "rocket_1", vehicle(true), { "chopperFireRocket(chopper,1)" }, End::Consumed,
			"", {}, true });
	r.push_back({ "rocket: without a vehicle nothing fires (the legacy path asks nothing)", "rocket_1",
			vehicle(true, false), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action hovercopter_fire_rocket vehicle_rows=0 source_vehicle_type=-1 side=1 "
			"source={ai} " + rocketBackend });
	// The report does stop the effect here, unlike the reports on legacy characters: the call list
	// is empty. The note is still written and carries the type that was found, 55.
	r.push_back({ "rocket: a hovercar is reported and fires nothing (the legacy path fires)", "rocket_1",
			vehicle(false), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action hovercopter_fire_rocket vehicle_rows=11 source_vehicle_type=55 side=1 "
			"source={ai} " + rocketBackend,
			{ "runtime vehicle pointer is source type 55, expected source vehicle type 57 or 57" } });
	auto blur = [](s16 amount) {
		return at(C10, [amount](aigate::World &w, chrdata *) { w.chr(C11)->blurdrugamount = amount; });
	};
	auto blurIs = [](s16 amount) { return [amount](aigate::World &w) { EXPECT_EQ(w.chr(C11)->blurdrugamount, amount); }; };
	r.push_back({ "blur: up", "blur_up", blur(10), {}, End::Consumed,
			effect("chr_adjust_motion_blur chr=11 chr_rows=6 target_chr=11 amount=5 mode=1"), {}, false, blurIs(15) });
	r.push_back({ "blur: down", "blur_down", blur(10), {}, End::Consumed,
			effect("chr_adjust_motion_blur chr=11 chr_rows=6 target_chr=11 amount=5 mode=0"), {}, false, blurIs(5) });
	// 32765 + 5 = 32770 is more than a signed 16-bit value can hold. The amount has to stop at
	// 32767; without the limit it would wrap round to -32766 and the blur would vanish.
	r.push_back({ "blur: held at the top", "blur_up", blur(32765), {}, End::Consumed, "-", {}, false, blurIs(32767) });
	r.push_back({ "blur: an unknown reference is refused", "blur_77", blur(10), {}, End::Consumed, "", { MISSING_77 },
			false, blurIs(10) });
	r.push_back({ "punch: starts", "punch_1", at(C10), { "chrTryPunch(chr10,1)" }, End::Taken,
			effect("punch_or_kick chr_rows=6 source_chr=10 reverse=1 label=7 branch=1") });
	r.push_back({ "punch: does not start", "punch_1",
			at(C10, [](aigate::World &, chrdata *) { queries().tryResult = 0; }), { "chrTryPunch(chr10,1)" },
			End::Consumed, effect("punch_or_kick chr_rows=6 source_chr=10 reverse=1 label=7 branch=0") });
	r.push_back({ "punch: without a running character false", "punch_1", nobodyAt(), {}, End::Consumed,
			effect("punch_or_kick chr_rows=6 source_chr=-1 reverse=1 label=7 branch=0") });
	r.push_back({ "pounce: starts", "pounce",
			at(C10, [](aigate::World &, chrdata *c) { c->pouncebits = 5; }), { "chrTrySkJump(chr10)" }, End::Taken,
			effect("mini_zozevo_try_pounce chr_rows=6 source_chr=10 pouncebits=5 arg0=3 arg1=258 arg2=4 label=7 "
				   "branch=1") });
	// With no character to read from, the note gives pouncebits as 255, while the arguments from
	// the list are still printed in full. No call is made.
	r.push_back({ "pounce: without a running character", "pounce", nobodyAt(), {}, End::Consumed,
			effect("mini_zozevo_try_pounce chr_rows=6 source_chr=-1 pouncebits=255 arg0=3 arg1=258 arg2=4 label=7 "
				   "branch=0") });
	r.push_back({ "avoid", "avoid", at(C10), { "chrAvoid(chr10)" }, End::Consumed,
			effect("avoid chr_rows=6 source_chr=10 applied=1") });
	r.push_back({ "avoid: without a running character", "avoid", nobodyAt(), {}, End::Consumed,
			effect("avoid chr_rows=6 source_chr=-1 applied=0") });
	r.push_back({ "avoid: inactive", "avoid", at(C10), { "chrAvoid(chr10)" }, End::Consumed, "", {}, true });
	r.push_back({ "title: the advance comes before the mode", "title_init_4", at(C10), { "titleInitFromAiCmd(4)@3" },
			End::Consumed, effect("title_init_mode mode=4") });
	r.push_back({ "title: inactive, the same order", "title_init_4", at(C10), { "titleInitFromAiCmd(4)@3" },
			End::Consumed, "", {}, true });
	r.push_back({ "exit title: while the mode changes", "exit_title",
			at(C10, [](aigate::World &, chrdata *) { queries().titleChanging = 1; }), { "titleExit()" }, End::Taken,
			effect("try_exit_title label=7 branch=1") });
	r.push_back({ "exit title: else nothing", "exit_title", at(C10), {}, End::Consumed,
			effect("try_exit_title label=7 branch=0") });
	r.push_back({ "sparks", "sparks_11", at(C10), { "chrDrZudedoEmitSparks(chr11)" }, End::Consumed,
			effect("chr_emit_sparks chr=11 chr_rows=6 target_chr=11") });
	r.push_back({ "sparks: inactive", "sparks_11", at(C10), { "chrDrZudedoEmitSparks(chr11)" }, End::Consumed, "", {},
			true });
	r.push_back({ "sparks: an unknown reference is refused", "sparks_77", at(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	return r;
}

/* C10 is the player character of slot 0 when player is set; the main player's eyespy drone is C12. */
airows::Setup spying(bool player, bool drone = true)
{
	// A target of 3 is set beforehand so that "unchanged" can be told from both "found" and
	// "cleared". For the player case the running character is replaced by the player's own, and
	// p1p2 = 0 leads to players[0], where the drone has been hung.
	return [player, drone](aigate::World &w, chrdata **c, chopperobj **h) {
		at(C10)(w, c, h);
		// The player keeps a pointer to the drone, so it has to outlive the setup. It is emptied
		// on each run, so nothing from an earlier row remains, and it borrows C12's prop: to see
		// the drone is to get C12's prop index as target.
		static eyespy spy;
		spy = eyespy();
		spy.prop = w.chr(C12)->prop;
		w.players[0]->eyespy = drone ? &spy : nullptr;
		(*c)->target = 3;
		if (player) {
			*c = w.chr(PLAYER_CHR);
			(*c)->target = 3;
			(*c)->p1p2 = 0;
		}
	};
}

// Adds the weapons to the catalog that the weapon rows need. Number 12 is left unregistered,
// because one row depends on it being unknown, so registering it here would break that row.
class ScenarioAiSafetyGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		for (s32 num : { 5, 10, 17 }) {
			asset_entry *weapon = assetCatalogRegister(("base:weapon_" + std::to_string(num)).c_str(), ASSET_WEAPON);
			ASSERT_TRUE(weapon);
			weapon->runtime_index = num;
		}
	}

	void TearDown() override
	{
		// These globals point into a row's world or at the static stage table. They are cleared
		// before the base class takes its part down, so that a later test cannot read through
		// them.
		g_ChopperTarget = nullptr;
		g_Stages = nullptr;
		g_NumStages = 0;
		RowTest::TearDown();
	}
};

TEST_F(ScenarioAiSafetyGates, DetectionRows)
{
	runRows(detectionRows());
}

TEST_F(ScenarioAiSafetyGates, SafetyRows)
{
	runRows(safetyRows());
}

/* The rows of one gate again, each with the gate's note written already (the note alone needs the counts, so the
 * gate may walk more cheaply then): the same calls, end, warnings and targets, and no note. */
static std::vector<Row> afterTheNote(const std::vector<Row> &rows, const char *prefix,
		s32 scenario_source_graph_state::*logged)
{
	std::vector<Row> out;
	for (Row r : rows) {
		// Inactive rows write no note anyway and are left out. The prefix has to match from the
		// first character, so "safety_" does not take in the safety2_ lists, nor "detect_" the
		// same_floor ones.
		if (r.inactive || std::string(r.list).rfind(prefix, 0) != 0) {
			continue;
		}
		const airows::Setup setup = r.setup;
		r.setup = [setup, logged](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
			setup(w, chr, hovercar);
			// Set after the row's own setup, so that nothing done there can undo it. The gate then
			// believes that its note has been written in this activation.
			s_ActiveScenarioGraphs.*logged = 1;
		};
		r.note = "";
		out.push_back(r);
	}
	return out;
}

TEST_F(ScenarioAiSafetyGates, AfterTheNoteTheSearchAndTheScoreGiveTheSameAnswers)
{
	using G = scenario_source_graph_state;
	const std::vector<Row> detect = afterTheNote(detectionRows(), "detect_", &G::ai_condition_detect_enemy_logged);
	const std::vector<Row> safety = afterTheNote(safetyRows(), "safety_", &G::ai_condition_if_safety_less_than_logged);
	// The rows are picked by name prefix, so renamed lists would leave the selection empty and the
	// test would pass without running anything. The lower bound turns that into a failure.
	ASSERT_GE(detect.size(), 8u);
	ASSERT_GE(safety.size(), 8u);
	runRows(detect);
	runRows(safety);
}

TEST_F(ScenarioAiSafetyGates, MovementRows)
{
	runRows(movementRows());
}

TEST_F(ScenarioAiSafetyGates, SquadronRows)
{
	runRows(squadronRows());
}

TEST_F(ScenarioAiSafetyGates, HeightAndAnimationRows)
{
	runRows(heightRows());
}

TEST_F(ScenarioAiSafetyGates, TimerAndHeightDifferenceRows)
{
	runRows(timerRows());
}

TEST_F(ScenarioAiSafetyGates, EffectRows)
{
	runRows(effectRows());
}

TEST_F(ScenarioAiSafetyGates, TheEyespyIsLookedForByPlayerCharactersOnly)
{
	auto note = [](s32 rows, s32 source, s32 checked, s32 spyRows, s32 spy, s32 branch) {
		return effect("set_target_to_eyespy_if_in_sight chr_rows=" + std::to_string(rows) + " source_chr="
				+ std::to_string(source) + " player_checked=" + std::to_string(checked) + " target_chr_rows="
				+ std::to_string(spyRows) + " source_target_chr=" + std::to_string(spy) + " label=7 branch="
				+ std::to_string(branch));
	};
	// The drone's index is looked up in the same world. Without a sighting the target must be 3
	// again, the value spying() put there, even though the gate lent the field to the sight check
	// in between.
	auto targetIs = [](s32 chrnum, bool spied) {
		return [chrnum, spied](aigate::World &w) {
			chrdata *c = w.chr(chrnum);
			EXPECT_EQ(c->target, spied ? (s16)propGetIndexByChrId(c, C12) : 3);
		};
	};
	runRows({ { "a player character sees the drone", "eyespy", spying(true), { "chrCheckCanSeeTarget(chr0,target=2)" },
					  End::Taken, note(0, 0, 1, 6, C12, 1), {}, false, targetIs(PLAYER_CHR, true) },
			{ "a player character does not see it: the target comes back", "eyespy",
					[](aigate::World &w, chrdata **c, chopperobj **h) {
						spying(true)(w, c, h);
						queries().canSee = 0;
					},
					{ "chrCheckCanSeeTarget(chr0,target=2)" }, End::Consumed, note(0, 0, 1, 6, C12, 0), {}, false,
					targetIs(PLAYER_CHR, false) },
			{ "without a drone nothing is asked", "eyespy", spying(true, false), {}, End::Consumed,
					note(0, 0, 1, 0, -1, 0), {}, false, targetIs(PLAYER_CHR, false) },
			{ "an ordinary character takes the false branch and keeps its target", "eyespy", spying(false), {},
					End::Consumed, note(6, C10, 0, 0, -1, 0), {}, false, targetIs(C10, false) },
			{ "inactive: the legacy path looks for every character", "eyespy", spying(false),
					{ "chrCheckCanSeeTarget(chr10,target=2)" }, End::Taken, "", {}, true } });
}

TEST_F(ScenarioAiSafetyGates, AnObjectIsNearAPadInsideABoxOf200UpAndDown)
{
	// Tag 2's object against pad 3, within 100 east-west and north-south.
	auto placed = [](f32 dx, f32 dy, f32 dz) {
		// The object is placed relative to the pad as it is unpacked, so the offsets hold wherever
		// pad 3 lies. The flag is set before the lookup by tag, and the assertion ends the setup
		// if the tag leads to no object with a prop.
		return at(C10, [dx, dy, dz](aigate::World &w, chrdata *) {
			pad p;
			padUnpack(3, PADFIELD_POS, &p);
			w.objects[2]->hidden |= OBJHFLAG_TAGGED;
			defaultobj *obj = objFindByTagId(2);
			ASSERT_TRUE(obj && obj->prop);
			coord &o = obj->prop->pos;
			o.x = p.pos.x + dx;
			o.y = p.pos.y + dy;
			o.z = p.pos.z + dz;
		});
	};
	auto note = [](s32 branch) {
		return "SCENARIO.GRAPH: AI condition if_object_distance_to_pad_less_than tag=2 object_rows=11 pad=3 found=1 "
			   "pad_rows=12 distance=100.000 label=7 branch="
				+ std::to_string(branch)
				+ " source={ai} objects={objects} pads={pads} "
				  "backend=graph.ai.action.misc_effect+ai/ailists.json+objects.json+pads.json";
	};
	// The first row shows the shape of the region. With 99, 199 and -99 the straight distance is
	// about 243 and even the horizontal one is 140, both over 100. The row is taken all the same,
	// so each axis is compared by itself. The three rows after it sit exactly on a face and are
	// outside.
	runRows({ { "inside", "objpad_2_3", placed(99, 199, -99), {}, End::Taken, note(1) },
			{ "200 up is outside", "objpad_2_3", placed(0, 200, 0), {}, End::Consumed, note(0) },
			{ "200 down is outside", "objpad_2_3", placed(0, -200, 0), {}, End::Consumed, note(0) },
			{ "100 across is outside", "objpad_2_3", placed(0, 0, 100), {}, End::Consumed, note(0) },
			{ "inactive", "objpad_2_3", placed(99, 199, -99), {}, End::Taken, "", {}, true },
			{ "a pad outside the table is refused", "objpad_2_40", placed(0, 0, 0), {}, End::Consumed, "",
					{ "missing runtime pad id 40 (pad rows=12)" } } });
}

/* The first count numbers of the main generator after rngSetSeed (seed), from the python model. */
std::vector<u32> modelDraws(u64 seed, int count)
{
	// The seed goes to the script in hex, and its output is read as hex words parted by white
	// space. The expected numbers thus come from a second implementation and not from the
	// generator under test.
	char hex[32];
	snprintf(hex, sizeof(hex), "%llx", (unsigned long long)seed);
	std::string out;
	EXPECT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/mathref.py' rng " + hex
							 + " " + std::to_string(count),
						 &out));
	std::vector<u32> draws;
	std::istringstream in(out);
	for (std::string word; in >> word;) {
		draws.push_back((u32)std::stoul(word, nullptr, 16));
	}
	EXPECT_EQ(draws.size(), (size_t)count) << out;
	// The expectation above only records a failure and goes on. Cutting or filling the list to the
	// wanted length keeps callers that index draws[0] and draws[1] within bounds after a failed
	// run.
	draws.resize((size_t)count);
	return draws;
}

TEST_F(ScenarioAiSafetyGates, TheFaceImagesChangeOnEveryFourthFrameFor7)
{
	// 7 for both: a new pair on frames 2, 6 and 10 only, the left image drawn first.
	for (s32 frame = 0; frame <= 11; frame++) {
		SCOPED_TRACE(frame);
		// A new world for each frame, so that images drawn on frame 2 cannot pass for the
		// unchanged ones on frame 3. The seed differs by frame as well, which ties the expected
		// pair to its own frame.
		freshWorld();
		chrdata *chr = nullptr;
		chopperobj *h = nullptr;
		at(C10)(world, &chr, &h);
		chrdata *face = world.chr(C11);
		face->drzudedoimage_left = 3;
		face->drzudedoimage_right = 4;
		g_Vars.lvframenum = frame;
		rngSetSeed(1234 + frame);
		u32 left = 3, right = 4;
		// Of the frames 0 to 11 this selects 2, 6 and 10. Elsewhere the expectation stays at the 3
		// and 4 written beforehand. A drawn value is taken modulo 6, so the images run from 0 to
		// 5, and the first number belongs to the left one.
		if (frame % 4 == 2) {
			const std::vector<u32> draws = modelDraws(1234 + frame, 2);
			left = draws[0] % 6;
			right = draws[1] % 6;
		}
		runHandler("zudedo_7_7", chr, nullptr);
		// Two command bytes and three argument bytes: the offset moves on by 5 whether or not new
		// images were drawn.
		EXPECT_EQ(g_Vars.aioffset, 5u);
		EXPECT_EQ(face->drzudedoimage_left, left);
		EXPECT_EQ(face->drzudedoimage_right, right);
	}
	// 8 always draws; any other value is stored by its low four bits.
	freshWorld();
	chrdata *chr = nullptr;
	chopperobj *h = nullptr;
	at(C10)(world, &chr, &h);
	// Frame 1 is one on which 7 would draw nothing, so a new right image here comes from the 8.
	// The left value is stored without a draw, so the right image gets the first number of the
	// sequence and not the second.
	g_Vars.lvframenum = 1;
	rngSetSeed(99);
	const u32 right = modelDraws(99, 1)[0] % 6;
	LogMark mark;
	runHandler("zudedo_8_19", chr, nullptr);
	EXPECT_EQ(world.chr(C11)->drzudedoimage_left, 3u);
	EXPECT_EQ(world.chr(C11)->drzudedoimage_right, right);
	EXPECT_EQ(scnstage::count(mark, allPaths(effect("set_dr_zudedo_images chr=11 chr_rows=6 target_chr=11 right=8 left=19"))), 1u);
}

TEST_F(ScenarioAiSafetyGates, TheScanDistanceComesFromTheTeamScanDistance)
{
	// C11 stands at the scan distance less one, C12 at it plus one: only C11 is found.
	const struct {
		// The three cases cover both special values and an ordinary one: 255 gives 9999, 0 gives
		// 1500 and 10 gives 400. The text is the form in which the note prints the distance.
		u8 teamscandist;
		f32 scan;
		const char *text;
	} cases[] = { { 255, 9999.0f, "9999.000" }, { 0, 1500.0f, "1500.000" }, { 10, 400.0f, "400.000" } };
	for (const auto &c : cases) {
		runRow({ c.text, "same_floor", at(C10, [c](aigate::World &w, chrdata *self) {
					self->teamscandist = c.teamscandist;
					w.chr(C11)->prop->pos.x = c.scan - 1;
					w.chr(C12)->prop->pos.x = -(c.scan + 1);
				}),
				{}, End::Taken, sameFloorNote(c.text, C11), {}, false, targets(C10, C11) });
		// The same world with C11 exactly at the scan distance. Nobody is found, so the limit is
		// exclusive: for 400, an enemy at 399 counts and one at 400 does not.
		runRow({ c.text, "same_floor", at(C10, [c](aigate::World &w, chrdata *self) {
					self->teamscandist = c.teamscandist;
					w.chr(C11)->prop->pos.x = c.scan;
					w.chr(C12)->prop->pos.x = -(c.scan + 1);
				}),
				{}, End::Consumed, sameFloorNote(c.text, -1), {}, false, targets(C10, -1) });
	}
}

TEST_F(ScenarioAiSafetyGates, TheFirstStageOfTheTableSearchesAtAnyDistance)
{
	// Both enemies are far beyond 1500, so only the missing limit can let one be found, and the
	// nearer one at 8000 still has to win. The note keeps saying scan=1500.000, because the
	// distance is worked out as usual and then not applied.
	auto far = [](s32 stagenum) {
		return at(C10, [stagenum](aigate::World &w, chrdata *) {
			g_Vars.stagenum = stagenum;
			w.chr(C11)->prop->pos.x = 8000;
			w.chr(C12)->prop->pos.x = 9000;
		});
	};
	runRows({ { "first stage: any distance", "same_floor", far(STAGE_FIRST), {}, End::Taken,
					  sameFloorNote("1500.000", C11), {}, false, targets(C10, C11) },
			{ "another stage: within the scan only", "same_floor", far(STAGE_OTHER), {}, End::Consumed,
					sameFloorNote("1500.000", -1), {}, false, targets(C10, -1) } });
}

TEST_F(ScenarioAiSafetyGates, TheCurrentPlayersWeaponIsNamed)
{
	// Without a current player the weapon fake would still answer 17, a weapon that branches. The
	// row expects none and the false branch, so the gate must look for the player before it trusts
	// the number.
	auto weapon = [](s32 num, bool player = true) {
		return at(C10, [num, player](aigate::World &, chrdata *) {
			queries().weapon = num;
			if (!player) {
				g_Vars.currentplayer = nullptr;
			}
		});
	};
	auto note = [](const char *id, s32 branch) {
		return std::string("SCENARIO.GRAPH: AI condition if_player_using_cmp_or_ar34 weapon_id=") + id
				+ " label=7 branch=" + std::to_string(branch) + " source={ai}" + BACKEND;
	};
	runRows({ { "weapon 10", "cmp_or_ar34", weapon(10), {}, End::Taken, note("base:weapon_10", 1) },
			{ "weapon 17", "cmp_or_ar34", weapon(17), {}, End::Taken, note("base:weapon_17", 1) },
			{ "weapon 5", "cmp_or_ar34", weapon(5), {}, End::Consumed, note("base:weapon_5", 0) },
			{ "inactive", "cmp_or_ar34", weapon(17), {}, End::Taken, "", {}, true },
			{ "no current player", "cmp_or_ar34", weapon(17, false), {}, End::Consumed, note("none", 0) },
			{ "a weapon the catalog does not name is refused", "cmp_or_ar34", weapon(12), {}, End::Consumed, "",
					{ "unresolved current player weapon catalog id for runtime weapon 12" } } });
}

TEST_F(ScenarioAiSafetyGates, TheDetectNoteNamesTheSearch)
{
	runRows({ { "detect: note", "detect_25", at(C10), { "chrHasLosToProp(chr10,prop12)", "chrHasLosToProp(chr10,prop11)" },
			End::Taken, detectNote("250.000", C11) } });
}

TEST_F(ScenarioAiSafetyGates, TheNoteIsWrittenOncePerActivation)
{
	chrdata *chr = nullptr;
	chopperobj *hovercar = nullptr;
	at(C10)(world, &chr, &hovercar);
	// Natural animations with clips, so that the note is written.
	world.chr(C10)->naturalanim = 20;
	world.chr(C11)->naturalanim = 21;
	// Each gate is run for two characters so that a second writer would show. The texts end in a
	// space, which keeps "detect_enemy " from also matching the note of
	// detect_enemy_on_same_floor. Some gates run here on their false branch, as the note does not
	// depend on the outcome.
	expectNoteOncePerActivation({ { "safety2_7", C10, C11, "SCENARIO.GRAPH: AI condition if_safety2_less_than " },
			{ "cmp_or_ar34", C10, C11, "SCENARIO.GRAPH: AI condition if_player_using_cmp_or_ar34 " },
			{ "same_floor", C10, C11, "SCENARIO.GRAPH: AI condition detect_enemy_on_same_floor " },
			{ "detect_25", C10, C11, "SCENARIO.GRAPH: AI condition detect_enemy " },
			{ "safety_5", C10, C11, "SCENARIO.GRAPH: AI condition if_safety_less_than " },
			{ "slowly_0", C10, C11, "SCENARIO.GRAPH: AI condition if_target_moving_slowly " },
			{ "closer", C10, C11, "SCENARIO.GRAPH: AI condition if_target_moving_closer " },
			{ "away", C10, C11, "SCENARIO.GRAPH: AI condition if_target_moving_away " },
			{ "squad_dead_3", C10, C11, "SCENARIO.GRAPH: AI condition if_squadron_is_dead " },
			{ "if_true", C10, C11, "SCENARIO.GRAPH: AI condition if_true " },
			{ "squad_gt_1", C10, C11, "SCENARIO.GRAPH: AI condition if_num_chrs_in_squadron_greater_than " },
			{ "natural_20", C10, C11, "SCENARIO.GRAPH: AI condition if_natural_anim " },
			{ "y_11_0", C10, C11, "SCENARIO.GRAPH: AI condition if_y " },
			{ "timer_0", C10, C11, "SCENARIO.GRAPH: AI condition if_sound_timer " },
			{ "ydiff_10", C10, C11, "SCENARIO.GRAPH: AI condition if_target_y_difference_less_than " },
			{ "explosions_11", C10, C11, "SCENARIO.GRAPH: AI action chr_explosions " },
			{ "tinted_1", C10, C11, "SCENARIO.GRAPH: AI action set_tinted_glass_enabled " },
			{ "rocket_1", C10, C11, "SCENARIO.GRAPH: AI action hovercopter_fire_rocket " },
			{ "blur_up", C10, C11, "SCENARIO.GRAPH: AI action chr_adjust_motion_blur " },
			{ "punch_1", C10, C11, "SCENARIO.GRAPH: AI action punch_or_kick " },
			{ "eyespy", C10, C11, "SCENARIO.GRAPH: AI action set_target_to_eyespy_if_in_sight " },
			{ "pounce", C10, C11, "SCENARIO.GRAPH: AI action mini_zozevo_try_pounce " },
			{ "objpad_2_3", C10, C11, "SCENARIO.GRAPH: AI condition if_object_distance_to_pad_less_than " },
			{ "avoid", C10, C11, "SCENARIO.GRAPH: AI action avoid " },
			{ "title_init_4", C10, C11, "SCENARIO.GRAPH: AI action title_init_mode " },
			{ "exit_title", C10, C11, "SCENARIO.GRAPH: AI action try_exit_title " },
			{ "sparks_11", C10, C11, "SCENARIO.GRAPH: AI action chr_emit_sparks " },
			{ "zudedo_7_7", C10, C11, "SCENARIO.GRAPH: AI action set_dr_zudedo_images " } });
}

TEST_F(ScenarioAiSafetyGates, ANodeCountOtherThanOneIsReportedAndTheFalseBranchTaken)
{
	using G = scenario_source_graph_state;
	expectNodeCountReported(
			{
					{ "safety2_7", &G::level_ai_if_safety2_less_than_node_count,
							"missing scenario.ai.condition.if_safety2_less_than node" },
					{ "cmp_or_ar34", &G::level_ai_if_player_using_cmp_or_ar34_node_count,
							"missing scenario.ai.condition.if_player_using_cmp_or_ar34 node" },
					{ "same_floor", &G::level_ai_detect_enemy_on_same_floor_node_count,
							"missing scenario.ai.condition.detect_enemy_on_same_floor node" },
					{ "detect_25", &G::level_ai_detect_enemy_node_count,
							"missing scenario.ai.condition.detect_enemy node" },
					{ "safety_7", &G::level_ai_if_safety_less_than_node_count,
							"missing scenario.ai.condition.if_safety_less_than node" },
					{ "slowly_0", &G::level_ai_if_target_moving_slowly_node_count,
							"missing scenario.ai.condition.if_target_moving_slowly node" },
					{ "closer", &G::level_ai_if_target_moving_closer_node_count,
							"missing scenario.ai.condition.if_target_moving_closer node" },
					{ "away", &G::level_ai_if_target_moving_away_node_count,
							"missing scenario.ai.condition.if_target_moving_away node" },
					{ "squad_dead_3", &G::level_ai_if_squadron_is_dead_node_count,
							"missing scenario.ai.condition.if_squadron_is_dead node" },
					{ "if_true", &G::level_ai_if_true_node_count, "missing scenario.ai.condition.if_true node" },
					{ "squad_gt_1", &G::level_ai_if_num_chrs_in_squadron_greater_than_node_count,
							"missing scenario.ai.condition.if_num_chrs_in_squadron_greater_than node" },
					{ "natural_20", &G::level_ai_if_natural_anim_node_count,
							"missing scenario.ai.condition.if_natural_anim node" },
					{ "y_11_0", &G::level_ai_if_y_node_count, "missing scenario.ai.condition.if_y node" },
					{ "timer_0", &G::level_ai_if_sound_timer_node_count,
							"missing scenario.ai.condition.if_sound_timer node" },
					{ "ydiff_10", &G::level_ai_if_target_y_difference_less_than_node_count,
							"missing scenario.ai.condition.if_target_y_difference_less_than node" },
					{ "explosions_0", &G::level_ai_chr_explosions_node_count,
							"missing scenario.ai action/condition.chr_explosions node" },
					{ "tinted_1", &G::level_ai_set_tinted_glass_enabled_node_count,
							"missing scenario.ai action/condition.set_tinted_glass_enabled node" },
					{ "rocket_1", &G::level_ai_hovercopter_fire_rocket_node_count,
							"missing scenario.ai action/condition.hovercopter_fire_rocket node" },
					{ "blur_up", &G::level_ai_chr_adjust_motion_blur_node_count,
							"missing scenario.ai action/condition.chr_adjust_motion_blur node" },
					{ "punch_1", &G::level_ai_punch_or_kick_node_count,
							"missing scenario.ai action/condition.punch_or_kick node" },
					{ "eyespy", &G::level_ai_set_target_to_eyespy_if_in_sight_node_count,
							"missing scenario.ai action/condition.set_target_to_eyespy_if_in_sight node" },
					{ "pounce", &G::level_ai_mini_zozevo_try_pounce_node_count,
							"missing scenario.ai action/condition.mini_zozevo_try_pounce node" },
					{ "objpad_2_3", &G::level_ai_if_object_distance_to_pad_less_than_node_count,
							"missing scenario.ai action/condition.if_object_distance_to_pad_less_than node" },
					{ "avoid", &G::level_ai_avoid_node_count, "missing scenario.ai action/condition.avoid node" },
					{ "title_init_4", &G::level_ai_title_init_mode_node_count,
							"missing scenario.ai action/condition.title_init_mode node" },
					{ "exit_title", &G::level_ai_try_exit_title_node_count,
							"missing scenario.ai action/condition.try_exit_title node" },
					{ "sparks_11", &G::level_ai_chr_emit_sparks_node_count,
							"missing scenario.ai action/condition.chr_emit_sparks node" },
					{ "zudedo_7_7", &G::level_ai_set_dr_zudedo_images_node_count,
							"missing scenario.ai action/condition.set_dr_zudedo_images node" },
			},
			0, at(C10, [](aigate::World &, chrdata *) {
				// These answers would make several gates act or branch if they got as far: -99
				// counts as closer, the title is changing and the glass is off so that switching
				// it on would show. The false branch and the unchanged state are therefore the
				// work of the node check.
				aigate::fakes().distanceLost = -99;
				g_TintedGlassEnabled = 0;
				queries().titleChanging = 1;
			}), [this] {
				// The outer lambda runs before the handler and keeps the two values; the one it
				// returns runs afterwards and compares. The values are captured as copies, so they
				// stay as they were even if the gate writes to the characters.
				const s16 target = world.chr(C10)->target;
				const s16 blur = world.chr(C11)->blurdrugamount;
				return [this, target, blur] {
					EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>());
					EXPECT_EQ(world.chr(C10)->target, target);
					EXPECT_EQ(world.chr(C11)->blurdrugamount, blur);
					EXPECT_EQ(g_TintedGlassEnabled, 0);
				};
			});
}

TEST_F(ScenarioAiSafetyGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// Four worlds that send the gates down different paths: the plain one, an enemy out of reach
	// with hits and a growing distance, a vertical angle that is refused with a shrinking
	// distance, and a short scan distance with no line of sight.
	const airows::Setup setups[] = { at(C10), at(C10, [](aigate::World &w, chrdata *) {
		w.chr(C11)->prop->pos.x = 5000;
		queries().arghs = 2;
		aigate::fakes().distanceLost = 60;
	}),
		at(C10, [](aigate::World &w, chrdata *c) {
			c->yvisang = 20;
			queries().vertical = 0;
			w.chr(C12)->prop->pos.y = 300;
			aigate::fakes().distanceLost = -60;
		}),
		at(C10, [](aigate::World &, chrdata *c) {
			c->teamscandist = 1;
			aigate::fakes().losResult = 0;
		}) };
	for (const airows::Setup &base : setups) {
		// The searches leave the legacy character out where the legacy paths take it (rows above): the lists hold
		// source characters only here.
		const airows::Setup setup = [base](aigate::World &w, chrdata **chr, chopperobj **h) {
			base(w, chr, h);
			// Written after the base setup, which would otherwise put the legacy character back
			// into both lists. The squadron is filled as well, so the count gates have three
			// members to compare on.
			aigate::fakes().teams[1] = teamTable({ { C10, C13 }, { C12, C11 } });
			aigate::fakes().teams[2] = teamTable({ { C12, C11 } });
			aigate::squadFakes().squadrons[3] = { C11, C12, C13 };
		};
		// Lists whose gate differs on purpose from the legacy path, such as the rocket and the
		// eyespy, are not named here; their rows above spell out both behaviours. A new list
		// belongs here only if both paths agree in all four worlds.
		for (const char *list : { "same_floor", "detect_0", "detect_25", "detect_100", "safety_4", "safety_5",
				 "safety_6", "slowly_0", "slowly_11", "closer", "away", "cmp_or_ar34", "squad_gt_1", "squad_gt_2",
				 "if_true", "natural_20", "y_11_0", "y_11_1", "y_11_2", "y_77_0", "timer_0", "timer_1", "timer_2",
				 "ydiff_10", "explosions_11", "tinted_1", "blur_up", "blur_down", "punch_1", "pounce", "objpad_2_3",
				 "avoid", "title_init_4", "exit_title", "sparks_11", "zudedo_7_7", "zudedo_8_19" }) {
			expectSameAsLegacy(list, setup);
		}
	}
}

} // namespace
