// Typed asset archive writer: what it writes passes release validation, the
// independent python3 hashlib check and unzip -t; its documents key by key;
// its refusals and limits.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "asset_archive_policy.h"
#include "asset_archive_writer.h"
#include "modarchive.h"
#include "sha256.h"
#include "typed_archive_fixture.h"
#include "zip_fixture.h"

using nlohmann::json;

namespace {

std::string hexOf(const std::string &data)
{
	u8 digest[32];
	char hex[65];
	sha256Hash(data.data(), data.size(), digest);
	sha256ToHex(digest, hex);
	return hex;
}

/* The record is large; tests keep it on the heap like the exporters do. */
std::unique_ptr<asset_archive_writer> newWriter()
{
	return std::make_unique<asset_archive_writer>();
}

/* A member of a finished archive, or "<absent>". */
std::string member(const std::string &path, const std::string &name)
{
	mod_archive_t *arc = modArchiveOpen(path.c_str());
	if (!arc) {
		return "<no archive>";
	}
	std::string out = "<absent>";
	s32 idx = modArchiveFindEntry(arc, name.c_str());
	if (idx >= 0) {
		u32 size = 0;
		char *data = (char *)modArchiveExtractAlloc(arc, idx, &size);
		out = data ? std::string(data, size) : "<unreadable>";
		free(data);
	}
	modArchiveClose(arc);
	return out;
}

s32 countEntries(const std::string &path, const std::string &name)
{
	mod_archive_t *arc = modArchiveOpen(path.c_str());
	if (!arc) {
		return -1;
	}
	s32 n = 0;
	for (s32 i = 0; i < modArchiveGetEntryCount(arc); i++) {
		n += name == modArchiveGetEntryName(arc, i) ? 1 : 0;
	}
	modArchiveClose(arc);
	return n;
}

/* Writes a small typed archive through the writer: descriptor plus the given payload. */
bool writeSmall(const std::string &path, const char *family, const char *id, const char *descriptor,
	const std::string &descriptorText)
{
	mod_archive_writer_t *zip = modArchiveBegin(path.c_str());
	auto w = newWriter();
	if (!zip || assetArchiveWriterInit(w.get(), zip, family, id) != 0) {
		return false;
	}
	assetArchiveWriterSetProvenance(w.get(), "test", "synthetic", 0, id);
	if (assetArchiveWriterAddDescriptor(w.get(), descriptor, descriptorText.data(), (u32)descriptorText.size()) != 0
			|| assetArchiveWriterFinishMetadata(w.get()) != 0) {
		modArchiveAbort(zip);
		return false;
	}
	return modArchiveFinish(zip) == 0;
}

const char *kFields = "[\"role\", \"type\", \"id\", \"archive\", \"required\", \"version\", \"sha256\", \"fallback.id\", \"fallback.reason\"]";

// [SECTION] whole archives

TEST(AssetArchiveWriter, WrittenArchivePassesReleaseValidationAndIndependentHashCheck)
{
	ASSERT_TRUE(writeSmall("wr_held.qvmesh", "mesh", "base:held", "mesh.ini", "[mesh]\n"));
	ASSERT_TRUE(writeSmall("wr_x.qvsfx", "sfx", "mod:x", "sound.ini", "[sound]\n"));
	zipfix::writeFile("wr_wall.png", zipfix::noise(5000, 3));

	mod_archive_writer_t *zip = modArchiveBegin("wr_full.qvmesh");
	ASSERT_NE(zip, nullptr);
	auto w = newWriter();
	ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, "mesh", "base:gun"), 0);
	assetArchiveWriterSetProvenance(w.get(), "romextract_qvmesh", "files/Pgun", 12, "Pgun");
	const std::string desc = "[mesh]\nobj_file = model.obj\ntexture = textures/wall.png\nnavmesh_file = _meta/generated-navmesh.json\n";
	const std::string obj = "mtllib model.mtl\nv 0 0 0\n";
	const std::string mtl = "map_Kd -s 1 1 1 textures/wall.png\n";
	const std::string sfx = zipfix::readFile("wr_x.qvsfx");
	ASSERT_EQ(assetArchiveWriterAddDescriptor(w.get(), "mesh.ini", desc.data(), (u32)desc.size()), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "model.obj", obj.data(), (u32)obj.size(), "geometry"), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "model.mtl", mtl.data(), (u32)mtl.size(), "material"), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicDisk(w.get(), "textures/wall.png", "wr_wall.png", "texture"), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "empty.txt", nullptr, 0, nullptr), 0);
	ASSERT_EQ(assetArchiveWriterAddBundledMem(w.get(), "_meta/generated-navmesh.json", "{}", 2, "navmesh"), 0);
	ASSERT_EQ(assetArchiveWriterAddMetaJson(w.get(), "nested-payloads.json", "[]", 2), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicDisk(w.get(), "dependencies/assets/models/base_held.qvmesh", "wr_held.qvmesh", "model"), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "dependencies/assets/audio/mod_x.qvsfx", sfx.data(), (u32)sfx.size(), "audio"), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "dependencies/assets/misc/thing.dat", "t", 1, "extra"), 0);
	ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
	ASSERT_EQ(modArchiveFinish(zip), 0);

	char err[256];
	EXPECT_EQ(assetArchiveValidateFile("wr_full.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0) << err;
	std::string bytes = zipfix::readFile("wr_full.qvmesh");
	EXPECT_EQ(assetArchiveValidateBytes(bytes.data(), (u32)bytes.size(), "wr_full.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE,
		err, sizeof(err)), 0) << err;

	std::string out;
	EXPECT_EQ(typedfix::pythonCheck("wr_full.qvmesh", &out), 0) << out;
	EXPECT_EQ(zipfix::shell("unzip -t wr_full.qvmesh", &out), 0) << out;
	EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;

	json manifest = json::parse(member("wr_full.qvmesh", "_meta/manifest.json"));
	ASSERT_EQ(manifest["dependencies"].size(), 3u);
	const json &held = manifest["dependencies"][0];
	EXPECT_EQ(held["role"], "model");
	EXPECT_EQ(held["type"], "model");
	EXPECT_EQ(held["id"], "base:held");
	EXPECT_EQ(held["archive"], "dependencies/assets/models/base_held.qvmesh");
	EXPECT_EQ(held["required"], true);
	EXPECT_EQ(held["version"], "");
	EXPECT_EQ(held["sha256"], hexOf(zipfix::readFile("wr_held.qvmesh")));
	EXPECT_EQ(held["fallback"], json({ { "id", "" }, { "reason", "" } }));
	EXPECT_EQ(manifest["dependencies"][1]["type"], "audio");
	EXPECT_EQ(manifest["dependencies"][1]["id"], "mod:x");
	EXPECT_EQ(manifest["dependencies"][2]["type"], "asset");
	EXPECT_EQ(manifest["dependencies"][2]["id"], "thing");

	json inventory = json::parse(member("wr_full.qvmesh", "_meta/inventory.json"));
	std::vector<std::string> paths;
	for (const json &e : inventory["entries"]) {
		paths.push_back(e["path"]);
	}
	EXPECT_EQ(paths, (std::vector<std::string> { "mesh.ini", "model.obj", "model.mtl", "textures/wall.png", "empty.txt",
		"_meta/generated-navmesh.json", "dependencies/assets/models/base_held.qvmesh",
		"dependencies/assets/audio/mod_x.qvsfx", "dependencies/assets/misc/thing.dat" }));
	EXPECT_EQ(inventory["entries"][4]["role"], "source");
	EXPECT_EQ(inventory["entries"][4]["size"], 0);
	EXPECT_EQ(inventory["entries"][4]["sha256"], "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

	json validation = json::parse(member("wr_full.qvmesh", "_meta/validation.json"));
	EXPECT_EQ(validation["public_entry_count"], 9);
	EXPECT_EQ(validation["dependency_archive_count"], 3);
	EXPECT_EQ(validation["descriptor"], "mesh.ini");
	// Bundled members carry no sidecar; metadata documents are not tracked.
	EXPECT_EQ(member("wr_full.qvmesh", "_meta/_meta/generated-navmesh.json.sha256"), "<absent>");
	EXPECT_EQ(member("wr_full.qvmesh", "_meta/nested-payloads.json"), "[]");
	EXPECT_EQ(member("wr_full.qvmesh", "_meta/empty.txt.sha256"), hexOf("") + "\n");
}

TEST(AssetArchiveWriter, DescriptorOnlyArchiveDocumentsKeyByKey)
{
	mod_archive_writer_t *zip = modArchiveBegin("wr_desc.qvmesh");
	ASSERT_NE(zip, nullptr);
	auto w = newWriter();
	ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, "mesh", "base:gun"), 0);
	assetArchiveWriterSetProvenance(w.get(), "romextract_qvmesh", "files/Pgun", 12, "Pgun");
	ASSERT_EQ(assetArchiveWriterAddDescriptor(w.get(), "mesh.ini", "[mesh]\n", 7), 0);
	ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
	ASSERT_EQ(modArchiveFinish(zip), 0);
	const std::string h = hexOf("[mesh]\n");

	EXPECT_EQ(member("wr_desc.qvmesh", "_meta/mesh.ini.sha256"), h + "\n");
	EXPECT_EQ(member("wr_desc.qvmesh", "_meta/manifest.json"),
		"{\n"
		"  \"qv_kind\": \"mesh\",\n"
		"  \"qv_schema_version\": 1,\n"
		"  \"id\": \"base:gun\",\n"
		"  \"dependencies\": [],\n"
		"  \"dependency_schema\": {\n"
		"    \"root\": \"dependencies/assets\",\n"
		"    \"required_fields\": " + std::string(kFields) + "\n"
		"  }\n"
		"}\n");
	EXPECT_EQ(member("wr_desc.qvmesh", "_meta/inventory.json"),
		"{\n"
		"  \"schema\": \"qv2.asset.inventory.v1\",\n"
		"  \"id\": \"base:gun\",\n"
		"  \"family\": \"mesh\",\n"
		"  \"dependency_archive_root\": \"dependencies/assets\",\n"
		"  \"entries\": [\n"
		"    {\n"
		"      \"path\": \"mesh.ini\",\n"
		"      \"role\": \"descriptor\",\n"
		"      \"size\": 7,\n"
		"      \"sha256\": \"" + h + "\"\n"
		"    }\n"
		"  ]\n"
		"}\n");
	EXPECT_EQ(member("wr_desc.qvmesh", "_meta/hashes.json"),
		"{\n"
		"  \"schema\": \"qv2.asset.hashes.v1\",\n"
		"  \"entries\": [\n"
		"    {\n"
		"      \"path\": \"mesh.ini\",\n"
		"      \"sha256\": \"" + h + "\",\n"
		"      \"size\": 7,\n"
		"      \"role\": \"descriptor\"\n"
		"    }\n"
		"  ]\n"
		"}\n");
	EXPECT_EQ(member("wr_desc.qvmesh", "_meta/provenance.json"),
		"{\n"
		"  \"schema\": \"qv2.asset.provenance.v1\",\n"
		"  \"tool\": \"romextract_qvmesh\",\n"
		"  \"family\": \"mesh\",\n"
		"  \"id\": \"base:gun\",\n"
		"  \"source_path\": \"files/Pgun\",\n"
		"  \"source_index\": 12,\n"
		"  \"source_symbol\": \"Pgun\"\n"
		"}\n");
	EXPECT_EQ(member("wr_desc.qvmesh", "_meta/validation.json"),
		"{\n"
		"  \"schema\": \"qv2.asset.validation.v1\",\n"
		"  \"status\": \"writer_checked\",\n"
		"  \"release_contract\": true,\n"
		"  \"descriptor\": \"mesh.ini\",\n"
		"  \"manifest\": \"_meta/manifest.json\",\n"
		"  \"public_entry_count\": 1,\n"
		"  \"dependency_archive_count\": 0,\n"
		"  \"dependency_schema_fields\": " + std::string(kFields) + "\n"
		"}\n");
	EXPECT_EQ(member("wr_desc.qvmesh", "_meta/source-handles.json"),
		"{\n"
		"  \"schema\": \"qv2.asset.source-handles.v1\",\n"
		"  \"handles\": [\n"
		"    {\n"
		"      \"path\": \"files/Pgun\",\n"
		"      \"index\": 12,\n"
		"      \"symbol\": \"Pgun\"\n"
		"    }\n"
		"  ]\n"
		"}\n");
	char err[256];
	EXPECT_EQ(assetArchiveValidateFile("wr_desc.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0) << err;
	std::string out;
	EXPECT_EQ(typedfix::pythonCheck("wr_desc.qvmesh", &out), 0) << out;
}

TEST(AssetArchiveWriter, DependencyListLayout)
{
	ASSERT_TRUE(writeSmall("wr_dep_in.qvmesh", "mesh", "base:held", "mesh.ini", "[mesh]\n"));
	const std::string inner = zipfix::readFile("wr_dep_in.qvmesh");
	mod_archive_writer_t *zip = modArchiveBegin("wr_dep.qvbody");
	auto w = newWriter();
	ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, "body", "base:b"), 0);
	ASSERT_EQ(assetArchiveWriterAddDescriptor(w.get(), "body.ini", "[body]\n", 7), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "dependencies/assets/models/base_held.qvmesh", inner.data(), (u32)inner.size(), "mesh"), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "dependencies/assets/models/base_hand.qvmesh", inner.data(), (u32)inner.size(), "hand"), 0);
	ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
	ASSERT_EQ(modArchiveFinish(zip), 0);
	const std::string h = hexOf(inner);
	auto dep = [&](const char *role, const char *stem) {
		return std::string("    {\n"
			"      \"role\": \"") + role + "\",\n"
			"      \"type\": \"model\",\n"
			"      \"id\": \"base:" + stem + "\",\n"
			"      \"archive\": \"dependencies/assets/models/base_" + stem + ".qvmesh\",\n"
			"      \"required\": true,\n"
			"      \"version\": \"\",\n"
			"      \"sha256\": \"" + h + "\",\n"
			"      \"fallback\": {\n"
			"        \"id\": \"\",\n"
			"        \"reason\": \"\"\n"
			"      }\n"
			"    }";
	};
	EXPECT_EQ(member("wr_dep.qvbody", "_meta/manifest.json"),
		"{\n"
		"  \"qv_kind\": \"body\",\n"
		"  \"qv_schema_version\": 1,\n"
		"  \"id\": \"base:b\",\n"
		"  \"dependencies\": [\n" + dep("mesh", "held") + ",\n" + dep("hand", "hand") + "\n  ],\n"
		"  \"dependency_schema\": {\n"
		"    \"root\": \"dependencies/assets\",\n"
		"    \"required_fields\": " + std::string(kFields) + "\n"
		"  }\n"
		"}\n");
	char err[256];
	EXPECT_EQ(assetArchiveValidateFile("wr_dep.qvbody", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0) << err;
}

// [SECTION] documents

TEST(AssetArchiveWriter, FamilySourceFieldsInTheDefaultManifest)
{
	struct Case {
		const char *family;
		const char *path;
		std::vector<std::string> members;
		std::vector<std::string> keys; // expected source-field keys, in order
	};
	const Case cases[] = {
		{ "projectile", "wr_fam_p.qvprojectile", { "behavior.graph.json" }, { "behavior_graph" } },
		{ "weapon", "wr_fam_w.qvweapon", { "behavior.graph.json" }, {} },
		{ "entity", "wr_fam_e.qventity", { "composition.json", "bindings.json", "behavior.graph.json" },
			{ "bindings_file", "behavior_graph", "composition_file" } },
		{ "entity", "wr_fam_e2.qventity", { "composition.json" }, { "composition_file" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		mod_archive_writer_t *zip = modArchiveBegin(c.path);
		auto w = newWriter();
		ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, c.family, "mod:thing"), 0);
		ASSERT_EQ(assetArchiveWriterAddDescriptor(w.get(), assetArchiveDescriptorForPath(c.path), "[x]\n", 4), 0);
		for (const std::string &m : c.members) {
			ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), m.c_str(), "{}", 2, "graph"), 0);
		}
		ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
		ASSERT_EQ(modArchiveFinish(zip), 0);
		std::string text = member(c.path, "_meta/manifest.json");
		std::string expect = "  \"id\": \"mod:thing\",\n";
		for (const std::string &k : c.keys) {
			const char *value = k == "bindings_file" ? "bindings.json" : k == "behavior_graph" ? "behavior.graph.json" : "composition.json";
			expect += "  \"" + k + "\": \"" + value + "\",\n";
		}
		expect += "  \"dependencies\": [],\n";
		EXPECT_NE(text.find(expect), std::string::npos) << text;
	}
}

TEST(AssetArchiveWriter, CallerDocumentsReplaceTheWritersOwn)
{
	mod_archive_writer_t *zip = modArchiveBegin("wr_own.qvfont");
	auto w = newWriter();
	ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, "font", "base:f"), 0);
	ASSERT_EQ(assetArchiveWriterAddDescriptor(w.get(), "font.ini", "[font]\n", 7), 0);
	const std::string manifest = "{\"qv_kind\": \"font\", \"qv_schema_version\": 3}\n";
	ASSERT_EQ(assetArchiveWriterAddManifestJson(w.get(), manifest.data(), (u32)manifest.size()), 0);
	ASSERT_EQ(assetArchiveWriterAddMetaJson(w.get(), "inventory.json", "{\"mine\": 1}", 11), 0);
	ASSERT_EQ(assetArchiveWriterAddMetaJson(w.get(), "_meta/hashes.json", "{\"mine\": 2}", 11), 0);
	EXPECT_EQ(w->has_manifest, 1);
	EXPECT_EQ(w->has_inventory, 1);
	EXPECT_EQ(w->has_hashes, 1);
	EXPECT_EQ(w->has_provenance, 0);
	ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
	ASSERT_EQ(modArchiveFinish(zip), 0);
	EXPECT_EQ(member("wr_own.qvfont", "_meta/manifest.json"), manifest);
	EXPECT_EQ(member("wr_own.qvfont", "_meta/inventory.json"), "{\"mine\": 1}");
	EXPECT_EQ(member("wr_own.qvfont", "_meta/hashes.json"), "{\"mine\": 2}");
	EXPECT_EQ(countEntries("wr_own.qvfont", "_meta/manifest.json"), 1);
	EXPECT_EQ(countEntries("wr_own.qvfont", "_meta/inventory.json"), 1);
	EXPECT_EQ(countEntries("wr_own.qvfont", "_meta/provenance.json"), 1);
}

TEST(AssetArchiveWriter, SourceHandlesFollowTheProvenance)
{
	struct Case {
		const char *path;
		const char *source;
		s32 index;
		const char *symbol;
		bool provenance;
		const char *handles;
	};
	const Case cases[] = {
		{ "wr_h_none.qvhud", nullptr, -1, nullptr, true, "  \"handles\": []\n" },
		{ "wr_h_unset.qvhud", nullptr, 0, nullptr, false, "  \"handles\": []\n" },
		{ "wr_h_zero.qvhud", "", 0, "", true,
			"  \"handles\": [\n    {\n      \"path\": \"\",\n      \"index\": 0,\n      \"symbol\": \"\"\n    }\n  ]\n" },
		{ "wr_h_sym.qvhud", nullptr, -5, "hudtable", true,
			"  \"handles\": [\n    {\n      \"path\": \"\",\n      \"index\": -5,\n      \"symbol\": \"hudtable\"\n    }\n  ]\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		mod_archive_writer_t *zip = modArchiveBegin(c.path);
		auto w = newWriter();
		ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, "hud", "base:h"), 0);
		if (c.provenance) {
			assetArchiveWriterSetProvenance(w.get(), nullptr, c.source, c.index, c.symbol);
		}
		ASSERT_EQ(assetArchiveWriterAddDescriptor(w.get(), "hud.ini", "[hud]\n", 6), 0);
		ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
		ASSERT_EQ(modArchiveFinish(zip), 0);
		EXPECT_EQ(member(c.path, "_meta/source-handles.json"),
			"{\n  \"schema\": \"qv2.asset.source-handles.v1\",\n" + std::string(c.handles) + "}\n");
	}
}

TEST(AssetArchiveWriter, TextsAreEscapedAndCut)
{
	const std::string id = "mod:\"odd\\id\"\x01\x1f\t\r\n\xc3\xa9";
	const std::string role = "r\"o\\le";
	mod_archive_writer_t *zip = modArchiveBegin("wr_esc.qvskin");
	auto w = newWriter();
	ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, "skin", id.c_str()), 0);
	assetArchiveWriterSetProvenance(w.get(), std::string(100, 't').c_str(), "src\\dir", 3, "sym\x7f");
	ASSERT_EQ(assetArchiveWriterAddDescriptor(w.get(), "skin.ini", "[skin]\n", 7), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "a.png", "x", 1, role.c_str()), 0);
	ASSERT_EQ(assetArchiveWriterAddPublicMem(w.get(), "b.png", "y", 1, std::string(40, 'q').c_str()), 0);
	ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
	ASSERT_EQ(modArchiveFinish(zip), 0);

	std::string inventoryText = member("wr_esc.qvskin", "_meta/inventory.json");
	EXPECT_NE(inventoryText.find("\"id\": \"mod:\\\"odd\\\\id\\\"\\u0001\\u001f\\t\\r\\n\xc3\xa9\""), std::string::npos) << inventoryText;
	json inventory = json::parse(inventoryText);
	EXPECT_EQ(inventory["id"], id);
	EXPECT_EQ(inventory["entries"][1]["role"], role);
	EXPECT_EQ(inventory["entries"][2]["role"], std::string(31, 'q'));
	json provenance = json::parse(member("wr_esc.qvskin", "_meta/provenance.json"));
	EXPECT_EQ(provenance["tool"], std::string(63, 't'));
	EXPECT_EQ(provenance["source_path"], "src\\dir");
	EXPECT_EQ(provenance["source_symbol"], "sym\x7f");
	std::string out;
	EXPECT_EQ(typedfix::pythonCheck("wr_esc.qvskin", &out), 0) << out;
}

// [SECTION] refusals and limits

TEST(AssetArchiveWriter, RefusalsAndCodes)
{
	auto w = newWriter();
	EXPECT_EQ(assetArchiveWriterInit(nullptr, nullptr, "mesh", "id"), -2);
	EXPECT_EQ(assetArchiveWriterInit(w.get(), nullptr, "mesh", "id"), -2);
	assetArchiveWriterSetProvenance(nullptr, "t", "p", 1, "s");

	mod_archive_writer_t *zip = modArchiveBegin("wr_codes.qvmesh");
	ASSERT_NE(zip, nullptr);
	ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, nullptr, nullptr), 0);
	EXPECT_STREQ(w->family, "");
	EXPECT_EQ(w->source_index, -1);
	EXPECT_EQ(assetArchiveWriterAddDescriptor(nullptr, "mesh.ini", "x", 1), -2);
	EXPECT_EQ(assetArchiveWriterAddDescriptor(w.get(), "", "x", 1), -2);
	EXPECT_EQ(assetArchiveWriterAddPublicMem(w.get(), "", "x", 1, "r"), -2);
	EXPECT_EQ(assetArchiveWriterAddPublicMem(w.get(), nullptr, "x", 1, "r"), -2);
	EXPECT_EQ(assetArchiveWriterAddPublicMem(w.get(), "a.txt", nullptr, 5, "r"), -2);
	EXPECT_EQ(assetArchiveWriterAddBundledMem(w.get(), "a.txt", nullptr, 5, "r"), -2);
	EXPECT_EQ(assetArchiveWriterAddMetaJson(w.get(), "", "{}", 2), -2);
	EXPECT_EQ(assetArchiveWriterAddMetaJson(w.get(), "x.json", nullptr, 2), -2);
	EXPECT_EQ(assetArchiveWriterAddPublicDisk(w.get(), "a.png", "", "r"), -2);
	EXPECT_EQ(assetArchiveWriterAddPublicDisk(w.get(), "a.png", "wr_no_such_file.png", "r"), -1);
	// The ZIP writer's own refusal comes back unchanged.
	EXPECT_EQ(assetArchiveWriterAddPublicMem(w.get(), "../escape.txt", "x", 1, "r"), MODARCHIVE_ERR_NAME);
	EXPECT_EQ(assetArchiveWriterAddMetaJson(w.get(), "a/../../x.json", "{}", 2), MODARCHIVE_ERR_NAME);
	EXPECT_EQ(assetArchiveWriterFinishMetadata(nullptr), -2);
	EXPECT_EQ(w->entry_count, 0u);
	EXPECT_STREQ(w->descriptor, "");
	modArchiveAbort(zip);

	asset_archive_writer unbound = {};
	EXPECT_EQ(assetArchiveWriterFinishMetadata(&unbound), -2);
	EXPECT_EQ(assetArchiveWriterAddPublicMem(&unbound, "a.txt", "x", 1, "r"), -2);
}

TEST(AssetArchiveWriter, LongPathsAndTheMemberTableLimit)
{
	mod_archive_writer_t *zip = modArchiveBegin("wr_limit.qvmesh");
	ASSERT_NE(zip, nullptr);
	auto w = newWriter();
	ASSERT_EQ(assetArchiveWriterInit(w.get(), zip, "mesh", "base:l"), 0);
	// "_meta/" + 243 characters + ".sha256" makes 256: one too many.
	const std::string longest = std::string(238, 'a') + ".png";
	const std::string tooLong = std::string(239, 'a') + ".png";
	zipfix::writeFile("wr_limit_src.png", "png");
	EXPECT_EQ(assetArchiveWriterAddPublicMem(w.get(), tooLong.c_str(), "x", 1, "r"), -8);
	EXPECT_EQ(assetArchiveWriterAddPublicDisk(w.get(), tooLong.c_str(), "wr_limit_src.png", "r"), -8);
	EXPECT_EQ(assetArchiveWriterAddDescriptor(w.get(), tooLong.c_str(), "x", 1), -8);
	EXPECT_EQ(w->entry_count, 0u);
	EXPECT_EQ(assetArchiveWriterAddPublicMem(w.get(), longest.c_str(), "x", 1, "r"), 0);
	// Bundled members have no sidecar, but the table must hold the path whole.
	EXPECT_EQ(assetArchiveWriterAddBundledMem(w.get(), ("_meta/" + std::string(249, 'b')).c_str(), "x", 1, "r"), 0);
	EXPECT_EQ(assetArchiveWriterAddBundledMem(w.get(), ("_meta/" + std::string(250, 'b')).c_str(), "x", 1, "r"), -8);
	for (u32 i = w->entry_count; i < ASSET_ARCHIVE_WRITER_MAX_ENTRIES; i++) {
		std::string path = "_meta/gen/" + std::to_string(i) + ".json";
		ASSERT_EQ(assetArchiveWriterAddBundledMem(w.get(), path.c_str(), "{}", 2, "gen"), 0);
	}
	EXPECT_EQ(assetArchiveWriterAddBundledMem(w.get(), "_meta/gen/one-more.json", "{}", 2, "gen"), -8);
	EXPECT_EQ(assetArchiveWriterAddPublicMem(w.get(), "one-more.txt", "x", 1, "r"), -8);
	EXPECT_EQ(w->entry_count, (u32)ASSET_ARCHIVE_WRITER_MAX_ENTRIES);
	ASSERT_EQ(assetArchiveWriterFinishMetadata(w.get()), 0);
	ASSERT_EQ(modArchiveFinish(zip), 0);
	EXPECT_EQ(countEntries("wr_limit.qvmesh", tooLong), 0);
	EXPECT_EQ(countEntries("wr_limit.qvmesh", "one-more.txt"), 0);
	EXPECT_EQ(member("wr_limit.qvmesh", "_meta/" + longest + ".sha256"), hexOf("x") + "\n");
	std::string out;
	EXPECT_EQ(typedfix::pythonCheck("wr_limit.qvmesh", &out), 0) << out;
}

} // namespace
