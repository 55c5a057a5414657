// The gates of the players' weapon state through the character library's handlers, as a table: per gate the inactive
// graph (the legacy path), a success with its note, a character that is no player, the refusals (a legacy or unknown
// reference, a player slot that is gone, a weapon the catalog does not name, a held-weapon slot above 2) and the edge
// cases (weapon 0 is "none" and still empties the other hand, a speed byte of 0xfe is -2, a shot-list trigger is
// consumed); then the node counts, the note once per activation and the differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include "assetcatalog.h"
#include "game/chr.h"

extern "C" {
// The gates set and read this one global, whichever player is aimed at. The setups below (from,
// playerOneGone, gunOf) write it before a run, so a row that leaves it at 1 does not decide the
// result of the next.
s32 g_PlayerInvincible = 0;

/* Recording fakes of the player's second-hand draw and of a held weapon's deletion; each names the current player or
 * the character, so a row sees as whom it was done. */
void bgunEquipWeapon2(s32 handnum, s32 weaponnum)
{
	// The player number is read at the moment of the call, so the text shows whether the handler
	// had switched to the target player by then: "bgunEquipWeapon2(p1,0,5)" is player 1 drawing
	// weapon 5 in hand 0.
	QV_GATE_CALL("bgunEquipWeapon2(p" + std::to_string(g_Vars.currentplayernum) + "," + std::to_string(handnum) + ","
			+ std::to_string(weaponnum) + ")");
}

// Records the hand number as it arrives, with no range check, so a row can show an out-of-range
// slot such as 3 getting through to the deletion.
void weaponDeleteFromChr(struct chrdata *chr, s32 hand)
{
	QV_GATE_CALL("weaponDeleteFromChr(" + aigate::name(chr) + "," + std::to_string(hand) + ")");
}
}

namespace {

using airows::End;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

// The character most lists run as. List names are built from the number, so literals such as
// "force_speed_10" and "shot_11" in the rows hold only while this is 10.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 P1 = PLAYER_CHR + 1;
// Must match no character in the world; the refusal text below repeats the number.
constexpr s32 UNKNOWN = 77;
// The trigger bit in a character's chrflags that if_trigger_shot_list tests and clears.
constexpr u32 SHOTLIST = 0x200000;
constexpr s32 UNNAMED_WEAPON = 9; // a weapon number the catalog does not name

const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
// The row count is part of the expected text, so adding or removing a character row in the test
// world changes this string as well as the chr_rows=6 in the notes.
const std::string UNKNOWN_REF = "missing runtime character id 77 (character rows=6)";
// The slot reads -1, not 1: with the player's entry emptied, the lookup finds no number at all for
// that character.
const std::string NO_SLOT = "player slot -1 is outside runtime player table";
// Common ending of the action and condition notes; the leading space separates it from the last
// field.
const std::string BACKEND = " source={ai} backend=graph.ai.action.player_weapon_state+ai/ailists.json";

// Registers the command lists the rows run, one command each, named by kind, character id and,
// where there is one, the weapon or slot. The static instance below does this during static
// initialisation, before main runs the tests. The environment added at the end belongs to
// GoogleTest from then on and must not be deleted here.
struct Lists {
	Lists()
	{
		using aitest::addList;
		for (int id : { PLAYER_CHR, P1, C10, C11, LEGACY_CHR, UNKNOWN }) {
			const std::string n = std::to_string(id);
			// Parameters are the target character, then x and z as raw bytes: 0xfe is read as 254
			// - 256 = -2, and 3 stays 3.
			addList("force_speed_" + n, { 0x00ee, { id, 0xfe, 3 } });
			addList("invincible_" + n, { 0x00f3, { id } });
			// The last parameter, 7, is the label to branch to; it comes back as label=7 in the
			// condition notes.
			addList("if_invincible_" + n, { 0x00f8, { id, 7 } });
			addList("shot_" + n, { 0x00fd, { id, 7 } });
		}
		// The lowest signed byte, 0x80, for z next to a plain positive 5 for x, so a mix-up of the
		// two or an unsigned read would show.
		addList("force_speed_1_neg", { 0x00ee, { P1, 0x05, 0x80 } });
		for (int id : { PLAYER_CHR, P1, C10, C11, LEGACY_CHR, UNKNOWN }) {
			const std::string n = std::to_string(id);
			// Names carry the weapon in decimal, so 0xfe is found as "draw_0_254" and 0xff as
			// "cut_draw_0_255".
			for (int w : { 0, 5, UNNAMED_WEAPON, 0xfe, 0xff }) {
				addList("draw_" + n + "_" + std::to_string(w), { 0x00ec, { id, w } });
				addList("cut_draw_" + n + "_" + std::to_string(w), { 0x00ed, { id, w } });
			}
			// 0x55 fills a byte the gate does not use. It differs from the label, so reading the
			// label one byte too early would show as label=85 instead of label=7.
			addList("no_gun_" + n, { 0x016f, { id, 0x55, 7 } });
			// Slots 0 to 2 are valid; 3 is a named weapon but no slot, and 9 is neither. The pair
			// tells the two refusals of the deletion apart.
			for (int slot : { 0, 1, 2, 3, UNNAMED_WEAPON }) {
				addList("delete_" + n + "_" + std::to_string(slot), { 0x00e9, { id, slot } });
			}
		}
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// Builds the full expected text of an action's note. The fields are compared in the order given,
// so they must follow the order in which the handler writes them.
std::string actionNote(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " " + fields + BACKEND;
}

// As actionNote, but for gates that branch; their notes say "condition" and carry a label and a
// result or branch field.
std::string conditionNote(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI condition " + kind + " " + fields + BACKEND;
}

/* Runs from C10 with the invincibility flag, and the chrflags of C11, set. */
airows::Setup from(s32 invincible = 0, u32 c11flags = 0)
{
	// Captures by value because the lambda runs when the row is executed, long after the
	// parameters of this function are gone.
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		g_PlayerInvincible = invincible;
		w.chr(C11)->chrflags = c11flags;
	});
}

/* Runs from C10 with player 1's slot emptied: its character is still a player prop. */
airows::Setup playerOneGone()
{
	return runsWith(C10, [](aigate::World &, chrdata *) {
		g_PlayerInvincible = 0;
		// Empties only the table entry. world.players still holds the player, so speedIs can go on
		// reading it.
		g_Vars.players[1] = nullptr;
	});
}

// Checks the force speed of player num after a run. Exact comparison is fine here: the values come
// from signed bytes, which a float holds without rounding. The player is taken from the world and
// not from g_Vars, and the last check catches a handler that switched to the target and did not
// switch back.
std::function<void(aigate::World &)> speedIs(s32 num, f32 x, f32 z)
{
	return [=](aigate::World &w) {
		const player *p = w.players[num];
		EXPECT_EQ(p->varekforcespeed.x, x);
		EXPECT_EQ(p->varekforcespeed.y, 0.0f);
		EXPECT_EQ(p->varekforcespeed.z, z);
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the previous player is current again";
	};
}

std::function<void(aigate::World &)> invincibleIs(s32 value)
{
	return [=](aigate::World &) {
		EXPECT_EQ(g_PlayerInvincible, value);
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the previous player is current again";
	};
}

// Compares the whole flag word of C11, so a lost neighbouring bit fails as well as a trigger that
// was not cleared.
std::function<void(aigate::World &)> flagsIs(u32 flags)
{
	return [=](aigate::World &w) { EXPECT_EQ(w.chr(C11)->chrflags, flags); };
}

// Rows for the two gates that write player state. A row gives its title, list, setup, expected
// calls, how the command ends, note, refusal reasons, whether the graph is inactive, and a check
// of the world afterwards.
std::vector<Row> actionRows()
{
	std::vector<Row> r;
	// set_player_force_speed: signed bytes, y always 0
	r.push_back({ "force speed: byte 0xfe is -2", "force_speed_0", from(), {}, End::Consumed,
			actionNote("set_player_force_speed", "chr=0 chr_rows=0 target_chr=0 player_checked=1 x=-2 z=3 applied=1"), {}, false,
			speedIs(0, -2.0f, 3.0f) });
	// Same after-check as the active row above: without the graph the effect must be identical and
	// only the note is absent.
	r.push_back({ "force speed: inactive", "force_speed_0", from(), {}, End::Consumed, "", {}, true,
			speedIs(0, -2.0f, 3.0f) });
	// 0x80 becomes 128 - 256 = -128. The value must land on player 1, while the current player is
	// 0 again afterwards.
	r.push_back({ "force speed: player 1 as that player, 0x80 is -128", "force_speed_1_neg", from(), {},
			End::Consumed, "-", {}, false, speedIs(1, 5.0f, -128.0f) });
	// Being no player is an ordinary outcome and not a refusal: the note is still written, with
	// player_checked=0 and applied=0, and no reason is reported.
	r.push_back({ "force speed: a character that is no player changes no player", "force_speed_10", from(), {},
			End::Consumed, actionNote("set_player_force_speed", "chr=10 chr_rows=6 target_chr=10 player_checked=0 x=-2 z=3 applied=0"), {}, false, speedIs(0, 0.0f, 0.0f) });
	// An unresolved reference stops before the note, yet the command is still consumed, so the
	// script moves on past it.
	r.push_back({ "force speed: a legacy reference is refused", "force_speed_100", from(), {}, End::Consumed, "",
			{ LEGACY_REF }, false, speedIs(0, 0.0f, 0.0f) });
	// Here both a note and a reason are expected, because the character itself resolves and only
	// its player slot fails. The check on player 0 shows that the speed does not fall to the main
	// player instead.
	r.push_back({ "force speed: a player slot that is gone is refused", "force_speed_1_neg", playerOneGone(), {},
			End::Consumed, actionNote("set_player_force_speed", "chr=1 chr_rows=0 target_chr=1 player_checked=0 x=5 z=-128 applied=0"),
			{ NO_SLOT }, false, speedIs(0, 0.0f, 0.0f) });
	// chr_set_invincible
	r.push_back({ "set invincible", "invincible_0", from(), {}, End::Consumed,
			actionNote("chr_set_invincible", "chr=0 chr_rows=0 target_chr=0 player_checked=1 applied=1"), {}, false, invincibleIs(1) });
	r.push_back({ "set invincible: inactive", "invincible_0", from(), {}, End::Consumed, "", {}, true,
			invincibleIs(1) });
	// There is one flag and not one per player, so aiming at player 1 sets the same global as
	// aiming at player 0.
	r.push_back({ "set invincible: player 1", "invincible_1", from(), {}, End::Consumed, "-", {}, false,
			invincibleIs(1) });
	r.push_back({ "set invincible: no player", "invincible_10", from(), {}, End::Consumed, "-", {}, false,
			invincibleIs(0) });
	r.push_back({ "set invincible: an unknown reference is refused", "invincible_77", from(), {}, End::Consumed, "",
			{ UNKNOWN_REF }, false, invincibleIs(0) });
	r.push_back({ "set invincible: a player slot that is gone is refused", "invincible_1", playerOneGone(), {},
			End::Consumed, actionNote("chr_set_invincible", "chr=1 chr_rows=0 target_chr=1 player_checked=0 applied=0"),
			{ NO_SLOT }, false, invincibleIs(0) });
	return r;
}

u8 s_Model[64]; // stands for a character's model: the tests only ask whether there is one

/* Runs from C10 with C11's model and dropped gun set (the gun of the world, weapon 5 on model 42, or weapon gunnum). */
airows::Setup gunOf(bool model, bool gun, s32 gunnum = 5)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		g_PlayerInvincible = 0;
		chrdata *c = w.chr(C11);
		// The bytes behind this pointer are no real model, so a handler that looked inside it
		// instead of testing for null would read nonsense.
		c->model = model ? (struct model *)s_Model : nullptr;
		// The gun's numbers are filled in even when gun is false; whether C11 has the gun depends
		// on gunprop alone.
		w.gun.base.modelnum = 42;
		w.gun.gunsettings.weaponnum = (u8)gunnum;
		c->gunprop = gun ? w.gun.base.prop : nullptr;
	});
}

// Expected calls of a full draw, in order: the weapon into hand 0, then 0 into hand 1. For player
// 1 and weapon 5 that is "bgunEquipWeapon2(p1,0,5)" followed by "bgunEquipWeapon2(p1,1,0)".
std::vector<std::string> drawCalls(s32 num, s32 weapon)
{
	const std::string p = "p" + std::to_string(num);
	return { "bgunEquipWeapon2(" + p + ",0," + std::to_string(weapon) + ")", "bgunEquipWeapon2(" + p + ",1,0)" };
}

// For gates that act as another player for a while: the draw may be made as player 1, but player 0
// must be current when the handler returns.
std::function<void(aigate::World &)> currentIsMain()
{
	return [](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, 0) << "the previous player is current again"; };
}

std::vector<Row> drawRows()
{
	std::vector<Row> r;
	const auto note = [](const std::string &kind, const std::string &fields) { return actionNote(kind, fields); };
	// chr_draw_weapon: the other hand is emptied whatever is drawn
	r.push_back({ "draw: the main player draws weapon 5", "draw_0_5", from(), drawCalls(0, 5), End::Consumed,
			note("chr_draw_weapon", "chr=0 chr_rows=0 target_chr=0 player_checked=1 weapon_id=base:weapon_5 applied=1"),
			{}, false, currentIsMain() });
	r.push_back({ "draw: inactive", "draw_0_5", from(), drawCalls(0, 5), End::Consumed, "", {}, true });
	r.push_back({ "draw: player 1 draws as itself", "draw_1_5", from(), drawCalls(1, 5), End::Consumed, "-", {},
			false, currentIsMain() });
	// Weapon 0 has no catalog entry, yet it is not refused as weapon 9 is: it is reported as none
	// and both calls are made.
	r.push_back({ "draw: weapon 0 is none and hand 1 is still cleared", "draw_0_0", from(), drawCalls(0, 0),
			End::Consumed,
			note("chr_draw_weapon", "chr=0 chr_rows=0 target_chr=0 player_checked=1 weapon_id=none applied=1"), {} });
	// The byte 254 reaches the draw as 254 - 256 = -2. Negative numbers skip the catalog refusal
	// too and appear as none in the note.
	r.push_back({ "draw: 0xfe is a negative number, none", "draw_0_254", from(), drawCalls(0, -2), End::Consumed,
			note("chr_draw_weapon", "chr=0 chr_rows=0 target_chr=0 player_checked=1 weapon_id=none applied=1"), {} });
	// Unlike the legacy path, which draws it.
	r.push_back({ "draw: a weapon the catalog does not name is refused before any change", "draw_0_9", from(), {},
			End::Consumed, "", { "unresolved draw weapon catalog id for runtime weapon 9" }, false, currentIsMain() });
	// The legacy path does not ask the catalog, so weapon 9 is drawn here. This is a deliberate
	// difference between the paths, and the comparison test at the end leaves weapon 9 out for
	// that reason.
	r.push_back({ "draw: a weapon the catalog does not name, inactive, is drawn", "draw_0_9", from(),
			drawCalls(0, 9), End::Consumed, "", {}, true });
	// The weapon is looked up whether or not the target is a player, so the note names
	// base:weapon_5 although nothing is drawn.
	r.push_back({ "draw: a character that is no player draws nothing", "draw_10_5", from(), {}, End::Consumed,
			note("chr_draw_weapon", "chr=10 chr_rows=6 target_chr=10 player_checked=0 weapon_id=base:weapon_5 applied=0"),
			{} });
	r.push_back({ "draw: a legacy reference is refused", "draw_100_5", from(), {}, End::Consumed, "", { LEGACY_REF } });
	r.push_back({ "draw: an unknown reference is refused", "draw_77_5", from(), {}, End::Consumed, "", { UNKNOWN_REF } });
	// No call is expected, so the main player does not draw in place of the one that is gone.
	r.push_back({ "draw: a player slot that is gone is refused", "draw_1_5", playerOneGone(), {}, End::Consumed,
			note("chr_draw_weapon", "chr=1 chr_rows=0 target_chr=1 player_checked=0 weapon_id=base:weapon_5 applied=0"),
			{ NO_SLOT } });
	// chr_draw_weapon_in_cutscene
	r.push_back({ "cutscene draw: player 1 draws weapon 5 as itself", "cut_draw_1_5", from(), { "bgunEquipWeapon(p1,5)" },
			End::Consumed,
			note("chr_draw_weapon_in_cutscene",
					"chr=1 chr_rows=0 target_chr=1 player_checked=1 weapon_id=base:weapon_5 applied=1"),
			{}, false, currentIsMain() });
	// The cutscene draw is a single call without a hand number; unlike the plain draw it does not
	// empty hand 1 separately.
	r.push_back({ "cutscene draw: inactive", "cut_draw_1_5", from(), { "bgunEquipWeapon(p1,5)" }, End::Consumed, "", {},
			true });
	// The byte 0xff reaches the draw as 255 - 256 = -1.
	r.push_back({ "cutscene draw: 255 is none", "cut_draw_0_255", from(), { "bgunEquipWeapon(p0,-1)" }, End::Consumed,
			"-", {} });
	// The reason says "cutscene draw", which tells it apart from the plain draw's refusal of the
	// same weapon.
	r.push_back({ "cutscene draw: a weapon the catalog does not name is refused", "cut_draw_0_9", from(), {},
			End::Consumed, "", { "unresolved cutscene draw weapon catalog id for runtime weapon 9" } });
	r.push_back({ "cutscene draw: a character that is no player draws nothing", "cut_draw_11_5", from(), {},
			End::Consumed,
			note("chr_draw_weapon_in_cutscene",
					"chr=11 chr_rows=6 target_chr=11 player_checked=0 weapon_id=base:weapon_5 applied=0"),
			{} });
	r.push_back({ "cutscene draw: a legacy reference is refused", "cut_draw_100_5", from(), {}, End::Consumed, "",
			{ LEGACY_REF } });
	return r;
}

std::vector<Row> gunRows()
{
	std::vector<Row> r;
	const auto note = [](const std::string &fields) { return conditionNote("if_chr_has_no_gun", fields); };
	// Ends in a space so that the result field can be appended directly.
	const std::string noGun = "chr=11 chr_rows=6 target_chr=11 gun_model_id=none weapon_id=none label=7 ";
	// if_chr_has_no_gun: label byte 4, byte 3 unread
	r.push_back({ "no gun: a modelled character without its gun branches", "no_gun_11", gunOf(true, false), {},
			End::Taken, note(noGun + "result=1"), {} });
	r.push_back({ "no gun: inactive", "no_gun_11", gunOf(true, false), {}, End::Taken, "", {}, true });
	// A missing gun alone is not enough: with no model the condition is false, though the note
	// still reports the gun as none.
	r.push_back({ "no gun: a character without a model does not", "no_gun_11", gunOf(false, false), {}, End::Consumed,
			note(noGun + "result=0"), {} });
	// The gun's model 42 and weapon 5 are turned into catalog ids for the note, which is why SetUp
	// names both.
	r.push_back({ "no gun: a character with its dropped gun does not, the gun named", "no_gun_11", gunOf(true, true),
			{}, End::Consumed,
			note("chr=11 chr_rows=6 target_chr=11 gun_model_id=base:model_42 weapon_id=base:weapon_5 label=7 result=0"),
			{} });
	// The branch would not be taken with a gun present anyway; what differs from the row above is
	// that a reason is reported and no note is written.
	r.push_back({ "no gun: a gun the catalog does not name takes the false branch", "no_gun_11",
			gunOf(true, true, UNNAMED_WEAPON), {}, End::Consumed, "",
			{ "unresolved current gun weapon catalog id for runtime weapon 9" } });
	r.push_back({ "no gun: a legacy reference takes the false branch", "no_gun_100", gunOf(true, false), {},
			End::Consumed, "", { LEGACY_REF } });
	r.push_back({ "no gun: an unknown reference takes the false branch", "no_gun_77", gunOf(true, false), {},
			End::Consumed, "", { UNKNOWN_REF } });
	// chr_delete_weapon: the byte is a weapon number to the catalog and a held-weapon slot to the deletion
	const auto del = [](const std::string &fields) { return actionNote("chr_delete_weapon", fields); };
	// The same byte is read twice: as a weapon number 0 is none, which is allowed, and as a slot 0
	// is the first hand.
	r.push_back({ "delete: hand 0, none to the catalog", "delete_11_0", from(), { "weaponDeleteFromChr(chr11,0)" },
			End::Consumed, del("chr=11 chr_rows=6 target_chr=11 weapon_id=none applied=1"), {} });
	r.push_back({ "delete: inactive", "delete_11_0", from(), { "weaponDeleteFromChr(chr11,0)" }, End::Consumed, "", {},
			true });
	// The note says base:weapon_1 because the byte is 1; it does not say which weapon the
	// character was holding.
	r.push_back({ "delete: hand 1", "delete_11_1", from(), { "weaponDeleteFromChr(chr11,1)" }, End::Consumed,
			del("chr=11 chr_rows=6 target_chr=11 weapon_id=base:weapon_1 applied=1"), {} });
	r.push_back({ "delete: the hat's slot 2", "delete_10_2", from(), { "weaponDeleteFromChr(chr10,2)" }, End::Consumed,
			"-", {} });
	// Weapon 3 is named in SetUp, so the catalog lookup passes and it is the slot range that
	// refuses.
	r.push_back({ "delete: slot 3 is refused and consumed", "delete_11_3", from(), {}, End::Consumed, "",
			{ "invalid held weapon slot 3" } });
	// The legacy path has no range check, so slot 3 is handed on unchanged.
	r.push_back({ "delete: slot 3, inactive, goes to the deletion", "delete_11_3", from(),
			{ "weaponDeleteFromChr(chr11,3)" }, End::Consumed, "", {}, true });
	// 9 is both unnamed and out of range. Only the catalog reason is expected, which pins the
	// order: catalog first, slot second.
	r.push_back({ "delete: a number the catalog does not name is refused first", "delete_11_9", from(), {},
			End::Consumed, "", { "unresolved delete weapon catalog id for runtime weapon 9" } });
	r.push_back({ "delete: a legacy reference is refused", "delete_100_0", from(), {}, End::Consumed, "",
			{ LEGACY_REF } });
	r.push_back({ "delete: an unknown reference is refused", "delete_77_0", from(), {}, End::Consumed, "",
			{ UNKNOWN_REF } });
	return r;
}

// Rows for the two gates that only test and branch. End::Taken means the jump to label 7,
// End::Consumed means going on to the next command.
std::vector<Row> testRows()
{
	std::vector<Row> r;
	// if_player_is_invincible
	r.push_back({ "if invincible: set", "if_invincible_0", from(1), {}, End::Taken,
			conditionNote("if_player_is_invincible", "chr=0 chr_rows=0 target_chr=0 player_checked=1 label=7 result=1"),
			{} });
	r.push_back({ "if invincible: set, inactive", "if_invincible_0", from(1), {}, End::Taken, "", {}, true });
	r.push_back({ "if invincible: clear", "if_invincible_1", from(0), {}, End::Consumed, "-", {} });
	r.push_back({ "if invincible: clear, inactive", "if_invincible_1", from(0), {}, End::Consumed, "", {}, true });
	// The flag is set here, so the false branch can only come from the target being no player.
	r.push_back({ "if invincible: no player takes the false branch", "if_invincible_10", from(1), {}, End::Consumed,
			conditionNote("if_player_is_invincible", "chr=10 chr_rows=6 target_chr=10 player_checked=0 label=7 result=0"),
			{} });
	r.push_back({ "if invincible: a legacy reference takes the false branch", "if_invincible_100", from(1), {},
			End::Consumed, "", { LEGACY_REF } });
	// if_trigger_shot_list: the bit is consumed and nothing else
	r.push_back({ "shot list: set bit branches and is cleared", "shot_11", from(0, SHOTLIST | 0x5), {}, End::Taken,
			conditionNote("if_trigger_shot_list", "chr=11 chr_rows=6 target_chr=11 label=7 branch=1"), {}, false, flagsIs(0x5) });
	// 0x200005 goes in and 0x5 must be left, the same as with the graph active.
	r.push_back({ "shot list: inactive", "shot_11", from(0, SHOTLIST | 0x5), {}, End::Taken, "", {}, true,
			flagsIs(0x5) });
	r.push_back({ "shot list: clear bit", "shot_11", from(0, 0x5), {}, End::Consumed,
			conditionNote("if_trigger_shot_list", "chr=11 chr_rows=6 target_chr=11 label=7 branch=0"), {}, false, flagsIs(0x5) });
	// C11 keeps its trigger: a refused reference must not consume the bit of some other character.
	r.push_back({ "shot list: a legacy reference takes the false branch", "shot_100", from(0, SHOTLIST), {},
			End::Consumed, "", { LEGACY_REF }, false, flagsIs(SHOTLIST) });
	return r;
}

} // namespace

// Adds to the row fixture the catalog entries these gates look up and a text snapshot of the state
// they can change.
class ScenarioAiPlayerWeaponGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		// Weapons 1, 2, 3 and 5 and model 42 are named; weapon 9 is not.
		for (s32 n : { 1, 2, 3, 5 }) {
			// The assertion ends SetUp on a failed registration, before the null entry would be
			// written to.
			asset_entry *weapon = assetCatalogRegister(("base:weapon_" + std::to_string(n)).c_str(), ASSET_WEAPON);
			ASSERT_NE(weapon, nullptr);
			// This ties the number in a command to the entry: byte 5 is found as base:weapon_5.
			// Weapon 3 is needed by the slot 3 row, which must get past the catalog.
			weapon->runtime_index = n;
		}
		asset_entry *model = assetCatalogRegister("base:model_42", ASSET_MODEL);
		ASSERT_NE(model, nullptr);
		model->runtime_index = 42;
	}

	// Puts the state into text lines so that two snapshots can be compared as a whole and a
	// mismatch names the field. It covers both the target and the bystanders, so a change to the
	// wrong player or character shows too.
	std::vector<std::string> playerState()
	{
		std::vector<std::string> out;
		// Goes through the world's own player list, which keeps its pointers even when a slot in
		// g_Vars is emptied.
		for (const player *p : world.players) {
			out.push_back("speed " + std::to_string(p->varekforcespeed.x) + " " + std::to_string(p->varekforcespeed.y)
					+ " " + std::to_string(p->varekforcespeed.z));
		}
		out.push_back("invincible=" + std::to_string(g_PlayerInvincible)
				+ " current=" + std::to_string(g_Vars.currentplayernum));
		for (const chrdata &c : world.slots) {
			out.push_back("chr" + std::to_string(c.chrnum) + " flags=" + std::to_string(c.chrflags));
		}
		return out;
	}
};

TEST_F(ScenarioAiPlayerWeaponGates, ActionRows)
{
	runRows(actionRows());
}

TEST_F(ScenarioAiPlayerWeaponGates, TestRows)
{
	runRows(testRows());
}

TEST_F(ScenarioAiPlayerWeaponGates, DrawRows)
{
	runRows(drawRows());
}

TEST_F(ScenarioAiPlayerWeaponGates, NoGunAndDeleteRows)
{
	runRows(gunRows());
}

TEST_F(ScenarioAiPlayerWeaponGates, TheNoteIsWrittenOncePerActivation)
{
	// Each entry gives a list, the two characters that run it and the start of its note. The
	// trailing space matters: without it "chr_draw_weapon" would also be the start of the cutscene
	// draw's note.
	expectNoteOncePerActivation(
			{ { "force_speed_0", C10, C11, "SCENARIO.GRAPH: AI action set_player_force_speed " },
					{ "invincible_0", C10, C11, "SCENARIO.GRAPH: AI action chr_set_invincible " },
					{ "if_invincible_0", C10, C11, "SCENARIO.GRAPH: AI condition if_player_is_invincible " },
					{ "shot_11", C10, C11, "SCENARIO.GRAPH: AI condition if_trigger_shot_list " },
					{ "draw_0_5", C10, C11, "SCENARIO.GRAPH: AI action chr_draw_weapon " },
					{ "cut_draw_0_5", C10, C11, "SCENARIO.GRAPH: AI action chr_draw_weapon_in_cutscene " },
					{ "no_gun_10", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_has_no_gun " },
					{ "delete_11_0", C10, C11, "SCENARIO.GRAPH: AI action chr_delete_weapon " } },
			[this] {
				// The logged fields do not follow the wording of the notes: two of the conditions
				// are kept under ai_action_ names, and only the shot list uses ai_condition_.
				EXPECT_EQ(S().ai_action_chr_draw_weapon_logged, 1);
				EXPECT_EQ(S().ai_action_chr_draw_weapon_in_cutscene_logged, 1);
				EXPECT_EQ(S().ai_action_if_chr_has_no_gun_logged, 1);
				EXPECT_EQ(S().ai_action_chr_delete_weapon_logged, 1);
				EXPECT_EQ(S().ai_action_set_player_force_speed_logged, 1);
				EXPECT_EQ(S().ai_action_chr_set_invincible_logged, 1);
				EXPECT_EQ(S().ai_action_if_player_is_invincible_logged, 1);
				EXPECT_EQ(S().ai_condition_if_trigger_shot_list_logged, 1);
			});
}

TEST_F(ScenarioAiPlayerWeaponGates, ANodeCountOtherThanOneIsReportedAndTheGateGoesOn)
{
	// Pairs each list with a pointer to the member that counts its nodes, so one loop can alter
	// any of them. chr_delete_weapon is not among them, because it makes its call even for a
	// character that is no player; it has its own test further down.
	const std::vector<NodeCountCase> cases = {
		{ "force_speed_10", &scenario_source_graph_state::level_ai_set_player_force_speed_node_count,
				"missing scenario.ai.action.set_player_force_speed node" },
		{ "invincible_10", &scenario_source_graph_state::level_ai_chr_set_invincible_node_count,
				"missing scenario.ai.action.chr_set_invincible node" },
		{ "if_invincible_10", &scenario_source_graph_state::level_ai_if_player_is_invincible_node_count,
				"missing scenario.ai.condition.if_player_is_invincible node" },
		{ "shot_11", &scenario_source_graph_state::level_ai_if_trigger_shot_list_node_count,
				"missing scenario.ai.condition.if_trigger_shot_list node" },
		{ "draw_10_5", &scenario_source_graph_state::level_ai_chr_draw_weapon_node_count,
				"missing scenario.ai.action.chr_draw_weapon node" },
		{ "cut_draw_10_5", &scenario_source_graph_state::level_ai_chr_draw_weapon_in_cutscene_node_count,
				"missing scenario.ai.action.chr_draw_weapon_in_cutscene node" },
		{ "no_gun_10", &scenario_source_graph_state::level_ai_if_chr_has_no_gun_node_count,
				"missing scenario.ai.condition.if_chr_has_no_gun node" },
	};
	// Aimed at a character that is no player and with a clear trigger: the gate goes on and changes nothing.
	const Watch unchanged = [this] {
		// The outer lambda takes the snapshot before the run and returns the one that compares
		// afterwards. The snapshot is captured by value, since the local is gone by then.
		const std::vector<std::string> before = playerState();
		return [this, before] { EXPECT_EQ(playerState(), before); };
	};
	// No node and two nodes are both wrong, and both are reported with the same "missing" text.
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, from(), unchanged);
	}
}

TEST_F(ScenarioAiPlayerWeaponGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	// Runs 4 kinds on 4 characters with 2 invincibility values and 3 flag words, 96 comparisons.
	// Starting from both 0 and 1 makes the condition go both ways and shows that a set flag stays
	// set.
	for (const char *kind : { "force_speed_", "invincible_", "if_invincible_", "shot_" }) {
		for (int id : { PLAYER_CHR, P1, C10, C11 }) {
			for (s32 invincible : { 0, 1 }) {
				for (u32 flags : { 0u, SHOTLIST, SHOTLIST | 0x5u }) {
					expectSameAsLegacyBy(kind + std::to_string(id), from(invincible, flags),
							{ [this] { return playerState(); } });
				}
			}
		}
	}
	// Run on its own because its name does not fit the kind-plus-id pattern of the loop.
	expectSameAsLegacyBy("force_speed_1_neg", from(), { [this] { return playerState(); } });
}

TEST_F(ScenarioAiPlayerWeaponGates, ANodeCountOtherThanOneIsReportedAndTheDeletionStillHappens)
{
	for (s32 count : { 0, 2 }) {
		freshWorld();
		// Set after freshWorld so that the altered count is the one in place when the handler
		// runs.
		S().level_ai_chr_delete_weapon_node_count = count;
		// Taken before the handler so that only reasons from this run are collected.
		LogMark mark;
		// C10 runs the list, but the deletion must hit C11, the character named in the command.
		runHandler("delete_11_1", world.chr(C10), nullptr);
		// Two bytes of command number plus two parameter bytes: the script stands just behind the
		// command despite the report.
		EXPECT_EQ(g_Vars.aioffset, 4u);
		EXPECT_EQ(reasons(mark), std::vector<std::string>({ "missing scenario.ai.action.chr_delete_weapon node" }));
		EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>({ "weaponDeleteFromChr(chr11,1)" }));
	}
}

TEST_F(ScenarioAiPlayerWeaponGates, TheDrawNoGunAndDeleteRowsMakeTheSameCallsAsLegacy)
{
	const State state = [this] { return playerState(); };
	for (int id : { PLAYER_CHR, P1, C10, C11 }) {
		const std::string n = std::to_string(id);
		// Leaves out the unnamed weapon 9, and the slot loop below leaves out 3 and 9: there the
		// active gate refuses what the legacy path carries out, so the two are not meant to agree.
		for (int w : { 0, 5, 0xfe, 0xff }) {
			expectSameAsLegacyBy("draw_" + n + "_" + std::to_string(w), from(), { state });
			expectSameAsLegacyBy("cut_draw_" + n + "_" + std::to_string(w), from(), { state });
		}
		for (int slot : { 0, 1, 2 }) {
			expectSameAsLegacyBy("delete_" + n + "_" + std::to_string(slot), from(), { state });
		}
		// Covers the four combinations of model and gun, of which only a model without a gun makes
		// the condition true. gunOf changes C11 alone; the other characters are compared as the
		// world sets them up.
		for (bool model : { false, true }) {
			for (bool gun : { false, true }) {
				expectSameAsLegacyBy("no_gun_" + n, gunOf(model, gun), { state });
			}
		}
	}
}
