// Menu model previews drawn through the real loader with an empty catalog
// and a test provider: the one-frame delay, requests that are absorbed,
// drops that warn once and are not retried, handle requests resolved through
// their handle, models larger than their area, and the memory hold-back
// after the menus have given the gun memory back.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "assetprovider.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menumodel.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "stage_heap_fixture.h"

namespace {

s32 s_ProviderSize;

s32 providerSize(const asset_provider_t *p, asset_data_handle_t h)
{
	(void)p;
	(void)h;
	return s_ProviderSize;
}

const asset_provider_t kProvider = {"test", providerSize, nullptr, nullptr, nullptr};

class MenuModel : public qvtest::StageHeapTest {
protected:
	alignas(64) static inline u8 s_Area[0x8000];
	std::vector<Gfx> buf = std::vector<Gfx>(4096);
	menumodel m{};

	void SetUp() override
	{
		StageHeapTest::SetUp();
		gfxReset();
		viSetSize(320, 240);
		memset(&g_MenuData, 0, sizeof(g_MenuData));
		g_Vars.stagenum = 0x26; /* the area comes from the reset here */
		menuResetModel(&m, sizeof(s_Area), 0);
		m.allocstart = s_Area;
		m.newparams = 0;
		s_ProviderSize = 0;
	}
	Gfx *draw(s32 type = 0) { return menuRenderModel(buf.data(), &m, type); }
	asset_data_handle_t handle()
	{
		asset_data_handle_t h = menuNullModelHandle();
		h.provider = &kProvider;
		return h;
	}
};

TEST_F(MenuModel, NewRequestWaitsAFrameThenAMissingBodyWarnsOnce)
{
	LogMark mark;
	m.newparams = 0x80000000u | 5u << 10 | 3u;
	EXPECT_EQ(draw(), buf.data());
	EXPECT_EQ(m.loaddelay, 1);
	EXPECT_EQ(m.curparams, 0u);
	EXPECT_EQ(mark.count("menuRenderModel"), 0u) << "nothing is loaded on the first frame";

	EXPECT_EQ(draw(), buf.data());
	EXPECT_EQ(mark.count("cannot resolve body catalog entry (bodynum=5)"), 1u);
	EXPECT_EQ(m.curparams, 0x80000000u | 5u << 10 | 3u);
	EXPECT_EQ(m.newparams, 0u);
	EXPECT_EQ(m.bodymodeldef, nullptr);
	EXPECT_EQ(m.curhandle_filenum, -1);

	// The same request again is absorbed: no reload, no second warning.
	m.newparams = m.curparams;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(draw(), buf.data());
	}
	EXPECT_EQ(m.newparams, 0u);
	EXPECT_EQ(mark.count("cannot resolve body catalog entry"), 1u);
}

TEST_F(MenuModel, HandleRequestsResolveThroughTheirHandleAndOversizedModelsAreRefused)
{
	struct Case {
		s32 filenum;
		bool withhandle;
		s32 size;
		const char *warning;
	} cases[] = {
		{0, true, 0x100000, "needs 1064960 bytes but the preview area holds 32768"},
		{0x1234, false, 0, "CATALOG.MISS: menu raw model filenum=0x1234 has no provider handle"},
	};
	for (const Case &k : cases) {
		LogMark mark;
		s_ProviderSize = k.size;
		menuSetModelFileHandle(&m, k.filenum, k.withhandle ? handle() : menuNullModelHandle());
		draw();
		draw();
		draw();
		EXPECT_EQ(mark.count(k.warning), 1u) << k.filenum;
		EXPECT_EQ(mark.count("CATALOG.MISS"), k.withhandle ? 0u : 1u) << k.filenum;
		EXPECT_EQ(m.bodymodeldef, nullptr);
		EXPECT_EQ(m.curhandle.provider, nullptr);
	}
}

TEST_F(MenuModel, ReleasedGunMemoryHoldsBackTheMenuPreviewButNotTheHudPiece)
{
	g_Vars.stagenum = 0x30;
	m.allocstart = nullptr;
	g_MenuData.gunmemreleased = 1;
	m.newparams = 601;
	draw(0);
	EXPECT_EQ(m.allocstart, nullptr) << "no memory claimed";
	EXPECT_EQ(m.loaddelay, 0);

	draw(1);
	ASSERT_NE(m.allocstart, nullptr);
	EXPECT_EQ(m.allocstart, bgunGetGunMem());
	EXPECT_EQ(m.alloclen, bgunCalculateGunMemCapacity());
	EXPECT_EQ(m.loaddelay, 1);
}

} // namespace
