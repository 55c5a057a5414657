// The skin editor's dialogs and files on the real canvas, quantiser, file
// layer, mod manager and catalog, in a fresh folder that is the base folder
// and whose "mods" is the manager's mods folder: the saved mod folder (the
// TGA read back by python3 PIL equal to the composite, "skin.ini" and
// "mod.json" read by python), its registration at once and again after a
// restart, names that give no slug, export names and the PNG written, the
// import's sizing, nearest sampling and layer limit, and the conversion's
// preview and Apply. The dialogs themselves run on the headless GUI inside
// the modding hub, whose skin editor page is replaced through the linker's
// wrapping by a page that draws only the dialogs; the editor's two facts
// (the body being edited, the selected row) come from the test the same way.
#include "qvgui_fixture.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "catalogmgr.h"
#include "config.h"
#include "fs.h"
#include "gbi.h"
#include "lib/model.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "program_run.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_skin_canvas.h"
#include "qvgui_skin_editor_dialogs.h"
#include "qvgui_skin_quantize.h"
#include "qvgui_skin_uv.h"
#include "system.h"

namespace {

std::vector<s32> s_Sounds;
std::string s_Body;          /* what the editor reports as the body being edited */
const char *s_Row = nullptr; /* the selected row's name, null for none */
float s_Scale = 1.0f;

} // namespace

extern "C" {
void __real_qvguiPlaySound(s32 id);
void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

/* The skin editor's page: a paint session's dialogs, nothing else. */
void __real_qvguiSkinEditorRender(float w, float h, float scale);
void __wrap_qvguiSkinEditorRender(float w, float h, float scale)
{
	(void)w;
	(void)h;
	s_Scale = scale;
	skinEditorRenderDialogs(scale);
}
void __real_qvguiSkinEditorRefresh(void);
void __wrap_qvguiSkinEditorRefresh(void)
{
}
void __real_qvguiSkinEditorDismissTransientUi(void);
void __wrap_qvguiSkinEditorDismissTransientUi(void)
{
	skinEditorDismissDialogs();
}
int __real_qvguiSkinEditorTryConsumeHubEscape(void);
int __wrap_qvguiSkinEditorTryConsumeHubEscape(void)
{
	return 0;
}
}

const char *__wrap__Z26skinEditorGetPreviewBodyIdv(void) __asm__("__wrap__Z26skinEditorGetPreviewBodyIdv");
const char *__wrap__Z26skinEditorGetPreviewBodyIdv(void)
{
	return s_Body.c_str();
}
const char *__wrap__Z29skinEditorGetSelectedCharNamev(void) __asm__("__wrap__Z29skinEditorGetSelectedCharNamev");
const char *__wrap__Z29skinEditorGetSelectedCharNamev(void)
{
	return s_Row;
}

namespace {

int sh(const std::string &cmd)
{
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string py(const std::string &script, const std::string &args)
{
	return programrun::output(std::string(QV_PYTHON3) + " -c \"" + script + "\" " + args);
}

bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

/* Every file below dir, one relative path a line, sorted. */
std::string tree(const std::string &dir)
{
	return programrun::output("cd '" + dir + "' && find . -type f | sort");
}

/* A fresh folder that is the base folder and the current directory, with
 * the mod manager started on its "mods" and a 64 x 64 canvas. */
class SkinFiles {
public:
	std::string root, oldCwd;
	std::vector<std::string> args;
	std::vector<char *> argv;

	void setUp(const char *name)
	{
		char t[] = "/tmp/qv_skindialogs_XXXXXX";
		root = mkdtemp(t);
		char cwd[PATH_MAX];
		oldCwd = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
		ASSERT_EQ(0, chdir(root.c_str()));
		ASSERT_EQ(0, sh("mkdir -p mods save"));
		std::ofstream(std::string("mods/") + modMigrateSentinelName()) << "done\n";
		args = { name, "--savedir", root + "/save", "--basedir", root };
		for (std::string &s : args) {
			argv.push_back(s.data());
		}
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		modmgrShutdown();
		configSetFromString("Mods.EnabledMods", "");
		assetCatalogInit();
		modmgrInit();
		s_Sounds.clear();
		s_Body = "ASSET_BODY_TEST";
		s_Row = nullptr;
		skinEditorDismissDialogs();
		skinEditorDialogsNewSkinReset();
		ASSERT_EQ(0, skinCanvasCreate(64, 64));
		ASSERT_EQ(1, skinCanvasAddLayer());
	}
	void tearDown()
	{
		skinEditorDismissDialogs();
		skinEditorDialogsNewSkinReset();
		skinCanvasDestroy();
		modmgrShutdown();
		EXPECT_EQ(0, chdir(oldCwd.c_str()));
		sh("rm -rf '" + root + "'");
	}
	/* Paints layer 1 with a pattern that follows the position, some of it half transparent. */
	void paint(u8 seed)
	{
		const int w = skinCanvasGetWidth(), h = skinCanvasGetHeight();
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++) {
				if ((x + y) % 5 != 0) {
					skinCanvasSetPixel(x, y, (u8)(x * 4 + seed), (u8)(y * 4), (u8)(x ^ y), (u8)((x * 7) % 2 ? 255 : 128));
				}
			}
		}
	}
	std::vector<u8> composite()
	{
		skinCanvasUpdate();
		const u8 *c = skinCanvasGetCompositePixels();
		return std::vector<u8>(c, c + (size_t)skinCanvasGetWidth() * skinCanvasGetHeight() * 4);
	}
	/* An image written by PIL whose pixel (x, y) is (x % 256, y % 256, 100 + 2 (x / 256) + y / 256, 255 - (x + y) % 7). */
	std::string png(const std::string &name, int w, int h)
	{
		const std::string path = root + "/" + name;
		EXPECT_EQ(0, sh(std::string(QV_PYTHON3) + " -c \"import sys; from PIL import Image; w,h=int(sys.argv[2]),int(sys.argv[3]); "
			"im=Image.new('RGBA',(w,h)); im.putdata([(x%256,y%256,100+2*(x//256)+y//256,255-(x+y)%7) for y in range(h) "
			"for x in range(w)]); im.save(sys.argv[1])\" '" + path + "' " + std::to_string(w) + " " + std::to_string(h)));
		return path;
	}
	/* The RGBA bytes PIL reads from an image file, as hex. */
	std::string pilHex(const std::string &path)
	{
		return py("import sys; from PIL import Image; im=Image.open(sys.argv[1]); print(*im.size, im.mode, "
			"im.convert('RGBA').tobytes().hex())", "'" + path + "'");
	}
	static std::string hex(const std::vector<u8> &v)
	{
		static const char d[] = "0123456789abcdef";
		std::string s;
		for (u8 b : v) {
			s += d[b >> 4];
			s += d[b & 15];
		}
		return s;
	}
};

class SkinDialogFiles : public ::testing::Test, public SkinFiles {
protected:
	void SetUp() override
	{
		setUp("qv_gui_skindialogs_test");
	}
	void TearDown() override
	{
		tearDown();
	}
};

// [SECTION] save

TEST_F(SkinDialogFiles, SaveWritesTheModFolderAndRegistersTheSkinAtOnce)
{
	ASSERT_EQ(0, skinCanvasCreate(256, 256));
	ASSERT_EQ(1, skinCanvasAddLayer());
	paint(3);
	const std::vector<u8> expect = composite();
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(saveSkinAsMod("My Cool Skin!", "ASSET_BODY_TEST"));
	const std::string mod = root + "/mods/my-cool-skin";
	const std::string folder = mod + "/skins/my-cool-skin";
	// The catalog and the log name the folder as the mod manager names its mods folder.
	const std::string named = std::string(modmgrGetModsDir()) + "/my-cool-skin";
	EXPECT_EQ("./mod.json\n./skins/my-cool-skin/skin.ini\n./skins/my-cool-skin/texture.tga\n", tree(mod));

	// The TGA: the 18-byte header of the format, then the composite as BGRA rows from the top.
	const std::string tga = programrun::readFile(folder + "/texture.tga");
	ASSERT_EQ(18u + 262144u, tga.size());
	const u8 header[18] = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 40 };
	EXPECT_EQ(0, memcmp(header, tga.data(), 18));
	bool same = true;
	for (size_t i = 0; i < 65536 && same; i++) {
		const u8 *p = (const u8 *)tga.data() + 18 + i * 4;
		same = p[0] == expect[i * 4 + 2] && p[1] == expect[i * 4 + 1] && p[2] == expect[i * 4] && p[3] == expect[i * 4 + 3];
	}
	EXPECT_TRUE(same);
	EXPECT_EQ("256 256 RGBA " + hex(expect) + "\n", pilHex(folder + "/texture.tga"));

	// "skin.ini": the five lines and the id the folder scan registers it by; "mod.json" for the mod manager.
	EXPECT_EQ("[skin]\ntype = skin\nname = My Cool Skin!\ntarget = ASSET_BODY_TEST\ntexture_file = texture.tga\n"
			  "catalog_id = mod:my-cool-skin\n",
		programrun::readFile(folder + "/skin.ini"));
	EXPECT_EQ("My Cool Skin! ASSET_BODY_TEST texture.tga mod:my-cool-skin\n",
		py("import configparser,sys; c=configparser.ConfigParser(interpolation=None); c.read(sys.argv[1]); s=c['skin']; "
		   "print(s['name'], s['target'], s['texture_file'], s['catalog_id'])", "'" + folder + "/skin.ini'"));
	EXPECT_EQ("user.my-cool-skin.skin My Cool Skin! True\n",
		py("import json,sys; m=json.load(open(sys.argv[1])); print(m['id'], m['name'], m['enabled'])",
			"'" + mod + "/mod.json'"));

	const asset_entry *e = assetCatalogResolve("mod:my-cool-skin");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_SKIN, e->type);
	EXPECT_STREQ("ASSET_BODY_TEST", e->ext.skin.target_id);
	EXPECT_EQ(1, e->enabled);
	EXPECT_EQ(0, e->bundled);
	EXPECT_EQ(named + "/skins/my-cool-skin", e->dirpath);
	EXPECT_EQ(named + "/skins/my-cool-skin/texture.tga", e->ext.skin.texture_file);
	EXPECT_EQ(1, guitest::logCount("skin_editor: registered 'mod:my-cool-skin' targeting 'ASSET_BODY_TEST'", since));
	EXPECT_EQ(1, guitest::logCount(("skin_editor: saved mod to '" + named + "'").c_str(), since));
	// Enabled in the mod manager, so the next start loads it.
	s32 index = -1;
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		if (strcmp(modmgrGetModId(i), "user.my-cool-skin.skin") == 0) {
			index = i;
		}
	}
	ASSERT_GE(index, 0);
	EXPECT_EQ(1, modmgrGetModEnabled(index));
}

TEST_F(SkinDialogFiles, SavedSkinIsInTheCatalogAgainAfterARestart)
{
	paint(9);
	ASSERT_TRUE(saveSkinAsMod("My Cool Skin!", "ASSET_BODY_TEST"));
	// A new start: the catalog from nothing, the mod manager's start and the boot's component scan.
	modmgrShutdown();
	assetCatalogInit();
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:my-cool-skin"));
	modmgrInit();
	const char *mods = modmgrGetModsDir();
	ASSERT_NE(nullptr, mods);
	assetCatalogScanComponents(mods);
	const asset_entry *e = assetCatalogResolve("mod:my-cool-skin");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_SKIN, e->type);
	EXPECT_STREQ("ASSET_BODY_TEST", e->ext.skin.target_id);
	EXPECT_EQ(1, assetCatalogIsEnabled("mod:my-cool-skin"));
	EXPECT_NE(nullptr, strstr(e->ext.skin.texture_file, "texture.tga")) << e->ext.skin.texture_file;
}

TEST_F(SkinDialogFiles, NamesWithoutASlugAndMissingPartsFailAndWriteNothing)
{
	paint(1);
	const std::string before = tree(root + "/mods");
	const struct {
		const char *name, *body;
	} cases[] = {
		{ "!!", "ASSET_BODY_TEST" },
		{ "", "ASSET_BODY_TEST" },
		{ "?*/\\..", "ASSET_BODY_TEST" },
		{ "Good Name", "" },
		{ nullptr, "ASSET_BODY_TEST" },
		{ "Good Name", nullptr },
	};
	for (const auto &c : cases) {
		EXPECT_FALSE(saveSkinAsMod(c.name, c.body)) << (c.name ? c.name : "(null)");
		EXPECT_EQ(before, tree(root + "/mods")) << (c.name ? c.name : "(null)");
	}
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:"));
	// No canvas: nothing to save.
	skinCanvasDestroy();
	EXPECT_FALSE(saveSkinAsMod("Good Name", "ASSET_BODY_TEST"));
	EXPECT_EQ(before, tree(root + "/mods"));
}

TEST_F(SkinDialogFiles, SlugsAndSavingTwiceOverwrites)
{
	const struct {
		const char *name, *slug;
	} cases[] = {
		{ "My Cool Skin!", "my-cool-skin" },
		{ "A_b-C 9", "a_b-c-9" },
		{ "  x  ", "--x--" },
		{ "\xc3\xa9t\xc3\xa9", "t" },
	};
	for (const auto &c : cases) {
		char slug[64];
		skinEditorSlug(c.name, slug, sizeof(slug));
		EXPECT_STREQ(c.slug, slug) << c.name;
	}
	// A long name: the id "mod:<slug>" still fits the catalog's 63 characters.
	const std::string longName(80, 'a');
	paint(2);
	ASSERT_TRUE(saveSkinAsMod(longName.c_str(), "ASSET_BODY_TEST"));
	const std::string id = "mod:" + std::string(59, 'a');
	EXPECT_NE(nullptr, assetCatalogResolve(id.c_str()));
	EXPECT_TRUE(exists(root + "/mods/" + std::string(59, 'a') + "/skins/" + std::string(59, 'a') + "/texture.tga"));

	ASSERT_TRUE(saveSkinAsMod("Twice", "ASSET_BODY_A"));
	const std::string folder = root + "/mods/twice/skins/twice";
	const std::string first = programrun::readFile(folder + "/texture.tga");
	skinCanvasSetPixel(5, 5, 1, 2, 3, 255);
	ASSERT_TRUE(saveSkinAsMod("Twice", "ASSET_BODY_B"));
	const std::string second = programrun::readFile(folder + "/texture.tga");
	ASSERT_EQ(first.size(), second.size());
	EXPECT_NE(first, second);
	const size_t at = 18 + (5 * 64 + 5) * 4;
	EXPECT_EQ(std::string("\x03\x02\x01\xff", 4), second.substr(at, 4));
	EXPECT_NE(std::string::npos, programrun::readFile(folder + "/skin.ini").find("target = ASSET_BODY_B\n"));
	EXPECT_STREQ("ASSET_BODY_B", assetCatalogResolve("mod:twice")->ext.skin.target_id);
}

TEST_F(SkinDialogFiles, WriteTgaRefusesWhatItCannotWrite)
{
	const u8 px[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_TRUE(writeTga((root + "/two.tga").c_str(), px, 2, 1));
	EXPECT_EQ(std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x20\x28\x03\x02\x01\x04\x07\x06\x05\x08", 26),
		programrun::readFile(root + "/two.tga"));
	EXPECT_FALSE(writeTga((root + "/none.tga").c_str(), px, 0, 1));
	EXPECT_FALSE(writeTga((root + "/none.tga").c_str(), nullptr, 2, 1));
	EXPECT_FALSE(writeTga((root + "/no/such/dir/x.tga").c_str(), px, 2, 1));
	EXPECT_FALSE(exists(root + "/none.tga"));
}

// [SECTION] export

TEST_F(SkinDialogFiles, ExportNames)
{
	const std::string n499(499, 'n'), n500(500, 'n'), n503(503, 'n');
	const struct {
		std::string name;
		bool ok;
		std::string path;
	} cases[] = {
		{ "front", true, "exports/front.png" },
		{ "front.PNG", true, "exports/front.PNG.png" },
		{ "a.png", true, "exports/a.png" },
		{ ".png", true, "exports/.png" },
		{ "x.pn", true, "exports/x.pn.png" },
		{ n499, true, "exports/" + n499 + ".png" },  // 507 + 4 = 511 characters still fit
		{ n500, true, "exports/" + n500 },           // no room left for the extension
		{ n503, true, "exports/" + n503 },
		{ std::string(504, 'n'), false, "" },        // longer than a path may be
		{ "../x", false, "" },
		{ "..", false, "" },
		{ "sub/x", false, "" },
		{ "a\\b", false, "" },
		{ "/abs", false, "" },
		{ "tab\there", false, "" },
		{ "", false, "" },
	};
	for (const auto &c : cases) {
		char out[512];
		EXPECT_EQ(c.ok, skinEditorExportPath(c.name.c_str(), out, sizeof(out))) << c.name;
		EXPECT_EQ(c.path, std::string(out)) << c.name;
	}
	char small[8];
	EXPECT_FALSE(skinEditorExportPath("front", small, sizeof(small)));
}

TEST_F(SkinDialogFiles, ExportWritesThePngUnderTheBaseFolder)
{
	paint(5);
	const std::vector<u8> expect = composite();
	const u32 since = sysLogEntryGetSequence();
	// Mode 0 without a body is the clean image; mode 1 is always clean.
	s_Body.clear();
	ASSERT_TRUE(exportSkinTemplate("front", 0));
	EXPECT_EQ("64 64 RGBA " + hex(expect) + "\n", pilHex(root + "/exports/front.png"));
	EXPECT_EQ(1, guitest::logCount(("skin_editor: exported template to '" + root + "/exports/front.png' (64x64)").c_str(),
		since));
	s_Body = "ASSET_BODY_TEST";
	ASSERT_TRUE(exportSkinTemplate("front.PNG", 1));
	EXPECT_EQ("64 64 RGBA " + hex(expect) + "\n", pilHex(root + "/exports/front.PNG.png"));
	// A body the catalog does not know has no outline: the template is the clean image too.
	ASSERT_TRUE(exportSkinTemplate("a.png", 0));
	EXPECT_EQ("64 64 RGBA " + hex(expect) + "\n", pilHex(root + "/exports/a.png"));
	EXPECT_EQ("./a.png\n./front.PNG.png\n./front.png\n", tree(root + "/exports"));

	// Refused names write nothing, inside or outside "exports".
	const std::string outside = tree(root);
	for (const char *bad : { "../x", "", "sub/x", "..", "a\\b" }) {
		EXPECT_FALSE(exportSkinTemplate(bad, 1)) << bad;
	}
	EXPECT_FALSE(exportSkinTemplate(nullptr, 1));
	EXPECT_EQ(outside, tree(root));
	// Without a canvas there is nothing to export.
	skinCanvasDestroy();
	EXPECT_FALSE(exportSkinTemplate("later", 1));
	EXPECT_FALSE(exists(root + "/exports/later.png"));
}

/* A body model of one display-list node whose vertices sit at the given texels (texture coordinates in 1/32 texel). */
struct OutlineBody {
	modelnode root{}, dl{};
	modelrodata rootData{}, dlData{};
	std::vector<Vtx> verts;
	modeldef def{};

	OutlineBody(const char *id, std::vector<std::pair<int, int>> texels)
	{
		for (auto [x, y] : texels) {
			Vtx v{};
			v.s = (s16)(32 * x);
			v.t = (s16)(32 * y);
			verts.push_back(v);
		}
		root.type = MODELNODETYPE_POSITION;
		root.rodata = &rootData;
		root.child = &dl;
		dl.type = MODELNODETYPE_DL;
		dl.parent = &root;
		dl.rodata = &dlData;
		dlData.dl.vertices = verts.data();
		dlData.dl.numvertices = (s16)verts.size();
		def.rootnode = &root;
		catalogManagerBodyShutdown();
		EXPECT_NE(nullptr, assetCatalogRegisterBody(id, 160, 0, 0, 0));
		body_data_t rec{};
		rec.modeldef = &def;
		catalogManagerRegisterBody(id, &rec);
	}
	~OutlineBody()
	{
		skinUvClear();
		catalogManagerBodyShutdown();
	}
};

TEST_F(SkinDialogFiles, TemplateBurnsTheOutlineInAtTheProjectedPixels)
{
	// On the 64 x 64 canvas texel (x, y) is pixel (x, y): a right triangle, its long side walked by Bresenham.
	OutlineBody body("mod:uvbody", { { 0, 0 }, { 10, 0 }, { 10, 5 } });
	s_Body = "mod:uvbody";
	ASSERT_TRUE(exportSkinTemplate("uv", 0));
	EXPECT_EQ(3, skinUvGetNumLines());
	// Every line tints its pixels once more: over the white composite red is 153 after one line, 91 where two meet.
	const int diagonal[11][2] = { { 10, 5 }, { 9, 4 }, { 8, 4 }, { 7, 3 }, { 6, 3 }, { 5, 2 }, { 4, 2 }, { 3, 1 },
		{ 2, 1 }, { 1, 0 }, { 0, 0 } };
	std::string want;
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 64; x++) {
			int lines = (y == 0 && x <= 10) + (x == 10 && y <= 5);
			for (const auto &d : diagonal) {
				lines += d[0] == x && d[1] == y;
			}
			if (lines) {
				want += std::to_string(x) + "," + std::to_string(y) + (lines == 1 ? ":153 " : lines == 2 ? ":91 " : ":?");
			}
		}
	}
	EXPECT_EQ(want + "\n", py("import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert('RGBA'); "
		"print(''.join('%d,%d:%d ' % (x, y, im.getpixel((x, y))[0]) for y in range(64) for x in range(64) "
		"if im.getpixel((x, y)) != (255, 255, 255, 255) and im.getpixel((x, y))[1:] == (255, 255, 255)))",
		"'" + root + "/exports/uv.png'"));
	// Clean: the composite alone.
	ASSERT_TRUE(exportSkinTemplate("uv_clean", 1));
	EXPECT_EQ("1\n", py("import sys; from PIL import Image; print(len(set(Image.open(sys.argv[1]).getdata())))",
		"'" + root + "/exports/uv_clean.png'"));
}

// [SECTION] import

TEST_F(SkinDialogFiles, ImportTakesEveryEighthPixelOf512Into64)
{
	const std::string path = png("big.png", 512, 512);
	const u32 since = sysLogEntryGetSequence();
	importImageToLayer(path.c_str());
	EXPECT_STREQ("Imported 512x512 -> 64x64", skinEditorGetImportStatus());
	ASSERT_EQ(3, skinCanvasGetNumLayers());
	EXPECT_EQ(2, skinCanvasGetActiveLayer());
	EXPECT_STREQ("Layer 2", skinCanvasGetLayerName(2));
	int wrong = 0;
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 64; x++) {
			u8 r, g, b, a;
			skinCanvasGetPixel(x, y, &r, &g, &b, &a);
			const int sx = x * 8, sy = y * 8;
			wrong += r != sx % 256 || g != sy % 256 || b != 100 + 2 * (sx / 256) + sy / 256 || a != 255 - (sx + sy) % 7;
		}
	}
	EXPECT_EQ(0, wrong);
	EXPECT_EQ(1, guitest::logCount(("skin_editor: imported '" + path + "' (512x512 -> 64x64)").c_str(), since));
}

TEST_F(SkinDialogFiles, ImportSamplesNearestAcrossOtherSizes)
{
	const struct {
		int iw, ih;
	} cases[] = { { 100, 30 }, { 1, 1 }, { 64, 64 }, { 300, 7 } };
	for (const auto &c : cases) {
		const std::string path = png("s.png", c.iw, c.ih);
		importImageToLayer(path.c_str());
		const std::string want = "Imported " + std::to_string(c.iw) + "x" + std::to_string(c.ih) + " -> 64x64";
		EXPECT_EQ(want, skinEditorGetImportStatus());
		int wrong = 0;
		for (int y = 0; y < 64; y++) {
			for (int x = 0; x < 64; x++) {
				u8 r, g, b, a;
				skinCanvasGetPixel(x, y, &r, &g, &b, &a);
				const int sx = std::min(x * c.iw / 64, c.iw - 1), sy = std::min(y * c.ih / 64, c.ih - 1);
				wrong += r != sx % 256 || g != sy % 256 || b != 100 + 2 * (sx / 256) + sy / 256 || a != 255 - (sx + sy) % 7;
			}
		}
		EXPECT_EQ(0, wrong) << c.iw << "x" << c.ih;
		ASSERT_EQ(0, skinCanvasRemoveLayer(skinCanvasGetActiveLayer()));
	}
}

TEST_F(SkinDialogFiles, ImportFailuresLeaveTheCanvasAsItWas)
{
	const std::string ok = png("ok.png", 8, 8);
	std::ofstream(root + "/junk.png", std::ios::binary) << "not an image at all";
	std::ofstream(root + "/empty.png", std::ios::binary);
	// Wide but small on disk: refused from its size alone.
	const std::string wide = png("wide.png", 8193, 2);
	const std::string tall = png("tall.png", 2, 8193);
	const std::string edge = png("edge.png", 8192, 1);
	// Above 64 MiB on disk, whatever it holds.
	ASSERT_EQ(0, sh("cp '" + ok + "' huge.png && truncate -s 67108865 huge.png"));
	const struct {
		std::string path;
		const char *status; /* a prefix */
		bool imported;
	} cases[] = {
		{ root + "/missing.png", "Failed: ", false },
		{ root + "/junk.png", "Failed: ", false },
		{ root + "/empty.png", "Failed: ", false },
		{ root, "Failed: ", false },
		{ wide, "Failed: image too large", false },
		{ tall, "Failed: image too large", false },
		{ root + "/huge.png", "Failed: image too large", false },
		{ edge, "Imported 8192x1 -> 64x64", true },
	};
	for (const auto &c : cases) {
		const s32 layers = skinCanvasGetNumLayers();
		importImageToLayer(c.path.c_str());
		EXPECT_EQ(0, strncmp(c.status, skinEditorGetImportStatus(), strlen(c.status)))
			<< c.path << ": " << skinEditorGetImportStatus();
		EXPECT_EQ(layers + (c.imported ? 1 : 0), skinCanvasGetNumLayers()) << c.path;
	}
	// An empty path does nothing at all, the status included.
	importImageToLayer("");
	EXPECT_STREQ("Imported 8192x1 -> 64x64", skinEditorGetImportStatus());
}

TEST_F(SkinDialogFiles, ImportWithEightLayersReportsMaxLayers)
{
	while (skinCanvasGetNumLayers() < 8) {
		ASSERT_GE(skinCanvasAddLayer(), 0);
	}
	skinCanvasSetActiveLayer(3);
	const std::vector<u8> before = composite();
	importImageToLayer(png("ok.png", 16, 16).c_str());
	EXPECT_STREQ("Max layers reached", skinEditorGetImportStatus());
	EXPECT_EQ(8, skinCanvasGetNumLayers());
	EXPECT_EQ(3, skinCanvasGetActiveLayer());
	EXPECT_EQ(before, composite());
}

// [SECTION] convert

TEST_F(SkinDialogFiles, ConvertPreviewIsTheQuantisedCompositeAndApplyWritesTheActiveLayer)
{
	paint(7);
	const std::vector<u8> comp = composite();
	const struct {
		int colours, dither;
	} cases[] = { { 16, 0 }, { 16, 1 }, { 16, 2 }, { 32, 2 }, { 256, 1 } };
	for (const auto &c : cases) {
		skinEditorOpenDownrezDialog();
		skinEditorSetDownrezOptions(c.colours, c.dither);
		downrezGeneratePreview();
		int w = 0, h = 0;
		const u8 *preview = skinEditorGetDownrezPreview(&w, &h);
		ASSERT_NE(nullptr, preview);
		ASSERT_EQ(64, w);
		ASSERT_EQ(64, h);
		std::vector<u8> want(comp.size());
		skinQuantize(comp.data(), want.data(), 64, 64, c.colours, c.dither);
		EXPECT_EQ(0, memcmp(want.data(), preview, want.size())) << c.colours << " " << c.dither;
	}
	// Apply: an undo step, the preview over the active layer (16 colours at most), the dialog closed.
	skinEditorOpenDownrezDialog();
	skinEditorSetDownrezOptions(16, 2);
	downrezGeneratePreview();
	const u32 since = sysLogEntryGetSequence();
	const std::vector<u8> layerBefore(skinCanvasGetActivePixels(), skinCanvasGetActivePixels() + 64 * 64 * 4);
	skinEditorApplyDownrez();
	EXPECT_FALSE(skinEditorDownrezDialogIsOpen());
	EXPECT_EQ(std::vector<s32>{ 14 }, s_Sounds);
	std::vector<u32> colours;
	const u8 *layer = skinCanvasGetActivePixels();
	for (int i = 0; i < 64 * 64; i++) {
		colours.push_back((u32)layer[i * 4] << 16 | (u32)layer[i * 4 + 1] << 8 | layer[i * 4 + 2]);
	}
	std::sort(colours.begin(), colours.end());
	colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
	EXPECT_LE(colours.size(), 17u); // 16 and the black of transparent pixels
	EXPECT_EQ(1, guitest::logCount("skin_editor: QV style applied to layer 1 (16 colors, dither 2) -> ", since));
	ASSERT_EQ(0, skinCanvasUndo());
	EXPECT_EQ(0, memcmp(layerBefore.data(), skinCanvasGetActivePixels(), layerBefore.size()));
	// The preview goes with its dialog.
	skinEditorDismissDialogs();
	EXPECT_EQ(nullptr, skinEditorGetDownrezPreview(nullptr, nullptr));
	// Apply without a preview only takes its undo step.
	skinEditorOpenDownrezDialog();
	skinEditorApplyDownrez();
	EXPECT_EQ(0, memcmp(layerBefore.data(), skinCanvasGetActivePixels(), layerBefore.size()));
	EXPECT_EQ(0, skinCanvasUndo());
}

TEST_F(SkinDialogFiles, DismissClosesAllFourAndFreesThePreview)
{
	skinEditorOpenSaveDialog("Body One");
	skinEditorOpenImportDialog();
	skinEditorOpenDownrezDialog();
	skinEditorOpenExportDialog("Body One");
	downrezGeneratePreview();
	ASSERT_NE(nullptr, skinEditorGetDownrezPreview(nullptr, nullptr));
	EXPECT_TRUE(skinEditorSaveDialogIsOpen() && skinEditorImportDialogIsOpen() && skinEditorDownrezDialogIsOpen()
		&& skinEditorExportDialogIsOpen());
	skinEditorDismissDialogs();
	EXPECT_FALSE(skinEditorSaveDialogIsOpen());
	EXPECT_FALSE(skinEditorImportDialogIsOpen());
	EXPECT_FALSE(skinEditorDownrezDialogIsOpen());
	EXPECT_FALSE(skinEditorExportDialogIsOpen());
	int w = -1, h = -1;
	EXPECT_EQ(nullptr, skinEditorGetDownrezPreview(&w, &h));
	EXPECT_EQ(0, w);
	EXPECT_EQ(0, h);
}

// [SECTION] the dialogs on the GUI

class SkinDialogs : public guitest::GuiTest, public SkinFiles {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		setUp("qv_gui_skindialogs_test");
		inputCtxPush(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		qvguiModdingHubShowTool(5);
		frames(6);
		s_Sounds.clear();
	}
	void TearDown() override
	{
		qvguiModdingHubHide();
		inputCtxPopDeferred(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		tearDown();
		GuiTest::TearDown();
	}
	void frames(s32 n = 1)
	{
		for (s32 i = 0; i < n; i++) {
			guitest::frame();
		}
	}
	/* Clicks a dialog's item as a mouse would; false when it is not drawn. */
	bool click(const char *window, const char *label)
	{
		frames(2);
		QvguiRecItem it;
		if (!qvguiItemRecFind(window, label, &it)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		frames();
		io.AddMouseButtonEvent(0, true);
		frames();
		io.AddMouseButtonEvent(0, false);
		frames();
		return true;
	}
	/* Types into the text field with that label, after selecting what it holds. */
	bool type(const char *window, const char *label, const char *text)
	{
		if (!click(window, label)) {
			return false;
		}
		ImGuiIO &io = ImGui::GetIO();
		io.AddKeyEvent(ImGuiMod_Ctrl, true);
		io.AddKeyEvent(ImGuiKey_A, true);
		frames();
		io.AddKeyEvent(ImGuiKey_A, false);
		io.AddKeyEvent(ImGuiMod_Ctrl, false);
		frames();
		io.AddInputCharactersUTF8(text);
		frames(2);
		return true;
	}
	bool drawn(const char *window, const char *label)
	{
		frames(2);
		QvguiRecItem it;
		return qvguiItemRecFind(window, label, &it) != 0;
	}
};

TEST_F(SkinDialogs, SaveDialogSavesWithTheTypedNameAndCloses)
{
	s_Row = "ASSET_BODY_TEST";
	skinEditorOpenSaveDialog(s_Row);
	ASSERT_TRUE(drawn("Save Skin as Mod", "Save"));
	// "!!" has no slug: the dialog stays open with the failure and sound 4.
	ASSERT_TRUE(type("Save Skin as Mod", "skin_save_name", "!!"));
	ASSERT_TRUE(click("Save Skin as Mod", "Save"));
	bool ok = true;
	EXPECT_STREQ("Save failed!", skinEditorGetSaveStatus(&ok));
	EXPECT_FALSE(ok);
	EXPECT_TRUE(skinEditorSaveDialogIsOpen());
	EXPECT_EQ(1, guitest::countOf(s_Sounds, 4));
	EXPECT_EQ(std::string("./") + modMigrateSentinelName() + "\n", tree(root + "/mods"));

	ASSERT_TRUE(type("Save Skin as Mod", "skin_save_name", "My Cool Skin!"));
	ASSERT_TRUE(click("Save Skin as Mod", "Save"));
	EXPECT_STREQ("Saved as mod:My Cool Skin!", skinEditorGetSaveStatus(&ok));
	EXPECT_TRUE(ok);
	EXPECT_FALSE(skinEditorSaveDialogIsOpen());
	EXPECT_EQ(1, guitest::countOf(s_Sounds, 14));
	EXPECT_FALSE(drawn("Save Skin as Mod", "Save"));
	EXPECT_NE(nullptr, assetCatalogResolve("mod:my-cool-skin"));

	// Opening again keeps the typed name and empties the status; Cancel closes.
	skinEditorOpenSaveDialog(s_Row);
	EXPECT_STREQ("", skinEditorGetSaveStatus(nullptr));
	ASSERT_TRUE(drawn("Save Skin as Mod", "Cancel"));
	ASSERT_TRUE(click("Save Skin as Mod", "Cancel"));
	EXPECT_FALSE(skinEditorSaveDialogIsOpen());
	EXPECT_FALSE(drawn("Save Skin as Mod", "Cancel"));
}

TEST_F(SkinDialogs, ProposedNamesAndTheNewSkinReset)
{
	s_Row = "Body One";
	skinEditorOpenSaveDialog(s_Row);
	skinEditorOpenExportDialog(s_Row);
	frames(2);
	skinEditorDismissDialogs();
	// The proposals are what a save and an export without typing use.
	skinEditorOpenSaveDialog("Other");
	ASSERT_TRUE(click("Save Skin as Mod", "Save"));
	EXPECT_STREQ("Saved as mod:Custom Body One", skinEditorGetSaveStatus(nullptr));
	skinEditorOpenExportDialog("Other");
	ASSERT_TRUE(click("Export Template", "Export"));
	EXPECT_STREQ("Exported to exports/Body_One_template.png", skinEditorGetExportStatus(nullptr));
	EXPECT_TRUE(exists(root + "/exports/Body_One_template.png"));
	skinEditorDialogsClearStatus();
	EXPECT_STREQ("", skinEditorGetSaveStatus(nullptr));
	EXPECT_STREQ("", skinEditorGetExportStatus(nullptr));
	// "New Skin" empties the texts, so the next opening proposes again; no row, no proposal.
	skinEditorDialogsNewSkinReset();
	skinEditorOpenExportDialog(nullptr);
	ASSERT_TRUE(click("Export Template", "Export"));
	EXPECT_STREQ("Export failed!", skinEditorGetExportStatus(nullptr));
	EXPECT_TRUE(skinEditorExportDialogIsOpen());
	EXPECT_EQ(1, guitest::countOf(s_Sounds, 4));
	skinEditorDismissDialogs();
	skinEditorOpenExportDialog("Two Words Here");
	ASSERT_TRUE(click("Export Template", "Export"));
	EXPECT_TRUE(exists(root + "/exports/Two_Words_Here_template.png"));
}

TEST_F(SkinDialogs, ExportDialogWritesTheTypedNameAndKeepsARefusedOneOpen)
{
	s_Row = "Body One";
	skinEditorOpenExportDialog(nullptr);
	ASSERT_TRUE(drawn("Export Template", "Export"));
	ASSERT_TRUE(type("Export Template", "skin_export_name", "front"));
	ASSERT_TRUE(click("Export Template", "Clean (base texture only)"));
	ASSERT_TRUE(click("Export Template", "Export"));
	EXPECT_STREQ("Exported to exports/front", skinEditorGetExportStatus(nullptr));
	EXPECT_TRUE(exists(root + "/exports/front.png"));
	EXPECT_FALSE(skinEditorExportDialogIsOpen());
	EXPECT_EQ(1, guitest::countOf(s_Sounds, 14));
	// A refused name keeps the dialog open with the failure.
	skinEditorOpenExportDialog(nullptr);
	ASSERT_TRUE(type("Export Template", "skin_export_name", "../x"));
	ASSERT_TRUE(click("Export Template", "Export"));
	EXPECT_STREQ("Export failed!", skinEditorGetExportStatus(nullptr));
	EXPECT_FALSE(exists(root + "/x.png"));
}

TEST_F(SkinDialogs, ImportDialogClosesOnSuccessAndStaysOnMaxLayers)
{
	const std::string path = png("ok.png", 16, 16);
	skinEditorOpenImportDialog();
	ASSERT_TRUE(type("Import Image", "skin_import_path", path.c_str()));
	ASSERT_TRUE(click("Import Image", "Import"));
	EXPECT_STREQ("Imported 16x16 -> 64x64", skinEditorGetImportStatus());
	EXPECT_FALSE(skinEditorImportDialogIsOpen());
	EXPECT_EQ(3, skinCanvasGetNumLayers());
	EXPECT_EQ(1, guitest::countOf(s_Sounds, 14));

	while (skinCanvasGetNumLayers() < 8) {
		ASSERT_GE(skinCanvasAddLayer(), 0);
	}
	skinEditorOpenImportDialog();
	EXPECT_STREQ("", skinEditorGetImportStatus());
	ASSERT_TRUE(click("Import Image", "Import"));
	EXPECT_STREQ("Max layers reached", skinEditorGetImportStatus());
	EXPECT_TRUE(skinEditorImportDialogIsOpen());
	EXPECT_EQ(1, guitest::countOf(s_Sounds, 4));
	// A failed decode also keeps it open; Cancel closes.
	ASSERT_TRUE(type("Import Image", "skin_import_path", (root + "/missing.png").c_str()));
	ASSERT_TRUE(click("Import Image", "Import"));
	EXPECT_EQ(0, strncmp("Failed: ", skinEditorGetImportStatus(), 8)) << skinEditorGetImportStatus();
	EXPECT_TRUE(skinEditorImportDialogIsOpen());
	ASSERT_TRUE(click("Import Image", "Cancel"));
	EXPECT_FALSE(skinEditorImportDialogIsOpen());
}

TEST_F(SkinDialogs, ConvertDialogRebuildsThePreviewOncePerClick)
{
	paint(4);
	skinEditorOpenDownrezDialog();
	ASSERT_TRUE(drawn("Convert to QV Style", "Apply"));
	// The first frame builds the default preview: 16 colours with Bayer dithering.
	std::vector<u8> comp = composite(), want(comp.size());
	skinQuantize(comp.data(), want.data(), 64, 64, 16, 1);
	ASSERT_NE(nullptr, skinEditorGetDownrezPreview(nullptr, nullptr));
	EXPECT_EQ(0, memcmp(want.data(), skinEditorGetDownrezPreview(nullptr, nullptr), want.size()));
	ASSERT_TRUE(click("Convert to QV Style", "256 colors (CI8)"));
	skinQuantize(comp.data(), want.data(), 64, 64, 256, 1);
	EXPECT_EQ(0, memcmp(want.data(), skinEditorGetDownrezPreview(nullptr, nullptr), want.size()));
	ASSERT_TRUE(click("Convert to QV Style", "Floyd-Steinberg"));
	skinQuantize(comp.data(), want.data(), 64, 64, 256, 2);
	EXPECT_EQ(0, memcmp(want.data(), skinEditorGetDownrezPreview(nullptr, nullptr), want.size()));
	ASSERT_TRUE(click("Convert to QV Style", "Apply"));
	EXPECT_FALSE(skinEditorDownrezDialogIsOpen());
	EXPECT_EQ(0, memcmp(want.data(), skinCanvasGetActivePixels(), want.size()));
	EXPECT_EQ(nullptr, skinEditorGetDownrezPreview(nullptr, nullptr));
	EXPECT_EQ(1, guitest::countOf(s_Sounds, 14));
	// Reopening starts from 16 colours and Bayer again; Cancel drops the preview and changes nothing.
	const std::vector<u8> layer(skinCanvasGetActivePixels(), skinCanvasGetActivePixels() + want.size());
	skinEditorOpenDownrezDialog();
	ASSERT_TRUE(drawn("Convert to QV Style", "Cancel"));
	comp = composite();
	skinQuantize(comp.data(), want.data(), 64, 64, 16, 1);
	EXPECT_EQ(0, memcmp(want.data(), skinEditorGetDownrezPreview(nullptr, nullptr), want.size()));
	ASSERT_TRUE(click("Convert to QV Style", "Cancel"));
	EXPECT_EQ(nullptr, skinEditorGetDownrezPreview(nullptr, nullptr));
	EXPECT_EQ(0, memcmp(layer.data(), skinCanvasGetActivePixels(), layer.size()));
}

TEST_F(SkinDialogs, HubCloseDismissesTheDialogs)
{
	skinEditorOpenDownrezDialog();
	ASSERT_TRUE(drawn("Convert to QV Style", "Apply"));
	ASSERT_NE(nullptr, skinEditorGetDownrezPreview(nullptr, nullptr));
	// A second dialog asked for meanwhile waits for the first.
	skinEditorOpenSaveDialog(nullptr);
	EXPECT_FALSE(drawn("Save Skin as Mod", "Save"));
	EXPECT_TRUE(drawn("Convert to QV Style", "Apply"));
	ASSERT_TRUE(click("Convert to QV Style", "Cancel"));
	EXPECT_TRUE(drawn("Save Skin as Mod", "Save"));
	skinEditorOpenDownrezDialog();
	qvguiModdingHubHide();
	frames(2);
	EXPECT_FALSE(skinEditorSaveDialogIsOpen());
	EXPECT_FALSE(skinEditorDownrezDialogIsOpen());
	EXPECT_EQ(nullptr, skinEditorGetDownrezPreview(nullptr, nullptr));
	qvguiModdingHubShowTool(5);
	EXPECT_FALSE(drawn("Save Skin as Mod", "Save"));
}

} // namespace
