// The JSON save files: names, the capped reader, the agent walk's edge
// cases, round trips read back by python3's json, and atomic replacement.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fs.h"
#include "game/bossfile.h"
#include "game/gamefile.h"
#include "log_fixture.h"
#include "savefile_test_util.h"
#include "platform.h"
#include "savefile.h"
#include "saves/savefile_internal.h"
#include "system.h"

using savetest::readText;
using savetest::writeText;

namespace {

/* The save folder of the test (each runs in its own process), set up through the path layer as the program does. */
const std::string &saveDir()
{
	static std::string s_Dir;
	// Only the first call wipes the folder and starts the path layer, which has to know the folder
	// before saveInit. The folder is named after the running test, so this must be called from
	// inside one.
	if (s_Dir.empty()) {
		s_Dir = savetest::freshDir("sf_");
		savetest::startPathLayer(s_Dir);
		saveInit();
	}
	return s_Dir;
}

// The name goes into the path as it is, so pass one that cleaning would not change, such as
// "EDGE".
std::string agentPath(const char *name)
{
	return saveDir() + "/agent_" + name + ".json";
}

/* Runs a python3 program on a file; its standard output. */
std::string python(const std::string &program, const std::string &path)
{
	// The script is overwritten by each call, and it sits beside the save files.
	const std::string script = saveDir() + "/check.py";
	writeText(script, program);
	return savetest::commandOutput(std::string(QV_PYTHON3) + " '" + script + "' '" + path + "'");
}

// Fills the record with values near the limits of their fields, so that a lost sign, a narrow type
// or a swapped index shows after a round trip.
void fillGameFile(struct gamefile *f)
{
	// Clears padding and unused bytes too, because the tests compare whole records with memcmp.
	memset(f, 0, sizeof(*f));
	strcpy(f->name, "Jo\"a\\n Bon"); // the whole 10 characters
	f->totaltime = 4000000000u;
	f->autodifficulty = 5;
	f->autostageindex = 200;
	f->thumbnail = 17;
	for (s32 s = 0; s < GAMEFILE_NUM_SOLOSTAGES; s++) {
		for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
			// Each cell is different. Stage 20 gets 45000 on top, 65000 to 65014, which fits 16
			// bits only when they are unsigned.
			f->besttimes[s][d] = (u16)(s * 1000 + d * 7 + 45000 * (s == 20));
		}
	}
	f->coopcompletions[0] = -5;
	f->coopcompletions[1] = 2147483647;
	f->coopcompletions[2] = 9;
	for (s32 i = 0; i < 9; i++) {
		f->firingrangescores[i] = (u8)(i * 30);
	}
	for (s32 i = 0; i < 6; i++) {
		f->weaponsfound[i] = (u8)(255 - i);
	}
	for (s32 i = 0; i < 10; i++) {
		f->flags[i] = (u8)(0x11 * i);
	}
	// Saved as an eleventh entry at the end of the flags array, where python sees it as 48879.
	f->unk1e = 0xBEEF;
}

/* A minimal agent file with extra members spliced in before the closing brace. */
std::string agentText(const std::string &members)
{
	// Version and name come first, so a member passed in with the same key comes later and wins.
	// The text passed in must not end with a comma.
	return "{\n  \"version\": 2,\n  \"name\": \"EDGE\",\n" + members + "\n}\n";
}

std::string nested(s32 depth)
{
	// Gives depth brackets around a number: nested(2) is [[1]].
	return std::string(depth, '[') + "1" + std::string(depth, ']');
}

/* A valid agent file of exactly `size` bytes (blanks after the opening brace). */
std::string padded(size_t size)
{
	// The size must be at least the length of this base text, as the difference is unsigned and
	// would wrap.
	std::string t = agentText("  \"totaltime\": 6");
	t.insert(1, std::string(size - t.size(), ' '));
	return t;
}

} // namespace

TEST(SaveFile, CleanNamesStayInsideTheFolderAndCollideAsDocumented)
{
	// Called for its effect: the path layer and save folder must exist before paths are built.
	saveDir();
	// Blanks become underscores, other punctuation is dropped and 31 characters are kept: 26
	// letters and "01234" in the last case, so ZZZ is lost. Different names can therefore share
	// one file.
	struct Case {
		const char *a, *b; // both name the same file
		const char *clean;
	} cases[] = {
		{"Dark Agent", "Dark_Agent", "Dark_Agent"},
		{"../../etc/passwd", "etcpasswd", "etcpasswd"},
		{"C:\\x.y", "Cxy", "Cxy"},
		{"!!!", "", ""},
		{"abcdefghijklmnopqrstuvwxyz01234ZZZ", "abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz01234"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.a);
		char pa[FS_PATH_MAX], pb[FS_PATH_MAX];
		ASSERT_EQ(1, buildSavePath(pa, sizeof(pa), "agent", c.a, "json"));
		ASSERT_EQ(1, buildSavePath(pb, sizeof(pb), "agent", c.b, "json"));
		EXPECT_STREQ(pa, pb);
		EXPECT_EQ(saveDir() + "/agent_" + c.clean + ".json", pa);
	}
	// A path that does not fit is refused, never cut to another file.
	char small[16];
	// The result is 0 and the buffer is left as an empty string, so no half path remains in it.
	EXPECT_EQ(0, buildSavePath(small, sizeof(small), "agent", "BOB", "json"));
	EXPECT_STREQ("", small);
	EXPECT_STREQ(saveDir().c_str(), saveGetDir());
}

TEST(SaveFile, AgentRoundTripIsReadByPythonAndLoadsUnchanged)
{
	saveDir();
	struct gamefile want;
	fillGameFile(&want);
	g_GameFile = want;
	LogMark mark;
	// One character longer than the record's name. The save cuts it to ten, and the quote and
	// backslash drop out of the file name, giving Joan_Bon, while the log and the file keep them.
	ASSERT_EQ(0, saveSaveAgent("Jo\"a\\n Bond"));
	const std::string path = saveDir() + "/agent_Joan_Bon.json";
	EXPECT_EQ(1u, mark.count(("SAVE: agent 'Jo\"a\\n Bon' saved to " + path).c_str()));
	const std::string out = python(
		"import json,sys\n"
		"d=json.load(open(sys.argv[1]))\n"
		"print(list(d.keys()))\n"
		"print(d['name'], d['totaltime'], d['autodifficulty'], d['autostageindex'], d['thumbnail'])\n"
		"print(len(d['besttimes']), d['besttimes'][1], d['besttimes'][20], d['coopcompletions'])\n"
		"print(d['firingrangescores'], d['weaponsfound'], d['flags'])\n",
		path);
	// Python's own parser must see the key order, the escaped name and the extreme numbers. Row 1
	// is 1000 plus 0, 7 and 14.
	EXPECT_EQ("['version', 'name', 'totaltime', 'autodifficulty', 'autostageindex', 'thumbnail', 'besttimes', "
			  "'coopcompletions', 'firingrangescores', 'weaponsfound', 'flags']\n"
			  "Jo\"a\\n Bon 4000000000 5 200 17\n"
			  "21 [1000, 1007, 1014] [65000, 65007, 65014] [-5, 2147483647, 9]\n"
			  "[0, 30, 60, 90, 120, 150, 180, 210, 240] [255, 254, 253, 252, 251, 250] "
			  "[0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 48879]\n",
		out);

	// A fill of 0xAA makes any byte the load fails to set differ from the wanted record, where
	// zeros could hide it.
	memset(&g_GameFile, 0xAA, sizeof(g_GameFile));
	ASSERT_EQ(0, saveLoadAgent("Jo\"a\\n Bond"));
	EXPECT_EQ(0, memcmp(&want, &g_GameFile, sizeof(want)));
	EXPECT_EQ(1u, mark.count("SAVE: agent 'Jo\"a\\n Bon' loaded from "));
}

TEST(SaveFile, FailedLoadsLeaveTheRecordUnchanged)
{
	saveDir();
	std::string cut = agentText("  \"totaltime\": 5,\n  \"besttimes\": [\n    [1, 2, 3],");
	// Keeps the text up to the end of the first row: what is there is well formed, but the array
	// and the object never close.
	cut.resize(cut.find("],") + 2);
	std::string rows22 = "  \"besttimes\": [\n";
	// One row more than the 21 solo stages. Such a file is refused as a whole, not shortened.
	for (s32 i = 0; i < 22; i++) {
		rows22 += "    [1, 2, 3]" + std::string(i < 21 ? ",\n" : "\n");
	}
	rows22 += "  ],\n  \"totaltime\": 7";
	// Most texts hold a usable value before or after the fault, so a load that applies part of a
	// file would be noticed.
	struct Case {
		const char *what;
		std::string text;
		const char *line; // logged, or null
	} cases[] = {
		{"empty", "", "SAVE: failed to load agent 'EDGE' from "},
		{"262145 bytes", padded(262145), "SAVE: failed to load agent 'EDGE' from "},
		{"cut before the closing brace", cut, "SAVE: failed to load agent 'EDGE' from "},
		{"no object", "[1, 2]", "SAVE: failed to load agent"},
		{"version 3", "{\"version\": 3, \"totaltime\": 5}",
			"SAVE: refusing to load agent '" },
		{"22 besttimes rows", agentText(rows22), "SAVE: failed to load agent"},
		// The value is skipped at depth 0: its 66th level lies past depth 64.
		{"66 levels deep", agentText("  \"deep\": " + nested(66) + ",\n  \"totaltime\": 9"), "SAVE: failed to load agent"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		writeText(agentPath("EDGE"), c.text);
		struct gamefile before;
		// The record is refilled for each case with known values that no case's text contains in
		// full, so both a partial load and a cleared record fail the comparison.
		fillGameFile(&before);
		g_GameFile = before;
		LogMark mark;
		EXPECT_EQ(-1, saveLoadAgent("EDGE"));
		EXPECT_EQ(0, memcmp(&before, &g_GameFile, sizeof(before)));
		// Exactly one line is expected, so a failure is neither silent nor reported twice.
		EXPECT_EQ(1u, mark.count(c.line));
	}
}

TEST(SaveFile, AgentWalkEdgeCases)
{
	saveDir();
	struct Case {
		const char *what;
		std::string members;
		const char *note; // logged, or ""
		// The checks are lambdas without captures, which convert to a plain function pointer and
		// fit in the table.
		void (*check)(const struct gamefile &f);
	} cases[] = {
		{"low bits stored", "  \"autodifficulty\": 9,\n  \"thumbnail\": 40,\n  \"autostageindex\": 300,\n"
			"  \"besttimes\": [[70000, 1, 2]]",
			"", [](const struct gamefile &f) {
				// Values too large keep only their low bits: 9 in three bits is 1, 40 in five bits
				// is 8, and 300 in eight bits is 300 - 256 = 44.
				EXPECT_EQ(1, f.autodifficulty);
				EXPECT_EQ(8, f.thumbnail);
				EXPECT_EQ(44, f.autostageindex);
				EXPECT_EQ(70000 & 0xFFFF, f.besttimes[0][0]);
			}},
		{"leading zero reads octal", "  \"totaltime\": 010,\n  \"coopcompletions\": [-3, 2.9, 99999999999]", "",
			[](const struct gamefile &f) {
				// The leading zero selects base 8, so 010 is 8. Strict JSON does not allow such a
				// number, but this reader does.
				EXPECT_EQ(8u, f.totaltime);
				EXPECT_EQ(-3, f.coopcompletions[0]);
				// A fraction is cut, not rounded, and a number past the signed 32-bit range stops
				// at its largest value.
				EXPECT_EQ(2, f.coopcompletions[1]);
				EXPECT_EQ(2147483647, f.coopcompletions[2]);
			}},
		{"unknown nested value skipped, 65 deep", "  \"x\": {\"a\": [1, {\"b\": [[]]}], \"c\": " + nested(64) +
			"},\n  \"totaltime\": 12",
			"", [](const struct gamefile &f) { EXPECT_EQ(12u, f.totaltime); }},
		{"version 1 loads with its note", "  \"version\": 1,\n  \"totaltime\": 3",
			"SAVE: agent '", [](const struct gamefile &f) { EXPECT_EQ(3u, f.totaltime); }},
		{"no flags key leaves them zero", "  \"weaponsfound\": [1, 2]", "",
			[](const struct gamefile &f) {
				EXPECT_EQ(1, f.weaponsfound[0]);
				EXPECT_EQ(2, f.weaponsfound[1]);
				// A short array fills the slots it has values for, and the rest read as zero
				// rather than keeping what the previous case loaded.
				EXPECT_EQ(0, f.weaponsfound[2]);
				for (u8 b : f.flags) {
					EXPECT_EQ(0, b);
				}
				EXPECT_EQ(0, f.unk1e);
				EXPECT_STREQ("EDGE", f.name);
			}},
		{"later key wins, long name cut", "  \"name\": \"ABCDEFGHIJKLMNOP\",\n  \"totaltime\": 1,\n  \"totaltime\": 2",
			"", [](const struct gamefile &f) {
				// Ten characters fit beside the terminator in the 11-byte field.
				EXPECT_STREQ("ABCDEFGHIJ", f.name);
				EXPECT_EQ(2u, f.totaltime);
			}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		writeText(agentPath("EDGE"), agentText(c.members));
		LogMark mark;
		ASSERT_EQ(0, saveLoadAgent("EDGE"));
		c.check(g_GameFile);
		// Only the version 1 text may log the fallthrough line. The other cases, unknown keys
		// included, must load without it.
		if (c.note[0]) {
			EXPECT_EQ(1u, mark.count("is v1 (current v2) — loading with forward-compat fallthrough"));
		} else {
			EXPECT_EQ(0u, mark.count("forward-compat"));
		}
	}
	// The largest file read.
	writeText(agentPath("EDGE"), padded(262144));
	// 262144 bytes is exactly 256 KiB and still loads; one byte more is refused in the failed
	// loads test.
	ASSERT_EQ(0, saveLoadAgent("EDGE"));
	EXPECT_EQ(6u, g_GameFile.totaltime);
	// CRLF line ends and no version key at all load silently.
	std::string crlf = "{\r\n  \"name\": \"CR\",\r\n  \"totaltime\": 77\r\n}\r\n";
	writeText(agentPath("EDGE"), crlf);
	ASSERT_EQ(0, saveLoadAgent("EDGE"));
	EXPECT_EQ(77u, g_GameFile.totaltime);
	EXPECT_STREQ("CR", g_GameFile.name);
}

TEST(SaveFile, WriterStoppedByAFileSizeLimitLeavesThePreviousFile)
{
	saveDir();
	struct gamefile want;
	fillGameFile(&want);
	// The name put here by fillGameFile is longer than "LIMIT". Its tail would stay behind the
	// terminator and break the memcmp at the end, as a load does not bring it back.
	memset(want.name, 0, sizeof(want.name));
	strcpy(want.name, "LIMIT"); // the file holds the name it was saved under
	g_GameFile = want;
	ASSERT_EQ(0, saveSaveAgent("LIMIT"));
	const std::string before = readText(agentPath("LIMIT"));
	// The size limit cannot be raised back freely, so it is set in a child process. The parent
	// keeps its own record and can still write files.
	pid_t pid = fork();
	if (pid == 0) {
		// By default SIGXFSZ ends the process. Ignored, it lets the write return an error, which
		// is the path under test.
		signal(SIGXFSZ, SIG_IGN);
		struct rlimit lim = {100, 100};
		setrlimit(RLIMIT_FSIZE, &lim);
		// Makes the new text differ from the old one, so a replaced file could not pass for the
		// previous one.
		g_GameFile.totaltime = 1;
		// _exit leaves without running the exit handlers copied from the parent. Status 0 means
		// that the save did report its failure.
		_exit(saveSaveAgent("LIMIT") == -1 ? 0 : 1);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(0, WEXITSTATUS(status)) << "the cut write was reported as success";
	// The earlier file must be intact to the byte, neither cut to 100 bytes nor replaced.
	EXPECT_EQ(before, readText(agentPath("LIMIT")));
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	ASSERT_EQ(0, saveLoadAgent("LIMIT"));
	EXPECT_EQ(0, memcmp(&want, &g_GameFile, sizeof(want)));
}

TEST(SaveFile, CreateListAndDeleteAgents)
{
	// A folder of its own, so the list holds only the files made here.
	const std::string dir = saveDir() + "/list";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
	saveSetDirForTests(dir.c_str());
	LogMark mark;
	ASSERT_EQ(0, saveCreateAgent("Zed"));
	ASSERT_EQ(0, saveCreateAgent("Amy Long Name"));
	// Creating an agent also makes it the current one, with the name cut to ten characters.
	EXPECT_STREQ("Amy Long N", g_GameFile.name);
	EXPECT_STREQ("Amy Long N", saveGetAgentName());
	// A second create with the same name is refused and does not overwrite the first file.
	EXPECT_EQ(-1, saveCreateAgent("Zed"));
	EXPECT_EQ(1u, mark.count("SAVE: agent 'Zed' already exists"));
	writeText(dir + "/agent_nonamekey.json", "{\"version\": 2}");
	writeText(dir + "/agent_.json", "{\"name\": \"short\"}"); // under 12 characters: not an agent file
	writeText(dir + "/player_x.json", "{\"name\": \"P\"}");

	char names[4][SAVE_LIST_NAME_LEN];
	ASSERT_EQ(2, saveListAgents(names, 4));
	// The list comes back in name order, although Zed was created first.
	EXPECT_STREQ("Amy Long N", names[0]);
	EXPECT_STREQ("Zed", names[1]);
	// Counted before the next list call, which reads the same folder and could log the skip again.
	EXPECT_EQ(1u, mark.count("SAVE: agent_nonamekey.json has no 'name' field, skipping"));
	// The second argument caps the result, so one row is filled although two agents exist.
	EXPECT_EQ(1, saveListAgents(names, 1));
	EXPECT_EQ(0, saveListAgents(nullptr, 4));

	EXPECT_EQ(0, saveDeleteAgent("Zed"));
	EXPECT_EQ(1u, mark.count("SAVE: agent 'Zed' deleted"));
	EXPECT_EQ(-1, saveDeleteAgent("Zed"));
	EXPECT_EQ(1u, mark.count("SAVE: failed to delete agent 'Zed'"));
	saveSetDirForTests(saveDir().c_str());

	// The name field is read whole when it fills its 11 bytes, and none loaded reads empty.
	memset(g_GameFile.name, 'A', sizeof(g_GameFile.name));
	EXPECT_EQ(std::string(sizeof(g_GameFile.name), 'A'), saveGetAgentName());
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	EXPECT_STREQ("", saveGetAgentName());
}

TEST(SaveFile, SystemFileRoundTripAndPartialLoads)
{
	saveDir();
	memset(&g_BossFile, 0, sizeof(g_BossFile));
	for (s32 i = 0; i < 8; i++) {
		// Quote and backslash need escaping in JSON. Cut to 11 characters, the first name is
		// Team"0\abcd.
		const std::string name = "Team\"" + std::to_string(i) + "\\abcdefgh";
		memcpy(g_BossFile.teamnames[i], name.c_str(), 11); // the whole 11 characters the field holds
	}
	g_BossFile.tracknum = -1;
	g_BossFile.usingmultipletunes = 1;
	// The two title flags get opposite values, so swapping them in the file would show.
	g_AltTitleUnlocked = 1;
	g_AltTitleEnabled = 0;
	const bossfile want = g_BossFile;
	ASSERT_EQ(0, saveSaveSystem());
	const std::string path = saveDir() + "/system.json";
	EXPECT_EQ("8 Team\"0\\abcd -1 True True False\n",
		python("import json,sys\nd=json.load(open(sys.argv[1]))\n"
			   "print(len(d['teamnames']), d['teamnames'][0], d['tracknum'], d['usingmultipletunes'], "
			   "d['alttitleunlocked'], d['alttitleenabled'])\n",
			path));
	memset(&g_BossFile, 0, sizeof(g_BossFile));
	g_AltTitleUnlocked = 0;
	ASSERT_EQ(0, saveLoadSystem());
	EXPECT_EQ(0, memcmp(&want, &g_BossFile, sizeof(want)));
	EXPECT_EQ(1, g_AltTitleUnlocked);

	// A non-string team leaves its slot; the number 1 is not true; a cut file changes nothing.
	writeText(path, "{\"teamnames\": [5, \"New\"], \"usingmultipletunes\": 1}");
	ASSERT_EQ(0, saveLoadSystem());
	// The 5 is skipped but still takes up its position, so "New" lands in slot 1 and not in slot
	// 0.
	EXPECT_STREQ(want.teamnames[0], g_BossFile.teamnames[0]);
	EXPECT_STREQ("New", g_BossFile.teamnames[1]);
	EXPECT_EQ(0, g_BossFile.usingmultipletunes);
	writeText(path, "{\"tracknum\": 3, \"usingmultipletunes\": true");
	EXPECT_EQ(-1, saveLoadSystem());
	// The text gives 3 before it breaks off, yet the loaded -1 must remain.
	EXPECT_EQ(-1, g_BossFile.tracknum);
	platRemove(path.c_str());
	LogMark mark;
	// A missing file also returns -1, but has its own log line.
	EXPECT_EQ(-1, saveLoadSystem());
	EXPECT_EQ(1u, mark.count("SAVE: no system.json found — using defaults"));
}

TEST(SaveFile, ScannerTokensAndConversions)
{
	const char *text = "{ } [ ] : , \"a\\\"b\\\\c\\q\" -12.5 true false null @ 0x1F";
	sparse_t p;
	p.pos = text;
	const stoktype want[] = {STOK_LBRACE, STOK_RBRACE, STOK_LBRACKET, STOK_RBRACKET,
		STOK_COLON, STOK_COMMA, STOK_STRING, STOK_NUMBER, STOK_TRUE, STOK_FALSE, STOK_NULL, STOK_ERROR, STOK_NUMBER};
	// The tokens are kept because the conversions below pick them by position: 6 is the string, 7
	// is -12.5, 8 and 9 are true and false, and 12 is the start of 0x1F.
	std::vector<stok_t> toks;
	for (stoktype t : want) {
		toks.push_back(s_next(&p));
		EXPECT_EQ(t, toks.back().type) << toks.size();
	}
	char buf[16];
	s_tok_str(&toks[6], buf, sizeof(buf));
	// Known escapes lose their backslash. The unknown \q keeps it, so both characters come
	// through.
	EXPECT_STREQ("a\"b\\c\\q", buf);
	// Three bytes hold two characters and the terminator: the text is cut, but always ended.
	s_tok_str(&toks[6], buf, 3);
	EXPECT_STREQ("a\"", buf);
	EXPECT_EQ(-12, s_tok_int(&toks[7]));
	EXPECT_EQ(31, s_tok_int(&toks[12])); // "0" then "x1F": base detection reads on
	EXPECT_EQ(1, s_tok_bool(&toks[8]));
	EXPECT_EQ(0, s_tok_bool(&toks[9]));
	// A token that is not a number converts to 0 instead of failing.
	EXPECT_EQ(0u, s_tok_uint(&toks[8]));
	for (stoktype t : {STOK_ERROR, STOK_NUMBER, STOK_ERROR, STOK_EOF, STOK_EOF}) { // "x", "1", "F", the end
		EXPECT_EQ(t, s_next(&p).type);
	}
	const char *neg = "-1";
	stok_t t = {neg, 2, STOK_NUMBER};
	// A negative number wraps when read as unsigned, so -1 becomes the largest 32-bit value.
	EXPECT_EQ(0xFFFFFFFFu, s_tok_uint(&t));
}
