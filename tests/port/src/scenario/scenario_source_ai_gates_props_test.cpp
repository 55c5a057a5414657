// The gates of the gun distance, the auto-walk test, what a player looks at, the property copy, the outright kill,
// the target-is-player test, the p1p2 commands, cloaking and the autogun team through the
// character library's handlers, as a table: per gate the inactive graph (the legacy path), a success with its note,
// the refusals and the differences from the legacy path; then the node checks and the differential with the legacy
// path.
#include "scenario_ai_rows_test_util.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::DEPARTED_CHR;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::PROPLESS_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// The rows look lists up by literal names such as "copy_props_11", while the lists are registered
// under std::to_string of these ids. The two agree as long as SOURCE_CHR_FIRST is 10. Another
// first id would break the lookups and the numbers written into the expected notes.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// No character of the world has this id. The refusal text MISSING_77 quotes the number, so the two
// change together.
constexpr s32 UNKNOWN = 77;

// The static instance s_Lists runs this constructor during static initialisation, so the lists and
// the test environment are registered before googletest starts a test. Googletest takes ownership
// of the environment made with new and deletes it.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// The four ids lead to four outcomes: 11 resolves to a source character, 100 is the legacy
		// one, 103 has departed and 77 is unknown. The trailing 7 of the copy command is the label
		// that the notes print as label=7. The kill command carries no label, so its rows end in
		// End::Consumed.
		for (int id : { C11, LEGACY_CHR, DEPARTED_CHR, UNKNOWN }) {
			addList("copy_props_" + std::to_string(id), { 0x0173, { id, 7 } });
			addList("chr_kill_" + std::to_string(id), { 0x01db, { id } });
		}
		addList("target_is_player", { 0x0183, { 7 } });
		addList("toggle_p1p2_11", { 0x01b3, { C11 } });
		addList("toggle_p1p2_100", { 0x01b3, { LEGACY_CHR } });
		// The name ends in the target id, so the operands 11 and 1 become "set_p1p2_11_1". Target
		// 12 is a source character rather than a player, which the command has to tell apart.
		addList("set_p1p2_11_1", { 0x01b5, { C11, PLAYER_CHR + 1 } });
		addList("set_p1p2_11_0", { 0x01b5, { C11, PLAYER_CHR } });
		addList("set_p1p2_11_12", { 0x01b5, { C11, C11 + 1 } });
		for (int id : { PLAYER_CHR, C11, UNKNOWN }) {
			addList("autowalk_done_" + std::to_string(id), { 0x0178, { id, 7 } });
		}
		addList("looking_0_2", { 0x0181, { PLAYER_CHR, 2, 7 } });
		addList("looking_11_2", { 0x0181, { C11, 2, 7 } });
		addList("looking_0_9", { 0x0181, { PLAYER_CHR, 9, 7 } });
		// The operands after the id are the cloaked state and the timer, which the note prints as
		// cloaked=1 timer=0.
		for (int id : { C11, PROPLESS_CHR, LEGACY_CHR }) {
			addList("cloak_on_" + std::to_string(id), { 0x01b7, { id, 1, 0 } });
		}
		addList("cloak_off_11", { 0x01b7, { C11, 0, 0 } });
		// The list is named after the resulting distance, not after its operand: the operands 0
		// and 10 appear in the note as distance=100.00.
		addList("gun_dist_100", { 0x0171, { 0, 10, 7 } });
		addList("gun_dist_0", { 0x0171, { 0, 0, 7 } });
		// Tag 2 belongs to an object of the wrong type and tag 9 to no object, so the two lists
		// reach different refusals.
		addList("autogun_team_2", { 0x01b8, { 2, 3 } });
		addList("autogun_team_9", { 0x01b8, { 9, 3 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

/* A model the copy only tests for. */
model s_Model;

/* What the catalog names the world's gun model. */
const char *GUN_MODEL = "base:model_42";

// A departed source prints source_chr=-1. A source that is found but has no model keeps its id,
// yet prints pad=-1 and found=0 even when its preset is 4. The 6 and 12 are the sizes of the test
// world, so an added character or pad changes this text.
std::string copyNote(s32 src, s32 source_chr, s32 pad, s32 found, s32 copied)
{
	return "SCENARIO.GRAPH: AI action chr_copy_properties src_chr=" + std::to_string(src) + " chr_rows=6 source_chr="
			+ std::to_string(source_chr) + " label=7 pad=" + std::to_string(pad) + " found=" + std::to_string(found)
			+ " pad_rows=12 copied=" + std::to_string(copied)
			+ " source={ai} pads={pads} backend=graph.ai.action.character_property+ai/ailists.json+pads.json";
}

// When the id is a source row but the character is gone, target is -1 and applied is 0; chr still
// prints the id from the command.
std::string killNote(s32 chr, s32 target, s32 applied)
{
	return "SCENARIO.GRAPH: AI action chr_kill chr=" + std::to_string(chr) + " chr_rows=6 target_chr="
			+ std::to_string(target) + " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.character_inventory+ai/ailists.json";
}

/* Character 11 with a model and settings to copy, its pad preset pad. */
airows::Setup copyFrom(s32 pad, bool with_model = true)
{
	// The captures are by value because the setup is run later, when copyFrom has already
	// returned.
	return runsWith(C10, [pad, with_model](aigate::World &w, chrdata *) {
		chrdata *src = w.chr(C11);
		// Without a model the settings below are still filled in, so the row that copies nothing
		// shows that the missing model alone stops the copy.
		src->model = with_model ? &s_Model : nullptr;
		src->padpreset1 = (s16)pad;
		src->chrpreset1 = 12;
		src->hearingscale = 1.5f;
		src->visionrange = 40.0f;
		// The values differ from what an untouched character holds, and flags differs from flags2,
		// so the 0x22 that copied() expects cannot have come from flags.
		src->flags = 0x11;
		src->flags2 = 0x22;
		src->team = 4;
		src->squadron = 3;
		src->naturalanim = 2;
		src->myspecial = 9;
		src->yvisang = 17;
		src->teamscandist = 33;
	});
}

// With yes false the pad argument is unused, and the expected values are those of an untouched
// character 10: presets of -1 and 0 elsewhere.
std::function<void(aigate::World &)> copied(bool yes, s32 pad)
{
	return [yes, pad](aigate::World &w) {
		const chrdata *c = w.chr(C10);
		// In the row with a pad preset of -1 this line passes whether or not anything was copied.
		// There the other fields prove the copy.
		EXPECT_EQ(c->padpreset1, yes ? pad : -1);
		EXPECT_EQ(c->chrpreset1, yes ? 12 : -1);
		EXPECT_EQ(c->flags2, yes ? 0x22u : 0u);
		EXPECT_EQ(c->team, yes ? 4 : 0);
		EXPECT_EQ(c->squadron, yes ? 3 : 0);
		EXPECT_EQ(c->myspecial, yes ? 9 : 0);
		EXPECT_EQ(c->yvisang, yes ? 17 : 0);
		EXPECT_EQ(c->teamscandist, yes ? 33 : 0);
		EXPECT_FLOAT_EQ(c->hearingscale, yes ? 1.5f : 0.0f);
	};
}

std::function<void(aigate::World &)> killed(s32 chrnum, bool yes)
{
	return [chrnum, yes](aigate::World &w) {
		const chrdata *c = w.chr(chrnum);
		// The fatal assertion returns from the lambda, so a missing character is not dereferenced
		// below. Googletest allows it here because the lambda returns void.
		ASSERT_NE(c, nullptr);
		EXPECT_EQ(c->actiontype == ACT_DEAD, yes);
		// The mask holds two bits, 0x4000000 and 0x10000. Comparing with the whole mask demands
		// both, so a character with one of them set does not count as killed.
		EXPECT_EQ((c->chrflags & 0x4010000u) == 0x4010000u, yes);
		if (yes) {
			EXPECT_EQ(c->act_dead.fadetimer60, -1);
		}
	};
}

/* The running character's target is the prop of the character chrnum (none for -1). */
airows::Setup targeting(s32 chrnum)
{
	return runsWith(C10, [chrnum](aigate::World &w, chrdata *) {
		// The sign is tested first, so -1 stands for no target and is not looked up as a
		// character.
		aigate::squadFakes().target = chrnum < 0 ? nullptr : w.chr(chrnum)->prop;
	});
}

// The text names no character, which is why the rows without a target and without a running
// character can expect the same note.
std::string targetNote(s32 result)
{
	return "SCENARIO.GRAPH: AI condition if_target_is_player label=7 result=" + std::to_string(result)
			+ " source={ai} backend=graph.ai.condition.perception+ai/ailists.json";
}

/* The running character 10 on the floor at the origin, its gun (when it has one) dx, dy, dz below it. */
airows::Setup gunAt(f32 dx, f32 dy, f32 dz, bool has_gun = true, s32 modelnum = 42)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *c) {
		// With the character at the origin, its position minus the gun's is exactly (dx, dy, dz).
		// For example gunAt(0, 200, 0) puts the gun at y -200, so the character stands 200 above
		// it.
		c->prop->pos = coord();
		// Model 42 is the one the fixture registers in the catalog. A row passes 43 to get a gun
		// whose model has no catalog name.
		w.gun.base.modelnum = (s16)modelnum;
		if (has_gun) {
			prop *gun = w.gun.base.prop;
			gun->pos.x = -dx;
			gun->pos.y = -dy;
			gun->pos.z = -dz;
			c->gunprop = gun;
		}
	});
}

// The distance is passed as text because the note prints two decimals. The model and weapon names
// depend on the catalog entries made in SetUp.
std::string gunNote(const char *distance, s32 result)
{
	return std::string("SCENARIO.GRAPH: AI condition if_distance_to_gun_less_than chr_rows=6 source_chr=10 distance=")
			+ distance + " gun_model_id=" + GUN_MODEL + " weapon_id=base:weapon_5 label=7 result="
			+ std::to_string(result)
			+ " source={ai} objects={objects} backend=graph.ai.action.gun_interaction+ai/ailists.json+objects.json"
			  "+scene.glb";
}

/* A co-operative game (player 1 the co-op one, alive unless said) or none, character 11 following player p1p2. */
airows::Setup coop(bool with_coop, s32 p1p2, bool coop_dead = false)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		g_Vars.varekplayernum = 0;
		// The co-op index and the pointer below are set as a pair: 1 with players[1], or -1 with
		// null.
		g_Vars.coopplayernum = with_coop ? 1 : -1;
		g_Vars.coop = with_coop ? w.players[1] : nullptr;
		// This is written without co-op too, so a dead flag from an earlier setup does not carry
		// over.
		w.players[1]->isdead = coop_dead;
		w.chr(C11)->p1p2 = (u32)p1p2;
	});
}

std::function<void(aigate::World &)> follows(s32 p1p2)
{
	return [p1p2](aigate::World &w) { EXPECT_EQ((s32)w.chr(C11)->p1p2, p1p2); };
}

// The value checked counts the players looked at: 2 in a co-operative game, 0 otherwise. With 0
// the command ends before character 11 is resolved, so the note prints chr_rows=0 and
// target_chr=-1 although chr=11 is still named.
std::string toggleNote(s32 checked, s32 applied, s32 target = C11)
{
	return "SCENARIO.GRAPH: AI action toggle_p1p2 chr=11 chr_rows=" + std::string(checked ? "6" : "0")
			+ " target_chr=" + std::to_string(checked ? target : -1) + " player_checked=" + std::to_string(checked)
			+ " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.player_state+ai/ailists.json";
}

// A player as target has target_rows 0, since it is not a source row, while character 12 has 6.
// Without co-op the note has another shape, which its row spells out in full.
std::string setNote(s32 target, s32 target_rows, s32 checked, s32 applied)
{
	return "SCENARIO.GRAPH: AI action chr_set_p1p2 chr=11 chr_rows=6 source_chr=11 target_chr=" + std::to_string(target)
			+ " target_chr_rows=" + std::to_string(target_rows) + " resolved_target_chr=" + std::to_string(target)
			+ " player_checked=" + std::to_string(checked) + " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.player_state+ai/ailists.json";
}

/* The main player's tick mode (7 while it auto-walks). */
airows::Setup ticking(s32 mode)
{
	return runsWith(C10, [mode](aigate::World &, chrdata *) { g_Vars.tickmode = mode; });
}

// A player's id prints chr_rows=0 and player_checked=1. A source character prints 6 and 0, and
// then walking is 0 whatever the tick mode.
std::string walkNote(s32 chr, s32 rows, s32 target, s32 checked, s32 walking)
{
	return "SCENARIO.GRAPH: AI condition if_player_auto_walk_finished chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(target) + " player_checked="
			+ std::to_string(checked) + " label=7 walking=" + std::to_string(walking)
			+ " source={ai} backend=graph.ai.action.player_navigation+ai/ailists.json+pads.json";
}

/* The main player looks at the object of tag 2 (object0), or at nothing. */
airows::Setup looking(bool at_object)
{
	return runsWith(C10, [at_object](aigate::World &w, chrdata *) {
		// The index 2 is also the tag that the lists "looking_0_2" and "looking_11_2" ask for, so
		// the object marked here is the one the command looks up.
		w.objects[2]->hidden |= OBJHFLAG_TAGGED;
		w.players[0]->lookingatprop.prop = at_object ? w.objects[2]->prop : nullptr;
	});
}

std::string lookNote(s32 chr, s32 rows, s32 checked, s32 result)
{
	return "SCENARIO.GRAPH: AI condition if_player_looking_at_object chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(chr) + " player_checked="
			+ std::to_string(checked) + " tag=2 object_rows=11 label=7 result=" + std::to_string(result)
			+ " source={ai} objects={objects} backend=graph.ai.condition.perception+ai/ailists.json+objects.json"
			  "+scene.glb";
}

/* Character 11 cloaked or not, alive or dead. */
airows::Setup cloak(bool cloaked, bool dead = false)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		chrdata *c = w.chr(C11);
		// The field is assigned, not or-ed, so other hidden bits are cleared and the cloak bit
		// alone decides the start state.
		c->hidden = cloaked ? CHRH_CLOAKED : 0;
		if (dead) {
			c->actiontype = ACT_DEAD;
		}
	});
}

std::function<void(aigate::World &)> cloaked(bool yes)
{
	return [yes](aigate::World &w) { EXPECT_EQ((w.chr(C11)->hidden & CHRH_CLOAKED) != 0, yes); };
}

std::string cloakNote(s32 chr, s32 target, s32 on, s32 applied)
{
	return "SCENARIO.GRAPH: AI action chr_set_cloaked chr=" + std::to_string(chr) + " chr_rows=6 target_chr="
			+ std::to_string(target) + " cloaked=" + std::to_string(on) + " timer=0 applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.player_state+ai/ailists.json";
}

const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";

// A row holds its name, list, setup, expected fake calls, ending, note and refusal reasons, then
// the inactive flag and a check of the world. An inactive row repeats a setup with an empty note,
// so it pins the legacy result that the graph path is compared with.
std::vector<Row> rows()
{
	std::vector<Row> r;
	// if_distance_to_gun_less_than
	r.push_back({ "gun: within the distance", "gun_dist_100", gunAt(50, 0, -50), {}, End::Taken,
			gunNote("100.00", 1) });
	// The offset (50, 0, -50) is below 100 on each axis and about 70.7 in a straight line, so it
	// is clearly near.
	r.push_back({ "gun: inactive", "gun_dist_100", gunAt(50, 0, -50), {}, End::Taken, "", {}, true });
	// The offset is exactly 100, and the condition fails: the distance itself is already too far.
	r.push_back({ "gun: too far along z", "gun_dist_100", gunAt(0, 0, 100), {}, End::Consumed, gunNote("100.00", 0) });
	r.push_back({ "gun: 200 above the gun is too high", "gun_dist_100", gunAt(0, 200, 0), {}, End::Consumed,
			gunNote("100.00", 0) });
	r.push_back({ "gun: 200 below the gun is too low", "gun_dist_100", gunAt(0, -200, 0), {}, End::Consumed,
			gunNote("100.00", 0) });
	// Here 199 passes although the list's distance is 100. Height has its own limit, just under
	// 200 both up and down, apart from the distance operand.
	r.push_back({ "gun: 199 below the gun is near", "gun_dist_100", gunAt(0, -199, 0), {}, End::Taken,
			gunNote("100.00", 1) });
	r.push_back({ "gun: a distance of 0 never holds", "gun_dist_0", gunAt(0, 0, 0), {}, End::Consumed,
			gunNote("0.00", 0) });
	// A missing gun behaves like a gap of 0: 0 is less than 100, so the branch is taken, while in
	// the next row 0 is not less than 0.
	r.push_back({ "gun: without a gun any distance above 0 holds, with no note", "gun_dist_100",
			gunAt(0, 0, 0, false), {}, End::Taken, "" });
	r.push_back({ "gun: without a gun a distance of 0 does not hold", "gun_dist_0", gunAt(0, 0, 0, false), {},
			End::Consumed, "" });
	r.push_back({ "gun: without a running character as without a gun", "gun_dist_100", nobody(), {}, End::Taken,
			"" });
	// The position alone would pass, so the consumed command comes from the missing catalog name
	// and not from the distance.
	r.push_back({ "gun: a gun whose model the catalog does not name is refused", "gun_dist_100",
			gunAt(50, 0, -50, true, 43), {}, End::Consumed, "",
			{ "unresolved current gun model catalog id for runtime model 43" } });
	r.push_back({ "gun: a gun prop that is no weapon is refused", "gun_dist_100",
			runsWith(C10, [](aigate::World &w, chrdata *c) { c->gunprop = w.chr(C11)->prop; }), {}, End::Consumed, "",
			{ "current gun prop is type 3 without weapon payload" } });
	// if_player_auto_walk_finished
	r.push_back({ "auto-walk: still walking", "autowalk_done_0", ticking(7), {}, End::Consumed,
			walkNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 1) });
	r.push_back({ "auto-walk: inactive", "autowalk_done_0", ticking(7), {}, End::Consumed, "", {}, true });
	r.push_back({ "auto-walk: finished", "autowalk_done_0", ticking(0), {}, End::Taken,
			walkNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 0) });
	// The tick mode is still 7, so the result shows that the mode is not applied to a character
	// that is no player.
	r.push_back({ "auto-walk: a character that is no player has finished at once", "autowalk_done_11", ticking(7), {},
			End::Taken, walkNote(C11, 6, C11, 0, 0) });
	r.push_back({ "auto-walk: an unknown id is refused", "autowalk_done_77", ticking(0), {}, End::Consumed, "",
			{ MISSING_77 } });
	// if_player_looking_at_object
	r.push_back({ "looking: at the object", "looking_0_2", looking(true), {}, End::Taken, lookNote(PLAYER_CHR, 0, 1, 1) });
	r.push_back({ "looking: inactive", "looking_0_2", looking(true), {}, End::Taken, "", {}, true });
	r.push_back({ "looking: elsewhere", "looking_0_2", looking(false), {}, End::Consumed, lookNote(PLAYER_CHR, 0, 1, 0) });
	r.push_back({ "looking: a character that is no player looks at nothing", "looking_11_2", looking(true), {},
			End::Consumed, lookNote(C11, 6, 0, 0) });
	// Neither a note nor a refusal is expected here, so this path ends before either is written.
	r.push_back({ "looking: the handler steps over a tag outside the stage's tags", "looking_0_9", looking(true), {},
			End::Consumed, "" });
	r.push_back({ "looking: an object without a prop is not looked at", "looking_0_2",
			runsWith(C10, [](aigate::World &w, chrdata *) {
				w.objects[2]->hidden |= OBJHFLAG_TAGGED;
				w.players[0]->lookingatprop.prop = w.objects[2]->prop;
				// The prop is cleared after the player's look target was taken from it. In the
				// other order the player would look at nothing, and the row would no longer test
				// an object that lost its prop.
				w.objects[2]->prop = nullptr;
			}),
			{}, End::Consumed, lookNote(PLAYER_CHR, 0, 0, 0) });
	// chr_copy_properties
	r.push_back({ "copy: copies and jumps", "copy_props_11", copyFrom(4), {}, End::Taken, copyNote(C11, C11, 4, 1, 1),
			{}, false, copied(true, 4) });
	r.push_back({ "copy: inactive", "copy_props_11", copyFrom(4), {}, End::Taken, "", {}, true, copied(true, 4) });
	// A preset of -1 means no pad: found is 0, but the copy still takes place and the command
	// jumps.
	r.push_back({ "copy: a pad preset of -1 is copied and not found", "copy_props_11", copyFrom(-1), {}, End::Taken,
			copyNote(C11, C11, -1, 0, 1), {}, false, copied(true, -1) });
	// The table has 12 pads, numbered 0 to 11, so 12 is the first number outside. The check comes
	// before the copying, and copied(false, 0) proves that no field was written first.
	r.push_back({ "copy: a pad preset outside the table is refused and nothing copied", "copy_props_11", copyFrom(12),
			{}, End::Consumed, "", { "missing runtime pad id 12 (pad rows=12)" }, false, copied(false, 0) });
	r.push_back({ "copy: a source without a model copies nothing", "copy_props_11", copyFrom(4, false), {},
			End::Consumed, copyNote(C11, C11, -1, 0, 0), {}, false, copied(false, 0) });
	r.push_back({ "copy: a departed source copies nothing", "copy_props_103", runs(C10), {}, End::Consumed,
			copyNote(DEPARTED_CHR, -1, -1, 0, 0), {}, false, copied(false, 0) });
	r.push_back({ "copy: a legacy reference is refused", "copy_props_100", runs(C10), {}, End::Consumed, "",
			{ LEGACY_REF }, false, copied(false, 0) });
	r.push_back({ "copy: an unknown id is refused", "copy_props_77", runs(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "copy: no running character", "copy_props_11", nobody(), {}, End::Consumed, "",
			{ "missing destination chr" } });
	// chr_kill
	r.push_back({ "kill: kills the referenced character", "chr_kill_11", runs(C10), {}, End::Consumed,
			killNote(C11, C11, 1), {}, false, killed(C11, true) });
	r.push_back({ "kill: inactive", "chr_kill_11", runs(C10), {}, End::Consumed, "", {}, true, killed(C11, true) });
	// Departed and unknown ids part here: 103 gives a note with applied=0 and no reason, while 77
	// gives a reason and no note.
	r.push_back({ "kill: a departed character is no failure", "chr_kill_103", runs(C10), {}, End::Consumed,
			killNote(DEPARTED_CHR, -1, 0), {} });
	r.push_back({ "kill: a legacy reference is refused and nobody dies", "chr_kill_100", runs(C10), {}, End::Consumed,
			"", { LEGACY_REF }, false, killed(LEGACY_CHR, false) });
	r.push_back({ "kill: an unknown id is refused", "chr_kill_77", runs(C10), {}, End::Consumed, "", { MISSING_77 } });
	// if_target_is_player
	r.push_back({ "target: a player", "target_is_player", targeting(PLAYER_CHR), {}, End::Taken, targetNote(1) });
	r.push_back({ "target: inactive", "target_is_player", targeting(PLAYER_CHR), {}, End::Taken, "", {}, true });
	r.push_back({ "target: a character is no player", "target_is_player", targeting(C11), {}, End::Consumed,
			targetNote(0) });
	r.push_back({ "target: no target is no player", "target_is_player", targeting(-1), {}, End::Consumed,
			targetNote(0) });
	r.push_back({ "target: no running character", "target_is_player", nobody(), {}, End::Consumed, targetNote(0) });
	// toggle_p1p2
	r.push_back({ "toggle: to the co-op player", "toggle_p1p2_11", coop(true, 0), {}, End::Consumed,
			toggleNote(2, 1), {}, false, follows(1) });
	r.push_back({ "toggle: inactive", "toggle_p1p2_11", coop(true, 0), {}, End::Consumed, "", {}, true, follows(1) });
	r.push_back({ "toggle: back to the main player", "toggle_p1p2_11", coop(true, 1), {}, End::Consumed,
			toggleNote(2, 1), {}, false, follows(0) });
	r.push_back({ "toggle: never to a dead co-op player", "toggle_p1p2_11", coop(true, 0, true), {}, End::Consumed,
			"-", {}, false, follows(0) });
	// Character 11 starts at 1 and must stay at 1. A start of 0 could not be told from a reset to
	// the main player.
	r.push_back({ "toggle: without co-op only consumed", "toggle_p1p2_11", coop(false, 1), {}, End::Consumed,
			toggleNote(0, 0), {}, false, follows(1) });
	r.push_back({ "toggle: a legacy reference is refused", "toggle_p1p2_100", coop(true, 0), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// chr_set_p1p2
	r.push_back({ "set p1p2: to the co-op player", "set_p1p2_11_1", coop(true, 0), {}, End::Consumed,
			setNote(PLAYER_CHR + 1, 0, 1, 1), {}, false, follows(1) });
	r.push_back({ "set p1p2: to the main player", "set_p1p2_11_0", coop(true, 1), {}, End::Consumed,
			setNote(PLAYER_CHR, 0, 1, 1), {}, false, follows(0) });
	// The target is recognised as a player, so player_checked is 1, and it is the death that keeps
	// applied at 0.
	r.push_back({ "set p1p2: never to a dead player", "set_p1p2_11_1", coop(true, 0, true), {}, End::Consumed,
			setNote(PLAYER_CHR + 1, 0, 1, 0), {}, false, follows(0) });
	r.push_back({ "set p1p2: a character is no player", "set_p1p2_11_12", coop(true, 0), {}, End::Consumed,
			setNote(C11 + 1, 6, 0, 0), {}, false, follows(0) });
	// The command ends before it resolves anything, so source_chr and resolved_target_chr are -1
	// and both row counts are 0. setNote() fixes other values for these and cannot build this
	// text.
	r.push_back({ "set p1p2: without co-op only consumed", "set_p1p2_11_1", coop(false, 0), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action chr_set_p1p2 chr=11 chr_rows=0 source_chr=-1 target_chr=1 target_chr_rows=0 "
			"resolved_target_chr=-1 player_checked=0 applied=0 source={ai} "
			"backend=graph.ai.action.player_state+ai/ailists.json",
			{}, false, follows(0) });
	// chr_set_cloaked
	r.push_back({ "cloak: cloaks", "cloak_on_11", cloak(false), {}, End::Consumed, cloakNote(C11, C11, 1, 1), {}, false,
			cloaked(true) });
	r.push_back({ "cloak: inactive", "cloak_on_11", cloak(false), {}, End::Consumed, "", {}, true, cloaked(true) });
	r.push_back({ "cloak: uncloaks", "cloak_off_11", cloak(true), {}, End::Consumed, cloakNote(C11, C11, 0, 1), {},
			false, cloaked(false) });
	// The character is resolved, so target_chr is 11, but applied stays 0 and the cloak bit stays
	// clear.
	r.push_back({ "cloak: a dead character is left as it is", "cloak_on_11", cloak(false, true), {}, End::Consumed,
			cloakNote(C11, C11, 1, 0), {}, false, cloaked(false) });
	r.push_back({ "cloak: a character without a prop is left as it is", "cloak_on_102", cloak(false), {},
			End::Consumed, "-" });
	r.push_back({ "cloak: a legacy reference is refused", "cloak_on_100", cloak(false), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// set_autogun_target_team: tag 2 names a plain object, tag 9 none
	r.push_back({ "autogun: another object type is refused", "autogun_team_2", runs(C10), {}, End::Consumed, "",
			{ "runtime setup object tag 2 is source type 3, expected source type 13" } });
	// The legacy path consumes the command for the same object without a reason, so the refusal in
	// the row above belongs to the graph path.
	r.push_back({ "autogun: inactive", "autogun_team_2", runs(C10), {}, End::Consumed, "", {}, true });
	return r;
}

// Adds to the row fixture the two catalog entries, model 42 and weapon 5, through which the gun
// notes turn runtime numbers into names.
class ScenarioAiPropGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		asset_entry *model = assetCatalogRegister("base:model_42", ASSET_MODEL);
		asset_entry *weapon = assetCatalogRegister("base:weapon_5", ASSET_WEAPON);
		// A failed registration ends SetUp here, before the null entry would be dereferenced
		// below.
		ASSERT_TRUE(model && weapon);
		model->runtime_index = 42;
		weapon->runtime_index = 5;
	}
};

TEST_F(ScenarioAiPropGates, Rows)
{
	runRows(rows());
}

TEST_F(ScenarioAiPropGates, AnUnknownAutogunTagIsRefusedAndNothingChanges)
{
	// The mark is set before the handler runs, so that reasons() counts what this one command
	// logged.
	LogMark mark;
	const std::vector<u32> before = world.stream;
	runHandler("autogun_team_9", world.chr(C10), nullptr);
	// The command is a two-byte opcode with the operands 9 and 3, so offset 4 means it was stepped
	// over in full.
	EXPECT_EQ(g_Vars.aioffset, 4u);
	EXPECT_EQ(reasons(mark).size(), 1u);
	EXPECT_EQ(world.stream, before);
}

TEST_F(ScenarioAiPropGates, TheNoteIsWrittenOncePerActivation)
{
	expectNoteOncePerActivation({ { "chr_kill_11", C10, C10, "SCENARIO.GRAPH: AI action chr_kill " },
			{ "target_is_player", C10, C11, "SCENARIO.GRAPH: AI condition if_target_is_player " } });
}

TEST_F(ScenarioAiPropGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	expectNodeCountReported({
		{ "copy_props_11", &scenario_source_graph_state::level_ai_chr_copy_properties_node_count,
				"missing scenario.ai.action.chr_copy_properties node" },
		{ "chr_kill_11", &scenario_source_graph_state::level_ai_chr_kill_node_count,
				"missing scenario.ai.action.chr_kill node" },
		{ "autogun_team_2", &scenario_source_graph_state::level_ai_set_autogun_target_team_node_count,
				"missing scenario.ai.action.set_autogun_target_team node" },
	},
			0, copyFrom(4), [this] {
				// The outer lambda takes the value to compare with, and the lambda it returns does
				// the comparing afterwards. The action type is captured by value, so the later
				// change of the character cannot alter it.
				const auto before = world.chr(C11)->actiontype;
				return [this, before] {
					// The setup gives character 11 a pad preset of 4, so -1 on character 10 proves
					// that the copy was held back.
					EXPECT_EQ(world.chr(C10)->padpreset1, -1) << "nothing copied";
					EXPECT_EQ(world.chr(C11)->actiontype, before) << "nobody killed";
				};
			});
	// The perception check's failure is not fatal: the test still runs.
	expectNodeCountReported({ { "target_is_player", &scenario_source_graph_state::level_ai_if_target_is_player_node_count,
					"missing scenario.ai.condition.if_target_is_player node" } },
			2,
			runsWith(C10, [](aigate::World &w, chrdata *) { aigate::squadFakes().target = w.chr(PLAYER_CHR)->prop; }),
			[] { return [] {}; }, 2);
}

TEST_F(ScenarioAiPropGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// Each list runs under each setup, also those meant for another command: 19 setups by 14 lists
	// make 266 comparisons. Lists whose rows expect a refusal, such as "copy_props_100" and
	// "copy_props_77", are left out, because there the graph path reports where the comparison
	// wants equal results.
	const airows::Setup setups[] = { copyFrom(4), copyFrom(4, false), targeting(PLAYER_CHR), targeting(C11),
		gunAt(50, 0, -50), gunAt(0, 200, 0), gunAt(0, -200, 0), gunAt(0, 0, 0, false), coop(true, 0), coop(true, 1),
		coop(true, 0, true), coop(false, 1), ticking(7), ticking(0), looking(true), looking(false), cloak(false), cloak(true),
		cloak(false, true) };
	for (const airows::Setup &setup : setups) {
		for (const char *list : { "copy_props_11", "copy_props_103", "chr_kill_11", "chr_kill_103", "target_is_player",
				 "gun_dist_100", "gun_dist_0", "toggle_p1p2_11", "autowalk_done_0", "autowalk_done_11", "looking_0_2",
				 "looking_11_2", "cloak_on_11", "cloak_off_11" }) {
			expectSameAsLegacy(list, setup);
		}
	}
}

} // namespace
