// Play mode's simulants made real on the character tick loop's arena (its
// character pool, bodies and animations): a standing player, two simulants of
// the stage's own made directly by the bot manager, and a map whose AI
// objects become simulants standing on their objects. The bot-testing
// requests add simulants in front of the player, freeze follows the settings
// on the ticking simulants, remove-all and leaving play take play mode's
// simulants out of the world and every list, and the stage's own stay.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "bootsvc.h"
#include "chrtick.h"
#include "framesvc.h"
#include "forgecore.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chrdamage.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "playerstats.h"

using qvtest::ChrTickWorld;

namespace {

constexpr s32 kPlayerPad = 5; // open floor at (2000, 2000)
constexpr s32 kStageSims = 2;

struct AiSpot {
	f32 x, z, yaw;
	const char *label;
};
const AiSpot kAi[] = {{1000, 1000, 90, "North"}, {2600, 800, 0, "East"}, {800, 1500, 270, "South"}};

bool onActiveList(prop *p)
{
	for (prop *q = g_Vars.activeprops; q; q = q->next) {
		if (q == p) {
			return true;
		}
	}
	return false;
}

f32 dist2d(const coord &a, f32 x, f32 z)
{
	return sqrtf((a.x - x) * (a.x - x) + (a.z - z) * (a.z - z));
}

struct ForgeBots : ::testing::Test {
	std::unique_ptr<ChrTickWorld> world;
	std::unique_ptr<player> human;
	chrdata *humanchr = nullptr;
	chrdata *stage[kStageSims] = {};
	coord stagepos[kStageSims] = {};
	s32 freeBefore = 0;
	LogMark mark;

	void SetUp() override
	{
		g_NetMode = 0;
		botmgrRemoveAll();
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		world = std::make_unique<ChrTickWorld>(1 + kStageSims + 12, ChrTickWorld::ARENA);
		qvtest::chrTickCalls().hostile = true; // everyone an opponent: a simulant that decides has someone to face
		forgeRuntimeResetForTest();
		forgeCoreReset();
		// Every simulant's body and head by the base lists: the arena's guard body and a head of its catalog.
		for (s32 k = 0; k < 4; k++) {
			g_MpBodies[k].bodynum = 10;
			g_MpHeads[k].headnum = 6;
		}

		// The player: a standing character of the arena, listed first.
		human = std::make_unique<player>();
		humanchr = world->create(100, kPlayerPad);
		humanchr->prop->type = PROPTYPE_PLAYER;
		human->prop = humanchr->prop;
		g_Vars.players[0] = human.get();
		g_Vars.currentplayer = human.get();
		g_MpAllChrPtrs[0] = humanchr;
		g_MpAllChrConfigPtrs[0] = &g_PlayerConfigsArray[0].base;
		g_MpNumChrs = 1;

		// The stage's own simulants on the two top configuration entries, body ids empty as a match leaves them.
		for (s32 k = 0; k < kStageSims; k++) {
			mpbotconfig &c = g_BotConfigsArray[MP_MAX_SIMULANTS - 1 - k];
			c.base.body_id[0] = '\0';
			forgeCopyStr(c.base.name, k ? "Stage B" : "Stage A", sizeof(c.base.name));
			c.difficulty = 4;
			// Peaceful: with nobody armed they have no one to go for and keep their places, so any move is the
			// editor's doing.
			c.type = BOTTYPE_PEACE;
			botmgrAllocateBot(1 + k, MP_MAX_SIMULANTS - 1 - k);
			ASSERT_EQ(k + 1, g_BotCount);
			stage[k] = g_MpBotChrPtrs[k];
			coord at = world->padPos(k);
			RoomNum rooms[8] = {1, -1};
			ASSERT_TRUE(chrMoveToPos(stage[k], &at, rooms, 0, 1));
			stagepos[k] = stage[k]->prop->pos;
		}
		freeBefore = chrsGetNumFree();
	}

	void TearDown() override
	{
		forgeRuntimeExitPlay();
		forgeRuntimeResetForTest();
		*forgeBotSettings() = forge_bot_settings{};
		g_BotUpdatesDisabled = 0;
		botmgrRemoveAll();
		g_MpNumChrs = 0;
		memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
		memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		g_Vars.players[0] = nullptr;
		g_Vars.currentplayer = nullptr;
		world.reset();
	}

	forge_object *place(forge_category cat, const char *id, f32 x, f32 z)
	{
		forge_object *o = forgeObjectAllocate(cat, id);
		EXPECT_NE(nullptr, o);
		o->pos[0] = x;
		o->pos[1] = 0;
		o->pos[2] = z;
		o->enabled = 1;
		return o;
	}

	size_t logged(const std::string &text) const
	{
		size_t n = 0;
		for (const std::string &l : mark.lines()) {
			n += l.find(text) != std::string::npos;
		}
		return n;
	}

	// One frame as the game runs it: the editor's tick, then the prop pass with the simulants' frame driver.
	void frames(s32 n, const std::function<void()> &each = {})
	{
		for (s32 i = 0; i < n; i++) {
			forgeRuntimeTick();
			qvtest::chrStageAdvanceClock(4);
			ChrTickWorld::propPass([&](prop *p) -> s32 {
				if (p->chr == humanchr) {
					return 0; // the player stands
				}
				return p->chr->aibot ? botTick(p) : chrTick(p);
			});
			if (each) {
				each();
			}
		}
	}

	std::vector<chrdata *> simulants() const
	{
		return std::vector<chrdata *>(g_MpBotChrPtrs, g_MpBotChrPtrs + g_BotCount);
	}

	// The stage's own simulants untouched: listed first in order, alive where they stood, their records theirs.
	void expectStageSimsKept()
	{
		ASSERT_GE(g_BotCount, kStageSims);
		for (s32 k = 0; k < kStageSims; k++) {
			SCOPED_TRACE(k);
			EXPECT_EQ(stage[k], g_MpBotChrPtrs[k]);
			EXPECT_EQ(stage[k], g_MpAllChrPtrs[1 + k]);
			ASSERT_NE(nullptr, stage[k]->prop);
			EXPECT_GE(stage[k]->chrnum, 0);
			EXPECT_TRUE(onActiveList(stage[k]->prop));
			EXPECT_LT(dist2d(stage[k]->prop->pos, stagepos[k].x, stagepos[k].z), 1.0f);
			const mpbotconfig *c = stage[k]->aibot->config;
			EXPECT_EQ(&g_BotConfigsArray[MP_MAX_SIMULANTS - 1 - k], c);
			EXPECT_STREQ(k ? "Stage B" : "Stage A", c->base.name);
			EXPECT_EQ(4, c->difficulty);
		}
	}

	// Only the stage's own simulants left; every character and configuration entry play mode took is free again.
	void expectOnlyStageSims(const std::vector<chrdata *> &gone)
	{
		EXPECT_EQ(kStageSims, g_BotCount);
		EXPECT_EQ(1 + kStageSims, g_MpNumChrs);
		for (s32 i = kStageSims; i < BOT_MAX; i++) {
			EXPECT_EQ(nullptr, g_MpBotChrPtrs[i]) << i;
		}
		EXPECT_EQ(freeBefore, chrsGetNumFree());
		for (chrdata *c : gone) {
			EXPECT_LT(c->chrnum, 0) << "its character slot is free";
		}
		for (s32 i = 0; i < MP_MAX_SIMULANTS - kStageSims; i++) {
			EXPECT_EQ('\0', g_BotConfigsArray[i].base.body_id[0]) << i;
		}
		expectStageSimsKept();
	}
};

TEST_F(ForgeBots, MapSimulantsStandOnTheirObjectsAndLeavingPlayRemovesOnlyThem)
{
	std::vector<forge_object *> ai;
	for (const AiSpot &s : kAi) {
		forge_object *o = place(FORGE_CAT_AI, "base:ai_guard_vadodoze", s.x, s.z);
		o->rot[1] = s.yaw;
		forgeCopyStr(o->label, s.label, sizeof(o->label));
		o->props.ai.faction = 1;
		ai.push_back(o);
	}
	place(FORGE_CAT_AI, "base:ai_guard_vadodoze", 3000, 3000)->enabled = 0; // not instantiated
	place(FORGE_CAT_SPAWN_POINT, "base:spawn_player", 600, 600);
	place(FORGE_CAT_SPAWN_POINT, "base:spawn_player", 3400, 600);

	for (s32 round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		mark = LogMark();
		forgeRuntimeEnterPlay();
		// Three simulants, counted because they exist, on the entries below the stage's own.
		EXPECT_EQ(1u, logged("GRID.RUNTIME: enterPlay -- spawns=2 bots=3 weapons=0 props=0 zones=0 deferred=0"));
		EXPECT_EQ(3, forgeRuntimeBotsSpawned());
		EXPECT_EQ(kStageSims + 3, g_BotCount);
		EXPECT_EQ(1 + kStageSims + 3, g_MpNumChrs);
		EXPECT_EQ(freeBefore - 3, chrsGetNumFree());
		std::vector<chrdata *> made;
		for (size_t i = 0; i < ai.size(); i++) {
			SCOPED_TRACE(i);
			const s32 slot = MP_MAX_SIMULANTS - 1 - kStageSims - (s32)i;
			EXPECT_EQ(1u, logged("GRID.RUNTIME: spawn bot uid=" + std::to_string(ai[i]->uid) + " slot="
							  + std::to_string(slot) + " chrnum=" + std::to_string(kStageSims + (s32)i)
							  + " body='base:body_varek' at (" + std::to_string((int)kAi[i].x) + ",0,"
							  + std::to_string((int)kAi[i].z) + ")"));
			chrdata *c = g_MpBotChrPtrs[kStageSims + i];
			ASSERT_NE(nullptr, c);
			ASSERT_NE(nullptr, c->aibot);
			made.push_back(c);
			EXPECT_EQ(slot, c->aibot->aibotnum);
			EXPECT_EQ(c, g_MpAllChrPtrs[1 + kStageSims + i]);
			EXPECT_STREQ(kAi[i].label, c->aibot->config->base.name);
			EXPECT_EQ(3, c->aibot->config->difficulty);
			// Where the map says: on its object, in the arena's room, standing, alive and live in the stage.
			EXPECT_LT(dist2d(c->prop->pos, kAi[i].x, kAi[i].z), 1.0f)
				<< c->prop->pos.x << "," << c->prop->pos.z;
			EXPECT_EQ(1, c->prop->rooms[0]);
			EXPECT_FALSE(chrIsDead(c));
			EXPECT_TRUE(onActiveList(c->prop));
		}
		expectStageSimsKept();

		// They live through frames where they stand (a new stage's failsafe does not move them).
		std::vector<coord> at;
		for (chrdata *c : made) {
			at.push_back(c->prop->pos);
		}
		frames(20);
		for (size_t i = 0; i < made.size(); i++) {
			EXPECT_LT(dist2d(made[i]->prop->pos, at[i].x, at[i].z), 1.0f) << i;
		}
		expectStageSimsKept();

		std::vector<prop *> props;
		for (chrdata *c : made) {
			props.push_back(c->prop);
		}
		forgeRuntimeExitPlay();
		// The fixture's prop pass publishes a character's shape on its prop and drops it when the character
		// ends in its tick; removed here, the freed props must lose theirs too, or the next user of the prop
		// would carry an obstacle where the old simulant stood.
		for (prop *p : props) {
			propStandinSetShape(p, nullptr, nullptr, 0);
		}
		EXPECT_EQ(1u, logged("GRID.RUNTIME: removed 3 forge bots via botmgrRemoveAll"));
		EXPECT_EQ(1u, logged("GRID.RUNTIME: exitPlay -- freed=0 bots_removed=3"));
		EXPECT_EQ(0, forgeRuntimeBotsSpawned());
		for (prop *p : props) {
			EXPECT_FALSE(onActiveList(p)) << "the simulant's prop left the stage";
		}
		expectOnlyStageSims(made);
		frames(5); // the stage's own tick on without them
		expectStageSimsKept();
	}
}

TEST_F(ForgeBots, RequestsAddSimulantsInFrontOfThePlayerFreezeHoldsThemAndRemoveAllTakesOnlyThem)
{
	// One map simulant, so remove-all is seen to take the map's as well as the requested ones.
	forge_object *o = place(FORGE_CAT_AI, "base:ai_guard_vadodoze", 3000, 2000);
	forgeRuntimeEnterPlay();
	ASSERT_EQ(1, forgeRuntimeBotsSpawned());

	human->vv_theta = 90.0f; // facing -x from (2000, 2000)
	forge_bot_settings *b = forgeBotSettings();
	b->spawn_mode = FORGE_BOT_SPAWN_NEAR_ME;
	b->near_me_radius = 1500;
	b->pending_add_active = 3;
	b->pending_add_frozen = 1;
	b->all_frozen = 1;
	mark = LogMark();
	frames(1);
	EXPECT_EQ(0, b->pending_add_active);
	EXPECT_EQ(0, b->pending_add_frozen);
	EXPECT_EQ(3, b->active_count);
	EXPECT_EQ(1, b->frozen_count);
	EXPECT_EQ(5, forgeRuntimeBotsSpawned());
	EXPECT_EQ(kStageSims + 5, g_BotCount);
	EXPECT_EQ(1, g_BotUpdatesDisabled);
	// Each of the four in front of the player, 1500 along its facing; the three active ones stronger.
	EXPECT_EQ(4u, logged("GRID.RUNTIME: Spawn Near Me -- teleported aibotnum="));
	for (s32 k = 0; k < 4; k++) {
		SCOPED_TRACE(k);
		chrdata *c = g_MpBotChrPtrs[kStageSims + 1 + k];
		ASSERT_NE(nullptr, c);
		const s32 slot = MP_MAX_SIMULANTS - 1 - kStageSims - 1 - k;
		EXPECT_EQ(slot, c->aibot->aibotnum);
		EXPECT_EQ(1u, logged("GRID.RUNTIME: Spawn Near Me -- teleported aibotnum=" + std::to_string(slot)
						  + " to (500," + std::to_string((int)human->prop->pos.y) + ",2000) (radius=1500 from player yaw=90deg)"));
		EXPECT_LT(dist2d(c->prop->pos, 500, 2000), 1.0f) << c->prop->pos.x << "," << c->prop->pos.z;
		EXPECT_EQ(k < 3 ? 3 : 2, c->aibot->config->difficulty);
	}
	EXPECT_EQ(1u, logged("GRID.RUNTIME: spawn bot uid=" + std::to_string(0xFEED0001u)));
	EXPECT_EQ(1u, logged("GRID.RUNTIME: spawn bot uid=" + std::to_string(0xFEED8004u)));

	// Frozen past the simulants' grace: nobody decides, nobody moves.
	std::vector<chrdata *> all = simulants();
	std::vector<s32> queries;
	std::vector<coord> at;
	for (chrdata *c : all) {
		queries.push_back(c->aibot->queryplayernum);
		at.push_back(c->prop->pos);
	}
	s32 decisions = 0;
	const auto watch = [&]() {
		for (size_t i = 0; i < all.size(); i++) {
			decisions += all[i]->aibot->queryplayernum != queries[i];
			queries[i] = all[i]->aibot->queryplayernum;
		}
	};
	frames(200, watch);
	ASSERT_GT(g_Vars.lvframe60, 160);
	EXPECT_EQ(0, decisions);
	for (size_t i = 0; i < all.size(); i++) {
		EXPECT_LT(dist2d(all[i]->prop->pos, at[i].x, at[i].z), 0.01f) << i;
	}
	// Unfrozen: every simulant decides again on each frame.
	b->all_frozen = 0;
	frames(10, watch);
	EXPECT_EQ(0, g_BotUpdatesDisabled);
	EXPECT_EQ((s32)all.size() * 10, decisions);

	// Remove-all: play mode's five go, the stage's two stay; the counts start again.
	std::vector<chrdata *> mine(all.begin() + kStageSims, all.end());
	std::vector<prop *> props;
	for (chrdata *c : mine) {
		props.push_back(c->prop);
	}
	b->pending_remove_all = 1;
	mark = LogMark();
	frames(1);
	EXPECT_EQ(1u, logged("GRID.RUNTIME: Bots-tab removeAll -- cleared 5 forge bots"));
	EXPECT_EQ(0, b->pending_remove_all);
	EXPECT_EQ(0, b->active_count);
	EXPECT_EQ(0, b->frozen_count);
	EXPECT_EQ(0, forgeRuntimeBotsSpawned());
	EXPECT_EQ(0, forgeRuntimeHandleCount()) << "the bot handles went with them";
	for (prop *p : props) {
		EXPECT_FALSE(onActiveList(p));
	}
	expectOnlyStageSims(mine);
	(void)o;

	// A request after remove-all reuses the freed entries, and leaving play removes it alone.
	b->spawn_mode = FORGE_BOT_SPAWN_ANY;
	b->pending_add_active = 1;
	frames(1);
	ASSERT_EQ(kStageSims + 1, g_BotCount);
	chrdata *late = g_MpBotChrPtrs[kStageSims];
	EXPECT_EQ(MP_MAX_SIMULANTS - 1 - kStageSims, late->aibot->aibotnum);
	EXPECT_EQ(1, late->prop->rooms[0]) << "the bot manager placed it";
	mark = LogMark();
	forgeRuntimeExitPlay();
	EXPECT_EQ(1u, logged("GRID.RUNTIME: exitPlay -- freed=0 bots_removed=1"));
	expectOnlyStageSims({late});
}

// The program's configuration entries all carry the set-up's default body, not only the empty ones of a
// cleared table: a request takes the highest entry that no configured simulant (an active participant) and no
// live simulant holds.
TEST_F(ForgeBots, RequestsTakeEntriesHoldingOnlyTheDefaultBodyAndSkipConfiguredSimulants)
{
	for (s32 i = 0; i < MP_MAX_SIMULANTS - kStageSims; i++) {
		forgeCopyStr(g_BotConfigsArray[i].base.body_id, "base:vantis_combat", sizeof(g_BotConfigsArray[i].base.body_id));
	}
	const s32 configured = MP_MAX_SIMULANTS - 1 - kStageSims;
	if (!g_MpParticipants.slots) {
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
	}
	ASSERT_GE(mpAddParticipantAt(MP_MAX_PLAYERS + configured, PARTICIPANT_BOT, 0, 255, 255), 0);
	forgeRuntimeEnterPlay();
	forge_bot_settings *b = forgeBotSettings();
	b->pending_add_active = 3;
	mark = LogMark();
	frames(1);
	mpRemoveParticipant(MP_MAX_PLAYERS + configured);
	EXPECT_EQ(0u, logged("no free bot config slot"));
	EXPECT_EQ(3, b->active_count);
	ASSERT_EQ(kStageSims + 3, g_BotCount);
	for (s32 k = 0; k < 3; k++) {
		EXPECT_EQ(configured - 1 - k, g_MpBotChrPtrs[kStageSims + k]->aibot->aibotnum) << k;
	}
	expectStageSimsKept();
}

// Play mode outside a match: nobody has listed the player, so play mode lists it first and a simulant takes the
// index after it. Player 0's shot then credits player 0, not a suicide of the simulant.
struct ForgePlayOutsideAMatch : ::testing::Test {
	std::unique_ptr<ChrTickWorld> world;
	std::unique_ptr<player> human;
	chrdata *humanchr = nullptr;

	void SetUp() override
	{
		g_NetMode = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.normmplayerisrunning = 0;
		botmgrRemoveAll();
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		world = std::make_unique<ChrTickWorld>(4, ChrTickWorld::ARENA);
		forgeRuntimeResetForTest();
		forgeCoreReset();
		for (s32 k = 0; k < 4; k++) {
			g_MpBodies[k].bodynum = 10;
			g_MpHeads[k].headnum = 6;
		}
		human = std::make_unique<player>();
		humanchr = world->create(100, kPlayerPad);
		humanchr->prop->type = PROPTYPE_PLAYER;
		human->prop = humanchr->prop;
		g_Vars.players[0] = human.get();
		g_Vars.currentplayer = human.get();
		g_Vars.currentplayernum = 0;
		g_Vars.playerstats[0].mpindex = 0;
		g_Vars.currentplayerstats = &g_Vars.playerstats[0];
		g_MpNumChrs = 0;
		memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
		memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
	}

	void TearDown() override
	{
		forgeRuntimeExitPlay();
		forgeRuntimeResetForTest();
		*forgeBotSettings() = forge_bot_settings{};
		g_BotUpdatesDisabled = 0;
		botmgrRemoveAll();
		g_MpNumChrs = 0;
		memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
		memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		memset(&g_PlayerConfigsArray[0].base, 0, sizeof(g_PlayerConfigsArray[0].base));
		g_Vars.players[0] = nullptr;
		g_Vars.currentplayer = nullptr;
		g_Vars.currentplayerstats = nullptr;
		world.reset();
	}
};

TEST_F(ForgePlayOutsideAMatch, APlayersKillOfAPlayModeSimulantIsCreditedToThePlayer)
{
	struct Case {
		const char *name;
		bool mapObject; // an AI object of the map, else a bot-testing request on the next tick
	};
	const Case cases[] = {{"a map's simulant", true}, {"a requested simulant", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		memset(&g_PlayerConfigsArray[0].base, 0, sizeof(g_PlayerConfigsArray[0].base));
		if (c.mapObject) {
			forge_object *o = forgeObjectAllocate(FORGE_CAT_AI, "base:ai_guard_vadodoze");
			ASSERT_NE(nullptr, o);
			o->pos[0] = 3000;
			o->pos[2] = 2000;
			o->enabled = 1;
		}
		forgeRuntimeEnterPlay();
		if (!c.mapObject) {
			forgeBotSettings()->pending_add_frozen = 1;
			forgeRuntimeTick();
		}
		ASSERT_EQ(1, g_BotCount);
		chrdata *bot = g_MpBotChrPtrs[0];
		ASSERT_NE(nullptr, bot);
		ASSERT_EQ(2, g_MpNumChrs);
		EXPECT_EQ(humanchr, g_MpAllChrPtrs[0]);
		EXPECT_EQ(&g_PlayerConfigsArray[0].base, g_MpAllChrConfigPtrs[0]);
		EXPECT_EQ(1, mpPlayerGetIndex(bot));
		mpbotconfig *cfg = bot->aibot->config;
		const s32 botslot = MP_MAX_PLAYERS + (s32)(cfg - g_BotConfigsArray);

		const u64 kills = statGet("kills.total"), vsBot = statGet("kills.vs_bot"), deaths = statGet("deaths.total"),
				  suicides = statGet("deaths.suicide");
		const s32 playerKills = g_Vars.playerstats[0].killcount;
		LogMark mark;
		coord dir = {{{1, 0, 0}}};
		chrDamageByMisc(bot, 1000, &dir, nullptr, human->prop);
		std::string logged;
		for (const std::string &l : mark.lines()) {
			logged += l + "\n";
		}
		EXPECT_EQ(1u, mark.count("KILLFEED: skipped — mplay=0 aplayernum=0 vplayernum=1 ")) << logged;
		EXPECT_EQ(0u, mark.count("KILLFEED: suicide")) << logged;
		EXPECT_EQ(kills + 1, statGet("kills.total"));
		EXPECT_EQ(vsBot + 1, statGet("kills.vs_bot"));
		EXPECT_EQ(deaths, statGet("deaths.total")) << "the player did not die";
		EXPECT_EQ(suicides, statGet("deaths.suicide"));
		EXPECT_EQ(playerKills + 1, g_Vars.playerstats[0].killcount);
		EXPECT_EQ(1, g_PlayerConfigsArray[0].base.killcounts[botslot]);
		EXPECT_EQ(1, cfg->base.numdeaths);
		EXPECT_EQ(0, cfg->base.killcounts[botslot]) << "no suicide on the simulant's record";

		// Leaving play takes the player off the list again: outside a match it is empty.
		forgeRuntimeExitPlay();
		EXPECT_EQ(0, g_MpNumChrs);
		EXPECT_EQ(nullptr, g_MpAllChrPtrs[0]);
		EXPECT_EQ(nullptr, g_MpAllChrConfigPtrs[0]);
		forgeCoreReset(); // the next case's map is its own
	}
}

} // namespace
