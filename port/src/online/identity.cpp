/*
 * The player identity: what makes this installation one peer of the social
 * network. It is a random device UUID, one to four profiles (only the
 * active one is read by anyone) and the Ed25519 key pair that signs every
 * social frame. The social store derives the player's handle from the
 * public key, so a lost key is a new player to every friend.
 *
 * The file "qv-identity.dat" in the per-user home folder holds the private
 * seed, so it is kept as a private key is: the owner alone may read it
 * (mode 0600), it is replaced whole through a temporary file, and a file
 * that group or others can read is refused and left as it is. Such a run
 * keeps a default identity without a key pair in memory and writes nothing:
 * no signed frame goes out, so nobody learns to trust a key that others may
 * have copied. A file that cannot be an identity (wrong magic or version,
 * bad profile count, cut short) is moved aside as "qv-identity.dat.bad"
 * before a new identity replaces it. The seed is never logged.
 *
 * Order at start-up: read (or refuse) the file, migrate versions 1 and 2 to
 * version 3 by writing it again, then make sure the key pair is present and
 * its halves match, generating and writing a new one when not. The file is
 * written at creation, after a migration and after a new key pair, never
 * otherwise.
 *
 * File layout (no multi-byte integers): "QVID", version, 16-byte UUID,
 * profile count, active index, 2 reserved bytes, the profile records (148
 * bytes; 20 in version 1), then in version 3 the 32-byte seed and the
 * 32-byte public key.
 */
#include "identity.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "ed25519.h"
#include "platform.h"
#include "system.h"

static qv_identity_t s_Identity;
static s32 s_Loaded;
/* The file was refused (readable by others, or unreadable): nothing is
 * written for the rest of the run. */
static s32 s_NoWrite;
static char s_Path[512];
static u32 s_Xorstate[4];

static const u8 kMagic[4] = { 'Q', 'V', 'I', 'D' };

// [SECTION] path and UUID

const char *identityPath(void)
{
	if (!s_Path[0]) {
		char home[512];
		sysGetHomePath(home, sizeof(home));
		snprintf(s_Path, sizeof(s_Path), "%s/qv-identity.dat", home);
	}
	return s_Path;
}

static u32 s_xorNext(void)
{
	u32 x = s_Xorstate[3] ^ (s_Xorstate[3] << 11);
	s_Xorstate[3] = s_Xorstate[2];
	s_Xorstate[2] = s_Xorstate[1];
	s_Xorstate[1] = s_Xorstate[0];
	s_Xorstate[0] = s_Xorstate[0] ^ (s_Xorstate[0] >> 19) ^ x ^ (x >> 8);
	return s_Xorstate[0];
}

static void s_xorInit(void)
{
	const u64 t = platWallMicroseconds() / 1000000u;
	const u64 c = sysGetMicroseconds();
	s_Xorstate[0] = (u32)t ^ 0xDEADBEEFu;
	s_Xorstate[1] = (u32)(t >> 32);
	s_Xorstate[2] = (u32)c ^ 0xCAFEBABEu;
	s_Xorstate[3] = (u32)(c >> 32);
	for (s32 i = 0; i < 8; i++) {
		s_xorNext();
	}
}

static void s_generateUUID(u8 *out)
{
	s_xorInit();
	for (s32 i = 0; i < 4; i++) {
		const u32 v = s_xorNext();
		out[i * 4 + 0] = (u8)v;
		out[i * 4 + 1] = (u8)(v >> 8);
		out[i * 4 + 2] = (u8)(v >> 16);
		out[i * 4 + 3] = (u8)(v >> 24);
	}
}

void identityFormatUUID(char *buf, u32 len)
{
	if (!buf || len < 33) {
		return;
	}
	for (s32 i = 0; i < 16; i++) {
		snprintf(buf + i * 2, 3, "%02x", s_Identity.device_uuid[i]);
	}
	buf[32] = '\0';
}

static void s_buildDefault(void)
{
	memset(&s_Identity, 0, sizeof(s_Identity));
	s_generateUUID(s_Identity.device_uuid);
	s_Identity.profile_count = 1;
	s_Identity.active_profile = 0;
	snprintf(s_Identity.profiles[0].name, sizeof(s_Identity.profiles[0].name), "Agent");
}

// [SECTION] reading

/* Copies at most n-1 bytes of src (not NUL-terminated itself) into dst[n]. */
static void s_copyField(char *dst, size_t n, const u8 *src)
{
	memcpy(dst, src, n);
	dst[n - 1] = '\0';
}

static void s_copyCatalogId(char *dst, size_t n, const char *id)
{
	dst[0] = '\0';
	if (id) {
		snprintf(dst, n, "%.63s", id);
	}
}

identity_parse_e identityParse(const u8 *data, size_t len, qv_identity_t *out)
{
	if (!out) {
		return IDENTITY_PARSE_INVALID;
	}
	memset(out, 0, sizeof(*out));
	if (!data || len < IDENTITY_HEADER_SIZE || memcmp(data, kMagic, 4) != 0) {
		return IDENTITY_PARSE_INVALID;
	}
	const u8 version = data[4];
	if (version < 1 || version > 3) {
		return IDENTITY_PARSE_INVALID;
	}
	memcpy(out->device_uuid, data + 5, 16);
	out->profile_count = data[21];
	out->active_profile = data[22];
	if (out->profile_count < 1 || out->profile_count > IDENTITY_MAX_PROFILES) {
		return IDENTITY_PARSE_INVALID;
	}
	if (out->active_profile >= out->profile_count) {
		out->active_profile = 0;
	}
	size_t at = IDENTITY_HEADER_SIZE;
	const size_t record = version == 1 ? IDENTITY_RECORD_SIZE_V1 : IDENTITY_RECORD_SIZE;
	if (len - at < record * out->profile_count) {
		return IDENTITY_PARSE_INVALID;
	}
	if (version == 1) {
		sysLogPrintf(LOG_NOTE, "IDENTITY: v1 file detected \xE2\x80\x94 migrating to v2 (string IDs)");
	}
	for (s32 i = 0; i < out->profile_count; i++, at += record) {
		identity_profile_t *p = &out->profiles[i];
		const u8 *r = data + at;
		s_copyField(p->name, sizeof(p->name), r);
		if (version == 1) {
			p->flags = r[18];
			s_copyCatalogId(p->head_id, sizeof(p->head_id), catalogMpHeadId(r[16]));
			s_copyCatalogId(p->body_id, sizeof(p->body_id), catalogMpBodyId(r[17]));
		} else {
			s_copyField(p->head_id, sizeof(p->head_id), r + 16);
			s_copyField(p->body_id, sizeof(p->body_id), r + 80);
			p->flags = r[144];
		}
	}
	if (version != 3) {
		return IDENTITY_PARSE_MIGRATE;
	}
	// A pair cut short is no pair: a new one is made and written.
	if (len - at >= 64) {
		memcpy(out->ed25519_priv, data + at, 32);
		memcpy(out->ed25519_pub, data + at + 32, 32);
		out->has_ed25519 = 1;
	}
	return IDENTITY_PARSE_OK;
}

/* The file's first IDENTITY_FILE_MAX bytes into buf; their count, or -1
 * when it cannot be read. */
static s64 s_readFile(const char *path, u8 *buf, size_t cap)
{
	const int fd = platOpenRead(path);
	if (fd < 0) {
		return -1;
	}
	size_t got = 0;
	while (got < cap) {
		const s64 n = platRead(fd, buf + got, cap - got);
		if (n < 0) {
			platClose(fd);
			return -1;
		}
		if (n == 0) {
			break;
		}
		got += (size_t)n;
	}
	platClose(fd);
	return (s64)got;
}

// [SECTION] writing

s32 identitySave(void)
{
	const char *path = identityPath();
	if (s_NoWrite) {
		sysLogPrintf(LOG_VERBOSE, "IDENTITY: %s was not loaded -- not written", path);
		return 0;
	}
	u8 buf[IDENTITY_FILE_MAX];
	memset(buf, 0, sizeof(buf));
	const s32 n = s_Identity.profile_count <= IDENTITY_MAX_PROFILES ? s_Identity.profile_count : IDENTITY_MAX_PROFILES;
	memcpy(buf, kMagic, 4);
	buf[4] = IDENTITY_FILE_VERSION;
	memcpy(buf + 5, s_Identity.device_uuid, 16);
	buf[21] = (u8)n;
	buf[22] = s_Identity.active_profile;
	size_t at = IDENTITY_HEADER_SIZE;
	for (s32 i = 0; i < n; i++, at += IDENTITY_RECORD_SIZE) {
		const identity_profile_t *p = &s_Identity.profiles[i];
		memcpy(buf + at, p->name, sizeof(p->name));
		memcpy(buf + at + 16, p->head_id, sizeof(p->head_id));
		memcpy(buf + at + 80, p->body_id, sizeof(p->body_id));
		buf[at + 144] = p->flags;
	}
	memcpy(buf + at, s_Identity.ed25519_priv, 32);
	memcpy(buf + at + 32, s_Identity.ed25519_pub, 32);
	at += 64;
	const s32 rc = platWriteFileAtomicPrivate(path, buf, at);
	memset(buf, 0, sizeof(buf)); // no copy of the seed outlives the write
	if (rc != 0) {
		sysLogPrintf(LOG_WARNING, "IDENTITY: could not write %s", path);
		return 0;
	}
	return 1;
}

// [SECTION] start-up

static void s_ensureKeypair(void)
{
	if (s_Identity.has_ed25519) {
		u8 derived[32];
		if (ed25519DerivePubkey(s_Identity.ed25519_priv, derived) == 1
				&& memcmp(derived, s_Identity.ed25519_pub, 32) == 0) {
			return;
		}
		sysLogPrintf(LOG_WARNING, "IDENTITY: stored ed25519 pub/priv mismatch -- regenerating");
		s_Identity.has_ed25519 = 0;
	}
	if (ed25519GenerateKeypair(s_Identity.ed25519_priv, s_Identity.ed25519_pub) == 1) {
		s_Identity.has_ed25519 = 1;
		sysLogPrintf(LOG_NOTE, "IDENTITY: generated new Ed25519 keypair (Phase 1 connectivity)");
		identitySave();
		return;
	}
	sysLogPrintf(LOG_ERROR,
		"IDENTITY: ed25519 keypair generation failed; presence will run unsigned (signed pings will not verify)");
	memset(s_Identity.ed25519_priv, 0, sizeof(s_Identity.ed25519_priv));
	memset(s_Identity.ed25519_pub, 0, sizeof(s_Identity.ed25519_pub));
	s_Identity.has_ed25519 = 0;
}

/* A run that must not touch the file: a default identity without a key. */
static void s_keepInMemoryOnly(void)
{
	s_buildDefault();
	s_NoWrite = 1;
	sysLogPrintf(LOG_WARNING, "IDENTITY: this run has no key pair and sends no signed frames; "
		"restrict %s to its owner (chmod 600) and restart to use it", identityPath());
}

/* Moves a file that is no identity aside, for its owner to look at. */
static s32 s_moveAside(const char *path)
{
	char bad[sizeof(s_Path) + 8];
	snprintf(bad, sizeof(bad), "%s.bad", path);
	if (platRename(path, bad) != 0) {
		sysLogPrintf(LOG_WARNING, "IDENTITY: %s is not a valid identity file and could not be moved aside -- "
			"not replaced", path);
		return 0;
	}
	platSetOwnerOnly(bad);
	sysLogPrintf(LOG_WARNING, "IDENTITY: %s is not a valid identity file -- moved aside as %s", path, bad);
	return 1;
}

void identityInit(void)
{
	if (s_Loaded) {
		return;
	}
	const char *path = identityPath();
	const s32 shared = platFileReadableByOthers(path);
	bool loaded = false;
	bool refused = false;
	if (shared == 1) {
		sysLogPrintf(LOG_WARNING, "IDENTITY: %s is readable by other users -- not loaded", path);
		refused = true;
	} else if (shared == 0) {
		u8 buf[IDENTITY_FILE_MAX];
		const s64 n = s_readFile(path, buf, sizeof(buf));
		if (n < 0) {
			sysLogPrintf(LOG_WARNING, "IDENTITY: could not read %s -- not loaded", path);
			refused = true;
		} else {
			const identity_parse_e r = identityParse(buf, (size_t)n, &s_Identity);
			memset(buf, 0, sizeof(buf));
			if (r == IDENTITY_PARSE_INVALID) {
				refused = !s_moveAside(path);
			} else {
				loaded = true;
				if (r == IDENTITY_PARSE_MIGRATE) {
					identitySave();
					sysLogPrintf(LOG_NOTE, "IDENTITY: migration complete \xE2\x80\x94 file re-saved in v%d format",
						IDENTITY_FILE_VERSION);
				}
			}
		}
	}
	if (refused) {
		s_keepInMemoryOnly();
		s_Loaded = 1;
		return;
	}
	if (loaded) {
		char uuid[33];
		identityFormatUUID(uuid, sizeof(uuid));
		sysLogPrintf(LOG_NOTE, "IDENTITY: loaded, UUID=%s profiles=%u active=%u", uuid,
			(unsigned)s_Identity.profile_count, (unsigned)s_Identity.active_profile);
	} else {
		sysLogPrintf(LOG_NOTE, "IDENTITY: no valid qv-identity.dat, creating new identity");
		s_buildDefault();
		identitySave();
	}
	s_ensureKeypair();
	s_Loaded = 1;
}

/* The seed's key object, made once: making it costs as much as a signature,
 * and every social frame is signed. Remade whenever the seed differs from
 * the one it was made from, so no path that changes the key can leave it
 * stale. Main thread only, as the social services are. */
static ed25519_key_t *s_SignKey;
static u8 s_SignKeySeed[32];

static void s_dropSignKey(void)
{
	ed25519KeyFree(s_SignKey);
	s_SignKey = nullptr;
	memset(s_SignKeySeed, 0, sizeof(s_SignKeySeed));
}

void identityResetForTest(void)
{
	s_dropSignKey();
	memset(&s_Identity, 0, sizeof(s_Identity));
	s_Loaded = 0;
	s_NoWrite = 0;
	s_Path[0] = '\0';
}

// [SECTION] getters and signing

const u8 *identityGetPubkey(void)
{
	return s_Identity.has_ed25519 ? s_Identity.ed25519_pub : nullptr;
}

const u8 *identityGetPrivkey(void)
{
	return s_Identity.has_ed25519 ? s_Identity.ed25519_priv : nullptr;
}

s32 identitySign(const u8 *msg, u32 len, u8 *outSig)
{
	if (!s_Identity.has_ed25519 || !outSig) {
		return 0;
	}
	if (!s_SignKey || memcmp(s_SignKeySeed, s_Identity.ed25519_priv, sizeof(s_SignKeySeed)) != 0) {
		s_dropSignKey();
		if (!(s_SignKey = ed25519KeyFromSeed(s_Identity.ed25519_priv))) {
			return 0;
		}
		memcpy(s_SignKeySeed, s_Identity.ed25519_priv, sizeof(s_SignKeySeed));
	}
	return ed25519KeySign(s_SignKey, msg, len, outSig);
}

const qv_identity_t *identityGet(void)
{
	return &s_Identity;
}

const identity_profile_t *identityGetActiveProfile(void)
{
	const u8 idx = s_Identity.active_profile < s_Identity.profile_count ? s_Identity.active_profile : 0;
	return &s_Identity.profiles[idx];
}

const char *identityGetActiveName(void)
{
	return identityGetActiveProfile()->name;
}
