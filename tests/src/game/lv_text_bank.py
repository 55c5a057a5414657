#!/usr/bin/env python3
"""Writes a text bank archive for a bank the fixture ROM does not hold, by
re-labelling one the program extracted (same layout, own id, bank and
strings, digests recomputed):

    lv_text_bank.py TEMPLATE.qvlang OUT.qvlang BANK NAME COUNT

Bank b's strings are "B<b> S<i>" for i < COUNT.
"""
import hashlib
import json
import re
import sys
import zipfile


def main():
    template, out, bank, name, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
    src = zipfile.ZipFile(template)
    old_id = json.loads(src.read("_meta/manifest.json"))["id"]
    new_id = "base:lang_%s_en" % name

    strings = json.dumps({"qv_kind": "language_strings", "qv_schema_version": 1,
                          "strings": [{"index": i, "text": "B%d S%d" % (bank, i)} for i in range(count)]},
                         indent=2).encode()
    ini = src.read("lang.ini").decode()
    ini = re.sub(r"(?m)^catalog_id = .*$", "catalog_id = " + new_id, ini)
    ini = re.sub(r"(?m)^source_bank = .*$", "source_bank = %d" % bank, ini)
    ini = re.sub(r"(?m)^string_count = .*$", "string_count = %d" % count, ini)
    ini = re.sub(r"(?m)^data_size = .*$", "data_size = %d" % len(strings), ini).encode()

    members = {"lang.ini": ini, "strings.json": strings}
    digests = {k: hashlib.sha256(v).hexdigest() for k, v in members.items()}
    sizes = {k: len(v) for k, v in members.items()}

    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for info in src.infolist():
            name_ = info.filename
            if name_ in members:
                data = members[name_]
            elif name_.endswith(".sha256"):
                data = (digests[name_[len("_meta/"):-len(".sha256")]] + "\n").encode()
            else:
                doc = json.loads(src.read(name_))
                for entry in doc.get("entries", []):
                    if entry.get("path") in members:
                        entry["sha256"] = digests[entry["path"]]
                        entry["size"] = sizes[entry["path"]]
                if "id" in doc:
                    doc["id"] = new_id
                if "source_bank" in doc:
                    doc["source_bank"] = bank
                if "string_count" in doc:
                    doc["string_count"] = count
                if "data_size" in doc:
                    doc["data_size"] = len(strings)
                data = json.dumps(doc, indent=2).encode()
            z.writestr(name_, data)
    assert old_id != new_id


if __name__ == "__main__":
    main()
