// Dev i viv through the scenario row: the victim order, the messages of a new
// victim, the survival minute (standing while a human victim is dead), the
// death rules (suicide, no attacker, team mate, enemy, not the victim), the
// score, the glow, a match without characters and a seeded rerun.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "scenario_fakes.h"

#include "game/bot.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "langmanifest.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"

using qvtest::g_ScenarioRec;

namespace {

// Drives the Dev i viv scenario through its init, tick and death calls with faked characters. The
// fixture owns the characters, props and configurations and points the game's globals at them:
// use() chooses who takes part, start() seeds the generator and sets the scenario up, and frames()
// advances it. The tests then read g_ScenarioData.pac, the computed scores and the messages
// recorded in g_ScenarioRec. The participant pool must exist before use() adds human players to
// it.
constexpr s32 kMaxChrs = 6;
constexpr s32 kMinuteFrames = 3600; /* 14400 240ths at 4 a frame */

/* Up to six match chrs: the first two human players, the rest simulants. */
struct Pac : ::testing::Test {
	qvtest::ScenarioTextBank texts;
	chrdata chrs[kMaxChrs] = {};
	prop props[kMaxChrs] = {};
	aibot bots[kMaxChrs] = {};
	player players[2] = {};
	mpchrconfig configs[kMaxChrs] = {};

	void SetUp() override
	{
		g_ScenarioRec = qvtest::ScenarioRecord();
		g_MpSetup = {};
		g_MpSetup.scenario = MPSCENARIO_DEVIVIV;
		g_Vars.normmplayerisrunning = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvframenum = 100;
		static const char kJson[] = "{\"strings\":["
					    "{\"index\":7,\"text\":\"Survived a minute\\n\"},"
					    "{\"index\":8,\"text\":\"Team mate %s killed\\n\"},"
					    "{\"index\":9,\"text\":\"No point\\n\"},"
					    "{\"index\":10,\"text\":\"Killed %s\\n\"},"
					    "{\"index\":11,\"text\":\"Two points\\n\"},"
					    "{\"index\":12,\"text\":\"Well done\\n\"},"
					    "{\"index\":13,\"text\":\"You are the victim\\n\"},"
					    "{\"index\":14,\"text\":\"Protect %s\\n\"},"
					    "{\"index\":15,\"text\":\"Kill %s\\n\"}]}";
		// The size leaves out the string's terminating zero.
		ASSERT_TRUE(texts.install(kJson, sizeof(kJson) - 1));
		for (s32 i = 0; i < kMaxChrs; i++) {
			// Character and prop point at each other, so either one leads back to the other.
			chrs[i].prop = &props[i];
			props[i].chr = &chrs[i];
			props[i].type = i < 2 ? PROPTYPE_PLAYER : PROPTYPE_CHR;
			chrs[i].aibot = i < 2 ? nullptr : &bots[i];
			// Names carry a line break at the end, which lets the message test see that it is
			// taken off inside a sentence.
			snprintf(configs[i].name, sizeof(configs[i].name), "Chr%d\n", i);
			configs[i].team = (u8)i;
		}
		for (s32 p = 0; p < 2; p++) {
			players[p].prop = &props[p];
		}
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
	}
	void TearDown() override
	{
		mpParticipantPoolFree();
		// With no humans this adds nobody to the freed pool. It only clears the global pointers to
		// characters and players that die with the fixture.
		use(0, 0);
		g_Vars.normmplayerisrunning = 0;
	}

	/* The match's characters: humans human players first, then simulants up to n. */
	void use(s32 n, s32 humans)
	{
		g_MpNumChrs = n;
		for (s32 i = 0; i < kMaxChrs; i++) {
			const bool on = i < n;
			const bool human = i < humans;
			// Overrides the split made in SetUp: with one human, character 1 becomes a simulant
			// here although its prop keeps the player type.
			chrs[i].aibot = human ? nullptr : &bots[i];
			g_MpAllChrPtrs[i] = on ? &chrs[i] : nullptr;
			g_MpAllChrConfigPtrs[i] = on ? &configs[i] : nullptr;
		}
		// All four entries are written, so pointers left by an earlier call with more humans are
		// cleared.
		for (s32 p = 0; p < 4; p++) {
			g_Vars.players[p] = p < humans && p < 2 ? &players[p] : nullptr;
			if (p < humans && p < 2) {
				// Only adds: participants of an earlier call stay in the pool until it is freed.
				mpAddParticipantAt(p, PARTICIPANT_LOCAL, 0, 0, p);
			}
		}
		g_Vars.currentplayernum = 0;
		g_Vars.currentplayer = humans ? &players[0] : nullptr;
	}
	void start(u32 seed = 5)
	{
		// The seed has to come before the init calls, since the victim order exists once they
		// return.
		rngSetSeed(seed);
		scenarioInit();
		scenarioInitProps();
	}
	void frames(s32 n)
	{
		for (s32 f = 0; f < n; f++) {
			scenarioTick();
		}
	}
	s32 victim() const
	{
		const scenariodata_pac &d = g_ScenarioData.pac;
		// victimindex is a position in the drawn order, not a character. It is negative until the
		// first tick.
		return d.victimindex < 0 ? -1 : d.victims[d.victimindex];
	}
	s32 score(s32 i)
	{
		s32 s = 0, d = 0;
		// Deaths are a required output that these tests do not use.
		scenarioCalculatePlayerScore(&configs[i], i, &s, &d);
		return s;
	}
};

} // namespace

TEST_F(Pac, VictimsTakeTurnsInADrawnOrderAndEachPlayerIsTold)
{
	use(5, 2);
	g_MpSetup.options = MPOPTION_TEAMSENABLED;
	configs[0].team = 1;
	configs[1].team = 1;
	start();
	std::vector<s32> order(g_ScenarioData.pac.victims, g_ScenarioData.pac.victims + 5);
	std::vector<s32> sorted = order;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ((std::vector<s32>{0, 1, 2, 3, 4}), sorted) << "a permutation of the match chr indexes";
	EXPECT_EQ(-1, victim());

	// The first tick names the first victim; each death passes the role to the next in the order.
	frames(1);
	ASSERT_EQ(order[0], victim());
	std::vector<s32> seen{victim()};
	// Five characters give five different victims, and the sixth entry shows the return to the
	// first.
	for (s32 k = 1; k < 6; k++) {
		pacHandleDeath(-1, victim());
		seen.push_back(victim());
	}
	EXPECT_EQ(order[0], seen[5]) << "the order wraps";
	for (s32 k = 0; k < 5; k++) {
		EXPECT_EQ(order[k], seen[k]);
	}

	// With player 1 the victim: it is told so, its team mate protects it, none goes to simulants.
	g_ScenarioRec = qvtest::ScenarioRecord();
	// Each death moves the role one place on, so at most four deaths lead to player 1.
	while (victim() != 1) {
		pacHandleDeath(-1, victim());
	}
	// A reference to the live record: later messages extend it, so size() - 1 always means the
	// newest one.
	const auto &m = g_ScenarioRec.hudmsgs;
	ASSERT_GE(m.size(), 2u);
	EXPECT_EQ(1, m[m.size() - 1].playernum);
	EXPECT_EQ("You are the victim\n", m[m.size() - 1].text);
	EXPECT_EQ(0, m[m.size() - 2].playernum);
	EXPECT_EQ("Protect Chr1\n", m[m.size() - 2].text) << "the name without its line break";

	configs[0].team = 2;
	// Takes the role off player 1 first. Without this the loop below would end at once and no new
	// message would be sent.
	pacHandleDeath(-1, victim());
	while (victim() != 1) {
		pacHandleDeath(-1, victim());
	}
	EXPECT_EQ("Kill Chr1\n", m[m.size() - 2].text) << "another team's player hunts it";
}

TEST_F(Pac, LoneParticipantIsAlwaysTheVictimAndScoresEachMinuteAlive)
{
	use(1, 1);
	start();
	const LogMark mark;
	frames(kMinuteFrames);
	EXPECT_EQ(0, victim());
	EXPECT_EQ(0, score(0)) << "exactly a minute is not above it";
	// 3600 frames make exactly 14400 ticks, and the point needs more than that. This frame brings
	// the count to 14404.
	frames(1);
	EXPECT_EQ(1, score(0));
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("Survived a minute"));
	EXPECT_EQ(1u, mark.count("SCENARIO: victim point to 0 (total 1)"));

	// Dead, its minute stands; killed by nobody, it is the victim again with a new minute.
	frames(100);
	players[0].isdead = 1;
	const u16 age = g_ScenarioData.pac.age240;
	// Two more minutes pass without moving age240, because the human victim is dead.
	frames(kMinuteFrames * 2);
	EXPECT_EQ(age, g_ScenarioData.pac.age240);
	EXPECT_EQ(1, score(0));
	pacHandleDeath(-1, 0);
	// The step to the next victim wraps onto the same one: (0 + 1) % 1 is 0.
	EXPECT_EQ(0, victim());
	EXPECT_EQ(0, g_ScenarioData.pac.age240);
	players[0].isdead = 0;
	// The count restarted at 0, so a full minute and one frame are needed again.
	frames(kMinuteFrames + 1);
	EXPECT_EQ(2, score(0));
}

TEST_F(Pac, DeathRules)
{
	const struct {
		const char *what;
		s32 attacker; /* -2: the victim itself */
		bool teammate;
		// Whether the role moves on to the next character in the order.
		bool passes;
		s32 kills;
		// Messages expected for player 0, in order, without those that announce the next victim.
		std::vector<std::string> told;
	} cases[] = {
		{"suicide", -2, false, false, 0, {}},
		{"no attacker", -1, false, true, 0, {}},
		{"team mate", 0, true, true, 0, {"Team mate Chr3 killed\n", "No point\n"}},
		{"enemy", 0, false, true, 1, {"Killed Chr3\n", "Two points\n", "Well done\n"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		use(4, 2);
		g_MpSetup.options = MPOPTION_TEAMSENABLED;
		// Teams are set again in each round because the team mate case gives character 0 the team
		// of character 3.
		for (s32 i = 0; i < 4; i++) {
			configs[i].team = (u8)i;
		}
		if (c.teammate) {
			configs[0].team = configs[3].team;
		}
		start();
		frames(1);
		// Simulant 3 is the victim in each case, so player 0 can be its attacker, team mate or
		// neither.
		while (victim() != 3) {
			pacHandleDeath(-1, victim());
		}
		// 50 frames bring age240 to 200, so the 0 expected after the death proves a reset.
		frames(50);
		g_ScenarioRec = qvtest::ScenarioRecord();
		const s32 index = g_ScenarioData.pac.victimindex;
		pacHandleDeath(c.attacker == -2 ? 3 : c.attacker, 3);
		// The index wraps at four characters: a death at index 3 hands the role to index 0.
		EXPECT_EQ(c.passes ? (index + 1) % 4 : index, g_ScenarioData.pac.victimindex);
		EXPECT_EQ(0, g_ScenarioData.pac.age240);
		EXPECT_EQ(c.kills, g_ScenarioData.pac.killcounts[0]);
		// A kill is worth two points, and 50 frames are far too few for a survival point.
		EXPECT_EQ(2 * c.kills, score(0));
		std::vector<std::string> told;
		for (const auto &m : g_ScenarioRec.hudmsgs) {
			// Drops the announcements of the next victim. "Killed Chr3" passes the filter, as it
			// does not contain "Kill Chr".
			if (m.playernum == 0 && m.text.find("victim") == std::string::npos &&
				m.text.find("Kill Chr") == std::string::npos && m.text.find("Protect") == std::string::npos) {
				told.push_back(m.text);
			}
		}
		EXPECT_EQ(c.told, told);
		// A fresh pool lets the next case start without the participants added by this one.
		mpParticipantPoolFree();
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
	}

	// A death that is not the victim's changes nothing.
	use(4, 2);
	start();
	frames(1);
	const s32 v = victim();
	// Another of the four characters, so the victim is the attacker here and not the one who dies.
	const s32 other = (v + 1) % 4;
	pacHandleDeath(v, other);
	EXPECT_EQ(v, victim());
	EXPECT_EQ(0, g_ScenarioData.pac.killcounts[v]);
}

TEST_F(Pac, ScoreCountsKillsTwiceAndMinutesOnceWithTheKillScoreAsAnOption)
{
	use(3, 1);
	start();
	g_ScenarioData.pac.killcounts[2] = 3;
	g_ScenarioData.pac.survivalcounts[2] = 4;
	configs[2].killcounts[0] = 5;
	// 3 kills x 2 + 4 minutes = 10. The 5 ordinary kills count only with the option below, giving
	// 15.
	EXPECT_EQ(10, score(2));
	g_MpSetup.options |= MPOPTION_SCENARIO_KILLSCORE;
	EXPECT_EQ(15, score(2));
}

TEST_F(Pac, VictimGlowsAndShowsOnTheRadarOnlyWithTheirOptions)
{
	use(3, 1);
	start();
	frames(1);
	const s32 v = victim();
	// The values start at -1, which differs from each expected component, so the checks show that
	// the call wrote them.
	s32 colour[4] = {-1, -1, -1, -1};
	g_MpSetup.options = 0;
	EXPECT_EQ(0, pacHighlightProp(&props[v], colour));
	g_MpSetup.options = MPOPTION_PAC_HIGHLIGHTVICTIM;
	// Goes through the scenario's row instead of calling pacHighlightProp directly, which checks
	// that the row is wired to it.
	EXPECT_EQ(1, scenarioHighlightProp(&props[v], colour));
	EXPECT_EQ(0, colour[0]);
	EXPECT_EQ(255, colour[1]);
	EXPECT_EQ(0, colour[2]);
	EXPECT_EQ(64, colour[3]);
	EXPECT_EQ(0, pacHighlightProp(&props[(v + 1) % 3], colour));
	Gfx buf[4];
	Gfx *gdl = buf;
	EXPECT_EQ(0, pacRadarChr(&gdl, &props[v])) << "no radar option";
}

TEST_F(Pac, MatchWithoutCharactersHasNoVictim)
{
	use(0, 0);
	start();
	frames(10);
	// There is no order to step through, so a death must leave the index at -1.
	pacHandleDeath(-1, 0);
	EXPECT_EQ(-1, g_ScenarioData.pac.victimindex);
	EXPECT_TRUE(g_ScenarioRec.hudmsgs.empty());
}

TEST_F(Pac, SeededRerunGivesIdenticalPoints)
{
	auto run = [&](u32 seed) {
		use(5, 2);
		start(seed);
		std::vector<s32> out;
		for (s32 f = 1; f <= 20000; f++) {
			frames(1);
			// Gives 20 deaths. 997 frames are 3988 ticks of the 14400 in a minute, so no victim
			// lives long enough for a survival point and the scores come from kills.
			if (f % 997 == 0) {
				// An offset of 2 among five characters never names the victim itself, so no death
				// counts as a suicide.
				pacHandleDeath((victim() + 2) % 5, victim());
			}
		}
		for (s32 i = 0; i < 5; i++) {
			out.push_back(score(i));
			out.push_back(g_ScenarioData.pac.victims[i]);
		}
		// Emptied so that the second run starts from the same state as the first.
		mpParticipantPoolFree();
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		return out;
	};
	const std::vector<s32> a = run(77);
	EXPECT_EQ(a, run(77));
	s32 total = 0;
	// Scores sit at the even positions and victim order entries at the odd ones, so a step of two
	// adds scores only.
	for (size_t i = 0; i < a.size(); i += 2) {
		total += a[i];
	}
	EXPECT_GT(total, 0);
}
