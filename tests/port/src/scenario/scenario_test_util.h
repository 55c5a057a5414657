#ifndef QV_TESTS_SCENARIO_TEST_UTIL_H
#define QV_TESTS_SCENARIO_TEST_UTIL_H
/*
 * Helpers of the scenario source tests: stage packages written by the
 * fixture generator (tests/fixtures/stage_package.py) and exact texts as
 * death-test patterns.
 */
#include <string>

#include "../romimport/romimport_test_util.h"

namespace scntest {

/* Writes the package described by the JSON text; the generator's report, or "" on failure. */
inline std::string makePackage(const std::string &out, const std::string &descJson)
{
	const std::string desc = out + ".desc.json";
	{
		std::ofstream f(desc, std::ios::binary);
		f << descJson;
	}
	std::string report;
	const int rc = romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/stage_package.py' '"
					+ out + "' '" + desc + "'",
			&report);
	return rc == 0 ? report : std::string();
}

/* A pattern that matches exactly this text. */
inline std::string literal(const std::string &text)
{
	std::string out;
	for (char c : text) {
		if (strchr(".[]{}()\\*+?|^$", c)) {
			out += '\\';
		}
		out += c;
	}
	return out;
}

} // namespace scntest

#endif
