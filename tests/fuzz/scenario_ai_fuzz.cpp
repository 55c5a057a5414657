// Random AI lists of the 22 gated commands and of the perception and state conditions (with labels and yields
// between them) over random worlds with the level graph active, run through the test handlers (the conditions
// straight through their gates): a gate that handles a command must have moved the offset, and
// nothing may read outside a list or a table (AddressSanitizer). The state record is set as activation leaves it,
// with a few counts and sources knocked out by the input.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "ai_gate_handlers.h"
#include "assetcatalog.h"
#include "fuzz_seeds.h"
#include "ai_gate_world.h"
#include "scenario_ai_fuzz_conditions.h"
#include "scenario_ai_fuzz_squad.h"
#include "scenario_ai_fuzz_lists.h"
#include "scenario_ai_fuzz_props.h"
#include "scenario_ai_fuzz_flags.h"
#include "scenario_ai_fuzz_env.h"
#include "scenario_ai_fuzz_objects.h"
#include "scenario_ai_fuzz_rooms.h"
#include "scenario_ai_fuzz_guns.h"
#include "scenario_ai_fuzz_intent.h"
#include "scenario_ai_fuzz_safety.h"
#include "scenario_ai_fuzz_mission.h"
#include "scenario_ai_fuzz_stats.h"
#include "scenario_ai_fuzz_players.h"
#include "scenario_ai_fuzz_timers.h"
#include "scenario_ai_fuzz_music.h"
#include "scenario_ai_fuzz_audio.h"
#include "scenario_ai_fuzz_hud.h"
#include "scenario_ai_fuzz_parts.h"
#include "scenario_ai_fuzz_cutscene.h"
#include "scenario_ai_fuzz_spawn.h"
#include "scenario_ai_fuzz_lifecycle.h"
#include "game/ailist_bytecode.h"
#include "scenario/scenario_source_ai_internal.h"
#include "system.h"
#include <stdio.h>

namespace {

struct Input {
	const uint8_t *data;
	size_t size;
	size_t at = 0;
	uint8_t byte() { return at < size ? data[at++] : 0; }
	bool more() const { return at < size; }
};

const uint16_t kOpcodes[] = { 0x0009, 0x000a, 0x0024, 0x0025, 0x0026, 0x000f, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014,
	0x0015, 0x0016, 0x01ba, 0x00f0, 0x00f1, 0x0017, 0x0018, 0x0019, 0x001a, 0x001b, 0x001c, 0x0002, 0x0003,
	// after the first 24: the door, lift, weather, sky, room, cutscene-character and target-distance
	// commands, chosen by the next byte
	0x006c,
	// the mission global, quadrant, pounce, training and device commands, chosen by the next byte
	0x0073,
	// the quip, staff quip, setup shuffle, attack order and character stat commands, chosen by the next byte
	0x0084,
	// the intent and status conditions, prop preset and target commands and vehicle and investigation commands,
	// chosen by the next byte
	0x0103,
	// the safety, enemy search, target movement, branch and effect commands, chosen by the next byte
	0x0120,
	// the music commands and the music queue and co-op tests, chosen by the next byte
	0x00f9,
	// the sound, speech, tied sound, prop sound and temporary primary track commands, chosen by the next byte
	0x00cd,
	// the timer, countdown and save-file flag commands, chosen by the next byte
	0x00b6 };

/* The state as activation leaves it, with a few counts and sources knocked out as a hand-set record could. */
void s_activated(Input &in)
{
	aigate::activateByHand("mod:fuzz");
	scenario_source_graph_state &s = s_ActiveScenarioGraphs;
	const uint8_t knock = in.byte();
	if (knock & 1) {
		s.level_ai_stop_node_count = in.byte() % 3;
	}
	if (knock & 2) {
		s.level_ai_try_sidestep_node_count = in.byte() % 3;
	}
	if (knock & 4) {
		s.objects_path[0] = '\0';
	}
	if (knock & 8) {
		s.spawns_path[0] = '\0';
	}
	if (knock & 16) {
		snprintf(s.level_global_settings_kind, sizeof(s.level_global_settings_kind), "mp");
	}
	if (knock & 32) {
		s.ai_lists_path[0] = '\0';
	}
	if (knock & 64) {
		snprintf(s.mission_graph_path, sizeof(s.mission_graph_path), "stage.qvscenario::mission.graph.json");
	}
	if (knock & 128) {
		fuzzmission::navigate();
	}
}

/* The character stats and flags commands, or (the top bit of the choice set) the gun distance, auto-walk test,
 * looking-at-object, property copy, kill, target-is-player, p1p2, cloak and autogun team commands, or (the two top
 * bits set) the gun, auto-walk, object room, inventory, grab and lights commands. */
uint16_t s_flagsOrProps(uint8_t choice)
{
	constexpr size_t f = sizeof(fuzzflags::kOpcodes) / sizeof(uint16_t);
	constexpr size_t p = sizeof(fuzzprops::kOpcodes) / sizeof(uint16_t);
	constexpr size_t g = sizeof(fuzzguns::kOpcodes) / sizeof(uint16_t);
	return (choice & 0xc0) == 0xc0 ? fuzzguns::kOpcodes[(choice & 0x3f) % g]
			: (choice & 0x80)      ? fuzzprops::kOpcodes[(choice & 0x7f) % p]
								   : fuzzflags::kOpcodes[choice % f];
}

/* The door, lift, weather, sky, room, cutscene-character and target-distance commands, or (the top bit of the
 * choice set) the room, carried object, weapon and alarm conditions and the alarm commands, or (the two top bits)
 * the object interaction and animation commands. */
uint16_t s_envOpcode(uint8_t choice)
{
	// The two top bits set: the object interaction and animation commands.
	if ((choice & 0xc0) == 0xc0) {
		return fuzzobjects::kOpcodes[(choice & 0x3f) % (sizeof(fuzzobjects::kOpcodes) / sizeof(uint16_t))];
	}
	if (choice & 0x80) {
		return fuzzrooms::kOpcodes[(choice & 0x7f) % (sizeof(fuzzrooms::kOpcodes) / sizeof(uint16_t))];
	}
	return fuzzenv::kOpcodes[choice % (sizeof(fuzzenv::kOpcodes) / sizeof(uint16_t))];
}

/* A valid list: commands of the table, their operands from the input, then the end command. */
std::vector<u8> s_list(Input &in)
{
	std::vector<u8> list;
	const int commands = 1 + in.byte() % 24;
	for (int i = 0; i < commands && in.more(); i++) {
		// The first table's commands, or (an odd byte first) the perception and state conditions.
		constexpr size_t n = sizeof(kOpcodes) / sizeof(kOpcodes[0]);
		constexpr size_t m = sizeof(fuzzcond::kOpcodes) / sizeof(fuzzcond::kOpcodes[0]);
		const uint8_t pick = in.byte();
		constexpr size_t q = sizeof(fuzzsquad::kOpcodes) / sizeof(fuzzsquad::kOpcodes[0]);
		// A pick with its top bit set (not the next): the pads, cover, squad, movement and perception commands.
		constexpr size_t r = sizeof(fuzzlists::kOpcodes) / sizeof(fuzzlists::kOpcodes[0]);
		// The two top bits set: the random, print, no-operation and special-list commands.
		uint16_t opcode = (pick & 0xc0) == 0xc0 ? fuzzlists::kOpcodes[(pick & 0x3f) % r]
				: (pick & 0x80)                       ? fuzzsquad::kOpcodes[(pick & 0x7f) % q]
				: (pick & 1)                  ? fuzzcond::kOpcodes[(pick >> 1) % m]
				// Bit 1 (an even pick): the character stats and flags commands, chosen by the next byte.
				: (pick & 2) ? s_flagsOrProps(in.byte())
											  : kOpcodes[(pick >> 2) % n];
		if (opcode == 0x00cd) {
			opcode = fuzzaudio::kOpcodes[in.byte() % (sizeof(fuzzaudio::kOpcodes) / sizeof(uint16_t))];
		}
		if (opcode == 0x00f9) {
			opcode = fuzzmusic::kOpcodes[in.byte() % (sizeof(fuzzmusic::kOpcodes) / sizeof(uint16_t))];
		}
		// The timer marker with a choice byte whose top bit is set: the HUD message and vehicle commands (a pick
		// reaches the first 32 entries of the table only).
		if (opcode == 0x00b6 && in.more() && (in.data[in.at] & 0x80)) {
			opcode = fuzzhud::kOpcodes[(in.byte() & 0x7f) % (sizeof(fuzzhud::kOpcodes) / sizeof(uint16_t))];
		}
		if (opcode == 0x00b6) {
			opcode = fuzztimers::kOpcodes[in.byte() % (sizeof(fuzztimers::kOpcodes) / sizeof(uint16_t))];
		}
		if (opcode == 0x0120) {
			// A choice with its top bit set: the player weapon, teleport, cutscene weapon and presentation commands.
			const uint8_t choice = in.byte();
			opcode = choice & 0x80
					? fuzzplayers::kOpcodes[(choice & 0x7f) % (sizeof(fuzzplayers::kOpcodes) / sizeof(uint16_t))]
					: fuzzsafety::kOpcodes[choice % (sizeof(fuzzsafety::kOpcodes) / sizeof(uint16_t))];
		}
		// The intent choice with its top bit set: the spawning and equipment commands; with its two top bits, the
		// lifecycle commands.
		if (opcode == 0x0103) {
			const uint8_t choice = in.byte();
			opcode = (choice & 0xc0) == 0xc0
					? fuzzlifecycle::kOpcodes[(choice & 0x3f) % (sizeof(fuzzlifecycle::kOpcodes) / sizeof(uint16_t))]
					: (choice & 0x80) ? fuzzspawn::kOpcodes[(choice & 0x7f) % (sizeof(fuzzspawn::kOpcodes) / sizeof(uint16_t))]
									  : fuzzintent::kOpcodes[choice % (sizeof(fuzzintent::kOpcodes) / sizeof(uint16_t))];
		}
		// The stats choice with its top bit set: the same-floor distance, reference, model part, object health,
		// special death and room-to-search commands (the first table's five index bits are all taken).
		if (opcode == 0x0084) {
			const uint8_t choice = in.byte();
			opcode = choice & 0x80
					? fuzzparts::kOpcodes[(choice & 0x7f) % (sizeof(fuzzparts::kOpcodes) / sizeof(uint16_t))]
					: fuzzstats::kOpcodes[choice % (sizeof(fuzzstats::kOpcodes) / sizeof(uint16_t))];
		}
		// The mission choice with its top bit set: the cutscene, warp, control, fade and warp latch commands.
		if (opcode == 0x0073) {
			const uint8_t choice = in.byte();
			opcode = choice & 0x80
					? fuzzcutscene::kOpcodes[(choice & 0x7f) % (sizeof(fuzzcutscene::kOpcodes) / sizeof(uint16_t))]
					: fuzzmission::kOpcodes[choice % (sizeof(fuzzmission::kOpcodes) / sizeof(uint16_t))];
		}
		const u32 len = chraiCommandLengthForOpcode(opcode == 0x006c ? (opcode = s_envOpcode(in.byte())) : opcode);
		list.push_back((u8)(opcode >> 8));
		list.push_back((u8)opcode);
		if (opcode == 0x00b5) {
			fuzzlists::printText(list, [&in] { return in.byte(); });
			continue;
		}
		for (u32 b = 2; b < len; b++) {
			list.push_back(in.byte());
		}
	}
	list.push_back(0x00);
	list.push_back(0x04);
	return list;
}

void s_writeSeeds()
{
	// A world with every kind of character, then each gated command in turn with the first characters running. The
	// world's eleven characters take one state byte each (without the bits that read a target or preset byte more),
	// so a seed's list starts where it is written.
	std::vector<uint8_t> b = { 6, 2, 3, 8, 2, 2, 3, 1, 1, 0 };
	for (int i = 0; i < 11; i++) {
		b.push_back((uint8_t)((i * 37) & 0x5f));
	}
	const std::vector<uint8_t> world = b;
	b.push_back(23);
	for (uint8_t op = 0; op < 24; op++) {
		b.insert(b.end(), { (uint8_t)(op * 4), 10, 3, 5, 0, 7, 7 });
	}
	fuzzseeds::writeSeed("seed_all_commands", b);
	// The perception and state conditions, 24 to a list.
	for (uint8_t first : { 0, 24 }) {
		std::vector<uint8_t> c = world;
		c.push_back(23);
		for (uint8_t i = first; i < first + 24; i++) {
			c.insert(c.end(), { (uint8_t)(i * 2 + 1), 11, 0, 3, 0, 7, 7, 7 });
		}
		fuzzseeds::writeSeed(first ? "seed_conditions_2" : "seed_conditions_1", c);
	}
	// The pads, cover, squad, movement and perception commands, 24 to a list, each with its own operand count.
	constexpr size_t q = sizeof(fuzzsquad::kOpcodes) / sizeof(fuzzsquad::kOpcodes[0]);
	for (size_t first = 0; first < q; first += 24) {
		std::vector<uint8_t> c = world;
		c.push_back(23);
		for (size_t i = first; i < first + 24; i++) {
			const uint8_t operands[] = { 0, 3, 1, 0, 0, 3, 7, 7 };
			c.push_back((uint8_t)(0x80 | (i % q)));
			const u32 len = chraiCommandLengthForOpcode(fuzzsquad::kOpcodes[i % q]);
			c.insert(c.end(), operands, operands + (len - 2 < 8 ? len - 2 : 8));
			for (u32 k = 10; k < len; k++) {
				c.push_back(0);
			}
		}
		fuzzseeds::writeSeed(("seed_squad_" + std::to_string(first / 24 + 1)).c_str(), c);
	}
	// The random, print, no-operation and special-list commands, each once.
	{
		std::vector<uint8_t> c = world;
		c.push_back(23);
		constexpr size_t r = sizeof(fuzzlists::kOpcodes) / sizeof(fuzzlists::kOpcodes[0]);
		for (size_t i = 0; i < r; i++) {
			c.insert(c.end(), { (uint8_t)(0xc0 | i), 40, 7 });
		}
		fuzzseeds::writeSeed("seed_lists", c);
	}
	// The character stats and flags commands, each once: characters 10 and 11, tag 2, flag word 0x01000003.
	{
		std::vector<uint8_t> c = world;
		c.push_back(23);
		constexpr size_t f = sizeof(fuzzflags::kOpcodes) / sizeof(fuzzflags::kOpcodes[0]);
		for (size_t i = 0; i < f; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzflags::kOpcodes[i]);
			const uint8_t operands[] = { 11, 1, 0, 0, 3, 1, 7, 7 };
			c.push_back(2);
			c.push_back((uint8_t)i);
			c.insert(c.end(), operands, operands + (len - 2 < 8 ? len - 2 : 8));
		}
		fuzzseeds::writeSeed("seed_flags", c);
	}
	// The gun distance, auto-walk, looking-at-object, property copy, kill, target-is-player, p1p2, cloak and
	// autogun team commands, each once.
	{
		std::vector<uint8_t> c = world;
		c.push_back(23);
		constexpr size_t p = sizeof(fuzzprops::kOpcodes) / sizeof(fuzzprops::kOpcodes[0]);
		for (size_t i = 0; i < p; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzprops::kOpcodes[i]);
			const uint8_t operands[] = { 11, 1, 0, 7, 7, 7, 7 };
			c.push_back(2);
			c.push_back((uint8_t)(0x80 | i));
			c.insert(c.end(), operands, operands + (len - 2 < 7 ? len - 2 : 7));
		}
		fuzzseeds::writeSeed("seed_props", c);
	}
	// The gun, auto-walk, object room, inventory, release, grab and lights commands, each once: mode 0, player 0,
	// pad 1, tag 0.
	{
		std::vector<uint8_t> c = world;
		constexpr size_t g = sizeof(fuzzguns::kOpcodes) / sizeof(fuzzguns::kOpcodes[0]);
		c.push_back((uint8_t)(g - 1));
		for (size_t i = 0; i < g; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzguns::kOpcodes[i]);
			const uint8_t operands[] = { 0, 0, 1, 0, 2, 7, 7, 7, 7 };
			c.push_back(2);
			c.push_back((uint8_t)(0xc0 | i));
			c.insert(c.end(), operands, operands + (len - 2 < 9 ? len - 2 : 9));
		}
		fuzzseeds::writeSeed("seed_guns", c);
	}
	// The door, lift, weather, sky, room, cutscene-character and target-distance commands, each once: tag 2, room 2,
	// command 9.
	{
		std::vector<uint8_t> c = world;
		constexpr uint8_t e = sizeof(fuzzenv::kOpcodes) / sizeof(fuzzenv::kOpcodes[0]);
		c.push_back(e);
		for (uint8_t i = 0; i < e; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzenv::kOpcodes[i]);
			const uint8_t operands[] = { 0, 2, 9, 1, 7, 7 };
			c.push_back(24 * 4);
			c.push_back(i);
			c.insert(c.end(), operands, operands + (len - 2 < 6 ? len - 2 : 6));
		}
		fuzzseeds::writeSeed("seed_env", c);
	}
	// The object interaction and animation commands, each once: character 11 or tag 2, then tag 2 or character 11,
	// pad 3, animation frames 0xffff.
	{
		std::vector<uint8_t> c = world;
		constexpr uint8_t n = sizeof(fuzzobjects::kOpcodes) / sizeof(fuzzobjects::kOpcodes[0]);
		c.push_back(n);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzobjects::kOpcodes[i]);
			const uint8_t operands[] = { 2, 11, 0, 3, 0xff, 0xff, 1, 0, 11, 2 };
			c.push_back(24 * 4);
			c.push_back((uint8_t)(0xc0 | i));
			c.insert(c.end(), operands, operands + (len - 2 < 10 ? len - 2 : 10));
		}
		fuzzseeds::writeSeed("seed_objects", c);
	}
	// The room, carried object, weapon and alarm commands, each once: character 11, then room type 0 and pad 2 for
	// the room test. The world's eleven characters take one state byte each, so the list starts where it is written,
	// and character 11 runs it.
	{
		std::vector<uint8_t> c(world.begin(), world.begin() + 10);
		c.insert(c.end(), 11, 0);
		constexpr uint8_t n = sizeof(fuzzrooms::kOpcodes) / sizeof(fuzzrooms::kOpcodes[0]);
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzrooms::kOpcodes[i]);
			const uint8_t operands[] = { 11, 0, 0, 2, 7, 7, 7 };
			c.push_back(24 * 4);
			c.push_back((uint8_t)(0x80 | i));
			c.insert(c.end(), operands, operands + (len - 2 < 7 ? len - 2 : 7));
		}
		c.insert(c.end(), n, 1);
		fuzzseeds::writeSeed("seed_rooms", c);
	}
	// The mission global, quadrant, pounce, training and device commands, each once: index, quadrant or player 0,
	// device or mode 1; the state with a mission graph and the navigation tables.
	{
		std::vector<uint8_t> c = world;
		c[9] = 64 | 128;
		constexpr uint8_t n = sizeof(fuzzmission::kOpcodes) / sizeof(fuzzmission::kOpcodes[0]);
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzmission::kOpcodes[i]);
			const uint8_t operands[] = { 0, 1, 7 };
			c.push_back(25 * 4);
			c.push_back(i);
			c.insert(c.end(), operands, operands + (len - 2 < 3 ? len - 2 : 3));
		}
		fuzzseeds::writeSeed("seed_mission", c);
	}
	// The quip, staff quip, setup shuffle, attack order and character stat commands, each once: tags 0 to 2,
	// character 11.
	{
		std::vector<uint8_t> c = world;
		constexpr uint8_t n = sizeof(fuzzstats::kOpcodes) / sizeof(fuzzstats::kOpcodes[0]);
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzstats::kOpcodes[i]);
			const uint8_t operands[] = { 11, 11, 1, 0, 2, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2 };
			c.push_back(26 * 4);
			c.push_back(i);
			c.insert(c.end(), operands, operands + (len - 2 < 16 ? len - 2 : 16));
		}
		fuzzseeds::writeSeed("seed_stats", c);
	}
	// The same-floor distance, reference, model part, object health, special death and room-to-search commands, each
	// once through the stats choice's top bit: character 11, then tag 2's part 3, a threshold of 300 × 10 to pad 3
	// and labels. As for the rooms, each character takes one state byte and character 11 runs the list.
	{
		std::vector<uint8_t> c(world.begin(), world.begin() + 10);
		c.insert(c.end(), 11, 0);
		constexpr uint8_t n = sizeof(fuzzparts::kOpcodes) / sizeof(fuzzparts::kOpcodes[0]);
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzparts::kOpcodes[i]);
			const bool tagged = fuzzparts::kOpcodes[i] == 0x01d1 || fuzzparts::kOpcodes[i] == 0x019e
					|| fuzzparts::kOpcodes[i] == 0x019f;
			const uint8_t chrOperands[] = { 11, 0x01, 0x2c, 0, 3, 7 }, tagOperands[] = { 2, 0, 3, 7 };
			const uint8_t *operands = tagged ? tagOperands : chrOperands;
			const u32 most = tagged ? 4 : 6;
			c.push_back(26 * 4);
			c.push_back((uint8_t)(0x80 | i));
			c.insert(c.end(), operands, operands + (len - 2 < most ? len - 2 : most));
		}
		c.insert(c.end(), n, 1);
		fuzzseeds::writeSeed("seed_parts", c);
	}
	// The spawning and equipment commands and the lifecycle commands, each once through the intent choice's top bits:
	// body 0 with a random head at pad 3 or beside character 11, model 1 and weapon 1, hat model 2, tag 2's image,
	// animation 1 from near its end, then character 11 cloned, enabled, disabled and moved to pad 3, tag 2, the
	// counter-operative's team, healing by 2.0, a random preset and labels.
	{
		const std::vector<std::vector<uint8_t>> spawn = { { 0, 0xff, 0, 3, 0x04, 0x01, 0, 0, 0, 0, 7 },
			{ 0, 0xff, 11, 0x04, 0x01, 0, 0, 0, 0, 7 }, { 0, 1, 1, 0, 0, 0, 0, 7 }, { 0, 2, 0, 0, 0, 0, 7 }, { 2, 0, 1 },
			{ 0, 1, 2, 1, 0xff, 0xfe }, { 2 } };
		const std::vector<std::vector<uint8_t>> lifecycle = { { 11, 0x04, 0x01, 0, 0, 0, 0, 7 }, { 11 }, { 11 }, { 2 },
			{ 2 }, { 11, 0, 3, 0, 7 }, { 244, 5 }, { 11, 64, 1 }, { 255 }, { 7 }, { 7 } };
		for (const bool life : { false, true }) {
			const auto &operands = life ? lifecycle : spawn;
			const uint16_t *ops = life ? fuzzlifecycle::kOpcodes : fuzzspawn::kOpcodes;
			// As for the rooms, each character takes one state byte, so the list starts where it is written.
			std::vector<uint8_t> c(world.begin(), world.begin() + 10);
			c.insert(c.end(), 11, 0);
			c.push_back((uint8_t)(operands.size() - 1));
			// The spawns last: a spawn that takes its branch ends the list.
			for (size_t k = 0; k < operands.size(); k++) {
				const size_t i = life ? k : (k + 2) % operands.size();
				if (chraiCommandLengthForOpcode(ops[i]) != operands[i].size() + 2) {
					abort(); // the seed's operands are whole commands
				}
				c.push_back(27 * 4);
				c.push_back((uint8_t)((life ? 0xc0 : 0x80) | i));
				c.insert(c.end(), operands[i].begin(), operands[i].end());
			}
			// Character 11 runs the list.
			c.insert(c.end(), operands.size(), 1);
			fuzzseeds::writeSeed(life ? "seed_lifecycle" : "seed_spawn", c);
		}
	}
	// The intent and status conditions, the prop preset and target commands and the vehicle and investigation
	// commands, each once: characters 11 and 12, mode and flags 0, then labels.
	{
		// A list holds at most 24 commands: the family goes into two seeds.
		constexpr uint8_t n = sizeof(fuzzintent::kOpcodes) / sizeof(fuzzintent::kOpcodes[0]);
		for (uint8_t from = 0; from < n; from += 24) {
			std::vector<uint8_t> c = world;
			const uint8_t to = n - from > 24 ? from + 24 : n;
			c.push_back((uint8_t)(to - from - 1));
			for (uint8_t i = from; i < to; i++) {
				const u32 len = chraiCommandLengthForOpcode(fuzzintent::kOpcodes[i]);
				const uint8_t operands[] = { 11, 12, 0, 7, 0, 3, 4, 0 };
				c.push_back(27 * 4);
				c.push_back(i);
				c.insert(c.end(), operands, operands + (len - 2 < 8 ? len - 2 : 8));
			}
			fuzzseeds::writeSeed(from == 0 ? "seed_intent" : "seed_intent_vehicles", c);
		}
	}
	// The safety, enemy search, target movement, branch and effect commands, each once: character 11, byte 10 and
	// tag 2 or pad 3 where they are read, then labels.
	// A list holds 24 commands at most: two seeds, the conditions and then the effects.
	for (uint8_t half = 0; half < 2; half++) {
		std::vector<uint8_t> c = world;
		constexpr uint8_t n = sizeof(fuzzsafety::kOpcodes) / sizeof(fuzzsafety::kOpcodes[0]);
		const uint8_t from = half ? 15 : 0, to = half ? n : 15;
		c.push_back((uint8_t)(to - from - 1));
		for (uint8_t i = from; i < to; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzsafety::kOpcodes[i]);
			const uint8_t operands[] = { 11, 10, 0, 0, 3, 7 };
			c.push_back(28 * 4);
			c.push_back(i);
			c.insert(c.end(), operands, operands + (len - 2 < 6 ? len - 2 : 6));
		}
		fuzzseeds::writeSeed(half ? "seed_safety_effects" : "seed_safety", c);
	}
	// The player weapon, teleport, cutscene weapon and presentation commands, each once: the main player's or
	// character 11, weapon or slot 1, pad 3 (a teleport start) or fallback weapon 2, then a fade of 60 frames, labels
	// and portal 1.
	{
		std::vector<uint8_t> c = world;
		constexpr uint8_t n = sizeof(fuzzplayers::kOpcodes) / sizeof(fuzzplayers::kOpcodes[0]);
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const uint16_t op = fuzzplayers::kOpcodes[i];
			const u32 len = chraiCommandLengthForOpcode(op);
			const uint8_t teleport[] = { 0, 3, 0 }, fade[] = { 0, 0, 0, 0xff, 0, 60 }, portal[] = { 0, 1, 4 },
						  other[] = { (uint8_t)(i & 1 ? 0 : 11), 1, 2, 7 };
			const uint8_t *operands = op == 0x01bf ? teleport : op == 0x01cb ? fade : op == 0x01d0 ? portal : other;
			const u32 most = op == 0x01bf || op == 0x01d0 ? 3 : op == 0x01cb ? 6 : 4;
			c.push_back(28 * 4);
			c.push_back((uint8_t)(0x80 | i));
			c.insert(c.end(), operands, operands + (len - 2 < most ? len - 2 : most));
		}
		fuzzseeds::writeSeed("seed_players", c);
	}
	// The music commands and the music queue and co-op tests, each once: reason or track 2 (in the catalog), then
	// labels. As for the rooms, each character takes one state byte and character 1 runs the list.
	{
		std::vector<uint8_t> c(world.begin(), world.begin() + 10);
		c.insert(c.end(), 11, 0);
		constexpr uint8_t n = sizeof(fuzzmusic::kOpcodes) / sizeof(fuzzmusic::kOpcodes[0]);
		uint8_t at = 0;
		while (kOpcodes[at] != 0x00f9) {
			at++;
		}
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzmusic::kOpcodes[i]);
			const uint8_t operands[] = { 2, 7, 7 };
			c.push_back((uint8_t)(at * 4));
			c.push_back(i);
			c.insert(c.end(), operands, operands + (len - 2 < 3 ? len - 2 : 3));
		}
		c.insert(c.end(), n, 1);
		fuzzseeds::writeSeed("seed_music", c);
	}
	// The sound commands, each once: channel or character 11, tag 2, then sound words, a pad, labels and a character
	// entity. The world's eleven characters take one state byte each, so the list starts where it is written, and
	// character 11 runs it.
	{
		std::vector<uint8_t> c(world.begin(), world.begin() + 10);
		c.insert(c.end(), 11, 0);
		constexpr uint8_t n = sizeof(fuzzaudio::kOpcodes) / sizeof(fuzzaudio::kOpcodes[0]);
		uint8_t at = 0;
		while (kOpcodes[at] != 0x00cd) {
			at++;
		}
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzaudio::kOpcodes[i]);
			const uint8_t operands[] = { 11, 2, 0, 3, 0x01, 0x2c, 3, 7, 9, 0, 1 };
			c.push_back((uint8_t)(at * 4));
			c.push_back(i);
			c.insert(c.end(), operands, operands + (len - 2 < 11 ? len - 2 : 11));
		}
		c.insert(c.end(), n, 1);
		fuzzseeds::writeSeed("seed_audio", c);
	}
	// The timer, countdown and save-file flag commands, each once, in two seeds (the timers, then the countdown and
	// the flags): 3,600 sixtieths or 300 seconds where a time is read, flag 1, then a label of its own, which
	// follows each test so a taken branch goes on with the next command. Run in turn by a character, no one, the hovercar and the
	// legacy chopper. The world of six source characters has eleven slots, each given a plain state byte, so the
	// list starts where it is written.
	for (uint8_t half = 0; half < 2; half++) {
		std::vector<uint8_t> c = { 6, 2, 3, 8, 2, 2, 3, 1, 1, 0 };
		c.insert(c.end(), 11, 0);
		constexpr uint8_t n = sizeof(fuzztimers::kOpcodes) / sizeof(fuzztimers::kOpcodes[0]);
		const uint8_t from = half ? 8 : 0, to = half ? n : 8;
		uint8_t at = 0, label = 0;
		while (kOpcodes[at] != 0x00b6) {
			at++;
		}
		while (kOpcodes[label] != 0x0002) {
			label++;
		}
		std::vector<uint8_t> cmds;
		uint8_t count = 0;
		for (uint8_t i = from; i < to; i++) {
			const uint16_t op = fuzztimers::kOpcodes[i];
			const u32 len = chraiCommandLengthForOpcode(op);
			const bool time24 = op == 0x00bc || op == 0x00bd;
			const bool flag = op >= 0x0190;
			const uint8_t own = (uint8_t)(10 + i);
			const uint8_t timeOperands[] = { 0x00, 0x0e, 0x10, own }, otherOperands[] = { 0x01, 0x2c, own },
						  flagOperands[] = { 1, own };
			const uint8_t labelOnly[] = { own };
			const bool onlyLabel = op == 0x00ba || op == 0x00bb || op == 0x00c3;
			const uint8_t *operands = onlyLabel ? labelOnly : time24 ? timeOperands : flag ? flagOperands : otherOperands;
			const u32 most = time24 ? 4 : flag ? 2 : 3;
			cmds.push_back((uint8_t)(at * 4));
			cmds.push_back(i);
			cmds.insert(cmds.end(), operands, operands + (len - 2 < most ? len - 2 : most));
			count++;
			const bool test = op == 0x00ba || op == 0x00bb || time24 || op >= 0x00c3 && op <= 0x00c5
					|| op >= 0x0192;
			if (test) {
				cmds.insert(cmds.end(), { (uint8_t)(label * 4), own });
				count++;
			}
		}
		c.push_back((uint8_t)(count - 1));
		c.insert(c.end(), cmds.begin(), cmds.end());
		for (uint8_t i = 0; i < 2 * count; i++) {
			const uint8_t who[] = { 1, 0, 0x10, 0x20 };
			c.push_back(who[i % 4]);
		}
		fuzzseeds::writeSeed(half ? "seed_countdown_flags" : "seed_timers", c);
	}
	// The HUD message and vehicle commands, each once through the timer marker: the second player's character 1,
	// text 5000, colour 2, then path 1 and speeds; mode 0 for the middle message.
	{
		std::vector<uint8_t> c = world;
		constexpr uint8_t n = sizeof(fuzzhud::kOpcodes) / sizeof(fuzzhud::kOpcodes[0]);
		uint8_t at = 0;
		while (kOpcodes[at] != 0x00b6) {
			at++;
		}
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const u32 len = chraiCommandLengthForOpcode(fuzzhud::kOpcodes[i]);
			const bool middle = fuzzhud::kOpcodes[i] == 0x01a4;
			const uint8_t hudOperands[] = { 1, 0x13, 0x88, 2 }, middleOperands[] = { 0, 2, 0x13, 0x88 },
						  vehicleOperands[] = { 1, 0x0e, 0x10, 0x3c };
			const uint8_t *operands = middle ? middleOperands : i < 3 ? hudOperands : vehicleOperands;
			c.push_back((uint8_t)(at * 4));
			c.push_back((uint8_t)(0x80 | i));
			c.insert(c.end(), operands, operands + (len - 2 < 4 ? len - 2 : 4));
		}
		fuzzseeds::writeSeed("seed_hud", c);
	}
	// The cutscene, warp, control, fade and warp latch commands, each once: player 1 and label 7, pad 3, animation
	// 700, tag 0, and the orbit of range 300 round pad 3. The world's eleven characters take one state byte each, so
	// the list starts where it is written, and character 11 runs it.
	{
		std::vector<uint8_t> c(world.begin(), world.begin() + 10);
		c.insert(c.end(), 11, 0);
		constexpr uint8_t n = sizeof(fuzzcutscene::kOpcodes) / sizeof(fuzzcutscene::kOpcodes[0]);
		uint8_t at = 0;
		while (kOpcodes[at] != 0x0073) {
			at++;
		}
		c.push_back(n - 1);
		for (uint8_t i = 0; i < n; i++) {
			const uint16_t op = fuzzcutscene::kOpcodes[i];
			const u32 len = chraiCommandLengthForOpcode(op);
			const uint8_t chrOperands[] = { 1, 7 }, padOperands[] = { 0, 3 }, cameraOperands[] = { 0x02, 0xbc },
						  labelOperands[] = { 7 }, tagOperands[] = { 0, 0, 1, 0, 2 },
						  orbitOperands[] = { 0x01, 0x2c, 0xff, 0xfb, 0x40, 0, 0, 3, 0, 20, 0x80, 0 };
			const uint8_t *operands = op == 0x00de ? padOperands
					: op == 0x0111                 ? cameraOperands
					: op == 0x00df                 ? tagOperands
					: op == 0x00f4                 ? orbitOperands
					: op == 0x0113 || op == 0x0174 || op == 0x00f6 ? labelOperands
																  : chrOperands;
			const u32 most = op == 0x00df ? 5 : op == 0x00f4 ? 12 : op == 0x0113 || op == 0x0174 || op == 0x00f6 ? 1 : 2;
			c.push_back((uint8_t)(at * 4));
			c.push_back((uint8_t)(0x80 | i));
			c.insert(c.end(), operands, operands + (len - 2 < most ? len - 2 : most));
		}
		c.insert(c.end(), n, 1);
		fuzzseeds::writeSeed("seed_cutscene", c);
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	assetCatalogInit();
	for (s32 n = 0; n < 8; n++) {
		char id[32];
		snprintf(id, sizeof(id), "fuzz:model_%d", n);
		assetCatalogRegister(id, ASSET_MODEL)->runtime_index = n;
		snprintf(id, sizeof(id), "fuzz:weapon_%d", n);
		assetCatalogRegister(id, ASSET_WEAPON)->runtime_index = n;
	}
	fuzzmusic::registerTracks();
	fuzzspawn::registerBodies();
	return fuzzseeds::initialize(argc, argv, "scenario_ai", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Input in{ data, size };
	aigate::fakesReset();
	aigate::fakes().record = false;
	aigate::WorldLayout layout;
	layout.sourceChrs = in.byte() % 12;
	layout.objects = in.byte() % 6;
	layout.tags = in.byte() % (layout.objects + 3);
	layout.pads = 2 + in.byte() % 10;
	layout.covers = in.byte() % 4;
	layout.paths = in.byte() % 4;
	layout.rooms = in.byte() % 5;
	// A truck and a helicopter for the vehicle commands, read from what is drawn already.
	layout.trucks = layout.objects & 1;
	layout.helis = (layout.objects >> 1) & 1;
	aigate::fakes().tryResult = in.byte() & 1;
	aigate::fakes().chopperResult = in.byte() & 1;
	static aigate::World world;
	world.build(layout);
	s_activated(in);
	// Random states of the characters the attack conditions and the damage read.
	for (chrdata &c : world.slots) {
		const uint8_t b = in.byte();
		c.actiontype = (s8)(b & 8 ? ACT_ATTACK : ACT_STAND);
		c.act_attack.flags = b & 0x40;
		c.act_attack.reaim = (b >> 4) & 1;
		c.target = (s16)((b & 0x80) ? in.byte() % (world.props.size() + 2) - 1 : -1);
		c.chrpreset1 = (s16)((b & 0x20) ? in.byte() : -1);
	}
	std::vector<u8> list = s_list(in);
	if (chraiValidateList(list.data(), (u32)list.size()) != list.size()) {
		abort(); // the generator writes only whole commands
	}
	g_Vars.ailist = list.data();
	g_Vars.aioffset = 0;
	for (int step = 0; step < 64; step++) {
		const uint8_t who = in.byte();
		g_Vars.chrdata = who % 4 == 0 ? nullptr : &world.slots[who % world.slots.size()];
		g_Vars.hovercar = who % 4 == 0 ? (who & 0x10 ? world.hovercar : (who & 0x20) ? &world.legacyChopper : nullptr)
									  : nullptr;
		if (((u32)g_Vars.ailist[g_Vars.aioffset] << 8 | g_Vars.ailist[g_Vars.aioffset + 1]) == 0x0004) {
			break;
		}
		aigate::Step st;
		st.before = g_Vars.aioffset;
		if (!fuzzobjects::run(&st.gate) && !fuzzlists::run(&st.gate) && !fuzzsquad::run(&st.gate) && !fuzzcond::run(&st.gate)
				&& !fuzzflags::run(&st.gate) && !fuzzprops::run(&st.gate) && !fuzzenv::run(&st.gate) && !fuzzrooms::run(&st.gate)
				&& !fuzzguns::run(&st.gate) && !fuzzmission::run(&st.gate) && !fuzzstats::run(&st.gate) && !fuzztimers::run(&st.gate)
				&& !fuzzintent::run(&st.gate) && !fuzzsafety::run(&st.gate) && !fuzzplayers::run(&st.gate)
				&& !fuzzmusic::run(&st.gate) && !fuzzaudio::run(&st.gate) && !fuzzhud::run(world, &st.gate)
				&& !fuzzparts::run(&st.gate) && !fuzzcutscene::run(&st.gate)
				&& !fuzzspawn::run(&st.gate) && !fuzzlifecycle::run(&st.gate)) {
			st = aigate::run();
		}
		if (st.gate && g_Vars.aioffset == st.before) {
			abort(); // a handled command that stands still would run again at once
		}
		if (g_Vars.aioffset >= list.size()) {
			abort();
		}
	}
	world.clear();
	return 0;
}
