// The program with a fixture ROM, as a player starts it: "--extract-assets-only"
// writes and verifies every file and segment, a second start writes nothing,
// a corrupted copy is quarantined and repaired; wrong and missing images end
// the program with exit code 1.
#include <gtest/gtest.h>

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
int run(const std::string &dir, const std::string &args, std::string *log, int seconds = 120)
{
	const std::string base = romtest::cwd() + "/" + dir;
	// The console gets every log line and, without a display, the message boxes.
	const std::string cmd = "cd '" + base + "' && timeout " + std::to_string(seconds) + " '" + program() + "' --basedir '" + base +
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

} // namespace
