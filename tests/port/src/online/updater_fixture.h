#ifndef QV_TESTS_ONLINE_UPDATER_FIXTURE_H
#define QV_TESTS_ONLINE_UPDATER_FIXTURE_H
/*
 * A release site for the in-game updater's tests: the local HTTPS server
 * (tests/fixtures/https_server.py) with a test certificate authority, a
 * throwaway release key made by openssl, releases published as the project
 * publishes them (a python3 zipfile archive, its ".sha256" and ".sig"
 * sidecars) under srv/dl/own/rep/releases/download/<tag>/, the feed at
 * srv/api/repos/own/rep/releases, and the test channel's settings file
 * that points the updater at all of it.
 */
#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "https_fixture.h"
#include "openssl_fixture.h"
#include "release_fixture.h"

namespace updfx {

inline bool put(const std::string &path, const std::string &content)
{
	const std::string dir = path.substr(0, path.rfind('/'));
	return qvtest::runCommand("mkdir -p '" + dir + "'") == 0 && qvtest::writeFileBytes(path, content);
}

inline bool exists(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

inline std::string get(const std::string &path)
{
	return qvtest::readFileBytes(path);
}

struct Publish {
	bool listAssets = true;       // false: the feed names no assets (addresses come from the tag)
	bool listSha256 = true;
	bool listSig = true;
	bool upperCaseChecksum = false;
	std::string checksum;         // sidecar text instead of the right one
	std::string signedTag;        // sign digest + this tag instead of the release's
	bool otherKey = false;
	size_t signatureLength = 64;
	bool archiveMissing = false;  // the archive's address answers 404
	bool httpArchive = false;     // the archive's address is plain http
	size_t stallAt = 0;           // the server sends this many bytes, then waits for "<zip>.stall.go"
	bool prerelease = false;
	bool draft = false;
	std::string name;
};

class ReleaseSite {
public:
	std::string base, srv;
	qvtest::TestCa ca;
	qvtest::LocalHttpsServer server;
	qvtest::OpensslEd25519Key key, otherKey;
	std::vector<std::string> releases;

	// Everything lives below base (made afresh).
	bool start(const std::string &baseDir)
	{
		base = qvtest::absPath(baseDir);
		srv = base + "/srv";
		std::string cert, certKey;
		return qvtest::runCommand("rm -rf '" + base + "' && mkdir -p '" + srv + "'") == 0 && put(srv + "/index", "")
			&& qvtest::makeTestCa(base, "qv", &ca) && qvtest::makeServerCert(ca, base, "server", &cert, &certKey)
			&& server.start(srv, cert, certKey) != 0 && qvtest::opensslMakeEd25519Key(base, "release", &key)
			&& qvtest::opensslMakeEd25519Key(base, "stranger", &otherKey) && writeChannel();
	}

	std::string feedPath() const { return srv + "/api/repos/own/rep/releases"; }
	std::string channelPath() const { return base + "/test-channel.ini"; }
	std::string dlPath(const std::string &tag) const { return "/dl/own/rep/releases/download/" + tag; }
	std::string zipPath(const std::string &tag) const { return srv + dlPath(tag) + "/QorvaneVell-" + tag + ".zip"; }
	std::string requests() const { return get(srv + "/requests.log"); }

	// The test channel: the feed, the authority and the release key of this site.
	bool writeChannel(const std::string &apiUrl = "")
	{
		return put(channelPath(), "releaseApiUrl=" + (apiUrl.empty() ? server.url("/api") : apiUrl)
				+ "\nreleaseDownloadUrl=" + server.url("/dl") + "\nreleaseOwner=own\nreleaseRepo=rep\ncaBundle="
				+ ca.cert + "\nreleasePublicKey=" + qvtest::hexBytes(key.pub) + "\n");
	}

	// A feed entry only (no files): tags, names and flags for the list rules.
	void listOnly(const std::string &tag, const std::string &name, bool prerelease = false, bool draft = false)
	{
		releases.push_back("{\"tag_name\":\"" + tag + "\",\"name\":\"" + name + "\",\"body\":\"Notes\",\"prerelease\":"
			+ (prerelease ? "true" : "false") + ",\"draft\":" + (draft ? "true" : "false") + ",\"assets\":[]}");
	}

	// Publishes a release archive with its sidecars and adds it to the feed.
	bool publish(const std::string &tag, const std::vector<qvtest::ZipEntry> &entries, const Publish &o = {})
	{
		const std::string file = "QorvaneVell-" + tag + ".zip", zip = zipPath(tag);
		if (!put(zip, "") || !qvtest::makeZip(zip, entries)) {
			return false;
		}
		const std::string digest = qvtest::sha256Raw(zip);
		if (digest.size() != 32) {
			return false;
		}
		std::string hex = qvtest::hexBytes(digest);
		if (o.upperCaseChecksum) {
			for (char &c : hex) {
				c = (char)toupper((unsigned char)c);
			}
		}
		std::string sig = qvtest::signRelease(o.otherKey ? otherKey : key, digest,
			o.signedTag.empty() ? tag : o.signedTag, zip);
		if (sig.size() != 64) {
			return false;
		}
		sig.resize(o.signatureLength, '\0');
		// A sidecar the feed does not name is not on the server either.
		if ((o.listSha256 && !put(zip + ".sha256", o.checksum.empty() ? hex + "  " + file + "\n" : o.checksum))
			|| (o.listSig && !put(zip + ".sig", sig))) {
			return false;
		}
		if (o.stallAt && !put(zip + ".stall", std::to_string(o.stallAt))) {
			return false;
		}
		const std::string url = server.url(dlPath(tag) + "/" + file);
		std::string zipUrl = o.archiveMissing ? server.url(dlPath(tag) + "/missing.zip") : url;
		if (o.httpArchive) {
			zipUrl.replace(0, 5, "http");
		}
		std::string json = "{\"tag_name\":\"" + tag + "\",\"name\":\"" + o.name + "\",\"body\":\"Notes for " + tag
			+ "\",\"prerelease\":" + (o.prerelease ? "true" : "false") + ",\"draft\":" + (o.draft ? "true" : "false");
		if (o.listAssets) {
			json += ",\"assets\":[{\"name\":\"" + file + "\",\"size\":" + std::to_string(get(zip).size())
				+ ",\"browser_download_url\":\"" + zipUrl + "\"}";
			if (o.listSha256) {
				json += ",{\"name\":\"" + file + ".sha256\",\"browser_download_url\":\"" + url + ".sha256\"}";
			}
			if (o.listSig) {
				json += ",{\"name\":\"" + file + ".sig\",\"browser_download_url\":\"" + url + ".sig\"}";
			}
			json += "]";
		}
		releases.push_back(json + "}");
		return true;
	}

	// Makes the server send the rest of a stalled archive.
	bool release(const std::string &tag) { return put(zipPath(tag) + ".stall.go", ""); }

	bool writeFeed()
	{
		std::string all = "[";
		for (size_t i = 0; i < releases.size(); i++) {
			all += (i ? "," : "") + releases[i];
		}
		return put(feedPath(), all + "]");
	}
};

// Bytes that do not compress, so an archive holding them is about as large.
inline std::string noise(size_t size, uint32_t seed = 12345)
{
	std::string out(size, '\0');
	for (char &c : out) {
		seed = seed * 1664525u + 1013904223u;
		c = (char)(seed >> 24);
	}
	return out;
}

// A game program of a release: a shell script that writes its arguments,
// one a line, to "marker.txt" in its working folder, padded past 1 MiB.
inline std::string markerProgram(size_t size = 1048576 + 64)
{
	std::string s = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > marker.txt\nexit 0\n";
	s.resize(size, '#');
	s.back() = '\n';
	return s;
}

} // namespace updfx

#endif
