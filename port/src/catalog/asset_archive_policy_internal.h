#ifndef QV_ASSET_ARCHIVE_POLICY_INTERNAL_H
#define QV_ASSET_ARCHIVE_POLICY_INTERNAL_H
/*
 * Shared between the validation walk (asset_archive_policy.cpp) and the
 * reference checks (asset_archive_policy_refs.cpp): one view over an archive
 * that is either opened from disk or held in memory, and the state of one
 * validation call.
 */
#include <string>
#include <unordered_map>
#include <vector>

#include "asset_archive_policy.h"

struct aap_entry {
	std::string name;
	u32 size;
};

/* An archive being validated: opened (arc) or in memory (bytes, size). */
struct aap_source {
	mod_archive_t *arc;
	const u8 *bytes;
	u32 size;
	const char *name; /* path or member name, for messages */
	/* Members already looked up: a text may name one member many times. */
	mutable std::unordered_map<std::string, bool> known;
	/* In memory: the first record of each name, from one walk (usable or not). */
	struct mem_record {
		mod_archive_mem_entry entry;
		bool usable;
	};
	mutable std::unordered_map<std::string, mem_record> memIndex;
	mutable bool memIndexed = false;
	mutable bool memIndexFailed = false;
};

/* One validation call: the mode, the error buffer and the size budgets. */
struct aap_context {
	asset_archive_validation_mode mode;
	char *err;
	u32 errCap;
	u64 nestedCap;    /* largest nested archive read whole */
	u64 nestedBudget; /* what all nested archives of this call may still take */
	u64 textBudget;   /* what all text members scanned by this call may still take */
};

/* Formats the first problem into the error buffer; always -1. */
s32 aapFail(aap_context *ctx, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
const char *aapName(const char *name);

/* The entries in index (or central-directory) order; false when the walk fails. */
bool aapListEntries(const aap_source *src, std::vector<aap_entry> *out);
/* The member's bytes, proven intact by its CRC-32 (caller frees), or null. */
void *aapExtract(const aap_source *src, const char *name, u32 *outSize);
/* Whether the member exists; in memory only when it extracts intact. */
bool aapHasMember(const aap_source *src, const char *name);

/* Trims white space and turns "\" into "/". */
std::string aapNormaliseReference(const std::string &ref);
/* Empty, absolute, with a colon, a ".." component, or refused by the shared name check. */
bool aapReferenceIsUnsafe(const std::string &normalised);
bool aapStartsWithNoCase(const std::string &s, const char *prefix);
bool aapEndsWithNoCase(const char *s, const char *suffix);

/* The per-entry name rules of both validation paths. */
s32 aapCheckEntryName(aap_context *ctx, const char *archiveName, const char *entryName);
/* References of every text member and every nested archive, at the given depth. */
s32 aapCheckReferences(aap_context *ctx, const aap_source *src, s32 depth);
/* Release mode: the dependency list of a manifest text against the archive's members. */
s32 aapCheckManifestDependencies(aap_context *ctx, const aap_source *src, const std::string &manifest);
/* An archive in memory (also a nested one) at the given depth. */
s32 aapValidateMem(aap_context *ctx, const u8 *bytes, u32 size, const char *name, s32 depth);

#endif
