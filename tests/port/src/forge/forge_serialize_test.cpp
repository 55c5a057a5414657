// Map files: a full map saved and loaded back record for record (uids, logic,
// game type, mission, lighting, category properties), both files read by
// python3 with their keys in order, the label escapes, the reader over
// hand-written and hostile texts (comments, no commas, cut, deep nesting,
// non-finite numbers, oversized files), uid repair and unsafe slugs.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forge_internal.h"
#include "forgecore.h"
#include "log_fixture.h"
#include "program_run.h"

namespace {

// Reads in binary so that the bytes can be compared exactly. A file that cannot be opened gives an
// empty string.
std::string slurp(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

/* python3's reading of a JSON file: the keys of each object in order, one object per line, or "ERROR ..." */
std::string pythonKeys(const std::string &path)
{
	// An object's keys are printed before those of the objects inside it, so the root is on the
	// first line. The path is in single quotes because the category folder has a space in its
	// name.
	const std::string py = "/usr/bin/python3 -c \"import json, sys\n"
						   "def walk(v, out):\n"
						   "    if isinstance(v, list):\n"
						   "        for x in v: walk(x, out)\n"
						   "    elif isinstance(v, dict):\n"
						   "        out.append(','.join(v.keys()))\n"
						   "        for x in v.values(): walk(x, out)\n"
						   "try:\n"
						   "    out = []\n"
						   "    walk(json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=lambda p: dict(p)), out)\n"
						   "    print('\\n'.join(out))\n"
						   "except Exception as e:\n"
						   "    print('ERROR', e)\n"
						   "\" '" + path + "'";
	return programrun::output(py);
}

// Runs each test in a folder of its own, since the serializer writes to the relative path
// mods/Forge Maps.
class ForgeSerialize : public ::testing::Test {
protected:
	std::string m_home;
	// Folder to return to. The working directory belongs to the whole process, so leaving it
	// changed would nest the next test's folder inside this one.
	char m_cwd[4096] = {0};

	void SetUp() override
	{
		ASSERT_NE(nullptr, getcwd(m_cwd, sizeof(m_cwd)));
		// The folder is named after the running test and emptied first, so files from an earlier
		// run cannot satisfy a check.
		const std::string dir = std::string("ser_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
		ASSERT_EQ(0, chdir(dir.c_str()));
		forgeCoreReset();
	}

	// The negation turns the result into a value that the void cast can discard without an
	// unused-result warning.
	void TearDown() override { (void)!chdir(m_cwd); }

	// Returns the text the writer makes for the current model. The writer allocates the buffer and
	// the caller frees it, so it is copied into a string first.
	static std::string mapText()
	{
		char *text = nullptr;
		size_t len = 0;
		EXPECT_EQ(1, forgeSerializeWriteMapText("x", &text, &len));
		std::string s(text ? text : "", len);
		free(text);
		return s;
	}

	// Passes the length explicitly, so the reader works on a sized buffer. The last argument is
	// the name that its log lines carry, as in "GRID.SERIALIZE: test: ".
	static s32 readText(const std::string &s) { return forgeSerializeReadMapText(s.data(), s.size(), "test"); }
};

/* A map with an object of every category, a prefab instance, channels, three wired nodes, waves, objectives and
 * lighting. Returns the event node's uid. */
u32 buildFullMap()
{
	forge_map_settings *s = forgeMapSettings();
	forgeCopyStr(s->map_name, "Full Map", 64);
	forgeCopyStr(s->author, "Tester", 64);
	forgeCopyStr(s->description, "Every record.", 256);
	forgeCopyStr(s->base_stage_id, "base:training", 48);
	s->is_mission = 1;
	s->sequential_objectives = 1;
	forgeCopyStr(s->briefing_text, "Go in.", 256);
	forgeCopyStr(s->debrief_text, "Came out.", 256);
	// The top bit is set, so the value does not fit a signed 32-bit integer and would come back
	// wrong if it were written as one.
	s->gamemode_flags = 0x80000005u;
	s->health_setting = 2;
	s->one_hit_kills = 1;
	// The fractions set in this builder are exact in binary (4.5, 10.25, 0.125), so their short
	// decimal text reads back to the same bits and the byte comparison does not depend on
	// rounding.
	s->soft_bounds_timer_sec = 4.5f;
	s->bounds_min[0] = -1234.5f;
	s->variant_mode = FORGE_VARIANT_EDIT_MAP;
	forgeCopyStr(s->variant_source_slug, "old-map", 64);

	forge_bot_settings *b = forgeBotSettings();
	b->spawn_mode = FORGE_BOT_SPAWN_SMART;
	b->near_me_radius = 900;
	forgeCopyStr(b->default_difficulty, "hard", 64);

	forge_skylight *sk = forgeSkylight();
	sk->direction_yaw_deg = 10.25f;
	sk->color[1] = 0.5f;
	sk->shadow_softness = 7;
	forge_atmosphere *a = forgeAtmosphere();
	a->fog_enable = 1;
	a->fog_far = 12345.0f;
	a->weather_kind = 3;
	a->tod_cycle_sec = 600;
	forgeCopyStr(a->sky_id, "mod:sky_night", 48);

	forge_gametype *g = forgeGameType();
	forgeCopyStr(g->name, "Horde", 64);
	forgeCopyStr(g->description, "Waves of them.", 256);
	g->structure = FORGE_GT_WAVE_BASED;
	g->win_condition = FORGE_WIN_LAST_ALIVE;
	g->role_mode = FORGE_ROLE_DEFENDER;
	g->modifier_flags = 0x81;
	g->score_per_survive_sec = 3;
	g->health_mult = 1.5f;
	g->show_survival_timer = 1;
	g->num_waves = 3;
	// Slot 1 stays unused between two used ones, so the file has to store each wave's index; a
	// plain list would load the third wave into slot 1.
	for (s32 i : {0, 2}) {
		forge_wave &w = g->waves[i];
		w.in_use = 1;
		w.enemy_count = 5 + i;
		w.enemy_scale = 1.25f;
		w.enemy_health_mult = 2;
		w.enemy_speed_mult = 0.75f;
		w.spawn_delay_sec = 1.5f;
		w.intermission_sec = 20;
		forgeCopyStr(w.enemy_catalog_id, "base:ai_guard_doroz", 48);
		w.is_boss = i == 2;
		w.escalate = 1;
	}

	// One object of every catalog category, with properties changed from their defaults.
	const char *ids[] = {"base:wall_window", "base:prop_tree", "base:pad_rocket", "base:spawn_team",
		"base:pickup_cloak", "base:light_spot", "base:fx_sound_amb", "base:zone_teleporter", "base:door_blast",
		"base:elevator_multi", "base:switch_timed", "base:terminal_alarm", "base:ai_boss"};
	u32 zone_uid = 0;
	// The core was reset, so the objects get uids 1 to 13 in this order. The zone teleporter at
	// index 7 is uid 8, the number the round-trip test fires its event with.
	for (s32 i = 0; i < 13; i++) {
		// FORGE_CAT_COUNT is no category of its own; the object's kind then comes from its catalog
		// id, which the switch below depends on.
		forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, ids[i]);
		o->pos[0] = (f32)i * 100.5f;
		o->pos[1] = -3.25f;
		o->rot[1] = 90;
		o->scale[2] = 2;
		o->team = (u8)(i % 3);
		o->collision_mode = (u8)(i % 3);
		// The flags vary with the index so that a field swapped with its neighbour or left at its
		// default shows up: only object 4 is hidden, and only the odd ones cast shadows.
		o->visible = i != 4;
		o->emissive = 0.125f;
		o->lod_bias = 2;
		o->cast_shadows = i % 2;
		o->tint[0] = 0.5f;
		forgeCopyStr(o->label, ("obj" + std::to_string(i)).c_str(), 32);
		if (i == 1) {
			// An id with the mod prefix makes the map depend on that content, so it has to appear
			// in the dependencies list.
			forgeCopyStr(o->material_id, "mod:bark", 48);
			o->from_base = 1;
		}
		forge_object_props &p = o->props;
		// Sets only the union member that belongs to the object's kind. Kinds without properties,
		// such as the wall, fall to the default.
		switch (forgeObjectPropsKind(o)) {
		case FORGE_PROPS_WEAPON_PAD: p.weapon_pad.ammo = 12; p.weapon_pad.dual_wield = 1; break;
		case FORGE_PROPS_SPAWN: p.spawn.team = 2; p.spawn.facing_deg = 45; break;
		case FORGE_PROPS_PICKUP: p.pickup.quantity = 3; p.pickup.team_lock = 1; break;
		case FORGE_PROPS_LIGHT: p.light.color[0] = 0.25f; p.light.night_only = 1; forgeCopyStr(p.light.cookie_texture, "mod:cookie", 64); break;
		case FORGE_PROPS_EFFECT: p.effect.range = 77; p.effect.looping = 0; break;
		case FORGE_PROPS_ZONE:
			zone_uid = o->uid;
			p.zone.shape = FORGE_ZONE_SHAPE_SPHERE;
			p.zone.size[1] = 512;
			p.zone.current_dir[2] = 1;
			p.zone.fog_density = 0.5f;
			forgeCopyStr(p.zone.channel_on_enter, "entered", 64);
			forgeCopyStr(p.zone.death_message, "Gone.", 64);
			break;
		case FORGE_PROPS_DOOR: p.door.locked = 1; forgeCopyStr(p.door.key_id, "mod:red_key", 48); break;
		// Only the third stop is set. The second keeps its default of 500, which the text check in
		// the round-trip test expects between 0 and 1200.
		case FORGE_PROPS_ELEVATOR: p.elevator.num_stops = 3; p.elevator.stops_y[2] = 1200; p.elevator.loop = 1; break;
		case FORGE_PROPS_SWITCH: p.sw.target_uid = 5; forgeCopyStr(p.sw.channel_out, "pressed", 64); break;
		case FORGE_PROPS_AI:
			p.ai.is_boss = 1;
			forgeCopyStr(p.ai.boss_name, "Warden", 64);
			p.ai.boss_scale = 2.5f;
			p.ai.num_phase_thresholds = 3;
			p.ai.patrol_path_uid = 4;
			p.ai.behavior = FORGE_AI_GUARD;
			break;
		default: break;
		}
	}
	forge_object *tp = forgeObjectFindByUid(zone_uid);
	tp->props.zone.teleport_target_uid = 1;
	// The wave refers to the zone by uid, so the link holds after loading only if the zone keeps
	// its number.
	g->waves[0].spawn_zone_uid = zone_uid;

	// A prefab of two objects, instantiated once.
	forgeSelectionClear();
	// Selects the first two objects by uid. Instantiating the pair adds two more, so the map ends
	// with 15 objects.
	forgeSelectionAdd(1);
	forgeSelectionAdd(2);
	forgePrefabSaveFromSelection("pair");
	const f32 origin[3] = {5000, 0, 0};
	EXPECT_EQ(2, forgePrefabInstantiate(0, origin));
	forgeSelectionClear();

	forgeChannelCreate("entered");
	forgeChannelSet("armed", 1);
	forge_logic_node *ev = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_PLAYER_ENTER);
	// Ties the event to the zone, so that firing it for uid 8 reaches this node and no event for
	// another zone does.
	ev->target_uid_a = zone_uid;
	ev->canvas_x = 12.5f;
	forgeCopyStr(ev->label, "enter", 32);
	forge_logic_node *cond = forgeLogicNodeAllocate(FORGE_LOGIC_CONDITION, FORGE_OP_CHANNEL_STATE);
	forgeCopyStr(cond->param_text_a, "armed", 128);
	forge_logic_node *act = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_SHOW_MESSAGE);
	// The quotes here and the line break in the second text must be escaped in the file to come
	// back unchanged.
	forgeCopyStr(act->param_text_a, "Welcome, \"agent\"", 128);
	act->param_int_a = -1;
	act->param_float_a = 2.5f;
	forgeCopyStr(act->param_text_b, "line\nbreak", 128);
	// The two ports differ and neither is 0, so mixing them up or dropping them would change the
	// wire record.
	forgeLogicWireCreate(ev->uid, cond->uid, 1, 2);
	forgeLogicWireCreate(cond->uid, act->uid, 0, 0);

	forge_objective *o1 = forgeObjectiveAllocate(FORGE_OBJ_PRIMARY);
	forgeCopyStr(o1->description, "Reach the lift", 128);
	o1->completion_node_uid = act->uid;
	forge_objective *o2 = forgeObjectiveAllocate(FORGE_OBJ_BONUS);
	o2->failure_node_uid = cond->uid;
	// An order that cannot come from the objective's place in the list, so it has to be read from
	// the file.
	o2->order = 9;
	return ev->uid;
}

// A copy of the live model, taken before saving and again after loading. Free slots are left out,
// so records are compared by their order and not by slot number.
struct Snapshot {
	std::vector<forge_object> objects;
	std::vector<forge_logic_node> nodes;
	std::vector<forge_logic_wire> wires;
	std::vector<forge_channel> channels;
	std::vector<forge_objective> objectives;
	forge_map_settings settings;
	forge_gametype gametype;
	forge_skylight skylight;
	forge_atmosphere atmosphere;
	forge_bot_settings bots;
	u32 next_uid;

	static Snapshot take()
	{
		// Every table is copied by value, so resetting the core later does not change a snapshot
		// already taken.
		Snapshot s;
		const ForgeCoreTables &c = g_forgeCore;
		for (const forge_object &o : c.objects) {
			if (o.in_use) {
				s.objects.push_back(o);
			}
		}
		for (const forge_logic_node &n : c.nodes) {
			if (n.in_use) {
				s.nodes.push_back(n);
			}
		}
		for (const forge_logic_wire &w : c.wires) {
			if (w.in_use) {
				s.wires.push_back(w);
			}
		}
		for (const forge_channel &ch : c.channels) {
			if (ch.in_use) {
				s.channels.push_back(ch);
			}
		}
		for (const forge_objective &ob : c.objectives) {
			if (ob.in_use) {
				s.objectives.push_back(ob);
			}
		}
		s.settings = c.settings;
		s.gametype = c.gametype;
		s.skylight = c.skylight;
		s.atmosphere = c.atmosphere;
		s.bots = c.bots;
		s.next_uid = c.next_uid;
		return s;
	}
};

// Compares whole records, including padding and the bytes after the end of each string. That is
// stricter than comparing fields: the loader must leave unused bytes as the allocator and
// forgeCopyStr did. The size assertion ends only this helper, not the calling test.
template <typename T> void expectSameBytes(const std::vector<T> &a, const std::vector<T> &b, const char *what)
{
	ASSERT_EQ(a.size(), b.size()) << what;
	for (size_t i = 0; i < a.size(); i++) {
		EXPECT_EQ(0, memcmp(&a[i], &b[i], sizeof(T))) << what << " " << i;
	}
}

TEST_F(ForgeSerialize, FullMapRoundTripsRecordForRecord)
{
	const u32 ev = buildFullMap();
	LogMark fired;
	// Uid 8 is the zone from buildFullMap. The lines logged now are kept and compared with those
	// of the loaded map at the end.
	forgeLogicFireEvent(FORGE_OP_ON_PLAYER_ENTER, 8);
	const std::vector<std::string> before = fired.matching("GRID.LOGIC:");
	ASSERT_EQ(1u, before.size());
	// The event and the tick both come before the snapshot and the save, so any state they leave
	// is part of both.
	forgeCoreTick();

	const Snapshot saved = Snapshot::take();
	const std::string text = mapText();
	ASSERT_EQ(1, forgeSerializeSaveToMod("full-map"));
	const std::string dir = "mods/Forge Maps/full-map";
	// mapText passed another slug, "x", so equal bytes also show that the slug does not get into
	// the map text.
	EXPECT_EQ(text, slurp(dir + "/map.json"));

	// python3 reads both files, keys in order.
	const std::string mod = pythonKeys(dir + "/mod.json");
	// One line only: the manifest is a single object with no objects nested in it.
	EXPECT_EQ("id,name,author,description,type,format_version,dependencies\n", mod);
	const std::string keys = pythonKeys(dir + "/map.json");
	ASSERT_EQ(std::string::npos, keys.find("ERROR")) << keys;
	// Position 0 means the keys of the root object, in exactly this order.
	EXPECT_EQ(0u, keys.find("format_version,name,author,description,base_stage,is_mission,dependencies,settings,"
		"bot_testing,mission,skylight,atmosphere,gametype,objects,logic\n")) << keys;
	// Each expected line ends in a line break, which fixes the last key: a new key added at the
	// end of a record makes the search fail.
	for (const char *line : {
			 "gamemode_flags,max_players,recommended_players,map_size,team_spawn_mode,use_initial_only,min_spawn_points,"
			 "respawn_delay_sec,spawn_protection_sec,default_time_limit_sec,default_score_limit,health_setting,"
			 "radar_setting,auto_aim,friendly_fire,one_hit_kills,bounds_min,bounds_max,soft_bounds_timer_sec,grid_size,"
			 "rotation_snap_deg,surface_snap,edge_snap,weapon_source,allow_match_override,variant_mode,"
			 "variant_source_slug\n",
			 "briefing,debrief,sequential_objectives,objectives\n",
			 "kind,order,desc,complete_node,fail_node\n",
			 "index,count,scale,health_mult,speed_mult,spawn_delay_sec,intermission_sec,enemy_catalog_id,"
			 "spawn_zone_uid,is_boss,escalate\n",
			 "uid,catalog_id,category,label,pos,rot,scale,collision,team,visible,enabled,material,tint,emissive,"
			 "cast_shadows,lod_bias,from_base,props\n",
			 "num_stops,call_button,loop,speed,wait_time,stops_y\n",
			 "body_id,head_id,weapon_id,behavior,faction,respawn,is_boss,health_mult,alert_radius,respawn_delay_sec,"
			 "patrol_path_uid,boss_name,boss_scale,num_phase_thresholds\n",
			 "open_dir,auto_close,locked,open_speed_sec,auto_close_delay_sec,key_id\n",
			 "channels,nodes,wires\n",
			 "uid,kind,op,label,canvas_x,canvas_y,target_uid_a,target_uid_b,param_int_a,param_int_b,param_float_a,"
			 "param_float_b,param_text_a,param_text_b\n",
			 "src,dst,src_port,dst_port\n",
		 }) {
		EXPECT_NE(std::string::npos, keys.find(line)) << line;
	}
	// All three stops are written, one per line, including the default in the middle; the count of
	// three comes from num_stops.
	EXPECT_NE(std::string::npos, text.find("\"stops_y\": [\n\t\t\t\t\t0,\n\t\t\t\t\t500,\n\t\t\t\t\t1200\n\t\t\t\t]"));
	EXPECT_NE(std::string::npos, text.find("\"dependencies\": [\n\t\t\"mod:bark\",\n"));

	// The model is emptied first, so whatever matches afterwards can only have come from the file.
	forgeCoreReset();
	ASSERT_EQ(0, forgeObjectCount());
	LogMark loading;
	ASSERT_EQ(1, forgeSerializeLoadFromMod("full-map"));
	EXPECT_EQ(1u, loading.count("GRID.SERIALIZE: loaded 'full-map' (15 objects)"));
	// These are the words of the uid repair messages. A map written by the editor must load
	// without any repair.
	EXPECT_EQ(0u, loading.count("is zero"));
	EXPECT_EQ(0u, loading.count("repeated"));
	const Snapshot back = Snapshot::take();
	expectSameBytes(saved.objects, back.objects, "object");
	expectSameBytes(saved.nodes, back.nodes, "node");
	expectSameBytes(saved.wires, back.wires, "wire");
	expectSameBytes(saved.channels, back.channels, "channel");
	ASSERT_EQ(saved.objectives.size(), back.objectives.size());
	for (size_t i = 0; i < saved.objectives.size(); i++) {
		EXPECT_EQ(0, memcmp(&saved.objectives[i], &back.objectives[i], sizeof(forge_objective))) << i;
	}
	EXPECT_EQ(0, memcmp(&saved.settings, &back.settings, sizeof(saved.settings)));
	EXPECT_EQ(0, memcmp(&saved.gametype, &back.gametype, sizeof(saved.gametype)));
	EXPECT_EQ(0, memcmp(&saved.skylight, &back.skylight, sizeof(saved.skylight)));
	EXPECT_EQ(0, memcmp(&saved.atmosphere, &back.atmosphere, sizeof(saved.atmosphere)));
	EXPECT_EQ(0, memcmp(&saved.bots, &back.bots, sizeof(saved.bots)));
	// The counter resumes above the largest uid.
	EXPECT_EQ(saved.next_uid, back.next_uid);
	// Writing the loaded model again gives the same text, so repeated saving and loading does not
	// drift.
	EXPECT_EQ(text, mapText());

	// The event node fires the same lines.
	ASSERT_NE(nullptr, forgeLogicNodeFindByUid(ev));
	LogMark again;
	forgeLogicFireEvent(FORGE_OP_ON_PLAYER_ENTER, 8);
	// Equal lines mean that the event still finds its zone and its nodes through the stored uids.
	EXPECT_EQ(before, again.matching("GRID.LOGIC:"));
}

TEST_F(ForgeSerialize, LabelEscapesComeBackAsDefined)
{
	forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_sign");
	// The literal is split after \x01 because a hex escape takes every hex digit that follows, and
	// the d would be read as part of it.
	forgeCopyStr(o->label, "a\tb\"c\x01" "d\\", 32);
	const std::string text = mapText();
	EXPECT_NE(std::string::npos, text.find("\"label\": \"a\\tb\\\"c\\u0001d\\\\\""));
	ASSERT_EQ(1, readText(text));
	ASSERT_EQ(1, forgeObjectCount());
	EXPECT_STREQ("a\tb\"c?d\\", forgeObjectGet(0)->label);
}

TEST_F(ForgeSerialize, HandWrittenTextsAndTheirEdges)
{
	struct Case {
		const char *name;
		std::string text;
		s32 result;
		s32 objects;
		const char *label0; // expected label of the first object, or null
	};
	// Ten thousand open brackets: a reader that recursed without a limit could run out of stack
	// here.
	std::string deep(10000, '[');
	// The result is 0 only when the text does not begin with an object; a text that is cut still
	// gives 1. Complete objects are kept and the unfinished one is dropped, so "whole" stays and
	// "cu" does not. An element that is not an object ends its array: "two" after the 5 is not
	// read. Nesting that is too deep costs only the record it sits in, so "before" survives and
	// "d" does not.
	const Case cases[] = {
		{"comments and no commas",
			"// a map\n{ \"name\" \"Hand\" // no colon\n \"objects\": [ { \"catalog_id\": \"base:floor_1x1\" \"label\": \"x\" "
			"\"pos\": [1 2 3] } { \"label\": \"y\" } ] }",
			1, 2, "x"},
		{"unknown keys and values skipped", "{\"extra\": {\"a\": [1, {\"b\": \"}\"}]}, \"what\": null, \"objects\": [{"
			"\"zzz\": [[[]]], \"label\": \"kept\"}]}", 1, 1, "kept"},
		{"cut inside a record", "{\"objects\": [{\"label\": \"whole\"}, {\"label\": \"cu", 1, 1, "whole"},
		{"cut after a key", "{\"name\": ", 1, 0, nullptr},
		{"not an object", "[1, 2]", 0, 0, nullptr},
		{"empty", "   ", 0, 0, nullptr},
		{"deep nesting skipped", "{\"objects\": [{\"label\": \"before\"}], \"x\": " + deep + "}", 1, 1, "before"},
		{"deep nesting in a record", "{\"objects\": [{\"label\": \"d\", \"props\": " + deep + "}]}", 1, 0, nullptr},
		{"array element not an object", "{\"objects\": [{\"label\": \"one\"}, 5, {\"label\": \"two\"}]}", 1, 1, "one"},
		{"escape at the very end", "{\"name\": \"abc\\", 1, 0, nullptr},
		{"unicode escape cut", "{\"objects\": [{\"label\": \"\\u00", 1, 0, nullptr},
		{"key without a value", "{\"objects\": [{\"label\": \"v\", \"pos\"}]}", 1, 1, "v"},
	};
	for (const Case &c : cases) {
		// Each text starts from an empty model, so objects of the previous case cannot be counted.
		forgeCoreReset();
		EXPECT_EQ(c.result, readText(c.text)) << c.name;
		EXPECT_EQ(c.objects, forgeObjectCount()) << c.name;
		if (c.label0) {
			EXPECT_STREQ(c.label0, forgeObjectGet(0)->label) << c.name;
		}
	}
	forgeCoreReset();
	// Read once more to look at the values: the name is taken without a colon, and three numbers
	// without commas still fill all of pos.
	readText("// a map\n{ \"name\" \"Hand\" // no colon\n \"objects\": [ { \"catalog_id\": \"base:floor_1x1\" "
			 "\"pos\": [1 2 3] } ] }");
	EXPECT_STREQ("Hand", forgeMapSettings()->map_name);
	EXPECT_FLOAT_EQ(3.0f, forgeObjectGet(0)->pos[2]);
}

TEST_F(ForgeSerialize, NumbersOutsideTheirFieldsKeepDefaults)
{
	const std::string text = "{\"settings\": {\"max_players\": 300, \"min_spawn_points\": 1e999, "
							 "\"respawn_delay_sec\": -1e999, \"grid_size\": \"wide\", \"default_score_limit\": -7.9, "
							 "\"gamemode_flags\": 4294967295, \"bounds_min\": [1e400, 5, 6]},"
							 " \"objects\": [{\"uid\": 1e30, \"emissive\": 1e999, \"lod_bias\": -1}]}";
	ASSERT_EQ(1, readText(text));
	const forge_map_settings *s = forgeMapSettings();
	// An integer too large for a byte field keeps its low eight bits and is not limited: 300
	// becomes 44.
	EXPECT_EQ(300 & 0xFF, s->max_players);
	// 1e999 overflows to infinity, so the field keeps its default of 8; the delay below keeps 2
	// for the same reason.
	EXPECT_EQ(8, s->min_spawn_points);
	EXPECT_FLOAT_EQ(2.0f, s->respawn_delay_sec);
	// A string where a number belongs leaves the default in place.
	EXPECT_FLOAT_EQ(100.0f, s->grid_size);
	// The fraction is cut off towards zero: -7.9 gives -7, not -8.
	EXPECT_EQ(-7, s->default_score_limit);
	EXPECT_EQ(4294967295u, s->gamemode_flags);
	// Each element is judged on its own: the overflowing first one keeps its default while the 5
	// beside it is taken.
	EXPECT_FLOAT_EQ(-8192.0f, s->bounds_min[0]);
	EXPECT_FLOAT_EQ(5.0f, s->bounds_min[1]);
	ASSERT_EQ(1, forgeObjectCount());
	EXPECT_EQ(0.0f, forgeObjectGet(0)->emissive);
	// -1 stored in a byte field wraps to 255.
	EXPECT_EQ(255, forgeObjectGet(0)->lod_bias);
}

TEST_F(ForgeSerialize, BytesOutsideTheirEnumsLoadAsBytes)
{
	// Found by the fuzz target: a category, kind or op byte that no enumerator names is still a byte of the map.
	const std::string text = "{\"is_mission\": true, \"mission\": {\"objectives\": [{\"kind\": 7, \"desc\": \"odd\"}]},"
							 " \"objects\": [{\"catalog_id\": \"mod:x\", \"category\": 200}],"
							 " \"logic\": {\"nodes\": [{\"uid\": 5, \"kind\": 9, \"op\": 250}]}}";
	ASSERT_EQ(1, readText(text));
	ASSERT_EQ(1, forgeObjectCount());
	EXPECT_EQ(200, forgeObjectGet(0)->category);
	ASSERT_EQ(1, forgeObjectiveCount());
	EXPECT_EQ(7, forgeObjectiveGet(0)->kind);
	ASSERT_EQ(1, forgeLogicNodeCount());
	EXPECT_EQ(9, forgeLogicNodeGet(0)->kind);
	EXPECT_EQ(250, forgeLogicNodeGet(0)->op);
	// Duplicating such an object keeps its byte too.
	forgeSelectionAdd(forgeObjectGet(0)->uid);
	forgeSelectionDuplicate(1, 0, 0);
	EXPECT_EQ(200, forgeObjectGet(1)->category);
	// Firing an op that no enumerator names only has to return; nothing about its effect is
	// checked.
	forgeLogicFireEvent((forge_logic_op)250, 0);
}

TEST_F(ForgeSerialize, UidsKeptWhenUniqueElseRenewed)
{
	// The number 40 is used by two objects, and 7 by an object and a node. The first user in
	// reading order keeps it, and objects come before nodes.
	const std::string text = "{\"objects\": [{\"uid\": 40, \"label\": \"a\"}, {\"uid\": 0, \"label\": \"b\"}, "
							 "{\"uid\": 40, \"label\": \"c\"}, {\"uid\": 7, \"label\": \"d\"}],"
							 " \"logic\": {\"nodes\": [{\"uid\": 7, \"kind\": 0}, {\"uid\": 90, \"kind\": 2}],"
							 " \"wires\": [{\"src\": 90, \"dst\": 90}, {\"src\": 7, \"dst\": 90}, {\"src\": 3, \"dst\": 90}]}}";
	LogMark mark;
	ASSERT_EQ(1, readText(text));
	EXPECT_EQ(40u, forgeObjectGet(0)->uid);
	EXPECT_EQ(7u, forgeObjectGet(3)->uid);
	// Fresh uids come from above the largest kept one (90).
	EXPECT_EQ(91u, forgeObjectGet(1)->uid);
	EXPECT_EQ(92u, forgeObjectGet(2)->uid);
	EXPECT_EQ(93u, forgeLogicNodeGet(0)->uid); // 7 is the object's
	EXPECT_EQ(90u, forgeLogicNodeGet(1)->uid);
	// Three renewed uids with a line each and one line for the dropped wires make four.
	EXPECT_EQ(4u, mark.count("GRID.SERIALIZE: test: "));
	EXPECT_EQ(1u, mark.count("logic node uid 7 is repeated -- given uid 93"));
	EXPECT_EQ(1u, mark.count("object uid 0 is zero -- given uid 91"));
	EXPECT_EQ(1u, mark.count("object uid 40 is repeated -- given uid 92"));
	EXPECT_EQ(1u, mark.count("3 wires dropped"));
	// None of the wires joins two different nodes: the first links 90 to itself, 7 now names only
	// an object, and 3 does not exist.
	EXPECT_EQ(0, forgeLogicWireCount());
	// Three fresh uids were used, 91 to 93, so the counter stands at 94.
	EXPECT_EQ(94u, forgeObjectNextUid());
}

TEST_F(ForgeSerialize, UnknownCatalogIdKeepsItsCategoryWithoutProperties)
{
	ASSERT_EQ(1, readText("{\"objects\": [{\"catalog_id\": \"mod:lamp\", \"category\": 5, \"props\": {\"range\": 5}}]}"));
	ASSERT_EQ(1, forgeObjectCount());
	const forge_object *o = forgeObjectGet(0);
	EXPECT_STREQ("mod:lamp", o->catalog_id);
	EXPECT_EQ(FORGE_CAT_LIGHT, o->category);
	// With no catalog entry, the category in the file decides the kind of properties: 5 is a
	// light, so range is read into the light record. Intensity stays 0 because there is no entry
	// to supply defaults.
	EXPECT_FLOAT_EQ(5.0f, o->props.light.range);
	EXPECT_FLOAT_EQ(0.0f, o->props.light.intensity);
}

TEST_F(ForgeSerialize, FilesOnDiskAndTheirRefusals)
{
	LogMark mark;
	// Saving with an empty slug uses the fallback folder name, but loading with an empty or null
	// slug is refused and does not try that folder.
	ASSERT_EQ(1, forgeSerializeSaveToMod(""));
	struct stat st;
	EXPECT_EQ(0, stat("mods/Forge Maps/untitled-grid-map/mod.json", &st));
	EXPECT_EQ(0, stat("mods/Forge Maps/untitled-grid-map/map.json", &st));
	EXPECT_EQ(0, forgeSerializeLoadFromMod(""));
	EXPECT_EQ(0, forgeSerializeLoadFromMod(nullptr));

	// Refused are parent steps, an absolute path, a control character and any slash, even at the
	// end, so a slug is one folder name inside the category folder.
	for (const char *slug : {"../escape", "/abs", "a/../b", "bad\x01name", "two/levels", "trail/"}) {
		EXPECT_EQ(0, forgeSerializeSaveToMod(slug)) << slug;
		EXPECT_EQ(0, forgeSerializeLoadFromMod(slug)) << slug;
	}
	// The place "../escape" would reach from the category folder; nothing may have been created
	// there.
	EXPECT_NE(0, stat("mods/escape", &st));

	// A missing map leaves the model as it was.
	forgeObjectAllocate(FORGE_CAT_COUNT, "base:floor_1x1");
	EXPECT_EQ(0, forgeSerializeLoadFromMod("missing"));
	EXPECT_EQ(1u, mark.count("GRID.SERIALIZE: failed to load"));
	EXPECT_EQ(1, forgeObjectCount());

	// Above 8 MiB: refused before reading, the model untouched.
	ASSERT_EQ(0, system("mkdir -p 'mods/Forge Maps/huge'"));
	{
		// The inner block closes the stream, so the whole file is on disk before it is loaded.
		std::ofstream f("mods/Forge Maps/huge/map.json", std::ios::binary);
		f << "{\"name\": \"huge\", \"x\": \"";
		f << std::string(9u * 1024u * 1024u, 'a');
		f << "\"}";
	}
	EXPECT_EQ(0, forgeSerializeLoadFromMod("huge"));
	EXPECT_EQ(1u, mark.count("above the 8388608-byte limit"));
	EXPECT_EQ(1, forgeObjectCount());
	EXPECT_STREQ("Untitled Map", forgeMapSettings()->map_name);
	// The limit also holds for text in memory. It begins with a brace, and a cut object would
	// otherwise give 1, so the 0 here comes from the size.
	std::string big(9u * 1024u * 1024u, ' ');
	big[0] = '{';
	EXPECT_EQ(0, forgeSerializeReadMapText(big.data(), big.size(), "big"));

	// A folder that cannot be written: the warning and 0.
	ASSERT_EQ(0, system("mkdir -p 'mods/Forge Maps/ro/map.json'"));
	EXPECT_EQ(0, forgeSerializeSaveToMod("ro"));
	EXPECT_EQ(1u, mark.count("GRID.SERIALIZE: cannot open"));

	const std::string keys = pythonKeys("mods/Forge Maps/untitled-grid-map/map.json");
	EXPECT_EQ(std::string::npos, keys.find("ERROR")) << keys;
	// The commas on both sides matter: the is_mission key is in every map and would match the bare
	// word.
	EXPECT_EQ(std::string::npos, keys.find(",mission,")) << "written only for a mission";
}

TEST_F(ForgeSerialize, NonFiniteFloatsAreWrittenAsJson)
{
	forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_sign");
	o->pos[0] = INFINITY;
	o->emissive = NAN;
	ASSERT_EQ(1, forgeSerializeSaveToMod("nonfinite"));
	// JSON has no infinity or NaN, and python rejects the spellings inf and nan that C formatting
	// gives, so a value written that way would be reported as an error.
	const std::string keys = pythonKeys("mods/Forge Maps/nonfinite/map.json");
	EXPECT_EQ(std::string::npos, keys.find("ERROR")) << keys;
	const std::string text = slurp("mods/Forge Maps/nonfinite/map.json");
	EXPECT_EQ(std::string::npos, text.find("inf"));
	EXPECT_EQ(std::string::npos, text.find("nan"));
}

} // namespace
