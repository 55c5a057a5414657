#ifndef QV_TESTS_SCENARIO_FAKES_H
#define QV_TESTS_SCENARIO_FAKES_H
/*
 * What the scenarios' play tells the players, recorded by the fakes of
 * scenario_fakes.cpp: each HUD message with the player it went to, each
 * sound effect started; and the inventories and right hands of players 0
 * and 1 (the inventory calls, removal too, are wrapped, -Wl,--wrap).
 */
#include <stddef.h>

#include <set>
#include <string>
#include <vector>

#include "types.h"

struct chrdata;

namespace qvtest {

struct ScenarioHudmsg {
	s32 playernum;
	std::string text;
};

struct ScenarioRecord {
	std::vector<ScenarioHudmsg> hudmsgs;
	std::vector<s32> sounds;
	/* Players 0 and 1: what their inventories hold, what was given (player x 1000 + weapon), the right hand. */
	std::set<s32> held[2];
	std::vector<s32> given;
	s32 hand[2] = {};

	/* The players that got a message containing text, in order. */
	std::vector<s32> recipients(const char *text) const
	{
		std::vector<s32> out;
		for (const ScenarioHudmsg &m : hudmsgs) {
			if (m.text.find(text) != std::string::npos) {
				out.push_back(m.playernum);
			}
		}
		return out;
	}
};

extern ScenarioRecord g_ScenarioRec;

/* Bank 42, the scenarios' texts, built from a language manifest's JSON for one test; the bank before comes back when
 * this goes. Installing again (a test that starts its scenario over) replaces only the test's own table. */
struct ScenarioTextBank {
	u8 *before = nullptr;
	u8 *table = nullptr;
	bool install(const char *json, size_t len);
	~ScenarioTextBank();
};

/* What a scenario test leaves in the match's globals, cleared: the participant pool, the first numchrs entries of
 * the character lists, the first two players, the current player and its statistics, the active props and the
 * running flag. */
void scenarioTestClearMatch(s32 numchrs);

/* The scenario started as a stage load starts it, with the generator seeded: the scenario's init, the stage-load
 * reset walking intro (the stage's own intro cleared), the props. */
void scenarioTestStart(const std::vector<s32> &intro, u32 seed);
/* An intro naming pads as scenario pads (9, 0, pad each), then its end (12). */
std::vector<s32> scenarioTestPadIntro(const std::vector<s32> &pads);
/* n frames: the scenario tick, then the tick of each simulant chrs[firstbot] .. chrs[numchrs - 1] and of human
 * players 0 and 1 (each current in turn); player 0 is current after. */
void scenarioTestFrames(s32 n, struct chrdata *chrs, s32 firstbot, s32 numchrs);

} // namespace qvtest

#endif
