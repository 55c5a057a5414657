// The program's typed archives against their sidecars, on the fixture image
// with console models in every free file number: one flipped byte in a
// mesh, a weapon, each kind of animation and a texture archive is found at
// the next start, the damaged copy is quarantined and the archive written
// again byte for byte; archives carrying an older exporter's format are
// written again for that exporter alone, every other family answered from
// its stamp.
#include <gtest/gtest.h>

#include <stdio.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "console_model.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

bool has(const std::string &log, const std::string &text)
{
	return log.find(text) != std::string::npos;
}

std::string listing(const std::string &dir)
{
	std::string out;
	romtest::sh("cd '" + dir + "' && find . -type f -printf '%p %s %T@\\n' | sort | md5sum", &out);
	return out;
}

/* The first archive of a folder whose name starts with prefix and ends with ext. */
std::string firstArchive(const std::string &dir, const std::string &prefix, const std::string &ext)
{
	std::vector<std::string> names;
	for (const auto &e : std::filesystem::directory_iterator(dir)) {
		const std::string n = e.path().filename().string();
		if (n.compare(0, prefix.size(), prefix) == 0 && n.size() > ext.size() &&
				n.compare(n.size() - ext.size(), ext.size(), ext) == 0) {
			names.push_back(n);
		}
	}
	std::sort(names.begin(), names.end());
	return names.empty() ? "" : dir + "/" + names.front();
}

TEST(ArchiveRepairProgram, AFlippedByteInEachTypedArchiveIsQuarantinedAndWrittenAgainAnOlderFormatOnlyForItsExporter)
{
	const std::string base = romtest::cwd() + "/archive_repair_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	RomImageBuilder b = romStandardImage();
	const Bytes model = consolemodel::sampleConsoleModel().bytes;
	while ((int)b.files().size() < 1940) {
		b.addFile("", model);
	}
	writeBytes(base + "/qv.ntsc-final.z64", b.build());
	const std::string data = base + "/data/ntsc-final";

	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	struct Damaged {
		const char *verifyName;
		std::string path;
		Bytes good;
	};
	std::vector<Damaged> damaged = {
		{ "qvmesh", data + "/meshes/base_model_cartridge_blue.qvmesh", {} },
		{ "qvweapon", firstArchive(data + "/weapons", "base_", ".qvweapon"), {} },
		{ "qvanim", firstArchive(data + "/animations", "base_invanim_", ".qvanim"), {} },
		{ "qvanim_chr", firstArchive(data + "/animations", "base_animation_", ".qvanim"), {} },
		{ "qvtexture", firstArchive(data + "/textures", "base_", ".qvtexture"), {} },
	};
	for (Damaged &d : damaged) {
		ASSERT_TRUE(romtest::exists(d.path)) << d.verifyName << " " << d.path;
		ASSERT_TRUE(romtest::exists(d.path + ".sha256")) << d.path;
		d.good = readBytes(d.path);
		ASSERT_GT(d.good.size(), 64u) << d.path;
		Bytes bad = d.good;
		bad[bad.size() / 2] ^= 0x01;
		writeBytes(d.path, bad);
		// The folders' fingerprints keep whole seconds of their newest file: damage written in the same second as
		// the extraction's last write would leave them as they were, so the copy is dated clear of that second.
		std::filesystem::last_write_time(d.path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(2));
	}

	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	for (const Damaged &d : damaged) {
		SCOPED_TRACE(d.path);
		const size_t at = log.find(std::string("ROMEXTRACT.ARCHIVES.VERIFY: ") + d.verifyName + " verified=");
		ASSERT_NE(std::string::npos, at) << log;
		const std::string line = log.substr(at, log.find('\n', at) - at);
		EXPECT_TRUE(has(line, " corrected=1, outdated=0, unsealed=0, failed=0")) << line;
		EXPECT_TRUE(has(log, "ROMEXTRACT.ARCHIVE: \"" + d.path + "\" does not match its digest")) << log;
		EXPECT_EQ(d.good, readBytes(d.path));
	}
	std::string quarantined;
	romtest::sh("ls '" + base + "/data/_quarantine/ntsc-final' | wc -l", &quarantined);
	EXPECT_EQ("5\n", quarantined);
	// The rewritten archives load: the walker registers every mesh and weapon it finds.
	const std::string meshes = std::to_string(std::distance(std::filesystem::directory_iterator(data + "/meshes"),
											  std::filesystem::directory_iterator{}) / 2);
	EXPECT_TRUE(has(log, "LOADER.UNIVERSAL.OK: kind=mesh scanned=" + meshes + " registered=" + meshes)) << log;

	// The textures carry an older exporter's format, as a build before a change of it left them.
	const std::string textures = data + "/textures";
	ASSERT_EQ(0, romtest::sh("cd '" + textures + "' && for f in *.qvtexture.sha256; do "
							 "sed -i '2s/.*/qvtexture_png_v0_older/' \"$f\"; done && "
							 "sed -i 's/^kind=.*/kind=qvtexture_png_v0_older/' .qvextract-cache"));
	const std::string meshesBefore = listing(data + "/meshes"), weaponsBefore = listing(data + "/weapons");
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "ROMEXTRACT.ARCHIVES.VERIFY: qvtexture verified=0, corrected=0, outdated=3503, unsealed=0, "
						 "failed=0"))
			<< log;
	EXPECT_TRUE(has(log, "romextract qvtexture: written=3503 skipped=0 failed=0")) << log;
	EXPECT_TRUE(has(log, "romextract qvmesh: written=0")) << log;
	EXPECT_TRUE(has(log, "romextract qvweapon: written=0 skipped=")) << log;
	EXPECT_FALSE(has(log, "ROMEXTRACT.ARCHIVES.VERIFY: qvmesh")) << log;
	EXPECT_FALSE(has(log, "ROMEXTRACT.ARCHIVES.VERIFY: qvweapon")) << log;
	EXPECT_EQ(meshesBefore, listing(data + "/meshes"));
	EXPECT_EQ(weaponsBefore, listing(data + "/weapons"));
	std::string format;
	romtest::sh("sed -n 2p '" + damaged.back().path + ".sha256'", &format);
	EXPECT_EQ("qvtexture_png_v1_decoded_rom_rgba_manifest_texture_file\n", format);

	// A start after that changes nothing, and the folders the stamps vouch for are not hashed.
	const std::string all = listing(data);
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_EQ(all, listing(data));
	for (const char *name : { "qvmesh", "qvweapon", "qvtexture" }) {
		EXPECT_FALSE(has(log, std::string("ROMEXTRACT.ARCHIVES.VERIFY: ") + name + " ")) << name;
	}
	EXPECT_TRUE(has(log, "ROMEXTRACT.ARCHIVES.VERIFY: qvanim verified=110, corrected=0")) << log;
}

} // namespace
