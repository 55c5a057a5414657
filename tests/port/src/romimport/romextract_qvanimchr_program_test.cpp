// The program's character animation archives as a first and a later start
// write them with "--extract-assets-only" on the fixture image: every
// animation of the segment that has data (six), each checked with the typed
// archive checker, unzip -t and the python glTF reader; the mod-replaced row
// and the row past the frame region give their lines; the walker registers
// the archives beside the weapon lists; a later start writes none and leaves
// the folder unchanged.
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

size_t count(const std::string &log, const std::string &text)
{
	size_t n = 0;
	for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
		n++;
	}
	return n;
}

const char *const k_CheckPy = R"PY(
import json, os, subprocess, sys, zipfile
folder, checker, gltf = sys.argv[1], sys.argv[2], sys.argv[3]
out = []
for f in sorted(os.listdir(folder)):
    if not f.startswith('base_animation_') or not f.endswith('.qvanim'):
        continue
    p = os.path.join(folder, f)
    ok = subprocess.run([sys.executable, checker, p], capture_output=True).returncode == 0
    ok = ok and subprocess.run(['unzip', '-tq', p], capture_output=True).returncode == 0
    ok = ok and subprocess.run([sys.executable, gltf, p], capture_output=True).stdout == b'ok\n'
    z = zipfile.ZipFile(p)
    m = json.loads(z.read('_meta/manifest.json'))
    g = json.loads(z.read('animation.gltf'))
    ok = ok and f == m['id'].replace(':', '_') + '.qvanim' and m['animation_size'] == len(z.read('animation.gltf'))
    x = g['extras']
    out.append('%d %s parts=%d channels=%d ranges=%d skips=%d%s' % (m['source_index'], 'ok' if ok else 'PROBLEM',
        x['qv_part_count'], x['qv_channel_count'], len(x['qv_repeat_ranges']), len(x['qv_cut_skip_frames']),
        ' placeholder' if x.get('qv_zero_frame_placeholder') else ''))
print('\n'.join(sorted(out)))
)PY";

TEST(AnimChrExportProgram, FirstStartWritesEveryAnimationALaterStartWritesNone)
{
	const std::string base = romtest::cwd() + "/animchr_export_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	const std::string data = base + "/data/ntsc-final";

	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	EXPECT_TRUE(has(log, "romextract qvanim_chr: written=8 skipped=35 failed=1 total=44 named=44 (anim_chr lump emitted to "
						 "data/ntsc-final/animations)"))
			<< log;
	EXPECT_EQ(1u, count(log, "romextract qvanim_chr: anim_idx=7 marked mod-override (data=0xffffffff); skipping")) << log;
	EXPECT_EQ(1u, count(log, "LOUDFAIL.EXTRACT.QVANIM_CHR: anim_idx=8 byte range overflow: data=0x7fffff00")) << log;
	EXPECT_EQ(1u, count(log, "LOUDFAIL.EXTRACT.QVANIM_CHR")) << log;
	// The weapon lists and the character animations share the folder and the walk.
	EXPECT_TRUE(has(log, "kind=animation scanned=118 registered=118")) << log;
	EXPECT_EQ("1 ok parts=2 channels=3 ranges=0 skips=0\n"
			  "2 ok parts=2 channels=2 ranges=0 skips=0\n"
			  "3 ok parts=1 channels=2 ranges=0 skips=0\n"
			  "4 ok parts=2 channels=3 ranges=1 skips=1\n"
			  "41 ok parts=1 channels=2 ranges=0 skips=0\n"
			  "43 ok parts=1 channels=2 ranges=0 skips=0\n"
			  "5 ok parts=1 channels=1 ranges=0 skips=0\n"
			  "6 ok parts=2 channels=0 ranges=0 skips=0 placeholder\n",
			romtest::runPythonScript(base + "/check_animchr.py", k_CheckPy,
					{ data + "/animations", romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py",
						romtest::sourceDir() + "/tests/fixtures/qvanim_gltf_check.py" }));

	const std::string before = romtest::folderListing(data + "/animations");
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log, 900)) << log;
	EXPECT_TRUE(has(log, "romextract qvanim_chr: written=0 skipped=43 failed=1 total=44")) << log;
	EXPECT_TRUE(has(log, "romextract qvanim: written=0 skipped=110")) << log;
	EXPECT_EQ(before, romtest::folderListing(data + "/animations"));
}

} // namespace
