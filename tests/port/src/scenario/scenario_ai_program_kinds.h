#ifndef QV_TESTS_SCENARIO_AI_PROGRAM_KINDS_H
#define QV_TESTS_SCENARIO_AI_PROGRAM_KINDS_H
/*
 * What the AI gate program tests share: the node kind table of the source tree (each AI kind's group and log-once
 * flag), the flags some gate source sets (so a gate built later is expected as it lands), the notes a run wrote for
 * a flag, the commands of their lists with labels and the checks of a clean log.
 */
#include <ctype.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"

namespace aiprogram {

inline std::string source(const std::string &rel)
{
	const char *src = getenv("QV_SOURCE_DIR");
	return std::string(src ? src : ".") + "/" + rel;
}

struct Kind {
	int group;
	std::string flag;
};

/* The node kind table: each AI kind's group and log-once flag by its name (after "scenario.ai.action." or
 * "scenario.ai.condition."). */
inline std::map<std::string, Kind> kindTable()
{
	std::map<std::string, Kind> kinds;
	std::ifstream in(source("port/include/scenario_source_kinds.def"));
	std::stringstream text;
	text << in.rdbuf();
	const std::string all = text.str();
	const std::regex row(R"re(QV_SCN_AI_KIND\("scenario\.ai\.(action|condition)\.(\w+)",\s*(\d+),\s*\w+,\s*(\w+),)re");
	for (std::sregex_iterator it(all.begin(), all.end(), row), end; it != end; ++it) {
		kinds[(*it)[2]] = Kind{ std::stoi((*it)[3]), (*it)[4] };
	}
	return kinds;
}

/* The log-once flags some AI graph gate source sets (the weak stand-ins excluded). The sources are split into their
 * words once: a pattern search of each flag over them took minutes in the sanitized build. */
inline std::set<std::string> builtFlags(const std::map<std::string, Kind> &kinds)
{
	std::set<std::string> words;
	for (const auto &e : std::filesystem::directory_iterator(source("port/src/scenario"))) {
		const std::string name = e.path().filename().string();
		if (name.rfind("scenario_source_ai", 0) != 0 || name.find("standins") != std::string::npos
				|| e.path().extension() != ".cpp") {
			continue;
		}
		std::ifstream in(e.path());
		std::stringstream text;
		text << in.rdbuf();
		const std::string all = text.str();
		for (size_t at = 0; at < all.size();) {
			const auto word = [&](size_t i) { return i < all.size() && (isalnum((unsigned char)all[i]) || all[i] == '_'); };
			if (!word(at)) {
				at++;
				continue;
			}
			size_t end = at;
			while (word(end)) {
				end++;
			}
			words.insert(all.substr(at, end - at));
			at = end;
		}
	}
	std::set<std::string> built;
	for (const auto &k : kinds) {
		if (words.count(k.second.flag)) {
			built.insert(k.second.flag);
		}
	}
	return built;
}

/* The notes of the kinds that share `flag`. */
inline size_t notesOf(const std::string &out, const std::map<std::string, Kind> &kinds, const std::string &flag)
{
	size_t n = 0;
	for (const auto &k : kinds) {
		if (k.second.flag != flag) {
			continue;
		}
		for (const char *word : { "action", "condition" }) {
			n += (size_t)programrun::count(out, std::string("SCENARIO.GRAPH: AI ") + word + " " + k.first + " ");
		}
	}
	return n;
}

/* A command of a test's list. */
struct Command {
	const char *kind;    // the node kind's name (after "scenario.ai.action." or "scenario.ai.condition.")
	const char *command; // a branching one's label byte is "L", or left off when it is the last byte
	bool branches;
};

/* The yield loop a list ends with. */
inline constexpr const char *kLoop = "0x0002.250,0x0003,0x0001.250,0x0004";

/* One command with its label filled in, followed by the label when it branches (so both answers go on). */
inline std::string withLabel(const Command &c, int label)
{
	std::string command = c.command;
	if (!c.branches) {
		return command + ",";
	}
	const std::string l = std::to_string(label);
	const size_t at = command.find(".L");
	command = at == std::string::npos ? command + "." + l : command.replace(at + 1, 1, l);
	return command + ",0x0002." + l + ",";
}

/* No fatal error and no sanitizer report in a run's log. */
inline void expectCleanLog(const std::string &out)
{
	for (const char *bad : { "FATAL", "ERROR: AddressSanitizer", "runtime error:" }) {
		EXPECT_EQ(std::string::npos, out.find(bad)) << bad;
	}
}

} // namespace aiprogram

#endif
