/*
 * The timed event queue of a player. Items hold the microseconds since the
 * item before them, so the head's delta is the time to the next event. A
 * posted event goes after every event due at the same time. The last free
 * item is kept for the players' periodic tick events (posted with force),
 * so a queue full of ordinary events cannot stop a player's clock.
 */
#include <string.h>

#include "lib/naudio/n_libaudio.h"

void n_alEvtqNew(ALEventQueue *evtq, N_ALEventListItem *items, s32 itemCount)
{
	evtq->eventCount = 0;
	evtq->allocList.next = nullptr;
	evtq->allocList.prev = nullptr;
	evtq->freeList.next = nullptr;
	evtq->freeList.prev = nullptr;
	for (s32 i = 0; i < itemCount; i++) {
		alLink(&items[i].node, &evtq->freeList);
	}
}

void n_alEvtqPostEvent(ALEventQueue *evtq, N_ALEvent *evt, ALMicroTime delta, s32 force)
{
	N_ALEventListItem *item = (N_ALEventListItem *)evtq->freeList.next;
	if (!item || (!force && !item->node.next)) {
		return;
	}
	alUnlink(&item->node);
	memcpy(&item->evt, evt, sizeof(*evt));

	bool atEnd = delta == AL_EVTQ_END;
	for (ALLink *node = &evtq->allocList; node; node = node->next) {
		if (!node->next) {
			item->delta = atEnd ? 0 : delta;
			alLink(&item->node, node);
			break;
		}
		N_ALEventListItem *next = (N_ALEventListItem *)node->next;
		if (!atEnd && delta < next->delta) {
			item->delta = delta;
			next->delta -= delta;
			alLink(&item->node, node);
			break;
		}
		if (!atEnd) {
			delta -= next->delta;
		}
	}
}

ALMicroTime n_alEvtqNextEvent(ALEventQueue *evtq, N_ALEvent *evt)
{
	N_ALEventListItem *item = (N_ALEventListItem *)evtq->allocList.next;
	if (!item) {
		evt->type = -1;
		return 0;
	}
	alUnlink(&item->node);
	memcpy(evt, &item->evt, sizeof(*evt));
	alLink(&item->node, &evtq->freeList);
	return item->delta;
}

void n_alEvtqFlushType(ALEventQueue *evtq, s16 type)
{
	ALLink *node = evtq->allocList.next;
	while (node) {
		ALLink *nextNode = node->next;
		N_ALEventListItem *item = (N_ALEventListItem *)node;
		if (item->evt.type == type) {
			if (nextNode) {
				((N_ALEventListItem *)nextNode)->delta += item->delta;
			}
			alUnlink(node);
			alLink(node, &evtq->freeList);
		}
		node = nextNode;
	}
}
