/*
 * The public address from a web service: one HTTPS GET of the address the
 * "Net.PublicIpUrl" setting names, whose answer is the caller's IPv4
 * address as plain text. An empty setting turns the lookup off.
 *
 * Only https is spoken, also after a redirect, and the peer's certificate
 * and name are verified: the built-in root bundle and the system's store
 * are trusted. A build with the test channel (never a release build) takes
 * the certificate authority from the "caBundle=" line of the file named by
 * QV_UPDATER_TEST_SETTINGS, as the updater does, and trusts only it.
 */
#include <curl/curl.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <string>

#include "config.h"
#include "platform.h"
#include "stun.h"
#include "system.h"

/* The bundle lives in its own library; a program without it trusts the
 * system's store alone. */
extern "C" const unsigned char cacert_pem_data[] __attribute__((weak));
extern "C" const size_t cacert_pem_size __attribute__((weak));

/* The build's default (a public service in a release build). */
static char s_PublicIpUrl[256] = QV_PUBLIC_IP_URL;

__attribute__((constructor)) static void netHttpConfigInit(void)
{
	configRegisterString("Net.PublicIpUrl", s_PublicIpUrl, sizeof(s_PublicIpUrl) - 1);
}

enum {
	NETHTTP_BODY_MAX = 64,
	NETHTTP_TIMEOUT_S = 5,
	NETHTTP_CA_MAX = 1 << 20,
};

struct netHttpBody {
	char text[NETHTTP_BODY_MAX];
	size_t len;
};

// Keeps the first 63 bytes; the rest is taken and dropped.
static size_t s_collect(char *ptr, size_t size, size_t nmemb, void *user)
{
	netHttpBody *b = (netHttpBody *)user;
	const size_t add = size * nmemb;
	const size_t room = sizeof(b->text) - 1 - b->len;
	const size_t keep = add < room ? add : room;
	memcpy(b->text + b->len, ptr, keep);
	b->len += keep;
	b->text[b->len] = '\0';
	return add;
}

#ifdef QV_UPDATER_TEST_CHANNEL
/* The test channel's certificate authority (PEM), or empty. */
static std::string s_testCaBundle(void)
{
	const char *path = platGetEnv("QV_UPDATER_TEST_SETTINGS");
	if (!path || !path[0]) {
		return std::string();
	}
	FILE *f = fopen(path, "r");
	if (!f) {
		return std::string();
	}
	char line[1024];
	std::string caPath;
	while (fgets(line, sizeof(line), f)) {
		line[strcspn(line, "\r\n")] = '\0';
		if (strncmp(line, "caBundle=", 9) == 0 && line[9]) {
			caPath = line + 9;
		}
	}
	fclose(f);
	std::string pem;
	if (!caPath.empty()) {
		if (FILE *ca = fopen(caPath.c_str(), "rb")) {
			char buf[4096];
			size_t n;
			while ((n = fread(buf, 1, sizeof(buf), ca)) > 0 && pem.size() + n <= NETHTTP_CA_MAX) {
				pem.append(buf, n);
			}
			fclose(ca);
		}
	}
	return pem;
}
#endif

/* The length of the dotted IPv4 address text begins with (each part at
 * most 255), when only white space follows it; 0 otherwise. */
static size_t s_addressLength(const char *text)
{
	const char *p = text;
	for (s32 i = 0; i < 4; i++) {
		if (i > 0 && *p++ != '.') {
			return 0;
		}
		u32 v = 0;
		s32 digits = 0;
		while (*p >= '0' && *p <= '9' && digits < 4) {
			v = v * 10 + (u32)(*p++ - '0');
			digits++;
		}
		if (digits == 0 || digits > 3 || v > 255) {
			return 0;
		}
	}
	const size_t len = (size_t)(p - text);
	while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
		p++;
	}
	return *p ? 0 : len;
}

/* The answer as a log may show it: no control characters. */
static void s_printable(const char *in, char *out, size_t size)
{
	size_t i = 0;
	for (; in[i] && i + 1 < size; i++) {
		const u8 c = (u8)in[i];
		out[i] = (c < 0x20 || c == 0x7f) ? '?' : (char)c;
	}
	out[i] = '\0';
}

s32 netHttpGetPublicIP(char *buf, s32 size)
{
	if (!buf || size < 16) {
		return -1;
	}
	buf[0] = '\0';
	char url[sizeof(s_PublicIpUrl)];
	snprintf(url, sizeof(url), "%s", s_PublicIpUrl);
	if (!url[0]) {
		sysLogPrintf(LOG_NOTE, "NET: HTTP IP lookup is off (Net.PublicIpUrl is empty)");
		return -1;
	}
	if (strncmp(url, "https://", 8) != 0) {
		char shown[sizeof(url)];
		s_printable(url, shown, sizeof(shown));
		sysLogPrintf(LOG_WARNING, "NET: HTTP IP lookup refused: Net.PublicIpUrl '%s' is not an https:// address", shown);
		return -1;
	}
	static std::once_flag once;
	std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
	CURL *curl = curl_easy_init();
	if (!curl) {
		sysLogPrintf(LOG_WARNING, "NET: HTTP IP lookup failed (curl error %d)", (s32)CURLE_FAILED_INIT);
		return -1;
	}
	netHttpBody body;
	body.text[0] = '\0';
	body.len = 0;
	curl_easy_setopt(curl, CURLOPT_URL, url);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, s_collect);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
	curl_easy_setopt(curl, CURLOPT_USERAGENT, "QorvaneVell-Server/1.0");
	curl_easy_setopt(curl, CURLOPT_TIMEOUT, (long)NETHTTP_TIMEOUT_S);
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
	curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L); /* an error page is no address */
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
	curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
	struct curl_blob blob;
	blob.flags = CURL_BLOB_COPY;
	blob.data = nullptr;
	blob.len = 0;
#ifdef QV_UPDATER_TEST_CHANNEL
	const std::string testCa = s_testCaBundle();
#else
	const std::string testCa;
#endif
	if (!testCa.empty()) {
		blob.data = (void *)testCa.data();
		blob.len = testCa.size();
		curl_easy_setopt(curl, CURLOPT_CAINFO, (char *)NULL);
		curl_easy_setopt(curl, CURLOPT_CAPATH, (char *)NULL);
	} else {
		if (&cacert_pem_size && cacert_pem_size) {
			blob.data = (void *)cacert_pem_data;
			blob.len = cacert_pem_size;
		}
		curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, (long)CURLSSLOPT_NATIVE_CA);
	}
	if (blob.len) {
		curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
	}
	const CURLcode rc = curl_easy_perform(curl);
	curl_easy_cleanup(curl);
	if (rc != CURLE_OK || body.len == 0) {
		sysLogPrintf(LOG_WARNING, "NET: HTTP IP lookup failed (curl error %d)", (s32)rc);
		return -1;
	}
	const size_t len = s_addressLength(body.text);
	if (len == 0 || len >= (size_t)size) {
		char shown[NETHTTP_BODY_MAX];
		s_printable(body.text, shown, sizeof(shown));
		sysLogPrintf(LOG_WARNING, "NET: HTTP IP lookup returned invalid response: '%s'", shown);
		return -1;
	}
	memcpy(buf, body.text, len);
	buf[len] = '\0';
	sysLogPrintf(LOG_NOTE, "NET: public IP resolved via HTTP: %s", buf);
	return 0;
}
