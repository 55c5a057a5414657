/*
 * Combat-simulator challenges. Thirty fixed matches, each naming one of the
 * 44 match configurations (14 + index; 0 to 13 belong to the presets).
 * Completions are kept per number of human players: bit 0 for anyone, bit
 * c + 1 for multiplayer character c. From them availability is recomputed
 * (never stored): the first four are open, finishing one opens the next, and
 * a top-up keeps four unfinished ones open while closed ones remain. Every
 * challenge open to anyone unlocks the features its configuration uses
 * (weapons, arena, scenario, simulant profiles, bodies, heads, options);
 * features of a loaded setup are force-unlocked beside them until the next
 * configuration is applied. Gameplay and lists ask challengeIsFeatureUnlocked.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] queries
 *   [SECTION] completions
 *   [SECTION] feature gathering
 *   [SECTION] availability and features
 *   [SECTION] loading
 *   [SECTION] start-up, match end, lock upkeep, current challenge
 */
#include "game/challenge.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/cheats.h"
#include "game/gamefile_svc.h"
#include "bootsvc.h"
#include "game/lang.h"
#include "game/player.h"
#include "game/weapontypes.h"
#include "lib/vars.h"
#include "modmgr.h"
#include "system.h"

extern "C" {
/* The firing range's found-weapon test with its two stage rules. */
s32 func0f19cbcc(s32 weapon);
/* The ROM's segments; a program or test without the ROM import has none, so
 * the reference is weak and the texts stay empty. */
__attribute__((weak)) u8 *romdataSegGetData(const char *name);
// Null when no segment provider is linked, so s_stringsRecord tests both function addresses before
// it calls either.
__attribute__((weak)) u32 romdataSegGetSize(const char *name);
}

namespace {

// challengeApply sets this lock type, and challengePerformSanityChecks does nothing under any
// other.
constexpr s32 k_LockChallenge = 5;
constexpr u32 k_OptionNoTeamSparing = 0x02000000;
constexpr s32 k_MaxCountedPlayers = 4;

// Null until challengeInstallConfigTable is called; challengeGetConfigTable then falls back to the
// default table. Only the pointer is kept, so an installed table must outlive its use here.
const mpconfig *s_Configs;
bool s_WarnedNoBank;

// Indexed by the bank number from langGetFileNumOffset, so the order of the names matters.
const char *const k_BankNames[MP_NUM_STRINGBANKS] = {
	"mpstringsE", "mpstringsJ", "mpstringsP", "mpstringsG", "mpstringsF", "mpstringsS", "mpstringsI"};

bool s_validIndex(s32 index)
{
	return index >= 0 && index < NUM_CHALLENGES;
}

// Player counts start at 1. The accessors below store a count of n in completions[n - 1], so 0 has
// to be refused here.
bool s_validCount(s32 numplayers)
{
	return numplayers >= 1 && numplayers <= MP_MAX_PLAYERS;
}

bool s_completedBy(const challenge &c, u8 bit)
{
	for (s32 n = 0; n < k_MaxCountedPlayers; n++) {
		if (c.completions[n] & bit) {
			return true;
		}
	}
	return false;
}

/* One availability pass (any player: bit 0 of completions and availability;
 * player p: bit p + 1 of both). */
void s_openPass(u8 completionbit, u8 availbit)
{
	// Counts the open but unfinished challenges only. With nothing finished, indexes 0 to 3 give 4
	// and the top-up is idle. With only index 0 finished, 1 to 3 give 3 and the top-up opens index
	// 4.
	s32 open = 0;
	for (s32 i = 0; i < NUM_CHALLENGES; i++) {
		challenge &c = g_MpChallenges[i];
		if (s_completedBy(c, completionbit)) {
			// A finished challenge stays open for replay but does not use up one of the four
			// places.
			c.availability |= availbit;
		} else if (i < 4 || s_completedBy(g_MpChallenges[i - 1], completionbit)) {
			c.availability |= availbit;
			open++;
		}
	}
	// Tops up from the lowest index. It trusts the availability bit to tell closed from open, so
	// the caller must have cleared old bits before the pass.
	for (s32 i = 0; i < NUM_CHALLENGES && open <= 3; i++) {
		if (!(g_MpChallenges[i].availability & availbit)) {
			g_MpChallenges[i].availability |= availbit;
			open++;
		}
	}
}

/* A solo weapon counts as found for the weapon-found features. */
bool s_soloWeaponFound(s32 weapon)
{
	return func0f19cbcc(weapon) != 0;
}

// A slot is a position among the challenges currently open, not a challenge index. With 0 to 3, 6
// and 7 open, slot 4 is index 6. The same slot can mean another challenge once availability
// changes, so don't keep slots across a recompute.
s32 s_slotToIndex(s32 slot)
{
	if (slot < 0) {
		return -1;
	}
	for (s32 i = 0; i < NUM_CHALLENGES; i++) {
		if (challengeIsAvailableToAnyPlayer(i)) {
			if (slot == 0) {
				return i;
			}
			slot--;
		}
	}
	return -1;
}

/* The text record of a configuration in the current language's bank; null when absent. */
const u8 *s_stringsRecord(s32 confignum)
{
	const s32 bank = langGetFileNumOffset();
	const u8 *data = nullptr;
	u32 size = 0;
	if (bank >= 0 && bank < MP_NUM_STRINGBANKS && romdataSegGetData && romdataSegGetSize) {
		data = romdataSegGetData(k_BankNames[bank]);
		size = data ? romdataSegGetSize(k_BankNames[bank]) : 0;
	}
	// The whole record must lie inside the segment: configuration 14 needs at least 15 records'
	// worth of bytes. A bank that is missing or too short ends in the same null result, logged
	// once per run.
	if (!data || size < (u32)(confignum + 1) * MP_STRINGS_RECORD) {
		if (!s_WarnedNoBank) {
			s_WarnedNoBank = true;
			sysLogPrintf(LOG_WARNING, "CHALLENGE: no multiplayer-string bank %d: challenge texts are empty", bank);
		}
		return nullptr;
	}
	return data + (size_t)confignum * MP_STRINGS_RECORD;
}

// Zero means "requires nothing", so such features never take a place in the list. The tail moves
// only when the feature was really appended.
void s_addFeatureTo(u8 *array, s32 &tail, s32 len, s32 feature)
{
	if (feature > 0) {
		tail = challengeForceUnlockFeature(feature, array, tail, len);
	}
}

// A type and difficulty without a profile give 0, which s_addFeatureTo then drops.
s32 s_profileFeature(s32 type, s32 difficulty)
{
	const s32 p = mpFindBotProfile(type, difficulty);
	return p >= 0 && p < NUM_BOTPROFILES ? g_BotProfiles[p].requirefeature : 0;
}

s32 s_bodyFeature(s32 bodynum)
{
	if (bodynum >= modmgrGetTotalBodies()) {
		return 0;
	}
	const mpbody *b = modmgrGetBody(bodynum);
	return b ? b->requirefeature : 0;
}

s32 s_headFeature(s32 headnum)
{
	if (headnum >= modmgrGetTotalHeads()) {
		return 0;
	}
	const mphead *h = modmgrGetHead(headnum);
	return h ? h->requirefeature : 0;
}

// Looks at bit 0 alone, so a challenge open only through a player's own bit is not counted, unlike
// in challengeGetNumAvailable.
s32 s_countOpen(void)
{
	s32 n = 0;
	for (const challenge &c : g_MpChallenges) {
		n += (c.availability & 1) != 0;
	}
	return n;
}

} // namespace

extern "C" {

// [SECTION] state

challenge g_MpChallenges[NUM_CHALLENGES];
// Indexed by feature number. Bit 0 is the unlocked flag; recomputing leaves the other bits as they
// were.
u8 g_MpFeaturesUnlocked[MP_NUM_FEATURES];
// A list of feature numbers padded with zeros, not a table indexed by feature.
u8 g_MpFeaturesForceUnlocked[MP_NUM_FORCEUNLOCKS];
u32 g_MpChallengeIndex;
// Points into the buffer given to challengeLoadAndStoreCurrent, so it must be unset before that
// memory is reused.
mpconfigfull *g_MpCurrentChallengeConfig;

/* The project's own placeholder configurations (challenge_configs.cpp). */
const mpconfig *challengeDefaultConfigs(void);

const mpconfig *challengeGetConfigTable(void)
{
	return s_Configs ? s_Configs : challengeDefaultConfigs();
}

// Passing null goes back to the default table. Feature lists already gathered from the earlier
// table are not rebuilt until challengesInit runs again.
void challengeInstallConfigTable(const mpconfig *configs)
{
	s_Configs = configs;
}

// [SECTION] queries

s32 challengeIsFeatureUnlocked(s32 featurenum)
{
	// Items that require no feature carry 0 and so are open from the start.
	if (featurenum == 0) {
		return 1;
	}
	if (featurenum < 0 || featurenum >= MP_NUM_FEATURES) {
		return 0;
	}
	return g_MpFeaturesUnlocked[featurenum] & 1;
}

s32 challengeIsAvailableToPlayer(s32 chrnum, s32 index)
{
	// An inactive participant has nothing available, whatever its bits say. Results built on this
	// function therefore depend on who has joined at the time of the call.
	if (!s_validIndex(index) || chrnum < 0 || chrnum >= k_MaxCountedPlayers || !mpIsParticipantActive(chrnum)) {
		return 0;
	}
	return (g_MpChallenges[index].availability >> (chrnum + 1)) & 1;
}

s32 challengeIsAvailableToAnyPlayer(s32 index)
{
	if (!s_validIndex(index)) {
		return 0;
	}
	if (g_MpChallenges[index].availability & 1) {
		return 1;
	}
	for (s32 p = 0; p < k_MaxCountedPlayers; p++) {
		if (challengeIsAvailableToPlayer(p, index)) {
			return 1;
		}
	}
	return 0;
}

s32 challengeGetNumAvailable(void)
{
	s32 n = 0;
	for (s32 i = 0; i < NUM_CHALLENGES; i++) {
		// The sum relies on the query returning exactly 0 or 1.
		n += challengeIsAvailableToAnyPlayer(i);
	}
	return n;
}

char *challengeGetName(s32 index)
{
	char *name = s_validIndex(index) ? langGet(g_MpChallenges[index].name) : nullptr;
	// The fallback is a string literal, so callers must not write through the returned pointer.
	return name ? name : (char *)"";
}

char *challengeGetName2(s32 playernum, s32 index)
{
	return challengeGetName(index);
}

char *challengeGetNameBySlot(s32 slot)
{
	const s32 index = s_slotToIndex(slot);
	return index >= 0 ? challengeGetName(index) : (char *)"";
}

s32 challengeGetCurrent(void)
{
	return (s32)g_MpChallengeIndex;
}

s32 challengeIsCompletedByAnyPlayerWithNumPlayers(s32 index, s32 numplayers)
{
	if (!s_validIndex(index) || !s_validCount(numplayers)) {
		return 0;
	}
	return g_MpChallenges[index].completions[numplayers - 1] & 1;
}

s32 challengeIsCompletedByPlayerWithNumPlayers(s32 mpchrnum, s32 index, s32 numplayers)
{
	if (!s_validIndex(index) || !s_validCount(numplayers) || mpchrnum < 0 || mpchrnum > 6) {
		return 0;
	}
	return (g_MpChallenges[index].completions[numplayers - 1] >> (mpchrnum + 1)) & 1;
}

s32 challengeIsCompletedByPlayerWithNumPlayers2(s32 mpchrnum, s32 index, s32 numplayers)
{
	return challengeIsCompletedByPlayerWithNumPlayers(mpchrnum, index, numplayers);
}

s32 challengeIsCompletedByAnyChrWithNumPlayersBySlot(s32 slot, s32 numplayers)
{
	const s32 index = s_slotToIndex(slot);
	return index >= 0 ? challengeIsCompletedByAnyPlayerWithNumPlayers(index, numplayers) : 0;
}

s32 challengeIsCompletedByChrWithNumPlayersBySlot(s32 mpchrnum, s32 slot, s32 numplayers)
{
	const s32 index = s_slotToIndex(slot);
	return index >= 0 ? challengeIsCompletedByPlayerWithNumPlayers(mpchrnum, index, numplayers) : 0;
}

s32 challengeGetAutoFocusedIndex(s32 mpchrnum)
{
	// The focus never falls below index 4. Finishing 0 to 3 leaves it there, while finishing index
	// 6 with any counted number of players moves it to 7.
	s32 result = 4;
	for (s32 i = 0; i < NUM_CHALLENGES; i++) {
		for (s32 n = 1; n <= k_MaxCountedPlayers; n++) {
			if (challengeIsCompletedByPlayerWithNumPlayers(mpchrnum, i, n) && i + 1 > result) {
				result = i + 1;
			}
		}
	}
	return result;
}

// [SECTION] completions

void challengeSetCompletedByAnyPlayerWithNumPlayers(s32 index, s32 numplayers, s32 completed)
{
	if (!s_validIndex(index) || !s_validCount(numplayers)) {
		return;
	}
	u8 &bits = g_MpChallenges[index].completions[numplayers - 1];
	bits = completed ? bits | 1 : bits & ~1;
}

void challengeSetCompletedByPlayerWithNumPlayers(s32 mpchrnum, s32 index, s32 numplayers, s32 completed)
{
	// A character number above 6 has no bit of its own.
	if (!s_validIndex(index) || !s_validCount(numplayers) || mpchrnum < 0 || mpchrnum > 6) {
		return;
	}
	// Bit 0 belongs to "anyone", hence the shift by one: character 0 uses bit 1 and character 6
	// uses bit 7, the last in the byte.
	const u8 bit = (u8)(1u << (mpchrnum + 1));
	u8 &bits = g_MpChallenges[index].completions[numplayers - 1];
	bits = completed ? bits | bit : bits & ~bit;
}

s32 challengeIsCompleteForEndscreen(void)
{
	// One player who aborted is enough to deny the completion to everybody.
	for (player *p : g_Vars.players) {
		if (p && p->aborted) {
			return 0;
		}
	}
	ranking rankings[MP_MAX_PARTICIPANTS];
	const s32 rows = mpGetTeamRankings(rankings);
	// challengeApply puts the human players in team 0, so that team in the first row means they
	// won. The row count is tested first because the array is uninitialised when no row was
	// written.
	return rows > 0 && rankings[0].teamnum == 0 ? 1 : 0;
}

void challengeConsiderMarkingComplete(void)
{
	if (!challengeIsCompleteForEndscreen() || g_CheatsActiveBank0 || g_CheatsActiveBank1) {
		return;
	}
	// The number of players picks which completion byte is marked; a win with two players does not
	// mark the one for a single player.
	const s32 n = playerGetCount();
	if (!s_validIndex((s32)g_MpChallengeIndex) || !s_validCount(n)) {
		return;
	}
	challengeSetCompletedByAnyPlayerWithNumPlayers((s32)g_MpChallengeIndex, n, 1);
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			// The bit follows the multiplayer character number in the player's stats, not the loop
			// index. Numbers outside 0 to 6 are ignored by the setter.
			challengeSetCompletedByPlayerWithNumPlayers(g_Vars.playerstats[i].mpindex, (s32)g_MpChallengeIndex, n, 1);
		}
	}
	// Without this recompute the challenge that follows would stay closed after the win.
	challengeDetermineUnlockedFeatures();
}

// [SECTION] feature gathering

s32 challengeForceUnlockFeature(s32 featurenum, u8 *array, s32 tail, s32 len)
{
	// Returns the new tail. With {5, 9, 12} and tail 3, adding 9 returns 3, while adding 20 writes
	// entry 3 and returns 4. When the list is full the feature is dropped silently. Entries are
	// bytes, so a feature number must fit in one.
	for (s32 i = 0; i < tail; i++) {
		if (array[i] == featurenum) {
			return tail;
		}
	}
	if (tail >= len) {
		return tail;
	}
	array[tail] = (u8)featurenum;
	return tail + 1;
}

s32 challengeForceUnlockSetupFeatures(mpsetup *setup, u8 *array, s32 len)
{
	s32 tail = 0;
	for (u8 w : setup->weapons) {
		s_addFeatureTo(array, tail, len, catalogGetMpWeaponUnlockFeature(w));
	}
	const s32 arenas = modmgrGetTotalArenas();
	// The scan does not stop at the first match, so arenas that share a stage number all
	// contribute their features.
	for (s32 i = 0; i < arenas; i++) {
		const mparena *a = modmgrGetArena(i);
		if (a && a->stagenum == setup->stagenum) {
			s_addFeatureTo(array, tail, len, a->requirefeature);
		}
	}
	if (setup->scenario < NUM_MPSCENARIOOVERVIEWS) {
		s_addFeatureTo(array, tail, len, g_MpScenarioOverviews[setup->scenario].requirefeature);
	}
	if (setup->options & 0x01) {
		s_addFeatureTo(array, tail, len, 30);
	}
	// True when bit 6 or bit 7 of the low option byte is set, whatever the lower bits hold.
	if ((setup->options & 0xff) >= 64) {
		s_addFeatureTo(array, tail, len, 29);
	}
	// Entries from the tail onwards are untouched; the caller may append more and must then zero
	// the rest.
	return tail;
}

void challengeForceUnlockConfigFeatures(mpconfig *config, u8 *array, s32 len, s32 challengeindex)
{
	// Starts the list again from entry 0, so the previous contents are replaced rather than
	// extended.
	s32 tail = challengeForceUnlockSetupFeatures(&config->setup, array, len);
	for (const mpconfigsim &s : config->simulants) {
		// A simulant contributes twice: its type is looked up at difficulty 2, then each of its
		// difficulties is looked up under type 0.
		s_addFeatureTo(array, tail, len, s_profileFeature(s.type, 2));
		for (u8 d : s.difficulties) {
			s_addFeatureTo(array, tail, len, s_profileFeature(0, d));
		}
		s_addFeatureTo(array, tail, len, s_bodyFeature(s.mpbodynum));
		s_addFeatureTo(array, tail, len, s_headFeature(s.mpheadnum));
	}
	// Only the highest band reached applies here, while the test for 10 below is separate: index
	// 22 adds 35 and 64. Presets pass -1 and get none of these.
	if (challengeindex >= 25) {
		s_addFeatureTo(array, tail, len, 28);
	} else if (challengeindex >= 20) {
		s_addFeatureTo(array, tail, len, 35);
	} else if (challengeindex >= 15) {
		s_addFeatureTo(array, tail, len, 77);
	}
	if (challengeindex >= 10) {
		s_addFeatureTo(array, tail, len, 64);
	}
	// Clears leftovers of an earlier, longer list, which would otherwise still unlock their
	// features.
	for (s32 i = tail; i < len; i++) {
		array[i] = 0;
	}
}

void challengeForceUnlockBotFeatures(void)
{
	u8 *list = g_MpFeaturesForceUnlocked;
	const s32 len = MP_NUM_FORCEUNLOCKS;
	s32 tail = challengeForceUnlockSetupFeatures(&g_MpSetup, list, len);
	s32 withprofile = 0;
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		const mpbotconfig &b = g_BotConfigsArray[i];
		s_addFeatureTo(list, tail, len, s_profileFeature(b.type, 2));
		const s32 p = mpFindBotProfile(0, b.difficulty);
		if (p >= 0 && p < NUM_BOTPROFILES) {
			withprofile++;
			s_addFeatureTo(list, tail, len, g_BotProfiles[p].requirefeature);
		}
		s_addFeatureTo(list, tail, len, s_bodyFeature(b.base.mpbodynum));
		s_addFeatureTo(list, tail, len, s_headFeature(b.base.mpheadnum));
	}
	// Counts simulant slots whose difficulty has a profile; from the fifth on, the setup needs the
	// same feature that challenges from index 10 add.
	if (withprofile > 4) {
		s_addFeatureTo(list, tail, len, 64);
	}
	for (s32 i = tail; i < len; i++) {
		list[i] = 0;
	}
	challengeDetermineUnlockedFeatures();
}

void challengeRemoveForceUnlocks(void)
{
	memset(g_MpFeaturesForceUnlocked, 0, sizeof(g_MpFeaturesForceUnlocked));
	// Clearing the list is not enough: the unlocked flags still hold the forced features until
	// they are recomputed.
	challengeDetermineUnlockedFeatures();
}

// [SECTION] availability and features

void challengeDetermineUnlockedFeatures(void)
{
	// The passes only set bits, so stale ones have to go first, or a removed completion would
	// leave its challenges open.
	for (challenge &c : g_MpChallenges) {
		c.availability = 0;
	}
	s_openPass(1, 1);
	for (s32 p = 0; p < k_MaxCountedPlayers; p++) {
		s_openPass((u8)(1u << (p + 1)), (u8)(1u << (p + 1)));
	}

	/* One pass over the open challenges and the forced list, not one per feature. */
	bool unlocked[MP_NUM_FEATURES] = {};
	for (s32 i = 0; i < NUM_CHALLENGES; i++) {
		if (!challengeIsAvailableToAnyPlayer(i)) {
			continue;
		}
		for (u8 u : g_MpChallenges[i].unlockfeatures) {
			if (u != 0 && u < MP_NUM_FEATURES) {
				unlocked[u] = true;
			}
		}
	}
	for (u8 u : g_MpFeaturesForceUnlocked) {
		if (u != 0 && u < MP_NUM_FEATURES) {
			unlocked[u] = true;
		}
	}
	for (s32 f = 0; f < MP_NUM_FEATURES; f++) {
		// Rewrites bit 0 in both directions, so a feature nobody grants any more is locked again.
		g_MpFeaturesUnlocked[f] = unlocked[f] ? g_MpFeaturesUnlocked[f] | 1 : g_MpFeaturesUnlocked[f] & ~1;
	}

	// Has to follow the rewrite above, which would clear these flags. Found weapons only add
	// features and never lock one.
	for (s32 i = 0; i < NUM_MPWEAPONS; i++) {
		const s32 f = catalogGetMpWeaponUnlockFeature(i);
		if (f > 0 && f < MP_NUM_FEATURES && s_soloWeaponFound(g_MpWeapons[i].weaponnum)) {
			g_MpFeaturesUnlocked[f] |= 1;
		}
	}

	// Kept after all flag changes, so that whatever it asks of challengeIsFeatureUnlocked gets the
	// finished answer.
	if (g_MpWeaponSetNum < 12) {
		mpApplyWeaponSet();
	}
}

// [SECTION] loading

mpconfigfull *challengeLoadConfig(s32 confignum, u8 *buffer, s32 len)
{
	if (confignum < 0 || confignum >= MP_NUM_CONFIGS) {
		sysLogPrintf(LOG_WARNING, "CHALLENGE: configuration %d refused: configurations are 0..%d", confignum,
			MP_NUM_CONFIGS - 1);
		return nullptr;
	}
	// The 15 extra bytes cover the worst case of the rounding below.
	if (!buffer || len < (s32)(sizeof(mpconfigfull) + 15)) {
		sysLogPrintf(LOG_WARNING, "CHALLENGE: configuration %d refused: buffer of %d bytes, %d needed", confignum, len,
			(s32)(sizeof(mpconfigfull) + 15));
		return nullptr;
	}
	// Rounds up to a multiple of 16: a buffer at 0x1009 gives 0x1010. The result may thus differ
	// from the buffer address, and it lives only as long as the buffer does.
	mpconfigfull *full = (mpconfigfull *)(((uintptr_t)buffer + 15) & ~(uintptr_t)15);
	// A copy, so changes made to the loaded configuration do not reach the table.
	memcpy(&full->config, &challengeGetConfigTable()[confignum], sizeof(full->config));
	// Zeroed first, so that a missing text record leaves empty strings instead of old buffer
	// contents.
	memset(&full->strings, 0, sizeof(full->strings));
	if (const u8 *record = s_stringsRecord(confignum)) {
		static_assert(sizeof(mpstrings) >= MP_STRINGS_RECORD, "a text record fits the strings block");
		memcpy(&full->strings, record, MP_STRINGS_RECORD);
		// A text may fill its field to the last byte, so the terminators are forced here and for
		// each simulant name.
		full->strings.description[sizeof(full->strings.description) - 1] = '\0';
		for (char *name : full->strings.aibotnames) {
			name[sizeof(full->strings.aibotnames[0]) - 1] = '\0';
		}
	}
	return full;
}

mpconfigfull *challengeLoad(s32 index, u8 *buffer, s32 len)
{
	return s_validIndex(index) ? challengeLoadConfig(g_MpChallenges[index].confignum, buffer, len) : nullptr;
}

mpconfigfull *challengeLoadBySlot(s32 slot, u8 *buffer, s32 len)
{
	const s32 index = s_slotToIndex(slot);
	return index >= 0 ? challengeLoad(index, buffer, len) : nullptr;
}

mpconfigfull *challengeLoadCurrent(u8 *buffer, s32 len)
{
	return challengeLoad((s32)g_MpChallengeIndex, buffer, len);
}

void challengeLoadAndStoreCurrent(void *allocstart, u32 alloclen)
{
	// The loader takes a signed length; a larger value would turn negative and be refused. A
	// failed load stores null, which challengeIsLoaded reports as not loaded.
	g_MpCurrentChallengeConfig = challengeLoadCurrent((u8 *)allocstart, alloclen > 0x7fffffff ? 0x7fffffff : (s32)alloclen);
}

void challengeUnsetCurrent(void)
{
	g_MpCurrentChallengeConfig = nullptr;
}

s32 challengeIsLoaded(void)
{
	return g_MpCurrentChallengeConfig != nullptr;
}

char *challengeGetConfigDescription(void *mpconfig)
{
	// The untyped argument must point to a full configuration as returned by the loaders, since
	// the text lies behind the plain one.
	return mpconfig ? ((mpconfigfull *)mpconfig)->strings.description : (char *)"";
}

char *challengeGetCurrentDescription(void)
{
	return challengeGetConfigDescription(g_MpCurrentChallengeConfig);
}

// [SECTION] start-up, match end, lock upkeep, current challenge

void challengesInit(void)
{
	// Scratch space reused for each configuration; only the gathered feature lists outlast an
	// iteration.
	static u8 buffer[sizeof(mpconfigfull) + 16];
	for (s32 i = 0; i < NUM_CHALLENGES; i++) {
		challenge &c = g_MpChallenges[i];
		c.name = (u16)(22422 + i);
		c.confignum = (s16)(14 + i);
		c.availability = 0;
		for (s32 n = 0; n < k_MaxCountedPlayers; n++) {
			// Wipes earlier completions, so stored progress has to be put in after this function,
			// followed by a recompute.
			c.completions[n] = 0;
		}
		if (mpconfigfull *full = challengeLoadConfig(c.confignum, buffer, sizeof(buffer))) {
			challengeForceUnlockConfigFeatures(&full->config, c.unlockfeatures, 16, i);
		}
	}
	for (s32 p = 0; p < mpGetNumPresets(); p++) {
		if (mpconfigfull *full = challengeLoadConfig((s32)g_MpPresets[p].confignum, buffer, sizeof(buffer))) {
			challengeForceUnlockConfigFeatures(&full->config, g_MpPresets[p].requirefeatures, 16, -1);
		}
	}
	challengeDetermineUnlockedFeatures();
	s32 features = 0;
	// Starts at 1 because feature 0 always reports as unlocked and would inflate the count.
	for (s32 f = 1; f < MP_NUM_FEATURES; f++) {
		features += challengeIsFeatureUnlocked(f);
	}
	sysLogPrintf(LOG_NOTE, "CHALLENGE: %d of %d challenges open, unlocked features: %d", s_countOpen(), NUM_CHALLENGES,
		features);
}

void challengePerformSanityChecks(void)
{
	if (mpGetLockType() != k_LockChallenge) {
		return;
	}
	s32 n = 0;
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		if (mpIsParticipantActive(i)) {
			// Overwrites each active player's handicap, so all of them play a challenge on equal
			// terms.
			g_PlayerConfigsArray[i].handicap = 128;
			n++;
		}
	}
	// Keeps n - 1 a valid column below even when no player is active.
	if (n < 1) {
		n = 1;
	}
	// Empties the simulant places first, so one enabled for a different number of players does not
	// linger.
	for (s32 i = MP_MAX_PLAYERS; i < MP_MAX_PARTICIPANTS; i++) {
		mpRemoveParticipant(i);
	}
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		// The column is the number of active players less one: with three players, column 2
		// decides each simulant's difficulty or leaves it out.
		const u8 difficulty = g_MpSimulantDifficultiesPerNumPlayers[i][n - 1];
		g_BotConfigsArray[i].difficulty = difficulty;
		if (difficulty != MP_BOTDIFF_DISABLED) {
			mpAddParticipantAt(i + MP_MAX_PLAYERS, PARTICIPANT_BOT, 0, 255, 255);
		}
	}
	if (g_MpSetup.scenario == MPSCENARIO_KINGOFTHEHILL) {
		g_Vars.mphilltime = 10;
	}
}

void challengeApply(void)
{
	alignas(16) static u8 buffer[sizeof(mpconfigfull) + 16];
	mpApplyConfig(challengeLoadCurrent(buffer, sizeof(buffer)));
	mpSetLock(k_LockChallenge, k_LockChallenge);
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		// The completion test expects the human players in team 0, so their own team choices are
		// overridden.
		g_PlayerConfigsArray[i].base.team = 0;
	}
	g_MpSetup.options |= k_OptionNoTeamSparing;
}

void challengeSetCurrentBySlot(s32 slot)
{
	const s32 index = s_slotToIndex(slot);
	// A slot that matches no open challenge falls back to challenge 0, which is then applied like
	// any other choice.
	g_MpChallengeIndex = index >= 0 ? (u32)index : 0;
	challengeApply();
}

void challengeRemovePlayerLock(void)
{
	mpSetLock(0, 0);
}

// Match I asks these three under its own names.

s32 mpCheatsActive(void)
{
	return g_CheatsActiveBank0 || g_CheatsActiveBank1;
}

void mpCheckChallengeCompletion(void)
{
	challengeConsiderMarkingComplete();
}

const char *mpCurrentChallengeName(void)
{
	return challengeGetName((s32)g_MpChallengeIndex);
}

} // extern "C"
