/*
 * The stage setup compiled from a scenario package: the setup table and its
 * field places (checked in the records and, through a whole compile, in the
 * block as the python decoder reads it back), the readers' refusals, the AI
 * lists against the python assembler, the byte-code library, the block
 * layout and the package-level compile with its log lines.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "game/ailist_bytecode.h"
#include "lib/libsvc.h"
#include "scenario/scenario_source_setup.h"
#include "scenario_stage_test_util.h"

namespace {

using json = nlohmann::json;

// Frees the table when the scope ends, also when an ASSERT leaves the test early. The table starts
// zeroed, so one that was never filled can be freed too. It must not be copied, since both copies
// would hand the same records to the free function.
struct SetupTable {
	scenario_source_setup_table t = {};
	~SetupTable() { s_setupFreeTable(&t); }
};

// Does the same for a table of AI lists. A refused load goes through this destructor as well, so
// whatever the loader built before the refusal is released here.
struct AiTable {
	scenario_source_ai_table t = {};
	~AiTable() { s_aiFreeTable(&t); }
};

/* The catalog entries the rows name: a model, a weapon, a body and a head. */
void registerCatalog()
{
	assetCatalogInit();
	// The indexes turn up as bytes in the expected values. The model's 0x121 does not fit in one
	// byte, so a place that stored half of it would show: as two bytes it reads "2101". The
	// weapon, body and head stay small because they are stored as single bytes.
	const struct {
		const char *id;
		asset_type_e type;
		s32 index;
	} entries[] = {{"mod:crate", ASSET_MODEL, 0x121}, {"mod:pistol", ASSET_WEAPON, 2}, {"mod:guard", ASSET_BODY, 5},
		{"mod:face", ASSET_HEAD, 7}};
	for (const auto &e : entries) {
		asset_entry *a = assetCatalogRegister(e.id, e.type);
		// An ASSERT leaves the function it stands in and nothing more, so a failed registration
		// marks the test as failed while the caller still goes on.
		ASSERT_NE(a, nullptr);
		a->runtime_index = e.index;
	}
}

// Writes the bytes in memory order, two digits each. A 16-bit 5 stored with its low byte first
// therefore reads "0500", which is the form of the expected strings in these tests.
std::string hex(const u8 *p, size_t n)
{
	static const char digits[] = "0123456789abcdef";
	std::string s;
	for (size_t i = 0; i < n; i++) {
		s += digits[p[i] >> 4];
		s += digits[p[i] & 15];
	}
	return s;
}

/* One field row and the bytes it leaves at its place; the record is "r_<index of the case>", and a reference
 * names the record refDelta after it (no reference when refDelta is 0 and ref is false). */
struct FieldCase {
	// The type column is empty for a plain value, "record_ref" for a reference, or the name of a
	// selector that decides how value and catalog are read.
	const char *kind, *field, *type, *value, *catalog;
	bool ref;
	s32 refDelta;
	u32 offset;
	const char *bytes;
};

// Most numbers are stored low byte first, but objective_step places are stored high byte first, so
// 0x01020304 reads "01020304" there. Selectors change the source of a byte: "random" gives ff,
// "embedded" gives 00 although a catalog head is named, and another word lets the catalog's 7
// through. Weapon locations count up from f0, so location 3 is f3 and 15 is ff. A mask of 0x10f
// keeps its low byte, 0f. The two spellings autogun.yzero and autogun.y_zero share offset 116.
const FieldCase s_Places[] = {
	{"door", "base.extra_scale", "", "256", "", false, 0, 0, "0001"},
	{"door", "base.hidden2", "", "3", "", false, 0, 2, "03"},
	{"door", "base.model", "", "", "mod:crate", false, 0, 4, "2101"},
	{"prop", "base.model", "", "", "", false, 0, 4, "0000"},
	{"door", "base.pad", "", "pad_5", "", false, 0, 6, "0500"},
	{"door", "base.flags", "", "0x10", "", false, 0, 8, "10000000"},
	{"door", "base.flags3", "", "-1", "", false, 0, 16, "ffffffff"},
	{"door", "base.rotation[2][1]", "", "1", "", false, 0, 68, "0000803f"},
	{"prop", "base.hidden", "", "7", "", false, 0, 76, "07000000"},
	{"prop", "base.damage", "", "-2", "", false, 0, 96, "feff"},
	{"prop", "base.shade_color[3]", "", "7", "", false, 0, 103, "07"},
	{"prop", "base.next_color[0]", "", "8", "", false, 0, 104, "08"},
	{"prop", "base.floor_color", "", "0x1234", "", false, 0, 108, "3412"},
	{"prop", "base.geo_count", "", "-1", "", false, 0, 110, "ff"},
	{"character_spawn", "character.index", "", "5", "", false, 0, 0, "0500"},
	{"character_spawn", "character.spawn_flags", "", "0x80000000", "", false, 0, 4, "00000080"},
	{"character_spawn", "character.slot", "", "3", "", false, 0, 8, "0300"},
	{"character_spawn", "character.pad", "", "pad_9", "", false, 0, 10, "0900"},
	{"character_spawn", "character.body", "", "", "mod:guard", false, 0, 12, "05"},
	{"character_spawn", "character.head", "head_selector", "random", "", false, 0, 13, "ff"},
	{"character_spawn", "character.head", "head_selector", "embedded", "mod:face", false, 0, 13, "00"},
	{"character_spawn", "character.head", "head_selector", "other", "mod:face", false, 0, 13, "07"},
	{"character_spawn", "character.head", "", "", "", false, 0, 13, "ff"},
	{"character_spawn", "character.ai_list", "", "list_1025", "", false, 0, 14, "0104"},
	{"character_spawn", "character.flags2", "", "9", "", false, 0, 28, "09000000"},
	{"character_spawn", "character.team_scan_distance", "", "200", "", false, 0, 43, "c8"},
	{"door", "door.maxfrac", "", "1.5", "", false, 0, 112, "0000c03f"},
	{"door", "door.key_flags", "", "4", "", false, 0, 136, "04000000"},
	{"door", "door.start_position.y", "", "2", "", false, 0, 164, "00000040"},
	{"door", "door.matrix[2][2]", "", "1", "", false, 0, 208, "0000803f"},
	{"door", "door.shade_info_player2[3]", "", "9", "", false, 0, 247, "09"},
	{"door", "door.extra2", "", "6", "", false, 0, 251, "06"},
	{"door_scale", "door_scale.scale", "", "65536", "", false, 0, 4, "00000100"},
	{"key", "key.flags", "", "2", "", false, 0, 112, "02000000"},
	{"cctv", "cctv.y_max_speed", "", "2", "", false, 0, 200, "00000040"},
	{"ammo_crate", "ammo_crate.ammo_kind", "", "4", "", false, 0, 112, "04000000"},
	{"weapon_pickup", "pickup.weapon", "", "", "mod:pistol", false, 0, 112, "02"},
	{"weapon_pickup", "pickup.weapon", "weapon_selector", "mp_location_15", "", false, 0, 112, "ff"},
	{"mine", "pickup.weapon", "weapon_selector", "none", "", false, 0, 112, "00"},
	{"weapon_pickup", "pickup.dual_weapon", "", "", "", false, 0, 117, "ff"},
	{"weapon_pickup", "pickup.dual_weapon", "weapon_selector", "none", "", false, 0, 117, "ff"},
	{"mine", "pickup.team_or_timer240", "", "-3", "", false, 0, 118, "fdff"},
	{"single_monitor", "monitor.screen.rot", "", "1", "", false, 0, 136, "0000803f"},
	{"single_monitor", "monitor.screen.alphanew", "", "4", "", false, 0, 231, "04"},
	{"single_monitor", "monitor.owner", "record_ref", "", "", true, -2, 240, "feff"},
	{"single_monitor", "monitor.image", "", "3", "", false, 0, 243, "03"},
	{"multi_monitor", "monitor.screens[3].rot", "", "1", "", false, 0, 520, "0000803f"},
	{"multi_monitor", "monitor.images[2]", "", "5", "", false, 0, 626, "05"},
	{"autogun", "autogun.yzero", "", "1", "", false, 0, 116, "0000803f"},
	{"autogun", "autogun.y_zero", "", "2", "", false, 0, 116, "00000040"},
	{"autogun", "autogun.next_character_test", "", "-1", "", false, 0, 202, "ffff"},
	{"linked_guns", "linked_guns.weapon_1", "record_ref", "", "", false, 0, 4, "0000"},
	{"linked_guns", "linked_guns.weapon_2", "record_ref", "", "", true, 2, 6, "0200"},
	{"grenade_probability", "grenade_probability.percent", "", "50", "", false, 0, 6, "3200"},
	{"lift_door_link", "lift_door_link.lift", "record_ref", "", "", true, -3, 16, "fdffffff"},
	{"lift_door_link", "lift_door_link.stop", "", "2", "", false, 0, 32, "02000000"},
	{"multi_ammo_crate", "multi_ammo_crate.slots[18].model", "", "", "mod:crate", false, 0, 184, "2101"},
	{"multi_ammo_crate", "multi_ammo_crate.slots[0].quantity", "", "9", "", false, 0, 114, "0900"},
	{"shield", "shield.unknown_64", "", "3", "", false, 0, 120, "03000000"},
	{"tag", "tag.id", "", "5", "", false, 0, 4, "0500"},
	{"tag", "tag.target", "record_ref", "", "", true, -1, 6, "ffff"},
	{"objective_begin", "objective.difficulty_mask", "", "0x10f", "", false, 0, 15, "0f"},
	{"objective_destroy_object", "objective_step.argument", "", "0x01020304", "", false, 0, 4, "01020304"},
	{"objective_collect_object", "objective_step.target_tag", "", "tag_5", "", false, 0, 4, "00000005"},
	{"objective_complete_flags", "objective_step.stage_flag", "", "0x40", "", false, 0, 4, "00000040"},
	{"objective_holograph", "objective_holograph.object", "", "obj_3", "", false, 0, 4, "03000000"},
	{"objective_enter_room", "objective_enter_room.pad", "", "pad_2", "", false, 0, 4, "02000000"},
	{"objective_throw_in_room", "objective_throw_in_room.status", "", "1", "", false, 0, 12, "01000000"},
	{"briefing", "briefing.text_token", "", "0x5830", "", false, 0, 8, "30580000"},
	{"rename_object", "rename_object.weapon", "weapon_selector", "mp_location_3", "", false, 0, 8, "f3000000"},
	{"rename_object", "rename_object.pickup_text", "", "1", "", false, 0, 28, "01000000"},
	{"padlocked_door", "padlocked_door.lock", "record_ref", "", "", true, 1, 16, "01000000"},
	{"safe_item", "safe_item.door", "record_ref", "", "", true, -1, 24, "ffffffff"},
	{"conditional_scenery", "conditional_scenery.exploded", "record_ref", "", "", true, 3, 24, "03000000"},
	{"blocked_path", "blocked_path.waypoint_2", "", "4", "", false, 0, 18, "0400"},
	{"truck", "vehicle.speed", "", "1", "", false, 0, 124, "0000803f"},
	{"truck", "vehicle.wheel_y_rot", "", "1", "", false, 0, 132, "0000803f"},
	{"heli", "vehicle.speed", "", "1", "", false, 0, 140, "0000803f"},
	{"heli", "vehicle.rotor_y_speed_time", "", "1", "", false, 0, 136, "0000803f"},
	{"hover_car", "vehicle.sparks_timer60", "", "3", "", false, 0, 178, "0300"},
	{"chopper", "vehicle.rot_z", "", "1", "", false, 0, 156, "0000803f"},
	{"chopper", "chopper.dead", "", "1", "", false, 0, 264, "01"},
	{"glass", "glass.portal", "", "3", "", false, 0, 112, "0300"},
	{"camera_position", "camera_position.pad", "", "pad_4", "", false, 0, 24, "04000000"},
	{"pad_effect", "pad_effect.pad", "", "pad_4", "", false, 0, 8, "04000000"},
	{"escalator_step", "escalator_step.previous_position.z", "", "1", "", false, 0, 124, "0000803f"},
	{"tinted_glass", "tinted_glass.opa_distance", "", "5", "", false, 0, 114, "0500"},
	{"lift", "lift.stops[3].pad", "", "pad_6", "", false, 0, 118, "0600"},
	{"lift", "lift.stops[1].door", "record_ref", "", "", true, 1, 128, "01000000"},
	{"lift", "lift.previous_position.x", "", "1", "", false, 0, 172, "0000803f"},
	{"fan", "fan.on", "", "1", "", false, 0, 132, "01"},
	{"hoverbike", "hover.ground", "", "1", "", false, 0, 164, "0000803f"},
	{"hoverbike", "hoverbike.relative_speed[1]", "", "1", "", false, 0, 240, "0000803f"},
	{"hover_prop", "hover.prevgroundframe60", "", "-1", "", false, 0, 172, "ffffffff"},
};

std::string refFor(const FieldCase &c, size_t i)
{
	// The index is made signed before the distance is added, so a case at index 50 with -2 names
	// "r_48". A case without a reference gives an empty text.
	return c.ref ? "r_" + std::to_string((s32)i + c.refDelta) : std::string();
}

TEST(ScenarioSetupFields, EachPlaceTakesItsValue)
{
	// The model, weapon, body and head rows look their ids up in the catalog, so it has to be
	// filled before the first row is applied.
	registerCatalog();
	for (size_t i = 0; i < std::size(s_Places); i++) {
		const FieldCase &c = s_Places[i];
		SetupTable t;
		const std::string id = "r_" + std::to_string(i);
		scenario_source_setup_record *r = s_setupFindOrAddRecord(&t.t, id.c_str(), c.kind, 0);
		ASSERT_NE(r, nullptr) << c.kind;
		ASSERT_EQ(r->order, 0);
		// A reference is stored as the distance from the record's own order to the order in the
		// other id. The record sits alone in its table at 0, so its order is set to the case index
		// by hand. With 0 left in place, a reference meant as -2 would come out as a large
		// positive number.
		r->order = (s32)i;
		// The record named by a reference is not in this table. That is no error at this stage,
		// because the number in its id is enough to compute the distance.
		EXPECT_EQ(1, s_setupApplyKnownField(&t.t, r, c.field, c.type, c.value, c.catalog, refFor(c, i).c_str()))
				<< c.field << " " << t.t.error;
		const size_t n = strlen(c.bytes) / 2;
		// The length is checked before the bytes are read, so a wrong offset in the table stops
		// the test and does not read past the record.
		ASSERT_LE(c.offset + n, r->len) << c.field;
		EXPECT_EQ(hex(r->bytes + c.offset, n), c.bytes) << c.kind << " " << c.field;
		// Byte 3 of a record holds its type. Unless the case writes over that byte, it must still
		// hold the type afterwards; otherwise the comparison is with itself and passes.
		EXPECT_EQ(r->bytes[3], c.offset <= 3 && c.offset + n > 3 ? r->bytes[3] : r->type) << c.field;
	}
}

TEST(ScenarioSetupFields, RefusedRowsStoreNothing)
{
	registerCatalog();
	// An empty error text means that the row is refused here without a message. The refusals cover
	// an index one past the end (matrix[3], screens[4], slots[19]), a location above 15, a number
	// beyond the float range (1e39) and a field of another kind. The tank refuses base.flags
	// because its record has no object header, as the table of kinds below shows. The distance to
	// r_40000 does not fit in a signed 16-bit value.
	const struct {
		const char *kind, *field, *type, *value, *catalog, *ref, *error;
	} cases[] = {
		{"door", "door.matrix[3][0]", "", "1", "", "", ""},
		{"door", "base.rotation[0][3]", "", "1", "", "", ""},
		{"multi_monitor", "monitor.screens[4].rot", "", "1", "", "", ""},
		{"weapon_pickup", "pickup.weapon", "weapon_selector", "mp_location_16", "", "", ""},
		{"weapon_pickup", "pickup.weapon", "", "", "mod:nothing", "", ""},
		{"linked_guns", "linked_guns.weapon_1", "", "", "", "r_2", ""},
		// A reference that does not read (no number, or a difference past 16 bits) leaves the name unmatched.
		{"linked_guns", "linked_guns.weapon_1", "record_ref", "", "", "r_none",
			"setup record reference field 'linked_guns.weapon_1' is not compiled yet"},
		{"linked_guns", "linked_guns.weapon_1", "record_ref", "", "", "r_40000",
			"setup record reference field 'linked_guns.weapon_1' is not compiled yet"},
		{"door", "door.bogus", "record_ref", "", "", "r_2", "setup record reference field 'door.bogus' is not compiled yet"},
		{"objective_destroy_object", "objective_step.target_tag", "", "none", "", "", ""},
		{"door", "base.model", "", "", "mod:nothing", "", ""},
		{"door", "door.maxfrac", "", "nan", "", "", ""},
		{"door", "door.maxfrac", "", "inf", "", "", ""},
		{"door", "door.maxfrac", "", "1e39", "", "", ""},
		{"door", "door.maxfrac", "", "abc", "", "", ""},
		{"tank", "base.flags", "", "1", "", "", ""},
		{"tank", "base.model", "", "", "mod:crate", "", ""},
		{"character_spawn", "character.body", "", "", "", "", ""},
		{"prop", "door.maxfrac", "", "1", "", "", ""},
		{"lift", "lift.stops[4].pad", "", "pad_1", "", "", ""},
		{"multi_ammo_crate", "multi_ammo_crate.slots[19].quantity", "", "1", "", "", ""},
		{"door", "command.order", "", "x", "", "", ""},
		{"character_spawn", "character.kind", "", "5", "", "", ""},
	};
	for (const auto &c : cases) {
		SetupTable t;
		scenario_source_setup_record *r = s_setupFindOrAddRecord(&t.t, "r_0", c.kind, 0);
		ASSERT_NE(r, nullptr);
		// The whole record is copied, not just the field's place, so a refusal that had already
		// written some bytes elsewhere would be seen as well.
		std::vector<u8> before(r->bytes, r->bytes + r->len);
		EXPECT_EQ(0, s_setupApplyKnownField(&t.t, r, c.field, c.type, c.value, c.catalog, c.ref)) << c.field;
		EXPECT_EQ(std::vector<u8>(r->bytes, r->bytes + r->len), before) << c.field;
		EXPECT_STREQ(t.t.error, c.error) << c.field;
	}
}

/* The member texts of a package: setup rows, objects rows and AI rows (nothing else given: empty tables). */
json packageMembers(const std::vector<json> &fields, const std::vector<json> *objects = nullptr,
		const std::vector<json> &ailists = {})
{
	// The setup and AI tables are put in even without rows. The compile refuses a package in which
	// one of them is empty text, but accepts a table with zero rows.
	json members = {{"setup.fields.json", scnstage::table("qv2.scenario.setup.fields.v1", fields)},
		{"ai/ailists.json", scnstage::table("qv2.scenario.ai.lists.v1", ailists)}};
	// A null pointer leaves objects.json out of the description, which is different from passing
	// an empty list of rows.
	if (objects) {
		members["objects.json"] = scnstage::table("qv2.scenario.objects.v1", *objects);
	}
	return members;
}

json fieldRow(const std::string &id, const std::string &kind, const std::string &field, const std::string &type,
		const std::string &value, const std::string &catalog = "", const std::string &ref = "")
{
	json row = {{"record_id", id}, {"kind", kind}, {"field", field}, {"type", type}, {"value", value}};
	// The optional keys are left out when they are empty, so such a row reaches the reader without
	// the key and not with an empty text under it.
	if (!catalog.empty()) {
		row["catalog_id"] = catalog;
	}
	if (!ref.empty()) {
		row["ref_record_id"] = ref;
	}
	return row;
}

/* The python decoder's view of a block. */
json decodeBlock(const void *data, size_t size)
{
	// Together the counter and the process id give each call its own file name, so several blocks
	// can be decoded in one test and by several runs at once.
	static int calls;
	const std::string file = romtest::cwd() + "/setup_block_" + std::to_string(getpid()) + "_" + std::to_string(calls++) + ".bin";
	{
		std::ofstream f(file, std::ios::binary);
		f.write((const char *)data, (std::streamsize)size);
	}
	std::string out;
	const int rc = romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/setup_source_decode.py' '"
					+ file + "'",
			&out);
	remove(file.c_str());
	EXPECT_EQ(rc, 0) << out;
	// Parsing is set not to throw, so broken output becomes a discarded value. This function then
	// returns null JSON, which a caller can test for, and the exit code check above has already
	// reported the failure along with the decoder's output.
	json j = json::parse(out, nullptr, false);
	return rc == 0 && !j.is_discarded() ? j : json();
}

// Runs the whole path from a package on disk to the finished block. Tests describe a package,
// compile() builds and loads it, and the python decoder gives a second opinion on the bytes. A
// field place that is wrong in the writer is thus not checked against the same writer.
class ScenarioSetupCompile : public ::testing::Test {
protected:
	scnstage::StagePool pool;
	scnstage::Stage stage;
	std::string dir;

	void SetUp() override
	{
		// mkdtemp writes the chosen name into its argument, so this has to be an array of its own
		// and not a pointer to a literal.
		char tmpl[] = "/tmp/qv_scenario_setup_XXXXXX";
		ASSERT_TRUE(mkdtemp(tmpl));
		dir = tmpl;
		registerCatalog();
	}

	void TearDown() override { romtest::sh("rm -rf '" + dir + "'"); }

	/* Compiles the package of the description (spawns and paths default to none); null on failure. */
	u8 *compile(json desc, u32 *size, int n = 0)
	{
		// Spawns and paths default to empty lists here, so a test's block holds nothing it did not
		// ask for and its size can be worked out by hand.
		if (!desc.contains("spawns")) {
			desc["spawns"] = json::array();
		}
		if (!desc.contains("paths")) {
			desc["paths"] = json::array();
		}
		// The pads are set last and replace any the description had. The spawns and paths in these
		// tests accordingly name pad_0 and pad_1.
		desc["pads"] = scnstage::pads(2);
		// Each case number gets its own folder, so a loop over cases does not write one package
		// over another.
		const std::string caseDir = dir + "/c" + std::to_string(n);
		romtest::sh("mkdir -p '" + caseDir + "'");
		if (!stage.make(caseDir, desc)) {
			// This function returns a value, so an ASSERT, which needs a void function, cannot be
			// used. The failure is recorded and null is returned for the caller to check.
			ADD_FAILURE() << "package";
			return nullptr;
		}
		return (u8 *)scenarioSourceLoadSetupForStage(&stage.result, 0, size);
	}
};

TEST_F(ScenarioSetupCompile, EveryPlaceReadsBackFromTheBlock)
{
	std::vector<json> rows;
	for (size_t i = 0; i < std::size(s_Places); i++) {
		const FieldCase &c = s_Places[i];
		// The ids end in the case index, and the reader takes the order from that number. The
		// records hence stand at 0 to n-1 without gaps, and command i of the decoded block belongs
		// to case i.
		rows.push_back(fieldRow("r_" + std::to_string(i), c.kind, c.field, c.type, c.value, c.catalog, refFor(c, i)));
	}
	u32 size = 0;
	u8 *block = compile({{"members", packageMembers(rows)}}, &size);
	ASSERT_NE(block, nullptr);
	const json j = decodeBlock(block, size);
	ASSERT_EQ(j["commands"].size(), std::size(s_Places));
	for (size_t i = 0; i < std::size(s_Places); i++) {
		const FieldCase &c = s_Places[i];
		const std::string bytes = j["commands"][i]["hex"];
		u8 type = 0;
		ASSERT_TRUE(s_setupKindToObjType(c.kind, &type));
		EXPECT_EQ(j["commands"][i]["type"], type) << c.kind;
		// The decoder gives each command as hexadecimal text, so a byte offset counts double:
		// offset 112 begins at character 224.
		EXPECT_EQ(bytes.substr(2 * c.offset, strlen(c.bytes)), c.bytes) << c.kind << " " << c.field;
	}
	// The list of commands ends with a word whose last byte is 0x34, or 52. That is one of the
	// types without a record length in the table of kinds, so it cannot be taken for a record.
	EXPECT_EQ(j["end_word"], "00000034");
}

// The block starts with eight 64-bit words that hold the places of its parts. With nothing in it
// the intro at 64 is one end word, the commands at 68 are another, and the AI table at 72 takes 16
// bytes, which makes 88. With a spawn, a key and a path the intro takes 12 + 4 bytes, so the
// commands start at 80; 120 + 4 bytes later they end at 204, and the paths begin at the next
// multiple of eight, 208. The path word is 0 when there are no paths.
TEST_F(ScenarioSetupCompile, BlockLayout)
{
	// Zero spawns, paths and lists; one spawn, a 120-byte record and a path; a list.
	const std::vector<json> key = {fieldRow("key_0", "key", "key.flags", "", "1")};
	const json spawn = {{"spawn_id", "s0"}, {"pad_ref", "pad_1"}, {"team", "team_2"}};
	const json path = {{"path_ref", "path_3"}, {"flags", 1}, {"pads", {"pad_0", "pad_1"}}};
	const json row = {{"ailist_ref", "list_a"}, {"list_id", 1025}, {"graph_node", "n"}, {"command_index", 0},
		{"offset", 0}, {"opcode", 4}, {"opcode_name", "end"}, {"operands", json::array()}};
	const struct {
		json desc;
		std::vector<u64> header;
		// The third size shows the cost of one AI list. It adds a 16-byte table entry to the empty
		// block's 88, giving 104, and then its own two bytes, giving 106.
		u64 size;
	} cases[] = {
		{{{"members", packageMembers({})}}, {0, 0, 0, 64, 68, 0, 72, 0}, 88},
		{{{"members", packageMembers(key)}, {"spawns", {spawn}}, {"paths", {path}}}, {0, 0, 0, 64, 80, 208, 256, 0}, 272},
		{{{"members", packageMembers({}, nullptr, {row})}}, {0, 0, 0, 64, 68, 0, 72, 0}, 106},
	};
	int n = 0;
	for (const auto &c : cases) {
		u32 size = 0;
		u8 *block = compile(c.desc, &size, n++);
		ASSERT_NE(block, nullptr);
		EXPECT_EQ(size, c.size);
		std::vector<u64> header(8);
		memcpy(header.data(), block, 64);
		EXPECT_EQ(header, c.header);
		const json j = decodeBlock(block, size);
		ASSERT_FALSE(j.is_null());
		// The counter was already raised by the compile call, so 2 means the second case, the one
		// with the spawn, the key and the path.
		if (n == 2) {
			EXPECT_EQ(j["intro"], json({{1, 2}}));
			// The commands start at 80 and the key record is 120 bytes long, so its end word
			// stands at 200.
			EXPECT_EQ(hex(block + 200, 4), "00000034");
			EXPECT_EQ(j["paths"][0]["pads"], json({0, 1}));
			EXPECT_EQ(j["paths"][0]["flags"], 1);
		}
		if (n == 3) {
			EXPECT_EQ(j["ailists"][0]["id"], 1025);
			// The list holds just its end command, opcode 4, written as two bytes with the high
			// byte first.
			EXPECT_EQ(j["ailists"][0]["hex"], "0004");
		}
	}
}

TEST_F(ScenarioSetupCompile, IntroWeaponsAndAmmoFollowTheSpawnPads)
{
	// Rows in any order: the spawn pads come first, then the weapons and ammunition as written, then the end.
	const json spawns = json::array({
		{{"spawn_id", "w0"}, {"intro", "weapon"}, {"right", 2}, {"left", -1}},
		{{"spawn_id", "s0"}, {"pad_ref", "pad_1"}},
		{{"spawn_id", "a0"}, {"intro", "ammo"}, {"ammo_type", 1}, {"count", 36}},
		{{"spawn_id", "w1"}, {"intro", "weapon"}, {"right", 16}, {"left", 13}},
	});
	u32 size = 0;
	u8 *block = compile({{"members", packageMembers({})}, {"spawns", spawns}}, &size);
	ASSERT_NE(block, nullptr);
	std::vector<u64> header(8);
	memcpy(header.data(), block, 64);
	EXPECT_EQ(header[3], 64u);
	// One spawn takes 12 bytes, each of the two weapons and the ammunition takes 16, and the end
	// word takes 4. The commands therefore begin at 64 + 12 + 48 + 4 = 128.
	EXPECT_EQ(header[4], 64u + 12 + 3 * 16 + 4);
	const json j = decodeBlock(block, size);
	ASSERT_FALSE(j.is_null());
	// The spawn row names no team, and the block then holds 0 for it.
	EXPECT_EQ(j["intro"], json({{1, 0}}));
	// The first number tells the items apart: 1 is a weapon with its right and left hand, 2 is
	// ammunition with its type and count. A left hand of -1 is kept as it is. The items keep the
	// order of their rows, although the spawn stood between the first two.
	EXPECT_EQ(j["intro_items"], json({{1, 2, -1, 0}, {2, 1, 36, 0}, {1, 16, 13, 0}}));
}

TEST_F(ScenarioSetupCompile, MembersAndTheirLines)
{
	const std::vector<json> none;
	const std::vector<json> badObjects = {{{"record_id", "door_0"}, {"kind", "door"}, {"model_catalog_id", "mod:nothing"}}};
	// This is the same unknown model that makes the door fail. A tank has no object header to hold
	// a model, so the id is not looked up and the package compiles.
	const std::vector<json> tankObjects = {{{"record_id", "tank_0"}, {"kind", "tank"}, {"model_catalog_id", "mod:nothing"}}};
	// An order comes from the digits in the id, which explains the last two cases. A lone "a_1"
	// leaves order 0 empty. With "a_0" and "b_0" both records claim 0, so the second one is found
	// at position 1 with the wrong number. Members emptied to zero bytes are reported as missing.
	const struct {
		json desc;
		bool ok;
		const char *line;
	} cases[] = {
		{{{"members", packageMembers({})}}, true, "SCENARIO.SOURCE: compiled setup.fields.json"},
		{{{"members", packageMembers({}, &tankObjects)}}, true, "SCENARIO.SOURCE: compiled setup.fields.json"},
		{{{"members", packageMembers({}, &badObjects)}}, false,
			"SCENARIO.SOURCE: invalid public objects.json for 'mod:scenario_stage': unknown model catalog id 'mod:nothing' on 'door_0'"},
		{{{"members", packageMembers({})}, {"defects", {"zero:spawns.json"}}}, false,
			"SCENARIO.SOURCE: missing public spawns.json for 'mod:scenario_stage'"},
		{{{"members", packageMembers({})}, {"defects", {"zero:navigation/paths.json"}}}, false,
			"SCENARIO.SOURCE: missing public navigation/paths.json for 'mod:scenario_stage'"},
		{{{"members", packageMembers({})}, {"defects", {"zero:ai/ailists.json"}}}, false,
			"SCENARIO.SOURCE: missing public ai/ailists.json for 'mod:scenario_stage'"},
		{{{"members", packageMembers({})}, {"defects", {"zero:setup.fields.json"}}}, false,
			"SCENARIO.SOURCE: missing public setup.fields.json for 'mod:scenario_stage' at "},
		{{{"members", packageMembers({fieldRow("a_1", "prop", "", "", "")})}}, false,
			"SCENARIO.SOURCE: invalid public setup.fields.json for 'mod:scenario_stage': setup record 'a_1' does not hold "
			"command order 0 (orders must be 0 to n-1, each once)"},
		{{{"members", packageMembers({fieldRow("a_0", "prop", "", "", ""), fieldRow("b_0", "prop", "", "", "")})}}, false,
			"setup record 'b_0' does not hold command order 1"},
	};
	int n = 0;
	for (const auto &c : cases) {
		LogMark mark;
		// The size starts at 7 so that the check below shows a failed compile setting it to 0 and
		// not just leaving it alone.
		u32 size = 7;
		u8 *block = compile(c.desc, &size, n++);
		EXPECT_EQ(block != nullptr, c.ok) << c.line;
		EXPECT_EQ(size != 0, c.ok);
		// The mark is new for each case, so a line written by an earlier case cannot satisfy this
		// count.
		EXPECT_EQ(mark.count(c.line), 1u) << c.line;
	}
}

TEST(ScenarioSetupTable, FieldsJsonReader)
{
	auto text = [](const std::string &rows) {
		return "{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": [" + rows + "]}";
	};
	const std::string good = "{\"record_id\": \"d_0\", \"kind\": \"door\", \"field\": \"base.flags\", \"type\": \"u32\", \"value\": \"5\"}";
	// The number of records shows how far a refused row got. An unknown kind, a missing key or an
	// id of more than 31 characters is refused before a record is made. The unsupported field is
	// refused after that, so its record stays in the table and the count is 1. A row cut off in
	// the middle is an error, while a list that merely lacks its closing bracket is accepted with
	// the rows it has.
	const struct {
		std::string text;
		s32 ok;
		const char *error;
		s32 records;
	} cases[] = {
		{text(good), 1, "", 1},
		{"{\"schema\": 5, \"rows\": []}", 0, "missing qv2.scenario.setup.fields.v1 schema", 0},
		{"{\"rows\": []}", 0, "missing qv2.scenario.setup.fields.v1 schema", 0},
		{"{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": 3}", 0, "missing setup field rows", 0},
		{text("5"), 0, "invalid setup field row", 0},
		{"{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": [{\"record_id\": \"d_0\"", 0, "unterminated setup field row", 0},
		{text("{\"record_id\": \"d_0\", \"kind\": \"door\", \"type\": \"\"}"), 0, "setup field row missing required keys", 0},
		{text("{\"record_id\": \"d_0\", \"kind\": \"boat\", \"field\": \"\", \"type\": \"\"}"), 0,
			"unknown setup record kind 'boat' for 'd_0'", 0},
		{text("{\"record_id\": \"\", \"kind\": \"door\", \"field\": \"\", \"type\": \"\"}"), 0, "", 0},
		{text("{\"record_id\": \"d_0\", \"kind\": \"door\", \"field\": \"door.nothing\", \"type\": \"\", \"value\": \"1\"}"), 0,
			"unsupported setup source field 'door.nothing' on 'd_0'", 1},
		{text("{\"record_id\": \"abcdefghijklmnopqrstuvwxyz_0123456\", \"kind\": \"door\", \"field\": \"\", \"type\": \"\"}"), 0,
			"setup record id 'abcdefghijklmnopqrstuvwxyz_0123456' is longer than 31 characters", 0},
		// An array left open at the end of the text: the rows before the end are applied.
		{"{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": [" + good, 1, "", 1},
	};
	for (const auto &c : cases) {
		SetupTable t;
		EXPECT_EQ(s_setupParseFieldsJson(c.text.c_str(), &t.t), c.ok) << c.text;
		EXPECT_STREQ(t.t.error, c.error) << c.text;
		EXPECT_EQ(t.t.count, c.records) << c.text;
	}
}

TEST(ScenarioSetupTable, RecordsOrdersAndSort)
{
	SetupTable t;
	// Five rows make three records, because rows with the same id add to one record. The second
	// door_2 row calls itself a prop, but the kind of the first row stays in force and decides
	// where door.frac goes.
	const std::string text = "{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": ["
							 "{\"record_id\": \"x\", \"kind\": \"prop\", \"field\": \"\", \"type\": \"\"},"
							 "{\"record_id\": \"door_2\", \"kind\": \"door\", \"field\": \"\", \"type\": \"\"},"
							 "{\"record_id\": \"door_2\", \"kind\": \"prop\", \"field\": \"door.frac\", \"type\": \"\", \"value\": \"1\"},"
							 "{\"record_id\": \"x\", \"kind\": \"prop\", \"field\": \"command.order\", \"type\": \"\", \"value\": \"1\"},"
							 "{\"record_id\": \"b\", \"kind\": \"prop\", \"field\": \"command.order\", \"type\": \"\", \"value\": \"0\"}"
							 "]}";
	ASSERT_EQ(s_setupParseFieldsJson(text.c_str(), &t.t), 1) << t.t.error;
	ASSERT_EQ(t.t.count, 3);
	// The second row of door_2 wrote into the door made by the first, with the door's layout.
	EXPECT_EQ(t.t.records[1].type, 1);
	f32 frac;
	// The float is copied out of the byte array, since reading it through a cast pointer would
	// break the rules on aliasing and alignment. Offset 144 is the place of door.frac in a door
	// record.
	memcpy(&frac, t.t.records[1].bytes + 144, 4);
	EXPECT_EQ(frac, 1.0f);
	// x (no digits: row index 0, then command.order 1), door_2 (2), b (order 0).
	ASSERT_EQ(s_setupSortTable(&t.t), 1) << t.t.error;
	EXPECT_STREQ(t.t.records[0].id, "b");
	EXPECT_STREQ(t.t.records[1].id, "x");
	EXPECT_STREQ(t.t.records[2].id, "door_2");

	// Equal orders sort by id, then fail the gap check.
	SetupTable u;
	// Both records are given order 0, and b goes in first. The sort puts a before b and then finds
	// b at position 1 with order 0. The table stays sorted even though the call returns 0, as the
	// check on the first id shows.
	s_setupFindOrAddRecord(&u.t, "b", "prop", 0);
	s_setupFindOrAddRecord(&u.t, "a", "prop", 0);
	EXPECT_EQ(s_setupSortTable(&u.t), 0);
	EXPECT_STREQ(u.t.records[0].id, "a");
	EXPECT_STREQ(u.t.error, "setup record 'b' does not hold command order 1 (orders must be 0 to n-1, each once)");

	// A record numbered 12 refers to one numbered 10 with -2; a reference without digits fails.
	SetupTable v;
	scenario_source_setup_record *r = s_setupFindOrAddRecord(&v.t, "tag_12", "tag", 0);
	// The order is taken from the id by hand because a record added directly gets whatever order
	// the caller passes. With 12 in place, the reference to prop_10 becomes 10 - 12 = -2, stored
	// as "feff".
	r->order = s_setupRecordOrderFromId(r->id, 0);
	EXPECT_EQ(s_setupWriteRecordRefS16(r, 6, "prop_10"), 1);
	EXPECT_EQ(hex(r->bytes + 6, 2), "feff");
	EXPECT_EQ(s_setupWriteRecordRefS16(r, 6, "prop"), 0);
	EXPECT_EQ(s_setupWriteRecordRefS32(r, 22, "prop_10"), 0); // past the record
	// The record is a tag and not a vehicle, so it has no place for a vehicle's AI list and the
	// writer refuses it.
	EXPECT_EQ(s_setupWriteVehicleAilistRef(r, 5), 0);
}

TEST(ScenarioSetupTable, KindsAndLengths)
{
	s32 kinds = 0;
	// Every value a type byte can hold is tried, so a kind added or lost changes the total of 56
	// even when it is not named in the table below.
	for (s32 type = 0; type < 256; type++) {
		kinds += s_setupCommandLengthBytesForType((u8)type) != 0;
	}
	EXPECT_EQ(kinds, 56);
	// The last column tells whether the record begins with the object header. The tank is 128
	// bytes long, as long as the escalator step, but has no header, so length alone cannot decide
	// which fields a kind takes.
	const struct {
		const char *kind;
		u8 type;
		u32 len;
		s32 base;
	} cases[] = {{"door", 1, 256, 1}, {"character_spawn", 9, 44, 0}, {"multi_monitor", 11, 632, 1}, {"tank", 45, 128, 0},
		{"camera_position", 46, 28, 0}, {"glass", 42, 120, 1}, {"chopper", 57, 272, 1}, {"escalator_step", 59, 128, 1}};
	for (const auto &c : cases) {
		u8 type = 0;
		EXPECT_TRUE(s_setupKindToObjType(c.kind, &type));
		EXPECT_EQ(type, c.type);
		EXPECT_EQ(s_setupCommandLengthBytesForType(type), c.len);
		EXPECT_EQ(s_setupObjTypeHasDefaultBase(type), c.base);
	}
	// These types have no record. Their length of 0 is how other code tells them from a real kind,
	// so a record must not be given one of them without a length being added.
	for (u8 none : {0, 16, 41, 52, 60, 255}) {
		EXPECT_EQ(s_setupCommandLengthBytesForType(none), 0u);
	}
	// Names are matched with their exact case. The null output shows that a caller may ask whether
	// a kind is known without wanting its number.
	EXPECT_FALSE(s_setupKindToObjType("Door", nullptr));
}

/* An AI row; operands as given (numbers or strings). */
json aiRow(const std::string &ref, int id, int index, int opcode, json operands, json extra = json::object())
{
	json row = {{"ailist_ref", ref}, {"list_id", id}, {"graph_node", "node"}, {"command_index", index},
		{"offset", 0}, {"opcode", opcode}, {"opcode_name", "op"}, {"operands", operands}};
	// The extra keys are merged last, so a test can add catalog ids and could also replace one of
	// the default keys.
	row.update(extra);
	return row;
}

std::string aiText(const std::vector<json> &rows)
{
	return scnstage::table("qv2.scenario.ai.lists.v1", rows);
}

TEST(ScenarioSetupAiLists, ListsMatchTheAssembler)
{
	registerCatalog();
	// Two lists interleaved, a print, catalog operands and operands as strings and hexadecimal.
	const std::vector<json> rows = {
		aiRow("guard", 1025, 0, 2, {7}), aiRow("heli", 1026, 0, 0xc8, {0, 0, 0, 0, 0, 0, 0, 0},
											  {{"model_catalog_id", "mod:crate"}, {"weapon_catalog_id", "mod:pistol"}}),
		aiRow("guard", 1025, 1, 0xb5, {97, 98, 99, 0}), aiRow("guard", 1025, 2, 3, json::array()),
		aiRow("heli", 1026, 1, 0xc6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
			{{"body_catalog_id", "mod:guard"}, {"head_catalog_id", "mod:face"}}),
		aiRow("guard", 1025, 3, 1, {"0x07"}), aiRow("guard", 1025, 4, 0x104, json::array()),
		aiRow("guard", 1025, 5, 4, json::array()), aiRow("heli", 1026, 2, 4, json::array()),
	};
	// The rows of the two lists are mixed, and each list counts its command index from 0 by
	// itself. The table keeps them apart by reference, in the order in which each was first seen.
	AiTable t;
	ASSERT_EQ(s_loadAiListSourceJson(aiText(rows).c_str(), &t.t), 1) << t.t.error;
	ASSERT_EQ(t.t.count, 2);
	// This is what the rows should mean once the catalog ids are filled in. The model's 0x121 goes
	// into opcode 0xc8 as 1 and 0x21, high byte first, followed by weapon 2. Opcode 0xc6 gets body
	// 5 and head 7. The zeros in those places of the rows are overwritten. The print is given as
	// text here and as letter codes with a closing 0 in the rows.
	const json desc = {{"guard", {{2, {7}}, {0xb5, {"abc"}}, {3, json::array()}, {1, {7}}, {0x104, json::array()}, {4, json::array()}}},
		{"heli", {{0xc8, {1, 0x21, 2, 0, 0, 0, 0, 0}}, {0xc6, {5, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {4, json::array()}}}};
	const std::string file = romtest::cwd() + "/ailist_" + std::to_string(getpid()) + ".json";
	{
		std::ofstream f(file);
		f << desc.dump();
	}
	std::string out;
	ASSERT_EQ(romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/ailist_asm.py' asm '" + file + "'", &out), 0)
			<< out;
	remove(file.c_str());
	const json expected = json::parse(out);
	u32 total = 0;
	for (s32 i = 0; i < t.t.count; i++) {
		// The buffer is exactly as long as the list says it is. The length walk below reads the
		// written bytes and must arrive at the same figure, so a wrong byte_count shows up there.
		std::vector<u8> bytes(t.t.lists[i].byte_count);
		s_aiWriteListBytes(&t.t.lists[i], bytes.data());
		EXPECT_EQ(hex(bytes.data(), bytes.size()), expected[t.t.lists[i].ref]) << t.t.lists[i].ref;
		EXPECT_EQ(chraiGetAilistLength(bytes.data()), bytes.size());
		total += t.t.lists[i].byte_count;
	}
	EXPECT_STREQ(t.t.lists[0].ref, "guard");
	EXPECT_EQ(t.t.byte_count, total);
}

TEST(ScenarioSetupAiLists, RefusedRows)
{
	registerCatalog();
	// This end command has index 1, so any row with index 0 placed before it makes a complete
	// list. The refusals that use it are then due to that first row alone.
	const json end = aiRow("a", 1025, 1, 4, json::array());
	// An operand must fit in one byte, so 256, -1 and "0x100" are refused, here without a message.
	// The print without its closing 0 fails at the end check. It takes the first byte of the end
	// command, 00, as its terminator, which leaves a lone 04 that cannot be a command. An index
	// that does not start at 0 and an id that changes within one list are refused as well.
	const struct {
		std::vector<json> rows;
		const char *error;
	} cases[] = {
		{{aiRow("a", 1025, 0, 3, json::array()), aiRow("a", 1026, 1, 4, json::array())}, "AI list ref 'a' changed id"},
		{{aiRow("a", 1025, 1, 4, json::array())}, "AI row 'a' has out-of-order command index"},
		{{aiRow("a", 1025, 0, 65536, json::array())}, "bad AI row 'a'"},
		{{aiRow("a", 1025, 0, 2, {256}), end}, ""},
		{{aiRow("a", 1025, 0, 2, {-1}), end}, ""},
		{{aiRow("a", 1025, 0, 2, {"0x100"}), end}, ""},
		{{aiRow("a", 1025, 0, 2, {1, 2}), end}, "AI row 'a' opcode 2 has the wrong operand count"},
		{{aiRow("a", 1025, 0, 0x64, json::array()), end}, "AI row 'a' opcode 100 names no command"},
		{{aiRow("a", 1025, 0, 481, json::array()), end}, "AI row 'a' opcode 481 names no command"},
		{{aiRow("a", 1025, 0, 3, json::array())}, "AI list 'a' does not reach its end command inside its bytes"},
		{{aiRow("a", 1025, 0, 0xb5, {97, 98}), end}, "AI list 'a' does not reach its end command inside its bytes"},
		{{aiRow("a", 1025, 0, 0xc8, {0, 0, 0, 0, 0, 0, 0, 0}, {{"model_catalog_id", "mod:crate"}, {"weapon_catalog_id", "mod:nope"}}), end},
			"bad AI weapon catalog id 'mod:nope'"},
		{{aiRow("a", 1025, 0, 0x1c, {0, 0, 0, 0}, {{"model_catalog_id", "mod:nope"}}), end}, "bad AI model catalog id 'mod:nope'"},
		{{aiRow("", 1025, 0, 4, json::array())}, "missing AI list ref ''"},
	};
	for (const auto &c : cases) {
		AiTable t;
		EXPECT_EQ(s_loadAiListSourceJson(aiText(c.rows).c_str(), &t.t), 0) << json(c.rows).dump();
		EXPECT_STREQ(t.t.error, c.error) << json(c.rows).dump();
	}
	// Accepted forms: hexadecimal ff, decimal 255 and a string holding 12; a body id on another opcode is ignored.
	AiTable t;
	// The three spellings must give the bytes ff, ff and 0c. Opcode 5 takes no body, so the
	// unknown body id on this row is not looked up and cannot make it fail.
	const std::vector<json> ok = {aiRow("a", 1025, 0, 5, {"0xff", 255, "12"}, {{"body_catalog_id", "mod:nope"}}), end};
	ASSERT_EQ(s_loadAiListSourceJson(aiText(ok).c_str(), &t.t), 1) << t.t.error;
	ASSERT_EQ(t.t.lists[0].commands[0].operand_count, 3u);
	EXPECT_EQ(hex(t.t.lists[0].commands[0].operands, 3), "ffff0c");
	// The schema and rows errors print an empty placeholder.
	AiTable s;
	EXPECT_EQ(s_loadAiListSourceJson("{\"schema\": \"x\"}", &s.t), 0);
	EXPECT_STREQ(s.t.error, "bad AI list schema ''");
}

TEST(AiListBytecode, LengthsLabelsAndValidation)
{
	std::string out;
	ASSERT_EQ(romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/ailist_asm.py' lengths", &out), 0);
	const json lengths = json::parse(out);
	ASSERT_EQ(lengths.size(), (size_t)AI_OPCODE_COUNT);
	s32 empty = 0;
	// Each opcode is compared with the length the python assembler has for it, so the two tables
	// cannot drift apart without a failure here.
	for (u16 op = 0; op < AI_OPCODE_COUNT; op++) {
		EXPECT_EQ(chraiCommandLengthForOpcode(op), lengths[op].get<u32>()) << op;
		empty += !chraiOpcodeIsCommand(op);
	}
	// Forty numbers inside the table name no command. A list that uses one is refused by the
	// loader, as opcode 100 is in the refusals above.
	EXPECT_EQ(empty, 40);
	// An opcode beyond the table has length 1, so a walk over broken bytes still moves forward and
	// comes to an end.
	EXPECT_EQ(chraiCommandLengthForOpcode(512), 1u);

	// The first print is two opcode bytes, three letters and a 0, which makes 6, and the empty one
	// is 3. At offset 9 comes opcode 0x104. Its low byte is 04 like that of the end command, so a
	// walk that looked at the low byte alone would stop too early. The real end brings the total
	// to 13.
	const u8 print[] = {0x00, 0xb5, 'a', 'b', 'c', 0, 0x00, 0xb5, 0, 0x01, 0x04, 0x00, 0x04};
	EXPECT_EQ(chraiGetCommandLength(print, 0), 6u);
	EXPECT_EQ(chraiGetCommandLength(print, 6), 3u);
	EXPECT_EQ(chraiGetAilistLength(print), sizeof(print));
	EXPECT_EQ(chraiGetAilistLength(nullptr), 0u);
	// The commands start at 0, 3, 5, 8 and 11. Label 7 stands at 0 and again at 8, and opcode 1 at
	// 5 carries the same 7 without being a label. A search from 0 finds the first label, and one
	// from 3 passes over opcode 1 and returns 8. A label that does not exist returns 0, which a
	// caller cannot tell from a label at the start.
	const u8 loop[] = {0x00, 0x02, 7, 0x00, 0x03, 0x00, 0x01, 7, 0x00, 0x02, 7, 0x00, 0x04};
	EXPECT_EQ(chraiGoToLabel(loop, 0, 7), 0u);
	EXPECT_EQ(chraiGoToLabel(loop, 3, 7), 8u);
	EXPECT_EQ(chraiGoToLabel(loop, 3, 9), 0u);

	// A good list returns its length up to and including its end command, so the stray 0xee in the
	// second case is not counted. The others return 0. Opcode 5 with its three operands needs five
	// bytes, more than the four that are there.
	const struct {
		std::vector<u8> bytes;
		u32 available, length;
	} cases[] = {
		{{print, print + sizeof(print)}, sizeof(print), sizeof(print)},
		{{0x00, 0x03, 0x00, 0x04, 0xee}, 5, 4},
		{{0x00, 0x03}, 2, 0},                   // no end
		{{0x00, 0xb5, 'a', 'b'}, 4, 0},         // print without its NUL
		{{0x00, 0x05, 0x00, 0x04}, 4, 0},       // set-list leaves the bytes
		{{0x00, 0x03, 0x00, 0x04}, 3, 0},       // the end lies past the bytes given
		{{0x02, 0x00, 0x00, 0x04}, 4, 0},       // opcode 512 steps one byte: 00 00 then 04 alone
	};
	for (const auto &c : cases) {
		EXPECT_EQ(chraiValidateList(c.bytes.data(), c.available), c.length);
	}
	// 65,536 bytes of yields never reach an end.
	std::vector<u8> yields(70000);
	for (size_t i = 0; i + 1 < yields.size(); i += 2) {
		// Writing 3 into every second byte gives pairs of 00 03, the two-byte yield, one after
		// another.
		yields[i + 1] = 3;
	}
	EXPECT_EQ(chraiValidateList(yields.data(), (u32)yields.size()), 0u);
}

} // namespace

namespace {

/* The graph state of an active level graph of the test scenario, with its setup fields member and waypoints. */
void activateGraph(const char *scenarioId)
{
	s_resetActiveScenarioGraphs();
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	s->level_graph_active = 1;
	snprintf(s->scenario_id, sizeof(s->scenario_id), "%s", scenarioId);
	snprintf(s->setup_fields_path, sizeof(s->setup_fields_path), "pkg::setup.fields.json");
	snprintf(s->waypoints_path, sizeof(s->waypoints_path), "pkg::navigation/waypoints.json");
}

/* A sorted table of records made by rows (id, kind, field, ref): each link names earlier or later records. */
struct LinkTable {
	SetupTable t;
	// The columns are id, kind, field, reference and value. Rows that repeat an id, such as g_2
	// with its two weapons, find the same record again and add a field to it. A fourth column,
	// even an empty one, makes the type "record_ref", and the waypoint rows use this to give a
	// plain value in the fifth.
	explicit LinkTable(const std::vector<std::vector<std::string>> &rows)
	{
		s32 i = 0;
		for (const auto &r : rows) {
			// The order comes from the digits of the id, with the row's index as the fallback. A
			// reference to "w_0" then means the record with order 0, whatever its position in the
			// list.
			scenario_source_setup_record *rec = s_setupFindOrAddRecord(&t.t, r[0].c_str(), r[1].c_str(),
					s_setupRecordOrderFromId(r[0].c_str(), i++));
			EXPECT_NE(rec, nullptr);
			if (r.size() > 2 && rec) {
				EXPECT_EQ(1, s_setupApplyKnownField(&t.t, rec, r[2].c_str(), r.size() > 3 ? "record_ref" : "",
									 r.size() > 4 ? r[4].c_str() : "", "", r.size() > 3 ? r[3].c_str() : ""))
						<< r[2] << " " << t.t.error;
			}
		}
		// Sorting also checks that the orders run from 0 without gaps. After it, a record's
		// position equals its order, and the link checks name their records by that number.
		EXPECT_EQ(s_setupSortTable(&t.t), 1) << t.t.error;
	}
};

// The entry belongs to the catalog and is registered again by each SetUp after the catalog has
// been cleared, so the pointer is good for the running test.
asset_entry *s_Scenario;

class ScenarioSetupLinks : public ::testing::Test {
protected:
	// Three waypoints and an end row with -1. The waypoint numbers 0 to 2 are valid, and 3 names
	// the end row, which the check below refuses.
	waypoint rows[4] = {{0, nullptr, 0, 0}, {1, nullptr, 0, 0}, {2, nullptr, 0, 0}, {-1, nullptr, 0, 0}};

	void SetUp() override
	{
		assetCatalogInit();
		s_Scenario = assetCatalogRegister("mod:links", ASSET_SCENARIO);
		activateGraph("mod:links");
		// The global points into this fixture object. TearDown must set it back to null, or it
		// would point at freed memory once the test object is gone.
		g_StageSetup.waypoints = rows;
	}
	void TearDown() override
	{
		g_StageSetup.waypoints = nullptr;
		s_resetActiveScenarioGraphs();
	}
};

TEST_F(ScenarioSetupLinks, CollectedLinksAndTheRuntimeCheck)
{
	LinkTable lt({{"w_0", "weapon_pickup"}, {"w_1", "weapon_pickup"}, {"g_2", "linked_guns", "linked_guns.weapon_1", "w_0"},
		{"g_2", "linked_guns", "linked_guns.weapon_2", "w_1"}, {"t_3", "prop"},
		{"c_4", "conditional_scenery", "conditional_scenery.trigger", "t_3"}, {"g_5", "linked_guns", "linked_guns.weapon_1", "w_0"},
		{"g_5", "linked_guns", "linked_guns.weapon_2", "w_1"}, {"b_6", "blocked_path", "blocked_path.blocker", "t_3"},
		{"b_6", "blocked_path", "blocked_path.waypoint_1", "", "1"}, {"b_6", "blocked_path", "blocked_path.waypoint_2", "", "2"}});
	LogMark mark;
	ASSERT_EQ(s_setupCollectBehaviorLinkSource(s_Scenario, "pkg::setup.fields.json", &lt.t.t), 1);
	// Seven records hold four links: two linked guns, one conditional scenery and one blocked
	// path. The weapons and the prop are targets and are not counted.
	EXPECT_EQ(s_ActiveScenarioGraphs.setup_link_count, 4);
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: setup behavior link source 'pkg::setup.fields.json' links=4 "
						 "backend=graph.setup.links+setup.fields.json"),
			1u);
	// The targets are given as orders, and -1 stands for no target. Record 5 with targets 0 and 1
	// agrees with the package, while 0 and 3 do not. A blocked path also gives its two waypoints:
	// 3 is refused and 2 is accepted. The last case is a type that is no link at all, which is
	// allowed without a line.
	const struct {
		s32 type, index, t0, t1, t2, aux0, aux1, result;
		const char *line;
	} cases[] = {
		{14, 2, 0, 1, -1, -1, -1, 1, "SCENARIO.GRAPH: setup behavior link registered from graph source 'pkg::setup.fields.json' record=2 kind=linked_guns"},
		{14, 5, 0, 1, -1, -1, -1, 1, nullptr}, // the second of a type is not logged again
		{49, 4, 3, -1, -1, -1, -1, 1, "record=4 kind=conditional_scenery"},
		{14, 5, 0, 3, -1, -1, -1, 0,
			"SCENARIO.GRAPH: cannot bind setup behavior link kind=linked_guns record=5 for 'mod:links' (runtime targets differ from setup.fields.json)"},
		{38, 7, 0, 1, -1, -1, -1, 0, "kind=padlocked_door record=7 for 'mod:links' (runtime link record was not present in setup.fields.json)"},
		{50, 6, 3, -1, -1, 1, 3, 0, "(blocked_path waypoint_2 3 does not point at a source row (waypoint rows=3))"},
		{50, 6, 3, -1, -1, 1, 2, 1, "record=6 kind=blocked_path"},
		{3, 1, 0, 0, 0, 0, 0, 1, nullptr}, // not a link type
	};
	for (const auto &c : cases) {
		LogMark m;
		EXPECT_EQ(scenarioSourceSetupGraphRecordBehaviorLink(c.type, c.index, c.t0, c.t1, c.t2, c.aux0, c.aux1), c.result)
				<< c.type << " " << c.index;
		if (c.line) {
			EXPECT_EQ(m.count(c.line), 1u) << c.line;
		} else {
			// No line at all may be written here, which is stricter than looking for one text. It
			// covers the second linked_guns record, which is confirmed but not logged again.
			EXPECT_EQ(m.lines().size(), 0u) << c.type;
		}
	}
	// Each link had one call with the right targets, and that is enough to mark it. The refused
	// calls for records 5 and 6 do not stand in the way of the mark.
	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(s_ActiveScenarioGraphs.setup_links[i].matched, 1) << i;
	}

	// Without an active graph every link is allowed, silently.
	s_ActiveScenarioGraphs.level_graph_active = 0;
	LogMark quiet;
	EXPECT_EQ(scenarioSourceSetupGraphRecordBehaviorLink(38, 99, 1, 2, -1, -1, -1), 1);
	EXPECT_EQ(quiet.lines().size(), 0u);
}

TEST_F(ScenarioSetupLinks, CompileTimeRefusals)
{
	// In the second case the lift is not given. The stored distance is 0, which points the record
	// at itself, so the message names order 1 and type 19, the link's own. In the third case the
	// id "x_5" gives order 5 without any such record, which is noticed here and not when the row
	// is applied.
	const struct {
		std::vector<std::vector<std::string>> rows;
		const char *line;
	} cases[] = {
		{{{"w_0", "weapon_pickup"}, {"d_1", "door"}, {"g_2", "linked_guns", "linked_guns.weapon_1", "w_0"},
			 {"g_2", "linked_guns", "linked_guns.weapon_2", "d_1"}},
			"SCENARIO.GRAPH: invalid setup behavior link source 'pkg::setup.fields.json' record=g_2 kind=linked_guns "
			"target=linked_guns.weapon_2 order=1 is source type 1, expected source type 8"},
		{{{"d_0", "door"}, {"l_1", "lift_door_link", "lift_door_link.door", "d_0"}},
			"record=l_1 kind=lift_door_link target=lift_door_link.lift order=1 is source type 19, expected source type 48"},
		{{{"s_0", "safe_item", "safe_item.item", "x_5"}},
			"record=s_0 kind=safe_item target=safe_item.item order=5 is not a public setup.fields.json row"},
	};
	for (const auto &c : cases) {
		LinkTable lt(c.rows);
		LogMark mark;
		EXPECT_EQ(s_setupCollectBehaviorLinkSource(s_Scenario, "pkg::setup.fields.json", &lt.t.t), 0);
		EXPECT_EQ(mark.count(c.line), 1u) << c.line;
		// A refused table leaves neither rows nor a count behind, so no link read before the bad
		// one can be used at run time.
		EXPECT_EQ(s_ActiveScenarioGraphs.setup_links, nullptr);
		EXPECT_EQ(s_ActiveScenarioGraphs.setup_link_count, 0);
	}
	// A required target of -1 is missing; an optional one passes.
	{
		LinkTable one({{"b_0", "blocked_path"}, {"p_1", "prop"}});
		scenario_source_setup_link link = {};
		ASSERT_EQ(s_setupFillBehaviorLink(&one.t.t.records[0], &link), 1);
		LogMark mark;
		// The argument after the order of -1 tells whether the target is optional. With 0 the
		// missing target is refused and logged, and with 1 further down the same target passes.
		// The null path is printed as '?'.
		EXPECT_EQ(s_setupValidateBehaviorLinkTarget(&one.t.t, &link, nullptr, "blocked_path.blocker", -1, 0, -1), 0);
		EXPECT_EQ(mark.count("SCENARIO.GRAPH: invalid setup behavior link source '?' record=b_0 kind=blocked_path "
							 "target=blocked_path.blocker order=-1 is missing"),
				1u);
		EXPECT_EQ(s_setupValidateBehaviorLinkTarget(&one.t.t, &link, nullptr, "x", -1, 1, -1), 1);
	}
		// Another scenario's graph: nothing is collected and the links stay as they were.
	activateGraph("mod:other");
	LinkTable lt({{"d_0", "door"}, {"l_1", "lift_door_link"}});
	// The link in this table has no targets and would be refused if it were checked. The result 1
	// shows that a scenario other than the active one is passed over before that.
	EXPECT_EQ(s_setupCollectBehaviorLinkSource(s_Scenario, "", &lt.t.t), 1);
	EXPECT_EQ(s_ActiveScenarioGraphs.setup_link_count, 0);
	// No link records at all: 1 and no table.
	activateGraph("mod:links");
	LinkTable plain({{"d_0", "door"}, {"p_1", "prop"}});
	EXPECT_EQ(s_setupCollectBehaviorLinkSource(s_Scenario, "", &plain.t.t), 1);
	EXPECT_EQ(s_ActiveScenarioGraphs.setup_links, nullptr);
	// A missing table at run time is a warning for a link type.
	LogMark mark;
	// With an active graph and no link table, a link type gets 0 and a warning. The result is 1
	// without an active graph, so the missing table alone is what counts here.
	EXPECT_EQ(scenarioSourceSetupGraphRecordBehaviorLink(44, 3, 0, 1, 2, -1, -1), 0);
	EXPECT_EQ(mark.count("(missing setup behavior link source table)"), 1u);
}

TEST_F(ScenarioSetupLinks, SourceOnlyPolicyEndsTheProgram)
{
	// The threadsafe style starts the test program again for the child and runs this test from its
	// beginning there. The links collected below are therefore built in the child as well.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	LinkTable lt({{"d_0", "door"}, {"k_1", "key"}, {"p_2", "padlocked_door", "padlocked_door.door", "d_0"},
		{"p_2", "padlocked_door", "padlocked_door.lock", "k_1"}});
	ASSERT_EQ(s_setupCollectBehaviorLinkSource(s_Scenario, "", &lt.t.t), 1);
	// Strictness is switched on inside the statement, so it takes effect in the child alone. This
	// fixture's TearDown does not clear the setting, and it does not have to. The lock given here
	// is 5 where the package has 1.
	EXPECT_EXIT(
			{
				assetSourceDebugSetOnlyType(ASSET_SCENARIO);
				scenarioSourceSetupGraphRecordBehaviorLink(38, 2, 0, 5, -1, -1, -1);
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.SOURCE_ONLY: level graph 'mod:links' cannot bind setup behavior link kind=padlocked_door "
							 "record=2 from public source (runtime targets differ from setup.fields.json); refusing "
							 "legacy-only setup behavior."));
}

} // namespace

namespace {

TEST(ScenarioSetupObjects, RowsWriteTheirPlacesByType)
{
	registerCatalog();
	auto text = [](const std::string &row) {
		return "{\"schema\": \"qv2.scenario.objects.v1\", \"rows\": [" + row + "]}";
	};
	// The same key goes to different places by kind: pad_ref lands at 10 in a character and at 6
	// in an object. List 1026 is 0x0402, so it reads "0204" at 112 in the heli. In the next case
	// the flags text "x" is no number; that place stays 0, and flags3 is still written at 16. The
	// tank ignores both model and pad. An unknown catalog id refuses the row and leaves its place
	// at 0.
	const struct {
		std::string row;
		s32 ok;
		const char *error;
		u32 offset;
		const char *bytes;
	} cases[] = {
		{"{\"record_id\": \"c_0\", \"kind\": \"character_spawn\", \"pad_ref\": \"pad_9\"}", 1, "", 10, "0900"},
		{"{\"record_id\": \"d_0\", \"kind\": \"door\", \"pad_ref\": \"pad_9\"}", 1, "", 6, "0900"},
		{"{\"record_id\": \"c_0\", \"kind\": \"character_spawn\", \"body_catalog_id\": \"mod:guard\", \"head_catalog_id\": \"mod:face\"}", 1, "", 12, "0507"},
		{"{\"record_id\": \"c_0\", \"kind\": \"character_spawn\", \"ailist_ref\": \"list_1025\", \"flags\": \"0x10\", \"flags2\": \"7\"}", 1, "", 14, "0104"},
		{"{\"record_id\": \"c_0\", \"kind\": \"character_spawn\", \"flags\": \"0x10\", \"flags2\": \"7\"}", 1, "", 24, "1000000007000000"},
		{"{\"record_id\": \"w_0\", \"kind\": \"mine\", \"weapon_catalog_id\": \"mod:pistol\", \"secondary_weapon_catalog_id\": \"mod:pistol\"}", 1, "", 112, "0200000000020000"},
		{"{\"record_id\": \"h_0\", \"kind\": \"heli\", \"ailist_ref\": \"list_1026\", \"flags3\": \"3\", \"model_catalog_id\": \"mod:crate\"}", 1, "", 112, "0204000000000000"},
		{"{\"record_id\": \"h_0\", \"kind\": \"heli\", \"flags3\": \"3\", \"flags\": \"x\"}", 1, "", 8, "0000000000000000"
																												   "03000000"},
		{"{\"record_id\": \"t_0\", \"kind\": \"tank\", \"model_catalog_id\": \"mod:nothing\", \"pad_ref\": \"pad_3\"}", 1, "", 4, "00000000"},
		{"{\"record_id\": \"d_0\", \"kind\": \"door\", \"model_catalog_id\": \"mod:nothing\"}", 0, "unknown model catalog id 'mod:nothing' on 'd_0'", 4, "0000"},
		{"{\"record_id\": \"w_0\", \"kind\": \"weapon_pickup\", \"secondary_weapon_catalog_id\": \"mod:none\"}", 0,
			"unknown secondary weapon catalog id 'mod:none' on 'w_0'", 117, "00"},
		{"{\"record_id\": \"c_0\", \"kind\": \"character_spawn\", \"head_catalog_id\": \"mod:none\"}", 0, "unknown head catalog id 'mod:none' on 'c_0'", 13, "00"},
		{"{\"record_id\": \"c_0\"}", 0, "object row missing record_id/kind", 0, ""},
		{"{\"record_id\": \"abcdefghijklmnopqrstuvwxyz_012345\", \"kind\": \"door\"}", 0,
			"setup record id 'abcdefghijklmnopqrstuvwxyz_012345' is longer than 31 characters", 0, ""},
	};
	for (const auto &c : cases) {
		SetupTable t;
		EXPECT_EQ(s_setupApplyObjectsJson(text(c.row).c_str(), &t.t), c.ok) << c.row;
		EXPECT_STREQ(t.t.error, c.error) << c.row;
		// Rows refused for their id or kind make no record, so there are no bytes to look at. The
		// cases with an empty byte text are skipped for the same reason.
		if (t.t.count == 1 && c.bytes[0]) {
			EXPECT_EQ(hex(t.t.records[0].bytes + c.offset, strlen(c.bytes) / 2), c.bytes) << c.row;
		}
	}
	// Objects rows replace what setup rows gave the same places; a missing text or table changes nothing.
	SetupTable t;
	ASSERT_EQ(s_setupParseFieldsJson("{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": [{\"record_id\": \"d_0\", "
									 "\"kind\": \"door\", \"field\": \"base.flags\", \"type\": \"\", \"value\": \"1\"}]}",
					  &t.t),
			1);
	// The row calls the door a prop, but the record keeps the kind from its setup row. The flags
	// at offset 8 change from 1 to 2, so whichever table is applied later wins.
	ASSERT_EQ(s_setupApplyObjectsJson(text("{\"record_id\": \"d_0\", \"kind\": \"prop\", \"flags\": \"2\"}").c_str(), &t.t), 1);
	EXPECT_EQ(hex(t.t.records[0].bytes + 8, 4), "02000000");
	// A package without an objects table passes null here, and that counts as success.
	EXPECT_EQ(s_setupApplyObjectsJson(nullptr, &t.t), 1);
}

TEST(ScenarioSetupBlock, APoolTooSmallFailsWithItsLine)
{
	std::vector<u8> small(64);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], small.data(), (u32)small.size());
	// The position is set back to the start of the buffer, so the pool offers 64 bytes. That is
	// enough for the header of the block and for nothing after it.
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = small.data();
	SetupTable t;
	s_setupFindOrAddRecord(&t.t, "d_0", "door", 0);
	LogMark mark;
	u32 size = 5;
	EXPECT_EQ(s_setupBuildStageBlock(&t.t, nullptr, nullptr, nullptr, "mod:tiny", &size), nullptr);
	EXPECT_EQ(size, 0u);
	// The 344 bytes are 64 for the header, 4 for the end of the intro, 256 for the door, 4 for the
	// end of the commands and 16 for the end of the AI table.
	EXPECT_EQ(mark.count("SCENARIO.SOURCE: setup allocation failed for 'mod:tiny' bytes=344"), 1u);
	// The pool must let go of the buffer before the vector is destroyed, or a later allocation
	// would write into freed memory.
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
	SetupTable none;
	// A negative count is refused before anything is built. It is set back to 0 at the end,
	// because the destructor frees the table by the same count.
	none.t.count = -1;
	EXPECT_EQ(s_setupBuildStageBlock(&none.t, nullptr, nullptr, nullptr, "", &size), nullptr);
	none.t.count = 0;
}

} // namespace

namespace {

/* Every row of the field table as a setup row on a record of its kind: the name at its last index or member,
 * a value its reader takes, and the place it must land in. */
struct PlaceRow {
	// The value is a text, as in a package row. For a reference it stays empty and ref holds the
	// id of the other record.
	std::string kind, field, type, value, ref;
	u32 offset, size;
};

std::vector<PlaceRow> allPlaces()
{
	std::vector<PlaceRow> out;
	for (s32 i = 0; i < s_setupFieldPlaceCount(); i++) {
		scenario_source_field_place p;
		EXPECT_TRUE(s_setupFieldPlaceAt(i, &p));
		// The object header's fields on every kind that has the header.
		std::vector<std::string> kinds;
		// A place with type 0 belongs to the object header, so the loop goes through every type
		// and keeps those with a header. Any other place belongs to one kind, and the loop runs
		// exactly once, with that type as both its start and its end.
		for (u32 type = p.type; type <= (p.type ? p.type : 255u); type++) {
			if (p.type || s_setupObjTypeHasDefaultBase((u8)type)) {
				kinds.push_back(s_setupKindForType((u8)type));
			}
		}
		for (const std::string &kind : kinds) {
		PlaceRow r = {kind, p.name, "", "", "", p.offset, p.size};
		// Shape 1 is an array, tried at its last index, so a count that is too large would run
		// into the next field. Shape 2 is a 3 by 3 matrix of floats: [2][1] is element 7, which is
		// 28 bytes in. Shape 3 has members x, y and z, and z is 8 bytes in.
		switch (p.shape) {
		case 1:
			r.field += "[" + std::to_string(p.count - 1) + "]";
			r.offset += p.size * (p.count - 1);
			break;
		case 2:
			r.field += "[2][1]";
			r.offset += 28;
			break;
		case 3:
			r.field += ".z";
			r.offset += 8;
			break;
		}
		// The list is indexed by the number of the place's reader, so a new reader needs a value
		// added here at its position. The values are not zero, because a zero would leave a
		// cleared place unchanged and the test could not tell that it was written.
		static const char *const values[] = {"5", "5", "1.5", "pad_5", "", "tag_5", "obj_5", "0x5"};
		r.value = r.field == "character.kind" ? "9" : values[p.reader];
		if (p.reader == 4) {
			r.type = "record_ref";
			// The size of the output is this row's own index, so the reference names the record
			// after it. The stored distance is 1, again not zero.
			r.ref = "r_" + std::to_string(out.size() + 1);
		}
		out.push_back(r);
		}
	}
	return out;
}

TEST_F(ScenarioSetupCompile, EveryTablePlaceTakesAValueReadBackFromTheBlock)
{
	const std::vector<PlaceRow> places = allPlaces();
	// A lower bound on the number of places keeps the test from passing with little or nothing to
	// check if the table were read as empty.
	ASSERT_GT(places.size(), 650u);
	std::vector<json> rows;
	std::vector<std::string> expected;
	for (size_t i = 0; i < places.size(); i++) {
		const PlaceRow &p = places[i];
		SetupTable t;
		const std::string id = "r_" + std::to_string(i);
		// The order is passed in directly and equals the number in the id, so the references made
		// above come out as a distance of 1.
		scenario_source_setup_record *r = s_setupFindOrAddRecord(&t.t, id.c_str(), p.kind.c_str(), (s32)i);
		ASSERT_NE(r, nullptr) << p.kind;
		ASSERT_LE(p.offset + p.size, r->len) << p.kind << " " << p.field;
		const std::vector<u8> before(r->bytes, r->bytes + r->len);
		ASSERT_EQ(1, s_setupApplyKnownField(&t.t, r, p.field.c_str(), p.type.c_str(), p.value.c_str(), "", p.ref.c_str()))
				<< p.kind << " " << p.field;
		bool changed = false;
		for (u32 b = 0; b < r->len; b++) {
			// The value must change something inside its place and nothing outside it. A field
			// written with the wrong width or at the wrong offset changes a neighbouring byte and
			// is reported with that byte's number.
			const bool inside = b >= p.offset && b < p.offset + p.size;
			EXPECT_TRUE(inside || r->bytes[b] == before[b]) << p.kind << " " << p.field << " byte " << b;
			changed |= inside && r->bytes[b] != before[b];
		}
		// The character's kind is its command's type byte, which takes no other value.
		EXPECT_TRUE(changed || p.field == "character.kind") << p.kind << " " << p.field;
		// The expected bytes are taken from the record that was just checked. The comparison with
		// the block below then asks a different question: whether the compile puts every record in
		// its position with its bytes unchanged.
		expected.push_back(hex(r->bytes + p.offset, p.size));
		rows.push_back(fieldRow(id, p.kind, p.field, p.type, p.value, "", p.ref));
	}
	u32 size = 0;
	u8 *block = compile({{"members", packageMembers(rows)}}, &size);
	ASSERT_NE(block, nullptr);
	const json j = decodeBlock(block, size);
	// Comparing the counts first keeps the loop below from reading a command that is not there,
	// and shows that no two rows were merged into one record.
	ASSERT_EQ(j["commands"].size(), places.size());
	for (size_t i = 0; i < places.size(); i++) {
		const std::string bytes = j["commands"][i]["hex"];
		EXPECT_EQ(bytes.substr(2 * places[i].offset, 2 * places[i].size), expected[i]) << places[i].field;
	}
}

} // namespace
