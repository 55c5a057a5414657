// The gates of spawning and equipment (try_equip_weapon, try_equip_hat, set_obj_image, set_door_open) through the
// character library's handlers, as a table: per gate the inactive graph (the legacy path), a success with its note,
// the refusals and the differences from the legacy path; then the note once per activation, the node checks and the
// differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <set>

#include "game/propobj.h"
#include "lib/model.h"

extern "C" const char *__real_s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role);

/* The model catalog of these tests: model 300 is a hat of a mod, 100 and 264 guns, every other number goes to the
 * catalog itself, which knows none of them. */
extern "C" const char *__wrap_s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role)
{
	if (modelnum == 300) {
		return "mod:hat_300";
	}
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

namespace {

std::set<s32> s_Cheats;
s32 s_Difficulty = 0;
bool s_WeaponMade = true;
bool s_HatMade = true;
prop s_HatProp;
aigate::World *s_World = nullptr;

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

void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum)
{
	// The screen is named by its monitor and slot.
	std::string where = "screen";
	for (defaultobj *o : s_World ? s_World->objects : std::vector<defaultobj *>()) {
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
constexpr s32 UNTAGGED = 9;
constexpr s32 CHR_ROWS = 6;
// The object rows as the setup walk counts them: a monitor made of door1 changes the walk past it.
constexpr s32 ROWS = 48, SINGLE_ROWS = 50, MULTI_ROWS = 18;

// A monitor made of door1, the last object, reaches into the padding commands after it.
constexpr s32 PADDING = 32;
static_assert(sizeof(multimonitorobj) <= (64 + 3 * PADDING) * sizeof(u32), "a monitor fits in door1 and the padding");

/* A try_equip_weapon command: model, weapon, flags 0x10000001 (limited ammunition), label 7. */
json weapon(s32 model, s32 weaponnum)
{
	return { 0x00c8, { model >> 8, model & 0xff, weaponnum, 0x10, 0, 0, 0x01, 7 } };
}

/* A try_equip_hat command: model, flags, label 7. */
json hat(s32 model)
{
	return { 0x00c9, { model >> 8, model & 0xff, 0, 0, 0x01, 0x23, 7 } };
}

struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("weapon_5", weapon(100, 5));
		addList("weapon_16", weapon(100, 16));
		addList("weapon_29", weapon(100, 29));
		addList("weapon_unknown", weapon(301, 99));
		addList("hat_300", hat(300));
		addList("hat_301", hat(301));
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
	return w.objects[(size_t)tag];
}

/* Every setup starts with tagged objects, the hat made, the monitor of type type (0: left a door) and the doors as
 * door props half open. */
airows::Setup at(s32 chrnum, u8 monitor = 0, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	return [=](aigate::World &w, chrdata **chr, chopperobj **) {
		if (w.layout.doors == 0) {
			w.build(layout());
		}
		s_World = &w;
		s_HatMade = true;
		s_WeaponMade = true;
		s_Cheats.clear();
		s_Difficulty = 0;
		g_Vars.stagenum = 50;
		*chr = chrnum < 0 ? nullptr : w.chr(chrnum);
		if (*chr) {
			(*chr)->model = &s_Model;
		}
		for (defaultobj *o : w.objects) {
			o->hidden |= OBJHFLAG_TAGGED;
		}
		for (s32 tag : { DOOR_TAG, MONITOR_TAG }) {
			doorobj *d = (doorobj *)obj(w, tag);
			d->base.prop->type = PROPTYPE_DOOR;
			d->base.prop->door = d;
			d->maxfrac = 4.0f;
			d->frac = 1.0f;
			d->fracspeed = 0.5f;
			d->mode = 2;
		}
		g_Vars.lvframe60 = 1234;
		if (monitor) {
			obj(w, MONITOR_TAG)->type = monitor;
			obj(w, MONITOR_TAG)->prop->type = PROPTYPE_OBJ;
		}
		if (more) {
			more(w, *chr);
		}
	};
}

std::string doorFields(aigate::World &w)
{
	const doorobj *d = (doorobj *)obj(w, DOOR_TAG);
	return "frac=" + std::to_string(d->frac) + " fracspeed=" + std::to_string(d->fracspeed)
			+ " lastopen60=" + std::to_string(d->lastopen60) + " mode=" + std::to_string(d->mode);
}

std::function<void(aigate::World &)> door(bool opened)
{
	return [opened](aigate::World &w) {
		EXPECT_EQ(doorFields(w), opened ? "frac=4.000000 fracspeed=0.000000 lastopen60=1234 mode=0"
										: "frac=1.000000 fracspeed=0.500000 lastopen60=0 mode=2");
	};
}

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

std::string doorNote(s32 applied)
{
	return "SCENARIO.GRAPH: AI action set_door_open tag=4 object_rows=" + std::to_string(ROWS)
			+ " applied=" + std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.setup_spawn+ai/ailists.json+objects.json";
}

const char *const UNRESOLVED_301 = "unresolved hat model catalog id for runtime model 301";
const char *const UNTAGGED_9 = "missing runtime setup object tag 9 (object rows=48)";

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
	r.push_back({ "weapon: unlimited ammunition trades the limit bit", "weapon_5", cheats({ 20, 18 }),
			{ "chrGiveWeapon(chr10,100,5,536870913)" }, End::Taken,
			weaponNote("100", 5, CHR_ROWS, C10, "0x20000001", 1) });
	r.push_back({ "weapon: rockets replace a weapon", "weapon_5", cheats({ 18 }),
			{ "chrGiveWeapon(chr10,264,24,268435457)" }, End::Taken, weaponNote("100", 5, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: rockets leave the laser", "weapon_29", cheats({ 18 }),
			{ "chrGiveWeapon(chr10,100,29,268435457)" }, End::Taken, weaponNote("100", 29, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: rockets leave the K7 on stage 51 at difficulty 2", "weapon_16", cheats({ 18 }, 51, 2),
			{ "chrGiveWeapon(chr10,100,16,268435457)" }, End::Taken, weaponNote("100", 16, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: rockets replace the K7 on another stage", "weapon_16", cheats({ 18 }, 50, 2),
			{ "chrGiveWeapon(chr10,264,24,268435457)" }, End::Taken, weaponNote("100", 16, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: rockets replace the K7 at another difficulty", "weapon_16", cheats({ 18 }, 51, 1),
			{ "chrGiveWeapon(chr10,264,24,268435457)" }, End::Taken, weaponNote("100", 16, CHR_ROWS, C10, lim, 1) });
	r.push_back({ "weapon: a character without a model gets none", "weapon_5",
			at(C10, 0, [](aigate::World &, chrdata *c) { c->model = nullptr; }), {}, End::Consumed,
			weaponNote("100", 5, CHR_ROWS, C10, lim, 0) });
	r.push_back({ "weapon: no running character", "weapon_5", at(-1), {}, End::Consumed,
			weaponNote("100", 5, 0, -1, lim, 0) });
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
	r.push_back({ "image: a single monitor whatever the slot", "image_4", at(C10, single),
			{ "tvscreenSetImageByNum(door1,6)" }, End::Consumed, imageNote(SINGLE_ROWS, 4, 1) });
	r.push_back({ "image: a multiple monitor's slot 3", "image_3", at(C10, multi),
			{ "tvscreenSetImageByNum(door1[3],6)" }, End::Consumed, imageNote(MULTI_ROWS, 3, 1) });
	r.push_back({ "image: a multiple monitor's slot 4 changes nothing", "image_4", at(C10, multi), {},
			End::Consumed, imageNote(MULTI_ROWS, 4, 0) });
	r.push_back({ "image: a monitor without a prop", "image_0",
			at(C10, single, [](aigate::World &w, chrdata *) { obj(w, MONITOR_TAG)->prop = nullptr; }), {},
			End::Consumed, imageNote(SINGLE_ROWS, 0, 0) });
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
	const std::vector<std::string> opened = { "doorUpdateTiles(door0)", "doorActivatePortal(door0)",
		"psStopSound(door0_prop,1,65535)" };
	r.push_back({ "door: opened at once and silenced", "door_open", at(C10), opened, End::Consumed, doorNote(1), {},
			false, door(true) });
	r.push_back({ "door: inactive", "door_open", at(C10), opened, End::Consumed, "", {}, true, door(true) });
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

class ScenarioAiSpawnGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		world.build(layout());
	}

	void TearDown() override
	{
		s_World = nullptr;
		RowTest::TearDown();
	}

	std::vector<std::string> objectState()
	{
		std::vector<std::string> out = { doorFields(world) };
		return out;
	}
};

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
	world.chr(C10 + 1)->model = &s_Model;
	expectNoteOncePerActivation({ { "hat_300", C10, C10 + 1, "SCENARIO.GRAPH: AI action try_equip_hat " },
			{ "weapon_5", C10, C10 + 1, "SCENARIO.GRAPH: AI action try_equip_weapon " },
			{ "door_open", C10, C10 + 1, "SCENARIO.GRAPH: AI action set_door_open " } });
}

TEST_F(ScenarioAiSpawnGates, ANodeCountOtherThanOneIsReportedAndTheGatesGoOn)
{
	// The family's failure is not fatal: the command is still performed.
	using G = scenario_source_graph_state;
	for (s32 count : { 0, 2 }) {
		SCOPED_TRACE(count);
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
	for (const airows::Setup &setup : setups) {
		for (const char *list :
				{ "weapon_5", "weapon_16", "weapon_29", "hat_300", "image_0", "image_3", "image_4", "door_open" }) {
			expectSameAsLegacyBy(list, setup, { [this] { return objectState(); }, [this] { return chrState(); } });
		}
	}
}

} // namespace
