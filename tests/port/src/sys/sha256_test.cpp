/*
 * Compares the SHA-256 code with known digests, with itself when the input comes in two pieces,
 * and with the system's sha256sum on files written for the purpose. Both helpers return 64
 * lower-case hex digits, so results are compared as plain strings.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "sha256.h"

namespace {

std::string hexOf(const void *data, size_t len)
{
	u8 d[32];
	char hex[65];
	sha256Hash(data, len, d);
	sha256ToHex(d, hex);
	return hex;
}

// The tool prints the digest before the file name, so the first 64 characters are enough. If it
// cannot be run the result is empty or no digest, and the comparison fails instead of passing
// unnoticed.
std::string sha256sumOf(const std::string &path)
{
	std::string cmd = "sha256sum '" + path + "'";
	FILE *p = popen(cmd.c_str(), "r");
	char buf[128] = "";
	if (p) {
		if (!fgets(buf, sizeof(buf), p)) {
			buf[0] = '\0';
		}
		pclose(p);
	}
	return std::string(buf).substr(0, 64);
}

TEST(Sha256, KnownVectors)
{
	EXPECT_EQ(hexOf("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	EXPECT_EQ(hexOf("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
	const char *two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
	EXPECT_EQ(hexOf(two, strlen(two)), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, IncrementalEqualsOneShotAcrossBlockBoundaries)
{
	std::vector<u8> data(300);
	for (size_t i = 0; i < data.size(); i++) {
		data[i] = (u8)(i * 7 + 3);
	}
	// The splits lie around the 64-byte block: just short of it, exactly on it, just past it and
	// well into a later one.
	for (size_t split : { (size_t)1, (size_t)55, (size_t)63, (size_t)64, (size_t)65, (size_t)200 }) {
		sha256_ctx ctx;
		u8 a[32], b[32];
		sha256Init(&ctx);
		sha256Update(&ctx, data.data(), split);
		sha256Update(&ctx, data.data() + split, data.size() - split);
		sha256Final(&ctx, a);
		sha256Hash(data.data(), data.size(), b);
		EXPECT_EQ(0, memcmp(a, b, 32)) << "split " << split;
	}
}

TEST(Sha256, FilesAgreeWithSha256sum)
{
	// Padding takes one byte plus an 8-byte length, so 55 bytes still fit in one block (55 + 1 + 8
	// = 64) and 56 need a second. The large size ends 17 bytes into a block.
	for (size_t size : { (size_t)0, (size_t)55, (size_t)56, (size_t)64, (size_t)3 * 1024 * 1024 + 17 }) {
		std::string path = "sha_" + std::to_string(size) + ".bin";
		FILE *f = fopen(path.c_str(), "wb");
		ASSERT_NE(f, nullptr);
		for (size_t i = 0; i < size; i++) {
			fputc((int)((i * 131) ^ (i >> 8)) & 0xFF, f);
		}
		fclose(f);
		u8 d[32];
		char hex[65];
		ASSERT_EQ(0, sha256HashFile(path.c_str(), d));
		sha256ToHex(d, hex);
		EXPECT_EQ(std::string(hex), sha256sumOf(path)) << size;
		std::string upper = hex;
		for (auto &c : upper) {
			c = (char)toupper(c);
		}
		EXPECT_EQ(1, sha256VerifyFile(path.c_str(), upper.c_str()));
		// Changing a single digit must be enough for a mismatch, which is 0; a file that cannot be
		// read gives -1 instead.
		upper[0] = upper[0] == '0' ? '1' : '0';
		EXPECT_EQ(0, sha256VerifyFile(path.c_str(), upper.c_str()));
		remove(path.c_str());
	}
}

TEST(Sha256, MissingFileLeavesDigestAlone)
{
	u8 d[32];
	memset(d, 0xAB, sizeof(d));
	EXPECT_EQ(-1, sha256HashFile("no/such/file.bin", d));
	for (u8 b : d) {
		EXPECT_EQ(0xAB, b);
	}
	EXPECT_EQ(-1, sha256VerifyFile("no/such/file.bin", "00"));
}

} // namespace
