// Feeds arbitrary bytes to the checks of existing arena and scenario
// archives: the row counter on the bytes as text, the checks on the bytes
// as an archive file, and the checks on an archive whose members (the
// scenario layout, arena.ini, a dependency) hold slices of the bytes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "modarchive.h"
#include "romimport/romextract_qvarena_archive.h"

namespace {

const char *const k_members[] = { "scenario.ini", "_meta/manifest.json", "scene.glb", "collision.obj", "portals.json",
	"pads.json", "spawns.json", "volumes.json", "navigation/waypoints.json", "navigation/waygroups.json",
	"navigation/covers.json", "navigation/paths.json", "objects.json", "setup.fields.json", "ai/ailists.json",
	"objectives.json", "navigation.ini", "level.graph.json", "_meta/generated-collision.json",
	"_meta/generated-navmesh.json", "arena.ini", "dependencies/assets/scenarios/x.qvscenario" };

void s_checks(const char *path)
{
	s_existingZipArchive(path);
	s_existingQvarenaArchiveIsClean(path, 0);
	s_existingQvarenaArchiveIsClean(path, 1);
	s_existingQvscenarioArchiveIsClean(path);
	s_existingQvscenarioGeneratedNavmeshIsCurrent(path);
	s_existingArchiveHasEntryPrefix(path, "visual/");
	s_existingArchiveEntryContains(path, "pads.json", "qv2.scenario.pads.v1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const std::string path = "/tmp/qvarena_check_fuzz_" + std::to_string(getpid()) + ".qvscenario";
	s_countExistingArchiveJsonRows((const char *)data, (u32)size, "qv2.scenario.pads.v1");
	s_countExistingArchiveJsonRows((const char *)data, (u32)size, "\"rows\"");
	s_existingArchiveTextContains((const char *)data, (u32)size, "objective_step.argument");

	// The bytes as an archive file.
	FILE *f = fopen(path.c_str(), "wb");
	if (f) {
		fwrite(data, 1, size, f);
		fclose(f);
		s_checks(path.c_str());
	}

	// An archive of the layout's members, each a slice of the bytes between 0xFF separators.
	mod_archive_writer_t *zip = modArchiveBegin(path.c_str());
	if (zip) {
		size_t at = 0;
		for (const char *name : k_members) {
			size_t end = at;
			while (end < size && data[end] != 0xFF) {
				end++;
			}
			modArchiveAddFileMem(zip, name, data + (at < size ? at : size), (u32)(end - (at < size ? at : size)));
			at = end < size ? end + 1 : size;
		}
		if (modArchiveFinish(zip) == 0) {
			s_checks(path.c_str());
		}
	}
	remove(path.c_str());
	return 0;
}
