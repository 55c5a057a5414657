// The gates of spawning and equipment (spawn_chr_at_pad, spawn_chr_at_chr, try_equip_weapon, try_equip_hat,
// set_obj_image, object_do_animation, set_door_open) through the
// character library's handlers, as a table: per gate the inactive graph (the legacy path), a success with its note,
// the refusals and the differences from the legacy path; then the note once per activation, the node checks and the
// differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <set>

#include "ai_gate_object_fakes.h"
#include "game/player_tick.h"
#include "game/propobj.h"
#include "lib/ailist.h"
#include "lib/anim.h"
#include "lib/model.h"

// Under the GNU linker's --wrap option a call to a wrapped function lands in its __wrap_ twin,
// while the __real_ name reaches the original. The wrappers below use this to answer for a few
// numbers and pass the rest on, so an id left out of them runs through the catalog's own refusal.
extern "C" const char *__real_s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role);

/* The model catalog of these tests: model 300 is a hat of a mod, 100 and 264 guns, every other number goes to the
 * catalog itself, which knows none of them. */
extern "C" const char *__wrap_s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role)
{
	// 300 is the model that can be equipped as a hat here. The neighbouring 301 falls through to
	// the real resolver, which gives the refusal that the rows for hat 301 and weapon model 301
	// expect.
	if (modelnum == 300) {
		return "mod:hat_300";
	}
	// 100 is the model the weapon commands ask for, and 264 is the one handed out when the rockets
	// cheat replaces it.
	if (modelnum == 100 || modelnum == 264) {
		return modelnum == 100 ? "mod:gun_100" : "mod:gun_264";
	}
	return __real_s_aiGraphResolveModelCatalogId(action, modelnum, role);
}

extern "C" const char *__real_s_aiGraphResolveWeaponCatalogId(const char *action, s32 weaponnum, const char *role);

/* The weapon catalog of these tests: weapons 5, 16, 24 and 29 are known, every other number goes to the catalog. */
extern "C" const char *__wrap_s_aiGraphResolveWeaponCatalogId(const char *action, s32 weaponnum, const char *role)
{
	switch (weaponnum) {
	case 5: return "mod:weapon_5";
	case 16: return "mod:weapon_16";
	case 24: return "mod:weapon_24";
	case 29: return "mod:weapon_29";
	default: return __real_s_aiGraphResolveWeaponCatalogId(action, weaponnum, role);
	}
}

extern "C" const char *__real_s_aiGraphResolveBodyCatalogId(const char *action, s32 bodynum, const char *role);
extern "C" const char *__real_s_aiGraphResolveHeadCatalogId(const char *action, s32 headnum, const char *role);
extern "C" const char *__real_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size);

/* The body, head and animation catalogs of these tests: body 20, head 5 and animation 700 are known; every other
 * number goes to the catalog itself (head -1 is a random head there). */
extern "C" const char *__wrap_s_aiGraphResolveBodyCatalogId(const char *action, s32 bodynum, const char *role)
{
	return bodynum == 20 ? "mod:body_20" : __real_s_aiGraphResolveBodyCatalogId(action, bodynum, role);
}

extern "C" const char *__wrap_s_aiGraphResolveHeadCatalogId(const char *action, s32 headnum, const char *role)
{
	return headnum == 5 ? "mod:head_5" : __real_s_aiGraphResolveHeadCatalogId(action, headnum, role);
}

extern "C" const char *__wrap_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size)
{
	// The two out parameters are filled here for animation 700 alone. animNote() expects exactly
	// these values back as anim_source and clip_bytes, so a change here has to be made there as
	// well.
	if (anim_id == 700) {
		*out_source_path = "mods/gates/anims/anim_700.qvanim";
		*out_clip_size = 4096;
		return "mod:anim_700";
	}
	return __real_s_aiGraphResolveAnimationCatalogId(action, anim_id, role, out_source_path, out_clip_size);
}

namespace {

// These statics steer the fakes below and outlive a single row. at() resets the cheats, the
// difficulty and the two made flags before a row's own changes, so that one row's choice does not
// leak into the next.
std::set<s32> s_Cheats;
s32 s_Difficulty = 0;
bool s_WeaponMade = true;
bool s_HatMade = true;
// Stands for both a created weapon and a created hat. The fakes hand out its address simply to be
// non-null; its fields are left unset.
prop s_HatProp;
aigate::World *s_World = nullptr;
// Null until spawning() sets it. at() does not reset it, so a row that spawns has to go through
// spawning() to get a known result.
prop *s_SpawnBack = nullptr; // what a spawn hands back
anim s_InstancedAnim;
bool s_AnimInstanced = true;

// Formats with %g, so 10 prints as "10" and one half as "0.5". std::to_string would give
// "10.000000", which the expected call texts do not use.
std::string s_num(f32 v)
{
	char b[32];
	snprintf(b, sizeof(b), "%g", v);
	return b;
}

} // namespace

/* The cheats and difficulty a row sets, and recording fakes of the weapon, hat, screen, door tile and portal
 * operations; strong definitions replace the weak ones. */
extern "C" {

s32 __wrap_cheatIsActive(s32 cheat)
{
	return s_Cheats.count(cheat) ? 1 : 0;
}

s32 __wrap_lvGetDifficulty(void)
{
	return s_Difficulty;
}

// Records the call as text before answering with s_SpawnBack. The list pointer is reduced to
// "list" or "nolist", because an address could not be written into an expected string. The flags
// are printed in decimal, so 0x10 in the command shows up as 16.
prop *__wrap_chrSpawnAtPad(chrdata *basechr, s32 body, s32 head, s32 pad_id, u8 *ailist, u32 spawnflags)
{
	QV_GATE_CALL("chrSpawnAtPad(" + aigate::name(basechr) + "," + std::to_string(body) + "," + std::to_string(head)
			+ "," + std::to_string(pad_id) + "," + (ailist ? "list" : "nolist") + "," + std::to_string(spawnflags)
			+ ")");
	return s_SpawnBack;
}

prop *__wrap_chrSpawnAtChr(chrdata *basechr, s32 body, s32 head, u32 chrnum, u8 *ailist, u32 spawnflags)
{
	QV_GATE_CALL("chrSpawnAtChr(" + aigate::name(basechr) + "," + std::to_string(body) + "," + std::to_string(head)
			+ "," + std::to_string(chrnum) + "," + (ailist ? "list" : "nolist") + "," + std::to_string(spawnflags)
			+ ")");
	return s_SpawnBack;
}

/* The list numbers of these tests: 0x0401 is a list of the stage, any other none. */
u8 *__wrap_ailistFindById(s32 ailistid)
{
	// Static, so that the pointer handed out stays valid after the call returns. Callers here are
	// told apart by whether they got a list, not by what it holds.
	static u8 list[4] = { 0, 4, 0, 0 };
	return ailistid == 0x0401 ? list : nullptr;
}

// With s_AnimInstanced false this plays an exhausted supply of instances: the request is still
// recorded, but null comes back.
anim *__wrap_modelmgrInstantiateAnim(void)
{
	QV_GATE_CALL("modelmgrInstantiateAnim()");
	return s_AnimInstanced ? &s_InstancedAnim : nullptr;
}

// Told apart by address: the instance handed out by modelmgrInstantiateAnim() prints as
// "instanced", and any other pointer as "own". This shows whether a model kept its animation or
// was given a new one.
void __wrap_animInit(anim *a)
{
	QV_GATE_CALL(std::string("animInit(") + (a == &s_InstancedAnim ? "instanced" : "own") + ")");
}

void __wrap_modelSetAnimation(model *m, s16 animnum, s32 flip, f32 startframe, f32 speed, f32 merge)
{
	QV_GATE_CALL("modelSetAnimation(" + aigate::name(m) + "," + std::to_string(animnum) + "," + std::to_string(flip)
			+ "," + s_num(startframe) + "," + s_num(speed) + "," + s_num(merge) + ")");
}

void __wrap_modelSetAnimScale(model *m, f32 scale)
{
	QV_GATE_CALL("modelSetAnimScale(" + aigate::name(m) + "," + s_num(scale) + ")");
}

// A fixed value keeps the expected calls constant: started() expects a scale of 50 under this 2
// and the model scale of 0.25 that animating() sets.
f32 __wrap_bgGetStageTranslationThing(void)
{
	return 2.0f;
}

// Declared without the __wrap_ prefix because it replaces a weak definition at link time. The
// flags are recorded in decimal: 0x10000001 becomes 268435457, the number found in the weapon
// rows.
struct prop *chrGiveWeapon(struct chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	QV_GATE_CALL("chrGiveWeapon(" + aigate::name(chr) + "," + std::to_string(model) + "," + std::to_string(weaponnum)
			+ "," + std::to_string(flags) + ")");
	return s_WeaponMade ? &s_HatProp : nullptr;
}

struct prop *hatCreateForChr(struct chrdata *chr, s32 modelnum, u32 flags)
{
	QV_GATE_CALL("hatCreateForChr(" + aigate::name(chr) + "," + std::to_string(modelnum) + ","
			+ std::to_string(flags) + ")");
	return s_HatMade ? &s_HatProp : nullptr;
}

// Turns a bare screen pointer back into a readable name by comparing it with the screens of the
// world's objects. A pointer that matches none stays "screen", so a call with the wrong screen
// fails the row's comparison instead of passing unnoticed. Without a world the loop runs over an
// empty vector.
void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum)
{
	// The screen is named by its monitor and slot.
	std::string where = "screen";
	for (defaultobj *o : s_World ? s_World->objects : std::vector<defaultobj *>()) {
		// The address is worked out for an object of whatever type, without reading through the
		// cast. The type test decides whether the match counts, since a single and a multiple
		// monitor can occupy the same memory of door1.
		if (screen == &((singlemonitorobj *)o)->screen && o->type == OBJTYPE_SINGLEMONITOR) {
			where = aigate::name(o);
		}
		for (int i = 0; i < 4; i++) {
			if (screen == &((multimonitorobj *)o)->screens[i] && o->type == OBJTYPE_MULTIMONITOR) {
				where = aigate::name(o) + "[" + std::to_string(i) + "]";
			}
		}
	}
	QV_GATE_CALL("tvscreenSetImageByNum(" + where + "," + std::to_string(imagenum) + ")");
}

// The door fakes leave the door untouched, so the field changes that door() checks come from the
// code under test. Their order in the record matters too: doorRows() expects the tiles before the
// portal.
void doorUpdateTiles(doorobj *door)
{
	QV_GATE_CALL("doorUpdateTiles(" + aigate::name(door) + ")");
}

void doorActivatePortal(doorobj *door)
{
	QV_GATE_CALL("doorActivatePortal(" + aigate::name(door) + ")");
}

} // extern "C"

namespace {

using airows::End;
using airows::Row;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 OBJECT_TAG = 2; // object0, a plain object
constexpr s32 DOOR_TAG = 4;   // door0
constexpr s32 MONITOR_TAG = 5; // door1, made a monitor by a setup
// The layout has tags 0 to 5, so 9 belongs to no object and is past the end of the tags.
constexpr s32 UNTAGGED = 9;
// The number of source character rows that the notes report when a character was looked up;
// without a running character they report 0.
constexpr s32 CHR_ROWS = 6;
// The object rows as the setup walk counts them: a monitor made of door1 changes the walk past it.
constexpr s32 ROWS = 48, SINGLE_ROWS = 50, MULTI_ROWS = 18;

// A monitor made of door1, the last object, reaches into the padding commands after it.
constexpr s32 PADDING = 32;
// The limit is (64 + 3 * 32) words of 4 bytes, 640 bytes. at() turns door1 into a monitor just by
// changing its type, without moving or enlarging it, so a bigger multimonitorobj would have its
// screens outside the memory the world built. Raise PADDING if the struct grows.
static_assert(sizeof(multimonitorobj) <= (64 + 3 * PADDING) * sizeof(u32), "a monitor fits in door1 and the padding");

/* A try_equip_weapon command: model, weapon, flags 0x10000001 (limited ammunition), label 7. */
json weapon(s32 model, s32 weaponnum)
{
	// The first element is the command number, the second its parameter bytes with the high byte
	// first. Model 100 becomes 0, 100, and the four bytes 0x10, 0, 0, 0x01 read back as
	// 0x10000001.
	return { 0x00c8, { model >> 8, model & 0xff, weaponnum, 0x10, 0, 0, 0x01, 7 } };
}

/* A try_equip_hat command: model, flags, label 7. */
json hat(s32 model)
{
	// Model 300 is split into 1 and 44, as 1 * 256 + 44 = 300. The flag bytes 0, 0, 0x01, 0x23
	// form 0x00000123, which a recorded call shows as 291 and the note as hexadecimal.
	return { 0x00c9, { model >> 8, model & 0xff, 0, 0, 0x01, 0x23, 7 } };
}

/* A spawn_chr_at_pad command: body, head, pad, list 0x0401, flags 0x00000010, label 7. */
json spawnAtPad(s32 body, s32 head, s32 pad)
{
	// The mask turns head -1 into the byte 255, and the handler reads it back as -1, as PAD_CALL
	// shows. The list bytes 0x04, 0x01 make 0x0401, which the notes print as 1025.
	return { 0x00c6, { body, head & 0xff, pad >> 8, pad & 0xff, 0x04, 0x01, 0, 0, 0, 0x10, 7 } };
}

/* A spawn_chr_at_chr command: body, head, beside chrnum, list 0x0401, flags 0x00000010, label 7. */
json spawnAtChr(s32 body, s32 head, s32 chrnum)
{
	// The neighbour's number has a single byte here, unlike the pad of spawnAtPad(), so a chrnum
	// above 255 would not fit.
	return { 0x00c7, { body, head & 0xff, chrnum, 0x04, 0x01, 0, 0, 0, 0x10, 7 } };
}

/* An object_do_animation command: animation, tag, speed divisor, start frame. */
json objectAnimation(s32 anim, s32 tag, s32 divisor, s32 start)
{
	// Animation 700 is stored as 2 and 188. The start frame takes two bytes as well, which leaves
	// room for the special values 0xffff and 0xfffe.
	return { 0x0112, { anim >> 8, anim & 0xff, tag, divisor, start >> 8, start & 0xff } };
}

// A static object of this type registers everything before main() runs. The lists are then known
// by name when the rows ask for them, and googletest requires a global environment to be added
// before RUN_ALL_TESTS().
struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("spawn_pad", spawnAtPad(20, -1, 3));
		addList("spawn_pad_head", spawnAtPad(20, 5, 3));
		addList("spawn_pad_unknown_pad", spawnAtPad(20, 5, 99));
		addList("spawn_pad_unknown_ids", spawnAtPad(21, 6, 3));
		// The targets cover different outcomes: 11 is a source character with a prop, 100 the
		// legacy character, 102 has no prop and 103 has departed.
		for (s32 c : { 11, 100, 102, 103, 254 }) {
			addList("spawn_chr_" + std::to_string(c), spawnAtChr(20, 5, c));
		}
		addList("spawn_chr_unknown_ids", spawnAtChr(21, 6, 11));
		addList("anim_10", objectAnimation(700, 2, 2, 10));
		// 0xffff and 0xfffe are not frame numbers: the first means the first frame, the second two
		// frames before the end.
		addList("anim_first", objectAnimation(700, 2, 2, 0xffff));
		addList("anim_nearlast", objectAnimation(700, 2, 2, 0xfffe));
		addList("anim_divisor_0", objectAnimation(700, 2, 0, 10));
		addList("anim_special", objectAnimation(700, 255, 1, 10));
		addList("anim_untagged", objectAnimation(700, UNTAGGED, 1, 10));
		addList("anim_unknown", objectAnimation(701, 2, 1, 10));
		addList("weapon_5", weapon(100, 5));
		addList("weapon_16", weapon(100, 16));
		addList("weapon_29", weapon(100, 29));
		// Both the model and the weapon number are unknown, so one command shows whether the
		// second is still checked after the first has failed.
		addList("weapon_unknown", weapon(301, 99));
		addList("hat_300", hat(300));
		addList("hat_301", hat(301));
		// Slot 0 is the first and slot 3 the last screen of a multiple monitor; slot 4 is one past
		// them.
		for (int slot : { 0, 3, 4 }) {
			addList("image_" + std::to_string(slot), { 0x00da, { MONITOR_TAG, slot, 6 } });
		}
		addList("image_object", { 0x00da, { OBJECT_TAG, 0, 6 } });
		addList("image_untagged", { 0x00da, { UNTAGGED, 0, 6 } });
		addList("door_open", { 0x00e8, { DOOR_TAG } });
		addList("door_open_object", { 0x00e8, { OBJECT_TAG } });
		addList("door_open_untagged", { 0x00e8, { UNTAGGED } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// Serves by its address: a character whose model is null is given neither a hat nor a weapon, so
// at() points the running character here.
model s_Model;

/* Two plain objects, two doors and tags for each (tags 0 to 5), room for a monitor after them. */
aigate::WorldLayout layout()
{
	aigate::WorldLayout l;
	l.doors = 2;
	l.extraCmds = PADDING;
	l.tags = 2 + l.objects + l.doors;
	return l;
}

defaultobj *obj(aigate::World &w, s32 tag)
{
	// The tag doubles as the index into the world's objects, which holds as long as the layout
	// gives tags in object order. There is no range check, so pass a tag below 6.
	return w.objects[(size_t)tag];
}

/* Every setup starts with tagged objects, the hat made, the monitor of type type (0: left a door) and the doors as
 * door props half open. */
airows::Setup at(s32 chrnum, u8 monitor = 0, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	return [=](aigate::World &w, chrdata **chr, chopperobj **) {
		// Builds the layout just for a world that has no doors. The fixture has normally built it
		// already, and a world with doors is kept.
		if (w.layout.doors == 0) {
			w.build(layout());
		}
		s_World = &w;
		s_HatMade = true;
		s_WeaponMade = true;
		// A cheat left over from an earlier row would alter the next weapon: with cheat 18 still
		// on, a plain request for weapon 5 would arrive as model 264 and weapon 24.
		s_Cheats.clear();
		s_Difficulty = 0;
		g_Vars.stagenum = 50;
		*chr = chrnum < 0 ? nullptr : w.chr(chrnum);
		// A negative chrnum stands for no running character, and then there is nothing to give a
		// model to.
		if (*chr) {
			(*chr)->model = &s_Model;
		}
		for (defaultobj *o : w.objects) {
			o->hidden |= OBJHFLAG_TAGGED;
		}
		// Each field starts at a value that opening changes: frac 1 against maxfrac 4, a speed of
		// 0.5 against 0, and mode 2 against 0. A field that the code forgot to set therefore shows
		// up in door(). door1 is prepared as well, even if it becomes a monitor afterwards.
		for (s32 tag : { DOOR_TAG, MONITOR_TAG }) {
			doorobj *d = (doorobj *)obj(w, tag);
			d->base.prop->type = PROPTYPE_DOOR;
			d->base.prop->door = d;
			d->maxfrac = 4.0f;
			d->frac = 1.0f;
			d->fracspeed = 0.5f;
			d->mode = 2;
		}
		// A recognisable time: an opened door must carry exactly this number in lastopen60.
		g_Vars.lvframe60 = 1234;
		// Comes after the door loop, because that loop sets the prop type of door1 to a door. Only
		// the type of the object and of its prop change; the object stays where it is.
		if (monitor) {
			obj(w, MONITOR_TAG)->type = monitor;
			obj(w, MONITOR_TAG)->prop->type = PROPTYPE_OBJ;
		}
		// Runs last so that a row can undo what was set above, such as the character's model, a
		// prop or the hat flag. The character passed on is null when chrnum is negative.
		if (more) {
			more(w, *chr);
		}
	};
}

// Serves two purposes: door() compares it with fixed text, and objectState() compares it between
// the gate and the legacy path. std::to_string prints the fractions with six decimals, hence
// "4.000000" in the expected text.
std::string doorFields(aigate::World &w)
{
	const doorobj *d = (doorobj *)obj(w, DOOR_TAG);
	return "frac=" + std::to_string(d->frac) + " fracspeed=" + std::to_string(d->fracspeed)
			+ " lastopen60=" + std::to_string(d->lastopen60) + " mode=" + std::to_string(d->mode);
}

// Opened means frac at its maximum of 4, no speed left, the current time 1234 and mode 0.
// Otherwise the four fields must still hold the values from the setup, which shows that a refusal
// changed nothing.
std::function<void(aigate::World &)> door(bool opened)
{
	return [opened](aigate::World &w) {
		EXPECT_EQ(doorFields(w), opened ? "frac=4.000000 fracspeed=0.000000 lastopen60=1234 mode=0"
										: "frac=1.000000 fracspeed=0.500000 lastopen60=0 mode=2");
	};
}

// The model and weapon in the note are the ones the command asked for, even when a cheat hands out
// others. The flags are those after any cheat has changed them, so they are passed separately.
std::string weaponNote(const char *gun, s32 weaponnum, s32 rows, s32 chr, const char *flags, s32 pass)
{
	return std::string("SCENARIO.GRAPH: AI action try_equip_weapon model_id=mod:gun_") + gun + " weapon_id=mod:weapon_"
			+ std::to_string(weaponnum) + " chr_rows=" + std::to_string(rows) + " source_chr=" + std::to_string(chr)
			+ " flags=" + flags + " pass=" + std::to_string(pass)
			+ " source={ai} backend=graph.ai.action.setup_spawn+ai/ailists.json";
}

/* The cheats given on, at a stage and difficulty. */
airows::Setup cheats(std::set<s32> on, s32 stage = 50, s32 difficulty = 0)
{
	// The changes are passed as the last step of at(), which clears the cheats first; set any
	// earlier they would be lost.
	return at(C10, 0, [=](aigate::World &, chrdata *) {
		s_Cheats = on;
		g_Vars.stagenum = stage;
		s_Difficulty = difficulty;
	});
}

std::string hatNote(s32 rows, s32 chr, s32 pass)
{
	return "SCENARIO.GRAPH: AI action try_equip_hat model_id=mod:hat_300 chr_rows=" + std::to_string(rows)
			+ " source_chr=" + std::to_string(chr) + " flags=0x00000123 pass=" + std::to_string(pass)
			+ " source={ai} backend=graph.ai.action.setup_spawn+ai/ailists.json";
}

std::string imageNote(s32 rows, s32 slot, s32 applied)
{
	return "SCENARIO.GRAPH: AI action set_obj_image tag=5 object_rows=" + std::to_string(rows) + " slot="
			+ std::to_string(slot) + " image_index=6 applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.setup_spawn+ai/ailists.json+objects.json";
}

// Uses ROWS directly because the door rows leave door1 a door. The image rows need their own
// counts, since a monitor in its place changes the walk.
std::string doorNote(s32 applied)
{
	return "SCENARIO.GRAPH: AI action set_door_open tag=4 object_rows=" + std::to_string(ROWS)
			+ " applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.setup_spawn+ai/ailists.json+objects.json";
}

const char *const UNRESOLVED_301 = "unresolved hat model catalog id for runtime model 301";
// The 48 is written out here and has to follow ROWS when the layout changes.
const char *const UNTAGGED_9 = "missing runtime setup object tag 9 (object rows=48)";

// A row gives its name, the list to run, the setup, the calls expected in order, how the command
// ends, the note and the reported reasons. Then follow whether the graph is inactive and a check
// of the state afterwards. An inactive row expects an empty note.
std::vector<Row> weaponRows()
{
	std::vector<Row> r;
	const char *lim = "0x10000001"; // limited ammunition
	r.push_back({ "weapon: given, the branch is taken", "weapon_5", at(C10), { "chrGiveWeapon(chr10,100,5,268435457)" },
			End::Taken, weaponNote("100", 5, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: inactive", "weapon_5", at(C10), { "chrGiveWeapon(chr10,100,5,268435457)" }, End::Taken, "",
			{}, true });
	r.push_back({ "weapon: none given", "weapon_5",
			at(C10, 0, [](aigate::World &, chrdata *) { s_WeaponMade = false; }),
			{ "chrGiveWeapon(chr10,100,5,268435457)" }, End::Consumed, weaponNote("100", 5, CHR_ROWS, C10, lim, 0) });
	// The flag 0x10000000 is exchanged for 0x20000000 while the low bit stays, so 268435457
	// becomes 536870913. Cheat 18 is on too, yet model 100 and weapon 5 are still given: cheat 20
	// takes precedence over the rockets.
	r.push_back({ "weapon: unlimited ammunition trades the limit bit", "weapon_5", cheats({ 20, 18 }),
			{ "chrGiveWeapon(chr10,100,5,536870913)" }, End::Taken,
			weaponNote("100", 5, CHR_ROWS, C10, "0x20000001", 1) });
	// The call carries model 264 and weapon 24, while the note still names gun_100 and weapon_5:
	// it reports the request and not the replacement.
	r.push_back({ "weapon: rockets replace a weapon", "weapon_5", cheats({ 18 }),
			{ "chrGiveWeapon(chr10,264,24,268435457)" }, End::Taken, weaponNote("100", 5, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: rockets leave the laser", "weapon_29", cheats({ 18 }),
			{ "chrGiveWeapon(chr10,100,29,268435457)" }, End::Taken, weaponNote("100", 29, CHR_ROWS, C10, lim, 1) });
	// Weapon 16 is kept just when stage 51 and difficulty 2 come together. The two rows after this
	// one change one condition each, to stage 50 and to difficulty 1, and the rockets replace the
	// weapon in both.
	r.push_back({ "weapon: rockets leave the K7 on stage 51 at difficulty 2", "weapon_16", cheats({ 18 }, 51, 2),
			{ "chrGiveWeapon(chr10,100,16,268435457)" }, End::Taken, weaponNote("100", 16, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: rockets replace the K7 on another stage", "weapon_16", cheats({ 18 }, 50, 2),
			{ "chrGiveWeapon(chr10,264,24,268435457)" }, End::Taken, weaponNote("100", 16, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: rockets replace the K7 at another difficulty", "weapon_16", cheats({ 18 }, 51, 1),
			{ "chrGiveWeapon(chr10,264,24,268435457)" }, End::Taken, weaponNote("100", 16, CHR_ROWS, C10, lim, 1) });
	// Having no model is an ordinary failure and not a refusal: the note is written with pass=0
	// and the character rows are still counted.
	r.push_back({ "weapon: a character without a model gets none", "weapon_5",
			at(C10, 0, [](aigate::World &, chrdata *c) { c->model = nullptr; }), {}, End::Consumed,
			weaponNote("100", 5, CHR_ROWS, C10, lim, 0) });
	r.push_back({ "weapon: no running character", "weapon_5", at(-1), {}, End::Consumed,
			weaponNote("100", 5, 0, -1, lim, 0) });
	// The model's failure does not stop the check of the weapon, so both reasons appear. There is
	// no note, because the gate refused before performing anything.
	r.push_back({ "weapon: both unknown ids are reported before anything is given", "weapon_unknown", at(C10), {},
			End::Consumed, "", { "unresolved weapon model model catalog id for runtime model 301",
								 "unresolved equipped weapon catalog id for runtime weapon 99" } });
	return r;
}

std::vector<Row> hatRows()
{
	std::vector<Row> r;
	r.push_back({ "hat: made, the branch is taken", "hat_300", at(C10), { "hatCreateForChr(chr10,300,291)" },
			End::Taken, hatNote(CHR_ROWS, C10, 1) });
	r.push_back({ "hat: inactive", "hat_300", at(C10), { "hatCreateForChr(chr10,300,291)" }, End::Taken, "", {},
			true });
	r.push_back({ "hat: none made", "hat_300", at(C10, 0, [](aigate::World &, chrdata *) { s_HatMade = false; }),
			{ "hatCreateForChr(chr10,300,291)" }, End::Consumed, hatNote(CHR_ROWS, C10, 0) });
	r.push_back({ "hat: a character without a model gets none", "hat_300",
			at(C10, 0, [](aigate::World &, chrdata *c) { c->model = nullptr; }), {}, End::Consumed,
			hatNote(CHR_ROWS, C10, 0) });
	r.push_back({ "hat: no running character", "hat_300", at(-1), {}, End::Consumed, hatNote(0, -1, 0) });
	r.push_back({ "hat: an unknown model is refused before anything is made", "hat_301", at(C10), {},
			End::Consumed, "", { UNRESOLVED_301 } });
	// The legacy path does not consult the catalog: the same model that the gate refuses goes
	// straight to hatCreateForChr() and the branch is taken.
	r.push_back({ "hat: an unknown model inactive", "hat_301", at(C10), { "hatCreateForChr(chr10,301,291)" },
			End::Taken, "", {}, true });
	return r;
}

std::vector<Row> imageRows()
{
	std::vector<Row> r;
	const u8 single = OBJTYPE_SINGLEMONITOR, multi = OBJTYPE_MULTIMONITOR;
	r.push_back({ "image: a single monitor", "image_0", at(C10, single), { "tvscreenSetImageByNum(door1,6)" },
			End::Consumed, imageNote(SINGLE_ROWS, 0, 1) });
	r.push_back({ "image: inactive", "image_0", at(C10, single), { "tvscreenSetImageByNum(door1,6)" },
			End::Consumed, "", {}, true });
	// Slot 4 would be out of range on a multiple monitor, but a single one has just one screen and
	// ignores the slot. The note still reports the 4 from the command.
	r.push_back({ "image: a single monitor whatever the slot", "image_4", at(C10, single),
			{ "tvscreenSetImageByNum(door1,6)" }, End::Consumed, imageNote(SINGLE_ROWS, 4, 1) });
	r.push_back({ "image: a multiple monitor's slot 3", "image_3", at(C10, multi),
			{ "tvscreenSetImageByNum(door1[3],6)" }, End::Consumed, imageNote(MULTI_ROWS, 3, 1) });
	// Slots run from 0 to 3, so no screen is touched. This is not an error: the note is written
	// with applied=0 and no reason is reported.
	r.push_back({ "image: a multiple monitor's slot 4 changes nothing", "image_4", at(C10, multi), {},
			End::Consumed, imageNote(MULTI_ROWS, 4, 0) });
	r.push_back({ "image: a monitor without a prop", "image_0",
			at(C10, single, [](aigate::World &w, chrdata *) { obj(w, MONITOR_TAG)->prop = nullptr; }), {},
			End::Consumed, imageNote(SINGLE_ROWS, 0, 0) });
	// A wrong type is a refusal, unlike an object without a prop: a reason is reported in place of
	// the note.
	r.push_back({ "image: an object that is no monitor is refused", "image_object", at(C10), {}, End::Consumed, "",
			{ "runtime setup object tag 2 is source type 3, expected one of source types 10,11" } });
	r.push_back({ "image: an unknown tag is refused", "image_untagged", at(C10), {}, End::Consumed, "",
			{ UNTAGGED_9 } });
	r.push_back({ "image: without objects.json", "image_0",
			at(C10, single, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing objects.json source" } });
	return r;
}

std::vector<Row> doorRows()
{
	std::vector<Row> r;
	// Both the gate and the legacy path must make these three calls in this order, so the two rows
	// share one list.
	const std::vector<std::string> opened = { "doorUpdateTiles(door0)", "doorActivatePortal(door0)",
		"psStopSound(door0_prop,1,65535)" };
	r.push_back({ "door: opened at once and silenced", "door_open", at(C10), opened, End::Consumed, doorNote(1), {},
			false, door(true) });
	r.push_back({ "door: inactive", "door_open", at(C10), opened, End::Consumed, "", {}, true, door(true) });
	// The door is found and noted, but without a prop it is not opened: applied is 0, no call is
	// made and the fields keep their setup values.
	r.push_back({ "door: without a prop", "door_open",
			at(C10, 0, [](aigate::World &w, chrdata *) { obj(w, DOOR_TAG)->prop = nullptr; }), {}, End::Consumed,
			doorNote(0), {}, false, door(false) });
	r.push_back({ "door: an object that is no door is refused", "door_open_object", at(C10), {}, End::Consumed, "",
			{ "runtime setup object tag 2 is source type 3, expected source type 1" } });
	r.push_back({ "door: an unknown tag is refused", "door_open_untagged", at(C10), {}, End::Consumed, "",
			{ UNTAGGED_9 }, false, door(false) });
	r.push_back({ "door: without objects.json", "door_open",
			at(C10, 0, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing objects.json source" }, false, door(false) });
	return r;
}

// [SECTION] spawns and object animations

/* A spawn hands back the legacy character's prop (a character in no source row), or none. */
airows::Setup spawning(s32 chrnum, bool made = true, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	// Handing back the legacy character's prop lets registered() tell whether the gate took it in,
	// because that character is in no source row and would otherwise be unknown.
	return at(chrnum, 0, [=](aigate::World &w, chrdata *c) {
		s_SpawnBack = made ? w.chr(aigate::LEGACY_CHR)->prop : nullptr;
		if (more) {
			more(w, c);
		}
	});
}

/* Whether the legacy character came into the table of spawned characters, and the table's size. */
std::function<void(aigate::World &)> registered(bool yes, s32 count)
{
	return [=](aigate::World &w) {
		EXPECT_EQ(s_aiGraphRuntimeChrIsSourceSpawned(w.chr(aigate::LEGACY_CHR)) != 0, yes);
		EXPECT_EQ(s_ActiveScenarioGraphs.source_spawned_chr_count, count);
	};
}

std::string padNote(const char *head, s32 pass, s32 pad = 3)
{
	return std::string("SCENARIO.GRAPH: AI action spawn_chr_at_pad body_id=mod:body_20 head_id=") + head
			+ " pad=" + std::to_string(pad) + " found=1 pad_rows=12 ailist=1025 pass=" + std::to_string(pass)
			+ " source={ai} pads={pads} backend=graph.ai.action.setup_spawn+ai/ailists.json+pads.json";
}

// target_chr differs from chr when no usable neighbour was found: a character without a prop, or a
// departed one, is noted as -1.
std::string chrNote(s32 chr, s32 rows, s32 target, s32 pass)
{
	return "SCENARIO.GRAPH: AI action spawn_chr_at_chr body_id=mod:body_20 head_id=mod:head_5 chr="
			+ std::to_string(chr) + " chr_rows=" + std::to_string(rows) + " target_chr=" + std::to_string(target)
			+ " ailist=1025 pass=" + std::to_string(pass)
			+ " source={ai} backend=graph.ai.action.setup_spawn+ai/ailists.json";
}

const char *const PAD_CALL = "chrSpawnAtPad(chr10,20,-1,3,list,16)";
const char *const FULL = "source-spawned character provenance table is full";
const char *const LEGACY_100 = "runtime character id 100 does not point at a source character row";
const char *const UNKNOWN_BODY = "unresolved spawn body catalog id for runtime body 21";
const char *const UNKNOWN_HEAD = "unresolved spawn head catalog id for runtime head 6";

std::vector<Row> spawnAtPadRows()
{
	std::vector<Row> r;
	r.push_back({ "pad: made, registered, the branch is taken", "spawn_pad", spawning(C10), { PAD_CALL }, End::Taken,
			padNote("random", 1), {}, false, registered(true, 2) });
	r.push_back({ "pad: inactive", "spawn_pad", spawning(C10), { PAD_CALL }, End::Taken, "", {}, true,
			registered(false, 0) });
	r.push_back({ "pad: with a head of the catalog", "spawn_pad_head", spawning(C10),
			{ "chrSpawnAtPad(chr10,20,5,3,list,16)" }, End::Taken, padNote("mod:head_5", 1), {}, false,
			registered(true, 2) });
	r.push_back({ "pad: no prop back consumes and registers nothing", "spawn_pad", spawning(C10, false),
			{ PAD_CALL }, End::Consumed, padNote("random", 0), {}, false, registered(false, 1) });
	// A spawn at a pad needs no running character: the call gets null, and the result is still
	// registered and the branch taken.
	r.push_back({ "pad: no running character", "spawn_pad", spawning(-1),
			{ "chrSpawnAtPad(null,20,-1,3,list,16)" }, End::Taken, padNote("random", 1), {}, false,
			registered(true, 2) });
	// The table is filled in the setup, so the reason comes from registering the prop after it was
	// made. The character already exists by then, which is why the note says pass=1 and the branch
	// is taken despite the report.
	r.push_back({ "pad: a full table is reported after the spawn and the branch still taken", "spawn_pad",
			spawning(C10, true,
					[](aigate::World &, chrdata *) {
						s_ActiveScenarioGraphs.source_spawned_chr_count = SCENARIO_SOURCE_SPAWNED_CHRS_MAX;
					}),
			{ PAD_CALL }, End::Taken, padNote("random", 1), { FULL }, false,
			registered(false, SCENARIO_SOURCE_SPAWNED_CHRS_MAX) });
	r.push_back({ "pad: an unknown pad is refused", "spawn_pad_unknown_pad", spawning(C10), {}, End::Consumed, "",
			{ "missing runtime pad id 99 (pad rows=12)" }, false, registered(false, 1) });
	r.push_back({ "pad: both unknown ids are reported before anything is made", "spawn_pad_unknown_ids",
			spawning(C10), {}, End::Consumed, "", { UNKNOWN_BODY, UNKNOWN_HEAD }, false, registered(false, 1) });
	r.push_back({ "pad: without pads.json", "spawn_pad",
			spawning(C10, true, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.pads_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing pads.json source" }, false, registered(false, 1) });
	return r;
}

std::vector<Row> spawnAtChrRows()
{
	std::vector<Row> r;
	const char *call11 = "chrSpawnAtChr(chr10,20,5,11,list,16)";
	r.push_back({ "chr: made beside a source character, registered, the branch is taken", "spawn_chr_11",
			spawning(C10), { call11 }, End::Taken, chrNote(11, CHR_ROWS, 11, 1), {}, false, registered(true, 2) });
	r.push_back({ "chr: inactive", "spawn_chr_11", spawning(C10), { call11 }, End::Taken, "", {}, true,
			registered(false, 0) });
	r.push_back({ "chr: no prop back consumes and registers nothing", "spawn_chr_11", spawning(C10, false),
			{ call11 }, End::Consumed, chrNote(11, CHR_ROWS, 11, 0), {}, false, registered(false, 1) });
	r.push_back({ "chr: a character without a prop spawns nothing", "spawn_chr_102", spawning(C10), {},
			End::Consumed, chrNote(102, CHR_ROWS, -1, 0), {}, false, registered(false, 1) });
	// Here the two paths differ: the legacy path leaves the missing prop to chrSpawnAtChr(), while
	// the gate in the row above stops before the call. That is why this list is kept out of the
	// differential test.
	r.push_back({ "chr: a character without a prop inactive is handed to the spawn", "spawn_chr_102", spawning(C10),
			{ "chrSpawnAtChr(chr10,20,5,102,list,16)" }, End::Taken, "", {}, true });
	r.push_back({ "chr: a departed character spawns nothing", "spawn_chr_103", spawning(C10), {}, End::Consumed,
			chrNote(103, CHR_ROWS, -1, 0), {}, false, registered(false, 1) });
	// Character 100 exists in the world but in no source row, and nothing has spawned it in this
	// row. The test ACharacterSpawnedAtAPadIsReferencedLater shows the same command accepted once
	// it is registered.
	r.push_back({ "chr: a legacy character is refused", "spawn_chr_100", spawning(C10), {}, End::Consumed, "",
			{ LEGACY_100 }, false, registered(false, 1) });
	r.push_back({ "chr: a full table is reported after the spawn and the branch still taken", "spawn_chr_11",
			spawning(C10, true,
					[](aigate::World &, chrdata *) {
						s_ActiveScenarioGraphs.source_spawned_chr_count = SCENARIO_SOURCE_SPAWNED_CHRS_MAX;
					}),
			{ call11 }, End::Taken, chrNote(11, CHR_ROWS, 11, 1), { FULL }, false,
			registered(false, SCENARIO_SOURCE_SPAWNED_CHRS_MAX) });
	r.push_back({ "chr: both unknown ids are reported before anything is made", "spawn_chr_unknown_ids",
			spawning(C10), {}, End::Consumed, "", { UNKNOWN_BODY, UNKNOWN_HEAD }, false, registered(false, 1) });
	return r;
}

/* The object of tag 2 gets a model, with an animation instance or none. */
model s_ObjModel;
anim s_OwnAnim;

// The fakes and the model are reset at every run, because an earlier row may have changed the
// frame count or given the model an instance. The extra changes follow the resets, or they would
// be wiped out.
airows::Setup animating(bool has_anim = true, std::function<void(aigate::World &, chrdata *)> more = nullptr,
		s32 chrnum = C10)
{
	return at(chrnum, 0, [=](aigate::World &w, chrdata *c) {
		// Both 700 and 701 lie below this count, so it is the catalog lookup that tells them
		// apart.
		g_NumAnimations = 2000;
		aigate::objectFakes() = aigate::ObjectFakes();
		g_CutsceneFrameOverrun240 = 0;
		s_AnimInstanced = true;
		s_ObjModel = model();
		s_ObjModel.scale = 0.25f;
		s_ObjModel.anim = has_anim ? &s_OwnAnim : nullptr;
		obj(w, OBJECT_TAG)->model = &s_ObjModel;
		// The fakes name things by address, so the model is entered here to appear as
		// "object0_model" in the recorded calls.
		aigate::fakes().names[&s_ObjModel] = "object0_model";
		if (more) {
			more(w, c);
		}
	});
}

// The start frame is the raw value of the command: 0xffff is noted as 65535 although the animation
// starts at 0. With a plain tag the characters are not looked up, so chr_rows is 0 and source_chr
// -1 even while one is running; tag 255 fills both in.
std::string animNote(s32 tag, s32 resolved, s32 rows, s32 chrRows, s32 chr, s32 divisor, u32 start, s32 applied)
{
	return "SCENARIO.GRAPH: AI action object_do_animation anim_id=mod:anim_700 "
		   "anim_source=mods/gates/anims/anim_700.qvanim clip_bytes=4096 tag="
			+ std::to_string(tag) + " resolved_tag=" + std::to_string(resolved) + " object_rows="
			+ std::to_string(rows) + " chr_rows=" + std::to_string(chrRows) + " source_chr=" + std::to_string(chr)
			+ " speed_divisor=" + std::to_string(divisor) + " startframe=" + std::to_string(start)
			+ " applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.setup_spawn+ai/ailists.json+objects.json";
}

// The instance has to be had before it is initialised, and the animation is set before its scale,
// so the order of this list is part of what is tested.
std::vector<std::string> started(const char *start, const char *speed, bool instanced = false)
{
	std::vector<std::string> calls;
	if (instanced) {
		calls.push_back("modelmgrInstantiateAnim()");
	}
	calls.push_back(std::string("animInit(") + (instanced ? "instanced" : "own") + ")");
	calls.push_back(std::string("modelSetAnimation(object0_model,700,0,") + start + "," + speed + ",0)");
	calls.push_back("modelSetAnimScale(object0_model,50)");
	return calls;
}

std::vector<Row> animationRows()
{
	std::vector<Row> r;
	auto frames = [](s32 n) {
		return animating(true, [n](aigate::World &, chrdata *) { aigate::objectFakes().numFrames = n; });
	};
	auto cutscene = [](s32 overrun) {
		return animating(true, [overrun](aigate::World &, chrdata *) {
			aigate::objectFakes().cutscene = 1;
			g_CutsceneFrameOverrun240 = overrun;
		});
	};
	auto special = [](s32 myspecial) {
		return animating(true, [myspecial](aigate::World &, chrdata *c) { c->myspecial = myspecial; });
	};
	r.push_back({ "animation: from frame 10 at half speed", "anim_10", animating(), started("10", "0.5"),
			End::Consumed, animNote(2, 2, ROWS, 0, -1, 2, 10, 1) });
	r.push_back({ "animation: inactive", "anim_10", animating(), started("10", "0.5"), End::Consumed, "", {}, true });
	r.push_back({ "animation: 0xffff starts at the first frame", "anim_first", animating(), started("0", "0.5"),
			End::Consumed, animNote(2, 2, ROWS, 0, -1, 2, 0xffff, 1) });
	// With 40 frames the start is 40 - 2 = 38. In the next row a single frame would give -1, and
	// the start is held at 0.
	r.push_back({ "animation: 0xfffe starts two frames before the end", "anim_nearlast", frames(40),
			started("38", "0.5"), End::Consumed, animNote(2, 2, ROWS, 0, -1, 2, 0xfffe, 1) });
	r.push_back({ "animation: 0xfffe of a one-frame animation starts at 0", "anim_nearlast", frames(1),
			started("0", "0.5"), End::Consumed, animNote(2, 2, ROWS, 0, -1, 2, 0xfffe, 1) });
	// An overrun of 8 moves the start from 10 to 11 at half speed. The next row shows that a start
	// counted from the end is left at 38.
	r.push_back({ "animation: a cutscene's overrun moves the start on", "anim_10", cutscene(8), started("11", "0.5"),
			End::Consumed, "-" });
	r.push_back({ "animation: but not from 0xfffe", "anim_nearlast", cutscene(8), started("38", "0.5"),
			End::Consumed, "-" });
	// Zero is not divided by: the speed is 1, the same as for a divisor of 1, and the note keeps
	// the 0 from the command.
	r.push_back({ "animation: a divisor of 0 plays at full speed", "anim_divisor_0", animating(), started("10", "1"),
			End::Consumed, animNote(2, 2, ROWS, 0, -1, 0, 10, 1) });
	r.push_back({ "animation: a model without an instance gets one", "anim_10", animating(false),
			started("10", "0.5", true), End::Consumed, "-" });
	r.push_back({ "animation: no instance to be had changes nothing", "anim_10",
			animating(false, [](aigate::World &, chrdata *) { s_AnimInstanced = false; }),
			{ "modelmgrInstantiateAnim()" }, End::Consumed, animNote(2, 2, ROWS, 0, -1, 2, 10, 0) });
	// Tag 255 is resolved through the running character's myspecial: with 2 the note shows tag=255
	// and resolved_tag=2, and the object's model is animated. This lookup needs the character, so
	// its rows and number are noted.
	r.push_back({ "animation: tag 255 is the running character's special object", "anim_special", special(2),
			started("10", "1"), End::Consumed, animNote(255, 2, ROWS, CHR_ROWS, C10, 1, 10, 1) });
	r.push_back({ "animation: tag 255 with no special object changes nothing", "anim_special", special(-1), {},
			End::Consumed, animNote(255, -1, 0, CHR_ROWS, C10, 1, 10, 0) });
	r.push_back({ "animation: tag 255 with no special object inactive", "anim_special", special(-1), {},
			End::Consumed, "", {}, true });
	r.push_back({ "animation: tag 255 without a running character changes nothing", "anim_special",
			animating(true, nullptr, -1), {}, End::Consumed, animNote(255, -1, 0, 0, -1, 1, 10, 0) });
	r.push_back({ "animation: an object without a prop", "anim_10",
			animating(true, [](aigate::World &w, chrdata *) { obj(w, OBJECT_TAG)->prop = nullptr; }), {},
			End::Consumed, animNote(2, 2, ROWS, 0, -1, 2, 10, 0) });
	// Neither a note nor a reason is expected, because the handler drops the tag before the gate
	// is asked. In the image and door rows the same tag gets as far as the gate and is reported.
	r.push_back({ "animation: a tag past the stage's tags is refused by the handler first", "anim_untagged",
			animating(), {}, End::Consumed, "" });
	r.push_back({ "animation: an unknown animation is refused", "anim_unknown", animating(), {}, End::Consumed, "",
			{ "unresolved object animation catalog id for runtime animation 701" } });
	r.push_back({ "animation: without objects.json", "anim_10",
			animating(true, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing objects.json source" } });
	return r;
}

class ScenarioAiSpawnGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		// The base class has to be set up before the world can be built on top of it.
		RowTest::SetUp();
		world.build(layout());
	}

	void TearDown() override
	{
		// Cleared before the base class is torn down, so that the screen fake is not left with a
		// pointer to a world that is gone.
		s_World = nullptr;
		RowTest::TearDown();
	}

	// The state compared between the two paths: the door's fields are the object data these gates
	// write directly, while the other effects appear as recorded calls.
	std::vector<std::string> objectState()
	{
		std::vector<std::string> out = { doorFields(world) };
		return out;
	}
};

TEST_F(ScenarioAiSpawnGates, SpawnAtPadRows)
{
	runRows(spawnAtPadRows(), layout());
}

TEST_F(ScenarioAiSpawnGates, SpawnAtChrRows)
{
	runRows(spawnAtChrRows(), layout());
}

TEST_F(ScenarioAiSpawnGates, ObjectAnimationRows)
{
	runRows(animationRows(), layout());
}

TEST_F(ScenarioAiSpawnGates, ACharacterSpawnedAtAPadIsReferencedLater)
{
	// The legacy character is in no source row: a spawn beside it is refused until a gate has spawned it.
	spawning(C10)(world, &g_Vars.chrdata, &g_Vars.hovercar);
	runHandler("spawn_chr_100", world.chr(C10), nullptr);
	EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>());
	// The spawn hands back the legacy character's prop, and the gate registers that character. The
	// calls are cleared afterwards so that the next comparison sees just the second attempt.
	runHandler("spawn_pad", world.chr(C10), nullptr);
	aigate::fakes().calls.clear();
	LogMark mark;
	runHandler("spawn_chr_100", world.chr(C10), nullptr);
	EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>({ "chrSpawnAtChr(chr10,20,5,100,list,16)" }));
	// The offset lies two bytes past the end of the command, which is where a taken branch leads.
	EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0) + 2);
	EXPECT_TRUE(reasons(mark).empty());
}

TEST_F(ScenarioAiSpawnGates, WeaponRows)
{
	runRows(weaponRows(), layout());
}

TEST_F(ScenarioAiSpawnGates, HatRows)
{
	runRows(hatRows(), layout());
}

TEST_F(ScenarioAiSpawnGates, ImageRows)
{
	runRows(imageRows(), layout());
}

TEST_F(ScenarioAiSpawnGates, DoorRows)
{
	runRows(doorRows(), layout());
}

TEST_F(ScenarioAiSpawnGates, TheNoteIsWrittenOncePerActivation)
{
	at(C10)(world, &g_Vars.chrdata, &g_Vars.hovercar);
	// at() gives a model to the running character alone; the second one needs its own before it
	// can be given a hat or a weapon.
	world.chr(C10 + 1)->model = &s_Model;
	expectNoteOncePerActivation({ { "hat_300", C10, C10 + 1, "SCENARIO.GRAPH: AI action try_equip_hat " },
			{ "weapon_5", C10, C10 + 1, "SCENARIO.GRAPH: AI action try_equip_weapon " },
			{ "door_open", C10, C10 + 1, "SCENARIO.GRAPH: AI action set_door_open " } });
	spawning(C10)(world, &g_Vars.chrdata, &g_Vars.hovercar);
	// This runs at() again, which leaves s_SpawnBack alone, so the prop prepared by spawning() is
	// still handed back for the two spawn lists.
	animating()(world, &g_Vars.chrdata, &g_Vars.hovercar);
	expectNoteOncePerActivation({ { "spawn_pad", C10, C10 + 1, "SCENARIO.GRAPH: AI action spawn_chr_at_pad " },
			{ "spawn_chr_11", C10, C10 + 1, "SCENARIO.GRAPH: AI action spawn_chr_at_chr " },
			{ "anim_10", C10, C10 + 1, "SCENARIO.GRAPH: AI action object_do_animation " } });
}

TEST_F(ScenarioAiSpawnGates, ANodeCountOtherThanOneIsReportedAndTheGatesGoOn)
{
	// The family's failure is not fatal: the command is still performed.
	using G = scenario_source_graph_state;
	// Zero nodes and two nodes are both wrong, and both are reported with the same "missing" text.
	for (s32 count : { 0, 2 }) {
		SCOPED_TRACE(count);
		// The pointer to member tells the helper which counter to set to the wrong value. The
		// three calls expected afterwards are the tiles, the portal and the sound, so the door was
		// opened all the same.
		expectNodeCountReported({ { "door_open", &G::level_ai_set_door_open_node_count,
										"missing scenario.ai.action.set_door_open node" } },
				count, at(C10), [] { return [] { EXPECT_EQ(aigate::fakes().calls.size(), 3u); }; });
		expectNodeCountReported({ { "image_0", &G::level_ai_set_obj_image_node_count,
										"missing scenario.ai.action.set_obj_image node" } },
				count, at(C10, OBJTYPE_SINGLEMONITOR),
				[] { return [] { EXPECT_EQ(aigate::fakes().calls.size(), 1u); }; });
		expectNodeCountReported({ { "hat_300", &G::level_ai_try_equip_hat_node_count,
										"missing scenario.ai.action.try_equip_hat node" },
										{ "weapon_5", &G::level_ai_try_equip_weapon_node_count,
												"missing scenario.ai.action.try_equip_weapon node" } },
				count, at(C10), [] { return [] { EXPECT_EQ(aigate::fakes().calls.size(), 1u); }; }, 2);
		expectNodeCountReported({ { "spawn_pad", &G::level_ai_spawn_chr_at_pad_node_count,
										"missing scenario.ai.action.spawn_chr_at_pad node" },
										{ "spawn_chr_11", &G::level_ai_spawn_chr_at_chr_node_count,
												"missing scenario.ai.action.spawn_chr_at_chr node" } },
				count, spawning(C10), [] { return [] { EXPECT_EQ(aigate::fakes().calls.size(), 1u); }; }, 2);
		// Three calls again: the animation is initialised, set and scaled. No instance is
		// requested, since animating() gives the model its own by default.
		expectNodeCountReported({ { "anim_10", &G::level_ai_object_do_animation_node_count,
										"missing scenario.ai.action.object_do_animation node" } },
				count, animating(), [] { return [] { EXPECT_EQ(aigate::fakes().calls.size(), 3u); }; });
	}
}

TEST_F(ScenarioAiSpawnGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	auto noHat = at(C10, 0, [](aigate::World &, chrdata *) { s_HatMade = false; });
	auto noModel = at(C10, 0, [](aigate::World &, chrdata *c) { c->model = nullptr; });
	auto propless = at(C10, 0, [](aigate::World &w, chrdata *) { obj(w, DOOR_TAG)->prop = nullptr; });
	auto noWeapon = at(C10, 0, [](aigate::World &, chrdata *) { s_WeaponMade = false; });
	const airows::Setup setups[] = { at(C10), at(-1), noHat, noWeapon, noModel, propless,
		at(C10, OBJTYPE_SINGLEMONITOR), at(C10, OBJTYPE_MULTIMONITOR), cheats({ 20 }), cheats({ 18 }),
		cheats({ 18 }, 51, 2), cheats({ 18, 20 }) };
	// Every setup is run with every list, 12 times 8 or 96 comparisons, including pairs that have
	// little to do with each other. A new setup must therefore give equal results on both paths
	// for all eight lists, not just for the one it was written for.
	for (const airows::Setup &setup : setups) {
		for (const char *list :
				{ "weapon_5", "weapon_16", "weapon_29", "hat_300", "image_0", "image_3", "image_4", "door_open" }) {
			expectSameAsLegacyBy(list, setup, { [this] { return objectState(); }, [this] { return chrState(); } });
		}
	}
	const airows::Setup spawns[] = { spawning(C10), spawning(C10, false), spawning(-1) };
	for (const airows::Setup &setup : spawns) {
		// Beside a character without a prop the gate spawns nothing, where the legacy path asks the spawn.
		for (const char *list : { "spawn_pad", "spawn_pad_head", "spawn_chr_11" }) {
			expectSameAsLegacyBy(list, setup, { [this] { return chrState(); } });
		}
	}
	auto frames1 = animating(true, [](aigate::World &, chrdata *) { aigate::objectFakes().numFrames = 1; });
	auto cutscene = animating(true, [](aigate::World &, chrdata *) {
		aigate::objectFakes().cutscene = 1;
		g_CutsceneFrameOverrun240 = 8;
	});
	auto special2 = animating(true, [](aigate::World &, chrdata *c) { c->myspecial = 2; });
	auto specialNone = animating(true, [](aigate::World &, chrdata *c) { c->myspecial = -1; });
	// The setups cover a model with and without an instance, a one-frame animation, a cutscene
	// overrun and the ways tag 255 can resolve or fail. animation 701 is left out because the gate
	// refuses it by its catalog lookup.
	const airows::Setup animations[] = { animating(), animating(false), frames1, cutscene, special2, specialNone,
		animating(true, nullptr, -1),
		animating(false, [](aigate::World &, chrdata *) { s_AnimInstanced = false; }) };
	for (const airows::Setup &setup : animations) {
		for (const char *list : { "anim_10", "anim_first", "anim_nearlast", "anim_divisor_0", "anim_special" }) {
			expectSameAsLegacyBy(list, setup, { [this] { return chrState(); } });
		}
	}
}

} // namespace
