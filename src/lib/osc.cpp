/*
 * Tremolo and vibrato oscillators (see lib/osc.h).
 *
 * A general oscillator steps its phase every 16000 us (a square shape
 * toggles at its half period instead), with a depth that fades in from 0
 * over a time-table entry when a fade-in is given. Pitch oscillators work in
 * cents and output 2^(cents / 1200) through the bank's cents conversion.
 *
 * The time table has 127 entries; a delay or fade-in index of 127 or more
 * (any with bit 7 set counts as 127) takes the last entry, 126.
 */
#include <math.h>

#include "lib/osc.h"

// Runs a fixed pool of oscillators for the sequence player, which reaches them through the three
// handlers stored in its config. The pool must be set up first, since starting an oscillator takes
// a state from the free list. Starting one yields its first value and the delay before updates;
// each update yields a new value and the time until the next; stopping puts the state back. Bit 7
// of the type selects a pitch ratio over a volume around 127, and the low bits select the wave
// shape.
#define OSC_UPDATE_US 16000
#define TWO_PI 6.2831855f

oscData oscStates[OSC_POOL_SIZE];
oscData *freeOscStateList;
// Runs parallel to oscStates and lets stopOsc tell a live state from one already on the free list.
static bool s_OscInUse[OSC_POOL_SIZE];

// Cycles per second: initOsc divides a million microseconds by the entry, so 0.05 means a 20
// second cycle.
const f32 var8005f34c[OSC_RATE_COUNT] = {
	0.05f, 0.05f, 0.06f, 0.06f, 0.06f, 0.07f, 0.07f, 0.08f, 0.08f, 0.09f,
	0.10f, 0.11f, 0.13f, 0.14f, 0.17f, 0.20f, 0.25f, 0.33f, 0.5f, 1.0f,
	1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 2.75f, 3.0f, 3.25f, 3.5f,
	3.75f, 4.0f, 4.25f, 4.5f, 4.75f, 5.0f, 5.25f, 5.5f, 5.75f, 6.0f,
	6.25f, 6.5f, 6.75f, 7.0f, 7.25f, 7.5f, 7.75f, 8.0f, 8.25f, 8.5f,
	8.75f, 9.0f, 9.25f, 9.5f, 9.75f, 10.0f, 10.25f, 10.5f, 10.75f, 11.0f,
	11.25f, 11.5f, 11.75f, 12.0f, 12.25f, 12.5f, 12.75f, 13.0f, 13.25f, 13.5f,
	13.75f, 14.0f, 14.25f, 14.5f, 14.75f, 15.0f, 15.25f, 15.5f, 15.75f, 16.0f,
	16.25f, 16.5f, 16.75f, 17.0f, 17.25f, 17.5f, 17.75f, 18.0f, 18.25f, 18.5f,
	18.75f, 19.0f, 19.25f, 19.5f, 19.75f, 20.0f, 20.25f, 20.5f, 20.75f, 21.0f,
};

// Microseconds, used for both the start delay and the fade-in length.
const s32 var8005f150[OSC_TIME_COUNT] = {
	0, 10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000,
	100000, 110000, 110000, 120000, 130000, 140000, 150000, 160000, 170000, 190000,
	200000, 220000, 230000, 250000, 270000, 290000, 310000, 330000, 350000, 380000,
	410000, 440000, 470000, 500000, 540000, 580000, 620000, 660000, 710000, 760000,
	820000, 880000, 940000, 1000000, 1000000, 1100000, 1200000, 1300000, 1400000, 1500000,
	1600000, 1700000, 1800000, 2000000, 2100000, 2300000, 2400000, 2600000, 2800000, 3000000,
	3200000, 3500000, 3700000, 4000000, 4300000, 4600000, 4900000, 5300000, 5700000, 6100000,
	6500000, 7000000, 7500000, 8100000, 8600000, 9300000, 9900000, 10000000, 11000000, 12000000,
	13000000, 14000000, 15000000, 16000000, 17000000, 18000000, 19000000, 21000000, 22000000, 24000000,
	26000000, 28000000, 30000000, 32000000, 34000000, 37000000, 39000000, 42000000, 45000000, 49000000,
	50000000, 55000000, 60000000, 65000000, 70000000, 75000000, 80000000, 85000000, 90000000, 95000000,
	100000000, 105000000, 110000000, 115000000, 120000000, 125000000, 130000000, 135000000, 140000000, 145000000,
	150000000, 155000000, 160000000, 165000000, 170000000, 175000000, 180000000,
};

void func00030bfc(void *unused, s32 count)
{
	if (count > OSC_POOL_SIZE) {
		count = OSC_POOL_SIZE;
	}
	freeOscStateList = nullptr;
	// Counting down leaves oscStates[0] at the head, so states are first handed out in ascending
	// order.
	for (s32 i = count - 1; i >= 0; i--) {
		oscStates[i].next = freeOscStateList;
		freeOscStateList = &oscStates[i];
		s_OscInUse[i] = false;
	}
	for (s32 i = count; i < OSC_POOL_SIZE; i++) {
		s_OscInUse[i] = true; // never handed out
	}
}

void func00030c98(ALSeqpConfig *config)
{
	config->initOsc = initOsc;
	config->updateOsc = updateOsc;
	config->stopOsc = stopOsc;
}

// Raises 1.030993 to the power depth by repeated squaring; depth 5 (binary 101) multiplies the
// first and fourth powers. Depth 0 gives 1 cent and 255 about 2400, two octaves.
f32 _depth2Cents(u8 depth)
{
	f32 x = 1.030993f;
	f32 cents = 1.0f;
	while (depth) {
		if (depth & 1) {
			cents *= x;
		}
		x *= x;
		depth >>= 1;
	}
	return cents;
}

static oscData *s_take(void)
{
	oscData *o = freeOscStateList;
	if (o) {
		freeOscStateList = o->next;
		o->next = nullptr;
		s_OscInUse[o - oscStates] = true;
	}
	return o;
}

static u8 s_timeIndex(u8 index)
{
	if (index & 0x80) {
		index = 127;
	}
	return index >= OSC_TIME_COUNT ? OSC_TIME_COUNT - 1 : index;
}

static f32 s_output(const oscData *o, f32 v)
{
	if (o->type & 0x80) {
		// floorf rounds towards minus infinity, so -0.5 becomes -1 cent where a bare cast would
		// give 0.
		return alCents2Ratio((s32)floorf(v));
	}
	return v + 127.0f;
}

ALMicroTime initOsc(void **oscState, f32 *initVal, u8 oscType, u8 oscRate, u8 oscDepth, u8 oscDelay, u8 fadeIn)
{
	// A return of 0 means no oscillator was started, and *oscState and *initVal are then left
	// unwritten. A successful start returns a nonzero delay.
	if (oscDelay == 0) {
		return 0;
	}

	// These two types keep their own counter and depth fields. They must be handled before the
	// shape test, which would reject both: their low seven bits are 1 and 0.
	if (oscType == 1 || oscType == 128) {
		oscData *o = s_take();
		if (!o) {
			return 0;
		}
		o->type = oscType;
		// The cycle length in updates: rate 255 gives 4 updates (64 ms) and rate 0 gives 259
		// (about 4.1 s). It cannot be 0, so updateOsc may divide by it.
		o->unk22 = (u16)(259 - oscRate);
		o->unk24 = 0;
		if (oscType == 1) {
			// Half the depth is the swing and the centre sits that far below 127, so the peak
			// stays at 127. Depth 100 gives swing 50 and centre 77, a range of 27 to 127.
			o->data.vol.unk28 = oscDepth >> 1;
			o->data.vol.unk29 = (u8)(127 - o->data.vol.unk28);
			*initVal = o->data.vol.unk29;
		} else {
			o->data.unk28 = _depth2Cents(oscDepth);
			*initVal = 1.0f;
		}
		*oscState = o;
		return (ALMicroTime)oscDelay << 14;
	}

	u8 shape = oscType & 0x7F;
	// Tested before a state is taken, so a rejected type does not use up a pool entry.
	if (shape < 2 || shape > 13) {
		return 0;
	}
	u8 delay = s_timeIndex(oscDelay);
	u8 fade = s_timeIndex(fadeIn);
	oscData *o = s_take();
	if (!o) {
		return 0;
	}

	if (fade == 0) {
		o->unk18 = 1.0f;
		o->unk1c = 0.0f;
	} else {
		o->unk18 = 0.0f;
		// The share of full depth gained per update: a fade entry of 100000 us gives 0.16, so full
		// depth is reached on the seventh update.
		o->unk1c = (f32)OSC_UPDATE_US / (f32)var8005f150[fade];
	}
	o->type = oscType;
	o->unk14 = 0;
	if (oscRate > OSC_RATE_COUNT - 1) {
		oscRate = OSC_RATE_COUNT - 1;
	}
	f32 rate = var8005f34c[oscRate];
	// Updates per cycle: a rate of 5.0 gives 12.5, cut to 12. The fastest table rate, 21.0, still
	// gives 2.
	o->unk16 = (u16)(1000000.0f / rate / (f32)OSC_UPDATE_US);
	o->curCount = OSC_UPDATE_US;
	f32 d = (oscType & 0x80) ? _depth2Cents(oscDepth) : (f32)oscDepth;

	switch (shape) {
	case 2:
		o->unk0c = d;
		o->unk10 = -d;
		// Half a cycle, because each update flips the square wave once; a rate of 5.0 flips every
		// 100000 us.
		o->curCount = (s32)(500000.0f / rate);
		break;
	case 3:
	case 4:
	case 5:
		o->unk0c = d;
		o->unk10 = 0.0f;
		o->curCount = (s32)(500000.0f / rate);
		break;
	case 7:
	case 9:
	case 13:
		// Half the depth around an offset of half the depth keeps the wave between 0 and d instead
		// of -d and d.
		o->unk0c = d / 2.0f;
		o->unk10 = d / 2.0f;
		break;
	case 10:
		// The ramp climbs from -d towards d, as updateOsc computes 2d * x - d.
		o->unk0c = d * 2.0f;
		o->unk10 = -d;
		break;
	default: // 6, 8, 11, 12
		o->unk0c = d;
		o->unk10 = 0.0f;
		break;
	}

	*initVal = (oscType & 0x80) ? alCents2Ratio((s32)floorf(o->unk10)) : 127.0f + o->unk10;
	*oscState = o;
	return var8005f150[delay];
}

static f32 s_triangle(f32 x, f32 depth)
{
	// One cycle over x from 0 to 1: a depth of 100 gives 0 at 0, 100 at 0.25, 0 at 0.5 and -100 at
	// 0.75.
	if (x < 0.25f) {
		return 4.0f * depth * x;
	}
	if (x < 0.75f) {
		return depth - 4.0f * depth * (x - 0.25f);
	}
	return 4.0f * depth * (x - 0.75f) - depth;
}

ALMicroTime updateOsc(void *oscState, f32 *updateVal)
{
	oscData *o = (oscData *)oscState;

	if (o->type == 1 || o->type == 128) {
		o->unk24++;
		if (o->unk24 >= o->unk22) {
			o->unk24 = 0;
		}
		f32 s = sinf(TWO_PI * (f32)o->unk24 / (f32)o->unk22);
		if (o->type == 1) {
			*updateVal = (f32)o->data.vol.unk29 + s * (f32)o->data.vol.unk28;
		} else {
			*updateVal = alCents2Ratio((s32)floorf(s * o->data.unk28));
		}
		return OSC_UPDATE_US;
	}

	u8 shape = o->type & 0x7F;
	// Shapes 2 to 5 use unk14 as an on/off flag instead of a phase counter, so it must not be
	// advanced here.
	if (shape > 5) {
		o->unk14++;
		if (o->unk14 >= o->unk16) {
			o->unk14 = 0;
		}
	}
	f32 x = o->unk16 ? (f32)o->unk14 / (f32)o->unk16 : 0.0f;

	if (o->unk1c != 0.0f) {
		o->unk18 += o->unk1c;
		if (o->unk18 >= 1.0f) {
			// Pinned to exactly 1.0 so the equality test below holds; the zero step marks the fade
			// as finished. The fade scales the depth but not the offset.
			o->unk18 = 1.0f;
			o->unk1c = 0.0f;
		}
	}
	f32 depth = o->unk18 == 1.0f ? o->unk0c : o->unk0c * o->unk18;
	f32 offset = o->unk10;
	f32 v;

	switch (shape) {
	case 2:
	case 3:
	case 4:
	case 5:
		// The flag starts at 0, so the first update repeats the initial value and the next one
		// jumps to the depth.
		if (o->unk14) {
			v = depth;
			o->unk14 = 0;
		} else {
			v = offset;
			o->unk14 = 1;
		}
		break;
	case 6:
	case 7:
		v = s_triangle(x, depth) + offset;
		break;
	case 8:
	case 9:
		// 65536 / 10430.38 is about 2 pi, turning the cycle fraction into radians.
		v = depth * sinf(x * 65536.0f / 10430.38f) + offset;
		break;
	case 10:
	case 11:
		v = depth * x + offset;
		break;
	default: // 12, 13
		// The average of the triangle and the sine, both at the same phase, depth and offset.
		v = ((s_triangle(x, depth) + offset) + (depth * sinf(x * 65536.0f / 10430.38f) + offset)) / 2.0f;
		break;
	}

	*updateVal = s_output(o, v);
	return o->curCount;
}

void stopOsc(void *oscState)
{
	oscData *o = (oscData *)oscState;
	// Pointers outside the pool and states already given back are ignored. Linking a state in
	// twice would make the free list loop and hand it to two users.
	if (o < oscStates || o >= oscStates + OSC_POOL_SIZE || !s_OscInUse[o - oscStates]) {
		return;
	}
	s_OscInUse[o - oscStates] = false;
	o->next = freeOscStateList;
	freeOscStateList = o;
}
