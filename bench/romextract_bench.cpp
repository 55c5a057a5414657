/*
 * ROM import on the full 32 MiB fixture image (about 1,940 files and 26
 * segments), each measured beside its limit in the same iterations, so a
 * busy machine slows both alike. Every row prints ref_ms (the limit) and
 * ratio (ours / limit):
 *
 *   BM_RomLoad       reading, checking, hashing the image and inflating its
 *                    data segment (romdataLoadRom, the image's digest record
 *                    removed first, as on a first start) against one read()
 *                    of the file, OpenSSL's SHA-256 of 32 MiB and zlib
 *                    inflating the same deflate stream.
 *   BM_FirstStart    extraction of every file and segment into an empty
 *                    data folder (romExtractAllFiles, romExtractAllSegments)
 *                    against the same files and their 65-byte sidecars
 *                    written and hashed by as many plain threads as the
 *                    boot pool has participants. Goal: ratio <= 2.
 *   BM_FirstStartAndVerify  the same plus the verification a first start
 *                    runs next (which reads and hashes every copy again),
 *                    against that limit plus the hashing limit below.
 *   BM_VerifyOnly    a later start: every copy present, verification hashes
 *                    them all, against OpenSSL hashing the same bytes in
 *                    memory on that many threads. Goal: ratio <= 3. Also
 *                    prints one_core_ms (the same hashing on one thread),
 *                    speedup_vs_one_core, how far verification scales, and
 *                    largest_copy_ms, the largest copy's hash alone: the
 *                    floor for any thread count.
 *   BM_ProcessFirstStart, BM_ProcessSecondStart  the whole program with
 *                    --extract-assets-only under /usr/bin/time -v: wall time
 *                    against the in-process limits of the work it must do
 *                    (load + write/hash, or load + hash; a first start's
 *                    write/hash is of every file the run wrote under its
 *                    data folder, the exporters' archives and sidecars
 *                    among them, as in the start-up benchmark), and its peak
 *                    resident memory against the 32 MiB image it holds.
 *                    import_ms and import_ratio: the program's own time
 *                    until it releases the image (load, extraction and
 *                    verification, from its log) against the same limits;
 *                    the rest of the wall time is the exporters and loaders.
 *                    Goal: ratio <= 2, the limit of the load and the
 *                    extraction the run is made of.
 *
 * Everything is written below a temporary folder that is removed at exit,
 * which is also the working folder (the log's) and holds the save folder.
 */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_row.h"
#include "bench_log.h"
#include "bench_temp.h"
#include "bootpool.h"
#include "fs.h"
#include "lib/vzip.h"
#include "rom_fixture.h"
#include "romdata.h"
#include "romextract.h"
#include "system.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string s_Tmp;  // the run's temporary folder, removed at exit
std::string s_Base; // the base folder of the in-process runs
std::string s_Rom;  // the image on disk
std::vector<std::pair<std::string, qvtest::Bytes>> s_Copies; // what extraction writes, by relative path

double s_secondsSince(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

void s_shell(const std::string &cmd)
{
	if (system(cmd.c_str()) != 0) {
		fprintf(stderr, "failed: %s\n", cmd.c_str());
		abort();
	}
}

void s_setUp()
{
	if (!s_Base.empty()) {
		return;
	}
	s_Tmp = benchtemp::dir("romextract_bench");
	// The log picks "logs/game client" below the working folder and the
	// save folder defaults to the user's own: both stay inside the run's folder.
	std::filesystem::current_path(s_Tmp);
	s_Base = s_Tmp + "/base";
	s_shell("mkdir -p '" + s_Base + "/save'");
	s_Rom = s_Base + "/qv.ntsc-final.z64";
	qvtest::writeBytes(s_Rom, qvtest::romFullImage().build());
	static std::string a0 = "qv_romextract_bench", a1 = "--basedir", a2 = s_Base, a3 = "--savedir",
			a4 = s_Base + "/save";
	static char *argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr };
	sysInitArgs(5, argv);
	fsInit();
	bootPoolInit();
	romdataInit();
	for (s32 n = 1; n < ROM_NUM_FILESLOTS; n++) {
		u32 len = 0;
		const u8 *p = romdataFileGetRomData(n, &len);
		char rel[1024];
		if (p && len > 0 && romExtractRelPathForFilenum(n, rel, sizeof(rel)) > 0) {
			s_Copies.push_back({ rel, qvtest::Bytes(p, p + len) });
		}
	}
	for (s32 i = 0; i < romdataSegmentCount(); i++) {
		char rel[1024];
		const u8 *p = romdataSegmentGetData(i);
		if (p && romdataSegmentGetSize(i) > 0 && romExtractSegmentRelPath(romdataSegmentGetName(i), rel, sizeof(rel)) > 0) {
			s_Copies.push_back({ rel, qvtest::Bytes(p, p + romdataSegmentGetSize(i)) });
		}
	}
}

/* Removes a tree and lets the file system finish the deletions, so their
 * journal work does not land in whichever timed phase comes next. */
void s_clear(const std::string &dir)
{
	std::error_code ec;
	std::filesystem::remove_all(dir, ec);
	sync();
}

size_t s_totalBytes()
{
	size_t n = 0;
	for (const auto &c : s_Copies) {
		n += c.second.size();
	}
	return n;
}

/* As many threads as a pool range has participants. */
s32 s_threads()
{
	const s32 w = bootPoolGetWorkerCount();
	return w > 1 ? w : 1;
}

/* Runs fn(i) for every i below count on s_threads() plain threads. */
template <typename Fn> void s_onThreadsOver(size_t count, Fn fn)
{
	std::atomic<size_t> next{0};
	auto loop = [&] {
		for (size_t i; (i = next++) < count;) {
			fn(i);
		}
	};
	std::vector<std::thread> threads;
	for (s32 t = 1; t < s_threads(); t++) {
		threads.emplace_back(loop);
	}
	loop();
	for (std::thread &t : threads) {
		t.join();
	}
}

/* Runs fn(i) for every copy on s_threads() plain threads. */
template <typename Fn> void s_onThreads(Fn fn)
{
	s_onThreadsOver(s_Copies.size(), fn);
}

void s_hexSha256(const void *data, size_t len, char *hex)
{
	unsigned char md[EVP_MAX_MD_SIZE];
	unsigned int mdlen = 0;
	EVP_Digest(data, len, md, &mdlen, EVP_sha256(), nullptr);
	for (unsigned i = 0; i < 32; i++) {
		snprintf(hex + i * 2, 3, "%02x", md[i]);
	}
	hex[64] = '\n';
}

void s_writeFile(const std::string &path, const void *data, size_t len)
{
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0 || write(fd, data, len) != (ssize_t)len) {
		abort();
	}
	close(fd);
}

/* The write+hash limit: every copy and its sidecar into <root>, on s_threads() threads. */
double s_limitWriteHash(const std::string &root)
{
	s_clear(root);
	s_shell("mkdir -p '" + root + "/data/ntsc-final/files' '" + root + "/data/ntsc-final/segs'");
	const Clock::time_point t0 = Clock::now();
	s_onThreads([&](size_t i) {
		const auto &c = s_Copies[i];
		const std::string path = root + "/" + c.first;
		s_writeFile(path, c.second.data(), c.second.size());
		char hex[65];
		s_hexSha256(c.second.data(), c.second.size(), hex);
		s_writeFile(path + ".sha256", hex, 65);
	});
	return s_secondsSince(t0);
}

/*
 * The write+hash limit of a whole program's first start: every file the
 * run put under dataDir (the copies and their sidecars, and the exporters'
 * archives and theirs; read back untimed, their folders made untimed)
 * written to the same name under root and hashed, on s_threads() threads.
 */
double s_limitWriteHashOf(const std::string &dataDir, const std::string &root)
{
	namespace fs = std::filesystem;
	s_clear(root);
	std::vector<std::pair<std::string, std::string>> files;
	std::error_code ec;
	for (fs::recursive_directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
		const std::string rel = fs::relative(it->path(), dataDir).string();
		if (it->is_directory()) {
			fs::create_directories(fs::path(root) / rel, ec);
		} else if (it->is_regular_file()) {
			files.push_back({ root + "/" + rel, benchlog::readText(it->path().string()) });
		}
	}
	const Clock::time_point t0 = Clock::now();
	s_onThreadsOver(files.size(), [&](size_t i) {
		char hex[65];
		s_hexSha256(files[i].second.data(), files[i].second.size(), hex);
		s_writeFile(files[i].first, files[i].second.data(), files[i].second.size());
	});
	return s_secondsSince(t0);
}

/* The hashing limit: the same bytes hashed in memory on s_threads() threads. */
double s_limitHash()
{
	const Clock::time_point t0 = Clock::now();
	s_onThreads([&](size_t i) {
		char hex[65];
		s_hexSha256(s_Copies[i].second.data(), s_Copies[i].second.size(), hex);
		benchmark::DoNotOptimize(hex);
	});
	return s_secondsSince(t0);
}

/* The same hashing on one thread: how far verification scales past one
 * core. *largestS gets the time of the largest copy alone, the floor no
 * thread count goes below (one file's SHA-256 is one sequential chain). */
double s_oneCoreHash(double *largestS)
{
	*largestS = 0;
	const Clock::time_point t0 = Clock::now();
	for (const auto &c : s_Copies) {
		const Clock::time_point t1 = Clock::now();
		char hex[65];
		s_hexSha256(c.second.data(), c.second.size(), hex);
		benchmark::DoNotOptimize(hex);
		const double s = s_secondsSince(t1);
		*largestS = s > *largestS ? s : *largestS;
	}
	return s_secondsSince(t0);
}

/* The image load limit: one read of the file, one SHA-256, zlib inflating the data segment. */
double s_limitLoad(double *readS, double *hashS, double *inflateS)
{
	Clock::time_point t0 = Clock::now();
	std::vector<unsigned char> img(ROM_SIZE);
	const int fd = open(s_Rom.c_str(), O_RDONLY | O_CLOEXEC);
	size_t got = 0;
	for (ssize_t n; fd >= 0 && got < img.size() && (n = read(fd, img.data() + got, img.size() - got)) > 0;) {
		got += (size_t)n;
	}
	close(fd);
	*readS = s_secondsSince(t0);
	t0 = Clock::now();
	char hex[65];
	s_hexSha256(img.data(), img.size(), hex);
	benchmark::DoNotOptimize(hex);
	*hashS = s_secondsSince(t0);
	t0 = Clock::now();
	const unsigned char *seg = img.data() + ROM_DATASEG_OFFSET;
	const u32 len = (u32)seg[2] << 16 | (u32)seg[3] << 8 | seg[4];
	std::vector<unsigned char> out(len);
	z_stream zs = {};
	inflateInit2(&zs, -15);
	zs.next_in = (Bytef *)seg + 5;
	zs.avail_in = (uInt)(img.size() - ROM_DATASEG_OFFSET - 5);
	zs.next_out = out.data();
	zs.avail_out = len;
	inflate(&zs, Z_FINISH);
	inflateEnd(&zs);
	benchmark::DoNotOptimize(out.data());
	*inflateS = s_secondsSince(t0);
	return *readS + *hashS + *inflateS;
}

void s_report(benchmark::State &state, double oursTotal, double refTotal)
{
	const double n = (double)state.iterations();
	state.counters["ref_ms"] = refTotal / n * 1e3;
	state.counters["ratio"] = refTotal > 0 ? oursTotal / refTotal : 0;
	state.counters["threads"] = s_threads();
	state.counters["files"] = (double)s_Copies.size();
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s_totalBytes());
}

void BM_RomLoad(benchmark::State &state)
{
	s_setUp();
	double ours = 0, ref = 0, r = 0, h = 0, z = 0, sumR = 0, sumH = 0, sumZ = 0;
	for (auto _ : state) {
		ref += s_limitLoad(&r, &h, &z);
		sumR += r;
		sumH += h;
		sumZ += z;
		u8 *keepFile = g_RomFile;
		const u32 keepSize = g_RomFileSize;
		u8 *keepSeg = romDataSeg;
		const u32 keepSegSize = romDataSegSize;
		// Without its digest record the load reads and hashes the whole image, as the limit does; with it (the
		// previous iteration writes one) a load reads only what a start needs and hashes nothing.
		std::filesystem::remove(s_Base + "/save/rom-digest-cache");
		const Clock::time_point t0 = Clock::now();
		romdataLoadRom();
		const double s = s_secondsSince(t0);
		ours += s;
		state.SetIterationTime(s);
		sysMemFree(g_RomFile);
		sysMemFree(romDataSeg);
		g_RomFile = keepFile;
		g_RomFileSize = keepSize;
		romDataSeg = keepSeg;
		romDataSegSize = keepSegSize;
	}
	s_report(state, ours, ref);
	const double n = (double)state.iterations();
	state.counters["ref_read_ms"] = sumR / n * 1e3;
	state.counters["ref_sha256_ms"] = sumH / n * 1e3;
	state.counters["ref_inflate_ms"] = sumZ / n * 1e3;
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)ROM_SIZE);
	benchrow::row(__func__, "ROM load: read, hash, inflate the data segment", benchrow::counter(state, "ratio") * benchrow::counter(state, "ref_ms"), "ms", "read + SHA-256 + inflate limit", benchrow::counter(state, "ref_ms"), 2.0);
}
BENCHMARK(BM_RomLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

void s_firstStart(benchmark::State &state, bool verify)
{
	s_setUp();
	double ours = 0, ref = 0;
	for (auto _ : state) {
		ref += s_limitWriteHash(s_Tmp + "/limit");
		if (verify) {
			ref += s_limitHash(); // verification hashes every copy once more
		}
		s_clear(s_Base + "/data");
		const Clock::time_point t0 = Clock::now();
		romExtractAllFiles();
		if (verify) {
			romExtractVerifyAll();
		}
		romExtractAllSegments();
		if (verify) {
			romExtractVerifyAllSegments();
		}
		const double s = s_secondsSince(t0);
		ours += s;
		state.SetIterationTime(s);
	}
	s_report(state, ours, ref);
}

void BM_FirstStart(benchmark::State &state)
{
	s_firstStart(state, false);
	benchrow::row(__func__, "first-start extraction of every file", benchrow::counter(state, "ratio") * benchrow::counter(state, "ref_ms"), "ms", "14-thread write-and-hash limit", benchrow::counter(state, "ref_ms"), 2.0);
}
// Fixed iterations: one slow write burst on a shared disk must not leave a
// single pair deciding the ratio.
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_FirstStartAndVerify(benchmark::State &state)
{
	s_firstStart(state, true);
	benchrow::row(__func__, "first-start extraction and verification", benchrow::counter(state, "ratio") * benchrow::counter(state, "ref_ms"), "ms", "14-thread write-and-hash and hash limits", benchrow::counter(state, "ref_ms"), 2.0);
}
BENCHMARK(BM_FirstStartAndVerify)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_VerifyOnly(benchmark::State &state)
{
	s_setUp();
	s_clear(s_Base + "/data");
	romExtractAllFiles();
	romExtractAllSegments();
	double ours = 0, ref = 0, oneCore = 0, largest = 0, l = 0;
	for (auto _ : state) {
		ref += s_limitHash();
		oneCore += s_oneCoreHash(&l);
		largest += l;
		const Clock::time_point t0 = Clock::now();
		romExtractAllFiles();
		romExtractVerifyAll();
		romExtractAllSegments();
		romExtractVerifyAllSegments();
		const double s = s_secondsSince(t0);
		ours += s;
		state.SetIterationTime(s);
	}
	s_report(state, ours, ref);
	state.counters["one_core_ms"] = oneCore / (double)state.iterations() * 1e3;
	state.counters["speedup_vs_one_core"] = ours > 0 ? oneCore / ours : 0;
	state.counters["largest_copy_ms"] = largest / (double)state.iterations() * 1e3;
	benchrow::row(__func__, "verification of every extracted file", benchrow::counter(state, "ratio") * benchrow::counter(state, "ref_ms"), "ms", "14-thread hash limit", benchrow::counter(state, "ref_ms"), 3.0);
}
BENCHMARK(BM_VerifyOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

/* Runs the program once; its wall seconds and peak resident KiB, and in
 * *importS the seconds until the image was released: loading, extraction
 * and verification, the part the in-process limits describe. */
double s_runProgram(const std::string &dir, long *peakKiB, double *importS)
{
	const std::string cmd = "cd '" + dir + "' && QV_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
			"/usr/bin/time -v -o time.txt '" QV_PROGRAM "' --basedir '" + dir + "' --savedir ./save "
			"--extract-assets-only > out.txt 2>&1";
	const Clock::time_point t0 = Clock::now();
	s_shell(cmd);
	const double s = s_secondsSince(t0);
	const std::string t = benchlog::readText(dir + "/time.txt");
	const std::string key = "Maximum resident set size (kbytes): ";
	const size_t at = t.find(key);
	*peakKiB = at == std::string::npos ? 0 : atol(t.c_str() + at + key.size());
	// 0 when the line is missing.
	*importS = std::max(0.0, benchlog::secondsAt(benchlog::readText(dir + "/out.txt"), "ROMRELEASE: g_RomFile released"));
	return s;
}

void s_processStart(benchmark::State &state, bool first)
{
	s_setUp();
	const std::string dir = s_Tmp + "/program";
	s_clear(dir);
	s_shell("mkdir -p '" + dir + "/save' && cp '" + s_Rom + "' '" + dir + "/'");
	long peak = 0, maxPeak = 0;
	double import = 0, imports = 0;
	if (!first) {
		s_runProgram(dir, &peak, &import);
	}
	double ours = 0, ref = 0, r, h, z;
	for (auto _ : state) {
		// A first start writes the exporters' archives too: its limit writes every file the run wrote.
		ref += s_limitLoad(&r, &h, &z) + (first ? 0 : s_limitHash());
		if (first) {
			s_clear(dir + "/data");
		}
		const double s = s_runProgram(dir, &peak, &import);
		if (first) {
			ref += s_limitWriteHashOf(dir + "/data", s_Tmp + "/limit");
		}
		imports += import;
		maxPeak = peak > maxPeak ? peak : maxPeak;
		ours += s;
		state.SetIterationTime(s);
	}
	s_report(state, ours, ref);
	state.counters["peak_rss_mib"] = (double)maxPeak / 1024.0;
	state.counters["rss_ratio_to_image"] = (double)maxPeak * 1024.0 / (double)ROM_SIZE;
	state.counters["import_ms"] = imports / (double)state.iterations() * 1e3;
	state.counters["import_ratio"] = ref > 0 ? imports / ref : 0;
}

void BM_ProcessFirstStart(benchmark::State &state)
{
	s_processStart(state, true);
	benchrow::row(__func__, "whole-program first start, extraction (--extract-assets-only)", benchrow::counter(state, "ratio") * benchrow::counter(state, "ref_ms"), "ms", "load + write-and-hash limit", benchrow::counter(state, "ref_ms"), 2.0);
}
BENCHMARK(BM_ProcessFirstStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ProcessSecondStart(benchmark::State &state)
{
	s_processStart(state, false);
	benchrow::row(__func__, "whole-program later start (--extract-assets-only)", benchrow::counter(state, "ratio") * benchrow::counter(state, "ref_ms"), "ms", "load + hash limit", benchrow::counter(state, "ref_ms"), 2.0);
}
BENCHMARK(BM_ProcessSecondStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

// The pool's workers must be gone before static destruction.
int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	bootPoolShutdown();
	return 0;
}
