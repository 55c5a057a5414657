// Feeds arbitrary bytes to the ZIP reader: as an archive in memory (walk,
// lookup, extraction of every entry, the .bin search, a nested chain) and
// as a file on disk (open, index, extraction and the streamed read of
// every entry).
//
// Run without a corpus folder, it writes a few seed archives with the
// archive writer (and one whose records share a stream) and starts from them, so a short run in CI already
// reaches entry extraction instead of searching for the ZIP signatures.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs.h"
#include "modarchive.h"
#include "../fixtures/zip_fixture.h"

static void s_writeSeed(const char *path, bool nested, bool comment)
{
	mod_archive_writer_t *w = modArchiveBegin(path);
	if (!w) {
		return;
	}
	const char manifest[] = "{\"id\":\"fuzz.seed\"}";
	modArchiveAddFileMem(w, "mod.json", manifest, sizeof(manifest) - 1);
	char repeated[600];
	memset(repeated, 'r', sizeof(repeated));
	modArchiveAddFileMem(w, "dir/deflated.txt", repeated, sizeof(repeated));
	modArchiveAddFileMem(w, "stored.bin", "0123456789", 10);
	modArchiveAddFileMem(w, "empty/", "", 0);
	if (nested) {
		char inner[64];
		snprintf(inner, sizeof(inner), "%s.inner", path);
		s_writeSeed(inner, false, false);
		FILE *f = fopen(inner, "rb");
		if (f) {
			static char buf[4096];
			size_t n = fread(buf, 1, sizeof(buf), f);
			fclose(f);
			modArchiveAddFileMem(w, "a.zip", buf, (u32)n);
		}
		remove(inner);
	}
	if (comment) {
		modArchiveSetComment(w, "seed comment");
	}
	modArchiveFinish(w);
}

static char s_SeedDir[64];
static char s_WorkFile[64];

// The seed folder also collects what the fuzzer found on the way.
static void s_cleanup(void)
{
	std::error_code ec;
	if (s_SeedDir[0]) {
		std::filesystem::remove_all(s_SeedDir, ec);
	}
	remove(s_WorkFile);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	snprintf(s_WorkFile, sizeof(s_WorkFile), "/tmp/qv_modarchive_fuzz_%d.zip", (int)getpid());
	atexit(s_cleanup);
	for (int i = 1; i < *argc; i++) {
		if ((*argv)[i][0] != '-') {
			return 0; // a corpus was given
		}
	}
	char *dir = s_SeedDir;
	snprintf(s_SeedDir, sizeof(s_SeedDir), "/tmp/qv_modarchive_seeds_%d", (int)getpid());
	mkdir(dir, 0700);
	char path[128];
	snprintf(path, sizeof(path), "%s/plain.zip", dir);
	s_writeSeed(path, false, false);
	snprintf(path, sizeof(path), "%s/nested.zip", dir);
	s_writeSeed(path, true, true);
	// Records that share one stream or overlap must be refused, not inflated twice.
	snprintf(path, sizeof(path), "%s/shared.zip", dir);
	zipfix::writeFile(path, zipfix::sharedStream("mod.json", std::string(5000, 'z'), { "a.zip", "b.txt" },
		{ zipfix::Entry{ "stored.txt", "stored" } }));
	static std::vector<char *> args;
	args.assign(*argv, *argv + *argc);
	args.push_back(dir);
	args.push_back(nullptr);
	*argv = args.data();
	*argc += 1;
	return 0;
}

static s32 s_collect(const char *name, u32 size, void *user)
{
	((std::vector<std::string> *)user)->push_back(name);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *path = s_WorkFile;
	modArchiveSetEntryCapBytes(8u << 20); // keeps claimed sizes within the fuzzer's memory limit
	if (size > 0xFFFFFFFFu) {
		return 0;
	}
	u32 n = (u32)size;
	std::vector<std::string> names;
	modArchiveMemForEachEntry(data, n, s_collect, &names);
	for (const std::string &name : names) {
		u32 out = 0;
		free(modArchiveExtractMemAlloc(data, n, name.c_str(), &out));
	}
	char forbidden[32];
	modArchiveMemFindForbiddenBinPayload(data, n, forbidden, sizeof(forbidden));
	free(modArchiveExtractMemAlloc(data, n, "mod.json", nullptr));
	u32 chained = 0;
	free(fsExtractNestedArchiveChain(data, n, "a.zip::b.txt", &chained));

	FILE *f = fopen(path, "wb");
	if (!f) {
		return 0;
	}
	fwrite(data, 1, size, f);
	fclose(f);
	mod_archive_t *arc = modArchiveOpen(path);
	if (arc) {
		for (s32 i = 0; i < modArchiveGetEntryCount(arc); i++) {
			u32 out = 0;
			free(modArchiveExtractAlloc(arc, i, &out));
			// The streamed read: chunks never pass 64 KiB, nor the entry's declared size in all.
			u64 streamed = 0;
			const u64 declared = modArchiveGetEntrySize(arc, i);
			modArchiveStreamEntry(arc, i, [](const u8 *, u32 len, void *user) -> s32 {
				if (len == 0 || len > 65536) {
					abort();
				}
				*(u64 *)user += len;
				return 0;
			}, &streamed);
			if (streamed > declared) {
				abort();
			}
		}
		free(modArchiveReadManifest(arc, nullptr));
		modArchiveClose(arc);
	}
	return 0;
}
