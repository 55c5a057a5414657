// The weapon run on a boot pool of 16 workers (also built with
// ThreadSanitizer, label tsan): every slot writes its own archive and
// temporary files, the shared counters add up, and the archives are those
// of a one-worker run.
#include <gtest/gtest.h>

#include <string>

#include "bootpool.h"
#include "config.h"
#include "fs.h"
#include "log_fixture.h"
#include "romextract.h"
#include "romimport_test_util.h"
#include "weapon_table_fixture.h"

namespace {

struct Export {
	s32 written = -1;
	std::string listing;
};

Export exportWith(s32 workers, const std::string &tag)
{
	Export r;
	const std::string base = romtest::startBase(tag);
	EXPECT_TRUE(fsDataDirEnsure());
	weapontable::Table table;
	weapontable::partsTable(table);
	table.install();
	EXPECT_TRUE(weapontable::writeDependencies(table));
	configSetFromString("Boot.WorkerThreads", std::to_string(workers).c_str());
	bootPoolInit();
	LogMark mark;
	r.written = romExtractAllQvweapon(0);
	EXPECT_EQ(1u, mark.count("failed=0 total=86"));
	bootPoolShutdown();
	configSetFromString("Boot.WorkerThreads", "0");
	// Names and member lists (ZIP times may differ between runs).
	romtest::sh("cd '" + weapontable::dataFull("weapons") + "' && for f in *.qvweapon; do echo $f; unzip -Z1 $f; done",
		&r.listing);
	return r;
}

TEST(WeaponExportThreads, SixteenWorkersWriteWhatOneWorkerWrites)
{
	const Export many = exportWith(16, "qvweapon_threads_16");
	const Export one = exportWith(1, "qvweapon_threads_1");
	EXPECT_GT(many.written, 20);
	EXPECT_EQ(one.written, many.written);
	EXPECT_EQ(one.listing, many.listing);
	EXPECT_NE(std::string::npos, many.listing.find("dependencies/assets/projectiles/timed_grenade.qvprojectile"));
}

} // namespace
