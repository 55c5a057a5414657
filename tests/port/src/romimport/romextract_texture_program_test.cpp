// The program's texture archives, as a player's first and later starts
// write them with "--extract-assets-only" on the standard fixture image
// (3,504 list records, the encoder's blobs at some numbers, empty slots
// elsewhere): every archive on disk (release validation, the typed archive
// checker, unzip -t, python's zipfile and json), every PNG read by a PNG
// reader written here (chunks, CRCs, IHDR, the five filters) and by PIL,
// against the pixels tex_rom_blobs.py derives from the encoder, empty slots
// the 68-byte image; the binding check; the fast-cache skip of a later
// start changing no file; and an undecodable texture failing the run
// without a stamp.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>

#include <string>

#include "asset_archive_policy.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

bool has(const std::string &log, const std::string &text)
{
	return log.find(text) != std::string::npos;
}

/* Every archive of the folder; one line per problem, then the counts. */
const char *const k_CheckPy = R"PY(
import io, json, os, runpy, struct, subprocess, sys, types, zipfile, zlib
from PIL import Image
d, fixtures = sys.argv[1], sys.argv[2]
checker = types.SimpleNamespace(**runpy.run_path(os.path.join(fixtures, 'typed_archive_check.py')))
expect = {}
for line in subprocess.run([sys.executable, os.path.join(fixtures, 'tex_rom_blobs.py'), 'expect'],
                           capture_output=True, text=True, check=True).stdout.splitlines():
    num, name, w, h, px = line.split()
    expect[int(num)] = (int(w), int(h), bytes.fromhex(px))

def read_png(data):
    """RGBA bytes of an 8-bit RGBA PNG: every chunk's CRC, IHDR, IDAT inflated, the five filters undone."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
    at, idat, ihdr, end = 8, b'', None, False
    while at < len(data):
        n, kind = struct.unpack_from('>I4s', data, at)
        body = data[at + 8:at + 8 + n]
        crc = struct.unpack_from('>I', data, at + 8 + n)[0]
        assert zlib.crc32(kind + body) & 0xffffffff == crc, 'crc ' + kind.decode()
        if kind == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            end = True
        at += 12 + n
    assert end and at == len(data), 'IEND'
    w, h, depth, colour, comp, filt, inter = ihdr
    assert (depth, colour, comp, filt, inter) == (8, 6, 0, 0, 0), 'IHDR %r' % (ihdr,)
    raw, stride, out, prev = zlib.decompress(idat), w * 4, bytearray(), bytearray(w * 4)
    assert len(raw) == h * (stride + 1), 'IDAT length'
    for y in range(h):
        f, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if f == 1: row[i] = (row[i] + a) & 255
            elif f == 2: row[i] = (row[i] + b) & 255
            elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            else: assert f == 0, 'filter %d' % f
        out += row
        prev = row
    return w, h, bytes(out)

problems, counts = 0, {'decoded': 0, 'empty': 0}
for f in sorted(os.listdir(d)):
    if not f.endswith('.qvtexture'):
        continue
    p = os.path.join(d, f)
    try:
        with zipfile.ZipFile(p) as z:
            assert z.testzip() is None, 'zip'
            m = json.loads(z.read('_meta/manifest.json'))
            prov = json.loads(z.read('_meta/provenance.json'))
            ini = z.read('texture.ini').decode()
            png = z.read('texture.png')
        num = prov['source_index']
        w, h, px = read_png(png)
        assert ini == '[texture]\ncatalog_id = %s\nname = %s\nwidth = %d\nheight = %d\ntexture_file = texture.png\n' % (
            m['id'], m['id'], w, h), 'ini'
        assert m['size'] == {'width': w, 'height': h}, 'size'
        if num in expect:
            assert m['source_state'] == 'decoded_rom_texture', 'state'
            assert (w, h, px) == expect[num], 'pixels of %d' % num
            pil = Image.open(io.BytesIO(png))
            assert pil.mode == 'RGBA' and pil.size == (w, h) and pil.tobytes() == px, 'PIL'
            counts['decoded'] += 1
        else:
            assert m['source_state'] == 'empty_rom_slot', 'state'
            assert len(png) == 68 and (w, h, px) == (1, 1, b'\0\0\0\0'), 'empty image'
            counts['empty'] += 1
        found = []
        checker.check(f, p, found)
        assert not found, 'checker %r' % found
    except Exception as e:
        print('PROBLEM', f, e)
        problems += 1
print('checked decoded', counts['decoded'], 'empty', counts['empty'], 'problems', problems)
)PY";

/* Archives of the folder that fail release validation, with the reason; "" when none does. */
std::string releaseProblems(const std::string &dir, int *count)
{
	std::string out;
	*count = 0;
	// A folder that cannot be opened gives "" and a count of 0. An empty result therefore means
	// success only together with the expected count.
	DIR *d = opendir(dir.c_str());
	for (dirent *e; d && (e = readdir(d));) {
		const std::string name = e->d_name;
		// ".qvtexture" is 10 characters long. The length test comes first because size() - 10 is
		// unsigned: for a shorter name it would wrap round and compare would throw.
		if (name.size() < 10 || name.compare(name.size() - 10, 10, ".qvtexture") != 0) {
			continue;
		}
		// Cleared for each archive, so a reason left by an earlier one is never reported for the
		// next.
		char err[256] = "";
		if (assetArchiveValidateFile((dir + "/" + name).c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)) != 0) {
			out += name + ": " + err + "\n";
		}
		(*count)++;
	}
	// closedir must not be given a null pointer, which is what a failed opendir leaves.
	if (d) {
		closedir(d);
	}
	return out;
}

// Returns what the script prints: a PROBLEM line for each archive that fails, then the counts. The
// exit status says nothing about bad archives, as the script catches their exceptions, so callers
// compare the whole text.
std::string check(const std::string &base)
{
	// The script is stored beside the data folder, not in it, so it cannot disturb the listing of
	// the textures. The arguments are the folder to check and the folder with the helper scripts.
	return romtest::runPythonScript(base + "/check_textures.py", k_CheckPy,
			{ base + "/data/ntsc-final/textures", romtest::sourceDir() + "/tests/fixtures" });
}

TEST(TextureExportProgram, FirstStartWritesEveryTextureArchiveALaterStartSkipsThemAll)
{
	const std::string base = romtest::cwd() + "/texture_export_prog";
	// A folder left by an earlier run would hold archives and a stamp, and the run would skip what
	// it should write.
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	const std::string dir = base + "/data/ntsc-final/textures";

	std::string log;
	// The run must end with 0, and the log is shown on failure because it is the only account of
	// what the program did.
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	// The total is 3503, one less than the 3,504 list records of the image.
	EXPECT_TRUE(has(log, "romextract qvtexture: written=3503 skipped=0 failed=0 total=3503 (out=data/ntsc-final/textures)"))
			<< log;
	// The binding check looks for an archive for every texture, apart from the writer's own count.
	EXPECT_TRUE(has(log, "TEXTURE.BIND: 0 missing of 3503")) << log;
	EXPECT_FALSE(has(log, "LOUDFAIL.EXTRACT.QVTEXTURE")) << log;
	EXPECT_FALSE(has(log, "romextract qvtexture: failed to decode")) << log;
	EXPECT_TRUE(has(log, "romextract qvtexture: emitted transparent source for empty ROM slot base:texture_unlabeled_")) << log;
	// 23 decoded and 3480 empty make 3503. Comparing the whole text also rules out any PROBLEM
	// line before it.
	EXPECT_EQ("checked decoded 23 empty 3480 problems 0\n", check(base));
	std::string unzip;
	// The quotes keep the shell from expanding the pattern. unzip expands it itself and tests each
	// archive; given a list of names, it would take the first as the archive and the rest as
	// members to look for. grep then counts one line per good archive.
	EXPECT_EQ(0, romtest::sh("cd '" + dir + "' && unzip -tq '*.qvtexture' | grep -c '^No errors detected'", &unzip));
	EXPECT_EQ("3503\n", unzip);
	int validated = 0;
	EXPECT_EQ("", releaseProblems(dir, &validated));
	// Shows that the empty problem list came from 3503 validated archives and not from an empty
	// folder.
	EXPECT_EQ(3503, validated);
	// The stamp is left only after a run without failures; the later start depends on it.
	EXPECT_TRUE(romtest::exists(dir + "/.qvextract-cache"));

	// A later start: the fast cache skips the run and no file changes.
	const std::string before = romtest::folderListing(dir);
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvtexture_png_v1_decoded_rom_rgba_manifest_texture_file: fast-cache valid count=3503"))
			<< log;
	// All 3503 move from written to skipped, and the ending "fast-cache" tells this apart from a
	// run that checked the archives one by one.
	EXPECT_TRUE(has(log, "romextract qvtexture: written=0 skipped=3503 failed=0 total=3503 (out=data/ntsc-final/textures, "
						 "fast-cache)"))
			<< log;
	// The binding check runs even when the export itself is skipped.
	EXPECT_TRUE(has(log, "TEXTURE.BIND: 0 missing of 3503")) << log;
	EXPECT_EQ(before, romtest::folderListing(dir));
}

TEST(TextureExportProgram, AnUndecodableTextureFailsTheRunTheOthersAreWrittenAndNoStampIs)
{
	const std::string base = romtest::cwd() + "/texture_export_broken";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	// The index in this list is the texture number, so the change below affects texture 6 alone.
	std::vector<Bytes> blobs = romStandardTextureBlobs();
	blobs[6] = noiseBytes(40, 9);
	// Set after the noise is made, which would otherwise overwrite it.
	blobs[6][0] = 0x01;
	Bytes list, data;
	// List and data are built together from the same blobs, so both segments have to be replaced
	// in the image. A new data segment under the old list would not match its records.
	buildTextureSegments(blobs, &list, &data);
	RomImageBuilder b = romStandardImage();
	b.setSegment("textureslist", list);
	b.setSegment("texturesdata", data);
	writeBytes(base + "/qv.ntsc-final.z64", b.build());
	const std::string dir = base + "/data/ntsc-final/textures";

	std::string log;
	romtest::runExtractOnly(base, &log);
	// The letter follows the number: a is 0, so 6 is g.
	EXPECT_TRUE(has(log, "romextract qvtexture: failed to decode base:texture_unlabeled_g (texture_id=6)")) << log;
	// One failure does not end the run: 3502 written and 1 failed make 3503.
	EXPECT_TRUE(has(log, "romextract qvtexture: written=3502 skipped=0 failed=1 total=3503 (out=data/ntsc-final/textures)"))
			<< log;
	// The failure shows up a second time here, as the binding check finds no archive for the
	// texture.
	EXPECT_TRUE(has(log, "TEXTURE.BIND: base:texture_unlabeled_g missing archive \"")) << log;
	EXPECT_TRUE(has(log, "TEXTURE.BIND: 1 missing of 3503 -- first texLoad of any missing texture is fatal (mod_texture_source)"))
			<< log;
	// A stamp would let the next start skip the whole run, and the missing texture would never be
	// tried again.
	EXPECT_FALSE(romtest::exists(dir + "/.qvextract-cache"));
	// The colon of the id becomes "_" in the file name, so base:texture_unlabeled_a is found under
	// this name.
	EXPECT_TRUE(romtest::exists(dir + "/base_texture_unlabeled_a.qvtexture"));
	// Nothing may be left under the final name, or a later start could take it for a finished
	// archive.
	EXPECT_FALSE(romtest::exists(dir + "/base_texture_unlabeled_g.qvtexture"));

	// The next start checks every archive again: only the broken one is tried.
	romtest::runExtractOnly(base, &log);
	// With no stamp there is no fast path: 3502 archives are found in order and skipped, and
	// texture 6 fails again because the image has not changed.
	EXPECT_TRUE(has(log, "romextract qvtexture: written=0 skipped=3502 failed=1 total=3503")) << log;
}

} // namespace
