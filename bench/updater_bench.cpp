// The updater's heavy steps on a 100 MB release archive (400 files, half
// noise, half text, deflated by python3's zipfile), each beside a reference
// measured in the same run, with the ratio (ours / reference):
//
//   BM_HashReleaseArchive   sha256HashFile of the archive (read from the
//                           page cache) against OpenSSL's SHA-256 of the same
//                           bytes already in memory: the hashing limit.
//   BM_UnpackReleaseArchive extractZipToStaging into a fresh staging folder
//                           against Info-ZIP's `unzip -q` of the same archive
//                           into another (python3's zipfile extractall is
//                           printed as a second peer).
//   BM_Ed25519Verify        ed25519Verify of a release signature (digest and
//                           tag) against `openssl speed ed25519`'s verify rate.
//
// Everything is written below a temporary folder removed at exit.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_temp.h"
#include "ed25519.h"
#include "sha256.h"
#include "updater.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string s_Dir;
std::string s_Zip;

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

const std::string &s_archive()
{
	if (!s_Zip.empty()) {
		return s_Zip;
	}
	s_Dir = benchtemp::dir("updater_bench");
	s_Zip = s_Dir + "/release.zip";
	s_shell("python3 -c \"import zipfile,random\n"
	        "r=random.Random(7)\n"
	        "z=zipfile.ZipFile('" + s_Zip + "','w',zipfile.ZIP_DEFLATED)\n"
	        "z.writestr('QorvaneVell', b'#' * 1048640)\n"
	        "for i in range(400):\n"
	        "  n = 490000 if i % 2 else 250000\n"
	        "  data = r.randbytes(n) if i % 2 else (('line %d of file %d\\\\n' % (i, i)) * (n // 24))[:n].encode()\n"
	        "  z.writestr('data/d%d/f%d.bin' % (i % 20, i), data)\n"
	        "z.close()\"");
	return s_Zip;
}

std::string s_read(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

void BM_HashReleaseArchive(benchmark::State &state)
{
	const std::string &zip = s_archive();
	std::string bytes = s_read(zip);
	u8 digest[32];
	double ours = 0, ref = 0;
	for (auto _ : state) {
		Clock::time_point t0 = Clock::now();
		if (sha256HashFile(zip.c_str(), digest) != 0) {
			state.SkipWithError("could not hash the archive");
			return;
		}
		ours += s_since(t0);
		t0 = Clock::now();
		unsigned int len = 0;
		EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
		ref += s_since(t0);
	}
	state.counters["archive_MB"] = (double)bytes.size() / 1e6;
	state.counters["ours_ms"] = ours * 1e3 / (double)state.iterations();
	state.counters["ref_ms"] = ref * 1e3 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
}
BENCHMARK(BM_HashReleaseArchive)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_UnpackReleaseArchive(benchmark::State &state)
{
	const std::string &zip = s_archive();
	double ours = 0, ref = 0;
	int n = 0;
	for (auto _ : state) {
		std::string staging = s_Dir + "/staging";
		std::string other = s_Dir + "/unzipped";
		s_shell("rm -rf '" + staging + "' '" + other + "'");
		char err[256];
		Clock::time_point t0 = Clock::now();
		if (extractZipToStaging(zip.c_str(), staging.c_str(), err, sizeof(err)) != 0) {
			state.SkipWithError(err);
			return;
		}
		ours += s_since(t0);
		t0 = Clock::now();
		s_shell("unzip -q -o '" + zip + "' -d '" + other + "'");
		ref += s_since(t0);
		n++;
	}
	FILE *p = popen(("python3 -c \"import zipfile,time\nt=time.perf_counter()\nzipfile.ZipFile('" + zip
		+ "').extractall('" + s_Dir + "/py')\nprint(time.perf_counter()-t)\"").c_str(), "r");
	double py = 0;
	if (p) {
		if (fscanf(p, "%lf", &py) != 1) {
			py = 0;
		}
		pclose(p);
	}
	state.counters["ours_ms"] = ours * 1e3 / n;
	state.counters["ref_ms"] = ref * 1e3 / n;
	state.counters["ratio"] = ours / ref;
	state.counters["python_ms"] = py * 1e3;
}
BENCHMARK(BM_UnpackReleaseArchive)->Iterations(3)->Unit(benchmark::kMillisecond);

// verify/s that `openssl speed ed25519` reports on this machine.
double s_opensslVerifyRate()
{
	FILE *p = popen("openssl speed -seconds 2 ed25519 2>/dev/null", "r");
	double rate = 0;
	char line[512];
	while (p && fgets(line, sizeof(line), p)) {
		double sign = 0, verify = 0, signRate = 0, verifyRate = 0;
		if (sscanf(line, " 253 bits EdDSA (Ed25519) %lfs %lfs %lf %lf", &sign, &verify, &signRate, &verifyRate) == 4) {
			rate = verifyRate;
		}
	}
	if (p) {
		pclose(p);
	}
	return rate;
}

void BM_Ed25519Verify(benchmark::State &state)
{
	u8 priv[32], pub[32], sig[64];
	u8 msg[32 + 63];
	if (ed25519GenerateKeypair(priv, pub) != 1) {
		state.SkipWithError("no key");
		return;
	}
	sha256Hash("release", 7, msg);
	memcpy(msg + 32, "v0.2.0", 6);
	ed25519Sign(priv, msg, 38, sig);
	Clock::time_point t0 = Clock::now();
	for (auto _ : state) {
		if (ed25519Verify(sig, msg, 38, pub) != 1) {
			state.SkipWithError("the signature did not verify");
			return;
		}
	}
	double ours = s_since(t0) / (double)state.iterations();
	double refRate = s_opensslVerifyRate();
	state.counters["ours_us"] = ours * 1e6;
	state.counters["ref_us"] = refRate > 0 ? 1e6 / refRate : 0;
	state.counters["ratio"] = refRate > 0 ? ours * refRate : 0;
}
BENCHMARK(BM_Ed25519Verify)->Unit(benchmark::kMicrosecond);

} // namespace
