// Push-to-talk voice between two released programs that are friends, each
// with "--no-sound" (so only voice opens audio devices) on SDL's disk audio
// driver: A's capture input is a tone file, B's playback goes to a file.
// Both switch voice on in the social panel's Settings tab; A holds V. B's
// playback file is loud over the span A held the key and silent after the
// release; once B has muted A from its sidebar, A holding V again is not
// heard, and after B's "Unmute" it is heard again; in the voice-activated
// mode (no detector) A holding V sends nothing.
//
// The disk driver runs in real time (a buffer each 20 ms): the test reads
// B's file as it grows and measures spans by its length, that is by B's
// playback clock, waiting for what it expects with bounds far above what a
// machine needs; the scripts meet the test through files it writes.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "friends_pair_fixture.h"

namespace {

using namespace friendspair;

constexpr int kRate = 16000;        // voice's 16 kHz mono, signed 16-bit
constexpr size_t kBlock = 320;      // one 20 ms frame
constexpr double kLoud = -30.0;     // heard: above this (the tone is at -9 dBFS)
constexpr double kSilent = -60.0;   // silent: below this (the driver writes zeros when nothing is queued)
const char kPress[] = "SMOKE: press scancode=25";     // SDL_SCANCODE_V
const char kRelease[] = "SMOKE: release scancode=25";

/* Samples of the raw file at path (16-bit little-endian mono), from sample `from` on. */
std::vector<int16_t> samplesOf(const std::string &path, size_t from = 0)
{
	std::ifstream in(path, std::ios::binary);
	in.seekg(0, std::ios::end);
	const std::streamoff size = in.tellg();
	std::vector<int16_t> out;
	if (size <= 0 || (size_t)size / 2 <= from) {
		return out;
	}
	out.resize((size_t)size / 2 - from);
	in.seekg((std::streamoff)(from * 2));
	in.read(reinterpret_cast<char *>(out.data()), (std::streamsize)(out.size() * 2));
	out.resize((size_t)in.gcount() / 2);
	return out;
}

size_t lengthOf(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (size_t)st.st_size / 2 : 0;
}

double dbfs(const int16_t *pcm, size_t n)
{
	double sum = 0;
	for (size_t i = 0; i < n; i++) {
		sum += (double)pcm[i] * pcm[i];
	}
	const double rms = n ? sqrt(sum / (double)n) / 32768.0 : 0.0;
	return rms > 0 ? 20.0 * log10(rms) : -200.0;
}

double dbfs(const std::vector<int16_t> &pcm)
{
	return dbfs(pcm.data(), pcm.size());
}

/* The loudest stretch of `window` samples, in steps of 20 ms. */
double loudestDbfs(const std::vector<int16_t> &pcm, size_t window)
{
	std::vector<double> sums(pcm.size() + 1, 0.0);
	for (size_t i = 0; i < pcm.size(); i++) {
		sums[i + 1] = sums[i] + (double)pcm[i] * pcm[i];
	}
	double best = 0;
	for (size_t at = 0; window && at + window <= pcm.size(); at += kBlock) {
		best = std::max(best, sums[at + window] - sums[at]);
	}
	const double rms = window ? sqrt(best / (double)window) / 32768.0 : 0.0;
	return rms > 0 ? 20.0 * log10(rms) : -200.0;
}

/* The 20 ms blocks above kLoud. */
size_t loudBlocks(const std::vector<int16_t> &pcm)
{
	size_t n = 0;
	for (size_t at = 0; at + kBlock <= pcm.size(); at += kBlock) {
		n += dbfs(pcm.data() + at, kBlock) > kLoud;
	}
	return n;
}

/* The index of the first 20 ms block above kLoud, in samples; pcm.size() when none is. */
size_t firstLoud(const std::vector<int16_t> &pcm)
{
	for (size_t at = 0; at + kBlock <= pcm.size(); at += kBlock) {
		if (dbfs(pcm.data() + at, kBlock) > kLoud) {
			return at;
		}
	}
	return pcm.size();
}

void writeTone(const std::string &path, size_t samples)
{
	std::vector<int16_t> pcm(samples);
	for (size_t i = 0; i < samples; i++) {
		pcm[i] = (int16_t)lrint(0.5 * 32767.0 * sin(2.0 * M_PI * 440.0 * (double)i / kRate));
	}
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(pcm.data()),
		(std::streamsize)(pcm.size() * 2));
}

/* In the social panel's Settings tab: `items` clicked in turn, then the panel closed again. */
void inVoiceSettings(programrun::FrameKeyScript &s, const std::vector<const char *> &items)
{
	s.item("##main_menu", "Social", 36);
	s.item("##qv2_social_menu", "Settings", 24);
	for (const char *label : items) {
		s.item("##qv2_social_menu", label, 24);
	}
	s.item("##qv2_social_menu", "Close", 36);
	// A click on no window: a focused menu window keeps every key but Escape and Return from the action map
	// (the GUI's keyboard capture), so V reaches it only once no window has the keyboard.
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"mouse\",\"x\":8,\"y\":472}";
	s.at += 12;
}

/* Voice on, push-to-talk chosen. */
void enableVoice(programrun::FrameKeyScript &s)
{
	inVoiceSettings(s, { "Enable voice chat", "Push-to-talk (default)" });
}

/* V held from `press` (a file the script waits for) until `release`. */
void holdV(programrun::FrameKeyScript &s, const char *press, const char *release)
{
	waitFile(s, press, 1);
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"key\",\"key\":\"V\",\"action\":\"press\"}";
	s.at += 2;
	waitFile(s, release, 1);
	s.events += ",{\"at_frame\":" + std::to_string(s.at) + ",\"type\":\"key\",\"key\":\"V\",\"action\":\"release\"}";
	s.at += 2;
}

struct Hold {
	size_t from = 0, to = 0;  // B's playback span the key was held over (samples)
	size_t latency = 0;       // from the press to the first loud block (samples)
};

class FriendsVoiceProgram : public ::testing::Test {
protected:
	std::string base, out;
	Player a, b;
	int holds = 0;

	/* Each program's log beside its folder, for a failed run. */
	void TearDown() override
	{
		for (Player *p : { &a, &b }) {
			if (p->game) {
				writeText(p->dir + "/game.log", p->game->text());
			}
		}
	}

	/* A holds V until B's playback has `heardFor` samples of the tone (0: until it has played `span` samples
	 * after the press); the span between press and release as B's playback file has it. */
	Hold hold(const char *press, const char *release, size_t heardFor, size_t span = 0)
	{
		Hold h;
		h.from = lengthOf(out);
		a.touch(press);
		holds++;
		EXPECT_TRUE(a.game->waitFor(kPress, 60, (size_t)holds)) << a.game->text();
		if (heardFor) {
			EXPECT_TRUE(within(60, [&] { return loudBlocks(samplesOf(out, h.from)) * kBlock >= heardFor; }))
				<< "loudest 0.4 s " << loudestDbfs(samplesOf(out, h.from), kRate * 2 / 5) << " dBFS over "
				<< samplesOf(out, h.from).size() << " samples since the press" << b.game->text();
		} else {
			EXPECT_TRUE(within(60, [&] { return lengthOf(out) >= h.from + span; })) << b.game->text();
		}
		h.to = lengthOf(out);
		const std::vector<int16_t> since = samplesOf(out, h.from);
		h.latency = firstLoud(since) < since.size() ? firstLoud(since) : 0;
		a.touch(release);
		EXPECT_TRUE(a.game->waitFor(kRelease, 60, (size_t)holds)) << a.game->text();
		printf("hold %d: %.1f dBFS over %zu ms of B's playback, %zu ms of it loud, the first after %zu ms\n", holds,
			dbfs(since.data(), std::min(since.size(), h.to - h.from)), (h.to - h.from) * 1000 / kRate,
			loudBlocks(since) * kBlock * 1000 / kRate, h.latency * 1000 / kRate);
		return h;
	}

	/* After a release: B's playback falls silent and stays so. What was queued at B (a second at most) and
	 * the frames in flight still play; nothing more. */
	void expectSilentAfter(size_t releasedAt)
	{
		EXPECT_TRUE(within(60, [&] {
			const std::vector<int16_t> tail = samplesOf(out, releasedAt);
			return tail.size() >= 3u * kRate && dbfs(tail.data() + tail.size() - kRate, kRate) < kSilent;
		})) << dbfs(samplesOf(out, lengthOf(out) - kRate)) << " dBFS over the last second";
		const size_t quietFrom = lengthOf(out);
		ASSERT_TRUE(within(60, [&] { return lengthOf(out) >= quietFrom + 2u * kRate; }));
		const std::vector<int16_t> after = samplesOf(out, quietFrom);
		EXPECT_LT(dbfs(after.data(), 2u * kRate), kSilent) << "silent for good after the release";
		EXPECT_LE(loudBlocks(samplesOf(out, releasedAt)) * kBlock, 2u * kRate)
			<< "tone after the release past the queued second";
	}
};

TEST_F(FriendsVoiceProgram, HeldPushToTalkIsHeardByTheFriendSilentAfterReleaseAndNotHeardWhileMutedOrVoiceActivated)
{
	base = prepareBase("fvp");
	ASSERT_FALSE(base.empty());
	preparePlayer(a, base, "ALTO", "ALTO", "127.0.3.1", "A");
	preparePlayer(b, base, "BASS", "BASS", "127.0.3.2", "B");
	if (HasFatalFailure()) {
		return;
	}
	befriend(a, b);
	befriend(b, a);
	// A's microphone: a tone longer than the whole run (the driver reads it in real time from voice's start,
	// silence after its end). B's: a moment of silence. Each playback to a file of its own.
	const std::string toneIn = a.dir + "/tone_in.raw";
	writeTone(toneIn, (size_t)kRate * 330);
	const std::string quietIn = b.dir + "/quiet_in.raw";
	writeText(quietIn, std::string(kRate / 5 * 2, '\0'));
	out = b.dir + "/playback_out.raw";
	const std::string outA = a.dir + "/playback_out.raw";

	// A: voice on, then V held and released three times at the test's word; then the voice-activated mode
	// and V held once more.
	programrun::FrameKeyScript sa{ kStart, "" };
	waitFile(sa, "go", 1);
	enableVoice(sa);
	holdV(sa, "press1", "release1");
	holdV(sa, "press2", "release2");
	holdV(sa, "press3", "release3");
	waitFile(sa, "voice_active", 1);
	inVoiceSettings(sa, { "Voice-activated" });
	holdV(sa, "press4", "release4");
	waitFile(sa, "end", 12);
	sa.exit();
	// B: voice on; A muted from the sidebar's card, later unmuted.
	programrun::FrameKeyScript sb{ kStart, "" };
	waitFile(sb, "go", 1);
	enableVoice(sb);
	waitFile(sb, "mute", 1);
	action(sb, "ACTION_SOCIAL_TOGGLE", 24);
	sb.item("##qv2_friends_sidebar", "Mute", 24);
	waitFile(sb, "unmute", 1);
	sb.item("##qv2_friends_sidebar", "Unmute", 24);
	waitFile(sb, "end", 12);
	sb.exit();

	const NetNs ns(base);
	startDisplay(a, ns);
	startDisplay(b, ns);
	if (HasFatalFailure()) {
		return;
	}
	startGame(a, base, ns, sa.json("friends voice A", 300),
		{ "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + toneIn, "SDL_DISKAUDIOFILE=" + outA });
	awaitOnline(a);
	startGame(b, base, ns, sb.json("friends voice B", 300),
		{ "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + quietIn, "SDL_DISKAUDIOFILE=" + out });
	awaitOnline(b);
	if (HasFatalFailure()) {
		return;
	}
	a.touch("go");
	b.touch("go");

	// Both have voice on, with their devices on the disk driver and the socket on their own address.
	for (Player *p : { &a, &b }) {
		ASSERT_TRUE(p->game->waitFor("VOICE: enabled=1", 60)) << p->game->text();
		const std::string text = p->game->text();
		EXPECT_TRUE(programrun::inOrder(text, { "VOICE: codec available (Opus)", "VOICE: socket bound on UDP 27108",
			"VOICE: capture opened (freq=16000, ch=1, fmt=0x8010, bytes/frame=640)", "VOICE: playback opened",
			"VOICE: enabled=1" })) << text;
		EXPECT_NE(std::string::npos, text.find("AUDIO: --no-sound set; no audio device opened")) << text;
	}
	ASSERT_TRUE(within(30, [&] { return lengthOf(out) > 0; })) << "B's playback file";
	EXPECT_LT(dbfs(samplesOf(out)), kSilent) << "nothing plays before A talks";

	// 1. Held until B has played a second of it: loud over the held span, silent after the release.
	const Hold first = hold("press1", "release1", (size_t)kRate);
	const std::vector<int16_t> held = samplesOf(out, first.from);
	ASSERT_GE(held.size(), first.to - first.from);
	EXPECT_GT(dbfs(held.data(), first.to - first.from), kLoud) << "RMS over the held span";
	expectSilentAfter(lengthOf(out));

	// 2. B mutes A (the friends file says so); A held as long as it took to be heard, and more: silence.
	b.touch("mute");
	const std::string friendsB = b.social() + "/friends.json";
	ASSERT_TRUE(fileGains(friendsB, "\"muted\": true", 60)) << programrun::readFile(friendsB) << b.game->text();
	const Hold muted = hold("press2", "release2", 0, 3u * kRate + 2u * first.latency);
	EXPECT_LT(dbfs(samplesOf(out, muted.from)), kSilent) << "a muted friend is not heard";
	EXPECT_EQ(0u, loudBlocks(samplesOf(out, muted.from)));

	// 3. Unmuted, A is heard again: the silence was the mute's.
	b.touch("unmute");
	ASSERT_TRUE(fileGains(friendsB, "\"muted\": false", 60)) << programrun::readFile(friendsB) << b.game->text();
	const Hold again = hold("press3", "release3", (size_t)kRate / 2);
	EXPECT_GT(dbfs(samplesOf(out, again.from).data(), again.to - again.from), kLoud);
	expectSilentAfter(lengthOf(out));

	// 4. A in the voice-activated mode, which has no detector: V held as long again, and nothing is sent.
	a.touch("voice_active");
	ASSERT_TRUE(a.game->waitFor("VOICE: capture mode = 2", 60)) << a.game->text();
	const Hold unsent = hold("press4", "release4", 0, 3u * kRate + 2u * first.latency);
	EXPECT_LT(dbfs(samplesOf(out, unsent.from)), kSilent) << "nothing is heard in the voice-activated mode";
	EXPECT_EQ(0u, loudBlocks(samplesOf(out, unsent.from)));

	a.touch("end");
	b.touch("end");
	expectCleanEnd(b);
	expectCleanEnd(a);
	for (Player *p : { &a, &b }) {
		EXPECT_EQ(std::string::npos, p->game->text().find("WARNING: VOICE: ")) << p->game->text();
	}
	EXPECT_TRUE(programrun::inOrder(b.game->text(), { "SMOKE: item 'Mute' in '##qv2_friends_sidebar' clicked",
		"SMOKE: item 'Unmute' in '##qv2_friends_sidebar' clicked", "SMOKE: result=scripted_exit" }));
	a.xvfb->end(SIGTERM, 10);
	b.xvfb->end(SIGTERM, 10);
}

} // namespace
