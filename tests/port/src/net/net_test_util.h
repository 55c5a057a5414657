#ifndef QV_TESTS_NET_TEST_UTIL_H
#define QV_TESTS_NET_TEST_UTIL_H
/* Bytes as hexadecimal text, the bytes python's struct module makes of an
 * expression (its expected encoding), for comparing writers' output, and a
 * string as the wire carries it, for building messages by hand. */
#include <stdio.h>

#include <string>
#include <vector>

#include "types.h"

namespace nettest {

inline std::string hex(const u8 *p, u32 n)
{
	std::string s;
	char t[3];
	for (u32 i = 0; i < n; i++) {
		snprintf(t, sizeof(t), "%02x", p[i]);
		s += t;
	}
	return s;
}

/* expr is python producing bytes; struct, sys and binascii are imported. */
inline std::string python(const std::string &expr)
{
	const std::string cmd = "python3 -c \"import struct,sys,binascii; sys.stdout.write((" + expr + ").hex())\"";
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char line[4096];
	while (p && fgets(line, sizeof(line), p)) {
		out += line;
	}
	if (p) {
		pclose(p);
	}
	return out;
}

/* Its length with the NUL (u16, little-endian), its bytes, the NUL. */
inline std::vector<u8> str(const std::string &s)
{
	const u16 len = (u16)(s.size() + 1);
	std::vector<u8> v = {(u8)len, (u8)(len >> 8)};
	v.insert(v.end(), s.begin(), s.end());
	v.push_back(0);
	return v;
}

} // namespace nettest

#endif
