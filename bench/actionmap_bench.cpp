// The action map's per-frame work with every context that fits on the
// active stack, two controllers plugged in (SDL's virtual driver) and a
// restricting layer on top: the poll, the frame end, key dispatch through
// all contexts, and a full round of queries.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "actionmap.h"
#include "bench_row.h"
#include "actionmap_internal.h"
#include "config.h"
#include "inputlayer.h"
#include "system.h"

namespace {

struct Scene {
	SDL_GameController *pads[2] = {};

	Scene()
	{
		SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
		configResetForTests();
		actionmapInit();
		for (s32 i = 0; i < ACTIONMAP_MAX_ACTIVE; i++) {
			imcActivate(s_AllImcs[i]); // as many as fit
		}
		inputLayerInit();
		inputLayerPush(&g_LayerGameplay, NULL);
		inputLayerPush(&g_LayerObserver, NULL);
		for (s32 p = 0; p < 2; p++) {
			SDL_VirtualJoystickDesc desc;
			SDL_zero(desc);
			desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
			desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
			desc.naxes = SDL_CONTROLLER_AXIS_MAX;
			desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
			pads[p] = SDL_GameControllerOpen(SDL_JoystickAttachVirtualEx(&desc));
			SDL_GameControllerSetPlayerIndex(pads[p], p);
			SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(pads[p]), SDL_CONTROLLER_AXIS_LEFTX, 20000);
			SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(pads[p]), SDL_CONTROLLER_AXIS_RIGHTY, -9000);
		}
		SDL_GameControllerUpdate();
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
};

Scene &scene()
{
	static Scene s;
	return s;
}

/* Input runs once a frame ahead of everything else: each of these 0.5 % of a 60 Hz frame at most. */
struct FrameShare {
	benchmark::State &state;
	const char *key, *what;
	std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
	~FrameShare()
	{
		const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count()
			/ (double)(state.iterations() ? state.iterations() : 1);
		benchrow::row(key, what, us, "us", "a 60 Hz frame", 1e6 / 60.0, 0.005);
	}
};

void BM_PollAndEndFrameAllContexts(benchmark::State &state)
{
	scene();
	FrameShare share{ state, "poll and frame end", "poll and frame end, every context, two pads" };
	for (auto _ : state) {
		actionmapPollFrame();
		actionmapEndFrame();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PollAndEndFrameAllContexts);

// An unbound key scans every active context, slot and action before giving up.
void BM_DispatchUnboundKeyAllContexts(benchmark::State &state)
{
	scene();
	SDL_Event ev;
	SDL_zero(ev);
	ev.key.keysym.scancode = SDL_SCANCODE_F3;
	FrameShare share{ state, "unbound key dispatch", "an unbound key down and up through every context" };
	for (auto _ : state) {
		ev.type = SDL_KEYDOWN;
		actionmapDispatch(&ev);
		ev.type = SDL_KEYUP;
		actionmapDispatch(&ev);
	}
	state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DispatchUnboundKeyAllContexts);

void BM_QueryEveryActionOfEveryPlayer(benchmark::State &state)
{
	scene();
	FrameShare share{ state, "query every action", "held and pressed of every action of four players" };
	for (auto _ : state) {
		s32 n = 0;
		for (s32 p = 0; p < 4; p++) {
			for (s32 a = 0; a < ACTION_COUNT; a++) {
				n += actionHeld(p, a) + actionPressed(p, a);
			}
		}
		benchmark::DoNotOptimize(n);
	}
	state.SetItemsProcessed(state.iterations() * 4 * ACTION_COUNT * 2);
}
BENCHMARK(BM_QueryEveryActionOfEveryPlayer);

} // namespace
