#ifndef QV_TESTS_ONLINE_NETNS_FIXTURE_H
#define QV_TESTS_ONLINE_NETNS_FIXTURE_H
/*
 * A network namespace of a test's own with only its loopback, brought up:
 * the peer services' ports are fixed, and any other program on the machine
 * with an agent loaded (a parallel test) holds them on every address, which
 * would leave a test's programs on fallback ports their friends never
 * reach. Where no namespace can be made the test shares the machine's
 * loopback. Needs QV_PYTHON3.
 */
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "net_proc.h"

struct NetNs {
	std::unique_ptr<netproc::Proc> holder;
	std::string path;

	explicit NetNs(const std::string &dir)
	{
		const std::string ready = dir + "/netns.ready";
		const char *up = "import fcntl, socket, struct, sys, time\n"
				 "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
				 "flags = struct.unpack('16sH22x', fcntl.ioctl(s, 0x8913, struct.pack('16sH22x', b'lo', 0)))[1]\n"
				 "fcntl.ioctl(s, 0x8914, struct.pack('16sH22x', b'lo', flags | 1))\n"
				 "open(sys.argv[1], 'w').write('up')\n"
				 "time.sleep(900)\n";
		holder = std::make_unique<netproc::Proc>("netns", "/usr/bin/unshare",
			std::vector<std::string>{ "--net", QV_PYTHON3, "-c", up, ready }, dir);
		for (int i = 0; i < 100 && holder->running(); i++) {
			if (access(ready.c_str(), R_OK) == 0) {
				path = "/proc/" + std::to_string(holder->pid) + "/ns/net";
				return;
			}
			usleep(100000);
		}
		fprintf(stderr, "note: no network namespace of its own (%s): the test shares the machine's loopback\n",
			holder->text().c_str());
	}

	/* How a program is started in the namespace: the launcher, then the arguments before its own. */
	const char *launcher() const { return path.empty() ? "/usr/bin/env" : "/usr/bin/nsenter"; }
	std::vector<std::string> prefix() const
	{
		return path.empty() ? std::vector<std::string>{} : std::vector<std::string>{ "--net=" + path };
	}
};

#endif
