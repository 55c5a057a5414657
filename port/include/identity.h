#ifndef QV_IDENTITY_H
#define QV_IDENTITY_H
/*
 * The player identity (port/src/online/identity.cpp): the device UUID, up to
 * four profiles and the Ed25519 key pair every social frame is signed with,
 * kept in "qv-identity.dat" in the per-user home folder (mode 0600, like a
 * private key). Main thread only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IDENTITY_MAX_PROFILES 4
#define IDENTITY_FILE_VERSION 3
/* Bytes of the header and of one profile record (versions 2 and 3; 1). */
#define IDENTITY_HEADER_SIZE 25
#define IDENTITY_RECORD_SIZE 148
#define IDENTITY_RECORD_SIZE_V1 20
/* The largest file the reader looks at: a version-3 file with four profiles
 * (anything after that is ignored). */
#define IDENTITY_FILE_MAX (IDENTITY_HEADER_SIZE + IDENTITY_MAX_PROFILES * IDENTITY_RECORD_SIZE + 64)

typedef struct identity_profile_s {
	char name[16];    /* agent name, at most 15 characters */
	char head_id[64]; /* catalog id of the head, may be empty */
	char body_id[64]; /* catalog id of the body, may be empty */
	u8 flags;         /* carried unchanged */
	u8 _pad[3];
} identity_profile_t;

typedef struct qv_identity_s {
	u8 device_uuid[16];
	u8 profile_count;  /* 1 to 4 */
	u8 active_profile; /* read as 0 when not below profile_count */
	identity_profile_t profiles[IDENTITY_MAX_PROFILES];
	u8 ed25519_priv[32];
	u8 ed25519_pub[32];
	u8 has_ed25519; /* 1 when the pair is valid and usable */
} qv_identity_t;

/* What identityParse made of a file. */
typedef enum {
	IDENTITY_PARSE_INVALID = 0, /* wrong magic or version, bad count, short */
	IDENTITY_PARSE_OK = 1,      /* current: nothing to write */
	IDENTITY_PARSE_MIGRATE = 2  /* an older version: to be written again */
} identity_parse_e;

/* Loads or creates the identity and makes sure it has a key pair; once. */
void identityInit(void);
/* Writes the file (version 3, owner only, through a temporary file);
 * 1 when written, 0 when not (logged). Nothing is written in a run whose
 * file was refused as readable by others. */
s32 identitySave(void);
const u8 *identityGetPubkey(void);  /* null without a key pair */
const u8 *identityGetPrivkey(void); /* null without a key pair */
/* 1 with the signature of msg in outSig; 0 without a key pair or outSig. */
s32 identitySign(const u8 *msg, u32 len, u8 *outSig);
const qv_identity_t *identityGet(void);
const identity_profile_t *identityGetActiveProfile(void);
/* The active profile's name ("" before identityInit). */
const char *identityGetActiveName(void);
/* 32 lowercase hexadecimal digits and a NUL into buf when len >= 33. */
void identityFormatUUID(char *buf, u32 len);
/* The path of the identity file. */
const char *identityPath(void);

/* Reads a file's bytes into out (bounded by len). Version 1 head and body
 * numbers become catalog ids. Never logs the seed. */
identity_parse_e identityParse(const u8 *data, size_t len, qv_identity_t *out);

/* Tests: forget the identity and the path, so the next identityInit reads
 * the file again (under the then current home folder). */
void identityResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
