#ifndef QV_SHA256_H
#define QV_SHA256_H
/*
 * SHA-256 (FIPS 180-4): sidecar hashes, digests, release checks. Computed by
 * OpenSSL (which uses the CPU's SHA instructions). An incremental context
 * holds OpenSSL state from sha256Init until sha256Final releases it: every
 * sha256Init must be followed by sha256Final.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sha256_ctx {
	void *evp;     /* OpenSSL's digest context; null before init and after final */
	u64 bitcount;  /* message length in bits so far */
	s32 failed;    /* OpenSSL refused a step: final gives no digest */
} sha256_ctx;

void sha256Init(sha256_ctx *ctx);
void sha256Transform(sha256_ctx *ctx, const u8 *block); /* absorbs one 64-byte block */
void sha256Update(sha256_ctx *ctx, const void *data, size_t len);
void sha256Final(sha256_ctx *ctx, u8 *digest); /* releases the context; digest zeroed if OpenSSL failed */
void sha256Hash(const void *data, size_t len, u8 *digest);
s32 sha256HashFile(const char *path, u8 *digest);
void sha256ToHex(const u8 *digest, char *hex);
s32 sha256VerifyFile(const char *path, const char *expectedhex);

#ifdef __cplusplus
}
#endif

#endif
