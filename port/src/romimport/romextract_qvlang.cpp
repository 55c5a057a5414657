/*
 * Language archives: the 68 English text banks as typed asset archives.
 *
 * At boot (phase BOOT_PHASE_EMIT_LANG) every bank with a ROM file (the
 * text module's g_LangFiles) is read from its extracted copy - raw, or in
 * the studio's compressed form - and written as
 * "<data>/lang/<file name of base:lang_<bank>_en>.qvlang" with three members:
 * "lang.ini" (descriptor), "_meta/manifest.json" and "strings.json" (the
 * bank's strings, every index from 0 to count - 1, absent ones empty).
 * Banks run in parallel on the boot pool; each item touches only its own
 * files, the counters are atomic. An archive is replaced only through the
 * ZIP writer's temporary file, so a failed bank leaves the old one as it
 * was. The fast-cache stamp is written only when no bank failed, so the
 * next start tries again.
 *
 * Console text bank: big-endian u32 offsets from the file's start, one per
 * string (0: absent), then the NUL-terminated strings. The table ends where
 * the first string starts, so its length is the first non-zero offset.
 *
 * Index:
 *   [SECTION] shared with the font exporter
 *   [SECTION] names
 *   [SECTION] source and strings.json
 *   [SECTION] one bank
 *   [SECTION] the run
 */
#include "romextract_qvlang.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>

#include "asset_archive_writer.h"
#include "assetcatalog_svc.h"
#include "bootpool.h"
#include "bootprogress.h"
#include "fs.h"
#include "lib/vzip.h"
#include "loader_enum_reverse.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

// [SECTION] shared with the font exporter

u32 romExtractQvJsonEscapeByte(u8 c, char *out)
{
	static const char k_Hex[] = "0123456789abcdef";
	switch (c) {
	case '"': out[0] = '\\'; out[1] = '"'; return 2;
	case '\\': out[0] = '\\'; out[1] = '\\'; return 2;
	case '\n': out[0] = '\\'; out[1] = 'n'; return 2;
	case '\t': out[0] = '\\'; out[1] = 't'; return 2;
	default: break;
	}
	if (c < 0x20 || c > 0x7E) {
		memcpy(out, "\\u00", 4);
		out[4] = k_Hex[c >> 4];
		out[5] = k_Hex[c & 15];
		return 6;
	}
	out[0] = (char)c;
	return 1;
}

std::string romExtractQvIniText(const char *text)
{
	std::string out;
	for (const char *p = text ? text : ""; *p; p++) {
		if ((u8)*p >= 0x20 && *p != 0x7F) {
			out += *p;
		}
	}
	return out;
}

std::string romExtractQvJsonText(const char *text)
{
	std::string out;
	char esc[6];
	for (const char *p = text ? text : ""; *p; p++) {
		out.append(esc, romExtractQvJsonEscapeByte((u8)*p, esc));
	}
	return out;
}

void romExtractQvAppendf(std::string &out, const char *fmt, ...)
{
	char buf[256];
	va_list ap;
	va_start(ap, fmt);
	const int n = vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	if (n <= 0) {
		return;
	}
	if ((size_t)n < sizeof(buf)) {
		out.append(buf, (size_t)n);
		return;
	}
	const size_t at = out.size();
	out.resize(at + (size_t)n + 1);
	va_start(ap, fmt);
	vsnprintf(&out[at], (size_t)n + 1, fmt, ap);
	va_end(ap);
	out.resize(at + (size_t)n);
}

bool romExtractQvArchiveIsCurrent(const char *fullPath, const char *const *members, const char *checkMember,
		const char *needle)
{
	if (platFileSize(fullPath) <= 0) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(fullPath);
	if (!arc) {
		return false;
	}
	bool ok = true;
	for (const char *const *m = members; *m && ok; m++) {
		ok = modArchiveFindEntry(arc, *m) >= 0;
	}
	if (ok) {
		u32 size = 0;
		char *text = (char *)modArchiveExtractAlloc(arc, modArchiveFindEntry(arc, checkMember), &size);
		ok = text && memmem(text, size, needle, strlen(needle)) != nullptr;
		free(text);
	}
	modArchiveClose(arc);
	return ok;
}

s32 romExtractQvWriteArchive(const char *tag, const char *fullPath, const char *family, const char *catalogId,
		const char *tool, const char *sourcePath, s32 sourceIndex, const char *sourceSymbol, const char *descName,
		const char *desc, u32 descLen, const char *manifest, u32 manifestLen, const QvArchiveMember *members, s32 count,
		const char *who, bool absent)
{
	mod_archive_writer_t *zip = absent ? modArchiveBeginAbsent(fullPath) : modArchiveBeginUnnamed(fullPath);
	if (!zip) {
		sysLogPrintf(LOG_WARNING, "%s: modArchiveBegin failed for \"%s\"", tag, fullPath);
		return -1;
	}
	// The writer's record is large: off the workers' stacks, and one a thread
	// kept for the next archive (an export writes thousands, and a block this
	// size is mapped, faulted in and unmapped anew at every allocation).
	static thread_local std::unique_ptr<asset_archive_writer> t_record;
	if (!t_record) {
		t_record.reset(new (std::nothrow) asset_archive_writer());
	}
	asset_archive_writer *w = t_record.get();
	bool ok = false;
	if (!w || assetArchiveWriterInit(w, zip, family, catalogId) != 0) {
		sysLogPrintf(LOG_WARNING, "%s: assetArchiveWriterInit failed for \"%s\"", tag, fullPath);
	} else {
		assetArchiveWriterSetProvenance(w, tool, sourcePath, sourceIndex, sourceSymbol);
		if (assetArchiveWriterAddDescriptor(w, descName, desc, descLen) != 0) {
			sysLogPrintf(LOG_WARNING, "%s: AddFileMem %s failed for \"%s\"", tag, descName, fullPath);
		} else if (assetArchiveWriterAddManifestJson(w, manifest, manifestLen) != 0) {
			sysLogPrintf(LOG_WARNING, "%s: AddFileMem _meta/manifest.json failed for \"%s\"", tag, fullPath);
		} else {
			ok = true;
			for (s32 i = 0; i < count && ok; i++) {
				if (assetArchiveWriterAddPublicMem(w, members[i].path, members[i].data, members[i].len, members[i].role) != 0) {
					sysLogPrintf(LOG_WARNING, "%s: AddFileMem %s failed for %s -> \"%s\"", tag, members[i].path, who, fullPath);
					ok = false;
				}
			}
			if (ok && assetArchiveWriterFinishMetadata(w) != 0) {
				sysLogPrintf(LOG_WARNING, "%s: assetArchiveWriterFinishMetadata failed for \"%s\"", tag, fullPath);
				ok = false;
			}
		}
	}
	if (!ok) {
		modArchiveAbort(zip);
		return -1;
	}
	if (modArchiveFinish(zip) != 0) {
		sysLogPrintf(LOG_WARNING, "%s: modArchiveFinish failed for \"%s\"", tag, fullPath);
		return -1;
	}
	return 1;
}

bool romExtractQvOutputDir(const char *tag, const char *sub, char *rel, size_t relSize, char *full, size_t fullSize)
{
	if (!fsDataDirEnsure()) {
		sysLogPrintf(LOG_WARNING, "%s: fsDataDirEnsure failed", tag);
		return false;
	}
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	snprintf(rel, relSize, "%s/%s", dataDir, sub);
	if (!fsCreateDir(rel)) {
		sysLogPrintf(LOG_WARNING, "%s: fsCreateDir(\"%s\") failed", tag, rel);
		return false;
	}
	fsFullPath(rel, full, fullSize);
	return true;
}

// [SECTION] names

void romExtractQvlangBankName(const char *symbol, s32 bank, char *out, u32 outSize)
{
	if (!out || outSize == 0) {
		return;
	}
	out[0] = '\0';
	std::string name;
	if (symbol) {
		name = symbol;
		if (name.rfind("FILE_L", 0) == 0) {
			name.erase(0, 6);
		} else if (name.rfind("FILE_", 0) == 0) {
			name.erase(0, 5);
		}
		if (name.size() > 1 && strchr("EJFGIPS", name.back())) {
			name.pop_back();
		}
		for (char &c : name) {
			if (c >= 'A' && c <= 'Z') {
				c = (char)(c - 'A' + 'a');
			}
		}
		if (name.size() > 63) {
			name.resize(63);
		}
	}
	if (name.empty()) {
		char hex[16];
		snprintf(hex, sizeof(hex), "%02x", (unsigned)bank & 0xFFu);
		name = hex;
	}
	snprintf(out, outSize, "%s", name.c_str());
}

const char *romExtractQvlangCategory(s32 bank)
{
	if (bank >= 1 && bank <= 37) {
		return "stage";
	}
	if (bank == 38 || bank == 41 || bank == 42) {
		return "system";
	}
	return "mp_ui";
}

// [SECTION] source and strings.json

namespace {

u32 s_be32(const u8 *d, u32 at)
{
	return (u32)d[at] << 24 | (u32)d[at + 1] << 16 | (u32)d[at + 2] << 8 | d[at + 3];
}

/* The word at byte at, or 0 when it does not lie wholly inside the data. */
u32 s_word(const u8 *d, u32 len, u64 at)
{
	return at + 4 <= len ? s_be32(d, (u32)at) : 0;
}

} // namespace

u8 *romExtractQvlangPrepareSource(const u8 *stored, u32 len, u32 *outLen)
{
	*outLen = 0;
	if (!stored && len) {
		return nullptr;
	}
	if (len > 4 && vzipIs1173(stored, len)) {
		const u32 announced = (u32)stored[2] << 16 | (u32)stored[3] << 8 | stored[4];
		if (announced == 0) {
			return nullptr;
		}
		u8 *buf = (u8 *)calloc(1, (size_t)announced + 16);
		if (!buf) {
			return nullptr;
		}
		// Inflated as the untagged form, so a stream holding more than it
		// announces shows as more output (the tagged form stops at the length).
		u8 *stream = (u8 *)malloc((size_t)len - 3);
		if (!stream) {
			free(buf);
			return nullptr;
		}
		stream[0] = 0x11;
		stream[1] = 0x72;
		memcpy(stream + 2, stored + 5, (size_t)len - 5);
		const s32 n = vzipInflate(stream, len - 3, buf, announced + 16, nullptr);
		free(stream);
		if (n <= 0 || (u32)n != announced) {
			free(buf);
			return nullptr;
		}
		*outLen = announced;
		return buf;
	}
	u8 *copy = (u8 *)malloc(len ? len : 1);
	if (copy && len) {
		memcpy(copy, stored, len);
	}
	*outLen = copy ? len : 0;
	return copy;
}

char *romExtractQvlangBuildStringsJson(const u8 *data, u32 len, u32 *outLen, u32 *outCount)
{
	*outLen = 0;
	*outCount = 0;
	if (!data && len) {
		return nullptr;
	}
	u32 first = 0;
	for (u32 at = 0; at + 4 <= len; at += 4) {
		if ((first = s_be32(data, at)) != 0) {
			break;
		}
	}
	const u32 count = (first == 0 || first >= len || first % 4 != 0) ? 1 : first / 4;
	if (count == 0 || count > 512) {
		return nullptr;
	}
	const u64 cap = 7ull * len + 48ull * count + 128;
	char *out = (char *)malloc((size_t)cap + 1);
	if (!out) {
		return nullptr;
	}
	u64 n = 0;
	auto put = [&](const char *s, u64 l) {
		memcpy(out + n, s, (size_t)l);
		n += l;
	};
	const char *head = "{\n  \"qv_kind\": \"language_strings\",\n  \"qv_schema_version\": 1,\n  \"strings\": [\n";
	put(head, strlen(head));
	// Escaping stops, and the array closes early, when fewer than 32 bytes of
	// capacity remain (strings may share bytes, so their total can pass the
	// estimate); a line is started only with room for its head and that margin.
	bool full = false;
	for (u32 i = 0; i < count && !full; i++) {
		if (i > 0) {
			if (cap - n < 2 + 40 + 32) {
				break;
			}
			put(",\n", 2);
		}
		char line[64];
		const int ll = snprintf(line, sizeof(line), "    { \"index\": %u, \"text\": \"", i);
		put(line, (u64)ll);
		const u32 off = s_word(data, len, 4ull * i);
		if (off != 0 && off < len) {
			u32 end = len;
			for (u64 at = 4ull * (i + 1); at < 4ull * count; at += 4) {
				const u32 w = s_word(data, len, at);
				if (w != 0) {
					end = w <= len ? w : len;
					break;
				}
			}
			if (end < off) {
				end = off;
			}
			while (end > off && data[end - 1] == 0) {
				end--;
			}
			char esc[6];
			for (u32 b = off; b < end; b++) {
				if (cap - n < 32) {
					full = true;
					break;
				}
				put(esc, romExtractQvJsonEscapeByte(data[b], esc));
			}
		}
		put("\" }", 3);
	}
	put("\n", 1);
	put("  ]\n}\n", 6);
	out[n] = '\0';
	*outLen = (u32)n;
	*outCount = count;
	return out;
}

// [SECTION] one bank

namespace {

struct qvlang_fanout_ctx_t {
	const char *locale_tag;
	char lang_dir[FS_PATH_MAX];
	s32 force_rewrite;
	QvFanoutCounters n;
};

struct BankBuffers {
	u8 *stored = nullptr;
	u8 *source = nullptr;
	char *json = nullptr;
	~BankBuffers()
	{
		free(stored);
		free(source);
		free(json);
	}
};

const char *const k_LangMembers[] = {"lang.ini", "_meta/manifest.json", "strings.json", nullptr};

s32 s_emitOneLang(s32 bank, const char *locale, s32 fileNum, const char *langDir, s32 forceRewrite)
{
	if (fileNum <= 0) {
		return 0;
	}
	char srcRel[FS_PATH_MAX], srcFull[FS_PATH_MAX];
	if (romExtractRelPathForFilenum(fileNum, srcRel, sizeof(srcRel)) <= 0 || !fsFullPath(srcRel, srcFull, sizeof(srcFull)) ||
			platFileSize(srcFull) <= 0) {
		return 0;
	}
	const char *symbol = loaderEnumNameForFileEnum(fileNum);
	char bankName[64], catalogId[128], fileName[160], rel[FS_PATH_MAX + 200], full[FS_PATH_MAX + 200];
	romExtractQvlangBankName(symbol, bank, bankName, sizeof(bankName));
	snprintf(catalogId, sizeof(catalogId), "base:lang_%s_%s", bankName, locale);
	if (!fsIdToFileName(catalogId, fileName, sizeof(fileName))) {
		return -1;
	}
	snprintf(rel, sizeof(rel), "%s/%s.qvlang", langDir, fileName);
	fsFullPath(rel, full, sizeof(full));
	if (!forceRewrite && full[0] &&
			romExtractQvArchiveIsCurrent(full, k_LangMembers, "lang.ini", "extract_version = " QVLANG_EXTRACT_VERSION)) {
		return 0;
	}

	BankBuffers buf;
	u32 storedLen = 0, sourceLen = 0, jsonLen = 0, stringCount = 0;
	buf.stored = (u8 *)fsFileLoad(srcRel, &storedLen);
	if (!buf.stored || storedLen == 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVLANG: fsFileLoad failed for bank=%d source \"%s\"", bank, srcRel);
		return -1;
	}
	buf.source = romExtractQvlangPrepareSource(buf.stored, storedLen, &sourceLen);
	if (!buf.source) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVLANG: could not prepare lang source for bank=%d source \"%s\"", bank,
				srcRel);
		return -1;
	}
	buf.json = romExtractQvlangBuildStringsJson(buf.source, sourceLen, &jsonLen, &stringCount);
	if (!buf.json) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVLANG: could not build strings.json for bank=%d source \"%s\"", bank,
				srcRel);
		return -1;
	}

	const std::string iniId = romExtractQvIniText(catalogId), iniLocale = romExtractQvIniText(locale),
					  iniCat = romExtractQvIniText(romExtractQvlangCategory(bank)),
					  iniSym = romExtractQvIniText(symbol ? symbol : "");
	char ini[768];
	int n = snprintf(ini, sizeof(ini),
			"[lang]\ncatalog_id = %s\nlocale = %s\ncategory = %s\nstrings_file = strings.json\ndata_size = %u\n"
			"source_data_size = %u\ndecoded_source_size = %u\nstring_count = %u\nextract_version = %s\n"
			"source_bank = %d\nsource_symbol = %s\n",
			iniId.c_str(), iniLocale.c_str(), iniCat.c_str(), jsonLen, storedLen, sourceLen, stringCount,
			QVLANG_EXTRACT_VERSION, bank, iniSym.c_str());
	if (n < 0 || n >= (int)sizeof(ini)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVLANG: lang.ini snprintf truncated for bank=%d", bank);
		return -1;
	}
	const u32 iniLen = (u32)n;
	const std::string jId = romExtractQvJsonText(catalogId), jLocale = romExtractQvJsonText(locale),
					  jCat = romExtractQvJsonText(romExtractQvlangCategory(bank)),
					  jSym = romExtractQvJsonText(symbol ? symbol : "");
	char manifest[1024];
	n = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"lang\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"locale\": \"%s\",\n"
			"  \"category\": \"%s\",\n  \"data\": \"strings.json\",\n  \"data_size\": %u,\n  \"source_data_size\": %u,\n"
			"  \"decoded_source_size\": %u,\n  \"string_count\": %u,\n  \"extract_version\": \"%s\",\n"
			"  \"source_bank\": %d,\n  \"source_filenum\": %d,\n  \"source_symbol\": \"%s\"\n}\n",
			jId.c_str(), jLocale.c_str(), jCat.c_str(), jsonLen, storedLen, sourceLen, stringCount,
			QVLANG_EXTRACT_VERSION, bank, fileNum, jSym.c_str());
	if (n < 0 || n >= (int)sizeof(manifest)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVLANG: manifest.json snprintf truncated for bank=%d", bank);
		return -1;
	}
	const u32 manifestLen = (u32)n;

	if (!full[0]) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVLANG: fsFullPath empty for \"%s\"", rel);
		return -1;
	}
	char who[32];
	snprintf(who, sizeof(who), "bank=%d", bank);
	const QvArchiveMember strings = {"strings.json", buf.json, jsonLen, "strings"};
	return romExtractQvWriteArchive("LOUDFAIL.EXTRACT.QVLANG", full, "lang", catalogId, "romextract_qvlang", srcRel, fileNum,
			symbol ? symbol : "", "lang.ini", ini, iniLen, manifest, manifestLen, &strings, 1, who);
}

void s_langItem(s32 index, void *arg)
{
	qvlang_fanout_ctx_t *ctx = (qvlang_fanout_ctx_t *)arg;
	const s32 bank = index + 1;
	const s32 r = s_emitOneLang(bank, ctx->locale_tag, g_LangFiles[bank], ctx->lang_dir, ctx->force_rewrite);
	const s32 done = ctx->n.record(r);
	if (done % 8 == 0 || done == ctx->n.count) {
		bootProgressUpdate(done, ctx->n.count);
	}
}

} // namespace

// [SECTION] the run

s32 romExtractAllQvlang(s32 forceRewrite)
{
	qvlang_fanout_ctx_t ctx;
	ctx.locale_tag = "en";
	ctx.force_rewrite = forceRewrite;
	ctx.n.count = 68;
	char fullDir[FS_PATH_MAX];
	if (!romExtractQvOutputDir("LOUDFAIL.EXTRACT.QVLANG", "lang", ctx.lang_dir, sizeof(ctx.lang_dir), fullDir,
				sizeof(fullDir))) {
		return -1;
	}
	if (romExtractQvFastCacheCanSkip(QVLANG_CACHE_KIND, fullDir, ".qvlang", forceRewrite)) {
		bootProgressUpdate(68, 68);
		sysLogPrintf(LOG_NOTE, "romextract qvlang: written=0 skipped=%d failed=0 banks=%d locale=%s (out=%s, fast-cache)", 68,
				68, ctx.locale_tag, ctx.lang_dir);
		return 0;
	}
	bootProgressUpdate(0, 68);
	bootPoolForRangeBlocking(0, 68, s_langItem, &ctx);
	bootProgressUpdate(68, 68);
	const s32 written = ctx.n.written.load(), failed = ctx.n.failed.load();
	sysLogPrintf(LOG_NOTE, "romextract qvlang: written=%d skipped=%d failed=%d banks=%d locale=%s (out=%s)", written,
			ctx.n.skipped.load(), failed, 68, ctx.locale_tag, ctx.lang_dir);
	if (failed == 0) {
		romExtractQvFastCacheWrite(QVLANG_CACHE_KIND, fullDir, ".qvlang");
	}
	return written;
}
