/*
 * Stands in for the game's sound, room, prop and door functions: commands are recorded in plain
 * globals that a test reads afterwards, and queries are answered from globals that the test fills
 * beforehand. A started sound gets a slot whose address serves as its handle, so stopping it,
 * asking its state and ending it all lead back to that slot. The globals outlive a test, so
 * fakeReset() has to run before the next one.
 */
#include "weather_fakes.h"

#include <string.h>

#include "game/bg.h"
#include "game/chr.h"

namespace weatherfake {

std::vector<Call> calls;
s32 paused;
f32 lastpitch;
s32 lastvolume;
std::map<s32, s32> flashes;
std::vector<s32> dimmed;
std::vector<Splash> splashes;
std::map<s32, std::vector<s32>> neighbours;
std::vector<s16> roomprops;
std::map<s32, f32> doorfracs;
s32 camroomcontains = -1;
std::vector<Damage> damage;
s32 cutsceneframe;

namespace {

struct Slot {
	s32 soundnum = 0;
	// Ending a live sound writes through this pointer, so the caller's handle variable has to stay
	// allocated until the sound is stopped or ended.
	sndstate **owner = nullptr;
	bool live = false;
};

/* Slots never move, so a handle stays a valid address for the whole test. */
std::vector<std::unique_ptr<Slot>> s_Slots;

Slot *s_slot(const sndstate *h)
{
	// Compares addresses without reading through h, so a null or foreign handle simply finds
	// nothing.
	for (auto &s : s_Slots) {
		if ((const void *)s.get() == (const void *)h) {
			return s.get();
		}
	}
	return nullptr;
}

void s_end(Slot *s)
{
	// The handle is cleared only while it still names this slot; a newer sound started into the
	// same variable keeps its handle.
	if (s->live && s->owner && *s->owner == (sndstate *)(void *)s) {
		*s->owner = nullptr;
	}
	s->live = false;
}

} // namespace

void fakeReset()
{
	// Slots are ended but not freed, so a handle kept from an earlier test can't match a new
	// sound's address.
	for (auto &s : s_Slots) {
		s_end(s.get());
	}
	calls.clear();
	paused = 0;
	lastpitch = 0;
	// Stays -1 until a volume event arrives.
	lastvolume = -1;
	flashes.clear();
	dimmed.clear();
	splashes.clear();
	neighbours.clear();
	roomprops.clear();
	doorfracs.clear();
	camroomcontains = -1;
	damage.clear();
	cutsceneframe = 0;
}

bool playing(s32 soundnum)
{
	for (auto &s : s_Slots) {
		if (s->live && s->soundnum == soundnum) {
			return true;
		}
	}
	return false;
}

void endAll()
{
	for (auto &s : s_Slots) {
		s_end(s.get());
	}
}

} // namespace weatherfake

using namespace weatherfake;

extern "C" {

struct sndstate *__wrap_sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
		s32 fxbus, s32 fxmix)
{
	(void)arg0, (void)pan, (void)pitch, (void)fxbus, (void)fxmix;
	s_Slots.push_back(std::make_unique<Slot>());
	Slot *s = s_Slots.back().get();
	// As an s16, 0x80b7 would be -32585; the cast keeps it at 32951, so playing(0x80b7) finds it.
	s->soundnum = (u16)sound;
	s->owner = handle;
	s->live = true;
	if (handle) {
		*handle = (sndstate *)(void *)s;
	}
	calls.push_back({Call::START, (u16)sound, vol});
	return (sndstate *)(void *)s;
}

void __wrap_sndAdjust(struct sndstate **handle, s32 ismp3, s32 vol, s32 pan, s32 soundnum, f32 pitch, s32 fxbus,
		s32 fxmixarg, s32 forcefxmix)
{
	(void)handle, (void)ismp3, (void)pan, (void)pitch, (void)fxbus, (void)fxmixarg, (void)forcefxmix;
	calls.push_back({Call::ADJUST, (u16)soundnum, vol});
}

s32 __wrap_sndGetState(struct sndstate *state)
{
	const Slot *s = s_slot(state);
	return s && s->live ? 1 : 0;
}

void __wrap_audioStop(struct sndstate *state)
{
	if (Slot *s = s_slot(state)) {
		// Recorded even for a sound that has already ended; an unknown handle leaves no record.
		calls.push_back({Call::STOP, s->soundnum, -1});
		s_end(s);
	}
}

void __wrap_audioPostEvent(struct sndstate *state, s16 type, s32 data)
{
	(void)state;
	if (type == 16) {
		// The event carries the float's bits in an s32, so the bytes are copied, not converted.
		memcpy(&lastpitch, &data, sizeof(lastpitch));
	} else if (type == 8) {
		lastvolume = data;
	}
}

s32 __wrap_lvIsPaused(void)
{
	return paused;
}

void __wrap_roomSetFlashBrightness(s32 roomnum, s32 value)
{
	flashes[roomnum] = value;
}

void __wrap_roomFlashLighting(s32 roomnum, s32 start, s32 limit)
{
	(void)start, (void)limit;
	dimmed.push_back(roomnum);
}

void __wrap_sparksCreate(s32 room, struct prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum)
{
	(void)prop, (void)dir, (void)normal;
	splashes.push_back({room, *pos, typenum});
}

s32 __wrap_bgRoomGetNeighbours(s32 roomnum, RoomNum *dstrooms, s32 len)
{
	s32 n = 0;
	for (s32 r : neighbours[roomnum]) {
		if (n < len) {
			dstrooms[n++] = (RoomNum)r;
		}
	}
	// The terminator comes on top of len: with len 2 and three neighbours, entries 0 and 1 hold
	// rooms and entry 2 holds -1.
	dstrooms[n] = -1;
	return n;
}

void __wrap_roomGetProps(const RoomNum *rooms, s16 *propnums, s32 len)
{
	(void)rooms;
	s32 n = 0;
	for (s16 p : roomprops) {
		if (n < len) {
			propnums[n++] = p;
		}
	}
	propnums[n] = -1;
}

f32 __wrap_gasGetDoorFrac(s32 tag)
{
	return doorfracs.count(tag) ? doorfracs[tag] : 0.0f;
}

s32 __wrap_bgRoomContainsCoord(const coord *pos, s32 roomnum)
{
	(void)pos;
	return roomnum == camroomcontains;
}

void __wrap_chrDamageByMisc(struct chrdata *chr, f32 amount, coord *vector, struct gset *gset, struct prop *prop)
{
	(void)vector;
	damage.push_back({chr, amount, gset ? *(u8 *)gset : -1, prop});
}

void __wrap_chrUncloak(struct chrdata *chr, s32 value)
{
	(void)value;
	chr->hidden &= ~CHRH_CLOAKED;
}

s32 __wrap_playerCurrentCutsceneCurAnimFrame60(void)
{
	return cutsceneframe;
}

} // extern "C"
