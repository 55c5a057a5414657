/*
 * The whole asset export of the program on one image: the standard fixture
 * image with console models in every free file number (heads, bodies, hands
 * and the other models) and a complete small stage (background, tiles, pads,
 * setup and multiplayer setup) at the file numbers of every stage-table row.
 * The first start writes every archive family without a failure; every
 * archive passes release validation, the typed archive checker and
 * unzip -t; the walker registers exactly the archives written, kind by
 * kind; one stage's package holds schema'd tables, its setup's objective,
 * the level graph's fixed catalog and a collision mesh assimp reads. A
 * later start answers every family from its fast-cache stamp and changes
 * no file.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "asset_archive_policy.h"
#include "rom_fixture.h"
#include "rom_stage_image.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

/* Every "romextract <family>: ..." summary of a log with its failure count. */
std::map<std::string, int> summaries(const std::string &log)
{
	std::map<std::string, int> out;
	static const std::regex line(R"(romextract (\w+): ([^\n]*))");
	for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
		const std::string rest = (*it)[2];
		const size_t f = rest.find("failed=");
		if (f != std::string::npos) {
			out[(*it)[1].str() + (rest.find("arenas ") == 0 ? " arenas" : "")] = atoi(rest.c_str() + f + 7);
		}
	}
	return out;
}

/* kind -> registered count, from the walker's "LOADER.UNIVERSAL.OK" lines of its walk of the data folder (the
 * program's own content folder is walked after it). */
std::map<std::string, int> registered(const std::string &log)
{
	std::map<std::string, int> out;
	const size_t from = log.find("LOADER.UNIVERSAL.OK: walking data/");
	const size_t to = log.find("LOADER.UNIVERSAL.OK: walking ", from + 1);
	const std::string walk = from == std::string::npos ? "" : log.substr(from, to == std::string::npos ? to : to - from);
	static const std::regex line(R"(LOADER\.UNIVERSAL\.OK: kind=(\w+) scanned=(\d+) registered=(\d+))");
	for (std::sregex_iterator it(walk.begin(), walk.end(), line), end; it != end; ++it) {
		out.emplace((*it)[1], std::stoi((*it)[3]));
		EXPECT_EQ((*it)[2], (*it)[3]) << (*it)[0];
	}
	return out;
}

/* Archives under the data folder by extension (".qvhead" -> count). */
std::map<std::string, int> archives(const std::string &data)
{
	std::map<std::string, int> out;
	for (const auto &e : std::filesystem::recursive_directory_iterator(data)) {
		const std::string ext = e.path().extension().string();
		if (e.is_regular_file() && ext.size() > 3 && ext.compare(0, 3, ".qv") == 0 && ext != ".qvextract-cache") {
			out[ext]++;
		}
	}
	return out;
}

// One process for every archive: the typed archive checker imported as a module.
const char *const k_CheckPy = R"PY(
import os, subprocess, sys
sys.path.insert(0, os.path.dirname(sys.argv[2]))
import typed_archive_check
checked = problems = 0
for root, _, names in os.walk(sys.argv[1]):
    for n in sorted(names):
        if os.path.splitext(n)[1].startswith('.qv') and not n.endswith('.qvextract-cache'):
            path = os.path.join(root, n)
            found = []
            typed_archive_check.check(path, path, found)
            if subprocess.run(['unzip', '-tqq', path], capture_output=True).returncode != 0:
                found.append(path + ': unzip -t failed')
            for p in found:
                print(p)
            checked += 1
            problems += len(found) > 0
print('checked', checked, 'problems', problems)
)PY";

const char *const k_StagePy = R"PY(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = [n for n in z.namelist() if n.endswith('.json') and not n.startswith('_meta/') and
       not json.loads(z.read(n)).get('schema', '').startswith('qv2.')]
g = json.loads(z.read('level.graph.json'))
kinds = {}
for n in g['nodes']:
    kinds[n['kind']] = kinds.get(n['kind'], 0) + 1
catalog = sum(1 for n in g['nodes'] if n.get('source') == 'ai/ailists.json' and n['kind'] == n['id'])
extra = g['counts']['volumes'] + kinds.get('scenario.ai.command', 0)
print('members', 'ok' if not bad else bad, 'graph', catalog,
      'nodes', 'ok' if len(g['nodes']) == 10 + 420 + extra else len(g['nodes']),
      'links', 'ok' if len(g['links']) == 546 + extra else len(g['links']),
      'objectives', len(json.loads(z.read('objectives.json'))['rows']))
)PY";

TEST(AssetExportProgram, EveryFamilyIsWrittenCheckedAndRegisteredALaterStartChangesNothing)
{
	const std::string base = romtest::cwd() + "/export_all_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	std::string error;
	const Bytes image = romAllStagesImage(&error);
	ASSERT_EQ("", error);
	writeBytes(base + "/qv.ntsc-final.z64", image);
	const std::string data = base + "/data/ntsc-final";

	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	// The standard image's two deliberate faults stay: an alias past its six-sound bank and an animation
	// whose byte range overflows.
	EXPECT_TRUE(log.find("LOUDFAIL.EXTRACT.QVSFX: configured alias SFX_8000 maps outside sound bank") != std::string::npos);
	EXPECT_TRUE(log.find("LOUDFAIL.EXTRACT.QVANIM_CHR: anim_idx=8 byte range overflow") != std::string::npos);
	const std::map<std::string, int> first = summaries(log);
	EXPECT_GE(first.size(), 16u) << log;
	for (const auto &[family, failed] : first) {
		// A family's own lines of the first start tell which entry failed and how.
		std::string lines;
		for (size_t at = log.find(family); at != std::string::npos; at = log.find(family, at + 1)) {
			const size_t from = log.rfind('\n', at) + 1, to = log.find('\n', at);
			const std::string line = log.substr(from, to == std::string::npos ? std::string::npos : to - from);
			if (line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos) {
				lines += line + "\n";
			}
			at = to == std::string::npos ? log.size() : to;
		}
		EXPECT_EQ(family == "qvsfx" || family == "qvanim_chr" ? 1 : 0, failed) << family << "\n" << lines;
	}
	EXPECT_TRUE(log.find("romextract qvarena: arenas written=47 skipped=0 failed=0 total=47") != std::string::npos)
		<< log;

	// The walker registers what was written, kind by kind.
	const std::map<std::string, int> files = archives(data);
	const std::map<std::string, int> kinds = registered(log);
	for (const auto &[ext, count] : files) {
		SCOPED_TRACE(ext);
		if (ext == ".qvtexture") {
			continue; // textures are bound by number, not walked
		}
		const auto k = kinds.find(ext == ".qvanim" ? "animation" : ext.substr(3));
		ASSERT_NE(kinds.end(), k) << log;
		EXPECT_EQ(count, k->second);
	}
	EXPECT_EQ(3503, files.count(".qvtexture") ? files.at(".qvtexture") : 0);
	for (const auto &e : std::filesystem::recursive_directory_iterator(data)) {
		const std::string ext = e.path().extension().string();
		if (e.is_regular_file() && ext.compare(0, 3, ".qv") == 0 && ext != ".qvextract-cache") {
			char err[256] = "";
			EXPECT_EQ(0, assetArchiveValidateFile(e.path().c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)))
				<< e.path() << ": " << err;
		}
	}
	int total = 0;
	for (const auto &f : files) {
		total += f.second;
	}
	EXPECT_EQ("checked " + std::to_string(total) + " problems 0\n",
		romtest::runPythonScript(base + "/check_all.py", k_CheckPy,
			{ data, romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py" }));

	// One stage's package members as the program wrote them: schema'd JSON tables, the objective of its setup,
	// the level graph's fixed catalog of nodes and links, and a collision mesh assimp reads.
	EXPECT_EQ("members ok graph 420 nodes ok links ok objectives 1\n",
		romtest::runPythonScript(base + "/check_stage.py", k_StagePy, { data + "/scenarios/base_scenario_mp_grid.qvscenario" }));
	std::string faces, lines;
	romtest::sh("cd '" + base + "' && rm -rf grid && mkdir grid && cd grid && unzip -q '" + data +
			"/scenarios/base_scenario_mp_grid.qvscenario' collision.obj && assimp info collision.obj | sed -n 's/^Faces: *//p'",
		&faces);
	romtest::sh("grep -c '^f ' '" + base + "/grid/collision.obj'", &lines);
	EXPECT_EQ(lines, faces);

	// A later start: every family from its stamp, nothing written.
	std::string before;
	romtest::sh("cd '" + data + "' && find . -type f -printf '%p %s %T@\\n' | sort | md5sum", &before);
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	for (const char *family : { "qvmesh: written=0", "qvhead: written=0", "qvbody: written=0",
			 "qvcharacter: written=0", "qvarena: arenas written=0", "qvscenario: written=0" }) {
		const size_t at = log.find(std::string("romextract ") + family);
		ASSERT_NE(std::string::npos, at) << family << "\n" << log;
		const std::string line = log.substr(at, log.find('\n', at) - at);
		EXPECT_NE(std::string::npos, line.find("failed=0")) << line;
		EXPECT_NE(std::string::npos, line.find("(fast-cache)")) << line;
	}
	std::string after;
	romtest::sh("cd '" + data + "' && find . -type f -printf '%p %s %T@\\n' | sort | md5sum", &after);
	EXPECT_EQ(before, after);
}

} // namespace
