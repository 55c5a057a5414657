#ifndef QV_BOOTPROGRESS_H
#define QV_BOOTPROGRESS_H
/*
 * Boot progress: the boot catalog job marks the start and end of its
 * phases, the extractors and loaders inside a phase report counts and a
 * status label, and the main thread reads consistent snapshots with an
 * overall percentage. Every call may be made from any thread.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum boot_phase_t {
	BOOT_PHASE_EXTRACT_FILES = 0,
	BOOT_PHASE_VERIFY_FILES,
	BOOT_PHASE_EXTRACT_SEGS,
	BOOT_PHASE_VERIFY_SEGS,
	BOOT_PHASE_RELEASE_ROM,
	BOOT_PHASE_CATALOG_INIT,
	BOOT_PHASE_WALKER,
	BOOT_PHASE_EMIT_WPN,
	BOOT_PHASE_EMIT_MESH,
	BOOT_PHASE_EMIT_ANIM,
	BOOT_PHASE_EMIT_HEAD,
	BOOT_PHASE_EMIT_BODY,
	BOOT_PHASE_EMIT_ARENA,
	BOOT_PHASE_EMIT_ANIMCHR,
	BOOT_PHASE_EMIT_SFX,
	BOOT_PHASE_EMIT_VOICE,
	BOOT_PHASE_EMIT_SONG,
	BOOT_PHASE_EMIT_FONT,
	BOOT_PHASE_EMIT_LANG,
	BOOT_PHASE_EMIT_UI,
	BOOT_PHASE_EMIT_TEXTURE,
	BOOT_PHASE_EMIT_META,
	BOOT_PHASE_BUILD_CACHES,
	BOOT_PHASE_READY,
	BOOT_PHASE_COUNT
} boot_phase_t;

#define BOOT_PROGRESS_LABEL_LEN 192

typedef struct boot_progress_snapshot_t {
	s32 active;
	s32 complete;
	boot_phase_t current_phase;
	s32 current_value;
	s32 current_total;
	char phase_label[BOOT_PROGRESS_LABEL_LEN];
	char status_label[BOOT_PROGRESS_LABEL_LEN];
	f32 overall_progress; /* 0..1 */
} boot_progress_snapshot_t;

void bootProgressInit(void);
void bootProgressShutdown(void);
s32 bootProgressIsActive(void);
/* 1 also before bootProgressInit and after bootProgressShutdown. */
s32 bootProgressIsComplete(void);
/* Waits until progress is complete or timeoutMs passed; the completion
 * state then (as bootProgressIsComplete). */
s32 bootProgressWaitComplete(u32 timeoutMs);
void bootProgressBeginPhase(boot_phase_t phase);
void bootProgressUpdate(s32 current, s32 total);
void bootProgressUpdateLabel(const char *label);
void bootProgressEndPhase(void);
/*
 * A phase that runs beside the current one, on the calling thread: its time
 * and its completion count as a phase's do, but the overlay keeps showing
 * the current phase, so the counts and labels this thread reports until
 * bootProgressEndSidePhase are dropped. One side phase a thread.
 */
void bootProgressBeginSidePhase(boot_phase_t phase);
void bootProgressEndSidePhase(void);
void bootProgressMarkComplete(void);
void bootProgressSnapshot(boot_progress_snapshot_t *out);
const char *bootProgressGetPhaseLabel(boot_phase_t phase);

/*
 * Start-up steps of the main thread, for the boot telemetry: each mark
 * records that the step named (a string literal) ended, in milliseconds
 * since the first mark. bootTelemetryReport logs them once, when
 * "Boot.Telemetry" is 1, as "BOOT_TELEMETRY: step <name> <at>ms (+<took>ms)";
 * later marks and reports do nothing.
 */
void bootTelemetryMark(const char *step);
void bootTelemetryReport(void);

#ifdef __cplusplus
}
#endif

#endif
