// Feeds arbitrary input to the stage setup compiler of a scenario package.
// The first byte picks the target:
//   0  both setup readers into one table: "setup.fields.json" and then
//      "objects.json" (the rest split at its first NUL), sorted afterwards
//   1  the AI list reader; every list it accepts is written and must walk
//      to its end inside its own bytes
//   2  the whole compile over the members of an in-memory package: the rest
//      split at NULs into setup fields, objects, spawns, paths and AI lists
//      (an empty member is a missing one), with a level graph of the
//      scenario active so the behaviour links are collected too
// A block that comes out is walked by its layout: the header's sections,
// the commands by their lengths up to the end command, the AI lists.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "game/ailist_bytecode.h"
#include "lib/memp.h"
#include "scenario/scenario_source_setup.h"

namespace {

std::vector<u8> g_Pool(16 << 20);
const asset_entry *g_Scenario;

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

template <typename T> T at(const u8 *buf, u64 off, u64 size)
{
	check(off + sizeof(T) <= size);
	T v;
	memcpy(&v, buf + off, sizeof(T));
	return v;
}

void checkBlock(const u8 *b, u32 size, s32 records)
{
	check(size >= 88);
	const u64 props = at<u64>(b, 32, size);
	u64 p = props;
	for (s32 i = 0; i < records; i++) {
		const u8 type = at<u8>(b, p + 3, size);
		const u32 len = s_setupCommandLengthBytesForType(type);
		check(len != 0);
		p += len;
	}
	check(at<u32>(b, p, size) == 0x34000000u);
	const u64 lists = at<u64>(b, 48, size);
	for (u64 row = lists;; row += 16) {
		const u64 start = at<u64>(b, row, size);
		if (start == 0) {
			break;
		}
		check(start < size);
		check(chraiValidateList(b + start, (u32)(size - start)) != 0);
	}
}

std::vector<std::string> split(const u8 *data, size_t size, size_t parts)
{
	std::vector<std::string> out(1);
	for (size_t i = 0; i < size; i++) {
		if (data[i] == 0 && out.size() < parts) {
			out.emplace_back();
		} else if (data[i] != 0) {
			out.back() += (char)data[i];
		}
	}
	out.resize(parts);
	return out;
}

void writeSeeds(void)
{
	const std::string fields = "{\"schema\": \"qv2.scenario.setup.fields.v1\", \"rows\": ["
							   "{\"record_id\": \"door_0\", \"kind\": \"door\", \"field\": \"door.matrix[1][2]\", \"type\": \"\", \"value\": \"1.5\"},"
							   "{\"record_id\": \"weapon_pickup_1\", \"kind\": \"weapon_pickup\", \"field\": \"pickup.weapon\", \"type\": \"weapon_selector\", \"value\": \"mp_location_3\"},"
							   "{\"record_id\": \"weapon_pickup_2\", \"kind\": \"weapon_pickup\", \"field\": \"\", \"type\": \"\"},"
							   "{\"record_id\": \"linked_guns_3\", \"kind\": \"linked_guns\", \"field\": \"linked_guns.weapon_1\", \"type\": \"record_ref\", \"ref_record_id\": \"weapon_pickup_1\"},"
							   "{\"record_id\": \"linked_guns_3\", \"kind\": \"linked_guns\", \"field\": \"linked_guns.weapon_2\", \"type\": \"record_ref\", \"ref_record_id\": \"weapon_pickup_2\"},"
							   "{\"record_id\": \"character_spawn_4\", \"kind\": \"character_spawn\", \"field\": \"character.head\", \"type\": \"head_selector\", \"value\": \"random\"}]}";
	const std::string objects = "{\"schema\": \"qv2.scenario.objects.v1\", \"rows\": [{\"record_id\": \"door_0\", \"kind\": \"door\", "
								"\"pad_ref\": \"pad_2\", \"model_catalog_id\": \"fuzz:model\", \"flags\": \"0x10\"}]}";
	const std::string ai = "{\"schema\": \"qv2.scenario.ai.lists.v1\", \"rows\": ["
						   "{\"ailist_ref\": \"a\", \"list_id\": 1025, \"graph_node\": \"n\", \"command_index\": 0, \"offset\": 0, \"opcode\": 181, \"opcode_name\": \"print\", \"operands\": [97, \"0x62\", 0]},"
						   "{\"ailist_ref\": \"a\", \"list_id\": \"1025\", \"graph_node\": \"n\", \"command_index\": 1, \"offset\": 5, \"opcode\": 4, \"opcode_name\": \"end\", \"operands\": []}]}";
	const std::string spawns = "{\"schema\": \"qv2.scenario.spawns.v1\", \"rows\": [{\"spawn_id\": \"s\", \"pad_ref\": \"pad_1\", \"team\": \"any\"}]}";
	const std::string paths = "{\"schema\": \"qv2.scenario.paths.v1\", \"rows\": [{\"path_ref\": \"path_0\", \"flags\": 1, \"pads\": [\"pad_0\", \"pad_1\"]}]}";
	auto seed = [](const char *name, u8 mode, const std::vector<std::string> &parts) {
		std::vector<uint8_t> b = {mode};
		for (size_t i = 0; i < parts.size(); i++) {
			if (i) {
				b.push_back(0);
			}
			b.insert(b.end(), parts[i].begin(), parts[i].end());
		}
		fuzzseeds::writeSeed(name, b);
	};
	seed("seed_readers", 0, {fields, objects});
	seed("seed_ai", 1, {ai});
	seed("seed_compile", 2, {fields, objects, spawns, paths, ai});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	assetCatalogInit();
	const struct {
		const char *id;
		asset_type_e type;
	} entries[] = {{"fuzz:model", ASSET_MODEL}, {"fuzz:weapon", ASSET_WEAPON}, {"fuzz:body", ASSET_BODY}, {"fuzz:head", ASSET_HEAD}};
	for (const auto &e : entries) {
		assetCatalogRegister(e.id, e.type)->runtime_index = 3;
	}
	g_Scenario = assetCatalogRegister("fuzz:scenario", ASSET_SCENARIO);
	return fuzzseeds::initialize(argc, argv, "scenario_setup", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 mode = data[0] % 3;
	data++;
	size--;
	if (mode == 0) {
		const std::vector<std::string> parts = split(data, size, 2);
		scenario_source_setup_table table = {};
		if (s_setupParseFieldsJson(parts[0].c_str(), &table) && s_setupApplyObjectsJson(parts[1].c_str(), &table)) {
			check(table.error[0] == '\0');
			if (s_setupSortTable(&table)) {
				for (s32 i = 0; i < table.count; i++) {
					check(table.records[i].order == i && table.records[i].len == s_setupCommandLengthBytesForType(table.records[i].type));
				}
			}
		}
		s_setupFreeTable(&table);
	} else if (mode == 1) {
		const std::string text((const char *)data, size);
		scenario_source_ai_table table = {};
		if (s_loadAiListSourceJson(text.c_str(), &table)) {
			for (s32 i = 0; i < table.count; i++) {
				std::vector<u8> bytes(table.lists[i].byte_count);
				s_aiWriteListBytes(&table.lists[i], bytes.data());
				check(chraiValidateList(bytes.data(), (u32)bytes.size()) != 0);
			}
		}
		s_aiFreeTable(&table);
	} else {
		const std::vector<std::string> parts = split(data, size, SETUP_MEMBER_COUNT);
		scenario_source_setup_members m = {};
		for (s32 i = 0; i < SETUP_MEMBER_COUNT; i++) {
			m.text[i] = parts[i].empty() ? nullptr : parts[i].c_str();
			m.path[i] = "fuzz::member";
		}
		s_resetActiveScenarioGraphs();
		s_ActiveScenarioGraphs.level_graph_active = 1;
		strcpy(s_ActiveScenarioGraphs.scenario_id, "fuzz:scenario");
		strcpy(s_ActiveScenarioGraphs.setup_fields_path, "fuzz::setup.fields.json");
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], g_Pool.data(), (u32)g_Pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = g_Pool.data();
		u32 blockSize = 0;
		const u8 *block = (const u8 *)s_scenarioSourceCompileSetupMembers(g_Scenario, nullptr, &m, &blockSize, 1);
		if (block) {
			checkBlock(block, blockSize, s_ActiveScenarioGraphs.source_setup_record_count);
		}
		s_resetActiveScenarioGraphs();
	}
	return 0;
}
