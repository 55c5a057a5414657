/*
 * SHA-256 as FIPS 180-4 gives it: big-endian message words, padding with
 * 0x80, zeros to 56 mod 64 and the bit length. The functions keep no state
 * outside the caller's context, so any thread may hash at once.
 */
#include "sha256.h"

#include <stdio.h>
#include <string.h>

// Computes SHA-256 digests of memory blocks and files, and turns them into hex to check a file
// against an expected digest. A context goes through init, any number of updates, then final;
// input may be split anywhere, because bytes short of a 64-byte block wait in the context's
// buffer. The one-shot and file helpers run that same sequence on a context of their own.
static const u32 K[64] = {
	0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
	0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
	0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
	0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
	0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
	0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
	0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
	0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

static inline u32 s_rotr(u32 x, u32 n)
{
	// n must stay within 1 to 31, since a shift by 32 is undefined for a 32-bit value.
	return (x >> n) | (x << (32 - n));
}

void sha256Init(sha256_ctx *ctx)
{
	static const u32 iv[8] = {
		0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
	};
	memcpy(ctx->state, iv, sizeof(iv));
	ctx->bitcount = 0;
	memset(ctx->buffer, 0, sizeof(ctx->buffer));
}

void sha256Transform(sha256_ctx *ctx, const u8 *block)
{
	u32 w[64];
	for (s32 i = 0; i < 16; i++) {
		w[i] = (u32)block[i * 4] << 24 | (u32)block[i * 4 + 1] << 16 | (u32)block[i * 4 + 2] << 8 | block[i * 4 + 3];
	}
	for (s32 i = 16; i < 64; i++) {
		u32 s0 = s_rotr(w[i - 15], 7) ^ s_rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
		u32 s1 = s_rotr(w[i - 2], 17) ^ s_rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
		w[i] = w[i - 16] + s0 + w[i - 7] + s1;
	}
	u32 a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
	u32 e = ctx->state[4], f = ctx->state[5], g = ctx->state[6], h = ctx->state[7];
	for (s32 i = 0; i < 64; i++) {
		u32 S1 = s_rotr(e, 6) ^ s_rotr(e, 11) ^ s_rotr(e, 25);
		u32 ch = (e & f) ^ (~e & g);
		u32 t1 = h + S1 + ch + K[i] + w[i];
		u32 S0 = s_rotr(a, 2) ^ s_rotr(a, 13) ^ s_rotr(a, 22);
		u32 maj = (a & b) ^ (a & c) ^ (b & c);
		u32 t2 = S0 + maj;
		// The shift runs from h down to a so that each variable takes its neighbour's old value; e
		// needs d before d is overwritten.
		h = g;
		g = f;
		f = e;
		e = d + t1;
		d = c;
		c = b;
		b = a;
		a = t1 + t2;
	}
	ctx->state[0] += a;
	ctx->state[1] += b;
	ctx->state[2] += c;
	ctx->state[3] += d;
	ctx->state[4] += e;
	ctx->state[5] += f;
	ctx->state[6] += g;
	ctx->state[7] += h;
}

void sha256Update(sha256_ctx *ctx, const void *data, size_t len)
{
	const u8 *p = (const u8 *)data;
	// The bit count also gives the buffer's fill: after 70 bytes it is 560, and 560 / 8 mod 64
	// leaves 6 bytes waiting.
	size_t have = (size_t)((ctx->bitcount >> 3) & 63);
	ctx->bitcount += (u64)len << 3;
	if (have) {
		size_t take = 64 - have < len ? 64 - have : len;
		memcpy(ctx->buffer + have, p, take);
		p += take;
		len -= take;
		// Still short of a full block: the bytes stay buffered for the next update or for final.
		if (have + take < 64) {
			return;
		}
		sha256Transform(ctx, ctx->buffer);
	}
	while (len >= 64) {
		sha256Transform(ctx, p);
		p += 64;
		len -= 64;
	}
	if (len) {
		memcpy(ctx->buffer, p, len);
	}
}

void sha256Final(sha256_ctx *ctx, u8 *digest)
{
	u64 bits = ctx->bitcount;
	size_t have = (size_t)((bits >> 3) & 63);
	ctx->buffer[have++] = 0x80;
	// The length needs the last 8 bytes of a block. With 55 bytes buffered the marker makes 56 and
	// all fits; with 56 it makes 57, so this block is zero-filled and hashed and the length goes
	// into another.
	if (have > 56) {
		memset(ctx->buffer + have, 0, 64 - have);
		sha256Transform(ctx, ctx->buffer);
		have = 0;
	}
	memset(ctx->buffer + have, 0, 56 - have);
	for (s32 i = 0; i < 8; i++) {
		ctx->buffer[56 + i] = (u8)(bits >> (56 - 8 * i));
	}
	sha256Transform(ctx, ctx->buffer);
	for (s32 i = 0; i < 8; i++) {
		digest[i * 4] = (u8)(ctx->state[i] >> 24);
		digest[i * 4 + 1] = (u8)(ctx->state[i] >> 16);
		digest[i * 4 + 2] = (u8)(ctx->state[i] >> 8);
		digest[i * 4 + 3] = (u8)ctx->state[i];
	}
}

void sha256Hash(const void *data, size_t len, u8 *digest)
{
	sha256_ctx ctx;
	sha256Init(&ctx);
	sha256Update(&ctx, data, len);
	sha256Final(&ctx, digest);
}

s32 sha256HashFile(const char *path, u8 *digest)
{
	FILE *f = path ? fopen(path, "rb") : NULL;
	if (!f) {
		return -1;
	}
	sha256_ctx ctx;
	sha256Init(&ctx);
	u8 buf[8192];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
		sha256Update(&ctx, buf, n);
	}
	// fread returns 0 both at the end of the file and on an error, so the stream is asked before
	// it is closed; on failure digest is left unwritten.
	bool failed = ferror(f) != 0;
	fclose(f);
	if (failed) {
		return -1;
	}
	sha256Final(&ctx, digest);
	return 0;
}

// hex needs room for 65 characters, the terminator included; byte 0xa7 becomes "a7".
void sha256ToHex(const u8 *digest, char *hex)
{
	static const char digits[] = "0123456789abcdef";
	for (s32 i = 0; i < 32; i++) {
		hex[i * 2] = digits[digest[i] >> 4];
		hex[i * 2 + 1] = digits[digest[i] & 15];
	}
	hex[64] = '\0';
}

// Returns 1 on a match, 0 on a mismatch or a null expectedhex, and -1 when the file can't be read.
// Upper-case digits match too, and a shorter string fails at its terminator.
s32 sha256VerifyFile(const char *path, const char *expectedhex)
{
	u8 digest[32];
	if (sha256HashFile(path, digest) != 0) {
		return -1;
	}
	char hex[65];
	sha256ToHex(digest, hex);
	if (!expectedhex) {
		return 0;
	}
	for (s32 i = 0; i < 64; i++) {
		char c = expectedhex[i];
		if (c >= 'A' && c <= 'F') {
			c = (char)(c - 'A' + 'a');
		}
		if (c != hex[i]) {
			return 0;
		}
	}
	return 1;
}
