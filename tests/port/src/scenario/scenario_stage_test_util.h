#ifndef QV_TESTS_SCENARIO_STAGE_TEST_UTIL_H
#define QV_TESTS_SCENARIO_STAGE_TEST_UTIL_H
/*
 * Helpers of the stage-table tests: a stage pool of the tests' own memory,
 * a stage served by a generated package through the real catalog, JSON
 * table texts, and the python decoder of the compiled tables.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "lib/memp.h"
#include "log_fixture.h"
#include "../romimport/romimport_test_util.h"
#include "scenario/scenario_source_internal.h"
#include "scenario_test_util.h"

namespace scnstage {

using json = nlohmann::json;

/* Lines holding the text since the mark. The log's ring keeps the first 255 characters of a line, so a longer
 * text matches a ring line that begins it, and must appear whole as often in this process's log file (read
 * through its descriptor: programs running side by side rotate the file's name). */
inline size_t count(const LogMark &mark, const std::string &text)
{
	if (text.size() < 200) {
		return mark.count(text.c_str());
	}
	size_t ring = 0;
	for (const std::string &l : mark.lines()) {
		const size_t at = l.find(text.substr(0, 60));
		if (at != std::string::npos && l.size() - at >= 200 && text.compare(0, l.size() - at, l, at) == 0) {
			ring++;
		}
	}
	std::ifstream f("/proc/self/fd/" + std::to_string(sysLogGetFd()));
	const std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	size_t whole = 0;
	for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
		whole++;
	}
	return ring < whole ? ring : whole;
}

/* The stage pool for one test, emptied like a stage reset; gone with the object. */
struct StagePool {
	std::vector<u8> mem;
	explicit StagePool(size_t size = 8 << 20) : mem(size)
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], mem.data(), (u32)size);
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = mem.data();
		scenarioSourceStageReset();
	}
	~StagePool()
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
		scenarioSourceStageReset();
	}
};

/* A table member text with its schema and rows (taken as a list: a braced list of one json value would be that
 * value, not an array). */
inline std::string table(const char *schema, const std::vector<json> &rows)
{
	return json({ { "schema", schema }, { "rows", json(rows) } }).dump(1);
}

inline json padRow(int i, const std::string &room, int lift, unsigned flags, float x)
{
	return { { "pad_ref", "pad_" + std::to_string(i) }, { "room_ref", room }, { "liftnum", lift }, { "flags", flags },
		{ "position", { x, 1.5, -2 } }, { "up", { 0, 1, 0 } }, { "look", { 0, 0, 1 } }, { "min", { x - 1, 0, -3 } },
		{ "max", { x + 1, 2, -1 } } };
}

inline json pads(int n)
{
	json rows = json::array();
	for (int i = 0; i < n; i++) {
		rows.push_back(padRow(i, "room_" + std::to_string(1 + i % 7), i % 3, 0, (float)i));
	}
	return rows;
}

/* A stage (map entry "mod:stage", stage 0x26) served by a package written from the description. */
struct Stage {
	catalog_stage_result_t result = {};
	asset_entry *map = nullptr;
	asset_entry *scenario = nullptr;
	std::string archive;

	bool make(const std::string &dir, const json &desc)
	{
		archive = dir + "/stage.qvscenario";
		const std::string report = scntest::makePackage(archive, desc.dump());
		if (report.empty()) {
			return false;
		}
		map = assetCatalogRegisterMap("mod:stage", 0x26, "maps");
		scenario = assetCatalogRegister("mod:scenario_stage", ASSET_SCENARIO);
		if (!map || !scenario) {
			return false;
		}
		scenario->ext.scenario.stagenum = 0x26;
		snprintf(scenario->ext.scenario.pads_file, sizeof(scenario->ext.scenario.pads_file), "%s::pads.json",
				archive.c_str());
		snprintf(scenario->ext.scenario.collision_file, sizeof(scenario->ext.scenario.collision_file),
				"%s::collision.obj", archive.c_str());
		catalogSetPrimaryFile(scenario, scenario->ext.scenario.collision_file);
		result.entry = map;
		result.stagenum = 0x26;
		return true;
	}
};

/* A fresh catalog and the fixture stage, with members replaced by the description's keys, in its own folder
 * under base for case n; "@" in a line stands for the package's archive path. */
inline bool makeFixtureCase(Stage *stage, const std::string &base, int n, json desc)
{
	assetCatalogInit();
	const std::string dir = base + "/case" + std::to_string(n);
	romtest::sh("mkdir -p '" + dir + "'");
	desc["fixture_stage"] = json::object();
	return stage->make(dir, desc);
}

inline std::string withArchive(std::string line, const Stage &stage)
{
	for (size_t at; (at = line.find('@')) != std::string::npos;) {
		line.replace(at, 1, stage.archive);
	}
	return line;
}

/* The decoder's JSON for bytes of one kind ("padfile", "portals", "tiles", "groups"); null after a layout error
 * (the test fails with the reason). */
inline json decode(const char *kind, const void *data, size_t size)
{
	// Tests of this program run side by side in one folder: one file per process and call.
	static int calls;
	const std::string file = romtest::cwd() + "/stage_table_" + kind + "_" + std::to_string(getpid()) + "_"
			+ std::to_string(calls++) + ".bin";
	{
		std::ofstream f(file, std::ios::binary);
		f.write((const char *)data, (std::streamsize)size);
	}
	std::string out;
	const int rc = romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/stage_tables.py' "
					+ kind + " '" + file + "'",
			&out);
	remove(file.c_str());
	json j = json::parse(out, nullptr, false);
	EXPECT_EQ(0, rc) << out;
	return rc == 0 && !j.is_discarded() ? j : json();
}

} // namespace scnstage

#endif
