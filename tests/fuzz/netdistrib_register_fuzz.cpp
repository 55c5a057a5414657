// Registers a received component whose folder holds arbitrary INI text: the
// first byte picks the INI name (and whether a theme.json and a command
// source sit beside it), the rest is the file. The text also serves as the
// command source and the mesh manifest, so the loader pool's readers see
// it. Mod entries, dependencies, stage rows and the pool are reset per input.
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "../fixtures/fuzz_seeds.h"
#include "game/stagetable.h"
#include "loaderpool.h"
#include "../../port/src/net/netdistrib_register.h"

namespace {

const char *const k_Names[] = {
	"map.ini", "character.ini", "bot.ini", "prop.ini", "textures.ini", "texture.ini", "skin.ini", "material.ini",
	"mesh.ini", "model.ini", "effect.ini", "weapon.ini", "projectile.ini", "entity.ini", "head.ini", "body.ini",
	"arena.ini", "scenario.ini", "animation.ini", "vehicle.ini", "mission.ini", "gamemode.ini", "botprofile.ini",
	"audio.ini", "hud.ini", "sound.ini", "sfx.ini", "voice.ini", "music.ini", "ui.ini", "font.ini", "lang.ini",
	"theme.ini",
};
constexpr int k_NameCount = (int)(sizeof(k_Names) / sizeof(k_Names[0]));

std::string s_Folder;

void writeFile(const std::string &path, const uint8_t *data, size_t size)
{
	FILE *f = fopen(path.c_str(), "wb");
	if (f) {
		if (size) {
			fwrite(data, 1, size, f);
		}
		fclose(f);
	}
}

void writeSeeds(void)
{
	struct Seed {
		const char *name;
		uint8_t selector;
		const char *text;
	} seeds[] = {
		{"weapon", 11, "[weapon]\nname = Laser\nprimary_graph = g/fire.json\ndeps = a, b|c\n"},
		{"body", 15 | 0x40, "[body]\nmesh_archive = m/hero.qvmesh\ndisplay_name = Hero\n"},
		{"anim", 18 | 0x40, "[animation]\ntarget_body = mod:b\ncommands_file = cmds.json\n"},
		{"map", 0, "[map]\nmode = mp | coop\nmusic_file = ../x.mid\n"},
		{"audio", 23, "[audio]\ncategory = Dialogue\nfile_path = /etc/passwd\nloop_end_samples = 20\n"},
		{"theme", 32 | 0x80, "[theme]\ntheme_file = theme.json\n"},
	};
	for (const Seed &s : seeds) {
		fuzzseeds::writeSeed(s.name, fuzzseeds::selected(s.selector, s.text));
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	assetCatalogInit();
	stageTableInit();
	s_Folder = fuzzseeds::scratchDir("netdistrib_register");
	mkdir((s_Folder + "/m").c_str(), 0755);
	mkdir((s_Folder + "/m/_meta").c_str(), 0755);
	return fuzzseeds::initialize(argc, argv, "netdistrib_register", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const uint8_t sel = data[0];
	const std::string ini = s_Folder + "/" + k_Names[(sel & 0x3F) % k_NameCount];
	writeFile(ini, data + 1, size - 1);
	const bool extras = (sel & 0x40) != 0;
	const bool theme = (sel & 0x80) != 0;
	if (extras) {
		writeFile(s_Folder + "/cmds.json", data + 1, size - 1);
		writeFile(s_Folder + "/m/_meta/manifest.json", data + 1, size - 1);
	}
	if (theme) {
		writeFile(s_Folder + "/theme.json", data + 1, size - 1);
	}
	distribRegisterReceivedComponent(s_Folder.c_str(), "mod:fuzz", "fuzz", sel & 1);
	unlink(ini.c_str());
	unlink((s_Folder + "/cmds.json").c_str());
	unlink((s_Folder + "/m/_meta/manifest.json").c_str());
	unlink((s_Folder + "/theme.json").c_str());
	assetCatalogClearMods();
	catalogDepClearMods();
	stageTableReset();
	loaderPoolReset();
	return 0;
}
