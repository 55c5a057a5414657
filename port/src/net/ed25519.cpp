/*
 * Ed25519 signatures through OpenSSL's EVP interface with raw keys
 * (EVP_PKEY_ED25519). No curve arithmetic of our own exists: every call
 * builds its key object and context, does one one-shot operation and frees
 * both, so the functions hold no state and any thread may call them.
 * A prepared key keeps its key object and a digest context that each
 * operation initialises again, so repeated use pays only for the curve
 * arithmetic.
 *
 * Failures are not logged here; callers log in their own words. Once a
 * call has begun to use the library it clears OpenSSL's per-thread error
 * queue before returning, so a stale error never surfaces in an unrelated
 * caller.
 */
#include "ed25519.h"

#include <string.h>

#include <new>

#include <openssl/err.h>
#include <openssl/evp.h>

// RFC 8032 section 7.1, TEST 1: the empty message.
static const u8 ED25519_TV_PUBKEY[32] = {
	0xd7, 0x5a, 0x98, 0x01, 0x82, 0xb1, 0x0a, 0xb7, 0xd5, 0x4b, 0xfe, 0xd3, 0xc9, 0x64, 0x07, 0x3a,
	0x0e, 0xe1, 0x72, 0xf3, 0xda, 0xa6, 0x23, 0x25, 0xaf, 0x02, 0x1a, 0x68, 0xf7, 0x07, 0x51, 0x1a,
};
static const u8 ED25519_TV_SIG[64] = {
	0xe5, 0x56, 0x43, 0x00, 0xc3, 0x60, 0xac, 0x72, 0x90, 0x86, 0xe2, 0xcc, 0x80, 0x6e, 0x82, 0x8a,
	0x84, 0x87, 0x7f, 0x1e, 0xb8, 0xe5, 0xd9, 0x74, 0xd8, 0x73, 0xe0, 0x65, 0x22, 0x49, 0x01, 0x55,
	0x5f, 0xb8, 0x82, 0x15, 0x90, 0xa3, 0x3b, 0xac, 0xc6, 0x1e, 0x39, 0x70, 0x1c, 0xf9, 0xb4, 0x6b,
	0xd2, 0x5b, 0xf5, 0xf0, 0x59, 0x5b, 0xbe, 0x24, 0x65, 0x51, 0x41, 0x43, 0x8e, 0x7a, 0x10, 0x0b,
};
static const u8 ED25519_TV_ZEROBYTE[1] = { 0x00 };

// EVP rejects a null pointer even with length 0; the empty message needs a
// valid address.
static const u8 *s_msgPtr(const u8 *msg)
{
	static const u8 empty = 0;
	return msg ? msg : &empty;
}

s32 ed25519GenerateKeypair(u8 *outPriv, u8 *outPub)
{
	if (!outPriv || !outPub) {
		return 0;
	}
	s32 ok = 0;
	EVP_PKEY *pkey = NULL;
	EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, NULL);
	if (ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &pkey) == 1) {
		size_t privLen = ED25519_PRIVKEY_SIZE;
		size_t pubLen = ED25519_PUBKEY_SIZE;
		ok = EVP_PKEY_get_raw_private_key(pkey, outPriv, &privLen) == 1
			&& EVP_PKEY_get_raw_public_key(pkey, outPub, &pubLen) == 1
			&& privLen == ED25519_PRIVKEY_SIZE && pubLen == ED25519_PUBKEY_SIZE;
	}
	if (!ok) {
		memset(outPriv, 0, ED25519_PRIVKEY_SIZE);
		memset(outPub, 0, ED25519_PUBKEY_SIZE);
	}
	EVP_PKEY_free(pkey);
	EVP_PKEY_CTX_free(ctx);
	ERR_clear_error();
	return ok;
}

s32 ed25519DerivePubkey(const u8 *privkey, u8 *outPub)
{
	if (!privkey || !outPub) {
		return 0;
	}
	s32 ok = 0;
	EVP_PKEY *pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, NULL, privkey, ED25519_PRIVKEY_SIZE);
	if (pkey) {
		size_t pubLen = ED25519_PUBKEY_SIZE;
		ok = EVP_PKEY_get_raw_public_key(pkey, outPub, &pubLen) == 1 && pubLen == ED25519_PUBKEY_SIZE;
	}
	if (!ok) {
		memset(outPub, 0, ED25519_PUBKEY_SIZE);
	}
	EVP_PKEY_free(pkey);
	ERR_clear_error();
	return ok;
}

s32 ed25519Sign(const u8 *privkey, const u8 *msg, size_t msgLen, u8 *outSig)
{
	if (!privkey || !outSig || (!msg && msgLen != 0)) {
		return 0;
	}
	EVP_PKEY *pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, NULL, privkey, ED25519_PRIVKEY_SIZE);
	EVP_MD_CTX *md = pkey ? EVP_MD_CTX_new() : NULL;
	if (!pkey || !md) {
		EVP_PKEY_free(pkey);
		ERR_clear_error();
		return 0;
	}
	size_t sigLen = ED25519_SIG_SIZE;
	s32 ok = EVP_DigestSignInit(md, NULL, NULL, NULL, pkey) == 1
		&& EVP_DigestSign(md, outSig, &sigLen, s_msgPtr(msg), msgLen) == 1
		&& sigLen == ED25519_SIG_SIZE;
	if (!ok) {
		// A half-written signature must never look usable.
		memset(outSig, 0, ED25519_SIG_SIZE);
	}
	EVP_MD_CTX_free(md);
	EVP_PKEY_free(pkey);
	ERR_clear_error();
	return ok;
}

s32 ed25519Verify(const u8 *signature, const u8 *msg, size_t msgLen, const u8 *pubkey)
{
	if (!signature || !pubkey || (!msg && msgLen != 0)) {
		return -1;
	}
	EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, NULL, pubkey, ED25519_PUBKEY_SIZE);
	EVP_MD_CTX *md = pkey ? EVP_MD_CTX_new() : NULL;
	if (!pkey || !md) {
		EVP_PKEY_free(pkey);
		return -1;
	}
	s32 result = -1;
	if (EVP_DigestVerifyInit(md, NULL, NULL, NULL, pkey) == 1) {
		int rc = EVP_DigestVerify(md, signature, ED25519_SIG_SIZE, s_msgPtr(msg), msgLen);
		result = rc == 1 ? 1 : rc == 0 ? 0 : -1;
	}
	EVP_MD_CTX_free(md);
	EVP_PKEY_free(pkey);
	ERR_clear_error();
	return result;
}

s32 ed25519SelfTest(void)
{
	if (ed25519Verify(ED25519_TV_SIG, NULL, 0, ED25519_TV_PUBKEY) != 1) {
		return 0;
	}
	u8 bad[64];
	memcpy(bad, ED25519_TV_SIG, sizeof(bad));
	bad[0] = 0xe4;
	if (ed25519Verify(bad, NULL, 0, ED25519_TV_PUBKEY) != 0) {
		return 0;
	}
	if (ed25519Verify(ED25519_TV_SIG, ED25519_TV_ZEROBYTE, sizeof(ED25519_TV_ZEROBYTE), ED25519_TV_PUBKEY) != 0) {
		return 0;
	}
	return 1;
}

/* Prepared keys: the key object is made once; each operation initialises
 * the kept digest context again (a one-shot Ed25519 context serves once). */

struct ed25519_key {
	EVP_PKEY *pkey;
	EVP_MD_CTX *md;
	u8 pub[ED25519_PUBKEY_SIZE];
	u8 hasPrivate;
};

static ed25519_key_t *s_keyWrap(EVP_PKEY *pkey, u8 hasPrivate)
{
	ed25519_key_t *key = pkey ? new (std::nothrow) ed25519_key_t() : nullptr;
	EVP_MD_CTX *md = key ? EVP_MD_CTX_new() : NULL;
	size_t pubLen = ED25519_PUBKEY_SIZE;
	if (!md || EVP_PKEY_get_raw_public_key(pkey, key->pub, &pubLen) != 1 || pubLen != ED25519_PUBKEY_SIZE) {
		EVP_MD_CTX_free(md);
		delete key;
		EVP_PKEY_free(pkey);
		ERR_clear_error();
		return nullptr;
	}
	key->pkey = pkey;
	key->md = md;
	key->hasPrivate = hasPrivate;
	return key;
}

ed25519_key_t *ed25519KeyFromSeed(const u8 *privkey)
{
	if (!privkey) {
		return nullptr;
	}
	return s_keyWrap(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, NULL, privkey, ED25519_PRIVKEY_SIZE), 1);
}

ed25519_key_t *ed25519KeyFromPubkey(const u8 *pubkey)
{
	if (!pubkey) {
		return nullptr;
	}
	return s_keyWrap(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, NULL, pubkey, ED25519_PUBKEY_SIZE), 0);
}

const u8 *ed25519KeyPubkey(const ed25519_key_t *key)
{
	return key ? key->pub : nullptr;
}

s32 ed25519KeySign(ed25519_key_t *key, const u8 *msg, size_t msgLen, u8 *outSig)
{
	if (!key || !key->hasPrivate || !outSig || (!msg && msgLen != 0)) {
		return 0;
	}
	size_t sigLen = ED25519_SIG_SIZE;
	const s32 ok = EVP_DigestSignInit(key->md, NULL, NULL, NULL, key->pkey) == 1
		&& EVP_DigestSign(key->md, outSig, &sigLen, s_msgPtr(msg), msgLen) == 1 && sigLen == ED25519_SIG_SIZE;
	if (!ok) {
		memset(outSig, 0, ED25519_SIG_SIZE);
	}
	ERR_clear_error();
	return ok;
}

s32 ed25519KeyVerify(ed25519_key_t *key, const u8 *signature, const u8 *msg, size_t msgLen)
{
	if (!key || !signature || (!msg && msgLen != 0)) {
		return -1;
	}
	s32 result = -1;
	if (EVP_DigestVerifyInit(key->md, NULL, NULL, NULL, key->pkey) == 1) {
		const int rc = EVP_DigestVerify(key->md, signature, ED25519_SIG_SIZE, s_msgPtr(msg), msgLen);
		result = rc == 1 ? 1 : rc == 0 ? 0 : -1;
	}
	ERR_clear_error();
	return result;
}

void ed25519KeyFree(ed25519_key_t *key)
{
	if (!key) {
		return;
	}
	EVP_MD_CTX_free(key->md);
	EVP_PKEY_free(key->pkey);
	delete key;
}
