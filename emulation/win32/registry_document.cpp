/*
 * Keeps a hive both as a tree of keys and as the text it was read from, so that a change rewrites
 * only the lines it concerns. read cuts the text into sections, one for each bracketed key line,
 * and builds the tree without parsing values. readValues splits a key's sections into lines when
 * its values are first needed; setValue, removeValue and setWriteDenied call it before they touch
 * anything, then change node and lines together. pieces joins untouched ranges of text_ with split
 * lines to give the file's new content. keySections_ links the two sides by node address.
 */
#include "emulation/win32/registry_document.h"

#include <string_view>

#include "emulation/win32/code_page.h"
#include "emulation/win32/registry_value_lines.h"

namespace mapiemu {

namespace {

const char* const kHeader = "Windows Registry Editor Version 5.00";
const char* const kOlderHeader = "REGEDIT4";
// The leading semicolon makes the mark a comment in the registry format, so other programs that
// import the file pass over it.
const char* const kDenyWriteMark = "; mapiemu: deny-write";
const char* const kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line without its line end and the blanks around it.
std::string_view trimmedContent(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || isBlank(line.back()))) line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    return line;
}

bool isDenyWriteMark(std::string_view content) {
    // Expects trimmed content. The length is compared first, so ordinary comments are turned down
    // without building a string and folding its case.
    return content.size() == std::char_traits<char>::length(kDenyWriteMark) &&
           equalAnsiIgnoringCase(std::string(content), kDenyWriteMark);
}

// Hive names are ASCII, so A-Z folding is all their comparison needs.
bool equalIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (size_t index = 0; index < left.size(); ++index) {
        char a = left[index], b = right[index];
        // Folding by hand keeps the result independent of the locale.
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

// The two short names count only for their own hive: HKLM is accepted when hiveName is
// HKEY_LOCAL_MACHINE and nowhere else.
bool isOurHive(std::string_view name, const std::string& hiveName) {
    if (equalIgnoringAsciiCase(name, hiveName)) return true;
    if (hiveName == "HKEY_LOCAL_MACHINE") return equalIgnoringAsciiCase(name, "HKLM");
    if (hiveName == "HKEY_CURRENT_USER") return equalIgnoringAsciiCase(name, "HKCU");
    return false;
}

// A real regedit export is UTF-16LE with a byte order mark; ours is UTF-8.
bool isUtf16Export(const std::string& fileBytes) {
    // The casts are needed because char may be signed; the byte 0xFF would then be -1 and never
    // equal 0xFF.
    return fileBytes.size() >= 2 && static_cast<unsigned char>(fileBytes[0]) == 0xFF &&
           static_cast<unsigned char>(fileBytes[1]) == 0xFE;
}

std::string utf8OfUtf16Export(const std::string& fileBytes) {
    std::u16string utf16;
    // Starts after the two-byte mark and puts the low byte first: 41 00 becomes 0x0041, an A. The
    // test on index + 1 leaves out an odd byte at the end.
    for (size_t index = 2; index + 1 < fileBytes.size(); index += 2)
        utf16 += static_cast<char16_t>(static_cast<unsigned char>(fileBytes[index]) |
                                       (static_cast<unsigned char>(fileBytes[index + 1]) << 8));
    return utf8OfUtf16(utf16);
}

// The end of the line that starts at position: after its '\n', or limit.
size_t lineEndAt(const std::string& text, size_t position, size_t limit) {
    // A newline at or beyond limit belongs to the next section and does not count. In "ab\ncd"
    // with limit 5, position 0 gives 3 and position 3 gives 5.
    size_t newline = text.find('\n', position);
    return newline == std::string::npos || newline >= limit ? limit : newline + 1;
}

bool endsLine(const std::string& text) { return !text.empty() && text.back() == '\n'; }

}  // namespace

// A new hive holds only the header and a blank line. That preamble is marked split because its
// content lives in lines while text_ is empty. It is sections_[0], and read likewise puts the text
// before the first key there; newSection relies on this.
HiveDocument::HiveDocument(std::string hiveName)
    : hiveName_(std::move(hiveName)), lineEnd_("\r\n"), root_(std::make_unique<RegistryKeyNode>()) {
    auto preamble = std::make_unique<Section>();
    preamble->split = true;
    preamble->lines.push_back({Line::Kind::Other, std::string(kHeader) + lineEnd_, std::string()});
    preamble->lines.push_back({Line::Kind::Other, lineEnd_, std::string()});
    sections_.push_back(std::move(preamble));
}

HiveDocument::~HiveDocument() = default;
// Moving keeps the links intact: the root and the sections sit behind unique_ptr and do not change
// address, and sections refer to text_ by offsets, which hold even if the string's buffer moves.
HiveDocument::HiveDocument(HiveDocument&&) noexcept = default;
HiveDocument& HiveDocument::operator=(HiveDocument&&) noexcept = default;

// On failure problem names the line, counted from 1, and this document is left as it was, because
// parsing fills a separate one that replaces it only at the end. After a success, node pointers
// taken earlier are no longer valid.
bool HiveDocument::read(std::string fileBytes, HiveProblem& problem) {
    HiveDocument document(hiveName_);
    if (isUtf16Export(fileBytes))
        document.text_ = utf8OfUtf16Export(fileBytes);
    else
        document.text_ = std::move(fileBytes);
    // Drops the preamble made by the constructor; the text brings its own header.
    document.sections_.clear();
    const std::string& text = document.text_;

    // The byte order mark is skipped only for comparing the header; it stays in text_.
    size_t start = text.compare(0, 3, kUtf8ByteOrderMark) == 0 ? 3 : 0;
    size_t firstEnd = lineEndAt(text, start, text.size());
    std::string_view header = trimmedContent(std::string_view(text).substr(start, firstEnd - start));
    if (header != kHeader && header != kOlderHeader) {
        problem = {1, std::string("not a registry file: its first line is not \"") + kHeader + "\""};
        return false;
    }
    // What this process adds ends its lines as the file's first line does.
    std::string firstLineEnd = lineEndOf(text.substr(start, firstEnd - start));
    // A header without a line end gives nothing to copy, and the constructor's "\r\n" stays.
    if (!firstLineEnd.empty()) document.lineEnd_ = firstLineEnd;

    auto section = std::make_unique<Section>();
    // The key of the section before: the next one is mostly its sibling or child.
    std::vector<std::string_view> previousNames;
    // previousKeys[i] is the node that previousNames[i] led to, so the two lists must keep the
    // same length. The names are views into document.text_, which does not change while they are
    // in use.
    std::vector<RegistryKeyNode*> previousKeys;
    size_t lineNumber = 2;
    for (size_t position = firstEnd; position < text.size(); ++lineNumber) {
        size_t next = lineEndAt(text, position, text.size());
        std::string_view content = trimmedContent(std::string_view(text).substr(position, next - position));
        if (!content.empty() && content.front() == '[') {
            // The last bracket closes the name, so a key name may itself contain one: "[HKLM\A]B]"
            // names the key A]B.
            size_t close = content.rfind(']');
            if (close == std::string_view::npos) {
                problem = {lineNumber, "a key's line without its closing \"]\""};
                return false;
            }
            // Each section ends exactly where the next begins. Sections therefore cover the text
            // without gaps, which lets pieces reproduce it unchanged.
            section->end = position;
            document.sections_.push_back(std::move(section));
            section = std::make_unique<Section>();
            section->begin = position;

            std::string_view fullName = content.substr(1, close - 1);
            size_t separator = fullName.find('\\');
            std::string_view hive = fullName.substr(0, separator);
            // A section of another hive keeps a null key: its text is preserved, but its lines are
            // never parsed.
            if (!hive.empty() && isOurHive(hive, hiveName_)) {
                RegistryKeyNode* key = document.root_.get();
                std::string_view path = separator == std::string_view::npos ? std::string_view() : fullName.substr(separator + 1);
                size_t depth = 0;
                bool samePath = true;
                while (!path.empty()) {
                    size_t end = path.find('\\');
                    std::string_view name = path.substr(0, end);
                    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
                    if (name.empty()) continue;
                    // Once one name differs, samePath stays false, since an equal name below
                    // another parent is another key. After A\B\C, the path A\B\D reuses the nodes
                    // of A and B; at depth 2 both lists are cut to two entries and D is added.
                    samePath = samePath && depth < previousNames.size() && previousNames[depth] == name;
                    if (samePath) {
                        key = previousKeys[depth];
                    } else {
                        key = &key->addSubkey(std::string(name));
                        previousNames.resize(depth);
                        previousKeys.resize(depth);
                        previousNames.push_back(name);
                        previousKeys.push_back(key);
                    }
                    ++depth;
                }
                // A path that is shorter than the last, such as A\B after A\B\C, matches to its
                // end without reaching the cut above, so the leftover C is dropped here.
                previousNames.resize(depth);
                previousKeys.resize(depth);
                section->key = key;
                // A key may have several sections. They are listed in file order, which readValues
                // needs so that a later value overrides an earlier one.
                document.keySections_[key].sections.push_back(section.get());
            }
        } else if (section->key && !content.empty() && content.front() == ';' && isDenyWriteMark(content)) {
            // The mark is taken now, although values wait, because rights are checked on nodes
            // whose values may never be parsed.
            section->key->setWriteDenied(true);
        }
        position = next;
    }
    section->end = text.size();
    document.sections_.push_back(std::move(section));
    *this = std::move(document);
    return true;
}

// The views point into text_, the sections' lines and lineEnd_, so they are good only until the
// document is next changed. Neighbouring ranges are merged: untouched sections at 0-40, 40-90 and
// 90-120 become one piece of 120 bytes.
std::vector<std::string_view> HiveDocument::pieces() const {
    std::vector<std::string_view> out;
    auto append = [&out](std::string_view piece) {
        // Empty pieces must stay out, because the line-end test below reads the last character of
        // the last piece.
        if (piece.empty()) return;
        // Sections read as they stand lie next to each other in the file's text.
        if (!out.empty() && out.back().data() + out.back().size() == piece.data())
            out.back() = std::string_view(out.back().data(), out.back().size() + piece.size());
        else
            out.push_back(piece);
    };
    for (const auto& section : sections_) {
        if (section->removed) continue;
        // Only a key made now follows the file's last line, which may lack its end.
        if (!out.empty() && out.back().back() != '\n') out.push_back(lineEnd_);
        if (!section->split) {
            append(std::string_view(text_).substr(section->begin, section->end - section->begin));
            continue;
        }
        for (const Line& line : section->lines) append(line.text);
    }
    return out;
}

std::string HiveDocument::text() const {
    std::vector<std::string_view> all = pieces();
    size_t size = 0;
    for (std::string_view piece : all) size += piece.size();
    std::string out;
    out.reserve(size);
    for (std::string_view piece : all) out += piece;
    return out;
}

// Creates an empty entry on first use. That is the normal state of a key known only from its
// children, such as A when the file has just [HKLM\A\B].
HiveDocument::KeySections& HiveDocument::sectionsOf(const RegistryKeyNode& key) { return keySections_[&key]; }

// Not a const method although its result is, since looking a key up may parse its values.
const RegistryKeyNode* HiveDocument::key(const std::vector<std::string>& path) { return editableKey(path); }

RegistryKeyNode* HiveDocument::editableKey(const std::vector<std::string>& path) {
    RegistryKeyNode* key = findKey(*root_, path);
    if (key) readValues(*key);
    return key;
}

void HiveDocument::readValues(RegistryKeyNode& key) {
    KeySections& own = sectionsOf(key);
    // Parsing happens once. Afterwards the node and the lines are kept in step by the editing
    // methods.
    if (own.valuesRead) return;
    own.valuesRead = true;
    for (Section* section : own.sections)
        if (!section->removed) readSectionLines(*section, key);
}

// Splits the section into its lines and gives the key what they hold, in
// order, as an import would.
void HiveDocument::readSectionLines(Section& section, RegistryKeyNode& key) {
    // From here on the section's content is its lines, and begin and end no longer matter to
    // pieces.
    if (section.split) return;
    section.split = true;
    const std::string& text = text_;
    size_t position = section.begin;
    bool first = true;
    while (position < section.end) {
        size_t next = lineEndAt(text, position, section.end);
        std::string physical = text.substr(position, next - position);
        // content is a view into physical, so it must not be used once physical is replaced
        // further down.
        std::string_view content = trimmedContent(physical);
        Line line;
        // The bracketed line is recognised by its position. It stays lines[0], below which
        // setWriteDenied inserts its mark.
        if (first) {
            line.kind = Line::Kind::Header;
        } else if (!content.empty() && content.front() == ';') {
            line.kind = isDenyWriteMark(content) ? Line::Kind::DenyMark : Line::Kind::Other;
        } else if (!content.empty() && (content.front() == '@' || content.front() == '"')) {
            std::string logical(content);
            size_t consumed = next;
            // Joins continued data for parsing only: "hex:01,02,\" followed by "  03,04" is read
            // as "hex:01,02,03,04". consumed moves past the extra lines only when one without a
            // closing backslash is reached; otherwise just the first line is taken and the others
            // are looked at again one by one.
            if (opensContinuedHex(logical)) {
                logical.pop_back();
                bool complete = false;
                for (size_t more = next; more < section.end && !complete;) {
                    size_t moreEnd = lineEndAt(text, more, section.end);
                    std::string_view piece = trimmedContent(std::string_view(text).substr(more, moreEnd - more));
                    if (!continuesHex(std::string(piece))) break;
                    complete = piece.back() != '\\';
                    logical += complete ? piece : piece.substr(0, piece.size() - 1);
                    more = moreEnd;
                    if (complete) consumed = more;
                }
                // A value whose continuation breaks off is kept as text, line by line.
                if (!complete) logical = std::string(content);
            }
            RegistryValueEntry value;
            ValueLineKind kind = readValueLine(logical, value);
            if (kind != ValueLineKind::Unreadable) {
                line.kind = kind == ValueLineKind::Value ? Line::Kind::Value : Line::Kind::Deletion;
                line.foldedName = upperCaseUtf8(value.name);
                // One Line then covers all physical lines of the value, so replacing or erasing it
                // leaves no stray continuation behind. An unreadable line skips this and is kept
                // as it stands.
                physical = text.substr(position, consumed - position);
                next = consumed;
                if (kind == ValueLineKind::Value)
                    key.setValue(std::move(value));
                else
                    key.removeValue(value.name);
            }
        }
        line.text = std::move(physical);
        section.lines.push_back(std::move(line));
        position = next;
        first = false;
    }
}

// The recursion ends at the root, which has no parent and is written as hiveName_, giving for
// example HKEY_LOCAL_MACHINE\Software\A.
std::string HiveDocument::fullName(const RegistryKeyNode& key) const {
    if (!key.parent()) return hiveName_;
    return fullName(*key.parent()) + "\\" + key.name();
}

std::string HiveDocument::lineEndOf(const std::string& line) const {
    // "\r\n" has to be tested first, since it ends in '\n' as well. A line without an end gives an
    // empty string.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return "\r\n";
    return endsLine(line) ? "\n" : std::string();
}

HiveDocument::Section& HiveDocument::lastSectionOf(RegistryKeyNode& key) {
    // Splits the sections first, so that the caller can edit the lines of the one returned.
    readValues(key);
    KeySections& own = sectionsOf(key);
    for (auto it = own.sections.rbegin(); it != own.sections.rend(); ++it)
        if (!(*it)->removed) return **it;
    return newSection(key);
}

// A key's first section goes after the sections of its nearest relative, so
// that a subtree stays together as regedit exports it; the hive's own key
// goes first.
HiveDocument::Section& HiveDocument::newSection(RegistryKeyNode& key) {
    std::unordered_map<const RegistryKeyNode*, size_t> ancestorDepth;
    size_t depth = 0;
    // The first loop counts the chain, the second numbers it from the root: for A\B the count is
    // 3, then B gets 2, A 1 and the root 0.
    for (const RegistryKeyNode* above = &key; above; above = above->parent()) ++depth;
    for (const RegistryKeyNode* above = &key; above; above = above->parent()) ancestorDepth[above] = --depth;

    // Position 1 is right behind the preamble; it is used as it is for the hive's own key.
    size_t insertAt = 1;
    if (key.parent()) {
        size_t closest = 0;
        bool found = false;
        for (size_t index = 0; index < sections_.size(); ++index) {
            const Section& section = *sections_[index];
            if (section.removed || !section.key) continue;
            const RegistryKeyNode* relative = section.key;
            while (ancestorDepth.find(relative) == ancestorDepth.end()) relative = relative->parent();
            size_t shared = ancestorDepth[relative];
            // The deeper the shared ancestor, the closer the relative, and >= lets the later of
            // equals win. With sections A, A\X and C, a new A\B shares depth 1 with the first two
            // and 0 with C, so it goes after A\X.
            if (!found || shared >= closest) {
                closest = shared;
                insertAt = index + 1;
                found = true;
            }
        }
        if (!found) insertAt = sections_.size();
    }
    insertAt = std::min(insertAt, sections_.size());

    auto section = std::make_unique<Section>();
    section->key = &key;
    section->split = true;
    section->lines.push_back({Line::Kind::Header, "[" + fullName(key) + "]" + lineEnd_, std::string()});
    section->lines.push_back({Line::Kind::Other, lineEnd_, std::string()});
    // The section keeps its address when the vector shifts its pointers, so made may be stored in
    // keySections_.
    Section* made = section.get();
    sections_.insert(sections_.begin() + static_cast<long>(insertAt), std::move(section));
    KeySections& own = sectionsOf(key);
    own.sections.push_back(made);
    // There is nothing in text_ to parse for this section.
    own.valuesRead = true;
    return *made;
}

RegistryKeyNode& HiveDocument::addSubkey(RegistryKeyNode& parent, const std::string& name) {
    if (RegistryKeyNode* existing = parent.subkey(name)) return *existing;
    RegistryKeyNode& key = parent.addSubkey(name);
    // The node has to be in the tree already, because newSection follows its parents for the place
    // and the full name.
    newSection(key);
    return key;
}

bool HiveDocument::removeSubkey(RegistryKeyNode& parent, const std::string& name) {
    RegistryKeyNode* key = parent.subkey(name);
    if (!key || key->subkeyCount() != 0) return false;
    // Sections are only flagged and stay in sections_; pieces leaves them out.
    for (Section* section : sectionsOf(*key).sections) section->removed = true;
    // The entry is found by address. Left behind, it could be picked up by a later node allocated
    // at the same place, which would then inherit removed sections.
    keySections_.erase(key);
    return parent.removeSubkey(name);
}

void HiveDocument::setValue(RegistryKeyNode& key, RegistryValueEntry value) {
    readValues(key);
    std::string folded = upperCaseUtf8(value.name);
    std::string name = value.name;
    // Has to be asked before the value is set, after which the answer would always be yes.
    bool present = key.value(name) != nullptr;
    key.setValue(std::move(value));
    // A value set again keeps the spelling of its name, as on Windows.
    std::string written = valueLineOf(*key.value(name), lineEnd_.c_str());

    KeySections& own = sectionsOf(key);
    if (present) {
        // The line that gave the value its data is the last one that names it.
        for (auto section = own.sections.rbegin(); section != own.sections.rend(); ++section) {
            if ((*section)->removed) continue;
            std::vector<Line>& lines = (*section)->lines;
            for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
                if (line->kind == Line::Kind::Value && line->foldedName == folded) {
                    // The old line end is kept, including none at all on the file's last line.
                    line->text = written + lineEndOf(line->text);
                    return;
                }
            }
        }
    }
    // A new value follows the section's last value or text, not the
    // comments that may lead into the next section.
    std::vector<Line>& lines = lastSectionOf(key).lines;
    size_t insertAt = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        std::string_view content = trimmedContent(lines[index].text);
        // With a header, a value, a blank line and a comment, insertAt ends at 2, right behind the
        // value. Deletion lines count too, so a new value lands after a line that deletes the same
        // name and survives the next read.
        if (lines[index].kind != Line::Kind::Other || (!content.empty() && content.front() != ';')) insertAt = index + 1;
    }
    // The file's last line may lack its end, and the new value would otherwise be glued to it.
    if (insertAt > 0 && !endsLine(lines[insertAt - 1].text)) lines[insertAt - 1].text += lineEnd_;
    lines.insert(lines.begin() + static_cast<long>(insertAt), Line{Line::Kind::Value, written + lineEnd_, folded});
}

bool HiveDocument::removeValue(RegistryKeyNode& key, const std::string& name) {
    readValues(key);
    // Before the value goes: name may be the value's own.
    std::string folded = upperCaseUtf8(name);
    if (!key.removeValue(name)) return false;
    // Every line that names it, or an earlier one would come back.
    for (Section* section : sectionsOf(key).sections) {
        std::vector<Line>& lines = section->lines;
        // Runs backwards so that erasing a line does not shift those still to be visited.
        for (size_t index = lines.size(); index-- > 0;)
            if (lines[index].kind == Line::Kind::Value && lines[index].foldedName == folded)
                lines.erase(lines.begin() + static_cast<long>(index));
    }
    return true;
}

void HiveDocument::setWriteDenied(RegistryKeyNode& key, bool denied) {
    // Needed even though no value changes: the lines edited below exist only once the sections are
    // split.
    readValues(key);
    if (key.isWriteDenied() == denied) return;
    key.setWriteDenied(denied);
    if (denied) {
        KeySections& own = sectionsOf(key);
        Section* first = nullptr;
        for (Section* section : own.sections)
            if (!section->removed && !first) first = section;
        if (!first) first = &newSection(key);
        std::vector<Line>& lines = first->lines;
        // The mark goes directly below the header, which may be the file's last line and have no
        // end yet.
        if (!endsLine(lines.front().text)) lines.front().text += lineEnd_;
        lines.insert(lines.begin() + 1, Line{Line::Kind::DenyMark, std::string(kDenyWriteMark) + lineEnd_, std::string()});
        return;
    }
    // Every mark in every section has to go, since a single one left would deny writing again at
    // the next read.
    for (Section* section : sectionsOf(key).sections) {
        std::vector<Line>& lines = section->lines;
        for (size_t index = lines.size(); index-- > 0;)
            if (lines[index].kind == Line::Kind::DenyMark) lines.erase(lines.begin() + static_cast<long>(index));
    }
}

}  // namespace mapiemu
