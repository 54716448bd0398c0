#!/usr/bin/env python3
"""What Windows reads from the built programs before they run, read back with
pefile (Debian: python3-pefile): the machine, the imported DLLs (only the
system's, never d3d8.dll), icon 101, the application manifest (resource 24,
id 1) and the version resource; for the installer its machine and version.

Usage: resources_test.py VERSION PROGRAM MACHINE [PROGRAM MACHINE ...] --installer SETUP
MACHINE is i386 or amd64. Prints what it found, and each fault; exits 1 on any."""
import sys
import xml.etree.ElementTree as ElementTree

import pefile

MACHINES = {"i386": 0x14C, "amd64": 0x8664}
# The system's own DLLs the program may import; its C runtime is msvcrt, which every Windows has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "winmm.dll", "ole32.dll", "msvcrt.dll"}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
NAMESPACES = {
    "asm1": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def resource(pe, type_id, name_id):
    """The bytes of resource (type_id, name_id) in its first language; None when absent."""
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return None
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != type_id:
            continue
        for name in kind.directory.entries:
            if name.id == name_id:
                data = name.directory.entries[0].data.struct
                return pe.get_data(data.OffsetToData, data.Size)
    return None


def version_strings(pe):
    """The version resource's StringFileInfo as a dict of str."""
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                for key, value in table.entries.items():
                    strings[key.decode()] = value.decode()
    return strings


def check_manifest(path, pe):
    data = resource(pe, pefile.RESOURCE_TYPE["RT_MANIFEST"], 1)
    expect(data is not None, f"{path}: no manifest resource (type 24, id 1)")
    if data is None:
        return
    root = ElementTree.fromstring(data)
    found = {e.get("Id") for e in root.iterfind("compat:compatibility/compat:application/compat:supportedOS",
                                                NAMESPACES)}
    for guid, name in SUPPORTED_OS.items():
        expect(guid in found, f"{path}: the manifest does not declare {name} ({guid})")
    expect(found <= set(SUPPORTED_OS), f"{path}: unknown supportedOS {sorted(found - set(SUPPORTED_OS))}")
    settings = "asm3:application/asm3:windowsSettings/"
    aware = root.findtext(settings + "ws2005:dpiAware", namespaces=NAMESPACES)
    expect(aware is not None and aware.strip().lower() == "true/pm", f"{path}: dpiAware is {aware!r}")
    awareness = root.findtext(settings + "ws2016:dpiAwareness", namespaces=NAMESPACES)
    expect(awareness is not None and awareness.replace(" ", "") == "PerMonitorV2,PerMonitor",
           f"{path}: dpiAwareness is {awareness!r}")
    controls = [e for e in root.iterfind("asm1:dependency/asm1:dependentAssembly/asm1:assemblyIdentity", NAMESPACES)
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    expect(len(controls) == 1 and controls[0].get("version") == "6.0.0.0" and
           controls[0].get("publicKeyToken") == "6595b64144ccf1df", f"{path}: no dependency on common controls 6")
    levels = [e.get("level") for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
    expect(levels == ["asInvoker"], f"{path}: requested execution levels {levels}")
    print(f"{path}: manifest with {len(found)} supported versions, dpiAware {aware}, dpiAwareness {awareness}, "
          f"execution level {levels}")


def check_version(path, pe, version, original_name):
    numbers = [int(n) for n in version.split(".")] + [0]
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    expect(fixed is not None, f"{path}: no version resource")
    if fixed is None:
        return
    for field in ("FileVersion", "ProductVersion"):
        most, least = getattr(fixed, field + "MS"), getattr(fixed, field + "LS")
        got = [most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF]
        expect(got == numbers[:4], f"{path}: fixed {field} {got}, expected {numbers[:4]}")
    strings = version_strings(pe)
    expected = {
        "ProductName": "Korvalen",
        "CompanyName": "Korvalen developers",
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": original_name,
        "LegalCopyright": "Copyright (C) the Korvalen developers",
    }
    for key, value in expected.items():
        expect(strings.get(key) == value, f"{path}: {key} is {strings.get(key)!r}, expected {value!r}")
    expect(strings.get("FileDescription", "").startswith("Korvalen"),
           f"{path}: FileDescription is {strings.get('FileDescription')!r}")
    print(f"{path}: version " + ", ".join(f"{k} {v!r}" for k, v in sorted(strings.items())))


def check_program(path, machine, version):
    pe = pefile.PE(path)
    expect(pe.FILE_HEADER.Machine == MACHINES[machine],
           f"{path}: machine {pe.FILE_HEADER.Machine:#x}, expected {machine}")
    imports = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    expect("d3d8.dll" not in imports, f"{path}: imports d3d8.dll, which the system loader demands before it starts")
    expect(imports <= SYSTEM_DLLS, f"{path}: imports beyond the system's: {sorted(imports - SYSTEM_DLLS)}")
    expect(resource(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"], 101) is not None, f"{path}: no icon 101")
    print(f"{path}: {machine}, imports {', '.join(sorted(imports))}")
    check_manifest(path, pe)
    check_version(path, pe, version, path.replace("\\", "/").rsplit("/", 1)[-1])


def check_installer(path, version):
    pe = pefile.PE(path)
    expect(pe.FILE_HEADER.Machine == MACHINES["i386"], f"{path}: not a 32-bit program")
    strings = version_strings(pe)
    for key, value in {"ProductName": "Korvalen", "ProductVersion": version,
                       "CompanyName": "Korvalen developers"}.items():
        expect(strings.get(key) == value, f"{path}: {key} is {strings.get(key)!r}, expected {value!r}")
    print(f"{path}: installer of {strings.get('ProductName')} {strings.get('ProductVersion')}")


def main(argv):
    if "--installer" not in argv or argv.index("--installer") < 4 or argv.index("--installer") % 2 != 0 or \
            len(argv) != argv.index("--installer") + 2:
        sys.exit(__doc__)
    split = argv.index("--installer")
    version, programs, installer = argv[1], argv[2:split], argv[split + 1]
    for path, machine in zip(programs[::2], programs[1::2]):
        check_program(path, machine, version)
    check_installer(installer, version)
    for failure in failures:
        print("FAIL " + failure)
    print(f"{len(failures)} faults found" if failures else "all resources as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
