/*
 * The virtual audio sink: a queue-mode device without hardware, drained at
 * 22050 frames per second of a clock the caller moves. Soak tests run hours
 * of simulated play through the real output path on it.
 */
#include <string.h>

#include "audio.h"
#include "audiosink.h"

static struct {
	u64 clockUs;
	u64 drainedFrames; // frames played since the reset, by the clock
	u64 queuedFrames;  // frames queued since the reset
	u64 starved;
	u32 bytesLeftover; // bytes of a partial frame queued
	s16 *capture;
	u32 capFrames;
	u32 captured;
	bool open;
} s_Virt = { 1000, 0, 0, 0, 0, nullptr, 0, 0, false };

static u64 s_pending(void)
{
	return s_Virt.queuedFrames > s_Virt.drainedFrames ? s_Virt.queuedFrames - s_Virt.drainedFrames : 0;
}

void audioVirtualSinkReset(void)
{
	s_Virt.clockUs = 1000;
	s_Virt.drainedFrames = 0;
	s_Virt.queuedFrames = 0;
	s_Virt.starved = 0;
	s_Virt.bytesLeftover = 0;
	s_Virt.capture = nullptr;
	s_Virt.capFrames = 0;
	s_Virt.captured = 0;
}

void audioVirtualSinkAdvanceUs(u64 us)
{
	u64 before = s_Virt.clockUs * AUDIO_RATE / 1000000;
	s_Virt.clockUs += us;
	u64 after = s_Virt.clockUs * AUDIO_RATE / 1000000;
	u64 play = after - before;
	u64 pending = s_pending();
	if (!s_Virt.open) {
		return;
	}
	if (play > pending) {
		s_Virt.starved += play - pending;
		s_Virt.drainedFrames = s_Virt.queuedFrames;
	} else {
		s_Virt.drainedFrames += play;
	}
}

void audioVirtualSinkCapture(s16 *buf, u32 capFrames)
{
	s_Virt.capture = buf;
	s_Virt.capFrames = buf ? capFrames : 0;
	s_Virt.captured = 0;
}

u32 audioVirtualSinkCapturedFrames(void)
{
	return s_Virt.captured;
}

u64 audioVirtualSinkStarvedFrames(void)
{
	return s_Virt.starved;
}

static s32 s_init(char *err, size_t errSize)
{
	return 0;
}

static u32 s_open(const audiosinkformat *want, audiosinkformat *got, char *err, size_t errSize)
{
	*got = *want;
	got->size = (u32)want->samples * want->channels * 2;
	s_Virt.open = true;
	return 1;
}

static void s_unpause(u32 dev)
{
}

static void s_close(u32 dev)
{
	s_Virt.open = false;
}

static s32 s_queue(u32 dev, const void *data, u32 bytes)
{
	u32 total = s_Virt.bytesLeftover + bytes;
	u32 frames = total / 4;
	s_Virt.bytesLeftover = total % 4;
	if (s_Virt.capture && bytes >= 4) {
		u32 n = bytes / 4;
		if (n > s_Virt.capFrames - s_Virt.captured) {
			n = s_Virt.capFrames - s_Virt.captured;
		}
		memcpy(s_Virt.capture + (size_t)s_Virt.captured * 2, data, (size_t)n * 4);
		s_Virt.captured += n;
	}
	s_Virt.queuedFrames += frames;
	return 0;
}

static u32 s_queued(u32 dev)
{
	u64 bytes = s_pending() * 4;
	return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)bytes;
}

static u32 s_ticks(void)
{
	return (u32)(s_Virt.clockUs / 1000);
}

static u64 s_ticks64(void)
{
	return s_Virt.clockUs / 1000;
}

static const audiosink s_VirtualSink = {
	"virtual", s_init, s_open, s_unpause, s_close, s_queue, s_queued, s_ticks, s_ticks64,
};

const audiosink *audioSinkVirtual(void)
{
	return &s_VirtualSink;
}
