// The gun memory's worst frame of a weapon change (hand, a 60 KB gun model
// and its cartridge read from files through the catalog, one master-load
// step per frame) as a share of the 16.7 ms frame, goal at most 25 %; and
// the placement and render of two shown guns per frame, goal at most 2 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "assetcatalog.h"
#include "bench_quiet.h"
#include "frame_budget.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/bgun_place.h"
#include "game/bgun_render.h"
#include "game/player.h"
#include "gunmem_fixture.h"
#include "lib/vars.h"
#include "weapon_fixture.h"

namespace {

constexpr s32 GUN = WEAPON_RADUVU2;
constexpr s32 GUN2 = WEAPON_DORAVE4;

weaponfix::Set &s_start()
{
	// Static because the returned reference, and the pointer handed to preparePlayer, are used
	// after this call; both benchmarks share the one set.
	static weaponfix::Set set;
	weaponfix::startPlayers(1);
	setCurrentPlayerNum(0);
	weaponfix::preparePlayer(&set);
	set.gun(GUN, 1, 0x20000 | 0x40 | 0x20).hi_model = gunmemfix::GUN_FILE;
	set.gun(GUN2, 1, 0x20000 | 0x40).hi_model = gunmemfix::GUN2_FILE;
	assetCatalogInit();
	// The size without an argument is subtracted from 60 KB (61,440 bytes) to get the argument for
	// the big models. The subtraction is unsigned, so the base model must stay below that size.
	const size_t base = gunmemfix::gunModel().size();
	gunmemfix::registerModel("b:gun", gunmemfix::GUN_FILE, gunmemfix::gunModel(60 * 1024 - base));
	gunmemfix::registerModel("b:gun2", gunmemfix::GUN2_FILE, gunmemfix::gunModel(60 * 1024 - base));
	gunmemfix::registerModel("b:hand", gunmemfix::HAND_FILE, gunmemfix::plainModel());
	gunmemfix::registerModel("b:cart", 89, gunmemfix::plainModel());
	gunmemfix::g_HandFile = gunmemfix::HAND_FILE;
	bgunReset();
	player *p = g_Vars.currentplayer;
	p->haschrbody = 0;
	for (hand &h : p->hands) {
		h.damplook = {{{0, 0, -1}}};
		h.dampup = {{{0, 1, 0}}};
		h.inuse = 1;
	}
	g_Vars.lvupdate240 = 8;
	g_Vars.lvupdate60freal = 1.0f;
	return set;
}

// Puts the same weapon in the gun control and both hands. The number is narrowed to s8 in one and
// u8 in the other, so the two agree only for 0 to 127.
void s_hold(s32 weaponnum)
{
	player *p = g_Vars.currentplayer;
	p->gunctrl.weaponnum = (s8)weaponnum;
	p->hands[0].gset.weaponnum = p->hands[1].gset.weaponnum = (u8)weaponnum;
}

void BM_WeaponChangeWorstFrame(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	s_start();
	double worst = 0, sumworst = 0;
	s64 frames = 0, changes = 0;
	s32 next = GUN;
	for (auto _ : state) {
		s_hold(next);
		bgunSetGunMemWeapon(next);
		double slowest = 0;
		// One master-load step stands for one frame, and each is timed alone. The cap of 60 steps
		// ends a change that never completes, which the check below then reports.
		for (s32 i = 0; i < 60 && bgunGetGunMemType() != next; i++) {
			const auto t0 = std::chrono::steady_clock::now();
			bgunTickMasterLoad();
			slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
			frames++;
		}
		if (bgunGetGunMemType() != next) {
			state.SkipWithError("the weapon change did not finish");
			break;
		}
		worst = std::max(worst, slowest);
		sumworst += slowest;
		changes++;
		state.SetIterationTime(slowest);
		// Alternating the two guns keeps every pass a real change: asking for the gun already
		// loaded would leave the step loop at once, with a time of 0.
		next = next == GUN ? GUN2 : GUN;
	}
	state.counters["frames/change"] = changes ? (double)frames / (double)changes : 0;
	// The slowest frame of any one change (disk and scheduler spikes included), beside the mean.
	state.counters["max ms"] = worst * 1000.0;
	// Reports the mean of the per-change slowest steps, not the single worst. The label is also
	// input: share() reads "limit 25 %" from it as a goal of 0.25. A mean of 2 ms gives 12 % of
	// the frame.
	framebudget::share(state, "weapon change, slowest frame of a change (60 KB model read, limit 25 %)",
		changes ? sumworst / (double)changes : 0);
	// The library may call this function several times with growing iteration counts, and each
	// call registers the models again through s_start.
	gunmemfix::clearModels();
	weaponfix::g_Set = nullptr;
}

void BM_PlaceAndRenderTwoGuns(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	s_start();
	s_hold(GUN);
	bgunSetGunMemWeapon(GUN);
	// Loading is finished before the timed loop, so its steps don't count towards placing and
	// rendering.
	for (s32 i = 0; i < 60 && bgunGetGunMemType() != GUN; i++) {
		bgunTickMasterLoad();
	}
	double total = 0;
	s64 frames = 0, shown = 0;
	static Gfx s_list[1 << 14];
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		g_Vars.lvframenum++;
		bgunTickGameplay2();
		// Each frame writes from the start of the list again, so its size has to hold one frame,
		// not the whole run.
		Gfx *gdl = s_list;
		bgunRender(&gdl);
		const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		// Counted after dt is taken, so it adds nothing to the figure; with both hands visible in
		// every frame the counter reads 2.
		for (const hand &h : g_Vars.currentplayer->hands) {
			shown += h.visible;
		}
		total += dt;
		frames++;
		state.SetIterationTime(dt);
	}
	state.counters["guns shown/frame"] = frames ? (double)shown / (double)frames : 0;
	framebudget::share(state, "bgunTickGameplay2 and bgunRender, two guns placed and drawn (limit 2 %)", frames ? total / (double)frames : 0);
	gunmemfix::clearModels();
	weaponfix::g_Set = nullptr;
}

} // namespace

BENCHMARK(BM_WeaponChangeWorstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceAndRenderTwoGuns)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
