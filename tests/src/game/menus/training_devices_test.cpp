/*
 * Device and holo training over the real stage flags, game file flags and navigation graph. The guns, the
 * ammunition, the object store, the rooms' prop lists, the health bar, the file manager's save and the menu's
 * root push are recorded in place (link-time wraps), so a test reads what a session asked of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/eyespy.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/guntypes.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/training_devices.h"
#include "lib/libsvc.h"
#include "lib/vars.h"

extern "C" {
MenuItemHandlerResult dtDeviceListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult htHoloListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult dtTrainingDetailsMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuDialogHandlerResult menudialog001a6aa4(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
MenuItemHandlerResult menuhandlerDtOkOrResume(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandler001a6a34(s32 operation, struct menuitem *item, union handlerdata *data);
}

namespace {

struct record {
	std::vector<std::string> calls;
	std::vector<menudialogdef *> pushed;
	std::vector<defaultobj *> freed;
	std::vector<std::pair<s32, s32>> ammo;
	std::vector<s16> roomprops; // what the holo rooms hold, -1 ended by the wrap
	s32 saves = 0;
	s32 lastpassive = -1;
};

record g_Rec;

} // namespace

extern "C" {

void __wrap_endscreenSaveAgent(const char *tag)
{
	EXPECT_STREQ("TRAINING", tag);
	g_Rec.saves++;
	g_Rec.calls.push_back("save");
}

/* A success saves the agent as a mission's end does (its JSON file, then the pak store), never the store alone. */
s32 __wrap_filemgrSaveOrLoad(fileguid *, s32, s32)
{
	ADD_FAILURE() << "a session wrote the pak store directly";
	return 1;
}

void __wrap_func0f0f85e0(menudialogdef *dialogdef, s32 root)
{
	EXPECT_EQ(MENUROOT_TRAINING, root);
	g_Rec.pushed.push_back(dialogdef);
	g_Rec.calls.push_back("push");
}

void __wrap_bgunSetPassiveMode(s32 enable)
{
	g_Rec.lastpassive = enable;
	g_Rec.calls.push_back(enable ? "passive" : "active");
}

void __wrap_bgunSetAmmoQuantity(s32 ammotype, s32 quantity)
{
	g_Rec.ammo.push_back({ammotype, quantity});
}

void __wrap_objFreePermanently(defaultobj *obj, s32 freeprop)
{
	EXPECT_EQ(1, freeprop);
	g_Rec.freed.push_back(obj);
}

void __wrap_psStopSound(prop *prop, s32 type, u16 flags)
{
	(void)prop;
	(void)type;
	(void)flags;
	g_Rec.calls.push_back("stopsound");
}

void __wrap_playerDisplayHealth(void)
{
	g_Rec.calls.push_back("health");
}

void __wrap_roomGetProps(const RoomNum *rooms, s16 *propnums, s32 len)
{
	std::vector<s32> want;
	for (s32 i = 0; rooms[i] != -1; i++) {
		want.push_back(rooms[i]);
	}
	EXPECT_EQ((std::vector<s32>{22, 23, 24, 25}), want);
	s32 n = 0;
	for (; n < (s32)g_Rec.roomprops.size() && n < len - 1; n++) {
		propnums[n] = g_Rec.roomprops[n];
	}
	propnums[n] = -1;
}

}

namespace {

constexpr s32 kWaypoints = 60;

class TrainingDevices : public ::testing::Test {
protected:
	player m_player = {};
	prop m_props[4] = {};
	defaultobj m_objs[4] = {};
	waypoint m_waypoints[kWaypoints + 1] = {};
	s32 m_links[kWaypoints][3] = {};
	prop *m_savedprops = nullptr;

	void SetUp() override
	{
		g_Rec = record();
		g_StageFlags = 0;
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		m_player.varekhealth = 0.25f;
		g_Vars.currentplayer = &m_player;
		g_Vars.lvupdate60 = 1;
		m_savedprops = g_Vars.props;
		g_Vars.props = m_props;

		// A straight line of waypoints, each linked to its neighbours, plus the holo rooms' segment 32-49.
		for (s32 i = 0; i < kWaypoints; i++) {
			m_waypoints[i].padnum = i;
			m_waypoints[i].neighbours = m_links[i];
			m_links[i][0] = -1;
			m_links[i][1] = -1;
			m_links[i][2] = -1;
		}
		m_links[32][0] = 49;
		m_links[49][0] = 32;
		m_waypoints[kWaypoints].padnum = -1;
		g_StageSetup.waypoints = m_waypoints;

		// Both modes start from the stage load's clean records, state cleared once.
		dtReset();
		htReset();
		var80088adc = 0;
		var80088bb8 = 0;
		func0f1a1ac0();
		func0f1a2198();
		g_DtSlot = 0;
		var80088bb4 = 0;
	}

	void TearDown() override
	{
		g_Vars.currentplayer = nullptr;
		g_Vars.props = m_savedprops;
		g_StageSetup.waypoints = nullptr;
	}

	bool flag(u32 f) const
	{
		return (g_StageFlags & f) != 0;
	}
};

TEST_F(TrainingDevices, DeviceListOffersDeviceZeroAlwaysAndTheOthersByTheirGameFileFlag)
{
	struct row {
		const char *what;
		std::vector<u32> gameflags;
		std::vector<s32> offered; // device indexes in slot order
	};
	const row rows[] = {
		{"new agent: the uplink alone", {}, {0}},
		{"device 9 needs flag 49", {49}, {0, 9}},
		{"flag 57 is the ECM mine", {57}, {0, 1}},
		{"flag 58 unlocks nothing", {58, 48}, {0}},
		{"every flag", {49, 50, 51, 52, 53, 54, 55, 56, 57}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		for (u32 f : r.gameflags) {
			gamefileSetFlag(f);
		}
		ASSERT_EQ((s32)r.offered.size(), dtGetNumAvailable());
		for (s32 slot = 0; slot < (s32)r.offered.size(); slot++) {
			EXPECT_EQ(r.offered[slot], dtGetIndexBySlot(slot));
		}
		// A slot past the list falls back on the first device.
		EXPECT_EQ(0, dtGetIndexBySlot((s32)r.offered.size()));
	}
	EXPECT_EQ(0, dtIsAvailable(-1));
	EXPECT_EQ(0, dtIsAvailable(10));
	EXPECT_EQ(WEAPON_DATAUPLINK, dtGetWeaponByDeviceIndex(0));
	EXPECT_EQ(WEAPON_CLOAKINGDEVICE, dtGetWeaponByDeviceIndex(9));
	EXPECT_EQ(0x100u, ciGetStageFlagByDeviceIndex(0));
	EXPECT_EQ(0x20000u, ciGetStageFlagByDeviceIndex(9));
	EXPECT_EQ(0u, ciGetStageFlagByDeviceIndex(10));
}

TEST_F(TrainingDevices, HoloListHasSevenSessionsWithTheirStageFlags)
{
	EXPECT_EQ(7, htGetNumUnlocked());
	for (s32 i = 0; i < 7; i++) {
		EXPECT_EQ(1, htIsUnlocked(i));
		EXPECT_EQ(i, htGetIndexBySlot(i));
		EXPECT_EQ(0x40000u << i, func0f1a25c0(i));
	}
	EXPECT_EQ(0x1000000u, func0f1a25c0(6));
	EXPECT_EQ(0, htIsUnlocked(7));
	EXPECT_EQ(0, htGetIndexBySlot(7));
	EXPECT_EQ(0u, func0f1a25c0(7));
}

TEST_F(TrainingDevices, DeviceBeginAndEndTalkThroughStageFlags)
{
	gamefileSetFlag(49);
	g_DtSlot = 1; // the second offered device: the cloak
	g_StageFlags = TRAININGFLAG_DT_ENDED | TRAININGFLAG_DT_DONE | TRAININGFLAG_DT_FAILED;
	dtBegin();
	EXPECT_TRUE(g_DtData.intraining);
	EXPECT_EQ(1u, m_player.training);
	EXPECT_EQ(0, g_Rec.lastpassive);
	EXPECT_EQ(TRAININGFLAG_RUNNING | 0x20000u, g_StageFlags);

	g_StageFlags |= TRAININGFLAG_DT_FAILED;
	dtEnd();
	EXPECT_FALSE(g_DtData.intraining);
	EXPECT_EQ(0u, m_player.training);
	EXPECT_EQ(1, g_Rec.lastpassive);
	EXPECT_EQ(TRAININGFLAG_DT_ENDED, g_StageFlags);
	EXPECT_FLOAT_EQ(1.0f, m_player.varekhealth);
	EXPECT_EQ((std::vector<std::pair<s32, s32>>{{20, 0}}), g_Rec.ammo);
	EXPECT_EQ("health", g_Rec.calls.back());
}

TEST_F(TrainingDevices, RestoreFreesTheThrownMineAndRecallsTheEyespy)
{
	gamefileSetFlag(57);
	g_DtSlot = 1; // the ECM mine
	chrdata spychr = {};
	prop spyprop = {};
	spyprop.chr = &spychr;
	eyespy spy = {};
	spy.prop = &spyprop;
	spy.deployed = 1;
	spy.active = 1;
	m_player.eyespy = &spy;
	m_player.devicesactive = 0x4 | 0x1;
	g_DtData.obj = &m_objs[0];

	dtRestorePlayer();
	EXPECT_EQ((std::vector<defaultobj *>{&m_objs[0]}), g_Rec.freed);
	EXPECT_EQ(nullptr, g_DtData.obj);
	EXPECT_EQ((std::vector<std::pair<s32, s32>>{{32, 0}}), g_Rec.ammo);
	EXPECT_EQ(0, spy.deployed);
	EXPECT_EQ(1, spy.held);
	EXPECT_EQ(0, spy.active);
	EXPECT_EQ(0x400u, spychr.chrflags & 0x400);
	EXPECT_EQ(0x1u, m_player.devicesactive);
	EXPECT_EQ(1, std::count(g_Rec.calls.begin(), g_Rec.calls.end(), "stopsound"));

	// Forgotten once freed: a second restore frees nothing more; another device keeps its mine ammunition.
	g_DtSlot = 0;
	dtRestorePlayer();
	EXPECT_EQ(1u, g_Rec.freed.size());
	EXPECT_EQ(1u, g_Rec.ammo.size());
	m_player.eyespy = nullptr;
}

TEST_F(TrainingDevices, HoloSessionClosesTheSegmentAndClearsTheRoomsWeapons)
{
	var80088bb4 = 3;
	dtReset();
	htBegin();
	EXPECT_EQ(TRAININGFLAG_RUNNING | (0x40000u << 3), g_StageFlags);
	EXPECT_EQ(-1, m_links[32][0]);
	EXPECT_EQ(-1, m_links[49][0]);
	EXPECT_EQ(1u, m_player.training);

	// A weapon object on a weapon prop goes; a weapon object on another prop, and a basic object, stay.
	m_props[0].type = PROPTYPE_WEAPON;
	m_props[0].obj = &m_objs[0];
	m_objs[0].type = OBJTYPE_WEAPON;
	m_props[1].type = PROPTYPE_OBJ;
	m_props[1].obj = &m_objs[1];
	m_objs[1].type = OBJTYPE_WEAPON;
	m_props[2].type = PROPTYPE_WEAPON;
	m_props[2].obj = &m_objs[2];
	m_objs[2].type = OBJTYPE_BASIC;
	g_Rec.roomprops = {0, 1, 2};
	g_StageFlags |= TRAININGFLAG_HT_FAILED;
	htEnd();
	EXPECT_EQ((std::vector<defaultobj *>{&m_objs[0]}), g_Rec.freed);
	EXPECT_EQ(49, m_links[32][0]);
	EXPECT_EQ(32, m_links[49][0]);
	EXPECT_EQ(TRAININGFLAG_HT_ENDED, g_StageFlags);
	EXPECT_EQ(0u, m_player.training);
	EXPECT_EQ(1, g_Rec.lastpassive);
	EXPECT_FLOAT_EQ(1.0f, m_player.varekhealth);
}

TEST_F(TrainingDevices, HoloSessionOnASetupWithoutTheSegmentTouchesNoWaypoint)
{
	m_waypoints[40].padnum = -1; // the list ends before waypoint 49
	htBegin();
	htEnd();
	EXPECT_EQ(49, m_links[32][0]);
	EXPECT_FALSE(g_HtData.intraining);
	g_StageSetup.waypoints = nullptr;
	htBegin();
	htEnd();
	EXPECT_FALSE(g_HtData.intraining);
}

/* One mode's flags and functions, so the tick tables run over both. */
struct mode {
	const char *name;
	trainingdata *data;
	u32 done;
	u32 failed;
	void (*begin)(void);
	void (*tick)(void);
	menudialogdef *completeddialog;
	menudialogdef *faileddialog;
};

const mode kModes[] = {
	{"device", &g_DtData, TRAININGFLAG_DT_DONE, TRAININGFLAG_DT_FAILED, dtBegin, dtTick, &g_DtCompletedMenuDialog,
		&g_DtFailedMenuDialog},
	{"holo", &g_HtData, TRAININGFLAG_HT_DONE, TRAININGFLAG_HT_FAILED, htBegin, htTick, &g_HtCompletedMenuDialog,
		&g_HtFailedMenuDialog},
};

TEST_F(TrainingDevices, ResultDialogOpensTwoTicksAfterTheFlagAndOnlySuccessSaves)
{
	struct row {
		const char *what;
		bool success;
		bool failure;
		bool completed;
	};
	const row rows[] = {
		{"success", true, false, true},
		{"failure", false, true, false},
		{"both: failure wins", true, true, false},
	};
	for (const mode &m : kModes) {
		for (const row &r : rows) {
			SCOPED_TRACE(std::string(m.name) + ": " + r.what);
			g_Rec = record();
			g_StageFlags = 0;
			m.begin();
			for (s32 i = 0; i < 5; i++) {
				m.tick();
			}
			EXPECT_EQ(5, m.data->timetaken);
			g_StageFlags |= (r.success ? m.done : 0) | (r.failure ? m.failed : 0);
			m.tick(); // sees the flag
			EXPECT_FALSE(m.data->intraining);
			EXPECT_TRUE(m.data->finished);
			EXPECT_EQ(r.completed, (bool)m.data->completed);
			EXPECT_EQ(!r.completed, (bool)m.data->failed);
			EXPECT_EQ(6, m.data->timetaken);
			EXPECT_EQ(r.completed ? 1 : 0, g_Rec.saves);
			m.tick();
			EXPECT_TRUE(g_Rec.pushed.empty());
			m.tick(); // two ticks after the flag
			ASSERT_EQ(1u, g_Rec.pushed.size());
			EXPECT_EQ(r.completed ? m.completeddialog : m.faileddialog, g_Rec.pushed[0]);
			EXPECT_FALSE(m.data->finished || m.data->completed || m.data->failed);
			EXPECT_EQ(0, m.data->timeleft);
			for (s32 i = 0; i < 3; i++) {
				m.tick();
			}
			EXPECT_EQ(1u, g_Rec.pushed.size());
			EXPECT_EQ(r.completed ? 1 : 0, g_Rec.saves);
		}
	}
}

/*
 * What the training stage's package plays on the program, from the terminal's list on: entry 0 chosen, its details
 * opened (which clears the state once: the ticks wait until then), OK pressed; the stage's script raises the mode's
 * result flag a second (60 frames) after the exercise's own flag appeared. Device 0 succeeds: its completed dialog
 * opens two ticks after the tick that saw the flag, and the game file is saved once. Holo session 0 fails: its
 * failed dialog, no save. Closing the result dialog tells the stage.
 */
TEST_F(TrainingDevices, ProgramLineFromTheListToTheResultDialog)
{
	struct row {
		const char *what;
		MenuItemHandler list;
		MenuDialogHandler details;
		MenuItemHandler ok;
		void (*tick)(void);
		trainingdata *data;
		u32 exercise;
		u32 result;
		menudialogdef *dialog;
		s32 saves;
	};
	const row rows[] = {
		{"device 0", dtDeviceListMenuHandler, dtTrainingDetailsMenuDialog, menuhandlerDtOkOrResume, dtTick, &g_DtData,
			0x100, TRAININGFLAG_DT_DONE, &g_DtCompletedMenuDialog, 1},
		{"holo 0", htHoloListMenuHandler, menudialog001a6aa4, menuhandler001a6a34, htTick, &g_HtData, 0x40000,
			TRAININGFLAG_HT_FAILED, &g_HtFailedMenuDialog, 0},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		g_Rec = record();
		g_StageFlags = 0;
		// A fresh run of the program: nothing cleared yet, so a tick before the details dialog does nothing.
		var80088adc = 0;
		var80088bb8 = 0;
		r.data->finished = 1;
		r.tick();
		EXPECT_TRUE(g_Rec.pushed.empty());

		handlerdata data = {};
		data.list.value = 0;
		r.list(MENUOP_SET, nullptr, &data);
		r.details(MENUOP_DIALOGOPEN, nullptr, nullptr);
		EXPECT_FALSE(r.data->finished) << "the details dialog cleared the record";
		r.ok(MENUOP_SET, nullptr, nullptr);
		ASSERT_TRUE(r.data->intraining);
		EXPECT_EQ(r.exercise | TRAININGFLAG_RUNNING, g_StageFlags);
		EXPECT_EQ(1u, m_player.training);

		// The stage's script: its timer runs from the tick the exercise flag is seen.
		s32 stageframes = 0;
		s32 sawat = -1;
		s32 pushedat = -1;
		for (s32 frame = 0; frame < 120 && pushedat < 0; frame++) {
			if (flag(r.exercise) && ++stageframes == 60) {
				g_StageFlags |= r.result;
			}
			const bool seen = flag(r.result);
			r.tick();
			if (seen && sawat < 0) {
				sawat = frame;
				EXPECT_FALSE(r.data->intraining);
				EXPECT_FALSE(flag(r.exercise)) << "the session's end clears the exercise flag";
				EXPECT_FALSE(flag(TRAININGFLAG_RUNNING));
			}
			if (!g_Rec.pushed.empty()) {
				pushedat = frame;
			}
		}
		ASSERT_GE(sawat, 0);
		EXPECT_EQ(sawat + 2, pushedat);
		ASSERT_EQ(1u, g_Rec.pushed.size());
		EXPECT_EQ(r.dialog, g_Rec.pushed[0]);
		EXPECT_EQ(r.saves, g_Rec.saves);
		EXPECT_EQ(60, r.data->timetaken) << "frames from OK to the tick that saw the result";
		EXPECT_EQ(0u, m_player.training);

		r.dialog->handler(MENUOP_DIALOGCLOSE, r.dialog, nullptr);
		EXPECT_TRUE(flag(TRAININGFLAG_RESULTSEEN));
		for (s32 i = 0; i < 5; i++) {
			r.tick();
		}
		EXPECT_EQ(1u, g_Rec.pushed.size());
		EXPECT_EQ(r.saves, g_Rec.saves);
	}
}

TEST_F(TrainingDevices, DeathWithoutAFlagEndsTheSessionWithoutADialog)
{
	for (const mode &m : kModes) {
		SCOPED_TRACE(m.name);
		g_Rec = record();
		g_StageFlags = 0;
		m_player.isdead = 0;
		m.begin();
		m.tick();
		m_player.isdead = 1;
		m.tick();
		EXPECT_FALSE(m.data->intraining);
		EXPECT_FALSE(m.data->finished);
		EXPECT_EQ(0u, g_StageFlags & TRAININGFLAG_RUNNING);
		for (s32 i = 0; i < 5; i++) {
			m.tick();
		}
		EXPECT_TRUE(g_Rec.pushed.empty());
		EXPECT_EQ(0, g_Rec.saves);
	}
	m_player.isdead = 0;
}

TEST_F(TrainingDevices, DeathInTheTickThatSeesSuccessStillCompletes)
{
	// The end a death runs clears the failure flag only: a success the stage raised in that frame stands.
	g_StageFlags = 0;
	dtBegin();
	m_player.isdead = 1;
	g_StageFlags |= TRAININGFLAG_DT_DONE;
	dtTick();
	EXPECT_TRUE(g_DtData.completed);
	EXPECT_EQ(1, g_Rec.saves);
	m_player.isdead = 0;
}

TEST_F(TrainingDevices, LongFrameOpensTheDialogWithoutWrappingTheCountdown)
{
	dtBegin();
	g_StageFlags |= TRAININGFLAG_DT_FAILED;
	dtTick();
	g_Vars.lvupdate60 = 200; // longer than the countdown's s8 reaches
	dtTick();
	EXPECT_LE(g_DtData.timeleft, 0);
	EXPECT_TRUE(g_Rec.pushed.empty());
	dtTick();
	EXPECT_EQ(1u, g_Rec.pushed.size());
}

TEST_F(TrainingDevices, TicksWaitForTheStateToBeClearedOnce)
{
	var80088adc = 0;
	var80088bb8 = 0;
	dtBegin();
	htBegin();
	g_StageFlags |= TRAININGFLAG_DT_DONE | TRAININGFLAG_HT_DONE;
	dtTick();
	htTick();
	EXPECT_TRUE(g_DtData.intraining);
	EXPECT_TRUE(g_HtData.intraining);
	EXPECT_EQ(0, g_DtData.timetaken);
	EXPECT_EQ(0, g_Rec.saves);

	// The first details dialog clears the records and the mode's flags; later ones leave a session alone.
	func0f1a1ac0();
	func0f1a2198();
	EXPECT_FALSE(g_DtData.intraining);
	EXPECT_FALSE(g_HtData.intraining);
	EXPECT_FALSE(flag(TRAININGFLAG_DT_DONE) || flag(TRAININGFLAG_HT_DONE));
	dtBegin();
	func0f1a1ac0();
	EXPECT_TRUE(g_DtData.intraining);
}

TEST_F(TrainingDevices, StageLoadForgetsARunningSessionAndItsMineWithoutFreeingIt)
{
	dtBegin();
	htBegin();
	g_DtData.obj = &m_objs[0];
	g_DtData.holographedpc = 1;
	g_DtData.timetaken = 99;

	dtReset();
	htReset();
	EXPECT_FALSE(g_DtData.intraining || g_DtData.holographedpc || g_HtData.intraining);
	EXPECT_EQ(nullptr, g_DtData.obj);
	EXPECT_EQ(0, g_DtData.timetaken);
	EXPECT_TRUE(g_Rec.freed.empty());

	// The next end of a session frees nothing of the old stage.
	dtEnd();
	EXPECT_TRUE(g_Rec.freed.empty());
}

TEST_F(TrainingDevices, HolographMarksTheDeviceRecordUntilItsResultDialog)
{
	// The stage's scripts read bit 4 of the device record's first byte, bit 0 while a session runs.
	dtBegin();
	trainingSetHolographDone();
	EXPECT_EQ(0x11, *(const u8 *)dtGetData());
	EXPECT_FALSE(g_HtData.holographedpc);
	g_StageFlags |= TRAININGFLAG_DT_DONE;
	dtTick();
	EXPECT_TRUE(g_DtData.holographedpc);
	dtTick();
	dtTick();
	ASSERT_EQ(1u, g_Rec.pushed.size());
	EXPECT_FALSE(g_DtData.holographedpc);
	EXPECT_EQ(&g_HtData, getHoloTrainingData());
}

} // namespace
