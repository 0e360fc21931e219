#!/usr/bin/env python3
"""Checks the Scoop and winget manifests that cpack writes beside the Windows .zip.

    check_manifests.py PACKAGE_DIR VERSION SCHEMA_DIR

Each manifest is validated against its JSON Schema (draft-07); the YAML is read without type
resolution, as winget reads every value as text. Then what the schemas cannot see: the version,
the address and hash of the .zip (against the .zip itself and its .sha256 file), and the
program that the manifests name inside the .zip. Exit status 77 (skipped) when the schemas or
python3-jsonschema / python3-yaml are missing.
"""
import hashlib
import json
import os
import sys
import zipfile

WINGET_ID = "Tolvane.Tolvane"
WINGET_VERSION = "1.10.0"


def main():
    out, version, schemas = sys.argv[1], sys.argv[2], sys.argv[3]
    if not os.path.isdir(schemas):
        print(f"no schemas in {schemas} (a clone without the shared folder beside it): skipped")
        return 77
    try:
        import jsonschema
        import yaml
    except ImportError:
        print("python3-jsonschema or python3-yaml is not installed: skipped "
              "(scripts/install-deps.sh installs them)")
        return 77

    failures = []
    zip_name = f"tolvane-{version}-win64.zip"
    zip_path = os.path.join(out, zip_name)
    with open(zip_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with zipfile.ZipFile(zip_path) as z:
        members = set(z.namelist())
    with open(zip_path + ".sha256") as f:
        if f.read().split()[0] != digest:
            failures.append(f"{zip_name}.sha256 does not hold the .zip's hash")

    def validate(title, document, schema_file):
        with open(os.path.join(schemas, schema_file)) as f:
            schema = json.load(f)
        validator = jsonschema.Draft7Validator(schema)
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
            path = "/".join(str(p) for p in error.path)
            failures.append(f"{title}: {path}: {error.message}")

    # Scoop.
    with open(os.path.join(out, "tolvane.json")) as f:
        scoop = json.load(f)
    validate("tolvane.json", scoop, "scoop/schema.json")
    build = scoop.get("architecture", {}).get("64bit", {})
    expect = [
        ("version", scoop.get("version"), version),
        ("64bit url", build.get("url", "").rsplit("/", 1)[-1], zip_name),
        ("64bit hash", build.get("hash"), digest),
        ("autoupdate url", scoop.get("autoupdate", {}).get("architecture", {}).get("64bit", {})
         .get("url", "").rsplit("/", 1)[-1], "tolvane-$version-win64.zip"),
    ]
    bins = scoop.get("bin")
    for name in [bins] if isinstance(bins, str) else bins or []:
        if scoop.get("extract_dir"):
            name = scoop["extract_dir"] + "/" + name
        if name not in members:
            failures.append(f"tolvane.json: bin {name} is not in the .zip")

    # winget: the three files of a multi-file manifest.
    docs = {}
    for kind, suffix in (("version", ""), ("installer", ".installer"),
                         ("defaultLocale", ".locale.en-US")):
        name = f"{WINGET_ID}{suffix}.yaml"
        with open(os.path.join(out, "winget", name), encoding="utf-8") as f:
            doc = yaml.load(f, Loader=yaml.BaseLoader)
        validate(name, doc, f"winget-{WINGET_VERSION}/manifest.{kind}.{WINGET_VERSION}.json")
        expect += [(f"{name} ManifestType", doc.get("ManifestType"), kind),
                   (f"{name} ManifestVersion", doc.get("ManifestVersion"), WINGET_VERSION),
                   (f"{name} PackageIdentifier", doc.get("PackageIdentifier"), WINGET_ID),
                   (f"{name} PackageVersion", doc.get("PackageVersion"), version)]
        docs[kind] = doc
    installer = docs["installer"]
    installers = installer.get("Installers", [])
    expect += [
        ("installer count", len(installers), 1),
        ("InstallerType", installer.get("InstallerType"), "zip"),
        ("NestedInstallerType", installer.get("NestedInstallerType"), "portable"),
        ("DefaultLocale", docs["version"].get("DefaultLocale"),
         docs["defaultLocale"].get("PackageLocale")),
    ]
    for entry in installers:
        expect += [("InstallerSha256", entry.get("InstallerSha256"), digest.upper()),
                   ("InstallerUrl", entry.get("InstallerUrl", "").rsplit("/", 1)[-1], zip_name),
                   ("InstallerUrl", entry.get("InstallerUrl"), build.get("url"))]
    nested = installer.get("NestedInstallerFiles", [])
    expect.append(("NestedInstallerFiles", [(n.get("RelativeFilePath"), n.get("PortableCommandAlias"))
                                            for n in nested], [("tolvane.exe", "tolvane")]))
    for n in nested:
        if n.get("RelativeFilePath") not in members:
            failures.append(f"NestedInstallerFiles: {n.get('RelativeFilePath')} is not in the .zip")

    for title, got, want in expect:
        if got != want:
            failures.append(f"{title} is {got!r}, expected {want!r}")
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print(f"tolvane.json and winget/ ({WINGET_VERSION}) are valid and name {zip_name}, sha256 {digest}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
