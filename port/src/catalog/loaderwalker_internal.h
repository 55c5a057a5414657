#ifndef QV_LOADERWALKER_INTERNAL_H
#define QV_LOADERWALKER_INTERNAL_H
/* Shared by the walker and the kinds' registration functions. */
#include "loaderwalker.h"

/* `qv_kind` accepted for a kind ("bot_profile" and "language" too). */
s32 loaderWalkerKindMatches(const char *expected, const char *found);
s32 loaderWalkerScanMetadataFamiliesKind(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanUiKind(const char *tierDir, loader_walker_kind_result_t *out);

/*
 * One kind of a walk. Several kinds walked together load all their
 * archives in one parallel pass while registration goes kind after kind,
 * each in listing order, exactly as one scan after another would.
 */
typedef struct loader_walker_step_t {
	loader_walker_kind_desc_t desc;
	loader_walker_register_fn fn;
	void (*before)(void); /* runs just before the kind registers (may be null) */
	loader_walker_kind_result_t result;
} loader_walker_step_t;

void loaderWalkerRunSteps(const char *tierDir, loader_walker_step_t *steps, s32 count);
/* The step of a typed kind ("mesh", "animation", "weapon", ..., "lang"); 0 for an unknown kind. */
s32 loaderWalkerKindStep(const char *kind, loader_walker_step_t *out);
/* The fourteen metadata families' steps, in their order; returns how many were written. */
s32 loaderWalkerMetadataSteps(loader_walker_step_t *out, s32 max);

#endif
