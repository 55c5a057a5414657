// The updater's heavy steps on a 100 MB release archive (400 files, half
// noise, half text, deflated by python3's zipfile), each beside a reference
// measured in the same run, with the ratio (ours / reference):
//
//   BM_HashReleaseArchive   sha256HashFile of the archive (read from the
//                           page cache) against OpenSSL's SHA-256 of the same
//                           bytes already in memory: the hashing limit.
//   BM_UnpackReleaseArchive extractZipToStaging into a fresh staging folder
//                           against the zlib limit: the same entries inflated
//                           by zlib straight from the archive bytes in memory,
//                           CRC-checked and written to the same file names in
//                           another fresh folder, one thread like ours.
//                           Info-ZIP's `unzip -q` (ratio_unzip) and python3's
//                           zipfile extractall are printed as peers.
//   BM_Ed25519Verify        ed25519Verify of a release signature (digest and
//                           tag) against OpenSSL's own EVP verify of the same
//                           signature with the key parsed once, timed in the
//                           same iterations; `openssl speed ed25519`'s verify
//                           rate is printed as a second peer (ratio_speed).
//
// Hashing and verifying are timed in the thread's CPU time, as `openssl
// speed` counts (on a shared machine wall time counts the waits for a core
// as well); unpacking, which waits for the file system, in wall time.
// Everything is written below a temporary folder removed at exit.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "ed25519.h"
#include "platform.h"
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

// CPU seconds the calling thread has used.
double s_cpu()
{
	return (double)platThreadCpuMicroseconds() / 1e6;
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
		double t0 = s_cpu();
		if (sha256HashFile(zip.c_str(), digest) != 0) {
			state.SkipWithError("could not hash the archive");
			return;
		}
		ours += s_cpu() - t0;
		t0 = s_cpu();
		unsigned int len = 0;
		EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
		ref += s_cpu() - t0;
	}
	state.counters["archive_MB"] = (double)bytes.size() / 1e6;
	state.counters["ours_ms"] = ours * 1e3 / (double)state.iterations();
	state.counters["ref_ms"] = ref * 1e3 / (double)state.iterations();
	state.counters["ratio"] = ours / ref;
	// Reading the file from the page cache may add a fifth to hashing the bytes in memory.
	benchrow::row("hash release archive", "sha256HashFile of the 100 MB archive (CPU time)",
		ours * 1e3 / (double)state.iterations(), "ms", "OpenSSL SHA-256 in memory", ref * 1e3 / (double)state.iterations(),
		1.2);
}
BENCHMARK(BM_HashReleaseArchive)->Iterations(5)->Unit(benchmark::kMillisecond);

u32 s_le32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

u16 s_le16(const u8 *p)
{
	return (u16)(p[0] | p[1] << 8);
}

// The zlib limit: every entry of the archive (held in memory, as python
// wrote it: no comment, no ZIP64) inflated, CRC-checked and written. Returns
// false when the archive is not what this reference understands.
bool s_zlibUnpack(const std::string &zip, const std::string &outDir)
{
	const u8 *z = (const u8 *)zip.data();
	if (zip.size() < 22 || s_le32(z + zip.size() - 22) != 0x06054b50u) {
		return false;
	}
	const u8 *eocd = z + zip.size() - 22;
	u32 count = s_le16(eocd + 10);
	const u8 *cd = z + s_le32(eocd + 16);
	std::set<std::string> made;
	std::vector<u8> out;
	for (u32 i = 0; i < count; i++) {
		if (s_le32(cd) != 0x02014b50u) {
			return false;
		}
		u16 method = s_le16(cd + 10);
		u32 crc = s_le32(cd + 16), csize = s_le32(cd + 20), usize = s_le32(cd + 24);
		u16 nlen = s_le16(cd + 28);
		std::string name((const char *)cd + 46, nlen);
		const u8 *lfh = z + s_le32(cd + 42);
		const u8 *data = lfh + 30 + s_le16(lfh + 26) + s_le16(lfh + 28);
		cd += 46 + nlen + s_le16(cd + 30) + s_le16(cd + 32);
		out.resize(usize ? usize : 1);
		if (method == 0) {
			memcpy(out.data(), data, usize);
		} else {
			z_stream zs{};
			if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
				return false;
			}
			zs.next_in = (Bytef *)data;
			zs.avail_in = csize;
			zs.next_out = out.data();
			zs.avail_out = usize;
			int rc = inflate(&zs, Z_FINISH);
			inflateEnd(&zs);
			if (rc != Z_STREAM_END || zs.total_out != usize) {
				return false;
			}
		}
		if (crc32(0, out.data(), usize) != crc) {
			return false;
		}
		std::string path = outDir + "/" + name;
		std::string parent = path.substr(0, path.rfind('/'));
		if (made.insert(parent).second) {
			std::filesystem::create_directories(parent);
		}
		FILE *f = fopen(path.c_str(), "wb");
		if (!f || fwrite(out.data(), 1, usize, f) != usize || fclose(f) != 0) {
			return false;
		}
	}
	return true;
}

void BM_UnpackReleaseArchive(benchmark::State &state)
{
	const std::string &zip = s_archive();
	std::string bytes = s_read(zip);
	double ours = 0, ref = 0, unzip = 0;
	int n = 0;
	for (auto _ : state) {
		std::string staging = s_Dir + "/staging";
		std::string limit = s_Dir + "/limit";
		std::string other = s_Dir + "/unzipped";
		s_shell("rm -rf '" + staging + "' '" + limit + "' '" + other + "'");
		char err[256];
		Clock::time_point t0 = Clock::now();
		if (extractZipToStaging(zip.c_str(), staging.c_str(), err, sizeof(err)) != 0) {
			state.SkipWithError(err);
			return;
		}
		ours += s_since(t0);
		t0 = Clock::now();
		if (!s_zlibUnpack(bytes, limit)) {
			state.SkipWithError("the zlib reference could not unpack the archive");
			return;
		}
		ref += s_since(t0);
		t0 = Clock::now();
		s_shell("unzip -q -o '" + zip + "' -d '" + other + "'");
		unzip += s_since(t0);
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
	s_shell("rm -rf '" + s_Dir + "/py'");
	state.counters["ours_ms"] = ours * 1e3 / n;
	state.counters["ref_ms"] = ref * 1e3 / n;
	state.counters["ratio"] = ours / ref;
	state.counters["unzip_ms"] = unzip * 1e3 / n;
	state.counters["ratio_unzip"] = ours / unzip;
	state.counters["python_ms"] = py * 1e3;
	benchrow::row("unpack release archive", "extractZipToStaging of the 100 MB archive", ours * 1e3 / n, "ms",
		"zlib inflate-and-write limit", ref * 1e3 / n, 1.5);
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
	// The peer keeps its parsed key and context across calls, as
	// `openssl speed` does; ours takes the raw key on every call.
	EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub, 32);
	EVP_MD_CTX *md = EVP_MD_CTX_new();
	if (!pkey || !md || EVP_DigestVerifyInit(md, nullptr, nullptr, nullptr, pkey) != 1) {
		state.SkipWithError("OpenSSL has no Ed25519 key");
		EVP_MD_CTX_free(md);
		EVP_PKEY_free(pkey);
		return;
	}
	double ours = 0, ref = 0;
	for (auto _ : state) {
		double t0 = s_cpu();
		for (int i = 0; i < 16; i++) {
			if (ed25519Verify(sig, msg, 38, pub) != 1) {
				state.SkipWithError("the signature did not verify");
				break;
			}
		}
		ours += s_cpu() - t0;
		t0 = s_cpu();
		for (int i = 0; i < 16; i++) {
			if (EVP_DigestVerify(md, sig, 64, msg, 38) != 1) {
				state.SkipWithError("OpenSSL did not verify the signature");
				break;
			}
		}
		ref += s_cpu() - t0;
	}
	EVP_MD_CTX_free(md);
	EVP_PKEY_free(pkey);
	double calls = 16.0 * (double)state.iterations();
	double speedRate = s_opensslVerifyRate();
	state.counters["ours_us"] = ours * 1e6 / calls;
	state.counters["ref_us"] = ref * 1e6 / calls;
	state.counters["ratio"] = ours / ref;
	state.counters["speed_us"] = speedRate > 0 ? 1e6 / speedRate : 0;
	state.counters["ratio_speed"] = speedRate > 0 ? ours / calls * speedRate : 0;
	benchrow::row("verify release signature", "ed25519Verify of a release signature (CPU time)", ours * 1e6 / calls,
		"us", "OpenSSL EVP verify", ref * 1e6 / calls, 1.5);
}
BENCHMARK(BM_Ed25519Verify)->Unit(benchmark::kMicrosecond);

} // namespace
