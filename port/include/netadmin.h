#ifndef QV_NETADMIN_H
#define QV_NETADMIN_H
/*
 * Remote administration of a server over the game protocol (CLC_ADMIN,
 * SVC_ADMIN; port/src/net/netadmin.cpp) and the server's ban list
 * "$S/bans.ini" (port/src/net/netbans.cpp).
 *
 * The admin token comes from "--admin-token" or else the first line of
 * "$S/admin-token" (a file only its owner may read); only a salted digest
 * of it is kept. Both the token and the ban list are read at every server
 * start, before any peer is accepted.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct netbuf;
struct netclient;

enum {
	ADMIN_SUB_AUTH = 0,
	ADMIN_SUB_KICK = 1,
	ADMIN_SUB_BAN = 2,
	ADMIN_SUB_UNBAN = 3,
	ADMIN_SUB_BANLIST = 4,
	ADMIN_SUB_STATUS = 5,
};

enum {
	ADMIN_RESULT_DONE = 0,
	ADMIN_RESULT_REFUSED = 1,
	ADMIN_RESULT_NOT_AUTHENTICATED = 2,
	ADMIN_RESULT_BAD_REQUEST = 3,
	ADMIN_RESULT_NOT_FOUND = 4,
	ADMIN_RESULT_LOCKED_OUT = 6,
	ADMIN_RESULT_BANLIST = 16,
	ADMIN_RESULT_STATUS = 17,
};

#define ADMIN_LISTING_MAX 4096

// [SECTION] token

void adminHashToken(const char *token, u8 *out);
/* Configures RCON from the first non-empty token (the command line's, then
 * the file's); fileLabel names the file's source in the log. */
void serverAdminInit(const char *cliToken, const char *fileToken);
void serverAdminInitLabelled(const char *cliToken, const char *fileToken, const char *fileLabel);
s32 serverAdminEnabled(void);
s32 serverAdminVerifyToken(const char *token);
/* Takes "--admin-token" from the process arguments once: hashes it and
 * overwrites the argument in place. Called at start-up. */
void serverAdminTakeCommandLine(void);
/* At every server start: the command line's token, else the first line of
 * "$S/admin-token" (refused when others can read the file). */
void serverAdminStart(void);
/* Forgets the command line's token (the next take reads the arguments
 * again) and disables RCON (tests). */
void serverAdminReset(void);

// [SECTION] messages

u32 netmsgClcAdminRead(struct netbuf *src, struct netclient *cl);
void netmsgSvcAdminReply(struct netclient *cl, u8 code, const char *text);
void netmsgAdminExtractPeerIp(const struct netclient *cl, char *out, u32 size);
void netmsgAdminPayloadVfmt(char *text, u32 capacity, u32 *offset, s32 *truncated, const char *fmt, ...)
	__attribute__((format(printf, 5, 6)));
/* The status and ban listings as sent (NUL-terminated, within ADMIN_LISTING_MAX). */
u32 netmsgAdminStatusListing(char *out, u32 capacity);
u32 netmsgAdminBanListing(char *out, u32 capacity);

typedef struct adminauthfail {
	u32 t[8];
} adminauthfail;

u32 adminauth_ip_hash_str(const char *ip);
adminauthfail *adminauth_ip_bucket(u32 hash);
s32 adminauthfail_on_failure(adminauthfail *rec, u32 now);
void netmsgAdminAuthRateReset(s32 slot);
/* Clears every failure record (tests, fuzz inputs). */
void netmsgAdminAuthRateResetAll(void);

// [SECTION] bans

typedef struct server_ban_entry {
	char addr[64];
	char name[32];
	u64 timestamp;
	char reason[128];
} server_ban_entry;

#define SERVER_BANS_MAX 256

s32 serverBansInit(void);
s32 serverBansSave(void);
s32 serverBansIsBanned(const char *addr);
s32 serverBansAdd(const char *addr, const char *name, const char *reason);
s32 serverBansRemove(const char *addr);
u32 serverBansList(char *out, u32 size);
s32 serverBansGetCount(void);
const server_ban_entry *serverBansGetEntry(s32 index);
/* Reads ban-file text (size bytes) into the list, as serverBansInit does. */
s32 serverBansParse(const char *text, u32 size);
s32 banAddrParseNormalized(const char *text, u8 *out);
s32 banAddrEq(const char *a, const char *b);
/* Empties the list and marks it never loaded (tests, fuzz inputs). */
void serverBansReset(void);

#ifdef __cplusplus
}
#endif

#endif
