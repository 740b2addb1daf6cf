/*
 * Runs objdump on a binary and turns its text output into a PeFile. The parser walks the lines
 * once, remembering which table it is in and which DLL was named last, because an export or import
 * line means nothing without that context. The reader adds the process call and reports failures
 * through its error string.
 */
#include "tests/windows/pe_file.h"

#include <regex>
#include <sstream>

#include "tests/support/workstation.h"

namespace windowstest {

PeFile parseObjdumpPrivateHeaders(const std::string& text) {
    static const std::regex formatLine(R"(file format (\S+))");
    static const std::regex magicLine(R"(^Magic\s+[0-9a-fA-F]+\s+\((PE32\+?)\))");
    static const std::regex dllNameLine(R"(^\s*DLL Name:\s*(\S+))");
    static const std::regex exportNameLine(R"(^\s*\[\s*\d+\]\s+(\S+))");
    // vma  hint-or-ordinal  member-name; an ordinal import has the high bit
    // of its 32-bit (PE32) or 64-bit (PE32+) thunk set, the ordinal in the
    // low 16 bits, and no name. (objdump shows that ordinal in decimal for
    // PE32 and in hexadecimal for PE32+, so it is read from the thunk.)
    static const std::regex importLine(R"(^\t([0-9a-fA-F]+)\t\s*([0-9a-fA-F]+)\s+(\S+))");

    PeFile file;
    std::istringstream lines(text);
    std::string line;
    enum class Section { Other, ExportNames, Imports } section = Section::Other;
    std::string currentDll;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (file.format.empty() && std::regex_search(line, match, formatLine)) {
            file.format = match[1];
            continue;
        }
        if (std::regex_search(line, match, magicLine)) {
            file.magic = match[1];
            continue;
        }
        if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            section = Section::ExportNames;
            continue;
        }
        if (line.find("The Import Tables") != std::string::npos) {
            section = Section::Imports;
            continue;
        }
        // Must come after the import heading's test: "The Import Tables" also starts with "The "
        // and would otherwise switch the section off.
        if (line.rfind("The ", 0) == 0 || line.rfind("PE File Base Relocations", 0) == 0) {
            section = Section::Other;
            continue;
        }
        if (section == Section::ExportNames) {
            if (std::regex_search(line, match, exportNameLine)) file.exports.push_back(match[1]);
            else if (line.empty()) section = Section::Other;
        } else if (section == Section::Imports) {
            if (std::regex_search(line, match, dllNameLine)) {
                currentDll = match[1];
                // The bare lookup creates the entry, so a DLL is listed even if no function line
                // follows it.
                file.imports[currentDll];
            } else if (!currentDll.empty() && std::regex_search(line, match, importLine)) {
                PeImport entry;
                const std::string thunk = match[1];
                entry.byOrdinal =
                    match[3] == "<none>" && (thunk.size() == 8 || thunk.size() == 16) && thunk[0] == '8';
                if (entry.byOrdinal) entry.ordinal = static_cast<unsigned>(std::stoul(thunk.substr(thunk.size() - 4), nullptr, 16));
                else entry.name = match[3];
                file.imports[currentDll].push_back(entry);
            }
        }
    }
    return file;
}

// On success `error` is left untouched, so callers should pass an empty string.
PeFile readPeFile(const std::filesystem::path& file, std::string& error) {
    testsupport::ProcessResult dump = testsupport::runProcess({PELMORA_MINGW_OBJDUMP, "-p", file.string()}, "/nonexistent");
    if (dump.status != 0) {
        error = "objdump -p " + file.string() + " failed: " + dump.err;
        return {};
    }
    PeFile parsed = parseObjdumpPrivateHeaders(dump.out);
    // objdump can exit with 0 and still print no Magic line. The error is then set, but whatever
    // was parsed is returned all the same.
    if (parsed.magic.empty()) error = "objdump -p " + file.string() + " shows no PE optional header";
    return parsed;
}

}  // namespace windowstest
