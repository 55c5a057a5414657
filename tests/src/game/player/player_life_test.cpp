// A player's life in the analytic world (spawn_world.h): the spawn weapon
// of a match with its fallbacks and log lines, the third-person body, the
// body and head of a match or networked co-op configuration, a death that
// happens once and what it undoes, the mission clock of a life, the new life
// (inventory and ammunition rules, what it resets) and the counter-operative
// taking over an enemy's body.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "prop_fixture.h"
#include "spawn_match.h"
#include "spawn_world.h"
#include "assetcatalog.h"
#include "bootsvc.h"
#include "launchsvc.h"
#include "net.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/menumodel.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {
std::vector<s32> s_HudCleared;
s32 s_Drops;
std::vector<struct netclient *> s_StatsQueued;
s32 s_BodyBuilds;
std::vector<std::pair<f32, f32>> s_Fades;
std::vector<u32> s_HudOn;
}

// The HUD messages, the weapon drops and the player's frame live above or beside the player code: a spawn, a death
// and a new life reach them only where they are linked.
extern "C" void hudmsgsRemoveForDeadPlayer(s32 playernum)
{
	s_HudCleared.push_back(playernum);
}

extern "C" void currentPlayerDropAllItems(void)
{
	s_Drops++;
}

extern "C" void playerTickChrBody(void)
{
	s_BodyBuilds++;
}

extern "C" void playerStartChrFade(f32 duration60, f32 targetfrac)
{
	s_Fades.push_back({duration60, targetfrac});
}

extern "C" void hudmsgsSetOn(u32 reason)
{
	s_HudOn.push_back(reason);
}

extern "C" u32 __wrap_netmsgSvcPlayerStatsWrite(struct netbuf *dst, struct netclient *cl)
{
	(void)dst;
	s_StatsQueued.push_back(cl);
	return 0;
}

// The inventory itself, behind the recording wrap.
extern "C" s32 __real_invGiveSingleWeapon(s32 weaponnum);

namespace {

/*
 * A solo stage of one room (x, z 0..2000, 300 high) with spawn pad 0 at
 * (500, 0, 500), an intro giving the Vazadiro and 40 rounds of ammo type 5,
 * and player 0 reset on it: its own prop and chr and a 32-slot inventory.
 * The chr slots from index 4 and props from index 12 are `hosts` enemy chrs
 * standing in the room (chrnum 100 + k), for the tests to fill.
 */
struct LifeStage {
	std::vector<s32> intro = std::vector<s32>(16, 0);
	std::vector<prop> props = std::vector<prop>(16);
	std::vector<chrdata> slots = std::vector<chrdata>(8);
	std::vector<s16> chrnums = std::vector<s16>(8, -1), chrindexes = std::vector<s16>(8, -1);
	std::vector<invitem> items = std::vector<invitem>(32);

	explicit LifeStage(s32 hosts = 0)
	{
		SpawnWorld &w = spawnWorldReset();
		w.room({{{0, 0, 0}}}, {{{2000, 300, 2000}}});
		intro.insert(intro.end(), {0, w.addPad({{{500, 0, 500}}}, 1), 0, 1, WEAPON_VAZADIRO, -1, 0, 2, 5, 40, 0, 12});
		w.install();
		g_AxCreditsData = (u8 *)intro.data();
		g_SetupBlockSize = (u32)(intro.size() * 4);
		g_StageSetup.intro = intro.data() + 16;
		for (chrdata &c : slots) {
			c.chrnum = -1;
		}
		for (s32 k = 0; k < hosts && k < 4; k++) {
			prop &pr = props[12 + k];
			chrdata &c = slots[4 + k];
			memset(pr.rooms, -1, sizeof(pr.rooms));
			pr.rooms[0] = 1;
			pr.type = PROPTYPE_CHR;
			pr.chr = &c;
			c.prop = &pr;
			c.chrnum = (s16)(100 + k);
		}
		propFixtureAdopt(props.data(), (s32)props.size(), g_Vars.roomcount);
		g_ChrSlots = slots.data();
		g_NumChrSlots = (s32)slots.size();
		g_Chrnums = chrnums.data();
		g_ChrIndexes = chrindexes.data();
		g_NumChrs = 0;
		player &p = spawnPlayer();
		p.equipment = items.data();
		p.equipmaxitems = (s32)items.size();
		invClear();
		playerLoadDefaults();
		playerReset();
		w.given.clear();
		w.ammo.clear();
		s_BodyBuilds = 0;
		s_Fades.clear();
		s_HudOn.clear();
	}

	~LifeStage()
	{
		spawnPlayer().prop = nullptr;
		spawnPlayer().equipment = nullptr;
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		g_Chrnums = g_ChrIndexes = nullptr;
		propFixtureRelease();
		g_AxCreditsData = nullptr;
		g_SetupBlockSize = 0;
		g_StageSetup.intro = nullptr;
		g_NumSpawnPoints = 0;
		g_Vars.coopplayernum = g_Vars.antiplayernum = -1;
		g_Vars.mplayerisrunning = g_Vars.normmplayerisrunning = 0;
		g_Vars.lvframenum = 0;
	}

	chrdata &body() { return *spawnPlayer().prop->chr; }
};

/* A language bank 0 whose text `textid` is `text` (bank 0 holds ids below 512). */
struct LangBank {
	std::vector<u8> table = std::vector<u8>(512 * 8 + 256, 0);

	LangBank(s32 textid, const char *text)
	{
		const u64 offset = 512 * 8;
		memcpy(table.data() + textid * 8, &offset, sizeof(offset));
		memcpy(table.data() + offset, text, strlen(text) + 1);
		g_LangBanks[0] = table.data();
	}
	~LangBank() { g_LangBanks[0] = nullptr; }
};

} // namespace

TEST(PlayerLife, SpawnWeaponFallsBackToTheIntroDefaultsThenBareHands)
{
	struct Case {
		u8 num, slot0;
		s32 defaults[2];
		const char *line;
		bool unarmed;
	} cases[] = {
		{0, 39, {2, 3}, "falling back to INTROCMD defaults R=2 L=3", false}, // row 39 gives no weapon
		{200, 0, {2, 0}, "falling back to INTROCMD defaults R=2 L=0", false}, // no weapon 200
		{0, 0, {0, 0}, "AND no INTROCMD defaults; forcing WEAPON_UNARMED", true},
	};
	for (const Case &c : cases) {
		Match m;
		g_MpSetup.options = 0x200000;
		g_MatchConfig.spawnWeaponMode = 0;
		g_MatchConfig.spawnWeaponNum = c.num;
		g_MpSetup.weapons[0] = c.slot0;
		g_DefaultWeapons[0] = c.defaults[0];
		g_DefaultWeapons[1] = c.defaults[1];
		LogMark mark;
		playerSpawn();
		EXPECT_EQ(1u, mark.count(c.line)) << c.line;
		EXPECT_EQ(0u, mark.count("SPAWN.WEAPON:")) << c.line;
		EXPECT_EQ(WEAPON_UNARMED, spawnWorld().given.front().first);
		EXPECT_EQ(c.unarmed ? std::vector<std::string>{"Weapon load failed -- spawning unarmed"} : std::vector<std::string>{},
			spawnWorld().hud) << c.line;
		g_MpSetup.options = 0;
	}

	// A weapon number the match asks for directly; its short name is cut at the line break, its control
	// characters dropped.
	Match m;
	const s32 v = WEAPON_VAZADIRO;
	LangBank lang(4 * v, "Vaz\x1b" "adiro\nMk 2");
	g_MpSetup.options = 0x200000;
	g_MatchConfig.spawnWeaponNum = v;
	LogMark mark;
	playerSpawn();
	const std::string names = "SPAWN.WEAPON: player=0 weapon=" + std::to_string(v) + " shortname=" + std::to_string(4 * v)
		+ " name=" + std::to_string(4 * v + 1) + " primary_name=" + std::to_string(4 * v + 2)
		+ " secondary_name=" + std::to_string(4 * v + 3);
	const std::string equipped = "SPAWN: player 0 spawned with weapon " + std::to_string(v)
		+ " (Vazadiro) -- auto-equipped to right hand";
	const std::vector<std::string> lines = mark.lines();
	const auto at = [&](const std::string &text) {
		return std::find_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.find(text) != std::string::npos; });
	};
	ASSERT_NE(lines.end(), at(names)) << names;
	EXPECT_LT(at(names), at(equipped)) << equipped;
	EXPECT_EQ(v, spawnWorld().given.back().first);
	EXPECT_TRUE(spawnWorld().hud.empty());
	g_MpSetup.options = 0;
}

TEST(PlayerLife, AMatchSpawnBuildsTheThirdPersonBodyOnlyWhenThereIsNone)
{
	struct Case {
		bool match, model;
		s32 builds;
	} cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
	for (const Case &c : cases) {
		Match m;
		g_Vars.mplayerisrunning = c.match;
		g_Vars.normmplayerisrunning = c.match;
		struct model existing = {};
		spawnPlayer().model00d4 = c.model ? &existing : nullptr;
		s_BodyBuilds = 0;
		playerSpawn();
		spawnPlayer().model00d4 = nullptr;
		EXPECT_EQ(c.builds, s_BodyBuilds) << "match " << c.match << " model " << c.model;
	}
}

TEST(PlayerLife, AMatchBodyAndHeadComeFromTheCatalogIdsBeforeTheListNumbers)
{
	assetCatalogInit();
	catalogSetBodyRigClass(assetCatalogRegisterBody("mod:body_tall", 120, 0, -1, 0), "tall");
	catalogSetHeadRigClass(assetCatalogRegisterHead("mod:head_tall", 70, 0), "tall");
	assetCatalogRegister("mod:not_a_head", ASSET_ARENA);
	const s32 heads = mpGetNumHeads2();
	struct Case {
		const char *what;
		bool match;
		s32 netmode;
		const char *bodyid, *headid;
		u8 mpbody, mphead;
		s32 body, head, third;
		const char *line;
	} cases[] = {
		// The normal match's diagnostic line is kept only with --debug-weapon-diag: not checked here.
		{"catalog ids", true, 0, "mod:body_tall", "mod:head_tall", 3, 2, 120, 70, 0, nullptr},
		{"list numbers", true, 0, "", "", 1, 0, mpGetBodyId(1), mpGetHeadId(0), 0, nullptr},
		{"a wrong id's type", true, 0, "", "mod:not_a_head", 0, 1, mpGetBodyId(0), mpGetHeadId(1), 0, nullptr},
		{"a custom head", true, 0, "", "", 0, (u8)(heads + 2), mpGetBodyId(0), 2, 1, nullptr},
		{"networked co-op", false, NETMODE_SERVER, "mod:body_tall", "", 0, 0, 120, mpGetHeadId(0), 0,
			"NET: co-op player 0 using custom character body=120 head=0 (body_id='mod:body_tall' head_id='(empty)' "
			"mpbody=0 mphead=0)"},
		{"co-op without a character", false, NETMODE_SERVER, "", "", 0, 0, 86, 4, 0, nullptr},
	};
	for (const Case &c : cases) {
		spawnWorldReset();
		g_Vars.mplayerisrunning = g_Vars.normmplayerisrunning = c.match;
		g_NetMode = c.netmode;
		g_Vars.coopplayernum = c.match ? -1 : 1;
		g_Vars.playerstats[0].mpindex = 0;
		mpchrconfig &cfg = g_PlayerConfigsArray[0].base;
		strcpy(cfg.body_id, c.bodyid);
		strcpy(cfg.head_id, c.headid);
		cfg.mpbodynum = c.mpbody;
		cfg.mpheadnum = c.mphead;
		LogMark mark;
		s32 body = -1, head = -1, third = -1;
		playerChooseBodyAndHead(&body, &head, &third);
		EXPECT_EQ(c.body, body) << c.what;
		EXPECT_EQ(c.head, head) << c.what;
		EXPECT_EQ(c.third, third) << c.what;
		if (c.line) {
			EXPECT_EQ(1u, mark.count(c.line)) << c.what;
		}
		EXPECT_EQ(!c.match && c.line ? 1u : 0u, mark.count("NET: co-op player")) << c.what;
		EXPECT_EQ(strcmp(c.headid, "mod:not_a_head") == 0 ? 1u : 0u, mark.count("[CATALOG-ERROR]"))
			<< c.what << ": an empty id asks the catalog nothing";
	}
	g_NetMode = NETMODE_NONE;
	g_Vars.coopplayernum = -1;
	g_PlayerConfigsArray[0].base = {};
	assetCatalogInit();
}

TEST(PlayerLife, APlayerDiesOnceAndNotWhileInvincible)
{
	Match m;
	player &p = spawnPlayer();
	p.invincible = 1;
	playerDieByShooter(1, 0);
	EXPECT_EQ(0, p.isdead);
	playerDieByShooter(1, 1);
	playerDieByShooter(1, 1);
	EXPECT_EQ(1, p.isdead);
	EXPECT_EQ(1u, p.deathcount) << "no second death";
	EXPECT_EQ(1, m.configs[1].killcounts[0]);
	EXPECT_NE(0, g_PlayersOwnerCleanupPending & 1);
}

TEST(PlayerLife, AMatchDeathClearsTheHudDropsTheItemsAndPutsTheGunAwayButACounterOperativesSuicideKeepsItsItems)
{
	Match m;
	player &p = spawnPlayer();
	p.gunctrl.weaponnum = p.gunctrl.switchtoweaponnum = 2;
	p.hands[0].matmot1 = 0.5f;
	s_HudCleared.clear();
	s_Drops = 0;
	playerDieByShooter(1, 0);
	EXPECT_EQ(std::vector<s32>{0}, s_HudCleared);
	EXPECT_EQ(1, s_Drops);
	EXPECT_EQ(0.0f, p.hands[0].matmot1) << "the guns go away at the death";

	// Player 0 as the counter-operative, killed by itself.
	p.isdead = 0;
	g_Vars.antiplayernum = 0;
	playerDieByShooter(0, 0);
	g_Vars.antiplayernum = -1;
	EXPECT_EQ(1, p.isdead);
	EXPECT_EQ(2u, s_HudCleared.size());
	EXPECT_EQ(1, s_Drops) << "what the counter-operative carries stays with it";
}

TEST(PlayerLife, OnAServerAClientsPlayerHearsItsOwnDeathAndAClientNeverKillsLocally)
{
	Match m;
	player &p = spawnPlayer();
	auto *client = reinterpret_cast<struct netclient *>(&m); // only compared
	p.client = client;
	s_StatsQueued.clear();
	g_NetMode = NETMODE_CLIENT;
	playerDie(1);
	EXPECT_EQ(0, p.isdead) << "the server decides a client's deaths";
	g_NetMode = NETMODE_SERVER;
	playerDie(1);
	g_NetMode = NETMODE_NONE;
	p.client = nullptr;
	EXPECT_EQ(1, p.isdead);
	EXPECT_EQ(std::vector<struct netclient *>{client}, s_StatsQueued);
}

TEST(PlayerLife, ALifeIsTimedByThePlayersMissionClock)
{
	Match m;
	player &p = spawnPlayer();
	g_StageTimeElapsed60 = 5000; // the stage clock times nothing of a life
	p.varekviewlevtime60 = 300;
	playerSpawn();
	EXPECT_EQ(300, p.lifestarttime60);
	p.varekviewlevtime60 = 420;
	playerDieByShooter(1, 1);
	EXPECT_EQ(120, g_Vars.playerstats[0].shortestlife);
	EXPECT_EQ(420, p.lifestarttime60);
	g_StageTimeElapsed60 = 0;
}

TEST(PlayerLife, ANewLifeEmptiesTheInventoryOutsideCoopAndKeepsTheHeldGunsAmmoInCoop)
{
	for (const bool coop : {false, true}) {
		LifeStage stage;
		SpawnWorld &w = spawnWorld();
		w.primaryAmmo = {{WEAPON_VAZADIRO, 5}, {WEAPON_K7AVENGER, 6}};
		player &p = spawnPlayer();
		__real_invGiveSingleWeapon(WEAPON_VAZADIRO);
		__real_invGiveSingleWeapon(WEAPON_RO357LX); // fires no ammunition of its own here
		p.ammoheldarr[5] = 40;
		p.ammoheldarr[6] = 30; // the K7's, not held
		p.ammoheldarr[32] = 7;
		g_Vars.coopplayernum = coop ? 1 : -1;
		p.isdead = 1;
		p.dostartnewlife = 1;
		playerStartNewLife();
		EXPECT_EQ(0, p.isdead);
		EXPECT_EQ(0, p.dostartnewlife);
		EXPECT_EQ(coop ? 40 : 0, p.ammoheldarr[5]) << "coop " << coop;
		EXPECT_EQ(0, p.ammoheldarr[6]) << "coop " << coop;
		EXPECT_EQ(0, p.ammoheldarr[32]) << "coop " << coop;
		EXPECT_EQ(coop ? 1 : 0, invHasSingleWeaponIncAllGuns(WEAPON_VAZADIRO)) << "coop " << coop;
		EXPECT_EQ(coop ? 1 : 0, invHasSingleWeaponIncAllGuns(WEAPON_RO357LX)) << "coop " << coop;
		// Then bare hands and the intro's weapon and ammunition again.
		EXPECT_EQ((std::vector<std::pair<s32, s32>>{{WEAPON_UNARMED, -1}, {WEAPON_VAZADIRO, -1}, {WEAPON_UNARMED, -1}}),
			w.given) << "coop " << coop;
		EXPECT_EQ((std::vector<std::pair<s32, s32>>{{5, 40}}), w.ammo) << "coop " << coop;
	}
}

TEST(PlayerLife, ANewLifeRestoresRumbleAndHudAndClearsSplatsDrugsAndTheOldLifesObjects)
{
	struct Case {
		const char *what;
		bool coop, match;
		u32 objecthidden;
		f32 fade;
	} cases[] = {
		{"solo", false, false, 0x4, 0},
		{"co-op keeps what it carries", true, false, 0, 0},
		{"a match fades the body in", false, true, 0x4, 120},
	};
	for (const Case &c : cases) {
		LifeStage stage;
		player &p = spawnPlayer();
		chrdata &body = stage.body();
		// An object the player carries, attached to its prop.
		defaultobj carried = {};
		prop held = {};
		held.type = PROPTYPE_OBJ;
		held.obj = &carried;
		p.prop->child = &held;
		body.bulletstaken = 3;
		body.stdsplatsadded = 2;
		body.blurdrugamount = 50;
		body.poisoncounter = 9;
		body.chrflags |= CHRC_HIDDEN;
		g_Vars.coopplayernum = c.coop ? 1 : -1;
		g_Vars.mplayerisrunning = g_Vars.normmplayerisrunning = c.match;
		playerStartNewLife();
		p.prop->child = nullptr;
		EXPECT_EQ(std::vector<s32>{0}, spawnWorld().rumbleOn) << c.what;
		EXPECT_EQ(c.objecthidden, carried.hidden) << c.what;
		EXPECT_EQ(0, body.bulletstaken) << c.what;
		EXPECT_EQ(0, body.stdsplatsadded) << c.what;
		EXPECT_EQ(0, body.blurdrugamount) << c.what;
		EXPECT_EQ(0, body.poisoncounter) << c.what;
		EXPECT_EQ(0u, body.chrflags & CHRC_HIDDEN) << c.what;
		EXPECT_EQ(std::vector<u32>{0xffffffffu}, s_HudOn) << c.what << ": every reason the HUD messages were off";
		EXPECT_EQ((std::vector<std::pair<f32, f32>>{{c.fade, 1.0f}}), s_Fades) << c.what;
		EXPECT_EQ(7, p.healthdamagetype) << c.what;
		EXPECT_EQ(2, p.gunsightoff) << c.what;
	}
}

namespace {

/* An enemy chr of the stage the counter-operative may take over. */
struct Host {
	coord pos;
	s16 body, head;
	s32 right, left; /* weapons in hand, 0 for none */
	u32 hidden;      /* 0x00400000: may be taken over; 0x00800000: seen by the main player */
	u32 chrflags;
	u8 action;
};

/* The enemies' models: a definition of scale 1 (the sights test reads it). */
struct HostModels {
	modeldef def = {};
	struct model models[4] = {};
	prop heldprops[4][2] = {};
	weaponobj heldweapons[4][2] = {};
	HostModels()
	{
		def.scale = 1;
		for (struct model &m : models) {
			m.definition = &def;
			m.scale = 100; // sights 100 units wide
		}
	}
};

/* Player 0 the counter-operative and player 1 the main player, its prop at the origin looking along -z. */
struct CounterOp {
	LifeStage stage;
	HostModels hm;
	std::unique_ptr<player> main{new player()};
	prop mainprop = {};
	Mtxf camera;

	explicit CounterOp(const std::vector<Host> &hosts) : stage((s32)hosts.size())
	{
		for (size_t k = 0; k < hosts.size(); k++) {
			const Host &h = hosts[k];
			chrdata &c = stage.slots[4 + k];
			c.prop->pos = h.pos;
			c.prop->flags |= PROPFLAG_ENABLED;
			c.model = &hm.models[k];
			c.bodynum = h.body;
			c.headnum = h.head;
			c.hidden = h.hidden;
			c.chrflags = h.chrflags;
			c.actiontype = h.action;
			c.maxdamage = 4 + (f32)k * 6; // 4 then 10: health 0.5, then at most 1
			c.damage = 0;
			c.radius = 20 + (f32)k;
			const s32 held[2] = {h.right, h.left};
			for (s32 hand = 0; hand < 2; hand++) {
				if (held[hand]) {
					hm.heldprops[k][hand].type = PROPTYPE_WEAPON;
					hm.heldprops[k][hand].weapon = &hm.heldweapons[k][hand];
					hm.heldweapons[k][hand].gunsettings.weaponnum = (u8)held[hand];
					c.weapons_held[hand] = &hm.heldprops[k][hand];
				}
			}
		}
		memset(mainprop.rooms, -1, sizeof(mainprop.rooms));
		mainprop.type = PROPTYPE_PLAYER;
		main->prop = &mainprop;
		mtx4LoadIdentity(&camera);
		main->projectionmtx = &camera;
		g_Vars.players[1] = main.get();
		g_Vars.varek = main.get();
		g_Vars.varekplayernum = 1;
		g_Vars.antiplayernum = 0;
		g_Vars.antiheadnum = g_Vars.antibodynum = -1;
		g_Vars.mplayerisrunning = 1;
		setCurrentPlayerNum(0);
		spawnWorld().given.clear();
	}
	~CounterOp()
	{
		g_Vars.players[1] = nullptr;
		g_Vars.varek = nullptr;
		g_Vars.varekplayernum = 0;
		g_Vars.antiheadnum = g_Vars.antibodynum = -1;
	}
	prop *hostProp(s32 k) { return stage.slots[4 + k].prop; }
};

constexpr u32 TAKEABLE = 0x00400000u, SEEN = 0x00800000u;

} // namespace

TEST(PlayerLife, ACounterOperativeTakesTheNearestEnemyNotInTheMainPlayersSights)
{
	// Host 0 is nearer but stands in the main player's sights (on its aim ray down -z) during play; host 1 is farther.
	const std::vector<Host> hosts = {
		{{{{0, 0, -300}}}, 92, 3, WEAPON_VUDAVARIRUD, 0, TAKEABLE | SEEN, 0, ACT_STAND},
		{{{{400, 0, 0}}}, 120, 70, WEAPON_K7AVENGER, WEAPON_K7AVENGER, TAKEABLE, 0, ACT_STAND},
		{{{{0, 0, -100}}}, 121, 71, 0, 0, 0, 0, ACT_STAND},                         // not to be taken over
		{{{{0, 0, -50}}}, 122, 72, 0, 0, TAKEABLE, CHRC_HIDDEN, ACT_STAND},        // hidden
	};
	bool took[2] = {};
	for (const s32 frame : {0, 1}) {
		for (u64 seed = 1; seed <= 12; seed++) {
			CounterOp op(hosts);
			g_Vars.lvframenum = frame;
			// The draws the spawn makes, in its order: the sights roll (during play), then the shuffle.
			rngSetSeed(seed);
			const bool insights = frame > 0 && (rngRandom() & 7) != 0;
			s32 order[2] = {insights ? 1 : 0, insights ? 0 : 1};
			if ((rngRandom() & 1) == 0) {
				std::swap(order[0], order[1]);
			}
			rngSetSeed(seed);
			chrdata &self = op.stage.body();
			self.blurdrugamount = 20;
			self.blurnumtimesdied = 2;
			playerSpawn();
			const s32 k = order[0];
			took[k] = true;
			const std::string what = "frame " + std::to_string(frame) + " seed " + std::to_string(seed);
			ASSERT_EQ(1u, spawnWorld().moves.size()) << what << ": the first candidate accepts";
			EXPECT_FLOAT_EQ(hosts[k].pos.x, spawnWorld().moves[0].first.x) << what;
			EXPECT_EQ(0, spawnWorld().moves[0].second) << what << ": never a forced move";
			EXPECT_EQ(k == 0 ? 91 : 120, g_Vars.antibodynum) << what << ": body 92 is taken as 91 with head 8";
			EXPECT_EQ(k == 0 ? 8 : 70, g_Vars.antiheadnum) << what;
			const std::vector<std::pair<const prop *, s32>> removed = {{spawnPlayer().prop, 0}, {op.hostProp(k), 1}};
			EXPECT_EQ(removed, spawnWorld().removed) << what << ": the old body, then the host";
			EXPECT_EQ(0u, op.hostProp(k)->flags & PROPFLAG_ENABLED) << what;
			EXPECT_NE(0u, op.stage.slots[4 + k].chrflags & CHRC_NOGEO) << what;
			EXPECT_FLOAT_EQ(k == 0 ? 0.5f : 1.0f, spawnPlayer().varekhealth) << what;
			EXPECT_FLOAT_EQ(20 + (f32)k, spawnPlayer().varek2.radius) << what;
			EXPECT_EQ(-40, spawnPlayer().invdowntime) << what;
			std::vector<std::pair<s32, s32>> given = {{WEAPON_UNARMED, -1}, {WEAPON_SUICIDEPILL, -1}};
			if (k == 0) {
				given.push_back({WEAPON_DRAGON, -1});
			} else {
				given.insert(given.end(), {{WEAPON_K7AVENGER, -1}, {WEAPON_K7AVENGER, WEAPON_K7AVENGER}});
			}
			EXPECT_EQ(given, spawnWorld().given) << what;
			EXPECT_EQ(0, self.blurdrugamount) << what;
			EXPECT_EQ(0, self.blurnumtimesdied) << what;
		}
	}
	EXPECT_TRUE(took[0] && took[1]) << "the rolls decide between the two";
}

TEST(PlayerLife, ACounterOperativeRefusedEverywhereIsForcedOntoTheFirstCandidate)
{
	struct Case {
		const char *what;
		std::vector<Host> hosts;
		std::set<f32> blocked;
		std::vector<std::pair<f32, s32>> moves; /* x of each move tried */
		s32 taken;                              /* host index, or -1 */
	} cases[] = {
		{"one candidate that refuses", {{{{{100, 0, 0}}}, 120, 70, 0, 0, TAKEABLE, 0, ACT_STAND}}, {100},
			{{100, 0}, {100, 0}}, 0},
		{"the second accepts", {{{{{100, 0, 0}}}, 120, 70, 0, 0, TAKEABLE, 0, ACT_STAND},
								   {{{{0, 0, 900}}}, 121, 71, 0, 0, TAKEABLE, 0, ACT_STAND}},
			{100}, {{100, 0}, {0, 0}}, 1},
		{"a dead enemy is no candidate", {{{{{100, 0, 0}}}, 120, 70, 0, 0, TAKEABLE, 0, ACT_DEAD}}, {}, {}, -1},
	};
	for (const Case &c : cases) {
		CounterOp op(c.hosts);
		spawnWorld().blockedMoveX = c.blocked;
		// A seed whose shuffle draw keeps the nearest first.
		u64 seed = 1;
		for (rngSetSeed(seed); (rngRandom() & 1) == 0; rngSetSeed(++seed)) {
		}
		rngSetSeed(seed);
		playerSpawn();
		std::vector<std::pair<f32, s32>> moves;
		for (const auto &m : spawnWorld().moves) {
			moves.push_back({m.first.x, m.second});
		}
		EXPECT_EQ(c.moves, moves) << c.what;
		EXPECT_EQ(c.taken < 0 ? -1 : c.hosts[c.taken].body, g_Vars.antibodynum) << c.what;
		for (size_t k = 0; k < c.hosts.size(); k++) {
			const bool flagged = (op.stage.slots[4 + k].chrflags & CHRC_NOGEO) != 0;
			EXPECT_EQ((s32)k == c.taken, flagged) << c.what << ": host " << k << " keeps the flag only when taken";
		}
		if (c.taken < 0) {
			EXPECT_TRUE(spawnWorld().removed.empty()) << c.what << ": the counter-operative keeps its own body";
			EXPECT_EQ((std::vector<std::pair<s32, s32>>{{WEAPON_UNARMED, -1}, {WEAPON_SUICIDEPILL, -1}}), spawnWorld().given)
				<< c.what;
		}
	}
}
