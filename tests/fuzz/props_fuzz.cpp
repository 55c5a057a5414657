// Feeds arbitrary bytes to the prop lists and room lists as a sequence of
// operations (allocation, freeing, activation at head and tail, delisting,
// pausing, unpausing, reparenting, detaching, new room lists that may be
// unterminated or out of range) checked against a model after every step.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "prop_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string err = qvtest::propModelRun(data, size);
	if (!err.empty()) {
		fprintf(stderr, "props: %s\n", err.c_str());
		abort();
	}
	return 0;
}
