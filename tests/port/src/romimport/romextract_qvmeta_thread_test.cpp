// The metadata rows' archives on a boot pool of 16 workers (also built with
// ThreadSanitizer, label tsan): every row writes its own archive, the shared
// counters add up, and the archives are those of a one-worker run.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "assetcatalog.h"
#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "log_fixture.h"
#include "romextract.h"
#include "romimport_test_util.h"

namespace {

struct Export {
	std::string summary;
	std::string listing;
};

asset_entry *bundled(asset_entry *e)
{
	EXPECT_NE(nullptr, e);
	if (e) {
		snprintf(e->category, sizeof(e->category), "base");
		e->bundled = 1;
	}
	return e;
}

Export exportWith(s32 workers, const std::string &tag)
{
	Export r;
	const std::string base = romtest::startBase(tag);
	EXPECT_TRUE(fsDataDirEnsure());
	assetCatalogInit();
	for (s32 i = 0; i < 100; i++) {
		char id[64];
		snprintf(id, sizeof(id), "base:prop_thread_%03d", i);
		bundled(assetCatalogRegisterProp(id, 1 + i % 3, "Thread prop", "", 0, (f32)i));
		snprintf(id, sizeof(id), "base:skin_thread_%03d", i);
		bundled(assetCatalogRegisterSkin(id, ""));
		snprintf(id, sizeof(id), "base:material_thread_%03d", i);
		bundled(assetCatalogRegister(id, ASSET_MATERIAL));
	}
	configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
	bootPoolInit();
	LogMark mark;
	romExtractAllQvmeta(0);
	const std::vector<std::string> lines = mark.matching("romextract qvmeta: written=");
	r.summary = lines.empty() ? "" : lines.back();
	bootPoolShutdown();
	configSetFromString("Boot.WorkerThreads", "0");
	// Names and member lists (ZIP times may differ between runs).
	romtest::sh("cd '" + base + "/data/ntsc-final' && for f in props/*.qvprop skins/*.qvskin materials/*.qvmaterial; do "
				"echo $f; unzip -Z1 $f; done",
		&r.listing);
	return r;
}

TEST(MetaExportThreads, SixteenWorkersWriteWhatOneWorkerWrites)
{
	const Export many = exportWith(16, "qvmeta_threads_16");
	const Export one = exportWith(1, "qvmeta_threads_1");
	EXPECT_NE(std::string::npos, many.summary.find("romextract qvmeta: written=300 ")) << many.summary;
	EXPECT_EQ(one.summary, many.summary);
	EXPECT_EQ(one.listing, many.listing);
	EXPECT_NE(std::string::npos, many.listing.find("props/base_prop_thread_099.qvprop\nprop.ini\n")) << many.listing;
	EXPECT_NE(std::string::npos, many.listing.find("materials/base_material_thread_000.qvmaterial\n"));
}

} // namespace
