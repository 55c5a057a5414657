// The release feed: tags and versions, the scanner, and the release list
// read from feed texts.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "updater.h"

namespace {

upd_feed_config testFeed()
{
	upd_feed_config f;
	updaterFeedDefaults(&f);
	snprintf(f.downloadUrl, sizeof(f.downloadUrl), "https://dl.example");
	snprintf(f.owner, sizeof(f.owner), "own");
	snprintf(f.repo, sizeof(f.repo), "rep");
	return f;
}

// Runs the parser on one feed text and returns just the releases it reported. A negative result
// also gives an empty vector, so a test that must tell a rejected document (-1) from an empty list
// (0) has to pass count.
std::vector<release_t> parse(const std::string &json, int showDev, int *count = NULL)
{
	// Sized to the full limit before the call, because the parser writes through a raw pointer; it
	// is trimmed to the result afterwards.
	std::vector<release_t> out(UPD_MAX_RELEASES);
	upd_feed_config feed = testFeed();
	int n = parseReleasesJson(json.c_str(), out.data(), UPD_MAX_RELEASES, showDev, &feed);
	if (count) {
		*count = n;
	}
	out.resize(n > 0 ? (size_t)n : 0);
	return out;
}

// Builds one release object. extra is raw JSON placed after the name, so it can add keys or repeat
// one: a second "name" there is expected to replace the first.
std::string rel(const std::string &tag, const std::string &extra = "")
{
	return "{\"tag_name\":\"" + tag + "\",\"name\":\"Release " + tag + "\"" + (extra.empty() ? "" : "," + extra) + "}";
}

TEST(UpdaterVersion, TagsAreVersionTagsOnlyWithVPrefixOrDashV)
{
	struct Case {
		const char *tag;
		int ok;
		qvver_t v;
	} cases[] = {
		{ "v0.1.102", 0, { 0, 1, 102 } },
		{ "v0.1.102-beta", 0, { 0, 1, 102 } },
		{ "client-v0.2.0", 0, { 0, 2, 0 } },
		{ "x-y-v3.4.5", 0, { 3, 4, 5 } },
		{ "0.2.0", -1, {} },
		{ "v1.2", -1, {} },
		{ "vv1.2.3", -1, {} },
		{ "", -1, {} },
		{ "v99999999999.1.1", 0, { 0x7fffffff, 1, 1 } }, // clamped like 32-bit strtol
	};
	// The parsed version is compared only on success, so the failing rows leave v empty.
	for (const Case &c : cases) {
		qvver_t v;
		EXPECT_EQ(c.ok, versionParseTagStr(c.tag, &v)) << c.tag;
		if (c.ok == 0) {
			EXPECT_EQ(0, versionCmp(&v, &c.v)) << c.tag;
		}
	}
	// Parts compare as numbers: 9 is below 102, though as text it would sort after it. d and e
	// differ by more than 32 bits can hold, so a comparison by plain subtraction would give the
	// wrong sign.
	qvver_t a = { 0, 1, 9 }, b = { 0, 1, 102 }, c = { 0, 2, 0 }, d = { (s32)0x80000000, 0, 0 }, e = { 0x7fffffff, 0, 0 };
	EXPECT_LT(versionCmp(&a, &b), 0);
	EXPECT_GT(versionCmp(&c, &b), 0);
	EXPECT_LT(versionCmp(&d, &e), 0); // no overflow at the extremes
	char text[32];
	versionFmt(&b, text, sizeof(text));
	EXPECT_STREQ("0.1.102", text);
}

TEST(UpdaterFeed, ListsNewestFirstAndDropsDraftsAndUnversionedTags)
{
	// Seven entries: the draft and "nightly" are always dropped, and the prerelease shows only
	// with showDev, which leaves four or five.
	std::string json = "[" + rel("v0.1.9") + "," + rel("v0.1.102") + "," + rel("v0.2.0") + ","
		+ rel("v9.0.0", "\"draft\":true") + "," + rel("v0.3.0", "\"prerelease\":true") + "," + rel("nightly") + ","
		+ rel("v0.2.0", "\"name\":\"second 0.2.0\"") + "]";
	std::vector<release_t> stable = parse(json, 0);
	ASSERT_EQ(4u, stable.size());
	EXPECT_STREQ("v0.2.0", stable[0].tag);
	EXPECT_STREQ("Release v0.2.0", stable[0].name); // equal versions keep the feed's order
	EXPECT_STREQ("second 0.2.0", stable[1].name);
	EXPECT_STREQ("v0.1.102", stable[2].tag);
	EXPECT_STREQ("v0.1.9", stable[3].tag);

	std::vector<release_t> all = parse(json, 1);
	ASSERT_EQ(5u, all.size());
	EXPECT_STREQ("v0.3.0", all[0].tag);
	EXPECT_EQ(1, all[0].isPrerelease);
}

TEST(UpdaterFeed, AssetsAreFiledByNameAndMissingOnesComeFromTheTag)
{
	// The sidecar names begin with the whole zip name, so the ending must decide where each
	// address goes. The nested uploader object and its array have to be skipped without disturbing
	// the asset's own fields.
	std::string assets = "\"assets\":[{\"name\":\"QorvaneVell-v1.0.0.zip\",\"size\":12345,"
		"\"browser_download_url\":\"https://h/a.zip\",\"uploader\":{\"login\":\"x\",\"ids\":[1,2]}},"
		"{\"name\":\"QorvaneVell-v1.0.0.zip.sha256\",\"browser_download_url\":\"https://h/a.zip.sha256\"},"
		"{\"name\":\"QorvaneVell-v1.0.0.zip.sig\",\"browser_download_url\":\"https://h/a.zip.sig\"}]";
	std::vector<release_t> r = parse("[" + rel("v1.0.0", assets) + "," + rel("v0.9.0") + "]", 0);
	ASSERT_EQ(2u, r.size());
	EXPECT_STREQ("https://h/a.zip", r[0].assetUrl);
	EXPECT_EQ(12345, r[0].assetSize);
	EXPECT_STREQ("https://h/a.zip.sha256", r[0].hashUrl);
	EXPECT_STREQ("https://h/a.zip.sig", r[0].sigUrl);
	// With no assets listed, addresses are built from the configured base, owner, repo and tag,
	// and the size stays 0.
	EXPECT_STREQ("https://dl.example/own/rep/releases/download/v0.9.0/QorvaneVell-v0.9.0.zip", r[1].assetUrl);
	EXPECT_STREQ("https://dl.example/own/rep/releases/download/v0.9.0/QorvaneVell-v0.9.0.zip.sha256", r[1].hashUrl);
	EXPECT_STREQ("https://dl.example/own/rep/releases/download/v0.9.0/QorvaneVell-v0.9.0.zip.sig", r[1].sigUrl);
	EXPECT_EQ(0, r[1].assetSize);
}

TEST(UpdaterFeed, OnlyNotesAreUnescaped)
{
	std::string json = "[{\"tag_name\":\"v1.0.0\",\"name\":\"A \\\"quoted\\\" title\","
		"\"body\":\"line1\\r\\nline2\\t\\\\ \\/ \\u0041 end\"}]";
	std::vector<release_t> r = parse(json, 0);
	ASSERT_EQ(1u, r.size());
	EXPECT_STREQ("A \\\"quoted\\\" title", r[0].name);
	EXPECT_STREQ("line1\r\nline2\t\\ / u0041 end", r[0].body);
}

TEST(UpdaterFeed, BrokenDocumentsKeepWhatWasReadAndNeverOverrun)
{
	int n = 0;
	parse("{\"message\":\"Not Found\"}", 0, &n);
	EXPECT_EQ(-1, n);
	parse("", 0, &n);
	EXPECT_EQ(-1, n);

	// Cut off inside the third release: the first two stay.
	std::vector<release_t> r = parse("[" + rel("v1.0.0") + "," + rel("v1.1.0") + ",{\"tag_name\":\"v1.2.0\",\"bo", 0);
	// The third release already had its tag read, but its object never closed, so it is not
	// counted.
	ASSERT_EQ(2u, r.size());
	EXPECT_STREQ("v1.1.0", r[0].tag);

	// Oversized fields are cut to their buffers; strings that never end, a
	// backslash before the terminator and stray tokens end the walk safely.
	std::string longName(500, 'n');
	std::string longBody(10000, 'b');
	r = parse("[{\"tag_name\":\"v1.0.0" + std::string(100, 'x') + "\",\"name\":\"" + longName + "\",\"body\":\""
		+ longBody + "\"}]", 0);
	ASSERT_EQ(1u, r.size());
	EXPECT_EQ(127u, strlen(r[0].name));
	EXPECT_EQ(4095u, strlen(r[0].body));
	EXPECT_EQ(63u, strlen(r[0].tag));
	// Each text opens an array, so the result must not be negative; how many releases survive is
	// left open.
	for (const char *bad : { "[{\"tag_name\":\"v1.0.0", "[{\"tag_name\":\"v1.0.0\\", "[{\"body\" \"x\"}, @ ]",
			 "[{\"assets\":[{\"name\":", "[[[[{{{{", "[{\"tag_name\":\"v1.0.0\",\"assets\":[1,2,{}]}" }) {
		parse(bad, 1, &n);
		EXPECT_GE(n, 0) << bad;
	}
}

TEST(UpdaterFeed, KeepsAtMostSixtyFourReleases)
{
	std::string json = "[";
	for (int i = 0; i < 70; i++) {
		json += (i ? "," : "") + rel("v1.0." + std::to_string(i));
	}
	json += "]";
	std::vector<release_t> r = parse(json, 0);
	ASSERT_EQ(64u, r.size());
	// The cap applies before sorting: sorting all 70 first would put v1.0.69 on top.
	EXPECT_STREQ("v1.0.63", r[0].tag); // the first 64 of the feed, newest first
}

TEST(UpdaterFeed, ChecksumSidecarNeedsSixtyFourCharactersBeforeWhiteSpace)
{
	std::string hex64(64, 'a');
	char out[65];
	EXPECT_EQ(0, sidecarParseSha256((hex64 + "  QorvaneVell-v1.zip\n").c_str(), 86, out));
	EXPECT_EQ(hex64, out);
	// The end of the data may stand in for white space after the 64th character.
	EXPECT_EQ(0, sidecarParseSha256(hex64.c_str(), 64, out));
	EXPECT_EQ(-1, sidecarParseSha256((std::string(63, 'a') + " x").c_str(), 65, out));
	EXPECT_EQ(-1, sidecarParseSha256("<html><body>Not Found</body></html>", 35, out));
	EXPECT_EQ(-1, sidecarParseSha256(hex64.c_str(), 40, out)); // only what arrived counts
}

TEST(UpdaterFeed, OnlyHttpsAddressesAreAccepted)
{
	EXPECT_TRUE(updaterUrlIsHttps("https://127.0.0.1:8443/x"));
	EXPECT_TRUE(updaterUrlIsHttps("HTTPS://host"));
	EXPECT_FALSE(updaterUrlIsHttps("http://host/x"));
	EXPECT_FALSE(updaterUrlIsHttps("ftp://host"));
	EXPECT_FALSE(updaterUrlIsHttps("https://"));
	EXPECT_FALSE(updaterUrlIsHttps(""));
}

} // namespace
