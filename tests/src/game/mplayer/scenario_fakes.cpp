// Recording fakes of the HUD messages and the sound effects for the scenario tests.
#include "scenario_fakes.h"

#include <stdlib.h>

#include "game/chr.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/setup.h"
#include "langmanifest.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace qvtest {
// scenarioTestClearMatch leaves this record alone, so entries pile up until a test empties it.
ScenarioRecord g_ScenarioRec;

bool ScenarioTextBank::install(const char *json, size_t len)
{
	// A table here means bank 42 already points at it. Saving the bank again would make before a
	// freed pointer, so it is saved only when no table is installed.
	if (table) {
		free(table);
	} else {
		before = g_LangBanks[42];
	}
	size_t size = 0;
	s32 err = 0;
	table = langManifestBuildBankTable(json, len, &size, &err);
	// If the build fails, the earlier bank goes back in, so the bank is not left on the table just
	// freed.
	g_LangBanks[42] = table ? table : before;
	return table != nullptr;
}

ScenarioTextBank::~ScenarioTextBank()
{
	if (table) {
		g_LangBanks[42] = before;
		free(table);
	}
}

void scenarioTestClearMatch(s32 numchrs)
{
	mpParticipantPoolFree();
	g_Vars.activeprops = nullptr;
	g_MpNumChrs = 0;
	for (s32 i = 0; i < numchrs; i++) {
		g_MpAllChrPtrs[i] = nullptr;
		g_MpAllChrConfigPtrs[i] = nullptr;
	}
	g_Vars.players[0] = g_Vars.players[1] = nullptr;
	g_Vars.currentplayer = nullptr;
	g_Vars.currentplayerstats = nullptr;
	g_Vars.normmplayerisrunning = 0;
}

void scenarioTestStart(const std::vector<s32> &intro, u32 seed)
{
	// Seeded before the first scenario call, so draws made in any later step repeat from run to
	// run.
	rngSetSeed(seed);
	scenarioInit();
	g_StageSetup.intro = nullptr;
	scenarioResetForStageLoad(g_MpSetup.stagenum);
	scenarioWalkIntro(intro.data(), (s32)intro.size());
	scenarioInitProps();
}

std::vector<s32> scenarioTestPadIntro(const std::vector<s32> &pads)
{
	std::vector<s32> intro;
	for (s32 pad : pads) {
		// Pads 5 and 6 give 9, 0, 5, 9, 0, 6, and the closing 12 follows.
		intro.insert(intro.end(), {9, 0, pad});
	}
	intro.push_back(12);
	return intro;
}

void scenarioTestFrames(s32 n, chrdata *chrs, s32 firstbot, s32 numchrs)
{
	for (s32 f = 0; f < n; f++) {
		scenarioTick();
		for (s32 i = firstbot; i < numchrs; i++) {
			scenarioTickChr(&chrs[i]);
		}
		for (s32 p = 0; p < 2; p++) {
			// A null character makes the tick act for the current player, so the player must be
			// switched first.
			setCurrentPlayerNum(p);
			scenarioTickChr(nullptr);
		}
		setCurrentPlayerNum(0);
	}
}
} // namespace qvtest

extern "C" {
void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags)
{
	(void)type, (void)flags;
	// Filed under the player current at the call; null text is stored as an empty string.
	qvtest::g_ScenarioRec.hudmsgs.push_back({g_Vars.currentplayernum, text ? text : ""});
}
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
	s32 fxmix)
{
	(void)arg0, (void)handle, (void)vol, (void)pan, (void)pitch, (void)fxbus, (void)fxmix;
	qvtest::g_ScenarioRec.sounds.push_back(sound);
	return nullptr;
}
s32 __wrap_invHasSingleWeaponIncAllGuns(s32 weaponnum)
{
	const s32 pn = g_Vars.currentplayernum;
	return pn >= 0 && pn < 2 && qvtest::g_ScenarioRec.held[pn].count(weaponnum) ? 1 : 0;
}
s32 __wrap_invGiveSingleWeapon(s32 weaponnum)
{
	const s32 pn = g_Vars.currentplayernum;
	// Player 1 given weapon 12 is recorded as 1012. Repeated gifts each add an entry here, while
	// held keeps a weapon once.
	qvtest::g_ScenarioRec.given.push_back(pn * 1000 + weaponnum);
	if (pn >= 0 && pn < 2) {
		qvtest::g_ScenarioRec.held[pn].insert(weaponnum);
	}
	return 1;
}
void __wrap_invRemoveItemByNum(s32 weaponnum)
{
	const s32 pn = g_Vars.currentplayernum;
	if (pn >= 0 && pn < 2) {
		qvtest::g_ScenarioRec.held[pn].erase(weaponnum);
	}
}
s32 __wrap_bgunGetWeaponNum(s32 handnum)
{
	const s32 pn = g_Vars.currentplayernum;
	// Only hand 0 of players 0 and 1 has a recorded weapon; other hands and players read 0.
	return handnum == 0 && pn >= 0 && pn < 2 ? qvtest::g_ScenarioRec.hand[pn] : 0;
}
}
