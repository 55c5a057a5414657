// The weapon creator's save against the ZIP writer, in the same run:
// - saving a weapon whose template archive holds 200 members of 160 KiB
//   (32 MiB, half noise and half text, as meshes and textures beside their
//   descriptors are) as a mod: every member extracted, hashed and written
//   again with its sidecar, the roots and metadata, "mod.json", and the mod
//   manager's rescan, enable and apply;
// - the ZIP writer adding the same 200 members from memory, and nothing else.
// Goal: the save takes at most 1.5 times the writer alone.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "bench_pairs.h"
#include "bench_quiet.h"
#include "fs.h"
#include "modarchive.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weaponsave.h"
#include "qvgui_weapontool.h"
#include "system.h"

namespace {

constexpr s32 kMembers = 200;
constexpr u32 kMemberBytes = 160 * 1024; /* 200 x 160 KiB = 32 MiB (31.25 MiB of payload) */

struct Member {
	std::string name;
	std::vector<u8> bytes;
};

std::vector<Member> &members(void)
{
	static std::vector<Member> list;
	if (list.empty()) {
		const char text[] = "v 0.125 0.250 0.500\nvt 0.5 0.5\nf 1/1 2/2 3/3\n";
		for (s32 i = 0; i < kMembers; i++) {
			Member m;
			char name[64];
			snprintf(name, sizeof(name), "%s/part_%03d.dat", i % 2 ? "models" : "textures", i);
			m.name = name;
			m.bytes.resize(kMemberBytes);
			fillSemiRandom(m.bytes.data(), kMemberBytes / 2, 0x9e3779b9u + (u32)i);
			for (u32 b = kMemberBytes / 2; b < kMemberBytes; b++) {
				m.bytes[b] = (u8)text[b % (sizeof(text) - 1)];
			}
			list.push_back(std::move(m));
		}
	}
	return list;
}

bool writeArchive(const std::string &path)
{
	mod_archive_writer_t *w = modArchiveBegin(path.c_str());
	if (!w) {
		return false;
	}
	for (const Member &m : members()) {
		if (modArchiveAddFileMem(w, m.name.c_str(), m.bytes.data(), (u32)m.bytes.size()) != 0) {
			modArchiveAbort(w);
			return false;
		}
	}
	return modArchiveFinish(w) == 0;
}

/* A base folder with a mods folder, the template archive and a creator holding it. */
bool setUp(void)
{
	static bool done = false, ok = false;
	if (done) {
		return ok;
	}
	done = true;
	char cwd[1024];
	if (!getcwd(cwd, sizeof(cwd))) {
		return false;
	}
	const std::string base = std::string(cwd) + "/base";
	platMkdir(base.c_str());
	platMkdir((base + "/save").c_str());
	platMkdir((base + "/mods").c_str());
	platWriteFileAtomic((base + "/mods/.qvmod-migration-done").c_str(), "done\n", 5);
	static std::string args[5] = { "qv_weaponsave_bench", "--basedir", base, "--savedir", base + "/save" };
	static char *argv[6];
	for (int i = 0; i < 5; i++) {
		argv[i] = args[i].data();
	}
	argv[5] = nullptr;
	sysInitArgs(5, argv);
	fsInit();
	assetCatalogInit();
	modmgrScanDirectory();
	const std::string templ = base + "/template.qvweapon";
	if (!writeArchive(templ)) {
		return false;
	}
	snprintf(s_WeaponEditTemplateId, sizeof(s_WeaponEditTemplateId), "base:bench");
	snprintf(s_WeaponEditTemplateArchive, sizeof(s_WeaponEditTemplateArchive), "%s", templ.c_str());
	snprintf(s_WeaponEditNested, sizeof(s_WeaponEditNested), "{\n  \"payloads\": []\n}\n");
	s_WeaponEditActive = true;
	weaponEditSetDisplayName("Bench Gun");
	weaponGraphBuilderSeedSingleShot();
	weaponSaveResetModal("Bench Gun", "Bench");
	ok = true;
	return ok;
}

void BM_SaveWeaponWith200TemplateMembers(benchmark::State &state)
{
	if (!setUp()) {
		state.SkipWithError("setup failed");
		return;
	}
	benchquiet::QuietStdout quiet;
	for (auto _ : state) {
		if (!weaponToolSaveCustom()) {
			state.SkipWithError(weaponStatusText());
			break;
		}
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kMembers * kMemberBytes);
}
BENCHMARK(BM_SaveWeaponWith200TemplateMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZipWriterAddsTheSameMembers(benchmark::State &state)
{
	if (!setUp()) {
		state.SkipWithError("setup failed");
		return;
	}
	for (auto _ : state) {
		if (!writeArchive("reference.zip")) {
			state.SkipWithError("the ZIP writer failed");
			break;
		}
	}
	state.SetBytesProcessed((int64_t)state.iterations() * kMembers * kMemberBytes);
}
BENCHMARK(BM_ZipWriterAddsTheSameMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Weapon mod save", {
		{ "save, 200 members (32 MiB)", "BM_SaveWeaponWith200TemplateMembers/real_time",
			"BM_ZipWriterAddsTheSameMembers/real_time", 1.5 },
	});
	modmgrShutdown();
	return 0;
}
