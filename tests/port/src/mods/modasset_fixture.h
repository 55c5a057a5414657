#ifndef QV_TESTS_MODASSET_FIXTURE_H
#define QV_TESTS_MODASSET_FIXTURE_H
/*
 * glTF and GLB sources for the mod asset compiler's tests, written by the
 * shared python3 writer (tests/fixtures/gltf_writer.py) from a JSON
 * description, and small file helpers.
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace modassettest {

inline std::string readFile(const std::string &path)
{
	std::string out;
	FILE *f = fopen(path.c_str(), "rb");
	if (!f) {
		return out;
	}
	char buf[65536];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
		out.append(buf, n);
	}
	fclose(f);
	return out;
}

/* Writes the file, making its folders first. */
inline bool writeFile(const std::string &path, const std::string &bytes)
{
	const size_t slash = path.rfind('/');
	if (slash != std::string::npos && slash > 0) {
		std::error_code ec;
		std::filesystem::create_directories(path.substr(0, slash), ec);
	}
	FILE *f = fopen(path.c_str(), "wb");
	if (!f) {
		return false;
	}
	const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
	return fclose(f) == 0 && ok;
}

/* The bytes of each description, written in one python3 run; empty entries when it fails. */
inline std::vector<std::string> gltfBytesMany(const std::vector<std::string> &descriptions)
{
	static int s_count;
	const std::string tag = "modasset_many_" + std::to_string(getpid()) + "_" + std::to_string(s_count++);
	std::string list = "[";
	for (size_t i = 0; i < descriptions.size(); i++) {
		list += (i ? ",\n" : "") + descriptions[i];
	}
	list += "]";
	std::vector<std::string> out(descriptions.size());
	if (!writeFile(tag + ".json", list)) {
		return out;
	}
	const std::string cmd = "python3 " QV_FIXTURES_DIR "/gltf_writer.py '" + tag + ".json' '" + tag + "'";
	const bool ok = system(cmd.c_str()) == 0;
	for (size_t i = 0; i < out.size(); i++) {
		const std::string file = tag + "." + std::to_string(i);
		if (ok) {
			out[i] = readFile(file);
		}
		remove(file.c_str());
	}
	remove((tag + ".json").c_str());
	return out;
}

/* The bytes the writer makes from the description; empty when python3 fails. */
inline std::string gltfBytes(const std::string &description)
{
	// tests of one binary run in parallel processes in one folder
	static int s_count;
	const std::string tag = "modasset_src_" + std::to_string(getpid()) + "_" + std::to_string(s_count++);
	const std::string desc = tag + ".json", out = tag + ".bin";
	remove(out.c_str());
	if (!writeFile(desc, description)) {
		return "";
	}
	const std::string cmd = "python3 " QV_FIXTURES_DIR "/gltf_writer.py '" + desc + "' '" + out + "'";
	if (system(cmd.c_str()) != 0) {
		return "";
	}
	std::string bytes = readFile(out);
	remove(desc.c_str());
	remove(out.c_str());
	return bytes;
}

/* One triangle primitive's description. */
inline std::string triPrimitive(const std::string &extra = "")
{
	return R"({"positions": [[0,0,0],[1,0,0],[0,1,0]])" + extra + "}";
}

} // namespace modassettest

#endif
