// Registers arbitrary ZIP bytes as a weapon archive (descriptor, tunables,
// graph, nested payloads, embedded meshes and effects, roll-back) and as an
// effect archive. The weapon archive goes through a file, as the catalog
// hands it over. Seeds are archives built by the ZIP fixture.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fuzz_seeds.h"
#include "weapon_graph_registry.h"
#include "graph_runtime_fixture.h"

namespace {

using graphfix::member;
using graphfix::zip;

// Bit 0 of the first byte sends the remaining bytes either to the effect registry straight from
// memory or, through a temporary file, to the weapon registry under a number taken from the higher
// bits. Registrations pile up across inputs until a periodic clear, so an input can meet what
// earlier ones left. Start-up must set up the catalog and the file path before the first input
// runs.
void seed(const char *name, uint8_t kind, const std::string &bytes)
{
	std::vector<uint8_t> v(1, kind);
	v.insert(v.end(), bytes.begin(), bytes.end());
	fuzzseeds::writeSeed(name, v);
}

void writeSeeds(void)
{
	// Archives are built from the inside out: the effect goes into both the projectile and the
	// weapon, so the weapon seed nests two levels deep.
	const std::string fx = zip({member("effect.ini", "[effect]\ncatalog_id=mod:fx\neffect_file=f.json\n"),
		member("f.json", "{\"schema\":\"qv.effect_graph.v1\",\"graph_id\":\"f\",\"nodes\":[{\"id\":\"s\",\"kind\":"
						 "\"effect.spark\",\"params\":{\"tint\":[1,0.5,0]}}]}")});
	const std::string rocket = zip({member("projectile.ini", "[projectile]\nbehavior_graph=g.json\n"),
		member("g.json", "{\"schema\":\"qv.projectile_graph.v1\",\"graph_id\":\"r\",\"nodes\":[{\"id\":\"m\","
						 "\"kind\":\"projectile.motion\",\"params\":{\"motion_kind\":\"b\"}}]}"),
		member("fx.qveffect", fx)});
	const std::string mesh = zip({member("mesh.ini", "[mesh]\nid=mod:m\nmodel_file=m.obj\n"), member("m.obj", "v 0 0 0\n")});
	const std::string weapon = zip({member("weapon.ini", "[weapon]\nid=mod:gun\nbehavior_graph=w.json\n"),
		member("w.json", "{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"w\",\"nodes\":[{\"id\":\"f\",\"kind\":"
						 "\"spawn.fired_projectile\",\"params\":{\"projectile_ref\":\"mod:gun__projectile_rocket\"}}],"
						 "\"exports\":[{\"name\":\"primary\",\"node\":\"f\"}]}"),
		member("rocket.qvprojectile", rocket), member("m.qvmesh", mesh), member("fx.qveffect", fx)});
	seed("weapon", 0, weapon);
	seed("effect", 1, fx);
}

char g_Path[64];

void removeArchive(void)
{
	remove(g_Path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	assetCatalogInit();
	// The process id keeps parallel fuzzer processes from overwriting each other's archive.
	snprintf(g_Path, sizeof(g_Path), "/tmp/qv_wgr_fuzz_%d.qvweapon", (int)getpid());
	atexit(removeArchive);
	return fuzzseeds::initialize(argc, argv, "weapongraph_runtime_archive", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	static unsigned runs;
	// The count rises before the test, so the first 255 inputs share the tables and the 256th
	// starts on cleared ones.
	if (++runs % 256 == 0) {
		weaponGraphRuntimeClearAll();
		effectGraphRuntimeClearAll();
	}
	char err[256];
	if (data[0] & 1) {
		effectGraphRuntimeRegisterArchiveBytes(data + 1, (u32)(size - 1), err, sizeof(err));
		return 0;
	}
	// Mode "wb" truncates, so no tail of a longer earlier archive is left behind the new bytes.
	FILE *f = fopen(g_Path, "wb");
	if (!f) {
		return 0;
	}
	fwrite(data + 1, 1, size - 1, f);
	// Closing flushes the bytes, which must reach the file before it is opened by path.
	fclose(f);
	// The shifted byte is at most 127, so the number stays within 0 to 95: 6 gives 3, and 254
	// gives 127 % 96 = 31.
	weaponGraphRuntimeRegisterWeaponArchive((data[0] >> 1) % 96, g_Path, err, sizeof(err));
	return 0;
}
