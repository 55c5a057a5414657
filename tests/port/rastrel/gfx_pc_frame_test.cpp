/*
 * Drives the frame path, from gfx_init through gfx_start_frame, gfx_run and gfx_end_frame, against
 * a scripted window and a renderer that records its calls, so that tests can check what reached
 * either end. The fixture puts shared globals back to known values, init() starts the driver and
 * frame() pushes one display list through it. State lives in process-wide variables and a single
 * recorder, so tests clear the recorder between set-up and the part they measure. Further tests
 * cover render target sizes, screen copies, the skin capture and the choice to run headless, the
 * last partly by starting the real program in a child process.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "gfx_sdl.h"
#include "gfx_texture_fixture.h"
#include "log_fixture.h"
#include "types.h"

extern "C" s32 g_NetDedicated;

using namespace gbi;

namespace {

// [SECTION] a scripted window

/* A window back-end whose size and frame acceptance the test sets, and
 * which logs the calls the frame driver makes. */
struct FakeWindow {
	uint32_t width = 320, height = 240;
	bool accept_frames = true;
	std::vector<std::string> calls;
	GfxWindowInitSettings settings = {};
	int target_fps = 120;
};

// Kept at file scope because the window callbacks are lambdas without captures and take no user
// pointer, so they have no other way to reach the state of the running test.
FakeWindow s_win;

// Begins as a copy of the headless back-end, so entries not replaced below keep their headless
// behaviour.
GfxWindowManagerAPI s_fakeWapi = [] {
	GfxWindowManagerAPI w = gfx_headless_wapi;
	w.init = [](const GfxWindowInitSettings *s) {
		// Copies the struct, but the title inside stays a pointer. That holds because init()
		// passes a string literal, which outlives the settings object.
		s_win.settings = *s;
		s_win.calls.push_back("init");
	};
	// Not logged in calls, so the exact call lists that tests compare do not depend on how often
	// the driver asks for the size.
	w.get_dimensions = [](uint32_t *width, uint32_t *height, int32_t *x, int32_t *y) {
		*width = s_win.width;
		*height = s_win.height;
		*x = 0;
		*y = 0;
	};
	w.handle_events = [] { s_win.calls.push_back("events"); };
	w.start_frame = [] {
		// Logged before the answer is given, so a refused frame still leaves "start_frame" as its
		// last entry.
		s_win.calls.push_back("start_frame");
		return s_win.accept_frames;
	};
	w.swap_buffers_begin = [] { s_win.calls.push_back("swap_begin"); };
	w.swap_buffers_end = [] { s_win.calls.push_back("swap_end"); };
	w.set_target_fps = [](int fps) { s_win.target_fps = fps; };
	return w;
}();

class GfxFrame : public testing::Test {
protected:
	void SetUp() override
	{
		gfxTestResetRenderer();
		s_win = FakeWindow{};
		// gfx_init itself can lower this value, as the fallback test shows, so it is restored both
		// before and after each test.
		gfx_msaa_level = 1;
		gfx_framebuffers_enabled = true;
	}

	void TearDown() override
	{
		gfx_msaa_level = 1;
		gfx_framebuffers_enabled = true;
		gfxSkinCaptureClear();
	}

	/* gfx_init with the scripted window and the recording renderer. */
	void init(uint32_t width, uint32_t height)
	{
		// The size must be in place before gfx_init, which sizes the window's framebuffer from the
		// dimensions it finds during start-up.
		s_win.width = width;
		s_win.height = height;
		GfxInitSettings settings = {&s_fakeWapi, &gfx_recording_api, {"test", width, height, 100, 100}};
		gfx_init(&settings);
		// A fixed native size of 320 x 240 gives the tests their scale factors: a window 960 high
		// scales by 4, one 1080 high by 4.5.
		gfx_current_native_viewport.width = 320;
		gfx_current_native_viewport.height = 240;
		gfx_current_native_aspect = 320.0f / 240.0f;
	}

	void frame(DisplayList &dl)
	{
		// Ends the list here, so callers pass one without a terminator. gfx_run and gfx_end_frame
		// are called even when the window refused the frame; the driver itself has to skip the
		// work.
		dl.endDl();
		gfx_start_frame();
		gfx_run(dl.data());
		gfx_end_frame();
	}

	static std::vector<GfxRecord::Op> opsOf(std::initializer_list<GfxRecord::Op> wanted)
	{
		// Keeps the order in which events were recorded, not the order of the wanted list, so
		// comparing the result checks the sequence of calls as well as their number.
		std::vector<GfxRecord::Op> out;
		for (const GfxRecord &r : gfxRecorder().events) {
			for (GfxRecord::Op w : wanted) {
				if (r.op == w) {
					out.push_back(r.op);
				}
			}
		}
		return out;
	}
};

// [SECTION] start-up and frames

TEST_F(GfxFrame, InitOpensWindowThenRendererAndMakesTheGameFramebuffers)
{
	init(640, 480);
	EXPECT_EQ(s_win.calls, std::vector<std::string>{"init"});
	EXPECT_STREQ(s_win.settings.title, "test");
	const GfxRecorder &rec = gfxRecorder();
	ASSERT_FALSE(rec.events.empty());
	EXPECT_EQ(rec.events[0].op, GfxRecord::INIT);
	auto updates = rec.of(GfxRecord::UPDATE_FB);
	ASSERT_GE(updates.size(), 1u);
	EXPECT_EQ(updates[0]->a[0], 0);   // the window's framebuffer
	EXPECT_EQ(updates[0]->a[1], 640);
	EXPECT_EQ(updates[0]->a[2], 480);
	EXPECT_EQ(updates[0]->a[3], 1);   // one sample
	EXPECT_EQ(updates[0]->a[4], 0);   // not inverted
	EXPECT_EQ(updates[0]->a[6], 1);   // with depth
	EXPECT_EQ(rec.count(GfxRecord::CREATE_FB), 2u);
	EXPECT_EQ(gfx_current_dimensions.width, 640u);
	EXPECT_EQ(gfx_current_game_window_viewport.height, 480u);
	EXPECT_EQ(gfx_wapi, &s_fakeWapi);
}

TEST_F(GfxFrame, MultisamplingWithoutFramebuffersFallsBackToOneSample)
{
	LogMark mark;
	gfx_msaa_level = 4;
	gfx_framebuffers_enabled = false;
	init(320, 240);
	EXPECT_EQ(gfx_msaa_level, 1u);
	EXPECT_EQ(mark.matching("R3D: MSAA set to 4, but framebuffers are not available; disabling").size(), 1u);
}

TEST_F(GfxFrame, FrameOrderWithAndWithoutMultisampling)
{
	for (uint32_t msaa : {1u, 4u}) {
		// SetUp runs once per test, not once per loop pass, so its work is repeated here.
		// Otherwise the second pass would still see the calls and framebuffers of the first.
		gfxTestResetRenderer();
		s_win = FakeWindow{};
		gfx_msaa_level = msaa;
		init(320, 240);
		// Must be read before the clear below, which drops the creation events that carry the id.
		const int game_fb = (int)gfxRecorder().of(GfxRecord::CREATE_FB)[0]->a[0];
		gfxRecorder().clear();
		DisplayList dl;
		frame(dl);
		EXPECT_EQ(s_win.calls, (std::vector<std::string>{"init", "events", "start_frame", "swap_begin", "swap_end"}));
		auto starts = gfxRecorder().of(GfxRecord::START_DRAW_FB);
		auto resolves = gfxRecorder().of(GfxRecord::RESOLVE_MSAA);
		if (msaa == 1) {
			// Straight into the window.
			ASSERT_EQ(starts.size(), 1u);
			EXPECT_EQ(starts[0]->a[0], 0);
			EXPECT_FLOAT_EQ(starts[0]->f[0], 1.0f); // render height / native height
			EXPECT_TRUE(resolves.empty());
		} else {
			// Into the game framebuffer, then resolved into the window.
			ASSERT_EQ(starts.size(), 2u);
			EXPECT_EQ(starts[0]->a[0], game_fb);
			EXPECT_EQ(starts[1]->a[0], 0);
			ASSERT_EQ(resolves.size(), 1u);
			EXPECT_EQ(resolves[0]->a[0], 0);
			EXPECT_EQ(resolves[0]->a[1], game_fb);
			auto updates = gfxRecorder().of(GfxRecord::UPDATE_FB);
			ASSERT_GE(updates.size(), 1u);
			EXPECT_EQ(updates[0]->a[0], game_fb);
			EXPECT_EQ(updates[0]->a[3], 4);
		}
		EXPECT_EQ(opsOf({GfxRecord::START_FRAME, GfxRecord::END_FRAME, GfxRecord::FINISH_RENDER}),
			(std::vector<GfxRecord::Op>{GfxRecord::START_FRAME, GfxRecord::END_FRAME, GfxRecord::FINISH_RENDER}));
	}
}

TEST_F(GfxFrame, DroppedFrameDrawsAndFinishesNothing)
{
	init(320, 240);
	gfxRecorder().clear();
	// Refused only after init, so the start-up is normal. The rectangle in the list would give a
	// DRAW event if the interpreter still ran it.
	s_win.accept_frames = false;
	DisplayList dl;
	dl.fillRect(0, 0, 40, 40);
	frame(dl);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::START_FRAME), 0u);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::DRAW), 0u);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::FINISH_RENDER), 0u);
	EXPECT_EQ(s_win.calls.back(), "start_frame"); // neither swap

	// The boot overlay drops its frame the same way.
	gfx_run_boot_overlay_frame(nullptr, nullptr);
	gfx_end_frame();
	EXPECT_EQ(gfxRecorder().count(GfxRecord::FINISH_RENDER), 0u);
}

TEST_F(GfxFrame, BootOverlayFrameClearsTheWindowAndCallsBack)
{
	init(320, 240);
	gfxRecorder().clear();
	static int calls;
	// The static counter outlives one run of the test; without this reset a repeated run would
	// start from the old count.
	calls = 0;
	gfx_run_boot_overlay_frame([](void *user) { *(int *)user += 1; }, &calls);
	gfx_end_frame();
	EXPECT_EQ(calls, 1);
	auto clears = gfxRecorder().of(GfxRecord::CLEAR_FB);
	ASSERT_EQ(clears.size(), 1u);
	EXPECT_EQ(clears[0]->a[0], 1);
	EXPECT_EQ(clears[0]->a[1], 1);
	// Unlike a normal frame, the overlay frame has no "events" entry: it does not poll the window
	// for input.
	EXPECT_EQ(s_win.calls, (std::vector<std::string>{"init", "start_frame", "swap_begin", "swap_end"}));
}

TEST_F(GfxFrame, MinimisedWindowCountsAsOnePixelHigh)
{
	init(320, 240);
	// The height drops to 0 after a normal start. Counting it as 1 keeps the aspect ratio finite:
	// 320 / 1 = 320.
	s_win.height = 0;
	DisplayList dl;
	frame(dl);
	EXPECT_EQ(gfx_current_dimensions.height, 1u);
	EXPECT_FLOAT_EQ(gfx_current_dimensions.aspect_ratio, 320.0f);
}

TEST_F(GfxFrame, StateCachedAcrossTheOverlayIsSetAgainEachFrame)
{
	// The overlay reset switches depth testing and blending off behind the
	// interpreter's back; the first triangle of the next frame sets them.
	init(320, 240);
	static const Vtx v[3] = {vtx(0, 0, 0), vtx(64, 0, 0), vtx(0, 64, 0)};
	auto build = [](DisplayList &dl) {
		dl.setGeometryMode(GBI_G_ZBUFFER).setRenderMode(GBI_L_Z_COMPARE | GBI_L_Z_UPDATE).combine1(ccShade())
			.vertices(0, 3, v).tri1(0, 1, 2);
	};
	DisplayList first, second;
	build(first);
	build(second);
	frame(first);
	// Only the second of two identical frames is measured. If the interpreter trusted its cached
	// state across frames, it would see no change and record neither the depth mode nor the
	// blending call.
	gfxRecorder().clear();
	frame(second);
	auto depth = gfxRecorder().of(GfxRecord::DEPTH_MODE);
	ASSERT_EQ(depth.size(), 1u);
	EXPECT_EQ(depth[0]->a[0], 1);
	EXPECT_EQ(gfxRecorder().count(GfxRecord::USE_ALPHA), 1u);
}

// [SECTION] render targets

TEST_F(GfxFrame, FramebufferSizesFollowRequestsScaleAndWindow)
{
	// The scale is 1080 / 240 = 4.5, so the upscaled 320 x 240 request becomes 1440 x 1080.
	init(1440, 1080);
	gfxRecorder().clear();
	// Upscaled: both sides by the height ratio 1080 / 240.
	const int up = gfx_create_framebuffer(320, 240, 1, 0);
	// No size: the render size, auto-resizing, never upscaled.
	const int autofb = gfx_create_framebuffer(0, 480, 1, 0);
	// With the third argument 0 the size is taken as given; upscaling would have made it 288 x
	// 144.
	const int fixed = gfx_create_framebuffer(64, 32, 0, 0);
	auto updates = gfxRecorder().of(GfxRecord::UPDATE_FB);
	ASSERT_EQ(updates.size(), 3u);
	struct Expect {
		int fb;
		int64_t w, h;
	} expected[] = {{up, 1440, 1080}, {autofb, 1440, 1080}, {fixed, 64, 32}};
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(updates[i]->a[0], expected[i].fb);
		EXPECT_EQ(updates[i]->a[1], expected[i].w) << i;
		EXPECT_EQ(updates[i]->a[2], expected[i].h) << i;
		EXPECT_EQ(updates[i]->a[3], 1);
		EXPECT_EQ(updates[i]->a[4], 1); // render targets are drawn upside down
	}

	// The window changes: only the auto-resizing one follows.
	s_win.width = 800;
	s_win.height = 600;
	gfxRecorder().clear();
	// Starting a frame is enough to pick up the new window size. The upscaled target keeps 1440 x
	// 1080 although the scale has changed, so a single update is expected.
	gfx_start_frame();
	updates = gfxRecorder().of(GfxRecord::UPDATE_FB);
	ASSERT_EQ(updates.size(), 1u);
	EXPECT_EQ(updates[0]->a[0], autofb);
	EXPECT_EQ(updates[0]->a[1], 800);
	EXPECT_EQ(updates[0]->a[2], 600);
	// A width change alone also reaches it.
	s_win.width = 1000;
	gfxRecorder().clear();
	gfx_start_frame();
	updates = gfxRecorder().of(GfxRecord::UPDATE_FB);
	ASSERT_EQ(updates.size(), 1u);
	EXPECT_EQ(updates[0]->a[1], 1000);
}

TEST_F(GfxFrame, CopiesFromTheScreenConvertNativeCoordinates)
{
	init(1280, 960);
	// At 1280 x 960 the scale is 4. Left 10 becomes 40, and top 20 becomes 960 - 20 * 4 - 1 = 879,
	// since rows are counted from the other end. A left of 0 or -1 leaves both values alone, as
	// does a source other than the screen.
	struct Case {
		const char *name;
		uint32_t msaa;
		int src, left, top;
		bool use_back;
		// A src_out of -2 is a marker for the game framebuffer, replaced by game_fb in the
		// comparison below. Only a multisampled copy with use_back reads from there.
		int64_t src_out, left_out, top_out, flip;
	} cases[] = {
		{"screen", 1, 0, 10, 20, false, 0, 40, 879, 1},
		{"screen, left 0 stays", 1, 0, 0, 20, false, 0, 0, 20, 1},
		{"framebuffer source", 1, 5, 10, 20, true, 5, 10, 20, 0},
		{"back buffer while multisampling", 4, 0, -1, -1, true, -2, -1, -1, 1},
		{"front buffer while multisampling", 4, 0, -1, -1, false, 0, -1, -1, 1},
	};
	const int game_fb = 1; // the recorder's first framebuffer
	for (const Case &c : cases) {
		gfx_msaa_level = c.msaa;
		gfxRecorder().clear();
		gfx_copy_framebuffer(3, c.src, c.left, c.top, c.use_back);
		auto copies = gfxRecorder().of(GfxRecord::COPY_FB);
		ASSERT_EQ(copies.size(), 1u) << c.name;
		EXPECT_EQ(copies[0]->a[0], 3) << c.name;
		EXPECT_EQ(copies[0]->a[1], c.src_out == -2 ? game_fb : c.src_out) << c.name;
		EXPECT_EQ(copies[0]->a[2], c.left_out) << c.name;
		EXPECT_EQ(copies[0]->a[3], c.top_out) << c.name;
		EXPECT_EQ(copies[0]->a[4], c.flip) << c.name;
		EXPECT_EQ(copies[0]->a[5], c.use_back) << c.name;
	}
}

TEST_F(GfxFrame, TextureFilterChangeForgetsTexturesProgramsAndCombiners)
{
	init(320, 240);
	DisplayList dl;
	TexImage img(TEX_I, TEX_8B, 8, 2);
	loadTexture(dl, img);
	dl.endDl();
	gfx_run_dl(dl.data());
	// No triangle is drawn here, so the texture and the combiner are created by hand. With empty
	// caches the zero counts checked later would prove nothing.
	import_texture(0, 0, false);
	gfx_lookup_or_create_color_combiner({1, 0});
	ASSERT_EQ(gfx_texture_cache_size(), 1u);
	gfxRecorder().clear();
	gfx_set_texture_filter(FILTER_THREE_POINT);
	EXPECT_EQ(gfx_texture_cache_size(), 0u);
	EXPECT_EQ(gfx_cc_pool_size(), 0u);
	EXPECT_EQ(rendering_state.shader_program, nullptr);
	// The order counts: the current program is unloaded before the shaders are cleared, and the
	// new filter is set last.
	EXPECT_EQ(opsOf({GfxRecord::UNLOAD_SHADER, GfxRecord::CLEAR_SHADERS, GfxRecord::SET_FILTER}),
		(std::vector<GfxRecord::Op>{GfxRecord::UNLOAD_SHADER, GfxRecord::CLEAR_SHADERS, GfxRecord::SET_FILTER}));
	EXPECT_EQ(gfxRecorder().of(GfxRecord::SET_FILTER)[0]->a[0], FILTER_THREE_POINT);
	gfx_set_target_fps(30);
	EXPECT_EQ(s_win.target_fps, 30);
}

// [SECTION] skin capture

TEST_F(GfxFrame, SkinCapturePicksTheLargestTextureOfAPass)
{
	init(320, 240);
	TexImage small(TEX_I, TEX_8B, 8, 2), large(TEX_I, TEX_8B, 16, 4), same(TEX_I, TEX_8B, 32, 2);
	DisplayList dl;
	// Switching to framebuffer 2 opens the pass that is captured, and switching back to 0 closes
	// it. The areas offered in between are 16, 64 and 64.
	dl.setFramebuffer(2);
	for (const TexImage *img : {&small, &large, &same}) {
		loadTexture(dl, *img);
		dl.add(cmd(op(GBI_FLUSH_EXT), 0)); // a marker the test imports at
	}
	dl.setFramebuffer(0).endDl();

	LogMark mark;
	gfxSkinCaptureRequest();
	EXPECT_FALSE(gfxSkinCaptureIsComplete());
	// Walk the list by hand: import after each texture, as a triangle would.
	Gfx *c = dl.data();
	while (true) {
		// Wraps each command in its own terminated list, so that gfx_run_dl returns after one step
		// and the test can import a texture between steps. This works because interpreter state
		// carries over from call to call.
		Gfx one[2] = {*c, cmd(op(GBI_ENDDL), 0)};
		const uint32_t opcode = (uint32_t)(c->words.w0 >> 24) & 0xff;
		gfx_run_dl(one);
		if (opcode == GBI_FLUSH_EXT) {
			import_texture(0, 0, false);
		}
		// Tested after the command has run, because it is the switch back to framebuffer 0 that
		// makes the capture pick its result.
		if (opcode == GBI_ENDDL || (opcode == GBI_SETFRAMEBUFFER_EXT && c->words.w1 == 0)) {
			break;
		}
		++c;
	}
	ASSERT_TRUE(gfxSkinCaptureIsComplete());
	uint32_t tex = 0;
	int32_t w = 0, h = 0;
	gfxSkinCaptureGetResult(&tex, &w, &h);
	// Callers may pass null for results they do not need.
	gfxSkinCaptureGetResult(nullptr, nullptr, nullptr);
	// 16 x 4 and 32 x 2 have the same area: the first one offered wins.
	EXPECT_EQ(w, 16);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(tex, 2u);
	ASSERT_EQ(mark.matching("skin_capture.gfx: selected best tex=2 size=16x4 area=64 candidates=3").size(), 1u);
	EXPECT_EQ(mark.matching("skin_capture.gfx: candidate[2] tex=3 size=32x2 fmt=4 siz=1 tile=0 area=64").size(), 1u);

	// Cleared: nothing pending, nothing offered any more.
	gfxSkinCaptureClear();
	EXPECT_FALSE(gfxSkinCaptureIsComplete());
	gfxSkinCaptureGetResult(&tex, &w, &h);
	EXPECT_EQ(tex, 0u);
}

TEST_F(GfxFrame, SkinCaptureWithoutCandidatesLogsSomeAttempts)
{
	LogMark mark;
	gfxSkinCaptureRequest();
	DisplayList pass;
	pass.setFramebuffer(2).setFramebuffer(0).endDl();
	// An empty pass leaves the request pending, so each pass counts as a new attempt. The first
	// three are logged, then those at 30 and 60; the 61st shows that logging falls silent again.
	for (int i = 0; i < 61; i++) {
		gfx_run_dl(pass.data());
	}
	auto lines = mark.matching("skin_capture.gfx: no capture candidates this pass");
	std::vector<std::string> attempts;
	for (const std::string &l : lines) {
		// The closing bracket stays in the text, so attempt 3 cannot be mistaken for attempt 30.
		attempts.push_back(l.substr(l.find("attempt=")));
	}
	EXPECT_EQ(attempts, (std::vector<std::string>{"attempt=1)", "attempt=2)", "attempt=3)", "attempt=30)", "attempt=60)"}));
	EXPECT_FALSE(gfxSkinCaptureIsComplete());
}

TEST_F(GfxFrame, SkinCaptureCandidatesKeepTheirLargestSize)
{
	gfxSkinCaptureRequest();
	skinCaptureObserveCandidate(0, 64, 64, 0, 2, 0);  // no texture: ignored
	skinCaptureObserveCandidate(7, 0, 64, 0, 2, 0);   // no size: ignored
	skinCaptureObserveCandidate(7, 8, 8, 0, 2, 0);
	skinCaptureObserveCandidate(9, 10, 10, 0, 2, 1);
	skinCaptureObserveCandidate(7, 4, 4, 0, 2, 0);    // smaller: kept at 8 x 8
	// Texture 7 now has area 144 and beats texture 9 with 100. Had it stayed at 8 x 8 = 64,
	// texture 9 would win.
	skinCaptureObserveCandidate(7, 12, 12, 0, 2, 0);  // larger: grows
	// Textures 7 and 9 already hold two places, so the list stops at 32 and ten of these forty are
	// turned away. Their area of 1 cannot affect the winner.
	for (uint32_t t = 100; t < 140; t++) {
		skinCaptureObserveCandidate(t, 1, 1, 0, 2, 0); // only 30 more fit
	}
	gfx_skin_capture_end_pass();
	uint32_t tex = 0;
	int32_t w = 0, h = 0;
	gfxSkinCaptureGetResult(&tex, &w, &h);
	EXPECT_EQ(tex, 7u);
	EXPECT_EQ(w, 12);
	EXPECT_EQ(h, 12);
}

// [SECTION] headless

/* Sets or removes environment variables for one scope. */
struct EnvScope {
	// Old values go into saved and names that did not exist into unset, because a variable that is
	// empty and one that is absent are different cases.
	std::vector<std::pair<std::string, std::string>> saved;
	std::vector<std::string> unset;

	// A null value removes the variable. Use each name once per scope: a second call would save
	// the value set by the first as if it were the original.
	void set(const char *name, const char *value)
	{
		const char *old = getenv(name);
		if (old) {
			// Stored as a std::string copy, since the pointer from getenv may become invalid once
			// setenv changes the variable.
			saved.emplace_back(name, old);
		} else {
			unset.emplace_back(name);
		}
		if (value) {
			setenv(name, value, 1);
		} else {
			unsetenv(name);
		}
	}

	~EnvScope()
	{
		for (const auto &kv : saved) {
			setenv(kv.first.c_str(), kv.second.c_str(), 1);
		}
		for (const std::string &n : unset) {
			unsetenv(n.c_str());
		}
	}
};

TEST_F(GfxFrame, HeadlessRunsOnlyOnRequest)
{
	// A dummy or offscreen driver is a request even with a display present, and so is
	// QV_HEADLESS=1, while "0" and an empty string are not. A dedicated server runs headless only
	// when there is no display.
	struct Case {
		const char *driver, *headless, *display;
		int dedicated;
		const char *request; // null: the window opens (or fails with its fatal message)
	} cases[] = {
		{"dummy", nullptr, ":0", 0, "SDL video driver"},
		{"offscreen", nullptr, nullptr, 0, "SDL video driver"},
		{nullptr, "1", ":0", 0, "QV_HEADLESS"},
		{"x11", "1", nullptr, 0, "QV_HEADLESS"},
		{nullptr, "0", ":0", 0, nullptr},
		{nullptr, "", nullptr, 0, nullptr}, // no display and no request: the window's fatal error
		{nullptr, nullptr, nullptr, 0, nullptr},
		{nullptr, nullptr, nullptr, 1, "dedicated server"},
		{nullptr, nullptr, ":0", 1, nullptr}, // a server with a display keeps its window
	};
	const s32 savedDedicated = g_NetDedicated;
	for (const Case &c : cases) {
		// Lives inside the loop, so the environment is restored before the next case begins.
		EnvScope env;
		env.set("SDL_VIDEODRIVER", c.driver);
		env.set("QV_HEADLESS", c.headless);
		env.set("DISPLAY", c.display);
		// Removed so that DISPLAY alone decides whether a case has a display, whatever the machine
		// running the tests provides.
		env.set("WAYLAND_DISPLAY", nullptr);
		g_NetDedicated = c.dedicated;
		const char *why = gfx_sdl_headless_request();
		// EXPECT_STREQ treats two null pointers as equal, which the cases without a request rely
		// on. The message swaps null for "-" because a null char pointer must not be streamed.
		EXPECT_STREQ(why, c.request) << (c.driver ? c.driver : "-") << " " << (c.headless ? c.headless : "-") << " "
									 << (c.display ? c.display : "-") << " " << c.dedicated;
	}
	// EnvScope does not cover this global. The check in the loop is an EXPECT, which does not
	// return early, so this line is reached even after a failed case.
	g_NetDedicated = savedDedicated;
}

TEST_F(GfxFrame, ProgramWithoutDisplayOrRequestEndsWithTheWindowError)
{
	// The program users run, started with nothing that asks for headless.
	// The window opens before the ROM is looked for, so none is needed.
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(system("rm -rf nodisplay && mkdir -p nodisplay/save"), 0);
	// The child would inherit the dummy video driver of the tests and run headless, so the
	// variables are removed first. Leak detection is off because a leak report would change the
	// exit status, and a hang ends with the status of timeout, 124, rather than the expected 1.
	const std::string cmd = std::string("cd nodisplay && env -u DISPLAY -u WAYLAND_DISPLAY -u QV_HEADLESS ")
		+ "-u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + (bin ? bin : ".")
		+ "/bin/QorvaneVell' --basedir . --savedir ./save 2>&1";
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(p, nullptr);
	char buf[512];
	// Reads to the end of the output before pclose, so the child can finish writing and its full
	// text is there for the failure messages.
	while (fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	const int rc = pclose(p);
	// The exit code has a meaning only if the process ended by itself, so WIFEXITED is tested
	// first.
	EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc << "\n" << out;
	EXPECT_NE(out.find("Could not init SDL:"), std::string::npos) << out;
	// This phrase ends the log line written when headless mode is chosen, so finding it would mean
	// the program went on without a window.
	EXPECT_EQ(out.find("run headless"), std::string::npos) << out;
}

TEST_F(GfxFrame, RequestedHeadlessRunsFramesWithoutAWindow)
{
	// The tests run with SDL's dummy video driver.
	ASSERT_NE(gfx_sdl_headless_request(), nullptr);
	LogMark mark;
	GfxInitSettings settings = {&gfx_sdl, &gfx_recording_api, {"headless", 400, 300, 100, 100}};
	gfx_init(&settings);
	// gfx_init was given the SDL window and the recording renderer but replaced both, so neither
	// sees the frames below.
	EXPECT_EQ(gfx_wapi, &gfx_headless_wapi);
	EXPECT_EQ(gfx_rapi, &gfx_headless_rapi);
	EXPECT_EQ(mark.matching("R3D: headless run requested (SDL video driver), window and renderer run headless").size(), 1u);
	gfx_set_target_fps(0);
	gfx_set_texture_filter(FILTER_LINEAR);
	// Frames run through the whole interpreter without a GPU.
	static const Vtx v[3] = {vtx(0, 0, 0), vtx(64, 0, 0), vtx(0, 64, 0)};
	TexImage img(TEX_RGBA, TEX_16B, 4, 2);
	for (int i = 0; i < 3; i++) {
		DisplayList dl;
		loadTexture(dl, img);
		dl.combine1(ccModulateTexel0()).texture(0x8000, 0x8000, 0, 0).vertices(0, 3, v).tri1(0, 1, 2)
			.fillRect(0, 0, 40, 40).endDl();
		// The steps are written out instead of using frame(), since this list is already
		// terminated.
		gfx_start_frame();
		gfx_run(dl.data());
		gfx_end_frame();
	}
	uint32_t w = 0, h = 0;
	int32_t x = 0, y = 0;
	gfx_get_dimensions(&w, &h, &x, &y);
	EXPECT_EQ(w, 400u);
	EXPECT_EQ(h, 300u);
	EXPECT_EQ(gfx_wapi->get_window_handle(), nullptr);
	// The same image was loaded in three frames but takes one cache entry, so later frames reuse
	// the first import.
	EXPECT_EQ(gfx_texture_cache_size(), 1u);
	// gfx_init left the global on the headless renderer; the recording one is put back for the
	// tests that follow.
	gfx_rapi = &gfx_recording_api;
}

} // namespace
