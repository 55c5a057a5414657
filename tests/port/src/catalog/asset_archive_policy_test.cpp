// Typed asset archive policy: the family rules, the member-name rules, and
// validation of archives made by other programs (python3's zipfile, zip -e,
// hand-built ZIP records), each giving the exact first message, on disk and
// in memory.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "modarchive.h"
#include "typed_archive_fixture.h"
#include "zip_fixture.h"

using typedfix::Member;

namespace {

// The return code and the message travel together, so a test can check either from one call. The
// message is a std::string, which lets it outlive the helper's stack buffer.
struct Validated {
	s32 rc;
	std::string err;
};

Validated validateFile(const std::string &path, asset_archive_validation_mode mode)
{
	// The buffer starts uninitialised and is turned into a std::string on success too. That works
	// because the validator writes a terminated message on both outcomes, an empty one when the
	// archive is valid. A message longer than 255 characters would arrive cut.
	char err[256];
	s32 rc = assetArchiveValidateFile(path.c_str(), mode, err, sizeof(err));
	return { rc, err };
}

Validated validateBytes(const std::string &bytes, const std::string &name, asset_archive_validation_mode mode)
{
	char err[256];
	// Raw bytes carry no path, so the name is passed beside them. Its extension selects the family
	// rules and its text begins the messages, which is why callers that compare both routes pass
	// the file name here.
	s32 rc = assetArchiveValidateBytes(bytes.data(), (u32)bytes.size(), name.c_str(), mode, err, sizeof(err));
	return { rc, err };
}

// The descriptor names model.obj, so the archives below that pack this text also pack a member of
// that name. It must stay defined above kDescriptor, which reads it during its own initialisation;
// within one source file, that runs in order of definition.
const std::string kMesh = "[mesh]\nobj_file = model.obj\n";
const Member kDescriptor = { "mesh.ini", kMesh };
// The fixture is a closed chain: the descriptor names model.obj, the OBJ names model.mtl, and the
// MTL names wall.png. Dropping or renaming one link turns a valid mesh into a missing-reference
// case.
const Member kObj = { "model.obj", "mtllib model.mtl\nv 0 0 0\n" };
const Member kMtl = { "model.mtl", "newmtl m\nmap_Kd wall.png\n" };
const Member kPng = { "wall.png", "png" };

// Extra members go after the four base ones. The base files are therefore met first in entry
// order, and a defect passed in `extra` is the only thing wrong with the archive. Tests that count
// bytes or expect a certain first message rely on this order.
std::vector<Member> validMesh(std::vector<Member> extra = {})
{
	std::vector<Member> m = { kDescriptor, kObj, kMtl, kPng };
	m.insert(m.end(), extra.begin(), extra.end());
	return m;
}

// Builds a mesh manifest with one dependency. `archive` is put between quotes here and must need
// no JSON escaping, while `fallback` is pasted in raw, so the caller passes a whole JSON value
// such as {} or an object with id and reason. With `schema` false the dependency_schema block is
// left out, and the text is still well-formed JSON.
std::string manifestWithDependency(const std::string &archive, const std::string &fallback, bool schema = true)
{
	std::string m = "{\n  \"qv_kind\": \"mesh\",\n  \"dependencies\": [\n    {\n      \"role\": \"model\",\n"
		"      \"archive\": \"" + archive + "\",\n      \"fallback\": " + fallback + "\n    }\n  ]";
	// The separating comma belongs to this optional block, so leaving the block out leaves no
	// trailing comma after the dependency list.
	if (schema) {
		m += ",\n  \"dependency_schema\": {\"root\": \"dependencies/assets\", \"required_fields\": [\"role\", \"type\", "
			"\"id\", \"archive\", \"required\", \"version\", \"sha256\", \"fallback.id\", \"fallback.reason\"]}";
	}
	return m + "\n}\n";
}

// [SECTION] family rules and names

TEST(AssetArchivePolicy, FamilyRulesFollowTheExtensionInAnyCase)
{
	// One expected rule per extension. `legacy` is null where a family has no older descriptor
	// name; in this table only .qvmesh has one. The type alone does not identify a descriptor:
	// .qvsfx, .qvvoice and .qvsong are all ASSET_AUDIO but use sound.ini, voice.ini and music.ini.
	struct Row {
		const char *ext;
		const char *descriptor;
		const char *legacy;
		asset_type_e type;
	};
	const Row rows[] = {
		{ ".qvweapon", "weapon.ini", nullptr, ASSET_WEAPON },
		{ ".qvprojectile", "projectile.ini", nullptr, ASSET_PROJECTILE },
		{ ".qventity", "entity.ini", nullptr, ASSET_ENTITY },
		{ ".qvmaterial", "material.ini", nullptr, ASSET_MATERIAL },
		{ ".qvtexture", "texture.ini", nullptr, ASSET_TEXTURE },
		{ ".qvcharacter", "character.ini", nullptr, ASSET_CHARACTER },
		{ ".qvhead", "head.ini", nullptr, ASSET_HEAD },
		{ ".qvbody", "body.ini", nullptr, ASSET_BODY },
		{ ".qvarena", "arena.ini", nullptr, ASSET_ARENA },
		{ ".qvscenario", "scenario.ini", nullptr, ASSET_SCENARIO },
		{ ".qvmesh", "mesh.ini", "model.ini", ASSET_MODEL },
		{ ".qvanim", "animation.ini", nullptr, ASSET_ANIMATION },
		{ ".qvsfx", "sound.ini", nullptr, ASSET_AUDIO },
		{ ".qvvoice", "voice.ini", nullptr, ASSET_AUDIO },
		{ ".qvsong", "music.ini", nullptr, ASSET_AUDIO },
		{ ".qvui", "ui.ini", nullptr, ASSET_UI },
		{ ".qvfont", "font.ini", nullptr, ASSET_FONT },
		{ ".qvlang", "lang.ini", nullptr, ASSET_LANG },
		{ ".qvskin", "skin.ini", nullptr, ASSET_SKIN },
		{ ".qveffect", "effect.ini", nullptr, ASSET_EFFECT },
		{ ".qvprop", "prop.ini", nullptr, ASSET_PROP },
		{ ".qvvehicle", "vehicle.ini", nullptr, ASSET_VEHICLE },
		{ ".qvmission", "mission.ini", nullptr, ASSET_MISSION },
		{ ".qvgamemode", "gamemode.ini", nullptr, ASSET_GAMEMODE },
		{ ".qvbotprofile", "botprofile.ini", nullptr, ASSET_BOT_PROFILE },
		{ ".qvhud", "hud.ini", nullptr, ASSET_HUD },
		{ ".qvtheme", "theme.ini", nullptr, ASSET_THEME },
	};
	// Ties the table to the family count at compile time, so a family added to the policy stops
	// the build until it has a row here.
	static_assert(sizeof(rows) / sizeof(rows[0]) == ASSET_ARCHIVE_FAMILY_COUNT);
	for (const Row &r : rows) {
		std::string upper = r.ext;
		for (char &c : upper) {
			// toupper is undefined for negative values other than EOF, hence the cast through
			// unsigned char.
			c = (char)toupper((unsigned char)c);
		}
		// Two shapes per family: a lower-case extension behind folders, and an upper-case one on a
		// bare name, such as mods/a/x.qvmesh and X.QVMESH. EXPECT_STREQ accepts two null pointers
		// as equal, so rows without a legacy name need no special case.
		for (const std::string &path : { "mods/a/x" + std::string(r.ext), "X" + upper }) {
			EXPECT_TRUE(assetArchivePathIsTyped(path.c_str())) << path;
			EXPECT_EQ(assetArchiveTypeForPath(path.c_str()), r.type) << path;
			EXPECT_STREQ(assetArchiveDescriptorForPath(path.c_str()), r.descriptor) << path;
			EXPECT_STREQ(assetArchiveLegacyDescriptorForPath(path.c_str()), r.legacy) << path;
		}
	}
	// Near misses. The deprecated .qvwpn is not a typed extension in either case, "qvmesh" has no
	// dot, and in x.qvmesh.bak the typed extension is not the last one. The type and descriptor
	// lookups must agree with the predicate by giving ASSET_NONE and null.
	for (const char *path : { "x.qvwpn", "x.QVWPN", "x.qvtool", "x.zip", "qvmesh", "", "x.qvmesh.bak" }) {
		EXPECT_FALSE(assetArchivePathIsTyped(path)) << path;
		EXPECT_EQ(assetArchiveTypeForPath(path), ASSET_NONE) << path;
		EXPECT_EQ(assetArchiveDescriptorForPath(path), nullptr) << path;
	}
	EXPECT_FALSE(assetArchivePathIsTyped(nullptr));
	// Being deprecated is a separate question from being typed: .qvwpn fails the typed check above
	// but is recognised here, again in any case. Validation needs both answers to choose between
	// its two messages.
	EXPECT_TRUE(assetArchivePathIsDeprecated("a/old.QvWpn"));
	EXPECT_FALSE(assetArchivePathIsDeprecated("a/old.qvweapon"));
}

TEST(AssetArchivePolicy, DependencyTypeNamesAndIds)
{
	// The names are fixed strings, not a mechanical rewrite of the enum: BOT_VARIANT gets a hyphen
	// and BOT_PROFILE does not. ASSET_NONE and a value with no name of its own, 77 here, both fall
	// back to "asset".
	EXPECT_STREQ(assetArchiveDependencyTypeName(ASSET_MODEL), "model");
	EXPECT_STREQ(assetArchiveDependencyTypeName(ASSET_TEXTURES), "texture-pack");
	EXPECT_STREQ(assetArchiveDependencyTypeName(ASSET_BOT_VARIANT), "bot-variant");
	EXPECT_STREQ(assetArchiveDependencyTypeName(ASSET_BOT_PROFILE), "botprofile");
	EXPECT_STREQ(assetArchiveDependencyTypeName(ASSET_NONE), "asset");
	EXPECT_STREQ(assetArchiveDependencyTypeName((asset_type_e)77), "asset");

	// The id comes from the last path component, with either slash as separator. Only the final
	// extension is dropped, so plain.v2.qvbody gives plain.v2. A leading base_ or mod_ becomes
	// base: or mod:, so base_held.qvmesh gives base:held, and base_ with nothing after it still
	// gives base:.
	struct Case {
		const char *path;
		const char *id;
	};
	const Case cases[] = {
		{ "dependencies/assets/models/base_held.qvmesh", "base:held" },
		{ "dependencies/assets/audio/mod_x.qvsfx", "mod:x" },
		{ "dependencies\\assets\\a\\plain.v2.qvbody", "plain.v2" },
		{ "noext", "noext" },
		{ "dir/base_", "base:" },
	};
	for (const Case &c : cases) {
		char id[64];
		ASSERT_TRUE(assetArchiveDependencyIdForPath(c.path, id, sizeof(id))) << c.path;
		EXPECT_STREQ(id, c.id) << c.path;
	}
	// The result would be base:long, which takes 10 bytes with its terminator. The call reports
	// failure when the buffer is too small, so a caller never takes a shortened id for a real one.
	char tiny[4];
	EXPECT_FALSE(assetArchiveDependencyIdForPath("a/base_long.qvmesh", tiny, sizeof(tiny)));
}

TEST(AssetArchivePolicy, MemberNameRules)
{
	// .bin counts in any case when the name ends there or when a dot or slash follows, so
	// a.BIN.json and x.bin/y are both caught. x.binz is not, because a letter follows, and
	// a/bin/b.txt is not, because no dot stands before bin.
	for (const char *name : { "data.bin", "a.BIN.json", "x.bin/y", "x.bin\\y", "deep/a.b.Bin" }) {
		EXPECT_TRUE(assetArchiveEntryIsForbiddenBinPayload(name)) << name;
	}
	for (const char *name : { "binder.dat", "cabin.txt", "x.binz", "bin", "a/bin/b.txt", "" }) {
		EXPECT_FALSE(assetArchiveEntryIsForbiddenBinPayload(name)) << name;
	}
	// The TSV rule looks only at the end of the name. table.tsv.json passes, although a.BIN.json
	// is refused by the .bin rule above.
	EXPECT_TRUE(assetArchiveEntryIsForbiddenTsvPayload("rows/table.TSV"));
	EXPECT_FALSE(assetArchiveEntryIsForbiddenTsvPayload("table.tsv.json"));
	// Two rules are at work. The fixed JSON names match in exact case, so Manifest.json is not
	// metadata, while the .sha256 suffix matches in any case. Both apply only at the archive root,
	// so a name with a folder in front is accepted.
	for (const char *name : { "manifest.json", "inventory.json", "provenance.json", "validation.json",
			 "hashes.json", "source-format.json", "model.obj.sha256", "X.SHA256" }) {
		EXPECT_TRUE(assetArchiveEntryIsRootMachineMetadata(name)) << name;
	}
	for (const char *name : { "_meta/manifest.json", "docs/readme.sha256", "Manifest.json", "source-handles.json" }) {
		EXPECT_FALSE(assetArchiveEntryIsRootMachineMetadata(name)) << name;
	}

	char out[32];
	assetArchiveMetaPath("inventory.json", out, sizeof(out));
	EXPECT_STREQ(out, "_meta/inventory.json");
	// A name already under _meta/ comes back unchanged, so applying the function twice adds no
	// second prefix. Empty and null names give an empty string, not a bare _meta/.
	assetArchiveMetaPath("_meta/hashes.json", out, sizeof(out));
	EXPECT_STREQ(out, "_meta/hashes.json");
	assetArchiveMetaPath("", out, sizeof(out));
	EXPECT_STREQ(out, "");
	assetArchiveMetaPath(nullptr, out, sizeof(out));
	EXPECT_STREQ(out, "");
}

TEST(AssetArchivePolicy, FindsMetadataAndDescriptorEntries)
{
	// The lookups below return entry indexes, so the member order matters: model.ini is 0,
	// manifest.json 1, _meta/inventory.json 2 and the root inventory.json 3.
	ASSERT_TRUE(typedfix::pythonZip("pol_find.qvmesh", { { "model.ini", "[mesh]\n" }, { "manifest.json", "{}" },
		{ "_meta/inventory.json", "{}" }, { "inventory.json", "{}" } }));
	mod_archive_t *arc = modArchiveOpen("pol_find.qvmesh");
	ASSERT_NE(arc, nullptr);
	// inventory.json exists in both places and the _meta copy at 2 is returned, not the root copy
	// at 3. manifest.json exists only at the root, so the root entry 1 is found. An unknown name,
	// an empty name and a null archive all give -1.
	EXPECT_EQ(assetArchiveFindMetadataEntry(arc, "inventory.json"), 2);
	EXPECT_EQ(assetArchiveFindMetadataEntry(arc, "manifest.json"), 1);
	EXPECT_EQ(assetArchiveFindMetadataEntry(arc, "hashes.json"), -1);
	EXPECT_EQ(assetArchiveFindMetadataEntry(arc, ""), -1);
	EXPECT_EQ(assetArchiveFindMetadataEntry(nullptr, "manifest.json"), -1);

	// The pointer starts non-null so that the next check can see a failed search reset it to null
	// instead of leaving the old value in place.
	const char *found = "untouched";
	// The archive has only the legacy model.ini. Release mode does not accept it, while migration
	// mode finds it at entry 0 and reports which name matched.
	EXPECT_EQ(assetArchiveFindDescriptorEntry(arc, "pol_find.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE, &found), -1);
	EXPECT_EQ(found, nullptr);
	EXPECT_EQ(assetArchiveFindDescriptorEntry(arc, "pol_find.qvmesh", ASSET_ARCHIVE_VALIDATE_MIGRATION, &found), 0);
	EXPECT_STREQ(found, "model.ini");
	// Same open archive, different name: the family comes from the path argument and not from the
	// contents, so a .zip name has no descriptor to look for.
	EXPECT_EQ(assetArchiveFindDescriptorEntry(arc, "pol_find.zip", ASSET_ARCHIVE_VALIDATE_MIGRATION, &found), -1);
	modArchiveClose(arc);

	std::string bytes = zipfix::readFile("pol_find.qvmesh");
	u32 size = 0;
	const char *name = nullptr;
	// The returned buffer belongs to the caller and is released with free. Its length comes back
	// through `size`, and the text is read by that length, not up to a terminator.
	char *desc = (char *)assetArchiveExtractDescriptorMemAlloc(bytes.data(), (u32)bytes.size(), "in/pol.qvmesh",
		ASSET_ARCHIVE_VALIDATE_MIGRATION, &size, &name);
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(std::string(desc, size), "[mesh]\n");
	EXPECT_STREQ(name, "model.ini");
	free(desc);
	// When no accepted descriptor exists there is no buffer to free, and `name` is reset to null,
	// although it still held model.ini from the call before.
	EXPECT_EQ(assetArchiveExtractDescriptorMemAlloc(bytes.data(), (u32)bytes.size(), "in/pol.qvmesh",
		ASSET_ARCHIVE_VALIDATE_RELEASE, &size, &name), nullptr);
	EXPECT_EQ(name, nullptr);
}

// [SECTION] defective archives

struct DefectCase {
	const char *label;
	// Packed in this order. It matters when an archive has more than one problem, because the walk
	// stops at the first.
	std::vector<Member> members;
	const char *release;   // expected message in release mode, "" = valid
	const char *migration; // expected message in migration mode, "" = valid
};

// Every case is validated from disk and from memory; both paths must agree.
void runDefectCase(const DefectCase &c, const std::string &file)
{
	// A failed ASSERT leaves only this helper, so the calling test goes on with its next case.
	// Fatal assertions also require the function to return void.
	ASSERT_TRUE(typedfix::pythonZip(file, c.members)) << c.label;
	// The bytes are read back from the file just written, so both routes judge the identical
	// archive. The next case with the same file name overwrites it.
	std::string bytes = zipfix::readFile(file);
	for (asset_archive_validation_mode mode : { ASSET_ARCHIVE_VALIDATE_RELEASE, ASSET_ARCHIVE_VALIDATE_MIGRATION }) {
		std::string expect = mode == ASSET_ARCHIVE_VALIDATE_RELEASE ? c.release : c.migration;
		for (int path = 0; path < 2; path++) {
			Validated v = path == 0 ? validateFile(file, mode) : validateBytes(bytes, file, mode);
			SCOPED_TRACE(std::string(c.label) + (path == 0 ? " (file)" : " (memory)") + " mode " + std::to_string(mode));
			// The expected return code is derived from the message: empty means 0, any text means
			// -1. A case therefore cannot ask for a failure without a message.
			EXPECT_EQ(v.rc, expect.empty() ? 0 : -1);
			EXPECT_EQ(v.err, expect);
		}
	}
}

TEST(AssetArchivePolicy, DefectiveMembersGiveTheFirstMessage)
{
	// An empty migration message beside a filled release one marks a rule that only release mode
	// enforces: the legacy descriptor name, machine metadata at the root, and TSV payloads.
	// Payloads with .bin, embedded .qvwpn files and a missing descriptor fail in both. In the last
	// case release stops at rows.tsv, while migration passes over it and stops at data.bin. The
	// messages begin with the file name given in the loop below, so the two must match.
	const DefectCase cases[] = {
		{ "valid mesh", validMesh(), "", "" },
		{ "legacy descriptor only", { { "model.ini", "[mesh]\n" } },
			"pol_d.qvmesh is missing root descriptor mesh.ini", "" },
		{ "no descriptor", { { "model.obj", "v 0 0 0\n" } },
			"pol_d.qvmesh is missing root descriptor mesh.ini", "pol_d.qvmesh is missing root descriptor mesh.ini" },
		{ "root manifest", validMesh({ { "manifest.json", "{}" } }),
			"pol_d.qvmesh keeps machine metadata at archive root: manifest.json", "" },
		{ "meta manifest", validMesh({ { "_meta/manifest.json", "{\"qv_kind\": \"mesh\"}" } }), "", "" },
		{ "root sidecar", validMesh({ { "model.obj.sha256", "x" } }),
			"pol_d.qvmesh keeps machine metadata at archive root: model.obj.sha256", "" },
		{ "sidecar in a folder", validMesh({ { "docs/readme.sha256", "x" } }), "", "" },
		{ "bin payload", validMesh({ { "data.bin", "x" } }),
			"pol_d.qvmesh contains forbidden authored .bin payload: data.bin",
			"pol_d.qvmesh contains forbidden authored .bin payload: data.bin" },
		{ "bin inside a name", validMesh({ { "a.BIN.json", "{}" } }),
			"pol_d.qvmesh contains forbidden authored .bin payload: a.BIN.json",
			"pol_d.qvmesh contains forbidden authored .bin payload: a.BIN.json" },
		{ "bin folder", validMesh({ { "x.bin/y", "x" } }),
			"pol_d.qvmesh contains forbidden authored .bin payload: x.bin/y",
			"pol_d.qvmesh contains forbidden authored .bin payload: x.bin/y" },
		{ "bin-like names", validMesh({ { "binder.dat", "x" }, { "cabin.txt", "x" }, { "x.binz", "x" } }), "", "" },
		{ "tsv payload", validMesh({ { "rows.tsv", "a\tb\n" } }),
			"pol_d.qvmesh contains forbidden public TSV payload: rows.tsv", "" },
		{ "embedded qvwpn", validMesh({ { "old/gun.qvwpn", "x" } }),
			"pol_d.qvmesh embeds deprecated .qvwpn: old/gun.qvwpn", "pol_d.qvmesh embeds deprecated .qvwpn: old/gun.qvwpn" },
		// Entry order decides which problem is reported first.
		{ "first problem wins", validMesh({ { "rows.tsv", "x" }, { "data.bin", "x" } }),
			"pol_d.qvmesh contains forbidden public TSV payload: rows.tsv",
			"pol_d.qvmesh contains forbidden authored .bin payload: data.bin" },
	};
	for (const DefectCase &c : cases) {
		runDefectCase(c, "pol_d.qvmesh");
	}
}

// The opened path looks for the descriptor before the entry walk, the in-memory path after it.
TEST(AssetArchivePolicy, DescriptorIsCheckedFirstOnDiskAndLastInMemory)
{
	// Two defects in one archive make the order of the checks visible. runDefectCase cannot be
	// used for this archive, since it expects the same message from both routes.
	ASSERT_TRUE(typedfix::pythonZip("pol_order.qvmesh", { { "model.obj", "v 0 0 0\n" }, { "data.bin", "x" } }));
	EXPECT_EQ(validateFile("pol_order.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err,
		"pol_order.qvmesh is missing root descriptor mesh.ini");
	EXPECT_EQ(validateBytes(zipfix::readFile("pol_order.qvmesh"), "pol_order.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err,
		"pol_order.qvmesh contains forbidden authored .bin payload: data.bin");
}

// References are found by key and by the look of the value. Backslashes are turned into slashes
// before the check, and the message shows the changed form, while the key keeps its own spelling,
// as in Model_Path. Parent steps, absolute paths, drive letters and :: are refused as unsafe. Ids,
// names, http: and data: values, and a word without an extension are not taken as file references.
// A line behind a semicolon is still scanned.
TEST(AssetArchivePolicy, UnsafeAndMissingReferences)
{
	// Builds a descriptor with one line under [mesh]. With an empty line it refers to nothing, so
	// the cases that use desc("") can fail only through the other member they pack.
	auto desc = [](const std::string &line) { return Member { "mesh.ini", "[mesh]\n" + line + "\n" }; };
	// JSON escapes are decoded before lookup: tex\/wall.png inside scene/scene.gltf becomes
	// tex/wall.png and resolves beside that file as scene/tex/wall.png. For MTL maps, options and
	// their arguments are skipped, so "-bm 1 wall.png" names wall.png, which is searched beside
	// the MTL and then at the archive root. A map line without a file name is ignored, as is JSON
	// under _meta/.
	const DefectCase cases[] = {
		{ "dot-dot", { desc("model_file = ../escape.obj") },
			"pol_r.qvmesh has unsafe internal reference model_file in mesh.ini: ../escape.obj",
			"pol_r.qvmesh has unsafe internal reference model_file in mesh.ini: ../escape.obj" },
		{ "dot-dot with backslashes", { desc("model_file = a\\..\\..\\escape.obj") },
			"pol_r.qvmesh has unsafe internal reference model_file in mesh.ini: a/../../escape.obj",
			"pol_r.qvmesh has unsafe internal reference model_file in mesh.ini: a/../../escape.obj" },
		{ "absolute", { desc("texture = /etc/passwd.png") },
			"pol_r.qvmesh has unsafe internal reference texture in mesh.ini: /etc/passwd.png",
			"pol_r.qvmesh has unsafe internal reference texture in mesh.ini: /etc/passwd.png" },
		{ "drive letter", { desc("Model_Path = C:/tex/a.png") },
			"pol_r.qvmesh has unsafe internal reference Model_Path in mesh.ini: C:/tex/a.png",
			"pol_r.qvmesh has unsafe internal reference Model_Path in mesh.ini: C:/tex/a.png" },
		{ "nested name", { desc("model_archive = a.qvmesh::model.obj") },
			"pol_r.qvmesh has unsafe internal reference model_archive in mesh.ini: a.qvmesh::model.obj",
			"pol_r.qvmesh has unsafe internal reference model_archive in mesh.ini: a.qvmesh::model.obj" },
		{ "missing model", { desc("model_file = model.gltf") },
			"pol_r.qvmesh references missing internal file in mesh.ini: model.gltf",
			"pol_r.qvmesh references missing internal file in mesh.ini: model.gltf" },
		{ "commented out still counts", { desc("; model_file = model.gltf") },
			"pol_r.qvmesh references missing internal file in mesh.ini: model.gltf",
			"pol_r.qvmesh references missing internal file in mesh.ini: model.gltf" },
		{ "bin reference", { desc("geometry = mesh.bin") },
			"pol_r.qvmesh references forbidden authored .bin payload in mesh.ini: mesh.bin",
			"pol_r.qvmesh references forbidden authored .bin payload in mesh.ini: mesh.bin" },
		{ "not references", { desc("catalog_id = base:x.y\nmodel_id = a.b\nmodel_file = http://example.org/a.obj\n"
			"name = x.y\ntexture = plainword\nmodel_file = data:abc.png") }, "", "" },
		{ "backslash reference resolves", { desc("texture = textures\\wall.png"), { "textures/wall.png", "png" } }, "", "" },
		{ "json references", { desc(""), { "scene/scene.gltf",
			"{\"images\": [{\"uri\": \"data:image/png;base64,AAAA\"}, {\"uri\": \"tex\\/wall.png\"}],"
			" \"type\": \"a.b\", \"catalog_id\": \"x.y\", \"canonical_sha256\": \"a.b\", \"name\": \"x.png\"}" },
			{ "scene/tex/wall.png", "png" } }, "", "" },
		{ "json missing uri", { desc(""), { "scene.gltf", "{\"buffers\": [{\"byteLength\": 3, \"texture_uri\": \"t.png\"}]}" } },
			"pol_r.qvmesh references missing internal file in scene.gltf: t.png",
			"pol_r.qvmesh references missing internal file in scene.gltf: t.png" },
		{ "gltf buffer is a bin", { desc(""), { "scene.gltf", "{\"buffers\": [{\"uri\": \"scene.bin\"}]}" } },
			"pol_r.qvmesh references forbidden authored .bin payload in scene.gltf: scene.bin",
			"pol_r.qvmesh references forbidden authored .bin payload in scene.gltf: scene.bin" },
		{ "json unsafe", { desc(""), { "objects.json", "{\"objects\": [{\"model_path\" : \"../../x.obj\"}]}" } },
			"pol_r.qvmesh has unsafe internal reference model_path in objects.json: ../../x.obj",
			"pol_r.qvmesh has unsafe internal reference model_path in objects.json: ../../x.obj" },
		{ "meta json not scanned", { desc(""), { "_meta/nested-payloads.json", "{\"file\": \"absent.obj\"}" } }, "", "" },
		{ "obj mtllib missing", { desc(""), { "model.obj", "# x\n  mtllib  other.mtl \nv 0 0 0\n" } },
			"pol_r.qvmesh references missing internal file in model.obj: other.mtl",
			"pol_r.qvmesh references missing internal file in model.obj: other.mtl" },
		{ "mtl map beside", { desc(""), { "meshes/model.mtl", "map_Kd -o 0 0 0 -s 1 1 1 wall.png\nmap_Ks\n" },
			{ "meshes/wall.png", "png" } }, "", "" },
		{ "mtl map at root", { desc(""), { "meshes/model.mtl", "map_Kd -bm 1 wall.png\n" }, { "wall.png", "png" } }, "", "" },
		{ "mtl map missing", { desc(""), { "meshes/model.mtl", "map_Kd -bm 1 wall.png\n" } },
			"pol_r.qvmesh references missing internal file in meshes/model.mtl: wall.png",
			"pol_r.qvmesh references missing internal file in meshes/model.mtl: wall.png" },
	};
	for (const DefectCase &c : cases) {
		runDefectCase(c, "pol_r.qvmesh");
	}
}

TEST(AssetArchivePolicy, MissingTextureTargetOfAMaterial)
{
	// The tex folder does exist, with another file in it, so the failure must come from looking up
	// the full member name.
	DefectCase c = { "material", { { "material.ini", "[material]\ntexture = tex/wall.png\n" }, { "tex/other.png", "png" } },
		"pol_m.qvmaterial references missing internal file in material.ini: tex/wall.png",
		"pol_m.qvmaterial references missing internal file in material.ini: tex/wall.png" };
	runDefectCase(c, "pol_m.qvmaterial");
	// Adding the missing target is the only change to the archive, so the now empty messages show
	// that nothing else in it was refused.
	c.members.push_back({ "tex/wall.png", "png" });
	c.release = c.migration = "";
	runDefectCase(c, "pol_m.qvmaterial");
}

TEST(AssetArchivePolicy, LargeTextMembersAreNotScanned)
{
	// The reference takes 22 bytes and the padding 4194304, which puts the member 22 bytes over 4
	// MiB. It is then not scanned, and its missing target goes unnoticed.
	std::string big = "{\"file\": \"absent.obj\"}" + std::string(4u * 1024 * 1024, ' ');
	DefectCase c = { "large json", { kDescriptor, { "model.obj", "" }, { "big.json", big } }, "", "" };
	runDefectCase(c, "pol_big.qvmesh");
	// Cuts only trailing spaces and leaves exactly 4 MiB with the reference still at the front.
	// The member is scanned again, so the limit itself is included.
	big.resize(4u * 1024 * 1024);
	// Index 2 is big.json, the third member in the list above; putting another member before it
	// would change the wrong text.
	c.members[2].data = big;
	c.release = c.migration = "pol_big.qvmesh references missing internal file in big.json: absent.obj";
	runDefectCase(c, "pol_big.qvmesh");
}

TEST(AssetArchivePolicy, ManifestDependenciesInReleaseMode)
{
	const std::string dep = "dependencies/assets/models/base_x.qvmesh";
	// A usable fallback needs both an id and a reason; the case that leaves the reason empty is
	// treated as having no fallback.
	const std::string good = "{\"id\": \"base:fallback\", \"reason\": \"shipped separately\"}";
	// All migration messages are empty because these dependency rules apply only in release mode.
	// A fallback excuses an absent archive but neither an unsafe path nor a missing schema block.
	// An empty dependency list needs no schema. The last case swaps the quoted path for null; the
	// replaced length is dep.size() + 2 to cover both quotes, and the position is found in a
	// second, identical manifest.
	const DefectCase cases[] = {
		{ "absent without fallback", validMesh({ { "_meta/manifest.json", manifestWithDependency(dep, "{\"id\": \"\", \"reason\": \"\"}") } }),
			"pol_dep.qvmesh dependency archive missing and no explicit fallback: dependencies/assets/models/base_x.qvmesh", "" },
		{ "absent with fallback", validMesh({ { "_meta/manifest.json", manifestWithDependency(dep, good) } }), "", "" },
		{ "fallback without reason", validMesh({ { "_meta/manifest.json", manifestWithDependency(dep, "{\"id\": \"base:f\", \"reason\": \"\"}") } }),
			"pol_dep.qvmesh dependency archive missing and no explicit fallback: dependencies/assets/models/base_x.qvmesh", "" },
		{ "empty archive value", validMesh({ { "_meta/manifest.json", manifestWithDependency("", "{}") } }),
			"pol_dep.qvmesh dependency archive missing and no explicit fallback: (empty)", "" },
		{ "unsafe dependency", validMesh({ { "_meta/manifest.json", manifestWithDependency("../other.qvmesh", good) } }),
			"pol_dep.qvmesh has unsafe dependency archive reference: ../other.qvmesh", "" },
		{ "no schema", validMesh({ { "_meta/manifest.json", manifestWithDependency(dep, good, false) } }),
			"pol_dep.qvmesh dependency manifest is missing required dependency_schema fields", "" },
		{ "empty dependency list", validMesh({ { "_meta/manifest.json", "{\"dependencies\": []}" } }), "", "" },
		{ "non-string archive passes", validMesh({ { "_meta/manifest.json", manifestWithDependency(dep, "{}").replace(
			manifestWithDependency(dep, "{}").find("\"" + dep + "\""), dep.size() + 2, "null") } }), "", "" },
	};
	for (const DefectCase &c : cases) {
		runDefectCase(c, "pol_dep.qvmesh");
	}
}

TEST(AssetArchivePolicy, NestingToTheDepthLimitAndOnePast)
{
	// A chain exactly at the limit must pass by both routes, which pins the limit as inclusive.
	ASSERT_TRUE(typedfix::nestedChain("pol_nest8.qvmesh", ASSET_ARCHIVE_MAX_NESTING));
	Validated v = validateFile("pol_nest8.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.rc, 0) << v.err;
	v = validateBytes(zipfix::readFile("pol_nest8.qvmesh"), "pol_nest8.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.rc, 0) << v.err;

	// One level more is refused in both modes. The message names the nested archive that crossed
	// the limit, not the outer file that was opened.
	ASSERT_TRUE(typedfix::nestedChain("pol_nest9.qvmesh", ASSET_ARCHIVE_MAX_NESTING + 1));
	for (asset_archive_validation_mode mode : { ASSET_ARCHIVE_VALIDATE_RELEASE, ASSET_ARCHIVE_VALIDATE_MIGRATION }) {
		v = validateFile("pol_nest9.qvmesh", mode);
		EXPECT_EQ(v.rc, -1);
		EXPECT_EQ(v.err, "dependencies/assets/models/level9.qvmesh exceeds nested typed archive validation depth");
		v = validateBytes(zipfix::readFile("pol_nest9.qvmesh"), "pol_nest9.qvmesh", mode);
		EXPECT_EQ(v.err, "dependencies/assets/models/level9.qvmesh exceeds nested typed archive validation depth");
	}
}

TEST(AssetArchivePolicy, NestedArchiveProblemsCarryTheNestedName)
{
	// The inner archive is a well-formed ZIP whose descriptor names a file it does not contain.
	// Nested archives go through the same reference checks, and the message starts with the nested
	// member's path.
	std::string inner = typedfix::pythonZipBytes("pol_inner.qvbody", { { "body.ini", "[body]\nmodel = gone.obj\n" } });
	// If building the inner archive failed, its empty bytes would give the "is empty" message and
	// hide the real cause.
	ASSERT_FALSE(inner.empty());
	DefectCase c = { "nested missing", validMesh({ { "dependencies/assets/bodies/base_b.qvbody", inner } }),
		"dependencies/assets/bodies/base_b.qvbody references missing internal file in body.ini: gone.obj",
		"dependencies/assets/bodies/base_b.qvbody references missing internal file in body.ini: gone.obj" };
	runDefectCase(c, "pol_nested.qvmesh");

	DefectCase empty = { "nested empty", validMesh({ { "dependencies/assets/bodies/e.qvbody", "" } }),
		"dependencies/assets/bodies/e.qvbody is empty", "dependencies/assets/bodies/e.qvbody is empty" };
	runDefectCase(empty, "pol_nested.qvmesh");

	DefectCase garbage = { "nested garbage", validMesh({ { "dependencies/assets/bodies/g.qvbody", "not a zip at all, really" } }),
		"dependencies/assets/bodies/g.qvbody is not a zip-openable typed archive",
		"dependencies/assets/bodies/g.qvbody is not a zip-openable typed archive" };
	runDefectCase(garbage, "pol_nested.qvmesh");

	// A nested archive whose bytes fail their CRC-32 cannot be read.
	zipfix::Archive raw;
	// This archive is built record by record because the test needs a checksum that disagrees with
	// the data. Its OBJ has no mtllib line, so it needs neither an MTL nor a texture.
	raw.entries.push_back({ "mesh.ini", kMesh });
	raw.entries.push_back({ "model.obj", "v 0 0 0\n" });
	zipfix::Entry bad { "dependencies/assets/bodies/c.qvbody", inner };
	// Makes the builder store the given checksum instead of the one computed from the data.
	bad.overrideCrc = true;
	bad.crc = 0x12345678;
	raw.entries.push_back(bad);
	std::string bytes = zipfix::build(raw);
	Validated v = validateBytes(bytes, "pol_crc.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	// Here the outer name leads the message, since it is the outer archive that could not deliver
	// the member. The inner bytes also lack gone.obj, but the read fails before they are examined.
	EXPECT_EQ(v.err, "pol_crc.qvmesh could not read nested typed archive: dependencies/assets/bodies/c.qvbody");
	zipfix::writeFile("pol_crc.qvmesh", bytes);
	v = validateFile("pol_crc.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.err, "pol_crc.qvmesh could not read nested typed archive: dependencies/assets/bodies/c.qvbody");
}

TEST(AssetArchivePolicy, NestedArchivesAreReadUnderASizeCap)
{
	std::string inner = typedfix::pythonZipBytes("pol_capin.qvbody", { { "body.ini", "[body]\n" + std::string(3000, ';') + "\n" } });
	ASSERT_FALSE(inner.empty());
	std::vector<Member> nested;
	for (const char *n : { "one", "two", "three", "four", "five" }) {
		nested.push_back({ std::string("dependencies/assets/b/") + n + ".qvbody", inner });
	}
	ASSERT_TRUE(typedfix::pythonZip("pol_cap.qvmesh", validMesh(nested)));
	std::string bytes = zipfix::readFile("pol_cap.qvmesh");

	// One byte less than a nested archive needs, so the first one in entry order is refused. The
	// cap is a setting that outlives the call, so the end of this test puts the default back.
	assetArchiveSetNestedCapBytes(inner.size() - 1);
	EXPECT_EQ(assetArchiveGetNestedCapBytes(), inner.size() - 1);
	Validated v = validateFile("pol_cap.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.err, "pol_cap.qvmesh nested typed archive exceeds validation size cap: dependencies/assets/b/one.qvbody");
	v = validateBytes(bytes, "pol_cap.qvmesh", ASSET_ARCHIVE_VALIDATE_MIGRATION);
	EXPECT_EQ(v.err, "pol_cap.qvmesh nested typed archive exceeds validation size cap: dependencies/assets/b/one.qvbody");

	// Each one fits, but all nested archives of one validation together take at most four times the cap.
	assetArchiveSetNestedCapBytes(inner.size());
	// With the cap equal to one nested archive of size S, the total allowed is 4S. The archives
	// one to four use it up exactly, and five would bring it to 5S, so it is the one named.
	v = validateBytes(bytes, "pol_cap.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.err, "pol_cap.qvmesh nested typed archive exceeds validation size cap: dependencies/assets/b/five.qvbody");
	// Without five the total is exactly 4S, which is still accepted.
	nested.pop_back();
	ASSERT_TRUE(typedfix::pythonZip("pol_cap4.qvmesh", validMesh(nested)));
	v = validateFile("pol_cap4.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.rc, 0) << v.err;

	// Zero restores the default instead of forbidding nested archives. The file with all five,
	// refused earlier, now passes.
	assetArchiveSetNestedCapBytes(0);
	EXPECT_EQ(assetArchiveGetNestedCapBytes(), ASSET_ARCHIVE_NESTED_CAP_DEFAULT);
	v = validateFile("pol_cap.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.rc, 0) << v.err;
}

// A thousand members that read one shared compressed stream would make
// validation inflate and scan the same text a thousand times.
TEST(AssetArchivePolicy, MembersSharingOneStreamAreRefused)
{
	std::string json = "{\"file\": \"model.obj\"}\n" + std::string(200000, ' ');
	zipfix::Archive a;
	// This entry must stay first: the twins below point at offset 0 and would otherwise share some
	// other member's data.
	a.entries.push_back(zipfix::Entry{ "p/0.json", json, 8 }); // its local header lies at 0
	a.entries.push_back(zipfix::Entry{ "mesh.ini", "[mesh]\n" });
	a.entries.push_back(zipfix::Entry{ "model.obj", "v 0 0 0\n" });
	// Adds 49 more directory entries, so together with p/0.json fifty names lead to one stored
	// stream.
	for (int i = 1; i < 50; i++) {
		zipfix::Entry twin{ "p/" + std::to_string(i) + ".json", json, 8 };
		// No local header or data is written for a twin; its directory entry is only pointed at
		// the header of p/0.json.
		twin.noLocal = true;
		twin.lfhOverride = 0;
		a.entries.push_back(twin);
	}
	std::string bytes = zipfix::build(a);
	zipfix::writeFile("pol_shared.qvmesh", bytes);
	for (asset_archive_validation_mode mode : { ASSET_ARCHIVE_VALIDATE_MIGRATION, ASSET_ARCHIVE_VALIDATE_RELEASE }) {
		// The archive is refused when it is opened, before any mode-dependent rule runs, so both
		// modes and both routes give the same message.
		EXPECT_EQ(validateFile("pol_shared.qvmesh", mode).err, "pol_shared.qvmesh is not a zip-openable typed archive");
		EXPECT_EQ(validateBytes(bytes, "pol_shared.qvmesh", mode).err, "pol_shared.qvmesh is not a zip-openable typed archive");
	}
}

TEST(AssetArchivePolicy, ScannedTextIsChargedAgainstABudget)
{
	std::vector<Member> texts;
	for (int i = 0; i < 4; i++) {
		// The JSON takes 8 characters and the padding 1000, giving the 1008 bytes per text used in
		// the budgets below.
		texts.push_back({ "t" + std::to_string(i) + ".json", "{\"a\": 1}" + std::string(1000, ' ') });
	}
	ASSERT_TRUE(typedfix::pythonZip("pol_text.qvmesh", validMesh(texts)));
	std::string bytes = zipfix::readFile("pol_text.qvmesh");
	// The descriptor, the OBJ and the MTL come first (80 bytes); then four texts of 1008.
	assetArchiveSetTextBudgetBytes(kMesh.size() + kObj.data.size() + kMtl.data.size() + 3 * 1008);
	EXPECT_EQ(validateFile("pol_text.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err,
		"pol_text.qvmesh text members exceed validation size budget: t3.json");
	EXPECT_EQ(validateBytes(bytes, "pol_text.qvmesh", ASSET_ARCHIVE_VALIDATE_MIGRATION).err,
		"pol_text.qvmesh text members exceed validation size budget: t3.json");
	// Room for one more text of 1008 bytes meets the total exactly, and a total equal to the
	// budget is accepted.
	assetArchiveSetTextBudgetBytes(kMesh.size() + kObj.data.size() + kMtl.data.size() + 4 * 1008);
	Validated v = validateBytes(bytes, "pol_text.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.rc, 0) << v.err;
	// Zero brings back the default budget, which later tests in the same process need.
	assetArchiveSetTextBudgetBytes(0);
	EXPECT_EQ(assetArchiveGetTextBudgetBytes(), ASSET_ARCHIVE_TEXT_BUDGET_DEFAULT);
}

TEST(AssetArchivePolicy, ManyMemberArchivesValidateThroughOneIndex)
{
	// Each text names the next member, so every reference is looked up.
	std::vector<Member> members = validMesh();
	// The names form a ring: 0.json names 1.json, and 2999.json names 0.json through the
	// remainder. All the targets exist, and they are given without the folder, so they resolve
	// beside the member that names them.
	for (int i = 0; i < 3000; i++) {
		members.push_back({ "p/" + std::to_string(i) + ".json",
			"{\"file\": \"" + std::to_string((i + 1) % 3000) + ".json\"}" });
	}
	ASSERT_TRUE(typedfix::pythonZip("pol_many.qvmesh", members));
	std::string bytes = zipfix::readFile("pol_many.qvmesh");
	Validated v = validateFile("pol_many.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.rc, 0) << v.err;
	v = validateBytes(bytes, "pol_many.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE);
	EXPECT_EQ(v.rc, 0) << v.err;
	// The added member is the only one with a target that does not exist, so a lookup in a large
	// archive must still report a miss and name the right source.
	members.push_back({ "p/broken.json", "{\"file\": \"nowhere.json\"}" });
	bytes = typedfix::pythonZipBytes("pol_many2.qvmesh", members);
	EXPECT_EQ(validateBytes(bytes, "pol_many2.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err,
		"pol_many2.qvmesh references missing internal file in p/broken.json: nowhere.json");
}

TEST(AssetArchivePolicy, PathsNamesAndUnreadableArchives)
{
	// These checks run in a fixed order: empty path, deprecated extension, unknown extension, and
	// only then opening the file. That is why a name can be refused without a file of that name
	// being there.
	EXPECT_EQ(validateFile("", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "typed archive path is empty");
	// Filled in advance, so that the comparison shows the message was overwritten and not left as
	// it was.
	char err[64] = "stale";
	EXPECT_EQ(assetArchiveValidateFile(nullptr, ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "typed archive path is empty");
	EXPECT_EQ(validateFile("mods/old.qvwpn", ASSET_ARCHIVE_VALIDATE_MIGRATION).err, "mods/old.qvwpn uses deprecated .qvwpn");
	EXPECT_EQ(validateFile("mods/a.zip", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "mods/a.zip is not a known typed asset archive");
	EXPECT_EQ(validateFile("pol_absent.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "pol_absent.qvmesh is not a zip-openable typed archive");
	zipfix::writeFile("pol_garbage.qvmesh", "this is no zip file at all, not even close");
	EXPECT_EQ(validateFile("pol_garbage.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "pol_garbage.qvmesh is not a zip-openable typed archive");

	EXPECT_EQ(assetArchiveValidateOpened(nullptr, "x.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "x.qvmesh is not a zip-openable typed archive");
	// Both the archive and the name are unusable here, and the empty name is reported, so the name
	// is checked before the archive pointer.
	EXPECT_EQ(assetArchiveValidateOpened(nullptr, "", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "typed archive path is empty");

	// Two bytes are too few for an archive. The name problems are still reported first, and only a
	// name with a known family gets as far as the contents.
	std::string any = "PK";
	EXPECT_EQ(validateBytes(any, "", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "typed archive name is empty");
	EXPECT_EQ(validateBytes(any, "a/b.qvwpn", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "a/b.qvwpn uses deprecated .qvwpn");
	EXPECT_EQ(validateBytes(any, "a/b.txt", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "a/b.txt is not a known typed asset archive");
	EXPECT_EQ(validateBytes("", "a/b.qvhud", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "a/b.qvhud is empty");
	EXPECT_EQ(validateBytes(any, "a/b.qvhud", ASSET_ARCHIVE_VALIDATE_RELEASE).err, "a/b.qvhud is not a zip-openable typed archive");
	// A null pointer is treated as empty input even when the size says 10, so it is not read.
	EXPECT_EQ(assetArchiveValidateBytes(nullptr, 10, "a/b.qvhud", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "a/b.qvhud is empty");

	// The message is cut to the buffer, and a clean validation empties it.
	char small[12];
	EXPECT_EQ(assetArchiveValidateFile("mods/a.zip", ASSET_ARCHIVE_VALIDATE_RELEASE, small, sizeof(small)), -1);
	// Twelve bytes hold eleven characters and the terminator: the ten of mods/a.zip and the space
	// after it.
	EXPECT_STREQ(small, "mods/a.zip ");
	ASSERT_TRUE(typedfix::pythonZip("pol_ok.qvhud", { { "hud.ini", "[hud]\n" } }));
	// The buffer still holds the message of an earlier failure, so the empty result shows that
	// success clears it.
	EXPECT_EQ(assetArchiveValidateFile("pol_ok.qvhud", ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0);
	EXPECT_STREQ(err, "");
	// A caller that wants only the result code may pass no buffer with size 0.
	EXPECT_EQ(assetArchiveValidateFile("pol_ok.qvhud", ASSET_ARCHIVE_VALIDATE_RELEASE, nullptr, 0), 0);
}

TEST(AssetArchivePolicy, EncryptedMembersAreNotReadable)
{
	// With all members encrypted nothing is left to read, and the archive counts as one that
	// cannot be opened. That differs from the case below, where one readable member remains.
	ASSERT_TRUE(typedfix::encryptedZip("pol_enc.qvmesh", validMesh()));
	std::string bytes = zipfix::readFile("pol_enc.qvmesh");
	for (asset_archive_validation_mode mode : { ASSET_ARCHIVE_VALIDATE_RELEASE, ASSET_ARCHIVE_VALIDATE_MIGRATION }) {
		EXPECT_EQ(validateFile("pol_enc.qvmesh", mode).err, "pol_enc.qvmesh is not a zip-openable typed archive");
		EXPECT_EQ(validateBytes(bytes, "pol_enc.qvmesh", mode).err, "pol_enc.qvmesh is not a zip-openable typed archive");
	}

	// Only the descriptor encrypted: the rest is readable, the descriptor is not there.
	zipfix::Archive raw;
	zipfix::Entry enc { "mesh.ini", kMesh };
	// Bit 0 of a ZIP entry's flags marks it as encrypted. Such a member is treated as absent, so
	// the message speaks of a missing descriptor and not of a failed read.
	enc.flags = 1;
	raw.entries.push_back(enc);
	raw.entries.push_back({ "model.obj", "v 0 0 0\n" });
	bytes = zipfix::build(raw);
	EXPECT_EQ(validateBytes(bytes, "pol_enc1.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err,
		"pol_enc1.qvmesh is missing root descriptor mesh.ini");
	zipfix::writeFile("pol_enc1.qvmesh", bytes);
	EXPECT_EQ(validateFile("pol_enc1.qvmesh", ASSET_ARCHIVE_VALIDATE_RELEASE).err,
		"pol_enc1.qvmesh is missing root descriptor mesh.ini");
}

TEST(AssetArchivePolicy, MessagesCarryNoControlCharacters)
{
	// The value holds an escape byte, which appears as ? in the message so that it cannot act on a
	// terminal; the printable characters after it stay. The reference is reported as unsafe, not
	// as missing, so the character check comes before the lookup. In the literal, the hex escape
	// ends at the bracket because that is not a hex digit.
	DefectCase c = { "control", { { "mesh.ini", "[mesh]\nmodel_file = a\x1b[2Jb.obj\n" } },
		"pol_ctl.qvmesh has unsafe internal reference model_file in mesh.ini: a?[2Jb.obj",
		"pol_ctl.qvmesh has unsafe internal reference model_file in mesh.ini: a?[2Jb.obj" };
	runDefectCase(c, "pol_ctl.qvmesh");
}

} // namespace
