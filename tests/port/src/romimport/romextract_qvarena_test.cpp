/*
 * The setup members of a stage package, built from a stored setup file
 * converted by the file layer, checked as JSON against the values the
 * builder put in, and read back by the scenario compiler's readers into the
 * same records.
 */
#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/ailist_bytecode.h"
#include "game/setup.h"
#include "preprocess.h"
#include "romdata.h"
#include "romimport/romextract_qvarena.h"
#include "romimport/romextract_qvarena_internal.h"
#include "romimport_test_util.h"
#include "scenario/scenario_source_internal.h"
#include "scenario/scenario_source_setup.h"
#include "stage_console.h"

using namespace qvtest;
using nlohmann::json;

namespace {

// Writes the setup in its stored, big-endian form and runs the file layer's converter over it. The
// result is cut to the size the converter reports. That size starts at 0, so a conversion that
// reports nothing gives an empty vector, which several tests assert against before they build
// anything.
Bytes convertSetup(const ConsoleSetup &s)
{
	const Bytes stored = s.build();
	Bytes buf(stored);
	// Conversion happens in place: the same buffer holds the stored bytes on entry and the
	// converted bytes on return. It must therefore be enlarged to the estimate first, while the
	// length passed in stays the stored one.
	buf.resize(romdataFileGetEstimatedSize((u32)stored.size(), LOADTYPE_SETUP), 0);
	u32 size = 0;
	romdataFilePreprocess(30, LOADTYPE_SETUP, buf.data(), (u32)stored.size(), &size);
	buf.resize(size);
	return buf;
}

// Runs the setup table builder once in the constructor and owns the three buffers it fills. The
// destructor frees them, so a test may leave early through a failed ASSERT without its own
// cleanup.
struct Members {
	qvscenario_textbuf_t objects{}, objectives{}, fields{};
	// The counts start at -1, so a builder that sets no count can be told from one that reports
	// zero. The refusal test relies on this when it expects 0 after a failed build.
	s32 objectCount = -1, objectiveCount = -1;
	s32 rc = 0;
	explicit Members(const Bytes &setup)
	{
		rc = s_buildSetupTables(setup.data(), (u32)setup.size(), &objects, &objectives, &fields, &objectCount,
				&objectiveCount);
	}
	~Members()
	{
		s_textbufFree(&objects);
		s_textbufFree(&objectives);
		s_textbufFree(&fields);
	}
	// A buffer nothing was appended to has a null data pointer. It is parsed as JSON null here
	// instead of being handed to the parser as a null string.
	static json parse(const qvscenario_textbuf_t &b) { return json::parse(b.data ? b.data : "null"); }
};

/* The field rows of one record, by field name. */
std::map<std::string, json> fieldsOf(const json &fields, const std::string &id, size_t *rows = nullptr)
{
	std::map<std::string, json> out;
	size_t n = 0;
	for (const json &r : fields["rows"]) {
		if (r["record_id"] == id) {
			// A field name that occurs twice keeps its last row in the map, yet both rows are
			// counted. The count given back through rows is therefore the number of rows of the
			// record, not of distinct names.
			out[r["field"].get<std::string>()] = r;
			n++;
		}
	}
	if (rows) {
		*rows = n;
	}
	return out;
}

/* The catalog entries the sample names: the door's model and the character's body. */
void registerCatalog()
{
	assetCatalogInit();
	asset_entry *model = assetCatalogRegister("mod:crate", ASSET_MODEL);
	asset_entry *body = assetCatalogRegister("mod:guard", ASSET_BODY);
	// A fatal gtest assertion returns from the enclosing function, which is why this helper
	// returns void. It ends the helper alone; the calling test continues.
	ASSERT_TRUE(model && body);
	// The builders find a catalog name through runtime_index. 0x121 is the model number stored in
	// the sample door and 5 the body number of the sample character, so these values must change
	// together with sampleSetup.
	model->runtime_index = 0x121;
	body->runtime_index = 5;
}

/* A stream holding one record of each kind the tests look at. */
ConsoleSetup sampleSetup()
{
	// The position of a record in the command list is its number: door 0, weapon 1, character 2,
	// tag 3, linked guns 4, objective 5, its two steps 6 and 7, the end 8. Ids such as setup_0003
	// and the relative offsets below depend on that order, so a record inserted in front changes
	// the expected values of several tests.
	ConsoleSetup s;
	Bytes door = consoleCommand(OBJTYPE_DOOR);
	putBE16(door, 4, 0x121);          // modelnum
	putBE16(door, 6, 12);             // pad
	putBE32(door, 8, 0x00000400);     // flags
	putBE32(door, 92, 0x3F000000);    // maxfrac 0.5
	putBE16(door, 114, 3);            // doortype
	Bytes weapon = consoleCommand(OBJTYPE_WEAPON);
	putBE16(weapon, 6, 0xFFFF);       // pad -1
	weapon[92] = 245;                 // weaponnum: multiplayer location 5
	weapon[97] = 0xFF;                // dualweaponnum -1
	Bytes chr = consoleCommand(OBJTYPE_CHR);
	putBE16(chr, 0, 7);               // chrindex
	putBE16(chr, 10, 33);             // padnum
	chr[13] = 0xFF;                   // head -1
	putBE16(chr, 14, 0x0401);         // ailistnum
	chr[12] = 5;                      // bodynum
	chr[32] = 3;                      // team
	Bytes tag = consoleCommand(OBJTYPE_TAG);
	putBE16(tag, 4, 258);             // tagnum
	putBE16(tag, 6, 0xFFFD);          // cmdoffset -3: the door
	Bytes linked = consoleCommand(OBJTYPE_LINKGUNS);
	putBE16(linked, 4, 0xFFFB);       // offset1 -5: before record 0
	putBE16(linked, 6, 0xFFFF);       // offset2 -1: the tag
	Bytes objective = consoleCommand(OBJTYPE_BEGINOBJECTIVE);
	// This word is written as a plain big-endian 2 and comes out as text 2, so the converter swaps
	// it. The words of the two steps below are not swapped, which is why those are stored
	// reversed.
	putBE32(objective, 4, 2);
	objective[15] = 0x87;
	Bytes step = consoleCommand(OBJECTIVETYPE_DESTROYOBJ);
	putBE32(step, 4, 0x02010000);     // stored so that the word, reversed, is tag 258
	Bytes flags = consoleCommand(OBJECTIVETYPE_COMPFLAGS);
	// The bytes 10 00 00 00 read in little-endian order give 0x00000010, the flag value the test
	// expects in state_ref.
	putBE32(flags, 4, 0x10000000);
	s.commands = { door, weapon, chr, tag, linked, objective, step, flags, consoleCommand(OBJTYPE_ENDOBJECTIVE) };
	return s;
}

} // namespace

// Follows one sample through conversion and building, then compares the three JSON members with
// the numbers sampleSetup stored. The catalog has to be registered before the build, because the
// model and body names are looked up while the rows are written.
TEST(StagePackageSetup, MembersCarryTheBuildersValues)
{
	registerCatalog();
	const Bytes setup = convertSetup(sampleSetup());
	ASSERT_FALSE(setup.empty());
	Members m(setup);
	ASSERT_EQ(0, m.rc);
	// All nine commands become object rows, including the objective ones. The objectives member
	// has three: the opening record and its two steps, while the closing record adds no row.
	EXPECT_EQ(9, m.objectCount);
	EXPECT_EQ(3, m.objectiveCount);
	const json objects = Members::parse(m.objects), objectives = Members::parse(m.objectives),
			   fields = Members::parse(m.fields);
	EXPECT_EQ("qv2.scenario.objects.v1", objects["schema"]);
	EXPECT_EQ("qv2.scenario.objectives.v1", objectives["schema"]);
	EXPECT_EQ("qv2.scenario.setup.fields.v1", fields["schema"]);
	ASSERT_EQ(9u, objects["rows"].size());

	const json &door = objects["rows"][0];
	EXPECT_EQ("setup_0000", door["record_id"]);
	EXPECT_EQ("door", door["kind"]);
	EXPECT_EQ("pad_0012", door["pad_ref"]);
	EXPECT_EQ("mod:crate", door["model_catalog_id"]);
	EXPECT_EQ("mod:guard", objects["rows"][2]["body_catalog_id"]);
	EXPECT_EQ("0x00000400", door["flags"]);
	// The exact number of keys is checked so that a key added to or dropped from an object row is
	// noticed, even when the keys compared above still match.
	EXPECT_EQ(12u, door.size());
	EXPECT_EQ("", objects["rows"][1]["pad_ref"]); // pad -1
	// The list number 0x0401 is written in decimal: 4 * 256 + 1 = 1025.
	EXPECT_EQ("ailist_1025", objects["rows"][2]["ailist_ref"]);
	EXPECT_EQ("pad_0033", objects["rows"][2]["pad_ref"]);
	EXPECT_EQ("", objects["rows"][3]["flags"]); // no base: id and kind only

	size_t doorRows = 0;
	const auto doorFields = fieldsOf(fields, "setup_0000", &doorRows);
	// Counts rows, not names, so a field written twice would show. The test that loads the same
	// sample from an image expects the same 76.
	EXPECT_EQ(76u, doorRows);
	EXPECT_EQ("0.5", doorFields.at("door.maxfrac")["value"]);
	EXPECT_EQ("f32", doorFields.at("base.rotation[2][1]")["type"]);
	EXPECT_EQ("3", doorFields.at("door.doortype")["value"]);

	const auto pickup = fieldsOf(fields, "setup_0001");
	EXPECT_EQ("weapon_selector", pickup.at("pickup.weapon")["type"]);
	EXPECT_EQ("mp_location_05", pickup.at("pickup.weapon")["value"]);
	EXPECT_EQ("none", pickup.at("pickup.dual_weapon")["value"]);

	const auto character = fieldsOf(fields, "setup_0002");
	EXPECT_EQ("head_selector", character.at("character.head")["type"]);
	// A stored -1 gets a word of its own in the selector fields: random for a head, none for the
	// second weapon above. It is not written as a number.
	EXPECT_EQ("random", character.at("character.head")["value"]);
	EXPECT_EQ("3", character.at("character.team")["value"]);
	EXPECT_EQ("7", character.at("character.index")["value"]);

	const auto tagFields = fieldsOf(fields, "setup_0003");
	// Offsets count records from the record that holds them: the tag is record 3 and stores -3,
	// which gives record 0, the door.
	EXPECT_EQ("setup_0000", tagFields.at("tag.target")["ref_record_id"]);
	const auto linked = fieldsOf(fields, "setup_0004");
	EXPECT_EQ("record_ref", linked.at("linked_guns.weapon_1")["type"]);
	// Record 4 with offset -5 gives -1, in front of the first record, so the reference stays empty
	// and the build still succeeds. The second offset, -1, gives record 3.
	EXPECT_EQ("", linked.at("linked_guns.weapon_1")["ref_record_id"]);
	EXPECT_EQ("setup_0003", linked.at("linked_guns.weapon_2")["ref_record_id"]);

	ASSERT_EQ(3u, objectives["rows"].size());
	const json &obj = objectives["rows"][0];
	EXPECT_EQ("objective_0000", obj["objective_id"]);
	EXPECT_EQ("objective_text_0002", obj["text_token"]);
	// The difficulty is one signed byte: 0x87 is negative, and widening it to 32 bits fills the
	// upper bytes with ones.
	EXPECT_EQ("0xffffff87", obj["difficulty_mask"]);
	const json &destroy = objectives["rows"][1];
	EXPECT_EQ("objective_step_0001", destroy["objective_id"]);
	EXPECT_EQ("objective_destroy_object", destroy["kind"]);
	// The stored bytes 02 01 00 00 read in little-endian order are 0x0102, which is 258. The next
	// check follows that tag on to its own target: tag 258 sits in record 3 and points at record
	// 0.
	EXPECT_EQ("tag_0258", destroy["target_ref"]);
	EXPECT_EQ("setup_0000", destroy["target_record_ref"]);
	EXPECT_EQ("0", destroy["match_value"]);
	EXPECT_EQ("-1", destroy["initial_status"]);
	EXPECT_EQ("stage_flag_0x00000010", objectives["rows"][2]["state_ref"]);
}

// The field rows are put together in place: every row of the sample and of a setup of every record kind reads
// byte for byte as the formatted row the member has always carried.
TEST(StagePackageSetup, FieldRowsAreTheFormattedRowsByteForByte)
{
	registerCatalog();
	ConsoleSetup big = sampleSetup();
	// The loop goes round these kinds 300 times, so each of the seven occurs at least 42 times
	// among the field rows.
	const u8 kinds[] = { 1, 3, 8, 9, 14, 22, 25 };
	for (u32 i = 0; i < 300; i++) {
		Bytes c = consoleCommand(kinds[i % (sizeof kinds)]);
		// The two bytes written at offset 6 end at byte 8, so a shorter record has no room for
		// them and keeps its bytes as built.
		if (c.size() >= 8) {
			putBE16(c, 6, (u16)(i * 37 % 900));
		}
		// Inserting in front of the last command keeps the closing record last and leaves records
		// 0 to 7 at their numbers, so the relative references of the sample still lead to the same
		// records.
		big.commands.insert(big.commands.end() - 1, c);
	}
	for (const ConsoleSetup &setupCase : { sampleSetup(), big }) {
		const Bytes setup = convertSetup(setupCase);
		ASSERT_FALSE(setup.empty());
		Members m(setup);
		ASSERT_EQ(0, m.rc);
		// The expected text is put together from values parsed out of the output itself. This test
		// therefore checks layout, key order and separators; whether the values are right is the
		// business of the test above.
		const json fields = Members::parse(m.fields);
		std::string want = "{\n  \"schema\": \"qv2.scenario.setup.fields.v1\",\n  \"rows\": [\n";
		size_t n = 0;
		for (const json &r : fields["rows"]) {
			std::string v[7];
			const char *keys[] = { "record_id", "kind", "field", "type", "value", "catalog_id", "ref_record_id" };
			for (int k = 0; k < 7; k++) {
				v[k] = r[keys[k]].get<std::string>();
				// Parsing removes escapes. A value that needed one would be printed here without
				// it and the texts would differ for the wrong reason, so each value must be free
				// of characters that JSON escapes.
				ASSERT_TRUE(qvarena::jsonPlain(v[k].c_str())) << v[k];
			}
			char row[2048];
			snprintf(row, sizeof row,
					"    {\n      \"record_id\": \"%s\",\n      \"kind\": \"%s\",\n      \"field\": \"%s\",\n      "
					"\"type\": \"%s\",\n      \"value\": \"%s\",\n      \"catalog_id\": \"%s\",\n      "
					"\"ref_record_id\": \"%s\"\n    }",
					v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(), v[4].c_str(), v[5].c_str(), v[6].c_str());
			// The separator belongs in front of a row: the counter is still 0 for the first one,
			// which gets none, and the last row is followed directly by the footer.
			want += (n++ ? ",\n" : "") + std::string(row);
		}
		want += "\n  ]\n}\n";
		// Without this check, a member with no rows at all would equal an expectation built from
		// no rows.
		EXPECT_GT(n, 20u);
		EXPECT_EQ(want, std::string(m.fields.data));
	}
}

// Makes the full round trip: builder output goes through the scenario compiler's readers, and the
// resulting records are compared byte by byte with the converted setup they came from.
TEST(StagePackageSetup, TheScenarioReadersRebuildTheSameRecords)
{
	registerCatalog();
	const Bytes setup = convertSetup(sampleSetup());
	Members m(setup);
	ASSERT_EQ(0, m.rc);
	// Owns the reader's table so that it is freed when one of the assertions below ends the test
	// early.
	struct Table {
		scenario_source_setup_table t{};
		~Table() { s_setupFreeTable(&t); }
	} owned;
	scenario_source_setup_table &table = owned.t;
	// The order matters: the field rows are parsed into the table first, the object rows are then
	// applied to that same table, and sorting comes last. The loop below needs the sorted order,
	// since it walks the table and the setup stream side by side.
	ASSERT_TRUE(s_setupParseFieldsJson(m.fields.data, &table)) << table.error;
	ASSERT_TRUE(s_setupApplyObjectsJson(m.objects.data, &table)) << table.error;
	ASSERT_TRUE(s_setupSortTable(&table)) << table.error;
	ASSERT_EQ(9, table.count);
	// The records start right behind the 64-byte file header, and off must always stand at the
	// first byte of record i.
	u32 off = 64;
	for (s32 i = 0; i < table.count; i++) {
		const scenario_source_setup_record &r = table.records[i];
		SCOPED_TRACE(r.id);
		// The type is the fourth byte of a record. It is moved into the top byte of a word because
		// setupGetCmdLength reads it from there. The length comes back in 32-bit words, hence the
		// factor 4.
		const u32 word = (u32)setup[off + 3] << 24;
		const u32 len = 4 * (u32)setupGetCmdLength(&word);
		ASSERT_EQ(len, r.len);
		Bytes want(setup.begin() + off, setup.begin() + off + len);
		if (r.type == OBJTYPE_LINKGUNS) {
			want[4] = want[5] = 0; // a reference before record 0 has no target to carry back
		}
		EXPECT_EQ(0, memcmp(want.data(), r.bytes, len));
		off += len;
	}
}

// Covers the ends of the accepted range: a stream without records, two tags with one number, and
// four kinds of file that must be refused with -1.
TEST(StagePackageSetup, EdgeStreams)
{
	struct Case {
		const char *name;
		ConsoleSetup setup;
		s32 rc, objects;
	};
	ConsoleSetup empty;
	ConsoleSetup twoTags;
	{
		// Both tags carry number 9. Tag a is record 0 with offset 2 and leads to record 2; tag b
		// is record 1 with offset -1 and leads to record 0, so the two targets can be told apart.
		Bytes a = consoleCommand(OBJTYPE_TAG), b = consoleCommand(OBJTYPE_TAG);
		putBE16(a, 4, 9);
		putBE16(a, 6, 2);
		putBE16(b, 4, 9);
		putBE16(b, 6, 0xFFFF);
		twoTags.commands = { a, b, consoleCommand(OBJTYPE_BASIC) };
	}
	std::vector<Case> cases = { { "end first", empty, 0, 0 }, { "two tags", twoTags, 0, 3 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes setup = convertSetup(c.setup);
		Members m(setup);
		EXPECT_EQ(c.rc, m.rc);
		EXPECT_EQ(c.objects, m.objectCount);
		if (c.objects == 0) {
			// The header ends with a newline and the footer begins with one, so a table without
			// rows has an empty line between them. The comparison is exact, so this line is part
			// of the format.
			EXPECT_STREQ("{\n  \"schema\": \"qv2.scenario.objects.v1\",\n  \"rows\": [\n\n  ]\n}\n", m.objects.data);
		}
	}
	// The earlier tag of a number wins: tag 9 at record 0 points at record 2.
	Members m(convertSetup(twoTags));
	const json fields = Members::parse(m.fields);
	EXPECT_EQ("setup_0002", fieldsOf(fields, "setup_0000").at("tag.target")["ref_record_id"]);

	// Refusals: too short, props past the file, a record crossing the end, 16,384 records.
	Bytes shortFile(63, 0);
	// One byte less than the 64-byte header.
	Members a(shortFile);
	EXPECT_EQ(-1, a.rc);
	Bytes past(64, 0);
	// Byte 32 is the low byte of the offset at which the records start. In a file of 64 bytes,
	// offset 64 is the end itself, so not even the first word of a record can be read.
	past[32] = 64;
	Members b(past);
	EXPECT_EQ(-1, b.rc);
	Bytes crossing(64 + 100, 0);
	// Here the records start inside the file and the first one is a door, but the 100 bytes behind
	// the header are fewer than a door record takes.
	crossing[32] = 64;
	crossing[64 + 3] = OBJTYPE_DOOR;
	Members c(crossing);
	EXPECT_EQ(-1, c.rc);
	// The file has exactly the header and 16,384 records of one word each, so the record limit is
	// reached while each record lies inside the file.
	Bytes many(64 + 4 * 16384, 0);
	many[32] = 64;
	for (u32 i = 0; i < 16384; i++) {
		many[64 + 4 * i + 3] = 16;
	}
	Members d(many);
	EXPECT_EQ(-1, d.rc);
	// A refused build gives back a count of 0, not the number of records seen before it stopped.
	EXPECT_EQ(0, d.objectCount);
}

TEST(StagePackageSetup, JsonStringsAreEscaped)
{
	qvscenario_textbuf_t b{};
	ASSERT_EQ(0, s_textbufAppendJsonString(&b, "a\"b\\c\b\f\n\r\t\x01\xe9"));
	EXPECT_STREQ("\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\xe9\"", b.data);
	ASSERT_EQ(0, s_textbufAppendJsonString(&b, nullptr));
	// The second call appends to the same buffer, so just the last two characters are looked at. A
	// null string must still give an empty JSON string, or the document around it would not parse.
	EXPECT_EQ(std::string("\"\""), std::string(b.data + b.len - 2));
	s_textbufFree(&b);
}

// [SECTION] collision.obj

namespace {

// Appends the value in the byte order of the host, which is little-endian on the machines the
// converted files are read on. The callers name T explicitly, because it fixes how many bytes are
// added.
template <typename T>
void putLE(Bytes &b, T v)
{
	const size_t at = b.size();
	b.resize(at + sizeof v);
	memcpy(b.data() + at, &v, sizeof v);
}

/* A converted tiles file: each room's records as given (native order). */
Bytes nativeTiles(const std::vector<std::vector<Bytes>> &rooms)
{
	// The layout is a room count, one offset for each room plus a closing one, then the records.
	// With two rooms the table takes 4 + 4 * 3 = 16 bytes, so the first record lies at byte 16.
	// The table is reserved first because its entries are absolute offsets.
	Bytes b;
	putLE<u32>(b, (u32)rooms.size());
	b.resize(4 + 4 * (rooms.size() + 1), 0);
	for (size_t r = 0; r < rooms.size(); r++) {
		const u32 at = (u32)b.size();
		memcpy(b.data() + 4 + 4 * r, &at, 4);
		for (const Bytes &rec : rooms[r]) {
			b.insert(b.end(), rec.begin(), rec.end());
		}
	}
	// The closing offset is the file size. A room ends where the next entry begins, so the last
	// room needs this extra entry, and an empty room has the same offset as its successor.
	const u32 end = (u32)b.size();
	memcpy(b.data() + 4 + 4 * rooms.size(), &end, 4);
	return b;
}

// A tile of type 0: a 14-byte header, then n vertices of three 16-bit numbers. The vertices (10k,
// 0, k*k) lie on a parabola, so no three are in line and no triangle collapses. At 65 vertices the
// largest value is 64 * 64 = 4096, well inside 16 bits.
Bytes tileI(u32 n)
{
	Bytes b = { 0, (u8)n, 0, 0 };
	b.resize(14, 0);
	for (u32 k = 0; k < n; k++) {
		putLE<s16>(b, (s16)(k * 10));
		putLE<s16>(b, 0);
		putLE<s16>(b, (s16)(k * k));
	}
	return b;
}

// A tile of type 1: the header takes 16 bytes here and the vertices are three floats each, 12
// bytes in place of the 6 of the integer tile.
Bytes tileF(u32 n)
{
	Bytes b = { 1, (u8)n, 0, 0 };
	b.resize(16, 0);
	for (u32 k = 0; k < n; k++) {
		putLE<f32>(b, (f32)k);
		putLE<f32>(b, 1.0f);
		putLE<f32>(b, (f32)(k % 2));
	}
	return b;
}

// A record of type 2 with a fixed size: there is always room for eight x and z pairs, and those
// from n on are zero. The size is 4 + 8 + 64 = 76 bytes whatever n is.
Bytes block(u32 n)
{
	Bytes b = { 2, (u8)n, 0, 0 };
	putLE<f32>(b, 100.0f); // ymax
	putLE<f32>(b, 0.0f);   // ymin
	for (u32 k = 0; k < 8; k++) {
		putLE<f32>(b, k < n ? (f32)(k % 2 ? 50 : 0) : 0.0f);
		putLE<f32>(b, k < n ? (f32)(k / 2 ? 50 : 0) : 0.0f);
	}
	return b;
}

// A record of type 3, also of fixed size: the 4-byte head and five floats, 24 bytes.
Bytes cylinder()
{
	Bytes b = { 3, 0, 0, 0 };
	for (f32 v : { 80.0f, 0.0f, 10.0f, 20.0f, 30.0f }) {
		putLE<f32>(b, v);
	}
	return b;
}

} // namespace

// Builds the collision text for hand-made rooms, checks the counts the exporter returns, and then
// has the assimp command count the faces on its own. The assimp program must be on the path for
// the cases that have triangles.
TEST(StagePackageCollision, RecordsBecomeTrianglesAndAssimpCountsThem)
{
	struct Case {
		const char *name;
		std::vector<std::vector<Bytes>> rooms;
		s32 geos, triangles;
	};
	// A tile of n vertices gives n - 2 triangles, so 64 vertices give 62. In the last case the
	// tile of 65 ends its room: the first room keeps its one triangle and loses the tile behind
	// the bad one, the second room still adds two, which makes 2 tiles and 3 triangles.
	const std::vector<Case> cases = {
		{ "one empty room", { {} }, 0, 0 },
		{ "3 vertices", { { tileI(3) } }, 1, 1 },
		{ "64 vertices", { { tileI(64) } }, 1, 62 },
		{ "float tile", { { tileF(5) } }, 1, 3 },
		{ "4-point block", { { block(4) } }, 1, 10 },
		{ "cylinder", { { cylinder() } }, 1, 16 },
		{ "65 vertices end their room only", { { tileI(3), tileI(65), tileI(3) }, { tileI(4) } }, 2, 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes tiles = nativeTiles(c.rooms);
		qvscenario_textbuf_t obj{};
		s32 rooms = -1, geos = -1, tris = -1;
		ASSERT_EQ(0, s_buildTilesExports(tiles.data(), (u32)tiles.size(), &obj, &rooms, &geos, &tris));
		EXPECT_EQ((s32)c.rooms.size(), rooms);
		EXPECT_EQ(c.geos, geos);
		EXPECT_EQ(c.triangles, tris);
		const std::string text(obj.data);
		s_textbufFree(&obj);
		EXPECT_EQ(0u, text.find("# Qorvane Vell 2 base scenario collision export\nusemtl collision\ng room_0\n"));
		EXPECT_EQ(std::string::npos, text.find("mtllib"));
		// Without triangles there are no faces for assimp to count, so such a case ends with the
		// text checks.
		if (c.triangles == 0) {
			continue;
		}
		const std::string path = "stagepkg_collision_" + std::to_string(c.triangles) + ".obj";
		writeBytes(path, Bytes(text.begin(), text.end()));
		FILE *p = popen(("assimp info " + path + " 2>&1").c_str(), "r");
		ASSERT_NE(nullptr, p);
		std::string out;
		char line[512];
		while (fgets(line, sizeof line, p)) {
			out += line;
		}
		pclose(p);
		remove(path.c_str());
		// The newline is part of the searched text; without it an expected 1 would also be found
		// in a line that says 10 or 16.
		EXPECT_NE(std::string::npos, out.find("Faces:              " + std::to_string(c.triangles) + "\n")) << out;
	}
	// The second triangle of a file names 4, 5 and 6; a wall facing x takes (z, y), a floor (x, z).
	const Bytes two = nativeTiles({ { tileI(4) } });
	qvscenario_textbuf_t obj{};
	ASSERT_EQ(0, s_buildTilesExports(two.data(), (u32)two.size(), &obj, nullptr, nullptr, nullptr));
	// Vertices are not shared between triangles. Each triangle writes three of its own, so the
	// second one of a 4-vertex tile uses numbers 4 to 6, although the tile has four corners.
	EXPECT_NE(nullptr, strstr(obj.data, "f 4/4 5/5 6/6\n"));
	s_textbufFree(&obj);
	// 256 units of length are one texture repeat. The wall has a constant x: its third corner (z
	// 512, y 0) gives (2, 0) and its second, at y 256, gives v = 1. The floor has a constant y: x
	// 256 gives u = 1 and z 512 gives v = 2.
	const f32 wall[9] = { 5, 0, 0, 5, 256, 0, 5, 0, 512 }, floor[9] = { 0, 7, 0, 256, 7, 0, 0, 7, 512 };
	f32 uv[6];
	s_triUvs(wall, uv);
	EXPECT_EQ(2.0f, uv[4]);
	EXPECT_EQ(0.0f, uv[5]);
	EXPECT_EQ(1.0f, uv[3]);
	s_triUvs(floor, uv);
	EXPECT_EQ(1.0f, uv[2]);
	EXPECT_EQ(2.0f, uv[5]);
}

// Covers three headers that must be refused: no rooms, too many rooms, and an offset beyond the
// end of the file.
TEST(StagePackageCollision, BadHeadersAreRefused)
{
	Bytes zero(12, 0);
	Bytes many(12, 0);
	many[1] = 0x20; // 8,192 rooms
	Bytes backwards = nativeTiles({ { tileI(3) }, {} });
	// The entry at byte 8 ends the first room and starts the second. It is moved 4 bytes past the
	// end of the file, which also puts it behind the closing offset that follows it.
	const u32 late = (u32)backwards.size() + 4;
	memcpy(backwards.data() + 8, &late, 4);
	for (const Bytes *b : { &zero, &many, &backwards }) {
		qvscenario_textbuf_t obj{};
		// Starting from 7 shows that a refusal resets the count to 0. The buffer must stay
		// unallocated as well, since this loop frees nothing.
		s32 rooms = 7;
		EXPECT_EQ(-1, s_buildTilesExports(b->data(), (u32)b->size(), &obj, &rooms, nullptr, nullptr));
		EXPECT_EQ(0, rooms);
		EXPECT_EQ(nullptr, obj.data);
	}
}

// [SECTION] pads, navigation, paths and spawns

namespace {

// Converts a pads file in the same way as convertSetup: a copy is enlarged to the estimate for
// this load type, converted in place and cut to the reported size, which is 0 when nothing was
// reported.
Bytes convertPads(const ConsolePads &p)
{
	const Bytes stored = p.build();
	Bytes buf(stored);
	buf.resize(romdataFileGetEstimatedSize((u32)stored.size(), LOADTYPE_PADS), 0);
	u32 size = 0;
	romdataFilePreprocess(30, LOADTYPE_PADS, buf.data(), (u32)stored.size(), &size);
	buf.resize(size);
	return buf;
}

// Owns one text buffer and frees it at the end of the scope, so tests can pass &x.b to a builder
// and still leave early.
struct Buf {
	qvscenario_textbuf_t b{};
	~Buf() { s_textbufFree(&b); }
	json parse() const { return json::parse(b.data ? b.data : "null"); }
};

} // namespace

// Covers the pads, volumes, waypoints, groups and covers with a few records whose packed bits are
// chosen by hand.
TEST(StagePackageNavigation, PadsVolumesAndTablesCarryTheBuildersValues)
{
	ConsolePads p;
	ConsolePad plain; // no box: -100..100
	// The header holds the lift in its lowest 4 bits, the room in the next 10 and the flags from
	// bit 14 up. This value means room 5, lift 2 and no flags, so the default box is used.
	plain.header = (5u << 4) | 2;
	plain.pos[0] = 10;
	plain.pos[1] = 20;
	plain.pos[2] = 30;
	ConsolePad axes; // up along y (both y and z bits set), inverted; look along x; room bits all ones
	// A room of all ones is -1 as a signed 10-bit number and gives an empty room_ref. Flags 0x4
	// and 0x8 ask for up along y and along z at once, and y wins; 0x10 inverts it, so up becomes
	// (0, -1, 0).
	axes.header = (0x3FFu << 4) | ((0x4u | 0x8u | 0x10u | 0x20u) << 14);
	ConsolePad boxed;
	boxed.header = (0x200u << 14) | (1u << 14); // box and short position
	boxed.pos[0] = -4;
	for (int i = 0; i < 6; i++) {
		// The box is stored as minimum and maximum in turn for x, y and z. The values 0, 1, -2, 3,
		// -4, 5 therefore give the corners (0, -2, -4) and (1, 3, 5).
		boxed.bbox[i] = (float)(i % 2 ? i : -i);
	}
	p.pads = { plain, axes, boxed };
	// A link keeps its target number in the low bits and its direction in the top two: 0xC00C is
	// waypoint 12 with both marks, outward (0x4000) and inward (0x8000). A group of -1 means none
	// and is written as an empty reference.
	p.waypoints = { { 0, { 0xC00C, 1 }, 3 }, { 2, {}, -1 } };
	p.waygroups = { { { 1 }, { 0, 0x4001 } } };
	p.covers = { { { 1, 2, 3 }, { 0, 0, -1 }, 7 } };
	const Bytes pads = convertPads(p);
	ASSERT_FALSE(pads.empty());

	Buf padsJson, volumes;
	s32 count = -1;
	ASSERT_EQ(0, s_buildPadsJson(pads.data(), (u32)pads.size(), &padsJson.b, nullptr, &volumes.b, &count));
	EXPECT_EQ(3, count);
	const json pj = padsJson.parse(), vj = volumes.parse();
	EXPECT_EQ("qv2.scenario.pads.v1", pj["schema"]);
	ASSERT_EQ(3u, pj["rows"].size());
	EXPECT_EQ("pad_0000", pj["rows"][0]["pad_ref"]);
	EXPECT_EQ("room_0005", pj["rows"][0]["room_ref"]);
	EXPECT_EQ(2, pj["rows"][0]["liftnum"]);
	EXPECT_EQ(-100.0, pj["rows"][0]["bbox"]["min"][1]);
	EXPECT_EQ("", pj["rows"][1]["room_ref"]);
	EXPECT_EQ(json::array({ 0.0, -1.0, 0.0 }), pj["rows"][1]["up"]);
	EXPECT_EQ(json::array({ 1.0, 0.0, 0.0 }), pj["rows"][1]["look"]);
	EXPECT_EQ(json::array({ -4.0, 0.0, 0.0 }), pj["rows"][2]["position"]);
	EXPECT_EQ(json::array({ 0.0, -2.0, -4.0 }), pj["rows"][2]["bbox"]["min"]);
	EXPECT_EQ("qv2.scenario.volumes.v1", vj["schema"]);
	EXPECT_EQ("volume_pad_0000", vj["rows"][0]["volume_id"]);
	// A volume is the pad's box moved to the pad's position: 10 - 100 = -90, 20 - 100 = -80, 30 -
	// 100 = -70. The pads member above keeps the box relative to the pad.
	EXPECT_EQ(json::array({ -90.0, -80.0, -70.0 }), vj["rows"][0]["min"]);
	EXPECT_EQ(json::array({ -3.0, 3.0, 5.0 }), vj["rows"][2]["max"]);

	Buf wp, wg, cv;
	s32 nw = -1, ng = -1, nc = -1;
	ASSERT_EQ(0, s_buildNavigationJson(pads.data(), (u32)pads.size(), &wp.b, &wg.b, &cv.b, &nw, &ng, &nc));
	EXPECT_EQ(2, nw);
	EXPECT_EQ(1, ng);
	EXPECT_EQ(1, nc);
	const json wpj = wp.parse(), wgj = wg.parse(), cvj = cv.parse();
	EXPECT_EQ(json::array({ "waypoint_0012|outward|inward", "waypoint_0001" }), wpj["rows"][0]["neighbours"]);
	EXPECT_EQ("waygroup_0003", wpj["rows"][0]["group_ref"]);
	EXPECT_EQ("", wpj["rows"][1]["group_ref"]);
	EXPECT_EQ(json::array(), wpj["rows"][1]["neighbours"]);
	EXPECT_EQ(json::array({ "waypoint_0000", "waypoint_0001|outward" }), wgj["rows"][0]["waypoints"]);
	EXPECT_EQ(json::array({ "waygroup_0001" }), wgj["rows"][0]["neighbours"]);
	EXPECT_EQ(7, cvj["rows"][0]["flags"]);
	EXPECT_EQ(json::array({ 1.0, 2.0, 3.0 }), cvj["rows"][0]["position"]);
}

namespace {

std::string printfFixed6(double v)
{
	// The largest double has 309 digits in front of the point, so with sign, point and six
	// decimals a text stays under 320 characters.
	char text[512];
	snprintf(text, sizeof text, "%.6f", v);
	return text;
}

std::string fastFixed6(double v)
{
	char text[400];
	// The string is bounded by what fixed6 returns, so the function under test does not have to
	// write a terminator.
	return std::string(text, qvarena::fixed6(text, v));
}

float floatOfBits(uint32_t bits)
{
	float f;
	// Copying the bytes gives the float with exactly this bit pattern, including NaN and infinity,
	// without reading memory through a pointer of the wrong type.
	memcpy(&f, &bits, 4);
	return f;
}

} // namespace

// The fast formatter must give the same text as %.6f for any double, because package members are
// compared byte for byte. That includes the sign of -0.0 and of tiny negative numbers, which print
// as -0.000000.
TEST(StagePackageNumbers, Fixed6WritesWhatPrintfWrites)
{
	const double inf = std::numeric_limits<double>::infinity();
	// The list gathers places where a shortcut can go wrong: values around half of the last
	// decimal, carries such as 0.9999995, the neighbours of 2^50 (1125899906842624), the smallest
	// and largest doubles, infinities and NaNs of both signs.
	const double cases[] = {
		0.0, -0.0, 1.0, -1.0, 0.1, -0.1, 100.0, -100.0, 0.5, 1e-7, -1e-7, 4.9e-7, 5e-7, -5e-7, 5.000001e-7,
		1.0 / 128, 3.0 / 128, -5.0 / 128, 2.5e-6, 0.0000015, 0.9999995, 0.99999949999, 999999.9999995,
		123456.789f, (double)0.1f, (double)-0.3f, (double)1e-7f, 1e-300, -1e-300, 4.9e-324, -4.9e-324,
		2.2250738585072014e-308, 1125899906842623.0, 1125899906842624.0, 1125899906842625.0, 1e15, -1e15, 1e20,
		3.4028234663852886e38, -3.4028234663852886e38, 1.7976931348623157e308, inf, -inf,
		std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
		(double)floatOfBits(0x7FC00001u), (double)floatOfBits(0xFF800000u), 8388607.5, 8388608.5, 4194303.75,
		16777215.0, -16777217.0, 0.0000004999999, 0.000000500001,
	};
	for (double v : cases) {
		EXPECT_EQ(printfFixed6(v), fastFixed6(v)) << "value " << v;
	}

	// Every kind of float (the rows' numbers are floats), then doubles over the widths up to 2^60.
	std::mt19937 rng(174);
	// Random 32-bit patterns reach all kinds of floats, also NaN, infinities and subnormal
	// numbers. The generator has a fixed seed, so a failure comes back in the next run.
	for (s32 i = 0; i < 200000; i++) {
		const double v = (double)floatOfBits((uint32_t)rng());
		ASSERT_EQ(printfFixed6(v), fastFixed6(v)) << "float bits of " << v;
	}
	std::uniform_real_distribution<double> exponent(-30, 60);
	for (s32 i = 0; i < 100000; i++) {
		const double v = std::ldexp((double)rng() / 4294967296.0, (int)exponent(rng)) * (rng() & 1 ? -1 : 1);
		ASSERT_EQ(printfFixed6(v), fastFixed6(v)) << "double " << v;
	}
	// Odd multiples of 1/128 are exact ties at the sixth decimal: they round to even, as the library rounds them.
	for (s32 k = 0; k < 4096; k++) {
		// 1/128 is 0.0078125, exactly halfway between two texts of six decimals, and becomes
		// 0.007812; 3/128 is 0.0234375 and becomes 0.023438. Both end in an even digit. One value
		// in three is negative, so the sign is covered too.
		const double v = std::ldexp((double)(2 * k + 1), -7) * (k % 3 ? 1 : -1);
		ASSERT_EQ(printfFixed6(v), fastFixed6(v)) << "tie " << v;
	}
}

TEST(StagePackageNumbers, Dec04WritesWhatPrintfWrites)
{
	// The width is a minimum and includes the sign: -5 in width 4 is -005, while 123456 is written
	// in full. The last value is spelled as a difference because 2147483648 does not fit an int
	// literal.
	const s32 values[] = { 0, 1, 9, 10, 99, 999, 1000, 9999, 10000, 123456, 2147483647, -1, -5, -1234, -2147483647 - 1 };
	for (s32 width : { 1, 4, 5 }) {
		for (s32 v : values) {
			char want[32], got[32];
			snprintf(want, sizeof want, "%0*d", width, v);
			*qvarena::dec04(got, v, width) = '\0';
			EXPECT_STREQ(want, got) << v << " width " << width;
		}
	}
}

namespace {

/* One pad's row and volume as the package has always written them: the header's fields and printf's numbers. */
void expectedPadRows(const ConsolePad &cp, u32 i, std::string *row, std::string *volume)
{
	const u32 h = cp.header, flags = h >> 14;
	// The room is a signed 10-bit number: 0x3FF becomes -1 and 0x200 becomes -512, while 0x1FF
	// stays 511. Negative rooms are written as an empty reference further down.
	const s32 room10 = (s32)((h >> 4) & 0x3FF), room = room10 >= 0x200 ? room10 - 0x400 : room10;
	float pos[3], up[3], look[3], mn[3] = { -100, -100, -100 }, mx[3] = { 100, 100, 100 };
	for (s32 a = 0; a < 3; a++) {
		// With the short-position flag the file holds 16-bit whole numbers, so the expected value
		// goes through the same narrowing.
		pos[a] = flags & 0x1 ? (float)(int16_t)cp.pos[a] : cp.pos[a];
		up[a] = cp.up[a];
		look[a] = cp.look[a];
	}
	// An axis flag replaces the stored vector by a unit vector. When several are set, x goes
	// before y and y before z, and the invert flag turns the sign. With none of the three set the
	// stored vector stays as it is, even if the invert flag is on.
	const auto axis = [&](float *v, u32 x, u32 y, u32 z, u32 invert) {
		if (flags & (x | y | z)) {
			v[0] = v[1] = v[2] = 0;
			v[flags & x ? 0 : flags & y ? 1 : 2] = flags & invert ? -1.0f : 1.0f;
		}
	};
	axis(up, 0x2, 0x4, 0x8, 0x10);
	axis(look, 0x20, 0x40, 0x80, 0x100);
	if (flags & 0x200) {
		for (s32 a = 0; a < 3; a++) {
			mn[a] = cp.bbox[2 * a];
			mx[a] = cp.bbox[2 * a + 1];
		}
	}
	char roomref[32] = "";
	if (room >= 0) {
		snprintf(roomref, sizeof roomref, "room_%04d", room);
	}
	char text[4096];
	snprintf(text, sizeof text,
			"%s    { \"pad_ref\": \"pad_%04d\", \"room_ref\": \"%s\", \"liftnum\": %d, \"flags\": \"0x%05x\", \"position\": "
			"[%.6f, %.6f, %.6f], \"up\": [%.6f, %.6f, %.6f], \"look\": [%.6f, %.6f, %.6f], \"bbox\": { \"min\": [%.6f, "
			"%.6f, %.6f], \"max\": [%.6f, %.6f, %.6f] } }",
			i ? ",\n" : "", (s32)i, roomref, (s32)(h & 0xF), flags, (double)pos[0], (double)pos[1], (double)pos[2],
			(double)up[0], (double)up[1], (double)up[2], (double)look[0], (double)look[1], (double)look[2], (double)mn[0],
			(double)mn[1], (double)mn[2], (double)mx[0], (double)mx[1], (double)mx[2]);
	*row += text;
	// The sums are made in float and widened afterwards. Adding in double would give other digits
	// for large or uneven positions, and the comparison is byte for byte.
	snprintf(text, sizeof text,
			"%s    { \"volume_id\": \"volume_pad_%04d\", \"pad_ref\": \"pad_%04d\", \"kind\": \"pad_bounds\", \"room_ref\": "
			"\"%s\", \"shape\": \"aabb\", \"min\": [%.6f, %.6f, %.6f], \"max\": [%.6f, %.6f, %.6f] }",
			i ? ",\n" : "", (s32)i, (s32)i, roomref, (double)(pos[0] + mn[0]), (double)(pos[1] + mn[1]),
			(double)(pos[2] + mn[2]), (double)(pos[0] + mx[0]), (double)(pos[1] + mx[1]), (double)(pos[2] + mx[2]));
	*volume += text;
}

} // namespace

TEST(StagePackageNavigation, PadRowsAreTheFormattedRowsByteForByte)
{
	// Hand-picked pads (every stored part, axis vectors, extreme rooms and lifts, awkward numbers), then random ones.
	std::vector<ConsolePad> pads(6);
	pads[0].header = (511u << 4) | 15;
	pads[0].pos[0] = 0.1f;
	pads[0].pos[1] = -1e-7f;
	pads[0].pos[2] = 1.0f / 128;
	pads[1].header = (0x200u << 4) | (1u << 14) | (1u << 23); // room -512, short position, box
	pads[1].pos[0] = -32768;
	pads[1].pos[1] = 32767;
	pads[1].pos[2] = -0.0f;
	for (s32 k = 0; k < 6; k++) {
		// Very large and uneven bounds: the volume adds them to a position of 32767, so the
		// rounding of the float sum shows in the text.
		pads[1].bbox[k] = k % 2 ? 3.4e38f : -123456.789f;
	}
	pads[2].header = (0x3FFu << 4) | ((0x2u | 0x10u | 0x80u | 0x100u) << 14);
	pads[3].header = (7u << 4) | ((0x40u | 0x200u) << 14);
	// This pad has no flag for up, so these stored values, infinity among them, reach the row.
	// Together with the NaN in the box they are the reason why the rows are compared as text and
	// not parsed.
	pads[3].up[0] = 1e30f;
	pads[3].up[1] = -2.5e-6f;
	pads[3].up[2] = std::numeric_limits<float>::infinity();
	pads[3].bbox[0] = std::numeric_limits<float>::quiet_NaN();
	pads[4].header = 0x3FFFFu << 14; // every flag
	// The flags 0x155 are the short position, up along y inverted and look along y inverted; the
	// room is 12 and there is no box.
	pads[5].header = (0x155u << 14) | (12u << 4);
	std::mt19937 rng(5);
	for (s32 i = 0; i < 400; i++) {
		ConsolePad p;
		// The short-position bit is cleared here because the position below is then an arbitrary
		// float. One pad in four gets it back with a random room and lift, and half of those also
		// get a box.
		p.header = (u32)rng() & ~(1u << 14);
		if (i % 4 == 0) {
			p.header = ((u32)rng() & 0x3FFF) | (1u << 14) | (i % 8 ? 1u << 23 : 0);
		}
		for (s32 a = 0; a < 3; a++) {
			// The value must suit the header: a pad with the short flag gets a whole number of 16
			// bits, which survives being stored, and the others get any float pattern.
			p.pos[a] = p.header & (1u << 14) ? (float)(int16_t)rng() : floatOfBits((u32)rng());
			p.up[a] = (float)((s32)(rng() % 2000001) - 1000000) / 997.0f;
			p.look[a] = floatOfBits((u32)rng());
		}
		for (float &b : p.bbox) {
			b = (float)((s32)(rng() % 200001) - 100000) / 7.0f;
		}
		pads.push_back(p);
	}
	ConsolePads file;
	file.pads = pads;
	const Bytes converted = convertPads(file);
	ASSERT_FALSE(converted.empty());

	std::string rows = "{\n  \"schema\": \"qv2.scenario.pads.v1\",\n  \"rows\": [\n";
	std::string volumes = "{\n  \"schema\": \"qv2.scenario.volumes.v1\",\n  \"rows\": [\n";
	for (u32 i = 0; i < pads.size(); i++) {
		expectedPadRows(pads[i], i, &rows, &volumes);
	}
	rows += "\n  ]\n}\n";
	volumes += "\n  ]\n}\n";

	Buf padsJson, volumesJson, alone;
	s32 count = -1;
	ASSERT_EQ(0, s_buildPadsJson(converted.data(), (u32)converted.size(), &padsJson.b, nullptr, &volumesJson.b, &count));
	EXPECT_EQ((s32)pads.size(), count);
	EXPECT_EQ(rows, std::string(padsJson.b.data));
	EXPECT_EQ(volumes, std::string(volumesJson.b.data));
	// Without a volumes buffer the pads member is the same.
	ASSERT_EQ(0, s_buildPadsJson(converted.data(), (u32)converted.size(), &alone.b, nullptr, nullptr, &count));
	// A caller may leave out the volumes; that must not change a byte of the pads member.
	EXPECT_EQ(rows, std::string(alone.b.data));
}

// Reads patrol paths and intro spawns from one setup. It also pins down the two forms of an empty
// table and the refusal of an unknown intro command.
TEST(StagePackageNavigation, PathsAndSpawnsFromTheSetup)
{
	ConsoleSetup s;
	// The first word of an intro command is its type, and only type 0 is a spawn: pad 4 for team
	// 3, and pad 9 for team 0, which is written as any. The commands of types 5, 4 and 8 give no
	// row.
	s.intro = { { 5, 0 }, { 0, 4, 3 }, { 4, 0 }, { 8, 1 }, { 0, 9, 0 } };
	// The pad list ends at -1, which is not exported. Behind it stand the path number 2, the flags
	// 0x81 and the length.
	s.paths = { { { 0, 5, -1 }, 2, 0x81, 2 } };
	const Bytes setup = convertSetup(s);
	Buf paths, spawns;
	s32 np = -1, ns = -1;
	ASSERT_EQ(0, s_buildPathsJson(setup.data(), (u32)setup.size(), &paths.b, &np));
	ASSERT_EQ(0, s_buildIntroSpawnsTable(setup.data(), (u32)setup.size(), &spawns.b, &ns));
	EXPECT_EQ(1, np);
	EXPECT_EQ(2, ns);
	const json pj = paths.parse(), sj = spawns.parse();
	EXPECT_EQ("path_0002", pj["rows"][0]["path_ref"]);
	EXPECT_EQ("0x81", pj["rows"][0]["flags"]);
	EXPECT_EQ(json::array({ "pad_0000", "pad_0005" }), pj["rows"][0]["pads"]);
	EXPECT_EQ("team_3", sj["rows"][0]["team"]);
	EXPECT_EQ("pad_0004", sj["rows"][0]["pad_ref"]);
	EXPECT_EQ("spawn_0001", sj["rows"][1]["spawn_id"]);
	EXPECT_EQ("any", sj["rows"][1]["team"]);
	EXPECT_TRUE(sj["rows"][1]["position"].is_null());

	// No path slot: the header and the footer directly; an empty table: the empty line between.
	Bytes none(setup);
	// Bytes 40 to 47 hold the offset of the path table. Zero means that the setup has no such
	// table, which is written differently from a table without entries.
	memset(none.data() + 40, 0, 8);
	Buf noPaths;
	ASSERT_EQ(0, s_buildPathsJson(none.data(), (u32)none.size(), &noPaths.b, &np));
	EXPECT_STREQ("{\n  \"schema\": \"qv2.scenario.paths.v1\",\n  \"rows\": [\n  ]\n}\n", noPaths.b.data);
	const Bytes empty = convertSetup(ConsoleSetup{});
	Buf emptyPaths, emptySpawns;
	ASSERT_EQ(0, s_buildPathsJson(empty.data(), (u32)empty.size(), &emptyPaths.b, &np));
	EXPECT_STREQ("{\n  \"schema\": \"qv2.scenario.paths.v1\",\n  \"rows\": [\n\n  ]\n}\n", emptyPaths.b.data);
	ASSERT_EQ(0, s_buildIntroSpawnsTable(empty.data(), (u32)empty.size(), &emptySpawns.b, &ns));
	EXPECT_EQ(0, ns);
	EXPECT_STREQ("{\n  \"schema\": \"qv2.scenario.spawns.v1\",\n  \"rows\": [\n\n  ]\n}\n", emptySpawns.b.data);

	// An intro type 13 fails.
	Bytes bad(setup);
	u64 intro;
	// The offset of the intro commands is the 8-byte number at byte 24. The type of the first
	// command is overwritten in the converted bytes, so the builder meets it and not the
	// converter.
	memcpy(&intro, bad.data() + 24, 8);
	const u32 thirteen = 13;
	memcpy(bad.data() + intro, &thirteen, 4);
	Buf badSpawns;
	EXPECT_EQ(-1, s_buildIntroSpawnsTable(bad.data(), (u32)bad.size(), &badSpawns.b, &ns));
}

// Intro weapons and ammunition share the spawns member with the spawn points. They must keep their
// place among them, and the reader has to turn them back into the same command words.
TEST(StagePackageNavigation, IntroWeaponsAndAmmunitionTravelWithTheSpawns)
{
	ConsoleSetup s;
	s.intro = { { 1, 22, 0xFFFFFFFFu, 0 }, { 0, 4, 3 }, { 2, 3, 40, 0 }, { 1, 5, 6, 1 }, { 8, 1 }, { 1, 7, 8, 0 },
		{ 2, 9, 12, 2 }, { 0, 9, 0 } };
	const Bytes setup = convertSetup(s);
	Buf spawns;
	s32 ns = -1;
	ASSERT_EQ(0, s_buildIntroSpawnsTable(setup.data(), (u32)setup.size(), &spawns.b, &ns));
	EXPECT_EQ(2, ns); // intro rows are no spawn points
	const json sj = spawns.parse();
	// Eight commands give five rows: the weapon and the ammunition whose last word is set are left
	// out, and so is the command of type 8. The names intro_ and spawn_ are counted separately, so
	// the last row is spawn_0001 although it is the fifth.
	ASSERT_EQ(5u, sj["rows"].size());
	EXPECT_EQ("spawn_0001", sj["rows"][4]["spawn_id"]);
	EXPECT_EQ((json{ { "spawn_id", "intro_0000" }, { "intro", "weapon" }, { "right", 22 }, { "left", -1 } }),
			sj["rows"][0]);
	EXPECT_EQ((json{ { "spawn_id", "intro_0001" }, { "intro", "ammo" }, { "ammo_type", 3 }, { "count", 40 } }),
			sj["rows"][2]);
	EXPECT_EQ((json{ { "spawn_id", "intro_0002" }, { "intro", "weapon" }, { "right", 7 }, { "left", 8 } }),
			sj["rows"][3]);

	// The package's reader gets the commands back in their order; those only
	// a selected player takes (word 3 set) are never given and stay out.
	scenario_source_spawn_table_t t = {};
	ASSERT_EQ(1, s_loadSpawnSourceRows(spawns.b.data, &t)) << t.error;
	EXPECT_EQ(2, t.count);
	const std::vector<s32> words(t.intro, t.intro + t.intro_count);
	EXPECT_EQ((std::vector<s32>{ 1, 22, -1, 0, 2, 3, 40, 0, 1, 7, 8, 0 }), words);
	s_spawnFreeTable(&t);
}

TEST(StagePackageNavigation, ScenarioPadsTravelWithTheSpawns)
{
	// Bases' home and spawn pads (also briefcase and uplink pads) and hills among spawns and a weapon.
	ConsoleSetup s;
	// Commands 9 and 10 take three words (type, base, pad), a hill takes two, a weapon four. The
	// reader has to know these lengths to give back one flat list of words.
	s.intro = { { 9, 0, 5 }, { 0, 4, 3 }, { 10, 1, 6 }, { 1, 7, 8, 0 }, { 11, 3 }, { 11, 12 }, { 9, 3, 0 },
		{ 0, 9, 0 } };
	const Bytes setup = convertSetup(s);
	Buf spawns;
	s32 ns = -1;
	ASSERT_EQ(0, s_buildIntroSpawnsTable(setup.data(), (u32)setup.size(), &spawns.b, &ns));
	EXPECT_EQ(2, ns);
	const json sj = spawns.parse();
	ASSERT_EQ(8u, sj["rows"].size());
	EXPECT_EQ((json{ { "spawn_id", "intro_0000" }, { "intro", "scenario_pad" }, { "command", 9 }, { "base", 0 },
				  { "pad", 5 } }),
			sj["rows"][0]);
	EXPECT_EQ((json{ { "spawn_id", "intro_0001" }, { "intro", "scenario_pad" }, { "command", 10 }, { "base", 1 },
				  { "pad", 6 } }),
			sj["rows"][2]);
	// Number 3, because two scenario pads and a weapon have already taken intro_0000 to
	// intro_0002; the spawn in between does not count.
	EXPECT_EQ((json{ { "spawn_id", "intro_0003" }, { "intro", "hill" }, { "pad", 3 } }), sj["rows"][4]);

	// The package's reader gives the commands back in their order, each of its own length.
	scenario_source_spawn_table_t t = {};
	ASSERT_EQ(1, s_loadSpawnSourceRows(spawns.b.data, &t)) << t.error;
	EXPECT_EQ(2, t.count);
	const std::vector<s32> words(t.intro, t.intro + t.intro_count);
	EXPECT_EQ((std::vector<s32>{ 9, 0, 5, 10, 1, 6, 1, 7, 8, 0, 11, 3, 11, 12, 9, 3, 0 }), words);
	s_spawnFreeTable(&t);
}

// [SECTION] from the image

TEST(StagePackageFromRom, StageFilesLoadedFromTheImageConvertAndBuildTheirMembers)
{
	// Repeats the main checks with files stored in an image and loaded through romdata, so that
	// loading, conversion and building are tested together. The files must be added before the
	// image is built, and romdataInit needs that image in place.
	registerCatalog();
	RomImageBuilder image = romStandardImage();
	const int setupNum = image.addFile("Ustagesetup", sampleSetup().build());
	ConsolePads pads;
	pads.pads.resize(2);
	pads.pads[0].header = 0x4000;
	pads.waypoints = { { 1, { 0xC00C }, 0 } };
	const int padsNum = image.addFile("bgdata/stage_padsZ", pads.build());
	ConsoleTiles tiles;
	tiles.rooms = { { ConsoleTile{ 0, 0, 0, 0, {}, { 0, 0, 0, 100, 0, 0, 0, 0, 100 } } }, {} };
	const int tilesNum = image.addFile("bgdata/stage_tilesZ", tiles.build());
	romtest::startWithRom("stagepkg_rom", image.build());
	romdataInit();

	struct Case {
		int num;
		s32 loadType;
	};
	std::map<s32, Bytes> converted;
	for (const Case &c : { Case{ setupNum, LOADTYPE_SETUP }, Case{ padsNum, LOADTYPE_PADS }, Case{ tilesNum, LOADTYPE_TILES } }) {
		SCOPED_TRACE(c.num);
		u32 size = 0;
		const u8 *stored = romdataFileLoad(c.num, &size);
		ASSERT_NE(nullptr, stored);
		// The loader returns a pointer to const bytes, so the conversion, which overwrites its
		// input, works on a copy.
		Bytes buf(stored, stored + size);
		buf.resize(romdataFileGetEstimatedSize(size, (u32)c.loadType) + 16, 0);
		u32 out = 0;
		romdataFilePreprocess(c.num, c.loadType, buf.data(), size, &out);
		ASSERT_NE(0u, out);
		buf.resize(out);
		converted[c.loadType] = buf;
	}

	const Bytes &setup = converted[LOADTYPE_SETUP];
	Members m(setup);
	ASSERT_EQ(0, m.rc);
	EXPECT_EQ(9, m.objectCount);
	size_t doorRows = 0;
	fieldsOf(Members::parse(m.fields), "setup_0000", &doorRows);
	EXPECT_EQ(76u, doorRows);

	const Bytes &padFile = converted[LOADTYPE_PADS];
	Buf wp, wg, cv;
	s32 nw = 0, ng = 0, nc = 0;
	ASSERT_EQ(0, s_buildNavigationJson(padFile.data(), (u32)padFile.size(), &wp.b, &wg.b, &cv.b, &nw, &ng, &nc));
	EXPECT_EQ(json::array({ "waypoint_0012|outward|inward" }), wp.parse()["rows"][0]["neighbours"]);

	const Bytes &tileFile = converted[LOADTYPE_TILES];
	qvscenario_textbuf_t obj{};
	s32 rooms = 0, geos = 0, tris = 0;
	ASSERT_EQ(0, s_buildTilesExports(tileFile.data(), (u32)tileFile.size(), &obj, &rooms, &geos, &tris));
	s_textbufFree(&obj);
	EXPECT_EQ(2, rooms);
	EXPECT_EQ(1, tris);
}

// [SECTION] ai/ailists.json

TEST(StagePackageAiLists, RowsNodesAndLinksPerCommandReadBackByTheCompiler)
{
	registerCatalog();
	ConsoleSetup s;
	s.lists = { {}, { 0x00, 0x04 } };
	// Each entry pairs a position in s.lists with an id. Of 0x10401 the low 16 bits are exported,
	// giving 0x0401. The second and third entries name the same list and the same id, and each
	// still gets its own exported list.
	s.ailists = { { 0, 0x10401 }, { 1, 0x0402 }, { 1, 0x0402 } };
	// The first list: a print, spawn_chr_at_pad with body 5 and head -1, end.
	Bytes firstList = { 0x00, 0xB5, 'h', 'i', 0x00 };
	const u32 spawnLen = chraiCommandLengthForOpcode(0x00c6);
	// The body and head are written at bytes 2 and 3 below, behind the two opcode bytes, so the
	// command must be at least four bytes long.
	ASSERT_GT(spawnLen, 3u);
	Bytes spawnCmd(spawnLen, 0);
	spawnCmd[1] = 0xC6;
	spawnCmd[2] = 5;
	spawnCmd[3] = 0xFF;
	firstList.insert(firstList.end(), spawnCmd.begin(), spawnCmd.end());
	firstList.push_back(0x00);
	firstList.push_back(0x04);
	s.lists[0] = firstList;
	const Bytes setup = convertSetup(s);
	ASSERT_FALSE(setup.empty());

	Buf lists, nodes, links;
	s32 nl = -1, nc = -1;
	ASSERT_EQ(0, s_buildAiListsTable(setup.data(), (u32)setup.size(), &lists.b, &nodes.b, &links.b, &nl, &nc));
	EXPECT_EQ(3, nl);
	EXPECT_EQ(5, nc); // 3 + 1 + 1: the shared list is exported under both positions
	const json lj = lists.parse();
	EXPECT_EQ("qv2.scenario.ai.lists.v1", lj["schema"]);
	ASSERT_EQ(5u, lj["rows"].size());
	EXPECT_EQ("0x0401", lj["rows"][0]["list_id"]);
	EXPECT_EQ("print", lj["rows"][0]["opcode_name"].get<std::string>().substr(0, 5));
	EXPECT_EQ(json::array({ "0x68", "0x69", "0x00" }), lj["rows"][0]["operands"]);
	EXPECT_EQ("mod:guard", lj["rows"][1]["body_catalog_id"]);
	// The print command before it takes five bytes: two for the opcode, two letters and the
	// closing zero.
	EXPECT_EQ(5u, lj["rows"][1]["offset"]);
	EXPECT_EQ("end", lj["rows"][2]["opcode_name"]);
	EXPECT_EQ("ailist_0002", lj["rows"][4]["ailist_ref"]);
	EXPECT_EQ(json::array(), lj["rows"][4]["operands"]);
	// The nodes and links are fragments to be appended to a longer array, so each element starts
	// with a comma. The empty object makes them valid JSON and moves the indices by one: five
	// commands give six elements, and nj[2] is command 1.
	const json nj = json::parse("[{}" + std::string(nodes.b.data) + "]"), kj = json::parse("[{}" + std::string(links.b.data) + "]");
	ASSERT_EQ(6u, nj.size());
	EXPECT_EQ("scenario.ai.ailist_0000.command.0001", nj[2]["id"]);
	EXPECT_EQ("scenario.ai.action.spawn_chr_at_pad", nj[2]["semantic_kind"]);
	EXPECT_EQ("scenario.ai.control.end", nj[3]["semantic_kind"]);
	EXPECT_EQ("scenario.ai.lists", kj[5]["from"]);

	// The compiler's reader rebuilds the same commands.
	struct Table {
		scenario_source_ai_table t{};
		~Table() { s_aiFreeTable(&t); }
	} read;
	ASSERT_TRUE(s_loadAiListSourceJson(lists.b.data, &read.t)) << read.t.error;
	ASSERT_EQ(3, read.t.count);
	ASSERT_EQ(3, read.t.lists[0].count);
	EXPECT_EQ(0x00c6, read.t.lists[0].commands[1].opcode);
	// The operand count is the command length without the two opcode bytes.
	ASSERT_EQ(spawnLen - 2, read.t.lists[0].commands[1].operand_count);
	EXPECT_EQ(5, read.t.lists[0].commands[1].operands[0]);
}

TEST(StagePackageAiLists, NamesKindsAndRefusals)
{
	struct Kind {
		u16 opcode;
		const char *name, *kind;
	};
	// The name and the kind are looked up separately: 0x00ac is a condition, while 0x00af has a
	// similar kind filed under the actions, and its name is not checked here. Opcodes without a
	// name fall back to command, as does 0x01e1 = 481, the first number after the range counted
	// below.
	for (const Kind &k : { Kind{ 0x0004, "end", "scenario.ai.control.end" },
				 Kind{ 0x0019, "ai_0019", "scenario.ai.action.apply_gset_damage" },
				 Kind{ 0x00ac, "if_obj_has_flag", "scenario.ai.condition.if_obj_has_flag" },
				 Kind{ 0x00af, nullptr, "scenario.ai.action.if_obj_has_flag" },
				 Kind{ 0x0064, "command", "scenario.ai.action.command" },
				 Kind{ 0x01e1, "command", "scenario.ai.action.command" } }) {
		SCOPED_TRACE(k.opcode);
		if (k.name) {
			EXPECT_STREQ(k.name, s_aiOpcodeName(k.opcode));
		}
		char kind[128];
		s_aiOpcodeSemanticKind(k.opcode, s_aiOpcodeName(k.opcode), kind, sizeof kind);
		EXPECT_STREQ(k.kind, kind);
	}
	int named = 0;
	for (u16 op = 0; op < 481; op++) {
		named += strcmp(s_aiOpcodeName(op), "command") != 0;
	}
	// Of the 481 opcodes 441 have a name, so 40 fall back to command. A changed name table shows
	// up in this number.
	EXPECT_EQ(441, named);

	// No lists: the header and the footer directly, empty fragments.
	const Bytes none = convertSetup(ConsoleSetup{});
	Bytes noTable(none);
	// Bytes 48 to 55 hold the offset of the list table. Zero means no table: the build succeeds,
	// the rows are empty and the fragments are never allocated.
	memset(noTable.data() + 48, 0, 8);
	Buf lists, nodes, links;
	s32 nl = -1, nc = -1;
	ASSERT_EQ(0, s_buildAiListsTable(noTable.data(), (u32)noTable.size(), &lists.b, &nodes.b, &links.b, &nl, &nc));
	EXPECT_STREQ("{\n  \"schema\": \"qv2.scenario.ai.lists.v1\",\n  \"rows\": [\n  ]\n}\n", lists.b.data);
	EXPECT_EQ(nullptr, nodes.b.data);
	// An unnamed opcode (length 1) and a list offset past the file fail. The converter refuses such a list
	// itself, so a converted file is patched.
	ConsoleSetup good;
	good.lists = { { 0x00, 0x04, 0x00, 0x04 } };
	good.ailists = { { 0, 1 } };
	Bytes setup = convertSetup(good);
	u64 table;
	memcpy(&table, setup.data() + 48, 8);
	u64 list;
	memcpy(&list, setup.data() + table, 8);
	// The second opcode byte is replaced, so the list now begins with opcode 0x0064, one of those
	// without a name.
	setup[list + 1] = 0x64;
	Buf l2, n2, k2;
	EXPECT_EQ(-1, s_buildAiListsTable(setup.data(), (u32)setup.size(), &l2.b, &n2.b, &k2.b, &nl, &nc));
	// The file size is the first offset outside the file, so the smallest wrong value is the one
	// tested.
	const u64 past = setup.size();
	memcpy(setup.data() + table, &past, 8);
	Buf l3, n3, k3;
	EXPECT_EQ(-1, s_buildAiListsTable(setup.data(), (u32)setup.size(), &l3.b, &n3.b, &k3.b, &nl, &nc));
}

// [SECTION] navigation sources

TEST(StagePackageNavigationSources, DescriptorsHashTheWrittenMembers)
{
	ConsolePads p;
	p.pads.resize(3);
	p.waypoints = { { 0, { 1 }, 0 }, { 1, { 0 }, 0 } };
	const Bytes pads = convertPads(p);
	const Bytes tiles = nativeTiles({ { tileI(4) } });
	Buf collision, padsJson, volumes, wp, wg, cv, paths, spawns;
	s32 n = 0, nw = 0, ng = 0, nc = 0, np = 0;
	// n takes the counts this test has no use for and is overwritten by later calls.
	ASSERT_EQ(0, s_buildTilesExports(tiles.data(), (u32)tiles.size(), &collision.b, &n, &n, &n));
	ASSERT_EQ(0, s_buildPadsJson(pads.data(), (u32)pads.size(), &padsJson.b, nullptr, &volumes.b, &n));
	ASSERT_EQ(0, s_buildNavigationJson(pads.data(), (u32)pads.size(), &wp.b, &wg.b, &cv.b, &nw, &ng, &nc));
	const Bytes setup = convertSetup(sampleSetup());
	ASSERT_EQ(0, s_buildPathsJson(setup.data(), (u32)setup.size(), &paths.b, &np));
	ASSERT_EQ(0, s_buildIntroSpawnsTable(setup.data(), (u32)setup.size(), &spawns.b, &n));
	// No portals member was written: its hash is "".
	const qvscenario_textbuf_t *inputs[QV_NAVMESH_TEXT_INPUTS] = { &collision.b, nullptr, nullptr, &padsJson.b,
		&spawns.b, &volumes.b, &wp.b, &wg.b, &cv.b, &paths.b };
	// The order is fixed: volumes, waypoints, groups, covers, paths. The 3 is the number of pads,
	// as each pad gives one volume.
	const s32 counts[QV_NAVMESH_COUNTS] = { 3, nw, ng, nc, np };
	Buf ini, collisionMeta, navmeshMeta;
	ASSERT_EQ(0, s_buildNavigationSources("mod:\"quoted\"", nullptr, 0, inputs, counts, &ini.b, &collisionMeta.b,
			&navmeshMeta.b));
	EXPECT_EQ(0u, std::string(ini.b.data).find("[navigation]\nsource = scene.glb\ncollision_source = collision.obj\n"));
	const json cm = collisionMeta.parse(), nm = navmeshMeta.parse();
	EXPECT_EQ("mod:\"quoted\"", cm["scenario"]);
	EXPECT_EQ("qv2.generated.navmesh.v1", nm["schema"]);
	EXPECT_EQ(3, nm["source_counts"]["volumes"]);
	EXPECT_EQ(2, nm["source_counts"]["waypoints"]);
	EXPECT_EQ("", nm["source_hashes"]["scene.glb"]);
	EXPECT_EQ("", nm["source_hashes"]["portals.json"]);
	EXPECT_EQ(11u, nm["inputs"].size());

	// sha256sum of each member written to disk gives the descriptor's hash.
	const std::map<std::string, const qvscenario_textbuf_t *> members = { { "collision.obj", &collision.b },
		{ "navigation.ini", &ini.b }, { "pads.json", &padsJson.b }, { "navigation/paths.json", &paths.b },
		{ "navigation/waypoints.json", &wp.b } };
	for (const auto &m : members) {
		SCOPED_TRACE(m.first);
		const std::string path = "stagepkg_member.txt";
		// Exactly len bytes are written, without the terminator, since a hash over one byte more
		// would differ from the one in the descriptor.
		writeBytes(path, Bytes(m.second->data, m.second->data + m.second->len));
		std::string out;
		ASSERT_EQ(0, romtest::sh("sha256sum " + path, &out));
		remove(path.c_str());
		EXPECT_EQ(out.substr(0, 64), nm["source_hashes"][m.first]);
	}
}

// [SECTION] level graph

TEST(StagePackageLevelGraph, CatalogNodesAndLinksWhateverTheListsHold)
{
	// Both entries use the same list of one end command, so two lists and two commands are
	// exported.
	ConsoleSetup s;
	s.lists = { { 0x00, 0x04 } };
	s.ailists = { { 0, 1 }, { 0, 2 } };
	const Bytes setup = convertSetup(s);
	Buf lists, nodes, links;
	s32 nl = 0, nc = 0;
	ASSERT_EQ(0, s_buildAiListsTable(setup.data(), (u32)setup.size(), &lists.b, &nodes.b, &links.b, &nl, &nc));
	Buf noCommands, noLinks;
	struct Case {
		s32 pads;
		const qvscenario_textbuf_t *nodes, *links;
		s32 commands;
	};
	// The first case passes buffers that were never filled and zero pads, the second real
	// fragments and three pads. The fixed part of the graph must be the same in both.
	for (const Case &c : { Case{ 0, &noCommands.b, &noLinks.b, 0 }, Case{ 3, &nodes.b, &links.b, nc } }) {
		SCOPED_TRACE(c.pads);
		qvscenario_graph_counts_t counts{};
		counts.pads = c.pads;
		counts.rooms = 2;
		counts.ai_lists = nl;
		counts.ai_commands = c.commands;
		Buf graph;
		ASSERT_EQ(0, s_buildLevelGraph("base:stage \"x\"", nullptr, &counts, c.nodes, c.links, &graph.b));
		const json gj = graph.parse();
		EXPECT_EQ("qv2.level.graph.v1", gj["schema"]);
		EXPECT_EQ("base:stage \"x\"", gj["scenario"]);
		EXPECT_EQ("scenario", gj["kind"]);
		EXPECT_EQ(12u, gj["tables"].size());
		std::map<std::string, int> kinds;
		int catalog = 0;
		for (const json &n : gj["nodes"]) {
			kinds[n["kind"].get<std::string>()]++;
			// A catalog node is recognised by its source and by having its kind as its id; nodes
			// of single commands have ids of their own and are counted by kind instead.
			catalog += n.value("source", "") == "ai/ailists.json" && n["kind"] == n["id"];
		}
		EXPECT_EQ(420, catalog);
		EXPECT_EQ(c.pads, kinds["scenario.trigger.volume.source"]);
		EXPECT_EQ(c.commands, kinds["scenario.ai.command"]);
		// Ten fixed nodes, 420 catalog nodes, and one for each pad and each command: the second
		// case gives 10 + 420 + 3 + 2 = 435 nodes and 546 + 3 + 2 = 551 links.
		EXPECT_EQ((size_t)(10 + 420 + c.pads + c.commands), gj["nodes"].size());
		EXPECT_EQ((size_t)(546 + c.pads + c.commands), gj["links"].size());
		EXPECT_EQ(c.pads, gj["counts"]["volumes"]);
		std::map<std::string, int> from;
		for (const json &l : gj["links"]) {
			from[l["from"].get<std::string>()]++;
		}
		EXPECT_EQ(418 + c.commands, from["scenario.ai.lists"]);
		EXPECT_EQ(54 + 1, from["setup.tables"]);
		EXPECT_EQ(35 + 0, from["scenario.pads"]);
		EXPECT_EQ(14 + 1, from["source.scene"]);
		EXPECT_EQ(10 + 1, from["navigation.generate"]);
		EXPECT_EQ(4, from["navigation.paths"]);
		EXPECT_EQ(3, from["scenario.global.settings"]);
	}
	// Shared kinds carry an opcode list; the movement nodes their speed.
	Buf graph;
	qvscenario_graph_counts_t counts{};
	ASSERT_EQ(0, s_buildLevelGraph("s", "k", &counts, &noCommands.b, &noLinks.b, &graph.b));
	const json shared = graph.parse();
	for (const json &n : shared["nodes"]) {
		if (n["id"] == "scenario.ai.action.noop") {
			EXPECT_EQ(9u, n["opcodes"].size());
		}
		if (n["id"] == "scenario.ai.action.walk_to_pad") {
			EXPECT_EQ("walk", n["speed"]);
			EXPECT_FALSE(n.contains("target"));
		}
		if (n["id"] == "scenario.ai.action.set_return_list") {
			EXPECT_EQ("chr.aireturnlist", n["target"]);
			EXPECT_EQ("0x0006", n["opcode"]);
		}
	}
}

TEST(StagePackageSetup, ARelativeReferenceOutsideThirtyTwoBitsNamesNoRecord)
{
	// A lift's door links are offsets from the lift's own record; the file may hold any value there.
	std::vector<u8> lift(sizeof(liftobj), 0);
	// The lift is record 5. 5 + 0x7fffffff does not fit a signed 32-bit number and must name no
	// record, whereas 5 - 1 leads to setup_0004. The second value is copied 8 bytes further on,
	// where the next stop's door link lies.
	const s32 far = 0x7fffffff, previous = -1;
	memcpy(lift.data() + offsetof(liftobj, doors), &far, 4);
	memcpy(lift.data() + offsetof(liftobj, doors) + 8, &previous, 4);
	Buf rows;
	ASSERT_EQ(0, s_setupAppendCommandFields(&rows.b, "setup_0005", "lift", lift.data(), 48, 5, 10, nullptr, 0));
	const std::string text = rows.b.data ? rows.b.data : "";
	const auto row = [&](const std::string &field) {
		// Cuts the text from the field's name to the closing brace of its row, so the checks below
		// cannot match a reference in another row. A missing field gives an empty string, which
		// the first assertion reports.
		const size_t at = text.find("\"" + field + "\"");
		return at == std::string::npos ? std::string() : text.substr(at, text.find('}', at) - at);
	};
	ASSERT_NE("", row("lift.stops[0].door")) << text;
	EXPECT_EQ(std::string::npos, row("lift.stops[0].door").find("setup_")) << row("lift.stops[0].door");
	EXPECT_NE(std::string::npos, row("lift.stops[1].door").find("setup_0004")) << row("lift.stops[1].door");
}
