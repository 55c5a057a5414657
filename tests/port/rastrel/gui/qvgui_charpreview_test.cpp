// The model preview on the headless GUI context over the real catalog and
// menu models: character requests (complete bodies, rig checks, default
// heads), model requests by file number and by data handle, the gameplay
// bail, the gun memory's give-up, the render pass's display list, bake, and
// the panel's image area and requests, and the lines of a request repeated
// each frame written once. The gun memory's take and the menu model renderer
// are the test's own (linker wrapping), so a render pass can be read command
// by command.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetprovider.h"
#include "catalogmgr.h"
#include "game/menu.h"
#include "game/menumodel.h"
#include "gbi.h"
#include "gfx_pc.h"
#include "gfx_pc_internal.h"
#include "qvgui_charpreview.h"
#include "system.h"

using namespace guitest;

// The gun memory's diagnostic lines are written only under the program's
// switch, which the log reads once: in place before the first line.
[[maybe_unused]] static const bool s_WeaponDiag = [] {
	static char name[] = "qv_gui_charpreview_test", diag[] = "--debug-weapon-diag";
	static char *argv[] = { name, diag, nullptr };
	sysInitArgs(2, argv);
	return true;
}();

static s32 s_TakeGunMem = 1;
static s32 s_Takes;
static s32 s_ModelRenders;
static s32 s_UseZbufSeen = -1;
static const uintptr_t kModelMark = 0x12345678;

extern "C" s32 __wrap_bgunChangeGunMem(s32 owner)
{
	EXPECT_EQ(1, owner);
	s_Takes++;
	return s_TakeGunMem;
}

extern "C" Gfx *__wrap_menuRenderModel(Gfx *gdl, struct menumodel *m, s32 modeltype)
{
	(void)m;
	s_ModelRenders++;
	s_UseZbufSeen = g_MenuData.usezbuf;
	gdl->words.w0 = (uintptr_t)GBI_RDPPIPESYNC << 24;
	gdl->words.w1 = kModelMark | (uintptr_t)modeltype;
	return gdl + 1;
}

namespace {

/* Multiplayer heads 1..4, bodies 1..4; a body of its own head, a body
 * without a default head. Runtime indices 152 and up are the catalog
 * manager's installed slots, so the complete flag is the test's own. */
void fillCatalog(void)
{
	assetCatalogInit();
	struct {
		const char *id;
		s16 mp;
		const char *rig;
	} heads[] = { { "t:head_human", 1, "human" }, { "t:head_alien", 2, "alien" }, { "t:head_norig", 3, "" },
		{ "t:head_default", 4, "human" } };
	for (const auto &h : heads) {
		asset_entry *e = assetCatalogRegisterHead(h.id, (s16)(160 + h.mp), 0);
		e->mp_index = h.mp;
		catalogSetHeadRigClass(e, h.rig);
	}
	struct {
		const char *id;
		s16 mp, runtime, headnum;
		const char *rig;
		bool complete;
	} bodies[] = { { "t:body_human", 1, 170, 164, "human", false }, { "t:body_whole", 2, 171, 164, "human", true },
		{ "t:body_nohead", 3, 172, 1000, "human", false }, { "t:body_norig", 4, 173, 164, "", false } };
	for (const auto &b : bodies) {
		asset_entry *e = assetCatalogRegisterBody(b.id, b.runtime, 0, b.headnum, 0);
		e->mp_index = b.mp;
		catalogSetBodyRigClass(e, b.rig);
		body_data_t rec = {};
		rec.unk00_01 = b.complete;
		catalogManagerRegisterBody(e->id, &rec);
	}
}

class CharPreview : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		fillCatalog();
		menuStageReset();
		qvguiCharPreviewResetForTests();
		qvguiCharPreviewSetFramebufferForTests(7, 77);
		s_TakeGunMem = 1;
		s_Takes = 0;
		s_ModelRenders = 0;
	}
	void TearDown() override
	{
		qvguiCharPreviewResetForTests();
		qvguiCharPreviewSetFramebufferForTests(-1, 0);
		menuStageClear();
		GuiTest::TearDown();
	}
	menumodel &model(void)
	{
		return g_Menus[0].menumodel;
	}
	/* One panel draw inside a window of its own at 60 Hz. */
	void drawPanel(s32 kind, const char *id1, const char *id2, f32 h, const ModelPreviewOpts *opts)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(640, 480);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::Begin("PreviewPanel");
		qvguiModelPreviewDrawEx(kind, id1, id2, 10.0f, 20.0f, 120.0f, h, opts);
		ImGui::End();
		ImGui::EndFrame();
	}
};

u32 params(u32 body, u32 head)
{
	return body << 24 | head << 16 | 0xffff;
}

TEST_F(CharPreview, CharacterRequestsResolveBodiesHeadsAndRigs)
{
	const struct {
		const char *head, *body;
		u32 headnum, bodynum;
		const char *warning; // null: none
	} cases[] = {
		{ "t:head_human", "t:body_human", 1, 1, nullptr },
		// A complete body carries its own head whatever is asked.
		{ "t:head_alien", "t:body_whole", 0, 2, nullptr },
		{ "t:head_human", "t:body_whole", 0, 2, nullptr },
		{ "t:head_alien", "t:body_human", 4, 1,
			"qvgui_charpreview: rig mismatch body='t:body_human' (rig='human') vs head='t:head_alien' (rig='alien'); "
			"falling back to body default head 't:head_default'" },
		{ "t:head_norig", "t:body_human", 4, 1, "(rig='(empty)'); falling back to body default head 't:head_default'" },
		{ "t:head_human", "t:body_norig", 4, 4, "body='t:body_norig' (rig='(empty)')" },
		// No default head to fall back on: head number 0.
		{ "t:head_alien", "t:body_nohead", 0, 3, "falling back to body default head '(none)'" },
		{ "t:head_human", "t:missing", 1, 0,
			"qvgui_charpreview: body resolve failed id='t:missing' (entry=(nil) type=-1 mp_index=-1)" },
		{ "t:body_human", "t:body_human", 0, 1, "qvgui_charpreview: head resolve failed id='t:body_human'" },
		{ "", "", 0, 0, nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.head) + " on " + c.body);
		qvguiCharPreviewResetForTests();
		model() = {};
		const u32 since = sysLogEntryGetSequence();
		qvguiCharPreviewSetRotY(0.75f);
		qvguiCharPreviewRequest(c.head, c.body);
		const QvguiCharPreviewProbe p = qvguiCharPreviewProbe();
		EXPECT_EQ(1, p.requested);
		EXPECT_EQ(QVGUI_PREVIEW_CHARACTER, p.type);
		EXPECT_EQ(c.headnum, p.headnum);
		EXPECT_EQ(c.bodynum, p.bodynum);
		EXPECT_EQ(params(c.bodynum, c.headnum), model().newparams);
		EXPECT_FLOAT_EQ(0.75f, model().curroty);
		EXPECT_FLOAT_EQ(0.75f, model().newroty);
		EXPECT_FLOAT_EQ(185.0f, model().zoom);
		if (c.warning) {
			EXPECT_EQ(1, logCount(c.warning, since));
		} else {
			EXPECT_EQ(0, logCount("mismatch", since));
			EXPECT_EQ(0, logCount("resolve failed", since));
		}
		char line[160];
		snprintf(line, sizeof(line), "-> headnum=%u bodynum=%u params=0x%08x", c.headnum, c.bodynum,
			params(c.bodynum, c.headnum));
		EXPECT_EQ(1, logCount(line, since));
	}
}

// A screen asks every frame: each line of a request is written once, again when the request changes, and again
// when what the same request resolves to changes.
TEST_F(CharPreview, ARequestRepeatedEachFrameWritesItsLinesOnce)
{
	asset_entry *byFile = assetCatalogRegister("t:weapon_file", ASSET_WEAPON);
	byFile->source_filenum = 321;
	const struct {
		s32 type;
		const char *id1, *id2;
		std::vector<const char *> lines;
	} cases[] = {
		{ QVGUI_PREVIEW_CHARACTER, "", "t:body_human",
			{ "qvgui_charpreview: request character head_id='' body_id='t:body_human' -> headnum=0 bodynum=1" } },
		{ QVGUI_PREVIEW_CHARACTER, "t:head_human", "t:missing",
			{ "qvgui_charpreview: body resolve failed id='t:missing'", "request character head_id='t:head_human' "
																	  "body_id='t:missing' -> headnum=1 bodynum=0" } },
		{ QVGUI_PREVIEW_CHARACTER, "t:nohead", "t:body_human",
			{ "qvgui_charpreview: head resolve failed id='t:nohead'", "body_id='t:body_human' -> headnum=0 bodynum=1" } },
		{ QVGUI_PREVIEW_CHARACTER, "t:head_alien", "t:body_human",
			{ "qvgui_charpreview: rig mismatch body='t:body_human'", "-> headnum=4 bodynum=1" } },
		{ QVGUI_PREVIEW_WEAPON, "t:no_weapon", nullptr,
			{ "qvgui_charpreview: request non-character resolve failed type=1 id='t:no_weapon'" } },
		{ QVGUI_PREVIEW_WEAPON, "t:weapon_file", nullptr,
			{ "qvgui_charpreview: request non-character type=1 id='t:weapon_file' filenum=321" } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.id1) + " / " + (c.id2 ? c.id2 : "-"));
		for (s32 round = 0; round < 2; round++) {
			const u32 since = sysLogEntryGetSequence();
			for (s32 frame = 0; frame < 5; frame++) {
				qvguiCharPreviewSetRotY(0.1f * (f32)frame);
				qvguiCharPreviewRequestEx(c.type, c.id1, c.id2);
			}
			for (const char *line : c.lines) {
				EXPECT_EQ(1, logCount(line, since)) << line << " round " << round;
			}
			EXPECT_EQ((s32)c.lines.size(), logCount("qvgui_charpreview: ", since)) << "round " << round;
			// Another request in between: the first is written again when it comes back.
			qvguiCharPreviewRequestEx(QVGUI_PREVIEW_CHARACTER, "t:head_human", "t:body_whole");
		}
	}
	// Every frame still submits its request with that frame's turn.
	qvguiCharPreviewSetRotY(1.25f);
	qvguiCharPreviewRequest("", "t:body_human");
	EXPECT_FLOAT_EQ(1.25f, model().newroty);
	EXPECT_EQ(params(1, 0), model().newparams);

	// The same request resolving to something else (the body installed meanwhile) is written again.
	u32 since = sysLogEntryGetSequence();
	qvguiCharPreviewRequest("t:head_human", "t:late_body");
	qvguiCharPreviewRequest("t:head_human", "t:late_body");
	asset_entry *late = assetCatalogRegisterBody("t:late_body", 174, 0, 164, 0);
	late->mp_index = 5;
	catalogSetBodyRigClass(late, "human");
	qvguiCharPreviewRequest("t:head_human", "t:late_body");
	qvguiCharPreviewRequest("t:head_human", "t:late_body");
	EXPECT_EQ(1, logCount("body resolve failed id='t:late_body'", since));
	EXPECT_EQ(1, logCount("body_id='t:late_body' -> headnum=1 bodynum=0", since));
	EXPECT_EQ(1, logCount("body_id='t:late_body' -> headnum=1 bodynum=5", since));
	EXPECT_EQ(params(5, 1), model().newparams);
}

TEST_F(CharPreview, AnotherMenuPlayersRequestGoesToTheModelTheRenderPassDraws)
{
	for (s32 player : { 2, 7, 9, -1 }) {
		qvguiCharPreviewResetForTests();
		model() = {};
		g_Menus[2].menumodel = {};
		g_MpPlayerNum = player;
		qvguiCharPreviewRequest("t:head_human", "t:body_human");
		EXPECT_EQ(params(1, 1), model().newparams) << player;
		EXPECT_EQ(0u, g_Menus[2].menumodel.newparams) << player;
	}
	g_MpPlayerNum = 0;
}

TEST_F(CharPreview, ModelsAreRequestedByFileNumberOrByHandleWithKeyFFFE)
{
	asset_entry *byFile = assetCatalogRegister("t:weapon_file", ASSET_WEAPON);
	byFile->source_filenum = 321;
	asset_entry *byHandle = assetCatalogRegister("t:weapon_handle", ASSET_WEAPON);
	byHandle->source_filenum = -1;
	byHandle->source.primary = romProviderHandle(55);
	asset_entry *neither = assetCatalogRegister("t:prop_none", ASSET_PROP);
	neither->source_filenum = 0;

	model().zoom = 3.0f;
	u32 since = sysLogEntryGetSequence();
	qvguiCharPreviewRequestEx(QVGUI_PREVIEW_WEAPON, "t:weapon_file", nullptr);
	EXPECT_EQ(1, logCount("qvgui_charpreview: request non-character type=1 id='t:weapon_file' filenum=321", since));
	EXPECT_EQ(321u, model().newparams);
	EXPECT_EQ(321u, qvguiCharPreviewProbe().filenum);
	EXPECT_FLOAT_EQ(3.0f, model().zoom); // weapons keep their zoom

	since = sysLogEntryGetSequence();
	qvguiCharPreviewRequestEx(QVGUI_PREVIEW_WEAPON, "t:weapon_handle", nullptr);
	EXPECT_EQ(1, logCount("request non-character type=1 id='t:weapon_handle' filenum=65534", since));
	EXPECT_EQ(0xfffeu, model().newparams);
	EXPECT_EQ(0xfffe, model().newhandle_filenum);
	EXPECT_EQ(55, romProviderFilenum(model().newhandle));
	EXPECT_EQ(1, qvguiCharPreviewProbe().requested);

	// A vehicle or prop takes the preview's zoom.
	qvguiCharPreviewRequestEx(QVGUI_PREVIEW_VEHICLE, "t:weapon_file", nullptr);
	EXPECT_FLOAT_EQ(185.0f, model().zoom);

	qvguiCharPreviewResetForTests();
	model() = {};
	since = sysLogEntryGetSequence();
	qvguiCharPreviewRequestEx(QVGUI_PREVIEW_PROP, "t:prop_none", nullptr);
	qvguiCharPreviewRequestEx(QVGUI_PREVIEW_PROP, "", nullptr);
	EXPECT_EQ(1, logCount("qvgui_charpreview: request non-character resolve failed type=3 id='t:prop_none'", since));
	EXPECT_EQ(1, logCount("qvgui_charpreview: request non-character resolve failed type=3 id=''", since));
	// A file number of 0, or a handle without a provider or key, asks for nothing.
	qvguiCharPreviewRequestFilenum(QVGUI_PREVIEW_PROP, 0);
	qvguiCharPreviewRequestHandle(QVGUI_PREVIEW_PROP, asset_data_handle_t{}, 0xfffe);
	qvguiCharPreviewRequestHandle(QVGUI_PREVIEW_PROP, romProviderHandle(55), 0);
	EXPECT_EQ(0, qvguiCharPreviewProbe().requested);
	EXPECT_EQ(0u, model().newparams);
}

TEST_F(CharPreview, GameplayOwningTheGunMemoryDropsRequestsAndRenders)
{
	player &p = *g_Vars.players[0];
	p.haschrbody = 1;
	model().newparams = 0x1234;
	u32 since = sysLogEntryGetSequence();
	qvguiCharPreviewRequest("t:head_human", "t:body_human");
	EXPECT_EQ(1, logCount("LOG.WPN.DIAG: charpreview GAMEPLAY-BAIL source=request haschrbody=1 qvgui=0 menu=0 mp=0 -- "
						  "request dropped to avoid master-loader race",
				  since));
	EXPECT_EQ(0, qvguiCharPreviewProbe().requested);
	EXPECT_EQ(0u, model().newparams);

	// Pending before gameplay took the body: the render pass drops it and draws nothing.
	p.haschrbody = 0;
	qvguiCharPreviewRequest("t:head_human", "t:body_human");
	ASSERT_EQ(1, qvguiCharPreviewProbe().requested);
	p.haschrbody = 1;
	g_Vars.normmplayerisrunning = 1;
	since = sysLogEntryGetSequence();
	Gfx list[64];
	EXPECT_EQ(list, qvguiCharPreviewRenderGBI(list, nullptr));
	g_Vars.normmplayerisrunning = 0;
	EXPECT_EQ(1, logCount("GAMEPLAY-BAIL source=render haschrbody=1 qvgui=0 menu=0 mp=1", since));
	EXPECT_EQ(0, qvguiCharPreviewProbe().requested);
	EXPECT_EQ(0, qvguiCharPreviewProbe().ready);
	EXPECT_EQ(0, s_Takes);
	EXPECT_EQ(0, qvguiCharPreviewNeedsMenuModel());
}

TEST_F(CharPreview, ThirtyFailedTakesKeepTheRequestAndTheThirtyFirstGivesItUp)
{
	s_TakeGunMem = 0;
	qvguiCharPreviewRequest("t:head_human", "t:body_human");
	const u32 since = sysLogEntryGetSequence();
	Gfx list[64];
	for (s32 i = 1; i <= 30; i++) {
		qvguiCharPreviewRenderGBI(list, nullptr);
		ASSERT_EQ(1, qvguiCharPreviewProbe().requested) << i;
		ASSERT_EQ(i, qvguiCharPreviewProbe().acquireFailures);
	}
	// The menu model renderer still ran each pass (still loading: curparams 0), on the normal list.
	EXPECT_EQ(30, s_ModelRenders);
	EXPECT_EQ(1, qvguiCharPreviewNeedsMenuModel());
	EXPECT_EQ(0, logCount("ACQUIRE-GIVE-UP", since));
	EXPECT_EQ(list, qvguiCharPreviewRenderGBI(list, nullptr));
	EXPECT_EQ(1, logCount("LOG.WPN.DIAG: charpreview ACQUIRE-GIVE-UP retries=31 -- pool contention; preview request "
						  "dropped",
				  since));
	EXPECT_EQ(0, qvguiCharPreviewProbe().requested);
	EXPECT_EQ(0, qvguiCharPreviewProbe().acquireFailures);
	EXPECT_EQ(30, s_ModelRenders);
	EXPECT_EQ(31, s_Takes);

	// A take that succeeds resets the count and hands the pool to menu 0's model.
	qvguiCharPreviewRequest("t:head_human", "t:body_human");
	qvguiCharPreviewRenderGBI(list, nullptr);
	s_TakeGunMem = 1;
	qvguiCharPreviewRenderGBI(list, nullptr);
	EXPECT_EQ(0, qvguiCharPreviewProbe().acquireFailures);
	EXPECT_NE(nullptr, model().allocstart);
	EXPECT_EQ(bgunCalculateGunMemCapacity(), model().alloclen);
}

TEST_F(CharPreview, RenderPassDrawsIntoThePreviewFramebufferAndRestoresTheView)
{
	qvguiCharPreviewSetRotY(0.5f);
	qvguiCharPreviewSetAspect(2.0f);
	qvguiCharPreviewRequest("t:head_human", "t:body_human");
	static u8 pool[16];
	model().allocstart = pool;
	model().curparams = params(1, 1);
	g_MenuScissorX1 = 11;
	g_MenuScissorX2 = 22;
	g_MenuScissorY1 = 33;
	g_MenuScissorY2 = 44;
	const s16 vw = viGetViewWidth(), vh = viGetViewHeight();
	const f32 aspect = viGetAspect();
	Vp *pvp = viGetCurrentPlayerViewport();
	ASSERT_NE(nullptr, pvp);
	pvp->vp.vscale[0] = 99;

	const u32 since = sysLogEntryGetSequence();
	Gfx list[64] = {};
	Gfx *end = qvguiCharPreviewRenderGBI(list, nullptr);
	ASSERT_EQ(list + 9, end);
	auto op = [&](s32 i) { return (u32)(list[i].words.w0 >> 24); };
	EXPECT_EQ((u32)GBI_SETFRAMEBUFFER_EXT, op(0));
	EXPECT_EQ(7u, list[0].words.w1);
	EXPECT_EQ(0x03800010u, list[1].words.w0);
	const Vp *vp = (const Vp *)list[1].words.w1;
	for (s32 i = 0; i < 4; i++) {
		const s16 want[4] = { 1024, 1024, 511, 0 };
		EXPECT_EQ(want[i], vp->vp.vscale[i]);
		EXPECT_EQ(want[i], vp->vp.vtrans[i]);
	}
	EXPECT_EQ((uintptr_t)GBI_SETSCISSOR << 24, list[2].words.w0);
	EXPECT_EQ((uintptr_t)2048 << 12 | 2048, list[2].words.w1);
	EXPECT_EQ((u32)GBI_SETGEOMETRYMODE, op(3));
	EXPECT_EQ((uintptr_t)GBI_G_ZBUFFER, list[3].words.w1);
	EXPECT_EQ(kModelMark | 0, list[4].words.w1); // mode 0 for characters
	EXPECT_EQ((u32)GBI_CLEARGEOMETRYMODE, op(5));
	EXPECT_EQ((u32)GBI_SETFRAMEBUFFER_EXT, op(6));
	EXPECT_EQ(0u, list[6].words.w1);
	EXPECT_EQ((uintptr_t)GBI_SETSCISSOR << 24, list[7].words.w0);
	EXPECT_EQ((uintptr_t)(viGetWidth() * 4) << 12 | (uintptr_t)(viGetHeight() * 4), list[7].words.w1);
	EXPECT_EQ(0x03800010u, list[8].words.w0);
	EXPECT_EQ((uintptr_t)pvp, list[8].words.w1);
	EXPECT_EQ(99, pvp->vp.vscale[0]);
	EXPECT_EQ(240, model().zoomtimer60);
	EXPECT_EQ(11, g_MenuScissorX1);
	EXPECT_EQ(44, g_MenuScissorY2);
	EXPECT_EQ(vw, viGetViewWidth());
	EXPECT_EQ(vh, viGetViewHeight());
	EXPECT_FLOAT_EQ(aspect, viGetAspect());
	// No body model came of it: the warning, and the (black) render counts as done.
	EXPECT_EQ(1, logCount("PREVIEW.FBO.BLACK: type=0 head=1 body=1 file=0x00000000 params=0x0101ffff -- model render "
						  "skipped, FBO will display black",
				  since));
	EXPECT_EQ(1, qvguiCharPreviewIsReady());
	EXPECT_EQ(77u, qvguiCharPreviewGetTextureId());
	EXPECT_EQ(0, qvguiCharPreviewProbe().requested);

	// One render a frame: the stage's own hook then finds nothing pending.
	EXPECT_EQ(list, qvguiCharPreviewRenderDirect(list));

	// A bake consumes the render: the second gives 0 (here the first too, without GL).
	qvguiCharPreviewBakeToTexture();
	EXPECT_EQ(0, qvguiCharPreviewIsReady());
	EXPECT_EQ(0u, qvguiCharPreviewGetTextureId());
	EXPECT_EQ(0u, qvguiCharPreviewBakeToTexture());
}

// The menus' one-shot z-buffer preparation (set after their HUD piece) clips to the screen buffer: the pass
// draws its model without it and leaves it for the menus' next model, whatever it was.
TEST_F(CharPreview, RenderPassLeavesTheMenusZbufferPreparationToTheirNextModel)
{
	static u8 pool[16];
	for (const u8 usezbuf : { 1, 0 }) {
		SCOPED_TRACE(usezbuf);
		qvguiCharPreviewRequest("t:head_human", "t:body_human");
		model().allocstart = pool;
		model().curparams = params(1, 1);
		g_MenuData.usezbuf = usezbuf;
		s_UseZbufSeen = -1;
		Gfx list[64] = {};
		qvguiCharPreviewRenderGBI(list, nullptr);
		EXPECT_EQ(0, s_UseZbufSeen);
		EXPECT_EQ(usezbuf, g_MenuData.usezbuf);
	}
	g_MenuData.usezbuf = 0;
}

TEST_F(CharPreview, SkinCaptureWaitsThreeRenderPasses)
{
	const u32 since = sysLogEntryGetSequence();
	qvguiCharPreviewRequestSkinCapture();
	EXPECT_EQ(1, logCount("skin_capture: capture requested, waiting 3 frames", since));
	EXPECT_EQ(1, qvguiCharPreviewNeedsMenuModel());
	Gfx list[64];
	for (s32 pass = 1; pass <= 3; pass++) {
		qvguiCharPreviewRequest("t:head_human", "t:body_human");
		qvguiCharPreviewRenderGBI(list, nullptr);
		EXPECT_EQ(pass < 3 ? 1 : 2, qvguiCharPreviewProbe().skinCaptureState) << pass;
	}
	EXPECT_EQ(1, logCount("skin_capture: delay elapsed, capture pass active", since));
	// Nothing drawn into the framebuffer: the poll waits; nothing to read.
	qvguiCharPreviewSkinCapturePoll();
	s32 w = -1, h = -1;
	EXPECT_EQ(nullptr, qvguiCharPreviewSkinCaptureGetPixels(&w, &h));
	EXPECT_EQ(0, w);
	EXPECT_EQ(0, h);
	qvguiCharPreviewSkinCaptureConsume();
	EXPECT_EQ(0, qvguiCharPreviewProbe().skinCaptureState);
	// Only the request (still loading) keeps the menu model busy now.
	EXPECT_EQ(1, qvguiCharPreviewProbe().requested);
	qvguiCharPreviewResetForTests();
	EXPECT_EQ(0, qvguiCharPreviewNeedsMenuModel());
}

/* Takes a capture to its active pass (three render passes), then has the renderer pick a texture of w x h. */
void captureTexture(u32 tex, s32 w, s32 h)
{
	qvguiCharPreviewRequestSkinCapture();
	Gfx list[64];
	for (s32 pass = 0; pass < 3; pass++) {
		qvguiCharPreviewRequest("t:head_human", "t:body_human");
		qvguiCharPreviewRenderGBI(list, nullptr);
	}
	ASSERT_EQ(2, qvguiCharPreviewProbe().skinCaptureState);
	gfx_skin_capture_begin_pass();
	skinCaptureObserveCandidate(tex, w, h, 0, 3, 0);
	gfx_skin_capture_end_pass();
	ASSERT_TRUE(gfxSkinCaptureIsComplete());
}

TEST_F(CharPreview, SkinReadbackIsSizedInSixtyFourBitsAndCapped)
{
	// 65536 x 65536 x 4 is 0 in 32 bits: a buffer of no size would be written
	// 16 GiB. Both sizes end in state 0 with the warning and no pixels.
	for (s32 side : { 65536, 8192 }) {
		captureTexture(91, side, side);
		const u32 since = sysLogEntryGetSequence();
		qvguiCharPreviewSkinCapturePoll();
		char line[96];
		snprintf(line, sizeof(line), "skin_capture: malloc failed for %dx%d readback", side, side);
		EXPECT_EQ(1, logCount(line, since)) << side;
		EXPECT_EQ(0, qvguiCharPreviewProbe().skinCaptureState);
		EXPECT_FALSE(gfxSkinCaptureIsComplete()) << "the renderer's capture is cleared";
		EXPECT_EQ(nullptr, qvguiCharPreviewSkinCaptureGetPixels(nullptr, nullptr));
	}
	// A size the cap allows, but no GL to read it with (headless): no pixels
	// are claimed (the read-back itself is the Xvfb test's).
	captureTexture(92, 64, 32);
	const u32 since = sysLogEntryGetSequence();
	qvguiCharPreviewSkinCapturePoll();
	EXPECT_EQ(1, logCount("skin_capture: invalid capture result tex=92 size=64x32", since));
	EXPECT_EQ(0, logCount("readback complete", since));
	EXPECT_EQ(0, qvguiCharPreviewSkinCaptureReady());
	s32 w = -1, h = -1;
	EXPECT_EQ(nullptr, qvguiCharPreviewSkinCaptureGetPixels(&w, &h));
	EXPECT_EQ(0, w);
	EXPECT_EQ(0, h);
}

TEST_F(CharPreview, AspectOutsideItsRangeBecomesOne)
{
	const struct {
		f32 in, out;
	} cases[] = { { 0.05f, 1.0f }, { 0.051f, 0.051f }, { 20.0f, 20.0f }, { 20.5f, 1.0f }, { -3.0f, 1.0f } };
	for (const auto &c : cases) {
		qvguiCharPreviewSetAspect(c.in);
		EXPECT_FLOAT_EQ(c.out, qvguiCharPreviewProbe().aspect) << c.in;
	}
	s32 w = 0;
	qvguiCharPreviewGetSize(&w, nullptr);
	EXPECT_EQ(512, w);
}

TEST_F(CharPreview, PanelImageAreaLeavesRoomForTheNames)
{
	const struct {
		s32 body, head;
		f32 h, imageH;
	} cases[] = { { 1, 1, 100.0f, 66.0f }, { 1, 0, 100.0f, 80.0f }, { 0, 1, 100.0f, 82.0f }, { 0, 0, 100.0f, 96.0f },
		{ 1, 1, 34.0f, 0.0f } };
	frame();
	for (const auto &c : cases) {
		ModelPreviewOpts o = qvguiModelPreviewDefaultOpts();
		o.showBodyName = c.body;
		o.showHeadName = c.head;
		o.idleRotation = 0;
		qvguiModelPreviewInvalidate();
		drawPanel(QVGUI_MP_CHARACTER, "t:head_human", "t:body_human", c.h, &o);
		const QvguiCharPreviewProbe p = qvguiCharPreviewProbe();
		EXPECT_FLOAT_EQ(12.0f, p.imageX);
		EXPECT_FLOAT_EQ(22.0f, p.imageY);
		EXPECT_FLOAT_EQ(116.0f, p.imageW);
		EXPECT_FLOAT_EQ(c.imageH, p.imageH) << c.body << c.head << " " << c.h;
		EXPECT_FLOAT_EQ(c.imageH > 0.5f ? 116.0f / c.imageH : 1.0f, p.aspect);
	}
}

TEST_F(CharPreview, PanelRequestsOnChangesAndEveryFrameWhileTurning)
{
	frame();
	ModelPreviewOpts still = qvguiModelPreviewDefaultOpts();
	still.idleRotation = 0;
	u32 since = sysLogEntryGetSequence();
	for (s32 i = 0; i < 3; i++) {
		drawPanel(QVGUI_MP_CHARACTER, "t:head_human", "t:body_human", 100.0f, &still);
	}
	EXPECT_EQ(1, logCount("qvgui_charpreview: request character", since));
	drawPanel(QVGUI_MP_CHARACTER, "t:head_alien", "t:body_human", 100.0f, &still);
	drawPanel(QVGUI_MP_WEAPON, "t:head_alien", nullptr, 100.0f, &still);
	EXPECT_EQ(2, logCount("qvgui_charpreview: request character", since));
	EXPECT_EQ(1, logCount("request non-character resolve failed type=1 id='t:head_alien'", since));

	qvguiModelPreviewInvalidate();
	since = sysLogEntryGetSequence();
	const ModelPreviewOpts turning = qvguiModelPreviewDefaultOpts();
	for (s32 i = 0; i < 4; i++) {
		drawPanel(QVGUI_MP_CHARACTER, "t:head_human", "t:body_human", 100.0f, &turning);
		// Each frame's request carries that frame's turn; its line is written once.
		EXPECT_FLOAT_EQ(qvguiCharPreviewProbe().idleAngle, model().newroty) << i;
		EXPECT_EQ(1, qvguiCharPreviewProbe().requested) << i;
	}
	EXPECT_EQ(1, logCount("qvgui_charpreview: request character", since));
	EXPECT_NEAR(3 * 0.3f / 60.0f, qvguiCharPreviewProbe().idleAngle, 1e-5f);
	EXPECT_NEAR(3 * 0.3f / 60.0f, qvguiCharPreviewProbe().rotY, 1e-5f);
	EXPECT_NEAR(3 * 0.3f / 60.0f, model().newroty, 1e-5f);
}

} // namespace
