// Entry load and release: counts and MANIFEST lines, held base entries,
// texture rebuilds without a leak, dependency cycles, model sources from
// mesh archives, authored collision meshes, weapon graphs, animation clips
// in the animation table, and payloads dropped with their entries.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "catalog_svc_fake.h"
#include "lib/anim.h"
#include "lib/mesh.h"
#include "log_fixture.h"
#include "romdata.h"
#include "../romimport/romimport_test_util.h"

namespace {

// Each test starts from a reset fake, its own base folder and a newly initialised catalog. The
// leak check sits in teardown, so a payload lost by a load path fails the test that lost it, even
// when that test checks no counts itself.
class CatalogLoad : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		g_Fake.reset();
		// The running test's name is part of the folder name, so files written by one test are not
		// found by another.
		base = romtest::startBase(std::string("catalog_load_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
	}
	void TearDown() override
	{
		// Order matters here: entries still loaded at the end of a test are released first, then
		// the live counts are read, and only then is the fake reset.
		assetCatalogInit(); // drops every payload
		EXPECT_EQ(0, g_Fake.liveModeldefs);
		EXPECT_EQ(0, g_Fake.liveClips);
		g_Fake.reset();
	}
	// Writes the text byte for byte under the test's base folder, with no terminator added, so a
	// file of 100 characters loads as 100 bytes.
	void write(const std::string &rel, const std::string &text)
	{
		qvtest::writeBytes(base + "/" + rel, qvtest::Bytes(text.begin(), text.end()));
	}
};

// Contrasts two ways of counting. A second load of a texture replaces its bytes and leaves the
// count at 1, while a tool, which has no payload to rebuild, gains one reference per load.
TEST_F(CatalogLoad, TextureRebuildsKeepOneReferenceAndMetadataCounts)
{
	write("t.bin", std::string(100, 'x'));
	assetCatalogRegisterTexture("mod:tex", 5, 8, 8, 0, "t.bin");
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_TEXTURE, "mod:tex"));
	const asset_entry *t = assetCatalogResolve("mod:tex");
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_TEXTURE, "mod:tex")); // rebuilt: the old block is freed (ASan)
	EXPECT_EQ(1, t->ref_count);
	EXPECT_EQ(100u, t->data_size_bytes);
	EXPECT_EQ(ASSET_STATE_ACTIVE, t->load_state);
	LogMark mark;
	catalogReleaseTypedAsset(ASSET_TEXTURE, "mod:tex");
	EXPECT_EQ(1u, mark.count("MANIFEST: unload 'mod:tex' ref=1->0 (freed)"));
	EXPECT_EQ(nullptr, t->loaded_data);
	// Release takes the entry back to enabled, not out of the catalog, so the same id can be
	// loaded again.
	EXPECT_EQ(ASSET_STATE_ENABLED, t->load_state);

	assetCatalogRegister("mod:tool", ASSET_TOOL);
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_TOOL, "mod:tool"));
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_TOOL, "mod:tool"));
	catalogRetainTypedAsset(ASSET_TOOL, "mod:tool");
	// Two loads and one retain give 3. The three releases below step through 2 and 1 to 0, and
	// only the last one logs "freed".
	EXPECT_EQ(3, assetCatalogResolve("mod:tool")->ref_count);
	catalogReleaseTypedAsset(ASSET_TOOL, "mod:tool");
	EXPECT_EQ(1u, mark.count("MANIFEST: unload 'mod:tool' ref=3->2 (retained)"));
	catalogReleaseTypedAsset(ASSET_TOOL, "mod:tool");
	catalogReleaseTypedAsset(ASSET_TOOL, "mod:tool");
	EXPECT_EQ(1u, mark.count("MANIFEST: unload 'mod:tool' ref=1->0 (freed)"));
	// A new mark is needed because the earlier one already holds the unload lines, and this check
	// wants no line at all.
	LogMark quiet;
	catalogReleaseTypedAsset(ASSET_TOOL, "mod:tool"); // nothing held, count 0: nothing happens
	EXPECT_EQ(0u, quiet.lines().size());
}

// Covers the loads that must be refused and the bundled entries whose load succeeds without
// changing their count.
TEST_F(CatalogLoad, LifecycleChecksAndHeldEntries)
{
	LogMark mark;
	// With ASSET_NONE as the expected type a missing id fails silently; with a concrete type, as
	// in the next load, the same id is reported.
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_NONE, "mod:none"));
	EXPECT_EQ(0u, mark.lines().size());
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_BODY, "mod:none"));
	EXPECT_EQ(1u, mark.count("CATALOG.LIFECYCLE.LOAD: 'mod:none' not found for expected type 15"));
	assetCatalogRegister("mod:model", ASSET_MODEL);
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_BODY, "mod:model"));
	EXPECT_EQ(1u, mark.count("CATALOG.LIFECYCLE.LOAD: 'mod:model' type mismatch expected=15 actual=23"));
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_MODEL, "mod:model"));
	EXPECT_EQ(1u, mark.count("'mod:model' model payload has no provider handle"));

	asset_entry *body = assetCatalogRegisterBody("base:body_x", 3, 0, 3, 0);
	catalogSetPrimaryRomFilenum(body, 0x1F);
	body->bundled = 1;
	// This is the largest signed 32-bit value, so a retain that really added one would overflow
	// it. The count must read the same after the load and release below.
	body->ref_count = 2147483647;
	body->load_state = ASSET_STATE_LOADED;
	asset_entry *lang = assetCatalogRegister("base:lang_x", ASSET_LANG);
	lang->bundled = 1;
	lang->load_state = ASSET_STATE_ENABLED;
	for (const char *id : { "base:body_x", "base:lang_x" }) {
		// ASSET_NONE matches an entry of either type here, so one loop serves both the body and
		// the language entry.
		EXPECT_EQ(1, catalogLoadTypedAsset(ASSET_NONE, id)) << id;
		EXPECT_EQ(1u, mark.count((std::string("CATALOG: retain bundled '") + id + "'").c_str()));
		catalogReleaseTypedAsset(ASSET_NONE, id);
	}
	// A load that returned 1 does not promise a model: the held body has none to hand out.
	EXPECT_EQ(nullptr, catalogGetLoadedModeldef("base:body_x"));
	EXPECT_EQ(2147483647, body->ref_count);
	// The language entry started at 0, so this also shows that releasing a held entry does not
	// push its count below zero.
	EXPECT_EQ(0, lang->ref_count);

	asset_entry *off = assetCatalogRegister("mod:off", ASSET_TOOL);
	off->enabled = 0;
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_TOOL, "mod:off"));
	EXPECT_EQ(1u, mark.count("CATALOG.LIFECYCLE.LOAD: 'mod:off' is not enabled"));
}

TEST_F(CatalogLoad, ModelsFromMeshArchivesAndTheGameLoader)
{
	// Two zip archives are made: one with a model member, one with only a text file. The second
	// has its extension in capitals and must still be treated as a mesh archive, which the error
	// text below confirms.
	const std::string py = "import zipfile\n"
			"with zipfile.ZipFile('" + base + "/m.qvmesh', 'w') as z:\n"
			"    z.writestr('model.glb', b'glTF' * 8)\n"
			"with zipfile.ZipFile('" + base + "/none.QVMESH', 'w') as z:\n"
			"    z.writestr('readme.txt', b'x')\n";
	write("make.py", py);
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + base + "/make.py'"));
	asset_entry *m = assetCatalogRegister("mod:mesh", ASSET_MODEL);
	catalogSetPrimaryFile(m, "m.qvmesh");
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_MODEL, "mod:mesh"));
	ASSERT_EQ(1u, g_Fake.compiled.size());
	// The compiler is given the archive path and the chosen member joined by "::", not the bare
	// archive.
	EXPECT_EQ("m.qvmesh::model.glb", g_Fake.compiled[0]);
	EXPECT_NE(nullptr, catalogGetLoadedModeldef("mod:mesh"));
	EXPECT_EQ(32u + 12u * 3 + 48u, m->data_size_bytes);
	EXPECT_EQ(1, g_Fake.liveModeldefs);

	LogMark mark;
	asset_entry *none = assetCatalogRegister("mod:none", ASSET_MODEL);
	catalogSetPrimaryFile(none, "none.QVMESH");
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_MODEL, "mod:none"));
	EXPECT_EQ(1u, mark.count("'mod:none' mesh archive source has no model.obj/model.gltf/model.glb member (none.QVMESH)"));

	// The body's ROM file exists (the file table asks ROM import for its bytes).
	qvtest::writeBytes(base + "/qv.ntsc-final.z64", qvtest::romStandardImage().build());
	// The ROM image has to be on disk before this call, and the body below is bound to a file
	// number in it.
	ASSERT_EQ(0, romdataInit());
	asset_entry *b = assetCatalogRegisterBody("mod:body", 12, 0, 0, 0);
	catalogSetPrimaryRomFilenum(b, 40);
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_BODY, "mod:body"));
	EXPECT_EQ(1, g_Fake.loaderModeldefs);
	catalogReleaseTypedAsset(ASSET_BODY, "mod:body");
	// Releasing a body made by the game loader resets it by its body number, the 12 it was
	// registered with.
	EXPECT_EQ(std::vector<s32>{ 12 }, g_Fake.bodyResets);
	catalogReleaseTypedAsset(ASSET_MODEL, "mod:mesh");
	EXPECT_EQ(0, g_Fake.liveModeldefs);
}

// A collision mesh that cannot be built does not fail the scenario: the load still returns 1, and
// only the mesh getter shows the difference.
TEST_F(CatalogLoad, ScenariosTakeAuthoredCollisionMeshesOnlyWhenBuilt)
{
	asset_entry *s = assetCatalogRegister("mod:scn", ASSET_SCENARIO);
	catalogSetPrimaryFile(s, "scene.glb");
	// Every package file named (the 17 file fields follow each other), then the collision source.
	char(*files)[1024] = &s->ext.scenario.scene_file;
	for (s32 i = 0; i < 17; i++) {
		strcpy(files[i], "part.json");
	}
	strcpy(s->ext.scenario.collision_file, "collision.obj");
	g_Fake.colmeshResult = 0;
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_SCENARIO, "mod:scn"));
	EXPECT_EQ(ASSET_PAYLOAD_RUNTIME_ACTIVE, s->payload_kind);
	EXPECT_EQ(nullptr, catalogGetLoadedColmesh("mod:scn"));
	// Proves the build was attempted, so the null mesh above comes from the failed build and not
	// from a skipped step.
	EXPECT_EQ("colmesh:collision.obj", g_Fake.compiled[1]);
	catalogReleaseTypedAsset(ASSET_SCENARIO, "mod:scn");

	g_Fake.colmeshResult = 1;
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_SCENARIO, "mod:scn"));
	const colmesh *mesh = catalogGetLoadedColmesh("mod:scn");
	ASSERT_NE(nullptr, mesh);
	EXPECT_EQ(4, mesh->numtris);
	catalogReleaseTypedAsset(ASSET_SCENARIO, "mod:scn"); // meshFree and the record (ASan)
	EXPECT_EQ(nullptr, catalogGetLoadedColmesh("mod:scn"));
}

TEST_F(CatalogLoad, WeaponGraphsFromLooseSources)
{
	for (const char *f : { "p.json", "s.json", "c.json", "set.json", "v.json" }) {
		write(f, "{}");
	}
	asset_entry *w = assetCatalogRegisterWeapon("mod:w", 45, "w", "", 0);
	// Differs from the weapon number 45 on purpose: the graph calls below carry 88, so they are
	// keyed by the runtime index.
	w->runtime_index = 88;
	catalogSetPrimaryFile(w, "w.json");
	auto &x = w->ext.weapon;
	strcpy(x.primary_graph, "p.json"), strcpy(x.secondary_graph, "s.json"), strcpy(x.shared_context, "c.json");
	strcpy(x.settings_file, "set.json");
	LogMark mark;
	// Without variables the graph is skipped; the runtime binding then needs all five files.
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_WEAPON, "mod:w"));
	EXPECT_EQ(1u, mark.count("'mod:w' held graph source is incomplete; skipping held graph registration"));
	EXPECT_EQ(1u, mark.count("'mod:w' weapon runtime adapter rejected missing authored payload"));
	EXPECT_EQ(ASSET_STATE_ENABLED, w->load_state);
	EXPECT_TRUE(g_Fake.graphCalls.empty());

	// Completes the five sources. The presentation file is still empty and the load succeeds, so
	// that one is optional.
	strcpy(x.variables_file, "v.json");
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_WEAPON, "mod:w"));
	EXPECT_EQ(std::vector<std::string>{ "source:88" }, g_Fake.graphCalls);
	catalogReleaseTypedAsset(ASSET_WEAPON, "mod:w");
	EXPECT_EQ("clearweapon:88", g_Fake.graphCalls.back());

	// Optional means it may be left empty; once named, a file that cannot be read fails the whole
	// load.
	strcpy(x.presentation_file, "absent.json");
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_WEAPON, "mod:w"));
	EXPECT_EQ(1u, mark.count("'mod:w' held graph presentation source unreadable: could not load absent.json"));
	// Cleared so that the next failure can come only from the compile result set below.
	x.presentation_file[0] = '\0';
	g_Fake.graphResult = 3;
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_WEAPON, "mod:w"));
	EXPECT_EQ(1u, mark.count("'mod:w' held graph source compile failed: bad graph"));
	// A failed load leaves no reference and no payload behind, so the caller has nothing to
	// release.
	EXPECT_EQ(0, w->ref_count);
	EXPECT_EQ(ASSET_PAYLOAD_NONE, w->payload_kind);
}

TEST_F(CatalogLoad, DependencyCyclesAreReleasedOnce)
{
	for (const char *id : { "mod:a", "mod:b" }) {
		assetCatalogRegister(id, ASSET_TOOL);
		ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_TOOL, id));
	}
	// The edges form a loop between the two entries, plus one from mod:a to itself. Releasing
	// mod:a reaches mod:b, which leads back to mod:a; exactly two log lines show that neither is
	// released twice.
	catalogDepRegister("mod:a", "mod:b", 0);
	catalogDepRegister("mod:b", "mod:a", 0);
	catalogDepRegister("mod:a", "mod:a", 0);
	LogMark mark;
	catalogReleaseTypedAsset(ASSET_TOOL, "mod:a");
	EXPECT_EQ(1u, mark.count("MANIFEST: unload 'mod:a' ref=1->0 (freed)"));
	EXPECT_EQ(1u, mark.count("MANIFEST: unload 'mod:b' ref=1->0 (freed)"));
	EXPECT_EQ(2u, mark.lines().size());
	catalogDepClear();
}

TEST_F(CatalogLoad, AnimationClipsInstallAndRestoreTableRows)
{
	// A table of 4 console animations and the 32 custom rows after them.
	std::vector<animtableentry> live(4 + ANIM_NUM_CUSTOM), rom(4 + ANIM_NUM_CUSTOM);
	std::vector<u8 *> repl(4 + ANIM_NUM_CUSTOM);
	for (s32 i = 0; i < 4; i++) {
		// Each console row is recognisable: row 2 has 12 frames and data 0x200, the values
		// expected back after release.
		rom[i] = live[i] = animtableentry{ (u16)(10 + i), 8, (u32)(0x100 * i), 4, 14, 0 };
	}
	u8 marker = 0;
	// Only the pointer matters: both slots start non-null, so the null check after loading proves
	// that installing a clip clears the replacement.
	repl[2] = repl[5] = &marker;
	animtableentry *oldAnims = g_Anims, *oldRom = g_RomAnims;
	u8 **oldRepl = g_AnimReplacements;
	const s16 oldNum = g_NumAnimations;
	// With four console animations, number 2 is a console row and number 5 falls among the custom
	// rows, which decides how each is restored.
	g_Anims = live.data(), g_RomAnims = rom.data(), g_AnimReplacements = repl.data(), g_NumAnimations = 4;

	g_Fake.clipRow = animtableentry{ 30, 12, 0, 6, 15, 1 };
	struct Case { const char *id; s32 num; };
	for (const Case &c : { Case{ "mod:clip_rom", 2 }, Case{ "mod:clip_custom", 5 } }) {
		asset_entry *a = assetCatalogRegisterAnimation(c.id, c.num, "a", 30, "");
		catalogSetPrimaryFile(a, "clip.glb");
		ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_ANIMATION, c.id)) << c.id;
		ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_ANIMATION, c.id)) << c.id; // rebuilt, count stays 1
		EXPECT_EQ(1, a->ref_count);
		EXPECT_EQ(30, live[c.num].numframes);
		EXPECT_EQ(0xFFFFFFFFu, live[c.num].data);
		EXPECT_EQ(nullptr, repl[c.num]);
		const animtableentry *row = nullptr;
		u32 size = 0;
		EXPECT_NE(nullptr, catalogGetLoadedAnimationClip(c.id, &row, &size));
		ASSERT_NE(nullptr, row);
		EXPECT_EQ(15, row->framelen);
		EXPECT_EQ(64u, size);
	}
	// Four loads ran, but only two clips are alive: each rebuild freed the clip it replaced.
	EXPECT_EQ(2, g_Fake.liveClips);
	catalogReleaseTypedAsset(ASSET_ANIMATION, "mod:clip_rom");
	EXPECT_EQ(12, live[2].numframes); // the console row is back
	EXPECT_EQ(0x200u, live[2].data);
	catalogReleaseTypedAsset(ASSET_ANIMATION, "mod:clip_custom");
	EXPECT_EQ(0, live[5].numframes); // a custom row is zeroed
	EXPECT_EQ(0u, live[5].data);
	// Both outputs start with non-empty values, so the checks below prove that a failed lookup
	// clears them.
	const animtableentry *row = &g_Fake.clipRow;
	u32 size = 9;
	EXPECT_EQ(nullptr, catalogGetLoadedAnimationClip("mod:clip_custom", &row, &size));
	EXPECT_EQ(nullptr, row);
	EXPECT_EQ(0u, size);

	// The globals point into this test's local vectors and must be put back before those are
	// destroyed.
	g_Anims = oldAnims, g_RomAnims = oldRom, g_AnimReplacements = oldRepl, g_NumAnimations = oldNum;
}

// Payloads must also go when an entry disappears without a release, either by clearing the mods or
// by registering its id again.
TEST_F(CatalogLoad, DroppedAndReRegisteredEntriesFreeTheirPayloads)
{
	write("t.bin", "texture!");
	assetCatalogRegisterTexture("mod:tex", 5, 8, 8, 0, "t.bin");
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_TEXTURE, "mod:tex"));
	assetCatalogClearMods(); // frees the bytes (ASan would report the block otherwise)
	assetCatalogRegisterTexture("mod:tex", 5, 8, 8, 0, "t.bin");
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_TEXTURE, "mod:tex"));
	assetCatalogRegisterTexture("mod:tex", 5, 8, 8, 0, "t.bin"); // the reset entry's bytes go too
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:tex")->loaded_data);
	// Models are counted by the fake, so for them the drop is checked directly through the live
	// count.
	asset_entry *m = assetCatalogRegister("mod:mesh", ASSET_MODEL);
	catalogSetPrimaryFile(m, "m.glb");
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_MODEL, "mod:mesh"));
	assetCatalogClearMods();
	EXPECT_EQ(0, g_Fake.liveModeldefs);
	EXPECT_EQ(nullptr, catalogGetLoadedModeldef("mod:mesh"));
}

} // namespace
