/*
 * Prints what the program reads from a graph archive, for comparisons with
 * other tools: the descriptor, the canonical content digest, for a weapon
 * the nested payload inventory JSON, and the IR digest of each graph (the
 * archive's own and each nested payload's).
 *
 *   qv_weapongraph_dump ARCHIVE
 *
 * Output lines: "descriptor.<field>=<value>" for every non-empty field,
 * "canonical_sha256=<hex>", "inventory:" followed by the JSON text,
 * "graph <catalog id> ir_sha256=<hex>" or "graph <catalog id> error=<reason>".
 * Exit status 0 when the archive's descriptor was read, else 1.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "asset_archive_policy.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_runtime.h"

static void printGraph(const char *id, s32 rc, const weapon_graph_ir_t &ir, const char *err)
{
	if (rc == 0) {
		printf("graph %s ir_sha256=%s\n", id, ir.ir_sha256);
	} else {
		printf("graph %s error=%s\n", id, err);
	}
}

int main(int argc, char **argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s ARCHIVE\n", argv[0]);
		return 2;
	}
	const char *path = argv[1];
	asset_type_e type = assetArchiveTypeForPath(path);
	weapon_graph_archive_descriptor_t d;
	char err[256] = "";
	if (weaponGraphArchiveReadDescriptorFile(path, type, &d, err, sizeof(err)) != 0) {
		fprintf(stderr, "%s\n", err);
		return 1;
	}
	const struct {
		const char *name;
		const char *value;
	} fields[] = {{"section", d.section}, {"catalog_id", d.catalog_id}, {"behavior_graph", d.behavior_graph},
		{"primary_graph", d.primary_graph}, {"secondary_graph", d.secondary_graph},
		{"shared_context", d.shared_context}, {"settings", d.settings}, {"variables", d.variables},
		{"presentation", d.presentation}, {"manifest", d.manifest}, {"nested_payloads", d.nested_payloads},
		{"model_file", d.model_file}, {"entity_ref", d.entity_ref}, {"archetype", d.archetype}};
	for (const auto &f : fields) {
		if (f.value[0]) {
			printf("descriptor.%s=%s\n", f.name, f.value);
		}
	}
	char hex[65] = "";
	if (weaponGraphArchiveCanonicalSha256File(path, hex) == 0) {
		printf("canonical_sha256=%s\n", hex);
	}
	auto ir = std::make_unique<weapon_graph_ir_t>();
	s32 rc = weaponGraphCompileArchiveFile(path, type, ir.get(), err, sizeof(err));
	printGraph(d.catalog_id[0] ? d.catalog_id : "(none)", rc, *ir, err);
	if (type != ASSET_WEAPON) {
		return 0;
	}
	auto inv = std::make_unique<weapon_graph_archive_inventory_t>();
	if (weaponGraphArchiveScanNestedPayloadsFile(path, d.catalog_id, inv.get(), err, sizeof(err)) < 0) {
		printf("inventory error=%s\n", err);
		return 0;
	}
	std::vector<char> json(64 * 1024);
	if (weaponGraphArchiveFormatNestedPayloadsJson(d.catalog_id, inv.get(), json.data(), (u32)json.size()) == 0) {
		printf("inventory:\n%s", json.data());
	}
	for (s32 i = 0; i < inv->count; i++) {
		const weapon_graph_archive_payload_t &p = inv->payloads[i];
		u32 size = 0;
		void *bytes = weaponGraphArchiveExtractBinaryFile(path, p.archive_entry, &size);
		rc = bytes ? weaponGraphCompileArchiveBytes(bytes, size, p.type, ir.get(), err, sizeof(err)) : -1;
		if (!bytes) {
			snprintf(err, sizeof(err), "could not read %s", p.archive_entry);
		}
		printGraph(p.catalog_id, rc, *ir, err);
		free(bytes);
	}
	return 0;
}
