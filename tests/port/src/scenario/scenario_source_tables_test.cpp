// Spawn and path tables and the reference, number, stage-flag and vector
// readers every source table shares.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "scenario/scenario_source_internal.h"

namespace {

// Puts already joined rows into the spawn schema envelope. The default `close` ends both the array
// and the object; passing "" leaves both open, which is how a case builds text that stops after
// its last row.
std::string spawns(const std::string &rows, const char *close = "]}")
{
	return R"({"schema": "qv2.scenario.spawns.v1", "rows": [)" + rows + close;
}

// Same envelope for the path schema. The caller puts the commas between rows, since nothing is
// inserted here.
std::string paths(const std::string &rows, const char *close = "]}")
{
	return R"({"schema": "qv2.scenario.paths.v1", "rows": [)" + rows + close;
}

// `id` and `pad` are quoted here, but `team` is pasted in as raw JSON so that a case can choose
// its type: "2" becomes a number and "\"team_2\"" a string. An empty `team` leaves the key out
// altogether, which differs from the value "\"\"" that writes an empty string.
std::string spawnRow(const std::string &id, const std::string &pad, const std::string &team = "")
{
	return R"({"spawn_id": ")" + id + R"(", "pad_ref": ")" + pad + "\"" + (team.empty() ? "" : ", \"team\": " + team)
			+ "}";
}

// `flags` and `pads` go in as raw JSON, so the caller writes the quotes: flags may be 3, 010 or
// "\"0x3\"", and pads is the inside of the array, possibly nothing.
std::string pathRow(const std::string &ref, const std::string &flags, const std::string &pads)
{
	return R"({"path_ref": ")" + ref + R"(", "flags": )" + flags + R"(, "pads": [)" + pads + "]}";
}

// Loads small spawn sources and compares return value, rows and error text together, then checks
// growth, freeing and the append and error helpers directly. A failed load keeps the rows read
// before the bad one, so failing cases can still expect rows.
TEST(ScenarioSpawnTable, RowsPadsTeamsAndErrors)
{
	using Rows = std::vector<std::pair<s32, s32>>;
	// `rows` holds pairs of pad number and team in source order. Team 0 is what a row gets when
	// its team is missing, "any", "default", empty or a bare JSON number; a string such as
	// "team_2" gives 2.
	struct Case {
		const char *name;
		std::string text;
		s32 ok;
		Rows rows;
		const char *error;
	} cases[] = {
		{ "empty ids skip the row",
				spawns(spawnRow("", "pad_1") + "," + spawnRow("a", "pad_2") + "," + spawnRow("b", "") + ","
						+ spawnRow("c", "pad_3", "\"team_2\"")),
				1, { { 2, 0 }, { 3, 2 } }, "" },
		{ "a team number is not a string", spawns(spawnRow("a", "pad_4", "2")), 1, { { 4, 0 } }, "" },
		{ "any, default and empty teams", spawns(spawnRow("a", "1", "\"any\"") + spawnRow("b", "2", "\"default\"")
						+ spawnRow("c", "3", "\"\"")),
				1, { { 1, 0 }, { 2, 0 }, { 3, 0 } }, "" },
		{ "a team word without a number", spawns(spawnRow("a", "pad_1") + "," + spawnRow("s7", "pad_2", "\"blue\"")), 0,
				{ { 1, 0 } }, "bad spawn row 's7'" },
		{ "pads need no prefix", spawns(spawnRow("a", "12") + "," + spawnRow("b", "spawnpad12")), 1, { { 12, 0 }, { 12, 0 } },
				"" },
		{ "pad above 32767", spawns(spawnRow("big", "pad_32768")), 0, {}, "bad spawn row 'big'" },
		{ "pad without a number", spawns(spawnRow("w", "pad")), 0, {}, "bad spawn row 'w'" },
		{ "negative team", spawns(spawnRow("n", "pad_1", "\"team_-1\"")), 0, {}, "bad spawn row 'n'" },
		{ "empty rows", spawns(""), 1, {}, "" },
		{ "rows without their closing bracket", spawns(spawnRow("a", "pad_5"), ""), 1, { { 5, 0 } }, "" },
		{ "wrong schema", R"({"schema": "qv2.scenario.spawns.v2", "rows": []})", 0, {},
				"missing qv2.scenario.spawns.v1 schema" },
		{ "rows not an array", R"({"schema": "qv2.scenario.spawns.v1", "rows": {}})", 0, {}, "missing spawn rows" },
		{ "an element that is no object", spawns(spawnRow("a", "pad_1") + ", 7"), 0, { { 1, 0 } },
				"bad spawn rows source" },
		{ "an unterminated row", spawns(R"({"spawn_id": "a", "pad_ref": "pad_1")", ""), 0, {}, "unterminated spawn row" },
		{ "an id that is no string", spawns(R"({"spawn_id": 1, "pad_ref": "pad_1"})"), 0, {}, "bad spawn row source" },
		{ "keys of the next row stay there", spawns(R"({"spawn_id": "a"},)" + spawnRow("b", "pad_1")), 0, {},
				"bad spawn row source" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A zeroed table is the starting state the loader is given; a fresh one for each case
		// keeps rows and error text from carrying over.
		scenario_source_spawn_table_t t = {};
		EXPECT_EQ(c.ok, s_loadSpawnSourceRows(c.text.c_str(), &t));
		Rows got;
		// Read whatever the return value was, so that the rows kept by a failed load are compared
		// too.
		for (s32 i = 0; i < t.count; i++) {
			got.emplace_back(t.rows[i].padnum, t.rows[i].team);
		}
		EXPECT_EQ(c.rows, got);
		EXPECT_STREQ(c.error, t.error);
		s_spawnFreeTable(&t);
		// Freeing leaves an empty table rather than stale pointers, and the same table can take
		// rows again, as the appends further down do.
		EXPECT_EQ(nullptr, t.rows);
		EXPECT_EQ(0, t.count);
	}
	// Growth past the first 32 rows; a null table is safe to free.
	std::string many;
	// Builds ids s0 to s99 with pads pad_0 to pad_99, the comma going in front of each row but the
	// first. Row 99 must hold pad 99, which shows that the rows kept their order and content while
	// the storage grew.
	for (s32 i = 0; i < 100; i++) {
		many += (i ? "," : "") + spawnRow("s" + std::to_string(i), "pad_" + std::to_string(i));
	}
	scenario_source_spawn_table_t t = {};
	ASSERT_EQ(1, s_loadSpawnSourceRows(spawns(many).c_str(), &t));
	ASSERT_EQ(100, t.count);
	EXPECT_EQ(99, t.rows[99].padnum);
	s_spawnFreeTable(&t);
	s_spawnFreeTable(nullptr);
	// The append checks the pad range itself: 32767 is the largest pad number, so 32768 is refused
	// even when no loader stands in front of it.
	EXPECT_EQ(0, s_spawnAppendRow(&t, 32768, 0));
	// A negative team is stored as 0 here, whereas the loader fails a row whose team text is
	// "team_-1".
	EXPECT_EQ(1, s_spawnAppendRow(&t, 3, -5));
	EXPECT_EQ(0, t.rows[0].team);
	// A null argument prints as nothing, so "first %s %s" with null and "b" gives "first", two
	// spaces and "b". The first error stays: the second call must not replace it, or the message
	// would hide the original cause.
	s_spawnTableSetError(&t, "first %s %s", nullptr, "b");
	s_spawnTableSetError(&t, "second", nullptr, nullptr);
	EXPECT_STREQ("first  b", t.error);
	// Freeing clears the error text as well; without that the first-error rule would keep an old
	// message alive in a reused table.
	s_spawnFreeTable(&t);
	EXPECT_STREQ("", t.error);
}

// Intro rows share the source with spawn rows but end up in a flat array of words, each command
// being its number followed by its arguments. They add nothing to the spawn count.
TEST(ScenarioSpawnTable, IntroRowsGiveWeaponAndAmmoCommands)
{
	using Words = std::vector<s32>;
	// In `words` a weapon is 1, right, left, 0 and ammunition is 2, type, count, 0. So right 16
	// with left 13 gives 1, 16, 13, 0, while right "0x2" with no left gives 1, 2, -1, 0. A
	// scenario pad takes three words and a hill two, so a reader must know the command to find the
	// next one.
	const struct {
		const char *name;
		std::string text;
		s32 ok;
		s32 spawns;
		Words words;
		const char *error;
	} cases[] = {
		{ "a pair, a single weapon and ammunition among spawn rows",
				spawns(R"({"spawn_id": "w", "intro": "weapon", "right": 16, "left": 13},)" + spawnRow("a", "pad_1")
						+ R"(,{"spawn_id": "s", "intro": "weapon", "right": "0x2"},)"
						  R"({"spawn_id": "m", "intro": "ammo", "ammo_type": 1, "count": 36})"),
				1, 1, { 1, 16, 13, 0, 1, 2, -1, 0, 2, 1, 36, 0 }, "" },
		{ "an empty id skips the row", spawns(R"({"spawn_id": "", "intro": "outfit"})"), 1, 0, {}, "" },
		// The numbers are the player reset's to check: out-of-range ones reach it as written.
		{ "numbers kept as written", spawns(R"({"spawn_id": "w", "intro": "weapon", "right": 500, "left": -7})"), 1, 0,
				{ 1, 500, -7, 0 }, "" },
		{ "an unknown kind", spawns(R"({"spawn_id": "o", "intro": "outfit", "right": 1})"), 0, 0, {}, "bad intro row 'o'" },
		{ "a weapon without its right hand", spawns(R"({"spawn_id": "w", "intro": "weapon", "left": 2})"), 0, 0, {},
				"bad intro row 'w'" },
		{ "ammunition without a count", spawns(R"({"spawn_id": "m", "intro": "ammo", "ammo_type": 1})"), 0, 0, {},
				"bad intro row 'm'" },
		{ "a number that is no number", spawns(R"({"spawn_id": "w", "intro": "weapon", "right": "pistol"})"), 0, 0, {},
				"bad intro row 'w'" },
		{ "no id", spawns(R"({"intro": "weapon", "right": 2})"), 0, 0, {}, "bad spawn row source" },
		{ "scenario pads and a hill, each command its own length",
				spawns(R"({"spawn_id": "h", "intro": "scenario_pad", "command": 9, "base": 2, "pad": 14},)"
					   R"({"spawn_id": "b", "intro": "scenario_pad", "command": 10, "base": 0, "pad": 3},)"
					   R"({"spawn_id": "k", "intro": "hill", "pad": 7})"),
				1, 0, { 9, 2, 14, 10, 0, 3, 11, 7 }, "" },
		{ "a scenario pad of another command", spawns(R"({"spawn_id": "x", "intro": "scenario_pad", "command": 11, )"
												   R"("base": 0, "pad": 3})"),
				0, 0, {}, "bad intro row 'x'" },
		{ "a scenario pad without its base", spawns(R"({"spawn_id": "x", "intro": "scenario_pad", "command": 9, )"
												  R"("pad": 3})"),
				0, 0, {}, "bad intro row 'x'" },
		{ "a hill without its pad", spawns(R"({"spawn_id": "k", "intro": "hill"})"), 0, 0, {}, "bad intro row 'k'" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		scenario_source_spawn_table_t t = {};
		EXPECT_EQ(c.ok, s_loadSpawnSourceRows(c.text.c_str(), &t));
		// Spawn rows are counted apart from intro words: the first case has one spawn row among
		// three intro rows and expects 1.
		EXPECT_EQ(c.spawns, t.count);
		// The flat copy compares the order and the length of the commands at once; a word too many
		// or too few shifts what follows.
		EXPECT_EQ(c.words, Words(t.intro, t.intro + t.intro_count));
		EXPECT_STREQ(c.error, t.error);
		s_spawnFreeTable(&t);
		EXPECT_EQ(0, t.intro_count);
	}
	// The table holds 64 commands; the 65th row is refused by name, nothing past the bound written.
	std::string many;
	// An ammunition command takes four words, so rows w0 to w63 fill the table exactly and w64 is
	// the first that finds no room.
	for (s32 i = 0; i < 65; i++) {
		many += (i ? "," : "") + std::string(R"({"spawn_id": "w)") + std::to_string(i) + R"(", "intro": "ammo", )"
				+ R"("ammo_type": 1, "count": 1})";
	}
	scenario_source_spawn_table_t t = {};
	EXPECT_EQ(0, s_loadSpawnSourceRows(spawns(many).c_str(), &t));
	// The count stays at the bound after the refusal, so the commands that did fit are still in
	// the table beside the error.
	EXPECT_EQ(SCENARIO_INTRO_MAX_WORDS, t.intro_count);
	EXPECT_STREQ("too many intro rows at 'w64'", t.error);
	s_spawnFreeTable(&t);

	// Hills of two words fill the table to its last word; the one past it is refused.
	std::string hills;
	// The `<=` makes one row more than fits. With two words a hill, rows k0 up to half the bound
	// minus one use the whole table, and the row numbered half the bound is refused. This catches
	// a check that reserves four words for a command whatever its real length.
	for (s32 i = 0; i <= SCENARIO_INTRO_MAX_WORDS / 2; i++) {
		hills += (i ? "," : "") + std::string(R"({"spawn_id": "k)") + std::to_string(i) + R"(", "intro": "hill", )"
				+ R"("pad": 1})";
	}
	scenario_source_spawn_table_t h = {};
	EXPECT_EQ(0, s_loadSpawnSourceRows(spawns(hills).c_str(), &h));
	EXPECT_EQ(SCENARIO_INTRO_MAX_WORDS, h.intro_count);
	// The refused row's name is worked out from the constant, so the expectation follows a change
	// of the table size.
	EXPECT_STREQ(("too many intro rows at 'k" + std::to_string(SCENARIO_INTRO_MAX_WORDS / 2) + "'").c_str(), h.error);
	s_spawnFreeTable(&h);
}

// Covers how pad tokens turn into segments, the ranges of path ids and flags, and which failures
// can name their path, followed by growth, flag counts and the append's own check.
TEST(ScenarioPathTable, PadTokensFlagsAndErrors)
{
	// A copy of one table row that owns its segments, so it stays valid after the table is freed.
	// Segments keep their direction bits, which the plain pad numbers lose.
	struct Row {
		s32 id;
		u32 flags;
		std::vector<u32> segments;
		// The comparison of the two row vectors below needs this operator.
		bool operator==(const Row &o) const { return id == o.id && flags == o.flags && segments == o.segments; }
	};
	// "pad_7_" and 57 letters make 63 characters, and the direction word comes after them. Reading
	// the whole token would give 7 with 0x4000 set; the case expects a plain 7.
	const std::string longToken = "\"pad_7_" + std::string(57, 'x') + "_outward\"";
	// The quotes in `error` hold a name where the id or the range of the flags is refused, such as
	// 'path_9' for flags of 256. Failures in the pads, or flags that are missing, leave them
	// empty, as do those of the schema and the rows array.
	struct Case {
		const char *name;
		std::string text;
		s32 ok;
		std::vector<Row> rows;
		const char *error;
	} cases[] = {
		{ "direction words set bits 14 and 15",
				paths(pathRow("path_1", "0", R"("pad_40_outward", "pad_40_inward_outward", "pad_2_inward", "pad_16383")")),
				1, { { 1, 0, { 40 | 0x4000u, 40 | 0xC000u, 2 | 0x8000u, 16383 } } }, "" },
		{ "pad 16384 fails the row", paths(pathRow("path_1", "0", R"("pad_16384")")), 0, {}, "bad path row ''" },
		{ "a pad token needs its prefix", paths(pathRow("path_1", "0", R"("12")")), 0, {}, "bad path row ''" },
		{ "flags as a hex string, a number and an octal number",
				paths(pathRow("path_1", "\"0x3\"", R"("pad_1")") + "," + pathRow("path_2", "3", R"("pad_1")") + ","
						+ pathRow("path_3", "010", R"("pad_1")")),
				1, { { 1, 3, { 1 } }, { 2, 3, { 1 } }, { 3, 8, { 1 } } }, "" },
		{ "flags of 256 fail naming the path",
				paths(pathRow("path_1", "1", R"("pad_1")") + "," + pathRow("path_9", "256", R"("pad_1")")), 0,
				{ { 1, 1, { 1 } } }, "bad path row 'path_9'" },
		{ "an empty pads array", paths(pathRow("path_1", "0", "")), 0, {}, "bad path row ''" },
		{ "a path ref needs its prefix", paths(pathRow("route_1", "0", R"("pad_1")")), 0, {}, "bad path row 'route_1'" },
		{ "path id above 255", paths(pathRow("path_256", "0", R"("pad_1")")), 0, {}, "bad path row 'path_256'" },
		{ "rows without their closing bracket", paths(pathRow("path_4", "2", R"("pad_1", "pad_2")"), ""), 1,
				{ { 4, 2, { 1, 2 } } }, "" },
		{ "a 64-character token is cut before its direction word", paths(pathRow("path_1", "0", longToken)), 1,
				{ { 1, 0, { 7 } } }, "" },
		{ "a pad that is no string", paths(pathRow("path_1", "0", "5")), 0, {}, "bad path row ''" },
		{ "an unclosed pads array", paths(R"({"path_ref": "path_1", "flags": 0, "pads": ["pad_1"})"), 0, {},
				"bad path row ''" },
		{ "missing flags", paths(R"({"path_ref": "path_1", "pads": ["pad_1"]})"), 0, {}, "bad path row ''" },
		{ "wrong schema", R"({"schema": "x", "rows": []})", 0, {}, "bad paths schema ''" },
		{ "no rows", R"({"schema": "qv2.scenario.paths.v1"})", 0, {}, "missing paths rows ''" },
		{ "an element that is no object", paths("1"), 0, {}, "bad path row ''" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		scenario_source_path_table_t t = {};
		EXPECT_EQ(c.ok, s_loadPathSourceRows(c.text.c_str(), &t));
		std::vector<Row> got;
		for (s32 i = 0; i < t.count; i++) {
			Row r { t.rows[i].id, t.rows[i].flags, {} };
			for (s32 j = 0; j < t.rows[i].pad_count; j++) {
				r.segments.push_back(t.rows[i].pad_segments[j]);
				// A segment is the pad number in its low 14 bits with inward in bit 15 and outward
				// in bit 14. Pad 40 with both words is 0xC028, and masking with 0x3fff gives 40
				// back. That is also why 16383 is the largest pad: 16384 would itself be bit 14.
				EXPECT_EQ((s32)(t.rows[i].pad_segments[j] & 0x3fff), t.rows[i].pads[j]);
			}
			got.push_back(r);
		}
		// Order matters as well as content, for the rows and for the segments inside them.
		EXPECT_TRUE(c.rows == got);
		EXPECT_STREQ(c.error, t.error);
		s_freePathTable(&t);
		EXPECT_EQ(0, t.count);
	}
	// Growth of rows past 16 and of pad arrays past 8; flag counts.
	std::string many;
	std::string pads;
	// Twenty quoted tokens, pad_0 to pad_19, so index and pad number agree in the checks below.
	for (s32 j = 0; j < 20; j++) {
		pads += (j ? ", \"pad_" : "\"pad_") + std::to_string(j) + "\"";
	}
	// Flags run through 0, 1, 2, 3 and start again, giving ten of the forty rows to each value.
	for (s32 i = 0; i < 40; i++) {
		many += (i ? "," : "") + pathRow("path_" + std::to_string(i), std::to_string(i % 4), pads);
	}
	scenario_source_path_table_t t = {};
	ASSERT_EQ(1, s_loadPathSourceRows(paths(many).c_str(), &t));
	ASSERT_EQ(40, t.count);
	EXPECT_EQ(20, t.rows[39].pad_count);
	EXPECT_EQ(19, t.rows[39].pads[19]);
	// Bit 0 is set in flags 1 and 3, which makes 20 rows, and bit 1 in flags 2 and 3, again 20. A
	// mask of 3 counts rows with either bit, so it gives 30; counting rows with both would give
	// 10.
	EXPECT_EQ(20, s_countPathRowsWithFlag(&t, 1));
	EXPECT_EQ(20, s_countPathRowsWithFlag(&t, 2));
	EXPECT_EQ(30, s_countPathRowsWithFlag(&t, 3));
	s_freePathTable(&t);
	s_freePathTable(nullptr);
	// A freed table counts as empty instead of reading rows that are gone.
	EXPECT_EQ(0, s_countPathRowsWithFlag(&t, 1));
	// Zeroed apart from id and count, so the row claims one pad while its array pointers are null.
	// The append must refuse it before it copies from them.
	scenario_source_path_row_t row = {};
	row.id = 1;
	row.pad_count = 1;
	EXPECT_EQ(0, s_pathAppendRow(&t, &row)) << "missing arrays";
}

// Checks the small readers at their limits: what counts as a number, where it may begin and end,
// and what happens when it does not fit.
TEST(ScenarioSourceReaders, ReferencesNumbersFlagsAndVectors)
{
	// The reference reader takes the number behind the leading word, and a minus belongs to it, so
	// "room-3" is -3. -1 means that no number was found, while a lone sign as in "x+" reads as 0.
	// Numbers too large for 32 bits stop at the nearest limit.
	struct Ref {
		const char *text;
		s32 value;
	} refs[] = { { nullptr, -1 }, { "", -1 }, { "pad", -1 }, { "pad_12", 12 }, { "room-3", -3 }, { "x+", 0 },
		{ "pad_007", 7 }, { "n99999999999", INT_MAX }, { "n-99999999999", INT_MIN } };
	// Both readers must agree on each reference, so one list of expected values serves the two.
	for (const Ref &r : refs) {
		EXPECT_EQ(r.value, s_parseIndexedRef(r.text)) << (r.text ? r.text : "(null)");
		EXPECT_EQ(r.value, s_parseRoomRef(r.text));
	}
	// The prefix picks the base, 0x for hexadecimal and a leading 0 for octal, so "010" is 8. Text
	// after the digits is ignored, and a value out of range is clamped and still counts as read.
	struct Int {
		const char *text;
		s32 ok;
		s32 value;
	} ints[] = { { "0x10", 1, 16 }, { "010", 1, 8 }, { "12abc", 1, 12 }, { "-5", 1, -5 }, { "abc", 0, 0 },
		{ "99999999999", 1, INT_MAX }, { "-99999999999", 1, INT_MIN } };
	for (const Int &c : ints) {
		s32 v = 0;
		EXPECT_EQ(c.ok, s_parseInteger(c.text, &v)) << c.text;
		EXPECT_EQ(c.value, v) << c.text;
	}
	u32 u = 0;
	// A minus wraps round in the unsigned reader, so "-1" becomes 4294967295. The next input is
	// too large and reaches the same number by clamping.
	EXPECT_EQ(1, s_parseU32Value("-1", &u));
	EXPECT_EQ(4294967295u, u);
	EXPECT_EQ(1, s_parseU32Value("99999999999", &u));
	EXPECT_EQ(4294967295u, u);
	EXPECT_EQ(0, s_parseU32Value("x", &u));

	// A stage flag may stand bare or behind a word: "flag_0x20" is 0x20 and "010" is octal 8. "bit
	// 12" and "0x" are accepted with the value 0, so success does not mean that a flag is set.
	struct Flag {
		const char *text;
		s32 ok;
		u32 value;
	} flags[] = { { "flag_0x20", 1, 0x20 }, { "x12", 1, 12 }, { "010", 1, 8 }, { "bit 12", 1, 0 }, { "0x", 1, 0 },
		{ "zz", 0, 0 }, { "", 0, 0 } };
	for (const Flag &c : flags) {
		// Starts at 99 so that an expected 0 proves the reader wrote it. The value is compared on
		// success alone.
		u32 v = 99;
		EXPECT_EQ(c.ok, s_parseStageFlagRef(c.text, &v)) << c.text;
		if (c.ok) {
			EXPECT_EQ(c.value, v) << c.text;
		}
	}

	// A number may be bare or inside a string, with the same rules for its base. A literal `true`,
	// a missing key and a string without its closing quote fail.
	struct Num {
		const char *text;
		s32 ok;
		s32 value;
	} nums[] = { { R"({"v": "0x3"})", 1, 3 }, { R"({"v": 010})", 1, 8 }, { R"({"v": -7})", 1, -7 },
		{ R"({"v": true})", 0, 0 }, { R"({"w": 1})", 0, 0 }, { R"({"v": "12)", 0, 0 } };
	for (const Num &c : nums) {
		s32 v = 0;
		EXPECT_EQ(c.ok, s_jsonReadS32Value(c.text, c.text + strlen(c.text), "v", &v)) << c.text;
		EXPECT_EQ(c.value, v) << c.text;
	}
	const char *cut = R"({"v": 123})";
	s32 v = 0;
	// The range ends at the 3, so 12 would fit in it; the reader refuses rather than return a
	// shortened number.
	EXPECT_EQ(0, s_jsonReadS32Value(cut, strstr(cut, "3"), "v", &v)) << "the number runs past its range";
	EXPECT_EQ(1, s_jsonReadU32Value(R"({"v": "-1"})", R"({"v": "-1"})" + 11, "v", &u));
	EXPECT_EQ(4294967295u, u);

	// A vector is exactly three finite numbers with commas between them and optional spaces.
	// "1e99" is a valid number but too large for a 32-bit float, so it fails like inf and nan.
	struct Vec {
		const char *text;
		s32 ok;
	} vecs[] = { { R"({"p": [1, 2.5 ,-3]})", 1 }, { R"({"p":[ 0,0,0 ]})", 1 }, { R"({"p": [1, 2]})", 0 },
		{ R"({"p": [1, 2, 3, 4]})", 0 }, { R"({"p": [nan, 1, 2]})", 0 }, { R"({"p": [1, inf, 2]})", 0 },
		{ R"({"p": [1e99, 0, 0]})", 0 }, { R"({"p": [1, 2, 3)", 0 }, { R"({"p": "1,2,3"})", 0 },
		{ R"({"p": [1 2 3]})", 0 } };
	for (const Vec &c : vecs) {
		f32 out[3] = {};
		EXPECT_EQ(c.ok, s_jsonReadFloatArray3Value(c.text, c.text + strlen(c.text), "p", out)) << c.text;
	}
	f32 out[3] = {};
	const char *vec = R"({"p": [1, 2.5 ,-3]})";
	// The list above checks acceptance; this call checks that the numbers arrive in their places,
	// with the fraction and the sign kept.
	ASSERT_EQ(1, s_jsonReadFloatArray3Value(vec, vec + strlen(vec), "p", out));
	EXPECT_EQ(2.5f, out[1]);
	EXPECT_EQ(-3.0f, out[2]);

	// Segment arrays: an empty one is valid; any bad element fails the list.
	scenario_source_segment_list_t list = {};
	const char *segs = R"({"w": ["wp_3_inward", "wp_4"], "e": [], "bad": ["wp_1", 2], "other": ["pad_1"]})";
	const char *end = segs + strlen(segs);
	// The list's array comes from the heap and belongs to the caller, so it is released before the
	// next call overwrites the pointer. "wp_3_inward" gives 3 with bit 15 set.
	ASSERT_EQ(1, s_parseSegmentJsonArray(segs, end, "w", "wp_", &list));
	ASSERT_EQ(2, list.count);
	EXPECT_EQ(3u | 0x8000u, list.values[0]);
	free(list.values);
	ASSERT_EQ(1, s_parseSegmentJsonArray(segs, end, "e", "wp_", &list));
	EXPECT_EQ(0, list.count);
	free(list.values);
	// The first element is good and the second is a number instead of a string. The whole list
	// fails and its pointer is null, leaving the caller nothing to free.
	EXPECT_EQ(0, s_parseSegmentJsonArray(segs, end, "bad", "wp_", &list));
	EXPECT_EQ(nullptr, list.values);
	EXPECT_EQ(0, s_parseSegmentJsonArray(segs, end, "other", "wp_", &list));
	u32 seg = 0;
	// With an empty prefix a bare number is a token; the same text fails once a prefix is asked
	// for.
	EXPECT_EQ(1, s_parseSegmentToken("12", "", &seg));
	EXPECT_EQ(12u, seg);
	EXPECT_EQ(0, s_parseSegmentToken("12", "pad_", &seg));
}

} // namespace
