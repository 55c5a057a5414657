/*
 * Boot progress.
 *
 * One record under one mutex: the phase running, its counts and labels,
 * and a bit per phase that ended at least once. The overall fraction is
 * the sum of the weights of the ended phases plus the running phase's
 * weight times its own fraction, which is its count ratio or, when that
 * says less, the time it has run against its expected duration (capped
 * below 1, so a phase that reports no counts never looks finished).
 *
 * Weights are the "Boot.Weight.<key>" settings. At the end of every boot
 * they are replaced by the measured shares of the phases, so the bar moves
 * evenly on the next start. Phases may run in any order and more than
 * once; their times accumulate.
 *
 * "Without a mutex" (before the first init, after shut-down) the progress
 * counts as complete, so a program that never started it does not wait.
 */
#include "bootprogress.h"
#include "bootprogress_internal.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "bootpool.h"
#include "config.h"
#include "system.h"

// Tracks the boot phases for a progress display and for anything that waits for boot to end.
// Initialization clears the record and opens it to writers; phases are then begun, updated and
// ended until completion is marked, which wakes the waiters and turns the measured times into new
// weights. Side phases let other threads time work in parallel without disturbing the phase on
// display. Readers take a snapshot under the same mutex, so its labels, counts and fraction belong
// together. The start-up step list shares the mutex but works independently of the phases.
typedef struct boot_progress_state_t {
	s32 active;
	s32 complete;
	boot_phase_t current_phase;
	s32 in_phase;
	s32 current_value;
	s32 current_total;
	char phase_label[BOOT_PROGRESS_LABEL_LEN];
	char status_label[BOOT_PROGRESS_LABEL_LEN];
	u32 completed_mask;
} boot_progress_state_t;

// expected_ms drives the time-based estimate and switches it off at 1 or below, as for "ready".
// The key names both the weight setting and the telemetry row, so renaming one abandons the saved
// weight.
typedef struct boot_phase_info_t {
	const char *key;
	const char *label;
	f32 expected_ms;
	f32 default_weight;
} boot_phase_info_t;

static const boot_phase_info_t s_PhaseInfo[BOOT_PHASE_COUNT] = {
	{ "extract_files", "Extracting ROM files", 750, 0.20f },
	{ "verify_files", "Verifying assets", 150, 0.30f },
	{ "extract_segs", "Extracting ROM segments", 25, 0.02f },
	{ "verify_segs", "Verifying segments", 80, 0.03f },
	{ "release_rom", "Releasing ROM mapping", 20, 0.01f },
	{ "catalog_init", "Building catalog", 250, 0.04f },
	{ "walker", "Scanning per-asset content", 650, 0.05f },
	{ "emit_wpn", "Extracting weapons", 40, 0.03f },
	{ "emit_mesh", "Extracting meshes", 80, 0.04f },
	{ "emit_anim", "Extracting weapon animations", 35, 0.02f },
	{ "emit_head", "Extracting heads", 30, 0.03f },
	{ "emit_body", "Extracting bodies", 40, 0.03f },
	{ "emit_arena", "Extracting arenas", 80, 0.02f },
	{ "emit_animchr", "Extracting character animations", 120, 0.04f },
	{ "emit_sfx", "Extracting audio (SFX)", 250, 0.03f },
	{ "emit_voice", "Extracting audio (voice)", 35, 0.03f },
	{ "emit_song", "Extracting audio (music)", 30, 0.03f },
	{ "emit_font", "Extracting fonts", 20, 0.01f },
	{ "emit_lang", "Extracting languages", 20, 0.01f },
	{ "emit_ui", "Extracting UI textures", 10, 0.01f },
	{ "emit_texture", "Extracting textures", 30, 0.01f },
	{ "emit_meta", "Extracting metadata assets", 30, 0.01f },
	{ "build_caches", "Building runtime caches", 100, 0.02f },
	{ "ready", "Ready", 0, 0.00f },
};

static std::mutex s_Mutex;
static std::condition_variable s_Completed;
// 1 between init and shut-down. Writers test it under s_Mutex and drop their call when it is 0, so
// a late worker cannot alter the record after shut-down.
static std::atomic<s32> s_HaveMutex{0};
static boot_progress_state_t s_State;
static u64 s_PhaseStartMs[BOOT_PHASE_COUNT];
/* Whether a phase is running: apart from its start tick, which may be 0
 * (a clock that starts with the boot). */
static bool s_PhaseRunning[BOOT_PHASE_COUNT];
// Sums all runs of a phase since init. Side phases overlap others, so the total over all phases
// can exceed the real boot time.
static u64 s_PhaseElapsedMs[BOOT_PHASE_COUNT];
static f32 s_PhaseWeights[BOOT_PHASE_COUNT];
static s32 s_TelemetryEnabled = 0;
static s32 s_Registered = 0;
static u64 (*s_ClockFn)(void) = NULL;

static u64 s_nowMs(void)
{
	return s_ClockFn ? s_ClockFn() : (u64)SDL_GetTicks64();
}

static bool s_validPhase(boot_phase_t phase)
{
	// Compared as s32 so that a negative value is caught even if the enum's underlying type is
	// unsigned. BOOT_PHASE_COUNT itself is invalid and doubles as "none" for side phases.
	return (s32)phase >= 0 && (s32)phase < BOOT_PHASE_COUNT;
}

static void s_copyLabel(char *dst, const char *src)
{
	snprintf(dst, BOOT_PROGRESS_LABEL_LEN, "%s", src ? src : "");
}

void bootProgressSetClockForTests(u64 (*clockMs)(void))
{
	s_ClockFn = clockMs;
}

f32 bootProgressGetWeight(boot_phase_t phase)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	return s_validPhase(phase) ? s_PhaseWeights[phase] : 0.0f;
}

u64 bootProgressGetElapsedMs(boot_phase_t phase)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	return s_validPhase(phase) ? s_PhaseElapsedMs[phase] : 0;
}

// [SECTION] life cycle

static void s_registerOnce(void)
{
	// Reached from both bootProgressInit and bootTelemetryReport, whichever comes first. Running
	// it twice would put the default weights back over loaded or measured ones. It runs before
	// either caller takes s_Mutex.
	if (s_Registered) {
		return;
	}
	s_Registered = 1;
	for (s32 i = 0; i < BOOT_PHASE_COUNT; i++) {
		s_PhaseWeights[i] = s_PhaseInfo[i].default_weight;
		char key[64];
		snprintf(key, sizeof(key), "Boot.Weight.%s", s_PhaseInfo[i].key);
		configRegisterFloat(key, &s_PhaseWeights[i], 0.0f, 1.0f);
	}
	configRegisterInt("Boot.Telemetry", &s_TelemetryEnabled, 0, 1);
}

void bootProgressInit(void)
{
	s_registerOnce();
	std::lock_guard<std::mutex> lock(s_Mutex);
	// Clears the completed flag and mask as well, so a second init starts a fresh boot. The
	// weights are left alone and carry over.
	memset(&s_State, 0, sizeof(s_State));
	s_State.active = 1;
	s_State.current_phase = BOOT_PHASE_EXTRACT_FILES;
	s_copyLabel(s_State.phase_label, s_PhaseInfo[BOOT_PHASE_EXTRACT_FILES].label);
	memset(s_PhaseStartMs, 0, sizeof(s_PhaseStartMs));
	memset(s_PhaseRunning, 0, sizeof(s_PhaseRunning));
	memset(s_PhaseElapsedMs, 0, sizeof(s_PhaseElapsedMs));
	s_HaveMutex.store(1);
}

// Waiters are released too: their predicate accepts a cleared s_HaveMutex, and
// bootProgressWaitComplete then returns 1 although boot may not have finished.
void bootProgressShutdown(void)
{
	{
		std::lock_guard<std::mutex> lock(s_Mutex);
		s_State.active = 0;
		s_HaveMutex.store(0);
	}
	s_Completed.notify_all();
}

s32 bootProgressIsActive(void)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	return s_HaveMutex.load() ? s_State.active : 0;
}

s32 bootProgressIsComplete(void)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	return s_HaveMutex.load() ? s_State.complete : 1;
}

s32 bootProgressWaitComplete(u32 timeoutMs)
{
	std::unique_lock<std::mutex> lock(s_Mutex);
	// The predicate is checked before sleeping and after each wake-up, so an earlier completion
	// returns at once and a spurious wake-up goes back to waiting. On timeout the result is 0.
	s_Completed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
			[] { return !s_HaveMutex.load() || s_State.complete != 0; });
	return s_HaveMutex.load() ? s_State.complete : 1;
}

// [SECTION] writers

void bootProgressBeginPhase(boot_phase_t phase)
{
	if (!s_validPhase(phase)) {
		return;
	}
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (!s_HaveMutex.load()) {
		return;
	}
	// Switching does not end the phase before it. Without its own bootProgressEndPhase, that phase
	// gets neither its time nor its completed bit.
	s_State.current_phase = phase;
	s_State.in_phase = 1;
	s_State.current_value = 0;
	s_State.current_total = 0;
	s_copyLabel(s_State.phase_label, s_PhaseInfo[phase].label);
	s_State.status_label[0] = '\0';
	s_PhaseStartMs[phase] = s_nowMs();
	s_PhaseRunning[phase] = true;
}

// The side phase this thread runs (BOOT_PHASE_COUNT: none).
static thread_local boot_phase_t t_SidePhase = BOOT_PHASE_COUNT;

void bootProgressBeginSidePhase(boot_phase_t phase)
{
	if (!s_validPhase(phase)) {
		return;
	}
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (!s_HaveMutex.load()) {
		return;
	}
	// Thread-local, so the matching end must come from the same thread, and one thread can hold
	// one side phase at a time. The displayed phase, its counts and labels stay untouched.
	t_SidePhase = phase;
	s_PhaseStartMs[phase] = s_nowMs();
	s_PhaseRunning[phase] = true;
}

void bootProgressEndSidePhase(void)
{
	const boot_phase_t phase = t_SidePhase;
	// Cleared before the early returns, so this thread's progress updates count again even if the
	// progress was shut down meanwhile.
	t_SidePhase = BOOT_PHASE_COUNT;
	if (!s_validPhase(phase)) {
		return;
	}
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (!s_HaveMutex.load()) {
		return;
	}
	if (s_PhaseRunning[phase]) {
		const u64 now = s_nowMs();
		// The times are unsigned: a clock that stepped back from 500 to 480 would otherwise add a
		// huge value. Here it adds nothing.
		if (now > s_PhaseStartMs[phase]) {
			s_PhaseElapsedMs[phase] += now - s_PhaseStartMs[phase];
		}
		s_PhaseStartMs[phase] = 0;
		s_PhaseRunning[phase] = false;
	}
	// One bit per phase in a u32, so the phase list must not grow beyond 32. Ending the same phase
	// again leaves the mask unchanged.
	s_State.completed_mask |= 1u << phase;
}

void bootProgressUpdate(s32 current, s32 total)
{
	if (t_SidePhase != BOOT_PHASE_COUNT) {
		return; // the overlay shows the current phase's counts
	}
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (!s_HaveMutex.load()) {
		return;
	}
	// Values are stored as given; s_overallLocked clamps the ratio and ignores it when total is
	// below 1.
	s_State.current_value = current;
	s_State.current_total = total;
}

void bootProgressUpdateLabel(const char *label)
{
	if (t_SidePhase != BOOT_PHASE_COUNT) {
		return;
	}
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (!s_HaveMutex.load()) {
		return;
	}
	s_copyLabel(s_State.status_label, label);
}

void bootProgressEndPhase(void)
{
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (!s_HaveMutex.load()) {
		return;
	}
	// Ends whatever phase is current, so begin and end calls must pair up. The phase remains
	// current afterwards, but with in_phase clear it counts through its completed bit alone.
	boot_phase_t phase = s_State.current_phase;
	if (s_validPhase(phase)) {
		if (s_PhaseRunning[phase]) {
			u64 now = s_nowMs();
			if (now > s_PhaseStartMs[phase]) {
				s_PhaseElapsedMs[phase] += now - s_PhaseStartMs[phase];
			}
			s_PhaseStartMs[phase] = 0;
			s_PhaseRunning[phase] = false;
		}
		s_State.completed_mask |= 1u << phase;
	}
	s_State.in_phase = 0;
	s_State.current_value = 0;
	s_State.current_total = 0;
}

void bootProgressMarkComplete(void)
{
	std::unique_lock<std::mutex> lock(s_Mutex);
	if (!s_HaveMutex.load()) {
		return;
	}
	s_State.complete = 1;
	// The main thread's wait ends now; the telemetry below is written meanwhile.
	s_Completed.notify_all();
	s_State.in_phase = 0;
	s_State.current_phase = BOOT_PHASE_READY;
	s_copyLabel(s_State.phase_label, s_PhaseInfo[BOOT_PHASE_READY].label);
	s_State.status_label[0] = '\0';

	u64 total = 0;
	for (s32 i = 0; i < BOOT_PHASE_COUNT; i++) {
		total += s_PhaseElapsedMs[i];
	}
	// With no measured time the old weights stay, which also avoids dividing by zero. Phases of
	// 300 and 100 ms get 0.75 and 0.25; one that took no time gets 0.
	if (total) {
		// The weights saved at exit describe this boot's real proportions.
		for (s32 i = 0; i < BOOT_PHASE_COUNT; i++) {
			f32 w = (f32)((f64)s_PhaseElapsedMs[i] / (f64)total);
			s_PhaseWeights[i] = w > 1.0f ? 1.0f : w;
		}
	}

	if (s_TelemetryEnabled == 1) {
		sysLogPrintf(LOG_NOTE, "BOOT_TELEMETRY: total=%llums workers=%d phases:", (unsigned long long)total,
				bootPoolGetWorkerCount());
		for (s32 i = 0; i < BOOT_PHASE_COUNT; i++) {
			// Phases without measured time are left out, except "ready", which is printed even at
			// 0 ms.
			if (s_PhaseElapsedMs[i] == 0 && i != BOOT_PHASE_READY) {
				continue;
			}
			f64 share = total ? 100.0 * (f64)s_PhaseElapsedMs[i] / (f64)total : 0.0;
			sysLogPrintf(LOG_NOTE, "BOOT_TELEMETRY:   %-14s %6llums (%4.1f%%)", s_PhaseInfo[i].key,
					(unsigned long long)s_PhaseElapsedMs[i], share);
		}
	}
}

// [SECTION] start-up steps

#define BOOT_TELEMETRY_MAX_STEPS 32

namespace {
struct telemetry_step_t {
	const char *name;
	f64 atMs;
};
telemetry_step_t s_Steps[BOOT_TELEMETRY_MAX_STEPS];
s32 s_StepCount = 0;
bool s_StepsReported = false;
std::chrono::steady_clock::time_point s_StepBase;
} // namespace

void bootTelemetryMark(const char *step)
{
	// Read before taking the lock, so time spent waiting for s_Mutex does not count towards the
	// step.
	const auto now = std::chrono::steady_clock::now();
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (s_StepsReported || s_StepCount >= BOOT_TELEMETRY_MAX_STEPS) {
		return;
	}
	// The first mark sets the zero point: its own time is 0.0 and later steps are measured from
	// it.
	if (s_StepCount == 0) {
		s_StepBase = now;
	}
	// Only the pointer is kept, so the name must stay valid until the report; a string literal
	// does.
	s_Steps[s_StepCount].name = step ? step : "";
	s_Steps[s_StepCount].atMs = std::chrono::duration<f64, std::milli>(now - s_StepBase).count();
	s_StepCount++;
}

void bootTelemetryReport(void)
{
	s_registerOnce();
	std::lock_guard<std::mutex> lock(s_Mutex);
	if (s_StepsReported) {
		return;
	}
	// Set even when telemetry is off, so later marks are dropped and a second report prints
	// nothing.
	s_StepsReported = true;
	if (s_TelemetryEnabled != 1) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "BOOT_TELEMETRY: start-up steps of the main thread (ms since the program's start):");
	for (s32 i = 0; i < s_StepCount; i++) {
		// Marks at 0, 120 and 200 ms print as +0, +120 and +80.
		const f64 took = i > 0 ? s_Steps[i].atMs - s_Steps[i - 1].atMs : s_Steps[i].atMs;
		sysLogPrintf(LOG_NOTE, "BOOT_TELEMETRY: step %-20s %8.1fms (+%.1fms)", s_Steps[i].name, s_Steps[i].atMs, took);
	}
}

// [SECTION] readers

static f32 s_overallLocked(void)
{
	if (s_State.complete) {
		return 1.0f;
	}
	f32 sum = 0.0f;
	for (s32 i = 0; i < BOOT_PHASE_COUNT; i++) {
		if (s_State.completed_mask & (1u << i)) {
			sum += s_PhaseWeights[i];
		}
	}
	boot_phase_t phase = s_State.current_phase;
	if (s_State.in_phase && s_validPhase(phase) && s_PhaseWeights[phase] > 0.0f) {
		f32 f = 0.0f;
		if (s_State.current_total >= 1) {
			f = (f32)s_State.current_value / (f32)s_State.current_total;
			f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
		}
		f32 expected = s_PhaseInfo[phase].expected_ms;
		if (s_PhaseRunning[phase] && expected > 1.0f) {
			u64 now = s_nowMs();
			f32 t = now > s_PhaseStartMs[phase] ? (f32)(now - s_PhaseStartMs[phase]) / expected : 0.0f;
			// The larger of count ratio and time estimate wins. "walker" expects 650 ms: after 325
			// ms with 10 of 100 counted, 0.5 beats 0.1, and at weight 0.05 it adds 0.025. After
			// 1000 ms the estimate stops at 0.985.
			t = t > 0.985f ? 0.985f : t;
			f = t > f ? t : f;
		}
		sum += f * s_PhaseWeights[phase];
	}
	// Weights are separate settings and need not add up to 1; the defaults come to 1.02, so the
	// sum has to be clamped.
	return sum < 0.0f ? 0.0f : sum > 1.0f ? 1.0f : sum;
}

void bootProgressSnapshot(boot_progress_snapshot_t *out)
{
	if (!out) {
		return;
	}
	std::lock_guard<std::mutex> lock(s_Mutex);
	memset(out, 0, sizeof(*out));
	// Reports a finished boot with empty labels, matching bootProgressIsComplete, so a display
	// loop that waits for completion ends.
	if (!s_HaveMutex.load()) {
		out->complete = 1;
		out->overall_progress = 1.0f;
		return;
	}
	out->active = s_State.active;
	out->complete = s_State.complete;
	out->current_phase = s_State.current_phase;
	out->current_value = s_State.current_value;
	out->current_total = s_State.current_total;
	memcpy(out->phase_label, s_State.phase_label, sizeof(out->phase_label));
	memcpy(out->status_label, s_State.status_label, sizeof(out->status_label));
	out->overall_progress = s_overallLocked();
}

// Needs no lock: the table is constant, and the returned string stays valid for the whole run.
const char *bootProgressGetPhaseLabel(boot_phase_t phase)
{
	return s_validPhase(phase) ? s_PhaseInfo[phase].label : "";
}

const char *bootProgressGetPhaseKey(boot_phase_t phase)
{
	return s_validPhase(phase) ? s_PhaseInfo[phase].key : "";
}
