#ifndef QV_SHA256_H
#define QV_SHA256_H
/* SHA-256 (FIPS 180-4): sidecar hashes, digests, release checks. */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sha256_ctx {
	u32 state[8];
	u64 bitcount;
	u8 buffer[64];
} sha256_ctx;

void sha256Init(sha256_ctx *ctx);
void sha256Transform(sha256_ctx *ctx, const u8 *block);
void sha256Update(sha256_ctx *ctx, const void *data, size_t len);
void sha256Final(sha256_ctx *ctx, u8 *digest);
void sha256Hash(const void *data, size_t len, u8 *digest);
s32 sha256HashFile(const char *path, u8 *digest);
void sha256ToHex(const u8 *digest, char *hex);
s32 sha256VerifyFile(const char *path, const char *expectedhex);

#ifdef __cplusplus
}
#endif

#endif
