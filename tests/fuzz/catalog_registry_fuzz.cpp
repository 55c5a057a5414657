// Random register / resolve / enable / ClearMods / bundle sequences on the
// catalog registry, checked step by step against a std::unordered_map model.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <unordered_map>

#include "assetcatalog.h"

namespace {

struct Model {
	bool enabled = true;
	bool bundled = false;
	s32 type = 0;
};

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	assetCatalogInit();
	std::unordered_map<std::string, Model> model;
	size_t at = 0;
	while (at + 2 <= size) {
		const uint8_t op = data[at] % 6;
		// Ids from a small alphabet collide often; lengths reach past the 63-byte limit.
		const size_t len = data[at + 1] % 70;
		at += 2;
		std::string id;
		for (size_t i = 0; i < len; i++) {
			id.push_back((char)('a' + (data[(at + i) % size] % 4)));
		}
		// The id's bytes wrap round at the end of the input, but at moves past 4 of them at most:
		// a 69-character id costs 6 bytes in all, and neighbouring records share bytes.
		at += len < 4 ? len : 4;
		const bool fits = id.size() <= 63;
		switch (op) {
		case 0:
		case 1: {
			asset_entry *e = assetCatalogRegister(id.c_str(), (asset_type_e)(op + 1));
			check((e != nullptr) == fits);
			if (e) {
				// Registering a known id again resets it to enabled and unbundled, so the next
				// ClearMods drops it even if it was bundled before.
				model[id] = Model{ true, false, op + 1 };
				check(e->enabled == 1 && e->bundled == 0 && e->type == op + 1);
			}
			break;
		}
		case 2: {
			const asset_entry *e = assetCatalogResolve(id.c_str());
			auto it = model.find(id);
			check((e != nullptr) == (it != model.end() && it->second.enabled));
			if (e) {
				check(id == e->id && e->type == it->second.type);
			}
			// A disabled entry is hidden from resolve but must still be found here.
			check((assetCatalogGetMutable(id.c_str()) != nullptr) == (it != model.end()));
			break;
		}
		case 3: {
			// The flag follows the id's length, so an id of odd length is only ever disabled here
			// and is enabled again by a new registration.
			const bool en = len % 2 == 0;
			assetCatalogSetEnabled(id.c_str(), en);
			auto it = model.find(id);
			if (it != model.end()) {
				it->second.enabled = en;
			}
			break;
		}
		case 4: {
			asset_entry *e = assetCatalogGetMutable(id.c_str());
			if (e) {
				e->bundled = 1;
				model[id].bundled = true;
			}
			break;
		}
		case 5:
			assetCatalogClearMods();
			for (auto it = model.begin(); it != model.end();) {
				it = it->second.bundled ? std::next(it) : model.erase(it);
			}
			break;
		}
		// Disabled entries count too, and a refused or unknown id must not have added one.
		check(assetCatalogGetCount() == (s32)model.size());
	}
	return 0;
}
