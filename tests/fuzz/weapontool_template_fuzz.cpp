// Starts weapon templates from arbitrary archives. The first byte picks how
// the rest is used: as the whole template archive; as a nested member the
// discovery opens for its descriptors (held model and bound sound); or split
// into the descriptor, the animation and audio bindings and the graph of a
// well-formed archive. Whatever the bytes, every text the tool keeps must end
// within its buffer, catalog references must hold ":" where the tool only
// takes catalog ids (unless cut to their field), and the archive's members are never written.
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fuzz_seeds.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weapontool.h"
#include "zip_fixture.h"

namespace {

std::string s_Path;

std::string nested(const char *descriptor, const char *id)
{
	zipfix::Archive a;
	a.entries.push_back({ descriptor, std::string("catalog_id = ") + id + "\n" });
	return zipfix::build(a);
}

std::string archiveOf(const std::vector<zipfix::Entry> &members)
{
	zipfix::Archive a;
	a.entries = members;
	return zipfix::build(a);
}

std::vector<uint8_t> bytesOf(uint8_t selector, const std::string &s)
{
	return fuzzseeds::selected(selector, s);
}

void writeSeeds(void)
{
	const std::string whole = archiveOf({ { "weapon.ini", "[weapon]\nname = X\nmodel_file = models/held_hi.qvmesh\n" },
		{ "behavior.graph.json", "{ \"projectile_ref\": \"a:b\" }" }, { "nested_payloads.json", "{}" },
		{ "models/held_hi.qvmesh", nested("mesh.ini", "base:gun_hi") } });
	fuzzseeds::writeSeed("whole", bytesOf(0, whole));
	fuzzseeds::writeSeed("nested", bytesOf(1, nested("sound.ini", "base:snd")));
	fuzzseeds::writeSeed("texts",
		bytesOf(2, std::string("animation_ref = anim\ntexture_ref = t:x\n") + '\0' +
					   "{ \"catalog_id\": \"a:anim\", \"archive_entry\": \"anim\" }" + '\0' +
					   "{ \"archive_entry\": \"audio/s.qvsfx\" }" + '\0' + "{ \"entity_ref\": \"e:1\" }"));
}

void trapUnlessTerminated(const char *text, size_t cap)
{
	if (strnlen(text, cap) >= cap) {
		__builtin_trap();
	}
}

void trapUnlessCatalogRef(const char *ref)
{
	trapUnlessTerminated(ref, WEAPON_ID_SIZE);
	// Only a reference cut to the field's size may have lost its ":".
	if (ref[0] && !strchr(ref, ':') && strlen(ref) < WEAPON_ID_SIZE - 1) {
		__builtin_trap();
	}
}

/* Up to four parts split at NUL bytes. */
std::vector<std::string> parts(const uint8_t *data, size_t size)
{
	std::vector<std::string> out(1);
	for (size_t i = 0; i < size; i++) {
		if (data[i] == 0 && out.size() < 4) {
			out.emplace_back();
		} else {
			out.back().push_back((char)data[i]);
		}
	}
	out.resize(4);
	return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	s_Path = fuzzseeds::scratchDir("weapontool_template") + "/template.qvweapon";
	assetCatalogInit();
	asset_entry *e = assetCatalogRegisterWeapon("mod:fuzz", 1, "Fuzz", "", 0);
	if (e) {
		snprintf(e->dirpath, sizeof(e->dirpath), "%s", s_Path.c_str());
	}
	return fuzzseeds::initialize(argc, argv, "weapontool_template", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	const uint8_t mode = data[0] % 3;
	const uint8_t *rest = data + 1;
	const size_t n = size - 1;
	std::string bytes;
	if (mode == 0) {
		bytes.assign((const char *)rest, n);
	} else if (mode == 1) {
		const std::string member((const char *)rest, n);
		bytes = archiveOf({ { "weapon.ini", "" }, { "models/held_hi.qvmesh", member },
			{ "bindings/audio.json", "{ \"archive_entry\": \"audio/s.qvsfx\" }" }, { "audio/s.qvsfx", member } });
	} else {
		const std::vector<std::string> p = parts(rest, n);
		bytes = archiveOf({ { "weapon.ini", p[0] }, { "bindings/animations.json", p[1] },
			{ "bindings/audio.json", p[2] }, { "behavior.graph.json", p[3] }, { "anim", "x" },
			{ "audio/s.qvsfx", nested("sound.ini", "base:snd") } });
	}
	zipfix::writeFile(s_Path, bytes);

	weaponToolRefresh();
	s_WeaponEditActive = false;
	snprintf(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), "mod:fuzz");
	weaponToolLoadSelected();
	weaponToolStartTemplate(weaponSelectedEntry());

	trapUnlessTerminated(s_WeaponIniPreview, sizeof(s_WeaponIniPreview));
	trapUnlessTerminated(s_WeaponGraphPreview, sizeof(s_WeaponGraphPreview));
	trapUnlessTerminated(s_WeaponNestedPreview, sizeof(s_WeaponNestedPreview));
	trapUnlessTerminated(s_WeaponEditNested, sizeof(s_WeaponEditNested));
	trapUnlessTerminated(weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE);
	trapUnlessTerminated(s_WeaponEditModelRef, WEAPON_ID_SIZE);
	trapUnlessTerminated(s_WeaponEditAnimationRef, WEAPON_ID_SIZE);
	trapUnlessTerminated(s_WeaponEditTemplateModelFile, WEAPON_PATH_SIZE);
	trapUnlessTerminated(s_WeaponEditTemplateAnimationFile, WEAPON_PATH_SIZE);
	trapUnlessCatalogRef(s_WeaponEditTextureRef);
	trapUnlessCatalogRef(s_WeaponEditAudioRef);
	trapUnlessCatalogRef(s_WeaponEditProjectileRef);
	trapUnlessCatalogRef(s_WeaponEditEntityRef);
	if (s_WeaponEditActive && (!weaponStatusOk() || strcmp(s_WeaponEditTemplateId, "mod:fuzz") != 0)) {
		__builtin_trap();
	}
	// The template is only read.
	if (zipfix::readFile(s_Path) != bytes) {
		__builtin_trap();
	}
	return 0;
}
