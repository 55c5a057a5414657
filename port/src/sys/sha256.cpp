/*
 * SHA-256 through OpenSSL's EVP interface, which picks the CPU's SHA
 * instructions where they exist; the program has this one SHA-256. The
 * digest is fetched once per process (an implicit fetch per call would cost
 * a lock and a lookup on every small hash). The functions keep no state
 * outside the caller's context, so any thread may hash at once.
 *
 * Files are read through the platform layer in 64 KiB blocks: a smaller
 * block would make the system calls, not the hashing, set the pace.
 */
#include "sha256.h"

#include <stdlib.h>
#include <string.h>

#include <openssl/evp.h>

#include "platform.h"

#define SHA256_FILE_BLOCK (64u * 1024)

static const EVP_MD *s_md(void)
{
	static const EVP_MD *md = [] {
		const EVP_MD *fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
		return fetched ? fetched : EVP_sha256();
	}();
	return md;
}

void sha256Init(sha256_ctx *ctx)
{
	EVP_MD_CTX *evp = EVP_MD_CTX_new();
	ctx->evp = evp;
	ctx->bitcount = 0;
	ctx->failed = !evp || EVP_DigestInit_ex(evp, s_md(), nullptr) != 1;
}

void sha256Update(sha256_ctx *ctx, const void *data, size_t len)
{
	ctx->bitcount += (u64)len << 3;
	if (!ctx->failed && len > 0 && EVP_DigestUpdate((EVP_MD_CTX *)ctx->evp, data, len) != 1) {
		ctx->failed = 1;
	}
}

void sha256Transform(sha256_ctx *ctx, const u8 *block)
{
	sha256Update(ctx, block, 64);
}

void sha256Final(sha256_ctx *ctx, u8 *digest)
{
	unsigned int len = 0;
	if (ctx->failed || EVP_DigestFinal_ex((EVP_MD_CTX *)ctx->evp, digest, &len) != 1 || len != 32) {
		memset(digest, 0, 32);
	}
	EVP_MD_CTX_free((EVP_MD_CTX *)ctx->evp);
	ctx->evp = nullptr;
}

void sha256Hash(const void *data, size_t len, u8 *digest)
{
	unsigned int got = 0;
	if (EVP_Digest(data, len, digest, &got, s_md(), nullptr) != 1 || got != 32) {
		memset(digest, 0, 32);
	}
}

s32 sha256HashFile(const char *path, u8 *digest)
{
	int fd = path ? platOpenRead(path) : -1;
	if (fd < 0) {
		return -1;
	}
	u8 *buf = (u8 *)malloc(SHA256_FILE_BLOCK);
	sha256_ctx ctx;
	sha256Init(&ctx);
	bool failed = !buf;
	while (!failed) {
		s64 n = platRead(fd, buf, SHA256_FILE_BLOCK);
		if (n == 0) {
			break;
		}
		if (n < 0) {
			failed = true;
			break;
		}
		sha256Update(&ctx, buf, (size_t)n);
	}
	platClose(fd);
	free(buf);
	failed = failed || ctx.failed;
	u8 out[32];
	sha256Final(&ctx, out);
	if (failed) {
		return -1;
	}
	memcpy(digest, out, 32);
	return 0;
}

void sha256ToHex(const u8 *digest, char *hex)
{
	static const char digits[] = "0123456789abcdef";
	for (s32 i = 0; i < 32; i++) {
		hex[i * 2] = digits[digest[i] >> 4];
		hex[i * 2 + 1] = digits[digest[i] & 15];
	}
	hex[64] = '\0';
}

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
