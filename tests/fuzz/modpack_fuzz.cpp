// Feeds arbitrary bytes to the component pack readers. An even first byte
// hands the rest to the component archive extractor (into a scratch folder),
// an odd one writes it as a pack file and reads its manifest, validates it
// and imports it into a scratch mods folder. Nothing may land outside the
// scratch folders. Run without a corpus folder it starts from seeds.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fs.h"
#include "modpack.h"
#include "system.h"
#include "../fixtures/fuzz_seeds.h"

static char s_Scratch[64];
static std::vector<char *> s_Args;

static void s_le16(std::string *b, uint32_t v)
{
	b->push_back((char)v);
	b->push_back((char)(v >> 8));
}

static void s_le32(std::string *b, uint32_t v)
{
	for (int i = 0; i < 4; i++) {
		b->push_back((char)(v >> (8 * i)));
	}
}

static std::string s_ca(void)
{
	std::string b = "QVCA";
	s_le16(&b, 2);
	const char *names[] = { "weapon.ini", "sub/model.gltf" };
	const char *data[] = { "[weapon]\nmodel_scale = 2\n", "{}" };
	for (int i = 0; i < 2; i++) {
		s_le16(&b, (uint32_t)strlen(names[i]) + 1);
		b.append(names[i], strlen(names[i]) + 1);
		s_le32(&b, (uint32_t)strlen(data[i]));
		b += data[i];
	}
	return b;
}

static void s_writeSeeds(void)
{
	std::string ca = s_ca();
	std::vector<uint8_t> seed(1, 0);
	seed.insert(seed.end(), ca.begin(), ca.end());
	fuzzseeds::writeSeed("qvca", seed);

	std::string pack = "QVPK";
	s_le32(&pack, 1);
	s_le32(&pack, 1);
	std::string manifest = "[qvpack]\nname=Seed\n";
	s_le32(&pack, (uint32_t)manifest.size());
	pack += manifest;
	for (const char *t : { "w", "weapons", "1.0" }) {
		s_le16(&pack, (uint32_t)strlen(t) + 1);
		pack.append(t, strlen(t) + 1);
	}
	s_le32(&pack, (uint32_t)ca.size());
	s_le32(&pack, (uint32_t)ca.size());
	pack.push_back(0);
	pack += ca;
	seed.assign(1, 1);
	seed.insert(seed.end(), pack.begin(), pack.end());
	fuzzseeds::writeSeed("qvpk", seed);
}

static void s_removeScratch(void)
{
	std::error_code ec;
	std::filesystem::remove_all(s_Scratch, ec);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	snprintf(s_Scratch, sizeof(s_Scratch), "/tmp/qv_modpack_fuzz_%d", (int)getpid());
	std::filesystem::create_directories(std::string(s_Scratch) + "/mods");
	atexit(s_removeScratch);
	static std::string moddir = std::string(s_Scratch) + "/mods";
	static std::string base = s_Scratch;
	static const char *args[] = { "QorvaneVell", "--portable", "--basedir", base.c_str(), "--moddir", moddir.c_str() };
	for (const char *a : args) {
		s_Args.push_back((char *)a);
	}
	s_Args.push_back(nullptr);
	sysInitArgs(6, s_Args.data());
	fsInit();
	assetCatalogInit();
	return fuzzseeds::initialize(argc, argv, "modpack", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	std::string mods = std::string(s_Scratch) + "/mods";
	if (data[0] % 2 == 0) {
		std::string out = mods + "/ca";
		std::filesystem::create_directories(out);
		modpackExtractComponentArchive(data + 1, (u32)(size - 1), out.c_str());
	} else {
		std::string pack = std::string(s_Scratch) + "/in.qvpk";
		FILE *f = fopen(pack.c_str(), "wb");
		if (!f) {
			return 0;
		}
		fwrite(data + 1, 1, size - 1, f);
		fclose(f);
		static modpack_manifest_t m;
		modpackReadManifest(pack.c_str(), &m);
		modpack_validate_result_t v;
		modpackValidate(pack.c_str(), &v);
		modpack_import_result_t r;
		modpackImport(pack.c_str(), (s32)(size & 2), &r);
		assetCatalogClearMods();
	}
	std::error_code ec;
	std::filesystem::remove_all(mods, ec);
	std::filesystem::create_directories(mods, ec);
	// Nothing may have landed beside the scratch mods folder.
	for (const auto &e : std::filesystem::directory_iterator(s_Scratch, ec)) {
		std::string leaf = e.path().filename().string();
		if (leaf != "mods" && leaf != "in.qvpk" && leaf != "logs") {
			fprintf(stderr, "escaped: %s\n", leaf.c_str());
			abort();
		}
	}
	return 0;
}
