// Chat: messages cut into signed frames and put back together in any order,
// duplicates, the per-sender allowance, reassembly expiry, the history cap,
// and the history files read back by python3's json and by the service
// itself, on a clock of the test's own with real keys and sockets on
// loopback; and a python3 friend speaking both protocols over UDP.
#include "peer_fixture.h"
#include "python_friend.h"

using namespace peerfix;

namespace {

// Base setup runs before chatInit, and the port check ends setup with a fatal failure, so no test
// body runs without a bound chat socket.
class Chat : public Online {
protected:
	void SetUp() override
	{
		Online::SetUp();
		chatInit();
		ASSERT_NE(0, chatLocalPort());
	}

	/* Rook as a friend whose endpoint presence confirmed (chat goes to his socket). */
	void reachable(Peer &p)
	{
		ASSERT_EQ(1, socialFriendUpdateEndpoint(p.handle, 0x7f000001u, p.port, 300));
		// This is a single global, so making a second peer reachable would redirect chat to that
		// peer's socket.
		g_ChatPeerPort = p.port;
	}
};

// The alphabet restarts every 26 characters, which 192 is no multiple of, so chunks start on
// different letters: offset 0 on 'a', 192 on 'k', 384 on 'u'. Chunks joined in the wrong order
// therefore give a different text.
std::string letters(size_t n)
{
	std::string s;
	for (size_t i = 0; i < n; i++) {
		s += (char)('a' + i % 26);
	}
	return s;
}

TEST_F(Chat, SendCutsTextIntoSignedChunks)
{
	Peer rook("Rook");
	rook.befriend();
	reachable(rook);
	const struct {
		size_t len;
		std::vector<u16> chunks;
	} cases[] = {
		{ 1, { 1 } },
		{ 192, { 192 } },
		{ 450, { 192, 192, 66 } },
		{ 600, { 192, 192, 127 } }, // cut to 511 first
	};
	// Runs across all the cases, because they share one history. It gives both the index of the
	// newest entry and the low bits of its id.
	s32 stored = 0;
	for (const auto &c : cases) {
		const std::string text = letters(c.len);
		ASSERT_EQ(0, chatSendText(rook.handle, text.c_str())) << c.len;
		const auto frames = rook.received();
		// Fatal, since the loop below indexes both lists by the same i.
		ASSERT_EQ(c.chunks.size(), frames.size()) << c.len;
		std::string joined;
		for (size_t i = 0; i < frames.size(); i++) {
			const std::vector<u8> &f = frames[i];
			ASSERT_EQ((size_t)CHAT_FRAME_SIZE, f.size());
			EXPECT_EQ(0, memcmp(f.data(), "QVCHT", 5));
			EXPECT_EQ(socialMyHandle(), rd32(&f[8]));
			EXPECT_EQ(rook.handle, rd32(&f[12]));
			EXPECT_EQ(rd64(&frames[0][16]), rd64(&f[16])) << "one message id";
			EXPECT_EQ(c.chunks[i], rd16(&f[24]));
			EXPECT_EQ(i, rd16(&f[26]));
			EXPECT_EQ(c.chunks.size(), rd16(&f[28]));
			// Takes only as many bytes as the length field gives; frames have a fixed size, so a
			// 66-byte chunk leaves the rest of its text area unused.
			joined.append((const char *)&f[32], rd16(&f[24]));
			// The signature at 256 covers the first CHAT_SIGNED_SIZE bytes with the domain tag
			// appended. The tag is not sent, so the check has to add it again.
			std::vector<u8> msg(f.begin(), f.begin() + CHAT_SIGNED_SIZE);
			msg.insert(msg.end(), g_ChatDomainTag, g_ChatDomainTag + CHAT_TAG_SIZE);
			EXPECT_EQ(1, ed25519Verify(&f[256], msg.data(), msg.size(), identityGetPubkey()));
		}
		EXPECT_EQ(text.substr(0, 511), joined);
		ASSERT_EQ(++stored, chatHistoryCount(rook.handle));
		const chat_message_t *m = chatHistoryAt(rook.handle, stored - 1);
		EXPECT_EQ(CHAT_DIR_OUT, m->direction);
		EXPECT_EQ(text.substr(0, 511), m->text);
		// Unix seconds sit above the low 16 bits and a counter from 0 sits below. The clock stands
		// still here, so the third send differs from the first only by ending in 2.
		EXPECT_EQ((u64)clockUnix() << 16 | (u64)(stored - 1), m->msg_id);
	}
}

TEST_F(Chat, SendWithoutReachableFriendFailsAndStoresNothing)
{
	Peer rook("Rook"), stranger("Stranger");
	rook.befriend();
	EXPECT_EQ(-1, chatSendText(rook.handle, "hi")) << "no endpoint";
	ASSERT_EQ(1, socialFriendUpdateEndpoint(rook.handle, 0x7f000001u, rook.port, 10));
	g_ChatPeerPort = rook.port;
	advance(11000);
	EXPECT_EQ(-1, chatSendText(rook.handle, "hi")) << "a stale endpoint";
	// The endpoint is made fresh again so that the refusals below come from the text or the
	// handle, not from its age.
	reachable(rook);
	EXPECT_EQ(-1, chatSendText(rook.handle, "")) << "empty";
	EXPECT_EQ(-1, chatSendText(rook.handle, nullptr));
	EXPECT_EQ(-1, chatSendText(stranger.handle, "hi")) << "no friend";
	EXPECT_EQ(-1, chatSendText(0, "hi"));
	EXPECT_EQ(0, chatHistoryCount(rook.handle));
	EXPECT_TRUE(rook.received().empty());
	// Written as a comparison so that a missing file and an empty one both pass.
	EXPECT_EQ(0, platFileSize(chatFile(rook.handle).c_str()) > 0);
}

TEST_F(Chat, ReassemblesChunksInAnyOrderOnce)
{
	Peer rook("Rook");
	rook.befriend();
	const u32 me = socialMyHandle();
	const std::string text = letters(450);
	const u64 id = 0x1234567890ull;
	LogMark mark;
	// The last 66 bytes come first, so the text is right only if chunks are placed by index and
	// the total length is worked out from the short final chunk.
	rook.toChat(rook.chat(me, id, 2, 3, text.substr(384)));
	rook.toChat(rook.chat(me, id, 0, 3, text.substr(0, 192)));
	EXPECT_EQ(0, chatHistoryCount(rook.handle));
	rook.toChat(rook.chat(me, id, 0, 3, text.substr(0, 192))); // a duplicate chunk changes nothing
	rook.toChat(rook.chat(me, id, 1, 3, text.substr(192, 192)));
	ASSERT_EQ(1, chatHistoryCount(rook.handle));
	const chat_message_t *m = chatHistoryAt(rook.handle, 0);
	EXPECT_EQ(CHAT_DIR_IN, m->direction);
	EXPECT_EQ(id, m->msg_id);
	EXPECT_EQ(text, m->text);
	char line[64];
	snprintf(line, sizeof(line), "CHAT: in <- 0x%08x (450 bytes)", rook.handle);
	EXPECT_EQ(1u, mark.count(line));

	// The same single-chunk message twice is one entry.
	advance(1000);
	// Signed once and sent twice, byte for byte. Unlike the repeated chunk above, the second copy
	// arrives when its message is already complete, so the id must still be known after reassembly
	// has ended.
	const std::vector<u8> one = rook.chat(me, 77, 0, 1, "hello");
	rook.toChat(one);
	rook.toChat(one);
	ASSERT_EQ(2, chatHistoryCount(rook.handle));
	EXPECT_STREQ("hello", chatHistoryAt(rook.handle, 1)->text);
	EXPECT_TRUE(FileExists(chatFile(rook.handle)));
}

// The frames carry ids 1 to 6 and the accepted ones at the end start at 100, so none of those can
// be taken for a repeat.
TEST_F(Chat, RefusesMalformedAndUnverifiedFrames)
{
	Peer rook("Rook"), stranger("Stranger");
	rook.befriend();
	const u32 me = socialMyHandle();
	std::vector<std::vector<u8>> bad;
	std::vector<u8> f = rook.chat(me, 1, 0, 1, "x");
	bad.push_back(std::vector<u8>(f.begin(), f.end() - 1));
	std::vector<u8> v = f;
	v[5] = 2;
	bad.push_back(v);
	v = f;
	v[6] = 1;
	bad.push_back(v);
	v = f;
	// Byte 300 lies inside the 64 signature bytes that start at 256; one flipped bit must be
	// enough for refusal.
	v[300] ^= 1;
	bad.push_back(v); // signature
	v = f;
	v[32] = 'y';
	bad.push_back(v); // text changed after signing
	// The next three are built with bad numbering: a count of 0, index 1 in a message of 1, and a
	// count of 9.
	bad.push_back(rook.chat(me, 2, 0, 0, "x"));
	bad.push_back(rook.chat(me, 3, 1, 1, "x"));
	bad.push_back(rook.chat(me, 4, 0, 9, "x"));
	std::vector<u8> longChunk = rook.chat(me, 5, 0, 1, "x");
	wr16(&longChunk[24], 193);
	// Signed again after the length was changed to 193, one past the chunk limit, so the signature
	// matches and the length is the only thing wrong.
	rook.sign(longChunk, CHAT_SIGNED_SIZE, g_ChatDomainTag, CHAT_TAG_SIZE, 256);
	bad.push_back(longChunk);
	bad.push_back(stranger.chat(me, 6, 0, 1, "x"));
	for (const auto &b : bad) {
		rook.toChat(b);
	}
	EXPECT_EQ(0, chatHistoryCount(rook.handle));
	EXPECT_EQ(0, chatHistoryCount(stranger.handle));
	// None of that used Rook's allowance.
	for (int i = 0; i < 16; i++) {
		// Sixteen is the whole allowance for one second and the test does not advance the clock,
		// so one refused frame charged to Rook would leave fewer than 16 entries.
		rook.toChat(rook.chat(me, 100 + i, 0, 1, "ok"));
	}
	EXPECT_EQ(16, chatHistoryCount(rook.handle));
}

TEST_F(Chat, SixteenFramesPerSecondPerSender)
{
	Peer rook("Rook");
	rook.befriend();
	const u32 me = socialMyHandle();
	const struct {
		u32 at;
		s32 frames, stored;
	} steps[] = {
		{ 0, 16, 16 },  // the window's 16
		{ 999, 1, 16 }, // the 17th within 1 s
		{ 1000, 1, 17 }, // a new window
	};
	const u32 start = clockMs();
	u64 id = 1;
	for (const auto &s : steps) {
		// Set from the start time rather than added up, so each step's offset counts from the
		// opening of the first window.
		clockMs() = start + s.at;
		for (s32 i = 0; i < s.frames; i++) {
			// The id grows for dropped frames too: 17 is lost at 999 ms and 18 is stored at 1000,
			// so the limit alone explains the counts.
			rook.toChat(rook.chat(me, id++, 0, 1, "m"));
		}
		EXPECT_EQ(s.stored, chatHistoryCount(rook.handle)) << "at " << s.at;
	}
}

TEST_F(Chat, PartialMessageExpiresTenSecondsAfterItsLastChunk)
{
	Peer rook("Rook");
	rook.befriend();
	const u32 me = socialMyHandle();
	const std::string text = letters(400);
	rook.toChat(rook.chat(me, 9, 0, 3, text.substr(0, 192)));
	advance(5000);
	rook.toChat(rook.chat(me, 9, 1, 3, text.substr(192, 192)));
	// Now 15 s after the first chunk but exactly 10 s after the second: each new chunk restarts
	// the wait, and the limit itself still counts as in time.
	advance(10000);
	chatTick();
	rook.toChat(rook.chat(me, 9, 2, 3, text.substr(384)));
	EXPECT_EQ(1, chatHistoryCount(rook.handle)) << "still within 10 s of the last chunk";

	rook.toChat(rook.chat(me, 10, 0, 2, text.substr(0, 192)));
	advance(10001);
	chatTick();
	// With chunk 0 gone, this chunk only begins a new partial message with one of its two parts,
	// so the count stays at the 1 stored above.
	rook.toChat(rook.chat(me, 10, 1, 2, "end"));
	EXPECT_EQ(1, chatHistoryCount(rook.handle)) << "the first chunk was dropped";
}

TEST_F(Chat, HistoriesKeepTheirLast128Entries)
{
	for (int i = 0; i < 130; i++) {
		ASSERT_EQ(0, chatHistoryAppendSystem(0x1000u, ("line " + std::to_string(i)).c_str()));
	}
	ASSERT_EQ(CHAT_HISTORY_MAX, chatHistoryCount(0x1000u));
	EXPECT_STREQ("line 2", chatHistoryAt(0x1000u, 0)->text);
	EXPECT_STREQ("line 129", chatHistoryAt(0x1000u, 127)->text);
	EXPECT_EQ(nullptr, chatHistoryAt(0x1000u, 128));
	// Starts at 1 because 0x1000 already has a history; together they fill the table exactly.
	for (u32 h = 1; h < CHAT_MAX_HISTORIES; h++) {
		ASSERT_EQ(0, chatHistoryAppendSystem(0x1000u + h, "x"));
	}
	EXPECT_EQ(-1, chatHistoryAppendSystem(0x9999u, "x")) << "a 129th history";
	EXPECT_EQ(-1, chatHistoryAppendAttachment(0x9999u, 2, "a", "b", 1));
	EXPECT_EQ(-1, chatHistoryAppendSystem(0x1000u, nullptr));
	EXPECT_EQ(0, chatHistoryAppendSystem(0x1000u, "still room in an existing one"));
}

TEST_F(Chat, HistoryFilesReadBackByPythonAndByTheService)
{
	Peer rook("Rook");
	rook.befriend();
	reachable(rook);
	// Covers a quote and a backslash, which need escaping, a control character, which is expected
	// to vanish, and a two-byte UTF-8 character, which must survive whole.
	const std::string tricky = "say \"hi\" \\ back\x01 \xc3\xa9";
	ASSERT_EQ(0, chatSendText(rook.handle, tricky.c_str()));
	rook.received();
	ASSERT_EQ(0, chatHistoryAppendAttachment(rook.handle, 3, "song.mp3", "/inbox/song.mp3", 12345));
	ASSERT_EQ(0, chatHistoryAppendSystem(rook.handle, "Rook came online"));
	const std::string path = chatFile(rook.handle);
	char name[16];
	snprintf(name, sizeof(name), "/%08x.json", rook.handle);
	EXPECT_NE(std::string::npos, path.find("/social/chat" + std::string(name)));

	// The system line waits for the flush.
	EXPECT_EQ("2\n", py(path, "len(d[\"messages\"])"));
	// The sent text and the attachment are in the file at once, while a system line is only
	// written by a tick one second later.
	advance(1000);
	chatTick();
	EXPECT_EQ("3\n", py(path, "len(d[\"messages\"])"));
	EXPECT_EQ("1 0 1 2\n", py(path, "\" \".join(str(x) for x in [d[\"version\"]] + [m[\"dir\"] for m in d[\"messages\"]])"));
	EXPECT_EQ("say \"hi\" \\ back \xc3\xa9\n", py(path, "d[\"messages\"][0][\"text\"]"));
	EXPECT_EQ("3 12345 song.mp3 /inbox/song.mp3\n",
		py(path, "\" \".join(str(d[\"messages\"][1][\"att\"][k]) for k in (\"kind\", \"size\", \"name\", \"path\"))"));
	EXPECT_EQ("False\n", py(path, "\"att\" in d[\"messages\"][0]"));
	const std::string text = textOf(path);
	EXPECT_EQ(0u, text.find("{\n  \"version\": 1,\n  \"messages\": [\n    {\"id\": "));
	// The closing text is 7 bytes long, so finding it at size - 7 proves that nothing follows it.
	EXPECT_EQ(text.size() - 7, text.rfind("\n  ]\n}\n"));

	// The next start reads the file back.
	const chat_message_t before = *chatHistoryAt(rook.handle, 0);
	chatResetForTest();
	// The test's clock and bind port are set again between the reset and chatInit, so that the
	// restarted service runs on them.
	g_ChatMsClock = msClock;
	g_ChatBindPort = 0;
	chatInit();
	ASSERT_EQ(3, chatHistoryCount(rook.handle));
	EXPECT_EQ(before.msg_id, chatHistoryAt(rook.handle, 0)->msg_id);
	EXPECT_EQ(before.timestamp_unix, chatHistoryAt(rook.handle, 0)->timestamp_unix);
	EXPECT_STREQ("say \"hi\" \\ back \xc3\xa9", chatHistoryAt(rook.handle, 0)->text);
	EXPECT_EQ(12345u, chatHistoryAt(rook.handle, 1)->attachment_size);
	EXPECT_STREQ("/inbox/song.mp3", chatHistoryAt(rook.handle, 1)->attachment_path);

	// Clearing deletes the file; the next flush writes an empty list.
	chatHistoryClear(rook.handle);
	EXPECT_FALSE(FileExists(path));
	advance(1000);
	chatTick();
	EXPECT_EQ("0\n", py(path, "len(d[\"messages\"])"));
	EXPECT_EQ("{\n  \"version\": 1,\n  \"messages\": [\n  ]\n}\n", textOf(path));
}

TEST_F(Chat, ReaderKeepsTheLast128AndWhatPrecedesDamage)
{
	// The unknown key holds a "]" inside a string, so a reader that skipped values by counting
	// brackets alone would lose its place before "messages".
	std::string text = "{\"version\": 1, \"other\": [1, {\"a\": \"]\"}], \"messages\": [";
	for (int i = 0; i < 130; i++) {
		text += (i ? "," : "") + std::string("{\"id\": ") + std::to_string(i) + ", \"dir\": 1, \"ts\": 5, \"text\": \"t"
			+ std::to_string(i) + "\", \"extra\": {\"x\": [1]}}";
	}
	text += "]}";
	// The result counts the entries read, 130, not the 128 that are kept.
	EXPECT_EQ(130, chatHistoryApplyText(0x42u, text.data(), text.size()));
	ASSERT_EQ(128, chatHistoryCount(0x42u));
	EXPECT_EQ(2u, chatHistoryAt(0x42u, 0)->msg_id);
	EXPECT_STREQ("t129", chatHistoryAt(0x42u, 127)->text);

	// A root that is no object gives -1. Otherwise reading stops at the first damaged entry and
	// keeps those before it: the bare 7 ends the list, so "b" is not read. Keys may come in any
	// order, as with "att" ahead of "text".
	const struct {
		const char *text;
		s32 read;
	} cases[] = {
		{ "[]", -1 },
		{ "  {\"messages\": [{\"text\": \"a\"}, {\"text\": \"b\"", 1 },
		{ "{\"messages\": [{\"text\": \"a\"}, 7, {\"text\": \"b\"}]}", 1 },
		{ "{\"messages\": [{\"att\": {\"kind\": 2, \"name\": \"n\"}, \"text\": \"c\"}]}", 1 },
	};
	// Each case gets a history of its own, from 0x50 to 0x53, so the attachment case is the one
	// looked up below.
	u32 h = 0x50u;
	for (const auto &c : cases) {
		EXPECT_EQ(c.read, chatHistoryApplyText(h, c.text, strlen(c.text))) << c.text;
		h++;
	}
	EXPECT_EQ(2u, chatHistoryAt(0x53u, 0)->attachment_kind);
	EXPECT_STREQ("n", chatHistoryAt(0x53u, 0)->attachment_name);
}

// Runs a python3 child with a pipe to its stdin and one from its stdout; the UDP traffic goes over
// loopback beside them.
class PythonFriend : public Chat {
protected:
	FILE *toPy = nullptr;
	FILE *fromPy = nullptr;
	pid_t pid = -1;

	// Call after presenceInit, because the presence port is passed on the child's command line.
	void start(const char *mode)
	{
		const std::string script = cwd() + "/py_friend.py";
		std::ofstream(script) << kPythonFriend;
		int in[2], out[2];
		ASSERT_EQ(0, pipe(in));
		ASSERT_EQ(0, pipe(out));
		pid = fork();
		ASSERT_GE(pid, 0);
		if (pid == 0) {
			dup2(in[0], 0);
			dup2(out[1], 1);
			// The child drops the parent's ends. Holding the write end of its own stdin would keep
			// it from seeing end of file there.
			close(in[1]);
			close(out[0]);
			const std::string me = std::to_string(socialMyHandle()), prs = std::to_string(presenceLocalPort()),
							  cht = std::to_string(chatLocalPort());
			execl(QV_PYTHON3, QV_PYTHON3, script.c_str(), me.c_str(), prs.c_str(), cht.c_str(), mode, (char *)nullptr);
			// Reached only if exec fails. _exit skips the test program's exit handlers and
			// buffered output, which the fork copied; the parent then reads an empty line.
			_exit(127);
		}
		close(in[0]);
		// Without this the parent would itself hold the pipe open, and line() would block for good
		// after the child's exit.
		close(out[1]);
		toPy = fdopen(in[1], "w");
		fromPy = fdopen(out[0], "r");
	}

	// Blocks until a whole line or end of file. The newline is kept, so expected strings end in
	// one, and an empty string means the child has closed its output.
	std::string line()
	{
		char buf[256];
		return fgets(buf, sizeof(buf), fromPy) ? std::string(buf) : std::string();
	}

	void TearDown() override
	{
		if (toPy) {
			// Both pipes close before the wait, so a child still reading its stdin gets end of
			// file and can exit; waiting first could hang.
			fclose(toPy);
		}
		if (fromPy) {
			fclose(fromPy);
		}
		if (pid > 0) {
			int st;
			waitpid(pid, &st, 0);
		}
		Chat::TearDown();
	}
};

TEST_F(PythonFriend, MessageOverLoopbackIsOneHistoryEntry)
{
	presenceInit();
	ASSERT_NE(0, presenceLocalPort());
	start("good");
	// The child's first line is its handle in decimal. An empty line parses as 0, which the next
	// check catches.
	const u32 handle = (u32)strtoul(line().c_str(), nullptr, 10);
	ASSERT_NE(0u, handle);
	ASSERT_EQ(1, socialFriendAdd(codeOf(handle).c_str(), "Py"));
	fputs("go\n", toPy);
	// A stream on a pipe is fully buffered, so without the flush "go" would stay here while line()
	// waits for the answer.
	fflush(toPy);
	// The ping reaches presence; the tick answers it.
	for (int i = 0; i < 1000 && presencePeerByHandle(handle) == nullptr; i++) {
		// Pings come to the presence port, so this wait on the chat socket mainly paces the ticks;
		// 1000 turns of 10 ms bound the loop to about 10 s.
		platUdpWaitReadable(chatGetSocket(), 10);
		presenceTick();
	}
	ASSERT_NE(nullptr, presencePeerByHandle(handle));
	EXPECT_EQ("pong 184 1 1234\n", line());
	EXPECT_EQ("sent\n", line());
	// Presence wrote the came-online line; the message follows it, once.
	ASSERT_EQ(1, chatHistoryCount(handle));
	EXPECT_STREQ("Py came online", chatHistoryAt(handle, 0)->text);
	for (int i = 0; i < 1000 && chatHistoryCount(handle) == 1; i++) {
		platUdpWaitReadable(chatGetSocket(), 20);
		chatTick();
	}
	// One more tick after the entry appears, so that a message stored twice would show up as a
	// third entry.
	chatTick();
	ASSERT_EQ(2, chatHistoryCount(handle));
	EXPECT_EQ(CHAT_DIR_IN, chatHistoryAt(handle, 1)->direction);
	EXPECT_EQ(0x5151u, chatHistoryAt(handle, 1)->msg_id);
	EXPECT_EQ(letters(450), chatHistoryAt(handle, 1)->text);
	// The friend was added with a code and a name only, so the key was learned during the
	// exchange.
	EXPECT_EQ(1, socialFriendByHandle(handle)->has_pubkey);
}

TEST_F(PythonFriend, TamperedSignatureGivesTheDropLine)
{
	presenceInit();
	start("tamper");
	const u32 handle = (u32)strtoul(line().c_str(), nullptr, 10);
	ASSERT_EQ(1, socialFriendAdd(codeOf(handle).c_str(), "Py"));
	// Taken before "go", so the drop line is logged after the mark.
	LogMark mark;
	fputs("go\n", toPy);
	fflush(toPy);
	char want[80];
	snprintf(want, sizeof(want), "PRESENCE: drop -- bad signature from handle 0x%08x", handle);
	for (int i = 0; i < 1000 && mark.count(want) == 0; i++) {
		platUdpWaitReadable(chatGetSocket(), 20);
		presenceTick();
	}
	// The loop ends at the first match or after its last turn, so this check tells a logged drop
	// from a timeout.
	EXPECT_EQ(1u, mark.count(want));
	EXPECT_EQ("no pong\n", line());
	EXPECT_EQ(nullptr, presencePeerByHandle(handle));
}

} // namespace
