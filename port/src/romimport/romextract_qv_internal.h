#ifndef QV_ROMEXTRACT_QV_INTERNAL_H
#define QV_ROMEXTRACT_QV_INTERNAL_H
/* What the language and font exporters share. */
#include <stddef.h>

#include <atomic>
#include <string>
#include <vector>

#include "romextract.h"
#include "types.h"

/* The counters of one exporter run, shared by its work items. */
struct QvFanoutCounters {
	s32 count = 0;
	std::atomic<s32> written{0}, skipped{0}, failed{0}, processed{0};
	/* Counts an item's result (1 written, 0 skipped, -1 failed); the processed count so far. */
	s32 record(s32 result)
	{
		(result > 0 ? written : result == 0 ? skipped : failed).fetch_add(1);
		return processed.fetch_add(1) + 1;
	}
};

/*
 * romExtractQvFastCacheCanSkip that also hands out, when the stamp vouches
 * for the folder, the full paths of its archives that have bytes (as the
 * scan just found them); `present` is empty otherwise.
 */
s32 romExtractQvFastCacheCanSkipListed(const char *kind, const char *outDir, const char *ext, s32 forceRewrite,
	std::vector<std::string> *present);
/*
 * romExtractQvFastCacheCanSkip that also hands out, when the stamp does not
 * vouch, the file names of the archives its check found matching their
 * sidecars (sorted): an exporter that keeps one of them as it is need not
 * seal it again. Empty when the check did not run.
 */
s32 romExtractQvFastCacheCanSkipVerified(const char *kind, const char *outDir, const char *ext, s32 forceRewrite,
	std::vector<std::string> *verified);

/* The outcomes of checking typed archives against their sidecars (ROMEXTRACT_ARCHIVE_*). */
struct QvArchiveTally {
	std::atomic<s32> outcome[ROMEXTRACT_ARCHIVE_FAILED + 1] = {};
	s32 record(s32 state)
	{
		outcome[state].fetch_add(1);
		return state;
	}
	void reset()
	{
		for (std::atomic<s32> &o : outcome) {
			o.store(0);
		}
	}
};

/*
 * The line "ROMEXTRACT.ARCHIVES.VERIFY: <name> verified=.., corrected=..,
 * outdated=.., unsealed=.., failed=.." (a warning when one was corrected);
 * nothing when no archive was checked.
 */
void romExtractQvArchiveTallyLog(const char *name, const QvArchiveTally &tally);

/*
 * The check of one archive for an exporter without a fast-cache stamp, on
 * the worker that writes it: false when it must be written (absent,
 * quarantined as damaged, of another format, unreadable); true when its
 * sidecar vouches for it, or when it has none and current(fullPath) holds
 * (it is then sealed with format). The outcome goes into tally.
 */
bool romExtractQvArchiveVouched(const char *fullPath, const char *format, QvArchiveTally *tally,
		bool (*current)(const char *fullPath));

/*
 * The data directory ensured and its folder sub made: rel gets
 * "<data dir>/<sub>", full its full path. False (after the warning
 * "<tag>: fsDataDirEnsure failed" or "<tag>: fsCreateDir(\"<rel>\") failed").
 */
bool romExtractQvOutputDir(const char *tag, const char *sub, char *rel, size_t relSize, char *full, size_t fullSize);

/*
 * One byte as it goes into a JSON string: '"', '\\', line feed and tab as
 * two-character escapes, any other byte below 0x20 or above 0x7E as \u00
 * and two lower-case hex digits, the rest itself. Returns the length
 * written into out (at most 6 bytes, not terminated).
 */
u32 romExtractQvJsonEscapeByte(u8 c, char *out);
/* A text as it goes into an INI value: control characters dropped. */
std::string romExtractQvIniText(const char *text);
/* A text as it goes into a JSON string (without the quotes). */
std::string romExtractQvJsonText(const char *text);
/* printf-style text appended to out, whatever its length. */
void romExtractQvAppendf(std::string &out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/*
 * The up-to-date test of an existing archive (full path): it exists with a
 * size above 0, holds every member of the null-terminated list, and the
 * member checkMember contains needle.
 */
bool romExtractQvArchiveIsCurrent(const char *fullPath, const char *const *members, const char *checkMember,
		const char *needle);

/* A payload member of an archive being written. */
struct QvArchiveMember {
	const char *path;
	const void *data;
	u32 len;
	const char *role;
};

/*
 * Writes a whole typed archive at fullPath through a temporary file that
 * replaces the old archive only when everything was written: the
 * descriptor, the manifest, the public members and the metadata. Every
 * failure logs one warning with the tag ("LOUDFAIL.EXTRACT.QVLANG"), names
 * the archive (and who, "bank=6" or "face=\"tahoma\"", for a public
 * member) and returns -1; success returns 1. absent: the caller's listing
 * of the folder has no archive of that name (modArchiveBeginAbsent).
 */
s32 romExtractQvWriteArchive(const char *tag, const char *fullPath, const char *family, const char *catalogId,
		const char *tool, const char *sourcePath, s32 sourceIndex, const char *sourceSymbol, const char *descName,
		const char *desc, u32 descLen, const char *manifest, u32 manifestLen, const QvArchiveMember *members, s32 count,
		const char *who, bool absent = false);

#endif
