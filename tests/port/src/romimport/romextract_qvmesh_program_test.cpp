// The program's mesh archives, as a player's first and later starts write
// them with "--extract-assets-only" on a fixture image holding the sample
// console model at every file number from 41 on (so every file the model,
// cartridge, menu, head, body and hand tables name has one): one archive per
// unique job, each checked with the typed archive checker, unzip -t and
// python's zipfile and json; the walker registering them; the fast-cache
// skip of a later start; the rewrite of an archive with an older version
// line; and the removal of a legacy ".zip".
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "console_model.h"
#include "program_run.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

int run(const std::string &base, std::string *log)
{
	const std::string cmd = "cd '" + base + "' && timeout 600 '" + romtest::binaryDir() + "/bin/QorvaneVell' --basedir '" +
			base + "' --savedir ./save --extract-assets-only > out.txt 2>&1";
	const int rc = romtest::sh(cmd);
	*log = romtest::readText(base + "/out.txt");
	return rc;
}

bool has(const std::string &log, const std::string &text)
{
	return log.find(text) != std::string::npos;
}

/* The number after "key=" in the first line holding prefix, or -1. */
int field(const std::string &log, const std::string &prefix, const std::string &key)
{
	const size_t at = log.find(prefix);
	if (at == std::string::npos) {
		return -1;
	}
	const size_t end = log.find('\n', at);
	const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
	const size_t k = line.find(key + "=");
	return k == std::string::npos ? -1 : atoi(line.c_str() + k + key.size() + 1);
}

const char *const k_CheckPy = R"PY(
import json, os, subprocess, sys, zipfile
d, checker = sys.argv[1], sys.argv[2]
n = problems = 0
for f in sorted(os.listdir(d)):
    if not f.endswith('.qvmesh'):
        continue
    p = os.path.join(d, f)
    n += 1
    r = subprocess.run([sys.executable, checker, p], capture_output=True, text=True)
    u = subprocess.run(['unzip', '-tq', p], capture_output=True, text=True)
    z = zipfile.ZipFile(p)
    m = json.loads(z.read('_meta/manifest.json'))
    nodes = json.loads(z.read('model.nodes.json'))
    faces = json.loads(z.read('model.faces.json'))
    ini = z.read('mesh.ini').decode()
    ok = (r.returncode == 0 and u.returncode == 0 and m['qv_kind'] == 'mesh' and
          f == m['id'].replace(':', '_') + '.qvmesh' and len(faces['faces']) == m['triangle_count'] == 7 and
          len(nodes['nodes']) == m['node_count'] == 7 and 'catalog_id = ' + m['id'] + '\n' in ini and
          z.read('export_version.txt').decode() == m['obj_export_version'] + '\n')
    if not ok:
        problems += 1
        print(f, r.stdout.strip(), u.stdout.strip())
print('checked', n, 'problems', problems)
)PY";

std::string check(const std::string &dir)
{
	const std::string script = dir + "/../check_meshes.py";
	FILE *f = fopen(script.c_str(), "w");
	if (!f) {
		return "";
	}
	fputs(k_CheckPy, f);
	fclose(f);
	std::string out;
	romtest::sh(romtest::python3() + " '" + script + "' '" + dir + "' '" + romtest::sourceDir() +
			"/tests/fixtures/typed_archive_check.py'", &out);
	return out;
}

std::string listing(const std::string &dir)
{
	std::string out;
	romtest::sh("cd '" + dir + "' && ls -l --time-style=+%s.%N . | md5sum", &out);
	return out;
}

TEST(MeshExportProgram, FirstStartWritesEveryMeshALaterStartSkipsOlderOnesAreRewrittenLegacyZipsRemoved)
{
	const std::string base = romtest::cwd() + "/mesh_export_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	RomImageBuilder b = romStandardImage();
	const Bytes model = consolemodel::sampleConsoleModel().bytes;
	while ((int)b.files().size() < 1940) { // past the highest head, body and hand files
		b.addFile("", model);
	}
	writeBytes(base + "/qv.ntsc-final.z64", b.build());
	const std::string dir = base + "/data/ntsc-final/meshes";

	std::string log;
	ASSERT_EQ(0, run(base, &log)) << log;
	const int jobs = field(log, "romextract qvmesh: written=", "unique_mesh_jobs");
	ASSERT_GT(jobs, 5) << log; // four cartridges, the menu model, heads and bodies
	EXPECT_EQ(field(log, "romextract qvmesh: written=", "written"), jobs) << log;
	EXPECT_EQ(field(log, "romextract qvmesh: written=", "failed"), 0) << log;
	EXPECT_FALSE(has(log, "LOUDFAIL.EXTRACT.QVMESH")) << log;
	EXPECT_TRUE(has(log, "LOADER.UNIVERSAL.OK: kind=mesh scanned=" + std::to_string(jobs) +
						 " registered=" + std::to_string(jobs)))
			<< log;
	EXPECT_EQ("checked " + std::to_string(jobs) + " problems 0\n", check(dir));
	EXPECT_TRUE(romtest::exists(dir + "/base_model_cartridge_blue.qvmesh"));
	// An independent OBJ reader counts the same faces.
	std::string info;
	romtest::sh("cd '" + base + "' && rm -rf objcheck && mkdir objcheck && cd objcheck && unzip -q '" + dir +
			"/base_model_cartridge_blue.qvmesh' model.obj model.mtl && assimp info model.obj | grep '^Faces:'", &info);
	EXPECT_EQ(info.substr(0, 6), "Faces:") << info;
	EXPECT_EQ(atoi(info.c_str() + 6), 7) << info;

	// A later start: the fast-cache line, nothing written.
	const std::string before = listing(dir);
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvmesh: written=0 skipped=" + std::to_string(jobs) +
						 " failed=0 unique_mesh_jobs=" + std::to_string(jobs) + " (fast-cache)"))
			<< log;
	EXPECT_EQ(before, listing(dir));

	// An archive with an older version line is rewritten; a legacy zip of a job is removed.
	const std::string blue = dir + "/base_model_cartridge_blue.qvmesh";
	romtest::sh(romtest::python3() + " -c \"import sys,zipfile\n"
								   "z=zipfile.ZipFile(sys.argv[1]); items=[(i, z.read(i)) for i in z.infolist()]; z.close()\n"
								   "w=zipfile.ZipFile(sys.argv[1], 'w')\n"
								   "for i, d in items: w.writestr(i, b'model_obj_mtx_v19\\n' if i.filename=='export_version.txt' else d)\n"
								   "w.close()\" '" +
			blue + "'");
	std::string legacy;
	romtest::sh("ls '" + dir + "' | grep -v cartridge | head -1", &legacy);
	legacy = legacy.substr(0, legacy.find(".qvmesh"));
	writeBytes(dir + "/" + legacy + ".zip", Bytes(10, 1));
	ASSERT_EQ(0, run(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvmesh: removed stale typed-archive zip")) << log;
	EXPECT_FALSE(romtest::exists(dir + "/" + legacy + ".zip"));
	EXPECT_EQ(field(log, "romextract qvmesh: written=", "written"), 1) << log;
	EXPECT_EQ("checked " + std::to_string(jobs) + " problems 0\n", check(dir));
}

TEST(MeshExportProgram, ARunWhoseSourcesAreMissingIsRememberedUntilSomethingItReadsChanges)
{
	// The fixture tool's image: two of its models hold nothing a model can be made of.
	const std::string rel = "mesh_failed_prog", base = romtest::cwd() + "/" + rel;
	ASSERT_EQ(0, romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save' && '" + romtest::binaryDir() +
							 "/bin/qv_romfixture_tool' '" + base + "/qv.ntsc-final.z64' > /dev/null"));
	const std::string dir = base + "/data/ntsc-final/meshes";
	const auto start = [&](std::string *out) {
		const int rc = programrun::run(rel, "--basedir '" + base + "' --savedir ./save --no-net --no-update-check");
		*out = romtest::readText(base + "/out.txt");
		return rc;
	};

	std::string log;
	ASSERT_EQ(0, start(&log)) << log;
	const int jobs = field(log, "romextract qvmesh: written=", "unique_mesh_jobs");
	const int written = field(log, "romextract qvmesh: written=", "written");
	const int kept = written + field(log, "romextract qvmesh: written=", "skipped");
	const int failed = field(log, "romextract qvmesh: written=", "failed");
	ASSERT_GT(failed, 0) << log; // the standard image lacks some models' files
	EXPECT_TRUE(has(log, "romextract qvmesh: source model unavailable for filenum=")) << log;

	// Nothing it reads changed: the same counts, and none of the work.
	const std::string before = listing(dir);
	ASSERT_EQ(0, start(&log)) << log;
	EXPECT_TRUE(has(log, "romextract qvmesh: written=0 skipped=" + std::to_string(kept) + " failed=" +
						 std::to_string(failed) + " unique_mesh_jobs=" + std::to_string(jobs) +
						 " (failures remembered: nothing it reads changed)"))
			<< log;
	EXPECT_FALSE(has(log, "romextract qvmesh: source model unavailable")) << log;
	EXPECT_EQ(before, listing(dir));

	// Another archive in its folder is a change: the export runs again (and fails the same way).
	writeBytes(dir + "/stray.qvmesh", Bytes(16, 7));
	ASSERT_EQ(0, start(&log)) << log;
	EXPECT_TRUE(has(log, "romextract qvmesh: written=0 skipped=" + std::to_string(kept) + " failed=" +
						 std::to_string(failed) + " unique_mesh_jobs=" + std::to_string(jobs) + "\n"))
			<< log;
	EXPECT_TRUE(has(log, "romextract qvmesh: source model unavailable for filenum=")) << log;
	EXPECT_EQ(field(log, "romextract qvmesh: written=", "failed"), failed) << log;
}

} // namespace
