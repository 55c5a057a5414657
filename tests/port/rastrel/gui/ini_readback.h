#ifndef QV_TESTS_INI_READBACK_H
#define QV_TESTS_INI_READBACK_H
// What the INI editor's saves left on disk, read by another reader than the
// editor's own: python3's configparser for the values, and the lines a save
// must keep as they were.
#include <stdio.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

namespace inireadback {

/* configparser's value of section/key in the file, or "(unreadable)". */
inline std::string configValue(const std::string &ini, const char *section, const char *key)
{
	const std::string cmd = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(strict=False, "
		"interpolation=None); c.optionxform=str; c.read(sys.argv[1]); print(c['" + std::string(section) + "']['" + key +
		"'])\" '" + ini + "' 2>&1";
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return "(unreadable)";
	}
	std::string v;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		v.append(buf, n);
	}
	const int status = pclose(p);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		return "(unreadable)";
	}
	while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) {
		v.pop_back();
	}
	return v;
}

/* The lines of a text that are not key/value pairs (headers, comments, blanks), in order. */
inline std::vector<std::string> fixedLines(const std::string &text)
{
	std::vector<std::string> lines;
	std::stringstream s(text);
	std::string line;
	while (std::getline(s, line)) {
		if (line.find('=') == std::string::npos || line[0] == '#' || line[0] == ';') {
			lines.push_back(line);
		}
	}
	return lines;
}

} // namespace inireadback

#endif
