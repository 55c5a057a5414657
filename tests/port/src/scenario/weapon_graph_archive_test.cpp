// Graph archives: descriptors, the canonical digest against python's,
// slugs and derived ids, the nested payload scan and its inventory JSON,
// and embedded meshes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "weapon_graph_archive.h"
#include "scenario/weapon_graph_internal.h"
#include "weapon_graph_runtime.h"
#include "zip_fixture.h"

namespace {

// A zip member for pyArchive. Name and data are content, while deflated and year only change how
// the container stores it, which is what lets the digest test vary one without the other.
struct Member {
	std::string name;
	std::string data;
	bool deflated = false;
	int year = 1980;
};

// Falls back to the current directory when QV_SOURCE_DIR is unset, so the tests then have to run
// from the source root.
std::string checker()
{
	const char *src = getenv("QV_SOURCE_DIR");
	return std::string(src ? src : ".") + "/tests/fixtures/weapon_graph_check.py";
}

// Escapes only quotes and backslashes. Control characters pass through raw, so a name or path
// containing a newline would make the manifest invalid JSON.
std::string jsonStr(const std::string &s)
{
	std::string o = "\"";
	for (char c : s) {
		if (c == '"' || c == '\\') {
			o += '\\';
		}
		o += c;
	}
	return o + "\"";
}

/* Writes an archive with python's zipfile, members in the order given. */
std::string pyArchive(const std::string &path, const std::vector<Member> &members)
{
	// Member bytes travel in side files named path.m0, path.m1 and so on, and the manifest holds
	// only their paths. Binary data such as a nested archive therefore never has to be encoded as
	// JSON.
	std::string manifest = "[";
	for (size_t i = 0; i < members.size(); i++) {
		const Member &m = members[i];
		std::string dataFile = path + ".m" + std::to_string(i);
		zipfix::writeFile(dataFile, m.data);
		manifest += std::string(i ? "," : "") + "{\"name\":" + jsonStr(m.name) + ",\"file\":" + jsonStr(dataFile) +
			",\"method\":\"" + (m.deflated ? "deflated" : "stored") + "\",\"date\":[" + std::to_string(m.year) +
			",2,3,4,5,6]}";
	}
	zipfix::writeFile(path + ".json", manifest + "]");
	std::string out;
	// The path goes to the shell unquoted, so it must contain no spaces or shell characters.
	// EXPECT is used because gtest's ASSERT macros return without a value and cannot compile in a
	// function that returns a string; after a failure the cleanup below still runs.
	EXPECT_EQ(zipfix::shell("python3 " + checker() + " build " + path + " " + path + ".json", &out), 0) << out;
	// Only the manifest and side files are removed. The archive stays on disk because later calls
	// open it again by path.
	for (size_t i = 0; i < members.size(); i++) {
		remove((path + ".m" + std::to_string(i)).c_str());
	}
	remove((path + ".json").c_str());
	return zipfix::readFile(path);
}

// Runs one checker command and returns its output without trailing newlines. A command that
// succeeds silently gives an empty string, which callers use as a result of its own: a refused id,
// or JSON that was accepted.
std::string pyLine(const std::string &args)
{
	std::string out;
	EXPECT_EQ(zipfix::shell("python3 " + checker() + " " + args, &out), 0) << out;
	while (!out.empty() && out.back() == '\n') {
		out.pop_back();
	}
	return out;
}

// The buffer holds 64 hex digits and the terminator.
std::string digestOf(const std::string &bytes)
{
	char hex[65] = "";
	EXPECT_EQ(weaponGraphArchiveCanonicalSha256Bytes(bytes.data(), (u32)bytes.size(), hex), 0);
	return hex;
}

// Builds a payload archive whose descriptor is named after its section, so "entity" gives
// entity.ini starting with [entity]. The extra text must bring its own line ends. Changing only
// the graph argument gives two payloads with equal descriptors but different content.
std::string nested(const char *section, const std::string &extra, const std::string &graph = "{}")
{
	return zipfix::build({{{std::string(section) + ".ini", std::string("[") + section + "]\n" + extra, 0},
		{"graph.json", graph, 8}}});
}

} // namespace

TEST(WeaponGraphArchive, DescriptorKeysFollowTheirPrecedence)
{
	struct Case {
		asset_type_e type;
		const char *text;
		int rc;
		const char *catalogId;
		const char *graph;
		const char *err;
	};
	// The first two rows swap the order of id and catalog_id, and catalog_id wins both times, so
	// precedence does not depend on position; the second also covers CRLF line ends. In the effect
	// row a key before the first section still counts, the padded section name matches, and
	// effect_file lands in behavior_graph. A foreign section ahead of the right one is refused,
	// even though the matching section follows.
	const Case cases[] = {
		{ASSET_WEAPON, "[weapon]\nid = a:b\ncatalog_id = a:c\n", 0, "a:c", "", ""},
		{ASSET_WEAPON, "[weapon]\r\ncatalog_id=a:c\r\nid=a:b\r\n", 0, "a:c", "", ""},
		{ASSET_WEAPON, "[weapon]\nbehavior_graph = h.json\ngraph = g.json\n", 0, "", "h.json", ""},
		{ASSET_EFFECT, "catalog_id=x:y\n; comment\n# c\n[ effect ]\neffect_file=fx.json\n[other]\nid=q:r\n", 0, "x:y",
			"fx.json", ""},
		{ASSET_WEAPON, "[projectile]\n[weapon]\nid=a:b\n", -1, "", "", "descriptor section [projectile] does not match weapon"},
		{ASSET_WEAPON, "id=a:b\n", -1, "", "", "descriptor section [(missing)] does not match weapon"},
		{ASSET_ENTITY, "[entity\nid=a:b\n", -1, "", "", "malformed section in entity.ini"},
		{ASSET_MODEL, "[model]\n", -1, "", "", "unsupported weapon graph archive type 23"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		weapon_graph_archive_descriptor_t d;
		char err[192] = "";
		const char *label = weaponGraphArchiveDescriptorForType(c.type);
		std::string text = c.text;
		EXPECT_EQ(readDescriptorFromText(label, text.c_str(), (u32)text.size(), c.type, &d, err,
					  sizeof(err)),
			c.rc);
		// Checked for the successful rows too, where the error buffer must stay empty.
		EXPECT_STREQ(err, c.err);
		// Descriptor fields are compared only after success; a refused text makes no promise about
		// them here.
		if (c.rc == 0) {
			EXPECT_STREQ(d.catalog_id, c.catalogId);
			EXPECT_STREQ(d.behavior_graph, c.graph);
		}
	}
	// With both settings keys present, the value of settings_file is the one reported.
	std::string arc = zipfix::build({{{"weapon.ini", "[weapon]\nid=a:b\nsettings=s.json\nsettings_file=t.json\n", 0}}});
	weapon_graph_archive_descriptor_t d;
	char err[192] = "";
	ASSERT_EQ(weaponGraphArchiveReadDescriptorBytes(arc.data(), (u32)arc.size(), ASSET_WEAPON, &d, err, sizeof(err)), 0);
	EXPECT_STREQ(d.settings, "t.json");
	// The requested type decides which member is looked up. Asking for an entity therefore fails
	// on the absent entity.ini and never gets as far as comparing the [weapon] section.
	EXPECT_EQ(weaponGraphArchiveReadDescriptorBytes(arc.data(), (u32)arc.size(), ASSET_ENTITY, &d, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "nested archive missing entity.ini");
}

TEST(WeaponGraphArchive, CanonicalDigestIgnoresContainerAndMatchesPython)
{
	// The set includes an empty member and a capitalised name. In byte order B.json comes before
	// a/empty.txt, but after it when case is ignored, so a sort that differs from python's can
	// show up as a different digest.
	std::vector<Member> members = {{"weapon.ini", "[weapon]\nid=base:gun\n"}, {"graphs/p.json", std::string(5000, 'p')},
		{"B.json", "upper"}, {"a/empty.txt", ""}};
	std::string one = pyArchive("wg_digest_1.qvweapon", members);
	// Same names and data, but with another order, compression and date. This copy must be taken
	// before members[2] is renamed below, or the two archives would no longer hold the same
	// content.
	std::vector<Member> shuffled = {members[2], members[0], members[3], members[1]};
	for (Member &m : shuffled) {
		m.deflated = true;
		m.year = 2019;
	}
	std::string two = pyArchive("wg_digest_2.qvweapon", shuffled);
	members[2].name = "C.json";
	std::string renamed = pyArchive("wg_digest_3.qvweapon", members);
	// Guards the next check: if both archives were byte for byte equal, equal digests would prove
	// nothing about ignoring the container.
	ASSERT_NE(one, two);
	EXPECT_EQ(digestOf(one), digestOf(two));
	EXPECT_EQ(digestOf(one), pyLine("digest wg_digest_1.qvweapon"));
	// Only a name changed, from B.json to C.json, with the data untouched, so names must feed the
	// digest as well as contents.
	EXPECT_NE(digestOf(one), digestOf(renamed));
	EXPECT_EQ(digestOf(renamed), pyLine("digest wg_digest_3.qvweapon"));
	char hex[65];
	EXPECT_EQ(weaponGraphArchiveCanonicalSha256File("wg_digest_2.qvweapon", hex), 0);
	EXPECT_EQ(std::string(hex), digestOf(one));
	// An archive without members is an error, not the digest of empty input.
	std::string noMembers = zipfix::build({});
	EXPECT_EQ(weaponGraphArchiveCanonicalSha256Bytes(noMembers.data(), (u32)noMembers.size(), hex), -1);
}

TEST(WeaponGraphArchive, SlugsAndDerivedIdsMatchPython)
{
	struct Case {
		const char *parent;
		asset_type_e type;
		const char *local;
	};
	const std::string ns30(30, 'n');
	const Case cases[] = {
		{"base:gun", ASSET_PROJECTILE, "big_rocket"},
		{"base:Heavy Gun--X", ASSET_ENTITY, "Mine..One"},
		{"base:gun", ASSET_EFFECT, "__"},
		{"base:", ASSET_PROJECTILE, "a"},
		{":gun", ASSET_PROJECTILE, "a"},
		{"base:gun", ASSET_WEAPON, "a"},
		{"mymod:a_very_long_weapon_name_indeed", ASSET_PROJECTILE, "x12345678"}, // exactly 64: refused
		{"mymod:a_very_long_weapon_name_indeed", ASSET_PROJECTILE, "x1234567"},  // 63: kept
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.parent) + " " + c.local);
		// Filled with "x" beforehand so that a refusal has to clear the buffer. When python prints
		// nothing, want is empty, and the call must both return -1 and leave an empty string.
		char out[64] = "x";
		int rc = weaponGraphArchiveDerivedNestedId(c.parent, c.type, c.local, out, sizeof(out));
		// The single quotes keep "base:Heavy Gun--X" together as one shell argument. A test id
		// that itself contains a single quote would break the command.
		std::string want = pyLine(std::string("derived '") + c.parent + "' " + weaponGraphArchiveTypeName(c.type) +
			" '" + c.local + "'");
		EXPECT_EQ(rc, want.empty() ? -1 : 0);
		EXPECT_EQ(std::string(out), want);
	}
	char slug[64];
	// The directory is dropped, the extension is matched regardless of case, and the rest is
	// lowercased with '-' turned into '_'.
	weaponGraphArchiveLocalSlug("Rockets/Big-Rocket.QVPROJECTILE", ASSET_PROJECTILE, slug);
	EXPECT_STREQ(slug, "big_rocket");
	// When the extension is the whole base name, it is kept as the name instead of leaving
	// nothing.
	weaponGraphArchiveLocalSlug("x/.qvprojectile", ASSET_PROJECTILE, slug);
	EXPECT_STREQ(slug, "qvprojectile");
	// With no usable character left after the extension is removed, the slug falls back to a fixed
	// word.
	weaponGraphArchiveLocalSlug("x/!!!.qventity", ASSET_ENTITY, slug);
	EXPECT_STREQ(slug, "payload");
}

TEST(WeaponGraphArchive, NestedPayloadScanListsInventoryAndWritesItsJson)
{
	// This descriptor names no id, so the scan derives one from the parent id, the type and the
	// slug. The entity below declares base:mine and keeps it.
	std::string rocket = nested("projectile", "behavior_graph=graph.json\n");
	std::string mine = nested("entity", "catalog_id=base:mine\n");
	// Both rocket members reduce to the slug big_rocket and hold the same bytes, so they count as
	// one payload although their paths and compression differ. With notes.txt ignored, five
	// members give a count of 2.
	std::string arc = pyArchive("wg_nested.qvweapon",
		{{"weapon.ini", "[weapon]\nid=base:gun\n"}, {"Rockets/Big-Rocket.QVPROJECTILE", rocket, true},
			{"copy/big_rocket.qvprojectile", rocket}, {"mine.qventity", mine}, {"notes.txt", "n"}});
	auto inv = std::make_unique<weapon_graph_archive_inventory_t>();
	char err[192] = "";
	ASSERT_EQ(weaponGraphArchiveScanNestedPayloadsFile("wg_nested.qvweapon", "base:gun", inv.get(), err, sizeof(err)),
		2)
		<< err;
	// Visited in byte order of names: "Rockets/..." before "copy/..." (listed once) and "mine...".
	EXPECT_STREQ(inv->payloads[0].catalog_id, "base:gun__projectile_big_rocket");
	EXPECT_STREQ(inv->payloads[0].local_slug, "big_rocket");
	EXPECT_STREQ(inv->payloads[0].archive_entry, "Rockets/Big-Rocket.QVPROJECTILE");
	EXPECT_EQ(std::string(inv->payloads[0].canonical_sha256), digestOf(rocket));
	EXPECT_STREQ(inv->payloads[1].catalog_id, "base:mine");
	EXPECT_EQ(inv->payloads[1].type, ASSET_ENTITY);

	std::vector<char> json(8192);
	ASSERT_EQ(weaponGraphArchiveFormatNestedPayloadsJson("base:gun", inv.get(), json.data(), (u32)json.size()), 0);
	// Compared as exact text, so key order, indentation and the final newline are all part of the
	// format. The python check afterwards separately confirms that the text parses.
	std::string want = "{\n  \"schema\": \"qv.weapon_nested_payloads.v1\",\n  \"asset_id\": \"base:gun\",\n"
		"  \"payloads\": [\n    {\n      \"type\": \"projectile\",\n      \"local_slug\": \"big_rocket\",\n"
		"      \"catalog_id\": \"base:gun__projectile_big_rocket\",\n"
		"      \"archive\": \"Rockets/Big-Rocket.QVPROJECTILE\",\n      \"canonical_sha256\": \"" +
		digestOf(rocket) + "\"\n    },\n    {\n      \"type\": \"entity\",\n      \"local_slug\": \"mine\",\n"
		"      \"catalog_id\": \"base:mine\",\n      \"archive\": \"mine.qventity\",\n"
		"      \"canonical_sha256\": \"" + digestOf(mine) + "\"\n    }\n  ]\n}\n";
	EXPECT_EQ(std::string(json.data()), want);
	zipfix::writeFile("wg_inventory.json", json.data());
	EXPECT_EQ(pyLine("json wg_inventory.json"), "");
	// Fits exactly, then one byte short.
	EXPECT_EQ(weaponGraphArchiveFormatNestedPayloadsJson("base:gun", inv.get(), json.data(), (u32)want.size() + 1), 0);
	// The size must include room for the terminator: want.size() + 1 succeeds and want.size() does
	// not. The buffer still held the full text from the call before, so the shorter strlen shows
	// that a failed call leaves a terminated string within the given size.
	EXPECT_EQ(weaponGraphArchiveFormatNestedPayloadsJson("base:gun", inv.get(), json.data(), (u32)want.size()), -1);
	EXPECT_LT(strlen(json.data()), want.size());

	inv->count = 0;
	ASSERT_EQ(weaponGraphArchiveFormatNestedPayloadsJson("a:\"q\"\n\x01", inv.get(), json.data(), (u32)json.size()), 0);
	EXPECT_EQ(std::string(json.data()), "{\n  \"schema\": \"qv.weapon_nested_payloads.v1\",\n"
										"  \"asset_id\": \"a:\\\"q\\\"\\n\\u0001\",\n  \"payloads\": []\n}\n");
	zipfix::writeFile("wg_inventory_empty.json", json.data());
	EXPECT_EQ(pyLine("json wg_inventory_empty.json"), "");
}

TEST(WeaponGraphArchive, NestedPayloadScanRefusesConflicts)
{
	// The two payloads differ only in the graph's v value. Under the same file name they derive
	// the same id with different digests, which is a conflict, whereas identical copies are
	// merged.
	std::string a = nested("projectile", "behavior_graph=graph.json\n", "{\"v\":1}");
	std::string b = nested("projectile", "behavior_graph=graph.json\n", "{\"v\":2}");
	struct Case {
		std::vector<zipfix::Entry> entries;
		const char *err;
	};
	std::vector<zipfix::Entry> many;
	// The names p0 to p64 give 65 different ids, so the payloads cannot be merged as duplicates
	// even though their bytes are equal, and the scan runs over its limit.
	for (int i = 0; i < 65; i++) {
		many.push_back({"p" + std::to_string(i) + ".qvprojectile", a, 0});
	}
	// The extension chooses the expected descriptor, so a projectile archive named .qveffect fails
	// on a missing effect.ini. An empty member is reported as unreadable, while non-zip bytes are
	// reported as an invalid archive. A declared id is accepted only inside the parent's
	// namespace: base:mine passes in the scan test above, other:thing does not.
	const Case cases[] = {
		{{{"x/rocket.qvprojectile", a, 0}, {"y/rocket.qvprojectile", b, 0}},
			"nested payload ID collision for base:gun__projectile_rocket with different content"},
		{{{"ext.qvprojectile", nested("projectile", "catalog_id=other:thing\n"), 0}},
			"nested payload ext.qvprojectile uses external catalog ID other:thing without explicit dependency support"},
		{{{"bad.qveffect", "not a zip", 0}}, "nested payload bad.qveffect is not a valid archive"},
		{{{"wrong.qveffect", a, 0}}, "nested archive missing effect.ini"},
		{{{"empty.qventity", "", 0}}, "could not read nested payload empty.qventity"},
		{many, "too many nested payloads in mem.qvweapon"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.err);
		std::string arc = zipfix::build({c.entries});
		auto inv = std::make_unique<weapon_graph_archive_inventory_t>();
		char err[192] = "";
		EXPECT_EQ(weaponGraphArchiveScanNestedPayloadsBytes(arc.data(), (u32)arc.size(), "mem.qvweapon", "base:gun",
					  inv.get(), err, sizeof(err)),
			-1);
		EXPECT_STREQ(err, c.err);
	}
}

TEST(WeaponGraphArchive, NineEmbeddedMeshesGiveEightAndOneWarning)
{
	std::vector<zipfix::Entry> entries;
	// Only mesh 1 names a model_file; the others show the default geometry name, model.obj. The
	// capitalised extension must still be recognised.
	for (int i = 0; i < 9; i++) {
		std::string ini = "[mesh]\nid=base:m" + std::to_string(i) + "\n" + (i == 1 ? "model_file=body.obj\n" : "");
		entries.push_back({"meshes/m" + std::to_string(i) + ".QVMESH", zipfix::build({{{"mesh.ini", ini, 8}}}), 0});
	}
	std::string arc = zipfix::build({entries});
	// Room for 16 is more than the scan will return, so the result of 8 comes from the scan's own
	// limit and not from the size passed in.
	weapon_graph_embedded_mesh_t out[16];
	LogMark mark;
	EXPECT_EQ(weaponGraphArchiveScanEmbeddedMeshesBytes(arc.data(), (u32)arc.size(), "base:gun", out, 16), 8);
	EXPECT_EQ(mark.count("WEAPONGRAPH.MESH.SCAN: more than 8 embedded .qvmesh members; extras ignored"), 1u);
	EXPECT_STREQ(out[0].catalog_id, "base:m0");
	EXPECT_STREQ(out[0].geometry, "model.obj");
	EXPECT_STREQ(out[1].geometry, "body.obj");
	// The first eight meshes are kept in order, m0 to m7, and m8 is the one dropped.
	EXPECT_STREQ(out[7].archive_entry, "meshes/m7.QVMESH");

	// Bad meshes are skipped with their warning; the good one stays.
	std::string bad = zipfix::build({{
		{"a.qvmesh", zipfix::build({{{"mesh.ini", "[mesh\nid=base:x\n", 0}}}), 0},
		{"b.qvmesh", zipfix::build({{{"mesh.ini", "[mesh]\nmodel_file=x.obj\n", 0}}}), 0},
		{"c.qvmesh", zipfix::build({{{"mesh.ini", "[mesh]\nid=other:x\n", 0}}}), 0},
		{"d.qvmesh", zipfix::build({{{"other.ini", "", 0}}}), 0},
		{"e.qvmesh", zipfix::build({{{"mesh.ini", "[mesh]\nid=base:ok\nmodel_file=../up.obj\n", 0}}}), 0},
		{"f.qvmesh", zipfix::build({{{"mesh.ini", "[mesh]\ncatalog_id=base:ok\n", 0}}}), 0},
		{"g.qvmesh", zipfix::build({{{"mesh.ini", "[mesh]\ncatalog_id=base:ok\n", 0}}}), 0},
	}});
	LogMark mark2;
	// Members a to e are each rejected. Member e declares base:ok too, but its model_file climbs
	// out with "..", so it does not claim the id and f can take it. Member g repeats that id and
	// is dropped, leaving f alone.
	EXPECT_EQ(weaponGraphArchiveScanEmbeddedMeshesBytes(bad.data(), (u32)bad.size(), "base:gun", out, 16), 1);
	EXPECT_STREQ(out[0].archive_entry, "f.qvmesh");
	// The two are a, with its unclosed section header, and e, whose geometry path is refused under
	// the same message.
	EXPECT_EQ(mark2.count("has a malformed mesh.ini; skipped"), 2u);
	EXPECT_EQ(mark2.count("embedded mesh b.qvmesh declares no catalog_id; skipped"), 1u);
	EXPECT_EQ(mark2.count("embedded mesh c.qvmesh id other:x is outside parent namespace base; skipped"), 1u);
	EXPECT_EQ(mark2.count("embedded mesh d.qvmesh has no readable mesh.ini; skipped"), 1u);
}

TEST(WeaponGraphArchive, RootCompletenessNamesTheMissingMember)
{
	struct Case {
		std::string ini;
		std::vector<std::string> members;
		const char *err;
	};
	// Either behavior_graph alone or both primary_graph and secondary_graph are needed; a primary
	// on its own is refused before any member is looked up. The third row supplies p.json so that
	// the check gets as far as the secondary graph. An inventory named by nested_payloads must
	// exist as well.
	const Case cases[] = {
		{"[weapon]\nprimary_graph=p.json\n", {}, "wg_root.qvweapon requires behavior_graph or primary_graph/secondary_graph"},
		{"[weapon]\nbehavior_graph=g.json\n", {}, "wg_root.qvweapon missing graph entry g.json"},
		{"[weapon]\nprimary_graph=p.json\nsecondary_graph=s.json\n", {"p.json"},
			"wg_root.qvweapon missing secondary graph entry s.json"},
		{"[weapon]\nbehavior_graph=../g.json\n", {}, "wg_root.qvweapon missing graph entry ../g.json"},
		{"[weapon]\nbehavior_graph=g.json\nnested_payloads=_meta/n.json\n", {"g.json"},
			"wg_root.qvweapon missing nested payload inventory _meta/n.json"},
		{"[weapon]\nprimary_graph=p.json\nsecondary_graph=s.json\n", {"p.json", "s.json"}, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.ini);
		zipfix::Archive a;
		a.entries.push_back({"weapon.ini", c.ini, 0});
		for (const std::string &m : c.members) {
			// The content is a bare {} because only presence matters here. The last row passes
			// with such graphs, so this validation does not compile them.
			a.entries.push_back({m, "{}", 0});
		}
		zipfix::writeFile("wg_root.qvweapon", zipfix::build(a));
		char err[192] = "";
		// An empty expected message marks a row that must succeed.
		EXPECT_EQ(weaponGraphArchiveValidateRootFile("wg_root.qvweapon", ASSET_WEAPON, err, sizeof(err)),
			c.err[0] ? -1 : 0);
		EXPECT_STREQ(err, c.err);
	}
}

TEST(WeaponGraphArchive, DumpToolAgreesWithPythonAndTheCompiler)
{
	const std::string rocketGraph = "{\"schema\":\"qv.projectile_graph.v1\",\"graph_id\":\"r\",\"nodes\":[{\"id\":\"m\","
									"\"kind\":\"projectile.motion\",\"params\":{\"speed\":2.5}}]}";
	std::string rocket = pyArchive("wg_dump_rocket.qvprojectile",
		{{"projectile.ini", "[projectile]\nbehavior_graph=g.json\n"}, {"g.json", rocketGraph, true}});
	// The projectile_ref has to equal the id derived for the nested member: parent base:gun, type
	// projectile and slug rocket, taken from payloads/Rocket.qvprojectile. Renaming that member
	// means changing this string too.
	const std::string weaponGraph = "{\"schema\":\"qv.weapon_graph.v1\",\"graph_id\":\"w\",\"nodes\":[{\"id\":\"f\","
									"\"kind\":\"spawn.fired_projectile\",\"params\":{\"projectile_ref\":"
									"\"base:gun__projectile_rocket\"}}]}";
	pyArchive("wg_dump.qvweapon", {{"weapon.ini", "[weapon]\nid=base:gun\nbehavior_graph=w.json\n"},
									  {"w.json", weaponGraph, true}, {"payloads/Rocket.qvprojectile", rocket}});
	const char *bin = getenv("QV_BINARY_DIR");
	std::string out;
	ASSERT_EQ(zipfix::shell(std::string(bin ? bin : ".") + "/bin/qv_weapongraph_dump wg_dump.qvweapon", &out), 0)
		<< out;

	// Compiles the rocket on its own from its bytes. The tool reaches the same payload through the
	// weapon archive, and both routes must end in the same ir_sha256.
	auto ir = std::make_unique<weapon_graph_ir_t>();
	char err[192] = "";
	ASSERT_EQ(weaponGraphCompileArchiveBytes(rocket.data(), (u32)rocket.size(), ASSET_PROJECTILE, ir.get(), err,
				  sizeof(err)),
		0)
		<< err;
	EXPECT_NE(out.find("descriptor.catalog_id=base:gun\n"), std::string::npos) << out;
	EXPECT_NE(out.find("canonical_sha256=" + pyLine("digest wg_dump.qvweapon") + "\n"), std::string::npos) << out;
	// The weapon's own graph is not compiled in this test, so only the start of its line is
	// checked, not the hash value.
	EXPECT_NE(out.find("graph base:gun ir_sha256="), std::string::npos) << out;
	EXPECT_NE(out.find("graph base:gun__projectile_rocket ir_sha256=" + std::string(ir->ir_sha256)), std::string::npos)
		<< out;
	size_t inv = out.find("inventory:\n");
	ASSERT_NE(inv, std::string::npos) << out;
	// Cuts the JSON out of the dump. "inventory:\n" is 11 characters, so the text starts right
	// after it. The end is the first brace at the start of a line, since inner braces are
	// indented, and the 3 keeps that brace and its newline in the result.
	std::string json = out.substr(inv + 11, out.find("\n}\n", inv) + 3 - (inv + 11));
	zipfix::writeFile("wg_dump_inventory.json", json);
	EXPECT_EQ(pyLine("json wg_dump_inventory.json"), "");
	EXPECT_NE(json.find("\"canonical_sha256\": \"" + digestOf(rocket) + "\""), std::string::npos) << json;
}
