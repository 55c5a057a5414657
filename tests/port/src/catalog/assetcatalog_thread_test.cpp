// The catalog from several threads at once, as boot workers use it:
// registration and lookups under the catalog lock, private slots drawn for
// shared and distinct ids, path interning with lock-free reads, and
// fallback records, and the number interception with its query counters.
// Built under ThreadSanitizer (label tsan) as well.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "system.h"

namespace {

constexpr int kThreads = 6;

template <typename Fn>
void runThreads(Fn fn)
{
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back(fn, t);
	}
	for (std::thread &th : threads) {
		th.join();
	}
}

TEST(CatalogThreads, RegistrationLookupsSlotsPathsAndFallbacks)
{
	assetCatalogInit();
	assetFallbackReportAndReset("start");
	std::atomic<int> misses{ 0 };
	std::vector<s32> sharedSlot(kThreads);
	std::vector<std::vector<s32>> ownSlots(kThreads);
	std::vector<std::vector<s32>> offsets(kThreads);
	runThreads([&](int t) {
		for (int i = 0; i < 400; i++) {
			const std::string id = "mod:t" + std::to_string(t) + "_" + std::to_string(i);
			asset_entry *e = assetCatalogRegister(id.c_str(), ASSET_MODEL);
			if (!e || assetCatalogResolve(id.c_str()) != e) {
				misses++;
			}
			const std::string path = "mods/shared/path_" + std::to_string(i);
			const s32 off = fileProviderInternPath(path.c_str());
			offsets[t].push_back(off);
			const char *back = fileProviderGetPath(off);
			if (!back || path != back) {
				misses++;
			}
			assetFallbackRecord(ASSET_NONE, i, "thread");
		}
		sharedSlot[t] = assetCatalogResolveSoundPrivateSlot("mod:shared_sound");
		for (int i = 0; i < 5; i++) {
			ownSlots[t].push_back(assetCatalogResolveTexturePrivateSlot(("mod:tex" + std::to_string(t) + "_" + std::to_string(i)).c_str()));
		}
	});
	EXPECT_EQ(0, misses.load());
	EXPECT_EQ(kThreads * 400, assetCatalogGetCount());
	for (int t = 1; t < kThreads; t++) {
		EXPECT_EQ(sharedSlot[0], sharedSlot[t]);
		EXPECT_EQ(offsets[0], offsets[t]); // equal paths, equal offsets, whoever interned them
	}
	std::set<s32> distinct;
	for (const auto &v : ownSlots) {
		distinct.insert(v.begin(), v.end());
	}
	EXPECT_EQ((size_t)kThreads * 5, distinct.size());
	EXPECT_EQ(kThreads * 400, assetFallbackReportAndReset("threads"));
}

} // namespace

namespace {

/* The counts of "file=%d tex=%d" in the statistics line. */
std::pair<int, int> interceptCounts()
{
	const u32 seq = sysLogEntryGetSequence();
	catalogLoadLogStats();
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		int f = 0, t = 0;
		if (e && e->sequence > seq && sscanf(strstr(e->text, "file=") ? strstr(e->text, "file=") : "", "file=%d tex=%d", &f, &t) == 2) {
			return { f, t };
		}
	}
	return { -1, -1 };
}

} // namespace

TEST(CatalogThreads, InterceptResolvesAndTheirCountersFromWorkers)
{
	assetCatalogInit();
	assetCatalogRegisterTexture("mod:tex", 40, 8, 8, 0, "mods/tex.png")->source_filenum = 41;
	catalogLoadInit();
	const std::pair<int, int> before = interceptCounts();
	std::atomic<int> wrong{ 0 };
	runThreads([&](int t) {
		for (int i = 0; i < 2000; i++) {
			const CatalogResolveResult f = catalogResolveFile(41);
			const CatalogResolveResult x = catalogResolveTexture(i % 2 ? 40 : 41);
			if (f.catalog_id != 0 || (i % 2 && !x.path) || (!(i % 2) && x.catalog_id != -1)) {
				wrong++;
			}
			if (t == 0 && i % 500 == 0) {
				interceptCounts(); // the statistics read while workers count
			}
		}
	});
	EXPECT_EQ(0, wrong.load());
	const std::pair<int, int> after = interceptCounts(); // the workers' counts were retired when they ended
	EXPECT_EQ(kThreads * 2000, after.first - before.first);
	EXPECT_EQ(kThreads * 2000, after.second - before.second);
}

// [SECTION] the typed archive walk on the boot pool

#include <sys/stat.h>
#include <unistd.h>

#include "bootpool.h"
#include "config.h"
#include "loaderpool.h"
#include "loaderwalker.h"

namespace {

void writeText(const std::string &path, const std::string &text)
{
	FILE *f = fopen(path.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fwrite(text.data(), 1, text.size(), f);
	fclose(f);
}

// Weapons, heads and sounds with duplicate ids (written in both name orders)
// walked on the boot pool; the catalog fields and pool records it leaves.
std::string walkWith(s32 workers, const std::string &root)
{
	configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
	bootPoolInit();
	assetCatalogClear();
	assetCatalogInit();
	loaderPoolReset();
	loader_walker_kind_result_t r[3];
	loaderWalkerScanWeapons(root.c_str(), &r[0]);
	loaderWalkerScanHeads(root.c_str(), &r[1]);
	loaderWalkerScanSfx(root.c_str(), &r[2]);
	loaderPoolFinalize();
	bootPoolShutdown();
	std::string out;
	for (const loader_walker_kind_result_t &k : r) {
		out += std::to_string(k.entries_scanned) + "/" + std::to_string(k.entries_registered) + " ";
	}
	for (s32 i = 0; i < 40; i++) {
		char id[32];
		snprintf(id, sizeof(id), "base:w%d", i % 20);
		const asset_entry *w = assetCatalogResolve(id);
		out += w ? std::string(w->ext.weapon.model_file) + ";" : "-;";
		const weapon *pw = loaderPoolGetWeapon(i);
		out += pw ? std::to_string(pw->flags) + "," : "-,";
		snprintf(id, sizeof(id), "base:h%d", i % 20);
		const head_data *h = loaderPoolGetHead(i);
		out += h ? std::to_string(h->height) + "," : "-,";
		snprintf(id, sizeof(id), "base:s%d", i % 20);
		const asset_entry *s = assetCatalogResolve(id);
		out += s ? std::to_string(s->ext.audio.duration_ms) + "|" : "-|";
	}
	return out;
}

} // namespace

TEST(CatalogThreads, WalkWithDuplicateIdsIsTheSameOnOneOrSixteenWorkers)
{
	char cwd[1024];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string root = std::string(cwd) + "/walk_threads";
	for (const char *d : {"", "/weapons", "/heads", "/audio", "/audio/sfx"}) {
		mkdir((root + d).c_str(), 0755);
	}
	// 60 archives per kind: ids repeat three times, the later copies with other values.
	for (s32 i = 0; i < 60; i++) {
		const std::string n = std::to_string(i);
		const std::string id = std::to_string(i % 20);
		const std::string name = std::string(1, (char)('a' + (59 - i) % 26)) + n;
		writeText(root + "/weapons/" + name + ".qvweapon",
				R"({"qv_kind":"weapon","id":"base:w)" + id + R"(","weapon_id":)" + id + R"(,"flags":)" + n
						+ R"(,"model_file":"m)" + n + R"(.obj"})");
		writeText(root + "/heads/" + name + ".qvhead",
				R"({"qv_kind":"head","id":"base:h)" + id + R"(","headnum":)" + id + R"(,"height":)" + n + "}");
		writeText(root + "/audio/sfx/" + name + ".qvsfx",
				R"({"qv_kind":"sfx","id":"base:s)" + id + R"(","sample_rate_hz":1000,"decoded_sample_count":)" + n + "}");
	}
	const std::string one = walkWith(1, root);
	const std::string sixteen = walkWith(16, root);
	EXPECT_EQ(one, sixteen);
	EXPECT_EQ(0u, one.find("60/60 60/60 60/60 "));
	configSetFromString("Boot.WorkerThreads", "0");
}
