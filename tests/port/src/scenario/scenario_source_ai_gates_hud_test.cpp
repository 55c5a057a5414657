// The gates of HUD messages and of the vehicles' paths and speeds through the character library's handlers, as a
// table: per gate the inactive graph (the legacy path), a success with its note, the refusals (a text the catalog
// does not know, a HUD player without a slot, a path that is not there or has no pads, a vehicle outside the setup
// rows) and the edge cases of each command; then the node counts, the note once per activation and the
// differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <deque>
#include <stdio.h>

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;

// Character 10, the running character of nearly all HUD rows. It differs from the characters the
// lists name, so a row can tell whose player was chosen.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 P1 = PLAYER_CHR + 1;    // the second player's character
constexpr s32 NOBODY = 77;            // a character number the world does not know
constexpr s32 UNRESOLVED_TEXT = 9999; // the text catalog knows no id for it (bank 19)
constexpr u8 TEXT_HI = 0x13, TEXT_LO = 0x88; // text 5000, bank 9

// The role the wrapped resolver below was last asked with. It outlives a run, so a test that reads
// it has to clear it first.
std::string s_LastRole;

// Registers the AI lists by name while static objects are built, before main, because rows and
// tests refer to them by name and googletest must know its environments before the run starts.
// Googletest takes ownership of the new Env.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// show_hudmsg: chr, text (two bytes)
		addList("show_hudmsg", { 0x00cb, { P1, TEXT_HI, TEXT_LO } });
		// Character 11 is in the setup rows but is no player's body, so the message falls to the
		// current player.
		addList("show_hudmsg_npc", { 0x00cb, { C11, TEXT_HI, TEXT_LO } });
		addList("show_hudmsg_nobody", { 0x00cb, { NOBODY, TEXT_HI, TEXT_LO } });
		// Character 100 exists in the world but in no setup row, which separates "not from the
		// source" from "not there at all" (77).
		addList("show_hudmsg_legacy_chr", { 0x00cb, { LEGACY_CHR, TEXT_HI, TEXT_LO } });
		// 9999 is split big-endian into 0x27 and 0x0f, since 0x27 * 256 + 0x0f = 9999.
		addList("show_hudmsg_unresolved", { 0x00cb, { P1, UNRESOLVED_TEXT >> 8, UNRESOLVED_TEXT & 0xff } });
		// Bytes 0x00 0x05 make text 5, which is below 512 and so in bank 0. The wrapped resolver
		// hands it to the real one.
		addList("show_hudmsg_bank0", { 0x00cb, { P1, 0x00, 0x05 } });
		// show_hudmsg_top_middle: chr, text (two bytes), colour
		addList("show_hudmsg_top_middle", { 0x00cc, { P1, TEXT_HI, TEXT_LO, 2 } });
		addList("top_middle_npc", { 0x00cc, { C11, TEXT_HI, TEXT_LO, 4 } });
		addList("top_middle_unresolved", { 0x00cc, { P1, UNRESOLVED_TEXT >> 8, UNRESOLVED_TEXT & 0xff, 2 } });
		// show_hudmsg_middle: mode, colour, text (two bytes)
		addList("show_hudmsg_middle", { 0x01a4, { 0, 3, TEXT_HI, TEXT_LO } });
		addList("middle_mode1", { 0x01a4, { 1, 5, TEXT_HI, TEXT_LO } });
		addList("middle_mode2", { 0x01a4, { 2, 3, TEXT_HI, TEXT_LO } });
		// Mode 2 with a text the catalog does not know: a gate that resolved the text before
		// looking at the mode would report a failure here.
		addList("middle_mode2_unresolved", { 0x01a4, { 2, 3, UNRESOLVED_TEXT >> 8, UNRESOLVED_TEXT & 0xff } });
		addList("middle_unresolved", { 0x01a4, { 0, 3, UNRESOLVED_TEXT >> 8, UNRESOLVED_TEXT & 0xff } });
		// The highest mode byte, to show that the removal is the default case and not tied to mode
		// 2.
		addList("middle_mode255", { 0x01a4, { 255, 3, TEXT_HI, TEXT_LO } });
		// hovercar_begin_path: path; set_vehicle_speed and set_rotor_speed: speed, time (two bytes each)
		addList("hovercar_begin_path", { 0x00d5, { 1 } });
		// The world has two paths, so id 9 finds none.
		addList("begin_missing_path", { 0x00d5, { 9 } });
		// Two big-endian words: speed 0x3c00 = 15360 and time 0x0078 = 120.
		addList("set_vehicle_speed", { 0x00d6, { 0x3c, 0x00, 0x00, 0x78 } });
		// Both words are 65535. Read as signed they would be -1, so this list also fixes that they
		// are unsigned.
		addList("vehicle_speed_max", { 0x00d6, { 0xff, 0xff, 0xff, 0xff } });
		addList("set_rotor_speed", { 0x00d7, { 0x0e, 0x10, 0x00, 0x3c } });
		// Speed 7 and time 256. 7/3600 of a circle has no exact float, so a different order of
		// arithmetic in the two paths could show up in the differential test.
		addList("rotor_speed_odd", { 0x00d7, { 0x00, 0x07, 0x01, 0x00 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";
// Expected when the second player's entry in the player table is null: the character is still a
// player's body, but no slot is found for it and the slot number stays -1.
const std::string NO_SLOT = "player slot -1 is outside runtime player table";
const std::string HUD_BACKEND = " source={ai} backend=graph.ai.action.hud+ai/ailists.json+lang";
const std::string SPEED_BACKEND = " source={ai} objects={objects} backend=graph.ai.action.vehicle+ai/ailists.json+objects.json";

// The complete success note of a HUD command: its name, then its own fields in the order the gate
// prints them, then the shared source and backend part.
std::string hud(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " " + fields + HUD_BACKEND;
}

std::string text(s32 id)
{
	return "text" + std::to_string(id);
}

// The recorded call of an uncoloured message, with the player who was current when it was made.
// plain(5000, 1) gives "hudmsgCreate(text5000,0) as player 1".
std::string plain(s32 id, s32 player)
{
	return "hudmsgCreate(" + text(id) + ",0) as player " + std::to_string(player);
}

// The recorded call of a coloured message. coloured(5000, 6, 2, 1) gives
// "hudmsgCreateWithColour(text5000,6,2) as player 1", with the type before the colour.
std::string coloured(s32 id, s32 type, s32 colour, s32 player)
{
	return "hudmsgCreateWithColour(" + text(id) + "," + std::to_string(type) + "," + std::to_string(colour)
			+ ") as player " + std::to_string(player);
}

/* The running character; noAiLists clears the AI lists source, noSlot takes the second player's slot away. */
airows::Setup shows(s32 chrnum, bool noAiLists = false, bool noSlot = false)
{
	// Captures by value, because the returned setup runs long after shows() has returned. The
	// vehicle pointer is left as the caller set it.
	return [=](aigate::World &w, chrdata **chr, chopperobj **) {
		*chr = w.chr(chrnum);
		if (noAiLists) {
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
		// Only the table entry goes. The player's character stays in the world, so the gate gets
		// as far as looking for the slot.
		if (noSlot) {
			g_Vars.players[1] = nullptr;
		}
	};
}

/* After a message the previously current player is current again. */
void playerZeroCurrent(aigate::World &w)
{
	// The number and the pointer are separate globals that have to be switched back together, so
	// both are checked.
	EXPECT_EQ(g_Vars.currentplayernum, 0);
	EXPECT_EQ(g_Vars.currentplayer, w.players[0]);
}

// Each row gives a name, list, setup, expected calls, end, note, failures, the inactive flag and a
// check of the world afterwards. In this file "-" stands as the note where the command is still
// carried out but the note's text is not spelled out, and "" for inactive runs and refusals.
std::vector<Row> hudRows()
{
	// The two text bytes of the lists put together: 0x13 * 256 + 0x88 = 5000.
	const s32 T = 5000;
	std::vector<Row> r;
	// show_hudmsg: the player of a player character, else the current one
	r.push_back({ "show_hudmsg: a player character's player shows it", "show_hudmsg", shows(C10), { plain(T, 1) },
			End::Consumed,
			hud("show_hudmsg", "chr=1 chr_rows=0 target_chr=1 player_checked=1 text_id=fake:text_5000 player=1"), {},
			false, playerZeroCurrent });
	// The same list with the inactive flag set: the legacy path has to make the same call and also
	// give the current player back.
	r.push_back({ "show_hudmsg: inactive", "show_hudmsg", shows(C10), { plain(T, 1) }, End::Consumed, "", {}, true,
			playerZeroCurrent });
	// player_checked=0 records that 11 is no player's body. The message then goes to player 0, who
	// is current.
	r.push_back({ "show_hudmsg: another character shows it to the current player", "show_hudmsg_npc", shows(C10),
			{ plain(T, 0) }, End::Consumed,
			hud("show_hudmsg", "chr=11 chr_rows=6 target_chr=11 player_checked=0 text_id=fake:text_5000 player=0"),
			{} });
	// The list names its character by number, so the command does not depend on anybody running
	// it.
	r.push_back({ "show_hudmsg: a list without a running character shows it too", "show_hudmsg", nobody(),
			{ plain(T, 1) }, End::Consumed, "-", {} });
	// The legacy path shows a message for a character number nobody has to the current player; the gate refuses it.
	r.push_back({ "show_hudmsg: an unknown character is refused", "show_hudmsg_nobody", shows(C10), {},
			End::Consumed, "", { "missing runtime character id 77 (character rows=6)" } });
	r.push_back({ "show_hudmsg: an unknown character, inactive", "show_hudmsg_nobody", shows(C10), { plain(T, 0) },
			End::Consumed, "", {}, true });
	// The world can find character 100, but the gate accepts just characters of the setup rows
	// here and shows nothing. The next row has the legacy path showing the message to player 0.
	r.push_back({ "show_hudmsg: a character outside the setup rows is refused", "show_hudmsg_legacy_chr", shows(C10),
			{}, End::Consumed, "", { "runtime character id 100 does not point at a source character row" } });
	r.push_back({ "show_hudmsg: a character outside the setup rows, inactive", "show_hudmsg_legacy_chr", shows(C10),
			{ plain(T, 0) }, End::Consumed, "", {}, true });
	// The resolver reports the failure and returns null, and the gate must then stop before it
	// creates a message.
	r.push_back({ "show_hudmsg: an unresolved text shows nothing", "show_hudmsg_unresolved", shows(C10), {},
			End::Consumed, "", { "unresolved HUD text language catalog id for text 9999" } });
	// The legacy path asks no catalog, so the same text number reaches the message call for player
	// 1.
	r.push_back({ "show_hudmsg: an unresolved text, inactive", "show_hudmsg_unresolved", shows(C10),
			{ plain(UNRESOLVED_TEXT, 1) }, End::Consumed, "", {}, true });
	r.push_back({ "show_hudmsg: a text of bank 0 is refused", "show_hudmsg_bank0", shows(C10), {}, End::Consumed, "",
			{ "invalid HUD text language text id 5 (bank 0)" } });
	// The refusal comes without a message, and player 0 must still be current, as a half-done
	// switch would leave later commands acting for the wrong player.
	r.push_back({ "show_hudmsg: a player without a slot is refused", "show_hudmsg", shows(C10, false, true), {},
			End::Consumed, "", { NO_SLOT }, false, playerZeroCurrent });
	// A missing AI lists source is reported but does not stop the command, unlike an unresolved
	// text.
	r.push_back({ "show_hudmsg: no AI lists is reported and shows", "show_hudmsg", shows(C10, true), { plain(T, 1) },
			End::Consumed, "-", { NO_AI } });
	// show_hudmsg_top_middle: the same player, message type 6 with the colour
	r.push_back({ "show_hudmsg_top_middle", "show_hudmsg_top_middle", shows(C10), { coloured(T, 6, 2, 1) },
			End::Consumed,
			hud("show_hudmsg_top_middle",
					"chr=1 chr_rows=0 target_chr=1 player_checked=1 text_id=fake:text_5000 colour=2 player=1"),
			{}, false, playerZeroCurrent });
	r.push_back({ "show_hudmsg_top_middle: inactive", "show_hudmsg_top_middle", shows(C10), { coloured(T, 6, 2, 1) },
			End::Consumed, "", {}, true, playerZeroCurrent });
	// Colour 4 and player 0 both differ from the row above, so neither value can be a constant in
	// the gate.
	r.push_back({ "show_hudmsg_top_middle: another character", "top_middle_npc", shows(C10), { coloured(T, 6, 4, 0) },
			End::Consumed, "-", {} });
	r.push_back({ "show_hudmsg_top_middle: an unresolved text shows nothing", "top_middle_unresolved", shows(C10), {},
			End::Consumed, "", { "unresolved HUD text language catalog id for text 9999" } });
	r.push_back({ "show_hudmsg_top_middle: a player without a slot is refused", "show_hudmsg_top_middle",
			shows(C10, false, true), {}, End::Consumed, "", { NO_SLOT } });
	// show_hudmsg_middle: modes 0 and 1 are types 7 and 8 for the current player, any other mode removes all
	r.push_back({ "show_hudmsg_middle: mode 0", "show_hudmsg_middle", shows(C10), { coloured(T, 7, 3, 0) },
			End::Consumed, hud("show_hudmsg_middle", "mode=0 colour=3 text_id=fake:text_5000"), {} });
	r.push_back({ "show_hudmsg_middle: mode 0, inactive", "show_hudmsg_middle", shows(C10), { coloured(T, 7, 3, 0) },
			End::Consumed, "", {}, true });
	r.push_back({ "show_hudmsg_middle: mode 1", "middle_mode1", shows(C10), { coloured(T, 8, 5, 0) }, End::Consumed,
			hud("show_hudmsg_middle", "mode=1 colour=5 text_id=fake:text_5000"), {} });
	// text_id=none in the note shows that the text of the command is not looked up when messages
	// are removed.
	r.push_back({ "show_hudmsg_middle: mode 2 removes every message", "middle_mode2", shows(C10),
			{ "hudmsgRemoveAll()" }, End::Consumed, hud("show_hudmsg_middle", "mode=2 colour=3 text_id=none"), {} });
	r.push_back({ "show_hudmsg_middle: mode 2, inactive", "middle_mode2", shows(C10), { "hudmsgRemoveAll()" },
			End::Consumed, "", {}, true });
	// The text is 9999, which the resolver would report. The empty failure list therefore proves
	// it was not asked.
	r.push_back({ "show_hudmsg_middle: mode 2 asks nothing of its text", "middle_mode2_unresolved", shows(C10),
			{ "hudmsgRemoveAll()" }, End::Consumed, hud("show_hudmsg_middle", "mode=2 colour=3 text_id=none"), {} });
	r.push_back({ "show_hudmsg_middle: mode 255 removes every message", "middle_mode255", nobody(),
			{ "hudmsgRemoveAll()" }, End::Consumed, "-", {} });
	// Modes 0 and 1 do need their text, so here the lookup failure stops the command.
	r.push_back({ "show_hudmsg_middle: an unresolved text shows nothing", "middle_unresolved", shows(C10), {},
			End::Consumed, "", { "unresolved HUD text language catalog id for text 9999" } });
	r.push_back({ "show_hudmsg_middle: an unresolved text, inactive", "middle_unresolved", shows(C10),
			{ coloured(UNRESOLVED_TEXT, 7, 3, 0) }, End::Consumed, "", {}, true });
	r.push_back({ "show_hudmsg_middle: no AI lists is reported and shows", "show_hudmsg_middle", shows(C10, true),
			{ coloured(T, 7, 3, 0) }, End::Consumed, "-", { NO_AI } });
	return r;
}

// [SECTION] vehicles

/* Trucks and helicopters in the setup rows besides the hovercar and the chopper. */
aigate::WorldLayout vehicleLayout()
{
	// Starts from the default layout and adds one truck and one helicopter. worldTruck(),
	// worldHeli() and ROWS depend on exactly these counts.
	aigate::WorldLayout l;
	l.trucks = 1;
	l.helis = 1;
	return l;
}

// The truck's place in the object table comes after two fixed entries and the layout's plain
// objects. Use it only with a world built from vehicleLayout().
truckobj *worldTruck(aigate::World &w)
{
	return (truckobj *)w.objects[2 + (size_t)w.layout.objects];
}

heliobj *worldHeli(aigate::World &w)
{
	// The 3 is the truck's offset 2 plus the single truck. With more trucks in vehicleLayout()
	// this index would land on one of them.
	return (heliobj *)w.objects[3 + (size_t)w.layout.objects];
}

// These two live outside the world, so building a new world does not reset them. drives() does
// that before every run.
truckobj s_LegacyTruck; // a truck in no setup row
heliobj s_LegacyHeli;

// Bits that can be combined. Hovercar, chopper and legacy chopper share one running-vehicle
// pointer, so of these just the first set bit in that order counts. A setup-row truck or
// helicopter likewise wins over its legacy twin.
enum Vehicle : u32 { NONE = 0, TRUCK = 1, HOVERCAR = 2, CHOPPER = 4, HELI = 8, LEGACY_TRUCK = 16, LEGACY_CHOPPER = 32, LEGACY_HELI = 64 };

/* The running vehicles, each with a flight state left over from before, nobody running; more then runs. */
airows::Setup drives(u32 which, std::function<void(aigate::World &)> more = nullptr)
{
	return [=](aigate::World &w, chrdata **, chopperobj **hovercar) {
		// Cleared each time so that speeds or paths written in the inactive run do not leak into
		// the active one.
		s_LegacyTruck = truckobj();
		s_LegacyTruck.base.type = OBJTYPE_TRUCK;
		s_LegacyHeli = heliobj();
		s_LegacyHeli.base.type = OBJTYPE_HELI;
		aigate::fakes().names[&s_LegacyTruck] = "legacy_truck";
		// The world keeps the plain hovercar under the chopper type. The cast is needed to reach
		// its status field.
		hovercarobj *h = (hovercarobj *)w.hovercar;
		// Non-zero leftovers, so that clearing them is visible. The speed aim 9 is also what the
		// row with a truck alone expects to find untouched.
		h->status = 3;
		h->speedaim = 9;
		h->nextstep = 4;
		// Each field begun() tests gets a value other than the one a path start leaves, for
		// example weaponsarmed 0 against 1 and bobstrength 1 against 0.05. Both choppers are
		// prepared, whichever one runs.
		for (chopperobj *c : { w.chopper, &w.legacyChopper }) {
			c->weaponsarmed = 0;
			c->attackmode = 2;
			c->targetvisible = 1;
			c->roty = c->rotx = c->gunroty = c->gunrotx = 1.5f;
			c->barrelrot = c->barrelrotspeed = 2;
			c->vx = c->vy = c->vz = c->power = 3;
			c->otx = c->oty = c->otz = c->bob = 4;
			c->bobstrength = 1;
			c->timer60 = c->patroltimer60 = 600;
			c->cw = 1;
			c->turnrot60 = 5;
			c->nextstep = 4;
		}
		// Set even when the truck does not run, since unmoved() expects step 4 on it in every
		// case.
		worldTruck(w)->nextstep = 4;
		// With neither bit set g_Vars.truck is not touched here, and TearDown() clears it after
		// the test.
		if (which & (TRUCK | LEGACY_TRUCK)) {
			g_Vars.truck = which & TRUCK ? worldTruck(w) : &s_LegacyTruck;
			g_Vars.truck->nextstep = 4;
		}
		if (which & (HELI | LEGACY_HELI)) {
			g_Vars.heli = which & HELI ? worldHeli(w) : &s_LegacyHeli;
		}
		*hovercar = which & HOVERCAR ? w.hovercar : which & CHOPPER ? w.chopper
				: which & LEGACY_CHOPPER ? &w.legacyChopper : nullptr;
		// Runs last, so it can override what was prepared above, such as emptying a path or
		// putting a truck in the helicopter's place.
		if (more) {
			more(w);
		}
	};
}

/* The path, step and speeds of every vehicle, the flight state of the choppers and the paths' flags. */
std::vector<std::string> vehicleState(aigate::World &w)
{
	// Names a path by its index, because the two runs being compared build their worlds anew and
	// addresses could differ. The pointer must be null or point into w.paths, or the subtraction
	// has no meaning.
	auto pathName = [&w](const path *p) -> std::string {
		if (!p) {
			return "null";
		}
		return "path" + std::to_string(p - w.paths.data());
	};
	std::vector<std::string> out;
	// The legacy truck is listed too, so a write to a vehicle that should not take part shows as a
	// difference.
	for (truckobj *t : { worldTruck(w), &s_LegacyTruck }) {
		out.push_back("truck " + pathName(t->path) + " step=" + std::to_string(t->nextstep) + " speedaim="
				+ std::to_string(t->speedaim) + " speedtime=" + std::to_string(t->speedtime60));
	}
	hovercarobj *h = (hovercarobj *)w.hovercar;
	out.push_back("hovercar " + pathName(h->path) + " step=" + std::to_string(h->nextstep) + " status="
			+ std::to_string(h->status) + " speedaim=" + std::to_string(h->speedaim) + " speedtime="
			+ std::to_string(h->speedtime60));
	for (chopperobj *c : { w.chopper, &w.legacyChopper }) {
		char line[512];
		// %a prints the exact value of a float in hexadecimal, so even a difference in the last
		// bit between the two paths is seen. The temporary string from pathName() lives until the
		// call is over.
		snprintf(line, sizeof(line),
				"chopper %s step=%d armed=%d attack=%d visible=%d rot=%a,%a,%a,%a,%a barrel=%a,%a v=%a,%a,%a "
				"power=%a ot=%a,%a,%a bob=%a,%a timers=%d,%d cw=%d flags=%08x speed=%a,%a",
				pathName(c->path).c_str(), c->nextstep, c->weaponsarmed, c->attackmode, c->targetvisible,
				c->turnrot60, c->roty, c->rotx, c->gunroty, c->gunrotx, c->barrelrot, c->barrelrotspeed, c->vx,
				c->vy, c->vz, c->power, c->otx, c->oty, c->otz, c->bob, c->bobstrength, c->timer60,
				c->patroltimer60, c->cw, c->base.flags, c->speedaim, c->speedtime60);
		out.push_back(line);
	}
	for (heliobj *e : { worldHeli(w), &s_LegacyHeli }) {
		char line[128];
		snprintf(line, sizeof(line), "heli aim=%a time=%a", e->rotoryspeedaim, e->rotoryspeedtime);
		out.push_back(line);
	}
	// A path start can also mark the path itself, so the flags of all paths belong to the compared
	// state.
	for (const path &p : w.paths) {
		out.push_back("path flags=" + std::to_string(p.flags));
	}
	return out;
}

// The note of a path start on path 1. A type of -1 means that no vehicle of that kind is running,
// and rows is 0 when there is none at all. The path and pad counts are those of the test world.
std::string beginNote(s32 rows, s32 truckType, s32 hoverType)
{
	return "SCENARIO.GRAPH: AI action hovercar_begin_path path=1 found=1 vehicle_rows=" + std::to_string(rows)
			+ " truck_type=" + std::to_string(truckType) + " hovercar_type=" + std::to_string(hoverType)
			+ " path_rows=2 source={paths} objects={objects} path_pads=2 pad_rows=12"
			  " backend=graph.ai.action.vehicle+objects.json+navigation/paths.json+pads.json";
}

// The note of set_vehicle_speed. The speeds arrive already formatted with three decimals, as the
// gate prints them.
std::string speedNote(s32 rows, s32 truckType, s32 hoverType, const std::string &speeds)
{
	return "SCENARIO.GRAPH: AI action set_vehicle_speed vehicle_rows=" + std::to_string(rows) + " truck_type="
			+ std::to_string(truckType) + " hovercar_type=" + std::to_string(hoverType) + " " + speeds + SPEED_BACKEND;
}

// The note of set_rotor_speed, which has a single vehicle type, since the command looks at the
// helicopter alone.
std::string rotorNote(s32 rows, s32 type, const std::string &speeds)
{
	return "SCENARIO.GRAPH: AI action set_rotor_speed vehicle_rows=" + std::to_string(rows) + " source_vehicle_type="
			+ std::to_string(type) + " " + speeds + SPEED_BACKEND;
}

constexpr s32 ROWS = 13; // the vehicles' world's setup rows: four characters, six objects and three tags

/* What a path start leaves on the vehicles: the path, step 0, and for a chopper a fresh flight. */
std::function<void(aigate::World &)> begun(u32 which)
{
	// Tests just the vehicles named by the bits, so one function serves every combination of
	// running vehicles.
	return [which](aigate::World &w) {
		path *p1 = &w.paths[1];
		if (which & TRUCK) {
			EXPECT_EQ(worldTruck(w)->path, p1);
			EXPECT_EQ(worldTruck(w)->nextstep, 0);
		}
		if (which & HOVERCAR) {
			hovercarobj *h = (hovercarobj *)w.hovercar;
			EXPECT_EQ(h->path, p1);
			EXPECT_EQ(h->nextstep, 0);
			// drives() left status 3, so 0 proves that the start cleared it.
			EXPECT_EQ(h->status, 0);
		}
		if (which & CHOPPER) {
			chopperobj *c = w.chopper;
			EXPECT_EQ(c->path, p1);
			EXPECT_EQ(c->nextstep, 0);
			EXPECT_EQ(c->weaponsarmed, 1);
			EXPECT_EQ(c->attackmode, 0);
			EXPECT_EQ(c->targetvisible, 0);
			EXPECT_EQ(c->roty, 0.0f);
			EXPECT_EQ(c->gunrotx, 0.0f);
			EXPECT_EQ(c->barrelrotspeed, 0.0f);
			EXPECT_EQ(c->vz, 0.0f);
			EXPECT_EQ(c->otz, 0.0f);
			EXPECT_EQ(c->bob, 0.0f);
			// An exact comparison is right here: the value is stored from a constant and not
			// calculated.
			EXPECT_EQ(c->bobstrength, 0.05f);
			EXPECT_EQ(c->timer60, 0);
			EXPECT_EQ(c->patroltimer60, 0);
			EXPECT_EQ(c->cw, 0);
			// Masked, so that other flags of the chopper are free to have any value.
			EXPECT_EQ(c->base.flags & 0x20000000u, 0x20000000u);
		}
		// The flags become 4 when a hovercar or chopper takes the path, and stay 0 for a truck
		// alone. With a truck and a chopper together the chopper's effect shows.
		EXPECT_EQ(p1->flags, (which & (HOVERCAR | CHOPPER)) ? 4 : 0);
		// The path next to it must not be touched.
		EXPECT_EQ(w.paths[0].flags, 0);
	};
}

/* Nothing moved: every vehicle keeps the step it had and no path is taken. */
void unmoved(aigate::World &w)
{
	// Step 4 comes from drives(), and a path start would have set it to 0. This works for any
	// vehicle bits, as drives() prepares these vehicles whether they run or not.
	EXPECT_EQ(worldTruck(w)->nextstep, 4);
	EXPECT_EQ(worldTruck(w)->path, nullptr);
	EXPECT_EQ(w.hovercar->nextstep, 4);
	EXPECT_EQ(w.chopper->nextstep, 4);
	// A fresh flight would have armed the weapons.
	EXPECT_EQ(w.chopper->weaponsarmed, 0);
	EXPECT_EQ(((hovercarobj *)w.hovercar)->status, 3);
	for (const path &p : w.paths) {
		EXPECT_EQ(p.flags, 0);
	}
}

std::vector<Row> pathRows()
{
	std::vector<Row> r;
	r.push_back({ "hovercar_begin_path: a chopper starts a fresh flight", "hovercar_begin_path", drives(CHOPPER), {},
			End::Consumed, beginNote(ROWS, -1, OBJTYPE_CHOPPER), {}, false, begun(CHOPPER) });
	r.push_back({ "hovercar_begin_path: a chopper, inactive", "hovercar_begin_path", drives(CHOPPER), {},
			End::Consumed, "", {}, true, begun(CHOPPER) });
	r.push_back({ "hovercar_begin_path: a plain hovercar's status is cleared", "hovercar_begin_path",
			drives(HOVERCAR), {}, End::Consumed, beginNote(ROWS, -1, OBJTYPE_HOVERCAR), {}, false, begun(HOVERCAR) });
	r.push_back({ "hovercar_begin_path: a truck takes the path and leaves its flags", "hovercar_begin_path",
			drives(TRUCK), {}, End::Consumed, beginNote(ROWS, OBJTYPE_TRUCK, -1), {}, false, begun(TRUCK) });
	r.push_back({ "hovercar_begin_path: a truck and a chopper both", "hovercar_begin_path", drives(TRUCK | CHOPPER), {},
			End::Consumed, beginNote(ROWS, OBJTYPE_TRUCK, OBJTYPE_CHOPPER), {}, false, begun(TRUCK | CHOPPER) });
	r.push_back({ "hovercar_begin_path: a truck and a chopper, inactive", "hovercar_begin_path",
			drives(TRUCK | CHOPPER), {}, End::Consumed, "", {}, true, begun(TRUCK | CHOPPER) });
	// The command succeeds with nothing to move. The vehicle rows are then noted as 0 instead of
	// 13 and both types as -1.
	r.push_back({ "hovercar_begin_path: no vehicle running still notes", "hovercar_begin_path", drives(NONE), {},
			End::Consumed, beginNote(0, -1, -1), {}, false, unmoved });
	// A missing path or one without pads: reported by its check, the command consumed, no vehicle moved, no note.
	r.push_back({ "hovercar_begin_path: a missing path moves nothing", "begin_missing_path", drives(TRUCK | CHOPPER),
			{}, End::Consumed, "", { "missing navigation path id 9" }, false, unmoved });
	// The legacy path does not stop at a path it cannot find: the vehicles get a null path, yet
	// their steps go to 0 and the chopper's flight starts afresh. The gate's refusal differs from
	// this on purpose.
	r.push_back({ "hovercar_begin_path: a missing path, inactive, takes no path", "begin_missing_path",
			drives(TRUCK | CHOPPER), {}, End::Consumed, "", {}, true, [](aigate::World &w) {
				EXPECT_EQ(worldTruck(w)->path, nullptr);
				EXPECT_EQ(worldTruck(w)->nextstep, 0);
				EXPECT_EQ(w.chopper->nextstep, 0);
				EXPECT_EQ(w.chopper->weaponsarmed, 1);
			} });
	// The path is still found by its id 1, but its length is cut to 0 after the world was built,
	// so the check of the pads is the one that refuses.
	r.push_back({ "hovercar_begin_path: a path without pads moves nothing", "hovercar_begin_path",
			drives(TRUCK | CHOPPER, [](aigate::World &w) { w.paths[1].len = 0; }), {}, End::Consumed, "",
			{ "navigation path id 1 has no source pad sequence" }, false, unmoved });
	// Without the paths source the node check reports it and goes on, and then no path can be found.
	r.push_back({ "hovercar_begin_path: no paths source finds no path", "hovercar_begin_path",
			drives(TRUCK | CHOPPER, [](aigate::World &) { s_ActiveScenarioGraphs.paths_path[0] = '\0'; }), {},
			End::Consumed, "", { "missing navigation/paths.json source", "missing navigation/paths.json source" },
			false, unmoved });
	// A vehicle outside the setup rows is reported, not fatal here: the gate goes on.
	r.push_back({ "hovercar_begin_path: a legacy chopper is reported", "hovercar_begin_path", drives(LEGACY_CHOPPER),
			{}, End::Consumed, "-", { "runtime vehicle pointer is not source-derived" } });
	return r;
}

std::vector<Row> speedRows()
{
	std::vector<Row> r;
	// Builds a check of the truck's and hovercar's speeds. The values are compared exactly, which
	// holds for the whole numbers used here.
	auto speeds = [](f32 truckAim, f32 truckTime, f32 hoverAim, f32 hoverTime) {
		return [=](aigate::World &w) {
			EXPECT_EQ(worldTruck(w)->speedaim, truckAim);
			EXPECT_EQ(worldTruck(w)->speedtime60, truckTime);
			// drives() wrote this field through hovercarobj, while it is read here through
			// chopperobj. The two types must keep their speed fields at the same place.
			EXPECT_EQ(w.hovercar->speedaim, hoverAim);
			EXPECT_EQ(w.hovercar->speedtime60, hoverTime);
		};
	};
	// 0x3c00 = 15360 is a speed aim of exactly 100.
	r.push_back({ "set_vehicle_speed: a truck and a hovercar", "set_vehicle_speed", drives(TRUCK | HOVERCAR), {},
			End::Consumed,
			speedNote(ROWS, OBJTYPE_TRUCK, OBJTYPE_HOVERCAR, "speedaim=100.000 speedtime=120.000"), {}, false,
			speeds(100, 120, 100, 120) });
	r.push_back({ "set_vehicle_speed: inactive", "set_vehicle_speed", drives(TRUCK | HOVERCAR), {}, End::Consumed, "",
			{}, true, speeds(100, 120, 100, 120) });
	// The hovercar is present but not running, so it keeps the aim 9 from drives() and its time of
	// 0.
	r.push_back({ "set_vehicle_speed: a truck alone", "set_vehicle_speed", drives(TRUCK), {}, End::Consumed,
			speedNote(ROWS, OBJTYPE_TRUCK, -1, "speedaim=100.000 speedtime=120.000"), {}, false,
			speeds(100, 120, 9, 0) });
	// 65535 * 100 / 15360 = 426.660, and the time word is taken as it is.
	r.push_back({ "set_vehicle_speed: the largest words", "vehicle_speed_max", drives(CHOPPER), {}, End::Consumed,
			speedNote(ROWS, -1, OBJTYPE_CHOPPER, "speedaim=426.660 speedtime=65535.000"), {} });
	r.push_back({ "set_vehicle_speed: no vehicle running", "set_vehicle_speed", drives(NONE), {}, End::Consumed,
			speedNote(0, -1, -1, "speedaim=100.000 speedtime=120.000"), {} });
	r.push_back({ "set_vehicle_speed: a legacy truck is reported", "set_vehicle_speed", drives(LEGACY_TRUCK), {},
			End::Consumed, "-", { "runtime vehicle pointer is not source-derived" } });
	// Without objects.json the vehicle's source cannot be proven. That is reported, and the
	// command still counts as carried out.
	r.push_back({ "set_vehicle_speed: no objects source is reported", "set_vehicle_speed",
			drives(TRUCK, [](aigate::World &) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; }), {},
			End::Consumed, "-", { "missing objects.json source for vehicle state" } });
	// set_rotor_speed: 0x0e10 = 3600 is a whole circle, 6.282185
	r.push_back({ "set_rotor_speed: 0x0e10 is the whole circle", "set_rotor_speed", drives(HELI), {}, End::Consumed,
			rotorNote(ROWS, OBJTYPE_HELI, "speedaim=6.282 speedtime=60.000"), {}, false, [](aigate::World &w) {
				// Compared with a tolerance of a few units in the last place, because the angle is
				// the result of a float calculation. The time below is a plain whole number and
				// compared exactly.
				EXPECT_FLOAT_EQ(worldHeli(w)->rotoryspeedaim, 6.282185f);
				EXPECT_EQ(worldHeli(w)->rotoryspeedtime, 60.0f);
			} });
	r.push_back({ "set_rotor_speed: inactive", "set_rotor_speed", drives(HELI), {}, End::Consumed, "", {}, true,
			[](aigate::World &w) { EXPECT_FLOAT_EQ(worldHeli(w)->rotoryspeedaim, 6.282185f); } });
	// Other running vehicles do not count for the rotor: the rows are 0 and the type is -1, as if
	// nothing ran.
	r.push_back({ "set_rotor_speed: no helicopter running", "set_rotor_speed", drives(TRUCK | CHOPPER), {},
			End::Consumed, rotorNote(0, -1, "speedaim=6.282 speedtime=60.000"), {} });
	r.push_back({ "set_rotor_speed: a legacy helicopter is reported", "set_rotor_speed", drives(LEGACY_HELI), {},
			End::Consumed, "-", { "runtime vehicle pointer is not source-derived" } });
	// The pointer does lie in the setup rows, but the row holds a truck (39) where a helicopter
	// (40) is expected. This is a different check from the legacy row above.
	r.push_back({ "set_rotor_speed: a truck in the helicopter's place is reported", "set_rotor_speed",
			drives(NONE, [](aigate::World &w) { g_Vars.heli = (heliobj *)worldTruck(w); }),
			{}, End::Consumed, "-", { "runtime vehicle pointer is source type 39, expected source vehicle type 40" } });
	return r;
}

} // namespace

// The linker's wrap option sends calls of the resolver to the __wrap_ function below and keeps the
// original reachable under this name.
extern "C" const char *__real_s_aiGraphResolveLangTextCatalogId(const char *action, s32 text_id, const char *role);

/* Texts of bank 0 go to the real resolver (which refuses them); the rest the catalog knows, but one. */
extern "C" const char *__wrap_s_aiGraphResolveLangTextCatalogId(const char *action, s32 text_id, const char *role)
{
	// Callers get pointers into these strings. A deque does not move its elements when one is
	// added at the end, so earlier pointers stay valid. In a vector they could dangle after it
	// grows.
	static std::deque<std::string> ids;
	// Noted before any branch, so refused texts leave their role too. The null test is needed
	// because a std::string cannot be made from a null pointer.
	s_LastRole = role ? role : "";
	// A bank holds 512 texts, so 0 to 511 are bank 0.
	if (text_id >= 0 && text_id < 512) {
		return __real_s_aiGraphResolveLangTextCatalogId(action, text_id, role);
	}
	// Reports in the words the rows expect, "unresolved HUD text language catalog id for text
	// 9999", and returns null as the sign of failure.
	if (text_id == UNRESOLVED_TEXT) {
		s_aiGraphRuntimeFailuref(action, 128, "unresolved %s language catalog id for text %d", role, text_id);
		return nullptr;
	}
	ids.push_back("fake:text_" + std::to_string(text_id));
	return ids.back().c_str();
}

class ScenarioAiHudGates : public airows::RowTest {
protected:
	// The vehicle pointers refer to objects of the test's world and to statics of this file. They
	// are cleared before the base class tears down, so that no later test finds a vehicle running.
	void TearDown() override
	{
		g_Vars.truck = nullptr;
		g_Vars.heli = nullptr;
		RowTest::TearDown();
	}

	std::vector<std::string> calls() { return aigate::fakes().calls; }

	/* The calls, the end offset and the vehicles after a run with the graph inactive and active, in the vehicles'
	 * world. */
	void expectSameAsLegacyOnVehicles(const std::string &list, const airows::Setup &setup)
	{
		SCOPED_TRACE(list);
		// Index 0 holds the inactive run and index 1 the active one.
		std::vector<std::string> traces[2], states[2];
		u32 offsets[2] = {};
		for (int active = 0; active < 2; active++) {
			// A new world for each run, and the setup after it, so that both runs start from the
			// same state.
			freshWorld(active != 0, vehicleLayout());
			chrdata *chr = nullptr;
			chopperobj *hovercar = nullptr;
			setup(world, &chr, &hovercar);
			runHandler(list, chr, hovercar);
			// Copied at once, since the next pass starts the fakes and the world over.
			traces[active] = aigate::fakes().calls;
			offsets[active] = g_Vars.aioffset;
			states[active] = vehicleState(world);
		}
		EXPECT_EQ(traces[0], traces[1]);
		EXPECT_EQ(offsets[0], offsets[1]);
		EXPECT_EQ(states[0], states[1]);
	}
};

TEST_F(ScenarioAiHudGates, HudMessageRows)
{
	runRows(hudRows());
}

TEST_F(ScenarioAiHudGates, EachTextIsAskedOfTheCatalogAsAHudText)
{
	// The expected calls are those of the first row of each command, so a run that fails earlier
	// cannot pass unnoticed with the right role.
	const std::pair<const char *, std::string> runs[] = { { "show_hudmsg", plain(5000, 1) },
		{ "show_hudmsg_top_middle", coloured(5000, 6, 2, 1) }, { "show_hudmsg_middle", coloured(5000, 7, 3, 0) } };
	for (const auto &run : runs) {
		// Without this the role left by the previous command would satisfy the check even if this
		// one asked nothing.
		s_LastRole.clear();
		runRow({ run.first, run.first, shows(C10), { run.second }, End::Consumed, "-", {} });
		EXPECT_EQ(s_LastRole, "HUD text") << run.first;
	}
}

TEST_F(ScenarioAiHudGates, VehiclePathRows)
{
	// The rows index the truck and helicopter and count 13 setup rows, so they need this layout
	// and not the default one.
	runRows(pathRows(), vehicleLayout());
}

TEST_F(ScenarioAiHudGates, VehicleSpeedRows)
{
	runRows(speedRows(), vehicleLayout());
}

TEST_F(ScenarioAiHudGates, TheNoteIsWrittenOncePerActivation)
{
	// Each prefix ends in a space. Without it "show_hudmsg" would also match the notes of
	// show_hudmsg_top_middle and show_hudmsg_middle.
	expectNoteOncePerActivation({ { "show_hudmsg", C10, C11, "SCENARIO.GRAPH: AI action show_hudmsg " },
					    { "show_hudmsg_top_middle", C10, C11, "SCENARIO.GRAPH: AI action show_hudmsg_top_middle " },
					    { "show_hudmsg_middle", C10, C11, "SCENARIO.GRAPH: AI action show_hudmsg_middle " },
					    { "hovercar_begin_path", C10, C11, "SCENARIO.GRAPH: AI action hovercar_begin_path " },
					    { "set_vehicle_speed", C10, C11, "SCENARIO.GRAPH: AI action set_vehicle_speed " },
					    { "set_rotor_speed", C10, C11, "SCENARIO.GRAPH: AI action set_rotor_speed " } },
			[this] {
				// Each command has its own flag, so the first note of one command does not silence
				// another.
				EXPECT_EQ(S().ai_action_show_hudmsg_logged, 1);
				EXPECT_EQ(S().ai_action_show_hudmsg_top_middle_logged, 1);
				EXPECT_EQ(S().ai_action_show_hudmsg_middle_logged, 1);
				EXPECT_EQ(S().ai_action_hovercar_begin_path_logged, 1);
				EXPECT_EQ(S().ai_action_set_vehicle_speed_logged, 1);
				EXPECT_EQ(S().ai_action_set_rotor_speed_logged, 1);
			});
}

TEST_F(ScenarioAiHudGates, ANodeCountOtherThanOneIsReportedAndTheGateGoesOn)
{
	// The families' node checks are not fatal: the gate goes on and performs the command.
	const std::vector<NodeCountCase> cases = {
		{ "show_hudmsg", &scenario_source_graph_state::level_ai_show_hudmsg_node_count,
				"missing scenario.ai.action.show_hudmsg node" },
		{ "show_hudmsg_top_middle", &scenario_source_graph_state::level_ai_show_hudmsg_top_middle_node_count,
				"missing scenario.ai.action.show_hudmsg_top_middle node" },
		{ "show_hudmsg_middle", &scenario_source_graph_state::level_ai_show_hudmsg_middle_node_count,
				"missing scenario.ai.action.show_hudmsg_middle node" },
		{ "hovercar_begin_path", &scenario_source_graph_state::level_ai_hovercar_begin_path_node_count,
				"missing scenario.ai.action.hovercar_begin_path node" },
		{ "set_vehicle_speed", &scenario_source_graph_state::level_ai_set_vehicle_speed_node_count,
				"missing scenario.ai.action.set_vehicle_speed node" },
		{ "set_rotor_speed", &scenario_source_graph_state::level_ai_set_rotor_speed_node_count,
				"missing scenario.ai.action.set_rotor_speed node" },
	};
	// One setup for all six commands: a running character for the messages and a running chopper
	// for the paths and speeds.
	const airows::Setup setup = [](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
		*chr = w.chr(C10);
		*hovercar = w.chopper;
	};
	// Both no node and two nodes must be reported, with the same text.
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, setup, [] { return [] {}; });
	}
	// Each still performs its command.
	for (const NodeCountCase &c : cases) {
		SCOPED_TRACE(c.list);
		freshWorld();
		chrdata *chr = nullptr;
		chopperobj *hovercar = nullptr;
		setup(world, &chr, &hovercar);
		// Set after the world was rebuilt, just before the run, through the member pointer of the
		// case.
		S().*c.count = 2;
		runHandler(c.list, chr, hovercar);
		// All three effects are read for each list, and the branches below assert the one that
		// belongs to it.
		const bool hudCall = !aigate::fakes().calls.empty();
		const bool moved = world.chopper->path == &world.paths[1];
		// 120 is the time word 0x0078 of the list.
		const bool sped = world.chopper->speedtime60 == 120.0f;
		// The branches below assert the effect that belongs to the list. No helicopter runs in
		// this setup, so set_rotor_speed has no effect to look for and is passed over.
		const std::string list = c.list;
		if (list == "hovercar_begin_path") {
			EXPECT_TRUE(moved);
		} else if (list == "set_vehicle_speed") {
			EXPECT_TRUE(sped);
		} else if (list != "set_rotor_speed") {
			EXPECT_TRUE(hudCall);
		}
	}
}

TEST_F(ScenarioAiHudGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsets)
{
	// Lists with an unknown or legacy character or an unresolved text are not here, because on
	// these the gate refuses where the legacy path acts.
	for (const char *list : { "show_hudmsg", "show_hudmsg_npc", "show_hudmsg_top_middle",
			     "top_middle_npc", "show_hudmsg_middle", "middle_mode1", "middle_mode2", "middle_mode2_unresolved",
			     "middle_mode255" }) {
		// A character of the setup rows and a player's own character as the runner.
		for (s32 runner : { C10, P1 }) {
			expectSameAsLegacyBy(list, shows(runner), { [this] { return calls(); },
							      [] { return std::vector<std::string>{ std::to_string(g_Vars.currentplayernum) }; } });
		}
		expectSameAsLegacyBy(list, nobody(), { [this] { return calls(); } });
	}
}

TEST_F(ScenarioAiHudGates, TheSameAsLegacyVehicleRowsChangeTheSameFields)
{
	// begin_missing_path is not here: the legacy path resets the steps for it and the gate does
	// not.
	for (const char *list : { "hovercar_begin_path", "set_vehicle_speed", "vehicle_speed_max", "set_rotor_speed",
			     "rotor_speed_odd" }) {
		// The casts give all elements one type, which the braced list of the loop needs.
		for (u32 which : { (u32)NONE, (u32)TRUCK, (u32)HOVERCAR, (u32)CHOPPER, (u32)(TRUCK | CHOPPER),
				     (u32)(TRUCK | HOVERCAR), (u32)HELI, (u32)(TRUCK | CHOPPER | HELI) }) {
			SCOPED_TRACE(which);
			expectSameAsLegacyOnVehicles(list, drives(which));
		}
	}
}
