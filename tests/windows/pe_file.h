// A PE file's exports and imports as mingw's objdump -p shows them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace windowstest {

struct PeImport {
    bool byOrdinal = false;
    unsigned ordinal = 0;  // when byOrdinal
    std::string name;      // otherwise
};

struct PeFile {
    std::string format;                // objdump's: "pei-i386" or "pei-x86-64"
    std::string magic;                 // "PE32" or "PE32+"
    std::vector<std::string> exports;  // names of the export name table
    // Imported functions by DLL name, the DLL names as the file spells them.
    std::map<std::string, std::vector<PeImport>> imports;
};

// Empty `magic` when objdump could not read the file; `error` says why.
PeFile readPeFile(const std::filesystem::path& file, std::string& error);

// objdump's interpreted output, parsed; exposed for the parser's own test.
PeFile parseObjdumpPrivateHeaders(const std::string& text);

}  // namespace windowstest
