// Feeds arbitrary bytes to typed asset archive validation: in memory in both
// modes, as a file on disk (the opened path), and the descriptor search.
//
// Run without a corpus folder, it writes seed archives with the typed archive
// writer (references in INI, JSON, OBJ and MTL members, a dependency
// manifest and a nested archive), so a short run in CI reaches the
// reference scanners and nested validation at once.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "asset_archive_writer.h"
#include "modarchive.h"
#include "../fixtures/zip_fixture.h"

static char s_SeedDir[64];
static char s_WorkFile[64];
static asset_archive_writer s_Writer;

static void s_cleanup(void)
{
	std::error_code ec;
	if (s_SeedDir[0]) {
		std::filesystem::remove_all(s_SeedDir, ec);
	}
	remove(s_WorkFile);
}

static void s_add(const char *name, const char *text, const char *role)
{
	assetArchiveWriterAddPublicMem(&s_Writer, name, text, (u32)strlen(text), role);
}

static bool s_writeSeed(const char *path, const char *family, const char *descriptor, const char *nestedPath)
{
	mod_archive_writer_t *zip = modArchiveBegin(path);
	if (!zip || assetArchiveWriterInit(&s_Writer, zip, family, "base:seed") != 0) {
		if (zip) {
			modArchiveAbort(zip);
		}
		return false;
	}
	assetArchiveWriterSetProvenance(&s_Writer, "fuzz", "seed", 0, "seed");
	const char ini[] = "[x]\nobj_file = model.obj\n; texture = tex\\wall.png\ncatalog_id = base:seed\n";
	assetArchiveWriterAddDescriptor(&s_Writer, descriptor, ini, sizeof(ini) - 1);
	s_add("model.obj", "mtllib model.mtl\nv 0 0 0\n", "geometry");
	s_add("model.mtl", "newmtl a\nmap_Kd -s 1 1 1 tex/wall.png\n", "material");
	s_add("tex/wall.png", "png", "texture");
	s_add("scene.gltf", "{\"images\": [{\"uri\": \"tex/wall.png\"}, {\"uri\": \"data:x\"}], \"model_path\": \"model.obj\"}", "scene");
	if (nestedPath) {
		FILE *f = fopen(nestedPath, "rb");
		if (f) {
			static char buf[16384];
			size_t n = fread(buf, 1, sizeof(buf), f);
			fclose(f);
			assetArchiveWriterAddPublicMem(&s_Writer, "dependencies/assets/models/base_inner.qvmesh", buf, (u32)n, "model");
		}
	}
	if (assetArchiveWriterFinishMetadata(&s_Writer) != 0) {
		modArchiveAbort(zip);
		return false;
	}
	return modArchiveFinish(zip) == 0;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	snprintf(s_WorkFile, sizeof(s_WorkFile), "/tmp/qv_assetarchive_fuzz_%d.qvmesh", (int)getpid());
	atexit(s_cleanup);
	for (int i = 1; i < *argc; i++) {
		if ((*argv)[i][0] != '-') {
			return 0; // a corpus was given
		}
	}
	snprintf(s_SeedDir, sizeof(s_SeedDir), "/tmp/qv_assetarchive_seeds_%d", (int)getpid());
	mkdir(s_SeedDir, 0700);
	char inner[128];
	char outer[128];
	snprintf(inner, sizeof(inner), "%s/inner.qvmesh", s_SeedDir);
	snprintf(outer, sizeof(outer), "%s/outer.qvmesh", s_SeedDir);
	s_writeSeed(inner, "mesh", "mesh.ini", nullptr);
	s_writeSeed(outer, "mesh", "mesh.ini", inner);
	// Text members that all read one stream: refused before any is scanned.
	char shared[128];
	snprintf(shared, sizeof(shared), "%s/shared.qvmesh", s_SeedDir);
	zipfix::writeFile(shared, zipfix::sharedStream("a.json", "{\"file\": \"model.obj\"}", { "b.json", "c.json" },
		{ zipfix::Entry{ "mesh.ini", "[mesh]\nobj_file = model.obj\n" }, zipfix::Entry{ "model.obj", "v 0 0 0\n" } }));
	static std::vector<char *> args;
	args.assign(*argv, *argv + *argc);
	args.push_back(s_SeedDir);
	args.push_back(nullptr);
	*argv = args.data();
	*argc += 1;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > 0xFFFFFFFFu) {
		return 0;
	}
	// Keeps claimed sizes within the fuzzer's memory limit.
	modArchiveSetEntryCapBytes(8u << 20);
	assetArchiveSetNestedCapBytes(4u << 20);
	u32 n = (u32)size;
	char err[256];
	assetArchiveValidateBytes(data, n, "fuzz.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err));
	assetArchiveValidateBytes(data, n, "fuzz.qvmesh", ASSET_ARCHIVE_VALIDATE_MIGRATION, err, sizeof(err));
	u32 descSize = 0;
	free(assetArchiveExtractDescriptorMemAlloc(data, n, "fuzz.qvmesh", ASSET_ARCHIVE_VALIDATE_MIGRATION, &descSize, nullptr));

	FILE *f = fopen(s_WorkFile, "wb");
	if (!f) {
		return 0;
	}
	fwrite(data, 1, size, f);
	fclose(f);
	assetArchiveValidateFile(s_WorkFile, ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err));
	return 0;
}
