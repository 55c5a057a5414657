// UI textures: the TGA writer and reader, the console texel decoders, the
// procedural images (against python's own xorshift), the "ui" component
// scanner, and, on a real GL context under Xvfb, the archives written from
// an installed general texture table (checked by python's zipfile), the late
// init, lookups, the driver's size limit and mod overrides.
#include <SDL2/SDL.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "config.h"
#include "fs.h"
#include "game/tex.h"
#include "gfx_gl_loader.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "qvgui_chrome.h"
#include "qvgui_theme.h"
#include "qvgui_uitex.h"
#include "system.h"
#include "program_run.h"

namespace {

// Bytes become lower-case hex, 0x2F giving "2f", so that a failed comparison prints readable data
// and the text can be matched directly against what Python's hex() writes.
std::string s_hex(const u8 *p, size_t n)
{
	static const char d[] = "0123456789abcdef";
	std::string s;
	for (size_t i = 0; i < n; i++) {
		s += d[p[i] >> 4];
		s += d[p[i] & 15];
	}
	return s;
}

// Builds a TGA file of zeroed pixels from its header fields. The pixel byte count is separate from
// width and height, so a test can make a file whose header promises more than it holds: 65535 x
// 65535 with 0 pixel bytes is an 18-byte file.
std::vector<u8> s_tga(u8 type, u8 cmap, u8 bpp, u16 w, u16 h, u8 desc, u8 idLen, size_t pixelBytes)
{
	std::vector<u8> t(18 + idLen + pixelBytes, 0);
	t[0] = idLen;
	t[1] = cmap;
	t[2] = type;
	// Width and height are stored low byte first: 4097 (0x1001) becomes 01 10.
	t[12] = (u8)w;
	t[13] = (u8)(w >> 8);
	t[14] = (u8)h;
	t[15] = (u8)(h >> 8);
	t[16] = bpp;
	t[17] = desc;
	return t;
}

// Log lines: notes go to standard output, warnings and errors to standard error.
void s_logBegin()
{
	// googletest allows one capture per stream at a time, so each call must be matched by s_logEnd
	// before the next one.
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
}

std::string s_logEnd()
{
	// Both captures have to be fetched, or the next s_logBegin would find one still running.
	// Standard output comes first in the result, so the order of two lines says something only
	// when both went to the same stream.
	std::string out = testing::internal::GetCapturedStdout();
	return out + testing::internal::GetCapturedStderr();
}

// [SECTION] images, no GPU

TEST(UiTexTga, TheWrittenImageIsEighteenBytesOfHeaderThenBgraRowsFromTheTop)
{
	std::vector<u8> rgba(64 * 64 * 4);
	// Steps of 7 give the four channels of a pixel different values, so a swapped channel shows.
	// The first pixel is 0, 7, 14, 21, which the file must hold as 14, 7, 0, 21.
	for (size_t i = 0; i < rgba.size(); i++) {
		rgba[i] = (u8)(i * 7);
	}
	u32 size = 0;
	u8 *tga = qvguiUiTexTgaEncode(rgba.data(), 64, 64, &size);
	ASSERT_NE(tga, nullptr);
	// 18 bytes of header and 64 * 64 * 4 = 16384 bytes of pixels.
	EXPECT_EQ(16402u, size);
	const u8 header[18] = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 32, 0x28 };
	EXPECT_EQ(0, memcmp(tga, header, 18));
	EXPECT_EQ(rgba[2], tga[18]) << "blue first";
	EXPECT_EQ(rgba[0], tga[20]);
	EXPECT_EQ(rgba[3], tga[21]);
	u8 *back = nullptr;
	u32 w = 0, h = 0;
	ASSERT_EQ(QVUI_TGA_OK, qvguiUiTexTgaDecode(tga, size, &back, &w, &h, nullptr));
	EXPECT_EQ(64u, w);
	EXPECT_EQ(64u, h);
	EXPECT_EQ(0, memcmp(back, rgba.data(), rgba.size())) << "the reader gives back what the writer took";
	// The encoder and the decoder both hand over malloc memory that the caller frees.
	free(back);
	free(tga);
}

TEST(UiTexTga, ABottomUp24BitImageLoadsUprightAndOpaque)
{
	// Two rows of one pixel, stored bottom row first: blue at the bottom, red on top.
	std::vector<u8> t = s_tga(2, 0, 24, 1, 2, 0x00, 3, 6);
	const u8 px[6] = { 255, 0, 0, 0, 0, 255 }; // bottom: B=255; top: R=255
	// The pixels start after the 18 header bytes and the 3 id bytes, at offset 21. A reader that
	// ignored the id length would take its zeros for colour.
	memcpy(t.data() + 18 + 3, px, 6);
	u8 *rgba = nullptr;
	u32 w = 0, h = 0;
	ASSERT_EQ(QVUI_TGA_OK, qvguiUiTexTgaDecode(t.data(), t.size(), &rgba, &w, &h, nullptr));
	const u8 want[8] = { 255, 0, 0, 255, 0, 0, 255, 255 };
	EXPECT_EQ(s_hex(want, 8), s_hex(rgba, 8)) << "the id field is passed over, rows flipped, alpha 255";
	free(rgba);
}

TEST(UiTexTga, EverythingOutsideTheSubsetIsRefusedBeforeAnythingIsAllocated)
{
	// Apart from the last, the rows are otherwise plausible headers with one thing wrong. A 2 x 2
	// image at 32 bits needs 16 bytes, so 15 is one short. In the id row the file is 218 bytes
	// long, enough for the pixels unless the 200 id bytes are taken off first.
	struct Case {
		const char *what;
		std::vector<u8> data;
		s32 want;
	} cases[] = {
		{ "run-length (type 10)", s_tga(10, 0, 32, 2, 2, 0x28, 0, 16), QVUI_TGA_UNSUPPORTED },
		{ "colour map", s_tga(2, 1, 32, 2, 2, 0x28, 0, 16), QVUI_TGA_UNSUPPORTED },
		{ "16-bit depth", s_tga(2, 0, 16, 2, 2, 0x28, 0, 8), QVUI_TGA_UNSUPPORTED },
		{ "zero width", s_tga(2, 0, 32, 0, 2, 0x28, 0, 0), QVUI_TGA_UNSUPPORTED },
		{ "pixels cut short", s_tga(2, 0, 32, 2, 2, 0x28, 0, 15), QVUI_TGA_UNSUPPORTED },
		{ "id field eats the pixels", s_tga(2, 0, 32, 2, 2, 0x28, 200, 0), QVUI_TGA_UNSUPPORTED },
		{ "oversized (65535 x 65535 from 18 bytes)", s_tga(2, 0, 32, 65535, 65535, 0x28, 0, 0), QVUI_TGA_UNSUPPORTED },
		{ "4097 wide", s_tga(2, 0, 32, 4097, 1, 0x28, 0, 4097 * 4), QVUI_TGA_UNSUPPORTED },
		{ "header only", std::vector<u8>(17, 0), QVUI_TGA_TOO_SMALL },
	};
	for (Case &c : cases) {
		// The pointer starts as a non-null marker, so finding null afterwards proves that the
		// decoder cleared it itself on refusal. A caller may then free it without asking for the
		// result.
		u8 *rgba = (u8 *)1;
		EXPECT_EQ(c.want, qvguiUiTexTgaDecode(c.data.data(), c.data.size(), &rgba, nullptr, nullptr, nullptr)) << c.what;
		EXPECT_EQ(nullptr, rgba) << c.what;
	}
	// The largest accepted width, the counterpart of the 4097 row above. One row of pixels keeps
	// the file small.
	std::vector<u8> edge = s_tga(2, 0, 32, 4096, 1, 0x28, 0, 4096 * 4);
	u8 *rgba = nullptr;
	EXPECT_EQ(QVUI_TGA_OK, qvguiUiTexTgaDecode(edge.data(), edge.size(), &rgba, nullptr, nullptr, nullptr)) << "4096 fits";
	free(rgba);
}

namespace {

// The texture decoder stores a 32-bit texel as one machine-order word with red in the top byte.
std::vector<u8> s_machineWord(u32 rgba)
{
	std::vector<u8> b(4);
	// Copying the word keeps the machine's own byte order: on a little-endian machine 0x11223344
	// lies in memory as 44 33 22 11, and the decoder must still give 11 22 33 44.
	memcpy(b.data(), &rgba, 4);
	return b;
}

} // namespace

TEST(UiTexTexels, EachConsoleFormatBecomesRgbaByItsRule)
{
	struct Case {
		const char *what;
		// Format 0 is RGBA and 3 is intensity with alpha. The size doubles with each step: 0 is 4
		// bits a texel, 1 is 8, 2 is 16 and 3 is 32.
		s32 format, size;
		std::vector<u8> data;
		u32 w;
		// Four bytes for each of the w texels. Narrow channels are stretched to the full range, so
		// five bits of 31 become 255 and 1 becomes 8, while three bits of 7 become 255 and 3
		// becomes 109.
		std::vector<u8> want;
	} cases[] = {
		// 0xF801: R=31 G=0 B=0 A=1; 0x07C0: G=31, alpha bit clear; 0x0843: R=1 G=1 B=1 A=1.
		{ "RGBA 5-5-5-1 big-endian", 0, 2, { 0xF8, 0x01, 0x07, 0xC0, 0x08, 0x43 }, 3,
			{ 255, 0, 0, 255, 0, 255, 0, 0, 8, 8, 8, 255 } },
		{ "RGBA 32 from a machine-order word", 0, 3, s_machineWord(0x11223344u), 1, { 0x11, 0x22, 0x33, 0x44 } },
		{ "IA 16", 3, 2, { 200, 7 }, 1, { 200, 200, 200, 7 } },
		{ "IA 8 nibbles times 17", 3, 1, { 0xA3 }, 1, { 170, 170, 170, 51 } },
		// 0xF6: high nibble 1111 (I=7 A=1), low nibble 0110 (I=3 A=0).
		{ "IA 4, high nibble first", 3, 0, { 0xF6 }, 2, { 255, 255, 255, 255, 109, 109, 109, 0 } },
	};
	for (const Case &c : cases) {
		u8 *out = qvguiUiTexDecodeTexels(c.data.data(), c.w, 1, c.format, c.size);
		ASSERT_NE(out, nullptr) << c.what;
		EXPECT_EQ(s_hex(c.want.data(), c.want.size()), s_hex(out, c.want.size())) << c.what;
		free(out);
	}
	// 16 bytes are enough for 2 x 2 texels even at 32 bits, so the refusals below come from the
	// format or the size asked for, not from short data.
	const u8 any[16] = {};
	EXPECT_EQ(nullptr, qvguiUiTexDecodeTexels(any, 2, 2, 2, 1)) << "colour-indexed formats are refused";
	EXPECT_EQ(nullptr, qvguiUiTexDecodeTexels(any, 2, 2, 0, 1)) << "RGBA at 8 bits is refused";
	EXPECT_EQ(nullptr, qvguiUiTexDecodeTexels(any, 0, 2, 0, 3)) << "zero width";
	EXPECT_EQ(nullptr, qvguiUiTexDecodeTexels(nullptr, 2, 2, 0, 3)) << "not loaded";
}

TEST(UiTexProcedural, NoiseAndHazeAreTheXorshiftStreamPythonComputes)
{
	// Python's integers do not wrap, so the left shifts are masked to 32 bits to act like a u32.
	// The state is stepped before it is used, so the first pixel comes from the first step and not
	// from the seed. Haze has grey 0 to 63 with alpha 60 to 123, noise grey 0 to 127 with alpha 30
	// to 93.
	const char *py = "import sys\n"
					 "def gen(seed, n):\n"
					 "  s = seed\n"
					 "  for _ in range(n):\n"
					 "    s ^= (s << 13) & 0xFFFFFFFF; s ^= s >> 17; s ^= (s << 5) & 0xFFFFFFFF\n"
					 "    yield s\n"
					 "out = bytearray()\n"
					 "for s in gen(0x12345678, 64*64):\n"
					 "  v = (s >> 8) & 0x3F; out += bytes([v, v, v, v + 60])\n"
					 "for s in gen(0xDEADBEEF, 16*16):\n"
					 "  v = (s >> 12) & 0x7F; out += bytes([v, v, v, v // 2 + 30])\n"
					 "sys.stdout.write(out.hex())\n";
	// The unnamed stream is destroyed at the end of this statement, which flushes and closes the
	// script before Python opens it.
	std::ofstream("xorshift.py") << py;
	const std::string want = programrun::output(std::string(QV_PYTHON3) + " xorshift.py");
	std::vector<u8> haze(64 * 64 * 4), noise(16 * 16 * 4);
	qvguiUiTexProcedural("haze", 64, 64, haze.data());
	qvguiUiTexProcedural("noise_sm", 16, 16, noise.data());
	EXPECT_EQ(want, s_hex(haze.data(), haze.size()) + s_hex(noise.data(), noise.size()));

	// Filled with 9 beforehand, so a pixel the generator left untouched would show up as 09. Of
	// the 16 pixels the first is white, and the other 15 give 15 * 8 zero digits.
	std::vector<u8> solid(2 * 8 * 4, 9);
	qvguiUiTexProcedural("solid", 2, 8, solid.data());
	EXPECT_EQ("ffffffff", s_hex(solid.data(), 4)) << "the first pixel opaque white";
	EXPECT_EQ(std::string(15 * 8, '0'), s_hex(solid.data() + 4, solid.size() - 4)) << "the rest clear";
	// A name without a generator of its own still gets an image, half-transparent mid grey, so the
	// buffer is not left as it was.
	u8 other[4] = {};
	qvguiUiTexProcedural("sparkles", 1, 1, other);
	EXPECT_EQ("80808080", s_hex(other, 4));
}

// Gathers what the scanner reports, in order, as "id=path" strings.
struct Seen {
	std::vector<std::string> items;
};

// The scanner's callback; user is the Seen to fill. Both strings are copied, so the result does
// not depend on how long the scanner's pointers stay valid.
void s_collect(const char *id, const char *path, void *user)
{
	((Seen *)user)->items.push_back(std::string(id) + "=" + path);
}

TEST(UiTexModJson, OnlyTexturesOfUiComponentsWithBothValuesCount)
{
	// Two rows need special care in the scanner. A component's type may follow its textures, so
	// they cannot be judged as they are read; and a brace inside a string must not end an object.
	// Malformed text has to end the scan with what was found so far, here nothing.
	struct Case {
		const char *what;
		const char *text;
		std::vector<std::string> want;
	} cases[] = {
		{ "one ui component",
			R"({"id":"m","components":[{"type":"ui","textures":[{"catalog_id":"base:ui_bg_haze","path":"t/h.png"}]}]})",
			{ "base:ui_bg_haze=t/h.png" } },
		{ "type after the textures",
			R"({"components":[{"textures":[{"path":"a.tga","catalog_id":"x:a"}],"type":"ui"}]})", { "x:a=a.tga" } },
		{ "an entry without path is ignored",
			R"({"components":[{"type":"ui","textures":[{"catalog_id":"x:a"},{"catalog_id":"x:b","path":"b.png"}]}]})",
			{ "x:b=b.png" } },
		{ "other component types are passed over",
			R"({"components":[{"type":"audio","textures":[{"catalog_id":"x:a","path":"a.png"}]},"ui",7,[1,{}]]})", {} },
		{ "components that are not an array", R"({"components":{"type":"ui"}})", {} },
		{ "nested objects before the components are skipped",
			R"({"meta":{"a":[{"b":"}"}]},"components":[{"type":"ui","textures":[{"catalog_id":"i","path":"p"}]}]})",
			{ "i=p" } },
		{ "a lone bracket", "[", {} },
		{ "a key without colon", R"({"components" [{"type":"ui"}]})", {} },
		{ "text cut inside a string", R"({"components":[{"type":"ui","textures":[{"catalog_id":"x:a","path":"a.pn)", {} },
	};
	for (const Case &c : cases) {
		Seen seen;
		// The scanner's return value must agree with the number of callbacks made.
		const s32 n = qvguiUiTexScanModJson(c.text, strlen(c.text), s_collect, &seen);
		EXPECT_EQ(c.want, seen.items) << c.what;
		EXPECT_EQ((s32)c.want.size(), n) << c.what;
	}
	// The length bounds the scan: the same text cut before its texture finds nothing.
	const char *text = R"({"components":[{"type":"ui","textures":[{"catalog_id":"x:a","path":"a.png"}]}]})";
	Seen seen;
	// Ten bytes fewer end the text after the first letter of a.png, inside an open string. The
	// rest and the terminator still follow in memory, so a scan that went by the terminator would
	// find the texture.
	EXPECT_EQ(0, qvguiUiTexScanModJson(text, strlen(text) - 10, s_collect, &seen));
}

// [SECTION] on the GPU

constexpr s32 GENERAL_TABLE = 18;

// Gives each test a hidden window with a real GL context, an empty directory of its own as working
// directory and a newly initialised catalog. The code under test uses relative paths such as
// data/ntsc-final/ui, so the archives land in that directory.
class UiTexGl : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
		m_Win = SDL_CreateWindow("uitex", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		ASSERT_NE(m_Win, nullptr) << SDL_GetError();
		m_Gl = SDL_GL_CreateContext(m_Win);
		ASSERT_NE(m_Gl, nullptr) << SDL_GetError();
		// The entry points are looked up through SDL, which needs a current context; creating the
		// context above made it current.
		ASSERT_EQ(0, gfx_gl_load_group(GFX_GL_BASE, [](const char *name) { return SDL_GL_GetProcAddress(name); }));
		char cwd[4096];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		m_Cwd = cwd;
		// An absolute path with the test's name in it, so tests share no archives and the path
		// still holds after the change of directory.
		m_Dir = m_Cwd + "/uitex_" + testing::UnitTest::GetInstance()->current_test_info()->name();
		// Leftovers of an earlier run would make mkdir fail, and archives already present would be
		// kept instead of written.
		programrun::output("rm -rf '" + m_Dir + "'");
		ASSERT_EQ(0, mkdir(m_Dir.c_str(), 0755));
		ASSERT_EQ(0, chdir(m_Dir.c_str()));
		// The extraction check does nothing while this is null, so a test decides itself when the
		// general table counts as loaded.
		g_TexGeneralConfigs = nullptr;
		assetCatalogInit();
	}
	void TearDown() override
	{
		// The theme is shut down first, while the context and the entry points still exist for the
		// GL calls it may need.
		qvguiThemeShutdown();
		// The installed rows belong to this fixture and die with it, so the table must stop
		// pointing at them.
		texSetStageTableSource(GENERAL_TABLE, nullptr);
		g_TexGeneralConfigs = nullptr;
		// googletest runs TearDown even after a failed assertion in SetUp, so the directory, the
		// context and the window may not have been set yet.
		if (!m_Cwd.empty()) {
			EXPECT_EQ(0, chdir(m_Cwd.c_str()));
		}
		gfx_gl_unload();
		if (m_Gl) {
			SDL_GL_DeleteContext(m_Gl);
		}
		if (m_Win) {
			SDL_DestroyWindow(m_Win);
		}
		SDL_Quit();
	}
	// Rows at the table's 14 indexes, each format in turn, 16 x 8 texels; row 0 is RGBA32 with bytes i.
	void installGeneralTable()
	{
		m_Rows.assign(56, textureconfig{});
		// Both vectors get their full size before any address is taken: the table points at the
		// rows and each row at its texels, so neither vector may grow afterwards.
		m_Texels.assign(56, std::vector<u8>());
		// Pairs of format and size: RGBA at 32 and 16 bits, then intensity with alpha at 16, 8 and
		// 4.
		static const s32 kinds[5][2] = { { 0, 3 }, { 0, 2 }, { 3, 2 }, { 3, 1 }, { 3, 0 } };
		s32 k = 0;
		for (const QvuiEntry &e : k_QvuiEntries) {
			// A negative index marks an entry without a game texture. It is skipped before k
			// advances, so the formats rotate over the 14 real rows alone.
			if (e.tex_index < 0) {
				continue;
			}
			std::vector<u8> &t = m_Texels[e.tex_index];
			// 512 bytes, the need of a 32-bit texture. The narrower formats read just the first
			// part of it.
			t.resize(16 * 8 * 4);
			for (size_t i = 0; i < t.size(); i++) {
				t[i] = (u8)(i + e.tex_index);
			}
			textureconfig &c = m_Rows[e.tex_index];
			c.textureptr = t.data();
			c.width = 16;
			c.height = 8;
			c.format = (u8)kinds[k % 5][0];
			c.depth = (u8)kinds[k % 5][1];
			k++;
		}
		texSetStageTableSource(GENERAL_TABLE, m_Rows.data());
	}
	// Runs fn and returns what it logged. fn must not start a capture of its own.
	std::string capture(void (*fn)())
	{
		s_logBegin();
		fn();
		return s_logEnd();
	}
	SDL_Window *m_Win = nullptr;
	SDL_GLContext m_Gl = nullptr;
	std::string m_Cwd, m_Dir;
	std::vector<textureconfig> m_Rows;
	std::vector<std::vector<u8>> m_Texels;
};

TEST_F(UiTexGl, FifteenArchivesAreWrittenOnceAndLoadedWithoutProceduralOnes)
{
	installGeneralTable();
	s_logBegin();
	EXPECT_EQ(15, qvguiThemeEmitQvuiZips(0));
	// The second call finds all 15 files and must leave them alone; its summary line is the one
	// looked for below.
	EXPECT_EQ(0, qvguiThemeEmitQvuiZips(0)) << "present archives are kept";
	const std::string emitLog = s_logEnd();
	EXPECT_NE(emitLog.find("QVGUI emit: qvui written=0 skipped=15 failed=0 total=15"), std::string::npos) << emitLog;

	// Python's zipfile serves as an independent reader. For each archive the script checks the
	// checksums, that the ini file, the manifest and the TGA header agree on id and sizes, and
	// that the nine-slice margin is a quarter of the width but at least 2: 16 for a width of 64, 4
	// for 16. The names are sorted, so the chrome frame prints before the noise texture.
	std::ofstream("check.py") << "import glob, json, struct, subprocess, sys, zipfile\n"
			"files = sorted(glob.glob('data/ntsc-final/ui/*.qvui'))\n"
			"print(len(files))\n"
			"for f in files:\n"
			"  z = zipfile.ZipFile(f)\n"
			"  assert z.testzip() is None, f\n"
			"  ini = dict(l.split(' = ', 1) for l in z.read('ui.ini').decode().splitlines()[1:])\n"
			"  m = json.loads(z.read('_meta/manifest.json'))\n"
			"  tga = z.read('texture.tga')\n"
			"  w, h = struct.unpack('<HH', tga[12:16])\n"
			"  assert tga[2] == 2 and tga[16] == 32 and tga[17] == 0x28, f\n"
			"  assert len(tga) == 18 + 4 * w * h == int(ini['data_size']) == m['texture']['data_size'], f\n"
			"  assert m['qv_kind'] == 'ui' and m['id'] == ini['catalog_id'] and m['texture']['width'] == w, f\n"
			"  assert int(ini['nineslice_left']) == max(int(w * 0.25), 2) == m['texture']['nineslice']['right'], f\n"
			"  r = subprocess.run([sys.executable, '" + std::string(QV_SOURCE_DIR) +
			"/tests/fixtures/typed_archive_check.py', f], capture_output=True, text=True)\n"
			"  assert r.returncode == 0, (f, r.stdout)\n"
			"  if f.endswith('ui_noise_sm.qvui'):\n"
			"    print(tga[18:26].hex(), ini['source_index'])\n"
			"  if f.endswith('ui_chrome_frame.qvui'):\n"
			"    print(w, h, ini['nineslice_top'], ini['source_index'])\n";
	// Starts at -1, so a helper that never set the status would fail the check below instead of
	// passing as 0.
	int rc = -1;
	const std::string out = programrun::output(std::string(QV_PYTHON3) + " check.py 2>&1", &rc);
	EXPECT_EQ(0, rc) << out;
	// Row 0 is RGBA32 with bytes 0, 1, 2, 3 ...: on this machine the word 0x03020100 (red 3, alpha 0), which the
	// TGA holds blue first.
	EXPECT_EQ("15\n64 64 16 -1\n0102030005060704 0\n", out);

	EXPECT_EQ(0u, qvguiThemeGetTexture("base:ui_bg_haze")) << "nothing before the late init";
	const std::string log = capture(qvguiThemeLateInit);
	EXPECT_NE(log.find("late init complete -- 15 from .qvui, 0 procedural (total=15)"), std::string::npos) << log;
	EXPECT_EQ(log.find("QVGUI theme: loaded 'base:"), std::string::npos) << "the catalog pass does not load them again";
	s32 w = 0, h = 0;
	EXPECT_NE(0u, qvguiThemeGetTexture("base:ui_bg_haze"));
	EXPECT_EQ(1, qvguiThemeGetTextureSize("base:ui_chrome_frame", &w, &h));
	EXPECT_EQ(64, w);
	EXPECT_EQ(64, h);
	EXPECT_STREQ("base:ui_bg_haze", qvguiThemeGetBgTexId());
	const asset_entry *e = assetCatalogResolve("base:ui_noise_sm");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(ASSET_UI, e->type);
	EXPECT_EQ(ASSET_STATE_ACTIVE, e->load_state);
	// 16 x 8 texels at four bytes each, 512: the size of the decoded image, not of the archive.
	EXPECT_EQ(16u * 8 * 4, e->data_size_bytes);
	EXPECT_EQ(-1, e->source_texnum);
}

TEST_F(UiTexGl, WithoutTheGameTexturesOnlyTheChromeFrameIsWrittenAndFourteenAreProcedural)
{
	// Rows of zeros have no texel pointer, so none of the 14 textures can be decoded. The chrome
	// frame needs no game texture, which leaves it as the one archive written.
	std::vector<textureconfig> none(56, textureconfig{});
	texSetStageTableSource(GENERAL_TABLE, none.data());
	s_logBegin();
	EXPECT_EQ(1, qvguiThemeEmitQvuiZips(0));
	qvguiThemeLateInit();
	const std::string log = s_logEnd();
	EXPECT_NE(log.find("late init complete -- 1 from .qvui, 14 procedural (total=15)"), std::string::npos) << log;
	EXPECT_NE(log.find("'base:ui_bg_haze' (idx=6) -- source decode failed; skipping"), std::string::npos) << log;
	s32 w = 0, h = 0;
	EXPECT_EQ(1, qvguiThemeGetTextureSize("base:ui_bg_haze", &w, &h));
	// The table's textures are 16 x 8 and the procedural haze is 64 x 64, so the size tells which
	// source was used.
	EXPECT_EQ(64, w) << "the procedural size";
	EXPECT_NE(0u, qvguiThemeGetTexture("base:ui_grad_bar"));
	// Procedural textures end up loaded, while one read from an archive becomes active, as the
	// test before this one shows.
	EXPECT_EQ(ASSET_STATE_LOADED, assetCatalogGetLoadState("base:ui_grad_bar"));
}

TEST_F(UiTexGl, TheExtractionCheckReemitsMissingArchivesAndReloads)
{
	installGeneralTable();
	s_logBegin();
	// The table is installed but g_TexGeneralConfigs is still null from SetUp, and that pointer is
	// what the check waits for.
	qvguiThemeCheckExtract();
	std::string log = s_logEnd();
	EXPECT_EQ(log.find("auto-emitting"), std::string::npos) << "nothing before the general table is loaded";
	g_TexGeneralConfigs = m_Rows.data(); // what the stage's texture reset leaves
	programrun::output("rm -rf data/ntsc-final/ui");
	s_logBegin();
	qvguiThemeCheckExtract();
	// The second call runs with every archive in place and must not emit again.
	qvguiThemeCheckExtract();
	log = s_logEnd();
	// One bit for each missing archive: with all 15 gone, the low 15 bits are set, which is
	// 0x7fff.
	EXPECT_NE(log.find("15 of 15 base UI .qvui ZIPs missing (mask=0x7fff)"), std::string::npos) << log;
	EXPECT_NE(log.find("emit verified -- all 15 .qvui ZIPs present, reloading theme textures"), std::string::npos);
	EXPECT_NE(log.find("late init complete -- 15 from .qvui, 0 procedural"), std::string::npos);
	// The first and the last match lie at the same position, so the text occurs no more than once.
	EXPECT_EQ(log.find("auto-emitting"), log.rfind("auto-emitting")) << "once per run";
}

TEST_F(UiTexGl, ImagesPastTheDriverLimitStayUnregistered)
{
	// Without the late init the lookups would answer nothing for any id, and the checks on
	// test:wide would pass for the wrong reason.
	qvguiThemeLateInit();
	GLint max = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
	ASSERT_GT(max, 0);
	// The limit differs between drivers, so it is asked for and passed by one pixel in width. A
	// single row keeps the buffer small: for a limit of 16384 it takes 65540 bytes.
	std::vector<u8> wide((size_t)(max + 1) * 4, 255);
	s_logBegin();
	EXPECT_EQ(0u, qvguiThemeRegisterRgba("test:wide", wide.data(), (u32)max + 1, 1));
	const std::string log = s_logEnd();
	EXPECT_NE(log.find("exceeds GL_MAX_TEXTURE_SIZE=" + std::to_string(max)), std::string::npos) << log;
	EXPECT_EQ(0u, qvguiThemeGetTexture("test:wide"));
	// Non-zero starting values show that a failed lookup sets both to 0 instead of leaving them as
	// they were.
	s32 w = 7, h = 7;
	EXPECT_EQ(0, qvguiThemeGetTextureSize("test:wide", &w, &h));
	EXPECT_EQ(0, w);
	EXPECT_EQ(0, h);
}

TEST_F(UiTexGl, LookupsAnswerNothingBeforeTheLateInitEvenForCachedIds)
{
	const u8 px[4] = { 1, 2, 3, 4 };
	// Registering already works here and gives a real texture. The lookup is what stays closed
	// until the late init, after which the same id is found without being registered again.
	ASSERT_NE(0u, qvguiThemeRegisterRgba("test:early", px, 1, 1));
	EXPECT_EQ(0u, qvguiThemeGetTexture("test:early"));
	EXPECT_EQ(0u, qvguiThemeGetTexture(""));
	qvguiThemeLateInit();
	EXPECT_NE(0u, qvguiThemeGetTexture("test:early"));
	EXPECT_EQ(0u, qvguiThemeGetTexture(""));
	EXPECT_EQ(0u, qvguiThemeGetTexture(nullptr));
}

TEST_F(UiTexGl, ImageFilesLoadByTheirKindAndBrokenOnesAreSkipped)
{
	qvguiThemeLateInit();
	int rc = -1;
	programrun::output(std::string(QV_PYTHON3) + " -c \"from PIL import Image; im = Image.new('RGBA', (3, 2), (10, 20, 30, 40)); "
		  "im.save('a.png'); im.convert('RGB').save('b.tga'); open('bad.png', 'wb').write(b'not a png')\" 2>&1", &rc);
	// The script needs Pillow. If it is not installed, the test stops here instead of failing
	// later on missing image files.
	ASSERT_EQ(0, rc);
	s32 w = 0, h = 0;
	EXPECT_NE(0u, qvguiThemeLoadImageFile("test:png", "a.png"));
	EXPECT_EQ(1, qvguiThemeGetTextureSize("test:png", &w, &h));
	EXPECT_EQ(3, w);
	EXPECT_EQ(2, h);
	EXPECT_NE(0u, qvguiThemeLoadImageFile("test:tga", "b.tga")) << "PIL writes bottom-up 24-bit TGAs";
	s_logBegin();
	EXPECT_EQ(0u, qvguiThemeLoadImageFile("test:bad", "bad.png"));
	EXPECT_EQ(0u, qvguiThemeLoadImageFile("test:gone", "gone.TGA"));
	const std::string log = s_logEnd();
	EXPECT_NE(log.find("unsupported image 'bad.png'"), std::string::npos) << log;
	EXPECT_NE(log.find("failed to load 'gone.TGA'"), std::string::npos) << "any case of .tga goes to the TGA reader";
	// A failed load must not leave an entry behind under its id.
	EXPECT_EQ(0u, qvguiThemeGetTexture("test:bad"));
}

// A headless run never loads the GL entry points: every image is still read and checked, sound ones make no
// texture and no complaint, while broken input is reported as before.
TEST_F(UiTexGl, WithoutGlEntryPointsSoundImagesAreQuietAndBrokenOnesStillReported)
{
	installGeneralTable();
	// The archives are written while GL is still loaded, so the late init further down has sound
	// files to read without it.
	ASSERT_EQ(15, qvguiThemeEmitQvuiZips(0));
	int rc = -1;
	programrun::output(std::string(QV_PYTHON3) + " -c \"from PIL import Image; im = Image.new('RGBA', (3, 2), (10, 20, 30, 40)); "
		  "im.save('a.png'); im.convert('RGB').save('b.tga'); open('bad.png', 'wb').write(b'not a png')\" 2>&1", &rc);
	ASSERT_EQ(0, rc);
	gfx_gl_unload();
	// The context itself still exists, so this makes sure that the entry points are really gone;
	// with them, textures would be created and the checks below would mean nothing.
	ASSERT_EQ(nullptr, glGenTextures);
	const u8 px[4] = { 1, 2, 3, 4 };
	// With no driver to ask for its limit, an image 8192 wide must pass as quietly as the single
	// pixel.
	std::vector<u8> huge((size_t)8192 * 4, 255);
	s_logBegin();
	qvguiThemeLateInit();
	EXPECT_EQ(0u, qvguiThemeRegisterRgba("test:px", px, 1, 1));
	EXPECT_EQ(0u, qvguiThemeRegisterRgba("test:huge", huge.data(), 8192, 1));
	EXPECT_EQ(0u, qvguiThemeLoadImageFile("test:png", "a.png"));
	EXPECT_EQ(0u, qvguiThemeLoadImageFile("test:tga", "b.tga"));
	const std::string quiet = s_logEnd();
	EXPECT_NE(quiet.find("late init complete -- "), std::string::npos) << quiet;
	EXPECT_EQ(quiet.find("ERROR"), std::string::npos) << quiet;
	EXPECT_EQ(quiet.find("WARNING"), std::string::npos) << quiet;
	// The theme counts as ready because all images were processed, although not one texture
	// exists.
	EXPECT_EQ(1, qvguiThemeUiTexturesReady());
	EXPECT_EQ(0u, qvguiThemeGetTexture("base:ui_bg_haze")) << "no texture without GL";
	EXPECT_EQ(0u, qvguiThemeGetTexture("test:png"));
	u32 cw = 0, ch = 0;
	// Receives the path of the archive that was read, which the unlink below then removes.
	char archive[4096] = "";
	EXPECT_EQ(1, qvguiUiTextureLoadBaseChrome(&cw, &ch, archive, sizeof(archive))) << "a sound archive is available";
	EXPECT_EQ(64u, cw);
	EXPECT_EQ(64u, ch);
	EXPECT_EQ(0, qvguiUiTextureExists("base:ui_chrome_frame")) << "yet no texture is registered";
	// Fatal on failure, because the next check would otherwise run against an archive that is
	// still there.
	ASSERT_EQ(0, unlink(archive)) << archive;
	EXPECT_EQ(0, qvguiUiTextureLoadBaseChrome(&cw, &ch, archive, sizeof(archive))) << "a missing one is not";

	struct Case {
		const char *what;
		// A lambda without captures converts to a plain function pointer, so each row can carry
		// its own call.
		u32 (*call)();
		const char *line;
	};
	const Case cases[] = {
		{ "no pixels", [] { return qvguiThemeRegisterRgba("test:null", nullptr, 4, 4); },
			"ERROR: QVGUI theme: invalid GL texture upload (4x4)" },
		{ "an undecodable file", [] { return qvguiThemeLoadImageFile("test:bad", "bad.png"); },
			"WARNING: QVGUI theme: unsupported image 'bad.png'" },
		{ "a missing file", [] { return qvguiThemeLoadImageFile("test:gone", "gone.tga"); },
			"WARNING: QVGUI theme: failed to load 'gone.tga'" },
	};
	for (const Case &c : cases) {
		s_logBegin();
		EXPECT_EQ(0u, c.call()) << c.what;
		const std::string log = s_logEnd();
		EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
		// The fault in the input is what gets reported, not the lack of GL.
		EXPECT_EQ(log.find("glGenTextures failed"), std::string::npos) << c.what;
	}
}

TEST_F(UiTexGl, ModUiComponentsOverrideByIdOnlyWithFilesInsideTheirFolder)
{
	std::vector<std::string> args = { "qv_gui_uitex_test", "--savedir", m_Dir + "/save", "--basedir", m_Dir };
	std::vector<char *> argv;
	for (std::string &a : args) {
		// The pointers lead into the strings of args, which must not change from here on. The
		// closing null follows the C convention for argv and is not part of the count passed on.
		argv.push_back(a.data());
	}
	argv.push_back(nullptr);
	programrun::output("mkdir -p save mods/skin/t && echo done > 'mods/" + std::string(modMigrateSentinelName()) + "'");
	sysInitArgs((s32)args.size(), argv.data());
	fsInit();
	// Any earlier state of the mod manager is dropped, so that the init further down looks at the
	// folders made here.
	modmgrShutdown();
	configSetFromString("Mods.EnabledMods", "");
	int rc = -1;
	programrun::output(std::string(QV_PYTHON3) + " -c \"from PIL import Image; Image.new('RGBA', (5, 4), (1, 2, 3, 255)).save("
		  "'mods/skin/t/haze.png'); Image.new('RGBA', (2, 2)).save('outside.png')\"", &rc);
	ASSERT_EQ(0, rc);
	// The target is absolute, because a relative one would be resolved from the link's own folder
	// and not from the working directory. The link's path looks harmless, so just resolving it
	// reveals that the file lies outside the mod.
	ASSERT_EQ(0, symlink((m_Dir + "/outside.png").c_str(), "mods/skin/t/link.png"));
	std::ofstream("mods/skin/mod.json") << R"({"id":"skin","name":"Skin","version":"1.0.0","components":[)"
		R"({"type":"ui","textures":[{"catalog_id":"base:ui_bg_haze","path":"t/haze.png"},)"
		R"({"catalog_id":"test:link","path":"t/link.png"},{"catalog_id":"test:up","path":"../outside.png"},)"
		R"({"catalog_id":"test:nopath"}]}]})";
	// The mod folder and its mod.json must be complete before this call, which builds the list
	// searched below.
	modmgrInit();
	s32 idx = -1;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		if (strcmp(modmgrGetModId(i), "skin") == 0) {
			idx = i;
		}
	}
	// With the mod not found, idx would still be -1 and must not reach modmgrSetEnabled.
	ASSERT_GE(idx, 0);
	modmgrSetEnabled(idx, 1);
	s_logBegin();
	qvguiThemeLateInit();
	const std::string log = s_logEnd();
	// The mods are needed up to the late init; the textures taken from them stay registered after
	// the manager has gone.
	modmgrShutdown();
	s32 w = 0, h = 0;
	EXPECT_EQ(1, qvguiThemeGetTextureSize("base:ui_bg_haze", &w, &h));
	EXPECT_EQ(5, w) << "the mod's image replaced the procedural haze";
	EXPECT_EQ(4, h);
	EXPECT_EQ(0u, qvguiThemeGetTexture("test:link")) << "a link out of the mod folder is refused";
	EXPECT_EQ(0u, qvguiThemeGetTexture("test:up")) << "'..' fails the name check";
	EXPECT_EQ(0u, qvguiThemeGetTexture("test:nopath"));
	EXPECT_NE(log.find("QVGUI theme: mod 'skin' provided 1 UI texture override(s)"), std::string::npos) << log;
	EXPECT_NE(log.find("QVGUI theme: 1 UI texture override(s) applied from mods"), std::string::npos);
}

} // namespace

// [SECTION] the program on the fixture ROM

namespace {

// One start of the program in dir (kept between starts), ended by the script after its first frames; headless
// asks for the run without window or GL.
std::string s_start(const std::string &dir, bool headless = false)
{
	// Both variables may be set in the test's own environment and would pass to the program. With
	// them removed, the prefix in the command alone decides whether a run is headless.
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string script = "{\"scenario_name\":\"uitex\",\"verbose\":1,\"timeout_seconds\":120,\"input_sequence\":["
		"{\"at_ms\":100,\"type\":\"key\",\"scancode\":104},{\"at_ms\":200,\"type\":\"exit\"}]}";
	programrun::output("mkdir -p '" + dir + "/save'");
	std::ofstream(dir + "/script.json", std::ios::binary) << script;
	const char *bin = getenv("QV_BINARY_DIR");
	// The program's output goes to a file that cat then prints, so the command ends with the
	// status of cat and the callers judge a run by its log alone. The binary directory falls back
	// to the current one when the variable is not set.
	const std::string cmd = "cd '" + dir + "' && " + (headless ? "QV_HEADLESS=1 " : "") + "ASAN_OPTIONS=detect_leaks=0 '" +
		std::string(bin ? bin : ".") +
		"/bin/QorvaneVell' --savedir ./save --smoke script.json " + programrun::withFixtureRom(dir, "") +
		" > out.txt 2>&1; cat out.txt";
	return programrun::output(cmd);
}

} // namespace

// A headless start has no GL: the archives are written, and the late init and the base chrome complete with no
// error or warning about textures.
TEST(UiTexProgram, AHeadlessStartReadsTheArchivesWithoutThemeErrors)
{
	const std::string dir = "uitex_headless";
	programrun::output("rm -rf '" + dir + "'");
	const std::string out = s_start(dir, true);
	EXPECT_NE(out.find("headless run requested (QV_HEADLESS)"), std::string::npos) << out;
	EXPECT_NE(out.find("QVGUI emit: qvui written=15 skipped=0 failed=0 total=15"), std::string::npos) << out;
	EXPECT_NE(out.find("QVGUI theme: late init complete -- "), std::string::npos) << out;
	// An empty log would pass these absence checks, so they count only together with the lines
	// that must be present before and after them.
	EXPECT_EQ(out.find("glGenTextures failed"), std::string::npos) << out;
	EXPECT_EQ(out.find("ERROR: QVGUI theme"), std::string::npos) << out;
	EXPECT_EQ(out.find("WARNING: QVGUI theme"), std::string::npos) << out;
	EXPECT_EQ(out.find("LOUDFAIL.UI.CHROME"), std::string::npos) << out;
	EXPECT_NE(out.find("UI.CHROME: loaded base chrome from ui_chrome_frame.qvui (64x64)"), std::string::npos) << out;
	EXPECT_NE(out.find("SMOKE: result="), std::string::npos) << "the run reached its scripted end";
}

// The built-in general texture table holds placeholder texels at all 14 indexes the archives name, so the
// first start writes all 15 archives and loads none procedurally. With the folder deleted, the boot's UI
// extraction writes them again before the first GUI frame, whose check then finds none missing.
TEST(UiTexProgram, TheFirstStartWritesAllFifteenArchivesAndLaterStartsKeepThem)
{
	const std::string dir = "uitex_program";
	programrun::output("rm -rf '" + dir + "'");
	std::string out = s_start(dir);
	EXPECT_NE(out.find("QVGUI emit: qvui written=15 skipped=0 failed=0 total=15"), std::string::npos) << out;
	EXPECT_NE(out.find("late init complete -- 15 from .qvui, 0 procedural (total=15)"), std::string::npos);
	EXPECT_EQ(out.find("procedural '"), std::string::npos) << "no row falls back to a procedural texture";
	EXPECT_EQ(out.find("source decode failed"), std::string::npos);
	EXPECT_EQ(out.find("still missing"), std::string::npos);
	EXPECT_NE(out.find("'base:ui_chrome_frame' <- .qvui (64x64)"), std::string::npos);
	EXPECT_NE(out.find("'base:ui_bg_haze' <- .qvui (64x64)"), std::string::npos);
	EXPECT_EQ(out.find("STANDIN: qvguiThemeGetTexture"), std::string::npos);
	// Besides Python's zipfile, the unzip tool tests each archive. The script prints the bare file
	// names in sorted order for the comparison below, and a failed assertion shows up in the
	// status.
	std::ofstream(dir + "/check.py") << "import glob, subprocess, sys, zipfile\n"
		"files = sorted(glob.glob('data/ntsc-final/ui/*.qvui'))\n"
		"print(' '.join(f.split('/')[-1] for f in files))\n"
		"for f in files:\n"
		"  assert subprocess.run(['unzip', '-tq', f], capture_output=True).returncode == 0, f\n"
		"  r = subprocess.run([sys.executable, '" + std::string(QV_SOURCE_DIR) +
		"/tests/fixtures/typed_archive_check.py', f], capture_output=True, text=True)\n"
		"  assert r.returncode == 0, (f, r.stdout)\n"
		"  z = zipfile.ZipFile(f)\n"
		"  assert z.read('ui.ini').decode().startswith('[ui]\\ncatalog_id = base:'), f\n";
	int rc = -1;
	const std::string listed = programrun::output("cd '" + dir + "' && " + std::string(QV_PYTHON3) + " check.py 2>&1", &rc);
	EXPECT_EQ(0, rc) << listed;
	EXPECT_EQ("ui_bg_alt.qvui ui_bg_haze.qvui ui_chrome_frame.qvui ui_deco.qvui ui_dot_tile.qvui ui_grad_bar.qvui "
			  "ui_icon_a.qvui ui_icon_b.qvui ui_icon_c.qvui ui_mirror_tile.qvui ui_noise_lg.qvui ui_noise_sm.qvui "
			  "ui_nuke.qvui ui_particles.qvui ui_stars.qvui\n",
		listed);
	// The listing holds sizes and modification times down to the nanosecond, so a file written
	// again with the same content would still change it.
	const std::string before = programrun::output("cd '" + dir + "' && ls -l --time-style=+%s.%N data/ntsc-final/ui");

	out = s_start(dir);
	// The search text is a prefix, so it matches a count of 1 as well as 10 to 15.
	EXPECT_EQ(out.find("QVGUI emit: qvui written=1"), std::string::npos) << "the second start writes nothing";
	EXPECT_NE(out.find("QVGUI emit: qvui written=0 skipped=15"), std::string::npos) << out;
	EXPECT_EQ(before, programrun::output("cd '" + dir + "' && ls -l --time-style=+%s.%N data/ntsc-final/ui"));

	// Just the archive folder goes; what the earlier starts left elsewhere in the directory stays,
	// so this is a later start and not another first one.
	programrun::output("rm -rf '" + dir + "/data/ntsc-final/ui'");
	out = s_start(dir);
	EXPECT_NE(out.find("QVGUI emit: qvui written=15 skipped=0 failed=0 total=15"), std::string::npos) << out;
	EXPECT_NE(out.find("late init complete -- 15 from .qvui, 0 procedural"), std::string::npos) << out;
	EXPECT_EQ(out.find("still missing"), std::string::npos);
	EXPECT_EQ(out.find("ZIPs missing"), std::string::npos) << "the GUI frame's check finds them all present";
	// compare gives 0 for equal strings, so the folder must hold exactly 15 entries.
	EXPECT_EQ(0, programrun::output("ls '" + dir + "/data/ntsc-final/ui' | wc -l").compare("15\n")) << "written again";
}
