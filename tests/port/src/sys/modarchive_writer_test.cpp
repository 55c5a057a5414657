// The ZIP writer: its output checked by unzip -t, python3's zipfile and the
// reader; refused names, limits, abort and the temporary file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "modarchive.h"
#include "zip_fixture.h"

namespace {

// True for folders as well as files; any stat failure counts as absent.
bool exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

TEST(ModArchiveWriter, OutputPassesOtherToolsAndReadsBackInOrder)
{
	struct Item {
		std::string name;
		std::string data;
	};
	// Each item stands for a case: short text, a long run, noise that does not shrink, no data, a
	// folder name, and a large mix of noise and run. The checks below use these positions, so a
	// change in order must be carried through to them.
	std::vector<Item> items = {
		{ "mod.json", "{\"id\":\"wr.round\"}\n" },
		{ "textures/run.tex", std::string(1000, 'A') },
		{ "textures/noise.tex", zipfix::noise(100, 7) },
		{ "empty.txt", "" },
		{ "maps/", "" },
		{ "big/level.bin", zipfix::noise(300000, 9) + std::string(300000, 'q') },
	};
	// A file left by an earlier run would break the check that the target does not exist before
	// the finish.
	remove("wr_round.zip");
	mod_archive_writer_t *w = modArchiveBegin("wr_round.zip");
	ASSERT_NE(w, nullptr);
	for (const Item &it : items) {
		ASSERT_EQ(modArchiveAddFileMem(w, it.name.c_str(), it.data.data(), (u32)it.data.size()), 0) << it.name;
	}
	modArchiveSetComment(w, "made by the writer");
	// Until the finish, the data sits under the target's name plus .tmp.
	EXPECT_TRUE(exists("wr_round.zip.tmp"));
	EXPECT_FALSE(exists("wr_round.zip"));
	ASSERT_EQ(modArchiveFinish(w), 0);
	EXPECT_EQ(modArchiveLastError(), 0);
	EXPECT_FALSE(exists("wr_round.zip.tmp"));

	std::string out;
	EXPECT_EQ(zipfix::shell("unzip -t wr_round.zip", &out), 0) << out;
	EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
	// A failed Python assert ends the script with a nonzero status, which fails this check. The
	// script's lines must stay unindented, since they are passed as written.
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile, sys
with zipfile.ZipFile('wr_round.zip') as z:
    assert z.testzip() is None
    names = [i.filename for i in z.infolist()]
    assert names == ['mod.json', 'textures/run.tex', 'textures/noise.tex', 'empty.txt', 'maps/', 'big/level.bin'], names
    assert z.read('textures/run.tex') == b'A' * 1000
    assert z.getinfo('textures/run.tex').compress_type == zipfile.ZIP_DEFLATED
    assert z.getinfo('textures/noise.tex').compress_type == zipfile.ZIP_STORED
    assert z.comment == b'made by the writer'
)"));

	mod_archive_t *arc = modArchiveOpen("wr_round.zip");
	ASSERT_NE(arc, nullptr);
	ASSERT_EQ(modArchiveGetEntryCount(arc), 6);
	// The reader lists the folder without its trailing slash, while Python above sees the name as
	// stored. Otherwise the names match items index for index.
	const char *listed[] = { "mod.json", "textures/run.tex", "textures/noise.tex", "empty.txt", "maps", "big/level.bin" };
	for (s32 i = 0; i < 6; i++) {
		EXPECT_STREQ(modArchiveGetEntryName(arc, i), listed[i]);
		EXPECT_EQ(modArchiveGetEntryCrc32(arc, i), zipfix::crc(items[i].data));
		EXPECT_EQ(modArchiveGetEntrySize(arc, i), items[i].data.size());
		// Starts at 1 so that a 0 for the empty entries must have been written by the call. Those
		// entries still need a non-null buffer, as null means failure.
		u32 size = 1;
		char *data = (char *)modArchiveExtractAlloc(arc, i, &size);
		ASSERT_NE(data, nullptr);
		EXPECT_EQ(std::string(data, size), items[i].data);
		free(data);
	}
	// Repeated bytes are deflated; noise and empty entries are stored with equal sizes.
	EXPECT_EQ(arc->entries[1].method, 8);
	EXPECT_LT(arc->entries[1].size_compressed, 1000u);
	EXPECT_EQ(arc->entries[2].method, 0);
	EXPECT_EQ(arc->entries[2].size_compressed, 100u);
	EXPECT_EQ(arc->entries[3].method, 0);
	// The CRC-32 of no bytes is 0.
	EXPECT_EQ(arc->entries[3].crc32, 0u);
	EXPECT_EQ(arc->entries[3].size_compressed, 0u);
	EXPECT_STREQ(modArchiveGetComment(arc), "made by the writer");
	modArchiveClose(arc);
}

TEST(ModArchiveWriter, RefusesUnsafeNamesAndWritesNothingForThem)
{
	// Covers an empty name, a leading slash or backslash, a drive prefix in either case, a
	// backslash further in, empty segments, and a parent segment at the start, middle or end.
	const char *bad[] = { "", "/abs", "\\abs", "C:x", "c:", "a\\b", "a//b", "..", "../x", "a/../b", "a/..", "//" };
	mod_archive_writer_t *w = modArchiveBegin("wr_names.zip");
	ASSERT_NE(w, nullptr);
	for (const char *name : bad) {
		EXPECT_EQ(modArchiveAddFileMem(w, name, "x", 1), MODARCHIVE_ERR_NAME) << name;
		// The name check must give the same code when called directly as it does through an add.
		EXPECT_EQ(writerNameSafe(name), MODARCHIVE_ERR_NAME) << name;
	}
	EXPECT_EQ(modArchiveAddFileMem(w, nullptr, "x", 1), MODARCHIVE_ERR_NAME);
	EXPECT_EQ(modArchiveAddFileMem(w, "good/./dot.txt", "x", 1), 0); // allowed; the reader does not list it
	EXPECT_EQ(modArchiveAddFileMem(w, "good.txt", "y", 1), 0);
	EXPECT_EQ(modArchiveAddFileMem(w, "dir/", "", 0), 0);
	// Null data with a nonzero size is refused with the I/O code, since the name itself is fine.
	EXPECT_EQ(modArchiveAddFileMem(w, "nodata.txt", nullptr, 5), MODARCHIVE_ERR_IO);
	// Refused adds do not spoil the writer: it still finishes, with the accepted entries in it.
	ASSERT_EQ(modArchiveFinish(w), 0);
	mod_archive_t *arc = modArchiveOpen("wr_names.zip");
	ASSERT_NE(arc, nullptr);
	// Three adds succeeded, but the one with a dot segment is not listed, which leaves two.
	EXPECT_EQ(modArchiveGetEntryCount(arc), 2);
	EXPECT_STREQ(modArchiveGetEntryName(arc, 0), "good.txt");
	EXPECT_STREQ(modArchiveGetEntryName(arc, 1), "dir");
	modArchiveClose(arc);
	// A null writer gives the I/O code even though the name and data are valid.
	EXPECT_EQ(modArchiveAddFileMem(nullptr, "x", "x", 1), MODARCHIVE_ERR_IO);
}

TEST(ModArchiveWriter, SixtyFiveThousandFiveHundredThirtySixthAddIsRefused)
{
	mod_archive_writer_t *w = modArchiveBegin("wr_many.zip");
	ASSERT_NE(w, nullptr);
	// 65535 is the largest count the 16-bit field of a ZIP end record can hold without ZIP64. The
	// names run from f0 to f65534.
	for (int i = 0; i < 65535; i++) {
		ASSERT_EQ(modArchiveAddFileMem(w, ("f" + std::to_string(i)).c_str(), "z", 1), 0);
	}
	EXPECT_EQ(modArchiveAddFileMem(w, "one-too-many", "z", 1), MODARCHIVE_ERR_ZIP64);
	// The refused add must leave the earlier entries intact, so the finish still succeeds and
	// Python finds all 65535.
	ASSERT_EQ(modArchiveFinish(w), 0);
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile
with zipfile.ZipFile('wr_many.zip') as z:
    assert len(z.infolist()) == 65535
    assert z.read('f65534') == b'z'
)"));
}

TEST(ModArchiveWriter, LongCommentIsCutToTheFieldsLimit)
{
	// Longer than the 65535 bytes that the 16-bit comment length can express.
	std::string comment(70000, 'k');
	mod_archive_writer_t *w = modArchiveBegin("wr_comment.zip");
	ASSERT_NE(w, nullptr);
	ASSERT_EQ(modArchiveAddFileMem(w, "a", "a", 1), 0);
	modArchiveSetComment(w, comment.c_str());
	ASSERT_EQ(modArchiveFinish(w), 0);
	std::string bytes = zipfix::readFile("wr_comment.zip");
	// Guards the subtraction below, which would wrap around in size_t for a shorter file. The
	// comparison is strict because the entry and the central directory come before the end record.
	ASSERT_GT(bytes.size(), 65535u + 22u);
	// The end record is 22 fixed bytes followed by the comment, which runs to the end of the file,
	// so its start is found by counting back.
	size_t eocd = bytes.size() - 65535 - 22;
	EXPECT_EQ(bytes.substr(eocd, 4), std::string("PK\x05\x06", 4));
	// Bytes 20 and 21 hold the comment length, low byte first: FF FF is 65535. The cast matters
	// where char is signed, as the byte would otherwise compare as -1.
	EXPECT_EQ((u8)bytes[eocd + 20], 0xFF);
	EXPECT_EQ((u8)bytes[eocd + 21], 0xFF);
	EXPECT_EQ(bytes.substr(eocd + 22), std::string(65535, 'k'));

	// An empty or null comment clears an earlier one.
	w = modArchiveBegin("wr_nocomment.zip");
	ASSERT_EQ(modArchiveAddFileMem(w, "a", "a", 1), 0);
	modArchiveSetComment(w, "first");
	modArchiveSetComment(w, nullptr);
	ASSERT_EQ(modArchiveFinish(w), 0);
	mod_archive_t *arc = modArchiveOpen("wr_nocomment.zip");
	ASSERT_NE(arc, nullptr);
	// No comment reads back as an empty string; a null pointer would fail this comparison.
	EXPECT_STREQ(modArchiveGetComment(arc), "");
	modArchiveClose(arc);
}

TEST(ModArchiveWriter, AbortAndFailuresLeaveTheTargetAsItWas)
{
	zipfix::writeFile("wr_keep.zip", "previous contents");
	mod_archive_writer_t *w = modArchiveBegin("wr_keep.zip");
	ASSERT_NE(w, nullptr);
	ASSERT_EQ(modArchiveAddFileMem(w, "a.txt", "new", 3), 0);
	// Abort ends the writer's life, so w may be assigned again below without a finish.
	modArchiveAbort(w);
	EXPECT_EQ(zipfix::readFile("wr_keep.zip"), "previous contents");
	EXPECT_FALSE(exists("wr_keep.zip.tmp"));

	remove("wr_fresh.zip");
	w = modArchiveBegin("wr_fresh.zip");
	// Aborting before any entry was added must clean up just the same.
	modArchiveAbort(w);
	EXPECT_FALSE(exists("wr_fresh.zip"));
	EXPECT_FALSE(exists("wr_fresh.zip.tmp"));
	modArchiveAbort(nullptr);

	// The move into place fails when the target is a folder: -6, no temporary left.
	ASSERT_EQ(0, zipfix::shell("rm -rf wr_isdir.zip && mkdir -p wr_isdir.zip/inside"));
	w = modArchiveBegin("wr_isdir.zip");
	ASSERT_NE(w, nullptr);
	ASSERT_EQ(modArchiveAddFileMem(w, "a.txt", "a", 1), 0);
	// A failed finish also uses up the writer: no abort follows it, and the temporary file must
	// already be gone.
	EXPECT_EQ(modArchiveFinish(w), MODARCHIVE_ERR_IO);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_IO);
	EXPECT_FALSE(exists("wr_isdir.zip.tmp"));

	// The parent folder is missing, so the failure shows at the start and not at the finish.
	EXPECT_EQ(modArchiveBegin("wr_no_such_dir/x.zip"), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_OPEN);
	EXPECT_EQ(modArchiveBegin(""), nullptr);
	EXPECT_EQ(modArchiveBegin(nullptr), nullptr);
	EXPECT_EQ(modArchiveFinish(nullptr), MODARCHIVE_ERR_IO);
}

TEST(ModArchiveWriter, AddsFilesFromDisk)
{
	// Half noise and half run, 10000 bytes in all, so the data read back has both kinds of
	// content.
	std::string payload = zipfix::noise(5000, 3) + std::string(5000, 'd');
	zipfix::writeFile("wr_src.bin", payload);
	zipfix::writeFile("wr_src_empty.bin", "");
	mod_archive_writer_t *w = modArchiveBegin("wr_disk.zip");
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(modArchiveAddFileDisk(w, "payload.bin", "wr_src.bin"), 0);
	// An empty source file is a valid entry, unlike a missing one, which gives the open error
	// below.
	EXPECT_EQ(modArchiveAddFileDisk(w, "empty.bin", "wr_src_empty.bin"), 0);
	EXPECT_EQ(modArchiveAddFileDisk(w, "missing.bin", "wr_src_missing.bin"), MODARCHIVE_ERR_OPEN);
	// The source exists, so the bad entry name alone causes this refusal.
	EXPECT_EQ(modArchiveAddFileDisk(w, "../payload.bin", "wr_src.bin"), MODARCHIVE_ERR_NAME);
	EXPECT_EQ(modArchiveAddFileDisk(w, "x", nullptr), MODARCHIVE_ERR_IO);
	ASSERT_EQ(modArchiveFinish(w), 0);
	mod_archive_t *arc = modArchiveOpen("wr_disk.zip");
	ASSERT_NE(arc, nullptr);
	// The three refused adds must leave no entry behind.
	ASSERT_EQ(modArchiveGetEntryCount(arc), 2);
	u32 size = 0;
	char *data = (char *)modArchiveExtractAlloc(arc, 0, &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(data, size), payload);
	free(data);
	modArchiveClose(arc);
}

/* The names in a folder, one a line, sorted. */
std::string listing(const std::string &dir)
{
	std::string out;
	// The -A option lists dot files too, so a hidden temporary would show up. The folder name is
	// put between single quotes and must not contain one.
	zipfix::shell("ls -A1 '" + dir + "' | sort", &out);
	return out;
}

/* An archive of the same members through either writer; its bytes (empty when a step failed). */
std::string writeThree(const std::string &path, bool unnamed, const std::string &during = "")
{
	// Everything after this choice is shared, so a difference in the bytes can come only from the
	// writers.
	mod_archive_writer_t *w = unnamed ? modArchiveBeginUnnamed(path.c_str()) : modArchiveBegin(path.c_str());
	if (!w) {
		return "";
	}
	const std::string big = zipfix::noise(4000, 5) + std::string(20000, 'r');
	// The chain stops at the first failed add. The literal sizes 10 and 3 count the newline but
	// not the terminating null.
	bool ok = modArchiveAddFileMem(w, "texture.ini", "[texture]\n", 10) == 0 &&
			modArchiveAddFileMem(w, "texture.png", big.data(), (u32)big.size()) == 0 &&
			modArchiveAddFileMem(w, "_meta/manifest.json", "{}\n", 3) == 0;
	modArchiveSetComment(w, "unnamed or not");
	// Runs between the last add and the finish, so the target appears after the archive was begun
	// but before it gets its name.
	if (!during.empty()) {
		zipfix::writeFile(path, during); // another writer got there first
	}
	// The finish stands on the left of the && so that it runs even after a failed add; swapped, a
	// failure would leave the writer open.
	ok = modArchiveFinish(w) == 0 && ok;
	return ok ? zipfix::readFile(path) : "";
}

// The writer for exporters: a new archive has no name, not even a temporary one, until it is whole; the bytes are
// the plain writer's, and an archive that is there already, or appears meanwhile, is replaced as a rename would.
TEST(ModArchiveWriter, UnnamedWriterNamesOnlyAWholeArchiveWithThePlainWritersBytes)
{
	// Starting from an empty folder lets the listings below be compared exactly.
	ASSERT_EQ(0, zipfix::shell("rm -rf wr_un && mkdir -p wr_un"));
	const std::string plain = writeThree("wr_un/plain.zip", false);
	// A failed step also returns an empty string, so an empty reference would let failed unnamed
	// writes compare equal. The comparison also relies on the output holding nothing that varies
	// between runs, such as the current time.
	ASSERT_FALSE(plain.empty());

	mod_archive_writer_t *w = modArchiveBeginUnnamed("wr_un/fresh.zip");
	ASSERT_NE(w, nullptr);
	ASSERT_EQ(modArchiveAddFileMem(w, "a.txt", "a", 1), 0);
	EXPECT_EQ(listing("wr_un"), "plain.zip\n"); // nothing named while it is written
	modArchiveAbort(w);
	EXPECT_EQ(listing("wr_un"), "plain.zip\n"); // nor after an abort

	// before may be null because it is tested first. during is turned into a std::string when
	// passed on, which null does not allow, so nothing is written as an empty string.
	struct Case {
		const char *name;
		const char *before; // the file there at the start (null: none)
		const char *during; // written there while the archive is (empty: nothing)
	};
	const Case cases[] = {
		{ "new", nullptr, "" },
		{ "replaces an older archive", "older bytes", "" },
		{ "replaces one that appeared meanwhile", nullptr, "a racing writer's bytes" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Clears the result of the previous case, so that a case with no earlier file really
		// starts without one.
		ASSERT_EQ(0, zipfix::shell("rm -f wr_un/t.zip"));
		if (c.before) {
			zipfix::writeFile("wr_un/t.zip", c.before);
		}
		EXPECT_EQ(writeThree("wr_un/t.zip", true, c.during), plain);
		// Exactly two names: the target was replaced in place and no temporary remains.
		EXPECT_EQ(listing("wr_un"), "plain.zip\nt.zip\n");
		std::string out;
		EXPECT_EQ(zipfix::shell("unzip -t wr_un/t.zip", &out), 0) << out;
	}

	// A folder in the archive's place: the finish fails and leaves nothing beside it.
	ASSERT_EQ(0, zipfix::shell("mkdir -p wr_un/dir.zip/inside"));
	// The empty result shows that a step failed; the listing after it shows that the folder is
	// still there and nothing was added.
	EXPECT_EQ(writeThree("wr_un/dir.zip", true), "");
	EXPECT_EQ(listing("wr_un"), "dir.zip\nplain.zip\nt.zip\n");
	EXPECT_EQ(modArchiveBeginUnnamed("wr_un/no_such_dir/x.zip"), nullptr);
	EXPECT_EQ(modArchiveBeginUnnamed(nullptr), nullptr);
}

} // namespace
