// Sixty-four weapon archives registered on the boot workers at once give
// the records a serial run gives, by id: the registry's one lock orders the
// registrations, and weapons that share a nested projectile share its slot.
// A walker's registration and the catalog's preload on two threads take the
// catalog's lock and the registry's in one order.
// A program of its own, so a ThreadSanitizer build (label "tsan") needs only
// this target.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "bootpool.h"
#include "weapon_graph_registry.h"
#include "graph_runtime_fixture.h"

namespace {

using graphfix::member;
using graphfix::zip;

/* Weapon i: its own entity, and one of four projectiles shared with the weapons of the same i % 4. */
std::string weaponPath(int i)
{
	const std::string shared = "mod:rocket" + std::to_string(i % 4);
	const std::string own = "mod:mine" + std::to_string(i);
	const std::string rocket = zip({member("projectile.ini", "[projectile]\ncatalog_id=" + shared +
			"\nbehavior_graph=g.json\n"),
		member("g.json", "{\"schema\":\"qv.projectile_graph.v1\",\"asset_id\":\"" + shared +
				"\",\"graph_id\":\"g\",\"nodes\":[{\"id\":\"m\",\"kind\":\"projectile.motion\",\"params\":{"
				"\"motion_kind\":\"ballistic\",\"speed\":" + std::to_string(i % 4 + 1) + "}}]}")});
	const std::string mine = zip({member("entity.ini", "[entity]\ncatalog_id=" + own + "\nbehavior_graph=g.json\n"),
		member("g.json", "{\"schema\":\"qv.entity_graph.v1\",\"asset_id\":\"" + own +
				"\",\"graph_id\":\"g\",\"nodes\":[{\"id\":\"a\",\"kind\":\"entity.autogun\",\"params\":{"
				"\"fire_cadence\":" + std::to_string(60 + i) + "}}]}")});
	const std::string weapon = "{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"w\",\"nodes\":[{\"id\":\"f\","
							   "\"kind\":\"spawn.fired_projectile\",\"params\":{\"projectile_ref\":\"" + shared +
		"\",\"entity_ref\":\"" + own + "\",\"damage\":" + std::to_string(i) + "}}],\"exports\":[{\"name\":"
		"\"primary\",\"node\":\"f\"}]}";
	const std::string path = "wgr_thread_" + std::to_string(i) + ".qvweapon";
	zipfix::writeFile(path, zip({member("weapon.ini", "[weapon]\nid=mod:gun" + std::to_string(i) +
											  "\nbehavior_graph=w.json\n"),
		member("w.json", weapon), member("rocket.qvprojectile", rocket), member("mine.qventity", mine)}));
	return path;
}

struct Snapshot {
	std::map<std::string, std::string> records; // id -> record bytes with its owner bits
	std::vector<std::string> held;
};

template <typename Record>
std::string bytesOf(const Record *r, const u32 *bits)
{
	std::string s((const char *)r, sizeof(*r));
	return s + std::string((const char *)bits, sizeof(u32) * WEAPON_GRAPH_OWNER_WORDS);
}

Snapshot snapshot(void)
{
	Snapshot s;
	for (int i = 0; i < 64; i++) {
		const std::string ids[] = {"mod:rocket" + std::to_string(i % 4), "mod:mine" + std::to_string(i)};
		const s32 p = projectileRuntimeFindIndex(ids[0].c_str());
		const s32 e = entityRuntimeFindIndex(ids[1].c_str());
		if (p >= 0) {
			s.records[ids[0]] = bytesOf(weaponGraphRuntimeGetProjectile(ids[0].c_str()), weaponGraphRuntimeProjectileOwnerBits(p));
		}
		if (e >= 0) {
			s.records[ids[1]] = bytesOf(weaponGraphRuntimeGetEntity(ids[1].c_str()), weaponGraphRuntimeEntityOwnerBits(e));
		}
		const weapon_graph_held_function_t *h = weaponGraphRuntimeGetHeldFunction(i, 0);
		s.held.push_back(h ? std::string((const char *)h, sizeof(*h)) : "");
	}
	return s;
}

struct Registrations {
	std::vector<std::string> paths;
	int failures = 0;
	std::mutex lock;
};

void registerOne(s32 index, void *ctx)
{
	Registrations *run = (Registrations *)ctx;
	char err[256] = "";
	if (weaponGraphRuntimeRegisterWeaponArchive(index, run->paths[(size_t)index].c_str(), err, sizeof(err)) != 0) {
		std::lock_guard<std::mutex> hold(run->lock);
		run->failures++;
	}
}

TEST(WeaponGraphRuntimeThreads, WorkersGiveTheSerialRunsRecords)
{
	assetCatalogInit();
	weaponGraphRuntimeClearAll();
	Registrations run;
	for (int i = 0; i < 64; i++) {
		run.paths.push_back(weaponPath(i));
	}
	for (s32 i = 0; i < 64; i++) {
		registerOne(i, &run);
	}
	ASSERT_EQ(run.failures, 0);
	const Snapshot serial = snapshot();
	ASSERT_EQ(serial.records.size(), 68u);

	weaponGraphRuntimeClearAll();
	bootPoolInit();
	bootPoolForRangeBlocking(0, 64, registerOne, &run);
	bootPoolShutdown();
	ASSERT_EQ(run.failures, 0);
	const Snapshot parallel = snapshot();
	EXPECT_EQ(parallel.held, serial.held);
	ASSERT_EQ(parallel.records.size(), serial.records.size());
	for (const auto &r : serial.records) {
		EXPECT_EQ(parallel.records.at(r.first), r.second) << r.first;
	}
	weaponGraphRuntimeClearAll();
}

} // namespace

// [SECTION] the registry and the catalog from two threads

#include <thread>
#include <unistd.h>

#include "assetcatalog_load.h"

namespace {

/* A weapon whose primary names its shot sound by catalog id: registering it resolves that id in the catalog. */
std::string soundWeaponPath(void)
{
	const std::string weapon = "{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"w\",\"nodes\":[{\"id\":\"f\","
							   "\"kind\":\"spawn.fired_projectile\",\"params\":{\"damage\":3,"
							   "\"shoot_sound_catalog_id\":\"mod:sfx_order\"}}],\"exports\":[{\"name\":\"primary\","
							   "\"node\":\"f\"}]}";
	char cwd[1024];
	if (!getcwd(cwd, sizeof(cwd))) {
		return "";
	}
	const std::string path = std::string(cwd) + "/wgr_order.qvweapon";
	zipfix::writeFile(path, zip({member("weapon.ini", "[weapon]\nid=base:order_gun\nbehavior_graph=w.json\n"),
		member("w.json", weapon)}));
	return path;
}

// The walker registers a weapon on one boot worker (registry, then the catalog for its sound id) while another
// preloads the catalog's base weapons (catalog, then the registry for the same archive): the two take the locks
// in one order. The threads run one after the other, so a wrong order shows as ThreadSanitizer's lock-order
// report rather than as a hang.
TEST(WeaponGraphRuntimeThreads, WalkerAndCatalogPreloadTakeTheLocksInOneOrder)
{
	assetCatalogInit();
	weaponGraphRuntimeClearAll();
	const std::string path = soundWeaponPath();
	ASSERT_FALSE(path.empty());
	constexpr s32 kSlot = 5;
	asset_entry *e = assetCatalogRegister("base:order_gun", ASSET_WEAPON);
	ASSERT_NE(nullptr, e);
	e->runtime_index = kSlot;
	e->bundled = 1;
	e->enabled = 1;
	catalogSetPrimaryFile(e, path.c_str());

	s32 walkerRc = -1;
	std::thread walker([&] {
		char err[256] = "";
		walkerRc = weaponGraphRuntimeRegisterWeaponArchive(kSlot, path.c_str(), err, sizeof(err));
	});
	walker.join();
	ASSERT_EQ(0, walkerRc);
	ASSERT_NE(nullptr, weaponGraphRuntimeGetHeldFunction(kSlot, 0));

	weaponGraphRuntimeClearWeapon(kSlot);
	std::thread preload([] { catalogLoadInit(); });
	preload.join();
	const weapon_graph_held_function_t *h = weaponGraphRuntimeGetHeldFunction(kSlot, 0);
	ASSERT_NE(nullptr, h);
	EXPECT_FLOAT_EQ(3.0f, h->damage);
	weaponGraphRuntimeClearAll();
}

} // namespace
