// The player identity against files written and read by python3 from the
// layout alone (tests/fixtures/identity_file.py): first start, the older
// versions' migration, a copy others can read, damaged files. Each case has
// its own per-user folder (XDG_DATA_HOME under the case's folder).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ed25519.h"
#include "identity.h"
#include "log_fixture.h"
#include "social.h"
#include "system.h"

namespace {

// Falls back to the relative "." when getcwd fails, for instance when the path does not fit the
// 4096 bytes.
std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

// Runs cmd through the shell and returns its standard output. If popen fails, rc is left
// untouched, which is why callers that check it start it at -1.
std::string shell(const std::string &cmd, int *rc = nullptr)
{
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return out;
	}
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	// pclose returns a wait status, not the exit code, so it has to be unpacked; a command ended
	// by a signal reports -1.
	const int status = pclose(p);
	if (rc) {
		*rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	return out;
}

// The path is in single quotes so that a source folder with spaces stays one shell argument;
// callers append the subcommand and its arguments.
std::string fixtureScript()
{
	const char *src = getenv("QV_SOURCE_DIR");
	return std::string(QV_PYTHON3) + " '" + (src ? src : ".") + "/tests/fixtures/identity_file.py'";
}

// A missing file gives an empty string rather than an error, so comparing two results also needs
// the file to be known to exist.
std::string bytesOf(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

// Permission bits only, without the file type; -1 for a missing file matches no expected mode.
int modeOf(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 0777) : -1;
}

// Lower-case digits, two per byte, so that a result compares directly with the strings in the
// script's JSON; 32 bytes give 64 characters.
std::string hex(const u8 *b, size_t n)
{
	std::string s;
	char two[3];
	for (size_t i = 0; i < n; i++) {
		snprintf(two, sizeof(two), "%02x", b[i]);
		s += two;
	}
	return s;
}

/* A fresh per-user folder and a fresh identity and social store. */
class Identity : public ::testing::Test {
protected:
	std::string home;
	std::string path;

	// The table tests also call this by hand for each case, so it must fully undo the case before:
	// the folder is emptied, and both modules forget what they loaded.
	void SetUp() override
	{
		const std::string xdg = cwd() + "/xdg";
		ASSERT_EQ(0, system(("rm -rf '" + xdg + "' && mkdir -p '" + xdg + "/qorvanevell'").c_str()));
		setenv("XDG_DATA_HOME", xdg.c_str(), 1);
		home = xdg + "/qorvanevell";
		path = home + "/qv-identity.dat";
		identityResetForTest();
		socialResetForTest();
	}

	void TearDown() override
	{
		identityResetForTest();
		socialResetForTest();
	}

	// Standard error is merged into the output so that a failing script's message appears in the
	// assertion text.
	void writeFile(const std::string &args)
	{
		int rc = -1;
		const std::string out = shell(fixtureScript() + " write '" + path + "' " + args + " 2>&1", &rc);
		ASSERT_EQ(0, rc) << out;
	}

	// Standard error is not merged here because the output must be pure JSON. With exceptions
	// switched off, unparsable output gives a discarded value that is not an object.
	nlohmann::json readFile(const std::string &agent = "")
	{
		int rc = -1;
		const std::string out = shell(fixtureScript() + " read '" + path + "'" + (agent.empty() ? "" : " '" + agent + "'"),
			&rc);
		EXPECT_EQ(0, rc) << out;
		return nlohmann::json::parse(out, nullptr, false);
	}

	/* Every file in the per-user folder (no temporary file may be left). */
	std::string listing()
	{
		// -A also shows dot files. Into a pipe ls writes one sorted name per line, so tests can
		// compare the whole text.
		return shell("ls -A '" + home + "'");
	}
};

std::string handleHex(u32 h)
{
	char buf[16];
	snprintf(buf, sizeof(buf), "0x%08x", h);
	return buf;
}

TEST_F(Identity, FirstStartWritesVersion3OwnerOnlyWithAKeyPythonDerives)
{
	LogMark mark;
	identityInit();
	EXPECT_EQ(1u, mark.count("IDENTITY: no valid qv-identity.dat, creating new identity"));
	EXPECT_EQ(1u, mark.count("IDENTITY: generated new Ed25519 keypair (Phase 1 connectivity)"));
	ASSERT_EQ(0600, modeOf(path));
	const nlohmann::json f = readFile();
	ASSERT_TRUE(f.is_object());
	EXPECT_EQ("QVID", f["magic"]);
	EXPECT_EQ(3, f["version"]);
	EXPECT_EQ(1, f["count"]);
	EXPECT_EQ(0, f["active"]);
	EXPECT_EQ("0000", f["reserved"]);
	// Header 25, one record of 148 and 64 bytes of keys make 237. The record is 16 bytes of name,
	// 64 each for the head and body ids, one of flags and three of padding.
	EXPECT_EQ(25 + 148 + 64, f["size"]);
	EXPECT_EQ("Agent", f["profiles"][0]["name"]);
	EXPECT_EQ("", f["profiles"][0]["head"]);
	EXPECT_EQ("000000", f["profiles"][0]["pad"]);
	// The stored public key is the one python3-cryptography derives from the stored seed, and the one in use.
	ASSERT_NE(nullptr, identityGetPubkey());
	EXPECT_EQ(f["pub"], f["derived"]);
	EXPECT_EQ(hex(identityGetPubkey(), 32), f["pub"]);
	EXPECT_NE(std::string(64, '0'), f["pub"]);
	char uuid[33];
	identityFormatUUID(uuid, sizeof(uuid));
	EXPECT_EQ(std::string(uuid), f["uuid"]);

	// The social store's logged handle is python's derivation of the key with the project's label.
	socialInit();
	const u32 expected = f["handle"];
	EXPECT_EQ(expected, socialMyHandle());
	EXPECT_EQ(1u, mark.count(("SOCIAL: ready handle=" + handleHex(expected) + " code=\"").c_str()));
	EXPECT_EQ(0700, modeOf(home + "/social"));

	// The seed appears in no log line; nothing temporary is left.
	const std::string seed = f["seed"];
	for (const std::string &l : mark.lines()) {
		EXPECT_EQ(std::string::npos, l.find(seed)) << l;
	}
	// The social folder was made by socialInit; identityInit alone leaves just the identity file,
	// as the later listings show.
	EXPECT_EQ("qv-identity.dat\nsocial\n", listing());

	// Signatures verify with the public key.
	u8 sig[64];
	// sizeof counts the closing NUL too, so nine bytes are signed; verification must be given the
	// same length.
	const u8 msg[] = "presence";
	ASSERT_EQ(1, identitySign(msg, sizeof(msg), sig));
	EXPECT_EQ(1, ed25519Verify(sig, msg, sizeof(msg), identityGetPubkey()));
	// Without a place for the signature the call reports 0 instead of writing.
	EXPECT_EQ(0, identitySign(msg, sizeof(msg), nullptr));
}

/* identitySign keeps the seed's key object between signatures: a new key
 * pair must sign with its own seed from its first signature on. */
TEST_F(Identity, ANewKeyPairSignsWithItsOwnSeedNotTheOneBefore)
{
	const u8 msg[] = "presence";
	u8 sig[64], oneShot[64];
	identityInit();
	ASSERT_NE(nullptr, identityGetPubkey());
	u8 firstPub[32];
	// Copied because the first key is still needed for comparison after the reset and the second
	// start.
	memcpy(firstPub, identityGetPubkey(), 32);
	// The second round signs through the key object kept from the first.
	for (int i = 0; i < 2; i++) {
		ASSERT_EQ(1, identitySign(msg, sizeof(msg), sig));
		EXPECT_EQ(1, ed25519Verify(sig, msg, sizeof(msg), firstPub));
	}

	// The file gone, the next start generates another pair.
	ASSERT_EQ(0, unlink(path.c_str()));
	// Without the reset identityInit would return at once and keep the first pair, even with its
	// file gone.
	identityResetForTest();
	identityInit();
	ASSERT_NE(nullptr, identityGetPubkey());
	ASSERT_NE(0, memcmp(firstPub, identityGetPubkey(), 32));
	ASSERT_EQ(1, identitySign(msg, sizeof(msg), sig));
	EXPECT_EQ(1, ed25519Verify(sig, msg, sizeof(msg), identityGetPubkey()));
	EXPECT_EQ(0, ed25519Verify(sig, msg, sizeof(msg), firstPub));
	// Ed25519 signatures are deterministic, so signing directly from the current seed must give
	// the same 64 bytes as the kept key object.
	ASSERT_EQ(1, ed25519Sign(identityGetPrivkey(), msg, sizeof(msg), oneShot));
	EXPECT_EQ(0, memcmp(sig, oneShot, 64));
}

TEST_F(Identity, SecondStartLoadsTheSameIdentityAndWritesNothing)
{
	identityInit();
	const std::string before = bytesOf(path);
	const std::string pub = hex(identityGetPubkey(), 32);
	// Drops the identity in memory, so what the next start reports can only come from the file.
	identityResetForTest();
	// Set after the first start, so that its "generated" line is not counted below.
	LogMark mark;
	identityInit();
	const nlohmann::json f = readFile();
	const std::string uuid = f["uuid"];
	EXPECT_EQ(1u, mark.count(("IDENTITY: loaded, UUID=" + uuid + " profiles=1 active=0").c_str()));
	EXPECT_EQ(0u, mark.count("IDENTITY: generated"));
	EXPECT_EQ(pub, hex(identityGetPubkey(), 32));
	EXPECT_EQ(before, bytesOf(path));
	// Later calls return at once.
	identityInit();
	EXPECT_EQ(1u, mark.count("IDENTITY: loaded"));
}

/* One older or unusual file, what start-up logs and what it leaves. */
struct MigrationCase {
	const char *name;
	const char *args;                   // for identity_file.py write
	// Parts of lines, not whole lines; other lines may stand between them.
	std::vector<const char *> logged;   // in this order
	std::vector<const char *> notLogged;
	int profiles;
	// The index in memory after loading, which can differ from the one in the file.
	int active;
	bool keepsPub; // the stored pair survives
	// Whether the file's bytes differ after start-up.
	bool rewritten;
};

TEST_F(Identity, OlderAndUnusualFilesLoadAndEndAsVersion3OwnerOnly)
{
	const std::string uuid = "00112233445566778899aabbccddeeff";
	// The dash is spelled as its UTF-8 bytes, and the space after it ends the last hex escape.
	// --cut takes bytes off the end: 10 off a 237-byte version 3 file leaves 54 of the 64 key
	// bytes, which counts as no pair.
	const MigrationCase cases[] = {
		{ "v1 two profiles, head number without a catalog id",
			"--version 1 --profile Rook,200,201,5 --profile Ace,7,8,0 --active 1",
			{ "IDENTITY: v1 file detected \xE2\x80\x94 migrating to v2 (string IDs)",
				"IDENTITY: migration complete \xE2\x80\x94 file re-saved in v3 format",
				"IDENTITY: loaded, UUID=00112233445566778899aabbccddeeff profiles=2 active=1",
				"IDENTITY: generated new Ed25519 keypair" },
			{ "IDENTITY: no valid" }, 2, 1, false, true },
		{ "v2 one profile with string ids",
			"--version 2 --profile Bond,base:head_x,base:body_y,9",
			{ "IDENTITY: migration complete \xE2\x80\x94 file re-saved in v3 format", "IDENTITY: loaded, UUID=",
				"IDENTITY: generated new Ed25519 keypair" },
			{ "v1 file detected", "IDENTITY: no valid" }, 1, 0, false, true },
		{ "v3 cut inside the key fields", "--version 3 --cut 10",
			{ "IDENTITY: loaded, UUID=", "IDENTITY: generated new Ed25519 keypair" },
			{ "migration complete", "IDENTITY: no valid" }, 1, 0, false, true },
		{ "v3 with an active index of 7 and two profiles",
			"--version 3 --profile One,,,0 --profile Two,,,0 --active 7",
			{ "IDENTITY: loaded, UUID=00112233445566778899aabbccddeeff profiles=2 active=0" },
			{ "migration complete", "IDENTITY: generated", "IDENTITY: no valid" }, 2, 0, true, false },
		{ "v3 whose halves do not match", "--version 3 --keys mismatch",
			{ "IDENTITY: loaded, UUID=", "IDENTITY: stored ed25519 pub/priv mismatch -- regenerating",
				"IDENTITY: generated new Ed25519 keypair" },
			{ "IDENTITY: no valid" }, 1, 0, false, true },
	};
	for (const MigrationCase &c : cases) {
		SCOPED_TRACE(c.name);
		SetUp();
		writeFile(std::string(c.args) + " --uuid " + uuid);
		// Read before start-up, since migration may replace the file and the old values are
		// compared below.
		const nlohmann::json in = readFile();
		const std::string before = bytesOf(path);
		LogMark mark;
		identityInit();
		std::vector<std::string> lines = mark.lines();
		// The position only moves forward, which is what checks the order. It stays on a matched
		// line, so two texts could match the same one; after a missing text it is at the end, and
		// the texts that follow fail too.
		size_t at = 0;
		for (const char *want : c.logged) {
			while (at < lines.size() && lines[at].find(want) == std::string::npos) {
				at++;
			}
			EXPECT_LT(at, lines.size()) << "missing or out of order: " << want;
		}
		for (const char *not_ : c.notLogged) {
			EXPECT_EQ(0u, mark.count(not_)) << not_;
		}
		const nlohmann::json f = readFile();
		EXPECT_EQ(0600, modeOf(path));
		EXPECT_EQ(3, f["version"]);
		EXPECT_EQ(uuid, f["uuid"]);
		EXPECT_EQ(c.profiles, f["count"]);
		// Asked of memory, not the file: the case with index 7 loads as 0 without a rewrite, so
		// its file still holds 7.
		EXPECT_EQ(c.active, identityGet()->active_profile);
		// Two profiles give 25 + 296 + 64 = 385 bytes.
		EXPECT_EQ(25 + 148 * c.profiles + 64, f["size"]);
		EXPECT_EQ(f["pub"], f["derived"]);
		EXPECT_EQ(hex(identityGetPubkey(), 32), f["pub"]);
		EXPECT_EQ(c.keepsPub, in["pub"] == f["pub"]);
		EXPECT_EQ(c.rewritten, before != bytesOf(path));
		for (int i = 0; i < c.profiles; i++) {
			EXPECT_EQ(in["profiles"][i]["name"], f["profiles"][i]["name"]);
			EXPECT_EQ(in["profiles"][i]["flags"], f["profiles"][i]["flags"]);
			EXPECT_EQ("000000", f["profiles"][i]["pad"]);
		}
		EXPECT_EQ("qv-identity.dat\n", listing());
		identityResetForTest();
	}
}

TEST_F(Identity, VersionOneHeadAndBodyNumbersWithoutCatalogIdsBecomeEmpty)
{
	writeFile("--version 1 --profile Rook,200,201,5");
	identityInit();
	const identity_profile_t *p = identityGetActiveProfile();
	EXPECT_STREQ("Rook", p->name);
	EXPECT_STREQ("", p->head_id);
	EXPECT_STREQ("", p->body_id);
	EXPECT_EQ(5, p->flags);
	EXPECT_STREQ("Rook", identityGetActiveName());
}

TEST_F(Identity, VersionTwoStringsAreKeptAndCutAtTheirFields)
{
	// Longer than the 64-byte id field, which keeps 63 characters and a NUL. The 16-letter name
	// likewise loses its P.
	const std::string longHead(80, 'h');
	writeFile("--version 2 --profile ABCDEFGHIJKLMNOP," + longHead + ",base:body_y,3");
	identityInit();
	const identity_profile_t *p = identityGetActiveProfile();
	EXPECT_STREQ("ABCDEFGHIJKLMNO", p->name); // the 16th byte is forced to NUL
	EXPECT_EQ(std::string(63, 'h'), p->head_id);
	EXPECT_STREQ("base:body_y", p->body_id);
	EXPECT_EQ(3, p->flags);
}

TEST_F(Identity, ACopyOthersCanReadIsRefusedUntouchedAndLoadsOnceRestricted)
{
	writeFile("--version 3 --mode 644");
	const nlohmann::json in = readFile();
	const std::string before = bytesOf(path);
	LogMark mark;
	identityInit();
	EXPECT_EQ(1u, mark.count(("IDENTITY: " + path + " is readable by other users -- not loaded").c_str()));
	EXPECT_EQ(0u, mark.count("IDENTITY: generated"));
	EXPECT_EQ(before, bytesOf(path));
	EXPECT_EQ(0644, modeOf(path));
	// Checked before socialInit, which would add its own folder to the listing.
	EXPECT_EQ("qv-identity.dat\n", listing());
	// No key: nothing can be signed, and nothing is written this run.
	EXPECT_EQ(nullptr, identityGetPubkey());
	EXPECT_EQ(nullptr, identityGetPrivkey());
	u8 sig[64];
	EXPECT_EQ(0, identitySign((const u8 *)"x", 1, sig));
	// Refusing to save keeps the default identity in memory from overwriting the file that was not
	// loaded.
	EXPECT_EQ(0, identitySave());
	EXPECT_EQ(before, bytesOf(path));
	EXPECT_STREQ("Agent", identityGetActiveName());
	// The store still has a handle, from the device UUID of the default identity.
	socialInit();
	EXPECT_NE(0u, socialMyHandle());
	EXPECT_NE((u32)in["handle"], socialMyHandle());
	// The store must be reset as well, so that the second socialInit takes its handle from the
	// loaded key.
	socialResetForTest();

	ASSERT_EQ(0, chmod(path.c_str(), 0600));
	identityResetForTest();
	// A second mark, because the first one still covers the refusal of the earlier start.
	LogMark again;
	identityInit();
	EXPECT_EQ(0u, again.count("readable by other users"));
	EXPECT_EQ(in["pub"], hex(identityGetPubkey(), 32));
	EXPECT_EQ(before, bytesOf(path));
	socialInit();
	EXPECT_EQ((u32)in["handle"], socialMyHandle());
}

TEST_F(Identity, AFileThatCannotBeWrittenIsOnlyLoggedAndTheIdentityStillWorks)
{
	// Read-only for its owner: loaded, but the migration cannot replace it.
	writeFile("--version 2 --profile Rook,,,0 --mode 400");
	const std::string before = bytesOf(path);
	LogMark mark;
	identityInit();
	EXPECT_EQ(2u, mark.count(("IDENTITY: could not write " + path).c_str())); // the migration and the new pair
	EXPECT_EQ(before, bytesOf(path));
	EXPECT_EQ(0400, modeOf(path));
	EXPECT_EQ("qv-identity.dat\n", listing());
	EXPECT_STREQ("Rook", identityGetActiveName());
	// The new pair exists in memory only, as neither write reached the file.
	ASSERT_NE(nullptr, identityGetPubkey());
	u8 sig[64];
	ASSERT_EQ(1, identitySign((const u8 *)"x", 1, sig));
	EXPECT_EQ(1, ed25519Verify(sig, (const u8 *)"x", 1, identityGetPubkey()));
}

TEST_F(Identity, GroupReadableAloneIsRefusedToo)
{
	// Mode 640 sets the group's read bit without the others' bit; 644 above sets both.
	writeFile("--version 3 --mode 640");
	const std::string before = bytesOf(path);
	LogMark mark;
	identityInit();
	EXPECT_EQ(1u, mark.count("is readable by other users -- not loaded"));
	EXPECT_EQ(before, bytesOf(path));
}

TEST_F(Identity, DamagedFilesMoveAsideAndANewIdentityReplacesThem)
{
	// Of a 237-byte version 3 file, --cut 220 leaves 17 bytes, fewer than the 25 of the header.
	// Counts of 0 and 5 are refused from the header's count field.
	const struct {
		const char *name;
		const char *args;
	} cases[] = {
		{ "wrong magic", "--magic QVIX" },
		{ "version 4", "--version 4" },
		{ "version 0", "--version 0" },
		{ "no profiles", "--count 0" },
		{ "five profiles", "--count 5" },
		{ "cut inside the header", "--version 3 --cut 220" },
		{ "cut inside a record", "--version 2 --profile A,,,0 --profile B,,,0 --cut 20" },
		{ "v1 cut inside a record", "--version 1 --profile A,1,2,0 --cut 3" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Also removes the .bad file of the case before, so the listing below shows this case's
		// two files alone.
		SetUp();
		writeFile(std::string(c.args) + " --uuid 00112233445566778899aabbccddeeff");
		const std::string before = bytesOf(path);
		LogMark mark;
		identityInit();
		EXPECT_EQ(1u, mark.count(("IDENTITY: " + path + " is not a valid identity file -- moved aside as " + path
			+ ".bad").c_str()));
		EXPECT_EQ(1u, mark.count("IDENTITY: no valid qv-identity.dat, creating new identity"));
		EXPECT_EQ(before, bytesOf(path + ".bad"));
		EXPECT_EQ(0600, modeOf(path + ".bad"));
		const nlohmann::json f = readFile();
		EXPECT_EQ(0600, modeOf(path));
		EXPECT_EQ(3, f["version"]);
		EXPECT_EQ(1, f["count"]);
		EXPECT_EQ("Agent", f["profiles"][0]["name"]);
		// Nothing is taken over from the damaged file, not even a UUID that could still be read,
		// as with version 4.
		EXPECT_NE("00112233445566778899aabbccddeeff", f["uuid"]);
		EXPECT_EQ(f["pub"], f["derived"]);
		EXPECT_EQ("qv-identity.dat\nqv-identity.dat.bad\n", listing());
		identityResetForTest();
	}
}

TEST_F(Identity, EmptyFileIsDamagedToo)
{
	{
		// The unnamed stream is closed at the end of the statement and leaves a file of zero
		// bytes.
		std::ofstream(path, std::ios::binary);
	}
	// With a usual umask the new file would be readable by others and refused for that, before its
	// content was judged.
	ASSERT_EQ(0, chmod(path.c_str(), 0600));
	identityInit();
	EXPECT_EQ(0600, modeOf(path + ".bad"));
	EXPECT_EQ(3, readFile()["version"]);
}

TEST_F(Identity, FormatUuidNeedsThirtyThreeBytes)
{
	identityInit();
	char small[32];
	memset(small, 'x', sizeof(small));
	identityFormatUUID(small, sizeof(small));
	// The buffer was left untouched and has no NUL, so the string is built with an explicit
	// length.
	EXPECT_EQ(std::string(32, 'x'), std::string(small, sizeof(small)));
	identityFormatUUID(nullptr, 64);
	char buf[40];
	// Passes the smallest accepted size, 32 digits and the NUL, although the buffer is larger.
	identityFormatUUID(buf, 33);
	EXPECT_EQ(32u, strlen(buf));
	EXPECT_EQ(hex(identityGet()->device_uuid, 16), buf);
}

TEST_F(Identity, ParserRefusesWhatTheLayoutCannotHold)
{
	qv_identity_t id;
	EXPECT_EQ(IDENTITY_PARSE_INVALID, identityParse(nullptr, 0, &id));
	u8 buf[IDENTITY_FILE_MAX] = { 'Q', 'V', 'I', 'D', 3 };
	// The profile count: it follows 4 bytes of magic, 1 of version and 16 of UUID, so its offset
	// is 21.
	buf[21] = 1;
	// A header alone: the record is missing.
	EXPECT_EQ(IDENTITY_PARSE_INVALID, identityParse(buf, IDENTITY_HEADER_SIZE, &id));
	// A record without keys is a version-3 file without a pair: no migration.
	EXPECT_EQ(IDENTITY_PARSE_OK, identityParse(buf, IDENTITY_HEADER_SIZE + IDENTITY_RECORD_SIZE, &id));
	EXPECT_EQ(0, id.has_ed25519);
	// The flag follows from the length: 64 more bytes after the record are taken as a pair.
	EXPECT_EQ(IDENTITY_PARSE_OK, identityParse(buf, IDENTITY_HEADER_SIZE + IDENTITY_RECORD_SIZE + 64, &id));
	EXPECT_EQ(1, id.has_ed25519);
	buf[4] = 2;
	// The same bytes marked version 2 ask for migration. The longer length does no harm, and the
	// flag left at 1 by the call before is cleared, as version 2 has no key fields.
	EXPECT_EQ(IDENTITY_PARSE_MIGRATE, identityParse(buf, sizeof(buf), &id));
	EXPECT_EQ(0, id.has_ed25519);
}

} // namespace
