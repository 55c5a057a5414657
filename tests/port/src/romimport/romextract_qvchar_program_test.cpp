// The program's head, body and character archives as a player's first and
// later starts write them with "--extract-assets-only" on a fixture image
// holding the sample console model at every file number from 41 on (so
// every head, body and hand file has a model): one archive per head and body
// row and per multiplayer slot with an id, each checked with the typed
// archive checker and unzip -t, the embedded archives compared with the
// files under meshes/, bodies/ and heads/ by python's zipfile; the walker
// counting them; the fast-cache lines of a later start and an unchanged
// listing.
#include <gtest/gtest.h>

#include <string>

#include "console_model.h"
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
data, checker = sys.argv[1], sys.argv[2]
def path_of(folder, ini_id, ext):
    return os.path.join(data, folder, ini_id.replace(':', '_') + ext)
counts = {}
problems = 0
for folder, ext in (('heads', '.qvhead'), ('bodies', '.qvbody'), ('characters', '.qvcharacter')):
    n = 0
    for f in sorted(os.listdir(os.path.join(data, folder))):
        if not f.endswith(ext):
            continue
        n += 1
        p = os.path.join(data, folder, f)
        ok = subprocess.run([sys.executable, checker, p], capture_output=True).returncode == 0
        ok = ok and subprocess.run(['unzip', '-tq', p], capture_output=True).returncode == 0
        z = zipfile.ZipFile(p)
        m = json.loads(z.read('_meta/manifest.json'))
        ok = ok and f == m['id'].replace(':', '_') + ext
        ini = z.read([x for x in z.namelist() if x.endswith('.ini')][0]).decode()
        kv = dict(l.split(' = ', 1) for l in ini.splitlines() if ' = ' in l)
        emb = []
        if folder != 'characters':
            if kv.get('mesh_archive'):
                emb.append(('mesh.qvmesh', path_of('meshes', kv['mesh_catalog_id'], '.qvmesh')))
            if kv.get('hand_archive'):
                emb.append(('hand.qvmesh', path_of('meshes', kv['hand_catalog_id'], '.qvmesh')))
        else:
            emb.append(('body.qvbody', path_of('bodies', kv['body_asset'], '.qvbody')))
            if kv.get('head_asset'):
                emb.append(('head.qvhead', path_of('heads', kv['head_asset'], '.qvhead')))
        for member, src in emb:
            ok = ok and os.path.exists(src) and z.read(member) == open(src, 'rb').read()
            inner = os.path.join(data, 'inner.zip')
            open(inner, 'wb').write(z.read(member))
            ok = ok and subprocess.run([sys.executable, checker, inner], capture_output=True).returncode == 0
        if not ok:
            problems += 1
            print('problem', f)
    counts[folder] = n
print('heads', counts['heads'], 'bodies', counts['bodies'], 'characters', counts['characters'], 'problems', problems)
)PY";

std::string check(const std::string &data)
{
	return romtest::runPythonScript(data + "/../check_chars.py", k_CheckPy,
			{data, romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py"});
}

std::string listing(const std::string &data)
{
	return romtest::folderListing(data + "/heads") + romtest::folderListing(data + "/bodies") +
			romtest::folderListing(data + "/characters");
}

TEST(CharExportProgram, FirstStartWritesEveryHeadBodyAndCharacterALaterStartSkips)
{
	const std::string base = romtest::cwd() + "/char_export_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	RomImageBuilder b = romStandardImage();
	const Bytes model = consolemodel::sampleConsoleModel().bytes;
	while ((int)b.files().size() < 1940) { // past the highest head, body and hand files
		b.addFile("", model);
	}
	writeBytes(base + "/qv.ntsc-final.z64", b.build());
	const std::string data = base + "/data/ntsc-final";

	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	EXPECT_TRUE(has(log, "romextract qvhead: written=84 skipped=0 failed=0 total=84")) << log;
	EXPECT_TRUE(has(log, "romextract qvbody: written=68 skipped=0 failed=0 total=68")) << log;
	// The placeholder multiplayer table gives every slot one body: the first slot owns its character.
	EXPECT_TRUE(has(log, "romextract qvcharacter: written=1 skipped=62 failed=0 total=63")) << log;
	for (const char *k : { "QVHEAD", "QVBODY", "QVCHARACTER" }) {
		EXPECT_FALSE(has(log, std::string("LOUDFAIL.EXTRACT.") + k)) << log;
	}
	const size_t heads = log.find("romextract qvhead: written="), bodies = log.find("romextract qvbody: written="),
				 chars = log.find("romextract qvcharacter: written=");
	EXPECT_TRUE(heads < bodies && bodies < chars) << log;
	EXPECT_EQ("heads 84 bodies 68 characters 1 problems 0\n", check(data));
	EXPECT_TRUE(has(log, "kind=head scanned=84 registered=84")) << log;
	EXPECT_TRUE(has(log, "kind=body scanned=68 registered=68")) << log;
	EXPECT_TRUE(has(log, "kind=character scanned=1 registered=1")) << log;

	// A later start: the three fast-cache lines, nothing written.
	const std::string before = listing(data);
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	EXPECT_TRUE(has(log, "romextract qvhead: written=0 skipped=84 failed=0 total=84 (fast-cache)")) << log;
	EXPECT_TRUE(has(log, "romextract qvbody: written=0 skipped=68 failed=0 total=68 (fast-cache)")) << log;
	EXPECT_TRUE(has(log, "romextract qvcharacter: written=0 skipped=63 failed=0 total=63 (fast-cache)")) << log;
	EXPECT_EQ(before, listing(data));
}

TEST(CharExportProgram, OnTheFixtureImageTheBodyAndHeadItHoldsAreWrittenAndRowsWithoutTheirFilesSkipped)
{
	// The project's fixture image with its body and head (files 66 and 412, body 86 and head 4) and the hand: every
	// other row of the tables names a file the image leaves empty.
	const std::string base = romtest::cwd() + "/char_export_fixture";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	ASSERT_EQ(0, romtest::sh("'" + romtest::binaryDir() + "/bin/qv_romfixture_tool' '" + base +
							 "/qv.ntsc-final.z64' --hand-model --body-model > /dev/null"));
	const std::string data = base + "/data/ntsc-final";
	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 300)) << log;
	EXPECT_TRUE(has(log, "romextract qvbody: written=1 skipped=67 failed=0 total=68")) << log;
	EXPECT_TRUE(has(log, "romextract qvcharacter: written=0 skipped=63 failed=0 total=63")) << log;
	// The table's own rows 11 and 67 name the image's two text banks: a file the image holds that is no model is
	// skipped as one it does not hold.
	EXPECT_TRUE(has(log, "romextract qvhead: written=1 skipped=83 failed=0 total=84")) << log;
	for (const char *k : { "QVHEAD", "QVBODY", "QVCHARACTER" }) {
		EXPECT_FALSE(has(log, std::string("LOUDFAIL.EXTRACT.") + k)) << log;
	}
	EXPECT_TRUE(romtest::exists(data + "/bodies/base_vantis_combat.qvbody"));
	EXPECT_TRUE(romtest::exists(data + "/heads/base_head_vantis_combat.qvhead"));
	EXPECT_EQ("heads 1 bodies 1 characters 0 problems 0\n", check(data));
}

} // namespace
