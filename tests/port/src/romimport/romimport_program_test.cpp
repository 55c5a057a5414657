// The program with a fixture ROM, as a player starts it: "--extract-assets-only"
// writes and verifies every file and segment, a second start writes nothing,
// a corrupted copy is quarantined and repaired (also without its sidecar),
// a later start reads only the parts of the image it uses and leaves the
// same files;
// wrong, missing and oversized images end the program with exit code 1; the
// program links the real import, not the core's null forms.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

std::string program()
{
	return romtest::binaryDir() + "/bin/QorvaneVell";
}

/* Runs the program in <cwd>/<dir> with that folder as its base; returns the exit code. */
int run(const std::string &dir, const std::string &args, std::string *log, int seconds = 120,
		const std::string &wrapper = "")
{
	const std::string base = romtest::cwd() + "/" + dir;
	// The console gets every log line and, without a display, the message boxes.
	const std::string cmd = "cd '" + base + "' && timeout " + std::to_string(seconds) + " " + wrapper + "'" + program() +
			"' --basedir '" + base +
			"' --savedir ./save " + args + " > out.txt 2>&1";
	const int rc = romtest::sh(cmd);
	*log = romtest::readText(base + "/out.txt");
	return rc;
}

size_t count(const std::string &hay, const std::string &needle)
{
	size_t n = 0;
	for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
		n++;
	}
	return n;
}

TEST(RomImportProgram, ExtractAssetsOnlyWritesVerifiesAndRepairs)
{
	const std::string base = romtest::cwd() + "/prog_extract";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	std::string sum;
	ASSERT_EQ(0, romtest::sh("sha256sum '" + base + "/qv.ntsc-final.z64'", &sum));

	std::string log;
	ASSERT_EQ(0, run("prog_extract", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "ROM: SHA-256 " + sum.substr(0, 64))) << log;
	EXPECT_EQ(1u, count(log, "ROMEXTRACT: complete. wrote=39, skipped_existing=0, skipped_empty=2008, failed=0"));
	EXPECT_EQ(1u, count(log, "ROMEXTRACT.SEGS: complete. wrote=26, skipped_existing=0, skipped_empty=1, failed=0"));
	EXPECT_EQ(1u, count(log, "DATA INTEGRITY: 65 validated, 0 re-extracted, 0 unrecoverable"));
	EXPECT_EQ(1u, count(log, "ROMRELEASE: g_RomFile released."));
	std::string files;
	romtest::sh("cd '" + base + "/data/ntsc-final' && ls files | wc -l && ls segs | wc -l", &files);
	EXPECT_EQ("78\n52\n", files);
	// Every sidecar holds what sha256sum computes of its file.
	std::string check;
	EXPECT_EQ(0, romtest::sh("cd '" + base + "/data/ntsc-final' && for f in files/*.bin segs/*.bin; do "
			"test \"$(sha256sum < \"$f\" | cut -c1-64)\" = \"$(cut -c1-64 \"$f.sha256\")\" || echo BAD $f; done",
			&check));
	EXPECT_EQ("", check);

	ASSERT_EQ(0, run("prog_extract", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "ROMEXTRACT: complete. wrote=0, skipped_existing=39, skipped_empty=2008, failed=0"));
	EXPECT_EQ(1u, count(log, "ROMEXTRACT.SEGS: complete. wrote=0, skipped_existing=26, skipped_empty=1, failed=0"));
	EXPECT_EQ(1u, count(log, "ROMEXTRACT.VERIFY: verified=39, corrected=0"));

	// A corrupted copy of the same size: quarantined, rewritten, reported.
	Bytes b = readBytes(base + "/data/ntsc-final/files/Zfile30.bin");
	b[3] ^= 1;
	writeBytes(base + "/data/ntsc-final/files/Zfile30.bin", b);
	ASSERT_EQ(0, run("prog_extract", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "LOUDFAIL.LOAD: SHA-256 mismatch on \"data/ntsc-final/files/Zfile30.bin\""));
	EXPECT_EQ(1u, count(log, "DATA INTEGRITY: 64 validated, 1 re-extracted, 0 unrecoverable"));
	std::string q;
	romtest::sh("ls '" + base + "/data/_quarantine/ntsc-final'", &q);
	EXPECT_NE(std::string::npos, q.find("_Zfile30.bin")) << q;
	EXPECT_EQ(b.size(), readBytes(base + "/data/ntsc-final/files/Zfile30.bin").size());
	EXPECT_NE(b, readBytes(base + "/data/ntsc-final/files/Zfile30.bin"));
}

/* Copies corrupted and stripped of their sidecars come back as the ROM's bytes. */
TEST(RomImportProgram, ACorruptedCopyWithoutItsSidecarIsRepairedOnTheNextStart)
{
	const std::string base = romtest::cwd() + "/prog_nosidecar";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
	RomImageBuilder img = romStandardImage();
	img.addFile("copyright", noiseBytes(3000, 7)); // a file with a segment's base name
	writeBytes(base + "/qv.ntsc-final.z64", img.build());
	std::string log;
	ASSERT_EQ(0, run("prog_nosidecar", "--extract-assets-only", &log)) << log;

	const std::string file = base + "/data/ntsc-final/files/copyright.bin";
	const std::string seg = base + "/data/ntsc-final/segs/copyright.bin";
	const Bytes goodFile = readBytes(file), goodSeg = readBytes(seg);
	ASSERT_FALSE(goodFile.empty());
	ASSERT_FALSE(goodSeg.empty());
	Bytes badFile = goodFile, badSeg = goodSeg;
	badFile[100] ^= 1;
	badSeg[1] ^= 1;
	writeBytes(file, badFile);
	writeBytes(seg, badSeg);
	ASSERT_EQ(0, romtest::sh("rm '" + file + ".sha256' '" + seg + ".sha256'"));

	ASSERT_EQ(0, run("prog_nosidecar", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "ROMEXTRACT.VERIFY: verified=39, corrected=1, baselined=0, skipped_empty=2007, failed=0"))
			<< log;
	EXPECT_EQ(1u, count(log, "ROMEXTRACT.SEGS.VERIFY: verified=25, corrected=1, baselined=0, skipped_empty=1, failed=0"));
	EXPECT_EQ(1u, count(log, "DATA INTEGRITY: 64 validated, 2 re-extracted, 0 unrecoverable"));
	EXPECT_EQ(goodFile, readBytes(file));
	EXPECT_EQ(goodSeg, readBytes(seg));
	EXPECT_EQ(sha256Hex(goodFile) + "\n", romtest::readText(file + ".sha256"));
	EXPECT_EQ(sha256Hex(goodSeg) + "\n", romtest::readText(seg + ".sha256"));
	// Both corrupted copies are kept, though they share a base name.
	std::string q;
	romtest::sh("cd '" + base + "/data/_quarantine/ntsc-final' && ls | grep -c '_copyright.bin$' && cat * | sha256sum", &q);
	Bytes both = badFile;
	both.insert(both.end(), badSeg.begin(), badSeg.end());
	Bytes swapped = badSeg;
	swapped.insert(swapped.end(), badFile.begin(), badFile.end());
	EXPECT_TRUE(q == "2\n" + sha256Hex(both) + "  -\n" || q == "2\n" + sha256Hex(swapped) + "  -\n") << q;

	ASSERT_EQ(0, run("prog_nosidecar", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "DATA INTEGRITY: 66 validated, 0 re-extracted, 0 unrecoverable"));
}

/* The bytes the start read from the ROM file, from its release line; -1 when it logged none. */
long romBytesRead(const std::string &log)
{
	const std::string key = "ROMRELEASE: ";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		const size_t of = log.find(" of the image's 33554432 bytes were read from the file", at);
		const size_t eol = log.find('\n', at);
		if (of != std::string::npos && (eol == std::string::npos || of < eol)) {
			return std::stol(log.substr(at + key.size(), of - at - key.size()));
		}
	}
	return -1;
}

/*
 * Every file under the folder with its SHA-256, sorted by name; without the
 * exporters' failure records, which fingerprint the folders they read by
 * their times (a rewritten copy is newer, whatever it holds).
 */
std::string treeDigest(const std::string &dir)
{
	std::string out;
	romtest::sh("cd '" + dir + "' && find . -type f ! -name .qvextract-failed | LC_ALL=C sort | xargs -d '\\n' sha256sum",
			&out);
	return out;
}

/*
 * A start whose digest comes from the cache reads only the parts of the image
 * it uses, and what it leaves on disk is what a start that read the whole
 * image leaves, also where it repairs, rewrites and baselines copies.
 */
TEST(RomImportProgram, ALaterStartReadsOnlyWhatItUsesAndRepairsAsAWholeReadDoes)
{
	const std::string base = romtest::cwd() + "/prog_lazy";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
	RomImageBuilder img = romStandardImage();
	img.addFile("copyright", noiseBytes(3000, 7));
	writeBytes(base + "/qv.ntsc-final.z64", img.build());
	// Settled long ago, so the first start records its digest.
	ASSERT_EQ(0, romtest::sh("touch -d '@1700000000' '" + base + "/qv.ntsc-final.z64'"));
	const std::string data = base + "/data/ntsc-final";

	std::string log;
	ASSERT_EQ(0, run("prog_lazy", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "ROM: digest recorded for the next start"));
	EXPECT_EQ(33554432L, romBytesRead(log)) << log;
	const std::string whole = treeDigest(data);
	ASSERT_NE(std::string::npos, whole.find("files/Zfile30.bin")) << whole;

	ASSERT_EQ(0, run("prog_lazy", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "ROM: digest from the cache (size, time, inode and device unchanged)"));
	EXPECT_EQ(1u, count(log, "ROMEXTRACT.VERIFY: verified=40, corrected=0, baselined=0"));
	const long untouched = romBytesRead(log);
	RecordProperty("later_start_rom_bytes_read", std::to_string(untouched));
	EXPECT_GT(untouched, 0L);
	EXPECT_LT(untouched, 33554432L / 2) << "a start that finds everything in place reads under half the image";
	// The animation segment comes converted from its stamped copy: none of its bytes are read from the image.
	EXPECT_EQ(1u, count(log, "ROM: segment animations taken converted from its extracted copy")) << log;
	const long animBytes = (long)readBytes(data + "/segs/animations.bin").size();
	EXPECT_GT(animBytes, 0L);
	EXPECT_LE(untouched, 33554432L - animBytes);
	EXPECT_EQ(whole, treeDigest(data));

	// A file corrupted, a file and a segment without a converter gone, a
	// segment corrupted without its sidecar: each comes back byte for byte
	// from the parts of the image read for it.
	Bytes b = readBytes(data + "/files/Zfile30.bin");
	b[3] ^= 1;
	writeBytes(data + "/files/Zfile30.bin", b);
	Bytes seg = readBytes(data + "/segs/copyright.bin");
	seg[1] ^= 1;
	writeBytes(data + "/segs/copyright.bin", seg);
	ASSERT_EQ(0, romtest::sh("cd '" + data + "' && rm files/copyright.bin segs/sfxtbl.bin segs/copyright.bin.sha256"));
	ASSERT_EQ(0, run("prog_lazy", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "ROM: digest from the cache (size, time, inode and device unchanged)"));
	EXPECT_EQ(1u, count(log, "ROMEXTRACT: complete. wrote=1,"));
	EXPECT_EQ(1u, count(log, "ROMEXTRACT.SEGS: complete. wrote=1,"));
	EXPECT_EQ(1u, count(log, "DATA INTEGRITY: 64 validated, 2 re-extracted, 0 unrecoverable")) << log;
	const long repaired = romBytesRead(log);
	EXPECT_GT(repaired, untouched);
	EXPECT_LT(repaired, 33554432L);
	EXPECT_EQ(whole, treeDigest(data));

	// Without its stamp the segment is read and converted from the image
	// again, and the stamp comes back; a copy damaged under its stamp (its
	// sidecar kept) is refused by the stamp's digest, converted from the
	// image and repaired byte for byte.
	const std::string stamp = base + "/save/rom-segment-animations.stamp";
	ASSERT_EQ(0, romtest::sh("rm '" + stamp + "'"));
	ASSERT_EQ(0, run("prog_lazy", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(0u, count(log, "ROM: segment animations taken converted from its extracted copy"));
	// The image is read in 64 KiB chunks: the segment's first and last may be read for its neighbours anyway.
	EXPECT_GE(romBytesRead(log), untouched + animBytes - 2 * 65536);
	EXPECT_EQ(0, romtest::sh("test -s '" + stamp + "'"));
	// A damaged copy whose time was put back still matches its stamp: it is
	// taken, found wrong by verification and repaired from the image's own
	// converted bytes, never from itself.
	for (const bool keepTime : { false, true }) {
		SCOPED_TRACE(keepTime ? "time kept" : "time changed");
		const std::string animPath = data + "/segs/animations.bin";
		ASSERT_EQ(0, romtest::sh("touch -r '" + animPath + "' '" + base + "/anim.time'"));
		Bytes anim = readBytes(animPath);
		anim[anim.size() / 2] ^= 1;
		writeBytes(animPath, anim);
		if (keepTime) {
			ASSERT_EQ(0, romtest::sh("touch -r '" + base + "/anim.time' '" + animPath + "'"));
		}
		ASSERT_EQ(0, run("prog_lazy", "--extract-assets-only", &log)) << log;
		EXPECT_EQ(keepTime ? 1u : 0u, count(log, "ROM: segment animations taken converted from its extracted copy"));
		EXPECT_EQ(keepTime ? 1u : 0u, count(log, "ROM: segment animations converted from the image to repair its copy"));
		EXPECT_EQ(1u, count(log, "SHA-256 mismatch on seg \"data/ntsc-final/segs/animations.bin\"")) << log;
		EXPECT_EQ(whole, treeDigest(data));
	}
	ASSERT_EQ(0, run("prog_lazy", "--extract-assets-only", &log)) << log;
	EXPECT_EQ(1u, count(log, "ROM: segment animations taken converted from its extracted copy")) << log;
	EXPECT_EQ(untouched, romBytesRead(log));
	EXPECT_EQ(whole, treeDigest(data));
}

/* Sparse files named as the ROM: refused by their size, with little memory. */
TEST(RomImportProgram, OversizedRomFilesAreRefusedWithoutReadingThem)
{
	const std::string base = romtest::cwd() + "/prog_oversized";
	for (const char *size : { "1536M", "3G" }) {
		SCOPED_TRACE(size);
		romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
		ASSERT_EQ(0, romtest::sh(std::string("truncate -s ") + size + " '" + base + "/qv.ntsc-final.z64'"));
		std::string log;
		EXPECT_EQ(1, run("prog_oversized", "--extract-assets-only", &log, 60, "/usr/bin/time -v -o time.txt "));
		const std::string got = std::string(size) == "3G" ? "3221225472" : "1610612736";
		EXPECT_EQ(1u, count(log, "FATAL: Wrong ROM file.\nROM size does not match: expected: 33554432, got: " + got + "."))
				<< log;
		EXPECT_EQ(0u, count(log, "ROM File Missing"));
		const std::string t = romtest::readText(base + "/time.txt");
		const size_t at = t.find("Maximum resident set size (kbytes): ");
		ASSERT_NE(std::string::npos, at) << t;
		const long kb = std::stol(t.substr(at + 36));
		EXPECT_LT(kb, 256L * 1024) << "peak memory in KiB";
	}
}

/* Every weak null form of the core has its real definition in the program. */
TEST(RomImportProgram, TheProgramLinksTheRealImportNotTheNullForms)
{
	std::string weak;
	ASSERT_EQ(0, romtest::sh("nm -A '" + romtest::binaryDir() + "/libqv_core.a' 2>/dev/null | grep 'romimport_null.cpp.o:' | "
			"awk '$2 ~ /^[WV]$/ {print $3}' | sort", &weak));
	ASSERT_NE(std::string::npos, weak.find("romdataInit\n")) << weak;
	std::string program_syms;
	ASSERT_EQ(0, romtest::sh("nm '" + program() + "' | awk 'NF == 3 {print $3, $2}' | sort", &program_syms));
	std::map<std::string, std::string> kind;
	std::istringstream ps(program_syms);
	std::string name, type;
	while (ps >> name >> type) {
		kind[name] = type;
	}
	std::istringstream ws(weak);
	int checked = 0;
	while (ws >> name) {
		const std::string &k = kind[name];
		EXPECT_TRUE(k.size() == 1 && std::string("TDBR").find(k) != std::string::npos) << name << " is '" << k << "'";
		checked++;
	}
	EXPECT_GE(checked, 20);
	EXPECT_EQ("T", kind["romdataInit"]);
}

TEST(RomImportProgram, WrongAndMissingImagesEndWithExitCode1)
{
	const std::string base = romtest::cwd() + "/prog_wrong";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
	std::string log;
	EXPECT_EQ(1, run("prog_wrong", "--extract-assets-only", &log, 30));
	EXPECT_EQ(1u, count(log, "ROM: Could not open qv.ntsc-final.z64 in " + base)) << log;
	EXPECT_EQ(1u, count(log, "ROM File Missing: Qorvane Vell Tovan ROM not found."));
	EXPECT_NE(std::string::npos, romtest::readText(base + "/README.txt").find("    qv.ntsc-final.z64\n"));

	RomImageBuilder img;
	img.addFile("x", noiseBytes(10, 1));
	writeBytes(base + "/qv.ntsc-final.z64", img.build(RomKnob::ByteSwapped));
	EXPECT_EQ(1, run("prog_wrong", "--extract-assets-only", &log, 30));
	EXPECT_EQ(1u, count(log, "FATAL: Wrong ROM file.\nROM header does not match.\nEnsure that you have the correct "
							 "NTSC v1.1 ROM in z64 format.")) << log;
	EXPECT_FALSE(romtest::exists(base + "/data/ntsc-final/files"));
}

/*
 * Every refused image, with the window and its boot overlay up and headless:
 * exit code 1 with the refusal text, shown once by the main thread, and no
 * crash or signal. The refusal is raised on the boot worker while the main
 * thread draws; a worker that ended the process itself pulled the GL driver
 * from under the drawing.
 */
TEST(RomImportProgram, RefusedImagesEndWithTheirReasonAndNeverCrash)
{
	struct Case {
		const char *name;
		Bytes image;
		std::string text; // the fatal message, after "FATAL: "
	};
	const std::string wrong = "Wrong ROM file.\n";
	const std::string advice = "\nEnsure that you have the correct NTSC v1.1 ROM in z64 format.";
	Bytes truncated = romStandardImage().build();
	truncated.resize(16u << 20);
	Bytes garbage = romStandardImage().build();
	const Bytes noise = noiseBytes(garbage.size() - 0x194B20, 5);
	std::copy(noise.begin(), noise.end(), garbage.begin() + 0x194B20);
	const Case cases[] = {
		{ "zero-filled", Bytes(32u << 20, 0), wrong + "ROM header does not match." + advice },
		{ "title flipped", romStandardImage().build(RomKnob::WrongTitle), wrong + "ROM header does not match." + advice },
		{ "byte-swapped", romStandardImage().build(RomKnob::ByteSwapped), wrong + "ROM header does not match." + advice },
		{ "PK start", romStandardImage().build(RomKnob::ArchivePK),
				wrong + "Your ROM is in an archive file. Please extract it." + advice },
		{ "broken deflate", romStandardImage().build(RomKnob::CorruptDeflate), "Could not inflate data segment." },
		{ "too-small data segment", romStandardImage().build(RomKnob::DataSegmentTooSmall),
				wrong + "Data segment too small (163840), need at least 163968." + advice },
		{ "truncated", truncated, wrong + "ROM size does not match: expected: 33554432, got: 16777216." + advice },
		{ "empty", Bytes(), wrong + "The ROM file qv.ntsc-final.z64 is empty (0 bytes); the image is 33554432 bytes."
				+ advice },
		{ "garbage tables", garbage, wrong + "The ROM's tables are damaged: its segments animations, sfxctl, seqctl "
				"cannot be read (see the warnings above)." + advice },
	};
	const std::string base = romtest::cwd() + "/prog_refused";
	// The smoke harness keeps the message box away (it would wait for a click); its exit comes far too late.
	const char *display = getenv("DISPLAY");
	const std::string windowed = std::string(display && *display ? "" : "xvfb-run -a -s '-screen 0 1280x1024x24' ")
		+ "env -u SDL_VIDEODRIVER -u QV_HEADLESS ASAN_OPTIONS=detect_leaks=0 ";
	for (const Case &c : cases) {
		for (const bool window : { true, false }) {
			SCOPED_TRACE(std::string(c.name) + (window ? ", window" : ", headless"));
			romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
			writeBytes(base + "/qv.ntsc-final.z64", c.image);
			std::ofstream(base + "/smoke.json") << "{\"scenario_name\":\"refused\",\"fixed_step\":true,\"seed\":1,"
												   "\"timeout_seconds\":60,\"input_sequence\":[{\"at_frame\":100000,"
												   "\"type\":\"exit\"}]}";
			std::string log;
			const int rc = window ? run("prog_refused", "--no-update-check --smoke '" + base + "/smoke.json'", &log, 60,
										windowed)
								  : run("prog_refused", "--no-update-check", &log, 60, "env QV_HEADLESS=1 ");
			EXPECT_EQ(1, rc) << log;
			EXPECT_EQ(1u, count(log, "FATAL: " + c.text)) << log;
			// Headless, the box's text goes to standard error, once, from the main thread.
			EXPECT_EQ(window ? 0u : 1u, count(log, "Fatal error: " + c.text)) << log;
			if (window) {
				EXPECT_EQ(1u, count(log, "BOOT_OVERLAY: ready")) << log;
			}
			for (const char *crash : { "Crashed", "ACCESS_VIOLATION", "AddressSanitizer", "runtime error:" }) {
				EXPECT_EQ(0u, count(log, crash)) << log;
			}
			if (strcmp(c.name, "garbage tables") != 0) { // found only once its segments were read
				EXPECT_FALSE(romtest::exists(base + "/data/ntsc-final/segs")) << "a refused image extracts nothing";
			}
		}
	}
}

} // namespace
