// Registers arbitrary INI text as a mod component: parsing, the outside-name
// check of file values, every type's fields, named values, private numbers,
// stage minting and dependencies. Mod entries are cleared after each input.
#include <stdint.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/stagetable.h"
#include "mods/modcomp_internal.h"
#include "../fixtures/fuzz_seeds.h"

static void s_writeSeeds(void)
{
	const char *seeds[] = {
		"[weapon]\ncatalog_id = mod:w\nmodel_file = m.gltf\ndeps = a, b|c\ndual_wieldable = 0x1\n",
		"[body]\nmesh_archive = x.qvbody::m.qvmesh\nname_langid = 010\n",
		"[animation]\ntarget_body = mod:b\ncommands_file = c.json\nframe_count = 9\n",
		"[scenario]\nmode = mp|solo\nscene_file = ../s.glb\n",
		"[sfx]\nloop_end_samples = 1000\nattack_volume = -1\nfile_path = a.wav\n",
		"[prop]\nprop_key = Weapon-Pickup\nhealth = nan\n",
	};
	int i = 0;
	for (const char *s : seeds) {
		const std::string t(s);
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(t.begin(), t.end()));
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	assetCatalogInit();
	stageTableInit();
	return fuzzseeds::initialize(argc, argv, "modcomp_register", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	ini_section s;
	iniParseBuffer("fuzz", (const char *)data, size, &s);
	modcompDropUnsafeSources(&s, "fuzz");
	registerComponentEx(&s, "/nonexistent/fuzz/comp", "fuzz", MODCOMP_UNBUNDLED);
	assetCatalogClearMods();
	catalogDepClearMods();
	stageTableReset();
	return 0;
}
