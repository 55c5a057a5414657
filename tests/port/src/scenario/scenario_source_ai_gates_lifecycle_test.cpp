// The gates of the characters' and objects' lifecycle (duplicate_chr, enable_chr, disable_chr, enable_obj,
// disable_obj, chr_move_to_pad, chr_set_team, damage_chr_by_amount, do_preset_animation,
// if_player_chr_portal_distance_less_than, if_chr_reposition_valid) through the character library's handlers, as a
// table: per gate the inactive graph (the legacy path), a success with its note, the refusals and the differences from
// the legacy path; then the note once per activation, the node checks and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <map>

#include "ai_gate_object_fakes.h"
#include "game/chr.h"
#include "game/propobj.h"
#include "launchsvc.h"
#include "lib/model.h"

namespace {

// Answers the fakes below give back. The setup made by at() restores these defaults before it
// applies a row's own changes, so a row that sets s_MoveResult to 0 does not leak into the next
// row. A value set before the setup runs is overwritten.
bool s_CloneMade = true;
s32 s_MoveResult = 1;
s32 s_OneHanded = 0;
u32 s_Rng = 0;
f32 s_Distance = 3000.0f;
s32 s_RepositionOk = 1;
// Props handed out in place of created weapons and hats: entry 0 for a right hand gun or a hat,
// entry 1 for a left hand gun. propweaponSetDual tells the two hands apart by the addresses of
// s_GivenWeapon, so the pairing of entries and hands must stay as it is.
prop s_Given[2];
weaponobj s_GivenWeapon[2];
// World of the running test, needed by the spawn fake because its signature has no room for one.
// It is set by at() and cleared in TearDown; while it is null the fake spawns nothing.
aigate::World *s_World = nullptr;

// %g drops trailing zeros, so the float 2.0 is recorded as "2" and 1.5 as "1.5". The expected call
// strings are written in that form.
std::string s_g(f32 v)
{
	char b[32];
	snprintf(b, sizeof(b), "%g", v);
	return b;
}

} // namespace

extern "C" {

// With the linker's wrap option, calls to a wrapped symbol go to its __wrap_ function, and the
// __real_ name still reaches the wrapped definition. These declarations let the fakes pass unknown
// numbers on, so refusals carry the catalog's own failure text.
const char *__real_s_aiGraphResolveBodyCatalogId(const char *action, s32 bodynum, const char *role);
const char *__real_s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role);
const char *__real_s_aiGraphResolveWeaponCatalogId(const char *action, s32 weaponnum, const char *role);
const char *__real_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size);

/* The catalogs of these tests: body 20, models 100 (a gun) and 300 (a hat), weapons 5 and 6 and every animation but
 * 662 are known; every other number goes to the catalog itself, which knows none of them. */
const char *__wrap_s_aiGraphResolveBodyCatalogId(const char *action, s32 bodynum, const char *role)
{
	return bodynum == 20 ? "mod:body_20" : __real_s_aiGraphResolveBodyCatalogId(action, bodynum, role);
}

const char *__wrap_s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role)
{
	if (modelnum == 100 || modelnum == 300) {
		return modelnum == 100 ? "mod:gun_100" : "mod:hat_300";
	}
	return __real_s_aiGraphResolveModelCatalogId(action, modelnum, role);
}

const char *__wrap_s_aiGraphResolveWeaponCatalogId(const char *action, s32 weaponnum, const char *role)
{
	if (weaponnum == 5 || weaponnum == 6) {
		return weaponnum == 5 ? "mod:weapon_5" : "mod:weapon_6";
	}
	return __real_s_aiGraphResolveWeaponCatalogId(action, weaponnum, role);
}

const char *__wrap_s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size)
{
	static std::map<s32, std::pair<std::string, std::string>> ids;
	// 662 is left to the catalog so that one preset, number 0, meets an animation that cannot be
	// resolved.
	if (anim_id == 662) {
		return __real_s_aiGraphResolveAnimationCatalogId(action, anim_id, role, out_source_path, out_clip_size);
	}
	// The strings live in a static map because the caller gets bare pointers to them. Map entries
	// do not move when others are added, so the pointers for 663 survive a later call for 650. For
	// 663 the id is mod:anim_663 and the path mods/gates/anims/anim_663.qvanim, the text
	// presetNote expects.
	auto &id = ids[anim_id];
	id = { "mod:anim_" + std::to_string(anim_id), "mods/gates/anims/anim_" + std::to_string(anim_id) + ".qvanim" };
	*out_source_path = id.second.c_str();
	*out_clip_size = 256;
	return id.first.c_str();
}

/* Recording fakes of the spawn, the character index, prop, move, damage, animation, room and eyespy operations. */
prop *__wrap_chrSpawnAtChr(chrdata *basechr, s32 body, s32 head, u32 chrnum, u8 *ailist, u32 spawnflags)
{
	QV_GATE_CALL("chrSpawnAtChr(" + aigate::name(basechr) + "," + std::to_string(body) + "," + std::to_string(head)
			+ "," + std::to_string(chrnum) + "," + (ailist ? "list" : "nolist") + "," + std::to_string(spawnflags)
			+ ")");
	// No new character is made: the world's legacy character 100 plays the clone. Whatever at()
	// stored in it, such as its chrflags, is therefore what a fresh clone starts with. Null stands
	// for a spawn that failed.
	return s_CloneMade && s_World ? s_World->chr(aigate::LEGACY_CHR)->prop : nullptr;
}

u8 *__wrap_ailistFindById(s32 ailistid)
{
	static u8 list[4] = { 0, 4, 0, 0 };
	// 0x0401 is 1025, the ailist number in the duplicate notes and the bytes 0x04, 0x01 in the
	// duplicate_chr lists. Another number gives null, which the spawn fake would record as
	// "nolist".
	return ailistid == 0x0401 ? list : nullptr;
}

s32 __wrap_chrsGetNextUnusedChrnum(void)
{
	// A fixed number outside those the lists use, so cloned() can look the clone up as 200 and
	// compare it with the source's chrdup.
	return 200;
}

void __wrap_chrSetChrnum(chrdata *chr, s16 chrnum)
{
	QV_GATE_CALL("chrSetChrnum(" + aigate::name(chr) + "," + std::to_string(chrnum) + ")");
	// The number is really changed, not only recorded, because cloned() finds the clone by it
	// afterwards. The call is recorded first, while the character still has its old number.
	chr->chrnum = chrnum;
}

void __wrap_propEnable(prop *p)
{
	QV_GATE_CALL("propEnable(" + aigate::name(p) + ")");
}

void __wrap_chr0f0220ac(chrdata *chr)
{
	QV_GATE_CALL("chr0f0220ac(" + aigate::name(chr) + ")");
}

s32 __wrap_chrMoveToPos(chrdata *chr, coord *pos, RoomNum *rooms, f32 angle, s32 force)
{
	QV_GATE_CALL("chrMoveToPos(" + aigate::name(chr) + "," + s_g(pos->x) + "," + s_g(pos->y) + "," + s_g(pos->z)
			+ ",room" + std::to_string(rooms[0]) + "," + s_g(angle) + "," + std::to_string(force) + ")");
	// The recorded angle and force are the parts the move rows compare: 0 or 1.5 for the facing,
	// and 0 or 1 for the force. The result decides whether the label is taken.
	return s_MoveResult;
}

f32 __wrap_chrGetInverseTheta(chrdata *)
{
	// Differs from the angle 0 of pad 3, so a mode 88 move that took its facing from anywhere but
	// the character beside it would show in the recorded call.
	return 1.5f;
}

s32 __wrap_chrResolvePadId(chrdata *, s32 pad_id)
{
	// The pad number passes through unchanged, so resolved_pad in a note equals the operand, as in
	// 3 and 3, or 99 and 99 for the unknown pad.
	return pad_id;
}

void __wrap_chrDamageByMisc(chrdata *chr, f32 damage, coord *, gset *gs, prop *aprop)
{
	// The gun settings are recorded as weapon/function, for example gset26/3 for mode 2, and as
	// none when the pointer is null, as in modes 0 and 1.
	QV_GATE_CALL("chrDamageByMisc(" + aigate::name(chr) + "," + s_g(damage) + ","
			+ (gs ? "gset" + std::to_string(gs->weaponnum) + "/" + std::to_string(gs->weaponfunc) : "none") + ","
			+ aigate::name(aprop) + ")");
}

s32 __wrap_weaponIsOneHanded(prop *)
{
	return s_OneHanded;
}

u32 __wrap_rngRandom(void)
{
	// Draws are recorded like any other call, so a row also proves how many were made. An extra
	// draw would shift later random results against the legacy path even if the animation came out
	// the same.
	QV_GATE_CALL("rngRandom()");
	return s_Rng;
}

void __wrap_func0f0056f4(s32 roomnum1, const coord *, s32 roomnum2, const coord *, s32, f32 *result, s32)
{
	QV_GATE_CALL("func0f0056f4(room" + std::to_string(roomnum1) + ",room" + std::to_string(roomnum2) + ")");
	// Only a shorter distance replaces the caller's value, so the result has to be set before the
	// call. With the default of 3000 a caller that starts at 3000 keeps its own value; with 0 it
	// gets 0.
	if (s_Distance < *result) {
		*result = s_Distance;
	}
}

s32 __wrap_chr0f01f264(chrdata *chr, coord *, RoomNum *rooms, f32 dy, s32 apply)
{
	QV_GATE_CALL("chr0f01f264(" + aigate::name(chr) + ",room" + std::to_string(rooms[0]) + "," + s_g(dy) + ","
			+ std::to_string(apply) + ")");
	return s_RepositionOk;
}

void __wrap_playerInitEyespy(void)
{
	QV_GATE_CALL("playerInitEyespy()");
}

/* The weapon, hat and dual fakes replace the weak ones of the library. */
struct prop *chrGiveWeapon(struct chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	QV_GATE_CALL("chrGiveWeapon(" + aigate::name(chr) + "," + std::to_string(model) + "," + std::to_string(weaponnum)
			+ "," + std::to_string(flags) + ")");
	// The left hand gun is given with flag 268435456, which is 0x10000000, and the right hand gun
	// with 0. Testing for a non-zero flag is enough to pick the entry.
	return &s_Given[flags ? 1 : 0];
}

struct prop *hatCreateForChr(struct chrdata *chr, s32 modelnum, u32 flags)
{
	QV_GATE_CALL("hatCreateForChr(" + aigate::name(chr) + "," + std::to_string(modelnum) + ","
			+ std::to_string(flags) + ")");
	return &s_Given[0];
}

void propweaponSetDual(weaponobj *weapon1, weaponobj *weapon2)
{
	// Order matters here: the left gun has to be the first argument and the right gun the second.
	// Swapped guns would be recorded as "?,?" and fail the comparison of calls.
	QV_GATE_CALL(std::string("propweaponSetDual(") + (weapon1 == &s_GivenWeapon[1] ? "left" : "?") + ","
			+ (weapon2 == &s_GivenWeapon[0] ? "right" : "?") + ")");
}

} // extern "C"

namespace {

using airows::End;
using airows::Row;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 CHR_ROWS = 6;
// Tags are used directly as indexes by obj(), and the first two entries come before object0, hence
// 2. UNTAGGED must stay outside the tags that layout() declares, or the refusal rows would find an
// object.
constexpr s32 OBJECT_TAG = 2; // object0
constexpr s32 EYESPY_TAG = 5; // door1, made an eyespy by a setup
constexpr s32 UNTAGGED = 9;
// The object_rows values of the notes, for the plain world and for the world changed by eyespy().
// They depend on the layout, so a change to the doors or the padding can change them.
constexpr s32 ROWS = 48, EYESPY_ROWS = 80; // a weapon object made of door1 changes the walk past it
constexpr s32 PADDING = 32;
// eyespy() treats door1 as a weaponobj and writes its gun settings. The limit is 64 + 3 * 32 = 160
// words, or 640 bytes; a larger weaponobj would be written past the space reserved for it.
static_assert(sizeof(weaponobj) <= (64 + 3 * PADDING) * sizeof(u32), "a weapon fits in door1 and the padding");

// Constructed during static initialization through s_Lists, so the command lists and the
// environment are registered before GoogleTest starts the tests. GoogleTest takes ownership of the
// environment, which is why it is never deleted here. The rows refer to a list by its name, so a
// renamed list must be renamed there too.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// duplicate_chr: source, list 0x0401, flags, label 7.
		addList("dup_11", { 0x00ca, { C11, 0x04, 0x01, 0, 0, 0, 0x10, 7 } });
		// The four flag bytes are read with the highest first: 0, 0, 0x10, 0x10 is 0x1010, or
		// 4112, against 0x10, or 16, in the plain list. The added bit is 0x1000, whose effect on
		// the clone's chrflags one row checks.
		addList("dup_11_hidden", { 0x00ca, { C11, 0x04, 0x01, 0, 0, 0x10, 0x10, 7 } });
		addList("dup_103", { 0x00ca, { 103, 0x04, 0x01, 0, 0, 0, 0x10, 7 } });
		addList("dup_100", { 0x00ca, { 100, 0x04, 0x01, 0, 0, 0, 0x10, 7 } });
		// One character of each kind: 11 is a source character with a prop, 100 a legacy one, 102
		// has no prop and 103 has departed. The gates treat the last two as a missing target, but
		// 100 as a fault.
		for (s32 c : { 11, 100, 102, 103 }) {
			addList("enable_" + std::to_string(c), { 0x0114, { c } });
			addList("disable_" + std::to_string(c), { 0x0115, { c } });
			addList("damage_" + std::to_string(c) + "_0", { 0x016e, { c, 64, 0 } });
		}
		addList("damage_11_1", { 0x016e, { C11, 64, 1 } });
		addList("damage_11_2", { 0x016e, { C11, 64, 2 } });
		addList("enable_obj", { 0x0116, { OBJECT_TAG } });
		addList("enable_eyespy", { 0x0116, { EYESPY_TAG } });
		addList("enable_obj_untagged", { 0x0116, { UNTAGGED } });
		addList("disable_obj", { 0x0117, { OBJECT_TAG } });
		addList("disable_obj_untagged", { 0x0117, { UNTAGGED } });
		// chr_move_to_pad: character, pad or character, mode, label 7.
		addList("move_11_pad3", { 0x00e2, { C11, 0, 3, 0, 7 } });
		// The pad takes two bytes, high byte first, so 0, 3 is pad 3. The mode that follows is 1
		// here and reaches the move as its force argument.
		addList("move_11_pad3_force", { 0x00e2, { C11, 0, 3, 1, 7 } });
		addList("move_11_pad99", { 0x00e2, { C11, 0, 99, 0, 7 } });
		// With mode 88 the two operand bytes name a character and not a pad, so 0, 12 means
		// character 12.
		addList("move_11_chr12", { 0x00e2, { C11, 0, 12, 88, 7 } });
		addList("move_11_chr100", { 0x00e2, { C11, 0, 100, 88, 7 } });
		addList("move_102_pad3", { 0x00e2, { 102, 0, 3, 0, 7 } });
		addList("move_100_pad3", { 0x00e2, { 100, 0, 3, 0, 7 } });
		addList("team_11", { 0x010b, { C11, 5 } });
		// 244 is not a character of the world but a choice of players, which is why its note has a
		// target of -1 even when a team was set.
		addList("team_244", { 0x010b, { 244, 5 } });
		addList("team_100", { 0x010b, { 100, 5 } });
		// The presets cover each way to an animation: 1 and 7 have a fixed one, 3 and 255 draw,
		// 254 depends on the gun, 20 has none, and 0 leads to the unresolved animation 662.
		for (s32 p : { 0, 1, 3, 7, 20, 254, 255 }) {
			addList("preset_" + std::to_string(p), { 0x01a3, { p } });
		}
		addList("portal", { 0x01aa, { 7 } });
		addList("reposition", { 0x01b4, { 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// One model is shared by characters and objects, since the rows only distinguish having a model
// from having none. The rows without one set the pointer to null for a single owner.
model s_Model;
prop s_LeftProp, s_HatProp;
weaponobj s_LeftWeapon;
defaultobj s_Hat;

// Used both when the fixture builds its world and when the rows are run. The padding after the
// setup commands gives door1 room to become a weapon, and the tags count the two leading entries
// as well as the objects and doors.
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
	// The index is not checked, so the tag must be one of the world's own entries. It is meant for
	// object0 and door1, never for UNTAGGED.
	return w.objects[(size_t)tag];
}

/* Every setup: characters 10 to 12 with a model; character 11 cloneable with body 20, the world's gun (weapon 5,
 * model 100) in its right hand, weapon 6 in its left (the two a pair) and hat model 300; the objects with models. */
airows::Setup at(s32 chrnum, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	// The number and the extra step are captured by copy, so a setup can be stored in a row and
	// run long after at() has returned. References captured here would dangle.
	return [=](aigate::World &w, chrdata **chr, chopperobj **) {
		s_World = &w;
		s_CloneMade = true;
		s_MoveResult = 1;
		s_OneHanded = 0;
		s_Rng = 0;
		s_Distance = 3000.0f;
		s_RepositionOk = 1;
		aigate::objectFakes() = aigate::ObjectFakes();
		// -1 means there is no counter-operative, so player 0 is not mistaken for one. The rows
		// about character 244 set it to 1.
		g_Vars.antiplayernum = -1;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.numaibuddies = 0;
		g_MissionConfig.iscoop = 0;
		// Weapons and props are cleared together and linked again, since clearing a prop also
		// drops its pointer to the weapon.
		for (s32 i = 0; i < 2; i++) {
			s_GivenWeapon[i] = weaponobj();
			s_Given[i] = prop();
			s_Given[i].type = PROPTYPE_WEAPON;
			s_Given[i].weapon = &s_GivenWeapon[i];
		}
		for (s32 c : { C10, C11, C11 + 1, (s32)aigate::LEGACY_CHR }) {
			w.chr(c)->model = &s_Model;
		}
		chrdata *src = w.chr(C11);
		// 0x2 is the bit that lets a character be duplicated; the row about an uncloneable source
		// clears just this bit.
		src->chrflags |= 0x2;
		src->bodynum = 20;
		// The copied fields get different, non-zero values, so cloned() notices a field that was
		// left out or mixed up with another: team 3, squadron 4, voice 2, flags 0x100 and flags2
		// 0x200.
		src->team = 3;
		src->squadron = 4;
		src->voicebox = 2;
		src->flags = 0x00000100;
		src->flags2 = 0x00000200;
		w.gun.base.modelnum = 100;
		s_LeftWeapon = weaponobj();
		s_LeftWeapon.base.modelnum = 100;
		s_LeftWeapon.gunsettings.weaponnum = 6;
		// Both guns must name each other as the dual weapon. This is the state that makes the
		// clone's guns a pair as well, seen as the propweaponSetDual call.
		s_LeftWeapon.dualweapon = &w.gun;
		w.gun.dualweapon = &s_LeftWeapon;
		s_LeftProp = prop();
		s_LeftProp.type = PROPTYPE_WEAPON;
		s_LeftProp.weapon = &s_LeftWeapon;
		s_Hat = defaultobj();
		s_Hat.modelnum = 300;
		s_HatProp = prop();
		s_HatProp.type = PROPTYPE_OBJ;
		s_HatProp.obj = &s_Hat;
		// The right hand holds the same prop as character 10, while the left hand and hat props
		// belong to this test. Index 0 is the right hand, 1 the left hand and 2 the hat.
		src->weapons_held[0] = w.chr(C10)->weapons_held[0];
		src->weapons_held[1] = &s_LeftProp;
		src->weapons_held[2] = &s_HatProp;
		// The starting flags of the character that plays the clone: 0xc01 is 0x800 + 0x400 + 0x1.
		// A plain duplicate keeps all three bits, and spawn flag 0x1000 leaves only 0x400.
		w.chr(aigate::LEGACY_CHR)->chrflags = 0x00000c01;
		for (defaultobj *o : w.objects) {
			o->hidden |= OBJHFLAG_TAGGED;
			o->model = &s_Model;
		}
		*chr = chrnum < 0 ? nullptr : w.chr(chrnum);
		// The row's own step runs last so that it can override the defaults above. With a negative
		// number its character argument is null; a step used that way must go through the world
		// instead.
		if (more) {
			more(w, *chr);
		}
	};
}

/* The fields the lifecycle commands write, of every character. */
std::vector<std::string> lifeState(aigate::World &w)
{
	std::vector<std::string> out;
	// The slots are walked directly instead of looking characters up by number, because
	// duplicating renumbers character 100 to 200. This also covers the players, whose teams
	// operand 244 may change.
	for (const chrdata &c : w.slots) {
		char b[200];
		snprintf(b, sizeof(b), "chr%d team=%d squadron=%d voice=%d flags=0x%x flags2=0x%x chrflags=0x%x dup=%d",
				c.chrnum, c.team, c.squadron, c.voicebox, c.flags, c.flags2, c.chrflags, c.chrdup);
		out.push_back(b);
	}
	return out;
}

// Builds the expected note. ids is ALL_IDS or NO_IDS, pad is -1 when the source has no preset pad,
// and source is -1 when no character was found. found and pass are separate because a source can
// be found and the spawn still fail.
std::string dupNote(const std::string &ids, s32 pad, s32 found, s32 pad_rows, s32 pass, s32 chr = C11,
		s32 source = C11, s32 rows = CHR_ROWS)
{
	return "SCENARIO.GRAPH: AI action duplicate_chr chr=" + std::to_string(chr) + " chr_rows=" + std::to_string(rows)
			+ " source_chr=" + std::to_string(source) + " " + ids + " ailist=1025 pad=" + std::to_string(pad)
			+ " found=" + std::to_string(found) + " pad_rows=" + std::to_string(pad_rows)
			+ " pass=" + std::to_string(pass)
			+ " source={ai} pads={pads} backend=graph.ai.action.entity_lifecycle+ai/ailists.json+pads.json";
}

// Refusal for a character that exists in the world but does not come from a source row. It is
// expected only with an active graph; the legacy path accepts character 100.
const char *const LEGACY_100 = "runtime character id 100 does not point at a source character row";
const char *const PAD_99 = "missing runtime pad id 99 (pad rows=12)";
const char *const ALL_IDS = "body_id=mod:body_20 weapon0_model_id=mod:gun_100 weapon0_id=mod:weapon_5 "
							"weapon1_model_id=mod:gun_100 weapon1_id=mod:weapon_6 hat_model_id=mod:hat_300";
const char *const NO_IDS = "body_id=none weapon0_model_id=none weapon0_id=none weapon1_model_id=none "
						   "weapon1_id=none hat_model_id=none";

// The full duplicate in its required order. The clone appears at the running character 10 with the
// source's body and no head chosen (-1). It is renumbered before it is equipped, and the guns are
// paired only once both exist. The list goes on naming it chr100 after the change to 200.
std::vector<std::string> cloneCalls(u32 flags = 16)
{
	return { "chrSpawnAtChr(chr10,20,-1,11,list," + std::to_string(flags) + ")", "chrSetChrnum(chr100,200)",
		"chrGiveWeapon(chr100,100,5,0)", "chrGiveWeapon(chr100,100,6,268435456)", "propweaponSetDual(left,right)",
		"hatCreateForChr(chr100,300,0)", "rebuildTeams()", "rebuildSquadrons()" };
}

std::function<void(aigate::World &)> cloned(const char *chrflags, const char *flags = "0x100")
{
	return [=](aigate::World &w) {
		chrdata *clone = w.chr(200);
		// A failed assertion leaves only this lambda, which is enough to keep the lines below from
		// using a null clone.
		ASSERT_NE(clone, nullptr);
		char b[160];
		snprintf(b, sizeof(b), "team=%d squadron=%d voice=%d flags=0x%x flags2=0x%x chrflags=0x%x", clone->team,
				clone->squadron, clone->voicebox, clone->flags, clone->flags2, clone->chrflags);
		EXPECT_EQ(std::string(b), std::string("team=3 squadron=4 voice=2 flags=") + flags
						+ " flags2=0x200 chrflags=" + chrflags);
		// The source has to remember its clone's number, and the clone itself must not count as a
		// character spawned from a source row.
		EXPECT_EQ(w.chr(C11)->chrdup, 200);
		EXPECT_FALSE(s_aiGraphRuntimeChrIsSourceSpawned(clone)) << "a clone is not registered";
	};
}

// A row holds its name, the list, the setup, the expected calls, whether the label was taken or
// the command merely consumed, the note, the reported failures, true for an inactive graph, and a
// last check of the world. Trailing parts may be left out.
std::vector<Row> duplicateRows()
{
	std::vector<Row> r;
	r.push_back({ "duplicate: a clone with both weapons paired and the hat", "dup_11", at(C10), cloneCalls(),
			End::Taken, dupNote(ALL_IDS, -1, 1, 12, 1), {}, false, cloned("0xc01") });
	r.push_back({ "duplicate: inactive", "dup_11", at(C10), cloneCalls(), End::Taken, "", {}, true,
			cloned("0xc01") });
	// The flags arrive at the spawn as 4112, and the clone's chrflags shrink from 0xc01 to 0x400.
	r.push_back({ "duplicate: spawn flag 0x1000 keeps bit 0x400 alone", "dup_11_hidden", at(C10), cloneCalls(4112),
			End::Taken, "-", {}, false, cloned("0x400") });
	// With co-op on and one buddy the clone gains flag 0x10000 on top of the copied 0x100, which
	// gives the expected 0x10100.
	r.push_back({ "duplicate: a co-op buddy", "dup_11", at(C10, [](aigate::World &, chrdata *) {
		g_MissionConfig.iscoop = 1;
		g_Vars.numaibuddies = 1;
	}),
			cloneCalls(), End::Taken, "-", {}, false, cloned("0xc01", "0x10100") });
	r.push_back({ "duplicate: the source's pad is checked", "dup_11",
			at(C10, [](aigate::World &w, chrdata *) { w.chr(C11)->padpreset1 = 3; }), cloneCalls(), End::Taken,
			dupNote(ALL_IDS, 3, 1, 12, 1) });
	// The empty call list is the point of this row: pad 99 is beyond the 12 known rows, and the
	// refusal must come before a character is spawned that would then have to be removed.
	r.push_back({ "duplicate: an unknown pad is refused before the spawn", "dup_11",
			at(C10, [](aigate::World &w, chrdata *) { w.chr(C11)->padpreset1 = 99; }), {}, End::Consumed, "",
			{ PAD_99 } });
	// Ids and pad were already resolved, so the note has them with found=1, but pass=0. Nothing
	// may follow the spawn call, since there is no character to renumber or arm.
	r.push_back({ "duplicate: no clone back", "dup_11",
			at(C10, [](aigate::World &, chrdata *) { s_CloneMade = false; }),
			{ "chrSpawnAtChr(chr10,20,-1,11,list,16)" }, End::Consumed, dupNote(ALL_IDS, -1, 1, 12, 0) });
	// found=0 comes with pad_rows=0 and no ids, because a source that cannot be cloned ends the
	// command before the pads and catalogs are consulted. It is a normal outcome and not a
	// reported failure.
	r.push_back({ "duplicate: an uncloneable source logs no ids", "dup_11",
			at(C10, [](aigate::World &w, chrdata *) { w.chr(C11)->chrflags &= ~0x2u; }), {}, End::Consumed,
			dupNote(NO_IDS, -1, 0, 0, 0) });
	r.push_back({ "duplicate: a departed source logs no ids", "dup_103", at(C10), {}, End::Consumed,
			dupNote(NO_IDS, -1, 0, 0, 0, 103, -1) });
	r.push_back({ "duplicate: a legacy source is refused", "dup_100", at(C10), {}, End::Consumed, "", { LEGACY_100 } });
	// Body, left weapon and hat are made unknown at once while the other ids stay valid. Expecting
	// all three messages keeps the gate from stopping at the first one, and the empty call list
	// shows that resolving comes before spawning.
	r.push_back({ "duplicate: every unknown id is reported before anything is spawned", "dup_11",
			at(C10,
					[](aigate::World &w, chrdata *) {
						w.chr(C11)->bodynum = 21;
						s_LeftWeapon.gunsettings.weaponnum = 7;
						s_Hat.modelnum = 301;
					}),
			{}, End::Consumed, "",
			{ "unresolved clone body catalog id for runtime body 21",
					"unresolved left hand weapon weapon catalog id for runtime weapon 7",
					"unresolved hat model catalog id for runtime model 301" } });
	// The same unknown hat 301 on the legacy path: its number goes straight to hatCreateForChr,
	// nothing is reported, and the clone is completed up to the rebuilt teams and squadrons.
	r.push_back({ "duplicate: a missing hat leaves no half-made clone inactive too", "dup_11",
			at(C10, [](aigate::World &, chrdata *) { s_Hat.modelnum = 301; }),
			{ "chrSpawnAtChr(chr10,20,-1,11,list,16)", "chrSetChrnum(chr100,200)", "chrGiveWeapon(chr100,100,5,0)",
					"chrGiveWeapon(chr100,100,6,268435456)", "propweaponSetDual(left,right)",
					"hatCreateForChr(chr100,301,0)", "rebuildTeams()", "rebuildSquadrons()" },
			End::Taken, "", {}, true });
	// The source has no preset pad in this setup, yet the missing pads file alone is enough to
	// refuse the command.
	r.push_back({ "duplicate: without pads.json", "dup_11",
			at(C10, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.pads_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing pads.json source" } });
	return r;
}

std::string chrNote(const char *kind, s32 chr, s32 rows, s32 target, s32 applied)
{
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(rows) + " target_chr=" + std::to_string(target) + " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.entity_lifecycle+ai/ailists.json";
}

std::vector<Row> enableRows()
{
	std::vector<Row> r;
	const std::vector<std::string> enabled = { "propActivate(prop11)", "propEnable(prop11)", "chr0f0220ac(chr11)" };
	const std::vector<std::string> disabled = { "propDeregisterRooms(prop11)", "propDelist(prop11)",
		"propDisable(prop11)" };
	// The character is still found, so the note keeps target_chr=11 and only applied drops to 0. A
	// character without a prop gives target_chr=-1 instead.
	auto modelless = at(C10, [](aigate::World &w, chrdata *) { w.chr(C11)->model = nullptr; });
	r.push_back({ "enable: a source character", "enable_11", at(C10), enabled, End::Consumed,
			chrNote("enable_chr", C11, CHR_ROWS, C11, 1) });
	r.push_back({ "enable: inactive", "enable_11", at(C10), enabled, End::Consumed, "", {}, true });
	r.push_back({ "enable: without a model", "enable_11", modelless, {}, End::Consumed,
			chrNote("enable_chr", C11, CHR_ROWS, C11, 0) });
	r.push_back({ "enable: a character without a prop", "enable_102", at(C10), {}, End::Consumed,
			chrNote("enable_chr", 102, CHR_ROWS, -1, 0) });
	r.push_back({ "enable: a legacy character is refused", "enable_100", at(C10), {}, End::Consumed, "",
			{ LEGACY_100 } });
	// The counterpart of the refusal above: with the graph inactive, the same list enables
	// character 100 with the usual three calls.
	r.push_back({ "enable: a legacy character inactive", "enable_100", at(C10),
			{ "propActivate(prop100)", "propEnable(prop100)", "chr0f0220ac(chr100)" }, End::Consumed, "", {}, true });
	r.push_back({ "disable: a source character", "disable_11", at(C10), disabled, End::Consumed,
			chrNote("disable_chr", C11, CHR_ROWS, C11, 1) });
	r.push_back({ "disable: inactive", "disable_11", at(C10), disabled, End::Consumed, "", {}, true });
	r.push_back({ "disable: without a model", "disable_11", modelless, {}, End::Consumed,
			chrNote("disable_chr", C11, CHR_ROWS, C11, 0) });
	r.push_back({ "disable: a departed character", "disable_103", at(C10), {}, End::Consumed,
			chrNote("disable_chr", 103, CHR_ROWS, -1, 0) });
	r.push_back({ "disable: a legacy character is refused", "disable_100", at(C10), {}, End::Consumed, "",
			{ LEGACY_100 } });
	return r;
}

// A negative checked leaves player_checked out of the text, as in the disable_obj notes. For
// enable_obj it is 0 for an ordinary object and 1 for the eyespy, where the current player
// matters.
std::string objNote(const char *kind, s32 tag, s32 rows, s32 checked, s32 applied)
{
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " tag=" + std::to_string(tag) + " object_rows="
			+ std::to_string(rows) + (checked >= 0 ? " player_checked=" + std::to_string(checked) : "")
			+ " applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.entity_lifecycle+ai/ailists.json+objects.json";
}

/* Door1 made a weapon object of the eyespy, the current player with or without one. */
airows::Setup eyespy(bool has_one)
{
	return at(C10, [=](aigate::World &w, chrdata *) {
		// The cast reuses door1's memory as a weapon, which relies on the padding and the size
		// assertion above. Object type, prop type and weapon number are all changed, so the object
		// is consistently the eyespy's weapon.
		weaponobj *spy = (weaponobj *)obj(w, EYESPY_TAG);
		spy->base.type = OBJTYPE_WEAPON;
		spy->base.prop->type = PROPTYPE_WEAPON;
		spy->gunsettings.weaponnum = WEAPON_EYESPY;
		// Only whether the player has one is asked.
		static u64 one[64];
		g_Vars.currentplayer->eyespy = has_one ? (struct eyespy *)one : nullptr;
	});
}

const char *const UNTAGGED_9 = "missing runtime setup object tag 9 (object rows=48)";

std::vector<Row> objectRows()
{
	std::vector<Row> r;
	const std::vector<std::string> enabled = { "propActivate(object0_prop)", "propEnable(object0_prop)" };
	const std::vector<std::string> disabled = { "propDeregisterRooms(object0_prop)", "propDelist(object0_prop)",
		"propDisable(object0_prop)" };
	auto modelless = at(C10, [](aigate::World &w, chrdata *) { obj(w, OBJECT_TAG)->model = nullptr; });
	auto propless = at(C10, [](aigate::World &w, chrdata *) { obj(w, OBJECT_TAG)->prop = nullptr; });
	// With a parent set, objDetach replaces the three calls that otherwise take an object out of
	// its rooms and lists, and the command still counts as applied.
	auto attached = at(C10, [](aigate::World &w, chrdata *) {
		obj(w, OBJECT_TAG)->prop->parent = w.chr(C10)->prop;
	});
	r.push_back({ "enable_obj: an object", "enable_obj", at(C10), enabled, End::Consumed,
			objNote("enable_obj", OBJECT_TAG, ROWS, 0, 1) });
	r.push_back({ "enable_obj: inactive", "enable_obj", at(C10), enabled, End::Consumed, "", {}, true });
	r.push_back({ "enable_obj: without a model", "enable_obj", modelless, {}, End::Consumed,
			objNote("enable_obj", OBJECT_TAG, ROWS, 0, 0) });
	r.push_back({ "enable_obj: without a prop", "enable_obj", propless, {}, End::Consumed,
			objNote("enable_obj", OBJECT_TAG, ROWS, 0, 0) });
	r.push_back({ "enable_obj: the eyespy starts the player's", "enable_eyespy", eyespy(false),
			{ "propActivate(door1_prop)", "propEnable(door1_prop)", "playerInitEyespy()" }, End::Consumed,
			objNote("enable_obj", EYESPY_TAG, EYESPY_ROWS, 1, 1) });
	r.push_back({ "enable_obj: the eyespy inactive", "enable_eyespy", eyespy(false),
			{ "propActivate(door1_prop)", "propEnable(door1_prop)", "playerInitEyespy()" }, End::Consumed, "", {},
			true });
	r.push_back({ "enable_obj: a player with an eyespy keeps it", "enable_eyespy", eyespy(true),
			{ "propActivate(door1_prop)", "propEnable(door1_prop)" }, End::Consumed,
			objNote("enable_obj", EYESPY_TAG, EYESPY_ROWS, 1, 1) });
	r.push_back({ "enable_obj: the eyespy without a current player is reported and the object still enabled",
			"enable_eyespy",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				// The player is removed only after the inner setup, because eyespy() writes
				// through currentplayer. The missing player costs just the playerInitEyespy call:
				// activation and enabling still happen, and applied stays 1.
				eyespy(false)(w, c, h);
				g_Vars.currentplayer = nullptr;
			},
			{ "propActivate(door1_prop)", "propEnable(door1_prop)" }, End::Consumed,
			objNote("enable_obj", EYESPY_TAG, EYESPY_ROWS, 1, 1), { "missing current player state" } });
	r.push_back({ "enable_obj: an unknown tag is refused", "enable_obj_untagged", at(C10), {}, End::Consumed, "",
			{ UNTAGGED_9 } });
	// An empty path stands for a scenario without this file. The tag itself is valid, so the
	// refusal can only come from the missing file.
	r.push_back({ "enable_obj: without objects.json", "enable_obj",
			at(C10, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing objects.json source" } });
	r.push_back({ "disable_obj: an object", "disable_obj", at(C10), disabled, End::Consumed,
			objNote("disable_obj", OBJECT_TAG, ROWS, -1, 1) });
	r.push_back({ "disable_obj: inactive", "disable_obj", at(C10), disabled, End::Consumed, "", {}, true });
	r.push_back({ "disable_obj: an attached object is detached", "disable_obj", attached,
			{ "objDetach(object0_prop)" }, End::Consumed, objNote("disable_obj", OBJECT_TAG, ROWS, -1, 1) });
	r.push_back({ "disable_obj: without a model", "disable_obj", modelless, {}, End::Consumed,
			objNote("disable_obj", OBJECT_TAG, ROWS, -1, 0) });
	r.push_back({ "disable_obj: an unknown tag is refused", "disable_obj_untagged", at(C10), {}, End::Consumed, "",
			{ UNTAGGED_9 } });
	r.push_back({ "disable_obj: without objects.json", "disable_obj",
			at(C10, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing objects.json source" } });
	return r;
}

// operand is the raw number in the command, whatever the mode. In mode 88 it is a character, so
// second and second_rows are filled and the pad is -1; in the other modes second is -1 with 0
// rows. A missing target also leaves the pad at -1.
std::string moveNote(s32 chr, s32 target, s32 operand, s32 second, s32 second_rows, s32 pad, s32 mode, s32 pass,
		s32 pad_rows)
{
	return "SCENARIO.GRAPH: AI action chr_move_to_pad chr=" + std::to_string(chr)
			+ " chr_rows=" + std::to_string(CHR_ROWS)
			+ " target_chr=" + std::to_string(target) + " operand=" + std::to_string(operand) + " mode88_chr="
			+ std::to_string(second) + " mode88_chr_rows=" + std::to_string(second_rows) + " resolved_pad="
			+ std::to_string(pad) + " mode=" + std::to_string(mode) + " pass=" + std::to_string(pass)
			+ " pad_rows=" + std::to_string(pad_rows)
			+ " source={ai} pads={pads} backend=graph.ai.action.entity_lifecycle+ai/ailists.json+pads.json";
}

std::vector<Row> moveRows()
{
	std::vector<Row> r;
	const char *toPad = "chrMoveToPos(chr11,30,0,0,room1,0,0)";
	// Position x=200 and angle 1.5 belong to character 12: the angle is what the
	// chrGetInverseTheta fake returns. The final 0 shows that mode 88 is not passed on as a force.
	const char *beside = "chrMoveToPos(chr11,200,0,0,room1,1.5,0)";
	r.push_back({ "move: to a pad facing its look", "move_11_pad3", at(C10), { toPad }, End::Taken,
			moveNote(C11, C11, 3, -1, 0, 3, 0, 1, 12) });
	r.push_back({ "move: inactive", "move_11_pad3", at(C10), { toPad }, End::Taken, "", {}, true });
	r.push_back({ "move: the mode is the force", "move_11_pad3_force", at(C10),
			{ "chrMoveToPos(chr11,30,0,0,room1,0,1)" }, End::Taken, moveNote(C11, C11, 3, -1, 0, 3, 1, 1, 12) });
	// The move was tried, so its call and a complete note are expected, but pass=0 means that the
	// label is not taken.
	r.push_back({ "move: refused by the move", "move_11_pad3",
			at(C10, [](aigate::World &, chrdata *) { s_MoveResult = 0; }), { toPad }, End::Consumed,
			moveNote(C11, C11, 3, -1, 0, 3, 0, 0, 12) });
	r.push_back({ "move: mode 88 beside a character facing as it faces", "move_11_chr12", at(C10), { beside },
			End::Taken, moveNote(C11, C11, 12, 12, CHR_ROWS, -1, 88, 1, 0) });
	r.push_back({ "move: mode 88 inactive", "move_11_chr12", at(C10), { beside }, End::Taken, "", {}, true });
	// A bad second character or a bad pad is both reported and noted with pass=0. This differs
	// from a legacy character as the one to move, which is refused without a note.
	r.push_back({ "move: mode 88 beside a legacy character is refused and not taken", "move_11_chr100", at(C10), {},
			End::Consumed, moveNote(C11, C11, 100, -1, CHR_ROWS, -1, 88, 0, 0), { LEGACY_100 } });
	r.push_back({ "move: an unknown pad is refused and not taken", "move_11_pad99", at(C10), {}, End::Consumed,
			moveNote(C11, C11, 99, -1, 0, 99, 0, 0, 12), { PAD_99 } });
	r.push_back({ "move: a character without a prop stays", "move_102_pad3", at(C10), {}, End::Consumed,
			moveNote(102, -1, 3, -1, 0, -1, 0, 0, 0) });
	r.push_back({ "move: a legacy character is refused", "move_100_pad3", at(C10), {}, End::Consumed, "",
			{ LEGACY_100 } });
	r.push_back({ "move: without pads.json", "move_11_pad3",
			at(C10, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.pads_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing pads.json source" } });
	return r;
}

std::function<void(aigate::World &)> teams(const char *expected)
{
	// The three teams are joined into one string such as "0 5 3", so a failure shows at once which
	// character got the wrong team. Character 11 starts with team 3 from at().
	return [=](aigate::World &w) {
		std::string got;
		for (s32 c : { 0, 1, C11 }) {
			got += (got.empty() ? "" : " ") + std::to_string(w.chr(c)->team);
		}
		EXPECT_EQ(got, expected) << "teams of chr0 (the main player), chr1 and chr11";
	};
}

std::string teamNote(s32 chr, s32 rows, s32 target, s32 checked, s32 applied)
{
	return "SCENARIO.GRAPH: AI action chr_set_team chr=" + std::to_string(chr) + " chr_rows=" + std::to_string(rows)
			+ " target_chr=" + std::to_string(target) + " checked_players=" + std::to_string(checked)
			+ " team=5 applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.entity_lifecycle+ai/ailists.json";
}

std::vector<Row> teamRows()
{
	std::vector<Row> r;
	// Player 1 becomes the counter-operative, the condition under which operand 244 has anyone to
	// change.
	auto anti = at(C10, [](aigate::World &, chrdata *) { g_Vars.antiplayernum = 1; });
	r.push_back({ "team: a source character", "team_11", at(C10), {}, End::Consumed,
			teamNote(C11, CHR_ROWS, C11, 0, 1), {}, false, teams("0 0 5") });
	r.push_back({ "team: inactive", "team_11", at(C10), {}, End::Consumed, "", {}, true, teams("0 0 5") });
	// Two players are checked but only one changes: "0 5 3" has the main player still at 0, player
	// 1 at 5 and character 11 untouched. Without a counter-operative checked_players is 0 and so
	// is applied.
	r.push_back({ "team: 244 sets every player but the main one", "team_244", anti, {}, End::Consumed,
			teamNote(244, CHR_ROWS, -1, 2, 1), {}, false, teams("0 5 3") });
	r.push_back({ "team: 244 inactive", "team_244", anti, {}, End::Consumed, "", {}, true, teams("0 5 3") });
	r.push_back({ "team: 244 without a counter-operative changes nobody", "team_244", at(C10), {}, End::Consumed,
			teamNote(244, CHR_ROWS, -1, 0, 0), {}, false, teams("0 0 3") });
	r.push_back({ "team: a legacy character is refused", "team_100", at(C10), {}, End::Consumed, "", { LEGACY_100 },
			false, teams("0 0 3") });
	return r;
}

std::string damageNote(s32 chr, s32 target, s32 mode, s32 applied)
{
	return "SCENARIO.GRAPH: AI action damage_chr_by_amount chr=" + std::to_string(chr) + " chr_rows="
			+ std::to_string(CHR_ROWS) + " target_chr=" + std::to_string(target) + " amount=64 mode="
			+ std::to_string(mode) + " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.entity_lifecycle+ai/ailists.json";
}

std::vector<Row> damageRows()
{
	std::vector<Row> r;
	// The amount 64 arrives as damage 2, so one unit is worth 1/32. Mode 1 passes the same size
	// with a negative sign, and mode 2 adds gun settings.
	r.push_back({ "damage: mode 0 damages by 2", "damage_11_0", at(C10), { "chrDamageByMisc(chr11,2,none,null)" },
			End::Consumed, damageNote(C11, C11, 0, 1) });
	r.push_back({ "damage: inactive", "damage_11_0", at(C10), { "chrDamageByMisc(chr11,2,none,null)" },
			End::Consumed, "", {}, true });
	r.push_back({ "damage: mode 1 heals by 2", "damage_11_1", at(C10), { "chrDamageByMisc(chr11,-2,none,null)" },
			End::Consumed, damageNote(C11, C11, 1, 1) });
	r.push_back({ "damage: mode 2 cuts with a knife", "damage_11_2", at(C10),
			{ "chrDamageByMisc(chr11,2,gset26/3,null)" }, End::Consumed, damageNote(C11, C11, 2, 1) });
	r.push_back({ "damage: a character without a prop", "damage_102_0", at(C10), {}, End::Consumed,
			damageNote(102, -1, 0, 0) });
	r.push_back({ "damage: a legacy character is refused", "damage_100_0", at(C10), {}, End::Consumed, "",
			{ LEGACY_100 } });
	return r;
}

// A negative animation stands for nothing started: id and source are "none" and clip_bytes is 0.
// Otherwise the values are the ones the animation catalog fake supplies, with its 256 bytes.
std::string presetNote(s32 preset, s32 anim, s32 applied)
{
	const std::string a = std::to_string(anim);
	return "SCENARIO.GRAPH: AI action do_preset_animation preset=" + std::to_string(preset) + " anim_id="
			+ (anim < 0 ? "none" : "mod:anim_" + a) + " anim_source="
			+ (anim < 0 ? "none" : "mods/gates/anims/anim_" + a + ".qvanim") + " clip_bytes="
			+ (anim < 0 ? "0" : "256") + " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.entity_lifecycle+ai/ailists.json";
}

// The ordinary presets start with merge value 15 and preset 254 with 5; the other arguments are
// the same. Character 10 is fixed because it is the running character of these rows.
std::string anim(s32 n, s32 merge = 15)
{
	return "chrTryStartAnim(chr10," + std::to_string(n) + ",0,-1,0," + std::to_string(merge) + ",0.5)";
}

std::vector<Row> presetRows()
{
	std::vector<Row> r;
	// The draw has to be set through the extra step, since at() resets s_Rng to 0 each time the
	// setup runs.
	auto rng = [](u32 v) { return at(C10, [v](aigate::World &, chrdata *) { s_Rng = v; }); };
	auto onehanded = at(C10, [](aigate::World &, chrdata *) { s_OneHanded = 1; });
	r.push_back({ "preset: 1", "preset_1", at(C10), { anim(663) }, End::Consumed, presetNote(1, 663, 1) });
	r.push_back({ "preset: inactive", "preset_1", at(C10), { anim(663) }, End::Consumed, "", {}, true });
	r.push_back({ "preset: 7", "preset_7", at(C10), { anim(163) }, End::Consumed, presetNote(7, 163, 1) });
	r.push_back({ "preset: 3 with an even draw", "preset_3", rng(2), { "rngRandom()", anim(650) }, End::Consumed,
			presetNote(3, 650, 1) });
	r.push_back({ "preset: 3 with an odd draw, never 656", "preset_3", rng(5), { "rngRandom()", anim(652) },
			End::Consumed, presetNote(3, 652, 1) });
	// 13 & 7 is 5, and entry 5 of the table in the draw test below is 563.
	r.push_back({ "preset: 255 draws one of the eight", "preset_255", rng(13), { "rngRandom()", anim(563) },
			End::Consumed, presetNote(255, 563, 1) });
	r.push_back({ "preset: 254 with a one-handed gun", "preset_254", onehanded, { anim(665, 5) }, End::Consumed,
			presetNote(254, 665, 1) });
	r.push_back({ "preset: 254 otherwise", "preset_254", at(C10), { anim(666, 5) }, End::Consumed,
			presetNote(254, 666, 1) });
	// With an active graph a preset without an animation is noted with applied=0 and reports no
	// failure, while the inactive row expects no note.
	r.push_back({ "preset: 20 starts nothing and is no fault", "preset_20", at(C10), {}, End::Consumed,
			presetNote(20, -1, 0) });
	r.push_back({ "preset: 20 inactive is refused", "preset_20", at(C10), {}, End::Consumed, "", {}, true });
	// Preset 3 would normally draw, so the empty call list shows that the running character is
	// checked before the random number is taken.
	r.push_back({ "preset: no running character, no draw", "preset_3", at(-1), {}, End::Consumed,
			presetNote(3, -1, 0) });
	r.push_back({ "preset: an unknown animation is refused", "preset_0", at(C10), {}, End::Consumed, "",
			{ "unresolved preset animation catalog id for runtime animation 662" } });
	return r;
}

// The distance is passed as text because the note prints two decimals: "0.00" and "3000.00".
// player_checked is 1 even in the rows without a current player.
std::string portalNote(s32 rows, s32 chr, s32 branch, const char *distance)
{
	return "SCENARIO.GRAPH: AI condition if_player_chr_portal_distance_less_than chr_rows=" + std::to_string(rows)
			+ " source_chr=" + std::to_string(chr) + " player_checked=1 label=7 branch=" + std::to_string(branch)
			+ " distance=" + distance + " source={ai} backend=graph.ai.action.entity_lifecycle+ai/ailists.json";
}

std::string repositionNote(s32 rows, s32 chr, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_chr_reposition_valid chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(chr) + " label=7 branch=" + std::to_string(branch)
			+ " source={ai} backend=graph.ai.action.entity_lifecycle+ai/ailists.json";
}

std::vector<Row> conditionRows()
{
	std::vector<Row> r;
	auto near = at(C10, [](aigate::World &, chrdata *) { s_Distance = 0.0f; });
	const char *walk = "func0f0056f4(room1,room1)";
	r.push_back({ "portal: standing where the player stands", "portal", near, { walk }, End::Taken,
			portalNote(CHR_ROWS, C10, 1, "0.00") });
	r.push_back({ "portal: inactive", "portal", near, { walk }, End::Taken, "", {}, true });
	r.push_back({ "portal: out of earshot", "portal", at(C10), { walk }, End::Consumed,
			portalNote(CHR_ROWS, C10, 0, "3000.00") });
	// Without a running character there is no walk between rooms, and the note keeps the starting
	// distance 3000.00, which is not near enough.
	r.push_back({ "portal: no running character", "portal", at(-1), {}, End::Consumed,
			portalNote(CHR_ROWS, -1, 0, "3000.00") });
	// The setup's distance is 0, yet the note says 3000.00: without a player the walk is skipped
	// and the fake's short distance never gets in. The base setup runs first and the player is
	// removed afterwards.
	r.push_back({ "portal: no current player is reported and nobody is near", "portal",
			[near](aigate::World &w, chrdata **c, chopperobj **h) {
				near(w, c, h);
				g_Vars.currentplayer = nullptr;
			},
			{}, End::Consumed, portalNote(CHR_ROWS, C10, 0, "3000.00"), { "missing current player state" } });
	// Both the offset and the last argument are 0 in the expected call, so a gate that passed
	// anything else for either would fail these rows.
	const char *test = "chr0f01f264(chr10,room1,0,0)";
	r.push_back({ "reposition: valid", "reposition", at(C10), { test }, End::Taken, repositionNote(CHR_ROWS, C10, 1) });
	r.push_back({ "reposition: inactive", "reposition", at(C10), { test }, End::Taken, "", {}, true });
	r.push_back({ "reposition: not valid", "reposition",
			at(C10, [](aigate::World &, chrdata *) { s_RepositionOk = 0; }), { test }, End::Consumed,
			repositionNote(CHR_ROWS, C10, 0) });
	r.push_back({ "reposition: no running character", "reposition", at(-1), {}, End::Consumed,
			repositionNote(CHR_ROWS, -1, 0) });
	return r;
}

// Builds the world with the doors and padding these rows need, after the base fixture is ready.
// TearDown returns the co-op and counter-operative settings to 0, because they are globals that
// tests in the same program share.
class ScenarioAiLifecycleGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		world.build(layout());
	}

	void TearDown() override
	{
		// Cleared first so that the spawn fake cannot reach into this test's world after it is
		// gone.
		s_World = nullptr;
		g_Vars.antiplayernum = 0;
		g_MissionConfig.iscoop = 0;
		g_Vars.numaibuddies = 0;
		RowTest::TearDown();
	}
};

TEST_F(ScenarioAiLifecycleGates, DuplicateRows)
{
	runRows(duplicateRows(), layout());
}

TEST_F(ScenarioAiLifecycleGates, EnableAndDisableRows)
{
	runRows(enableRows(), layout());
	runRows(objectRows(), layout());
}

TEST_F(ScenarioAiLifecycleGates, MoveRows)
{
	runRows(moveRows(), layout());
}

TEST_F(ScenarioAiLifecycleGates, TeamRows)
{
	runRows(teamRows(), layout());
}

TEST_F(ScenarioAiLifecycleGates, DamageRows)
{
	runRows(damageRows(), layout());
}

TEST_F(ScenarioAiLifecycleGates, PresetAnimationRows)
{
	runRows(presetRows(), layout());
}

TEST_F(ScenarioAiLifecycleGates, EveryDrawOfPresets3And255PlaysFromItsTable)
{
	// One draw each: preset 3 plays 650 or 652 by its lowest bit (never 656), preset 255 entry 7 + its low three bits.
	const s32 eight[] = { 163, 654, 655, 561, 562, 563, 564, 653 };
	// Sixteen draws run through each pattern of the low three bits twice, so bit 3 is shown not to
	// matter: draws 5 and 13 both give 563 for preset 255, and both give 652 for preset 3.
	for (u32 draw = 0; draw < 16; draw++) {
		SCOPED_TRACE(draw);
		for (s32 preset : { 3, 255 }) {
			// A new world for each preset keeps the recorded calls to a single run, so the
			// comparison can demand exactly one draw followed by one animation.
			freshWorld(true, layout());
			chrdata *chr = nullptr;
			chopperobj *hovercar = nullptr;
			at(C10, [draw](aigate::World &, chrdata *) { s_Rng = draw; })(world, &chr, &hovercar);
			runHandler("preset_" + std::to_string(preset), chr, hovercar);
			const s32 expected = preset == 3 ? (draw & 1 ? 652 : 650) : eight[draw & 7];
			EXPECT_EQ(aigate::fakes().calls, std::vector<std::string>({ "rngRandom()", anim(expected) }));
		}
	}
}

TEST_F(ScenarioAiLifecycleGates, ConditionRows)
{
	runRows(conditionRows(), layout());
}

TEST_F(ScenarioAiLifecycleGates, TheNoteIsWrittenOncePerActivation)
{
	// The setup is applied straight to the global running character and hovercar. duplicate_chr is
	// tested with the departed source 103, which writes a note but makes no clone, so character
	// 100 keeps its number for the other lists.
	at(C10)(world, &g_Vars.chrdata, &g_Vars.hovercar);
	expectNoteOncePerActivation({ { "enable_11", C10, C11, "SCENARIO.GRAPH: AI action enable_chr " },
			{ "disable_11", C10, C11, "SCENARIO.GRAPH: AI action disable_chr " },
			{ "enable_obj", C10, C11, "SCENARIO.GRAPH: AI action enable_obj " },
			{ "disable_obj", C10, C11, "SCENARIO.GRAPH: AI action disable_obj " },
			{ "move_11_pad3", C10, C11, "SCENARIO.GRAPH: AI action chr_move_to_pad " },
			{ "team_11", C10, C11, "SCENARIO.GRAPH: AI action chr_set_team " },
			{ "damage_11_0", C10, C11, "SCENARIO.GRAPH: AI action damage_chr_by_amount " },
			{ "preset_1", C10, C11, "SCENARIO.GRAPH: AI action do_preset_animation " },
			{ "portal", C10, C11, "SCENARIO.GRAPH: AI condition if_player_chr_portal_distance_less_than " },
			{ "reposition", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_reposition_valid " },
			{ "dup_103", C10, C11, "SCENARIO.GRAPH: AI action duplicate_chr " } });
}

TEST_F(ScenarioAiLifecycleGates, ANodeCountOtherThanOneIsReportedAndTheGatesGoOn)
{
	// The family's failure is not fatal: the command is still performed.
	using G = scenario_source_graph_state;
	// Each case pairs a list with the count field of its node type. calls is the number of
	// recorded calls that proves the command still ran, for example 8 for a complete duplicate and
	// 0 for chr_set_team, which uses no recorded function. extra is 2 for the lists with a label
	// to take and 0 for the others.
	const struct {
		const char *list;
		s32 G::*count;
		const char *kind;
		size_t calls;
		u32 extra;
	} cases[] = {
		{ "dup_11", &G::level_ai_duplicate_chr_node_count, "action.duplicate_chr", 8, 2 },
		{ "enable_11", &G::level_ai_enable_chr_node_count, "action.enable_chr", 3, 0 },
		{ "disable_11", &G::level_ai_disable_chr_node_count, "action.disable_chr", 3, 0 },
		{ "enable_obj", &G::level_ai_enable_obj_node_count, "action.enable_obj", 2, 0 },
		{ "disable_obj", &G::level_ai_disable_obj_node_count, "action.disable_obj", 3, 0 },
		{ "move_11_pad3", &G::level_ai_chr_move_to_pad_node_count, "action.chr_move_to_pad", 1, 2 },
		{ "team_11", &G::level_ai_chr_set_team_node_count, "action.chr_set_team", 0, 0 },
		{ "damage_11_0", &G::level_ai_damage_chr_by_amount_node_count, "action.damage_chr_by_amount", 1, 0 },
		{ "preset_1", &G::level_ai_do_preset_animation_node_count, "action.do_preset_animation", 1, 0 },
		{ "reposition", &G::level_ai_if_chr_reposition_valid_node_count, "condition.if_chr_reposition_valid", 1, 2 },
	};
	// Both sides of the required single node are tried: none and two. The message speaks of a
	// missing node in either case.
	for (s32 count : { 0, 2 }) {
		SCOPED_TRACE(count);
		for (const auto &c : cases) {
			const std::string reason = std::string("missing scenario.ai.") + c.kind + " node";
			// Copied so that the nested lambdas can hold the number by value and do not depend on
			// the loop's reference.
			const size_t calls = c.calls;
			expectNodeCountReported({ { c.list, c.count, reason.c_str() } }, count, at(C10),
					[calls] { return [calls] { EXPECT_EQ(aigate::fakes().calls.size(), calls); }; }, c.extra);
		}
		// The portal condition is handled apart because it needs a distance of 0 to take its
		// label; with the default 3000 it would only be consumed.
		auto near = at(C10, [](aigate::World &, chrdata *) { s_Distance = 0.0f; });
		const char *portal = "missing scenario.ai.condition.if_player_chr_portal_distance_less_than node";
		expectNodeCountReported(
				{ { "portal", &G::level_ai_if_player_chr_portal_distance_less_than_node_count, portal } },
				count, near, [] { return [] { EXPECT_EQ(aigate::fakes().calls.size(), 1u); }; }, 2);
	}
}

TEST_F(ScenarioAiLifecycleGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// The setups push the commands into their different branches: no running character, a failed
	// spawn, co-op with a counter-operative, missing model with refused moves, a short distance,
	// and the eyespy with and without an owner. Eight setups with 27 lists make 216 comparisons.
	const airows::Setup setups[] = { at(C10), at(-1),
		at(C10, [](aigate::World &, chrdata *) { s_CloneMade = false; }),
		at(C10, [](aigate::World &, chrdata *) {
			g_MissionConfig.iscoop = 1;
			g_Vars.numaibuddies = 1;
			g_Vars.antiplayernum = 1;
		}),
		at(C10, [](aigate::World &w, chrdata *) {
			w.chr(C11)->model = nullptr;
			w.chr(C11)->chrflags &= ~0x2u;
			obj(w, OBJECT_TAG)->prop->parent = w.chr(C10)->prop;
			s_MoveResult = 0;
			s_RepositionOk = 0;
			s_OneHanded = 1;
			s_Rng = 7;
		}),
		at(C10, [](aigate::World &, chrdata *) {
			s_Distance = 10.0f;
			s_Rng = 3;
		}),
		eyespy(false), eyespy(true) };
	// Only lists on which both paths should agree belong here. Those the active graph refuses,
	// such as the ones for character 100, pad 99 or preset 0, differ from the legacy path on
	// purpose and are covered by the rows.
	const char *lists[] = { "dup_11", "dup_11_hidden", "dup_103", "enable_11", "enable_102", "disable_11",
		"disable_103", "enable_obj", "enable_eyespy", "disable_obj", "move_11_pad3", "move_11_pad3_force",
		"move_11_chr12", "move_102_pad3", "team_11", "team_244", "damage_11_0", "damage_11_1", "damage_11_2",
		"damage_102_0", "preset_1", "preset_3", "preset_7", "preset_254", "preset_255", "portal", "reposition" };
	for (const airows::Setup &setup : setups) {
		for (const char *list : lists) {
			// The two states are passed as functions, not as finished values, so that they can be
			// read when a run is over. lifeState adds the fields that the lifecycle commands
			// change without a recorded call, such as the team.
			expectSameAsLegacyBy(list, setup,
					{ [this] { return chrState(); }, [this] { return lifeState(world); } });
		}
	}
}

} // namespace
