// The game's apply at start on a 100 MiB release (400 files, half noise,
// half text, deflated by python3's zipfile) over an installed older release,
// against Info-ZIP's `unzip -q` of the same archive into a fresh folder plus
// `cp -r` of that folder over a copy of the same installation, measured in
// the same iterations (wall time: both wait for the file system). The apply
// is the whole of it: the digest and signature checked again, the archive
// unpacked with the project's ZIP reader, the executable moved aside, the
// copy, the stale clean-up and the removal of the hand-over files; the new
// program it ends with cannot start (its bytes are no program), so it
// returns instead of replacing the benchmark. The goal: within 2x.
//
// The release is signed with a throwaway key given through the test channel,
// so the benchmark needs a build with it (QV_UPDATER_TEST_CHANNEL=ON).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_row.h"
#include "bench_temp.h"
#include "update_apply.h"
#include "update_apply_release.h"
#include "update_common.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string s_Dir;

double s_since(Clock::time_point t0)
{
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

void s_shell(const std::string &cmd)
{
	if (system(cmd.c_str()) != 0) {
		fprintf(stderr, "failed: %s\n", cmd.c_str());
		abort();
	}
}

// The release and its sidecars in s_Dir/staged, signed by a key of the run.
bool s_prepare()
{
	if (!s_Dir.empty()) {
		return true;
	}
	s_Dir = benchtemp::dir("update_apply_bench");
	const std::string zip = s_Dir + "/release.zip";
	s_shell("python3 -c \"import zipfile,random\n"
	        "r=random.Random(7)\n"
	        "z=zipfile.ZipFile('" + zip + "','w',zipfile.ZIP_DEFLATED)\n"
	        "z.writestr('QorvaneVell', b'\\\\x01' * 1048640)\n"
	        "for i in range(400):\n"
	        "  n = 490000 if i % 2 else 250000\n"
	        "  data = r.randbytes(n) if i % 2 else (('line %d of file %d\\\\n' % (i, i)) * (n // 24))[:n].encode()\n"
	        "  z.writestr('data/d%d/f%d.bin' % (i % 20, i), data)\n"
	        "z.close()\"");
	qvtest::OpensslEd25519Key key;
	if (!qvtest::opensslMakeEd25519Key(s_Dir, "release", &key)) {
		return false;
	}
	const std::string digest = qvtest::sha256Raw(zip);
	const std::string sig = qvtest::signRelease(key, digest, "v0.2.0", s_Dir + "/sig");
	const std::string staged = s_Dir + "/staged";
	fs::create_directories(staged);
	fs::rename(zip, staged + "/qv.update.zip");
	return sig.size() == 64 && updapply::writeAll(staged + "/qv.update.zip.sha256", qvtest::hexBytes(digest) + "\n")
		&& updapply::writeAll(staged + "/qv.update.zip.sig", sig)
		&& updapply::writeAll(staged + "/qv.update.zip.ver", "0.2.0\nv0.2.0\n")
		&& updapply::writeTestChannel(s_Dir + "/channel.ini", key)
		&& setenv("QV_UPDATER_TEST_SETTINGS", (s_Dir + "/channel.ini").c_str(), 1) == 0;
}

// An installed older release: its program, half the new release's files in
// an older form, files the new one no longer has, and the player's saves.
void s_install(const std::string &in)
{
	std::error_code ec;
	fs::remove_all(in, ec);
	fs::create_directories(in + "/saves");
	updapply::writeAll(in + "/QorvaneVell", std::string(1048640, '\x02'));
	updapply::writeAll(in + "/saves/agent.json", "{}");
	for (int i = 0; i < 400; i += 2) {
		updapply::writeAll(in + "/data/d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin", "old");
	}
	for (int i = 0; i < 50; i++) {
		updapply::writeAll(in + "/old/o" + std::to_string(i) + ".bin", "gone");
	}
}

void BM_ApplyRelease(benchmark::State &state)
{
	if (!updaterTestChannelBuilt()) {
		state.SkipWithError("needs a build with the updater's test channel (QV_UPDATER_TEST_CHANNEL=ON)");
		return;
	}
	if (!s_prepare()) {
		state.SkipWithError("could not make the release");
		return;
	}
	const std::string staged = s_Dir + "/staged", in = s_Dir + "/install", refIn = s_Dir + "/refinstall",
					  refStage = s_Dir + "/refstage";
	double ours = 0, ref = 0;
	for (auto _ : state) {
		state.PauseTiming();
		s_install(in);
		s_install(refIn);
		std::error_code ec;
		fs::remove_all(refStage, ec);
		for (const char *f : { "qv.update.zip", "qv.update.zip.sha256", "qv.update.zip.sig", "qv.update.zip.ver" }) {
			fs::copy_file(staged + "/" + f, in + "/" + f);
		}
		s_shell("sync");
		state.ResumeTiming();

		const std::string exe = in + "/QorvaneVell";
		char *argv[] = { (char *)exe.c_str(), NULL };
		Clock::time_point t0 = Clock::now();
		s32 rc = updaterApplyPendingAt(exe.c_str(), argv);
		ours += s_since(t0);
		if (rc != 1 || fs::exists(in + "/qv.update.zip") || !fs::exists(in + "/data/d19/f399.bin")) {
			state.SkipWithError("the apply did not install the release");
			return;
		}
		t0 = Clock::now();
		s_shell("unzip -q -o '" + staged + "/qv.update.zip' -d '" + refStage + "' && cp -r '" + refStage + "/.' '" + refIn
			+ "'");
		ref += s_since(t0);
	}
	const double n = (double)state.iterations();
	state.counters["ours_ms"] = ours * 1e3 / n;
	state.counters["ref_ms"] = ref * 1e3 / n;
	state.counters["ratio"] = ours / ref;
	benchrow::row("apply release", "apply at start of a 100 MiB release (checks, unpack, copy, clean-up)",
		ours * 1e3 / n, "ms", "unzip -q + cp -r", ref * 1e3 / n, 2.0);
}
BENCHMARK(BM_ApplyRelease)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
