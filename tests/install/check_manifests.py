#!/usr/bin/env python3
"""Checks the Scoop and winget manifests that cpack writes beside the Windows .zip.

    check_manifests.py PACKAGE_DIR VERSION SCHEMA_DIR

Each manifest is validated against its JSON Schema (draft-07); the YAML is read without type
resolution, as winget reads every value as text. Then what the schemas cannot see: the version,
the address and hash of the .zip (against the .zip itself and its .sha256 file), the program
that the manifests name inside the .zip, and what keeps an installed copy current and its
users informed: Scoop's autoupdate finds the next release's .zip and its hash, the addresses of
the licence and the release notes name the release's tag, the notes are this version's, and
the installation notes say where tolvane.ps1 is and how to load it. The layouts that the
package managers' repositories take (bucket/, manifests/t/Tolvane/Tolvane/VERSION/) hold the
same files, and so does the release's archive of them. Exit status 77 (skipped) when
python3-yaml is missing; without the schemas or python3-jsonschema every other check still
runs, and a pass is reported as skipped (77), as the schemas were not seen.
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
    try:
        import yaml
    except ImportError:
        print("python3-yaml is not installed: skipped (scripts/install-deps.sh installs it)")
        return 77
    unchecked = None
    if not os.path.isdir(schemas):
        unchecked = f"no schemas in {schemas} (a clone without the shared folder beside it)"
    else:
        try:
            import jsonschema
        except ImportError:
            unchecked = "python3-jsonschema is not installed (scripts/install-deps.sh installs it)"

    failures = []
    zip_name = f"tolvane-{version}-win64.zip"
    zip_path = os.path.join(out, zip_name)
    with open(zip_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with zipfile.ZipFile(zip_path) as z:
        members = set(z.namelist())
        readme = z.read("README.md").decode("utf-8") if "README.md" in members else ""
    with open(zip_path + ".sha256") as f:
        if f.read().split()[0] != digest:
            failures.append(f"{zip_name}.sha256 does not hold the .zip's hash")

    def validate(title, document, schema_file):
        if unchecked:
            return
        with open(os.path.join(schemas, schema_file)) as f:
            schema = json.load(f)
        validator = jsonschema.Draft7Validator(schema)
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
            path = "/".join(str(p) for p in error.path)
            failures.append(f"{title}: {path}: {error.message}")

    # Scoop.
    with open(os.path.join(out, "tolvane.json"), "rb") as f:
        scoop_bytes = f.read()
    scoop = json.loads(scoop_bytes)
    validate("tolvane.json", scoop, "scoop/schema.json")
    build = scoop.get("architecture", {}).get("64bit", {})
    update = scoop.get("autoupdate", {}).get("architecture", {}).get("64bit", {})
    update_hash = update.get("hash", {})
    source = scoop.get("checkver", {}).get("github", "")
    expect = [
        ("version", scoop.get("version"), version),
        ("64bit url", build.get("url", "").rsplit("/", 1)[-1], zip_name),
        ("64bit hash", build.get("hash"), digest),
        # Scoop fills $version in for the next release: today's values give today's address.
        ("autoupdate url for this version", update.get("url", "").replace("$version", version),
         build.get("url")),
        # The next release's hash, from the .sha256 file beside its .zip ($url: the .zip's).
        ("autoupdate hash url", update_hash.get("url") if isinstance(update_hash, dict) else None,
         "$url.sha256"),
    ]
    if not os.path.isfile(zip_path + ".sha256"):
        failures.append(f"no {zip_name}.sha256 for the autoupdate's hash")
    # Scoop reads the manifest again from the address it was installed from: the README's must
    # be one that always names the newest release's manifest, not one release's.
    installs = [line.split("scoop install", 1)[1].split()[0] for line in readme.splitlines()
                if line.strip().startswith("scoop install ")]
    if not installs:
        failures.append("the README in the .zip shows no scoop install command")
    for address in installs:
        if address != f"{source}/releases/latest/download/tolvane.json":
            failures.append(f"the README installs with Scoop from {address}, not from the newest "
                            "release's manifest (releases/latest/download/tolvane.json)")
    bins = scoop.get("bin")
    for name in [bins] if isinstance(bins, str) else bins or []:
        if scoop.get("extract_dir"):
            name = scoop["extract_dir"] + "/" + name
        if name not in members:
            failures.append(f"tolvane.json: bin {name} is not in the .zip")

    # A Scoop bucket's layout: the same manifest in bucket/.
    layout = {"bucket/tolvane.json": scoop_bytes}
    bucket_path = os.path.join(out, "bucket", "tolvane.json")
    if not os.path.isfile(bucket_path):
        failures.append("no bucket/tolvane.json")
    elif open(bucket_path, "rb").read() != scoop_bytes:
        failures.append("bucket/tolvane.json differs from tolvane.json")

    # winget: the three files of a multi-file manifest, in the community repository's layout
    # (manifests/<first letter of the publisher>/<publisher>/<name>/<version>/).
    publisher, package = WINGET_ID.split(".")
    winget_dir = f"manifests/{publisher[0].lower()}/{publisher}/{package}/{version}"
    docs = {}
    for kind, suffix in (("version", ""), ("installer", ".installer"),
                         ("defaultLocale", ".locale.en-US")):
        name = f"{WINGET_ID}{suffix}.yaml"
        path = os.path.join(out, *winget_dir.split("/"), name)
        if not os.path.isfile(path):
            failures.append(f"no {winget_dir}/{name}")
            continue
        with open(path, "rb") as f:
            layout[f"{winget_dir}/{name}"] = f.read()
        with open(path, encoding="utf-8") as f:
            doc = yaml.load(f, Loader=yaml.BaseLoader)
        validate(name, doc, f"winget-{WINGET_VERSION}/manifest.{kind}.{WINGET_VERSION}.json")
        expect += [(f"{name} ManifestType", doc.get("ManifestType"), kind),
                   (f"{name} ManifestVersion", doc.get("ManifestVersion"), WINGET_VERSION),
                   (f"{name} PackageIdentifier", doc.get("PackageIdentifier"), WINGET_ID),
                   (f"{name} PackageVersion", doc.get("PackageVersion"), version)]
        docs[kind] = doc
    if len(docs) != 3:
        for failure in failures:
            print("FAILED:", failure)
        return 1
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

    # The locale: addresses of this release, its notes, and the completer's place.
    locale = docs["defaultLocale"]
    tag = f"v{version}"
    notes = locale.get("ReleaseNotes") or ""
    installation = locale.get("InstallationNotes") or ""
    expect += [
        ("LicenseUrl", locale.get("LicenseUrl"), f"{source}/blob/{tag}/LICENSE"),
        ("ReleaseNotesUrl", locale.get("ReleaseNotesUrl"), f"{source}/releases/tag/{tag}"),
        ("ReleaseNotes names its version first", notes.split(":", 1)[0], version),
        ("PublisherSupportUrl is set", bool(locale.get("PublisherSupportUrl")), True),
    ]
    for word in ("tolvane.ps1", "$PROFILE", "WinGet\\Packages"):
        if word not in installation:
            failures.append(f"InstallationNotes do not mention {word}")
    if "tolvane.ps1" not in members:
        failures.append("the .zip holds no tolvane.ps1 for the installation notes")

    # The release's archive of both layouts: the very files of the folders.
    archive = os.path.join(out, f"tolvane-{version}-manifests.zip")
    if not os.path.isfile(archive):
        failures.append(f"no tolvane-{version}-manifests.zip")
    else:
        with zipfile.ZipFile(archive) as z:
            packed = {n: z.read(n) for n in z.namelist()}
        expect.append((f"tolvane-{version}-manifests.zip's files", sorted(packed), sorted(layout)))
        for name, data in layout.items():
            if name in packed and packed[name] != data:
                failures.append(f"{name} in the archive differs from the file beside it")

    for title, got, want in expect:
        if got != want:
            failures.append(f"{title} is {got!r}, expected {want!r}")
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    if unchecked:
        print(f"{unchecked}: the manifests were not validated against their schemas; "
              "everything else passed: skipped")
        return 77
    print(f"tolvane.json, bucket/ and {winget_dir}/ ({WINGET_VERSION}) are valid and name "
          f"{zip_name}, sha256 {digest}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
