/*
 * The log's folding of warnings, so a log stays readable when one missing
 * asset or sequence is asked for every frame, or a sweep finds thousands
 * of missing things of one kind.
 *
 * A scope runs from one sysLogFoldEnd to the next (the program ends one at
 * every stage end and at exit). Within a scope:
 * - a warning line whose text was already logged is not logged again but
 *   counted; at the scope's end it is logged once more with its count
 *   ("... (repeated 88 times)");
 * - of the lines of one kind (the same format and the same leading tag,
 *   so one call site) the first FOLD_KIND_SHOWN distinct ones are logged
 *   as warnings; later distinct ones go out as verbose lines (listed with
 *   --verbose) and are counted into one line at the scope's end.
 * The first line of every kind is therefore always logged, and errors,
 * fatal lines, notes and lines marked LOGFLAG_NOFOLD are never folded.
 * Folding is off until sysLogFoldSetEnabled (the program turns it on at
 * start-up; test programs that log on their own keep every line).
 *
 * The tables are bounded: once full, new lines pass unfolded. Callable
 * from any thread (one mutex, never held while logging).
 */
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "system.h"
#include "system_logfold.h"

#define FOLD_KIND_SHOWN 8
#define FOLD_MAX_LINES 16384
#define FOLD_MAX_KINDS 2048
#define FOLD_SUMMARY_TEXT 120

namespace {

struct FoldLine {
	std::string text;
	u32 repeats;
	bool shown;
};

struct FoldKind {
	u32 shown;
	u32 hidden;
	std::string first;
};

std::atomic<s32> s_Enabled{0};
std::mutex s_Mutex;
std::unordered_map<std::string, u32> s_LineIndex;
std::vector<FoldLine> s_Lines;
std::unordered_map<std::string, u32> s_KindIndex;
std::vector<FoldKind> s_Kinds;

/* A kind is its format with the message's leading tag (up to the first
 * space): formats that are only "%s" still part by their tag. */
std::string s_kindKey(const char *fmt, const char *msg)
{
	const char *sp = strchr(msg, ' ');
	std::string key(msg, sp ? (size_t)(sp - msg) : strnlen(msg, 64));
	key += '\n';
	key += fmt;
	return key;
}

} // namespace

void sysLogFoldSetEnabled(s32 enabled)
{
	s_Enabled.store(enabled ? 1 : 0);
}

s32 sysLogFoldWarning(const char *fmt, const char *msg)
{
	if (!s_Enabled.load(std::memory_order_relaxed)) {
		return SYSLOG_FOLD_SHOW;
	}
	std::lock_guard<std::mutex> lock(s_Mutex);
	auto line = s_LineIndex.find(msg);
	if (line != s_LineIndex.end()) {
		FoldLine &l = s_Lines[line->second];
		if (l.repeats < 0xFFFFFFFFu) {
			l.repeats++;
		}
		return SYSLOG_FOLD_REPEAT;
	}
	const std::string key = s_kindKey(fmt, msg);
	FoldKind *kind = nullptr;
	auto k = s_KindIndex.find(key);
	if (k != s_KindIndex.end()) {
		kind = &s_Kinds[k->second];
	} else if (s_Kinds.size() < FOLD_MAX_KINDS) {
		s_KindIndex.emplace(key, (u32)s_Kinds.size());
		s_Kinds.push_back({0, 0, msg});
		kind = &s_Kinds.back();
	}
	const bool hidden = kind && kind->shown >= FOLD_KIND_SHOWN;
	if (kind) {
		if (hidden) {
			kind->hidden++;
		} else {
			kind->shown++;
		}
	}
	if (s_Lines.size() < FOLD_MAX_LINES) {
		s_LineIndex.emplace(msg, (u32)s_Lines.size());
		// A hidden line's text is not kept: only its repeats are recognised.
		s_Lines.push_back({hidden ? std::string() : std::string(msg), 0, !hidden});
	}
	return hidden ? SYSLOG_FOLD_KIND : SYSLOG_FOLD_SHOW;
}

void sysLogFoldEnd(void)
{
	std::vector<std::pair<std::string, u32>> repeated;
	std::vector<std::pair<std::string, u32>> kinds;
	{
		std::lock_guard<std::mutex> lock(s_Mutex);
		for (const FoldLine &l : s_Lines) {
			if (l.shown && l.repeats) {
				repeated.emplace_back(l.text, l.repeats);
			}
		}
		for (const FoldKind &k : s_Kinds) {
			if (k.hidden) {
				kinds.emplace_back(k.first.substr(0, FOLD_SUMMARY_TEXT), k.hidden);
			}
		}
		s_LineIndex.clear();
		s_Lines.clear();
		s_KindIndex.clear();
		s_Kinds.clear();
	}
	for (const auto &r : repeated) {
		if (r.second == 1) {
			sysLogPrintf(LOG_WARNING | LOGFLAG_NOFOLD, "%s (repeated once)", r.first.c_str());
		} else {
			sysLogPrintf(LOG_WARNING | LOGFLAG_NOFOLD, "%s (repeated %u times)", r.first.c_str(), r.second);
		}
	}
	for (const auto &k : kinds) {
		sysLogPrintf(LOG_WARNING | LOGFLAG_NOFOLD, "LOG: %u more warnings like this one (--verbose lists them): %s%s",
			k.second, k.first.c_str(), k.first.size() >= FOLD_SUMMARY_TEXT ? "..." : "");
	}
}
