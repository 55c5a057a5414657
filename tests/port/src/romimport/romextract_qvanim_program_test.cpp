// The program's weapon animation archives as a first and a later start write
// them with "--extract-assets-only" on a fixture image: all 110 lists, each
// checked with the typed archive checker and unzip -t; a later start probes
// every archive, writes none and leaves the listing unchanged.
#include <gtest/gtest.h>

#include <string>

#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

bool has(const std::string &log, const std::string &text)
{
	return log.find(text) != std::string::npos;
}

const char *const k_CheckPy = R"PY(
import json, os, subprocess, sys, zipfile
folder, checker = sys.argv[1], sys.argv[2]
n = problems = 0
for f in sorted(os.listdir(folder)):
    if not f.startswith('base_invanim_') or not f.endswith('.qvanim'):
        continue
    n += 1
    p = os.path.join(folder, f)
    ok = subprocess.run([sys.executable, checker, p], capture_output=True).returncode == 0
    ok = ok and subprocess.run(['unzip', '-tq', p], capture_output=True).returncode == 0
    z = zipfile.ZipFile(p)
    m = json.loads(z.read('_meta/manifest.json'))
    c = json.loads(z.read('commands.json'))
    ok = ok and f == m['id'].replace(':', '_') + '.qvanim' and m['commands'] == c['commands']
    ok = ok and c['commands'][-1]['command'] == 'end' and c['command_count'] == len(c['commands'])
    if not ok:
        problems += 1
        print('problem', f)
print('lists', n, 'problems', problems)
)PY";

TEST(AnimExportProgram, FirstStartWritesEveryListALaterStartWritesNone)
{
	const std::string base = romtest::cwd() + "/anim_export_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	const std::string data = base + "/data/ntsc-final";

	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	EXPECT_TRUE(has(log, "romextract qvanim: written=110 skipped=0 failed=0 total=110")) << log;
	EXPECT_FALSE(has(log, "LOUDFAIL.EXTRACT.QVANIM:")) << log;
	// Lists that include or play another list name it in their rows; every archive still registers.
	// The character animations of the image share the folder: six more archives.
	EXPECT_TRUE(has(log, "kind=animation scanned=118 registered=118")) << log;
	EXPECT_FALSE(has(log, "LOADER.POOL.ANIMATION.SOURCE_FAIL")) << log;
	EXPECT_EQ("lists 110 problems 0\n",
			romtest::runPythonScript(base + "/check_anims.py", k_CheckPy,
					{data + "/animations", romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py"}));

	const std::string before = romtest::folderListing(data + "/animations");
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	EXPECT_TRUE(has(log, "romextract qvanim: written=0 skipped=110 failed=0 total=110")) << log;
	EXPECT_EQ(before, romtest::folderListing(data + "/animations"));
}

} // namespace
