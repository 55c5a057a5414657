// The menu pool: one live instance per type, owned and shared input
// contexts, the by-definition calls, the unregistered pair, bulk release,
// legacy-stack leaks and the debug copy, on the real input-context stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menu.h"
#include "input_fixture.h"
#include "menupool.h"

using amtest::logCount;

namespace {

// Drives the pool's acquire and release calls and checks each step by its return code, by what the
// context stack says is active, and by the log lines written since a saved sequence number. The
// pool and its registry outlive a single test, so the fixture empties the slots first and a test
// that moves a registration puts it back. Pops are deferred: a test that expects a context to be
// gone must call inputCtxEndFrame before it looks.
InputContext s_CtxA = { "ctx_a", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0 };
InputContext s_CtxB = { "ctx_b", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0 };

class Menupool : public intest::InputTest {
protected:
	void SetUp() override
	{
		InputTest::SetUp();
		// Releasing before the push leaves gameplay as the context beneath whatever a test
		// acquires. The frame end then lets deferred pops take effect before the test body runs.
		inputCtxInit(); // starts the pool once and releases every slot
		inputCtxPush(&g_CtxGameplay);
		inputCtxEndFrame();
	}
	// Searches the debug copy, which lists active slots only, so an inactive type yields 0
	// whatever generation it had before.
	static u32 generation(s32 type)
	{
		MenupoolDebugEntry e[MENU_TYPE_COUNT];
		const s32 n = menupoolDebugCopyActive(e, MENU_TYPE_COUNT);
		for (s32 i = 0; i < n; i++) {
			if (e[i].type == type) {
				return e[i].generation;
			}
		}
		return 0;
	}
};

extern "C" menudialogdef g_MpArenaMenuDialog;
extern "C" menudialogdef g_SoloMissionPauseMenuDialog;
extern "C" menudialogdef g_NetJoiningDialog;

TEST_F(Menupool, StartRegistersNinetyDefinitionsOfFiftyThreeTypes)
{
	EXPECT_EQ(MENU_TYPE_MP_SETUP, menupoolTypeForDialogdef(&g_MpArenaMenuDialog));
	EXPECT_EQ(MENU_TYPE_SOLO_MISSION_PAUSE, menupoolTypeForDialogdef(&g_SoloMissionPauseMenuDialog));
	EXPECT_EQ(MENU_TYPE_NETWORK_JOINING, menupoolTypeForDialogdef(&g_NetJoiningDialog));
	EXPECT_EQ(MENU_TYPE_NONE, menupoolTypeForDialogdef(nullptr));
	const u32 since = sysLogEntryGetSequence();
	menupoolInit();
	EXPECT_EQ(0, logCount("MENUPOOL: initialised", since)) << "once";

	// 52 is the last type and 53 the first value past it, so both sides of the limit are tried. 0
	// has a name here, although acquire and release refuse it as a type.
	struct Case {
		s32 type;
		const char *name;
	} cases[] = { { 0, "none" }, { 1, "main_menu" }, { 46, "pause_menu" }, { 52, "social_shell" }, { 53, "?" },
		{ -1, "?" }, { 1000, "?" } };
	for (const Case &c : cases) {
		EXPECT_STREQ(c.name, menupoolTypeName(c.type)) << c.type;
	}
}

TEST_F(Menupool, OneInstancePerTypeWithOneGenerationStep)
{
	const u32 g0 = generation(MENU_TYPE_PAUSE_MENU);
	EXPECT_EQ(1, menupoolAcquire(MENU_TYPE_PAUSE_MENU, nullptr, nullptr));
	const u32 g1 = generation(MENU_TYPE_PAUSE_MENU);
	// A second acquire answers 0 and must leave the generation alone; only a fresh activation
	// steps it.
	EXPECT_EQ(0, menupoolAcquire(MENU_TYPE_PAUSE_MENU, nullptr, nullptr));
	EXPECT_EQ(g1, generation(MENU_TYPE_PAUSE_MENU));
	EXPECT_GT(g1, g0);
	EXPECT_EQ(1, menupoolRelease(MENU_TYPE_PAUSE_MENU));
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(0, menupoolRelease(MENU_TYPE_PAUSE_MENU));
	EXPECT_EQ(0u, sysLogEntryGetSequence() - since) << "an inactive release logs nothing";
	EXPECT_EQ(1, menupoolAcquire(MENU_TYPE_PAUSE_MENU, nullptr, nullptr));
	// The generation survives the release, and the release does not step it: if the first acquire
	// gave 7, this one gives 8.
	EXPECT_EQ(g1 + 1, generation(MENU_TYPE_PAUSE_MENU));
	menupoolRelease(MENU_TYPE_PAUSE_MENU);

	for (s32 bad : { 0, 53, -3 }) {
		EXPECT_EQ(-1, menupoolAcquire(bad, nullptr, nullptr)) << bad;
		EXPECT_EQ(-1, menupoolRelease(bad)) << bad;
		EXPECT_EQ(0, menupoolIsActive(bad)) << bad;
	}
}

TEST_F(Menupool, OwnedContextIsPushedAndPoppedSharedOneStays)
{
	EXPECT_EQ(1, menupoolAcquire(MENU_TYPE_ROOM, nullptr, &s_CtxA));
	EXPECT_TRUE(inputCtxIsActive(&s_CtxA));
	// A context already live is shared, not owned.
	EXPECT_EQ(1, menupoolAcquire(MENU_TYPE_MAIN_MENU, nullptr, &s_CtxA));
	// The copy does not follow the order of acquiring: room was taken first, yet main_menu, type
	// 1, is listed before it.
	MenupoolDebugEntry e[4];
	ASSERT_EQ(2, menupoolDebugCopyActive(e, 4));
	EXPECT_STREQ("main_menu", e[0].type_name);
	EXPECT_STREQ("shared/none", e[0].owned_ctx_name);
	EXPECT_STREQ("room", e[1].type_name);
	EXPECT_STREQ("ctx_a", e[1].owned_ctx_name);
	// With two slots active, room for one entry gives 1. A null buffer or a capacity of zero gives
	// 0 instead of the number of active slots.
	EXPECT_EQ(1, menupoolDebugCopyActive(e, 1));
	EXPECT_EQ(0, menupoolDebugCopyActive(nullptr, 4));
	EXPECT_EQ(0, menupoolDebugCopyActive(e, 0));

	menupoolRelease(MENU_TYPE_MAIN_MENU);
	inputCtxEndFrame();
	EXPECT_TRUE(inputCtxIsActive(&s_CtxA)) << "the shared slot leaves the context alone";
	menupoolRelease(MENU_TYPE_ROOM);
	inputCtxEndFrame();
	EXPECT_FALSE(inputCtxIsActive(&s_CtxA)) << "the owner's release pops it (deferred)";

	// An active slot without a context gains one later (attach).
	menupoolAcquire(MENU_TYPE_CHEATS, nullptr, nullptr);
	const u32 since = sysLogEntryGetSequence();
	// The answer stays 0 because the slot was active already, even though the context is pushed
	// now. The slot also becomes its owner, which is why the bulk release below pops ctx_b.
	EXPECT_EQ(0, menupoolAcquire(MENU_TYPE_CHEATS, nullptr, &s_CtxB));
	EXPECT_EQ(1, logCount("MENUPOOL: attached ctx to active cheats gen=", since));
	EXPECT_TRUE(inputCtxIsActive(&s_CtxB));
	menupoolReleaseAll();
	inputCtxEndFrame();
	EXPECT_FALSE(inputCtxIsActive(&s_CtxB));
	EXPECT_EQ(0, menupoolCountActive());
}

TEST_F(Menupool, ByDefinitionAndTheUnregisteredPair)
{
	EXPECT_EQ(1, menupoolAcquireDialog(&g_MpArenaMenuDialog, nullptr));
	EXPECT_EQ(1, menupoolIsDialogActive(&g_MpArenaMenuDialog));
	EXPECT_EQ(1, menupoolIsActive(MENU_TYPE_MP_SETUP));
	EXPECT_EQ(0, menupoolAcquireDialog(&g_MpArenaMenuDialog, nullptr)) << "a second instance is refused";
	EXPECT_EQ(1, menupoolReleaseDialog(&g_MpArenaMenuDialog));

	// Never registered, so it has no type and no slot. Acquire still pushes the context and
	// answers 1, while the active check and the release answer 0. That 0 does not mean nothing
	// happened: the release pops ctx_a all the same.
	static menudialogdef unregistered = {};
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(1, menupoolAcquireDialog(&unregistered, &s_CtxA));
	EXPECT_EQ(1, logCount("without pool dedup", since));
	EXPECT_EQ(0, menupoolIsDialogActive(&unregistered));
	EXPECT_EQ(0, menupoolReleaseDialog(&unregistered));
	inputCtxEndFrame();
	EXPECT_FALSE(inputCtxIsActive(&s_CtxA));
	EXPECT_EQ(1, logCount("MENUPOOL: popped unregistered ctx 'ctx_a' on release", since));

	// Bulk release pops a remembered unregistered context too.
	menupoolAcquireDialog(&unregistered, &s_CtxB);
	menupoolAcquire(MENU_TYPE_MP_SETUP, nullptr, nullptr);
	menupoolReleaseAll();
	inputCtxEndFrame();
	EXPECT_FALSE(inputCtxIsActive(&s_CtxB));
	EXPECT_EQ(1, logCount("MENUPOOL: bulk release also popped unregistered ctx 'ctx_b'", since));
	// The count covers slots only. MP_SETUP makes it 1, and the unregistered ctx_b is reported on
	// its own line.
	EXPECT_EQ(1, logCount("MENUPOOL: released 1 slot(s) (bulk)", since));

	menudialog d = {};
	d.definition = &unregistered;
	EXPECT_EQ(&unregistered, menupoolDialogDef(&d));
	EXPECT_EQ(nullptr, menupoolDialogDef(nullptr));
}

TEST_F(Menupool, WatchdogReleasesLeaksButKeepsScreensOutsideTheStack)
{
	menupoolAcquire(MENU_TYPE_ROOM, nullptr, nullptr);
	menupoolAcquire(MENU_TYPE_MP_SETUP, nullptr, nullptr);
	// Two slots are active with no dialog opened for either. Only mp_setup counts as a leak; room
	// is a screen that is not expected on the legacy stack, so the release below must spare it.
	EXPECT_EQ(1, menupoolCountLegacyStackLeaks());
	const u32 since = sysLogEntryGetSequence();
	menupoolDumpLegacyStackLeaks();
	EXPECT_EQ(1, logCount("MENUPOOL legacy-stack leak: [mp_setup] gen=", since));
	EXPECT_EQ(1, menupoolReleaseLegacyStackLeaks());
	EXPECT_EQ(1, logCount("MENUPOOL: released 1 legacy-stack leak slot(s)", since));
	EXPECT_EQ(0, menupoolIsActive(MENU_TYPE_MP_SETUP));
	EXPECT_EQ(1, menupoolIsActive(MENU_TYPE_ROOM));
	menupoolDumpLegacyStackLeaks();
	EXPECT_EQ(1, logCount("MENUPOOL legacy-stack leak: (none)", since));
	menupoolReleaseAll();
}

TEST_F(Menupool, ReRegistrationMovesTheTypeWithOneWarning)
{
	// A definition of the start: other tests of this program may have taken the registry's spare room.
	menudialogdef *def = &g_MpArenaMenuDialog;
	ASSERT_EQ(MENU_TYPE_MP_SETUP, menupoolTypeForDialogdef(def));
	const u32 since = sysLogEntryGetSequence();
	// Registering the same type again succeeds without a warning; only a change of type is logged.
	EXPECT_EQ(1, menupoolRegisterDialogdef(def, MENU_TYPE_MP_SETUP));
	EXPECT_EQ(0, logCount("re-registered", since));
	EXPECT_EQ(1, menupoolRegisterDialogdef(def, MENU_TYPE_MP_ADVANCED));
	EXPECT_EQ(MENU_TYPE_MP_ADVANCED, menupoolTypeForDialogdef(def));
	EXPECT_EQ(1, logCount("re-registered, mp_setup \xE2\x86\x92 mp_advanced", since));
	// The registry is shared by the whole program, so the original type is put back for tests that
	// look this definition up.
	EXPECT_EQ(1, menupoolRegisterDialogdef(def, MENU_TYPE_MP_SETUP));
	EXPECT_EQ(MENU_TYPE_MP_SETUP, menupoolTypeForDialogdef(def));
	EXPECT_EQ(0, menupoolRegisterDialogdef(nullptr, MENU_TYPE_MP_SETUP));
	EXPECT_EQ(0, menupoolRegisterDialogdef(def, 53));
	// The registry holds 96 (the 91 of the start among them): the 97th is refused.
	static menudialogdef more[MENUPOOL_REGISTRY_MAX];
	s32 added = 0;
	// Each attempt needs an address of its own, since a known definition would be moved and take
	// no room. With 91 entries held, at most 96 - 91 = 5 fit. The loop stops at the first refusal,
	// so more[added] is the refused one.
	while (added < MENUPOOL_REGISTRY_MAX && menupoolRegisterDialogdef(&more[added], MENU_TYPE_CINEMA)) {
		added++;
	}
	EXPECT_LE(added, MENUPOOL_REGISTRY_MAX - 91);
	EXPECT_EQ(MENU_TYPE_NONE, menupoolTypeForDialogdef(&more[added]));
	EXPECT_EQ(1, logCount("MENUPOOL: registry full (cap=96), cannot register cinema", since));
}

} // namespace
