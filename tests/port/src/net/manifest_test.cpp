// The match content manifest and the session catalog: entry rules, hashes
// and wire forms against python, the receiving checks, diff and apply on
// the real asset catalog, the builders' weapon rules, and the catalog's
// numbering and reader.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "launchsvc.h"
#include "log_fixture.h"
#include "manifest.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "net_test_util.h"

namespace {

// Declared first in a test so that it is destroyed last, after the manifests built on top of it.
// It resets the process-wide state these tests share: the asset catalog, the entry limit, the
// loaded manifest and the session catalog.
struct Catalog {
	Catalog()
	{
		assetCatalogInit();
		// The limit outlives a single test and one test lowers it to 64, so each test starts by
		// setting it again.
		manifestSetMaxEntries(MANIFEST_MAX_ENTRIES);
	}
	~Catalog()
	{
		manifestFree(&g_CurrentLoadedManifest);
		// The session catalog hands out pointers to asset entries, so it is torn down before the
		// entries are cleared.
		sessionCatalogTeardown();
		assetCatalogClear();
	}
};

// Frees a manifest at the end of its scope, even when an ASSERT leaves the test early. The
// manifest starts zeroed, which is the empty list the add calls expect. Don't copy one: both
// copies would free the same entries.
struct Owned {
	match_manifest_t m{};
	~Owned() { manifestFree(&m); }
};

std::vector<std::string> ids(const match_manifest_t &m)
{
	std::vector<std::string> out;
	for (s32 i = 0; i < m.num_entries; i++) {
		out.emplace_back(m.entries[i].id);
	}
	return out;
}

// Serializes into a 1 MiB buffer and cuts the result to the write position, so comparisons see
// only the bytes written. It uses EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::vector<u8> roundBytes(const match_manifest_t &m)
{
	std::vector<u8> data(1 << 20);
	netbuf b{data.data(), (u32)data.size(), 0, 0, 0};
	EXPECT_EQ(manifestSerialize(&b, &m), 0u);
	data.resize(b.wp);
	return data;
}

// Takes the bytes by value to give the reader a writable copy, which is gone on return. The result
// is 0 when the message was read and 1 when it was refused. Entries are added to what out already
// holds.
s32 deserialize(std::vector<u8> bytes, match_manifest_t *out)
{
	netbuf b;
	netbufStartReadData(&b, bytes.data(), (u32)bytes.size());
	return manifestDeserialize(&b, out);
}

} // namespace

TEST(Manifest, EntriesAreUniqueByIdAndTheListHashFollowsOrderOnly)
{
	Catalog c;
	Owned a, b;
	manifestAddEntry(&a.m, "a:one", MANIFEST_TYPE_BODY, 0);
	manifestAddEntry(&a.m, "a:two", MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
	// The id is already in the list, so this add is ignored as a whole: neither the HEAD kind nor
	// slot 7 replaces the first values.
	manifestAddEntry(&a.m, "a:one", MANIFEST_TYPE_HEAD, 7);
	ASSERT_EQ(a.m.num_entries, 2);
	EXPECT_EQ(a.m.entries[0].type, MANIFEST_TYPE_BODY) << "the first add keeps its kind and slot";
	EXPECT_EQ(a.m.entries[0].slot_index, 0);
	EXPECT_EQ(a.m.entries[1].net_hash, manifestFnv1a("a:two")) << "an unresolved id hashes by FNV-1a";
	// Fixed values pin the hash function itself. Comparing an entry only with manifestFnv1a would
	// still pass if the function changed.
	EXPECT_EQ(manifestFnv1a("test:unknown"), 0x47ca0f61u);
	manifestComputeHash(&a.m);
	EXPECT_EQ(a.m.manifest_hash, 0x73bdad47u);

	manifestAddEntry(&b.m, "a:two", MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&b.m, "a:one", MANIFEST_TYPE_BODY, 0);
	manifestComputeHash(&b.m);
	EXPECT_EQ(b.m.manifest_hash, 0x4ed926fbu) << "another order, another hash";

	Owned m1, m2;
	// The digests differ only in their first byte, 1 against 2, and all else in the two entries is
	// equal.
	const u8 sha1[32] = {1}, sha2[32] = {2};
	manifestAddModEntry(&m1.m, "mod:x", MANIFEST_SLOT_MATCH, sha1);
	manifestAddModEntry(&m2.m, "mod:x", MANIFEST_SLOT_MATCH, sha2);
	manifestComputeHash(&m1.m);
	manifestComputeHash(&m2.m);
	EXPECT_EQ(m1.m.manifest_hash, m2.m.manifest_hash) << "the SHA-256 is not hashed";

	// The entry must be registered before the add, because the hash is chosen when the entry is
	// added.
	const asset_entry *body = assetCatalogRegister("test:body", ASSET_BODY);
	ASSERT_NE(body, nullptr);
	Owned r;
	manifestAddEntry(&r.m, "test:body", MANIFEST_TYPE_BODY, 0);
	EXPECT_EQ(r.m.entries[0].net_hash, body->net_hash) << "a resolving id takes the catalog's hash";
}

TEST(Manifest, GrowsToItsLimitAndDropsTheRest)
{
	Catalog c;
	struct Case {
		s32 limit, adds, kept;
	};
	// The first two rows go one entry past the highest and the lowest limit. The third goes 100
	// past a limit that is not a power of two, so growth has to stop at the limit itself.
	const Case cases[] = {{4096, 4097, 4096}, {64, 65, 64}, {100, 200, 100}};
	for (const Case &k : cases) {
		manifestSetMaxEntries(k.limit);
		Owned m;
		LogMark log;
		for (s32 i = 0; i < k.adds; i++) {
			manifestAddEntry(&m.m, ("g:" + std::to_string(i)).c_str(), MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
		}
		EXPECT_EQ(m.m.num_entries, k.kept) << k.limit;
		// Each dropped entry logs its own line, so the row with limit 100 and 200 adds must give
		// 100 of them. The text stops at 'g: so that it matches whichever id was dropped.
		EXPECT_EQ(log.count(("MANIFEST: manifest full (" + std::to_string(k.kept) + " entries max), dropping 'g:").c_str()),
			(size_t)(k.adds - k.kept));
	}
	manifestSetMaxEntries(10);
	EXPECT_EQ(manifestGetMaxEntries(), 64) << "the limit is clamped to 64..4096";
	manifestSetMaxEntries(100000);
	EXPECT_EQ(manifestGetMaxEntries(), 4096);
}

TEST(Manifest, WireFormEqualsPythonAndTheReaderRefusesBadInput)
{
	Catalog c;
	Owned m;
	u8 sha[32];
	// Bytes 1 to 32 are all different, so a shifted or shortened digest would show up in the
	// comparison.
	for (s32 i = 0; i < 32; i++) {
		sha[i] = (u8)(i + 1);
	}
	manifestAddEntry(&m.m, "a:two", MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
	manifestAddModEntry(&m.m, "mod:x", MANIFEST_SLOT_MATCH, sha);
	const std::vector<u8> bytes = roundBytes(m.m);
	// The message is a little-endian u16 count, then for each entry a kind byte, a slot byte, a
	// u16 id length that includes the NUL, and the id. A component adds its 32 digest bytes. These
	// two entries take 2 + 10 + 42 = 54 bytes.
	EXPECT_EQ(nettest::hex(bytes.data(), (u32)bytes.size()),
		nettest::python("struct.pack('<HBBH6sBBH6s', 2, 3, 255, 6, b'a:two', 4, 255, 6, b'mod:x') + bytes(range(1, 33))"));

	Owned back;
	ASSERT_EQ(deserialize(bytes, &back.m), 0);
	EXPECT_EQ(ids(back.m), ids(m.m));
	EXPECT_EQ(memcmp(back.m.entries[1].sha256, sha, 32), 0);

	// Two entries: component mod:z with 32 zero bytes as its digest, then the body base:b. The
	// second one proves that the reader consumes a dropped component's digest and goes on at the
	// right byte.
	const std::vector<u8> zeroSha = [] {
		std::vector<u8> v = {2, 0, 4, 255, 6, 0, 'm', 'o', 'd', ':', 'z', 0};
		v.insert(v.end(), 32, 0);
		v.insert(v.end(), {0, 0, 7, 0, 'b', 'a', 's', 'e', ':', 'b', 0});
		return v;
	}();
	struct Case {
		const char *what;
		std::vector<u8> bytes;
		s32 result;
		std::vector<std::string> after;
		const char *logged;
	};
	// The bytes 0x01, 0x10 read as 0x1001, which is 4097, one above the limit. In the truncated
	// message the first entry is complete, yet it is not kept either: a refused message adds
	// nothing to the list.
	const Case cases[] = {
		{"zero SHA-256 component dropped", zeroSha, 0, {"keep:me", "base:b"},
			"MANIFEST: dropping COMPONENT entry 'mod:z' — zero SHA-256 (no integrity)"},
		{"count above the limit", {0x01, 0x10}, 1, {"keep:me"}, "MANIFEST: deserialize: bad entry count 4097"},
		{"truncated entry", {2, 0, 0, 0, 3, 0, 'a', ':', 0, 1}, 1, {"keep:me"},
			"MANIFEST: deserialize: truncated at entry 1"},
	};
	for (const Case &k : cases) {
		// The target already holds an entry and a hash, so each case also shows what reading
		// leaves alone.
		Owned t;
		manifestAddEntry(&t.m, "keep:me", MANIFEST_TYPE_MODEL, 1);
		t.m.manifest_hash = 0x1234;
		LogMark log;
		EXPECT_EQ(deserialize(k.bytes, &t.m), k.result) << k.what;
		EXPECT_EQ(ids(t.m), k.after) << k.what;
		EXPECT_EQ(log.count(k.logged), 1u) << k.what;
		EXPECT_EQ(t.m.manifest_hash, 0x1234u) << k.what << ": the hash is the sender's, never recomputed here";
	}
}

TEST(Manifest, ClientCheckCountsOnlyForeignNamespacesAndComponentsMissing)
{
	Catalog c;
	// Only this id resolves. The other four entries must be judged by their namespace or their
	// kind.
	assetCatalogRegister("test:body", ASSET_BODY);
	Owned m;
	const u8 sha[32] = {9};
	manifestAddEntry(&m.m, "test:body", MANIFEST_TYPE_BODY, 0);
	manifestAddEntry(&m.m, "base:gone", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&m.m, "plain", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&m.m, "mod:gone", MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
	manifestAddModEntry(&m.m, "mod:pack", MANIFEST_SLOT_MATCH, sha);
	// Two of the five count as missing. base:gone and plain are taken for base game content, while
	// mod:gone has a foreign namespace and mod:pack is a component.
	manifestComputeHash(&m.m);
	LogMark log;
	manifestCheck(&m.m);
	EXPECT_EQ(log.count("id='test:body' — OK"), 1u);
	EXPECT_EQ(log.count("id='base:gone' — not in catalog, assumed base game"), 1u);
	EXPECT_EQ(log.count("id='plain' — not in catalog, assumed base game"), 1u);
	EXPECT_EQ(log.count("id='mod:gone' — unresolved non-base namespace, marking MISSING"), 1u);
	EXPECT_EQ(log.count("MANIFEST: [ 4] COMPONENT  id='mod:pack' — MISSING"), 1u);
	EXPECT_EQ(log.count("MANIFEST: check found 2 missing component(s) of 5 entries, sending NEED_ASSETS"), 1u);

	Owned empty;
	// An empty manifest is reported by a line of its own in place of the per-entry verdicts.
	LogMark log2;
	manifestCheck(&empty.m);
	EXPECT_EQ(log2.count("MANIFEST: check requested for empty manifest"), 1u);
}

// Follows one change of manifest through diff, validate and apply. The current list holds old and
// kept, the next one kept and absent, so each of the three diff lists gets exactly one entry.
TEST(Manifest, DiffByHashValidatesAndApplyRecordsEvenSkippedEntries)
{
	Catalog c;
	assetCatalogRegister("test:old", ASSET_MODEL);
	assetCatalogRegister("test:kept", ASSET_MODEL);
	Owned cur, next;
	manifestAddEntry(&cur.m, "test:old", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&cur.m, "test:kept", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&next.m, "test:kept", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&next.m, "test:absent", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestComputeHash(&next.m);

	manifest_diff_t d{};
	manifestDiff(&cur.m, &next.m, &d);
	ASSERT_EQ(d.num_to_keep, 1);
	ASSERT_EQ(d.num_to_load, 1);
	ASSERT_EQ(d.num_to_unload, 1);
	EXPECT_STREQ(d.to_unload[0].id, "test:old");
	// The diff turns the manifest kind into an asset type even for an id the catalog lacks.
	// Finding out that it is absent is left to the validation.
	EXPECT_EQ(d.to_load[0].asset_type, ASSET_MODEL);
	LogMark log;
	EXPECT_EQ(manifestValidate(&d), 1);
	EXPECT_EQ(log.count("MANIFEST-VALIDATE: WARN: entry 'test:absent' not found in catalog, skipping"), 1u);
	EXPECT_STREQ(d.to_load[0].id, "") << "an invalid entry is emptied";
	// The next manifest is passed along with the diff because the loaded list is taken from it.
	// That is why test:absent is recorded although its load was skipped, and why the summary still
	// says load=1.
	manifestApplyDiff(&next.m, &d);
	EXPECT_EQ(log.count("MANIFEST-SP: load 'test:absent'"), 0u);
	EXPECT_EQ(log.count("load failed 'test:absent'"), 0u) << "an emptied entry is passed over";
	EXPECT_EQ(log.count("MANIFEST-SP: unload 'test:old'"), 1u);
	EXPECT_EQ(log.count("MANIFEST-SP: applied diff — load=1 unload=1 keep=1"), 1u);
	EXPECT_EQ(ids(g_CurrentLoadedManifest), ids(next.m)) << "the loaded manifest still records it";
	EXPECT_EQ(g_CurrentLoadedManifest.manifest_hash, next.m.manifest_hash);
	// Freeing also clears the pointers, so a diff that has been freed holds no stale arrays.
	manifestDiffFree(&d);
	EXPECT_EQ(d.to_load, nullptr);
}

TEST(Manifest, LateAddMatchesByHashAndRecordsUnknownIds)
{
	Catalog c;
	const asset_entry *body = assetCatalogRegister("test:body", ASSET_BODY);
	// With an empty loaded manifest the call returns 0 and records nothing; test:body is missing
	// from the list checked at the end.
	EXPECT_EQ(manifestEnsureLoaded(MANIFEST_TYPE_BODY, "test:body"), 0) << "nothing is loaded yet";
	manifestAddEntry(&g_CurrentLoadedManifest, "alias:body", MANIFEST_TYPE_BODY, 0);
	// The hash is overwritten by hand so that an entry with another id covers test:body. The call
	// has to match by hash for the next check to give 1.
	g_CurrentLoadedManifest.entries[0].net_hash = body->net_hash;
	LogMark log;
	EXPECT_EQ(manifestEnsureLoaded(MANIFEST_TYPE_BODY, "test:body"), 1);
	EXPECT_EQ(log.count("late-add"), 0u) << "covered under another id with the same hash";
	// An id the catalog lacks returns 0 the first time but is recorded with a hash made from the
	// id. The same call at the end therefore finds it and returns 1.
	EXPECT_EQ(manifestEnsureLoaded(MANIFEST_TYPE_MODEL, "x:nowhere"), 0);
	EXPECT_EQ(log.count("MANIFEST-SP: late-add 'x:nowhere' not in catalog, using synthetic hash"), 1u);
	EXPECT_EQ(ids(g_CurrentLoadedManifest), (std::vector<std::string>{"alias:body", "x:nowhere"}));
	EXPECT_EQ(manifestEnsureLoaded(MANIFEST_TYPE_MODEL, "x:nowhere"), 1) << "now it is covered";
}

TEST(Manifest, ServerBuildSkipsUnusableWeaponNumbersButKeepsNamedOnes)
{
	Catalog c;
	// The three numbers play different parts: 5 is usable from the pool, while 51 and 39 are
	// filtered out of it.
	assetCatalogRegisterWeapon("test:w5", 5, "five", "", 0);
	assetCatalogRegisterWeapon("test:w51", 51, "fifty-one", "", 0);
	assetCatalogRegisterWeapon("test:w39", 39, "shield", "", 0);
	assetCatalogRegister("test:body", ASSET_BODY);
	assetCatalogRegister("test:anim", ASSET_ANIMATION);
	// The animation is named nowhere else, so it can reach the manifest only as a dependency of
	// the client's body.
	catalogDepRegister("test:body", "test:anim", 0);
	matchConfigInit();
	// Six pool slots: 0 and 40 yield no weapon and are not counted as filtered, 39 and 51 are
	// filtered, and 5 appears twice but stands for one entry.
	const u8 weapons[6] = {0, 39, 40, 51, 5, 5};
	memcpy(g_MpSetup.weapons, weapons, sizeof(weapons));
	snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "test:arena");
	// Naming test:w51 here brings it back although its number 51 is filtered from the pool. The
	// named ids and the pool numbers are separate sources.
	snprintf(g_MatchConfig.weapon_ids[0], sizeof(g_MatchConfig.weapon_ids[0]), "test:w51");
	netClientResetAll();
	g_NetClients[2].state = CLSTATE_LOBBY;
	snprintf(g_NetClients[2].settings.body_id, 64, "test:body");
	snprintf(g_NetClients[2].settings.head_id, 64, "x:rawhead");

	Owned m;
	LogMark log;
	manifestBuild(&m.m, nullptr, nullptr);
	const std::vector<std::string> got = ids(m.m);
	auto has = [&](const char *id) { return std::find(got.begin(), got.end(), id) != got.end(); };
	// The stage is the first entry of the list, even though this arena id is not registered.
	EXPECT_EQ(got.front(), "test:arena");
	EXPECT_TRUE(has("test:w5"));
	EXPECT_TRUE(has("test:w51")) << "named in the configuration's weapon ids";
	EXPECT_FALSE(has("test:w39"));
	EXPECT_TRUE(has("x:rawhead")) << "the server build keeps an unresolved client id";
	ASSERT_TRUE(has("test:anim"));
	const auto anim = std::find(got.begin(), got.end(), "test:anim") - got.begin();
	EXPECT_EQ(m.m.entries[anim].type, MANIFEST_TYPE_ANIM);
	EXPECT_EQ(m.m.entries[anim].slot_index, 0) << "a dependency takes its owner's slot";
	EXPECT_EQ(log.count("manifest: weapon 51 not in catalog"), 0u);
	EXPECT_EQ(log.count("filtered=2"), 1u) << "51 and 39 in the pool";
	// The client table is not part of what Catalog cleans up, so it is reset by hand for the tests
	// that follow.
	netClientResetAll();
}

// The log names every entry on the line its format gives (kinds 0-9 by name, others "?"; slot 255 "MATCH"), in
// list order; an id holding a line feed stays one log line.
TEST(Manifest, TheLogListsEveryEntryOnTheLineItsFormatGives)
{
	Catalog c;
	struct Entry {
		std::string id;
		u8 kind, slot;
	};
	// Slots of one, two and three digits test the padding of the slot column. The later rows hold
	// awkward ids: an empty one, one of 63 characters, one with printf conversions that must come
	// out as text, and two with line feeds.
	std::vector<Entry> table = {
		{"t:body", MANIFEST_TYPE_BODY, 0},
		{"t:head", MANIFEST_TYPE_HEAD, 7},
		{"t:stage", MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH},
		{"t:weapon", MANIFEST_TYPE_WEAPON, 10},
		{"t:model", MANIFEST_TYPE_MODEL, 99},
		{"t:anim", MANIFEST_TYPE_ANIM, 100},
		{"t:texture", MANIFEST_TYPE_TEXTURE, 254},
		{"t:lang", MANIFEST_TYPE_LANG, 1},
		{"t:audio", MANIFEST_TYPE_AUDIO, 2},
		{"t:projectile", MANIFEST_TYPE_PROJECTILE, 3},
		{"t:entity", MANIFEST_TYPE_ENTITY, MANIFEST_SLOT_MATCH},
		{"t:asset", MANIFEST_TYPE_ASSET, 5},
		{"t:unknown", 200, 255},
		{"", MANIFEST_TYPE_MODEL, 4},
		{"x:" + std::string(61, 'q'), MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH},
		{"fmt:%s%d%%'quoted'\ttab", MANIFEST_TYPE_WEAPON, 11},
		{"two\nlines", MANIFEST_TYPE_MODEL, 12},
		{"two\nlines:slot", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH},
	};
	// Filler brings the table to 600 rows, so indexes outgrow the two-digit column. Kinds run from
	// 0 to 13, past the named ones: row 18 gets kind 4 and slot 126, row 27 gets kind 13.
	for (int i = (int)table.size(); i < 600; i++) {
		table.push_back({"fill:" + std::to_string(i), (u8)(i % 14), (u8)(i * 7 % 256)});
	}
	assetCatalogRegister("t:body", ASSET_BODY);
	Owned m;
	const u8 sha[32] = {7};
	for (const Entry &e : table) {
		// Components need a digest and so go through their own add call; the filler rows contain
		// them too.
		if (e.kind == MANIFEST_TYPE_COMPONENT) {
			manifestAddModEntry(&m.m, e.id.c_str(), e.slot, sha);
		} else {
			manifestAddEntry(&m.m, e.id.c_str(), e.kind, e.slot);
		}
	}
	manifestComputeHash(&m.m);
	ASSERT_EQ(m.m.num_entries, (u16)table.size());

	static const char *const kNames[] = {"BODY", "HEAD", "STAGE", "WEAPON", "COMPONENT", "MODEL", "ANIM", "TEXTURE",
		"LANG", "AUDIO"};
	std::vector<std::string> want;
	char line[256];
	snprintf(line, sizeof(line), "MANIFEST: built — %d entries, hash=0x%08x", (int)table.size(), m.m.manifest_hash);
	want.emplace_back(line);
	for (size_t i = 0; i < table.size(); i++) {
		// Only the hash is read back from the built manifest. Kind, slot and id come from the
		// table, so an entry stored wrongly makes the lines differ.
		const match_manifest_entry_t &e = m.m.entries[i];
		const char *kind = table[i].kind <= 9 ? kNames[table[i].kind] : "?";
		if (table[i].slot == MANIFEST_SLOT_MATCH) {
			snprintf(line, sizeof(line), "MANIFEST:   [%2d] %-9s hash=0x%08x slot=MATCH  id='%s'", (int)i, kind,
				e.net_hash, table[i].id.c_str());
		} else {
			snprintf(line, sizeof(line), "MANIFEST:   [%2d] %-9s hash=0x%08x slot=%-3d   id='%s'", (int)i, kind,
				e.net_hash, table[i].slot, table[i].id.c_str());
		}
		want.emplace_back(line);
	}
	LogMark log;
	manifestLog(&m.m);
	// Comparing the complete list also catches extra lines, a wrong order and an id split over two
	// lines.
	EXPECT_EQ(log.lines(), want);
	EXPECT_EQ(log.count("MANIFEST:   [ 0] BODY      hash=0x"), 1u);
	EXPECT_EQ(log.count("[ 1] HEAD      hash=0x"), 1u);
	EXPECT_EQ(log.count(" slot=7     id='t:head'"), 1u);
	EXPECT_EQ(log.count("[100] "), 1u);

	// The client's check of the same list: a verdict line per entry in list order (kinds 0-12 by name), its
	// header and its summary around them, the line-feed ids again one line each.
	static const char *const kCheckNames[] = {"BODY", "HEAD", "STAGE", "WEAPON", "COMPONENT", "MODEL", "ANIM",
		"TEXTURE", "LANG", "AUDIO", "PROJECTILE", "ENTITY", "ASSET"};
	std::vector<std::string> checked;
	snprintf(line, sizeof(line), "MANIFEST: checking %u entries against local catalog (hash=0x%08x)",
		(unsigned)table.size(), m.m.manifest_hash);
	checked.emplace_back(line);
	int nmissing = 0;
	for (size_t i = 0; i < table.size(); i++) {
		const std::string &id = table[i].id;
		const char *kind = table[i].kind <= 12 ? kCheckNames[table[i].kind] : "?";
		// The order of these branches matters. A resolved id is OK first, a component is missing
		// whatever its id, and only then does the namespace decide. The empty id has no colon, so
		// it counts as base game.
		if (id == "t:body") {
			snprintf(line, sizeof(line), "MANIFEST: [%2d] %-9s id='%s' — OK", (int)i, kind, id.c_str());
		} else if (table[i].kind == MANIFEST_TYPE_COMPONENT) {
			// The component line has a fixed label followed by two spaces, unlike the padded kind
			// column of the other verdicts.
			snprintf(line, sizeof(line), "MANIFEST: [%2d] COMPONENT  id='%s' — MISSING", (int)i, id.c_str());
			nmissing++;
		} else if (id.find(':') != std::string::npos && id.compare(0, 5, "base:") != 0) {
			snprintf(line, sizeof(line), "MANIFEST: [%2d] %-9s id='%s' — unresolved non-base namespace, marking MISSING",
				(int)i, kind, id.c_str());
			nmissing++;
		} else {
			snprintf(line, sizeof(line), "MANIFEST: [%2d] %-9s id='%s' — not in catalog, assumed base game", (int)i,
				kind, id.c_str());
		}
		checked.emplace_back(line);
	}
	snprintf(line, sizeof(line), "MANIFEST: check found %d missing component(s) of %d entries, sending NEED_ASSETS",
		nmissing, (int)table.size());
	checked.emplace_back(line);
	LogMark checkLog;
	manifestCheck(&m.m);
	std::vector<std::string> checkLines = checkLog.lines();
	// Checked before the resize, because resizing a shorter list would fill it up with empty
	// strings.
	ASSERT_GE(checkLines.size(), checked.size());
	checkLines.resize(checked.size()); // what sending the status may log follows the check's own lines
	EXPECT_EQ(checkLines, checked);

	Owned empty;
	LogMark log2;
	manifestLog(&empty.m);
	// This manifest was never hashed, so the line shows the zero it was initialized with.
	EXPECT_EQ(log2.lines(), std::vector<std::string>{"MANIFEST: built — 0 entries, hash=0x00000000"});
}

// Entries stay unique by their whole id however the ids' hashes fall: the duplicate test compares ids, not
// hashes, cut ids compare as stored, and the test holds after the list grows and after a copy replaces its ids.
TEST(Manifest, DuplicateIdsAreFoundByTheirWholeIdAtEverySize)
{
	Catalog c;
	// The cases below depend on this collision, so it is confirmed before they run.
	ASSERT_EQ(manifestFnv1a("c:661999"), manifestFnv1a("c:1083776")) << "two ids with one FNV-1a";
	// 63 characters is the longest id that is stored whole, leaving one byte for the NUL.
	const std::string id63 = "x:" + std::string(61, 'a');
	struct Case {
		const char *what;
		std::vector<std::string> adds;
		std::vector<std::string> kept;
	};
	// In the row with the long ids, id63 + "tail" is stored as its first 63 characters, so both
	// later adds are duplicates of it. The ids that differ in character 63 are still inside that
	// length and stay apart.
	const Case cases[] = {
		{"ids sharing a hash are two entries", {"c:661999", "c:1083776", "c:661999", "c:1083776"},
			{"c:661999", "c:1083776"}},
		{"a prefix is another id", {"p:ab", "p:a", "p:abc", "p:a"}, {"p:ab", "p:a", "p:abc"}},
		{"ids differing in their 63rd character", {id63, id63.substr(0, 62) + "b", id63}, {id63, id63.substr(0, 62) + "b"}},
		{"an id past 63 characters is its first 63", {id63 + "tail", id63, id63 + "other"}, {id63}},
		{"the empty id once", {"", "e:x", ""}, {"", "e:x"}},
	};
	for (const Case &k : cases) {
		Owned m;
		for (const std::string &id : k.adds) {
			manifestAddEntry(&m.m, id.c_str(), MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
		}
		EXPECT_EQ(ids(m.m), k.kept) << k.what;
	}

	// Growth moves the array (64, 128, ... 4096) under the index.
	Owned big;
	// The second round offers the same 4096 ids with slot 1. The count must not change, and the
	// last entry must still have slot 0 from the first round.
	for (int round = 0; round < 2; round++) {
		for (int i = 0; i < 4096; i++) {
			manifestAddEntry(&big.m, ("g:" + std::to_string(i)).c_str(), MANIFEST_TYPE_MODEL, (u8)round);
		}
		ASSERT_EQ(big.m.num_entries, 4096) << round;
	}
	EXPECT_EQ(big.m.entries[4095].slot_index, 0) << "the first add of each id stays";

	// Received entries collapse the same way.
	Owned sent, got;
	for (const char *id : {"c:661999", "c:1083776", "r:a"}) {
		manifestAddEntry(&sent.m, id, MANIFEST_TYPE_MODEL, 1);
	}
	std::vector<u8> bytes = roundBytes(sent.m);
	ASSERT_EQ(deserialize(bytes, &got.m), 0);
	// Reading the same message again into the same list must add nothing, including for the two
	// ids that share a hash.
	ASSERT_EQ(deserialize(bytes, &got.m), 0);
	EXPECT_EQ(ids(got.m), ids(sent.m));

	// A copy of another list of the same length replaces the ids the duplicate test knows.
	Owned first, second;
	manifestAddEntry(&first.m, "copy:old", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&second.m, "copy:new", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifest_diff_t d{};
	manifestDiff(&g_CurrentLoadedManifest, &first.m, &d);
	manifestApplyDiff(&first.m, &d);
	// Applying the diff has just made the loaded manifest a copy of the first list, so this add
	// must be recognized as a duplicate.
	manifestAddEntry(&g_CurrentLoadedManifest, "copy:old", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	ASSERT_EQ(ids(g_CurrentLoadedManifest), std::vector<std::string>{"copy:old"});
	// Both lists have one entry, so the length does not show that the contents were replaced.
	// Afterwards copy:new must be known and copy:old must count as new again.
	manifestDiff(&g_CurrentLoadedManifest, &second.m, &d);
	manifestApplyDiff(&second.m, &d);
	manifestAddEntry(&g_CurrentLoadedManifest, "copy:new", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&g_CurrentLoadedManifest, "copy:old", MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	EXPECT_EQ(ids(g_CurrentLoadedManifest), (std::vector<std::string>{"copy:new", "copy:old"}));
	manifestDiffFree(&d);
}

TEST(SessionCatalog, NumbersTheFirst4096EntriesAndReadsItsWireForm)
{
	Catalog c;
	assetCatalogRegister("test:body", ASSET_BODY);
	match_manifest_t big{};
	big.num_entries = 5000;
	// The array is filled by hand because the add call stops at 4096 entries. calloc leaves each
	// net_hash at 0, which the lookup by hash below relies on, and manifestFree releases the
	// array.
	big.entries = (match_manifest_entry_t *)calloc(5000, sizeof(match_manifest_entry_t));
	for (s32 i = 0; i < 5000; i++) {
		snprintf(big.entries[i].id, 64, "id:%d", i);
		big.entries[i].type = MANIFEST_TYPE_MODEL;
	}
	sessionCatalogBuild(&big);
	// Freed before the lookups, so the session catalog must hold its own copies of the ids.
	manifestFree(&big);
	// Wire numbers start at 1, one above the index, and 0 means not found. id:4095 gets the last
	// number, 4096, and id:4096 gets none.
	EXPECT_EQ(sessionCatalogGetId("id:0"), 1);
	EXPECT_EQ(sessionCatalogGetId("id:4095"), 4096);
	EXPECT_EQ(sessionCatalogGetId("id:4096"), 0);
	EXPECT_EQ(sessionCatalogGetId("nothing"), 0);
	EXPECT_EQ(sessionCatalogGetIdByHash(0), 1) << "unresolved entries share hash 0; the lowest wins";
	ASSERT_NE(sessionCatalogLookupEntry(4096), nullptr);
	EXPECT_STREQ(sessionCatalogLookupEntry(4096)->catalog_id, "id:4095");
	EXPECT_EQ(sessionCatalogLocalResolve(1), nullptr) << "a server fills no translation";

	struct Case {
		const char *what;
		std::string py;
		s32 result;
		s32 entries;
		const char *logged;
	};
	// After the message number 103 and a u16 count, each entry has a u16 wire number, a kind byte,
	// a u16 id length and the id. The second entry is numbered 7, not 2, so the reader has to keep
	// the sender's numbers.
	const Case cases[] = {
		{"two entries", "struct.pack('<BHHBH10sHBH8s', 103, 2, 1, 0, 10, b'test:body', 7, 5, 8, b'x:model')", 0, 2,
			"[SESSION-CATALOG-ASSERT] entry 'x:model' not resolved in local catalog -- pipeline bug"},
		{"truncated", "struct.pack('<BHHBH10sH', 103, 2, 1, 0, 10, b'test:body', 7)", 1, 0,
			"NET: SVC_SESSION_CATALOG: parse error at entry 1"},
		{"no header", "struct.pack('<BB', 103, 1)", 1, 0, "NET: SVC_SESSION_CATALOG: malformed header"},
	};
	for (const Case &k : cases) {
		std::string hex = nettest::python(k.py);
		std::vector<u8> bytes;
		// The python helper returns hex text, and each pair of digits becomes one byte.
		for (size_t i = 0; i + 1 < hex.size(); i += 2) {
			bytes.push_back((u8)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
		}
		netbuf b;
		// The first byte is the message number, which the receiving function does not read itself,
		// so reading starts just after it.
		netbufStartReadData(&b, bytes.data() + 1, (u32)bytes.size() - 1);
		LogMark log;
		EXPECT_EQ(sessionCatalogReceive(&b), k.result) << k.what;
		// A failed message leaves no entries at all. The truncated one carried a complete first
		// entry, and the case before it had filled the table with two.
		EXPECT_EQ(sessionCatalogNumEntries(), k.entries) << k.what;
		EXPECT_EQ(log.count(k.logged), 1u) << k.what;
	}
	// The first case again, to look at the translation.
	const std::string hex = nettest::python(cases[0].py);
	std::vector<u8> bytes;
	for (size_t i = 0; i + 1 < hex.size(); i += 2) {
		bytes.push_back((u8)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
	}
	netbuf b;
	netbufStartReadData(&b, bytes.data() + 1, (u32)bytes.size() - 1);
	ASSERT_EQ(sessionCatalogReceive(&b), 0);
	ASSERT_NE(sessionCatalogLocalResolve(1), nullptr);
	EXPECT_STREQ(sessionCatalogLocalResolve(1)->id, "test:body");
	// Number 7 is in the table, as the id lookup below shows, but x:model has no local asset, so
	// there is nothing to translate it to. 0 and 4097 lie outside the range of numbers.
	EXPECT_EQ(sessionCatalogLocalResolve(7), nullptr);
	EXPECT_EQ(sessionCatalogLocalResolve(0), nullptr);
	EXPECT_EQ(sessionCatalogLocalResolve(4097), nullptr);
	EXPECT_EQ(sessionCatalogGetId("x:model"), 7);
	sessionCatalogTeardown();
	EXPECT_EQ(sessionCatalogIsActive(), 0);
	EXPECT_EQ(sessionCatalogGetId("x:model"), 0);
	EXPECT_EQ(sessionCatalogLocalResolve(1), nullptr);
	EXPECT_EQ(sessionCatalogLookupEntry(7), nullptr);
}

// Lookups by catalog id compare whole ids (two ids with one hash are two entries, a query past 63 characters
// matches nothing) and the first entry of an id wins, in a built table and in a received one.
TEST(SessionCatalog, LooksUpWholeIdsAndTheFirstEntryOfAnIdWins)
{
	Catalog c;
	const std::string id63 = "x:" + std::string(61, 'a');
	Owned m;
	for (const std::string &id : {std::string("c:661999"), std::string("c:1083776"), id63}) {
		manifestAddEntry(&m.m, id.c_str(), MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	}
	sessionCatalogBuild(&m.m);
	struct Case {
		std::string id;
		u16 wire;
	};
	// A query is compared as it stands, while an id being added is cut to 63 characters. So id63 +
	// "b" finds nothing, and neither do the shorter prefixes.
	const Case built[] = {{"c:661999", 1}, {"c:1083776", 2}, {id63, 3}, {id63 + "b", 0}, {id63.substr(0, 62), 0},
		{"c:66199", 0}, {"", 0}};
	for (const Case &k : built) {
		EXPECT_EQ(sessionCatalogGetId(k.id.c_str()), k.wire) << k.id;
	}

	// Starts with the count of 4 and has no message number, so the whole buffer is handed to the
	// reader.
	std::vector<u8> msg = {4, 0};
	// Appends one entry with its u16 fields low byte first and the NUL counted in the length. For
	// wire number 5 and "d:x" that is 9 bytes: 5, 0, the kind, 4, 0 and the four id bytes.
	auto put = [&msg](u16 wire, const char *id) {
		const u16 n = (u16)(strlen(id) + 1);
		msg.insert(msg.end(), {(u8)wire, (u8)(wire >> 8), MANIFEST_TYPE_MODEL, (u8)n, (u8)(n >> 8)});
		msg.insert(msg.end(), id, id + n);
	};
	put(5, "d:x");
	put(9, "d:x");
	put(6, "c:1083776");
	put(7, "c:661999");
	netbuf b;
	netbufStartReadData(&b, msg.data(), (u32)msg.size());
	ASSERT_EQ(sessionCatalogReceive(&b), 0);
	// Received numbers replace the built table: c:661999 goes from 1 to 7, and id63, which was 3,
	// is no longer found.
	const Case received[] = {{"d:x", 5}, {"c:1083776", 6}, {"c:661999", 7}, {id63, 0}};
	for (const Case &k : received) {
		EXPECT_EQ(sessionCatalogGetId(k.id.c_str()), k.wire) << k.id;
	}
	sessionCatalogTeardown();
	EXPECT_EQ(sessionCatalogGetId("d:x"), 0);
}
