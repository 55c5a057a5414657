// AI graph runtime references: character provenance (players, source-spawned, the match's first 40, source setup
// characters), the character references by id with selectors, vehicles, object and setup tags, lifts, paths,
// players and health, audio ids, and the per-stage walk cache against the walks themselves.
#include "scenario_ai_test_util.h"

#include <random>

namespace {

using aitest::GateTest;
using aigate::SOURCE_CHR_FIRST;
using aigate::LEGACY_CHR;
using aigate::SPAWNED_CHR;
using aigate::PROPLESS_CHR;
using aigate::DEPARTED_CHR;

// Fixture for these tests. To GateTest's world it adds one helper, which gives the legacy
// character a chosen number and rebuilds the number index to match, so that a look-up by that
// number finds a character without a source row.
class ScenarioAiRefs : public GateTest {
protected:
	/* A legacy character of its own (a prop linking back, no source row) numbered chrnum. */
	chrdata *legacy(s32 chrnum)
	{
		chrdata *c = &world.slots[(size_t)world.layout.sourceChrs]; // the legacy character's slot
		world.nums.clear();
		c->chrnum = (s16)chrnum;
		// Re-sort the number index with the new number.
		std::vector<std::pair<s16, s16>> order;
		// The pairs are built from the slots, not from the old index, so clearing nums beforehand
		// loses nothing. With the number first, the sort orders by number, and by slot where two
		// slots share a number.
		for (size_t i = 0; i < world.slots.size(); i++) {
			order.push_back({ world.slots[i].chrnum, (s16)i });
		}
		std::sort(order.begin(), order.end());
		world.indexes.clear();
		for (auto &o : order) {
			world.nums.push_back(o.first);
			world.indexes.push_back(o.second);
		}
		// Both globals are set again after the refill, because push_back may have moved the
		// vectors' storage and the old pointers would then dangle.
		g_Chrnums = world.nums.data();
		g_ChrIndexes = world.indexes.data();
		return c;
	}
};

// Resolves one id per row from the same base character. A result of 1 does not promise a
// character: a known source number whose character is gone gives 1 with a null pointer and no
// report, while an id without provenance gives 0 with one reason.
TEST_F(ScenarioAiRefs, CharacterIdsResolveAgainstTheSource)
{
	chrdata *base = world.chr(SOURCE_CHR_FIRST + 1);
	// Makes the base character target the legacy one. The same character is then reached in two
	// ways: through CHRREF_TARGET it is accepted, by its own number 100 it is refused for want of
	// a source row.
	base->target = (s16)world.propIndex(world.chr(LEGACY_CHR)->prop);
	struct Case {
		s32 id;
		s32 result;
		s32 found; // chrnum of the character handed back, -1 none
		// Expected text of the one report; an empty string means that nothing may be reported.
		const char *reason;
	};
	const Case cases[] = {
		{ SOURCE_CHR_FIRST, 1, SOURCE_CHR_FIRST, "" },
		{ DEPARTED_CHR, 1, -1, "" },     // a source character that left the stage
		{ PROPLESS_CHR, 1, -1, "" },     // its character has no prop: as gone
		{ SPAWNED_CHR, 1, SPAWNED_CHR, "" },
		{ CHRREF_VAREK, 1, aigate::PLAYER_CHR, "" },
		{ CHRREF_TARGET, 1, LEGACY_CHR, "" },   // a selector resolving to a character prop needs no source row
		{ CHRREF_PRESET, 1, -1, "" },           // a selector resolving to nobody
		{ LEGACY_CHR, 0, -1, "runtime character id 100 does not point at a source character row" },
		{ 77, 0, -1, "missing runtime character id 77 (character rows=6)" },
		{ -1, 0, -1, "invalid character id -1" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		// Taken anew in each pass, so that reasons(mark) covers this case's reports and not those
		// of earlier rows.
		LogMark mark;
		s32 count = -5;
		chrdata *found = nullptr;
		EXPECT_EQ(s_aiGraphRequireRuntimeCharacterRefFromBase("x", base, c.id, &count, &found), c.result);
		EXPECT_EQ(found ? found->chrnum : -1, c.found);
		const std::vector<std::string> got = reasons(mark);
		// Compares the whole list, so a second report or an unexpected one fails as surely as a
		// wrong text.
		EXPECT_EQ(got, c.reason[0] ? std::vector<std::string>{ c.reason } : std::vector<std::string>{});
	}
}

// 243 and 247 lie inside the range 241 to 253 of selector ids but are plain character numbers, so
// a character holding one is looked up and judged like any other.
TEST_F(ScenarioAiRefs, Ids243And247AreNoSelectors)
{
	for (s32 id : { 243, 247 }) {
		SCOPED_TRACE(id);
		EXPECT_EQ(s_aiGraphChrIdIsRuntimeSelector(id), 0);
		// Without a character of this number the resolver would stop at "missing runtime character
		// id". With the legacy one numbered so, the look-up succeeds and the refusal comes from
		// the missing source row, which shows that the id was taken as a number.
		legacy(id);
		LogMark mark;
		chrdata *found = nullptr;
		EXPECT_EQ(s_aiGraphRequireRuntimeCharacterRefFromBase("x", nullptr, id, nullptr, &found), 0);
		EXPECT_EQ(mark.count(("(runtime character id " + std::to_string(id) + " does not point at a source character row)")
								  .c_str()),
				1u);
	}
	// The other eleven ids of the range are selectors; together with the loop above this pins both
	// gaps.
	for (s32 id : { 241, 242, 244, 245, 246, 248, 249, 250, 251, 252, 253 }) {
		EXPECT_EQ(s_aiGraphChrIdIsRuntimeSelector(id), 1) << id;
	}
}

// The optional form accepts id 77, which the required form refuses with a report: it returns 1,
// hands back no character and still gives the row count of 6.
TEST_F(ScenarioAiRefs, TheOptionalResolverTakesAMissingCharacterSilently)
{
	LogMark mark;
	s32 count = 0, selector = -1;
	// Starts at a real character, so the null expected below proves that the resolver clears the
	// pointer and does not just leave it alone. The -1 in selector serves the same end.
	chrdata *found = world.chr(LEGACY_CHR);
	EXPECT_EQ(s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector("x", nullptr, 77, &count, &found, &selector), 1);
	EXPECT_EQ(found, nullptr);
	EXPECT_EQ(count, 6);
	EXPECT_EQ(selector, 0);
	EXPECT_TRUE(reasons(mark).empty());
	// A selector is flagged as one even without a base character to resolve it from, and the call
	// still succeeds.
	EXPECT_EQ(s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector("x", nullptr, CHRREF_SELF, &count, &found, &selector),
			1);
	EXPECT_EQ(selector, 1);
}

// A participant counts as source-backed only while three things hold together: the match is
// running, the graph's kind is "mp", and character and prop link to each other. The test sets
// these up one after another, then breaks the link and stops the match.
TEST_F(ScenarioAiRefs, TheMatchsFirst40CharactersAreSourceBacked)
{
	// One character more than the 40 that count, so that the last is a well-formed character
	// outside the table. The vectors have their final size from the start, because characters and
	// props point into each other's storage.
	std::vector<chrdata> chrs(41, chrdata());
	std::vector<prop> props(41, prop());
	for (size_t i = 0; i < chrs.size(); i++) {
		props[i].type = PROPTYPE_CHR;
		props[i].chr = &chrs[i];
		chrs[i].prop = &props[i];
		chrs[i].chrnum = (s16)(5000 + i);
		// Keeps the writes inside g_MpAllChrPtrs; the 41st character is built like the others but
		// not entered.
		if (i < MP_MAX_PARTICIPANTS) {
			g_MpAllChrPtrs[i] = &chrs[i];
		}
	}
	g_MpNumChrs = 40;
	g_Vars.normmplayerisrunning = 1;
	// The running match alone is not enough; the same character passes once the kind below is
	// "mp".
	EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(&chrs[0]), 0) << "not an mp graph";
	snprintf(S().level_global_settings_kind, sizeof(S().level_global_settings_kind), "mp");
	EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(&chrs[0]), 1);
	EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(&chrs[39]), 1);
	EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(&chrs[40]), 0) << "no 41st participant";
	EXPECT_EQ(s_countSourceBackedMpParticipantChrs(), 40);
	// The count is capped before the table is read: of 55 claimed participants 40 are counted, and
	// no entry past the table's end is touched.
	g_MpNumChrs = 55; // more than the match's table holds: the first 40 still
	EXPECT_EQ(s_countSourceBackedMpParticipantChrs(), 40);
	s32 count = 0;
	// The total adds both sources: 6 setup rows and 40 participants give 46.
	EXPECT_EQ(s_aiGraphTryCountRuntimeSetupChrRowsFromSource(&count), 1);
	EXPECT_EQ(count, 6 + 40) << "the source rows and the participants";
	// The table still lists this participant and its own prop pointer is intact, but the way back
	// from the prop is cut, so 40 becomes 39. The count checks each entry and does not just trust
	// g_MpNumChrs.
	props[3].chr = nullptr; // a prop that no longer links back
	EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(&chrs[3]), 0);
	EXPECT_EQ(s_countSourceBackedMpParticipantChrs(), 39);
	g_Vars.normmplayerisrunning = 0;
	EXPECT_EQ(s_countSourceBackedMpParticipantChrs(), 0);
	// The table points into this test's local vectors, so it must be emptied before they go out of
	// scope.
	memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
	g_MpNumChrs = 0;
}

// Fills the provenance table to its limit and one past it. Registration returns 1 in every case
// tried here, even when the entry is dropped, so a caller can't tell from the result whether the
// character was recorded.
TEST_F(ScenarioAiRefs, TheSourceSpawnedTableHoldsFiveHundredAndTwelve)
{
	// The world may come with spawned characters already registered; starting at zero leaves room
	// for exactly 512.
	S().source_spawned_chr_count = 0;
	std::vector<chrdata> chrs(513, chrdata());
	std::vector<prop> props(513, prop());
	for (size_t i = 0; i < chrs.size(); i++) {
		props[i].type = PROPTYPE_CHR;
		props[i].chr = &chrs[i];
		chrs[i].prop = &props[i];
	}
	for (size_t i = 0; i < 512; i++) {
		ASSERT_EQ(s_aiGraphRegisterSourceSpawnedChr("spawn_chr_at_pad", &props[i]), 1);
	}
	// The duplicate is recognised before the table's limit is considered: it succeeds with the
	// table full and the count stays at 512.
	EXPECT_EQ(s_aiGraphRegisterSourceSpawnedChr("spawn_chr_at_pad", &props[0]), 1) << "already present";
	EXPECT_EQ(S().source_spawned_chr_count, 512);
	LogMark mark;
	// The 513th character is refused with a report and the count does not move, so the look-up
	// below finds character 511 but not 512.
	EXPECT_EQ(s_aiGraphRegisterSourceSpawnedChr("spawn_chr_at_pad", &props[512]), 1);
	EXPECT_EQ(reasons(mark), std::vector<std::string>{ "source-spawned character provenance table is full" });
	EXPECT_EQ(S().source_spawned_chr_count, 512);
	EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(&chrs[511]), 1);
	EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(&chrs[512]), 0);
	// A prop that is no character, and no prop at all, are accepted with 1 as well.
	prop object = {};
	object.type = PROPTYPE_OBJ;
	EXPECT_EQ(s_aiGraphRegisterSourceSpawnedChr("spawn_chr_at_pad", &object), 1);
	EXPECT_EQ(s_aiGraphRegisterSourceSpawnedChr("spawn_chr_at_pad", nullptr), 1);
	// The registered characters are local to this test; with the count at zero the table no longer
	// refers to them.
	S().source_spawned_chr_count = 0;
}

// Sets the pointer checks side by side on a source, a legacy and a propless character and on none.
// The state checks let the legacy character pass silently, while the pointer check reports it but
// still returns 1, so the action goes on.
TEST_F(ScenarioAiRefs, CharacterPointerChecks)
{
	chrdata *source = world.chr(SOURCE_CHR_FIRST);
	chrdata *leg = world.chr(LEGACY_CHR);
	chrdata *propless = world.chr(PROPLESS_CHR);
	struct Case {
		const char *name;
		std::function<s32(s32 *, s32 *)> check;
		// The count is the number of setup character rows, 6 in this world, or 0 where the check
		// ends before counting. The number is -1 where no usable character was given.
		s32 result, count, chrnum;
		const char *reason;
	};
	// The propless character shows how the forms differ. The required pointer calls it missing,
	// with count 0; the optional one takes it as absent but still gives 6 rows; the optional live
	// one takes it as absent with count 0. An action with node count 0 returns -1 and leaves the
	// character unexamined, so both outputs stay at 0 and -1.
	const Case cases[] = {
		{ "state: source", [&](s32 *n, s32 *c) { return s_aiGraphRequireRuntimeCharacterStatePointer("x", source, n, c); },
				1, 6, 10, "" },
		{ "state: legacy passes while the graph runs", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireRuntimeCharacterStatePointer("x", leg, n, c); }, 1, 6, 100, "" },
		{ "state: none", [&](s32 *n, s32 *c) { return s_aiGraphRequireRuntimeCharacterStatePointer("x", nullptr, n, c); },
				1, 0, -1, "missing runtime character" },
		{ "optional state: none", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireOptionalRuntimeCharacterStatePointer("x", nullptr, n, c); }, 1, 0, -1, "" },
		{ "pointer: legacy", [&](s32 *n, s32 *c) { return s_aiGraphRequireRuntimeCharacterPointer("x", leg, n, c); }, 1,
				6, 100, "runtime character pointer is not source-derived" },
		{ "pointer: without prop", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireRuntimeCharacterPointer("x", propless, n, c); }, 1, 0, -1,
				"missing runtime character" },
		{ "optional pointer: without prop", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireOptionalRuntimeCharacterPointer("x", propless, n, c); }, 1, 6, -1, "" },
		{ "optional live pointer: without prop", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireOptionalLiveRuntimeCharacterPointer("x", propless, n, c); }, 1, 0, -1, "" },
		{ "active character action", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireActiveCharacterAction("x", 1, source, n, c); }, 1, 6, 10, "" },
		{ "active character action: count", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireActiveCharacterAction("x", 0, source, n, c); }, -1, 0, -1,
				"missing scenario.ai.action.x node" },
		{ "condition actor", [&](s32 *n, s32 *c) {
					return s_aiGraphRequireCharacterConditionActor("x", 1, propless, n, c); }, 1, 6, -1, "" },
		{ "perception actor", [&](s32 *n, s32 *c) {
					return s_aiGraphRequirePerceptionAlarmActor("condition", "x", 1, source, n, c); }, 1, 6, 10, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		LogMark mark;
		// No row expects -5, so an output that a check forgets to write fails the comparison.
		s32 count = -5, chrnum = -5;
		EXPECT_EQ(c.check(&count, &chrnum), c.result);
		EXPECT_EQ(count, c.count);
		EXPECT_EQ(chrnum, c.chrnum);
		EXPECT_EQ(reasons(mark), c.reason[0] ? std::vector<std::string>{ c.reason } : std::vector<std::string>{});
	}
	// Without the setup character source the row count is refused.
	S().spawns_path[0] = '\0';
	// The legacy pointer gave 1 with a report above; without the source there is nothing to judge
	// it by, and the check returns 0. The null outputs show that a caller may leave them out.
	LogMark mark;
	EXPECT_EQ(s_aiGraphRequireRuntimeCharacterPointer("x", leg, nullptr, nullptr), 0);
	EXPECT_EQ(reasons(mark), std::vector<std::string>{ "missing setup.fields.json or spawns.json source" });
	// Even a true source character stops looking source-backed, as its proof rests on the rows.
	EXPECT_EQ(s_aiGraphRuntimeCharacterPointerLooksSourceBacked(source, nullptr, nullptr), 0) << "rule 3 needs rows";
}

// The "looks source-backed" forms answer the question of provenance alone. One mark spans the
// whole test, so a report from any of the calls, refusals included, would fail the last line.
TEST_F(ScenarioAiRefs, SilentTestsReportNothing)
{
	LogMark mark;
	s32 count = 0;
	EXPECT_EQ(s_aiGraphRuntimeCharacterPointerLooksSourceBacked(world.chr(SOURCE_CHR_FIRST), &count, nullptr), 1);
	EXPECT_EQ(count, 6);
	EXPECT_EQ(s_aiGraphRuntimeCharacterPointerLooksSourceBacked(world.chr(LEGACY_CHR), nullptr, nullptr), 0);
	// The count still holds 6 from the first call, so the 0 expected next shows that the player's
	// pass resets it and returns without counting rows.
	EXPECT_EQ(s_aiGraphRuntimeCharacterPointerLooksSourceBacked(world.chr(aigate::PLAYER_CHR), &count, nullptr), 1);
	EXPECT_EQ(count, 0) << "rules 1 and 2 leave the count";
	chrdata *found = nullptr;
	chrdata *base = world.chr(SOURCE_CHR_FIRST);
	// The preset leads to the legacy character. Reached through the selector it passes, asked for
	// by its number it does not, which is the same split as in the resolver that reports.
	base->chrpreset1 = LEGACY_CHR;
	EXPECT_EQ(s_aiGraphRuntimeCharacterRefLooksSourceBacked(base, CHRREF_PRESET, nullptr, &found), 1);
	EXPECT_EQ(found, world.chr(LEGACY_CHR));
	EXPECT_EQ(s_aiGraphRuntimeCharacterRefLooksSourceBacked(base, LEGACY_CHR, nullptr, &found), 0);
	EXPECT_EQ(s_aiGraphRuntimeCharacterRefLooksSourceBacked(base, -3, nullptr, &found), 0);
	EXPECT_TRUE(reasons(mark).empty());
}

// Checks vehicle pointers by type and by provenance. A wrong type or origin is reported, yet the
// result is 1 in every row, so the report is the only sign of failure.
TEST_F(ScenarioAiRefs, VehicleAndChopperChecks)
{
	struct Case {
		const char *name;
		std::function<s32(s32 *, s32 *)> check;
		s32 rows, type;
		const char *reason;
	};
	// The two numbers after the pointer are the accepted object types, and -1 as the second means
	// that just one is accepted; the message's wording follows from that. A null vehicle gives 0
	// rows and type -1 without a report. The legacy chopper has the right type, 57, and is refused
	// for its origin alone.
	const Case cases[] = {
		{ "hovercar", [&](s32 *r, s32 *t) {
					return s_aiGraphRequireRuntimeVehicleObjectPointer("v", &world.hovercar->base, 57, 55, r, t); }, 11, 55,
				"" },
		{ "no vehicle", [&](s32 *r, s32 *t) {
					return s_aiGraphRequireRuntimeVehicleObjectPointer("v", nullptr, 57, 55, r, t); }, 0, -1, "" },
		{ "one type expected", [&](s32 *r, s32 *t) {
					return s_aiGraphRequireRuntimeVehicleObjectPointer("v", &world.hovercar->base, 57, -1, r, t); }, 11, 55,
				"runtime vehicle pointer is source type 55, expected source vehicle type 57" },
		{ "two types expected", [&](s32 *r, s32 *t) {
					return s_aiGraphRequireRuntimeVehicleObjectPointer("v", world.objects[2], 57, 55, r, t); }, 11, 3,
				"runtime vehicle pointer is source type 3, expected source vehicle type 57 or 55" },
		{ "chopper", [&](s32 *r, s32 *t) { return s_aiGraphRequireRuntimeChopperPointer("v", world.chopper, r, t); }, 11,
				57, "" },
		{ "chopper check of a hovercar", [&](s32 *r, s32 *t) {
					return s_aiGraphRequireRuntimeChopperPointer("v", world.hovercar, r, t); }, 11, 55,
				"runtime vehicle pointer is source type 55, expected source type 57 for chopper weapon state" },
		{ "legacy chopper", [&](s32 *r, s32 *t) {
					return s_aiGraphRequireRuntimeChopperPointer("v", &world.legacyChopper, r, t); }, 11, 57,
				"runtime chopper pointer is not source-derived" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		LogMark mark;
		s32 rows = -5, type = -5;
		EXPECT_EQ(c.check(&rows, &type), 1) << "vehicle failures go on";
		EXPECT_EQ(rows, c.rows);
		EXPECT_EQ(type, c.type);
		EXPECT_EQ(reasons(mark), c.reason[0] ? std::vector<std::string>{ c.reason } : std::vector<std::string>{});
	}
	// Without the objects source each check gives its own reason, one for vehicle state and one
	// for weapon state; both accept null outputs.
	S().objects_path[0] = '\0';
	LogMark mark;
	s_aiGraphRequireRuntimeVehicleObjectPointer("v", &world.hovercar->base, 57, 55, nullptr, nullptr);
	s_aiGraphRequireRuntimeChopperPointer("v", world.chopper, nullptr, nullptr);
	EXPECT_EQ(reasons(mark), (std::vector<std::string>{ "missing objects.json source for vehicle state",
									 "missing objects.json source for vehicle weapon state" }));
	// The bank is returned as an address inside the object, so that a caller can change the flags
	// through it. An unknown bank number or a null object gives null.
	EXPECT_EQ(s_aiGraphObjectFlagBank(world.objects[2], 2), &world.objects[2]->flags2);
	EXPECT_EQ(s_aiGraphObjectFlagBank(world.objects[2], 4), nullptr);
	EXPECT_EQ(s_aiGraphObjectFlagBank(nullptr, 1), nullptr);
}

// Covers tags that name an object row and tags that merely exist in the setup. The cases may
// rewrite the tag table, which is why each of them starts from a freshly built world.
TEST_F(ScenarioAiRefs, ObjectAndSetupTags)
{
	// Tag 0 names the hovercar, 1 the chopper, 2 the first plain object; tag 2 is pointed elsewhere below.
	struct Case {
		const char *name;
		std::function<s32()> check;
		s32 result;
		const char *reason;
	};
	// Has static storage so that lambdas without a capture can name it. It belongs to no setup
	// row, so a tag pointed at it must fail on provenance.
	static defaultobj stray = {};
	const u32 vehicles[] = { 55, 57 };
	// The type checks run after the tag has been resolved, so their messages name the type found.
	// An empty list of types accepts nothing and prints "none". The copy reports success the other
	// way round from its neighbours: 0 when it was done, 1 when it was refused.
	const Case cases[] = {
		{ "object tag", [] { return s_aiGraphRequireRuntimeObjectTag("t", 1, nullptr); }, 1, "" },
		{ "negative", [] { return s_aiGraphRequireRuntimeObjectTag("t", -2, nullptr); }, 0, "invalid setup object tag -2" },
		{ "missing", [] { return s_aiGraphRequireRuntimeObjectTag("t", 9, nullptr); }, 0,
				"missing runtime setup object tag 9 (object rows=11)" },
		{ "type", [] { return s_aiGraphRequireRuntimeObjectTagType("t", 0, 57, nullptr); }, 0,
				"runtime setup object tag 0 is source type 55, expected source type 57" },
		{ "any type", [&] { return s_aiGraphRequireRuntimeObjectTagAnyType("t", 0, vehicles, 2, nullptr); }, 1, "" },
		{ "any type of none", [&] { return s_aiGraphRequireRuntimeObjectTagAnyType("t", 2, vehicles, 2, nullptr); }, 0,
				"runtime setup object tag 2 is source type 3, expected one of source types 55,57" },
		{ "any type of an empty list", [&] { return s_aiGraphRequireRuntimeObjectTagAnyType("t", 2, vehicles, 0, nullptr); },
				0, "runtime setup object tag 2 is source type 3, expected one of source types none" },
		{ "stray object", [] {
					g_TagPtrs[2]->obj = &stray;
					return s_aiGraphRequireRuntimeObjectTag("t", 2, nullptr); }, 0,
				"runtime setup object tag 2 does not point at a source row" },
		{ "optional tag listed in the source setup", [] {
					// Starts as a non-null pointer, so that the resolver has to clear it for a tag
					// which the setup lists but whose object is gone.
					defaultobj *obj = &stray;
					g_TagPtrs[2]->obj = nullptr;
					const s32 r = s_aiGraphResolveOptionalRuntimeObjectTag("t", 2, nullptr, &obj);
					// Folds two results into one number: 1 means success with the pointer cleared,
					// -1 success with a pointer left behind.
					return obj ? -r : r; }, 1, "" },
		{ "setup tag", [] { return s_aiGraphRequireRuntimeSetupTag("t", 2, nullptr); }, 1, "" },
		{ "setup tag missing", [] { return s_aiGraphRequireRuntimeSetupTag("t", 5, nullptr); }, 0,
				"missing runtime setup tag 5 (setup tags=3)" },
		{ "copy placement", [] { return s_aiGraphCopyTagPlacementChecked("t", 2, 0, nullptr); }, 0, "" },
		{ "copy placement refused", [] { return s_aiGraphCopyTagPlacementChecked("t", 2, 7, nullptr); }, 1,
				"missing runtime setup tag 7 (setup tags=3)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Undoes what the previous case did to g_TagPtrs. It comes before the mark, so that
		// nothing logged while building counts as the case's report.
		world.build();
		LogMark mark;
		EXPECT_EQ(c.check(), c.result);
		EXPECT_EQ(reasons(mark), c.reason[0] ? std::vector<std::string>{ c.reason } : std::vector<std::string>{});
	}
	// The table above checked only the copy's result; here its effect is checked, that both tags
	// then name the same object.
	world.build();
	ASSERT_EQ(s_aiGraphCopyTagPlacementChecked("t", 2, 0, nullptr), 0);
	EXPECT_EQ(g_TagPtrs[2]->obj, g_TagPtrs[0]->obj);
}

// Looks up lifts and paths by number and compares health, then asks which player's HUD belongs to
// a character.
TEST_F(ScenarioAiRefs, LiftsPathsPlayersAndHealth)
{
	s32 pad = -5, pads = 0;
	// Lift 2 is found on pad 11 of the 12 source pads.
	EXPECT_EQ(s_aiGraphRequireRuntimeLiftNumber("l", 2, &pad, &pads), 1);
	EXPECT_EQ(pad, 11);
	EXPECT_EQ(pads, 12);
	LogMark mark;
	// Two refusals with different reasons: 11 is out of range for a lift number, 3 is valid but no
	// pad carries it. The pad left from the successful call, 11, must be replaced by -1.
	EXPECT_EQ(s_aiGraphRequireRuntimeLiftNumber("l", 11, &pad, nullptr), 0);
	EXPECT_EQ(s_aiGraphRequireRuntimeLiftNumber("l", 3, &pad, nullptr), 0);
	EXPECT_EQ(pad, -1);
	path *p = nullptr;
	// Id 300 is refused as invalid even by the optional form, while id 5 below is a possible id
	// that no path has. The reports are compared in the order of these calls.
	EXPECT_EQ(s_aiGraphResolveOptionalRuntimePath("p", 300, nullptr, &p), 0);
	EXPECT_EQ(s_aiGraphResolveOptionalRuntimePath("p", 1, nullptr, &p), 1);
	EXPECT_EQ(p, &g_StageSetup.paths[1]);
	EXPECT_EQ(s_aiGraphFindRuntimePath("p", 5, nullptr), nullptr);
	EXPECT_EQ(reasons(mark), (std::vector<std::string>{ "invalid lift number 11",
									 "missing runtime lift number 3 in source pad rows", "invalid navigation path id 300",
									 "missing navigation path id 5" }));

	// Health: a player's is 8 x its health, another character's its damage left.
	struct Case {
		s32 chrnum;
		f32 value;
		// Chooses the question: 1 asks whether the value is greater than the current health, 0
		// whether it is less. With value 3 and current 4 the first is false and the second true;
		// with 7 and 6 it is the other way round.
		s32 greater;
		f32 current;
		s32 player, taken;
	};
	world.chr(SOURCE_CHR_FIRST)->damage = 4;
	// The player's 4 stands for a health of 0.5, and the source character with damage 4 has 6
	// left. The departed character has a current of 0, yet its branch is not taken although 7 is
	// greater than 0: without a character no comparison holds.
	const Case cases[] = { { CHRREF_VAREK, 3, 1, 4, 1, 0 }, { CHRREF_VAREK, 3, 0, 4, 1, 1 },
		{ SOURCE_CHR_FIRST, 7, 1, 6, 0, 1 }, { SOURCE_CHR_FIRST, 7, 0, 6, 0, 0 }, { DEPARTED_CHR, 7, 1, 0, 0, 0 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.chrnum);
		f32 current = -1;
		s32 isPlayer = -1, taken = -1, target = 0;
		EXPECT_EQ(s_aiGraphChrHealthComparison("h", nullptr, c.chrnum, c.value, c.greater, &current, nullptr, &target,
						  &isPlayer, &taken),
				1);
		EXPECT_FLOAT_EQ(current, c.current);
		EXPECT_EQ(isPlayer, c.player);
		EXPECT_EQ(taken, c.taken);
	}
	s32 playernum = -5, isPlayer = -5;
	chrdata *target = nullptr;
	EXPECT_EQ(s_aiGraphHudPlayerForChr("hud", nullptr, CHRREF_VAREK, nullptr, &target, &playernum, &isPlayer), 1);
	EXPECT_EQ(playernum, 0);
	EXPECT_EQ(isPlayer, 1);
	// The source character is no player, so the HUD falls to the current player, and slot 5 has
	// none. The target still holds the character of the call before, so the null below shows that
	// a refusal clears it.
	g_Vars.currentplayernum = 5; // a slot without a player refuses
	EXPECT_EQ(s_aiGraphHudPlayerForChr("hud", nullptr, SOURCE_CHR_FIRST, nullptr, &target, &playernum, &isPlayer), 0);
	EXPECT_EQ(target, nullptr);
}

// An id with bit 0x8000 set names a row of the mapping table by its lower bits; other ids pass
// unchanged. Thus 0x8000 takes row 0 and becomes 0x123, while 0x8002 would need a third row and
// stays as it is.
TEST_F(ScenarioAiRefs, AudioIdsTakeTheirMappingRow)
{
	audiohaldomapping rows[2] = { { 0x123, 0 }, { 0x0805, 0 } };
	// The table and its length are kept for the end of the test, since the globals point at a
	// local array meanwhile.
	audiohaldomapping *saved = g_AudioHaldoMappings;
	const s32 savedCount = g_NumAudioHaldoMappings;
	g_AudioHaldoMappings = rows;
	g_NumAudioHaldoMappings = 2;
	EXPECT_EQ(s_aiGraphNormalizeAudioRuntimeId(0x8000), 0x123);
	EXPECT_EQ(s_aiGraphNormalizeAudioRuntimeId(0x8002), 0x8002) << "no row 2";
	EXPECT_EQ(s_aiGraphNormalizeAudioRuntimeId(0x0456), 0x0456);
	s32 file = 0;
	// The id goes through the mapping first: 0x8001 takes row 1, 0x0805, which is file 5. The next
	// id, 0x234, is no such file, and the 5 left in the output must become -1.
	EXPECT_EQ(s_aiGraphResolveMp3FileNum(0x8001, &file), 1);
	EXPECT_EQ(file, 5);
	EXPECT_EQ(s_aiGraphResolveMp3FileNum(0x1234 & 0x7ff, &file), 0);
	EXPECT_EQ(file, -1);
	g_AudioHaldoMappings = saved;
	g_NumAudioHaldoMappings = savedCount;
}

// Runs the short inline checks and the full ones on the same input and demands the same result,
// outputs and reports. A change to either side that is not made to the other should show up here,
// with the state, check and character named in the trace.
TEST_F(ScenarioAiRefs, TheGatesInlineChecksGiveWhatTheFullChecksGive)
{
	// Every kind of character of the world and none, in the states that change a check's answer: as activated,
	// without the setup character source, with the stream's rows in place of the compiled table, a match whose
	// graph is an "mp" one (the legacy character among the participants), the graph inactive, inactive without
	// the setup character source, the spawned table emptied, an "mp" match whose only rows are its participants
	// (neither the compiled table nor the stream has character rows), and a source character whose prop is an
	// object's.
	std::vector<chrdata *> chrs = { nullptr };
	for (chrdata &c : world.slots) {
		chrs.push_back(&c);
	}
	const auto mpMatch = [&] {
		snprintf(S().level_global_settings_kind, sizeof(S().level_global_settings_kind), "mp");
		g_Vars.normmplayerisrunning = 1;
		g_MpNumChrs = 1;
		g_MpAllChrPtrs[0] = world.chr(LEGACY_CHR);
	};
	u32 *const stream = g_StageSetup.props;
	// A stream of a single end command, so a walk over it finds no rows.
	std::vector<u32> bare = { (u32)OBJTYPE_END << 24 };
	prop *const sourceProp = world.chr(SOURCE_CHR_FIRST)->prop;
	// Each entry changes the activated state in one way. They are applied to a restored state, not
	// on top of one another.
	const std::function<void()> states[] = {
		[] {},
		[&] { S().spawns_path[0] = '\0'; },
		[&] { S().source_setup_chr_count = 0; },
		mpMatch,
		[&] { S().level_graph_active = 0; },
		[&] {
			S().level_graph_active = 0;
			S().spawns_path[0] = '\0';
		},
		[&] { S().source_spawned_chr_count = 0; },
		[&] {
			mpMatch();
			S().source_setup_chr_count = 0;
			g_StageSetup.props = bare.data();
		},
		[&] { sourceProp->type = PROPTYPE_OBJ; },
	};
	using Check = s32 (*)(const char *, chrdata *, s32 *, s32 *);
	// Pairs an inline check with its full counterpart; the lambdas give both the same function
	// pointer type.
	const std::pair<Check, Check> checks[] = {
		{ [](const char *a, chrdata *c, s32 *n, s32 *m) { return aigraph::requireChrPointer(a, c, n, m); },
				s_aiGraphRequireRuntimeCharacterPointer },
		{ [](const char *a, chrdata *c, s32 *n, s32 *m) { return aigraph::requireOptionalChrPointer(a, c, n, m); },
				s_aiGraphRequireOptionalRuntimeCharacterPointer },
		{ [](const char *a, chrdata *c, s32 *n, s32 *m) {
				 return aigraph::requireOptionalChrStatePointer(a, c, n, m); },
				s_aiGraphRequireOptionalRuntimeCharacterStatePointer },
	};
	// The gates' own forms: once their note is written they ask only whether the character passes (count and number
	// unset), else they give the full checks' count and number; the resolver looks the character up itself.
	using Quick = aigraph::ChrCheck (*)(const char *, chrdata *, bool);
	const std::pair<Quick, Check> quick[] = {
		{ [](const char *a, chrdata *c, bool d) { return aigraph::optionalChrPointer(a, c, d); },
				s_aiGraphRequireOptionalRuntimeCharacterPointer },
		{ [](const char *a, chrdata *c, bool d) { return aigraph::optionalChrStatePointer(a, c, d); },
				s_aiGraphRequireOptionalRuntimeCharacterStatePointer },
	};
	// One id of each kind: invalid, departed, unknown and the selectors, followed by the numbers
	// that the slots hold.
	std::vector<s32> ids = { -1, DEPARTED_CHR, 77, CHRREF_SELF, CHRREF_TARGET, CHRREF_PRESET, CHRREF_VAREK };
	for (chrdata &c : world.slots) {
		ids.push_back(c.chrnum);
	}
	chrdata *base = world.chr(SOURCE_CHR_FIRST + 1);
	base->target = (s16)world.propIndex(world.chr(LEGACY_CHR)->prop);
	const scenario_source_graph_state activated = S();
	for (size_t st = 0; st < sizeof(states) / sizeof(states[0]); st++) {
		// Restores what the previous state changed. The match globals set by mpMatch are left as
		// they are; with the graph's kind restored along with the rest, they no longer make a
		// participant source-backed.
		S() = activated;
		g_StageSetup.props = stream;
		sourceProp->type = PROPTYPE_CHR;
		states[st]();
		for (size_t k = 0; k < sizeof(quick) / sizeof(quick[0]); k++) {
			for (chrdata *chr : chrs) {
				for (bool detail : { false, true }) {
					SCOPED_TRACE("state " + std::to_string(st) + ", gate check " + std::to_string(k) + ", chr "
							+ std::to_string(chr ? chr->chrnum : -1) + (detail ? ", detail" : ""));
					LogMark inlineMark;
					const aigraph::ChrCheck c = quick[k].first("x", chr, detail);
					// Read before the full check runs, since a mark covers everything logged after
					// it and would otherwise include the other side's reports.
					const std::vector<std::string> inlineReasons = reasons(inlineMark);
					s32 count = -5, chrnum = -5;
					LogMark fullMark;
					EXPECT_EQ(c.ok, quick[k].second("x", chr, &count, &chrnum));
					EXPECT_EQ(inlineReasons, reasons(fullMark));
					// When a quick check passes without detail it leaves count and number unset,
					// so they are compared only where it promises them.
					if (detail || !c.ok) {
						EXPECT_EQ(c.count, count);
						EXPECT_EQ(c.chrnum, chrnum);
					}
				}
			}
		}
		// A null base is tried too, since some selectors depend on the character they are asked
		// from.
		for (chrdata *from : { base, (chrdata *)nullptr }) {
			for (s32 id : ids) {
				for (bool optional : { false, true }) {
					for (bool detail : { false, true }) {
						SCOPED_TRACE("state " + std::to_string(st) + ", id " + std::to_string(id)
								+ (from ? "" : ", no base") + (optional ? ", optional" : "") + (detail ? ", detail" : ""));
						s32 inlineCount = -5, fullCount = -5;
						// Both begin at the same real character, so if one side clears the pointer
						// and the other leaves it, the comparison fails.
						chrdata *inlineChr = world.chr(PROPLESS_CHR), *fullChr = world.chr(PROPLESS_CHR);
						LogMark inlineMark;
						const s32 r = aigraph::resolveChrRef("x", from, id, optional, detail, &inlineCount, &inlineChr);
						const std::vector<std::string> inlineReasons = reasons(inlineMark);
						LogMark fullMark;
						// Picks the full resolver that matches the optional flag; both calls get
						// the same base and id.
						EXPECT_EQ(r, optional ? s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector("x", from, id,
												&fullCount, &fullChr, nullptr)
											  : s_aiGraphRequireRuntimeCharacterRefFromBase("x", from, id, &fullCount,
												&fullChr));
						EXPECT_EQ(inlineChr, fullChr);
						EXPECT_EQ(inlineReasons, reasons(fullMark));
						if (detail || !r) {
							EXPECT_EQ(inlineCount, fullCount);
						}
					}
				}
			}
		}
		// The timer gates' state check once their note is written: a character it passes, the full check passes
		// without a report (with the AI lists and without).
		for (bool lists : { true, false }) {
			const scenario_source_graph_state before = S();
			if (!lists) {
				S().ai_lists_path[0] = '\0';
			}
			for (chrdata *chr : chrs) {
				SCOPED_TRACE("state " + std::to_string(st) + ", state pointer, chr "
						+ std::to_string(chr ? chr->chrnum : -1) + (lists ? "" : ", no lists"));
				// Tested in one direction only: a pass must mean that the full check passes
				// silently. A refusal by the short test claims nothing, so nothing is compared
				// then.
				if (aigraph::chrStatePassesWithLists(chr)) {
					LogMark fullMark;
					EXPECT_EQ(s_aiGraphRequireRuntimeCharacterStatePointer("x", chr, nullptr, nullptr), 1);
					EXPECT_EQ(reasons(fullMark), std::vector<std::string>{});
				}
			}
			// Puts the lists path back, so that the next pass and the checks after this loop see
			// the state under test.
			S() = before;
		}
		for (size_t k = 0; k < sizeof(checks) / sizeof(checks[0]); k++) {
			for (chrdata *chr : chrs) {
				SCOPED_TRACE("state " + std::to_string(st) + ", check " + std::to_string(k) + ", chr "
						+ std::to_string(chr ? chr->chrnum : -1));
				s32 inlineCount = -5, inlineChrnum = -5, fullCount = -5, fullChrnum = -5;
				LogMark inlineMark;
				// These forms promise their outputs in every case, so unlike the quick ones they
				// are compared without a condition.
				const s32 inlineResult = checks[k].first("x", chr, &inlineCount, &inlineChrnum);
				const std::vector<std::string> inlineReasons = reasons(inlineMark);
				LogMark fullMark;
				EXPECT_EQ(inlineResult, checks[k].second("x", chr, &fullCount, &fullChrnum));
				EXPECT_EQ(inlineCount, fullCount);
				EXPECT_EQ(inlineChrnum, fullChrnum);
				EXPECT_EQ(inlineReasons, reasons(fullMark));
			}
		}
		// The node checks of the three families, with the node count and the AI lists source varied.
		for (s32 nodes : { 0, 1, 2 }) {
			for (bool lists : { true, false }) {
				SCOPED_TRACE("state " + std::to_string(st) + ", nodes " + std::to_string(nodes) + ", lists "
						+ std::to_string(lists));
				const scenario_source_graph_state before = S();
				if (!lists) {
					S().ai_lists_path[0] = '\0';
				}
				LogMark inlineMark;
				// Three checks share one mark. The full ones below run in the same order, because
				// the lists of reasons are compared entry by entry.
				const s32 basic = aigraph::basicMotionNode("x", nodes), life = aigraph::lifecycleNode("x", nodes),
						  combat = aigraph::combatNode("action", "x", nodes);
				const std::vector<std::string> inlineReasons = reasons(inlineMark);
				LogMark fullMark;
				EXPECT_EQ(basic, s_aiGraphRequireBasicMotionNode("x", nodes));
				EXPECT_EQ(life, s_aiGraphRequireCharacterLifecycleNode("x", nodes));
				EXPECT_EQ(combat, s_aiGraphRequireCombatNode("action", "x", nodes));
				EXPECT_EQ(inlineReasons, reasons(fullMark));
				// The sound gates' node check, inline as they ask it.
				LogMark audioInlineMark;
				// The inline form receives the full check as a callback, so the test covers both
				// the answer it gives itself and the one it passes on.
				const s32 audio = aigraph::aiListsNode(nodes, [&] { return s_aiAudioGraphReady("x", nodes, "m"); });
				const std::vector<std::string> audioInlineReasons = reasons(audioInlineMark);
				LogMark audioFullMark;
				EXPECT_EQ(audio, s_aiAudioGraphReady("x", nodes, "m"));
				EXPECT_EQ(audioInlineReasons, reasons(audioFullMark));
				S() = before;
			}
		}
	}
	// The setup stream and the participant table are globals, and the states made them point at
	// local data and at this world's characters; they are reset so that nothing carries over into
	// another test.
	g_StageSetup.props = stream;
	g_Vars.normmplayerisrunning = 0;
	g_MpNumChrs = 0;
	memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
}

// The inline tag test gives a plain yes or no and reports nothing, so it must agree with the full
// check on which tags pass cleanly.
TEST_F(ScenarioAiRefs, TheInlineObjectTagTestPassesWhatTheFullCheckPasses)
{
	// Tags of the world's rows, missing and negative ones, a tag pointed at a stray object or at none, without the
	// objects source and without an object table: the inline test passes exactly the tags the full check passes
	// without a report.
	static defaultobj stray = {};
	std::vector<u32> bare = { (u32)OBJTYPE_END << 24 };
	const std::function<void()> states[] = {
		[] {},
		[] { g_TagPtrs[2]->obj = &stray; },
		[] { g_TagPtrs[1]->obj = nullptr; },
		[this] { S().objects_path[0] = '\0'; },
		[&] { g_StageSetup.props = bare.data(); },
	};
	for (size_t st = 0; st < sizeof(states) / sizeof(states[0]); st++) {
		// Gives each state a fresh tag table, so that a tag redirected by one state does not stay
		// redirected in the next.
		world.build();
		states[st]();
		// Runs past both ends of the world's three tags, 0 to 2, to reach negative and missing
		// ones.
		for (s32 tag = -2; tag < 12; tag++) {
			SCOPED_TRACE("state " + std::to_string(st) + ", tag " + std::to_string(tag));
			const bool passes = aigraph::objectTagPasses(tag);
			LogMark fullMark;
			const s32 full = s_aiGraphRequireRuntimeObjectTag("x", tag, nullptr);
			// A full check that returns 1 but writes a report counts as not passed; the inline
			// test must refuse such a tag, so that the report is not lost.
			EXPECT_EQ(passes, full == 1 && reasons(fullMark).empty());
		}
	}
	world.build();
}

TEST_F(ScenarioAiRefs, TheGatesLookUpsFollowTheNumberIndex)
{
	// The gates remember where the number index held a number. After every change of the index (a number given to
	// the character beside its holder, before it and after it, where the search meets it first; renumberings each
	// way; a removal moving the numbers after it; a return; a number held twice; the index copied elsewhere, then
	// shortened into a copy of its own length; a number whose slot lies past the slots) each look-up, the first and
	// the remembered one, gives what chrFindById gives, for numbers past the hints' table too.
	chrdata *base = world.chr(SOURCE_CHR_FIRST);
	chrdata *moved = world.chr(SOURCE_CHR_FIRST + 1);
	const s32 legacySlot = (s32)(world.chr(LEGACY_CHR) - world.slots.data());
	// Declared outside the lambdas because the index globals point into them after the change has
	// run; storage local to a lambda would be gone by the time of the look-ups.
	std::vector<s16> nums, indexes, shortNums, shortIndexes;
	chrdata *before = world.chr(SOURCE_CHR_FIRST + 2);
	// The changes build on one another without a reset between them, so their order matters. For
	// example, 12 first moves to 13 and back, then to 11, which another character holds too, and
	// back again.
	const std::function<void()> changes[] = {
		[] {},
		[&] { chrSetChrnum(before, SOURCE_CHR_FIRST + 3); },
		[&] { chrSetChrnum(before, SOURCE_CHR_FIRST + 2); },
		[&] { chrSetChrnum(before, SOURCE_CHR_FIRST + 1); },
		[&] { chrSetChrnum(before, SOURCE_CHR_FIRST + 2); },
		[&] { chrSetChrnum(moved, 150); },
		[&] { chrSetChrnum(moved, 5); },
		[&] { chrDeregister(SOURCE_CHR_FIRST); },
		[&] { chrRegister(SOURCE_CHR_FIRST, 0); },
		[&] {
			// The legacy slot is given number 12, which another character already holds, so the
			// index now has that number twice and the look-up must choose the same holder as
			// chrFindById.
			chrDeregister(LEGACY_CHR);
			chrRegister(SOURCE_CHR_FIRST + 2, legacySlot);
		},
		[&] {
			nums.assign(g_Chrnums, g_Chrnums + g_NumChrSlots);
			indexes.assign(g_ChrIndexes, g_ChrIndexes + g_NumChrSlots);
			g_Chrnums = nums.data();
			g_ChrIndexes = indexes.data();
		},
		[&] {
			// Removes the highest entry first, then copies only the entries in use. The new arrays
			// end where the numbers end, so a remembered position beyond that must not be read.
			chrDeregister(g_Chrnums[g_NumChrs - 1]);
			shortNums.assign(g_Chrnums, g_Chrnums + g_NumChrs);
			shortIndexes.assign(g_ChrIndexes, g_ChrIndexes + g_NumChrs);
			g_Chrnums = shortNums.data();
			g_ChrIndexes = shortIndexes.data();
		},
		[&] { g_ChrIndexes[0] = (s16)g_NumChrSlots; },
	};
	for (size_t k = 0; k < sizeof(changes) / sizeof(changes[0]); k++) {
		changes[k]();
		for (s32 id = -2; id < 300; id++) {
			SCOPED_TRACE("change " + std::to_string(k) + ", id " + std::to_string(id));
			// Asked twice on purpose: the first call may have to search and remember the position,
			// the second can use what was remembered. Both must match the plain search.
			ASSERT_EQ(aigraph::findChr(base, id), chrFindById(base, id));
			ASSERT_EQ(aigraph::findChr(base, id), chrFindById(base, id));
		}
	}
	// A gate acts on the character the number names now. The character is removed by its number, then given the
	// departed source number: its old number removes nobody, the departed one removes it.
	world.build();
	base = world.chr(SOURCE_CHR_FIRST);
	moved = world.chr(SOURCE_CHR_FIRST + 1);
	// Marks the gate's note as already written, which leads the calls below to the short form of
	// the checks.
	S().ai_action_remove_chr_logged = 1;
	scenarioSourceAiGraphExecuteRemoveChr(base, SOURCE_CHR_FIRST + 1);
	EXPECT_EQ(moved->hidden & CHRH_REMOVE, (u32)CHRH_REMOVE);
	// Cleared so that the flag tested next can come only from the following call.
	moved->hidden = 0;
	// The number 11 was just looked up and may be remembered. After the renumbering a gate that
	// relied on the remembered place without comparing the number would still remove this
	// character.
	chrSetChrnum(moved, DEPARTED_CHR);
	scenarioSourceAiGraphExecuteRemoveChr(base, SOURCE_CHR_FIRST + 1);
	EXPECT_EQ(moved->hidden & CHRH_REMOVE, 0u);
	scenarioSourceAiGraphExecuteRemoveChr(base, DEPARTED_CHR);
	EXPECT_EQ(moved->hidden & CHRH_REMOVE, (u32)CHRH_REMOVE);
}

// The cached counts and sets must give what a full walk of the setup stream gives, over random
// layouts and after the stream has moved.
TEST_F(ScenarioAiRefs, TheWalkCacheAgreesWithTheWalks)
{
	// The fixed seed makes the layouts the same on every run, so a failing round can be repeated.
	std::mt19937 rng(1234);
	for (int round = 0; round < 40; round++) {
		aigate::WorldLayout layout;
		layout.sourceChrs = (s32)(rng() % 30);
		layout.objects = (s32)(rng() % 20);
		// Gives up to two tags more than there are objects, and none at all in some rounds.
		layout.tags = (s32)(rng() % (layout.objects + 3));
		layout.extraCmds = (s32)(rng() % 50);
		layout.extraTags = (s32)(rng() % 10);
		// Builds a new stream in every round, so an answer kept from the round before would differ
		// from the walk.
		world.build(layout);
		SCOPED_TRACE(round);
		EXPECT_EQ(s_countRuntimeSetupTags(), s_walkRuntimeSetupTags());
		EXPECT_EQ(s_countRuntimeSetupObjectRows(), s_walkRuntimeSetupObjectRows());
		EXPECT_EQ(s_countRuntimeSetupChrRows(), s_walkRuntimeSetupChrRows());
		// Up to 29 source characters are numbered from 10, so the range from -2 to 41 covers the
		// numbers and a margin on both sides.
		for (s32 n = -2; n < SOURCE_CHR_FIRST + 32; n++) {
			ASSERT_EQ(s_runtimeSetupContainsChrnum(n), s_walkRuntimeSetupContainsChrnum(n)) << n;
		}
		// The set of source numbers against the record's references and the stream's rows, also after the
		// references grew.
		for (int grow = 0; grow < 2; grow++) {
			for (s32 n = -2; n < 200; n++) {
				ASSERT_EQ(s_aiGraphSetupSourceContainsChrnum(n),
						s_sourceSetupContainsChrnum(n) || s_walkRuntimeSetupContainsChrnum(n))
						<< n;
			}
			// Adds a reference to a number between 0 and 199, inside the range tested. The second
			// pass then fails if the set of source numbers was not renewed after the record grew.
			s_activeGraphAddSourceSetupRecord(99, 1, (s32)(rng() % 200));
		}
		// Tries every word of the stream, since only the words that begin an object's command
		// count as rows, and those inside a command must be refused.
		for (size_t w = 0; w < world.stream.size(); w++) {
			ASSERT_EQ(s_runtimeSetupContainsObjectRow(&world.stream[w]), s_walkRuntimeSetupContainsObjectRow(&world.stream[w]))
					<< w;
			// A pointer inside a word starts no command.
			ASSERT_EQ(s_runtimeSetupContainsObjectRow((const u8 *)&world.stream[w] + 2), 0) << w;
		}
		// Pointers outside the stream: an unrelated object, the word just before the first and the
		// one just past the last.
		EXPECT_EQ(s_runtimeSetupContainsObjectRow(&world.legacyChopper), 0);
		EXPECT_EQ(s_runtimeSetupContainsObjectRow(world.stream.data() - 1), 0);
		EXPECT_EQ(s_runtimeSetupContainsObjectRow(world.stream.data() + world.stream.size()), 0);
	}
	// The same stream copied elsewhere: after the stage's reset its rows are the copy's, no longer the old place's.
	{
		std::vector<u32> copy = world.stream;
		u32 *const saved = g_StageSetup.props;
		// The setup's stream need not begin at the vector's first word, so its offset is carried
		// over to the copy.
		const ptrdiff_t first = (const u32 *)g_StageSetup.props - world.stream.data();
		ASSERT_EQ(s_runtimeSetupContainsObjectRow(saved), 1);
		// The contents are the same and only the address differs. After the reset the rows have to
		// be recognised by their new addresses, and the old address has to be refused although its
		// memory is still valid.
		scenarioSourceAiGraphStageReset();
		g_StageSetup.props = copy.data() + first;
		EXPECT_EQ(s_runtimeSetupContainsObjectRow(copy.data() + first), 1);
		EXPECT_EQ(s_runtimeSetupContainsObjectRow(saved), 0);
		for (size_t w = 0; w < copy.size(); w++) {
			ASSERT_EQ(s_runtimeSetupContainsObjectRow(&copy[w]), s_walkRuntimeSetupContainsObjectRow(&copy[w])) << w;
		}
		scenarioSourceAiGraphStageReset();
		g_StageSetup.props = saved;
		EXPECT_EQ(s_runtimeSetupContainsObjectRow(saved), 1);
	}
	// A new stream at another place is walked afresh even without a reset.
	std::vector<u32> other = { (u32)OBJTYPE_END << 24 };
	u32 *saved = g_StageSetup.props;
	// There is no reset here: the changed stream pointer alone must make the cache walk again, and
	// a stream with just the end command has 0 object rows.
	g_StageSetup.props = other.data();
	EXPECT_EQ(s_countRuntimeSetupObjectRows(), 0);
	// The replacement is a local vector, so the global must be set back before it is destroyed.
	g_StageSetup.props = saved;
}

} // namespace
