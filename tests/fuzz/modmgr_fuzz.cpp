// Feeds arbitrary bytes to the mod manager's readers of outside files. The
// first byte picks the reader: the ".modstate" component list, the saved
// "mods-enabled.json" selection, or archive validation of a ".qvmod" file
// (with its forbidden-payload search through nested typed archives), which
// also runs the trust gate and the install-name builder over the text.
// Run without a corpus folder it starts from one seed per reader, and a
// mod whose typed members are zeros or carry zeros past their end.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "modmgr.h"
#include "../fixtures/fuzz_seeds.h"
#include "../fixtures/zip_fixture.h"

static char s_Scratch[64];

static void s_removeScratch(void)
{
	std::error_code ec;
	std::filesystem::remove_all(s_Scratch, ec);
}

static void s_seed(const char *name, uint8_t reader, const std::string &bytes)
{
	std::vector<uint8_t> b(1, reader);
	b.insert(b.end(), bytes.begin(), bytes.end());
	fuzzseeds::writeSeed(name, b);
}

static void s_writeSeeds(void)
{
	s_seed("modstate", 0, "# mods/.modstate -- disabled component IDs\nm:one\r\n\n#x\n" + std::string(80, 'a') + "\n");
	s_seed("enabled", 1, "[\n  \"alpha\",\n  \"b\\\"c\\u0041\",\n  5, {\"a\":[\"]\"]}, null\n]\n");
	zipfix::Archive nested;
	nested.entries.push_back({ "weapon.ini", "[weapon]\nname = r\n" });
	nested.entries.push_back({ "model.bin", "x" });
	zipfix::Archive outer;
	outer.entries.push_back({ "mod.json", "{\"id\":\"m\"}" });
	outer.entries.push_back({ "weapons/rifle.qvweapon", zipfix::build(nested) });
	outer.entries.push_back({ "music/tracks.tsv", "a\tb\n", 8 });
	s_seed("archive", 2, zipfix::build(outer));
	// A typed-name member of deflated zeros (refused as its bytes stream past), and a good typed archive with
	// zeros after its end record.
	zipfix::Archive zeros;
	zeros.entries.push_back({ "mod.json", "{\"id\":\"z\"}" });
	zeros.entries.push_back({ "weapons/zeros.qvweapon", std::string(1u << 20, '\0'), 8 });
	zipfix::Archive good;
	good.entries.push_back({ "weapon.ini", "[weapon]\nname = r\n" });
	zeros.entries.push_back({ "weapons/padded.qvweapon", zipfix::build(good) + std::string(4096, '\0'), 8 });
	s_seed("typed_zeros", 2, zipfix::build(zeros));
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	snprintf(s_Scratch, sizeof(s_Scratch), "/tmp/qv_modmgr_fuzz_%d", (int)getpid());
	std::filesystem::create_directories(s_Scratch);
	atexit(s_removeScratch);
	assetCatalogInit();
	return fuzzseeds::initialize(argc, argv, "modmgr", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	std::string text((const char *)data + 1, size - 1);
	switch (data[0] % 3) {
	case 0:
		modmgrParseComponentState(text.data(), (u32)text.size(), [](const char *id) {
			if (strlen(id) > 67) {
				abort(); // pieces are at most 67 characters
			}
		});
		break;
	case 1:
		modmgrParseEnabledList(text.data(), (u32)text.size(), [](const char *id, void *) {
			if (strlen(id) > 63) {
				abort(); // ids are cut to 63 characters
			}
		}, nullptr);
		break;
	default: {
		std::string path = std::string(s_Scratch) + "/in.qvmod";
		FILE *f = fopen(path.c_str(), "wb");
		if (!f) {
			return 0;
		}
		fwrite(text.data(), 1, text.size(), f);
		fclose(f);
		char err[256];
		modmgrValidateArchiveFile(path.c_str(), err, sizeof(err));
		if (strlen(err) >= sizeof(err)) {
			abort();
		}
		std::string name = text.substr(0, 200);
		modmgrArchivePathIsTrusted(name.c_str(), "mods");
		char leaf[96];
		modmgrSanitizeInstallFilename(name.c_str(), leaf, sizeof(leaf));
		if (strlen(leaf) > 95 || strchr(leaf, '/') || strchr(leaf, '\\') || leaf[0] == '.') {
			abort(); // the installed name stays one visible file name
		}
		break;
	}
	}
	return 0;
}
