/*
 * Loading a music sequence into one of the three sequence players
 * (`seqPlay`).
 *
 * The sequence table (the ROM's "sequences" segment, made native by the
 * import) is a count, a pad and 8-byte entries: the sequence's offset in
 * the segment, its inflated length and its compressed length. A sequence
 * is studio-compressed data inflated into the player's 0x4800-byte buffer,
 * whose header (16 track offsets and the division, big-endian) is then
 * made native. Everything read is checked against the segment and the
 * buffer; a bad entry is refused with a log line and the start fails.
 * A mod may stand in for a track with an audio file (the player stays
 * stopped) or with its own sequence, checked against the buffer the same
 * way.
 */
#include <string.h>

#include <zlib.h>

#include "bootsvc.h"
#include "system.h"
#include "lib/music.h"
#include "lib/snd_init.h"
#include "lib/vzip.h"

/* The compressed bytes are read here rather than into the end of the
 * player's buffer: the inflater must never overwrite input it has still
 * to read. */
static u8 s_SeqZipBuf[0x4800];

/* The inflater's memory: zlib's state and window come from here, so a
 * sequence load allocates nothing while the game runs. */
static u8 s_ZArena[64 * 1024] __attribute__((aligned(16)));
static u32 s_ZUsed;

static voidpf s_zalloc(voidpf opaque, uInt items, uInt size)
{
	(void)opaque;
	const u64 bytes = ((u64)items * size + 15) & ~(u64)15;
	if (bytes > sizeof(s_ZArena) - s_ZUsed) {
		return Z_NULL;
	}
	void *p = s_ZArena + s_ZUsed;
	s_ZUsed += (u32)bytes;
	return p;
}

static void s_zfree(voidpf opaque, voidpf address)
{
	(void)opaque;
	(void)address;
}

/* Inflates a studio-compressed block into dst (at most dstcap bytes): the
 * length written, or 0. */
static s32 s_inflate(const u8 *src, u32 srclen, u8 *dst, u32 dstcap)
{
	z_stream strm;
	memset(&strm, 0, sizeof(strm));
	strm.zalloc = s_zalloc;
	strm.zfree = s_zfree;
	s_ZUsed = 0;
	if (inflateInit2(&strm, -MAX_WBITS) != Z_OK) {
		return 0;
	}
	s32 len = 0;
	if (vzipIs1173(src, srclen) && srclen >= VZIP_1173_HEADER_LEN) {
		const u32 want = (u32)src[2] << 16 | (u32)src[3] << 8 | src[4];
		if (want <= dstcap) {
			len = vzipInflate1173(&strm, src + VZIP_1173_HEADER_LEN, srclen - VZIP_1173_HEADER_LEN, dst, want);
		}
	} else if (vzipIs1172(src, srclen)) {
		len = vzipInflate1172(&strm, src + VZIP_1172_HEADER_LEN, srclen - VZIP_1172_HEADER_LEN, dst, dstcap);
	}
	inflateEnd(&strm);
	return len;
}

static u32 s_roundUp16(u32 v)
{
	return (v + 15) & ~15u;
}

static u32 s_be32(const u8 *p)
{
	return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
}

/* Makes an inflated sequence's header native, attaches it to the player
 * with the stored volume and plays it. */
static s32 s_attach(seqinstance *seq, s32 tracknum, s32 len)
{
	if (len < AL_CSEQ_HEADER_SIZE) {
		sysLogPrintf(LOG_WARNING, "SND: sequence %d does not inflate to a sequence", tracknum);
		return 0;
	}
	for (u32 i = 0; i < AL_CSEQ_HEADER_SIZE / 4; i++) {
		u32 v = s_be32(seq->data + i * 4);
		memcpy(seq->data + i * 4, &v, 4);
	}
	if (!n_alCSeqNew(&seq->seq, seq->data, (u32)len)) {
		return 0;
	}
	n_alCSPSetSeq(seq->seqp, &seq->seq);
	seqSetVolume(seq, seq->volume);
	n_alCSPPlay(seq->seqp);
	return 1;
}

/* A mod's sequence into the player's buffer: studio-compressed data is
 * inflated, raw data copied, when it fits with 64 bytes to spare; the
 * length, or 0 when it does not fit. */
static s32 s_loadMod(seqinstance *seq, s32 tracknum, const u8 *data, u32 size)
{
	if (vzipIs1173(data, size) && size >= 5) {
		const u32 inflated = (u32)data[2] << 16 | (u32)data[3] << 8 | data[4];
		if (s_roundUp16(inflated) + 64 >= g_SeqBufferSize) {
			sysLogPrintf(LOG_WARNING, "SND: mod sequence %d of %u bytes does not fit the 0x%x-byte buffer", tracknum,
				inflated, g_SeqBufferSize);
			return 0;
		}
		return s_inflate(data, size, seq->data, inflated);
	}
	if (s_roundUp16(size) + 64 >= g_SeqBufferSize) {
		sysLogPrintf(LOG_WARNING, "SND: mod sequence %d of %u bytes does not fit the 0x%x-byte buffer", tracknum, size,
			g_SeqBufferSize);
		return 0;
	}
	memcpy(seq->data, data, size);
	return (s32)size;
}

s32 seqPlay(seqinstance *seq, s32 tracknum)
{
	if (g_SndDisabled || !seq->seqp) {
		return 0;
	}
	seq->tracknum = tracknum;
	if (n_alCSPGetState(seq->seqp) != 0) {
		return 0;
	}
	// A mod audio file may play in place of the sequence; the player stays
	// stopped.
	if (tracknum >= 0 && modSequencePlayAudioSource((u16)tracknum)) {
		return 1;
	}
	u32 modSize = 0;
	void *mod = tracknum >= 0 ? modSequenceLoad((u16)tracknum, &modSize) : nullptr;
	if (mod) {
		s32 len = s_loadMod(seq, tracknum, (const u8 *)mod, modSize);
		sysMemFree(mod);
		return len > 0 ? s_attach(seq, tracknum, len) : 0;
	}
	if (!g_SeqTableBase || tracknum < 0 || tracknum >= g_SeqTableCount) {
		sysLogPrintf(LOG_WARNING, "SND: sequence %d is not in the table of %u", tracknum, g_SeqTableCount);
		return 0;
	}
	const u8 *entry = g_SeqTableBase + 4 + 8 * tracknum;
	u32 offset;
	u16 binlen, ziplen;
	memcpy(&offset, entry, 4);
	memcpy(&binlen, entry + 4, 2);
	memcpy(&ziplen, entry + 6, 2);
	const u32 tableEnd = 4 + 8 * (u32)g_SeqTableCount;
	if (offset < tableEnd || (u64)offset + ziplen > g_SeqTableSize || ziplen == 0) {
		sysLogPrintf(LOG_WARNING, "SND: sequence %d at 0x%x (%u bytes) lies outside its segment of %u bytes", tracknum,
			offset, ziplen, g_SeqTableSize);
		return 0;
	}
	if (s_roundUp16(binlen) + 64 >= g_SeqBufferSize || s_roundUp16(ziplen) > sizeof(s_SeqZipBuf)) {
		sysLogPrintf(LOG_WARNING, "SND: sequence %d of %u bytes does not fit the 0x%x-byte buffer", tracknum, binlen,
			g_SeqBufferSize);
		return 0;
	}
	memcpy(s_SeqZipBuf, g_SeqTableBase + offset, ziplen);
	s32 len = s_inflate(s_SeqZipBuf, ziplen, seq->data, binlen);
	return s_attach(seq, tracknum, len);
}
