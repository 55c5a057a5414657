#ifndef QV_ED25519_H
#define QV_ED25519_H
/*
 * Ed25519 (pure, RFC 8032: no pre-hash, no context) over raw byte arrays,
 * delegated to OpenSSL's EVP interface. Private keys are the 32-byte seed,
 * public keys 32 bytes, signatures 64 bytes. Stateless and re-entrant; the
 * game and the standalone updater compile the same code.
 *
 * Only a result of exactly 1 from ed25519Verify means "valid": 0 is a
 * well-formed signature that does not verify, -1 an error.
 *
 * A prepared key (ed25519_key_t) is a key parsed once for many signatures
 * or verifications: making OpenSSL's key object from a seed costs about as
 * much as a signature. It gives the same results as the one-shot calls; one
 * thread at a time may use it.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ED25519_PRIVKEY_SIZE 32
#define ED25519_PUBKEY_SIZE 32
#define ED25519_SIG_SIZE 64

s32 ed25519GenerateKeypair(u8 *outPriv, u8 *outPub);
s32 ed25519DerivePubkey(const u8 *privkey, u8 *outPub);
s32 ed25519Sign(const u8 *privkey, const u8 *msg, size_t msgLen, u8 *outSig);
s32 ed25519Verify(const u8 *signature, const u8 *msg, size_t msgLen, const u8 *pubkey);
s32 ed25519SelfTest(void);

typedef struct ed25519_key ed25519_key_t;
/* NULL when the key cannot be made (or the argument is missing). */
ed25519_key_t *ed25519KeyFromSeed(const u8 *privkey);
ed25519_key_t *ed25519KeyFromPubkey(const u8 *pubkey);
/* The public key the object was made from or derived. */
const u8 *ed25519KeyPubkey(const ed25519_key_t *key);
/* As ed25519Sign; 0 for a key made from a public key alone. */
s32 ed25519KeySign(ed25519_key_t *key, const u8 *msg, size_t msgLen, u8 *outSig);
/* As ed25519Verify. */
s32 ed25519KeyVerify(ed25519_key_t *key, const u8 *signature, const u8 *msg, size_t msgLen);
void ed25519KeyFree(ed25519_key_t *key);

#ifdef __cplusplus
}
#endif

#endif
