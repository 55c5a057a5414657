#ifndef QV_TESTS_UPDATE_APPLY_RELEASE_H
#define QV_TESTS_UPDATE_APPLY_RELEASE_H
/*
 * A release staged the way the in-game download leaves it: "qv.update.zip"
 * (python's zipfile), its ".sha256" sidecar (hex digest, two spaces, file
 * name), its ".sig" sidecar (openssl's raw Ed25519 signature over the digest
 * followed by the tag, made with a throwaway key) and the ".ver" file. The
 * files are made in a scratch folder and copied into the install folder, so
 * the install folder's name may hold any character (an apostrophe).
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "openssl_fixture.h"
#include "release_fixture.h"

namespace updapply {

namespace fs = std::filesystem;

struct Release {
	std::vector<qvtest::ZipEntry> entries;
	std::string tag = "v0.2.0";
	std::string version = "0.2.0";
	bool withVer = true;
	long flipByteAt = -1; // after signing: the archive no longer matches its sidecars
};

inline bool writeAll(const std::string &path, const std::string &data)
{
	std::error_code ec;
	fs::create_directories(fs::path(path).parent_path(), ec);
	return qvtest::writeFileBytes(path, data);
}

inline bool stage(const Release &r, const qvtest::OpensslEd25519Key &key, const std::string &scratch,
	const std::string &installDir)
{
	std::error_code ec;
	fs::create_directories(scratch, ec);
	const std::string zip = scratch + "/release.zip";
	if (!qvtest::makeZip(zip, r.entries)) {
		return false;
	}
	const std::string digest = qvtest::sha256Raw(zip);
	const std::string sig = qvtest::signRelease(key, digest, r.tag, scratch + "/sig");
	if (digest.size() != 32 || sig.size() != 64) {
		return false;
	}
	std::string archive = qvtest::readFileBytes(zip);
	if (r.flipByteAt >= 0 && (size_t)r.flipByteAt < archive.size()) {
		archive[(size_t)r.flipByteAt] ^= 0x01;
	}
	return writeAll(installDir + "/qv.update.zip", archive)
		&& writeAll(installDir + "/qv.update.zip.sha256", qvtest::hexBytes(digest) + "  QorvaneVell-" + r.tag + ".zip\n")
		&& writeAll(installDir + "/qv.update.zip.sig", sig)
		&& (!r.withVer || writeAll(installDir + "/qv.update.zip.ver", r.version + "\n" + r.tag + "\n"));
}

// The test channel's file: only the release key is replaced.
inline bool writeTestChannel(const std::string &path, const qvtest::OpensslEd25519Key &key)
{
	return writeAll(path, "releasePublicKey=" + qvtest::hexBytes(key.pub) + "\n");
}

// Every file below dir (relative names, sorted) with its size, links as "->".
inline std::vector<std::string> tree(const std::string &dir)
{
	std::vector<std::string> out;
	std::error_code ec;
	for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
		it.increment(ec)) {
		const fs::path rel = fs::relative(it->path(), dir);
		if (it->is_symlink()) {
			out.push_back(rel.string() + " ->");
		} else if (it->is_directory()) {
			out.push_back(rel.string() + "/");
		} else {
			out.push_back(rel.string() + " " + std::to_string(fs::file_size(it->path())));
		}
	}
	std::sort(out.begin(), out.end());
	return out;
}

} // namespace updapply

#endif
