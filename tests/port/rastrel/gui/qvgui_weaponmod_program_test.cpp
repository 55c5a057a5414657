// The Weapons tool and its creator in the built program on the fixture
// image, on the fixed step, walked by a smoke script from the main menu's
// "Mods" as a player would: the weapon list in its order (three rows
// clicked, their places compared), a weapon's archive preview, "Use as
// Template", the display name "Raduvu 2" typed into the Details tab (its
// catalog name read from the verbose log), the Single Shot seed, an OBJ
// typed into the "Import Model" row, and "Save Weapon Mod" with "Create +
// Enable". The archive the save leaves under the run folder's mods/ is then
// judged by unzip -t, python3's zipfile, configparser and json, the typed
// archive checker, the release validation and the weapon graph validator;
// the mod manager's enabled list names the new mod, and the list view,
// shown again on the new weapon the save selected, finds it in the catalog
// and shows the new archive's preview, and the new weapon starts a template.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "asset_archive_policy.h"
#include "program_run.h"
#include "weapon_graph_runtime.h"
#include "weaponmod_run.h"

namespace {

using weaponmodrun::kStart;
using weaponmodrun::writeFile;

int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

/* The y of the script's click on `label` ("-1" when it was not clicked). */
int clickY(const std::string &out, const std::string &label)
{
	const std::string head = "SMOKE: item '" + label + "' in '##modhub' clicked at (";
	const size_t at = out.find(head);
	if (at == std::string::npos) {
		return -1;
	}
	const size_t comma = out.find(',', at + head.size());
	return comma == std::string::npos ? -1 : atoi(out.c_str() + comma + 1);
}

std::string py(const std::string &code, const std::string &args)
{
	return "/usr/bin/python3 -c '" + code + "' " + args;
}

TEST(WeaponModProgram, ATemplateNamedSeededWithAnImportIsSavedAsAnEnabledMod)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "weaponmod_program";
	ASSERT_TRUE(weaponmodrun::prepare(dir));

	programrun::FrameKeyScript s{ kStart, "" };
	weaponmodrun::saveSteps(s);
	// The list view again, on the new weapon the save selected: the catalog has it, with its archive.
	s.item("##modhub", "Back to Weapons", 30);
	// It shows the saved archive's preview, and it serves as a template in turn.
	s.item("##modhub", "Use as Template", 30);
	s.wait(30).exit();
	writeFile(dir + "/weapon.json", s.json("weapon mod", 240));
	const int rc = programrun::run(dir, "--main-menu --savedir ./save --smoke weapon.json", "(never printed)", ":", 300);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;

	// The list in its order: by shown name, ignoring case ("AR34" before the ids that have no name).
	const int ar34 = clickY(out, "AR34"), surgeon = clickY(out, "base:autosurgeon"), bolt = clickY(out, "base:bolt");
	EXPECT_GT(ar34, 0) << out;
	EXPECT_LT(ar34, surgeon);
	EXPECT_LT(surgeon, bolt);

	ASSERT_TRUE(programrun::inOrder(out, {
		"MODHUB: opened",
		"modhub: active tool -> 9 (Weapons)",
		"SMOKE: item 'AR34' in '##modhub' clicked",
		"MODHUB: weapon status ok: Loaded weapon archive preview",
		"SMOKE: item 'Use as Template' in '##modhub' clicked",
		"WEAPONMOD.TEMPLATE.START template=base:ar34 display='AR34 Custom' catalog=mod:weapon_ar34_custom",
		"WEAPONMOD.CREATOR: Default Catalog Name: mod:weapon_ar34_custom",
		"SMOKE: item 'Display Name' in '##modhub' clicked",
		"WEAPONMOD.CREATOR: Default Catalog Name: mod:weapon_raduvu_2",
		"SMOKE: item 'Seed Single Shot' in '##modhub' clicked",
		"MODHUB: weapon status ok: Graph builder updated behavior.graph.json",
		"SMOKE: item 'weapon_import_1' in '##modhub' clicked",
		"SMOKE: item 'Save Weapon Mod' in '##modhub' clicked",
		"SMOKE: item 'Create + Enable' in 'Save Weapon Mod' clicked",
		"WEAPONMOD.SAVE.BEGIN catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2 template=base:ar34 "
		"display='Raduvu 2'",
		"WEAPONMOD.SAVE.ARCHIVE_OK catalog=mod:weapon_raduvu_2 archive='",
		"WEAPONMOD.SAVE.MODJSON_OK catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2",
		"WEAPONMOD.SAVE.APPLY_BEGIN catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2",
		"assetcatalog_scanner: folder mod.weapon_raduvu_2: 1 external-layout/.qv* descriptors registered",
		"WEAPONMOD.SAVE.OK catalog=mod:weapon_raduvu_2 mod_id=mod.weapon_raduvu_2",
		"SMOKE: item 'Back to Weapons' in '##modhub' clicked",
	})) << out;
	// The list view loads the selected new weapon: the catalog resolves it as a weapon (else "No weapon selected").
	const size_t back = out.find("SMOKE: item 'Back to Weapons' in '##modhub' clicked");
	const size_t shown = out.find("MODHUB: weapon status ", back);
	ASSERT_NE(std::string::npos, shown) << out.substr(back);
	EXPECT_EQ(std::string::npos, out.substr(shown, out.find('\n', shown) - shown).find("No weapon selected"))
		<< out.substr(shown, 200);
	EXPECT_TRUE(programrun::inOrder(out.substr(back), {
		"MODHUB: weapon status ok: Loaded weapon archive preview",
		"SMOKE: item 'Use as Template' in '##modhub' clicked",
		"WEAPONMOD.TEMPLATE.START template=mod:weapon_raduvu_2 display='Raduvu 2 Custom' "
		"catalog=mod:weapon_raduvu_2_custom dual=0 archive='",
		"mods/Weapons/weapon_raduvu_2/weapon_raduvu_2.qvweapon'\n",
		"MODHUB: weapon status ok: Template ready.",
	})) << out.substr(back);
	EXPECT_EQ(0, programrun::count(out, "Archive preview unavailable for this catalog source")) << out;
	EXPECT_EQ(std::string::npos, out.find("STANDIN: weaponRender")) << out;
	EXPECT_EQ(std::string::npos, out.find("WEAPONMOD.SAVE.PAYLOAD_FAIL")) << out;

	const std::string folder = dir + "/mods/Weapons/weapon_raduvu_2";
	const std::string archive = folder + "/weapon_raduvu_2.qvweapon";
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string checker = std::string(src ? src : ".") + "/tests/fixtures/typed_archive_check.py";
	EXPECT_EQ(0, sh("unzip -tq '" + archive + "' > /dev/null"));
	EXPECT_EQ(0, sh("/usr/bin/python3 '" + checker + "' '" + archive + "'"));
	char err[512] = "";
	EXPECT_EQ(0, assetArchiveValidateFile(archive.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err))) << err;
	EXPECT_FALSE(programrun::output("ls '" + folder + "'").find(".tmp") != std::string::npos);

	// Members: the import first, the four roots last in their order, the template's model member kept.
	EXPECT_EQ(0, sh(py("import sys, zipfile\n"
					   "n = [i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist()]\n"
					   "roots = [\"weapon.ini\", \"_meta/manifest.json\", \"behavior.graph.json\", \"nested_payloads.json\"]\n"
					   "assert n[0] == \"models/gun.obj\", n\n"
					   "at = [n.index(r) for r in roots]\n"
					   "assert at == sorted(at) and at[0] > 0, (at, n)\n"
					   "assert len(n) == len(set(n)), n\n",
		"'" + archive + "'")));
	EXPECT_EQ(0, sh("unzip -p '" + archive + "' models/gun.obj | cmp -s - '" + dir + "/gun.obj'"));

	// weapon.ini and the manifest hold the save's keys.
	EXPECT_EQ(0, sh(py("import sys, zipfile, configparser\n"
					   "c = configparser.ConfigParser(interpolation=None)\n"
					   "c.read_string(zipfile.ZipFile(sys.argv[1]).read(\"weapon.ini\").decode())\n"
					   "w, r = c[\"weapon\"], c[\"references\"]\n"
					   "want = {\"schema\": \"qv.weapon.v1\", \"dependency_closure\": \"embedded.v2\", "
					   "\"catalog_id\": \"mod:weapon_raduvu_2\", \"name\": \"Raduvu 2\", "
					   "\"manifest\": \"_meta/manifest.json\", \"behavior_graph\": \"behavior.graph.json\", "
					   "\"nested_payloads\": \"nested_payloads.json\", \"model_file\": \"models/gun.obj\", "
					   "\"dual_wieldable\": \"0\"}\n"
					   "assert {k: w.get(k) for k in want} == want, dict(w)\n"
					   "assert r[\"template\"] == \"base:ar34\" and r[\"model_archive\"] == \"models/gun.obj\", dict(r)\n"
					   "for k in (\"model\", \"texture\", \"animation\", \"audio\", \"projectile\", \"entity\"):\n"
					   "    assert k + \"_ref\" in r and k + \"_archive\" in r, (k, dict(r))\n",
		"'" + archive + "'")));
	EXPECT_EQ(0, sh(py("import sys, zipfile, json\n"
					   "m = json.loads(zipfile.ZipFile(sys.argv[1]).read(\"_meta/manifest.json\"))\n"
					   "assert m[\"schema\"] == \"qv.weapon.manifest.v1\" and m[\"catalog_id\"] == \"mod:weapon_raduvu_2\", m\n"
					   "assert m[\"name\"] == \"Raduvu 2\" and m[\"template\"] == \"base:ar34\", m\n"
					   "assert m[\"dependency_closure\"] == \"embedded.v2\" and m[\"embedded\"][\"model\"] == \"models/gun.obj\", m\n"
					   "keys = [\"model\", \"texture\", \"animation\", \"audio\", \"projectile\", \"entity\"]\n"
					   "assert list(m[\"refs\"]) == keys and list(m[\"embedded\"]) == keys, m\n"
					   "g = json.loads(zipfile.ZipFile(sys.argv[1]).read(\"behavior.graph.json\"))\n"
					   "assert g[\"asset_id\"] == \"mod:weapon_raduvu_2\", g\n"
					   "assert [n[\"kind\"] for n in g[\"nodes\"]] == [\"event.trigger_pressed\", \"fire.hitscan\"], g\n",
		"'" + archive + "'")));

	// The graph passes the weapon graph validator.
	const std::string graph = programrun::output("unzip -p '" + archive + "' behavior.graph.json");
	ASSERT_FALSE(graph.empty());
	char gerr[192] = "";
	EXPECT_EQ(0, weaponGraphValidateJson(ASSET_WEAPON, graph.c_str(), (u32)graph.size(), gerr, sizeof(gerr))) << gerr;

	// mod.json, and the mod manager's enabled list.
	EXPECT_EQ(0, sh(py("import sys, json\n"
					   "m = json.load(open(sys.argv[1]))\n"
					   "assert list(m) == [\"id\", \"name\", \"version\", \"description\", \"author\", \"tags\", \"enabled\"], m\n"
					   "assert m[\"id\"] == \"mod.weapon_raduvu_2\" and m[\"name\"] == \"Raduvu 2\" and m[\"enabled\"] is True, m\n"
					   "assert m[\"tags\"] == [\"weapon\", \"qvweapon\", \"user\"], m\n",
		"'" + folder + "/mod.json'")));
	EXPECT_EQ(0, sh(py("import sys, json\n"
					   "assert \"mod.weapon_raduvu_2\" in json.load(open(sys.argv[1])), open(sys.argv[1]).read()\n",
		"'" + dir + "/save/mods-enabled.json'")))
		<< programrun::readFile(dir + "/save/mods-enabled.json");
}

} // namespace
