// Stage reset, stop and tick: the order of the calls into every per-stage
// subsystem. Services that need a built stage are wrapped by recorders (see
// stage.cmake); the subsystems not built yet record themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "framesvc.h"
#include "gamesettings.h"
#include "game/lv.h"
#include "game/chr.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "pad_fixture.h"

extern "C" {
// Called by the subsystems that record themselves, each with its own name. The fixture points it
// at record(), so their calls share one trace and one order with the wrapped functions, and clears
// it again after the test.
extern void (*g_LvStandinRecorder)(const char *name);
/* The weather and storm switches live with the weather library, not linked here (its calls are recorded). */
s32 g_WeatherActive;
s32 g_NbombsActive;
Gfx *lvRender(Gfx *gdl);
Gfx *lvRenderFade(Gfx *gdl);
u32 lvFpsColour(f32 fps);
extern s32 g_FileState;
extern s32 g_DebugScreenshotRgb;
// Kept by lvTick between ticks to recognise the first tick of a stage. Writing -1, which is no
// stage, makes the next tick count as a first one.
extern s32 s_LvTickLastStage;
extern f32 s_StatDistanceAccum[8];
void lvReset(s32 stagenum);
void lvStop(void);
void lvTick(void);
void lvTickPlayer(void);
// With the linker's wrap option a call to a function lands in __wrap_ plus its name, while __real_
// plus the name still reaches the function itself. Only this one is passed through here.
s32 __real_stageSanitizeLoadStagenum(s32 stagenum);
}

namespace {

// The recorded calls in the order they were made. Tests clear it just before the call they
// measure, so that calls of their set-up cannot satisfy an expectation.
std::vector<std::string> g_trace;
s32 g_renderedRoomTris;       // triangles each room's display lists add
s32 g_sourceMeshTris;         // triangles of the stage's scenario source mesh (0: no source)
s32 g_stageNum = 0x26;        // what mainGetStageNum answers
std::vector<std::pair<std::string, u64>> g_stats;
colmesh g_mesh;
asset_entry g_sourceEntry;
asset_entry g_modEntry;

void record(const char *name)
{
	g_trace.emplace_back(name);
}

/* A mesh of n triangles for the world to take. */
void fillMesh(colmesh *m, s32 n)
{
	// Freeing first lets g_mesh be filled again on each load without keeping the triangles of the
	// last one; a first call gets a zeroed mesh.
	meshFree(m);
	meshInit(m);
	for (s32 i = 0; i < n; i++) {
		addTriToMesh(m, 0, 0, (f32)i, 10, 0, (f32)i, 0, 0, (f32)i + 10, 0);
	}
}

void addWorldTris(s32 n)
{
	colmesh m = {};
	fillMesh(&m, n);
	meshWorldAddMesh(&m, nullptr);
	meshFree(&m);
}

} // namespace

// #name turns the argument into the text put in the trace, so the recorded name cannot drift from
// the wrapped function. The body does nothing else: nothing of the real service runs through such
// a call, and a test sees only that and when it was made.
#define RECORD_VOID(name)                                                     \
	extern "C" void __wrap_##name(void) { record(#name); }
#define RECORD_STAGE(name)                                                    \
	extern "C" void __wrap_##name(s32) { record(#name); }

// Every service the stage loop reaches that is not built yet (or only just
// built) records its call, whichever form is linked.
RECORD_VOID(cheatsReset)
RECORD_VOID(hudmsgsReset)
RECORD_VOID(netServerStageStart)
RECORD_VOID(netClientSyncRng)
RECORD_VOID(vtxstoreReset)
RECORD_VOID(psReset)
RECORD_VOID(varsReset)
RECORD_VOID(explosionsReset)
RECORD_VOID(smokeReset)
RECORD_VOID(sparksReset)
RECORD_VOID(weatherReset)
RECORD_VOID(starsReset)
RECORD_VOID(func0f0099a4)
RECORD_VOID(boltbeamsReset)
RECORD_VOID(lasersightsReset)
RECORD_VOID(shardsReset)
RECORD_VOID(frReset)
RECORD_VOID(dtReset)
RECORD_VOID(htReset)
RECORD_VOID(menuReset)
RECORD_VOID(creditsReset)
RECORD_VOID(casingsReset)
RECORD_VOID(amReset)
RECORD_VOID(invReset)
RECORD_VOID(bgunReset)
RECORD_VOID(playerLoadDefaults)
RECORD_VOID(playerReset)
RECORD_VOID(playerSpawn)
RECORD_VOID(mpOrchestrateMatchStartSpawns)
RECORD_VOID(bheadReset)
RECORD_VOID(acousticReset)
RECORD_VOID(portalsReset)
RECORD_VOID(mpCalculateTeamIsOnlyAi)
extern "C" void __wrap_scenarioTickChr(struct chrdata *)
{
	record("scenarioTickChr");
}
RECORD_VOID(paksReset)
RECORD_VOID(bootmenuReset)
RECORD_VOID(netSyncIdsAllocate)
RECORD_VOID(explosionsStop)
RECORD_VOID(smokeStop)
RECORD_VOID(shardsStop)
RECORD_VOID(propsStop)
RECORD_VOID(objsStop)
RECORD_VOID(weatherStop)
RECORD_VOID(bgunStop)
RECORD_VOID(psStop)
RECORD_VOID(hudmsgsStop)
RECORD_VOID(menuStop)
RECORD_VOID(paksTick)
RECORD_VOID(bgunTickBoost)
RECORD_VOID(hudmsgsTick)
RECORD_VOID(pakExecuteDebugOperations)
RECORD_VOID(vtxstoreTick)
RECORD_VOID(roomsTick)
RECORD_VOID(skyTick)
RECORD_VOID(casingsTick)
// The guns count as loaded: the render's reload of everything has nothing to do.
extern "C" s32 __wrap_bgunLoadAll(void) { return 0; }
RECORD_VOID(shardsTick)
RECORD_VOID(sparksTick)
RECORD_VOID(wallhitsTick)
RECORD_VOID(splatsTick)
RECORD_VOID(weatherTick)
RECORD_VOID(nbombsTick)
RECORD_VOID(boltbeamsTick)
RECORD_VOID(amTick)
RECORD_VOID(propsTick)
RECORD_VOID(propsTickPadEffects)
RECORD_STAGE(propsTickPlayer)
RECORD_VOID(frTick)
RECORD_VOID(dtTick)
RECORD_VOID(htTick)
RECORD_VOID(propsSort)
RECORD_VOID(autoaimTick)
RECORD_VOID(handsTickAttack)
RECORD_VOID(propsTestForPickup)
RECORD_VOID(playerStartNewLife)
RECORD_STAGE(skyReset)
RECORD_STAGE(manifestSPRescanSetup)
RECORD_STAGE(bodiesReset)
extern "C" void __wrap_paksStop(s32)
{
	record("paksStop");
}
extern "C" s32 __wrap_spawnPoolIsReady(void)
{
	record("spawnPoolIsReady");
	// Never ready, so a match load has to place its players through playerSpawn, as the match test
	// expects.
	return 0;
}
extern "C" s32 __wrap_scenarioSourceLevelGraphRecordTick(const char *)
{
	record("scenarioSourceLevelGraphRecordTick");
	return 0;
}
extern "C" void __wrap_chrUnsetStageFlag(struct chrdata *, u32)
{
	record("chrUnsetStageFlag");
}

extern "C" s32 __wrap_stageSanitizeLoadStagenum(s32 stagenum)
{
	record("stageSanitizeLoadStagenum");
	// Recorded and passed on, since the reset test relies on the real mapping of stage 0 to 0x26.
	return __real_stageSanitizeLoadStagenum(stagenum);
}
RECORD_VOID(joyLockCyclicPolling)
RECORD_VOID(joyUnlockCyclicPolling)
RECORD_STAGE(assetCatalogActivateStage)
extern "C" s32 __wrap_catalogComputeStageDiff(const char *, const char **, s32 *, const char **, s32 *, s32)
{
	record("catalogComputeStageDiff");
	return 0;
}
extern "C" s32 __wrap_catalogLoadTypedAsset(s32 type, const char *id)
{
	// The scenario type gets a label of its own, so that the world mesh test can tell the source's
	// load from the others.
	record(type == ASSET_SCENARIO ? "catalogLoadTypedAsset(scenario)" : "catalogLoadTypedAsset");
	(void)id;
	return 1;
}
extern "C" void __wrap_catalogReleaseTypedAsset(s32, const char *)
{
	record("catalogReleaseTypedAsset");
}
extern "C" const asset_entry *__wrap_assetCatalogResolve(const char *)
{
	return nullptr;
}
RECORD_VOID(playerResetAllCutsceneStates)
RECORD_VOID(musicReset)
RECORD_VOID(modMusicStop)
extern "C" void __wrap_modelmgrSetLvResetting(s32 v)
{
	// The two values get two names, so the order test can check that the resetting state opens
	// before surfaceReset and closes only after vheadReset.
	record(v ? "modelmgrSetLvResetting(1)" : "modelmgrSetLvResetting(0)");
}
RECORD_VOID(surfaceReset)
RECORD_VOID(texReset)
RECORD_VOID(textReset)
extern "C" s32 __wrap_catalogAssertHealthy(const char *)
{
	record("catalogAssertHealthy");
	return 1;
}
extern "C" s32 __wrap_assetFallbackReportAndReset(const char *)
{
	record("assetFallbackReportAndReset");
	return 0;
}
RECORD_VOID(tilesReset)
RECORD_STAGE(bgReset)
RECORD_STAGE(bgBuildTables)
extern "C" s32 __wrap_meshWorldAddRenderedRoom(s32)
{
	record("meshWorldAddRenderedRoom");
	addWorldTris(g_renderedRoomTris);
	return g_renderedRoomTris;
}
extern "C" void __wrap_meshWorldAddRoomGeo(s32)
{
	record("meshWorldAddRoomGeo");
}
RECORD_VOID(meshWorldFinalize)
extern "C" s32 __wrap_catalogResolveStage(const char *, catalog_stage_result_t *)
{
	return 1;
}
extern "C" const char *__wrap_catalogStageIdByStagenum(s32)
{
	return "base:stage";
}
extern "C" const asset_entry *__wrap_scenarioSourceFindEntryForStage(const catalog_stage_result_t *, s32)
{
	// g_sourceMeshTris doubles as the switch: above 0 the stage has a scenario source, at 0 its
	// world is built from the rooms.
	return g_sourceMeshTris > 0 ? &g_sourceEntry : nullptr;
}
extern "C" colmesh *__wrap_catalogGetLoadedColmesh(const char *id)
{
	if (strcmp(id, g_sourceEntry.id) == 0) {
		// The same g_mesh serves both entries and is rebuilt on each request, so a pointer
		// returned earlier shows the newest contents.
		fillMesh(&g_mesh, g_sourceMeshTris);
		return &g_mesh;
	}
	if (strcmp(id, g_modEntry.id) == 0) {
		fillMesh(&g_mesh, 3);
		return &g_mesh;
	}
	return nullptr;
}
RECORD_STAGE(musicSetStageAndStartMusic)
RECORD_STAGE(musicSetStage)
RECORD_VOID(mpApplyLimits)
RECORD_VOID(mpSetDefaultNamesIfEmpty)
RECORD_VOID(animsReset)
RECORD_VOID(objectivesReset)
RECORD_VOID(modelmgrReset)
RECORD_STAGE(setupLoadFiles)
RECORD_STAGE(scenarioResetForStageLoad)
RECORD_VOID(propsReset)
RECORD_VOID(chrmgrReset)
RECORD_STAGE(setupCreateProps)
RECORD_VOID(tagsReset)
RECORD_VOID(utilsReset)
RECORD_VOID(lightsReset)
RECORD_VOID(sndResetCurMp3)
RECORD_VOID(vheadReset)
RECORD_VOID(schedResetArtifacts)
RECORD_STAGE(langClearBank)
RECORD_VOID(chrmgrStop)
RECORD_VOID(objectivesStop)
RECORD_VOID(musicStop)
RECORD_VOID(bgStop)
RECORD_VOID(func00033dd8)
extern "C" void __wrap_menuPlaySound(s32 sound)
{
	record(("menuPlaySound(" + std::to_string(sound) + ")").c_str());
}
RECORD_VOID(menuTick)
RECORD_VOID(musicTick)
RECORD_VOID(langTick)
RECORD_VOID(sndTick)
RECORD_VOID(lightingTick)
RECORD_VOID(modelmgrPrintCounts)
RECORD_VOID(scenarioTick)
RECORD_VOID(netHeartbeatLog)
extern "C" void __wrap_viSetUseZBuf(s32)
{
	record("viSetUseZBuf");
}
extern "C" s32 __wrap_scenarioSourceMissionGraphRecordPhase(const char *, const char *)
{
	record("scenarioSourceMissionGraphRecordPhase");
	return 0;
}
extern "C" s32 __wrap_mpIsPaused(void)
{
	return 0;
}
extern "C" s32 __wrap_mainGetStageNum(void)
{
	return g_stageNum;
}
RECORD_VOID(bgTick)
RECORD_VOID(lightsTick)
RECORD_VOID(bgCalculateGlaresForVisibleRooms)
RECORD_VOID(artifactsTick)
extern "C" Gfx *__wrap_bgRender(Gfx *gdl)
{
	record("bgRender");
	// A marker in the list where the world was drawn, naming the player it was drawn for and the view it was
	// projected into (top and height); the list is only read.
	gdl->words.w0 = 0xdd000000u | (u32)(g_Vars.currentplayernum & 0xff);
	// A view 110 high whose top is at 110 packs to 0x006e006e.
	gdl->words.w1 = (uintptr_t)((u32)(viGetViewTop() & 0xffff) << 16 | (u32)(viGetViewHeight() & 0xffff));
	// Moving one command on keeps the marker from being overwritten by whatever is drawn next. The
	// other render wrappers write nothing and hand the list back as it came.
	return gdl + 1;
}
extern "C" Gfx *__wrap_playerUpdateShootRot(Gfx *gdl)
{
	return gdl;
}
extern "C" Gfx *__wrap_menuRender(Gfx *gdl)
{
	record("menuRender");
	return gdl;
}
std::vector<std::pair<std::string, s32>> g_effects; // effect and its alpha
extern "C" Gfx *__wrap_bviewDrawStatic(Gfx *gdl, u32, s32 alpha)
{
	g_effects.emplace_back("static", alpha);
	return gdl;
}
extern "C" Gfx *__wrap_bviewDrawZoomBlur(Gfx *gdl, u32, s32 alpha, f32, f32)
{
	record("bviewDrawZoomBlur");
	g_effects.emplace_back("zoom", alpha);
	return gdl;
}
extern "C" Gfx *__wrap_bviewDrawSlayerRocketInterlace(Gfx *gdl, u32, u32)
{
	g_effects.emplace_back("interlace", 0);
	return gdl;
}
extern "C" {
extern s32 g_CutsceneStaticTimer;
extern u8 g_CutsceneStaticActive;
}
extern "C" Gfx *__wrap_bviewDrawFilmInterlace(Gfx *gdl, u32, u32)
{
	g_effects.emplace_back("film", 0);
	return gdl;
}
extern "C" Gfx *__wrap_bviewDrawHorizonScanner(Gfx *gdl)
{
	g_effects.emplace_back("scanner", 0);
	return gdl;
}
// The interaction's answer: 0 means that something was used, which cancels a pending reload, and 1
// that nothing was.
s32 g_interactResult = 1;
std::vector<s32> g_reloads;
extern "C" s32 __wrap_currentPlayerInteract(s32)
{
	record("currentPlayerInteract");
	return g_interactResult;
}
extern "C" void __wrap_bgunReloadIfPossible(s32 hand)
{
	g_reloads.push_back(hand);
}
// For functions that extend a display list. Returning the pointer unchanged adds no commands, so
// the tests that look for rectangles in the list find none from these layers.
#define RECORD_GFX(name)                                                      \
	extern "C" Gfx *__wrap_##name(Gfx *gdl) { record(#name); return gdl; }
RECORD_GFX(shardsRender)
RECORD_GFX(sparksRender)
RECORD_GFX(weatherRender)
RECORD_GFX(nbombsRender)
RECORD_GFX(scenarioRenderHud)
RECORD_GFX(frRenderHud)
RECORD_GFX(skyRenderOverexposure)
RECORD_GFX(amRender)
RECORD_GFX(mpRenderModalText)
RECORD_GFX(propsRenderBeams)
RECORD_GFX(playerRenderHud)
extern "C" void __wrap_chr0f028498(s32)
{
	record("chr0f028498");
}
u32 g_blur;
extern "C" void __wrap_bviewSetMotionBlur(u32 blur)
{
	g_blur = blur;
}
s32 g_slowMotion;
extern "C" s32 __wrap_lvGetSlowMotionType(void)
{
	return g_slowMotion;
}
extern "C" sndstate *__wrap_sndStart(s32, s16 sound, sndstate **, s32, s32, f32, s32, s32)
{
	record(("sndStart(" + std::to_string(sound) + ")").c_str());
	return nullptr;
}
extern "C" void __wrap_statIncrement(const char *key, u64 amount)
{
	g_stats.emplace_back(key, amount);
}

namespace {

/* Positions of the names in the trace; -1 for a name not recorded. */
s32 at(const std::string &name)
{
	auto it = std::find(g_trace.begin(), g_trace.end(), name);
	return it == g_trace.end() ? -1 : (s32)(it - g_trace.begin());
}

bool has(const std::string &name)
{
	return at(name) >= 0;
}

/* Each name recorded, in this order. */
void expectInOrder(const std::vector<std::string> &names)
{
	// The search for each name starts one past the match before it. Other calls may stand between,
	// but a name met only earlier fails: with a trace of a, b, c the list a, c passes and c, a
	// does not. Listing a name twice asks for two calls.
	s32 prev = -1;
	std::string prevName = "(start)";
	for (const std::string &n : names) {
		auto it = std::find(g_trace.begin() + (prev + 1), g_trace.end(), n);
		ASSERT_NE(it, g_trace.end()) << n << " not recorded after " << prevName;
		prev = (s32)(it - g_trace.begin());
		prevName = n;
	}
}

// Runs the real stage reset, stop and tick on players and props owned by the test object. The
// traces, mesh counts and player slots are put back before each test, which then changes only the
// switches it is about and reads the trace.
class LvStage : public ::testing::Test {
protected:
	// g_Vars.players points into these two arrays while a test runs, so TearDown has to null the
	// slots before the test object goes.
	player m_players[8] = {};
	prop m_props[8] = {};

	void SetUp() override
	{
		g_trace.clear();
		g_stats.clear();
		g_LvStandinRecorder = record;
		g_renderedRoomTris = 0;
		g_sourceMeshTris = 0;
		g_stageNum = 0x26;
		strcpy(g_sourceEntry.id, "stage_source");
		strcpy(g_sourceEntry.ext.scenario.collision_file, "world.obj");
		g_ClientManifest.num_entries = 0;
		g_NetMode = 0;
		// Rooms are numbered from 0 and room 0 gives no mesh, so a count of 4 makes three rooms
		// for the collision world.
		g_Vars.roomcount = 4;
		g_Vars.mplayerisrunning = 0;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.lvmpbotlevel = 0;
		for (auto &p : g_Vars.players) {
			p = nullptr;
		}
		setPlayers(1);
	}

	void TearDown() override
	{
		g_LvStandinRecorder = nullptr;
		for (auto &p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.currentplayer = nullptr;
		padsSetFile(nullptr, 0);
	}

	void setPlayers(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			m_props[i].rooms[0] = -1;
			m_players[i].prop = &m_props[i];
			// Slots past n are left alone, so within a test the number of players can grow but not
			// shrink.
			g_Vars.players[i] = &m_players[i];
		}
		setCurrentPlayerNum(0);
	}
};

TEST_F(LvStage, ResetOfStageZeroLoadsTrainingInStepOrder)
{
	LogMark mark;
	lvReset(0);

	// Stage 0 is no stage to load: the sanitising step turns it into the training stage 0x26, and
	// the steps after it have to see that number.
	EXPECT_EQ(0x26, g_Vars.stagenum);
	expectInOrder({"stageSanitizeLoadStagenum", "joyLockCyclicPolling", "assetCatalogActivateStage",
		"catalogComputeStageDiff", "cheatsReset", "playerResetAllCutsceneStates", "musicReset", "modMusicStop",
		"modelmgrSetLvResetting(1)", "surfaceReset", "texReset", "textReset", "hudmsgsReset", "catalogAssertHealthy",
		"assetFallbackReportAndReset", "tilesReset", "bgReset", "bgBuildTables", "meshWorldAddRenderedRoom",
		"meshWorldFinalize", "skyReset", "musicSetStage", "mpSetDefaultNamesIfEmpty", "animsReset", "objectivesReset",
		"vtxstoreReset", "modelmgrReset", "psReset", "setupLoadFiles", "manifestSPRescanSetup",
		"scenarioResetForStageLoad", "varsReset", "propsReset", "chrmgrReset", "bodiesReset", "setupCreateProps",
		"tagsReset", "explosionsReset", "smokeReset", "sparksReset", "weatherReset", "func0f0099a4",
		"boltbeamsReset", "lasersightsReset", "shardsReset", "frReset", "dtReset", "htReset", "utilsReset",
		"casingsReset", "menuReset", "amReset", "invReset", "bgunReset", "playerLoadDefaults", "playerReset", "playerSpawn", "bheadReset",
		"acousticReset", "portalsReset", "lightsReset", "paksReset", "sndResetCurMp3", "vheadReset",
		"modelmgrSetLvResetting(0)", "schedResetArtifacts"});
	// Outside a match neither the match limits nor its spawns nor the network run.
	for (const char *absent : {"mpApplyLimits", "musicSetStageAndStartMusic", "spawnPoolIsReady", "starsReset",
			 "netServerStageStart", "netClientSyncRng", "netSyncIdsAllocate", "bootmenuReset", "creditsReset"}) {
		EXPECT_FALSE(has(absent)) << absent;
	}

	// The MESHCOL line says rooms=0 although three rooms are asked for: each adds no triangles
	// here, and such a room is not counted. With two triangles each, the mesh test below gets
	// rooms=3.
	const char *notes[] = {"LOAD: lv entering stage load sequence for stagenum=0x26", "LOAD: bgReset done",
		"LOAD: bgBuildTables done", "MESHCOL: ENABLED -- source=0 rooms=0 tris=0", "LOAD: skyReset done",
		"LOAD: music init normmplay=0 stagenum=0x26 players=1/0/0/0", "LOAD: music set done normmplay=0",
		"LOAD: mpApplyLimits done", "LOAD: player stats init done", "LOAD: mpSetDefaultNamesIfEmpty done",
		"LOAD: animsReset done", "LOAD: objectivesReset done", "LOAD: vtxstoreReset done",
		"LOAD: modelmgrReset done", "LOAD: psReset done", "LOAD: about to call setupLoadFiles(0x26)",
		"LOAD: setupLoadFiles done", "LOAD: calling scenarioResetForStageLoad", "LOAD: calling varsReset",
		"LOAD: calling propsReset", "LOAD: calling chrmgrReset", "LOAD: calling bodiesReset stagenum=0x26",
		"LOAD: calling setupCreateProps stagenum=0x26 normmplayerisrunning=0",
		"LOAD: setupCreateProps done, calling reset functions",
		"LOAD: playerLoadDefaults done for player 0, calling playerReset", "LOAD: playerReset done for player 0",
		"LOAD: calling playerSpawn for player 0", "LOAD: playerSpawn done for player 0, calling bheadReset",
		"LOAD: player init loop complete"};
	const std::vector<std::string> lines = mark.lines();
	size_t from = 0;
	for (const char *note : notes) {
		auto it = std::find_if(lines.begin() + (ptrdiff_t)from, lines.end(),
			[&](const std::string &l) { return l.find(note) != std::string::npos; });
		ASSERT_NE(it, lines.end()) << note;
		from = (size_t)(it - lines.begin()) + 1;
	}

	// The load leaves the stage unpaused, the slots free and player 0 current.
	EXPECT_FALSE(lvIsPaused());
	EXPECT_EQ(0, g_Vars.currentplayernum);
	EXPECT_EQ(-1, g_MiscSfxActiveTypes[0]);
}

TEST_F(LvStage, StageBranchesChooseWhatLoads)
{
	const struct {
		s32 stage;
		bool world;   // background, collision mesh and music set-up
		bool players; // the per-player set-up
		const char *own;
	} cases[] = {
		{0x5a, false, false, nullptr},
		{0x5b, false, false, "bootmenuReset"},
		{0x5c, false, false, "creditsReset"},
		{0x4e, true, true, "starsReset"},
		{0x09, true, true, nullptr},
	};
	for (const auto &c : cases) {
		g_trace.clear();
		lvReset(c.stage);
		EXPECT_EQ(c.world, has("bgReset")) << std::hex << c.stage;
		EXPECT_EQ(c.world, has("musicSetStage")) << std::hex << c.stage;
		EXPECT_EQ(c.world, has("meshWorldFinalize")) << std::hex << c.stage;
		EXPECT_EQ(c.players, has("playerSpawn")) << std::hex << c.stage;
		// Steps 12 to 19 run for every stage, with an empty setup on the title.
		EXPECT_TRUE(has("setupLoadFiles") && has("setupCreateProps") && has("shardsReset")) << std::hex << c.stage;
		if (c.own) {
			EXPECT_TRUE(has(c.own)) << c.own;
		}
		// True for 0x5b alone, where the menu is reset though no player spawns. For 0x5a and 0x5c
		// this asks that menuReset is absent; in the last two rows the spawn already makes it
		// false.
		EXPECT_EQ(c.stage == 0x5b, has("menuReset") && !has("playerSpawn")) << std::hex << c.stage;
	}
}

TEST_F(LvStage, MatchLoadRunsLimitsSpawnsAndNetworkSteps)
{
	g_Vars.mplayerisrunning = 1;
	g_Vars.normmplayerisrunning = 1;
	g_Vars.lvmpbotlevel = 1;
	g_NetMode = 1;
	lvReset(0x1f);
	g_NetMode = 0;
	expectInOrder({"netServerStageStart", "catalogAssertHealthy", "musicSetStageAndStartMusic", "mpApplyLimits",
		"playerReset", "spawnPoolIsReady", "playerSpawn", "mpCalculateTeamIsOnlyAi", "paksReset",
		"netSyncIdsAllocate", "schedResetArtifacts"});
	EXPECT_FALSE(has("musicSetStage"));
	// Only the training stage forgets its device and holo sessions.
	EXPECT_FALSE(has("dtReset"));
	EXPECT_FALSE(has("htReset"));
}

TEST_F(LvStage, WorldMeshComesFromSourceOrRoomsAndModMeshesOfCategory)
{
	LogMark mark;
	// Without a scenario source every room but room 0 is added from its display lists.
	g_renderedRoomTris = 2;
	lvReset(0x26);
	// Rooms 1 to 3 of the four; at two triangles each they make the 6 in the log line.
	EXPECT_EQ(3, std::count(g_trace.begin(), g_trace.end(), "meshWorldAddRenderedRoom"));
	EXPECT_EQ(1u, mark.count("MESHCOL: ENABLED -- source=0 rooms=3 tris=6"));

	// A source mesh takes the place of the rooms.
	g_trace.clear();
	g_sourceMeshTris = 5;
	lvReset(0x26);
	// The source is loaded through the catalog, and its 5 triangles are then the whole world:
	// rooms=0, even though the rooms would still offer two each.
	EXPECT_TRUE(has("catalogLoadTypedAsset(scenario)"));
	EXPECT_FALSE(has("meshWorldAddRenderedRoom"));
	EXPECT_EQ(1u, mark.count("SCENARIO.SOURCE: added scene colmesh 'stage_source' tris=5 source=world.obj"));
	EXPECT_EQ(1u, mark.count("MESHCOL: ENABLED -- source=1 rooms=0 tris=5"));
}

TEST_F(LvStage, CatalogMeshesOfTheCategoryAreAddedExceptTheSource)
{
	// The catalog's own entries: a loaded mod mesh of the category, and the
	// source itself under the same category, which must not count twice.
	assetCatalogClear();
	assetCatalogInit();
	asset_entry *mod = assetCatalogRegister("mod:lvmesh", ASSET_PROP);
	ASSERT_NE(nullptr, mod);
	strcpy(mod->category, "lvtest_cat");
	mod->bundled = 0;
	// With this id set, the wrapped catalogGetLoadedColmesh answers the mod entry with a mesh of
	// three triangles, the tris=3 expected in the log.
	strcpy(g_modEntry.id, "mod:lvmesh");
	// No stage is reset in this test, so the collision world has to be opened and closed by hand.
	meshWorldShutdown();
	meshWorldInit();
	LogMark mark;
	// The second argument is the id of the source to leave out, and the result is the number of
	// meshes added: 1 with no source named, 0 when the only match is the source.
	EXPECT_EQ(1, lvAddLoadedCatalogColmeshes("lvtest_cat", ""));
	EXPECT_EQ(0, lvAddLoadedCatalogColmeshes("lvtest_cat", "mod:lvmesh"));
	EXPECT_EQ(0, lvAddLoadedCatalogColmeshes("", ""));
	EXPECT_EQ(0, lvAddLoadedCatalogColmeshes(nullptr, ""));
	EXPECT_EQ(1u, mark.count("MESHCOL: added catalog OBJ mesh 'mod:lvmesh' tris=3"));
	meshWorldShutdown();
	assetCatalogClear();
}

TEST_F(LvStage, StopOrderAndTitleRangeSkips)
{
	for (s32 stage : {0x26, 0x5a}) {
		g_trace.clear();
		g_Vars.stagenum = stage;
		// State 2 is a finished save: it earns sound 5 and falls back to 0, so the stop after the
		// loop, with no new save, stays silent.
		g_FileState = 2;
		lvStop();
		const bool full = stage == 0x26;
		if (full) {
			expectInOrder({"paksStop", "langClearBank", "chrmgrStop", "explosionsStop", "smokeStop", "shardsStop",
				"propsStop", "objsStop", "weatherStop", "objectivesStop", "bgunStop", "psStop", "musicStop",
				"hudmsgsStop", "bgStop", "func00033dd8", "menuPlaySound(5)", "menuStop"});
		} else {
			EXPECT_FALSE(has("langClearBank"));
			EXPECT_FALSE(has("bgStop"));
			expectInOrder({"paksStop", "chrmgrStop", "hudmsgsStop", "func00033dd8", "menuPlaySound(5)", "menuStop"});
		}
		EXPECT_EQ(0, g_FileState);
	}
	// Without a finished save no menu sound plays.
	g_trace.clear();
	lvStop();
	EXPECT_FALSE(has("menuPlaySound(5)"));
}

TEST_F(LvStage, TickRunsTheStageSubsystemsInOrder)
{
	LogMark mark;
	lvReset(0x26);
	g_Vars.diffframe240 = 4;
	// At 0 the lock on controller polling taken by the reset is due to end: this tick unlocks it
	// and leaves -1 behind.
	g_Vars.joydisableframestogo = 0;
	g_trace.clear();
	s_LvTickLastStage = -1;
	lvTick();
	expectInOrder({"scenarioSourceMissionGraphRecordPhase", "scenarioSourceLevelGraphRecordTick",
		"joyUnlockCyclicPolling", "bgunTickBoost", "hudmsgsTick", "viSetUseZBuf", "vtxstoreTick", "roomsTick",
		"skyTick", "casingsTick", "shardsTick", "sparksTick", "wallhitsTick", "splatsTick", "sndTick",
		"pakExecuteDebugOperations", "lightingTick", "modelmgrPrintCounts", "boltbeamsTick", "amTick", "menuTick",
		"scenarioTick", "propsTick", "musicTick", "langTick", "propsTickPadEffects", "chrUnsetStageFlag", "frTick",
		"dtTick", "htTick"});
	EXPECT_EQ(0x1f, g_Vars.paksneededforgame);
	EXPECT_EQ(-1, g_Vars.joydisableframestogo);
	EXPECT_EQ(1, g_Vars.lvframenum);
	EXPECT_EQ(1, g_StageTimeElapsed60);
	EXPECT_FALSE(has("weatherTick") || has("nbombsTick") || has("titleTick"));

	// The first tick of a stage is noted once.
	g_trace.clear();
	// s_LvTickLastStage now holds this stage, so the mission phase is not recorded a second time
	// and the log keeps its single line.
	lvTick();
	EXPECT_FALSE(has("scenarioSourceMissionGraphRecordPhase"));
	EXPECT_EQ(1u, mark.count("TICK: lvTick enter tick=0 stagenum=0x26"));

	// In training room 10 the training's stage flag stays.
	g_trace.clear();
	m_props[0].rooms[0] = 10;
	lvTick();
	EXPECT_FALSE(has("chrUnsetStageFlag"));
	EXPECT_TRUE(has("frTick"));
}

TEST_F(LvStage, TheHeartbeatIsLoggedOnceAMarkWhileTheCounterStandsOnIt)
{
	LogMark mark;
	lvReset(0x26);
	// A paused end screen keeps the frame counter on its mark for every tick after.
	for (s32 frame : {1800, 1800, 1800, 3600, 3600}) {
		// Five ticks on two marks: 1800 comes three times and 3600 twice, and each is logged once,
		// because a mark already logged is remembered.
		g_Vars.lvframe60 = frame;
		lvTick();
	}
	EXPECT_EQ(1u, mark.count("NET.HEARTBEAT: frame=1800 "));
	EXPECT_EQ(1u, mark.count("NET.HEARTBEAT: frame=3600 "));
	// A new stage counts from 0 and reaches its first mark again.
	for (s32 frame : {0, 1800}) {
		// When the counter goes back to 0 the last mark must be forgotten, or 1800 would be
		// swallowed on the new stage. The count over both stages is then 2.
		g_Vars.lvframe60 = frame;
		lvTick();
	}
	EXPECT_EQ(2u, mark.count("NET.HEARTBEAT: frame=1800 "));
}

TEST_F(LvStage, MenuAndCreditsStagesTickOnlyTheirOwn)
{
	const struct {
		s32 stage;
		std::vector<std::string> order;
	} cases[] = {
		{0x5b, {"menuTick", "musicTick", "langTick", "pakExecuteDebugOperations"}},
		{0x5c, {"musicTick", "langTick"}},
		{0x5a, {"langTick", "musicTick"}},
	};
	for (const auto &c : cases) {
		// The stage number is set directly, with no reset, so the tick picks its branch from
		// g_Vars.stagenum. Stage 0x5a ticks the language before the music, the other two after it.
		g_Vars.stagenum = c.stage;
		g_Vars.joydisableframestogo = 0;
		g_trace.clear();
		lvTick();
		expectInOrder(c.order);
		EXPECT_FALSE(has("propsTick") || has("roomsTick")) << std::hex << c.stage;
		// Menus need no controller paks.
		EXPECT_EQ(0, g_Vars.paksneededforgame) << std::hex << c.stage;
	}
}

TEST_F(LvStage, PlayerTickCreditsWalkedDistanceInWholeUnits)
{
	g_Vars.stagenum = 0x26;
	g_Vars.playerstats[0].distance = 0;
	s_StatDistanceAccum[0] = 0;
	m_players[0].varekprevpos = {0, 50, 0};
	m_props[0].pos = {15000, 0, 20000}; // 25000 across, height ignored
	lvTickPlayer();
	EXPECT_FLOAT_EQ(25000.0f, g_Vars.playerstats[0].distance);
	ASSERT_EQ(1u, g_stats.size());
	EXPECT_EQ("solo.distance_units", g_stats[0].first);
	// One unit is 10000 across: 25000 gives 2 units and leaves 5000 in the accumulator for later
	// ticks. The player's own total keeps the whole 25000.
	EXPECT_EQ(2u, g_stats[0].second);
	EXPECT_FLOAT_EQ(5000.0f, s_StatDistanceAccum[0]);

	// A position off every map credits nothing and never loops.
	m_props[0].pos = {INFINITY, 0, 0};
	lvTickPlayer();
	EXPECT_EQ(1u, g_stats.size());
}

// Gives each player a view and the real lvRender a list to write to. Of the wrapped layers only
// bgRender writes a command, its marker, so the rest of what a test finds in the list comes from
// code that is not wrapped.
class LvRender : public LvStage {
protected:
	Gfx m_list[4096];

	void SetUp() override
	{
		LvStage::SetUp();
		for (player &p : m_players) {
			p.viewleft = 0;
			p.viewtop = 0;
			p.viewwidth = 320;
			p.viewheight = 220;
			p.fovy = 60;
			p.aspect = 320.0f / 220.0f;
		}
		for (s32 i = 0; i < 8; i++) {
			g_Vars.playerorder[i] = i;
		}
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
	}

	/* The commands of one frame. */
	std::vector<Gfx> frame()
	{
		Gfx *end = lvRender(m_list);
		return std::vector<Gfx>(m_list, end);
	}

	/* The fill rectangles (0xf6) among the commands and their primitive colours. */
	static std::vector<std::pair<Gfx, u32>> fills(const std::vector<Gfx> &cmds)
	{
		// Rectangles in the primitive colour: the sky's fill in its fill colour (0xf7) is not a screen effect.
		std::vector<std::pair<Gfx, u32>> out;
		// Follows the state the commands set up: 0xfa stores the primitive colour and makes it
		// current, 0xf7 makes the fill colour current until the next 0xfa. So 0xfa, 0xf6, 0xf7,
		// 0xf6 yields one rectangle, the first, with the colour of the 0xfa.
		u32 prim = 0;
		bool fillcolour = false;
		for (const Gfx &g : cmds) {
			const u32 op = (u32)(g.words.w0 >> 24) & 0xff;
			if (op == 0xfa) {
				prim = (u32)g.words.w1;
				fillcolour = false;
			} else if (op == 0xf7) {
				fillcolour = true;
			} else if (op == 0xf6 && !fillcolour) {
				out.emplace_back(g, prim);
			}
		}
		return out;
	}
};

TEST_F(LvRender, FirstSixViewsOfAStageShowTheFrozenFrame)
{
	lvReset(0x26);
	// One player gives one view a frame, so the 8 frames below are views 1 to 8. No tick runs
	// between them, so it is the count of views that ends the freeze after the sixth.
	g_Vars.lvframenum = 0;
	for (s32 view = 1; view <= 8; view++) {
		g_trace.clear();
		frame();
		const bool frozen = view <= 6;
		EXPECT_EQ(frozen, has("bviewDrawMotionBlur")) << view;
		EXPECT_EQ(!frozen, has("bgRender")) << view;
		EXPECT_TRUE(has("artifactsTick")) << view;
	}
	EXPECT_EQ(0, g_Vars.lockscreen);

	// Past the start (frame 6 on) the world is drawn at once.
	lvReset(0x26);
	g_Vars.lvframenum = 6;
	g_trace.clear();
	frame();
	EXPECT_TRUE(has("bgRender"));
}

TEST_F(LvRender, ViewsBeyondFourAreTickedButNotDrawn)
{
	std::vector<size_t> sizes;
	for (s32 n : {4, 5}) {
		setPlayers(n);
		lvReset(0x26);
		g_Vars.lvframenum = 6;
		g_trace.clear();
		sizes.push_back(frame().size());
		EXPECT_EQ(n, std::count(g_trace.begin(), g_trace.end(), "bgTick")) << n;
	}
	// The fifth view adds not one command: the lists of four and of five players have the same
	// length.
	EXPECT_EQ(sizes[0], sizes[1]);
}

TEST_F(LvRender, FadeFillsTheViewWithItsColourAndLetterboxesStage4e)
{
	viSetViewPosition(10, 20);
	// A view at (10, 20) of 300 by 200. The expected rectangle runs to 311 and 222, just past its
	// right and bottom edges at 310 and 220. On stage 0x4e the same view is filled only from 81 to
	// 161.
	viSetFovAspectAndSize(60, 1.5f, 300, 200);
	const struct {
		s32 stage;
		u32 colour;
		s32 y1, y2; // -1: nothing drawn
	} cases[] = {
		{0x26, 0xff000080, 20, 222},
		{0x4e, 0x000000ff, 81, 161},
		{0x26, 0x12345600, -1, -1},
	};
	for (const auto &c : cases) {
		g_Vars.stagenum = c.stage;
		lvConfigureFade(c.colour, 0);
		const std::vector<Gfx> cmds(m_list, lvRenderFade(m_list));
		const auto f = fills(cmds);
		if (c.y1 < 0) {
			EXPECT_TRUE(f.empty()) << "a fully transparent colour draws nothing";
			continue;
		}
		ASSERT_EQ(1u, f.size()) << std::hex << c.stage;
		const u32 w0 = (u32)f[0].first.words.w0;
		const u32 w1 = (u32)f[0].first.words.w1;
		EXPECT_EQ(c.colour, f[0].second);
		// Rectangle coordinates are 12-bit fields in quarter pixels, the upper left corner in the
		// second word and the lower right in the first: 10 is stored as 40 and 311 as 1244.
		EXPECT_EQ(10u * 4, (w1 >> 12) & 0xfff);
		EXPECT_EQ((u32)c.y1 * 4, w1 & 0xfff);
		EXPECT_EQ(311u * 4, (w0 >> 12) & 0xfff);
		EXPECT_EQ((u32)c.y2 * 4, w0 & 0xfff) << std::hex << c.stage;
	}
}

TEST_F(LvRender, FadeWaitsItsDelayThenBlendsToTheTargetAndEnds)
{
	g_Vars.stagenum = 0x26;
	g_Vars.diffframe60f = 1.0f;
	// The first call sets black as the colour to start from; the second asks for white over four
	// frames. With one frame a render, the first two renders are delay, the third brings the
	// fraction to 0.25 and three more finish it.
	lvConfigureFade(0x000000ff, 0);
	lvConfigureFade(0xffffffff, 4);
	lvRenderFade(m_list);
	lvRenderFade(m_list);
	EXPECT_EQ(0.0f, g_FadeFrac) << "two frames of delay";
	auto f = fills(std::vector<Gfx>(m_list, lvRenderFade(m_list)));
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(0.25f, g_FadeFrac);
	// 0.25 of 255 is 63.75, cut to a weight of 63.
	EXPECT_EQ(colourBlend(0xffffffff, 0x000000ff, 63), f[0].second);
	for (s32 i = 0; i < 3; i++) {
		lvRenderFade(m_list);
	}
	EXPECT_FALSE(lvIsFadeActive());
	f = fills(std::vector<Gfx>(m_list, lvRenderFade(m_list)));
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(0xffffffffu, f[0].second) << "the target stays as an overlay";

	// A length without frames in its low 16 bits applies at once; a negative one ends at once.
	lvConfigureFade(0x000000ff, -3);
	lvRenderFade(m_list);
	lvRenderFade(m_list);
	lvRenderFade(m_list);
	EXPECT_FALSE(lvIsFadeActive());
}

TEST_F(LvRender, FpsCounterColourFollowsTheRate)
{
	// The colour moves from red over yellow and green to cyan, 30 frames a second for each leg,
	// and stays cyan above 90. Halfway along a leg the moving byte is 127: 15 gives 0xff7f00. The
	// alpha is 0xa0 throughout.
	const struct {
		f32 fps;
		u32 rgba;
	} cases[] = {
		{0.0f, 0xff0000a0}, {15.0f, 0xff7f00a0}, {30.0f, 0xffff00a0}, {45.0f, 0x7fff00a0},
		{60.0f, 0x00ff00a0}, {75.0f, 0x00ff7fa0}, {90.0f, 0x00ffffa0}, {144.0f, 0x00ffffa0},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.rgba, lvFpsColour(c.fps)) << c.fps;
	}
}

TEST_F(LvRender, BoostPillWayOutPlaysItsSoundAndScreenshotFramesDrawNoEffects)
{
	lvReset(0x26);
	g_Vars.lvframenum = 6;
	const struct {
		s32 slowmo;
		const char *sound;
	} cases[] = {{1, "sndStart(1481)"}, {0, "sndStart(685)"}};
	for (const auto &c : cases) {
		g_slowMotion = c.slowmo;
		// On, no longer wanted, with 30 steps left: the pill is on its way out. One frame takes it
		// to 29, and it still counts as on. The slow motion type decides which of the two sounds
		// marks it.
		g_Vars.speedpillchange = 30;
		g_Vars.speedpillon = 1;
		g_Vars.speedpillwant = 0;
		g_trace.clear();
		frame();
		EXPECT_TRUE(has(c.sound)) << c.sound;
		EXPECT_TRUE(has("bviewDrawZoomBlur"));
		EXPECT_EQ(29, g_Vars.speedpillchange) << "player 0 steps toward off";
		EXPECT_EQ(1, g_Vars.speedpillon);
	}
	g_slowMotion = 0;

	// A screenshot frame: neither the boost's blur nor the teleport's flash,
	// but the stage fade still shows.
	g_DebugScreenshotRgb = 1;
	// Without the screenshot flag this state would add a flash of its own, so the single rectangle
	// found below has to be the fade.
	m_players[0].teleportstate = 3;
	lvConfigureFade(0x000000ff, 0);
	g_trace.clear();
	const std::vector<Gfx> cmds = frame();
	g_DebugScreenshotRgb = 0;
	EXPECT_FALSE(has("bviewDrawZoomBlur") || has("sndStart(685)"));
	const auto f = fills(cmds);
	ASSERT_EQ(1u, f.size());
	EXPECT_EQ(0x000000ffu, f[0].second);
	m_players[0].teleportstate = 0;
	lvFadeReset();
}

TEST_F(LvRender, DrugBlurFollowsTheAmountAndWearsOff)
{
	lvReset(0x26);
	g_Vars.lvframenum = 6;
	// The step of the wear-off. Row one loses (1 + 1) * 2 of 2500, row two 2 of the capped 5000,
	// and in row three 3 - 4 stops at 0. Its blur is the bare 100, as 3 * 130 / 5000 is 0 in whole
	// numbers.
	g_Vars.lvupdate60 = 2;
	static chrdata chr;
	m_props[0].chr = &chr;
	const struct {
		s16 amount;
		u8 died;
		u8 invincible;
		u32 blur;
		s16 left;
	} cases[] = {
		{2500, 1, 0, 165, 2496}, // 2500 * 130 / 5000 + 100; wears off by (died + 1) * step
		{9000, 0, 0, 230, 4998}, // capped at 230, the amount at 5000 first
		{3, 1, 0, 100, 0},       // used up: the deaths count is cleared too
		{2500, 0, 1, 0, 2500},   // an invincible player sees no blur
	};
	for (const auto &c : cases) {
		chr.blurdrugamount = c.amount;
		chr.blurnumtimesdied = c.died;
		m_players[0].invincible = c.invincible;
		g_trace.clear();
		frame();
		// In the invincible row the wrapper must be called with 0 in this very frame, as the row
		// before left 100 in g_blur.
		EXPECT_EQ(c.blur, g_blur) << c.amount;
		EXPECT_EQ(c.left, chr.blurdrugamount) << c.amount;
		EXPECT_EQ(c.blur != 0, has("bviewClearMotionBlur")) << c.amount;
		if (c.left == 0) {
			EXPECT_EQ(0, chr.blurnumtimesdied);
		}
	}
	m_players[0].invincible = 0;
	m_props[0].chr = nullptr;
}

TEST_F(LvRender, VisionModesDrawTheirEffects)
{
	lvReset(0x26);
	g_Vars.lvframenum = 6;
	using Effects = std::vector<std::pair<std::string, s32>>;
	// A rocket time of 45 gives static at half strength, 127, and 200 the full 255. Mode 3 shows
	// full static for one frame and falls back to mode 0. In mode 1 a longer eraser time gives a
	// weaker blur: 174 at 100, 99 at 250.
	const struct {
		u16 mode;
		s32 badrocket, eraser;
		Effects effects;
		u16 modeAfter;
	} cases[] = {
		{2, 45, 0, {{"interlace", 0}, {"static", 127}}, 2},
		{2, 200, 0, {{"interlace", 0}, {"static", 255}}, 2},
		{3, 0, 0, {{"static", 255}}, 0},
		{1, 0, 100, {{"zoom", 174}}, 1},
		{1, 0, 250, {{"zoom", 99}}, 1},
	};
	for (const auto &c : cases) {
		m_players[0].visionmode = c.mode;
		m_players[0].badrockettime = c.badrocket;
		m_players[0].erasertime = c.eraser;
		g_effects.clear();
		frame();
		EXPECT_EQ(c.effects, g_effects) << c.mode;
		EXPECT_EQ(c.modeAfter, m_players[0].visionmode);
	}
	m_players[0].visionmode = 0;
}

TEST_F(LvRender, FilmCutscenesDrawInterlaceAndStaticBurstsAndTheScannerCutsceneItsScanner)
{
	lvReset(0x26);
	g_Vars.lvframenum = 6;
	g_Vars.tickmode = 6;
	// Three frames pass with each render, which takes the countdown from 20 to 17, 14 and 11.
	g_Vars.diffframe60 = 3;
	playerSetCutsceneAnimNum(0, 0x181);
	g_CutsceneStaticTimer = 20;
	g_CutsceneStaticActive = 0;
	using Effects = std::vector<std::pair<std::string, s32>>;
	auto sounds = [](s32 sound) {
		return std::count(g_trace.begin(), g_trace.end(), "sndStart(" + std::to_string(sound) + ")");
	};
	// Countdown 17: film only; 14: the burst begins (its sound once) at 225 - 140; 11: 115. A 1-in-60 flash
	// draws full static with its own sound instead.
	const struct {
		// The alpha of a burst is 225 minus ten times the countdown: 85 at 14 and 115 at 11. At 17
		// no burst has begun and nothing is added.
		s32 timer, alpha;
		u8 bursts; /* the burst flag after the frame */
	} steps[] = {{17, 0, 0}, {14, 85, 1}, {11, 115, 1}};
	for (const auto &st : steps) {
		g_effects.clear();
		g_trace.clear();
		frame();
		EXPECT_EQ(g_CutsceneStaticTimer, st.timer);
		// The flash is random, so the expected list is built from whether its sound was heard in
		// this frame; a flash takes the place of the burst's static.
		const long flashes = sounds(0x59d);
		Effects want = {{"film", 0}};
		if (flashes) {
			want.emplace_back("static", 255);
		} else if (st.alpha) {
			want.emplace_back("static", st.alpha);
		}
		EXPECT_EQ(g_effects, want) << st.timer;
		// The burst's sound belongs to the frame in which the flag turns on, so the frame at 11 is
		// silent.
		EXPECT_EQ(sounds(0x59e), st.timer == 14 ? 1 : 0) << st.timer;
		EXPECT_EQ(g_CutsceneStaticActive, st.bursts) << st.timer;
	}
	// Past 0 the countdown starts again at 40..239 and the burst is over.
	g_CutsceneStaticTimer = 1;
	frame();
	EXPECT_GE(g_CutsceneStaticTimer, 40);
	EXPECT_LE(g_CutsceneStaticTimer, 239);
	EXPECT_EQ(g_CutsceneStaticActive, 0);

	// The scanner cutscene shows the scanner from frame 840 to 1410.
	playerSetCutsceneAnimNum(0, 0x1e5);
	// Both ends are inclusive, so the frames one outside each end are tried too.
	for (const auto &[f, shown] : std::vector<std::pair<s32, bool>>{{839, false}, {840, true}, {1410, true},
				 {1411, false}}) {
		playerSetCutsceneCurAnimFrame60(0, f);
		g_effects.clear();
		frame();
		const Effects want = shown ? Effects{{"scanner", 0}} : Effects{};
		EXPECT_EQ(g_effects, want) << f;
	}

	// Neither outside the cutscene tick mode.
	g_Vars.tickmode = 1;
	playerSetCutsceneAnimNum(0, 0x181);
	g_effects.clear();
	frame();
	EXPECT_TRUE(g_effects.empty());
	playerSetCutsceneAnimNum(0, 0);
	g_Vars.tickmode = 0;
}

TEST_F(LvRender, UseAndReloadRequests)
{
	lvReset(0x26);
	g_Vars.lvframenum = 6;
	// Bit 0 asks for a use and bit 1 for a reload. Only the reload bit is cleared by the frame: 3
	// becomes 1, and 2 becomes 0.
	const struct {
		s32 bits;
		s32 used;           // what the interaction answers: 0 when something was used
		s32 ownReloadsOnly; // extended controls on, reload on use off
		s32 leftBits;
		std::vector<s32> reloads;
	} cases[] = {
		{0x03, 0, 0, 0x01, {}},        // a use cancels the reload
		{0x03, 1, 0, 0x01, {0}},       // nothing used: reload the hands not in state 1
		{0x03, 0, 1, 0x01, {0}},       // reloads by its own button: the reload stays
		{0x02, 0, 0, 0x00, {0}},       // reload alone, no use tried
	};
	m_players[0].hands[0].state = 0;
	// A hand in state 1 is not reloaded, so any reload shows up as hand 0 alone.
	m_players[0].hands[1].state = 1;
	for (const auto &c : cases) {
		// With extended controls on and usereloads 0, use and reload are separate buttons, so a
		// successful use must not swallow the reload.
		g_PlayerExtCfg[0].extcontrols = c.ownReloadsOnly;
		g_PlayerExtCfg[0].usereloads = 0;
		g_Vars.playerstats[0].mpindex = 0;
		g_interactResult = c.used;
		m_players[0].varekactivateorreload = c.bits;
		g_reloads.clear();
		g_trace.clear();
		frame();
		EXPECT_EQ(c.leftBits, m_players[0].varekactivateorreload) << c.bits << " " << c.used;
		EXPECT_EQ(c.reloads, g_reloads) << c.bits << " " << c.used;
		EXPECT_EQ((c.bits & 1) != 0, has("currentPlayerInteract"));
	}
	g_PlayerExtCfg[0].extcontrols = 0;
	g_interactResult = 1;
	m_players[0].varekactivateorreload = 0;
}

TEST_F(LvRender, WorldViewDrawsItsLayersInOrder)
{
	lvReset(0x26);
	g_Vars.lvframenum = 17;
	g_Vars.mplayerisrunning = 1;
	m_players[0].menuisactive = 1;
	g_trace.clear();
	frame();
	m_players[0].menuisactive = 0;
	g_Vars.mplayerisrunning = 0;
	expectInOrder({"bgTick", "lightsTick", "propsTickPlayer", "scenarioTickChr", "propsSort", "autoaimTick",
		"handsTickAttack", "bgCalculateGlaresForVisibleRooms", "propFindForInteract", "propsTestForPickup",
		"bgRender", "chr0f028498", "propsRenderBeams", "shardsRender", "sparksRender", "weatherRender",
		"playerRenderHud", "scenarioRenderHud", "skyRenderOverexposure", "amRender", "menuRender",
		"mpRenderModalText", "artifactsTick"});
	EXPECT_FALSE(has("nbombsRender") || has("frRenderHud"));
}

// Two players in one frame, top and bottom half: each view draws its own world with its own player current,
// projected into its own half of the frame.
TEST_F(LvRender, SplitFrameDrawsEachPlayersWorldInItsOwnHalf)
{
	setPlayers(2);
	lvReset(0x26);
	for (s32 i = 0; i < 2; i++) {
		m_players[i].viewtop = (s16)(110 * i);
		m_players[i].viewheight = 110;
		m_players[i].aspect = 320.0f / 110.0f;
	}
	g_Vars.lvframenum = 6;
	std::vector<std::pair<s32, u32>> worlds; // the player of each world drawn and its view (top, height)
	for (const Gfx &g : frame()) {
		// 0xdd is the marker written by the wrapped bgRender, one for each world drawn. Its low
		// byte is the player current at that moment, which catches a world drawn for the wrong
		// player.
		if (((u32)(g.words.w0 >> 24) & 0xff) == 0xdd) {
			worlds.emplace_back((s32)(g.words.w0 & 0xff), (u32)g.words.w1);
		}
	}
	ASSERT_EQ(2u, worlds.size());
	for (s32 i = 0; i < 2; i++) {
		EXPECT_EQ(i, worlds[i].first) << "view " << i;
		EXPECT_EQ((u32)(110 * i), worlds[i].second >> 16) << "top of view " << i;
		EXPECT_EQ(110u, worlds[i].second & 0xffff) << "height of view " << i;
	}
}

} // namespace
