#ifndef QV_QVGUI_WEAPONGRAPH_JSON_H
#define QV_QVGUI_WEAPONGRAPH_JSON_H
/* The node editor's JSON reading and writing, shared by its model and render units. */
#include <stddef.h>

#include <string>

#include <nlohmann/json.hpp>

/* Parses len bytes; false for no JSON or nesting deeper than 64. */
bool qvguiWeaponGraphJsonParse(const char *text, size_t len, nlohmann::json *out);
/* The editor's written form: sorted members one per line, "\/", 18 significant digits. */
std::string qvguiWeaponGraphJsonDump(const nlohmann::json &value);

#endif
