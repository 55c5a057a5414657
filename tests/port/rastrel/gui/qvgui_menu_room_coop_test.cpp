// The room's campaign and counter-operative tabs on the headless GUI: the
// mission and difficulty lists and the values the start request takes from
// them, friendly fire, the leader-only controls, the enemy player resolved
// from the lobby every frame (the choice follows the index; no enemy with
// fewer than two players) and names from the network drawn as they are.
// The lobby's players are the test's through the linker's wrapping.
#include "qvgui_menu_room_tabs.h"

#include <stdio.h>

#include "../rastrel/gui/qvgui_menu_room_internal.h"
#include "net.h"
#include "qvgui_bridge.h"

namespace {

std::vector<lobbyplayer_view> g_Players;
int g_DirtyMarks;

lobbyplayer_view player(const char *name, u8 clientId, bool local = false)
{
	lobbyplayer_view v = {};
	v.active = 1;
	v.isLocal = local;
	v.clientId = clientId;
	snprintf(v.name, sizeof(v.name), "%s", name);
	return v;
}

} // namespace

extern "C" {
s32 __wrap_lobbyGetPlayerCount(void)
{
	return (s32)g_Players.size();
}
s32 __wrap_lobbyGetPlayerInfo(s32 i, lobbyplayer_view *out)
{
	if (i < 0 || i >= (s32)g_Players.size() || !out || !g_Players[i].active) {
		return 0;
	}
	*out = g_Players[i];
	return 1;
}
void __wrap__Z21roomMarkSettingsDirtyv(void)
{
	g_DirtyMarks++;
}
}

namespace {

struct Mission {
	const char *name;
	u8 stagenum;
};
const Mission kMissions[] = {
	{"vadoDoze Central - Defection", 0x30},
	{"vadoDoze Research - Investigation", 0x33},
	{"vadoDoze Central - Extraction", 0x35},
	{"Zidududivi Villa - Hostage One", 0x36},
	{"Chicago - Stealth", 0x37},
	{"G5 Building - Reconnaissance", 0x38},
	{"Area 51 - Infiltration", 0x2f},
	{"Area 51 - Rescue", 0x39},
	{"Area 51 - Escape", 0x3a},
	{"Air Base - Espionage", 0x3b},
	{"Air Force One - Antiterrorism", 0x31},
	{"Crash Site - Confrontation", 0x3c},
	{"Pelagic II - Exploration", 0x3d},
	{"Deep Sea - Nullify Threat", 0x3e},
	{"Zidududivi Institute - Defense", 0x3f},
	{"Attack Ship - Covert Assault", 0x34},
	{"Zozevo Ruins - Battle Shrine", 0x40},
};

class RoomCoop : public roomtabs::TabTest {
protected:
	int tab = 1;
	bool leader = true;

	void SetUp() override
	{
		TabTest::SetUp();
		roomCoopReset();
		g_Players.clear();
		g_DirtyMarks = 0;
		g_NetCoopFriendlyFire = 0;
		render();
		g_RoomTabSounds.clear();
	}
	void TearDown() override
	{
		roomCoopReset();
		g_Players.clear();
		g_NetCoopFriendlyFire = 0;
		TabTest::TearDown();
	}
	void drawTab() override
	{
		if (tab == 1) {
			renderCampaignTab(roomtabs::LEFT_W, roomtabs::PANEL_H, leader);
		} else {
			renderCounterOpTab(roomtabs::LEFT_W, roomtabs::PANEL_H, leader);
		}
	}
};

TEST_F(RoomCoop, EveryMissionRowStartsItsStageOnBothTabs)
{
	for (int t : {1, 2}) {
		tab = t;
		render();
		for (const Mission &m : kMissions) {
			SCOPED_TRACE(std::string(m.name) + (t == 1 ? " (campaign)" : " (counter-op)"));
			g_RoomTabSounds.clear();
			ASSERT_TRUE(pick(t == 1 ? "mission" : "antimission", m.name));
			EXPECT_EQ(t == 1 ? roomCoopStagenum() : roomAntiStagenum(), m.stagenum);
			EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({10}));
			EXPECT_TRUE(drawn(m.name)) << "the chosen mission is the combo's preview";
		}
	}
	// Each tab keeps its own choice.
	EXPECT_EQ(roomCoopStagenum(), 0x40);
	roomCoopReset();
	EXPECT_EQ(roomCoopStagenum(), 0x30);
	EXPECT_EQ(roomAntiStagenum(), 0x30);
	EXPECT_EQ(g_DirtyMarks, 0) << "mission choices travel with the start request only";
}

TEST_F(RoomCoop, DifficultyListsGiveTheirIndexes)
{
	const struct {
		int tab;
		const char *combo;
		s32 (*get)(void);
	} tabs[] = {{1, "diff", roomCoopDifficulty}, {2, "antidiff", roomAntiDifficulty}};
	const char *names[] = {"Agent", "Special Agent", "Velnar Agent"};
	for (const auto &c : tabs) {
		tab = c.tab;
		render();
		for (const int order : {2, 0, 1}) {
			SCOPED_TRACE(names[order]);
			ASSERT_TRUE(pick(c.combo, names[order]));
			EXPECT_EQ(c.get(), order);
		}
	}
	EXPECT_EQ(g_DirtyMarks, 0);
	roomCoopReset();
	EXPECT_EQ(roomCoopDifficulty(), 0);
	EXPECT_EQ(roomAntiDifficulty(), 0);
}

TEST_F(RoomCoop, FriendlyFireIsEditedInPlace)
{
	ASSERT_TRUE(click(roomtabs::WINDOW, "Friendly Fire"));
	EXPECT_EQ(g_NetCoopFriendlyFire, 1);
	g_NetCoopFriendlyFire = 7; // any non-zero value shows checked and clears to 0
	ASSERT_TRUE(click(roomtabs::WINDOW, "Friendly Fire"));
	EXPECT_EQ(g_NetCoopFriendlyFire, 0);
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({10, 10}));
	EXPECT_EQ(g_DirtyMarks, 0);
	EXPECT_TRUE(drawn("Drop-in co-op: players join at next safe spawn."));
}

TEST_F(RoomCoop, NonLeaderCannotChangeAnything)
{
	leader = false;
	g_Players = {player("Ann", 3, true), player("Bob", 5)};
	for (int t : {1, 2}) {
		tab = t;
		render();
		const char *combos[] = {t == 1 ? "mission" : "antimission", t == 1 ? "diff" : "antidiff"};
		for (const char *combo : combos) {
			ASSERT_TRUE(visible(roomtabs::WINDOW, combo));
			EXPECT_FALSE(pick(combo, "Special Agent"));
			EXPECT_FALSE(pick(combo, "Area 51 - Rescue"));
		}
		if (t == 1) {
			ASSERT_TRUE(click(roomtabs::WINDOW, "Friendly Fire"));
		} else {
			ASSERT_TRUE(openCombo("antiplayer"));
			EXPECT_FALSE(visible("", "anti1"));
		}
	}
	EXPECT_EQ(g_NetCoopFriendlyFire, 0);
	EXPECT_EQ(roomCoopStagenum(), 0x30);
	EXPECT_EQ(roomAntiStagenum(), 0x30);
	EXPECT_EQ(roomCoopDifficulty(), 0);
	EXPECT_EQ(roomAntiDifficulty(), 0);
	EXPECT_TRUE(g_RoomTabSounds.empty());
	// The enemy player is still resolved for everyone's screen.
	EXPECT_EQ(roomAntiClientId(), 3);
}

TEST_F(RoomCoop, EnemyPlayerFollowsTheLobbyIndex)
{
	tab = 2;
	EXPECT_EQ(roomAntiClientId(), 255);

	// Two players and no choice: the first one, the leader himself here.
	g_Players = {player("Ann", 3, true), player("Bob", 5)};
	render();
	EXPECT_EQ(roomAntiClientId(), 3);
	EXPECT_TRUE(drawn("Ann (you)"));

	g_Players.push_back(player("Cid", 9));
	render();
	ASSERT_TRUE(openCombo("antiplayer"));
	EXPECT_TRUE(drawn("Ann (you)"));
	EXPECT_TRUE(drawn("Bob"));
	EXPECT_TRUE(drawn("Cid"));
	g_RoomTabSounds.clear();
	ASSERT_TRUE(click("", "anti1"));
	EXPECT_EQ(roomAntiClientId(), 5);
	EXPECT_EQ(g_RoomTabSounds, std::vector<s32>({10}));
	EXPECT_TRUE(drawn("Bob"));

	// Bob leaves and Cid takes his index: the choice is the index, not the person.
	g_Players.erase(g_Players.begin() + 1);
	render();
	EXPECT_EQ(roomAntiClientId(), 9);
	EXPECT_TRUE(drawn("Cid"));

	// Choose index 1 again, then the lobby shrinks below it: the first player takes over.
	g_Players = {player("Ann", 3, true), player("Bob", 5), player("Cid", 9)};
	render();
	ASSERT_TRUE(openCombo("antiplayer"));
	ASSERT_TRUE(click("", "anti2"));
	EXPECT_EQ(roomAntiClientId(), 9);
	g_Players.pop_back();
	render();
	EXPECT_EQ(roomAntiClientId(), 3);

	// An index whose player is inactive moves the choice to the first active player.
	g_Players = {player("Ann", 3, true), player("Bob", 5)};
	g_Players[0].active = 0;
	render();
	EXPECT_EQ(roomAntiClientId(), 5);
	EXPECT_TRUE(drawn("Bob"));
	EXPECT_EQ(g_DirtyMarks, 0);
}

TEST_F(RoomCoop, NoEnemyWithFewerThanTwoPlayers)
{
	tab = 2;
	for (size_t n : {0u, 1u}) {
		SCOPED_TRACE(n);
		// An enemy chosen while two were in the lobby is not kept once one is left.
		g_Players = {player("Ann", 3, true), player("Bob", 5)};
		render();
		ASSERT_EQ(roomAntiClientId(), 3);
		g_Players.resize(n);
		render();
		EXPECT_EQ(roomAntiClientId(), 255) << "a counter-operative start is refused";
		EXPECT_TRUE(drawn("Player 2"));
	}
	roomCoopReset();
	EXPECT_EQ(roomAntiClientId(), 255);
}

TEST_F(RoomCoop, NetworkNamesAreDrawnAsTheyAre)
{
	tab = 2;
	const char *full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"; // the view's 31 characters
	g_Players = {player("%s%d##x###y", 1, true), player(full, 2)};
	render();
	ASSERT_TRUE(openCombo("antiplayer"));
	EXPECT_TRUE(drawn("%s%d##x###y (you)"));
	EXPECT_TRUE(drawn(full));
	// Each row keeps its own id whatever its name holds.
	ASSERT_TRUE(click("", "anti1"));
	EXPECT_EQ(roomAntiClientId(), 2);
	ASSERT_TRUE(openCombo("antiplayer"));
	ASSERT_TRUE(click("", "anti0"));
	EXPECT_EQ(roomAntiClientId(), 1);
}

} // namespace
