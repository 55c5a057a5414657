// The social panel on the headless GUI back-end at 1920 x 1080, as a share
// of a 60 Hz frame (goal: at most 5 %): its Friends tab with 128 friends
// from the real social store (the largest list the store keeps), every card
// with its state, last-seen text and buttons, beside the same panel with no
// friends. The store lives in a fresh per-user folder of the run's own.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "identity.h"
#include "menupool.h"
#include "presence.h"
#include "qvgui_bench_frame.h"
#include "qvgui_friends.h"
#include "social.h"
#include "system.h"

namespace {

double s_EmptySeconds = 0.0;

void panelFrame(void)
{
	qvguibench::frame([] { qvguiFriendsRender(1920, 1080); });
}

void fillFriends(s32 n)
{
	while (socialFriendCount() > 0) {
		char code[96];
		snprintf(code, sizeof(code), "%s", socialFriendAt(0)->connect_code);
		socialFriendRemove(code);
	}
	for (s32 i = 0; i < n; i++) {
		char code[96], name[16];
		socialEncodeHandle(0x10000000u + (u32)i * 7919u, code, sizeof(code));
		snprintf(name, sizeof(name), "Friend %03d", i);
		socialFriendAdd(code, name);
	}
}

void BM_SocialPanelEmpty(benchmark::State &state)
{
	fillFriends(0);
	qvguiFriendsSocialOpen();
	s_EmptySeconds = qvguibench::timed(state, panelFrame);
	framebudget::sharePeer(state, "GUI: social panel, no friends", s_EmptySeconds);
}

void BM_SocialPanel128Friends(benchmark::State &state)
{
	fillFriends(SOCIAL_MAX_FRIENDS);
	if (socialFriendCount() != SOCIAL_MAX_FRIENDS) {
		state.SkipWithError("the store did not take 128 friends");
		return;
	}
	qvguiFriendsSocialOpen();
	panelFrame();
	const ImGuiWindow *w = ImGui::FindWindowByName("##qv2_social_menu");
	if (!w || !w->WasActive) {
		state.SkipWithError("the social panel was not drawn");
		return;
	}
	const double secs = qvguibench::timed(state, panelFrame);
	qvguibench::report(state, "GUI: social panel, Friends tab with 128 friends (limit 5 %)", secs, "no friends",
		s_EmptySeconds);
}

} // namespace

// The full list runs after the empty one, whose time it is reported beside.
BENCHMARK(BM_SocialPanelEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SocialPanel128Friends)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	sysLogSilence();
	char tmpl[] = "/tmp/qv_social_bench_XXXXXX";
	const char *dir = mkdtemp(tmpl);
	if (!dir) {
		return 1;
	}
	const std::string home = std::string(dir) + "/qorvanevell";
	if (system(("mkdir -p '" + home + "'").c_str()) != 0) {
		return 1;
	}
	setenv("XDG_DATA_HOME", dir, 1);
	identityInit();
	socialInit();
	socialRebindToActiveAgent("Bench");
	presenceMarkAgentLoaded();
	const int rc = qvguibench::runAll(argc, argv);
	qvguiFriendsResetForTest();
	system(("rm -rf '" + std::string(dir) + "'").c_str());
	return rc;
}
