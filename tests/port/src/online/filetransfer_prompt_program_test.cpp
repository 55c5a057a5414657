// A python3 friend sends the running program (ALICE, agent loaded, in a
// window) two mods nobody asked for, over signed file-transfer frames. Each
// is installed disabled behind the received-mod prompt: "Keep disabled"
// leaves the first one off, "Enable now" turns the second one on, and the
// enabled list on disk says so.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net_proc.h"
#include "program_run.h"
#include "python_friend.h"

namespace {

// Falls back to "." when getcwd fails, so paths built on it turn relative instead of empty.
std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

// Without QV_SOURCE_DIR the fixture script is looked up from the current directory.
std::string sourceDir()
{
	const char *s = getenv("QV_SOURCE_DIR");
	return s ? s : ".";
}

/* A mod archive made by python3's zipfile. */
void writeMod(const std::string &path, const std::string &id)
{
	// The python text sits inside single quotes for the shell, so it must hold double quotes
	// alone. The id is appended unquoted and therefore has to be one plain shell word, as
	// "pymodone" is.
	const std::string py = std::string(QV_PYTHON3) + " -c 'import zipfile, sys\n"
		"z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
		"z.writestr(\"mod.json\", \"{\\\"id\\\": \\\"\" + sys.argv[2] + \"\\\", \\\"name\\\": \\\"\" + sys.argv[2]"
		" + \"\\\", \\\"version\\\": \\\"1.0\\\"}\")\n"
		"z.writestr(\"data/readme.txt\", \"hello \" * 300)\nz.close()' '" + path + "' " + id;
	ASSERT_EQ(0, system(py.c_str()));
}

} // namespace

TEST(FileTransferProgram, AFriendsUnaskedModsWaitDisabledAndThePromptKeepsOneOffAndEnablesTheOther)
{
	// Both variables are cleared in this process before ALICE starts, so she does not inherit them
	// and runs with a window that has buttons to press.
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string base = cwd() + "/ft_prompt_program";
	const std::string xdg = base + "/xdg";
	const std::string social = xdg + "/qorvanevell/social";
	ASSERT_EQ(0, system(("rm -rf '" + base + "' && mkdir -p '" + base + "/save' '" + base + "/mods' '" + social
		+ "' && chmod 700 '" + social + "'").c_str()));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + base
		+ "/qv.ntsc-final.z64' --hand-model >/dev/null").c_str()));
	writeText(base + "/mods/.qvmod-migration-done", "done\n");

	// ALICE's identity made beforehand, so the friend can address her handle.
	const std::string id = xdg + "/qorvanevell/qv-identity.dat";
	const std::string idpy = std::string(QV_PYTHON3) + " '" + sourceDir() + "/tests/fixtures/identity_file.py' ";
	ASSERT_EQ(0, system((idpy + "write '" + id + "'").c_str()));
	const std::string fields = programrun::output(idpy + "read '" + id + "' ALICE | " + QV_PYTHON3
		+ " -c 'import json,sys; d=json.load(sys.stdin); print(d[\"handle\"])'");
	// strtoul gives 0 for text that does not start with a number, so a failed python pipeline
	// stops at the next assertion, which prints what came out.
	const unsigned long me = strtoul(fields.c_str(), nullptr, 10);
	ASSERT_NE(0ul, me) << fields;
	std::string rows;
	// 21 rows, [0, 0, 0] to [20, 0, 0]. Rows 0 to 19 end in a comma and row 20 does not, since
	// JSON allows no trailing comma.
	for (int i = 0; i < 21; i++) {
		rows += "    [" + std::to_string(i) + ", 0, 0]" + (i < 20 ? ",\n" : "\n");
	}
	writeText(base + "/save/agent_ALICE.json", "{\n  \"version\": 2,\n  \"name\": \"ALICE\",\n  \"totaltime\": 1,\n"
		"  \"besttimes\": [\n" + rows + "  ],\n  \"weaponsfound\": [1]\n}\n");
	writeText(base + "/save/qv.ini", "[Net]\nPublicIpUrl=\"\"\n[Net.Stun]\nServers=\"\"\n[Net.Upnp]\nMulticastIf=127.0.0.1\n"
		"[Video]\nDefaultFullscreen=0\nScanlines=0\n");

	// The friend: a fixed key, in ALICE's friends file with that key.
	const std::string script = base + "/py_friend.py";
	writeText(script, kPythonFriend);
	// The same seed goes to the "key" run below and later to the "send-files" run. The public key
	// written into friends.json must belong to the key that signs the frames.
	const std::string seed(64, '7');
	const std::string keyLine = programrun::output(std::string(QV_PYTHON3) + " '" + script + "' "
		+ std::to_string(me) + " 27105 27106 key 127.0.3.2 127.0.3.1 " + seed);
	unsigned long friendHandle = 0;
	char pub[65] = {};
	// %64s stores at most 64 characters and a terminator, which fills pub exactly. A result other
	// than 2 means the script printed no handle and key.
	ASSERT_EQ(2, sscanf(keyLine.c_str(), "%lu %64s", &friendHandle, pub)) << keyLine;
	writeText(social + "/friends.json", "{\n  \"version\": 1,\n  \"friends\": [{\"code\": \"py-code\", \"agent\": \"Py\", "
		"\"nick\": \"\", \"handle\": " + std::to_string(friendHandle) + ", \"muted\": false, \"lastSeen\": 0, "
		"\"pubkey\": \"" + pub + "\"}]\n}\n");
	writeMod(base + "/pymodone.qvmod", "pymodone");
	writeMod(base + "/pymodtwo.qvmod", "pymodtwo");

	// Each prompt's button once the test has seen the prompt queued (it writes the file the script waits for).
	auto at = [](int frame, const std::string &fields) {
		// The fields go into the object as they are, so the caller supplies their quotes and
		// commas.
		return "{\"at_frame\":" + std::to_string(frame) + "," + fields + "}";
	};
	// Each click comes after a wait_file step. ALICE's script therefore holds at "prompt1" or
	// "prompt2" until the test has read the matching queued line in her log, however slow the
	// transfer is.
	programrun::FrameKeyScript s{ 210,
		at(60, "\"type\":\"wait_file\",\"file\":\"prompt1\"") + ","
			+ at(90, "\"type\":\"item\",\"window\":\"Downloaded Mod\",\"label\":\"Keep disabled\"") + ","
			+ at(120, "\"type\":\"wait_file\",\"file\":\"prompt2\"") + ","
			+ at(150, "\"type\":\"item\",\"window\":\"Downloaded Mod\",\"label\":\"Enable now\"") };
	s.exit();
	writeText(base + "/script.json", s.json("received mod prompts", 240));
	setenv("XDG_DATA_HOME", xdg.c_str(), 1);
	// Options already in the environment are kept and leak detection is switched off after them.
	// With none set the value is ":detect_leaks=0".
	const char *asan = getenv("ASAN_OPTIONS");
	netproc::Proc alice("ALICE", "/usr/bin/env",
		{ std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", programrun::program(), "--basedir",
			base, "--savedir", base + "/save", "--no-update-check", "--bind", "127.0.3.1", "--launch-load-agent",
			"ALICE", "--smoke", base + "/script.json" },
		base);
	// ALICE has her folder by now, and the friend script started below should not inherit it.
	unsetenv("XDG_DATA_HOME");
	ASSERT_TRUE(alice.waitFor("PRESENCE: agent loaded", 120)) << alice.text();
	ASSERT_TRUE(alice.waitFor("FT: socket bound on UDP ", 30)) << alice.text();
	const std::string out = alice.text();
	// 24 is the length of "FT: socket bound on UDP ", so atoi starts at the first digit of the
	// port. The waitFor above has already seen that text.
	const unsigned port = (unsigned)atoi(out.c_str() + out.find("FT: socket bound on UDP ") + 24);
	ASSERT_NE(0u, port) << out;

	// The friend can start only now because it needs ALICE's port. Each archive is paired with a
	// gate file that the test writes when that archive may go.
	netproc::Proc friendProc("py_friend", "/usr/bin/env",
		{ QV_PYTHON3, script, std::to_string(me), "27105", "27106", "send-files", "127.0.3.2", "127.0.3.1", seed,
			std::to_string(port), base + "/gate1", base + "/pymodone.qvmod", base + "/gate2",
			base + "/pymodtwo.qvmod" },
		base);
	char queued[120];
	writeText(base + "/gate1", "go");
	// The handle is printed as eight hex digits with leading zeros, to match the log: 0x1a2b
	// appears as 0x00001a2b.
	snprintf(queued, sizeof(queued), "FT: queued enable prompt for received mod 'pymodone' from 0x%08lx", friendHandle);
	ASSERT_TRUE(alice.waitFor(queued, 60)) << alice.text() << friendProc.text();
	writeText(base + "/prompt1", "shown");
	ASSERT_TRUE(alice.waitFor("FT: received mod 'pymodone' kept disabled by user", 60)) << alice.text();
	EXPECT_EQ(std::string::npos, programrun::readFile(base + "/save/mods-enabled.json").find("pymodone"));

	// The second gate opens after the first prompt has been answered, so "Enable now" cannot fall
	// on the prompt for pymodone.
	writeText(base + "/gate2", "go");
	snprintf(queued, sizeof(queued), "FT: queued enable prompt for received mod 'pymodtwo' from 0x%08lx", friendHandle);
	ASSERT_TRUE(alice.waitFor(queued, 60)) << alice.text() << friendProc.text();
	writeText(base + "/prompt2", "shown");
	ASSERT_TRUE(alice.waitFor("FT: enabled received mod 'pymodtwo'", 60)) << alice.text();
	ASSERT_TRUE(alice.waitFor("SMOKE: result=scripted_exit", 60)) << alice.text();
	EXPECT_NE(std::string::npos, friendProc.text().find("sent pymodone.qvmod\nsent pymodtwo.qvmod\n"))
		<< friendProc.text();

	// The enabled id is searched with its quotes, which proves a whole entry. The disabled one is
	// searched without them, so that a mention in another form fails too.
	const std::string enabled = programrun::readFile(base + "/save/mods-enabled.json");
	EXPECT_NE(std::string::npos, enabled.find("\"pymodtwo\"")) << enabled;
	EXPECT_EQ(std::string::npos, enabled.find("pymodone")) << enabled;
	// The disabled mod is compared as well: declining the prompt leaves its archive installed,
	// byte for byte.
	EXPECT_EQ(programrun::readFile(base + "/pymodone.qvmod"), programrun::readFile(base + "/mods/installed/pymodone.qvmod"));
	EXPECT_EQ(programrun::readFile(base + "/pymodtwo.qvmod"), programrun::readFile(base + "/mods/installed/pymodtwo.qvmod"));
	friendProc.end(SIGTERM, 5);
	alice.end(SIGTERM, 20);
}
