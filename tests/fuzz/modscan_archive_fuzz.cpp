// Scans arbitrary bytes as a mod archive (descriptor and typed members) and,
// by the first byte, as a typed archive file inside a mod folder. Mod
// entries are cleared after each input.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "modarchive.h"
#include "mods/modcomp_internal.h"
#include "modmgr.h"
#include "../fixtures/fuzz_seeds.h"
#include "../fixtures/zip_fixture.h"

// Each input goes through a real file under one temporary folder, because both scans take paths.
// Initialization creates that folder and the catalog once, so files stay until overwritten while
// catalog entries are cleared between runs.
static std::string s_dir;

static void s_writeSeeds(void)
{
	zipfix::Archive inner;
	inner.entries.push_back({"weapon.ini", "[weapon]\ncatalog_id = mod:r\nmodel_file = model.gltf\n"});
	zipfix::Archive outer;
	outer.entries.push_back({"weapons/laser/weapon.ini", "[weapon]\nmodel_file = m.gltf\n"});
	outer.entries.push_back({"weapons/rifle.qvweapon", zipfix::build(inner)});
	zipfix::Entry deflated{"_components/props/c/c.ini", "[prop]\nprop_key = door\n"};
	deflated.method = 8;
	// Method 8 is deflate, so this seed also reaches the decompression path.
	outer.entries.push_back(deflated);
	for (int kind = 0; kind < 2; kind++) {
		// The leading byte matches the selector the target tests: 0 for the outer mod archive, 1
		// for the inner typed one.
		std::string bytes(1, (char)kind);
		bytes += zipfix::build(kind ? inner : outer);
		fuzzseeds::writeSeed(kind ? "typed" : "modarchive", std::vector<uint8_t>(bytes.begin(), bytes.end()));
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	assetCatalogInit();
	char tmpl[] = "/tmp/qv_modscan_fuzz_XXXXXX";
	if (!mkdtemp(tmpl)) {
		abort();
	}
	s_dir = tmpl;
	// Registered after s_dir is constructed, so it runs before that string is destroyed.
	atexit([] {
		std::error_code ec;
		std::filesystem::remove_all(s_dir, ec);
	});
	mkdir((s_dir + "/weapons").c_str(), 0755);
	return fuzzseeds::initialize(argc, argv, "modscan_archive", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// One byte is enough: it selects the branch and leaves an empty archive.
	if (size < 1) {
		return 0;
	}
	const std::string bytes((const char *)data + 1, size - 1);
	// Only the low bit counts, so 0x03 takes the typed path just like 0x01.
	if (data[0] & 1) {
		zipfix::writeFile(s_dir + "/weapons/x.qvweapon", bytes);
		assetCatalogScanExternalLayoutFolder(s_dir.c_str(), "fuzz");
	} else {
		const std::string path = s_dir + "/m.qvmod";
		zipfix::writeFile(path, bytes);
		if (mod_archive_t *a = modArchiveOpen(path.c_str())) {
			assetCatalogScanComponentsFromArchive(a, "fuzz");
			modArchiveClose(a);
		}
	}
	assetCatalogClearMods();
	return 0;
}
