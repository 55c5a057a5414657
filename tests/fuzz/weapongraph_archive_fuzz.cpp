// Feeds arbitrary bytes to the graph archive readers: as a ZIP to the
// nested payload scan, the embedded mesh scan (and so "mesh.ini"), the
// canonical digest and the archive-bytes compile; as text to the descriptor
// reader. The first byte picks the kind. Seeds are small archives of each
// kind built by the ZIP fixture.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "weapon_graph_archive.h"
#include "scenario/weapon_graph_internal.h"
#include "weapon_graph_runtime.h"
#include "zip_fixture.h"

namespace {

const asset_type_e kTypes[] = {ASSET_WEAPON, ASSET_EFFECT, ASSET_PROJECTILE, ASSET_ENTITY};

void seed(const char *name, uint8_t kind, const std::string &bytes)
{
	std::vector<uint8_t> v(1, kind);
	v.insert(v.end(), bytes.begin(), bytes.end());
	fuzzseeds::writeSeed(name, v);
}

void writeSeeds(void)
{
	std::string graph = "{\"schema\":\"qv.projectile_graph.v1\",\"graph_id\":\"r\",\"nodes\":[{\"id\":\"m\","
						"\"kind\":\"projectile.motion\"}]}";
	std::string rocket = zipfix::build({{{"projectile.ini", "[projectile]\nbehavior_graph=g.json\n", 0},
		{"g.json", graph, 8}}});
	std::string mesh = zipfix::build({{{"mesh.ini", "[mesh]\nid=base:m\nmodel_file=m.obj\n", 8}}});
	std::string weapon = zipfix::build({{{"weapon.ini", "[weapon]\nid=base:gun\nbehavior_graph=w.json\n", 0},
		{"a/Rocket.qvprojectile", rocket, 0}, {"m.qvmesh", mesh, 8}}});
	seed("weapon", 0, weapon);
	seed("rocket", 2, rocket);
	seed("descriptor", 0x80, "[weapon]\nid=a:b\ncatalog_id=a:c\n; x\ngraph=g\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "weapongraph_archive", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) {
		return 0;
	}
	static weapon_graph_archive_inventory_t *inv =
		(weapon_graph_archive_inventory_t *)malloc(sizeof(weapon_graph_archive_inventory_t));
	static weapon_graph_ir_t *ir = (weapon_graph_ir_t *)malloc(sizeof(weapon_graph_ir_t));
	std::vector<uint8_t> bytes(data + 1, data + size);
	u32 n = (u32)bytes.size();
	asset_type_e type = kTypes[data[0] % 4];
	char err[192];
	if (data[0] & 0x80) {
		weapon_graph_archive_descriptor_t d;
		readDescriptorFromText("fuzz.ini", (const char *)bytes.data(), n, type, &d, err, sizeof(err));
		return 0;
	}
	char hex[65];
	weaponGraphArchiveCanonicalSha256Bytes(bytes.data(), n, hex);
	weaponGraphArchiveScanNestedPayloadsBytes(bytes.data(), n, "fuzz.qvweapon", "base:gun", inv, err, sizeof(err));
	weapon_graph_embedded_mesh_t meshes[WEAPON_GRAPH_ARCHIVE_MAX_MESHES];
	weaponGraphArchiveScanEmbeddedMeshesBytes(bytes.data(), n, "base:gun", meshes, WEAPON_GRAPH_ARCHIVE_MAX_MESHES);
	weaponGraphCompileArchiveBytes(bytes.data(), n, type, ir, err, sizeof(err));
	return 0;
}
