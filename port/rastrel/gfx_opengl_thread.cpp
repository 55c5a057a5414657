/*
 * The render thread of the OpenGL back-end (`gfx_opengl_threaded_api`).
 *
 * A software GL driver does its per-vertex work on the thread that calls it,
 * and a window swap copies the picture out on it too. So the program's
 * window does not call GL on the main thread: the main thread records the
 * frame's operations of the rendering table (their arguments and the data
 * they point at, copied) into a command list, and a thread of our own that
 * holds the GL context replays them through `gfx_opengl_api`, in the same
 * order, ending with the swap. The GL calls and so the pixels are the same
 * as when the main thread calls the back-end itself.
 *
 * Hand-over: the list is handed over at each swap. Before that the main
 * thread waits for the previous frame to be replayed (the fence), so at most
 * one frame is in flight and the main thread never runs more than a frame
 * ahead. Answers the interpreter needs at once come from the main thread's
 * own record (the program table's inputs come from the combiner, the clip
 * parameters from the framebuffer calls, texture names from a supply
 * generated in advance). The GUI's and the stage scene's own draws are
 * recorded as calls the render thread makes in order (gfxGlRecordCall), with
 * their data copied. Anything else that needs the context (read-backs and
 * captures, new framebuffers, the GUI's and the scene's set-up and release)
 * runs inside gfxGlRunWithContext: the main thread hands over what it
 * recorded, waits until the render thread has drawn it and released the
 * context, and makes it current itself for the call.
 *
 * The thread runs only for the program's own window (gfx_init with the SDL
 * window and the OpenGL back-end) and is stopped before the window closes;
 * without it every call goes straight to the back-end, as in the tests.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] recording
 *   [SECTION] thread and hand-over
 *   [SECTION] replay
 *   [SECTION] table
 *   [SECTION] start and stop
 */
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "gfx_cc.h"
#include "gfx_opengl_internal.h"
#include "gfx_pc.h"
#include "gfx_sdl2_gl.h"
#include "platform.h"
#include "system.h"

// [SECTION] state

namespace {

enum Op : uint8_t {
	OP_UNLOAD_SHADER,
	OP_LOAD_SHADER,
	OP_CREATE_SHADER,
	OP_CLEAR_SHADERS,
	OP_SELECT_TEXTURE,
	OP_UPLOAD_TEXTURE,
	OP_SAMPLER,
	OP_DEPTH_MODE,
	OP_DEPTH_RANGE,
	OP_VIEWPORT,
	OP_SCISSOR,
	OP_USE_ALPHA,
	OP_DRAW,
	OP_ON_RESIZE,
	OP_START_FRAME,
	OP_END_FRAME,
	OP_FINISH_RENDER,
	OP_UPDATE_FB,
	OP_START_DRAW_FB,
	OP_COPY_FB,
	OP_CLEAR_FB,
	OP_RESOLVE_FB,
	OP_SELECT_TEXTURE_FB,
	OP_DELETE_TEXTURE,
	OP_SET_FILTER,
	OP_OVERLAY_RESET,
	OP_CALL,
	OP_SWAP,
};

/* The main thread's stand-in for a program: what the interpreter asks of it
 * is known from the combiner; the back-end's own record is filled in when
 * the render thread has created it. `generation` tells a program of an
 * earlier clear_shaders from a live one. */
struct ThreadedProgram {
	ShaderProgram *real;
	uint32_t generation;
	uint8_t num_inputs;
	bool used_textures[2];
};

struct MainCleanup {
	void (*fn)(void *user);
	void *user;
};

bool s_running;
std::thread s_thread;
std::thread::id s_mainId;
/* The main thread holds the context inside gfxGlRunWithContext. */
bool s_borrowed;

std::mutex s_lock;
std::condition_variable s_wake;
std::vector<uint8_t> s_record; /* main thread: the commands since the last hand-over */
std::vector<uint8_t> s_work; /* the render thread's list, while s_pending */
bool s_pending, s_releaseAsked, s_released, s_stopAsked;
// Left to an exit that does not wait for it: it leaves the hand-over's condition for good.
std::atomic<bool> s_abandoned{false};
/* Set by the render thread once an abandoned thread reads nothing more: the exit handlers free the list it replays. */
std::atomic<bool> s_renderParked{false};
/* Run on the main thread once the list they came with has been replayed. */
std::vector<MainCleanup> s_cleanupRecorded, s_cleanupInFlight;
/* Programs to make while the render thread is idle: all that were asked
 * for (made again after the programs are cleared), and those still to make. */
std::vector<GfxProgramId> s_prepareAsked, s_prepareLeft;
/* A program taken from s_prepareLeft is being made (outside the lock). */
bool s_preparing;

// The main thread's record of what the interpreter asks back.
std::map<std::pair<uint64_t, uint32_t>, ThreadedProgram *> s_programs;
std::vector<std::unique_ptr<ThreadedProgram>> s_programStore;
std::vector<bool> s_fbInvertY;
int s_fbCurrent;
FilteringMode s_filterMode;
std::vector<uint32_t> s_textureNames;

// The render thread's (all built before `main`, so none is gone while the
// thread may still run at exit).
uint32_t s_renderGeneration;
bool s_renderCurrent;
std::vector<float> s_drawVbo;
std::vector<uint16_t> s_drawIdx;
/* CPU time the thread has spent replaying, for the benchmarks. */
std::atomic<uint64_t> s_renderCpuUs;

bool s_onMain(void)
{
	return std::this_thread::get_id() == s_mainId;
}

} // namespace

bool gfxGlRecording(void)
{
	return s_running && !s_borrowed && s_onMain();
}

// [SECTION] recording

namespace {

template <typename T>
void s_put(const T &v)
{
	const size_t at = s_record.size();
	s_record.resize(at + sizeof(T));
	memcpy(s_record.data() + at, &v, sizeof(T));
}

void s_putBytes(const void *data, size_t bytes)
{
	const size_t at = s_record.size();
	s_record.resize(at + bytes);
	if (bytes) {
		memcpy(s_record.data() + at, data, bytes);
	}
}

void s_op(Op op)
{
	s_put((uint8_t)op);
}

struct Reader {
	const uint8_t *p, *end;

	template <typename T>
	T get(void)
	{
		T v;
		memcpy(&v, p, sizeof(T));
		p += sizeof(T);
		return v;
	}

	const uint8_t *bytes(size_t n)
	{
		const uint8_t *at = p;
		p += n;
		return at;
	}
};

} // namespace

// [SECTION] thread and hand-over

namespace {

void s_replay(const std::vector<uint8_t> &list);

__attribute__((noreturn)) void s_parkRender(void)
{
	s_renderParked.store(true);
	for (;;) {
		platSleepHns(10000000);
	}
}

void s_renderMain(void)
{
	std::unique_lock<std::mutex> lk(s_lock);
	for (;;) {
		// Programs are made ahead only with the context held and nothing else to do.
		s_wake.wait(lk, [] {
			return s_pending || s_releaseAsked || s_stopAsked || s_abandoned
				|| (s_renderCurrent && !s_prepareLeft.empty());
		});
		if (s_abandoned) {
			// The exit handlers destroy the condition, which must have no waiter then.
			lk.unlock();
			s_parkRender();
		}
		if (s_pending) {
			lk.unlock();
			if (!s_renderCurrent) {
				gfx_sdl_gl_make_current(true);
				s_renderCurrent = true;
			}
			const uint64_t cpu0 = platThreadCpuMicroseconds();
			s_replay(s_work);
			s_renderCpuUs.fetch_add(platThreadCpuMicroseconds() - cpu0, std::memory_order_relaxed);
			lk.lock();
			s_work.clear();
			s_pending = false;
			s_wake.notify_all();
			continue;
		}
		if (s_releaseAsked || s_stopAsked) {
			if (s_renderCurrent) {
				gfx_sdl_gl_make_current(false);
				s_renderCurrent = false;
			}
			s_releaseAsked = false;
			s_released = true;
			if (s_stopAsked) {
				lk.unlock();
				gfx_sdl_gl_thread_end();
				return;
			}
			s_wake.notify_all();
			continue;
		}
		if (s_renderCurrent && !s_prepareLeft.empty()) {
			// One at a time: a frame handed over meanwhile waits for one program at most.
			const GfxProgramId id = s_prepareLeft.back();
			s_prepareLeft.pop_back();
			s_preparing = true;
			lk.unlock();
			// Idle time, not a frame's: left out of the replay's CPU time.
			gfx_opengl_prepare_program(id.id0, id.id1);
			lk.lock();
			s_preparing = false;
			if (s_prepareLeft.empty()) {
				s_wake.notify_all();
			}
		}
	}
}

/* The main thread's wait for the render thread. A fatal error there parks
 * that thread for good and hands the end to the main thread, which must
 * then stop waiting and end the process. */
template <typename Pred>
void s_waitMain(std::unique_lock<std::mutex> &lk, Pred done)
{
	while (!s_wake.wait_for(lk, std::chrono::milliseconds(50), done)) {
		if (sysDisplayLost()) {
			// The render thread met the dead display and is ending the process.
			lk.unlock();
			sysDisplayLostSafePoint();
			lk.lock();
		}
		if (sysEndProcessPending()) {
			lk.unlock();
			sysEndProcessPoll();
			lk.lock();
		}
	}
}

void s_runCleanups(std::vector<MainCleanup> &list)
{
	for (const MainCleanup &c : list) {
		c.fn(c.user);
	}
	list.clear();
}

const size_t kKeepBytes = (size_t)16 << 20;

/* Hands the recorded list to the render thread once it has replayed the
 * previous one; with `wait`, returns only when this one is replayed too. */
void s_handOver(bool wait)
{
	std::vector<MainCleanup> done;
	{
		std::unique_lock<std::mutex> lk(s_lock);
		s_waitMain(lk, [] { return !s_pending; });
		done.swap(s_cleanupInFlight);
		if (!s_record.empty()) {
			s_work.swap(s_record);
			s_pending = true;
			s_cleanupInFlight.swap(s_cleanupRecorded);
			s_wake.notify_all();
		}
		if (wait) {
			s_waitMain(lk, [] { return !s_pending; });
		}
	}
	s_record.clear();
	// A stage's texture uploads make one list large; the frames after it are small.
	if (s_record.capacity() > kKeepBytes) {
		s_record.shrink_to_fit();
	}
	s_runCleanups(done);
	if (wait) {
		s_runCleanups(s_cleanupInFlight);
	}
}

/* Everything recorded is drawn and the render thread has let go of the
 * context. */
void s_takeContext(void)
{
	s_handOver(true);
	{
		std::unique_lock<std::mutex> lk(s_lock);
		s_released = false;
		s_releaseAsked = true;
		s_wake.notify_all();
		s_waitMain(lk, [] { return s_released; });
	}
	gfx_sdl_gl_make_current(true);
}

} // namespace

void gfxGlRunWithContext(void (*fn)(void *user), void *user)
{
	if (!s_running || s_borrowed || !s_onMain()) {
		// Without the thread, inside a call that has the context already, or on
		// the render thread itself (an exit that began there).
		fn(user);
		return;
	}
	s_takeContext();
	s_borrowed = true;
	fn(user);
	s_borrowed = false;
	gfx_sdl_gl_make_current(false);
}

void gfxGlRecordCall(void (*fn)(void *user), void *user, void (*cleanup)(void *user))
{
	if (!gfxGlRecording()) {
		fn(user);
		if (cleanup) {
			cleanup(user);
		}
		return;
	}
	s_op(OP_CALL);
	s_put(fn);
	s_put(user);
	if (cleanup) {
		s_cleanupRecorded.push_back({cleanup, user});
	}
}

void gfx_opengl_thread_swap(void)
{
	s_op(OP_SWAP);
	s_handOver(false);
}

// [SECTION] replay

namespace {

bool s_live(const ThreadedProgram *p)
{
	return p && p->real && p->generation == s_renderGeneration;
}

void s_replay(const std::vector<uint8_t> &list)
{
	const GfxRenderingAPI &gl = gfx_opengl_api;
	Reader r = {list.data(), list.data() + list.size()};
	while (r.p < r.end) {
		if (s_abandoned.load()) {
			s_parkRender(); // the exit is freeing the list
		}
		const Op op = (Op)r.get<uint8_t>();
		switch (op) {
		case OP_UNLOAD_SHADER: {
			ThreadedProgram *p = r.get<ThreadedProgram *>();
			gl.unload_shader(s_live(p) ? p->real : nullptr);
			break;
		}
		case OP_LOAD_SHADER: {
			ThreadedProgram *p = r.get<ThreadedProgram *>();
			if (s_live(p)) {
				gl.load_shader(p->real);
			}
			break;
		}
		case OP_CREATE_SHADER: {
			ThreadedProgram *p = r.get<ThreadedProgram *>();
			const uint64_t id0 = r.get<uint64_t>();
			const uint32_t id1 = r.get<uint32_t>();
			p->real = gl.create_and_load_new_shader(id0, id1);
			p->generation = s_renderGeneration;
			break;
		}
		case OP_CLEAR_SHADERS: {
			gl.clear_shaders();
			s_renderGeneration++;
			std::lock_guard<std::mutex> g(s_lock);
			s_prepareLeft.assign(s_prepareAsked.rbegin(), s_prepareAsked.rend());
			break;
		}
		case OP_SELECT_TEXTURE: {
			const int unit = r.get<int>();
			const uint32_t id = r.get<uint32_t>();
			const bool linear = r.get<bool>();
			gl.select_texture(unit, id, linear);
			break;
		}
		case OP_UPLOAD_TEXTURE: {
			const uint32_t w = r.get<uint32_t>();
			const uint32_t h = r.get<uint32_t>();
			const size_t bytes = r.get<size_t>();
			gl.upload_texture(r.bytes(bytes), w, h);
			break;
		}
		case OP_SAMPLER: {
			const int unit = r.get<int>();
			const bool linear = r.get<bool>();
			const uint32_t cms = r.get<uint32_t>();
			const uint32_t cmt = r.get<uint32_t>();
			gl.set_sampler_parameters(unit, linear, cms, cmt);
			break;
		}
		case OP_DEPTH_MODE: {
			const bool test = r.get<bool>();
			const bool update = r.get<bool>();
			const bool compare = r.get<bool>();
			const bool primitive = r.get<bool>();
			const uint16_t mode = r.get<uint16_t>();
			gl.set_depth_mode(test, update, compare, primitive, mode);
			break;
		}
		case OP_DEPTH_RANGE: {
			const float n = r.get<float>();
			const float f = r.get<float>();
			gl.set_depth_range(n, f);
			break;
		}
		case OP_VIEWPORT:
		case OP_SCISSOR: {
			const int x = r.get<int>();
			const int y = r.get<int>();
			const int w = r.get<int>();
			const int h = r.get<int>();
			(op == OP_VIEWPORT ? gl.set_viewport : gl.set_scissor)(x, y, w, h);
			break;
		}
		case OP_USE_ALPHA: {
			const bool use = r.get<bool>();
			const bool modulate = r.get<bool>();
			const bool additive = r.get<bool>();
			gl.set_use_alpha(use, modulate, additive);
			break;
		}
		case OP_DRAW: {
			const size_t len = r.get<size_t>();
			const size_t verts = r.get<size_t>();
			const size_t tris = r.get<size_t>();
			// The list is a byte stream: the arrays are copied out to their own alignment.
			s_drawVbo.resize(len ? len : 1);
			s_drawIdx.resize(tris ? 3 * tris : 1);
			memcpy(s_drawVbo.data(), r.bytes(len * sizeof(float)), len * sizeof(float));
			memcpy(s_drawIdx.data(), r.bytes(3 * tris * sizeof(uint16_t)), 3 * tris * sizeof(uint16_t));
			gl.draw_triangles(s_drawVbo.data(), len, verts, s_drawIdx.data(), tris);
			break;
		}
		case OP_ON_RESIZE:
			gl.on_resize();
			break;
		case OP_START_FRAME:
			gl.start_frame();
			break;
		case OP_END_FRAME:
			gl.end_frame();
			break;
		case OP_FINISH_RENDER:
			gl.finish_render();
			break;
		case OP_UPDATE_FB: {
			const int id = r.get<int>();
			const uint32_t w = r.get<uint32_t>();
			const uint32_t h = r.get<uint32_t>();
			const uint32_t msaa = r.get<uint32_t>();
			const bool invert = r.get<bool>();
			const bool target = r.get<bool>();
			const bool depth = r.get<bool>();
			const bool extract = r.get<bool>();
			gl.update_framebuffer_parameters(id, w, h, msaa, invert, target, depth, extract);
			break;
		}
		case OP_START_DRAW_FB: {
			const int id = r.get<int>();
			const float scale = r.get<float>();
			gl.start_draw_to_framebuffer(id, scale);
			break;
		}
		case OP_COPY_FB: {
			const int dst = r.get<int>();
			const int src = r.get<int>();
			const int left = r.get<int>();
			const int top = r.get<int>();
			const bool flip = r.get<bool>();
			const bool back = r.get<bool>();
			gl.copy_framebuffer(dst, src, left, top, flip, back);
			break;
		}
		case OP_CLEAR_FB: {
			const bool color = r.get<bool>();
			const bool depth = r.get<bool>();
			gl.clear_framebuffer(color, depth);
			break;
		}
		case OP_RESOLVE_FB: {
			const int dst = r.get<int>();
			const int src = r.get<int>();
			gl.resolve_msaa_color_buffer(dst, src);
			break;
		}
		case OP_SELECT_TEXTURE_FB:
			gl.select_texture_fb(r.get<int>());
			break;
		case OP_DELETE_TEXTURE:
			gl.delete_texture(r.get<uint32_t>());
			break;
		case OP_SET_FILTER:
			gl.set_texture_filter(r.get<FilteringMode>());
			break;
		case OP_OVERLAY_RESET: {
			const uint32_t w = r.get<uint32_t>();
			const uint32_t h = r.get<uint32_t>();
			gfx_opengl_reset_for_overlay_now(w, h);
			break;
		}
		case OP_CALL: {
			void (*fn)(void *) = r.get<void (*)(void *)>();
			void *user = r.get<void *>();
			fn(user);
			break;
		}
		case OP_SWAP:
			gfx_sdl_gl_swap_window();
			break;
		}
	}
}

} // namespace

// [SECTION] table

namespace {

const GfxRenderingAPI &s_gl = gfx_opengl_api;

const char *t_getName(void)
{
	return s_gl.get_name();
}

int t_getMaxTextureSize(void)
{
	// Read once at start-up.
	return s_gl.get_max_texture_size();
}

GfxClipParameters t_getClipParameters(void)
{
	if (!gfxGlRecording()) {
		return s_gl.get_clip_parameters();
	}
	GfxClipParameters p = {false, false};
	if (s_fbCurrent >= 0 && (size_t)s_fbCurrent < s_fbInvertY.size()) {
		p.invert_y = s_fbInvertY[s_fbCurrent];
	}
	return p;
}

ThreadedProgram *s_program(ShaderProgram *prg)
{
	return (ThreadedProgram *)(void *)prg;
}

void t_unloadShader(ShaderProgram *prg)
{
	if (!gfxGlRecording()) {
		s_gl.unload_shader(prg ? s_program(prg)->real : nullptr);
		return;
	}
	s_op(OP_UNLOAD_SHADER);
	s_put(s_program(prg));
}

void t_loadShader(ShaderProgram *prg)
{
	if (!gfxGlRecording()) {
		s_gl.load_shader(s_program(prg)->real);
		return;
	}
	s_op(OP_LOAD_SHADER);
	s_put(s_program(prg));
}

ShaderProgram *t_createShader(uint64_t id0, uint32_t id1)
{
	CCFeatures cc;
	gfx_cc_get_features(id0, id1, &cc);
	s_programStore.push_back(std::make_unique<ThreadedProgram>());
	ThreadedProgram *p = s_programStore.back().get();
	p->real = nullptr;
	p->generation = 0;
	p->num_inputs = (uint8_t)cc.num_inputs;
	p->used_textures[0] = cc.used_textures[0];
	p->used_textures[1] = cc.used_textures[1];
	s_programs[{id0, id1}] = p;
	if (!gfxGlRecording()) {
		p->real = s_gl.create_and_load_new_shader(id0, id1);
		p->generation = s_renderGeneration;
	} else {
		s_op(OP_CREATE_SHADER);
		s_put(p);
		s_put(id0);
		s_put(id1);
	}
	return (ShaderProgram *)(void *)p;
}

ShaderProgram *t_lookupShader(uint64_t id0, uint32_t id1)
{
	auto it = s_programs.find({id0, id1});
	return it == s_programs.end() ? nullptr : (ShaderProgram *)(void *)it->second;
}

void t_shaderGetInfo(ShaderProgram *prg, uint8_t *num_inputs, bool used_textures[2])
{
	const ThreadedProgram *p = s_program(prg);
	*num_inputs = p->num_inputs;
	used_textures[0] = p->used_textures[0];
	used_textures[1] = p->used_textures[1];
}

void t_clearShaders(void)
{
	// The stand-ins stay allocated: commands still in flight may name them.
	s_programs.clear();
	if (!gfxGlRecording()) {
		s_gl.clear_shaders();
		s_renderGeneration++;
		return;
	}
	s_op(OP_CLEAR_SHADERS);
}

uint32_t t_newTexture(void)
{
	if (!gfxGlRecording()) {
		return s_gl.new_texture();
	}
	if (s_textureNames.empty()) {
		// Names the driver has handed out stay ours until deleted, so a supply
		// taken now is as good as names taken one by one later.
		gfxGlWithContext([] {
			for (int i = 0; i < 256; i++) {
				s_textureNames.push_back(s_gl.new_texture());
			}
		});
		std::reverse(s_textureNames.begin(), s_textureNames.end());
	}
	const uint32_t name = s_textureNames.back();
	s_textureNames.pop_back();
	return name;
}

void t_selectTexture(int unit, uint32_t id, bool linear)
{
	if (!gfxGlRecording()) {
		s_gl.select_texture(unit, id, linear);
		return;
	}
	s_op(OP_SELECT_TEXTURE);
	s_put(unit);
	s_put(id);
	s_put(linear);
}

void t_uploadTexture(const uint8_t *rgba, uint32_t w, uint32_t h)
{
	if (!gfxGlRecording()) {
		s_gl.upload_texture(rgba, w, h);
		return;
	}
	const size_t bytes = (size_t)w * h * 4;
	s_op(OP_UPLOAD_TEXTURE);
	s_put(w);
	s_put(h);
	s_put(bytes);
	s_putBytes(rgba, bytes);
}

void t_sampler(int unit, bool linear, uint32_t cms, uint32_t cmt)
{
	if (!gfxGlRecording()) {
		s_gl.set_sampler_parameters(unit, linear, cms, cmt);
		return;
	}
	s_op(OP_SAMPLER);
	s_put(unit);
	s_put(linear);
	s_put(cms);
	s_put(cmt);
}

void t_depthMode(bool test, bool update, bool compare, bool primitive, uint16_t mode)
{
	if (!gfxGlRecording()) {
		s_gl.set_depth_mode(test, update, compare, primitive, mode);
		return;
	}
	s_op(OP_DEPTH_MODE);
	s_put(test);
	s_put(update);
	s_put(compare);
	s_put(primitive);
	s_put(mode);
}

void t_depthRange(float n, float f)
{
	if (!gfxGlRecording()) {
		s_gl.set_depth_range(n, f);
		return;
	}
	s_op(OP_DEPTH_RANGE);
	s_put(n);
	s_put(f);
}

void s_rect(Op op, int x, int y, int w, int h)
{
	s_op(op);
	s_put(x);
	s_put(y);
	s_put(w);
	s_put(h);
}

void t_viewport(int x, int y, int w, int h)
{
	if (!gfxGlRecording()) {
		s_gl.set_viewport(x, y, w, h);
		return;
	}
	s_rect(OP_VIEWPORT, x, y, w, h);
}

void t_scissor(int x, int y, int w, int h)
{
	if (!gfxGlRecording()) {
		s_gl.set_scissor(x, y, w, h);
		return;
	}
	s_rect(OP_SCISSOR, x, y, w, h);
}

void t_useAlpha(bool use, bool modulate, bool additive)
{
	if (!gfxGlRecording()) {
		s_gl.set_use_alpha(use, modulate, additive);
		return;
	}
	s_op(OP_USE_ALPHA);
	s_put(use);
	s_put(modulate);
	s_put(additive);
}

void t_draw(float vbo[], size_t len, size_t verts, const uint16_t idx[], size_t tris)
{
	if (!gfxGlRecording()) {
		s_gl.draw_triangles(vbo, len, verts, idx, tris);
		return;
	}
	s_op(OP_DRAW);
	s_put(len);
	s_put(verts);
	s_put(tris);
	s_putBytes(vbo, len * sizeof(float));
	s_putBytes(idx, 3 * tris * sizeof(uint16_t));
}

void t_init(void)
{
	gfxGlWithContext([] { s_gl.init(); });
}

void s_plain(Op op, void (*direct)(void))
{
	if (!gfxGlRecording()) {
		direct();
		return;
	}
	s_op(op);
}

void t_onResize(void)
{
	s_plain(OP_ON_RESIZE, s_gl.on_resize);
}

void t_startFrame(void)
{
	s_plain(OP_START_FRAME, s_gl.start_frame);
}

void t_endFrame(void)
{
	s_plain(OP_END_FRAME, s_gl.end_frame);
}

void t_finishRender(void)
{
	s_plain(OP_FINISH_RENDER, s_gl.finish_render);
}

int t_createFramebuffer(void)
{
	int id = 0;
	gfxGlWithContext([&] { id = s_gl.create_framebuffer(); });
	if (id >= 0 && (size_t)id >= s_fbInvertY.size()) {
		s_fbInvertY.resize((size_t)id + 1, false);
	}
	return id;
}

void t_updateFramebuffer(int id, uint32_t w, uint32_t h, uint32_t msaa, bool invert, bool target, bool depth,
	bool extract)
{
	if (id >= 0 && (size_t)id < s_fbInvertY.size()) {
		s_fbInvertY[id] = invert;
	}
	if (!gfxGlRecording()) {
		s_gl.update_framebuffer_parameters(id, w, h, msaa, invert, target, depth, extract);
		return;
	}
	s_op(OP_UPDATE_FB);
	s_put(id);
	s_put(w);
	s_put(h);
	s_put(msaa);
	s_put(invert);
	s_put(target);
	s_put(depth);
	s_put(extract);
}

void t_startDrawToFramebuffer(int id, float scale)
{
	if (gfx_framebuffers_enabled && id >= 0 && (size_t)id < s_fbInvertY.size()) {
		s_fbCurrent = id;
	}
	if (!gfxGlRecording()) {
		s_gl.start_draw_to_framebuffer(id, scale);
		return;
	}
	s_op(OP_START_DRAW_FB);
	s_put(id);
	s_put(scale);
}

void t_copyFramebuffer(int dst, int src, int left, int top, bool flip, bool back)
{
	if (!gfxGlRecording()) {
		s_gl.copy_framebuffer(dst, src, left, top, flip, back);
		return;
	}
	s_op(OP_COPY_FB);
	s_put(dst);
	s_put(src);
	s_put(left);
	s_put(top);
	s_put(flip);
	s_put(back);
}

void t_clearFramebuffer(bool color, bool depth)
{
	if (!gfxGlRecording()) {
		s_gl.clear_framebuffer(color, depth);
		return;
	}
	s_op(OP_CLEAR_FB);
	s_put(color);
	s_put(depth);
}

void t_resolve(int dst, int src)
{
	if (!gfxGlRecording()) {
		s_gl.resolve_msaa_color_buffer(dst, src);
		return;
	}
	s_op(OP_RESOLVE_FB);
	s_put(dst);
	s_put(src);
}

uint32_t t_framebufferTexture(int id)
{
	uint32_t name = 0;
	gfxGlWithContext([&] { name = s_gl.get_framebuffer_texture_id(id); });
	return name;
}

void t_selectTextureFb(int id)
{
	if (!gfxGlRecording()) {
		s_gl.select_texture_fb(id);
		return;
	}
	s_op(OP_SELECT_TEXTURE_FB);
	s_put(id);
}

void t_deleteTexture(uint32_t id)
{
	if (!gfxGlRecording()) {
		s_gl.delete_texture(id);
		return;
	}
	s_op(OP_DELETE_TEXTURE);
	s_put(id);
}

void t_setTextureFilter(FilteringMode mode)
{
	s_filterMode = mode;
	if (!gfxGlRecording()) {
		s_gl.set_texture_filter(mode);
		return;
	}
	s_op(OP_SET_FILTER);
	s_put(mode);
}

FilteringMode t_getTextureFilter(void)
{
	return s_running ? s_filterMode : s_gl.get_texture_filter();
}

} // namespace

void gfx_opengl_thread_prepare(const GfxProgramId *ids, size_t count)
{
	std::lock_guard<std::mutex> g(s_lock);
	s_prepareAsked.insert(s_prepareAsked.end(), ids, ids + count);
	// Taken from the back: the first asked for is made first.
	s_prepareLeft.insert(s_prepareLeft.begin(), std::make_reverse_iterator(ids + count),
		std::make_reverse_iterator(ids));
	s_wake.notify_all();
}

void gfx_opengl_thread_await_prepared(void)
{
	if (!s_running || !s_onMain()) {
		return;
	}
	// What was recorded, a clear of the programs among it, is replayed first.
	s_handOver(true);
	std::unique_lock<std::mutex> lk(s_lock);
	// The last one taken is made once it is no longer listed: it counts until it is.
	s_waitMain(lk, [] { return (s_prepareLeft.empty() && !s_preparing) || s_stopAsked; });
}

void gfx_opengl_thread_record_overlay_reset(uint32_t width, uint32_t height)
{
	s_op(OP_OVERLAY_RESET);
	s_put(width);
	s_put(height);
}

GfxRenderingAPI gfx_opengl_threaded_api = {
	t_getName,
	t_getMaxTextureSize,
	t_getClipParameters,
	t_unloadShader,
	t_loadShader,
	t_createShader,
	t_lookupShader,
	t_shaderGetInfo,
	t_clearShaders,
	t_newTexture,
	t_selectTexture,
	t_uploadTexture,
	t_sampler,
	t_depthMode,
	t_depthRange,
	t_viewport,
	t_scissor,
	t_useAlpha,
	t_draw,
	t_init,
	t_onResize,
	t_startFrame,
	t_endFrame,
	t_finishRender,
	t_createFramebuffer,
	t_updateFramebuffer,
	t_startDrawToFramebuffer,
	t_copyFramebuffer,
	t_clearFramebuffer,
	t_resolve,
	t_framebufferTexture,
	t_selectTextureFb,
	t_deleteTexture,
	t_setTextureFilter,
	t_getTextureFilter,
};

// [SECTION] start and stop

namespace {

void s_stopAtExit(void)
{
	gfx_opengl_thread_stop();
}

} // namespace

void gfx_opengl_thread_start(void)
{
	if (s_running) {
		return;
	}
	// What the interpreter asks back, as the back-end has it now.
	s_fbInvertY.clear();
	for (const Framebuffer &fb : framebuffers) {
		s_fbInvertY.push_back(fb.invert_y);
	}
	s_fbCurrent = current_framebuffer;
	s_filterMode = gfx_opengl_api.get_texture_filter();
	s_programs.clear();
	s_textureNames.clear();
	s_record.clear();
	s_prepareAsked.clear();
	s_prepareLeft.clear();
	s_preparing = false;
	s_pending = s_releaseAsked = s_released = s_stopAsked = false;
	s_renderCurrent = false;
	s_mainId = std::this_thread::get_id();

	gfx_sdl_gl_make_current(false);
	s_thread = std::thread(s_renderMain);
	s_running = true;
	static bool registered = false;
	if (!registered) {
		registered = true;
		atexit(s_stopAtExit);
	}
}

void gfx_opengl_thread_stop(void)
{
	if (!s_running) {
		return;
	}
	if (!s_onMain()) {
		// An exit that began on the render thread (the display went away under its swap) leaves it running
		// the exit; its handle is let go so that the handle's destructor does not end the process first.
		s_thread.detach();
		s_running = false;
		return;
	}
	if (sysEndProcessPending() || sysDisplayLost()) {
		// The end came from another thread, perhaps from a fatal error of the
		// render thread, which then waits for ever; or the display went away and
		// the render thread waits on the dead connection: it is left to the exit.
		// Not waited for: a render thread stuck in the window system may hold the lock.
		s_abandoned = true;
		if (s_lock.try_lock()) {
			s_wake.notify_all();
			s_lock.unlock();
		} else {
			s_wake.notify_all();
		}
		s_thread.detach();
		s_running = false;
		// A list being replayed is freed by the exit handlers: the thread stops between two commands first. One
		// stuck in the window system, or parked by its own fatal error, reads nothing more either, so the wait
		// is bounded.
		for (int i = 0; i < 200 && !s_renderParked.load(); i++) {
			platSleepHns(100000);
		}
		return;
	}
	s_handOver(true);
	{
		std::unique_lock<std::mutex> lk(s_lock);
		s_stopAsked = true;
		s_wake.notify_all();
	}
	s_thread.join();
	s_running = false;
	s_stopAsked = false;
	s_prepareAsked.clear();
	s_prepareLeft.clear();
	s_runCleanups(s_cleanupRecorded);
	gfx_sdl_gl_make_current(true);
	// The stand-ins go with the thread: the interpreter's record of programs
	// is dropped with them, and the names it never used go back.
	for (uint32_t name : s_textureNames) {
		gfx_opengl_api.delete_texture(name);
	}
	s_textureNames.clear();
}

bool gfx_opengl_thread_running(void)
{
	return s_running;
}

uint64_t gfx_opengl_thread_cpu_us(void)
{
	return s_renderCpuUs.load(std::memory_order_relaxed);
}
