/*
 * Undo and redo: a ring of 256 object snapshots. Editing operations push
 * records (place, delete, transform, property change) and barriers that
 * group them; one undo reverts every record back to the previous barrier,
 * one redo replays up to the next. Objects are found again by uid and
 * re-created from their snapshot when they are gone, so records of freed
 * objects keep working. At most 255 records are kept; older ones drop out
 * silently. A new or loaded map empties the ring (forgeCoreReset).
 */
#include <string.h>

#include "forge_internal.h"
#include "system.h"

static forge_undo_entry s_undo[FORGE_UNDO_RING];
static s32 s_head;
static s32 s_tail;
static s32 s_redo_head;
static s32 s_count;

extern "C" {

s32 forgeUndoAdvance(s32 i)
{
	return (i + 1) % FORGE_UNDO_RING;
}

s32 forgeUndoRetreat(s32 i)
{
	return (i + FORGE_UNDO_RING - 1) % FORGE_UNDO_RING;
}

void forgeUndoClear(void)
{
	memset(s_undo, 0, sizeof(s_undo));
	s_head = s_tail = s_redo_head = s_count = 0;
}

void forgeUndoPush(const forge_undo_entry *entry)
{
	if (!entry) {
		return;
	}
	s_undo[s_head] = *entry;
	s_undo[s_head].in_use = 1;
	s_head = forgeUndoAdvance(s_head);
	if (s_head == s_tail) {
		s_tail = forgeUndoAdvance(s_tail);
	} else {
		s_count++;
	}
	s_redo_head = s_head;
}

static forge_undo_entry s_scratch;

void forgeUndoPushBarrier(const char *label)
{
	(void)label;
	memset(&s_scratch, 0, sizeof(s_scratch));
	s_scratch.op_kind = FORGE_UNDO_BARRIER;
	forgeUndoPush(&s_scratch);
}

static void s_pushPair(u8 kind, u32 uid, const forge_object *before, const forge_object *after)
{
	memset(&s_scratch, 0, sizeof(s_scratch));
	s_scratch.op_kind = kind;
	s_scratch.uid = uid;
	if (before) {
		s_scratch.before = *before;
	}
	if (after) {
		s_scratch.after = *after;
	}
	forgeUndoPush(&s_scratch);
}

void forgeUndoRecordPlace(u32 uid, const forge_object *snap)
{
	if (snap) {
		s_pushPair(FORGE_UNDO_PLACE, uid, nullptr, snap);
	}
}

void forgeUndoRecordDelete(u32 uid, const forge_object *snap)
{
	if (snap) {
		s_pushPair(FORGE_UNDO_DELETE, uid, snap, nullptr);
	}
}

void forgeUndoRecordTransform(u32 uid, const forge_object *before, const forge_object *after)
{
	if (before && after) {
		s_pushPair(FORGE_UNDO_TRANSFORM, uid, before, after);
	}
}

void forgeUndoRecordPropChange(u32 uid, const forge_object *before, const forge_object *after)
{
	if (before && after) {
		s_pushPair(FORGE_UNDO_PROPCHANGE, uid, before, after);
	}
}

s32 forgeUndoCanUndo(void)
{
	return s_count > 0 && s_head != s_tail;
}

s32 forgeUndoCanRedo(void)
{
	return s_redo_head != s_head;
}

/* Re-creates the record's object from snap under the record's uid. */
static void s_recreate(u32 uid, const forge_object *snap)
{
	forge_object *o = forgeObjectFindByUid(uid);
	if (!o) {
		o = forgeObjectAllocate((forge_category)snap->category, snap->catalog_id);
		if (!o) {
			return;
		}
	}
	*o = *snap;
	o->uid = uid;
	o->in_use = 1;
}

static void s_free(u32 uid)
{
	if (forge_object *o = forgeObjectFindByUid(uid)) {
		o->in_use = 0;
	}
}

static void s_restore(const forge_undo_entry *e, s32 backward)
{
	switch (e->op_kind) {
	case FORGE_UNDO_PLACE:
		if (backward) {
			s_free(e->uid);
		} else {
			s_recreate(e->uid, &e->after);
		}
		break;
	case FORGE_UNDO_DELETE:
		if (backward) {
			s_recreate(e->uid, &e->before);
		} else {
			s_free(e->uid);
		}
		break;
	case FORGE_UNDO_TRANSFORM:
	case FORGE_UNDO_PROPCHANGE:
		if (forge_object *o = forgeObjectFindByUid(e->uid)) {
			u32 uid = o->uid;
			*o = backward ? e->before : e->after;
			o->uid = uid;
		}
		break;
	default:
		break;
	}
}

void forgeUndoApplyUndo(void)
{
	if (!forgeUndoCanUndo()) {
		return;
	}
	forgeCoreInit();
	s32 i = forgeUndoRetreat(s_head);
	s32 steps = 0;
	for (;;) {
		const forge_undo_entry *e = &s_undo[i];
		if (!e->in_use) {
			break;
		}
		if (e->op_kind == FORGE_UNDO_BARRIER) {
			if (steps > 0) {
				break;
			}
		} else {
			s_restore(e, 1);
			steps++;
		}
		if (i == s_tail) {
			i = forgeUndoRetreat(i);
			break;
		}
		i = forgeUndoRetreat(i);
		if (i == s_tail && !s_undo[i].in_use) {
			break;
		}
	}
	s_head = forgeUndoAdvance(i);
	sysLogPrintf(LOG_NOTE, "GRID.UNDO: undo %d step(s)", steps);
}

void forgeUndoApplyRedo(void)
{
	if (!forgeUndoCanRedo()) {
		return;
	}
	forgeCoreInit();
	s32 i = s_head;
	s32 steps = 0;
	while (i != s_redo_head && s_undo[i].in_use) {
		const forge_undo_entry *e = &s_undo[i];
		if (e->op_kind == FORGE_UNDO_BARRIER) {
			if (steps > 0) {
				i = forgeUndoAdvance(i);
				break;
			}
		} else {
			s_restore(e, 0);
			steps++;
		}
		i = forgeUndoAdvance(i);
	}
	s_head = i;
	sysLogPrintf(LOG_NOTE, "GRID.UNDO: redo %d step(s)", steps);
}

} // extern "C"
