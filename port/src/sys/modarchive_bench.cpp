/*
 * The two one-shot start-up modes of the archive layer.
 *
 * "--bench-qvmod" writes a synthetic mod archive (a manifest and three
 * pseudo-random payloads of 4 KiB, 512 KiB and 4 MiB), times opening it,
 * reading its manifest, reading each payload twice through the archive VFS
 * (a cold miss, then a warm hit) and closing it, logs one line per
 * measurement with a verdict against fixed budgets, deletes the archive and
 * exits. "--migrate-qvmod" finds the mods directory and runs the legacy
 * folder-to-archive migration of the mod code once, then exits.
 *
 * Both run right after the path layer is set up, before the configuration
 * file is read, so every setting has its default here. The entry calls
 * modArchiveRunBenchmark unconditionally; it returns at once unless one of
 * the options is given. Migration wins when both are.
 */
#include "modarchive.h"

#include <stdlib.h>
#include <string.h>

#include "fs.h"
#include "modmigrate.h"
#include "modvfs.h"
#include "platform.h"
#include "system.h"

static const bench_asset_t s_BenchAssets[] = {
	{ "manifest_only", 0 }, // stands for "mod.json"
	{ "small.txt", 4096 },
	{ "med.tex", 524288 },
	{ "large.tex", 4194304 },
};

static const char s_BenchManifest[] =
	"{\n"
	"  \"id\": \"bench.synthetic\",\n"
	"  \"name\": \"Bench Synthetic\",\n"
	"  \"version\": \"1.0\",\n"
	"  \"author\": \"M-1.7\",\n"
	"  \"description\": \"Synthetic mod for the modarchive perf harness\"\n"
	"}\n";

#define BENCH_MOUNT_ID "bench.synthetic"
#define BENCH_FILE "bench-qvmod-synthetic.qvmod"

void fillSemiRandom(u8 *buf, u32 size, u32 seed)
{
	u32 x = seed ? seed : 0x12345678u;
	for (u32 i = 0; i < size; i++) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		buf[i] = (u8)x;
	}
}

s32 writeSyntheticArchive(const char *outPath)
{
	mod_archive_writer_t *w = modArchiveBegin(outPath);
	if (!w) {
		return 0;
	}
	if (modArchiveAddFileMem(w, "mod.json", s_BenchManifest, (u32)strlen(s_BenchManifest)) != 0) {
		modArchiveAbort(w);
		return 0;
	}
	for (u32 row = 1; row < ARRAYCOUNT(s_BenchAssets); row++) {
		const bench_asset_t *a = &s_BenchAssets[row];
		u8 *buf = (u8 *)malloc(a->size);
		if (!buf) {
			modArchiveAbort(w);
			return 0;
		}
		fillSemiRandom(buf, a->size, 0xC0FFEEu + row);
		s32 rc = modArchiveAddFileMem(w, a->name, buf, a->size);
		free(buf);
		if (rc != 0) {
			modArchiveAbort(w);
			return 0;
		}
	}
	return modArchiveFinish(w) == 0 ? 1 : 0;
}

static const char *s_verdict(u64 us, u64 budget)
{
	return us < budget ? "PASS" : "NEEDS-OPTIMIZATION";
}

/* The first place the archive can be written; the probe file is removed again. */
static bool s_chooseBenchPath(char *out, size_t outSize)
{
	const char *candidates[] = { "$S/" BENCH_FILE, "$E/" BENCH_FILE, "./" BENCH_FILE };
	for (const char *c : candidates) {
		fsFullPath(c, out, outSize);
		FILE *probe = fopen(out, "wb");
		if (probe) {
			fclose(probe);
			platRemove(out);
			return true;
		}
	}
	return false;
}

s32 modArchiveBenchRun(void)
{
	char path[1025];
	if (!s_chooseBenchPath(path, sizeof(path))) {
		sysLogPrintf(LOG_ERROR, "BENCH: no writable location for synthetic .qvmod");
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "BENCH: writing synthetic .qvmod to %s", path);
	u64 t0 = sysGetMicroseconds();
	if (!writeSyntheticArchive(path)) {
		sysLogPrintf(LOG_ERROR, "BENCH: failed to write synthetic archive");
		return 1;
	}
	u64 t1 = sysGetMicroseconds();
	sysLogPrintf(LOG_NOTE, "BENCH: write+deflate %4d entries in %6llu us", (int)ARRAYCOUNT(s_BenchAssets),
		(unsigned long long)(t1 - t0));

	t0 = sysGetMicroseconds();
	mod_archive_t *arc = modArchiveOpen(path);
	t1 = sysGetMicroseconds();
	if (!arc) {
		sysLogPrintf(LOG_ERROR, "BENCH: modArchiveOpen failed (err=%d)", modArchiveLastError());
		platRemove(path);
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "BENCH: modArchiveOpen          %6llu us  (budget <5000) %s",
		(unsigned long long)(t1 - t0), s_verdict(t1 - t0, 5000));

	u32 manifestSize = 0;
	t0 = sysGetMicroseconds();
	void *manifest = modArchiveReadManifest(arc, &manifestSize);
	t1 = sysGetMicroseconds();
	sysLogPrintf(LOG_NOTE, "BENCH: read mod.json (%4u B)  %6llu us", manifestSize, (unsigned long long)(t1 - t0));
	free(manifest);

	if (!modVfsMount(BENCH_MOUNT_ID, arc)) {
		sysLogPrintf(LOG_ERROR, "BENCH: modVfsMount failed");
		modArchiveClose(arc);
		platRemove(path);
		return 1;
	}
	for (u32 row = 1; row < ARRAYCOUNT(s_BenchAssets); row++) {
		const bench_asset_t *a = &s_BenchAssets[row];
		u32 size = 0;
		t0 = sysGetMicroseconds();
		free(modVfsResolveAllocFromMount(BENCH_MOUNT_ID, a->name, &size));
		t1 = sysGetMicroseconds();
		u64 cold = t1 - t0;
		t0 = sysGetMicroseconds();
		free(modVfsResolveAllocFromMount(BENCH_MOUNT_ID, a->name, &size));
		t1 = sysGetMicroseconds();
		u64 warm = t1 - t0;
		const char *coldVerdict = a->size > 524288 ? "(>512KB)" : s_verdict(cold, 1000);
		sysLogPrintf(LOG_NOTE, "BENCH: %-12s (%7u B)  cold=%6llu us %-22s  warm=%6llu us %s", a->name, a->size,
			(unsigned long long)cold, coldVerdict, (unsigned long long)warm, s_verdict(warm, 1000));
	}
	modVfsUnmount(BENCH_MOUNT_ID);

	t0 = sysGetMicroseconds();
	modArchiveClose(arc);
	t1 = sysGetMicroseconds();
	sysLogPrintf(LOG_NOTE, "BENCH: modArchiveClose         %6llu us  (budget <10000) %s",
		(unsigned long long)(t1 - t0), s_verdict(t1 - t0, 10000));

	platRemove(path);
	mod_vfs_stats_t st;
	modVfsGetStats(&st);
	sysLogPrintf(LOG_NOTE, "BENCH: vfs final stats hits=%llu misses=%llu cap_bytes=%llu resident=%llu evicted=%llu",
		(unsigned long long)st.hits, (unsigned long long)st.misses, (unsigned long long)st.cap_bytes,
		(unsigned long long)st.bytes_resident, (unsigned long long)st.bytes_evicted_total);
	sysLogPrintf(LOG_NOTE, "BENCH: complete -- exit");
	return 0;
}

s32 modArchiveMigrateRun(void)
{
	char candidates[4][512];
	fsFullPath("$E/../mods", candidates[0], sizeof(candidates[0]));
	// The working folder's "mods" only when it is the base folder (the mod manager's rule).
	char here[512], base[512];
	const char *baseDir = fsGetBaseDir();
	if (baseDir && platRealPath(".", here, sizeof(here)) && platRealPath(baseDir, base, sizeof(base))
			&& strcmp(here, base) == 0) {
		snprintf(candidates[1], sizeof(candidates[1]), "%s", "./mods");
	} else {
		fsFullPath("$B/mods", candidates[1], sizeof(candidates[1]));
	}
	fsFullPath("$E/mods", candidates[2], sizeof(candidates[2]));
	fsFullPath("mods", candidates[3], sizeof(candidates[3]));
	const char *target = nullptr;
	for (const char *c : candidates) {
		if (c[0] && platIsDir(c)) {
			target = c;
			break;
		}
	}
	if (!target) {
		sysLogPrintf(LOG_ERROR, "MIGRATE: no mods directory found in candidate roots");
		return 2;
	}
	sysLogPrintf(LOG_NOTE, "MIGRATE: targeting '%s'", target);
	mod_migrate_summary_t summary;
	memset(&summary, 0, sizeof(summary));
	if (modMigrateRun(target, &summary)) {
		sysLogPrintf(LOG_NOTE, "MIGRATE: standalone pass: packaged=%d skipped=%d failed=%d", summary.packaged,
			summary.skipped, summary.failed);
	} else {
		sysLogPrintf(LOG_NOTE, "MIGRATE: standalone pass: skipped (sentinel present or modsdir unreadable)");
	}
	return summary.failed > 0 ? 1 : 0;
}

void runStandaloneMigration(void)
{
	exit(modArchiveMigrateRun());
}

void modArchiveRunBenchmark(void)
{
	if (sysArgCheck("--migrate-qvmod")) {
		runStandaloneMigration();
	}
	if (sysArgCheck("--bench-qvmod")) {
		exit(modArchiveBenchRun());
	}
}
