// The gates of rooms, carried objects, thrown and equipped weapons, unclaimed guns, healthy objects and the alarm
// through the character library's handlers, as a table: per gate the inactive graph (the legacy path), a success with
// its note, the refusals and the differences from the legacy path; then the notes once per activation, the node
// checks and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include "ai_gate_room_fakes.h"
#include "game/eyespy.h"
#include "game/stagetable.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// Its prop serves as the body of the players' drones, which keeps it apart from the running
// character 10 and the referenced character 11.
constexpr s32 C12 = SOURCE_CHR_FIRST + 2;
constexpr s32 UNKNOWN = 77;
constexpr s32 PADS = 12; // the world's pad count
constexpr s32 OBJECT_TAG = 2; // object0
// An index into the stage table, not a stage number. stageAt() turns it into the number that
// g_Vars.stagenum holds.
constexpr s32 DRONE_STAGE_INDEX = 10;

// One static instance registers the lists before the tests start. Names end in the character id or
// weapon number, and "_pads" marks a pad operand of 12, the first number outside the pad table.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// The operands are the character, the room type, the pad in two parts and the label: 0 and
		// 3 appear in the note as pad=3, and 7 as label=7.
		for (int id : { C11, LEGACY_CHR, UNKNOWN }) {
			addList("in_room_0_" + std::to_string(id), { 0x005b, { id, 0, 0, 3, 7 } });
		}
		addList("in_room_0_pads", { 0x005b, { C11, 0, 0, PADS, 7 } });
		addList("in_room_1", { 0x005b, { C11, 1, 0, 3, 7 } });
		addList("in_room_1_pads", { 0x005b, { C11, 1, 0, PADS, 7 } });
		addList("in_room_2", { 0x005b, { C11, 2, 0, 3, 7 } });
		addList("in_room_2_pads", { 0x005b, { C11, 2, 0, PADS, 7 } });
		addList("in_room_3", { 0x005b, { C11, 3, 0, 3, 7 } });
		addList("target_in_room", { 0x005c, { 0, 3, 7 } });
		addList("target_in_room_pads", { 0x005c, { 0, PADS, 7 } });
		// Ids 0 and 1 are the two players' bodies, 11 is a character that is no player and 77 does
		// not exist, so the same four names cover the player lookup for both commands.
		for (int id : { PLAYER_CHR, PLAYER_CHR + 1, C11, UNKNOWN }) {
			addList("has_object_" + std::to_string(id), { 0x005d, { id, OBJECT_TAG, 7 } });
			addList("equipped_" + std::to_string(id), { 0x0060, { id, 5, 7 } });
		}
		addList("equipped_weapon_6", { 0x0060, { PLAYER_CHR, 6, 7 } });
		// Weapon 5 is registered in the catalog and 6 is not, while 0 stands for no weapon and
		// prints as "none".
		for (int w : { 0, 5, 6 }) {
			addList("thrown_" + std::to_string(w), { 0x005e, { w, 7 } });
			addList("thrown_on_object_" + std::to_string(w), { 0x005f, { w, OBJECT_TAG, 7 } });
		}
		// The second operand picks the test: with 1 the running character's dropped gun is
		// claimed, with 0 the first operand is a tag whose object must exist.
		addList("gun_claim", { 0x0061, { 0, 1, 7 } });
		addList("gun_tag", { 0x0061, { OBJECT_TAG, 0, 7 } });
		addList("gun_tag_9", { 0x0061, { 9, 0, 7 } });
		addList("healthy", { 0x0062, { OBJECT_TAG, 7 } });
		addList("try_alarm", { 0x0027, { 0, 3, 7 } });
		addList("try_alarm_pads", { 0x0027, { 0, PADS, 7 } });
		// The empty operand list is asked for by name, because an empty brace list does not
		// produce an empty array in nlohmann json.
		addList("activate_alarm", { 0x0028, json::array() });
		addList("deactivate_alarm", { 0x0029, json::array() });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string PAD_12 = "missing runtime pad id 12 (pad rows=12)";

/* The stage number whose stage-table index is index. */
s32 stageAt(s32 index)
{
	// The table is built on first use, so the rows do not depend on another test having loaded it.
	// The index is not checked, and callers must pass one that lies inside the table.
	if (!g_Stages) {
		stageTableInit();
	}
	return g_Stages[index].id;
}

/* Each player's drone, whose character is chrnum, and the stage: the drone stage or the first of the table. */
eyespy s_Drones[2];

airows::Setup drones(bool drone_stage, std::optional<f32> distance, bool with_drones = true)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		g_Vars.stagenum = stageAt(drone_stage ? DRONE_STAGE_INDEX : 0);
		// This one distance answers for both drones; the rows compare 100 and 150 with the limit
		// of 150.
		aigate::roomFakes().toPad = distance;
		for (s32 i = 0; i < 2; i++) {
			// The drone is reset first, because a row may have cleared its prop.
			s_Drones[i] = eyespy();
			s_Drones[i].prop = w.chr(C12)->prop;
			w.players[i]->eyespy = with_drones ? &s_Drones[i] : nullptr;
		}
	});
}

// Room type 1 looks up no pad, so it prints found=0 and its rows pass room -1. The value walked
// counts the players whose drones were looked at: 2 on the drone stage, 0 on another stage.
std::string roomNote(s32 chr, s32 type, s32 pad, s32 walked, s32 room, s32 result)
{
	return "SCENARIO.GRAPH: AI condition if_chr_in_room chr=" + std::to_string(chr) + " room_type="
			+ std::to_string(type) + " pad=" + std::to_string(pad) + " found=" + std::string(type == 1 ? "0" : "1")
			+ " pad_rows=12 checked_players=" + std::to_string(walked) + " room=" + std::to_string(room)
			+ " label=7 result=" + std::to_string(result)
			+ " source={ai} pads={pads} backend=graph.ai.condition.room_object_weapon+ai/ailists.json+pads.json";
}

/* The pad's room (as chrGetPadRoom answers) and the running character 10's room to search. */
airows::Setup padRoom(s32 room, u16 to_search = 0)
{
	// The pad's room and the room to search are set apart, so a row can make one match and the
	// other not and show which of them the room type reads.
	return runsWith(C10, [=](aigate::World &, chrdata *c) {
		aigate::roomFakes().padRoom = room;
		c->roomtosearch = to_search;
	});
}

/* The running character 10's target is the prop of chrnum (none for -1), the pad in room. */
airows::Setup targetIn(s32 chrnum, s32 room)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		aigate::roomFakes().padRoom = room;
		// A negative number is tested before the lookup and leaves the character without a target.
		aigate::squadFakes().target = chrnum < 0 ? nullptr : w.chr(chrnum)->prop;
	});
}

std::string targetNote(s32 room, s32 result)
{
	return "SCENARIO.GRAPH: AI condition if_target_in_room pad=3 found=1 pad_rows=12 room=" + std::to_string(room)
			+ " label=7 result=" + std::to_string(result)
			+ " source={ai} pads={pads} backend=graph.ai.condition.room_object_weapon+ai/ailists.json+pads.json";
}

airows::Setup carrying(s32 carries)
{
	return runsWith(C10, [carries](aigate::World &, chrdata *) { aigate::roomFakes().carries = carries; });
}

// For a player the row count is 0 and player_checked is 1; character 11 prints 6 and 0, and its
// result is 0 even when the fake says the object is carried.
std::string objectNote(s32 chr, s32 rows, s32 target, s32 checked, s32 result)
{
	return "SCENARIO.GRAPH: AI condition if_chr_has_object chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(target) + " player_checked="
			+ std::to_string(checked) + " tag=2 object_rows=11 label=7 result=" + std::to_string(result)
			+ " source={ai} objects={objects} "
			  "backend=graph.ai.condition.room_object_weapon+ai/ailists.json+objects.json";
}

/* Player playernum holds weapon 5 in hand 0. */
airows::Setup holding(s32 playernum)
{
	return runsWith(C10, [playernum](aigate::World &, chrdata *) { aigate::roomFakes().held[playernum] = 5; });
}

std::string equippedNote(s32 chr, s32 rows, s32 checked, s32 result)
{
	return "SCENARIO.GRAPH: AI condition if_chr_has_weapon_equipped chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(chr) + " player_checked="
			+ std::to_string(checked) + " weapon_id=base:weapon_5 label=7 result=" + std::to_string(result)
			+ " source={ai} backend=graph.ai.condition.room_object_weapon+ai/ailists.json";
}

airows::Setup landed(std::set<s32> weapons)
{
	return runsWith(C10, [weapons](aigate::World &, chrdata *) { aigate::roomFakes().landed = weapons; });
}

// The weapon is passed by catalog name, and a lookup that fails produces a refusal instead of this
// note.
std::string thrownNote(const char *weapon, s32 result)
{
	return std::string("SCENARIO.GRAPH: AI condition if_weapon_thrown weapon_id=") + weapon
			+ " label=7 result=" + std::to_string(result)
			+ " source={ai} backend=graph.ai.condition.room_object_weapon+ai/ailists.json";
}

/* A prop that is no weapon, in front of the world's gun (weapon weaponnum) among object0's children. */
prop s_Plain;

airows::Setup onObject(s32 weaponnum, bool plain_first = false)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		prop *gun = w.gun.base.prop;
		w.gun.gunsettings.weaponnum = (u8)weaponnum;
		// Ends the list at the gun. A link left from elsewhere would let the walk over the
		// children run on into unrelated props.
		gun->next = nullptr;
		s_Plain = prop();
		s_Plain.type = PROPTYPE_OBJ;
		s_Plain.next = gun;
		// With plain_first the list is s_Plain, then the gun. The weapon is found only if the walk
		// passes the first child and skips a prop that is no weapon.
		w.objects[OBJECT_TAG]->prop->child = plain_first ? &s_Plain : gun;
	});
}

// The weapon named is the one the list asks for, so the row with weapon 4 on the object still
// prints base:weapon_5.
std::string onObjectNote(const char *weapon, s32 result)
{
	return std::string("SCENARIO.GRAPH: AI condition if_weapon_thrown_on_object tag=2 object_rows=11 weapon_id=")
			+ weapon + " label=7 result=" + std::to_string(result)
			+ " source={ai} objects={objects} "
			  "backend=graph.ai.condition.room_object_weapon+ai/ailists.json+objects.json";
}

/* The running character 10 dropped the world's gun (on the floor unless parented), of model modelnum. */
prop s_Parent;

airows::Setup dropped(bool parented = false, s32 modelnum = 42, bool objects = true)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *c) {
		w.gun.base.modelnum = (s16)modelnum;
		prop *gun = w.gun.base.prop;
		gun->parent = parented ? &s_Parent : nullptr;
		c->gunprop = gun;
		if (!objects) {
			// Emptying the path is how the setup takes the objects source away.
			s_ActiveScenarioGraphs.objects_path[0] = '\0';
		}
	});
}

/* No gun and, with objects false, no objects source. */
airows::Setup noGun(bool objects, bool running = true)
{
	// The running character is set directly here instead of through runsWith, so that it can be
	// null. The gun is left as the world has it.
	return [=](aigate::World &w, chrdata **chr, chopperobj **) {
		*chr = running ? w.chr(C10) : nullptr;
		if (!objects) {
			s_ActiveScenarioGraphs.objects_path[0] = '\0';
		}
	};
}

// The flag 0x400000 on the gun is the claim. Checking it for false as well proves that a refused
// or failed test leaves the gun free for a later one.
std::function<void(aigate::World &)> claimed(bool yes)
{
	return [yes](aigate::World &w) { EXPECT_EQ((w.gun.base.flags & 0x400000u) != 0, yes); };
}

// The gun and the health condition write the same shape of note. The value is the first operand:
// the tag, or 0 when the gun is being claimed.
std::string valueNote(const char *kind, s32 value, s32 result)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " value=" + std::to_string(value)
			+ " label=7 result=" + std::to_string(result)
			+ " source={ai} backend=graph.ai.condition.room_object_weapon+ai/ailists.json";
}

airows::Setup healthy(s32 yes, bool with_prop = true)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		aigate::fakes().objHealthy = yes;
		if (!with_prop) {
			w.objects[OBJECT_TAG]->prop = nullptr;
		}
	});
}

airows::Setup alarmStarts(s32 yes, s32 chrnum = C10)
{
	return runsWith(chrnum, [yes](aigate::World &, chrdata *) { aigate::roomFakes().alarmStarts = yes; });
}

// The source printed is the pads path, not the AI lists. A character without a prop prints
// chr_rows=0 and source_chr=-1.
std::string alarmNote(s32 source_chr, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI action try_start_alarm chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(source_chr)
			+ " pad=3 found=1 pad_rows=12 label=7 source={pads} backend=graph.ai.action.try_start_alarm+pads.json";
}

/* Takes a source path away after the world is built. */
airows::Setup without(char *(*path)(), airows::Setup then)
{
	return [=](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
		then(w, chr, hovercar);
		path()[0] = '\0';
	};
}

// Returns the graph state's own buffer, so that a write through the pointer takes the source away.
// The three functions after it work the same way.
char *padsPath()
{
	return s_ActiveScenarioGraphs.pads_path;
}

char *objectsPath()
{
	return s_ActiveScenarioGraphs.objects_path;
}

char *aiPath()
{
	return s_ActiveScenarioGraphs.ai_lists_path;
}

char *spawnsPath()
{
	return s_ActiveScenarioGraphs.spawns_path;
}

/* The setup with object0 marked as tagged, as the setup's tag pass leaves a tagged object. */
airows::Setup tagged(airows::Setup setup)
{
	return [setup](aigate::World &w, chrdata **chr, chopperobj **h) {
		w.objects[OBJECT_TAG]->hidden |= OBJHFLAG_TAGGED;
		// The fakes are reset before the setup runs, since a setup sets one or two of their
		// values. Without the reset, a pad room or held weapon from the row before would leak in;
		// after the setup, the reset would wipe its work.
		aigate::roomFakes() = aigate::RoomFakes();
		setup(w, chr, h);
	};
}

// A filled call list names the fake calls a row must make, with the player that was current at the
// time. An empty list beside a refusal thus shows that the game function was not reached.
std::vector<Row> rows()
{
	std::vector<Row> r;
	// if_chr_in_room, room type 0: the character's room against the pad's
	r.push_back({ "in room 0: the pad's room", "in_room_0_11", padRoom(1), {}, End::Taken,
			roomNote(C11, 0, 3, 0, 1, 1) });
	r.push_back({ "in room 0: inactive", "in_room_0_11", padRoom(1), {}, End::Taken, "", {}, true });
	r.push_back({ "in room 0: another room", "in_room_0_11", padRoom(2), {}, End::Consumed,
			roomNote(C11, 0, 3, 0, 2, 0) });
	// A room of -1 means the pad has none, and this must not be taken as a match.
	r.push_back({ "in room 0: a pad of no room never holds", "in_room_0_11", padRoom(-1), {}, End::Consumed,
			roomNote(C11, 0, 3, 0, -1, 0) });
	r.push_back({ "in room 0: a pad operand equal to the pad count is refused", "in_room_0_pads", padRoom(1), {},
			End::Consumed, "", { PAD_12 } });
	r.push_back({ "in room 0: an unknown character is refused", "in_room_0_77", padRoom(1), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "in room 0: a legacy character is refused", "in_room_0_100", padRoom(1), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// The same reason is expected twice, because two checks see the empty path: the first reports
	// and goes on, the second refuses. Stopping at the first would change the count.
	r.push_back({ "in room 0: without pads the report goes on to the pad check, which refuses", "in_room_0_11",
			without(padsPath, padRoom(1)), {}, End::Consumed, "",
			{ "missing pads.json source", "missing pads.json source" } });
	// room type 1: the running character's room to search, no pad
	r.push_back({ "in room 1: the room to search, found=0 room=-1", "in_room_1", padRoom(5, 1), {}, End::Taken,
			roomNote(C11, 1, 3, 0, -1, 1) });
	// The pad's room is 1, the room that holds for type 0, but the room to search is 2. The
	// failure shows that type 1 ignores the pad's room.
	r.push_back({ "in room 1: another room to search", "in_room_1", padRoom(1, 2), {}, End::Consumed,
			roomNote(C11, 1, 3, 0, -1, 0) });
	// The value 12 is refused for room types 0 and 2. Here it passes and is printed, because no
	// pad is looked up.
	r.push_back({ "in room 1: the pad operand is not a pad here", "in_room_1_pads", padRoom(5, 1), {}, End::Taken,
			roomNote(C11, 1, PADS, 0, -1, 1) });
	r.push_back({ "in room 1: no running character", "in_room_1", nobody(), {}, End::Consumed,
			roomNote(C11, 1, 3, 0, -1, 0) });
	// room type 2: a player's drone near the pad, only on the drone stage
	r.push_back({ "in room 2: a drone near the pad on the drone stage", "in_room_2", drones(true, 100.0f), {},
			End::Taken, roomNote(C11, 2, 3, 2, 3, 1) });
	r.push_back({ "in room 2: inactive", "in_room_2", drones(true, 100.0f), {}, End::Taken, "", {}, true });
	r.push_back({ "in room 2: off the drone stage +7", "in_room_2", drones(false, 100.0f), {}, End::Consumed,
			roomNote(C11, 2, 3, 0, 3, 0) });
	// The limit is strict: 100 holds and 150 does not.
	r.push_back({ "in room 2: 150 is not nearer than 150", "in_room_2", drones(true, 150.0f), {}, End::Consumed,
			roomNote(C11, 2, 3, 2, 3, 0) });
	// Both players are walked, so the note says 2, but neither contributes a drone.
	r.push_back({ "in room 2: players without drones do not count", "in_room_2", drones(true, 100.0f, false), {},
			End::Consumed, roomNote(C11, 2, 3, 2, 3, 0) });
	r.push_back({ "in room 2: a drone without a prop does not count", "in_room_2",
			[](aigate::World &w, chrdata **chr, chopperobj **h) {
				// The ready setup runs first, and its result is then changed. In the other order
				// drones() would restore the prop and the second player's drone.
				drones(true, 100.0f)(w, chr, h);
				s_Drones[0].prop = nullptr;
				w.players[1]->eyespy = nullptr;
			},
			{}, End::Consumed, roomNote(C11, 2, 3, 2, 3, 0) });
	r.push_back({ "in room 2: the slots in use are counted from slot 0, an empty one is refused", "in_room_2",
			[](aigate::World &w, chrdata **chr, chopperobj **h) {
				drones(true, 100.0f)(w, chr, h);
				// One slot remains in use, so the walk covers one slot, starting at 0, and meets
				// the empty one. The player in slot 1 does not make up for it.
				g_Vars.players[0] = nullptr;
			},
			{}, End::Consumed, "", { "missing runtime player state" } });
	r.push_back({ "in room 2: the pad operand is checked", "in_room_2_pads", drones(true, 100.0f), {}, End::Consumed,
			"", { PAD_12 } });
	// The pad's room is 1, which would hold for type 0, so the result of 0 comes from the room
	// type alone.
	r.push_back({ "in room 3: other room types never hold", "in_room_3", padRoom(1), {}, End::Consumed,
			roomNote(C11, 3, 3, 0, 1, 0) });
	// if_target_in_room
	r.push_back({ "target in room: the pad's room", "target_in_room", targetIn(C11, 1), {}, End::Taken,
			targetNote(1, 1) });
	r.push_back({ "target in room: inactive", "target_in_room", targetIn(C11, 1), {}, End::Taken, "", {}, true });
	r.push_back({ "target in room: another room", "target_in_room", targetIn(C11, 2), {}, End::Consumed,
			targetNote(2, 0) });
	r.push_back({ "target in room: no target", "target_in_room", targetIn(-1, 1), {}, End::Consumed,
			targetNote(1, 0) });
	// The room is printed as -1, where the row without a target prints 1: a missing character ends
	// the test earlier than a missing target.
	r.push_back({ "target in room: no running character reads no room", "target_in_room", nobody(), {},
			End::Consumed, targetNote(-1, 0) });
	r.push_back({ "target in room: a pad operand equal to the pad count is refused", "target_in_room_pads",
			targetIn(C11, 1), {}, End::Consumed, "", { PAD_12 } });
	// if_chr_has_object, as the player whose body the character is
	r.push_back({ "has object: the main player carries it", "has_object_0", carrying(1),
			{ "invHasProp(object0_prop)@player0" }, End::Taken, objectNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 1) });
	r.push_back({ "has object: inactive", "has_object_0", carrying(1), { "invHasProp(object0_prop)@player0" },
			End::Taken, "", {}, true });
	// The inventory is asked as player 1, so that player is made current for the call. The check
	// proves that player 0 is current again afterwards; otherwise later code would act for the
	// wrong player.
	r.push_back({ "has object: asked as the second player, the first current again after", "has_object_1",
			carrying(1), { "invHasProp(object0_prop)@player1" }, End::Taken,
			objectNote(PLAYER_CHR + 1, 0, PLAYER_CHR + 1, 1, 1), {}, false,
			[](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, 0); } });
	r.push_back({ "has object: not carried", "has_object_0", carrying(0), { "invHasProp(object0_prop)@player0" },
			End::Consumed, objectNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 0) });
	r.push_back({ "has object: a character that is no player carries nothing", "has_object_11", carrying(1), {},
			End::Consumed, objectNote(C11, 6, C11, 0, 0) });
	// No call is expected: a null prop is settled before the inventory is asked, though the player
	// still counts as checked.
	r.push_back({ "has object: an object without a prop is not carried", "has_object_0",
			runsWith(C10, [](aigate::World &w, chrdata *) { w.objects[OBJECT_TAG]->prop = nullptr; }), {},
			End::Consumed, objectNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 0) });
	// With the slot emptied, body 1 belongs to no player and the slot search ends at -1. That is
	// refused, not treated as a character that carries nothing.
	r.push_back({ "has object: a player body in no slot is refused", "has_object_1",
			runsWith(C10, [](aigate::World &, chrdata *) { g_Vars.players[1] = nullptr; }), {}, End::Consumed, "",
			{ "player slot -1 is outside runtime player table" } });
	r.push_back({ "has object: an unknown character is refused", "has_object_77", carrying(1), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "has object: without objects", "has_object_0", without(objectsPath, carrying(1)), {},
			End::Consumed, "", { "missing objects.json source" } });
	// if_weapon_thrown
	r.push_back({ "thrown: landed", "thrown_5", landed({ 5 }), {}, End::Taken, thrownNote("base:weapon_5", 1) });
	r.push_back({ "thrown: inactive", "thrown_5", landed({ 5 }), {}, End::Taken, "", {}, true });
	r.push_back({ "thrown: another weapon landed", "thrown_5", landed({ 4 }), {}, End::Consumed,
			thrownNote("base:weapon_5", 0) });
	// Weapon 0 needs no catalog name, yet the landed test still runs with it and can hold.
	r.push_back({ "thrown: weapon 0 is none and asked", "thrown_0", landed({ 0 }), {}, End::Taken,
			thrownNote("none", 1) });
	// The fake says that weapon 6 landed, so the consumed command comes from the missing catalog
	// name.
	r.push_back({ "thrown: a weapon the catalog does not name is refused", "thrown_6", landed({ 6 }), {},
			End::Consumed, "", { "unresolved thrown weapon catalog id for runtime weapon 6" } });
	// if_weapon_thrown_on_object
	r.push_back({ "on object: the object's child", "thrown_on_object_5", onObject(5), {}, End::Taken,
			onObjectNote("base:weapon_5", 1) });
	r.push_back({ "on object: inactive", "thrown_on_object_5", onObject(5), {}, End::Taken, "", {}, true });
	// The first child is a plain object prop, so the walk has to go on to the gun behind it.
	r.push_back({ "on object: a later child", "thrown_on_object_5", onObject(5, true), {}, End::Taken,
			onObjectNote("base:weapon_5", 1) });
	r.push_back({ "on object: another weapon", "thrown_on_object_5", onObject(4), {}, End::Consumed,
			onObjectNote("base:weapon_5", 0) });
	r.push_back({ "on object: no children", "thrown_on_object_5", runs(C10), {}, End::Consumed,
			onObjectNote("base:weapon_5", 0) });
	r.push_back({ "on object: a weapon the catalog does not name is refused", "thrown_on_object_6", onObject(6), {},
			End::Consumed, "", { "unresolved thrown weapon catalog id for runtime weapon 6" } });
	r.push_back({ "on object: without objects", "thrown_on_object_5", without(objectsPath, onObject(5)), {},
			End::Consumed, "", { "missing objects.json source" } });
	// if_chr_has_weapon_equipped
	r.push_back({ "equipped: the main player's hand", "equipped_0", holding(0), { "bgunGetWeaponNum(0)@player0" },
			End::Taken, equippedNote(PLAYER_CHR, 0, 1, 1) });
	r.push_back({ "equipped: inactive", "equipped_0", holding(0), { "bgunGetWeaponNum(0)@player0" }, End::Taken, "",
			{}, true });
	r.push_back({ "equipped: asked as the second player", "equipped_1", holding(1), { "bgunGetWeaponNum(0)@player1" },
			End::Taken, equippedNote(PLAYER_CHR + 1, 0, 1, 1), {}, false,
			[](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, 0); } });
	// Player 0 holds the weapon while player 1 is asked, so a call made as the wrong player would
	// show up as a taken branch.
	r.push_back({ "equipped: another player's weapon is not this one's", "equipped_1", holding(0),
			{ "bgunGetWeaponNum(0)@player1" }, End::Consumed, equippedNote(PLAYER_CHR + 1, 0, 1, 0) });
	r.push_back({ "equipped: a character that is no player holds nothing", "equipped_11", holding(0), {},
			End::Consumed, equippedNote(C11, 6, 0, 0) });
	// The empty call list shows that the name is resolved before the player's hand is read.
	r.push_back({ "equipped: a weapon the catalog does not name is refused", "equipped_weapon_6", holding(0), {},
			End::Consumed, "", { "unresolved equipped weapon catalog id for runtime weapon 6" } });
	r.push_back({ "equipped: an unknown character is refused", "equipped_77", holding(0), {}, End::Consumed, "",
			{ MISSING_77 } });
	// if_gun_unclaimed
	r.push_back({ "gun: a dropped gun is claimed", "gun_claim", dropped(), {}, End::Taken,
			valueNote("if_gun_unclaimed", 0, 1), {}, false, claimed(true) });
	r.push_back({ "gun: inactive", "gun_claim", dropped(), {}, End::Taken, "", {}, true, claimed(true) });
	r.push_back({ "gun: a held gun is not", "gun_claim", dropped(true), {}, End::Consumed,
			valueNote("if_gun_unclaimed", 0, 0), {}, false, claimed(false) });
	// Claiming works from the running character's gun prop and goes on without the objects source.
	// The tag test in "gun_tag" needs that source and is refused.
	r.push_back({ "gun: without objects the gun is still claimed", "gun_claim", dropped(false, 42, false), {},
			End::Taken, valueNote("if_gun_unclaimed", 0, 1), {}, false, claimed(true) });
	r.push_back({ "gun: no gun prop takes the false branch without the objects source", "gun_claim", noGun(false),
			{}, End::Consumed, valueNote("if_gun_unclaimed", 0, 0) });
	r.push_back({ "gun: no running character takes the false branch without the objects source", "gun_claim",
			noGun(false, false), {}, End::Consumed, valueNote("if_gun_unclaimed", 0, 0) });
	// The refusal comes before the claim. In the other order the gun would be marked as claimed
	// although the branch was not taken.
	r.push_back({ "gun: a gun whose model the catalog does not name is refused and not claimed", "gun_claim",
			dropped(false, 43), {}, End::Consumed, "",
			{ "unresolved current gun model catalog id for runtime model 43" }, false, claimed(false) });
	r.push_back({ "gun: the tagged object exists", "gun_tag", runs(C10), {}, End::Taken,
			valueNote("if_gun_unclaimed", OBJECT_TAG, 1) });
	r.push_back({ "gun: a tag the setup does not have is refused", "gun_tag_9", runs(C10), {}, End::Consumed, "",
			{ "missing runtime setup object tag 9 (object rows=11)" } });
	r.push_back({ "gun: the tag test needs the objects", "gun_tag", noGun(false), {}, End::Consumed, "",
			{ "missing objects.json source" } });
	// if_object_healthy
	r.push_back({ "healthy: healthy", "healthy", healthy(1), {}, End::Taken,
			valueNote("if_object_healthy", OBJECT_TAG, 1) });
	r.push_back({ "healthy: inactive", "healthy", healthy(1), {}, End::Taken, "", {}, true });
	r.push_back({ "healthy: damaged", "healthy", healthy(0), {}, End::Consumed,
			valueNote("if_object_healthy", OBJECT_TAG, 0) });
	// The fake reports healthy, so the result of 0 comes from the missing prop.
	r.push_back({ "healthy: an object without a prop is not", "healthy", healthy(1, false), {}, End::Consumed,
			valueNote("if_object_healthy", OBJECT_TAG, 0) });
	r.push_back({ "healthy: without objects", "healthy", without(objectsPath, healthy(1)), {}, End::Consumed, "",
			{ "missing objects.json source" } });
	// try_start_alarm: the pads path as its source
	r.push_back({ "try alarm: started", "try_alarm", alarmStarts(1), { "chrTryStartAlarm(chr10,3)" }, End::Taken,
			alarmNote(C10) });
	r.push_back({ "try alarm: inactive", "try_alarm", alarmStarts(1), { "chrTryStartAlarm(chr10,3)" }, End::Taken, "",
			{}, true });
	r.push_back({ "try alarm: not started", "try_alarm", alarmStarts(0), { "chrTryStartAlarm(chr10,3)" },
			End::Consumed, alarmNote(C10) });
	// The pad is checked before the alarm is asked for, so no call is expected although the fake
	// would start it.
	r.push_back({ "try alarm: a pad operand equal to the pad count is refused", "try_alarm_pads", alarmStarts(1), {},
			End::Consumed, "", { PAD_12 } });
	r.push_back({ "try alarm: no running character", "try_alarm", nobody(), {}, End::Consumed, "",
			{ "missing chr" } });
	// The graph path reports the character and does not ask, so the branch is not taken although
	// the fake would say yes. The next row shows the legacy path asking for the same character and
	// jumping.
	r.push_back({ "try alarm: a character without a prop is reported and not asked", "try_alarm",
			alarmStarts(1, aigate::PROPLESS_CHR), {}, End::Consumed, alarmNote(-1, 0),
			{ "missing runtime character" } });
	r.push_back({ "try alarm: the legacy path asks a character without a prop", "try_alarm",
			alarmStarts(1, aigate::PROPLESS_CHR), { "chrTryStartAlarm(chr102,3)" }, End::Taken, "", {}, true });
	r.push_back({ "try alarm: without pads", "try_alarm", without(padsPath, alarmStarts(1)), {}, End::Consumed, "",
			{ "missing pads.json source" } });
	// This reason is a report and not a refusal: the alarm is still asked for, the branch is taken
	// and the note is written.
	r.push_back({ "try alarm: a legacy character is reported and goes on", "try_alarm", alarmStarts(1, LEGACY_CHR),
			{ "chrTryStartAlarm(chr100,3)" }, End::Taken, alarmNote(LEGACY_CHR),
			{ "runtime character pointer is not source-derived" } });
	// Unlike a missing pads source, this one hands the command to the legacy path: the call is
	// made and the branch taken, with a reason but no note.
	r.push_back({ "try alarm: without the setup character source the legacy path runs", "try_alarm",
			without(spawnsPath, alarmStarts(1)), { "chrTryStartAlarm(chr10,3)" }, End::Taken, "",
			{ "missing setup.fields.json or spawns.json source" } });
	// activate_alarm, deactivate_alarm
	r.push_back({ "activate", "activate_alarm", runs(C10), { "alarmActivate()" }, End::Consumed,
			"SCENARIO.GRAPH: AI action activate_alarm source={ai} "
			"backend=graph.ai.action.activate_alarm+ai/ailists.json" });
	// Both alarm switches work without a running character, which is why nobody() serves as a
	// setup here.
	r.push_back({ "activate: inactive", "activate_alarm", nobody(), { "alarmActivate()" }, End::Consumed, "", {},
			true });
	r.push_back({ "activate: without AI lists", "activate_alarm", without(aiPath, runs(C10)), {},
			End::Consumed, "", { "missing ai/ailists.json source" } });
	r.push_back({ "deactivate", "deactivate_alarm", nobody(), { "alarmDeactivate()" }, End::Consumed,
			"SCENARIO.GRAPH: AI action deactivate_alarm source={ai} "
			"backend=graph.ai.action.deactivate_alarm+ai/ailists.json" });
	r.push_back({ "deactivate: inactive", "deactivate_alarm", nobody(), { "alarmDeactivate()" }, End::Consumed, "",
			{}, true });
	return r;
}

class ScenarioAiRoomGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		// A test that does not go through tagged() still starts with fresh fakes.
		aigate::roomFakes() = aigate::RoomFakes();
		asset_entry *model = assetCatalogRegister("base:model_42", ASSET_MODEL);
		asset_entry *weapon = assetCatalogRegister("base:weapon_5", ASSET_WEAPON);
		ASSERT_TRUE(model && weapon);
		// Model 42 and weapon 5 are the numbers the notes expect by name. Model 43 and weapon 6
		// are left out on purpose of the refusal rows.
		model->runtime_index = 42;
		weapon->runtime_index = 5;
		// drones() overwrites the stage number, which is global, so it is kept here and put back
		// in TearDown before the base class cleans up.
		stagenum = g_Vars.stagenum;
	}

	void TearDown() override
	{
		g_Vars.stagenum = stagenum;
		RowTest::TearDown();
	}

	s32 stagenum = 0;
};

TEST_F(ScenarioAiRoomGates, Rows)
{
	// Rows are copied, not referenced, because each setup is replaced by its wrapped form before
	// the row runs.
	for (Row row : rows()) {
		row.setup = tagged(row.setup);
		runRow(row);
	}
}

TEST_F(ScenarioAiRoomGates, TheNoteIsWrittenOncePerActivation)
{
	// This test does not wrap its setups with tagged(), so the pad's room and the tag bit are set
	// by hand.
	aigate::roomFakes().padRoom = 1;
	world.objects[OBJECT_TAG]->hidden |= OBJHFLAG_TAGGED;
	// The prefixes end in a space, so "if_weapon_thrown " does not also match the notes of
	// if_weapon_thrown_on_object.
	expectNoteOncePerActivation({ { "in_room_0_11", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_in_room " },
			{ "has_object_0", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_has_object " },
			{ "thrown_5", C10, C11, "SCENARIO.GRAPH: AI condition if_weapon_thrown " },
			{ "healthy", C10, C11, "SCENARIO.GRAPH: AI condition if_object_healthy " },
			{ "try_alarm", C10, C11, "SCENARIO.GRAPH: AI action try_start_alarm " },
			{ "activate_alarm", C10, C11, "SCENARIO.GRAPH: AI action activate_alarm " },
			{ "deactivate_alarm", C10, C11, "SCENARIO.GRAPH: AI action deactivate_alarm " } });
}

TEST_F(ScenarioAiRoomGates, ANodeCountOtherThanOneIsReportedAndTheConditionStillTested)
{
	// The conditions' node check reports and goes on: each still takes its branch.
	expectNodeCountReported({
		{ "in_room_0_11", &scenario_source_graph_state::level_ai_if_chr_in_room_node_count,
				"missing scenario.ai.condition.if_chr_in_room node" },
		{ "target_in_room", &scenario_source_graph_state::level_ai_if_target_in_room_node_count,
				"missing scenario.ai.condition.if_target_in_room node" },
		{ "healthy", &scenario_source_graph_state::level_ai_if_object_healthy_node_count,
				"missing scenario.ai.condition.if_object_healthy node" },
		{ "gun_tag", &scenario_source_graph_state::level_ai_if_gun_unclaimed_node_count,
				"missing scenario.ai.condition.if_gun_unclaimed node" },
	},
			0, tagged(targetIn(C11, 1)), [] { return [] {}; }, 2);
	// The alarm gates report and consume without acting.
	expectNodeCountReported({
		{ "try_alarm", &scenario_source_graph_state::level_ai_try_start_alarm_node_count,
				"missing scenario.ai.action.try_start_alarm node" },
		{ "activate_alarm", &scenario_source_graph_state::level_ai_activate_alarm_node_count,
				"missing scenario.ai.action.activate_alarm node" },
		{ "deactivate_alarm", &scenario_source_graph_state::level_ai_deactivate_alarm_node_count,
				"missing scenario.ai.action.deactivate_alarm node" },
	},
			2, runs(C10), [] { return [] { EXPECT_TRUE(aigate::fakes().calls.empty()) << "nothing done"; }; });
}

TEST_F(ScenarioAiRoomGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// The setups are crossed with the lists: 25 by 19 make 475 comparisons. Lists that expect a
	// refusal are left out, and so is a running character without a prop, for which "try_alarm"
	// differs from the legacy path by design of its rows.
	const airows::Setup setups[] = { padRoom(1), padRoom(2, 1), padRoom(-1), drones(true, 100.0f),
		drones(false, 100.0f), drones(true, 150.0f), targetIn(C11, 1), targetIn(-1, 1), carrying(1), carrying(0),
		holding(0), holding(1), landed({ 5 }), landed({}), onObject(5), onObject(5, true), onObject(4), dropped(),
		dropped(true), healthy(1), healthy(0), healthy(1, false), alarmStarts(1), alarmStarts(0), nobody() };
	for (const airows::Setup &setup : setups) {
		for (const char *list : { "in_room_0_11", "in_room_1", "in_room_2", "in_room_3", "target_in_room",
				 "has_object_0", "has_object_1", "has_object_11", "equipped_0", "equipped_1", "equipped_11",
				 "thrown_5", "thrown_on_object_5", "gun_claim", "gun_tag", "healthy", "try_alarm", "activate_alarm",
				 "deactivate_alarm" }) {
			// Wrapping at this point resets the fakes for each comparison, so the result does not
			// depend on the order of setups and lists.
			expectSameAsLegacy(list, tagged(setup));
		}
	}
}

} // namespace
