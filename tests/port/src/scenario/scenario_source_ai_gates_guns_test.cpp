// The gates of the gun on the floor, a player's auto-walk, an object's room, the inventories, letting go and grabbing
// and a room's lights through the character library's handlers, as a table: per gate the inactive graph (the legacy
// path), a success with its note, the refusals and the differences from the legacy path; then the notes, the node
// checks and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

namespace aigate {
// Returns a reference, so a setup can assign the crouch position as well as read it.
s32 &crouchPos();
}

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

// Several expected texts and list names depend on this being 10: recoverNote spells out
// source_chr=10, and the rows use names such as autowalk_11 for the next character.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// An id with no character row behind it. MISSING_77 and the list names autowalk_77 and grab_77
// spell the number out, so they change together with it.
constexpr s32 UNKNOWN = 77;

// Registers the command lists by name from a static object's constructor, so they exist before
// main starts the tests. The global test environment is added here too, because googletest needs
// it registered before the run begins; googletest then owns and deletes it.
struct Lists {
	Lists()
	{
		using aitest::addList;
		for (int mode : { 0, 1, 2 }) {
			// The operands are the mode and the label to jump to, which the notes print as
			// label=7.
			addList("gun_mode_" + std::to_string(mode), { 0x0170, { mode, 7 } });
		}
		addList("recover_gun", { 0x0172, { 0, 7 } });
		for (int id : { PLAYER_CHR, PLAYER_CHR + 1, C11, UNKNOWN, LEGACY_CHR }) {
			// The operands are the character id, the pad as two bytes with the high one first,
			// then the four values passed on to playerAutoWalk. Bytes 0, 4, 1, 2, 3, 5 therefore
			// become pad 4 and the call playerAutoWalk(p0,4,1,2,3,5).
			addList("autowalk_" + std::to_string(id), { 0x0177, { id, 0, 4, 1, 2, 3, 5 } });
			// The second operand is the object's tag; tag 2 is the object that at() marks as
			// tagged.
			addList("grab_" + std::to_string(id), { 0x01af, { id, 2 } });
		}
		// The pad table has 12 rows, numbered 0 to 11, so 12 is the first id past its end.
		addList("autowalk_pad_12", { 0x0177, { PLAYER_CHR, 0, 12, 1, 2, 3, 5 } });
		// Two 0xff bytes form 0xffff, which is read as a signed 16-bit pad id of -1. That takes a
		// different refusal from an id that is too large.
		addList("autowalk_pad_-1", { 0x0177, { PLAYER_CHR, 0xff, 0xff, 1, 2, 3, 5 } });
		addList("autowalk_done_1", { 0x0178, { PLAYER_CHR + 1, 7 } });
		// Tag 2, a two-byte pad id, then label 7.
		addList("obj_room_2_1", { 0x00ef, { 2, 0, 1, 7 } });
		addList("obj_room_2_3", { 0x00ef, { 2, 0, 3, 7 } });
		addList("obj_room_2_12", { 0x00ef, { 2, 0, 12, 7 } });
		addList("remove_weapon_5", { 0x01dc, { 5 } });
		addList("remove_weapon_6", { 0x01dc, { 6 } });
		addList("clear_inventory", { 0x01ae, { 0 } });
		addList("release_object", { 0x01ad, { 0 } });
		// The pad takes two bytes and the operation follows. Operation 6 ends in
		// roomSetLightsOn(room,1) and 7 in roomSetLightsOn(room,0), so the remaining operands do
		// not show up in those calls.
		addList("lights_on_2", { 0x0102, { 0, 2, 6, 0, 0, 0, 0, 0, 0 } });
		addList("lights_off_2", { 0x0102, { 0, 2, 7, 0, 0, 0, 0, 0, 0 } });
		// Operation 3 hands its operands on: 200, 0xf0 and 30 arrive as
		// roomSetLightOp(2,3,200,240,30).
		addList("lights_fade_2", { 0x0102, { 0, 2, 3, 200, 0xf0, 30, 0, 0, 0 } });
		addList("lights_on_12", { 0x0102, { 0, 12, 6, 0, 0, 0, 0, 0, 0 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const char *GUN_BACKEND = "backend=graph.ai.action.gun_interaction+ai/ailists.json+objects.json+scene.glb";
const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
// Expected when a command's operand names a legacy character: the command is refused. NOT_SOURCE
// is for a running character that is legacy, which is reported while the command still goes ahead.
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string NOT_SOURCE = "runtime character pointer is not source-derived";

/* Every row starts standing, with the main player current and no co-op player. */
airows::Setup at(s32 chrnum, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	// The shared starting values are written first and the row's own changes last, so a row can
	// override any of them; stance() relies on this to replace the crouch position.
	return runsWith(chrnum, [more](aigate::World &w, chrdata *c) {
		aigate::crouchPos() = 2;
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		// Must match the runtime index that SetUp gives base:model_42, or the gate cannot name the
		// gun and refuses.
		w.gun.base.modelnum = 42;
		// Enabled up front, so that recovered() can tell a gun that was taken back from one that
		// was left alone.
		w.gun.base.prop->flags |= PROPFLAG_ENABLED;
		// This is the object that lists with tag 2 resolve to; the recorded calls name its prop
		// object0_prop.
		w.objects[2]->hidden |= OBJHFLAG_TAGGED;
		if (more) {
			more(w, c);
		}
	});
}

airows::Setup nobodyAt()
{
	// Prepares the world exactly as for C10 and then clears the character, so a refusal in these
	// rows comes from the missing character and not from a missing gun, tag or player.
	return [](aigate::World &w, chrdata **chr, chopperobj **h) {
		at(C10)(w, chr, h);
		*chr = nullptr;
	};
}

/* The running character's gun is the world's gun, its object's hidden flags as given. */
airows::Setup holding(s32 chrnum = C10, u32 hidden = 0)
{
	// Only the gun prop pointer and the hidden flags are added to the common start. A hidden value
	// of 0x80 makes the gun count as taken in mode 1.
	return at(chrnum, [hidden](aigate::World &w, chrdata *c) {
		c->gunprop = w.gun.base.prop;
		w.gun.base.hidden = hidden;
	});
}

// Model and weapon are both "none" when no gun is held. Branch and moved are separate: going to a
// held gun gives 1 and 1, mode 0 without a gun gives 1 and 0, and mode 1 with the gun still there
// gives 1 and 0.
std::string doNote(s32 mode, s32 branch, s32 moved, bool gun = true, s32 rows = 6, s32 chr = C10)
{
	return "SCENARIO.GRAPH: AI action do_gun_command chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(chr) + " mode=" + std::to_string(mode) + " gun_model_id="
			+ (gun ? "base:model_42" : "none") + " weapon_id=" + (gun ? "base:weapon_5" : "none")
			+ " label=7 branch=" + std::to_string(branch) + " moved=" + std::to_string(moved)
			+ " source={ai} objects={objects} " + GUN_BACKEND;
}

// The source character is fixed at 10, so this fits only rows run by C10. The recovered value
// tells whether the gun was equipped, not whether the list jumped: a parented gun gives 0 and the
// jump is still taken.
std::string recoverNote(s32 recovered, bool weapon = true)
{
	return std::string("SCENARIO.GRAPH: AI action recover_gun chr_rows=6 source_chr=10 gun_model_id=")
			+ (weapon ? "base:model_42" : "none") + " weapon_id=" + (weapon ? "base:weapon_5" : "none")
			+ " label=7 recovered=" + std::to_string(recovered) + " source={ai} objects={objects} " + GUN_BACKEND;
}

/* After a recovery: the running character holds no gun on the floor, and the gun is enabled unless taken back. */
std::function<void(aigate::World &)> recovered(bool taken)
{
	// The gun prop must be null in both cases. The enabled flag starts set in at(), so finding it
	// clear means the command cleared it.
	return [taken](aigate::World &w) {
		EXPECT_EQ(w.chr(C10)->gunprop, nullptr);
		EXPECT_EQ((w.gun.base.prop->flags & PROPFLAG_ENABLED) == 0, taken);
	};
}

// For a player id the note has chr_rows=0, as no character row is needed. For C11 it has
// chr_rows=6 with player_checked=0 and applied=0.
std::string walkNote(s32 chr, s32 rows, s32 checked, s32 applied)
{
	return "SCENARIO.GRAPH: AI action player_auto_walk chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(chr) + " player_checked="
			+ std::to_string(checked) + " pad=4 found=1 pad_rows=12 applied=" + std::to_string(applied)
			+ " source={ai} pads={pads} backend=graph.ai.action.player_navigation+ai/ailists.json+pads.json";
}

/* The main player is current again. */
std::function<void(aigate::World &)> mainPlayerCurrent()
{
	// Checks the number and the pointer, as the two have to agree. Acting as player 1 makes that
	// player current for a while, and a missed restore would leave later commands working on the
	// wrong player.
	return [](aigate::World &w) {
		EXPECT_EQ(g_Vars.currentplayernum, 0);
		EXPECT_EQ(g_Vars.currentplayer, w.players[0]);
	};
}

// The resolved room is the pad's, not the object's. It is therefore still 1 when the object has no
// prop and the result is 0.
std::string roomNote(s32 pad, s32 room, s32 result)
{
	return "SCENARIO.GRAPH: AI condition if_obj_in_room tag=2 object_rows=11 pad=" + std::to_string(pad)
			+ " found=1 pad_rows=12 resolved_room=" + std::to_string(room) + " label=7 result="
			+ std::to_string(result)
			+ " source={ai} objects={objects} pads={pads} "
			  "backend=graph.ai.condition.object_room+ai/ailists.json+objects.json+pads.json+scene.glb";
}

/* Both players carry devices; the co-op player number, the co-op record and the current player as given. */
airows::Setup players(s32 coopnum, bool coop_record, s32 current = 0)
{
	// The co-op number and the co-op record are set independently, so a row can have one without
	// the other. Both players start with nonzero devices, which makes a cleared player differ from
	// an untouched one.
	return at(C10, [=](aigate::World &w, chrdata *) {
		g_Vars.coopplayernum = coopnum;
		g_Vars.coop = coop_record ? w.players[1] : nullptr;
		for (player *p : w.players) {
			p->devicesactive = 0x5;
		}
		// Done last, through the setter, so the current player's number and pointer change
		// together.
		setCurrentPlayerNum(current);
	});
}

// The three calls expected for one player, in order: the inventory is emptied first, or the weapon
// given next would be lost, and a weapon is equipped only once it is owned.
std::vector<std::string> cleared(s32 num)
{
	const std::string p = "p" + std::to_string(num);
	return { "invClear(" + p + ")", "invGiveSingleWeapon(" + p + ",1)", "bgunEquipWeapon(" + p + ",1)" };
}

// Joins the expected calls of two players in order. It is found by ordinary lookup from this
// namespace; argument-dependent lookup would search only std for vectors of strings.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// Two players are checked in every case; the second number counts those whose inventory was
// cleared.
std::string clearNote(s32 players)
{
	return "SCENARIO.GRAPH: AI action clear_inventory checked_players=2 players=" + std::to_string(players)
			+ " source={ai} backend=graph.ai.action.character_inventory+ai/ailists.json";
}

/* The devices of each player afterwards, and the player current before is current again. */
std::function<void(aigate::World &)> devices(u32 p0, u32 p1, s32 current = 0)
{
	// Player 1's value shows whether the co-op player was included: 5 means left alone, 0 means
	// cleared.
	return [=](aigate::World &w) {
		EXPECT_EQ(w.players[0]->devicesactive, p0);
		EXPECT_EQ(w.players[1]->devicesactive, p1);
		EXPECT_EQ(g_Vars.currentplayernum, current);
	};
}

/* Player p (its character p) stands, moves on foot and crouches by offset; the crouch position as given. */
airows::Setup stance(f32 offset, s32 crouchpos = 2, s32 movemode = 0, s32 p = 0)
{
	// Only player p's offset and move mode are written, while the crouch position is set through
	// crouchPos(), which takes no player. The defaults together with offset 0 describe the one
	// stance here that grabs.
	return at(C10, [=](aigate::World &w, chrdata *) {
		aigate::crouchPos() = crouchpos;
		w.players[p]->crouchoffset = offset;
		w.players[p]->varekmovemode = movemode;
	});
}

std::string grabNote(s32 chr, s32 rows, s32 checked, s32 grabbed)
{
	return "SCENARIO.GRAPH: AI action chr_grab_object chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(chr) + " player_checked="
			+ std::to_string(checked) + " tag=2 object_rows=11 grabbed=" + std::to_string(grabbed)
			+ " source={ai} objects={objects} backend=graph.ai.action.character_inventory+ai/ailists.json+objects.json";
}

// Without a running character the pad is still found, but chr_rows is 0 and both the character and
// the room are -1.
std::string lightsNote(s32 pad, s32 rows, s32 chr, s32 room, s32 op)
{
	return "SCENARIO.GRAPH: AI action set_lights pad=" + std::to_string(pad) + " found=1 pad_rows=12 chr_rows="
			+ std::to_string(rows) + " source_chr=" + std::to_string(chr) + " room=" + std::to_string(room)
			+ " op=" + std::to_string(op) + " source={ai} pads={pads} backend=graph.ai.action.lighting+pads.json";
}

const std::string RELEASE_NOTE = "SCENARIO.GRAPH: AI action release_object source={ai} "
								 "backend=graph.ai.action.character_inventory+ai/ailists.json";

// The columns are name, list, setup, expected calls, how the list goes on, expected note, expected
// reasons, whether the graph is inactive, and a further check of the world. Taken means the jump
// to the label, Consumed means stepping on to the next command. Inactive rows expect an empty
// note, with the calls and the ending of the legacy path.
std::vector<Row> rows()
{
	std::vector<Row> r;
	// do_gun_command
	r.push_back({ "go to gun: goes and jumps", "gun_mode_0", holding(), { "chrGoToProp(chr10,gun,1)" }, End::Taken,
			doNote(0, 1, 1) });
	r.push_back({ "go to gun: inactive", "gun_mode_0", holding(), { "chrGoToProp(chr10,gun,1)" }, End::Taken, "", {},
			true });
	// A reported reason does not imply a refusal: the missing gun is logged, the note is written
	// and the jump is taken, though nobody moves.
	r.push_back({ "go to gun: without a gun it still jumps (the legacy path steps over)", "gun_mode_0", at(C10), {},
			End::Taken, doNote(0, 1, 0, false), { "missing current gun prop" } });
	r.push_back({ "gun still there: jumps", "gun_mode_1", holding(), {}, End::Taken, doNote(1, 1, 0) });
	r.push_back({ "gun still there: inactive", "gun_mode_1", holding(), {}, End::Taken, "", {}, true });
	r.push_back({ "gun still there: a taken gun does not", "gun_mode_1", holding(C10, 0x80), {}, End::Consumed,
			doNote(1, 0, 0) });
	r.push_back({ "gun still there: without a gun it is consumed", "gun_mode_1", at(C10), {}, End::Consumed,
			doNote(1, 0, 0, false), { "missing current gun prop" } });
	r.push_back({ "gun mode 2 only steps on", "gun_mode_2", holding(), {}, End::Consumed, doNote(2, 0, 0) });
	// The note still carries chr_rows=6 along with source_chr=100, so the row count alone does not
	// show that the character comes from a source row.
	r.push_back({ "go to gun: a legacy character is reported and still goes", "gun_mode_0", holding(LEGACY_CHR),
			{ "chrGoToProp(chr100,gun,1)" }, End::Taken, doNote(0, 1, 1, true, 6, LEGACY_CHR), { NOT_SOURCE } });
	r.push_back({ "go to gun: no running character is consumed", "gun_mode_0", nobodyAt(), {}, End::Consumed, "",
			{ "missing runtime character" } });
	// The prop of another character stands in the gun's place: the pointer is not null, so the
	// type check has to catch it.
	r.push_back({ "go to gun: a gun prop that is no weapon is refused", "gun_mode_0",
			at(C10, [](aigate::World &w, chrdata *c) { c->gunprop = w.chr(C11)->prop; }), {}, End::Consumed, "",
			{ "current gun prop is type 3 without weapon payload" } });
	r.push_back({ "go to gun: a gun the catalog does not name is refused", "gun_mode_0",
			[](aigate::World &w, chrdata **chr, chopperobj **h) {
				holding()(w, chr, h);
				// Has to follow holding(), which sets the model to 42. No catalog entry in SetUp
				// has runtime index 43.
				w.gun.base.modelnum = 43;
			},
			{}, End::Consumed, "", { "unresolved current gun model catalog id for runtime model 43" } });
	// recover_gun
	r.push_back({ "recover: takes the gun back and jumps", "recover_gun", holding(), { "chrEquipWeapon(gun,chr10)" },
			End::Taken, recoverNote(1), {}, false, recovered(true) });
	r.push_back({ "recover: inactive", "recover_gun", holding(), { "chrEquipWeapon(gun,chr10)" }, End::Taken, "", {},
			true, recovered(true) });
	// The gun is attached to C11's prop, so it is not equipped and stays enabled, but the running
	// character's pointer to it is dropped and the jump is taken.
	r.push_back({ "recover: a parented gun is only let go of", "recover_gun",
			at(C10,
					[](aigate::World &w, chrdata *c) {
						c->gunprop = w.gun.base.prop;
						w.gun.base.prop->parent = w.chr(C11)->prop;
					}),
			{}, End::Taken, recoverNote(0), {}, false, recovered(false) });
	// Unlike do_gun_command, which consumes the command for such a prop, recovery reports it,
	// clears the pointer and jumps.
	r.push_back({ "recover: a gun prop that is no weapon is reported and let go of", "recover_gun",
			at(C10, [](aigate::World &w, chrdata *c) { c->gunprop = w.chr(C11)->prop; }), {}, End::Taken,
			recoverNote(0, false), { "current gun prop is type 3 without weapon payload" }, false, recovered(false) });
	// Having nothing to recover is no failure here: neither a note nor a reason is expected.
	r.push_back({ "recover: without a gun it jumps with no note", "recover_gun", at(C10), {}, End::Taken, "" });
	r.push_back({ "recover: no running character is consumed", "recover_gun", nobodyAt(), {}, End::Consumed, "",
			{ "missing runtime character" } });
	// player_auto_walk
	r.push_back({ "auto-walk: the main player walks", "autowalk_0", at(C10), { "playerAutoWalk(p0,4,1,2,3,5)" },
			End::Consumed, walkNote(PLAYER_CHR, 0, 1, 1), {}, false, mainPlayerCurrent() });
	r.push_back({ "auto-walk: inactive", "autowalk_0", at(C10), { "playerAutoWalk(p0,4,1,2,3,5)" }, End::Consumed, "",
			{}, true, mainPlayerCurrent() });
	r.push_back({ "auto-walk: the other player walks as itself", "autowalk_1", at(C10),
			{ "playerAutoWalk(p1,4,1,2,3,5)" }, End::Consumed, walkNote(PLAYER_CHR + 1, 0, 1, 1), {}, false,
			mainPlayerCurrent() });
	// C11 has a valid character row, so this is no refusal: a note is written with applied=0 and
	// no reason is logged.
	r.push_back({ "auto-walk: a character that is no player walks nowhere", "autowalk_11", at(C10), {},
			End::Consumed, walkNote(C11, 6, 0, 0) });
	r.push_back({ "auto-walk: a pad outside the table is refused", "autowalk_pad_12", at(C10), {}, End::Consumed, "",
			{ "missing runtime pad id 12 (pad rows=12)" } });
	r.push_back({ "auto-walk: a negative pad is refused", "autowalk_pad_-1", at(C10), {}, End::Consumed, "",
			{ "invalid pad id -1" } });
	r.push_back({ "auto-walk: an unknown id is refused", "autowalk_77", at(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "auto-walk: a legacy reference is refused", "autowalk_100", at(C10), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// if_player_auto_walk_finished, as the other player
	r.push_back({ "auto-walk test: the other player is tested as itself", "autowalk_done_1",
			at(C10, [](aigate::World &, chrdata *) { g_Vars.tickmode = 7; }), {}, End::Consumed,
			"SCENARIO.GRAPH: AI condition if_player_auto_walk_finished chr=1 chr_rows=0 target_chr=1 player_checked=1 "
			"label=7 walking=1 source={ai} backend=graph.ai.action.player_navigation+ai/ailists.json+pads.json",
			{}, false, mainPlayerCurrent() });
	// if_obj_in_room: object 0 (tag 2) is in room 1
	r.push_back({ "object room: in the pad's room", "obj_room_2_1", at(C10), {}, End::Taken, roomNote(1, 1, 1) });
	r.push_back({ "object room: inactive", "obj_room_2_1", at(C10), {}, End::Taken, "", {}, true });
	// Pad 3 resolves to room 3 while the object is in room 1, so the condition is false and the
	// list steps on.
	r.push_back({ "object room: in another room", "obj_room_2_3", at(C10), {}, End::Consumed, roomNote(3, 3, 0) });
	// A false condition and not an error: the note is written with result=0 and no reason is
	// logged.
	r.push_back({ "object room: an object without a prop is in no room", "obj_room_2_1",
			at(C10, [](aigate::World &w, chrdata *) { w.objects[2]->prop = nullptr; }), {}, End::Consumed,
			roomNote(1, 1, 0) });
	r.push_back({ "object room: a pad outside the table is refused", "obj_room_2_12", at(C10), {}, End::Consumed, "",
			{ "missing runtime pad id 12 (pad rows=12)" } });
	// remove_weapon_from_inventory
	r.push_back({ "remove weapon: from the current player", "remove_weapon_5", at(C10), { "invRemoveItemByNum(p0,5)" },
			End::Consumed,
			"SCENARIO.GRAPH: AI action remove_weapon_from_inventory weapon_id=base:weapon_5 source={ai} "
			"backend=graph.ai.action.character_inventory+ai/ailists.json" });
	r.push_back({ "remove weapon: inactive", "remove_weapon_5", at(C10), { "invRemoveItemByNum(p0,5)" },
			End::Consumed, "", {}, true });
	// SetUp registers a weapon for runtime index 5 only. The refusal comes before the inventory is
	// touched, so no call is expected.
	r.push_back({ "remove weapon: a weapon the catalog does not name is refused", "remove_weapon_6", at(C10), {},
			End::Consumed, "", { "unresolved inventory weapon catalog id for runtime weapon 6" } });
	// clear_inventory
	r.push_back({ "clear: the main player alone", "clear_inventory", players(-1, false), cleared(0), End::Consumed,
			clearNote(1), {}, false, devices(0, 5) });
	r.push_back({ "clear: inactive", "clear_inventory", players(-1, false), cleared(0), End::Consumed, "", {}, true,
			devices(0, 5) });
	// Starts with player 1 current. Player 0 is cleared first, then player 1, and player 1 has to
	// be current again at the end.
	r.push_back({ "clear: each co-op player as itself, the current one current again", "clear_inventory",
			players(1, true, 1), cleared(0) + cleared(1), End::Consumed, clearNote(2), {}, false, devices(0, 0, 1) });
	// The co-op number decides who is cleared. With -1 the record is ignored, so player 1 keeps
	// devices 5 and the note counts one player.
	r.push_back({ "clear: a co-op record without a co-op number is left (the legacy path clears it)",
			"clear_inventory", players(-1, true), cleared(0), End::Consumed, clearNote(1), {}, false, devices(0, 5) });
	// release_object
	r.push_back({ "release: every player lets go", "release_object", at(C10), { "bmoveSetModeForAllPlayers(0)" },
			End::Consumed, RELEASE_NOTE });
	r.push_back({ "release: inactive", "release_object", at(C10), { "bmoveSetModeForAllPlayers(0)" }, End::Consumed,
			"", {}, true });
	// chr_grab_object
	r.push_back({ "grab: the main player standing grabs", "grab_0", stance(0.0f), { "bmoveGrabProp(p0,object0_prop)" },
			End::Consumed, grabNote(PLAYER_CHR, 0, 1, 1), {}, false, mainPlayerCurrent() });
	r.push_back({ "grab: inactive", "grab_0", stance(0.0f), { "bmoveGrabProp(p0,object0_prop)" }, End::Consumed, "",
			{}, true });
	r.push_back({ "grab: the other player grabs as itself", "grab_1", stance(0.0f, 2, 0, 1),
			{ "bmoveGrabProp(p1,object0_prop)" }, End::Consumed, grabNote(PLAYER_CHR + 1, 0, 1, 1), {}, false,
			mainPlayerCurrent() });
	// The offset has to be zero for a grab; even 0.01 blocks it. The player was still looked at,
	// hence player_checked=1 with grabbed=0.
	r.push_back({ "grab: a crouch offset of 0.01 grabs nothing", "grab_0", stance(0.01f), {}, End::Consumed,
			grabNote(PLAYER_CHR, 0, 1, 0) });
	r.push_back({ "grab: crouching grabs nothing", "grab_0", stance(0.0f, 1), {}, End::Consumed,
			grabNote(PLAYER_CHR, 0, 1, 0) });
	r.push_back({ "grab: off foot grabs nothing", "grab_0", stance(0.0f, 2, 1), {}, End::Consumed,
			grabNote(PLAYER_CHR, 0, 1, 0) });
	r.push_back({ "grab: a character that is no player grabs nothing", "grab_11", stance(0.0f), {}, End::Consumed,
			grabNote(C11, 6, 0, 0) });
	// Here player_checked is 0 as well: without a prop to grab, the player is not examined at all.
	r.push_back({ "grab: an object without a prop is not grabbed", "grab_0",
			at(C10, [](aigate::World &w, chrdata *) { w.objects[2]->prop = nullptr; }), {}, End::Consumed,
			grabNote(PLAYER_CHR, 0, 0, 0) });
	r.push_back({ "grab: an unknown id is refused", "grab_77", stance(0.0f), {}, End::Consumed, "", { MISSING_77 } });
	r.push_back({ "grab: a legacy reference is refused", "grab_100", stance(0.0f), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// set_lights: the room of pad 2 is room 2
	r.push_back({ "lights: on in the pad's room", "lights_on_2", at(C10), { "roomSetLightsOn(2,1)" }, End::Consumed,
			lightsNote(2, 6, C10, 2, 6) });
	r.push_back({ "lights: inactive", "lights_on_2", at(C10), { "roomSetLightsOn(2,1)" }, End::Consumed, "", {},
			true });
	r.push_back({ "lights: off", "lights_off_2", at(C10), { "roomSetLightsOn(2,0)" }, End::Consumed,
			lightsNote(2, 6, C10, 2, 7) });
	// Anything but the on and off operations keeps its number and its operands on the way to the
	// room.
	r.push_back({ "lights: another operation with its levels and time", "lights_fade_2", at(C10),
			{ "roomSetLightOp(2,3,200,240,30)" }, End::Consumed, lightsNote(2, 6, C10, 2, 3) });
	// The room is taken from the pad only when there is a running character, so the note shows
	// room -1 and no light call is made.
	r.push_back({ "lights: without a running character nothing changes (the legacy path changes room 2)",
			"lights_on_2", nobodyAt(), {}, End::Consumed, lightsNote(2, 0, -1, -1, 6) });
	r.push_back({ "lights: a legacy character is reported and the lights still change", "lights_on_2",
			at(LEGACY_CHR), { "roomSetLightsOn(2,1)" }, End::Consumed, lightsNote(2, 6, LEGACY_CHR, 2, 6),
			{ NOT_SOURCE } });
	return r;
}

// Adds the two catalog entries that the notes name to the shared row fixture. Runtime model 43 and
// weapon 6 stay unregistered, because two rows need ids the catalog cannot resolve.
class ScenarioAiGunGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		// The base fixture is prepared before anything is registered on top of it.
		RowTest::SetUp();
		asset_entry *model = assetCatalogRegister("base:model_42", ASSET_MODEL);
		asset_entry *weapon = assetCatalogRegister("base:weapon_5", ASSET_WEAPON);
		ASSERT_TRUE(model && weapon);
		// The gates go from a runtime number to a catalog id through this index, so 42 is printed
		// as base:model_42. The assertion above keeps a failed registration from being
		// dereferenced.
		model->runtime_index = 42;
		weapon->runtime_index = 5;
	}
};

TEST_F(ScenarioAiGunGates, Rows)
{
	runRows(rows());
}

TEST_F(ScenarioAiGunGates, TheLightsOfAPadOutsideThePadTableAreRefused)
{
	// Sixteen rooms, so the handler's own room check lets pad 12 through to the gate.
	aigate::WorldLayout layout;
	layout.rooms = 16;
	// The same list runs twice in the larger world. The inactive run does change room 12, which
	// shows that the active run is stopped by the gate and not by an earlier check of the room.
	runRows({ { "lights: a pad outside the table is refused", "lights_on_12", at(C10), {}, End::Consumed, "",
					{ "missing runtime pad id 12 (pad rows=12)" } },
					{ "lights: inactive, the legacy path changes room 12", "lights_on_12", at(C10),
							{ "roomSetLightsOn(12,1)" }, End::Consumed, "", {}, true } },
			layout);
}

TEST_F(ScenarioAiGunGates, TheNoteIsWrittenOncePerActivation)
{
	// These lists run without at(), so the model, the guns and the tag are set by hand. Both
	// characters need the gun, as each of them is named in the gun_mode_1 entry.
	world.gun.base.modelnum = 42;
	world.chr(C10)->gunprop = world.gun.base.prop;
	world.chr(C11)->gunprop = world.gun.base.prop;
	world.objects[2]->hidden |= OBJHFLAG_TAGGED;
	// Each prefix ends in a space, so it matches the whole command name and not a longer name that
	// starts the same way.
	expectNoteOncePerActivation({ { "gun_mode_1", C10, C11, "SCENARIO.GRAPH: AI action do_gun_command " },
			{ "autowalk_0", C10, C11, "SCENARIO.GRAPH: AI action player_auto_walk " },
			{ "obj_room_2_1", C10, C11, "SCENARIO.GRAPH: AI condition if_obj_in_room " },
			{ "remove_weapon_5", C10, C11, "SCENARIO.GRAPH: AI action remove_weapon_from_inventory " },
			{ "clear_inventory", C10, C11, "SCENARIO.GRAPH: AI action clear_inventory " },
			{ "release_object", C10, C11, "SCENARIO.GRAPH: AI action release_object " },
			{ "grab_0", C10, C11, "SCENARIO.GRAPH: AI action chr_grab_object " },
			{ "lights_on_2", C10, C11, "SCENARIO.GRAPH: AI action set_lights " } });
}

TEST_F(ScenarioAiGunGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	using G = scenario_source_graph_state;
	// The inline checks refuse: the command is consumed (the condition's false branch) and nothing is done.
	expectNodeCountReported(
			{
					{ "autowalk_0", &G::level_ai_player_auto_walk_node_count,
							"missing scenario.ai.action.player_auto_walk node" },
					{ "obj_room_2_1", &G::level_ai_if_obj_in_room_node_count,
							"missing scenario.ai.condition.if_obj_in_room node" },
					{ "remove_weapon_5", &G::level_ai_remove_weapon_from_inventory_node_count,
							"missing scenario.ai.action.remove_weapon_from_inventory node" },
					{ "clear_inventory", &G::level_ai_clear_inventory_node_count,
							"missing scenario.ai.action.clear_inventory node" },
					{ "release_object", &G::level_ai_release_object_node_count,
							"missing scenario.ai.action.release_object node" },
					{ "grab_0", &G::level_ai_chr_grab_object_node_count,
							"missing scenario.ai.action.chr_grab_object node" },
					{ "lights_on_2", &G::level_ai_set_lights_node_count, "missing scenario.ai.action.set_lights node" },
			},
			0, players(-1, false), [] {
				// The outer lambda returns the check to run. An empty call record proves that the
				// refused command did not fall back to the legacy work.
				return [] { EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>()); };
			});
	// The gun family's check is not fatal: the command is still performed.
	expectNodeCountReported({ { "gun_mode_0", &G::level_ai_do_gun_command_node_count,
									"missing scenario.ai.action.do_gun_command node" },
									{ "recover_gun", &G::level_ai_recover_gun_node_count,
											"missing scenario.ai.action.recover_gun node" } },
			2, holding(), [] { return [] { EXPECT_EQ(aigate::fakes().calls.size(), 1u); }; }, 2);
}

TEST_F(ScenarioAiGunGates, EachMissingSourceIsReportedInTurn)
{
	struct Case {
		const char *list;
		// Returns the path buffer inside the state, so the loop can blank it in place. The lambdas
		// capture nothing, which lets them convert to this plain function pointer.
		char *(*path)(scenario_source_graph_state &);
		const char *reason;
	};
	const Case cases[] = {
		{ "obj_room_2_1", [](scenario_source_graph_state &s) { return s.objects_path; },
				"missing objects.json source" },
		{ "obj_room_2_1", [](scenario_source_graph_state &s) { return s.pads_path; }, "missing pads.json source" },
		{ "autowalk_0", [](scenario_source_graph_state &s) { return s.pads_path; },
				"missing ai/ailists.json or pads.json source" },
		{ "grab_0", [](scenario_source_graph_state &s) { return s.objects_path; },
				"missing ai/ailists.json or objects.json source" },
		{ "lights_on_2", [](scenario_source_graph_state &s) { return s.pads_path; },
				"missing ai/ailists.json or pads.json source" },
		{ "clear_inventory", [](scenario_source_graph_state &s) { return s.ai_lists_path; },
				"missing ai/ailists.json source" },
		{ "gun_mode_0", [](scenario_source_graph_state &s) { return s.level_graph_path; },
				"missing level.graph.json source" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.list) + ": " + c.reason);
		// A path blanked by one case must not stay blank for the next: the second case expects the
		// pads reason first, which an objects path left empty could hide.
		freshWorld();
		chrdata *chr = nullptr;
		chopperobj *hovercar = nullptr;
		// Gives a running character with a gun and a tagged object, so the missing source is the
		// one thing wrong.
		holding()(world, &chr, &hovercar);
		// A terminator in the first byte makes the path an empty string, which the gates report as
		// a missing source.
		c.path(S())[0] = '\0';
		// Taken after the setup, so the reasons read back below come from this handler run alone.
		LogMark mark;
		runHandler(c.list, chr, hovercar);
		const std::vector<std::string> got = reasons(mark);
		// Stops before got[0] is read from an empty vector.
		ASSERT_FALSE(got.empty());
		// Only the first reason is compared; others may follow it.
		EXPECT_EQ(got[0], c.reason);
	}
}

TEST_F(ScenarioAiGunGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// Without a gun the go-to mode jumps where the legacy path steps over (a row above), so every setup holds one.
	const airows::Setup setups[] = { holding(), holding(C10, 0x80),
		players(-1, false), players(1, true, 1), stance(0.0f), stance(0.01f), stance(0.0f, 1), stance(0.0f, 2, 1),
		stance(0.0f, 2, 0, 1) };
	// Nine setups times eighteen lists give 162 comparisons. A co-op record without a number is
	// left out, since the legacy path clears that player and the gate does not.
	for (const airows::Setup &base : setups) {
		const airows::Setup setup = [base](aigate::World &w, chrdata **chr, chopperobj **h) {
			base(w, chr, h);
			// Runs after the base setup, because the player and stance setups leave C10 without a
			// gun.
			w.chr(C10)->gunprop = w.gun.base.prop;
		};
		// Lists the gates refuse, such as pad 12, an unknown id or weapon 6, are kept out: there
		// the two paths are not expected to match.
		for (const char *list : { "gun_mode_0", "gun_mode_1", "gun_mode_2", "recover_gun", "autowalk_0", "autowalk_1",
				 "autowalk_11", "obj_room_2_1", "obj_room_2_3", "remove_weapon_5", "clear_inventory", "release_object",
				 "grab_0", "grab_1", "grab_11", "lights_on_2", "lights_off_2", "lights_fade_2" }) {
			expectSameAsLegacy(list, setup);
		}
	}
}

} // namespace
