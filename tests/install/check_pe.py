#!/usr/bin/env python3
"""Reads the version information and the application manifest back from a Windows program.

    check_pe.py PROGRAM.exe VERSION [--stripped]

The string table must name the product, its maker and the version of project(VERSION), the
fixed part must hold the same numbers, and the description (what Task Manager lists for the
running program) must be the short product name. The manifest must run the program as its
caller (asInvoker), declare Windows 7 to 11 and depend on version 6 of the common controls (so
that the shell's dialogs in the process are themed). Exit status 77 (skipped) without
python3-pefile. With --stripped (a program as it is installed and shipped) the file must hold
no symbol table either.
"""
import sys
import xml.etree.ElementTree as ET

try:
    import pefile
except ImportError:
    print("python3-pefile is not installed: skipped (scripts/install-deps.sh installs it)")
    sys.exit(77)

RT_MANIFEST = 24
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
# The side-by-side assembly of the themed common controls, as the system names it.
COMMON_CONTROLS = {
    "type": "win32",
    "name": "Microsoft.Windows.Common-Controls",
    "version": "6.0.0.0",
    "publicKeyToken": "6595b64144ccf1df",
}


def dependencies(root):
    """The identities of the assemblies the manifest depends on, as attribute dictionaries."""
    found = []
    for dependency in root.iter():
        if dependency.tag.endswith("}dependentAssembly"):
            for identity in dependency:
                if identity.tag.endswith("}assemblyIdentity"):
                    found.append(dict(identity.attrib))
    return found


def main():
    path, version = sys.argv[1], sys.argv[2]
    stripped = "--stripped" in sys.argv[3:]
    parts = [int(p) for p in version.split(".")] + [0, 0, 0]
    failures = []
    pe = pefile.PE(path)

    if stripped and (pe.FILE_HEADER.PointerToSymbolTable or pe.FILE_HEADER.NumberOfSymbols):
        failures.append(f"not stripped: {pe.FILE_HEADER.NumberOfSymbols} symbols")

    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    expected = {
        "CompanyName": "The Tolvane developers",
        "FileDescription": "Tolvane",
        "FileVersion": version,
        "InternalName": "tolvane",
        "LegalCopyright": "Copyright (c) 2022 The Tolvane developers",
        "OriginalFilename": "tolvane.exe",
        "ProductName": "Tolvane",
        "ProductVersion": version,
    }
    for key, value in expected.items():
        if strings.get(key) != value:
            failures.append(f"{key} is {strings.get(key)!r}, expected {value!r}")
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    want = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
    if fixed is None:
        failures.append("no fixed version information")
    else:
        for name in ("FileVersion", "ProductVersion"):
            got = (getattr(fixed, name + "MS"), getattr(fixed, name + "LS"))
            if got != want:
                failures.append(f"the fixed {name} is {got}, expected {want}")

    manifest = None
    for entry in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None).entries if hasattr(
            pe, "DIRECTORY_ENTRY_RESOURCE") else []:
        if entry.id == RT_MANIFEST:
            ids = [e.id for e in entry.directory.entries]
            if ids != [1]:
                failures.append(f"the manifest's resource ids are {ids}, expected [1]")
            data = entry.directory.entries[0].directory.entries[0].data.struct
            manifest = pe.get_data(data.OffsetToData, data.Size)
    if manifest is None:
        failures.append("no application manifest")
    else:
        root = ET.fromstring(manifest)
        levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
        if levels != ["asInvoker"]:
            failures.append(f"requestedExecutionLevel {levels}, expected ['asInvoker']")
        declared = {e.get("Id").lower() for e in root.iter() if e.tag.endswith("}supportedOS")}
        for guid, name in SUPPORTED_OS.items():
            if guid not in declared:
                failures.append(f"the manifest does not declare {name}")
        controls = [d for d in dependencies(root) if d.get("name") == COMMON_CONTROLS["name"]]
        if len(controls) != 1:
            failures.append(f"the manifest depends on {len(controls)} common-controls assemblies,"
                            " expected 1 (version 6)")
        for identity in controls:
            for key, value in COMMON_CONTROLS.items():
                if identity.get(key, "").lower() != value.lower():
                    failures.append(f"the common-controls dependency's {key} is "
                                    f"{identity.get(key)!r}, expected {value!r}")
            if identity.get("processorArchitecture", "").lower() not in ("*", "amd64"):
                failures.append("the common-controls dependency's processorArchitecture is "
                                f"{identity.get('processorArchitecture')!r}, expected '*' or 'amd64'")

    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print(f"{path}: version {version}, {strings.get('ProductName')} by {strings.get('CompanyName')},"
          f" asInvoker, Windows 7 to 11, common controls 6")
    return 0


if __name__ == "__main__":
    sys.exit(main())
