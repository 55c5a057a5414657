// The social shell between two released programs, each on its own address
// (127.0.3.1 and 127.0.3.2, "--bind"), per-user folder, save folder, agent
// and X display, friends through files that name each other's key and
// endpoint, and in a network namespace of their own when one can be made.
// A's sidebar "Message" opens the chat panel, whose line lands in B's
// history; its "Send file" of 3 MiB lands in B's inbox under A's agent
// name (a space and an apostrophe in it), whole, with a sidecar and an
// attachment entry; B's "Open file location" on that entry runs the
// xdg-open first on PATH (a recording stub) once, with the folder as one
// argument; and B's "Add by code" takes a python3 friend by the code the
// social store derives from its handle, and B answers that friend's ping.
// The two scripts run on the fixed step and meet each other's steps
// through files the test writes once it has seen the step land on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "filetransfer.h"
#include "friends_pair_fixture.h"
#include "python_friend.h"
#include "social.h"

namespace {

// A's agent: the receiver's inbox folder is named after it. The save file
// keeps only letters, digits, '_' and '-' of a name, a space as '_'.
const char kAgentA[] = "O'Neil Bo";
const char kAgentFileA[] = "ONeil_Bo";
const char kAgentB[] = "BOB";
// The chat line, with the characters a history writer must escape or keep.
const char kLine[] = "hi B, it's \"A\" here";
const char kLineJson[] = R"(hi B, it's \"A\" here)";
const char kPySeed[] = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
constexpr unsigned long kPayloadBytes = 3ul << 20;

using namespace friendspair;

TEST(FriendsPairProgram, AMessageAndAFileFromTheSidebarReachTheFriendWhoOpensItsFolderAndAddsAPythonFriendByCode)
{
	const std::string base = prepareBase("fpp");
	ASSERT_FALSE(base.empty());
	Player a, b;
	preparePlayer(a, base, kAgentA, kAgentFileA, "127.0.3.1", "A");
	preparePlayer(b, base, kAgentB, kAgentB, "127.0.3.2", "B");
	if (HasFatalFailure()) {
		return;
	}
	befriend(a, b);
	befriend(b, a);

	// The file A sends, and the opener B's "Open file location" finds first on PATH: it writes its argument
	// count and then each argument on a line of its own.
	const std::string payload = a.dir + "/payload.bin";
	ASSERT_EQ(0, system((std::string(QV_PYTHON3) + " -c " + q("import random, sys; random.seed(7); "
		"open(sys.argv[1], 'wb').write(random.randbytes(" + std::to_string(kPayloadBytes) + "))") + " " + q(payload))
		.c_str()));
	const std::string opened = base + "/xdg-open.txt";
	writeText(base + "/stub/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> " + q(opened) + "\n");
	ASSERT_EQ(0, chmod((base + "/stub/xdg-open").c_str(), 0755));

	// The python3 friend: its handle follows from its key seed, and its code is the one the social store
	// derives from that handle, so B's script can type it.
	const std::string pyScript = base + "/py_friend.py";
	writeText(pyScript, kPythonFriend);
	const std::string pyArgs = std::to_string(b.handle) + " 27105 27106";
	const std::string keyLine = programrun::output(std::string(QV_PYTHON3) + " " + q(pyScript) + " " + pyArgs
		+ " key 127.0.3.3 127.0.3.2 " + kPySeed);
	unsigned long pyHandle = 0;
	ASSERT_EQ(1, sscanf(keyLine.c_str(), "%lu", &pyHandle)) << keyLine;
	char pyCode[64] = {};
	ASSERT_EQ(0, socialEncodeHandle((u32)pyHandle, pyCode, sizeof(pyCode)));

	// A: the sidebar, the friend card's "Message", a line typed and sent; once it is in B's history, the
	// payload's path typed and "Send file"; once B has it, the end.
	programrun::FrameKeyScript sa{ kStart, "" };
	waitFile(sa, "go", 1);
	action(sa, "ACTION_SOCIAL_TOGGLE", 24);
	sa.item("##qv2_friends_sidebar", "Message", 30);
	sa.item("##qv2_chat_panel", "qv2_chat_compose", 12).text(kLineJson, 12);
	sa.item("##qv2_chat_panel", "Send", 24);
	waitFile(sa, "line_landed");
	sa.item("##qv2_chat_panel", "qv2_chat_attach", 12).text(payload.c_str(), 12);
	sa.item("##qv2_chat_panel", "Send file", 24);
	waitFile(sa, "file_landed", 12);
	sa.exit();
	// B: the sidebar and A's chat; once the file is there, its folder opened; then "Add by code" with the python
	// friend's code; once the friend has had its answer, the end.
	programrun::FrameKeyScript sb{ kStart, "" };
	waitFile(sb, "go", 1);
	action(sb, "ACTION_SOCIAL_TOGGLE", 24);
	sb.item("##qv2_friends_sidebar", "Message", 30);
	waitFile(sb, "file_landed", 1);
	sb.item("##qv2_chat_panel", "Open file location", 24);
	waitFile(sb, "folder_opened", 1);
	sb.item("##qv2_friends_sidebar", "Add by code", 24);
	sb.item("Add Friend", "Code", 12).text(pyCode, 12);
	sb.item("Add Friend", "Add", 24);
	waitFile(sb, "ping_answered", 12);
	sb.exit();

	// In turn: the first start extracts the image into the shared base, which a second one must not race.
	const NetNs ns(base);
	startDisplay(a, ns);
	startDisplay(b, ns);
	if (HasFatalFailure()) {
		return;
	}
	startGame(a, base, ns, sa.json("friends pair A", 300));
	awaitOnline(a);
	startGame(b, base, ns, sb.json("friends pair B", 300));
	awaitOnline(b);
	if (HasFatalFailure()) {
		return;
	}
	writeText(a.dir + "/go", "");
	writeText(b.dir + "/go", "");

	// 1. The line in B's history, read back by python3's json.
	const std::string history = b.historyOf(a);
	ASSERT_TRUE(fileGains(history, "it's", 60)) << programrun::readFile(history) << a.game->text();
	EXPECT_EQ("1 " + std::string(kLine) + "\n",
		jsonQuery(history, "'\\n'.join('%d %s' % (m['dir'], m['text']) for m in d['messages'] if m['dir'] == 1)"))
		<< programrun::readFile(history);
	writeText(a.dir + "/line_landed", "");

	// 2. The file in B's inbox under A's agent, whole; its sidecar; its attachment entry in the history.
	const std::string folder = b.social() + "/inbox/files/" + kAgentA;
	const std::string received = folder + "/payload.bin";
	ASSERT_TRUE(fileGains(history, "\"att\"", 120)) << programrun::readFile(history) << a.game->text()
		<< b.game->text();
	EXPECT_EQ(sha256Of(payload), sha256Of(received));
	EXPECT_EQ(64u + 1u, sha256Of(received).size());
	EXPECT_EQ(std::string(kAgentA) + " payload.bin " + std::to_string(kPayloadBytes) + " file " + std::to_string(a.handle)
		+ " " + sha256Of(payload),
		jsonQuery(received + ".meta.json", "d['sender_agent'], d['original_name'], d['size_bytes'], d['kind'], "
			"d['sender_handle'], d['sha256']"))
		<< programrun::readFile(received + ".meta.json");
	EXPECT_EQ(std::to_string(FT_ATTACHMENT_KIND_FILE) + " payload.bin " + std::to_string(kPayloadBytes) + " " + received
		+ "\n",
		jsonQuery(history, "*[(m['att']['kind'], m['att']['name'], m['att']['size'], m['att']['path']) "
			"for m in d['messages'] if 'att' in m][0]"))
		<< programrun::readFile(history);
	EXPECT_NE(0, access((received + ".part").c_str(), F_OK)) << "no part file is left";
	writeText(a.dir + "/file_landed", "");
	writeText(b.dir + "/file_landed", "");

	// 3. The opener ran once, with the folder (a space and an apostrophe in it) as its one argument.
	EXPECT_TRUE(within(30, [&] { return programrun::readFile(opened) == "1\n" + folder + "\n"; }))
		<< programrun::readFile(opened) << b.game->text();
	writeText(b.dir + "/folder_opened", "");

	// 4. The python friend in B's friends file by its code, then its ping answered (from an address of its own).
	const std::string friends = b.social() + "/friends.json";
	ASSERT_TRUE(fileGains(friends, "\"handle\": " + std::to_string(pyHandle), 60)) << programrun::readFile(friends)
		<< b.game->text();
	std::vector<std::string> pyRun = ns.prefix();
	const std::vector<std::string> ping = { QV_PYTHON3, pyScript, std::to_string(b.handle), "27105", "27106",
		"ping-once", "127.0.3.3", b.ip, kPySeed };
	pyRun.insert(pyRun.end(), ping.begin(), ping.end());
	netproc::Proc friendProc("py_friend", ns.launcher(), pyRun, base);
	const int pyStatus = exitStatus(friendProc, 30);
	EXPECT_TRUE(WIFEXITED(pyStatus) && WEXITSTATUS(pyStatus) == 0) << friendProc.text();
	EXPECT_EQ(keyLine + "pong\n", friendProc.text());
	writeText(b.dir + "/ping_answered", "");
	// Its key was bound on first use, and the store has its agent from the ping.
	const std::string pyHex = hex8(pyHandle);
	EXPECT_TRUE(b.game->waitFor("SOCIAL: TOFU bind pubkey for handle=0x" + pyHex, 10)) << b.game->text();
	EXPECT_TRUE(b.game->waitFor("SOCIAL: friend added handle=0x" + pyHex, 1)) << b.game->text();

	// Both scripts end on their own; nothing else went wrong on the way.
	const int statusB = exitStatus(*b.game, 60);
	const int statusA = exitStatus(*a.game, 60);
	EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << a.game->text();
	EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << b.game->text();
	const std::string outA = a.game->text();
	const std::string outB = b.game->text();
	EXPECT_TRUE(programrun::inOrder(outA, { "MENUPOOL: acquired social_shell",
		"SMOKE: item 'Message' in '##qv2_friends_sidebar' clicked",
		"CHAT: out -> 0x" + hex8(b.handle) + " (" + std::to_string(sizeof(kLine) - 1) + " bytes, 1 frames)",
		"FT: send -> 0x" + hex8(b.handle) + " kind=file size=" + std::to_string(kPayloadBytes) + " chunks=3072",
		"FT: send complete -> 0x" + hex8(b.handle), "SMOKE: result=scripted_exit" }));
	EXPECT_TRUE(programrun::inOrder(outB, { "CHAT: in <- 0x" + hex8(a.handle),
		"FT: complete <- 0x" + hex8(a.handle) + " kind=file size=" + std::to_string(kPayloadBytes) + " path=" + received,
		"SMOKE: item 'Open file location' in '##qv2_chat_panel' clicked",
		"SMOKE: item 'Add' in 'Add Friend' clicked", "SMOKE: result=scripted_exit" }));
	EXPECT_EQ("1\n" + folder + "\n", programrun::readFile(opened)) << "the opener ran once";
	for (const std::string *out : { &outA, &outB }) {
		EXPECT_EQ(std::string::npos, out->find("ERROR: AddressSanitizer")) << *out;
		EXPECT_EQ(std::string::npos, out->find("WARNING: FT: ")) << *out;
		EXPECT_EQ(std::string::npos, out->find("WARNING: CHAT: ")) << *out;
	}
	a.xvfb->end(SIGTERM, 10);
	b.xvfb->end(SIGTERM, 10);
}

} // namespace
