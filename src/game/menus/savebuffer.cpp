/*
 * The save buffer: bit fields most significant bit first over 220 bytes,
 * the name fields, the guid codec and formatTime.
 *
 * Callers read and write whole records of known layout, so no body comes
 * near the 1760-bit end; a field that would still run past it (outside data,
 * a wrong layout) is cut there: its bits read as 0 and the buffer's sticky
 * `overflow` flag tells the caller.
 */
#include "game/savebuffer.h"

#include <stdio.h>
#include <string.h>

namespace {

/* Bit n of bytes (size bytes) under the mask 0x80 >> (n % 8); false past the end. */
bool s_bitInRange(u32 bitpos, u32 size)
{
	return bitpos / 8 < size;
}

void s_setBit(u8 *bytes, u32 bitpos, bool on)
{
	const u8 mask = (u8)(0x80 >> (bitpos % 8));
	if (on) {
		bytes[bitpos / 8] |= mask;
	} else {
		bytes[bitpos / 8] &= (u8)~mask;
	}
}

s32 s_clampBits(s32 numbits)
{
	return numbits < 1 ? 0 : numbits > 64 ? 64 : numbits;
}

/* The characters of src up to its first NUL or line feed, then zeros: the name field's byte at index i. */
u8 s_nameChar(const char *src, s32 i, bool *ended)
{
	if (*ended || !src) {
		return 0;
	}
	const char c = src[i];
	if (c == '\0' || c == '\n') {
		*ended = true;
		return 0;
	}
	return (u8)c;
}

} // namespace

extern "C" void savebufferClear(savebuffer *buffer)
{
	buffer->bitpos = 0;
	memset(buffer->bytes, 0, sizeof(buffer->bytes));
	buffer->overflow = 0;
}

extern "C" void savebufferOr(savebuffer *buffer, u64 value, s32 numbits)
{
	numbits = s_clampBits(numbits);
	for (u64 mask = numbits ? 1ULL << (numbits - 1) : 0; mask; mask >>= 1) {
		if (!s_bitInRange(buffer->bitpos, SAVEBUFFER_SIZE)) {
			buffer->overflow = 1;
		} else if (value & mask) {
			s_setBit(buffer->bytes, buffer->bitpos, true);
		}
		buffer->bitpos++;
	}
}

extern "C" void savebufferWriteBits(savebuffer *buffer, u64 value, s32 numbits, u8 *dst, u32 dstsize)
{
	numbits = s_clampBits(numbits);
	for (u64 mask = numbits ? 1ULL << (numbits - 1) : 0; mask; mask >>= 1) {
		if (!dst || !s_bitInRange(buffer->bitpos, dstsize)) {
			buffer->overflow = 1;
		} else {
			s_setBit(dst, buffer->bitpos, (value & mask) != 0);
		}
		buffer->bitpos++;
	}
}

extern "C" u64 savebufferReadBits(savebuffer *buffer, s32 numbits)
{
	numbits = s_clampBits(numbits);
	u64 value = 0;
	for (u64 mask = numbits ? 1ULL << (numbits - 1) : 0; mask; mask >>= 1) {
		if (!s_bitInRange(buffer->bitpos, SAVEBUFFER_SIZE)) {
			buffer->overflow = 1;
		} else if (buffer->bytes[buffer->bitpos / 8] & (0x80 >> (buffer->bitpos % 8))) {
			value |= mask;
		}
		buffer->bitpos++;
	}
	return value;
}

extern "C" void savebufferWriteData(savebuffer *buffer, const void *data, s32 len)
{
	len = len < 0 ? 0 : len > SAVEBUFFER_SIZE ? SAVEBUFFER_SIZE : len;
	if (len > 0) {
		memcpy(buffer->bytes, data, (size_t)len);
	}
	buffer->bitpos = 0;
}

// [SECTION] name fields

extern "C" void savebufferWriteString_ext(savebuffer *buffer, const char *src, s32 len)
{
	bool ended = false;
	for (s32 i = 0; i < len; i++) {
		savebufferOr(buffer, s_nameChar(src, i, &ended), 8);
	}
}

extern "C" void savebufferWriteString(savebuffer *buffer, const char *src)
{
	savebufferWriteString_ext(buffer, src, 10);
}

extern "C" void savebufferReadString_ext(savebuffer *buffer, char *dst, u32 dstsize, s32 addlinebreak, s32 len)
{
	if (!dst || dstsize == 0) {
		for (s32 i = 0; i < len; i++) {
			savebufferReadBits(buffer, 8);
		}
		return;
	}
	// Room for the characters, the optional line feed and the terminator.
	const u32 reserve = addlinebreak ? 2 : 1;
	const u32 maxchars = dstsize > reserve ? dstsize - reserve : 0;
	u32 n = 0;
	bool stopped = false;
	for (s32 i = 0; i < len; i++) {
		const u8 c = (u8)savebufferReadBits(buffer, 8);
		if (stopped) {
			continue;
		}
		if (c == 0) {
			stopped = true;
		} else if (n < maxchars) {
			dst[n++] = (char)c;
		}
	}
	// An empty field leaves position 0 as it was; what follows goes after it.
	u32 end = n > 0 ? n : 1;
	if (addlinebreak && end + 1 < dstsize) {
		dst[end++] = '\n';
	}
	dst[end < dstsize ? end : dstsize - 1] = '\0';
}

extern "C" void savebufferReadString(savebuffer *buffer, char *dst, u32 dstsize, s32 addlinebreak)
{
	savebufferReadString_ext(buffer, dst, dstsize, addlinebreak, 10);
}

// [SECTION] guids and raw bodies

extern "C" void savebufferWriteGuid(savebuffer *buffer, const fileguid *guid)
{
	savebufferOr(buffer, (u64)(u32)guid->fileid, 7);
	savebufferOr(buffer, guid->deviceserial, 13);
}

extern "C" void savebufferReadGuid(savebuffer *buffer, fileguid *guid)
{
	guid->fileid = (s32)savebufferReadBits(buffer, 7);
	guid->deviceserial = (u16)savebufferReadBits(buffer, 13);
}

extern "C" void func0f0d564c_ext(const u8 *data, u32 datalen, char *dst, u32 dstsize, s32 addlinebreak, s32 len)
{
	savebuffer buffer;
	savebufferClear(&buffer);
	savebufferWriteData(&buffer, data, (s32)(datalen > SAVEBUFFER_SIZE ? SAVEBUFFER_SIZE : datalen));
	savebufferReadString_ext(&buffer, dst, dstsize, addlinebreak, len);
}

extern "C" void func0f0d564c(const u8 *data, u32 datalen, char *dst, u32 dstsize, s32 addlinebreak)
{
	func0f0d564c_ext(data, datalen, dst, dstsize, addlinebreak, 10);
}

extern "C" void func0f0d5690(u8 *body, u32 bodylen, const char *name)
{
	savebuffer buffer;
	buffer.bitpos = 0;
	buffer.overflow = 0;
	bool ended = false;
	for (s32 i = 0; i < 10; i++) {
		savebufferWriteBits(&buffer, s_nameChar(name, i, &ended), 8, body, bodylen);
	}
}

// [SECTION] formatTime

extern "C" void formatTime(char *dst, u32 dstsize, s32 time60, s32 precision)
{
	if (!dst || dstsize == 0) {
		return;
	}
	const s32 parts[5] = {
		time60 / 5184000,
		(time60 / 216000) % 24,
		(time60 / 3600) % 60,
		(time60 / 60) % 60,
		(time60 % 60) * 100 / 60,
	};
	if (precision > 4) {
		precision = 4;
	}
	size_t used = strnlen(dst, dstsize);
	if (used == dstsize) {
		dst[dstsize - 1] = '\0';
		used = dstsize - 1;
	}
	bool printed = false;
	for (s32 i = 0; i <= precision; i++) {
		char part[32];
		if (printed) {
			snprintf(part, sizeof(part), ":%02d", parts[i]);
		} else if (parts[i] != 0 || i > 1) {
			snprintf(part, sizeof(part), "%d", parts[i]);
			printed = true;
		} else {
			continue;
		}
		snprintf(dst + used, dstsize - used, "%s", part);
		used = strnlen(dst, dstsize);
	}
}
