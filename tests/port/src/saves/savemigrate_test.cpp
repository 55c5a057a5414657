// Save migration: the registry's limits, backups that are never
// overwritten, the one-version-at-a-time chain and the capacity each step
// is told.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "log_fixture.h"
#include "savefile_test_util.h"
#include "platform.h"
#include "savemigrate.h"

using savetest::readText;
using savetest::writeText;

namespace {


/* Fills the whole capacity it is told (the sanitizer catches a lie) and appends "+a". */
char *stepInPlace(char *text, size_t len, size_t capacity)
{
	// The terminator sits at text + len, so the filling starts one past it and ends at the last
	// byte of the capacity. The append then needs two bytes beyond the terminator's place.
	memset(text + len + 1, '#', capacity - len - 1);
	strcat(text, "+a");
	return text;
}

/* Returns a new text of exactly the length it needs. */
char *stepNewText(char *text, size_t len, size_t capacity)
{
	// Two added characters and the terminator. In the chain test stepInPlace runs next on this
	// tight block, so the capacity it is told must cover real room for its own "+a".
	char *out = (char *)malloc(len + 3);
	memcpy(out, text, len);
	memcpy(out + len, "+b", 3);
	return out;
}

// A null result is how a step reports failure.
char *stepFails(char *, size_t, size_t)
{
	return nullptr;
}

// OutcomesOfAMigration calls SetUp again before each of its cases, so it must be repeatable: it
// remakes the folder, sets up the registry and restores the version 0 text.
struct SaveMigrate : ::testing::Test {
	std::string dir;
	std::string path;
	void SetUp() override
	{
		dir = savetest::freshDir("sm_");
		path = dir + "/agent_X.json";
		saveMigrateInit();
		writeText(path, "{\"version\": 0}");
	}
};

} // namespace

TEST_F(SaveMigrate, RegistryRefusesInvalidAndOverflowingSteps)
{
	LogMark mark;
	// Refused because the step does not move forward; the next one is refused because it has no
	// function.
	saveMigrateRegister(SAVETYPE_AGENT, 2, 2, stepInPlace);
	saveMigrateRegister(SAVETYPE_AGENT, 1, 2, nullptr);
	EXPECT_EQ(2u, mark.count("SAVEMIGRATE: Invalid migration"));
	// The loop fills every slot, which also shows that the two refused steps used none.
	for (s32 i = 0; i < SAVEMIGRATE_MAX; i++) {
		saveMigrateRegister(SAVETYPE_PLAYER, i, i + 1, stepInPlace);
	}
	EXPECT_EQ(1u, mark.count("SAVEMIGRATE: Registered player migration v0 → v1"));
	saveMigrateRegister(SAVETYPE_SYSTEM, 0, 1, stepInPlace);
	EXPECT_EQ(1u, mark.count("SAVEMIGRATE: Migration registry full (32 max)"));
	EXPECT_EQ(SAVEMIGRATE_MAX, saveMigrateCount());
	EXPECT_EQ(nullptr, findMigration(SAVETYPE_SYSTEM, 0));
	EXPECT_EQ(nullptr, findMigration(SAVETYPE_AGENT, 1));
	// The last slot holds the step from 31 to 32, so the limit does not cost the final entry.
	ASSERT_NE(nullptr, findMigration(SAVETYPE_PLAYER, 31));
	// File version first, current version second: 0 means equal, -1 a newer file and 1 an older
	// one that needs migrating.
	EXPECT_EQ(0, saveMigrateCheck(2, 2));
	EXPECT_EQ(-1, saveMigrateCheck(3, 2));
	EXPECT_EQ(1, saveMigrateCheck(1, 2));
}

TEST_F(SaveMigrate, OutcomesOfAMigration)
{
	// The file text never changes when the result is not 0. A backup is expected even when a step
	// is missing or fails, so it must be made before the steps run.
	struct Case {
		const char *what;
		s32 from, to, result;
		bool backup;
		const char *file; // content afterwards
		const char *line;
	} cases[] = {
		{"same version", 2, 2, 1, false, "{\"version\": 0}", ""},
		{"newer file", 3, 2, -2, false, "{\"version\": 0}", "loading read-only (cannot downgrade)"},
		{"no step", 1, 2, -1, true, "{\"version\": 0}", "SAVEMIGRATE: No migration found for v1 → v2 ("},
		{"failing step", 5, 6, -1, true, "{\"version\": 0}", "SAVEMIGRATE: Migration v5 → v6 FAILED for"},
		{"chain of three", 2, 5, 0, true, "{\"version\": 0}+a+b+a", "from v2 to v5"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		SetUp();
		// One registered step may cover several versions: the chain still moves by one.
		saveMigrateRegister(SAVETYPE_AGENT, 2, 4, stepInPlace);
		saveMigrateRegister(SAVETYPE_AGENT, 3, 4, stepNewText);
		saveMigrateRegister(SAVETYPE_AGENT, 4, 5, stepInPlace);
		saveMigrateRegister(SAVETYPE_AGENT, 5, 6, stepFails);
		LogMark mark;
		// For the chain from 2 to 5, the step registered as 2 to 4 advances only to 3, so
		// stepNewText runs next and 4 to 5 comes last: +a, +b, +a. A jump straight to 4 would
		// leave out +b.
		EXPECT_EQ(c.result, saveMigrateFile(path.c_str(), SAVETYPE_AGENT, c.from, c.to));
		EXPECT_EQ(c.file, readText(path));
		const std::string backup = path + ".v" + std::to_string(c.from) + ".bak";
		// Checks both ways: the equal and newer cases must leave no backup behind.
		EXPECT_EQ(c.backup, platFileSize(backup.c_str()) >= 0);
		if (c.backup) {
			EXPECT_EQ("{\"version\": 0}", readText(backup));
		}
		if (c.line[0]) {
			EXPECT_EQ(1u, mark.count(c.line));
		}
	}
}

TEST_F(SaveMigrate, AnExistingBackupIsKept)
{
	writeText(path + ".v1.bak", "first");
	LogMark mark;
	// An existing backup counts as success, so a repeated migration keeps the oldest copy of the
	// file.
	EXPECT_EQ(0, saveMigrateBackup(path.c_str(), 1));
	EXPECT_EQ(1u, mark.count(("SAVEMIGRATE: Backup already exists: " + path + ".v1.bak").c_str()));
	EXPECT_EQ("first", readText(path + ".v1.bak"));
	const std::string missing = dir + "/missing.json";
	EXPECT_EQ(-1, saveMigrateBackup(missing.c_str(), 1));
	EXPECT_EQ(1u, mark.count(("SAVEMIGRATE: Cannot open source for backup: " + missing).c_str()));
	// The failed attempt must not leave an empty backup, which a later call would take for a real
	// one and keep.
	EXPECT_EQ(-1, platFileSize((missing + ".v1.bak").c_str()));
}
