#ifndef QV_BENCH_ARCHIVE_EXPORT_LIMIT_H
#define QV_BENCH_ARCHIVE_EXPORT_LIMIT_H
/*
 * The reference of the exporters' first-start benchmarks: the single-pass
 * limit of the archives an export wrote. Every member of every archive is
 * deflated, hashed (SHA-256) and written to a file once, on one thread or
 * on the boot pool, as the export itself runs. The benchmark times the
 * export and this reference in the same run and reports their ratio
 * against the limit of 3.
 */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <openssl/sha.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "bootpool.h"
#include "fs.h"
#include "modarchive.h"
#include "system.h"

namespace archivelimit {

using Member = std::vector<u8>;

/*
 * A fresh temporary base folder for this run, removed at exit (nothing lands
 * in the working folder, and no archive of an older build is found there),
 * with the path layer started on it; its full path. It is also the working
 * folder, where the log goes, and holds the save folder.
 */
inline std::string startBase(const char *tag)
{
	static std::string base;
	base = benchtemp::dir(tag);
	std::error_code ec;
	std::filesystem::current_path(base, ec);
	static std::vector<std::string> args;
	static std::vector<char *> argv;
	args = { "bench", "--basedir", base, "--savedir", base + "/save" };
	argv.clear();
	for (std::string &a : args) {
		argv.push_back(a.data());
	}
	sysInitArgs((s32)args.size(), argv.data());
	fsInit();
	return base;
}

/* Every member of every archive in the folders (names beginning with "." left out). */
inline std::vector<Member> members(const std::vector<std::string> &dirs)
{
	std::vector<Member> out;
	for (const std::string &dir : dirs) {
		DIR *d = opendir(dir.c_str());
		for (dirent *e; d && (e = readdir(d));) {
			if (e->d_name[0] == '.') {
				continue;
			}
			mod_archive_t *a = modArchiveOpen((dir + "/" + e->d_name).c_str());
			for (s32 i = 0; a && i < modArchiveGetEntryCount(a); i++) {
				u32 size = 0;
				u8 *data = (u8 *)modArchiveExtractAlloc(a, i, &size);
				out.emplace_back(data, data + (data ? size : 0));
				free(data);
			}
			if (a) {
				modArchiveClose(a);
			}
		}
		if (d) {
			closedir(d);
		}
	}
	return out;
}

struct Pass {
	const std::vector<Member> *members;
	std::string dir;
};

inline void passItem(s32 i, void *arg)
{
	const Pass *p = (const Pass *)arg;
	const Member &m = (*p->members)[(size_t)i];
	uLongf len = compressBound(m.size());
	std::vector<u8> z(len);
	compress2(z.data(), &len, m.data(), m.size(), Z_DEFAULT_COMPRESSION);
	u8 digest[SHA256_DIGEST_LENGTH];
	SHA256(m.data(), m.size(), digest);
	FILE *f = fopen((p->dir + "/m" + std::to_string(i)).c_str(), "wb");
	if (f) {
		fwrite(z.data(), 1, len, f);
		fwrite(digest, 1, sizeof(digest), f);
		fclose(f);
	}
}

/* One single pass over the members into dir (emptied first); seconds. */
inline double referenceOnce(const std::vector<Member> &all, const std::string &dir, bool onBootPool)
{
	Pass p{ &all, dir };
	(void)!system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
	const auto t0 = std::chrono::steady_clock::now();
	if (onBootPool) {
		bootPoolForRangeBlocking(0, (s32)all.size(), passItem, &p);
	} else {
		for (s32 i = 0; i < (s32)all.size(); i++) {
			passItem(i, &p);
		}
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/* Seconds of one call. */
inline double timed(const std::function<void()> &fn)
{
	const auto t0 = std::chrono::steady_clock::now();
	fn();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/*
 * The benchmark body: one export to warm the folders, then each iteration
 * times the export and the reference over the members the warm export
 * wrote; counters and a line with the ratio against the limit of 3.
 */
inline void run(benchmark::State &state, const char *what, const std::function<void()> &exportOnce,
		const std::vector<std::string> &dirs, const std::string &referenceDir, bool onBootPool)
{
	exportOnce();
	const std::vector<Member> all = members(dirs);
	double exportSum = 0, refSum = 0;
	int n = 0;
	for (auto _ : state) {
		const double e = timed(exportOnce);
		const double r = referenceOnce(all, referenceDir, onBootPool);
		state.SetIterationTime(e);
		exportSum += e;
		refSum += r;
		n++;
	}
	const double ratio = exportSum / refSum;
	state.counters["members"] = (double)all.size();
	state.counters["export_s"] = exportSum / n;
	state.counters["reference_s"] = refSum / n;
	state.counters["ratio"] = ratio;
	state.counters["limit"] = 3.0;
	benchrow::fromCounters(state, std::string(what) + " export, first start", std::string(what) + " export, first start", "export_s", "s", "single-pass write-and-hash limit", "reference_s", 3.0);
	printf("%s export %.4f s, single-pass reference %.4f s (%zu members), ratio %.2f (limit 3)\n", what, exportSum / n,
			refSum / n, all.size(), ratio);
}

} // namespace archivelimit

#endif
