// The program's language and font archives, as a player's first and later
// starts write them with "--extract-assets-only" on the fixture image with
// all 68 text banks and six fonts: the archives on disk (checked with
// python's zipfile and json, the typed archive checker and netpbm's
// pamfile), the walker registering them in the same boot, the fast-cache
// skip of a later start, the rewrite of one damaged archive, and a bank
// whose stored source does not inflate. The archives the program wrote are
// then walked in this process and read back through the language manifest
// and the font catalog.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "fontcatalog.h"
#include "../catalog/fontcatalog_test_util.h"
#include "langmanifest.h"
#include "loaderwalker.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

int run(const std::string &base, std::string *log)
{
	const std::string cmd = "cd '" + base + "' && timeout 300 '" + romtest::binaryDir() + "/bin/QorvaneVell' --basedir '" +
			base + "' --savedir ./save --extract-assets-only > out.txt 2>&1";
	const int rc = romtest::sh(cmd);
	*log = romtest::readText(base + "/out.txt");
	return rc;
}

bool has(const std::string &log, const std::string &text)
{
	return log.find(text) != std::string::npos;
}

/* Runs a python script (written beside dir) with dir and the typed archive checker as its arguments. */
std::string runPython(const std::string &dir, const std::string &name, const std::string &py)
{
	const std::string script = dir + "/../" + name;
	FILE *f = fopen(script.c_str(), "w");
	if (!f) {
		return "";
	}
	fputs(py.c_str(), f);
	fclose(f);
	std::string out;
	romtest::sh(romtest::python3() + " '" + script + "' '" + dir + "' '" + romtest::sourceDir() +
			"/tests/fixtures/typed_archive_check.py'", &out);
	return out;
}

/* One line per archive of a folder: "<file> <key>=<value> ..." from python's zipfile and json. */
std::string describeLang(const std::string &dir)
{
	const std::string py = "import json, os, subprocess, sys, zipfile\n"
			"d = sys.argv[1]\n"
			"for f in sorted(os.listdir(d)):\n"
			"    if not f.endswith('.qvlang'): continue\n"
			"    p = os.path.join(d, f)\n"
			"    chk = subprocess.run([sys.executable, sys.argv[2], p], capture_output=True, text=True)\n"
			"    with zipfile.ZipFile(p) as z:\n"
			"        m = json.loads(z.read('_meta/manifest.json'))\n"
			"        s = json.loads(z.read('strings.json'))\n"
			"        ini = z.read('lang.ini').decode()\n"
			"    texts = '|'.join(x['text'] for x in s['strings'])\n"
			"    print(f, 'check=%d' % chk.returncode, 'kind=' + m['qv_kind'], 'bank=%d' % m['source_bank'],\n"
			"          'cat=' + m['category'], 'count=%d' % len(s['strings']), 'ini=%d' % ini.count('\\n'),\n"
			"          'texts=' + json.dumps(texts))\n";
	return runPython(dir, "describe_lang.py", py);
}

std::string lineFor(const std::string &listing, const std::string &file)
{
	const size_t at = listing.find(file + " ");
	if (at == std::string::npos) {
		return "";
	}
	return listing.substr(at, listing.find('\n', at) - at);
}

TEST(LangFontProgram, FirstStartWritesLanguageArchivesTheWalkerRegistersThemAndALaterStartSkips)
{
	const std::string base = romtest::cwd() + "/langfont_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romLanguageImage().build());
	const std::string langDir = base + "/data/ntsc-final/lang";

	std::string log;
	ASSERT_EQ(0, run(base, &log)) << log;
	// 67 banks have data (bank 67's file is empty and skipped).
	EXPECT_TRUE(has(log, "romextract qvlang: written=67 skipped=1 failed=0 banks=68 locale=en (out=data/ntsc-final/lang)"))
			<< log;
	EXPECT_TRUE(has(log, "LOADER.UNIVERSAL.OK: kind=lang scanned=67 registered=67 envelope_failures=0 register_failures=0"))
			<< log;
	EXPECT_TRUE(has(log, " lang=67")) << log;

	const std::string listing = describeLang(langDir);
	size_t archives = 0;
	for (size_t at = 0; (at = listing.find(".qvlang ", at)) != std::string::npos; at++) {
		archives++;
	}
	EXPECT_EQ(67u, archives) << listing;
	EXPECT_EQ(std::string::npos, listing.find("check=1")) << listing;
	EXPECT_EQ("base_lang_ame_en.qvlang check=0 kind=lang bank=1 cat=stage count=4 ini=12 "
			  "texts=\"Hello \\\"agent\\\"||Caf\\u00e9\\tbar\\nline|back\\\\slash\"",
			lineFor(listing, "base_lang_ame_en.qvlang"));
	EXPECT_NE(std::string::npos, lineFor(listing, "base_lang_gun_en.qvlang").find("bank=38 cat=system count=6 ini=12"))
			<< listing;
	EXPECT_NE(std::string::npos, listing.find("bank=37 cat=stage count=1")) << listing;
	EXPECT_NE(std::string::npos, listing.find("bank=39 cat=mp_ui count=151")) << listing; // the end credits' texts
	EXPECT_NE(std::string::npos, listing.find("bank=3 cat=stage count=1 ini=12 texts=\"Hi\"")) << listing;
	EXPECT_NE(std::string::npos, listing.find("bank=4 cat=stage count=1 ini=12 texts=\"\"")) << listing;
	// The escape for 0xE9 is written as such in the file.
	std::string raw;
	romtest::sh("unzip -p '" + langDir + "/base_lang_ame_en.qvlang' strings.json", &raw);
	EXPECT_NE(std::string::npos, raw.find("\"Caf\\u00e9\\tbar\\nline\"")) << raw;

	// A later start: the stamp lets the exporter skip, nothing is written.
	std::string before;
	romtest::sh("cd '" + langDir + "' && ls -l --time-style=+%s.%N . | md5sum", &before);
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvlang_strings_json_vzip_v1: fast-cache valid count=67")) << log;
	EXPECT_TRUE(has(log, "romextract qvlang: written=0 skipped=68 failed=0 banks=68 locale=en (out=data/ntsc-final/lang, "
						 "fast-cache)"))
			<< log;
	std::string after;
	romtest::sh("cd '" + langDir + "' && ls -l --time-style=+%s.%N . | md5sum", &after);
	EXPECT_EQ(before, after);

	// An archive without its strings is rewritten, and only that one.
	ASSERT_EQ(0, romtest::sh("cd '" + langDir + "' && zip -q -d base_lang_gun_en.qvlang strings.json"));
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvlang: written=1 skipped=67 failed=0 banks=68")) << log;
	std::string gun;
	romtest::sh("unzip -p '" + langDir + "/base_lang_gun_en.qvlang' strings.json", &gun);
	EXPECT_NE(std::string::npos, gun.find("{ \"index\": 5, \"text\": \"B38 S5\" }")) << gun;
}

TEST(LangFontProgram, ABankThatDoesNotInflateFailsKeepsItsOldArchiveAndTheStamp)
{
	const std::string base = romtest::cwd() + "/langfont_prog_damaged";
	const std::string langDir = base + "/data/ntsc-final/lang";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + langDir + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romLanguageImage(true).build());
	std::string log;
	ASSERT_EQ(0, run(base, &log)) << log;
	ASSERT_TRUE(has(log, "LOUDFAIL.EXTRACT.QVLANG: could not prepare lang source for bank=6 source \"")) << log;
	EXPECT_TRUE(has(log, "romextract qvlang: written=66 skipped=1 failed=1 banks=68")) << log;
	EXPECT_FALSE(romtest::exists(langDir + "/.qvextract-cache"));

	std::string count;
	romtest::sh("cd '" + langDir + "' && ls *.qvlang | wc -l", &count);
	EXPECT_EQ("66\n", count);

	// An archive already in place for bank 6 (file FILE_LCATE): the failed bank leaves it as it is.
	const std::string bank6Path = langDir + "/base_lang_cat_en.qvlang";
	const Bytes old = noiseBytes(300, 6);
	writeBytes(bank6Path, old);
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvlang: written=0 skipped=67 failed=1 banks=68")) << log;
	EXPECT_EQ(old, readBytes(bank6Path));
	EXPECT_FALSE(romtest::exists(langDir + "/.qvextract-cache"));
}

/* One line per font archive: the typed archive check, the metrics as JSON and the atlas through pamfile. */
std::string describeFonts(const std::string &dir)
{
	const std::string py = "import json, os, subprocess, sys, zipfile\n"
			"d = sys.argv[1]\n"
			"for f in sorted(os.listdir(d)):\n"
			"    if not f.endswith('.qvfont'): continue\n"
			"    p = os.path.join(d, f)\n"
			"    chk = subprocess.run([sys.executable, sys.argv[2], p], capture_output=True, text=True)\n"
			"    with zipfile.ZipFile(p) as z:\n"
			"        m = json.loads(z.read('_meta/manifest.json'))\n"
			"        x = json.loads(z.read('font.metrics.json'))\n"
			"        pgm = z.read('glyphs.pgm')\n"
			"    pam = subprocess.run(['pamfile'], input=pgm, capture_output=True)\n"
			"    print(f, 'check=%d' % chk.returncode, 'kind=' + m['qv_kind'], 'face=' + m['face'],\n"
			"          'glyphs=%d' % len(x['glyphs']), 'kerning=%d' % len(x['kerning']), 'pam=%d' % pam.returncode,\n"
			"          pam.stdout.decode().strip().replace(' ', '_'))\n";
	return runPython(dir, "describe_fonts.py", py);
}

std::string bankText(s32 bank, int index)
{
	const u8 *t = g_LangBanks[bank];
	if (!t) {
		return "<unloaded>";
	}
	u64 off;
	memcpy(&off, t + index * 8, 8);
	return off ? (const char *)t + off : "<absent>";
}

TEST(LangFontProgram, FontArchivesOnDiskAndBothKindsReadBackThroughTheManifestAndTheFontCatalog)
{
	const std::string base = romtest::cwd() + "/langfont_prog_fonts";
	const std::string tier = base + "/data/ntsc-final";
	const std::string fontsDir = tier + "/fonts";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + fontsDir + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romLanguageImage().build());
	writeBytes(fontsDir + "/base_font_fontjpn.qvfont", noiseBytes(64, 1)); // left by an earlier layout

	std::string log;
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvfont: removed stale pre-v2 archive \"" + fontsDir + "/base_font_fontjpn.qvfont\""))
			<< log;
	EXPECT_FALSE(romtest::exists(fontsDir + "/base_font_fontjpn.qvfont"));
	EXPECT_TRUE(has(log, "romextract qvfont: written=6 skipped=0 failed=0 total=6 (out=data/ntsc-final/fonts)")) << log;
	EXPECT_TRUE(has(log, "LOADER.UNIVERSAL.OK: kind=font scanned=6 registered=6 envelope_failures=0 register_failures=0"))
			<< log;
	EXPECT_TRUE(has(log, " fonts=6 lang=67")) << log;
	const std::string fonts = describeFonts(fontsDir);
	for (const char *face : { "tahoma", "numeric", "handelgothicxs", "handelgothicsm", "handelgothicmd", "handelgothiclg" }) {
		const std::string line = lineFor(fonts, std::string("base_font_") + face + ".qvfont");
		EXPECT_NE(std::string::npos, line.find(std::string("check=0 kind=font face=") + face +
				" glyphs=94 kerning=169 pam=0 stdin:\tPGM_raw,_")) << fonts;
	}
	EXPECT_NE(std::string::npos, lineFor(fonts, "base_font_handelgothicxs.qvfont").find("192_by_84")) << fonts;

	// Walked here as the boot does, the archives feed the manifest and the font catalog.
	assetCatalogClear();
	assetCatalogInit();
	langManifestReset();
	memset(g_LangBanks, 0, sizeof(g_LangBanks));
	// From the base folder with the data folder's relative name, as the program walks it (the
	// entries' member fields hold 128 bytes).
	char here[4096];
	ASSERT_NE(nullptr, getcwd(here, sizeof(here)));
	ASSERT_EQ(0, chdir(base.c_str()));
	loader_walker_kind_result_t r = {};
	ASSERT_EQ(0, loaderWalkerScanLangs("data/ntsc-final", &r));
	ASSERT_EQ(0, loaderWalkerScanFonts("data/ntsc-final", &r));
	ASSERT_EQ(1, langManifestLoadBankFromCatalog(1));
	EXPECT_EQ("Hello \"agent\"", bankText(1, 0));
	EXPECT_EQ("", bankText(1, 1)); // an absent string is written as an empty text
	EXPECT_EQ("Caf\xE9\tbar\nline", bankText(1, 2));
	EXPECT_EQ("back\\slash", bankText(1, 3));
	ASSERT_EQ(1, langManifestLoadBankFromCatalog(38));
	EXPECT_EQ("B38 S5", bankText(38, 5));
	// A mod's strings for bank 5 win over the base archive.
	const std::string modJson = base + "/mod_bank5.json";
	FILE *f = fopen(modJson.c_str(), "w");
	ASSERT_NE(nullptr, f);
	fputs("{\"strings\":[{\"index\":0,\"text\":\"Mod five\"}]}", f);
	fclose(f);
	asset_entry *mod = assetCatalogRegister("mod:five", ASSET_LANG);
	mod->ext.lang.bank_id = 5;
	catalogSetPrimaryFile(mod, modJson.c_str());
	ASSERT_EQ(1, langManifestLoadBankFromCatalog(5));
	EXPECT_EQ("Mod five", bankText(5, 0));
	EXPECT_STREQ("mod:five", langManifestBankCatalogId(5));
	langManifestReset();
	memset(g_LangBanks, 0, sizeof(g_LangBanks));

	for (const char *face : { "tahoma", "handelgothicxs", "handelgothicsm" }) {
		u8 *payload = nullptr;
		u32 len = 0;
		ASSERT_EQ(1, fontCatalogBuildFace(face, &payload, &len)) << face;
		const Bytes segment = readBytes(tier + "/segs/font" + face + ".bin");
		fontcheck::expectSameFont(segment, Bytes(payload, payload + len));
		free(payload);
	}
	ASSERT_EQ(0, chdir(here));

	// A later start skips by the stamp and writes nothing; a face whose manifest is of version 1 is written again.
	std::string before, after;
	romtest::sh("cd '" + fontsDir + "' && ls -l --time-style=+%s.%N . | md5sum", &before);
	ASSERT_EQ(0, run(base, &log)) << log;
	romtest::sh("cd '" + fontsDir + "' && ls -l --time-style=+%s.%N . | md5sum", &after);
	EXPECT_EQ(before, after);
	EXPECT_TRUE(has(log, "romextract qvfont_metrics_json_v2: fast-cache valid count=6")) << log;
	EXPECT_TRUE(has(log, "romextract qvfont: written=0 skipped=6 failed=0 total=6 (out=data/ntsc-final/fonts, fast-cache)"))
			<< log;
	const std::string py = "import zipfile, shutil, sys\n"
			"p = sys.argv[1]\n"
			"with zipfile.ZipFile(p) as a, zipfile.ZipFile(p + '.new', 'w') as b:\n"
			"    for i in a.infolist():\n"
			"        d = a.read(i)\n"
			"        if i.filename == '_meta/manifest.json': d = d.replace(b'\"qv_schema_version\": 2', b'\"qv_schema_version\": 1')\n"
			"        b.writestr(i, d)\n"
			"shutil.move(p + '.new', p)\n";
	f = fopen((base + "/v1.py").c_str(), "w");
	ASSERT_NE(nullptr, f);
	fputs(py.c_str(), f);
	fclose(f);
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + base + "/v1.py' '" + fontsDir + "/base_font_numeric.qvfont'"));
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvfont: written=1 skipped=5 failed=0 total=6 (out=data/ntsc-final/fonts)")) << log;
	std::string manifest;
	romtest::sh("unzip -p '" + fontsDir + "/base_font_numeric.qvfont' _meta/manifest.json", &manifest);
	EXPECT_NE(std::string::npos, manifest.find("\"qv_schema_version\": 2")) << manifest;
}

} // namespace
