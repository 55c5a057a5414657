// The ZIP reader against archives made by python3's zipfile, the zip tool
// and a raw builder that writes records other tools refuse to write.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "modarchive.h"
#include "modarchive_test_util.h"
#include "zip_fixture.h"

namespace {

using zipfix::Archive;
using zipfix::Entry;
using archtest::extract;

std::vector<std::string> listNames(const mod_archive_t *arc)
{
	std::vector<std::string> names;
	for (s32 i = 0; i < modArchiveGetEntryCount(arc); i++) {
		names.push_back(modArchiveGetEntryName(arc, i));
	}
	return names;
}

// Failure comes back as "<error N>" with the reader's last error code, so the expected strings
// below name the code: for instance -2 for a bad format, -3 for an unknown name and -4 for damaged
// data.
std::string extractMem(const std::string &bytes, const char *name)
{
	u32 size = 0;
	char *data = (char *)modArchiveExtractMemAlloc(bytes.data(), (u32)bytes.size(), name, &size);
	if (!data) {
		return "<error " + std::to_string(modArchiveLastError()) + ">";
	}
	// Building the string with an explicit size keeps NUL bytes inside the data; a plain C string
	// would end at the first one.
	std::string s(data, size);
	free(data);
	return s;
}

TEST(ModArchiveReader, ReadsStoredDeflatedAndDirectoryEntriesFromPython)
{
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile
with zipfile.ZipFile('rd_py.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('a.txt'), 'hello stored', compress_type=zipfile.ZIP_STORED)
    z.writestr('big/b.dat', 'x' * 100000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('dir/', '')
    z.writestr('dir\\file.txt', 'backslashed', compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('empty.txt', '')
)"));
	mod_archive_t *arc = modArchiveOpen("rd_py.zip");
	ASSERT_NE(arc, nullptr) << modArchiveLastError();
	// The index holds cleaned names: "dir/" loses its slash and "dir\file.txt" gets a forward one.
	// Lookups must use the cleaned form.
	EXPECT_EQ(listNames(arc), (std::vector<std::string>{ "a.txt", "big/b.dat", "dir", "dir/file.txt", "empty.txt" }));
	EXPECT_EQ(extract(arc, "a.txt"), "hello stored");
	EXPECT_EQ(extract(arc, "big/b.dat"), std::string(100000, 'x'));
	EXPECT_EQ(extract(arc, "dir/file.txt"), "backslashed");
	EXPECT_EQ(extract(arc, "empty.txt"), "");
	EXPECT_EQ(modArchiveGetEntrySize(arc, modArchiveFindEntry(arc, "dir")), 0u);
	EXPECT_EQ(modArchiveGetEntryCrc32(arc, 0), zipfix::crc("hello stored"));
	// An index past the end gives 0, the same as an empty entry, so callers cannot use the size to
	// test whether an index is valid.
	EXPECT_EQ(modArchiveGetEntrySize(arc, 99), 0u);
	EXPECT_STREQ(modArchiveGetPath(arc), "rd_py.zip");
	EXPECT_STREQ(modArchiveGetComment(arc), "");
	modArchiveClose(arc);

	// The same archive goes through the in-memory reader, which must clean names and unpack data
	// in the same way as the file reader.
	std::string bytes = zipfix::readFile("rd_py.zip");
	EXPECT_EQ(extractMem(bytes, "big/b.dat"), std::string(100000, 'x'));
	EXPECT_EQ(extractMem(bytes, "dir/file.txt"), "backslashed");
	EXPECT_EQ(extractMem(bytes, "nope"), "<error -3>");
}

TEST(ModArchiveReader, PrefixesOfStoredAndDeflatedEntries)
{
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile
body = bytes(range(256)) * 400
with zipfile.ZipFile('rd_prefix.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('stored.bin'), body, compress_type=zipfile.ZIP_STORED)
    z.writestr('deflated.bin', body, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('short.txt', 'short', compress_type=zipfile.ZIP_DEFLATED)
)"));
	// Rebuilds the body that the script wrote: 256 byte values repeated 400 times, 102400 bytes.
	// All byte values occur, so text handling anywhere on the way would show.
	std::string body;
	for (int i = 0; i < 400; i++) {
		for (int b = 0; b < 256; b++) {
			body += (char)b;
		}
	}
	mod_archive_t *arc = modArchiveOpen("rd_prefix.zip");
	ASSERT_NE(arc, nullptr);
	// max is an upper limit, not a demand: 200000 exceeds the 102400 bytes and returns the whole
	// entry. A limit of 0 still returns a buffer that is not null and has to be freed.
	struct Case {
		const char *name;
		u32 max;
		std::string want;
	} const cases[] = {
		{ "stored.bin", 300, body.substr(0, 300) },
		{ "deflated.bin", 1, body.substr(0, 1) },
		{ "deflated.bin", 70000, body.substr(0, 70000) },
		{ "deflated.bin", 200000, body },
		{ "short.txt", 256, "short" },
		{ "short.txt", 0, "" },
	};
	for (const Case &c : cases) {
		// The preset 7 shows that the size is written even when the result is empty.
		u32 size = 7;
		char *data = (char *)modArchiveExtractPrefixAlloc(arc, modArchiveFindEntry(arc, c.name), c.max, &size);
		ASSERT_NE(data, nullptr) << c.name << " " << c.max;
		EXPECT_EQ(std::string(data, size), c.want) << c.name << " " << c.max;
		free(data);
	}
	EXPECT_EQ(modArchiveExtractPrefixAlloc(arc, 9, 16, nullptr), nullptr);
	modArchiveClose(arc);
}

TEST(ModArchiveReader, ReadsZipToolArchivesWithDataDescriptors)
{
	// Input from a pipe makes zip write sizes in a data descriptor (flag bit 3).
	ASSERT_EQ(0, zipfix::shell("rm -rf rd_tool && mkdir -p rd_tool/sub && printf 'one' > rd_tool/sub/one.txt"
	                           " && cd rd_tool && zip -q -r ../rd_tool.zip sub && cd .."
	                           " && seq 1 5000 | zip -q rd_pipe.zip -"));
	mod_archive_t *arc = modArchiveOpen("rd_tool.zip");
	ASSERT_NE(arc, nullptr);
	// zip -r also records the folder itself, which appears as "sub" without its trailing slash.
	EXPECT_EQ(listNames(arc), (std::vector<std::string>{ "sub", "sub/one.txt" }));
	EXPECT_EQ(extract(arc, "sub/one.txt"), "one");
	modArchiveClose(arc);

	// The same text that seq prints: each number followed by a line end. zip names an entry read
	// from a pipe "-".
	std::string expected;
	for (int i = 1; i <= 5000; i++) {
		expected += std::to_string(i) + "\n";
	}
	arc = modArchiveOpen("rd_pipe.zip");
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(extract(arc, "-"), expected);
	modArchiveClose(arc);
}

TEST(ModArchiveReader, LongestCommentOpensButTrailingDataDoesNot)
{
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile
with zipfile.ZipFile('rd_comment.zip', 'w') as z:
    z.writestr('mod.json', '{}')
    z.comment = b'c' * 65535
with open('rd_comment.zip', 'rb') as f:
    data = f.read()
with open('rd_trailing.zip', 'wb') as f:
    f.write(data + b'!')
)"));
	mod_archive_t *arc = modArchiveOpen("rd_comment.zip");
	ASSERT_NE(arc, nullptr);
	// 65535 is the largest value of the 16-bit comment length. The end record then lies 22 + 65535
	// bytes before the end of the file, the furthest back a reader has to search.
	EXPECT_EQ(std::string(modArchiveGetComment(arc)), std::string(65535, 'c'));
	modArchiveClose(arc);
	// With one byte appended, the end record and its comment no longer reach exactly to the end of
	// the file, and the record is not accepted.
	EXPECT_EQ(modArchiveOpen("rd_trailing.zip"), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_FORMAT);
	std::string bytes = zipfix::readFile("rd_trailing.zip");
	EXPECT_EQ(extractMem(bytes, "mod.json"), "<error -2>");
}

TEST(ModArchiveReader, UnsafeNamesAreLeftOutOfTheIndex)
{
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile
names = ['../evil', '/abs', 'C:x', 'a//b', './x', 'a/./b', 'a/../b', '\\abs', 'ok/..', '..', 'safe.txt', 'dir\\file.txt', 'c', 'C:']
with zipfile.ZipFile('rd_unsafe.zip', 'w') as z:
    for n in names:
        z.writestr(zipfile.ZipInfo(n), 'data of ' + n)
)"));
	mod_archive_t *arc = modArchiveOpen("rd_unsafe.zip");
	ASSERT_NE(arc, nullptr);
	// Three of the fourteen names remain. A single letter "c" is a plain name, while "C:" and
	// "C:x" look like drives.
	EXPECT_EQ(listNames(arc), (std::vector<std::string>{ "safe.txt", "dir/file.txt", "c" }));
	// The data holds the name as it was written, so this shows that the cleaned name still leads
	// to the original entry.
	EXPECT_EQ(extract(arc, "dir/file.txt"), "data of dir\\file.txt");
	modArchiveClose(arc);

	std::string bytes = zipfix::readFile("rd_unsafe.zip");
	EXPECT_EQ(extractMem(bytes, "../evil"), "<error -3>");
	// Neither "/abs" nor "\abs" may be turned into "abs" by cutting off the separator: such
	// entries are dropped, not repaired.
	EXPECT_EQ(extractMem(bytes, "abs"), "<error -3>");
	std::vector<std::string> walked;
	modArchiveMemForEachEntry(bytes.data(), (u32)bytes.size(), [](const char *name, u32, void *user) -> s32 {
		((std::vector<std::string> *)user)->push_back(name);
		// Returning 0 asks the walk to go on; any other value stops it, as
		// WalkStopsWithTheCallbacksValue shows.
		return 0;
	}, &walked);
	EXPECT_EQ(walked, (std::vector<std::string>{ "safe.txt", "dir/file.txt", "c" }));
}

TEST(ModArchiveReader, SanitiserTable)
{
	// The length is given separately because some names contain NUL bytes. A NUL at the end is
	// tolerated, so "a\0" becomes "a", but one followed by more text is refused. One trailing
	// slash is removed, two are refused.
	struct Case {
		const char *in;
		size_t len;
		const char *out; // null: refused
	} cases[] = {
		{ "a/b.txt", 7, "a/b.txt" }, { "dir/", 4, "dir" }, { "a\\b", 3, "a/b" }, { "x", 1, "x" },
		{ "C", 1, "C" }, { "C:", 2, nullptr }, { "/", 1, nullptr }, { "a//b", 4, nullptr },
		{ "a/.", 3, nullptr }, { "..\\x", 4, nullptr }, { "a\0../b", 7, nullptr }, { "a\0", 2, "a" },
		{ "\0a", 2, nullptr }, { "dir//", 5, nullptr }, { "...", 3, "..." }, { ".hidden", 7, ".hidden" },
	};
	for (const Case &c : cases) {
		char buf[64];
		// Only len bytes are copied and no terminator, so the sanitiser must rely on the length
		// and write the NUL itself.
		memcpy(buf, c.in, c.len);
		s32 ok = sanitiseEntryName(buf, (u32)c.len);
		if (c.out) {
			EXPECT_EQ(ok, 1) << std::string(c.in, c.len);
			EXPECT_STREQ(buf, c.out);
		} else {
			EXPECT_EQ(ok, 0) << std::string(c.in, c.len);
		}
	}
}

TEST(ModArchiveReader, EncryptedAndBzip2EntriesAreSkipped)
{
	// The old archive is removed first, because zip would otherwise add to it. The script below
	// then appends two more entries to the encrypted one.
	ASSERT_EQ(0, zipfix::shell("printf 'secret' > rd_secret.txt && rm -f rd_enc.zip && zip -q -P pw rd_enc.zip rd_secret.txt"));
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile
with zipfile.ZipFile('rd_enc.zip', 'a') as z:
    z.writestr('plain.txt', 'plain', compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('packed.bz2', 'b' * 1000, compress_type=zipfile.ZIP_BZIP2)
with zipfile.ZipFile('rd_bz2only.zip', 'w') as z:
    z.writestr('packed.bz2', 'b' * 1000, compress_type=zipfile.ZIP_BZIP2)
)"));
	mod_archive_t *arc = modArchiveOpen("rd_enc.zip");
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(listNames(arc), (std::vector<std::string>{ "plain.txt" }));
	EXPECT_EQ(extract(arc, "plain.txt"), "plain");
	modArchiveClose(arc);

	std::string bytes = zipfix::readFile("rd_enc.zip");
	// The index simply leaves these entries out, but the in-memory lookup finds the name and
	// reports -2, not the -3 of an unknown name.
	EXPECT_EQ(extractMem(bytes, "rd_secret.txt"), "<error -2>");
	EXPECT_EQ(extractMem(bytes, "packed.bz2"), "<error -2>");

	// An archive in which no entry is usable does not open at all.
	EXPECT_EQ(modArchiveOpen("rd_bz2only.zip"), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_FORMAT);
}

TEST(ModArchiveReader, DamagedEntriesFailWithTheirCodes)
{
	Archive a;
	a.entries.push_back(Entry{ "good.txt", "good data" });
	// A stored entry is not compressed, so its two sizes must agree. 10 against 9 is refused as a
	// format error before the checksum matters.
	Entry sizes{ "sizes.txt", "0123456789" };
	sizes.overrideSizes = true;
	sizes.csize = 10;
	sizes.usize = 9;
	a.entries.push_back(sizes);
	Entry crc{ "crc.txt", "crc data" };
	crc.overrideCrc = true;
	// One flipped bit makes the recorded checksum wrong while the data stays intact.
	crc.crc = zipfix::crc("crc data") ^ 0x01000000u;
	a.entries.push_back(crc);
	Entry flipped{ "flipped.txt", "stored bytes to flip" };
	a.entries.push_back(flipped);
	Entry deflated{ "deflated.txt", std::string(5000, 'z'), 8 };
	a.entries.push_back(deflated);
	// Claims nearly 2 GiB with only five bytes present. The archive must still open, and only this
	// entry fails, when it is extracted.
	Entry beyond{ "beyond.txt", "short" };
	beyond.overrideSizes = true;
	beyond.csize = 0x7FFFFFF0u;
	beyond.usize = 0x7FFFFFF0u;
	a.entries.push_back(beyond);
	std::string bytes = zipfix::build(a);
	// One byte of the stored data, and the middle of the deflate stream.
	size_t at = bytes.find("stored bytes to flip");
	// Changes one stored byte but no length, so only the checksum can reveal it.
	bytes[at + 3] ^= 0x20;
	// The first match of the name is in the local header, since the central directory comes later
	// in the file. The compressed data follows the name directly, and 4 more bytes lead into the
	// stream.
	size_t defl = bytes.find("deflated.txt") + strlen("deflated.txt") + 4;
	bytes[defl] ^= 0x55;
	zipfix::writeFile("rd_damaged.zip", bytes);

	mod_archive_t *arc = modArchiveOpen("rd_damaged.zip");
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(extract(arc, "good.txt"), "good data");
	EXPECT_EQ(extract(arc, "sizes.txt"), "<error -2>");
	EXPECT_EQ(extract(arc, "crc.txt"), "<error -4>");
	EXPECT_EQ(extract(arc, "flipped.txt"), "<error -4>");
	EXPECT_EQ(extract(arc, "deflated.txt"), "<error -4>");
	EXPECT_EQ(extract(arc, "beyond.txt"), "<error -2>");
	modArchiveClose(arc);

	EXPECT_EQ(extractMem(bytes, "good.txt"), "good data");
	EXPECT_EQ(extractMem(bytes, "sizes.txt"), "<error -2>");
	EXPECT_EQ(extractMem(bytes, "crc.txt"), "<error -4>");
	EXPECT_EQ(extractMem(bytes, "flipped.txt"), "<error -4>");
	EXPECT_EQ(extractMem(bytes, "deflated.txt"), "<error -4>");
	EXPECT_EQ(extractMem(bytes, "beyond.txt"), "<error -2>");
	// The walk passes over the entry whose data runs past the end.
	s32 count = 0;
	modArchiveMemForEachEntry(bytes.data(), (u32)bytes.size(), [](const char *, u32, void *user) -> s32 {
		(*(s32 *)user)++;
		return 0;
	}, &count);
	// Six entries less "beyond.txt". The walk looks at positions and sizes but not at content, so
	// the entries with wrong data or checksums are still counted.
	EXPECT_EQ(count, 5);
}

TEST(ModArchiveReader, FilesThatAreNoArchives)
{
	zipfix::writeFile("rd_empty.zip", "");
	// Only the four signature bytes of an end record, which needs 22 bytes.
	zipfix::writeFile("rd_short.zip", "PK\x05\x06");
	// 70000 bytes exceed the 65557 in which an end record can lie, so the search must give up
	// before it reaches the start of the file.
	zipfix::writeFile("rd_text.zip", std::string(70000, 'q'));
	struct Case {
		const char *path;
		s32 code;
	} cases[] = {
		{ "rd_missing.zip", MODARCHIVE_ERR_OPEN },
		{ "rd_empty.zip", MODARCHIVE_ERR_OPEN },
		{ "rd_short.zip", MODARCHIVE_ERR_FORMAT },
		{ "rd_text.zip", MODARCHIVE_ERR_FORMAT },
		{ "", MODARCHIVE_ERR_OPEN },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(modArchiveOpen(c.path), nullptr) << c.path;
		EXPECT_EQ(modArchiveLastError(), c.code) << c.path;
	}
	// Null is accepted in all of these calls: closing does nothing, the queries give 0 or an empty
	// string, and extraction fails with a code of its own.
	EXPECT_EQ(modArchiveOpen(nullptr), nullptr);
	modArchiveClose(nullptr);
	EXPECT_EQ(modArchiveGetEntryCount(nullptr), 0);
	EXPECT_STREQ(modArchiveGetPath(nullptr), "");
	EXPECT_EQ(modArchiveExtractAlloc(nullptr, 0, nullptr), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_NOTFOUND);
}

TEST(ModArchiveReader, Zip64ValuesAreRefused)
{
	ASSERT_EQ(0, zipfix::python(R"(
import zipfile
with zipfile.ZipFile('rd_65536.zip', 'w') as z:
    for i in range(65536):
        z.writestr('e%d' % i, '')
)"));
	// 65536 does not fit the 16-bit entry count, so Python writes ZIP64 records.
	EXPECT_EQ(modArchiveOpen("rd_65536.zip"), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_ZIP64);

	Archive a;
	a.entries.push_back(Entry{ "x", "x" });
	std::string bytes = zipfix::build(a);
	// The end record without a comment is 22 bytes long and its directory offset starts at byte
	// 16, which is six bytes before the end. All ones there is the escape for a ZIP64 value.
	bytes.replace(bytes.size() - 6, 4, "\xFF\xFF\xFF\xFF", 4); // directory offset
	zipfix::writeFile("rd_z64off.zip", bytes);
	EXPECT_EQ(modArchiveOpen("rd_z64off.zip"), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_ZIP64);
	EXPECT_EQ(extractMem(bytes, "x"), "<error -8>");
}

TEST(ModArchiveReader, ASixtyFiveThousandFiveHundredThirtyFiveEntryArchiveWithoutZip64Opens)
{
	// The writer may write 65535 entries; the count 0xFFFF is only an escape
	// when a ZIP64 locator comes with it.
	mod_archive_writer_t *w = modArchiveBegin("rd_65535.zip");
	ASSERT_NE(w, nullptr);
	for (int i = 0; i < 65535; i++) {
		ASSERT_EQ(modArchiveAddFileMem(w, ("e" + std::to_string(i)).c_str(), "", 0), 0);
	}
	ASSERT_EQ(modArchiveFinish(w), 0);
	mod_archive_t *arc = modArchiveOpen("rd_65535.zip");
	ASSERT_NE(arc, nullptr) << modArchiveLastError();
	EXPECT_EQ(modArchiveGetEntryCount(arc), 65535);
	// Indices follow the order of writing and start at 0, so the last of the 65535 entries is
	// 65534.
	EXPECT_EQ(modArchiveFindEntry(arc, "e65534"), 65534);
	modArchiveClose(arc);
}

// One compressed stream read through many records is how a tiny archive
// inflates gigabytes: every record must own its stretch of the file.
TEST(ModArchiveReader, RecordsSharingOrOverlappingDataAreRefused)
{
	// One MiB of zeros shrinks to about a thousand bytes, which is still enough for offset 40 to
	// fall inside the data: the header and name of "a" take 30 + 1 bytes, so the data starts at
	// 31.
	const std::string zeros(1 << 20, '\0');
	struct Case {
		const char *what;
		int64_t secondOffset; // where the second record's local header is claimed to be
	};
	const Case cases[] = {
		{ "shared local header", 0 },
		{ "header inside the first entry's data", 40 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Archive a;
		a.entries.push_back(Entry{ "a", zeros, 8 });
		Entry second{ "b", zeros, 8 };
		// The second entry gets a central record but no local header of its own; lfhOverride says
		// where that record points.
		second.noLocal = true;
		second.lfhOverride = c.secondOffset;
		a.entries.push_back(second);
		std::string bytes = zipfix::build(a);
		zipfix::writeFile("rd_overlap.zip", bytes);
		EXPECT_EQ(modArchiveOpen("rd_overlap.zip"), nullptr);
		EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_FORMAT);
		// The whole archive is refused, so even the first entry, which is sound by itself, cannot
		// be extracted from memory.
		EXPECT_EQ(extractMem(bytes, "a"), "<error -2>");
		EXPECT_EQ(modArchiveMemForEachEntry(bytes.data(), (u32)bytes.size(),
			[](const char *, u32, void *) -> s32 { return 0; }, nullptr), MODARCHIVE_ERR_FORMAT);
		char bin[16];
		// A refused archive gives 0 here, the same value as one without such a payload.
		EXPECT_EQ(modArchiveMemFindForbiddenBinPayload(bytes.data(), (u32)bytes.size(), bin, sizeof(bin)), 0);
	}
}

/* Entries "a" and "b" of `data` each, b's local header hidden inside a's local extra field. */
Archive s_hiddenOverlap(const std::string &data)
{
	// The compressed size c is needed to place b's header exactly where the central directory lets
	// a's data end.
	const u32 c = (u32)zipfix::deflateRaw(data).size();
	Entry inner{ "b", data, 8 };
	Entry first{ "a", data, 8 };
	first.localExtra = std::string(c, '\0') + zipfix::localHeader(inner); // b's header inside a's extra field
	inner.noLocal = true;
	// Header and name of "a" take 31 bytes, then c filler bytes, so b's header is at 31 + c. Both
	// entries' data then begins at 62 + c, after b's 31 bytes. Judged by the central directory
	// alone, a ends at 31 + c and touches b without overlapping it.
	inner.lfhOverride = 31 + c;
	Archive a;
	a.entries.push_back(first);
	a.entries.push_back(inner);
	return a;
}

// The central directory only proves a record's header and compressed size;
// a local extra field can still slide one entry's data under the next
// header. Extraction, which reads the header, refuses that entry.
TEST(ModArchiveReader, OverlapHiddenInALocalExtraFieldFailsExtraction)
{
	const std::string data(4000, 'q');
	Archive a = s_hiddenOverlap(data);
	std::string bytes = zipfix::build(a);
	zipfix::writeFile("rd_hidden.zip", bytes);
	mod_archive_t *arc = modArchiveOpen("rd_hidden.zip");
	ASSERT_NE(arc, nullptr) << modArchiveLastError();
	// The real data of "a" starts behind its long extra field and runs past b's header, which only
	// its local header reveals. "b" has nothing overlapping after its own header and still reads
	// correctly.
	EXPECT_EQ(extract(arc, "a"), "<error -2>");
	EXPECT_EQ(extract(arc, "b"), data);
	modArchiveClose(arc);
	EXPECT_EQ(extractMem(bytes, "b"), "<error -2>");
}

/* The archive with its central records in the given order (the builder's archives carry no comment). */
std::string s_reorderCentral(const std::string &bytes, const std::vector<int> &order)
{
	// Reads an n-byte little-endian number, starting with the last and highest byte.
	const auto le = [&](size_t at, int n) {
		u32 v = 0;
		for (int i = n - 1; i >= 0; i--) {
			v = v << 8 | (u8)bytes[at + (size_t)i];
		}
		return v;
	};
	// The end record is exactly 22 bytes only because there is no comment; with one this position
	// would be wrong. Its field at offset 16 holds the start of the central directory.
	const size_t eocd = bytes.size() - 22;
	const size_t cd = le(eocd + 16, 4);
	std::vector<std::string> records;
	for (size_t at = cd; at < eocd;) {
		// A central record has 46 fixed bytes followed by name, extra field and comment, whose
		// lengths are at offsets 28, 30 and 32.
		const size_t len = 46 + le(at + 28, 2) + le(at + 30, 2) + le(at + 32, 2);
		records.push_back(bytes.substr(at, len));
		at += len;
	}
	// Everything before the directory stays as it is, and the same records in another order have
	// the same total length. The end record therefore remains valid, provided that order names
	// each record once.
	std::string out = bytes.substr(0, cd);
	for (int i : order) {
		out += records[(size_t)i];
	}
	return out + bytes.substr(eocd);
}

// Each entry's data must end before the next local header in the file,
// whatever order the central directory lists the entries in: far jumps
// forward, backward steps and a reversed directory give every entry the
// same limit as the file order does.
TEST(ModArchiveReader, EntryLimitsDoNotDependOnTheDirectorysOrder)
{
	const std::string data(4000, 'q');
	Archive a = s_hiddenOverlap(data);
	for (int i = 0; i < 10; i++) {
		// Stored and deflated entries alternate, and both the length and the letter differ from
		// entry to entry, so data read from a wrong place cannot pass as the right one.
		a.entries.push_back(Entry{ "e" + std::to_string(i), std::string(100 + i, (char)('a' + i)), (u16)(i % 2 ? 8 : 0) });
	}
	const std::string bytes = zipfix::build(a);
	const struct {
		const char *what;
		// The numbers are positions in the directory as built: 0 is "a", 1 is "b", and 2 to 11 are
		// "e0" to "e9".
		std::vector<int> order;
	} cases[] = {
		{ "file order", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
		{ "reversed", { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
		{ "far jumps both ways", { 0, 11, 1, 10, 2, 9, 3, 8, 4, 7, 5, 6 } },
		{ "a jump forward, then the rest in order", { 0, 9, 10, 11, 1, 2, 3, 4, 5, 6, 7, 8 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		zipfix::writeFile("rd_cdorder.zip", s_reorderCentral(bytes, c.order));
		mod_archive_t *arc = modArchiveOpen("rd_cdorder.zip");
		ASSERT_NE(arc, nullptr) << modArchiveLastError();
		EXPECT_EQ(modArchiveGetEntryCount(arc), 12);
		EXPECT_EQ(extract(arc, "a"), "<error -2>"); // its data runs under b's header
		// b's neighbour in the file is e0, not whichever record is listed next to it. A limit
		// taken from the listing order would be wrong in the shuffled cases.
		EXPECT_EQ(extract(arc, "b"), data);
		for (int i = 0; i < 10; i++) {
			EXPECT_EQ(extract(arc, ("e" + std::to_string(i)).c_str()), std::string(100 + i, (char)('a' + i))) << i;
		}
		modArchiveClose(arc);
	}
}

TEST(ModArchiveReader, IndexAnswersEveryNameWithItsFirstEntry)
{
	Archive a;
	for (int i = 0; i < 3000; i++) {
		// The numbers are spread over seven folders: 0 gives "dir0/n0" and 8 gives "dir1/n8". Many
		// names share a beginning, so the lookup has to compare them fully.
		a.entries.push_back(Entry{ "dir" + std::to_string(i % 7) + "/n" + std::to_string(i), "" });
	}
	// The same name as entry 0. Looking it up must keep giving 0, not 3000.
	a.entries.push_back(Entry{ "dir0/n0", "later twin" });
	zipfix::writeFile("rd_index.zip", zipfix::build(a));
	mod_archive_t *arc = modArchiveOpen("rd_index.zip");
	ASSERT_NE(arc, nullptr);
	int wrong = 0;
	for (int i = 0; i < 3000; i++) {
		// Counting the mismatches gives one failure instead of up to 3000.
		wrong += modArchiveFindEntry(arc, a.entries[i].name.c_str()) != i;
	}
	EXPECT_EQ(wrong, 0);
	// The beginning of an existing name is not a match.
	EXPECT_EQ(modArchiveFindEntry(arc, "dir0/n"), -1);
	EXPECT_EQ(modArchiveFindEntry(arc, ""), -1);
	modArchiveClose(arc);
}

// Extraction skips seeks when the stream already stands at (or just short
// of) the next read: every order of reads, partial reads and failed entries
// must still land on the right bytes.
TEST(ModArchiveReader, ExtractsInAnyOrderAfterPartialAndFailedReads)
{
	std::string text;
	for (int i = 0; i < 3000; i++) {
		text += "line " + std::to_string(i) + "\n";
	}
	Entry small{ "s.txt", "stored bytes" };
	// Noise hardly compresses, so 40000 bytes of it fill more than two input blocks of 16 KiB, and
	// partial reads stop in the middle of the stream.
	Entry big{ "big.bin", zipfix::noise(40000, 3) + text, 8 }; // several 16 KiB input blocks
	Entry nearGap{ "near.txt", text, 8 };
	nearGap.localExtra = std::string(600, 'e'); // read past
	Entry farGap{ "far.txt", "far stored" };
	farGap.localExtra = std::string(3000, 'f'); // sought
	Entry damaged{ "damaged.txt", text, 8 };
	damaged.overrideCrc = true;
	// The data itself is intact. The failure comes only at the end, when the checksum is compared,
	// so the stream has moved through the whole entry by then.
	damaged.crc = 1;
	Entry last{ "last.txt", "the end", 8 };
	mod_archive_t *arc = archtest::makeArchive("rd_order.zip", { small, big, nearGap, farGap, damaged, last });
	ASSERT_NE(arc, nullptr);
	struct Step {
		const char *name;
		u32 prefix; // 0: the whole entry
		std::string want;
	};
	// The steps go forward through the file, then backward, then mix partial reads with full reads
	// of the same entry. damaged.txt fails as a whole but yields its first 5 bytes, so a prefix is
	// returned without a check of the full checksum.
	const Step steps[] = {
		{ "s.txt", 0, small.data }, { "big.bin", 0, big.data }, { "near.txt", 0, text }, { "far.txt", 0, farGap.data },
		{ "damaged.txt", 0, "<error -4>" }, { "last.txt", 0, last.data },
		{ "last.txt", 0, last.data }, { "far.txt", 0, farGap.data }, { "near.txt", 0, text },
		{ "big.bin", 0, big.data }, { "s.txt", 0, small.data },
		{ "big.bin", 10, big.data.substr(0, 10) }, { "near.txt", 0, text },
		{ "big.bin", 20000, big.data.substr(0, 20000) }, { "big.bin", 0, big.data },
		{ "damaged.txt", 0, "<error -4>" }, { "damaged.txt", 5, text.substr(0, 5) }, { "last.txt", 0, last.data },
		{ "s.txt", 3, "sto" }, { "s.txt", 0, small.data },
	};
	int at = 0;
	for (const Step &st : steps) {
		std::string got;
		if (st.prefix == 0) {
			got = extract(arc, st.name);
		} else {
			u32 size = 0;
			char *data = (char *)modArchiveExtractPrefixAlloc(arc, modArchiveFindEntry(arc, st.name), st.prefix, &size);
			got = data ? std::string(data, size) : "<error " + std::to_string(modArchiveLastError()) + ">";
			// After a failure data is null, and free accepts that.
			free(data);
		}
		// Comparing inside EXPECT_TRUE keeps a failure readable: it prints 40 characters instead
		// of two strings of tens of thousands.
		EXPECT_TRUE(got == st.want) << "step " << at << " " << st.name << ": " << got.substr(0, 40);
		at++;
	}
	modArchiveClose(arc);
}

TEST(ModArchiveReader, RecordWalkHandsOutEntriesThatExtractAlone)
{
	Archive a;
	a.entries.push_back(Entry{ "plain.txt", std::string(3000, 'p'), 8 });
	// Method 0 is stored, and flag bit 0 marks the entry as encrypted. The record walk still
	// reports it, with usable 0, whereas the refused name "../evil" is not reported at all.
	a.entries.push_back(Entry{ "locked.txt", "secret", 0, 1 });
	a.entries.push_back(Entry{ "../evil", "x" });
	std::string bytes = zipfix::build(a);
	struct Seen {
		std::vector<std::string> names;
		std::vector<int> usable;
		std::vector<mod_archive_mem_entry> entries;
	} seen;
	ASSERT_EQ(modArchiveMemForEachRecord(bytes.data(), (u32)bytes.size(),
		[](const char *name, const mod_archive_mem_entry *e, s32 usable, void *user) -> s32 {
			Seen *s = (Seen *)user;
			s->names.push_back(name);
			s->usable.push_back(usable);
			// The record is copied, so it can be used after the walk has ended.
			s->entries.push_back(*e);
			return 0;
		}, &seen), 0);
	EXPECT_EQ(seen.names, (std::vector<std::string>{ "plain.txt", "locked.txt" }));
	EXPECT_EQ(seen.usable, (std::vector<int>{ 1, 0 }));
	u32 size = 0;
	// The kept record describes a place in the archive, so the same bytes must be passed again. No
	// name lookup is needed.
	char *data = (char *)modArchiveExtractMemEntryAlloc(bytes.data(), (u32)bytes.size(), &seen.entries[0], &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(data, size), a.entries[0].data);
	free(data);
}

TEST(ModArchiveReader, LookupIsExactAndCaseSensitive)
{
	Archive a;
	a.entries.push_back(Entry{ "mod.json", "{\"id\":\"x\"}" });
	a.entries.push_back(Entry{ "Mod.json", "other" });
	zipfix::writeFile("rd_case.zip", zipfix::build(a));
	mod_archive_t *arc = modArchiveOpen("rd_case.zip");
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(modArchiveFindEntry(arc, "MOD.JSON"), -1);
	EXPECT_EQ(modArchiveFindEntry(arc, "Mod.json"), 1);
	u32 size = 0;
	char *manifest = (char *)modArchiveReadManifest(arc, &size);
	ASSERT_NE(manifest, nullptr);
	// The size counts the ten characters of the text; the NUL that EXPECT_STREQ relies on is not
	// included.
	EXPECT_EQ(size, 10u);
	EXPECT_STREQ(manifest, "{\"id\":\"x\"}");
	free(manifest);
	modArchiveClose(arc);

	Archive none;
	none.entries.push_back(Entry{ "readme.txt", "-" });
	zipfix::writeFile("rd_nomanifest.zip", zipfix::build(none));
	arc = modArchiveOpen("rd_nomanifest.zip");
	EXPECT_EQ(modArchiveReadManifest(arc, &size), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_NOTFOUND);
	modArchiveClose(arc);
	// A null archive reports the same code as an archive without a manifest.
	EXPECT_EQ(modArchiveReadManifest(nullptr, &size), nullptr);
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_NOTFOUND);
}

TEST(ModArchiveReader, WalkStopsWithTheCallbacksValue)
{
	Archive a;
	for (const char *n : { "one", "two", "three" }) {
		a.entries.push_back(Entry{ n, n });
	}
	std::string bytes = zipfix::build(a);
	s32 calls = 0;
	s32 rc = modArchiveMemForEachEntry(bytes.data(), (u32)bytes.size(), [](const char *, u32, void *user) -> s32 {
		// The counter goes up with each call. The second call returns 7, which ends the walk and
		// becomes its result, so "three" is never visited.
		return ++*(s32 *)user == 2 ? 7 : 0;
	}, &calls);
	EXPECT_EQ(rc, 7);
	EXPECT_EQ(calls, 2);
	// 21 bytes are one fewer than the smallest end record.
	EXPECT_EQ(modArchiveMemForEachEntry(bytes.data(), 21, [](const char *, u32, void *) -> s32 { return 0; }, nullptr),
		MODARCHIVE_ERR_FORMAT);
	EXPECT_EQ(modArchiveMemForEachEntry(bytes.data(), (u32)bytes.size(), nullptr, nullptr), MODARCHIVE_ERR_FORMAT);

	Archive skipped;
	// 12 is the method number of bzip2. The data is not real bzip2, as the method number alone
	// rules the entry out, and with no usable entry the walk reports a format error.
	Entry bz{ "x.bz2", "data", 12 };
	skipped.entries.push_back(bz);
	std::string sb = zipfix::build(skipped);
	EXPECT_EQ(modArchiveMemForEachEntry(sb.data(), (u32)sb.size(), [](const char *, u32, void *) -> s32 { return 0; }, nullptr),
		MODARCHIVE_ERR_FORMAT);
}

TEST(ModArchiveReader, FindsForbiddenBinPayloads)
{
	// In this table ".bin" counts in any letter case when the name ends there or a dot or slash
	// follows: "x.BIN.gz" and "a.bin/y" match, but "x.bins" does not.
	struct Case {
		const char *name;
		s32 forbidden;
	} cases[] = {
		{ "x.bin", 1 }, { "x.BIN.gz", 1 }, { "a.bin/y", 1 }, { "deep/a.Bin", 1 }, { "x.bins", 0 },
		{ "xbin", 0 }, { "bin/x.txt", 0 }, { "x.bi", 0 }, { ".bin", 1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(memEntryNameHasForbiddenBinPayload(c.name), c.forbidden) << c.name;
	}
	Archive a;
	a.entries.push_back(Entry{ "ok.txt", "-" });
	a.entries.push_back(Entry{ "../x.bin", "-" }); // unsafe names are passed over
	a.entries.push_back(Entry{ "models/m.BIN", "-" });
	a.entries.push_back(Entry{ "other.bin", "-" });
	std::string bytes = zipfix::build(a);
	// Eight bytes hold seven characters and the NUL, so "models/m.BIN" is reported as "models/".
	// The preset text also shows that the buffer is cleared when nothing is found.
	char name[8] = "junk";
	// The first hit in directory order is reported, so "other.bin" does not appear.
	EXPECT_EQ(modArchiveMemFindForbiddenBinPayload(bytes.data(), (u32)bytes.size(), name, sizeof(name)), 1);
	EXPECT_STREQ(name, "models/");
	Archive clean;
	clean.entries.push_back(Entry{ "ok.txt", "-" });
	std::string cb = zipfix::build(clean);
	EXPECT_EQ(modArchiveMemFindForbiddenBinPayload(cb.data(), (u32)cb.size(), name, sizeof(name)), 0);
	EXPECT_STREQ(name, "");
}

TEST(ModArchiveReader, EntriesAboveTheCapAreRefusedBeforeAllocating)
{
	// A 300-byte archive announcing nearly 4 GiB must not get that allocation.
	Archive bomb;
	Entry e{ "huge.tex", std::string(1000, 'a'), 8 };
	e.overrideSizes = true;
	// The compressed size is true, so only the announced size is wrong.
	e.csize = (u32)zipfix::deflateRaw(e.data).size();
	// Just below 0xFFFFFFFF, which would be read as a ZIP64 escape. The entry is thus refused for
	// exceeding the cap and not for its format.
	e.usize = 0xFFFFFFF0u;
	bomb.entries.push_back(e);
	std::string bytes = zipfix::build(bomb);
	zipfix::writeFile("rd_bomb.zip", bytes);
	mod_archive_t *arc = modArchiveOpen("rd_bomb.zip");
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(extract(arc, "huge.tex"), "<error -5>");
	modArchiveClose(arc);
	EXPECT_EQ(extractMem(bytes, "huge.tex"), "<error -5>");

	Archive small;
	small.entries.push_back(Entry{ "k.bin", std::string(2048, 'k'), 8 });
	std::string sb = zipfix::build(small);
	zipfix::writeFile("rd_cap.zip", sb);
	// The cap is checked at extraction and not when the archive is opened, so the same open
	// archive refuses 2048 bytes at a cap of 2047 and delivers them once the cap is 2048. The
	// limit itself is allowed.
	modArchiveSetEntryCapBytes(2047);
	arc = modArchiveOpen("rd_cap.zip");
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(extract(arc, "k.bin"), "<error -5>");
	EXPECT_EQ(extractMem(sb, "k.bin"), "<error -5>");
	modArchiveSetEntryCapBytes(2048);
	EXPECT_EQ(extract(arc, "k.bin"), std::string(2048, 'k'));
	// 0 restores the default of 512 MiB. The cap applies to the whole process, so leaving it at
	// 2048 would make later extractions fail.
	modArchiveSetEntryCapBytes(0);
	EXPECT_EQ(modArchiveGetEntryCapBytes(), 512ull << 20);
	modArchiveClose(arc);
}

TEST(ModArchiveReader, HashesTheWholeFile)
{
	zipfix::writeFile("rd_hash.bin", "abc");
	u8 digest[32];
	ASSERT_EQ(modArchiveSha256("rd_hash.bin", digest), 0);
	// The first and last byte of the well-known SHA-256 value of "abc".
	EXPECT_EQ(digest[0], 0xba);
	EXPECT_EQ(digest[31], 0xad);
	EXPECT_EQ(modArchiveSha256(nullptr, digest), -1);
}

} // namespace

TEST(ModArchiveReader, StreamsEntriesInBoundedChunksAndChecksThem)
{
	std::string pattern;
	for (u32 i = 0; pattern.size() < (1u << 20); i++) {
		// The product wraps at 32 bits and its top byte is kept. Neighbouring bytes differ widely,
		// so a chunk that is lost, repeated or out of order changes the result.
		pattern += (char)(i * 2654435761u >> 24);
	}
	Archive a;
	a.entries.push_back(Entry{ "stored.bin", pattern.substr(0, 300000) });
	a.entries.push_back(Entry{ "deflated.bin", pattern, 8 });
	a.entries.push_back(Entry{ "zeros.bin", std::string(3u << 20, '\0'), 8 });
	Entry crc{ "crc.bin", pattern.substr(0, 70000), 8 };
	crc.overrideCrc = true;
	// Flipping the lowest bit guarantees a mismatch whatever the true checksum is.
	crc.crc = zipfix::crc(pattern.substr(0, 70000)) ^ 1u;
	a.entries.push_back(crc);
	zipfix::writeFile("rd_stream.zip", zipfix::build(a));
	mod_archive_t *arc = modArchiveOpen("rd_stream.zip");
	ASSERT_NE(arc, nullptr);
	struct Sink {
		std::string got;
		u32 largest = 0, chunks = 0, stopAfter = 0;
	};
	const auto take = [](const u8 *p, u32 len, void *user) -> s32 {
		Sink *s = (Sink *)user;
		s->got.append((const char *)p, len);
		s->largest = len > s->largest ? len : s->largest;
		// chunks is raised before the comparison and so is at least 1, which means that a
		// stopAfter of 0 never stops the stream. The value 9 is arbitrary and must come back
		// unchanged as the result.
		return ++s->chunks == s->stopAfter ? 9 : 0;
	};
	// crc.bin hands over all 70000 bytes and fails only afterwards. Receivers must therefore treat
	// the data as provisional until the call has returned 0.
	struct Case {
		const char *name;
		u32 stopAfter;
		s32 rc;
		size_t bytes;
	} const cases[] = {
		{ "stored.bin", 0, 0, 300000 },
		{ "deflated.bin", 0, 0, 1u << 20 },
		{ "zeros.bin", 0, 0, 3u << 20 },
		{ "zeros.bin", 1, 9, 65536 }, // stopped by the callback after one block
		{ "crc.bin", 0, MODARCHIVE_ERR_INFLATE, 70000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Sink s;
		s.stopAfter = c.stopAfter;
		EXPECT_EQ(modArchiveStreamEntry(arc, modArchiveFindEntry(arc, c.name), take, &s), c.rc);
		EXPECT_EQ(s.got.size(), c.bytes);
		EXPECT_LE(s.largest, 65536u) << "the buffer never grows with the entry";
		if (c.rc == 0) {
			// The complete extraction serves as the reference: both ways of reading must give the
			// same bytes.
			EXPECT_EQ(s.got, extract(arc, c.name));
		}
	}
	// The callback would dereference the null user pointer, so an invalid index has to be rejected
	// before any chunk is delivered.
	EXPECT_EQ(modArchiveStreamEntry(arc, 99, take, nullptr), MODARCHIVE_ERR_NOTFOUND);
	modArchiveClose(arc);
}
