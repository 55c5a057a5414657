// The weapon creator's save over the real catalog, mod manager, archive
// writer and graph compiler, in a base folder of its own with the mod
// manager's mods folder inside: the names a display name gives and the
// member names of imports; a save with an import, a template archive
// written by python3's zipfile and catalog payloads from a plain file, an
// archive member and the data folder, judged by zipfile, configparser,
// json, "unzip -t", typed_archive_check.py, release validation and the
// graph compiler, then found enabled by the mod manager and the catalog;
// the template's own model member; each stage failure forced once with its
// log line and message, and what it leaves on disk; the modal on the
// headless GUI.
#include "modmgr_fixture.h"

#include <sys/stat.h>

#include <functional>

#include "asset_archive_policy.h"
#include "assetcatalog.h"
#include "fs.h"
#include "modmgr.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weaponsave.h"
#include "qvgui_weapontool.h"
#include "system.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_runtime.h"

using namespace modmgrtest;

namespace {

// Hands back the raw status from system(), which is 0 only when the command ran and exited with 0.
// Callers compare against 0 and nothing else, because a failing exit code is not returned as its
// plain number. Paths are put between single quotes by the callers, so no path used here may
// contain one.
int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

// A file that can't be opened reads as an empty string, the same as an empty file, so a comparison
// with expected text also fails when the file is missing.
std::string readAll(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

// True for folders as well as files, which is why the stage test treats a folder sitting at the
// archive's path as a case of its own.
bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

/* The import file the names table's example names, in the test's working folder. */
const char *kOddImport = "C:\\Models\\My Gun (v2).obj";

TEST(WeaponSaveNames, SlugsModIdsAndArchivePaths)
{
	// The second row shows that a display name already starting with "Weapon" doesn't get the
	// prefix twice: "Weapon Laser" gives "weapon_laser", not "weapon_weapon_laser". All the other
	// names derive from the slug, with ":" after "mod" in the catalog id and "." in the mod id.
	struct {
		const char *display, *slug, *catalog, *mod, *folder, *archive;
	} cases[] = {
		{ "Raduvu 2", "weapon_raduvu_2", "mod:weapon_raduvu_2", "mod.weapon_raduvu_2", "mods/Weapons/weapon_raduvu_2",
			"mods/Weapons/weapon_raduvu_2/weapon_raduvu_2.qvweapon" },
		{ "Weapon Laser", "weapon_laser", "mod:weapon_laser", "mod.weapon_laser", "mods/Weapons/weapon_laser",
			"mods/Weapons/weapon_laser/weapon_laser.qvweapon" },
		{ "Raduvu 2 Custom", "weapon_raduvu_2_custom", "mod:weapon_raduvu_2_custom", "mod.weapon_raduvu_2_custom",
			"mods/Weapons/weapon_raduvu_2_custom", "mods/Weapons/weapon_raduvu_2_custom/weapon_raduvu_2_custom.qvweapon" },
	};
	for (const auto &c : cases) {
		weapon_save_names n;
		ASSERT_TRUE(weaponSaveNamesForDisplayName(c.display, &n)) << c.display;
		EXPECT_STREQ(c.slug, n.slug);
		EXPECT_STREQ(c.catalog, n.catalog_id);
		EXPECT_STREQ(c.mod, n.mod_id);
		EXPECT_STREQ(c.folder, n.mod_folder);
		EXPECT_STREQ(c.archive, n.archive);
		EXPECT_EQ(std::string(c.folder) + "/mod.json", n.mod_json);
	}
	// None of these holds a letter or digit, so nothing is left for a slug. The call has to fail
	// and leave the strings empty, so that a caller can't pick up a bare prefix as a name.
	for (const char *bad : { "!!!", "", "___", " - " }) {
		weapon_save_names n;
		EXPECT_FALSE(weaponSaveNamesForDisplayName(bad, &n)) << bad;
		EXPECT_STREQ("", n.slug);
		EXPECT_STREQ("", n.catalog_id);
	}
	// A 63-character slug still gives a catalog id of at most 63 characters.
	weapon_save_names n;
	// Ninety letters are cut twice. The slug keeps "weapon_" plus 56 letters, 63 in all; the
	// catalog id spends 4 more characters on "mod:" and so has room for only 52 letters after
	// "mod:weapon_". A long name's catalog id is therefore not simply "mod:" plus the whole slug.
	ASSERT_TRUE(weaponSaveNamesForDisplayName(std::string(90, 'a').c_str(), &n));
	EXPECT_EQ(63u, strlen(n.slug));
	EXPECT_EQ(63u, strlen(n.catalog_id));
	EXPECT_EQ(0, strncmp(n.catalog_id, "mod:weapon_", 11));
}

TEST(WeaponSaveNames, ImportMemberNamesKeepOnlySafeLeafCharacters)
{
	// The leaf starts after the last slash of either kind, so "dir\sub/ent ity.qventity" becomes
	// "entity.qventity". Spaces, brackets and non-ASCII bytes are dropped, while a colon turns
	// into "_". The leaf stops at 127 characters, and a path that ends in a slash or keeps no
	// character gives no member.
	struct {
		const char *folder;
		std::string path;
		std::string member; /* "": no member */
	} cases[] = {
		{ "models", kOddImport, "models/MyGunv2.obj" },
		{ "textures", "/home/u/tex/Skin_01-a.PNG", "textures/Skin_01-a.PNG" },
		{ "audio", "C:shot.wav", "audio/C_shot.wav" },
		{ "entities", "dir\\sub/ent ity.qventity", "entities/entity.qventity" },
		{ "animations", "/x/\xC3\xA9t\xC3\xA9.qvanim", "animations/t.qvanim" },
		{ "projectiles", "/p/" + std::string(200, 'x'), "projectiles/" + std::string(127, 'x') },
		{ "models", "/a/b/", "" },
		{ "models", "(((", "" },
		{ "models", "", "" },
	};
	for (const auto &c : cases) {
		// The buffer starts with text in it so that the failing rows prove the call empties it,
		// not just that it returns false.
		char out[256] = "junk";
		EXPECT_EQ(!c.member.empty(), weaponSaveImportMemberName(c.folder, c.path.c_str(), out, sizeof(out))) << c.path;
		EXPECT_EQ(c.member, out) << c.path;
	}
}

// Gives each test a base folder with the catalog and mod manager running over it, and the weapon
// creator's global state filled in as if a template had just been started. A test changes single
// fields from there and calls the save.
class WeaponSave : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		world("weaponsave");
	}
	void TearDown() override
	{
		// Closes in the reverse order of world(): the manager goes before the catalog it registers
		// its mods in. The modal's open flag is global state as well, so it is closed here to keep
		// it from reaching the next test.
		modmgrShutdown();
		assetCatalogClear();
		weaponSaveCloseModal();
		ScreenTest::TearDown();
	}

	/* A fresh base folder with an empty mods folder, the catalog and mod manager started over it. */
	void world(const std::string &name)
	{
		// SetUp() makes the first world, and the stage test makes another for every case. The
		// running manager and catalog have to be closed before they are started over a different
		// folder; on the first call there is nothing to close. An ASSERT that fails in here leaves
		// only this method, not the test that called it.
		if (m_Started) {
			modmgrShutdown();
			assetCatalogClear();
		}
		m_Started = true;
		m_Base = freshDir(name);
		m_Mods = m_Base + "/mods";
		// "src" holds the files the tests import or point catalog entries at, and
		// "data/ntsc-final/audio/sfx" is where the save looks for a base sound that has no path in
		// its entry.
		ASSERT_EQ(0, sh("mkdir -p '" + m_Base + "/save' '" + m_Mods + "' '" + m_Base + "/src' '" + m_Base
						 + "/data/ntsc-final/audio/sfx'"));
		writeFile(m_Mods + "/.qvmod-migration-done", "done\n");
		// The argument strings and the pointer array are static because the program's argument
		// code is handed pointers into them, and those must stay valid after this method returns.
		// The pointers are taken again on each call, since assigning a longer path can move a
		// string's storage.
		static std::string args[5];
		args[0] = "qv_gui_weaponsave_test";
		args[1] = "--basedir";
		args[2] = m_Base;
		args[3] = "--savedir";
		args[4] = m_Base + "/save";
		static char *argv[6];
		for (int i = 0; i < 5; i++) {
			argv[i] = args[i].data();
		}
		argv[5] = nullptr;
		// The arguments name the base and save folders, so they are set before the file system
		// starts. The catalog starts before the mod folder is scanned, the same order the tests
		// use for a fresh start.
		sysInitArgs(5, argv);
		fsInit();
		assetCatalogInit();
		modmgrScanDirectory();
		ASSERT_NE(modmgrGetModsDir(), nullptr);
		// Has to come after m_Base is set, because the template archive is written into its "src"
		// folder.
		resetCreator();
	}

	/* The creator as a template start leaves it: the template archive python3 writes, a Single Shot graph. */
	void resetCreator(void)
	{
		// These buffers are globals that outlive a test. Any left filled would add a payload or a
		// reference to the next save, so each is emptied before the few that a template start sets
		// are filled.
		char *fields[] = { s_WeaponEditTemplateId, s_WeaponEditTemplateArchive, s_WeaponEditSlug,
			s_WeaponEditTemplateModelFile, s_WeaponEditTemplateAnimationFile, s_WeaponEditModelRef,
			s_WeaponEditTextureRef, s_WeaponEditAnimationRef, s_WeaponEditAudioRef, s_WeaponEditProjectileRef,
			s_WeaponEditEntityRef, s_WeaponImportModelPath, s_WeaponImportTexturePath, s_WeaponImportAnimationPath,
			s_WeaponImportAudioPath, s_WeaponImportProjectilePath, s_WeaponImportEntityPath, s_WeaponImportGraphPath };
		for (char *f : fields) {
			f[0] = '\0';
		}
		m_Template = m_Base + "/src/base_raduvu.qvweapon";
		// The Python text sits between single quotes for the shell and so uses only double quotes
		// itself. The descriptor, manifest, graph and nested payload members carry stub contents
		// that a save must replace with its own. "models/MyGunv2.obj" has the member name that the
		// import kOddImport is reduced to, which lets a test see the import win over the
		// template's copy.
		ASSERT_EQ(0, sh(std::string(QV_PYTHON3) + " -c '"
			"import sys, zipfile\n"
			"z = zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED)\n"
			"z.writestr(\"weapon.ini\", \"[weapon]\\ncatalog_id = base:raduvu\\nmodel_file = models/held_hi.qvmesh\\n\")\n"
			"z.writestr(\"_meta/manifest.json\", \"{}\")\n"
			"z.writestr(\"_meta/models/held_hi.qvmesh.sha256\", \"0\" * 64 + \"\\n\")\n"
			"z.writestr(\"behavior.graph.json\", \"{}\")\n"
			"z.writestr(\"nested_payloads.json\", \"{}\")\n"
			"import io\nb = io.BytesIO()\nm = zipfile.ZipFile(b, \"w\")\n"
			"m.writestr(\"mesh.ini\", \"[mesh]\\ncatalog_id = base:held_hi\\n\")\nm.close()\n"
			"z.writestr(\"models/held_hi.qvmesh\", b.getvalue())\n"
			"z.writestr(\"models/MyGunv2.obj\", \"o from_template\\n\")\n"
			"z.writestr(\"bindings/animations.json\", \"{\\\"animations\\\": []}\")\n"
			"z.close()' '" + m_Template + "'"));
		snprintf(s_WeaponEditTemplateId, sizeof(s_WeaponEditTemplateId), "base:raduvu");
		snprintf(s_WeaponEditTemplateArchive, sizeof(s_WeaponEditTemplateArchive), "%s", m_Template.c_str());
		// The saved archive is later checked for this opening text, which shows that the creator's
		// nested payload text is written in place of the template's "{}".
		snprintf(s_WeaponEditNested, sizeof(s_WeaponEditNested),
			"{\n  \"schema\": \"qv.weapon_nested_payloads.v1\",\n  \"asset_id\": \"mod:weapon_raduvu_custom\",\n"
			"  \"payloads\": []\n}\n");
		s_WeaponEditDualWieldable = true;
		s_WeaponEditActive = true;
		// The creator's own name differs from the "Raduvu 2" given to the modal below. A save
		// takes its names from the modal and copies them into the creator once it succeeds, so a
		// test can tell which of the two was used.
		weaponEditSetDisplayName("Raduvu Custom");
		weaponEditSetCatalogId("mod:weapon_raduvu_custom");
		weaponGraphBuilderSeedSingleShot();
		// The graph text must be a real one here, as every save validates it before touching the
		// disk.
		ASSERT_NE(std::string::npos, std::string(weaponGraphBuilderText()).find("fire.hitscan"));
		weaponSaveResetModal("Raduvu 2", "Tester");
	}

public:
	// Public, like the helpers after it, because the lambdas in the stage table reach the fixture
	// through a WeaponSave pointer, and protected members can't be used that way from a derived
	// test class.
	std::string archive(const std::string &slug = "weapon_raduvu_2")
	{
		return m_Mods + "/Weapons/" + slug + "/" + slug + ".qvweapon";
	}
	// The code goes to the shell between single quotes, so it may hold double quotes and
	// backslashes but no single quote. To pass several arguments, callers join them with "' '",
	// which closes one quoted word and opens the next: sys.argv[1], sys.argv[2] and so on. A
	// failed Python assert gives a nonzero result.
	int python(const std::string &code, const std::string &arg)
	{
		return sh(std::string(QV_PYTHON3) + " -c '" + code + "' '" + arg + "'");
	}
	// Gives -1 when the manager doesn't list the id. Callers check for that before using the
	// result as an index.
	s32 modIndex(const char *id)
	{
		for (s32 i = 0; i < modmgrGetCount(); i++) {
			if (!strcmp(modmgrGetModId(i), id)) {
				return i;
			}
		}
		return -1;
	}
	/* The member names of an archive, one a line, without the "_meta/" documents other than the manifest. */
	std::string members(const std::string &path)
	{
		// The names come from the archive's directory in stored order and with any duplicates
		// kept, so a comparison with the result also checks the order and that no member was
		// written twice.
		const std::string out = m_Base + "/members.txt";
		sh(std::string(QV_PYTHON3) + " -c 'import sys, zipfile\n"
			"n = [i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist()]\n"
			"open(sys.argv[2], \"w\").write(\"\".join(x + \"\\n\" for x in n "
			"if not x.startswith(\"_meta/\") or x == \"_meta/manifest.json\"))' '" + path + "' '" + out + "'");
		return readAll(out);
	}

protected:
	bool m_Started = false;
	std::string m_Base, m_Mods, m_Template;
};

TEST_F(WeaponSave, WritesTheArchiveAndModJsonAndTheManagerEnablesIt)
{
	// On a POSIX system the backslashes and the colon are ordinary characters, so this makes a
	// single file whose whole name is the Windows-style path. The save opens it by that name yet
	// must cut the member name at the last backslash.
	writeFile(kOddImport, "o gun\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
	snprintf(s_WeaponImportModelPath, sizeof(s_WeaponImportModelPath), "%s", kOddImport);
	// Catalog payloads: a texture file, an animation archive file, a projectile member of an archive, a
	// sound extracted under the data folder; an entity reference without ":" embeds nothing.
	writeFile(m_Base + "/src/skin.png", "png bytes");
	// typed() builds a small zip in memory with just a descriptor inside, so the clip, sound and
	// projectile payloads are themselves archives of the kind their extensions announce.
	ASSERT_EQ(0, python("import sys, io, zipfile\n"
						"def typed(desc):\n"
						"    b = io.BytesIO()\n"
						"    with zipfile.ZipFile(b, \"w\") as z:\n"
						"        z.writestr(desc, \"[x]\\ncatalog_id = base:x\\n\")\n"
						"    return b.getvalue()\n"
						"d = sys.argv[1]\n"
						"open(d + \"/src/clip.qvanim\", \"wb\").write(typed(\"animation.ini\"))\n"
						"open(d + \"/data/ntsc-final/audio/sfx/base_shot.qvsfx\", \"wb\").write(typed(\"sound.ini\"))\n"
						"with zipfile.ZipFile(d + \"/src/bundle.zip\", \"w\") as z:\n"
						"    z.writestr(\"projectiles/rocket.qvprojectile\", typed(\"projectile.ini\"))\n",
				 m_Base));
	asset_entry *skin = assetCatalogRegisterTexture("base:skin", 9000, 64, 64, 0, (m_Base + "/src/skin.png").c_str());
	ASSERT_NE(nullptr, skin);
	asset_entry *anim = assetCatalogRegister("base:clip", ASSET_ANIMATION);
	ASSERT_NE(nullptr, anim);
	snprintf(anim->dirpath, sizeof(anim->dirpath), "%s/src/clip.qvanim", m_Base.c_str());
	asset_entry *rocket = assetCatalogRegister("base:rocket", ASSET_PROJECTILE);
	ASSERT_NE(nullptr, rocket);
	// The "::" parts the path of a bundle from the member inside it. The save has to copy that
	// member's bytes, not the whole bundle.
	snprintf(rocket->dirpath, sizeof(rocket->dirpath), "%s/src/bundle.zip::projectiles/rocket.qvprojectile",
		m_Base.c_str());
	// The entry has an empty path, so the payload can only come from the data folder: "base:shot"
	// is found there as "base_shot.qvsfx".
	asset_entry *shot = assetCatalogRegisterAudio("base:shot", 9001, "Shot", 0, 100, "");
	ASSERT_NE(nullptr, shot);
	// Base entries: the catalog rebuild of each save keeps them.
	for (asset_entry *e : { skin, anim, rocket, shot }) {
		e->bundled = 1;
	}
	// "base:gun_hi" is not registered in this test. The save still succeeds because the imported
	// model fills the slot; the reference is only recorded in the descriptor and manifest.
	snprintf(s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef), "base:gun_hi");
	snprintf(s_WeaponEditTextureRef, sizeof(s_WeaponEditTextureRef), "base:skin");
	snprintf(s_WeaponEditAnimationRef, sizeof(s_WeaponEditAnimationRef), "base:clip");
	snprintf(s_WeaponEditAudioRef, sizeof(s_WeaponEditAudioRef), "base:shot");
	snprintf(s_WeaponEditProjectileRef, sizeof(s_WeaponEditProjectileRef), "base:rocket");
	snprintf(s_WeaponEditEntityRef, sizeof(s_WeaponEditEntityRef), "held_hi");

	// Marks the present end of the log, so the counts below leave out lines from the fixture's
	// start or an earlier save.
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(weaponToolSaveCustom()) << weaponStatusText();
	EXPECT_STREQ("OK", weaponSaveLastStage());
	EXPECT_STREQ("Saved, enabled, and catalog updated: mod:weapon_raduvu_2", weaponStatusText());
	EXPECT_TRUE(weaponStatusOk());
	EXPECT_TRUE(weaponSaveIsComplete());
	for (const char *line : {
			 "WEAPONMOD.SAVE.BEGIN catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2 template=base:raduvu "
			 "display='Raduvu 2' creator='Tester' dual=1 archive='mods/Weapons/weapon_raduvu_2/weapon_raduvu_2.qvweapon'",
			 "WEAPONMOD.SAVE.ARCHIVE_OK catalog=mod:weapon_raduvu_2 archive='mods/Weapons/weapon_raduvu_2/"
			 "weapon_raduvu_2.qvweapon'",
			 "WEAPONMOD.SAVE.MODJSON_OK catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2 "
			 "path='mods/Weapons/weapon_raduvu_2/mod.json'",
			 "WEAPONMOD.SAVE.APPLY_BEGIN catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2",
			 "WEAPONMOD.SAVE.OK catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2 "
			 "archive='mods/Weapons/weapon_raduvu_2/weapon_raduvu_2.qvweapon'" }) {
		// Exactly one of each: a missing line means a step was skipped, and two mean that it ran
		// twice.
		EXPECT_EQ(1, guitest::logCount(line, since)) << line;
	}
	EXPECT_EQ(0, guitest::logCount("PAYLOAD_FAIL", since));
	// The creator now carries the saved names; the list selects the new weapon.
	EXPECT_STREQ("Raduvu 2", weaponEditDisplayName());
	// Shows that the modal's name has replaced "mod:weapon_raduvu_custom", which the fixture gave
	// the creator.
	EXPECT_STREQ("mod:weapon_raduvu_2", weaponEditCatalogId());
	EXPECT_STREQ("weapon_raduvu_2", s_WeaponEditSlug);
	EXPECT_STREQ("mod:weapon_raduvu_2", s_WeaponSelectedId);

	const std::string path = archive();
	// The import is written first, so the template's member of the same name is passed over when
	// the template is copied. The template's other members follow, then the catalog payloads, and
	// last the descriptor, manifest, graph and nested payloads. The template's versions of those
	// four must not show up as second copies.
	EXPECT_EQ("models/MyGunv2.obj\n"
			  "models/held_hi.qvmesh\n"
			  "bindings/animations.json\n"
			  "textures/catalog_base_skin.png\n"
			  "animations/catalog_base_clip.qvanim\n"
			  "audio/catalog_base_shot.qvsfx\n"
			  "projectiles/catalog_base_rocket.qvprojectile\n"
			  "weapon.ini\n"
			  "_meta/manifest.json\n"
			  "behavior.graph.json\n"
			  "nested_payloads.json\n",
		members(path));
	// Three separate readers judge the file: unzip checks the stored checksums, the script checks
	// the typed archive layout, and the program's own validator applies its release rules.
	EXPECT_EQ(0, sh("unzip -tq '" + path + "' > /dev/null"));
	EXPECT_EQ(0, sh(std::string(QV_PYTHON3) + " '" + QV_SOURCE_DIR + "/tests/fixtures/typed_archive_check.py' '" + path + "'"));
	char err[256];
	EXPECT_EQ(0, assetArchiveValidateFile(path.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err))) << err;
	// The import replaced the template's member of that name; payloads hold their sources' bytes.
	EXPECT_EQ(0, python("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nt = zipfile.ZipFile(sys.argv[2])\n"
						"assert z.read(\"models/MyGunv2.obj\").startswith(b\"o gun\")\n"
						"assert z.read(\"models/held_hi.qvmesh\") == t.read(\"models/held_hi.qvmesh\")\n"
						"assert z.read(\"textures/catalog_base_skin.png\") == b\"png bytes\"\n"
						"d = sys.argv[3]\n"
						"assert z.read(\"animations/catalog_base_clip.qvanim\") == open(d + \"/src/clip.qvanim\", \"rb\").read()\n"
						"assert z.read(\"audio/catalog_base_shot.qvsfx\") == "
						"open(d + \"/data/ntsc-final/audio/sfx/base_shot.qvsfx\", \"rb\").read()\n"
						"assert z.read(\"projectiles/catalog_base_rocket.qvprojectile\") == "
						"zipfile.ZipFile(d + \"/src/bundle.zip\").read(\"projectiles/rocket.qvprojectile\")\n"
						"assert z.read(\"nested_payloads.json\").startswith(b\"{\\n  \\\"schema\\\": \\\"qv.weapon_nested\")",
				  path + "' '" + m_Template + "' '" + m_Base));
	// "weapon.ini" and the manifest hold every key with the effective payload names.
	EXPECT_EQ(0, python("import sys, zipfile, configparser, json\nz = zipfile.ZipFile(sys.argv[1])\n"
						"c = configparser.ConfigParser(interpolation=None)\nc.read_string(z.read(\"weapon.ini\").decode())\n"
						"w = dict(c[\"weapon\"]); r = dict(c[\"references\"])\n"
						"assert w == {\"schema\": \"qv.weapon.v1\", \"dependency_closure\": \"embedded.v2\", "
						"\"catalog_id\": \"mod:weapon_raduvu_2\", \"name\": \"Raduvu 2\", \"manifest\": \"_meta/manifest.json\", "
						"\"behavior_graph\": \"behavior.graph.json\", \"nested_payloads\": \"nested_payloads.json\", "
						"\"model_file\": \"models/MyGunv2.obj\", \"dual_wieldable\": \"1\"}, w\n"
						"emb = {\"model\": \"models/MyGunv2.obj\", \"texture\": \"textures/catalog_base_skin.png\", "
						"\"animation\": \"animations/catalog_base_clip.qvanim\", \"audio\": \"audio/catalog_base_shot.qvsfx\", "
						"\"projectile\": \"projectiles/catalog_base_rocket.qvprojectile\", \"entity\": \"\"}\n"
						"refs = {\"model\": \"base:gun_hi\", \"texture\": \"base:skin\", \"animation\": \"base:clip\", "
						"\"audio\": \"base:shot\", \"projectile\": \"base:rocket\", \"entity\": \"held_hi\"}\n"
						"want = {\"template\": \"base:raduvu\"}\n"
						"want.update({k + \"_ref\": v for k, v in refs.items()})\n"
						"want.update({k + \"_archive\": v for k, v in emb.items()})\n"
						"assert r == want, r\n"
						"m = json.loads(z.read(\"_meta/manifest.json\"))\n"
						"assert list(m) == [\"schema\", \"catalog_id\", \"name\", \"creator\", \"template\", "
						"\"dependency_closure\", \"refs\", \"embedded\"], list(m)\n"
						"assert m[\"schema\"] == \"qv.weapon.manifest.v1\" and m[\"creator\"] == \"Tester\"\n"
						"assert m[\"refs\"] == refs and m[\"embedded\"] == emb\n"
						"assert list(m[\"refs\"]) == list(emb)\n"
						"g = json.loads(z.read(\"behavior.graph.json\"))\n"
						"assert g[\"asset_id\"] == \"mod:weapon_raduvu_2\"",
				  path));
	char *graph = nullptr;
	u32 graphSize = 0;
	// The reader allocates the text and the caller owns it, hence the free() below. The graph is
	// taken from the finished archive rather than the creator's buffer, so what gets validated is
	// what a player's game would load.
	ASSERT_EQ(0, weaponGraphArchiveReadTextFile(path.c_str(), "behavior.graph.json", &graph, &graphSize));
	EXPECT_EQ(0, weaponGraphValidateJson(ASSET_WEAPON, graph, graphSize, err, sizeof(err))) << err;
	free(graph);
	// "mod.json" in the manager's format, and the manager lists the mod enabled with its weapon in the catalog.
	EXPECT_EQ("{\n  \"id\": \"mod.weapon_raduvu_2\",\n  \"name\": \"Raduvu 2\",\n  \"version\": \"1.0.0\",\n"
			  "  \"description\": \"Weapon mod created with the Weapons tool.\",\n  \"author\": \"Tester\",\n"
			  "  \"tags\": [\"weapon\", \"qvweapon\", \"user\"],\n  \"enabled\": true\n}\n",
		readAll(m_Mods + "/Weapons/weapon_raduvu_2/mod.json"));
	// The writer builds the archive under this name and moves it into place at the end, so a
	// leftover would mean that the last step didn't complete.
	EXPECT_FALSE(exists(path + ".tmp"));
	const s32 mi = modIndex("mod.weapon_raduvu_2");
	ASSERT_GE(mi, 0);
	EXPECT_EQ(1, modmgrGetModEnabled(mi));
	// Looked up again by id, since the save has rebuilt the catalog since the other entries were
	// registered.
	const asset_entry *e = assetCatalogResolve("mod:weapon_raduvu_2");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_WEAPON, e->type);
	EXPECT_STREQ("Raduvu 2", e->ext.weapon.name);
	EXPECT_EQ(1, e->ext.weapon.dual_wieldable);

	// Saving the same name again replaces the archive through the writer's temporary file.
	snprintf(s_WeaponImportModelPath, sizeof(s_WeaponImportModelPath), "%s", "");
	// With both the import and the reference gone, nothing but the template can supply a model
	// member.
	s_WeaponEditModelRef[0] = '\0';
	ASSERT_TRUE(weaponToolSaveCustom()) << weaponStatusText();
	// The order tells whose copy this is. An import comes before all template members, as in the
	// list above, while the template itself stores "held_hi.qvmesh" ahead of "MyGunv2.obj". The
	// first order must be gone and the name must still be there.
	EXPECT_EQ(std::string::npos, members(path).find("models/MyGunv2.obj\nmodels/held_hi"));
	EXPECT_NE(std::string::npos, members(path).find("models/MyGunv2.obj\n")) << "the template's own member is kept";
	EXPECT_FALSE(exists(path + ".tmp"));

	// A fresh start: the saved selection enables the mod again and its archive registers the weapon.
	modmgrShutdown();
	assetCatalogClear();
	assetCatalogInit();
	modmgrInit();
	const s32 again = modIndex("mod.weapon_raduvu_2");
	ASSERT_GE(again, 0);
	EXPECT_EQ(1, modmgrGetModEnabled(again));
	const asset_entry *w = assetCatalogResolve("mod:weapon_raduvu_2");
	ASSERT_NE(nullptr, w);
	EXPECT_EQ(ASSET_WEAPON, w->type);
	// The weapon comes from a mod, so it must not be marked as a base entry, which a catalog
	// rebuild would keep.
	EXPECT_EQ(0, w->bundled);
}

TEST_F(WeaponSave, ATemplateModelMemberStandsInForTheCatalogModel)
{
	// The model reference is a catalog id with a payload, yet the template's member supplies the model.
	ASSERT_EQ(0, sh("mkdir -p '" + m_Base + "/data/ntsc-final/meshes'"));
	// The extracted mesh is found by its id, "base:gun_hi" as "base_gun_hi.qvmesh". It has to
	// exist here, as otherwise the first save would pass merely because the catalog had nothing to
	// embed.
	writeFile(m_Base + "/data/ntsc-final/meshes/base_gun_hi.qvmesh", "mesh bytes");
	asset_entry *gun = assetCatalogRegister("base:gun_hi", ASSET_MODEL);
	ASSERT_NE(nullptr, gun);
	gun->bundled = 1;
	snprintf(s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef), "base:gun_hi");
	snprintf(s_WeaponEditTemplateModelFile, sizeof(s_WeaponEditTemplateModelFile), "models/held_hi.qvmesh");
	s_WeaponEditDualWieldable = false;
	ASSERT_TRUE(weaponToolSaveCustom()) << weaponStatusText();
	const std::string m = members(archive());
	// The model is the only reference set, so any member beginning with "catalog_" after its
	// folder would be this mesh, embedded although the template already supplies one.
	EXPECT_EQ(std::string::npos, m.find("catalog_")) << m;
	EXPECT_EQ(0, python("import sys, zipfile, configparser\nz = zipfile.ZipFile(sys.argv[1])\n"
						"c = configparser.ConfigParser(interpolation=None)\nc.read_string(z.read(\"weapon.ini\").decode())\n"
						"assert c[\"weapon\"][\"model_file\"] == \"models/held_hi.qvmesh\"\n"
						"assert c[\"weapon\"][\"dual_wieldable\"] == \"0\"\n"
						"assert c[\"references\"][\"model_ref\"] == \"base:gun_hi\"\n"
						"assert c[\"references\"][\"model_archive\"] == \"models/held_hi.qvmesh\"",
				  archive()));

	// Without the template member the same reference embeds the extracted base mesh.
	s_WeaponEditTemplateModelFile[0] = '\0';
	ASSERT_TRUE(weaponToolSaveCustom()) << weaponStatusText();
	EXPECT_NE(std::string::npos, members(archive()).find("models/catalog_base_gun_hi.qvmesh\n"));
}

/* One forced failure: what to break, the code and message, and what must be left on disk. */
struct StageCase {
	const char *name;
	// Runs after world() has reset everything, so it breaks one thing in a setup that would save
	// without error. The base folder is passed in because the fixture's own field is protected.
	std::function<void(WeaponSave *t, const std::string &base)> arrange;
	// Used twice: as the value weaponSaveLastStage() must return and as the middle of the log
	// line, as in "WEAPONMOD.SAVE.GRAPH_FAIL catalog=".
	const char *stage;
	// Null for the graph case, where the text ends in the graph compiler's own words and just its
	// beginning is compared.
	const char *message;
	const char *logged; /* an extra line the failure logs, or null */
	bool noWeaponsFolder; /* failed before any folder was made */
	bool archiveLeft;     /* failed after the archive was finished */
};

TEST_F(WeaponSave, EachStageFailureLogsItsCodeAndShowsItsMessage)
{
	const std::string slugDir = "/mods/Weapons/weapon_raduvu_2";
	// The rows follow the order in which a save reaches its stages. Each leaves the earlier stages
	// working, since a save stops at its first failure and would otherwise report a different
	// code. A new row needs the same care.
	const StageCase cases[] = {
		{ "no-template", [](WeaponSave *, const std::string &) { s_WeaponEditActive = false; }, "NO_TEMPLATE",
			"Create a template before saving", nullptr, true, false },
		{ "bad-name", [](WeaponSave *, const std::string &) { weaponSaveSetDisplayName("!!!"); }, "BAD_DISPLAY_NAME",
			"Use a valid display name for the catalog name", nullptr, true, false },
		{ "graph",
			[](WeaponSave *, const std::string &) {
				// The text breaks off after a comma, so it isn't complete JSON. It is written
				// straight into the builder's buffer, which holds WEAPON_EDIT_GRAPH_SIZE bytes.
				snprintf(weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE, "{\"schema\": \"qv.weapon_graph.v1\", ");
			},
			"GRAPH_FAIL", nullptr, nullptr, true, false },
		{ "weapons-folder-blocked",
			[](WeaponSave *, const std::string &base) { writeFile(base + "/mods/Weapons", "a file, not a folder"); },
			"MKDIR_ROOT_FAIL", "Could not create mods/Weapons/", nullptr, false, false },
		{ "mod-folder-blocked",
			[](WeaponSave *, const std::string &base) {
				// The parent folder is made first so that the stage for "mods/Weapons" passes and
				// only the mod's own folder is blocked, by a file of that name.
				sh("mkdir -p '" + base + "/mods/Weapons'");
				writeFile(base + "/mods/Weapons/weapon_raduvu_2", "a file, not a folder");
			},
			"MKDIR_MOD_FAIL", "Could not create weapon mod folder", nullptr, false, false },
		{ "temporary-file-blocked",
			[slugDir](WeaponSave *, const std::string &base) {
				// A folder at the writer's temporary name can't be opened as a file, not even by
				// root, who would get past a read-only permission. The same command makes the mod
				// folder, so the earlier stages pass.
				sh("mkdir -p '" + base + slugDir + "/weapon_raduvu_2.qvweapon.tmp'");
			},
			"ARCHIVE_BEGIN_FAIL", "Could not create .qvweapon archive", nullptr, false, false },
		{ "unreadable-import",
			[](WeaponSave *, const std::string &base) {
				snprintf(s_WeaponImportAudioPath, sizeof(s_WeaponImportAudioPath), "%s/src/missing.wav", base.c_str());
			},
			"PAYLOAD_EMBED_FAIL", "Could not embed all selected weapon payloads",
			"WEAPONMOD.SAVE.PAYLOAD_FAIL slot=audio_import path='", false, false },
		{ "texture-without-source",
			[](WeaponSave *, const std::string &) {
				// The entry exists but has no path, and no extracted file matches it, so the
				// failure is a missing payload rather than an unknown id.
				ASSERT_NE(nullptr, assetCatalogRegisterTexture("base:bare", 9002, 8, 8, 0, ""));
				snprintf(s_WeaponEditTextureRef, sizeof(s_WeaponEditTextureRef), "base:bare");
			},
			"PAYLOAD_EMBED_FAIL", "Could not embed all selected weapon payloads",
			"WEAPONMOD.SAVE.PAYLOAD_FAIL slot=texture_ref ref='base:bare'", false, false },
		{ "vanished-template",
			[](WeaponSave *t, const std::string &) { remove(s_WeaponEditTemplateArchive); },
			"PAYLOAD_EMBED_FAIL", "Could not embed all selected weapon payloads",
			"WEAPONMOD.SAVE.PAYLOAD_FAIL slot=template archive='", false, false },
		{ "weapon-ini-too-large",
			[](WeaponSave *, const std::string &) {
				// Values at their fields' capacities: the descriptor passes 4,095 bytes, the manifest is not reached.
				snprintf(s_WeaponEditTemplateId, sizeof(s_WeaponEditTemplateId), "%s", std::string(63, 't').c_str());
				// The model path alone adds 2,046 bytes, because the descriptor holds it twice: as
				// "model_file" and as "model_archive". The rest comes from the animation path, the
				// six references and the names.
				weaponSaveSetDisplayName(std::string(95, 'a').c_str());
				snprintf(s_WeaponEditTemplateModelFile, WEAPON_PATH_SIZE, "%s", std::string(1023, 'm').c_str());
				snprintf(s_WeaponEditTemplateAnimationFile, WEAPON_PATH_SIZE, "%s", std::string(1023, 'n').c_str());
				for (char *ref : { s_WeaponEditModelRef, s_WeaponEditTextureRef, s_WeaponEditAnimationRef,
						 s_WeaponEditAudioRef, s_WeaponEditProjectileRef, s_WeaponEditEntityRef }) {
					// None of these holds a ":", so they are recorded without embedding anything,
					// and the payload stage passes before the descriptor's size is judged.
					snprintf(ref, WEAPON_ID_SIZE, "%s", std::string(63, 'r').c_str());
				}
			},
			"WEAPON_INI_TOO_LARGE", "weapon.ini is too large", nullptr, false, false },
		{ "manifest-too-large",
			[](WeaponSave *, const std::string &) {
				// Quotes cost one byte in the descriptor and two once JSON-escaped in the manifest.
				snprintf(s_WeaponEditTemplateModelFile, WEAPON_PATH_SIZE, "%s", std::string(1023, '"').c_str());
				// Escaping turns each path of 1,023 quotes into 2,046 bytes, so the two come to
				// 4,092 in the manifest before any key or other value is counted.
				snprintf(s_WeaponEditTemplateAnimationFile, WEAPON_PATH_SIZE, "%s", std::string(1023, '"').c_str());
			},
			"MANIFEST_TOO_LARGE", "manifest.json is too large", nullptr, false, false },
		{ "roots-do-not-fit",
			[](WeaponSave *t, const std::string &base) {
				// 383 template members: the descriptor is the typed writer's 384th member, the graph does not fit.
				ASSERT_EQ(0, t->python("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], \"w\")\n"
									   "[z.writestr(\"parts/%03d.txt\" % i, \"x\") for i in range(383)]\nz.close()",
								 s_WeaponEditTemplateArchive));
			},
			"ARCHIVE_ROOTS_FAIL", "Could not write weapon archive roots", nullptr, false, false },
		{ "archive-name-taken-by-folder",
			[](WeaponSave *t, const std::string &) { sh("mkdir -p '" + t->archive() + "'"); },
			"ARCHIVE_FINISH_FAIL", "Could not finalize .qvweapon archive", nullptr, false, false },
		{ "mod-json-blocked",
			[slugDir](WeaponSave *, const std::string &base) { sh("mkdir -p '" + base + slugDir + "/mod.json'"); },
			"MODJSON_WRITE_FAIL", "Saved .qvweapon but mod.json write failed", nullptr, false, true },
		{ "manager-full",
			[](WeaponSave *, const std::string &base) {
				// The fillers take every slot the manager has. Their names, "A00", "A01" and on,
				// sort ahead of "Weapons" and "Raduvu 2", so the new mod is the one without a
				// place. They are written after world() has scanned, and so the save's own scan is
				// the first to meet them.
				for (int i = 0; i < MODMGR_MAX_MODS; i++) {
					char dir[32];
					snprintf(dir, sizeof(dir), "A%02d", i);
					sh("mkdir -p '" + base + "/mods/" + dir + "'");
					writeFile(base + "/mods/" + dir + "/mod.json",
						std::string("{\"id\": \"filler.") + dir + "\", \"name\": \"" + dir + "\", \"version\": \"1\"}");
				}
			},
			"MODDISCOVER_FAIL", "Saved .qvweapon, but Mod Manager did not discover it", nullptr, false, true },
		{ "manager-rejects",
			[](WeaponSave *, const std::string &base) {
				// A broken mod of the same id listed first (the manager sorts by name; the broken one is named
				// after its folder) is the manager's record for it.
				weaponSaveSetDisplayName("raduvu 2");
				sh("mkdir -p '" + base + "/mods/Weapons/mod.weapon_raduvu_2'");
				// An array is valid JSON, but the manager needs an object, and it reports this as
				// a parse failure.
				writeFile(base + "/mods/Weapons/mod.weapon_raduvu_2/mod.json", "[\"not an object\"]");
			},
			"MODINVALID", "Saved .qvweapon, but Mod Manager rejected it: Malformed mod.json \xE2\x80\x94 failed to parse",
			nullptr, false, true },
	};
	int n = 0;
	for (const StageCase &c : cases) {
		SCOPED_TRACE(c.name);
		// A new base folder for each case keeps the files and folders that one case plants from
		// blocking the next.
		world(std::string("stage_") + std::to_string(n++));
		c.arrange(this, m_Base);
		const u32 since = sysLogEntryGetSequence();
		EXPECT_FALSE(weaponToolSaveCustom());
		EXPECT_STREQ(c.stage, weaponSaveLastStage());
		EXPECT_FALSE(weaponStatusOk());
		if (c.message) {
			EXPECT_STREQ(c.message, weaponStatusText());
		} else {
			// 25 is the length of "Graph validation failed: " with its closing space. The
			// compiler's explanation after it is left open.
			EXPECT_EQ(0, strncmp("Graph validation failed: ", weaponStatusText(), 25)) << weaponStatusText();
		}
		EXPECT_EQ(1, guitest::logCount((std::string("WEAPONMOD.SAVE.") + c.stage + " catalog=").c_str(), since));
		if (c.logged) {
			EXPECT_EQ(1, guitest::logCount(c.logged, since)) << c.logged;
		}
		EXPECT_EQ(0, guitest::logCount("WEAPONMOD.SAVE.OK ", since));
		EXPECT_FALSE(weaponSaveIsComplete());
		if (c.noWeaponsFolder) {
			// These cases fail on checks made before any disk work, so not even the shared
			// "Weapons" folder may appear.
			EXPECT_FALSE(exists(m_Mods + "/Weapons"));
		}
		// Here the archive path is the planted folder, which exists() would count as an archive
		// left behind. The temporary file can't be moved over a folder, so the save fails and the
		// folder must stay as it was.
		if (!strcmp(c.stage, "ARCHIVE_FINISH_FAIL")) {
			struct stat st;
			EXPECT_TRUE(stat(archive().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << "the folder in the way stays";
		} else {
			EXPECT_EQ(c.archiveLeft, exists(archive()));
		}
		// The "mod.json" failure is left out because in that case the name belongs to a folder, so
		// there is no text to read.
		if (c.archiveLeft && strcmp(c.stage, "MODJSON_WRITE_FAIL") != 0) {
			// The manager's failures come after "mod.json": both files stay for the user to fix.
			EXPECT_NE(std::string::npos, readAll(m_Base + slugDir + "/mod.json").find("\"id\": \"mod.weapon_raduvu_2\""));
		}
		// In the excluded case the temporary name is the folder the test itself planted.
		// Everywhere else a failed save has to remove its unfinished file.
		if (exists(m_Base + slugDir) && strcmp(c.stage, "ARCHIVE_BEGIN_FAIL") != 0) {
			EXPECT_FALSE(exists(archive() + ".tmp"));
		}
	}
	// Has to be raised along with the table when a row is added.
	EXPECT_EQ(16, n);
}

TEST_F(WeaponSave, AFailureBetweenBeginAndFinishKeepsTheEarlierArchive)
{
	// A good save comes first, so there is an archive and a "mod.json" that the failing saves
	// could damage.
	ASSERT_TRUE(weaponToolSaveCustom()) << weaponStatusText();
	const std::string path = archive();
	ASSERT_EQ(0, sh("cp '" + path + "' '" + m_Base + "/earlier.qvweapon'"));
	const std::string modJson = readAll(m_Mods + "/Weapons/weapon_raduvu_2/mod.json");
	// One case for each source a payload can come from. The import points at a folder, which can't
	// be read as a file; the template is deleted; the projectile reference names an id that the
	// catalog doesn't have.
	struct {
		const char *name;
		std::function<void()> arrange;
		const char *slot;
	} cases[] = {
		{ "import", [this] { snprintf(s_WeaponImportEntityPath, sizeof(s_WeaponImportEntityPath), "%s/src", m_Base.c_str()); },
			"slot=entity_import" },
		{ "template", [this] { remove(m_Template.c_str()); }, "slot=template" },
		{ "catalog", [] { snprintf(s_WeaponEditProjectileRef, sizeof(s_WeaponEditProjectileRef), "base:nowhere"); },
			"slot=projectile_ref" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Comes before arrange(), as it clears the path or reference the last case set and writes
		// the template again after the case that deletes it. It also gives the modal "Raduvu 2"
		// again, so each failing save aims at the same archive.
		resetCreator();
		c.arrange();
		const u32 since = sysLogEntryGetSequence();
		EXPECT_FALSE(weaponToolSaveCustom());
		EXPECT_STREQ("PAYLOAD_EMBED_FAIL", weaponSaveLastStage());
		EXPECT_EQ(1, guitest::logCount(c.slot, since));
		// Compares every byte, so an archive that was rewritten with other contents is caught even
		// if it is still valid.
		EXPECT_EQ(0, sh("cmp -s '" + path + "' '" + m_Base + "/earlier.qvweapon'"));
		EXPECT_EQ(modJson, readAll(m_Mods + "/Weapons/weapon_raduvu_2/mod.json"));
		// Lists hidden names too, so a temporary file of any name would show. LC_ALL=C fixes the
		// sort order, which otherwise depends on the machine's locale.
		EXPECT_EQ("mod.json\nweapon_raduvu_2.qvweapon\n", [&] {
			std::string out;
			FILE *p = popen(("LC_ALL=C ls -A '" + m_Mods + "/Weapons/weapon_raduvu_2'").c_str(), "r");
			char buf[256];
			while (p && fgets(buf, sizeof(buf), p)) {
				out += buf;
			}
			if (p) {
				pclose(p);
			}
			return out;
		}());
	}
}

TEST_F(WeaponSave, TheSavedWeaponShowsItsArchiveAndServesAsATemplate)
{
	ASSERT_TRUE(weaponToolSaveCustom()) << weaponStatusText();
	char full[1024];
	// Builds the expected path with the program's own path function, so it can be compared exactly
	// with the paths the program reports.
	fsFullPath(archive().c_str(), full, sizeof(full));
	// Right after the save and again after a fresh start: the catalog keeps the mod's folder as the source
	// path, and the list view still finds the archive file the weapon came from.
	for (const char *when : { "after the save", "after a fresh start" }) {
		SCOPED_TRACE(when);
		// The second pass drops all that the save left in memory, so the same checks must then
		// hold from the files on disk alone.
		if (!strcmp(when, "after a fresh start")) {
			modmgrShutdown();
			assetCatalogClear();
			assetCatalogInit();
			modmgrInit();
		}
		// Looked up inside the loop because the restart above clears the catalog, and an entry
		// from the first pass would no longer be valid.
		const asset_entry *e = assetCatalogResolve("mod:weapon_raduvu_2");
		ASSERT_NE(nullptr, e);
		EXPECT_EQ(std::string::npos, std::string(e->dirpath).find(".qvweapon")) << e->dirpath;
		char got[1024];
		weaponArchivePathForEntry(e, got, sizeof(got));
		EXPECT_STREQ(full, got);

		// Set again on each pass, since the preview loads whatever weapon is selected at that
		// moment.
		snprintf(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), "mod:weapon_raduvu_2");
		weaponToolLoadSelected();
		EXPECT_STREQ("Loaded weapon archive preview", weaponStatusText());
		EXPECT_TRUE(weaponStatusOk());
		EXPECT_STREQ(full, s_WeaponArchivePath);
		// The three previews come from three different members of the saved archive: the
		// descriptor, the graph and the nested payloads.
		EXPECT_NE(nullptr, strstr(s_WeaponIniPreview, "catalog_id = mod:weapon_raduvu_2")) << s_WeaponIniPreview;
		EXPECT_NE(nullptr, strstr(s_WeaponGraphPreview, "fire.hitscan")) << s_WeaponGraphPreview;
		EXPECT_NE(nullptr, strstr(s_WeaponNestedPreview, "qv.weapon_nested_payloads.v1")) << s_WeaponNestedPreview;

		const u32 since = sysLogEntryGetSequence();
		// The new name is the saved one with " Custom" added, and the slug follows from it:
		// "Raduvu 2" gives "mod:weapon_raduvu_2_custom". A weapon saved from this template
		// therefore doesn't overwrite the one it came from.
		weaponToolStartTemplate(e);
		EXPECT_STREQ("Template ready. Edit fields, then save as a weapon mod.", weaponStatusText());
		EXPECT_STREQ(full, s_WeaponEditTemplateArchive);
		EXPECT_EQ(1, guitest::logCount("WEAPONMOD.TEMPLATE.START template=mod:weapon_raduvu_2 display='Raduvu 2 Custom' "
									   "catalog=mod:weapon_raduvu_2_custom", since));
	}
}

TEST_F(WeaponSave, TheModalFillsItsFieldsSavesOnceAndThenOffersOnlyDone)
{
	m_Host = false;
	auto page = [] { weaponRenderSaveModal(1.0f); };
	const char *modal = "Save Weapon Mod##weapon_save_options";

	// Without a template the modal stays shut and the creator says why.
	s_WeaponEditActive = false;
	weaponOpenSaveModal();
	EXPECT_FALSE(weaponSaveModalIsOpen());
	EXPECT_STREQ("Create a template before saving", weaponStatusText());
	EXPECT_FALSE(weaponStatusOk());
	s_WeaponEditActive = true;

	// An empty display name opens as "Custom Weapon"; the creator is the active profile's name.
	weaponEditSetDisplayName("");
	weaponOpenSaveModal();
	ASSERT_TRUE(weaponSaveModalIsOpen());
	EXPECT_STREQ("Custom Weapon", weaponSaveDisplayName());
	EXPECT_STREQ(weaponActiveAgentName(), weaponSaveCreator());
	EXPECT_STRNE("", weaponSaveCreator());
	// The refusal above left its message in the creator's status. The modal keeps a status of its
	// own, which must open empty.
	EXPECT_STREQ("", weaponSaveStatusText());
	// drawn() and has() look at what the page has put on screen, so frames have to run before
	// either is asked, and again after each change made from code.
	frames(page, 3);
	EXPECT_TRUE(drawn("Catalog Name: mod:weapon_custom_weapon"));
	EXPECT_TRUE(drawn("Output: mods/Weapons/weapon_custom_weapon/weapon_custom_weapon.qvweapon"));
	EXPECT_TRUE(drawn("Saving enables the mod and rebuilds the catalog immediately."));
	ASSERT_TRUE(has(modal, "Create + Enable"));
	ASSERT_TRUE(has(modal, "Cancel"));

	// "!!!" has no slug: the button does nothing.
	weaponSaveSetDisplayName("!!!");
	frames(page, 2);
	EXPECT_TRUE(drawn("Catalog Name: (enter a valid display name)"));
	// The stage test passes the same name straight to the save and gets BAD_DISPLAY_NAME. Here the
	// button must hold the click back, so that the save doesn't even log its beginning.
	u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(click(page, modal, "Create + Enable"));
	EXPECT_EQ(0, guitest::logCount("WEAPONMOD.SAVE.BEGIN", since));
	EXPECT_TRUE(weaponSaveModalIsOpen());

	// A save from the button: the creator's status shows in the modal, and only "Done" is left.
	ASSERT_TRUE(type(page, modal, "Display Name", "Raduvu 2"));
	EXPECT_STREQ("Raduvu 2", weaponSaveDisplayName());
	frames(page, 2);
	EXPECT_TRUE(drawn("Catalog Name: mod:weapon_raduvu_2"));
	since = sysLogEntryGetSequence();
	ASSERT_TRUE(click(page, modal, "Create + Enable"));
	EXPECT_EQ(1, guitest::logCount("WEAPONMOD.SAVE.OK catalog=mod:weapon_raduvu_2", since));
	EXPECT_TRUE(weaponSaveIsComplete());
	EXPECT_STREQ("Saved, enabled, and catalog updated: mod:weapon_raduvu_2", weaponSaveStatusText());
	EXPECT_TRUE(weaponSaveStatusOk());
	frames(page, 2);
	EXPECT_TRUE(drawn("Saved, enabled, and catalog updated: mod:weapon_raduvu_2"));
	// With both buttons gone, a second click can't save the same mod again, and "Done" is the only
	// way on.
	EXPECT_FALSE(has(modal, "Create + Enable"));
	EXPECT_FALSE(has(modal, "Cancel"));
	ASSERT_TRUE(click(page, modal, "Done"));
	EXPECT_FALSE(weaponSaveModalIsOpen());

	// Reopening clears the completion; "Cancel" closes without saving.
	weaponOpenSaveModal();
	EXPECT_FALSE(weaponSaveIsComplete());
	// The name now comes from the creator, which the save renamed, and not from the "Custom
	// Weapon" default used earlier.
	EXPECT_STREQ("Raduvu 2", weaponSaveDisplayName());
	frames(page, 2);
	since = sysLogEntryGetSequence();
	ASSERT_TRUE(click(page, modal, "Cancel"));
	EXPECT_FALSE(weaponSaveModalIsOpen());
	EXPECT_EQ(0, guitest::logCount("WEAPONMOD.SAVE.BEGIN", since));
}

} // namespace
