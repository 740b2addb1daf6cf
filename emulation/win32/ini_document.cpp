/*
 * Splits initialization text into lines, marks each as section header, entry or other, and answers
 * lookups and edits on that list. A section is not stored as such: it is the run of lines from its
 * header to the next one, worked out anew by sectionStart and sectionEnd. Edits change, insert or
 * erase single lines or runs of them, and text() joins the lines again, so untouched lines come
 * back unchanged.
 */
#include "emulation/win32/ini_document.h"

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

const size_t npos = std::string::npos;

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone ends here; substr would throw on npos.
    if (first == npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string unquoted(const std::string& value) {
    // The length check keeps a lone quote from being paired with itself.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

IniDocument::Line IniDocument::parsedLine(std::string text, std::string ending) {
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    std::string content = trimmed(line.text);
    if (!content.empty() && content[0] == '[') {
        line.kind = Kind::Section;
        size_t close = content.find(']');
        // For "[Mail]" the bracket closes at 5, so 4 characters are taken. Without a closing
        // bracket the rest of the line is the name.
        line.name = trimmed(content.substr(1, close == npos ? npos : close - 1));
    } else if (!content.empty() && content[0] != ';' && content.find('=') != npos) {
        // A comment such as "; a=b" and a line without "=" stay Other: lookups pass over them, but
        // text() still writes them.
        line.kind = Kind::Entry;
        line.name = trimmed(content.substr(0, content.find('=')));
    }
    return line;
}

IniDocument::IniDocument(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string ending = end == npos ? "" : "\n";
        if (end == npos) end = text.size();
        size_t contentEnd = end;
        // end > start keeps the look back inside this line.
        if (!ending.empty() && end > start && text[end - 1] == '\r') {
            ending = "\r\n";
            --contentEnd;
        }
        // The first line end found sets the style for lines added later.
        if (lineEnd_.empty() && !ending.empty()) lineEnd_ = ending;
        lines_.push_back(parsedLine(text.substr(start, contentEnd - start), ending));
        start = end + 1;
    }
    if (lineEnd_.empty()) lineEnd_ = "\r\n";
}

std::string IniDocument::text() const {
    std::string text;
    for (const Line& line : lines_) text += line.text + line.ending;
    return text;
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_)
        if (line.kind == Kind::Section) names.push_back(line.name);
    return names;
}

size_t IniDocument::sectionStart(const std::string& section) const {
    for (size_t index = 0; index < lines_.size(); ++index)
        if (lines_[index].kind == Kind::Section && equalAnsiIgnoringCase(lines_[index].name, section)) return index;
    return npos;
}

// Blank lines and comments before the next header belong to this section, so removeSection takes
// them too.
size_t IniDocument::sectionEnd(size_t start) const {
    size_t end = start + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    return end;
}

size_t IniDocument::entryLine(const std::string& section, const std::string& key) const {
    size_t start = sectionStart(section);
    if (start == npos) return npos;
    for (size_t index = start + 1; index < sectionEnd(start); ++index)
        if (lines_[index].kind == Kind::Entry && equalAnsiIgnoringCase(lines_[index].name, key)) return index;
    return npos;
}

// An existing section without entries gives true and an empty list; a missing one leaves keys
// untouched.
bool IniDocument::keyNames(const std::string& section, std::vector<std::string>& keys) const {
    size_t start = sectionStart(section);
    if (start == npos) return false;
    keys.clear();
    for (size_t index = start + 1; index < sectionEnd(start); ++index)
        if (lines_[index].kind == Kind::Entry) keys.push_back(lines_[index].name);
    return true;
}

bool IniDocument::value(const std::string& section, const std::string& key, std::string& value) const {
    size_t index = entryLine(section, key);
    if (index == npos) return false;
    const std::string& text = lines_[index].text;
    // Blanks go first, then quotes, so blanks inside the quotes survive: "k = ' a '" yields " a ".
    value = unquoted(trimmed(text.substr(text.find('=') + 1)));
    return true;
}

void IniDocument::appendLine(const std::string& text) {
    // A last line without a line end gets one first, or the new text would run on from it.
    if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = lineEnd_;
    lines_.push_back(parsedLine(text, lineEnd_));
}

void IniDocument::setValue(const std::string& section, const std::string& key, const std::string& value) {
    size_t existing = entryLine(section, key);
    if (existing != npos) {
        // The key as written and the blanks after "=" stay; the value goes.
        Line& line = lines_[existing];
        // In "Name =  old" the value starts at 8, so "Name =  " is kept. With nothing after "="
        // the whole line is kept.
        size_t valueStart = line.text.find_first_not_of(" \t", line.text.find('=') + 1);
        line.text = line.text.substr(0, valueStart == npos ? line.text.size() : valueStart) + value;
        return;
    }
    size_t start = sectionStart(section);
    if (start == npos) {
        appendLine("[" + section + "]");
        appendLine(key + "=" + value);
        return;
    }
    // Starts right below the header and moves past each entry, so blank lines and comments that
    // close the section stay below the new key.
    size_t insertAt = start + 1;
    for (size_t index = start + 1; index < sectionEnd(start); ++index)
        if (lines_[index].kind == Kind::Entry) insertAt = index + 1;
    // At the end of the file the line before may lack a line end, which appendLine supplies.
    if (insertAt == lines_.size()) {
        appendLine(key + "=" + value);
        return;
    }
    lines_.insert(lines_.begin() + static_cast<long>(insertAt), parsedLine(key + "=" + value, lineEnd_));
}

// Removes the first match; a repeated key further down then becomes the one that is found.
void IniDocument::removeKey(const std::string& section, const std::string& key) {
    size_t index = entryLine(section, key);
    if (index != npos) lines_.erase(lines_.begin() + static_cast<long>(index));
}

void IniDocument::removeSection(const std::string& section) {
    size_t start = sectionStart(section);
    if (start == npos) return;
    lines_.erase(lines_.begin() + static_cast<long>(start), lines_.begin() + static_cast<long>(sectionEnd(start)));
}

}  // namespace mapiemu
