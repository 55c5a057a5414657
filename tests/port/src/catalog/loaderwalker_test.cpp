// Typed archive walker: listing, manifests (ZIP member or bare JSON),
// envelopes, member paths, duplicate ids and the kinds' registration into
// the catalog and the runtime pools, on data folders built by the test.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetprovider.h"
#include "catalog_readable_ids.h"
#include "bootprogress.h"
#include "log_fixture.h"
#include "loaderpool.h"
#include "loaderwalker.h"
#include "modarchive.h"
#include "modmgr.h"
#include "typed_archive_fixture.h"

namespace {

// Gives a test its own data folder under the working directory, named after the test, and helpers
// that put archives into it. The scans are handed this root and find their kind's subfolder below
// it.
class LoaderWalker : public ::testing::Test {
protected:
	std::string root;

	void SetUp() override
	{
		assetCatalogClear();
		assetCatalogInit();
		loaderPoolReset();
		char cwd[1024];
		ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		root = std::string(cwd) + "/walk_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		std::string rm = "rm -rf '" + root + "'";
		// Files left by an earlier run would be listed too and would change the scanned and
		// registered counts, so the folder is removed before it is made again.
		ASSERT_EQ(0, system(rm.c_str()));
		mkdir(root.c_str(), 0755);
	}

	// Makes the folder level by level, because mkdir creates one level at a time, and returns the
	// full path. For "audio/sfx" it makes audio, then audio/sfx. The result of mkdir is ignored,
	// since a level may exist from an earlier call.
	std::string dir(const std::string &sub)
	{
		std::string p = root;
		size_t start = 0;
		while (start <= sub.size()) {
			size_t slash = sub.find('/', start);
			p += "/" + sub.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
			mkdir(p.c_str(), 0755);
			if (slash == std::string::npos) {
				break;
			}
			start = slash + 1;
		}
		return p;
	}

	// Writes the manifest text itself as the archive file, with no ZIP around it. The helpers that
	// use ASSERT return void because a failing ASSERT leaves the enclosing function with a plain
	// return.
	void bare(const std::string &sub, const std::string &name, const std::string &text)
	{
		std::string p = dir(sub) + "/" + name;
		FILE *f = fopen(p.c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fwrite(text.data(), 1, text.size(), f);
		fclose(f);
	}

	// Through the project's writer, the manifest under the metadata folder.
	void ours(const std::string &sub, const std::string &name, const std::string &manifest,
			const std::vector<typedfix::Member> &extra = {})
	{
		std::string p = dir(sub) + "/" + name;
		mod_archive_writer_t *w = modArchiveBegin(p.c_str());
		ASSERT_NE(nullptr, w);
		// The manifest goes in first and the extra members follow in the order given.
		modArchiveAddFileMem(w, "_meta/manifest.json", manifest.data(), (u32)manifest.size());
		for (const typedfix::Member &m : extra) {
			modArchiveAddFileMem(w, m.name.c_str(), m.data.data(), (u32)m.data.size());
		}
		ASSERT_EQ(0, modArchiveFinish(w));
	}

	// Leaves the member list to the test, manifest included, so that an archive can hold its
	// manifest at the top level or lack other members.
	void python(const std::string &sub, const std::string &name, const std::vector<typedfix::Member> &members)
	{
		ASSERT_TRUE(typedfix::pythonZip(dir(sub) + "/" + name, members));
	}
};

// The look-up takes the first match in the text and pays no heed to nesting, so "inner" wins over
// the outer id. Escapes are copied as written. A number ends at the first character that is not a
// digit, so 7x reads as 7, and a lone minus sign is refused.
TEST(LoaderWalkerEnvelope, ScannersFindTheFirstOccurrence)
{
	struct Case {
		const char *text;
		const char *key;
		s32 strOk;
		const char *str;
		s32 intOk;
		s64 num;
	} cases[] = {
		{R"({"meta":{"id":"inner"},"id":"outer"})", "id", 1, "inner", 0, 0},
		{R"({"id" :  "a\"b"})", "id", 1, "a\\\"b", 0, 0},
		{R"({"n": -42, "x":1})", "n", 0, "", 1, -42},
		{R"({"n": 7x})", "n", 0, "", 1, 7},
		{R"({"n" 7})", "n", 0, "", 0, 0},
		{R"({"n": -})", "n", 0, "", 0, 0},
		{R"({"s": "open)", "s", 0, "", 0, 0},
		{R"({"sid":"x"})", "id", 0, "", 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// Both outputs start with junk, here and in v below, because a failed look-up must clear
		// them: the string to empty and the number to 0.
		char out[16] = "junk";
		u32 n = (u32)strlen(c.text);
		EXPECT_EQ(c.strOk, loaderWalkerEnvelopeStrCopy(c.text, n, c.key, out, sizeof(out)));
		EXPECT_STREQ(c.str, out);
		s64 v = 99;
		EXPECT_EQ(c.intOk, loaderWalkerEnvelopeInt(c.text, n, c.key, &v));
		EXPECT_EQ(c.num, v);
	}
	// Three bytes hold two characters and the terminator. The value is cut to "ab" and the call
	// still returns 1, so a caller gets no sign of the cut.
	char small[3];
	EXPECT_EQ(1, loaderWalkerEnvelopeStrCopy(R"({"id":"abcdef"})", 15, "id", small, sizeof(small)));
	EXPECT_STREQ("ab", small);
}

TEST(LoaderWalkerEnvelope, MemberPaths)
{
	// A name too long to be remembered as checked, then its cut form, which
	// ends in a ".." segment: the cut one must be checked on its own.
	const std::string longSafe = std::string(60, 'd') + "/..b";
	// The full name is 64 characters: 60 letters, a slash and "..b", a harmless file name. Its
	// first 63 end in "/..", which climbs out of the folder and must be refused.
	const std::string cutUnsafe = longSafe.substr(0, 63);
	// The output buffer holds 63 characters and the terminator. The archive path and "::" take 12
	// of them, which leaves 51 letters of the member name; the result is cut but still accepted.
	const std::string longOut = ("d/a.qvmesh::" + longSafe).substr(0, 63);
	// Leading slashes and backslashes are stripped, and a null or empty member means the archive
	// itself. A name made of slashes alone is refused, as are a drive letter, a "::" and a path
	// with a \"..\" segment. The order of the rows matters, since later ones repeat or resemble
	// earlier names.
	struct Case {
		const char *member;
		s32 ok;
		const char *out;
	} cases[] = {
		{"x.json", 1, "d/a.qvmesh::x.json"},
		{"//x.json", 1, "d/a.qvmesh::x.json"},
		{"\\x.json", 1, "d/a.qvmesh::x.json"},
		{"sub/x.json", 1, "d/a.qvmesh::sub/x.json"},
		{"", 1, "d/a.qvmesh"},
		{nullptr, 1, "d/a.qvmesh"},
		{"C:/x.json", 0, ""},
		{"a::b", 0, ""},
		{"//", 0, ""},
		{"../up.json", 0, ""},
		{"a/../../b", 0, ""},
		// Names that passed before are still told from refused ones.
		{"sub/x.json", 1, "d/a.qvmesh::sub/x.json"},
		{"sub/../..", 0, ""},
		{"sub/x.json", 1, "d/a.qvmesh::sub/x.json"},
		{longSafe.c_str(), 1, longOut.c_str()},
		{cutUnsafe.c_str(), 0, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.member ? c.member : "(null)");
		// Starts with junk so that a refused name is seen to leave an empty string rather than old
		// content.
		char out[64] = "junk";
		EXPECT_EQ(c.ok, loaderWalkerArchiveMemberPath("d/a.qvmesh", c.member, out, sizeof(out)));
		EXPECT_STREQ(c.out, out);
	}
}

// Checks which files are listed, how bad envelopes are counted, and what a second archive with the
// same id does for a kind registered once (fonts) and a kind applied on every archive (meshes).
TEST_F(LoaderWalker, ListingEnvelopesAndDuplicates)
{
	LogMark mark;
	const std::string mesh = R"({"qv_kind":"mesh","id":"base:m1","geometry":"model.obj"})";
	ours("meshes", "a.qvmesh", mesh);
	ours("meshes", ".hidden.qvmesh", mesh);
	ours("meshes", "x.qvmeshes", mesh);
	// Of the four files only a.qvmesh is listed. A leading dot hides a file, and the extension
	// must match to the end of the name, so .qvmeshes does not count.
	ours("meshes", ".qvmesh", mesh);
	loader_walker_kind_result_t r;
	loaderWalkerScanMeshes(root.c_str(), &r);
	EXPECT_EQ(1, r.entries_scanned);
	EXPECT_EQ(1, r.entries_registered);

	// A body in the heads folder, a missing id, an unreadable file.
	python("heads", "b.qvhead", {{"manifest.json", R"({"qv_kind":"body","id":"base:b"})"}});
	// This archive has the right kind but no id, while the next is not complete JSON. They fail at
	// different steps and leave different log lines, yet both count as envelope failures.
	bare("heads", "c.qvhead", R"({"qv_kind":"head"})");
	bare("heads", "d.qvhead", "{");
	python("heads", "e.qvhead", {{"manifest.json", R"({"qv_kind":"head","id":"base:h5","headnum":5})"}});
	loaderWalkerScanHeads(root.c_str(), &r);
	// Failed archives still count as scanned: 4 scanned are 3 envelope failures and 1 registered.
	EXPECT_EQ(4, r.entries_scanned);
	EXPECT_EQ(3, r.envelope_failures);
	EXPECT_EQ(1, r.entries_registered);
	EXPECT_EQ(1u, mark.count("LOUDFAIL.LOAD.SCHEMA.KIND_MISMATCH: expected qv_kind=\"head\" got \"body\""));
	EXPECT_EQ(1u, mark.count("LOUDFAIL.LOAD.UNIVERSAL.PARSE_FAIL: missing id in"));
	EXPECT_EQ(1u, mark.count("LOUDFAIL.LOAD.UNIVERSAL.PARSE_FAIL: manifest unreadable for kind=head"));
	EXPECT_EQ(1u, mark.count("LOADER.UNIVERSAL.OK: kind=head scanned=4 registered=1 envelope_failures=3"));

	// Fonts (registered once): the first by name wins whatever the folder order.
	bare("fonts", "z.qvfont", R"({"qv_kind":"font","id":"base:f","face":"late"})");
	// Written after z.qvfont but sorted before it, so its face "early" must win.
	bare("fonts", "a.qvfont", R"({"qv_kind":"font","id":"base:f","face":"early","font":"glyphs.otf"})");
	loaderWalkerScanFonts(root.c_str(), &r);
	// The second font changes nothing in the catalog, but it is still counted as registered.
	EXPECT_EQ(2, r.entries_registered);
	const asset_entry *f = assetCatalogResolve("base:f");
	ASSERT_NE(nullptr, f);
	EXPECT_STREQ("font:early", f->category);
	// A member is addressed as the archive path, "::" and the name given in the manifest.
	EXPECT_EQ(root + "/fonts/a.qvfont::glyphs.otf", std::string(f->ext.font.font_file));

	// Meshes (applied every time): a second archive keeps the first's runtime index and scale.
	assetCatalogGetMutable("base:m1")->runtime_index = 77;
	// Values set by hand here stand for what a later step may have put into the entry. The rescan
	// applies both mesh archives to it and must leave them alone.
	assetCatalogGetMutable("base:m1")->model_scale = 2.0f;
	ours("meshes", "b.qvmesh", R"({"qv_kind":"mesh","id":"base:m1","geometry":"other.obj"})");
	loaderWalkerScanMeshes(root.c_str(), &r);
	const asset_entry *m = assetCatalogResolve("base:m1");
	EXPECT_EQ(77, m->runtime_index);
	EXPECT_FLOAT_EQ(2.0f, m->model_scale);
	EXPECT_STREQ("base", m->category);
	EXPECT_EQ(2147483647, m->ref_count);
}

// Runs several kinds one after another and checks both results of a scan: the fields of the
// catalog entry and, for arenas and weapons, the record in the runtime pool.
TEST_F(LoaderWalker, KindsFillEntriesAndPools)
{
	LogMark mark;
	bare("audio/sfx", "a.qvsfx", R"({"qv_kind":"sfx","id":"base:s1","source_index":4,"sample_rate_hz":22050,"decoded_sample_count":11025,"loop_count":2})");
	bare("audio/sfx", "b.qvsfx", R"({"qv_kind":"sfx","id":"base:s2","sample_rate_hz":22050,"decoded_sample_count":1,"attack_volume":90})");
	loader_walker_kind_result_t r;
	loaderWalkerScanSfx(root.c_str(), &r);
	EXPECT_EQ(2, r.entries_registered);
	// 11025 samples at 22050 per second last half a second, so 500 ms.
	EXPECT_EQ(500, assetCatalogResolve("base:s1")->ext.audio.duration_ms);
	EXPECT_EQ(1, assetCatalogResolve("base:s1")->ext.audio.has_loop);
	EXPECT_EQ(0, assetCatalogResolve("base:s1")->ext.audio.has_envelope);
	// One sample lasts about 0.05 ms, which comes out as 0 in whole milliseconds.
	EXPECT_EQ(0, assetCatalogResolve("base:s2")->ext.audio.duration_ms);
	// Giving an attack volume is enough to mark the sound as having an envelope; s1 gives none and
	// stays at 0.
	EXPECT_EQ(1, assetCatalogResolve("base:s2")->ext.audio.has_envelope);

	// The scenario's own "kind" picks the mode and stands apart from "qv_kind". Without it the
	// mode is 0.
	struct Mode {
		const char *kind;
		s32 mode;
	} modes[] = {{R"("kind":"co-op",)", 4}, {"", 0}, {R"("kind":"mp",)", 1}, {R"("kind":"campaign",)", 2}};
	for (s32 i = 0; i < 4; i++) {
		bare("scenarios", "s" + std::to_string(i) + ".qvscenario",
				std::string(R"({"qv_kind":"scenario",)") + modes[i].kind + R"("id":"base:sc)" + std::to_string(i) + "\"}");
	}
	loaderWalkerScanScenarios(root.c_str(), &r);
	for (s32 i = 0; i < 4; i++) {
		const asset_entry *e = assetCatalogResolve(("base:sc" + std::to_string(i)).c_str());
		ASSERT_NE(nullptr, e);
		EXPECT_EQ(modes[i].mode, e->ext.scenario.mode) << i;
		// The manifests name no rooms file and the field stays empty, whereas the pads file below
		// falls back to pads.json inside the archive.
		EXPECT_STREQ("", e->ext.scenario.rooms_file);
	}
	EXPECT_EQ(root + "/scenarios/s0.qvscenario::pads.json",
			std::string(assetCatalogResolve("base:sc0")->ext.scenario.pads_file));

	bare("arenas", "a.qvarena", R"({"qv_kind":"arena","id":"base:ar","arena_index":5,"stagenum":31})");
	loaderWalkerScanArenas(root.c_str(), &r);
	EXPECT_EQ(1, r.entries_registered);

	// A body asking for slot 152 without a private slot for its id.
	bare("bodies", "b.qvbody", R"({"qv_kind":"body","id":"base:b152","bodynum":152})");
	loaderWalkerScanBodies(root.c_str(), &r);
	// The log is matched by prefix, so this asks for exactly one line about bodies, whatever its
	// ending.
	EXPECT_EQ(1u, mark.count("LOADER.WALKER.BODY."));

	bare("weapons", "w.qvweapon", R"({"qv_kind":"weapon","id":"base:w61","weapon_id":61,"model_file":"gun.obj"})");
	loaderWalkerScanWeapons(root.c_str(), &r);
	EXPECT_EQ(1, r.entries_registered);
	const asset_entry *w = assetCatalogResolve("base:w61");
	ASSERT_NE(nullptr, w);
	EXPECT_EQ(61, w->runtime_index);
	EXPECT_EQ(root + "/weapons/w.qvweapon::gun.obj", std::string(w->ext.weapon.model_file));

	// The scans above only parse into the pools. The getters below give records once the pools are
	// finalised.
	loaderPoolFinalize();
	ASSERT_NE(nullptr, loaderPoolGetWeapon(61));
	EXPECT_STREQ("base:w61", loaderPoolGetWeaponCatalogId(61));
	ASSERT_NE(nullptr, loaderPoolGetArena(5));
	EXPECT_EQ(31, loaderPoolGetArena(5)->stagenum);
}

// An arena of the data folder that has no base row is listed after every
// index in use; a full arena list refuses it with a line of its own.
TEST_F(LoaderWalker, ArenasWithoutABaseRowTakeTheNextListIndex)
{
	// Occupies every base list index from 0 up, so that the next free one is LOADER_POOL_ARENAS.
	for (s32 i = 0; i < LOADER_POOL_ARENAS; i++) {
		asset_entry *e = assetCatalogRegisterArena(("base:arena_" + std::to_string(i)).c_str(), i, 0, 0);
		ASSERT_NE(nullptr, e);
		// The runtime index is the list index that the walk looks at when it searches for the next
		// one, so it is set here for the rows made by hand.
		e->runtime_index = i;
	}
	LogMark mark;
	bare("arenas", "base.qvarena", R"({"qv_kind":"arena","id":"base:arena_3","arena_index":3,"stagenum":31})");
	bare("arenas", "x1.qvarena", R"({"qv_kind":"arena","id":"qv:arena_x1","stagenum":70})");
	bare("arenas", "x2.qvarena", R"({"qv_kind":"arena","id":"qv:arena_x2","stagenum":71})");
	loader_walker_kind_result_t r;
	loaderWalkerScanArenas(root.c_str(), &r);
	EXPECT_EQ(3, r.entries_registered);
	// The two extra arenas give no arena_index, yet the pool must not complain about an index of
	// -1 for them.
	EXPECT_EQ(0u, mark.count("RESOLVE_FAIL"));
	EXPECT_EQ(0u, mark.count("LOADER.WALKER.ARENA"));

	struct Case {
		const char *id;
		s32 index; // -1: one of the two indices after the base rows
	} cases[] = {{"base:arena_3", 3}, {"qv:arena_x1", -1}, {"qv:arena_x2", -1}};
	// The test does not fix which extra arena gets which index. The two are collected and sorted,
	// then compared as a pair.
	std::vector<s32> extra;
	for (const Case &c : cases) {
		const asset_entry *e = assetCatalogResolve(c.id);
		ASSERT_NE(nullptr, e) << c.id;
		if (c.index >= 0) {
			EXPECT_EQ(c.index, e->runtime_index) << c.id;
		} else {
			extra.push_back(e->runtime_index);
		}
	}
	std::sort(extra.begin(), extra.end());
	EXPECT_EQ((std::vector<s32>{LOADER_POOL_ARENAS, LOADER_POOL_ARENAS + 1}), extra);
	loaderPoolFinalize();
	ASSERT_NE(nullptr, loaderPoolGetArena(3));
	// The base arena keeps list index 3 and its pool record takes the stage number from the
	// archive.
	EXPECT_EQ(31, loaderPoolGetArena(3)->stagenum);

	// The merged arena list has 256 rows: the last one is still given, the one after it refused.
	for (s32 i = LOADER_POOL_ARENAS + 2; i < MODMGR_CACHE_ROWS - 1; i++) {
		// Fills the indices after the two extras up to, but not including, the last row, so that
		// one free index is left for the next archive.
		asset_entry *e = assetCatalogRegisterArena(("m:arena_" + std::to_string(i)).c_str(), 40, 0, 0);
		ASSERT_NE(nullptr, e);
		e->runtime_index = i;
	}
	// A separate root is used so that the scan sees this archive alone and not the three from
	// before.
	bare("last/arenas", "last.qvarena", R"({"qv_kind":"arena","id":"qv:arena_last","stagenum":72})");
	loaderWalkerScanArenas((root + "/last").c_str(), &r);
	ASSERT_NE(nullptr, assetCatalogResolve("qv:arena_last"));
	EXPECT_EQ(MODMGR_CACHE_ROWS - 1, assetCatalogResolve("qv:arena_last")->runtime_index);
	bare("over/arenas", "over.qvarena", R"({"qv_kind":"arena","id":"qv:arena_over","stagenum":73})");
	loaderWalkerScanArenas((root + "/over").c_str(), &r);
	// With no index left the arena counts as a register failure and leaves no catalog entry
	// behind, so nothing can refer to an arena without a list row.
	EXPECT_EQ(1, r.register_failures);
	EXPECT_EQ(nullptr, assetCatalogResolve("qv:arena_over"));
	EXPECT_EQ(1u, mark.count("LOADER.WALKER.ARENA.NO_INDEX: id=qv:arena_over"));
	assetCatalogClear();
	assetCatalogInit();
}

// For this category the walk reads a second member, commands.json, and feeds it to the animation
// pool. The second archive lacks that member: it is counted as a failure, although its envelope is
// good.
TEST_F(LoaderWalker, WeaponAnimationCommandsFeedThePool)
{
	LogMark mark;
	python("animations", "a.qvanim",
			{{"manifest.json", R"({"qv_kind":"animation","id":"base:fire","category":"weapon_animation"})"},
				{"commands.json", R"({"id":"base:fire","opcodes":[["waittime",1,2],["end"]]})"}});
	python("animations", "b.qvanim",
			{{"manifest.json", R"({"qv_kind":"animation","id":"base:gone","category":"weapon_animation"})"}});
	loader_walker_kind_result_t r;
	loaderWalkerScanAnimations(root.c_str(), &r);
	EXPECT_EQ(1, r.entries_registered);
	EXPECT_EQ(1, r.register_failures);
	EXPECT_EQ(1u, mark.count("LOADER.POOL.ANIMATION.SOURCE: id=base:fire"));
	EXPECT_EQ(1u, mark.count("LOADER.POOL.ANIMATION.SOURCE_FAIL: id=base:gone"));
	EXPECT_NE(nullptr, assetCatalogResolve("base:gone")); // the entry stays registered
	loader_pool_usage_t u;
	loaderPoolGetUsage(&u);
	EXPECT_EQ(1, u.animations);
	// The two commands are waittime and end, both from the first archive.
	EXPECT_EQ(2, u.guncmds);
}

// One call covers several small families, each in its own folder. Fields missing from a manifest
// get the family's defaults, and an id already held by another type is refused.
TEST_F(LoaderWalker, MetadataFamiliesFillTypeFields)
{
	LogMark mark;
	bare("characters", "c.qvcharacter", R"({"qv_kind":"character","id":"base:c","bodyfile":"b.qvbody"})");
	bare("gamemodes", "a.qvgamemode", R"({"qv_kind":"gamemode","id":"base:g1","mode_key":"pop_a_cap","mode_id":5})");
	bare("gamemodes", "b.qvgamemode", R"({"qv_kind":"gamemode","id":"base:g2","mode_key":"nope","mode_id":5})");
	bare("gamemodes", "c.qvgamemode", R"({"qv_kind":"gamemode","id":"base:g3","mode_id":5,"max_players":4})");
	bare("botprofiles", "p.qvbotprofile", R"({"qv_kind":"bot_profile","id":"base:p","type_key":"judge"})");
	bare("effects", "e.qveffect", R"({"qv_kind":"effect","id":"base:e","behavior_graph":"g.json"})");
	// Registered as a prop before the scan, so that the skin archive below meets an id of a
	// different type. The entry must stay a prop.
	assetCatalogRegister("base:taken", ASSET_PROP);
	bare("skins", "s.qvskin", R"({"qv_kind":"skin","id":"base:taken","skin_file":"s.ini"})");
	loader_walker_metadata_result_t r;
	loaderWalkerScanMetadataFamilies(root.c_str(), &r);
	// One character, three game modes, one bot profile, one effect and one skin make 7. The skin
	// is the one that fails.
	EXPECT_EQ(7, r.entries_scanned);
	EXPECT_EQ(6, r.entries_registered);
	EXPECT_EQ(1, r.register_failures);
	EXPECT_EQ(1u, mark.count("LOADER.UNIVERSAL.META: 'base:taken' type mismatch existing=9 expected=3"));
	EXPECT_EQ(ASSET_PROP, assetCatalogResolve("base:taken")->type);

	const asset_entry *c = assetCatalogResolve("base:c");
	ASSERT_NE(nullptr, c);
	EXPECT_EQ(root + "/characters/c.qvcharacter::b.qvbody", std::string(c->ext.character.bodyfile));
	EXPECT_STREQ("", c->ext.character.portrait_file);
	// mode_key decides when it is present: "pop_a_cap" gives 3 in spite of mode_id 5, and the
	// unknown key gives -1 without falling back to mode_id. The number is used in the third
	// archive, which has no key. max_players defaults to 8.
	struct Mode {
		const char *id;
		s32 mode;
		s32 maxPlayers;
	} modes[] = {{"base:g1", 3, 8}, {"base:g2", -1, 8}, {"base:g3", 5, 4}};
	for (const Mode &m : modes) {
		const asset_entry *g = assetCatalogResolve(m.id);
		ASSERT_NE(nullptr, g) << m.id;
		EXPECT_EQ(m.mode, g->ext.gamemode.mode_id) << m.id;
		EXPECT_EQ(m.maxPlayers, g->ext.gamemode.max_players) << m.id;
		// Character 6 of the id is its digit, which leads back to the archive's file name: base:g1
		// came from a.qvgamemode. The manifests name no rules file, so the path ends in the
		// default rules.json.
		EXPECT_EQ(root + "/gamemodes/" + (m.id[6] == '1' ? "a" : m.id[6] == '2' ? "b" : "c") + ".qvgamemode::rules.json",
				std::string(g->ext.gamemode.rules_file));
	}
	const asset_entry *p = assetCatalogResolve("base:p");
	ASSERT_NE(nullptr, p);
	EXPECT_EQ(8, p->ext.bot_profile.type);
	// The manifest gives a type key and nothing else. Difficulty 2 and body -1 are the defaults.
	EXPECT_EQ(2, p->ext.bot_profile.difficulty);
	EXPECT_EQ(-1, p->ext.bot_profile.body);
	EXPECT_EQ(root + "/effects/e.qveffect::g.json", std::string(assetCatalogResolve("base:e")->ext.effect.effect_file));
}

// Sets up mod content first, then resets the pools and walks the weapons. The mod's slots, its
// catalog fields and its body record must come through, while base archives still fill what is
// free.
TEST_F(LoaderWalker, ModEntriesAndSlotsSurviveTheWalk)
{
	// Made before the walk, as start-up does: a mod weapon in a custom slot,
	// a mod body in slot 152, and a mod entry under a base archive's id.
	asset_entry *gun = assetCatalogRegisterWeapon("mod:gun", -1, "", "", 0);
	ASSERT_NE(nullptr, gun);
	s32 modRuntime = -1;
	s32 modMp = -1;
	ASSERT_NE(0, assetCatalogResolveWeaponPrivateSlots("mod:gun", -1, 0, &modRuntime, &modMp));
	// The first custom weapon slot. The archive without a number must later go around it.
	ASSERT_EQ(86, modRuntime);
	asset_entry *body = assetCatalogRegisterBody("mod:body", 152, 0, 0, 0);
	ASSERT_NE(nullptr, body);
	// Entries made by a mod are not marked as bundled.
	ASSERT_EQ(0, body->bundled);
	const std::string modBody = R"({"id":"mod:body","height":77})";
	loaderPoolParseBodyJsonForSlot(modBody.data(), (s32)modBody.size(), 152);
	// Takes the id of the base archive before the walk. The walk must then leave the catalog
	// fields to the mod but still parse the weapon into pool slot 61.
	asset_entry *taken = assetCatalogRegisterWeapon("base:w61", 61, "mine", "mod.obj", 0);
	ASSERT_NE(nullptr, taken);
	snprintf(taken->ext.weapon.model_file, sizeof(taken->ext.weapon.model_file), "mod.obj");

	bare("weapons", "a.qvweapon", R"({"qv_kind":"weapon","id":"base:w61","weapon_id":61,"model_file":"gun.obj"})");
	bare("weapons", "b.qvweapon", R"({"qv_kind":"weapon","id":"base:nonum","model_file":"x.obj"})");
	// The reset comes after the mod's body was parsed and before the walk, so the body read back
	// at the end has to outlast it.
	loaderPoolReset();
	loader_walker_kind_result_t r;
	loaderWalkerScanWeapons(root.c_str(), &r);
	EXPECT_EQ(2, r.entries_registered);
	loaderPoolFinalize();

	EXPECT_STREQ("mod.obj", assetCatalogResolve("base:w61")->ext.weapon.model_file); // catalog part skipped
	ASSERT_NE(nullptr, loaderPoolGetWeapon(61));                                      // pool part still ran
	s32 rt = -1;
	s32 mp = -1;
	// Asking again for the same id must give the slot it already holds.
	assetCatalogResolveWeaponPrivateSlots("mod:gun", -1, 0, &rt, &mp);
	EXPECT_EQ(86, rt);
	// The archive authors no weapon_id, so it is given a custom slot; 86 belongs to the mod's
	// weapon, and 87 is the next.
	EXPECT_EQ(87, assetCatalogResolve("base:nonum")->runtime_index);
	ASSERT_NE(nullptr, loaderPoolGetWeapon(87));
	// The flag marks a weapon with a model file in a custom slot, and this one has both.
	EXPECT_EQ(0x40u, loaderPoolGetWeapon(87)->flags & 0x40);
	body_data *b = loaderPoolGetBody(152);
	ASSERT_NE(nullptr, b);
	EXPECT_EQ(77, b->height);
}

} // namespace

namespace {

// The registration callback is a plain function without a context argument, so what it records
// goes into a variable the test can reach. The test clears it before the walk.
std::vector<s32> s_progressSeen;

// Registration that records the progress reported before each archive and
// checks the key look-ups of the walk against a plain scan of a copy.
s32 recordProgress(const char *text, u32 len, const char *kind, const char *id, const char *path)
{
	boot_progress_snapshot_t snap;
	bootProgressSnapshot(&snap);
	// The value read here is the last progress reported, which may lag behind the number of
	// archives already done.
	s_progressSeen.push_back(snap.current_value);
	const std::string copy(text, len);
	// Mixes keys that occur at the top, nested, with an escaped quote or not at all, and an empty
	// one. Both ways of looking up must agree on a miss as well as on a hit.
	static const char *const k_Keys[] = {"qv_kind", "id", "n", "nested", "value", "missing", "font", "x\"y", ""};
	for (const char *key : k_Keys) {
		const char *a = nullptr, *b = nullptr;
		u32 alen = 0, blen = 0;
		const s32 fa = loaderWalkerEnvelopeStr(text, len, key, &a, &alen);
		const s32 fb = loaderWalkerEnvelopeStr(copy.data(), len, key, &b, &blen);
		EXPECT_EQ(fb, fa) << key << " in " << copy;
		// The output pointers are compared when both look-ups found something, since a failed one
		// has no value to compare.
		if (fa && fb) {
			EXPECT_EQ(std::string(b, blen), std::string(a, alen)) << key << " in " << copy;
		}
		s64 ia = 0, ib = 0;
		EXPECT_EQ(loaderWalkerEnvelopeInt(copy.data(), len, key, &ib), loaderWalkerEnvelopeInt(text, len, key, &ia))
				<< key;
		EXPECT_EQ(ib, ia) << key;
	}
	// Returning 1 tells the walk that the archive is registered, so all 17 count as such.
	return 1;
}

} // namespace

// Progress goes out every 16 archives and at the last one, in listing order;
// inside registration the key look-ups give what a scan of the text gives.
TEST_F(LoaderWalker, ProgressEvery16AndKeyLookups)
{
	// The walk reports into the current phase, so a phase has to be open before the scan and is
	// closed again at the end.
	bootProgressInit();
	bootProgressBeginPhase(BOOT_PHASE_WALKER);
	// Fragments that could mislead a look-up: a nested id, a space before the colon, an escaped
	// quote that imitates an id, a key with no colon after it, and a number of 2^64 + 5. The
	// expected values are not written down; the callback asks that both look-ups read them alike.
	const char *const bodies[] = {
		R"("n":1,"value":"font")",
		R"("nested":{"id":"inner"},"n" : -7)",
		R"("value":"a\"id\":\"fake","n":2)",
		R"("font" "n":3,"value":"x")",
		R"("x\"y":4,"value":"\\","n":18446744073709551621)",
	};
	for (int i = 0; i < 17; i++) {
		char name[24];
		// Two digits keep the order of the names the same as the order of the numbers; with one
		// digit p10 would be listed before p2.
		snprintf(name, sizeof(name), "p%02d.qvsfx", i);
		bare("audio/sfx", name,
				std::string(R"({"qv_kind":"sfx","id":"base:p)") + std::to_string(i) + "\"," + bodies[i % 5] + "}");
	}
	const loader_walker_kind_desc_t desc = {"sfx", "audio/sfx", ".qvsfx", 1, nullptr};
	s_progressSeen.clear();
	loader_walker_kind_result_t r;
	loaderWalkerScanKind(root.c_str(), &desc, recordProgress, &r);
	EXPECT_EQ(17, r.entries_registered);
	// Archives 1 to 16 all see 0, because the first report comes after the 16th. The 17th sees 16,
	// and the report after it brings the value to 17.
	std::vector<s32> expected(16, 0);
	expected.push_back(16);
	EXPECT_EQ(expected, s_progressSeen);
	boot_progress_snapshot_t snap;
	bootProgressSnapshot(&snap);
	EXPECT_EQ(17, snap.current_value);
	EXPECT_EQ(17, snap.current_total);
	bootProgressEndPhase();
	bootProgressShutdown();
}

// Weapons authoring a number above the base table take custom slots in
// listing order; UI archives fill their texture and nine-slice fields.
TEST_F(LoaderWalker, CustomWeaponNumbersAndUiFields)
{
	ours("weapons", "a.qvweapon", R"({"qv_kind":"weapon","id":"base:w90","weapon_id":90})");
	// Asks for the same number as the archive before it. Neither keeps 90: the first listed gets
	// the first custom slot and this one the slot after it.
	ours("weapons", "b.qvweapon", R"({"qv_kind":"weapon","id":"base:w90b","weapon_id":90})");
	ours("weapons", "c.qvweapon", R"({"qv_kind":"weapon","id":"base:w61","weapon_id":61})");
	loader_walker_kind_result_t r;
	loaderWalkerScanWeapons(root.c_str(), &r);
	EXPECT_EQ(3, r.entries_registered);
	const struct {
		const char *id;
		s32 runtime;
		s32 mp;
	} weapons[] = {{"base:w90", CATALOG_CUSTOM_WEAPON_BASE, CATALOG_CUSTOM_MPWEAPON_BASE},
		{"base:w90b", CATALOG_CUSTOM_WEAPON_BASE + 1, CATALOG_CUSTOM_MPWEAPON_BASE + 1}, {"base:w61", 61, -2}};
	for (const auto &w : weapons) {
		const asset_entry *e = assetCatalogResolve(w.id);
		ASSERT_NE(nullptr, e) << w.id;
		EXPECT_EQ(w.runtime, e->runtime_index) << w.id;
		if (w.mp != -2) {
			EXPECT_EQ(w.mp, e->mp_index) << w.id;
		}
	}

	bare("ui", "a.qvui", R"({"qv_kind":"ui","id":"base:panel","texture":{"name":"panel","file":"tex.tga",)"
						 R"("width":64,"height":32,"data_size":8210,"nineslice":{"left":4,"right":5,"top":6,"bottom":7,)"
						 R"("edgeMode":"stretch","centerMode":"tile"}},"layout_file":"l.json"})");
	bare("ui", "b.qvui", R"({"qv_kind":"ui","id":"base:plain"})");
	// An id the catalog already knows (here of another type) counts as registered and stays as it is.
	bare("ui", "c.qvui", R"({"qv_kind":"ui","id":"base:w61"})");
	// Made before the scan with a width of 99, while the mod's archive below says 1. The entry is
	// known already, so the archive must not overwrite it.
	asset_entry *mod = assetCatalogRegister("mod:ui", ASSET_UI);
	ASSERT_NE(nullptr, mod);
	mod->ext.ui.width = 99;
	bare("ui", "d.qvui", R"({"qv_kind":"ui","id":"mod:ui","width":1})");
	LogMark mark;
	loaderWalkerScanUi(root.c_str(), &r);
	// All four count as registered, although two of them leave the existing entry untouched.
	EXPECT_EQ(1u, mark.count("LOADER.UNIVERSAL.OK: kind=ui scanned=4 registered=4 envelope_failures=0 register_failures=0"));
	const asset_entry *ui = assetCatalogResolve("base:panel");
	ASSERT_NE(nullptr, ui);
	EXPECT_EQ(root + "/ui/a.qvui::tex.tga", std::string(ui->ext.ui.texture_file));
	EXPECT_EQ(root + "/ui/a.qvui::l.json", std::string(ui->ext.ui.layout_file));
	// The name and the sizes come from the nested "texture" object, and the borders from
	// "nineslice" inside it.
	EXPECT_STREQ("panel", ui->ext.ui.texture_name);
	EXPECT_EQ(64, ui->ext.ui.width);
	EXPECT_EQ(32, ui->ext.ui.height);
	EXPECT_EQ(8210, ui->ext.ui.data_size);
	EXPECT_EQ(4, ui->ext.ui.nineslice_left);
	EXPECT_EQ(7, ui->ext.ui.nineslice_bottom);
	EXPECT_STREQ("tile", ui->ext.ui.nineslice_center_mode);
	EXPECT_EQ(1, ui->bundled);
	const asset_entry *plain = assetCatalogResolve("base:plain");
	ASSERT_NE(nullptr, plain);
	// Without a texture object the path falls back to texture.tga in the archive. The layout file
	// has no such default and stays empty.
	EXPECT_EQ(root + "/ui/b.qvui::texture.tga", std::string(plain->ext.ui.texture_file));
	EXPECT_STREQ("", plain->ext.ui.layout_file);
	EXPECT_EQ(ASSET_WEAPON, assetCatalogResolve("base:w61")->type);
	EXPECT_EQ(99, assetCatalogResolve("mod:ui")->ext.ui.width); // a mod's entry stays as it is
}

// A body archive naming a hand archive binds the first-person hand model:
// an entry under the hand file's readable id whose primary file is the model
// inside the hand archive; a number of 0 or less binds nothing, and a mod's
// entry under that id stays as it is.
TEST_F(LoaderWalker, BodiesBindTheirHandModels)
{
	// A single triangle, enough to give the model member some bytes. The test checks where the
	// model is found and does not compare its content.
	const std::string mesh = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
	// The hand model is an archive inside the body archive. It is first written to disk as a file
	// of its own, then read back as bytes to be added as a member.
	std::string handArchive;
	{
		// Lies in the root rather than in the bodies folder, so the scan does not list it.
		const std::string p = root + "/hand_src.qvmesh";
		mod_archive_writer_t *w = modArchiveBegin(p.c_str());
		ASSERT_NE(nullptr, w);
		modArchiveAddFileMem(w, "model.gltf", mesh.data(), (u32)mesh.size());
		ASSERT_EQ(0, modArchiveFinish(w));
		std::ifstream in(p, std::ios::binary);
		handArchive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	ours("bodies", "a.qvbody", R"({"qv_kind":"body","id":"base:ba","bodynum":1,"hand_archive":"hand.qvmesh","hand":77})",
			{{"hand.qvmesh", handArchive}});
	// Holds the same hand archive as the first body but gives hand number 0, so no model entry may
	// appear for it.
	ours("bodies", "b.qvbody", R"({"qv_kind":"body","id":"base:bb","bodynum":2,"hand_archive":"hand.qvmesh","hand":0})",
			{{"hand.qvmesh", handArchive}});
	ours("bodies", "c.qvbody", R"({"qv_kind":"body","id":"base:bc","bodynum":3,"hand_archive":"hand.qvmesh","hand":78})");
	char id77[64], id78[64], id0[64];
	// The expected ids come from the function that derives readable ids from file numbers, so the
	// test does not depend on how such an id is spelled.
	ASSERT_TRUE(catalogReadableModelIdForFile(77, "hand", "hand", id77, sizeof(id77)));
	ASSERT_TRUE(catalogReadableModelIdForFile(78, "hand", "hand", id78, sizeof(id78)));
	ASSERT_TRUE(catalogReadableModelIdForFile(0, "hand", "hand", id0, sizeof(id0)));
	asset_entry *mod = assetCatalogRegister(id78, ASSET_MODEL);
	ASSERT_NE(nullptr, mod);
	// A value the walk would not write for file 78; if it still reads 5 afterwards, the mod's
	// entry was left alone.
	mod->source_filenum = 5;
	loader_walker_kind_result_t r;
	loaderWalkerScanBodies(root.c_str(), &r);
	// All three bodies are registered, whether or not a hand model was bound for them.
	EXPECT_EQ(3, r.entries_registered);
	EXPECT_EQ(root + "/bodies/a.qvbody::hand.qvmesh", std::string(assetCatalogResolve("base:ba")->ext.body.hand_archive));
	const asset_entry *hand = assetCatalogResolve(id77);
	ASSERT_NE(nullptr, hand) << id77;
	EXPECT_EQ(ASSET_MODEL, hand->type);
	// The runtime index of the hand entry is the file number with its sign turned, here -77 for
	// file 77.
	EXPECT_EQ(-77, hand->runtime_index);
	EXPECT_EQ(77, hand->source_filenum);
	EXPECT_EQ(1, hand->bundled);
	// The first member with bytes: model.gltf, as the body's own model is found.
	EXPECT_STREQ((root + "/bodies/a.qvbody::hand.qvmesh::model.gltf").c_str(), fileProviderPath(hand->source.primary));
	// Hand number 0 belongs to the second body, which is registered without a model entry.
	EXPECT_EQ(nullptr, assetCatalogResolve(id0));
	EXPECT_EQ(5, assetCatalogResolve(id78)->source_filenum);
	EXPECT_EQ(0, assetCatalogResolve(id78)->bundled);
}
