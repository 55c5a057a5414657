/*
 * The participant pool: one slot record per participant of the match
 * (local player, remote player or simulant), the counts and walks over
 * them, and the 64-bit mask of used slots the network sends.
 *
 * The pool operations clear `config` and `chr` whenever they fill or free a
 * slot and never set them; readers treat null as "no name" / "no position".
 * Every query on a missing pool (before the first init or after a failed
 * allocation) answers none: counts 0, indexes -1, masks 0, records null.
 */
#include <stdlib.h>
#include <string.h>

#include "bootsvc.h"
#include "game/mplayer.h"

// Keeps the pool that the ranking, lock and config lookups read. A slot counts as used when its
// type is not PARTICIPANT_NONE, and count must follow each change of type, so adding and removing
// go through the functions here rather than through writes to a record. Slots never move when
// others are freed, which lets a slot number serve as bit position in the mask and as index into
// the player and bot configs. The walks hand out slot numbers, with -1 as the end mark.
MpParticipantPool g_MpParticipants;
mpbotconfig g_BotConfigsArray[MP_MAX_SIMULANTS];

// [SECTION] pool storage

void mpParticipantPoolFree(void)
{
	free(g_MpParticipants.slots);
	g_MpParticipants.slots = nullptr;
	g_MpParticipants.count = 0;
	g_MpParticipants.capacity = 0;
}

// Drops the previous participants first, so it also serves as a restart. A capacity of zero or
// less becomes 32. The zeroed memory reads as free slots because PARTICIPANT_NONE is 0.
void mpParticipantPoolInit(s32 initial_capacity)
{
	mpParticipantPoolFree();
	const s32 capacity = initial_capacity > 0 ? initial_capacity : 32;
	g_MpParticipants.slots = (MpParticipant *)calloc((size_t)capacity, sizeof(MpParticipant));
	g_MpParticipants.capacity = g_MpParticipants.slots ? capacity : 0;
}

// Returns 1 on success and 0 on a bad capacity or failed allocation, in which case the old pool
// stays as it was. On success the block may have moved, so pointers from mpGetParticipant must be
// fetched again.
s32 mpParticipantPoolResize(s32 new_capacity)
{
	if (new_capacity <= 0) {
		return 0;
	}
	MpParticipant *slots = (MpParticipant *)realloc(g_MpParticipants.slots, (size_t)new_capacity * sizeof(MpParticipant));
	if (!slots) {
		return 0;
	}
	const s32 old = g_MpParticipants.capacity;
	if (new_capacity > old) {
		// realloc leaves the added tail undefined; zeroing makes it free slots. With no pool
		// before, old is 0 and the whole block is cleared.
		memset(slots + old, 0, (size_t)(new_capacity - old) * sizeof(MpParticipant));
	}
	g_MpParticipants.slots = slots;
	g_MpParticipants.capacity = new_capacity;
	// Shrinking cuts off the slots at the end, used or not. With slots 0, 3 and 10 used, going
	// from 32 to 8 brings count from 3 to 2.
	if (new_capacity < old) {
		s32 count = 0;
		for (s32 i = 0; i < new_capacity; i++) {
			count += slots[i].type != PARTICIPANT_NONE;
		}
		g_MpParticipants.count = count;
	}
	return 1;
}

static bool s_inRange(s32 index)
{
	return g_MpParticipants.slots && index >= 0 && index < g_MpParticipants.capacity;
}

// client_id is stored in 8 signed bits, so it must lie in -128..127 for mpRemoveClientParticipants
// to match it later.
static void s_fill(MpParticipant *p, s32 type, s32 team, s32 client_id, s32 localslot)
{
	p->type = type;
	p->team = (u8)team;
	p->localslot = (u8)localslot;
	p->client_id = (s8)client_id;
	p->config = nullptr;
	p->chr = nullptr;
}

// [SECTION] slot operations

s32 mpAddParticipantAt(s32 slot, s32 type, s32 team, s32 client_id, s32 localslot)
{
	if (!s_inRange(slot)) {
		return -1;
	}
	MpParticipant *p = &g_MpParticipants.slots[slot];
	// Refilling a used slot replaces its record without counting it twice.
	if (p->type == PARTICIPANT_NONE) {
		g_MpParticipants.count++;
	}
	s_fill(p, type, team, client_id, localslot);
	return slot;
}

s32 mpAddParticipant(s32 type, s32 team, s32 client_id, s32 localslot)
{
	const s32 slot = mpGetFirstEmptySlot();
	if (slot < 0) {
		return -1;
	}
	g_MpParticipants.count++;
	s_fill(&g_MpParticipants.slots[slot], type, team, client_id, localslot);
	return slot;
}

void mpRemoveParticipant(s32 index)
{
	// Ignoring a slot that is already free keeps a repeated removal from lowering count again.
	if (!s_inRange(index) || g_MpParticipants.slots[index].type == PARTICIPANT_NONE) {
		return;
	}
	s_fill(&g_MpParticipants.slots[index], PARTICIPANT_NONE, 0, 0, 0);
	g_MpParticipants.count--;
}

void mpRemoveClientParticipants(s32 client_id)
{
	for (s32 i = 0; i < g_MpParticipants.capacity && g_MpParticipants.slots; i++) {
		const MpParticipant &p = g_MpParticipants.slots[i];
		if (p.type != PARTICIPANT_NONE && p.client_id == client_id) {
			mpRemoveParticipant(i);
		}
	}
}

void mpClearAllParticipants(void)
{
	if (g_MpParticipants.slots) {
		memset(g_MpParticipants.slots, 0, (size_t)g_MpParticipants.capacity * sizeof(MpParticipant));
	}
	g_MpParticipants.count = 0;
}

// [SECTION] queries and walks

s32 mpIsParticipantActive(s32 index)
{
	return s_inRange(index) && g_MpParticipants.slots[index].type != PARTICIPANT_NONE ? 1 : 0;
}

MpParticipant *mpGetParticipant(s32 index)
{
	return mpIsParticipantActive(index) ? &g_MpParticipants.slots[index] : nullptr;
}

s32 mpGetActiveParticipantCount(void)
{
	return g_MpParticipants.slots ? g_MpParticipants.count : 0;
}

// Passing the same type twice counts it once, as the two tests are joined by an or.
static s32 s_countTypes(s32 typeA, s32 typeB)
{
	s32 n = 0;
	for (s32 i = 0; g_MpParticipants.slots && i < g_MpParticipants.capacity; i++) {
		const s32 t = g_MpParticipants.slots[i].type;
		n += t != PARTICIPANT_NONE && (t == typeA || t == typeB);
	}
	return n;
}

s32 mpGetActiveBotCount(void)
{
	return s_countTypes(PARTICIPANT_BOT, PARTICIPANT_BOT);
}

s32 mpGetActivePlayerCount(void)
{
	return s_countTypes(PARTICIPANT_LOCAL, PARTICIPANT_REMOTE);
}

s32 mpGetActiveLocalPlayerCount(void)
{
	return s_countTypes(PARTICIPANT_LOCAL, PARTICIPANT_LOCAL);
}

s32 mpGetActiveRemotePlayerCount(void)
{
	return s_countTypes(PARTICIPANT_REMOTE, PARTICIPANT_REMOTE);
}

s32 mpGetFirstEmptySlot(void)
{
	for (s32 i = 0; g_MpParticipants.slots && i < g_MpParticipants.capacity; i++) {
		if (g_MpParticipants.slots[i].type == PARTICIPANT_NONE) {
			return i;
		}
	}
	return -1;
}

/* type < 0: any used slot. */
static s32 s_nextFrom(s32 start, s32 type)
{
	for (s32 i = start < 0 ? 0 : start; g_MpParticipants.slots && i < g_MpParticipants.capacity; i++) {
		const s32 t = g_MpParticipants.slots[i].type;
		if (t != PARTICIPANT_NONE && (type < 0 || t == type)) {
			return i;
		}
	}
	return -1;
}

s32 mpParticipantFirst(void)
{
	return s_nextFrom(0, -1);
}

s32 mpParticipantNext(s32 current)
{
	// Passing -1 starts from slot 0, so a loop has to stop at -1 or it begins again. With slots 0
	// and 3 used, 0 gives 3 and 3 gives -1.
	return current < -1 ? s_nextFrom(0, -1) : s_nextFrom(current + 1, -1);
}

s32 mpParticipantFirstOfType(s32 type)
{
	// A negative type would mean "any" to s_nextFrom; PARTICIPANT_NONE matches nothing there, so
	// the answer is -1.
	return s_nextFrom(0, type < 0 ? PARTICIPANT_NONE : type);
}

s32 mpParticipantNextOfType(s32 current, s32 type)
{
	return s_nextFrom(current < -1 ? 0 : current + 1, type < 0 ? PARTICIPANT_NONE : type);
}

// [SECTION] network mask

u64 mpParticipantsEncodeActiveMask(void)
{
	u64 mask = 0;
	// Slots from 64 up have no bit, and shifting by 64 would be undefined. Slots 0 and 2 used give
	// mask 5.
	for (s32 i = 0; g_MpParticipants.slots && i < g_MpParticipants.capacity && i < 64; i++) {
		if (g_MpParticipants.slots[i].type != PARTICIPANT_NONE) {
			mask |= 1ULL << i;
		}
	}
	return mask;
}

// Rebuilds the pool from bit positions alone: the low MP_MAX_PLAYERS bits become remote players,
// the next MP_MAX_SIMULANTS bots. Teams, client ids and local types are not in the mask and get
// fixed values; bits beyond the capacity are dropped by mpAddParticipantAt.
void mpParticipantsDecodeActiveMask(u64 mask)
{
	mpClearAllParticipants();
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		if (mask & (1ULL << i)) {
			mpAddParticipantAt(i, PARTICIPANT_REMOTE, 0, 0, i);
		}
	}
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		if (mask & (1ULL << (MP_MAX_PLAYERS + i))) {
			mpAddParticipantAt(MP_MAX_PLAYERS + i, PARTICIPANT_BOT, 0, -1, 255);
		}
	}
}

// [SECTION] configurations of participants

mpchrconfig *mpParticipantConfig(s32 slot)
{
	// The ranges are those of the config arrays, not of the pool, so a free slot also yields its
	// config.
	if (slot >= 0 && slot < MP_MAX_PLAYERS) {
		return &g_PlayerConfigsArray[slot].base;
	}
	if (slot >= MP_MAX_PLAYERS && slot < MP_MAX_PARTICIPANTS) {
		return &g_BotConfigsArray[slot - MP_MAX_PLAYERS].base;
	}
	return nullptr;
}

s32 mpGetNumChrs(void)
{
	return mpGetActiveParticipantCount();
}

/* Slot of the n-th active participant, -1 past the end. */
static s32 s_nthActiveSlot(s32 n)
{
	if (n < 0) {
		return -1;
	}
	for (s32 i = mpParticipantFirst(); i >= 0; i = mpParticipantNext(i)) {
		if (n-- == 0) {
			return i;
		}
	}
	return -1;
}

mpchrconfig *mpGetChrConfigBySlotNum(s32 n)
{
	return mpParticipantConfig(s_nthActiveSlot(n));
}

s32 mpGetChrIndexBySlotNum(s32 n)
{
	const s32 slot = s_nthActiveSlot(n);
	// Past the end this gives 0, which is also a real slot, so callers cannot tell the two apart
	// from the result.
	return slot < 0 ? 0 : slot;
}
