// The gates of object interaction (the activation test, use, destroy, the three drops, give, move to a pad) and of
// animation (chr_do_animation and the three surprises) through the character library's handlers, as a table: per
// gate the inactive graph (the legacy path), a success with its note, the refusals and the differences from the
// legacy path; then the performed contract called directly, the node checks and the differential with the legacy
// path.
#include "ai_gate_object_fakes.h"
#include "game/player_tick.h"
#include "scenario_ai_rows_test_util.h"

// Runs AI command lists through the character library's handlers and compares what happens with a
// table. The Lists constructor registers named command lists before the tests start, and the
// builder functions return rows that pair a list name with a setup, the expected calls in order,
// where the list ends, the note, the reported reasons and a final field check. Setups begin with
// at(), which resets the object fakes, so later changes in the same setup survive and earlier rows
// do not leak in. The fixture feeds those rows to runRows, calls the gates directly, and runs the
// same lists with the graph inactive and active to compare calls, offsets and fields.
extern "C" const char *__real_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size);

/* The animation catalog of these tests: animation 700 has a public clip, every other number goes to the catalog
 * itself, which knows none of them. */
extern "C" const char *__wrap_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size)
{
	// The __wrap_ and __real_ prefixes are the linker's --wrap convention: calls to the resolver
	// land here, and the __real_ name reaches the wrapped function. The id, path and size set here
	// reappear literally in animNote, so they must change together.
	if (anim_id == 700) {
		*out_source_path = "mods/gates/anims/anim_700.qvanim";
		*out_clip_size = 4096;
		return "mod:anim_700";
	}
	// Animation 701 takes this way, finds no catalog entry, and gives the row that expects
	// "unresolved character animation catalog id for runtime animation 701".
	return __real_s_aiGraphResolveAnimationCatalogId(action, anim_id, role, out_source_path, out_clip_size);
}

namespace {

using airows::End;
using airows::Row;
using aigate::DEPARTED_CHR;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::PROPLESS_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// The rows spell list names with literal numbers such as "drop_items_11" and "give_103", while
// Lists builds the names from these constants. The values must therefore stay 10 and 11, or the
// rows ask for lists that were never registered.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// No character row may carry this id. MISSING_77 repeats the number as text, so both change
// together.
constexpr s32 UNKNOWN = 77;
// Stands for any player in the activation test. It resolves no character, which is why its notes
// carry chr_rows=0, target_chr=-1 and player_checked=0.
constexpr s32 ANYPLAYER = 243;
// The note builders write this value out as tag=2, so a new tag means new expected notes as well.
constexpr s32 TAG = 2; // object0
// Activation marks in an object's hidden field. The test for character 0 takes the first mark and
// leaves the second; the test for player 1 takes the second, and only while a co-operative game is
// set up.
constexpr u32 BY_VAREK = 0x4000, BY_COOP = 0x40000;

/* A do_animation command: animation, start and end frames, flags, merge, character, speed divisor. */
json anim(s32 animnum, s32 start, s32 end, s32 chr, s32 speed = 2)
{
	// Numbers wider than a byte are split high byte first: 700 becomes 2 and 188 (2 * 256 + 188),
	// and 0xffff becomes 255 and 255. The default speed byte 2 reaches chrTryStartAnim as 0.5.
	return { 0x000b,
		{ animnum >> 8, animnum & 0xff, start >> 8, start & 0xff, end >> 8, end & 0xff, 1, 0, chr, speed } };
}

// The work sits in a constructor because s_Lists is a static object: the lists and the test
// environment are registered during static initialisation, before the test run begins.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// The operands are the character, the object tag and the branch label 7. The id becomes
		// part of the list name, so 243 gives "activated_243".
		for (int id : { ANYPLAYER, PLAYER_CHR, PLAYER_CHR + 1, C11, LEGACY_CHR, UNKNOWN }) {
			addList("activated_" + std::to_string(id), { 0x0063, { id, TAG, 7 } });
		}
		addList("interact", { 0x0065, { TAG } });
		addList("destroy", { 0x0066, { TAG } });
		addList("drop_object", { 0x0067, { TAG } });
		for (int id : { C10, C11, PROPLESS_CHR, LEGACY_CHR, UNKNOWN, PLAYER_CHR, PLAYER_CHR + 1 }) {
			addList("drop_items_" + std::to_string(id), { 0x0068, { id } });
			addList("drop_weapon_" + std::to_string(id), { 0x0069, { id } });
		}
		// Here the tag comes before the character, the other way round from the activation command
		// above.
		for (int id : { C11, LEGACY_CHR, UNKNOWN, DEPARTED_CHR, PLAYER_CHR, PLAYER_CHR + 1 }) {
			addList("give_" + std::to_string(id), { 0x006a, { TAG, id } });
		}
		// The pad number takes two bytes, high byte first, so 0 and 3 mean pad 3.
		addList("move_to_pad_3", { 0x006b, { TAG, 0, 3 } });
		addList("anim_5", anim(700, 5, 0xffff, C11));
		// 0xffff in the start field means frame 0, whereas in the end field it is passed on as -1.
		// This list sets the start to 0xffff and gives a real end frame, 30, to cover both
		// readings.
		addList("anim_first", anim(700, 0xffff, 30, C11));
		// 0xfffe in the start field asks for the last frame, which is 39 for the animation these
		// tests use.
		addList("anim_last", anim(700, 0xfffe, 0xffff, C11));
		addList("anim_speed_0", anim(700, 5, 0xffff, C11, 0));
		addList("anim_player_last", anim(700, 0xfffe, 0xffff, PLAYER_CHR));
		addList("anim_unknown_anim", anim(701, 5, 0xffff, C11));
		addList("anim_legacy_chr", anim(700, 5, 0xffff, LEGACY_CHR));
		addList("anim_unknown_chr", anim(700, 5, 0xffff, UNKNOWN));
		// The three surprises have no operands: they act on the character that runs the list.
		addList("surprised_one_hand", { 0x000d, json::array() });
		addList("surprised_look_around", { 0x000e, json::array() });
		addList("surprised_surrender", { 0x00ff, json::array() });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// Has static lifetime because characters keep a pointer to it after the setup lambda has returned.
// All animated characters share it.
model s_Model;

/* Every setup starts from fresh object fakes and no cutscene overrun. */
airows::Setup at(s32 chrnum, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	// The arguments are captured by value, since the setup runs later, when the row is executed
	// and at() has long returned. The third parameter is unused here.
	return [chrnum, more](aigate::World &w, chrdata **chr, chopperobj **) {
		// Must come before the call of more, which may fill these fakes: giving() sets equips and
		// object() marks an object as destroyed, and a later reset would wipe both.
		aigate::objectFakes() = aigate::ObjectFakes();
		// This is a global outside the world, and animating() sets it to 8. Without the reset,
		// that value would carry over into the next row.
		g_CutsceneFrameOverrun240 = 0;
		*chr = chrnum < 0 ? nullptr : w.chr(chrnum);
		// Tags find only objects marked as tagged.
		w.objects[2]->hidden |= OBJHFLAG_TAGGED;
		// The function is empty by default, and calling an empty std::function throws. It runs
		// last so that it can override anything prepared above.
		if (more) {
			more(w, *chr);
		}
	};
}

defaultobj *obj0(aigate::World &w)
{
	// The object the fakes print as object0 is the one at index 2 of the world's object list, the
	// same one that tag 2 finds.
	return w.objects[2];
}

/* Object0's activation marks, and with coop a co-operative game with player 1. */
airows::Setup marked(u32 bits, bool coop = false)
{
	return at(C10, [bits, coop](aigate::World &w, chrdata *) {
		// The bits are added with an or, so the tagged flag that at() has just set stays; without
		// that flag the tag would not find the object.
		obj0(w)->hidden |= bits;
		// The player number and the player pointer are set together. A number without a pointer is
		// a separate case, which has its own row and reports "missing Co-op player state".
		if (coop) {
			g_Vars.coopplayernum = 1;
			g_Vars.coop = w.players[1];
		}
	});
}

std::function<void(aigate::World &)> marks(u32 bits)
{
	// Compares the two activation bits alone, because hidden also holds the tagged flag and other
	// state that would break a plain comparison.
	return [bits](aigate::World &w) { EXPECT_EQ(obj0(w)->hidden & (BY_VAREK | BY_COOP), bits); };
}

std::string activatedNote(s32 chr, s32 rows, s32 target, s32 checked, s32 result)
{
	// Typical values: a source character gives chr_rows=6 and its own id as the target, a player
	// gives chr_rows=0. player_checked is 1 without a co-op number and 2 with one, and it counts
	// the players tested, not those that matched.
	return "SCENARIO.GRAPH: AI condition if_chr_activated_object chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(target) + " player_checked="
			+ std::to_string(checked) + " tag=2 object_rows=11 result=" + std::to_string(result)
			+ " source={ai} objects={objects} backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json";
}

std::string tagNote(const char *kind, s32 applied)
{
	// Shared by obj_interact and destroy_object. A command that finds nothing to do still writes
	// its note, with applied=0; a refused one expects no note.
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " tag=2 object_rows=11 applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json";
}

/* Object0 with the prop type, flags and model number given (damage 3 of 10). */
airows::Setup object(u8 proptype, u32 flags = 0, s16 modelnum = 1, s32 destroyed = 0)
{
	return at(C10, [=](aigate::World &w, chrdata *) {
		defaultobj *o = obj0(w);
		o->prop->type = proptype;
		o->flags = flags;
		o->modelnum = modelnum;
		// Damage starts at 3 so that outOfPlay can tell an object whose damage was reset to 0 from
		// one that was left alone.
		o->damage = 3;
		o->maxdamage = 10;
		// An entry is made for a nonzero level only, so by default the object stays absent from
		// the map. The rows use levels 1 and 2.
		if (destroyed) {
			aigate::objectFakes().destroyed[o] = destroyed;
		}
	});
}

std::function<void(aigate::World &)> outOfPlay(bool yes)
{
	// Leaving play shows in three places at once: damage back to 0, bit 0x4 in hidden and bit 0x40
	// in hidden2. With false, all three must be untouched; that also holds after objDamage, which
	// appears as a recorded call while damage stays 3.
	return [yes](aigate::World &w) {
		const defaultobj *o = obj0(w);
		EXPECT_EQ(o->damage, yes ? 0 : 3);
		EXPECT_EQ((o->hidden & 0x4) != 0, yes);
		EXPECT_EQ((o->hidden2 & 0x40) != 0, yes);
	};
}

/* Object0 held by the character chrnum (none for -1). */
airows::Setup heldBy(s32 chrnum)
{
	return at(C10, [chrnum](aigate::World &w, chrdata *) {
		// Holding is expressed through the prop tree: the object's prop gets the character's prop
		// as its parent. The character must have a prop for this to mean anything.
		obj0(w)->prop->parent = chrnum < 0 ? nullptr : w.chr(chrnum)->prop;
	});
}

std::function<void(aigate::World &)> dropsItems(s32 chrnum, bool yes)
{
	// Bit 1 of the character's hidden field is the trace a drop leaves on the carrier. With false,
	// the check makes sure a character with nothing to drop does not get it.
	return [chrnum, yes](aigate::World &w) { EXPECT_EQ((w.chr(chrnum)->hidden & 1) != 0, yes); };
}

std::string dropObjectNote(s32 rows, s32 source, s32 applied)
{
	// When no character carries the object, the note reports chr_rows=0 and source_chr=-1.
	return "SCENARIO.GRAPH: AI action drop_object_from_chr tag=2 object_rows=11 chr_rows=" + std::to_string(rows)
			+ " source_chr=" + std::to_string(source) + " applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json";
}

std::string dropNote(const char *kind, s32 chr, s32 rows, s32 target, s32 checked, s32 applied)
{
	// A negative checked value leaves the player_checked field out altogether: chr_drop_items
	// never writes it, while chr_drop_weapon does, with 0 for a character and 1 for a player.
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(target)
			+ (checked < 0 ? "" : " player_checked=" + std::to_string(checked)) + " applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json";
}

/* Object0 of the object type given, held by chrnum (none for -1); chrEquipWeapon answers equips. The type is the
 * setup row's command type, so a weapon changes the stream's row count: those notes go unchecked. */
airows::Setup giving(s32 holder = -1, u8 objtype = OBJTYPE_BASIC, s32 equips = 1)
{
	return at(C10, [=](aigate::World &w, chrdata *) {
		// Set before the command runs, as it decides the weapon path: with 1 the weapon is
		// equipped and no reparenting follows, with 0 it is attached with propReparent after the
		// failed attempt.
		aigate::objectFakes().equips = equips;
		obj0(w)->type = objtype;
		// Puts 3 into the top four bits of hidden, a number that matches neither player 0 nor
		// player 1. givenTo(3) therefore means that no player has taken the object over.
		obj0(w)->hidden |= 0x30000000;
		obj0(w)->prop->parent = holder < 0 ? nullptr : w.chr(holder)->prop;
	});
}

std::function<void(aigate::World &)> givenTo(u32 playernum)
{
	return [playernum](aigate::World &w) {
		// The top four bits hold the number of the receiving player. After a gift to player 1 they
		// go from 3 to 1.
		EXPECT_EQ(obj0(w)->hidden >> 28, playernum);
		EXPECT_EQ(g_Vars.currentplayernum, 0) << "the current player is put back";
	};
}

std::string giveNote(s32 chr, s32 rows, s32 target, s32 checked, s32 applied)
{
	// A receiver that exists as a row but has departed keeps its id in chr, with target_chr=-1 and
	// applied=0.
	return "SCENARIO.GRAPH: AI action give_object_to_chr tag=2 chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(target) + " player_checked="
			+ std::to_string(checked) + " object_rows=11 applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json";
}

/* The characters 11 and 0 with a model and a ground; a cutscene with its overrun when asked. */
airows::Setup animating(bool cutscene = false, bool with_model = true)
{
	return at(C10, [=](aigate::World &w, chrdata *) {
		for (s32 n : { C11, PLAYER_CHR, LEGACY_CHR }) {
			// The null case checks that a character without a model starts no animation but the
			// command is still consumed and noted.
			w.chr(n)->model = with_model ? &s_Model : nullptr;
			w.chr(n)->ground = 12.5f;
			// A nonzero start value makes the effect visible: propUpdate(5) shows that the field
			// was left alone, propUpdate(0) that the cutscene path cleared it.
			w.chr(n)->prop->propupdate240 = 5;
		}
		aigate::objectFakes().cutscene = cutscene ? 1 : 0;
		// The overrun is set even when no cutscene runs, so those rows also prove that it is
		// ignored: the start frame stays 5, and becomes 6 only in a cutscene.
		g_CutsceneFrameOverrun240 = 8;
	});
}

std::string animNote(s32 chr, s32 rows, s32 target, s32 checked, s32 byte10)
{
	// The first value is 1 in all animation rows and is not an id; the id stands in target_chr and
	// again in the last field, which repeats the command's character byte. There is no applied
	// field, so a character without a model gives the same note as one that plays.
	return "SCENARIO.GRAPH: AI action chr_do_animation chr=" + std::to_string(chr) + " chr_rows=" + std::to_string(rows)
			+ " target_chr=" + std::to_string(target) + " player_checked=" + std::to_string(checked)
			+ " anim_id=mod:anim_700 anim_source=mods/gates/anims/anim_700.qvanim clip_bytes=4096 target="
			+ std::to_string(byte10) + " source={ai} backend=graph.ai.action.animation+ai/ailists.json";
}

std::function<void(aigate::World &)> propUpdate(s32 value)
{
	return [value](aigate::World &w) { EXPECT_EQ(w.chr(C11)->prop->propupdate240, value); };
}

std::string surpriseNote(const char *kind, s32 chr, s32 source)
{
	// Here chr tells whether a character is running the list: 1 with its id in source_chr, or 0
	// with source_chr=-1. The row count stays 6 either way.
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " chr=" + std::to_string(chr)
			+ " chr_rows=6 source_chr=" + std::to_string(source)
			+ " source={ai} backend=graph.ai.action.animation+ai/ailists.json";
}

// The count 6 is the world's number of source character rows, also written as chr_rows=6 in the
// notes, so adding a character row changes both.
const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
// Reported when a command names a character by id and the id leads to a legacy one. The command is
// then refused: no calls and no note.
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
// Reported when the legacy character comes from a pointer, as the carrier of an object or the one
// running the list. Unlike the refusal by id, the action still takes place.
const std::string LEGACY_PTR = "runtime character pointer is not source-derived";

std::vector<Row> activationRows()
{
	std::vector<Row> r;
	// The columns are title, list, setup, calls in order, end, note, reasons, whether the graph is
	// inactive, and the field check. An empty note goes with inactive and refused rows, and "-"
	// with rows whose note is not compared.
	r.push_back({ "activated: 243 clears both player bits and branches", "activated_243",
			marked(BY_VAREK | BY_COOP), {}, End::Taken, activatedNote(ANYPLAYER, 0, -1, 0, 1), {}, false, marks(0) });
	r.push_back({ "activated: 243 inactive", "activated_243", marked(BY_VAREK | BY_COOP), {}, End::Taken, "", {}, true,
			marks(0) });
	// No co-operative game is set up here, yet the co-op bit alone is enough for 243, unlike the
	// test for player 1, which needs the game to be co-operative.
	r.push_back({ "activated: 243 with only the co-op bit", "activated_243", marked(BY_COOP), {}, End::Taken,
			activatedNote(ANYPLAYER, 0, -1, 0, 1), {}, false, marks(0) });
	r.push_back({ "activated: 243 with neither bit", "activated_243", marked(0), {}, End::Consumed,
			activatedNote(ANYPLAYER, 0, -1, 0, 0) });
	// Without a prop the test is false and the mark must survive, so it is not lost for a later
	// test.
	r.push_back({ "activated: 243 on an object without a prop", "activated_243",
			at(C10, [](aigate::World &w, chrdata *) {
				obj0(w)->hidden |= BY_VAREK;
				obj0(w)->prop = nullptr;
			}),
			{}, End::Consumed, activatedNote(ANYPLAYER, 0, -1, 0, 0), {}, false, marks(BY_VAREK) });
	r.push_back({ "activated: the main player clears its own bit only", "activated_0", marked(BY_VAREK | BY_COOP), {},
			End::Taken, activatedNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 1), {}, false, marks(BY_COOP) });
	r.push_back({ "activated: the main player inactive", "activated_0", marked(BY_VAREK | BY_COOP), {}, End::Taken, "",
			{}, true, marks(BY_COOP) });
	r.push_back({ "activated: the main player does not take the co-op bit", "activated_0", marked(BY_COOP), {},
			End::Consumed, activatedNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 0), {}, false, marks(BY_COOP) });
	r.push_back({ "activated: the co-op player takes its bit", "activated_1", marked(BY_VAREK | BY_COOP, true), {},
			End::Taken, activatedNote(PLAYER_CHR + 1, 0, PLAYER_CHR + 1, 2, 1), {}, false, marks(BY_VAREK) });
	// The same list succeeds when co-op is on; here the bit must stay set and player_checked falls
	// from 2 to 1.
	r.push_back({ "activated: without co-op player 1 takes nothing", "activated_1", marked(BY_COOP), {}, End::Consumed,
			activatedNote(PLAYER_CHR + 1, 0, PLAYER_CHR + 1, 1, 0), {}, false, marks(BY_COOP) });
	r.push_back({ "activated: a character is no player", "activated_11", marked(BY_VAREK | BY_COOP), {},
			End::Consumed, activatedNote(C11, 6, C11, 1, 0), {}, false, marks(BY_VAREK | BY_COOP) });
	// The report does not stop the test: the main player's bit is still found and cleared, and the
	// branch is taken with result=1.
	r.push_back({ "activated: a missing co-op player state is reported and the test goes on", "activated_0",
			at(C10, [](aigate::World &w, chrdata *) {
				obj0(w)->hidden |= BY_VAREK;
				g_Vars.coopplayernum = 1;
			}),
			{}, End::Taken, activatedNote(PLAYER_CHR, 0, PLAYER_CHR, 2, 1), { "missing Co-op player state" }, false,
			marks(0) });
	r.push_back({ "activated: a legacy reference is refused", "activated_100", marked(BY_VAREK), {}, End::Consumed, "",
			{ LEGACY_REF }, false, marks(BY_VAREK) });
	r.push_back({ "activated: an unknown id is refused", "activated_77", marked(BY_VAREK), {}, End::Consumed, "",
			{ MISSING_77 }, false, marks(BY_VAREK) });
	return r;
}

std::vector<Row> useAndDestroyRows()
{
	std::vector<Row> r;
	// obj_interact
	r.push_back({ "interact: an object", "interact", object(PROPTYPE_OBJ), { "propobjInteract(object0_prop)" },
			End::Consumed, tagNote("obj_interact", 1) });
	r.push_back({ "interact: inactive", "interact", object(PROPTYPE_OBJ), { "propobjInteract(object0_prop)" },
			End::Consumed, "", {}, true });
	r.push_back({ "interact: a weapon", "interact", object(PROPTYPE_WEAPON), { "propobjInteract(object0_prop)" },
			End::Consumed, tagNote("obj_interact", 1) });
	r.push_back({ "interact: a door", "interact", object(PROPTYPE_DOOR), { "doorsActivate(object0_prop,0)" },
			End::Consumed, tagNote("obj_interact", 1) });
	// This is not a refusal: nothing is reported, and the note records applied=0.
	r.push_back({ "interact: another prop type is not used", "interact", object(PROPTYPE_CHR), {}, End::Consumed,
			tagNote("obj_interact", 0) });
	r.push_back({ "interact: an object without a prop", "interact",
			at(C10, [](aigate::World &w, chrdata *) { obj0(w)->prop = nullptr; }), {}, End::Consumed,
			tagNote("obj_interact", 0) });
	// destroy_object
	r.push_back({ "destroy: damages past its health", "destroy", object(PROPTYPE_OBJ),
			{ "objDamage(object0,0.032,pos,34,-1)" }, End::Consumed, tagNote("destroy_object", 1), {}, false,
			outOfPlay(false) });
	r.push_back({ "destroy: inactive", "destroy", object(PROPTYPE_OBJ), { "objDamage(object0,0.032,pos,34,-1)" },
			End::Consumed, "", {}, true });
	// The expected end is the same as for a successful destroy. If the command did not advance
	// here, the list would stay on it.
	r.push_back({ "destroy: a destroyed object is left alone and the handler advances", "destroy",
			object(PROPTYPE_OBJ, 0, 1, 1), {}, End::Consumed, tagNote("destroy_object", 0), {}, false,
			outOfPlay(false) });
	r.push_back({ "destroy: a destroyed object inactive", "destroy", object(PROPTYPE_OBJ, 0, 1, 2), {}, End::Consumed,
			"", {}, true });
	// The flags must end as exactly 0x20000: bit 0x10000 is exchanged for it. The burst replaces
	// the ordinary damage, so no objDamage call is expected.
	r.push_back({ "destroy: model 235 bursts with an explosion and smoke", "destroy",
			object(PROPTYPE_OBJ, 0x10000, 235),
			{ "explosionCreateSimple(object0_prop,pos,1,3,0)", "smokeCreateAtProp(object0_prop,22)" }, End::Consumed,
			tagNote("destroy_object", 1), {}, false,
			[](aigate::World &w) { EXPECT_EQ(obj0(w)->flags, 0x20000u); } });
	r.push_back({ "destroy: model 235 inactive", "destroy", object(PROPTYPE_OBJ, 0x10000, 235),
			{ "explosionCreateSimple(object0_prop,pos,1,3,0)", "smokeCreateAtProp(object0_prop,22)" }, End::Consumed,
			"", {}, true, [](aigate::World &w) { EXPECT_EQ(obj0(w)->flags, 0x20000u); } });
	// Kept as written: the graph takes a 0x1000000 object out of play and records it, the legacy path damages it.
	r.push_back({ "destroy: a 0x1000000 object leaves play and its state is recorded", "destroy",
			object(PROPTYPE_OBJ, 0x1000000), { "objectiveRecordObjectState(object0)" }, End::Consumed,
			tagNote("destroy_object", 1), {}, false, outOfPlay(true) });
	r.push_back({ "destroy: a 0x1000000 object inactive is damaged like any other", "destroy",
			object(PROPTYPE_OBJ, 0x1000000), { "objDamage(object0,0.032,pos,34,-1)" }, End::Consumed, "", {}, true,
			outOfPlay(false) });
	return r;
}

std::vector<Row> dropRows()
{
	std::vector<Row> r;
	// drop_object_from_chr
	r.push_back({ "drop object: its carrier drops it", "drop_object", heldBy(C11), { "objSetDropped(object0_prop,2)" },
			End::Consumed, dropObjectNote(6, C11, 1), {}, false, dropsItems(C11, true) });
	r.push_back({ "drop object: inactive", "drop_object", heldBy(C11), { "objSetDropped(object0_prop,2)" },
			End::Consumed, "", {}, true, dropsItems(C11, true) });
	r.push_back({ "drop object: nobody carries it", "drop_object", heldBy(-1), {}, End::Consumed,
			dropObjectNote(0, -1, 0) });
	// The parent is a valid prop but belongs to a player, so the result is the same as with no
	// parent at all.
	r.push_back({ "drop object: a player prop is no carrier", "drop_object", heldBy(PLAYER_CHR), {}, End::Consumed,
			dropObjectNote(0, -1, 0) });
	// The reason is logged and the drop goes ahead, as the matching call and the bit on character
	// 100 show.
	r.push_back({ "drop object: a legacy carrier is reported and still drops it", "drop_object", heldBy(LEGACY_CHR),
			{ "objSetDropped(object0_prop,2)" }, End::Consumed, "-", { LEGACY_PTR }, false,
			dropsItems(LEGACY_CHR, true) });
	// chr_drop_items
	r.push_back({ "drop items: a character's concealed items", "drop_items_11", at(C10),
			{ "chrDropConcealedItems(chr11)" }, End::Consumed, dropNote("chr_drop_items", C11, 6, C11, -1, 1) });
	r.push_back({ "drop items: inactive", "drop_items_11", at(C10), { "chrDropConcealedItems(chr11)" }, End::Consumed,
			"", {}, true });
	// The character's row exists, so nothing is reported; with no prop there is just nothing to
	// drop, and target_chr is -1.
	r.push_back({ "drop items: a character without a prop", "drop_items_102", at(C10), {}, End::Consumed,
			dropNote("chr_drop_items", PROPLESS_CHR, 6, -1, -1, 0) });
	r.push_back({ "drop items: a legacy reference is refused", "drop_items_100", at(C10), {}, End::Consumed, "",
			{ LEGACY_REF } });
	r.push_back({ "drop items: an unknown id is refused", "drop_items_77", at(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	// chr_drop_weapon: character 10 holds the gun
	r.push_back({ "drop weapon: a character drops what it holds", "drop_weapon_10", at(C11),
			{ "objSetDropped(gun,1)" }, End::Consumed, dropNote("chr_drop_weapon", C10, 6, C10, 0, 1), {}, false,
			dropsItems(C10, true) });
	r.push_back({ "drop weapon: inactive", "drop_weapon_10", at(C11), { "objSetDropped(gun,1)" }, End::Consumed, "", {},
			true, dropsItems(C10, true) });
	r.push_back({ "drop weapon: a character holding nothing", "drop_weapon_11", at(C10), {}, End::Consumed,
			dropNote("chr_drop_weapon", C11, 6, C11, 0, 0), {}, false, dropsItems(C11, false) });
	// The "@p0" suffix names the current player at the moment of the call, which is how these rows
	// catch work done for the wrong player.
	r.push_back({ "drop weapon: the main player drops its gun", "drop_weapon_0", at(C10),
			{ "invRemoveItemByNum(5)@p0", "bgunCycleBack()@p0" }, End::Consumed,
			dropNote("chr_drop_weapon", PLAYER_CHR, 0, PLAYER_CHR, 1, 1) });
	// The inventory and gun calls work on the current player, so player 1 must be made current
	// around them and player 0 restored afterwards. The final check covers the restoring.
	r.push_back({ "drop weapon: player 1 drops its gun as player 1", "drop_weapon_1", at(C10),
			{ "invRemoveItemByNum(5)@p1", "bgunCycleBack()@p1" }, End::Consumed,
			dropNote("chr_drop_weapon", PLAYER_CHR + 1, 0, PLAYER_CHR + 1, 1, 1), {}, false,
			[](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, 0); } });
	r.push_back({ "drop weapon: player 1 inactive", "drop_weapon_1", at(C10),
			{ "invRemoveItemByNum(5)@p1", "bgunCycleBack()@p1" }, End::Consumed, "", {}, true });
	// The body still exists but the player table no longer lists it, so the slot search ends at
	// -1. The command must stop before any inventory call.
	r.push_back({ "drop weapon: a player body in no slot is refused", "drop_weapon_1",
			at(C10, [](aigate::World &, chrdata *) { g_Vars.players[1] = nullptr; }), {}, End::Consumed, "",
			{ "player slot -1 is outside runtime player table" } });
	r.push_back({ "drop weapon: a legacy reference is refused", "drop_weapon_100", at(C10), {}, End::Consumed, "",
			{ LEGACY_REF } });
	return r;
}

std::vector<Row> giveAndMoveRows()
{
	std::vector<Row> r;
	// The order matters to the comparison: a free object leaves its rooms and the prop list and is
	// disabled before it is attached to the receiver.
	const std::vector<std::string> toChr = { "propDeregisterRooms(object0_prop)", "propDelist(object0_prop)",
		"propDisable(object0_prop)", "propReparent(object0_prop,prop11)" };
	r.push_back({ "give: to a character, out of the world", "give_11", giving(), toChr, End::Consumed,
			giveNote(C11, 6, C11, 0, 1), {}, false, givenTo(3) });
	r.push_back({ "give: to a character inactive", "give_11", giving(), toChr, End::Consumed, "", {}, true });
	// A held object is not in the world by itself, so a single objDetach takes the place of the
	// three removal calls.
	r.push_back({ "give: from a holder to a character", "give_11", giving(C10),
			{ "objDetach(object0_prop)", "propReparent(object0_prop,prop11)" }, End::Consumed,
			giveNote(C11, 6, C11, 0, 1) });
	r.push_back({ "give: a weapon is equipped", "give_11", giving(-1, OBJTYPE_WEAPON),
			{ "propDeregisterRooms(object0_prop)", "propDelist(object0_prop)", "propDisable(object0_prop)",
					"chrEquipWeapon(object0,chr11)" },
			End::Consumed, "-" });
	r.push_back({ "give: a weapon that cannot be equipped is attached", "give_11", giving(-1, OBJTYPE_WEAPON, 0),
			{ "propDeregisterRooms(object0_prop)", "propDelist(object0_prop)", "propDisable(object0_prop)",
					"chrEquipWeapon(object0,chr11)", "propReparent(object0_prop,prop11)" },
			End::Consumed, "-" });
	r.push_back({ "give: to the main player", "give_0", giving(),
			{ "propPickupByPlayer(object0_prop,0)@p0", "propExecuteTickOperation(object0_prop,3)" }, End::Consumed,
			giveNote(PLAYER_CHR, 0, PLAYER_CHR, 1, 1), {}, false, givenTo(0) });
	// A held object needs more steps than a free one before the pickup: it is detached, freed from
	// any embedment or projectile, and activated. The pickup itself runs as player 1.
	r.push_back({ "give: to player 1 from a holder, as player 1", "give_1", giving(C10),
			{ "objDetach(object0_prop)", "objFreeEmbedmentOrProjectile(object0_prop)", "propActivate(object0_prop)",
					"propPickupByPlayer(object0_prop,0)@p1", "propExecuteTickOperation(object0_prop,3)" },
			End::Consumed, giveNote(PLAYER_CHR + 1, 0, PLAYER_CHR + 1, 1, 1), {}, false, givenTo(1) });
	r.push_back({ "give: to player 1 inactive", "give_1", giving(C10),
			{ "objDetach(object0_prop)", "objFreeEmbedmentOrProjectile(object0_prop)", "propActivate(object0_prop)",
					"propPickupByPlayer(object0_prop,0)@p1", "propExecuteTickOperation(object0_prop,3)" },
			End::Consumed, "", {}, true, givenTo(1) });
	// No call may come before the receiver check, otherwise the object would be taken out of the
	// world and given to nobody. The 3 in its top bits shows that it was not touched.
	r.push_back({ "give: a departed receiver gets nothing", "give_103", giving(), {}, End::Consumed,
			giveNote(DEPARTED_CHR, 6, -1, 0, 0), {}, false, givenTo(3) });
	r.push_back({ "give: an object without a prop is not given", "give_11",
			at(C10, [](aigate::World &w, chrdata *) { obj0(w)->prop = nullptr; }), {}, End::Consumed,
			giveNote(C11, 6, C11, 0, 0) });
	// The legacy path gives to any character it finds.
	r.push_back({ "give: a legacy receiver is refused", "give_100", giving(), {}, End::Consumed, "", { LEGACY_REF },
			false, givenTo(3) });
	// The inactive counterpart of the refusal above: the same list performs the full transfer to
	// character 100. This difference keeps give_100 out of the comparison with the legacy path.
	r.push_back({ "give: a legacy receiver inactive", "give_100", giving(),
			{ "propDeregisterRooms(object0_prop)", "propDelist(object0_prop)", "propDisable(object0_prop)",
					"propReparent(object0_prop,prop100)" },
			End::Consumed, "", {}, true });
	r.push_back({ "give: an unknown id is refused", "give_77", giving(), {}, End::Consumed, "", { MISSING_77 } });
	// object_move_to_pad: pad 3 lies at x 30 in room 1
	const std::string move = "func0f06a730(object0,30,1,-1,centre=pos)";
	r.push_back({ "move: to the pad", "move_to_pad_3", at(C10), { move }, End::Consumed,
			"SCENARIO.GRAPH: AI action object_move_to_pad tag=2 object_rows=11 pad=3 found=1 pad_rows=12 applied=1 "
			"source={ai} objects={objects} pads={pads} "
			"backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json+pads.json" });
	r.push_back({ "move: inactive", "move_to_pad_3", at(C10), { move }, End::Consumed, "", {}, true });
	// The pad is still looked up and found, so found=1 stands beside applied=0.
	r.push_back({ "move: an object without a prop stays", "move_to_pad_3",
			at(C10, [](aigate::World &w, chrdata *) { obj0(w)->prop = nullptr; }), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action object_move_to_pad tag=2 object_rows=11 pad=3 found=1 pad_rows=12 applied=0 "
			"source={ai} objects={objects} pads={pads} "
			"backend=graph.ai.action.object_interaction+ai/ailists.json+objects.json+pads.json" });
	return r;
}

std::vector<Row> animationRows()
{
	std::vector<Row> r;
	// The arguments after the character are animation 700, start 5, end -1 from 0xffff, flags 1,
	// merge 0 and speed 0.5 from the divisor 2.
	const std::string at5 = "chrTryStartAnim(chr11,700,5,-1,1,0,0.5)";
	r.push_back({ "anim: plays from its start frame", "anim_5", animating(), { at5 }, End::Consumed,
			animNote(1, 6, C11, 0, C11), {}, false, propUpdate(5) });
	r.push_back({ "anim: inactive", "anim_5", animating(), { at5 }, End::Consumed, "", {}, true });
	r.push_back({ "anim: 0xffff starts at frame 0, an end frame is kept", "anim_first", animating(),
			{ "chrTryStartAnim(chr11,700,0,30,1,0,0.5)" }, End::Consumed, animNote(1, 6, C11, 0, C11) });
	r.push_back({ "anim: 0xfffe starts at the last frame and shows it at once", "anim_last", animating(),
			{ "chrTryStartAnim(chr11,700,39,-1,1,0,0.5)", "chr0f0220ec(chr11,1,1)" }, End::Consumed,
			animNote(1, 6, C11, 0, C11) });
	r.push_back({ "anim: 0xfffe inactive", "anim_last", animating(),
			{ "chrTryStartAnim(chr11,700,39,-1,1,0,0.5)", "chr0f0220ec(chr11,1,1)" }, End::Consumed, "", {}, true });
	r.push_back({ "anim: in a cutscene the start catches up with the overrun", "anim_5", animating(true),
			{ "chrTryStartAnim(chr11,700,6,-1,1,0,0.5)" }, End::Consumed, animNote(1, 6, C11, 0, C11), {}, false,
			propUpdate(0) });
	r.push_back({ "anim: the overrun inactive", "anim_5", animating(true),
			{ "chrTryStartAnim(chr11,700,6,-1,1,0,0.5)" },
			End::Consumed, "", {}, true, propUpdate(0) });
	// The start is already the last frame, so adding the overrun would run past the end. It stays
	// 39, though propupdate240 is still cleared.
	r.push_back({ "anim: in a cutscene the last frame takes no overrun", "anim_last", animating(true),
			{ "chrTryStartAnim(chr11,700,39,-1,1,0,0.5)", "chr0f0220ec(chr11,1,1)" }, End::Consumed,
			animNote(1, 6, C11, 0, C11), {}, false, propUpdate(0) });
	// The byte is a divisor, so 0 needs a case of its own and gives speed 1.
	r.push_back({ "anim: a speed byte of 0 plays at full speed", "anim_speed_0", animating(),
			{ "chrTryStartAnim(chr11,700,5,-1,1,0,1)" }, End::Consumed, animNote(1, 6, C11, 0, C11) });
	r.push_back({ "anim: a player shown at its last frame takes the body's ground", "anim_player_last", animating(),
			{ "chrTryStartAnim(chr0,700,39,-1,1,0,0.5)", "chr0f0220ec(chr0,1,1)" }, End::Consumed,
			animNote(1, 0, PLAYER_CHR, 1, PLAYER_CHR), {}, false, [](aigate::World &w) {
				// The body's ground of 12.5 must reach both fields of the player's own state,
				// which is why this case needs a valid player slot.
				EXPECT_FLOAT_EQ(w.players[0]->vv_ground, 12.5f);
				EXPECT_FLOAT_EQ(w.players[0]->vv_manground, 12.5f);
			} });
	// Uses at() and sets the model by hand, so that a missing model cannot be what stops the
	// animation. The missing slot is noticed before chrTryStartAnim, so no call is expected.
	r.push_back({ "anim: a player body in no slot is refused at its last frame", "anim_player_last",
			at(C10, [](aigate::World &w, chrdata *) {
				w.chr(PLAYER_CHR)->model = &s_Model;
				g_Vars.players[0] = nullptr;
			}),
			{}, End::Consumed, "", { "player slot -1 is outside runtime player table" } });
	r.push_back({ "anim: a character without a model plays nothing", "anim_5", animating(false, false), {},
			End::Consumed, animNote(1, 6, C11, 0, C11) });
	r.push_back({ "anim: an animation without a public clip is refused", "anim_unknown_anim", animating(), {},
			End::Consumed, "", { "unresolved character animation catalog id for runtime animation 701" } });
	r.push_back({ "anim: the legacy path plays any animation number", "anim_unknown_anim", animating(),
			{ "chrTryStartAnim(chr11,701,5,-1,1,0,0.5)" }, End::Consumed, "", {}, true });
	r.push_back({ "anim: a legacy character is refused", "anim_legacy_chr", animating(), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// The legacy path acts on whatever chrFindById finds, without checks.
	r.push_back({ "anim: the legacy path animates a legacy character", "anim_legacy_chr", animating(),
			{ "chrTryStartAnim(chr100,700,5,-1,1,0,0.5)" }, End::Consumed, "", {}, true });
	r.push_back({ "anim: an unknown id is refused", "anim_unknown_chr", animating(), {}, End::Consumed, "",
			{ MISSING_77 } });
	// The surprises
	const std::pair<const char *, const char *> kinds[] = { { "surprised_one_hand", "be_surprised_one_hand" },
		{ "surprised_look_around", "be_surprised_look_around" }, { "surprised_surrender", "be_surprised_surrender" } };
	// Runs parallel to kinds: entry i here must be the function behind entry i there, as the loop
	// joins them by index.
	const char *tries[] = { "chrTrySurprisedOneHand", "chrTrySurprisedLookAround", "chrTrySurprisedSurrender" };
	for (size_t i = 0; i < 3; i++) {
		const std::string call = std::string(tries[i]) + "(chr11)";
		r.push_back({ "surprise: the running character", kinds[i].first, at(C11), { call }, End::Consumed,
				surpriseNote(kinds[i].second, 1, C11) });
		r.push_back({ "surprise: inactive", kinds[i].first, at(C11), { call }, End::Consumed, "", {}, true });
		// A chrnum of -1 makes at() leave the running character null. The command must cope with
		// that, write chr=0 and advance.
		r.push_back({ "surprise: nobody running only consumes", kinds[i].first, at(-1), {}, End::Consumed,
				surpriseNote(kinds[i].second, 0, -1) });
		r.push_back({ "surprise: a legacy character is reported and still surprised", kinds[i].first, at(LEGACY_CHR),
				{ std::string(tries[i]) + "(chr100)" }, End::Consumed, "-", { LEGACY_PTR } });
	}
	// Without the setup character source the check answers 0 and the legacy path runs.
	r.push_back({ "surprise: without the setup character source the legacy path runs", "surprised_one_hand",
			at(C11, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.setup_fields_path[0] = '\0'; }),
			{ "chrTrySurprisedOneHand(chr11)" }, End::Consumed, "",
			{ "missing setup.fields.json or spawns.json source" } });
	return r;
}

// Adds this family's field snapshot to the shared row runner, so a difference in state is caught
// even when the calls agree.
class ScenarioAiObjectGates : public airows::RowTest {
protected:
	/* The objects' and characters' fields these commands write. */
	std::vector<std::string> objectState()
	{
		std::vector<std::string> out;
		for (const defaultobj *o : world.objects) {
			out.push_back(aigate::name(o) + " hidden=" + std::to_string(o->hidden) + " hidden2="
					+ std::to_string(o->hidden2) + " flags=" + std::to_string(o->flags) + " damage="
					+ std::to_string(o->damage));
		}
		for (const chrdata &c : world.slots) {
			out.push_back("chr" + std::to_string(c.chrnum) + " hidden=" + std::to_string(c.hidden));
		}
		// Reads the world's own player objects, not g_Vars.players, whose entries some setups set
		// to null.
		for (const player *p : world.players) {
			out.push_back("ground=" + std::to_string(p->vv_ground) + "," + std::to_string(p->vv_manground));
		}
		// Included so that a gate that switches to another player and does not switch back shows
		// up as a difference.
		out.push_back("current=" + std::to_string(g_Vars.currentplayernum));
		return out;
	}

	/* The calls, the end offset and the fields after a list run with the graph inactive and active. */
	void expectSameAsLegacy(const std::string &list, const airows::Setup &setup)
	{
		// Both snapshots are needed: objectState covers what these commands write to objects,
		// characters and players, chrState adds the fixture's general character state.
		expectSameAsLegacyBy(list, setup, { [this] { return objectState(); }, [this] { return chrState(); } });
	}
};

TEST_F(ScenarioAiObjectGates, ActivationRows)
{
	runRows(activationRows());
}

TEST_F(ScenarioAiObjectGates, UseAndDestroyRows)
{
	runRows(useAndDestroyRows());
}

TEST_F(ScenarioAiObjectGates, DropRows)
{
	runRows(dropRows());
}

TEST_F(ScenarioAiObjectGates, GiveAndMoveRows)
{
	runRows(giveAndMoveRows());
}

TEST_F(ScenarioAiObjectGates, AnimationRows)
{
	runRows(animationRows());
}

/* The performed contract: the gate never moves the offset, whether it acted or refused; the handler advances. */
TEST_F(ScenarioAiObjectGates, ThePerformedGatesNeverMoveTheOffset)
{
	aigate::objectFakes() = aigate::ObjectFakes();
	obj0(world)->hidden |= OBJHFLAG_TAGGED;
	g_Vars.chrdata = world.chr(C10);
	// Any recognisable start will do; 40 is compared again after the successes, the refusals and
	// the inactive calls.
	g_Vars.aioffset = 40;
	LogMark mark;
	// The result 1 means that the gate has dealt with the command and the legacy path must not
	// run, also for a refusal.
	EXPECT_EQ(scenarioSourceAiGraphExecuteObjInteract(TAG), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteDestroyObject(TAG), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteDropObjectFromChr(TAG), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteChrDropItems(world.chr(C10), C11), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteChrDropWeapon(world.chr(C10), C11), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteGiveObjectToChr(world.chr(C10), TAG, C11), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteObjectMoveToPad(TAG, 3), 1);
	EXPECT_EQ(g_Vars.aioffset, 40u);
	EXPECT_TRUE(reasons(mark).empty());
	// Refusals: a pad equal to the pad count, an unknown receiver, a legacy character; nothing done.
	aigate::fakes().calls.clear();
	// There are 12 pad rows, numbered 0 to 11, so 12 is the first number outside the range.
	EXPECT_EQ(scenarioSourceAiGraphExecuteObjectMoveToPad(TAG, 12), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteGiveObjectToChr(world.chr(C10), TAG, UNKNOWN), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteChrDropItems(world.chr(C10), LEGACY_CHR), 1);
	EXPECT_EQ(scenarioSourceAiGraphExecuteObjInteract(-1), 1);
	EXPECT_EQ(g_Vars.aioffset, 40u);
	// The call list was cleared after the successful calls, so an empty list here speaks for the
	// refusals alone.
	EXPECT_TRUE(aigate::fakes().calls.empty());
	// The activation test under the handled contract takes its false branch on a refused tag.
	obj0(world)->hidden |= BY_VAREK;
	EXPECT_EQ(scenarioSourceAiGraphExecuteIfChrActivatedObject(ANYPLAYER, -1, 7), 1);
	// The condition does move the offset itself: it steps over its five bytes, two for the command
	// and three operands, from 40 to 45. The check below shows that the mark is left in place.
	EXPECT_EQ(g_Vars.aioffset, 45u);
	EXPECT_EQ(obj0(world)->hidden & BY_VAREK, BY_VAREK);
	g_Vars.aioffset = 40;
	// The order follows the calls above. The invalid tag appears twice, once from the use command
	// and once from the activation test.
	EXPECT_EQ(reasons(mark), (std::vector<std::string>{ "missing runtime pad id 12 (pad rows=12)", MISSING_77,
									 LEGACY_REF, "invalid setup object tag -1", "invalid setup object tag -1" }));
	// Inactive: every gate answers 0.
	memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
	// With the graph state zeroed the gates answer 0, which hands the command to the legacy path.
	// They must leave the offset at 40 for it.
	EXPECT_EQ(scenarioSourceAiGraphExecuteObjInteract(TAG), 0);
	EXPECT_EQ(scenarioSourceAiGraphExecuteObjectMoveToPad(TAG, 3), 0);
	EXPECT_EQ(scenarioSourceAiGraphExecuteIfChrActivatedObject(ANYPLAYER, TAG, 7), 0);
	EXPECT_EQ(scenarioSourceAiGraphExecuteChrDoAnimation(world.chr(C10), 700, 5, 0xffff, 0, 0, C11, 1), 0);
	EXPECT_EQ(scenarioSourceAiGraphExecuteBeSurprisedSurrender(world.chr(C10)), 0);
	EXPECT_EQ(g_Vars.aioffset, 40u);
}

TEST_F(ScenarioAiObjectGates, TheNoteIsWrittenOncePerActivation)
{
	// Two characters run each list, and the note must still appear once. The space after each
	// command name ends the match at the whole name.
	expectNoteOncePerActivation({ { "interact", C10, C11, "SCENARIO.GRAPH: AI action obj_interact " },
			{ "activated_243", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_activated_object " },
			{ "drop_items_11", C10, C11, "SCENARIO.GRAPH: AI action chr_drop_items " },
			{ "anim_5", C10, C11, "SCENARIO.GRAPH: AI action chr_do_animation " },
			{ "surprised_one_hand", C10, C11, "SCENARIO.GRAPH: AI action be_surprised_one_hand " },
			{ "surprised_look_around", C10, C11, "SCENARIO.GRAPH: AI action be_surprised_look_around " } });
}

TEST_F(ScenarioAiObjectGates, ANodeCountOtherThanOneIsReportedAndTheGatesGoOn)
{
	// The object family's failure is not fatal: the command is still performed, and the handler advances.
	using G = scenario_source_graph_state;
	expectNodeCountReported({ { "interact", &G::level_ai_obj_interact_node_count,
									"missing scenario.ai.action.obj_interact node" },
									{ "drop_items_11", &G::level_ai_chr_drop_items_node_count,
											"missing scenario.ai.action.chr_drop_items node" },
									{ "move_to_pad_3", &G::level_ai_object_move_to_pad_node_count,
											"missing scenario.ai.action.object_move_to_pad node" },
									{ "surprised_surrender", &G::level_ai_be_surprised_surrender_node_count,
											"missing scenario.ai.action.be_surprised_surrender node" } },
			0, at(C11), [] {
				// The four lists above were chosen to make exactly one call each, so a count of 1
				// proves that the command was performed once despite the report.
				return [] { EXPECT_EQ(aigate::fakes().calls.size(), 1u) << "performed all the same"; };
			});
	expectNodeCountReported({ { "activated_243", &G::level_ai_if_chr_activated_object_node_count,
									"missing scenario.ai.condition.if_chr_activated_object node" } },
			2, marked(BY_VAREK),
			[this] { return [this] { EXPECT_EQ(obj0(world)->hidden & (BY_VAREK | BY_COOP), 0u); }; }, 2);
	// The animation's failure is a refusal: consumed, nothing played.
	expectNodeCountReported({ { "anim_5", &G::level_ai_chr_do_animation_node_count,
									"missing scenario.ai.action.chr_do_animation node" } },
			0, animating(), [] { return [] { EXPECT_TRUE(aigate::fakes().calls.empty()); }; });
}

TEST_F(ScenarioAiObjectGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// Each setup is combined with each list, even where they have nothing to do with one another:
	// 17 setups by 26 lists give 442 comparisons. The cases that differ on purpose are left out:
	// ids 77 and 100, animation 701 and the 0x1000000 object.
	const airows::Setup setups[] = { marked(BY_VAREK | BY_COOP), marked(BY_COOP, true), marked(BY_VAREK, true),
		marked(0), object(PROPTYPE_OBJ), object(PROPTYPE_DOOR), object(PROPTYPE_OBJ, 0x10000, 235),
		object(PROPTYPE_OBJ, 0, 1, 1), heldBy(C11), heldBy(-1), giving(), giving(C10), giving(-1, OBJTYPE_WEAPON),
		giving(-1, OBJTYPE_WEAPON, 0), animating(), animating(true), animating(false, false) };
	for (const airows::Setup &setup : setups) {
		for (const char *list : { "activated_243", "activated_0", "activated_1", "activated_11", "interact", "destroy",
				 "drop_object", "drop_items_11", "drop_items_102", "drop_weapon_10", "drop_weapon_11", "drop_weapon_0",
				 "drop_weapon_1", "give_11", "give_0", "give_1", "give_103", "move_to_pad_3", "anim_5", "anim_first",
				 "anim_last", "anim_speed_0", "anim_player_last", "surprised_one_hand", "surprised_look_around",
				 "surprised_surrender" }) {
			expectSameAsLegacy(list, setup);
		}
	}
}

} // namespace
