#ifndef QV_TESTS_SCENARIO_AI_TEST_UTIL_H
#define QV_TESTS_SCENARIO_AI_TEST_UTIL_H
/*
 * The AI graph gate tests' common ground: once per program a generated
 * stage package (the fixture stage with an activation-ready level and the
 * harness's AI lists) is activated through the real level graph activation;
 * its state record is kept and put back before every test, so each test
 * starts from what activation leaves behind. The AI lists of the package are
 * compiled by the setup compiler and checked against the python assembler.
 * Tests that need a state activation never leaves (a node count other than
 * 1, an unbound table) change the record directly.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai_gate_handlers.h"
#include "ai_gate_world.h"
#include "asset_source_debug.h"
#include "../catalog/catalog_svc_fake.h"
#include "log_fixture.h"
#include "scenario/scenario_source_ai_internal.h"
#include "scenario/scenario_source_level.h"
#include "scenario/scenario_source_setup.h"
#include "scenario_stage_test_util.h"

namespace aitest {

using json = nlohmann::json;

/* One AI list of the harness: its ref and its commands ([opcode, [operand bytes]]). */
struct ListSource {
	std::string ref;
	json commands;
};

/* The lists every test may run; "<ref>" with a gate command, a yield, label 7 and the end (label 7 sits after the
 * yield, so a taken branch and a consumed command end at different offsets). */
inline std::vector<ListSource> &listSources()
{
	static std::vector<ListSource> sources;
	return sources;
}

/* Registers a list "<ref>": cmd ([opcode, [operands]]) then yield, label 7 (unless nolabel) and the end. */
inline void addList(const std::string &ref, const json &cmd, bool nolabel = false)
{
	json cmds = json::array({ cmd, json::array({ 0x0003, json::array() }) });
	if (!nolabel) {
		cmds.push_back(json::array({ 0x0002, json::array({ 7 }) }));
	}
	cmds.push_back(json::array({ 0x0004, json::array() }));
	listSources().push_back({ ref, cmds });
}

struct Shared {
	std::unique_ptr<scnstage::StagePool> pool;
	scnstage::Stage stage;
	scenario_source_graph_state *snapshot = nullptr;
	std::map<std::string, std::vector<u8>> lists;
	std::string error;
};

inline Shared &shared()
{
	static Shared s;
	return s;
}

/* The activation and the lists, once per program (the lists must be registered before). */
class Env : public ::testing::Environment {
public:
	void SetUp() override
	{
		Shared &sh = shared();
		g_Fake.reset();
		// Tests of this program run side by side in one folder: a base of this process's own, gone at its exit.
		static std::string base;
		base = romtest::startBase("scenario_ai_" + std::to_string(getpid()));
		atexit([] { romtest::sh("rm -rf '" + base + "' '" + base + "_xdg'"); });
		sh.pool = std::make_unique<scnstage::StagePool>();
		json lists = json::array();
		json asmDesc = json::object();
		s32 id = 1025;
		for (const ListSource &l : listSources()) {
			lists.push_back({ { "ref", l.ref }, { "id", id++ }, { "commands", l.commands } });
			asmDesc[l.ref] = l.commands;
		}
		const json desc = { { "level",
									{ { "scenario", "mod:scenario_stage" }, { "kind", "any" },
										{ "volumes", json::array() } } },
			{ "ailists", lists } };
		if (!scnstage::makeFixtureCase(&sh.stage, base, 0, desc)) {
			sh.error = "the stage package was not written";
			return;
		}
		if (scenarioSourceActivateGraphsForStage(&sh.stage.result, 0) != 1) {
			sh.error = "the level graph did not activate";
			return;
		}
		sh.snapshot = new scenario_source_graph_state(s_ActiveScenarioGraphs);
		compileLists(sh, asmDesc);
	}
	void TearDown() override
	{
		Shared &sh = shared();
		if (sh.snapshot) {
			s_ActiveScenarioGraphs = *sh.snapshot;
			delete sh.snapshot;
			sh.snapshot = nullptr;
		}
		s_resetActiveScenarioGraphs();
		assetCatalogInit();
		sh.pool.reset();
	}

private:
	static void compileLists(Shared &sh, const json &asmDesc)
	{
		std::string text;
		romtest::sh("unzip -p '" + sh.stage.archive + "' ai/ailists.json", &text);
		scenario_source_ai_table table = {};
		if (!s_loadAiListSourceJson(text.c_str(), &table)) {
			sh.error = std::string("the AI lists did not compile: ") + table.error;
			return;
		}
		const std::string file = romtest::cwd() + "/ai_gate_lists_" + std::to_string(getpid()) + ".json";
		{
			std::ofstream f(file);
			f << asmDesc.dump();
		}
		std::string out;
		romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/ailist_asm.py' asm '" + file
						+ "'",
				&out);
		unlink(file.c_str());
		json hex = json::parse(out, nullptr, false);
		for (s32 i = 0; i < table.count; i++) {
			const scenario_source_ai_list &l = table.lists[i];
			std::vector<u8> bytes(l.byte_count);
			s_aiWriteListBytes(&l, bytes.data());
			static const char *digits = "0123456789abcdef";
			std::string got;
			for (u8 b : bytes) {
				got += digits[b >> 4];
				got += digits[b & 15];
			}
			if (!hex.is_object() || !hex.contains(l.ref) || hex[l.ref] != got) {
				sh.error = std::string("list ") + l.ref + " differs from the assembler's bytes";
			}
			sh.lists[l.ref] = bytes;
		}
		s_aiFreeTable(&table);
	}
};

/* Activates the package again (the state's log-once flags start from 0) and keeps the new state as the one tests
 * start from. */
inline void reactivate()
{
	Shared &sh = shared();
	s_ActiveScenarioGraphs = *sh.snapshot;
	ASSERT_EQ(scenarioSourceActivateGraphsForStage(&sh.stage.result, 0), 1);
	*sh.snapshot = s_ActiveScenarioGraphs;
}

/* The world of the running test. */
inline aigate::World *&currentWorld()
{
	static aigate::World *w;
	return w;
}

/* Puts back the activated state and builds the world. */
class GateTest : public ::testing::Test {
protected:
	aigate::World world;
	scenario_source_graph_state &S() { return s_ActiveScenarioGraphs; }

	void SetUp() override
	{
		ASSERT_TRUE(shared().error.empty()) << shared().error;
		ASSERT_NE(shared().snapshot, nullptr);
		restore();
		aigate::fakesReset();
		world.build();
		currentWorld() = &world;
	}
	void TearDown() override
	{
		assetSourceDebugSetOnlyType(0);
		world.clear();
		currentWorld() = nullptr;
		restore();
	}
	static void restore()
	{
		// The record's heap rows belong to the snapshot; only the values come back.
		s_ActiveScenarioGraphs = *shared().snapshot;
	}

	/* Runs the command at start of list ref with the running entity; the handler's step. */
	aigate::Step runList(const std::string &ref, chrdata *chr, chopperobj *hovercar = nullptr, u32 start = 0)
	{
		auto it = shared().lists.find(ref);
		EXPECT_NE(it, shared().lists.end()) << ref;
		if (it == shared().lists.end()) {
			return aigate::Step();
		}
		g_Vars.ailist = it->second.data();
		g_Vars.aioffset = start;
		g_Vars.chrdata = chr;
		g_Vars.hovercar = hovercar;
		return aigate::run();
	}

	/* Text with "{ai}", "{objects}" and "{pads}" replaced by the bound paths. */
	std::string paths(std::string text)
	{
		const std::pair<const char *, const char *> keys[] = { { "{ai}", S().ai_lists_path },
			{ "{objects}", S().objects_path }, { "{pads}", S().pads_path }, { "{covers}", S().covers_path } };
		for (const auto &k : keys) {
			for (size_t at; (at = text.find(k.first)) != std::string::npos;) {
				text.replace(at, strlen(k.first), k.second);
			}
		}
		return text;
	}

	/* The reasons of the failure reports since the mark. */
	static std::vector<std::string> reasons(const LogMark &mark)
	{
		std::vector<std::string> out;
		for (const std::string &l : mark.matching("SCENARIO.GRAPH: cannot ")) {
			const size_t open = l.find(" (");
			out.push_back(open == std::string::npos ? l : l.substr(open + 2, l.size() - open - 3));
		}
		return out;
	}
};

} // namespace aitest

#endif
